/*
 * Implements TGraphic's change notification and file helpers, the lazily made memory DC behind a
 * bitmap's canvas, and TBitmap, which keeps its pixels in a GDI DIB section. Every change of size,
 * format, handle or content builds a new TImageData with CreateImage. The new image is filled by a
 * row copy, by ConvertPixels through 32-bit GDI rows, or from raw rows. InstallImage then swaps it
 * in, deleting the old section. Changed drops the cached mask and fires OnChange. The canvas DC,
 * mask and HPALETTE are caches derived from the section, so the canvas context is freed before the
 * section is deleted or selected elsewhere. TImageData::Row maps logical row 0 (the top) onto
 * either memory order.
 */
#include "platform/vcl/Bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/BmpFile.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/rtl/Files.h"

namespace {

constexpr const char* SScanLine = "Scan line index out of range";
constexpr const char* SOutOfResources = "Out of system resources";

// A BITMAPINFOHEADER followed by room for a full 256-entry colour table, laid out as BITMAPINFO
// expects, so one stack object serves every depth up to 8 bits.
struct TBitmapInfo256 {
  BITMAPINFOHEADER Header;
  RGBQUAD Colors[256];
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// Any depth other than 1, 4, 8 or 24 (16 or 32, for instance) comes back as pf32bit.
TPixelFormat FormatOfBitCount(int BitCount) {
  switch (BitCount) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 24: return pf24bit;
    default: return pf32bit;
  }
}

// Closes a temporary memory DC with its bitmap selected out.
class TTempDC {
public:
  // The DC is compatible with the screen; when a bitmap is given, the object it displaces is
  // remembered so the destructor can put it back.
  explicit TTempDC(HBITMAP Bitmap = nullptr) : FDC(CreateCompatibleDC(nullptr)) {
    if (Bitmap) FOld = SelectObject(FDC, Bitmap);
  }
  ~TTempDC() {
    if (FOld) SelectObject(FDC, FOld);
    DeleteDC(FDC);
  }
  TTempDC(const TTempDC&) = delete;
  TTempDC& operator=(const TTempDC&) = delete;
  HDC Get() const { return FDC; }

private:
  HDC FDC;
  HGDIOBJ FOld = nullptr;
};

}  // namespace

// pf15bit and pf16bit share 24-bit rows, and pfDevice and pfCustom fall to the default of 32, the
// same rows as pf32bit.
int PixelFormatBitCount(TPixelFormat Format) {
  switch (Format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit:
    case pf24bit: return 24;
    default: return 32;
  }
}

std::vector<RGBQUAD> DefaultColorTable(int BitCount) {
  // Swaps COLORREF's red-green-blue byte order into RGBQUAD's blue-green-red fields. Depths other
  // than 1, 4 and 8 get an empty table.
  auto Quad = [](COLORREF C) { return RGBQUAD{GetBValue(C), GetGValue(C), GetRValue(C), 0}; };
  std::vector<RGBQUAD> Table;
  if (BitCount == 1) {
    Table = {Quad(0x000000), Quad(0xFFFFFF)};
  } else if (BitCount == 4) {
    for (COLORREF C : {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clSilver, clGray,
                       clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite})
      Table.push_back(Quad(C));
  } else if (BitCount == 8) {
    HPALETTE Pal = CreateHalftonePalette(nullptr);
    PALETTEENTRY Entries[256] = {};
    // If GDI makes no palette, N stays 0; resize(256) then pads the table with black entries, so
    // an 8-bit table always has 256 entries.
    UINT N = Pal ? GetPaletteEntries(Pal, 0, 256, Entries) : 0;
    if (Pal) DeleteObject(Pal);
    for (UINT I = 0; I < N; ++I)
      Table.push_back(RGBQUAD{Entries[I].peBlue, Entries[I].peGreen, Entries[I].peRed, 0});
    Table.resize(256);
  }
  return Table;
}

// ---------------------------------------------------------------------------------------------

void TGraphic::SetTransparent(bool Value) {
  // Setting the current value again fires no change event.
  if (FTransparent == Value) return;
  FTransparent = Value;
  Changed(this);
}

void TGraphic::SetModified(bool Value) {
  // Clearing the flag is silent: only true goes through Changed and OnChange.
  if (Value)
    Changed(this);
  else
    FModified = false;
}

void TGraphic::Changed(TObject*) {
  // The flag is set before OnChange runs, so a handler already sees the graphic as modified.
  FModified = true;
  if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const String& FileName) {
  TFileStream Stream(FileName, fmOpenRead);
  LoadFromStream(&Stream);
}

void TGraphic::SaveToFile(const String& FileName) {
  // The picture is written into memory first and only then to the file, so an exception in
  // SaveToStream never touches the file.
  TMemoryStream Stream;
  SaveToStream(&Stream);
  Stream.SaveToFile(FileName);
}

// ---------------------------------------------------------------------------------------------

TBitmapCanvas::~TBitmapCanvas() { FreeContext(); }

// Repeated calls reuse FDC. The bitmap's section and its palette (GetPalette builds one for
// indexed depths) are selected in, and the displaced objects are kept for FreeContext.
void TBitmapCanvas::CreateHandle() {
  if (FDC) return;
  HDC DC = CreateCompatibleDC(nullptr);
  if (!DC) throw EOutOfResources(SOutOfResources);
  if (HBITMAP Bitmap = FBitmap->FHandle) FOldBitmap = SelectObject(DC, Bitmap);
  if (HPALETTE Pal = FBitmap->GetPalette()) FOldPalette = SelectPalette(DC, Pal, TRUE);
  FDC = DC;
  SetHandle(DC);
}

void TBitmapCanvas::FreeContext() {
  if (!FDC) return;
  HDC DC = FDC;
  SetHandle(nullptr);  // drops the font, pen and brush first
  // The bitmap and palette are selected out before DeleteDC, so the section is no longer held by
  // this DC and can be deleted, or have its table changed. Clearing the fields makes the next
  // canvas use build a fresh DC that picks up a replaced section.
  if (FOldBitmap) SelectObject(DC, FOldBitmap);
  if (FOldPalette) SelectPalette(DC, static_cast<HPALETTE>(FOldPalette), TRUE);
  DeleteDC(DC);
  FDC = nullptr;
  FOldBitmap = nullptr;
  FOldPalette = nullptr;
}

// ---------------------------------------------------------------------------------------------

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int AWidth, int AHeight, TPixelFormat APixelFormat) {
  // The format is stored before SetSize, so CreateImage makes the section at the requested depth.
  FPixelFormat = APixelFormat;
  SetSize(AWidth, AHeight);
}

TBitmap::~TBitmap() {
  // The canvas goes first (its destructor frees the DC that has the section selected), then the
  // section, then the palette.
  FCanvas.reset();
  DestroyImage();
  FreePalette();
}

TBitmap::TImageData TBitmap::CreateImage(int AWidth, int AHeight, int ABitCount, std::vector<RGBQUAD> Colors,
                                         bool Cleared) {
  TImageData D;
  D.BitCount = ABitCount;
  // Indexed depths always end with exactly 2^bits colours: an empty list takes the default table,
  // a short one is padded with black, a long one is cut. For example, 4 bits with 2 colours gives
  // 16 entries, 14 of them black.
  if (ABitCount <= 8) {
    if (Colors.empty()) Colors = DefaultColorTable(ABitCount);
    Colors.resize(size_t{1} << ABitCount);
    D.Colors = std::move(Colors);
  }
  // A zero or negative size returns the colour table only, with no handle and null Bits, which is
  // how an empty bitmap is held.
  if (AWidth <= 0 || AHeight <= 0) return D;
  if (AWidth > MaxDibDimension || AHeight > MaxDibDimension ||
      TDibImage::StrideFor(AWidth, ABitCount) * AHeight > MaxDibBytes)
    throw EOutOfResources(SOutOfResources);
  TBitmapInfo256 BI{};
  BI.Header.biWidth = AWidth;
  BI.Header.biHeight = AHeight;
  BI.Header.biBitCount = static_cast<WORD>(ABitCount);
  BI.Header.biCompression = BI_RGB;
  // Zero for depths above 8, whose Colors stay empty.
  BI.Header.biClrUsed = static_cast<DWORD>(D.Colors.size());
  std::copy(D.Colors.begin(), D.Colors.end(), BI.Colors);
  void* Bits = nullptr;
  // A positive biHeight asks for bottom-up rows, which is why TopDown is false below.
  D.Handle = Cleared ? CreateDIBSection(nullptr, BI.Info(), DIB_RGB_COLORS, &Bits, nullptr, 0)
                     : CreateDIBSectionForOverwrite(BI.Info(), DIB_RGB_COLORS, &Bits);
  if (!D.Handle || !Bits) throw EOutOfResources(SOutOfResources);
  D.Bits = static_cast<std::uint8_t*>(Bits);
  D.Width = AWidth;
  D.Height = AHeight;
  D.Stride = static_cast<int>(TDibImage::StrideFor(AWidth, ABitCount));
  D.TopDown = false;
  // A new cleared DIB section's bits are zero already (black, or colour 0).
  return D;
}

// A view of the current fields: Handle and Bits are shared, not owned, and turn invalid at the
// next InstallImage or DestroyImage. The colour table is copied on each call.
TBitmap::TImageData TBitmap::CurrentImage() const {
  TImageData D;
  D.Handle = FHandle;
  D.Bits = FBits;
  D.Width = FWidth;
  D.Height = FHeight;
  D.BitCount = FBitCount;
  D.Stride = FStride;
  D.TopDown = FTopDown;
  D.Colors = FColors;
  return D;
}

void TBitmap::DestroyImage() {
  // The canvas DC is released first so the section is not selected when deleted; the mask goes too
  // because it is derived from these pixels. Size and table fields are left for InstallImage to
  // overwrite.
  FreeContext();
  FreeMask();
  if (FHandle) DeleteGdiObjectSafely(FHandle);
  FHandle = nullptr;
  FBits = nullptr;
}

void TBitmap::InstallImage(TImageData&& Image, TPixelFormat Format) {
  DestroyImage();
  // Tables are compared by red, green and blue only. The cached HPALETTE was built from FColors,
  // so it survives only when the new table matches.
  bool PaletteChanged = FColors.size() != Image.Colors.size() ||
                        !std::equal(FColors.begin(), FColors.end(), Image.Colors.begin(),
                                    [](const RGBQUAD& A, const RGBQUAD& B) {
                                      return A.rgbRed == B.rgbRed && A.rgbGreen == B.rgbGreen &&
                                             A.rgbBlue == B.rgbBlue;
                                    });
  if (PaletteChanged) FreePalette();
  FHandle = Image.Handle;
  FBits = Image.Bits;
  FWidth = Image.Width;
  FHeight = Image.Height;
  FBitCount = Image.BitCount;
  FStride = Image.Stride;
  FTopDown = Image.TopDown;
  FColors = std::move(Image.Colors);
  FPixelFormat = Format;
}

void TBitmap::ConvertPixels(const TImageData& Source, const TImageData& Dest) {
  // Only the common top-left W x H area carries over. Only Source's handle is read, not its Bits,
  // so a device-dependent bitmap works as a source. GetDIBits needs the source not selected in a
  // DC, which is why callers free the canvas context first.
  int W = std::min(Source.Width, Dest.Width);
  int H = std::min(Source.Height, Dest.Height);
  if (W <= 0 || H <= 0) return;
  // Through 32-bit rows: GetDIBits expands the source, SetDIBits maps onto the target's table.
  TBitmapInfo256 BI{};
  BI.Header.biWidth = Source.Width;
  // A negative height requests top-down rows, so Pixels row 0 is the top whatever the source's
  // memory order.
  BI.Header.biHeight = -Source.Height;
  BI.Header.biBitCount = 32;
  BI.Header.biCompression = BI_RGB;
  std::vector<std::uint32_t> Pixels(static_cast<size_t>(Source.Width) * static_cast<size_t>(Source.Height));
  {
    TTempDC DC;
    GetDIBits(DC.Get(), Source.Handle, 0, static_cast<UINT>(Source.Height), Pixels.data(), BI.Info(), DIB_RGB_COLORS);
  }
  // A change of format keeps the size: the rows go over as they are. Otherwise they are cut or
  // padded to the target's width first.
  std::vector<std::uint32_t> Cropped;
  if (Source.Width != Dest.Width || Source.Height != Dest.Height) {
    // Example: source 4x3 into dest 2x5. Cropped starts as 10 zeros, rows 0 to 2 take the first
    // two pixels of each source row, and rows 3 and 4 stay 0 (black).
    Cropped.resize(static_cast<size_t>(Dest.Width) * static_cast<size_t>(Dest.Height));
    for (int Y = 0; Y < H; ++Y)
      std::copy_n(&Pixels[static_cast<size_t>(Y) * static_cast<size_t>(Source.Width)], W,
                  &Cropped[static_cast<size_t>(Y) * static_cast<size_t>(Dest.Width)]);
  }
  const std::vector<std::uint32_t>& Rows = Cropped.empty() ? Pixels : Cropped;
  TBitmapInfo256 DI{};
  DI.Header.biWidth = Dest.Width;
  DI.Header.biHeight = -Dest.Height;
  DI.Header.biBitCount = 32;
  DI.Header.biCompression = BI_RGB;
  TTempDC DC;
  SetDIBits(DC.Get(), Dest.Handle, 0, static_cast<UINT>(Dest.Height), Rows.data(), DI.Info(), DIB_RGB_COLORS);
}

// Negative sizes clamp to 0. An unchanged size returns without a change event. The new section
// keeps the format's depth and the current table.
void TBitmap::SetSize(int AWidth, int AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (AWidth == FWidth && AHeight == FHeight) return;
  TImageData New = CreateImage(AWidth, AHeight, PixelFormatBitCount(FPixelFormat), FColors);
  // Copying only happens when both sections exist, so growing an empty bitmap gives all black.
  // Row() maps logical rows on both sides, so the top-left stays at the top-left. Shrinking from
  // 10 to 6 rows keeps old rows 0 to 5; growing from 3 to 5 leaves rows 3 and 4 zero.
  if (FHandle && New.Handle) {
    int Rows = std::min(FHeight, AHeight);
    size_t Bytes = static_cast<size_t>(TDibImage::StrideFor(std::min(FWidth, AWidth), FBitCount));
    Bytes = std::min(Bytes, static_cast<size_t>(std::min(FStride, New.Stride)));
    TImageData Old = CurrentImage();
    for (int Y = 0; Y < Rows; ++Y) std::memcpy(New.Row(Y), Old.Row(Y), Bytes);
  }
  InstallImage(std::move(New), FPixelFormat);
  Changed(this);
}

void TBitmap::SetSizeForOverwrite(int AWidth, int AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (AWidth == FWidth && AHeight == FHeight) return;
  TImageData New = CreateImage(AWidth, AHeight, PixelFormatBitCount(FPixelFormat), FColors, false);
  // The bytes past the last whole pixel byte of a row no pixel fills: zero, as in a new picture.
  const size_t Used = static_cast<size_t>(AWidth) * static_cast<size_t>(New.BitCount) / 8;
  if (New.Handle && Used < static_cast<size_t>(New.Stride))
    for (int Y = 0; Y < New.Height; ++Y) std::memset(New.Row(Y) + Used, 0, static_cast<size_t>(New.Stride) - Used);
  InstallImage(std::move(New), FPixelFormat);
  Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  // A depth above 8 bits that is unchanged only relabels the format (pf24bit to pf16bit, for
  // instance). Every other change builds a section with the default table and maps the pixels onto
  // it. pf32bit to pf8bit, for example, picks the nearest halftone entries.
  if (Value == FPixelFormat) return;
  if (Value == pfCustom) throw EInvalidGraphic("Invalid pixel format");
  int NewBits = PixelFormatBitCount(Value);
  if (NewBits == FBitCount && NewBits > 8) {
    FPixelFormat = Value;  // same rows: pfDevice <-> pf32bit, pf15/16 <-> pf24
    Changed(this);
    return;
  }
  TImageData New = CreateImage(FWidth, FHeight, NewBits, {});
  if (FHandle && New.Handle) {
    // Selects the section out of the canvas DC before GDI reads it.
    FreeContext();
    ConvertPixels(CurrentImage(), New);
  }
  InstallImage(std::move(New), Value);
  Changed(this);
}

void TBitmap::SetHandleType(TBitmapHandleType Value) {
  if (Value == GetHandleType()) return;
  // pfDevice and pf32bit both have 32-bit rows, so this switch goes through the relabel path of
  // SetPixelFormat.
  SetPixelFormat(Value == bmDDB ? pfDevice : pf32bit);
}

void TBitmap::SetMonochrome(bool Value) {
  if (Value == GetMonochrome()) return;
  // Leaving monochrome goes to pfDevice, that is 32-bit rows.
  SetPixelFormat(Value ? pf1bit : pfDevice);
}

TCanvas* TBitmap::GetCanvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TBitmapCanvas>(this);
    // Drawing on the canvas reaches Changed, so it marks the bitmap modified and drops the cached
    // mask.
    FCanvas->OnChange = [this](TObject* Sender) { Changed(Sender); };
  }
  return FCanvas.get();
}

void TBitmap::FreeContext() {
  if (FCanvas) FCanvas->FreeContext();
}

HBITMAP TBitmap::GetHandle() { return FHandle; }

void TBitmap::SetHandle(HBITMAP Value) {
  if (Value == FHandle) return;
  // A null handle leaves an empty bitmap with the same depth and table.
  if (!Value) {
    InstallImage(CreateImage(0, 0, FBitCount, FColors), FPixelFormat);
    Changed(this);
    return;
  }
  DIBSECTION DS{};
  int Got = GetObjectA(Value, sizeof(DS), &DS);
  // A full DIBSECTION with a bits pointer means a DIB section, which is adopted as it is, keeping
  // its memory row order.
  if (Got == static_cast<int>(sizeof(DIBSECTION)) && DS.dsBm.bmBits) {
    TImageData D;
    D.Handle = Value;
    D.Bits = static_cast<std::uint8_t*>(DS.dsBm.bmBits);
    D.Width = DS.dsBmih.biWidth;
    // A negative biHeight means top-down storage; TopDown tells Row() which way to index.
    D.Height = std::abs(DS.dsBmih.biHeight);
    D.TopDown = DS.dsBmih.biHeight < 0;
    D.BitCount = DS.dsBmih.biBitCount;
    D.Stride = static_cast<int>(TDibImage::StrideFor(D.Width, D.BitCount));
    if (D.BitCount <= 8) {
      D.Colors.resize(size_t{1} << D.BitCount);
      // Selecting Value lets GetDIBColorTable read it; it is selected out again at the end of this
      // block, before InstallImage.
      TTempDC DC(Value);
      GetDIBColorTable(DC.Get(), 0, static_cast<UINT>(D.Colors.size()), D.Colors.data());
    }
    InstallImage(std::move(D), FormatOfBitCount(DS.dsBmih.biBitCount));
  } else if (Got >= static_cast<int>(sizeof(BITMAP))) {
    // A device-dependent bitmap: copy its pixels into a section of our own.
    int Bits = DS.dsBm.bmBitsPixel == 1 ? 1 : 32;
    TImageData New = CreateImage(DS.dsBm.bmWidth, DS.dsBm.bmHeight, Bits, {});
    TImageData Src;
    Src.Handle = Value;
    Src.Width = DS.dsBm.bmWidth;
    Src.Height = DS.dsBm.bmHeight;
    // A bitmap with no area gets no new section, yet Value is still deleted, leaving the bitmap
    // empty.
    if (New.Handle) ConvertPixels(Src, New);
    DeleteGdiObjectSafely(Value);
    InstallImage(std::move(New), Bits == 1 ? pf1bit : pfDevice);
  } else {
    throw EInvalidGraphic(SInvalidBitmap);
  }
  Changed(this);
}

HBITMAP TBitmap::ReleaseHandle() {
  // The DC and mask are freed so the returned handle is selected nowhere. Depth, table and format
  // stay, so a later SetSize rebuilds at the same depth. No change event fires.
  FreeContext();
  FreeMask();
  HBITMAP Result = FHandle;
  FHandle = nullptr;
  FBits = nullptr;
  FWidth = FHeight = 0;
  return Result;
}

void TBitmap::FreeMask() {
  if (FMaskHandle) DeleteGdiObjectSafely(FMaskHandle);
  FMaskHandle = nullptr;
}

void TBitmap::FreePalette() {
  // The canvas DC may have this palette selected, so it is released before deletion.
  FreeContext();
  if (FPalette) DeleteGdiObjectSafely(FPalette);
  FPalette = nullptr;
}

COLORREF TBitmap::PixelAt(int X, int Y) const {
  // X and Y must lie in 0..Width-1 and 0..Height-1, with Y counted from the top. A table index
  // outside FColors gives black.
  const std::uint8_t* Row = CurrentImage().Row(Y);
  auto FromQuad = [&](int Index) -> COLORREF {
    if (Index < 0 || Index >= static_cast<int>(FColors.size())) return 0;
    const RGBQUAD& Q = FColors[static_cast<size_t>(Index)];
    return RGB(Q.rgbRed, Q.rgbGreen, Q.rgbBlue);
  };
  switch (FBitCount) {
    // Pixels pack most significant bit first: X = 10 reads bit 5 of byte 1. At 4 bits an even X is
    // the high nibble; 24- and 32-bit rows store blue, green, red.
    case 1: return FromQuad((Row[X / 8] >> (7 - X % 8)) & 1);
    case 4: return FromQuad((Row[X / 2] >> (X % 2 ? 0 : 4)) & 0xF);
    case 8: return FromQuad(Row[X]);
    case 24: return RGB(Row[X * 3 + 2], Row[X * 3 + 1], Row[X * 3]);
    default: return RGB(Row[X * 4 + 2], Row[X * 4 + 1], Row[X * 4]);
  }
}

HBITMAP TBitmap::GetMaskHandle() {
  // Cached until Changed frees it. An empty bitmap returns null.
  if (FMaskHandle || Empty()) return FMaskHandle;
  HBITMAP Mask = CreateBitmap(FWidth, FHeight, 1, 1, nullptr);
  if (!Mask) throw EOutOfResources(SOutOfResources);
  // Colour to monochrome: the source DC's background colour becomes 1 (white).
  HDC Src = GetCanvas()->GetHandle();
  // In a colour-to-monochrome BitBlt, pixels equal to the source's background colour become 1. The
  // mask is 1 where the pixel has the transparent colour; the old background colour is put back
  // afterwards.
  COLORREF OldBk = SetBkColor(Src, ColorToRGB(GetTransparentColor()) & 0xFFFFFF);
  {
    TTempDC MaskDC(Mask);
    BitBlt(MaskDC.Get(), 0, 0, FWidth, FHeight, Src, 0, 0, SRCCOPY);
  }
  SetBkColor(Src, OldBk);
  FMaskHandle = Mask;
  return FMaskHandle;
}

HBITMAP TBitmap::ReleaseMaskHandle() {
  // The caller owns the result, and the next GetMaskHandle builds a new one.
  HBITMAP Result = GetMaskHandle();
  FMaskHandle = nullptr;
  return Result;
}

void TBitmap::Mask(TColor TransparentColor) {
  if (Empty()) return;
  COLORREF Key = ColorToRGB(TransparentColor) & 0xFFFFFF;
  // The new 1-bit section starts cleared (colour 0, black). PixelAt keeps reading the old pixels
  // until InstallImage.
  TImageData New = CreateImage(FWidth, FHeight, 1, {});
  for (int Y = 0; Y < FHeight; ++Y) {
    std::uint8_t* Row = New.Row(Y);
    for (int X = 0; X < FWidth; ++X)
      if (PixelAt(X, Y) == Key) Row[X / 8] |= static_cast<std::uint8_t>(0x80 >> (X % 8));
  }
  InstallImage(std::move(New), pf1bit);
  Changed(this);
}

HPALETTE TBitmap::GetPalette() {
  if (!FPalette && FBitCount <= 8 && !FColors.empty()) {
    // LOGPALETTE already holds one entry, so the buffer has one spare. 0x300 is the version GDI
    // expects. Depths above 8 bits return only a palette stored by SetPalette.
    std::vector<std::uint8_t> Buffer(sizeof(LOGPALETTE) + FColors.size() * sizeof(PALETTEENTRY));
    auto* LP = reinterpret_cast<LOGPALETTE*>(Buffer.data());
    LP->palVersion = 0x300;
    LP->palNumEntries = static_cast<WORD>(FColors.size());
    for (size_t I = 0; I < FColors.size(); ++I)
      LP->palPalEntry[I] = PALETTEENTRY{FColors[I].rgbRed, FColors[I].rgbGreen, FColors[I].rgbBlue, 0};
    FPalette = CreatePalette(LP);
  }
  return FPalette;
}

void TBitmap::SetPalette(HPALETTE Value) {
  if (Value == FPalette) return;
  // Entries copy into FColors and into the section's own table. Colours past N keep their old
  // values. Depths above 8 bits just store Value.
  if (FBitCount <= 8 && Value) {
    PALETTEENTRY Entries[256] = {};
    UINT N = GetPaletteEntries(Value, 0, static_cast<UINT>(FColors.size()), Entries);
    for (UINT I = 0; I < N && I < FColors.size(); ++I)
      FColors[I] = RGBQUAD{Entries[I].peBlue, Entries[I].peGreen, Entries[I].peRed, 0};
    if (FHandle) {
      // The section must be out of the canvas DC before the temporary DC selects it.
      FreeContext();
      TTempDC DC(FHandle);
      SetDIBColorTable(DC.Get(), 0, static_cast<UINT>(FColors.size()), FColors.data());
    }
  }
  // The old palette is deleted; Value is owned from here on.
  FreePalette();
  FPalette = Value;
  Changed(this);
}

HPALETTE TBitmap::ReleasePalette() {
  // The caller owns the result. FPalette is cleared without deletion, after the DC that may hold
  // it is released.
  HPALETTE Result = GetPalette();
  FreeContext();
  FPalette = nullptr;
  return Result;
}

void* TBitmap::ScanLine(int Row) {
  if (Row < 0 || Row >= FHeight || !FBits) throw EInvalidGraphic(SScanLine);
  // Relabelled without a change event, because pfDevice and pf32bit rows are the same.
  if (FPixelFormat == pfDevice) FPixelFormat = pf32bit;  // direct access makes it a DIB
  // Flushes pending canvas drawing into memory before the caller touches the bytes. The pointer
  // lasts until the next image replacement.
  GdiFlush();
  return CurrentImage().Row(Row);
}

TColor TBitmap::GetTransparentColor() {
  // tmFixed with clDefault falls through to the automatic choice. The bottom-left pixel is logical
  // row Height-1.
  if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
  if (GetMonochrome()) return clWhite;
  if (Empty()) return clDefault;
  return PixelAt(0, FHeight - 1);
}

void TBitmap::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor) return;
  FTransparentColor = Value;
  // The mode follows the colour. The mask was built for the old colour, so it is freed.
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
  FreeMask();
  Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  // tmFixed freezes the current automatic colour. When that colour is clDefault (an empty,
  // non-monochrome bitmap), SetTransparentColor returns early and the mode stays tmAuto.
  if (Value == tmAuto)
    SetTransparentColor(clDefault);
  else
    SetTransparentColor(GetTransparentColor());
}

void TBitmap::Assign(TPersistent* Source) {
  if (!Source) {
    // An empty image at the same depth, with the default table rather than the current one.
    InstallImage(CreateImage(0, 0, FBitCount, {}), FPixelFormat);
    Changed(this);
    return;
  }
  auto* Src = dynamic_cast<TBitmap*>(Source);
  if (!Src) {
    TGraphic::Assign(Source);
    return;
  }
  if (Src == this) return;
  // A deep copy: a new section with the source's size, depth and table. Rows are copied by logical
  // index, so the picture is not flipped.
  TImageData New = CreateImage(Src->FWidth, Src->FHeight, Src->FBitCount, Src->FColors);
  if (New.Handle && Src->FBits) {
    TImageData Old = Src->CurrentImage();
    size_t Bytes = static_cast<size_t>(std::min(Old.Stride, New.Stride));
    for (int Y = 0; Y < New.Height; ++Y) std::memcpy(New.Row(Y), Old.Row(Y), Bytes);
  }
  InstallImage(std::move(New), Src->FPixelFormat);
  FTransparentColor = Src->FTransparentColor;
  FTransparentMode = Src->FTransparentMode;
  // TGraphic::SetTransparent fires its own change event before the final one.
  if (GetTransparent() != Src->GetTransparent()) TGraphic::SetTransparent(Src->GetTransparent());
  Changed(this);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (Empty() || !ACanvas) return;
  HDC Dest = ACanvas->GetHandle();
  HDC Src = GetCanvas()->GetHandle();
  int W = Rect.right - Rect.left;
  int H = Rect.bottom - Rect.top;
  // The whole picture is stretched into Rect; the source is this bitmap's own canvas DC, created
  // on demand.
  if (GetTransparent()) {
    TransparentBlt(Dest, Rect.left, Rect.top, W, H, Src, 0, 0, FWidth, FHeight,
                   ColorToRGB(GetTransparentColor()) & 0xFFFFFF);
    return;
  }
  // COLORONCOLOR drops rows and columns rather than blending them; the previous mode is restored
  // afterwards.
  int OldMode = SetStretchBltMode(Dest, COLORONCOLOR);
  StretchBlt(Dest, Rect.left, Rect.top, W, H, Src, 0, 0, FWidth, FHeight, ACanvas->GetCopyMode());
  SetStretchBltMode(Dest, OldMode);
}

TDibImage TBitmap::ToDibImage() const {
  TDibImage Image;
  Image.SetSize(FWidth, FHeight, FBitCount, true);
  if (FBitCount <= 8) {
    Image.Palette.clear();
    for (const RGBQUAD& Q : FColors) Image.Palette.push_back(TDibColor{Q.rgbBlue, Q.rgbGreen, Q.rgbRed, 0});
  }
  if (FBits) {
    TImageData Cur = CurrentImage();
    // Rows are copied by logical index, so the result is correct whichever row order the section
    // uses.
    size_t Bytes = static_cast<size_t>(std::min(Cur.Stride, Image.Stride()));
    for (int Y = 0; Y < FHeight; ++Y) std::memcpy(Image.ScanLine(Y), Cur.Row(Y), Bytes);
  }
  return Image;
}

void TBitmap::InstallRows(int Width, int Height, int BitCount, const std::vector<TDibColor>& Palette,
                          const std::uint8_t* Bits, int Stride, bool TopDown) {
  std::vector<RGBQUAD> Colors;
  Colors.reserve(Palette.size());
  for (const TDibColor& C : Palette) Colors.push_back(RGBQUAD{C.Blue, C.Green, C.Red, 0});
  // Every row is written whole below (the copied bytes, then zeros for what the source rows
  // lack), so the new pixels need no clearing first.
  TImageData New = CreateImage(Width, Height, BitCount, Colors, false);
  if (New.Handle) {
    const size_t Bytes = static_cast<size_t>(std::min(New.Stride, Stride));
    const size_t Rest = static_cast<size_t>(New.Stride) - Bytes;
    for (int Y = 0; Y < New.Height; ++Y) {
      std::uint8_t* Row = New.Row(Y);
      // Bottom-up sources are read in reverse: with Height 3, logical row 0 comes from source row
      // 2.
      std::memcpy(Row, Bits + static_cast<std::ptrdiff_t>(TopDown ? Y : Height - 1 - Y) * Stride, Bytes);
      if (Rest != 0) std::memset(Row + Bytes, 0, Rest);
    }
  }
  InstallImage(std::move(New), FormatOfBitCount(BitCount));
  Changed(this);
}

void TBitmap::LoadFromDibImage(const TDibImage& Source) {
  const TDibImage* Image = &Source;
  TDibImage Converted;
  // 16-bit sources pass through a 24-bit copy, so no section is ever made at 16 bits. Converted
  // outlives InstallRows' copy.
  if (Source.BitCount == 16) {
    Converted = Source.Converted(24);
    Image = &Converted;
  }
  InstallRows(Image->Width, Image->Height, Image->BitCount, Image->Palette, Image->Bits.data(), Image->Stride(),
              Image->TopDown);
}

void TBitmap::LoadFromBmpBytes(const std::uint8_t* Data, std::size_t Size) {
  TBmpPlainView View;
  // When ViewPlainBmp accepts the bytes, View.Bits is read as the rows, with a stride from
  // StrideFor. Otherwise the full loader builds a TDibImage.
  if (!ViewPlainBmp(Data, Size, View)) {
    LoadFromDibImage(LoadBmpFromBytes(Data, Size));
    return;
  }
  InstallRows(View.Width, View.Height, View.BitCount, View.Palette, View.Bits,
              static_cast<int>(TDibImage::StrideFor(View.Width, View.BitCount)), View.TopDown);
}

void TBitmap::LoadFromStream(TStream* Stream) { LoadFromDibImage(LoadBmpFromStream(Stream)); }

void TBitmap::SaveToStream(TStream* Stream) { SaveBmpToStream(ToDibImage(), Stream); }

// Every change drops the mask, which mirrors the pixels and the transparent colour; the base then
// marks the picture modified and fires OnChange.
void TBitmap::Changed(TObject* Sender) {
  FreeMask();
  TGraphic::Changed(Sender);
}
