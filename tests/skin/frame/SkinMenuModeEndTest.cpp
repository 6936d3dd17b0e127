// Keyboard menu mode of a skinned form and what ends it: Alt or F10 lights the menu bar and takes
// the keys; a click anywhere in the window, the window losing the focus or being deactivated
// ends the mode (and closes a menu opened from it), so that the keys reach the controls again.
// A form without a menu raises OnMainMenuEnter on Alt or F10 and never enters the mode.
#include <gtest/gtest.h>

#include "platform/vcl/ExtCtrls.h"
#include "skin/frame/SkinMainMenuBar.h"
#include "tests/skin/frame/SkinFrameTestSupport.h"

namespace {

class TSkinMenuModeEndTest : public TSkinFrameTest {
protected:
  void SetUp() override
  {
    TSkinFrameTest::SetUp();
    Frame = FramedForm(nullptr, 600, 300);
    Form = Frame->OwnerForm();
    Menu = new TMainMenu(Form);
    TMenuItem* file = Add(Menu->GetItems(), "&File");
    Add(file, "&Open");
    Add(Menu->GetItems(), "&Edit");
    Bar = new TskSkinMainMenuBar(Form);
    Bar->SetParent(Form);
    Bar->SetSkinnedForm(Frame);
    Bar->SetMainMenu(Menu);
    Frame->SetMainMenuBar(Bar);
    Form->Show();
    TBitmap b;
    b.SetSize(1, 1);
    Bar->PaintBar(b.GetCanvas());
  }

  TMenuItem* Add(TMenuItem* Parent, const char* Caption)
  {
    auto* item = new TMenuItem(Parent);
    item->SetCaption(Caption);
    Parent->Add(item);
    return item;
  }
  void KeyMenu() { SendMessageA(Form->GetHandle(), WM_SYSCOMMAND, SC_KEYMENU, 0); }

  TskSkinnedForm* Frame = nullptr;
  TForm* Form = nullptr;
  TMainMenu* Menu = nullptr;
  TskSkinMainMenuBar* Bar = nullptr;
};

TEST_F(TSkinMenuModeEndTest, AClickFocusLossOrDeactivationEndsKeyboardMenuMode)
{
  struct TCase {
    const char* Name;
    UINT Msg;
    WPARAM WParam;
    bool OpenMenu;  // Down opened the lit item's menu first
  } const cases[] = {
      {"a click into the window", WM_MOUSEACTIVATE, 0, false},
      {"a click with the menu open", WM_MOUSEACTIVATE, 0, true},
      {"focus lost", WM_KILLFOCUS, 0, false},
      {"deactivated", WM_ACTIVATE, WA_INACTIVE, false},
      {"deactivated with the menu open", WM_ACTIVATE, WA_INACTIVE, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    KeyMenu();
    ASSERT_TRUE(Frame->MainMenuMode);
    ASSERT_TRUE(Bar->MenuActive);
    if (c.OpenMenu) {
      Frame->MenuKey(VK_DOWN);
      ASSERT_TRUE(Frame->GetSkinMenu()->Visible);
    }
    SendMessageA(Form->GetHandle(), c.Msg, c.WParam, 0);
    ProcessPendingMessages();
    EXPECT_FALSE(Frame->GetSkinMenu()->Visible);
    EXPECT_FALSE(Frame->MainMenuMode);
    EXPECT_FALSE(Bar->MenuActive);
    EXPECT_FALSE(Frame->MenuMode());
  }
  // A message that closes no menu leaves the mode alone.
  KeyMenu();
  SendMessageA(Form->GetHandle(), WM_NULL, 0, 0);
  EXPECT_TRUE(Frame->MainMenuMode);
}

// A press anywhere in the application outside the menu bar ends the keyboard mode, also where
// the form's own window sees nothing of it (a control with a window of its own); the keys then
// reach that control. A press on the bar leaves the mode to the bar.
TEST_F(TSkinMenuModeEndTest, APressOnAControlEndsTheModeAndOneOnTheBarDoesNot)
{
  auto* panel = new TPanel(Form);
  panel->SetParent(Form);
  panel->SetBounds(20, 100, 200, 100);
  Pump();
  const auto press = [&](TControl* Control, int X, int Y) {
    const TPoint p = Control->ClientToScreen(Point(X, Y));
    Display()->InjectMouseMove(p.x, p.y);
    Display()->InjectButton(p.x, p.y, 1, true);
    Display()->InjectButton(p.x, p.y, 1, false);
    // Through the application's loop, where a mode's hook sees every message.
    Application->ProcessMessages();
  };
  KeyMenu();
  ASSERT_TRUE(Frame->MainMenuMode);
  press(Bar, Bar->GetWidth() - 3, Bar->GetHeight() / 2);
  EXPECT_TRUE(Frame->MainMenuMode) << "a press on the bar's free end ended the mode";
  press(panel, 50, 50);
  EXPECT_FALSE(Frame->MainMenuMode);
  EXPECT_FALSE(Bar->MenuActive);
  EXPECT_FALSE(Frame->AppHooked()) << "the keys still go to the menu";
}

// Alt or F10 while a skinned popup menu is open closes that menu first: the keys then go to the
// main menu alone and the popup's mode is over (told once).
TEST_F(TSkinMenuModeEndTest, AltWithAPopupOpenClosesItAndEntersTheMode)
{
  auto* popup = new TskSkinPopupMenu(Form);
  Add(popup->GetItems(), "&Copy");
  Add(popup->GetItems(), "&Paste");
  TskSkinMenu* engine = Frame->GetSkinMenu();
  int closed = 0;
  Frame->OnSkinMenuClose = [&](TObject*) { ++closed; };
  popup->Popup(300, 200);
  ASSERT_TRUE(engine->Visible);
  ASSERT_TRUE(Frame->GetMenuOpenFlag());
  KeyMenu();
  Pump();
  EXPECT_FALSE(engine->Visible) << "the popup stays open under the lit bar";
  EXPECT_EQ(1, closed);
  EXPECT_FALSE(Frame->GetMenuOpenFlag());
  EXPECT_TRUE(Frame->MainMenuMode);
  EXPECT_TRUE(Bar->MenuActive);
  // The keys walk the bar: Down opens the lit item's menu, not an entry of the closed popup.
  Frame->MenuKey(VK_DOWN);
  ASSERT_TRUE(engine->Visible);
  ASSERT_NE(nullptr, engine->LastLevel());
  ASSERT_GT(engine->LastLevel()->ItemCount(), 0);
  EXPECT_EQ("&Open", engine->LastLevel()->Item(0)->MenuItem->GetCaption());
  Frame->OnSkinMenuClose = nullptr;
}

TEST_F(TSkinMenuModeEndTest, WithoutAMenuAltOrF10IsToldEachTimeAndNoModeBegins)
{
  TskSkinnedForm* Plain = FramedForm(nullptr, 300, 200);
  int Told = 0;
  Plain->OnMainMenuEnter = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Plain);
    ++Told;
  };
  Plain->OwnerForm()->Show();
  for (int I = 1; I <= 2; ++I) {
    SendMessageA(Plain->OwnerForm()->GetHandle(), WM_SYSCOMMAND, SC_KEYMENU, 0);
    EXPECT_EQ(Told, I);
    EXPECT_FALSE(Plain->MainMenuMode);
  }
}

}  // namespace
