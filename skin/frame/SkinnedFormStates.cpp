// TskSkinnedForm: the window states of a skinned form (maximise, minimise, restore done by moving
// and sizing the window, never by the window system's own states), where a minimised form goes,
// the placement of the first show, the one-pixel frame recalculation, the magnetic snapping to the
// work-area edges and the dragging of a client-drawn frame.
#include <algorithm>

#include "skin/controls/SkinStatusBar.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/frame/SkinFormLookup.h"
#include "skin/frame/SkinLayerBorder.h"
#include "skin/frame/SkinnedForm.h"

namespace {

// Answers null for a form whose window handle isn't allocated yet, instead of asking the form for
// one.
HWND HandleOf(TForm* Form) { return Form->HandleAllocated() ? Form->GetHandle() : nullptr; }

// Area centred in R for a W x H window (each halving truncates toward zero).
TPoint CentreIn(const TRect& R, int W, int H)
{
  // Example: R = (100, 0, 900, 600), W = 301, H = 200 gives left 100 + 400 - 150 = 350 and top 0 +
  // 300 - 100 = 200.
  return TPoint{R.left + RectWidth(R) / 2 - W / 2, R.top + RectHeight(R) / 2 - H / 2};
}

} // namespace

// Stores the new state, then runs the matching move-and-size routine. Setting the state the form
// already has does nothing.
void TskSkinnedForm::SetSkinWindowState(TWindowState Value)
{
  if (Value == FSkinWindowState)
    return;
  // The previous state is kept for the roll-up check under wsNormal.
  const TWindowState old = FSkinWindowState;
  const bool mainForm = Application && Application->GetMainForm() == FOwnerForm;
  // When the main form is minimised, FSkinWindowState is left as it was. MinimizeWindow still runs
  // and minimises the whole application instead.
  if (!(Value == wsMinimized && mainForm))
    FSkinWindowState = Value;
  switch (Value) {
  case wsNormal:
    // A form rolled up while maximised comes down with its restore.
    if (old == wsMaximized && FRollUpState && !FRollUpBeforeMaximize)
      SetRollUpState(false);
    FRollUpBeforeMaximize = false;
    RestoreWindow();
    break;
  case wsMinimized: MinimizeWindow(); break;
  case wsMaximized:
    // Records whether the form was already rolled up before maximising. The wsNormal case then
    // unrolls only a form that was rolled up while maximised.
    FRollUpBeforeMaximize = FRollUpState;
    MaximizeWindow();
    break;
  }
}

// The main form, or a form drawn in its client area, minimises the whole application. Any other
// form shrinks to its effective minimum size at a free slot from FindMinimizedPosition, with its
// bounds saved for RestoreWindow.
void TskSkinnedForm::MinimizeWindow()
{
  const bool mainForm = Application && Application->GetMainForm() == FOwnerForm;
  if (mainForm || !FSupportNCArea) {
    if (Application)
      Application->Minimize();
  } else {
    // Bounds are saved only if none are saved yet. A maximised form that is minimised therefore
    // keeps its pre-maximise bounds, and RestoreWindow puts those back.
    if (IsNullRect(FSavedBounds))
      FSavedBounds = FOwnerForm->GetBoundsRect();
    const TPoint p = FindMinimizedPosition();
    FOwnerForm->SetBounds(p.x, p.y, GetEffectiveMinWidth(), GetEffectiveMinHeight());
    UpdateObjectStates();
    SendNCPaint();
    // The MDI main form gets the same notice that RestoreWindow sends.
    if (IsMDIChild() && Application->GetMainForm() && Application->GetMainForm()->HandleAllocated())
      SendMessageA(Application->GetMainForm()->GetHandle(), MDIChildRestoredMessage, 0, 0);
  }
  if (OnMinimize)
    OnMinimize(this);
}

// Slots are laid out in rows from the bottom-left corner: each step moves right by one minimum
// width, and a row that would overflow wraps to the left edge one minimum height higher. Example:
// an area 1000 wide with minimum width 200 offers x = 0, 200, 400, 600, 800. The next step, 1000,
// gives 1200 > 1000, so it wraps to x = 0 and y goes up by the height. If the rows pass the top,
// the bottom-left slot is returned even if taken.
TPoint TskSkinnedForm::FindMinimizedPosition()
{
  // The slots are one minimised frame apart; a frame without width or height still steps by a
  // pixel, so that a full row always moves on to the next.
  const int m = std::max(1, GetEffectiveMinWidth());
  const int h = GetEffectiveMinHeight();
  const int n = std::max(1, h);
  // A slot is taken only when another visible form with a skinned frame is minimised exactly at
  // that top-left corner. Unskinned forms never block a slot.
  auto taken = [this](TForm* Other, int X, int Y) {
    if (Other == FOwnerForm || !Other->GetVisible())
      return false;
    TskSkinnedForm* frame = GetSkinnedForm(Other);
    return frame && frame->GetSkinWindowState() == wsMinimized && Other->GetLeft() == X && Other->GetTop() == Y;
  };
  // MDI children are placed in the main form's free client rectangle, taken with its origin at
  // 0,0.
  if (IsMDIChild()) {
    TForm* main = Application ? Application->GetMainForm() : nullptr;
    const TRect free = GetMainFormFreeClientRect();
    const int A = RectWidth(free), B = RectHeight(free);
    int x = 0, y = B - h;
    // Without a main form, the first slot is always free.
    auto isFree = [&] {
      if (!main)
        return true;
      for (int i = 0; i < main->GetMDIChildCount(); ++i)
        if (taken(main->GetMDIChildren(i), x, y))
          return false;
      return true;
    };
    while (!isFree()) {
      x += m;
      if (x + m > A) {
        x = 0;
        y -= n;
      }
      if (y < 0)
        return TPoint{0, B - h};
    }
    return TPoint{x, y};
  }
  // A screen-sized rectangle is the starting value that GetMonitorArea overwrites for the form's
  // monitor.
  TRect area = Rect(0, 0, Screen ? Screen->GetWidth() : 0, Screen ? Screen->GetHeight() : 0);
  GetMonitorArea(HandleOf(FOwnerForm), true, area);
  TForm* main = Application ? Application->GetMainForm() : nullptr;
  int x = area.left, y = area.bottom - h;
  auto isFree = [&] {
    for (int i = 0; Screen && i < Screen->GetFormCount(); ++i) {
      TForm* other = Screen->GetForms(i);
      // The main form's own position never blocks a slot.
      if (other != main && taken(other, x, y))
        return false;
    }
    return true;
  };
  while (!isFree()) {
    x += m;
    if (x + m > area.right) {
      x = area.left;
      y -= n;
    }
    if (y < area.top)
      return TPoint{area.left, area.bottom - h};
  }
  return TPoint{x, y};
}

void TskSkinnedForm::MaximizeWindow()
{
  // As in MinimizeWindow, existing saved bounds are kept, so maximising a minimised form still
  // restores to its original size.
  if (IsNullRect(FSavedBounds))
    FSavedBounds = FOwnerForm->GetBoundsRect();
  const SIZE before{FOwnerForm->GetWidth(), FOwnerForm->GetHeight()};
  TRect target{};
  if (IsMDIChild()) {
    // A maximised MDI child stops hover tracking and drops its active object. RestoreWindow
    // enables the timer again.
    FMouseTimer->SetEnabled(false);
    FActiveObject = -1;
    const TRect free = GetMainFormFreeClientRect();
    target = Rect(0, 0, RectWidth(free), RectHeight(free));
  } else {
    target = Rect(0, 0, Screen ? Screen->GetWidth() : 0, Screen ? Screen->GetHeight() : 0);
    GetMonitorArea(HandleOf(FOwnerForm), !MaximizeOnFullScreen, target);
    if (!MaximizeOnFullScreen) {
      TRect monitor = target;
      GetMonitorArea(HandleOf(FOwnerForm), false, monitor);
      TRect screen{};
      GetDesktopWorkArea(false, screen);
      // An auto-hidden taskbar keeps its one-pixel edge reachable.
      if (RectWidth(monitor) == RectWidth(target) && RectHeight(monitor) == RectHeight(target) && monitor == screen)
        InflateRect(&target, -1, -1);
    }
  }
  FOwnerForm->SetBounds(target.left, target.top, RectWidth(target), RectHeight(target));
  // SetBounds with an unchanged size causes no resize, so the frame is not laid out again.
  // RecalcFrame forces that, for example for a form that already had the work-area size.
  if (FOwnerForm->GetWidth() == before.cx && FOwnerForm->GetHeight() == before.cy)
    RecalcFrame();
  UpdateObjectStates();
  SendNCPaint();
  if (IsMDIChild() && Application->GetMainForm() && Application->GetMainForm()->HandleAllocated())
    SendMessageA(Application->GetMainForm()->GetHandle(), MDIChildMaximizedMessage, 0, 0);
  // The status bar's size grip is off while maximised, and RestoreWindow turns it back on.
  if (FStatusBar && FStatusBar->GetSizeGrip())
    FStatusBar->SetGripEnabled(false);
  if (OnMaximize)
    OnMaximize(this);
}

// In both branches the saved bounds are cleared at the end, so the next minimise or maximise saves
// the bounds current at that time.
void TskSkinnedForm::RestoreWindow()
{
  FMaxRollUpState = false;
  if (FSupportNCArea) {
    const SIZE before{FOwnerForm->GetWidth(), FOwnerForm->GetHeight()};
    if (FFirstShowPending) {
      // A form first shown maximised is placed on its first restore.
      FFirstShowPending = false;
      // Saved bounds are used if present, otherwise the current bounds. The size is kept and the
      // position is taken from GetMonitorPosition, so PositionInMonitor applies here too.
      const TRect saved = IsNullRect(FSavedBounds) ? FOwnerForm->GetBoundsRect() : FSavedBounds;
      const TPoint p = GetMonitorPosition(saved.left, saved.top, RectHeight(saved), RectWidth(saved));
      FOwnerForm->SetBounds(p.x, p.y, RectWidth(saved), RectHeight(saved));
    } else {
      if (FLayerBorder)
        FLayerBorder->UpdateBorder();
      if (!IsNullRect(FSavedBounds))
        FOwnerForm->SetBoundsRect(FSavedBounds);
    }
    // This re-enables the hover timer that MaximizeWindow turned off for MDI children.
    FMouseTimer->SetEnabled(true);
    if (FOwnerForm->GetWidth() == before.cx && FOwnerForm->GetHeight() == before.cy)
      RecalcFrame();
    UpdateObjectStates();
    SendNCPaint();
    FOwnerForm->Invalidate();
    if (IsMDIChild() && Application->GetMainForm() && Application->GetMainForm()->HandleAllocated())
      SendMessageA(Application->GetMainForm()->GetHandle(), MDIChildRestoredMessage, 0, 0);
    FSavedBounds = NullRect();
  } else {
    // A client-drawn form minimised through the application saved no bounds: it keeps its own.
    if (!IsNullRect(FSavedBounds))
      FOwnerForm->SetBoundsRect(FSavedBounds);
    FSavedBounds = NullRect();
    FMouseTimer->SetEnabled(true);
  }
  if (FStatusBar && FStatusBar->GetSizeGrip())
    FStatusBar->SetGripEnabled(true);
  if (OnRestore)
    OnRestore(this);
}

// The pending flag clears for sppDefault or for a normal form being placed. A form shown maximised
// or minimised keeps the flag, so RestoreWindow places it on its first restore.
void TskSkinnedForm::PositionOnFirstShow()
{
  if (!FFirstShowPending)
    return;
  if (PositionInMonitor == sppDefault) {
    FFirstShowPending = false;
    return;
  }
  if (FSkinWindowState != wsNormal)
    return;
  FFirstShowPending = false;
  const TPoint p = GetMonitorPosition(FOwnerForm->GetLeft(), FOwnerForm->GetTop(), FOwnerForm->GetHeight(),
                                      FOwnerForm->GetWidth());
  FOwnerForm->SetBounds(p.x, p.y, FOwnerForm->GetWidth(), FOwnerForm->GetHeight());
}

// sppDefault keeps the given corner. Any other choice centres a Width x Height window in the
// monitor area, with sppDesktopCenter passing true to GetMonitorArea.
TPoint TskSkinnedForm::GetMonitorPosition(int Left, int Top, int Height, int Width)
{
  if (PositionInMonitor == sppDefault)
    return TPoint{Left, Top};
  TRect area = Rect(0, 0, Screen ? Screen->GetWidth() : 0, Screen ? Screen->GetHeight() : 0);
  GetMonitorArea(HandleOf(FOwnerForm), PositionInMonitor == sppDesktopCenter, area);
  return CentreIn(area, Width, Height);
}

// Changes the width by one pixel and back, so the window system sees two real size changes and the
// frame is laid out again at the unchanged size. Example: w = 300, minimum 120 goes 299, then 300.
// w = 120 goes 121, then 120, because 119 < 120.
void TskSkinnedForm::RecalcFrame()
{
  const int w = FOwnerForm->GetWidth();
  const int step = w - 1 < GetEffectiveMinWidth() ? 1 : -1;
  FOwnerForm->SetWidth(w + step);
  FOwnerForm->SetWidth(w);
}

// The cursor position at the start of a move is the reference for how far the cursor has to travel
// to pull the form off a snapped edge.
void TskSkinnedForm::SetMagnetAnchor()
{
  TPoint cursor{};
  GetCursorPos(&cursor);
  FMagnetAnchor = cursor;
}

// Called on every size change and on live sizing, so the next move starts with no edge snapped.
void TskSkinnedForm::ClearMagnetSnaps() { FSnapLeft = FSnapTop = FSnapRight = FSnapBottom = false; }

// For each edge within MagneticSize pixels of the area: the first approach snaps the form and
// records the cursor as the anchor. While the edge stays near, the form holds there until the
// cursor has moved more than s from the anchor, then follows the cursor. Example with s = 10,
// area.left = 0: Left = 6 snaps to 0 with the anchor at 106. The cursor at 112 holds it at 0. The
// cursor at 120 gives 120 + 0 - 106 = 14, no longer near.
void TskSkinnedForm::MagnetPosition(int& Left, int& Top, int Height, int Width)
{
  const int s = MagneticSize;
  TRect area{};
  if (IsMDIChild()) {
    area = GetMainFormFreeClientRect();
    // The MDI client area is shifted by the main form's client origin into screen coordinates.
    if (TForm* main = Application->GetMainForm(); main && main->HandleAllocated()) {
      TPoint origin{0, 0};
      ClientToScreen(main->GetHandle(), &origin);
      OffsetRect(&area, origin.x, origin.y);
    }
  } else {
    area = Rect(0, 0, Screen ? Screen->GetWidth() : 0, Screen ? Screen->GetHeight() : 0);
    GetMonitorArea(HandleOf(FOwnerForm), true, area);
  }
  // With a layered border the outer rectangle snaps.
  int eL = 0, eT = 0, eR = 0, eB = 0;
  const bool border = FLayerBorder && FLayerBorder->Shown && FLayerBorder->HasExtents();
  if (border) {
    FLayerBorder->GetExtents(eL, eT, eR, eB);
    Left -= eL;
    Top -= eT;
    Width += eL + eR;
    Height += eT + eB;
  }
  TPoint cursor{};
  GetCursorPos(&cursor);
  // "Near" means a distance strictly below s in both directions, so s = 0 never snaps.
  auto near = [s](int A, int B) { return A - B < s && B - A < s; };

  const bool nearLeft = near(Left, area.left);
  if (nearLeft && !FSnapLeft) {
    Left = area.left;
    FMagnetAnchor.x = cursor.x;
  } else if (nearLeft && std::abs(cursor.x - FMagnetAnchor.x) > s) {
    Left = cursor.x + area.left - FMagnetAnchor.x;
  } else if (nearLeft) {
    Left = area.left;
  }
  FSnapLeft = nearLeft;

  const bool nearTop = near(Top, area.top);
  if (nearTop && !FSnapTop) {
    Top = area.top;
    FMagnetAnchor.y = cursor.y;
  } else if (nearTop && std::abs(cursor.y - FMagnetAnchor.y) > s) {
    Top = cursor.y + area.top - FMagnetAnchor.y;
  } else if (nearTop) {
    Top = area.top;
  }
  FSnapTop = nearTop;

  // The right edge is checked after the left. When both are near, the right-edge result decides
  // Left.
  const bool nearRight = near(Left + Width, area.right);
  if (nearRight && !FSnapRight) {
    Left = area.right - Width;
    FMagnetAnchor.x = cursor.x;
  } else if (nearRight && std::abs(cursor.x - FMagnetAnchor.x) > s) {
    Left = cursor.x + area.right - Width - FMagnetAnchor.x;
  } else if (nearRight) {
    Left = area.right - Width;
  }
  FSnapRight = nearRight;

  const bool nearBottom = near(Top + Height, area.bottom);
  if (nearBottom && !FSnapBottom) {
    Top = area.bottom - Height;
    FMagnetAnchor.y = cursor.y;
  } else if (nearBottom && std::abs(cursor.y - FMagnetAnchor.y) > s) {
    Top = cursor.y + area.bottom - Height - FMagnetAnchor.y;
  } else if (nearBottom) {
    Top = area.bottom - Height;
  }
  FSnapBottom = nearBottom;

  // Back to the form's own position, also when the right or bottom edge snapped: the outer
  // rectangle always starts the border's extent before the form.
  if (border) {
    Left += eL;
    Top += eT;
  }
}

// Client coordinates are turned into screen coordinates. The same point is both the drag reference
// and the magnet anchor.
void TskSkinnedForm::DragStart(int X, int Y)
{
  FDragging = true;
  TPoint p{X, Y};
  if (FOwnerForm->HandleAllocated())
    ClientToScreen(FOwnerForm->GetHandle(), &p);
  FDragStart = p;
  FMagnetAnchor = p;
}

void TskSkinnedForm::DragMove()
{
  if (!FDragging)
    return;
  TPoint cursor{};
  GetCursorPos(&cursor);
  // A message without cursor motion leaves the form in place.
  if (cursor.x == FDragStart.x && cursor.y == FDragStart.y)
    return;
  int left = FOwnerForm->GetLeft() + cursor.x - FDragStart.x;
  int top = FOwnerForm->GetTop() + cursor.y - FDragStart.y;
  if (Magnetic)
    MagnetPosition(left, top, FOwnerForm->GetHeight(), FOwnerForm->GetWidth());
  FOwnerForm->SetBounds(left, top, FOwnerForm->GetWidth(), FOwnerForm->GetHeight());
  FDragStart = cursor;
}

// Ends the drag begun by DragStart.
void TskSkinnedForm::DragStop() { FDragging = false; }
