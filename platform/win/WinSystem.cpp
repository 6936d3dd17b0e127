// System services of the window layer: monitors, system metrics and parameters, the standard
// scroll bars of a window, the clipboard (text and pictures) with global memory, message boxes, the tray
// icon model.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/gdi/BmpFile.h"
#include "platform/gdi/PngFile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Thread.h"
#include "platform/win/WinInternal.h"

namespace QvWin {
namespace {

// Returns the backend's monitors with the primary first. When the backend reports none, a single
// primary monitor of 1024x768 at the origin is used, so callers may always take front().
std::vector<TDisplayMonitor> Monitors()
{
  auto M = GetDisplayBackend().Monitors();
  if (M.empty()) {
    TDisplayMonitor D;
    D.Monitor = D.Work = RECT{0, 0, 1024, 768};
    D.Primary = true;
    M.push_back(D);
  }
  // The primary monitor first.
  std::stable_partition(M.begin(), M.end(), [](const TDisplayMonitor& X) { return X.Primary; });
  // After the partition exactly one entry is primary. If the backend marked none, the first
  // monitor gets the flag; if it marked several, only the first keeps it.
  M.front().Primary = true;
  for (std::size_t I = 1; I < M.size(); ++I) M[I].Primary = false;
  return M;
}

// A monitor handle is its index plus one, so no handle is null: index 0 gives handle 1.
// GetMonitorInfoA subtracts the one again. The index refers to the order of the current Monitors()
// list.
HMONITOR MonitorHandle(std::size_t Index) { return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(Index + 1)); }

// Squared distance from P to R, with the right and bottom edges exclusive, so a point on the right
// edge is one pixel away. Example: R={0,0,100,100}, P=(100,50) gives Dx 1, Dy 0, result 1; a point
// inside gives 0. long long keeps the squares from overflowing.
long long Distance2(const RECT& R, POINT P)
{
  long long Dx = P.x < R.left ? R.left - P.x : (P.x >= R.right ? P.x - R.right + 1 : 0);
  long long Dy = P.y < R.top ? R.top - P.y : (P.y >= R.bottom ? P.y - R.bottom + 1 : 0);
  return Dx * Dx + Dy * Dy;
}

// Used when no monitor contains the point or rectangle. MONITOR_DEFAULTTONULL gives null.
// MONITOR_DEFAULTTONEAREST gives the smallest Distance2, and on a tie the lower index, so the
// primary wins. Any other flag gives the primary at index 0.
HMONITOR Fallback(DWORD Flags, const std::vector<TDisplayMonitor>& M, POINT Near)
{
  if (Flags == MONITOR_DEFAULTTONULL) return nullptr;
  if (Flags == MONITOR_DEFAULTTONEAREST) {
    std::size_t Best = 0;
    for (std::size_t I = 1; I < M.size(); ++I)
      if (Distance2(M[I].Monitor, Near) < Distance2(M[Best].Monitor, Near)) Best = I;
    return MonitorHandle(Best);
  }
  return MonitorHandle(0);
}

// ---- Clipboard and global memory ----

struct TGlobalBlock {
  // Zero-filled contents of a global block, sized once in GlobalAlloc.
  std::vector<char> Data;
  // GlobalLock calls minus GlobalUnlock calls, never below zero; GlobalFree does not consult it.
  int Locks = 0;
};

// Blocks is the registry of live global blocks: a handle counts as valid only while its pointer is
// in the set. Lock guards Blocks, and Text and Picture inside GlobalFree; the open-state fields
// are read and written without it.
struct TClip {
  std::mutex Lock;
  std::set<TGlobalBlock*> Blocks;
  HWND Opener = nullptr;
  bool Open = false;
  DWORD OpenThread = 0;
  HGLOBAL Text = nullptr;  // owned by the clipboard
  HGLOBAL Picture = nullptr;  // CF_DIB, owned by the clipboard
};

TClip& Clip()
{
  static TClip* C = new TClip;
  return *C;
}

// Turns a handle into its block only if it is registered, so a freed or unknown handle yields null
// instead of being dereferenced.
TGlobalBlock* Block(HGLOBAL H)
{
  auto* B = static_cast<TGlobalBlock*>(H);
  std::lock_guard<std::mutex> Guard(Clip().Lock);
  return Clip().Blocks.count(B) ? B : nullptr;
}

// ---- Tray ----

struct TTray {
  // One entry per (Wnd, Id) pair; while Available is false, NIM_ADD fails.
  std::mutex Lock;
  std::vector<TTrayIcon> Icons;
  bool Available = true;
};

TTray& Tray()
{
  static TTray* T = new TTray;
  return *T;
}

// When set, MessageBoxA hands every box to this function instead of answering from its default
// table; it is empty until SetMessageBoxHandler.
std::function<int(const String&, const String&, UINT)>& BoxHandler()
{
  static std::function<int(const String&, const String&, UINT)> H;
  return H;
}

// ---- Scroll bars ----

TScrollBar* BarOf(TWnd* W, int Bar)
{
  // Only SB_VERT and SB_HORZ map to a bar; SB_CTL, SB_BOTH and any other value give null, which
  // callers check before use.
  if (Bar == SB_VERT) return &W->VScroll;
  if (Bar == SB_HORZ) return &W->HScroll;
  return nullptr;
}

// Any bar other than SB_VERT maps to WS_HSCROLL.
DWORD BarStyle(int Bar) { return Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// The messages a scroll-bar control answers; the SB_CTL and OBJID_CLIENT forms of the
// scroll-bar functions are these messages sent to the control.
constexpr UINT kSbmEnableArrows = 0x00E4;
constexpr UINT kSbmSetScrollInfo = 0x00E9;
constexpr UINT kSbmGetScrollInfo = 0x00EA;
constexpr UINT kSbmGetScrollBarInfo = 0x00EB;

// Sets or clears the style bits. Only on an actual change does it sync both bars' Shown flags and
// send SWP_FRAMECHANGED, so the frame and client area are recomputed; an unchanged style costs
// nothing.
void ShowBars(TWnd* W, DWORD Bits, bool Show)
{
  DWORD Old = W->Style;
  if (Show) W->Style |= Bits;
  else W->Style &= ~Bits;
  if (W->Style != Old) {
    W->VScroll.Shown = (W->Style & WS_VSCROLL) != 0;
    W->HScroll.Shown = (W->Style & WS_HSCROLL) != 0;
    SetWindowPos(W->Handle, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
}

// The standard bars are drawn in the frame, so the frame is invalidated without touching child
// windows.
void RedrawBars(TWnd* W) { RedrawWindow(W->Handle, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN); }

// Highest position the thumb can reach: Max minus (Page - 1), with Page 0 treated like 1. Example:
// Min 0, Max 99, Page 10 gives 90.
int MaxPos(const TScrollBar& S) { return S.Max - std::max<int>(static_cast<int>(S.Page) - 1, 0); }

struct TThumbGeometry {
  RECT Bar{};      // window coordinates
  // Length of each arrow button along the bar.
  int Arrow = 0;
  int TrackStart = 0;  // along the bar, window coordinates
  int TrackLen = 0;
  // Same axis and coordinates as TrackStart.
  int ThumbStart = 0;
  int ThumbLen = 0;
};

// Example: a vertical bar 200 long with SM_CYVSCROLL 16 gives Arrow 16 and TrackLen 168. With Min
// 0, Max 99 and Page 10, Range is 100 and the thumb is 168*10/100 = 16. Span is 90, so Pos 45
// gives Off (168-16)*45/90 = 76 and ThumbStart = top + 16 + 76.
TThumbGeometry Geometry(TWnd* W, int Bar, int Pos)
{
  TThumbGeometry G;
  G.Bar = ScrollBarRect(W, Bar);
  TScrollBar& S = *BarOf(W, Bar);
  bool Vert = Bar == SB_VERT;
  int Len = Vert ? G.Bar.bottom - G.Bar.top : G.Bar.right - G.Bar.left;
  // Arrows are capped at half the bar so they never overlap: a 20-pixel bar gets arrows of 10 and
  // a track of 0.
  G.Arrow = std::min(Vert ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL), Len / 2);
  G.TrackStart = (Vert ? G.Bar.top : G.Bar.left) + G.Arrow;
  G.TrackLen = std::max(0, Len - 2 * G.Arrow);
  int Range = S.Max - S.Min + 1;
  // Page 0 gives a thumb as long as an arrow; otherwise the thumb is proportional to Page/Range,
  // and the product is taken in long long.
  int Thumb = S.Page > 0 ? static_cast<int>(static_cast<long long>(G.TrackLen) * S.Page / std::max(Range, 1)) : G.Arrow;
  // At least 8 pixels but never longer than the track. The lower bound is min(8, TrackLen), which
  // keeps clamp's bounds ordered even for a track under 8.
  G.ThumbLen = std::clamp(Thumb, std::min(8, G.TrackLen), G.TrackLen);
  int Span = MaxPos(S) - S.Min;
  // With nothing to scroll (Span 0), the thumb stays at the track start.
  int Off = Span > 0 ? static_cast<int>(static_cast<long long>(G.TrackLen - G.ThumbLen) * (Pos - S.Min) / Span) : 0;
  G.ThumbStart = G.TrackStart + std::clamp(Off, 0, std::max(0, G.TrackLen - G.ThumbLen));
  return G;
}

}  // namespace

// Modal loop for a click on a standard bar. The click is classed as arrow, page area or thumb from
// the geometry at the current Pos. Arrow and page codes repeat every 100 ms while capture holds. A
// thumb drag sends SB_THUMBTRACK on each change. Button-up, lost capture or a destroyed window
// ends it; then SB_THUMBPOSITION (thumb only) and SB_ENDSCROLL follow.
void TrackScrollBar(TWnd* W, int Bar, POINT Screen)
{
  HWND H = W->Handle;
  TScrollBar* S = BarOf(W, Bar);
  // No tracking for a bar with both arrows disabled, a disabled window, or a Bar that is neither
  // vertical nor horizontal.
  if (S == nullptr || S->Disabled == ESB_DISABLE_BOTH || (W->Style & WS_DISABLED)) return;
  UINT Msg = Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  bool Vert = Bar == SB_VERT;
  POINT Org = WindowOrigin(W);
  // At, like Now later, is a position along the bar in window coordinates, the frame Geometry
  // uses.
  int At = Vert ? Screen.y - Org.y : Screen.x - Org.x;
  TThumbGeometry G = Geometry(W, Bar, S->Pos);
  WORD Code;
  bool Thumb = false;
  if (At < G.TrackStart) Code = SB_LINEUP;
  else if (At >= G.TrackStart + G.TrackLen) Code = SB_LINEDOWN;
  else if (At < G.ThumbStart) Code = SB_PAGEUP;
  else if (At >= G.ThumbStart + G.ThumbLen) Code = SB_PAGEDOWN;
  else {
    Code = SB_THUMBTRACK;
    Thumb = true;
  }
  // Offset of the click inside the thumb; keeping it holds the thumb under the same point of the
  // cursor while dragging. It only matters for a thumb click.
  int Grab = At - G.ThumbStart;
  SetCapture(H);
  // An arrow or page click takes its first step at once; the timer repeats it.
  if (!Thumb) SendMessageA(H, Msg, Code, 0);
  else {
    S->Tracking = true;
    S->TrackPos = S->Pos;
  }
  constexpr UINT_PTR kRepeat = 0x53;
  // The timer may fire after the window is gone or lost capture, so it checks both before sending.
  if (!Thumb) SetInternalTimer(kRepeat, 100, [H, Msg, Code] {
      if (LookupLive(H) != nullptr && GetCapture() == H) SendMessageA(H, Msg, Code, 0);
    });
  MSG M{};
  for (;;) {
    BOOL R = GetMessageA(&M, nullptr, 0, 0);
    if (R <= 0) {
      // WM_QUIT is posted again so the enclosing loop also sees it; an error from GetMessageA ends
      // tracking.
      if (R == 0) PostQuitMessage(static_cast<int>(M.wParam));
      break;
    }
    // A destroyed window or capture taken elsewhere ends tracking.
    if (LookupLive(H) == nullptr || GetCapture() != H) break;
    if (M.hwnd == H && M.message == WM_MOUSEMOVE && Thumb) {
      // W and S are fetched again from the handle, not kept across the messages dispatched below.
      W = LookupLive(H);
      S = BarOf(W, Bar);
      int Now = Vert ? M.pt.y - Org.y : M.pt.x - Org.x;
      G = Geometry(W, Bar, S->Pos);
      int Room = G.TrackLen - G.ThumbLen;
      int Span = MaxPos(*S) - S->Min;
      // Position from the thumb's leading edge. With the example above (Room 152, Span 90, Grab
      // 5), a mouse at top+100 gives (100-5-16)*90/152 = 46. A Room of 0 gives Min.
      int Pos = Room > 0 ? S->Min + static_cast<int>(static_cast<long long>(Now - Grab - G.TrackStart) * Span / Room) : S->Min;
      // The max() keeps the clamp's bounds ordered when MaxPos falls below Min.
      Pos = std::clamp(Pos, S->Min, std::max(S->Min, MaxPos(*S)));
      // SB_THUMBTRACK goes out only when the position changes. wParam carries it as a WORD, so
      // positions above 65535 are cut there; SIF_TRACKPOS gives the full value.
      if (Pos != S->TrackPos) {
        S->TrackPos = Pos;
        SendMessageA(H, Msg, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(Pos)), 0);
      }
      continue;
    }
    // Button-up on this window ends tracking. Other mouse messages are dropped so other windows
    // get no clicks meanwhile; everything else is dispatched, which keeps painting and the repeat
    // timer running.
    if (M.hwnd == H && M.message == WM_LBUTTONUP) break;
    if (M.message >= WM_MOUSEFIRST && M.message <= WM_MOUSELAST) continue;
    TranslateMessage(&M);
    DispatchMessageA(&M);
  }
  // The repeat timer stops before capture is released.
  KillInternalTimer(kRepeat);
  if (GetCapture() == H) ReleaseCapture();
  // The window may be gone after the loop; nothing more is sent then.
  W = LookupLive(H);
  if (W == nullptr) return;
  S = BarOf(W, Bar);
  if (Thumb) {
    // Tracking is cleared before SB_THUMBPOSITION, so from then on SIF_TRACKPOS reads Pos.
    S->Tracking = false;
    SendMessageA(H, Msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(S->TrackPos)), 0);
  }
  // Checked again because the SB_THUMBPOSITION handler may destroy the window.
  if (LookupLive(H) != nullptr) SendMessageA(H, Msg, SB_ENDSCROLL, 0);
}

// Docked icon windows are gathered under the lock and removed after it is released, since
// destroying them takes the tray lock.
void TrayWindowDestroyed(HWND Wnd)
{
  // Icons of a window that is gone would call a dead window: they go with it.
  auto& T = Tray();
  std::vector<HWND> Docked;
  {
    std::lock_guard<std::mutex> Guard(T.Lock);
    for (const TTrayIcon& I : T.Icons)
      if (I.Wnd == Wnd && I.Docked) Docked.push_back(I.Docked);
    T.Icons.erase(std::remove_if(T.Icons.begin(), T.Icons.end(), [&](const TTrayIcon& I) { return I.Wnd == Wnd; }),
                  T.Icons.end());
  }
  for (HWND D : Docked) RemoveDockedIcon(D);
}

// Drops every entry docked in IconWindow, then removes that window outside the lock; null is
// ignored.
void ForgetDockedIcon(HWND IconWindow)
{
  if (IconWindow == nullptr) return;
  auto& T = Tray();
  {
    std::lock_guard<std::mutex> Guard(T.Lock);
    std::erase_if(T.Icons, [&](const TTrayIcon& I) { return I.Docked == IconWindow; });
  }
  RemoveDockedIcon(IconWindow);
}

// Only the opener is forgotten; the clipboard stays open for its thread until CloseClipboard.
void ClipboardWindowDestroyed(HWND Wnd)
{
  auto& C = Clip();
  if (C.Open && C.Opener == Wnd) {
    C.Opener = nullptr;
  }
}

}  // namespace QvWin

using namespace QvWin;

// ---------------------------------------------------------------------------------------------
// Monitors

HMONITOR MonitorFromPoint(POINT Point, DWORD Flags)
{
  // Takes the first monitor containing the point, primary first; PtInRect excludes the right and
  // bottom edges. With none, Fallback decides by the point.
  auto M = Monitors();
  for (std::size_t I = 0; I < M.size(); ++I)
    if (PtInRect(&M[I].Monitor, Point)) return MonitorHandle(I);
  return Fallback(Flags, M, Point);
}

// Picks the monitor sharing the largest area with Rect; on equal areas the earlier one, so the
// primary, wins. An empty intersection does not count. A null Rect gives null whatever the flags.
HMONITOR MonitorFromRect(const RECT* Rect, DWORD Flags)
{
  if (Rect == nullptr) return nullptr;
  auto M = Monitors();
  long long BestArea = 0;
  std::size_t Best = 0;
  bool Found = false;
  for (std::size_t I = 0; I < M.size(); ++I) {
    RECT X;
    if (!IntersectRect(&X, Rect, &M[I].Monitor)) continue;
    long long A = static_cast<long long>(X.right - X.left) * (X.bottom - X.top);
    if (!Found || A > BestArea) {
      Best = I;
      BestArea = A;
      Found = true;
    }
  }
  if (Found) return MonitorHandle(Best);
  // With no overlap, nearness is judged from the rectangle's centre.
  POINT Center{(Rect->left + Rect->right) / 2, (Rect->top + Rect->bottom) / 2};
  return Fallback(Flags, M, Center);
}

HMONITOR MonitorFromWindow(HWND Wnd, DWORD Flags)
{
  TWnd* W = LookupLive(Wnd);
  // Unknown handle: null for MONITOR_DEFAULTTONULL, otherwise the monitor containing the origin,
  // or the primary when none does.
  if (W == nullptr) return Flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  RECT R = ScreenWindowRect(W);
  // A minimized window is judged by its restored rectangle when one is known.
  if ((W->Style & WS_MINIMIZE) && W->HasNormalRect) R = W->NormalRect;
  return MonitorFromRect(&R, Flags);
}

// Both structure sizes are accepted, and cbSize decides whether the device name is written. The
// handle is decoded as index plus one; 0 or a value past the current count fails. The name uses
// the handle value, so the second monitor becomes DISPLAY2, cut to leave a terminating zero.
BOOL GetMonitorInfoA(HMONITOR Monitor, MONITORINFO* Info)
{
  if (Info == nullptr || (Info->cbSize != sizeof(MONITORINFO) && Info->cbSize != sizeof(MONITORINFOEXA))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto M = Monitors();
  std::uintptr_t Index = reinterpret_cast<std::uintptr_t>(Monitor);
  if (Index == 0 || Index > M.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const TDisplayMonitor& D = M[Index - 1];
  Info->rcMonitor = D.Monitor;
  Info->rcWork = D.Work;
  Info->dwFlags = D.Primary ? MONITORINFOF_PRIMARY : 0;
  if (Info->cbSize == sizeof(MONITORINFOEXA)) {
    auto* Ex = static_cast<MONITORINFOEXA*>(Info);
    String Name = "\\\\.\\DISPLAY" + std::to_string(Index);
    std::memset(Ex->szDevice, 0, sizeof Ex->szDevice);
    std::memcpy(Ex->szDevice, Name.c_str(), std::min<std::size_t>(Name.size(), CCHDEVICENAME - 1));
  }
  return TRUE;
}

// Dc is only passed through. Each monitor rectangle is clipped to ClipRect, and monitors outside
// it are skipped. A callback returning FALSE stops the walk, but the result is still TRUE.
BOOL EnumDisplayMonitors(HDC Dc, const RECT* ClipRect, MONITORENUMPROC EnumFunc, LPARAM Data)
{
  if (EnumFunc == nullptr) return FALSE;
  auto M = Monitors();
  for (std::size_t I = 0; I < M.size(); ++I) {
    RECT R = M[I].Monitor;
    if (ClipRect != nullptr && !IntersectRect(&R, &R, ClipRect)) continue;
    if (!EnumFunc(MonitorHandle(I), Dc, &R, Data)) return TRUE;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Metrics and parameters

int GetSystemMetrics(int Index)
{
  // Screen sizes come from the monitor list with the primary first; other metrics are fixed
  // values, and unknown indexes give 0.
  switch (Index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      auto M = Monitors();
      const RECT& R = M.front().Monitor;
      return Index == SM_CXSCREEN ? R.right - R.left : R.bottom - R.top;
    }
    case SM_CXFULLSCREEN:
    case SM_CYFULLSCREEN: {
      auto M = Monitors();
      const RECT& R = M.front().Work;
      // Height is the primary work area less the 19-pixel caption: a 1024x738 work area gives
      // 1024x719.
      return Index == SM_CXFULLSCREEN ? R.right - R.left : R.bottom - R.top - 19;
    }
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CYVIRTUALSCREEN: {
      auto M = Monitors();
      // Union of all monitors, started from the primary so it never begins from an empty
      // rectangle. Example: primary 0,0,1920,1080 plus one at -1280,0,0,1024 gives X -1280 and CX
      // 3200.
      RECT U = M.front().Monitor;
      for (auto& X : M) UnionRect(&U, &U, &X.Monitor);
      if (Index == SM_XVIRTUALSCREEN) return U.left;
      if (Index == SM_YVIRTUALSCREEN) return U.top;
      return Index == SM_CXVIRTUALSCREEN ? U.right - U.left : U.bottom - U.top;
    }
    case SM_CMONITORS: return static_cast<int>(Monitors().size());
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CYKANJIWINDOW: return 0;
    case SM_MOUSEPRESENT: return 1;
    case SM_DEBUG: return 0;
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_MENUDROPALIGNMENT: return 0;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_SECURE: return 0;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXMINSPACING: return 160;
    case SM_CYMINSPACING: return 24;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 15;
    case SM_CXSMSIZE: return 12;
    case SM_CYSMSIZE: return 14;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 18;
    case SM_ARRANGE: return 8;  // ARW_HIDE
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    case SM_CXMAXTRACK: return GetSystemMetrics(SM_CXVIRTUALSCREEN) + 12;
    case SM_CYMAXTRACK: return GetSystemMetrics(SM_CYVIRTUALSCREEN) + 12;
    // Follows the full-screen metrics. The height adds the 19 subtracted there back, plus 8: 719 +
    // 19 + 8 = 746.
    case SM_CXMAXIMIZED: return GetSystemMetrics(SM_CXFULLSCREEN) + 8;
    case SM_CYMAXIMIZED: return GetSystemMetrics(SM_CYFULLSCREEN) + 19 + 8;
    case SM_NETWORK: return 1;
    case SM_CLEANBOOT: return 0;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_SHOWSOUNDS: return 0;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_SLOWMACHINE: return 0;
    case SM_MIDEASTENABLED: return 0;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_SAMEDISPLAYFORMAT: return 1;
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return 1;
    case SM_REMOTESESSION: return 0;
    default: return 0;
  }
}

namespace {

// A negative lfHeight asks for an 11-pixel character height. The face name is copied leaving room
// for a terminating zero, and the rest of the structure is zero from value-initialization.
LOGFONTA ClassicFont(bool Bold)
{
  LOGFONTA F{};
  F.lfHeight = -11;
  F.lfWeight = Bold ? FW_BOLD : 400;
  F.lfCharSet = 0;
  std::strncpy(F.lfFaceName, "Tahoma", sizeof F.lfFaceName - 1);
  return F;
}

// Process-wide value of the foreground lock timeout, starting at 200000 and changed only by
// SPI_SETFOREGROUNDLOCKTIMEOUT.
DWORD& ForegroundLockTimeout()
{
  static DWORD V = 200000;
  return V;
}

}  // namespace

// WinIni and Param are ignored. Most SET actions succeed without effect; the foreground lock
// timeout is the exception and takes its value from PvParam itself. GET actions write fixed values
// and fail with FALSE on a null PvParam. Unknown actions set ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoA(UINT Action, UINT Param, PVOID PvParam, UINT WinIni)
{
  (void)WinIni;
  auto SetBool = [&](BOOL V) {
    if (PvParam == nullptr) return FALSE;
    *static_cast<BOOL*>(PvParam) = V;
    return TRUE;
  };
  auto SetUint = [&](UINT V) {
    if (PvParam == nullptr) return FALSE;
    *static_cast<UINT*>(PvParam) = V;
    return TRUE;
  };
  switch (Action) {
    case SPI_GETWORKAREA: {
      if (PvParam == nullptr) return FALSE;
      *static_cast<RECT*>(PvParam) = Monitors().front().Work;
      return TRUE;
    }
    case SPI_SETWORKAREA: return TRUE;
    case SPI_GETDRAGFULLWINDOWS: return SetBool(TRUE);
    case SPI_SETDRAGFULLWINDOWS: return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
      auto* N = static_cast<NONCLIENTMETRICSA*>(PvParam);
      // cbSize must equal the structure's size exactly; anything else fails before a field is
      // written.
      if (N == nullptr || N->cbSize != sizeof(NONCLIENTMETRICSA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      N->iBorderWidth = 1;
      N->iScrollWidth = 16;
      N->iScrollHeight = 16;
      N->iCaptionWidth = 18;
      N->iCaptionHeight = 18;
      N->lfCaptionFont = ClassicFont(true);
      N->iSmCaptionWidth = 12;
      N->iSmCaptionHeight = 14;
      N->lfSmCaptionFont = ClassicFont(true);
      N->iMenuWidth = 18;
      N->iMenuHeight = 18;
      N->lfMenuFont = ClassicFont(false);
      N->lfStatusFont = ClassicFont(false);
      N->lfMessageFont = ClassicFont(false);
      return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
      if (PvParam == nullptr) return FALSE;
      *static_cast<LOGFONTA*>(PvParam) = ClassicFont(false);
      return TRUE;
    case SPI_GETFOREGROUNDLOCKTIMEOUT:
      if (PvParam == nullptr) return FALSE;
      *static_cast<DWORD*>(PvParam) = ForegroundLockTimeout();
      return TRUE;
    case SPI_SETFOREGROUNDLOCKTIMEOUT:
      ForegroundLockTimeout() = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(PvParam));
      return TRUE;
    case SPI_GETBEEP: return SetBool(TRUE);
    case SPI_GETBORDER: return SetUint(1);
    case SPI_GETKEYBOARDSPEED: return SetUint(31);
    case SPI_GETKEYBOARDDELAY: return SetUint(1);
    case SPI_GETSCREENSAVETIMEOUT: return SetUint(0);
    case SPI_GETICONTITLEWRAP: return SetBool(TRUE);
    case SPI_GETMENUDROPALIGNMENT: return SetBool(FALSE);
    case SPI_GETWHEELSCROLLLINES: return SetUint(3);
    case SPI_GETMOUSEHOVERTIME: return SetUint(400);
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT: return SetUint(4);
    case SPI_GETMENUSHOWDELAY: return SetUint(400);
    case SPI_GETFONTSMOOTHING: return SetBool(TRUE);
    case SPI_GETSCREENREADER: return SetBool(FALSE);
    case SPI_GETMENUANIMATION:
    case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETLISTBOXSMOOTHSCROLLING:
    case SPI_GETMENUFADE:
    case SPI_GETSELECTIONFADE:
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETTOOLTIPFADE:
    case SPI_GETCURSORSHADOW:
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW:
    case SPI_GETHOTTRACKING:
    case SPI_GETGRADIENTCAPTIONS: return SetBool(FALSE);
    case SPI_GETKEYBOARDCUES: return SetBool(TRUE);
    default: (void)Param; SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}

// ---------------------------------------------------------------------------------------------
// Scroll bars

BOOL GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Info)
{
  // SB_CTL is forwarded as a message to the control. Otherwise only the fields named in fMask are
  // written, and others keep the caller's values. SIF_TRACKPOS gives the drag position while
  // tracking, else Pos.
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr || Info == nullptr) return FALSE;
  if (Bar == SB_CTL) return SendMessageA(Wnd, kSbmGetScrollInfo, 0, reinterpret_cast<LPARAM>(Info)) != 0 ? TRUE : FALSE;
  TScrollBar* S = BarOf(W, Bar);
  if (S == nullptr) return FALSE;
  if (Info->fMask & SIF_RANGE) {
    Info->nMin = S->Min;
    Info->nMax = S->Max;
  }
  if (Info->fMask & SIF_PAGE) Info->nPage = S->Page;
  if (Info->fMask & SIF_POS) Info->nPos = S->Pos;
  if (Info->fMask & SIF_TRACKPOS) Info->nTrackPos = S->Tracking ? S->TrackPos : S->Pos;
  return TRUE;
}

// Order matters: range, then page clamped to the range, then position clamped to the new MaxPos,
// then visibility. Example: Min 0, Max 99 and Page 150 make Page 100 and MaxPos 0, so Pos becomes
// 0. Page is not below Range, so the bar hides unless SIF_DISABLENOSCROLL is given.
int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Info, BOOL Redraw)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr || Info == nullptr) return 0;
  if (Bar == SB_CTL)
    return static_cast<int>(SendMessageA(Wnd, kSbmSetScrollInfo, Redraw, reinterpret_cast<LPARAM>(Info)));
  TScrollBar* S = BarOf(W, Bar);
  if (S == nullptr) return 0;
  if (Info->fMask & SIF_RANGE) {
    S->Min = Info->nMin;
    // A Max below Min is raised to Min, so the range always holds at least one position.
    S->Max = std::max(Info->nMin, Info->nMax);
  }
  if (Info->fMask & SIF_PAGE) S->Page = Info->nPage;
  unsigned Range = static_cast<unsigned>(S->Max - S->Min) + 1;
  if (S->Page > Range) S->Page = Range;
  if (Info->fMask & SIF_POS) S->Pos = Info->nPos;
  S->Pos = std::clamp(S->Pos, S->Min, std::max(S->Min, MaxPos(*S)));
  // Visibility is reconsidered only when range or page is given; SIF_POS alone never shows or
  // hides a bar.
  if (Info->fMask & (SIF_RANGE | SIF_PAGE)) {
    bool Needed = S->Max > S->Min && S->Page < Range;
    // With SIF_DISABLENOSCROLL, an unneeded bar stays visible and is disabled instead of hidden.
    if (Info->fMask & SIF_DISABLENOSCROLL) {
      S->Disabled = Needed ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
      if (!(W->Style & BarStyle(Bar))) ShowBars(W, BarStyle(Bar), true);
    } else {
      ShowBars(W, BarStyle(Bar), Needed);
    }
  }
  // ShowBars calls SetWindowPos, whose messages may destroy the window, so it is looked up again.
  if ((W = LookupLive(Wnd)) == nullptr) return 0;
  if (Redraw) RedrawBars(W);
  // The new, clamped position.
  return BarOf(W, Bar)->Pos;
}

// Failure and a position of 0 both give 0.
int GetScrollPos(HWND Wnd, int Bar)
{
  SCROLLINFO Si;
  Si.fMask = SIF_POS;
  return GetScrollInfo(Wnd, Bar, &Si) ? Si.nPos : 0;
}

int SetScrollPos(HWND Wnd, int Bar, int Pos, BOOL Redraw)
{
  // The old position is read before the change, since that is what is returned.
  int Old = GetScrollPos(Wnd, Bar);
  SCROLLINFO Si;
  Si.fMask = SIF_POS;
  Si.nPos = Pos;
  SetScrollInfo(Wnd, Bar, &Si, Redraw);
  return Old;
}

BOOL GetScrollRange(HWND Wnd, int Bar, int* MinPos, int* MaxPos)
{
  SCROLLINFO Si;
  Si.fMask = SIF_RANGE;
  if (!GetScrollInfo(Wnd, Bar, &Si)) return FALSE;
  if (MinPos != nullptr) *MinPos = Si.nMin;
  if (MaxPos != nullptr) *MaxPos = Si.nMax;
  return TRUE;
}

BOOL SetScrollRange(HWND Wnd, int Bar, int MinPos, int MaxPos, BOOL Redraw)
{
  SCROLLINFO Si;
  Si.fMask = SIF_RANGE;
  Si.nMin = MinPos;
  Si.nMax = MaxPos;
  return SetScrollInfo(Wnd, Bar, &Si, Redraw) >= 0 && LookupLive(Wnd) != nullptr ? TRUE : FALSE;
}

// SB_CTL shows or hides the control window itself, and SB_BOTH changes both style bits. An unknown
// bar fails without change.
BOOL ShowScrollBar(HWND Wnd, int Bar, BOOL Show)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr) return FALSE;
  if (Bar == SB_CTL) {
    ShowWindow(Wnd, Show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  DWORD Bits = Bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : (Bar == SB_VERT ? WS_VSCROLL : (Bar == SB_HORZ ? WS_HSCROLL : 0));
  if (Bits == 0) return FALSE;
  ShowBars(W, Bits, Show != FALSE);
  return TRUE;
}

// Arrows is stored as the bar's Disabled flags, for both bars under SB_BOTH. Any other SbFlags
// value changes no flags but still redraws and returns TRUE.
BOOL EnableScrollBar(HWND Wnd, UINT SbFlags, UINT Arrows)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr) return FALSE;
  if (SbFlags == static_cast<UINT>(SB_CTL)) return SendMessageA(Wnd, kSbmEnableArrows, Arrows, 0) != 0 ? TRUE : FALSE;
  if (SbFlags == static_cast<UINT>(SB_VERT) || SbFlags == static_cast<UINT>(SB_BOTH)) W->VScroll.Disabled = Arrows;
  if (SbFlags == static_cast<UINT>(SB_HORZ) || SbFlags == static_cast<UINT>(SB_BOTH)) W->HScroll.Disabled = Arrows;
  RedrawBars(W);
  return TRUE;
}

// Checks come in order: window, then cbSize, then IdObject. The rectangles written are in screen
// coordinates.
BOOL GetScrollBarInfo(HWND Wnd, LONG IdObject, SCROLLBARINFO* Info)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (Info == nullptr || Info->cbSize != sizeof(SCROLLBARINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A scroll-bar control describes itself.
  if (IdObject == OBJID_CLIENT)
    return SendMessageA(Wnd, kSbmGetScrollBarInfo, 0, reinterpret_cast<LPARAM>(Info)) != 0 ? TRUE : FALSE;
  int Bar = IdObject == OBJID_VSCROLL ? SB_VERT : (IdObject == OBJID_HSCROLL ? SB_HORZ : -1);
  if (Bar < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TScrollBar* S = BarOf(W, Bar);
  bool Shown = (W->Style & BarStyle(Bar)) != 0;
  // While dragging, the geometry uses the drag position, so the reported thumb follows the mouse.
  TThumbGeometry G = Geometry(W, Bar, S->Tracking ? S->TrackPos : S->Pos);
  POINT O = WindowOrigin(W);
  RECT R = G.Bar;
  // For a hidden bar the rectangle is where it would sit beside the client area. It is built in
  // window coordinates like G.Bar, so one offset below converts either.
  if (!Shown) {
    // Where the bar would be.
    RECT Cl = ScreenClientRect(W);
    R = Bar == SB_VERT ? RECT{Cl.right - O.x, Cl.top - O.y, Cl.right - O.x + GetSystemMetrics(SM_CXVSCROLL), Cl.bottom - O.y}
                       : RECT{Cl.left - O.x, Cl.bottom - O.y, Cl.right - O.x, Cl.bottom - O.y + GetSystemMetrics(SM_CYHSCROLL)};
  }
  OffsetRect(&R, O.x, O.y);
  Info->rcScrollBar = R;
  Info->dxyLineButton = G.Arrow;
  // Thumb edges relative to the bar's start: in the Geometry example, ThumbStart top+92 and
  // ThumbLen 16 give 92 and 108.
  int Base = Bar == SB_VERT ? G.Bar.top : G.Bar.left;
  Info->xyThumbTop = G.ThumbStart - Base;
  Info->xyThumbBottom = G.ThumbStart - Base + G.ThumbLen;
  Info->reserved = 0;
  // States: the bar, the top/left arrow, the page area before the thumb, the thumb, the page
  // area after it, the bottom/right arrow.
  std::memset(Info->rgstate, 0, sizeof Info->rgstate);
  if (!Shown) Info->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
  // Both arrows disabled, or a disabled window, mark every part unavailable; otherwise each arrow
  // is marked from its own flag.
  bool AllOff = S->Disabled == ESB_DISABLE_BOTH || (W->Style & WS_DISABLED);
  if (AllOff) {
    for (DWORD& State : Info->rgstate) State |= STATE_SYSTEM_UNAVAILABLE;
  } else {
    if (S->Disabled & ESB_DISABLE_LTUP) Info->rgstate[1] |= STATE_SYSTEM_UNAVAILABLE;
    if (S->Disabled & ESB_DISABLE_RTDN) Info->rgstate[5] |= STATE_SYSTEM_UNAVAILABLE;
  }
  if (S->Tracking) Info->rgstate[3] |= STATE_SYSTEM_PRESSED;
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Global memory and the clipboard

HGLOBAL GlobalAlloc(UINT Flags, SIZE_T Bytes)
{
  (void)Flags;
  // Flags are ignored and the contents start zeroed. Both the block and its bytes can fail to
  // allocate; either failure yields null with ERROR_NOT_ENOUGH_MEMORY. The handle is the block
  // pointer itself, registered under the lock.
  auto* B = new (std::nothrow) TGlobalBlock;
  if (B == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  try {
    B->Data.assign(Bytes, 0);
  } catch (const std::bad_alloc&) {
    delete B;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> Guard(Clip().Lock);
  Clip().Blocks.insert(B);
  return B;
}

LPVOID GlobalLock(HGLOBAL Mem)
{
  TGlobalBlock* B = Block(Mem);
  if (B == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++B->Locks;
  // A zero-byte block returns the block's own address, so a successful lock never returns null.
  return B->Data.empty() ? static_cast<void*>(B) : B->Data.data();
}

BOOL GlobalUnlock(HGLOBAL Mem)
{
  TGlobalBlock* B = Block(Mem);
  if (B == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The count never goes below zero. TRUE means still locked; FALSE with NO_ERROR means fully
  // unlocked, which the last error tells apart from a bad handle.
  if (B->Locks > 0) --B->Locks;
  SetLastError(NO_ERROR);
  return B->Locks > 0 ? TRUE : FALSE;
}

// Null returns null. An unregistered handle is returned unchanged with ERROR_INVALID_HANDLE. A
// block the clipboard holds is dropped from Text or Picture first, so the clipboard keeps no freed
// handle.
HGLOBAL GlobalFree(HGLOBAL Mem)
{
  if (Mem == nullptr) return nullptr;
  auto* B = static_cast<TGlobalBlock*>(Mem);
  {
    std::lock_guard<std::mutex> Guard(Clip().Lock);
    if (!Clip().Blocks.count(B)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return Mem;
    }
    if (Clip().Text == Mem) Clip().Text = nullptr;
    if (Clip().Picture == Mem) Clip().Picture = nullptr;
    Clip().Blocks.erase(B);
  }
  delete B;
  return nullptr;
}

// An invalid handle reports size 0.
SIZE_T GlobalSize(HGLOBAL Mem)
{
  TGlobalBlock* B = Block(Mem);
  return B == nullptr ? 0 : B->Data.size();
}

// Opening again from the same thread succeeds and replaces the opener; another thread fails while
// it is open.
BOOL OpenClipboard(HWND NewOwner)
{
  auto& C = Clip();
  if (C.Open && C.OpenThread != GetCurrentThreadId()) {
    SetLastError(5);
    return FALSE;
  }
  C.Open = true;
  C.Opener = NewOwner;
  C.OpenThread = GetCurrentThreadId();
  return TRUE;
}

// Fails when not open; OpenThread is left as it is, since nothing reads it once Open is false.
BOOL CloseClipboard()
{
  auto& C = Clip();
  if (!C.Open) return FALSE;
  C.Open = false;
  C.Opener = nullptr;
  return TRUE;
}

// Frees the held blocks and blanks both the display's text and its picture; fails unless open.
BOOL EmptyClipboard()
{
  auto& C = Clip();
  if (!C.Open) return FALSE;
  if (C.Text != nullptr) {
    HGLOBAL T = C.Text;
    C.Text = nullptr;
    GlobalFree(T);
  }
  if (C.Picture != nullptr) {
    HGLOBAL P = C.Picture;
    C.Picture = nullptr;
    GlobalFree(P);
  }
  GetDisplayBackend().SetClipboardText(String());
  GetDisplayBackend().SetClipboardPicture(String());
  return TRUE;
}

namespace {

// A packed DIB (the info header, colours and bits of a bitmap file) as a whole bitmap file:
// an offset of 0 puts the bits right after the colours.
std::vector<std::uint8_t> DibToBmpFile(const char* Dib, std::size_t Size)
{
  // The 14-byte file header: 'BM', then the total size little-endian in bytes 2 to 5, with
  // reserved bytes and offset left zero. Example: a 1064-byte DIB gives a total of 1078, stored as
  // 0x36 0x04 0 0.
  std::vector<std::uint8_t> file(14 + Size, 0);
  file[0] = 'B';
  file[1] = 'M';
  const std::size_t total = file.size();
  for (int i = 0; i < 4; ++i) file[2 + i] = static_cast<std::uint8_t>(total >> (8 * i));
  std::memcpy(file.data() + 14, Dib, Size);
  return file;
}

// The display's picture (PNG) as a packed DIB in a new global block; nullptr when it holds none
// or the picture cannot be read.
HGLOBAL PictureAsDib()
{
  // The PNG is decoded and written out as a bitmap file, then its 14-byte file header is dropped
  // to leave the packed DIB. A decode failure reported as Exception gives null.
  String png;
  if (!GetDisplayBackend().GetClipboardPicture(png)) return nullptr;
  std::vector<std::uint8_t> file;
  try {
    file = SaveBmpToBytes(LoadPngFromBytes(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  } catch (const Exception&) {
    return nullptr;
  }
  HGLOBAL H = GlobalAlloc(GMEM_MOVEABLE, file.size() - 14);
  if (H == nullptr) return nullptr;
  std::memcpy(Block(H)->Data.data(), file.data() + 14, file.size() - 14);
  return H;
}

// A CF_DIB block handed to the clipboard: the display offers it as a PNG picture.
HANDLE SetClipboardPicture(HANDLE Mem)
{
  // The DIB is checked by converting it. On failure the clipboard keeps its old picture and
  // ERROR_INVALID_PARAMETER is set. On success the previous picture block is freed unless it is
  // Mem, and the clipboard owns Mem.
  auto& C = Clip();
  TGlobalBlock* B = Block(Mem);
  if (B == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::vector<std::uint8_t> png;
  try {
    png = SavePngToBytes(LoadBmpFromBytes(DibToBmpFile(B->Data.data(), B->Data.size())), false);
  } catch (const Exception&) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (C.Picture != nullptr && C.Picture != Mem) GlobalFree(C.Picture);
  C.Picture = Mem;
  GetDisplayBackend().SetClipboardPicture(String(png.begin(), png.end()));
  return Mem;
}

}  // namespace

// CF_DIB is handled before the open and format checks. A closed clipboard or a format other than
// CF_TEXT or CF_OEMTEXT gives ERROR_INVALID_PARAMETER.
HANDLE SetClipboardData(UINT Format, HANDLE Mem)
{
  auto& C = Clip();
  if (C.Open && Format == CF_DIB) return SetClipboardPicture(Mem);
  if (!C.Open || (Format != CF_TEXT && Format != CF_OEMTEXT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  TGlobalBlock* B = Block(Mem);
  if (B == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The text ends at the first zero byte, or at the end of the block.
  std::size_t N = 0;
  while (N < B->Data.size() && B->Data[N] != '\0') ++N;
  // Example: a block holding "abc", a zero, then "xyz" hands the display "abc". The block becomes
  // the clipboard's, and any previous text block is freed.
  String Text(B->Data.data(), N);
  if (C.Text != nullptr && C.Text != Mem) GlobalFree(C.Text);
  C.Text = Mem;
  GetDisplayBackend().SetClipboardText(Text);
  return Mem;
}

// Each CF_DIB call frees the previous picture block, so a handle from an earlier call is no longer
// valid. For text, the held block is returned again while its bytes and terminating zero match the
// display's text. Otherwise a new zero-filled block of size+1 is made, so the terminator is always
// there.
HANDLE GetClipboardData(UINT Format)
{
  auto& C = Clip();
  if (C.Open && Format == CF_DIB) {
    // Read anew each time: another program may have put a picture there since.
    if (C.Picture != nullptr) {
      HGLOBAL P = C.Picture;
      C.Picture = nullptr;
      GlobalFree(P);
    }
    C.Picture = PictureAsDib();
    return C.Picture;
  }
  if (!C.Open || (Format != CF_TEXT && Format != CF_OEMTEXT)) return nullptr;
  String Text;
  if (!GetDisplayBackend().GetClipboardText(Text)) return nullptr;
  if (C.Text != nullptr) {
    TGlobalBlock* B = Block(C.Text);
    if (B != nullptr && B->Data.size() >= Text.size() + 1 && std::memcmp(B->Data.data(), Text.data(), Text.size()) == 0 &&
        B->Data[Text.size()] == '\0')
      return C.Text;
    HGLOBAL T = C.Text;
    C.Text = nullptr;
    GlobalFree(T);
  }
  HGLOBAL H = GlobalAlloc(GMEM_MOVEABLE, Text.size() + 1);
  if (H == nullptr) return nullptr;
  std::memcpy(Block(H)->Data.data(), Text.data(), Text.size());
  C.Text = H;
  return H;
}

// Needs no open clipboard. Empty text counts as unavailable, while any picture the display holds
// counts.
BOOL IsClipboardFormatAvailable(UINT Format)
{
  if (Format == CF_DIB) {
    String Png;
    return GetDisplayBackend().GetClipboardPicture(Png) ? TRUE : FALSE;
  }
  if (Format != CF_TEXT && Format != CF_OEMTEXT) return FALSE;
  String Text;
  return GetDisplayBackend().GetClipboardText(Text) && !Text.empty() ? TRUE : FALSE;
}

void SetPrimarySelectionText(const String& Text) { GetDisplayBackend().SetPrimaryText(Text); }

bool GetPrimarySelectionText(String& Text) { return GetDisplayBackend().GetPrimaryText(Text); }

// ---------------------------------------------------------------------------------------------
// Message boxes and the tray

int MessageBoxA(HWND Wnd, LPCSTR Text, LPCSTR Caption, UINT Type)
{
  (void)Wnd;
  // The handler gets empty text for a null Text and "Error" for a null Caption.
  auto& H = BoxHandler();
  if (H) return H(Text != nullptr ? String(Text) : String(), Caption != nullptr ? String(Caption) : String("Error"), Type);
  // Rows follow the MB_ button sets from MB_OK to MB_RETRYCANCEL, and columns the default button.
  // The answer is the default button, as if pressed: MB_YESNO with MB_DEFBUTTON2 gives IDNO.
  // Out-of-range set or default indexes fall back to 0.
  static const int Buttons[][3] = {
      {IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},      {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
  };
  UINT Set = Type & MB_TYPEMASK;
  if (Set > 5) Set = 0;
  UINT Def = (Type & MB_DEFMASK) >> 8;
  if (Def > 2) Def = 0;
  return Buttons[Set][Def];
}

void SetMessageBoxHandler(std::function<int(const String& Text, const String& Caption, UINT Type)> Handler)
{
  BoxHandler() = std::move(Handler);
}

// Icons are identified by (hWnd, uID). Apply copies only the fields flagged in uFlags, and the tip
// is bounded by its array, so it needs no terminating zero.
BOOL Shell_NotifyIconA(DWORD Message, NOTIFYICONDATAA* Data)
{
  if (Data == nullptr) return FALSE;
  auto& T = Tray();
  const bool Dock = GetDisplayBackend().HasTrayProtocol();
  auto Find = [&] {
    return std::find_if(T.Icons.begin(), T.Icons.end(),
                        [&](const TTrayIcon& I) { return I.Wnd == Data->hWnd && I.Id == Data->uID; });
  };
  auto Apply = [&](TTrayIcon& I) {
    if (Data->uFlags & NIF_MESSAGE) I.CallbackMessage = Data->uCallbackMessage;
    if (Data->uFlags & NIF_ICON) I.Icon = Data->hIcon;
    if (Data->uFlags & NIF_TIP) I.Tip = String(Data->szTip, strnlen(Data->szTip, sizeof Data->szTip));
  };
  switch (Message) {
    case NIM_ADD: {
      TTrayIcon I;
      {
        std::lock_guard<std::mutex> Guard(T.Lock);
        // Adding fails for an existing pair, an unavailable tray or a dead window. The lock is
        // released before DockTrayIcon runs.
        if (Find() != T.Icons.end() || !T.Available || LookupLive(Data->hWnd) == nullptr) return FALSE;
      }
      I.Wnd = Data->hWnd;
      I.Id = Data->uID;
      Apply(I);
      // With a tray of the window system the icon is there only once the tray took it; the
      // windows are made outside the lock (their destruction takes it).
      if (Dock && (I.Docked = DockTrayIcon(I.Wnd, I.Id, I.CallbackMessage, I.Icon, I.Tip)) == nullptr) return FALSE;
      std::lock_guard<std::mutex> Guard(T.Lock);
      T.Icons.push_back(I);
      return TRUE;
    }
    case NIM_MODIFY: {
      TTrayIcon I;
      {
        std::lock_guard<std::mutex> Guard(T.Lock);
        auto It = Find();
        if (It == T.Icons.end()) return FALSE;
        Apply(*It);
        I = *It;
      }
      // Changes are applied under the lock; the docked window is updated afterwards from a copy.
      if (I.Docked) UpdateDockedIcon(I.Docked, I.CallbackMessage, I.Icon, I.Tip);
      return TRUE;
    }
    case NIM_DELETE: {
      HWND Docked = nullptr;
      {
        std::lock_guard<std::mutex> Guard(T.Lock);
        auto It = Find();
        if (It == T.Icons.end()) return FALSE;
        Docked = It->Docked;
        T.Icons.erase(It);
      }
      if (Docked) RemoveDockedIcon(Docked);
      return TRUE;
    }
    // These only report whether the icon exists.
    case NIM_SETFOCUS:
    case NIM_SETVERSION: {
      std::lock_guard<std::mutex> Guard(T.Lock);
      return Find() != T.Icons.end() ? TRUE : FALSE;
    }
    default: return FALSE;
  }
}

std::vector<TTrayIcon> GetTrayIcons()
{
  auto& T = Tray();
  std::lock_guard<std::mutex> Guard(T.Lock);
  // A copy, so callers can walk it without holding the lock.
  return T.Icons;
}

void SetTrayAvailable(bool Available)
{
  auto& T = Tray();
  std::lock_guard<std::mutex> Guard(T.Lock);
  T.Available = Available;
}

// Posts the icon's callback message with wParam the Id and lParam the mouse message. An icon
// without a callback message counts as handled without posting, and an unknown icon gives false.
bool SendTrayMouseMessage(HWND Wnd, UINT Id, UINT MouseMessage)
{
  TTrayIcon Icon;
  {
    auto& T = Tray();
    std::lock_guard<std::mutex> Guard(T.Lock);
    auto It = std::find_if(T.Icons.begin(), T.Icons.end(), [&](const TTrayIcon& I) { return I.Wnd == Wnd && I.Id == Id; });
    if (It == T.Icons.end()) return false;
    Icon = *It;
  }
  if (Icon.CallbackMessage == 0) return true;
  return PostMessageA(Wnd, Icon.CallbackMessage, Id, static_cast<LPARAM>(MouseMessage)) != FALSE;
}
