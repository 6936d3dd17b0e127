/*
 * Implements the two windowed skinned bases. TskSkinControl keeps free-notification links to its
 * skin data and hint image list, looks its record up again at each paint, and paints through a
 * control-sized bitmap; ParentImageChangedMessage is routed through Dispatch to UpdateAlphaBlend,
 * which repaints a blended control and passes the message on to its children. TskSkinCustomControl
 * copies the record's geometry in GetSkinData, applies the skin's size rules in ChangeSkinData and
 * SetBounds, cuts the window region from the mask, and can paint a large frame straight onto the
 * canvas instead of through the buffer.
 */
#include "skin/controls/SkinControl.h"

#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinImages.h"
#include "skin/foundation/SkinRegions.h"

// ---------------------------------------------------------------------------------------------
// TskSkinControl

TskSkinControl::TskSkinControl(TComponent* AOwner) : TCustomControl(AOwner) {}

// Drops both free-notification links so neither component later notifies a destroyed control.
TskSkinControl::~TskSkinControl()
{
  if (FSkinData)
    FSkinData->RemoveFreeNotification(this);
  if (FHintImageList)
    FHintImageList->RemoveFreeNotification(this);
}

void TskSkinControl::SetHintImageList(TCustomImageList* Value)
{
  if (FHintImageList == Value)
    return;
  if (FHintImageList)
    FHintImageList->RemoveFreeNotification(this);
  FHintImageList = Value;
  if (Value)
    Value->FreeNotification(this);
}

// The static map caches the answer per dynamic class and is shared by every caller, so the
// dynamic_cast runs once per class and later lookups reuse it.
TskSkinControl* AsSkinControl(TControl* Control)
{
  if (!Control)
    return nullptr;
  static std::unordered_map<std::type_index, bool> SkinClasses;
  // try_emplace inserts a false placeholder only for an unseen class; Added is then true and the
  // cast below fills it in.
  const auto [Found, Added] = SkinClasses.try_emplace(std::type_index(typeid(*Control)));
  if (Added)
    Found->second = dynamic_cast<TskSkinControl*>(Control) != nullptr;
  // A control of a class found to be one by the cast above.
  return Found->second ? static_cast<TskSkinControl*>(Control) : nullptr;
}

void TskSkinControl::SetSkinData(TskSkinData* Value)
{
  if (FSkinData != Value) {
    if (FSkinData)
      FSkinData->RemoveFreeNotification(this);
    FSkinData = Value;
    if (Value)
      Value->FreeNotification(this);
  }
  // Runs even when Value equals the current data, so setting the same skin data again reloads the
  // record.
  if (Value && !Value->Empty && !Designing())
    ChangeSkinData();
}

void TskSkinControl::SetSkinDataName(const String& Value) { FSkinDataName = Value; }

void TskSkinControl::SetAlphaBlend(bool Value)
{
  FAlphaBlend = Value;
  Repaint();
}

void TskSkinControl::SetAlphaBlendValue(Byte Value)
{
  FAlphaBlendValue = Value;
  Repaint();
}

void TskSkinControl::GetSkinData() { FIndex = FindSkinControlIndex(FSkinData, FSkinDataName); }

void TskSkinControl::ApplySkinCursor()
{
  if (FUseSkinCursor)
    SetCursor(SkinCursor(FSkinData, CursorIndex));
}

// The lookup comes first because the cursor and the repaint use what it sets (in
// TskSkinCustomControl, CursorIndex is read from the record).
void TskSkinControl::ChangeSkinData()
{
  GetSkinData();
  ApplySkinCursor();
  Repaint();
}

void TskSkinControl::ResetSkinIndex() { FIndex = -1; }

void TskSkinControl::UpdateAlphaBlend()
{
  // A control without AlphaBlend stops the message here, so it goes no deeper into the tree below
  // it.
  if (!FAlphaBlend)
    return;
  Repaint();
  SendParentImageChanged();
}

void TskSkinControl::SendParentImageChanged()
{
  for (int i = 0; i < GetControlCount(); ++i) {
    TControl* child = GetControl(i);
    // A windowed child with a window gets the message through SendMessageA, one without through
    // Perform; a child that is neither windowed nor a TGraphicControl gets nothing.
    if (auto* windowed = child->AsWinControl(); windowed && windowed->HandleAllocated())
      SendMessageA(windowed->GetHandle(), ParentImageChangedMessage, 0, 0);
    else if (windowed)
      windowed->Perform(ParentImageChangedMessage, 0, 0);
    else if (dynamic_cast<TGraphicControl*>(child))
      child->Perform(ParentImageChangedMessage, 0, 0);
  }
}

bool TskSkinControl::GetControlsCentringArea(TRect&) { return false; }

void TskSkinControl::Notification(TComponent* AComponent, TOperation Operation)
{
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  // Clearing FIndex as well makes the next paint use the default look; no Invalidate while the
  // control itself is being destroyed.
  if (AComponent == FSkinData) {
    FSkinData = nullptr;
    FIndex = -1;
    if (!(GetComponentState() & csDestroying))
      Invalidate();
  }
  if (AComponent == FHintImageList)
    FHintImageList = nullptr;
}

void TskSkinControl::CreateControlDefaultImage(TBitmap*) {}

void TskSkinControl::CreateControlSkinImage(TBitmap*) {}

void TskSkinControl::Paint()
{
  if (GetWidth() <= 0 || GetHeight() <= 0)
    return;
  GetSkinData();
  PaintBuffered();
}

void TskSkinControl::PaintBuffered()
{
  if (GetWidth() <= 0 || GetHeight() <= 0)
    return;
  TBitmap buffer;
  buffer.SetSize(GetWidth(), GetHeight());
  // With no record and DrawDefault off, the buffer is left as created and still drawn.
  if (FIndex != -1)
    CreateControlSkinImage(&buffer);
  else if (FDrawDefault)
    CreateControlDefaultImage(&buffer);
  DrawSkinControlImage(this, GetCanvas(), &buffer, FAlphaBlend, FAlphaBlendValue);
}

void TskSkinControl::Dispatch(TMessage& Message)
{
  // Taken before the base dispatch so the message always reaches WMParentImageChanged.
  if (Message.Msg == ParentImageChangedMessage) {
    WMParentImageChanged(Message);
    return;
  }
  TCustomControl::Dispatch(Message);
}

void TskSkinControl::WMMove(TMessage& Message)
{
  TCustomControl::WMMove(Message);
  // A blended control shows what lies under it, which a move changes.
  if (FAlphaBlend)
    Repaint();
}

void TskSkinControl::PaintWindow(HDC DC)
{
  RECT box;
  // A NULLREGION clip box means no part of the paint would show.
  if (GetClipBox(DC, &box) == NULLREGION)
    return;
  TCustomControl::PaintWindow(DC);
}

void TskSkinControl::WMPaint(TMessage& Message)
{
  // InWMPaint stays true for the whole base paint and is reset even when it throws; the exception
  // is then rethrown.
  InWMPaint = true;
  try {
    TCustomControl::WMPaint(Message);
  } catch (...) {
    InWMPaint = false;
    throw;
  }
  InWMPaint = false;
}

// Leaves the background unerased; the paint draws a full-size buffer over the control.
void TskSkinControl::WMEraseBkgnd(TMessage&) {}

void TskSkinControl::CMMouseEnter(TMessage&)
{
  if (!Designing() && OnMouseEnter)
    OnMouseEnter(this);
}

void TskSkinControl::CMMouseLeave(TMessage&)
{
  if (!Designing() && OnMouseLeave)
    OnMouseLeave(this);
}

void TskSkinControl::WMParentImageChanged(TMessage&) { UpdateAlphaBlend(); }

// ---------------------------------------------------------------------------------------------
// TskSkinCustomControl

TskSkinCustomControl::TskSkinCustomControl(TComponent* AOwner)
    : TskSkinControl(AOwner), FDefaultFont(std::make_unique<TFont>())
{
  FDefaultFont->SetName("Arial");
  FDefaultFont->SetStyle(0);
  FDefaultFont->SetHeight(14);
  // The handler captures this; the destructor clears it before the font, a member, is destroyed
  // after the destructor body.
  FDefaultFont->OnChange = [this](TObject* Sender) { OnDefaultFontChange(Sender); };
}

TskSkinCustomControl::~TskSkinCustomControl() { FDefaultFont->OnChange = nullptr; }

void TskSkinCustomControl::SetDefaultFont(TFont* Value)
{
  FDefaultFont->Assign(Value);
  DefaultFontChanged();
}

void TskSkinCustomControl::OnDefaultFontChange(TObject*)
{
  DefaultFontChanged();
  // Only the default look uses this font, so a control with a record is not repainted.
  if (FIndex == -1)
    Repaint();
}

void TskSkinCustomControl::SetDefaultWidth(int Value)
{
  FDefaultWidth = Value;
  // A value of 0 or less is stored but never applied.
  if (FIndex == -1 && Value > 0)
    SetWidth(Value);
}

void TskSkinCustomControl::SetDefaultHeight(int Value)
{
  FDefaultHeight = Value;
  if (FIndex == -1 && Value > 0)
    SetHeight(Value);
}

void TskSkinCustomControl::GetSkinData()
{
  TskSkinControl::GetSkinData();
  if (FIndex == -1)
    return;
  TskDataSkinControl* record = SkinControlRecord(FSkinData, FIndex);
  // When the geometry can't be copied, only the mask is cleared; CursorIndex keeps its earlier
  // value.
  if (!CopySkinGeometry(FSkinData, record)) {
    MaskPicture = nullptr;
    return;
  }
  CursorIndex = record->cursorindex;
  MaskPicture = SkinPicture(FSkinData, record->maskpictureindex);
}

void TskSkinCustomControl::CalcSize(int& W, int& H) { CalcSkinSize(FIndex != -1, W, H); }

void TskSkinCustomControl::ChangeSkinData()
{
  GetSkinData();
  ApplySkinCursor();
  if (FIndex == -1) {
    if (FDefaultWidth > 0)
      SetWidth(FDefaultWidth);
    if (FDefaultHeight > 0)
      SetHeight(FDefaultHeight);
  } else {
    int w = GetWidth(), h = GetHeight();
    CalcSize(w, h);
    bool resized = false;
    // Example: CalcSize turns 100 x 30 into 100 x 24, so only SetHeight(24) runs and the method
    // returns without its own SetControlRegion and Repaint.
    if (w != GetWidth()) {
      SetWidth(w);
      resized = true;
    }
    if (h != GetHeight()) {
      SetHeight(h);
      resized = true;
    }
    if (resized)
      return;
  }
  SetControlRegion();
  Repaint();
}

void TskSkinCustomControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
  GetSkinData();
  // The lookup first makes FIndex current; only a control with a record applies the size rules.
  const bool sizeChanged = FIndex != -1 && (GetWidth() != AWidth || GetHeight() != AHeight);
  if (sizeChanged) {
    CalcSize(AWidth, AHeight);
    // ResizeMode 0 keeps the client rectangle as the skin gives it.
    if (ResizeMode == 0)
      NewClRect = ClRect;
  }
  if (auto* parent = AsSkinControl(GetParent())) {
    TRect area{};
    // Example: area top 10, height 40, AHeight 20 gives ATop = 20 + 10 - 10 = 20, centred.
    if (parent->GetControlsCentringArea(area))
      ATop = RectHeight(area) / 2 + area.top - AHeight / 2;
  }
  TskSkinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (sizeChanged) {
    // Region and repaint follow the base SetBounds so they use the new size.
    SetControlRegion();
    Repaint();
  }
  // With a record and StretchEffect, the children are told after every SetBounds, a plain move
  // included.
  if (FIndex != -1 && StretchEffect)
    SendParentImageChanged();
}

void TskSkinCustomControl::CreateSkinImage(TBitmap* B, TBitmap* APicture, const TRect& Source)
{
  BuildSkinImage(B, APicture, Source, GetWidth(), GetHeight(), DirectFramePaint);
}

void TskSkinCustomControl::CreateControlDefaultImage(TBitmap* B)
{
  TCanvas* c = B->GetCanvas();
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(clBtnFace);
  c->FillRect(GetClientRect());
}

void TskSkinCustomControl::CreateControlSkinImage(TBitmap* B) { CreateSkinImage(B, Picture, SkinRect); }

void TskSkinCustomControl::Paint()
{
  if (GetWidth() < 1 || GetHeight() < 1)
    return;
  GetSkinData();
  int w = GetWidth(), h = GetHeight();
  CalcSize(w, h);
  // The direct frame path needs a record, DirectFramePaint, ResizeMode 1 and no alpha blend;
  // CalcSize above refreshes the New... geometry it uses.
  if (!(FIndex != -1 && DirectFramePaint && ResizeMode == 1 && !GetAlphaBlend())) {
    PaintBuffered();
    return;
  }
  PaintDirectFrame();
}

void TskSkinCustomControl::PaintDirectFrame()
{
  // Without a picture nothing is painted at all, not even the default look.
  if (!Picture || Picture->Empty())
    return;
  const int W = GetWidth(), H = GetHeight();
  // The top band is a bitmap where the control draws on it (a caption); otherwise it and the
  // other bands go straight onto the canvas where that gives the same pixels, else they are
  // bitmaps as well.
  TBitmap top;
  const bool topBitmap = DrawsOnFrameTop();
  // Builds only the top band (the other outputs are null), reads its height before
  // CreateControlSkinImage draws on it, and returns that height.
  auto buildTop = [&] {
    BuildFrameEdgeBitmaps(LTPoint, RTPoint, LBPoint, RBPoint, ClRect, NewLTPoint, NewRTPoint, NewLBPoint, NewRBPoint,
                          NewClRect, nullptr, &top, nullptr, nullptr, Picture, SkinRect, W, H, LeftStretch,
                          TopStretch, RightStretch, BottomStretch);
    const int height = top.GetHeight();
    CreateControlSkinImage(&top);
    return height;
  };
  bool topBuilt = topBitmap;
  int topHeight = topBitmap ? buildTop() : 0;
  TCanvas* canvas = GetCanvas();
  const int cw = RectWidth(ClRect), ch = RectHeight(ClRect);
  // A record with an empty client rectangle has nothing to fill the client area with.
  if (FillClientArea && cw > 0 && ch > 0) {
    // The client patch in picture coordinates: SkinRect left 50, top 10 and ClRect (4, 20, 60, 40)
    // give (54, 30, 110, 50).
    const TRect source = Rect(SkinRect.left + ClRect.left, SkinRect.top + ClRect.top, SkinRect.left + ClRect.right,
                              SkinRect.top + ClRect.bottom);
    HDC dc = canvas->GetHandle();
    // The clip to NewClRect is saved and restored so overhanging tiles are cut off and the edges
    // drawn later are not clipped.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, NewClRect.left, NewClRect.top, NewClRect.right, NewClRect.bottom);
    const int nw = RectWidth(NewClRect), nh = RectHeight(NewClRect);
    // A full stretch goes from the picture straight to the control (the same pixels as from a
    // copy of the client patch); tiles and strips are laid from a copy of it.
    TBitmap client;
    if (!StretchEffect || StretchType != stFull) {
      client.SetSize(cw, ch);
      client.GetCanvas()->CopyRect(Rect(0, 0, cw, ch), Picture->GetCanvas(), source);
    }
    if (!StretchEffect) {
      // nw / cw + 1 columns: nw 100, cw 30 gives i = 0..3, four tiles reaching 120, the last cut
      // by the clip; the guard above keeps cw and ch above 0.
      for (int i = 0; i <= nw / cw; ++i)
        for (int j = 0; j <= nh / ch; ++j)
          canvas->Draw(NewClRect.left + i * cw, NewClRect.top + j * ch, &client);
    } else if (nw > 0 && nh > 0) {
      switch (StretchType) {
      case stFull: SkinPatches::StretchPatch(canvas, NewClRect, Picture, source); break;
      case stHorz: {
        TBitmap strip;
        strip.SetSize(cw, nh);
        strip.GetCanvas()->StretchDraw(Rect(0, 0, cw, nh), &client);
        for (int i = 0; i <= nw / cw; ++i)
          canvas->Draw(NewClRect.left + i * cw, NewClRect.top, &strip);
        break;
      }
      case stVert: {
        TBitmap strip;
        strip.SetSize(nw, ch);
        strip.GetCanvas()->StretchDraw(Rect(0, 0, nw, ch), &client);
        for (int j = 0; j <= nh / ch; ++j)
          canvas->Draw(NewClRect.left, NewClRect.top + j * ch, &strip);
        break;
      }
      }
    }
    RestoreDC(dc, saved);
  }
  // When PaintFrameTopEdge answers false, the top band is built as a bitmap after all.
  if (!topBuilt && !PaintFrameTopEdge(canvas, LTPoint, RTPoint, NewLTPoint, NewRTPoint, NewClRect, Picture, SkinRect,
                                      W, TopStretch, topHeight)) {
    topHeight = buildTop();
    topBuilt = true;
  }
  canvas->Draw(0, 0, &top);
  // The side bands start under the top band as drawn.
  const int sideTop = topBuilt ? top.GetHeight() : topHeight;
  // When PaintFrameEdges answers true the sides and bottom are drawn; otherwise they are built as
  // bitmaps below.
  if (PaintFrameEdges(canvas, topHeight, sideTop, LTPoint, RTPoint, LBPoint, RBPoint, ClRect, NewLBPoint, NewRBPoint,
                      NewClRect, Picture, SkinRect, W, H, LeftStretch, RightStretch, BottomStretch))
    return;
  TBitmap left, sizes, right, bottom; // sizes: a top band as built, for the side bands' height
  BuildFrameEdgeBitmaps(LTPoint, RTPoint, LBPoint, RBPoint, ClRect, NewLTPoint, NewRTPoint, NewLBPoint, NewRBPoint,
                        NewClRect, &left, &sizes, &right, &bottom, Picture, SkinRect, W, H, LeftStretch, TopStretch,
                        RightStretch, BottomStretch);
  canvas->Draw(0, sideTop, &left);
  // The right band is aligned to the right edge and the bottom band to the bottom edge.
  canvas->Draw(W - right.GetWidth(), sideTop, &right);
  canvas->Draw(0, H - bottom.GetHeight(), &bottom);
}

void TskSkinCustomControl::SetControlRegion()
{
  if (!GetParent())
    return;
  // Without a mask or a record, a region set earlier is removed from the window.
  if (!MaskPicture || FIndex == -1) {
    if (RegionHandle) {
      SetWindowRgn(GetHandle(), nullptr, TRUE);
      RegionHandle = nullptr;
    }
    return;
  }
  CreateControlRegion();
}

void TskSkinCustomControl::CreateControlRegion()
{
  int w = GetWidth(), h = GetHeight();
  // Run for its refresh of the New... geometry that the frame regions use.
  CalcSize(w, h);
  const int W = GetWidth(), H = GetHeight();
  const int dW = W - RectWidth(SkinRect), dH = H - RectHeight(SkinRect);
  HRGN region = nullptr;
  switch (ResizeMode) {
  case 0: CreateRegionFromMask(region, MaskPicture); break;
  case 1:
    CreateFrameRegion(region, LTPoint, RTPoint, LBPoint, RBPoint, ClRect, NewLTPoint, NewRTPoint, NewLBPoint,
                      NewRBPoint, NewClRect, MaskPicture, W, H);
    break;
  case 2: {
    // ResizeMode 2 stretches only horizontally: SkinRect width 80 and W 120 give dW 40, moving
    // RTPoint.x 60 to 100.
    const TPoint newRight = Point(RTPoint.x + dW, RTPoint.y);
    CreateFrameRegion(region, LTPoint, RTPoint, LTPoint, RTPoint, ClRect, LTPoint, newRight, LTPoint, newRight,
                      NewClRect, MaskPicture, W, H);
    break;
  }
  case 3: {
    // ResizeMode 3 stretches only vertically, moving the bottom corner down by dH.
    const TPoint newBottom = Point(LBPoint.x, LBPoint.y + dH);
    CreateFrameRegion(region, LTPoint, LTPoint, LBPoint, LBPoint, ClRect, LTPoint, LTPoint, newBottom, newBottom,
                      NewClRect, MaskPicture, W, H);
    break;
  }
  // Any other ResizeMode leaves the window region as it is.
  default: return;
  }
  // After SetWindowRgn the system owns the region; RegionHandle only records that one is set.
  SetWindowRgn(GetHandle(), region, TRUE);
  RegionHandle = region;
}
