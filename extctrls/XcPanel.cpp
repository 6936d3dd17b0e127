// The arranging panel: its painting, transparency, border, caption and hot-track look (the
// arranging of its children is in XcPanelArrange.cpp; contract in XcPanel.h).
#include "extctrls/XcPanel.h"

#include <algorithm>
#include <cstdlib>

#include "extctrls/XcDrawUtils.h"
#include "extctrls/XcThemes.h"
#include "platform/vcl/ColorIdents.h"
#include "platform/vcl/DragObjects.h"

// The message of the exception that Free raises when code deletes the settings of a live panel.
const char* const SXcArrangeSettingsDestroyed =
    "Your code tried to destroy the TXcPanel.ArrangeSettings objects leaving the panel in a broken state. Please "
    "fix your code by adding\r\n\r\n"
    "    if not ((Components[I] is TXcArrangeSettings) or\r\n"
    "            (Components[I] is TXcPanelHotTrackOptions)) then\r\n\r\n"
    "or by using the Controls[] array property if possible.";

// ---------------------------------------------------------------------------------------------
// TXcArrangeSettings

void TXcArrangeSettings::Assign(TPersistent* Source)
{
  // Only other arrange settings are copied field by field; any other source goes to the base
  // Assign.
  auto* S = dynamic_cast<TXcArrangeSettings*>(Source);
  if (!S) {
    TXcPersistentProperty::Assign(Source);
    return;
  }
  // The update bracket is closed on both the throwing and the normal path, so a failing setter
  // never leaves the settings stuck in an update.
  EnterUpdate();
  try {
    SetAutoArrange(S->FAutoArrange);
    SetAutoSize(S->FAutoSize);
    SetWrapControls(S->FWrapControls);
    SetBorderLeft(S->FBorderLeft);
    SetBorderTop(S->FBorderTop);
    SetDistanceVertical(S->FDistanceVertical);
    SetDistanceHorizontal(S->FDistanceHorizontal);
    SetShowNotVisibleAtDesignTime(S->FShowNotVisibleAtDesignTime);
    SetMaxWidth(S->FMaxWidth);
    SetMaxControlsPerLine(S->FMaxControlsPerLine);
    SetVerticalAlignment(S->FVerticalAlignment);
    SetHorizontalAlignment(S->FHorizontalAlignment);
    SetHorizontalAlignLines(S->FHorizontalAlignLines);
  } catch (...) {
    LeaveUpdate();
    throw;
  }
  LeaveUpdate();
}

void TXcArrangeSettings::Free()
{
  auto* Panel = dynamic_cast<TXcPanel*>(TXcPersistent::GetOwner());
  // Deleting is refused while the owning panel is alive. Once csDestroying is set, the panel's own
  // teardown can free the settings.
  if (Panel && !(Panel->GetComponentState() & csDestroying)) throw EXCLException(SXcArrangeSettingsDestroyed);
  delete this;
}

// ---------------------------------------------------------------------------------------------
// TXcCustomArrangePanel

TXcCustomArrangePanel::TXcCustomArrangePanel(TComponent* AOwner) : TXcCustomPanel(AOwner)
{
  // Themed border painting and the parent background are enabled before the owned option objects
  // are created.
  AddThemeStyle(this, csNeedsBorderPaint | csParentBackground);
  SetHotTrackOptionsObject(new TXcPanelHotTrackOptions(this));
  CreateArrangeSettings();
}

TXcCustomArrangePanel::~TXcCustomArrangePanel()
{
  // The owned settings and options go with the components; nothing may reach them afterwards.
  Destroying();
  // Destroying runs first so that csDestroying is set. Notification then creates no replacements,
  // and Free allows the deletions that DestroyComponents makes.
  DestroyComponents();
  // The settings were deleted with the components; the pointer is cleared so nothing reaches the
  // freed object.
  FArrangeSettings = nullptr;
  SetHotTrackOptionsObject(nullptr);
}

void TXcCustomArrangePanel::CreateArrangeSettings()
{
  FArrangeSettings = new TXcArrangeSettings(this);
  // Every named change of the settings is routed to ArrangeSettingChanged, which decides whether
  // to arrange.
  FArrangeSettings->OnPropertyChanged = [this](TObject* Sender, const String& Name) {
    ArrangeSettingChanged(Sender, Name);
  };
}

void TXcCustomArrangePanel::Notification(TComponent* AComponent, TOperation Operation)
{
  TXcCustomPanel::Notification(AComponent, Operation);
  // Removals during the panel's own destruction are ignored, so no fresh objects are made while it
  // tears down.
  if (Operation != opRemove || (GetComponentState() & csDestroying)) return;
  // Owned option objects deleted by other code: the panel carries on with fresh defaults
  // rather than with a dangling object.
  if (AComponent == FArrangeSettings) CreateArrangeSettings();
  if (AComponent == GetHotTrackOptions()) SetHotTrackOptionsObject(new TXcPanelHotTrackOptions(this));
}

void TXcCustomArrangePanel::SetTransparent(bool Value)
{
  if (FTransparent == Value) return;
  FTransparent = Value;
  // The window is recreated so that CreateParams applies or removes WS_EX_TRANSPARENT. The opaque
  // flag below is also kept when no handle exists yet.
  if (HandleAllocated()) RecreateWnd();
  if (FTransparent)
    FControlStyle &= ~csOpaque;
  else
    FControlStyle |= csOpaque;
  Invalidate();
}

void TXcCustomArrangePanel::SetFlatBorder(bool Value)
{
  if (FFlatBorder == Value) return;
  FFlatBorder = Value;
  Invalidate();
}

void TXcCustomArrangePanel::SetFlatBorderColor(TColor Value)
{
  if (FFlatBorderColor == Value) return;
  FFlatBorderColor = Value;
  Invalidate();
}

void TXcCustomArrangePanel::SetMultiLine(bool Value)
{
  if (FMultiLine == Value) return;
  FMultiLine = Value;
  Invalidate();
}

void TXcCustomArrangePanel::SetSizeable(bool Value)
{
  if (FSizeable == Value) return;
  FSizeable = Value;
  Invalidate();
}

void TXcCustomArrangePanel::SetArrangeSettings(TXcArrangeSettings* Value)
{
  // Values are copied into the panel's own settings object, so the panel keeps ownership of it. A
  // null value or the panel's own object changes nothing.
  if (Value && Value != FArrangeSettings) FArrangeSettings->Assign(Value);
}

void TXcCustomArrangePanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
  TXcCustomPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
  // A transparent panel shows its parent's image at its current place, so any move or resize must
  // repaint it.
  if (FTransparent) Invalidate();
}

std::uint64_t TXcCustomArrangePanel::NativeWindowId() { return EnsureNativeWindow(GetHandle()); }

void TXcCustomArrangePanel::CreateParams(TCreateParams& Params)
{
  TXcCustomPanel::CreateParams(Params);
  if (FTransparent) {
    Params.ExStyle |= WS_EX_TRANSPARENT;
    FControlStyle &= ~csOpaque;
  } else {
    Params.ExStyle &= ~static_cast<DWORD>(WS_EX_TRANSPARENT);
    FControlStyle |= csOpaque;
  }
}

bool TXcCustomArrangePanel::HookEraseBackground(TCanvas* Canvas, LPARAM Param)
{
  // While transparent the base erase is skipped, so the parent image painted in Paint is not
  // covered.
  if (FTransparent) return true;
  return TXcCustomPanel::HookEraseBackground(Canvas, Param);
}

void TXcCustomArrangePanel::HookTextChanged()
{
  TXcCustomPanel::HookTextChanged();
  Invalidate();
}

void TXcCustomArrangePanel::HookParentColorChanged()
{
  Invalidate();
  TXcCustomPanel::HookParentColorChanged();
}

void TXcCustomArrangePanel::HookMouseEnter(TControl* Control)
{
  // Ignored at design time, when the pointer is already over the panel, when disabled, and for
  // enter notices of child controls.
  if (IsDesigning() || GetMouseOver() || !GetEnabled() || (Control && Control != this)) return;
  TXcCustomPanel::HookMouseEnter(Control);
  if (!FTransparent && GetHotTrack() && !FSizing && !GetDragObject()) Repaint();
}

void TXcCustomArrangePanel::HookMouseLeave(TControl* Control)
{
  if (IsDesigning() || !GetMouseOver() || !GetEnabled() || (Control && Control != this)) return;
  TXcCustomPanel::HookMouseLeave(Control);
  // The repaint on leave also runs during a grip drag, even while a drag object exists.
  if (!FTransparent && GetHotTrack() && (FSizing || !GetDragObject())) Repaint();
}

// ---- Painting ----

void TXcCustomArrangePanel::Paint()
{
  // A set OnPaint replaces all painting below, including the caption and the grip.
  if (OnPaint) {
    OnPaint(this);
    return;
  }
  TCanvas* C = GetCanvas();
  // The parent image goes down first so that every later fill or border draws on top of it.
  if (FTransparent) PaintParentImage(this, C);
  TRect R = GetClientRect();
  // When hot tracking is disabled in the options, only the hot font changes and the background is
  // left as it is.
  if (IsHot()) {
    C->SetFont(GetHotTrackFont());
    if (GetHotTrackOptions()->GetEnabled()) {
      C->GetBrush()->SetStyle(bsSolid);
      C->GetBrush()->SetColor(GetHotTrackOptions()->GetColor());
      if (GetHotTrackOptions()->GetFrameVisible()) {
        const TColor Previous = C->GetPen()->GetColor();
        C->GetPen()->SetColor(GetHotTrackOptions()->GetFrameColor());
        // With a frame, the whole panel is drawn as one rectangle with the frame pen and filled
        // with the hot colour brush. Without a frame, the area inside the bevels is filled.
        C->Rectangle(0, 0, GetWidth(), GetHeight());
        C->GetPen()->SetColor(Previous);
      } else {
        InflateRect(&R, -GetBevelWidth(), -GetBevelWidth());
        C->FillRect(R);
      }
    }
  } else {
    C->SetFont(GetFont());
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(GetColor());
    // A transparent panel uses a clear brush so that the parent image stays visible.
    if (FTransparent)
      C->GetBrush()->SetStyle(bsClear);
    else
      FillThemedBackground(this, C, R, true);
    if (!FFlatBorder) {
      PaintBevels();
    } else if (GetBorderWidth() > 0) {
      const int W = GetBorderWidth();
      // The outline is inset by about half the pen width so that the stroke stays inside R. For
      // example, W=4 gives Near 2 and Far 1, and W=3 gives Near 1 and Far 1.
      const int Near = W / 2, Far = W / 2 - (W % 2 == 0 ? 1 : 0);
      TPen* Pen = C->GetPen();
      const int OldWidth = Pen->GetWidth();
      const TColor OldColor = Pen->GetColor();
      const TBrushStyle OldStyle = C->GetBrush()->GetStyle();
      C->GetBrush()->SetStyle(bsClear);
      // The pen width, pen colour and brush style are saved and restored around the border so
      // later drawing sees the canvas as before.
      Pen->SetWidth(W);
      Pen->SetColor(FFlatBorderColor);
      C->Rectangle(R.left + Near, R.top + Near, R.right - Far, R.bottom - Far);
      Pen->SetWidth(OldWidth);
      Pen->SetColor(OldColor);
      C->GetBrush()->SetStyle(OldStyle);
    }
  }
  PaintOwnCaption();
  if (FSizeable) PaintSizeGrip();
}

void TXcCustomArrangePanel::PaintBevels()
{
  TCanvas* C = GetCanvas();
  TRect R = GetClientRect();
  // The lambda captures R by reference, so the outer bevel, the border in the panel colour and the
  // inner bevel are drawn on one shared rectangle, in that order.
  auto Bevel = [&](TPanelBevel Cut) {
    if (Cut == bvNone) return;
    TColor Top = clBtnHighlight, Bottom = clBtnShadow;
    // A lowered bevel swaps the highlight and shadow colours.
    if (Cut == bvLowered) std::swap(Top, Bottom);
    Frame3D(C, R, Top, Bottom, GetBevelWidth());
  };
  Bevel(GetBevelOuter());
  if (GetBorderWidth() > 0) Frame3D(C, R, GetColor(), GetColor(), GetBorderWidth());
  Bevel(GetBevelInner());
}

void TXcCustomArrangePanel::PaintOwnCaption() { RenderCaption(GetCanvas()); }

void TXcCustomArrangePanel::RenderCaption(TCanvas* Canvas)
{
  const String Text = GetCaption();
  if (Text.empty()) return;
  // The hot font also applies during a grip drag, even when the pointer has left.
  Canvas->SetFont(GetHotTrack() && (GetMouseOver() || FSizing) ? GetHotTrackFont() : GetFont());
  SetBkMode(Canvas->GetHandle(), TRANSPARENT);
  int Bevels = 0;
  if (GetBevelOuter() != bvNone) Bevels += GetBevelWidth();
  if (GetBevelInner() != bvNone) Bevels += GetBevelWidth();
  TRect R = GetClientRect();
  // The text area is inset by the border and each present bevel. For example, BorderWidth 2 with
  // both bevels of width 1 insets by 4.
  InflateRect(&R, -(GetBorderWidth() + Bevels), -(GetBorderWidth() + Bevels));
  UINT Flags = DT_EXPANDTABS | (FMultiLine ? DT_WORDBREAK : DT_SINGLELINE);
  switch (GetAlignment()) {
    case taLeftJustify: Flags |= DT_LEFT; break;
    case taRightJustify: Flags |= DT_RIGHT; break;
    default: Flags |= DT_CENTER; break;
  }
  Flags = DrawTextBiDiModeFlags(Flags);
  TRect T = R;
  // DT_CALCRECT only measures, so T receives the text's size without drawing.
  DrawTextOnCanvas(Canvas, Text, -1, Flags | DT_CALCRECT, T);
  const int TextW = T.right - T.left, TextH = T.bottom - T.top;
  // The text is centred over the full height. For example, height 30 and text height 14 give top
  // 8.
  T.top = (GetHeight() - TextH) / 2;
  T.bottom = T.top + TextH;
  // Right alignment measures from the full width. For example, width 200, text 50, border 2 and
  // bevels 2 give left 146. Left alignment keeps the inset left of R.
  if (GetAlignment() == taRightJustify) T.left = GetWidth() - TextW - GetBorderWidth() - Bevels;
  else if (GetAlignment() == taCenter) T.left = (GetWidth() - TextW) / 2;
  T.right = T.left + TextW;
  if (!GetEnabled()) Canvas->GetFont()->SetColor(clGrayText);
  DrawTextOnCanvas(Canvas, Text, -1, Flags, T);
}

void TXcCustomArrangePanel::PaintSizeGrip()
{
  // The classic grip; the theme services here draw no elements, so the themed look is the same.
  TCanvas* C = GetCanvas();
  const int BW = GetBevelWidth();
  // The grip sits a scroll-bar width in from the lower right, past the bevel and two more pixels.
  const int X = GetClientWidth() - GetSystemMetrics(SM_CXVSCROLL) - BW - 2;
  const int Y = GetClientHeight() - GetSystemMetrics(SM_CYHSCROLL) - BW - 2;
  TFont* F = C->GetFont();
  F->SetName("Marlett");
  F->SetCharset(DEFAULT_CHARSET);
  F->SetSize(12);
  F->SetStyle(0);
  C->GetBrush()->SetStyle(bsClear);
  F->SetColor(clBtnHighlight);
  // The two glyphs are drawn at the same point, first in the highlight colour and then in the
  // shadow colour, with a clear brush so they overlay.
  C->TextOut(X, Y, "o");
  F->SetColor(clBtnShadow);
  C->TextOut(X, Y, "p");
}

// ---- Moving and sizing ----

bool TXcCustomArrangePanel::QueryMoveStart(int X, int Y)
{
  bool Allow = true;
  // OnBeforeMove can veto a move by clearing Allow; without a handler, moves are allowed.
  if (OnBeforeMove) OnBeforeMove(this, X, Y, Allow);
  return Allow;
}

void TXcCustomArrangePanel::NotifyMoveEnd()
{
  // OnAfterMove is raised only for a move that a caption hit started.
  if (FMoving && OnAfterMove) OnAfterMove(this);
}

void TXcCustomArrangePanel::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
    case WM_NCHITTEST: {
      TXcCustomPanel::WndProc(Message);
      if (!FMovable || IsDesigning()) return;
      const TPoint P = ScreenToClient(Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
      // Points within 5 pixels of an edge keep the default hit result. An interior point, when
      // allowed, reports HTCAPTION so the system drags the panel.
      if (P.x > 5 && P.x < GetWidth() - 5 && P.y > 5 && P.y < GetHeight() - 5 && QueryMoveStart(P.x, P.y)) {
        Message.Result = HTCAPTION;
        FMoving = true;
      }
      return;
    }
    case WM_EXITSIZEMOVE:
      TXcCustomPanel::WndProc(Message);
      if (IsDesigning()) return;
      NotifyMoveEnd();
      // FMoving is cleared after the notice, so NotifyMoveEnd still sees the move.
      FMoving = false;
      return;
    default: TXcCustomPanel::WndProc(Message); return;
  }
}

void TXcCustomArrangePanel::SetSizingCursor()
{
  // FSavedCursor is kept only from a non-sizing cursor, so MouseUp restores the cursor that was
  // shown before.
  if (Screen->GetCursor() == crSizeNWSE) return;
  FSavedCursor = Screen->GetCursor();
  Screen->SetCursor(crSizeNWSE);
}

void TXcCustomArrangePanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  // The grip zone is the 11 by 11 pixel corner, the same range that MouseMove tests with "< 12".
  if (FSizeable && Button == mbLeft && GetWidth() - X <= 11 && GetHeight() - Y <= 11) {
    FSizing = true;
    FSizingStart = Point(X, Y);
    // The mouse is captured so that moves and the release outside the panel still reach it.
    SetMouseCapture(true);
    SetSizingCursor();
    return;
  }
  TXcCustomPanel::MouseDown(Button, Shift, X, Y);
}

void TXcCustomArrangePanel::MouseMove(TShiftState Shift, int X, int Y)
{
  if (FSizing) {
    // The new size follows the pointer's offset from FSizingStart. For example, width 100, start x
    // 95 and pointer at 105 give 110.
    int NewW = GetWidth() + X - FSizingStart.x;
    int NewH = GetHeight() + Y - FSizingStart.y;
    // Results of 1 or less are dropped, and a zero constraint means no limit.
    if (NewW > 1 && NewH > 1) {
      const TSizeConstraints* K = GetConstraints();
      if (K->GetMinWidth() != 0) NewW = std::max(NewW, K->GetMinWidth());
      if (K->GetMaxWidth() != 0) NewW = std::min(NewW, K->GetMaxWidth());
      if (K->GetMinHeight() != 0) NewH = std::max(NewH, K->GetMinHeight());
      if (K->GetMaxHeight() != 0) NewH = std::min(NewH, K->GetMaxHeight());
      const bool WChanged = NewW != GetWidth(), HChanged = NewH != GetHeight();
      // The start point moves only for a dimension that changed. A clamped dimension keeps its old
      // start, so the pointer must come back past the limit before that size follows again.
      if (WChanged) FSizingStart.x = X;
      if (HChanged) FSizingStart.y = Y;
      if (WChanged || HChanged) {
        SetBounds(GetLeft(), GetTop(), NewW, NewH);
        Refresh();
      }
    }
  } else {
    TXcCustomPanel::MouseMove(Shift, X, Y);
  }
  // The sizing cursor is shown whenever the pointer is over the grip, even when no drag is
  // running.
  if (FSizeable && GetWidth() - X < 12 && GetHeight() - Y < 12) SetSizingCursor();
}

void TXcCustomArrangePanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  if (!FSizing) {
    TXcCustomPanel::MouseUp(Button, Shift, X, Y);
    return;
  }
  FSizing = false;
  SetMouseCapture(false);
  // The saved cursor is restored only if the sizing cursor is still the one shown.
  if (Screen->GetCursor() == crSizeNWSE) Screen->SetCursor(FSavedCursor);
  Refresh();
}

// ---- Arranging triggers ----

void TXcCustomArrangePanel::ArrangeSettingChanged(TObject*, const String& PropertyName)
{
  if (PropertyName == "AutoArrange") {
    // Turning AutoArrange on arranges at once; turning it off changes nothing.
    if (FArrangeSettings->GetAutoArrange()) ArrangeControls();
  } else if (PropertyName == "AutoSize") {
    // An AutoSize other than asNone arranges even while AutoArrange is off.
    if (FArrangeSettings->GetAutoSize() != asNone) ArrangeControls();
  } else {
    ArrangeIfAuto();
  }
}

void TXcCustomArrangePanel::ArrangeIfAuto()
{
  if (FArrangeSettings->GetAutoArrange() && !IsLoading()) ArrangeControls();
}

void TXcCustomArrangePanel::SuspendArranging()
{
  // Suspending counts nesting and pairs each call with DisableAlign. ResumeArranging undoes both,
  // and the count never goes below zero.
  ++FArrangeDisableCount;
  DisableAlign();
}

void TXcCustomArrangePanel::ResumeArranging()
{
  EnableAlign();
  if (FArrangeDisableCount > 0) --FArrangeDisableCount;
}

void TXcCustomArrangePanel::Resize()
{
  // Children are arranged before the base Resize runs.
  if (FArrangeSettings->GetAutoArrange()) ArrangeControls();
  TXcCustomPanel::Resize();
}

void TXcCustomArrangePanel::Loaded()
{
  TXcCustomPanel::Loaded();
  // Arranging is skipped while loading, so it runs once here after the stored values are in place.
  if (FArrangeSettings->GetAutoArrange()) ArrangeControls();
}

void TXcCustomArrangePanel::AlignControls(TControl* AControl, TRect& Rect)
{
  TXcCustomPanel::AlignControls(AControl, Rect);
  if (FArrangeSettings->GetAutoArrange()) ArrangeControls();
}

TWinControl* TXcCustomArrangePanel::ControlAtTabOrder(int TabOrder)
{
  // The first windowed child in child order with that tab order wins; non-windowed children are
  // skipped.
  for (int I = 0; I < GetControlCount(); ++I) {
    auto* W = dynamic_cast<TWinControl*>(GetControl(I));
    if (W && W->GetTabOrder() == TabOrder) return W;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TXcPanel

void TXcPanel::SetWidth(int Value)
{
  // The comparison is taken before SetBounds, which would make the width equal. The events then
  // carry the requested value, even if constraints change it.
  const bool Differs = Value != GetWidth();
  TXcCustomArrangePanel::SetBounds(GetLeft(), GetTop(), Value, GetHeight());
  if (Differs) SizeChanged(true, Value);
}

void TXcPanel::SetHeight(int Value)
{
  const bool Differs = Value != GetHeight();
  TXcCustomArrangePanel::SetBounds(GetLeft(), GetTop(), GetWidth(), Value);
  if (Differs) SizeChanged(false, Value);
}

void TXcPanel::SizeChanged(bool WidthChanged, int Requested)
{
  if (WidthChanged && OnChangedWidth) OnChangedWidth(this, Requested);
  if (!WidthChanged && OnChangedHeight) OnChangedHeight(this, Requested);
  // OnResizeParent gets the requested size for the changed dimension and the current size for the
  // other. When it is set, the parent is not asked to arrange.
  if (OnResizeParent) {
    OnResizeParent(this, GetLeft(), GetTop(), WidthChanged ? Requested : GetWidth(),
                   WidthChanged ? GetHeight() : Requested);
    return;
  }
  if (auto* P = dynamic_cast<TXcCustomArrangePanel*>(GetParent())) P->ArrangeIfAuto();
}

bool TXcPanel::ReadStoredText(const String& Name, const String& Value)
{
  if (Name != "HotColor") return false;
  TColor Color = 0;
  // Colour identifiers are tried first. Otherwise only a whole decimal integer is used: "255" sets
  // 255, while "12ab" or an empty value changes nothing. The name is taken as handled either way.
  if (IdentToColor(Value, Color)) {
    GetHotTrackOptions()->SetColor(Color);
    return true;
  }
  char* End = nullptr;
  const long long N = std::strtoll(Value.c_str(), &End, 10);
  if (!Value.empty() && End && *End == '\0') GetHotTrackOptions()->SetColor(static_cast<TColor>(N));
  return true;
}
