// Window states of skinned forms on the headless display: maximise to the monitor's work area,
// restore, minimise (through the application for the main form, to caption strips for the
// others), first-show placement, magnetic snapping, roll-up and minimise to the tray; the
// system and tray menus and their shortcuts; the lookups and the inactive-client veil.
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/WinUser.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinStrings.h"
#include "skin/frame/SkinFormLookup.h"
#include "skin/input/SkinTrayIcon.h"
#include "tests/skin/frame/SkinFrameTestSupport.h"

namespace {

// Fixture for the window-state tests; each test builds its forms through the shared frame-test
// support and relies on TearDown to undo the application-wide changes it makes.
class TSkinStatesTest : public TSkinFrameTest {
protected:
  // Some tests make a form the application's main form or switch the tray off; both are reset
  // here, before the base TearDown, so the next test starts with no main form and a notification
  // area.
  void TearDown() override
  {
    Application->SetMainForm(nullptr);
    SetTrayAvailable(true);
    TSkinFrameTest::TearDown();
  }
  // Builds a framed form, shows it and pumps messages, so the skinned frame has handled its first
  // show before the test acts on it.
  TskSkinnedForm* Shown(TskSkinData* Skin, int W = 400, int H = 300)
  {
    TskSkinnedForm* frame = FramedForm(Skin, W, H);
    frame->OwnerForm()->Show();
    Pump();
    return frame;
  }
  // Captions of the visible items of a menu root, "-" for a separator.
  static std::vector<String> Captions(TMenuItem* Root)
  {
    // Collects the caption of each item under the root in menu order, so a test can compare a
    // whole menu against one expected list.
    std::vector<String> out;
    for (int i = 0; i < Root->GetCount(); ++i)
      out.push_back(Root->GetItem(i)->GetCaption());
    return out;
  }
};

} // namespace

TEST_F(TSkinStatesTest, MaximiseFillsTheMonitorsWorkAreaAndRestoreReturns)
{
  struct TCase {
    const char* Name;
    RECT Monitor, Work;
    bool FullScreen;
    TRect Expected;
  };
  // In the second case the work area equals the whole monitor, and the expected rectangle is one
  // pixel smaller on every side: 1,1 to 1279,1023 instead of 0,0 to 1280,1024. In the third case
  // MaximizeOnFullScreen makes the frame ignore the 1000-pixel work area and fill the full 1024
  // pixels.
  const TCase cases[] = {
      {"work area with a panel", {0, 0, 1280, 1024}, {0, 0, 1280, 1000}, false, {0, 0, 1280, 1000}},
      {"auto-hidden panel leaves a one-pixel edge", {0, 0, 1280, 1024}, {0, 0, 1280, 1024}, false, {1, 1, 1279, 1023}},
      {"full screen covers the monitor", {0, 0, 1280, 1024}, {0, 0, 1280, 1000}, true, {0, 0, 1280, 1024}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Display()->SetMonitors({TDisplayMonitor{c.Monitor, c.Work, true}});
    TskSkinnedForm* frame = Shown(FrameSkin());
    // Set after the form is shown but before maximising, because only the maximise step reads it.
    frame->MaximizeOnFullScreen = c.FullScreen;
    // The counters are captured by reference, so each case checks that one maximise and one
    // restore raise exactly one event each.
    int maximised = 0, restored = 0;
    frame->OnMaximize = [&](TObject*) { ++maximised; };
    frame->OnRestore = [&](TObject*) { ++restored; };
    const TRect before = frame->OwnerForm()->GetBoundsRect();
    frame->SetSkinWindowState(wsMaximized);
    EXPECT_EQ(c.Expected, frame->OwnerForm()->GetBoundsRect());
    EXPECT_EQ(wsNormal, frame->OwnerForm()->GetWindowState()) << "the form itself stays normal";
    // The bounds from before the maximise are kept so that the restore can return to them; after
    // the restore the saved rectangle must be empty again.
    EXPECT_EQ(before, frame->GetSavedBounds());
    frame->SetSkinWindowState(wsNormal);
    EXPECT_EQ(before, frame->OwnerForm()->GetBoundsRect());
    EXPECT_TRUE(IsNullRect(frame->GetSavedBounds()));
    EXPECT_EQ(1, maximised);
    EXPECT_EQ(1, restored);
  }
}

TEST_F(TSkinStatesTest, MaximiseOnTheSecondMonitorUsesItsWorkArea)
{
  // Two monitors side by side; the second one starts at x 1280 and its work area begins 30 pixels
  // down, so a maximise that lands at y 30 shows the second monitor's work area was used.
  Display()->SetMonitors({TDisplayMonitor{RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 1000}, true},
                          TDisplayMonitor{RECT{1280, 0, 2560, 1024}, RECT{1280, 30, 2560, 1024}, false}});
  TskSkinnedForm* frame = Shown(FrameSkin());
  // Left 1500 lies inside the second monitor's range of 1280 to 2560.
  frame->OwnerForm()->SetBounds(1500, 200, 400, 300);
  Pump();
  frame->SetSkinWindowState(wsMaximized);
  EXPECT_EQ(Rect(1280, 30, 2560, 1024), frame->OwnerForm()->GetBoundsRect());
}

TEST_F(TSkinStatesTest, MainFormMinimisesThroughTheApplication)
{
  TskSkinnedForm* frame = Shown(FrameSkin());
  Application->SetMainForm(frame->OwnerForm());
  int formEvents = 0, appEvents = 0;
  frame->OnMinimize = [&](TObject*) { ++formEvents; };
  Application->OnMinimize = [&](TObject*) { ++appEvents; };
  frame->SetSkinWindowState(wsMinimized);
  // The handler is cleared before the assertions because it captures a local counter that goes out
  // of scope when the test returns.
  Application->OnMinimize = nullptr;
  EXPECT_EQ(wsNormal, frame->GetSkinWindowState()) << "the main form's own state does not change";
  EXPECT_TRUE(IsIconic(frame->OwnerForm()->GetHandle()));
  EXPECT_EQ(1, formEvents);
  EXPECT_EQ(1, appEvents);
  // Application->Restore brings the iconic main form back, which shows that the minimise went
  // through the application.
  Application->Restore();
  EXPECT_FALSE(IsIconic(frame->OwnerForm()->GetHandle()));
}

TEST_F(TSkinStatesTest, SecondaryFormsMinimiseToCaptionStripsInARow)
{
  TskSkinData* skin = FrameSkin();
  std::vector<TskSkinnedForm*> frames;
  for (int i = 0; i < 3; ++i)
    frames.push_back(Shown(skin));
  // Each minimised strip is one effective minimum width wide and one effective minimum height
  // tall; the i-th strip sits at left i*m, so the third one is at 2*m, and its top is 1000 minus
  // the strip height.
  const int m = frames[0]->GetEffectiveMinWidth();
  for (int i = 0; i < 3; ++i) {
    frames[static_cast<std::size_t>(i)]->SetSkinWindowState(wsMinimized);
    TForm* f = frames[static_cast<std::size_t>(i)]->OwnerForm();
    const int n = frames[static_cast<std::size_t>(i)]->GetEffectiveMinHeight();
    EXPECT_EQ(i * m, f->GetLeft()) << i;
    EXPECT_EQ(1000 - n, f->GetTop()) << i;
    EXPECT_EQ(m, f->GetWidth());
    EXPECT_EQ(n, f->GetHeight());
  }
  frames[1]->SetSkinWindowState(wsNormal);
  // Restoring the middle strip returns that form to its bounds from before the minimise, while the
  // other two stay minimised.
  EXPECT_EQ(Rect(100, 100, 500, 400), frames[1]->OwnerForm()->GetBoundsRect());
}

TEST_F(TSkinStatesTest, FirstShowCentresOnTheMonitor)
{
  struct TCase {
    const char* Name;
    TskPositionInMonitor Position;
    TPoint Expected;
  };
  // The expected points are the centre minus half the size, with integer halving: 401/2 is 200, so
  // the screen-centre left is 640-200=440 and not 439. The desktop centre uses the work area's
  // middle at 500 instead of the monitor's 512.
  const TCase cases[] = {{"default keeps its place", sppDefault, {100, 100}},
                         {"screen centre", sppScreenCenter, {640 - 200, 512 - 150}},
                         {"desktop centre", sppDesktopCenter, {640 - 200, 500 - 150}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TskSkinnedForm* frame = FramedForm(FrameSkin(), 401, 301);
    frame->PositionInMonitor = c.Position;
    frame->OwnerForm()->Show();
    Pump();
    EXPECT_EQ(c.Expected.x, frame->OwnerForm()->GetLeft());
    EXPECT_EQ(c.Expected.y, frame->OwnerForm()->GetTop());
    // Placement on the first show clears the pending flag in every case, even for sppDefault,
    // which leaves the form at 100,100.
    EXPECT_FALSE(frame->GetFirstShowPending());
  }
}

TEST_F(TSkinStatesTest, FormFirstShownMaximisedIsCentredOnItsFirstRestore)
{
  TskSkinnedForm* frame = FramedForm(FrameSkin(), 400, 300);
  frame->PositionInMonitor = sppScreenCenter;
  // The handle must exist before the state change, so the form can be maximised before it is ever
  // shown.
  frame->OwnerForm()->HandleNeeded();
  frame->SetSkinWindowState(wsMaximized);
  frame->OwnerForm()->Show();
  Pump();
  // A form shown maximised is not placed yet; the centring waits for the first restore.
  EXPECT_TRUE(frame->GetFirstShowPending());
  frame->SetSkinWindowState(wsNormal);
  // 400x300 centred on 1280x1024: left 640-200=440, top 512-150=362, right 840, bottom 662.
  EXPECT_EQ(Rect(440, 362, 840, 662), frame->OwnerForm()->GetBoundsRect());
}

TEST_F(TSkinStatesTest, MagneticEdgesSnapAndLetGoWithTheCursor)
{
  TskSkinnedForm* frame = Shown(FrameSkin());
  frame->MagneticSize = 10;
  struct TStep {
    const char* Name;
    int Left, Top; // proposed
    int CursorX;
    int ExpectLeft;
  };
  // The cursor drags the form by its caption; the anchor is set where the edge snapped.
  const TStep steps[] = {
      {"9 pixels from the left edge jumps to it", 9, 300, 209, 0},
      {"cursor 10 pixels further keeps it there", 4, 300, 199, 0},
      {"cursor 11 pixels away lets go", 9, 300, 220, 11},
      {"far from the edge moves freely", 200, 300, 400, 200},
      {"right edge snaps too", 1280 - 400 - 5, 300, 900, 880},
  };
  // Clears any anchor left over from showing the form, so the first step starts unsnapped.
  frame->ClearMagnetSnaps();
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.Name);
    SetCursorPos(s.CursorX, 310);
    int left = s.Left, top = s.Top;
    frame->MagnetPosition(left, top, 300, 400);
    EXPECT_EQ(s.ExpectLeft, left);
    EXPECT_EQ(s.Top, top);
  }
}

TEST_F(TSkinStatesTest, RollUpToTheCaptionAndDown)
{
  TskSkinnedForm* frame = Shown(FrameSkin());
  TForm* form = frame->OwnerForm();
  int events = 0;
  frame->OnChangeRollUpState = [&](TObject*) { ++events; };
  // With no roll-up button the request is refused and raises no event.
  frame->SetBorderIcons(biSystemMenu);
  frame->SetRollUpState(true);
  EXPECT_FALSE(frame->GetRollUpState()) << "no roll-up button: refused";
  EXPECT_EQ(0, events);

  frame->SetBorderIcons(biSystemMenu | biRollUp | biMaximize);
  frame->SetRollUpState(true);
  EXPECT_TRUE(frame->GetRollUpState());
  const int frameHeight = frame->GetEffectiveMinHeight();
  EXPECT_EQ(frameHeight, form->GetHeight());
  // A second roll-up must not overwrite the stored height with the rolled-up height; the event
  // count of 2 also shows the repeated call raises nothing.
  frame->SetRollUpState(true);
  EXPECT_EQ(300, frame->GetRollUpHeight()) << "rolling up twice keeps the height to come back to";
  frame->SetRollUpState(false);
  EXPECT_EQ(300, form->GetHeight());
  EXPECT_EQ(2, events);

  // When ClientHeight is non-zero, rolling down restores that client height instead of the stored
  // outer height; it is reset to 0 so that later steps are not affected.
  frame->ClientHeight = 200;
  frame->SetRollUpState(true);
  frame->SetRollUpState(false);
  EXPECT_EQ(200, form->GetClientHeight()) << "the component's client height wins";
  frame->ClientHeight = 0;
}

TEST_F(TSkinStatesTest, RollUpAndMaximiseTogether)
{
  TskSkinnedForm* frame = Shown(FrameSkin());
  frame->SetBorderIcons(biSystemMenu | biRollUp | biMaximize);
  // Rolled up, then maximised: stays rolled up until restored, and after it.
  frame->SetRollUpState(true);
  frame->SetSkinWindowState(wsMaximized);
  // The roll-down request is refused while the frame is maximised, and the form stays rolled up
  // after the restore too; only the later explicit roll-down gives back the original
  // 100,100,500,400 bounds.
  frame->SetRollUpState(false);
  EXPECT_TRUE(frame->GetRollUpState()) << "cannot roll down while maximised";
  frame->SetSkinWindowState(wsNormal);
  EXPECT_TRUE(frame->GetRollUpState());
  frame->SetRollUpState(false);
  EXPECT_EQ(Rect(100, 100, 500, 400), frame->OwnerForm()->GetBoundsRect());

  // Maximised, then rolled up: the restore rolls it down.
  frame->SetSkinWindowState(wsMaximized);
  frame->SetRollUpState(true);
  // Rolling up while maximised sets a separate flag, and that flag makes the next restore roll the
  // form down as well.
  EXPECT_TRUE(frame->GetMaxRollUpState());
  frame->SetSkinWindowState(wsNormal);
  EXPECT_FALSE(frame->GetRollUpState());
  EXPECT_EQ(Rect(100, 100, 500, 400), frame->OwnerForm()->GetBoundsRect());
}

TEST_F(TSkinStatesTest, MinimiseToTrayWithAndWithoutANotificationArea)
{
  TskSkinnedForm* frame = Shown(FrameSkin());
  TForm* form = frame->OwnerForm();
  Application->SetMainForm(form);
  int toTray = 0, fromTray = 0, appMinimised = 0;
  frame->OnMinimizeToTray = [&](TObject*) { ++toTray; };
  frame->OnRestoreFromTray = [&](TObject*) { ++fromTray; };
  Application->OnMinimize = [&](TObject*) { ++appMinimised; };
  // Without a tray icon this call raises no event, leaves the application alone and does not
  // minimise the window.
  frame->MinimizeToTray();
  EXPECT_EQ(0, toTray) << "no tray icon: nothing at all";
  EXPECT_EQ(0, appMinimised);
  EXPECT_FALSE(IsIconic(form->GetHandle()));

  auto* tray = new TskTrayIcon(form);
  // Assigning the tray icon gives it the frame's tray menu as its popup; the icon stays hidden
  // until the form goes to the tray.
  frame->SetTrayIcon(tray);
  EXPECT_EQ(frame->GetTrayMenu(), tray->GetPopupMenu());
  EXPECT_FALSE(tray->GetIconVisible());

  // Without a notification area the form is minimised in place. This path still raises
  // OnMinimizeToTray, which is why the count reaches 2 after the later minimise.
  SetTrayAvailable(false);
  frame->MinimizeToTray();
  Pump();
  EXPECT_TRUE(form->GetVisible()) << "without a notification area the window stays, minimised";
  EXPECT_TRUE(IsIconic(form->GetHandle()));
  Application->Restore();
  SetTrayAvailable(true);

  frame->MinimizeToTray();
  Pump();
  EXPECT_EQ(2, toTray);
  EXPECT_FALSE(form->GetVisible());
  // The frame installs the double-click handler on the tray icon; calling it directly is the
  // restore path.
  ASSERT_TRUE(tray->OnDblClick);
  tray->OnDblClick(tray);
  Pump();
  EXPECT_EQ(1, fromTray);
  EXPECT_TRUE(form->GetVisible());
  EXPECT_FALSE(IsIconic(form->GetHandle()));
  EXPECT_FALSE(tray->MinimizeToTray);
  EXPECT_FALSE(tray->GetIconVisible()) << "hidden again unless AlwaysShowInTray";
  Application->OnMinimize = nullptr;
}

TEST_F(TSkinStatesTest, SystemMenuItemsFollowIconsAndState)
{
  struct TCase {
    const char* Name;
    TskBorderIcons Icons;
    int State; // 0 normal, 1 maximised, 2 rolled up
    std::vector<String> Expected;
  };
  const TCase cases[] = {
      {"system menu only", biSystemMenu, 0, {"&Close"}},
      {"no icons at all", 0, 0, {"&Close"}},
      {"the main window", biSystemMenu | biMinimize | biMaximize, 0, {"Mi&nimize", "Ma&ximize", "-", "&Close"}},
      {"maximised", biSystemMenu | biMinimize | biMaximize, 1, {"Mi&nimize", "&Restore", "-", "&Close"}},
      {"rolled up", biSystemMenu | biRollUp, 2, {"&Restore", "-", "&Close"}},
      {"every icon", biSystemMenu | biMinimize | biMaximize | biRollUp | biMinimizeToTray, 0,
       {"Mi&nimize", "Ma&ximize", "Ro&llUp", "Minimize to &Tray", "-", "&Close"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TskSkinnedForm* frame = Shown(FrameSkin());
    // The roll-up button is added first because SetRollUpState refuses without it; the second
    // SetBorderIcons then sets the case's own icons while the state is kept.
    frame->SetBorderIcons(c.Icons | biRollUp);
    if (c.State == 1)
      frame->SetSkinWindowState(wsMaximized);
    if (c.State == 2)
      frame->SetRollUpState(true);
    frame->SetBorderIcons(c.Icons);
    EXPECT_EQ(c.Expected, Captions(frame->GetSystemMenuItems()));
  }
}

TEST_F(TSkinStatesTest, TheApplicationsSystemMenuGetsTheStandardItemsAroundItsOwn)
{
  TskSkinnedForm* frame = Shown(FrameSkin());
  frame->SetBorderIcons(biSystemMenu | biMinimize | biMaximize | biRollUp);
  auto* own = new TPopupMenu(frame->OwnerForm());
  auto* about = new TMenuItem(own);
  about->SetCaption("About");
  own->GetItems()->Add(about);
  frame->SetSystemMenu(own);
  const std::vector<String> expected = {"Mi&nimize", "Ma&ximize", "Ro&llUp", "About", "&Close"};
  EXPECT_EQ(expected, Captions(frame->GetSystemMenuItems()));
  // Reading the items twice checks that the standard items are rebuilt each time and not appended
  // again.
  EXPECT_EQ(expected, Captions(frame->GetSystemMenuItems())) << "refilled, not added twice";
  // With UseDefaultSysMenu off, the menu is detached and attached again; these calls have no
  // expectations and only have to complete.
  frame->UseDefaultSysMenu = false;
  frame->SetSystemMenu(nullptr);
  frame->SetSystemMenu(own);
}

TEST_F(TSkinStatesTest, StandardItemsActAndTheTrayMenuKeepsItsTexts)
{
  TskSkinData* skin = FrameSkin();
  auto* strings = new TskResourceStrData(Holder);
  // Clearing the table leaves only the two keys added below, so any item whose key is missing,
  // such as Close, gets an empty caption.
  strings->GetResStrings()->Clear();
  strings->GetResStrings()->Add("MI_MAXCAPTION=Groesser");
  strings->GetResStrings()->Add("MI_RESTORECAPTION=Zurueck");
  skin->SetResourceStrData(strings);
  TskSkinnedForm* frame = Shown(skin);
  frame->SetBorderIcons(biSystemMenu | biMaximize | biRollUp);
  TMenuItem* items = frame->GetSystemMenuItems();
  ASSERT_EQ("Groesser", items->GetItem(0)->GetCaption());
  items->GetItem(0)->Click();
  EXPECT_EQ(wsMaximized, frame->GetSkinWindowState());
  items = frame->GetSystemMenuItems();
  // After the maximise the first item becomes Restore and takes its text from the table.
  ASSERT_EQ("Zurueck", items->GetItem(0)->GetCaption());
  items->GetItem(0)->Click();
  EXPECT_EQ(wsNormal, frame->GetSkinWindowState());
  // A rolled-up normal form: Restore rolls it down.
  frame->SetRollUpState(true);
  items = frame->GetSystemMenuItems();
  for (int i = 0; i < items->GetCount(); ++i)
    if (items->GetItem(i)->GetName() == "SKF_RESTORE")
      items->GetItem(i)->Click();
  EXPECT_FALSE(frame->GetRollUpState());
  // The tray menu shows the standard captions, not the table's texts, even though the frame uses
  // that table.
  EXPECT_EQ((std::vector<String>{"&Restore", "-", "&Close"}), Captions(frame->GetTrayMenu()->GetItems()));
  TMenuItem* root = frame->GetSystemMenuItems();
  TMenuItem* close = root->GetItem(root->GetCount() - 1);
  EXPECT_EQ("SKF_CLOSE", close->GetName());
  EXPECT_EQ("", close->GetCaption()) << "a string table without the key gives an empty caption";
  EXPECT_EQ(TextToShortCut("Alt+F4"), close->GetShortCut());
}

TEST_F(TSkinStatesTest, AltSpaceAndTheCaptionsRightButtonOpenTheSystemMenu)
{
  TskSkinnedForm* frame = Shown(FrameSkin());
  TForm* form = frame->OwnerForm();
  TWMKey key;
  key.Msg = WM_SYSKEYDOWN;
  key.CharCode = VK_SPACE;
  key.KeyData = static_cast<LPARAM>(0x20000000); // Alt held
  bool handled = false;
  frame->FormShortCut(key, handled);
  EXPECT_TRUE(handled);
  ASSERT_TRUE(frame->GetSkinMenu()->Visible);
  // The open flag must follow the menu's visibility; it is checked again after Escape.
  EXPECT_TRUE(frame->GetMenuOpenFlag());
  // Under the system button.
  TskSkinPopupWindow* level = frame->GetSkinMenu()->LastLevel();
  ASSERT_NE(nullptr, level);
  for (TskActiveSkinObject* o : frame->Objects())
    if (auto* b = dynamic_cast<TskSkinStdButtonObject*>(o); b && b->Command == cmSysMenu) {
      EXPECT_EQ(form->GetLeft() + b->ObjectRect.left, level->GetLeft());
      EXPECT_EQ(form->GetTop() + b->ObjectRect.bottom, level->GetTop());
    }
  // The wheel does nothing while the menu is open; Escape closes it.
  MSG wheel{};
  wheel.message = WM_MOUSEWHEEL;
  bool swallowed = false;
  // While the menu is open the frame handles the application's messages; the empty wheel message
  // is reported as swallowed.
  ASSERT_TRUE(Application->OnMessage);
  Application->OnMessage(wheel, swallowed);
  EXPECT_TRUE(swallowed);
  Display()->InjectKey(VK_ESCAPE, true);
  Display()->InjectKey(VK_ESCAPE, false);
  Application->ProcessMessages();
  EXPECT_FALSE(frame->GetSkinMenu()->Visible);
  EXPECT_FALSE(frame->GetMenuOpenFlag());

  frame->DisableSystemMenu = true;
  handled = false;
  // With DisableSystemMenu set, the same Alt+Space key leaves the menu closed.
  frame->FormShortCut(key, handled);
  EXPECT_FALSE(frame->GetSkinMenu()->Visible) << "DisableSystemMenu";
  frame->DisableSystemMenu = false;

  // A right click on the caption.
  RECT w{};
  GetWindowRect(form->GetHandle(), &w);
  // The click position is in screen coordinates, 150 pixels right of the window's left edge, and
  // the menu opens with its left edge at that x.
  SendMessage(form->GetHandle(), WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(w.left + 150, w.top + 10));
  EXPECT_TRUE(frame->GetSkinMenu()->Visible);
  EXPECT_EQ(w.left + 150, frame->GetSkinMenu()->LastLevel()->GetLeft());
}

TEST_F(TSkinStatesTest, AFormDestroyedWhileItsMenuIsOpen)
{
  TskSkinnedForm* other = Shown(FrameSkin());
  auto* form = new TForm(nullptr);
  form->SetBounds(150, 150, 300, 200);
  auto* frame = new TskSkinnedForm(form);
  frame->SetSkinData(FrameSkin());
  form->Show();
  Pump();
  frame->PopupSystemMenu(200, 200);
  ASSERT_TRUE(frame->GetSkinMenu()->Visible);
  // Deleting the owner form while its menu is open must release the application's message handler
  // and leave the other form's window intact.
  delete form;
  Pump();
  EXPECT_FALSE(Application->OnMessage) << "the application's messages are no longer taken";
  EXPECT_TRUE(IsWindow(other->OwnerForm()->GetHandle()));
}

TEST_F(TSkinStatesTest, LookupsAndTheFreeClientArea)
{
  TskSkinnedForm* frame = Shown(FrameSkin());
  TForm* form = frame->OwnerForm();
  auto* second = new TskSkinnedForm(form);
  // With two skinned components on one form, the lookup returns the one created first; a null form
  // gives null.
  EXPECT_EQ(frame, GetSkinnedForm(form)) << "the first of two";
  EXPECT_EQ(nullptr, GetSkinnedForm(nullptr));
  delete second;
  EXPECT_TRUE(IsNullRect(GetMainFormFreeClientRect())) << "no main form";
  Application->SetMainForm(form);
  auto panel = [&](TAlign Align, int Size) {
    auto* p = new TPanel(form);
    p->SetParent(form);
    p->SetAlign(Align);
    if (Align == alTop || Align == alBottom)
      p->SetHeight(Size);
    else
      p->SetWidth(Size);
  };
  panel(alTop, 30);
  panel(alBottom, 20);
  panel(alLeft, 40);
  panel(alRight, 10);
  const int cw = form->GetClientWidth(), ch = form->GetClientHeight();
  // The free client area is the client rectangle minus the aligned panels: 40 from the left, 30
  // from the top, 10 from the right and 20 from the bottom.
  EXPECT_EQ(Rect(40, 30, cw - 10, ch - 20), GetMainFormFreeClientRect());
  EXPECT_EQ(nullptr, GetActiveMDIChildSkinForm());
  EXPECT_EQ(nullptr, GetMaximizedChildSkinForm());
}

TEST_F(TSkinStatesTest, InactiveClientVeil)
{
  TskSkinnedForm* frame = Shown(FrameSkin());
  frame->ClientInActiveEffect = true;
  frame->ClientInActiveEffectType = spieSemiTransparent;
  // A WM_NCACTIVATE with FALSE marks the form inactive, and the veil panel appears over the client
  // area with a snapshot of the same size; the TRUE message removes the panel.
  SendMessage(frame->OwnerForm()->GetHandle(), WM_NCACTIVATE, FALSE, 0);
  TskClientInActivePanel* panel = frame->GetClientInActivePanel();
  ASSERT_NE(nullptr, panel);
  EXPECT_TRUE(panel->GetVisible());
  EXPECT_EQ(frame->OwnerForm()->GetClientWidth(), panel->GetWidth());
  ASSERT_NE(nullptr, panel->GetSnapshot());
  EXPECT_EQ(frame->OwnerForm()->GetClientHeight(), panel->GetSnapshot()->GetHeight());
  SendMessage(frame->OwnerForm()->GetHandle(), WM_NCACTIVATE, TRUE, 0);
  EXPECT_EQ(nullptr, frame->GetClientInActivePanel());

  // Nothing for an invisible form.
  TskSkinnedForm* hidden = FramedForm(FrameSkin());
  hidden->ClientInActiveEffect = true;
  hidden->OwnerForm()->HandleNeeded();
  // A panel with no owner, asked to cover a form that was never shown, stays invisible and takes
  // no snapshot.
  TskClientInActivePanel probe(nullptr);
  probe.ShowPanel(hidden->OwnerForm(), spieBlur);
  EXPECT_FALSE(probe.GetVisible());
  EXPECT_EQ(nullptr, probe.GetSnapshot());
}
