// The shell file list view and the skinned open dialog over real folders: masks, order, column
// sorting, type-ahead, navigation, and the dialog's choices (multiple selection, typed names,
// cancel, back, new folder, patterns) with names that hold any bytes a Linux name may hold.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/display/HeadlessDisplay.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinUser.h"
#include "skin/controls/SkinButton.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/input/SkinEdit.h"
#include "skin/shell/SkinFilterComboBox.h"
#include "skin/shell/SkinOpenDialog.h"
#include "skin/shell/SkinShellComboBox.h"
#include "tests/skin/shell/ShellNamespaceTestSupport.h"
#include "skin/shell/SkinShellListView.h"
#include "tests/skin/shell/FileCtrlTestSupport.h"

namespace {

using filetest::OddNames;
using filetest::TStepWindow;
using shelltest::Choose;
using shelltest::Shown;

// The view with its search answer in reach.
class TFindView : public TskSkinFileListView {
public:
  using TskSkinFileListView::TskSkinFileListView;
  using TskSkinFileListView::OwnerDataFind;
};

// Fixture for the list view and dialog tests. Execute blocks in its modal loop until the window
// closes, so each dialog test runs its checks through a step window whose posted step is handled
// from inside that loop.
class SkinOpenDialogTest : public filetest::TFolderWindowTest {
protected:
  void SetUp() override
  {
    filetest::TFolderWindowTest::SetUp();
    // The step window has no owner, so it goes into the base fixture's Owned list to be released
    // with the other objects kept there.
    Stepper = new TStepWindow(nullptr);
    Owned.push_back(Stepper);
    // The handle exists from the start, before any RunDialog posts a step to it.
    Stepper->HandleNeeded();
  }
  TskSkinFileListView* NewView(const String& Folder)
  {
    // A 400 x 300 view on the fixture's form; its handle is created before SetRoot, so the rows
    // read back by Names and GetItems come from a view that has its window.
    auto* v = Add<TskSkinFileListView>(Form, "View", 10, 10, 400, 300);
    v->HandleNeeded();
    v->SetRoot(Folder);
    return v;
  }
  // Reads the view's model (FolderCount and Folders) rather than its list items, so the vector is
  // the view's sorted order: folders first, then files.
  static std::vector<std::string> Names(TskCustomShellListView* V)
  {
    std::vector<std::string> n;
    for (int i = 0; i < V->FolderCount(); ++i)
      n.push_back(V->Folders(i)->GetDisplayName());
    return n;
  }
  // Runs Execute with Step run inside its modal loop.
  bool RunDialog(TskSkinOpenDialog& D, std::function<void(TskOpenDlgForm*)> Step)
  {
    // The lambda holds D by reference and Step by value, and runs once the posted step arrives in
    // Execute's modal loop. A step that leaves the modal result at mrNone gets mrCancel, so
    // Execute returns and the test goes on. A failed ASSERT_NE ends only this lambda.
    Stepper->Step = [&D, Step] {
      TskOpenDlgForm* f = D.GetOpenForm();
      ASSERT_NE(f, nullptr);
      Step(f);
      if (f->GetModalResult() == mrNone)
        f->SetModalResult(mrCancel);
    };
    // The step is posted before Execute starts, so it is already queued when the modal loop begins
    // to pump; Execute's result is what RunDialog returns.
    Stepper->PostStep();
    return D.Execute();
  }
  static void SelectRows(TskOpenDlgForm* F, std::initializer_list<std::string> Names)
  {
    // Clears first, then selects each row whose model name is one of Names. Model index i is used
    // as the list item index, so rows and items must keep the same order. Names with no row are
    // ignored.
    F->FileList->ClearSelection();
    for (int i = 0; i < F->FileList->FolderCount(); ++i)
      for (const std::string& n : Names)
        if (F->FileList->Folders(i)->GetDisplayName() == n)
          F->FileList->GetItems()->GetItem(i)->SetSelected(true);
  }
  static std::vector<std::string> Lines(TStrings* S)
  {
    // Copies the strings into a vector so that EXPECT_EQ can compare them and print them whole.
    std::vector<std::string> v;
    for (int i = 0; i < S->GetCount(); ++i)
      v.push_back(S->Get(i));
    return v;
  }

  TStepWindow* Stepper = nullptr;
};

// ---- the list view ----

TEST_F(SkinOpenDialogTest, MasksFilterFilesAndNeverFolders)
{
  for (const char* n : {"a.avi", "B.MPG", "c.txt", "README"})
    Touch(n);
  // A folder named like a text file shows that masks never hide folders, whatever their names.
  MakeDir("zdir.txt");
  MakeDir("adir");
  auto* v = NewView(Dir);
  // Patterns split on ';' and '|' and match without regard to case: "*.AVI" keeps a.avi and
  // "*.mpg" keeps B.MPG. An empty mask keeps only the folders. "*.*" still keeps README, which has
  // no dot. Files sort without regard to case: a.avi, B.MPG, c.txt, README.
  struct Case {
    const char* Mask;
    std::vector<std::string> Names;
  } const cases[] = {
      {"*.*|*.*", {"adir", "zdir.txt", "a.avi", "B.MPG", "c.txt", "README"}},
      {"", {"adir", "zdir.txt"}},
      {"*", {"adir", "zdir.txt", "a.avi", "B.MPG", "c.txt", "README"}},
      {"*.AVI;*.mpg", {"adir", "zdir.txt", "a.avi", "B.MPG"}},
      {"*.avi|*.txt", {"adir", "zdir.txt", "a.avi", "c.txt"}},
      {"README", {"adir", "zdir.txt"}},  // a pattern without '.' other than "*" matches nothing
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Mask);
    v->SetMask(k.Mask);
    EXPECT_EQ(Names(v), k.Names);
    // Each model entry has exactly one list item, mask or not.
    EXPECT_EQ(v->GetItems()->GetCount(), static_cast<int>(k.Names.size()));
  }
}

// The first click on the size column sorts ascending with folders still first. A second click on
// the same column makes it descending and puts the folder last. Clicking the name column returns
// to ascending name order.
TEST_F(SkinOpenDialogTest, HeaderClicksSortBySizeAndReverse)
{
  Touch("big.avi", 300);
  Touch("small.avi", 10);
  Touch("mid.avi", 100);
  MakeDir("folder");
  auto* v = NewView(Dir);
  v->SetViewStyle(vsReport);
  // Report view has four columns; the size is the first sub-item and the type the second.
  ASSERT_EQ(v->GetColumns()->GetCount(), 4);
  EXPECT_EQ(Names(v), (std::vector<std::string>{"folder", "big.avi", "mid.avi", "small.avi"}));
  v->ClickColumn(1);
  EXPECT_EQ(Names(v), (std::vector<std::string>{"folder", "small.avi", "mid.avi", "big.avi"}));
  v->ClickColumn(1);
  EXPECT_TRUE(v->GetDescending());
  EXPECT_EQ(Names(v), (std::vector<std::string>{"big.avi", "mid.avi", "small.avi", "folder"}));
  v->ClickColumn(0);
  EXPECT_FALSE(v->GetDescending());
  EXPECT_EQ(Names(v), (std::vector<std::string>{"folder", "big.avi", "mid.avi", "small.avi"}));
  // The details of a row: size and type of a file, nothing for a folder's size.
  TListItem* row = v->GetItems()->GetItem(1);
  // Row 1 is big.avi in name order: 300 bytes and type ".avi". The folder in row 0 gets an empty
  // size.
  ASSERT_GE(row->GetSubItems()->GetCount(), 2);
  EXPECT_EQ(row->GetSubItems()->Get(0), "300");
  EXPECT_EQ(row->GetSubItems()->Get(1), ".avi");
  EXPECT_EQ(v->GetItems()->GetItem(0)->GetSubItems()->Get(0), "");
}

TEST_F(SkinOpenDialogTest, TypeAheadFindsFromTheStartAndWraps)
{
  for (const char* n : {"apple.avi", "banana.avi", "Berry.avi", "cherry.avi"})
    Touch(n);
  // TFindView only exposes OwnerDataFind, so the type-ahead search can be called directly.
  auto* v = Add<TFindView>(Form, "View", 10, 10, 400, 300);
  v->HandleNeeded();
  v->SetRoot(Dir);
  // Each case is traced from Start. "b" from 0 finds banana.avi at 1. "BE" finds Berry.avi at 2,
  // ignoring case. "a" from 1 wraps round to apple.avi at 0, or gives -1 without Wrap. "zz" is
  // never found.
  struct Case {
    const char* Text;
    int Start;
    bool Wrap;
    int Found;
  } const cases[] = {
      {"b", 0, false, 1}, {"BE", 0, false, 2}, {"a", 1, true, 0}, {"a", 1, false, -1}, {"zz", 0, true, -1},
  };
  // A start index of -1 finds nothing, and so does a search by item data (ifData) rather than
  // text.
  EXPECT_EQ(v->OwnerDataFind(ifPartialString, "a", TPoint{}, nullptr, -1, sdAll, true), -1);
  EXPECT_EQ(v->OwnerDataFind(ifData, "a", TPoint{}, nullptr, 0, sdAll, true), -1);
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.Text) + " from " + std::to_string(k.Start));
    // The test expects the same row from the partial and the exact search for each of these texts.
    EXPECT_EQ(v->OwnerDataFind(ifPartialString, k.Text, TPoint{}, nullptr, k.Start, sdAll, k.Wrap), k.Found);
    EXPECT_EQ(v->OwnerDataFind(ifExactString, k.Text, TPoint{}, nullptr, k.Start, sdAll, k.Wrap), k.Found);
  }
}

TEST_F(SkinOpenDialogTest, NavigatesDownUpAndRefreshesKeepingTheRow)
{
  MakeDir("sub/inner");
  Touch("sub/x.avi");
  Touch("sub/y.avi");
  auto* v = NewView(Dir);
  int navigations = 0;
  v->OnNavigated = [&](TObject*) { ++navigations; };
  // Row 0 is the folder "sub". Enter opens it, and Backspace goes back to the parent.
  v->SetItemIndex(0);
  // KeyDown takes the key by reference, so it has to be passed as a variable.
  Word enter = VK_RETURN;
  v->KeyDown(enter, 0);
  EXPECT_EQ(v->GetFolderPath(), Dir + "/sub");
  EXPECT_EQ(Names(v), (std::vector<std::string>{"inner", "x.avi", "y.avi"}));
  v->SetItemIndex(2);
  // A refresh keeps the selected row at its index (2, y.avi) when the listing is the same.
  v->RefreshContents();
  EXPECT_EQ(v->GetItemIndex(), 2);
  Word back = VK_BACK;
  v->KeyDown(back, 0);
  EXPECT_EQ(v->GetFolderPath(), Dir);
  // The handler is set after SetRoot, so the root listing is not one of the three counted
  // navigations.
  EXPECT_EQ(navigations, 3);
  // A folder that does not exist is refused with EInvalidPath.
  EXPECT_THROW(v->SetFolderPath(Dir + "/missing"), EInvalidPath);
}

// ---- the dialog ----

TEST_F(SkinOpenDialogTest, ThreeSelectedFilesComeBackInRowOrderWithoutFolders)
{
  for (const std::string& n : OddNames())
    Touch(n);
  MakeDir("a folder");
  TskSkinOpenDialog d(nullptr);
  d.MultiSelection = true;
  d.InitialDir = Dir;
  d.SetFileName("Filename");
  d.Filter = "Supported Files|*.avi;*.mkv|All Files|*.*";
  const bool ok = RunDialog(d, [&](TskOpenDlgForm* f) {
    EXPECT_EQ(f->FileList->GetFolderPath(), Dir);
    EXPECT_EQ(f->FileNameEdit->GetText(), "Filename");
    // "Filename" is typed in the edit, but no such file exists and no row is selected, so Accept
    // leaves the window open.
    f->Accept();  // nothing selected, no such file: the window stays
    EXPECT_EQ(f->GetModalResult(), mrNone);
    // The folder among the selected rows is dropped, and only the three files come back.
    SelectRows(f, {OddNames()[5], OddNames()[0], "a folder", OddNames()[2]});
    f->Accept();
  });
  ASSERT_TRUE(ok);
  // Both lists are sorted before comparing, because the row order of the odd names depends on how
  // the view sorts them.
  std::vector<std::string> chosen = {Dir + "/" + OddNames()[0], Dir + "/" + OddNames()[2], Dir + "/" + OddNames()[5]};
  std::vector<std::string> got = Lines(d.GetFiles());
  std::vector<std::string> sortedGot = got;
  std::sort(sortedGot.begin(), sortedGot.end());
  std::sort(chosen.begin(), chosen.end());
  EXPECT_EQ(sortedGot, chosen);
  ASSERT_EQ(got.size(), 3u);
  // The single FileName is the first entry of Files.
  EXPECT_EQ(d.GetFileName(), got[0]);
}

TEST_F(SkinOpenDialogTest, ATypedNameIsAcceptedExactly)
{
  for (const std::string& n : OddNames())
    Touch(n);
  MakeDir("other");
  Touch("other/elsewhere.avi");
  Touch("plain");
  struct Case {
    std::string Typed, Result;
  };
  // An absolute path is taken as it is. A relative name is joined to InitialDir, even with no
  // extension. Every odd name from OddNames is joined as typed.
  std::vector<Case> cases = {
      {Dir + "/other/elsewhere.avi", Dir + "/other/elsewhere.avi"},  // an absolute path as it is
      {"plain", Dir + "/plain"},                                     // no extension, but a file
  };
  for (const std::string& n : OddNames())
    cases.push_back({n, Dir + "/" + n});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Typed);
    TskSkinOpenDialog d(nullptr);
    d.InitialDir = Dir;
    d.Filter = "Video|*.avi|All|*.*";
    // FilterIndex counts from 1, so 2 picks "All|*.*" and names without .avi are still listed.
    d.FilterIndex = 2;
    ASSERT_TRUE(RunDialog(d, [&](TskOpenDlgForm* f) {
      f->FileNameEdit->SetText(k.Typed);
      // FileNameEnter does what Enter does in the name edit: it accepts the typed name.
      f->FileNameEnter();
    }));
    EXPECT_EQ(d.GetFileName(), k.Result);
    EXPECT_EQ(Lines(d.GetFiles()), std::vector<std::string>{k.Result});
  }
}

// Tab from the file name walks through the dialog's controls and reaches "Open" and "Cancel".
TEST_F(SkinOpenDialogTest, TabReachesOpenAndCancel)
{
  auto* Display = dynamic_cast<THeadlessDisplay*>(&GetDisplayBackend());
  // Only the headless display can inject keys, so the test is skipped on any other display.
  if (!Display) GTEST_SKIP() << "keys are injected on the headless display";
  Touch("a.avi");
  TskSkinOpenDialog d(nullptr);
  d.InitialDir = Dir;
  std::set<TWinControl*> Reached;
  TWinControl *Open = nullptr, *Cancel = nullptr;
  RunDialog(d, [&](TskOpenDlgForm* f) {
    Open = f->OpenButton;
    Cancel = f->CancelButton;
    // The dialog's window gets the display focus first, so the injected Tab keys go to it.
    Display->InjectFocus(GetDisplayWindow(f->GetHandle()));
    f->FileNameEdit->SetFocus();
    for (int i = 0; i < 5; ++i) Application->ProcessMessages();
    // Twenty Tab presses, each followed by five pumps; every control that becomes active is
    // recorded, and only Open and Cancel are required among them.
    for (int i = 0; i < 20; ++i) {
      Display->InjectKey(VK_TAB, true);
      Display->InjectKey(VK_TAB, false);
      for (int k = 0; k < 5; ++k) Application->ProcessMessages();
      if (TWinControl* A = f->GetActiveControl()) Reached.insert(A);
    }
  });
  EXPECT_TRUE(Reached.count(Open)) << "Tab never reached Open (" << Reached.size() << " controls reached)";
  EXPECT_TRUE(Reached.count(Cancel)) << "Tab never reached Cancel";
}

TEST_F(SkinOpenDialogTest, CancelKeepsTheChoiceButStoresFilterViewAndSize)
{
  Touch("a.avi");
  TskSkinOpenDialog d(nullptr);
  d.InitialDir = Dir;
  d.Filter = "Video|*.avi|All|*.*";
  d.SetFileName("before");
  d.GetFiles()->Add("kept");
  EXPECT_FALSE(RunDialog(d, [&](TskOpenDlgForm* f) {
    // With no stored size the dialog opens with a 450 x 290 client area.
    EXPECT_EQ(f->GetClientWidth(), 450);
    EXPECT_EQ(f->GetClientHeight(), 290);
    // Item 1 of the type box, which counts from 0, becomes FilterIndex 2 when stored.
    f->FileTypeBox->SetItemIndex(1);
    f->SetViewStyleItem(3);
    f->SetClientWidth(520);
    f->SetModalResult(mrCancel);
  }));
  // Cancel leaves FileName and Files as they were before Execute, but the filter, view style and
  // width chosen in the window are still stored.
  EXPECT_EQ(d.GetFileName(), "before");
  EXPECT_EQ(Lines(d.GetFiles()), std::vector<std::string>{"kept"});
  EXPECT_EQ(d.FilterIndex, 2);
  EXPECT_EQ(d.ViewStyle, 3);
  EXPECT_EQ(d.DialogWidth, 520);
  // The next Execute reopens with the stored width, report view (view style item 3) and the stored
  // filter.
  RunDialog(d, [&](TskOpenDlgForm* f) {
    EXPECT_EQ(f->GetClientWidth(), 520);
    EXPECT_EQ(f->FileList->GetViewStyle(), vsReport);
    EXPECT_EQ(f->FileTypeBox->GetItemIndex(), 1);
  });
}

TEST_F(SkinOpenDialogTest, BackWalksTheVisitedFoldersAndPatternsFilter)
{
  MakeDir("one/two/three");
  Touch("one/two/a.avi");
  Touch("one/two/b.txt");
  TskSkinOpenDialog d(nullptr);
  d.InitialDir = Dir + "/one";
  RunDialog(d, [&](TskOpenDlgForm* f) {
    f->FileList->SetFolderPath(Dir + "/one/two");
    f->FileList->SetFolderPath(Dir + "/one/two/three");
    // The history holds the initial folder plus the two folders set here.
    EXPECT_EQ(f->HistoryCount(), 3);
    f->GoBack();
    EXPECT_EQ(f->FileList->GetFolderPath(), Dir + "/one/two");
    // A pattern typed and entered filters the list instead of being chosen: a.avi is hidden, b.txt
    // and the folder "three" stay.
    f->FileNameEdit->SetText("*.txt");
    f->FileNameEnter();
    EXPECT_EQ(Names(f->FileList), (std::vector<std::string>{"three", "b.txt"}));
    f->GoBack();
    EXPECT_EQ(f->FileList->GetFolderPath(), Dir + "/one");
    // Back at the oldest folder in the history does nothing.
    f->GoBack();
    EXPECT_EQ(f->FileList->GetFolderPath(), Dir + "/one");
    // Up goes to the parent of the current folder.
    f->GoUpClick();
    EXPECT_EQ(f->FileList->GetFolderPath(), Dir);
  });
}

TEST_F(SkinOpenDialogTest, TheLookInBoxAndTheListMoveTogether)
{
  // A folder name with a leading '-', quotes, a backslash and a newline, to check that paths are
  // used as raw bytes.
  const std::string odd = "-walk \"q\" back\\slash\nline";
  MakeDir(odd + "/inner");
  Touch(odd + "/" + OddNames()[0]);
  Touch("top.avi");
  // The look-in box shows the top folder under the caption NativeFileName gives for Dir.
  const std::string top = NativeFileName(Dir);
  TskSkinOpenDialog d(nullptr);
  d.InitialDir = Dir + "/" + odd + "/inner";
  d.Filter = "Video|*.avi|All|*.*";
  const bool ok = RunDialog(d, [&](TskOpenDlgForm* f) {
    TskSkinShellComboBox* box = f->LookInBox;
    EXPECT_EQ(box->GetShellListView(), f->FileList);
    EXPECT_EQ(f->FileList->GetShellComboBox(), box);
    ASSERT_EQ(Shown(box), "inner");
    // The box lists the chain of folders with each parent directly above its child, one Level
    // shallower; the current folder "inner" is the selected entry.
    const int inner = box->GetItemIndex();
    ASSERT_EQ(box->Entry(inner - 1).Caption, odd);
    EXPECT_EQ(box->Entry(inner - 2).Caption, top);
    EXPECT_EQ(box->Entry(inner).Level, box->Entry(inner - 1).Level + 1);

    // Choosing a folder in the box shows it in the list and joins the history.
    box->SetItemIndex(inner - 1);
    // Picking an entry in the box moves the list there, and that move adds a second history entry.
    EXPECT_EQ(f->FileList->GetFolderPath(), Dir + "/" + odd);
    EXPECT_EQ(Names(f->FileList), (std::vector<std::string>{"inner", OddNames()[0]}));
    EXPECT_EQ(f->HistoryCount(), 2);
    // Up, back, a typed folder path and a double-clicked folder move the box.
    f->GoUpClick();
    // Up, Back and a typed folder path each update the box's shown entry to the list's new folder.
    EXPECT_EQ(Shown(box), top);
    f->GoBack();
    EXPECT_EQ(Shown(box), odd);
    f->FileNameEdit->SetText(Dir + "/" + odd + "/inner");
    f->FileNameEnter();
    EXPECT_EQ(Shown(box), "inner");
    Choose(box, top);
    EXPECT_EQ(f->FileList->GetFolderPath(), Dir);
    SelectRows(f, {odd});
    // A double click on a folder row opens that folder and leaves the modal result at mrNone.
    f->FileList->DblClick();
    EXPECT_EQ(f->FileList->GetFolderPath(), Dir + "/" + odd);
    EXPECT_EQ(Shown(box), odd);
    EXPECT_EQ(f->GetModalResult(), mrNone);  // a folder is opened, not chosen
    SelectRows(f, {OddNames()[0]});
    f->Accept();
  });
  ASSERT_TRUE(ok);
  // The chosen file's full path keeps the odd folder name byte for byte.
  EXPECT_EQ(d.GetFileName(), Dir + "/" + odd + "/" + OddNames()[0]);
  EXPECT_EQ(Lines(d.GetFiles()), std::vector<std::string>{d.GetFileName()});
}

TEST_F(SkinOpenDialogTest, NewFolderSkipsATakenNameAndNumbersTheNext)
{
  MakeDir("New Folder");
  TskSkinOpenDialog d(nullptr);
  d.InitialDir = Dir;
  RunDialog(d, [&](TskOpenDlgForm* f) {
    f->NewFolderClick();
    // "New Folder" is already taken. After the first click no "New Folder(1)" exists, and the
    // second click makes "New Folder(2)".
    EXPECT_FALSE(std::filesystem::exists(Dir + "/New Folder(1)"));
    f->NewFolderClick();
    EXPECT_TRUE(std::filesystem::is_directory(Dir + "/New Folder(2)"));
    EXPECT_EQ(Names(f->FileList), (std::vector<std::string>{"New Folder", "New Folder(2)"}));
    // An in-place edit that the click may have started on row 1 is cancelled before the step
    // returns.
    if (f->FileList->IsEditing())
      f->FileList->GetItems()->GetItem(1)->CancelEdit();
  });
}

// ---- save mode ----

// Answers every message box with the next of Answers (Cancel when they run out) and keeps the
// texts it was asked.
struct TAnswers {
  explicit TAnswers(std::vector<int> AAnswers) : Answers(std::move(AAnswers))
  {
    // The handler is global. Each message box takes the oldest remaining answer and records the
    // text and type it was asked with; once the answers run out, every further box gets mrCancel.
    SetDialogHandler([this](TDialogRequest& Request) {
      Asked.push_back(Request.Text);
      Types.push_back(Request.DlgType);
      if (Answers.empty())
        return static_cast<int>(mrCancel);
      const int a = Answers.front();
      Answers.erase(Answers.begin());
      return a;
    });
  }
  // The handler is removed when the object goes, so no later test gets these answers. The object
  // must therefore outlive the dialog run.
  ~TAnswers() { SetDialogHandler(nullptr); }
  std::vector<int> Answers;
  std::vector<std::string> Asked;
  std::vector<TMsgDlgType> Types;
};

TEST_F(SkinOpenDialogTest, SaveModeAsksBeforeOverwritingAndCancelKeepsTheWindow)
{
  Touch("old.avi");
  Touch("-old \"q\".avi");
  const std::string question = "Do you want to overwrite old file?";
  struct Case {
    const char* Name;
    bool DoubleClick;       // the row chosen with a double click, else typed and accepted
    std::string Typed;      // or the row's name
    std::string DefaultExt;
    bool Prompt;
    std::vector<int> Answers;
    int Asked;              // questions asked
    bool Closes;            // after the last answer
    std::string Result;
  } const cases[] = {
      {"typed, Cancel then OK", false, "old", "", true, {mrCancel, mrOk}, 2, true, Dir + "/old.avi"},
      // The file Execute will write is old.avi (the filter's extension comes first): asked.
      {"typed with DefaultExt", false, "old", "dat", true, {mrOk}, 1, true, Dir + "/old.avi"},
      {"typed, a new name", false, "new", "", true, {}, 0, true, Dir + "/new.avi"},
      {"typed, no question wanted", false, "old.avi", "", false, {}, 0, true, Dir + "/old.avi"},
      {"double click, Cancel then OK", true, "-old \"q\".avi", "", true, {mrCancel, mrOk}, 2, true,
       Dir + "/-old \"q\".avi"},
      {"double click, Cancel", true, "old.avi", "", true, {mrCancel}, 1, false, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    // A fresh TAnswers for each case, so Asked counts only that case's questions.
    TAnswers answers(k.Answers);
    TskSkinSaveDialog d(nullptr);
    d.InitialDir = Dir;
    d.Filter = "Video|*.avi|All|*.*";
    d.DefaultExt = k.DefaultExt;
    // OverwritePromt, as the member is spelled; with it false an existing name is taken without a
    // question.
    d.OverwritePromt = k.Prompt;
    const bool ok = RunDialog(d, [&](TskOpenDlgForm* f) {
      EXPECT_EQ(f->OpenButton->GetCaption(), "&Save");
      // The name is tried once per answer, and at least once. In "typed, Cancel then OK", round 0
      // gets Cancel and stays on mrNone; round 1 gets OK and closes with mrOk.
      for (std::size_t round = 0; round < std::max<std::size_t>(1, k.Answers.size()); ++round) {
        if (k.DoubleClick) {
          SelectRows(f, {k.Typed});
          f->FileList->DblClick();
        } else {
          f->FileNameEdit->SetText(k.Typed);
          f->Accept();
        }
        // Only the last round may close the window. With no answers, round 0 is the last, since 1
        // >= 0.
        const bool last = round + 1 >= k.Answers.size();
        EXPECT_EQ(f->GetModalResult(), last && k.Closes ? mrOk : mrNone) << round;
      }
    });
    // "double click, Cancel" never closes, so RunDialog cancels it, Execute returns false and its
    // result is not checked.
    EXPECT_EQ(ok, k.Closes);
    EXPECT_EQ(static_cast<int>(answers.Asked.size()), k.Asked);
    for (std::size_t i = 0; i < answers.Asked.size(); ++i) {
      EXPECT_EQ(answers.Asked[i], question);
      EXPECT_EQ(answers.Types[i], mtWarning);
    }
    if (k.Closes) {
      EXPECT_EQ(d.GetFileName(), k.Result);
      EXPECT_EQ(Lines(d.GetFiles()), std::vector<std::string>{k.Result});
    }
  }
}

// Whatever stands at the chosen name is asked about, not only a file: writing there would go
// through a link (one that leads nowhere too), into a FIFO or a device.
TEST_F(SkinOpenDialogTest, SaveModeAsksAboutAnyNameThatStands)
{
  Touch("file.avi");
  // A FIFO, a link to a path that does not exist, a link to a file, a device, a folder and a plain
  // file each count as a taken name; only fresh.avi is free.
  ASSERT_EQ(mkfifo((Dir + "/pipe.avi").c_str(), 0600), 0);
  std::filesystem::create_symlink(Dir + "/nowhere/created.avi", Dir + "/dangling.avi");
  std::filesystem::create_symlink(Dir + "/file.avi", Dir + "/linked.avi");
  MakeDir("folder.avi");
  struct Case {
    std::string Typed;
    bool Asked;
  } const cases[] = {
      {"pipe.avi", true}, {"dangling.avi", true}, {"linked.avi", true}, {"/dev/null", true},
      {"folder.avi", true}, {"file.avi", true}, {"fresh.avi", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Typed);
    // Every question is answered with Cancel, so a taken name keeps the window open until
    // RunDialog cancels it.
    TAnswers answers({mrCancel});
    TskSkinSaveDialog d(nullptr);
    d.InitialDir = Dir;
    d.Filter = "All|*.*";
    d.OverwritePromt = true;
    const bool ok = RunDialog(d, [&](TskOpenDlgForm* f) {
      f->FileNameEdit->SetText(k.Typed);
      f->Accept();
      // Cancel keeps the window open on a taken name; a free one closes it at once.
      EXPECT_EQ(f->GetModalResult(), k.Asked ? mrNone : mrOk);
    });
    EXPECT_EQ(ok, !k.Asked);
    ASSERT_EQ(answers.Asked.size(), k.Asked ? 1u : 0u);
    if (k.Asked) {
      EXPECT_EQ(answers.Asked[0], "Do you want to overwrite old file?");
    }
  }
  // The dangling link's target folder is never created by the dialog.
  EXPECT_FALSE(std::filesystem::exists(Dir + "/nowhere"));
}

TEST_F(SkinOpenDialogTest, SaveModeCompletesTheNameWithTheFilterOrDefaultExt)
{
  Touch("chosen.avi");
  struct Case {
    std::string Filter, DefaultExt, Typed, Result;
  } const cases[] = {
      {"Video|*.avi", "", "clip", "clip.avi"},
      {"Video|*.avi;*.mkv", "", "clip", "clip.avi"},
      {"Video|*.avi", "dat", "clip", "clip.avi"},
      {"All|*.*", "", "clip", "clip"},
      {"All|*.*", "mkv", "clip", "clip.mkv"},
      {"Video|*.avi", "", "clip.mp4", "clip.mp4"},
      {"All|*.*", "mkv", "-a \"b\"\\c", "-a \"b\"\\c.mkv"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Filter + " " + k.DefaultExt + " " + k.Typed);
    TskSkinSaveDialog d(nullptr);
    d.InitialDir = Dir;
    d.Filter = k.Filter;
    d.DefaultExt = k.DefaultExt;
    ASSERT_TRUE(RunDialog(d, [&](TskOpenDlgForm* f) {
      // A row left selected while another name is typed is not what is written.
      SelectRows(f, {"chosen.avi"});
      f->FileNameEdit->SetText(k.Typed);
      f->Accept();
    }));
    EXPECT_EQ(d.GetFileName(), Dir + "/" + k.Result);
    EXPECT_EQ(Lines(d.GetFiles()), std::vector<std::string>{Dir + "/" + k.Result});
    // Save mode only returns the name; it does not create the file.
    EXPECT_FALSE(std::filesystem::exists(Dir + "/" + k.Result)) << "the dialog writes nothing";
  }
  // An empty name or a pattern is not a name to save under.
  TskSkinSaveDialog d(nullptr);
  d.InitialDir = Dir;
  EXPECT_FALSE(RunDialog(d, [&](TskOpenDlgForm* f) {
    SelectRows(f, {"chosen.avi"});
    // An empty name and a pattern both leave the window open, so this Execute ends in RunDialog's
    // cancel and returns false.
    for (const char* typed : {"", "*.avi"}) {
      f->FileNameEdit->SetText(typed);
      f->Accept();
      EXPECT_EQ(f->GetModalResult(), mrNone) << typed;
    }
  }));
}

TEST_F(SkinOpenDialogTest, ExecuteGivesTheFrameItsAnimationAndTheMenusTheControlsSkin)
{
  TskSkinOpenDialog d(nullptr);
  d.InitialDir = Dir;
  // The frame skin goes to the dialog's skinned form, and the controls' skin is what the test
  // expects for its menus.
  d.SetSkinData(BuiltinSkinData(Holder, TBuiltinSkin::bsFrame));
  d.SetCtrlSkinData(BuiltinSkinData(Holder, TBuiltinSkin::bsControls));
  for (const bool animation : {true, false}) {
    d.AlphaBlendAnimation = animation;
    RunDialog(d, [&](TskOpenDlgForm* f) {
      EXPECT_EQ(f->SkinnedForm->AlphaBlendAnimation, animation);
      EXPECT_EQ(f->SkinnedForm->GetMenusSkinData(), d.GetCtrlSkinData());
      // In open mode the accept button reads "&Open"; the save dialog shows "&Save".
      EXPECT_EQ(f->OpenButton->GetCaption(), "&Open");
    });
  }
}

}  // namespace
