// Closing the program while a conversion runs, with the program itself as a user has it: its own
// process on a private Xvfb under openbox, driven with XTest and the window manager's requests,
// a fake encoder in the work folder that keeps the run going; in each built-in skin. Every close
// asks: the frame's close button, the task bar's "Close" (the window manager's WM_DELETE_WINDOW)
// and Alt+F4 (openbox's key binding), also the same one again and again after an answer. Alt+F4
// is also pressed as people press it, the question coming while both keys are still held and
// Alt let go before or after F4: the question then takes its keys as any box does (Escape, Tab,
// Space, Return). Alt held until the question has been closed from the task bar is let go in
// the main window, which never saw it pressed alone: no menu mode starts (Down then opens no
// menu). A close while the question is up asks nothing more: the one question comes
// forward, also when the window (and so the question with it) was minimised meanwhile: both come
// back on the screen. A close of a minimised window brings the window back with its question.
// Escape and "No" leave the window on the screen and the run going on; only "Yes"
// stops the run (its half-written file goes) and ends the program. Skipped without Xvfb,
// openbox, mplayer or ffmpeg.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ShellCommands.h"
#include "tests/support/TempDirTest.h"
#include "tests/support/X11ServerFixture.h"
#include "TestDeviceProfile.h"
#include "ProgramHome.h"

namespace {

using qvtest::ShellQuoted;

using qvtest::TChild;
using qvtest::WaitFor;


constexpr long NormalState = 1, IconicState = 3;  // WM_STATE

class TCloseDuringRunX11 : public TX11ServerFixtureOf<TTempDirTest>, public testing::WithParamInterface<const char*> {};

TEST_P(TCloseDuringRunX11, EveryCloseAsksOnceKeysAnswerAndOnlyYesStopsTheRunAndEnds)
{
  if (!Needs({"openbox", "mplayer", "ffmpeg"}) || !UseServer()) return;
  TX11Probe& Probe = this->Probe();
  Probe.IgnoreGoneWindows();  // the program's boxes come and go while they are looked at
  // Keys held down while the question comes do not repeat (a repeated F4 would close again).
  Probe.KeyRepeat(false);

  // The home: the device profile "Test" (one xvid device writing into Out), no cropping; the
  // encoder is the fake one, which writes its file at once and then reports progress for a
  // minute.
  const std::string Home = Dir + "home/", Work = Home + ".local/share/Quelvo3/", Out = Dir + "out/",
                    Runtime = Dir + "run", Clip = Dir + "media/clip.mpg", ToolLog = Dir + "encoder.log";
  for (const std::string& F : {Work + "profiles", Home + ".mplayer", Home + ".config", Out, Dir + "media", Dir + "wm"})
    std::filesystem::create_directories(F);
  mkdir(Runtime.c_str(), 0700);
  qvtest::WritePlayerConfig(Home);
  WriteBytes(Work + "settings.txt", "Profile:Test\r\nCrop1\r\nexplorer\r\n");
  qvtest::WriteTestDeviceProfile(Work, Out);
  std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_faketool", Work + "mencoder.exe");
  std::string Made;
  ASSERT_EQ(0, qvtest::RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -t 2 -c:v mpeg2video "
                                  "-q:v 4 " + ShellQuoted(Clip) + " 2>&1",
                                  Made))
      << Made;

  ASSERT_TRUE(StartWindowManager(Dir + "wm")) << "openbox did not start";
  std::vector<std::string> Env = ProgramEnvironment(Home, Runtime);
  Env.insert(Env.end(), {"QV_SKIN=" + std::string(GetParam()), "QV_FAKETOOL_LOG=" + ToolLog,
                         "QV_FAKETOOL_SCRIPT=file $after:-o 5000;progress Pos:\\x201.0s\\x20%df\\x20Trem:\\x201min\\x201mb 1 "
                         "3000 1 200"});
  const std::unique_ptr<TChild> ProgramChild = StartOnServer(Env, {QV_PROGRAM, Clip});
  TChild& Program = *ProgramChild;

  // The program's windows on the screen: the main window (the largest) and the question boxes.
  std::uint64_t Main = 0;
  std::vector<std::uint64_t> Boxes;
  auto Look = [&] { Main = LargestWindowOf(Program.Pid(), &Boxes); };
  // A point of the main window, from its right (negative X) or left edge and its top or bottom.
  auto At = [&](int X, int Y, int& Px, int& Py) {
    int L = 0, T = 0, R = 0, B = 0;
    Probe.Bounds(Main, L, T, R, B);
    Px = X < 0 ? R + X : L + X;
    Py = Y < 0 ? B + Y : T + Y;
  };
  auto ClickAt = [&](int X, int Y) {
    int Px = 0, Py = 0;
    At(X, Y, Px, Py);
    Probe.MoveTo(Px, Py);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Probe.Click(1);
  };
  auto Running = [&] { return Probe.Name(Main).rfind("1 of 1 : ", 0) == 0; };
  // The encoder has ended: its log says so, or (stopped by a signal) its process is gone.
  auto ToolEnded = [&] {
    const std::string Log = ReadBytes(ToolLog);
    if (Log.find("\nexit ") != std::string::npos) return true;
    if (Log.rfind("run ", 0) != 0) return false;
    const std::string Stat = ReadBytes("/proc/" + std::to_string(std::atol(Log.c_str() + 4)) + "/stat");
    const std::size_t Paren = Stat.rfind(')');
    return Paren == std::string::npos || Stat.compare(Paren, 3, ") Z") == 0;
  };

  // The clip is scanned two seconds after the start; then Go (at the right of the bottom bar).
  ASSERT_TRUE(WaitFor(40, [&] {
    Look();
    return Main && Boxes.empty() && Probe.Name(Main).find("Quelvo 3") != std::string::npos;
  })) << "the main window did not come";
  // Go shows once the scan has taken the clip: until the run starts it is clicked every 2 s.
  bool Started = false;
  for (int Try = 0; Try < 20 && !Started; ++Try) {
    ClickAt(-262, -48);
    Started = WaitFor(2, [&] { return Running(); });
  }
  ASSERT_TRUE(Started) << "Go did not start the run: the window is named \"" << Probe.Name(Main) << "\"; the encoder's log:\n"
                       << ReadBytes(ToolLog);
  ASSERT_TRUE(WaitFor(20, [&] { return std::filesystem::exists(Out + "clip.avi"); })) << "the encoder did not start";

  // Alt+F4 as a tap (Alt down, F4 down and up, Alt up), or with both keys held until the question
  // has come and then let go F4 first or Alt first (Alt then goes up while the window manager
  // holds the keyboard for its binding).
  // AltF4AltLast: F4 let go while the question comes, Alt held until the question has been
  // closed from the task bar and the main window is back: its release is one the window never
  // saw pressed alone (the window manager had the keyboard in between), and starts no menu mode.
  enum TClose { CloseButton, TaskBar, AltF4, AltF4Held, AltF4AltFirst, MinimizedTaskBar, AltF4AltLast };
  const char* const CloseNames[] = {"the frame's close button", "the task bar's Close", "Alt+F4",
                                    "Alt+F4 held, F4 let go first", "Alt+F4 held, Alt let go first",
                                    "the task bar's Close of the minimised window",
                                    "Alt+F4 held, Alt let go after the answer"};
  // TabSpace: Tab moves the focus from "Yes" to "No", Space presses it. Yes: Return, the default.
  // Closed: the question's own close from the task bar (no key: Alt may still be held, and the
  // window manager takes a click with Alt held for itself).
  enum TAnswer { Escape, No, TabSpace, Yes, Closed };
  const char* const AnswerNames[] = {"Escape", "No", "Tab and Space", "Return", "its close from the task bar"};
  // A second close while the question is up, with another program's window in front, or with
  // the window minimised (the window manager minimises the question with it).
  enum TAgain { Nothing, TaskBarAgain, CloseButtonAgain, MinimizedAgain };
  const char* const AgainNames[] = {"", ", closed again by the task bar while asking",
                                    ", closed again by the close button while asking",
                                    ", minimised and closed again by the task bar while asking"};
  const struct {
    TClose Close;
    TAnswer Answer;
    TAgain Again;
  } Steps[] = {{CloseButton, Escape, Nothing},      {CloseButton, Escape, Nothing},    {CloseButton, Escape, Nothing},
               {TaskBar, Escape, Nothing},          {TaskBar, No, TaskBarAgain},       {AltF4, Escape, Nothing},
               {AltF4Held, Escape, Nothing},        {AltF4AltFirst, Escape, Nothing},  {AltF4AltFirst, TabSpace, Nothing},
               {AltF4Held, TabSpace, Nothing},      {CloseButton, No, CloseButtonAgain},
               {CloseButton, Escape, TaskBarAgain}, {MinimizedTaskBar, Escape, Nothing},
               {TaskBar, No, MinimizedAgain},       {MinimizedTaskBar, Escape, MinimizedAgain},
               {AltF4AltLast, Closed, Nothing},
               {AltF4Held, Yes, Nothing}};
  std::uint64_t Other = 0;
  for (const auto& S : Steps) {
    SCOPED_TRACE(std::string(CloseNames[S.Close]) + AgainNames[S.Again] + ", answered " + AnswerNames[S.Answer]);
    ASSERT_TRUE(Program.Running()) << "the program ended without asking";
    switch (S.Close) {
      case CloseButton: ClickAt(-16, 13); break;
      case TaskBar: Probe.AskToClose(Main); break;
      case MinimizedTaskBar: {
        const std::uint64_t Window = Main;
        Probe.Minimize(Window);
        ASSERT_TRUE(WaitFor(20, [&] { return Probe.WmState(Window) == IconicState && !Probe.Viewable(Window); }))
            << "the window did not go to the task bar";
        Probe.AskToClose(Window);
        break;
      }
      case AltF4:
      case AltF4Held:
      case AltF4AltFirst:
      case AltF4AltLast:
        // The keys go to the active window.
        ASSERT_TRUE(WaitFor(20, [&] { return Probe.ActiveWindow() == Main; })) << "the main window is not active";
        if (S.Close == AltF4) {
          Probe.KeyTap(KsF4, true);
        } else {
          Probe.Key(KsAltL, true);
          Probe.Key(KsF4, true);
        }
        break;
    }
    ASSERT_TRUE(WaitFor(20, [&] {
      Look();
      return !Boxes.empty() || !Program.Running();
    })) << "no question came";
    ASSERT_TRUE(Program.Running()) << "the program ended without asking";
    ASSERT_NE(Main, 0u) << "the window went out of sight without asking";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Look();
    ASSERT_EQ(Boxes.size(), 1u) << "one close, one question";
    EXPECT_EQ(Probe.Name(Boxes[0]), "Quelvo 3");
    const std::uint64_t Box = Boxes[0];
    ASSERT_TRUE(WaitFor(20, [&] { return Probe.ActiveWindow() == Box; })) << "the question is not the active window";
    if (S.Close == AltF4Held || S.Close == AltF4AltFirst) {
      Probe.Key(S.Close == AltF4Held ? KsF4 : KsAltL, false);
      Probe.Key(S.Close == AltF4Held ? KsAltL : KsF4, false);
    }
    if (S.Close == AltF4AltLast) Probe.Key(KsF4, false);
    if (S.Again == MinimizedAgain) {
      // Minimised with its question; a close from the task bar brings both back, the question in
      // front with the keyboard, and asks nothing more.
      const std::uint64_t Window = Main;
      Probe.Minimize(Window);
      ASSERT_TRUE(WaitFor(20, [&] { return Probe.WmState(Window) == IconicState && !Probe.Viewable(Box); }))
          << "the window and its question did not go to the task bar";
      Probe.AskToClose(Window);
      ASSERT_TRUE(WaitFor(20, [&] { return Probe.ActiveWindow() == Box && Probe.Viewable(Box); }))
          << "the question did not come back: the active window is " << Probe.ActiveWindow() << ", the question "
          << Box;
      EXPECT_TRUE(WaitFor(20, [&] { return Probe.WmState(Window) == NormalState && Probe.Viewable(Window); }))
          << "the window stayed minimised";
      Look();
      ASSERT_EQ(Boxes.size(), 1u) << "a close while asking asked again";
    } else if (S.Again != Nothing) {
      // Another program's window comes in front; the close of the main window brings the
      // question back to the front, and no second question comes.
      if (!Other) Other = Probe.OpenWindow("Another program");
      ASSERT_NE(Other, 0u);
      Probe.ActivateAsPager(Other);
      ASSERT_TRUE(WaitFor(20, [&] { return Probe.ActiveWindow() == Other; })) << "the other window did not come in front";
      if (S.Again == TaskBarAgain)
        Probe.AskToClose(Main);
      else
        ClickAt(-16, 13);
      ASSERT_TRUE(WaitFor(20, [&] { return Probe.ActiveWindow() == Box; }))
          << "the question did not come forward: the active window is " << Probe.ActiveWindow() << ", the question "
          << Box;
      EXPECT_GT(Probe.StackIndex(Box), Probe.StackIndex(Other)) << "the question is not in front";
      Look();
      ASSERT_EQ(Boxes.size(), 1u) << "a close while asking asked again";
    }
    switch (S.Answer) {
      case Escape: Probe.KeyTap(KsEscape); break;
      case No: Probe.KeyTap('n'); break;  // the accelerator of "&No"
      case TabSpace:
        Probe.KeyTap(KsTab);
        Probe.KeyTap(KsSpace);
        break;
      case Yes: Probe.KeyTap(KsReturn); break;  // "Yes" is the default button
      case Closed: Probe.AskToClose(Box); break;
    }
    if (S.Answer == Yes) break;
    ASSERT_TRUE(WaitFor(20, [&] {
      Look();
      return std::find(Boxes.begin(), Boxes.end(), Box) == Boxes.end();
    })) << "the answer did not end the question";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Look();
    EXPECT_TRUE(Program.Running()) << "the program ended after " << AnswerNames[S.Answer];
    ASSERT_NE(Main, 0u) << "the window went out of sight while the run goes on";
    EXPECT_TRUE(Boxes.empty()) << "another question is up";
    EXPECT_TRUE(Running()) << "the run did not go on: the window is named \"" << Probe.Name(Main) << "\"";
    ASSERT_FALSE(ToolEnded()) << "the encoder was stopped";
    if (S.Close == AltF4AltLast) {
      ASSERT_TRUE(WaitFor(20, [&] { return Probe.ActiveWindow() == Main; })) << "the main window is not active";
      Probe.Key(KsAltL, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // In menu mode Down would open the first menu of the menu bar.
      Probe.KeyTap(KsDown);
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      Look();
      EXPECT_TRUE(Boxes.empty()) << "Alt let go started the menu mode: Down opened a menu";
      for (int Try = 0; Try < 3 && !Boxes.empty(); ++Try) {
        Probe.KeyTap(KsEscape);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Look();
      }
    }
  }
  // "Yes": the encoder is stopped, its half-written file goes, and the program ends.
  EXPECT_TRUE(WaitFor(30, [&] { return !Program.Running(); })) << "the program did not end after Yes";
  EXPECT_TRUE(WIFEXITED(Program.Status()) && WEXITSTATUS(Program.Status()) == 0) << "wait status " << Program.Status();
  EXPECT_TRUE(WaitFor(10, ToolEnded)) << "the encoder was not stopped";
  EXPECT_FALSE(std::filesystem::exists(Out + "clip.avi")) << "the stopped job left its file";
}

INSTANTIATE_TEST_SUITE_P(Skins, TCloseDuringRunX11, testing::Values("default", "frame"),
                         [](const testing::TestParamInfo<const char*>& Info) { return std::string(Info.param); });

}  // namespace
