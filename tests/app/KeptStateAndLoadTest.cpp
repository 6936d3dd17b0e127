// What the program keeps across a close and a start, and the processor gauges: "Save state on
// close" with "Load state on startup" brings both queues back on the next start (neither box
// alone brings the source queue back), and every processor's gauge shows the load read for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/TobrinCpuUsage.h"
#include "core/SourceRow.h"
#include "skin/controls/SkinGauge.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/core/RunnerTestSupport.h"

namespace {

class TKeptState : public TProgramHomeTest {
protected:
  void SetUp() override
  {
    TProgramHomeTest::SetUp();
    runnertest::EnsureHeadlessDisplay();
  }
};

}  // namespace

TEST_F(TKeptState, SaveOnCloseAndLoadOnStartupBringTheQueuesBack)
{
  const struct {
    const char* Name;
    bool SaveOnClose, LoadOnStartup;
    bool Back;
  } Cases[] = {
      {"both_ticked", true, true, true},
      {"only_save_on_close", true, false, false},
      {"only_load_on_startup", false, true, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(Home);
    std::filesystem::create_directories(Home + ".config");
    ASSERT_TRUE(Start()) << Failure;
    W()->skSkinCheckRadioBox12->SetChecked(C.SaveOnClose);
    W()->skSkinCheckRadioBox13->SetChecked(C.LoadOnStartup);
    W()->StringGrid1->SetCells(0, 1, "/media/clip \"one\".avi");
    W()->dq->SetCells(0, 1, "My Player");
    W()->ExitApp();
    DestroyProgramWindows();
    ASSERT_TRUE(Start()) << Failure;
    EXPECT_EQ(W()->StringGrid1->GetCells(0, 1) == "/media/clip \"one\".avi", C.Back);
    // The device queue is also kept as the last profile, box or no box.
    if (C.Back) {
      EXPECT_EQ(W()->dq->GetCells(0, 1), "My Player");
    }
    DestroyProgramWindows();
  }
}

// The windows made at start-up show the first kept source but write nothing into it: the row comes
// back cell for cell, whatever its crop (the preview's bottom crop bar starts at 1, and its crop
// texts are built only when the user works on the row).
TEST_F(TKeptState, AStartBringsTheFirstKeptSourceBackCellForCell)
{
  const struct {
    const char* Name;
    const char* Crop[4];  // left, right, top, bottom
  } Cases[] = {
      {"no_crop", {"0", "0", "0", "0"}},
      {"crop_not_measured_yet", {"", "", "", ""}},
      {"crop_set_by_hand", {"8", "8", "6", "6"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(Home);
    std::filesystem::create_directories(Home + ".config");
    ASSERT_TRUE(Start()) << Failure;
    W()->skSkinCheckRadioBox12->SetChecked(true);
    W()->skSkinCheckRadioBox13->SetChecked(true);
    auto* G = W()->StringGrid1;
    G->SetRowCount(std::max(G->GetRowCount(), 2));
    G->SetCells(scNumber, 1, "00001");
    G->SetCells(scType, 1, "VIDEO");
    G->SetCells(scSourcePath, 1, "/media/clip.avi");
    G->SetCells(scOutputName, 1, "clip");
    G->SetCells(scLength, 1, "100");
    G->SetCells(scWidth, 1, "640");
    G->SetCells(scHeight, 1, "360");
    for (int I = 0; I < 4; ++I) G->SetCells(scCropLeft + I, 1, C.Crop[I]);
    std::vector<String> Kept;
    for (int Col = 0; Col < G->GetColCount(); ++Col) Kept.push_back(G->GetCells(Col, 1));
    W()->ExitApp();
    DestroyProgramWindows();
    ASSERT_TRUE(Start()) << Failure;
    G = W()->StringGrid1;
    ASSERT_GE(G->GetRowCount(), 2);
    EXPECT_EQ(G->GetRow(), 1);
    for (int Col = 0; Col < G->GetColCount(); ++Col) EXPECT_EQ(G->GetCells(Col, 1), Kept[Col]) << "column " << Col;
    DestroyProgramWindows();
  }
}

TEST_F(TKeptState, EveryProcessorsGaugeShowsTheLoadReadForIt)
{
  struct TRestore {
    ~TRestore() { SetProcessorCounterFile("/proc/stat"); }
  } Restore;
  const std::string Stat = Dir + "stat";
  // Three processors; in the step below they are busy a quarter, a half and three quarters of
  // the time (user + system against idle).
  WriteBytes(Stat,
             "cpu  300 0 300 2400 0 0 0 0\ncpu0 100 0 100 800 0 0 0 0\ncpu1 100 0 100 800 0 0 0 0\n"
             "cpu2 100 0 100 800 0 0 0 0\n");
  SetProcessorCounterFile(Stat);
  ASSERT_TRUE(Start()) << Failure;
  WriteBytes(Stat,
             "cpu  450 0 300 2550 0 0 0 0\ncpu0 125 0 100 875 0 0 0 0\ncpu1 150 0 100 850 0 0 0 0\n"
             "cpu2 175 0 100 825 0 0 0 0\n");
  W()->cputimerTimer(W());
  const struct {
    const char* Gauge;
    int Percent;
  } Expected[] = {{"cpu_0", 25}, {"cpu_1", 50}, {"cpu_2", 75}};
  for (const auto& E : Expected) {
    TskSkinGauge* Gauge = nullptr;
    for (int I = 0; I < W()->skSkinStatusBar2->GetComponentCount(); ++I)
      if (W()->skSkinStatusBar2->GetComponent(I)->GetName() == E.Gauge)
        Gauge = dynamic_cast<TskSkinGauge*>(W()->skSkinStatusBar2->GetComponent(I));
    ASSERT_NE(Gauge, nullptr) << E.Gauge;
    EXPECT_EQ(Gauge->GetValue(), E.Percent) << E.Gauge;
  }
}
