// Bitmaps and DIB sections, and the functions that create them and move pixels in and out.
#include "platform/gdi/GdiBitmap.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Largest pixel memory we hand out for one bitmap.
constexpr std::size_t MaxBitmapBytes = std::size_t(1) << 30;

// RGBQUAD stores blue, green, red and a reserved byte, in that order, so the channels are reversed
// here.
RGBQUAD Quad(BYTE R, BYTE G, BYTE B) { return RGBQUAD{B, G, R, 0}; }

// The colour tables that bitmaps of 1, 4 and 8 bits per pixel get when no table is given. Built
// once on first use and never changed.
struct TDefaultTables {
  RGBQUAD Mono[2];
  RGBQUAD Vga[16];
  RGBQUAD Halftone[256];
  TDefaultTables()
  {
    Mono[0] = Quad(0, 0, 0);
    Mono[1] = Quad(255, 255, 255);
    const BYTE V[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                           {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                           {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                           {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (int I = 0; I < 16; ++I)
      Vga[I] = Quad(V[I][0], V[I][1], V[I][2]);
    // The halftone palette: the first ten static colours, the 6x6x6 cube, twenty greys that
    // the cube lacks, and the last ten static colours.
    const BYTE First[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                               {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
    const BYTE Last[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                              {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    // The counts add to 10 + 216 + 20 + 10 = 256, which fills Halftone exactly.
    int N = 0;
    for (auto& C : First)
      Halftone[N++] = Quad(C[0], C[1], C[2]);
    for (int R = 0; R < 6; ++R)
      for (int G = 0; G < 6; ++G)
        for (int B = 0; B < 6; ++B)
          Halftone[N++] = Quad(static_cast<BYTE>(R * 51), static_cast<BYTE>(G * 51), static_cast<BYTE>(B * 51));
    for (int I = 1; I <= 20; ++I) {
      // I = 13 gives 156 + 3 - 6 = 153, a grey the cube already has, so the check below moves it
      // to 156.
      BYTE L = static_cast<BYTE>(I * 12 + (I > 4 ? 3 : 0) - (I > 12 ? 6 : 0));
      if (L % 51 == 0)
        L = static_cast<BYTE>(L + 3);
      Halftone[N++] = Quad(L, L, L);
    }
    for (auto& C : Last)
      Halftone[N++] = Quad(C[0], C[1], C[2]);
  }
};

const TDefaultTables& Tables()
{
  static const TDefaultTables T;
  return T;
}

// The depths every surface here supports; 16 bits per pixel is absent.
bool ValidDepth(int Bpp) { return Bpp == 1 || Bpp == 4 || Bpp == 8 || Bpp == 24 || Bpp == 32; }

// The nearest index of each colour in one colour table, remembered: a picture converted to a
// palette repeats its colours a lot, and each search looks at the whole table. The table the
// answers belong to is kept with them; another table starts afresh.
//
// A colour not yet remembered is searched among the candidates of its cell (the colour cube cut
// into 16 x 16 x 16 cells): the entries that can be nearest to some colour of the cell, those no
// farther from the cell than the farthest point of the cell is from the entry nearest to it.
// They are kept in table order, so the answer is that of the whole table's search, the first of
// equals included; a cell's candidates are found on its first use.
class TNearestIndexCache {
public:
  // Whether To has a table of at most 256 colours; then IndexOf answers for it.
  bool Use(const TSurface& To)
  {
    // Only 8-bit indexed targets can be written with IndexOf's byte answers, and only their tables
    // are accepted.
    if (!To.IsIndexed() || !To.Colors || To.ColorCount <= 0 || To.ColorCount > 256) return false;
    // Comparing the whole table, not just its address, lets a target whose table changed in place
    // start afresh.
    if (To.ColorCount != FCount ||
        std::memcmp(To.Colors, FColors, sizeof(RGBQUAD) * static_cast<std::size_t>(To.ColorCount)) != 0)
      Reset(To);
    return true;
  }
  std::uint32_t IndexOf(const TSurface&, COLORREF Color)
  {
    // A multiplicative hash whose top 12 bits pick one of the 4096 slots. A clash replaces the
    // older colour, and any result is correct because it is checked against Color.
    TEntry& E = FEntries[(static_cast<std::uint32_t>(Color) * 2654435761u) >> (32 - SlotBits)];
    if (!E.Used || E.Color != Color) E = {Color, Search(Color), true};
    return E.Index;
  }

private:
  static constexpr int SlotBits = 12;
  static constexpr int CellBits = 4;  // per channel
  // 256 >> 4 = 16 channel values per cell side, so there are 16 cells along each channel and 4096
  // cells in all.
  static constexpr int CellSide = 256 >> CellBits;
  struct TEntry {
    COLORREF Color = 0;
    std::uint32_t Index = 0;
    bool Used = false;
  };
  struct TCell {
    bool Ready = false;
    std::vector<std::uint8_t> Candidates;
  };
  void Reset(const TSurface& To)
  {
    FCount = To.ColorCount;
    std::memcpy(FColors, To.Colors, sizeof(RGBQUAD) * static_cast<std::size_t>(FCount));
    for (TEntry& E : FEntries) E.Used = false;
    // Cells are made empty and unready, to be filled by CellOf only when first used.
    FCells.assign(std::size_t(1) << (3 * CellBits), TCell{});
  }
  static long Square(long V) { return V * V; }
  // Squared distances from a channel value to the nearest and the farthest point of [Low, Low + CellSide - 1].
  static long Nearest(int V, int Low)
  {
    // Zero when V lies inside the range. For example, Low 32 and V 20 give 12 squared, which is
    // 144.
    if (V < Low) return Square(Low - V);
    return V > Low + CellSide - 1 ? Square(V - (Low + CellSide - 1)) : 0;
  }
  static long Farthest(int V, int Low)
  {
    const long A = Square(V - Low), B = Square(V - (Low + CellSide - 1));
    return A > B ? A : B;
  }
  const TCell& CellOf(int R, int G, int B)
  {
    // The top 4 bits of each channel, packed as red, green, blue, pick one of the 4096 cells.
    TCell& Cell = FCells[(static_cast<std::size_t>(R >> (8 - CellBits)) << (2 * CellBits)) |
                         (static_cast<std::size_t>(G >> (8 - CellBits)) << CellBits) |
                         static_cast<std::size_t>(B >> (8 - CellBits))];
    if (Cell.Ready) return Cell;
    const int R0 = R & ~(CellSide - 1), G0 = G & ~(CellSide - 1), B0 = B & ~(CellSide - 1);
    // The smallest over all entries of the distance from an entry to the farthest corner of the
    // cell. Each point of the cell lies at most this far from that entry, so its nearest entry is
    // no farther.
    long Bound = -1;
    for (int I = 0; I < FCount; ++I) {
      const RGBQUAD& Q = FColors[I];
      const long Far = Farthest(Q.rgbRed, R0) + Farthest(Q.rgbGreen, G0) + Farthest(Q.rgbBlue, B0);
      if (Bound < 0 || Far < Bound) Bound = Far;
    }
    for (int I = 0; I < FCount; ++I) {
      const RGBQUAD& Q = FColors[I];
      // An entry whose closest approach to the cell lies beyond Bound can never be nearest to any
      // colour inside the cell, so it is left out.
      if (Nearest(Q.rgbRed, R0) + Nearest(Q.rgbGreen, G0) + Nearest(Q.rgbBlue, B0) <= Bound)
        Cell.Candidates.push_back(static_cast<std::uint8_t>(I));
    }
    Cell.Ready = true;
    return Cell;
  }
  std::uint32_t Search(COLORREF Color)
  {
    const int R = GetRValue(Color), G = GetGValue(Color), B = GetBValue(Color);
    int Best = 0;
    long BestDistance = -1;
    for (std::uint8_t I : CellOf(R, G, B).Candidates) {
      const RGBQUAD& Q = FColors[I];
      const long D = Square(Q.rgbRed - R) + Square(Q.rgbGreen - G) + Square(Q.rgbBlue - B);
      // Strictly less, so among equal distances the lowest index wins, as in a scan of the whole
      // table.
      if (BestDistance < 0 || D < BestDistance) {
        Best = I;
        BestDistance = D;
      }
    }
    return static_cast<std::uint32_t>(Best);
  }
  int FCount = -1;
  RGBQUAD FColors[256] = {};
  TEntry FEntries[1 << SlotBits] = {};
  std::vector<TCell> FCells;
};

// Row Sy of a 24- or 32-bpp surface into row Dy of a 24- or 32-bpp one, or of an 8-bpp one with
// a remembered table (Nearest), read and written in memory: the per-pixel path's answers, a
// row at a time. False (nothing done) for other layouts.
bool DirectRow(const TSurface& From, const TSurface& To, int Sy, int Dy, int W, TNearestIndexCache* Nearest)
{
  // Whole bytes per pixel, used only once the check below has confirmed 24 or 32 bits per pixel.
  const int FromStep = From.BitsPerPixel / 8;
  if (From.BitsPerPixel != 24 && From.BitsPerPixel != 32) return false;
  // An 8-bit target is written here only when the caller passes the nearest-index cache for its
  // table.
  const bool ToIndexed = To.BitsPerPixel == 8 && Nearest;
  if (To.BitsPerPixel != 24 && To.BitsPerPixel != 32 && !ToIndexed) return false;
  const std::uint8_t* In = From.Row(Sy);
  std::uint8_t* Out = To.Row(Dy);
  const bool KeepAlpha = From.BitsPerPixel == 32 && To.BitsPerPixel == 32;
  for (int X = 0; X < W; ++X, In += FromStep) {
    const std::uint8_t B = In[0], G = In[1], R = In[2];
    if (ToIndexed) {
      *Out++ = static_cast<std::uint8_t>(Nearest->IndexOf(To, RGB(R, G, B)));
    } else if (To.BitsPerPixel == 24) {
      Out[0] = B;
      Out[1] = G;
      Out[2] = R;
      Out += 3;
    } else {
      Out[0] = B;
      Out[1] = G;
      Out[2] = R;
      // Alpha survives only from 32 to 32 bits per pixel; a pixel from a 24-bit source gets 0
      // there.
      Out[3] = KeepAlpha ? In[3] : 0;
      Out += 4;
    }
  }
  return true;
}

// Copies between two surfaces of the same size, converting formats (indices when both tables
// match, colours otherwise; alpha only between 32-bpp surfaces).
void ConvertRows(const TSurface& From, const TSurface& To, int FromY, int ToY, int Rows)
{
  // One cache per thread, with no lock needed; it keeps its answers between calls while the target
  // table stays the same.
  thread_local TNearestIndexCache Nearest;
  bool Cached = false;
  // With no table on either side, the memcmp is skipped.
  bool SameTable = From.IsIndexed() && To.IsIndexed() && From.BitsPerPixel == To.BitsPerPixel &&
                   From.ColorCount == To.ColorCount &&
                   (From.ColorCount == 0 ||
                    std::memcmp(From.Colors, To.Colors, sizeof(RGBQUAD) * From.ColorCount) == 0);
  // Same depth and, for indexed surfaces, the same table: the raw values can be copied without
  // conversion.
  bool SameFormat = From.BitsPerPixel == To.BitsPerPixel && (!From.IsIndexed() || SameTable);
  // Only the columns both surfaces have are converted.
  int W = From.Width < To.Width ? From.Width : To.Width;
  if (!SameFormat) Cached = Nearest.Use(To);
  for (int R = 0; R < Rows; ++R) {
    int Sy = FromY + R, Dy = ToY + R;
    if (SameFormat) {
      std::size_t Bytes = (static_cast<std::size_t>(W) * From.BitsPerPixel + 7) / 8;
      // Rows whose bit width is whole bytes are copied in one memcpy. A 1-bit row of 3 pixels has
      // 3 bits and is copied pixel by pixel, so the bits after it in the target row are kept.
      if ((W * From.BitsPerPixel) % 8 == 0) {
        std::memcpy(To.Row(Dy), From.Row(Sy), Bytes);
        continue;
      }
      for (int X = 0; X < W; ++X)
        To.SetRaw(X, Dy, From.GetRaw(X, Sy));
      continue;
    }
    // The byte-level fast path for true-colour sources; when it declines, every pixel goes through
    // COLORREF.
    if (DirectRow(From, To, Sy, Dy, W, Cached ? &Nearest : nullptr)) continue;
    for (int X = 0; X < W; ++X) {
      std::uint32_t Raw = From.GetRaw(X, Sy);
      const COLORREF Color = From.RawToColor(Raw);
      std::uint32_t Out = Cached ? Nearest.IndexOf(To, Color) : To.ColorToRaw(Color);
      // Only between 32-bit surfaces is the top byte of the source kept.
      if (From.BitsPerPixel == 32 && To.BitsPerPixel == 32)
        Out |= Raw & 0xFF000000u;
      To.SetRaw(X, Dy, Out);
    }
  }
}

} // namespace

namespace GdiInternal {

const RGBQUAD* DefaultColors(int BitsPerPixel, int& Count)
{
  // Count is always set, and for depths above 8 it is set to 0 with a null table.
  switch (BitsPerPixel) {
  case 1:
    Count = 2;
    return Tables().Mono;
  case 4:
    Count = 16;
    return Tables().Vga;
  case 8:
    Count = 256;
    return Tables().Halftone;
  default:
    Count = 0;
    return nullptr;
  }
}

bool DescribeDib(const BITMAPINFO* Info, const void* Bits, UINT Usage, TSurface& Out, std::vector<RGBQUAD>& Colors)
{
  // Only tables of RGB colours are described; palette-index tables are refused.
  if (!Info || Usage != DIB_RGB_COLORS)
    return false;
  const BITMAPINFOHEADER& H = Info->bmiHeader;
  // INT32_MIN is refused because its negation to get the row count would overflow.
  if (H.biSize < sizeof(BITMAPINFOHEADER) || H.biWidth <= 0 || H.biHeight == 0 || H.biHeight == INT32_MIN)
    return false;
  // 16 bits per pixel becomes 0, which ValidDepth refuses.
  int Bpp = H.biBitCount == 16 ? 0 : H.biBitCount;
  if (!ValidDepth(Bpp))
    return false;
  const auto* Extra = reinterpret_cast<const std::uint8_t*>(Info) + H.biSize;
  if (H.biCompression == BI_BITFIELDS) {
    DWORD Masks[3];
    std::memcpy(Masks, Extra, sizeof(Masks));
    // Bit fields are accepted only for 32 bits per pixel with the masks of the plain layout, where
    // the pixels are read as BI_RGB data.
    if (Bpp != 32 || Masks[0] != 0xFF0000 || Masks[1] != 0xFF00 || Masks[2] != 0xFF)
      return false;
  } else if (H.biCompression != BI_RGB) {
    return false;
  }
  int Height = H.biHeight < 0 ? -H.biHeight : H.biHeight;
  std::size_t Stride = GdiInternal::DibStride(H.biWidth, Bpp);
  // DibStride computes the padded row size; a picture above the memory limit is refused before
  // anything is copied.
  if (Stride * static_cast<std::size_t>(Height) > MaxBitmapBytes)
    return false;
  Colors.clear();
  if (Bpp <= 8) {
    // A biClrUsed of 0 means a full table, and a larger value is cut to 1 << Bpp.
    int N = H.biClrUsed ? static_cast<int>(H.biClrUsed) : (1 << Bpp);
    if (N > (1 << Bpp))
      N = 1 << Bpp;
    // The vector always holds the full 1 << Bpp entries, and those the header does not give stay
    // zero. For example, 8 bits per pixel with biClrUsed 2 yields 256 entries, of which 254 are
    // black.
    Colors.resize(1u << Bpp);
    std::memcpy(Colors.data(), Extra, sizeof(RGBQUAD) * N);
  }
  Out = TSurface{};
  // Out only points at the caller's pixels and at Colors: both must outlive the surface.
  Out.Bits = const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(Bits));
  Out.Width = H.biWidth;
  Out.Height = Height;
  Out.Stride = static_cast<int>(Stride);
  Out.BitsPerPixel = Bpp;
  Out.TopDown = H.biHeight < 0;
  Out.Colors = Colors.empty() ? nullptr : Colors.data();
  Out.ColorCount = static_cast<int>(Colors.size());
  return true;
}

} // namespace GdiInternal

const RGBQUAD* HalftoneColors() { return Tables().Halftone; }

std::unique_ptr<TGdiBitmap> TGdiBitmap::Make(int Width, int Height, int BitsPerPixel, bool TopDown, bool DibSection,
                                             const RGBQUAD* Colors, int ColorCount, bool Cleared)
{
  // Checking Stride alone first keeps the product below from overflowing, since it is then at most
  // 2^30 times a positive int.
  if (Width <= 0 || Height <= 0 || !ValidDepth(BitsPerPixel))
    return nullptr;
  std::size_t Stride = GdiInternal::DibStride(Width, BitsPerPixel);
  if (Stride > MaxBitmapBytes || Stride * static_cast<std::size_t>(Height) > MaxBitmapBytes)
    return nullptr;
  std::unique_ptr<TGdiBitmap> B(new TGdiBitmap());
  std::size_t Bytes = Stride * static_cast<std::size_t>(Height);
  // calloc gives zeroed pixels when Cleared is set; otherwise the memory is left as malloc returns
  // it.
  B->FMemory.reset(static_cast<std::uint8_t*>(Cleared ? std::calloc(Bytes, 1) : std::malloc(Bytes)));
  if (!B->FMemory)
    return nullptr;
  B->DibSection = DibSection;
  if (BitsPerPixel <= 8) {
    int Count = 0;
    const RGBQUAD* Defaults = GdiInternal::DefaultColors(BitsPerPixel, Count);
    B->ColorTable.assign(Defaults, Defaults + Count);
    // A caller's table replaces the default one completely. Entries past ColorCount become zero,
    // so an 8-bit bitmap with 16 colours has 240 black entries.
    if (Colors) {
      for (int I = 0; I < Count; ++I)
        B->ColorTable[I] = I < ColorCount ? Colors[I] : RGBQUAD{};
    }
  }
  B->Surface.Bits = B->FMemory.get();
  B->Surface.Width = Width;
  B->Surface.Height = Height;
  B->Surface.Stride = static_cast<int>(Stride);
  B->Surface.BitsPerPixel = BitsPerPixel;
  B->Surface.TopDown = TopDown;
  // Points the surface at ColorTable; this must follow any change to the table that can move its
  // storage.
  B->SyncColors();
  return B;
}

void TGdiBitmap::TFreeMemory::operator()(std::uint8_t* Memory) const { std::free(Memory); }

void TGdiBitmap::SyncColors()
{
  Surface.Colors = ColorTable.empty() ? nullptr : ColorTable.data();
  Surface.ColorCount = static_cast<int>(ColorTable.size());
}

int TGdiBitmap::GetObjectData(int Size, void* Buffer)
{
  BITMAP Bm;
  Bm.bmType = 0;
  Bm.bmWidth = Surface.Width;
  Bm.bmHeight = Surface.Height;
  Bm.bmPlanes = 1;
  Bm.bmBitsPixel = static_cast<WORD>(Surface.BitsPerPixel);
  if (DibSection) {
    Bm.bmWidthBytes = Surface.Stride;
    Bm.bmBits = Surface.Bits;
  } else {
    // Plain bitmaps report rows padded to 2 bytes, as the BITMAP layout has them, and no pointer
    // to their pixels. For example, 3 pixels at 24 bits per pixel give ((72 + 15) / 16) * 2 = 10
    // bytes.
    Bm.bmWidthBytes = ((Surface.Width * Surface.BitsPerPixel + 15) / 16) * 2;
    Bm.bmBits = nullptr;
  }
  // A DIB section answers with a DIBSECTION when asked for the size, with a null buffer, or when
  // the buffer can hold one; a smaller buffer gets only the BITMAP part.
  if (DibSection && (!Buffer || Size >= static_cast<int>(sizeof(DIBSECTION)))) {
    if (!Buffer)
      return sizeof(DIBSECTION);
    DIBSECTION Ds;
    Ds.dsBm = Bm;
    Ds.dsBmih.biWidth = Surface.Width;
    Ds.dsBmih.biHeight = Surface.TopDown ? -Surface.Height : Surface.Height;
    Ds.dsBmih.biPlanes = 1;
    Ds.dsBmih.biBitCount = static_cast<WORD>(Surface.BitsPerPixel);
    Ds.dsBmih.biCompression = BI_RGB;
    Ds.dsBmih.biSizeImage = static_cast<DWORD>(Surface.Stride) * Surface.Height;
    Ds.dsBmih.biClrUsed = static_cast<DWORD>(ColorTable.size());
    std::memcpy(Buffer, &Ds, sizeof(Ds));
    return sizeof(DIBSECTION);
  }
  // A null buffer asks for the size; otherwise as much of the BITMAP as fits is copied, and that
  // byte count is returned.
  if (!Buffer)
    return sizeof(BITMAP);
  int N = Size < static_cast<int>(sizeof(BITMAP)) ? Size : static_cast<int>(sizeof(BITMAP));
  std::memcpy(Buffer, &Bm, N);
  return N;
}

TGdiBitmap* BitmapFromHandle(HBITMAP Bitmap) { return GdiLookup<TGdiBitmap>(Bitmap, OBJ_BITMAP); }

HBITMAP CreateBitmap(int Width, int Height, UINT Planes, UINT BitCount, const void* Bits)
{
  // Zero width or height gives the shared default bitmap rather than a new one.
  if (Width == 0 || Height == 0)
    return GdiInternal::DefaultBitmap();
  if (Width < 0 || Height < 0 || Planes != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // 16 bits per pixel is stored as 32. Any other count rounds up to the next supported depth: 2
  // becomes 4, 15 becomes 24, and anything above 24 becomes 32.
  int Bpp = BitCount == 16 ? 32 : static_cast<int>(BitCount);
  if (Bpp <= 1)
    Bpp = 1;
  else if (Bpp <= 4)
    Bpp = 4;
  else if (Bpp <= 8)
    Bpp = 8;
  else if (Bpp <= 24)
    Bpp = 24;
  else
    Bpp = 32;
  auto B = TGdiBitmap::Make(Width, Height, Bpp, true, false);
  if (!B) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (Bits) {
    // Caller rows are padded to 2 bytes (the BITMAP layout); 16-bit input is not converted.
    std::size_t InStride = ((static_cast<std::size_t>(Width) * BitCount + 15) / 16) * 2;
    std::size_t RowBytes = (static_cast<std::size_t>(Width) * Bpp + 7) / 8;
    // The caller's rows are copied only when no rounding took place (1, 4, 8, 24 or 32 bits per
    // pixel); otherwise the bits are ignored.
    if (static_cast<int>(BitCount) == Bpp) {
      for (int Y = 0; Y < Height; ++Y)
        std::memcpy(B->Surface.Row(Y), static_cast<const std::uint8_t*>(Bits) + Y * InStride, RowBytes);
    }
  }
  // The bitmap is owned by the handle registry from here on.
  return static_cast<HBITMAP>(GdiRegisterObject(std::move(B)));
}

HBITMAP CreateBitmapIndirect(const BITMAP* Bitmap)
{
  if (!Bitmap)
    return nullptr;
  return CreateBitmap(Bitmap->bmWidth, Bitmap->bmHeight, Bitmap->bmPlanes, Bitmap->bmBitsPixel, Bitmap->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC DC, int Width, int Height)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D || Width < 0 || Height < 0)
    return nullptr;
  if (Width == 0 || Height == 0)
    return GdiInternal::DefaultBitmap();
  // A DC always has a target bitmap, and it sets the depth of the new bitmap.
  const TGdiBitmap* Current = D->TargetBitmap();
  int Bpp = Current->Surface.BitsPerPixel;
  std::unique_ptr<TGdiBitmap> B;
  if (D->Kind == TDeviceContext::dkMemory && Current->DibSection) {
    // Compatible with a DIB section: a DIB section of the same format.
    B = TGdiBitmap::Make(Width, Height, Bpp, true, true, Current->ColorTable.data(),
                         static_cast<int>(Current->ColorTable.size()));
  } else {
    B = TGdiBitmap::Make(Width, Height, Bpp, true, false);
  }
  if (!B) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return static_cast<HBITMAP>(GdiRegisterObject(std::move(B)));
}

namespace {

// Validates the header with DescribeDib and no pixel pointer, only to get the size, the depth and
// the colour table, then allocates fresh memory for the pixels.
HBITMAP MakeDIBSection(const BITMAPINFO* Info, UINT Usage, void** Bits, bool Cleared)
{
  if (Bits)
    *Bits = nullptr;
  TSurface View;
  std::vector<RGBQUAD> Colors;
  if (!GdiInternal::DescribeDib(Info, nullptr, Usage, View, Colors)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto B = TGdiBitmap::Make(View.Width, View.Height, View.BitsPerPixel, View.TopDown, true, Colors.data(),
                            static_cast<int>(Colors.size()), Cleared);
  if (!B) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The pixel address is taken before ownership moves into the registry.
  void* Memory = B->Surface.Bits;
  HBITMAP H = static_cast<HBITMAP>(GdiRegisterObject(std::move(B)));
  if (Bits)
    *Bits = Memory;
  return H;
}

} // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* Info, UINT Usage, void** Bits, HANDLE Section, DWORD)
{
  // Sections backed by a file mapping are refused.
  if (Section) {
    if (Bits)
      *Bits = nullptr;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return MakeDIBSection(Info, Usage, Bits, true);
}

HBITMAP CreateDIBSectionForOverwrite(const BITMAPINFO* Info, UINT Usage, void** Bits)
{
  // Like CreateDIBSection, but the pixels are not zeroed, for callers that overwrite every byte.
  return MakeDIBSection(Info, Usage, Bits, false);
}

HBITMAP CreateDIBitmap(HDC DC, const BITMAPINFOHEADER* Header, DWORD Init, const void* Bits, const BITMAPINFO* Info,
                       UINT Usage)
{
  if (!Header || Header->biWidth <= 0 || Header->biHeight == 0)
    return nullptr;
  int Height = Header->biHeight < 0 ? -Header->biHeight : Header->biHeight;
  HBITMAP B;
  if (DC) {
    B = CreateCompatibleBitmap(DC, Header->biWidth, Height);
  } else {
    // Without a DC the bitmap is monochrome, one bit per pixel.
    B = CreateBitmap(Header->biWidth, Height, 1, 1, nullptr);
  }
  if (!B)
    return nullptr;
  if ((Init & CBM_INIT) && Bits && Info) {
    // A failed fill destroys the new bitmap, so the caller gets either a filled bitmap or nothing.
    if (SetDIBits(DC, B, 0, static_cast<UINT>(Height), Bits, Info, Usage) == 0) {
      DeleteObject(B);
      return nullptr;
    }
  }
  return B;
}

int GetDIBits(HDC DC, HBITMAP Bitmap, UINT Start, UINT Lines, void* Bits, BITMAPINFO* Info, UINT Usage)
{
  TGdiBitmap* B = BitmapFromHandle(Bitmap);
  if (!B || !Info || !DcFromHandle(DC) || Usage != DIB_RGB_COLORS ||
      Info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& H = Info->bmiHeader;
  const TSurface& S = B->Surface;
  // A zero bit count asks only for the header to be filled in: no colours and no pixels are
  // written, and the return value is 1.
  if (H.biBitCount == 0) {
    // Describe the bitmap only.
    H.biWidth = S.Width;
    H.biHeight = S.Height;
    H.biPlanes = 1;
    H.biBitCount = static_cast<WORD>(S.BitsPerPixel);
    H.biCompression = BI_RGB;
    H.biSizeImage = static_cast<DWORD>(GdiInternal::DibStride(S.Width, S.BitsPerPixel) * S.Height);
    H.biClrUsed = 0;
    H.biClrImportant = 0;
    return 1;
  }
  int Bpp = H.biBitCount;
  if (!ValidDepth(Bpp) || (H.biCompression != BI_RGB && !(H.biCompression == BI_BITFIELDS && Bpp == 32)))
    return 0;
  // The width always comes from the bitmap. The height keeps its sign, which chooses the row order
  // of the output.
  if (H.biWidth != S.Width)
    H.biWidth = S.Width;
  bool TopDown = H.biHeight < 0;
  int Height = S.Height;
  H.biSizeImage = static_cast<DWORD>(GdiInternal::DibStride(S.Width, Bpp) * Height);
  H.biPlanes = 1;
  auto* Extra = reinterpret_cast<std::uint8_t*>(Info) + H.biSize;
  std::vector<RGBQUAD> Table;
  if (Bpp <= 8) {
    // The bitmap's own table is used only for the same indexed depth; any other requested depth
    // gets the default table of that depth, and pixels are converted to it.
    if (Bpp == S.BitsPerPixel && S.IsIndexed()) {
      Table = B->ColorTable;
    } else {
      int Count = 0;
      const RGBQUAD* Def = GdiInternal::DefaultColors(Bpp, Count);
      Table.assign(Def, Def + Count);
    }
    // The table is written after the header, which needs room for the full 1 << Bpp entries.
    std::memcpy(Extra, Table.data(), sizeof(RGBQUAD) * Table.size());
    H.biClrUsed = 0;
  } else if (H.biCompression == BI_BITFIELDS) {
    const DWORD Masks[3] = {0xFF0000, 0xFF00, 0xFF};
    std::memcpy(Extra, Masks, sizeof(Masks));
  }
  // With no pixel buffer, only the header and table are filled, and the return value is 1.
  if (!Bits)
    return 1;
  if (Start >= static_cast<UINT>(Height))
    return 0;
  UINT Count = Lines;
  if (Count > static_cast<UINT>(Height) - Start)
    Count = static_cast<UINT>(Height) - Start;
  TSurface Out;
  Out.Bits = static_cast<std::uint8_t*>(Bits);
  Out.Width = S.Width;
  Out.Height = static_cast<int>(Count);
  Out.Stride = static_cast<int>(GdiInternal::DibStride(S.Width, Bpp));
  Out.BitsPerPixel = Bpp;
  Out.TopDown = TopDown;
  Out.Colors = Table.empty() ? nullptr : Table.data();
  Out.ColorCount = static_cast<int>(Table.size());
  // Scan line Start is the top row for a top-down request, the bottom row otherwise.
  for (UINT I = 0; I < Count; ++I) {
    int Scan = static_cast<int>(Start + I);
    int SrcY = TopDown ? Scan : Height - 1 - Scan;
    int OutY = TopDown ? static_cast<int>(I) : static_cast<int>(Count - 1 - I);
    ConvertRows(S, Out, SrcY, OutY, 1);
  }
  return static_cast<int>(Count);
}

int SetDIBits(HDC, HBITMAP Bitmap, UINT Start, UINT Lines, const void* Bits, const BITMAPINFO* Info, UINT Usage)
{
  TGdiBitmap* B = BitmapFromHandle(Bitmap);
  TSurface In;
  std::vector<RGBQUAD> Colors;
  if (!B || !Bits || !GdiInternal::DescribeDib(Info, Bits, Usage, In, Colors)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const TSurface& S = B->Surface;
  // Only rows that both the caller's picture and the bitmap have are copied.
  int Height = S.Height < In.Height ? S.Height : In.Height;
  if (Start >= static_cast<UINT>(Height))
    return 0;
  UINT Count = Lines;
  if (Count > static_cast<UINT>(Height) - Start)
    Count = static_cast<UINT>(Height) - Start;
  // The buffer holds Count rows starting at scan line Start.
  TSurface Band = In;
  Band.Height = static_cast<int>(Count);
  for (UINT I = 0; I < Count; ++I) {
    int Scan = static_cast<int>(Start + I);
    int DstY = In.TopDown ? Scan : S.Height - 1 - Scan;
    int BandY = In.TopDown ? static_cast<int>(I) : static_cast<int>(Count - 1 - I);
    if (DstY < 0 || DstY >= S.Height)
      continue;
    ConvertRows(Band, S, BandY, DstY, 1);
  }
  return static_cast<int>(Count);
}

UINT GetDIBColorTable(HDC DC, UINT Start, UINT Count, RGBQUAD* Colors)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D || !Colors)
    return 0;
  TGdiBitmap* B = D->TargetBitmap();
  // Only DIB sections expose their table. Start must lie inside it, and Count is cut to the
  // entries left.
  if (!B->DibSection || Start >= B->ColorTable.size())
    return 0;
  UINT N = Count;
  if (N > B->ColorTable.size() - Start)
    N = static_cast<UINT>(B->ColorTable.size() - Start);
  std::memcpy(Colors, B->ColorTable.data() + Start, N * sizeof(RGBQUAD));
  return N;
}

UINT SetDIBColorTable(HDC DC, UINT Start, UINT Count, const RGBQUAD* Colors)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D || !Colors)
    return 0;
  TGdiBitmap* B = D->TargetBitmap();
  if (!B->DibSection || Start >= B->ColorTable.size())
    return 0;
  UINT N = Count;
  if (N > B->ColorTable.size() - Start)
    N = static_cast<UINT>(B->ColorTable.size() - Start);
  std::memcpy(B->ColorTable.data() + Start, Colors, N * sizeof(RGBQUAD));
  // The copy does not move the table, but the surface's pointer and count are set again so they
  // match it.
  B->SyncColors();
  return N;
}

LONG GetBitmapBits(HBITMAP Bitmap, LONG Size, LPVOID Bits)
{
  TGdiBitmap* B = BitmapFromHandle(Bitmap);
  if (!B)
    return 0;
  const TSurface& S = B->Surface;
  // Rows are handed out with the padding to 2 bytes of the BITMAP layout, not with the DIB stride
  // of the surface.
  std::size_t OutStride = ((static_cast<std::size_t>(S.Width) * S.BitsPerPixel + 15) / 16) * 2;
  std::size_t Total = OutStride * S.Height;
  if (!Bits)
    return static_cast<LONG>(Total);
  if (Size <= 0)
    return 0;
  // At most Size bytes are written, so the last row can be cut short.
  std::size_t Want = static_cast<std::size_t>(Size) < Total ? static_cast<std::size_t>(Size) : Total;
  auto* Out = static_cast<std::uint8_t*>(Bits);
  std::size_t Done = 0;
  for (int Y = 0; Y < S.Height && Done < Want; ++Y) {
    std::size_t N = OutStride < Want - Done ? OutStride : Want - Done;
    // Bytes the surface's own row lacks are zero-filled, so every padded row is complete.
    std::size_t Row = static_cast<std::size_t>(S.Stride) < N ? static_cast<std::size_t>(S.Stride) : N;
    std::memcpy(Out + Done, S.Row(Y), Row);
    if (N > Row)
      std::memset(Out + Done + Row, 0, N - Row);
    Done += N;
  }
  return static_cast<LONG>(Done);
}

LONG SetBitmapBits(HBITMAP Bitmap, DWORD Size, const void* Bits)
{
  TGdiBitmap* B = BitmapFromHandle(Bitmap);
  if (!B || !Bits)
    return 0;
  const TSurface& S = B->Surface;
  // The input is read with rows padded to 2 bytes, but only the bytes that hold pixels are stored.
  std::size_t InStride = ((static_cast<std::size_t>(S.Width) * S.BitsPerPixel + 15) / 16) * 2;
  std::size_t RowBytes = (static_cast<std::size_t>(S.Width) * S.BitsPerPixel + 7) / 8;
  const auto* In = static_cast<const std::uint8_t*>(Bits);
  std::size_t Done = 0;
  // Only complete input rows are copied: a Size that ends partway through a row leaves that row
  // and the rest unchanged. The return value counts the bytes consumed.
  for (int Y = 0; Y < S.Height && Done + InStride <= Size; ++Y) {
    std::memcpy(S.Row(Y), In + Done, RowBytes);
    Done += InStride;
  }
  return static_cast<LONG>(Done);
}
