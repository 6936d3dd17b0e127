// The tray icon through the platform's notification-area model: the tooltip, click and
// double-click detection, the popup menu, the Enabled switch, icon lists and cycling, the
// notification area's restart, and minimising to the tray with and without a tray.
#include "tests/skin/input/SkinMenuTestSupport.h"

#include "platform/vcl/ImgList.h"
#include "skin/input/SkinTrayIcon.h"

namespace {

class SkinTrayIconTest : public TSkinMenuTest {
protected:
  void SetUp() override
  {
    TSkinMenuTest::SetUp();
    SetTrayAvailable(true);
    Tray = new TskTrayIcon(Form);
  }
  void TearDown() override
  {
    SetTrayAvailable(true);
    TSkinMenuTest::TearDown();
  }
  // The notification area's record of our icon, or null.
  const TTrayIcon* Shown()
  {
    static std::vector<TTrayIcon> icons;
    icons = GetTrayIcons();
    for (const TTrayIcon& i : icons)
      if (i.Wnd == Tray->GetTrayWindow())
        return &i;
    return nullptr;
  }
  // The notification area posts the callback; it is handled at once here.
  void Mouse(UINT Msg)
  {
    ASSERT_TRUE(SendTrayMouseMessage(Tray->GetTrayWindow(), 1, Msg));
    Pump();
  }
  void Log(const char* What)
  {
    Tray->OnClick = [](TObject*) { MenuLog().push_back("click"); };
    Tray->OnDblClick = [](TObject*) { MenuLog().push_back("dblclick"); };
    (void)What;
  }
  TskTrayIcon* Tray = nullptr;
};

TEST_F(SkinTrayIconTest, TheTooltipIsTheFirst127CharactersOfTheHintAndEmptyWithoutShowHint)
{
  ASSERT_TRUE(Tray->ShowIcon());
  ASSERT_NE(nullptr, Shown());
  EXPECT_EQ(TrayIconCallbackMessage, Shown()->CallbackMessage);
  Tray->SetHint(String(200, 'x'));
  EXPECT_EQ(String(127, 'x'), Shown()->Tip);
  Tray->SetShowHint(false);
  EXPECT_EQ("", Shown()->Tip);
  EXPECT_TRUE(Tray->HideIcon());
  EXPECT_EQ(nullptr, Shown());
  EXPECT_FALSE(Tray->GetIconVisible());
}

TEST_F(SkinTrayIconTest, ASingleClickReportsOnceAfterTheDoubleClickTimeAndADoubleClickOnlyAsSuch)
{
  Tray->ShowIcon();
  Log("");
  Mouse(WM_LBUTTONDOWN);
  Mouse(WM_LBUTTONUP);
  EXPECT_TRUE(MenuLog().empty()) << "a click waits for a possible second one";
  Clock->Advance(GetDoubleClickTime());
  Pump();
  EXPECT_EQ((std::vector<String>{"click"}), MenuLog());
  MenuLog().clear();
  Mouse(WM_LBUTTONDOWN);
  Mouse(WM_LBUTTONUP);
  Mouse(WM_LBUTTONDBLCLK);
  Mouse(WM_LBUTTONUP);
  Clock->Advance(GetDoubleClickTime());
  Pump();
  EXPECT_EQ((std::vector<String>{"dblclick"}), MenuLog());
  // Held longer than the double-click time: the click comes at the release.
  MenuLog().clear();
  Mouse(WM_LBUTTONDOWN);
  Clock->Advance(GetDoubleClickTime());
  Pump();
  Mouse(WM_LBUTTONUP);
  EXPECT_EQ((std::vector<String>{"click"}), MenuLog());
}

TEST_F(SkinTrayIconTest, TheMenuOpensOnTheRightButtonOnlyWithAutoPopupAndNothingWhileDisabled)
{
  Tray->ShowIcon();
  Add(Root(), "Restore")->SetDefault(true);
  Add(Root(), "Close");
  Tray->SetPopupMenu(Menu);
  Menu->SetAutoPopup(false);
  Mouse(WM_RBUTTONDOWN);
  EXPECT_FALSE(Manager->Visible);
  Menu->SetAutoPopup(true);
  Tray->Enabled = false;
  Log("");
  Mouse(WM_RBUTTONDOWN);
  Mouse(WM_LBUTTONDBLCLK);
  EXPECT_FALSE(Manager->Visible);
  EXPECT_TRUE(MenuLog().empty());
  Tray->Enabled = true;
  Mouse(WM_RBUTTONDOWN);
  EXPECT_TRUE(Manager->Visible) << "the skinned menu of the form's skinned form component";
  EXPECT_EQ(Tray, Menu->GetPopupComponent());
  Manager->CloseMenu();
  MenuLog().clear();
  // A double click clicks the default item, unless the menu belongs to the left button.
  Mouse(WM_LBUTTONDBLCLK);
  EXPECT_EQ((std::vector<String>{"dblclick", "click Restore"}), MenuLog());
  MenuLog().clear();
  Tray->PopupByLeftButton = true;
  Mouse(WM_LBUTTONDOWN);
  EXPECT_TRUE(Manager->Visible);
  Mouse(WM_LBUTTONDBLCLK);
  EXPECT_EQ((std::vector<String>{"dblclick"}), MenuLog());
}

TEST_F(SkinTrayIconTest, IconIndexesStayInsideTheListAndAnEmptyListKeepsTheIcon)
{
  auto* list = new TImageList(Form);
  list->SetWidth(16);
  list->SetHeight(16);
  Tray->SetIconList(list);
  Tray->SetIconIndex(5);
  EXPECT_EQ(0, Tray->GetIconIndex()) << "an empty list keeps index 0";
  EXPECT_EQ(0, Tray->NextIconIndex());
  Tray->AnimateTick();  // nothing to cycle through
  for (TColor c : {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF}) {
    auto b = SolidPicture(16, 16, c);
    list->AddMasked(b.get(), 0xFF00FF);
  }
  Tray->SetIconIndex(10);
  EXPECT_EQ(3, Tray->GetIconIndex());
  EXPECT_EQ(0, Tray->NextIconIndex()) << "after the last icon comes the first";
  std::vector<int> next;
  Tray->OnCycle = [&next](TObject*, int Next) { next.push_back(Next); };
  Tray->SetCycleIcons(true);
  EXPECT_TRUE(Tray->GetAnimateTimer()->GetEnabled() || Tray->GetAnimateTimerInterval() == 0);
  for (int i = 0; i < 5; ++i)
    Tray->AnimateTick();
  EXPECT_EQ((std::vector<int>{1, 2, 3, 0, 1}), next);
}

TEST_F(SkinTrayIconTest, TheIconComesBackAfterTheNotificationAreaRestartsOnlyWhenVisible)
{
  Tray->ShowIcon();
  NOTIFYICONDATAA d;
  d.hWnd = Tray->GetTrayWindow();
  d.uID = 1;
  Shell_NotifyIconA(NIM_DELETE, &d);  // the notification area went away
  ASSERT_EQ(nullptr, Shown());
  SendMessageA(Application->GetHandle(), RegisterWindowMessageA("TaskbarCreated"), 0, 0);
  EXPECT_NE(nullptr, Shown());
  Tray->SetIconVisible(false);
  SendMessageA(Application->GetHandle(), RegisterWindowMessageA("TaskbarCreated"), 0, 0);
  EXPECT_EQ(nullptr, Shown());
}

// The restarted notification area tells every top-level window (the application's window and
// the main form, which owns the icon, both hear it): the icon is added once and stays known as
// shown, whether the new area had lost it or holds it already.
TEST_F(SkinTrayIconTest, TaskbarCreatedToAllWindowsAddsTheIconOnceAndKeepsItKnownAsShown)
{
  struct TCase {
    const char* Name;
    bool LostBefore;
  };
  const TCase cases[] = {
      {"the area lost the icon", true},
      {"the area holds the icon already", false},
  };
  Application->SetMainForm(Form);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(Tray->ShowIcon());
    if (c.LostBefore) {
      NOTIFYICONDATAA d{};
      d.hWnd = Tray->GetTrayWindow();
      d.uID = 1;
      ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &d));
    }
    SendMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    ASSERT_NE(nullptr, Shown());
    EXPECT_EQ(1u, GetTrayIcons().size());
    EXPECT_TRUE(Tray->HideIcon()) << "the icon knows it is shown";
    EXPECT_EQ(nullptr, Shown());
  }
}

TEST_F(SkinTrayIconTest, MinimisingToTheTrayHidesTheFormOnlyWhenTheIconIsShown)
{
  Application->SetMainForm(Form);
  Tray->MinimizeToTray = true;
  SetTrayAvailable(false);
  Form->Perform(WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_TRUE(Form->GetVisible()) << "without a notification area the form is kept";
  EXPECT_EQ(nullptr, Shown());
  SetTrayAvailable(true);
  SendMessageA(Form->GetHandle(), WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_FALSE(Form->GetVisible());
  EXPECT_NE(nullptr, Shown());
  Tray->RestoreMainForm();
  EXPECT_TRUE(Form->GetVisible());
  Application->SetMainForm(nullptr);
}

// The owner's frame changes after the icon was made (a skinned frame makes the form's window
// anew): minimising the new window still goes to the tray.
TEST_F(SkinTrayIconTest, MinimisingToTheTrayStillWorksAfterTheFormMadeANewWindow)
{
  Application->SetMainForm(Form);
  Tray->MinimizeToTray = true;
  const HWND Old = Form->GetHandle();
  Form->RecreateWnd();
  Pump();
  ASSERT_NE(Old, Form->GetHandle()) << "the form kept its window";
  SendMessageA(Form->GetHandle(), WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_FALSE(Form->GetVisible()) << "the new window's minimising did not reach the icon";
  EXPECT_NE(nullptr, Shown());
  Tray->RestoreMainForm();
  EXPECT_TRUE(Form->GetVisible());
  Application->SetMainForm(nullptr);
}

class TDesignedTrayIcon : public TskTrayIcon {
public:
  explicit TDesignedTrayIcon(TComponent* AOwner) : TskTrayIcon(AOwner) { SetComponentStateFlags(csDesigning, true); }
};

// At design time only the preview shows the icon, and switching it leaves IconVisible alone;
// at run time the preview switch shows and hides the icon as well.
TEST_F(SkinTrayIconTest, OnlyTheDesignPreviewShowsTheIconAtDesignTime)
{
  delete Tray;
  auto* designed = new TDesignedTrayIcon(Form);
  Tray = designed;
  Tray->SetIconVisible(true);
  EXPECT_EQ(Shown(), nullptr) << "IconVisible alone shows nothing while designing";
  EXPECT_TRUE(Tray->GetIconVisible());
  Tray->SetIconVisible(false);
  Tray->SetDesignPreview(true);
  EXPECT_NE(Shown(), nullptr);
  EXPECT_TRUE(Tray->GetDesignPreview());
  EXPECT_FALSE(Tray->GetIconVisible()) << "the preview leaves IconVisible as it was";
  Tray->SetHint("changed");
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(String(Shown()->Tip), "changed") << "a previewed icon follows its changes";
  Tray->SetDesignPreview(false);
  EXPECT_EQ(Shown(), nullptr);
  delete Tray;

  Tray = new TskTrayIcon(Form);
  Tray->SetIconVisible(false);
  Tray->SetDesignPreview(true);
  EXPECT_NE(Shown(), nullptr);
  EXPECT_FALSE(Tray->GetIconVisible());
  Tray->SetDesignPreview(false);
  EXPECT_EQ(Shown(), nullptr);
}

// The preview's icon goes when the preview is switched off or the component goes, at design
// time and at run time, whatever IconVisible says; IconVisible keeps its value throughout.
TEST_F(SkinTrayIconTest, ThePreviewsIconGoesWithThePreviewOrTheComponent)
{
  delete Tray;
  Tray = nullptr;
  struct TCase {
    const char* Name;
    bool Designing, IconVisible, ByDestruction;
  } const cases[] = {
      {"designing, preview off", true, false, false},
      {"designing with IconVisible, preview off", true, true, false},
      {"designing, component freed", true, false, true},
      {"designing with IconVisible, component freed", true, true, true},
      {"running, preview off", false, false, false},
      {"running, component freed", false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TskTrayIcon* tray = c.Designing ? new TDesignedTrayIcon(Form) : new TskTrayIcon(Form);
    const HWND wnd = tray->GetTrayWindow();
    const auto shown = [wnd] {
      int n = 0;
      for (const TTrayIcon& i : GetTrayIcons())
        n += i.Wnd == wnd ? 1 : 0;
      return n;
    };
    tray->SetIconVisible(c.IconVisible);
    tray->SetDesignPreview(true);
    EXPECT_EQ(1, shown());
    EXPECT_EQ(c.IconVisible, tray->GetIconVisible());
    if (c.ByDestruction) {
      delete tray;
    } else {
      tray->SetDesignPreview(false);
      EXPECT_EQ(c.IconVisible, tray->GetIconVisible());
      EXPECT_FALSE(tray->GetDesignPreview());
    }
    EXPECT_EQ(0, shown()) << "the preview's icon stayed in the notification area";
    if (!c.ByDestruction)
      delete tray;
  }
}

// MinimizedOnStart: once its form is loaded the icon shows, the main form is not shown by the
// application's start and the application's window is hidden.
TEST_F(SkinTrayIconTest, MinimizedOnStartShowsTheIconAndNotTheForm)
{
  delete Tray;
  Tray = new TskTrayIcon(Form);
  Tray->BeginLoad();
  Tray->SetIconVisible(false);
  Tray->MinimizedOnStart = true;
  Tray->EndLoad();
  EXPECT_NE(Shown(), nullptr);
  EXPECT_TRUE(Tray->GetIconVisible());
  EXPECT_TRUE(Tray->MinimizeToTray);
  EXPECT_FALSE(Application->GetShowMainForm());
  EXPECT_FALSE(IsWindowVisible(Application->GetHandle()));
  Application->SetShowMainForm(true);
}

} // namespace
