/*
 * Implements a skinned push button that also works as a grouped toggle button. Property setters
 * store a value and repaint. GetSkinData refreshes FLook from the skin record before every paint,
 * and Paint either picks one state rectangle or cross-fades the normal and active faces while a
 * morph runs. Mouse, key and dialog messages move FDown, FMouseIn and FPressed, and DoClick sets
 * the form's modal result and runs OnClick or the action. Hover and focus start a morph, a frame
 * animation, click repeat and a glow layer; the destructor and a skin change stop the effects, and
 * FAliveFlag lets mouse handlers notice that a click freed the button.
 */
#include "skin/controls/SkinButton.h"

#include <algorithm>

#include "platform/vcl/Actions.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "skin/controls/ActionGlyph.h"
#include "skin/controls/ComponentReference.h"
#include "skin/controls/SkinClickRepeat.h"

// Creates the glyph bitmap and the layer manager that the glow frame goes through, selects the
// "button" record, and sets a default size of 75 by 25 at the current position.
TskSkinButton::TskSkinButton(TComponent* AOwner) : TskSkinCustomControl(AOwner), FGlyph(std::make_unique<TBitmap>())
{
  FLayerManager = new TskLayerManager(this);
  SetSkinDataName("button");
  SetBounds(GetLeft(), GetTop(), 75, 25);
}

// Clears the alive flag first, so a handler further up the stack that holds the flag can see the
// button is gone. It then stops the morph, repeat and animation so that no tick reaches a freed
// button, and drops the free notification on the image list.
TskSkinButton::~TskSkinButton()
{
  *FAliveFlag = false;
  // The pointer is cleared after the delete so that ResetSkinIndex, which tests it, does not touch
  // the freed manager.
  delete FLayerManager;
  FLayerManager = nullptr;
  StopMorph();
  StopRepeat();
  StopAnimation();
  if (FImageList)
    FImageList->RemoveFreeNotification(this);
}

bool TskSkinButton::Alive() const { return *FAliveFlag; }

// --- properties ------------------------------------------------------------------------------

void TskSkinButton::SetImageList(TCustomImageList* Value)
{
  // SetComponentReference answers whether the reference changed, and the button repaints only in
  // that case.
  if (SetComponentReference(this, FImageList, Value))
    Repaint();
}

void TskSkinButton::SetImageIndex(int Value)
{
  if (FImageIndex == Value)
    return;
  FImageIndex = Value;
  Repaint();
}

void TskSkinButton::SetCanFocused(bool Value)
{
  // Focusability and tab stop change together. WndProc filters keys and clicks only while
  // FCanFocused is set.
  FCanFocused = Value;
  SetTabStop(Value);
}

void TskSkinButton::SetGroupIndex(int Value)
{
  FGroupIndex = Value;
  // Any nonzero group makes the button a non-focusable toggle. Group 0 leaves focusability as it
  // was.
  if (Value != 0)
    SetCanFocused(false);
}

void TskSkinButton::SetGlyph(TBitmap* Value)
{
  FGlyph->Assign(Value);
  Repaint();
}

void TskSkinButton::SetNumGlyphs(int Value)
{
  FNumGlyphs = Value;
  Repaint();
}

void TskSkinButton::SetMargin(int Value)
{
  // -1 is the lowest margin accepted. A smaller value is ignored, just like a repeat of the
  // current value.
  if (Value == FMargin || Value < -1)
    return;
  FMargin = Value;
  Repaint();
}

void TskSkinButton::SetSpacing(int Value)
{
  if (Value == FSpacing)
    return;
  FSpacing = Value;
  Repaint();
}

void TskSkinButton::SetLayout(TskButtonLayout Value)
{
  FLayout = Value;
  Repaint();
}

void TskSkinButton::SetDefault(bool Value)
{
  FDefault = Value;
  // Without a window, at design time, or for a non-focusable button, only the flag changes.
  // Otherwise the form gets CM_FOCUSCHANGED with its active control, so that CMFocusChanged can
  // recompute FActiveDefault.
  if (HandleAllocated() && FCanFocused && !Designing())
    if (TCustomForm* form = GetParentForm(this))
      form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form->GetActiveControl()));
}

void TskSkinButton::SetDown(bool Value)
{
  FDown = Value;
  // With morphing on, the factor is set to fully active. Pressing freezes it there, and releasing
  // starts a fade from that value, which MorphTimerTick then drives.
  if (MorphingApplies()) {
    FMorph.Factor = 1;
    if (Value)
      StopMorph();
    else
      StartMorph();
  }
  Repaint();
  // Pressing a grouped button releases every other pushed button of the same group among the
  // parent's direct controls, unless AllowAllUp is set. Each of those calls SetDown(false), which
  // skips this loop, so there is no recursion.
  if (Value && FGroupIndex != 0 && !FAllowAllUp && GetParent()) {
    TWinControl* parent = GetParent();
    for (int i = 0; i < parent->GetControlCount(); ++i) {
      auto* other = dynamic_cast<TskSkinButton*>(parent->GetControl(i));
      if (other && other != this && other->FGroupIndex == FGroupIndex && other->FDown)
        other->SetDown(false);
    }
  }
}

void TskSkinButton::Notification(TComponent* AComponent, TOperation Operation)
{
  TskSkinCustomControl::Notification(AComponent, Operation);
  // Forgets the image list when that list is destroyed, so later paints do not use it.
  if (Operation == opRemove && AComponent == FImageList)
    FImageList = nullptr;
}

// --- switches --------------------------------------------------------------------------------

bool TskSkinButton::EffectsApply() const { return FSkinData && !FSkinData->Empty && FSkinData->EnableSkinEffects; }

bool TskSkinButton::MorphingApplies() const { return FLook.Morphing && EffectsApply(); }

bool TskSkinButton::IsFocusedButton() { return FCanFocused && HandleAllocated() && Focused(); }

// A fade is used only when there is a skin record with morphing; otherwise a plain repaint shows
// the new state.
void TskSkinButton::MorphOrRepaint()
{
  if (MorphingApplies() && FIndex != -1)
    StartMorph();
  else
    Repaint();
}

// --- skin ------------------------------------------------------------------------------------

void TskSkinButton::GetSkinData()
{
  TskSkinCustomControl::GetSkinData();
  // Without a skin index the look resets to defaults, and Paint hands over to the base class.
  if (FIndex == -1) {
    FLook = TskButtonLook();
    return;
  }
  auto* record = dynamic_cast<TskDataSkinButtonControl*>(SkinControlRecord(FSkinData, FIndex));
  // A record of another kind keeps the defaults but sets the active and down rectangles to the
  // normal one, so every state draws the same face.
  if (!record) {
    FLook = TskButtonLook();
    FLook.ActiveSkinRect = FLook.DownSkinRect = SkinRect;
    return;
  }
  FLook.CopyFrom(record, SkinRect);
  // Free-size buttons draw without the mask picture.
  if (!FUseSkinSize)
    MaskPicture = nullptr;
  TRect cell{};
  // While a frame animation runs, its current cell replaces the active rectangle when running
  // forward, or the normal rectangle when running back. Paint then reaches that frame through its
  // usual state choice.
  if (FAnimation.CurrentCell(FLook.AnimateSkinRect, SkinRect, FLook.FrameCount, cell)) {
    if (FAnimation.Forward)
      FLook.ActiveSkinRect = cell;
    else
      SkinRect = cell;
  }
}

void TskSkinButton::ChangeSkinData()
{
  // Effects are stopped and the factor is zeroed before the base reloads the skin, so no tick
  // paints with the old look. A button that is hovered or focused with morphing on then starts
  // fully active.
  StopMorph();
  StopAnimation();
  FMorph.Factor = 0;
  TskSkinCustomControl::ChangeSkinData();
  if (MorphingApplies() && FIndex != -1 && (IsFocusedButton() || FMouseIn))
    FMorph.Factor = 1;
  // The glow frame is re-shown through a posted message, so it runs after the skin change has
  // finished.
  if (FMouseIn && HandleAllocated())
    PostMessageA(GetHandle(), ShowGlowFrameMessage, 0, 0);
}

void TskSkinButton::ResetSkinIndex()
{
  TskSkinCustomControl::ResetSkinIndex();
  // A reset skin index also hides a glow layer that is showing.
  if (FLayerManager && FLayerManager->GetShown())
    FLayerManager->Hide();
}

void TskSkinButton::CalcSize(int& W, int& H)
{
  // For a free-size skinned button the size is kept, and the client rectangle grows with it.
  // Example: SkinRect 60x20, ClRect (4,4,56,16) and a 100x30 button give NewClRect (4, 4,
  // 100+56-60 = 96, 30+16-20 = 26).
  if (FIndex != -1 && !FUseSkinSize && ResizeMode != 1) {
    NewClRect = Rect(ClRect.left, ClRect.top, W + ClRect.right - RectWidth(SkinRect),
                     H + ClRect.bottom - RectHeight(SkinRect));
    return;
  }
  TskSkinCustomControl::CalcSize(W, H);
}

// --- painting --------------------------------------------------------------------------------

void TskSkinButton::Paint()
{
  // The look is refreshed on every paint, so animation cells and skin changes show up without a
  // separate step.
  GetSkinData();
  if (FIndex == -1) {
    TskSkinCustomControl::Paint();
    return;
  }
  const int w = GetWidth(), h = GetHeight();
  if (w < 1 || h < 1)
    return;
  TBitmap image;
  image.SetSize(w, h);
  const double factor = FMorph.Factor;
  // While the factor is strictly between 0 and 1, both the normal and the active faces are built
  // and cross-faded. A disabled button skips this branch.
  if (MorphingApplies() && factor > 0 && factor < 1 && GetEnabled()) {
    TBitmap active;
    active.SetSize(w, h);
    CreateButtonImage(&image, SkinRect, false, false);
    CreateButtonImage(&active, FLook.ActiveSkinRect, false, true);
    // If the two images differ in size, the plain normal face is drawn instead of the fade.
    if (image.GetWidth() == active.GetWidth() && image.GetHeight() == active.GetHeight()) {
      DrawMorphedButton(this, GetCanvas(), &image, &active, FLook.MorphKind, factor, GetAlphaBlend(),
                        GetAlphaBlendValue());
      return;
    }
    DrawSkinControlImage(this, GetCanvas(), &image, GetAlphaBlend(), GetAlphaBlendValue());
    return;
  }
  const bool focused = IsFocusedButton();
  TRect state = SkinRect;
  bool down = false, in = false;
  // State choice, first match wins: disabled (if the record has that rectangle), down, focused (if
  // the record has it and no frame animation runs), active (focused, hovered or morph factor 1),
  // otherwise normal. Down shows for a grouped button, under the pointer, or when focused and not
  // mouse-pressed, so a mouse press dragged off the button shows active instead.
  if (!GetEnabled() && !IsNullRect(FLook.DisabledSkinRect)) {
    state = FLook.DisabledSkinRect;
  } else if (FDown && (FGroupIndex != 0 || FMouseIn || (focused && !FPressed))) {
    state = FLook.DownSkinRect;
    down = in = true;
  } else if (focused && !IsNullRect(FLook.FocusedSkinRect) && !FAnimation.Running()) {
    state = FLook.FocusedSkinRect;
    in = true;
  } else if (focused || FMouseIn || (MorphingApplies() && factor == 1)) {
    state = FLook.ActiveSkinRect;
    in = true;
  }
  CreateButtonImage(&image, state, down, in);
  DrawSkinControlImage(this, GetCanvas(), &image, GetAlphaBlend(), GetAlphaBlendValue());
}

void TskSkinButton::CreateButtonImage(TBitmap* Bitmap, const TRect& R, bool ADown, bool AMouseIn)
{
  // Free-size buttons build a stretched face and use the text rectangle it answers. Fixed-size
  // buttons copy R from the picture and keep NewClRect.
  TRect textRect = NewClRect;
  if (!FUseSkinSize && ResizeMode != 1)
    textRect = BuildFreeSizeButtonImage(*this, Bitmap, R);
  else
    CreateSkinImage(Bitmap, Picture, R);
  TCanvas* canvas = Bitmap->GetCanvas();
  SetButtonFont(canvas, FLook, GetUseSkinFont(), GetDefaultFont(), FSkinData);
  canvas->GetFont()->SetColor(
      ButtonCaptionColor(FLook, GetEnabled(), FUseSkinFontColor, GetDefaultFont(), ADown, AMouseIn));
  // The dotted focus rectangle needs the record's ShowFocus and real focus; FCanFocused is not
  // consulted here.
  if (FLook.ShowFocus && HandleAllocated() && Focused())
    DrawDottedFocusRect(canvas, textRect);
  canvas->GetBrush()->SetStyle(bsClear);
  DrawContent(canvas, textRect, NewClRect, ADown, AMouseIn);
}

void TskSkinButton::DrawContent(TCanvas* Canvas, const TRect& R, const TRect& EventRect, bool ADown, bool AMouseIn)
{
  bool drawDefault = true;
  // OnPaint receives the client rectangle with the font and caption colour already set, and can
  // clear drawDefault to leave out the glyph and caption.
  if (OnPaint)
    OnPaint(this, Canvas, EventRect, ADown, AMouseIn, drawDefault);
  if (!drawDefault)
    return;
  // An image-list entry is used only when the index lies inside the list; otherwise the bitmap
  // glyph strip is used, with its cell chosen by ButtonGlyphNum. Both painters get
  // down-and-hovered as their pressed flag.
  if (FImageList && FImageIndex >= 0 && FImageIndex < FImageList->GetCount())
    DrawImageListGlyphAndText(Canvas, R, FMargin, FSpacing, FLayout, GetCaption(), FImageIndex, FImageList,
                              ADown && AMouseIn, GetEnabled(), false, 0);
  else
    DrawBitmapGlyphAndText(Canvas, R, FMargin, FSpacing, FLayout, GetCaption(), FGlyph.get(), FNumGlyphs,
                           ButtonGlyphNum(ADown, AMouseIn, FNumGlyphs, GetEnabled()), ADown && AMouseIn, false, 0);
}

void TskSkinButton::CreateControlDefaultImage(TBitmap* B)
{
  TskSkinCustomControl::CreateControlDefaultImage(B);
  const bool focused = IsFocusedButton();
  const TRect r = GetClientRect();
  TCanvas* canvas = B->GetCanvas();
  // Uses the same down rule as Paint, so the default look and the skinned look agree.
  const bool pressed = FDown && (FGroupIndex != 0 || FMouseIn || (focused && !FPressed));
  DrawDefaultButtonFace(canvas, r, pressed, !pressed && (FMouseIn || focused));
  SetDefaultButtonFont(canvas, GetDefaultFont(), FSkinData, GetEnabled());
  canvas->GetBrush()->SetStyle(bsClear);
  DrawContent(canvas, r, r, FDown, FMouseIn);
}

// --- messages --------------------------------------------------------------------------------

void TskSkinButton::WndProc(TMessage& Message)
{
  // Only focusable buttons handle these keys. Space pushes on key down and clicks on release; in
  // repeat mode it also clicks on the press. Return clicks at once.
  if (FCanFocused) {
    switch (Message.Msg) {
    case WM_KEYDOWN:
      if (Message.WParam == VK_SPACE) {
        SetDown(true);
        if (FRepeatMode)
          DoClick();
      } else if (Message.WParam == VK_RETURN) {
        DoClick();
      }
      break;
    case WM_KEYUP:
      if (Message.WParam == VK_SPACE) {
        SetDown(false);
        DoClick();
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A click on an unfocused button first takes focus with FClicksDisabled set, so a CN_COMMAND
      // arriving during the focus change is dropped. If focus was refused, the press is swallowed.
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

void TskSkinButton::Dispatch(TMessage& Message)
{
  switch (Message.Msg) {
  // Glow show and hide arrive as posted messages, so they run after the enter, leave or skin
  // change that posted them has returned.
  case ShowGlowFrameMessage: ShowGlowFrame(); break;
  case HideGlowFrameMessage: HideGlowFrame(); break;
  default: TskSkinCustomControl::Dispatch(Message); break;
  }
}

void TskSkinButton::CreateWnd()
{
  TskSkinCustomControl::CreateWnd();
  // A new window starts with the Default flag as its active-default state.
  FActiveDefault = FDefault;
}

void TskSkinButton::WMSetFocus(TMessage& Message)
{
  TskSkinCustomControl::WMSetFocus(Message);
  if (!FCanFocused)
    return;
  // Gaining focus plays the frame animation forward and fades toward active.
  if (FIndex != -1 && CanAnimate(EffectsApply(), FLook))
    StartAnimation(true);
  MorphOrRepaint();
}

void TskSkinButton::WMKillFocus(TMessage& Message)
{
  // Losing focus stops repeating, and drops an ungrouped press without a click, before the base
  // handles the message.
  if (FRepeatMode && FRepeatTimer)
    StopRepeat();
  if (FGroupIndex == 0 && FDown)
    FDown = false;
  TskSkinCustomControl::WMKillFocus(Message);
  if (!FCanFocused)
    return;
  if (FIndex != -1 && CanAnimate(EffectsApply(), FLook))
    StartAnimation(false);
  if (MorphingApplies() && FIndex != -1)
    StartMorph();
  else
    Invalidate();
}

void TskSkinButton::WMEraseBkgnd(TMessage& Message)
{
  // Outside its own painting the button paints itself whole into the given DC, so that a
  // capture of what lies under a blended control shows it.
  if (!InWMPaint && Message.WParam)
    PaintWindow(reinterpret_cast<HDC>(Message.WParam));
  Message.Result = 1;
}

void TskSkinButton::CMDialogKey(TMessage& Message)
{
  // Return clicks the active default button. Escape clicks a focusable cancel button only when no
  // Shift, Ctrl or Alt is held. Result 1 marks the key as used.
  if (Message.WParam == VK_RETURN && FActiveDefault && GetEnabled()) {
    DoClick();
    Message.Result = 1;
    return;
  }
  if (Message.WParam == VK_ESCAPE && FCancel && FCanFocused && CanFocus() &&
      (KeyboardStateToShiftState() & (ssShift | ssCtrl | ssAlt)) == 0) {
    DoClick();
    Message.Result = 1;
    return;
  }
  TskSkinCustomControl::CMDialogKey(Message);
}

void TskSkinButton::CMDialogChar(TMessage& Message)
{
  // An accelerator in the caption focuses a focusable button and clicks it.
  if (IsAccel(static_cast<Word>(Message.WParam), GetCaption()) && CanFocus() && FCanFocused) {
    SetFocus();
    DoClick();
    Message.Result = 1;
    return;
  }
  TskSkinCustomControl::CMDialogChar(Message);
}

void TskSkinButton::CMFocusChanged(TMessage& Message)
{
  // LParam is the newly active control. FActiveDefault is true for this button when a skinned
  // button takes focus; otherwise it follows Default. A focusable default button looks hot while
  // focus is on a control that is not a skinned button, and cools when another skinned button
  // takes focus.
  auto* sender = reinterpret_cast<TWinControl*>(Message.LParam);
  auto* senderButton = dynamic_cast<TskSkinButton*>(sender);
  FActiveDefault = senderButton ? senderButton == this : FDefault;
  if (FCanFocused && FDefault) {
    if (senderButton && senderButton != this) {
      FMouseIn = false;
      MorphOrRepaint();
    } else if (!senderButton) {
      FMouseIn = true;
      if (MorphingApplies())
        FMorph.Factor = 1;
      Repaint();
    }
  }
  TskSkinCustomControl::CMFocusChanged(Message);
}

void TskSkinButton::CMEnabledChanged(TMessage& Message)
{
  TskSkinCustomControl::CMEnabledChanged(Message);
  // Enabling or disabling drops hover and morph, so the button repaints in its plain state.
  if (MorphingApplies()) {
    StopMorph();
    FMorph.Factor = 0;
  }
  FMouseIn = false;
  Repaint();
}

void TskSkinButton::CMTextChanged(TMessage& Message)
{
  TskSkinCustomControl::CMTextChanged(Message);
  // A caption change repaints only when something draws the caption: a skin record, design time,
  // or the default look.
  if (FIndex != -1 || Designing() || GetDrawDefault())
    Repaint();
}

void TskSkinButton::CMMouseEnter(TMessage& Message)
{
  TskSkinCustomControl::CMMouseEnter(Message);
  if (Designing())
    return;
  FMouseIn = true;
  // Decides whether hover changes the face. Grouped buttons react only while up. Ungrouped ones
  // react unless they are focused and up, because such a button already shows active.
  const bool act = FGroupIndex != 0 ? !FDown : (!IsFocusedButton() || FDown);
  if (act) {
    if (FDown) {
      if (MorphingApplies())
        FMorph.Factor = 1;
      Repaint();
    } else {
      if (FIndex != -1 && CanAnimate(EffectsApply(), FLook))
        StartAnimation(true);
      MorphOrRepaint();
    }
  }
  // Coming back onto an ungrouped pushed button in repeat mode resumes repeating; CMMouseLeave
  // stops it again.
  if (FDown && FRepeatMode && FGroupIndex == 0)
    StartRepeat();
  if (HandleAllocated())
    PostMessageA(GetHandle(), ShowGlowFrameMessage, 0, 0);
}

void TskSkinButton::CMMouseLeave(TMessage& Message)
{
  TskSkinCustomControl::CMMouseLeave(Message);
  if (Designing())
    return;
  // A highlighted default button stays highlighted.
  if (!(FCanFocused && FDefault && FActiveDefault && !(HandleAllocated() && Focused())))
    FMouseIn = false;
  const bool act = FGroupIndex != 0 ? !FDown : (!IsFocusedButton() || FDown);
  if (act) {
    if (FDown) {
      if (MorphingApplies())
        FMorph.Factor = 1;
      Repaint();
    } else {
      if (FIndex != -1 && CanAnimate(EffectsApply(), FLook))
        StartAnimation(false);
      MorphOrRepaint();
    }
  }
  if (FDown && FRepeatMode && FRepeatTimer && FGroupIndex == 0)
    StopRepeat();
  if (HandleAllocated())
    PostMessageA(GetHandle(), HideGlowFrameMessage, 0, 0);
}

// --- clicks and the mouse --------------------------------------------------------------------

void TskSkinButton::Click()
{
  // With an action assigned the inherited click is skipped, and clicks go through DoClick.
  if (!GetAction())
    TskSkinCustomControl::Click();
}

void TskSkinButton::DoClick()
{
  // A focusable button sets its form's modal result on every DoClick.
  if (FCanFocused)
    if (TCustomForm* form = GetParentForm(this))
      form->SetModalResult(FModalResult);
  // A copy: the handler may free the button.
  if (OnClick && GetAction()) {
    TNotifyEvent handler = OnClick;
    handler(this);
    return;
  }
  // Reached with an action only when OnClick is empty. The action executes outside design time,
  // and at design time nothing runs.
  if (!Designing() && GetAction()) {
    GetAction()->Execute();
    return;
  }
  if (OnClick) {
    TNotifyEvent handler = OnClick;
    handler(this);
  }
}

void TskSkinButton::ActionChange(TObject* Sender, bool CheckDefaults)
{
  TskSkinCustomControl::ActionChange(Sender, CheckDefaults);
  // GlyphFromAction answers whether it changed the glyph; the button repaints only then.
  if (GlyphFromAction(FGlyph.get(), Sender))
    Repaint();
}

void TskSkinButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  // A local copy of the alive-flag holder is taken before the base call, which may run handlers
  // that free the button. Afterwards only that copy is read.
  auto alive = FAliveFlag;
  TskSkinCustomControl::MouseDown(Button, Shift, X, Y);
  if (!*alive || Button != mbLeft)
    return;
  // A press cuts a running frame animation short.
  if (EffectsApply() && !IsNullRect(FLook.AnimateSkinRect))
    StopAnimation();
  FPressed = true;
  // Pressing an up button pushes it. Ungrouped repeat buttons start repeating, grouped ones click
  // at once, and other ungrouped buttons click on release. Pressing a grouped button that is
  // already down sets FWasDown, so the release can raise it when AllowAllUp is set.
  if (!FDown) {
    FMouseIn = true;
    SetDown(true);
    if (FRepeatMode && FGroupIndex == 0)
      StartRepeat();
    else if (FGroupIndex != 0)
      DoClick();
    // The grouped click may have freed the button.
    if (!*alive)
      return;
    FWasDown = false;
  } else if (FGroupIndex != 0) {
    FWasDown = true;
  }
}

void TskSkinButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  auto alive = FAliveFlag;
  if (Button == mbLeft) {
    FPressed = false;
    // A release on the button clicks it even where the hover state went stale between the
    // press and the release (a leave for a window that came up and went away under a resting
    // pointer, the button switched off and on again by a run): the pointer is what counts.
    const TRect Client = GetClientRect();
    const bool On = FMouseIn || (X >= Client.left && X < Client.right && Y >= Client.top && Y < Client.bottom);
    // An ungrouped button clicks only if it was down when released on it. A release elsewhere
    // drops the press without a click and without a repaint here.
    if (FGroupIndex == 0) {
      if (On) {
        const bool wasDown = FDown;
        SetDown(false);
        StopRepeat();
        if (wasDown)
          DoClick();
      } else {
        FDown = false;
        StopRepeat();
      }
    } else if (FDown && FAllowAllUp && FWasDown && On) {
      SetDown(false);
      DoClick();
    }
  }
  // The click may have freed the button or closed its form.
  if (!*alive || !HandleAllocated() || !GetVisible())
    return;
  TskSkinCustomControl::MouseUp(Button, Shift, X, Y);
}

// --- repeat ----------------------------------------------------------------------------------

void TskSkinButton::StartRepeat() { StartClickRepeat(this, FRepeatTimer, [this](TObject* Sender) { RepeatTimerTick(Sender); }); }

void TskSkinButton::StopRepeat() { StopClickRepeat(FRepeatTimer); }

void TskSkinButton::RepeatTimerTick(TObject*)
{
  // ClickRepeatTick answers whether this tick should click, given FRepeatInterval.
  if (ClickRepeatTick(FRepeatTimer, FRepeatInterval))
    DoClick();
}

// --- effects ---------------------------------------------------------------------------------

void TskSkinButton::StartMorph()
{
  FMorph.Start(this, [this](TObject* Sender) { MorphTimerTick(Sender); });
}

void TskSkinButton::StopMorph() { FMorph.Stop(); }

void TskSkinButton::MorphTimerTick(TObject*)
{
  const bool target = FMouseIn || IsFocusedButton();
  // Each tick passes whether morphing still applies and the target state (hovered or focused); the
  // button repaints only when Tick says so.
  if (FMorph.Tick(FIndex != -1 && MorphingApplies(), target))
    Repaint();
}

void TskSkinButton::StartAnimation(bool Forward)
{
  // Plays FrameCount cells at AnimateInterval. GetSkinData picks the current cell on each paint.
  FAnimation.Start(this, Forward, FLook.FrameCount, FLook.AnimateInterval,
                   [this](TObject* Sender) { AnimationTick(Sender); });
}

void TskSkinButton::StopAnimation() { FAnimation.Stop(); }

void TskSkinButton::AnimationTick(TObject*)
{
  if (FAnimation.Tick(FLook.FrameCount))
    Repaint();
}

void TskSkinButton::ShowGlowFrame()
{
  ShowButtonGlowFrame(FLayerManager, this, FSkinData, FLook, *this, FUseSkinSize, FAlwaysShowLayeredFrame);
}

void TskSkinButton::HideGlowFrame()
{
  HideButtonGlowFrame(FLayerManager, FSkinData, FLook, *this, FUseSkinSize, FAlwaysShowLayeredFrame);
}
