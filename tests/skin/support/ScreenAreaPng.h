// A screenshot of an area of the screen made of several windows (a form and the popup menus open
// over it): each window's pixels are laid at its screen place, later windows over earlier ones,
// and the area is saved as a PNG file. Pixels of the area that no window covers stay black.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/display/DisplayBackend.h"
#include "platform/gdi/DibImage.h"
#include "platform/gdi/PngFile.h"

struct TScreenWindow {
  TDisplayWindow Window;
  TPoint At; // the window's top-left on the screen
};

// Saves the screen area Area, as Windows show it, to FileName. False (with a test failure) when a
// window's pixels cannot be read; a file that cannot be written raises as SavePngToFile does.
inline bool SaveScreenAreaPng(TDisplayBackend* Display, const std::vector<TScreenWindow>& Windows, const TRect& Area,
                              const String& FileName)
{
  TDibImage image;
  image.SetSize(Area.right - Area.left, Area.bottom - Area.top, 24);
  for (const TScreenWindow& w : Windows) {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    if (!Display->ReadPixels(w.Window, pixels, width, height)) {
      ADD_FAILURE() << "the pixels of a window could not be read";
      return false;
    }
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int sx = w.At.x + x - Area.left, sy = w.At.y + y - Area.top;
        if (sx < 0 || sy < 0 || sx >= image.Width || sy >= image.Height)
          continue;
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        image.SetPixel(sx, sy, TDibColor{static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                                         static_cast<std::uint8_t>(p >> 16), 0});
      }
  }
  SavePngToFile(image, FileName, false);
  return true;
}
