// The copy of a window's presented pixels that a display keeps (to show again, or to read back).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/WinTypes.h"

// Keeps a copy of presented pixels (a display's Present arguments) in Copy, CopyWidth x
// CopyHeight with no row padding: the whole image when the size changed or Dirty is empty, else
// only the dirty rectangles (clipped to the image). A new size is copied straight into fresh
// memory, never cleared first: touching every page twice costs more than the copy itself.
void KeepPresentedPixels(std::vector<std::uint32_t>& Copy, int& CopyWidth, int& CopyHeight,
                         const std::uint32_t* Pixels, int Width, int Height, int Stride,
                         const std::vector<RECT>& Dirty);
