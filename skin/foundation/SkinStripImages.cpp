/*
 * Builds skin bitmaps from a rectangle of a skin picture. End patches are copied as they are, and
 * the part between them is tiled or stretched to the target's size, either along a horizontal
 * strip, along a vertical strip or over a 2D area. The three horizontal entry points share
 * BuildHorz and differ only in which ends it draws. Each builder first sizes the target, then
 * draws nothing more when the picture or the target is empty.
 */
#include "skin/foundation/SkinStripImages.h"

#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinImages.h"

namespace {

// Both draws the left cap, the middle and the right cap. LeftOnly draws the left cap and runs the
// middle to the right edge. MiddleOnly runs the middle across the whole width.
enum class THorzLayout { Both, LeftOnly, MiddleOnly };

// Whether the patches of a strip with both ends cover every pixel of it with pixels of the
// picture: a 24- or 32-bit picture holding the skin rectangle, ends side by side within the strip
// and the skin rectangle, and a middle between them wherever the strip is wider than the ends.
bool StripCovered(TBitmap* Target, int LeftOffset, int RightOffset, TBitmap* Picture, const TRect& SkinRect, int W)
{
  // Any failed test returns false, and BuildHorz then sizes the target with SetSize instead.
  const int SW = RectWidth(SkinRect), SH = RectHeight(SkinRect);
  if (!Picture || Picture->Empty() || W <= 0 || SW <= 0 || SH <= 0) return false;
  if (Picture->GetBitCount() != 24 && Picture->GetBitCount() != 32) return false;
  if (Target->GetPixelFormat() != pfDevice && Target->GetPixelFormat() != pf24bit &&
      Target->GetPixelFormat() != pf32bit)
    return false;
  // Only a plain source copy lets the copied pixels stand for the whole target.
  if (Target->GetCanvas()->GetCopyMode() != cmSrcCopy) return false;
  if (SkinRect.left < 0 || SkinRect.top < 0 || SkinRect.right > Picture->GetWidth() ||
      SkinRect.bottom > Picture->GetHeight())
    return false;
  const int Ends = LeftOffset + RightOffset;
  if (LeftOffset < 0 || RightOffset < 0 || Ends > W || Ends > SW) return false;
  // Either the ends fill the strip exactly, or a middle of at least one source column is left to
  // tile. Example: SW 10, ends 3 and 3, W 20 gives true. Ends 5 and 5 leave no middle, which gives
  // false.
  return Ends == W || Ends < SW;
}

void BuildHorz(THorzLayout Layout, int LeftOffset, int RightOffset, TBitmap* Target, TBitmap* Picture,
               const TRect& SkinRect, int W, bool Stretch)
{
  using namespace SkinPatches;
  if (!Target) return;
  const int sx = SkinRect.left;
  const int sy = SkinRect.top;
  const int SW = RectWidth(SkinRect);
  const int SH = RectHeight(SkinRect);
  // SetSizeForOverwrite is used only when StripCovered holds, since the patches then cover every
  // pixel of the strip.
  if (Layout == THorzLayout::Both && StripCovered(Target, LeftOffset, RightOffset, Picture, SkinRect, W))
    Target->SetSizeForOverwrite(W, SH);
  else
    Target->SetSize(W, SH);
  // With no picture, or when the size is zero, the target keeps its new size and nothing is drawn.
  if (!Picture || Picture->Empty() || Target->Empty()) return;
  // W is read back from the target so that the patches below use the width the bitmap actually
  // has.
  W = Target->GetWidth();
  TCanvas* C = Target->GetCanvas();
  if (Layout != THorzLayout::MiddleOnly) {
    if (LeftOffset != 0) CopyPatch(C, TRect{0, 0, LeftOffset, SH}, Picture, TRect{sx, sy, sx + LeftOffset, sy + SH});
    if (Layout == THorzLayout::Both && RightOffset != 0)
      CopyPatch(C, TRect{W - RightOffset, 0, W, SH}, Picture, TRect{sx + SW - RightOffset, sy, sx + SW, sy + SH});
  }
  // The middle source always excludes both ends of the skin rectangle, even in MiddleOnly.
  const TRect Middle{sx + LeftOffset, sy, sx + SW - RightOffset, sy + SH};
  // An empty middle still gives a step of 1, so the tiling step is never zero.
  const int Step = RectWidth(Middle) == 0 ? 1 : RectWidth(Middle);
  // Example: L 4, R 4, W 30. Both fills 4 to 26, LeftOnly fills 4 to 30, and MiddleOnly fills 0 to
  // 30.
  const int Start = Layout == THorzLayout::MiddleOnly ? 0 : LeftOffset;
  const int End = Layout == THorzLayout::Both ? W - RightOffset : W;
  if (Stretch)
    StretchPatch(C, TRect{Start, 0, End, SH}, Picture, Middle);
  else
    TileHorz(C, Picture, Middle, Step, Start, End, 0, SH, W);
}

}  // namespace

// H is ignored; the strip's height is always the skin rectangle's height.
void BuildHorzSkinBitmap(int LeftOffset, int RightOffset, TBitmap* Target, TBitmap* Picture, const TRect& SkinRect,
                         int W, int /*H*/, bool Stretch)
{
  BuildHorz(THorzLayout::Both, LeftOffset, RightOffset, Target, Picture, SkinRect, W, Stretch);
}

void BuildHorzSkinBitmapLeftCap(int LeftOffset, int RightOffset, TBitmap* Target, TBitmap* Picture,
                                const TRect& SkinRect, int W, int /*H*/, bool Stretch)
{
  BuildHorz(THorzLayout::LeftOnly, LeftOffset, RightOffset, Target, Picture, SkinRect, W, Stretch);
}

void BuildHorzSkinBitmapMiddle(int LeftOffset, int RightOffset, TBitmap* Target, TBitmap* Picture,
                               const TRect& SkinRect, int W, int /*H*/, bool Stretch)
{
  BuildHorz(THorzLayout::MiddleOnly, LeftOffset, RightOffset, Target, Picture, SkinRect, W, Stretch);
}

// W is ignored; the strip's width is the skin rectangle's width, and the top and bottom patches
// are copied whenever their offsets are nonzero.
void BuildVertSkinBitmap(int TopOffset, int BottomOffset, TBitmap* Target, TBitmap* Picture, const TRect& SkinRect,
                         int /*W*/, int H, bool Stretch)
{
  using namespace SkinPatches;
  if (!Target) return;
  const int sx = SkinRect.left;
  const int sy = SkinRect.top;
  const int SW = RectWidth(SkinRect);
  const int SH = RectHeight(SkinRect);
  Target->SetSize(SW, H);
  if (!Picture || Picture->Empty() || Target->Empty()) return;
  // H is read back from the target, so the bottom patch sits against the bitmap's real bottom
  // edge.
  H = Target->GetHeight();
  TCanvas* C = Target->GetCanvas();
  if (TopOffset != 0) CopyPatch(C, TRect{0, 0, SW, TopOffset}, Picture, TRect{sx, sy, sx + SW, sy + TopOffset});
  if (BottomOffset != 0)
    CopyPatch(C, TRect{0, H - BottomOffset, SW, H}, Picture, TRect{sx, sy + SH - BottomOffset, sx + SW, sy + SH});
  const TRect Middle{sx, sy + TopOffset, sx + SW, sy + SH - BottomOffset};
  if (Stretch)
    StretchPatch(C, TRect{0, TopOffset, SW, H - BottomOffset}, Picture, Middle);
  else
    TileVert(C, Picture, Middle, RectHeight(Middle), TopOffset, H - BottomOffset, 0, SW, H);
}

// CR is relative to SkinRect and picks the source patch. DestRect picks the area of the target to
// fill.
void BuildTiledSkinBitmap(const TRect& CR, const TRect& DestRect, TBitmap* Target, TBitmap* Picture,
                          const TRect& SkinRect, int W, int H, bool Stretch, TskStretchType StretchType)
{
  using namespace SkinPatches;
  if (!Target) return;
  Target->SetSize(W, H);
  const int DW = RectWidth(DestRect);
  const int DH = RectHeight(DestRect);
  if (DW == 0 || DH == 0 || !Picture || Picture->Empty() || Target->Empty()) return;
  W = Target->GetWidth();
  H = Target->GetHeight();
  TCanvas* C = Target->GetCanvas();
  const TRect Source{SkinRect.left + CR.left, SkinRect.top + CR.top, SkinRect.left + CR.right,
                     SkinRect.top + CR.bottom};
  const int CW = RectWidth(Source);
  const int CH = RectHeight(Source);
  if (!Stretch) {
    // Without stretching, the patch is tiled from the target's origin over a DW by DH area,
    // whatever DestRect's position.
    Tile2D(C, Picture, Source, TRect{0, 0, DW, DH}, W, H);
    return;
  }
  // A nonzero patch size also keeps Step from being zero in the division below.
  if (DW <= 0 || DH <= 0 || CW <= 0 || CH <= 0) return;
  TBitmap Patch;
  Patch.SetSize(CW, CH);
  CopyPatch(Patch.GetCanvas(), TRect{0, 0, CW, CH}, Picture, Source);
  // stFull stretches the patch over DestRect. stHorz and stVert stretch it only across the strip
  // and repeat it along the strip. Any other type draws nothing.
  switch (StretchType) {
    case stFull:
      C->StretchDraw(DestRect, &Patch);
      break;
    case stHorz:
    case stVert: {
      const bool Horz = StretchType == stHorz;
      TBitmap Strip;
      // stHorz keeps the patch width and stretches it to DH; stVert keeps its height and stretches
      // it to DW.
      Strip.SetSize(Horz ? CW : DW, Horz ? DH : CH);
      Strip.GetCanvas()->StretchDraw(TRect{0, 0, Strip.GetWidth(), Strip.GetHeight()}, &Patch);
      const int Step = Horz ? CW : CH;
      // The loop runs Count + 1 times to cover the remainder. Example: DW 25 and CW 10 give Count
      // 2 and copies at offsets 0, 10 and 20, the last reaching 5 pixels past DestRect.
      const int Count = (Horz ? DW : DH) / Step;
      for (int i = 0; i <= Count; ++i) {
        const int X = Horz ? DestRect.left + i * Step : DestRect.left;
        const int Y = Horz ? DestRect.top : DestRect.top + i * Step;
        // Copies stop at the bitmap's right or bottom edge, not at DestRect's.
        if (X >= W || Y >= H) break;
        C->Draw(X, Y, &Strip);
      }
      break;
    }
  }
}
