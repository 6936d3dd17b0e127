// Input: the display backend and its events turned into messages (hit testing, mouse
// activation, cursor, capture, double clicks, mouse leave and hover, keys and characters,
// focus and activation, drops), the keyboard state, the cursor and the caret.
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

#include "platform/gdi/SurfaceDC.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Thread.h"
#include "platform/win/WinInternal.h"

namespace QvWin {

// Callers here pass SendHitTest true and no start window, and read a Hit of HTERROR as a window
// that a modal one has disabled.
TWnd* HitWindow(POINT P, LRESULT& Hit, bool SendHitTest, TWnd* StartTop);
// Maps a backend window to its TWnd; every caller here drops the event when this gives nullptr.
TWnd* WindowOfDisplay(TDisplayWindow D);
// Called for each Configured event, with the bounds the display reports for the window.
void DisplayConfigured(TWnd* W, const RECT& Bounds);

namespace {

// Ids for SetInternalTimer and KillInternalTimer, one for hover tracking and one for caret
// blinking; they must differ, because each kill names only an id.
constexpr UINT_PTR kHoverTimer = 0x51;
constexpr UINT_PTR kCaretTimer = 0x52;

// One pending WM_DROPFILES. The heap address of this object is itself the HDROP, so it has to stay
// in S().Drops until DragFinish erases it.
struct TDropData {
  std::vector<String> Files;
  POINT Point{};
  bool NonClient = false;
};

// Input state for the whole process. Only Backend is guarded, by BackendLock in SetDisplayBackend
// and GetDisplayBackend; every other field is read and written without a lock.
struct TInputState {
  std::unique_ptr<TDisplayBackend> Backend;
  // Recursive, so a thread that already holds it can lock it again.
  std::recursive_mutex BackendLock;
  HWND Active = nullptr;
  HWND Focus = nullptr;
  HWND Capture = nullptr;
  // True when SetCapture also grabbed the pointer at the display, so ReleaseCapture knows it has
  // to ungrab.
  bool CaptureGrab = false;
  // One byte per virtual key, mouse buttons included: 0x80 while held, and bit 1 flipped on each
  // press, as GetKeyState reports.
  BYTE Keys[256]{};
  // Last known pointer position in screen coordinates, set by mouse and wheel events and by
  // SetCursorPos.
  POINT Cursor{};
  HCURSOR CurrentCursor = nullptr;
  // ShowCursor counter; SetCursor passes a shape to the display only while it is zero or more.
  int CursorShow = 0;
  UINT DoubleClickTime = 500;
  // Double clicks.
  HWND LastClickWnd = nullptr;
  // The last press that could begin a double click, kept with its message, time, point, area and
  // hit code.
  UINT LastClickMsg = 0;
  DWORD LastClickTime = 0;
  POINT LastClickPt{};
  bool LastClickNc = false;
  LRESULT LastClickHit = 0;
  // Mouse leave / hover.
  HWND LeaveWnd = nullptr;
  // Whether leave tracking is for the non-client part of LeaveWnd.
  bool LeaveNc = false;
  // Window waiting for a hover message; HoverFired and CheckLeave clear it.
  HWND HoverWnd = nullptr;
  DWORD HoverTime = 400;
  // Point the hover delay is measured from; RestartHover moves it.
  POINT HoverStart{};
  bool HoverNc = false;
  // Window that got the last mouse message; SetCursor and the MouseLeave event use it.
  HWND LastMouseWnd = nullptr;
  // Key text from the display, by the serial in a key message's scan-code byte.
  std::map<BYTE, String> KeyTexts;
  // Cycles from 1 to 255 and skips 0, because a 0 in the scan-code byte means that no text is
  // stored.
  BYTE NextSerial = 1;
  BYTE LastKeySerial = 0;
  // Set once TranslateKey has handled the latest key, so that a later Char event is compared with
  // its text instead of stored.
  bool LastKeyTranslated = false;
  String LastTranslatedText;
  // A FocusOut held back until PumpDisplay sees whether a FocusIn follows.
  bool PendingFocusOut = false;
  bool AltAlone = false;  // Alt pressed and no other key since
  // Events from the display not yet turned into messages: input is converted one event at a
  // time, when the previous input message has been taken from the queue, so that what a
  // handler does (capture, a modal loop) decides where the next input goes, as on Windows.
  std::deque<TDisplayEvent> Raw;
  // Caret.
  HWND CaretWnd = nullptr;
  // Caret size in pixels and position in client coordinates of CaretWnd.
  int CaretW = 0, CaretH = 0;
  POINT CaretPos{};
  // Hide count: the caret shows only at 0. It starts at 1, so a new caret stays hidden until
  // ShowCaret.
  int CaretHide = 1;
  // Whether the inverted pixels are on screen now; inverting is its own undo, so erasing inverts
  // only when this is set.
  bool CaretDrawn = false;
  // Blink period in milliseconds.
  UINT CaretBlink = 530;
  // The shape of a grey or bitmap caret (owned; nullptr for a solid caret): white where the
  // pixels under it are inverted, black where they are left alone, other colours XOR-ed in.
  HBITMAP CaretShape = nullptr;
  // Memory DC that keeps CaretShape selected for BitBlt; CaretShapeOld is the object it displaced,
  // which is put back before the DC is deleted.
  HDC CaretShapeDc = nullptr;
  HGDIOBJ CaretShapeOld = nullptr;
  // Drops.
  std::vector<std::unique_ptr<TDropData>> Drops;
};

// Allocated once and never deleted, so it stays usable during static destruction.
TInputState& S()
{
  static TInputState* St = new TInputState;
  return *St;
}

// Turns each event it gets into window messages at once.
struct TSink : IDisplaySink {
  void DisplayEvent(const TDisplayEvent& E) override;
};

// Only queues events in Raw; PumpDisplay pulls from the backend through it and then hands events
// one by one to Sink.
struct TRawSink : IDisplaySink {
  void DisplayEvent(const TDisplayEvent& E) override;
};

TSink& Sink()
{
  static TSink T;
  return T;
}

TRawSink& RawSink()
{
  static TRawSink T;
  return T;
}

// Event kinds that PumpDisplay holds back in Raw while input messages are still queued; other
// kinds go through at once.
bool IsInputEvent(TDisplayEvent::TKind K)
{
  switch (K) {
    case TDisplayEvent::MouseMove:
    case TDisplayEvent::ButtonDown:
    case TDisplayEvent::ButtonUp:
    case TDisplayEvent::Wheel:
    case TDisplayEvent::KeyDown:
    case TDisplayEvent::KeyUp:
    case TDisplayEvent::Char: return true;
    default: return false;
  }
}

// Keyboard messages, client mouse messages and the non-client mouse range.
bool IsInputMessage(UINT M)
{
  return (M >= WM_KEYFIRST && M <= WM_KEYLAST) || (M >= WM_MOUSEFIRST && M <= WM_MOUSELAST) ||
         (M >= WM_NCMOUSEMOVE && M <= WM_NCMBUTTONDBLCLK);
}

// Scans the posted messages under the queue lock; true means earlier input has not yet been taken.
bool InputWaiting()
{
  TThreadQueue& Queue = CurrentQueue();
  std::lock_guard<std::mutex> Guard(Queue.Lock);
  for (const MSG& M : Queue.Posted)
    if (IsInputMessage(M.message)) return true;
  return false;
}

// Button bits come from Keys, Shift and Control from the event's modifiers; HoverFired passes 0
// and so gets only the buttons.
WPARAM KeyFlags(unsigned Modifiers)
{
  WPARAM F = 0;
  auto& St = S();
  if (St.Keys[VK_LBUTTON] & 0x80) F |= MK_LBUTTON;
  if (St.Keys[VK_RBUTTON] & 0x80) F |= MK_RBUTTON;
  if (St.Keys[VK_MBUTTON] & 0x80) F |= MK_MBUTTON;
  if (Modifiers & MK_SHIFT) F |= MK_SHIFT;
  if (Modifiers & MK_CONTROL) F |= MK_CONTROL;
  return F;
}

// The WORD casts keep the low 16 bits, so a negative coordinate survives as two's complement, e.g.
// -5 becomes 0xFFFB and GET_X_LPARAM reads it back as -5.
LPARAM PointParam(POINT P) { return MAKELPARAM(static_cast<WORD>(P.x), static_cast<WORD>(P.y)); }

// A solid caret inverts its rectangle; a shaped one is XOR-ed in from CaretShapeDc. Either way a
// second call restores the pixels, which is why CaretDrawn records the parity.
void CaretInvert()
{
  auto& St = S();
  TWnd* W = LookupLive(St.CaretWnd);
  if (W == nullptr) return;
  HDC Dc = GetDC(St.CaretWnd);
  if (Dc == nullptr) return;
  if (St.CaretShapeDc != nullptr)
    BitBlt(Dc, St.CaretPos.x, St.CaretPos.y, St.CaretW, St.CaretH, St.CaretShapeDc, 0, 0, SRCINVERT);
  else
    PatBlt(Dc, St.CaretPos.x, St.CaretPos.y, St.CaretW, St.CaretH, DSTINVERT);
  ReleaseDC(St.CaretWnd, Dc);
}

// Also works when only the bitmap was made, as the failure path of MakeCaretShape needs; all three
// fields end as nullptr.
void FreeCaretShape()
{
  auto& St = S();
  if (St.CaretShapeDc != nullptr) {
    SelectObject(St.CaretShapeDc, St.CaretShapeOld);
    DeleteDC(St.CaretShapeDc);
  }
  if (St.CaretShape != nullptr) DeleteObject(St.CaretShape);
  St.CaretShapeDc = nullptr;
  St.CaretShapeOld = nullptr;
  St.CaretShape = nullptr;
}

// The pixels of a caret shape, 0x00RRGGBB top-down: a halftone pattern for the grey caret,
// a copy of the application's bitmap otherwise (so that the caret does not depend on the
// bitmap staying alive or unselected). False when Bitmap is not a bitmap.
bool CaretShapePixels(HBITMAP Bitmap, bool Grey, int& Width, int& Height, std::vector<std::uint32_t>& Pixels)
{
  // Checkerboard sized by the Width and Height passed in, white where X+Y is even; a 2x2 caret is
  // white at (0,0) and (1,1).
  if (Grey) {
    Pixels.assign(static_cast<std::size_t>(Width) * Height, 0);
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X)
        if (((X + Y) & 1) == 0) Pixels[static_cast<std::size_t>(Y) * Width + X] = 0xFFFFFF;
    return true;
  }
  BITMAP Info{};
  // Rejects anything that is not a bitmap, a GetObjectA that fails, and zero or negative width or
  // zero height; a negative bmHeight is a top-down bitmap, so its absolute value is used.
  if (GetObjectType(Bitmap) != OBJ_BITMAP || GetObjectA(Bitmap, sizeof Info, &Info) != static_cast<int>(sizeof Info) || Info.bmWidth <= 0 ||
      Info.bmHeight == 0)
    return false;
  Width = Info.bmWidth;
  Height = Info.bmHeight < 0 ? -Info.bmHeight : Info.bmHeight;
  Pixels.assign(static_cast<std::size_t>(Width) * Height, 0);
  HDC Dc = CreateCompatibleDC(nullptr);
  if (Dc == nullptr) return false;
  BITMAPINFO Bi{};
  Bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  Bi.bmiHeader.biWidth = Width;
  // A negative height asks GetDIBits for top-down rows, in the order that Pixels and CreateBitmap
  // use.
  Bi.bmiHeader.biHeight = -Height;
  Bi.bmiHeader.biPlanes = 1;
  Bi.bmiHeader.biBitCount = 32;
  Bi.bmiHeader.biCompression = BI_RGB;
  // Returns the number of lines copied; anything short of Height counts as failure.
  int Lines = GetDIBits(Dc, Bitmap, 0, static_cast<UINT>(Height), Pixels.data(), &Bi, DIB_RGB_COLORS);
  DeleteDC(Dc);
  if (Lines != Height) return false;
  // Clears the top byte, so that only the colour takes part in the XOR.
  for (auto& P : Pixels) P &= 0xFFFFFF;
  return true;
}

// Builds a 32-bit bitmap from the pixels and keeps it selected in its own memory DC for
// CaretInvert. On any failure both are freed and false is returned.
bool MakeCaretShape(const std::vector<std::uint32_t>& Pixels, int Width, int Height)
{
  auto& St = S();
  St.CaretShape = CreateBitmap(Width, Height, 1, 32, Pixels.data());
  if (St.CaretShape != nullptr) St.CaretShapeDc = CreateCompatibleDC(nullptr);
  if (St.CaretShapeDc == nullptr) {
    FreeCaretShape();
    return false;
  }
  St.CaretShapeOld = SelectObject(St.CaretShapeDc, St.CaretShape);
  return true;
}

void CaretErase()
{
  auto& St = S();
  if (St.CaretDrawn) {
    CaretInvert();
    St.CaretDrawn = false;
  }
}

// Does nothing while hidden; otherwise each tick flips the caret on or off.
void CaretBlinkTick()
{
  auto& St = S();
  if (St.CaretWnd == nullptr || St.CaretHide > 0) return;
  CaretInvert();
  St.CaretDrawn = !St.CaretDrawn;
}

// Called with the window and part under the pointer. When these differ from what is tracked, the
// leave message is posted once and tracking is dropped first, so a window must call
// TrackMouseEvent again; hover tracking is cancelled with no message.
void CheckLeave(HWND Under, bool UnderNc)
{
  auto& St = S();
  if (St.LeaveWnd != nullptr && (St.LeaveWnd != Under || St.LeaveNc != UnderNc)) {
    HWND L = St.LeaveWnd;
    bool Nc = St.LeaveNc;
    St.LeaveWnd = nullptr;
    if (LookupLive(L) != nullptr) {
      MSG M{};
      M.hwnd = L;
      M.message = Nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE;
      M.time = Now();
      M.pt = St.Cursor;
      PostInput(M);
      // Wakes the current queue, so that a wait for messages sees the posted leave.
      CurrentQueue().Wake();
    }
  }
  if (St.HoverWnd != nullptr && (St.HoverWnd != Under || St.HoverNc != UnderNc)) {
    St.HoverWnd = nullptr;
    KillInternalTimer(kHoverTimer);
  }
}

// One-shot: the timer is killed and HoverWnd cleared, so each TrackMouseEvent gives at most one
// hover. Client hover carries key flags and client coordinates; non-client hover carries HTCLIENT
// and screen coordinates.
void HoverFired()
{
  auto& St = S();
  KillInternalTimer(kHoverTimer);
  HWND H = St.HoverWnd;
  St.HoverWnd = nullptr;
  if (H == nullptr || LookupLive(H) == nullptr) return;
  POINT P = St.Cursor;
  if (!St.HoverNc) ScreenToClient(H, &P);
  MSG M{};
  M.hwnd = H;
  M.message = St.HoverNc ? WM_NCMOUSEHOVER : WM_MOUSEHOVER;
  M.wParam = St.HoverNc ? static_cast<WPARAM>(HTCLIENT) : KeyFlags(0);
  M.lParam = PointParam(St.HoverNc ? St.Cursor : P);
  M.time = Now();
  M.pt = St.Cursor;
  PostInput(M);
}

// With a 4x4 hover rectangle, a move of more than 2 pixels from HoverStart restarts the delay from
// the new point: from (10,10), (13,10) restarts it and (12,10) does not. A move reported at
// HoverStart itself restarts it too.
void RestartHover(POINT P)
{
  auto& St = S();
  if (St.HoverWnd == nullptr) return;
  int Hw = 4, Hh = 4;
  if (std::abs(P.x - St.HoverStart.x) > Hw / 2 || std::abs(P.y - St.HoverStart.y) > Hh / 2 ||
      P == St.HoverStart) {
    St.HoverStart = P;
    SetInternalTimer(kHoverTimer, St.HoverTime, HoverFired);
  }
}

// Button 1 is left, 3 is right and any other is middle; up is down+1. The non-client message is
// found by offset, since both ranges have the same layout: right, up, non-client gives
// WM_RBUTTONUP - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN = WM_NCRBUTTONUP.
UINT ButtonMessage(int Button, bool Down, bool Nc)
{
  UINT Base;
  switch (Button) {
    case 1: Base = WM_LBUTTONDOWN; break;
    case 3: Base = WM_RBUTTONDOWN; break;
    default: Base = WM_MBUTTONDOWN; break;
  }
  UINT M = Down ? Base : Base + 1;
  if (Nc) M = M - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN;
  return M;
}

int ButtonVk(int Button) { return Button == 1 ? VK_LBUTTON : (Button == 3 ? VK_RBUTTON : VK_MBUTTON); }

// Chooses a target (tray icon, capture holder, or the window hit-tested under the pointer),
// updates leave tracking, runs activation and WM_SETCURSOR for presses and moves outside capture,
// detects double clicks and posts one mouse message. After each sent message the window is looked
// up again, because a handler may destroy it.
void RouteMouse(const TDisplayEvent& E)
{
  auto& St = S();
  POINT P{E.X, E.Y};
  St.Cursor = P;
  bool Down = E.Kind == TDisplayEvent::ButtonDown;
  bool Up = E.Kind == TDisplayEvent::ButtonUp;
  if (Down || Up) {
    BYTE& K = St.Keys[ButtonVk(E.Button)];
    // A press flips the toggle bit and sets the held bit; a release clears only the held bit.
    if (Down) K = static_cast<BYTE>((K ^ 1) | 0x80);
    else K &= ~0x80;
  }
  // The display's time is used only when the message clock runs in real time, so that message
  // times stay on one clock.
  DWORD Time = E.Time != 0 && GetMessageClock().IsRealTime() ? E.Time : Now();
  // A tray icon gets what the display reports at it: the tray is another program's window, which
  // no capture of ours holds. A press on it ends a capture held elsewhere (the icon's menu closes
  // as on a click outside it) and reaches the icon all the same.
  TWnd* Icon = WindowOfDisplay(E.Window);
  if (Icon != nullptr && !Icon->TrayIcon) Icon = nullptr;
  if (Icon != nullptr && Down && St.Capture != nullptr && St.Capture != Icon->Handle &&
      LookupLive(St.Capture) != nullptr) {
    HWND Holder = St.Capture;
    HWND IconH = Icon->Handle;
    // The holder gets WM_CANCELMODE first; capture is released here only if its handler did not
    // already release it.
    SendMessageA(Holder, WM_CANCELMODE, 0, 0);
    if (St.Capture == Holder) ReleaseCapture();
    if ((Icon = LookupLive(IconH)) == nullptr) return;
  }
  TWnd* Target = nullptr;
  LRESULT Hit = HTCLIENT;
  if (Icon != nullptr && (St.Capture == nullptr || St.Capture == Icon->Handle)) {
    Target = Icon;
    CheckLeave(Icon->Handle, false);
  } else if (St.Capture != nullptr && LookupLive(St.Capture) != nullptr) {
    Target = LookupLive(St.Capture);
    // Leave tracking still follows the window that is really under the pointer.
    TWnd* Top = TopLevelAt(P);
    TWnd* Under = Top != nullptr ? ChildAt(Top, P, true, false) : nullptr;
    CheckLeave(Under != nullptr ? Under->Handle : nullptr, false);
  } else {
    // Hit-testing sends messages, so the window is looked up again afterwards by handle.
    Target = HitWindow(P, Hit, true, nullptr);
    HWND Th = Target != nullptr ? Target->Handle : nullptr;
    CheckLeave(Th, Hit != HTCLIENT);
    if (Target == nullptr) {
      St.LastMouseWnd = nullptr;
      return;
    }
    Target = LookupLive(Th);
    if (Target == nullptr) return;
  }
  HWND H = Target->Handle;
  St.LastMouseWnd = H;
  UINT MouseMsg = E.Kind == TDisplayEvent::MouseMove ? WM_MOUSEMOVE : ButtonMessage(E.Button, Down, false);
  bool Captured = St.Capture == H;

  // A press on a disabled window sets the cursor and posts no mouse message.
  if (Hit == HTERROR) {
    SendMessageA(H, WM_SETCURSOR, reinterpret_cast<WPARAM>(H), MAKELPARAM(static_cast<WORD>(HTERROR), static_cast<WORD>(MouseMsg)));
    if (Down) {
      // A window disabled by a modal one: bring the modal one forward.
      HWND Popup = GetWindow(H, GW_ENABLEDPOPUP);
      if (Popup != nullptr) SetActiveWindow(Popup);
    }
    return;
  }

  // A press outside capture on a window whose top-level window is inactive and can be activated
  // asks WM_MOUSEACTIVATE. A reply of 0 is treated as activate; the two eat replies end the press
  // here.
  if (Down && !Captured) {
    TWnd* Top = TopLevelOf(Target);
    HWND TopH = Top->Handle;
    if (TopH != St.Active && !(Top->ExStyle & WS_EX_NOACTIVATE)) {
      LRESULT Ma = SendMessageA(H, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(TopH),
                                MAKELPARAM(static_cast<WORD>(Hit), static_cast<WORD>(MouseMsg)));
      if (Ma == MA_ACTIVATE || Ma == MA_ACTIVATEANDEAT || Ma == 0) {
        if ((Top = LookupLive(TopH)) != nullptr) ActivateWindow(Top, WA_CLICKACTIVE);
      }
      if (Ma == MA_ACTIVATEANDEAT || Ma == MA_NOACTIVATEANDEAT) return;
      if ((Target = LookupLive(H)) == nullptr) return;
    }
    // MdiChildPressed runs for each such press; the window is looked up again after it.
    MdiChildPressed(Target);
    if ((Target = LookupLive(H)) == nullptr) return;
  }
  // The capture holder gets no WM_SETCURSOR.
  if (!Captured) {
    SendMessageA(H, WM_SETCURSOR, reinterpret_cast<WPARAM>(H),
                 MAKELPARAM(static_cast<WORD>(Hit), static_cast<WORD>(MouseMsg)));
    if ((Target = LookupLive(H)) == nullptr) return;
  }
  // Hit stays HTCLIENT on the tray-icon and capture routes, so only the hit-tested route gives
  // non-client messages.
  bool Nc = Hit != HTCLIENT && !Captured;
  MSG M{};
  M.hwnd = H;
  M.time = Time;
  M.pt = P;
  if (E.Kind == TDisplayEvent::MouseMove) {
    M.message = Nc ? WM_NCMOUSEMOVE : WM_MOUSEMOVE;
    if (St.HoverWnd == H) RestartHover(P);
  } else {
    M.message = ButtonMessage(E.Button, Down, Nc);
    if (Down) {
      int Cx = GetSystemMetrics(SM_CXDOUBLECLK), Cy = GetSystemMetrics(SM_CYDOUBLECLK);
      // Same window, same message and same area (and the same hit code in the non-client area),
      // within DoubleClickTime, and within half the double-click rectangle each way: with
      // SM_CXDOUBLECLK at 4, up to 2 pixels. The unsigned subtraction still gives the right gap
      // when the clock wraps.
      bool Double = St.LastClickWnd == H && St.LastClickMsg == M.message && St.LastClickNc == Nc &&
                    (!Nc || St.LastClickHit == Hit) && (Time - St.LastClickTime) <= St.DoubleClickTime &&
                    std::abs(P.x - St.LastClickPt.x) <= Cx / 2 && std::abs(P.y - St.LastClickPt.y) <= Cy / 2;
      // Only classes with CS_DBLCLKS get the double click; otherwise the press is remembered as a
      // new first click.
      if (Double && Target->Class != nullptr && (Target->Class->Style & CS_DBLCLKS)) {
        M.message += 2;  // ...BUTTONDBLCLK
        // Cleared, so that a third press starts a new pair instead of giving a second double
        // click.
        St.LastClickWnd = nullptr;
      } else {
        St.LastClickWnd = H;
        St.LastClickMsg = M.message;
        St.LastClickTime = Time;
        St.LastClickPt = P;
        St.LastClickNc = Nc;
        St.LastClickHit = Hit;
      }
    }
  }
  // Non-client messages carry the hit code and screen coordinates; client ones carry key flags and
  // client coordinates.
  if (Nc) {
    M.wParam = static_cast<WPARAM>(Hit);
    M.lParam = PointParam(P);
  } else {
    POINT C = P;
    ScreenToClient(H, &C);
    M.wParam = KeyFlags(E.Modifiers);
    M.lParam = PointParam(C);
  }
  PostInput(M);
}

void RouteWheel(const TDisplayEvent& E)
{
  auto& St = S();
  St.Cursor = POINT{E.X, E.Y};
  // The wheel turns what lies under the pointer, as today's desktops do, whether or not it has
  // the focus (the window's default handling passes it up to the parent); a window that holds
  // the mouse keeps it. Over a window a modal one disabled it does nothing; where no window
  // takes the point it goes to the focus.
  HWND T = nullptr;
  if (St.Capture != nullptr && LookupLive(St.Capture) != nullptr) {
    T = St.Capture;
  } else {
    LRESULT Hit = HTCLIENT;
    TWnd* Under = HitWindow(St.Cursor, Hit, true, nullptr);
    if (Under != nullptr && Hit == HTERROR) return;
    if (Under != nullptr) T = Under->Handle;
  }
  // With no window under the pointer, the focus or else the active window gets the wheel.
  if (T == nullptr) T = St.Focus != nullptr ? St.Focus : St.Active;
  if (T == nullptr || LookupLive(T) == nullptr) return;
  MSG M{};
  M.hwnd = T;
  M.message = WM_MOUSEWHEEL;
  // Low word is the key flags and high word the signed delta, e.g. -120 stored as 0xFF88.
  M.wParam = MAKEWPARAM(static_cast<WORD>(KeyFlags(E.Modifiers)), static_cast<WORD>(static_cast<SHORT>(E.WheelDelta)));
  M.lParam = PointParam(St.Cursor);
  M.time = E.Time != 0 ? E.Time : Now();
  M.pt = St.Cursor;
  PostInput(M);
}

// Side-specific Shift, Control and Alt become generic; any other key keeps its low byte.
int GenericVk(unsigned Vk)
{
  switch (Vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return static_cast<int>(Vk & 0xFF);
  }
}

// Updates the key state, decides between system and plain keys, gives each key-down a serial for
// its text and posts one key message to the focus, or to the active window when nothing has the
// focus.
void RouteKey(const TDisplayEvent& E)
{
  auto& St = S();
  bool Down = E.Kind == TDisplayEvent::KeyDown;
  int Vk = GenericVk(E.VirtualKey);
  // Read before the state is updated, so an auto-repeated press is seen as already down.
  bool WasDown = (St.Keys[Vk] & 0x80) != 0;
  SetKeyStateFromEvent(E.VirtualKey, Down);
  bool Alt = (St.Keys[VK_MENU] & 0x80) != 0 || (E.Modifiers & 0x100) != 0;
  bool Ctrl = (St.Keys[VK_CONTROL] & 0x80) != 0;
  HWND T = St.Focus;
  // Alt without Ctrl makes a system key, and so do F10 and the Alt key itself.
  bool Sys = (Alt && !Ctrl) || Vk == VK_F10 || (Vk == VK_MENU);
  // Set by the first Alt press, kept through Alt auto-repeat, cleared by any other press. Alt
  // down, A down, Alt up: AltAlone goes true, then false, so the release posts WM_KEYUP.
  if (Down) St.AltAlone = Vk == VK_MENU ? (St.AltAlone || !WasDown) : false;
  // Alt released after a combination comes as a plain key-up, so that it opens no menu; so does
  // Alt held while another program had the keyboard (Alt+F4 or Alt+Tab of a window manager).
  if (!Down && Vk == VK_MENU) {
    Sys = St.AltAlone && !E.UnseenKeys;
    St.AltAlone = false;
  }
  if (T == nullptr) {
    // Without a focus window the active window gets the keys as system keys.
    T = St.Active;
    Sys = true;
  }
  if (T == nullptr || LookupLive(T) == nullptr) return;
  MSG M{};
  M.hwnd = T;
  M.message = Down ? (Sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (Sys ? WM_SYSKEYUP : WM_KEYUP);
  M.wParam = static_cast<WPARAM>(Vk);
  // Each key-down takes a fresh serial, and text left over under that number from an earlier key
  // is dropped.
  BYTE Serial = 0;
  if (Down) {
    Serial = St.NextSerial;
    St.NextSerial = static_cast<BYTE>(St.NextSerial == 255 ? 1 : St.NextSerial + 1);
    St.KeyTexts.erase(Serial);
    St.LastKeySerial = Serial;
    St.LastKeyTranslated = false;
  }
  // Repeat count 1 in the low word, and the serial in bits 16-23, where the scan code normally
  // sits; TranslateKey reads it back from there.
  LPARAM L = 1 | (static_cast<LPARAM>(Serial) << 16);
  if (Alt && Vk != VK_MENU ? true : (Alt && !Down)) L |= KF_ALTDOWN_BIT;
  if (Down && (WasDown || E.Repeat)) L |= KF_REPEAT_BIT;
  // Key-ups always carry both the previous-state and the transition bits.
  if (!Down) L |= KF_REPEAT_BIT | KF_UP_BIT;
  M.lParam = L;
  M.time = E.Time != 0 ? E.Time : Now();
  M.pt = St.Cursor;
  PostInput(M);
}

// One message per byte of Text, with repeat count 1 and no serial.
void PostChars(HWND T, const String& Text, bool Sys)
{
  for (unsigned char C : Text) {
    MSG M{};
    M.hwnd = T;
    M.message = Sys ? WM_SYSCHAR : WM_CHAR;
    M.wParam = C;
    M.lParam = 1;
    M.time = Now();
    M.pt = S().Cursor;
    PostInput(M);
  }
}

// While the latest key has not been through TranslateKey, its text is stored under its serial for
// TranslateKey to use. Once it has, text equal to what TranslateKey produced is dropped once. Any
// other text goes straight to the focus or active window.
void RouteChar(const TDisplayEvent& E)
{
  auto& St = S();
  if (E.Text.empty()) return;
  if (St.LastKeySerial != 0 && !St.LastKeyTranslated) {
    St.KeyTexts[St.LastKeySerial] = E.Text;
    return;
  }
  if (St.LastKeyTranslated && St.LastTranslatedText == E.Text) {
    St.LastTranslatedText.clear();
    return;
  }
  HWND T = St.Focus != nullptr ? St.Focus : St.Active;
  if (T != nullptr && LookupLive(T) != nullptr) PostChars(T, E.Text, false);
}

// The character a key gives on a US keyboard, 0 for none.
int KeyChar(int Vk, bool Shift, bool Ctrl, bool Caps)
{
  // With Ctrl a letter gives its control code 1-26, e.g. Ctrl+C gives 3; without Ctrl, upper case
  // is Shift XOR Caps, so Shift with Caps on gives lower case.
  if (Vk >= 'A' && Vk <= 'Z') {
    if (Ctrl) return Vk - 'A' + 1;
    bool Upper = Shift != Caps;
    return Upper ? Vk : Vk + 32;
  }
  // With Ctrl, only these non-letter keys give a character.
  if (Ctrl) {
    if (Vk == VK_OEM_4) return 0x1B;
    if (Vk == VK_OEM_5) return 0x1C;
    if (Vk == VK_OEM_6) return 0x1D;
    if (Vk == VK_RETURN) return 0x0A;
    if (Vk == VK_BACK) return 0x7F;
    if (Vk == VK_SPACE) return ' ';
    return 0;
  }
  // Shifted digits come from the US top row, e.g. Shift+2 gives '@'.
  if (Vk >= '0' && Vk <= '9') return Shift ? ")!@#$%^&*("[Vk - '0'] : Vk;
  // Numeric keypad digits do not depend on Shift.
  if (Vk >= VK_NUMPAD0 && Vk <= VK_NUMPAD9) return '0' + (Vk - VK_NUMPAD0);
  switch (Vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return Shift ? ':' : ';';
    case VK_OEM_PLUS: return Shift ? '+' : '=';
    case VK_OEM_COMMA: return Shift ? '<' : ',';
    case VK_OEM_MINUS: return Shift ? '_' : '-';
    case VK_OEM_PERIOD: return Shift ? '>' : '.';
    case VK_OEM_2: return Shift ? '?' : '/';
    case VK_OEM_3: return Shift ? '~' : '`';
    case VK_OEM_4: return Shift ? '{' : '[';
    case VK_OEM_5: return Shift ? '|' : '\\';
    case VK_OEM_6: return Shift ? '}' : ']';
    case VK_OEM_7: return Shift ? '"' : '\'';
    default: return 0;
  }
}

// Looks for the window under the drop point first inside the window the display reported, then in
// whichever top-level window is at the point. It then climbs to the first ancestor that accepts
// files; reaching the desktop or no window drops the files.
void DeliverDrop(const TDisplayEvent& E)
{
  auto& St = S();
  POINT P{E.X, E.Y};
  TWnd* Top = WindowOfDisplay(E.Window);
  TWnd* W = Top != nullptr ? ChildAt(Top, P, false, false) : nullptr;
  if (W == nullptr) {
    Top = TopLevelAt(P);
    W = Top != nullptr ? ChildAt(Top, P, false, false) : nullptr;
  }
  while (W != nullptr && !W->IsDesktop && !W->AcceptFiles) W = W->Parent;
  if (W == nullptr || W->IsDesktop) return;
  auto D = std::make_unique<TDropData>();
  D->Files = E.Files;
  RECT C = ScreenClientRect(W);
  // NonClient marks a point outside the client area; Point is relative to the client origin even
  // then and may be negative.
  D->NonClient = !PtInRect(&C, P);
  D->Point = POINT{P.x - C.left, P.y - C.top};
  // The handle is the TDropData address; Drops keeps ownership until DragFinish.
  HDROP H = reinterpret_cast<HDROP>(D.get());
  St.Drops.push_back(std::move(D));
  PostMessageA(W->Handle, WM_DROPFILES, reinterpret_cast<WPARAM>(H), 0);
}

// Linear search; an unknown handle gives nullptr, so the Drag functions return failure for it.
TDropData* DropOf(HDROP Drop)
{
  for (auto& D : S().Drops)
    if (reinterpret_cast<HDROP>(D.get()) == Drop) return D.get();
  return nullptr;
}

void TRawSink::DisplayEvent(const TDisplayEvent& E) { S().Raw.push_back(E); }

void TSink::DisplayEvent(const TDisplayEvent& E)
{
  auto& St = S();
  switch (E.Kind) {
    case TDisplayEvent::MouseMove:
    case TDisplayEvent::ButtonDown:
    case TDisplayEvent::ButtonUp: RouteMouse(E); break;
    case TDisplayEvent::Wheel: RouteWheel(E); break;
    // Acts only when no window holds capture and the last mouse window belongs to the top-level
    // window the pointer left; leave and hover tracking then end.
    case TDisplayEvent::MouseLeave: {
      TWnd* Top = WindowOfDisplay(E.Window);
      if (Top == nullptr) break;
      HWND Last = St.LastMouseWnd;
      TWnd* L = LookupLive(Last);
      if (L != nullptr && TopLevelOf(L) == Top && St.Capture == nullptr) {
        CheckLeave(nullptr, false);
        St.LastMouseWnd = nullptr;
      }
      break;
    }
    case TDisplayEvent::KeyDown:
    case TDisplayEvent::KeyUp: RouteKey(E); break;
    case TDisplayEvent::Char: RouteChar(E); break;
    case TDisplayEvent::FocusIn: {
      // Any FocusIn replaces a FocusOut held back earlier.
      St.PendingFocusOut = false;
      TWnd* W = WindowOfDisplay(E.Window);
      if (W != nullptr && (W->Style & WS_DISABLED) && W->Handle != St.Active) {
        // A disabled window (the form under a modal box) is not activated: the window manager
        // gave it the keyboard for a click, and the keyboard goes back to the active window, or
        // to a window that belongs to the disabled one.
        TWnd* To = St.Active != nullptr ? LookupLive(St.Active) : nullptr;
        // With no live active window, the first visible, enabled top-level window owned by the
        // disabled one (as Owner or as DisplayOwner) takes the keyboard.
        if (To == nullptr)
          for (TWnd* T : Desktop()->Children)
            if (T != W && (T->Style & WS_VISIBLE) && !(T->Style & WS_DISABLED) &&
                (T->Owner == W || (T->DisplayOwner != nullptr && T->DisplayOwner == W->Handle))) {
              To = T;
              break;
            }
        if (To == nullptr || !(To->Style & WS_VISIBLE)) break;
        // ActivateWindow returns early when the window is already active, so the display is asked
        // directly to activate it again.
        if (To->Handle == St.Active) {
          TDisplayWindow D = GetDisplayWindow(To->Handle);
          if (D != 0) GetDisplayBackend().Activate(D);
        } else {
          ActivateWindow(To, WA_ACTIVE);
        }
        break;
      }
      if (W != nullptr && W->Handle != St.Active && !(W->ExStyle & WS_EX_NOACTIVATE)) ActivateWindow(W, WA_ACTIVE);
      break;
    }
    case TDisplayEvent::FocusOut: St.PendingFocusOut = true; break;
    case TDisplayEvent::Expose: {
      TWnd* W = WindowOfDisplay(E.Window);
      if (W != nullptr) ExposeWindow(W, E.Bounds);
      break;
    }
    case TDisplayEvent::CloseRequest: {
      TWnd* W = WindowOfDisplay(E.Window);
      if (W != nullptr) PostMessageA(W->Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    }
    case TDisplayEvent::Configured: {
      TWnd* W = WindowOfDisplay(E.Window);
      if (W != nullptr) DisplayConfigured(W, E.Bounds);
      break;
    }
    case TDisplayEvent::Iconified: {
      TWnd* W = WindowOfDisplay(E.Window);
      // Sent only when our state differs, so an event that echoes our own minimise or restore does
      // nothing.
      if (W != nullptr && !(W->Style & WS_MINIMIZE)) SendMessageA(W->Handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      break;
    }
    case TDisplayEvent::Restored: {
      TWnd* W = WindowOfDisplay(E.Window);
      if (W != nullptr && (W->Style & WS_MINIMIZE)) SendMessageA(W->Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
      break;
    }
    case TDisplayEvent::Drop: DeliverDrop(E); break;
    case TDisplayEvent::DisplayChanged: {
      int Cx = GetSystemMetrics(SM_CXSCREEN), Cy = GetSystemMetrics(SM_CYSCREEN);
      SetScreenSize(Cx, Cy);
      std::vector<HWND> Tops;
      // Handles are collected first, because the handlers may change the desktop's list of
      // children.
      for (TWnd* T : Desktop()->Children) Tops.push_back(T->Handle);
      for (HWND T : Tops) SendMessageA(T, WM_DISPLAYCHANGE, 32, MAKELPARAM(static_cast<WORD>(Cx), static_cast<WORD>(Cy)));
      break;
    }
    case TDisplayEvent::TrayIconLost: {
      TWnd* W = WindowOfDisplay(E.Window);
      if (W != nullptr && W->TrayIcon) ForgetDockedIcon(W->Handle);
      break;
    }
    case TDisplayEvent::TrayRestarted: TrayRestarted(); break;
  }
}

}  // namespace


// Sets both the given key and its generic form, e.g. VK_LSHIFT also sets VK_SHIFT. The toggle bit
// flips only on a press from up, so auto-repeat does not flip it.
void SetKeyStateFromEvent(unsigned VirtualKey, bool Down)
{
  auto& St = S();
  auto Set = [&](int Vk) {
    BYTE& K = St.Keys[Vk & 0xFF];
    if (Down) {
      if (!(K & 0x80)) K ^= 1;
      K |= 0x80;
    } else {
      K &= ~0x80;
    }
  };
  Set(static_cast<int>(VirtualKey));
  int G = GenericVk(VirtualKey);
  if (G != static_cast<int>(VirtualKey & 0xFF)) Set(G);
}

// Direct references to the fields for code that sets them without the messages these functions
// send.
HWND& ActiveWindowRef() { return S().Active; }
HWND& FocusWindowRef() { return S().Focus; }
HWND& CaptureWindowRef() { return S().Capture; }

void SetLastCursorMessagePos(MSG& Msg) { Msg.pt = S().Cursor; }

// Getting the backend creates it when there is none.
void EnsureDisplaySink() { GetDisplayBackend(); }

// Pulls every pending backend event into Raw, then converts them one at a time. It stops at an
// input event while input messages are still queued and leaves the rest in Raw for a later call,
// so a handler's capture or modal loop decides where that input goes.
void PumpDisplay()
{
  auto& St = S();
  if (!St.Backend) return;
  St.Backend->PumpEvents(RawSink());
  while (!St.Raw.empty()) {
    if (IsInputEvent(St.Raw.front().Kind) && InputWaiting()) break;
    TDisplayEvent E = std::move(St.Raw.front());
    St.Raw.pop_front();
    if (E.Kind == TDisplayEvent::FocusIn || E.Kind == TDisplayEvent::FocusOut) {
      // Only the latest focus change counts: earlier ones are echoes of requests made since.
      bool Later = std::any_of(St.Raw.begin(), St.Raw.end(), [](const TDisplayEvent& X) {
        return X.Kind == TDisplayEvent::FocusIn || X.Kind == TDisplayEvent::FocusOut;
      });
      if (Later) continue;
    }
    Sink().DisplayEvent(E);
    if (E.Kind == TDisplayEvent::KeyDown && !St.Raw.empty() && St.Raw.front().Kind == TDisplayEvent::Char) {
      // The text this key typed travels with it.
      Sink().DisplayEvent(St.Raw.front());
      St.Raw.pop_front();
    }
  }
  // A held-back FocusOut deactivates only if no FocusIn is waiting at the front of Raw.
  if (St.PendingFocusOut && (St.Raw.empty() || St.Raw.front().Kind != TDisplayEvent::FocusIn)) {
    St.PendingFocusOut = false;
    if (St.Active != nullptr) ActivateWindow(nullptr, WA_INACTIVE);
  }
}

// The same test as the stop condition in PumpDisplay: true means a call would take at least the
// front event.
bool DisplayEventsWaiting()
{
  auto& St = S();
  if (!St.Backend) return false;
  St.Backend->PumpEvents(RawSink());
  return !St.Raw.empty() && !(IsInputEvent(St.Raw.front().Kind) && InputWaiting());
}

// Brings the new top-level window to the front, sends WM_NCACTIVATE then WM_ACTIVATE to the old
// one, WM_ACTIVATEAPP when the application's activation changes, and the same pair to the new one.
// Handlers may destroy windows or change the activation, so every step checks again; windows of
// other threads are refused.
void ActivateWindow(TWnd* W, WORD How)
{
  auto& St = S();
  HWND Old = St.Active;
  HWND New = W != nullptr ? TopLevelOf(W)->Handle : nullptr;
  if (Old == New) return;
  if (New != nullptr) {
    W = LookupLive(New);
    if (W == nullptr) return;
    if (W->ThreadId != GetCurrentThreadId()) return;
    // The newly active window comes to the front.
    SetPos(W, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (LookupLive(New) == nullptr) return;
  }
  if (St.Active != Old) return;  // a handler changed the activation meanwhile
  St.Active = New;
  if (Old != nullptr && LookupLive(Old) != nullptr) {
    SendMessageA(Old, WM_NCACTIVATE, FALSE, 0);
    TWnd* O = LookupLive(Old);
    if (O != nullptr)
      SendMessageA(Old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (O->Style & WS_MINIMIZE) ? 1 : 0),
                   reinterpret_cast<LPARAM>(New));
  }
  // Only a change between no active window and some active window counts: switching between two of
  // ours sends no WM_ACTIVATEAPP. It goes to each top-level window of this thread.
  bool AppChanges = (Old == nullptr) != (New == nullptr);
  if (AppChanges) {
    std::vector<HWND> Tops;
    for (TWnd* T : Desktop()->Children)
      if (T->ThreadId == GetCurrentThreadId()) Tops.push_back(T->Handle);
    for (HWND T : Tops)
      SendMessageA(T, WM_ACTIVATEAPP, New != nullptr ? TRUE : FALSE, New != nullptr ? 0 : 0);
  }
  // Deactivation to nothing also takes the focus away.
  if (New == nullptr) {
    if (St.Focus != nullptr) SetFocus(nullptr);
    return;
  }
  if (St.Active != New || LookupLive(New) == nullptr) return;
  SendMessageA(New, WM_NCACTIVATE, TRUE, 0);
  W = LookupLive(New);
  if (W == nullptr || St.Active != New) return;
  TDisplayWindow D = GetDisplayWindow(New);
  if (D != 0) GetDisplayBackend().Activate(D);
  SendMessageA(New, WM_ACTIVATE, MAKEWPARAM(How, (W->Style & WS_MINIMIZE) ? 1 : 0), reinterpret_cast<LPARAM>(Old));
}

// Clears every reference to the dying window, so that no later message is aimed at its handle; a
// hover wait is cancelled with its timer.
void InputWindowDestroyed(TWnd* W)
{
  auto& St = S();
  HWND H = W->Handle;
  if (St.Active == H) St.Active = nullptr;
  if (St.Focus == H) St.Focus = nullptr;
  if (St.Capture == H) St.Capture = nullptr;
  if (St.LeaveWnd == H) St.LeaveWnd = nullptr;
  if (St.HoverWnd == H) {
    St.HoverWnd = nullptr;
    KillInternalTimer(kHoverTimer);
  }
  if (St.LastClickWnd == H) St.LastClickWnd = nullptr;
  if (St.LastMouseWnd == H) St.LastMouseWnd = nullptr;
}

void CaretWindowDestroyed(TWnd* W)
{
  if (S().CaretWnd == W->Handle) DestroyCaret();
}

// The per-window flag makes repeated hides during one paint count once, so the matching show
// brings the hide count back exactly.
void HideCaretForPaint(TWnd* W, bool Hide)
{
  auto& St = S();
  if (St.CaretWnd != W->Handle) return;
  if (Hide) {
    if (!W->CaretHiddenForPaint) {
      W->CaretHiddenForPaint = true;
      HideCaret(W->Handle);
    }
  } else if (W->CaretHiddenForPaint) {
    W->CaretHiddenForPaint = false;
    ShowCaret(W->Handle);
  }
}

// Takes the text RouteChar stored under the message's serial, or else the US-layout character of
// the key, with Ctrl counted only when Alt is not down. The result is recorded for RouteChar's
// duplicate check and inserted as WM_CHAR or WM_SYSCHAR messages.
void TranslateKey(const MSG& Msg)
{
  auto& St = S();
  BYTE Serial = static_cast<BYTE>((Msg.lParam >> 16) & 0xFF);
  bool Sys = Msg.message == WM_SYSKEYDOWN;
  String Text;
  auto It = Serial != 0 ? St.KeyTexts.find(Serial) : St.KeyTexts.end();
  if (It != St.KeyTexts.end()) {
    Text = It->second;
    St.KeyTexts.erase(It);
  } else {
    bool Shift = (St.Keys[VK_SHIFT] & 0x80) != 0;
    bool Ctrl = (St.Keys[VK_CONTROL] & 0x80) != 0;
    bool Caps = (St.Keys[VK_CAPITAL] & 1) != 0;
    bool Alt = (Msg.lParam & KF_ALTDOWN_BIT) != 0;
    int C = KeyChar(static_cast<int>(Msg.wParam), Shift, Ctrl && !Alt, Caps);
    if (C != 0) Text = String(1, static_cast<char>(C));
  }
  if (Serial != 0 && Serial == St.LastKeySerial) {
    St.LastKeyTranslated = true;
    St.LastTranslatedText = Text;
  }
  if (!Text.empty()) {
    // The characters follow the key message at once, ahead of later input.
    TThreadQueue& Queue = CurrentQueue();
    std::lock_guard<std::mutex> Guard(Queue.Lock);
    std::vector<MSG> Chars;
    for (unsigned char C : Text) {
      MSG M{};
      M.hwnd = Msg.hwnd;
      M.message = Sys ? WM_SYSCHAR : WM_CHAR;
      M.wParam = C;
      // The serial byte is cleared in the character messages.
      M.lParam = Msg.lParam & ~static_cast<LPARAM>(0xFF0000);
      M.time = Msg.time;
      M.pt = Msg.pt;
      Chars.push_back(M);
    }
    // Inserted at the front of the posted queue, so the characters come before any input posted
    // after the key.
    Queue.Posted.insert(Queue.Posted.begin(), Chars.begin(), Chars.end());
  }
}

}  // namespace QvWin

using namespace QvWin;

// ---------------------------------------------------------------------------------------------
// The backend

void SetDisplayBackend(std::unique_ptr<TDisplayBackend> Backend)
{
  // Refuses to run while any window exists, and resets all activation, capture, key, tracking and
  // pending-event state for the new backend.
  auto& St = S();
  std::lock_guard<std::recursive_mutex> Guard(St.BackendLock);
  if (GetWindowCount() > 0) throw Exception("SetDisplayBackend: windows exist");
  St.Backend = std::move(Backend);
  if (St.Backend) {
    auto Mons = St.Backend->Monitors();
    int Cx = GetSystemMetrics(SM_CXSCREEN), Cy = GetSystemMetrics(SM_CYSCREEN);
    SetScreenSize(Cx, Cy);
    St.Cursor = St.Backend->CursorPos();
  }
  St.Active = St.Focus = St.Capture = nullptr;
  std::memset(St.Keys, 0, sizeof St.Keys);
  St.LastClickWnd = nullptr;
  St.LeaveWnd = St.HoverWnd = St.LastMouseWnd = nullptr;
  St.KeyTexts.clear();
  St.LastKeySerial = 0;
  St.Raw.clear();
  St.PendingFocusOut = false;
}

// Creates the default backend the first time it is needed, and sets the screen size and pointer
// position from it.
TDisplayBackend& GetDisplayBackend()
{
  auto& St = S();
  std::lock_guard<std::recursive_mutex> Guard(St.BackendLock);
  if (!St.Backend) {
    St.Backend = CreateDisplayBackend();
    SetScreenSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    St.Cursor = St.Backend->CursorPos();
  }
  return *St.Backend;
}

// ---------------------------------------------------------------------------------------------
// Capture, focus, activation

HWND SetCapture(HWND Wnd)
{
  auto& St = S();
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr) return nullptr;
  HWND Old = St.Capture;
  if (Old == Wnd) return Old;
  St.Capture = Wnd;
  TDisplayWindow D = GetDisplayWindow(TopLevelOf(W)->Handle);
  // The pointer is grabbed at the display only when the top-level window has a display window.
  if (D != 0) {
    GetDisplayBackend().GrabPointer(D, true);
    St.CaptureGrab = true;
  }
  // The previous holder learns of the change, with the new holder in lParam.
  if (Old != nullptr && LookupLive(Old) != nullptr) SendMessageA(Old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(Wnd));
  return Old;
}

BOOL ReleaseCapture()
{
  auto& St = S();
  HWND Old = St.Capture;
  // Cleared before anything is sent, so a WM_CAPTURECHANGED handler sees no capture; the call
  // returns TRUE even when nothing was held.
  St.Capture = nullptr;
  if (Old == nullptr) return TRUE;
  TWnd* W = LookupLive(Old);
  if (St.CaptureGrab && W != nullptr) {
    TDisplayWindow D = GetDisplayWindow(TopLevelOf(W)->Handle);
    if (D != 0) GetDisplayBackend().GrabPointer(D, false);
  }
  St.CaptureGrab = false;
  if (W != nullptr) SendMessageA(Old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return LookupLive(S().Capture) != nullptr ? S().Capture : nullptr; }

// nullptr clears the focus, sending WM_KILLFOCUS with no new window. Windows of another thread are
// refused with nullptr. A window in an inactive top-level window activates it first.
HWND SetFocus(HWND Wnd)
{
  auto& St = S();
  HWND Old = St.Focus;
  if (Wnd == nullptr) {
    St.Focus = nullptr;
    if (Old != nullptr && LookupLive(Old) != nullptr) SendMessageA(Old, WM_KILLFOCUS, 0, 0);
    return Old;
  }
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr || W->IsDesktop) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (W->ThreadId != GetCurrentThreadId()) return nullptr;
  if (Old == Wnd) return Old;
  TWnd* Top = TopLevelOf(W);
  if (Top->Handle != St.Active && !(Top->ExStyle & WS_EX_NOACTIVATE)) {
    ActivateWindow(Top, WA_ACTIVE);
    // An activation handler may already have set the focus to this window.
    if (St.Focus == Wnd) return Old;
    if (LookupLive(Wnd) == nullptr) return nullptr;
    Old = St.Focus;
  }
  St.Focus = Wnd;
  if (Old != nullptr && LookupLive(Old) != nullptr) SendMessageA(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Wnd), 0);
  // WM_SETFOCUS is sent only if the WM_KILLFOCUS handler left the focus unchanged.
  if (St.Focus == Wnd && LookupLive(Wnd) != nullptr)
    SendMessageA(Wnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(LookupLive(Old) ? Old : nullptr), 0);
  return Old;
}

HWND GetFocus() { return LookupLive(S().Focus) != nullptr ? S().Focus : nullptr; }

// nullptr deactivates; any other live window activates its top-level window.
HWND SetActiveWindow(HWND Wnd)
{
  HWND Old = S().Active;
  TWnd* W = LookupLive(Wnd);
  if (Wnd != nullptr && W == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  ActivateWindow(W != nullptr ? TopLevelOf(W) : nullptr, WA_ACTIVE);
  return Old;
}

HWND GetActiveWindow() { return LookupLive(S().Active) != nullptr ? S().Active : nullptr; }

// Asks the display to activate the window even when it is already active here.
BOOL SetForegroundWindow(HWND Wnd)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr) return FALSE;
  W = TopLevelOf(W);
  if (S().Active != W->Handle) ActivateWindow(W, WA_ACTIVE);
  TDisplayWindow D = GetDisplayWindow(W->Handle);
  if (D != 0) GetDisplayBackend().Activate(D);
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

// ---------------------------------------------------------------------------------------------
// Mouse tracking and double clicks

BOOL TrackMouseEvent(TRACKMOUSEEVENT* Event)
{
  auto& St = S();
  if (Event == nullptr || Event->cbSize < sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Reports the current leave and hover tracking; when both are set, hwndTrack ends as the hover
  // window.
  if (Event->dwFlags & TME_QUERY) {
    Event->dwFlags = 0;
    Event->hwndTrack = nullptr;
    if (St.LeaveWnd != nullptr) {
      Event->dwFlags |= TME_LEAVE | (St.LeaveNc ? TME_NONCLIENT : 0);
      Event->hwndTrack = St.LeaveWnd;
    }
    if (St.HoverWnd != nullptr) {
      Event->dwFlags |= TME_HOVER | (St.HoverNc ? TME_NONCLIENT : 0);
      Event->hwndTrack = St.HoverWnd;
      Event->dwHoverTime = St.HoverTime;
    }
    return TRUE;
  }
  HWND H = Event->hwndTrack;
  TWnd* W = LookupLive(H);
  if (W == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool Nc = (Event->dwFlags & TME_NONCLIENT) != 0;
  // Cancels only tracking held by this same window.
  if (Event->dwFlags & TME_CANCEL) {
    if ((Event->dwFlags & TME_LEAVE) && St.LeaveWnd == H) St.LeaveWnd = nullptr;
    if ((Event->dwFlags & TME_HOVER) && St.HoverWnd == H) {
      St.HoverWnd = nullptr;
      KillInternalTimer(kHoverTimer);
    }
    return TRUE;
  }
  // Is the pointer in the tracked part of the window now?
  TWnd* Top = TopLevelAt(St.Cursor);
  TWnd* Under = Top != nullptr ? ChildAt(Top, St.Cursor, true, false) : nullptr;
  RECT C = ScreenClientRect(W);
  bool InClient = PtInRect(&C, St.Cursor) != FALSE;
  bool Inside = Under == W && (Nc ? !InClient : InClient);
  if (Event->dwFlags & TME_LEAVE) {
    // When the pointer is already outside, the leave message is posted at once and nothing is
    // tracked.
    if (!Inside) {
      MSG M{};
      M.hwnd = H;
      M.message = Nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE;
      M.time = Now();
      M.pt = St.Cursor;
      PostInput(M);
    } else {
      St.LeaveWnd = H;
      St.LeaveNc = Nc;
    }
  }
  // Hover starts only when the pointer is inside; HOVER_DEFAULT means 400 ms and 0 becomes 1 ms.
  if ((Event->dwFlags & TME_HOVER) && Inside) {
    St.HoverWnd = H;
    St.HoverNc = Nc;
    St.HoverTime = Event->dwHoverTime == HOVER_DEFAULT ? 400 : std::max<DWORD>(Event->dwHoverTime, 1);
    St.HoverStart = St.Cursor;
    SetInternalTimer(kHoverTimer, St.HoverTime, HoverFired);
  }
  return TRUE;
}

UINT GetDoubleClickTime() { return S().DoubleClickTime; }

BOOL SetDoubleClickTime(UINT Interval)
{
  S().DoubleClickTime = Interval == 0 ? 500 : Interval;
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Keyboard state

SHORT GetKeyState(int VirtKey)
{
  // A held key gives 0xFF80 (negative) and the toggle adds 1: Caps held and on gives 0xFF81.
  BYTE K = S().Keys[VirtKey & 0xFF];
  SHORT R = 0;
  if (K & 0x80) R = static_cast<SHORT>(0xFF80);
  if (K & 1) R = static_cast<SHORT>(R | 1);
  return R;
}

SHORT GetAsyncKeyState(int VirtKey)
{
  int Vk = VirtKey & 0xFF;
  // Down if either the display or our state says so; the generic Shift, Control and Alt keys also
  // ask the display about both sides.
  bool Down = GetDisplayBackend().KeyDown(static_cast<unsigned>(Vk)) || (S().Keys[Vk] & 0x80);
  if (Vk == VK_SHIFT) Down = Down || GetDisplayBackend().KeyDown(VK_LSHIFT) || GetDisplayBackend().KeyDown(VK_RSHIFT);
  if (Vk == VK_CONTROL)
    Down = Down || GetDisplayBackend().KeyDown(VK_LCONTROL) || GetDisplayBackend().KeyDown(VK_RCONTROL);
  if (Vk == VK_MENU) Down = Down || GetDisplayBackend().KeyDown(VK_LMENU) || GetDisplayBackend().KeyDown(VK_RMENU);
  return Down ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetKeyboardState(BYTE* KeyState)
{
  if (KeyState == nullptr) return FALSE;
  std::memcpy(KeyState, S().Keys, 256);
  return TRUE;
}

BOOL SetKeyboardState(const BYTE* KeyState)
{
  if (KeyState == nullptr) return FALSE;
  std::memcpy(S().Keys, KeyState, 256);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Cursor

BOOL GetCursorPos(POINT* Point)
{
  if (Point == nullptr) return FALSE;
  *Point = S().Cursor;
  return TRUE;
}

BOOL SetCursorPos(int X, int Y)
{
  S().Cursor = POINT{X, Y};
  GetDisplayBackend().SetCursorPos(POINT{X, Y});
  return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE Instance, LPCSTR CursorName)
{
  // Accepts only integer ids from the listed ranges with no instance, and returns the id itself as
  // the handle, which SetCursor reads back as a shape.
  if (Instance != nullptr || !IS_INTRESOURCE(CursorName)) return nullptr;
  std::uintptr_t Id = reinterpret_cast<std::uintptr_t>(CursorName);
  if ((Id >= 32512 && Id <= 32516) || (Id >= 32640 && Id <= 32651 && Id != 32647)) return reinterpret_cast<HCURSOR>(Id);
  return nullptr;
}

HICON LoadIconA(HINSTANCE Instance, LPCSTR IconName)
{
  if (Instance != nullptr || !IS_INTRESOURCE(IconName)) return nullptr;
  std::uintptr_t Id = reinterpret_cast<std::uintptr_t>(IconName);
  if (Id >= 32512 && Id <= 32517) return reinterpret_cast<HICON>(Id);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR Cursor)
{
  auto& St = S();
  HCURSOR Old = St.CurrentCursor;
  St.CurrentCursor = Cursor;
  std::uintptr_t Id = reinterpret_cast<std::uintptr_t>(Cursor);
  // nullptr gives shape 0; an id in the range is passed on; any other handle falls back to the
  // first id of the range.
  int Shape = Id >= 32512 && Id <= 32651 ? static_cast<int>(Id) : 32512;
  if (Cursor == nullptr) Shape = 0;
  // The shape goes to the top-level window under the last mouse message, or else to the active
  // one; CurrentCursor is recorded even when nothing is sent.
  TWnd* Under = LookupLive(St.LastMouseWnd);
  if (Under == nullptr) Under = LookupLive(St.Active);
  if (Under != nullptr) {
    TDisplayWindow D = GetDisplayWindow(TopLevelOf(Under)->Handle);
    if (D != 0 && St.CursorShow >= 0) GetDisplayBackend().SetCursor(D, Shape);
  }
  return Old;
}

HCURSOR GetCursor() { return S().CurrentCursor; }

// Only counts; SetCursor reads the counter.
int ShowCursor(BOOL Show)
{
  auto& St = S();
  St.CursorShow += Show ? 1 : -1;
  return St.CursorShow;
}

// ---------------------------------------------------------------------------------------------
// Caret

BOOL CreateCaret(HWND Wnd, HBITMAP Bitmap, int Width, int Height)
{
  auto& St = S();
  if (LookupLive(Wnd) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Bitmap nullptr: a solid caret; (HBITMAP)1: a grey one; any other: the bitmap is the shape
  // and gives the size. A bad bitmap fails before the current caret is touched.
  bool Grey = Bitmap == reinterpret_cast<HBITMAP>(static_cast<std::intptr_t>(1));
  // A width or height of 0 or less takes the border metric.
  int W = Width > 0 ? Width : GetSystemMetrics(SM_CXBORDER);
  int H = Height > 0 ? Height : GetSystemMetrics(SM_CYBORDER);
  std::vector<std::uint32_t> Pixels;
  // The shape's pixels are read before DestroyCaret, so a bad bitmap fails with the current caret
  // left as it was.
  if (Bitmap != nullptr && !CaretShapePixels(Bitmap, Grey, W, H, Pixels)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DestroyCaret();
  // A failure from here on comes after the old caret is already gone.
  if (Bitmap != nullptr && !MakeCaretShape(Pixels, W, H)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  St.CaretWnd = Wnd;
  St.CaretW = W;
  St.CaretH = H;
  St.CaretHide = 1;
  St.CaretDrawn = false;
  St.CaretPos = POINT{0, 0};
  return TRUE;
}

BOOL DestroyCaret()
{
  auto& St = S();
  if (St.CaretWnd == nullptr) return FALSE;
  CaretErase();
  KillInternalTimer(kCaretTimer);
  FreeCaretShape();
  St.CaretWnd = nullptr;
  St.CaretHide = 1;
  return TRUE;
}

BOOL ShowCaret(HWND Wnd)
{
  auto& St = S();
  if (St.CaretWnd == nullptr || (Wnd != nullptr && Wnd != St.CaretWnd)) return FALSE;
  // Extra shows never take the count below 0.
  if (St.CaretHide == 0) return TRUE;
  // Draws at once and starts blinking when the count reaches 0: a new caret needs one ShowCaret,
  // and two HideCaret calls need two.
  if (--St.CaretHide == 0) {
    CaretInvert();
    St.CaretDrawn = true;
    SetInternalTimer(kCaretTimer, St.CaretBlink, CaretBlinkTick);
  }
  return TRUE;
}

BOOL HideCaret(HWND Wnd)
{
  auto& St = S();
  if (St.CaretWnd == nullptr || (Wnd != nullptr && Wnd != St.CaretWnd)) return FALSE;
  if (St.CaretHide++ == 0) {
    CaretErase();
    KillInternalTimer(kCaretTimer);
  }
  return TRUE;
}

// Erases at the old place and draws at the new one when the caret was drawn or is visible;
// restarting the timer starts the blink afresh.
BOOL SetCaretPos(int X, int Y)
{
  auto& St = S();
  if (St.CaretWnd == nullptr) return FALSE;
  bool Was = St.CaretDrawn;
  CaretErase();
  St.CaretPos = POINT{X, Y};
  if (Was || St.CaretHide == 0) {
    CaretInvert();
    St.CaretDrawn = true;
    if (St.CaretHide == 0) SetInternalTimer(kCaretTimer, St.CaretBlink, CaretBlinkTick);
  }
  return TRUE;
}

BOOL GetCaretPos(POINT* Point)
{
  // The position is written even with no caret, but the result is then FALSE.
  if (Point == nullptr) return FALSE;
  *Point = S().CaretPos;
  return S().CaretWnd != nullptr ? TRUE : FALSE;
}

UINT GetCaretBlinkTime() { return S().CaretBlink; }

BOOL SetCaretBlinkTime(UINT Milliseconds)
{
  S().CaretBlink = Milliseconds == 0 ? 530 : Milliseconds;
  return TRUE;
}

BOOL MessageBeep(UINT)
{
  GetDisplayBackend().Beep();
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

UINT DragQueryFileA(HDROP Drop, UINT Index, LPSTR File, UINT Count)
{
  TDropData* D = DropOf(Drop);
  if (D == nullptr) return 0;
  // 0xFFFFFFFF asks for the number of files.
  if (Index == 0xFFFFFFFF) return static_cast<UINT>(D->Files.size());
  if (Index >= D->Files.size()) return 0;
  const String& F = D->Files[Index];
  // A null buffer gives the length without the terminator; a copy keeps at most Count-1 bytes and
  // adds a terminator: "abc" with Count 3 gives "ab" and returns 2.
  if (File == nullptr) return static_cast<UINT>(F.size());
  if (Count == 0) return 0;
  std::size_t N = std::min<std::size_t>(F.size(), Count - 1);
  std::memcpy(File, F.data(), N);
  File[N] = '\0';
  return static_cast<UINT>(N);
}

BOOL DragQueryPoint(HDROP Drop, POINT* Point)
{
  TDropData* D = DropOf(Drop);
  if (D == nullptr || Point == nullptr) return FALSE;
  *Point = D->Point;
  // FALSE when the drop fell outside the client area; the point is written either way.
  return D->NonClient ? FALSE : TRUE;
}

void DragFinish(HDROP Drop)
{
  // Frees the drop data, after which the handle is unknown to DropOf; an unknown handle erases
  // nothing.
  auto& V = S().Drops;
  V.erase(std::remove_if(V.begin(), V.end(),
                         [&](const std::unique_ptr<TDropData>& D) { return reinterpret_cast<HDROP>(D.get()) == Drop; }),
          V.end());
}

void DragAcceptFiles(HWND Wnd, BOOL Accept)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr) return;
  // The flag that DeliverDrop reads and the window style are kept in step.
  W->AcceptFiles = Accept != FALSE;
  if (Accept) W->ExStyle |= WS_EX_ACCEPTFILES;
  else W->ExStyle &= ~WS_EX_ACCEPTFILES;
}
