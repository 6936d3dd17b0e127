// One question at a time, in process with a fake encoder: closes that come while "Stop it and
// close?" is up (the task bar's, the window manager's) ask nothing more, and the answer to the
// one question decides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/qv_joblist.h"
#include "platform/vcl/Timer.h"
#include "tests/app/FakeEncoderRunTest.h"

namespace {

class TCloseQuestionOnce : public TFakeEncoderRunTest {};

TEST_F(TCloseQuestionOnce, ClosesWhileTheQuestionIsUpAskNothingMore)
{
  const String Question = "A conversion is running.\rStop it and close Quelvo 3?";
  StartWithTwoSources();
  TMainWindow* M = W();
  setenv("QV_FAKETOOL_SCRIPT",
         "file $after:-o 5000;print Pos: 1.0s 25f Trem: 1min 1mb;sleep 1500;print Pos: 2.0s 50f Trem: 1min 1mb", 1);
  std::vector<String> Questions;
  SetDialogHandler([&](TDialogRequest& R) {
    Questions.push_back(R.Text);
    // Two more closes while the first question is up.
    if (Questions.size() == 1) {
      M->Close();
      M->Close();
    }
    return static_cast<int>(mrNo);
  });
  auto* Closer = new TTimer(M);
  Closer->SetInterval(50);
  Closer->SetOnTimer([&](TObject*) {
    if (!std::filesystem::exists(Out + "One.avi")) return;
    Closer->SetEnabled(false);
    M->Close();
  });
  Closer->SetEnabled(true);
  M->b1->OnClick(M->b1);
  Closer->SetEnabled(false);
  EXPECT_EQ(Questions, std::vector<String>{Question});
  // "No": the run went on to its end, and a close after it asks nothing.
  EXPECT_TRUE(FinishedStatus(M->convertgrid->GetCells(jcStatus, 1))) << M->convertgrid->GetCells(jcStatus, 1);
  EXPECT_TRUE(FinishedStatus(M->convertgrid->GetCells(jcStatus, 2))) << M->convertgrid->GetCells(jcStatus, 2);
  ASSERT_FALSE(Application->GetTerminated());
  DestroyProgramWindows();
}

}  // namespace
