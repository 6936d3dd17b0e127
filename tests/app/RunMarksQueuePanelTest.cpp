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
#include "tests/app/FakeEncoderRunTest.h"
#include "tests/core/RunnerTestSupport.h"

namespace {

using TRunMarksQueuePanel = TFakeEncoderRunTest;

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
