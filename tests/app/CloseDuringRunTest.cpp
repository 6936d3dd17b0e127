// Closing the main window while a conversion runs, in process with a fake encoder: the window
// asks first (skinned box); "No" lets the run go on; "Yes", and a run left to itself without a
// question, stop the run, and the window closes once the run has ended: the job reads
// "Stopped", its half-written file is gone, and the job list saved at the close says
// "Stopped", never "Converting".
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/MainWindow.h"
#include "core/DeviceProfiles.h"
#include "core/RunControl.h"
#include "core/SourceRow.h"
#include "core/qv_convert.h"
#include "core/qv_joblist.h"
#include "core/History.h"
#include "core/ToolProcesses.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/vcl/Timer.h"
#include "skin/frame/SkinMessages.h"
#include "tests/app/FakeEncoderRunTest.h"
#include "tests/core/RunnerTestSupport.h"

namespace {

std::string ReadFile(const std::string& Path)
{
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

class TCloseDuringRun : public TFakeEncoderRunTest {
protected:
  // The saved job list is what a close leaves behind.
  void StartWithTwoSources()
  {
    TFakeEncoderRunTest::StartWithTwoSources();
    if (!HasFatalFailure()) W()->savestatus->SetChecked(true);  // "Save conversion status on close"
  }
  std::string Job(int Col, int Row) { return W()->convertgrid->GetCells(Col, Row); }
};

}  // namespace

TEST_F(TCloseDuringRun, TheCloseAsksAndAStoppedRunIsSavedAsStopped)
{
  const String Question = "A conversion is running.\rStop it and close Quelvo 3?";
  struct {
    const char* Name;
    bool LeftToItself;  // "Shutdown Quelvo when done"
    int Answer;
    bool Asked, Closes;
  } Cases[] = {
      {"answered_no", false, mrNo, true, false},
      {"answered_yes", false, mrYes, true, true},
      {"left_to_itself", true, mrNo, false, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(Home);
    std::filesystem::remove_all(Out);
    std::filesystem::create_directories(Home + ".config");
    StartWithTwoSources();
    TMainWindow* M = W();
    M->selfexit->SetChecked(C.LeftToItself);
    Answer = C.Answer;
    Asked.clear();
    const std::string Status = WorkFolder + "laststatus.state";
    std::filesystem::remove(Status);
    // The encoder writes its file at once and takes a few seconds for the rest.
    setenv("QV_FAKETOOL_SCRIPT",
           "file $after:-o 5000;print Pos: 1.0s 25f Trem: 1min 1mb;sleep 2500;print Pos: 2.0s 50f Trem: 1min 1mb", 1);
    // The window is closed while the first job's encoder runs.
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
    // The close ends the message loop with a quit message: it goes, so that the later tests'
    // modal loops run.
    MSG Quit;
    while (PeekMessageA(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    ASSERT_FALSE(Application->GetTerminated());
    EXPECT_EQ(Asked, C.Asked ? std::vector<String>{Question} : std::vector<String>{});
    if (C.Closes) {
      EXPECT_EQ(Job(jcStatus, 1), "Stopped");
      EXPECT_EQ(Job(jcStatus, 2), "Stopped");
      EXPECT_FALSE(std::filesystem::exists(Out + "One.avi")) << "the stopped job left its file";
      EXPECT_NE(M->StringGrid1->GetCells(scConvert, 1), "Done");
      ASSERT_TRUE(std::filesystem::exists(Status)) << "the close did not save the job list";
      const std::string Saved = ReadFile(Status);
      EXPECT_NE(Saved.find("Stopped"), std::string::npos);
      EXPECT_EQ(Saved.find("Converting"), std::string::npos);
    } else {
      EXPECT_TRUE(FinishedStatus(Job(jcStatus, 1))) << Job(jcStatus, 1);
      EXPECT_TRUE(FinishedStatus(Job(jcStatus, 2))) << Job(jcStatus, 2);
      EXPECT_TRUE(std::filesystem::exists(Out + "One.avi"));
      EXPECT_FALSE(std::filesystem::exists(Status)) << "the window closed after \"No\"";
    }
    DestroyProgramWindows();
  }
}

// The encoder of the first job ends by itself while the question is up, and Yes comes after:
// that job is finished (its file stays, it is in the history), only the jobs after it stop. A
// Yes that comes while the encoder runs stops that job, even when the encoder then ends with 0
// (mencoder closes its file on Ctrl+C): its file goes.
TEST_F(TCloseDuringRun, AJobWhoseToolEndedWhileTheQuestionWasUpIsKept)
{
  const struct {
    const char* Name;
    bool YesAfterTheToolEnded;
    const char* Script;
  } Cases[] = {
      {"tool_ended_while_asked", true,
       "file $after:-o 5000;print Pos: 1.0s 25f Trem: 1min 1mb;sleep 1100;print Pos: 2.0s 50f Trem: 1min 1mb"},
      {"yes_while_the_tool_ran", false,
       "file $after:-o 5000;print Pos: 1.0s 25f Trem: 1min 1mb;sigint finish;stall;print Pos: 2.0s 50f Trem: 1min 1mb"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(Home);
    std::filesystem::remove_all(Out);
    std::filesystem::create_directories(Home + ".config");
    StartWithTwoSources();
    TMainWindow* M = W();
    Asked.clear();
    bool ToolRanAtTheQuestion = false;
    SetDialogHandler([&](TDialogRequest& R) {
      Asked.push_back(R.Text);
      ToolRanAtTheQuestion = ToolRunning;
      // The box is up until the encoder has ended.
      if (C.YesAfterTheToolEnded) runnertest::PumpUntil([] { return !ToolRunning; });
      return mrYes;
    });
    setenv("QV_FAKETOOL_SCRIPT", C.Script, 1);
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
    MSG Quit;
    while (PeekMessageA(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_TRUE(ToolRanAtTheQuestion);
    // The history lists the job by its device (the sources here carry no history name).
    bool Listed = false;
    for (int R = 1; R < Form3->database->GetRowCount(); ++R) Listed = Listed || Form3->database->GetCells(2, R) == "Test Player";
    if (C.YesAfterTheToolEnded) {
      EXPECT_TRUE(FinishedStatus(Job(jcStatus, 1))) << Job(jcStatus, 1);
      EXPECT_EQ(std::filesystem::file_size(Out + "One.avi"), 5000u);
      EXPECT_EQ(M->StringGrid1->GetCells(scConvert, 1), "Done");
      EXPECT_TRUE(Listed) << "the finished job is not in the history";
    } else {
      EXPECT_EQ(Job(jcStatus, 1), "Stopped");
      EXPECT_FALSE(std::filesystem::exists(Out + "One.avi"));
      EXPECT_FALSE(Listed);
    }
    EXPECT_EQ(Job(jcStatus, 2), "Stopped");
    EXPECT_FALSE(std::filesystem::exists(Out + "Two.avi"));
    DestroyProgramWindows();
  }
}

// Escape answers the question as No; the next close asks again, every time, and the window
// stays while the run goes on to its end.
TEST_F(TCloseDuringRun, EscapeOnTheQuestionAndTheNextCloseAsksAgain)
{
  std::filesystem::create_directories(Home + ".config");
  StartWithTwoSources();
  SetDialogHandler(nullptr);  // the skinned box shows as the user sees it
  TMainWindow* M = W();
  auto* Display = dynamic_cast<THeadlessDisplay*>(&GetDisplayBackend());
  ASSERT_NE(Display, nullptr);
  M->Show();
  ASSERT_NE(GetDisplayWindow(M->GetHandle()), 0u);
  setenv("QV_FAKETOOL_SCRIPT",
         "file $after:-o 5000;print Pos: 1.0s 25f Trem: 1min 1mb;sleep 1500;print Pos: 2.0s 50f Trem: 1min 1mb", 1);
  // The window's close button (the window manager's close) while the first job runs; Escape
  // on every box that comes; once the box has gone, the close once more.
  int Boxes = 0, Closes = 0;
  bool BoxUp = false;
  auto* Hand = new TTimer(M);
  Hand->SetInterval(30);
  Hand->SetOnTimer([&](TObject*) {
    TskMessageForm* Box = nullptr;
    for (int I = 0; I < Screen->GetFormCount(); ++I)
      if (auto* F = dynamic_cast<TskMessageForm*>(Screen->GetForms(I)); F && F->GetVisible() && (F->GetFormState() & fsModal))
        Box = F;
    if (Box) {
      if (!BoxUp) ++Boxes;
      BoxUp = true;
      Display->InjectKey(VK_ESCAPE, true);
      Display->InjectKey(VK_ESCAPE, false);
      return;
    }
    BoxUp = false;
    if (Closes < 2 && Closes == Boxes && std::filesystem::exists(Out + "One.avi")) {
      ++Closes;
      Display->InjectClose(GetDisplayWindow(M->GetHandle()));
    }
  });
  Hand->SetEnabled(true);
  M->b1->OnClick(M->b1);
  Hand->SetEnabled(false);
  MSG Quit;
  const bool Quitting = PeekMessageA(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  EXPECT_EQ(Closes, 2);
  EXPECT_EQ(Boxes, 2) << "a close during the run did not ask";
  EXPECT_FALSE(Quitting) << "the window closed without asking";
  EXPECT_FALSE(Application->GetTerminated());
  ASSERT_EQ(W(), M);
  EXPECT_TRUE(M->GetVisible()) << "the window went out of sight while the run went on";
  EXPECT_TRUE(FinishedStatus(Job(jcStatus, 1))) << Job(jcStatus, 1);
  EXPECT_TRUE(FinishedStatus(Job(jcStatus, 2))) << Job(jcStatus, 2);
}

// The question is up while the first job's encoder ends by itself, and it waits long after
// that: the watchdog's ticks go on meanwhile (the box's loop runs the timers; here the ticks of
// seven minutes, past every bound of the watchdog, are given at once before the answer). The
// tool has ended, so its job keeps its result whatever the answer: Escape and "No" let the run
// go on to its end with both jobs finished; "Yes" stops the run after that job, which is
// finished (its whole file stays, its source reads "Done", the history lists it) while the job
// after it is stopped, and the window closes.
TEST_F(TCloseDuringRun, AToolThatEndsWhileTheQuestionWaitsKeepsItsJobWhateverTheAnswer)
{
  enum TAnswer { Escape, No, Yes };
  const struct {
    const char* Name;
    TAnswer Answer;
  } Cases[] = {{"escape", Escape}, {"no", No}, {"yes", Yes}};
  // The first job's encoder writes its file and runs until a Ctrl+C, on which it ends with 0 as
  // an encoder that has finished; the second job's encoder ends at once.
  const std::string Scenario = Dir + "encoders.txt";
  std::ofstream(Scenario) << "[mencoder.exe One]\nfile $after:-o 5000\nprint Pos: 1.0s 25f Trem: 1min 1mb\n"
                             "sigint finish\nstall\nprint Pos: 60.0s 1500f Trem: 0min 1mb\n"
                             "[mencoder.exe Two]\nfile $after:-o 6000\nprint Pos: 1.0s 25f Trem: 1min 1mb\n"
                             "sleep 300\nprint Pos: 60.0s 1500f Trem: 0min 1mb\n";
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(Home);
    std::filesystem::remove_all(Out);
    std::filesystem::create_directories(Home + ".config");
    StartWithTwoSources();
    unsetenv("QV_FAKETOOL_SCRIPT");
    setenv("QV_FAKETOOL_SCENARIO", Scenario.c_str(), 1);
    SetDialogHandler(nullptr);  // the skinned box shows and runs its own loop, as the user has it
    TMainWindow* M = W();
    auto* Display = dynamic_cast<THeadlessDisplay*>(&GetDisplayBackend());
    ASSERT_NE(Display, nullptr);
    M->Show();
    int Boxes = 0;
    bool Closed = false, Ended = false, Answered = false, ToolRanAtTheQuestion = false, WatchdogOn = false;
    auto* Hand = new TTimer(M);
    Hand->SetInterval(30);
    Hand->SetOnTimer([&](TObject*) {
      TskMessageForm* Box = nullptr;
      for (int I = 0; I < Screen->GetFormCount(); ++I)
        if (auto* F = dynamic_cast<TskMessageForm*>(Screen->GetForms(I)); F && F->GetVisible() && (F->GetFormState() & fsModal))
          Box = F;
      if (!Box) {
        // The window's close, once, while the first job's encoder runs.
        if (!Closed && ToolRunning && std::filesystem::exists(Out + "One.avi")) {
          Closed = true;
          Display->InjectClose(GetDisplayWindow(M->GetHandle()));
        }
        return;
      }
      if (Answered) return;
      if (!Ended) {
        // The box is up: the encoder ends by itself (Ctrl+C to it, as its own end).
        ++Boxes;
        Ended = true;
        ToolRanAtTheQuestion = ToolRunning;
        kill(static_cast<pid_t>(Form1->XcCreateProcess1->GetProcessInformation().dwProcessId), SIGINT);
        return;
      }
      if (ToolRunning) return;  // its end is not in yet
      // Seven minutes with the box up.
      WatchdogOn = Form1->converttimer->GetEnabled();
      for (int Tick = 0; Tick < 420; ++Tick) Form1->converttimer->GetOnTimer()(Form1->converttimer);
      Answered = true;
      if (C.Answer == Escape) {
        Display->InjectKey(VK_ESCAPE, true);
        Display->InjectKey(VK_ESCAPE, false);
      } else {
        Box->SetModalResult(C.Answer == Yes ? mrYes : mrNo);
      }
    });
    Hand->SetEnabled(true);
    M->b1->OnClick(M->b1);
    Hand->SetEnabled(false);
    unsetenv("QV_FAKETOOL_SCENARIO");
    MSG Quit;
    const bool Quitting = PeekMessageA(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    while (PeekMessageA(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    ASSERT_EQ(Boxes, 1) << "one close, one question";
    ASSERT_TRUE(Answered) << "the encoder's end never came while the question was up";
    EXPECT_TRUE(ToolRanAtTheQuestion);
    EXPECT_TRUE(WatchdogOn) << "the watchdog was not on while the question waited: nothing was shown";
    bool Listed = false;
    for (int R = 1; R < Form3->database->GetRowCount(); ++R) Listed = Listed || Form3->database->GetCells(2, R) == "Test Player";
    EXPECT_EQ(Job(jcStatus, 1).rfind("Finished", 0), 0u) << Job(jcStatus, 1) << " " << JobFailureReason(1);
    EXPECT_TRUE(JobFailureReason(1).empty()) << JobFailureReason(1);
    ASSERT_TRUE(std::filesystem::exists(Out + "One.avi")) << "the finished file was deleted";
    EXPECT_EQ(std::filesystem::file_size(Out + "One.avi"), 5000u);
    EXPECT_EQ(M->StringGrid1->GetCells(scConvert, 1), "Done");
    EXPECT_TRUE(Listed) << "the finished job is not in the history";
    if (C.Answer == Yes) {
      EXPECT_EQ(Job(jcStatus, 2), "Stopped");
      EXPECT_FALSE(std::filesystem::exists(Out + "Two.avi"));
      EXPECT_TRUE(Quitting) << "Yes did not close the window";
    } else {
      EXPECT_EQ(Job(jcStatus, 2).rfind("Finished", 0), 0u) << Job(jcStatus, 2) << " " << JobFailureReason(2);
      EXPECT_EQ(std::filesystem::file_size(Out + "Two.avi"), 6000u);
      EXPECT_FALSE(Quitting) << "the window closed after " << C.Name;
      EXPECT_FALSE(Application->GetTerminated());
    }
    DestroyProgramWindows();
  }
}
