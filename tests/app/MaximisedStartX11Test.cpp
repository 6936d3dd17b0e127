// The main window closed maximised, with the program as a user has it: its own process on a
// private Xvfb under openbox, its caption buttons clicked with XTest, in each built-in skin. Closed
// maximised, the next start shows it maximised; one click on its restore button then gives it the
// size it had before it was maximised, centred on the screen as its first show places it (never
// the corner of the screen). Skipped without Xvfb or openbox.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDirTest.h"
#include "tests/support/X11ServerFixture.h"

namespace {

using qvtest::TChild;
using qvtest::WaitFor;

// Where a skin puts the caption buttons of the main window: the middle of each, in pixels from
// the window's right edge and its top (the same in the normal and the maximised frame).
struct TSkinCase {
  const char* Skin;
  int MaximiseFromRight, CloseFromRight, ButtonsFromTop;
};

void PrintTo(const TSkinCase& Case, std::ostream* Out) { *Out << Case.Skin; }

struct TBounds {
  int L = 0, T = 0, R = 0, B = 0;
  int Width() const { return R - L; }
  int Height() const { return B - T; }
  bool operator==(const TBounds&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TBounds& B)
{
  return Out << B.Width() << "x" << B.Height() << " at " << B.L << "," << B.T;
}

class TMaximisedStartX11 : public TX11ServerFixtureOf<TTempDirTest>, public testing::WithParamInterface<TSkinCase> {
protected:
  // The program started on the server in its own home, with the skin of the case.
  void StartProgram()
  {
    std::vector<std::string> Env = ProgramEnvironment(Home, Dir + "run");
    Env.push_back(std::string("QV_SKIN=") + GetParam().Skin);
    Program = StartOnServer(Env, {QV_PROGRAM});
  }
  // The main window of the program (its largest window on the screen), taken in by the window
  // manager and active (the frame's buttons answer the mouse of an active window).
  bool MainWindowUp()
  {
    return WaitFor(60, [&] {
      Main = LargestWindowOf(Program->Pid());
      return Main != 0 && Probe().WmState(Main) == 1 && Probe().ActiveWindow() == Main;
    });
  }
  TBounds Now()
  {
    TBounds B;
    Probe().Bounds(Main, B.L, B.T, B.R, B.B);
    return B;
  }
  // Waits until the window's bounds hold and then stay the same for half a second (the window
  // manager's notices of a move come a little after it).
  bool Settled(const std::function<bool(const TBounds&)>& Wanted)
  {
    TBounds Last;
    auto Since = std::chrono::steady_clock::now();
    return WaitFor(30, [&] {
      const TBounds B = Now();
      if (!(B == Last)) {
        Last = B;
        Since = std::chrono::steady_clock::now();
      }
      return Wanted(B) && std::chrono::steady_clock::now() - Since > std::chrono::milliseconds(500);
    });
  }
  // One click at a caption button FromRight pixels left of the window's right edge.
  void ClickButton(int FromRight)
  {
    const TBounds B = Now();
    Probe().MoveTo(B.R - FromRight, B.T + GetParam().ButtonsFromTop);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the frame sees the pointer come
    Probe().Click(1);
  }

  std::string Home;
  std::unique_ptr<TChild> Program;  // (the program ends before the window manager)
  std::uint64_t Main = 0;
};

TEST_P(TMaximisedStartX11, TheRestoreAfterAMaximisedStartGivesTheSavedSizeCentred)
{
  if (!Needs({"openbox"}) || !UseServer()) return;
  Probe().IgnoreGoneWindows();  // the program's windows go with it
  Home = Dir + "home/";
  for (const std::string& F : {Home + ".local/share/Quelvo3", Home + ".config", Home + "Videos", Dir + "wm"})
    std::filesystem::create_directories(F);
  mkdir((Dir + "run").c_str(), 0700);
  ASSERT_TRUE(StartWindowManager(Dir + "wm")) << "openbox did not start";
  const std::string Settings = Home + ".local/share/Quelvo3/settings.txt";

  // The first start: the window as it comes, maximised by its button, closed by its close button.
  StartProgram();
  ASSERT_TRUE(MainWindowUp()) << "the main window did not come";
  ASSERT_TRUE(Settled([&](const TBounds& B) { return B.Width() > 0; }));
  const TBounds Normal = Now();
  // In the middle of the 1024 x 768 screen (give or take the rounding of the halves).
  EXPECT_NEAR(Normal.L, (1024 - Normal.Width()) / 2, 1) << "the first show did not centre the window: " << Normal;
  EXPECT_NEAR(Normal.T, (768 - Normal.Height()) / 2, 1) << "the first show did not centre the window: " << Normal;
  ClickButton(GetParam().MaximiseFromRight);
  ASSERT_TRUE(Settled([&](const TBounds& B) { return B.Width() > Normal.Width() && B.Height() > Normal.Height(); }))
      << "the maximise button did not maximise the window: " << Now();
  const TBounds Maximised = Now();
  ClickButton(GetParam().CloseFromRight);
  ASSERT_TRUE(WaitFor(30, [&] { return !Program->Running(); })) << "the close button did not end the program";
  EXPECT_TRUE(WIFEXITED(Program->Status()) && WEXITSTATUS(Program->Status()) == 0) << "wait status " << Program->Status();
  ASSERT_NE(ReadBytes(Settings).find("QV_MAXIMIZED"), std::string::npos) << ReadBytes(Settings);

  // The next start: maximised, and the restore button gives the size it had, centred.
  StartProgram();
  ASSERT_TRUE(MainWindowUp()) << "the main window did not come back";
  EXPECT_TRUE(Settled([&](const TBounds& B) { return B == Maximised; })) << "it came back as " << Now() << ", not "
                                                                         << Maximised;
  ClickButton(GetParam().MaximiseFromRight);
  EXPECT_TRUE(Settled([&](const TBounds& B) { return B.Width() == Normal.Width() && B.Height() == Normal.Height(); }))
      << "the restore button gave " << Now() << ", not the size " << Normal;
  EXPECT_EQ(Now(), Normal) << "restored elsewhere than the middle of the screen, where the first show put it";
  Program.reset();
}

INSTANTIATE_TEST_SUITE_P(Skins, TMaximisedStartX11,
                         testing::Values(TSkinCase{"default", 35, 15, 14}, TSkinCase{"frame", 35, 15, 14}),
                         [](const testing::TestParamInfo<TSkinCase>& Info) { return std::string(Info.param.Skin); });

}  // namespace
