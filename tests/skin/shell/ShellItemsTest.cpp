/*
 * Checks the item-id-list helpers and the shell namespace that is built over a temporary home
 * folder. The free tests use Chain to build lists of one-byte folder names and check sizes,
 * prefixes, joins, text conversion and the namespace's sort order. The TShellTreeTest tests turn
 * real paths into TskShellFolder items through the desktop folder's ParseDisplayName, then compare
 * names, attributes, listings, renames, details and root resolution with the file system. Each id
 * list a test builds is released with FreeItemIdList, and TItemPtr deletes each item at the end of
 * its scope.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/os/ShellFolders.h"
#include "tests/skin/shell/ShellNamespaceTestSupport.h"
#include "tests/support/UnreadableFile.h"

using shelltest::OddNames;
using shelltest::TShellTreeTest;

namespace {

// A list of one-byte-named folder ids "a", "b", ... (Count of them).
LPITEMIDLIST Chain(int Count)
{
  std::vector<TItemId> items;
  // For Count 3 the names are "a", "b" and "c", each with the folder kind.
  for (int i = 0; i < Count; ++i) items.push_back({ITEMKIND_FOLDER, std::string(1, static_cast<char>('a' + i))});
  // The caller owns the returned list and must release it with FreeItemIdList.
  return ItemIdListFromItems(items);
}

// Reads each id's name back in list order; if ItemIdListItems refuses the list, the current test
// fails and whatever it left in items is still returned.
std::vector<std::string> NamesOf(LPCITEMIDLIST List)
{
  std::vector<TItemId> items;
  EXPECT_TRUE(ItemIdListItems(List, items));
  std::vector<std::string> names;
  for (const TItemId& item : items) names.push_back(item.Name);
  return names;
}

// Items from ItemOfPath and CreateItemForIdList are released with plain delete through this
// deleter.
struct TItemDeleter {
  void operator()(TskShellFolder* Item) const { delete Item; }
};
using TItemPtr = std::unique_ptr<TskShellFolder, TItemDeleter>;

}  // namespace

TEST(ShellItemIdLists, SizesAndCounts)
{
  // A null list has size 0, while an empty list (Chain(0)) still has size 2.
  EXPECT_EQ(ItemIdListSize(nullptr), 0u);
  EXPECT_EQ(CountItemIds(nullptr), 0);
  struct TCase {
    int Ids;
    UINT Size;  // each id: 2 count bytes + kind + one name byte
  } cases[] = {{0, 2}, {1, 6}, {3, 14}};
  // Each case's size is 4 per id plus 2, so 0 ids give 2, 1 id gives 6 and 3 ids give 14.
  for (const TCase& c : cases) {
    LPITEMIDLIST list = Chain(c.Ids);
    EXPECT_EQ(ItemIdListSize(list), c.Size) << c.Ids;
    EXPECT_EQ(CountItemIds(list), c.Ids);
    FreeItemIdList(list);
  }
}

TEST(ShellItemIdLists, AncestorsAreEveryProperPrefixShortestFirst)
{
  LPITEMIDLIST list = Chain(3);
  // For a/b/c the proper prefixes are the empty list, a, and a/b, shortest first; the full list is
  // not among them, so 3 ids give 3 entries.
  TList* ancestors = AncestorItemIdLists(list);
  ASSERT_EQ(ancestors->GetCount(), 3);
  EXPECT_EQ(NamesOf(static_cast<LPITEMIDLIST>(ancestors->Get(0))), std::vector<std::string>{});
  EXPECT_EQ(NamesOf(static_cast<LPITEMIDLIST>(ancestors->Get(1))), (std::vector<std::string>{"a"}));
  EXPECT_EQ(NamesOf(static_cast<LPITEMIDLIST>(ancestors->Get(2))), (std::vector<std::string>{"a", "b"}));
  FreeItemIdLists(ancestors);
  LPITEMIDLIST empty = Chain(0);
  // An empty list has no proper prefix, so the result is an empty TList rather than null.
  ancestors = AncestorItemIdLists(empty);
  EXPECT_EQ(ancestors->GetCount(), 0);
  FreeItemIdLists(ancestors);
  // FreeItemIdLists accepts null.
  FreeItemIdLists(nullptr);
  FreeItemIdList(empty);
  FreeItemIdList(list);
}

TEST(ShellItemIdLists, TrimJoinAndLastCopy)
{
  LPITEMIDLIST list = Chain(3);
  LPITEMIDLIST last = LastItemIdCopy(list);
  EXPECT_EQ(NamesOf(last), (std::vector<std::string>{"c"}));
  // The join holds the first list's ids followed by the second's, so a/b/c joined with c gives
  // a/b/c/c.
  LPITEMIDLIST joined = JoinItemIdLists(list, last);
  EXPECT_EQ(NamesOf(joined), (std::vector<std::string>{"a", "b", "c", "c"}));
  // A null first list yields just the ids of the second.
  LPITEMIDLIST alone = JoinItemIdLists(nullptr, last);
  EXPECT_EQ(NamesOf(alone), (std::vector<std::string>{"c"}));
  // TrimLastItemId changes the list in place: one trim brings it back to a/b/c, equal to list, and
  // a second trim leaves a/b.
  TrimLastItemId(joined);
  EXPECT_EQ(NamesOf(joined), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(SameItemIdList(joined, list));
  TrimLastItemId(joined);
  EXPECT_FALSE(SameItemIdList(joined, list));
  // Trimming null is accepted.
  TrimLastItemId(nullptr);
  LPITEMIDLIST empty = Chain(0);
  // The last-id copy of an empty list is itself an empty list of size 2.
  LPITEMIDLIST emptyCopy = LastItemIdCopy(empty);
  EXPECT_EQ(ItemIdListSize(emptyCopy), 2u);
  for (LPITEMIDLIST each : {list, last, joined, alone, empty, emptyCopy}) FreeItemIdList(each);
}

TEST(ShellTexts, QuestionMarkBeforeDigitIsDropped)
{
  struct TCase {
    const char* In;
    const char* Out;
  } cases[] = {{"?1abc", "1abc"}, {"?12?3", "123"}, {"?a", "?a"}, {"?", "?"}, {"a?1", "a?1"}, {"", ""}};
  // A '?' followed by a digit is dropped at the start ("?1abc" becomes "1abc") and also inside
  // "?12?3", which becomes "123". "a?1", "?a" and a lone "?" stay as they are.
  for (const TCase& c : cases) {
    STRRET strRet{};
    strRet.uType = STRRET_CSTR;
    // Every input is a few bytes long, so it fits in cStr.
    std::strcpy(strRet.cStr, c.In);
    EXPECT_EQ(StrRetToText(nullptr, strRet), c.Out) << c.In;
  }
  // STRRET_OFFSET: the bytes of the id from the offset to its end.
  LPITEMIDLIST id = ItemIdListFromItems({{ITEMKIND_FOLDER, "name"}});
  STRRET offset{};
  offset.uType = STRRET_OFFSET;
  // Per the layout noted in SizesAndCounts (2 count bytes, then a kind byte), offset 3 is where
  // the name begins.
  offset.uOffset = 3;
  EXPECT_EQ(StrRetToText(id, offset), "name");
  FreeItemIdList(id);
  // A null parent folder gives this fixed text instead of a failure.
  EXPECT_EQ(ShellDisplayName(nullptr, nullptr, 0), "parentfolder = nil");
}

TEST(ShellTexts, RootNamesAndObjectTypes)
{
  EXPECT_EQ(RootFolderIndex("rfMyComputer"), rfMyComputer);
  // Root names match without regard to case; a path or an empty text gives -1.
  EXPECT_EQ(RootFolderIndex("RFDESKTOP"), rfDesktop);
  EXPECT_EQ(RootFolderIndex("rfTemplates"), rfTemplates);
  EXPECT_EQ(RootFolderIndex("/home"), -1);
  EXPECT_EQ(RootFolderIndex(""), -1);
  EXPECT_EQ(RootFolderCsidl(rfMyComputer), 17);
  EXPECT_EQ(RootFolderCsidl(rfAppData), 26);
  // Each object-type bit maps to its own enumeration flag, and several bits give those flags ORed
  // together.
  EXPECT_EQ(ObjectTypesToEnumFlags(ShellObjectTypeBit(otFolders)), 0x20u);
  EXPECT_EQ(ObjectTypesToEnumFlags(ShellObjectTypeBit(otFolders) | ShellObjectTypeBit(otNonFolders) |
                                   ShellObjectTypeBit(otHidden)),
            0xE0u);
}

TEST_F(TShellTreeTest, DesktopHoldsHomeComputerAndTheDesktopFolder)
{
  WriteBytes(Home + "/Desktop/notes.txt", "x");
  mkdir((Home + "/Desktop/Projects").c_str(), 0700);
  // Home and Computer come first, then the desktop folder's contents with its folders before its
  // files.
  EXPECT_EQ(ListNames(DesktopShellFolder(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS),
            (std::vector<std::string>{"Home", "Computer", "Projects", "notes.txt"}));
  // The desktop item itself.
  TskShellFolder* desktop = DesktopShellItem();
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(desktop->GetDisplayName(), "Desktop");
  EXPECT_EQ(desktop->GetParsingName(), Home + "/Desktop");
  // Home leads to the home folder.
  LPITEMIDLIST homeList = nullptr;
  // Asking for the desktop's location must succeed; the list is not needed, so it is freed at
  // once.
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &homeList), S_OK);
  FreeItemIdList(homeList);
  // A virtual Home item followed by the folder "tree" resolves to the fixture's Tree path.
  LPITEMIDLIST home = ItemIdListFromItems({{ITEMKIND_VIRTUAL, HomeItemName}, {ITEMKIND_FOLDER, "tree"}});
  TItemPtr item(CreateItemForIdList(home));
  EXPECT_EQ(item->GetParsingName(), Tree);
  EXPECT_EQ(item->GetFileSystemPath(), Tree);
  FreeItemIdList(home);
}

TEST_F(TShellTreeTest, ComputerListsTheRootVolumeFirstAndIsNamedByItsDisplayName)
{
  TItemPtr computer(nullptr);
  String root = "rfMyComputer";
  // A null current item and an empty previous text are enough to resolve a root name.
  computer.reset(ResolveRootFolder(nullptr, "", root));
  EXPECT_EQ(computer->GetDisplayName(), "Computer");
  // Its parsing name begins with "::{", so the normal name stands.
  EXPECT_EQ(computer->GetParsingName(), "Computer");
  // Computer is virtual, so its file system path is empty.
  EXPECT_EQ(computer->GetFileSystemPath(), "");
  EXPECT_TRUE(computer->IsFolder());
  const std::vector<std::string> volumes = ListNames(computer->GetShellFolder(), SHCONTF_FOLDERS);
  ASSERT_FALSE(volumes.empty());
  // The root volume is listed first, under the name "File System".
  EXPECT_EQ(volumes.front(), "File System");
}

TEST_F(TShellTreeTest, FolderListsNamesAsTheyAreAndHidesHiddenUnlessAsked)
{
  MakeTree();
  TItemPtr tree(ItemOfPath(Tree));
  ASSERT_NE(tree, nullptr);
  std::vector<std::string> folders = {"empty", "link", "plain"};
  // A question mark before a digit is the one thing a shown name drops.
  for (const std::string& name : OddNames()) folders.push_back(name[0] == '?' ? name.substr(1) : name);
  std::vector<std::string> listed = ListNames(tree->GetShellFolder(), SHCONTF_FOLDERS);
  // Both lists are sorted by bytes, because the namespace's own order is not byte order.
  std::vector<std::string> sorted = listed;
  std::sort(sorted.begin(), sorted.end());
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(sorted, folders);
  // Hidden folders only when asked; files (and links that lead nowhere or loop) only when asked.
  listed = ListNames(tree->GetShellFolder(), SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN);
  // ".hidden" is listed only when SHCONTF_INCLUDEHIDDEN is set.
  EXPECT_NE(std::find(listed.begin(), listed.end(), ".hidden"), listed.end());
  listed = ListNames(tree->GetShellFolder(), SHCONTF_NONFOLDERS);
  // "link" leads to a folder, so it is absent here, while the looping and dangling links count as
  // files.
  EXPECT_EQ(listed, (std::vector<std::string>{"a.txt", "archive.ZIP", "dangling", "loop1", "loop2"}));
  // Folders come before files.
  listed = ListNames(tree->GetShellFolder(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
  // Folders come before files, so the last file, "loop2", ends the combined list.
  EXPECT_EQ(listed.back(), "loop2");
}

TEST_F(TShellTreeTest, OddNamesRoundTripThroughIdsPathsAndNames)
{
  MakeTree();
  TItemPtr tree(ItemOfPath(Tree));
  ASSERT_NE(tree, nullptr);
  for (const std::string& name : OddNames()) {
    const std::string path = Tree + "/" + name;
    TItemPtr item(ItemOfPath(path));
    ASSERT_NE(item, nullptr) << name;
    EXPECT_EQ(item->GetParsingName(), path) << name;
    EXPECT_EQ(item->GetFileSystemPath(), path) << name;
    // The display name of the '?' name drops its question mark, so that name is not compared.
    if (name[0] != '?') {
      EXPECT_EQ(item->GetDisplayName(), name);
    }
    EXPECT_TRUE(item->IsFolder()) << name;
    // A child bound through the tree's folder names the same place.
    LPITEMIDLIST rel = ItemIdListFromItems({{ITEMKIND_FOLDER, name}});
    // A null result from BindChildFolder fails the check below.
    TComRef<IShellFolder> folder = TComRef<IShellFolder>::Adopt(BindChildFolder(tree->GetShellFolder(), rel, nullptr));
    EXPECT_TRUE(folder) << name;
    // A child made from the tree item, the bound folder and a one-id relative list must have the
    // same absolute id as the item parsed from the full path.
    TskShellFolder child(tree.get(), folder.Get(), rel);
    EXPECT_TRUE(SameItemIdList(child.GetAbsoluteID(), item->GetAbsoluteID())) << name;
    FreeItemIdList(rel);
  }
}

TEST_F(TShellTreeTest, AttributesFollowTheFileSystem)
{
  MakeTree();
  struct TCase {
    const char* Name;
    bool Folder;
    unsigned Properties;  // among hidden and link
    int Icon;
    bool SubFolders;
  } cases[] = {
      {"plain", true, 0, siFolder, true},          {".hidden", true, spHidden, siFolder, false},
      {"link", true, spLink, siFolderLink, true},  {"loop1", false, spLink, siFileLink, false},
      {"dangling", false, spLink, siFileLink, false}, {"a.txt", false, 0, siFile, false},
      {"archive.ZIP", false, 0, siFile, false},
  };
  // "link" follows its target and has subfolders because plain holds inner; "loop1" and "dangling"
  // are non-folder links; ".hidden" is a folder with no subfolder. Every item has spFileSystem and
  // can be renamed.
  for (const TCase& c : cases) {
    TItemPtr item(ItemOfPath(Tree + "/" + c.Name));
    ASSERT_NE(item, nullptr) << c.Name;
    EXPECT_EQ(item->IsFolder(), c.Folder) << c.Name;
    EXPECT_EQ(item->GetProperties() & (spHidden | spLink), c.Properties) << c.Name;
    EXPECT_TRUE(item->GetProperties() & spFileSystem) << c.Name;
    EXPECT_EQ(item->GetIconIndex(false), c.Icon) << c.Name;
    EXPECT_EQ(item->HasSubFolders(), c.SubFolders) << c.Name;
    EXPECT_TRUE(item->GetCapabilities() & scRename) << c.Name;
  }
  TItemPtr plain(ItemOfPath(Tree + "/plain"));
  TItemPtr empty(ItemOfPath(Tree + "/empty"));
  // plain holds inner, so it has a subfolder; empty has none.
  EXPECT_TRUE(plain->HasSubFolders());
  EXPECT_FALSE(empty->HasSubFolders());
}

// The namespace's order of two lists: Home, Computer, volumes, folders, files; names without
// regard to ASCII case, then by their bytes; a list before the longer ones it starts; a damaged
// list is refused.
TEST(ShellNamespaceOrder, CompareIDsOrdersItemsLevelByLevel)
{
  using TItems = std::vector<TItemId>;
  struct TCase {
    const char* What;
    TItems First, Second;
    int Order;  // -1, 0 or 1
  } cases[] = {
      {"home before computer", {{ITEMKIND_VIRTUAL, HomeItemName}}, {{ITEMKIND_VIRTUAL, ComputerItemName}}, -1},
      {"folder before file", {{ITEMKIND_FOLDER, "zeta"}}, {{ITEMKIND_FILE, "alpha"}}, -1},
      {"case ignored first", {{ITEMKIND_FOLDER, "Beta"}}, {{ITEMKIND_FOLDER, "alpha"}}, 1},
      {"then bytes decide", {{ITEMKIND_FOLDER, "Alpha"}}, {{ITEMKIND_FOLDER, "alpha"}}, -1},
      {"shorter name first", {{ITEMKIND_FOLDER, "ab"}}, {{ITEMKIND_FOLDER, "abc"}}, -1},
      {"same item", {{ITEMKIND_FILE, "x\n\"y"}}, {{ITEMKIND_FILE, "x\n\"y"}}, 0},
      {"non-UTF-8 bytes", {{ITEMKIND_FILE, "\xff"}}, {{ITEMKIND_FILE, "\x7f"}}, 1},
      {"second level decides", {{ITEMKIND_FOLDER, "a"}, {ITEMKIND_FILE, "b"}}, {{ITEMKIND_FOLDER, "a"}, {ITEMKIND_FILE, "C"}}, -1},
      {"parent before child", {{ITEMKIND_FOLDER, "a"}}, {{ITEMKIND_FOLDER, "a"}, {ITEMKIND_FILE, "b"}}, -1},
  };
  IShellFolder* desktop = DesktopShellFolder();
  for (const TCase& c : cases) {
    LPITEMIDLIST a = ItemIdListFromItems(c.First);
    LPITEMIDLIST b = ItemIdListFromItems(c.Second);
    // Only the low 16 bits of the result carry the order; read as a short, their sign gives it,
    // and the sign is then brought to -1, 0 or 1.
    const short ab = static_cast<short>(desktop->CompareIDs(0, a, b) & 0xFFFF);
    const short ba = static_cast<short>(desktop->CompareIDs(0, b, a) & 0xFFFF);
    EXPECT_EQ((ab > 0) - (ab < 0), c.Order) << c.What;
    // Swapping the arguments must flip the sign, and "same item" stays 0 both ways.
    EXPECT_EQ((ba > 0) - (ba < 0), -c.Order) << c.What;
    // The order found with prepared keys is the same (equal ids keep their places).
    std::vector<int> order;
    // ShellOrderOf gives the input positions in sorted order. For Order 1 (a after b), {a, b}
    // yields {1, 0}; equal ids keep {0, 1} in either input order.
    ASSERT_TRUE(ShellOrderOf(desktop, {a, b}, order)) << c.What;
    EXPECT_EQ(order, (c.Order > 0 ? std::vector<int>{1, 0} : std::vector<int>{0, 1})) << c.What;
    ASSERT_TRUE(ShellOrderOf(desktop, {b, a}, order)) << c.What;
    EXPECT_EQ(order, (c.Order < 0 ? std::vector<int>{1, 0} : std::vector<int>{0, 1})) << c.What;
    FreeItemIdList(a);
    FreeItemIdList(b);
  }
  // An item too short to hold its kind, after one that already differs: still refused.
  const BYTE damaged[] = {4, 0, ITEMKIND_FOLDER, 'z', 2, 0, 0, 0};
  LPITEMIDLIST good = ItemIdListFromItems({{ITEMKIND_FOLDER, "a"}, {ITEMKIND_FILE, "b"}});
  // The damaged list gives E_INVALIDARG, not an order.
  EXPECT_EQ(desktop->CompareIDs(0, reinterpret_cast<LPCITEMIDLIST>(damaged), good), E_INVALIDARG);
  std::vector<int> order;
  // ShellOrderOf reports the refusal by returning false.
  EXPECT_FALSE(ShellOrderOf(desktop, {reinterpret_cast<LPCITEMIDLIST>(damaged), good}, order));
  FreeItemIdList(good);
}

// The look for a subfolder reads the folder in blocks: one found only past the first block of
// entries still counts, a link to a folder there too, and a folder of files only has none.
TEST_F(TShellTreeTest, SubfolderPastManyFilesIsFound)
{
  // plain is the target of the "link" case's symlink.
  MakeDir("plain");
  struct TCase {
    const char* Name;
    const char* Last;  // "dir", "link" (to plain) or nothing
    bool SubFolders;
  } cases[] = {{"many-then-dir", "dir", true}, {"many-then-link", "link", true}, {"many-files", "", false}};
  const std::string filler(120, 'f');
  for (const TCase& c : cases) {
    MakeDir(c.Name);
    const std::string folder = Tree + "/" + c.Name;
    // 400 files with names of 121 to 123 bytes mean the subfolder has to be found among hundreds
    // of file entries.
    for (int i = 0; i < 400; ++i) WriteBytes(folder + "/" + filler + std::to_string(i), "");
    if (std::string(c.Last) == "dir") {
      MakeDir(std::string(c.Name) + "/zz-last");
    } else if (std::string(c.Last) == "link") {
      // A symlink to a folder counts as a subfolder, just like a real folder.
      ASSERT_EQ(symlink((Tree + "/plain").c_str(), (folder + "/zz-last").c_str()), 0);
    }
    TItemPtr item(ItemOfPath(folder));
    ASSERT_NE(item, nullptr) << c.Name;
    EXPECT_EQ(item->HasSubFolders(), c.SubFolders) << c.Name;
  }
}

// A status batch keeps what it read for its own span only: once it ends, a folder replaced by a
// file shows as the file; a rename through the namespace inside a batch is seen at once.
TEST_F(TShellTreeTest, StatusBatchAnswersNothingStaleAfterward)
{
  MakeDir("swap");
  TItemPtr item(ItemOfPath(Tree + "/swap"));
  ASSERT_NE(item, nullptr);
  {
    // The batch ends at the closing brace; once the folder is replaced by a file, the same item
    // must report siFile and not a folder.
    TShellStatusBatch batch;
    EXPECT_EQ(item->GetIconIndex(false), siFolder);
    EXPECT_TRUE(item->IsFolder());
  }
  ASSERT_EQ(rmdir((Tree + "/swap").c_str()), 0);
  WriteBytes(Tree + "/swap", "now a file");
  EXPECT_EQ(item->GetIconIndex(false), siFile);
  EXPECT_FALSE(item->IsFolder());

  MakeDir("before");
  TItemPtr tree(ItemOfPath(Tree));
  ASSERT_NE(tree, nullptr);
  // This batch stays open until the end of the test, so the rename through SetNameOf happens
  // inside it.
  TShellStatusBatch batch;
  TItemPtr before(ItemOfPath(Tree + "/before"));
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->GetIconIndex(false), siFolder);
  LPITEMIDLIST rel = ItemIdListFromItems({{ITEMKIND_FOLDER, "before"}});
  ASSERT_EQ(tree->GetShellFolder()->SetNameOf(nullptr, rel, "after", 0, nullptr), S_OK);
  FreeItemIdList(rel);
  // The old path no longer exists; a missing entry is reported as siFile.
  EXPECT_EQ(before->GetIconIndex(false), siFile);  // gone: no such entry any more
  TItemPtr after(ItemOfPath(Tree + "/after"));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->GetIconIndex(false), siFolder);
}

TEST_F(TShellTreeTest, UnreadableFolderShowsAsSuchAndListsNothing)
{
  MakeTree();
  MakeDir("locked");
  MakeDir("locked/inside");
  TItemPtr locked(ItemOfPath(Tree + "/locked"));
  ASSERT_NE(locked, nullptr);
  // Asked just before the folder is locked: the later answer must follow the change at once.
  EXPECT_EQ(locked->GetIconIndex(false), siFolder);
  testsupport::TUnreadableFile guard(Tree + "/locked");
  // guard.Why holds the reason when the folder cannot be made unreadable.
  if (!guard.Usable()) GTEST_SKIP() << guard.Why;
  EXPECT_TRUE(locked->IsFolder());
  EXPECT_FALSE(locked->HasSubFolders());
  // The item is still a folder, but it reports no subfolders, gets the locked icon, has no items
  // and cannot be enumerated.
  EXPECT_EQ(locked->GetIconIndex(false), siFolderLocked);
  EXPECT_FALSE(FolderHasItems(locked->GetShellFolder(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS));
  TComRef<IEnumIDList> items;
  EXPECT_TRUE(FAILED(locked->GetShellFolder()->EnumObjects(nullptr, SHCONTF_FOLDERS, items.Put())));
}

TEST_F(TShellTreeTest, LevelsCountTheParentChain)
{
  MakeTree();
  TItemPtr root(ItemOfPath(Tree));
  // The item for Tree is at level 0 and its parent is the desktop item.
  EXPECT_EQ(root->GetLevel(), 0);
  EXPECT_EQ(root->GetParent(), DesktopShellItem());
  LPITEMIDLIST rel = ItemIdListFromItems({{ITEMKIND_FOLDER, "plain"}});
  TComRef<IShellFolder> folder = TComRef<IShellFolder>::Adopt(BindChildFolder(root->GetShellFolder(), rel, nullptr));
  TskShellFolder child(root.get(), folder.Get(), rel);
  EXPECT_EQ(child.GetLevel(), 1);
  LPITEMIDLIST innerRel = ItemIdListFromItems({{ITEMKIND_FOLDER, "inner"}});
  // An item made without a folder still builds its parsing name from its parent chain, here
  // Tree/plain/inner, and its level counts that chain.
  TskShellFolder grandchild(&child, nullptr, innerRel);
  EXPECT_EQ(grandchild.GetLevel(), 2);
  EXPECT_EQ(grandchild.GetParsingName(), Tree + "/plain/inner");
  FreeItemIdList(innerRel);
  FreeItemIdList(rel);
}

TEST_F(TShellTreeTest, RenameKeepsTheParentChainAndNeverOverwrites)
{
  MakeTree();
  WriteBytes(Tree + "/plain/first.txt", "first");
  WriteBytes(Tree + "/plain/second.txt", "second");
  TItemPtr plain(ItemOfPath(Tree + "/plain"));
  LPITEMIDLIST rel = ItemIdListFromItems({{ITEMKIND_FILE, "first.txt"}});
  TskShellFolder file(plain.get(), nullptr, rel);
  FreeItemIdList(rel);
  // Onto an existing name: refused, and the other file keeps its bytes.
  try {
    // Renaming onto an existing name throws an Exception with this message and leaves the other
    // file's bytes untouched.
    file.Rename("second.txt");
    FAIL() << "renamed over an existing file";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Rename to second.txt failed");
  }
  EXPECT_EQ(ReadBytes(Tree + "/plain/second.txt"), "second");
  // A name containing '/' is refused with an exception.
  EXPECT_THROW(file.Rename("a/b"), Exception);
  const std::string odd = "new \"name\"\n\\";
  // Quotes, a newline and a backslash are kept: the bytes move to exactly that name.
  EXPECT_TRUE(file.Rename(odd));
  EXPECT_EQ(ReadBytes(Tree + "/plain/" + odd), "first");
  EXPECT_EQ(file.GetParsingName(), Tree + "/plain/" + odd);
  // Leaving out the parent's 2-byte end marker, the file's absolute id must begin with the
  // parent's ids.
  const UINT parentSize = ItemIdListSize(plain->GetAbsoluteID()) - 2;
  EXPECT_EQ(std::memcmp(file.GetAbsoluteID(), plain->GetAbsoluteID(), parentSize), 0);
}

TEST_F(TShellTreeTest, DetailsFromTheFileSystem)
{
  MakeTree();
  const std::string big = Tree + "/plain/big.bin";
  {
    const int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // 5 << 30 is 5368709120 bytes; a sparse file uses no real disk space for them.
    ASSERT_EQ(ftruncate(fd, 5LL << 30), 0);  // sparse: 5 GiB of nothing
    close(fd);
  }
  TItemPtr plain(ItemOfPath(Tree + "/plain"));
  LPITEMIDLIST rel = ItemIdListFromItems({{ITEMKIND_FILE, "big.bin"}});
  TskShellFolder file(plain.get(), nullptr, rel);
  FreeItemIdList(rel);
  // Details cannot be read before LoadColumnDetails has run.
  EXPECT_THROW(file.GetDetail(1), Exception);
  LoadColumnDetails(&file, plain.get(), nullptr, 4);
  // Column 1 holds the size in bytes, column 2 the extension with its dot, and column 3 is filled
  // for a file.
  EXPECT_EQ(file.GetDetail(1), "5368709120");
  EXPECT_EQ(file.GetDetail(2), ".bin");
  EXPECT_FALSE(file.GetDetail(3).empty());
  // A folder has no size and no made-up date.
  rel = ItemIdListFromItems({{ITEMKIND_FOLDER, "inner"}});
  TskShellFolder inner(plain.get(), nullptr, rel);
  FreeItemIdList(rel);
  LoadColumnDetails(&inner, plain.get(), nullptr, 3);
  // For a folder, both the size column and column 3 are empty.
  EXPECT_EQ(inner.GetDetail(1), "");
  EXPECT_EQ(inner.GetDetail(3), "");
  // A vanished item: the find data cannot be read.
  rel = ItemIdListFromItems({{ITEMKIND_FILE, "gone"}});
  TskShellFolder gone(plain.get(), nullptr, rel);
  FreeItemIdList(rel);
  // An item whose file does not exist throws EInvalidPath instead of returning find data.
  EXPECT_THROW(gone.GetFindData(), EInvalidPath);
}

TEST_F(TShellTreeTest, ResolvingRoots)
{
  MakeTree();
  struct TCase {
    const char* Root;
    const char* Stored;  // the Root text afterwards
    const char* Parsing;
  } cases[] = {
      {"C:", "C:\\", "/"},
      {"rfDesktop", "rfDesktop", nullptr},
  };
  // "C:" is written back into the text as "C:\\" and resolves to "/"; "rfDesktop" is stored
  // unchanged.
  for (const TCase& c : cases) {
    String root = c.Root;
    TItemPtr item(ResolveRootFolder(nullptr, "previous", root));
    EXPECT_EQ(root, c.Stored);
    if (c.Parsing) {
      EXPECT_EQ(item->GetParsingName(), c.Parsing);
    }
  }
  String root = Tree;
  TItemPtr current(ResolveRootFolder(nullptr, "", root));
  EXPECT_EQ(current->GetParsingName(), Tree);
  // Each bad root (a missing path, a relative path, an empty text, "rfNetwork") throws with the
  // text quoted, sets the text back to "previous", and leaves the current item unchanged.
  for (const std::string& bad : {Tree + "/missing", std::string("relative/path"), std::string(""), std::string("rfNetwork")}) {
    root = bad;
    try {
      ResolveRootFolder(current.get(), "previous", root);
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Error setting path: \"" + bad + "\"");
    }
    EXPECT_EQ(root, "previous");
    EXPECT_EQ(current->GetParsingName(), Tree);
  }
}
