/*
 * Keeps a packed copy of a window's presented pixels, rebuilt whole when the size changes and
 * otherwise refreshed only where the Dirty rectangles say.
 */
#include "platform/display/PresentedPixels.h"

#include <cstring>

void KeepPresentedPixels(std::vector<std::uint32_t>& Copy, int& CopyWidth, int& CopyHeight,
                         const std::uint32_t* Pixels, int Width, int Height, int Stride,
                         const std::vector<RECT>& Dirty)
{
  // Stride is in bytes and a row here steps in 32-bit pixels: a 4000-byte stride gives a pitch of
  // 1000.
  const std::size_t pitch = static_cast<std::size_t>(Stride) / 4;
  if (CopyWidth != Width || CopyHeight != Height || Copy.size() != static_cast<std::size_t>(Width) * Height) {
    std::vector<std::uint32_t> fresh;
    fresh.reserve(static_cast<std::size_t>(Width) * Height);
    for (int y = 0; y < Height; ++y) {
      const std::uint32_t* row = Pixels + static_cast<std::size_t>(y) * pitch;
      fresh.insert(fresh.end(), row, row + Width);
    }
    Copy.swap(fresh);
    CopyWidth = Width;
    CopyHeight = Height;
    return;
  }
  const RECT all{0, 0, Width, Height};
  // Each rectangle is clipped to the image first, so one wholly outside copies nothing.
  auto copyRect = [&](RECT r) {
    if (!IntersectRect(&r, &r, &all))
      return;
    for (int y = r.top; y < r.bottom; ++y)
      std::memcpy(&Copy[static_cast<std::size_t>(y) * Width + r.left], Pixels + y * pitch + r.left,
                  static_cast<std::size_t>(r.right - r.left) * 4);
  };
  if (Dirty.empty())
    copyRect(all);
  for (const RECT& r : Dirty)
    copyRect(r);
}
