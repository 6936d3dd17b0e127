// Skinned menus on a real X server (a private Xvfb, in a child process with its own display
// backend): a level is a separate override-redirect window that holds the pointer grab, a click
// on an entry chooses it, and a click outside the menu closes it; the command of a chosen entry
// runs with the screen already showing the form where the menu was, also while it waits in a box.
#include "platform/display/X11Display.h"
#include "platform/rtl/Convert.h"
#include "platform/vcl/Timer.h"
#include "skin/input/SkinMenu.h"
#include "tests/support/X11Fixture.h"

#include <gtest/gtest.h>

namespace {

struct TX11Run {
  TDisplayBackend* Backend = nullptr;
  TForm* Form = nullptr;
  TskSkinMenuHost* Host = nullptr;
  TskSkinPopupMenu* Menu = nullptr;
  std::vector<String> Log;

  void Pump(int N = 20) { PumpDisplay(Backend, N); }
};

void GrabAndCloseOnAClickOutside(TDisplayBackend* Display, TX11Probe& x)
{
  TX11Run run;
  run.Backend = Display;
  ASSERT_TRUE(x.Connected());

  run.Form = new TForm(nullptr);
  run.Form->SetBorderStyle(bsNone);
  run.Form->SetBounds(0, 0, 400, 300);
  run.Host = new TskSkinMenuHost(run.Form);
  run.Menu = new TskSkinPopupMenu(run.Form);
  for (const char* caption : {"First", "Second", "Third"}) {
    auto* item = new TMenuItem(run.Menu);
    item->SetCaption(caption);
    item->OnClick = [&run, caption](TObject*) { run.Log.push_back(String("click ") + caption); };
    run.Menu->GetItems()->Add(item);
  }
  run.Form->Show();
  run.Pump();

  // Opened: a window of its own, override-redirect, holding the pointer.
  run.Menu->Popup(50, 40);
  run.Pump();
  TskSkinMenu* manager = run.Host->GetSkinMenu();
  ASSERT_EQ(1, manager->LevelCount());
  TskSkinPopupWindow* level = manager->LastLevel();
  const std::uint64_t xid = run.Backend->NativeId(GetDisplayWindow(level->GetHandle()));
  ASSERT_NE(0u, xid);
  EXPECT_NE(run.Backend->NativeId(GetDisplayWindow(run.Form->GetHandle())), xid);
  EXPECT_TRUE(x.OverrideRedirect(xid));
  EXPECT_TRUE(x.Viewable(xid));
  EXPECT_TRUE(x.PointerGrabbedElsewhere()) << "the menu holds the pointer";

  // A click on the second entry chooses it.
  const TRect second = level->Item(1)->ObjectRect;
  x.MoveTo(level->GetLeft() + second.left + 20, level->GetTop() + second.top + 5);
  run.Pump(20);
  x.Click(1);
  run.Pump(20);
  EXPECT_EQ((std::vector<String>{"click Second"}), run.Log);
  EXPECT_FALSE(manager->Visible);
  EXPECT_EQ(0, manager->PendingFreeCount());

  // Opened again, a click outside closes it and lets the pointer go.
  run.Menu->Popup(50, 40);
  run.Pump();
  ASSERT_EQ(1, manager->LevelCount());
  x.MoveTo(350, 250);
  x.Click(1);
  run.Pump(20);
  EXPECT_FALSE(manager->Visible);
  EXPECT_EQ(0, manager->LevelCount());
  EXPECT_EQ(1u, run.Log.size()) << "nothing chosen";
  EXPECT_FALSE(x.PointerGrabbedElsewhere()) << "the grab went with the menu";
  delete run.Form;
  Application->ProcessMessages();
}

// A form in one colour; an entry whose command reads the screen where it was clicked, then opens
// a modal box beside the menu's place and reads the screen again while the box waits.
void CommandSeesTheFormWhereTheMenuWas(TDisplayBackend* Display, TX11Probe& x)
{
  ASSERT_TRUE(x.Connected());
  auto* form = new TForm(nullptr);
  form->SetBorderStyle(bsNone);
  form->SetColor(clRed);
  form->SetBounds(0, 0, 400, 300);
  auto* host = new TskSkinMenuHost(form);
  auto* menu = new TskSkinPopupMenu(form);
  POINT spot{};
  std::uint32_t atCommand = 0, inBox = 0, menuThere = 0;
  bool viewableAtCommand = true;
  std::uint64_t levelXid = 0;
  for (const char* caption : {"Reset Profile", "Rename Profile"}) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    menu->GetItems()->Add(item);
  }
  menu->GetItems()->GetItem(1)->OnClick = [&](TObject*) {
    viewableAtCommand = x.Viewable(levelXid);
    EXPECT_TRUE(x.ScreenPixel(spot.x, spot.y, atCommand));
    auto* box = new TForm(nullptr);
    box->SetBorderStyle(bsDialog);
    box->SetBounds(220, 180, 160, 100);
    auto* closer = new TTimer(box);
    closer->SetInterval(300);
    closer->SetOnTimer([&, box](TObject*) {
      Display->Flush();
      x.ScreenPixel(spot.x, spot.y, inBox);
      box->SetModalResult(mrCancel);
    });
    box->ShowModal();
    delete box;
  };
  form->Show();
  PumpDisplay(Display, 20);

  menu->Popup(50, 40);
  PumpDisplay(Display, 20);
  TskSkinMenu* manager = host->GetSkinMenu();
  ASSERT_EQ(1, manager->LevelCount());
  TskSkinPopupWindow* level = manager->LastLevel();
  levelXid = Display->NativeId(GetDisplayWindow(level->GetHandle()));
  const TRect r = level->Item(1)->ObjectRect;
  spot = {level->GetLeft() + r.left + 20, level->GetTop() + (r.top + r.bottom) / 2};
  x.MoveTo(spot.x, spot.y);
  PumpDisplay(Display, 20);
  ASSERT_TRUE(x.ScreenPixel(spot.x, spot.y, menuThere));
  ASSERT_NE(0xFF0000u, menuThere) << "the menu does not show over the form: the test sees nothing";
  x.Click(1);
  ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return inBox != 0; })) << "the command did not run";
  EXPECT_FALSE(viewableAtCommand) << "the menu's window is still mapped when the command runs";
  EXPECT_EQ(0xFF0000u, atCommand) << "the screen still shows the menu when the command runs";
  EXPECT_EQ(0xFF0000u, inBox) << "the menu's picture stays under the box";
  delete form;
  Application->ProcessMessages();
}

class SkinMenuX11 : public TX11Fixture {};

TEST_F(SkinMenuX11, AChosenCommandFindsTheFormOnTheScreenWhereTheMenuWasAlsoUnderItsBox)
{
  RunOnServer(
      "QV_SKIN_MENU_X11_UNDER",
      [&](const char*, TDisplayBackend* Display) { CommandSeesTheFormWhereTheMenuWas(Display, Probe()); }, false);
}

TEST_F(SkinMenuX11, ALevelIsAnOverrideRedirectWindowThatGrabsThePointerAndClosesOnAClickOutside)
{
  RunOnServer(
      "QV_SKIN_MENU_X11_GRAB",
      [&](const char*, TDisplayBackend* Display) { GrabAndCloseOnAClickOutside(Display, Probe()); }, false);
}

} // namespace
