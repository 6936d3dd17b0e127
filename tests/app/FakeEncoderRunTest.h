// A whole main window in process with the fake encoder as "mencoder.exe": one device writing
// into Out ("No cropping", the output folder not opened when done) and two sources marked "Yes",
// for the tests that watch what a run does to the windows.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "app/MainWindow.h"
#include "core/DeviceProfiles.h"
#include "core/SourceRow.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/core/RunnerTestSupport.h"

// A job that finished: "Finished", with its speed where a tick of the run's clock saw the tool
// at work ("Finished (1.00x)"); a machine busy with builds may see none in a short job.
inline bool FinishedStatus(const String& Status)
{
  return Status == "Finished" || Status.rfind("Finished (", 0) == 0;
}

class TFakeEncoderRunTest : public TProgramHomeTest {
protected:
  void SetUp() override
  {
    TProgramHomeTest::SetUp();
    runnertest::EnsureHeadlessDisplay();
    Out = Dir + "out/";
  }
  void TearDown() override
  {
    unsetenv("QV_FAKETOOL_SCRIPT");
    TProgramHomeTest::TearDown();
  }
  void StartWithTwoSources()
  {
    ASSERT_TRUE(Start()) << Failure;
    std::filesystem::remove(WorkFolder + "mencoder.exe");
    std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_faketool", WorkFolder + "mencoder.exe");
    TMainWindow* M = W();
    M->radiobutton1->SetChecked(true);           // "No cropping"
    M->skSkinCheckRadioBox4->SetChecked(false);  // "Open video folder when done"
    M->dq->SetRowCount(2);
    const std::map<int, std::string> Device = {{DeviceNameCol, "Test Player"}, {DeviceSizeCol, "480x272"},
                                               {DevicePresetCol, "xvid_mp3"},  {DevicePassesCol, "1"},
                                               {DeviceFolderCol, Out},          {DeviceFrameRateCol, "25"}};
    for (const auto& [C, T] : Device) M->dq->SetCells(C, 1, T);
    M->StringGrid1->SetRowCount(3);
    for (int R = 1; R <= 2; ++R) {
      const std::string Name = R == 1 ? "One" : "Two";
      const std::map<int, std::string> Cells = {
          {scNumber, SourceRowNumberText(R)}, {scType, "VIDEO"}, {scName, Name}, {scLength, "60"},
          {scVideoCodec, "mpeg4"}, {scWidth, "640"}, {scHeight, "480"}, {scFrameRate, "25.000"}, {scAspect, "0"},
          {scAudioCodec, "mp3"}, {scSourcePath, "/media/" + Name + ".avi"}, {scInputArgs, "\"/media/" + Name + ".avi\" "},
          {scTrimStart, "0"}, {scTrimEnd, "60"}, {scSubtitlesOn, "NO"}, {scZero32, "0"}, {scZero33, "0"},
          {scConvert, "Yes"}, {scConvertSeconds, "60"}, {scOutputName, Name}, {scDisplayWidth, "640"},
          {scDisplayHeight, "480"}};
      for (const auto& [C, T] : Cells) M->StringGrid1->SetCells(C, R, T);
    }
  }

  std::string Out;
};
