// TskSkinnedForm: painting of the skinned frame, the default frame and the client-drawn frame,
// the client backgrounds with the logo, the small icon, the active and inactive looks, and the
// window's opacity (alpha blend and fade-in).
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/vcl/Graphics.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinEffectBmp.h"
#include "skin/foundation/SkinGlyphs.h"
#include "skin/foundation/SkinImages.h"
#include "skin/foundation/SkinLayered.h"
#include "skin/foundation/SkinStripImages.h"
#include "skin/frame/SkinLayerBorder.h"
#include "skin/frame/SkinnedForm.h"

namespace {

// A canvas drawing on a device context for the time it lives.
class TDcCanvas {
public:
  // Wraps a DC the caller owns. The canvas only borrows the handle, and the caller stays
  // responsible for releasing or deleting the DC after this object is gone.
  explicit TDcCanvas(HDC DC) { FCanvas.SetHandle(DC); }
  // Detaching the handle here means the canvas no longer refers to the DC once the caller releases
  // it.
  ~TDcCanvas() { FCanvas.SetHandle(nullptr); }
  // Copying is disabled so that exactly one wrapper detaches the handle for each DC.
  TDcCanvas(const TDcCanvas&) = delete;
  TDcCanvas& operator=(const TDcCanvas&) = delete;
  TCanvas* operator->() { return &FCanvas; }
  TCanvas* get() { return &FCanvas; }

private:
  TCanvas FCanvas;
};

// Applies one effect to an inactive frame band, with fixed strengths for each kind. An effect
// value that is not listed leaves the bitmap unchanged.
void ApplyInactiveEffect(TskEffectBmp& Bmp, TskInactiveEffect Effect)
{
  switch (Effect) {
  case ieBrightness: Bmp.ChangeBrightness(0.5); break;
  case ieDarkness: Bmp.ChangeDarkness(0.3); break;
  case ieGrayScale: Bmp.GrayScale(); break;
  case ieNoise: Bmp.AddNoise(50); break;
  case ieSplitBlur: Bmp.SplitBlur(1); break;
  case ieInvert: Bmp.Invert(); break;
  }
}

// Draws one one-pixel bevel ring. PaintDefaultNC nests three of these rings to build its 3-pixel
// border.
void Ring(TCanvas* C, const TRect& R, TColor TopLeft, TColor BottomRight)
{
  DrawBevelFrame(C, R, TopLeft, BottomRight);
}

} // namespace

// Returns the alpha values for the fade-in, in about 15 equal steps, with the last step always
// equal to Target. For Target 255, the step is 17, giving 17, 34, …, 255 (15 values). For Target
// 100, the step is 6, giving 6…96 and then 100. For Target 10, the step is raised to 1, giving ten
// values. A Target of zero or below gives an empty list, so the caller's loop does nothing.
std::vector<int> FadeSteps(int Target)
{
  std::vector<int> steps;
  if (Target <= 0)
    return steps;
  const int step = std::max(1, Target / 15);
  for (int alpha = 0; alpha < Target;) {
    // The min clamps the last value to Target when Target is not a multiple of the step.
    alpha = std::min(Target, alpha + step);
    steps.push_back(alpha);
  }
  return steps;
}

bool TskSkinnedForm::GetAutoRenderInactive() const
{
  // The && short-circuits, so the skin data is only read once a skin is loaded.
  return FSkinLoaded && GetSkinData()->autorenderinginactiveimage;
}

bool TskSkinnedForm::IsFormActive() const
{
  // MDI forms and MDI children use the stored FFormActive flag. Other forms count as active only
  // when they are active and are also the screen's active custom form.
  if (IsMDIChild() || IsMDIForm())
    return FFormActive;
  return FOwnerForm->GetActive() && Screen->GetActiveCustomForm() == FOwnerForm;
}

void TskSkinnedForm::UpdateCaptionActivity(bool Refresh)
{
  // When Refresh is false, every caption is made inactive and OnDeActivate fires, whatever the
  // real activation is.
  const bool active = Refresh && IsFormActive();
  for (std::size_t i = 0; i < FObjectList.size(); ++i) {
    auto* caption = dynamic_cast<TskSkinCaptionObject*>(FObjectList[i]);
    if (!caption || !DrawnInRollUpState(caption))
      continue;
    caption->Active = active;
    // Redraws happen here only for a client-drawn frame. With a supported non-client area, the
    // frame is repainted through the NC paint path instead.
    if (!FSupportNCArea && Refresh)
      caption->ReDraw();
    // The timer is started for each animated caption, so it may be requested more than once in a
    // single call.
    if (caption->HasActivityAnimation())
      StartAnimateTimer();
  }
  if (active) {
    if (OnActivate)
      OnActivate(this);
  } else if (OnDeActivate) {
    OnDeActivate(this);
  }
}

void TskSkinnedForm::DrawObject(TskActiveSkinObject* Obj)
{
  // Nothing is drawn for a null object, an object hidden in the current roll-up state, or a form
  // without a window handle.
  if (!Obj || !DrawnInRollUpState(Obj) || !FOwnerForm->HandleAllocated())
    return;
  if (FSupportNCArea) {
    // A maximized MDI child and a borderless form have no skinned frame to draw on.
    if ((IsMDIChild() && FSkinWindowState == wsMaximized) || BorderNone())
      return;
    HWND wnd = FOwnerForm->GetHandle();
    // The window DC covers the whole window, frame included, so the object's frame coordinates can
    // be used as they are.
    HDC dc = GetWindowDC(wnd);
    if (!dc)
      return;
    {
      // The inner scope ends the canvas, which detaches the handle, before ReleaseDC gives the
      // window DC back.
      TDcCanvas canvas(dc);
      Obj->Draw(canvas.get(), true);
    }
    ReleaseDC(wnd, dc);
  } else {
    Obj->Draw(FOwnerForm->GetCanvas(), true);
  }
}

// ---- The skinned non-client frame ----

void TskSkinnedForm::DrawObjectsIntoStrip(TBitmap* Strip, bool Top, bool Bottom)
{
  // The top strip starts at the frame origin, so top objects draw at their own rects. The bottom
  // strip starts at FrameClientRect.bottom, so bottom objects are shifted up by that amount while
  // they draw. For example, with a client bottom of 400, an object at y 410 lands at y 10 in the
  // strip.
  for (TskActiveSkinObject* obj : FObjectList) {
    if (!obj->Visible || !DrawnInRollUpState(obj))
      continue;
    if (dynamic_cast<TskSkinMainMenuItem*>(obj)) {
      // A main-menu item lays itself out in the main-menu area (and shifts itself into the bottom
      // strip).
      const bool menuInTop = MainMenuRect.bottom <= FrameClientRect.top;
      // The item goes into whichever strip holds the main-menu area: the top strip when that area
      // ends above the client rect.
      if (menuInTop ? Top : Bottom)
        obj->Draw(Strip->GetCanvas(), false);
      continue;
    }
    // An object counts as top when its rect ends at or above the client rect's top edge. The loop
    // in PaintSkinnedNC uses the same test to decide whether a bottom band is needed.
    const bool inTop = obj->ObjectRect.bottom <= FrameClientRect.top;
    if (inTop && Top) {
      obj->Draw(Strip->GetCanvas(), false);
    } else if (!inTop && Bottom) {
      const TRect saved = obj->ObjectRect;
      OffsetRect(&obj->ObjectRect, 0, -FrameClientRect.bottom);
      obj->Draw(Strip->GetCanvas(), false);
      // Restoring the rect keeps ObjectRect in frame coordinates after drawing.
      obj->ObjectRect = saved;
    }
  }
}

void TskSkinnedForm::PaintSkinnedNC(HDC DC, bool UseDC)
{
  if (!IsNCSkinned())
    return;
  // The frame size is taken from the form's size the first time it is still unset.
  if (FrameWidth == 0 || FrameHeight == 0) {
    FrameWidth = FOwnerForm->GetWidth();
    FrameHeight = FOwnerForm->GetHeight();
  }
  // A frame smaller than the effective minimum is not painted at all.
  if (FrameWidth < GetEffectiveMinWidth() || FrameHeight < GetEffectiveMinHeight())
    return;
  CalcFrameGeometry();
  CalcObjectRects();
  TskSkinData* skin = GetSkinData();
  const bool active = IsFormActive();
  // The inactive picture is used only when the form is inactive and the skin has one. Otherwise
  // the active picture serves both states.
  TBitmap* picture = (active || skin->inactivepicture->Empty()) ? skin->picture : skin->inactivepicture;
  const TRect whole{0, 0, picture->GetWidth(), picture->GetHeight()};
  // In effect mode, every band is built as a bitmap so the inactive effect can be applied to it
  // before it is shown.
  const bool effect = !active && skin->autorenderinginactiveimage;
  // Without the inactive effect, the side bands and a bottom band no object is drawn on go
  // straight onto the frame where that gives the pixels of their bitmaps; the top band (and a
  // bottom band with objects) stay bitmaps the objects are drawn on.
  bool bottomObjects = false;
  for (TskActiveSkinObject* obj : FObjectList) {
    if (!obj->Visible || !DrawnInRollUpState(obj))
      continue;
    // This mirrors the top/bottom split in DrawObjectsIntoStrip, so bottomObjects is true exactly
    // when that function would draw something into the bottom strip.
    if (dynamic_cast<TskSkinMainMenuItem*>(obj) ? MainMenuRect.bottom > FrameClientRect.top
                                                : obj->ObjectRect.bottom > FrameClientRect.top)
      bottomObjects = true;
  }
  const bool bottomStraight = !effect && !bottomObjects;
  auto buildBands = [&](TBitmap* Left, TBitmap* Top, TBitmap* Right, TBitmap* Bottom) {
    BuildFrameEdgeBitmaps(skin->lefttoppoint, skin->righttoppoint, skin->leftbottompoint, skin->rightbottompoint,
                          skin->clientrect, NewLTPoint, NewRTPoint, NewLBPoint, NewRBPoint, FrameClientRect, Left, Top,
                          Right, Bottom, picture, whole, FrameWidth, FrameHeight, skin->leftstretch, skin->topstretch,
                          skin->rightstretch, skin->bottomstretch);
  };
  TBitmap top, left, right, bottom;
  if (effect)
    buildBands(&left, &top, &right, &bottom);
  else
    buildBands(nullptr, &top, nullptr, bottomStraight ? nullptr : &bottom);
  DrawObjectsIntoStrip(&top, true, false);
  // When bottomStraight holds, no object belongs to the bottom, so this call draws nothing into
  // the unbuilt bitmap.
  DrawObjectsIntoStrip(&bottom, false, true);

  HWND wnd = FOwnerForm->GetHandle();
  HDC dc = UseDC ? DC : GetWindowDC(wnd);
  if (!dc)
    return;
  // The clip change is undone by RestoreDC, so a DC passed in by the caller (UseDC) gets its state
  // back.
  const int saved = SaveDC(dc);
  // Excluding the client rect keeps the frame paint off the client area. A zero-height client rect
  // leaves the clip as it is.
  if (RectHeight(FrameClientRect) > 0)
    ExcludeClipRect(dc, FrameClientRect.left, FrameClientRect.top, FrameClientRect.right, FrameClientRect.bottom);
  // Empty strips are skipped. In effect mode, a copy of each strip gets the skin's inactive effect
  // before it is drawn. Otherwise the strip is copied pixel for pixel.
  auto place = [&](TBitmap& Strip, int X, int Y) {
    if (Strip.Empty())
      return;
    if (effect) {
      auto bmp = TskEffectBmp::CreateFromBitmap(Strip.GetHandle());
      ApplyInactiveEffect(*bmp, skin->inactiveeffect);
      bmp->Draw(dc, X, Y);
    } else {
      BitBlt(dc, X, Y, Strip.GetWidth(), Strip.GetHeight(), Strip.GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    }
  };
  place(top, 0, 0);
  bool straight = false;
  if (!effect) {
    TDcCanvas canvas(dc);
    // PaintFrameEdges tries to paint the sides, and the bottom when bottomStraight holds, directly
    // onto the DC below the top band. Its result tells whether that worked.
    straight = PaintFrameEdges(canvas.get(), feLeftBand | feRightBand | (bottomStraight ? feBottomBand : 0u),
                               top.GetHeight(), top.GetHeight(), skin->lefttoppoint, skin->righttoppoint,
                               skin->leftbottompoint, skin->rightbottompoint, skin->clientrect, NewLBPoint,
                               NewRBPoint, FrameClientRect, picture, whole, FrameWidth, FrameHeight, skin->leftstretch,
                               skin->rightstretch, skin->bottomstretch);
    if (!straight) {
      // The bands as bitmaps after all; fresh top and bottom bands give the sides their height.
      TBitmap sizesTop, sizesBottom;
      // The top band and any bottom band with objects already carry drawn objects. Throwaway
      // bitmaps take their place so that only the side bands, plus an object-free bottom band, are
      // built here.
      buildBands(&left, &sizesTop, &right, bottomStraight ? &bottom : &sizesBottom);
    }
  }
  if (!straight) {
    // The side bands start right below the top band. The right band is aligned to the frame's
    // right edge.
    place(left, 0, top.GetHeight());
    place(right, FrameWidth - right.GetWidth(), top.GetHeight());
  }
  if (!straight || !bottomStraight)
    place(bottom, 0, FrameHeight - bottom.GetHeight());
  RestoreDC(dc, saved);
  if (!UseDC)
    ReleaseDC(wnd, dc);
}

// ---- The default frame ----

void TskSkinnedForm::PaintDefaultNC(HDC DC, bool UseDC)
{
  TskSkinData* skin = GetSkinData();
  // Painting is skipped while the skin is changing.
  if (skin && skin->SkinChanging)
    return;
  if (FrameWidth == 0 || FrameHeight == 0) {
    FrameWidth = FOwnerForm->GetWidth();
    FrameHeight = FOwnerForm->GetHeight();
  }
  // Default caption objects are created on first use and arranged again on every paint.
  if (FObjectList.empty())
    CreateDefaultObjects();
  ArrangeDefaultButtons();
  const int ch = GetDefaultCaptionHeight();
  // The caption bitmap sits inside the 3-pixel border on each side. For example, a frame 300 wide
  // gives a 294-wide bitmap drawn at (3, 3).
  const int bw = FrameWidth - 6;
  if (bw <= 0 || FrameHeight <= 0)
    return;
  TBitmap caption;
  caption.SetSize(bw, ch);
  TCanvas* c = caption.GetCanvas();
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(clBtnFace);
  c->FillRect(TRect{0, 0, bw, ch});
  // These are the caption's left and right margins in bitmap coordinates. DefCaptionRect.left is
  // in frame coordinates, hence the subtraction of 3. For example, 25 gives lc = 22.
  const int lc = DefCaptionRect.left - 3;
  const int rc = bw - DefCaptionRect.right;
  // The rows from 2 to ch−4 get alternating highlight and shadow lines, with highlight on even
  // rows. This happens only for a caption at least 6 high. For ch = 18, that means rows 2 to 14.
  if (ch - 4 > 1) {
    for (int y = 2; y <= ch - 4; ++y) {
      c->GetPen()->SetColor(y % 2 == 0 ? clBtnHighlight : clBtnShadow);
      c->MoveTo(lc + 2, y);
      c->LineTo(bw - rc - 6, y);
    }
  }
  const bool active = IsFormActive();
  // The font depends on activity. The skin's resource string data, when present, overrides the
  // charset.
  c->SetFont(active ? FDefCaptionFont.get() : FDefInActiveCaptionFont.get());
  if (skin && skin->GetResourceStrData())
    c->GetFont()->SetCharset(skin->GetResourceStrData()->CharSet);
  String text = CaptionText();
  if (OnCaptionPaint) {
    // A caption-paint handler replaces the built-in text drawing entirely. It receives the text
    // area in bitmap coordinates.
    OnCaptionPaint(c, TRect{lc, 0, bw - rc - 3, ch}, active);
  } else if (!text.empty()) {
    // The text is shortened to fit between the margins and then centred there. For example, with
    // lc 22, rc 60 and bw 294, the area is 212 wide with its centre at 128. A text 80 wide then
    // starts at x = 128 − 42 = 86.
    EllipsizeText(c, text, bw - lc - rc);
    const SIZE extent = c->TextExtent(text);
    const int x = lc + (bw - lc - rc) / 2 - (extent.cx + 5) / 2;
    const int y = ch / 2 - extent.cy / 2;
    c->GetBrush()->SetColor(clBtnFace);
    // Filling a box 2 pixels around the text clears the stripes behind it.
    c->FillRect(TRect{x - 2, y - 2, x + extent.cx + 2, y + extent.cy + 2});
    c->GetBrush()->SetStyle(bsClear);
    c->TextOut(x, y, text);
  }
  for (TskActiveSkinObject* obj : FObjectList) {
    if (!obj->Visible)
      continue;
    const TRect saved = obj->ObjectRect;
    // Objects keep frame coordinates. They are moved by −3 into bitmap coordinates for drawing and
    // then restored. Unlike the skinned frame, hidden roll-up objects are not filtered out here.
    OffsetRect(&obj->ObjectRect, -3, -3);
    obj->Draw(c, true);
    obj->ObjectRect = saved;
  }

  HWND wnd = FOwnerForm->GetHandle();
  HDC dc = UseDC ? DC : GetWindowDC(wnd);
  if (!dc)
    return;
  const int saved = SaveDC(dc);
  // The clip leaves only the caption row and the three border rings paintable.
  ExcludeClipRect(dc, 3, ch + 3, FrameWidth - 3, FrameHeight - 3);
  BitBlt(dc, 3, 3, bw, ch, c->GetHandle(), 0, 0, SRCCOPY);
  {
    TDcCanvas canvas(dc);
    TRect r{0, 0, FrameWidth, FrameHeight};
    // The three nested rings, from outer to inner, are light/dark shadow, highlight/shadow, and
    // face. Together they make the 3-pixel border that the offsets of 3 above depend on.
    Ring(canvas.get(), r, cl3DLight, cl3DDkShadow);
    InflateRect(&r, -1, -1);
    Ring(canvas.get(), r, clBtnHighlight, clBtnShadow);
    InflateRect(&r, -1, -1);
    Ring(canvas.get(), r, clBtnFace, clBtnFace);
  }
  RestoreDC(dc, saved);
  if (!UseDC)
    ReleaseDC(wnd, dc);
}

// ---- The client-drawn frame ----

void TskSkinnedForm::PaintClientDrawn(HDC DC)
{
  // For a client-drawn frame, the whole skinned frame is painted into the client DC, so the client
  // size stands in for the frame size.
  if (FrameWidth == 0 || FrameHeight == 0) {
    FrameWidth = FOwnerForm->GetClientWidth();
    FrameHeight = FOwnerForm->GetClientHeight();
  }
  TDcCanvas canvas(DC);
  TskSkinData* skin = GetSkinData();
  // Without a loaded skin picture, the client gets a face-coloured fill with a black outline.
  if (!FSkinLoaded || skin->picture->Empty()) {
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(clBtnFace);
    canvas->FillRect(TRect{0, 0, FrameWidth, FrameHeight});
    canvas->GetBrush()->SetColor(clBlack);
    canvas->FrameRect(TRect{0, 0, FrameWidth, FrameHeight});
    return;
  }
  TBitmap image;
  const bool rolledPicture = FRollUpState && !skin->rolluppicture->Empty();
  if (!rolledPicture) {
    // Nine-slice scaling is used only when a corner point is set. A skin with both corner points
    // at zero has its picture copied unscaled.
    if (skin->lefttoppoint.x != 0 || skin->lefttoppoint.y != 0 || skin->rightbottompoint.x != 0 ||
        skin->rightbottompoint.y != 0) {
      CalcFrameGeometry();
      const TRect whole{0, 0, skin->picture->GetWidth(), skin->picture->GetHeight()};
      BuildNineSliceBitmap(skin->lefttoppoint, skin->righttoppoint, skin->leftbottompoint, skin->rightbottompoint,
                           skin->clientrect, NewLTPoint, NewRTPoint, NewLBPoint, NewRBPoint, FrameClientRect, &image,
                           skin->picture, whole, FrameWidth, FrameHeight, true, skin->leftstretch, skin->topstretch,
                           skin->rightstretch, skin->bottomstretch, skin->stretcheffect, skin->stretchtype);
    } else {
      image.Assign(skin->picture);
    }
  } else if (skin->rollupleftpoint.x < skin->rolluprightpoint.x) {
    // Stretched to the form's width between its fixed left and right parts.
    TBitmap* roll = skin->rolluppicture;
    // The fixed left part is rollupleftpoint.x wide, and the fixed right part runs from
    // rolluprightpoint.x to the picture's end. For example, a picture 200 wide with points 40 and
    // 160 keeps 40 pixels on each side and stretches the middle to the form's width.
    BuildHorzSkinBitmap(skin->rollupleftpoint.x, roll->GetWidth() - skin->rolluprightpoint.x, &image, roll,
                        TRect{0, 0, roll->GetWidth(), roll->GetHeight()}, FOwnerForm->GetWidth(), roll->GetHeight(),
                        true);
  } else {
    image.Assign(skin->rolluppicture);
  }
  // Only objects that belong to the current roll-up state are drawn.
  for (TskActiveSkinObject* obj : FObjectList)
    if (obj->Visible && obj->RollUp == FRollUpState)
      obj->Draw(image.GetCanvas(), false);
  // The size grip appears only on a normal-state window.
  if (FSkinWindowState == wsNormal)
    DrawClientSizeGrip(image.GetCanvas());
  // The composed image reaches the DC in a single draw.
  canvas->Draw(0, 0, &image);
}

void TskSkinnedForm::DrawClientSizeGrip(TCanvas* Canvas)
{
  // The grip of the skin's status bar record ("statusbarname"), at the frame's size-grip place.
  TskSkinData* skin = GetSkinData();
  if (!skin || IsNullRect(SizeGripRect))
    return;
  // Every index is bounds-checked before use. A missing record, an empty gripper rect or an
  // out-of-range picture index means no grip is drawn.
  const int index = skin->GetControlIndex(skin->statusbarname);
  auto* record = index < 0 ? nullptr
                           : dynamic_cast<TskDataSkinPanelControl*>(skin->ControlList[static_cast<std::size_t>(index)]);
  if (!record || IsNullRect(record->gripperrect) || record->pictureindex < 0 ||
      record->pictureindex >= static_cast<int>(skin->ActivePictures.size()))
    return;
  const TRect r = record->gripperrect;
  TBitmap grip;
  grip.SetSize(RectWidth(r), RectHeight(r));
  grip.GetCanvas()->CopyRect(TRect{0, 0, RectWidth(r), RectHeight(r)},
                             skin->ActivePictures[static_cast<std::size_t>(record->pictureindex)]->GetCanvas(), r);
  // Pixels of the record's transparent colour are left out when the grip is drawn.
  if (record->grippertransparent) {
    grip.SetTransparentMode(tmFixed);
    grip.SetTransparentColor(record->grippertransparentcolor);
    grip.SetTransparent(true);
  }
  Canvas->Draw(SizeGripRect.left, SizeGripRect.top, &grip);
}

// ---- Backgrounds ----

void TskSkinnedForm::PaintPictureLayout(HDC DC, TCanvas* Canvas, TBitmap* Picture, const TRect& Source, bool Stretch,
                                        TskStretchType Type, int Width, int Height)
{
  const int pw = RectWidth(Source), ph = RectHeight(Source);
  // A negative Width or Height means the form's client size. The MDI background passes its own
  // area instead.
  const int cw = Width >= 0 ? Width : FOwnerForm->GetClientWidth();
  const int chh = Height >= 0 ? Height : FOwnerForm->GetClientHeight();
  if (pw <= 0 || ph <= 0)
    return;
  // Through a DC that clips everything away (a form whose controls cover its client area) no
  // pixel of the piece is ever read: a one-pixel piece then makes the same calls on the canvas,
  // leaving the DC in the same state, without copying the picture's part first.
  RECT clipBox;
  const bool clippedAway = GetClipBox(DC, &clipBox) == NULLREGION;
  TBitmap piece;
  if (clippedAway) {
    piece.SetSize(1, 1);
  } else {
    piece.SetSize(pw, ph);
    piece.GetCanvas()->CopyRect(TRect{0, 0, pw, ph}, Picture->GetCanvas(), Source);
  }
  // With stFull, the piece fills the whole area. With stHorz, columns one piece wide are stretched
  // to full height. With stVert, rows one piece high are stretched to full width. For example, cw
  // 500 and pw 120 give 5 columns covering 0–600. Any other type draws nothing.
  if (Stretch && cw >= 1 && chh >= 1) {
    switch (Type) {
    case stFull: Canvas->StretchDraw(TRect{0, 0, cw, chh}, &piece); break;
    case stHorz:
      for (int i = 0; i <= cw / pw; ++i)
        Canvas->StretchDraw(TRect{i * pw, 0, (i + 1) * pw, chh}, &piece);
      break;
    case stVert:
      for (int i = 0; i <= chh / ph; ++i)
        Canvas->StretchDraw(TRect{0, i * ph, cw, (i + 1) * ph}, &piece);
      break;
    }
    return;
  }
  // Tiling draws one more tile than fits in each direction, so the area is always covered. For
  // example, 500/120 gives columns 0 to 4.
  for (int y = 0; y <= chh / ph; ++y)
    for (int x = 0; x <= cw / pw; ++x)
      Canvas->Draw(x * pw, y * ph, &piece);
}

void TskSkinnedForm::PaintPlainBackground(HDC DC)
{
  TDcCanvas canvas(DC);
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->GetBrush()->SetColor(clBtnFace);
  canvas->FillRect(TRect{0, 0, FOwnerForm->GetClientWidth(), FOwnerForm->GetClientHeight()});
  // The logo is drawn over the plain fill.
  DrawLogo(canvas.get());
}

void TskSkinnedForm::PaintClientPicture(HDC DC)
{
  TskSkinData* skin = GetSkinData();
  // Without a client rect or a frame picture, the plain face background is used.
  if (IsNullRect(skin->clientrect) || skin->picture->Empty()) {
    PaintPlainBackground(DC);
    return;
  }
  TDcCanvas canvas(DC);
  // The client-rect part of the frame picture is tiled or stretched over the client area, and the
  // logo is drawn on top.
  PaintPictureLayout(DC, canvas.get(), skin->picture, skin->clientrect, skin->stretcheffect, skin->stretchtype);
  DrawLogo(canvas.get());
}

void TskSkinnedForm::PaintBackground(HDC DC)
{
  TskSkinData* skin = GetSkinData();
  const int index = skin->bgpictureindex;
  // An invalid background index falls back to the frame picture's client part. Only the fallback
  // paths draw the logo.
  if (index < 0 || index >= static_cast<int>(skin->ActivePictures.size())) {
    PaintClientPicture(DC);
    return;
  }
  TBitmap* picture = skin->ActivePictures[static_cast<std::size_t>(index)];
  TDcCanvas canvas(DC);
  PaintPictureLayout(DC, canvas.get(), picture, TRect{0, 0, picture->GetWidth(), picture->GetHeight()},
                     skin->stretcheffect, skin->stretchtype);
}

// The MDI client window's backgrounds (its own size).
void TskSkinnedForm::PaintMDIBackground(HDC DC)
{
  TskSkinData* skin = GetSkinData();
  // A missing skin gives index −1. The index test then sends the call to the plain background
  // before skin is read again.
  const int index = skin ? skin->mdibgpictureindex : -1;
  if (index < 0 || index >= static_cast<int>(skin->ActivePictures.size())) {
    PaintPlainMDIBackground(DC);
    return;
  }
  RECT area{};
  // The area is the MDI client window's, when there is one, and the form's otherwise.
  GetClientRect(FMDIClient ? FMDIClient : FOwnerForm->GetHandle(), &area);
  TBitmap* picture = skin->ActivePictures[static_cast<std::size_t>(index)];
  TDcCanvas canvas(DC);
  PaintPictureLayout(DC, canvas.get(), picture, TRect{0, 0, picture->GetWidth(), picture->GetHeight()},
                     skin->mdibgstretcheffect, skin->mdibgstretchtype, area.right, area.bottom);
}

void TskSkinnedForm::PaintPlainMDIBackground(HDC DC)
{
  RECT area{};
  GetClientRect(FMDIClient ? FMDIClient : FOwnerForm->GetHandle(), &area);
  TDcCanvas canvas(DC);
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->GetBrush()->SetColor(clAppWorkSpace);
  canvas->FillRect(TRect{0, 0, area.right, area.bottom});
  DrawLogo(canvas.get());
}

void TskSkinnedForm::DrawLogo(TCanvas* Canvas)
{
  if (FLogoBitMap->Empty())
    return;
  // Transparency is set only when it differs from LogoBitMapTransparent.
  if (FLogoBitMap->GetTransparent() != LogoBitMapTransparent)
    FLogoBitMap->SetTransparent(LogoBitMapTransparent);
  // The logo is centred in the client area. The offset is clamped to 0 when the logo is larger
  // than the client area.
  const int x = std::max(0, (FOwnerForm->GetClientWidth() - FLogoBitMap->GetWidth()) / 2);
  const int y = std::max(0, (FOwnerForm->GetClientHeight() - FLogoBitMap->GetHeight()) / 2);
  Canvas->Draw(x, y, FLogoBitMap.get());
}

void TskSkinnedForm::GetSmallIconSize(int& W, int& H) const
{
  W = GetSystemMetrics(SM_CXSMICON);
  H = GetSystemMetrics(SM_CYSMICON);
  // A zero metric falls back to the caption button size.
  if (W == 0)
    W = GetSystemMetrics(SM_CXSIZE);
  if (H == 0)
    H = GetSystemMetrics(SM_CYSIZE);
}

void TskSkinnedForm::DrawSmallIcon(TCanvas* Canvas, int X, int Y)
{
  int w = 0, h = 0;
  GetSmallIconSize(w, h);
  TIcon* icon = nullptr;
  // The form's icon is preferred over the application's icon. Either one is stretched to the
  // small-icon size.
  if (FOwnerForm->GetIcon() && !FOwnerForm->GetIcon()->Empty())
    icon = FOwnerForm->GetIcon();
  else if (Application->GetIcon() && !Application->GetIcon()->Empty())
    icon = Application->GetIcon();
  if (icon) {
    Canvas->StretchDraw(TRect{X, Y, X + w, Y + h}, icon);
    return;
  }
  // No icon anywhere: the system menu's own glyph stands for the application's icon.
  DrawSysMenuGlyph(Canvas, X + (w - 11) / 2, Y + (h - 11) / 2, clBtnText);
}

// ---- Opacity ----

bool TskSkinnedForm::OpacityFadeWanted() const
{
  TskSkinData* skin = GetSkinData();
  // An opacity fade runs for a blended form, for animation on this form, or when the skin animates
  // all windows.
  return FAlphaBlend || AlphaBlendAnimation || (skin && skin->AnimationForAllWindows);
}

bool TskSkinnedForm::LayerBorderFadeApplies() const
{
  // The border fade applies only when no opacity fade is wanted, so the two paths in FadeTimer
  // never overlap.
  return !OpacityFadeWanted() && FFormSkinnable && IsWindowsVistaOrLater() && CanShowLayeredBorder();
}

void TskSkinnedForm::StartFade()
{
  TskSkinData* skin = GetSkinData();
  const bool all = skin && skin->AnimationForAllWindows;
  if (!IsWindows2000OrLater() || !(OpacityFadeWanted() || LayerBorderFadeApplies()))
    return;
  // The value is raised to 255 so that a blended form whose value is 0 does not fade to invisible.
  if (FFormSkinnable && all && FAlphaBlendValue == 0)
    FAlphaBlendValue = 255;
  HWND wnd = FOwnerForm->GetHandle();
  // The form becomes layered at alpha 0, so it stays invisible until FadeTimer raises it.
  SetWindowLong(wnd, GWL_EXSTYLE, GetWindowLong(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
  SetLayeredAlpha(wnd, 0);
  FFadeAlpha = 0;
  // The border comes with the form: shown now, invisible, and made visible with it.
  if (FFormSkinnable && CanShowLayeredBorder() && (FOwnerForm->GetVisible() || FOwnerForm->GetTag() == -10000) &&
      FLayerBorder->HasRecord()) {
    FLayerBorder->SetAlphaLevel(0, false);
    ShowLayerBorderAroundForm();
  }
  // Timer 1 fires once. FadeTimer kills it first and then runs the whole fade.
  SetTimer(wnd, 1, 1, nullptr);
}

void TskSkinnedForm::FinishLayerBorderFade(int FormAlpha)
{
  // Nothing is done when the border was never shown.
  if (!FLayerBorder->Shown)
    return;
  if (CanShowLayeredBorder() && FOwnerForm->GetVisible()) {
    FLayerBorder->SetAlphaLevel(FormAlpha, false);
    FLayerBorder->SetActive(IsFormActive(), true);
  } else {
    // Switched off or hidden while the fade ran: an invisible border must not stay behind.
    FLayerBorder->HideBorder();
  }
}

void TskSkinnedForm::FadeTimer()
{
  HWND wnd = FOwnerForm->GetHandle();
  KillTimer(wnd, 1);
  TskSkinData* skin = GetSkinData();
  const bool all = skin && skin->AnimationForAllWindows;
  // The border-only fade needs no steps. Removing WS_EX_LAYERED makes the form opaque at once.
  if (!OpacityFadeWanted()) {
    // The layered-border fade: the form turns opaque and its border appears at full opacity.
    SetWindowLong(wnd, GWL_EXSTYLE, GetWindowLong(wnd, GWL_EXSTYLE) & ~static_cast<LONG>(WS_EX_LAYERED));
    FFadeAlpha = 255;
    FinishLayerBorderFade(255);
    return;
  }
  // Animation without FAlphaBlend fades to full opacity. Otherwise the form's blend value is the
  // end point.
  const int target = ((AlphaBlendAnimation || all) && !FAlphaBlend) ? 255 : FAlphaBlendValue;
  if (AlphaBlendAnimation || all) {
    // Pending messages are handled once before the loop, which then blocks until the fade ends.
    Application->ProcessMessages();
    const bool realTime = GetMessageClock().IsRealTime();
    for (int alpha : FadeSteps(target)) {
      // The sleep happens only on a real-time message clock. For a target of 255, that is 15 steps
      // of 6 ms, about 90 ms.
      if (realTime)
        std::this_thread::sleep_for(std::chrono::milliseconds(6));
      FFadeAlpha = alpha;
      SetLayeredAlpha(wnd, alpha);
      // The shown border follows the form's alpha at every step.
      if (FLayerBorder->Shown)
        FLayerBorder->SetAlphaLevel(alpha, true);
    }
  } else if (target < 255) {
    // A static blend below 255 is applied at once, without steps.
    SetLayeredAlpha(wnd, FAlphaBlendValue);
  }
  FFadeAlpha = target;
  // At full opacity, the layered style is removed, so the window paints normally again.
  if (target == 255)
    SetWindowLong(wnd, GWL_EXSTYLE, GetWindowLong(wnd, GWL_EXSTYLE) & ~static_cast<LONG>(WS_EX_LAYERED));
  // Without a fade-in the border would keep the opacity 0 it was shown with.
  FinishLayerBorderFade(target);
}
