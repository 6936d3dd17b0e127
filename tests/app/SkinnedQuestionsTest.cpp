// The program's questions and notices as the user meets them (headless, no dialog handler): the
// reset questions and the conversion's notices come up in the main window's skinned message box,
// in the window's skin, under the caption "Quelvo 3", and only Yes goes on.
#include <gtest/gtest.h>

#include "app/FormSkin.h"
#include "core/RunControl.h"
#include "core/SkinnedQuestions.h"
#include "platform/vcl/Timer.h"
#include "skin/frame/SkinMessages.h"
#include "skin/frame/SkinnedForm.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/core/RunnerTestSupport.h"

namespace {

class TSkinnedQuestions : public TProgramHomeTest {
protected:
  void SetUp() override
  {
    TProgramHomeTest::SetUp();
    runnertest::EnsureHeadlessDisplay();
    ASSERT_TRUE(Start()) << Failure;
    SetDialogHandler(nullptr);  // the boxes show as a user sees them
    DropQuit();
  }
  // A restart (here or in an earlier test of this program) ends the message loop with a quit
  // message; it goes, so that the boxes' modal loops run.
  static void DropQuit()
  {
    MSG Quit;
    while (PeekMessageA(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  // Runs Ask while a timer looks at the modal box that comes up and answers it with Answer.
  void Watch(const std::function<void()>& Ask, int AnswerWith)
  {
    Seen = nullptr;
    TTimer Eye(nullptr);
    Eye.SetInterval(20);
    Eye.SetOnTimer([&](TObject*) {
      for (int I = 0; I < Screen->GetFormCount(); ++I) {
        TForm* Shown = Screen->GetForms(I);
        if (Shown == W() || !Shown->GetVisible() || !(Shown->GetFormState() & fsModal)) continue;
        Eye.SetEnabled(false);
        // Any other modal box (the plain dialog) is answered too, and counts as not seen.
        if (auto* Box = dynamic_cast<TskMessageForm*>(Shown)) {
          Seen = Box;
          Caption = Box->GetCaption();
          Text = Box->MessageLabel ? Box->MessageLabel->GetCaption() : String();
          Skin = Box->DSF ? Box->DSF->GetSkinData() : nullptr;
        }
        Shown->SetModalResult(AnswerWith);
        return;
      }
    });
    Eye.SetEnabled(true);
    Ask();
    Eye.SetEnabled(false);
  }

  TskMessageForm* Seen = nullptr;
  String Caption, Text;
  TskSkinData* Skin = nullptr;
};

TEST_F(TSkinnedQuestions, TheResetQuestionsAskInTheSkinnedBoxAndOnlyYesGoesOn)
{
  const struct {
    const char* Name;
    void (TMainWindow::*Command)(TObject*);
    const char* Text;
  } Cases[] = {{"Start over", &TMainWindow::skSkinSpeedButton14Click, "Are you sure you want to start over?"},
               {"Reset to defaults", &TMainWindow::skSkinSpeedButton11Click,
                "Are you sure you want to reset Quelvo to default settings?"}};
  for (const auto& C : Cases) {
    Watch([&] { (W()->*C.Command)(W()); }, mrNo);
    ASSERT_NE(Seen, nullptr) << C.Name << ": no skinned message box came up";
    EXPECT_EQ(Caption, "Quelvo 3") << C.Name;
    EXPECT_EQ(Text, C.Text) << C.Name;
    EXPECT_EQ(Skin, ProgramSkinData()) << C.Name << ": the box's frame is not in the window's skin";
    EXPECT_TRUE(Restarted.empty()) << C.Name << ": No restarted the program";
  }
  Watch([&] { W()->skSkinSpeedButton14Click(W()); }, mrYes);
  ASSERT_NE(Seen, nullptr);
  EXPECT_EQ(Restarted.size(), 1u) << "Yes did not start over";
  DropQuit();
}

TEST_F(TSkinnedQuestions, TheConversionsNoticesShowInTheSkinnedBox)
{
  Watch([&] { RunHooks.MessageBox("Windows Media Encoder 9 not found"); }, mrOk);
  ASSERT_NE(Seen, nullptr) << "the notice did not come up in the skinned message box";
  EXPECT_EQ(Caption, "Quelvo 3");
  EXPECT_EQ(Skin, ProgramSkinData());
  Watch([&] { ShowSkinned("The profile \"x\" could not be saved."); }, mrOk);
  ASSERT_NE(Seen, nullptr);
  EXPECT_EQ(Skin, ProgramSkinData());
}

}  // namespace
