// Widening 24-bit pixels to 32-bit ones: every form the processor has gives the bytes of the
// plain rule for every count and alignment, and writes nothing past the row.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gdi/WidenRow.h"

using namespace GdiInternal;

TEST(WidenRow, EveryFormGivesEachPixelItsThreeBytesAndAZeroAlpha)
{
  int Forms = 0;
  for (TWidenForm Form : {TWidenForm::Plain, TWidenForm::Ssse3})
    for (std::size_t Count = 0; Count <= 70; ++Count)
      for (std::size_t Shift = 0; Shift < 4; ++Shift) {
        // The source ends where the row does (an over-read shows under the address sanitizer);
        // the target has marked pixels after the row and starts at any 4-byte place.
        std::unique_ptr<std::uint8_t[]> Src(new std::uint8_t[3 * Count + Shift]);
        for (std::size_t I = 0; I < 3 * Count + Shift; ++I)
          Src[I] = static_cast<std::uint8_t>(I * 7 + 1);
        std::vector<std::uint32_t> Dst(Count + Shift + 3, 0xDEADBEEFu);
        if (!WidenRow24As(Form, Src.get() + Shift, Dst.data() + Shift, Count))
          break;
        for (std::size_t I = 0; I < Dst.size(); ++I) {
          std::uint32_t Expected = 0xDEADBEEFu;
          if (I >= Shift && I < Shift + Count) {
            const std::uint8_t* P = Src.get() + Shift + 3 * (I - Shift);
            Expected = P[0] | P[1] << 8 | P[2] << 16;
          }
          ASSERT_EQ(Dst[I], Expected) << "form " << static_cast<int>(Form) << ", " << Count << " pixels, shift "
                                      << Shift << ", pixel " << I;
        }
        Forms += Count == 70 && Shift == 3;
      }
  EXPECT_GE(Forms, 1);
  // The chosen form.
  const std::uint8_t Src[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::uint32_t Dst[3] = {};
  WidenRow24(Src, Dst, 3);
  EXPECT_EQ(Dst[0], 0x030201u);
  EXPECT_EQ(Dst[2], 0x090807u);
}
