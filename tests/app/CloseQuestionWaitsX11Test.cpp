// Closing the program while a conversion runs and leaving its question up while the encoder ends
// by itself, with the program itself as a user has it: its own process on a private Xvfb under
// openbox, driven with XTest and the window manager's requests, a fake encoder in the work
// folder. The question costs nothing, however late it is answered. Skipped without Xvfb, openbox,
// mplayer or ffmpeg.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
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

// The program on a private Xvfb under openbox with a home of its own: the device profile "Test"
// (one xvid device writing into Out), no cropping, a generated clip on its command line and the
// fake encoder as "mencoder.exe", playing the script given to Launch.
class TCloseQuestionWaitsX11 : public TX11ServerFixtureOf<TTempDirTest> {
protected:
  // Skips the test without the tools or the server (Skipped); false (with a failure) when the
  // set-up fails.
  bool Launch(const std::string& EncoderScript)
  {
    if (!Needs({"openbox", "mplayer", "ffmpeg"}) || !UseServer()) {
      Skipped = true;
      return false;
    }
    Probe().IgnoreGoneWindows();  // the program's boxes come and go while they are looked at
    if (!Probe().Connected()) return false;
    Home = Dir + "home/";
    Work = Home + ".local/share/Quelvo3/";
    Out = Dir + "out/";
    ToolLog = Dir + "encoder.log";
    const std::string Runtime = Dir + "run", Clip = Dir + "media/clip.mpg";
    for (const std::string& F : {Work + "profiles", Home + ".mplayer", Home + ".config", Out, Dir + "media", Dir + "wm"})
      std::filesystem::create_directories(F);
    mkdir(Runtime.c_str(), 0700);
    qvtest::WritePlayerConfig(Home);
    WriteBytes(Work + "settings.txt", "Profile:Test\r\nCrop1\r\nexplorer\r\n");
    qvtest::WriteTestDeviceProfile(Work, Out);
    std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_faketool", Work + "mencoder.exe");
    std::string Made;
    const int Code = qvtest::RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -t 2 -c:v mpeg2video "
                                        "-q:v 4 " + ShellQuoted(Clip) + " 2>&1",
                                        Made);
    EXPECT_EQ(Code, 0) << Made;
    if (Code != 0) return false;
    if (!WmUp) {
      WmUp = StartWindowManager(Dir + "wm");
      EXPECT_TRUE(WmUp) << "openbox did not start";
      if (!WmUp) return false;
    }
    std::vector<std::string> Env = ProgramEnvironment(Home, Runtime);
    Env.insert(Env.end(), {"QV_FAKETOOL_LOG=" + ToolLog, "QV_FAKETOOL_SCRIPT=" + EncoderScript});
    Program = StartOnServer(Env, {QV_PROGRAM, Clip});
    return true;
  }
  // The program's windows on the screen: the main window (the largest) and the question boxes.
  void Look() { Main = LargestWindowOf(Program->Pid(), &Boxes); }
  // A point of the main window, from its right (negative X) or left edge and its top or bottom.
  void ClickAt(int X, int Y)
  {
    int L = 0, T = 0, R = 0, B = 0;
    Probe().Bounds(Main, L, T, R, B);
    Probe().MoveTo(X < 0 ? R + X : L + X, Y < 0 ? B + Y : T + Y);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Probe().Click(1);
  }
  bool Running() { return Probe().Name(Main).rfind("1 of 1 : ", 0) == 0; }
  // The encoder has ended: its log says so, or (stopped by a signal) its process is gone.
  bool ToolEnded()
  {
    const std::string Log = ReadBytes(ToolLog);
    if (Log.find("\nexit ") != std::string::npos) return true;
    if (Log.rfind("run ", 0) != 0) return false;
    const std::string Stat = ReadBytes("/proc/" + std::to_string(ToolPid()) + "/stat");
    const std::size_t Paren = Stat.rfind(')');
    return Paren == std::string::npos || Stat.compare(Paren, 3, ") Z") == 0;
  }
  // The encoder's process id (0 before it started).
  long ToolPid()
  {
    const std::string Log = ReadBytes(ToolLog);
    return Log.rfind("run ", 0) == 0 ? std::atol(Log.c_str() + 4) : 0;
  }
  // The main window comes, the clip is scanned (two seconds after the start), Go (at the right of
  // the bottom bar) starts the run and the encoder writes its file.
  void StartRun()
  {
    ASSERT_TRUE(WaitFor(40, [&] {
      Look();
      return Main && Boxes.empty() && Probe().Name(Main).find("Quelvo 3") != std::string::npos;
    })) << "the main window did not come";
    // Go shows once the scan has taken the clip: until the run starts it is clicked every 2 s.
    bool Started = false;
    for (int Try = 0; Try < 20 && !Started; ++Try) {
      ClickAt(-262, -48);
      Started = WaitFor(2, [&] { return Running(); });
    }
    ASSERT_TRUE(Started) << "Go did not start the run: the window is named \"" << Probe().Name(Main)
                         << "\"; the encoder's log:\n"
                         << ReadBytes(ToolLog);
    ASSERT_TRUE(WaitFor(20, [&] { return std::filesystem::exists(Out + "clip.avi"); })) << "the encoder did not start";
  }

  bool Skipped = false;
  std::string Home, Work, Out, ToolLog;
  bool WmUp = false;
  std::unique_ptr<TChild> Program;  // (the program ends before the window manager)
  std::uint64_t Main = 0;
  std::vector<std::uint64_t> Boxes;
};

TEST_F(TCloseQuestionWaitsX11, AnEncoderThatEndsWhileTheQuestionWaitsKeepsItsFile)
{
  enum TAnswer { No, Yes };
  const struct {
    const char* Name;
    TAnswer Answer;
  } Cases[] = {{"no", No}, {"yes", Yes}};
  // Each case has a folder (home, output, clip) and a program of its own; the whole folder goes
  // at the end.
  struct TRestore {
    std::string& Folder;
    const std::string Was;
    ~TRestore() { Folder = Was; }
  } Restore{Dir, Dir};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Dir = Restore.Was + C.Name + "/";
    std::filesystem::create_directories(Dir);
    Program.reset();
    // The encoder writes its file, shows its first position and runs until a Ctrl+C, on which it
    // ends with 0 as an encoder that has finished.
    const bool Up = Launch("file $after:-o 5000;print Pos: 1.0s 25f Trem: 1min 1mb;sigint finish;stall;"
                           "print Pos: 2.0s 50f Trem: 0min 1mb");
    if (Skipped) return;
    ASSERT_TRUE(Up);
    ASSERT_NO_FATAL_FAILURE(StartRun());
    Probe().AskToClose(Main);
    ASSERT_TRUE(WaitFor(20, [&] {
      Look();
      return !Boxes.empty() || !Program->Running();
    })) << "no question came";
    ASSERT_TRUE(Program->Running()) << "the program ended without asking";
    ASSERT_EQ(Boxes.size(), 1u);
    const std::uint64_t Box = Boxes[0];
    ASSERT_FALSE(ToolEnded()) << "the encoder ended before the question came";
    // The encoder ends by itself while the question is up.
    ASSERT_GT(ToolPid(), 0);
    kill(static_cast<pid_t>(ToolPid()), SIGINT);
    ASSERT_TRUE(WaitFor(20, [&] { return ReadBytes(ToolLog).find("\nexit 0") != std::string::npos; }))
        << "the encoder did not end with 0: " << ReadBytes(ToolLog);
    // The question waits on, longer than the watchdog's silence (eleven of its one-second ticks).
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < Until) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Look();
    ASSERT_NE(std::find(Boxes.begin(), Boxes.end(), Box), Boxes.end()) << "the question went by itself";
    ASSERT_TRUE(WaitFor(20, [&] { return Probe().ActiveWindow() == Box; })) << "the question is not the active window";
    Probe().KeyTap(C.Answer == Yes ? KsReturn : 'n');  // "Yes" is the default button; "&No"'s accelerator
    if (C.Answer == No) {
      // The run goes on to its end; then the window closes without a question.
      ASSERT_TRUE(WaitFor(30, [&] {
        Look();
        return Main && Boxes.empty() && !Running();
      })) << "the run did not end: the window is named \"" << Probe().Name(Main) << "\"";
      EXPECT_TRUE(Program->Running()) << "the program ended after No";
      Probe().AskToClose(Main);
    }
    ASSERT_TRUE(WaitFor(30, [&] { return !Program->Running(); })) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(Program->Status()) && WEXITSTATUS(Program->Status()) == 0) << "wait status " << Program->Status();
    ASSERT_TRUE(std::filesystem::exists(Out + "clip.avi")) << "the finished file was deleted";
    EXPECT_EQ(std::filesystem::file_size(Out + "clip.avi"), 5000u);
    EXPECT_NE(ReadBytes(Work + "filelist.db").find("clip"), std::string::npos)
        << "the history does not list the job: " << ReadBytes(Work + "filelist.db");
  }
}

}  // namespace
