// A job test that converts with the system's tools as the program sets them up: the work
// folder's tools (RealToolSetUp.h), the one runner with the run control and the identification
// watchdog installed, the in-use check off (the clips are small) and no crop detection. A machine
// without the tools skips the test with the name of the one missing.
#pragma once

#include <filesystem>
#include <memory>

#include "JobListTestSupport.h"
#include "RealToolSetUp.h"
#include "core/DetectionWatchdog.h"
#include "core/RunControl.h"
#include "core/XcCreateProcess.h"
#include "core/qv_convert.h"
#include "core/qv_detect.h"

class TRealToolJobTest : public jobtest::TJobTest {
protected:
  void SetUp() override
  {
    jobtest::TJobTest::SetUp();
    if (const std::string Missing = qvtest::ProvideRealTools(WorkFolder, Dir + "home"); !Missing.empty())
      GTEST_SKIP() << Missing << " is not installed: no real conversion";
    std::filesystem::create_directories(Dir + "media");
    Form->finuse->SetChecked(true);  // "Ignore file-in-use check": the clips are small
    ConversionOptions = TConversionOptions();
    ConversionOptions.NoCropping = true;
    TXcCreateProcess* Runner = Form->XcCreateProcess1;
    Runner->GetStartupInfo()->ShowWindow = swHide;
    Runner->GetStartupInfo()->DefaultWindowState = false;
    Runner->SetConsoleOptions({coOwnerData, coRedirect});
    RunHooks = TRunHooks();
    InstallRunControl();
    RunHooks.IdentifyLine = [](const String& Line) { ParseToolOutputLine(Line); };
    RunHooks.AddToHistory = [](int) {};
    Form->detecttimer1->SetInterval(1000);
    Watchdog = std::make_unique<TTimerDetectionWatchdog>(Form->detecttimer1, Runner, [](const String&) {});
    TDetectionHost& Host = DetectionHost();
    Host = TDetectionHost();
    Host.Runner = Runner;
    Host.Watchdog = Watchdog.get();
    MinTitleSeconds = 1;
    BatchRunning = false;
    ToolRunning = false;
  }
  void TearDown() override
  {
    DetectionHost() = TDetectionHost();
    RunHooks = TRunHooks();
    Watchdog.reset();
    jobtest::TJobTest::TearDown();
  }

  std::unique_ptr<TTimerDetectionWatchdog> Watchdog;
};
