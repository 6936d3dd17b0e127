// The main window at other sizes than the one it is laid out in (headless): shrunk as far as it
// goes, every control that the laid-out window shows in full (Go, Skip and Stop included) is still
// shown in full on every view of the main page and on every settings page; grown, the queues take
// the room, the bottom bar stays at the bottom with the run buttons at its right end.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/OptionPages.h"
#include "app/QueueEditPanel.h"
#include "app/TobrinCpuUsage.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/core/RunnerTestSupport.h"

namespace {

class TMainWindowSize : public TProgramHomeTest {
protected:
  void SetUp() override
  {
    TProgramHomeTest::SetUp();
    runnertest::EnsureHeadlessDisplay();
    ASSERT_TRUE(Start()) << Failure;
    // The run buttons show while a run goes on; here they show all the time.
    for (TControl* B : {W()->b1, W()->b2, W()->b3, W()->b4}) B->SetVisible(true);
  }

  // Where C stands in the window's client area.
  TRect InWindow(TControl* C)
  {
    const TPoint At = C->ClientToScreen(Point(0, 0)), Origin = W()->ClientToScreen(Point(0, 0));
    return Rect(At.x - Origin.x, At.y - Origin.y, At.x - Origin.x + C->GetWidth(), At.y - Origin.y + C->GetHeight());
  }
  // True when C and every parent up to the window are visible and C lies wholly inside each
  // parent's client area (so nothing of it is cut off).
  bool FullyShown(TControl* C)
  {
    if (!C->GetVisible() || C->GetWidth() <= 0 || C->GetHeight() <= 0) return false;
    const TRect R = InWindow(C);
    for (TWinControl* P = C->GetParent(); P; P = P->GetParent()) {
      if (!P->GetVisible() && P != W()) return false;
      const TPoint At = P->ClientToScreen(Point(0, 0)), Origin = W()->ClientToScreen(Point(0, 0));
      const int L = At.x - Origin.x, T = At.y - Origin.y;
      if (R.left < L || R.top < T || R.right > L + P->GetClientWidth() || R.bottom > T + P->GetClientHeight())
        return false;
      if (P == W()) break;
    }
    return true;
  }
  // Every control below Parent, at any depth.
  void Collect(TWinControl* Parent, std::vector<TControl*>& Out)
  {
    for (int I = 0; I < Parent->GetControlCount(); ++I) {
      TControl* C = Parent->GetControl(I);
      Out.push_back(C);
      if (auto* P = dynamic_cast<TWinControl*>(C)) Collect(P, Out);
    }
  }
  // The views a user can bring forward: the main page with each lower panel in front, and each
  // settings page. Fn runs once per view, with the view's name.
  template <class TFn>
  void ForEachView(TFn Fn)
  {
    TMainWindow* M = W();
    const std::pair<const char*, TControl*> Lower[] = {
        {"add", M->addstuff}, {"edit", M->QueueEdit->modify}, {"device", M->Panel18}, {"log", M->blank1}};
    for (const auto& [Name, Panel] : Lower) {
      if (M->skSkinSpeedButton8->GetCaption() != "Global settings") M->skSkinSpeedButton8Click(M);
      Panel->BringToFront();
      Fn(std::string(Name));
    }
    M->skSkinSpeedButton8Click(M);
    for (int I = 0; I < M->skSkinPageControl1->GetPageCount(); ++I) {
      M->skSkinPageControl1->SetActivePageIndex(I);
      Fn("settings page " + M->skSkinPageControl1->GetPage(I)->GetCaption());
    }
    M->skSkinSpeedButton8Click(M);
  }
  std::map<std::string, std::vector<TControl*>> ShownPerView()
  {
    std::map<std::string, std::vector<TControl*>> Shown;
    ForEachView([&](const std::string& View) {
      std::vector<TControl*> All;
      Collect(W(), All);
      for (TControl* C : All)
        if (FullyShown(C)) Shown[View].push_back(C);
    });
    return Shown;
  }
};

TEST_F(TMainWindowSize, TheSmallestWindowStillShowsEveryControlOfEveryView)
{
  TMainWindow* M = W();
  const int Width = M->GetWidth(), Height = M->GetHeight();
  const auto Before = ShownPerView();
  ASSERT_FALSE(Before.at("add").empty());
  ASSERT_TRUE(FullyShown(M->b1)) << "Go is not shown in the window as laid out";

  M->SetBounds(M->GetLeft(), M->GetTop(), 200, 150);
  // The window does get lower, but not narrower than its laid-out width, which its panels need.
  EXPECT_LT(M->GetHeight(), Height - 100);
  EXPECT_EQ(M->GetWidth(), Width);
  const auto After = ShownPerView();
  for (const auto& [View, Controls] : Before) {
    const auto& Now = After.count(View) ? After.at(View) : std::vector<TControl*>();
    for (TControl* C : Controls)
      EXPECT_NE(std::find(Now.begin(), Now.end(), C), Now.end())
          << View << ": \"" << C->GetName() << "\" (" << C->GetText() << ") is cut off in the smallest window";
  }
  EXPECT_TRUE(FullyShown(M->b1)) << "Go";
  // The queue keeps a few rows.
  EXPECT_GE(M->StringGrid1->GetHeight(), 90);
}

TEST_F(TMainWindowSize, AGrownWindowGivesTheRoomToTheQueuesAndKeepsTheBarsAtTheEdges)
{
  TMainWindow* M = W();
  const int GridWidth = M->StringGrid1->GetWidth(), GridHeight = M->StringGrid1->GetHeight();
  const int NameWidth = M->StringGrid1->GetColWidths(52);
  const TRect Lower = InWindow(M->addstuff);
  const int PagesHeight = M->skSkinPageControl1->GetHeight(), ListHeight = M->devicelist->GetHeight();
  M->SetBounds(M->GetLeft(), M->GetTop(), M->GetWidth() + 600, M->GetHeight() + 400);

  EXPECT_EQ(M->StringGrid1->GetWidth(), GridWidth + 600);
  EXPECT_EQ(M->StringGrid1->GetHeight(), GridHeight + 400);
  EXPECT_EQ(M->convertgrid->GetHeight(), GridHeight + 400);
  EXPECT_EQ(M->StringGrid1->GetColWidths(52), NameWidth + 600) << "the name column takes the new width";
  // The lower panels keep their size, right under the queue.
  const TRect Now = InWindow(M->addstuff);
  EXPECT_EQ(Now.top, Lower.top + 400);
  EXPECT_EQ(Now.bottom - Now.top, Lower.bottom - Lower.top);
  // The bottom bar and the status bar span the window at its bottom; Go stands at the right.
  const TRect Bar = InWindow(M->Panel3), Status = InWindow(M->skSkinStatusBar2);
  EXPECT_EQ(Bar.right, M->GetClientWidth());
  EXPECT_EQ(Status.bottom, M->GetClientHeight());
  EXPECT_EQ(Bar.bottom, Status.top);
  EXPECT_GT(InWindow(M->b4).right, M->GetClientWidth() - 20);
  EXPECT_TRUE(FullyShown(M->b1));
  // The settings pages and their device list grow with the window as well.
  M->skSkinSpeedButton8Click(M);
  M->skSkinPageControl1->SetActivePageIndex(6);
  EXPECT_EQ(M->skSkinPageControl1->GetHeight(), PagesHeight + 400);
  EXPECT_EQ(M->devicelist->GetHeight(), ListHeight + 400);
  EXPECT_LE(InWindow(M->skSkinPageControl1).bottom, Bar.top);
}

// The status bar reads "CPU:" and then one gauge per processor in the processors' order.
TEST_F(TMainWindowSize, TheStatusBarShowsTheCpuCaptionThenTheGaugesInOrder)
{
  TMainWindow* M = W();
  int Last = M->skSkinStatusPanel1->GetLeft() + M->skSkinStatusPanel1->GetWidth() - 1;
  for (int I = 0;; ++I) {
    auto* Gauge = dynamic_cast<TControl*>(M->skSkinStatusBar2->FindComponent("cpu_" + std::to_string(I)));
    if (!Gauge) break;
    EXPECT_GT(Gauge->GetLeft(), Last) << "cpu_" << I << " stands left of \"CPU:\" or of the gauge before it";
    Last = Gauge->GetLeft();
  }
  EXPECT_LE(Last, M->skSkinStatusBar2->GetClientWidth());
}

}  // namespace

namespace {

class TCpuGauges : public TProgramHomeTest {
protected:
  void SetUp() override
  {
    TProgramHomeTest::SetUp();
    runnertest::EnsureHeadlessDisplay();
  }
  void TearDown() override
  {
    TProgramHomeTest::TearDown();
    SetProcessorCounterFile("/proc/stat");
  }
};

// However many processors there are, the gauges stand side by side at the bar's right end in the
// processors' order, 50 pixels each, with "CPU:" right before them (made one after the other,
// they are aligned once, when all are in).
TEST_F(TCpuGauges, EachProcessorCountGivesAdjacentGaugesInOrderAtTheBarsRightEnd)
{
  for (int Processors : {1, 2, 3, 8, 17}) {
    SCOPED_TRACE(Processors);
    std::string Stat = "cpu  100 0 100 800 0 0 0 0\n";
    for (int I = 0; I < Processors; ++I) Stat += "cpu" + std::to_string(I) + " 100 0 100 800 0 0 0 0\n";
    WriteBytes(Dir + "stat", Stat);
    SetProcessorCounterFile(Dir + "stat");
    ASSERT_TRUE(Start()) << Failure;
    TMainWindow* M = W();
    const int Right = M->skSkinStatusBar2->GetClientWidth();
    const int Gauges = Processors;  // one per processor (the counters add the total as one more)
    int Found = 0;
    for (int I = 0; I < M->skSkinStatusBar2->GetComponentCount(); ++I)
      if (M->skSkinStatusBar2->GetComponent(I)->GetName().rfind("cpu_", 0) == 0) ++Found;
    EXPECT_EQ(Found, Gauges);
    for (int I = 0; I < Gauges; ++I) {
      auto* Gauge = dynamic_cast<TControl*>(M->skSkinStatusBar2->FindComponent("cpu_" + std::to_string(I)));
      ASSERT_NE(Gauge, nullptr) << I;
      EXPECT_EQ(Gauge->GetLeft(), Right - (Gauges - I) * 50) << "cpu_" << I;
      EXPECT_EQ(Gauge->GetWidth(), 50) << "cpu_" << I;
      EXPECT_EQ(Gauge->GetTop(), M->skSkinStatusPanel1->GetTop()) << "cpu_" << I;
      EXPECT_EQ(Gauge->GetHeight(), M->skSkinStatusPanel1->GetHeight()) << "cpu_" << I;
    }
    EXPECT_EQ(M->skSkinStatusPanel1->GetLeft() + M->skSkinStatusPanel1->GetWidth(), Right - Gauges * 50);
    DestroyProgramWindows();
  }
}

}  // namespace
