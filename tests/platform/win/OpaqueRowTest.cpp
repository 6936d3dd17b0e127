// The opaque row in each form against its contract: every pixel of the row gets alpha 255 and
// keeps its colour, the pixels around the row stay as they were, at any width and alignment.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include "platform/win/OpaqueRow.h"

using QvWin::MakeRowOpaque;
using QvWin::MakeRowOpaqueAs;
using QvWin::TOpaqueForm;

namespace {

const char* Name(TOpaqueForm Form) { return Form == TOpaqueForm::Plain ? "plain" : "avx2"; }

// Runs one form (nullptr: the chosen one) on a row inside a guarded buffer and checks every pixel.
void Check(const TOpaqueForm* Form, std::mt19937& Rng, int N, int Offset)
{
  constexpr int Guard = 20;
  std::vector<std::uint32_t> Buf(static_cast<std::size_t>(N + Offset + Guard));
  for (auto& V : Buf) V = Rng() & (Rng() % 2 ? 0x00FFFFFFu : 0xFFFFFFFFu);  // alpha 0 and others
  const std::vector<std::uint32_t> Before = Buf;
  if (Form)
    ASSERT_TRUE(MakeRowOpaqueAs(*Form, Buf.data() + Offset, N));
  else
    MakeRowOpaque(Buf.data() + Offset, N);
  for (int I = 0; I < static_cast<int>(Buf.size()); ++I) {
    const bool Inside = I >= Offset && I < Offset + N;
    ASSERT_EQ(Buf[I], Inside ? (Before[I] | 0xFF000000u) : Before[I])
        << (Form ? Name(*Form) : "chosen") << " width " << N << " offset " << Offset << " at " << I;
  }
}

}  // namespace

TEST(OpaqueRow, EveryFormKeepsTheContract)
{
  std::mt19937 Rng(20261213);
  // Widths around the steps of eight and thirty-two, and a window's width.
  const int Widths[] = {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 39, 40, 41, 63, 64, 65, 71, 1008};
  for (TOpaqueForm Form : {TOpaqueForm::Plain, TOpaqueForm::Avx2}) {
    std::uint32_t Probe = 0;
    if (!MakeRowOpaqueAs(Form, &Probe, 1)) {
      std::printf("[ note ] this processor has no %s form; not tested\n", Name(Form));
      continue;
    }
    EXPECT_EQ(Probe, 0xFF000000u);
    for (int N : Widths)
      for (int Offset : {0, 1, 3, 13})  // rows starting off any vector boundary
        Check(&Form, Rng, N, Offset);
  }
  for (int N : Widths) Check(nullptr, Rng, N, 5);
}
