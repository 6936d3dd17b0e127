// 24-bit pixels widened to 32-bit ones (the colour bytes as they are, a zero alpha byte), the
// inner loop of the copies from 24- to 32-bpp pictures, in the widest form the processor offers
// (chosen once, at run time).
//
// The contract callers rely on: Dst[I] = Src[3I] | Src[3I + 1] << 8 | Src[3I + 2] << 16 for
// I = 0 .. Count - 1; no byte of Src past the 3 * Count read and no pixel of Dst past Count
// written; any alignment and any count (0 included). Every form gives the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace GdiInternal {

// The forms of the loop, plainest first.
enum class TWidenForm { Plain, Ssse3 };

void WidenRow24(const std::uint8_t* Src, std::uint32_t* Dst, std::size_t Count);

// The same row in one given form; false (nothing done) when this processor lacks it.
bool WidenRow24As(TWidenForm Form, const std::uint8_t* Src, std::uint32_t* Dst, std::size_t Count);

}  // namespace GdiInternal
