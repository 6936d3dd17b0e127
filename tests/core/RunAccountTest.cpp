// What a conversion run tells when it ends, with fake tools: the status line and the exit code
// say when a job did not finish, the job list comes forward with its "Status" button and stays
// in front after a failure, a failed job names a tool that is not installed (a refused one does
// not), a device whose preset is unknown is refused by name, a two-pass job is one history
// entry, standard error gets one line per failure when the echo is on, and a problem never
// waits for a click when nobody may be there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "JobListTestSupport.h"
#include "core/RunControl.h"
#include "core/RunReport.h"
#include "core/qv_convert.h"

using namespace jobtest;

namespace {

// Two progress lines, then the output.
const char* Progressing = "print Pos: 1.0s 25f Trem: 1min 1mb;sleep 300;print Pos: 3.0s 75f Trem: 1min 1mb;file $after:-o 5000";

class TRunAccount : public TJobTest {
protected:
  void SetUp() override
  {
    TJobTest::SetUp();
    std::filesystem::create_directories(WorkFolder + "temp");
    for (const char* Name : {"mencoder.exe", "ffmpeg.exe", "mp4box.exe", "tivo.exe"})
      std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_faketool", WorkFolder + Name);
    ConversionOptions = TConversionOptions();
    ConversionOptions.NoCropping = true;
    ConversionOptions.OpenFolderWhenDone = false;
    RunHooks = TRunHooks();
    RunHooks.AddToHistory = [this](int R) { History.push_back(R); };
    RunHooks.ShowStatus = [this](const String& T) { Statuses.push_back(T); };
    RunHooks.RunPanels = [this](bool Running, bool KeepJobs) {
      Panels.push_back(Running ? "run" : KeepJobs ? "end, jobs in front" : "end, queue in front");
    };
    RunHooks.EndApplication = [this] { ++Ended; };
    InstallRunControl();
    BatchRunning = false;
    const char* Path = getenv("PATH");
    OldPath = Path ? Path : "";
  }
  void TearDown() override
  {
    unsetenv("QV_FAKETOOL_SCRIPT");
    setenv("PATH", OldPath.c_str(), 1);
    SetEchoToStandardError(false);
    RunHooks = TRunHooks();
    ConversionOptions = TConversionOptions();
    TJobTest::TearDown();
  }
  void Script(const std::string& S) { setenv("QV_FAKETOOL_SCRIPT", S.c_str(), 1); }
  // PATH with only the named programs (each a link to the fake tool).
  void PathWith(const std::vector<std::string>& Programs)
  {
    const std::string Bin = Dir + "bin" + std::to_string(++Bins) + "/";
    std::filesystem::create_directories(Bin);
    for (const auto& P : Programs) std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_faketool", Bin + P);
    setenv("PATH", Bin.c_str(), 1);
  }

  std::vector<int> History;
  std::vector<std::string> Statuses, Panels;
  int Ended = 0, Bins = 0;
  std::string OldPath;
};

TEST_F(TRunAccount, TheEndOfARunSaysWhatDidNotFinish)
{
  struct {
    const char* Name;
    bool BadFirst;  // the first source has cells no tool can use: its job fails
    const char* Status;
    int ExitCode;
    const char* Panels;
  } Cases[] = {
      {"AllFinished", false, "Conversions completed", ExitAllFinished, "end, queue in front"},
      {"OneFailed", true, "Conversions completed: 1 finished, 1 failed", ExitJobsNotFinished, "end, jobs in front"},
  };
  AddDevice({});
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ResetRunReport();
    for (int Col = 0; Col < Form->StringGrid1->GetColCount(); ++Col) Form->StringGrid1->SetCells(Col, 1, "");
    Form->StringGrid1->SetRowCount(2);
    AddSource("First", C.BadFirst ? std::map<int, std::string>{{scDisplayWidth, "wide"}, {scCroppedWidth, ""}}
                                  : std::map<int, std::string>{});
    AddSource("Second");
    Script(Progressing);
    Panels.clear();
    Ended = 0;
    ConversionOptions.SelfExit = true;
    GoClick();
    EXPECT_EQ(StatusText, C.Status);
    EXPECT_EQ(Statuses.back(), C.Status);
    EXPECT_NE(Form->log->GetText().find(C.Status), std::string::npos);
    EXPECT_EQ(SessionExitCode(), C.ExitCode);
    // The program that ends by itself ends with that code.
    EXPECT_EQ(Ended, 1);
    EXPECT_EQ(ProgramExitCode(), C.ExitCode);
    ASSERT_FALSE(Panels.empty());
    EXPECT_EQ(Panels.front(), "run");
    EXPECT_EQ(Panels.back(), C.Panels);
    EXPECT_TRUE(Form->b4->GetVisible()) << "no \"Status\" button";
  }
}

// "Open video folder when done" opens the output folder after a run that finished a job, and
// nothing after one whose every job failed; a complaint of the desktop's opener (then or later)
// leaves the run's summary on the status line, where any other problem takes its place.
TEST_F(TRunAccount, TheOutputFolderOpensOnlyAfterARunThatFinishedAJob)
{
  const struct {
    const char* Name;
    std::vector<bool> Bad;  // per source: cells no tool can use, so that its job fails
    const char* Summary;
    bool Opened;
  } Cases[] = {
      {"AllFinished", {false}, "Conversions completed", true},
      {"OneOfTwoFailed", {true, false}, "Conversions completed: 1 finished, 1 failed", true},
      {"TheOnlyJobFailed", {true}, "Conversions completed: 1 failed", false},
      {"BothFailed", {true, true}, "Conversions completed: 2 failed", false},
  };
  AddDevice({});
  ConversionOptions.OpenFolderWhenDone = true;
  ConversionOptions.Destination = OutFolder;
  std::vector<std::string> Opened, Told;
  // An opener that cannot open the folder complains at once, as one that is missing does.
  RunHooks.ShellOpen = [&](const String& File, const String& Verb) {
    Opened.push_back(Verb + " " + File);
    ReportOpenerProblem("\"" + File + "\" cannot be opened: it was not found.");
  };
  RunHooks.MessageBox = [&](const String& Text) { Told.push_back(Text); };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ResetRunReport();
    Form->StringGrid1->SetRowCount(2);
    for (int Col = 0; Col < Form->StringGrid1->GetColCount(); ++Col) Form->StringGrid1->SetCells(Col, 1, "");
    for (size_t K = 0; K < C.Bad.size(); ++K)
      AddSource("Clip" + std::to_string(K), C.Bad[K] ? std::map<int, std::string>{{scDisplayWidth, "wide"}, {scCroppedWidth, ""}}
                                                      : std::map<int, std::string>{});
    Script(Progressing);
    Opened.clear();
    Told.clear();
    GoClick();
    EXPECT_EQ(Opened, C.Opened ? std::vector<std::string>{"explore " + OutFolder} : std::vector<std::string>{});
    EXPECT_EQ(StatusText, C.Summary);
    EXPECT_EQ(Told.size(), C.Opened ? 1u : 0u) << "the opener's complaint is told";
    // An opener's complaint that comes later (the opener ended by itself) leaves it too.
    ReportOpenerProblem("\"" + OutFolder + "\" cannot be opened: the desktop's opener found no program");
    EXPECT_EQ(StatusText, C.Summary);
    EXPECT_NE(Form->log->GetText().find("found no program"), std::string::npos) << "the log has the complaint";
  }
  // Once anything else stands on the status line, the opener's complaint takes it.
  SetStatus("2 items added");
  ReportOpenerProblem("\"/x\" cannot be opened: it was not found.");
  EXPECT_EQ(StatusText, "\"/x\" cannot be opened: it was not found.");
  ReportOpenerProblem("\"/y\" cannot be opened: it was not found.");
  EXPECT_EQ(StatusText, "\"/y\" cannot be opened: it was not found.");
}

TEST_F(TRunAccount, TheJobListComesForwardBeforeTheFirstToolRuns)
{
  AddDevice({});
  AddSource("Clip");
  // The tool writes what the panels were when it started.
  Script("print started;file $after:-o 5000");
  Form->b4->SetVisible(false);
  bool ForwardWhenToolRan = false;
  RunHooks.ShowButtons = [&](bool, bool Skip, bool) {
    if (Skip && ToolRunning) ForwardWhenToolRan = !Panels.empty() && Panels.back() == "run" && Form->b4->GetVisible();
  };
  GoClick();
  EXPECT_TRUE(ForwardWhenToolRan);
}

TEST_F(TRunAccount, AFailedJobNamesTheToolThatIsNotInstalled)
{
  struct {
    const char* Name;
    const char* Preset;
    std::vector<std::string> OnPath;
    bool Named;
  } Cases[] = {
      {"MencoderMissing", "xvid_mp3", {"mplayer", "ffmpeg"}, true},
      {"MencoderThere", "xvid_mp3", {"mplayer", "mencoder", "ffmpeg"}, false},
      // Refused before any tool would run: the refusal is the whole reason.
      {"UnknownPresetWithMencoderMissing", "no_such_preset", {"mplayer", "ffmpeg"}, false},
  };
  const int Device = AddDevice({});
  AddSource("Clip");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Form->dq->SetCells(DevicePresetCol, Device, C.Preset);
    PathWith(C.OnPath);
    Form->StringGrid1->SetCells(scConvert, 1, "Yes");
    Script("eprint mencoder: not found;exit 1");
    GoClick();
    EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
    EXPECT_EQ(JobFailureReason(1).find("mencoder is not installed") != std::string::npos, C.Named) << JobFailureReason(1);
    EXPECT_EQ(Form->log->GetText().find("mencoder is not installed") != std::string::npos, C.Named);
    Form->log->GetLines()->Clear();
  }
}

TEST_F(TRunAccount, ADeviceWithAnUnknownPresetIsRefusedByName)
{
  TDevice Unknown;
  Unknown.Name = "Odd Player";
  Unknown.Preset = "no_such_preset";
  AddDevice(Unknown);
  TDevice Known;
  Known.Name = "Good Player";
  AddDevice(Known);
  AddSource("Clip");
  Script(Progressing);
  GoClick();
  ASSERT_EQ(JobRows(), 2);
  EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
  EXPECT_NE(JobFailureReason(1).find("\"no_such_preset\""), std::string::npos) << JobFailureReason(1);
  // The log names the job by the name it shows, without an extension it will never be written with.
  EXPECT_NE(Form->log->GetText().find("Failed: Clip: "), std::string::npos) << Form->log->GetText();
  EXPECT_NE(Form->log->GetText().find("no_such_preset"), std::string::npos);
  // No file was made with another preset standing in.
  EXPECT_FALSE(std::filesystem::exists(OutFolder + "Odd Player/Clip.avi"));
  EXPECT_EQ(Job(jcStatus, 2).substr(0, 8), "Finished");
}

TEST_F(TRunAccount, ATwoPassJobIsOneHistoryEntry)
{
  TDevice D;
  D.Preset = "divx_mp3";
  D.Passes = "2";
  AddDevice(D);
  AddSource("Clip");
  Script(Progressing);
  GoClick();
  ASSERT_EQ(JobRows(), 2);
  EXPECT_EQ(Job(jcStatus, 2).substr(0, 8), "Finished");
  EXPECT_EQ(History, (std::vector<int>{2}));
  EXPECT_EQ(StatusText, "Conversions completed");
}

TEST_F(TRunAccount, WithTheEchoEveryFailureIsOneLineOnStandardError)
{
  AddDevice({});
  AddSource("Bad", {{scDisplayWidth, "wide"}, {scCroppedWidth, ""}});
  AddSource("Good");
  Script(Progressing);
  SetEchoToStandardError(true);
  testing::internal::CaptureStderr();
  GoClick();
  const std::string Err = testing::internal::GetCapturedStderr();
  EXPECT_NE(Err.find("Quelvo 3: Failed: Bad.avi: "), std::string::npos) << Err;
  EXPECT_EQ(Err.find("Good.avi"), std::string::npos) << Err;
  EXPECT_NE(Err.find("Quelvo 3: Conversions completed: 1 finished, 1 failed\n"), std::string::npos) << Err;
}

TEST_F(TRunAccount, AProblemWaitsForAClickOnlyWhenSomeoneMayBeThere)
{
  struct {
    const char* Name;
    bool Echo, FullAuto;
    bool SelfExit, ShutdownComputer, DuringARun;
    bool Box;
  } Cases[] = {
      {"AtTheDesk", false, false, false, false, false, true},
      {"AtTheDeskDuringARun", false, false, false, false, true, true},
      {"ConvertAutomatically", false, true, false, false, false, false},
      {"WithoutADisplay", true, false, false, false, false, false},
      // A run started by hand that ends the program or the computer by itself: its user has
      // walked away, and a box waiting for a click would keep the end from coming.
      {"ShutdownQuelvoDuringARun", false, false, true, false, true, false},
      {"ShutdownComputerDuringARun", false, false, false, true, true, false},
      // Before the run the user is there to answer.
      {"ShutdownQuelvoBeforeTheRun", false, false, true, false, false, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    int Boxes = 0;
    RunHooks.MessageBox = [&](const String&) { ++Boxes; };
    SetEchoToStandardError(C.Echo);
    Form->checkbox2->SetChecked(C.FullAuto);
    Form->selfexit->SetChecked(C.SelfExit);
    Form->checkbox1->SetChecked(C.ShutdownComputer);
    Converting = C.DuringARun;
    Form->log->GetLines()->Clear();
    testing::internal::CaptureStderr();
    ReportProblem("The profile \"Test\" holds settings that are not numbers");
    const std::string Err = testing::internal::GetCapturedStderr();
    Converting = false;
    EXPECT_EQ(Boxes, C.Box ? 1 : 0);
    EXPECT_EQ(StatusText, "The profile \"Test\" holds settings that are not numbers");
    EXPECT_NE(Form->log->GetText().find("holds settings that are not numbers"), std::string::npos);
    EXPECT_EQ(Err.find("holds settings") != std::string::npos, !C.Box) << Err;
  }
  Form->selfexit->SetChecked(false);
  Form->checkbox1->SetChecked(false);
}

// A run started by hand with "Shutdown Quelvo when done" ticked and a Windows Media job but no
// encoder: the run goes on to its end and the program ends, no box waits for a click.
TEST_F(TRunAccount, ARunThatEndsTheProgramNeverWaitsForAClick)
{
  TDevice Wme;
  Wme.Preset = "wmv8_wma_wme";
  AddDevice(Wme);
  AddSource("Clip");
  Script(Progressing);
  int Boxes = 0;
  RunHooks.MessageBox = [&](const String&) { ++Boxes; };
  Form->selfexit->SetChecked(true);
  ConversionOptions.SelfExit = true;
  Ended = 0;
  testing::internal::CaptureStderr();
  GoClick();
  const std::string Err = testing::internal::GetCapturedStderr();
  Form->selfexit->SetChecked(false);
  EXPECT_EQ(Boxes, 0);
  EXPECT_EQ(Ended, 1);
  EXPECT_NE(Err.find("Windows Media Encoder 9 not found"), std::string::npos) << Err;
}

}  // namespace
