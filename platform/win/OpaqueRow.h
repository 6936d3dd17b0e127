// A row of a window's pixels made opaque before the display takes it: drawing leaves alpha at 0,
// and an ordinary window is shown opaque. The loop runs in the widest form the processor offers
// (chosen once, at run time).
//
// The contract: every pixel of the row gets alpha 255 and keeps its colour; nothing outside the
// row is touched. Every form gives the same bytes; any alignment and any width (0 included) is fine.
#pragma once

#include <cstdint>

namespace QvWin {

// The forms of the loop, plainest first.
enum class TOpaqueForm { Plain, Avx2 };

void MakeRowOpaque(std::uint32_t* Row, int N);

// The same row in one given form; false (nothing done) when this processor lacks it.
bool MakeRowOpaqueAs(TOpaqueForm Form, std::uint32_t* Row, int N);

}  // namespace QvWin
