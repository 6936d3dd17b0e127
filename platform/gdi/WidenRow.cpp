// The widening row in its plain form and in an SSSE3 form that moves the bytes of four pixels
// into place with one shuffle.
#include "platform/gdi/WidenRow.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_WIDEN_X86 1
#endif

namespace GdiInternal {
namespace {

// Four at a time where it can, from whole 32-bit loads.
void WidenPlain(const std::uint8_t* Src, std::uint32_t* Dst, std::size_t Count)
{
  static_assert(std::endian::native == std::endian::little, "the four-at-a-time loads read the bytes in order");
  std::size_t I = 0;
  for (; I + 4 <= Count; I += 4, Src += 12) {
    std::uint32_t A, B, C;
    std::memcpy(&A, Src, 4);
    std::memcpy(&B, Src + 4, 4);
    std::memcpy(&C, Src + 8, 4);
    Dst[I] = A & 0xFFFFFF;
    Dst[I + 1] = (A >> 24) | ((B & 0xFFFF) << 8);
    Dst[I + 2] = (B >> 16) | ((C & 0xFF) << 16);
    Dst[I + 3] = C >> 8;
  }
  for (; I < Count; ++I, Src += 3)
    Dst[I] = static_cast<std::uint32_t>(Src[0]) | (static_cast<std::uint32_t>(Src[1]) << 8) |
             (static_cast<std::uint32_t>(Src[2]) << 16);
}

#if defined(QV_WIDEN_X86)

// The 12 bytes of four pixels spread over their 32-bit lanes: bytes 0-2 of each pixel into bytes
// 0-2 of its lane, the alpha byte cleared (-1).
__attribute__((target("ssse3"))) inline __m128i Spread(__m128i Bytes)
{
  return _mm_shuffle_epi8(Bytes, _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
}

// Four pixels from exactly their 12 bytes.
__attribute__((target("ssse3"))) inline void WidenFour(const std::uint8_t* Src, std::uint32_t* Dst)
{
  std::uint32_t Last;
  std::memcpy(&Last, Src + 8, 4);
  const __m128i Bytes = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(Src)),
                                           _mm_cvtsi32_si128(static_cast<int>(Last)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst), Spread(Bytes));
}

// Four pixels at a time from 16-byte loads of which the first 12 bytes are theirs, made only
// where the 4 bytes after those are still the row's; the last four from their bytes alone,
// stored over pixels already done. Rows of fewer than four go the plain way.
__attribute__((target("ssse3"))) void WidenSsse3(const std::uint8_t* Src, std::uint32_t* Dst, std::size_t Count)
{
  if (Count < 4) {
    WidenPlain(Src, Dst, Count);
    return;
  }
  std::size_t I = 0;
  for (; I + 6 <= Count; I += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + I),
                     Spread(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + 3 * I))));
  if (Count - I > 4) {
    WidenFour(Src + 3 * I, Dst + I);
    I += 4;
  }
  if (I < Count)
    WidenFour(Src + 3 * (Count - 4), Dst + Count - 4);
}

bool Has(TWidenForm Form)
{
  switch (Form) {
    case TWidenForm::Plain: return true;
    case TWidenForm::Ssse3:
      // Asked while the program's static objects are made: the processor is looked at first.
      __builtin_cpu_init();
      return __builtin_cpu_supports("ssse3");
  }
  return false;
}

#else

bool Has(TWidenForm Form) { return Form == TWidenForm::Plain; }

#endif

void Run(TWidenForm Form, const std::uint8_t* Src, std::uint32_t* Dst, std::size_t Count)
{
#if defined(QV_WIDEN_X86)
  if (Form == TWidenForm::Ssse3) {
    WidenSsse3(Src, Dst, Count);
    return;
  }
#else
  (void)Form;
#endif
  WidenPlain(Src, Dst, Count);
}

// The widest form, found once (the plain one until then).
const TWidenForm ChosenForm = Has(TWidenForm::Ssse3) ? TWidenForm::Ssse3 : TWidenForm::Plain;

}  // namespace

void WidenRow24(const std::uint8_t* Src, std::uint32_t* Dst, std::size_t Count) { Run(ChosenForm, Src, Dst, Count); }

bool WidenRow24As(TWidenForm Form, const std::uint8_t* Src, std::uint32_t* Dst, std::size_t Count)
{
  if (!Has(Form)) return false;
  Run(Form, Src, Dst, Count);
  return true;
}

}  // namespace GdiInternal
