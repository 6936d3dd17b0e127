// The status line's hint on the main window (headless display, the pointer moved as the window
// system reports it): a message too long for the line shows whole as the line's hint, also when
// it comes while the pointer rests on the line and the hint of the message before has come and
// gone; the hint stays up long enough to read such a message. A failed job's reason shows whole
// as its Status cell's hint, which stays up as long by the same rule: a second, then 60 ms a
// character.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <functional>
#include <thread>

#include "app/WindowParts.h"
#include "core/qv_joblist.h"
#include "platform/display/HeadlessDisplay.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/core/RunnerTestSupport.h"

namespace {

class TStatusLineHint : public TProgramHomeTest {
protected:
  void SetUp() override
  {
    TProgramHomeTest::SetUp();
    runnertest::EnsureHeadlessDisplay();
    Display = dynamic_cast<THeadlessDisplay*>(&GetDisplayBackend());
    ASSERT_NE(Display, nullptr);
    ASSERT_TRUE(Start()) << Failure;
    W()->Show();
    Display->InjectFocus(GetDisplayWindow(W()->GetHandle()));
    Application->OnShowHint = [this](String& HintStr, bool&, THintInfo& Info) {
      Hinted.push_back(HintStr);
      HideAfter = Info.HideTimeout;
    };
  }
  void TearDown() override
  {
    Application->OnShowHint = nullptr;
    TProgramHomeTest::TearDown();
  }
  // Pumps until Done, at most 20 s (the hint comes after the application's pause).
  bool PumpUntil(const std::function<bool()>& Done)
  {
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < End) {
      Application->ProcessMessages();
      if (Done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  bool Hints(const String& Text)
  {
    return PumpUntil([&] { return !Hinted.empty() && Hinted.back() == Text; });
  }

  THeadlessDisplay* Display = nullptr;
  std::vector<String> Hinted;
  int HideAfter = 0;
};

TEST_F(TStatusLineHint, AMessageTooLongForTheLineShowsWholeAsItsHintEvenWhenThePointerRestsThere)
{
  TMainWindow* M = W();
  TControl* Line = M->status;
  const String Short = "Scanning...";
  const String Long =
      "Left out of the folder scan: 40 files of 1,024,000 bytes or less (perhaps still being copied); a file added "
      "by name is taken whatever its size";
  M->status->SetCaption(Short);
  const TPoint Over = Line->ClientToScreen(Point(40, Line->GetHeight() / 2));
  Display->InjectMouseMove(Over.x, Over.y);
  ASSERT_TRUE(Hints(Short)) << "no hint over the status line";

  // The long message comes while the pointer rests on the line: the whole message is the hint.
  M->status->SetCaption(Long);
  EXPECT_TRUE(Hints(Long)) << "the hint is \"" << (Hinted.empty() ? String() : Hinted.back()) << "\"";
  EXPECT_EQ(HideAfter, HintReadingTimeMs(Long)) << "the hint goes before the message can be read";
}

TEST(HintReadingTime, ASecondThenSixtyMillisecondsACharacter)
{
  const struct {
    String Text;
    int Ms;
  } Cases[] = {
      {"", 1000},
      {"Failed", 1360},
      {String(250, 'x'), 16000},
      {"\xc3\xa9t\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xac", 1000 + 60 * 7},  // characters, not bytes
  };
  for (const auto& C : Cases) EXPECT_EQ(HintReadingTimeMs(C.Text), C.Ms) << C.Text;

  // A hint given longer by the application keeps its time; a shorter one gets the reading time.
  for (const int Given : {0, 2500, 30000}) {
    THintInfo Info;
    Info.HintStr = String(250, 'x');
    Info.HideTimeout = Given;
    GiveHintTimeToRead(Info);
    EXPECT_EQ(Info.HideTimeout, std::max(Given, 16000)) << Given;
  }
}

TEST_F(TStatusLineHint, AFailedJobsWholeReasonStaysUpLongEnoughToRead)
{
  TMainWindow* M = W();
  TskSkinStringGrid* Jobs = M->convertgrid;
  String Path = "/media/card/";
  for (int I = 0; I < 20; ++I) Path += "holiday-" + std::to_string(2000 + I) + "/";
  const String Reason = "Failed: the tool ended with code 1: quelvo3 tool adapter: cannot write " + Path +
                        "Short clip.avi: No space left on device";
  ASSERT_GE(Reason.size(), 250u);
  Jobs->SetRowCount(2);
  Jobs->SetCells(jcStatus, 1, Reason);
  M->g2->BringToFront();
  const TRect Cell = Jobs->CellRect(jcStatus, 1);
  const TPoint Over = Jobs->ClientToScreen(Point((Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2));
  Display->InjectMouseMove(Over.x, Over.y);
  ASSERT_TRUE(Hints(Reason)) << "no hint over the job's status";
  EXPECT_EQ(HideAfter, HintReadingTimeMs(Reason)) << "the reason goes before it can be read";
}

}  // namespace
