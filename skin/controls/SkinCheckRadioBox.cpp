/*
 * Implements a skinned check box that also serves as a radio box, with an optional grayed third
 * state. SetChecked and SetState keep FChecked and FState in step, uncheck the other members of a
 * group, and raise OnClick. Paint takes one of three paths: a flat one that draws the check cell
 * and caption over the parent's background, a framed face built from the record and cross-faded
 * while a morph runs, or the default look. CalcSize lays out the text and check areas used by the
 * framed path, and hover and focus drive a single morph.
 */
#include "skin/controls/SkinCheckRadioBox.h"

#include <algorithm>

#include "platform/vcl/Actions.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "skin/controls/ComponentReference.h"
#include "skin/foundation/SkinEffectBmp.h"
#include "skin/foundation/SkinGlyphs.h"
#include "skin/foundation/SkinRegions.h"

// Starts out of the tab order at 150 by 25 with the "checkbox" record; SetCanFocused turns the tab
// stop on.
TskSkinCheckRadioBox::TskSkinCheckRadioBox(TComponent* AOwner) : TskSkinCustomControl(AOwner)
{
  SetTabStop(false);
  SetBounds(GetLeft(), GetTop(), 150, 25);
  SetSkinDataName("checkbox");
}

TskSkinCheckRadioBox::~TskSkinCheckRadioBox()
{
  // Stops the morph so no tick reaches a freed box, and drops the free notification on the image
  // list.
  FMorph.Stop();
  if (FImages)
    FImages->RemoveFreeNotification(this);
}

// --- properties ------------------------------------------------------------------------------

void TskSkinCheckRadioBox::SetWordWrap(bool Value)
{
  if (FWordWrap == Value)
    return;
  FWordWrap = Value;
  // Word wrap is used only by the flat path, so only a flat box repaints.
  if (FFlat)
    Repaint();
}

void TskSkinCheckRadioBox::SetAllowGrayed(bool Value)
{
  FAllowGrayed = Value;
  Repaint();
}

void TskSkinCheckRadioBox::SetImages(TCustomImageList* Value)
{
  SetComponentReference(this, FImages, Value);
  Repaint();
}

void TskSkinCheckRadioBox::SetImageIndex(int Value)
{
  FImageIndex = Value;
  Repaint();
}

void TskSkinCheckRadioBox::SetCanFocused(bool Value)
{
  FCanFocused = Value;
  SetTabStop(Value);
}

void TskSkinCheckRadioBox::SetFlat(bool Value)
{
  FFlat = Value;
  Repaint();
}

void TskSkinCheckRadioBox::SetRadio(bool Value)
{
  FRadio = Value;
  if ((FIndex == -1 && GetDrawDefault()) || Designing())
    Repaint();
  // At design time, outside loading, the kind also switches the record name and puts a radio box
  // into group 1 and a check box into no group. Values read while loading are left alone.
  if (Designing() && !(GetComponentState() & csLoading)) {
    SetSkinDataName(Value ? "radiobox" : "checkbox");
    FGroupIndex = Value ? 1 : 0;
  }
}

void TskSkinCheckRadioBox::RaiseClick()
{
  if (OnClick) {
    TNotifyEvent handler = OnClick; // the handler may free the box
    handler(this);
  }
}

void TskSkinCheckRadioBox::SetChecked(bool Value)
{
  // Checking sets the checked state. Unchecking clears only a checked state, so a grayed box stays
  // grayed with FChecked false.
  FChecked = Value;
  if (Value)
    FState = cbChecked;
  else if (FState == cbChecked)
    FState = cbUnchecked;
  Repaint();
  // A checked box in a nonzero group unchecks the others of its group among the parent's direct
  // controls. Their SetChecked(false) skips this loop.
  if (FChecked && FGroupIndex != 0 && GetParent()) {
    TWinControl* parent = GetParent();
    for (int i = 0; i < parent->GetControlCount(); ++i) {
      auto* other = dynamic_cast<TskSkinCheckRadioBox*>(parent->GetControl(i));
      if (other && other != this && other->FGroupIndex == FGroupIndex && other->FChecked)
        other->SetChecked(false);
    }
  }
  // A check box raises OnClick on every change, and a radio only when it becomes checked. Radio
  // members unchecked by the loop stay silent, while check-box members still raise their own
  // click.
  if (!FRadio || FChecked)
    RaiseClick();
}

void TskSkinCheckRadioBox::SetState(TCheckBoxState Value)
{
  // Sets any state directly, grayed included, and raises OnClick every time, with no group
  // handling.
  FState = Value;
  FChecked = Value == cbChecked;
  Repaint();
  RaiseClick();
}

void TskSkinCheckRadioBox::Toggle()
{
  // A check box flips. A radio only checks, so clicking a checked radio leaves it checked.
  if (!FRadio)
    SetChecked(!FChecked);
  else if (!FChecked)
    SetChecked(true);
}

void TskSkinCheckRadioBox::Notification(TComponent* AComponent, TOperation Operation)
{
  TskSkinCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages)
    FImages = nullptr;
}

void TskSkinCheckRadioBox::ActionChange(TObject* Sender, bool CheckDefaults)
{
  TskSkinCustomControl::ActionChange(Sender, CheckDefaults);
  // Takes the action's checked state, except when defaults are being checked and the box is
  // already checked.
  if (auto* action = dynamic_cast<TCustomAction*>(Sender); action && !(CheckDefaults && FChecked))
    SetChecked(action->GetChecked());
}

// --- skin ------------------------------------------------------------------------------------

bool TskSkinCheckRadioBox::MorphingApplies() const
{
  return FLook.Morphing && FSkinData && !FSkinData->Empty && FSkinData->EnableSkinEffects;
}

void TskSkinCheckRadioBox::GetSkinData()
{
  TskSkinCustomControl::GetSkinData();
  // With no record, or a record of another kind, the look resets. The morph factor is zeroed only
  // when there is no skin index.
  auto* record = FIndex == -1 ? nullptr
                              : dynamic_cast<TskDataSkinCheckRadioControl*>(SkinControlRecord(FSkinData, FIndex));
  if (!record) {
    FLook = TLook();
    if (FIndex == -1)
      FMorph.Factor = 0;
    return;
  }
  FLook.FontName = record->fontname;
  FLook.FontHeight = record->fontheight;
  FLook.FontStyle = record->fontstyle;
  FLook.FontColor = record->fontcolor;
  FLook.ActiveFontColor = record->activefontcolor;
  FLook.FrameFontColor = record->framefontcolor;
  FLook.UnEnabledFontColor = record->unenabledfontcolor;
  // Empty record rectangles fall back: the active face to SkinRect, and the active and disabled
  // cells to the normal checked or unchecked cell. Grayed cells have no fallback here;
  // DrawCheckImage handles an empty one.
  FLook.ActiveSkinRect = IsNullRect(record->activeskinrect) ? SkinRect : record->activeskinrect;
  // Flat boxes never morph, because MorphingApplies reads this flag.
  FLook.Morphing = record->morphing && !FFlat;
  FLook.MorphKind = record->morphkind;
  FLook.CheckImageArea = record->checkimagearea;
  FLook.TextArea = record->textarea;
  FLook.CheckImageRect = record->checkimagerect;
  FLook.UnCheckImageRect = record->uncheckimagerect;
  FLook.ActiveCheckImageRect =
      IsNullRect(record->activecheckimagerect) ? record->checkimagerect : record->activecheckimagerect;
  FLook.ActiveUnCheckImageRect =
      IsNullRect(record->activeuncheckimagerect) ? record->uncheckimagerect : record->activeuncheckimagerect;
  FLook.UnEnabledCheckImageRect =
      IsNullRect(record->unenabledcheckimagerect) ? record->checkimagerect : record->unenabledcheckimagerect;
  FLook.UnEnabledUnCheckImageRect =
      IsNullRect(record->unenableduncheckimagerect) ? record->uncheckimagerect : record->unenableduncheckimagerect;
  FLook.GrayedCheckImageRect = record->grayedcheckimagerect;
  FLook.ActiveGrayedCheckImageRect = record->activegrayedcheckimagerect;
  if (FFlat)
    MaskPicture = nullptr;
}

void TskSkinCheckRadioBox::CalcSize(int& W, int& H)
{
  // Flat boxes take any size and compute no areas; PaintFlat lays out from the height alone.
  if (FFlat)
    return;
  TskSkinCustomControl::CalcSize(W, H);
  if (FIndex == -1)
    return;
  // The text area widens with the control, and a check area lying right of the text moves by the
  // same amount. Example: SkinRect width 100, box width 150, TextArea right 80 and check area x
  // 85..98 give dW 50, text right 130, check area 135..148.
  const int dW = W - RectWidth(SkinRect);
  FTextRect = FLook.TextArea;
  FTextRect.right += dW;
  FCheckArea = FLook.CheckImageArea;
  if (FLook.TextArea.right < FLook.CheckImageArea.right)
    OffsetRect(&FCheckArea, dW, 0);
  // Centres the checked cell in the check area. Example: a 13x13 cell in a 20x20 area at (2,2)
  // gets left 2+10-6 = 6 and top 6, giving (6,6,19,19).
  const int iw = RectWidth(FLook.CheckImageRect), ih = RectHeight(FLook.CheckImageRect);
  const int left = FCheckArea.left + RectWidth(FCheckArea) / 2 - iw / 2;
  const int top = FCheckArea.top + RectHeight(FCheckArea) / 2 - ih / 2;
  FCheckPosition = Rect(left, top, left + iw, top + ih);
}

void TskSkinCheckRadioBox::ChangeSkinData()
{
  // A flat box only reloads its look and repaints. Otherwise the morph stops before the base
  // reloads the skin, and a hovered or focused box with morphing starts fully active.
  if (FFlat) {
    GetSkinData();
    Repaint();
    return;
  }
  FMorph.Stop();
  TskSkinCustomControl::ChangeSkinData();
  if (MorphingApplies() && FIndex != -1 && (IsFocusedBox() || FMouseIn))
    FMorph.Factor = 1;
}

void TskSkinCheckRadioBox::UpdateAlphaBlend()
{
  if (FFlat)
    Repaint();
}

// --- focus, morph ----------------------------------------------------------------------------

bool TskSkinCheckRadioBox::IsFocusedBox() { return FCanFocused && HandleAllocated() && Focused(); }

void TskSkinCheckRadioBox::FocusOrRepaint()
{
  // With morphing, hover and focus changes fade through the morph timer; otherwise the box is
  // simply invalidated.
  if (MorphingApplies() && FIndex != -1)
    FMorph.Start(this, [this](TObject* Sender) { MorphTimerTick(Sender); });
  else
    Invalidate();
}

void TskSkinCheckRadioBox::MorphTimerTick(TObject*)
{
  if (FMorph.Tick(FIndex != -1 && MorphingApplies(), FMouseIn || IsFocusedBox()))
    Repaint();
}

// --- painting --------------------------------------------------------------------------------

void TskSkinCheckRadioBox::SetFont(TCanvas* Canvas)
{
  TFont* font = Canvas->GetFont();
  // Uses the skin font when there is a record and UseSkinFont is set, otherwise the default font.
  // The charset comes from the skin's string table when there is one, else from the default font.
  if (FIndex != -1 && GetUseSkinFont()) {
    font->SetName(FLook.FontName);
    font->SetHeight(FLook.FontHeight);
    font->SetStyle(FLook.FontStyle);
  } else {
    font->Assign(GetDefaultFont());
  }
  if (FSkinData && FSkinData->GetResourceStrData())
    font->SetCharset(FSkinData->GetResourceStrData()->CharSet);
  else
    font->SetCharset(GetDefaultFont()->GetCharset());
}

void TskSkinCheckRadioBox::DrawPictureCell(TCanvas* Canvas, int X, int Y, const TRect& R, bool Brighten)
{
  // Nothing is drawn from a missing or empty picture.
  if (!Picture || Picture->Empty())
    return;
  // Only the part of the rectangle that lies in the picture is drawn (a damaged record may name
  // a huge one).
  TRect inside{};
  const TRect bounds = Rect(0, 0, Picture->GetWidth(), Picture->GetHeight());
  if (!IntersectRect(&inside, &R, &bounds))
    return;
  // The draw point shifts by the clipped amount. Example: a rectangle starting at picture x -5
  // draws its visible part 5 pixels further right.
  X += inside.left - R.left;
  Y += inside.top - R.top;
  const int w = RectWidth(inside), h = RectHeight(inside);
  TBitmap cell;
  cell.SetSize(w, h);
  cell.GetCanvas()->CopyRect(Rect(0, 0, w, h), Picture->GetCanvas(), inside);
  // Brightening passes the cell through an effect bitmap and draws it back into the cell before
  // the cell is laid on transparently.
  if (Brighten) {
    auto effect = TskEffectBmp::CreateFromBitmap(cell.GetHandle());
    effect->ChangeBrightness(0.5);
    effect->Draw(cell.GetCanvas()->GetHandle(), 0, 0);
  }
  cell.SetTransparent(true);
  Canvas->Draw(X, Y, &cell);
}

void TskSkinCheckRadioBox::DrawCheckImage(TCanvas* Canvas, int X, int Y)
{
  const bool enabled = GetEnabled(), grayed = FState == cbGrayed;
  TRect base;
  // Cell choice: hover picks the active cells, and disabled picks the disabled ones; grayed counts
  // as checked here.
  if (enabled && FMouseIn)
    base = grayed || FChecked ? FLook.ActiveCheckImageRect : FLook.ActiveUnCheckImageRect;
  else if (enabled)
    base = grayed || FChecked ? FLook.CheckImageRect : FLook.UnCheckImageRect;
  else
    base = grayed || FChecked ? FLook.UnEnabledCheckImageRect : FLook.UnEnabledUnCheckImageRect;
  if (!grayed) {
    DrawPictureCell(Canvas, X, Y, base, false);
  } else if (IsNullRect(FLook.GrayedCheckImageRect)) {
    // A grayed box with no grayed cell in the record draws the chosen checked cell brightened.
    // Otherwise it uses the grayed cell, or its active version under the pointer when the record
    // has one.
    DrawPictureCell(Canvas, X, Y, base, true);
  } else {
    const bool active = FMouseIn && !IsNullRect(FLook.ActiveGrayedCheckImageRect);
    DrawPictureCell(Canvas, X, Y, active ? FLook.ActiveGrayedCheckImageRect : FLook.GrayedCheckImageRect, false);
  }
}

void TskSkinCheckRadioBox::DrawDefaultCheck(TCanvas* Canvas)
{
  const int h = GetHeight();
  Canvas->GetBrush()->SetStyle(bsSolid);
  // The default box is a 14-pixel frame at x 3, centred on the height: a height of 25 gives
  // Rect(3,5,17,19). The frame is drawn in the active colour while hovered.
  Canvas->GetBrush()->SetColor(FMouseIn ? DefaultActiveFrame : clBtnShadow);
  Canvas->FrameRect(Rect(3, h / 2 - 7, 17, h / 2 + 7));
  Canvas->GetPen()->SetColor(clBlack);
  // A grayed radio draws no mark, and a grayed check box gets a grey check. Checked marks turn
  // shadow-coloured when disabled.
  if (FState == cbGrayed && !FRadio) {
    DrawCheckGlyph(Canvas, 7, h / 2 - 4, clGrayText);
  } else if (FChecked) {
    const TColor mark = GetEnabled() ? clBlack : clBtnShadow;
    if (FRadio)
      DrawRadioGlyph(Canvas, 7, h / 2 - 3, mark);
    else
      DrawCheckGlyph(Canvas, 7, h / 2 - 4, mark);
  }
}

void TskSkinCheckRadioBox::PaintFlatContent(TCanvas* Canvas, int CaptionLeft, int ImageSpacing)
{
  const int W = GetWidth(), H = GetHeight();
  const String caption = GetCaption();
  const bool image = FImages && FImageIndex >= 0 && FImageIndex < FImages->GetCount();
  const int iw = image ? FImages->GetWidth() : 0, ih = image ? FImages->GetHeight() : 0;
  HDC dc = Canvas->GetHandle();
  TRect r{};
  // A wrapped caption is measured from after the image to the right edge and centred vertically,
  // with its top clamped at 0. A single line is measured at its own size, starts at CaptionLeft,
  // and is centred with rounding down.
  if (FWordWrap) {
    r = Rect(CaptionLeft + iw, 0, W, H);
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &r, DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK);
    const int th = RectHeight(r);
    OffsetRect(&r, 0, std::max(0, H / 2 - th / 2) - r.top);
  } else {
    r = Rect(0, 0, 0, 0);
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &r, DT_CALCRECT);
    OffsetRect(&r, CaptionLeft, H / 2 - RectHeight(r) / 2);
  }
  // The caption rectangle ends 2 pixels before the right edge.
  r.right = std::min<LONG>(r.right, W - 2);
  TRect imageRect{};
  if (image) {
    // A wrapped caption keeps the room for the image at its left.
    const int x = FWordWrap ? r.left - iw : r.left;
    imageRect = Bounds(x, H / 2 - ih / 2, iw, ih);
    FImages->Draw(Canvas, imageRect.left, imageRect.top, FImageIndex, GetEnabled());
    // A single-line caption moves right past the image plus ImageSpacing.
    if (!FWordWrap)
      OffsetRect(&r, iw + ImageSpacing, 0);
  }
  Canvas->GetBrush()->SetStyle(bsClear);
  if (FWordWrap) {
    TRect box = r;
    DrawTextA(Canvas->GetHandle(), caption.c_str(), static_cast<int>(caption.size()), &box,
              DT_EXPANDTABS | DT_WORDBREAK);
  } else {
    DrawSingleLineText(Canvas, caption, r);
  }
  // The focus rectangle goes around the caption, grown by 2 and 1 plus one more pixel on the
  // right. With no caption it goes around the image.
  if (!IsFocusedBox())
    return;
  Canvas->GetBrush()->SetColor(clBtnFace);
  if (!caption.empty()) {
    TRect focus = r;
    InflateRect(&focus, 2, 1);
    focus.right += 1;
    DrawDottedFocusRect(Canvas, focus);
  } else if (image) {
    TRect focus = imageRect;
    InflateRect(&focus, 1, 1);
    DrawDottedFocusRect(Canvas, focus);
  }
}

void TskSkinCheckRadioBox::PaintFlat()
{
  const int W = GetWidth(), H = GetHeight();
  TBitmap buffer;
  buffer.SetSize(W, H);
  TCanvas* canvas = buffer.GetCanvas();
  // Everything is drawn into an off-screen buffer over the parent's background and copied to the
  // control in one step.
  PaintParentBackground(this, canvas);
  // Skinned cells need a record with a checked cell. The caption then starts 4 pixels after the
  // cell at x 3, with image spacing 8; the default look starts at 22 with spacing 5.
  const bool skinned = FIndex != -1 && !IsNullRect(FLook.CheckImageRect);
  if (skinned) {
    const int cw = RectWidth(FLook.CheckImageRect);
    DrawCheckImage(canvas, 3, H / 2 - RectHeight(FLook.CheckImageRect) / 2);
    SetFont(canvas);
    // Flat captions use the record's frame colour or disabled colour. When UseSkinFontColor is
    // off, they use the default font colour in both states.
    TColor color = GetEnabled() ? FLook.FrameFontColor : FLook.UnEnabledFontColor;
    if (!FUseSkinFontColor)
      color = GetDefaultFont()->GetColor();
    canvas->GetFont()->SetColor(color);
    PaintFlatContent(canvas, 3 + cw + 4, 8);
  } else {
    SetFont(canvas);
    if (!GetEnabled())
      canvas->GetFont()->SetColor(clBtnShadow);
    DrawDefaultCheck(canvas);
    PaintFlatContent(canvas, 22, 5);
  }
  GetCanvas()->Draw(0, 0, &buffer);
}

void TskSkinCheckRadioBox::PaintFramedFace(TBitmap* B, const TRect& R, bool Active)
{
  CreateSkinImage(B, Picture, R);
  TCanvas* canvas = B->GetCanvas();
  // The cell is drawn at FCheckPosition, which CalcSize sized from the checked cell.
  DrawCheckImage(canvas, FCheckPosition.left,
                 FCheckPosition.top + RectHeight(FCheckPosition) / 2 - RectHeight(FLook.CheckImageRect) / 2);
  SetFont(canvas);
  canvas->GetFont()->SetColor(!GetEnabled() ? FLook.UnEnabledFontColor
                                            : (Active ? FLook.ActiveFontColor : FLook.FontColor));
  canvas->GetBrush()->SetStyle(bsClear);
  DrawSingleLineText(canvas, GetCaption(), FTextRect);
}

void TskSkinCheckRadioBox::Paint()
{
  if (GetWidth() < 1 || GetHeight() < 1)
    return;
  GetSkinData();
  if (FFlat) {
    PaintFlat();
    return;
  }
  // Without a record or a checked cell, the base class paints.
  if (FIndex == -1 || IsNullRect(FLook.CheckImageRect)) {
    TskSkinCustomControl::Paint();
    return;
  }
  int w = GetWidth(), h = GetHeight();
  // CalcSize recomputes the text and check areas for the current size before the faces are built.
  CalcSize(w, h);
  TBitmap face;
  face.SetSize(GetWidth(), GetHeight());
  const double factor = FMorph.Factor;
  // While the factor is strictly between 0 and 1, both faces are built and cross-faded. Faces of
  // different size fall through to the plain normal face.
  if (MorphingApplies() && factor > 0 && factor < 1) {
    TBitmap active;
    active.SetSize(GetWidth(), GetHeight());
    PaintFramedFace(&face, SkinRect, false);
    PaintFramedFace(&active, FLook.ActiveSkinRect, true);
    if (face.GetWidth() == active.GetWidth() && face.GetHeight() == active.GetHeight()) {
      DrawMorphedButton(this, GetCanvas(), &face, &active, FLook.MorphKind, factor, GetAlphaBlend(),
                        GetAlphaBlendValue());
      return;
    }
  } else {
    const bool active = FMouseIn || IsFocusedBox();
    PaintFramedFace(&face, active ? FLook.ActiveSkinRect : SkinRect, active);
  }
  DrawSkinControlImage(this, GetCanvas(), &face, GetAlphaBlend(), GetAlphaBlendValue());
}

void TskSkinCheckRadioBox::CreateControlDefaultImage(TBitmap* B)
{
  TskSkinCustomControl::CreateControlDefaultImage(B);
  TCanvas* canvas = B->GetCanvas();
  // The default look frames the whole client rectangle while hovered or focused, and the caption
  // starts at x 19.
  if (FMouseIn || IsFocusedBox()) {
    canvas->GetBrush()->SetColor(clBtnShadow);
    canvas->FrameRect(GetClientRect());
  }
  SetFont(canvas);
  if (!GetEnabled())
    canvas->GetFont()->SetColor(clBtnShadow);
  DrawDefaultCheck(canvas);
  canvas->GetBrush()->SetStyle(bsClear);
  DrawSingleLineText(canvas, GetCaption(), Rect(19, 0, GetWidth(), GetHeight()));
}

// --- messages --------------------------------------------------------------------------------

void TskSkinCheckRadioBox::WndProc(TMessage& Message)
{
  // Only focusable boxes handle these messages. Space toggles on release while focused. A click on
  // an unfocused box first takes focus with commands dropped, and a refused focus swallows the
  // press.
  if (FCanFocused) {
    switch (Message.Msg) {
    case WM_KEYUP:
      if (Message.WParam == VK_SPACE && HandleAllocated() && Focused())
        Toggle();
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!Designing() && !Focused()) {
        FClicksDisabled = true;
        ::SetFocus(GetHandle());
        FClicksDisabled = false;
        if (!Focused())
          return;
      }
      break;
    case CN_COMMAND:
      if (FClicksDisabled)
        return;
      break;
    default: break;
    }
  }
  TskSkinCustomControl::WndProc(Message);
}

void TskSkinCheckRadioBox::WMMove(TMessage& Message)
{
  TskSkinCustomControl::WMMove(Message);
  Invalidate();
}

void TskSkinCheckRadioBox::WMSetFocus(TMessage& Message)
{
  TskSkinCustomControl::WMSetFocus(Message);
  // Focus changes fade or invalidate only for focusable boxes.
  if (FCanFocused)
    FocusOrRepaint();
}

void TskSkinCheckRadioBox::WMKillFocus(TMessage& Message)
{
  TskSkinCustomControl::WMKillFocus(Message);
  if (FCanFocused)
    FocusOrRepaint();
}

void TskSkinCheckRadioBox::WMEraseBkgnd(TMessage& Message)
{
  // Outside its own painting, a framed box paints itself whole into the given DC. Flat boxes skip
  // this, because they paint the parent's background themselves.
  if (!InWMPaint && !FFlat && Message.WParam)
    PaintWindow(reinterpret_cast<HDC>(Message.WParam));
  Message.Result = 1;
}

void TskSkinCheckRadioBox::CMDialogChar(TMessage& Message)
{
  // An accelerator in the caption focuses and toggles a focusable box.
  if (IsAccel(static_cast<Word>(Message.WParam), GetCaption()) && CanFocus() && FCanFocused) {
    SetFocus();
    Toggle();
    Message.Result = 1;
    return;
  }
  TskSkinCustomControl::CMDialogChar(Message);
}

void TskSkinCheckRadioBox::CMEnabledChanged(TMessage& Message)
{
  TskSkinCustomControl::CMEnabledChanged(Message);
  if (MorphingApplies()) {
    FMorph.Stop();
    FMorph.Factor = 0;
  }
  FMouseIn = false;
  Repaint();
}

void TskSkinCheckRadioBox::CMTextChanged(TMessage& Message)
{
  TskSkinCustomControl::CMTextChanged(Message);
  if (FIndex != -1 || Designing() || GetDrawDefault())
    Repaint();
}

void TskSkinCheckRadioBox::CMMouseEnter(TMessage& Message)
{
  TskSkinCustomControl::CMMouseEnter(Message);
  if (Designing())
    return;
  FMouseIn = true;
  FocusOrRepaint();
}

void TskSkinCheckRadioBox::CMMouseLeave(TMessage& Message)
{
  TskSkinCustomControl::CMMouseLeave(Message);
  if (Designing())
    return;
  FMouseIn = false;
  FocusOrRepaint();
}

void TskSkinCheckRadioBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  // A press without a prior enter sets hover, because MouseUp acts only while FMouseIn is set.
  if (!FMouseIn) {
    FMouseIn = true;
    FocusOrRepaint();
  }
  TskSkinCustomControl::MouseDown(Button, Shift, X, Y);
}

void TskSkinCheckRadioBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  TskSkinCustomControl::MouseUp(Button, Shift, X, Y);
  // Only a left release with hover still set changes the state. With AllowGrayed, a check box
  // cycles unchecked, grayed, checked, unchecked. Grayed has FChecked false, so Toggle checks it,
  // and from checked SetChecked(false) unchecks it.
  if (Button != mbLeft || !FMouseIn)
    return;
  if (FAllowGrayed && !FRadio && FState == cbUnchecked) {
    FState = cbGrayed;
    Repaint();
    RaiseClick();
  } else {
    Toggle();
  }
}
