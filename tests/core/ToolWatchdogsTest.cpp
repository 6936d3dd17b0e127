// The run control's watchdogs and read handler with real (fake) tool processes: a DVD title
// that showed progress gets two minutes of silence, the DVD texts that mean a stuck player end
// it during detection, the crop watchdog ends the runner's tool after eleven silent ticks, and
// the priority box sets the running tool's real scheduling priority, a tool that runs on
// without moving is stopped while one that moves, however slowly, is not, and the user's Stop
// ends what a wrapper tool started.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "JobListTestSupport.h"
#include "core/DetectionWatchdog.h"
#include "core/JobStatusText.h"
#include "core/RunControl.h"
#include "core/XcCreateProcess.h"
#include "platform/vcl/Timer.h"
#include "tests/support/LiveProcesses.h"

using namespace jobtest;

namespace {

class TToolWatchdogsTest : public TJobTest {
protected:
  void SetUp() override
  {
    TJobTest::SetUp();
    std::filesystem::create_directories(WorkFolder + "temp");
    for (const char* Name : {"mencoder.exe", "mplayer.exe", "ffmpeg.exe"})
      std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_faketool", WorkFolder + Name);
    ConversionOptions = TConversionOptions();
    RunHooks = TRunHooks();
    InstallRunControl();
    // The ticks in these tests are given by hand; the timers' own ticks never come.
    for (TTimer* T : {Form->converttimer, Form->detecttimer1, Form->croptimer}) T->SetInterval(3600000);
    Form->log->SetVisible(true);
  }
  void TearDown() override
  {
    if (ToolRunning) {
      KillRunningTool();
      runnertest::PumpUntil([] { return !ToolRunning; });
    }
    unsetenv("QV_FAKETOOL_SCRIPT");
    SetMotionlessStallLimit(0);
    for (TTimer* T : {Form->converttimer, Form->detecttimer1, Form->croptimer}) T->SetEnabled(false);
    Converting = false;
    RunHooks = TRunHooks();
    TJobTest::TearDown();
  }
  // Starts Tool of the work folder with Arguments, playing Script, and waits until the read
  // handler has had the tool's line "ready" (so every line before it went through it too).
  void StartReady(const std::string& Tool, const std::string& Arguments, const std::string& Script)
  {
    setenv("QV_FAKETOOL_SCRIPT", (Script + ";print ready;stall").c_str(), 1);
    ASSERT_TRUE(StartTool("\"" + WorkFolder + Tool + "\" " + Arguments)) << LastToolOutputTail();
    ASSERT_TRUE(runnertest::PumpUntil([] { return LastToolOutputTail().find("ready") != std::string::npos; }))
        << "the tool never said it was ready";
  }
  static pid_t ToolPid() { return static_cast<pid_t>(Form1->XcCreateProcess1->GetProcessInformation().dwProcessId); }
  bool LogHas(const std::string& Line) { return Form->log->GetLines()->IndexOf(Line) >= 0; }
};

}  // namespace

TEST_F(TToolWatchdogsTest, ConversionWatchdogGivesADvdTitleThatShowedProgressTwoMinutes)
{
  struct {
    const char* Name;
    const char* Arguments;
    const char* Script;
    int KilledAtTick;  // the silent tick that ends it (121: past two minutes)
  } Cases[] = {
      {"dvd_title_after_progress", "-dvd-device \"/dev/sr0\" dvdnav://1 -o \"/out/a.avi\"",
       "print Pos: 1.0s 25f Trem: 1min 1mb", 121},
      {"dvd_title_silent_from_the_start", "-dvd-device \"/dev/sr0\" dvdnav://1 -o \"/out/a.avi\"", "print MEncoder fake",
       11},
      {"file_after_progress", "\"/media/a.avi\" -o \"/out/a.avi\"", "print Pos: 1.0s 25f Trem: 1min 1mb", 11},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Converting = true;
    ProgressSeen.clear();
    ToolStalled = false;
    StartReady("mencoder.exe", C.Arguments, C.Script);
    int Tick = 0;
    while (!ToolKilledByWatchdog && Tick < 200) {
      ++Tick;
      ConvertTimerTick();
    }
    EXPECT_EQ(Tick, C.KilledAtTick);
    EXPECT_TRUE(runnertest::PumpUntil([] { return !ToolRunning; })) << "the watchdog did not end the tool";
  }
}

// A DVD title (whose silence after progress the watchdog bears for two minutes) that showed
// its position at 1 s (or none), then does what each case says before every tick; the bound is
// five ticks. One that does not move past them is stopped and its job reads "stalled", also
// while it prints lines it never printed before; a position that moves or the tool adapter's
// word that a silent step of its works keeps it going.
TEST_F(TToolWatchdogsTest, ConversionWatchdogStopsAToolThatRunsOnWithoutMoving)
{
  const std::string AtOneSecond =
      "the tool stalled at 0:00:01: its position did not move for 5 seconds";
  struct {
    const char* Name;
    std::function<std::string(int Tick)> Line;  // fed before the tick ("": nothing)
    int StoppedAtTick;                           // 0: never within 40 ticks
    bool Positioned = true;                      // the tool showed its position (1 s) first
  } Cases[] = {
      {"silent_after_progress", [](int) { return std::string(); }, 6},
      // ffmpeg waiting on a stuck input: its rate and speed fall, its position stays.
      {"repeats_its_position",
       [](int T) {
         return "frame=   25 fps=" + std::to_string(40 - T) + " q=2.0 size=      10kB time=1.00 bitrate= 80.0kbits/s speed=0." +
                std::to_string(40 - T) + "x";
       },
       6},
      {"repeats_a_message", [](int) { return std::string("Skipping frame!"); }, 6},
      // A slow encode: its position moves every fifth tick, the same position is shown between.
      {"moves_slowly",
       [](int T) { return "Pos:   " + std::to_string(1 + T / 5) + ".0s     25f ( 1%)  0.50fps Trem:  99min 1mb A-V:0.000 [0:0]"; },
       0},
      // New lines for ever, its position where it was: no movement.
      {"new_lines_without_moving", [](int T) { return "Muxing packet " + std::to_string(T); }, 6},
      {"new_lines_never_a_position", [](int T) { return "Muxing packet " + std::to_string(T); }, 6, false},
      // New lines between moving positions: a slow encode that talks.
      {"new_lines_while_moving",
       [](int T) {
         return T % 2 ? "Pos:   " + std::to_string(1 + T / 4) + ".0s     25f ( 1%)  0.50fps Trem:  99min 1mb A-V:0.000 [0:0]"
                      : "1 duplicate frame(s)! " + std::to_string(T);
       },
       0},
      // The tool adapter's word while a silent step of its works: its seconds move.
      {"adapter_heartbeats",
       [](int T) {
         return "quelvo3 tool adapter: working: joining the copied sound into the file (" + std::to_string(2 * T) + " s)";
       },
       0},
      // The same word again and again is no movement.
      {"repeats_a_heartbeat",
       [](int) { return std::string("quelvo3 tool adapter: working: joining the copied sound into the file (12 s)"); }, 6},
  };
  SetMotionlessStallLimit(5);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Converting = true;
    ProgressSeen.clear();
    ToolStalled = false;
    StartReady("mencoder.exe", "-dvd-device \"/dev/sr0\" dvdnav://1 -o \"/out/a.avi\"",
               C.Positioned ? "print Pos: 1.0s 25f Trem: 1min 1mb" : "print MEncoder fake");
    int Tick = 0;
    while (!ToolKilledByWatchdog && Tick < 40) {
      ++Tick;
      if (const std::string L = C.Line(Tick); !L.empty()) XcCreateProcess1Read(L);
      ConvertTimerTick();
    }
    EXPECT_FALSE(ToolStalled) << "a stall after progress is not started again";
    if (C.StoppedAtTick == 0) {
      EXPECT_FALSE(ToolKilledByWatchdog) << ToolKilledWhy;
      KillRunningTool();
    } else {
      EXPECT_EQ(Tick, C.StoppedAtTick);
      EXPECT_EQ(ToolKilledWhy, C.Positioned ? AtOneSecond : "the tool stalled: it showed no progress for 5 seconds");
      EXPECT_TRUE(LogHas(ToolKilledWhy));
      EXPECT_EQ(FailureKeyWords("stopped by the watchdog: " + ToolKilledWhy), "stalled");
    }
    EXPECT_TRUE(runnertest::PumpUntil([] { return !ToolRunning; })) << "the watchdog did not end the tool";
    // The next tool counts from its own start: silent at first, it is not stopped at once.
    setenv("QV_FAKETOOL_SCRIPT", "stall", 1);
    ASSERT_TRUE(StartTool("\"" + WorkFolder + "mencoder.exe\" -dvd-device \"/dev/sr0\" dvdnav://1 -o \"/out/a.avi\""));
    ConvertTimerTick();
    EXPECT_FALSE(ToolKilledByWatchdog) << ToolKilledWhy;
    KillRunningTool();
    EXPECT_TRUE(runnertest::PumpUntil([] { return !ToolRunning; }));
  }
}

// A tool that has ended (its end handled, as a question's box handles it in its own loop while
// the driver waits below it) is no longer watched by any of the three watchdogs: however many ticks come before the driver
// takes its end up, far more than the silence and motionless bounds, nothing is counted, killed
// or marked, and its run keeps its result.
TEST_F(TToolWatchdogsTest, AToolThatHasEndedIsNeitherCountedNorStopped)
{
  struct {
    const char* Name;
    std::function<void()> Tick;
    const char* Script;
  } Cases[] = {
      {"conversion_after_progress", ConvertTimerTick, "print Pos: 1.0s 25f Trem: 1min 1mb"},
      {"conversion_without_progress", ConvertTimerTick, "print MEncoder fake"},
      {"crop", CropTimerTick, "print ffmpeg fake"},
      {"detection", [] { DetectionWatchdogTick(Form1->XcCreateProcess1, AppendLog); }, "print ID_VIDEO_WIDTH=320"},
  };
  SetMotionlessStallLimit(5);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Form->log->GetLines()->Clear();
    Converting = true;
    ProgressSeen.clear();
    ToolStalled = false;
    setenv("QV_FAKETOOL_SCRIPT", C.Script, 1);
    ASSERT_TRUE(StartTool("\"" + WorkFolder + "mencoder.exe\" \"/media/a.avi\" -o \"/out/a.avi\""));
    ASSERT_TRUE(runnertest::PumpUntil([] { return !ToolRunning; })) << "the tool did not end";
    StallTicks = 0;
    for (int I = 0; I < 400; ++I) C.Tick();
    EXPECT_EQ(StallTicks, 0);
    EXPECT_FALSE(ToolKilledByWatchdog) << ToolKilledWhy;
    EXPECT_TRUE(ToolKilledWhy.empty());
    EXPECT_FALSE(ToolStalled);
    EXPECT_EQ(LastToolExitCode, 0u);
    EXPECT_FALSE(LogHas("killed"));
    EXPECT_FALSE(LogHas("Bad count:2"));
  }
}

// A file's job whose tool (the adapter, in a step that prints nothing) showed no progress is
// ended after ten silent ticks; the adapter's word that the step goes on keeps it alive, and is
// nothing else: no progress position, no note, no part of the tool's last words, which stay the
// tool's own.
TEST_F(TToolWatchdogsTest, AnAdapterHeartbeatKeepsASilentStepAliveAndIsNothingElse)
{
  Converting = true;
  ProgressSeen.clear();
  ToolStalled = false;
  StartReady("mencoder.exe", "\"/media/a.avi\" -o \"/out/a.avi\"", "print MEncoder fake");
  int Tick = 0;
  while (!ToolKilledByWatchdog && Tick < 40) {
    ++Tick;
    // Words the watchdogs would otherwise read as progress ("Pos:", "Trem:") and as a failure's reason.
    XcCreateProcess1Read("quelvo3 tool adapter: working: copying (Pos: 3.0s Trem: 1min; cannot fail) (" +
                         std::to_string(2 * Tick) + " s)");
    ConvertTimerTick();
  }
  EXPECT_FALSE(ToolKilledByWatchdog) << ToolKilledWhy;
  EXPECT_TRUE(ProgressSeen.empty());
  EXPECT_TRUE(ProgressLine.empty());
  EXPECT_EQ(ToolLastPosition, -1);
  EXPECT_TRUE(LastToolNotes().empty());
  EXPECT_EQ(LastToolOutputTail(), "MEncoder fake | ready");
  EXPECT_TRUE(LogHas("quelvo3 tool adapter: working: copying (Pos: 3.0s Trem: 1min; cannot fail) (80 s)"));
  // Once the adapter falls silent (a step that does no work), the silence rule ends the tool.
  Tick = 0;
  while (!ToolKilledByWatchdog && Tick < 40) {
    ++Tick;
    ConvertTimerTick();
  }
  EXPECT_EQ(Tick, 10) << "the eleventh silent tick after the last word ends it";
  EXPECT_TRUE(runnertest::PumpUntil([] { return !ToolRunning; })) << "the watchdog did not end the tool";
}

TEST_F(TToolWatchdogsTest, DvdTextsOfAStuckPlayerEndItDuringDetection)
{
  struct {
    const char* Name;
    const char* Line;
    bool Detecting;  // detecttimer1 is on
    bool Stalled;
  } Cases[] = {
      {"end_of_cell_while_detecting", "dvdnav: END OF CELL !!! 3", true, true},
      {"angle_seek_while_detecting", "libdvdread: angle_seek to cell 4", true, true},
      {"end_of_cell_outside_detection", "dvdnav: END OF CELL !!! 3", false, false},
      {"other_line_while_detecting", "dvdnav: new cell start", true, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Converting = false;
    ToolStalled = false;
    Form->detecttimer1->SetEnabled(C.Detecting);
    setenv("QV_FAKETOOL_SCRIPT", (std::string("print ID_DVD_TITLES=3;print ") + C.Line + ";print ready;stall").c_str(), 1);
    ASSERT_TRUE(StartTool("\"" + WorkFolder + "mplayer.exe\" -identify dvd://1"));
    // The stuck player is ended; a player going on is still running once its "ready" is in.
    ASSERT_TRUE(runnertest::PumpUntil(
        [] { return !ToolRunning || LastToolOutputTail().find("ready") != std::string::npos; }));
    if (C.Stalled) {
      EXPECT_TRUE(runnertest::PumpUntil([] { return !ToolRunning; })) << "the player was not ended";
    }
    EXPECT_EQ(ToolStalled, C.Stalled);
    EXPECT_EQ(ToolRunning, !C.Stalled);
    Form->detecttimer1->SetEnabled(false);
    if (ToolRunning) {
      KillRunningTool();
      ASSERT_TRUE(runnertest::PumpUntil([] { return !ToolRunning; }));
    }
  }
}

TEST_F(TToolWatchdogsTest, CropWatchdogEndsTheRunnersToolAfterElevenSilentTicks)
{
  // The frame grabs run ffmpeg as well as the player: the tool ended is the runner's, by its own
  // handler on croptimer.
  ToolStalled = false;
  StartReady("ffmpeg.exe", "-ss 5 -i \"/media/a.avi\" -vframes 1 \"/out/a.jpg\"", "print ffmpeg fake");
  const TNotifyEvent Tick = Form->croptimer->GetOnTimer();
  ASSERT_TRUE(Tick);
  for (int I = 1; I <= 10; ++I) Tick(Form->croptimer);
  EXPECT_FALSE(ToolStalled);
  EXPECT_TRUE(LogHas("Bad count:10"));
  EXPECT_FALSE(LogHas("killed"));
  Tick(Form->croptimer);
  EXPECT_TRUE(ToolStalled);
  EXPECT_TRUE(LogHas("killed"));
  EXPECT_TRUE(runnertest::PumpUntil([] { return !ToolRunning; })) << "the tool was not ended";
}

TEST_F(TToolWatchdogsTest, PriorityBoxSetsTheRunningToolsPriority)
{
  struct {
    const char* Name;
    int Index;  // "LOW", "NORMAL", "HIGH", "VERY HIGH"
    int Nice;
  } Cases[] = {
      {"low", 0, 19},
      {"normal", 1, 0},
      {"high", 2, -5},
      {"very_high", 3, -10},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.Nice < 0 && geteuid() != 0) {
      std::printf("[ SKIPPED  ] %s: raising a process's priority needs root\n", C.Name);
      continue;
    }
    StartReady("mencoder.exe", "\"/media/a.avi\" -o \"/out/a.avi\"", "print MEncoder fake");
    ConversionOptions.PriorityIndex = C.Index;
    PriorityChange();
    errno = 0;
    const int Nice = getpriority(PRIO_PROCESS, static_cast<id_t>(ToolPid()));
    ASSERT_EQ(errno, 0);
    EXPECT_EQ(Nice, C.Nice);
    KillRunningTool();
    ASSERT_TRUE(runnertest::PumpUntil([] { return !ToolRunning; }));
  }
}

// The user's Stop (Ctrl+C, then a kill) of a tool that is a user's wrapper script in the work
// folder: the script's own child, which ignores Ctrl+C, ends with it.
TEST_F(TToolWatchdogsTest, StopEndsWhatAWrapperToolStarted)
{
  const std::string ChildName = "qv-stopped-" + std::to_string(getpid());
  std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_testchild", Dir + ChildName);
  std::filesystem::remove(WorkFolder + "mencoder.exe");
  std::ofstream(WorkFolder + "mencoder.exe") << "#!/bin/sh\n\"" << Dir << ChildName << "\" ignint ready pause &\nwait\n";
  ASSERT_EQ(chmod((WorkFolder + "mencoder.exe").c_str(), 0755), 0);
  ASSERT_TRUE(StartTool("\"" + WorkFolder + "mencoder.exe\" in.avi -o out.avi")) << LastToolOutputTail();
  ASSERT_TRUE(runnertest::PumpUntil([] { return LastToolOutputTail().find("ready") != std::string::npos; }));
  ASSERT_EQ(qvtest::LiveNamed(ChildName).size(), 1u);
  StopClick();
  EXPECT_TRUE(runnertest::PumpUntil([] { return !ToolRunning; }));
  EXPECT_TRUE(qvtest::WaitForCount([&] { return qvtest::LiveNamed(ChildName).size(); }, 0, 5000))
      << "the wrapper's child outlived the Stop";
  for (pid_t Left : qvtest::LiveNamed(ChildName)) kill(Left, SIGKILL);
  StopRequested = false;
}
