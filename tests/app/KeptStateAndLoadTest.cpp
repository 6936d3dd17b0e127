// What the program keeps across a close and a start, and the processor gauges: "Save state on
// close" with "Load state on startup" brings both queues back on the next start (neither box
// alone brings the source queue back), and every processor's gauge shows the load read for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/MainWindow.h"
#include "app/TobrinCpuUsage.h"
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
