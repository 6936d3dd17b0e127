// The file controls: the path routines, the drive combo box over a fake volume table, the
// directory list box, the file list box and the filter combo box over real folders, with names
// that hold quotes, backslashes, newlines, a leading '-', bytes that are no UTF-8 and 255 bytes.
#include <filesystem>
#include <fstream>

#include "platform/os/DiscWatch.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/EditCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinUser.h"
#include "skin/controls/SkinStdLabels.h"
#include "skin/shell/SkinDirectoryListBox.h"
#include "skin/shell/SkinDriveComboBox.h"
#include "skin/shell/SkinFileListBox.h"
#include "skin/shell/SkinFilePaths.h"
#include "skin/shell/SkinFilterComboBox.h"
#include "skin/shell/SkinProgramGlyphs.h"
#include "tests/platform/os/VolumeFakeTree.h"
#include "tests/skin/shell/FileCtrlTestSupport.h"

namespace {

// The fake volume tree of the volume tests, set up and torn down by hand inside a window test.
class TFakeVolumes : public TVolumeTreeTest {
public:
  using TVolumeTreeTest::Dir;
  using TVolumeTreeTest::InsertDisc;
  using TVolumeTreeTest::RemoveDisc;
  using TVolumeTreeTest::SetUp;
  using TVolumeTreeTest::TearDown;
  using TVolumeTreeTest::WriteMountTable;
  // An empty TestBody lets the volume fixture be held as a plain member whose SetUp and TearDown
  // are called by hand.
  void TestBody() override {}
};

using filetest::OddNames;

class SkinFileCtrlTest : public filetest::TFolderWindowTest {
protected:
  // Copies each string of Items in order so it can be compared as a vector.
  static std::vector<std::string> ItemsOf(TStrings* Items)
  {
    std::vector<std::string> v;
    for (int i = 0; i < Items->GetCount(); ++i)
      v.push_back(Items->Get(i));
    return v;
  }
};

// ---- path routines ----

TEST(SkinFilePaths, JoinsAndCountsWithSlashesOnly)
{
  // Joining adds exactly one '/' between the parts, and an empty path gives "/x". Backslashes are
  // ordinary characters, and Levels equals the number of '/' in the path: "/home/ann" has 2, "/"
  // has 1 and "" has 0.
  struct Case {
    const char* Path;
    const char* Part;
    const char* Joined;
    int Levels;
  } const cases[] = {
      {"/home/ann", "clip.avi", "/home/ann/clip.avi", 2},
      {"/", "tmp", "/tmp", 1},
      {"/a\\b/", "c\\d", "/a\\b/c\\d", 2},
      {"", "x", "/x", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Path);
    EXPECT_EQ(AppendPathPart(k.Path, k.Part), k.Joined);
    EXPECT_EQ(CountPathLevels(k.Path), k.Levels);
  }
}

// Each cut replaces one more leading folder with "...": "/a/b/c/" goes to "/.../b/c/", then
// "/.../c/", then "/.../". ".../" and "/" become empty, and a folder such as ".config" is not
// taken for an earlier "..." mark.
TEST(SkinFilePaths, CutsTheFirstFolderAndKeepsDotFolders)
{
  struct Case {
    const char* In;
    const char* Out;
  } const cases[] = {
      {"/a/b/c/", "/.../b/c/"}, {"/.../b/c/", "/.../c/"}, {"/.../c/", "/.../"}, {".../", ""},
      {"/", ""},
      // A folder whose name starts with '.' is a folder like any other, not an earlier cut.
      {"/.config/b/", "/.../b/"}, {"/.a/b/", "/.../b/"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.In);
    String s = k.In;
    CutFirstPathFolder(s);
    EXPECT_EQ(s, k.Out);
  }
}

TEST_F(SkinFileCtrlTest, ShortensAPathFolderByFolderToFit)
{
  TCanvas* c = Form->GetCanvas();
  const String path = "/alpha/bravo/charlie/file.txt";
  const char* steps[] = {"/alpha/bravo/charlie/file.txt", "/.../bravo/charlie/file.txt", "/.../charlie/file.txt",
                         ".../file.txt", "file.txt"};
  // When the width exactly fits each step, that step is returned: folders are cut one at a time,
  // then ".../file.txt", then the name alone.
  for (const char* expected : steps) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(ShortenPathToWidth(path, c, c->TextWidth(expected)), expected);
  }
  // Even with no room at all, the file name is kept whole.
  EXPECT_EQ(ShortenPathToWidth(path, c, 0), "file.txt");
}

TEST_F(SkinFileCtrlTest, SplitsAnEditedPathAndLeavesTheCurrentDirectory)
{
  MakeDir("sub dir/inner");
  Touch("sub dir/clip.avi");
  for (const std::string& n : OddNames())
    Touch(n);
  // Each split below must leave this current directory as it is.
  SetCurrentDir(Dir);
  struct Case {
    // A relative text is resolved against the current directory, "[sub dir]" names a folder, and a
    // mask with no folder goes to File while Folder is the current directory.
    std::string Text, Folder, File;
  } cases[] = {
      {Dir + "/sub dir/clip.avi", Dir + "/sub dir", "clip.avi"},
      {Dir + "/sub dir", Dir + "/sub dir", ""},
      {Dir + "/sub dir/inner", Dir + "/sub dir/inner", ""},
      {"*.avi;*.mpg", Dir, "*.avi;*.mpg"},
      {"[sub dir]", Dir + "/sub dir", ""},
      {"sub dir/clip.avi", Dir + "/sub dir", "clip.avi"},
      {"/", "/", ""},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Each odd name is a file in Dir, so it splits into Dir and the name.
  for (const std::string& n : OddNames())
    all.push_back({Dir + "/" + n, Dir, n});
  for (const Case& k : all) {
    SCOPED_TRACE(k.Text);
    char drive = 0;
    String folder, file;
    SplitEditPath(k.Text, drive, folder, file);
    EXPECT_EQ(folder, k.Folder);
    EXPECT_EQ(file, k.File);
    EXPECT_EQ(GetCurrentDir(), Dir);
  }
  char drive = 0;
  String folder, file;
  // A text whose folder does not exist throws EInOutError and still leaves the current directory
  // alone.
  EXPECT_THROW(SplitEditPath(Dir + "/missing/clip.avi", drive, folder, file), EInOutError);
  EXPECT_EQ(GetCurrentDir(), Dir);
}

// ---- drive combo box ----

class SkinDriveComboTest : public SkinFileCtrlTest {
protected:
  void SetUp() override
  {
    SkinFileCtrlTest::SetUp();
    // The volume tree is set up after the window fixture and torn down before it, in reverse
    // order.
    Tree.SetUp();
  }
  void TearDown() override
  {
    Tree.TearDown();
    SkinFileCtrlTest::TearDown();
  }
  TskSkinDriveComboBox* NewCombo()
  {
    auto* c = Add<TskSkinDriveComboBox>(Form, "Drives", 10, 10, 200, 20);
    // Creating the handle fills the list.
    c->HandleNeeded();
    return c;
  }
  TFakeVolumes Tree;
};

TEST_F(SkinDriveComboTest, ListsEveryVolumeWithItsTypeAndLabel)
{
  auto* c = NewCombo();
  struct Case {
    const char* Text;
    UINT Type;
  } const expected[] = {
      {"c: []", DRIVE_FIXED},  {"d: [my_movie]", DRIVE_CDROM},         {"e: []", DRIVE_CDROM},
      {"f: []", DRIVE_FIXED},  {"g: server:/export", DRIVE_REMOTE},    {"h: []", DRIVE_RAMDISK},
      {"i:", DRIVE_REMOVABLE},
  };
  // "d" shows its label in brackets, "g" shows its source, and "i" shows just its letter.
  ASSERT_EQ(c->GetItems()->GetCount(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < c->GetItems()->GetCount(); ++i) {
    SCOPED_TRACE(expected[i].Text);
    EXPECT_EQ(c->GetItems()->Get(i), expected[i].Text);
    // Each row's object is the glyph for its drive type.
    EXPECT_EQ(c->GetItems()->GetObject(i), c->GlyphOf(expected[i].Type));
    EXPECT_NE(c->GlyphOf(expected[i].Type), nullptr);
  }
  // Upper case applies to the whole row, label and source included.
  c->SetTextCase(tcUpperCase);
  EXPECT_EQ(c->GetItems()->Get(1), "D: [MY_MOVIE]");
  EXPECT_EQ(c->GetItems()->Get(4), "G: SERVER:/EXPORT");
}

// Each kind of drive shows its own picture, made when first asked for and the same one after.
TEST_F(SkinDriveComboTest, EachKindOfDriveShowsItsOwnPicture)
{
  auto* c = NewCombo();
  const struct {
    UINT Type;
    const char* Glyph;
  } Kinds[] = {{DRIVE_REMOVABLE, "SK_FLOPPY"}, {DRIVE_FIXED, "SK_HARD"}, {DRIVE_REMOTE, "SK_NETWORK"},
               {DRIVE_CDROM, "SK_CDROM"},      {DRIVE_RAMDISK, "SK_RAM"}};
  for (const auto& K : Kinds) {
    SCOPED_TRACE(K.Glyph);
    TBitmap* Shown = c->GlyphOf(K.Type);
    ASSERT_NE(Shown, nullptr);
    // The glyph is made on the first request; a second request returns the same bitmap, which must
    // match the program glyph pixel by pixel.
    EXPECT_EQ(c->GlyphOf(K.Type), Shown);
    const std::unique_ptr<TBitmap> Expected = LoadProgramGlyph(K.Glyph);
    ASSERT_EQ(Shown->GetWidth(), Expected->GetWidth());
    ASSERT_EQ(Shown->GetHeight(), Expected->GetHeight());
    for (int Y = 0; Y < Expected->GetHeight(); ++Y)
      for (int X = 0; X < Expected->GetWidth(); ++X)
        ASSERT_EQ(Shown->GetCanvas()->GetPixels(X, Y), Expected->GetCanvas()->GetPixels(X, Y)) << X << "," << Y;
  }
  // An unknown drive type has no glyph.
  EXPECT_EQ(c->GlyphOf(DRIVE_UNKNOWN), nullptr);
}

TEST_F(SkinDriveComboTest, DriveFollowsTheItemIndexStepByStep)
{
  auto* c = NewCombo();
  const char letters[] = "cdefghi";
  // Rows follow the letters c to i, so index i selects letters[i].
  for (int i = 0; i < c->GetItems()->GetCount(); ++i) {
    c->SetItemIndex(i);
    EXPECT_EQ(c->GetDrive(), letters[i]) << i;
  }
  c->SetItemIndex(2);
  // Choosing the selected row again keeps the drive.
  c->SetItemIndex(2);  // the same item again
  EXPECT_EQ(c->GetDrive(), 'e');
}

TEST_F(SkinDriveComboTest, SettingDriveSelectsClearsOrKeepsTheSelection)
{
  auto* c = NewCombo();
  struct Case {
    const char* Name;
    char Letter;
    char Drive;
    int Index;
  } const cases[] = {
      {"a listed letter in upper case", 'F', 'f', 3},
      {"a letter that is not listed", 'q', 'q', 3},
      {"none", 0, 0, -1},
      {"a listed letter again", 'd', 'd', 1},
  };
  // An upper-case listed letter is lowered and selected. An unlisted letter becomes the drive but
  // leaves the selection at index 3. 0 clears both, and a listed letter selects its row.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    c->SetDrive(k.Letter);
    EXPECT_EQ(c->GetDrive(), k.Drive);
    EXPECT_EQ(c->GetItemIndex(), k.Index);
  }
}

TEST_F(SkinDriveComboTest, ADiscOrStickThatComesOrGoesRebuildsTheList)
{
  auto* c = NewCombo();
  c->SetDrive('f');
  Tree.InsertDisc("HOLIDAY");
  Tree.WriteMountTable(false);  // the stick is pulled
  // The table changes but the list stays the same until WM_DEVICECHANGE arrives.
  EXPECT_EQ(c->GetItems()->Get(2), "e: []");  // nothing happened yet
  SendMessage(c->GetHandle(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
  // After the arrival message the list is rebuilt: e shows its new label in lower case and i is
  // gone.
  EXPECT_EQ(ItemsOf(c->GetItems()),
            (std::vector<std::string>{"c: []", "d: [my_movie]", "e: [holiday]", "f: []", "g: server:/export", "h: []"}));
  // The selected drive f and its text survive the rebuild.
  EXPECT_EQ(c->GetDrive(), 'f');
  EXPECT_EQ(c->GetText(), "f: []");
  Tree.RemoveDisc();
  SendMessage(c->GetHandle(), WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
  // Removing the disc and sending the removal message brings e back without a label.
  EXPECT_EQ(c->GetItems()->Get(2), "e: []");
}

// ---- directory list box ----

TEST_F(SkinFileCtrlTest, DirectoryListShowsTheWayDownAndTheSubfolders)
{
  MakeDir("a/b/zeta");
  MakeDir("a/b/Alpha");
  MakeDir("a/b/.hidden");
  MakeDir("a/b/-odd \"x\"\\y");
  Touch("a/b/file.avi");
  SetCurrentDir(Dir + "/a/b");
  auto* d = Add<TskSkinDirectoryListBox>(Form, "Dirs", 10, 10, 300, 300);
  d->HandleNeeded();
  std::vector<std::string> expected = {"/"};
  std::vector<std::string> paths = {"/"};
  String walked;
  // relative_path drops the leading '/', so each part is one folder name below the root.
  for (const auto& part : std::filesystem::path(Dir + "/a").relative_path()) {
    expected.push_back(part.string());
    walked += "/" + part.string();
    paths.push_back(walked);
  }
  const int current = static_cast<int>(expected.size());
  expected.push_back("b");
  paths.push_back(Dir + "/a/b");
  // A sorted TStringList gives the list's own order for the visible subfolders; ".hidden" is left
  // out.
  TStringList sorted;  // the list's own order
  sorted.SetSorted(true);
  for (const char* sub : {"zeta", "-odd \"x\"\\y", "Alpha"})
    sorted.Add(sub);
  for (int k = 0; k < sorted.GetCount(); ++k) {
    const String sub = sorted.Get(k);
    expected.push_back(sub);
    paths.push_back(Dir + "/a/b/" + sub);
  }
  ASSERT_EQ(ItemsOf(d->GetItems()), expected);
  EXPECT_EQ(d->GetItemIndex(), current);
  for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(d->GetItemPath(i), paths[i]);
    // Rows above the current one get the opened glyph, the current row its own glyph, and
    // subfolders the closed one.
    const TBitmap* glyph = i > current ? d->ClosedGlyph() : i == current ? d->CurrentGlyph() : d->OpenedGlyph();
    EXPECT_EQ(d->ItemGlyph(i), glyph);
    // Path rows are indented i * 4 + 2. All subfolders share one indent: one level deeper than
    // Dir/a/b.
    EXPECT_EQ(d->ItemIndent(i), i > current ? (CountPathLevels(Dir + "/a/b") + 1) * 4 + 2 : i * 4 + 2);
  }
  // An index past the end has an empty path.
  EXPECT_EQ(d->GetItemPath(static_cast<int>(expected.size())), "");
}

TEST_F(SkinFileCtrlTest, OpeningAFolderMovesTheListTheFilesAndTheLabel)
{
  MakeDir("top/-odd \"x\"\\y");
  Touch("top/-odd \"x\"\\y/clip.avi");
  SetCurrentDir(Dir + "/top");
  auto* d = Add<TskSkinDirectoryListBox>(Form, "Dirs", 10, 10, 200, 300);
  auto* f = Add<TskSkinFileListBox>(Form, "Files", 220, 10, 200, 300);
  auto* label = new TskSkinStdLabel(Form);
  label->SetParent(Form);
  label->SetAutoSize(false);
  label->SetBounds(10, 320, 60, 20);
  d->SetFileList(f);
  d->SetDirLabel(label);
  int changes = 0;
  d->OnChange = [&](TObject*) { ++changes; };
  d->HandleNeeded();
  f->HandleNeeded();
  const int last = d->GetItems()->GetCount() - 1;
  // The last row is the only subfolder; Enter (13) opens it.
  d->SetItemIndex(last);
  char enter = 13;
  d->ListBoxKeyPress(enter);
  const String target = Dir + "/top/-odd \"x\"\\y";
  EXPECT_EQ(d->GetDirectory(), target);
  EXPECT_EQ(GetCurrentDir(), target);
  EXPECT_EQ(f->GetDirectory(), target);
  EXPECT_EQ(ItemsOf(f->GetItems()), std::vector<std::string>{"clip.avi"});
  // The directory, the current directory and the linked file list all follow, while OnChange fires
  // only once.
  EXPECT_EQ(changes, 1);
  // The label's caption is shortened to fit 60 pixels but still ends with the folder's name.
  EXPECT_LE(label->GetCanvas()->TextWidth(label->GetCaption()), 60);
  EXPECT_TRUE(label->GetCaption().ends_with("/-odd \"x\"\\y")) << label->GetCaption();

  // A folder that cannot be entered raises and changes nothing.
  const auto before = ItemsOf(d->GetItems());
  // A failed SetDirectory throws EInOutError and leaves the directory, the rows and the change
  // count as they were.
  EXPECT_THROW(d->SetDirectory(Dir + "/top/missing"), EInOutError);
  EXPECT_EQ(d->GetDirectory(), target);
  EXPECT_EQ(ItemsOf(d->GetItems()), before);
  EXPECT_EQ(changes, 1);
}

// ---- file list box and filter combo ----

TEST_F(SkinFileCtrlTest, FileListListsWhatMaskAndAttributesAsk)
{
  for (const char* n : {"a.avi", "B.MPG", "c.txt", ".hidden.avi"})
    Touch(n);
  for (const std::string& n : OddNames())
    Touch(n);
  MakeDir("sub.avi");
  SetCurrentDir(Dir);
  auto* f = Add<TskSkinFileListBox>(Form, "Files", 10, 10, 300, 300);
  f->HandleNeeded();
  // By default the hidden file and the folder "sub.avi" are not listed.
  std::vector<std::string> all = {"a.avi", "B.MPG", "c.txt"};
  for (const std::string& n : OddNames())
    all.push_back(n);
  std::vector<std::string> shown = ItemsOf(f->GetItems());
  std::sort(all.begin(), all.end());
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, all);

  // Masks match without regard to case, so "*.AVI" takes a.avi and "*.mpg" takes B.MPG; each odd
  // name also passes this mask.
  f->SetMask("*.AVI;*.mpg");
  shown = ItemsOf(f->GetItems());
  std::sort(shown.begin(), shown.end());
  std::vector<std::string> video = {"a.avi", "B.MPG"};
  for (const std::string& n : OddNames())
    video.push_back(n);
  std::sort(video.begin(), video.end());
  EXPECT_EQ(shown, video);

  f->SetMask("*.*");
  // The directory file type lists folders in brackets, including "[.]" and "[..]".
  f->SetFileType(FileTypeOf(spftDirectory));
  shown = ItemsOf(f->GetItems());
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"[..]", "[.]", "[sub.avi]"}));
}

TEST_F(SkinFileCtrlTest, FileListReturnsOddNamesExactly)
{
  for (const std::string& n : OddNames())
    Touch(n);
  SetCurrentDir(Dir);
  auto* f = Add<TskSkinFileListBox>(Form, "Files", 10, 10, 300, 300);
  auto* edit = Add<TEdit>(Form, "Edit", 10, 320, 300, 20);
  f->SetFileEdit(edit);
  f->HandleNeeded();
  // With nothing selected, the edit shows the mask.
  EXPECT_EQ(edit->GetText(), "*.*");
  for (const std::string& n : OddNames()) {
    SCOPED_TRACE(n);
    // Selecting by name puts the name alone in the edit and the full path in GetFileName, byte for
    // byte.
    f->SelectByName(n);
    EXPECT_EQ(f->GetFileName(), Dir + "/" + n);
    EXPECT_EQ(edit->GetText(), n);
  }
  // An unknown name clears the selection, and the edit goes back to the mask.
  f->SelectByName("not there.avi");
  EXPECT_EQ(f->GetItemIndex(), -1);
  EXPECT_EQ(f->GetFileName(), "");
  EXPECT_EQ(edit->GetText(), "*.*");

  // A whole path selects its file; a pattern becomes the mask.
  f->SetFileName(Dir + "/" + OddNames()[2]);
  EXPECT_EQ(f->GetFileName(), Dir + "/" + OddNames()[2]);
  // A pattern given as the file name becomes the mask; there are no .txt files, so the list is
  // empty.
  f->SetFileName(Dir + "/*.txt");
  EXPECT_EQ(f->GetMask(), "*.txt");
  EXPECT_EQ(f->GetItems()->GetCount(), 0);
}

TEST_F(SkinFileCtrlTest, FilterComboBuildsPairsAndSetsTheLinkedMask)
{
  Touch("a.avi");
  Touch("b.txt");
  SetCurrentDir(Dir);
  auto* f = Add<TskSkinFileListBox>(Form, "Files", 10, 10, 300, 200);
  auto* combo = Add<TskSkinFilterComboBox>(Form, "Filter", 10, 220, 200, 20);
  combo->SetFileList(f);
  f->HandleNeeded();
  combo->HandleNeeded();
  struct Case {
    const char* Filter;
    std::vector<std::string> Items, Masks;
    const char* Mask;
  } const cases[] = {
      {"Video|*.avi;*.mpg|All|*.*", {"Video", "All"}, {"*.avi;*.mpg", "*.*"}, "*.avi;*.mpg"},
      {"One|*.a|Dangling", {"One"}, {"*.a"}, "*.a"},
      {"", {}, {}, "*.*"},
      {"Supported Files|*.avi;*.mkv|All Files|*.*", {"Supported Files", "All Files"}, {"*.avi;*.mkv", "*.*"},
       "*.avi;*.mkv"},
  };
  // The filter is read as description|mask pairs; a final description with no mask is dropped. An
  // empty filter gives no rows and the mask "*.*". The first pair's mask becomes the mask of both
  // the combo and the linked file list.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Filter);
    combo->SetFilter(k.Filter);
    EXPECT_EQ(ItemsOf(combo->GetItems()), k.Items);
    std::vector<std::string> masks;
    for (int i = 0; i < combo->GetMasks().GetCount(); ++i)
      masks.push_back(combo->GetMasks().Get(i));
    EXPECT_EQ(masks, k.Masks);
    EXPECT_EQ(combo->GetMask(), k.Mask);
    EXPECT_EQ(f->GetMask(), k.Mask);
  }
  combo->SetFilter("Video|*.avi|All|*.*");
  EXPECT_EQ(ItemsOf(f->GetItems()), std::vector<std::string>{"a.avi"});
  // Choosing a row sets the linked list's mask, and the list is refilled at once.
  combo->SetItemIndex(1);
  EXPECT_EQ(f->GetMask(), "*.*");
  EXPECT_EQ(ItemsOf(f->GetItems()), (std::vector<std::string>{"a.avi", "b.txt"}));
}

}  // namespace
