/*
 * Implements a 32-bit pixel bitmap backed by a top-down GDI DIB section, plus the routines that
 * copy, blend and key-transparent-draw its pixels. Pixels are 0xAARRGGBB words: the line routines
 * work on spans, DrawPixels maps and clips whole rectangles onto them, and TskBitmap chooses a
 * routine from its HasAlpha and Transparent flags. Every sized bitmap is added to a process-wide
 * registry, so a draw aimed at an HDC can find a TskBitmap behind it and blend in memory rather
 * than through GDI. The Assign and AssignTo methods convert to and from VCL bitmaps, pictures,
 * graphics and the clipboard, and free routines load PNG pixels and derive alpha from a mask.
 */
#include "skin/foundation/SkinBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Picture.h"
#include "platform/win/WinUser.h"
#include "skin/foundation/PngImage.h"
#include "skin/foundation/SkinLayered.h"

// ---------------------------------------------------------------------------------------------
// Pixel-line routines
// ---------------------------------------------------------------------------------------------

void MoveLongwords(const std::uint32_t* Src, std::uint32_t* Dst, int Count)
{
  // Count is in 32-bit words; memmove keeps overlapping spans correct, which FlipVert and the
  // scaled row reuse in DrawPixels rely on.
  if (Count <= 0 || Src == Dst)
    return;
  std::memmove(Dst, Src, static_cast<std::size_t>(Count) * 4);
}

void FillLongwords(std::uint32_t* Dst, int Count, std::uint32_t Value)
{
  if (Count <= 0)
    return;
  std::fill(Dst, Dst + Count, Value);
}

// Right and Bottom are inclusive, so Left 2 and Right 5 fill 4 pixels per row; RowPixels is the
// row stride in pixels.
void FillLongwordRect(std::uint32_t* Dst, int RowPixels, int Left, int Top, int Right, int Bottom,
                      std::uint32_t Value)
{
  for (int y = Top; y <= Bottom; ++y)
    FillLongwords(Dst + static_cast<std::ptrdiff_t>(y) * RowPixels + Left, Right - Left + 1, Value);
}

void SetAlphaBytes(std::uint32_t* Dst, int Count, Byte Alpha)
{
  // Only the top byte changes; the RGB bits of each pixel are kept.
  const std::uint32_t a = static_cast<std::uint32_t>(Alpha) << 24;
  for (int i = 0; i < Count; ++i)
    Dst[i] = (Dst[i] & 0x00FFFFFFu) | a;
}

void SetAlphaRect(std::uint32_t* Dst, int RowPixels, int Left, int Top, int Right, int Bottom, Byte Alpha)
{
  for (int y = Top; y <= Bottom; ++y)
    SetAlphaBytes(Dst + static_cast<std::ptrdiff_t>(y) * RowPixels + Left, Right - Left + 1, Alpha);
}

// Pixels whose RGB equals the low 24 bits of Color get alpha 0; the alpha byte of Color itself is
// ignored in the match.
void ClearColorAlpha(std::uint32_t* Dst, int Count, std::uint32_t Color)
{
  for (int i = 0; i < Count; ++i)
    if (((Dst[i] ^ Color) & 0x00FFFFFFu) == 0)
      Dst[i] &= 0x00FFFFFFu;
}

// F is drawn over B with F's alpha, and the result is always opaque; for example a = 128, f = 200,
// b = 100 gives (25600 + 12700) >> 8 = 149.
std::uint32_t BlendPixel(std::uint32_t F, std::uint32_t B)
{
  const std::uint32_t a = F >> 24;
  if (a == 255)
    return F;
  if (a == 0)
    return B;
  std::uint32_t result = 0xFF000000u;
  // Visits the blue, green and red bytes (shifts 0, 8 and 16); the alpha byte is set by the
  // initial 0xFF000000.
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t f = (F >> shift) & 0xFF;
    const std::uint32_t b = (B >> shift) & 0xFF;
    result |= ((a * f + (255 - a) * b) >> 8) << shift;
  }
  return result;
}

void BlendLine(const std::uint32_t* Src, std::uint32_t* Dst, int Count)
{
  for (int i = 0; i < Count; ++i) {
    // Fully transparent source pixels leave the destination untouched, and fully opaque ones are
    // copied without arithmetic.
    const std::uint32_t a = Src[i] >> 24;
    if (a == 0)
      continue;
    Dst[i] = a == 255 ? Src[i] : BlendPixel(Src[i], Dst[i]);
  }
}

void TransparentLine(const std::uint32_t* Src, std::uint32_t* Dst, int Count)
{
  // Pixels whose RGB matches the key are skipped; every other pixel is written with alpha forced
  // to 255.
  for (int i = 0; i < Count; ++i)
    if ((Src[i] & 0x00FFFFFFu) != skTransparentKey)
      Dst[i] = Src[i] | 0xFF000000u;
}

// ---------------------------------------------------------------------------------------------
// Registry and helpers
// ---------------------------------------------------------------------------------------------

namespace {

// Holds each TskBitmap that has a DC; entries are added by SetSize and removed by the destructor,
// which is what lets FindBitmapByDC map an HDC back to its bitmap.
std::vector<TskBitmap*>& Registry()
{
  static std::vector<TskBitmap*> List;
  return List;
}

enum class TDrawKind { Copy, Blend, Transparent };

using TLineRoutine = void (*)(const std::uint32_t*, std::uint32_t*, int);

// Copy falls back to a plain word move, so opaque bitmaps overwrite destination alpha as well as
// color.
TLineRoutine LineRoutine(TDrawKind Kind)
{
  switch (Kind) {
  case TDrawKind::Blend:
    return BlendLine;
  case TDrawKind::Transparent:
    return TransparentLine;
  default:
    return MoveLongwords;
  }
}

// Source positions for the destination positions ClipFrom .. ClipTo-1 of a destination span
// DstFrom..DstTo mapped onto the source span SrcFrom..SrcTo; positions are truncated (or rounded
// to nearest, halves to even, when Rounded).
std::vector<int> SourceMap(int ClipFrom, int ClipTo, int DstFrom, int DstTo, int SrcFrom, int SrcTo, bool Rounded)
{
  // Example, truncated: destination 0..4 onto source 0..2 gives scale 1/3, positions 0, 0.33,
  // 0.67, 1.0 and map 0, 0, 0, 1; rounded, the map is 0, 0, 1, 1.
  std::vector<int> map(static_cast<std::size_t>(std::max(0, ClipTo - ClipFrom)));
  const int sw = SrcTo - SrcFrom;
  const int dw = DstTo - DstFrom;
  // A destination under two pixels wide cannot define a scale, so every entry takes the source
  // middle, e.g. source 0..5 gives (0 + 5 - 1) / 2 = 2.
  if (dw < 2) {
    std::fill(map.begin(), map.end(), (SrcFrom + SrcTo - 1) / 2);
    return map;
  }
  const float scale = static_cast<float>(sw - 1) / static_cast<float>(dw - 1);
  for (std::size_t i = 0; i < map.size(); ++i) {
    const double pos = static_cast<double>(static_cast<int>(i) + ClipFrom - DstFrom) * scale + SrcFrom;
    Int64 v = Rounded ? Round(pos) : Trunc(pos);
    // The clamp keeps each index inside the source span despite float error in the scale.
    map[i] = static_cast<int>(std::clamp<Int64>(v, SrcFrom, SrcTo - 1));
  }
  return map;
}

// HasAlpha wins over Transparent, so a bitmap with both flags blends by alpha and ignores the
// color key.
TDrawKind KindOf(const TskBitmap& B)
{
  if (B.HasAlpha)
    return TDrawKind::Blend;
  if (B.Transparent)
    return TDrawKind::Transparent;
  return TDrawKind::Copy;
}

// Draws Src's SrcRect into DstRect of a pixel buffer (RowOf gives a destination row).
template <class TRowOf>
void DrawPixels(const TskBitmap& Src, TDrawKind Kind, const RECT& DstRect, const RECT& SrcRect, int DestW, int DestH,
                TRowOf RowOf, bool Rounded)
{
  if (Src.Empty() || IsRectEmpty(&SrcRect))
    return;
  RECT clip{};
  const RECT bounds{0, 0, DestW, DestH};
  // The destination rectangle is clipped to the target's bounds, but the source rectangle is not
  // clipped; a source outside the bitmap draws nothing at all.
  if (!IntersectRect(&clip, &DstRect, &bounds))
    return;
  if (SrcRect.left < 0 || SrcRect.top < 0 || SrcRect.right > Src.GetWidth() || SrcRect.bottom > Src.GetHeight())
    return;
  const TLineRoutine line = LineRoutine(Kind);
  const int cw = clip.right - clip.left;
  const int sw = SrcRect.right - SrcRect.left;
  const int sh = SrcRect.bottom - SrcRect.top;
  const int dw = DstRect.right - DstRect.left;
  const int dh = DstRect.bottom - DstRect.top;
  // Same size in both axes means one source row per destination row, read straight from the source
  // with no index maps.
  if (sw == dw && sh == dh) {
    for (int y = clip.top; y < clip.bottom; ++y) {
      const std::uint32_t* s =
          Src.PixelPtr(SrcRect.left + clip.left - DstRect.left, SrcRect.top + y - DstRect.top);
      line(s, RowOf(y) + clip.left, cw);
    }
    return;
  }
  const std::vector<int> cols = SourceMap(clip.left, clip.right, DstRect.left, DstRect.right, SrcRect.left,
                                          SrcRect.right, Rounded);
  const std::vector<int> rows = SourceMap(clip.top, clip.bottom, DstRect.top, DstRect.bottom, SrcRect.top,
                                          SrcRect.bottom, Rounded);
  std::vector<std::uint32_t> buffer(static_cast<std::size_t>(cw));
  int previous = -1;
  std::uint32_t* previousRow = nullptr;
  for (int y = clip.top; y < clip.bottom; ++y) {
    const int sy = rows[static_cast<std::size_t>(y - clip.top)];
    std::uint32_t* d = RowOf(y) + clip.left;
    // Consecutive destination rows that map to the same source row reuse the gathered buffer
    // instead of sampling again.
    if (sy != previous) {
      const std::uint32_t* s = Src.ScanLine(sy);
      for (int i = 0; i < cw; ++i)
        buffer[static_cast<std::size_t>(i)] = s[cols[static_cast<std::size_t>(i)]];
    }
    // For plain copies a repeated source row equals the destination row just written, so that row
    // is copied; blend and key modes must run again because each destination row holds different
    // pixels.
    if (Kind == TDrawKind::Copy && sy == previous)
      MoveLongwords(previousRow, d, cw);
    else
      line(buffer.data(), d, cw);
    previous = sy;
    previousRow = d;
  }
}

bool ScreenHasTrueColor()
{
  // Evaluated once per process; with no screen DC the screen is assumed to be true color.
  static const bool Result = [] {
    HDC dc = ::GetDC(nullptr);
    if (!dc)
      return true;
    const int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    ReleaseDC(nullptr, dc);
    return bits >= 24;
  }();
  return Result;
}

} // namespace

// A null DC never matches, and so an empty bitmap cannot be found through a null handle.
TskBitmap* FindBitmapByDC(HDC DC)
{
  if (!DC)
    return nullptr;
  for (TskBitmap* b : Registry())
    if (b->GetDC() == DC)
      return b;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TskBitmap
// ---------------------------------------------------------------------------------------------

TskBitmap::TskBitmap()
{
  // 40 is the size of BITMAPINFOHEADER; with 32 bits and BI_RGB every pixel is one uncompressed
  // word and rows have no padding.
  FInfo.bmiHeader.biSize = 40;
  FInfo.bmiHeader.biPlanes = 1;
  FInfo.bmiHeader.biBitCount = 32;
  FInfo.bmiHeader.biCompression = BI_RGB;
}

TskBitmap::~TskBitmap()
{
  // Leaving the registry first keeps FindBitmapByDC from returning a bitmap that is being
  // destroyed.
  if (FRegistered) {
    auto& list = Registry();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  if (FCanvas) {
    // The canvas is detached before FreeHandles deletes the DC it refers to.
    FCanvas->SetHandle(nullptr);
    delete FCanvas;
    FCanvas = nullptr;
  }
  FreeHandles();
}

void TskBitmap::FreeHandles()
{
  if (FDC) {
    // The DC's original bitmap is selected back in before deleting the DC, so the DIB is no longer
    // selected when it is deleted.
    if (FOldBitmap)
      SelectObject(FDC, FOldBitmap);
    DeleteDC(FDC);
  }
  if (FDib)
    DeleteObject(FDib);
  FDC = nullptr;
  FDib = nullptr;
  FOldBitmap = nullptr;
  FBits = nullptr;
  FWidth = 0;
  FHeight = 0;
}

void TskBitmap::SetSize(int W, int H)
{
  W = std::abs(W);
  H = std::abs(H);
  // A zero dimension leaves the bitmap as it was, and a resize to the current size keeps the
  // pixels; negative sizes are treated as their absolute values.
  if (W == 0 || H == 0 || (W == FWidth && H == FHeight && FDib))
    return;
  if (FCanvas)
    FCanvas->SetHandle(nullptr);
  FreeHandles();
  FInfo.bmiHeader.biWidth = W;
  // A negative height makes the DIB top-down, so row 0 in memory is the top row of the image.
  FInfo.bmiHeader.biHeight = -H;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &FInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
  // FreeHandles has already run, so after any of these throws the bitmap is empty with width and
  // height 0.
  if (!dib || !bits) {
    if (dib)
      DeleteObject(dib);
    throw Exception("Can't allocate the DIB handle");
  }
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) {
    DeleteObject(dib);
    throw Exception("Can't create compatible DC");
  }
  HGDIOBJ old = SelectObject(dc, dib);
  if (!old || old == HGDI_ERROR) {
    DeleteDC(dc);
    DeleteObject(dib);
    throw Exception("Can't bslect an object into DC");
  }
  FDib = dib;
  FDC = dc;
  FOldBitmap = old;
  FBits = static_cast<std::uint32_t*>(bits);
  // Registration happens once, on the first successful allocation, and stays until destruction
  // even if the bitmap is later emptied.
  if (!FRegistered) {
    Registry().push_back(this);
    FRegistered = true;
  }
  if (FCanvas)
    FCanvas->SetHandle(FDC);
  // The size is stored only after every handle has been created.
  FWidth = W;
  FHeight = H;
}

void TskBitmap::SetPixel(int X, int Y, std::uint32_t Value)
{
  if (FBits && X >= 0 && X < FWidth && Y >= 0 && Y < FHeight)
    *PixelPtr(X, Y) = Value;
}

std::uint32_t TskBitmap::GetPixel(int X, int Y) const
{
  if (FBits && X >= 0 && X < FWidth && Y >= 0 && Y < FHeight)
    return *PixelPtr(X, Y);
  // Reads outside the bitmap, or from an empty one, return 0, which is fully transparent black.
  return 0;
}

void TskBitmap::SetAlpha(Byte A)
{
  // One pass over Width * Height words works because 32-bit DIB rows are contiguous without
  // padding.
  if (FBits)
    SetAlphaBytes(FBits, FWidth * FHeight, A);
}

void TskBitmap::DetectAlpha()
{
  HasAlpha = false;
  if (!FBits)
    return;
  const std::size_t count = static_cast<std::size_t>(FWidth) * FHeight;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t a = FBits[i] >> 24;
    // Only partial alpha counts, so a bitmap whose pixels are all 0 or 255 in alpha is treated as
    // having no alpha and draws as an opaque copy.
    if (a != 0 && a != 255) {
      HasAlpha = true;
      return;
    }
  }
}

TCanvas* TskBitmap::GetCanvas()
{
  // The canvas is created on first request and follows the DC through later SetSize calls.
  if (!FCanvas) {
    FCanvas = new TCanvas();
    if (FDC)
      FCanvas->SetHandle(FDC);
  }
  return FCanvas;
}

void TskBitmap::DrawToDC(HDC DC, int X, int Y)
{
  DrawStretchToDC(DC, RECT{X, Y, X + FWidth, Y + FHeight}, RECT{0, 0, FWidth, FHeight});
}

void TskBitmap::DrawToCanvas(TCanvas* Canvas, int X, int Y)
{
  DrawToDC(Canvas->GetHandle(), X, Y);
}

void TskBitmap::DrawRectToDC(HDC DC, int X, int Y, const RECT& SrcRect)
{
  DrawStretchToDC(DC, RECT{X, Y, X + SrcRect.right - SrcRect.left, Y + SrcRect.bottom - SrcRect.top}, SrcRect);
}

void TskBitmap::DrawViaTemporary(HDC DC, const RECT& DstRect, const RECT& SrcRect)
{
  // GDI blits carry no per-pixel alpha or color-key logic here, so the target area is copied into
  // a temporary bitmap, drawn into in memory, and copied back.
  const int w = DstRect.right - DstRect.left;
  const int h = DstRect.bottom - DstRect.top;
  if (w <= 0 || h <= 0)
    return;
  TskBitmap temp;
  temp.SetSize(w, h);
  BitBlt(temp.GetDC(), 0, 0, w, h, DC, DstRect.left, DstRect.top, SRCCOPY);
  DrawRectToBitmap(&temp, RECT{0, 0, w, h}, SrcRect);
  BitBlt(DC, DstRect.left, DstRect.top, w, h, temp.GetDC(), 0, 0, SRCCOPY);
}

void TskBitmap::DrawStretchToDC(HDC DC, const RECT& DstRect, const RECT& SrcRect)
{
  if (Empty() || !DC)
    return;
  // A DC that belongs to a registered TskBitmap is drawn at pixel level; its window origin is
  // subtracted so logical coordinates become pixel positions.
  if (TskBitmap* target = FindBitmapByDC(DC)) {
    POINT origin{};
    GetWindowOrgEx(DC, &origin);
    RECT dst = DstRect;
    OffsetRect(&dst, -origin.x, -origin.y);
    DrawRectToBitmap(target, dst, SrcRect);
    return;
  }
  if (IsRectEmpty(&SrcRect) || SrcRect.left < 0 || SrcRect.top < 0 || SrcRect.right > FWidth ||
      SrcRect.bottom > FHeight)
    return;
  if (HasAlpha) {
    DrawViaTemporary(DC, DstRect, SrcRect);
  } else if (Transparent) {
    // TransparentBlt is used only when the system offers it and the screen has at least 24 bits
    // per pixel; otherwise the temporary-bitmap path applies the key itself.
    if (IsTransparentBltAvailable() && ScreenHasTrueColor()) {
      TransparentBlt(DC, DstRect.left, DstRect.top, DstRect.right - DstRect.left, DstRect.bottom - DstRect.top, FDC,
                     SrcRect.left, SrcRect.top, SrcRect.right - SrcRect.left, SrcRect.bottom - SrcRect.top,
                     RGB(127, 0, 127));
    } else {
      DrawViaTemporary(DC, DstRect, SrcRect);
    }
  } else {
    // COLORONCOLOR drops or repeats rows and columns when stretching instead of averaging them.
    SetStretchBltMode(DC, COLORONCOLOR);
    StretchBlt(DC, DstRect.left, DstRect.top, DstRect.right - DstRect.left, DstRect.bottom - DstRect.top, FDC,
               SrcRect.left, SrcRect.top, SrcRect.right - SrcRect.left, SrcRect.bottom - SrcRect.top, SRCCOPY);
  }
}

void TskBitmap::DrawToBitmap(TskBitmap* Dest, int X, int Y)
{
  DrawRectToBitmap(Dest, RECT{X, Y, X + FWidth, Y + FHeight}, RECT{0, 0, FWidth, FHeight});
}

void TskBitmap::DrawRectToBitmap(TskBitmap* Dest, int X, int Y, const RECT& SrcRect)
{
  DrawRectToBitmap(Dest, RECT{X, Y, X + SrcRect.right - SrcRect.left, Y + SrcRect.bottom - SrcRect.top}, SrcRect);
}

void TskBitmap::DrawRectToBitmap(TskBitmap* Dest, const RECT& DstRect, const RECT& SrcRect)
{
  if (!Dest || Dest->Empty())
    return;
  // Drawing a bitmap onto itself reads from a copy so source pixels are not overwritten while
  // being read.
  if (Dest == this) {
    // Drawing a bitmap onto itself reads from a copy, so overlapping areas stay intact.
    TskBitmap copy;
    copy.Assign(this);
    copy.DrawRectToBitmap(Dest, DstRect, SrcRect);
    return;
  }
  DrawPixels(*this, KindOf(*this), DstRect, SrcRect, Dest->GetWidth(), Dest->GetHeight(),
             [Dest](int Y) { return Dest->ScanLine(Y); }, false);
}

// Returns false unless the DC has a 32-bit DIB section selected; unlike DrawStretchToDC it applies
// no window origin and samples with rounding.
bool TskBitmap::DrawStretchToDIB(HDC DC, const RECT& DstRect, const RECT& SrcRect)
{
  HGDIOBJ bitmap = GetCurrentObject(DC, OBJ_BITMAP);
  DIBSECTION ds{};
  if (!bitmap || GetObjectA(bitmap, sizeof(DIBSECTION), &ds) != static_cast<int>(sizeof(DIBSECTION)) ||
      !ds.dsBm.bmBits || ds.dsBm.bmBitsPixel != 32)
    return false;
  auto* bits = static_cast<std::uint8_t*>(ds.dsBm.bmBits);
  const int width = ds.dsBm.bmWidth;
  const int height = std::abs(ds.dsBm.bmHeight);
  const int stride = ds.dsBm.bmWidthBytes;
  const bool topDown = ds.dsBmih.biHeight < 0;
  DrawPixels(*this, KindOf(*this), DstRect, SrcRect, width, height,
             [=](int Y) {
               // Bottom-up DIBs store the top row last, so the row index is flipped when biHeight
               // is positive.
               return reinterpret_cast<std::uint32_t*>(bits + static_cast<std::ptrdiff_t>(topDown ? Y : height - 1 - Y) *
                                                                  stride);
             },
             true);
  return true;
}

void TskBitmap::DrawGraphic(TGraphic* Graphic, const RECT& R)
{
  if (!Graphic || Empty())
    return;
  // The graphic is drawn onto a magenta background in a scratch bitmap; because red equals blue in
  // that color, its pixel is 0x00FF00FF in either channel order.
  TBitmap temp;
  temp.SetPixelFormat(pf32bit);
  temp.SetSize(FWidth, FHeight);
  TCanvas* canvas = temp.GetCanvas();
  canvas->GetBrush()->SetColor(static_cast<TColor>(RGB(255, 0, 255)));
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->FillRect(TRect{0, 0, FWidth, FHeight});
  canvas->StretchDraw(TRect{R.left, R.top, R.right, R.bottom}, Graphic);
  for (int y = 0; y < FHeight; ++y) {
    const auto* row = static_cast<const std::uint32_t*>(temp.ScanLine(y));
    // Only pixels the graphic changed are copied over; a graphic pixel that is itself exactly that
    // magenta is treated as background and not copied.
    for (int x = 0; x < FWidth; ++x)
      if ((row[x] & 0x00FFFFFFu) != 0x00FF00FFu)
        SetPixel(x, y, row[x]);
  }
}

void TskBitmap::FlipVert()
{
  if (Empty())
    return;
  std::vector<std::uint32_t> buffer(static_cast<std::size_t>(FWidth));
  // With an odd height the middle row stays in place.
  for (int i = 0; i < FHeight / 2; ++i) {
    std::uint32_t* a = ScanLine(i);
    std::uint32_t* b = ScanLine(FHeight - 1 - i);
    MoveLongwords(a, buffer.data(), FWidth);
    MoveLongwords(b, a, FWidth);
    MoveLongwords(buffer.data(), b, FWidth);
  }
}

void TskBitmap::MakeReflectionDiv(int Divisor)
{
  if (Empty())
    return;
  FlipVert();
  // The factor starts at 1 on the top row and falls by 2 / Height per row, reaching 0 halfway
  // down; below that it is negative and the max clamps alpha to 0. With Height 10 and Divisor 3,
  // alpha 255 becomes 85 on row 0, 51 on row 2 and 0 from row 5 on. Divisor must be nonzero.
  const double step = 2.0 / FHeight;
  double f = 1.0;
  for (int y = 0; y < FHeight; ++y) {
    std::uint32_t* row = ScanLine(y);
    for (int x = 0; x < FWidth; ++x) {
      const std::uint32_t a = row[x] >> 24;
      if (a == 0)
        continue;
      const Int64 v = std::max<Int64>(0, Round(f * a) / Divisor);
      row[x] = (row[x] & 0x00FFFFFFu) | (static_cast<std::uint32_t>(std::min<Int64>(v, 255)) << 24);
    }
    f -= step;
  }
}

void TskBitmap::MakeReflection() { MakeReflectionDiv(3); }

void TskBitmap::MakeFaintReflection() { MakeReflectionDiv(4); }

void TskBitmap::AssignBitmap(TBitmap* Source)
{
  const int w = Source->GetWidth();
  const int h = Source->GetHeight();
  if (w <= 0 || h <= 0) {
    FreeHandles();
    return;
  }
  SetSize(w, h);
  // 32-bit DIB sources keep their alpha and are checked for partial alpha; any other format goes
  // through GDI and is then made fully opaque.
  if (Source->GetPixelFormat() == pf32bit && Source->GetHandleType() == bmDIB) {
    for (int y = 0; y < h; ++y)
      MoveLongwords(static_cast<const std::uint32_t*>(Source->ScanLine(y)), ScanLine(y), w);
    DetectAlpha();
  } else {
    BitBlt(FDC, 0, 0, w, h, Source->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    SetAlpha(255);
  }
}

void TskBitmap::Assign(TPersistent* Source)
{
  // The casts run from most to least specific type: TskBitmap, then TBitmap, then TPicture
  // unwrapped to its graphic, then any other TGraphic, before the base class handles the rest.
  if (auto* sk = dynamic_cast<TskBitmap*>(Source)) {
    if (sk == this)
      return;
    if (sk->Empty()) {
      // An empty source empties this bitmap too, rather than leaving the old picture behind.
      if (FCanvas)
        FCanvas->SetHandle(nullptr);
      FreeHandles();
    } else {
      SetSize(sk->GetWidth(), sk->GetHeight());
      MoveLongwords(sk->GetBits(), FBits, FWidth * FHeight);
    }
    // The Text, HasAlpha and Transparent flags are copied whether or not the source had pixels.
    Text = sk->Text;
    HasAlpha = sk->HasAlpha;
    Transparent = sk->Transparent;
    return;
  }
  if (auto* bmp = dynamic_cast<TBitmap*>(Source)) {
    AssignBitmap(bmp);
    return;
  }
  if (auto* picture = dynamic_cast<TPicture*>(Source)) {
    TGraphic* graphic = picture->GetGraphic();
    // A picture that holds a bitmap uses the bitmap path directly; one with no graphic falls
    // through to the later checks.
    if (auto* pb = dynamic_cast<TBitmap*>(graphic)) {
      AssignBitmap(pb);
      return;
    }
    if (graphic) {
      Assign(graphic);
      return;
    }
  }
  if (auto* graphic = dynamic_cast<TGraphic*>(Source)) {
    const int w = graphic->GetWidth();
    const int h = graphic->GetHeight();
    if (w <= 0 || h <= 0) {
      FreeHandles();
      return;
    }
    SetSize(w, h);
    DrawGraphic(graphic, RECT{0, 0, w, h});
    SetAlpha(255);
    return;
  }
  TPersistent::Assign(Source);
}

void TskBitmap::AssignTo(TPersistent* Dest)
{
  TBitmap* target = nullptr;
  if (auto* picture = dynamic_cast<TPicture*>(Dest))
    target = picture->GetBitmap();
  else
    target = dynamic_cast<TBitmap*>(Dest);
  // The clipboard receives a temporary TBitmap filled by this same routine.
  if (auto* clipboard = dynamic_cast<TClipboard*>(Dest)) {
    TBitmap copy;
    AssignTo(&copy);
    clipboard->Assign(&copy);
    return;
  }
  if (!target) {
    TPersistent::AssignTo(Dest);
    return;
  }
  // The target is resized and then drawn through the DC path, so alpha and color-keyed bitmaps are
  // composited over the target's existing pixels rather than copied.
  target->SetPixelFormat(pf32bit);
  target->SetSize(FWidth, FHeight);
  if (!Empty())
    DrawToCanvas(target->GetCanvas(), 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Free routines
// ---------------------------------------------------------------------------------------------

void AssignPngToBitmap(TskBitmap* Bitmap, TskPngImage* Png)
{
  if (!Bitmap || !Png || Png->Empty() || Png->GetWidth() <= 0 || Png->GetHeight() <= 0)
    return;
  const int w = Png->GetWidth();
  const int h = Png->GetHeight();
  Bitmap->SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    const Byte* alpha = Png->AlphaRow(y);
    std::uint32_t* row = Bitmap->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // COLORREF keeps red in the low byte, so the channels are unpacked and repacked into the
      // 0xAARRGGBB order; rows with no alpha data are made opaque.
      const COLORREF c = static_cast<COLORREF>(Png->GetPixel(x, y));
      const std::uint32_t a = alpha ? alpha[x] : 255u;
      row[x] = (a << 24) | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
               (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
    }
  }
  Bitmap->DetectAlpha();
}

void SetAlphaFromMask(TskBitmap* Bitmap, TskBitmap* Mask)
{
  if (!Bitmap || !Mask || Bitmap->Empty() || Mask->Empty())
    return;
  // Only the area the two bitmaps share is changed; pixels of Bitmap outside it keep their alpha.
  const int w = std::min(Bitmap->GetWidth(), Mask->GetWidth());
  const int h = std::min(Bitmap->GetHeight(), Mask->GetHeight());
  for (int y = 0; y < h; ++y) {
    std::uint32_t* d = Bitmap->ScanLine(y);
    const std::uint32_t* m = Mask->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Alpha is the mean of the mask's three color bytes, e.g. (255, 128, 0) gives 383 / 3 = 127;
      // the color bytes of Bitmap are kept.
      const std::uint32_t sum = ((m[x] >> 16) & 0xFF) + ((m[x] >> 8) & 0xFF) + (m[x] & 0xFF);
      d[x] = (d[x] & 0x00FFFFFFu) | ((sum / 3) << 24);
    }
  }
}
