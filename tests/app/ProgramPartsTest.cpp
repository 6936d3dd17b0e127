// The program's windows as start-up makes them (headless): the frame buttons and caption icon of
// each window, the device panel's menu and the profile reload, the Windows Media page after a
// missing encoder, the help pages beside the program, the monitor interval's label, and the disc
// watch the main window runs from start-up to exit ("Monitor DVD's on insert").
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "app/AboutBox.h"
#include "app/FormSkin.h"
#include "app/HistoryWindow.h"
#include "app/OptionPages.h"
#include "app/PreviewWindow.h"
#include "app/TitlePickerWindow.h"
#include "core/RunControl.h"
#include "core/SavedProfiles.h"
#include "core/SourceRow.h"
#include "platform/os/Shell.h"
#include "platform/os/Volumes.h"
#include "skin/controls/SkinStdLabels.h"
#include "skin/foundation/SkinStripImages.h"
#include "skin/frame/SkinFrameButtons.h"
#include "skin/frame/SkinFrameObject.h"
#include "skin/frame/SkinMainMenuBar.h"
#include "skin/frame/SkinMenuBarObjects.h"
#include "skin/frame/SkinnedForm.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/platform/os/VolumeFakeTree.h"

namespace {

class TProgramParts : public TProgramHomeTest {
protected:
  // An opener that writes its arguments, one a line, into the file "opened".
  void UseRecordingOpener()
  {
    WriteBytes(Dir + "opener", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + Dir +
                                   "opened.tmp' && mv '" + Dir + "opened.tmp' '" + Dir + "opened'\n");
    std::filesystem::permissions(Dir + "opener", std::filesystem::perms::owner_all);
    SetShellOpener(Dir + "opener");
  }
  void TearDown() override
  {
    SetShellOpener("xdg-open");
    TProgramHomeTest::TearDown();
  }
  std::string WaitOpened()
  {
    for (int I = 0; I < 1000 && !std::filesystem::exists(Dir + "opened"); ++I) usleep(10000);
    return std::filesystem::exists(Dir + "opened") ? ReadBytes(Dir + "opened") : std::string();
  }
};

// Whether the frame shows a caption button with the command.
bool ButtonShown(TskSkinnedForm* Frame, TskButtonCommand Command)
{
  for (TskActiveSkinObject* Obj : Frame->Objects())
    if (auto* B = dynamic_cast<TskSkinStdButtonObject*>(Obj); B && B->Command == Command) return B->Visible;
  return false;
}

TEST_F(TProgramParts, EachWindowHasTheCaptionButtonsAndIconItIsGiven)
{
  ASSERT_TRUE(Start()) << Failure;
  struct TCase {
    const char* Name;
    TForm* Form;
    bool Minimize, Maximize, ShowIcon;
  } const Cases[] = {
      {"main window", W(), true, true, true},
      {"preview", ProgramPreviewWindow(), false, true, true},
      {"history", ProgramHistoryWindow(), false, true, true},
      {"about box", ProgramAboutBox(), false, false, false},
      // Sizeable, moved by its caption off the queue it is asked over.
      {"title picker", ProgramTitlePicker(), true, true, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_NE(C.Form, nullptr);
    TskSkinnedForm* Frame = GetSkinnedForm(C.Form);
    ASSERT_NE(Frame, nullptr);
    EXPECT_NE(C.Form->GetBorderStyle(), bsNone);
    // A caption above the client area, which answers as the caption.
    const HWND Wnd = C.Form->GetHandle();
    RECT Window{}, Client{};
    GetWindowRect(Wnd, &Window);
    GetClientRect(Wnd, &Client);
    const TPoint ClientTop = C.Form->ClientToScreen(Point(0, 0));
    EXPECT_GE(ClientTop.y - Window.top, 16) << "no caption above the client area";
    EXPECT_EQ(SendMessageA(Wnd, WM_NCHITTEST, 0, MAKELPARAM(Window.left + 60, (Window.top + ClientTop.y) / 2)), HTCAPTION);
    Frame->UpdateObjectStates();
    EXPECT_TRUE(ButtonShown(Frame, cmClose));
    EXPECT_EQ(ButtonShown(Frame, cmMinimize), C.Minimize);
    EXPECT_EQ(ButtonShown(Frame, cmMaximize), C.Maximize);
    EXPECT_FALSE(ButtonShown(Frame, cmRollUp)) << "no window rolls up";
    EXPECT_EQ(Frame->GetShowIcon(), C.ShowIcon);
  }
}

// The main window's menu bar shows the skin's strip: its left end, the middle laid along the
// bar and its right end, as the strip built on its own looks, wherever no item covers it.
TEST_F(TProgramParts, TheMenuBarShowsTheSkinsStripAroundItsItems)
{
  ASSERT_TRUE(Start()) << Failure;
  TMainWindow* M = W();
  M->Show();
  Application->ProcessMessages();
  GetDisplayBackend().Flush();
  TskSkinMainMenuBar* Bar = M->Options->MenuBar;
  TskSkinData* Skin = Bar->GetSkinDataComponent();
  ASSERT_NE(Skin, nullptr);
  ASSERT_NE(Bar->GetSkinIndex(), -1) << "the bar has no record of the skin";
  auto* Record = dynamic_cast<TskDataSkinMainMenuBar*>(Skin->ControlList[static_cast<size_t>(Bar->GetSkinIndex())]);
  ASSERT_NE(Record, nullptr);
  TBitmap* Picture = SkinActivePictureAt(Skin, Record->pictureindex);
  ASSERT_NE(Picture, nullptr);
  const int Width = Bar->GetWidth(), Height = Bar->GetHeight();
  ASSERT_GE(RectHeight(Record->skinrect), Height) << "the strip is lower than the bar";
  TBitmap Strip;
  BuildHorzSkinBitmap(Record->itemsrect.left, RectWidth(Record->skinrect) - Record->itemsrect.right, &Strip, Picture,
                      Record->skinrect, Width, Height, Record->stretcheffect);
  ASSERT_EQ(Strip.GetWidth(), Width);

  std::vector<std::uint32_t> Pixels;
  int WindowW = 0, WindowH = 0;
  ASSERT_TRUE(GetDisplayBackend().ReadPixels(GetDisplayWindow(M->GetHandle()), Pixels, WindowW, WindowH));
  RECT Window{};
  GetWindowRect(M->GetHandle(), &Window);
  const TPoint Origin = Bar->ClientToScreen(Point(0, 0));
  const int Left = Origin.x - Window.left, Top = Origin.y - Window.top;
  int Compared = 0, Differing = 0, LeftEnd = 0, RightEnd = 0;
  for (int X = 0; X < Width; ++X) {
    bool Covered = false;
    for (TskMenuBarObject* Obj : Bar->Objects())
      Covered = Covered || (Obj->Visible && X >= Obj->ObjectBounds.left && X < Obj->ObjectBounds.right);
    if (Covered) continue;
    for (int Y = 0; Y < Height; ++Y) {
      const std::uint32_t P = Pixels[static_cast<size_t>((Top + Y) * WindowW + Left + X)];
      const COLORREF Shown = RGB((P >> 16) & 0xFF, (P >> 8) & 0xFF, P & 0xFF);
      ++Compared;
      Differing += Shown != ColorToRGB(Strip.GetCanvas()->GetPixels(X, Y)) ? 1 : 0;
    }
    LeftEnd += X < Record->itemsrect.left ? 1 : 0;
    RightEnd += X >= Width - (RectWidth(Record->skinrect) - Record->itemsrect.right) ? 1 : 0;
  }
  EXPECT_GT(LeftEnd, 0) << "no column of the strip's left end is free to compare";
  EXPECT_GT(RightEnd, 0) << "no column of the strip's right end is free to compare";
  EXPECT_GT(Compared, Height * Width / 4);
  EXPECT_EQ(Differing, 0) << "of " << Compared << " pixels of the strip";
}

TEST_F(TProgramParts, TheDevicePanelMenuAndTheProfileReloadResetTheDeviceQueue)
{
  ASSERT_TRUE(Start()) << Failure;
  TMainWindow* M = W();
  TPopupMenu* Menu = M->Panel18->GetPopupMenu();
  ASSERT_NE(Menu, nullptr) << "the device panel has no menu";
  ASSERT_EQ(Menu->GetItems()->GetCount(), 3);
  const char* const Captions[] = {"Reset Profile", "Delete Profile", "Rename Profile"};
  for (int I = 0; I < 3; ++I) EXPECT_EQ(Menu->GetItems()->GetItem(I)->GetCaption(), Captions[I]);

  // "Reset Profile" and Edit > Profile > "Reload selected profile" empty the queue to one row.
  for (TMenuItem* Item : {Menu->GetItems()->GetItem(0),
                          M->Options->MenuItem({"Edit", "Profile", "Reload selected profile"})}) {
    ASSERT_NE(Item, nullptr);
    SCOPED_TRACE(Item->GetCaption());
    M->dq->SetRowCount(4);
    for (int R = 1; R < 4; ++R) M->dq->SetCells(0, R, "Device " + std::to_string(R));
    M->Panel11->SetVisible(true);
    Item->Click();
    EXPECT_EQ(M->dq->GetRowCount(), 2);
    EXPECT_EQ(M->dq->GetCells(0, 2), "");
    EXPECT_FALSE(M->Panel11->GetVisible()) << "the multi-device list stays";
  }
  // Renaming and deleting need a saved profile: the items are disabled as their menu opens
  // without one (and ask nothing when reached anyway), enabled with one; "Delete Profile" then
  // asks as "Delete selected profile" does.
  TMenuItem* ProfileMenu = M->Options->MenuItem({"Edit", "Profile"});
  ASSERT_NE(ProfileMenu, nullptr);
  const std::vector<std::pair<TMenuItem*, TMenuItem*>> Items = {
      {M->Options->MenuItem({"Edit", "Profile", "Rename selected profile"}), ProfileMenu},
      {M->Options->MenuItem({"Edit", "Profile", "Delete selected profile"}), ProfileMenu},
      {Menu->GetItems()->GetItem(1), nullptr},
      {Menu->GetItems()->GetItem(2), nullptr},
  };
  for (const bool Saved : {false, true}) {
    SCOPED_TRACE(Saved ? "a saved profile" : "no saved profile");
    if (Saved) {
      std::filesystem::create_directories(std::filesystem::path(ProfileFileName("Mine")).parent_path());
      WriteBytes(ProfileFileName("Mine"), "");
    }
    M->profilebox->SetText("Mine");
    for (const auto& [Item, Parent] : Items) {
      ASSERT_NE(Item, nullptr);
      SCOPED_TRACE(Item->GetCaption());
      Item->SetEnabled(!Saved);
      // The menu opens: the submenu's item is clicked, the popup menu pops up.
      if (Parent != nullptr)
        Parent->Click();
      else if (Menu->OnPopup)
        Menu->OnPopup(Menu);
      EXPECT_EQ(Item->GetEnabled(), Saved);
    }
    Answer = mrNo;
    Asked.clear();
    for (const auto& Item : Items) Item.first->Click();
    if (!Saved) {
      EXPECT_TRUE(Asked.empty()) << "asked with no saved profile: " << Asked.front();
    } else {
      ASSERT_EQ(Asked.size(), 4u);
      EXPECT_EQ(Asked[1], Asked[2]) << "the two deletes ask alike";
    }
  }
}

TEST_F(TProgramParts, AMissingWindowsMediaEncoderOpensTheWindowsMediaPageUnlessTheRunIsLeftToItself)
{
  ASSERT_TRUE(Start()) << Failure;
  ASSERT_TRUE(RunHooks.ShowWmvInfo) << "nothing shows the Windows Media page";
  UseRecordingOpener();
  ProgramFolder = Dir;  // the page as the program folder holds it
  WriteBytes(Dir + "wme.html", "<h1>Windows Media</h1>\n");
  W()->checkbox2->SetChecked(true);  // "Convert automatically": nobody reads a page
  RunHooks.ShowWmvInfo();
  usleep(300000);
  EXPECT_FALSE(std::filesystem::exists(Dir + "opened"));
  W()->checkbox2->SetChecked(false);
  RunHooks.ShowWmvInfo();
  EXPECT_EQ(WaitOpened(), ProgramFolder + "wme.html\n");
}

TEST_F(TProgramParts, TheHelpPagesTheMenusOpenLieBesideTheProgram)
{
  const std::string Folder = std::filesystem::path(QV_PROGRAM).parent_path().string() + "/";
  for (const char* Page : {"wme.html", "tcpmp.html", "manual.html"}) {
    const std::string Text = ReadBytes(Folder + Page);
    EXPECT_NE(Text.find("<h1>"), std::string::npos) << Page << " is missing or empty";
  }
}

TEST_F(TProgramParts, TheMonitorIntervalIsShownBesideMinutes)
{
  ASSERT_TRUE(Start()) << Failure;
  const struct {
    double Minutes;
    Cardinal Ms;
    const char* Shown;
  } Cases[] = {{3, 180000, "(0:03:00)"}, {90, 5400000, "(1:30:00)"}, {1440, 86400000, "(24:00:00)"}};
  for (const auto& C : Cases) {
    W()->monitorvalue->SetValue(C.Minutes);
    W()->monitorvalueChange(W());
    EXPECT_EQ(W()->MonitorTimer->GetInterval(), C.Ms);
    EXPECT_EQ(W()->skSkinStdLabel14->GetCaption(), C.Shown);
  }
}

// Every label the program makes in code stands as large as its text in the skin's font once the
// windows are made, whether its caption came with it or later, whatever order its name, caption,
// parent and place were set in. A label made on the skin at once (and measured once) must not keep
// the size it was given, or one measured in a font it does not show.
TEST_F(TProgramParts, EveryLabelIsAsLargeAsItsTextInTheSkinsFont)
{
  ASSERT_TRUE(Start()) << Failure;
  // The windows made on first use are made, so that their labels are checked too.
  ASSERT_NE(ProgramPreviewWindow(), nullptr);
  ASSERT_NE(ProgramTitlePicker(), nullptr);
  int Checked = 0;
  for (int F = 0; F < Application->GetComponentCount(); ++F) {
    auto* Form = dynamic_cast<TForm*>(Application->GetComponent(F));
    if (!Form) continue;
    for (int I = 0; I < Form->GetComponentCount(); ++I) {
      auto* L = dynamic_cast<TskSkinStdLabel*>(Form->GetComponent(I));
      if (!L || !L->GetAutoSize() || L->GetWordWrap()) continue;
      TskSkinStdLabel Alone(nullptr);
      Alone.SetSkinDataName(L->GetSkinDataName());
      Alone.SetUseSkinFont(L->GetUseSkinFont());
      Alone.SetShowAccelChar(L->GetShowAccelChar());
      Alone.SetEllipsType(L->GetEllipsType());
      Alone.GetFont()->Assign(L->GetFont());
      Alone.SetSkinData(L->GetSkinDataComponent());
      Alone.SetCaption(L->GetCaption());
      EXPECT_EQ(L->GetWidth(), Alone.GetWidth()) << Form->GetName() << "." << L->GetName() << " '" << L->GetCaption() << "'";
      EXPECT_EQ(L->GetHeight(), Alone.GetHeight()) << Form->GetName() << "." << L->GetName() << " '" << L->GetCaption() << "'";
      EXPECT_EQ(L->GetSkinDataComponent(), ProgramSkinData()) << Form->GetName() << "." << L->GetName();
      ++Checked;
    }
  }
  EXPECT_GT(Checked, 50);
  // The add-on page's text wraps within the 700 pixels it is given.
  auto* About = dynamic_cast<TskSkinStdLabel*>(W()->FindComponent("addoninfo"));
  ASSERT_NE(About, nullptr);
  EXPECT_LE(About->GetWidth(), 700);
  EXPECT_GT(About->GetWidth(), 600);
  EXPECT_GT(About->GetHeight(), 20);
}

// The start-up disc tests' drive tree: D holds "MY_MOVIE"; E is an empty optical drive until a
// disc goes in.
class TProgramDiscs : public TProgramParts {
protected:
  void SetUp() override
  {
    TProgramParts::SetUp();
    Root = Dir + "root/";
    for (const char* D : {"proc/self", "sys/block/sr0", "sys/block/sr1", "dev"})
      std::filesystem::create_directories(Root + D);
    std::filesystem::create_directories(Dir + "m/disc/VIDEO_TS");
    WriteBytes(Dir + "m/disc/VIDEO_TS/VTS_01_0.IFO", "ifo");
    WriteBytes(Root + "sys/block/sr0/dev", "11:0\n");
    WriteBytes(Root + "sys/block/sr1/dev", "11:1\n");
    WriteBytes(Root + "dev/sr0", IsoImage("MY_MOVIE"));
    Mount(false);
    Volumes().SetRoot(Root);
  }
  void TearDown() override
  {
    TProgramParts::TearDown();
    Volumes().SetRoot("/");
  }
  void Mount(bool WithE)
  {
    std::string T = "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n23 20 11:0 / " + Dir + "m/disc ro - iso9660 /dev/sr0 ro\n";
    if (WithE) T += "29 20 11:1 / " + Dir + "m/disc2 ro - iso9660 /dev/sr1 ro\n";
    WriteBytes(Root + "proc/self/mountinfo", T);
  }
  void Insert()
  {
    std::filesystem::create_directories(Dir + "m/disc2/VIDEO_TS");
    WriteBytes(Dir + "m/disc2/VIDEO_TS/VTS_01_0.IFO", "ifo");
    WriteBytes(Root + "dev/sr1", IsoImage("NEW_DISC"));
    Mount(true);
  }
  void Remove()
  {
    std::filesystem::remove(Root + "dev/sr1");
    Mount(false);
  }
  bool PumpUntil(const std::function<bool()>& Done)
  {
    for (int I = 0; I < 3000; ++I) {
      Application->ProcessMessages();
      if (Done()) return true;
      usleep(10000);
    }
    return false;
  }
  std::string Root;
};

TEST_F(TProgramDiscs, AnInsertedDiscIsQueuedAndARemovedOneMarkedWhileTheProgramRuns)
{
  ASSERT_TRUE(Start()) << Failure;
  TMainWindow* M = W();
  ASSERT_TRUE(M->checkbox10->GetChecked()) << "\"Monitor DVD's on insert\" is ticked by default";
  M->ScanTimer->SetEnabled(false);
  M->ListBox1->GetItems()->Clear();
  TskSkinStringGrid* Q = M->StringGrid1;
  Q->SetCells(scName, 1, "New Disc - Title 1");
  Q->SetCells(scSourcePath, 1, "E:\\");
  Q->SetCells(scConvert, 1, "Yes");

  Insert();
  ASSERT_TRUE(PumpUntil([&] { return M->status->GetCaption() == "Drive New Disc added"; }))
      << "the inserted disc was not taken up: " << M->status->GetCaption();
  M->ScanTimer->SetEnabled(false);  // the scan of the disc is not this test's business
  EXPECT_EQ(M->ListBox1->GetItems()->IndexOf("E:\\"), 0);

  EjectDone = false;
  Remove();
  ASSERT_TRUE(PumpUntil([&] { return M->status->GetCaption() == "Drive E removed"; })) << M->status->GetCaption();
  EXPECT_TRUE(EjectDone);
  EXPECT_EQ(Q->GetCells(scConvert, 1), "No");

  // After the exit nothing watches any more.
  M->ExitApp();
  M->status->SetCaption("");
  Insert();
  for (int I = 0; I < 300; ++I) {
    Application->ProcessMessages();
    usleep(10000);
  }
  EXPECT_EQ(M->status->GetCaption(), "");
}

}  // namespace

// The context menu's Help > "User Guide" opens the guide beside the program, as the "User Guide"
// button does.
TEST_F(TProgramParts, HelpUserGuideInTheContextMenuOpensTheGuide)
{
  ASSERT_TRUE(Start()) << Failure;
  UseRecordingOpener();
  ProgramFolder = Dir;  // the guide as the program folder holds it
  WriteBytes(Dir + "manual.html", "<h1>User Guide</h1>\n");
  TPopupMenu* Menu = W()->GetPopupMenu();
  ASSERT_NE(Menu, nullptr);
  TMenuItem* Guide = nullptr;
  for (int I = 0; I < Menu->GetItems()->GetCount(); ++I) {
    TMenuItem* Help = Menu->GetItems()->GetItem(I);
    if (Help->GetCaption() != "Help") continue;
    for (int K = 0; K < Help->GetCount(); ++K)
      if (Help->GetItem(K)->GetCaption() == "User Guide") Guide = Help->GetItem(K);
  }
  ASSERT_NE(Guide, nullptr) << "no Help > User Guide in the context menu";
  Guide->Click();
  EXPECT_EQ(WaitOpened(), ProgramFolder + "manual.html\n");
  std::filesystem::remove(Dir + "opened");
  W()->Options->skSkinSpeedButton7->OnClick(W()->Options->skSkinSpeedButton7);
  EXPECT_EQ(WaitOpened(), ProgramFolder + "manual.html\n") << "the button opens the same guide";
}
