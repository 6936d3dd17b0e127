#include "skin/foundation/SkinImages.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "skin/foundation/SkinDrawUtils.h"

namespace {

bool Usable(TBitmap* Bitmap) { return Bitmap && !Bitmap->Empty(); }

// A one-to-one copy of a patch of Picture in Temp, sized to it. Temp stays empty when Source is
// empty or inverted.
void CopyToTemp(TBitmap& Temp, TBitmap* Picture, const TRect& Source)
{
  if (RectWidth(Source) <= 0 || RectHeight(Source) <= 0) return;
  Temp.SetSize(RectWidth(Source), RectHeight(Source));
  SkinPatches::CopyPatch(Temp.GetCanvas(), TRect{0, 0, RectWidth(Source), RectHeight(Source)}, Picture, Source);
}

// The centre of a nine-slice image: Source (picture coordinates) laid into Dest, tiled or, with
// StretchEffect, stretched by StretchType. ClientClip is the clip rectangle of the stretched
// strips of StretchType 2 (StretchType 1 clips at Dest).
void LayCentre(TBitmap* Target, TBitmap* Picture, const TRect& Source, const TRect& Dest, const TRect& ClientClip,
               bool StretchEffect, TskStretchType StretchType)
{
  TCanvas* Canvas = Target->GetCanvas();
  const int W = Target->GetWidth();
  const int H = Target->GetHeight();
  if (!StretchEffect) {
    SkinPatches::Tile2D(Canvas, Picture, Source, Dest, W, H);
    return;
  }
  const int DW = RectWidth(Dest);
  const int DH = RectHeight(Dest);
  if (DW <= 0 || DH <= 0) return;
  if (StretchType == stFull) {
    SkinPatches::StretchPatch(Canvas, Dest, Picture, Source);
    return;
  }
  TBitmap Patch;
  CopyToTemp(Patch, Picture, Source);
  if (Patch.Empty()) return;
  const int CW = Patch.GetWidth();
  const int CH = Patch.GetHeight();
  switch (StretchType) {
    case stFull:
      break;
    case stHorz:
    case stVert: {
      const bool Horz = StretchType == stHorz;
      const TRect Clip = Horz ? Dest : ClientClip;
      TBitmap Strip;
      Strip.SetSize(Horz ? CW : DW, Horz ? DH : CH);
      Strip.GetCanvas()->StretchDraw(TRect{0, 0, Strip.GetWidth(), Strip.GetHeight()}, &Patch);
      HDC DC = Canvas->GetHandle();
      const int Saved = SaveDC(DC);
      IntersectClipRect(DC, Clip.left, Clip.top, Clip.right, Clip.bottom);
      const int Step = Horz ? CW : CH;
      const int Count = (Horz ? DW : DH) / Step;
      for (int i = 0; i <= Count; ++i) {
        const int X = Horz ? Dest.left + i * Step : Dest.left;
        const int Y = Horz ? Dest.top : Dest.top + i * Step;
        if (X >= W || Y >= H) break;
        Canvas->Draw(X, Y, &Strip);
      }
      RestoreDC(DC, Saved);
      break;
    }
  }
}

enum class TNineSliceKind { Full, LeftAnchored };

void BuildNineSlice(TNineSliceKind Kind, TPoint LT, TPoint RT, TPoint LB, TPoint RB, const TRect& CR, TPoint NLT,
                    TPoint NRT, TPoint NLB, TPoint NRB, const TRect& NCR, TBitmap* Target, TBitmap* Picture,
                    const TRect& SkinRect, int W, int H, bool DrawClient, bool LeftStretch, bool TopStretch,
                    bool RightStretch, bool BottomStretch, bool StretchEffect, TskStretchType StretchType)
{
  using namespace SkinPatches;
  if (!Target) return;
  Target->SetSize(W, H);
  if (RB.x == LT.x || RB.y == LT.y || !Usable(Picture) || Target->Empty()) return;
  const bool Alt = Kind == TNineSliceKind::LeftAnchored;
  W = Target->GetWidth();
  H = Target->GetHeight();
  TCanvas* C = Target->GetCanvas();
  const int sx = SkinRect.left;
  const int sy = SkinRect.top;
  const int SW = RectWidth(SkinRect);
  const int SH = RectHeight(SkinRect);

  // Top band.
  {
    const TRect S{sx + LT.x, sy, sx + RT.x, sy + CR.top};
    const int End = Alt ? W : NRT.x;
    if (TopStretch)
      StretchPatch(C, TRect{NLT.x, 0, End, NCR.top}, Picture, S);
    else
      TileHorz(C, Picture, S, RT.x - LT.x, NLT.x, End, 0, NCR.top, W);
  }
  // Bottom band.
  {
    const TRect S{sx + LB.x, sy + CR.bottom, sx + RB.x, sy + SH};
    const int End = Alt ? W : NRB.x;
    if (BottomStretch)
      StretchPatch(C, TRect{NLB.x, NCR.bottom, End, H}, Picture, S);
    else
      TileHorz(C, Picture, S, RB.x - LB.x, NLB.x, End, NCR.bottom, H, W);
  }
  // Left band; a tiled one takes as many source columns as the target band is wide.
  if (LeftStretch)
    StretchPatch(C, TRect{0, NLT.y, NCR.left, NLB.y}, Picture, TRect{sx, sy + LT.y, sx + CR.left, sy + LB.y});
  else
    TileVert(C, Picture, TRect{sx, sy + LT.y, sx + NCR.left, sy + LB.y}, LB.y - LT.y, NLT.y, NLB.y, 0, NCR.left, H);
  // Right band.
  if (!Alt) {
    const TRect S{sx + CR.right, sy + RT.y, sx + SW, sy + RB.y};
    if (RightStretch)
      StretchPatch(C, TRect{NCR.right, NRT.y, W, NRB.y}, Picture, S);
    else
      TileVert(C, Picture, S, RB.y - RT.y, NRT.y, NRB.y, NCR.right, W, H);
  }
  // Fixed corner patches, over the bands.
  CopyPatch(C, TRect{0, 0, NLT.x, NCR.top}, Picture, TRect{sx, sy, sx + LT.x, sy + CR.top});
  CopyPatch(C, TRect{0, NCR.top, NCR.left, NLT.y}, Picture, TRect{sx, sy + CR.top, sx + CR.left, sy + LT.y});
  if (!Alt) {
    CopyPatch(C, TRect{NRT.x, 0, W, NCR.top}, Picture, TRect{sx + RT.x, sy, sx + SW, sy + CR.top});
    CopyPatch(C, TRect{NCR.right, NCR.top, W, NRT.y}, Picture,
              TRect{sx + CR.right, sy + CR.top, sx + SW, sy + RT.y});
  }
  CopyPatch(C, TRect{0, NLB.y, NCR.left, H}, Picture, TRect{sx, sy + LB.y, sx + CR.left, sy + SH});
  CopyPatch(C, TRect{NCR.left, NCR.bottom, NLB.x, H}, Picture,
            TRect{sx + CR.left, sy + CR.bottom, sx + LB.x, sy + SH});
  if (!Alt) {
    CopyPatch(C, TRect{NRB.x, NCR.bottom, W, H}, Picture, TRect{sx + RB.x, sy + CR.bottom, sx + SW, sy + SH});
    CopyPatch(C, TRect{NCR.right, NRB.y, W, NCR.bottom}, Picture,
              TRect{sx + CR.right, sy + RB.y, sx + SW, sy + CR.bottom});
  }
  // Centre.
  if (DrawClient) {
    const TRect Source{sx + CR.left, sy + CR.top, sx + CR.right, sy + CR.bottom};
    const TRect Dest = Alt ? TRect{NCR.left, NCR.top, W, NCR.bottom} : NCR;
    LayCentre(Target, Picture, Source, Dest, NCR, StretchEffect, StretchType);
  }
}

}  // namespace

namespace SkinPatches {

void CopyPatch(TCanvas* Canvas, const TRect& Dest, TBitmap* Picture, const TRect& Source)
{
  // Inverted rectangles come only from geometry that does not fit the target; a mirrored copy
  // of the patch would be drawn over its neighbours.
  if (RectWidth(Dest) <= 0 || RectHeight(Dest) <= 0 || RectWidth(Source) <= 0 || RectHeight(Source) <= 0) return;
  Canvas->CopyRect(Dest, Picture->GetCanvas(), Source);
}

void StretchPatch(TCanvas* Canvas, const TRect& Dest, TBitmap* Picture, const TRect& Source)
{
  if (RectWidth(Dest) <= 0 || RectHeight(Dest) <= 0) return;
  if (RectWidth(Source) <= 0 || RectHeight(Source) <= 0) return;
  if (Source.left >= 0 && Source.top >= 0 && Source.right <= Picture->GetWidth() &&
      Source.bottom <= Picture->GetHeight()) {
    // A patch wholly inside the picture: stretching it straight from the picture gives the
    // same pixels as stretching a one-to-one copy of it, without the copy.
    HDC DC = Canvas->GetHandle();
    const int OldMode = SetStretchBltMode(DC, COLORONCOLOR);
    StretchBlt(DC, Dest.left, Dest.top, RectWidth(Dest), RectHeight(Dest), Picture->GetCanvas()->GetHandle(),
               Source.left, Source.top, RectWidth(Source), RectHeight(Source), Canvas->GetCopyMode());
    SetStretchBltMode(DC, OldMode);
    return;
  }
  // Areas outside the picture are black in the copy, and stretch as such.
  TBitmap Patch;
  CopyToTemp(Patch, Picture, Source);
  if (!Patch.Empty()) Canvas->StretchDraw(Dest, &Patch);
}

namespace {

// The copies of a one-dimensional tiling: for each, where it starts along the run, how long the
// destination is and how long the source is.
template <class F>
void ForEachTile(int SourceLength, int Step, int Start, int End, int Limit, F Copy)
{
  if (Step <= 0) return;
  const long long Count = (static_cast<long long>(End) - Start) / Step;
  if (Count < 0) return;
  // Copies that end left of (or above) the target's origin are invisible: start at the first
  // one that reaches it.
  const long long First = Start < 0 ? -static_cast<long long>(Start) / Step : 0;
  for (long long i = First; i <= Count; ++i) {
    const long long Pos = Start + i * Step;
    if (Pos >= End || Pos >= Limit) break;
    const int Cut = static_cast<int>(std::max(0LL, Pos + Step - End));
    const int SourceLen = SourceLength - Cut;
    if (SourceLen <= 0) continue;
    Copy(static_cast<int>(Pos), Step - Cut, SourceLen);
  }
}

}  // namespace

void TileHorz(TCanvas* Canvas, TBitmap* Picture, const TRect& Source, int Step, int Start, int End, int Top,
              int Bottom, int Limit)
{
  ForEachTile(RectWidth(Source), Step, Start, End, Limit, [&](int Pos, int Len, int SourceLen) {
    CopyPatch(Canvas, TRect{Pos, Top, Pos + Len, Bottom}, Picture,
              TRect{Source.left, Source.top, Source.left + SourceLen, Source.bottom});
  });
}

void TileVert(TCanvas* Canvas, TBitmap* Picture, const TRect& Source, int Step, int Start, int End, int Left,
              int Right, int Limit)
{
  ForEachTile(RectHeight(Source), Step, Start, End, Limit, [&](int Pos, int Len, int SourceLen) {
    CopyPatch(Canvas, TRect{Left, Pos, Right, Pos + Len}, Picture,
              TRect{Source.left, Source.top, Source.right, Source.top + SourceLen});
  });
}

void Tile2D(TCanvas* Canvas, TBitmap* Picture, const TRect& Source, const TRect& Dest, int LimitX, int LimitY)
{
  const int CW = RectWidth(Source);
  const int CH = RectHeight(Source);
  if (CW <= 0 || CH <= 0) return;
  if (RectWidth(Dest) / CW < 0 || RectHeight(Dest) / CH < 0) return;
  ForEachTile(CH, CH, Dest.top, Dest.bottom, LimitY, [&](int Y, int RowLen, int SourceRows) {
    ForEachTile(CW, CW, Dest.left, Dest.right, LimitX, [&](int X, int ColLen, int SourceCols) {
      CopyPatch(Canvas, TRect{X, Y, X + ColLen, Y + RowLen}, Picture,
                TRect{Source.left, Source.top, Source.left + SourceCols, Source.top + SourceRows});
    });
  });
}

}  // namespace SkinPatches

namespace {

// Lays the patches of a frame band onto a canvas, shifted by (OX, OY) from band coordinates.
class TBandPainter {
public:
  TBandPainter(TCanvas* Canvas, TBitmap* Picture, int OX, int OY) : C(Canvas), P(Picture), X(OX), Y(OY) {}
  void Copy(const TRect& Dest, const TRect& Source) { SkinPatches::CopyPatch(C, Shift(Dest), P, Source); }
  void Stretch(const TRect& Dest, const TRect& Source) { SkinPatches::StretchPatch(C, Shift(Dest), P, Source); }
  void TileHorz(const TRect& Source, int Step, int End, int Bottom)
  {
    SkinPatches::TileHorz(C, P, Source, Step, X, X + End, Y, Y + Bottom, X + End);
  }
  void TileVert(const TRect& Source, int Step, int End, int Right)
  {
    SkinPatches::TileVert(C, P, Source, Step, Y, Y + End, X, X + Right, Y + End);
  }

private:
  TRect Shift(const TRect& R) const { return TRect{R.left + X, R.top + Y, R.right + X, R.bottom + Y}; }
  TCanvas* C;
  TBitmap* P;
  int X, Y;
};

// Looks at the patches of a frame band of BW x BH instead of laying them: Ok stays true while
// every patch that would be drawn is a one-to-one copy or a stretch of pixels inside the
// picture onto pixels inside the band. Such a band laid straight onto a canvas over a black
// rectangle gives the pixels of the band bitmap drawn there.
class TBandChecker {
public:
  TBandChecker(TBitmap* Picture, int BW, int BH) : PW(Picture->GetWidth()), PH(Picture->GetHeight()), W(BW), H(BH) {}
  void Copy(const TRect& Dest, const TRect& Source)
  {
    if (!Drawn(Dest, Source))
      return;
    if (RectWidth(Dest) != RectWidth(Source) || RectHeight(Dest) != RectHeight(Source))
      Ok = false; // scaled with the target's stretch mode
    Check(Dest, Source);
    Note(Dest);
  }
  void Stretch(const TRect& Dest, const TRect& Source)
  {
    if (!Drawn(Dest, Source))
      return;
    Check(Dest, Source);
    Note(Dest);
  }
  // Tiles start at the band's origin and stop at its end: only their source counts. Copies as
  // wide as their step follow each other without a gap.
  void TileHorz(const TRect& Source, int Step, int End, int Bottom)
  {
    if (Step > 0 && End > 0) {
      Copy(TRect{0, 0, std::min(Step, End), Bottom}, TRect{Source.left, Source.top, Source.left + std::min(Step, End), Source.bottom});
      if (Step == RectWidth(Source) && RectHeight(Source) > 0) Note(TRect{0, 0, End, Bottom});
    }
  }
  void TileVert(const TRect& Source, int Step, int End, int Right)
  {
    if (Step > 0 && End > 0) {
      Copy(TRect{0, 0, Right, std::min(Step, End)}, TRect{Source.left, Source.top, Source.right, Source.top + std::min(Step, End)});
      if (Step == RectHeight(Source) && RectWidth(Source) > 0) Note(TRect{0, 0, Right, End});
    }
  }
  // Whether the patches drawn cover every pixel of the band (known only from patches that run
  // across the band's whole width or height).
  bool Covered() const { return Spans(XSpans, W) || Spans(YSpans, H); }
  bool Ok = true;

private:
  void Note(const TRect& R)
  {
    if (R.top <= 0 && R.bottom >= H) XSpans.emplace_back(R.left, R.right);
    if (R.left <= 0 && R.right >= W) YSpans.emplace_back(R.top, R.bottom);
  }
  static bool Spans(std::vector<std::pair<int, int>> Runs, int Length)
  {
    std::sort(Runs.begin(), Runs.end());
    int Reached = 0;
    for (const auto& R : Runs) {
      if (R.first > Reached) break;
      Reached = std::max(Reached, R.second);
    }
    return Reached >= Length;
  }
  std::vector<std::pair<int, int>> XSpans, YSpans;
  static bool Drawn(const TRect& Dest, const TRect& Source)
  {
    return RectWidth(Dest) > 0 && RectHeight(Dest) > 0 && RectWidth(Source) > 0 && RectHeight(Source) > 0;
  }
  void Check(const TRect& Dest, const TRect& Source)
  {
    if (Dest.left < 0 || Dest.top < 0 || Dest.right > W || Dest.bottom > H || Source.left < 0 || Source.top < 0 ||
        Source.right > PW || Source.bottom > PH)
      Ok = false;
  }
  int PW, PH, W, H;
};

// One horizontal frame band (top or bottom) of W x BH: source rows SrcTop..SrcTop + BH, growing
// middle MidL..MidR (relative to SkinRect), laid at NMidL..NMidR.
template <class TSink>
void LayHorzEdge(TSink& Sink, const TRect& SkinRect, int SrcTop, int BH, int MidL, int MidR, int NMidL, int NMidR,
                 int W, bool Stretch)
{
  const int sx = SkinRect.left;
  const TRect Middle{sx + MidL, SrcTop, sx + MidR, SrcTop + BH};
  if (Stretch)
    Sink.Stretch(TRect{NMidL, 0, NMidR, BH}, Middle);
  else
    Sink.TileHorz(Middle, MidR - MidL, W, BH);
  Sink.Copy(TRect{0, 0, NMidL, BH}, TRect{sx, SrcTop, sx + MidL, SrcTop + BH});
  Sink.Copy(TRect{NMidR, 0, W, BH}, TRect{sx + MidR, SrcTop, SkinRect.right, SrcTop + BH});
}

// One vertical frame band (left or right) of BW x BH: source columns SrcL..SrcR, row 0 at the
// client top; MidT..MidB is the growing middle (relative to SkinRect), CTop and CBottom the
// client rectangle's top and bottom.
template <class TSink>
void LayVertEdge(TSink& Sink, const TRect& SkinRect, int SrcL, int SrcR, int BW, int BH, int MidT, int MidB, int CTop,
                 int CBottom, bool Stretch)
{
  const int sy = SkinRect.top;
  const int Upper = MidT - CTop;
  const int Lower = CBottom - MidB;
  const TRect Middle{SrcL, sy + MidT, SrcR, sy + MidB};
  if (Stretch)
    Sink.Stretch(TRect{0, Upper, BW, BH - Lower}, Middle);
  else
    Sink.TileVert(Middle, MidB - MidT, BH, BW);
  if (Upper > 0) Sink.Copy(TRect{0, 0, BW, Upper}, TRect{SrcL, sy + CTop, SrcR, sy + MidT});
  if (Lower > 0) Sink.Copy(TRect{0, BH - Lower, BW, BH}, TRect{SrcL, sy + MidB, SrcR, sy + CBottom});
}

// Sizes Band to BW x BH for the patches Lay lays: a band whose patches copy pixels of a 24- or
// 32-bit picture onto every pixel of it is not cleared first.
template <class TLay>
void SizeBand(TBitmap* Band, TBitmap* Picture, int BW, int BH, TLay Lay)
{
  bool Covered = false;
  if (Usable(Picture) && BW > 0 && BH > 0 && (Picture->GetBitCount() == 24 || Picture->GetBitCount() == 32) &&
      (Band->GetPixelFormat() == pfDevice || Band->GetPixelFormat() == pf24bit ||
       Band->GetPixelFormat() == pf32bit) &&
      Band->GetCanvas()->GetCopyMode() == cmSrcCopy) {
    TBandChecker Check(Picture, BW, BH);
    Lay(Check);
    Covered = Check.Ok && Check.Covered();
  }
  if (Covered)
    Band->SetSizeForOverwrite(BW, BH);
  else
    Band->SetSize(BW, BH);
}

void BuildHorzEdge(TBitmap* Band, TBitmap* Picture, const TRect& SkinRect, int SrcTop, int BH, int MidL, int MidR,
                   int NMidL, int NMidR, int W, bool Stretch)
{
  auto Lay = [&](auto& Sink) { LayHorzEdge(Sink, SkinRect, SrcTop, BH, MidL, MidR, NMidL, NMidR, W, Stretch); };
  SizeBand(Band, Picture, W, BH, Lay);
  if (!Usable(Picture)) return;
  TBandPainter Painter(Band->GetCanvas(), Picture, 0, 0);
  Lay(Painter);
}

void BuildVertEdge(TBitmap* Band, TBitmap* Picture, const TRect& SkinRect, int SrcL, int SrcR, int BW, int BH,
                   int MidT, int MidB, int CTop, int CBottom, bool Stretch)
{
  auto Lay = [&](auto& Sink) { LayVertEdge(Sink, SkinRect, SrcL, SrcR, BW, BH, MidT, MidB, CTop, CBottom, Stretch); };
  SizeBand(Band, Picture, BW, BH, Lay);
  if (!Usable(Picture)) return;
  TBandPainter Painter(Band->GetCanvas(), Picture, 0, 0);
  Lay(Painter);
}

}  // namespace

void BuildNineSliceBitmap(TPoint LT, TPoint RT, TPoint LB, TPoint RB, const TRect& CR, TPoint NLT, TPoint NRT,
                          TPoint NLB, TPoint NRB, const TRect& NCR, TBitmap* Target, TBitmap* Picture,
                          const TRect& SkinRect, int W, int H, bool DrawClient, bool LeftStretch, bool TopStretch,
                          bool RightStretch, bool BottomStretch, bool StretchEffect, TskStretchType StretchType)
{
  BuildNineSlice(TNineSliceKind::Full, LT, RT, LB, RB, CR, NLT, NRT, NLB, NRB, NCR, Target, Picture, SkinRect, W, H,
                 DrawClient, LeftStretch, TopStretch, RightStretch, BottomStretch, StretchEffect, StretchType);
}

void BuildNineSliceBitmapStretched(TPoint LT, TPoint RT, TPoint LB, TPoint RB, const TRect& CR, TPoint NLT,
                                   TPoint NRT, TPoint NLB, TPoint NRB, const TRect& NCR, TBitmap* Target,
                                   TBitmap* Picture, const TRect& SkinRect, int W, int H, bool DrawClient,
                                   bool LeftStretch, bool TopStretch, bool RightStretch, bool BottomStretch,
                                   bool StretchEffect, TskStretchType StretchType)
{
  BuildNineSlice(TNineSliceKind::Full, LT, RT, LB, RB, CR, NLT, NRT, NLB, NRB, NCR, Target, Picture, SkinRect, W, H,
                 DrawClient, LeftStretch, TopStretch, RightStretch, BottomStretch, StretchEffect, StretchType);
}

void BuildNineSliceBitmapAlt(TPoint LT, TPoint RT, TPoint LB, TPoint RB, const TRect& CR, TPoint NLT, TPoint NRT,
                             TPoint NLB, TPoint NRB, const TRect& NCR, TBitmap* Target, TBitmap* Picture,
                             const TRect& SkinRect, int W, int H, bool DrawClient, bool LeftStretch,
                             bool TopStretch, bool RightStretch, bool BottomStretch, bool StretchEffect,
                             TskStretchType StretchType)
{
  BuildNineSlice(TNineSliceKind::LeftAnchored, LT, RT, LB, RB, CR, NLT, NRT, NLB, NRB, NCR, Target, Picture,
                 SkinRect, W, H, DrawClient, LeftStretch, TopStretch, RightStretch, BottomStretch, StretchEffect,
                 StretchType);
}

void BuildSkinBitmap(TBitmap* Target, TBitmap* Picture, const TRect& SkinRect, const TRect& CR, bool DrawClient)
{
  if (!Target) return;
  const int W = Target->GetWidth();
  const int H = Target->GetHeight();
  const TRect NCR{CR.left, CR.top, CR.right + W - RectWidth(SkinRect), CR.bottom + H - RectHeight(SkinRect)};
  BuildNineSliceBitmap(TPoint{CR.left, CR.top}, TPoint{CR.right, CR.top}, TPoint{CR.left, CR.bottom},
                       TPoint{CR.right, CR.bottom}, CR, TPoint{NCR.left, NCR.top}, TPoint{NCR.right, NCR.top},
                       TPoint{NCR.left, NCR.bottom}, TPoint{NCR.right, NCR.bottom}, NCR, Target, Picture, SkinRect, W,
                       H, DrawClient, true, true, true, true, true, stFull);
}

void BuildFrameEdgeBitmaps(TPoint LT, TPoint RT, TPoint LB, TPoint RB, const TRect& CR, TPoint NLT, TPoint NRT,
                           TPoint NLB, TPoint NRB, const TRect& NCR, TBitmap* LeftBitmap, TBitmap* TopBitmap,
                           TBitmap* RightBitmap, TBitmap* BottomBitmap, TBitmap* Picture, const TRect& SkinRect,
                           int W, int H, bool LeftStretch, bool TopStretch, bool RightStretch, bool BottomStretch)
{
  const int sx = SkinRect.left;
  const int sy = SkinRect.top;
  if (TopBitmap && W > 0 && NCR.top > 0 && RT.x - LT.x > 0)
    BuildHorzEdge(TopBitmap, Picture, SkinRect, sy, NCR.top, LT.x, RT.x, NLT.x, NRT.x, W, TopStretch);
  const int BH = H - NCR.bottom;
  if (BottomBitmap && W > 0 && BH > 0 && RB.x - LB.x > 0)
    BuildHorzEdge(BottomBitmap, Picture, SkinRect, SkinRect.bottom - BH, BH, LB.x, RB.x, NLB.x, NRB.x, W,
                  BottomStretch);
  const int Bands = (TopBitmap ? TopBitmap->GetHeight() : 0) + (BottomBitmap ? BottomBitmap->GetHeight() : 0);
  const int SideH = H - Bands;
  if (LeftBitmap && NCR.left > 0 && SideH > 0 && LB.y - LT.y > 0)
    BuildVertEdge(LeftBitmap, Picture, SkinRect, sx, sx + NCR.left, NCR.left, SideH, LT.y, LB.y, CR.top, CR.bottom,
                  LeftStretch);
  const int RW = W - NCR.right;
  if (RightBitmap && RW >= 1 && SideH >= 1 && RB.y - RT.y >= 1)
    BuildVertEdge(RightBitmap, Picture, SkinRect, sx + CR.right, SkinRect.right, RW, SideH, RT.y, RB.y, CR.top,
                  CR.bottom, RightStretch);
}

namespace {

// Paints R of Canvas black as a fresh bitmap's pixels are, whatever the canvas's brush and mix.
void FillBlack(TCanvas* Canvas, const TRect& R)
{
  HDC DC = Canvas->GetHandle();
  HGDIOBJ Old = SelectObject(DC, GetStockObject(BLACK_BRUSH));
  PatBlt(DC, R.left, R.top, RectWidth(R), RectHeight(R), PATCOPY);
  SelectObject(DC, Old);
}

}  // namespace

bool PaintFrameTopEdge(TCanvas* Canvas, TPoint LT, TPoint RT, TPoint NLT, TPoint NRT, const TRect& NCR,
                       TBitmap* Picture, const TRect& SkinRect, int W, bool TopStretch, int& Height)
{
  Height = 0;
  if (!Canvas || !Usable(Picture) || Canvas->GetCopyMode() != cmSrcCopy) return false;
  // The band is a 32-bit bitmap: from a 24- or 32-bit picture it holds its pixels as they are.
  if (Picture->GetBitCount() != 24 && Picture->GetBitCount() != 32) return false;
  // The same band and size as BuildFrameEdgeBitmaps gives a fresh bitmap.
  const int BH = NCR.top;
  if (W <= 0 || BH <= 0 || RT.x - LT.x <= 0) return true;
  auto LayTop = [&](auto& Sink) {
    LayHorzEdge(Sink, SkinRect, SkinRect.top, BH, LT.x, RT.x, NLT.x, NRT.x, W, TopStretch);
  };
  TBandChecker Check(Picture, W, BH);
  LayTop(Check);
  if (!Check.Ok) return false;
  if (!Check.Covered()) FillBlack(Canvas, TRect{0, 0, W, BH});
  TBandPainter Paint(Canvas, Picture, 0, 0);
  LayTop(Paint);
  Height = BH;
  return true;
}

bool PaintFrameEdges(TCanvas* Canvas, int TopHeight, int SideTop, TPoint LT, TPoint RT, TPoint LB, TPoint RB,
                     const TRect& CR, TPoint NLB, TPoint NRB, const TRect& NCR, TBitmap* Picture,
                     const TRect& SkinRect, int W, int H, bool LeftStretch, bool RightStretch, bool BottomStretch)
{
  return PaintFrameEdges(Canvas, feLeftBand | feRightBand | feBottomBand, TopHeight, SideTop, LT, RT, LB, RB, CR, NLB,
                         NRB, NCR, Picture, SkinRect, W, H, LeftStretch, RightStretch, BottomStretch);
}

bool PaintFrameEdges(TCanvas* Canvas, unsigned Bands, int TopHeight, int SideTop, TPoint LT, TPoint RT, TPoint LB,
                     TPoint RB, const TRect& CR, TPoint NLB, TPoint NRB, const TRect& NCR, TBitmap* Picture,
                     const TRect& SkinRect, int W, int H, bool LeftStretch, bool RightStretch, bool BottomStretch)
{
  if (!Canvas || !Usable(Picture) || Canvas->GetCopyMode() != cmSrcCopy) return false;
  // The bands are 32-bit bitmaps: from a 24- or 32-bit picture they hold its pixels as they are.
  if (Picture->GetBitCount() != 24 && Picture->GetBitCount() != 32) return false;
  const int sx = SkinRect.left;
  // The same bands and sizes as BuildFrameEdgeBitmaps gives fresh bitmaps.
  const int BH = H - NCR.bottom;
  const bool Bottom = W > 0 && BH > 0 && RB.x - LB.x > 0;
  const int SideH = H - TopHeight - (Bottom ? BH : 0);
  const bool Left = (Bands & feLeftBand) && NCR.left > 0 && SideH > 0 && LB.y - LT.y > 0;
  const int RW = W - NCR.right;
  const bool Right = (Bands & feRightBand) && RW >= 1 && SideH >= 1 && RB.y - RT.y >= 1;
  auto LayLeft = [&](auto& Sink) {
    LayVertEdge(Sink, SkinRect, sx, sx + NCR.left, NCR.left, SideH, LT.y, LB.y, CR.top, CR.bottom, LeftStretch);
  };
  auto LayRight = [&](auto& Sink) {
    LayVertEdge(Sink, SkinRect, sx + CR.right, SkinRect.right, RW, SideH, RT.y, RB.y, CR.top, CR.bottom,
                RightStretch);
  };
  auto LayBottom = [&](auto& Sink) {
    LayHorzEdge(Sink, SkinRect, SkinRect.bottom - BH, BH, LB.x, RB.x, NLB.x, NRB.x, W, BottomStretch);
  };
  // Tiles laid from a band origin left of or above the canvas's would start further on.
  if ((Left || Right) && SideTop < 0) return false;
  if ((Right && W - RW < 0) || (Bottom && (Bands & feBottomBand) && H - BH < 0)) return false;
  // The black underlay is needed only where the patches leave pixels of a band uncovered.
  bool LeftCovered = false, RightCovered = false, BottomCovered = false;
  if (Left) {
    TBandChecker Check(Picture, NCR.left, SideH);
    LayLeft(Check);
    if (!Check.Ok) return false;
    LeftCovered = Check.Covered();
  }
  if (Right) {
    TBandChecker Check(Picture, RW, SideH);
    LayRight(Check);
    if (!Check.Ok) return false;
    RightCovered = Check.Covered();
  }
  if (Bottom && (Bands & feBottomBand)) {
    TBandChecker Check(Picture, W, BH);
    LayBottom(Check);
    if (!Check.Ok) return false;
    BottomCovered = Check.Covered();
  }
  // In the order the bitmaps are drawn: left, right, bottom.
  if (Left) {
    if (!LeftCovered) FillBlack(Canvas, TRect{0, SideTop, NCR.left, SideTop + SideH});
    TBandPainter Paint(Canvas, Picture, 0, SideTop);
    LayLeft(Paint);
  }
  if (Right) {
    if (!RightCovered) FillBlack(Canvas, TRect{W - RW, SideTop, W, SideTop + SideH});
    TBandPainter Paint(Canvas, Picture, W - RW, SideTop);
    LayRight(Paint);
  }
  if (Bottom && (Bands & feBottomBand)) {
    if (!BottomCovered) FillBlack(Canvas, TRect{0, H - BH, W, H});
    TBandPainter Paint(Canvas, Picture, 0, H - BH);
    LayBottom(Paint);
  }
  return true;
}

bool PaintHorzSkinStrip(TCanvas* Canvas, int X, int Y, int LeftOffset, int RightOffset, TBitmap* Picture,
                        const TRect& SkinRect, int W, bool Stretch)
{
  if (!Canvas || !Usable(Picture) || Canvas->GetCopyMode() != cmSrcCopy) return false;
  // The strip is a 32-bit bitmap: from a 24- or 32-bit picture it holds its pixels as they are.
  if (Picture->GetBitCount() != 24 && Picture->GetBitCount() != 32) return false;
  const int sx = SkinRect.left, sy = SkinRect.top;
  const int SW = RectWidth(SkinRect), SH = RectHeight(SkinRect);
  if (W <= 0 || SW <= 0 || SH <= 0) return false;
  if (sx < 0 || sy < 0 || SkinRect.right > Picture->GetWidth() || SkinRect.bottom > Picture->GetHeight()) return false;
  // Every patch is then a one-to-one copy or a stretch of pixels of the skin rectangle onto
  // pixels of the strip: the ends side by side, the middle between them. Anything else (ends
  // that overlap or reach past the strip) is left to the bitmap, which cuts them at its edges.
  if (LeftOffset < 0 || RightOffset < 0 || LeftOffset + RightOffset > W || LeftOffset + RightOffset > SW) return false;
  using namespace SkinPatches;
  // The ends and the middle cover the strip unless the middle has no width in the skin.
  if (LeftOffset + RightOffset < W && LeftOffset + RightOffset == SW) FillBlack(Canvas, TRect{X, Y, X + W, Y + SH});
  // In the order the strip is built: the ends, then the middle.
  if (LeftOffset != 0)
    CopyPatch(Canvas, TRect{X, Y, X + LeftOffset, Y + SH}, Picture, TRect{sx, sy, sx + LeftOffset, sy + SH});
  if (RightOffset != 0)
    CopyPatch(Canvas, TRect{X + W - RightOffset, Y, X + W, Y + SH}, Picture,
              TRect{sx + SW - RightOffset, sy, sx + SW, sy + SH});
  const TRect Middle{sx + LeftOffset, sy, sx + SW - RightOffset, sy + SH};
  const int Step = RectWidth(Middle) == 0 ? 1 : RectWidth(Middle);
  if (Stretch)
    StretchPatch(Canvas, TRect{X + LeftOffset, Y, X + W - RightOffset, Y + SH}, Picture, Middle);
  else
    TileHorz(Canvas, Picture, Middle, Step, X + LeftOffset, X + W - RightOffset, Y, Y + SH, X + W);
  return true;
}
