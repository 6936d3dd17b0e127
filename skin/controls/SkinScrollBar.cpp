/*
 * A skinned scroll bar that holds Min, Max, PageSize and Position, lays out two buttons, a track
 * and a thumb, and turns presses, drags, keys and the wheel into position changes. Without a skin
 * record (FIndex == -1) LayoutItems uses fixed default sizes and the bar paints a plain look. With
 * one, GetSkinData copies the record into FLook, and LayoutItems stretches those rectangles by
 * however much the control outgrows the skin. The item rectangles depend on size and position, so
 * LayoutItems runs before each hit test and each paint. Held buttons and track presses step the
 * position through FRepeat, whose timer ticks reach RepeatStep by way of Dispatch.
 */
#include "skin/controls/SkinScrollBar.h"

#include <algorithm>

#include "platform/rtl/MathUtils.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinEffectBmp.h"
#include "skin/foundation/SkinGlyphs.h"
#include "skin/foundation/SkinStripImages.h"

namespace {

// Side length of each default button along the axis, and the smallest default thumb length.
constexpr int DefaultButtonSize = 17;
constexpr int DefaultThumbLength = 16;

// An empty rectangle (no width or no height) of a record falls back to another one.
TRect Or(const TRect& R, const TRect& Fallback) { return RectWidth(R) <= 0 || RectHeight(R) <= 0 ? Fallback : R; }

bool EmptyRect(const TRect& R) { return RectWidth(R) <= 0 || RectHeight(R) <= 0; }

int AxisStart(const TRect& R, bool Horz) { return Horz ? R.left : R.top; }
int AxisEnd(const TRect& R, bool Horz) { return Horz ? R.right : R.bottom; }

}  // namespace

TskSkinScrollBar::TskSkinScrollBar(TComponent* AOwner)
    : TskSkinCustomControl(AOwner), FRepeat(this, FirstRepeatDelay, RepeatInterval, RepeatInterval, RepeatTimerId)
{
  // csCaptureMouse keeps mouse messages coming while a button or the thumb is held and the pointer
  // leaves the control.
  SetControlStyle(GetControlStyle() | csCaptureMouse | csOpaque);
  SetTabStop(false);
  SetSkinDataName("hscrollbar");
  SetDefaultHeight(19);
  SetDefaultWidth(0);
  // Starts as a horizontal bar, 200 by 19.
  SetBounds(GetLeft(), GetTop(), 200, 19);
}

// Stops the repeat timer so no tick arrives after the control is gone.
TskSkinScrollBar::~TskSkinScrollBar() { FRepeat.Stop(); }

// --- position and range ----------------------------------------------------------------------

int TskSkinScrollBar::UpperPosition() const
{
  // With a page, the last page must still fit: Min 0, Max 99, PageSize 10 give 90. The result
  // never drops below FMin, even when the page covers the whole range.
  const int upper = FPageSize > 0 ? FMax - FPageSize + 1 : FMax;
  return std::max(FMin, upper);
}

int TskSkinScrollBar::ClampPosition(int Value) const
{
  if (Value < FMin)
    return FMin;
  return std::min(Value, UpperPosition());
}

// Clamps to Min..UpperPosition, does nothing when the value is unchanged, and raises OnChange only
// for a real change.
void TskSkinScrollBar::SetPosition(int Value)
{
  const int v = ClampPosition(Value);
  if (v == FPosition)
    return;
  FPosition = v;
  Repaint();
  if (OnChange)
    OnChange(this);
}

// Same as SetPosition but raises no OnChange.
void TskSkinScrollBar::SetPositionSilent(int Value)
{
  const int v = ClampPosition(Value);
  if (v == FPosition)
    return;
  FPosition = v;
  Repaint();
}

// Sets the whole range in one step. A negative page size counts as 0, and the position is clamped
// against the new range.
void TskSkinScrollBar::SetRange(int AMin, int AMax, int APosition, int APageSize)
{
  FMin = AMin;
  FMax = AMax;
  FPageSize = std::max(0, APageSize);
  FPosition = ClampPosition(APosition);
  Repaint();
}

// SetMin and SetMax do not order Min against Max; UpperPosition then keeps the position at FMin.
void TskSkinScrollBar::SetMin(int Value)
{
  FMin = Value;
  FPosition = ClampPosition(FPosition);
  Repaint();
}

void TskSkinScrollBar::SetMax(int Value)
{
  FMax = Value;
  FPosition = ClampPosition(FPosition);
  Repaint();
}

void TskSkinScrollBar::SetPageSize(int Value)
{
  // A page is accepted only if it still fits after the current position. Max 99 and Position 95
  // reject a page of 10 (95 + 10 > 100) and keep the old one, but the bar still repaints.
  if (Value >= 0 && FPosition + Value <= FMax + 1)
    FPageSize = Value;
  Repaint();
}

void TskSkinScrollBar::SetSmallChange(int Value)
{
  FSmallChange = Value;
  Repaint();
}

void TskSkinScrollBar::SetLargeChange(int Value)
{
  FLargeChange = Value;
  Repaint();
}

// Negative widths are ignored. Only the unskinned layout uses the marker width, so only that look
// repaints.
void TskSkinScrollBar::SetBothMarkerWidth(int Value)
{
  if (Value < 0)
    return;
  FBothMarkerWidth = Value;
  if (FIndex == -1)
    Repaint();
}

// Focusability and TabStop go together. HasKeyFocus, the arrow keys and the wheel stepping all
// depend on FCanFocused.
void TskSkinScrollBar::SetCanFocused(bool Value)
{
  FCanFocused = Value;
  SetTabStop(Value);
}

void TskSkinScrollBar::SetKind(TskScrollBarKind Value)
{
  if (FKind == Value)
    return;
  FKind = Value;
  // The skin record and the swap of width and height happen only at design time outside loading.
  // At run time only the drawing direction changes.
  if (Designing() && !(GetComponentState() & csLoading)) {
    if (Value == sbVertical) {
      SetSkinDataName("vscrollbar");
      if (GetHeight() < GetWidth())
        SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
      // The default size moves to the new long axis, and the other axis loses its default.
      SetDefaultWidth(GetDefaultHeight());
      SetDefaultHeight(0);
    } else {
      SetSkinDataName("hscrollbar");
      if (GetWidth() < GetHeight())
        SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
      SetDefaultHeight(GetDefaultWidth());
      SetDefaultWidth(0);
    }
  }
  Repaint();
}

void TskSkinScrollBar::SetBoth(bool Value)
{
  if (FBoth == Value)
    return;
  FBoth = Value;
  // Outside design time, both mode switches to FBothSkinDataName and remembers the previous name.
  // Turning it off restores that name only if one was saved.
  if (!Designing()) {
    if (Value) {
      FSavedSkinDataName = GetSkinDataName();
      FHasSavedSkinDataName = true;
      SetSkinDataName(FBothSkinDataName);
    } else if (FHasSavedSkinDataName) {
      SetSkinDataName(FSavedSkinDataName);
    }
  }
  // The record may have changed, so the look is fetched again before the bar repaints or rebuilds
  // its skin image.
  GetSkinData();
  if (FIndex == -1)
    Repaint();
  else
    ChangeSkinData();
}

// --- skin ------------------------------------------------------------------------------------

void TskSkinScrollBar::GetSkinData()
{
  TskSkinCustomControl::GetSkinData();
  auto* record = FIndex == -1 ? nullptr
                              : dynamic_cast<TskDataSkinScrollBarControl*>(SkinControlRecord(FSkinData, FIndex));
  // A missing record, or a record of another type, leaves FLook as it was.
  if (!record)
    return;
  TSkinLook& l = FLook;
  l.TrackArea = record->trackarea;
  l.UpButtonRect = record->upbuttonrect;
  l.ActiveUpButtonRect = record->activeupbuttonrect;
  // Empty state rectangles fall back one step: a pressed button uses the active one, a down thumb
  // uses the active thumb, which uses the normal thumb.
  l.DownUpButtonRect = Or(record->downupbuttonrect, l.ActiveUpButtonRect);
  l.DownButtonRect = record->downbuttonrect;
  l.ActiveDownButtonRect = record->activedownbuttonrect;
  l.DownDownButtonRect = Or(record->downdownbuttonrect, l.ActiveDownButtonRect);
  l.ThumbRect = record->thumbrect;
  l.ActiveThumbRect = Or(record->activethumbrect, l.ThumbRect);
  l.DownThumbRect = Or(record->downthumbrect, l.ActiveThumbRect);
  l.ThumbOffset1 = record->thumboffset1;
  l.ThumbOffset2 = record->thumboffset2;
  l.ThumbTransparent = record->thumbtransparent;
  l.ThumbTransparentColor = record->thumbtransparentcolor;
  l.GlyphRect = record->glyphrect;
  l.ActiveGlyphRect = Or(record->activeglyphrect, l.GlyphRect);
  l.DownGlyphRect = Or(record->downglyphrect, l.ActiveGlyphRect);
  l.GlyphTransparent = record->glyphtransparent;
  l.GlyphTransparentColor = record->glyphtransparentcolor;
  l.ThumbStretchEffect = record->thumbstretcheffect;
  l.ThumbMinSize = record->thumbminsize;
  l.ThumbMinPageSize = record->thumbminpagesize;
}

void TskSkinScrollBar::CalcSize(int& W, int& H)
{
  TskSkinCustomControl::CalcSize(W, H);
  // Resizing moves the buttons and the track, so the items are laid out again.
  LayoutItems();
}

// --- layout ----------------------------------------------------------------------------------

double TskSkinScrollBar::ThumbFraction() const
{
  // The fraction of the travel the thumb centre sits at. With a page it counts against the last
  // start (Min 0, Max 99, Page 10, Position 45: 45 / 90 = 0.5). A page covering the whole range
  // puts a horizontal thumb at the end and a vertical one at the start. Without a page it counts
  // against Max - Min, and is 0 when they are equal.
  double f = 0;
  if (FPageSize > 0) {
    const int upper = FMax - FPageSize + 1;
    if (FMin < upper)
      f = static_cast<double>(FPosition - FMin) / (upper - FMin);
    else
      f = Horizontal() ? 1 : 0;
  } else if (FMax != FMin) {
    f = static_cast<double>(FPosition - FMin) / (FMax - FMin);
  }
  return std::clamp(f, 0.0, 1.0);
}

void TskSkinScrollBar::PlaceThumb(int Length, int CrossStart, int CrossEnd)
{
  const bool horz = Horizontal();
  const int trackStart = AxisStart(FTrack, horz), trackEnd = AxisEnd(FTrack, horz);
  // The thumb never gets longer than its track, so it never covers a button.
  Length = std::max(0, std::min(Length, trackEnd - trackStart));
  // The thumb centre travels between the track ends pulled in by half a thumb. Example: track
  // 17..183, thumb 16, fraction 0.5: travel 25..175, offset 75, thumb 92..108.
  const int half = Length / 2;
  FTravelStart = trackStart + half;
  FTravelEnd = trackEnd - half;
  FOffset = static_cast<int>(Round((FTravelEnd - FTravelStart) * ThumbFraction()));
  const int a = FTravelStart + FOffset - half, b = FTravelStart + FOffset + half;
  FItems[siThumb].R = horz ? TRect{a, CrossStart, b, CrossEnd} : TRect{CrossStart, a, CrossEnd, b};
}

void TskSkinScrollBar::LayoutItems()
{
  const bool horz = Horizontal();
  const int w = GetWidth(), h = GetHeight();
  // Number of positions in the range; a page takes the share PageSize / range of the track.
  const int range = FMax - FMin + 1;
  if (FIndex == -1) {
    if (horz) {
      // In both mode the far button and the track end FBothMarkerWidth earlier. Example: width
      // 200, height 19, marker 0 gives down button 1..17, up button 183..199, track 17..183.
      const int uw = FBoth ? w - FBothMarkerWidth : w;
      FItems[siDownButton].R = {1, 1, DefaultButtonSize, h - 1};
      FItems[siUpButton].R = {uw - DefaultButtonSize, 1, uw - 1, h - 1};
      FTrack = {DefaultButtonSize, 1, uw - DefaultButtonSize, h - 1};
    } else {
      FItems[siDownButton].R = {1, 1, w - 1, DefaultButtonSize};
      FItems[siUpButton].R = {1, h - DefaultButtonSize, w - 1, h - 1};
      FTrack = {1, DefaultButtonSize, w - 1, h - DefaultButtonSize};
    }
    const int trackLength = horz ? RectWidth(FTrack) : RectHeight(FTrack);
    int length = DefaultThumbLength;
    if (FPageSize > 0) {
      // A proportional thumb: track 166, page 10, range 100 gives 16.6, rounded to 17, and never
      // shorter than DefaultThumbLength. A range of 0 gives 0, which the minimum then raises.
      length = range == 0 ? 0 : static_cast<int>(Round(static_cast<double>(trackLength) * FPageSize / range));
      length = std::max(length, DefaultThumbLength);
    }
    if (horz)
      PlaceThumb(length, FTrack.top, FTrack.bottom);
    else
      PlaceThumb(length, FTrack.left, FTrack.right);
    return;
  }
  // How far the control is longer than the skin picture along its axis. The track stretches by
  // this amount.
  const int growth = horz ? w - RectWidth(SkinRect) : h - RectHeight(SkinRect);
  FTrack = FLook.TrackArea;
  if (horz)
    FTrack.right += growth;
  else
    FTrack.bottom += growth;
  FItems[siUpButton].R = FLook.UpButtonRect;
  FItems[siDownButton].R = FLook.DownButtonRect;
  // Buttons lying beyond RTPoint.x (horizontal) or LBPoint.y (vertical) move by the growth so they
  // stay at the far end.
  for (int i : {siUpButton, siDownButton}) {
    TRect& r = FItems[i].R;
    if (horz && r.left > RTPoint.x)
      OffsetRect(&r, growth, 0);
    else if (!horz && r.top > LBPoint.y)
      OffsetRect(&r, 0, growth);
  }
  const int thumbCross = horz ? RectHeight(FLook.ThumbRect) : RectWidth(FLook.ThumbRect);
  const int thumbOwnLength = horz ? RectWidth(FLook.ThumbRect) : RectHeight(FLook.ThumbRect);
  const int trackCross = horz ? RectHeight(FTrack) : RectWidth(FTrack);
  // The thumb keeps the skin thumb's cross size and is centred across the track.
  const int crossStart = (horz ? FTrack.top : FTrack.left) + trackCross / 2 - thumbCross / 2;
  const int trackLength = horz ? RectWidth(FTrack) : RectHeight(FTrack);
  int length;
  // Without a page, the length is ThumbMinPageSize, else ThumbMinSize, else the skin thumb's own
  // length. With a page, it is proportional and at least ThumbMinSize or the own length.
  if (FPageSize == 0) {
    length = FLook.ThumbMinPageSize != 0 ? FLook.ThumbMinPageSize
                                         : (FLook.ThumbMinSize != 0 ? FLook.ThumbMinSize : thumbOwnLength);
  } else {
    length = range == 0 ? 0 : static_cast<int>(Round(static_cast<double>(trackLength) * FPageSize / range));
    length = std::max(length, FLook.ThumbMinSize != 0 ? FLook.ThumbMinSize : thumbOwnLength);
  }
  PlaceThumb(length, crossStart, crossStart + thumbCross);
}

// Maps an offset D along the travel back to a position. With a page, the travel is measured again
// from the current thumb length, and the result reaches the last start rather than Max. Example: D
// 75 of a 150 travel, Min 0, Max 99, Page 10 gives 45. A travel of zero gives FMin.
int TskSkinScrollBar::PosFromOffset(int D)
{
  int start = FTravelStart, end = FTravelEnd;
  if (FPageSize > 0) {
    const bool horz = Horizontal();
    const TRect& t = FItems[siThumb].R;
    const int length = horz ? RectWidth(t) : RectHeight(t);
    start = AxisStart(FTrack, horz) + length / 2;
    end = AxisEnd(FTrack, horz) - length / 2;
  }
  double f = end - start > 0 ? static_cast<double>(D) / (end - start) : 0;
  f = std::clamp(f, 0.0, 1.0);
  if (FPageSize > 0)
    return FMin + static_cast<int>(Round((FMax - FMin - FPageSize + 1) * f));
  return FMin + static_cast<int>(Round((FMax - FMin) * f));
}

// --- painting --------------------------------------------------------------------------------

bool TskSkinScrollBar::HasKeyFocus() { return FCanFocused && HandleAllocated() && Focused(); }

// Lays out first, because painting uses the current item rectangles. The thumb is left out while
// the control is disabled.
void TskSkinScrollBar::CreateControlDefaultImage(TBitmap* B)
{
  LayoutItems();
  TCanvas* c = B->GetCanvas();
  const TRect r = GetClientRect();
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(clBtnFace);
  c->FillRect(r);
  c->FrameRect(r);
  if (GetEnabled())
    DrawDefaultItem(c, siThumb);
  DrawDefaultItem(c, siUpButton);
  DrawDefaultItem(c, siDownButton);
}

void TskSkinScrollBar::DrawDefaultItem(TCanvas* Canvas, int Index)
{
  const TBarItem& item = FItems[Index];
  if (EmptyRect(item.R))
    return;
  // A button looks pressed only while the pointer is still on it. The thumb looks pressed whenever
  // it is held or the bar has key focus.
  const bool pressed = (item.Pressed && item.Hot) || (Index == siThumb && (item.Pressed || HasKeyFocus()));
  TColor frame = clBtnShadow, fill = clBtnFace;
  if (pressed) {
    frame = clNavy;
    fill = static_cast<TColor>(0xB59385);
  } else if (item.Hot) {
    frame = clNavy;
    fill = static_cast<TColor>(0xD2BDB6);
  }
  Canvas->GetBrush()->SetStyle(bsSolid);
  Canvas->GetBrush()->SetColor(fill);
  Canvas->FillRect(item.R);
  Canvas->GetBrush()->SetColor(frame);
  Canvas->FrameRect(item.R);
  if (Index == siThumb)
    return;
  TRect inner = item.R;
  InflateRect(&inner, -1, -1);
  const bool horz = Horizontal();
  const int direction = Index == siUpButton ? (horz ? 2 : 4) : (horz ? 1 : 3);
  DrawArrowGlyph(Canvas, inner, clBlack, direction);
}

// The base call draws the skin image first. Buttons in the normal state draw nothing of their own,
// so the base image shows for them.
void TskSkinScrollBar::CreateControlSkinImage(TBitmap* B)
{
  TskSkinCustomControl::CreateControlSkinImage(B);
  LayoutItems();
  DrawSkinItem(B, siUpButton);
  DrawSkinItem(B, siDownButton);
  if (GetEnabled())
    DrawSkinThumb(B);
}

void TskSkinScrollBar::DrawSkinItem(TBitmap* B, int Index)
{
  const TBarItem& item = FItems[Index];
  if (!Picture || EmptyRect(item.R))
    return;
  const bool up = Index == siUpButton;
  TRect source{};
  if (item.Pressed && item.Hot)
    source = up ? FLook.DownUpButtonRect : FLook.DownDownButtonRect;
  else if (item.Hot)
    source = up ? FLook.ActiveUpButtonRect : FLook.ActiveDownButtonRect;
  // The normal state has no source here, so the button stays as the base image drew it.
  if (EmptyRect(source))
    return;
  B->GetCanvas()->CopyRect(item.R, Picture->GetCanvas(), source);
}

void TskSkinScrollBar::DrawSkinThumb(TBitmap* B)
{
  const TBarItem& item = FItems[siThumb];
  const int w = RectWidth(item.R), h = RectHeight(item.R);
  if (!Picture || w <= 0 || h <= 0)
    return;
  const bool pressed = item.Pressed || HasKeyFocus();
  const TRect source = pressed ? FLook.DownThumbRect : (item.Hot ? FLook.ActiveThumbRect : FLook.ThumbRect);
  if (EmptyRect(source))
    return;
  TBitmap thumb;
  thumb.SetPixelFormat(pf24bit);
  // With a page or a minimum page size the thumb is stretched to w by h from the source and its
  // two offsets. Otherwise it is the top-left w by h crop of the source.
  if (FPageSize > 0 || FLook.ThumbMinPageSize != 0) {
    if (Horizontal())
      BuildHorzSkinBitmap(FLook.ThumbOffset1, FLook.ThumbOffset2, &thumb, Picture, source, w, h,
                          FLook.ThumbStretchEffect);
    else
      BuildVertSkinBitmap(FLook.ThumbOffset1, FLook.ThumbOffset2, &thumb, Picture, source, w, h,
                          FLook.ThumbStretchEffect);
  } else {
    thumb.SetSize(w, h);
    thumb.GetCanvas()->CopyRect(Rect(0, 0, w, h), Picture->GetCanvas(),
                                Rect(source.left, source.top, source.left + w, source.top + h));
  }
  const TRect glyph = pressed ? FLook.DownGlyphRect : (item.Hot ? FLook.ActiveGlyphRect : FLook.GlyphRect);
  if (!EmptyRect(glyph)) {
    TBitmap g;
    g.SetPixelFormat(pf24bit);
    g.SetSize(RectWidth(glyph), RectHeight(glyph));
    g.GetCanvas()->CopyRect(Rect(0, 0, g.GetWidth(), g.GetHeight()), Picture->GetCanvas(), glyph);
    if (FLook.GlyphTransparent) {
      g.SetTransparentMode(tmFixed);
      g.SetTransparentColor(FLook.GlyphTransparentColor);
      g.SetTransparent(true);
    }
    // The glyph is centred on the thumb, keyed on its transparent colour when the record asks for
    // it.
    thumb.GetCanvas()->Draw(thumb.GetWidth() / 2 - g.GetWidth() / 2, thumb.GetHeight() / 2 - g.GetHeight() / 2, &g);
  }
  // Alpha blending mixes the thumb with the bar image under its rectangle. The weight 1 -
  // AlphaBlendValue / 255 is 0 at 255 and 1 at 0.
  if (GetAlphaBlend()) {
    TBitmap under;
    under.SetPixelFormat(pf24bit);
    under.SetSize(thumb.GetWidth(), thumb.GetHeight());
    under.GetCanvas()->CopyRect(Rect(0, 0, under.GetWidth(), under.GetHeight()), B->GetCanvas(),
                                Rect(item.R.left, item.R.top, item.R.left + under.GetWidth(),
                                     item.R.top + under.GetHeight()));
    auto front = TskEffectBmp::CreateFromBitmap(thumb.GetHandle());
    auto back = TskEffectBmp::CreateFromBitmap(under.GetHandle());
    front->Morph(back.get(), 1.0 - GetAlphaBlendValue() / 255.0);
    front->Draw(thumb.GetCanvas()->GetHandle(), 0, 0);
  }
  if (FLook.ThumbTransparent) {
    thumb.SetTransparentMode(tmFixed);
    thumb.SetTransparentColor(FLook.ThumbTransparentColor);
    thumb.SetTransparent(true);
  }
  B->GetCanvas()->Draw(item.R.left, item.R.top, &thumb);
}

// --- hover, press, repeat ----------------------------------------------------------------------

int TskSkinScrollBar::HitItem(int X, int Y) const
{
  const TPoint p{X, Y};
  // The thumb is tested first, so it wins where it overlaps a button.
  for (int i : {siThumb, siUpButton, siDownButton})
    if (PtInRect(&FItems[i].R, p))
      return i;
  return -1;
}

void TskSkinScrollBar::TrackHover(int X, int Y)
{
  int hover = HitItem(X, Y);
  // While an item is held, only that item can become hot.
  if (FPressed != -1 && hover != FPressed)
    hover = -1;
  if (hover == FHover)
    return;
  // The old item leaves before the new one enters, so at most one item is hot.
  const int old = FHover;
  FHover = hover;
  if (old != -1)
    ItemLeave(old);
  if (hover != -1)
    ItemEnter(hover);
}

void TskSkinScrollBar::ItemEnter(int Index)
{
  FItems[Index].Hot = true;
  Repaint();
  // A held button pauses its repeat while the pointer is off it and resumes when the pointer
  // returns.
  if (Index != siThumb && FItems[Index].Pressed)
    FRepeat.Resume();
}

void TskSkinScrollBar::ItemLeave(int Index)
{
  FItems[Index].Hot = false;
  Repaint();
  if (Index != siThumb && FItems[Index].Pressed)
    FRepeat.Pause();
}

void TskSkinScrollBar::StartRepeat(TRepeatMode Mode)
{
  FRepeatMode = Mode;
  FRepeat.Start();
}

void TskSkinScrollBar::StopRepeat()
{
  FRepeat.Stop();
  FRepeatMode = rmNone;
}

void TskSkinScrollBar::StepUp()
{
  // A handler replaces the default step; it gets no automatic position change.
  if (OnUpButtonClick)
    OnUpButtonClick(this);
  else
    SetPosition(FPosition + FSmallChange);
}

void TskSkinScrollBar::StepDown()
{
  if (OnDownButtonClick)
    OnDownButtonClick(this);
  else
    SetPosition(FPosition - FSmallChange);
}

void TskSkinScrollBar::ItemDown(int Index, int X, int Y)
{
  FItems[Index].Pressed = true;
  Repaint();
  switch (Index) {
  case siThumb:
    // Records the pointer coordinate and thumb offset at the press; MouseMove measures the drag
    // from them.
    FDragAnchor = Horizontal() ? X : Y;
    FDragOffset = FOffset;
    FDragging = true;
    Repaint();
    break;
  case siUpButton:
    // A button steps once right away, then FRepeat continues after its first delay.
    StepUp();
    StartRepeat(rmUpButton);
    break;
  case siDownButton:
    StepDown();
    StartRepeat(rmDownButton);
    break;
  default: break;
  }
}

void TskSkinScrollBar::ItemUp(int Index)
{
  TBarItem& item = FItems[Index];
  item.Pressed = false;
  // The item stays hot only if the pointer is still over it.
  if (Index != FHover)
    item.Hot = false;
  Repaint();
  if (Index == siThumb)
    FDragging = false;
  else
    StopRepeat();
}

void TskSkinScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  TskSkinCustomControl::MouseDown(Button, Shift, X, Y);
  // Only the left button presses items or the track.
  if (Button != mbLeft)
    return;
  FMousePressed = true;
  FLastPoint = {X, Y};
  // Lays out again so the hit test uses rectangles for the current position.
  LayoutItems();
  FRepeatMode = rmNone;
  const int hit = HitItem(X, Y);
  if (hit != -1) {
    FPressed = hit;
    ItemDown(hit, X, Y);
    return;
  }
  const TPoint p{X, Y};
  if (!PtInRect(&FTrack, p))
    return;
  const bool horz = Horizontal();
  // A press before the thumb pages back, and any other track press pages forward. The position
  // moves before OnPageUp or OnPageDown runs.
  if ((horz ? X : Y) < AxisStart(FItems[siThumb].R, horz)) {
    SetPosition(FPosition - FLargeChange);
    StartRepeat(rmPageUp);
    if (OnPageUp)
      OnPageUp(this);
  } else {
    SetPosition(FPosition + FLargeChange);
    StartRepeat(rmPageDown);
    if (OnPageDown)
      OnPageDown(this);
  }
}

void TskSkinScrollBar::MouseMove(TShiftState Shift, int X, int Y)
{
  FLastPoint = {X, Y};
  TrackHover(X, Y);
  if (FDragging)
    SetPosition(PosFromOffset((Horizontal() ? X : Y) - FDragAnchor + FDragOffset));
  TskSkinCustomControl::MouseMove(Shift, X, Y);
}

void TskSkinScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  TskSkinCustomControl::MouseUp(Button, Shift, X, Y);
  FMousePressed = false;
  // Page repeat stops on any button release. Button repeat stops in ItemUp.
  if (FRepeatMode == rmPageUp || FRepeatMode == rmPageDown)
    StopRepeat();
  const int pressed = FPressed;
  if (pressed != -1)
    ItemUp(pressed);
  FPressed = -1;
  // OnLastChange marks the end of a left-button thumb drag.
  if (Button == mbLeft && pressed == siThumb && OnLastChange)
    OnLastChange(this);
}

void TskSkinScrollBar::RepeatStep()
{
  const bool horz = Horizontal();
  switch (FRepeatMode) {
  case rmDownButton: StepDown(); break;
  case rmUpButton: StepUp(); break;
  case rmPageUp:
    // Paging continues only while the pointer stays beyond the thumb. Once the thumb reaches the
    // pointer the repeat stops, after a new layout for the moved thumb.
    TrackHover(FLastPoint.x, FLastPoint.y);
    LayoutItems();
    if ((horz ? FLastPoint.x : FLastPoint.y) < AxisStart(FItems[siThumb].R, horz)) {
      SetPosition(FPosition - FLargeChange);
      if (OnPageUp)
        OnPageUp(this);
    } else {
      StopRepeat();
    }
    break;
  case rmPageDown:
    TrackHover(FLastPoint.x, FLastPoint.y);
    LayoutItems();
    if ((horz ? FLastPoint.x : FLastPoint.y) > AxisEnd(FItems[siThumb].R, horz)) {
      SetPosition(FPosition + FLargeChange);
      if (OnPageDown)
        OnPageDown(this);
    } else {
      StopRepeat();
    }
    break;
  default: break;
  }
}

// --- messages --------------------------------------------------------------------------------

void TskSkinScrollBar::WndProc(TMessage& Message)
{
  // A focusable bar takes focus before handling a click. If focus is refused, the click is
  // dropped. CN_COMMAND arriving while focus is being taken is swallowed.
  if (FCanFocused && !Designing()) {
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!Focused()) {
        FTakingFocus = true;
        ::SetFocus(GetHandle());
        FTakingFocus = false;
        if (!Focused())
          return;
      }
      break;
    case CN_COMMAND:
      if (FTakingFocus)
        return;
      break;
    default: break;
    }
  }
  TskSkinCustomControl::WndProc(Message);
}

void TskSkinScrollBar::Dispatch(TMessage& Message)
{
  switch (Message.Msg) {
  case WM_TIMER:
    TskSkinCustomControl::Dispatch(Message);
    // The base handler sees every timer message. RepeatStep runs only when FRepeat.Tick accepts
    // the message's wParam.
    if (FRepeat.Tick(Message.WParam))
      RepeatStep();
    return;
  case CM_WANTSPECIALKEY:
    TskSkinCustomControl::Dispatch(Message);
    // Claims the arrow keys VK_LEFT..VK_DOWN so that KeyDown receives them.
    if (FCanFocused && Message.WParam >= VK_LEFT && Message.WParam <= VK_DOWN)
      Message.Result = 1;
    return;
  case WM_MOUSEWHEEL:
    // With key focus, a positive wheel delta lowers the position by SmallChange and a negative one
    // raises it. Otherwise OnWheel gets the raw parameters, and without a handler the base handler
    // runs.
    if (HasKeyFocus()) {
      if (GET_WHEEL_DELTA_WPARAM(Message.WParam) > 0)
        SetPosition(FPosition - FSmallChange);
      else
        SetPosition(FPosition + FSmallChange);
      Message.Result = 1;
      return;
    }
    if (OnWheel) {
      OnWheel(this, Message.WParam, Message.LParam);
      Message.Result = 1;
      return;
    }
    break;
  default: break;
  }
  TskSkinCustomControl::Dispatch(Message);
}

void TskSkinScrollBar::KeyDown(Word& Key, TShiftState Shift)
{
  TskSkinCustomControl::KeyDown(Key, Shift);
  if (!FCanFocused)
    return;
  // Left and Up lower the position, Right and Down raise it, each by SmallChange.
  if (Key == VK_LEFT || Key == VK_UP)
    SetPosition(FPosition - FSmallChange);
  else if (Key == VK_RIGHT || Key == VK_DOWN)
    SetPosition(FPosition + FSmallChange);
}

void TskSkinScrollBar::WMSetFocus(TMessage& Message)
{
  TskSkinCustomControl::WMSetFocus(Message);
  // Focus changes the thumb's look, so the bar repaints.
  if (FCanFocused)
    Repaint();
}

void TskSkinScrollBar::WMKillFocus(TMessage& Message)
{
  TskSkinCustomControl::WMKillFocus(Message);
  if (FCanFocused)
    Repaint();
}

void TskSkinScrollBar::WMEraseBkgnd(TMessage& Message)
{
  // Outside WM_PAINT, the whole control is painted into the given DC. The result 1 reports the
  // background as erased either way.
  if (!InWMPaint && Message.WParam)
    PaintWindow(reinterpret_cast<HDC>(Message.WParam));
  Message.Result = 1;
}

void TskSkinScrollBar::CMEnabledChanged(TMessage& Message)
{
  TskSkinCustomControl::CMEnabledChanged(Message);
  // The thumb is drawn only while enabled, so the bar repaints.
  Repaint();
}

void TskSkinScrollBar::CMMouseLeave(TMessage& Message)
{
  TskSkinCustomControl::CMMouseLeave(Message);
  if (Designing())
    return;
  // Leaving clears the hot item unless an item is held or dragged. Held items keep their state
  // until MouseUp.
  if (FHover != -1 && FPressed == -1 && !FDragging) {
    FItems[FHover].Hot = false;
    Repaint();
    FHover = -1;
  }
  // A held page repeat stops once the pointer leaves the control.
  if (FMousePressed && (FRepeatMode == rmPageUp || FRepeatMode == rmPageDown))
    StopRepeat();
}
