// The shell context menu in the program's "Add file(s)" dialog on a private Xvfb, driven with
// the pointer and the keys (XTest): a right click on a clip shows the skinned menu (kept as a PNG
// beside the gallery), "Rename" starts the row's label edit and the typed name renames the file,
// Alt+Enter shows the clip's properties in a skinned box, and "Delete" moves a clip to the trash.
// The windows are the program's own, made as start-up makes them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/qv_scan.h"
#include "platform/display/Screenshot.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Timer.h"
#include "skin/frame/SkinMessages.h"
#include "skin/input/SkinMenu.h"
#include "skin/input/SkinListItems.h"
#include "skin/shell/SkinOpenDialog.h"
#include "skin/shell/SkinShellListView.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/support/X11Fixture.h"

namespace {

constexpr const char* ServerVariable = "QV_ADD_FILES_MENU_X11";

// Steps that wait for the windows without blocking: a timer runs the current step's check in
// whatever message loop runs (the dialog's, the menu's, the message box's), and goes on to the
// next step once it holds. A step that does not hold within 30 s ends the script as failed.
class TScript {
public:
  using TStep = std::function<bool()>;
  void Add(const char* Name, TStep Step) { FSteps.push_back({Name, std::move(Step)}); }
  void Start()
  {
    FTimer = std::make_unique<TTimer>(nullptr);
    FTimer->SetInterval(20);
    FTimer->SetOnTimer([this](TObject*) { Tick(); });
    FTimer->SetEnabled(true);
    FSince = std::chrono::steady_clock::now();
  }
  bool Done() const { return FNext >= FSteps.size() || !FFailed.empty(); }
  const std::string& Failed() const { return FFailed; }
  // Checked before every step after the first.
  std::function<bool()> Invariant;

private:
  void Tick()
  {
    if (Done() || FBusy)
      return;
    if (FNext > 0 && Invariant && !Invariant()) {
      FFailed = "(" + FSteps[FNext].first + ") the dialog closed";
      FTimer->SetEnabled(false);
      return;
    }
    FBusy = true;
    // A step may start a nested loop (a click that opens a menu): the busy mark keeps the
    // timer from running it again meanwhile.
    const bool held = FSteps[FNext].second();
    FBusy = false;
    if (held) {
      ++FNext;
      FSince = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - FSince > std::chrono::seconds(30)) {
      FFailed = FSteps[FNext].first;
    }
    if (Done())
      FTimer->SetEnabled(false);
  }
  std::vector<std::pair<std::string, TStep>> FSteps;
  std::size_t FNext = 0;
  bool FBusy = false;
  std::string FFailed;
  std::unique_ptr<TTimer> FTimer;
  std::chrono::steady_clock::time_point FSince;
};

template <typename T>
T* VisibleForm()
{
  for (int i = 0; i < Screen->GetFormCount(); ++i)
    if (auto* f = dynamic_cast<T*>(Screen->GetForms(i)); f && f->GetVisible())
      return f;
  return nullptr;
}

int RowOf(TskSkinFileListView* List, const std::string& Name)
{
  for (int i = 0; i < List->FolderCount(); ++i)
    if (List->Folders(i)->GetDisplayName() == Name)
      return i;
  return -1;
}

TPoint RowPoint(TskSkinFileListView* List, int Index)
{
  const TRect r = List->GetItems()->GetItem(Index)->DisplayRect(drLabel);
  return List->ClientToScreen(TPoint{r.left + 8, (r.top + r.bottom) / 2});
}

class TAddFilesMenuX11 : public TX11FixtureOf<TProgramHomeTest> {};

TEST_F(TAddFilesMenuX11, RightClickRenameAltEnterAndDeleteInTheAddFilesDialog)
{
  const TXvfbChild Where = RunOnServer(ServerVariable, [&](const char*, TDisplayBackend* Display) {
    TXTestInput& Input = XTest();
    ASSERT_TRUE(Start()) << Failure;
    const std::string clips = Home + "clips";
    std::filesystem::create_directories(clips);
    for (const char* n : {"back\\slash.avi", "-trip \"2026\".mkv", "zoo.mpg"})
      std::ofstream(clips + "/" + n) << "clip";
    ScanHost().FilesDialog->InitialDir = clips;
    TMainWindow* M = W();
    M->SetBounds(0, 0, M->GetWidth(), M->GetHeight());
    M->Show();
    PumpDisplay(Display, 30);
    // The properties box is the real one here, not the test's answer.
    SetDialogHandler(nullptr);

    const String gallery = String(QV_TEST_BIN_DIR) + "/../";
    TskOpenDlgForm* dialog = nullptr;
    TskSkinMenu* menu = nullptr;
    std::vector<std::string> captions;
    TScript script;
    auto menuEntry = [&](const std::string& Caption) -> TskSkinMenuItem* {
      TskSkinPopupWindow* level = menu ? menu->LastLevel() : nullptr;
      for (int i = 0; level && i < level->ItemCount(); ++i)
        if (StripHotkey(level->Item(i)->MenuItem->GetCaption()) == Caption)
          return level->Item(i);
      return nullptr;
    };
    auto clickEntry = [&](const std::string& Caption) {
      TskSkinMenuItem* e = menuEntry(Caption);
      if (!e)
        return false;
      const TRect r = e->ObjectRect;
      const TPoint p = menu->LastLevel()->ClientToScreen(TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      Input.Click(p.x, p.y, 1);
      return true;
    };
    auto rightClick = [&](const std::string& Name) {
      const int row = RowOf(dialog->FileList, Name);
      if (row < 0)
        return false;
      const TPoint p = RowPoint(dialog->FileList, row);
      Input.Click(p.x, p.y, 3);
      return true;
    };
    auto menuOpen = [&] { return menu && menu->Visible && menu->LastLevel() && menu->LastLevel()->GetVisible(); };

    script.Add("the dialog is shown", [&] {
      dialog = VisibleForm<TskOpenDlgForm>();
      if (!dialog || dialog->FileList->FolderCount() != 3)
        return false;
      menu = FindSkinForm(dialog)->GetSkinMenu();
      return rightClick("back\\slash.avi");
    });
    script.Add("a right click shows the menu", [&] {
      if (!menuOpen() || !menuEntry("Properties"))
        return false;
      TskSkinPopupWindow* level = menu->LastLevel();
      for (int i = 0; i < level->ItemCount(); ++i)
        captions.push_back(StripHotkey(level->Item(i)->MenuItem->GetCaption()));
      EXPECT_EQ(dialog->FileList->GetSelectedFile(), clips + "/back\\slash.avi");
      PumpDisplay(Display, 10);
      EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(level->GetHandle()), gallery + "add-files-context-menu.png"));
      return clickEntry("Rename");
    });
    script.Add("rename starts the label edit", [&] {
      if (!dialog->FileList->IsEditing())
        return false;
      PumpDisplay(Display, 10);
      Input.Key("Home");
      for (const char* k : {"n", "e", "w", "space"})
        Input.Key(k);
      Input.Key("Return");
      return true;
    });
    script.Add("the typed name renames the file", [&] {
      return !dialog->FileList->IsEditing() && FileExists(clips + "/new back\\slash.avi") &&
             !FileExists(clips + "/back\\slash.avi");
    });
    script.Add("a row is chosen for Alt+Enter", [&] {
      const int row = RowOf(dialog->FileList, "-trip \"2026\".mkv");
      if (row < 0)
        return false;
      const TPoint p = RowPoint(dialog->FileList, row);
      Input.Click(p.x, p.y, 1);
      return true;
    });
    script.Add("Alt+Enter is pressed on it", [&] {
      if (dialog->FileList->GetSelectedFile() != clips + "/-trip \"2026\".mkv" || !dialog->FileList->Focused())
        return false;
      Input.Key("Return", TXTestInput::Alt);
      return true;
    });
    script.Add("Alt+Enter shows the properties", [&] {
      TskMessageForm* box = VisibleForm<TskMessageForm>();
      if (!box || !box->MessageLabel)
        return false;
      const String text = box->MessageLabel->GetCaption();
      EXPECT_NE(text.find("Name: -trip \"2026\".mkv"), String::npos) << text;
      EXPECT_NE(text.find("Size: 4 bytes"), String::npos) << text;
      PumpDisplay(Display, 10);
      EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(box->GetHandle()), gallery + "add-files-properties.png"));
      Input.Key("Return");
      return true;
    });
    script.Add("the properties close", [&] {
      return !VisibleForm<TskMessageForm>() && rightClick("zoo.mpg");
    });
    script.Add("the menu shows again", [&] { return menuOpen() && clickEntry("Delete"); });
    script.Add("delete moves the clip to the trash", [&] {
      return RowOf(dialog->FileList, "zoo.mpg") < 0 && !FileExists(clips + "/zoo.mpg") &&
             FileExists(Home + ".local/share/Trash/files/zoo.mpg");
    });
    script.Add("the dialog is cancelled", [&] {
      dialog->SetModalResult(mrCancel);
      return true;
    });
    script.Invariant = [&] { return VisibleForm<TskOpenDlgForm>() == dialog; };
    script.Start();
    TControl* add = M->skSkinSpeedButton1;
    const TPoint at = add->ClientToScreen(Point(add->GetWidth() / 2, add->GetHeight() / 2));
    Input.Click(at.x, at.y, 1);
    EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return script.Done(); }));
    EXPECT_EQ(script.Failed(), "") << "the script stopped here";
    EXPECT_EQ(captions, (std::vector<std::string>{"Open", "Rename", "Delete", "-", "Properties"}));
    PumpDisplayUntil(Display, [&] { return !VisibleForm<TskOpenDlgForm>(); });
  });
  if (Where == TXvfbChild::NoServer)
    GTEST_SKIP() << "Xvfb is not available";
}

}  // namespace
