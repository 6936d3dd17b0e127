/*
 * Builds the extra controls on the main window's left column and settings pages, the main menu
 * with its skinned bar and two skinned popup menus, and wires every handler to the window W and
 * the queue panel Q. The constructor runs MakeControls, MakeMenus and Bind in that order: Bind
 * uses MenuBar from MakeMenus and the controls from MakeControls, and the menus reference controls
 * that must already exist. Page switching works by making Panel13 (settings) and p1 (main page)
 * visible in turn, then bringing one queue grid and one lower panel to the front. Converting keeps
 * g2 in front. The mail link is built by percent-encoding its subject and body.
 */
#include "app/OptionPages.h"

#include <cmath>
#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

#include "app/AboutBox.h"
#include "app/MainWindow.h"
#include "app/QueueEditPanel.h"
#include "app/WindowParts.h"
#include "core/OptionControls.h"
#include "core/qv_cmdline.h"
#include "core/qv_functions.h"
#include "core/qv_scan.h"
#include "platform/os/Folders.h"
#include "platform/os/Shell.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Image.h"
#include "skin/frame/SkinMainMenuBar.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/input/SkinMenu.h"

namespace {

// Used as the shortcut name in the SendTo and Startup folders, and as the text AddOnMarked looks
// for in the window's titles.
const char* const ProductName = "Quelvo 3";
// These indices follow the order in which the tab sheets were added to skSkinPageControl1. Index 5
// is the "Version Info" sheet and 7 the add-on sheet. Index 8 (Advanced) has no constant here.
constexpr int PageGeneral = 0, PageLanguage = 1, PageDvd = 2, PageConversion = 3, PageAutomation = 4,
              PageVersion = 5, PageDevices = 6, PageHastekit = 7;

// The caption is set after the name, so the text given here is the one that stays, even "" for
// panels.
template <class T>
T* Put(TComponent* Owner, TWinControl* Parent, const char* Name, const char* Caption, int Left, int Top, int Width,
       int Height)
{
  auto* C = new T(Owner);
  BeginMaking(C);
  C->SetName(Name);
  C->SetCaption(Caption);
  C->SetParent(Parent);
  C->SetBounds(Left, Top, Width, Height);
  EndMaking(C);
  return C;
}

TskSkinSpeedButton* PutButton(TComponent* Owner, TWinControl* Parent, const char* Name, const char* Caption, int Left,
                              int Top, int Width = 120)
{
  auto* B = Put<TskSkinSpeedButton>(Owner, Parent, Name, Caption, Left, Top, Width, 24);
  B->SetSkinDataName("button");
  return B;
}

// A menu item with its action, added under Parent.
TMenuItem* Item(TMenuItem* Parent, const char* Caption, TNotifyEvent Click = nullptr)
{
  // The item is owned by Parent. A null Click leaves OnClick unset, so the item does nothing when
  // chosen.
  auto* I = new TMenuItem(Parent);
  I->SetCaption(Caption);
  if (Click) I->OnClick = std::move(Click);
  Parent->Add(I);
  return I;
}

// Walks Path one level at a time and takes the first child whose caption equals the step exactly.
// A missing step makes At null, and every later step then stays null. An empty Path returns Root.
// Example: {"Edit", "Profile"} gives the Profile submenu.
TMenuItem* Find(TMenuItem* Root, std::initializer_list<const char*> Path)
{
  TMenuItem* At = Root;
  for (const char* Caption : Path) {
    TMenuItem* Next = nullptr;
    for (int I = 0; At && I < At->GetCount() && !Next; ++I)
      if (At->GetItem(I)->GetCaption() == Caption) Next = At->GetItem(I);
    At = Next;
  }
  return At;
}

// "+" after the product's version number when On (once), a blank in its place when off.
String AddOnMarked(const String& S, bool On)
{
  // With On, the find check keeps a second call from marking twice. With off, a marked name gets a
  // trailing blank, so text after it keeps its position.
  const String Plain = ProductName, Marked = Plain + "+";
  if (On) return S.find(Marked) != String::npos ? S : ReplaceFirst(S, Plain, Marked);
  return ReplaceFirst(S, Marked, Plain + " ");
}

// These are the unreserved characters of RFC 3986, which pass through a URL unencoded.
bool Unreserved(unsigned char C)
{
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-' || C == '.' ||
         C == '_' || C == '~';
}

// Every other byte becomes "%" plus two upper-case hex digits, high nibble first. A space (0x20)
// becomes "%20" and "&" becomes "%26". Each byte of a multibyte character is encoded on its own.
String PercentEncode(const String& S)
{
  static const char Hex[] = "0123456789ABCDEF";
  String Out;
  for (char Ch : S) {
    const auto C = static_cast<unsigned char>(Ch);
    if (Unreserved(C)) {
      Out += Ch;
    } else {
      Out += '%';
      Out += Hex[C >> 4];
      Out += Hex[C & 15];
    }
  }
  return Out;
}

}  // namespace

// A function-local static is built on the first call and shared by every later call. C++11 makes
// that first construction run once.
const TMakerSite& MakerSite()
{
  static const TMakerSite Site;
  return Site;
}

// Encoding keeps an "&" or "?" in the subject or body from splitting the query. To is appended as
// given.
String MailtoUrl(const String& To, const String& Subject, const String& Body)
{
  return "mailto:" + To + "?subject=" + PercentEncode(Subject) + "&body=" + PercentEncode(Body);
}

TOptionPages::TOptionPages(TMainWindow* Window, TQueueEditPanel* Queue) : W(Window), Q(Queue)
{
  MakeControls();
  MakeMenus();
  Bind();
}

void TOptionPages::MakeControls()
{
  // These buttons continue the left column below the controls the window layout placed there,
  // whose lowest row ends at 384.
  TWinControl* Left = W->leftcol;
  skSkinSpeedButton7 = PutButton(W, Left, "skSkinSpeedButton7", "User Guide", 8, 390, 194);
  editsettings = PutButton(W, Left, "editsettings", "Edit video settings", 8, 418, 194);
  skSkinSpeedButton3 = PutButton(W, Left, "skSkinSpeedButton3", "Modify", 8, 446, 194);
  buildx = Put<TskSkinStdLabel>(W, Left, "buildx", "check for new version", 8, 478, 194, 18);
  Image1 = new TImage(W);
  Image1->SetName("Image1");
  Image1->SetParent(Left);
  Image1->SetBounds(8, 500, 194, 24);
  {
    // The logo bitmap lives only in this block: the unique_ptr deletes it once SetBitmap has
    // returned.
    const std::unique_ptr<TBitmap> Logo(LogoPicture(194, 24));
    Image1->SetBitmap(Logo.get());
  }
  Image1->SetCursor(crHandPoint);
  Image1->SetHint("check for new version");
  Image1->SetShowHint(true);

  auto Sheet = [this](int I) { return static_cast<TWinControl*>(W->skSkinPageControl1->GetPage(I)); };
  skSkinSpeedButton12 = PutButton(W, Sheet(PageLanguage), "skSkinSpeedButton12", "Apply", 16, 330, 100);
  skSkinSpeedButton21 = PutButton(W, Sheet(PageVersion), "skSkinSpeedButton21", "Check for update", 290, 48, 140);

  // The add-on page: what the add-ons do, then the option panels or the "not installed"
  // labels with their downloads.
  TWinControl* Addon = Sheet(PageHastekit);
  auto* About = Put<TskSkinStdLabel>(W, Addon, "addoninfo",
                                     "The Hastekit converts with every processor of the computer; the Preview Fix "
                                     "plays previews where the standard player shows no picture.",
                                     16, 16, 700, 18);
  // Made, it is as wide as its text on one line; it wraps within the 700 pixels asked for.
  About->SetWidth(700);
  About->SetWordWrap(true);
  // bp1 and bp2 cover the same area as the bp3 panel, and pf1 and pf2 the same area as pf3. Bind
  // shows either the labels or the panel, depending on whether the add-on is present.
  bp1 = Put<TskSkinStdLabel>(W, Addon, "bp1", "Hastekit not installed.", 16, 56, 300, 18);
  bp2 = Put<TskSkinStdLabel>(W, Addon, "bp2", "Download the Hastekit", 16, 78, 300, 18);
  bp3 = Put<TskSkinPanel>(W, Addon, "bp3", "", 8, 48, 460, 64);
  pf1 = Put<TskSkinStdLabel>(W, Addon, "pf1", "Preview Fix not installed.", 16, 136, 300, 18);
  pf2 = Put<TskSkinStdLabel>(W, Addon, "pf2", "Download the Preview Fix", 16, 158, 300, 18);
  pf3 = Put<TskSkinPanel>(W, Addon, "pf3", "", 8, 128, 460, 64);
  // Hand cursor, blue and underlined: the four labels look like links, and Bind gives each a
  // click.
  for (TskSkinStdLabel* L : {bp1, bp2, pf1, pf2}) {
    L->SetCursor(crHandPoint);
    L->GetFont()->SetColor(clBlue);
    L->GetFont()->SetStyle(fsUnderline);
  }
  // The duration labels stand right of their spin edits and units.
  for (auto [Edit, Unit, Shown] : {std::tuple<TControl*, const char*, TControl*>{W->skSkinSpinEdit5, "Seconds",
                                                                                  W->skSkinStdLabel25},
                                   {W->monitorvalue, nullptr, W->skSkinStdLabel14}}) {
    // The unit label starts 8 pixels right of the edit and is 60 wide. The shown label at +72
    // leaves 4 more pixels, and the row without a unit uses the same offset so both rows line up.
    const int Right = Edit->GetLeft() + Edit->GetWidth();
    if (Unit) Put<TskSkinStdLabel>(W, Edit->GetParent(), "", Unit, Right + 8, Edit->GetTop() + 3, 60, 18);
    Shown->SetBounds(Right + 72, Edit->GetTop() + 3, 100, 18);
  }
  // Moving mencoder2 and corelabel into bp3 makes them hide with it. Top 37 puts corelabel's text
  // 3 pixels below corecount's top of 34, the same offset Caption uses.
  for (auto [C, T] : {std::pair<TControl*, int>{W->mencoder2, 4}, {W->corelabel, 37}}) {
    C->SetParent(bp3);
    C->SetTop(T);
    C->SetLeft(8);
  }
  W->corecount->SetParent(bp3);
  W->corecount->SetBounds(244, 34, 80, 22);
  W->mplayer2->SetParent(pf3);
  W->mplayer2->SetBounds(8, 4, 420, 22);
  W->detect2->SetParent(pf3);
  W->detect2->SetBounds(8, 34, 420, 22);
}

void TOptionPages::MakeMenus()
{
  // Adapts a parameterless action into a click handler that ignores its sender.
  auto Do = [](std::function<void()> F) { return [F = std::move(F)](TObject*) { F(); }; };
  // M and E are captured by value, so those handlers reach the window and queue panel directly.
  TMainWindow* M = W;
  TQueueEditPanel* E = Q;
  MainMenu1 = new TMainMenu(W);
  MainMenu1->SetName("MainMenu1");
  TMenuItem* Root = MainMenu1->GetItems();
  TMenuItem* File = Item(Root, "File");
  Item(File, "Save state", [M](TObject* S) { M->Savestate1Click(S); });
  Item(File, "Load state", [M](TObject* S) { M->Loadstate1Click(S); });
  Item(File, "Exit", [M](TObject* S) { M->Exit2Click(S); });
  TMenuItem* Edit = Item(Root, "Edit");
  TMenuItem* Profile = Item(Edit, "Profile");
  Item(Profile, "Reload selected profile", [M](TObject* S) { M->ResetProfile1Click(S); });
  Item(Profile, "Save settings as profile", [M](TObject* S) { M->skSkinSpeedButton10Click(S); });
  TMenuItem* RenameSelected = Item(Profile, "Rename selected profile", [M](TObject* S) { M->RenameProfile1Click(S); });
  TMenuItem* DeleteSelected = Item(Profile, "Delete selected profile", [M](TObject* S) { M->DeleteProfile1Click(S); });
  // Renaming and deleting need a saved profile: without one their items are disabled. The
  // state is taken each time the submenu opens (a profile file may come or go meanwhile).
  auto ProfileItems = [M](std::initializer_list<TMenuItem*> Items) {
    // The items are copied into a vector because the initializer_list's array ends with the call,
    // while the handler runs later.
    return [M, Items = std::vector<TMenuItem*>(Items)](TObject*) {
      const bool Shown = M->ProfileShown();
      for (TMenuItem* I : Items) I->SetEnabled(Shown);
    };
  };
  // OnClick of a parent menu item runs as its submenu opens, so the enabled state is refreshed
  // each time.
  Profile->OnClick = ProfileItems({RenameSelected, DeleteSelected});
  Item(Edit, "Clear Queue", [E](TObject* S) { E->EmptyQueue1Click(S); });
  Item(Edit, "Remove from Queue", [E](TObject* S) { E->RemovefromQueue1Click(S); });
  TMenuItem* Add = Item(Root, "Add");
  Item(Add, "Scan DVD(s)", Do([] { bscanClick(); }));
  Item(Add, "Add file(s)", Do([] { AddFilesClick(); }));
  Item(Add, "Add folder(s)", Do([] { AddFolderClick(); }));
  TMenuItem* View = Item(Root, "View");
  TMenuItem* Global = Item(View, "Global Settings");
  // These captions and indices are parallel arrays. "Help" opens the Version Info sheet and
  // "Device profiles" the device list. The add-on and Advanced sheets get no item.
  const char* const Pages[] = {"General", "Language", "DVD", "Conversion", "Automation", "Help", "Device profiles"};
  const int PageIndex[] = {PageGeneral, PageLanguage, PageDvd, PageConversion, PageAutomation, PageVersion, PageDevices};
  for (int I = 0; I < 7; ++I) Item(Global, Pages[I], Do([this, P = PageIndex[I]] { OpenSettingsPage(P); }));
  Item(Global, "Hide settings", [this](TObject* S) { Hidesettings1Click(S); });
  // Each View item brings a queue grid forward in the upper area, and some also bring one lower
  // panel forward. None of them leaves the settings view.
  Item(View, "Conversion Status", Do([M] { M->g2->BringToFront(); }));
  for (const char* Caption : {"Add to Queue", "Selection Queue"})
    Item(View, Caption, Do([M] {
           M->g1->BringToFront();
           M->addstuff->BringToFront();
         }));
  Item(View, "Device settings", Do([M] {
         M->g1->BringToFront();
         M->Panel18->BringToFront();
       }));
  Item(View, "Selection settings", Do([M, E] {
         M->g1->BringToFront();
         E->modify->BringToFront();
       }));
  TMenuItem* Help = Item(Root, "Help");
  Item(Help, "About", Do([] { ShowAboutBox(); }));
  Item(Help, "Update", Do([] { CheckForUpdate(); }));
  Item(Help, "Speed booster", Do([] { OpenUrlInBrowser(MakerSite().HastekitPage); }));
  // A disabled blank entry on the bar between Help and Email us; it has no handler.
  Item(Root, " ")->SetEnabled(false);
  Item(Root, "Email us", [this](TObject* S) { Contactus1Click(S); });
  W->SetMenu(MainMenu1);

  // The bar above everything else: the window grows by its height.
  MenuBar = new TskSkinMainMenuBar(W);
  MenuBar->SetName("MenuBar");
  MenuBar->SetDefaultHeight(22);
  MenuBar->ScrollMenu = true;
  // The bar's height is read after SetDefaultHeight. Every existing child is moved down before the
  // bar is parented, so the bar itself is not shifted. The client area then grows by the same
  // amount, so nothing is pushed off the bottom.
  const int Bar = MenuBar->GetHeight();
  for (int I = 0; I < W->GetControlCount(); ++I) {
    TControl* C = W->GetControl(I);
    C->SetTop(C->GetTop() + Bar);
  }
  MenuBar->SetParent(W);
  MenuBar->SetMainMenu(MainMenu1);
  W->SetClientHeight(W->GetClientHeight() + Bar);

  // Skinned, through the window's skinned frame: the plain popup menu shows nothing.
  PopupMenu1 = new TskSkinPopupMenu(W);
  PopupMenu1->SetName("PopupMenu1");
  TMenuItem* P = PopupMenu1->GetItems();
  Item(P, "Check for update", Do([] { CheckForUpdate(); }));
  Item(P, "Remove from queue", [E](TObject* S) { E->RemovefromQueue1Click(S); });
  Item(P, "Empty Queue", [E](TObject* S) { E->EmptyQueue1Click(S); });
  Item(P, "Manual Destination Entry", [M](TObject* S) { M->skSkinSpeedButton25Click(S); });
  TMenuItem* PHelp = Item(P, "Help");
  Item(PHelp, "User Guide", [this](TObject* S) { skSkinSpeedButton7Click(S); });
  Item(PHelp, "Quelvo website", Do([] { OpenUrlInBrowser(MakerSite().Website); }));
  Item(PHelp, "TCPMP info", Do([] { OpenUrlInBrowser(ProgramFolder + "tcpmp.html"); }));
  Item(PHelp, "WMV info", Do([] { OpenUrlInBrowser(ProgramFolder + "wme.html"); }));
  Item(PHelp, "Reset Quelvo", [M](TObject* S) { M->skSkinSpeedButton11Click(S); });
  // The window and the source grid share this menu, so right-clicking the grid offers the queue
  // actions.
  W->SetPopupMenu(PopupMenu1);
  W->StringGrid1->SetPopupMenu(PopupMenu1);

  // The device panel's own menu: the queue back to one row, the selected profile deleted or
  // renamed.
  auto* DeviceMenu = new TskSkinPopupMenu(W);
  DeviceMenu->SetName("PopupMenu2");
  TMenuItem* D = DeviceMenu->GetItems();
  Item(D, "Reset Profile", [M](TObject* S) { M->ResetProfile1Click(S); });
  TMenuItem* DeleteShown = Item(D, "Delete Profile", [M](TObject* S) { M->DeleteProfile1Click(S); });
  TMenuItem* RenameShown = Item(D, "Rename Profile", [M](TObject* S) { M->RenameProfile1Click(S); });
  // OnPopup refreshes the Delete and Rename items each time the menu opens, as the Profile submenu
  // does.
  DeviceMenu->OnPopup = ProfileItems({DeleteShown, RenameShown});
  W->Panel18->SetPopupMenu(DeviceMenu);
}

void TOptionPages::Bind()
{
  // Wraps a member handler into a click handler bound to this object.
  auto On = [this](void (TOptionPages::*Handler)(TObject*)) {
    return [this, Handler](TObject* Sender) { (this->*Handler)(Sender); };
  };
  W->skSkinSpeedButton4->OnClick = On(&TOptionPages::skSkinSpeedButton4Click);
  editsettings->OnClick = On(&TOptionPages::modifyclick);
  skSkinSpeedButton3->OnClick = On(&TOptionPages::skSkinSpeedButton3Click);
  W->skSkinCheckRadioBox6->OnClick = On(&TOptionPages::skSkinCheckRadioBox6Click);
  W->skSkinCheckRadioBox7->OnClick = On(&TOptionPages::skSkinCheckRadioBox7Click);
  W->skSkinCheckRadioBox8->OnClick = On(&TOptionPages::skSkinCheckRadioBox8Click);
  // Without a skinned frame, the minimize and tray handlers stay unset and the menu bar gets no
  // keyboard link.
  if (TskSkinnedForm* Frame = GetSkinnedForm(W)) {
    Frame->OnMinimize = On(&TOptionPages::skSkinnedForm1Minimize);
    Frame->OnRestoreFromTray = On(&TOptionPages::skSkinnedForm1RestoreFromTray);
    // The bar opens its menus through the frame; the frame gives it the keyboard (Alt, F10,
    // Alt+letter, arrows, Escape).
    MenuBar->SetSkinnedForm(Frame);
    Frame->SetMainMenuBar(MenuBar);
  }
  W->tcpmp->OnClick = On(&TOptionPages::tcpmpClick);
  skSkinSpeedButton7->OnClick = On(&TOptionPages::skSkinSpeedButton7Click);
  W->skSkinSpinEdit5->OnChange = On(&TOptionPages::skSkinSpinEdit5Change);
  W->mencoder2->OnClick = On(&TOptionPages::mencoder2Click);
  W->skSkinSpeedButton20->OnClick = [this](TObject*) { BrowseCommand(false); };
  W->skSkinSpeedButton22->OnClick = [this](TObject*) { BrowseCommand(true); };
  W->skSkinLabel2->OnClick = [this](TObject*) { RunCommandLabel(false); };
  W->skSkinLabel3->OnClick = [this](TObject*) { RunCommandLabel(true); };
  // The logo, build label, timer label and update button all run the same update check.
  auto Update = [](TObject*) { CheckForUpdate(); };
  for (TControl* C : {static_cast<TControl*>(Image1), static_cast<TControl*>(buildx), static_cast<TControl*>(W->timerstatusx),
                      static_cast<TControl*>(skSkinSpeedButton21)})
    C->OnClick = Update;
  skSkinSpeedButton12->OnClick = [this](TObject* S) { Q->skSkinSpeedButton12Click(S); };
  for (TControl* C : {static_cast<TControl*>(bp1), static_cast<TControl*>(pf1)})
    C->OnClick = [](TObject*) { OpenUrlInBrowser(MakerSite().Website); };
  bp2->OnClick = [](TObject*) { OpenUrlInBrowser(MakerSite().HastekitDownload); };
  pf2->OnClick = [](TObject*) { OpenUrlInBrowser(MakerSite().PreviewFixDownload); };
  W->aboutbutton->OnClick = [](TObject*) { ShowAboutBox(); };
  // The queue panel calls back through these instead of reaching the option pages itself.
  Q->ModifyClick = [this] { modifyclick(nullptr); };
  Q->ShowAddPanel = [this] { W->addstuff->BringToFront(); };
  // The add-on page shows what is installed.
  bp1->SetVisible(!HastekitPresent);
  bp2->SetVisible(!HastekitPresent);
  bp3->SetVisible(HastekitPresent);
  pf1->SetVisible(!PreviewFixPresent);
  pf2->SetVisible(!PreviewFixPresent);
  pf3->SetVisible(PreviewFixPresent);
  // Called once here so the duration label shows its text before the first edit.
  skSkinSpinEdit5Change(nullptr);
}

// ShowMainPage and ShowSettings flip the same two panels in opposite directions and relabel
// skSkinSpeedButton8 to match.
void TOptionPages::ShowMainPage()
{
  W->Panel13->SetVisible(false);
  W->p1->SetVisible(true);
  W->p1->BringToFront();
  W->skSkinSpeedButton8->SetCaption("Global settings");
}

void TOptionPages::ShowSettings()
{
  W->Panel13->SetVisible(true);
  W->p1->SetVisible(false);
  W->Panel13->BringToFront();
  W->skSkinSpeedButton8->SetCaption("Hide settings");
}

// Brings the add panel forward. While Converting is set, g2 is put back on top so the running job
// list stays visible.
void TOptionPages::skSkinSpeedButton4Click(TObject*)
{
  ShowMainPage();
  W->g1->BringToFront();
  W->addstuff->BringToFront();
  if (Converting) W->g2->BringToFront();
}

// Same as the add button, but the queue panel's modify panel comes forward.
void TOptionPages::modifyclick(TObject*)
{
  ShowMainPage();
  W->g1->BringToFront();
  Q->modify->BringToFront();
  if (Converting) W->g2->BringToFront();
}

// Brings the device panel forward, without bringing a grid to the front.
void TOptionPages::skSkinSpeedButton3Click(TObject*)
{
  ShowMainPage();
  W->Panel18->BringToFront();
  if (Converting) W->g2->BringToFront();
}

void TOptionPages::OpenSettingsPage(int Index)
{
  ShowSettings();
  W->skSkinPageControl1->SetActivePageIndex(Index);
}

void TOptionPages::Hidesettings1Click(TObject*) { ShowSettings(); }

// The tray flag follows the check box on every click. The two frame handlers below only ever set
// it on, again when the box is checked.
void TOptionPages::skSkinCheckRadioBox6Click(TObject*)
{
  W->skTrayIcon1->MinimizeToTray = W->skSkinCheckRadioBox6->GetChecked();
}

void TOptionPages::skSkinnedForm1Minimize(TObject*)
{
  if (W->skSkinCheckRadioBox6->GetChecked()) W->skTrayIcon1->MinimizeToTray = true;
}

void TOptionPages::skSkinnedForm1RestoreFromTray(TObject*)
{
  if (W->skSkinCheckRadioBox6->GetChecked()) W->skTrayIcon1->MinimizeToTray = true;
}

void TOptionPages::skSkinCheckRadioBox7Click(TObject*)
{
  // Checking creates the shortcut and unchecking deletes it, so the box and the SendTo folder stay
  // in step.
  if (W->skSkinCheckRadioBox7->GetChecked())
    CreateShortcut(CSIDL_SENDTO, ProductName);
  else
    DeleteShortcut(CSIDL_SENDTO, ProductName);
}

void TOptionPages::skSkinCheckRadioBox8Click(TObject*)
{
  if (W->skSkinCheckRadioBox8->GetChecked())
    CreateShortcut(CSIDL_STARTUP, ProductName);
  else
    DeleteShortcut(CSIDL_STARTUP, ProductName);
}

void TOptionPages::tcpmpClick(TObject*)
{
  // Opens one of two help pages in the program folder, chosen by whether the button's caption
  // contains the substring checked here.
  OpenUrlInBrowser(ProgramFolder + (W->tcpmp->GetCaption().find("CPMP") != String::npos ? "tcpmp.html" : "wme.html"));
}

// The user guide ships as a web page beside the program (no PDF tool joins the build for it).
void TOptionPages::skSkinSpeedButton7Click(TObject*) { OpenUrlInBrowser(ProgramFolder + "manual.html"); }

void TOptionPages::skSkinSpinEdit5Change(TObject* Sender)
{
  // The window's own handler runs first. The label then shows MinTitleSeconds as hours, minutes
  // and seconds in parentheses.
  W->TForm1::skSkinSpinEdit5Change(Sender);
  W->skSkinStdLabel25->SetCaption("(" + SecondsToHMS(MinTitleSeconds) + ")");
}

void TOptionPages::mencoder2Click(TObject*)
{
  // The title, version caption and window caption change only when the add-on is present. Without
  // it, the core-count controls stay hidden whatever the box says.
  if (HastekitPresent) {
    const bool On = W->mencoder2->GetChecked();
    WindowTitle = AddOnMarked(WindowTitle, On);
    VersionCaption = AddOnMarked(VersionCaption, On);
    W->SetCaption(AddOnMarked(W->GetCaption(), On));
  }
  const bool Shown = HastekitPresent && W->mencoder2->GetChecked();
  W->corelabel->SetVisible(Shown);
  W->corecount->SetVisible(Shown);
}

// The dialog comes from ScanHost. When it is null, the status line says so and the label stays as
// it was.
void TOptionPages::BrowseCommand(bool After)
{
  TskSkinLabel* Label = After ? W->skSkinLabel3 : W->skSkinLabel2;
  TAddFilesDialog* Dialog = ScanHost().FilesDialog;
  if (!Dialog) {
    W->status->SetCaption("No file dialog is available: type nothing, the command stays as it was.");
    return;
  }
  // One file: the command is one program.
  String File;
  // If the dialog is cancelled, ExecuteSingle returns false and the command is left unchanged. On
  // success, the new caption is stored through ApplyOptionControls.
  if (!Dialog->ExecuteSingle("All Files|*.*", "Select File(s)", "Filename", MyDocumentsFolder(), File)) return;
  Label->SetCaption(File);
  ApplyOptionControls();
}

void TOptionPages::RunCommandLabel(bool After)
{
  const String Command = (After ? W->skSkinLabel3 : W->skSkinLabel2)->GetCaption();
  // The label's caption is opened as a whole, with no parameters. An empty caption runs nothing.
  if (!Command.empty()) ShellExecuteA(W->GetHandle(), "open", Command.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

String TOptionPages::ContactSubject() const
{
  // Later checks overwrite earlier ones: when both add-on flags are set, the second flag's text
  // replaces the first, and " Enabled" or " Installed" is still appended because HastekitPresent
  // is true.
  String Addon = "No Hastekit";
  if (HastekitPresent) Addon = "With Hastekit ";
  if (FfmpegAddonPresent) Addon = "With Hastekit 2";
  if (HastekitPresent) Addon += W->mencoder2->GetChecked() ? " Enabled" : " Installed";
  // The subject joins the version caption, the chosen brand and model, and the add-on state.
  return VersionCaption + " Support Request (" + W->brand->GetText() + " " + W->model->GetText() + " " + Addon + ")";
}

String TOptionPages::ContactBody()
{
  return "Please look for help on " + MakerSite().Website +
         " first. If your question is not answered there, tell us as much as you can: what you did, what you "
         "expected, what happened instead, and the kind of video or disc you used.";
}

void TOptionPages::Contactus1Click(TObject*)
{
  // The mailto link is opened through the shell, which hands it to the system's mail program.
  OpenInShell(MailtoUrl(MakerSite().Support, ContactSubject(), ContactBody()), "open");
}

TMenuItem* TOptionPages::MenuItem(std::initializer_list<const char*> Path) const
{
  // Looks up a main-menu item by its caption path; returns null if any caption is not found.
  return Find(MainMenu1->GetItems(), Path);
}

TMenuItem* TOptionPages::PopupItem(std::initializer_list<const char*> Path) const
{
  // Same lookup over the window's popup menu.
  return Find(PopupMenu1->GetItems(), Path);
}
