// The main window minimised on a real X server (a private Xvfb): into a real tray, Debian's
// trayer, where with "Minimize to tray" ticked the program's icon shows at the tray's size (the
// gallery keeps the tray as "tray-icon.png"), a click on it brings the window back and the right
// button opens the tray menu, which Escape closes and a click on the icon closes and acts on;
// and on a desktop without a window manager, where the window must still be found again. The
// windows are the program's own, made as start-up makes them; each run happens in a child process
// that owns the X connection. Skipped when Xvfb or trayer is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app/MainWindow.h"
#include "app/ProgramMain.h"
#include "platform/vcl/Dialogs.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/input/SkinTrayIcon.h"
#include "skin/input/SkinPopupWindow.h"
#include "tests/support/X11Fixture.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/TempDirTest.h"
#include "ProgramHome.h"

namespace {

// trayer on the server, at the bottom right of the screen, ended with the test.
class TTrayer {
public:
  explicit TTrayer(const char* Server)
  {
    Pid = fork();
    if (Pid == 0) {
      setenv("DISPLAY", Server, 1);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      execlp("trayer", "trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "28",
             "--SetDockType", "false", "--SetPartialStrut", "false", nullptr);
      _exit(127);
    }
  }
  // Whether trayer still runs (a failure says so: a tray that ended takes no icon).
  bool Running()
  {
    if (Pid <= 0) return false;
    if (waitpid(Pid, nullptr, WNOHANG) == Pid) Pid = -1;
    return Pid > 0;
  }
  ~TTrayer()
  {
    if (Pid > 0) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
  }
  pid_t Pid = -1;
};

// The icon window's place on the screen as the tray shows it (empty while it is not docked).
RECT DockedBounds(TX11Probe& Probe)
{
  RECT R{};
  const auto Icons = GetTrayIcons();
  if (Icons.size() != 1 || !Icons[0].Docked) return R;
  const std::uint64_t Xid = GetDisplayBackend().NativeId(GetDisplayWindow(Icons[0].Docked));
  int L = 0, T = 0, Rt = 0, B = 0;
  if (Xid == 0 || !Probe.Viewable(Xid) || !Probe.Bounds(Xid, L, T, Rt, B)) return R;
  return RECT{L, T, Rt, B};
}

// The icon's place once the tray has settled it: a tray that grows with its icons may move an
// icon just after it mapped it, and a click at its first place would miss it. Empty when the
// icon is not shown still at one place for a third of a second within Seconds.
RECT SettledDockedBounds(TX11Probe& Probe, TDisplayBackend* Display, int Seconds)
{
  const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
  RECT Last{};
  auto Since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < End) {
    Application->ProcessMessages();
    Display->Flush();
    const RECT Now = DockedBounds(Probe);
    const auto T = std::chrono::steady_clock::now();
    if (Now.left != Last.left || Now.top != Last.top || Now.right != Last.right || Now.bottom != Last.bottom) {
      Last = Now;
      Since = T;
    } else if (Now.right - Now.left >= 16 && T - Since >= std::chrono::milliseconds(330)) {
      return Now;
    }
    usleep(10000);
  }
  return RECT{};
}

class TTrayX11 : public TX11Fixture {};

TEST_F(TTrayX11, MinimizedToTheTrayTheIconShowsInTrayerAndAClickBringsTheWindowBack)
{
  constexpr const char* ServerVariable = "QV_TRAY_TRAYER_X11";
  if (!getenv(ServerVariable) && !Needs({"trayer"})) return;
  const std::string Home = Dir + "home/";
  const std::string Shot = std::string(QV_TEST_BIN_DIR) + "/../tray-icon.png";
  const TXvfbChild Where = RunOnServer(ServerVariable, [&](const char* Server, TDisplayBackend* Display) {
    qvtest::UseHome(Home);
    std::filesystem::create_directories(Home + "Videos");
    SetDialogHandler([](TDialogRequest&) { return mrOk; });
    TX11Probe& Probe = this->Probe();
    TTrayer Tray(Server);
    ASSERT_TRUE(PumpFor(Display, 30, [&] { return Probe.SelectionOwned("_NET_SYSTEM_TRAY_S0"); }))
        << "trayer did not take the tray";

    String Failure;
    ASSERT_TRUE(CreateProgramWindows({}, Failure)) << Failure;
    TMainWindow* W = ProgramMainWindow();
    W->Show();
    ASSERT_TRUE(PumpFor(Display, 20, [&] { return IsWindowVisible(W->GetHandle()) != FALSE; }));
    TskSkinnedForm* Frame = GetSkinnedForm(W);
    ASSERT_NE(Frame, nullptr);

    // "Minimize to tray" ticked, the window minimised as its minimise button does.
    W->skSkinCheckRadioBox6->SetChecked(true);  // raises its OnClick, as a click does
    Frame->SetSkinWindowState(wsMinimized);
    RECT Icon{};
    ASSERT_TRUE(PumpFor(Display, 20, [&] {
      Icon = DockedBounds(Probe);
      return !W->GetVisible() && Icon.right - Icon.left >= 16 && Icon.bottom - Icon.top >= 16;
    })) << "the icon is not shown at a size to see (" << Icon.right - Icon.left << "x" << Icon.bottom - Icon.top
        << "), the window " << (W->GetVisible() ? "stayed" : "went");
    Icon = SettledDockedBounds(Probe, Display, 20);
    ASSERT_GE(Icon.right - Icon.left, 16) << "the icon did not settle in the tray";
    PumpFor(Display, 1, [] { return false; });
    // The program's icon, not an empty square: its rounded square (dark blue) near the corner,
    // its play sign (near white) in the middle.
    const int Wd = Icon.right - Icon.left, Ht = Icon.bottom - Icon.top;
    std::uint32_t Corner = 0, Middle = 0;
    ASSERT_TRUE(Probe.ScreenPixel(Icon.left + Wd / 4, Icon.top + Ht / 4, Corner));
    ASSERT_TRUE(Probe.ScreenPixel(Icon.left + Wd / 2, Icon.top + Ht / 2, Middle));
    EXPECT_EQ(Corner, 0x1f3f63u) << std::hex << Corner;
    EXPECT_EQ(Middle, 0xf2fbf4u) << std::hex << Middle;
    // The tray as the user sees it joins the gallery.
    const std::string Crop = std::to_string(Wd + 80) + "x" + std::to_string(Ht + 12) + "+" +
                             std::to_string(std::max<long>(0, Icon.left - 60)) + "+" +
                             std::to_string(std::max<long>(0, Icon.top - 6));
    EXPECT_EQ(0, system(("import -display " + std::string(Server) + " -window root -crop " + Crop + " +repage '" + Shot +
                         "' 2>/dev/null").c_str()));

    // The right button opens the tray menu at the icon.
    int Popups = 0;
    Frame->GetTrayMenu()->OnPopup = [&](TObject*) { ++Popups; };
    TXTestInput& Input = XTest();
    Input.Click(Icon.left + Wd / 2, Icon.top + Ht / 2, 3);
    EXPECT_TRUE(PumpFor(Display, 20, [&] { return Popups == 1; })) << "the right button opened no menu";
    Frame->GetSkinMenu()->CloseMenu();
    PumpFor(Display, 1, [] { return false; });
    EXPECT_FALSE(W->GetVisible());

    // A click on the icon brings the window back whole, and the icon leaves the tray.
    Input.Click(Icon.left + Wd / 2, Icon.top + Ht / 2, 1);
    EXPECT_TRUE(PumpFor(Display, 20, [&] {
      return W->GetVisible() && IsWindowVisible(W->GetHandle()) && !IsIconic(W->GetHandle());
    })) << "the click did not bring the window back";
    EXPECT_TRUE(PumpFor(Display, 20, [&] { return GetTrayIcons().empty(); }));
    RECT Bounds{};
    GetWindowRect(W->GetHandle(), &Bounds);
    EXPECT_GE(Bounds.bottom - Bounds.top, 400) << "the window came back as a stub";
    DestroyProgramWindows();
    SetDialogHandler(nullptr);
  });
  if (Where == TXvfbChild::Parent) {
    EXPECT_TRUE(std::filesystem::exists(Shot)) << "no picture of the tray";
  }
}

// While "Minimize to tray" is ticked every minimise goes to the tray, also after the window came
// back from it by a click on the icon or by the tray menu's "Restore": three rounds, each with the
// icon docked and the window gone from the screen.
TEST_F(TTrayX11, EveryMinimiseGoesToTheTrayWhileTheBoxIsTicked)
{
  constexpr const char* ServerVariable = "QV_TRAY_ROUNDS_X11";
  if (!getenv(ServerVariable) && !Needs({"trayer"})) return;
  const std::string Home = Dir + "home/";
  RunOnServer(ServerVariable, [&](const char* Server, TDisplayBackend* Display) {
    qvtest::UseHome(Home);
    std::filesystem::create_directories(Home + "Videos");
    SetDialogHandler([](TDialogRequest&) { return mrOk; });
    TX11Probe& Probe = this->Probe();
    TTrayer Tray(Server);
    ASSERT_TRUE(PumpFor(Display, 30, [&] { return Probe.SelectionOwned("_NET_SYSTEM_TRAY_S0"); }))
        << "trayer did not take the tray";
    String Failure;
    ASSERT_TRUE(CreateProgramWindows({}, Failure)) << Failure;
    TMainWindow* W = ProgramMainWindow();
    W->Show();
    ASSERT_TRUE(PumpFor(Display, 20, [&] { return IsWindowVisible(W->GetHandle()) != FALSE; }));
    const std::uint64_t Xid = GetDisplayBackend().NativeId(GetDisplayWindow(W->GetHandle()));
    TskSkinnedForm* Frame = GetSkinnedForm(W);
    ASSERT_NE(Frame, nullptr);
    TXTestInput& Input = XTest();
    W->skSkinCheckRadioBox6->SetChecked(true);
    int Presses = 0;  // left button presses the icon reported
    W->skTrayIcon1->OnMouseDown = [&](TObject*, TMouseButton Button, TShiftState, int, int) {
      if (Button == mbLeft) ++Presses;
    };

    for (int Round = 1; Round <= 3; ++Round) {
      SCOPED_TRACE("round " + std::to_string(Round));
      Frame->SetSkinWindowState(wsMinimized);  // as the minimise button does
      RECT Icon{};
      ASSERT_TRUE(PumpFor(Display, 20, [&] {
        Icon = DockedBounds(Probe);
        return !W->GetVisible() && !Probe.Viewable(Xid) && Icon.right - Icon.left >= 16;
      })) << "no icon in the tray (" << GetTrayIcons().size() << " icons), the window "
          << (Probe.Viewable(Xid) ? "still on the screen" : "gone") << (IsIconic(W->GetHandle()) ? ", iconic" : "")
          << (W->GetVisible() ? ", visible to the program" : "") << (Tray.Running() ? "" : ", trayer ended")
          << (Probe.SelectionOwned("_NET_SYSTEM_TRAY_S0") ? "" : ", nobody owns the tray");
      Icon = SettledDockedBounds(Probe, Display, 20);
      ASSERT_GE(Icon.right - Icon.left, 16) << "the icon did not settle in the tray";
      if (Round == 2) {
        // The tray menu's "Restore".
        TMenuItem* Restore = Frame->GetTrayMenu()->GetItems()->GetItem(0);
        Restore->Click();
      } else {
        Input.Click((Icon.left + Icon.right) / 2, (Icon.top + Icon.bottom) / 2, 1);
      }
      ASSERT_TRUE(PumpFor(Display, 20, [&] {
        return W->GetVisible() && !IsIconic(W->GetHandle()) && Probe.Viewable(Xid) && GetTrayIcons().empty();
      })) << "the window did not come back from the tray (" << GetTrayIcons().size() << " icons"
          << (W->GetVisible() ? "" : ", hidden") << (IsIconic(W->GetHandle()) ? ", iconic" : "")
          << (Probe.Viewable(Xid) ? "" : ", not on the screen") << (Tray.Running() ? "" : ", trayer ended") << ", "
          << Presses << " presses on the icon so far)";
    }
    DestroyProgramWindows();
    SetDialogHandler(nullptr);
  });
}

// With a tray (trayer), under a window manager (openbox) and without one: the tray menu's
// "Restore", clicked, brings the main window back active, in each skin and at both its sizes
// (normal and maximised): the keyboard is the window's (the window manager gave it the focus when
// the program asked, openbox here giving a new window none by itself; without one the program
// set it once the window was on the screen), the caption is drawn active, and
// F10 puts the menu bar in its keyboard mode at once, without a click into the window first.
struct TRestoreCase {
  const char* Skin;
  bool WindowManager;
};

class TTrayRestoreX11 : public TX11Fixture, public testing::WithParamInterface<TRestoreCase> {};

TEST_P(TTrayRestoreX11, RestoreFromTheTrayMenuMakesTheWindowActive)
{
  const std::string Skin = GetParam().Skin;
  const bool WithWm = GetParam().WindowManager;
  const std::string ServerVariable = "QV_TRAY_RESTORE_X11_" + Skin + (WithWm ? "_WM" : "");
  if (!getenv(ServerVariable.c_str())) {
    if (!Needs({"trayer"})) return;
    if (WithWm && !Needs({"openbox"})) return;
  }
  const std::string Home = Dir + "home/";
  RunOnServer(ServerVariable.c_str(), [&](const char* Server, TDisplayBackend* Display) {
    qvtest::UseHome(Home);
    setenv("QV_SKIN", Skin.c_str(), 1);
    std::filesystem::create_directories(Home + "Videos");
    SetDialogHandler([](TDialogRequest&) { return mrOk; });
    TX11Probe& Probe = this->Probe();
    if (WithWm) {
      // The focus only where the program asks.
      ASSERT_TRUE(StartWindowManager(Dir + "wm", false)) << "openbox did not start";
    }
    // Shown: taken in by the window manager, or on the screen where none runs.
    auto Shown = [&](std::uint64_t Xid) { return Probe.Viewable(Xid) && (!WithWm || Probe.WmState(Xid) == 1); };
    TTrayer Tray(Server);
    ASSERT_TRUE(PumpFor(Display, 30, [&] { return Probe.SelectionOwned("_NET_SYSTEM_TRAY_S0"); }))
        << "trayer did not take the tray";
    String Failure;
    ASSERT_TRUE(CreateProgramWindows({}, Failure)) << Failure;
    TMainWindow* W = ProgramMainWindow();
    W->Show();
    const std::uint64_t Xid = GetDisplayBackend().NativeId(GetDisplayWindow(W->GetHandle()));
    ASSERT_TRUE(PumpFor(Display, 20, [&] { return Shown(Xid); })) << "the window is not on the screen";
    TskSkinnedForm* Frame = GetSkinnedForm(W);
    ASSERT_NE(Frame, nullptr);
    TXTestInput& Input = XTest();
    W->skSkinCheckRadioBox6->SetChecked(true);  // "Minimize to tray"

    for (const bool Maximised : {false, true}) {
      SCOPED_TRACE(Maximised ? "maximised" : "normal size");
      if (Maximised) {
        Frame->SetSkinWindowState(wsMaximized);
        PumpFor(Display, 1, [] { return false; });
      }
      Frame->SetSkinWindowState(wsMinimized);  // as the minimise button does
      RECT Icon{};
      ASSERT_TRUE(PumpFor(Display, 20, [&] {
        Icon = DockedBounds(Probe);
        return !W->GetVisible() && !Probe.Viewable(Xid) && Icon.right - Icon.left >= 16;
      })) << "the window did not go into the tray";
      Icon = SettledDockedBounds(Probe, Display, 20);
      ASSERT_GE(Icon.right - Icon.left, 16) << "the icon did not settle in the tray";

      // The tray menu, opened by the right button, and its "Restore" clicked. A tray on a machine
      // busy with builds may still move the icon after it stood still for a moment: a click that
      // found no icon is given again where the icon stands then, as a user's second click is.
      TskSkinMenu* Menus = Frame->GetSkinMenu();
      auto MenuShown = [&] { return Menus->LevelCount() == 1 && Menus->LastLevel()->GetVisible(); };
      bool Opened = false;
      for (int Attempt = 0; Attempt < 3 && !Opened; ++Attempt) {
        if (Attempt > 0) Icon = SettledDockedBounds(Probe, Display, 20);
        Input.Click((Icon.left + Icon.right) / 2, (Icon.top + Icon.bottom) / 2, 3);
        Opened = PumpFor(Display, 7, MenuShown);
      }
      ASSERT_TRUE(Opened) << "the right button opened no menu";
      TskSkinPopupWindow* Level = Menus->LastLevel();
      ASSERT_GE(Level->ItemCount(), 1);
      const TRect Item = Level->Item(0)->ObjectRect;
      Input.Click(Level->GetLeft() + (Item.left + Item.right) / 2, Level->GetTop() + (Item.top + Item.bottom) / 2, 1);
      ASSERT_TRUE(PumpFor(Display, 20, [&] {
        return W->GetVisible() && !IsIconic(W->GetHandle()) && Shown(Xid);
      })) << "\"Restore\" did not bring the window back";

      // Active: the keyboard, the caption and the program's own idea of it.
      EXPECT_TRUE(PumpFor(Display, 20, [&] {
        return Probe.Within(Probe.KeyboardFocus(), Xid) && GetActiveWindow() == W->GetHandle() && Frame->IsFormActive();
      })) << "the keyboard is at window " << std::hex << Probe.KeyboardFocus() << ", not " << Xid << std::dec
          << (GetActiveWindow() == W->GetHandle() ? "" : "; another window is the active one")
          << (Frame->IsFormActive() ? "" : "; the caption is drawn inactive");
      // A key acts at once: F10 enters the menu bar's keyboard mode; Escape leaves it.
      Input.Key("F10");
      EXPECT_TRUE(PumpFor(Display, 20, [&] { return Frame->MainMenuMode; })) << "F10 did nothing";
      Input.Key("Escape");
      PumpFor(Display, 20, [&] { return !Frame->MainMenuMode; });
      if (Maximised) {
        EXPECT_EQ(Frame->GetSkinWindowState(), wsMaximized) << "the window came back at its normal size";
        Frame->SetSkinWindowState(wsNormal);
      }
    }
    DestroyProgramWindows();
    SetDialogHandler(nullptr);
  });
}

INSTANTIATE_TEST_SUITE_P(Desktops, TTrayRestoreX11,
                         testing::Values(TRestoreCase{"controls", true}, TRestoreCase{"frame", true},
                                         TRestoreCase{"controls", false}),
                         [](const auto& Info) {
                           return std::string(Info.param.Skin) + (Info.param.WindowManager ? "_openbox" : "_none");
                         });

// The tray menu of the window in the tray, under a window manager (openbox), in each skin:
// Escape closes it and leaves the window in the tray; a left click on the icon while the menu is
// up closes the menu and does what a click on the icon does (the window comes back).
class TTrayMenuX11 : public TX11Fixture, public testing::WithParamInterface<const char*> {};

TEST_P(TTrayMenuX11, TheMenuClosesByEscapeAndByAClickOnTheIcon)
{
  const std::string Skin = GetParam();
  const std::string ServerVariable = "QV_TRAY_MENU_X11_" + Skin;
  if (!getenv(ServerVariable.c_str())) {
    if (!Needs({"trayer"})) return;
    if (!Needs({"openbox"})) return;
  }
  const std::string Home = Dir + "home/";
  RunOnServer(ServerVariable.c_str(), [&](const char* Server, TDisplayBackend* Display) {
    qvtest::UseHome(Home);
    setenv("QV_SKIN", Skin.c_str(), 1);
    std::filesystem::create_directories(Home + "Videos");
    SetDialogHandler([](TDialogRequest&) { return mrOk; });
    TX11Probe& Probe = this->Probe();
    ASSERT_TRUE(StartWindowManager(Dir + "wm")) << "openbox did not start";
    TTrayer Tray(Server);
    ASSERT_TRUE(PumpFor(Display, 30, [&] { return Probe.SelectionOwned("_NET_SYSTEM_TRAY_S0"); }))
        << "trayer did not take the tray";
    String Failure;
    ASSERT_TRUE(CreateProgramWindows({}, Failure)) << Failure;
    TMainWindow* W = ProgramMainWindow();
    W->Show();
    const std::uint64_t Xid = GetDisplayBackend().NativeId(GetDisplayWindow(W->GetHandle()));
    auto Shown = [&] { return Probe.Viewable(Xid) && Probe.WmState(Xid) == 1; };
    ASSERT_TRUE(PumpFor(Display, 20, Shown)) << "the window is not on the screen";
    TskSkinnedForm* Frame = GetSkinnedForm(W);
    ASSERT_NE(Frame, nullptr);
    TXTestInput& Input = XTest();
    W->skSkinCheckRadioBox6->SetChecked(true);  // "Minimize to tray"
    Frame->SetSkinWindowState(wsMinimized);     // as the minimise button does
    RECT Icon{};
    ASSERT_TRUE(PumpFor(Display, 20, [&] {
      Icon = DockedBounds(Probe);
      return !W->GetVisible() && !Probe.Viewable(Xid) && Icon.right - Icon.left >= 16;
    })) << "the window did not go into the tray";

    TskSkinMenu* Menus = Frame->GetSkinMenu();
    auto MenuShown = [&] { return Menus->LevelCount() == 1 && Menus->LastLevel()->GetVisible(); };
    auto MenuGone = [&] { return Menus->LevelCount() == 0 && !Menus->Visible && !Frame->MenuMode(); };
    // The menu opened by the right button on the icon; a click that found no icon (a tray on a
    // busy machine may still move it) is given again where the icon stands then.
    auto OpenMenu = [&] {
      for (int Attempt = 0; Attempt < 3; ++Attempt) {
        Icon = SettledDockedBounds(Probe, Display, 20);
        Input.Click((Icon.left + Icon.right) / 2, (Icon.top + Icon.bottom) / 2, 3);
        if (PumpFor(Display, 7, MenuShown)) return true;
      }
      return false;
    };

    // Escape closes the menu; the window stays in the tray.
    ASSERT_TRUE(OpenMenu()) << "the right button opened no menu";
    PumpDisplay(Display, 10);
    Input.Key("Escape");
    EXPECT_TRUE(PumpFor(Display, 10, MenuGone)) << "Escape left the menu open";
    PumpDisplay(Display, 20);
    EXPECT_FALSE(W->GetVisible()) << "Escape brought the window back";
    EXPECT_FALSE(Probe.Viewable(Xid));
    if (!MenuGone()) Menus->CloseMenu();
    PumpFor(Display, 10, MenuGone);

    // A left click on the icon closes the menu at once and brings the window back, as it does
    // without one (the icon tells its click a double-click time after the press).
    ASSERT_TRUE(OpenMenu()) << "the right button opened no menu the second time";
    PumpDisplay(Display, 10);
    const TNotifyEvent IconClick = W->skTrayIcon1->OnClick;
    int Clicks = 0;
    bool OpenAtClick = false;
    W->skTrayIcon1->OnClick = [&](TObject* Sender) {
      ++Clicks;
      OpenAtClick = !MenuGone();
      if (IconClick) IconClick(Sender);
    };
    Input.Click((Icon.left + Icon.right) / 2, (Icon.top + Icon.bottom) / 2, 1);
    EXPECT_TRUE(PumpFor(Display, 20, [&] { return Clicks > 0; })) << "the icon heard no click";
    EXPECT_FALSE(OpenAtClick) << "the menu was still up when the icon's click came";
    EXPECT_TRUE(PumpFor(Display, 10, MenuGone)) << "the click on the icon left the menu open";
    EXPECT_TRUE(PumpFor(Display, 20, [&] { return W->GetVisible() && !IsIconic(W->GetHandle()) && Shown(); }))
        << "the click on the icon did not bring the window back";
    W->skTrayIcon1->OnClick = IconClick;
    if (!MenuGone()) Menus->CloseMenu();
    DestroyProgramWindows();
    SetDialogHandler(nullptr);
  });
}

INSTANTIATE_TEST_SUITE_P(Skins, TTrayMenuX11, testing::Values("default", "frame"),
                         [](const testing::TestParamInfo<const char*>& Info) { return std::string(Info.param); });

// Without a window manager nothing keeps a minimised window: the main window, minimised, leaves
// a stand-in with its title at the bottom left of the screen (the gallery keeps it as
// "minimized-stand-in.png"); a click on it brings the window back whole, at its place.
TEST_F(TTrayX11, WithoutAWindowManagerAMinimisedWindowComesBackWholeFromItsStandIn)
{
  constexpr const char* ServerVariable = "QV_TRAY_NO_WM_X11";
  const std::string Home = Dir + "home/";
  const std::string Shot = std::string(QV_TEST_BIN_DIR) + "/../minimized-stand-in.png";
  const TXvfbChild Where = RunOnServer(ServerVariable, [&](const char* Server, TDisplayBackend* Display) {
    qvtest::UseHome(Home);
    std::filesystem::create_directories(Home + "Videos");
    SetDialogHandler([](TDialogRequest&) { return mrOk; });
    TX11Probe& Probe = this->Probe();
    String Failure;
    ASSERT_TRUE(CreateProgramWindows({}, Failure)) << Failure;
    TMainWindow* W = ProgramMainWindow();
    W->SetBounds(40, 30, W->GetWidth(), W->GetHeight());
    W->Show();
    ASSERT_TRUE(PumpFor(Display, 20, [&] { return IsWindowVisible(W->GetHandle()) != FALSE; }));
    const std::uint64_t Xid = GetDisplayBackend().NativeId(GetDisplayWindow(W->GetHandle()));
    int L = 0, T = 0, R = 0, B = 0;
    ASSERT_TRUE(PumpFor(Display, 20, [&] { return Probe.Viewable(Xid) && Probe.Bounds(Xid, L, T, R, B); }));
    const int Before[4] = {L, T, R, B};

    GetSkinnedForm(W)->SetSkinWindowState(wsMinimized);
    HWND StandIn = nullptr;
    ASSERT_TRUE(PumpFor(Display, 20, [&] {
      StandIn = FindWindowA("QvIconicStandIn", nullptr);
      return StandIn && IsWindowVisible(StandIn);
    })) << "nothing left on the screen to bring the window back from";
    EXPECT_FALSE(Probe.Viewable(Xid)) << "the minimised window is still on the screen";
    RECT Place{};
    GetWindowRect(StandIn, &Place);
    EXPECT_EQ(Place.left, 0);
    EXPECT_EQ(Place.bottom, GetSystemMetrics(SM_CYSCREEN));
    PumpFor(Display, 1, [] { return false; });
    EXPECT_EQ(0, system(("import -display " + std::string(Server) + " -window root -crop 320x60+0+" +
                         std::to_string(Place.bottom - 60) + " +repage '" + Shot + "' 2>/dev/null")
                            .c_str()));

    TXTestInput& Input = XTest();
    Input.Click((Place.left + Place.right) / 2, (Place.top + Place.bottom) / 2, 1);
    EXPECT_TRUE(PumpFor(Display, 20, [&] {
      return !IsIconic(W->GetHandle()) && Probe.Viewable(Xid) && Probe.Bounds(Xid, L, T, R, B) && L == Before[0] &&
             T == Before[1] && R == Before[2] && B == Before[3];
    })) << "minimised " << IsIconic(W->GetHandle()) << ", on the screen " << Probe.Viewable(Xid)
        << ", the window came back at " << L << "," << T << " " << R - L << "x" << B - T << ", not at " << Before[0]
        << "," << Before[1] << " " << Before[2] - Before[0] << "x" << Before[3] - Before[1];
    EXPECT_TRUE(PumpFor(Display, 20, [&] { return FindWindowA("QvIconicStandIn", nullptr) == nullptr; }))
        << "the stand-in stayed";
    DestroyProgramWindows();
    SetDialogHandler(nullptr);
  });
  if (Where == TXvfbChild::Parent) {
    EXPECT_TRUE(std::filesystem::exists(Shot)) << "no picture of the stand-in";
  }
}

}  // namespace
