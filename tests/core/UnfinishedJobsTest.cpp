// Jobs that do not finish, with fake tools: a failed first pass ends its pair (also in a run
// left to itself, which must still end), a source reads "Done" only when every device's job of
// it finished, an unfinished job (failed, skipped, stopped) takes away the files it made and
// never one that was there before, no encoder starts after Stop, the MP4 rewrap that makes
// nothing keeps the encode, the intermediate step leaves the runner in the work folder, the
// restart of a silent tool notes "Restarted ", a job of unknown length shows no "inf%", and the
// disc is ejected after its last job only when the run was neither stopped nor skipped.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "JobListTestSupport.h"
#include "core/RunControl.h"
#include "core/RunReport.h"
#include "core/ToolProcesses.h"
#include "core/qv_convert.h"
#include "platform/os/PathRules.h"
#include "platform/os/Volumes.h"
#include "platform/vcl/Timer.h"

using namespace jobtest;

namespace {

std::string ReadFile(const std::string& Path)
{
  std::ifstream In(Path);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

class TUnfinishedJobs : public TJobTest {
protected:
  void SetUp() override
  {
    TJobTest::SetUp();
    std::filesystem::create_directories(WorkFolder + "temp");
    for (const char* Name : {"mencoder.exe", "ffmpeg.exe", "mp4box.exe"})
      std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_faketool", WorkFolder + Name);
    ConversionOptions = TConversionOptions();
    ConversionOptions.NoCropping = true;
    ConversionOptions.OpenFolderWhenDone = false;
    RunHooks = TRunHooks();
    RunHooks.AddToHistory = [this](int R) { History.push_back(R); };
    RunHooks.ShowAppTitle = [this](const String& T) { Titles.push_back(T); };
    RunHooks.EndApplication = [this] { ++Ended; };
    InstallRunControl();
    ResetRunReport();
    BatchRunning = false;
    setenv("QV_FAKETOOL_LOG", (Dir + "tool.log").c_str(), 1);
  }
  void TearDown() override
  {
    unsetenv("QV_FAKETOOL_SCENARIO");
    unsetenv("QV_FAKETOOL_LOG");
    RunHooks = TRunHooks();
    ConversionOptions = TConversionOptions();
    ResetRunReport();
    TJobTest::TearDown();
  }
  void Scenario(const std::string& Text)
  {
    std::ofstream(Dir + "scenario.txt") << Text;
    setenv("QV_FAKETOOL_SCENARIO", (Dir + "scenario.txt").c_str(), 1);
  }
  // Runs of the tool Name (its base name) in the fake tools' log.
  int Runs(const std::string& Name)
  {
    std::istringstream In(ReadFile(Dir + "tool.log"));
    int N = 0;
    for (std::string Line; std::getline(In, Line);)
      if (Line.rfind("run ", 0) == 0 && Line.size() > Name.size() &&
          Line.compare(Line.size() - Name.size() - 1, std::string::npos, " " + Name) == 0)
        ++N;
    return N;
  }
  // Presses a button of the run once Ready holds (looked at every 50 ms, inside the tool wait).
  void PressWhen(std::function<bool()> Ready, void (*Button)())
  {
    auto* T = new TTimer(Form);
    T->SetInterval(50);
    T->SetOnTimer([T, Ready, Button](TObject*) {
      if (!Ready()) return;
      T->SetEnabled(false);
      Button();
    });
    T->SetEnabled(true);
  }
  void NewRun()
  {
    ClearGridRows(Form->dq);
    ClearGridRows(Form->StringGrid1);
    std::filesystem::remove(Dir + "tool.log");
    std::filesystem::remove_all(OutFolder);
    History.clear();
    Titles.clear();
    Ended = 0;
    ResetRunReport();
  }
  // The regular files below the output folder, as paths relative to it.
  std::set<std::string> OutputFiles()
  {
    std::set<std::string> Files;
    std::error_code Ec;
    for (const auto& E : std::filesystem::recursive_directory_iterator(OutFolder, Ec))
      if (E.is_regular_file()) Files.insert(E.path().string().substr(OutFolder.size()));
    return Files;
  }

  std::vector<int> History;
  std::vector<std::string> Titles;
  int Ended = 0;
};

// The progress line the watchdog reads, then the output.
const char* Finishing = "print Pos: 1.0s 25f Trem: 1min 1mb\nfile $after:-o 5000\n";

TDevice TwoPass()
{
  TDevice D;
  D.Preset = "divx_mp3";
  D.Passes = "2";
  return D;
}

}  // namespace

TEST_F(TUnfinishedJobs, AFailedFirstPassEndsItsPair)
{
  struct {
    const char* Name;
    bool LeftToItself;  // "Shutdown Quelvo when done": the run must end the program
  } Cases[] = {{"by_hand", false}, {"left_to_itself", true}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    NewRun();
    // The first pass writes a part of its file, then gives up.
    Scenario("[mencoder.exe]\nfile $after:-o 3000\neprint Cannot write the first pass\nexit 1\n");
    ConversionOptions.SelfExit = C.LeftToItself;
    AddDevice(TwoPass());
    AddSource("Clip");
    GoClick();
    ASSERT_EQ(JobRows(), 2);
    EXPECT_EQ(Runs("mencoder.exe"), 1) << "the second pass ran after a failed first pass";
    for (int R = 1; R <= 2; ++R) {
      EXPECT_EQ(Job(jcState, R), "Failed") << R;
      EXPECT_EQ(Job(jcStatus, R), "Failed: " + JobFailureReason(R)) << R;
      EXPECT_NE(JobFailureReason(R).find("Cannot write the first pass"), std::string::npos) << R << ": " << JobFailureReason(R);
    }
    EXPECT_TRUE(History.empty());
    EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "No");
    EXPECT_EQ(RunTally().Failed, 1) << "a pair is one job";
    EXPECT_EQ(RunTally().Jobs(), 1);
    EXPECT_TRUE(OutputFiles().empty()) << *OutputFiles().begin();
    EXPECT_EQ(Ended, C.LeftToItself ? 1 : 0);
    if (C.LeftToItself) {
      EXPECT_EQ(ProgramExitCode(), ExitJobsNotFinished);
    }
  }
}

TEST_F(TUnfinishedJobs, ASourceIsDoneOnlyWhenEveryDevicesJobFinished)
{
  struct {
    const char* Name;
    bool FirstFinishes, SecondFinishes;
    const char* Mark;
  } Cases[] = {
      {"both_finish", true, true, "Done"},
      {"second_fails", true, false, "Partly"},
      {"first_fails", false, true, "Partly"},
      {"both_fail", false, false, "No"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    NewRun();
    const std::string Fails = "file $after:-o 48\neprint Cannot encode this\nexit 1\n";
    // The devices' bit rates tell their command lines apart (the device folders, held open for
    // the jobs, are named by their descriptors there).
    Scenario(std::string("[mencoder.exe bitrate=701]\n") + (C.FirstFinishes ? Finishing : Fails.c_str()) +
             "[mencoder.exe bitrate=902]\n" + (C.SecondFinishes ? Finishing : Fails.c_str()));
    TDevice A, B;
    A.Name = "First";
    B.Name = "Second";
    A.VideoRate = "701";
    B.VideoRate = "902";
    AddDevice(A);
    AddDevice(B);
    AddSource("Clip");
    GoClick();
    ASSERT_EQ(JobRows(), 2);
    EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), C.Mark);
    // A failed job leaves nothing under its output name, nor the device folder it made.
    EXPECT_EQ(std::filesystem::exists(OutFolder + "First/Clip.avi"), C.FirstFinishes);
    EXPECT_EQ(std::filesystem::exists(OutFolder + "Second/Clip.avi"), C.SecondFinishes);
    EXPECT_EQ(std::filesystem::exists(OutFolder + "First"), C.FirstFinishes);
    EXPECT_EQ(std::filesystem::exists(OutFolder + "Second"), C.SecondFinishes);
  }
}

TEST_F(TUnfinishedJobs, AnUnfinishedJobTakesAwayOnlyWhatItMade)
{
  enum TEnd { Fail, Skip, Stop };
  struct {
    const char* Name;
    TEnd End;
    bool Intermediate;  // an ffmpeg job of a source with two sound tracks makes one first
    const char* Words;
    bool OlderIntermediate = false;  // the intermediate file was there before the job
  } Cases[] = {
      {"failed", Fail, false, "Failed"},
      {"skipped", Skip, false, "Skipped"},
      {"stopped", Stop, false, "Stopped"},
      {"failed_after_its_intermediate_file", Fail, true, "Failed"},
      {"stopped_after_its_intermediate_file", Stop, true, "Stopped"},
      {"failed_over_an_older_intermediate_file", Fail, true, "Failed", true},
  };
  AddPreset("ff_plain", "ffmpeg", "-y -vcodec mpeg4 -b $vbrk", "avi");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    NewRun();
    // A file of the same name was there before: the job writes Clip(1).avi, and leaves Clip.avi.
    std::filesystem::create_directories(OutFolder);
    std::ofstream(OutFolder + "Clip.avi") << "older file";
    std::set<std::string> Left = {"Clip.avi"};
    if (C.OlderIntermediate) {
      std::filesystem::create_directories(OutFolder + "Inbetween File");
      std::ofstream(OutFolder + "Inbetween File/Clip(1).avi") << "older intermediate file";
      Left.insert("Inbetween File/Clip(1).avi");
    }
    // The encoder writes part of its file; it then fails, or waits for Skip or Stop.
    const std::string Encoder = C.End == Fail ? "file $last 86000\neprint Conversion failed!\nexit 1\n"
                                              : "file $last 86000\nprint frame= 1 fps= 1 q=2.0 size= 1kB time=1.00 "
                                                "bitrate= 1kbits/s\nstall\n";
    const std::string Mencoder = C.End == Fail ? "file $after:-o 86000\neprint Exiting... (error)\nexit 1\n"
                                               : "file $after:-o 86000\nprint Pos: 1.0s 25f Trem: 1min 1mb\nstall\n";
    if (C.Intermediate)
      Scenario("[mencoder.exe]\n" + std::string(Finishing) + "[ffmpeg.exe]\n" + Encoder);
    else
      Scenario("[mencoder.exe]\n" + Mencoder);
    TDevice D;
    if (C.Intermediate) D.Preset = "ff_plain";
    AddDevice(D);
    AddSource("Clip", C.Intermediate ? std::map<int, std::string>{{scAudioTracks, "128 English\r\n129 French"}}
                                     : std::map<int, std::string>{});
    // Once the encoder has written part of its file.
    if (C.End != Fail)
      PressWhen([this] { return std::filesystem::exists(OutFolder + "Clip(1).avi"); }, C.End == Skip ? SkipClick : StopClick);
    GoClick();
    EXPECT_EQ(Job(jcStatus, 1).rfind(C.Words, 0), 0u) << Job(jcStatus, 1) << ": " << JobFailureReason(1);
    EXPECT_EQ(Job(jcOutName, 1), "Clip(1)");
    EXPECT_EQ(OutputFiles(), Left);
    EXPECT_EQ(ReadFile(OutFolder + "Clip.avi"), "older file");
    EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "No");
    EXPECT_NE(Form->log->GetText().find("Removed the unfinished output \"" + OutFolder + "Clip(1).avi\""), std::string::npos)
        << Form->log->GetText();
  }
}

TEST_F(TUnfinishedJobs, NoEncoderStartsAfterStop)
{
  Scenario("[mencoder.exe]\nprint Pos: 1.0s 25f Trem: 1min 1mb\nstall\n");
  // A tool that started after all would be ended by the watchdog soon (and counted).
  Form->converttimer->SetInterval(100);
  AddDevice({});
  AddDevice(TwoPass());
  for (const char* Name : {"One", "Two", "Three"}) AddSource(Name);
  PressWhen([this] { return Runs("mencoder.exe") == 1; }, StopClick);
  GoClick();
  EXPECT_EQ(Runs("mencoder.exe"), 1);
  EXPECT_EQ(Runs("ffmpeg.exe"), 0);
  ASSERT_GE(JobRows(), 4);
  for (int R = 1; R <= JobRows(); ++R) EXPECT_EQ(Job(jcStatus, R), "Stopped") << R;
  EXPECT_EQ(RunTally().Stopped, 6) << "three sources for two devices, a pair counted once";
}

TEST_F(TUnfinishedJobs, ARewrapThatMakesNothingKeepsTheEncodeAndFailsWithItsReason)
{
  struct {
    const char* Name;
    const char* Rewrap;
    const char* Reason;
  } Cases[] = {
      {"refuses", "eprint Unknown input file type\nexit 1", "Unknown input file type"},
      {"writes_nothing", "print Saving to Clip.mp4", "made no file"},
      {"writes_an_empty_file", "file $3 0", "made no file"},
      // The disk leads the reason, which still says where the encode is kept.
      {"finds_no_room", "file $3 100\neprint Error closing file: No space left on device\nexit 1",
       "No space left on device"},
  };
  AddPreset("mp4x_test", "mencoder", "-ovc lavc -of lavf", "mp4x");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    NewRun();
    Scenario(std::string("[mencoder.exe]\n") + Finishing + "[mp4box.exe]\n" + C.Rewrap + "\n");
    TDevice D;
    D.Preset = "mp4x_test";
    AddDevice(D);
    AddSource("Clip");
    GoClick();
    EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
    EXPECT_NE(JobFailureReason(1).find("rewrap"), std::string::npos) << JobFailureReason(1);
    EXPECT_NE(JobFailureReason(1).find(C.Reason), std::string::npos) << JobFailureReason(1);
    EXPECT_NE(JobFailureReason(1).find(OutFolder + "temp.mp4x"), std::string::npos) << JobFailureReason(1);
    EXPECT_EQ(OutputFiles(), std::set<std::string>{"temp.mp4x"});
    EXPECT_EQ(std::filesystem::file_size(OutFolder + "temp.mp4x"), 5000u);
    EXPECT_TRUE(History.empty());
  }
}

TEST_F(TUnfinishedJobs, TheIntermediateStepLeavesTheRunnerInTheWorkFolder)
{
  Scenario(std::string("[mencoder.exe]\n") + Finishing + "[ffmpeg.exe]\nfile $last 5000\n");
  AddPreset("ff_plain", "ffmpeg", "-y -vcodec mpeg4 -b $vbrk", "avi");
  TDevice D;
  D.Preset = "ff_plain";
  AddDevice(D);
  AddSource("Clip", {{scAudioTracks, "128 English\r\n129 French"}});
  Form->XcCreateProcess1->SetCurrentDirectory(WorkFolder);
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1).rfind("Finished", 0), 0u) << JobFailureReason(1);
  EXPECT_EQ(Runs("mencoder.exe"), 1);
  EXPECT_EQ(Form->XcCreateProcess1->GetCurrentDirectory(), WorkFolder);
}

TEST_F(TUnfinishedJobs, ASilentFirstStartIsNotedRestartedInTheJobsRow)
{
  Scenario("[mencoder.exe]\nstall\n");
  Form->converttimer->SetInterval(100);
  AddDevice({});
  AddSource("Clip");
  // What the job's row shows while the run goes on.
  std::set<std::string> Shown;
  auto* Watch = new TTimer(Form);
  Watch->SetInterval(50);
  Watch->SetOnTimer([&](TObject*) { Shown.insert(Job(jcStatus, 1)); });
  Watch->SetEnabled(true);
  GoClick();
  Watch->SetEnabled(false);
  EXPECT_EQ(Runs("mencoder.exe"), 2);
  const bool Noted = std::any_of(Shown.begin(), Shown.end(), [](const std::string& S) {
    return S.rfind("Restarted ", 0) == 0 && S.size() == std::string("Restarted hh:nn:ss  ").size();
  });
  EXPECT_TRUE(Noted) << "the row never read \"Restarted \" and the time";
}

TEST_F(TUnfinishedJobs, AJobOfUnknownLengthShowsNoEndlessPercentage)
{
  Scenario("[mencoder.exe]\nprint Pos: 0.4s 10f Trem: 1min 1mb\nsleep 1100\nprint Pos: 1.0s 25f Trem: 1min 1mb\n"
           "sleep 1100\nprint Pos: 2.0s 50f Trem: 1min 1mb\nfile $after:-o 5000\n");
  AddDevice({});
  AddSource("Clip", {{scConvertSeconds, "0"}, {scLength, "0"}, {scTrimEnd, "0"}});
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1).rfind("Finished", 0), 0u) << JobFailureReason(1);
  int WithPercent = 0;
  for (const std::string& T : Titles) {
    if (T.find('%') != std::string::npos) ++WithPercent;
    std::string Lower = T;
    std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return std::tolower(C); });
    EXPECT_EQ(Lower.find("inf"), std::string::npos) << T;
    EXPECT_EQ(Lower.find("nan"), std::string::npos) << T;
  }
  EXPECT_GT(WithPercent, 0) << "no progress was shown";
}

namespace {

// A volume table with one optical drive whose disc is mounted at <Dir>disc.
class TEjectAfterLastJob : public TUnfinishedJobs {
protected:
  void SetUp() override
  {
    TUnfinishedJobs::SetUp();
    Root = Dir + "root/";
    Disc = Dir + "disc";
    for (const char* D : {"proc/self", "sys/block/sr0", "dev"}) std::filesystem::create_directories(Root + D);
    std::filesystem::create_directories(Disc + "/VIDEO_TS");
    WriteBytes(Root + "sys/block/sr0/dev", "11:0\n");
    WriteBytes(Root + "sys/block/sr0/removable", "1\n");
    WriteBytes(Root + "proc/self/mountinfo", "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n23 20 11:0 / " + Disc +
                                                 " ro,nosuid - iso9660 /dev/sr0 ro\n");
    Volumes().SetRoot(Root);
    SetEjectDiscProc([this](const String& Path) {
      Ejected.push_back(Path + " after " + std::to_string(Runs("mencoder.exe")) + " runs");
      EjectDone = true;
    });
  }
  void TearDown() override
  {
    SetEjectDiscProc(nullptr);
    Volumes().SetRoot("/");
    TUnfinishedJobs::TearDown();
  }
  std::string Root, Disc;
  std::vector<std::string> Ejected;
};

}  // namespace

TEST_F(TEjectAfterLastJob, TheDiscLeavesAfterItsLastJobUnlessTheRunWasStoppedOrSkipped)
{
  ASSERT_TRUE(IsDriveRoot(Disc)) << "the fake volume table does not hold the disc";
  enum TPress { None, Skip, Stop };
  struct {
    const char* Name;
    TPress Press;
    int InRun;  // the press comes while this encoder run goes on
    bool Ejects;
  } Cases[] = {
      {"both_titles_finish", None, 0, true},
      {"skip_in_the_last_title", Skip, 2, false},
      {"stop_in_the_first_title", Stop, 1, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    NewRun();
    Ejected.clear();
    Scenario(C.Press == None ? std::string("[mencoder.exe]\n") + Finishing
                             : "[mencoder.exe]\nprint Pos: 1.0s 25f Trem: 1min 1mb\nsleep 3000\nfile $after:-o 5000\n");
    ConversionOptions.EjectWhenDone = true;
    AddDevice({});
    for (const char* Title : {"Title 1", "Title 2"}) AddSource(Title, {{scSourcePath, Disc}});
    if (C.Press != None)
      PressWhen([this, &C] { return Runs("mencoder.exe") == C.InRun; }, C.Press == Skip ? SkipClick : StopClick);
    GoClick();
    if (C.Ejects) {
      EXPECT_EQ(Ejected, std::vector<std::string>{Disc + " after 2 runs"});
    } else {
      EXPECT_TRUE(Ejected.empty()) << Ejected.front();
    }
  }
}
