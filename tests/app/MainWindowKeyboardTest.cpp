// The main window used by keyboard and pointer as a user uses it (headless display, input injected
// as the window system delivers it): Tab walks through the buttons and check boxes up to Go, and
// Space presses the one that has the focus; the source queue's context menu opens on a right
// click, on Shift+F10 and on the Menu key, with "Manual Destination Entry" in it; the menu bar
// switches menus as the pointer moves along its titles.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <set>
#include <vector>

#include "app/OptionPages.h"
#include "app/QueueEditPanel.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/rtl/StrUtils.h"
#include "skin/frame/SkinMainMenuBar.h"
#include "skin/frame/SkinMenuBarObjects.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/input/SkinEdit.h"
#include "skin/input/SkinMenu.h"
#include "skin/input/SkinMenuItem.h"
#include "skin/input/SkinPopupWindow.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/core/RunnerTestSupport.h"

namespace {

class TMainWindowKeyboard : public TProgramHomeTest {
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
    Pump();
  }
  void TearDown() override
  {
    if (TskSkinnedForm* F = GetSkinnedForm(W())) F->GetSkinMenu()->CloseMenu();
    TProgramHomeTest::TearDown();
  }
  void Pump()
  {
    for (int I = 0; I < 5; ++I) Application->ProcessMessages();
  }
  void Key(unsigned Vk)
  {
    Display->InjectKey(Vk, true);
    Display->InjectKey(Vk, false);
    Pump();
  }
  // The captions of the open context menu's first level (empty when no menu is open).
  std::set<String> OpenMenu()
  {
    std::set<String> Captions;
    TskSkinPopupWindow* Level = GetSkinnedForm(W())->GetSkinMenu()->LastLevel();
    if (!Level || !Level->GetVisible()) return Captions;
    for (int I = 0; I < Level->ItemCount(); ++I) Captions.insert(Level->Item(I)->MenuItem->GetCaption());
    return Captions;
  }

  THeadlessDisplay* Display = nullptr;
};

TEST_F(TMainWindowKeyboard, TabReachesTheButtonsAndCheckBoxesAndSpacePressesGo)
{
  TMainWindow* M = W();
  M->b1->SetVisible(true);  // Go shows once the queue holds something to convert
  int Pressed = 0;
  M->b1->OnClick = [&](TObject*) { ++Pressed; };
  M->QueueEdit->modify->BringToFront();
  M->StringGrid1->SetFocus();
  Pump();
  std::set<TWinControl*> Reached;
  for (int I = 0; I < 200 && !M->b1->Focused(); ++I) {
    Key(VK_TAB);
    if (TWinControl* A = M->GetActiveControl()) Reached.insert(A);
  }
  ASSERT_TRUE(M->b1->Focused()) << "Tab never reached Go (" << Reached.size() << " controls reached)";
  EXPECT_TRUE(Reached.count(M->QueueEdit->checkbox3)) << "Tab passed the editing panel's check box by";
  Key(VK_SPACE);
  EXPECT_EQ(Pressed, 1) << "Space on the focused Go did not press it";
  // A check box reached by Tab toggles with Space.
  M->QueueEdit->checkbox3->SetFocus();
  Pump();
  const bool Was = M->QueueEdit->checkbox3->GetChecked();
  Key(VK_SPACE);
  EXPECT_NE(M->QueueEdit->checkbox3->GetChecked(), Was);
}

// Tab stops only where the user can see: with the editing panel, the add panel or the device
// panel in front, every control Tab gives the focus to is the window at its own middle (no panel
// lies over it), and its picture changes with the focus. Digits typed into the device panel
// behind the editing panel therefore change nothing.
TEST_F(TMainWindowKeyboard, TabStopsOnlyAtControlsThatShowAndEachShowsItsFocus)
{
  TMainWindow* M = W();
  const struct {
    const char* Name;
    TControl* Front;
  } Fronts[] = {{"editing panel", M->QueueEdit->modify}, {"add panel", M->addstuff}, {"device panel", M->Panel18}};
  auto Grab = [&](std::vector<std::uint32_t>& Pixels) {
    int Wd = 0, Ht = 0;
    M->Repaint();
    Pump();
    EXPECT_TRUE(Display->ReadPixels(GetDisplayWindow(M->GetHandle()), Pixels, Wd, Ht));
    return Wd;
  };
  const String Video = M->dq->GetCells(2, 1);
  for (const auto& F : Fronts) {
    SCOPED_TRACE(F.Name);
    F.Front->BringToFront();
    M->StringGrid1->SetFocus();
    Pump();
    std::vector<TWinControl*> Stops;
    std::vector<std::uint32_t> Before, After;
    int Wd = Grab(Before);
    for (int I = 0; I < 300; ++I) {
      TWinControl* Was = M->GetActiveControl();
      Key(VK_TAB);
      TWinControl* A = M->GetActiveControl();
      if (!A || A == M->StringGrid1 || std::find(Stops.begin(), Stops.end(), A) != Stops.end()) break;
      Stops.push_back(A);
      Grab(After);
      // The focused control is what lies at its own middle on the screen.
      const TPoint Mid = A->ClientToScreen(Point(A->GetWidth() / 2, A->GetHeight() / 2));
      HWND Top = WindowFromPoint(POINT{Mid.x, Mid.y});
      EXPECT_TRUE(Top == A->GetHandle() || IsChild(A->GetHandle(), Top))
          << A->GetName() << " took the focus behind another control";
      // Its picture changed with the focus (the previous stop's too, which lost it).
      for (TWinControl* C : {A, Was}) {
        if (!C || C == M->StringGrid1) continue;
        const TPoint S = C->ClientToScreen(Point(0, 0));
        const int L = S.x - M->GetLeft(), T = S.y - M->GetTop();
        int Changed = 0;
        for (int Y = std::max(T, 0); Y < T + C->GetHeight(); ++Y)
          for (int X = std::max(L, 0); X < L + C->GetWidth() && X < Wd; ++X) {
            const std::size_t K = static_cast<std::size_t>(Y) * static_cast<std::size_t>(Wd) + static_cast<std::size_t>(X);
            if (K < Before.size() && K < After.size() && Before[K] != After[K]) ++Changed;
          }
        EXPECT_GT(Changed, 0) << C->GetName() << " looks the same with and without the focus";
      }
      Before.swap(After);
    }
    EXPECT_FALSE(Stops.empty());
    // Digits typed at every stop leave the device's rates alone unless the device panel shows.
    if (F.Front != M->Panel18) {
      for (TWinControl* C : Stops) {
        C->SetFocus();
        Pump();
        Key('9');
      }
      EXPECT_EQ(M->dq->GetCells(2, 1), Video) << "a key typed at an unseen control changed the video rate";
    }
  }
}

TEST_F(TMainWindowKeyboard, TheQueuesContextMenuOpensByMouseShiftF10AndTheMenuKey)
{
  TMainWindow* M = W();
  TskSkinStringGrid* G = M->StringGrid1;
  struct TWay {
    const char* Name;
    std::function<void()> Open;
  } Ways[] = {
      {"right click",
       [&] {
         const TPoint P = G->ClientToScreen(Point(G->GetWidth() / 2, G->GetHeight() / 2));
         Display->InjectButton(P.x, P.y, 3, true);
         Display->InjectButton(P.x, P.y, 3, false);
         Pump();
       }},
      {"Shift+F10",
       [&] {
         G->SetFocus();
         Display->InjectKey(VK_SHIFT, true);
         Key(VK_F10);
         Display->InjectKey(VK_SHIFT, false);
         Pump();
       }},
      {"Menu key",
       [&] {
         G->SetFocus();
         Key(VK_APPS);
       }},
  };
  for (const TWay& Way : Ways) {
    ASSERT_TRUE(OpenMenu().empty()) << Way.Name;
    Way.Open();
    const std::set<String> Menu = OpenMenu();
    EXPECT_TRUE(Menu.count("Manual Destination Entry")) << Way.Name << " opened no context menu";
    EXPECT_TRUE(Menu.count("Remove from queue")) << Way.Name;
    Key(VK_ESCAPE);
    EXPECT_TRUE(OpenMenu().empty()) << "Escape did not close the menu opened by " << Way.Name;
  }
}

// With a menu of the menu bar open, the pointer resting on another title opens that title's menu
// instead (as menu bars do); after Escape closed the menu, the next click on a title opens it.
TEST_F(TMainWindowKeyboard, HoveringAnotherTitleWhileAMenuIsOpenSwitchesMenus)
{
  TskSkinMainMenuBar* Bar = W()->Options->MenuBar;
  auto Centre = [&](const char* Caption) {
    for (TskMenuBarObject* O : Bar->Objects())
      if (auto* Item = dynamic_cast<TskSkinMainMenuBarItem*>(O); Item && Item->MenuItem &&
                                                                 Item->MenuItem->GetCaption() == Caption) {
        const TRect R = O->ObjectBounds;
        return Bar->ClientToScreen(Point((R.left + R.right) / 2, (R.top + R.bottom) / 2));
      }
    ADD_FAILURE() << "no title " << Caption;
    return Point(0, 0);
  };
  auto Wait = [&](const char* Entry) {
    for (int I = 0; I < 300 && !OpenMenu().count(Entry); ++I) {
      Pump();
      usleep(10000);
    }
    return OpenMenu().count(Entry) > 0;
  };
  auto Click = [&](TPoint P) {
    Display->InjectButton(P.x, P.y, 1, true);
    Display->InjectButton(P.x, P.y, 1, false);
    Pump();
  };
  Click(Centre("File"));
  ASSERT_TRUE(Wait("Save state")) << "a click on File opened no menu";
  const TPoint Edit = Centre("Edit");
  Display->InjectMouseMove(Edit.x, Edit.y);
  EXPECT_TRUE(Wait("Clear Queue")) << "resting on Edit did not switch to its menu";
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  ASSERT_TRUE(OpenMenu().empty());
  Click(Centre("Add"));
  EXPECT_TRUE(Wait("Add folder(s)")) << "the click after Escape opened no menu";
}

}  // namespace

// F10 puts the menu bar in keyboard mode; a click into an edit ends that mode, and what is typed
// then goes into the edit (not to the menu bar, whose mode would swallow it until Escape).
TEST_F(TMainWindowKeyboard, AClickAfterF10EndsTheMenuModeAndTheTypedTextArrives)
{
  TMainWindow* M = W();
  M->QueueEdit->modify->BringToFront();
  TskSkinEdit* E = M->QueueEdit->skSkinEdit1;
  E->SetText("");
  M->StringGrid1->SetFocus();
  Pump();
  Key(VK_F10);
  TskSkinnedForm* F = GetSkinnedForm(M);
  ASSERT_NE(F, nullptr);
  EXPECT_TRUE(F->MainMenuMode) << "F10 did not enter the menu bar's keyboard mode";
  const TPoint P = E->ClientToScreen(Point(E->GetWidth() / 2, E->GetHeight() / 2));
  Display->InjectButton(P.x, P.y, 1, true);
  Display->InjectButton(P.x, P.y, 1, false);
  Pump();
  EXPECT_FALSE(F->MainMenuMode) << "the click did not end the menu mode";
  EXPECT_TRUE(E->Focused()) << "the click did not focus the edit";
  for (unsigned C : {'X', 'Y', 'Z'}) Key(C);
  EXPECT_EQ(LowerCase(E->GetText()), "xyz");
}
