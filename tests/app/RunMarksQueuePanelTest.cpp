// The editing panel under the source queue after a run, in process with a fake encoder: the
// run writes each source's "Convert" mark ("Done" after its jobs finished, "No" after a failed
// or stopped job), and "Enable selection for conversion" of the row the panel shows follows the
// mark (ticked only for "Yes") without writing anything back into the selected rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/MainWindow.h"
#include "app/QueueEditPanel.h"
#include "core/DeviceProfiles.h"
#include "core/RunControl.h"
#include "core/SourceRow.h"
#include "core/qv_joblist.h"
#include "platform/vcl/Timer.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/core/RunnerTestSupport.h"

namespace {

class TRunMarksQueuePanel : public TProgramHomeTest {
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
  // The program with one device writing into Out through the fake encoder, and two sources
  // marked "Yes".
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

TEST_F(TRunMarksQueuePanel, TheConvertBoxFollowsTheMarkTheRunWrote)
{
  const struct {
    const char* Name;
    const char* Script;  // the fake encoder's
    bool Stop;           // Stop is pressed once the first job's file is there
    const char* Mark;    // both rows' mark after the run
  } Cases[] = {
      {"finished", "file $after:-o 5000;print Pos: 1.0s 25f Trem: 1min 1mb", false, "Done"},
      {"failed", "eprint the encoder broke;exit 1", false, "No"},
      {"stopped", "file $after:-o 5000;print Pos: 1.0s 25f Trem: 1min 1mb;sleep 3000", true, "No"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(Home);
    std::filesystem::remove_all(Out);
    std::filesystem::create_directories(Home + ".config");
    StartWithTwoSources();
    TMainWindow* M = W();
    TQueueEditPanel* P = M->QueueEdit.get();
    TskSkinStringGrid* G = M->StringGrid1;
    // Row 1 in the panel, both rows selected (a tick of the box would write both).
    G->SetRow(1);
    G->SetRow(2);
    G->FocusCell(0, 1, false);
    ASSERT_EQ(G->GetSelection().Bottom, 2);
    ASSERT_EQ(P->edit2->GetText(), "One");
    ASSERT_TRUE(P->checkbox3->GetChecked());
    setenv("QV_FAKETOOL_SCRIPT", C.Script, 1);
    auto* Stopper = new TTimer(M);
    Stopper->SetInterval(50);
    Stopper->SetOnTimer([&](TObject*) {
      if (!std::filesystem::exists(Out + "One.avi")) return;
      Stopper->SetEnabled(false);
      M->b3->OnClick(M->b3);
    });
    Stopper->SetEnabled(C.Stop);
    M->b1->OnClick(M->b1);
    Stopper->SetEnabled(false);
    EXPECT_EQ(G->GetCells(scConvert, 1), C.Mark) << "job 1: " << M->convertgrid->GetCells(jcStatus, 1);
    EXPECT_EQ(G->GetCells(scConvert, 2), C.Mark) << "job 2: " << M->convertgrid->GetCells(jcStatus, 2);
    EXPECT_FALSE(P->checkbox3->GetChecked()) << "the panel says row 1 will be converted again";
    // The box works as before: a tick marks the selected rows "Yes" again.
    P->checkbox3->SetChecked(true);
    EXPECT_EQ(G->GetCells(scConvert, 1), "Yes");
    EXPECT_EQ(G->GetCells(scConvert, 2), "Yes");
    DestroyProgramWindows();
  }
}

}  // namespace
