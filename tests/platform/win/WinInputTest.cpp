// Input through the headless display: activation by click, mouse activation answers, capture,
// double clicks, keys and characters, focus, mouse leave and hover, the wheel, the move/size
// loop, drops.
#include "tests/platform/win/WinTestSupport.h"

using namespace WinTest;

namespace {

// Adds a click helper to the shared fixture; every test here feeds input through the headless
// display and pumps, so the windows have handled it before the log is checked.
class WinInputTest : public TWinTest {
protected:
  // Presses and releases one button at the same screen point, then pumps once, so both messages
  // are handled before the caller looks. Button 1 is the left button and 3 the right one, as the
  // tests below use them.
  void Click(int X, int Y, int Button = 1)
  {
    Display->InjectButton(X, Y, Button, true);
    Display->InjectButton(X, Y, Button, false);
    Pump();
  }
};

TEST_F(WinInputTest, ClickOnAnInactiveWindowActivatesItBeforeTheButtonMessage)
{
  HWND A = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
  HWND B = Top(200, 0, 100, 100, WS_POPUP | WS_VISIBLE);
  HWND K = Child(B, 10, 10, 50, 50);
  SetActiveWindow(A);
  Pump();
  ASSERT_EQ(GetActiveWindow(), A);
  // The pointer first moves over B, and the log is cleared after that, so the checked sequence
  // holds only what the press brings.
  Display->InjectMouseMove(220, 20);
  Pump();
  Log().clear();
  Display->InjectButton(220, 20, 1, true);
  Pump();
  // WM_MOUSEACTIVATE reaches the child under the point first and then its parent B. A is
  // deactivated before B is activated, and focus moves before the cursor is set and the press
  // reaches K.
  auto Seq = Sequence({WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_SETCURSOR,
                       WM_LBUTTONDOWN});
  std::vector<std::pair<HWND, UINT>> Want{
      {K, WM_MOUSEACTIVATE}, {B, WM_MOUSEACTIVATE}, {A, WM_NCACTIVATE}, {A, WM_ACTIVATE},   {B, WM_NCACTIVATE},
      {B, WM_ACTIVATE},      {A, WM_KILLFOCUS},     {B, WM_SETFOCUS},   {K, WM_SETCURSOR}, {B, WM_SETCURSOR},
      {K, WM_LBUTTONDOWN}};
  EXPECT_EQ(Seq, Want);
  // The low word says the activation came from a click. A's WM_ACTIVATE carries the window taking
  // over in lParam.
  EXPECT_EQ(LOWORD(Last(B, WM_ACTIVATE)->WParam), WA_CLICKACTIVE);
  EXPECT_EQ(Last(A, WM_ACTIVATE)->LParam, reinterpret_cast<LPARAM>(B));
  EXPECT_EQ(GetActiveWindow(), B);
  // Client coordinates and key state in the button message.
  const TLogged* Down = Last(K, WM_LBUTTONDOWN);
  // The screen point (220, 20) minus B's origin (200, 0) and K's offset (10, 10) gives client (10,
  // 10).
  EXPECT_EQ(Down->LParam, MAKELPARAM(10, 10));
  EXPECT_EQ(Down->WParam, MK_LBUTTON);
  // Releases the button so it is not left down when the test ends.
  Display->InjectButton(220, 20, 1, false);
  Pump();
}

TEST_F(WinInputTest, MouseActivateAnswersDecideActivationAndTheClick)
{
  struct TCase {
    LRESULT Answer;
    bool Activates, ClickArrives;
  };
  // Each answer B gives to WM_MOUSEACTIVATE decides two things: whether B becomes active, and
  // whether the press still reaches B.
  const TCase Cases[] = {{MA_ACTIVATE, true, true},
                         {MA_ACTIVATEANDEAT, true, false},
                         {MA_NOACTIVATE, false, true},
                         {MA_NOACTIVATEANDEAT, false, false}};
  for (const auto& C : Cases) {
    HWND A = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND B = Top(200, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    SetActiveWindow(A);
    Pump();
    // Returning true makes R the answer instead of the record procedure's own handling; every
    // other message falls through.
    Hook() = [&](HWND H, UINT M, WPARAM, LPARAM, LRESULT& R) {
      if (H == B && M == WM_MOUSEACTIVATE) {
        R = C.Answer;
        return true;
      }
      return false;
    };
    Log().clear();
    Click(250, 50);
    EXPECT_EQ(GetActiveWindow() == B, C.Activates) << C.Answer;
    EXPECT_EQ(Count(B, WM_LBUTTONDOWN) == 1, C.ClickArrives) << C.Answer;
    EXPECT_EQ(Count(B, WM_LBUTTONUP), 1);  // the release is never eaten
    Hook() = nullptr;
    // Both windows go each round, so the next case starts again with fresh windows at the same
    // places.
    DestroyWindow(A);
    DestroyWindow(B);
    Pump();
  }
}

TEST_F(WinInputTest, CaptureSendsEverythingToTheCapturingWindowInClientCoordinates)
{
  HWND P = Top(0, 0, 200, 200, WS_POPUP | WS_VISIBLE);
  HWND K = Child(P, 50, 50, 20, 20);
  HWND Other = Child(P, 100, 100, 50, 50);
  Display->InjectMouseMove(60, 60);
  Pump();
  SetCapture(K);
  Log().clear();
  // (120, 130) lies over Other, yet only K hears the move and no hit test is asked. K sits at (50,
  // 50), so the client point is (70, 80).
  Display->InjectMouseMove(120, 130);
  Pump();
  EXPECT_EQ(Count(Other, WM_MOUSEMOVE), 0);
  EXPECT_EQ(Count(K, WM_NCHITTEST), 0);
  ASSERT_NE(Last(K, WM_MOUSEMOVE), nullptr);
  EXPECT_EQ(Last(K, WM_MOUSEMOVE)->LParam, MAKELPARAM(70, 80));
  // Outside the top-level window the coordinates go negative.
  Display->InjectMouseMove(10, 5);
  Pump();
  EXPECT_EQ(GET_X_LPARAM(Last(K, WM_MOUSEMOVE)->LParam), -40);
  EXPECT_EQ(GET_Y_LPARAM(Last(K, WM_MOUSEMOVE)->LParam), -45);
  // Taking capture away tells the old owner.
  SetCapture(Other);
  // WM_CAPTURECHANGED names the new capture window in lParam, and 0 when capture is simply
  // released.
  EXPECT_EQ(Last(K, WM_CAPTURECHANGED)->LParam, reinterpret_cast<LPARAM>(Other));
  ReleaseCapture();
  EXPECT_EQ(Last(Other, WM_CAPTURECHANGED)->LParam, 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WinInputTest, DoubleClicksNeedTheClassStyleTimeAndPlace)
{
  struct TCase {
    const char* Class;
    DWORD Gap;
    int Dx;
    UINT Second;
  };
  // The cases bound the double click: a gap of 500 still counts but 501 does not, and a shift of 2
  // pixels counts but 3 does not. A class without the double-click style only ever gets plain
  // presses.
  const TCase Cases[] = {
      {RecordDblClass, 100, 0, WM_LBUTTONDBLCLK},
      {RecordDblClass, 500, 2, WM_LBUTTONDBLCLK},
      {RecordDblClass, 501, 0, WM_LBUTTONDOWN},
      {RecordDblClass, 100, 3, WM_LBUTTONDOWN},
      {RecordClass, 100, 0, WM_LBUTTONDOWN},
  };
  for (const auto& C : Cases) {
    HWND W = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE, 0, C.Class);
    // Moving the clock far ahead keeps any earlier click from pairing with the first one.
    Clock->Advance(5000);
    Click(50, 50);
    Clock->Advance(C.Gap);
    Log().clear();
    Click(50 + C.Dx, 50);
    auto Downs = MessagesOf(W, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    // Each second click must bring exactly one press message, either a plain one or a double
    // click.
    ASSERT_EQ(Downs.size(), 1u);
    EXPECT_EQ(Downs[0], C.Second) << C.Class << " gap " << C.Gap << " dx " << C.Dx;
    DestroyWindow(W);
  }
  // A third click starts over.
  HWND W = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE, 0, RecordDblClass);
  Clock->Advance(5000);
  Log().clear();
  // The third click pairs with nothing, because the double click has used up the second one.
  Click(10, 10);
  Click(10, 10);
  Click(10, 10);
  EXPECT_EQ(MessagesOf(W, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

TEST_F(WinInputTest, NonClientMouseMessagesCarryTheHitCodeAndScreenPoint)
{
  // The window's top edge is at y = 100, so (180, 110) lies in its caption. Non-client messages
  // carry the hit code in wParam and the screen point, not a client point.
  HWND W = Top(100, 100, 200, 150, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, RecordDblClass);
  Log().clear();
  Display->InjectMouseMove(180, 110);
  Pump();
  const TLogged* M = Last(W, WM_NCMOUSEMOVE);
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(M->WParam, static_cast<WPARAM>(HTCAPTION));
  EXPECT_EQ(M->LParam, MAKELPARAM(180, 110));
  // Right click in the client area asks for the context menu in screen coordinates.
  Click(150, 200, 3);
  const TLogged* Ctx = Last(W, WM_CONTEXTMENU);
  ASSERT_NE(Ctx, nullptr);
  EXPECT_EQ(Ctx->LParam, MAKELPARAM(150, 200));
}

TEST_F(WinInputTest, KeysBecomeCharactersThroughTranslateMessage)
{
  HWND W = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
  SetFocus(W);
  struct TCase {
    std::vector<int> Held;
    int Key;
    UINT KeyMsg;
    std::vector<WPARAM> Chars;
  };
  // Shift and Control change the character: Ctrl+C gives control code 3. Arrows and F10 give no
  // character. Alt turns the key into WM_SYSKEYDOWN and the character into WM_SYSCHAR.
  const TCase Cases[] = {
      {{}, 'A', WM_KEYDOWN, {'a'}},
      {{VK_SHIFT}, 'A', WM_KEYDOWN, {'A'}},
      {{VK_CONTROL}, 'C', WM_KEYDOWN, {3}},
      {{}, VK_RETURN, WM_KEYDOWN, {'\r'}},
      {{VK_SHIFT}, '1', WM_KEYDOWN, {'!'}},
      {{}, VK_LEFT, WM_KEYDOWN, {}},
      {{VK_MENU}, 'F', WM_SYSKEYDOWN, {'f'}},
      {{}, VK_F10, WM_SYSKEYDOWN, {}},
  };
  for (const auto& C : Cases) {
    for (int H : C.Held) Display->InjectKey(static_cast<unsigned>(H), true);
    Pump();
    // The held keys are pressed and pumped before the log is cleared. Their release is logged
    // afterwards, but only characters sent to W are counted.
    Log().clear();
    Display->InjectKey(static_cast<unsigned>(C.Key), true);
    Display->InjectKey(static_cast<unsigned>(C.Key), false);
    Pump();
    for (int H : C.Held) Display->InjectKey(static_cast<unsigned>(H), false);
    Pump();
    ASSERT_NE(Last(W, C.KeyMsg), nullptr) << C.Key;
    // The key message carries the virtual key code itself.
    EXPECT_EQ(Last(W, C.KeyMsg)->WParam, static_cast<WPARAM>(C.Key));
    std::vector<WPARAM> Got;
    for (auto& E : Log())
      if (E.Wnd == W && (E.Msg == WM_CHAR || E.Msg == WM_SYSCHAR)) Got.push_back(E.WParam);
    EXPECT_EQ(Got, C.Chars) << C.Key;
  }
  // Key state and the toggle bit.
  Display->InjectKey(VK_CAPITAL, true);
  Display->InjectKey(VK_CAPITAL, false);
  Pump();
  // The low bit of GetKeyState is the toggle, here set by one press and release of Caps Lock. A
  // held key makes the value negative and sets 0x8000 in the async state.
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  Display->InjectKey(VK_SHIFT, true);
  Pump();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
  Display->InjectKey(VK_SHIFT, false);
  Pump();
  // Text the display sends with a key replaces the guess from the key code.
  Log().clear();
  Display->InjectKey('E', true);
  // The text the display sends takes the place of the 'e' that key code 'E' would otherwise give.
  // This A-form window receives it as one WM_CHAR per UTF-8 byte.
  Display->InjectChar("\xC3\xA9");
  Display->InjectKey('E', false);
  Pump();
  std::vector<WPARAM> Got;
  for (auto& E : Log())
    if (E.Wnd == W && E.Msg == WM_CHAR) Got.push_back(E.WParam);
  EXPECT_EQ(Got, (std::vector<WPARAM>{0xC3, 0xA9}));
}

TEST_F(WinInputTest, FocusMovesWithKillAndSetFocus)
{
  HWND P = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
  HWND A = Child(P, 0, 0, 10, 10);
  HWND B = Child(P, 20, 0, 10, 10);
  SetFocus(A);
  Log().clear();
  // SetFocus answers the window that had focus before. WM_KILLFOCUS names the new focus and
  // WM_SETFOCUS names the old one.
  EXPECT_EQ(SetFocus(B), A);
  auto Seq = Sequence({WM_KILLFOCUS, WM_SETFOCUS});
  EXPECT_EQ(Seq, (std::vector<std::pair<HWND, UINT>>{{A, WM_KILLFOCUS}, {B, WM_SETFOCUS}}));
  EXPECT_EQ(Last(A, WM_KILLFOCUS)->WParam, reinterpret_cast<WPARAM>(B));
  EXPECT_EQ(Last(B, WM_SETFOCUS)->WParam, reinterpret_cast<WPARAM>(A));
  // The wheel goes to the window under the pointer, not to the focus, bubbling up to the parent
  // by default.
  Log().clear();
  // (5, 5) lies over A, and one notch down is -120. A's default handling passes the wheel on to P,
  // while B, which has the focus, hears nothing.
  Display->InjectWheel(5, 5, -1);
  Pump();
  ASSERT_NE(Last(A, WM_MOUSEWHEEL), nullptr);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(Last(A, WM_MOUSEWHEEL)->WParam), -120);
  EXPECT_EQ(Last(B, WM_MOUSEWHEEL), nullptr);
  EXPECT_NE(Last(P, WM_MOUSEWHEEL), nullptr);
  Log().clear();
  // (50, 50) is over no child, so P gets the wheel directly.
  Display->InjectWheel(50, 50, 1);
  Pump();
  ASSERT_NE(Last(P, WM_MOUSEWHEEL), nullptr);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(Last(P, WM_MOUSEWHEEL)->WParam), 120);
  EXPECT_EQ(Last(B, WM_MOUSEWHEEL), nullptr);
  // Focus on a window of another top-level activates that one.
  HWND Q = Top(200, 0, 50, 50, WS_POPUP | WS_VISIBLE);
  HWND C = Child(Q, 0, 0, 10, 10);
  SetActiveWindow(P);
  // P is made active first, so Q becoming active can only come from SetFocus on its child.
  SetFocus(C);
  EXPECT_EQ(GetActiveWindow(), Q);
  EXPECT_EQ(GetFocus(), C);
}

TEST_F(WinInputTest, MouseLeaveAndHoverTracking)
{
  HWND P = Top(0, 0, 200, 100, WS_POPUP | WS_VISIBLE);
  HWND A = Child(P, 0, 0, 50, 50);
  HWND B = Child(P, 100, 0, 50, 50);
  Display->InjectMouseMove(10, 10);
  Pump();
  TRACKMOUSEEVENT T;
  T.dwFlags = TME_LEAVE | TME_HOVER;
  T.hwndTrack = A;
  T.dwHoverTime = HOVER_DEFAULT;
  ASSERT_TRUE(TrackMouseEvent(&T));
  Log().clear();
  // The default hover time is 400 ms here: at 399 nothing has come, at 400 exactly one hover
  // arrives, carrying the client point.
  Clock->Advance(399);
  Pump();
  EXPECT_EQ(Count(A, WM_MOUSEHOVER), 0);
  Clock->Advance(1);
  Pump();
  ASSERT_EQ(Count(A, WM_MOUSEHOVER), 1);
  EXPECT_EQ(Last(A, WM_MOUSEHOVER)->LParam, MAKELPARAM(10, 10));
  // Moving the pointer into B ends A's tracking with one leave. B was never tracked, so it gets
  // none.
  Display->InjectMouseMove(110, 10);
  Pump();
  EXPECT_EQ(Count(A, WM_MOUSELEAVE), 1);
  EXPECT_EQ(Count(B, WM_MOUSELEAVE), 0);
  // Tracking a window the pointer is not in reports the leave at once.
  T.dwFlags = TME_LEAVE;
  T.hwndTrack = A;
  TrackMouseEvent(&T);
  Pump();
  EXPECT_EQ(Count(A, WM_MOUSELEAVE), 2);
  // Leaving the top-level window ends tracking too.
  T.hwndTrack = B;
  TrackMouseEvent(&T);
  // (500, 500) is outside P altogether, which ends B's tracking.
  Display->InjectMouseMove(500, 500);
  Pump();
  EXPECT_EQ(Count(B, WM_MOUSELEAVE), 1);
}

TEST_F(WinInputTest, DraggingTheCaptionRunsTheMoveLoop)
{
  HWND W = Top(100, 100, 200, 150, WS_POPUP | WS_CAPTION | WS_VISIBLE);
  SetActiveWindow(W);
  Pump();
  Log().clear();
  // The press at (150, 110) is in the caption. The pointer then moves by a total of (+30, +30)
  // before the release, all queued before one pump runs the whole loop.
  Display->InjectButton(150, 110, 1, true);
  Display->InjectMouseMove(160, 115);
  Display->InjectMouseMove(180, 140);
  Display->InjectButton(180, 140, 1, false);
  Pump();
  auto Seq = MessagesOf(W, {WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_MOVING, WM_EXITSIZEMOVE});
  std::vector<UINT> Want{WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_MOVING, WM_MOVING, WM_MOVING,
                         WM_EXITSIZEMOVE};
  EXPECT_EQ(Seq, Want);
  EXPECT_EQ(Last(W, WM_SYSCOMMAND)->WParam, SC_MOVE | HTCAPTION);
  RECT R;
  GetWindowRect(W, &R);
  // The window keeps its 200 × 150 size and moves by (30, 30). After the loop capture is free and
  // the display window has the same bounds.
  EXPECT_EQ(R, Rect(130, 130, 330, 280));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Display->WindowInfo(GetDisplayWindow(W))->Bounds, R);
}

TEST_F(WinInputTest, DraggingAnEdgeSizesWithinTheTrackLimitsAndWmSizingEdits)
{
  HWND W = Top(100, 100, 200, 150, WS_POPUP | WS_THICKFRAME | WS_VISIBLE);
  // The minimum track size is 150 × 120. WM_SIZING may edit the proposed rectangle, and only the
  // bottom-right edge is expected.
  Hook() = [&](HWND H, UINT M, WPARAM Edge, LPARAM Lp, LRESULT&) {
    if (H == W && M == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(Lp)->ptMinTrackSize = Point(150, 120);
    if (H == W && M == WM_SIZING) {
      EXPECT_EQ(Edge, WMSZ_BOTTOMRIGHT);
      RECT* R = reinterpret_cast<RECT*>(Lp);
      R->right -= R->right % 10;  // snap the width to tens
    }
    return false;
  };
  // The first drag moves the corner by (+37, -28), proposing right 337 and bottom 222. The height
  // of 122 is above the minimum of 120, and the handler snaps 337 down to 330.
  Display->InjectButton(298, 248, 1, true);  // bottom-right corner
  Display->InjectMouseMove(335, 220);
  Display->InjectButton(335, 220, 1, false);
  Pump();
  RECT R;
  GetWindowRect(W, &R);
  EXPECT_EQ(R, Rect(100, 100, 330, 222));  // the width snapped to tens by the WM_SIZING handler
  // The second drag starts near the new corner and pulls far up and left. The minimum then holds
  // the width at 150 and the height at 120.
  Display->InjectButton(328, 220, 1, true);
  Display->InjectMouseMove(100, 100);
  Display->InjectButton(100, 100, 1, false);
  Pump();
  GetWindowRect(W, &R);
  EXPECT_EQ(R, Rect(100, 100, 250, 220));  // the minimum track size
  EXPECT_EQ(Count(W, WM_ENTERSIZEMOVE), 2);
  EXPECT_EQ(Count(W, WM_EXITSIZEMOVE), 2);
}

TEST_F(WinInputTest, DroppedFilesArriveAsWmDropFiles)
{
  HWND P = Top(0, 0, 200, 100, WS_POPUP | WS_VISIBLE);
  HWND K = Child(P, 50, 10, 100, 50);
  DragAcceptFiles(P, TRUE);
  String Names;
  POINT At{};
  BOOL InClient = FALSE;
  // Asking DragQueryFileA for index 0xFFFFFFFF gives the file count. The names are joined with
  // ';', and DragFinish gives the drop handle back.
  Hook() = [&](HWND H, UINT M, WPARAM Wp, LPARAM, LRESULT&) {
    if (H == P && M == WM_DROPFILES) {
      HDROP D = reinterpret_cast<HDROP>(Wp);
      UINT N = DragQueryFileA(D, 0xFFFFFFFF, nullptr, 0);
      for (UINT I = 0; I < N; ++I) {
        char Buf[260];
        DragQueryFileA(D, I, Buf, sizeof Buf);
        Names += String(Buf) + ";";
      }
      InClient = DragQueryPoint(D, &At);
      DragFinish(D);
    }
    return false;
  };
  // (60, 20) falls inside child K. K does not accept files, so only P, which called
  // DragAcceptFiles, hears the drop.
  Display->InjectDrop(GetDisplayWindow(P), 60, 20, {"/tmp/a.mkv", "/tmp/b c.avi"});
  Pump();
  EXPECT_EQ(Names, "/tmp/a.mkv;/tmp/b c.avi;");
  EXPECT_EQ(At, Point(60, 20));
  EXPECT_TRUE(InClient);
  EXPECT_EQ(Count(K, WM_DROPFILES), 0);
}

TEST_F(WinInputTest, WindowManagerRequestsBecomeSystemCommands)
{
  HWND W = Top(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  TDisplayWindow D = GetDisplayWindow(W);
  // A window-manager move sets the window's rectangle. A close request arrives as WM_SYSCOMMAND
  // SC_CLOSE.
  Display->InjectConfigure(D, Rect(10, 20, 210, 170));
  Pump();
  RECT R;
  GetWindowRect(W, &R);
  EXPECT_EQ(R, Rect(10, 20, 210, 170));
  Display->InjectClose(D);
  Pump();
  EXPECT_EQ(Last(W, WM_SYSCOMMAND)->WParam, SC_CLOSE);
  EXPECT_FALSE(IsWindow(W));  // the default handling closes and destroys it
}

TEST_F(WinInputTest, MenuKeyAndShiftF10AskTheFocusedWindowForItsContextMenu)
{
  HWND W = Top(0, 0, 100, 100, WS_POPUP | WS_SYSMENU | WS_VISIBLE);
  HWND K = Child(W, 10, 10, 50, 50);
  SetFocus(K);
  Pump();
  struct TCase {
    const char* Name;
    std::vector<std::pair<int, bool>> Keys;  // key, pressed
    int ContextMenus;                        // WM_CONTEXTMENU the focused window got
    int KeyMenus;                            // SC_KEYMENU the top-level window got
  };
  // The menu key acts only on release. Shift+F10 asks for the context menu even when F10 repeats
  // or Shift goes up first. F10 pressed without Shift opens the key menu instead.
  const TCase Cases[] = {
      {"menu key pressed", {{VK_APPS, true}}, 0, 0},  // it acts when released
      {"menu key released", {{VK_APPS, false}}, 1, 0},
      {"shift+F10", {{VK_SHIFT, true}, {VK_F10, true}, {VK_F10, false}, {VK_SHIFT, false}}, 1, 0},
      {"shift+F10 held", {{VK_SHIFT, true}, {VK_F10, true}, {VK_F10, true}, {VK_F10, false}, {VK_SHIFT, false}}, 1, 0},
      {"shift released first", {{VK_SHIFT, true}, {VK_F10, true}, {VK_SHIFT, false}, {VK_F10, false}}, 1, 0},
      {"F10 alone", {{VK_F10, true}, {VK_F10, false}}, 0, 1},
      {"F10 then shift", {{VK_F10, true}, {VK_SHIFT, true}, {VK_F10, false}, {VK_SHIFT, false}}, 0, 1},
  };
  for (const auto& C : Cases) {
    Log().clear();
    for (auto [Key, Down] : C.Keys) Display->InjectKey(static_cast<unsigned>(Key), Down);
    Pump();
    EXPECT_EQ(Count(K, WM_CONTEXTMENU), C.ContextMenus) << C.Name;
    int KeyMenus = 0;
    for (auto& E : Log())
      if (E.Wnd == W && E.Msg == WM_SYSCOMMAND && (E.WParam & 0xFFF0) == SC_KEYMENU) ++KeyMenus;
    EXPECT_EQ(KeyMenus, C.KeyMenus) << C.Name;
    if (C.ContextMenus > 0) {
      // (-1, -1): asked from the keyboard; the child passes it on to its parent.
      const TLogged* M = Last(K, WM_CONTEXTMENU);
      EXPECT_EQ(M->WParam, reinterpret_cast<WPARAM>(K));
      EXPECT_EQ(GET_X_LPARAM(M->LParam), -1);
      EXPECT_EQ(GET_Y_LPARAM(M->LParam), -1);
      EXPECT_EQ(Sequence({WM_CONTEXTMENU}), (std::vector<std::pair<HWND, UINT>>{{K, WM_CONTEXTMENU}, {W, WM_CONTEXTMENU}}))
          << C.Name;
    }
  }
}

TEST_F(WinInputTest, AltLetterGoesToTheTopLevelMenuOrBeeps)
{
  struct TCase {
    const char* Name;
    DWORD Style;
    bool HasMenu;
    bool KeyMenu;  // WM_SYSCOMMAND SC_KEYMENU with the letter at the top-level window
  };
  // The key menu needs a system menu or a menu bar. Without either, Alt+letter only beeps.
  const TCase Cases[] = {
      {"system menu", WS_POPUP | WS_CAPTION | WS_SYSMENU, false, true},
      {"menu bar", WS_POPUP | WS_CAPTION, true, true},
      {"neither", WS_POPUP | WS_CAPTION, false, false},
  };
  for (const auto& C : Cases) {
    // The window is made directly so that a non-null menu argument can be passed in the menu-bar
    // case.
    HWND W = CreateWindowExA(0, RecordClass, "top", C.Style | WS_VISIBLE, 0, 0, 200, 150, nullptr,
                             C.HasMenu ? reinterpret_cast<HMENU>(static_cast<std::intptr_t>(0x4D31)) : nullptr,
                             nullptr, nullptr);
    HWND K = Child(W, 10, 10, 50, 50);
    SetFocus(K);
    Pump();
    Log().clear();
    int Beeps = Display->BeepCount();
    Display->InjectKey(VK_MENU, true);
    Display->InjectKey('F', true);
    Display->InjectKey('F', false);
    Display->InjectKey(VK_MENU, false);
    Pump();
    ASSERT_NE(Last(K, WM_SYSCHAR), nullptr) << C.Name;  // the focused child gets the character
    const TLogged* Cmd = Last(W, WM_SYSCOMMAND);
    if (C.KeyMenu) {
      ASSERT_NE(Cmd, nullptr) << C.Name;
      EXPECT_EQ(Cmd->WParam & 0xFFF0, SC_KEYMENU) << C.Name;
      // lParam holds the letter in lower case, because Shift was not down.
      EXPECT_EQ(Cmd->LParam, 'f') << C.Name;
      EXPECT_EQ(Display->BeepCount(), Beeps) << C.Name;
    } else {
      EXPECT_EQ(Cmd, nullptr) << C.Name;
      EXPECT_EQ(Display->BeepCount(), Beeps + 1) << C.Name;
    }
    DestroyWindow(W);
  }
}

}  // namespace
