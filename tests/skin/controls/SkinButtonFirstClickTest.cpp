// A press and release that reach a skinned button nobody hovered (a quick user, a touch screen, a
// tablet, a remote desktop; no motion before them) click it the first time, push buttons and
// speed buttons alike, whatever the pointer did before and also when the program is too busy to
// take the events one by one (all of them queued before the first is handled).
#include <gtest/gtest.h>

#include <functional>

#include "skin/controls/SkinButton.h"
#include "skin/controls/SkinPanel.h"
#include "skin/controls/SkinSpeedButton.h"
#include "tests/skin/support/SkinTestSupport.h"

namespace {

class SkinButtonFirstClick : public TSkinPointerTest {
protected:
  // The pointer's path before the click, and whether the program handles each event at once.
  struct TCase {
    const char* Name;
    std::function<void()> Before;
    bool Busy;
  };

  // Clicks the centre of Target as the cases say; how many clicks it saw.
  int ClickAfter(TControl* Target, const TCase& C)
  {
    Clicks = 0;
    C.Before();
    const TPoint P = Screen(Target, Target->GetWidth() / 2, Target->GetHeight() / 2);
    Display()->InjectButton(P.x, P.y, 1, true);
    if (!C.Busy) Pump();
    Display()->InjectButton(P.x, P.y, 1, false);
    Pump();
    return Clicks;
  }

  // A push button on the form and a speed button on a panel below it, both counting clicks.
  void MakeButtons()
  {
    Panel = new TskSkinPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(0, 150, 400, 100);
    Push = new TskSkinButton(Form);
    Push->SetParent(Form);
    Push->SetBounds(20, 20, 80, 25);
    Push->OnClick = [this](TObject*) { ++Clicks; };
    Speed = new TskSkinSpeedButton(Form);
    Speed->SetParent(Panel);
    Speed->SetBounds(20, 20, 80, 25);
    Speed->OnClick = [this](TObject*) { ++Clicks; };
  }
  TskSkinPanel* Panel = nullptr;
  TskSkinButton* Push = nullptr;
  TskSkinSpeedButton* Speed = nullptr;
  int Clicks = 0;
};

TEST_F(SkinButtonFirstClick, APressAndReleaseWithoutMotionClick)
{
  MakeButtons();
  auto* Other = new TskSkinButton(Form);
  Other->SetParent(Form);
  Other->SetBounds(120, 20, 80, 25);
  auto* OtherSpeed = new TskSkinSpeedButton(Form);
  OtherSpeed->SetParent(Panel);
  OtherSpeed->SetBounds(120, 20, 80, 25);
  Form->Show();
  Pump();
  TControl* Target = nullptr;
  const TCase Cases[] = {
      {"no pointer before", [] {}, false},
      {"over another push button", [&] { Move(Other, 5, 5); }, false},
      {"over another speed button", [&] { Move(OtherSpeed, 5, 5); }, false},
      {"over the panel", [&] { Move(Panel, 300, 80); }, false},
      {"out of the window", [&] { Move(Form, -50, -50); }, false},
      {"on the button earlier, then out of the window",
       [&] {
         Move(Target, 5, 5);
         Move(Form, -50, -50);
       },
       false},
      {"busy: over another push button", [&] { Move(Other, 5, 5); }, true},
      {"busy: over another speed button", [&] { Move(OtherSpeed, 5, 5); }, true},
      {"busy: a move queued with the click",
       [&] {
         const TPoint P = Screen(OtherSpeed, 5, 5);
         Display()->InjectMouseMove(P.x, P.y);
       },
       true},
  };
  for (TControl* T : {static_cast<TControl*>(Push), static_cast<TControl*>(Speed)}) {
    Target = T;
    for (const TCase& C : Cases) {
      EXPECT_EQ(ClickAfter(T, C), 1) << (T == Push ? "push button, " : "speed button, ") << C.Name;
      Move(Form, -50, -50);
    }
  }
}

// The hover state may go stale between a press and its release: a leave for a window that came
// up and went away under the resting pointer, or the button switched off and on by a run. A
// release on the button still clicks it; a release off the button never does.
TEST_F(SkinButtonFirstClick, TheReleaseOnTheButtonClicksWhateverTheHoverStateSays)
{
  MakeButtons();
  Form->Show();
  Pump();
  struct TCase {
    const char* Name;
    bool StrayLeave;
    bool ReleaseOff;
    int Want;
  };
  const TCase Cases[] = {
      {"a stray leave, released on the button", true, false, 1},
      {"no leave, released on the button", false, false, 1},
      {"dragged off and released there", false, true, 0},
      {"a stray leave, then dragged off and released there", true, true, 0},
  };
  for (TControl* T : {static_cast<TControl*>(Push), static_cast<TControl*>(Speed)}) {
    for (const TCase& C : Cases) {
      Clicks = 0;
      Move(T, 10, 10);
      Down(T, 10, 10);
      if (C.StrayLeave) T->Perform(CM_MOUSELEAVE, 0, 0);
      if (C.ReleaseOff) {
        Move(Form, 380, 120);
        Up(Form, 380, 120);
      } else {
        Up(T, 10, 10);
      }
      EXPECT_EQ(Clicks, C.Want) << (T == Push ? "push button, " : "speed button, ") << C.Name;
      Move(Form, -50, -50);
    }
  }
}

}  // namespace
