// The skinned open dialog on a real X server (Xvfb) through the X11 backend, the user's clicks
// and keys played with XTest: three clips chosen with Ctrl+click in the details view, a typed
// name accepted with Enter, and a folder changed in the look-in box before a clip is chosen.
// The dialog and the look-in box's open list are kept as PNGs beside the gallery.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/display/Screenshot.h"
#include "platform/rtl/Files.h"
#include "platform/win/WinUser.h"
#include "skin/controls/SkinButton.h"
#include "skin/input/SkinEdit.h"
#include "skin/input/SkinListItems.h"
#include "skin/shell/SkinOpenDialog.h"
#include "skin/shell/SkinShellComboBox.h"
#include "skin/shell/SkinShellListView.h"
#include "tests/skin/shell/FileCtrlTestSupport.h"
#include "tests/support/X11Fixture.h"

namespace {

constexpr const char* ServerVariable = "QV_SKIN_OPEN_DIALOG_X11";

// The screen point at the middle of row Index of the file list.
TPoint RowPoint(TskSkinFileListView* List, int Index)
{
  const TRect r = List->GetItems()->GetItem(Index)->DisplayRect(drLabel);
  return List->ClientToScreen(TPoint{r.left + 8, (r.top + r.bottom) / 2});
}

// A skinned open dialog over a fresh temporary folder Dir, and a window that runs a test's steps
// inside the dialog's modal loop. All of it goes with the rig.
struct TDialogRig {
  explicit TDialogRig(const std::string& Prefix)
  {
    std::string pattern = testing::TempDir() + Prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()))
      Dir = pattern;
    Dialog.SetSkinData(BuiltinSkinData(Holder, TBuiltinSkin::bsFrame));
    Dialog.SetCtrlSkinData(BuiltinSkinData(Holder, TBuiltinSkin::bsControls));
    Stepper->HandleNeeded();
  }
  ~TDialogRig()
  {
    delete Stepper;
    delete Holder;
    Application->ProcessMessages();
    if (!Dir.empty())
      std::filesystem::remove_all(Dir);
  }
  // Execute with Steps run once its window is up; a window the steps leave open (a failed check
  // ends them early) is cancelled.
  bool Run(TDisplayBackend* Display, std::function<void(TskOpenDlgForm*)> Steps)
  {
    Stepper->Step = [this, Display, Steps] {
      TskOpenDlgForm* f = Dialog.GetOpenForm();
      if (PumpDisplayUntil(Display, [&] { return f->GetVisible(); }))
        Steps(f);
      else
        ADD_FAILURE() << "the dialog is not shown";
      PumpDisplayUntil(Display, [&] { return f->GetModalResult() != mrNone; });
      if (f->GetModalResult() == mrNone)
        f->SetModalResult(mrCancel);
    };
    Stepper->PostStep();
    return Dialog.Execute();
  }

  TComponent* Holder = new TComponent(nullptr);
  filetest::TStepWindow* Stepper = new filetest::TStepWindow(nullptr);
  TskSkinOpenDialog Dialog{nullptr};
  std::string Dir;
};

void ChooseClips(TDisplayBackend* Display, TXTestInput& input)
{
  ASSERT_TRUE(input.Ok());
  TDialogRig rig("quelvo-clips");
  ASSERT_FALSE(rig.Dir.empty());
  const std::string dir = rig.Dir;
  const std::vector<std::string> clips = {"beach \"day\".avi", "city\\night.mkv", "-intro.mp4", "party.avi",
                                          "zoo.mpg"};
  for (const std::string& n : clips)
    std::ofstream(dir + "/" + n) << std::string(1000 + n.size(), 'v');
  std::filesystem::create_directories(dir + "/holiday");

  TskSkinOpenDialog& d = rig.Dialog;
  d.MultiSelection = true;
  d.Title = "Select File(s)";
  d.SetFileName("Filename");
  d.Filter = "Supported Files|*.avi;*.mkv;*.mp4;*.mpg|All Files|*.*";
  d.ViewStyle = 3;
  d.InitialDir = dir;

  // Three clips with Ctrl+click, then Open.
  EXPECT_TRUE(rig.Run(Display, [&](TskOpenDlgForm* f) {
    PumpDisplay(Display, 20);
    TskSkinFileListView* list = f->FileList;
    ASSERT_EQ(list->FolderCount(), 6);  // the folder first, then the five clips
    TPoint p = RowPoint(list, 1);
    input.Click(p.x, p.y, 1);
    p = RowPoint(list, 3);
    input.Click(p.x, p.y, 1, TXTestInput::Control);
    p = RowPoint(list, 5);
    input.Click(p.x, p.y, 1, TXTestInput::Control);
    EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return list->GetSelCount() == 3; })) << list->GetSelCount();
    PumpDisplay(Display, 20);
    const String shot = String(QV_TEST_BIN_DIR) + "/../skin-open-dialog.png";
    DeleteFile(shot);
    EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(f->GetHandle()), shot));
    const TPoint open = f->OpenButton->ClientToScreen(TPoint{20, 10});
    input.Click(open.x, open.y, 1);
  }));
  std::vector<std::string> files;
  for (int i = 0; i < d.GetFiles()->GetCount(); ++i)
    files.push_back(d.GetFiles()->Get(i));
  // Rows: the folder, then "-intro.mp4", "beach...", "city\\night.mkv", "party.avi", "zoo.mpg".
  EXPECT_EQ(files, (std::vector<std::string>{dir + "/-intro.mp4", dir + "/city\\night.mkv", dir + "/zoo.mpg"}));
  EXPECT_EQ(d.GetFileName(), files[0]);

  // A typed name, accepted with Enter.
  EXPECT_TRUE(rig.Run(Display, [&](TskOpenDlgForm* f) {
    f->FileNameEdit->SetFocus();
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return f->FileNameEdit->Focused(); }));
    f->FileNameEdit->SetText("");
    for (const char* k : {"z", "o", "o", "period", "m", "p", "g"})
      input.Key(k);
    EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return f->FileNameEdit->GetText() == "zoo.mpg"; }))
        << f->FileNameEdit->GetText();
    input.Key("Return");
  }));
  EXPECT_EQ(d.GetFileName(), dir + "/zoo.mpg");
}

void ChangeFolderInTheLookInBox(TDisplayBackend* Display, TXTestInput& input)
{
  ASSERT_TRUE(input.Ok());
  TDialogRig rig("quelvo-lookin");
  ASSERT_FALSE(rig.Dir.empty());
  const std::string top = rig.Dir;
  const std::string tripName = "-trip \"2026\" back\\slash\nline";
  const std::string trip = top + "/" + tripName;
  std::filesystem::create_directories(trip + "/day one");
  for (const std::string& n : {std::string("beach.avi"), std::string("-dive \"1\".mp4")})
    std::ofstream(trip + "/" + n) << "clip";

  TskSkinOpenDialog& d = rig.Dialog;
  d.Title = "Select File(s)";
  d.Filter = "Supported Files|*.avi;*.mp4|All Files|*.*";
  d.InitialDir = trip + "/day one";
  d.DialogWidth = 520;
  d.DialogHeight = 330;

  EXPECT_TRUE(rig.Run(Display, [&](TskOpenDlgForm* f) {
    PumpDisplay(Display, 20);
    TskSkinShellComboBox* box = f->LookInBox;
    const int inner = box->GetItemIndex();
    ASSERT_GT(inner, 0);
    ASSERT_EQ(box->Entry(inner).Caption, "day one");
    ASSERT_EQ(box->Entry(inner - 1).Caption, tripName);

    // Open the box's list with the mouse and click the folder above.
    const TRect button = box->GetButtonRect();
    TPoint p = box->ClientToScreen(TPoint{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    input.Click(p.x, p.y, 1);
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return box->GetListBox()->GetVisible(); }));
    PumpDisplay(Display, 20);
    TListBox* rows = box->GetListBox()->GetListBox();
    ASSERT_GE(inner - 1, rows->GetTopIndex());
    const String popupShot = String(QV_TEST_BIN_DIR) + "/../skin-open-dialog-look-in.png";
    DeleteFile(popupShot);
    EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(box->GetListBox()->GetHandle()), popupShot));
    const TRect r = rows->ItemRect(inner - 1);
    p = rows->ClientToScreen(TPoint{r.left + 40, (r.top + r.bottom) / 2});
    input.Click(p.x, p.y, 1);
    EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return f->FileList->GetFolderPath() == trip; }))
        << f->FileList->GetFolderPath();
    EXPECT_FALSE(box->GetListBox()->GetVisible());
    EXPECT_EQ(box->Entry(box->GetItemIndex()).Caption, tripName);

    // Then a clip of that folder, and Open.
    TskSkinFileListView* list = f->FileList;
    ASSERT_EQ(list->FolderCount(), 3);  // "day one", then the two clips
    PumpDisplay(Display, 20);
    p = RowPoint(list, 1);
    input.Click(p.x, p.y, 1);
    EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return list->GetSelCount() == 1; }));
    PumpDisplay(Display, 20);
    const String shot = String(QV_TEST_BIN_DIR) + "/../skin-open-dialog-after-look-in.png";
    DeleteFile(shot);
    EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(f->GetHandle()), shot));
    const TPoint open = f->OpenButton->ClientToScreen(TPoint{20, 10});
    input.Click(open.x, open.y, 1);
  }));
  // Rows: the folder, then "-dive..." and "beach.avi" in the namespace's order.
  EXPECT_EQ(d.GetFileName(), trip + "/-dive \"1\".mp4");
}

class SkinOpenDialogX11 : public TX11Fixture {};

TEST_F(SkinOpenDialogX11, AFolderChosenInTheLookInBoxThenAClip)
{
  RunOnServer(ServerVariable,
              [&](const char*, TDisplayBackend* Display) { ChangeFolderInTheLookInBox(Display, XTest()); });
}

TEST_F(SkinOpenDialogX11, ThreeClipsChosenWithControlClickAndATypedName)
{
  RunOnServer(ServerVariable, [&](const char*, TDisplayBackend* Display) { ChooseClips(Display, XTest()); });
}

}  // namespace
