// Keyboard menu mode of a skinned form and what ends it: Alt or F10 lights the menu bar and takes
// the keys; a click anywhere in the window, the window losing the focus or being deactivated
// ends the mode (and closes a menu opened from it), so that the keys reach the controls again.
// A form without a menu raises OnMainMenuEnter on Alt or F10 and never enters the mode.
#include <gtest/gtest.h>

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
