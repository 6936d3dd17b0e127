// The status line's hint on the main window (headless display, the pointer moved as the window
// system reports it): a message too long for the line shows whole as the line's hint, also when
// it comes while the pointer rests on the line and the hint of the message before has come and
// gone; the hint stays up long enough to read such a message.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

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
  EXPECT_GE(HideAfter, 60 * static_cast<int>(Long.size())) << "the hint goes before the message can be read";
}

}  // namespace
