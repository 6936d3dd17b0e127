// Stand-ins for minimised windows on a desktop without a window manager. There nothing shows a
// minimised window's icon or task button, so a window would be lost once out of sight: as
// Windows does without its shell, the window is kept at the bottom left of the screen as a small
// caption bar with its title. A click on it restores the window (at its own size and place);
// the stand-in goes by itself once the window is no longer visible and minimised (restored,
// hidden into the tray, destroyed) or once a window manager keeps it.
#include <algorithm>
#include <map>

#include "platform/display/DisplayBackend.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WinInternal.h"
#include "platform/win/WinUser.h"

using namespace QvWin;

namespace {

constexpr char StandInClass[] = "QvIconicStandIn";
constexpr UINT_PTR WatchTimer = 1;
constexpr UINT WatchMs = 100;

// Stand-in window -> the minimised window it stands for.
std::map<HWND, HWND>& StandIns()
{
  static auto* M = new std::map<HWND, HWND>;
  return *M;
}

bool StillMinimised(HWND Target) { return IsWindow(Target) && IsWindowVisible(Target) && IsIconic(Target); }

// The first free place in the row along the bottom of the screen.
POINT FreePlace(HWND Self)
{
  const int W = GetSystemMetrics(SM_CXMINIMIZED), H = GetSystemMetrics(SM_CYMINIMIZED);
  const int ScreenW = GetSystemMetrics(SM_CXSCREEN), ScreenH = GetSystemMetrics(SM_CYSCREEN);
  for (int Row = 0;; ++Row) {
    const int Y = ScreenH - (Row + 1) * H;
    for (int X = 0; X + W <= std::max(W, ScreenW); X += W) {
      bool Taken = false;
      for (const auto& [Wnd, Target] : StandIns()) {
        RECT R{};
        if (Wnd != Self && IsWindowVisible(Wnd) && GetWindowRect(Wnd, &R) && R.left == X && R.top == Y) Taken = true;
      }
      if (!Taken || Y <= 0) return POINT{X, std::max(0, Y)};
    }
  }
}

void Restore(HWND Wnd)
{
  auto It = StandIns().find(Wnd);
  if (It == StandIns().end()) return;
  const HWND Target = It->second;
  DestroyWindow(Wnd);
  if (!IsWindow(Target)) return;
  ShowWindow(Target, SW_RESTORE);
  SetForegroundWindow(Target);
}

LRESULT StandInProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
  auto It = StandIns().find(Wnd);
  if (It == StandIns().end()) return DefWindowProcA(Wnd, Msg, WParam, LParam);
  const HWND Target = It->second;
  switch (Msg) {
    case WM_PAINT: {
      char Title[256] = {};
      GetWindowTextA(Target, Title, sizeof Title);
      PaintFramedText(Wnd, COLOR_ACTIVECAPTION, COLOR_WINDOWFRAME, COLOR_CAPTIONTEXT, Title, 6, 0,
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: Restore(Wnd); return 0;
    case WM_TIMER:
      if (WParam != WatchTimer) break;
      // A window manager that started meanwhile keeps the window: the stand-in goes.
      if (!StillMinimised(Target) || GetDisplayBackend().KeepsMinimizedWindows()) {
        DestroyWindow(Wnd);
      } else if (!IsWindowVisible(Wnd)) {
        // Shown only once the window stays minimised (not when it goes on into the tray).
        const POINT P = FreePlace(Wnd);
        SetWindowPos(Wnd, HWND_TOPMOST, P.x, P.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      } else {
        InvalidateRect(Wnd, nullptr, FALSE);  // the title may have changed
      }
      return 0;
    case WM_DESTROY: KillTimer(Wnd, WatchTimer); return 0;
    case WM_NCDESTROY: StandIns().erase(It); return 0;
    default: break;
  }
  return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

void RegisterStandInClass() { QvWin::RegisterOwnWindowClass(StandInClass, StandInProc, CS_DBLCLKS); }

}  // namespace

namespace QvWin {

void ShowIconicStandIn(HWND Wnd)
{
  if (GetDisplayBackend().KeepsMinimizedWindows()) return;
  for (const auto& [StandIn, Target] : StandIns())
    if (Target == Wnd) return;
  RegisterStandInClass();
  HWND StandIn = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, StandInClass, "", WS_POPUP, 0, 0,
                                 GetSystemMetrics(SM_CXMINIMIZED), GetSystemMetrics(SM_CYMINIMIZED), nullptr, nullptr,
                                 nullptr, nullptr);
  if (!StandIn) return;
  StandIns()[StandIn] = Wnd;
  SetTimer(StandIn, WatchTimer, WatchMs, nullptr);
}

}  // namespace QvWin
