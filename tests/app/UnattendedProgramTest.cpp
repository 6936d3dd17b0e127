// Runs left to themselves, with the real program: started headless in its own home with
// "Convert automatically" and "Shutdown Quelvo when done", it must always end and say what it did
// in its exit code and on standard error. A small valid FLV converts (exit 0); a file of random
// bytes ends the program at once with its name on standard error (exit 3), and so does a file
// another program is still writing; without mencoder the job fails, and the program says so and
// ends with exit 2. On Xvfb a run with one failing and one good job leaves the job list in front
// and a status line naming the failure; that window joins the gallery
// ("program-run-failed-job.png"). Skipped when a tool is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/ProgramMain.h"
#include "core/GridFiles.h"
#include "core/RunReport.h"
#include "core/qv_joblist.h"
#include "platform/display/Screenshot.h"
#include "platform/os/Shell.h"
#include "platform/vcl/Dialogs.h"
#include "tests/support/DistinctPictures.h"
#include "tests/support/FileWriterProcess.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/TempDirTest.h"
#include "tests/support/XvfbChildRun.h"
#include "JobReport.h"
#include "tests/support/X11TestChild.h"
#include "ProgramHome.h"

namespace {

using qvtest::ShellQuoted;

int Shell(const std::string& Command, std::string& Out) { return qvtest::RunCommand(Command + " 2>&1", Out); }

bool ToolsInstalled()
{
  for (const char* Tool : {"mplayer", "mencoder", "ffmpeg", "ffprobe"})
    if (!qvtest::IsInstalled(Tool)) return false;
  return true;
}

class TUnattendedProgram : public TTempDirTest {
protected:
  void SetUp() override
  {
    TTempDirTest::SetUp();
    Home = Dir + "home/";
    Work = Home + ".local/share/Quelvo3/";
    Out = Dir + "out/";
    std::filesystem::create_directories(Work + "profiles");
    std::filesystem::create_directories(Dir + "media");
    qvtest::WritePlayerConfig(Home);
    // The program's runtime folder (its copies' channel) of this test alone: no copy running
    // for another test takes this test's file.
    Runtime = Dir + "run/";
    std::filesystem::create_directories(Runtime);
    std::filesystem::permissions(Runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  }

  // The settings and the saved profile "Test": the devices given as (name, preset), each at
  // 320x240 and 25 pictures a second, into Out.
  void WriteSettings(const std::string& Options, const std::vector<std::pair<std::string, std::string>>& Devices)
  {
    WriteBytes(Work + "settings.txt", "Profile:Test\r\nCrop1\r\n" + Options);
    const int Rows = static_cast<int>(Devices.size()) + 1;
    std::vector<String> Cells(Rows * 21);
    for (int D = 0; D < Rows - 1; ++D) {
      const char* Row[] = {Devices[D].first.c_str(), "320x240", "800", "128", Devices[D].second.c_str(), "HD ( 720)",
                           "25", "0", "0", "2", "0", "1"};
      for (int C = 0; C < 12; ++C) Cells[(D + 1) * 21 + C] = Row[C];
      Cells[(D + 1) * 21 + 12] = Out;
      Cells[(D + 1) * 21 + 13] = "No";
    }
    WriteBytes(Work + "profiles/Test.prf", GridTextBytes(21, Rows, Cells));
  }

  // A 10 s Flash video of moving pictures and a tone, under 1,024,000 bytes (a phone clip).
  std::string MakeSmallFlv()
  {
    const std::string Clip = Dir + "media/Phone clip.flv";
    std::string Log;
    Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i "
          "sine=frequency=440:sample_rate=22050 -t 10 -c:v flv -b:v 320k -c:a libmp3lame -b:a 32k -ar 22050 " +
              ShellQuoted(Clip),
          Log);
    EXPECT_TRUE(std::filesystem::exists(Clip)) << Log;
    return Clip;
  }

  // Starts the program headless; its exit code (124 when it had to be ended after Seconds).
  int StartProgram(const std::string& Arg, std::string& Output, int Seconds, const std::string& Path = "")
  {
    std::string Env = "env HOME=" + ShellQuoted(Home) + " XDG_DATA_HOME=" + ShellQuoted(Home + ".local/share") +
                      " XDG_CONFIG_HOME=" + ShellQuoted(Home + ".config") + " XDG_RUNTIME_DIR=" + ShellQuoted(Runtime) +
                      " QV_DISPLAY=headless";
    if (!Path.empty()) Env += " PATH=" + ShellQuoted(Path);
    return Shell("cd " + ShellQuoted(Dir) + " && timeout " + std::to_string(Seconds) + " " + Env + " " + QV_PROGRAM +
                     " " + ShellQuoted(Arg),
                 Output);
  }

  std::string Probe(const std::string& File, const std::string& What)
  {
    std::string S;
    Shell("ffprobe -v error " + What + " " + ShellQuoted(File), S);
    while (!S.empty() && (S.back() == '\n' || S.back() == '\r')) S.pop_back();
    return S;
  }

  // A PATH on which the tool named is missing.
  std::string PathWithout(const std::string& Left) { return qvtest::ProgramsWithout(Dir + "bin/", Left); }

  std::string Home, Work, Out, Runtime;
};

TEST_F(TUnattendedProgram, ASmallPhoneClipConvertsAndTheProgramEndsWithZero)
{
  if (!ToolsInstalled()) GTEST_SKIP() << "a tool is not installed: no whole-program run";
  WriteSettings("FullAuto\r\nselfexit\r\n", {{"NMT XVID", "xvid_mp3"}});
  const std::string Clip = MakeSmallFlv();
  ASSERT_LT(std::filesystem::file_size(Clip), 1024000u) << "the clip must be under the folder scan's floor";
  std::string Output;
  ASSERT_EQ(StartProgram(Clip, Output, 120), 0) << Output;
  const std::string File = Out + "Phone clip.avi";
  ASSERT_TRUE(std::filesystem::exists(File)) << Output;
  EXPECT_NEAR(atof(Probe(File, "-show_entries format=duration -of csv=p=0").c_str()), 10.0, 0.6);
  EXPECT_EQ(Probe(File, "-select_streams a:0 -show_entries stream=codec_type -of csv=p=0"), "audio");
  // Moving pictures: every decoded picture differs from the others.
  const qvtest::TPictureCount Pictures = qvtest::CountPictures(File);
  EXPECT_GE(Pictures.Decoded, 200);
  EXPECT_EQ(Pictures.Distinct, Pictures.Decoded);
}

TEST_F(TUnattendedProgram, RandomBytesEndTheProgramWithTheirNameAndANonZeroCode)
{
  if (!ToolsInstalled()) GTEST_SKIP() << "a tool is not installed: no whole-program run";
  WriteSettings("FullAuto\r\nselfexit\r\n", {{"NMT XVID", "xvid_mp3"}});
  const std::string Noise = Dir + "media/Noise \"take 2\".avi";
  std::mt19937 Random(56);
  std::string Bytes(300000, '\0');
  for (char& B : Bytes) B = static_cast<char>(Random());
  WriteBytes(Noise, Bytes);
  std::string Output;
  const int Exit = StartProgram(Noise, Output, 90);
  // Refused as unreadable (3); should a player take the bytes for a video, its job fails (2).
  EXPECT_TRUE(Exit == ExitInputsRefused || Exit == ExitJobsNotFinished) << Exit << "\n" << Output;
  EXPECT_NE(Output.find("Noise \"take 2\""), std::string::npos) << Output;
  EXPECT_NE(Output.find("Quelvo 3: "), std::string::npos) << Output;
}

TEST_F(TUnattendedProgram, AFileStillBeingWrittenIsRefusedByNameWithCodeThree)
{
  WriteSettings("FullAuto\r\nselfexit\r\n", {{"NMT XVID", "xvid_mp3"}});
  const std::string Recording = Dir + "media/Recording \"live\".mpg";
  WriteBytes(Recording, std::string(2000000, 'v'));
  TFileWriterProcess Recorder(Recording);
  ASSERT_TRUE(Recorder.Started());
  std::string Output;
  EXPECT_EQ(StartProgram(Recording, Output, 60), ExitInputsRefused) << Output;
  EXPECT_NE(Output.find("Quelvo 3: \"" + Recording + "\" is still being written by another program"), std::string::npos)
      << Output;
}

TEST_F(TUnattendedProgram, WithoutMencoderTheJobFailsAndTheProgramSaysSo)
{
  if (!ToolsInstalled()) GTEST_SKIP() << "a tool is not installed: no whole-program run";
  WriteSettings("FullAuto\r\nselfexit\r\n", {{"NMT XVID", "xvid_mp3"}});
  const std::string Clip = MakeSmallFlv();
  std::string Output;
  const int Exit = StartProgram(Clip, Output, 90, PathWithout("mencoder"));
  EXPECT_EQ(Exit, ExitJobsNotFinished) << Output;
  EXPECT_NE(Output.find("Quelvo 3: Failed: Phone clip.avi: mencoder is not installed"), std::string::npos) << Output;
  EXPECT_NE(Output.find("Quelvo 3: Conversions completed: 1 failed"), std::string::npos) << Output;
  EXPECT_FALSE(std::filesystem::exists(Out + "Phone clip.avi"));
}

TEST_F(TUnattendedProgram, OnXvfbAFailedJobStaysInSightWhenTheRunEnds)
{
  constexpr const char* ServerVariable = "QV_UNATTENDED_X11";
  const bool Child = getenv(ServerVariable) != nullptr;
  if (!Child && !ToolsInstalled()) GTEST_SKIP() << "a tool is not installed: no whole-program run";
  const TXvfbChild Where = RunOnXvfbChild(ServerVariable, [&](const char*, TDisplayBackend* Display) {
    qvtest::UseHome(Home);
    // One good device and one whose conversion format is unknown: one job finishes, one fails.
    WriteSettings("FullAuto\r\n", {{"NMT XVID", "xvid_mp3"}, {"Odd Player", "no_such_preset"}});
    // The output folder opens at the end through a stand-in opener that opens it: what this
    // machine's desktop can open is no matter of this test.
    SetShellOpener("/bin/true");
    const std::string Clip = MakeSmallFlv();
    SetDialogHandler([](TDialogRequest&) { return mrOk; });
    String Failure;
    ASSERT_TRUE(CreateProgramWindows({Clip}, Failure)) << Failure;
    TMainWindow* W = ProgramMainWindow();
    W->SetBounds(0, 0, W->GetWidth(), W->GetHeight());
    W->Show();
    TskSkinStringGrid* Jobs = W->convertgrid;
    auto Ended = [&] {
      return !GoBusy && Jobs->GetRowCount() >= 3 && !Jobs->GetCells(jcStatus, 1).empty() &&
             Jobs->GetCells(jcStatus, 1) != "Converting" && !Jobs->GetCells(jcStatus, 2).empty() &&
             Jobs->GetCells(jcStatus, 2) != "Converting";
    };
    ASSERT_TRUE(PumpFor(Display, 120, Ended)) << qvtest::JobReport(W);
    PumpFor(Display, 1, [] { return false; });
    std::set<std::string> States{Jobs->GetCells(jcStatus, 1), Jobs->GetCells(jcStatus, 2)};
    // The failed job's row says why.
    EXPECT_EQ(States.begin()->rfind("Failed: ", 0), 0u) << qvtest::JobReport(W);
    EXPECT_EQ(W->status->GetCaption(), "Conversions completed: 1 finished, 1 failed") << qvtest::JobReport(W);
    // The job list is the page in front, with its "Status" button.
    EXPECT_TRUE(W->g2->GetVisible());
    EXPECT_EQ(GetWindow(W->g2->GetHandle(), GW_HWNDPREV), nullptr) << "the job list is not in front";
    EXPECT_TRUE(W->b4->GetVisible());
    W->Repaint();
    PumpFor(Display, 1, [] { return false; });
    EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(W->GetHandle()),
                              String(QV_TEST_BIN_DIR) + "/../program-run-failed-job.png"));
    DestroyProgramWindows();
    SetDialogHandler(nullptr);
  }, false);
  if (Where == TXvfbChild::NoServer) GTEST_SKIP() << "Xvfb is not available";
}

// The processes (not yet reaped zombies aside) whose environment holds Variable: the program
// and every process it started, however deep.
std::vector<pid_t> ProcessesCarrying(const std::string& Variable)
{
  std::vector<pid_t> Found;
  std::error_code Ec;
  for (const auto& E : std::filesystem::directory_iterator("/proc", Ec)) {
    const std::string Name = E.path().filename().string();
    if (Name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream Env(E.path() / "environ", std::ios::binary);
    const std::string Text((std::istreambuf_iterator<char>(Env)), std::istreambuf_iterator<char>());
    if (Text.find(std::string(1, '\0') + Variable + '\0') == std::string::npos && Text.rfind(Variable + '\0', 0) != 0) continue;
    std::ifstream Stat(E.path() / "stat");
    const std::string State((std::istreambuf_iterator<char>(Stat)), std::istreambuf_iterator<char>());
    const std::size_t Close = State.rfind(')');
    if (Close != std::string::npos && Close + 2 < State.size() && State[Close + 2] == 'Z') continue;
    Found.push_back(static_cast<pid_t>(std::stol(Name)));
  }
  return Found;
}

std::string ExeOf(pid_t Pid)
{
  std::error_code Ec;
  return std::filesystem::read_symlink("/proc/" + std::to_string(Pid) + "/exe", Ec).string();
}

pid_t ParentOf(pid_t Pid)
{
  std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
  const std::string State((std::istreambuf_iterator<char>(Stat)), std::istreambuf_iterator<char>());
  const std::size_t Close = State.rfind(')');
  return Close == std::string::npos || Close + 4 >= State.size() ? -1 : static_cast<pid_t>(std::atol(State.c_str() + Close + 4));
}

// The program killed (SIGKILL), or crashed, while the tool adapter runs its encoder (a fake that
// runs until it is stopped): the adapter and the encoder end with it, within a bounded wait,
// though they run in sessions of their own.
TEST_F(TUnattendedProgram, ToolsEndWithTheProgramThatIsKilled)
{
  if (!ToolsInstalled()) GTEST_SKIP() << "a tool is not installed: no whole-program run";
  WriteSettings("FullAuto\r\nselfexit\r\n", {{"NMT XVID", "xvid_mp3"}});
  const std::string Clip = MakeSmallFlv();
  std::filesystem::create_directories(Dir + "fake");
  std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_faketool", Dir + "fake/mencoder");
  const std::string Path = Dir + "fake:" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
  const std::string Program = std::filesystem::canonical(QV_PROGRAM).string();
  const std::string FakeTool = std::filesystem::canonical(std::string(QV_TEST_BIN_DIR) + "/qv_faketool").string();
  for (const int Signal : {SIGKILL, SIGSEGV}) {
    SCOPED_TRACE(Signal == SIGKILL ? "killed" : "crashed");
    const std::string Mark = "QV_TOOLS_END_MARK=" + std::to_string(getpid()) + "-" + std::to_string(Signal);
    std::string Out;
    // In the background, in a shell that ends at once: the program is nobody's child here.
    Shell("cd " + ShellQuoted(Dir) + " && (ulimit -c 0; env " + Mark + " HOME=" + ShellQuoted(Home) + " XDG_DATA_HOME=" +
              ShellQuoted(Home + ".local/share") + " XDG_CONFIG_HOME=" + ShellQuoted(Home + ".config") +
              " XDG_RUNTIME_DIR=" + ShellQuoted(Runtime) + " QV_DISPLAY=headless PATH=" + ShellQuoted(Path) +
              " QV_FAKETOOL_SCRIPT=" + ShellQuoted("print Pos: 1.0s 25f Trem: 1min 1mb;stall") + " " + QV_PROGRAM + " " +
              ShellQuoted(Clip) + " >/dev/null 2>&1 &)",
          Out);
    // Waits until the encoder runs (the program has a minute to probe and start the job).
    pid_t ProgramPid = -1;
    bool EncoderRuns = false;
    for (int I = 0; I < 1200 && !EncoderRuns; ++I) {
      usleep(100000);
      // The program's keeper of its tools' sessions is a copy of it, started by it.
      const std::vector<pid_t> Carrying = ProcessesCarrying(Mark);
      for (pid_t P : Carrying) {
        const std::string Exe = ExeOf(P);
        const pid_t Parent = ParentOf(P);
        const bool Keeper = std::find(Carrying.begin(), Carrying.end(), Parent) != Carrying.end() && ExeOf(Parent) == Program;
        if (Exe == Program && !Keeper) ProgramPid = P;
        if (Exe == FakeTool) EncoderRuns = true;
      }
    }
    ASSERT_GT(ProgramPid, 0) << "the program did not start";
    ASSERT_TRUE(EncoderRuns) << "the encoder never started";
    EXPECT_GE(ProcessesCarrying(Mark).size(), 3u) << "the program, the adapter and the encoder";
    kill(ProgramPid, Signal);
    std::vector<pid_t> Left = ProcessesCarrying(Mark);
    for (int I = 0; I < 300 && !Left.empty(); ++I) {
      usleep(100000);
      Left = ProcessesCarrying(Mark);
    }
    std::string Names;
    for (pid_t P : Left) Names += " " + std::to_string(P) + " " + ExeOf(P);
    EXPECT_TRUE(Left.empty()) << "outlived the program:" << Names;
    for (pid_t P : Left) kill(P, SIGKILL);
  }
}

}  // namespace

namespace {

// The program killed while a job's encoder reads the intermediate file its mencoder run made
// (an ffmpeg job of a source with two sound tracks, two devices: the file lies in "Inbetween
// File" beside the device folders): the file, that folder and the empty device folder the run
// made stay behind it. The next start of the program removes them, and only them: the user's
// file in a device folder that was there before stays.
TEST_F(TUnattendedProgram, WhatAKilledRunLeftGoesAtTheNextStart)
{
  if (!ToolsInstalled()) GTEST_SKIP() << "a tool is not installed: no whole-program run";
  WriteSettings("FullAuto\r\nselfexit\r\n", {{"Player", "mpeg4_psp"}, {"Phone", "mpeg4_psp"}});
  const std::string Clip = Dir + "media/Two tracks.avi";
  std::string Log;
  ASSERT_EQ(Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440 -f lavfi "
                  "-i sine=frequency=660 -map 0:v -map 1:a -map 2:a -t 3 -c:v mpeg4 -c:a mp3 " + ShellQuoted(Clip),
                  Log),
            0)
      << Log;
  std::filesystem::create_directories(Out + "Phone");
  WriteBytes(Out + "Phone/older.avi", "the user's own");
  // The encoder of the jobs: a stand-in that runs until it is ended.
  for (const char* Name : {"ffmpeg.exe", "ffmpeg2.exe"})
    std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_faketool", Work + Name);
  const std::string ToolLog = Dir + "encoder.log";
  auto Start = [&](const std::vector<std::string>& Args) {
    std::vector<std::string> Argv = {QV_PROGRAM};
    Argv.insert(Argv.end(), Args.begin(), Args.end());
    return std::make_unique<qvtest::TChild>(
        "", std::vector<std::string>{"HOME=" + Home, "XDG_DATA_HOME=" + Home + ".local/share", "XDG_CONFIG_HOME=" + Home + ".config",
                                     "XDG_RUNTIME_DIR=" + Runtime, "QV_DISPLAY=headless", "QV_FAKETOOL_LOG=" + ToolLog,
                                     "QV_FAKETOOL_SCRIPT=print frame= 1 fps= 1 q=2.0 size= 1kB time=00:00:01.00;stall"},
        Argv);
  };
  const std::string Inbetween = Out + "Inbetween File/";
  auto IntermediateFiles = [&] {
    std::vector<std::string> Files;
    std::error_code Ec;
    for (const auto& E : std::filesystem::directory_iterator(Inbetween, Ec))
      if (E.is_regular_file() && E.file_size() > 10000) Files.push_back(E.path().filename());
    return Files;
  };
  {
    auto Program = Start({Clip});
    ASSERT_TRUE(qvtest::WaitFor(120, [&] { return ReadBytes(ToolLog).find("\ncmd ") != std::string::npos || !Program->Running(); }))
        << "the encoder did not start";
    ASSERT_TRUE(Program->Running()) << "the program ended: wait status " << Program->Status() << "; the encoder's log:\n"
                                    << ReadBytes(ToolLog);
    ASSERT_EQ(IntermediateFiles().size(), 1u) << "no intermediate file is read; the encoder's log:\n" << ReadBytes(ToolLog);
    kill(Program->Pid(), SIGKILL);
    ASSERT_TRUE(qvtest::WaitFor(10, [&] { return !Program->Running(); }));
  }
  // What the killed run left.
  ASSERT_EQ(IntermediateFiles().size(), 1u);
  ASSERT_TRUE(std::filesystem::is_directory(Out + "Player"));
  // The next start, with nothing to convert: what the killed run left goes.
  auto Later = Start({});
  EXPECT_TRUE(qvtest::WaitFor(60, [&] { return !std::filesystem::exists(Inbetween); }))
      << "left in \"Inbetween File\": " << testing::PrintToString(IntermediateFiles());
  EXPECT_TRUE(qvtest::WaitFor(10, [&] { return !std::filesystem::exists(Out + "Player"); })) << "the empty device folder stays";
  EXPECT_EQ(ReadBytes(Out + "Phone/older.avi"), "the user's own");
  std::error_code Ec;
  for (const auto& E : std::filesystem::recursive_directory_iterator(Out, Ec))
    EXPECT_EQ(E.path().filename().string().rfind(".quelvo3-", 0), std::string::npos) << E.path();
}

}  // namespace
