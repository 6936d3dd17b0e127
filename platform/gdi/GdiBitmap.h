// The bitmap object behind HBITMAP: device-dependent bitmaps (CreateBitmap,
// CreateCompatibleBitmap) and DIB sections (CreateDIBSection) alike own their pixel memory,
// described by a TSurface. DIB sections report their memory through GetObject(DIBSECTION).
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiSurface.h"

class TGdiBitmap : public TGdiObject {
public:
  // Zeroed pixels (undefined ones when Cleared is false, for a caller that writes every byte);
  // rows padded to 4 bytes. Colors gives the table for indexed depths (missing entries are black;
  // nullptr gives black/white for 1 bpp, the VGA colours for 4 bpp and the halftone palette for
  // 8 bpp). Returns nullptr when the size is out of range or memory runs out.
  static std::unique_ptr<TGdiBitmap> Make(int Width, int Height, int BitsPerPixel, bool TopDown, bool DibSection,
                                          const RGBQUAD* Colors = nullptr, int ColorCount = 0, bool Cleared = true);

  TSurface Surface;
  std::vector<RGBQUAD> ColorTable;
  bool DibSection = false;
  // The memory DC this bitmap is selected into (a bitmap goes into one memory DC at a time).
  HDC SelectedDC = nullptr;

  // Refreshes Surface.Colors after ColorTable changed.
  void SyncColors();
  int GetObjectData(int Size, void* Buffer) override;

private:
  TGdiBitmap() : TGdiObject(OBJ_BITMAP) {}
  struct TFreeMemory {
    void operator()(std::uint8_t* Memory) const;
  };
  // From calloc: large blocks come straight from the system already cleared, so a picture
  // nobody draws on (a screen DC that only measures text) costs no clearing and no memory.
  std::unique_ptr<std::uint8_t[], TFreeMemory> FMemory;
};

TGdiBitmap* BitmapFromHandle(HBITMAP Bitmap);
// CreateDIBSection (no section) with the pixel memory left as it comes, for a caller that writes
// every byte of it, padding included, before anything reads it.
HBITMAP CreateDIBSectionForOverwrite(const BITMAPINFO* Info, UINT Usage, void** Bits);
// The halftone palette's 256 colours (used for CreateHalftonePalette and 8-bpp defaults).
const RGBQUAD* HalftoneColors();
