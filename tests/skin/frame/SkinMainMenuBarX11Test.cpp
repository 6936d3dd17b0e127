// The skinned menu bar of a framed form on a private Xvfb, driven through XTest: a click opens a
// menu and a click on its entry runs the command; Alt, the arrows, Escape, Down and Enter walk,
// open, close and choose by keyboard; a click on the mark of a narrow bar lists exactly the items
// that did not fit. The bars (an open menu, the mark, the MDI buttons) and the MDI tabs bar in
// both built-in skins join the gallery as PNG screenshots.
#include <unistd.h>

#include <memory>

#include "platform/rtl/Files.h"
#include "skin/frame/SkinMDITabsBar.h"
#include "skin/frame/SkinMainMenuBar.h"
#include "skin/input/SkinMenuItem.h"
#include "tests/skin/frame/SkinFrameX11Support.h"
#include "tests/skin/support/ScreenAreaPng.h"
#include "tests/support/X11Fixture.h"

namespace {

constexpr unsigned long KsAltL = 0xffe9, KsLeft = 0xff51, KsRight = 0xff53;

struct TBarWindow {
  TFramedWindow W;
  TMainMenu* Menu;
  TskSkinMainMenuBar* Bar;
  int Opened = 0;
  int Saved = 0;
  int Helped = 0;

  TBarWindow(TDisplayBackend* Display, TBuiltinSkin Skin, int Width = 400) : W(Display, &Skin, 100, 100, Width, 300)
  {
    Menu = new TMainMenu(W.Form);
    TMenuItem* root = Menu->GetItems();
    TMenuItem* file = Add(root, "&File");
    Add(file, "&Open")->OnClick = [this](TObject*) { ++Opened; };
    Add(file, "&Save")->OnClick = [this](TObject*) { ++Saved; };
    Add(file, "-");
    Add(file, "E&xit");
    Add(Add(root, "&Edit"), "Cu&t");
    Add(Add(root, "&View"), "&Queue");
    Add(Add(root, "&Tools"), "&Options");
    Add(Add(root, "&Help"), "&About")->OnClick = [this](TObject*) { ++Helped; };
    Bar = new TskSkinMainMenuBar(W.Form);
    Bar->SetParent(W.Form);
    Bar->SetSkinData(BuiltinSkinData(W.Holder, Skin));
    Bar->SetSkinnedForm(W.Frame);
    Bar->SetMainMenu(Menu);
    W.Frame->SetMainMenuBar(Bar);
  }
  static TMenuItem* Add(TMenuItem* Parent, const char* Caption)
  {
    auto* item = new TMenuItem(Parent);
    item->SetCaption(Caption);
    Parent->Add(item);
    return item;
  }
  TPoint ItemCentre(int I) const
  {
    const TRect& r = Bar->Objects().at(I)->ObjectBounds;
    return Bar->ClientToScreen(TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  void Click(TX11Probe& X, TPoint P)
  {
    W.Play([&] {
      X.MoveTo(P.x, P.y);
      usleep(80000);
      X.Click(1);
      usleep(150000);
    });
  }
  void Key(TX11Probe& X, unsigned long Key)
  {
    W.Play([&] {
      X.KeyTap(Key);
      usleep(150000);
    });
  }
  void Show(TX11Probe& X)
  {
    W.Form->Show();
    ASSERT_TRUE(PumpDisplayUntil(W.Display, [&] { return X.Viewable(W.Xid()); }));
    W.Pump(20);
  }
  // The captions of the open menu's last level.
  std::vector<String> OpenEntries() const
  {
    std::vector<String> captions;
    TskSkinPopupWindow* level = W.Frame->GetSkinMenu()->LastLevel();
    for (int i = 0; level && i < level->ItemCount(); ++i)
      captions.push_back(level->Item(i)->MenuItem->GetCaption());
    return captions;
  }
  // The item lit on the bar (hot or open), -1 none, -2 more than one.
  int Lit() const
  {
    int lit = -1;
    for (size_t i = 0; i < Bar->Objects().size(); ++i)
      if (Bar->Objects()[i]->Hot || Bar->Objects()[i]->Pressed)
        lit = lit == -1 ? static_cast<int>(i) : -2;
    return lit;
  }
};

void OpensByMouseAndKeyboard(TDisplayBackend* Display, TX11Probe& X)
{
  TBarWindow b(Display, TBuiltinSkin::bsFrame);
  b.Show(X);
  TskSkinMenu* engine = b.W.Frame->GetSkinMenu();

  b.Click(X, b.ItemCentre(0));
  ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return engine->Visible; }));
  TskSkinPopupWindow* level = engine->LastLevel();
  ASSERT_NE(nullptr, level);
  const TRect r = level->Item(1)->ObjectRect; // "&Save"
  b.Click(X, TPoint{level->GetLeft() + (r.left + r.right) / 2, level->GetTop() + (r.top + r.bottom) / 2});
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return b.Saved == 1; }));
  EXPECT_FALSE(engine->Visible);
  EXPECT_FALSE(b.W.Frame->MainMenuMode);

  // The pointer out of the way of the menus the keys open.
  b.W.Play([&] {
    X.MoveTo(b.W.Bounds().right - 20, b.W.Bounds().bottom - 20);
    usleep(80000);
  });
  // Alt lights the first item, the arrows walk the bar, Down opens, Escape closes the menu and
  // then leaves the mode.
  struct TStep {
    const char* Name;
    unsigned long Key;
    int Lit;   // the item lit afterwards, -1 none
    bool Open; // a menu is shown
    bool Mode; // the keys still go to the menu
  } const steps[] = {
      {"Alt", KsAltL, 0, false, true},          {"Right", KsRight, 1, false, true},
      {"Left", KsLeft, 0, false, true},         {"Left wraps", KsLeft, 4, false, true},
      {"Down opens", KsDown, 4, true, true},    {"Right moves the open menu", KsRight, 0, true, true},
      {"Escape closes the menu", KsEscape, 0, false, true}, {"Escape leaves", KsEscape, -1, false, false},
  };
  for (const TStep& s : steps) {
    b.Key(X, s.Key);
    EXPECT_TRUE(PumpDisplayUntil(Display, [&] {
      return b.Lit() == s.Lit && engine->Visible == s.Open && b.W.Frame->MainMenuMode == s.Mode;
    })) << s.Name << ": lit " << b.Lit() << ", open " << engine->Visible << ", mode " << b.W.Frame->MainMenuMode;
  }

  // Alt, Down opens File with its first entry selected, Enter runs it.
  for (unsigned long key : {KsAltL, KsDown, KsReturn})
    b.Key(X, key);
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return b.Opened == 1; }));
  EXPECT_FALSE(b.W.Frame->MainMenuMode);
  EXPECT_FALSE(engine->Visible);
}

void TheMarkListsTheHiddenItems(TDisplayBackend* Display, TX11Probe& X)
{
  // Wide enough for File and Edit only.
  TBarWindow b(Display, TBuiltinSkin::bsControls, 150);
  b.Show(X);
  ASSERT_TRUE(b.Bar->HiddenItems);
  const int fit = b.Bar->FittingItemCount();
  ASSERT_GT(fit, 0);
  ASSERT_LT(fit, 5);
  const TRect mark = b.Bar->TrackMarkRect();
  b.Click(X, b.Bar->ClientToScreen(TPoint{mark.left + 2, (mark.top + mark.bottom) / 2}));
  TskSkinMenu* engine = b.W.Frame->GetSkinMenu();
  ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return engine->Visible; }));
  std::vector<String> hidden;
  for (int i = fit; i < 5; ++i)
    hidden.push_back(b.Menu->GetItems()->GetItem(i)->GetCaption());
  EXPECT_EQ(hidden, b.OpenEntries());
  // The last hidden item's entry opens its sub-menu; its entry runs the command.
  TskSkinPopupWindow* level = engine->LastLevel();
  TRect r = level->Item(level->ItemCount() - 1)->ObjectRect;
  b.Click(X, TPoint{level->GetLeft() + (r.left + r.right) / 2, level->GetTop() + (r.top + r.bottom) / 2});
  ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return engine->LevelCount() == 2; }));
  level = engine->LastLevel();
  r = level->Item(0)->ObjectRect; // "&About"
  b.Click(X, TPoint{level->GetLeft() + (r.left + r.right) / 2, level->GetTop() + (r.top + r.bottom) / 2});
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return b.Helped == 1; }));
  EXPECT_FALSE(engine->Visible);
}

// One skin's page: the window's bar with File open, a narrow bar with its mark lit, a bar with
// the MDI buttons (close hot) and a tabs bar (the second tab active, the third hot).
void SaveBarLooks(TDisplayBackend* Display, TX11Probe& X, TBuiltinSkin Skin, const String& FileName)
{
  std::vector<std::unique_ptr<TForm>> children;
  TBarWindow b(Display, Skin, 460);
  TskSkinData* skin = BuiltinSkinData(b.W.Holder, Skin);
  auto extraBar = [&](int Top, int Width) {
    auto* bar = new TskSkinMainMenuBar(b.W.Form);
    bar->SetParent(b.W.Form);
    bar->SetAlign(alNone);
    bar->SetBounds(190, Top, Width, 22);
    bar->SetSkinData(skin);
    bar->SetMainMenu(b.Menu);
    return bar;
  };
  TskSkinMainMenuBar* narrow = extraBar(150, 200);
  TskSkinMainMenuBar* mdi = extraBar(190, 250);
  mdi->ShowMDIButtons();
  auto* tabs = new TskSkinMDITabsBar(b.W.Form);
  tabs->SetParent(b.W.Form);
  tabs->SetBounds(190, 230, 250, 21);
  tabs->ShowCloseButtons = true;
  tabs->SetSkinData(skin);
  for (const char* caption : {"clip.mpg", "holiday.avi", "series s01e02.mkv"}) {
    children.push_back(std::make_unique<TForm>(nullptr));
    children.back()->SetCaption(caption);
    tabs->AddTab(children.back().get());
  }
  b.Show(X);
  const TRect mark = narrow->TrackMarkRect();
  narrow->TrackHotObject(mark.left + 2, mark.top + 2);
  const TRect close = mdi->Objects().at(1)->ObjectBounds;
  mdi->TrackHotObject((close.left + close.right) / 2, (close.top + close.bottom) / 2);
  tabs->Tabs()[1]->Active = true;
  tabs->UpdateHotTab(tabs->Tabs()[2]->TabRect.left + 5, 5);
  tabs->Repaint();
  // File open with its second entry selected.
  const TPoint file = b.Bar->ScreenToClient(b.ItemCentre(0));
  b.Bar->TrackHotObject(file.x, file.y);
  b.Bar->MouseDown(mbLeft, 0, file.x, file.y);
  b.Bar->MouseUp(mbLeft, 0, file.x, file.y);
  TskSkinMenu* engine = b.W.Frame->GetSkinMenu();
  ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return engine->Visible; }));
  engine->LastLevel()->ProcessKey(VK_DOWN);
  engine->LastLevel()->ProcessKey(VK_DOWN);
  b.W.Pump(30);
  const TRect bounds = b.W.Bounds();
  std::vector<TScreenWindow> windows = {{GetDisplayWindow(b.W.Form->GetHandle()), Point(bounds.left, bounds.top)}};
  for (TskSkinPopupWindow* l : engine->Levels)
    windows.push_back({GetDisplayWindow(l->GetHandle()), Point(l->GetLeft(), l->GetTop())});
  DeleteFile(FileName);
  EXPECT_TRUE(SaveScreenAreaPng(Display, windows, bounds, FileName));
  EXPECT_TRUE(FileExists(FileName)) << FileName;
  engine->CloseMenu();
  b.W.Pump(10);
}

} // namespace

class SkinMainMenuBarX11 : public TX11Fixture {};

TEST_F(SkinMainMenuBarX11, OpensAndChoosesByMouseAndKeyboard)
{
  RunOnServer("QV_SKIN_MENUBAR_X11", [&](const char*, TDisplayBackend* Display) {
    TX11Probe& x = Probe();
    ASSERT_TRUE(x.Connected());
    OpensByMouseAndKeyboard(Display, x);
  });
}

TEST_F(SkinMainMenuBarX11, TheMarkOfANarrowBarListsExactlyTheHiddenItems)
{
  RunOnServer("QV_SKIN_MENUBAR_MARK_X11", [&](const char*, TDisplayBackend* Display) {
    TX11Probe& x = Probe();
    ASSERT_TRUE(x.Connected());
    TheMarkListsTheHiddenItems(Display, x);
  });
}

TEST_F(SkinMainMenuBarX11, GalleryOfMenuBars)
{
  RunOnServer("QV_SKIN_MENUBAR_GALLERY_X11", [&](const char*, TDisplayBackend* Display) {
    TX11Probe& x = Probe();
    ASSERT_TRUE(x.Connected());
    for (TBuiltinSkin skin : {TBuiltinSkin::bsControls, TBuiltinSkin::bsFrame})
      SaveBarLooks(Display, x, skin,
                   String(QV_TEST_BIN_DIR) + "/../skin-menubar-" +
                       (skin == TBuiltinSkin::bsFrame ? "frameskin" : "controlsskin") + ".png");
  });
}
