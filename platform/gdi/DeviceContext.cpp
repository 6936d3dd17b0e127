// Device contexts: creation, state, saving and restoring, coordinates, clipping and selection.
#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <mutex>

#include "platform/gdi/GdiBrush.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/GdiPalette.h"
#include "platform/gdi/GdiPen.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/rtl/Exceptions.h"

namespace {

// "No clip region" combined with a region: the whole coordinate space.
constexpr LONG Far = 1 << 28;
const RECT Everything{-Far, -Far, Far, Far};

struct TScreen {
  std::mutex Lock;
  int Width = 1024;
  int Height = 768;
  HBITMAP Bitmap = nullptr; // created on first use, held by the screen while current
};

TScreen& Screen()
{
  static TScreen* S = new TScreen;
  return *S;
}

// Counts one more selection of the object; handles that resolve to no object are ignored. A
// non-stock bitmap held by a memory DC also records that DC as its owner, which SelectObject and
// RestoreDC consult before letting another DC take the bitmap. With a null owner (the screen's own
// hold) only the count changes.
void Hold(HGDIOBJ H, TDeviceContext* Owner)
{
  TGdiObject* O = GdiLookupObject(H);
  if (!O)
    return;
  ++O->SelectCount;
  if (O->ObjectType == OBJ_BITMAP && !O->Stock && Owner && Owner->Kind == TDeviceContext::dkMemory)
    static_cast<TGdiBitmap*>(O)->SelectedDC = static_cast<HDC>(Owner->Handle);
}

// Undoes one Hold. The count is clamped at zero, so an extra release cannot drive it negative. A
// bitmap loses its owner only when its last selection goes, not on every release.
void Release(HGDIOBJ H)
{
  TGdiObject* O = GdiLookupObject(H);
  if (!O)
    return;
  if (--O->SelectCount <= 0) {
    O->SelectCount = 0;
    if (O->ObjectType == OBJ_BITMAP)
      static_cast<TGdiBitmap*>(O)->SelectedDC = nullptr;
  }
}

// Each state, the current one and each saved one, holds its objects separately: a pen selected now
// and kept in two saved states has a count of three. ReleaseState must be called once for every
// HoldState.
void HoldState(const TDcState& S, TDeviceContext* Owner)
{
  Hold(S.Pen, Owner);
  Hold(S.Brush, Owner);
  Hold(S.Font, Owner);
  Hold(S.Bitmap, Owner);
  Hold(S.Palette, Owner);
}

void ReleaseState(const TDcState& S)
{
  Release(S.Pen);
  Release(S.Brush);
  Release(S.Font);
  Release(S.Bitmap);
  Release(S.Palette);
}

// Under the screen lock, makes a 32-bpp bitmap of the current screen size when there is none, or
// when the stored handle no longer resolves. The Hold with no owner is the screen's own reference,
// which SetScreenSize drops before deleting the bitmap.
HBITMAP ScreenBitmap()
{
  TScreen& S = Screen();
  std::lock_guard<std::mutex> Guard(S.Lock);
  if (!S.Bitmap || !BitmapFromHandle(S.Bitmap)) {
    auto B = TGdiBitmap::Make(S.Width, S.Height, 32, true, false);
    // CreateDCA answers null when the surface cannot be made.
    if (!B)
      return nullptr;
    S.Bitmap = static_cast<HBITMAP>(GdiRegisterObject(std::move(B)));
    Hold(S.Bitmap, nullptr);
  }
  return S.Bitmap;
}

// The DC is registered first and then given its defaults; Raw stays usable because only ownership
// moves into the registry. HoldState counts the stock defaults and Target once each, matched by
// the ReleaseState in the destructor. For a memory DC, a non-stock Target gets this DC as its
// owner.
HDC NewDC(TDeviceContext::TKind Kind, HBITMAP Target)
{
  auto D = std::make_unique<TDeviceContext>(Kind);
  TDeviceContext* Raw = D.get();
  HDC H = static_cast<HDC>(GdiRegisterObject(std::move(D)));
  Raw->Pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  Raw->Brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  Raw->Font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  Raw->Palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  Raw->Bitmap = Target;
  HoldState(*Raw, Raw);
  return H;
}

// Clip functions return the complexity of the full clip (system region, surface bounds and clip
// region), not of ClipRgn alone.
int ClipResult(TDeviceContext& D) { return D.EffectiveClip().Complexity(); }

// The current clip region, or everything when there is none.
TRegion CurrentClipOrAll(const TDeviceContext& D)
{
  // Used as the left operand of combinations. So with no clip set, RGN_AND with a region gives
  // that region, and RGN_DIFF gives everything outside it.
  return D.ClipRgn ? *D.ClipRgn : TRegion(Everything);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TDeviceContext
// ---------------------------------------------------------------------------------------------

TDeviceContext::TDeviceContext(TKind AKind) : TGdiObject(AKind == dkMemory ? OBJ_MEMDC : OBJ_DC), Kind(AKind) {}

TDeviceContext::~TDeviceContext()
{
  // Saved states are released first and the current state last, mirroring the holds taken by
  // SaveDC and NewDC.
  for (const TDcState& S : SavedStates)
    ReleaseState(S);
  ReleaseState(*this);
  // ReleaseState above must come first: only after it can a replaced screen bitmap show a count of
  // zero and be deleted here.
  if (Kind == dkScreen) {
    // An old screen surface left behind by SetScreenSize goes with its last DC.
    TScreen& Sc = Screen();
    std::lock_guard<std::mutex> Guard(Sc.Lock);
    TGdiBitmap* B = BitmapFromHandle(Bitmap);
    if (B && Bitmap != Sc.Bitmap && B->SelectCount.load() == 0)
      GdiDeleteObject(Bitmap);
  }
}

// These accessors fall back to the default bitmap or the stock pen, brush, font or palette when
// the selected handle no longer resolves, so drawing always has an object to use.
TGdiBitmap* TDeviceContext::TargetBitmap() const
{
  if (TGdiBitmap* B = BitmapFromHandle(Bitmap))
    return B;
  return BitmapFromHandle(GdiInternal::DefaultBitmap());
}

TGdiPen* TDeviceContext::PenObject() const
{
  if (TGdiPen* P = PenFromHandle(Pen))
    return P;
  return PenFromHandle(static_cast<HPEN>(GetStockObject(BLACK_PEN)));
}

TGdiBrush* TDeviceContext::BrushObject() const
{
  if (TGdiBrush* B = BrushFromHandle(Brush))
    return B;
  return BrushFromHandle(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

TGdiFont* TDeviceContext::FontObject() const
{
  if (auto* F = GdiLookup<TGdiFont>(Font, OBJ_FONT))
    return F;
  return GdiLookup<TGdiFont>(GetStockObject(SYSTEM_FONT), OBJ_FONT);
}

TGdiPalette* TDeviceContext::PaletteObject() const
{
  if (TGdiPalette* P = PaletteFromHandle(Palette))
    return P;
  return PaletteFromHandle(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
}

namespace {

// Device coordinates stay within +-2^30 so that later arithmetic cannot overflow.
LONG ClampCoord(std::int64_t V)
{
  // For example, an x of 2^31 - 1 plus an offset of 100 comes back as 2^30 = 1073741824.
  constexpr std::int64_t Limit = std::int64_t(1) << 30;
  return static_cast<LONG>(V < -Limit ? -Limit : V > Limit ? Limit : V);
}

} // namespace

POINT TDeviceContext::LPtoDevice(POINT P) const
{
  // The sum is taken in 64 bits before clamping. With P.x = 10, WindowOrg.x = 5, ViewportOrg.x =
  // 20 and Origin.x = 100, the device x is 125.
  return POINT{ClampCoord(std::int64_t(P.x) - WindowOrg.x + ViewportOrg.x + Origin.x),
               ClampCoord(std::int64_t(P.y) - WindowOrg.y + ViewportOrg.y + Origin.y)};
}

RECT TDeviceContext::LPtoDevice(const RECT& R) const
{
  POINT A = LPtoDevice(POINT{R.left, R.top});
  POINT B = LPtoDevice(POINT{R.right, R.bottom});
  // The corners are reordered, so a rectangle given right to left still maps to left <= right.
  // With zero offsets, {10, 0, 0, 5} becomes {0, 0, 10, 5}.
  return RECT{A.x < B.x ? A.x : B.x, A.y < B.y ? A.y : B.y, A.x < B.x ? B.x : A.x, A.y < B.y ? B.y : A.y};
}

POINT TDeviceContext::DeviceToLP(POINT P) const
{
  // The exact inverse of LPtoDevice, Origin included, so device points here are surface
  // coordinates.
  return POINT{ClampCoord(std::int64_t(P.x) - Origin.x - ViewportOrg.x + WindowOrg.x),
               ClampCoord(std::int64_t(P.y) - Origin.y - ViewportOrg.y + WindowOrg.y)};
}

namespace {

// Shared edges count as inside.
bool RectInside(const RECT& Inner, const RECT& Outer)
{
  return Inner.left >= Outer.left && Inner.top >= Outer.top && Inner.right <= Outer.right &&
         Inner.bottom <= Outer.bottom;
}

} // namespace

// The intersection of two regions. The result is empty when either region is empty, or when the
// boxes only touch, because right and bottom edges are exclusive. The result is a plain copy when
// one operand is a single rectangle covering the other's box.
TRegion IntersectRegions(const TRegion& A, const TRegion& B)
{
  // A region meeting a rectangle that holds all of it is itself; two regions whose boxes do
  // not meet have nothing in common. Only the rest needs the banded combination.
  if (A.IsEmpty() || B.IsEmpty())
    return TRegion();
  const RECT BoxA = A.Box(), BoxB = B.Box();
  if (BoxA.right <= BoxB.left || BoxB.right <= BoxA.left || BoxA.bottom <= BoxB.top || BoxB.bottom <= BoxA.top)
    return TRegion();
  if (B.Rects().size() == 1 && RectInside(BoxA, BoxB))
    return A;
  if (A.Rects().size() == 1 && RectInside(BoxB, BoxA))
    return B;
  return TRegion::Combine(A, B, RGN_AND);
}

// Cached until InvalidateClip. Any change to Origin, SystemRegion, ClipRgn or the selected bitmap
// must be followed by that call, as the functions below do. Viewport and window origins do not
// enter the result. The returned reference is overwritten by the next recomputation.
const TRegion& TDeviceContext::EffectiveClip()
{
  if (FClipValid)
    return FClip;
  // Worked out in FClip itself wherever an operand is a rectangle (nearly always): its list keeps
  // its room from one computation to the next, so a DC's clips cost no allocation after the
  // first. The canonical form makes the order of the intersections immaterial.
  static const TRegion All(Everything);
  // SystemRegion is already in device coordinates, whereas ClipRgn is kept relative to Origin and
  // is shifted below.
  FClip = SystemRegion ? *SystemRegion : All;
  FClip.IntersectWith(Surface().Bounds());
  if (ClipRgn) {
    if (ClipRgn->Rects().size() == 1) {
      // Moved as TRegion::Offset moves it: cut off at the coordinate range.
      const RECT& C = ClipRgn->Rects().front();
      // Clamps instead of wrapping: a right edge of LONG max - 5 moved by 10 stays at LONG max.
      auto Move = [](LONG V, LONG By) {
        return static_cast<LONG>(std::clamp<std::int64_t>(static_cast<std::int64_t>(V) + By,
                                                          std::numeric_limits<LONG>::min(),
                                                          std::numeric_limits<LONG>::max()));
      };
      FClip.IntersectWith(RECT{Move(C.left, Origin.x), Move(C.top, Origin.y), Move(C.right, Origin.x),
                               Move(C.bottom, Origin.y)});
    } else {
      // A copy is shifted, so ClipRgn itself stays in origin-relative coordinates.
      TRegion C = *ClipRgn;
      C.Offset(Origin.x, Origin.y);
      FClip = IntersectRegions(FClip, C);
    }
  }
  FClipValid = true;
  return FClip;
}

// Device coordinates; the colour's top byte is dropped. Each clip rectangle is filled separately.
// An ExtraClip that misses the area draws nothing.
void TDeviceContext::FillDeviceRect(const RECT& Device, COLORREF Color, const RECT* ExtraClip)
{
  RECT Area = Device;
  if (ExtraClip && !IntersectRect(&Area, &Area, ExtraClip))
    return;
  const TSurface& S = Surface();
  std::uint32_t Raw = S.ColorToRaw(Color & 0x00FFFFFF);
  for (const RECT& C : EffectiveClip().Rects()) {
    RECT Part;
    if (!IntersectRect(&Part, &Area, &C))
      continue;
    for (int Y = Part.top; Y < Part.bottom; ++Y) {
      if (S.BitsPerPixel == 32) {
        // Rows of 32-bpp surfaces are filled in one call; other depths go pixel by pixel.
        GdiInternal::FillRow32(reinterpret_cast<std::uint32_t*>(S.Row(Y)) + Part.left, Part.right - Part.left, Raw);
      } else {
        for (int X = Part.left; X < Part.right; ++X)
          S.SetRaw(X, Y, Raw);
      }
    }
  }
}

namespace {

#if defined(__SSE2__)
// Four 32-bpp pixels of a coverage blend at once (the sums of BlendMask, each channel in a
// 16-bit lane): a pixel of coverage 0 is kept as it is, alpha included; the others get the
// blended colour with alpha 0. Color16 holds the colour's blue, green and red twice over.
inline void BlendFour(std::uint32_t* Row, std::uint32_t Cover, __m128i Color16)
{
  const __m128i Zero = _mm_setzero_si128();
  const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row));
  // The four coverage bytes of Cover are widened into one 32-bit lane per pixel, pixel 0 lowest.
  const __m128i A32 = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(Cover)), Zero), Zero);
  // The coverage is repeated in both 16-bit halves, so that after the 32-bit unpacks below it sits
  // in each of a pixel's four channel lanes.
  const __m128i A2 = _mm_or_si128(A32, _mm_slli_epi32(A32, 16)); // each pixel's coverage in both halves
  const __m128i Max = _mm_set1_epi16(255);
  auto Blend = [&](__m128i D16, __m128i A16) {
    // Y = C * A + D * (255 - A) + 127, at most 65152, which fits an unsigned 16-bit lane.
    const __m128i Y = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(Color16, A16), _mm_mullo_epi16(D16, _mm_sub_epi16(Max, A16))),
                                    _mm_set1_epi16(127));
    // Y / 255 toward zero. With A = 128, C = 255 and D = 0: Y = 32767, and (32767 + 1 + 127) >> 8
    // = 128, which equals 32767 / 255 rounded down.
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(Y, _mm_set1_epi16(1)), _mm_srli_epi16(Y, 8)), 8);
  };
  // Low holds pixels 0 and 1, and High holds pixels 2 and 3, each with its own coverage. Color16
  // has 0 in the alpha lane, so the blended alpha is discarded by the mask that follows.
  const __m128i Low = Blend(_mm_unpacklo_epi8(D, Zero), _mm_unpacklo_epi32(A2, A2));
  const __m128i High = Blend(_mm_unpackhi_epi8(D, Zero), _mm_unpackhi_epi32(A2, A2));
  const __m128i Blended = _mm_and_si128(_mm_packus_epi16(Low, High), _mm_set1_epi32(0x00FFFFFF));
  // Zero-coverage pixels keep every byte, including alpha, just as the scalar loop skips them.
  const __m128i Keep = _mm_cmpeq_epi32(A32, Zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(Row), _mm_or_si128(_mm_and_si128(Keep, D), _mm_andnot_si128(Keep, Blended)));
}
#endif

} // namespace

// Coverage holds H rows of W bytes, Stride bytes apart, and its top-left byte belongs to device
// pixel (DeviceX, DeviceY). A coverage of 0 leaves a pixel alone, 255 writes the plain colour, and
// anything between blends, rounded to nearest.
void TDeviceContext::BlendMask(int DeviceX, int DeviceY, const std::uint8_t* Coverage, int W, int H, int Stride,
                               COLORREF Color, const RECT* ExtraClip)
{
  if (!Coverage || W <= 0 || H <= 0)
    return;
  RECT Area{DeviceX, DeviceY, DeviceX + W, DeviceY + H};
  if (ExtraClip && !IntersectRect(&Area, &Area, ExtraClip))
    return;
  const TSurface& S = Surface();
  std::uint32_t Full = S.ColorToRaw(Color & 0x00FFFFFF);
  int Cr = GetRValue(Color), Cg = GetGValue(Color), Cb = GetBValue(Color);
  // Red is placed in bits 16-23 and blue in bits 0-7, matching the D & 0x00FF00FF split of a
  // 32-bpp pixel.
  const std::uint32_t ColorRb = (static_cast<std::uint32_t>(Cr) << 16) | static_cast<std::uint32_t>(Cb);
  for (const RECT& C : EffectiveClip().Rects()) {
    RECT Part;
    if (!IntersectRect(&Part, &Area, &C))
      continue;
    for (int Y = Part.top; Y < Part.bottom; ++Y) {
      const std::uint8_t* Cov = Coverage + static_cast<std::ptrdiff_t>(Y - DeviceY) * Stride;
      if (S.BitsPerPixel == 32) {
        // The same sums on the row's memory: the colour in the low three bytes, alpha left 0.
        // Red and blue are worked out together, each in a 16-bit half of one word: a sum is at
        // most 255 * 255 + 127, and x / 255 (toward zero) is (x + 1 + (x >> 8)) >> 8 for every
        // x up to that, without a carry from one half into the other.
        auto* Row = reinterpret_cast<std::uint32_t*>(S.Row(Y));
        int X = Part.left;
#if defined(__SSE2__)
        // Four at a time, where any of them is covered at all.
        const __m128i Color16 = _mm_set_epi16(0, static_cast<short>(Cr), static_cast<short>(Cg), static_cast<short>(Cb),
                                              0, static_cast<short>(Cr), static_cast<short>(Cg), static_cast<short>(Cb));
        // Only whole groups of four inside Part go this way; the remainder is left to the scalar
        // loop. memcpy reads the four coverage bytes without an alignment requirement. A group
        // with all four bytes zero is skipped.
        for (; X + 4 <= Part.right; X += 4) {
          std::uint32_t Cover;
          std::memcpy(&Cover, Cov + (X - DeviceX), 4);
          if (Cover != 0)
            BlendFour(Row + X, Cover, Color16);
        }
#endif
        for (; X < Part.right; ++X) {
          const std::uint32_t A = Cov[X - DeviceX];
          if (A == 0)
            continue;
          if (A == 255) {
            Row[X] = Full;
            continue;
          }
          const std::uint32_t D = Row[X];
          const std::uint32_t Inv = 255 - A;
          // For example, A = 128 with colour red 255, blue 0 over red 0, blue 255: the red half is
          // 32767, giving 128, and the blue half is 32512, giving (32512 + 1 + 127) >> 8 = 127.
          const std::uint32_t Rb = ColorRb * A + (D & 0x00FF00FFu) * Inv + 0x007F007Fu;
          const std::uint32_t G = static_cast<std::uint32_t>(Cg) * A + ((D >> 8) & 0xFFu) * Inv + 127;
          // Each quotient is at most 255, so the green byte cannot reach bit 24, and the result's
          // alpha byte is 0.
          Row[X] = (((Rb + 0x00010001u + ((Rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu) |
                   (((G + 1 + (G >> 8)) >> 8) << 8);
        }
        continue;
      }
      // Other depths go through GetColor and SetRaw with ordinary division, so each channel is
      // rounded to nearest.
      for (int X = Part.left; X < Part.right; ++X) {
        int A = Cov[X - DeviceX];
        if (A == 0)
          continue;
        if (A == 255) {
          S.SetRaw(X, Y, Full);
          continue;
        }
        COLORREF D = S.GetColor(X, Y);
        int Inv = 255 - A;
        BYTE R = static_cast<BYTE>((Cr * A + GetRValue(D) * Inv + 127) / 255);
        BYTE G = static_cast<BYTE>((Cg * A + GetGValue(D) * Inv + 127) / 255);
        BYTE B = static_cast<BYTE>((Cb * A + GetBValue(D) * Inv + 127) / 255);
        S.SetRaw(X, Y, S.ColorToRaw(RGB(R, G, B)));
      }
    }
  }
}

TDeviceContext* DcFromHandle(HDC DC) { return GdiLookup<TDeviceContext>(DC, OBJ_DC); }

// ---------------------------------------------------------------------------------------------
// Creation and deletion
// ---------------------------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC DC)
{
  // A null DC is accepted. The new DC takes nothing from the given DC and starts on the default
  // bitmap.
  if (DC && !DcFromHandle(DC)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return NewDC(TDeviceContext::dkMemory, GdiInternal::DefaultBitmap());
}

HDC CreateDCA(LPCSTR Driver, LPCSTR, LPCSTR, const void*)
{
  if (!Driver)
    return nullptr;
  // Only the ASCII letters are uppercased, so "display" matches and any other driver name fails.
  String Name(Driver);
  for (char& C : Name)
    if (C >= 'a' && C <= 'z')
      C = static_cast<char>(C - 'a' + 'A');
  if (Name != "DISPLAY") {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // All display DCs draw on the one shared screen bitmap.
  HBITMAP B = ScreenBitmap();
  if (!B)
    return nullptr;
  return NewDC(TDeviceContext::dkScreen, B);
}

BOOL DeleteDC(HDC DC)
{
  if (!DcFromHandle(DC)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Deleting the DC runs its destructor, which releases every selected object.
  return GdiDeleteObject(DC) ? TRUE : FALSE;
}

HDC CreateSurfaceDC(HBITMAP Surface, POINT Origin, const TRegion* SystemRegion)
{
  TGdiBitmap* B = BitmapFromHandle(Surface);
  // Only non-stock 32-bpp bitmaps can back a surface DC.
  if (!B || B->Surface.BitsPerPixel != 32 || B->Stock)
    return nullptr;
  HDC H = NewDC(TDeviceContext::dkSurface, Surface);
  TDeviceContext* D = DcFromHandle(H);
  D->Origin = Origin;
  if (SystemRegion)
    D->SystemRegion = *SystemRegion;
  // Origin and SystemRegion were set after NewDC, so the cached clip must be recomputed.
  D->InvalidateClip();
  return H;
}

void SetSurfaceDCOrigin(HDC DC, POINT Origin, const TRegion* SystemRegion)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D)
    return;
  D->Origin = Origin;
  // Passing null clears an earlier system region instead of keeping it.
  if (SystemRegion)
    D->SystemRegion = *SystemRegion;
  else
    D->SystemRegion.reset();
  D->InvalidateClip();
}

void SetDCWindow(HDC DC, HWND Window)
{
  if (TDeviceContext* D = DcFromHandle(DC))
    D->Window = Window;
}

HWND WindowFromDC(HDC DC)
{
  TDeviceContext* D = DcFromHandle(DC);
  return D ? D->Window : nullptr;
}

// Non-positive or unchanged sizes are ignored. The old bitmap is detached under the lock but
// released and deleted outside it. The next ScreenBitmap call creates one of the new size. Screen
// DCs that still use the old bitmap keep it until the last of them is destroyed and its destructor
// deletes it.
void SetScreenSize(int Width, int Height)
{
  if (Width <= 0 || Height <= 0)
    return;
  TScreen& S = Screen();
  HBITMAP Old;
  {
    std::lock_guard<std::mutex> Guard(S.Lock);
    if (S.Width == Width && S.Height == Height)
      return;
    S.Width = Width;
    S.Height = Height;
    Old = S.Bitmap;
    S.Bitmap = nullptr;
  }
  if (Old) {
    // Drops the screen's own hold taken in ScreenBitmap.
    Release(Old);
    GdiDeleteObject(Old); // refused while screen DCs still draw on it
  }
}

SIZE GetScreenSize()
{
  TScreen& S = Screen();
  std::lock_guard<std::mutex> Guard(S.Lock);
  return SIZE{S.Width, S.Height};
}

// ---------------------------------------------------------------------------------------------
// Saved states
// ---------------------------------------------------------------------------------------------

int SaveDC(HDC DC)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D)
    return 0;
  // Copies only the TDcState part of the DC. The copy then holds its objects, and the return value
  // is the new depth, starting at 1.
  D->SavedStates.push_back(static_cast<const TDcState&>(*D));
  HoldState(D->SavedStates.back(), D);
  return static_cast<int>(D->SavedStates.size());
}

BOOL RestoreDC(HDC DC, int SavedDC)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D)
    return FALSE;
  int Count = static_cast<int>(D->SavedStates.size());
  // Negative values count back from the newest state: with three saved states, -1 gives 3, -3
  // gives 1, and -4 gives 0, which is refused.
  int Target = SavedDC < 0 ? Count + 1 + SavedDC : SavedDC;
  if (SavedDC == 0 || Target < 1 || Target > Count)
    return FALSE;
  // A bitmap of the state to restore may meanwhile be selected into another memory DC.
  const TDcState& Restored = D->SavedStates[Target - 1];
  // Checked before anything changes, so a refusal leaves the DC as it was.
  if (D->Kind == TDeviceContext::dkMemory && Restored.Bitmap != D->Bitmap) {
    TGdiBitmap* B = BitmapFromHandle(Restored.Bitmap);
    if (B && B->SelectedDC && B->SelectedDC != DC)
      return FALSE;
  }
  // The current state and every state above Target are released. The target state's own holds pass
  // to the current state without being taken again.
  ReleaseState(*D);
  for (int I = Count - 1; I >= Target; --I)
    ReleaseState(D->SavedStates[I]);
  static_cast<TDcState&>(*D) = std::move(D->SavedStates[Target - 1]);
  D->SavedStates.resize(Target - 1);
  // The restored state's holds now belong to the current state; the bitmap's owner is this DC.
  if (TGdiBitmap* B = BitmapFromHandle(D->Bitmap))
    if (!B->Stock && D->Kind == TDeviceContext::dkMemory)
      B->SelectedDC = DC;
  D->InvalidateClip();
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Device capabilities
// ---------------------------------------------------------------------------------------------

int GetDeviceCaps(HDC DC, int Index)
{
  if (!DcFromHandle(DC))
    return 0;
  SIZE Screen = GetScreenSize();
  // The answers do not depend on the DC's kind or its selected bitmap. Screen sizes come from the
  // shared screen, and unknown indices give 0.
  switch (Index) {
  case DRIVERVERSION:
    return 0x4000;
  case TECHNOLOGY:
    return DT_RASDISPLAY;
  case HORZSIZE:
    // Millimetres at 96 pixels per inch, the value given for LOGPIXELSX: a 1024-pixel width gives
    // 1024 * 254 / 960 = 270.
    return static_cast<int>(Screen.cx * 254 / 960);
  case VERTSIZE:
    return static_cast<int>(Screen.cy * 254 / 960);
  case HORZRES:
  case DESKTOPHORZRES:
    return Screen.cx;
  case VERTRES:
  case DESKTOPVERTRES:
    return Screen.cy;
  case BITSPIXEL:
    return 32;
  case PLANES:
    return 1;
  case NUMBRUSHES:
  case NUMPENS:
  case NUMCOLORS:
    return -1;
  case NUMMARKERS:
  case NUMFONTS:
    return 0;
  case PDEVICESIZE:
    return 0;
  case CURVECAPS:
    return 0xFF;
  case LINECAPS:
    return 0xFE;
  case POLYGONALCAPS:
    return 0xFF;
  case TEXTCAPS:
    return 0x7E07;
  case CLIPCAPS:
    return 1;
  case RASTERCAPS:
    return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT |
           RC_FLOODFILL | RC_STRETCHDIB;
  case ASPECTX:
  case ASPECTY:
    return 36;
  case ASPECTXY:
    return 51;
  case LOGPIXELSX:
  case LOGPIXELSY:
    return 96;
  case SIZEPALETTE:
  case NUMRESERVED:
    return 0;
  case COLORRES:
    return 24;
  case VREFRESH:
    return 60;
  case BLTALIGNMENT:
    return 0;
  case SHADEBLENDCAPS:
    return SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_PREMULT_ALPHA;
  default:
    return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Coordinates
// ---------------------------------------------------------------------------------------------

namespace {

// Writes one POINT field selected by a member pointer, adding to it when Relative is set. No clip
// invalidation is needed here, because EffectiveClip does not depend on these origins.
BOOL SetPoint(HDC DC, POINT TDcState::*Field, int X, int Y, POINT* Old, bool Relative)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D)
    return FALSE;
  POINT& P = D->*Field;
  if (Old)
    *Old = P;
  P = Relative ? POINT{P.x + X, P.y + Y} : POINT{X, Y};
  return TRUE;
}

BOOL GetPoint(HDC DC, POINT TDcState::*Field, POINT* Out)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D || !Out)
    return FALSE;
  *Out = D->*Field;
  return TRUE;
}

} // namespace

BOOL SetViewportOrgEx(HDC DC, int X, int Y, POINT* Old) { return SetPoint(DC, &TDcState::ViewportOrg, X, Y, Old, false); }
BOOL GetViewportOrgEx(HDC DC, POINT* Org) { return GetPoint(DC, &TDcState::ViewportOrg, Org); }
BOOL OffsetViewportOrgEx(HDC DC, int Dx, int Dy, POINT* Old)
{
  return SetPoint(DC, &TDcState::ViewportOrg, Dx, Dy, Old, true);
}
BOOL SetWindowOrgEx(HDC DC, int X, int Y, POINT* Old) { return SetPoint(DC, &TDcState::WindowOrg, X, Y, Old, false); }
BOOL GetWindowOrgEx(HDC DC, POINT* Org) { return GetPoint(DC, &TDcState::WindowOrg, Org); }
BOOL OffsetWindowOrgEx(HDC DC, int Dx, int Dy, POINT* Old)
{
  return SetPoint(DC, &TDcState::WindowOrg, Dx, Dy, Old, true);
}
BOOL SetBrushOrgEx(HDC DC, int X, int Y, POINT* Old) { return SetPoint(DC, &TDcState::BrushOrg, X, Y, Old, false); }
BOOL GetBrushOrgEx(HDC DC, POINT* Org) { return GetPoint(DC, &TDcState::BrushOrg, Org); }
BOOL MoveToEx(HDC DC, int X, int Y, POINT* Old) { return SetPoint(DC, &TDcState::CurrentPos, X, Y, Old, false); }
BOOL GetCurrentPositionEx(HDC DC, POINT* Pos) { return GetPoint(DC, &TDcState::CurrentPos, Pos); }

// Unlike LPtoDevice, the result leaves out Origin, and there is no clamping. A Count of zero or
// less changes nothing and succeeds.
BOOL LPtoDP(HDC DC, POINT* Points, int Count)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D || (Count > 0 && !Points))
    return FALSE;
  for (int I = 0; I < Count; ++I)
    Points[I] = POINT{Points[I].x - D->WindowOrg.x + D->ViewportOrg.x, Points[I].y - D->WindowOrg.y + D->ViewportOrg.y};
  return TRUE;
}

BOOL DPtoLP(HDC DC, POINT* Points, int Count)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D || (Count > 0 && !Points))
    return FALSE;
  for (int I = 0; I < Count; ++I)
    Points[I] = POINT{Points[I].x + D->WindowOrg.x - D->ViewportOrg.x, Points[I].y + D->WindowOrg.y - D->ViewportOrg.y};
  return TRUE;
}

int SetMapMode(HDC DC, int Mode)
{
  // Only MM_TEXT is accepted, so the transforms never involve scaling. Any other mode returns 0
  // and leaves the DC unchanged.
  if (!DcFromHandle(DC) || Mode != MM_TEXT)
    return 0;
  return MM_TEXT;
}

int GetMapMode(HDC DC) { return DcFromHandle(DC) ? MM_TEXT : 0; }

BOOL GetDCOrgEx(HDC DC, POINT* Org)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D || !Org)
    return FALSE;
  *Org = D->Origin;
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Clipping
// ---------------------------------------------------------------------------------------------

int SelectClipRgn(HDC DC, HRGN Rgn) { return ExtSelectClipRgn(DC, Rgn, RGN_COPY); }

// The region is copied, so later changes to Rgn do not reach the DC. Its coordinates are taken as
// origin-relative device coordinates, without the window or viewport origins. A null region is
// allowed only with RGN_COPY, where it removes the clip.
int ExtSelectClipRgn(HDC DC, HRGN Rgn, int Mode)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D || Mode < RGN_AND || Mode > RGN_COPY)
    return ERROR;
  if (!Rgn) {
    if (Mode != RGN_COPY)
      return ERROR;
    D->ClipRgn.reset();
  } else {
    TRegion* R = RegionFromHandle(Rgn);
    if (!R)
      return ERROR;
    if (Mode == RGN_COPY)
      D->ClipRgn = *R;
    else
      D->ClipRgn = TRegion::Combine(CurrentClipOrAll(*D), *R, Mode);
  }
  D->InvalidateClip();
  return ClipResult(*D);
}

int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D)
    return ERROR;
  RECT R{Left, Top, Right, Bottom};
  // Logical to device, then back by Origin to match ClipRgn. With Left = 10, ViewportOrg.x = 5 and
  // Origin.x = 100: 115 - 100 = 15.
  R = D->LPtoDevice(R);
  OffsetRect(&R, -D->Origin.x, -D->Origin.y);
  // Cut in place: the clip region need not be copied first.
  if (!D->ClipRgn)
    D->ClipRgn = TRegion(Everything);
  D->ClipRgn->IntersectWith(R);
  D->InvalidateClip();
  return ClipResult(*D);
}

int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D)
    return ERROR;
  RECT R{Left, Top, Right, Bottom};
  R = D->LPtoDevice(R);
  OffsetRect(&R, -D->Origin.x, -D->Origin.y);
  if (!D->ClipRgn)
    D->ClipRgn = TRegion(Everything);
  // With no clip set, the rectangle is cut out of the whole coordinate space.
  D->ClipRgn->Subtract(R);
  D->InvalidateClip();
  return ClipResult(*D);
}

int OffsetClipRgn(HDC DC, int Dx, int Dy)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D)
    return ERROR;
  // With no clip region nothing moves, but the complexity is still returned.
  if (D->ClipRgn) {
    D->ClipRgn->Offset(Dx, Dy);
    D->InvalidateClip();
  }
  return ClipResult(*D);
}

int GetClipBox(HDC DC, RECT* Rect)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D || !Rect)
    return ERROR;
  // The box covers the full effective clip, including the system region and surface bounds. It is
  // mapped back to logical coordinates.
  const TRegion& C = D->EffectiveClip();
  if (C.IsEmpty()) {
    *Rect = RECT{};
    return NULLREGION;
  }
  RECT Box = C.Box();
  POINT A = D->DeviceToLP(POINT{Box.left, Box.top});
  POINT B = D->DeviceToLP(POINT{Box.right, Box.bottom});
  *Rect = RECT{A.x, A.y, B.x, B.y};
  return C.Complexity();
}

int GetClipRgn(HDC DC, HRGN Rgn)
{
  TDeviceContext* D = DcFromHandle(DC);
  TRegion* R = RegionFromHandle(Rgn);
  if (!D || !R)
    return -1;
  // Only the application's clip is reported, in origin-relative coordinates. When there is none, R
  // is left untouched.
  if (!D->ClipRgn)
    return 0;
  *R = *D->ClipRgn;
  return 1;
}

BOOL PtVisible(HDC DC, int X, int Y)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D)
    return -1;
  POINT P = D->LPtoDevice(POINT{X, Y});
  return D->EffectiveClip().Contains(P.x, P.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC DC, const RECT* Rect)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D || !Rect)
    return FALSE;
  RECT R = D->LPtoDevice(*Rect);
  // Any overlap at all counts as visible.
  return D->EffectiveClip().Intersects(R) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Simple state
// ---------------------------------------------------------------------------------------------

namespace {

// Returns the previous value, or Failure for an unknown DC. Setters that check their argument
// first return 0 for a bad value before looking at the DC.
template <class T>
T SetField(HDC DC, T TDcState::*Field, T Value, T Failure)
{
  TDeviceContext* D = DcFromHandle(DC);
  if (!D)
    return Failure;
  T Old = D->*Field;
  D->*Field = Value;
  return Old;
}

template <class T>
T GetField(HDC DC, T TDcState::*Field, T Failure)
{
  TDeviceContext* D = DcFromHandle(DC);
  return D ? D->*Field : Failure;
}

} // namespace

COLORREF SetTextColor(HDC DC, COLORREF Color)
{
  // The top byte is dropped, so only the plain colour is stored.
  return SetField<COLORREF>(DC, &TDcState::TextColor, Color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF GetTextColor(HDC DC) { return GetField<COLORREF>(DC, &TDcState::TextColor, CLR_INVALID); }
COLORREF SetBkColor(HDC DC, COLORREF Color)
{
  return SetField<COLORREF>(DC, &TDcState::BkColor, Color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF GetBkColor(HDC DC) { return GetField<COLORREF>(DC, &TDcState::BkColor, CLR_INVALID); }
int SetBkMode(HDC DC, int Mode)
{
  if (Mode != TRANSPARENT && Mode != OPAQUE)
    return 0;
  return SetField<int>(DC, &TDcState::BkMode, Mode, 0);
}
int GetBkMode(HDC DC) { return GetField<int>(DC, &TDcState::BkMode, 0); }
UINT SetTextAlign(HDC DC, UINT Align) { return SetField<UINT>(DC, &TDcState::TextAlign, Align & TA_MASK, GDI_ERROR); }
UINT GetTextAlign(HDC DC) { return GetField<UINT>(DC, &TDcState::TextAlign, GDI_ERROR); }
int SetTextCharacterExtra(HDC DC, int Extra)
{
  return SetField<int>(DC, &TDcState::TextCharacterExtra, Extra, static_cast<int>(0x80000000));
}
int GetTextCharacterExtra(HDC DC) { return GetField<int>(DC, &TDcState::TextCharacterExtra, static_cast<int>(0x80000000)); }
int SetROP2(HDC DC, int Rop2)
{
  if (Rop2 < R2_BLACK || Rop2 > R2_WHITE)
    return 0;
  return SetField<int>(DC, &TDcState::Rop2, Rop2, 0);
}
int GetROP2(HDC DC) { return GetField<int>(DC, &TDcState::Rop2, 0); }
int SetStretchBltMode(HDC DC, int Mode)
{
  if (Mode < BLACKONWHITE || Mode > HALFTONE)
    return 0;
  return SetField<int>(DC, &TDcState::StretchMode, Mode, 0);
}
int GetStretchBltMode(HDC DC) { return GetField<int>(DC, &TDcState::StretchMode, 0); }
int SetPolyFillMode(HDC DC, int Mode)
{
  if (Mode != ALTERNATE && Mode != WINDING)
    return 0;
  return SetField<int>(DC, &TDcState::PolyFillMode, Mode, 0);
}
int GetPolyFillMode(HDC DC) { return GetField<int>(DC, &TDcState::PolyFillMode, 0); }
COLORREF SetDCBrushColor(HDC DC, COLORREF Color)
{
  return SetField<COLORREF>(DC, &TDcState::DCBrushColor, Color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF GetDCBrushColor(HDC DC) { return GetField<COLORREF>(DC, &TDcState::DCBrushColor, CLR_INVALID); }
COLORREF SetDCPenColor(HDC DC, COLORREF Color)
{
  return SetField<COLORREF>(DC, &TDcState::DCPenColor, Color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF GetDCPenColor(HDC DC) { return GetField<COLORREF>(DC, &TDcState::DCPenColor, CLR_INVALID); }

// ---------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------

namespace {

// Handles that are equal return at once, leaving the counts alone. Otherwise the new object is
// counted, and gets its owner, before the old one is released.
template <class H>
HGDIOBJ Swap(TDeviceContext* D, H TDcState::*Field, HGDIOBJ New)
{
  H Old = D->*Field;
  if (Old == New)
    return Old;
  Hold(New, D);
  D->*Field = static_cast<H>(New);
  Release(Old);
  return Old;
}

} // namespace

HGDIOBJ SelectObject(HDC DC, HGDIOBJ Object)
{
  TDeviceContext* D = DcFromHandle(DC);
  TGdiObject* O = GdiLookupObject(Object);
  if (!D || !O) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Palettes and other types fall to the default case: they return null and change nothing.
  switch (O->ObjectType) {
  case OBJ_PEN:
  case OBJ_EXTPEN:
    return Swap(D, &TDcState::Pen, Object);
  case OBJ_BRUSH:
    return Swap(D, &TDcState::Brush, Object);
  case OBJ_FONT:
    return Swap(D, &TDcState::Font, Object);
  case OBJ_BITMAP: {
    if (D->Kind != TDeviceContext::dkMemory)
      return nullptr;
    auto* B = static_cast<TGdiBitmap*>(O);
    // A bitmap held only by this DC, including by its saved states, may be selected again here.
    if (!B->Stock && B->SelectCount.load() > 0 && B->SelectedDC != DC)
      return nullptr; // in another DC (or a window's backing store)
    HGDIOBJ Old = Swap(D, &TDcState::Bitmap, Object);
    // The surface bounds depend on the selected bitmap, so the clip must be recomputed.
    D->InvalidateClip();
    return Old;
  }
  case OBJ_REGION: {
    int Result = SelectClipRgn(DC, static_cast<HRGN>(Object));
    // The region is copied into the clip, not held. Its complexity is returned cast to a handle.
    return Result == ERROR ? HGDI_ERROR : reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(Result));
  }
  default:
    return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC DC, UINT Type)
{
  // Returns the stored handles as they are, even stale ones, not the stock fallbacks the
  // TDeviceContext accessors use.
  TDeviceContext* D = DcFromHandle(DC);
  if (!D)
    return nullptr;
  switch (Type) {
  case OBJ_PEN:
  case OBJ_EXTPEN:
    return D->Pen;
  case OBJ_BRUSH:
    return D->Brush;
  case OBJ_FONT:
    return D->Font;
  case OBJ_BITMAP:
    return D->Bitmap;
  case OBJ_PAL:
    return D->Palette;
  default:
    return nullptr;
  }
}
