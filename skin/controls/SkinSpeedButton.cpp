/*
 * A skinned speed button, a graphic control that paints itself from the skin's "toolbutton" entry
 * or, without one, a plain default face. Paint reloads the skin look, works out the state
 * (disabled, down, hovered, morphing, flat and idle) and draws the matching skin rectangle, glyph
 * and caption. The glyph comes from menu content, the parent toolbar's image lists, the button's
 * own image list or its own bitmap. The mouse methods drive the down state: ungrouped buttons
 * click on release or repeatedly while held, and grouped buttons act as a radio set among their
 * siblings. Hover starts animation and morph timers, and FAliveFlag lets the mouse code stop when
 * a click has destroyed the button.
 */
#include "skin/controls/SkinSpeedButton.h"

#include <algorithm>

#include "platform/vcl/Actions.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "skin/controls/ActionGlyph.h"
#include "skin/controls/ComponentReference.h"
#include "skin/controls/SkinClickRepeat.h"

TskSkinSpeedButton::TskSkinSpeedButton(TComponent* AOwner)
    : TskGraphicSkinCustomControl(AOwner), FGlyph(std::make_unique<TBitmap>())
{
  // csOpaque is on by default because a non-flat button covers its whole rectangle; SetFlat turns
  // it off and on again.
  SetControlStyle(csCaptureMouse | csOpaque | csDoubleClicks);
  SetSkinDataName("toolbutton");
  SetBounds(GetLeft(), GetTop(), 25, 25);
}

TskSkinSpeedButton::~TskSkinSpeedButton()
{
  *FAliveFlag = false;
  StopRepeat();
  FAnimation.Stop();
  FMorph.Stop();
  if (FImageList)
    FImageList->RemoveFreeNotification(this);
}

// --- properties ------------------------------------------------------------------------------

void TskSkinSpeedButton::SetImageList(TCustomImageList* Value)
{
  // Repaints only when SetComponentReference reports that the reference changed.
  if (SetComponentReference(this, FImageList, Value))
    Repaint();
}

void TskSkinSpeedButton::SetImageIndex(int Value)
{
  FImageIndex = Value;
  // The index is drawn only through a toolbar image source parent or an image list, so without
  // either no repaint is needed.
  if (dynamic_cast<TskToolBarImageSource*>(GetParent()) || FImageList)
    Repaint();
}

void TskSkinSpeedButton::SetFlat(bool Value)
{
  FFlat = Value;
  // A flat button lets the parent show through, since an idle flat button paints only its glyph
  // and caption in PaintTransparent.
  if (Value)
    SetControlStyle(GetControlStyle() & ~csOpaque);
  else
    SetControlStyle(GetControlStyle() | csOpaque);
  Repaint();
}

void TskSkinSpeedButton::SetShowCaption(bool Value)
{
  if (FShowCaption == Value)
    return;
  FShowCaption = Value;
  // With both widths stored, for example 60 and 25, turning the caption on resizes the button to
  // 60 and off to 25. Otherwise only the drawing changes.
  if (FWidthWithCaption > 0 && FWidthWithoutCaption > 0)
    SetWidth(Value ? FWidthWithCaption : FWidthWithoutCaption);
  else
    Repaint();
}

void TskSkinSpeedButton::SetGlyph(TBitmap* Value)
{
  FGlyph->Assign(Value);
  Repaint();
}

void TskSkinSpeedButton::SetNumGlyphs(int Value)
{
  FNumGlyphs = Value;
  Repaint();
}

void TskSkinSpeedButton::SetMargin(int Value)
{
  // -1 is the lowest margin accepted; smaller values are ignored.
  if (Value == FMargin || Value < -1)
    return;
  FMargin = Value;
  Repaint();
}

void TskSkinSpeedButton::SetSpacing(int Value)
{
  if (Value == FSpacing)
    return;
  FSpacing = Value;
  Repaint();
}

void TskSkinSpeedButton::SetLayout(TskButtonLayout Value)
{
  FLayout = Value;
  Repaint();
}

void TskSkinSpeedButton::SetDown(bool Value)
{
  FDown = Value;
  // The morph starts from factor 1, the full active face. Going down stops it so the down face
  // shows at once; going up starts the timer so the face fades from active.
  if (MorphingApplies()) {
    FMorph.Factor = 1;
    if (Value)
      FMorph.Stop();
    else
      FMorph.Start(this, [this](TObject* Sender) { MorphTimerTick(Sender); });
  }
  Repaint();
  // Only a press clears the group. Each other sibling speed button with the same nonzero group
  // index that is down is set up. The nested SetDown(false) does not walk the group again.
  if (Value && FGroupIndex != 0 && !FAllowAllUp && GetParent()) {
    TWinControl* parent = GetParent();
    for (int i = 0; i < parent->GetControlCount(); ++i) {
      auto* other = dynamic_cast<TskSkinSpeedButton*>(parent->GetControl(i));
      if (other && other != this && other->FGroupIndex == FGroupIndex && other->FDown)
        other->SetDown(false);
    }
  }
}

void TskSkinSpeedButton::Notification(TComponent* AComponent, TOperation Operation)
{
  TskGraphicSkinCustomControl::Notification(AComponent, Operation);
  // Drops the pointer so later painting does not use a destroyed image list.
  if (Operation == opRemove && AComponent == FImageList)
    FImageList = nullptr;
}

void TskSkinSpeedButton::ActionChange(TObject* Sender, bool CheckDefaults)
{
  TskGraphicSkinCustomControl::ActionChange(Sender, CheckDefaults);
  // Repaints only when GlyphFromAction reports that it changed the glyph from the action.
  if (GlyphFromAction(FGlyph.get(), Sender))
    Repaint();
}

// Returning false keeps DrawGlyphAndCaption on its toolbar, image-list and bitmap paths.
bool TskSkinSpeedButton::GetImagesMenuContent(TCustomImageList*&, int&, String&) { return false; }

// --- switches and skin -----------------------------------------------------------------------

bool TskSkinSpeedButton::EffectsApply() const
{
  // Effects need loaded, non-empty skin data with skin effects switched on.
  return FSkinData && !FSkinData->Empty && FSkinData->EnableSkinEffects;
}

bool TskSkinSpeedButton::MorphingApplies() const { return FLook.Morphing && EffectsApply(); }

void TskSkinSpeedButton::MorphOrRepaint()
{
  // Only a button with a skin entry (FIndex not -1) morphs; others repaint at once.
  if (MorphingApplies() && FIndex != -1)
    FMorph.Start(this, [this](TObject* Sender) { MorphTimerTick(Sender); });
  else
    Repaint();
}

void TskSkinSpeedButton::MorphTimerTick(TObject*)
{
  // Tick is told whether morphing still applies and whether the pointer is in, and repaints only
  // when it reports a change.
  if (FMorph.Tick(FIndex != -1 && MorphingApplies(), FMouseIn))
    Repaint();
}

void TskSkinSpeedButton::AnimationTick(TObject*)
{
  if (FAnimation.Tick(FLook.FrameCount))
    Repaint();
}

void TskSkinSpeedButton::GetSkinData()
{
  TskGraphicSkinCustomControl::GetSkinData();
  // FIndex -1 means the skin has no entry for this button, so no record is looked up.
  auto* record = FIndex == -1 ? nullptr
                              : dynamic_cast<TskDataSkinButtonControl*>(SkinControlRecord(FSkinData, FIndex));
  if (!record) {
    FLook = TskButtonLook();
    // Without a button record, the active and down faces reuse the normal SkinRect, so hover and
    // press show the same face.
    if (FIndex != -1)
      FLook.ActiveSkinRect = FLook.DownSkinRect = SkinRect;
    return;
  }
  FLook.CopyFrom(record, SkinRect);
  // Flat buttons never morph.
  if (FFlat)
    FLook.Morphing = false;
  TRect cell{};
  // While an animation runs, the current frame replaces the active face when it runs forward
  // (after an enter) and the normal face when it runs backward (after a leave).
  if (FAnimation.CurrentCell(FLook.AnimateSkinRect, SkinRect, FLook.FrameCount, cell)) {
    if (FAnimation.Forward)
      FLook.ActiveSkinRect = cell;
    else
      SkinRect = cell;
  }
}

void TskSkinSpeedButton::ChangeSkinData()
{
  // Timers stop before the skin changes because their rectangles and frame count belong to the old
  // skin.
  FAnimation.Stop();
  FMorph.Stop();
  TskGraphicSkinCustomControl::ChangeSkinData();
  // A button under the pointer keeps its full active face after the skin change.
  if (MorphingApplies() && FIndex != -1 && FMouseIn)
    FMorph.Factor = 1;
}

void TskSkinSpeedButton::CalcSize(int& W, int& H)
{
  // In free-size mode the client rect keeps the skin's margins. For example, with SkinRect 20
  // wide, ClRect.right 17 and W 60, NewClRect.right is 60 + 17 - 20 = 57, keeping the 3-pixel
  // right margin.
  if (FIndex != -1 && !FUseSkinSize && ResizeMode != 1) {
    NewClRect = Rect(ClRect.left, ClRect.top, W + ClRect.right - RectWidth(SkinRect),
                     H + ClRect.bottom - RectHeight(SkinRect));
    return;
  }
  TskGraphicSkinCustomControl::CalcSize(W, H);
}

// --- painting --------------------------------------------------------------------------------

void TskSkinSpeedButton::DrawContent(TCanvas* Canvas, const TRect& R, const TRect& EventRect, bool ADown,
                                     bool AMouseIn)
{
  bool drawDefault = true;
  // A handler can set drawDefault false to take over glyph and caption drawing.
  if (OnPaint)
    OnPaint(this, Canvas, EventRect, ADown, AMouseIn, drawDefault);
  if (drawDefault)
    DrawGlyphAndCaption(Canvas, R, ADown, AMouseIn);
}

void TskSkinSpeedButton::DrawGlyphAndCaption(TCanvas* Canvas, const TRect& R, bool ADown, bool AMouseIn)
{
  String caption = CaptionToDraw();
  // The glyph and caption are offset as pressed only while the button is down and the pointer is
  // over it.
  const bool pressed = ADown && AMouseIn;
  TCustomImageList* menuImages = nullptr;
  int menuIndex = -1;
  if (GetImagesMenuContent(menuImages, menuIndex, caption)) {
    DrawImageListGlyphAndText(Canvas, R, FMargin, FSpacing, FLayout, caption, menuIndex, menuImages, pressed,
                              GetEnabled(), false, 0);
    return;
  }
  if (FGlyph->Empty()) {
    if (auto* bar = dynamic_cast<TskToolBarImageSource*>(GetParent())) {
      // Hot images are used while down or hovered, but only when the toolbar has them.
      TCustomImageList* list = (ADown || AMouseIn) && bar->GetHotImages() ? bar->GetHotImages() : bar->GetImages();
      bool enabled = GetEnabled();
      if (!enabled && bar->GetDisabledImages()) {
        list = bar->GetDisabledImages();
        // A disabled-images glyph is drawn as enabled so it is not greyed a second time.
        enabled = true;
      }
      DrawImageListGlyphAndText(Canvas, R, FMargin, FSpacing, FLayout, caption, FImageIndex, list, pressed, enabled,
                                false, 0);
      return;
    }
    if (FImageList) {
      DrawImageListGlyphAndText(Canvas, R, FMargin, FSpacing, FLayout, caption, FImageIndex, FImageList, pressed,
                                GetEnabled(), false, 0);
      return;
    }
  }
  // Reached with a non-empty bitmap or with no image source; ButtonGlyphNum picks one of the
  // FNumGlyphs cells for the state.
  DrawBitmapGlyphAndText(Canvas, R, FMargin, FSpacing, FLayout, caption, FGlyph.get(), FNumGlyphs,
                         ButtonGlyphNum(ADown, AMouseIn, FNumGlyphs, GetEnabled()), pressed, false, 0);
}

void TskSkinSpeedButton::CreateButtonImage(TBitmap* Bitmap, const TRect& R, bool ADown, bool AMouseIn)
{
  // NewClRect, set by CalcSize in Paint, is the text area unless free-size building returns its
  // own rectangle.
  TRect textRect = NewClRect;
  if (!FUseSkinSize && ResizeMode != 1)
    textRect = BuildFreeSizeButtonImage(*this, Bitmap, R);
  else
    CreateSkinImage(Bitmap, Picture, R);
  TCanvas* canvas = Bitmap->GetCanvas();
  SetButtonFont(canvas, FLook, GetUseSkinFont(), GetDefaultFont(), FSkinData);
  canvas->GetFont()->SetColor(
      ButtonCaptionColor(FLook, GetEnabled(), FUseSkinFontColor, GetDefaultFont(), ADown, AMouseIn));
  canvas->GetBrush()->SetStyle(bsClear);
  // The handler is given NewClRect while the content is laid out in textRect.
  DrawContent(canvas, textRect, NewClRect, ADown, AMouseIn);
}

void TskSkinSpeedButton::CreateControlDefaultImage(TBitmap* B)
{
  TskGraphicSkinCustomControl::CreateControlDefaultImage(B);
  const TRect r = GetClientRect();
  TCanvas* canvas = B->GetCanvas();
  // A grouped button shows pressed whenever it is down; an ungrouped one only while the pointer is
  // also over it. The hot face applies only when not pressed.
  const bool pressed = FDown && ((FMouseIn && FGroupIndex == 0) || FGroupIndex != 0);
  DrawDefaultButtonFace(canvas, r, pressed, !pressed && FMouseIn);
  SetDefaultButtonFont(canvas, GetDefaultFont(), FSkinData, GetEnabled());
  canvas->GetBrush()->SetStyle(bsClear);
  DrawContent(canvas, r, r, FDown, FMouseIn);
}

void TskSkinSpeedButton::PaintTransparent(bool HasRecord)
{
  TCanvas* canvas = GetCanvas();
  TFont* font = canvas->GetFont();
  TRect r = GetClientRect();
  // HasRecord means a skin entry exists, so its font and client rect apply; otherwise the default
  // button font is used.
  if (HasRecord) {
    r = NewClRect;
    if (GetUseSkinFont()) {
      font->SetName(FLook.FontName);
      font->SetStyle(FLook.FontStyle);
      font->SetHeight(FLook.FontHeight);
    } else {
      font->Assign(GetDefaultFont());
    }
    TskSkinColors* colors = FSkinData ? FSkinData->SkinColors : nullptr;
    // Colour order: skin shadow colour when disabled, then the skin text colour when requested,
    // then the default font colour.
    if (!GetEnabled() && colors)
      font->SetColor(colors->cbtnshadow);
    else if (FUseSkinFontColor && colors)
      font->SetColor(colors->cbtntext);
    else
      font->SetColor(GetDefaultFont()->GetColor());
    if (FSkinData && FSkinData->GetResourceStrData())
      font->SetCharset(FSkinData->GetResourceStrData()->CharSet);
    else
      font->SetCharset(GetDefaultFont()->GetCharset());
  } else {
    SetDefaultButtonFont(canvas, GetDefaultFont(), FSkinData, GetEnabled());
  }
  canvas->GetBrush()->SetStyle(bsClear);
  bool drawDefault = true;
  if (OnPaint)
    OnPaint(this, canvas, r, FDown, FMouseIn, drawDefault);
  if (!drawDefault)
    return;
  // An idle flat button is never pressed or hovered, so the glyph is drawn in its normal state.
  DrawGlyphAndCaption(canvas, r, false, false);
}

void TskSkinSpeedButton::Paint()
{
  if (GetWidth() <= 0 || GetHeight() <= 0)
    return;
  // Order matters: GetSkinData refreshes FLook and SkinRect, and CalcSize sets NewClRect, before
  // CreateButtonImage uses both.
  GetSkinData();
  int w = GetWidth(), h = GetHeight();
  CalcSize(w, h);
  const bool groupDown = FDown && FGroupIndex != 0;
  // With no skin entry, only an idle flat button skips the buffered default face.
  if (FIndex == -1) {
    if ((FDown && ((FMouseIn && FGroupIndex == 0) || FGroupIndex != 0)) || FMouseIn || !FFlat)
      PaintBuffered();
    else
      PaintTransparent(false);
    return;
  }
  // An idle flat skinned button draws only its glyph and caption over the parent.
  if (FFlat && !FMouseIn && !groupDown) {
    PaintTransparent(true);
    return;
  }
  TBitmap image;
  image.SetSize(GetWidth(), GetHeight());
  const double factor = FMorph.Factor;
  // Mid-morph, both the normal and active images are built and blended by the factor. If their
  // sizes differ, the normal image is drawn alone below.
  if (MorphingApplies() && factor > 0 && factor < 1 && GetEnabled()) {
    TBitmap active;
    active.SetSize(GetWidth(), GetHeight());
    CreateButtonImage(&image, SkinRect, false, false);
    CreateButtonImage(&active, FLook.ActiveSkinRect, false, true);
    if (image.GetWidth() == active.GetWidth() && image.GetHeight() == active.GetHeight()) {
      DrawMorphedButton(this, GetCanvas(), &image, &active, FLook.MorphKind, factor, GetAlphaBlend(),
                        GetAlphaBlendValue());
      return;
    }
  } else if (!GetEnabled() && !IsNullRect(FLook.DisabledSkinRect)) {
    CreateButtonImage(&image, FLook.DisabledSkinRect, false, false);
  } else if (FDown && ((FMouseIn && FGroupIndex == 0) || FGroupIndex != 0)) {
    CreateButtonImage(&image, FLook.DownSkinRect, true, true);
  } else if (FMouseIn || (MorphingApplies() && factor == 1)) {
    CreateButtonImage(&image, FLook.ActiveSkinRect, false, true);
  } else {
    CreateButtonImage(&image, SkinRect, false, false);
  }
  DrawSkinControlImage(this, GetCanvas(), &image, GetAlphaBlend(), GetAlphaBlendValue());
}

// --- messages and the mouse ------------------------------------------------------------------

void TskSkinSpeedButton::Dispatch(TMessage& Message)
{
  // The accelerator clicks only an enabled, visible button whose parent is showing; Result 1 marks
  // the character as handled.
  if (Message.Msg == CM_DIALOGCHAR) {
    if (IsAccel(static_cast<Word>(Message.WParam), GetCaption()) && GetEnabled() && GetVisible() && GetParent() &&
        GetParent()->IsShowing()) {
      DoClick();
      Message.Result = 1;
    } else {
      DefaultHandler(Message);
    }
    return;
  }
  TskGraphicSkinCustomControl::Dispatch(Message);
}

void TskSkinSpeedButton::CMEnabledChanged(TMessage& Message)
{
  TskGraphicSkinCustomControl::CMEnabledChanged(Message);
  // Enabling or disabling drops any morph and hover state so the face shows its plain state.
  if (MorphingApplies()) {
    FMorph.Stop();
    FMorph.Factor = 0;
  }
  FMouseIn = false;
  Repaint();
}

void TskSkinSpeedButton::CMTextChanged(TMessage& Message)
{
  TskGraphicSkinCustomControl::CMTextChanged(Message);
  // The caption is painted only with a skin entry, at design time or when default drawing is on.
  if (FIndex != -1 || Designing() || GetDrawDefault())
    Repaint();
}

void TskSkinSpeedButton::CMMouseEnter(TMessage& Message)
{
  TskGraphicSkinCustomControl::CMMouseEnter(Message);
  if (Designing())
    return;
  FMouseIn = true;
  // A grouped button that is down keeps its down face on hover. An ungrouped one that is down has
  // its press held, and shows the full active face.
  if ((FGroupIndex == 0 || !FDown) && GetEnabled()) {
    if (FDown) {
      if (MorphingApplies())
        FMorph.Factor = 1;
      Repaint();
    } else {
      if (!FFlat && FIndex != -1 && CanAnimate(EffectsApply(), FLook))
        FAnimation.Start(this, true, FLook.FrameCount, FLook.AnimateInterval,
                         [this](TObject* Sender) { AnimationTick(Sender); });
      MorphOrRepaint();
    }
  }
  // A held repeat button resumes repeating when the pointer comes back over it.
  if (FDown && FRepeatMode && FGroupIndex == 0)
    StartRepeat();
}

void TskSkinSpeedButton::CMMouseLeave(TMessage& Message)
{
  TskGraphicSkinCustomControl::CMMouseLeave(Message);
  if (Designing())
    return;
  FMouseIn = false;
  if ((FGroupIndex == 0 || !FDown) && GetEnabled()) {
    if (!FFlat && FIndex != -1 && CanAnimate(EffectsApply(), FLook))
      FAnimation.Start(this, false, FLook.FrameCount, FLook.AnimateInterval,
                       [this](TObject* Sender) { AnimationTick(Sender); });
    MorphOrRepaint();
  }
  // Leaving a held repeat button pauses its repeat.
  if (FDown && FRepeatMode && FRepeatTimer && FGroupIndex == 0)
    StopRepeat();
}

void TskSkinSpeedButton::DoClick()
{
  // A copy: the handler may free the button.
  if (OnClick && GetAction()) {
    TNotifyEvent handler = OnClick;
    handler(this);
    return;
  }
  // When OnClick and an action are both set, OnClick runs instead of the action; at design time
  // the action is not executed.
  if (!Designing() && GetAction()) {
    GetAction()->Execute();
    return;
  }
  if (OnClick) {
    TNotifyEvent handler = OnClick;
    handler(this);
  }
}

void TskSkinSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  auto alive = FAliveFlag;
  TskGraphicSkinCustomControl::MouseDown(Button, Shift, X, Y);
  if (!*alive || Button != mbLeft)
    return;
  // A press ends a running hover animation.
  if (EffectsApply() && !IsNullRect(FLook.AnimateSkinRect))
    FAnimation.Stop();
  FPressed = true;
  // An ungrouped button clicks on release unless it repeats. A grouped button clicks on the press
  // itself.
  if (!FDown) {
    FMouseIn = true;
    SetDown(true);
    if (FRepeatMode && FGroupIndex == 0)
      StartRepeat();
    else if (FGroupIndex != 0)
      DoClick();
    if (!*alive)
      return;
    // FWasDown records whether a grouped button was already down at the press, which MouseUp needs
    // to let it pop up.
    FWasDown = false;
  } else if (FGroupIndex != 0) {
    FWasDown = true;
  }
}

void TskSkinSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  auto alive = FAliveFlag;
  if (Button == mbLeft) {
    FPressed = false;
    // A release on the button clicks it even where the hover state went stale between the
    // press and the release (a leave for a window that came up and went away under a resting
    // pointer, the button switched off and on again by a run): the pointer is what counts.
    const TRect Client = GetClientRect();
    const bool On = FMouseIn || (X >= Client.left && X < Client.right && Y >= Client.top && Y < Client.bottom);
    if (FGroupIndex == 0) {
      if (On) {
        const bool wasDown = FDown;
        SetDown(false);
        if (FRepeatMode)
          StopRepeat();
        if (wasDown)
          DoClick();
      } else {
        // A release off the button cancels the click.
        FDown = false;
        StopRepeat();
      }
    } else if (FDown && FAllowAllUp && FWasDown && On) {
      SetDown(false);
      DoClick();
    }
  }
  // The click may have freed the button.
  if (!*alive)
    return;
  TskGraphicSkinCustomControl::MouseUp(Button, Shift, X, Y);
}

// --- repeat ----------------------------------------------------------------------------------

void TskSkinSpeedButton::StartRepeat() { StartClickRepeat(this, FRepeatTimer, [this](TObject* Sender) { RepeatTimerTick(Sender); }); }

void TskSkinSpeedButton::StopRepeat() { StopClickRepeat(FRepeatTimer); }

void TskSkinSpeedButton::RepeatTimerTick(TObject*)
{
  // DoClick runs only on the ticks that ClickRepeatTick reports as due, given FRepeatInterval.
  if (ClickRepeatTick(FRepeatTimer, FRepeatInterval))
    DoClick();
}
