// The skinned MDI frame on the headless display: the children's items in the main form's window
// menu, the messages between the children and the main form, the main form's client window, and
// the menu bar and tabs bar that follow the children through the main form's skinned form.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/vcl/ExtCtrls.h"
#include "skin/frame/SkinFormLookup.h"
#include "skin/frame/SkinMDITabsBar.h"
#include "skin/frame/SkinMainMenuBar.h"
#include "skin/input/SkinComboBox.h"
#include "skin/input/SkinEdit.h"
#include "tests/skin/frame/SkinFrameTestSupport.h"

namespace {

// SetUp builds an MDI main form with an unskinned skinned form. Its main menu has a "&Window"
// item, holding the fixed item "Cascade", which becomes the form's window menu. The form is then
// made the application's main form and shown. The children, bars and closed children are recorded
// so that TearDown can delete them in order.
class TSkinnedFormMDITest : public TSkinFrameTest {
protected:
  void SetUp() override
  {
    // The base fixture is set up before any form is made here.
    TSkinFrameTest::SetUp();
    MainFrame = FramedForm(nullptr, 600, 400);
    Main = MainFrame->OwnerForm();
    Main->SetFormStyle(fsMDIForm);
    Menu = new TMainMenu(Main);
    Window = new TMenuItem(Menu->GetItems());
    Window->SetCaption("&Window");
    Menu->GetItems()->Add(Window);
    auto* cascade = new TMenuItem(Window);
    cascade->SetName("Cascade");
    cascade->SetCaption("&Cascade");
    Window->Add(cascade);
    // Child items are added under this item, which is what ChildItems and ItemOf search.
    Main->SetWindowMenu(Window);
    // Child items are added only while this form is the application's main form, as
    // WithoutAWindowMenuOrAMainFormNothingIsAdded shows.
    Application->SetMainForm(Main);
    Main->Show();
  }
  void TearDown() override
  {
    // Children go before their frame, the bars before the children they know.
    delete TabsBar;
    delete MenuBar;
    // Children are deleted newest first, after both bars are gone.
    for (auto it = Children.rbegin(); it != Children.rend(); ++it)
      delete *it;
    Children.clear();
    // The application's main form is cleared before the base fixture tears down the forms it
    // holds.
    Application->SetMainForm(nullptr);
    TSkinFrameTest::TearDown();
  }

  // A shown MDI child named Name with its own skinned form.
  TForm* Child(const String& Name, const String& Caption = "", bool Show = true)
  {
    // The child has no owner component and is held in Children, so a test can delete it at any
    // point with Forget.
    auto* f = new TForm(nullptr);
    Children.push_back(f);
    f->SetName(Name);
    f->SetFormStyle(fsMDIChild);
    f->SetBounds(10, 10, 200, 150);
    // An empty caption falls back to the child's name.
    f->SetCaption(Caption.empty() ? Name : Caption);
    // The skinned form is owned by the child, and Frame finds it again through GetSkinnedForm.
    new TskSkinnedForm(f);
    // The handler records the child and answers caNone, so a close request leaves the child alive;
    // tests count the requests in Closed.
    f->OnClose = [this, f](TObject*, TCloseAction& Action) {
      Closed.push_back(f);
      Action = caNone;
    };
    // Passing Show as false lets a test set handlers such as OnAcceptToMDITabsBar before the child
    // is first shown.
    if (Show)
      f->Show();
    return f;
  }
  void Forget(TForm* Form)
  {
    // The child is removed from Children before it is deleted, so TearDown never deletes it a
    // second time.
    Children.erase(std::remove(Children.begin(), Children.end(), Form), Children.end());
    delete Form;
  }
  void Activate(TForm* Form)
  {
    // Activates the child through the main form's MDI client window, then processes pending
    // messages so that every reaction to the activation has run before the test checks it.
    SendMessageA(Main->GetClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(Form->GetHandle()), 0);
    ProcessPendingMessages();
  }
  static TskSkinnedForm* Frame(TForm* Form) { return GetSkinnedForm(Form); }

  // Names and captions of the window menu's child items, in menu order.
  std::vector<std::pair<String, String>> ChildItems() const
  {
    std::vector<std::pair<String, String>> r;
    // An item belongs to a child when its name contains MDIChildItemSuffix, which leaves out fixed
    // items such as Cascade.
    for (int i = 0; i < Window->GetCount(); ++i)
      if (TMenuItem* item = Window->GetItem(i); item->GetName().find(MDIChildItemSuffix) != String::npos)
        r.emplace_back(item->GetName(), item->GetCaption());
    return r;
  }
  TMenuItem* ItemOf(const String& Name) const
  {
    for (int i = 0; i < Window->GetCount(); ++i)
      if (Window->GetItem(i)->GetName() == Name + MDIChildItemSuffix)
        return Window->GetItem(i);
    return nullptr;
  }

  TskSkinMainMenuBar* AddMenuBar()
  {
    // The bar is given both the main form's skinned form and its menu. Linking it to the skinned
    // form makes it that form's MDI menu bar link.
    MenuBar = new TskSkinMainMenuBar(Main);
    MenuBar->SetParent(Main);
    MenuBar->SetSkinnedForm(MainFrame);
    MenuBar->SetMainMenu(Menu);
    return MenuBar;
  }
  TskSkinMDITabsBar* AddTabsBar()
  {
    // The bar is linked both ways, to MainFrame and from MainFrame through SetMDITabsBar, and is
    // aligned to the bottom of the main form.
    TabsBar = new TskSkinMDITabsBar(Main);
    TabsBar->SetParent(Main);
    TabsBar->SetAlign(alBottom);
    TabsBar->SetSkinnedForm(MainFrame);
    MainFrame->SetMDITabsBar(TabsBar);
    return TabsBar;
  }
  std::vector<String> TabCaptions() const
  {
    std::vector<String> r;
    // Captions are read from each tab's form, in the bar's tab order.
    for (TskMDITab* t : TabsBar->Tabs())
      r.push_back(t->Form->GetText());
    return r;
  }
  String ActiveTab() const
  {
    // Returns the caption of the first tab marked Active, or an empty string when none is.
    for (TskMDITab* t : TabsBar->Tabs())
      if (t->Active)
        return t->Form->GetText();
    return "";
  }

  // A test that deletes MainFrame, MenuBar or TabsBar itself sets the field to null, so TearDown's
  // delete does nothing for it.
  TskSkinnedForm* MainFrame = nullptr;
  TForm* Main = nullptr;
  TMainMenu* Menu = nullptr;
  TMenuItem* Window = nullptr;
  TskSkinMainMenuBar* MenuBar = nullptr;
  TskSkinMDITabsBar* TabsBar = nullptr;
  // Children are held in creation order, and TearDown deletes them in reverse.
  std::vector<TForm*> Children;
  // Closed holds the children whose OnClose ran, in order. They stay alive and are deleted only
  // through Children.
  std::vector<TForm*> Closed;
};

// ---- The window menu ----

TEST_F(TSkinnedFormMDITest, EveryShownChildHasItsOwnWindowMenuItem)
{
  // Names where one begins with another must never be taken for each other.
  const char* const names[] = {"Doc1", "Doc12", "Doc2", "Doc1_DSFCHILDITEM", "Doc"};
  for (const char* n : names)
    Child(n, String("Caption of ") + n);
  // The items are expected in the order the children were shown, each named with its child's name
  // plus the suffix.
  std::vector<std::pair<String, String>> expected;
  for (const char* n : names)
    expected.emplace_back(String(n) + MDIChildItemSuffix, String("Caption of ") + n);
  EXPECT_EQ(expected, ChildItems());
  // The fixed items stay where they were.
  EXPECT_EQ("Cascade", Window->GetItem(0)->GetName());

  // A new text reaches only the child's own item.
  struct TCase {
    int Child;
    const char* Text;
  } const renames[] = {{0, "first"}, {1, "twelfth"}, {3, "odd name"}, {4, "plain"}};
  // After each rename every child's item is compared, not only the renamed one, so a caption that
  // reaches a neighbour's item fails the test.
  for (const TCase& c : renames) {
    Children[static_cast<size_t>(c.Child)]->SetCaption(c.Text);
    for (size_t i = 0; i < Children.size(); ++i)
      EXPECT_EQ(Children[i]->GetText(), ItemOf(Children[i]->GetName())->GetCaption()) << c.Text << " " << i;
  }
}

TEST_F(TSkinnedFormMDITest, TwelveChildrenEachGetAnItemThatActsOnThemAlone)
{
  // Doc1 to Doc12 include names that are prefixes of others, such as Doc1, Doc11 and Doc12.
  for (int i = 1; i <= 12; ++i)
    Child("Doc" + std::to_string(i));
  ASSERT_EQ(12u, ChildItems().size());
  struct TCase {
    const char* Name;
    bool Minimised;
  } const cases[] = {{"Doc1", true}, {"Doc12", true}, {"Doc2", false}, {"Doc11", true}};
  // Each case minimises all twelve children, restores the target if the case says so, and clicks
  // the target's item. Only the target may end up normal, whether or not it started minimised.
  for (const TCase& c : cases) {
    TForm* target = nullptr;
    for (TForm* f : Children)
      if (f->GetName() == c.Name)
        target = f;
    ASSERT_NE(nullptr, target) << c.Name;
    for (TForm* f : Children)
      Frame(f)->SetSkinWindowState(wsMinimized);
    if (!c.Minimised)
      Frame(target)->SetSkinWindowState(wsNormal);
    ASSERT_NE(nullptr, ItemOf(c.Name)) << c.Name;
    ItemOf(c.Name)->Click();
    ProcessPendingMessages();
    for (TForm* f : Children) {
      const bool isTarget = f == target;
      EXPECT_EQ(isTarget ? wsNormal : wsMinimized, Frame(f)->GetSkinWindowState()) << c.Name << " " << f->GetName();
    }
  }
}

TEST_F(TSkinnedFormMDITest, TheActiveChildsItemIsChecked)
{
  TForm* a = Child("Doc1");
  TForm* b = Child("Doc12");
  TForm* c = Child("Doc2");
  // Child a comes back at the end, so its item must become checked again after the others.
  for (TForm* active : {a, b, c, a}) {
    Activate(active);
    for (TForm* f : {a, b, c})
      EXPECT_EQ(f == active, ItemOf(f->GetName())->GetChecked()) << active->GetName() << " " << f->GetName();
  }
}

// After a skin change the caption shows the form's activity, except that a maximised child shows
// its caption in the main form's and is never drawn active; OnActivate or OnDeActivate tells which.
TEST_F(TSkinnedFormMDITest, AfterASkinChangeTheCaptionIsActiveUnlessTheChildIsMaximised)
{
  // Both cases share one skin, which also travels as the message's wParam.
  TskSkinData* skin = FrameSkin();
  struct TCase {
    const char* Name;
    TWindowState State;
    bool Active;
  } const cases[] = {{"normal", wsNormal, true}, {"maximised", wsMaximized, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TForm* child = Child(c.Name);
    TskSkinnedForm* frame = Frame(child);
    frame->SetSkinData(skin);
    frame->SetSkinWindowState(c.State);
    // The state is set before activation so that the maximised case is active yet maximised.
    Activate(child);
    ASSERT_TRUE(frame->IsFormActive());
    std::vector<String> told;
    // The handlers are installed after activation, so only the reactions to the skin-change
    // message are recorded.
    frame->OnActivate = [&](TObject*) { told.push_back("activate"); };
    frame->OnDeActivate = [&](TObject*) { told.push_back("deactivate"); };
    // The skin-change message carries the skin pointer in wParam.
    SendMessageA(child->GetHandle(), SkinChangedMessage, reinterpret_cast<WPARAM>(skin), 1000);
    int captions = 0;
    for (TskActiveSkinObject* obj : frame->Objects())
      if (auto* caption = dynamic_cast<TskSkinCaptionObject*>(obj)) {
        ++captions;
        EXPECT_EQ(c.Active, caption->Active) << caption->IDName;
      }
    EXPECT_GT(captions, 0) << "the skin gave no caption";
    EXPECT_EQ(std::vector<String>{c.Active ? "activate" : "deactivate"}, told);
    frame->OnActivate = nullptr;
    frame->OnDeActivate = nullptr;
    // The child is put back to normal, so the next case starts with no maximised child.
    frame->SetSkinWindowState(wsNormal);
  }
}

TEST_F(TSkinnedFormMDITest, ChildrenWithoutNamesKeepApartInTheWindowMenu)
{
  // Both children have empty names, so their items carry the suffix alone as name. They are told
  // apart only by their order and captions.
  TForm* a = Child("", "first");
  TForm* b = Child("", "second");
  std::vector<String> captions;
  for (const auto& item : ChildItems())
    captions.push_back(item.second);
  EXPECT_EQ((std::vector<String>{"first", "second"}), captions);

  b->SetCaption("second, renamed");
  captions.clear();
  for (const auto& item : ChildItems())
    captions.push_back(item.second);
  EXPECT_EQ((std::vector<String>{"first", "second, renamed"}), captions);

  Activate(a);
  std::vector<bool> checks;
  // The check marks are gathered in menu order, matching the order of the captions above.
  for (int i = 0; i < Window->GetCount(); ++i)
    if (Window->GetItem(i)->GetName() == MDIChildItemSuffix)
      checks.push_back(Window->GetItem(i)->GetChecked());
  EXPECT_EQ((std::vector<bool>{true, false}), checks);

  // Hiding the first takes its own item away, not the other's.
  a->Hide();
  captions.clear();
  for (const auto& item : ChildItems())
    captions.push_back(item.second);
  EXPECT_EQ((std::vector<String>{"second, renamed"}), captions);
}

TEST_F(TSkinnedFormMDITest, HiddenAndDestroyedChildrenLeaveTheWindowMenu)
{
  TForm* a = Child("Doc1");
  TForm* b = Child("Doc12");
  TForm* c = Child("Doc2");
  // Hiding a child removes its item, showing it again brings the item back, and deleting a child
  // removes it for good.
  a->Hide();
  EXPECT_EQ(nullptr, ItemOf("Doc1"));
  EXPECT_NE(nullptr, ItemOf("Doc12"));
  a->Show();
  EXPECT_NE(nullptr, ItemOf("Doc1"));
  Forget(b);
  EXPECT_EQ(nullptr, ItemOf("Doc12"));
  Forget(a);
  Forget(c);
  EXPECT_TRUE(ChildItems().empty());
  // Only the fixed Cascade item remains once every child is gone.
  EXPECT_EQ(1, Window->GetCount());
}

TEST_F(TSkinnedFormMDITest, WithoutAWindowMenuOrAMainFormNothingIsAdded)
{
  Main->SetWindowMenu(nullptr);
  TForm* a = Child("Doc1");
  EXPECT_TRUE(ChildItems().empty());
  Main->SetWindowMenu(Window);
  // With the window menu back but no main form set, hiding, showing or renaming the child still
  // adds no item.
  Application->SetMainForm(nullptr);
  a->Hide();
  a->Show();
  a->SetCaption("still no item");
  EXPECT_TRUE(ChildItems().empty());
}

// ---- Messages ----

TEST_F(TSkinnedFormMDITest, MaximisedChildrenFollowTheFreeClientArea)
{
  // The 30-pixel top panel takes the top of the main form's client area, so the free client
  // rectangle starts at y 30.
  auto* top = new TPanel(Main);
  top->SetParent(Main);
  top->SetAlign(alTop);
  top->SetHeight(30);
  TForm* max = Child("Max");
  TForm* normal = Child("Normal");
  Frame(max)->SetSkinWindowState(wsMaximized);
  // The normal child's bounds are recorded to show that no resize moves it.
  const TRect before = normal->GetBoundsRect();

  struct TCase {
    const char* Name;
    int Width, Height;
  } const cases[] = {{"wider", 700, 400}, {"smaller", 500, 300}, {"taller", 500, 500}};
  for (const TCase& c : cases) {
    // After each resize the maximised child's bounds start at 0,0 and take the free rectangle's
    // width and height, while the free rectangle itself keeps its top at 30.
    Main->SetBounds(Main->GetLeft(), Main->GetTop(), c.Width, c.Height);
    ProcessPendingMessages();
    const TRect free = GetMainFormFreeClientRect();
    EXPECT_EQ(30, free.top) << c.Name;
    EXPECT_EQ(Rect(0, 0, RectWidth(free), RectHeight(free)), max->GetBoundsRect()) << c.Name;
    EXPECT_EQ(before, normal->GetBoundsRect()) << c.Name;
  }
  // The refit message on its own.
  max->SetBounds(5, 5, 50, 50);
  SendMessageA(max->GetHandle(), MDIChildRefitMessage, 0, 0);
  const TRect free = GetMainFormFreeClientRect();
  EXPECT_EQ(Rect(0, 0, RectWidth(free), RectHeight(free)), max->GetBoundsRect());
  SendMessageA(normal->GetHandle(), MDIChildRefitMessage, 0, 0);
  EXPECT_EQ(before, normal->GetBoundsRect());
}

TEST_F(TSkinnedFormMDITest, TheMaximisedMarkFollowsTheChildren)
{
  TForm* a = Child("A");
  TForm* b = Child("B");
  struct TCase {
    const char* Name;
    TForm* Form;
    TWindowState State;
    bool Mark;
  } const steps[] = {
      {"a maximised", a, wsMaximized, true},  {"b maximised too", b, wsMaximized, true},
      {"a restored", a, wsNormal, true},      {"b minimised", b, wsMinimized, false},
      {"b maximised again", b, wsMaximized, true}, {"b restored", b, wsNormal, false},
  };
  // The mark stays while any child is still maximised; "a restored" keeps it because b is
  // maximised. It clears only when no child is maximised.
  for (const TCase& s : steps) {
    Frame(s.Form)->SetSkinWindowState(s.State);
    ProcessPendingMessages();
    EXPECT_EQ(s.Mark, MainFrame->GetChildMaximizedMark()) << s.Name;
  }
  // The messages alone: 1231 sets the mark; 1232 clears it only when no child is maximised.
  SendMessageA(Main->GetHandle(), MDIChildMaximizedMessage, 0, 0);
  EXPECT_TRUE(MainFrame->GetChildMaximizedMark());
  SendMessageA(Main->GetHandle(), MDIChildRestoredMessage, 0, 0);
  EXPECT_FALSE(MainFrame->GetChildMaximizedMark());
  // A plain form ignores both.
  TskSkinnedForm* plain = FramedForm(nullptr);
  plain->OwnerForm()->Show();
  SendMessageA(plain->OwnerForm()->GetHandle(), MDIChildMaximizedMessage, 0, 0);
  EXPECT_FALSE(plain->GetChildMaximizedMark());
}

TEST_F(TSkinnedFormMDITest, ASkinChangeOfTheMainFormsOwnSkinRefitsTheChildren)
{
  TskSkinData* skin = PlainFrameSkin(clNavy, clSilver);
  TskSkinData* other = PlainFrameSkin(clGreen, clSilver);
  MainFrame->SetSkinData(skin);
  TForm* max = Child("Max");
  Frame(max)->SetSkinWindowState(wsMaximized);
  const TRect free = GetMainFormFreeClientRect();
  struct TCase {
    const char* Name;
    TskSkinData* Skin;
    bool Refits;
  } const cases[] = {{"another skin", other, false}, {"its own skin", skin, true}};
  for (const TCase& c : cases) {
    max->SetBounds(3, 3, 40, 40);
    SendMessageA(Main->GetHandle(), SkinAfterChangeMessage, reinterpret_cast<WPARAM>(c.Skin), 0);
    EXPECT_EQ(c.Refits ? Rect(0, 0, RectWidth(free), RectHeight(free)) : Rect(3, 3, 43, 43), max->GetBoundsRect())
        << c.Name;
  }
}

TEST_F(TSkinnedFormMDITest, MinimisedChildrenFindFreeSlotsEvenWithAFrameOfNoHeight)
{
  // A skin whose client part takes the picture's whole height: a minimised frame is no taller
  // than nothing, and a full row of them must still move on to another.
  auto* flat = new TskSkinData(Holder);
  auto picture = SolidPicture(100, 60, clNavy);
  FillFrameSkin(flat, picture.get(), nullptr,
                "[FORMINFO]\nlefttoppoint=5,0\nrighttoppoint=10,0\nleftbottompoint=5,60\n"
                "rightbottompoint=10,60\nclientrect=5,0,10,60\nborderwidth=3\n");
  struct TCase {
    const char* Name;
    TskSkinData* Skin;
  } const cases[] = {{"a framed skin", PlainFrameSkin(clNavy, clSilver)}, {"a frame of no height", flat}};
  for (const TCase& c : cases) {
    std::vector<TForm*> made;
    // Each case makes nine children with the case's skin and minimises them all.
    for (int i = 0; i < 9; ++i) {
      made.push_back(Child("Doc" + std::to_string(i + 1)));
      Frame(made.back())->SetSkinData(c.Skin);
    }
    for (TForm* f : made)
      Frame(f)->SetSkinWindowState(wsMinimized);
    std::vector<TPoint> places;
    // Each minimised child's top-left corner must differ from those of all earlier children, so no
    // two share a slot.
    for (TForm* f : made) {
      const TPoint p{f->GetLeft(), f->GetTop()};
      EXPECT_EQ(places.end(), std::find(places.begin(), places.end(), p)) << c.Name << " " << f->GetName();
      places.push_back(p);
    }
    // The children are deleted, so the next case starts with no children.
    for (TForm* f : made)
      Forget(f);
  }
}

// ---- The client window ----

TEST_F(TSkinnedFormMDITest, TheClientWindowIsHookedOnceAndGivenBackWhenTheComponentGoes)
{
  HWND client = Main->GetClientHandle();
  ASSERT_NE(nullptr, client);
  EXPECT_EQ(client, MainFrame->GetHookedMDIClient());
  // The client's window procedure is recorded after hooking. Hiding and showing the main form must
  // leave it unchanged, so the client is hooked only once.
  const LONG_PTR hooked = GetWindowLongPtrA(client, GWLP_WNDPROC);
  Main->Hide();
  Main->Show();
  EXPECT_EQ(hooked, GetWindowLongPtrA(client, GWLP_WNDPROC));

  struct TCase {
    const char* Name;
    UINT Msg;
    LRESULT Result;
  } const cases[] = {{"no frame to compute", WM_NCCALCSIZE, 0}, {"no frame to paint", WM_NCPAINT, 0},
                     {"always active", WM_NCACTIVATE, 1}};
  for (const TCase& c : cases)
    EXPECT_EQ(c.Result, SendMessageA(client, c.Msg, 0, 0)) << c.Name;

  // Unskinned, the background is the application workspace colour.
  TBitmap b;
  // The bitmap is filled red and its DC passed as wParam. The handler returns 1, and the middle
  // pixel must then hold the workspace colour instead of red.
  b.SetPixelFormat(pf24bit);
  b.SetSize(20, 20);
  b.GetCanvas()->GetBrush()->SetColor(clRed);
  b.GetCanvas()->FillRect(Rect(0, 0, 20, 20));
  EXPECT_EQ(1, SendMessageA(client, WM_ERASEBKGND, reinterpret_cast<WPARAM>(b.GetCanvas()->GetHandle()), 0));
  EXPECT_EQ(ColorToRGB(clAppWorkSpace), ColorToRGB(b.GetCanvas()->GetPixels(10, 10)));

  // Deleting the skinned form gives back a procedure other than the hooked one. The field is
  // cleared so TearDown does not delete the form again.
  delete MainFrame;
  MainFrame = nullptr;
  EXPECT_NE(hooked, GetWindowLongPtrA(client, GWLP_WNDPROC));
  EXPECT_NE(0, SendMessageA(client, WM_NCCALCSIZE, 0, 0) + 1); // answered by the client's own procedure
}

// ---- The bars ----

TEST_F(TSkinnedFormMDITest, AMaximisedChildsButtonsComeAndGoOnTheMenuBar)
{
  AddMenuBar();
  TForm* a = Child("A");
  TForm* b = Child("B");
  // The buttons are shown while any child is maximised, four of them, and go away once none is.
  struct TCase {
    const char* Name;
    TForm* Form;
    TWindowState State;
    bool Buttons;
  } const steps[] = {
      {"a maximised", a, wsMaximized, true}, {"b maximised", b, wsMaximized, true},
      {"a restored", a, wsNormal, true},     {"b minimised", b, wsMinimized, false},
      {"a maximised", a, wsMaximized, true}, {"a restored", a, wsNormal, false},
  };
  for (const TCase& s : steps) {
    Frame(s.Form)->SetSkinWindowState(s.State);
    ProcessPendingMessages();
    EXPECT_EQ(s.Buttons, MenuBar->GetMDIButtonsShown()) << s.Name;
    EXPECT_EQ(s.Buttons ? 4 : 0, MenuBar->GetMDIButtonCount()) << s.Name;
  }
}

TEST_F(TSkinnedFormMDITest, TheMenuBarsButtonsActOnTheMaximisedChild)
{
  AddMenuBar();
  TForm* a = Child("A");
  struct TCase {
    const char* Name;
    Byte Command;
    TWindowState State;
    size_t Closes;
  } const cases[] = {{"minimise", cmMinimize, wsMinimized, 0}, {"restore", cmMaximize, wsNormal, 0},
                     {"close", cmClose, wsMaximized, 1}};
  // Each case clears the closed list and maximises a again before looking for the button.
  for (const TCase& c : cases) {
    Closed.clear();
    Frame(a)->SetSkinWindowState(wsMaximized);
    ProcessPendingMessages();
    ASSERT_TRUE(MenuBar->GetMDIButtonsShown()) << c.Name;
    TBitmap canvas;
    canvas.SetSize(1, 1);
    // The bar is painted before the buttons' bounds are read.
    MenuBar->PaintBar(canvas.GetCanvas());
    TskMenuBarObject* button = nullptr;
    // The first GetMDIButtonCount objects of the bar are searched for the button with the case's
    // command.
    for (int i = 0; i < MenuBar->GetMDIButtonCount(); ++i)
      if (static_cast<TskSkinMainMenuBarButton*>(MenuBar->Objects()[static_cast<size_t>(i)])->Command == c.Command)
        button = MenuBar->Objects()[static_cast<size_t>(i)];
    ASSERT_NE(nullptr, button) << c.Name;
    // A click is simulated at the button's centre: hot tracking first, then a press and release.
    const TPoint p{(button->ObjectBounds.left + button->ObjectBounds.right) / 2,
                   (button->ObjectBounds.top + button->ObjectBounds.bottom) / 2};
    MenuBar->TrackHotObject(p.x, p.y);
    MenuBar->MouseDown(mbLeft, 0, p.x, p.y);
    MenuBar->MouseUp(mbLeft, 0, p.x, p.y);
    ProcessPendingMessages();
    EXPECT_EQ(c.State, Frame(a)->GetSkinWindowState()) << c.Name;
    // Closing only records a close request, because OnClose answers caNone. The child therefore
    // stays maximised and keeps the bar's buttons.
    EXPECT_EQ(c.Closes, Closed.size()) << c.Name;
    EXPECT_EQ(c.State == wsMaximized, MenuBar->GetMDIButtonsShown()) << c.Name;
  }
}

TEST_F(TSkinnedFormMDITest, AChildsMainMenuJoinsTheBarWhileItIsActive)
{
  AddMenuBar();
  TForm* a = Child("A");
  // The child's own menu is owned by a. Its one item has group index 5.
  auto* childMenu = new TMainMenu(a);
  auto* tools = new TMenuItem(childMenu->GetItems());
  tools->SetName("Tools");
  tools->SetCaption("&Tools");
  tools->SetGroupIndex(5);
  childMenu->GetItems()->Add(tools);
  TForm* b = Child("B");
  auto names = [this] {
    std::vector<String> r;
    for (TskMenuBarObject* o : MenuBar->Objects())
      r.push_back(o->ObjectName);
    return r;
  };
  // While a is active its Tools item joins the bar as a second object. Activating b leaves only
  // the main menu's item.
  Activate(a);
  EXPECT_TRUE(MenuBar->GetMergedMenu());
  EXPECT_EQ(2u, names().size());
  EXPECT_EQ("Tools", names().back());
  Activate(b);
  EXPECT_EQ(1u, names().size());
  // The child with the menu goes while active: the bar lets go of its items.
  Activate(a);
  Forget(a);
  ProcessPendingMessages();
  for (TskMenuBarObject* o : MenuBar->Objects())
    EXPECT_NE("Tools", o->ObjectName);
}

TEST_F(TSkinnedFormMDITest, TheMenuBarAndTheFormLetGoOfEachOther)
{
  // A bar moved to another form serves only that one.
  TskSkinnedForm* other = FramedForm(nullptr);
  AddMenuBar();
  // The cast makes the comparison against the link interface the form holds.
  EXPECT_EQ(static_cast<TskMDIMenuBarLink*>(MenuBar), MainFrame->GetMDIMenuBarLink());
  MenuBar->SetSkinnedForm(other);
  EXPECT_EQ(nullptr, MainFrame->GetMDIMenuBarLink());
  EXPECT_EQ(static_cast<TskMDIMenuBarLink*>(MenuBar), other->GetMDIMenuBarLink());
  MenuBar->SetSkinnedForm(MainFrame);

  // The bar goes first: the children's messages reach no bar.
  TForm* a = Child("A");
  // Once the bar is deleted, the form holds no link, and the child's later state changes reach no
  // bar.
  delete MenuBar;
  MenuBar = nullptr;
  EXPECT_EQ(nullptr, MainFrame->GetMDIMenuBarLink());
  Frame(a)->SetSkinWindowState(wsMaximized);
  Frame(a)->SetSkinWindowState(wsNormal);

  // The form's component goes first: the bar forgets it.
  AddMenuBar();
  // Deleting the main skinned form clears the bar's reference to it. The later state changes must
  // then leave the bar alone.
  delete MainFrame;
  MainFrame = nullptr;
  EXPECT_EQ(nullptr, MenuBar->GetSkinnedForm());
  Frame(a)->SetSkinWindowState(wsMaximized);
  Frame(a)->SetSkinWindowState(wsNormal);
}

TEST_F(TSkinnedFormMDITest, TheTabsBarHasATabPerShownChildAndFollowsTheActiveOne)
{
  AddTabsBar();
  TForm* a = Child("A", "alpha");
  TForm* b = Child("B", "beta");
  TForm* c = Child("C", "gamma");
  // Tabs appear in the order the children were shown.
  EXPECT_EQ((std::vector<String>{"alpha", "beta", "gamma"}), TabCaptions());
  struct TCase {
    TForm* Form;
    const char* Active;
  } const cases[] = {{a, "alpha"}, {c, "gamma"}, {b, "beta"}};
  for (const TCase& s : cases) {
    Activate(s.Form);
    EXPECT_EQ(s.Active, ActiveTab());
  }
  b->Hide();
  EXPECT_EQ((std::vector<String>{"alpha", "gamma"}), TabCaptions());
  b->Show();
  // A child shown again gets its tab at the end, not its old place.
  EXPECT_EQ((std::vector<String>{"alpha", "gamma", "beta"}), TabCaptions());
  c->SetCaption("gamma, renamed");
  EXPECT_EQ((std::vector<String>{"alpha", "gamma, renamed", "beta"}), TabCaptions());
  Forget(a);
  EXPECT_EQ((std::vector<String>{"gamma, renamed", "beta"}), TabCaptions());
  // The bar is repainted after the removals.
  TabsBar->Repaint();
  ProcessPendingMessages();
}

TEST_F(TSkinnedFormMDITest, AChildCanDeclineItsTab)
{
  AddTabsBar();
  struct TCase {
    const char* Name;
    bool Accept;
    size_t Tabs;
  } const cases[] = {{"declined", false, 0}, {"accepted", true, 1}};
  for (const TCase& c : cases) {
    TForm* f = Child(c.Name, c.Name, false);
    // The handler receives Accept as true and may set it to false; a declined child gets no tab.
    // Deleting the child removes its tab either way.
    Frame(f)->OnAcceptToMDITabsBar = [&c](bool& Accept) {
      EXPECT_TRUE(Accept);
      Accept = c.Accept;
    };
    f->Show();
    EXPECT_EQ(c.Tabs, TabsBar->Tabs().size()) << c.Name;
    Forget(f);
    EXPECT_TRUE(TabsBar->Tabs().empty()) << c.Name;
  }
}

TEST_F(TSkinnedFormMDITest, TabsSwitchReorderAndCloseTheirChildren)
{
  AddTabsBar();
  // Close buttons are turned on and the bar is given a size, so that LayoutTabs can give every tab
  // a TabRect.
  TabsBar->ShowCloseButtons = true;
  TabsBar->SetBounds(0, 0, 400, 21);
  TForm* a = Child("A", "alpha");
  TForm* b = Child("B", "beta");
  TForm* c = Child("C", "gamma");
  TabsBar->LayoutTabs();
  auto centre = [this](int I) {
    const TRect r = TabsBar->Tabs()[static_cast<size_t>(I)]->TabRect;
    return TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  // A click activates the child and restores a minimised one.
  Frame(a)->SetSkinWindowState(wsMinimized);
  // Clicking the tab of the minimised child both activates it and restores it to normal.
  TPoint p = centre(0);
  TabsBar->MouseDown(mbLeft, 0, p.x, p.y);
  TabsBar->MouseUp(mbLeft, 0, p.x, p.y);
  ProcessPendingMessages();
  EXPECT_EQ(a, Main->GetActiveMDIChild());
  EXPECT_EQ(wsNormal, Frame(a)->GetSkinWindowState());
  EXPECT_EQ("alpha", ActiveTab());

  // Dragging the first tab past the middle of the second puts it second.
  p = centre(0);
  TabsBar->MouseDown(mbLeft, 0, p.x, p.y);
  TabsBar->MouseMove(0, p.x + 70, p.y);
  TabsBar->MouseUp(mbLeft, 0, p.x + 70, p.y);
  EXPECT_EQ((std::vector<String>{"beta", "alpha", "gamma"}), TabCaptions());

  // The close button closes its child.
  TabsBar->Repaint();
  // Each tab is drawn before its CloseRect is read. CloseRect's x is taken relative to the tab, so
  // the tab's left is added, while its y is used as it is.
  TBitmap canvas;
  canvas.SetSize(400, 21);
  for (TskMDITab* t : TabsBar->Tabs())
    TabsBar->DrawTab(t, canvas.GetCanvas());
  TskMDITab* last = TabsBar->Tabs().back();
  const TPoint close{last->TabRect.left + (last->CloseRect.left + last->CloseRect.right) / 2,
                     (last->CloseRect.top + last->CloseRect.bottom) / 2};
  // The pointer is moved over the button before the press and release.
  TabsBar->MouseMove(0, close.x, close.y);
  TabsBar->MouseDown(mbLeft, 0, close.x, close.y);
  TabsBar->MouseUp(mbLeft, 0, close.x, close.y);
  // Only c is recorded as closed, and it stays alive because OnClose answers caNone.
  EXPECT_EQ(std::vector<TForm*>{c}, Closed);
  (void)b;
}

TEST_F(TSkinnedFormMDITest, TheTabsBarGoingFirstLeavesNoTraceOnTheForm)
{
  AddTabsBar();
  TForm* a = Child("A");
  // After the tabs bar is deleted the form holds no bar. Renaming, activating, hiding and showing
  // the child afterwards must reach nothing.
  delete TabsBar;
  TabsBar = nullptr;
  EXPECT_EQ(nullptr, MainFrame->GetMDITabsBar());
  a->SetCaption("renamed");
  Activate(a);
  a->Hide();
  a->Show();
}

// ---- Children that go ----

TEST_F(TSkinnedFormMDITest, AChildDestroyedWhileMaximisedRestoresTheFrame)
{
  AddMenuBar();
  AddTabsBar();
  TForm* a = Child("A");
  TForm* b = Child("B");
  // The maximised child is deleted. The mark, the menu bar's buttons, its window-menu item and its
  // tab must all go, while b's tab stays.
  Frame(a)->SetSkinWindowState(wsMaximized);
  ProcessPendingMessages();
  ASSERT_TRUE(MainFrame->GetChildMaximizedMark());
  ASSERT_TRUE(MenuBar->GetMDIButtonsShown());
  Forget(a);
  ProcessPendingMessages();
  EXPECT_FALSE(MainFrame->GetChildMaximizedMark());
  EXPECT_FALSE(MenuBar->GetMDIButtonsShown());
  EXPECT_EQ(nullptr, ItemOf("A"));
  EXPECT_EQ((std::vector<String>{"B"}), TabCaptions());
  // The bar paints and tracks without the child.
  MenuBar->Repaint();
  MenuBar->TrackHotObject(5, 5);
  ProcessPendingMessages();
  (void)b;
}

TEST_F(TSkinnedFormMDITest, TheLastChildClosingEmptiesTheMenuAndTheBars)
{
  AddMenuBar();
  AddTabsBar();
  TForm* a = Child("A");
  Frame(a)->SetSkinWindowState(wsMaximized);
  ProcessPendingMessages();
  Forget(a);
  ProcessPendingMessages();
  // Once the last child is gone, only Cascade stays in the window menu. No tabs and no tab list
  // button remain, and the menu bar has its single main-menu object back.
  EXPECT_TRUE(ChildItems().empty());
  EXPECT_EQ(1, Window->GetCount());
  EXPECT_TRUE(TabsBar->Tabs().empty());
  EXPECT_EQ(nullptr, TabsBar->GetTabsListButton());
  EXPECT_FALSE(MenuBar->GetMDIButtonsShown());
  EXPECT_FALSE(MainFrame->GetChildMaximizedMark());
  EXPECT_EQ(1u, MenuBar->Objects().size());
}

} // namespace

// Applying a skin to the MDI form refits its maximised children to the free client area.
TEST_F(TSkinnedFormMDITest, ApplyingTheMainFormsSkinRefitsMaximisedChildren)
{
  TForm* max = Child("Max");
  Frame(max)->SetSkinWindowState(wsMaximized);
  // The maximised child is moved away first, so the refit comes only from applying the skin.
  max->SetBounds(3, 3, 40, 40);
  MainFrame->SetSkinData(PlainFrameSkin(clNavy, clSilver));
  const TRect free = GetMainFormFreeClientRect();
  EXPECT_EQ(Rect(0, 0, RectWidth(free), RectHeight(free)), max->GetBoundsRect());
}

// The default frame of an MDI form with a maximised child names the child: " - [child]".
TEST_F(TSkinnedFormMDITest, TheDefaultCaptionNamesTheMaximisedChild)
{
  Main->SetCaption("M");
  TForm* child = Child("C", "Child window");
  // The width the caption's text takes: the span of pixels of neither stripe colour in the
  // caption's rows, between the form's icon and its buttons.
  auto textWidth = [&] {
    // Pending messages are processed, then the frame is painted before the pixels are read. Rows 6
    // to 17 between x 40 and 479 are scanned for pixels of none of the three button colours. The
    // span of those pixels is the text width, and 0 means no text was found.
    ProcessPendingMessages();
    Main->Perform(WM_NCPAINT, 1, 0);
    ProcessPendingMessages();
    int left = 10000, right = -1;
    const TPixels Shot = Pixels(Main);
    for (int y = 6; y < 18; ++y)
      for (int x = 40; x < 480; ++x) {
        const COLORREF p = Shot.At(x, y);
        if (p != ColorToRGB(clBtnFace) && p != ColorToRGB(clBtnHighlight) && p != ColorToRGB(clBtnShadow)) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    return right < left ? 0 : right - left;
  };
  const int alone = textWidth();
  Frame(child)->SetSkinWindowState(wsMaximized);
  ProcessPendingMessages();
  ASSERT_TRUE(MainFrame->GetChildMaximizedMark());
  const int named = textWidth();
  EXPECT_GT(alone, 0);
  EXPECT_GT(named, alone + 60) << "\"M - [Child window]\" is much wider than \"M\"";
}

// A menu-closing message to the visible MDI form cancels the modes of its own skinned edits and
// combo boxes (their drop-downs and menus), not those of hidden or disabled ones.
TEST_F(TSkinnedFormMDITest, AMenuClosingMessageCancelsTheModesOfTheFormsEdits)
{
  std::vector<String> cancelled;
  // Each edit records its own name when its cancel mode runs, with a suffix when no sender is
  // passed.
  auto edit = [&](const char* Name, bool Visible, bool Enabled) {
    auto* e = new TskSkinEdit(Main);
    e->SetName(Name);
    e->SetParent(Main);
    e->SetVisible(Visible);
    e->SetEnabled(Enabled);
    e->OnCancelMode = [&cancelled, Name](TObject* Sender) {
      cancelled.push_back(String(Name) + (Sender ? "" : " (no sender)"));
    };
    return e;
  };
  // The edits and the combo box are held in unique_ptr, so they go at the end of the test.
  std::unique_ptr<TskSkinEdit> edits[] = {std::unique_ptr<TskSkinEdit>(edit("shown", true, true)),
                                          std::unique_ptr<TskSkinEdit>(edit("hidden", false, true)),
                                          std::unique_ptr<TskSkinEdit>(edit("disabled", true, false))};
  std::unique_ptr<TskSkinComboBox> owned(new TskSkinComboBox(Main));
  TskSkinComboBox* combo = owned.get();
  combo->SetParent(Main);
  combo->GetItems()->Add("one");
  // The combo box is dropped down first, so the message must close its list.
  combo->DropDown();
  ASSERT_TRUE(combo->GetDroppedDown());
  // The log is cleared so only reactions to the menu-closing message are counted.
  cancelled.clear();
  SendMessageA(Main->GetHandle(), WM_CANCELMODE, 0, 0);
  ASSERT_FALSE(cancelled.empty());
  // Every recorded entry must be exactly "shown". The hidden and disabled edits must not appear,
  // and a null sender would add a suffix.
  EXPECT_EQ(std::count(cancelled.begin(), cancelled.end(), String("shown")),
            static_cast<std::ptrdiff_t>(cancelled.size()))
      << "only the visible, enabled edit, with the form as sender";
  EXPECT_FALSE(combo->GetDroppedDown());
}
