/*
 * Tests the mapping of CSIDL special-folder numbers onto XDG user folders under a temporary HOME,
 * and the shell calls built on it: folder paths, item ID lists, their byte form and display names.
 * The fixture points HOME at a fresh folder and unsets XDG_DATA_HOME and XDG_CONFIG_HOME before
 * each test, then restores all three afterwards. As a result, the user-dirs.dirs file a test
 * writes is the only setting besides the defaults. The tests cover defaults for missing or ignored
 * settings, rereading the file after any change, refusing paths too long for a buffer, and
 * refusing lists that do not resolve to a path.
 */
#include "platform/os/Folders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>

#include "platform/os/ShellFileInfo.h"
#include "platform/os/ShellFolders.h"
#include "tests/support/TempDirTest.h"

namespace {

// A temporary HOME with its own XDG variables, restored afterwards.
class TFoldersTest : public TTempDirTest {
protected:
  // The three variables are saved first, with nullopt for unset ones, so TearDown can put back
  // exactly what was there; Home/.config is made so that tests can write user-dirs.dirs into it.
  void SetUp() override
  {
    TTempDirTest::SetUp();
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* v = getenv(name);
      Saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    Home = Dir + "home";
    std::filesystem::create_directories(Home + "/.config");
    setenv("HOME", Home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
  }
  // Restores the variables before the base TearDown removes the temporary folder; a variable that
  // was unset before the test is unset again rather than set to empty.
  void TearDown() override
  {
    for (const auto& [name, value] : Saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    TTempDirTest::TearDown();
  }
  std::map<std::string, std::optional<std::string>> Saved;
  std::string Home;
};

TEST_F(TFoldersTest, MapsSpecialFoldersToXdgFolders)
{
  // $HOME is expanded, an absolute path is taken as written, and the unquoted music line is
  // skipped, so CSIDL_MYMUSIC falls back to Home/Music.
  WriteBytes(Home + "/.config/user-dirs.dirs",
             "# written by xdg-user-dirs-update\n"
             "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
             "XDG_DOCUMENTS_DIR=\"$HOME/\"\n"       // set to $HOME: disabled
             "XDG_VIDEOS_DIR=\"/srv/media/Filme\"\n"
             "XDG_MUSIC_DIR=relative/ignored\n"      // not quoted: ignored
             "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  // DESKTOP and DESKTOPDIRECTORY share one entry, PROGRAMS and SENDTO both give
  // .local/share/applications, and CSIDL_FLAG_CREATE in the number leaves the mapping unchanged.
  // DRIVES is virtual with "Computer" as its path; printers, recent and the unknown 999 give
  // sfUnknown.
  const struct {
    int Csidl;
    TSpecialFolderKind Kind;
    std::string Path;
  } cases[] = {
      {CSIDL_DESKTOP, sfFolder, Home + "/Schreibtisch"},
      {CSIDL_DESKTOPDIRECTORY, sfFolder, Home + "/Schreibtisch"},
      {CSIDL_PERSONAL, sfFolder, Home},
      {CSIDL_MYVIDEO, sfFolder, "/srv/media/Filme"},
      {CSIDL_MYMUSIC, sfFolder, Home + "/Music"},
      {CSIDL_MYPICTURES, sfFolder, Home + "/Bilder"},
      {CSIDL_APPDATA, sfFolder, Home + "/.local/share"},
      {CSIDL_APPDATA | CSIDL_FLAG_CREATE, sfFolder, Home + "/.local/share"},
      {CSIDL_PROGRAMS, sfFolder, Home + "/.local/share/applications"},
      {CSIDL_STARTUP, sfFolder, Home + "/.config/autostart"},
      {CSIDL_SENDTO, sfFolder, Home + "/.local/share/applications"},
      {CSIDL_PROFILE, sfFolder, Home},
      {CSIDL_DRIVES, sfVirtual, "Computer"},
      {CSIDL_PRINTERS, sfUnknown, ""},
      {CSIDL_RECENT, sfUnknown, ""},
      {999, sfUnknown, ""},
  };
  for (const auto& c : cases) {
    // Starting from "stale" shows that each case writes the path, emptying it for the unknown
    // ones.
    std::string path = "stale";
    EXPECT_EQ(SpecialFolderMapping(c.Csidl, path), c.Kind) << c.Csidl;
    EXPECT_EQ(path, c.Path) << c.Csidl;
  }
  // Absolute XDG base folders count; relative ones do not.
  setenv("XDG_DATA_HOME", (Dir + "data").c_str(), 1);
  // XDG_DATA_HOME is absolute and replaces ~/.local/share for APPDATA; the relative
  // XDG_CONFIG_HOME is ignored, so STARTUP keeps ~/.config/autostart.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  std::string path;
  SpecialFolderMapping(CSIDL_APPDATA, path);
  EXPECT_EQ(path, Dir + "data");
  SpecialFolderMapping(CSIDL_STARTUP, path);
  EXPECT_EQ(path, Home + "/.config/autostart");
}

// The file of the user folders is read again only when it changed: every change shows at the
// next query, also one that leaves its size and modification time as they were.
TEST_F(TFoldersTest, UserFoldersFollowEveryChangeOfTheirFile)
{
  const std::string file = Home + "/.config/user-dirs.dirs";
  // Kino1 and Kino2 have the same length and get the same time, so only a check beyond size and
  // time can see step three's change; step four asks again with nothing changed.
  const struct {
    const char* Step;
    const char* Text;  // nullptr: the file is removed
    std::string Videos;
  } steps[] = {
      {"no file", nullptr, Home + "/Videos"},
      {"made", "XDG_VIDEOS_DIR=\"$HOME/Kino1\"\n", Home + "/Kino1"},
      {"same size, same time", "XDG_VIDEOS_DIR=\"$HOME/Kino2\"\n", Home + "/Kino2"},
      {"asked again unchanged", "XDG_VIDEOS_DIR=\"$HOME/Kino2\"\n", Home + "/Kino2"},
      {"longer", "XDG_MUSIC_DIR=\"$HOME/Ton\"\nXDG_VIDEOS_DIR=\"/srv/Filme\"\n", "/srv/Filme"},
      {"removed", nullptr, Home + "/Videos"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Step);
    if (s.Text) {
      WriteBytes(file, s.Text);  // rewritten in place
      // Both times are set to one fixed value, so the modification time never tells the steps
      // apart.
      const timespec fixed[2] = {{1000000000, 0}, {1000000000, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), fixed, 0), 0);
    } else {
      std::filesystem::remove(file);
    }
    std::string path;
    // CSIDL_MYVIDEO stays sfFolder with or without the file; without it the path falls back to
    // Home/Videos.
    ASSERT_EQ(SpecialFolderMapping(CSIDL_MYVIDEO, path), sfFolder);
    EXPECT_EQ(path, s.Videos);
  }
}

// The file's lines as xdg-user-dirs and people write them: the last line without its end,
// Windows line ends, indents, comments, keys that only start alike, the last setting winning.
TEST_F(TFoldersTest, UserFolderLinesAreReadWhateverTheirLayout)
{
  const std::string file = Home + "/.config/user-dirs.dirs";
  // "/e/" yields "/e", so a trailing slash is dropped; "XDG_VIDEOS_DIRS" only starts like the key
  // and is not taken; an escaped quote becomes a plain quote; a commented line counts as absent.
  const struct {
    const char* Text;
    std::string Videos;
  } cases[] = {
      {"XDG_VIDEOS_DIR=\"/a\"", "/a"},
      {"XDG_VIDEOS_DIR=\"/a\"\r\n", "/a"},
      {"  \tXDG_VIDEOS_DIR=\"/a\"\n", "/a"},
      {"XDG_VIDEOS_DIR=\"/a\"\nXDG_VIDEOS_DIR=\"/b\"", "/b"},
      {"\n\n#XDG_VIDEOS_DIR=\"/c\"\n", Home + "/Videos"},
      {"XDG_VIDEOS_DIRS=\"/d\"\n", Home + "/Videos"},
      {"XDG_VIDEOS_DIR=\"$HOME/K\\\"o\"\n", Home + "/K\"o"},
      {"\n", Home + "/Videos"},
      {"", Home + "/Videos"},
      {"XDG_VIDEOS_DIR=\"/e/\"\nXDG_MUSIC_DIR=\"/f\"", "/e"},
      {"XDG_MUSIC_DIR=\"/f\"\n\nXDG_VIDEOS_DIR=\"/g\"\n\n", "/g"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // A new file each time (another inode), so that each text is read.
    std::filesystem::remove(file);
    WriteBytes(file + ".new", c.Text);
    std::filesystem::rename(file + ".new", file);
    // Each case gets its own time, one second past the last, so the time also differs from case to
    // case.
    const timespec when[2] = {{1000000000 + ++n, 0}, {1000000000 + n, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), when, 0), 0);
    std::string path;
    ASSERT_EQ(SpecialFolderMapping(CSIDL_MYVIDEO, path), sfFolder);
    EXPECT_EQ(path, c.Videos);
  }
}

TEST_F(TFoldersTest, FolderPathsAreMadeOnlyWhenAsked)
{
  // With FALSE nothing is made: ~/.local/share does not exist yet, so the call fails and leaves an
  // empty string. With TRUE the folder is made and its path returned.
  char path[MAX_PATH];
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, FALSE));
  EXPECT_STREQ(path, "");
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, TRUE));
  EXPECT_EQ(std::string(path), Home + "/.local/share");
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_DRIVES, TRUE));  // virtual: no folder
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_PRINTERS, TRUE));
  // The missing ~/Videos gives HRESULT_FROM_WIN32(2) unless CSIDL_FLAG_CREATE is in the number;
  // with the flag the call succeeds and returns the path.
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_MYVIDEO, nullptr, 0, path), HRESULT_FROM_WIN32(2));
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_MYVIDEO | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
  EXPECT_EQ(std::string(path), Home + "/Videos");

  // A folder too long for a path buffer is refused, not cut.
  const std::string part(100, 'h');
  // Three 100-byte parts make this home over 300 bytes even before .local/share is added, more
  // than a MAX_PATH buffer holds.
  const std::string longHome = Dir + part + "/" + part + "/" + part;
  std::filesystem::create_directories(longHome + "/.local/share");
  setenv("HOME", longHome.c_str(), 1);
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, FALSE));
  EXPECT_STREQ(path, "");
}

TEST_F(TFoldersTest, ItemIdListsOfSpecialFolders)
{
  std::filesystem::create_directories(Home + "/Videos");
  LPITEMIDLIST list = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_MYVIDEO, &list), S_OK);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(list, path));
  EXPECT_EQ(std::string(path), Home + "/Videos");
  // Computer, the volume, then the components below it.
  std::vector<TItemId> items;
  // Videos lies below the volume, so at least three items are needed: Computer, the volume, and
  // the folder as the last one.
  ASSERT_TRUE(ItemIdListItems(list, items));
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items[0].Kind, ITEMKIND_VIRTUAL);
  EXPECT_EQ(items[0].Name, "Computer");
  EXPECT_EQ(items[1].Kind, ITEMKIND_VOLUME);
  EXPECT_EQ(items.back().Kind, ITEMKIND_FOLDER);
  EXPECT_EQ(items.back().Name, "Videos");
  // This list is freed through the IMalloc from SHGetMalloc, later ones through ILFree and
  // CoTaskMemFree, so each release path is used on a list from SHGetSpecialFolderLocation.
  IMalloc* malloc = nullptr;
  ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
  malloc->Free(list);
  malloc->Release();

  // The desktop is the empty list, and its path is the desktop folder.
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &list), S_OK);
  // Size 2 is only the terminating zero-length field, so the list holds no items.
  EXPECT_EQ(ILGetSize(list), 2u);
  // The desktop folder is made only after its list was taken, and the path still resolves from
  // that list.
  std::filesystem::create_directories(Home + "/Desktop");
  ASSERT_TRUE(SHGetPathFromIDListA(list, path));
  EXPECT_EQ(std::string(path), Home + "/Desktop");
  ILFree(list);

  // My Computer has no path.
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &list), S_OK);
  EXPECT_FALSE(SHGetPathFromIDListA(list, path));
  EXPECT_STREQ(path, "");
  CoTaskMemFree(list);

  // list is preset to a non-null value, so the check below shows that a failing call sets it to
  // nullptr.
  list = reinterpret_cast<LPITEMIDLIST>(1);
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_MYMUSIC, &list), HRESULT_FROM_WIN32(2));  // no such folder
  EXPECT_EQ(list, nullptr);
  // Printers have no mapping at all, so the answer is E_INVALIDARG rather than a not-found code.
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PRINTERS, &list), E_INVALIDARG);
}

// A special folder's list is the list of its path: the folder it names is not looked at again
// to tell a folder from a file.
TEST_F(TFoldersTest, ItemIdListsOfSpecialFoldersAreThoseOfTheirPaths)
{
  for (const char* Sub : {"/Videos", "/Music", "/Pictures", "/Templates", "/.local/share/applications",
                          "/.config/autostart", "/.local/share/fonts"})
    std::filesystem::create_directories(Home + Sub);
  // Lists are compared byte for byte up to and including the terminator, as ILGetSize counts them;
  // a null list becomes an empty string.
  auto Bytes = [](LPCITEMIDLIST List) {
    return List ? std::string(reinterpret_cast<const char*>(List), ILGetSize(List)) : std::string();
  };
  for (int Csidl : {CSIDL_MYVIDEO, CSIDL_MYMUSIC, CSIDL_MYPICTURES, CSIDL_TEMPLATES, CSIDL_PROGRAMS, CSIDL_STARTUP,
                    CSIDL_FONTS, CSIDL_APPDATA, CSIDL_PROFILE, CSIDL_PERSONAL}) {
    SCOPED_TRACE(Csidl);
    char Path[MAX_PATH];
    // Each special folder's own list must match, byte for byte, the list ItemIdListFromPath builds
    // from its path.
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, Path, Csidl, FALSE));
    LPITEMIDLIST List = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, Csidl, &List), S_OK);
    LPITEMIDLIST General = ItemIdListFromPath(Path);
    EXPECT_EQ(Bytes(List), Bytes(General));
    ILFree(List);
    ILFree(General);
  }
  // And for any folder, however it is written or reached.
  std::filesystem::create_directories(Dir + "a/b");
  std::filesystem::create_directory_symlink(Dir + "a", Dir + "link");
  // The root, a trailing slash, a doubled slash, a path through the symlink and one with dot
  // segments must each give the same list from both builders.
  for (const std::string& Folder : {std::string("/"), Dir, Dir + "a/b/", Dir + "a//b", Dir + "link/b", Dir + "a/./b/.."}) {
    SCOPED_TRACE(Folder);
    LPITEMIDLIST Known = ItemIdListFromFolderPath(Folder), General = ItemIdListFromPath(Folder);
    EXPECT_EQ(Bytes(Known), Bytes(General));
    ILFree(Known);
    ILFree(General);
  }
}

TEST_F(TFoldersTest, DisplayNamesOfItems)
{
  std::filesystem::create_directories(Home + "/Videos");
  LPITEMIDLIST desktop = nullptr, computer = nullptr, videos = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop), S_OK);
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_MYVIDEO, &videos), S_OK);
  std::string longName;
  // szDisplayName holds 260 bytes including its terminator, so these 150 two-byte characters do
  // not fit and the name has to be cut at a character boundary.
  for (int i = 0; i < 150; ++i) longName += "\xC3\xA9";  // 300 bytes of two-byte characters
  LPITEMIDLIST longItem = ItemIdListFromItems({{ITEMKIND_VIRTUAL, "Computer"}, {ITEMKIND_VOLUME, "/"}, {ITEMKIND_FOLDER, longName}});
  const struct {
    LPCITEMIDLIST List;
    std::string Name;
  } cases[] = {
      {desktop, "Desktop"},
      {computer, "Computer"},
      {videos, "Videos"},
      {longItem, longName.substr(0, 258)},  // 259 bytes would split a character
  };
  for (const auto& c : cases) {
    SHFILEINFOA info{};
    // SHGFI_PIDL makes the first argument an item ID list instead of a path string.
    ASSERT_NE(SHGetFileInfoA(reinterpret_cast<LPCSTR>(c.List), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_DISPLAYNAME), 0u);
    EXPECT_EQ(std::string(info.szDisplayName), c.Name);
  }
  SHFILEINFOA info{};
  ASSERT_NE(SHGetFileInfoA((Home + "/Videos/").c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME), 0u);
  EXPECT_STREQ(info.szDisplayName, "Videos");
  // A missing file, the unsupported SHGFI_ICON, and a size of 100 (smaller than SHFILEINFOA) each
  // make the call return 0.
  EXPECT_EQ(SHGetFileInfoA((Home + "/none").c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME), 0u);
  EXPECT_EQ(SHGetFileInfoA(reinterpret_cast<LPCSTR>(videos), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_ICON), 0u);
  EXPECT_EQ(SHGetFileInfoA(reinterpret_cast<LPCSTR>(videos), 0, &info, 100, SHGFI_PIDL | SHGFI_DISPLAYNAME), 0u);
  for (LPITEMIDLIST list : {desktop, computer, videos, longItem}) ILFree(list);
}

TEST_F(TFoldersTest, ItemIdListWireFormAndDamagedLists)
{
  LPITEMIDLIST list = ItemIdListFromItems({{ITEMKIND_VIRTUAL, "Computer"}, {ITEMKIND_VOLUME, "/"}, {ITEMKIND_FILE, "a b"}});
  ASSERT_NE(list, nullptr);
  // Each item holds a 2-byte little-endian size that counts itself, then a kind byte and the name:
  // 11 = 2+1+8 for Computer, 4 = 2+1+1 for "/", 6 = 2+1+3 for "a b". Two zero bytes end the list,
  // 23 bytes in all.
  const std::string expected("\x0B\x00\x1F" "Computer" "\x04\x00\x2F/" "\x06\x00\x32" "a b" "\x00\x00", 23);
  ASSERT_EQ(ILGetSize(list), expected.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list), expected.size()), expected);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(list, path));
  EXPECT_STREQ(path, "/a b");
  LPITEMIDLIST next = ILGetNext(list);
  ASSERT_NE(next, nullptr);
  // next starts at "/", so it is 4+6+2 = 12 bytes; the join drops list's 2-byte terminator:
  // 23-2+12 = 33, which is 2*23-2-11.
  LPITEMIDLIST joined = ILCombine(list, next);  // Computer / a b Computer / a b
  EXPECT_EQ(ILGetSize(joined), 2 * expected.size() - 2 - 11);
  ILFree(joined);
  ILFree(list);

  // SHGetPathFromIDListA must refuse each of these lists: a ".." component, a name holding a
  // slash, a volume that is not absolute, a root other than Computer, and a list with no Computer
  // root.
  const struct {
    std::vector<TItemId> Items;
  } unsafe[] = {
      {{{ITEMKIND_VIRTUAL, "Computer"}, {ITEMKIND_VOLUME, "/"}, {ITEMKIND_FOLDER, ".."}}},
      {{{ITEMKIND_VIRTUAL, "Computer"}, {ITEMKIND_VOLUME, "/"}, {ITEMKIND_FOLDER, "etc/passwd"}}},
      {{{ITEMKIND_VIRTUAL, "Computer"}, {ITEMKIND_VOLUME, "relative"}}},
      {{{ITEMKIND_VIRTUAL, "Network"}}},
      {{{ITEMKIND_FOLDER, "home"}}},
  };
  for (const auto& u : unsafe) {
    list = ItemIdListFromItems(u.Items);
    EXPECT_FALSE(SHGetPathFromIDListA(list, path));
    ILFree(list);
  }
  // An item too short to hold its kind byte.
  const char damaged[] = {2, 0, 0, 0};
  EXPECT_FALSE(SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(damaged), path));
  EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));
}

}  // namespace
