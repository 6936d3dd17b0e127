// "Start minimized" in the real program under a real window manager (openbox on a private Xvfb):
// the main window starts as a minimised window of the desktop, iconic (WM_STATE) and listed among
// the window manager's clients (_NET_CLIENT_LIST), where task bars and window lists find it,
// without being on the screen in between (no window manager's frame was ever mapped), and
// the task bar's way of bringing it back (_NET_ACTIVE_WINDOW) shows it whole. Two starts: the
// window manager runs before the program, and it starts after the program has minimised its
// window with nobody to keep it (a session that starts both at once, the program from the
// autostart folder): the window manager must take the window in then, and the program's own
// stand-in for it goes. The program runs as a child with a home and runtime folder of its own;
// skipped without Xvfb or openbox.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/TempDirTest.h"
#include "tests/support/X11ServerFixture.h"

namespace {

constexpr const char* MainWindowName = "Brannick | Quelvo 3";
constexpr long NormalState = 1, IconicState = 3;

// The program's stand-in for a minimised window where no window manager runs: a small
// override-redirect bar on the screen at its bottom left (0 when there is none).
std::uint64_t StandIn(TX11Probe& Probe)
{
  for (std::uint64_t W : Probe.TopLevels()) {
    int L = 0, T = 0, R = 0, B = 0;
    if (Probe.Viewable(W) && Probe.OverrideRedirect(W) && Probe.Bounds(W, L, T, R, B) && L == 0 && B - T < 60 &&
        B >= 700)
      return W;
  }
  return 0;
}

struct TStartCase {
  const char* Name;
  bool WindowManagerFirst;
};

class TStartMinimizedWm : public TX11ServerFixtureOf<TTempDirTest>, public testing::WithParamInterface<TStartCase> {};

TEST_P(TStartMinimizedWm, TheMainWindowIsIconicAndListedAndComesBackWhole)
{
  if (!Needs({"openbox"}) || !UseServer()) return;
  TX11Probe& Probe = this->Probe();
  const std::string Home = Dir + "home/";
  std::filesystem::create_directories(Home + ".local/share/Quelvo3");
  std::filesystem::create_directories(Home + "Videos");
  WriteBytes(Home + ".local/share/Quelvo3/settings.txt", "Minimized\r\n");

  Probe.WatchMaps();
  if (GetParam().WindowManagerFirst) {
    ASSERT_TRUE(StartWindowManager(Dir + "wm")) << "openbox did not start";
  }
  const std::string Runtime = Dir + "runtime";
  std::filesystem::create_directories(Runtime);
  chmod(Runtime.c_str(), 0700);
  const std::unique_ptr<qvtest::TChild> Program =
      StartOnServer(ProgramEnvironment(Home, Runtime), {QV_PROGRAM}, Dir + "program.log");
  std::uint64_t Main = 0;
  ASSERT_TRUE(WaitUntil(30, [&] {
    const auto Found = Probe.Named(MainWindowName);
    Main = Found.size() == 1 ? Found[0] : 0;
    return Main != 0;
  })) << "no main window: " << ReadBytes(Dir + "program.log");
  if (!GetParam().WindowManagerFirst) {
    // Minimised with nobody to keep it: out of sight, its stand-in on the screen.
    ASSERT_TRUE(WaitUntil(30, [&] { return StandIn(Probe) != 0; })) << "no stand-in";
    EXPECT_FALSE(Probe.Viewable(Main));
    ASSERT_TRUE(StartWindowManager(Dir + "wm")) << "openbox did not start";
  }

  auto Listed = [&] {
    const auto Clients = Probe.ClientList();
    return std::find(Clients.begin(), Clients.end(), Main) != Clients.end();
  };
  EXPECT_TRUE(WaitUntil(30, [&] { return Probe.WmState(Main) == IconicState && Listed(); }))
      << "WM_STATE " << Probe.WmState(Main) << (Listed() ? ", listed" : ", not listed") << " by the window manager"
      << (Probe.Viewable(Main) ? ", on the screen" : "");
  EXPECT_FALSE(Probe.Viewable(Main)) << "the minimised window is on the screen";
  EXPECT_EQ(Probe.MapsSinceWatch(), 0) << "a window was on the screen before it went minimised";
  EXPECT_TRUE(WaitUntil(30, [&] { return StandIn(Probe) == 0; })) << "a stand-in beside the window manager's own";

  // Brought back as a task bar does it.
  Probe.ActivateAsPager(Main);
  int L = 0, T = 0, R = 0, B = 0;
  EXPECT_TRUE(WaitUntil(30, [&] {
    return Probe.WmState(Main) == NormalState && Probe.Viewable(Main) && Probe.Bounds(Main, L, T, R, B) &&
           R - L >= 800 && B - T >= 600;
  })) << "WM_STATE " << Probe.WmState(Main) << (Probe.Viewable(Main) ? ", on the screen" : ", not on the screen")
      << ", " << R - L << "x" << B - T;
  EXPECT_TRUE(Program->Running()) << ReadBytes(Dir + "program.log");
}

INSTANTIATE_TEST_SUITE_P(Desktop, TStartMinimizedWm,
                         testing::Values(TStartCase{"WindowManagerFirst", true},
                                         TStartCase{"WindowManagerAfterTheProgram", false}),
                         [](const testing::TestParamInfo<TStartCase>& I) { return std::string(I.param.Name); });

}  // namespace
