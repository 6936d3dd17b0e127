// The extended speed button: groups, repeated clicks, drop-down menus and its flat, raised and
// hot looks (contract in XcSpeedButton.h).
#include "extctrls/XcSpeedButton.h"

#include <algorithm>

#include "extctrls/XcComponentUtils.h"
#include "extctrls/XcDrawUtils.h"
#include "extctrls/XcThemes.h"
#include "platform/vcl/DragObjects.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"

namespace {

// Holds one checker bitmap together with the two colors it was made from.
struct TCheckerBrush {
  std::unique_ptr<TBitmap> Bitmap;
  TColor Color1 = clNone, Color2 = clNone;
};

// Built on first use and shared by every caller in the process.
TCheckerBrush& Checker()
{
  static TCheckerBrush Brush;
  return Brush;
}

// Adds Delta to each RGB channel and clamps the result to 0..255. A face of (192,192,192) gives
// (255,255,255) for +64 and (128,128,128) for -64.
COLORREF Lighter(TColor Face, int Delta)
{
  const COLORREF C = ColorToRGB(Face);
  auto Part = [Delta](int V) { return static_cast<BYTE>(std::clamp(V + Delta, 0, 255)); };
  return RGB(Part(GetRValue(C)), Part(GetGValue(C)), Part(GetBValue(C)));
}

// The 3-D frames of a classic button (one or two one-pixel frames), then one pixel more.
void PaintButtonFrame(TCanvas* C, TRect& R, bool Down, TColor Face, TButtonStyle Style, bool Flat)
{
  const TColor Light = static_cast<TColor>(Lighter(Face, 64));
  const TColor Dark = static_cast<TColor>(Lighter(Face, -64));
  // Every style except bsWin31 takes the new look.
  const bool New = Style != bsWin31;
  if (Down) {
    if (New && !Flat) {
      Frame3D(C, R, clWindowFrame, Light, 1);
      Frame3D(C, R, Dark, Face, 1);
    } else if (New) {
      Frame3D(C, R, Dark, Light, 1);
    } else if (Flat) {
      Frame3D(C, R, clWindowFrame, Light, 1);
    } else {
      // The pressed Win31 look is a black frame with a shadow line across the top and down the
      // left.
      Frame3D(C, R, clWindowFrame, clWindowFrame, 1);
      const TColor Previous = C->GetPen()->GetColor();
      C->GetPen()->SetColor(clBtnShadow);
      C->Polyline({Point(R.left, R.bottom - 1), Point(R.left, R.top), Point(R.right, R.top)});
      C->GetPen()->SetColor(Previous);
    }
  } else {
    if (New && Flat) {
      Frame3D(C, R, Light, Dark, 1);
    } else if (New) {
      Frame3D(C, R, Light, clWindowFrame, 1);
      Frame3D(C, R, Face, Dark, 1);
    } else if (Flat) {
      Frame3D(C, R, Light, clWindowFrame, 1);
    } else {
      Frame3D(C, R, clWindowFrame, clWindowFrame, 1);
      Frame3D(C, R, Light, Dark, 1);
    }
  }
  InflateRect(&R, -1, -1);
}

}  // namespace

// The bitmap is rebuilt only when the colors differ from the last call. It stays owned by the
// cache and is replaced by the next call with other colors, so callers must neither keep nor free
// the pointer.
TBitmap* XcCheckerBrushBitmap(TColor Color1, TColor Color2)
{
  TCheckerBrush& B = Checker();
  if (!B.Bitmap || B.Color1 != Color1 || B.Color2 != Color2) {
    B.Bitmap.reset(MakeCheckerBitmap(Color1, Color2));
    B.Color1 = Color1;
    B.Color2 = Color2;
  }
  return B.Bitmap.get();
}

// ---------------------------------------------------------------------------------------------
// TXcCustomSpeedButton

TXcCustomSpeedButton::TXcCustomSpeedButton(TComponent* AOwner)
    : TXcExGraphicControl(AOwner), FHotTrackOptions(std::make_unique<TXcHotTrackOptions>(nullptr)),
      FGlyph(std::make_unique<TXcxButtonGlyph>())
{
  SetHotTrackOptionsObject(FHotTrackOptions.get());
  // Keeps the position and sets a 25 by 25 default size.
  SetBounds(GetLeft(), GetTop(), 25, 25);
  FControlStyle = csCaptureMouse | csDoubleClicks;
  SetColor(clBtnFace);
  SetParentFont(true);
  SetParentShowHint(false);
  SetShowHint(true);
  FGlyph->SetGrayNewStyle(true);
  // Any glyph change repaints the button.
  FGlyph->OnChange = [this] { Invalidate(); };
}

TXcCustomSpeedButton::~TXcCustomSpeedButton()
{
  // Clears the glyph callback before the members are torn down, so the glyph cannot invalidate a
  // control that is being destroyed.
  FGlyph->OnChange = nullptr;
  delete FRepeatTimer;
  FRepeatTimer = nullptr;
}

// ---- Setters ----

namespace {
// Returns whether the field changed, so each setter repaints only on a real change.
template <class T>
bool Store(T& Field, const T& Value)
{
  if (Field == Value) return false;
  Field = Value;
  return true;
}
}  // namespace

void TXcCustomSpeedButton::SetFlat(bool Value)
{
  if (Store(FFlat, Value)) Invalidate();
}
void TXcCustomSpeedButton::SetTransparent(bool Value)
{
  if (Store(FTransparent, Value)) Invalidate();
}
void TXcCustomSpeedButton::SetStyle(TButtonStyle Value)
{
  if (Store(FStyle, Value)) Invalidate();
}
void TXcCustomSpeedButton::SetLayout(TButtonLayout Value)
{
  if (Store(FLayout, Value)) Invalidate();
}
void TXcCustomSpeedButton::SetMargin(int Value)
{
  // Values below -1 are ignored and the margin keeps its old value.
  if (Value >= -1 && Store(FMargin, Value)) Invalidate();
}
void TXcCustomSpeedButton::SetSpacing(int Value)
{
  if (Store(FSpacing, Value)) Invalidate();
}
void TXcCustomSpeedButton::SetGrayedInactive(bool Value)
{
  if (Store(FGrayedInactive, Value)) Invalidate();
}
void TXcCustomSpeedButton::SetMarkDropDown(bool Value)
{
  if (Store(FMarkDropDown, Value)) Invalidate();
}

void TXcCustomSpeedButton::SetAlignment(TAlignment Value)
{
  if (FGlyph->GetAlignment() == Value) return;
  FGlyph->SetAlignment(Value);
  Invalidate();
}

void TXcCustomSpeedButton::SetWordWrap(bool Value)
{
  if (FGlyph->GetWordWrap() == Value) return;
  FGlyph->SetWordWrap(Value);
  Invalidate();
}

void TXcCustomSpeedButton::SetGrayNewStyle(bool Value)
{
  if (FGlyph->GetGrayNewStyle() == Value) return;
  FGlyph->SetGrayNewStyle(Value);
  Invalidate();
}

void TXcCustomSpeedButton::SetDropDownMenu(TPopupMenu* Value)
{
  SwapComponentReference(this, Value, FDropDownMenu);
  // Only a button that shows the drop-down mark needs a repaint.
  if (FMarkDropDown) Invalidate();
}

void TXcCustomSpeedButton::Notification(TComponent* AComponent, TOperation Operation)
{
  TXcExGraphicControl::Notification(AComponent, Operation);
  // Drops the menu pointer when that menu is freed, so no later popup uses it.
  if (Operation == opRemove && AComponent == FDropDownMenu) FDropDownMenu = nullptr;
}

// ---- Groups ----

void TXcCustomSpeedButton::SetDown(bool Value)
{
  // A button with group index 0 can never stay down, so Value is forced to false.
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  // Without AllowAllUp a down button cannot be raised directly. For example, group 1, down,
  // SetDown(false) changes nothing; only another member going down raises it.
  if (FDown && !FAllowAllUp) return;
  FDown = Value;
  if (Value) {
    if (FButtonState == XcButtonUp) Invalidate();
    FButtonState = XcButtonExclusive;
  } else {
    FButtonState = XcButtonUp;
  }
  Repaint();
  // Only going down notifies the group, which raises the other down member.
  if (Value) NotifyGroup();
  Invalidate();
}

void TXcCustomSpeedButton::SetGroupIndex(int Value)
{
  FGroupIndex = Value;
  // Rebroadcasting lets the other members of the new group drop their down state and take this
  // button's AllowAllUp.
  NotifyGroup();
}

void TXcCustomSpeedButton::SetAllowAllUp(bool Value)
{
  FAllowAllUp = Value;
  NotifyGroup();
}

void TXcCustomSpeedButton::NotifyGroup()
{
  if (FGroupIndex == 0 || !GetParent()) return;
  // WParam carries the group index and LParam the sending button, for every control on the same
  // parent.
  TMessage Message{GroupButtonPressedMessage, static_cast<WPARAM>(FGroupIndex), reinterpret_cast<LPARAM>(this), 0};
  GetParent()->Broadcast(Message);
}

void TXcCustomSpeedButton::GroupButtonPressed(TMessage& Message)
{
  // Messages for other groups, and any message while the parent has no window handle, are ignored.
  if (static_cast<int>(Message.WParam) != FGroupIndex || !GetParent() || !GetParent()->HandleAllocated()) return;
  auto* Sender = dynamic_cast<TXcCustomSpeedButton*>(reinterpret_cast<TObject*>(Message.LParam));
  if (!Sender || Sender == this) return;
  // A member is raised only when both it and the sender are down, which keeps at most one member
  // of the group down.
  if (Sender->FDown && FDown) {
    FDown = false;
    FButtonState = XcButtonUp;
    Invalidate();
  }
  // Every other member of the group adopts the sender's AllowAllUp, so the setting stays the same
  // across the group.
  FAllowAllUp = Sender->FAllowAllUp;
}

void TXcCustomSpeedButton::SetAllowTimer(bool Value)
{
  FAllowTimer = Value;
  // Turning the option off frees the timer; MouseDown creates a new one when the option is on
  // again.
  if (!Value && FRepeatTimer) {
    FRepeatTimer->SetEnabled(false);
    delete FRepeatTimer;
    FRepeatTimer = nullptr;
  }
}

// ---- Mouse ----

bool TXcCustomSpeedButton::Inside(int X, int Y)
{
  // The bottom edge counts as inside, as the button has always taken it.
  return X >= 0 && X < GetClientWidth() && Y >= 0 && Y <= GetClientHeight();
}

void TXcCustomSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  // Presses that arrive while the drop-down menu is showing are ignored.
  if (FMenuShowing) return;
  TXcExGraphicControl::MouseDown(Button, Shift, X, Y);
  // A press that came without a mouse-enter first sets the hover state, so the button paints hot.
  if (!GetMouseOver() && GetEnabled()) {
    Perform(CM_MOUSEENTER, 0, 0);
    Invalidate();
  }
  if (Button != mbLeft || !GetEnabled()) return;
  // A down button keeps its exclusive state instead of the pressed look.
  if (!FDown) {
    FButtonState = XcButtonPressed;
    Invalidate();
  }
  FPressing = true;
  // FMenuShowing stays set while the menu runs, so double clicks, nested presses and the Click in
  // FinishPress are skipped. It is cleared on the exception path too.
  FMenuShowing = true;
  try {
    // When a menu was shown, the press ends at once; with FMenuShowing set, FinishPress restores
    // the state without clicking.
    if (ShowDropDownMenu()) FinishPress(mbLeft, X, Y);
    DropPendingClick();
  } catch (...) {
    FMenuShowing = false;
    throw;
  }
  FMenuShowing = false;
  // The first tick comes after FInitPause; RepeatTick then switches to FRepeatInterval.
  if (FAllowTimer) {
    if (!FRepeatTimer) {
      FRepeatTimer = new TTimer(nullptr);
      FRepeatTimer->SetEnabled(false);
      FRepeatTimer->SetOnTimer([this](TObject* S) { RepeatTick(S); });
    }
    FRepeatTimer->SetInterval(FInitPause);
    FRepeatTimer->SetEnabled(true);
  }
}

TPoint TXcCustomSpeedButton::DropDownMenuPoint()
{
  if (!FDropDownMenu) return Point(0, 0);
  const TPopupAlignment A = FDropDownMenu->GetAlignment();
  if (FMenuPosition == dmpBottom) {
    // Below the button the x value follows the menu's alignment. With width 25, height 25 and
    // centered alignment the point is (12,25).
    const int X = A == paLeft ? -1 : A == paRight ? GetWidth() + 1 : GetWidth() / 2;
    return Point(X, GetHeight());
  }
  // Beside the button, a left-aligned menu opens at the right edge and a right-aligned one at the
  // left edge, one pixel above the top.
  if (A == paLeft) return Point(GetWidth(), -1);
  if (A == paRight) return Point(-1, -1);
  return Point(GetWidth() / 2, GetHeight());
}

bool TXcCustomSpeedButton::ShowDropDownMenu()
{
  // Only at run time, and only for a menu whose AutoPopup is set.
  if (IsDesigning() || !FDropDownMenu || !FDropDownMenu->GetAutoPopup()) return false;
  // Cancels any mouse capture on the form before the menu takes over the mouse.
  if (TCustomForm* Form = GetParentForm(this)) Form->SendCancelMode(nullptr);
  FDropDownMenu->SetPopupComponent(this);
  const TPoint P = ClientToScreen(DropDownMenuPoint());
  FDropDownMenu->Popup(P.x, P.y);
  return true;
}

void TXcCustomSpeedButton::DropPendingClick()
{
  TWinControl* Parent = GetParent();
  if (!Parent || !Parent->HandleAllocated()) return;
  MSG Next{};
  if (!PeekMessage(&Next, Parent->GetHandle(), 0, 0, PM_NOREMOVE)) return;
  if (Next.message != WM_LBUTTONDOWN && Next.message != WM_LBUTTONDBLCLK) return;
  // The queued position is in parent coordinates, so subtracting Left and Top gives button
  // coordinates for Inside.
  const int X = GET_X_LPARAM(Next.lParam) - GetLeft(), Y = GET_Y_LPARAM(Next.lParam) - GetTop();
  // A left press or double click already queued over the button is removed, so it does not start a
  // new press.
  if (Inside(X, Y)) RemovePendingMessage(Parent->GetHandle(), Next.message);
}

void TXcCustomSpeedButton::MouseMove(TShiftState Shift, int X, int Y)
{
  TXcExGraphicControl::MouseMove(Shift, X, Y);
  if (!FPressing) return;
  // While pressing, the look follows the pointer: pressed inside, up outside. A down button stays
  // exclusive.
  const int NewState = FDown ? XcButtonExclusive : Inside(X, Y) ? XcButtonPressed : XcButtonUp;
  if (NewState != FButtonState) {
    FButtonState = NewState;
    Repaint();
  }
}

void TXcCustomSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  TXcExGraphicControl::MouseUp(Button, Shift, X, Y);
  FinishPress(Button, X, Y);
  // The timer is stopped but kept for the next press.
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

void TXcCustomSpeedButton::FinishPress(TMouseButton Button, int X, int Y)
{
  // Runs once per press and only for the left button, whether it is called from MouseUp or after
  // the menu.
  if (!FPressing || Button != mbLeft) return;
  FPressing = false;
  const bool In = Inside(X, Y);
  // An ungrouped button just returns to up and drops the hover look; SyncMouseOver below restores
  // hover if the pointer is still over it.
  if (FGroupIndex == 0) {
    FButtonState = XcButtonUp;
    Perform(CM_MOUSELEAVE, 0, 0);
    Invalidate();
  } else if (In) {
    // Releasing inside a grouped button toggles Down, subject to the AllowAllUp rule in SetDown.
    SetDown(!FDown);
    if (FDown) Repaint();
  } else {
    if (FDown) FButtonState = XcButtonExclusive;
    Repaint();
  }
  // Clicks only on a release inside the button and never while a menu is showing.
  if (In && !FMenuShowing) Click();
  SyncMouseOver();
}

void TXcCustomSpeedButton::RepeatTick(TObject*)
{
  // The first tick ends the initial pause, and every later tick uses the repeat interval.
  FRepeatTimer->SetInterval(FRepeatInterval);
  // Repeats only while the pointer is still inside (the pressed state) and the button holds the
  // mouse capture.
  if (FButtonState != XcButtonPressed || GetCaptureControl() != this) return;
  try {
    Click();
  } catch (...) {
    // A throwing click handler stops the repeats before the exception goes on.
    if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
    throw;
  }
}

void TXcCustomSpeedButton::Click()
{
  // Passes FModalResult to the parent form before the click event runs.
  if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
  TXcExGraphicControl::Click();
}

void TXcCustomSpeedButton::SyncMouseOver()
{
  TPoint Cursor{};
  GetCursorPos(&Cursor);
  // Hover needs an enabled button, the button being the control under the cursor, and an active
  // window in this thread. Enter or leave is sent only when this differs from the current state.
  const bool Over = GetEnabled() && FindDragTarget(Cursor, true) == this && ActiveWindowInThisThread();
  if (Over != GetMouseOver()) Perform(Over ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

// ---- Hooks ----

void TXcCustomSpeedButton::HookMouseEnter(TControl* Control)
{
  if (IsDesigning() || GetMouseOver() || !GetEnabled()) return;
  // A repaint is needed only when themes, hot tracking or an idle flat button make hover visible,
  // and never during a drag.
  const bool Needed = (XcThemeServices()->ThemesEnabled() || GetHotTrack() ||
                       (FFlat && GetEnabled() && GetDragMode() != dmAutomatic && GetCapture() == nullptr)) &&
                      !GetDragObject();
  TXcExGraphicControl::HookMouseEnter(Control);
  if (Needed) Invalidate();
}

void TXcCustomSpeedButton::HookMouseLeave(TControl* Control)
{
  if (!GetMouseOver() || !GetEnabled()) return;
  const bool Needed = (XcThemeServices()->ThemesEnabled() || GetHotTrack() ||
                       (FFlat && GetEnabled() && !FPressing && GetCapture() == nullptr)) &&
                      !GetDragObject();
  TXcExGraphicControl::HookMouseLeave(Control);
  if (Needed) Invalidate();
}

bool TXcCustomSpeedButton::HookDialogChar(Word Key, TShiftState Shift, const std::u16string& KeyText)
{
  // The accelerator fires only with Alt held and only on an enabled button.
  if (IsAccel(Key, GetCaption()) && GetEnabled() && (Shift & ssAlt)) {
    Click();
    return true;
  }
  return TXcExGraphicControl::HookDialogChar(Key, Shift, KeyText);
}

void TXcCustomSpeedButton::PrepareStateGlyph()
{
  // The resting glyph is disabled, inactive for flat buttons, or up.
  PrepareGlyph(!GetEnabled() ? XcButtonDisabled : FFlat ? XcButtonInactive : XcButtonUp);
}

void TXcCustomSpeedButton::HookEnabledChanged()
{
  TXcExGraphicControl::HookEnabledChanged();
  PrepareStateGlyph();
  SyncMouseOver();
  Repaint();
}

void TXcCustomSpeedButton::Loaded()
{
  TXcExGraphicControl::Loaded();
  PrepareStateGlyph();
}

void TXcCustomSpeedButton::HookFontChanged()
{
  TXcExGraphicControl::HookFontChanged();
  FollowFont();
  Invalidate();
}

void TXcCustomSpeedButton::HookVisibleChanged()
{
  TXcExGraphicControl::HookVisibleChanged();
  if (GetVisible()) SyncMouseOver();
}

void TXcCustomSpeedButton::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
    case WM_LBUTTONDBLCLK:
      // While the menu is showing, double clicks are dropped; otherwise only a down button raises
      // DblClick.
      if (FMenuShowing) return;
      TXcExGraphicControl::WndProc(Message);
      if (FDown) DblClick();
      return;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      TXcExGraphicControl::WndProc(Message);
      SyncMouseOver();
      return;
    case CM_SYSCOLORCHANGE:
      // Cached glyph images are released so they are rebuilt in the new system colors.
      ReleaseGlyphImages();
      Invalidate();
      return;
    case GroupButtonPressedMessage: GroupButtonPressed(Message); return;
    default: TXcExGraphicControl::WndProc(Message); return;
  }
}

// ---- Painting ----

void TXcCustomSpeedButton::WMPaint(TMessage& Message)
{
  auto DC = reinterpret_cast<HDC>(Message.WParam);
  // Without double buffering, or without a DC in WParam, the base class paints directly.
  if (!FDoubleBuffered || !DC) {
    TXcExGraphicControl::WMPaint(Message);
    return;
  }
  // Both sizes are kept at least 1, so a zero-sized button still gets a bitmap.
  const int W = std::max(GetWidth(), 1), H = std::max(GetHeight(), 1);
  HDC MemDC = CreateCompatibleDC(DC);
  HBITMAP Bitmap = CreateCompatibleBitmap(DC, W, H);
  HGDIOBJ Old = SelectObject(MemDC, Bitmap);
  // The original bitmap is selected back before deletion, because GDI cannot delete a bitmap that
  // is still selected into a DC. This cleanup runs on both the normal and the exception path.
  auto Release = [&] {
    SelectObject(MemDC, Old);
    DeleteObject(Bitmap);
    DeleteDC(MemDC);
  };
  try {
    // SaveDC and RestoreDC undo whatever the base painting left selected in the memory DC before
    // the copy to the screen.
    const int Saved = SaveDC(MemDC);
    TMessage Inner{Message.Msg, reinterpret_cast<WPARAM>(MemDC), Message.LParam, 0};
    TXcExGraphicControl::WMPaint(Inner);
    RestoreDC(MemDC, Saved);
    BitBlt(DC, 0, 0, W, H, MemDC, 0, 0, SRCCOPY);
  } catch (...) {
    Release();
    throw;
  }
  Release();
}

void TXcCustomSpeedButton::Paint()
{
  // A disabled button always paints disabled and loses its press. On re-enable it returns to
  // exclusive if it is down in a group, otherwise to up.
  if (!GetEnabled()) {
    FButtonState = XcButtonDisabled;
    FPressing = false;
  } else if (FButtonState == XcButtonDisabled) {
    FButtonState = FDown && FGroupIndex != 0 ? XcButtonExclusive : XcButtonUp;
  }
  // A flat button looks inactive unless the mouse is over it or the form is being designed.
  const int PaintState = FFlat && !GetMouseOver() && !IsDesigning() ? XcButtonInactive : FButtonState;
  // With GrayedInactive the glyph follows the inactive look, so an idle flat button's glyph is
  // grayed too.
  const int GlyphState = FButtonState == XcButtonDisabled || !FGrayedInactive ? FButtonState : PaintState;
  TCanvas* C = GetCanvas();
  TRect R{0, 0, GetWidth(), GetHeight()};
  TPoint Offset = Point(0, 0);
  if (XcThemeServices()->ThemesEnabled())
    PaintThemed(C, R, Offset);
  else
    PaintClassic(C, R, Offset, PaintState);
  PaintImage(C, R, Offset, GlyphState, FMarkDropDown && FDropDownMenu);
}

void TXcCustomSpeedButton::PaintThemed(TCanvas* C, TRect& R, TPoint& Offset)
{
  if (FTransparent)
    PaintParentImage(this, C);
  else if (!FDoubleBuffered)
    EraseParentBackground(this, C->GetHandle());
  else
    EraseParentBackgroundAt(this, C->GetHandle(), Point(0, 0));
  // The hot-track font applies only while hovered or pressed with hot tracking on.
  C->SetFont((GetMouseOver() || FPressing) && GetHotTrack() ? GetHotTrackFont() : GetFont());
  const bool Pressed = GetEnabled() && (FButtonState == XcButtonPressed || FButtonState == XcButtonExclusive);
  const bool Hot = GetEnabled() && !Pressed && (GetMouseOver() || FPressing);
  // The theme services here draw no elements of their own: a toolbar button shows a thin
  // edge only when hot or pressed, a push button always has one.
  if (!FFlat || Pressed || Hot) {
    TRect E = R;
    DrawEdge(C->GetHandle(), &E, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
  // The content area is inset by 2 pixels for flat buttons and by 3 for others.
  InflateRect(&R, FFlat ? -2 : -3, FFlat ? -2 : -3);
  // Only a pressed flat button shifts its content, one pixel to the right.
  Offset = FFlat && Pressed ? Point(1, 0) : Point(0, 0);
}

void TXcCustomSpeedButton::PaintClassic(TCanvas* C, TRect& R, TPoint& Offset, int PaintState)
{
  if (FTransparent) {
    PaintParentImage(this, C);
  } else {
    C->GetBrush()->SetStyle(bsSolid);
    // A flat button fills with its parent's color so it blends in while idle.
    C->GetBrush()->SetColor(FFlat && GetParent() ? GetParent()->GetColor() : GetColor());
    C->FillRect(R);
  }
  const bool DownLook = FButtonState == XcButtonPressed || FButtonState == XcButtonExclusive;
  // The frame is drawn unless the button is flat and idle. An idle flat button still gets the same
  // 2-pixel inset so the content does not move.
  if (PaintState != XcButtonInactive || FButtonState == XcButtonExclusive)
    PaintButtonFrame(C, R, DownLook, GetColor(), FStyle, FFlat);
  else if (FFlat)
    InflateRect(&R, -2, -2);
  // An exclusive button gets a checkered face one pixel wider than the inset area, unless
  // transparent, or flat and hovered.
  if (FButtonState == XcButtonExclusive && !FTransparent && (!FFlat || PaintState == XcButtonInactive)) {
    C->GetBrush()->SetBitmap(XcCheckerBrushBitmap(clBtnFace, clBtnHighlight));
    TRect Face = R;
    InflateRect(&Face, 1, 1);
    C->FillRect(Face);
    C->GetBrush()->SetBitmap(nullptr);
  }
  // A pressed or down button shifts its content one pixel right and down.
  Offset = DownLook ? Point(1, 1) : Point(0, 0);

  if (((FHotTrackOptions->GetEnabled() && FDown) || GetMouseOver() || FPressing) && GetHotTrack()) {
    C->SetFont(GetHotTrackFont());
    if (FHotTrackOptions->GetEnabled()) {
      // When down, the hot-track area is checkered from the hot color and clWindow; otherwise it
      // is filled solid.
      if (FDown)
        C->GetBrush()->SetBitmap(XcCheckerBrushBitmap(FHotTrackOptions->GetColor(), clWindow));
      else {
        C->GetBrush()->SetStyle(bsSolid);
        C->GetBrush()->SetColor(FHotTrackOptions->GetColor());
      }
      if (FHotTrackOptions->GetFrameVisible()) {
        const TColor Previous = C->GetPen()->GetColor();
        C->GetPen()->SetColor(FHotTrackOptions->GetFrameColor());
        // With a visible frame the rectangle covers the whole button, filled with the brush chosen
        // above.
        C->Rectangle(0, 0, GetWidth(), GetHeight());
        C->GetPen()->SetColor(Previous);
      } else {
        R = TRect{0, 0, GetWidth(), GetHeight()};
        // Without a frame, the fill is inset 1 pixel horizontally and 1 (flat) or 2 pixels
        // vertically.
        InflateRect(&R, -1, FFlat ? -1 : -2);
        C->FillRect(R);
      }
      // The cached checker bitmap is detached from the brush so later fills do not use it.
      if (FDown) C->GetBrush()->SetBitmap(nullptr);
    }
  } else {
    C->SetFont(GetFont());
  }
}

// ---------------------------------------------------------------------------------------------
// TXcSpeedButton

TXcSpeedButton::TXcSpeedButton(TComponent* AOwner)
    : TXcCustomSpeedButton(AOwner), FHotTrackGlyph(std::make_unique<TXcxButtonGlyph>())
{
  FHotTrackGlyph->OnChange = [this] { Invalidate(); };
}

void TXcSpeedButton::SetGlyph(TBitmap* Value)
{
  MainGlyph()->SetGlyph(Value);
  Invalidate();
}

void TXcSpeedButton::SetHotTrackGlyph(TBitmap* Value)
{
  FHotTrackGlyph->SetGlyph(Value);
  Invalidate();
}

void TXcSpeedButton::SetNumGlyphs(int Value)
{
  // Values are capped at XcGlyphStates; values below 1, or equal to the current count, change
  // nothing.
  Value = std::min(Value, XcGlyphStates);
  if (Value < 1 || Value == MainGlyph()->GetNumGlyphs()) return;
  MainGlyph()->SetNumGlyphs(Value);
  Invalidate();
}

void TXcSpeedButton::ActionChange(TObject* Sender, bool CheckDefaults)
{
  TXcCustomSpeedButton::ActionChange(Sender, CheckDefaults);
  auto* Action = dynamic_cast<TCustomAction*>(Sender);
  if (!Action) return;
  // The action's group index is taken unless defaults are being checked and the button already has
  // a nonzero group.
  if (!CheckDefaults || GetGroupIndex() == 0) SetGroupIndex(Action->GetGroupIndex());
  TCustomImageList* Images = Action->GetActionList() ? Action->GetActionList()->GetImages() : nullptr;
  int Index = Action->GetImageIndex();
  // An image is copied only when the button has no glyph yet and the index falls inside the action
  // list's images.
  if (!GetGlyph()->Empty() || !Images || Index < 0 || Index >= Images->GetCount()) return;
  TBitmap Image;
  Image.SetSize(Images->GetWidth(), Images->GetHeight());
  TCanvas* C = Image.GetCanvas();
  C->GetBrush()->SetColor(clFuchsia);
  C->FillRect(Rect(0, 0, Image.GetWidth(), Image.GetHeight()));
  Images->Draw(C, 0, 0, Index);
  // Pixels the image leaves unpainted stay fuchsia and are marked transparent.
  Image.SetTransparentColor(clFuchsia);
  SetGlyph(&Image);
}

std::unique_ptr<TControlActionLink> TXcSpeedButton::CreateActionLink()
{
  return std::make_unique<TXcSpeedButtonActionLink>(this);
}

void TXcSpeedButton::ReleaseGlyphImages()
{
  TXcCustomSpeedButton::ReleaseGlyphImages();
  FHotTrackGlyph->ReleaseStateImages();
}

void TXcSpeedButton::PaintImage(TCanvas* Canvas, const TRect& Rect, const TPoint& Offset, int State, bool DrawMark)
{
  TXcxButtonGlyph* G = MainGlyph();
  if ((GetMouseOver() || GetPressing()) && GetHotTrack() && !FHotTrackGlyph->GetGlyph()->Empty()) {
    // The hot glyph's OnChange is muted while it copies the main glyph's settings, so painting
    // does not schedule another repaint.
    auto Saved = std::move(FHotTrackGlyph->OnChange);
    FHotTrackGlyph->OnChange = nullptr;
    FHotTrackGlyph->SetAlignment(G->GetAlignment());
    FHotTrackGlyph->SetGrayNewStyle(G->GetGrayNewStyle());
    FHotTrackGlyph->SetNumGlyphs(G->GetNumGlyphs());
    FHotTrackGlyph->SetWordWrap(G->GetWordWrap());
    FHotTrackGlyph->OnChange = std::move(Saved);
    G = FHotTrackGlyph.get();
  }
  // Right and left alignment map to their DrawText flags; any other alignment centers.
  UINT Flags = DT_CENTER;
  if (G->GetAlignment() == taLeftJustify) Flags = DT_LEFT;
  else if (G->GetAlignment() == taRightJustify) Flags = DT_RIGHT;
  G->DrawGlyphAndText(Canvas, Rect, Offset, GetCaption(), GetLayout(), GetMargin(), GetSpacing(), DrawMark, State,
                      DrawTextBiDiModeFlags(Flags));
}

// ---------------------------------------------------------------------------------------------
// TXcSpeedButtonActionLink

TXcSpeedButtonActionLink::TXcSpeedButtonActionLink(TXcSpeedButton* AClient) : TControlActionLink(AClient)
{
  AssignClient(AClient);
}

void TXcSpeedButtonActionLink::AssignClient(TObject* AClient)
{
  TControlActionLink::AssignClient(AClient);
  // Keeps a typed pointer, which is null when the client is not a TXcSpeedButton.
  FClient = dynamic_cast<TXcSpeedButton*>(AClient);
}

bool TXcSpeedButtonActionLink::IsCheckedLinked()
{
  // Checked is linked only for a grouped button with AllowAllUp whose Down already equals the
  // action's Checked.
  return TControlActionLink::IsCheckedLinked() && FClient && FClient->GetGroupIndex() != 0 &&
         FClient->GetAllowAllUp() && CustomAction()->GetChecked() == FClient->GetDown();
}

bool TXcSpeedButtonActionLink::IsGroupIndexLinked()
{
  return FClient && CustomAction() && CustomAction()->GetGroupIndex() == FClient->GetGroupIndex();
}

void TXcSpeedButtonActionLink::SetChecked(bool Value)
{
  // Changes from the action reach the button only while the link holds.
  if (IsCheckedLinked()) FClient->SetDown(Value);
}

void TXcSpeedButtonActionLink::SetGroupIndex(int Value)
{
  if (IsGroupIndexLinked()) FClient->SetGroupIndex(Value);
}
