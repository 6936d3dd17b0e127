// The end of a run of Go: what follows a run that finished, was stopped or skipped, with inputs
// still pending, under "Shutdown Quelvo when done", "Shutdown computer when done" and "Convert
// automatically" (the end of the program, the power-off, the scan timer); and the order of the
// commands the user set to run before and after a conversion.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "JobListTestSupport.h"
#include "core/RunControl.h"
#include "core/RunReport.h"
#include "core/qv_convert.h"
#include "core/qv_scan.h"

using namespace jobtest;

namespace {

class TRunEndTest : public TJobTest {
protected:
  void SetUp() override
  {
    TJobTest::SetUp();
    std::filesystem::create_directories(WorkFolder + "temp");
    for (const char* Name : {"mencoder.exe", "ffmpeg.exe"})
      std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_faketool", WorkFolder + Name);
    ConversionOptions = TConversionOptions();
    ConversionOptions.NoCropping = true;
    ConversionOptions.OpenFolderWhenDone = false;
    ScanHost() = TScanHost();
    RunHooks = TRunHooks();
    RunHooks.EndApplication = [this] { Events.push_back("end"); };
    RunHooks.PowerOff = [this] { Events.push_back("poweroff"); };
    InstallRunControl();
    ResetRunReport();
    // The watchdog shows Skip and Stop as soon as the tool's first progress line is in.
    Form->converttimer->SetInterval(50);
    BatchRunning = false;
  }
  void TearDown() override
  {
    unsetenv("QV_FAKETOOL_SCRIPT");
    unsetenv("QV_FAKETOOL_LOG");
    RunHooks = TRunHooks();
    TJobTest::TearDown();
  }
  // Presses Button the first time the run shows Skip and Stop (as a user who sees them would).
  void PressWhenShown(void (*Button)())
  {
    RunHooks.ShowButtons = [this, Button](bool, bool Skip, bool Stop) {
      if (!Skip || !Stop || Pressed) return;
      Pressed = true;
      Button();
    };
  }
  std::vector<std::string> Events;
  bool Pressed = false;
};

const char* Finishing = "file $after:-o 5000";
const char* Waiting = "print Pos: 1.0s 25f Trem: 1min 1mb;stall";

}  // namespace

TEST_F(TRunEndTest, WhatFollowsTheEndOfARun)
{
  enum TPress { None, Stop, Skip };
  struct {
    const char* Name;
    TPress Press;
    bool Pending;  // inputs wait in the list of pending inputs
    bool SelfExit, Shutdown, ConvertAutomatically;
    bool Ends, PowersOff, ScanTimer;
  } Cases[] = {
      {"finished_quits_quelvo", None, false, true, false, false, true, false, false},
      {"finished_powers_off", None, false, false, true, false, false, true, false},
      {"finished_quits_and_powers_off", None, false, true, true, false, true, true, false},
      {"finished_plain_stays", None, false, false, false, false, false, false, false},
      {"finished_convert_automatically_scans_again", None, false, false, false, true, false, false, true},
      {"stopped_neither_quits_nor_powers_off", Stop, false, true, true, false, false, false, false},
      {"stopped_convert_automatically_scans_again", Stop, false, false, false, true, false, false, true},
      {"skipped_neither_quits_nor_powers_off", Skip, false, true, true, false, false, false, false},
      {"skipped_unticks_convert_automatically", Skip, false, false, false, true, false, false, false},
      {"pending_inputs_are_scanned_first", None, true, true, true, false, false, false, true},
      {"pending_inputs_after_stop_are_scanned", Stop, true, true, true, false, false, false, true},
  };
  AddDevice({});
  AddSource("Clip");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each row is a session of its own (a program that ended by itself ends only once).
    ResetRunReport();
    // Each row converts the one source again.
    Form->StringGrid1->SetCells(scConvert, 1, "Yes");
    Form->ListBox1->GetItems()->Clear();
    if (C.Pending) Form->ListBox1->GetItems()->Add("/media/next.avi");
    Form->ScanTimer->SetEnabled(false);
    ConversionOptions.SelfExit = C.SelfExit;
    ConversionOptions.ShutdownComputer = C.Shutdown;
    ConversionOptions.ConvertAutomatically = C.ConvertAutomatically;
    Events.clear();
    Pressed = false;
    RunHooks.ShowButtons = nullptr;
    if (C.Press != None) PressWhenShown(C.Press == Stop ? StopClick : SkipClick);
    setenv("QV_FAKETOOL_SCRIPT", C.Press == None ? Finishing : Waiting, 1);
    GoClick();
    EXPECT_EQ(Pressed, C.Press != None) << "the run never showed Skip and Stop";
    EXPECT_EQ(Job(jcStatus, 1).substr(0, 7), C.Press == Stop ? "Stopped" : C.Press == Skip ? "Skipped" : "Finishe")
        << JobFailureReason(1) << Form->log->GetText();
    bool Ended = false, PoweredOff = false;
    for (const std::string& E : Events) {
      Ended = Ended || E == "end";
      PoweredOff = PoweredOff || E == "poweroff";
    }
    EXPECT_EQ(Ended, C.Ends);
    EXPECT_EQ(PoweredOff, C.PowersOff);
    EXPECT_EQ(Form->ScanTimer->GetEnabled(), C.ScanTimer);
    EXPECT_FALSE(GoBusy);
  }
}

TEST_F(TRunEndTest, BeforeCommandRunsFirstAndAfterCommandBeforeTheEnd)
{
  const std::string ToolLog = Dir + "tool.log";
  setenv("QV_FAKETOOL_LOG", ToolLog.c_str(), 1);
  setenv("QV_FAKETOOL_SCRIPT", Finishing, 1);
  AddDevice({});
  AddSource("Clip");
  ConversionOptions.BeforeCommand = Dir + "before -x.sh";
  ConversionOptions.AfterCommand = Dir + "after \"y\".sh";
  ConversionOptions.OpenFolderWhenDone = true;
  ConversionOptions.Destination = OutFolder;
  ConversionOptions.SelfExit = true;
  ConversionOptions.ShutdownComputer = true;
  RunHooks.ShellOpen = [&](const String& File, const String& Verb) {
    const bool ToolRan = std::filesystem::exists(ToolLog);
    Events.push_back(Verb + " " + File + (ToolRan ? " (after the tool)" : " (before the tool)"));
  };
  GoClick();
  const std::vector<std::string> Expected = {
      "open " + Dir + "before -x.sh (before the tool)",
      "explore " + OutFolder + " (after the tool)",
      "open " + Dir + "after \"y\".sh (after the tool)",
      "end",
      "poweroff",
  };
  EXPECT_EQ(Events, Expected);
}

TEST_F(TRunEndTest, ASessionWithAStoppedOrSkippedJobEndsTheProgramWithCodeTwo)
{
  enum TPress { Stop, Skip };
  struct {
    const char* Name;
    TPress Press;
    const char* Words;
  } Cases[] = {
      // Skip ends the first job only: the second finishes, and the run ends the program.
      {"skipped_then_finished", Skip, "Skipped"},
      // Stop ends the run without ending the program; the next run finishes and ends it.
      {"stopped_then_a_finished_run", Stop, "Stopped"},
  };
  AddDevice({});
  AddSource("One");
  AddSource("Two");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ResetRunReport();
    for (int R = 1; R <= 2; ++R) Form->StringGrid1->SetCells(scConvert, R, "Yes");
    ConversionOptions.SelfExit = true;
    Events.clear();
    Pressed = false;
    PressWhenShown(C.Press == Stop ? StopClick : SkipClick);
    setenv("QV_FAKETOOL_SCRIPT",
           "print Pos: 1.0s 25f Trem: 1min 1mb;sleep 300;print Pos: 2.0s 50f Trem: 1min 1mb;file $after:-o 5000", 1);
    GoClick();
    EXPECT_EQ(Job(jcStatus, 1), C.Words) << JobFailureReason(1);
    if (C.Press == Stop) {
      EXPECT_TRUE(Events.empty()) << "a stopped run does not end the program";
      RunHooks.ShowButtons = nullptr;
      setenv("QV_FAKETOOL_SCRIPT", Finishing, 1);
      for (int R = 1; R <= 2; ++R) Form->StringGrid1->SetCells(scConvert, R, "Yes");
      GoClick();
    }
    EXPECT_EQ(Job(jcStatus, 2).rfind("Finished", 0), 0u) << JobFailureReason(2);
    EXPECT_EQ(Events, std::vector<std::string>{"end"});
    EXPECT_EQ(ProgramExitCode(), ExitJobsNotFinished);
  }
}
