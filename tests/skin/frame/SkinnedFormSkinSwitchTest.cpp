// A skinned form taking another skin or switching its frame skinning off and on: the tray icon's
// menu follows the skin, a maximised form is switched out of sight and comes back maximised, and
// a form shown with a menu of its own leaves that menu to the frame.
#include <gtest/gtest.h>

#include "tests/skin/frame/SkinFrameTestSupport.h"

namespace {

class TSkinSwitchTest : public TSkinFrameTest {};

// The tray icon's menu shows in the skin the frame has now, not in the first one it saw.
TEST_F(TSkinSwitchTest, TheTrayMenuTakesEachSkinTheFrameIsGiven)
{
  TskSkinData* first = FrameSkin();
  TskSkinData* second = FrameSkin();
  TskSkinnedForm* frame = FramedForm(first);
  frame->OwnerForm()->Show();
  Pump();
  TskSkinPopupMenu* tray = frame->GetTrayMenu();
  TskSkinMenu* engine = frame->GetSkinMenu();
  ASSERT_NE(nullptr, engine);
  for (TskSkinData* skin : {first, second, first}) {
    frame->SetSkinData(skin);
    EXPECT_EQ(skin, tray->GetSkinData());
    tray->Popup(300, 300);
    ASSERT_TRUE(engine->Visible);
    EXPECT_EQ(skin, engine->SkinData) << "the tray menu opened in another skin";
    engine->CloseMenu();
    Pump();
  }
  frame->SetSkinData(nullptr);
  EXPECT_EQ(nullptr, tray->GetSkinData());
}

// Switching the frame skinning of a maximised form restores it for the switch and maximises it
// again: a visible form is hidden before its size changes and shown once it is maximised again,
// so no in-between size is ever on the screen. A hidden form stays hidden.
TEST_F(TSkinSwitchTest, AMaximisedFormIsSwitchedOutOfSightAndComesBackMaximised)
{
  TskSkinData* skin = FrameSkin();
  struct TCase {
    const char* Name;
    bool Visible;
  } const cases[] = {{"visible", true}, {"hidden", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    skin->SetSkinnableForm(true);
    TskSkinnedForm* frame = FramedForm(skin);
    TForm* form = frame->OwnerForm();
    form->Show();
    Pump();
    frame->SetSkinWindowState(wsMaximized);
    if (!c.Visible)
      form->Hide();
    Pump();
    const TRect normal = Rect(100, 100, 500, 400);
    std::vector<String> log;
    form->OnHide = [&](TObject*) { log.push_back("hide"); };
    form->OnShow = [&](TObject*) { log.push_back("show"); };
    form->OnResize = [&](TObject*) {
      log.push_back(String(IsWindowVisible(form->GetHandle()) ? "visible " : "hidden ") +
                    (form->GetBoundsRect() == normal ? "normal" : "other"));
    };
    // Off: the form takes its own frame, maximised by the window system; on: the skinned
    // frame's maximised state again.
    for (bool skinnable : {false, true}) {
      SCOPED_TRACE(skinnable ? "switched on" : "switched off");
      log.clear();
      skin->SetSkinnableForm(skinnable);
      Pump();
      EXPECT_EQ(skinnable, frame->GetFormSkinnable());
      EXPECT_EQ(c.Visible, form->GetVisible());
      EXPECT_EQ(c.Visible, IsWindowVisible(form->GetHandle()) != FALSE);
      // The restored size never shows on the screen.
      if (!skinnable) {
        EXPECT_NE(std::find(log.begin(), log.end(), String("hidden normal")), log.end())
            << "the form was not restored for the switch";
      }
      EXPECT_EQ(std::find(log.begin(), log.end(), String("visible normal")), log.end())
          << "the restored size showed on the screen";
      if (!c.Visible) {
        EXPECT_EQ(std::count(log.begin(), log.end(), "show"), 0);
        continue;
      }
      ASSERT_FALSE(log.empty());
      EXPECT_EQ("hide", log.front());
      EXPECT_EQ(1, std::count(log.begin(), log.end(), "show"));
      if (skinnable)
        EXPECT_EQ(wsMaximized, frame->GetSkinWindowState());
      else
        EXPECT_EQ(wsMaximized, form->GetWindowState());
    }
    form->OnHide = nullptr;
    form->OnShow = nullptr;
    form->OnResize = nullptr;
  }
}

// Shown, a skinnable form gives up a menu of its own (the frame shows the main menu); a form that
// keeps its ordinary frame keeps its menu.
TEST_F(TSkinSwitchTest, AShownSkinnableFormLeavesItsMenuToTheFrame)
{
  for (bool skinnable : {true, false}) {
    SCOPED_TRACE(skinnable ? "skinnable" : "not skinnable");
    TskSkinData* skin = FrameSkin();
    skin->SetSkinnableForm(skinnable);
    TskSkinnedForm* frame = FramedForm(skin);
    TForm* form = frame->OwnerForm();
    auto* menu = new TMainMenu(form);
    form->SetMenu(menu);
    frame->SetMainMenu(menu);
    form->Show();
    Pump();
    EXPECT_EQ(skinnable ? nullptr : menu, form->GetMenu());
    EXPECT_EQ(menu, frame->GetMainMenu());
  }
}

} // namespace
