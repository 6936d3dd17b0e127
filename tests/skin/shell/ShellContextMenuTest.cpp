// The shell context menu of file-system items: the namespace's entries and verbs (open with the
// desktop's opener, never by mode bits; delete to the trash; properties through the installed
// sheet), and the skinned popup the file list and the folder tree show, run through their verb
// hooks. Names are data throughout: quotes, backslashes, newlines and a leading "-".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/os/Folders.h"
#include "platform/os/MenuHandles.h"
#include "platform/os/ShellFolders.h"
#include "platform/os/Shell.h"
#include "platform/os/ShellContextMenu.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/input/SkinMenu.h"
#include "skin/input/SkinMenuItem.h"
#include "skin/shell/SkinItemIdListHolder.h"
#include "skin/shell/SkinShellListView.h"
#include "skin/shell/SkinShellProperties.h"
#include "skin/shell/SkinShellTreeView.h"
#include "tests/skin/shell/FileCtrlTestSupport.h"
#include "tests/skin/shell/ShellNamespaceTestSupport.h"

namespace {

// Binary mode keeps the opener's zero bytes intact. A file that cannot be opened yields "".
std::string ReadAll(const std::string& Path)
{
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fake opener that writes its working folder and its arguments, each ended by a zero byte.
void WriteOpener(const std::string& Program, const std::string& Output)
{
  // The script writes its output under a .tmp name and renames it when done, so WaitForFile never
  // reads a half-written file. pwd records the working folder; its newline is followed by one zero
  // byte, then each argument and a zero byte.
  std::ofstream(Program) << "#!/bin/sh\n{ pwd; printf '\\0'; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > '" +
                                Output + ".tmp' && mv '" + Output + ".tmp' '" + Output + "'\n";
  // Without the execute bits the shell opener could not be started at all.
  chmod(Program.c_str(), 0755);
}

// What the opener wrote, once it is there ("" after ten seconds).
std::string WaitForFile(const std::string& Path)
{
  // Polls at most 1000 times, 10 ms apart, so it gives up after about 10 s and returns whatever is
  // there, usually "".
  for (int i = 0; i < 1000 && !std::filesystem::exists(Path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return ReadAll(Path);
}

// The context menu the namespace gives for Item (null when none).
TComRef<IContextMenu> MenuOf(TskShellFolder* Item)
{
  TComRef<IContextMenu> menu;
  LPCITEMIDLIST id = Item->GetRelativeID();
  // Asks the parent folder for the context menu of the single relative ID. Any failure yields an
  // empty reference, which the Computer check below expects.
  if (FAILED(Item->GetParentShellFolder()->GetUIObjectOf(nullptr, 1, &id, IID_IContextMenu, nullptr, menu.PutVoid())))
    return TComRef<IContextMenu>();
  return menu;
}

// Invokes by verb string, not by command offset. Callers use both "delete" and "Delete", and both
// are expected to work.
HRESULT Invoke(IContextMenu* Menu, const char* Verb)
{
  CMINVOKECOMMANDINFO info{};
  info.cbSize = 36;
  info.lpVerb = Verb;
  info.nShow = 1;
  return Menu->InvokeCommand(&info);
}

// "text|grayed" per entry, "-" for a separator.
std::vector<std::string> Entries(IContextMenu* Menu)
{
  HMENU handle = CreatePopupMenu();
  // idCmdFirst is 1, so menu IDs start at 1, while GetCommandString takes an offset from
  // idCmdFirst; hence the "- 1" below. For example, ID 1 is offset 0, the "open" verb.
  EXPECT_TRUE(SUCCEEDED(Menu->QueryContextMenu(handle, 0, 1, 0x7FFF, CMF_EXPLORE | CMF_CANRENAME)));
  std::vector<std::string> r;
  for (int i = 0; i < GetMenuItemCount(handle); ++i) {
    const UINT state = GetMenuState(handle, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      r.push_back("-");
      continue;
    }
    char verb[256] = {};
    Menu->GetCommandString(GetMenuItemID(handle, i) - 1, GCS_VERBA, nullptr, verb, sizeof verb);
    // Builds, for example, "&Open=open" or "P&roperties=properties|grayed": the menu text with its
    // hotkey marker, then the verb.
    r.push_back(GetMenuText(handle, static_cast<UINT>(i)) + "=" + verb + ((state & MF_GRAYED) ? "|grayed" : ""));
  }
  DestroyMenu(handle);
  return r;
}

class ShellContextMenuTest : public shelltest::TShellTreeTest {
protected:
  // The fake opener replaces the desktop one so open can be observed. Clearing both handlers makes
  // Properties start grayed and keeps failures unreported unless a test installs its own handler.
  void SetUp() override
  {
    shelltest::TShellTreeTest::SetUp();
    WriteOpener(Dir + "opener", Dir + "opened");
    SetShellOpener(Dir + "opener");
    SetShellPropertiesHandler(nullptr);
    SetShellFailureHandler(nullptr);
  }
  // Puts back the default opener and clears handlers so later tests see the normal setup.
  void TearDown() override
  {
    SetShellOpener("xdg-open");
    SetShellPropertiesHandler(nullptr);
    SetShellFailureHandler(nullptr);
    shelltest::TShellTreeTest::TearDown();
  }
  // The standard per-user trash layout: files/ holds the items and info/ holds one .trashinfo
  // record per item.
  std::string TrashFiles() const { return Home + "/.local/share/Trash/files/"; }
  std::string TrashInfo() const { return Home + "/.local/share/Trash/info/"; }
};

TEST_F(ShellContextMenuTest, FileSystemItemsHaveTheFourVerbsAndHomeMayNotChange)
{
  WriteBytes(Tree + "/clip.avi", "v");
  std::unique_ptr<TskShellFolder> file(ItemOfPath(Tree + "/clip.avi"));
  std::unique_ptr<TskShellFolder> folder(ItemOfPath(Tree));
  ASSERT_TRUE(file && folder);
  const std::vector<std::string> all = {"&Open=open", "Re&name=rename", "&Delete=delete", "-",
                                        "P&roperties=properties|grayed"};
  EXPECT_EQ(Entries(MenuOf(file.get()).Get()), all);
  EXPECT_EQ(Entries(MenuOf(folder.get()).Get()), all);
  // Installing a properties handler is what enables the Properties entry.
  SetShellPropertiesHandler([](HWND, const String&) { return true; });
  EXPECT_EQ(Entries(MenuOf(file.get()).Get())[4], "P&roperties=properties");

  // Home is shown but neither renamed nor deleted; Computer and the desktop have no menu.
  TComRef<IEnumIDList> top;
  ASSERT_TRUE(SUCCEEDED(DesktopShellFolder()->EnumObjects(nullptr, SHCONTF_FOLDERS, top.Put())));
  TskItemIdListHolder homeId;
  ULONG fetched = 0;
  ASSERT_EQ(top->Next(1, homeId.Out(), &fetched), S_OK);
  std::unique_ptr<TskShellFolder> homeItem(new TskShellFolder(nullptr, nullptr, homeId.Get()));
  ASSERT_EQ(homeItem->GetParsingName(), Home);
  const std::vector<std::string> homeEntries = Entries(MenuOf(homeItem.get()).Get());
  ASSERT_EQ(homeEntries.size(), 5u);
  EXPECT_EQ(homeEntries[1], "Re&name=rename|grayed");
  EXPECT_EQ(homeEntries[2], "&Delete=delete|grayed");
  // Home refuses delete with access denied, and its contents stay.
  EXPECT_EQ(Invoke(MenuOf(homeItem.get()).Get(), "delete"), E_ACCESSDENIED);
  EXPECT_TRUE(std::filesystem::exists(Home + "/tree"));
  // The same folder reached by its path: a folder that holds the trash is not put into it.
  std::unique_ptr<TskShellFolder> homeByPath(ItemOfPath(Home));
  ASSERT_TRUE(homeByPath);
  // Reached as a plain path, Home gets a normal menu, yet delete still fails because the trash
  // lives under it.
  EXPECT_TRUE(FAILED(Invoke(MenuOf(homeByPath.get()).Get(), "delete")));
  EXPECT_TRUE(std::filesystem::exists(Home + "/tree"));
  TskItemIdListHolder computer;
  ASSERT_TRUE(SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, computer.Out())));
  std::unique_ptr<TskShellFolder> computerItem(CreateItemForIdList(computer.Get()));
  // Computer has no context menu, so MenuOf returns an empty reference.
  EXPECT_FALSE(MenuOf(computerItem.get()));
}

TEST_F(ShellContextMenuTest, OpenHandsTheNameToTheOpenerAndNeverRunsTheFile)
{
  // An executable script that would leave a mark if it were started.
  const std::string mark = Dir + "ran";
  // Each name is an executable script that would create mark if run. Open must pass the path to
  // the opener instead, whatever the name's quotes, backslashes, newline or leading dash.
  const std::vector<std::string> names = {"run-me", "-leading.sh", "quote\"d\\back.avi", "new\nline.mkv"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = Tree + "/" + name;
    std::ofstream(path) << "#!/bin/sh\ntouch '" << mark << "'\n";
    chmod(path.c_str(), 0755);
    // Removes the previous output so WaitForFile waits for this invocation's result, not the last
    // one's.
    std::filesystem::remove(Dir + "opened");
    std::unique_ptr<TskShellFolder> item(ItemOfPath(path));
    ASSERT_TRUE(item);
    const String saved = GetCurrentDir();
    // The opener records its working folder, so the current folder is set to Tree for the call and
    // restored right after.
    SetCurrentDir(Tree);
    const HRESULT result = Invoke(MenuOf(item.get()).Get(), "open");
    SetCurrentDir(saved);
    EXPECT_EQ(result, S_OK);
    // Expected bytes are Tree, the newline from pwd, a zero, the full path and a zero: exactly one
    // argument, passed verbatim.
    EXPECT_EQ(WaitForFile(Dir + "opened"), Tree + "\n" + std::string(1, '\0') + path + std::string(1, '\0'));
    EXPECT_FALSE(std::filesystem::exists(mark));
  }
  // By its command offset too (as the menu invokes it).
  std::filesystem::remove(Dir + "opened");
  std::unique_ptr<TskShellFolder> item(ItemOfPath(Tree + "/run-me"));
  CMINVOKECOMMANDINFO info{};
  info.cbSize = 36;
  // A verb of 0 in pointer form means command offset 0, which is the first entry, Open.
  info.lpVerb = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(0));
  EXPECT_EQ(MenuOf(item.get())->InvokeCommand(&info), S_OK);
  EXPECT_NE(WaitForFile(Dir + "opened").find(Tree + "/run-me"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(mark));
}

TEST_F(ShellContextMenuTest, DeleteMovesTheItemToTheTrashWhereItCanBeRestored)
{
  const struct {
    std::string Name;
    std::string Encoded;
    bool Folder;
  } cases[] = {
      {"quote\"d back\\slash.avi", "quote%22d%20back%5Cslash.avi", false},
      {"new\nline", "new%0Aline", true},
      {"-leading dash", "-leading%20dash", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Tree + "/" + c.Name;
    if (c.Folder) {
      MakeDir(c.Name);
      WriteBytes(path + "/inside.txt", "kept");
    } else {
      WriteBytes(path, "clip " + c.Name);
    }
    std::unique_ptr<TskShellFolder> item(ItemOfPath(path));
    ASSERT_TRUE(item);
    EXPECT_EQ(Invoke(MenuOf(item.get()).Get(), "Delete"), S_OK);
    EXPECT_FALSE(std::filesystem::exists(path));
    if (c.Folder)
      EXPECT_EQ(ReadAll(TrashFiles() + c.Name + "/inside.txt"), "kept");
    else
      EXPECT_EQ(ReadAll(TrashFiles() + c.Name), "clip " + c.Name);
    const std::string info = ReadAll(TrashInfo() + c.Name + ".trashinfo");
    // rfind with position 0 only matches at the start, so this checks the record begins with its
    // header and Path key.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
    EXPECT_NE(info.find("Path=" + (Tree.substr(0, Tree.size())) + "/" + c.Encoded + "\n"), std::string::npos) << info;
  }
  // The same name again keeps both.
  WriteBytes(Tree + "/-leading dash", "second");
  std::unique_ptr<TskShellFolder> again(ItemOfPath(Tree + "/-leading dash"));
  EXPECT_EQ(Invoke(MenuOf(again.get()).Get(), "delete"), S_OK);
  EXPECT_EQ(ReadAll(TrashFiles() + "-leading dash"), "clip -leading dash");
  EXPECT_EQ(ReadAll(TrashFiles() + "-leading dash 2"), "second");
}

// A delete that cannot move the item tells the installed handler why (unless the caller asks for
// no user interface), and the item stays.
TEST_F(ShellContextMenuTest, AFailedDeleteSaysWhy)
{
  std::unique_ptr<TskShellFolder> homeByPath(ItemOfPath(Home));
  ASSERT_TRUE(homeByPath);
  std::vector<std::string> told;
  SetShellFailureHandler([&](HWND, const String& Path, const String& Caption, const String& Text) {
    told.push_back(Path + "|" + Caption + "|" + Text);
  });
  CMINVOKECOMMANDINFO info{};
  info.cbSize = 36;
  info.lpVerb = "delete";
  // With the no-UI flag the delete still fails, but the failure handler must not be called.
  info.fMask = CMIC_MASK_FLAG_NO_UI;
  EXPECT_TRUE(FAILED(MenuOf(homeByPath.get())->InvokeCommand(&info)));
  EXPECT_TRUE(told.empty());
  info.fMask = 0;
  EXPECT_TRUE(FAILED(MenuOf(homeByPath.get())->InvokeCommand(&info)));
  // The last path component of Home is the quoted name in the message.
  const std::string name = Home.substr(Home.rfind('/') + 1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], Home + "|Delete|\"" + name +
                         "\" was not moved to the trash: the folder holds the trash itself.\n\nIt stays where it was.");
  EXPECT_TRUE(std::filesystem::exists(Home + "/tree"));
}

TEST_F(ShellContextMenuTest, PropertiesGoToTheInstalledSheetAndRenameNeedsTheControl)
{
  const std::string path = Tree + "/new\nline \"clip\".avi";
  WriteBytes(path, "12345");
  std::unique_ptr<TskShellFolder> item(ItemOfPath(path));
  ASSERT_TRUE(item);
  // Without an installed properties handler, properties is not implemented.
  EXPECT_EQ(Invoke(MenuOf(item.get()).Get(), "properties"), E_NOTIMPL);
  std::string shown;
  SetShellPropertiesHandler([&](HWND, const String& Path) {
    shown = Path;
    return true;
  });
  EXPECT_EQ(Invoke(MenuOf(item.get()).Get(), "properties"), S_OK);
  EXPECT_EQ(shown, path);
  // Renaming needs the view's label editing, so the bare menu cannot rename; the file stays.
  EXPECT_EQ(Invoke(MenuOf(item.get()).Get(), "rename"), E_NOTIMPL);
  EXPECT_TRUE(std::filesystem::exists(path));
  // The sheet's text names the item as it is.
  const String text = ShellItemPropertiesText(path);
  EXPECT_NE(text.find("Name: new\nline \"clip\".avi\n"), String::npos) << text;
  // "12345" is five bytes, so the sheet must report "Size: 5 bytes".
  EXPECT_NE(text.find("Size: 5 bytes"), String::npos) << text;
  EXPECT_NE(text.find("Location: " + Tree + "\n"), String::npos) << text;
}

// ---- the skinned popup of the views ----

// The views with their context popup in reach.
class TMenuListView : public TskSkinFileListView {
public:
  using TskSkinFileListView::TskSkinFileListView;
  using TskSkinFileListView::DoContextPopup;
};
// Each subclass only makes the protected DoContextPopup callable from the tests.
class TMenuTreeView : public TskSkinDirTreeView {
public:
  using TskSkinDirTreeView::TskSkinDirTreeView;
  using TskSkinDirTreeView::DoContextPopup;
};

class ShellContextPopupTest : public filetest::TFolderWindowTest {
protected:
  // XDG_DATA_HOME is pointed at Dir/data, so the trash lands in Dir/data/Trash; TearDown puts the
  // old value back or unsets it. The skinned frame makes popups use the skinned menu. Stepper's
  // posted step runs inside the menu's modal loop.
  void SetUp() override
  {
    filetest::TFolderWindowTest::SetUp();
    const char* data = std::getenv("XDG_DATA_HOME");
    SavedData = data ? std::optional<std::string>(data) : std::nullopt;
    setenv("XDG_DATA_HOME", (Dir + "/data").c_str(), 1);
    WriteOpener(Dir + "/opener", Dir + "/opened");
    SetShellOpener(Dir + "/opener");
    Frame = new TskSkinnedForm(Form);
    Frame->SetSkinData(BuiltinSkinData(Holder, TBuiltinSkin::bsFrame));
    Frame->SetMenusSkinData(BuiltinSkinData(Holder, TBuiltinSkin::bsControls));
    Stepper = new filetest::TStepWindow(nullptr);
    Owned.push_back(Stepper);
    Stepper->HandleNeeded();
    MakeDir("folder");
    Touch("clip.avi");
    Touch("-dash \"q\".mkv");
  }
  void TearDown() override
  {
    SetShellOpener("xdg-open");
    SetShellPropertiesHandler(nullptr);
    SetShellFailureHandler(nullptr);
    if (SavedData)
      setenv("XDG_DATA_HOME", SavedData->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    filetest::TFolderWindowTest::TearDown();
  }

  // Runs Popup with Step run once the skinned menu is open: Step gets the entries' captions
  // (hotkeys removed; "(grayed)" after a disabled one) and answers the caption to choose, or
  // "" to close the menu without a choice.
  void RunMenu(const std::function<void()>& Popup, const std::function<std::string(const std::vector<std::string>&)>& Step)
  {
    // stepped stays false if Popup returned without ever entering the menu loop.
    bool stepped = false;
    Stepper->Step = [&] {
      stepped = true;
      // The deepest open level is inspected, so with a submenu open it would be the submenu.
      TskSkinMenuHost* host = FindSkinForm(Form);
      TskSkinMenu* menu = host ? host->GetSkinMenu() : nullptr;
      TskSkinPopupWindow* level = menu ? menu->LastLevel() : nullptr;
      ASSERT_NE(level, nullptr) << "no skinned menu is open";
      std::vector<std::string> captions;
      for (int i = 0; i < level->ItemCount(); ++i) {
        TMenuItem* item = level->Item(i)->MenuItem;
        captions.push_back(StripHotkey(item->GetCaption()) + (item->GetEnabled() ? "" : " (grayed)"));
      }
      const std::string wanted = Step(captions);
      // An empty answer or a caption that matches no entry falls through and closes the menu
      // without a choice.
      for (int i = 0; i < level->ItemCount(); ++i)
        if (!wanted.empty() && StripHotkey(level->Item(i)->MenuItem->GetCaption()) == wanted) {
          menu->ItemAction(level, level->Item(i), true, false);
          return;
        }
      menu->CloseMenu();
    };
    // The step is posted before Popup, because Popup blocks in the menu loop, and the loop is what
    // runs the step.
    Stepper->PostStep();
    Popup();
    EXPECT_TRUE(stepped) << "the menu did not wait for its choice";
  }
  TMenuListView* NewList()
  {
    auto* v = Add<TMenuListView>(Form, "List", 10, 10, 400, 300);
    v->HandleNeeded();
    // The list shows Dir, which holds SetUp's folder, two files, the opener and, once created, the
    // data folder.
    v->SetRoot(Dir);
    return v;
  }
  void Select(TskCustomShellListView* V, const std::string& Name)
  {
    for (int i = 0; i < V->FolderCount(); ++i)
      if (V->Folders(i)->GetDisplayName() == Name) {
        V->SetItemIndex(i);
        return;
      }
    // A missing row only records a failure. The earlier selection stays, so later steps act on it.
    ADD_FAILURE() << "no row " << Name;
  }

  std::optional<std::string> SavedData;
  TskSkinnedForm* Frame = nullptr;
  filetest::TStepWindow* Stepper = nullptr;
};

TEST_F(ShellContextPopupTest, ARightClickedFileShowsTheSkinnedMenuAndOpensWithTheOpener)
{
  TMenuListView* v = NewList();
  Select(v, "-dash \"q\".mkv");
  const String before = GetCurrentDir();
  std::vector<std::string> shown;
  RunMenu([&] {
    bool handled = false;
    v->DoContextPopup(Point(20, 20), handled);
    EXPECT_TRUE(handled);
  }, [&](const std::vector<std::string>& Captions) {
    shown = Captions;
    return "Open";
  });
  // The separator shows as "-", and Properties is not grayed here.
  EXPECT_EQ(shown, (std::vector<std::string>{"Open", "Rename", "Delete", "-", "Properties"}));
  // The opener ran in the file's folder, which the view made current only for the verb.
  EXPECT_EQ(WaitForFile(Dir + "/opened"), Dir + "\n" + std::string(1, '\0') + Dir + "/-dash \"q\".mkv" + std::string(1, '\0'));
  EXPECT_EQ(GetCurrentDir(), before);
}

TEST_F(ShellContextPopupTest, RenameFromTheMenuStartsTheLabelEditAndDeleteEmptiesTheRow)
{
  TMenuListView* v = NewList();
  Select(v, "clip.avi");
  RunMenu([&] {
    bool handled = false;
    v->DoContextPopup(Point(20, 20), handled);
  }, [](const std::vector<std::string>&) { return "Rename"; });
  EXPECT_TRUE(v->IsEditing());
  // Cancelling the edit keeps clip.avi's name for the delete step that follows.
  v->GetItems()->GetItem(v->GetItemIndex())->CancelEdit();

  Select(v, "clip.avi");
  RunMenu([&] {
    bool handled = false;
    v->DoContextPopup(Point(20, 20), handled);
  }, [](const std::vector<std::string>&) { return "Delete"; });
  EXPECT_FALSE(std::filesystem::exists(Dir + "/clip.avi"));
  EXPECT_TRUE(std::filesystem::exists(Dir + "/data/Trash/files/clip.avi"));
  std::vector<std::string> rows;
  for (int i = 0; i < v->FolderCount(); ++i)
    rows.push_back(v->Folders(i)->GetDisplayName());
  // Folders come before files in these rows. data holds the trash, and clip.avi is gone.
  EXPECT_EQ(rows, (std::vector<std::string>{"data", "folder", "-dash \"q\".mkv", "opener"}));

  // Closed without a choice: nothing happens.
  Select(v, "folder");
  RunMenu([&] {
    bool handled = false;
    v->DoContextPopup(Point(20, 20), handled);
  }, [](const std::vector<std::string>&) { return ""; });
  EXPECT_TRUE(std::filesystem::exists(Dir + "/folder"));
}

// Delete from the menu on the folder that holds the trash: the skinned error box says why,
// under the verb's caption, and the folder stays.
TEST_F(ShellContextPopupTest, AFailedDeleteFromTheMenuShowsTheSkinnedErrorBox)
{
  // data/Trash makes data the folder that holds the trash, so deleting data must fail.
  MakeDir("data/Trash");
  TMenuListView* v = NewList();
  Select(v, "data");
  std::vector<TDialogRequest> shown;
  const TDialogHandler saved = GetDialogHandler();
  // The handler records the dialog request and answers OK instead of showing a box. The saved
  // handler is put back before the asserts.
  SetDialogHandler([&](TDialogRequest& Request) {
    shown.push_back(Request);
    return static_cast<int>(mrOk);
  });
  RunMenu([&] {
    bool handled = false;
    v->DoContextPopup(Point(20, 20), handled);
  }, [](const std::vector<std::string>&) { return "Delete"; });
  SetDialogHandler(saved);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Caption, "Delete");
  EXPECT_EQ(shown[0].DlgType, mtError);
  EXPECT_EQ(shown[0].Text.rfind("\"data\" was not moved to the trash: ", 0), 0u) << shown[0].Text;
  EXPECT_TRUE(std::filesystem::is_directory(Dir + "/data/Trash"));
}

TEST_F(ShellContextPopupTest, TheListGivesTheSavedFolderBackWhetherOrNotOpenSucceeded)
{
  TMenuListView* v = NewList();
  Select(v, "clip.avi");
  const String before = GetCurrentDir();
  for (const bool succeeded : {true, false}) {
    SCOPED_TRACE(succeeded);
    bool handled = false;
    // BeforeVerb makes the selected file's folder current and leaves handled false, so the verb
    // itself still runs.
    v->BeforeVerb("open", handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(GetCurrentDir(), Dir);
    v->AfterVerb("open", succeeded);
    EXPECT_EQ(GetCurrentDir(), before);
  }
  // An opener that cannot be started: the verb fails and the folder still goes back.
  SetShellOpener(Dir + "/no-such-opener");
  RunMenu([&] {
    bool handled = false;
    v->DoContextPopup(Point(20, 20), handled);
  }, [](const std::vector<std::string>&) { return "Open"; });
  EXPECT_EQ(GetCurrentDir(), before);
}

TEST_F(ShellContextPopupTest, TheTreeOpensInTheFolderOfTheNodeWhateverItsName)
{
  MakeDir("back\\slash \"q\"/-inner");
  auto* t = Add<TMenuTreeView>(Form, "Tree", 10, 10, 300, 300);
  t->HandleNeeded();
  t->SetRoot(Dir);
  const String before = GetCurrentDir();
  const struct {
    std::string Node, Folder;
  } cases[] = {{"/back\\slash \"q\"/-inner", "/back\\slash \"q\""}, {"/back\\slash \"q\"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Node);
    t->SetPath(Dir + c.Node);
    ASSERT_NE(t->GetSelected(), nullptr);
    bool handled = false;
    t->BeforeVerb("open", handled);
    EXPECT_EQ(GetCurrentDir(), Dir + c.Folder);
    t->AfterVerb("open", false);
    EXPECT_EQ(GetCurrentDir(), before);
  }
}

TEST_F(ShellContextPopupTest, DeleteInTheTreeRemovesTheNode)
{
  MakeDir("folder/old \"trip\"\\x");
  MakeDir("folder/kept");
  auto* t = Add<TMenuTreeView>(Form, "Tree", 10, 10, 300, 300);
  t->HandleNeeded();
  t->SetRoot(Dir);
  t->SetPath(Dir + "/folder/old \"trip\"\\x");
  ASSERT_NE(t->GetSelected(), nullptr);
  ASSERT_EQ(t->GetSelected()->GetText(), "old \"trip\"\\x");
  TTreeNode* parent = t->GetSelected()->GetParent();
  // Two children before the delete, "kept" and the one deleted, so exactly one must remain after.
  ASSERT_EQ(parent->GetCount(), 2);
  RunMenu([&] {
    bool handled = false;
    t->DoContextPopup(Point(20, 20), handled);
  }, [](const std::vector<std::string>&) { return "Delete"; });
  EXPECT_FALSE(std::filesystem::exists(Dir + "/folder/old \"trip\"\\x"));
  EXPECT_TRUE(std::filesystem::exists(Dir + "/data/Trash/files/old \"trip\"\\x"));
  ASSERT_EQ(parent->GetCount(), 1);
  EXPECT_EQ(parent->GetItem(0)->GetText(), "kept");
}

}  // namespace
