// Geometry of windows: positions and sizes, the z-order, showing and hiding, minimising and
// maximising, coordinates, finding the window at a point, enabling.
#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Thread.h"
#include "platform/win/WinInternal.h"

namespace QvWin {
namespace {

// Left and top edge that ChangeState gives a minimised top-level window when no MinPosition is
// set; the size comes from SM_CXMINIMIZED and SM_CYMINIMIZED.
constexpr int kIconicPos = -32000;

// The test is half-open: the left and top edges are inside, the right and bottom edges are not.
// For {0,0,10,10}, the point (9,9) is inside and (10,5) is not, so two rects that touch never both
// hold one point.
bool RectContains(const RECT& R, POINT P) { return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom; }

// Whether the window's own area (rect and region) holds the screen point.
bool WindowHolds(const TWnd* W, POINT Screen)
{
  RECT R = ScreenWindowRect(W);
  if (!RectContains(R, Screen)) return false;
  // Region coordinates are relative to the window's top-left corner, so the screen point is
  // shifted first. For a window at (100,50), the point (110,60) is tested as (10,10) against the
  // region.
  if (W->HasRegion && !W->Region.Contains(Screen.x - R.left, Screen.y - R.top)) return false;
  return true;
}

// Only the window's own WS_DISABLED bit counts here; a disabled parent does not make this test
// fail for its children.
bool Enabled(const TWnd* W) { return (W->Style & WS_DISABLED) == 0; }

// Works on the desktop's child list, where a lower index is higher in z-order. Each owned window
// that sits below W is moved to the slot directly above W, and owned windows already above W are
// left where they are.
void OwnedAbove(TWnd* W)
{
  // Owned windows stay above their owner: move them, in their order, right above it.
  TWnd* D = Desktop();
  // The owned windows are collected first because the loop below erases from and inserts into
  // D->Children, and a range-for over that list would be invalidated.
  std::vector<TWnd*> Owned;
  for (TWnd* T : D->Children)
    if (T->Owner == W) Owned.push_back(T);
  if (Owned.empty()) return;
  for (auto It = Owned.rbegin(); It != Owned.rend(); ++It) {
    TWnd* O = *It;
    auto& C = D->Children;
    auto Pos = std::find(C.begin(), C.end(), O);
    auto OwnerPos = std::find(C.begin(), C.end(), W);
    if (Pos == C.end() || OwnerPos == C.end()) continue;
    // A lower index is higher in z-order, so an owned window found before its owner needs no move.
    if (Pos < OwnerPos) continue;  // already above
    C.erase(Pos);
    // O is inserted at the owner's index, which puts it directly above the owner; children [X, W,
    // O] become [X, O, W].
    OwnerPos = std::find(C.begin(), C.end(), W);
    // A non-topmost owned window cannot go above the topmost group.
    C.insert(OwnerPos, O);
  }
  // Each moved window then pulls its own owned windows above itself, one ownership level per
  // recursive call.
  for (TWnd* O : Owned) OwnedAbove(O);
}

// Moves W within its parent's child list according to a SetWindowPos insert-after value. HWND_TOP,
// HWND_TOPMOST and HWND_NOTOPMOST go through LinkAt, HWND_BOTTOM goes to the end, and a sibling
// handle puts W just after that sibling. The topmost style is changed only for top-level windows.
void Restack(TWnd* W, HWND InsertAfter)
{
  TWnd* P = W->Parent;
  if (P == nullptr) return;
  auto& C = P->Children;
  // Only children of a desktop that is not message-only have a topmost group. For other parents,
  // HWND_TOPMOST and HWND_NOTOPMOST act like HWND_TOP.
  bool TopLevel = P->IsDesktop && !P->MessageOnly;
  if (TopLevel) {
    // The style is set before W is relinked because LinkAt reads WS_EX_TOPMOST to choose between
    // the front of the list and the first slot after the topmost group.
    if (InsertAfter == HWND_TOPMOST) W->ExStyle |= WS_EX_TOPMOST;
    else if (InsertAfter == HWND_NOTOPMOST) W->ExStyle &= ~WS_EX_TOPMOST;
  }
  TWnd* After = nullptr;
  bool Bottom = InsertAfter == HWND_BOTTOM;
  if (InsertAfter != HWND_TOP && InsertAfter != HWND_TOPMOST && InsertAfter != HWND_NOTOPMOST && !Bottom) {
    After = LookupLive(InsertAfter);
    // An unknown handle, a non-sibling or W itself leaves the order unchanged. The return comes
    // before the erase, so W keeps its place.
    if (After == nullptr || After->Parent != P || After == W) return;
  }
  C.erase(std::find(C.begin(), C.end(), W));
  if (Bottom) {
    if (TopLevel) W->ExStyle &= ~WS_EX_TOPMOST;
    // Going to the bottom also drops the topmost state, so the last entry is never a topmost
    // window below normal ones.
    C.push_back(W);
  } else if (After != nullptr) {
    // One past the sibling's index is the slot just below it in z-order.
    C.insert(std::find(C.begin(), C.end(), After) + 1, W);
    if (TopLevel) {
      // A window placed among the topmost ones becomes one of them only by HWND_TOPMOST; a
      // topmost window placed after a normal one loses its topmost state.
      bool AfterTop = (After->ExStyle & WS_EX_TOPMOST) != 0;
      if (!AfterTop) W->ExStyle &= ~WS_EX_TOPMOST;
      else if (!(W->ExStyle & WS_EX_TOPMOST)) {
        C.erase(std::find(C.begin(), C.end(), W));
        // A normal W that landed among topmost windows is taken out again. LinkAt then places it
        // first in the normal group, just below the last topmost window.
        LinkAt(P, W, nullptr, true);
      }
    }
  } else {
    // HWND_TOP, HWND_TOPMOST and HWND_NOTOPMOST all arrive here. For a top-level W, LinkAt puts a
    // topmost window at the front and any other window first after the topmost run.
    LinkAt(P, W, nullptr, true);
  }
  // After W moves, its owned windows are pulled back above it.
  if (TopLevel) OwnedAbove(W);
}

// Uses the monitor nearest to the window. Returns that monitor's work area and, if asked, writes
// the monitor's full rect through MonitorRect.
RECT WorkAreaFor(const TWnd* W, RECT* MonitorRect)
{
  HMONITOR M = MonitorFromWindow(W->Handle, MONITOR_DEFAULTTONEAREST);
  MONITORINFO Info;
  GetMonitorInfoA(M, &Info);
  if (MonitorRect != nullptr) *MonitorRect = Info.rcMonitor;
  return Info.rcWork;
}

// Returns the width of one frame edge for the given style. A thick frame takes precedence over a
// dialog frame, which takes precedence over a thin border, so WS_THICKFRAME|WS_BORDER gives
// SM_CXFRAME. The horizontal metric serves both axes.
int FrameSize(DWORD Style, DWORD ExStyle)
{
  if (Style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((Style & WS_DLGFRAME) || (ExStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (Style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

}  // namespace

// W->Window is stored relative to the parent's client area, and a desktop child's rect is taken as
// screen coordinates. Adding the parent's client origin gives a screen position.
POINT WindowOrigin(const TWnd* W)
{
  POINT P{W->Window.left, W->Window.top};
  if (W->Parent != nullptr && !W->Parent->IsDesktop) {
    // The recursion adds each ancestor's client offset. A parent whose client origin is at
    // (200,150) and a child with Window.left/top of (10,20) give (210,170).
    POINT O = ClientOrigin(W->Parent);
    P.x += O.x;
    P.y += O.y;
  }
  return P;
}

// W->Client is kept in the same parent-relative frame as W->Window, not relative to W's own
// window, so its left/top are offset the same way.
POINT ClientOrigin(const TWnd* W)
{
  // The desktop's client origin is the screen origin, and that ends the recursion.
  if (W->IsDesktop) return POINT{0, 0};
  POINT P{W->Client.left, W->Client.top};
  if (W->Parent != nullptr && !W->Parent->IsDesktop) {
    POINT O = ClientOrigin(W->Parent);
    P.x += O.x;
    P.y += O.y;
  }
  return P;
}

RECT ScreenWindowRect(const TWnd* W)
{
  if (W->IsDesktop) {
    // The desktop spans the primary screen's size, taken from the system metrics.
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  POINT O = WindowOrigin(W);
  // Position comes from WindowOrigin, while the width and height come from the stored rect
  // unchanged.
  return RECT{O.x, O.y, O.x + (W->Window.right - W->Window.left), O.y + (W->Window.bottom - W->Window.top)};
}

RECT ScreenClientRect(const TWnd* W)
{
  // The desktop has no frame, so its client rect equals its window rect.
  if (W->IsDesktop) return ScreenWindowRect(W);
  POINT O = ClientOrigin(W);
  return RECT{O.x, O.y, O.x + (W->Client.right - W->Client.left), O.y + (W->Client.bottom - W->Client.top)};
}

// Climbs to the ancestor whose parent is the desktop, or whose parent is null. A desktop child
// returns itself.
TWnd* TopLevelOf(TWnd* W)
{
  while (W->Parent != nullptr && !W->Parent->IsDesktop) W = W->Parent;
  return W;
}

bool IsReallyVisible(const TWnd* W)
{
  // W is visible only if it and every ancestor below the desktop carry WS_VISIBLE; the desktop's
  // own bit is never read.
  for (const TWnd* X = W; X != nullptr && !X->IsDesktop; X = X->Parent)
    if ((X->Style & WS_VISIBLE) == 0) return false;
  return true;
}

bool IsDescendant(const TWnd* Ancestor, const TWnd* W)
{
  if (W == nullptr) return false;
  // The walk starts at W's parent, so a window is never its own descendant.
  for (const TWnd* X = W->Parent; X != nullptr; X = X->Parent)
    if (X == Ancestor) return true;
  return false;
}

void Unlink(TWnd* W)
{
  if (W->Parent == nullptr) return;
  auto& C = W->Parent->Children;
  // Removes every occurrence of W and clears Parent. An unlinked W is left as is, and Owner is not
  // touched.
  C.erase(std::remove(C.begin(), C.end(), W), C.end());
  W->Parent = nullptr;
}

// Inserts W into Parent's children. If InsertAfter is found, W goes just after it. Otherwise, a
// non-top-level list puts W at the front or back by Top. A top-level list ignores Top and uses W's
// topmost bit.
void LinkAt(TWnd* Parent, TWnd* W, TWnd* InsertAfter, bool Top)
{
  W->Parent = Parent;
  auto& C = Parent->Children;
  if (InsertAfter != nullptr) {
    auto It = std::find(C.begin(), C.end(), InsertAfter);
    // An InsertAfter that is not in the list puts W at the end, which is the bottom of the
    // z-order.
    C.insert(It == C.end() ? C.end() : It + 1, W);
    return;
  }
  bool TopLevel = Parent->IsDesktop && !Parent->MessageOnly;
  if (!TopLevel) {
    if (Top) C.insert(C.begin(), W);
    else C.push_back(W);
    return;
  }
  if (W->ExStyle & WS_EX_TOPMOST) {
    C.insert(C.begin(), W);
    return;
  }
  auto It = C.begin();
  while (It != C.end() && ((*It)->ExStyle & WS_EX_TOPMOST)) ++It;
  C.insert(It, W);
}

// Recursive descent. Returns nullptr when the point lies outside Root (the desktop is never
// outside). Returns Root when the point is in Root's non-client part or no qualifying child holds
// it. Otherwise returns the deepest child found, searching the top of the z-order first.
TWnd* ChildAt(TWnd* Root, POINT Screen, bool SkipDisabled, bool SkipTransparent)
{
  if (!Root->IsDesktop && !WindowHolds(Root, Screen)) return nullptr;
  // A point in the frame or caption belongs to Root itself, so its children are not searched.
  if (!RectContains(ScreenClientRect(Root), Screen)) return Root;
  for (TWnd* C : Root->Children) {
    if ((C->Style & WS_VISIBLE) == 0) continue;
    if (SkipDisabled && !Enabled(C)) continue;
    if (SkipTransparent && (C->ExStyle & WS_EX_TRANSPARENT)) continue;
    if (!WindowHolds(C, Screen)) continue;
    // C was just checked to hold the point, so the recursive call returns C or one of its
    // descendants.
    TWnd* R = ChildAt(C, Screen, SkipDisabled, SkipTransparent);
    if (R != nullptr) return R;
  }
  return Root;
}

TWnd* TopLevelAt(POINT Screen, TWnd* Below)
{
  // When Below is given, the search starts with the window after it. If Below is not a top-level
  // window, nothing is returned.
  bool Started = Below == nullptr;
  for (TWnd* T : Desktop()->Children) {
    if (!Started) {
      if (T == Below) Started = true;
      continue;
    }
    if ((T->Style & WS_VISIBLE) == 0 || (T->Style & WS_MINIMIZE)) continue;
    // Both bits are needed to let the point through. WS_EX_TRANSPARENT alone does not skip the
    // window here.
    if ((T->ExStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT)) continue;
    if (!WindowHolds(T, Screen)) continue;
    return T;
  }
  return nullptr;
}

namespace {

// The window that takes mouse input at a point below W (W holds the point), or nullptr when
// every candidate answers HTTRANSPARENT.
TWnd* SearchHit(TWnd* W, POINT P, LRESULT& Hit, bool SendHitTest)
{
  // Children are searched only when the point is in W's client area; a point in W's frame goes
  // straight to W.
  if (RectContains(ScreenClientRect(W), P)) {
    // Handles are copied because the WM_NCHITTEST sent in the recursion runs window code that may
    // create, destroy or restack children. Each handle is re-checked with LookupLive.
    std::vector<HWND> Kids;
    for (TWnd* C : W->Children) Kids.push_back(C->Handle);
    for (HWND K : Kids) {
      TWnd* C = LookupLive(K);
      if (C == nullptr || (C->Style & WS_VISIBLE) == 0 || !Enabled(C) || !WindowHolds(C, P)) continue;
      TWnd* R = SearchHit(C, P, Hit, SendHitTest);
      if (R != nullptr) return R;
    }
  }
  // Without hit-test sending, or for a window of another thread, no message is sent and W counts
  // as a client hit.
  if (!SendHitTest || W->ThreadId != GetCurrentThreadId()) {
    Hit = HTCLIENT;
    return W;
  }
  HWND H = W->Handle;
  // The point is packed as two 16-bit screen coordinates. A negative x such as -5 is stored as the
  // bit pattern 0xFFFB and reads back as -5 once sign-extended.
  Hit = SendMessageA(H, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(P.x), static_cast<WORD>(P.y)));
  // The handler may have destroyed W; in that case no window is returned.
  if (LookupLive(H) == nullptr) return nullptr;
  // HTTRANSPARENT makes the caller try what lies below: the next sibling in the parent's loop, or,
  // at top level, the next top-level window in HitWindow.
  if (Hit == HTTRANSPARENT) return nullptr;
  return W;
}

}  // namespace

// The window under a screen point as mouse input finds it, with its hit-test code.
TWnd* HitWindow(POINT P, LRESULT& Hit, bool SendHitTest, TWnd* StartTop)
{
  // Each round takes the top-level window under P (StartTop in the first round if given) and
  // searches it. If every candidate answers HTTRANSPARENT, the search resumes below that window.
  // Returns nullptr when nothing remains.
  TWnd* Below = nullptr;
  for (;;) {
    TWnd* T = StartTop != nullptr ? StartTop : TopLevelAt(P, Below);
    // StartTop is used for the first round only. Later rounds ask TopLevelAt for the window below
    // the one last tried.
    StartTop = nullptr;
    if (T == nullptr) return nullptr;
    if (!Enabled(T)) {
      // A disabled top-level window takes the hit as HTERROR, and its children are not searched.
      Hit = HTERROR;
      return T;
    }
    TWnd* R = SearchHit(T, P, Hit, SendHitTest);
    if (R != nullptr) return R;
    Below = T;
  }
}

RECT CalcClient(TWnd* W, const RECT& WindowRect, bool Changed, WINDOWPOS* Pos)
{
  HWND H = W->Handle;
  // Without Changed, the plain RECT form of WM_NCCALCSIZE is used. The handler turns the window
  // rect into a client rect in the same coordinate frame.
  if (!Changed) {
    RECT R = WindowRect;
    SendMessageA(H, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&R));
    return R;
  }
  NCCALCSIZE_PARAMS P;
  P.rgrc[0] = WindowRect;
  // The old window and client rects come from W's stored state, so this must run before SetPos
  // stores the new rects. The result is rgrc[0] after the handler has run.
  P.rgrc[1] = W->Window;
  P.rgrc[2] = W->Client;
  P.lppos = Pos;
  SendMessageA(H, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&P));
  return P.rgrc[0];
}

void GetMinMax(TWnd* W, MINMAXINFO& Info)
{
  RECT MonitorRect{};
  RECT Work = WorkAreaFor(W, &MonitorRect);
  int F = FrameSize(W->Style, W->ExStyle);
  // The maximised size is the work area plus one frame on each side, so the frame falls just
  // outside the work area. With a work area of {0,0,1920,1040}, a monitor of {0,0,1920,1080} and
  // F=4, ptMaxSize is (1928,1048) and ptMaxPosition is (-4,-4), relative to the monitor.
  Info.ptMaxSize = POINT{(Work.right - Work.left) + 2 * F, (Work.bottom - Work.top) + 2 * F};
  Info.ptMaxPosition = POINT{Work.left - MonitorRect.left - F, Work.top - MonitorRect.top - F};
  Info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  Info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  // The window may change any field. The handler can also destroy the window, so the caller must
  // look it up again.
  SendMessageA(W->Handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Info));
}

// Does the work of SetWindowPos. It normalises the request, sends WM_WINDOWPOSCHANGING, gets the
// client rect via WM_NCCALCSIZE, stores the rects, then restacks, changes visibility, notifies,
// sends WM_WINDOWPOSCHANGED and activates. After every sent message, W is fetched again by handle.
void SetPos(TWnd* W, HWND InsertAfter, int X, int Y, int Cx, int Cy, UINT Flags)
{
  HWND H = W->Handle;
  bool TopLevel = W->IsTopLevel();
  // Child windows have no topmost group, so those values mean the top of the siblings.
  if (!TopLevel && (InsertAfter == HWND_TOPMOST || InsertAfter == HWND_NOTOPMOST)) InsertAfter = HWND_TOP;
  if (Cx < 0) Cx = 0;
  if (Cy < 0) Cy = 0;
  bool Visible = (W->Style & WS_VISIBLE) != 0;
  // A show of a shown window, or a hide of a hidden one, is dropped, so no visibility change is
  // reported.
  if ((Flags & SWP_SHOWWINDOW) && Visible) Flags &= ~SWP_SHOWWINDOW;
  if ((Flags & SWP_HIDEWINDOW) && !Visible) Flags &= ~SWP_HIDEWINDOW;
  // Inserting a window after itself counts as no z-order change.
  if (!(Flags & SWP_NOZORDER) && InsertAfter == H) Flags |= SWP_NOZORDER;

  WINDOWPOS Wp;
  Wp.hwnd = H;
  Wp.hwndInsertAfter = InsertAfter;
  // Under SWP_NOMOVE or SWP_NOSIZE, the WINDOWPOS carries the current values, so the handler sees
  // the real geometry.
  Wp.x = (Flags & SWP_NOMOVE) ? W->Window.left : X;
  Wp.y = (Flags & SWP_NOMOVE) ? W->Window.top : Y;
  Wp.cx = (Flags & SWP_NOSIZE) ? W->Window.right - W->Window.left : Cx;
  Wp.cy = (Flags & SWP_NOSIZE) ? W->Window.bottom - W->Window.top : Cy;
  Wp.flags = Flags;
  if (!(Flags & SWP_NOSENDCHANGING)) {
    // The window (through its current procedure, a subclass included) sees the request as
    // the caller made it and may change it: a position or size it changes is applied, one it
    // forbids by adding SWP_NOMOVE / SWP_NOSIZE is not.
    const WINDOWPOS Sent = Wp;
    SendMessageA(H, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&Wp));
    if ((W = LookupLive(H)) == nullptr) return;
    UINT Asked = Wp.flags;
    bool Moved = Wp.x != Sent.x || Wp.y != Sent.y;
    bool Sized = Wp.cx != Sent.cx || Wp.cy != Sent.cy;
    Flags = Asked & ~(SWP_NOMOVE | SWP_NOSIZE);
    // Suppose the caller passed SWP_NOMOVE and the handler kept it but changed x from 100 to 120.
    // Then Moved is true and the sent flags had NOMOVE, so the flag is dropped and the move to 120
    // applies. A NOMOVE that the handler added stays.
    if ((Asked & SWP_NOMOVE) && (!Moved || !(Sent.flags & SWP_NOMOVE))) Flags |= SWP_NOMOVE;
    if ((Asked & SWP_NOSIZE) && (!Sized || !(Sent.flags & SWP_NOSIZE))) Flags |= SWP_NOSIZE;
    // For a move or size that stays suppressed, the current values replace whatever the handler
    // wrote.
    if (Flags & SWP_NOMOVE) {
      Wp.x = W->Window.left;
      Wp.y = W->Window.top;
    }
    if (Flags & SWP_NOSIZE) {
      Wp.cx = W->Window.right - W->Window.left;
      Wp.cy = W->Window.bottom - W->Window.top;
    }
    // The handler may also change the insert-after window, and Restack uses its choice.
    InsertAfter = Wp.hwndInsertAfter;
  }
  if (Wp.cx < 0) Wp.cx = 0;
  if (Wp.cy < 0) Wp.cy = 0;
  // What does not change is not a move or a size.
  if (Wp.x == W->Window.left && Wp.y == W->Window.top) Flags |= SWP_NOMOVE;
  if (Wp.cx == W->Window.right - W->Window.left && Wp.cy == W->Window.bottom - W->Window.top) Flags |= SWP_NOSIZE;
  RECT NewWindow{Wp.x, Wp.y, Wp.x + Wp.cx, Wp.y + Wp.cy};
  RECT OldWindow = W->Window;
  RECT OldClient = W->Client;
  RECT NewClient = OldClient;
  // The client rect is recomputed on a size change or a frame change. A pure move shifts the
  // stored client rect by the same delta: moving the window from (10,10) to (30,15) shifts the
  // client rect by (20,5).
  if (!(Flags & SWP_NOSIZE) || (Flags & SWP_FRAMECHANGED)) {
    Wp.flags = Flags;
    NewClient = CalcClient(W, NewWindow, true, &Wp);
    // A WM_NCCALCSIZE handler may destroy the window.
    if ((W = LookupLive(H)) == nullptr) return;
  } else if (!(Flags & SWP_NOMOVE)) {
    OffsetRect(&NewClient, NewWindow.left - OldWindow.left, NewWindow.top - OldWindow.top);
  }
  // The rects are stored only now, so CalcClient saw the old ones.
  W->Window = NewWindow;
  W->Client = NewClient;
  if (!(Flags & SWP_NOZORDER)) Restack(W, InsertAfter);
  if (Flags & SWP_SHOWWINDOW) W->Style |= WS_VISIBLE;
  if (Flags & SWP_HIDEWINDOW) W->Style &= ~WS_VISIBLE;

  // WindowMoved receives the old rects and the final flags. WindowGone runs after it so that focus
  // and activation leave a window that was just hidden.
  WindowMoved(W, OldWindow, OldClient, Flags);
  if (Flags & SWP_HIDEWINDOW) WindowGone(W, false);
  if ((W = LookupLive(H)) == nullptr) return;

  // WM_WINDOWPOSCHANGED reports the stored geometry, which is what was actually applied.
  Wp.x = W->Window.left;
  Wp.y = W->Window.top;
  Wp.cx = W->Window.right - W->Window.left;
  Wp.cy = W->Window.bottom - W->Window.top;
  Wp.hwndInsertAfter = InsertAfter;
  Wp.flags = Flags;
  SendMessageA(H, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&Wp));
  if ((W = LookupLive(H)) == nullptr) return;

  // Without SWP_NOACTIVATE a shown top-level window is activated, as Windows does.
  if (TopLevel && (W->Style & WS_VISIBLE) && !(W->Style & WS_MINIMIZE) && !(Flags & SWP_NOACTIVATE) &&
      !(W->ExStyle & WS_EX_NOACTIVATE)) {
    // A window that is already active is not activated a second time.
    if (ActiveWindowRef() != H) ActivateWindow(W, WA_ACTIVE);
  }
}

// A window was hidden, destroyed or disabled: activation and focus leave it.
void WindowGone(TWnd* W, bool Destroying)
{
  // If focus is in W's subtree, a child W passes focus to its parent. A top-level W clears focus
  // only when destroying. Then, if W is the active top-level window, activation passes to its
  // owner or to the next eligible window in z-order. If there is none, ActivateWindow receives
  // nullptr.
  HWND H = W->Handle;
  TWnd* Focus = LookupLive(FocusWindowRef());
  if (Focus != nullptr && (Focus == W || IsDescendant(W, Focus))) {
    if (W->IsChild()) {
      SetFocus(W->Parent->Handle);
    } else if (Destroying) {
      SetFocus(nullptr);
    }
  }
  // SetFocus sends messages that may destroy W.
  if ((W = LookupLive(H)) == nullptr) return;
  if (W->IsTopLevel() && ActiveWindowRef() == H) {
    // The owner takes over, else the next window in z-order that can be active.
    TWnd* Next = nullptr;
    if (W->Owner != nullptr && (W->Owner->Style & WS_VISIBLE) && !(W->Owner->Style & WS_DISABLED) &&
        !(W->Owner->Style & WS_MINIMIZE))
      Next = W->Owner;
    if (Next == nullptr)
      for (TWnd* T : Desktop()->Children)
        if (T != W && (T->Style & WS_VISIBLE) && !(T->Style & WS_DISABLED) && !(T->Style & WS_MINIMIZE) &&
            !(T->ExStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)) && !T->Destroying && T->ThreadId == W->ThreadId) {
          Next = T;
          break;
        }
    ActivateWindow(Next, WA_ACTIVE);
  }
}

}  // namespace QvWin

using namespace QvWin;

namespace {

TWnd* ValidW(HWND Wnd)
{
  TWnd* W = LookupLive(Wnd);
  // On failure the caller returns at once, leaving ERROR_INVALID_WINDOW_HANDLE as the last error.
  if (W == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return W;
}

// Minimises, maximises or restores; returns the flags for the final SetWindowPos.
void ChangeState(TWnd* W, int Cmd, RECT& NewRect, UINT& Flags, bool SaveNormal = true)
{
  // Only the style bits, NewRect and Flags change here; the window is not moved. The caller
  // applies NewRect with SetPos. The normal rect is saved only when leaving the normal state.
  HWND H = W->Handle;
  bool Min = (W->Style & WS_MINIMIZE) != 0;
  bool Max = (W->Style & WS_MAXIMIZE) != 0;
  if (!Min && !Max && SaveNormal) {
    W->NormalRect = W->Window;
    W->HasNormalRect = true;
  }
  NewRect = W->Window;
  switch (Cmd) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: {
      if (Min) return;
      // Remembers whether the window was maximised, so a later restore returns it to maximised.
      W->RestoreToMaximized = Max;
      W->Style = (W->Style & ~WS_MAXIMIZE) | WS_MINIMIZE;
      if (W->IsTopLevel()) {
        int Cx = GetSystemMetrics(SM_CXMINIMIZED), Cy = GetSystemMetrics(SM_CYMINIMIZED);
        // Top-level windows are parked at kIconicPos. Children shrink in place, keeping their
        // current top-left corner.
        NewRect = RECT{kIconicPos, kIconicPos, kIconicPos + Cx, kIconicPos + Cy};
      } else {
        int Cx = GetSystemMetrics(SM_CXMINIMIZED), Cy = GetSystemMetrics(SM_CYMINIMIZED);
        NewRect = RECT{W->Window.left, W->Window.top, W->Window.left + Cx, W->Window.top + Cy};
      }
      // A MinPosition of (-1,-1) means none is set. Otherwise the minimised rect is moved so its
      // top-left lands on MinPosition.
      if (W->MinPosition.x != -1 || W->MinPosition.y != -1) {
        OffsetRect(&NewRect, W->MinPosition.x - NewRect.left, W->MinPosition.y - NewRect.top);
      }
      Flags |= SWP_FRAMECHANGED | SWP_STATECHANGED;
      return;
    }
    case SW_MAXIMIZE: {
      if (Max) return;
      MINMAXINFO Info{};
      GetMinMax(W, Info);
      // GetMinMax sent WM_GETMINMAXINFO, which may destroy the window.
      if ((W = LookupLive(H)) == nullptr) return;
      RECT MonitorRect{};
      RECT Work = WorkAreaFor(W, &MonitorRect);
      (void)Work;
      // ptMaxPosition is relative to the monitor, so the monitor origin is added. A monitor whose
      // left edge is 1920, with ptMaxPosition.x of -4, gives X = 1916.
      int X = MonitorRect.left + Info.ptMaxPosition.x;
      int Y = MonitorRect.top + Info.ptMaxPosition.y;
      if (!W->IsTopLevel()) {
        RECT PC{};
        GetClientRect(W->Parent->Handle, &PC);
        int F = FrameSize(W->Style, W->ExStyle);
        X = -F;
        Y = -F;
        // A child maximises to its parent's client area with its frame pushed outside it. A parent
        // client of 800x600 and F=4 give {-4,-4,804,604}; this replaces the handler's ptMaxSize.
        Info.ptMaxSize = POINT{PC.right + 2 * F, PC.bottom + 2 * F};
      }
      // The maximum track size caps the maximised size.
      int Cx = std::min(Info.ptMaxSize.x, Info.ptMaxTrackSize.x);
      int Cy = std::min(Info.ptMaxSize.y, Info.ptMaxTrackSize.y);
      NewRect = RECT{X, Y, X + Cx, Y + Cy};
      W->Style = (W->Style & ~WS_MINIMIZE) | WS_MAXIMIZE;
      Flags |= SWP_FRAMECHANGED | SWP_STATECHANGED;
      return;
    }
    default: {  // restore
      if (Min && W->RestoreToMaximized) {
        W->Style &= ~WS_MINIMIZE;
        W->RestoreToMaximized = false;
        // WS_MINIMIZE is cleared before the recursive call. SaveNormal is false because W now
        // looks normal, and its minimised rect would otherwise overwrite NormalRect.
        ChangeState(W, SW_MAXIMIZE, NewRect, Flags, false);
        return;
      }
      if (!Min && !Max) return;
      W->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
      // Without a saved normal rect, the current rect is kept.
      NewRect = W->HasNormalRect ? W->NormalRect : W->Window;
      Flags |= SWP_FRAMECHANGED | SWP_STATECHANGED;
      return;
    }
  }
}

}  // namespace

BOOL SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Cx, int Cy, UINT Flags)
{
  TWnd* W = ValidW(Wnd);
  // The desktop cannot be moved or restacked.
  if (W == nullptr || W->IsDesktop) return FALSE;
  if (W->ThreadId != GetCurrentThreadId()) {
    // Geometry changes are made on the window's own thread.
    SetLastError(5);
    return FALSE;
  }
  // Callers cannot pass SWP_STATECHANGED; only ShowWindow adds it, on its own call to SetPos.
  Flags &= ~SWP_STATECHANGED;
  SetPos(W, InsertAfter, X, Y, Cx, Cy, Flags);
  return TRUE;
}

BOOL MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, BOOL Repaint)
{
  // The null insert-after value is never used, because SWP_NOZORDER is set. Repaint FALSE becomes
  // SWP_NOREDRAW.
  return SetWindowPos(Wnd, nullptr, X, Y, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE | (Repaint ? 0 : SWP_NOREDRAW));
}

// Returns the previous visibility, not success: TRUE only if the window was visible before. The
// command is turned into flags and an optional state change, and one SetPos applies both.
BOOL ShowWindow(HWND Wnd, int CmdShow)
{
  TWnd* W = ValidW(Wnd);
  if (W == nullptr || W->IsDesktop) return FALSE;
  HWND H = W->Handle;
  bool WasVisible = (W->Style & WS_VISIBLE) != 0;
  bool TopLevel = W->IsTopLevel();
  UINT Flags = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  bool Activate = false;
  int StateCmd = -1;
  switch (CmdShow) {
    case SW_HIDE:
      // Hiding a hidden window sends no messages.
      if (!WasVisible) return FALSE;
      SendMessageA(H, WM_SHOWWINDOW, FALSE, 0);
      // A WM_SHOWWINDOW handler may destroy the window.
      if ((W = LookupLive(H)) == nullptr) return WasVisible;
      SetPos(W, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return WasVisible;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE: Flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE; break;
    case SW_SHOW: Flags |= SWP_SHOWWINDOW; Activate = true; break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      Flags |= SWP_SHOWWINDOW;
      Activate = true;
      StateCmd = SW_RESTORE;
      // SW_SHOWNORMAL on a window that is neither minimised nor maximised is a plain show.
      if (CmdShow == SW_SHOWNORMAL && !(W->Style & (WS_MINIMIZE | WS_MAXIMIZE))) StateCmd = -1;
      break;
    case SW_SHOWMAXIMIZED: Flags |= SWP_SHOWWINDOW; Activate = true; StateCmd = SW_MAXIMIZE; break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: Flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE; StateCmd = SW_MINIMIZE; break;
    case SW_SHOWMINIMIZED: Flags |= SWP_SHOWWINDOW; Activate = true; StateCmd = SW_MINIMIZE; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
  // Child windows and no-activate windows are never activated.
  if (!TopLevel || (W->ExStyle & WS_EX_NOACTIVATE)) Activate = false;
  if (!Activate) Flags |= SWP_NOACTIVATE;
  bool StateChanges = false;
  if (StateCmd == SW_MINIMIZE) StateChanges = !(W->Style & WS_MINIMIZE);
  else if (StateCmd == SW_MAXIMIZE) StateChanges = !(W->Style & WS_MAXIMIZE);
  else if (StateCmd == SW_RESTORE) StateChanges = (W->Style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0;
  // An already visible window whose state does not change gets no SetPos, only activation. For
  // example, SW_SHOW on a visible, inactive window just activates it.
  if (WasVisible && !StateChanges) {
    if (Activate && ActiveWindowRef() != H && !(W->Style & WS_MINIMIZE)) ActivateWindow(W, WA_ACTIVE);
    return TRUE;
  }
  if (!WasVisible) {
    // WM_SHOWWINDOW TRUE is sent only on a change from hidden to shown, before the geometry
    // changes.
    SendMessageA(H, WM_SHOWWINDOW, TRUE, 0);
    if ((W = LookupLive(H)) == nullptr) return FALSE;
  }
  RECT NewRect = W->Window;
  const bool WasMinimized = (W->Style & WS_MINIMIZE) != 0;
  if (StateChanges) {
    bool WasMin = (W->Style & WS_MINIMIZE) != 0;
    ChangeState(W, StateCmd, NewRect, Flags);
    if ((W = LookupLive(H)) == nullptr) return WasVisible;
    // NewRect from ChangeState must be applied, so the move and size suppression flags set at the
    // start are removed.
    Flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    if (TopLevel) {
      TDisplayWindow D = GetDisplayWindow(H);
      if (D != 0 && StateCmd == SW_MINIMIZE) {
        GetDisplayBackend().Iconify(D);
        ShowIconicStandIn(H);
      }
    }
    if (StateCmd == SW_MINIMIZE && ActiveWindowRef() == H) {
      // A minimised window gives up activation.
      Flags |= SWP_NOACTIVATE;
    }
    (void)WasMin;
  }
  SetPos(W, nullptr, NewRect.left, NewRect.top, NewRect.right - NewRect.left, NewRect.bottom - NewRect.top,
         Flags | (StateChanges ? SWP_STATECHANGED : 0));
  if ((W = LookupLive(H)) == nullptr) return WasVisible;
  if (StateChanges && StateCmd != SW_MINIMIZE && WasMinimized && TopLevel && (W->Style & WS_VISIBLE)) {
    // Out of the minimised state: the display shows the window again (it was iconified or, with
    // nothing to keep it, taken off the screen).
    SurfaceShow(W, true, Activate && !(Flags & SWP_NOACTIVATE));
    if ((W = LookupLive(H)) == nullptr) return WasVisible;
  }
  // A window minimised while active gives up activation through WindowGone, which picks its owner
  // or the next eligible window.
  if (StateCmd == SW_MINIMIZE && StateChanges && ActiveWindowRef() == H) WindowGone(W, false);
  if (StateChanges && TopLevel && (W = LookupLive(H)) != nullptr) {
    // Owned popups follow their owner into and out of the minimised state.
    bool Closing = StateCmd == SW_MINIMIZE;
    std::vector<HWND> Owned;
    for (TWnd* T : Desktop()->Children)
      if (T->Owner == W && (Closing ? (T->Style & WS_VISIBLE) != 0 : T->HiddenByOwner)) Owned.push_back(T->Handle);
    for (HWND O : Owned)
      if (LookupLive(O) != nullptr)
        SendMessageA(O, WM_SHOWWINDOW, Closing ? FALSE : TRUE, Closing ? SW_PARENTCLOSING : SW_PARENTOPENING);
  }
  return WasVisible;
}

BOOL IsIconic(HWND Wnd)
{
  TWnd* W = LookupLive(Wnd);
  return W != nullptr && (W->Style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND Wnd)
{
  TWnd* W = LookupLive(Wnd);
  return W != nullptr && (W->Style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL CloseWindow(HWND Wnd)
{
  if (LookupLive(Wnd) == nullptr) return FALSE;
  // Minimises; nothing is destroyed. Returns TRUE for any live handle, whatever ShowWindow
  // returns.
  ShowWindow(Wnd, SW_MINIMIZE);
  return TRUE;
}

BOOL GetWindowPlacement(HWND Wnd, WINDOWPLACEMENT* Placement)
{
  TWnd* W = ValidW(Wnd);
  if (W == nullptr || Placement == nullptr) return FALSE;
  Placement->length = sizeof(WINDOWPLACEMENT);
  Placement->flags = W->RestoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
  // showCmd is derived from the style bits, and a hidden window reports SW_HIDE whatever its
  // state.
  if (!(W->Style & WS_VISIBLE)) Placement->showCmd = SW_HIDE;
  else if (W->Style & WS_MINIMIZE) Placement->showCmd = SW_SHOWMINIMIZED;
  else if (W->Style & WS_MAXIMIZE) Placement->showCmd = SW_SHOWMAXIMIZED;
  else Placement->showCmd = SW_SHOWNORMAL;
  Placement->ptMinPosition = W->MinPosition;
  Placement->ptMaxPosition = W->MaxPosition;
  // A minimised or maximised window reports its saved normal rect. Otherwise, or when none is
  // saved, it reports the current window rect.
  Placement->rcNormalPosition = (W->Style & (WS_MINIMIZE | WS_MAXIMIZE)) && W->HasNormalRect ? W->NormalRect : W->Window;
  return TRUE;
}

BOOL SetWindowPlacement(HWND Wnd, const WINDOWPLACEMENT* Placement)
{
  TWnd* W = ValidW(Wnd);
  if (W == nullptr || Placement == nullptr) return FALSE;
  HWND H = W->Handle;
  // ptMinPosition is taken only with WPF_SETMINPOSITION. The maximum position and the normal rect
  // are always stored.
  if (Placement->flags & WPF_SETMINPOSITION) W->MinPosition = Placement->ptMinPosition;
  W->MaxPosition = Placement->ptMaxPosition;
  W->NormalRect = Placement->rcNormalPosition;
  W->HasNormalRect = true;
  if (!(W->Style & (WS_MINIMIZE | WS_MAXIMIZE))) {
    const RECT& R = Placement->rcNormalPosition;
    // Only a window in the normal state moves now. A minimised or maximised window gets the stored
    // normal rect when ChangeState restores it.
    SetWindowPos(H, nullptr, R.left, R.top, R.right - R.left, R.bottom - R.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if ((W = LookupLive(H)) == nullptr) return FALSE;
  // Set after the move and before ShowWindow, so a restore from minimised in showCmd follows it.
  W->RestoreToMaximized = (Placement->flags & WPF_RESTORETOMAXIMIZED) != 0;
  ShowWindow(H, static_cast<int>(Placement->showCmd));
  return TRUE;
}

BOOL GetWindowRect(HWND Wnd, RECT* Rect)
{
  TWnd* W = ValidW(Wnd);
  if (W == nullptr || Rect == nullptr) return FALSE;
  *Rect = ScreenWindowRect(W);
  return TRUE;
}

BOOL GetClientRect(HWND Wnd, RECT* Rect)
{
  TWnd* W = ValidW(Wnd);
  if (W == nullptr || Rect == nullptr) return FALSE;
  RECT S = ScreenClientRect(W);
  *Rect = RECT{0, 0, S.right - S.left, S.bottom - S.top};
  return TRUE;
}

BOOL ClientToScreen(HWND Wnd, POINT* Point)
{
  TWnd* W = ValidW(Wnd);
  if (W == nullptr || Point == nullptr) return FALSE;
  // ClientOrigin gives the screen position of the client area's top-left corner, so only the
  // client origin is added.
  POINT O = ClientOrigin(W);
  Point->x += O.x;
  Point->y += O.y;
  return TRUE;
}

BOOL ScreenToClient(HWND Wnd, POINT* Point)
{
  TWnd* W = ValidW(Wnd);
  if (W == nullptr || Point == nullptr) return FALSE;
  POINT O = ClientOrigin(W);
  Point->x -= O.x;
  Point->y -= O.y;
  return TRUE;
}

int MapWindowPoints(HWND From, HWND To, POINT* Points, UINT Count)
{
  // A null handle stands for the screen, whose origin is (0,0).
  POINT A{0, 0}, B{0, 0};
  if (From != nullptr) {
    TWnd* W = ValidW(From);
    if (W == nullptr) return 0;
    A = ClientOrigin(W);
  }
  if (To != nullptr) {
    TWnd* W = ValidW(To);
    if (W == nullptr) return 0;
    B = ClientOrigin(W);
  }
  // The offset is From's client origin minus To's. With From at (100,50) and To at (30,20), Dx=70
  // and Dy=30, so the point (5,5) maps to (75,35).
  int Dx = A.x - B.x, Dy = A.y - B.y;
  for (UINT I = 0; I < Count && Points != nullptr; ++I) {
    Points[I].x += Dx;
    Points[I].y += Dy;
  }
  SetLastError(0);
  // The last error is cleared, and the offsets are packed as Dx in the low word and Dy in the high
  // word.
  return MAKELONG(static_cast<WORD>(Dx), static_cast<WORD>(Dy));
}

BOOL AdjustWindowRectEx(RECT* Rect, DWORD Style, BOOL Menu, DWORD ExStyle)
{
  if (Rect == nullptr) return FALSE;
  // Grows a client rect into a window rect by the default non-client insets. Insets of {4,30,4,4}
  // turn {0,0,100,100} into {-4,-30,104,104}.
  RECT In = DefaultNcInsets(Style, ExStyle, Menu != FALSE);
  Rect->left -= In.left;
  Rect->top -= In.top;
  Rect->right += In.right;
  Rect->bottom += In.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(RECT* Rect, DWORD Style, BOOL Menu) { return AdjustWindowRectEx(Rect, Style, Menu, 0); }

HWND WindowFromPoint(POINT Point)
{
  LRESULT Hit = 0;
  // Hit-test messages are sent, and the search starts from the top of the z-order.
  TWnd* W = HitWindow(Point, Hit, true, nullptr);
  return W != nullptr ? W->Handle : nullptr;
}

HWND ChildWindowFromPointEx(HWND Parent, POINT Point, UINT Flags)
{
  TWnd* P = ValidW(Parent);
  if (P == nullptr) return nullptr;
  POINT S = Point;
  POINT O = ClientOrigin(P);
  S.x += O.x;
  S.y += O.y;
  // Point is in the parent's client coordinates and is converted to screen coordinates first.
  // Returns nullptr outside a non-desktop parent's window rect.
  if (!P->IsDesktop && !RectContains(ScreenWindowRect(P), S)) return nullptr;
  // Only direct children are tested, in z-order, and the first one holding the point wins. If none
  // does, Parent itself is returned.
  for (TWnd* C : P->Children) {
    if ((Flags & CWP_SKIPINVISIBLE) && !(C->Style & WS_VISIBLE)) continue;
    if ((Flags & CWP_SKIPDISABLED) && (C->Style & WS_DISABLED)) continue;
    if ((Flags & CWP_SKIPTRANSPARENT) && (C->ExStyle & WS_EX_TRANSPARENT)) continue;
    if (WindowHolds(C, S)) return C->Handle;
  }
  return Parent;
}

HWND ChildWindowFromPoint(HWND Parent, POINT Point) { return ChildWindowFromPointEx(Parent, Point, CWP_ALL); }

HWND RealChildWindowFromPoint(HWND Parent, POINT Point)
{
  TWnd* P = ValidW(Parent);
  if (P == nullptr) return nullptr;
  POINT S = Point;
  POINT O = ClientOrigin(P);
  S.x += O.x;
  S.y += O.y;
  // Each visible child holding the point is asked WM_NCHITTEST, and HTTRANSPARENT children are
  // skipped. Disabled children are not skipped, and the parent's own rect is not checked.
  for (TWnd* C : P->Children) {
    if (!(C->Style & WS_VISIBLE) || !WindowHolds(C, S)) continue;
    LRESULT Hit = SendMessageA(C->Handle, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(S.x), static_cast<WORD>(S.y)));
    if (Hit == HTTRANSPARENT) continue;
    return C->Handle;
  }
  return Parent;
}

// Goes through SetPos without SWP_NOACTIVATE, so a visible top-level window is also activated.
BOOL BringWindowToTop(HWND Wnd) { return SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL IsWindowVisible(HWND Wnd)
{
  TWnd* W = LookupLive(Wnd);
  // Visibility includes every ancestor below the desktop, not just the window's own bit.
  return W != nullptr && IsReallyVisible(W) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND Wnd)
{
  TWnd* W = LookupLive(Wnd);
  return W != nullptr && !(W->Style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND Wnd, BOOL Enable)
{
  TWnd* W = ValidW(Wnd);
  if (W == nullptr) return FALSE;
  // Returns the previous disabled state. When the state does not change, nothing is sent.
  BOOL WasDisabled = (W->Style & WS_DISABLED) ? TRUE : FALSE;
  if (Enable && WasDisabled) {
    W->Style &= ~WS_DISABLED;
    SendMessageA(Wnd, WM_ENABLE, TRUE, 0);
  } else if (!Enable && !WasDisabled) {
    HWND H = W->Handle;
    // WM_CANCELMODE is sent while the window is still enabled, before the bit is set.
    SendMessageA(H, WM_CANCELMODE, 0, 0);
    if ((W = LookupLive(H)) == nullptr) return WasDisabled;
    W->Style |= WS_DISABLED;
    // Focus and capture leave a disabled window.
    TWnd* Focus = LookupLive(FocusWindowRef());
    // Focus in the disabled subtree is cleared entirely, not handed to the parent.
    if (Focus != nullptr && (Focus == W || IsDescendant(W, Focus))) SetFocus(nullptr);
    if (CaptureWindowRef() == H) ReleaseCapture();
    if ((W = LookupLive(H)) == nullptr) return WasDisabled;
    // WM_ENABLE FALSE comes last, after focus and capture have been released.
    SendMessageA(H, WM_ENABLE, FALSE, 0);
  }
  return WasDisabled;
}
