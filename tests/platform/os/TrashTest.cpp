// The trash of another volume, whose top other users may write into: a folder stands for the
// volume's top (mode 1777, as a shared tmpfs), and what another user could have planted there
// decides whether the deleted file goes in, and where.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/os/Trash.h"
#include "tests/support/TempDirTest.h"

namespace fs = std::filesystem;

namespace {

// Top stands for a volume's top folder that any user may write into, and Elsewhere is where a
// planted link leads; the tests check that nothing deleted ever lands there.
class TrashTest : public TTempDirTest {
protected:
  void SetUp() override
  {
    TTempDirTest::SetUp();
    Top = Dir + "volume";
    Elsewhere = Dir + "elsewhere";  // where a planted link leads: another user reads it
    fs::create_directories(Top + "/clips");
    fs::create_directories(Elsewhere);
    // With mode 01777 anyone may create entries in the top, while the sticky bit stops them from
    // removing other users' entries.
    ASSERT_EQ(chmod(Top.c_str(), 01777), 0);
    ASSERT_EQ(chmod(Elsewhere.c_str(), 0777), 0);
    // The uid in decimal names both the per-user trash .Trash-<uid> and the user's entry
    // .Trash/<uid> in the shared trash.
    Uid = std::to_string(getuid());
  }
  std::string Mine() const { return Top + "/.Trash-" + Uid; }
  std::string Shared() const { return Top + "/.Trash"; }
  void Folder(const std::string& Path, mode_t Mode)
  {
    fs::create_directories(Path);
    ASSERT_EQ(chmod(Path.c_str(), Mode), 0);
  }
  // lstat keeps a link from being followed, and masking with 07777 keeps the permission and sticky
  // bits; a missing path gives 0, which never equals 0700.
  static mode_t ModeOf(const std::string& Path)
  {
    struct stat st {};
    return lstat(Path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  std::string Top, Elsewhere, Uid;
};

// Another user's uid for folders planted "by someone else": only root can make them.
constexpr uid_t OtherUser = 65534;

}  // namespace

TEST_F(TrashTest, AVolumesTrashIsUsedOnlyWhenNoOtherUserCanReachIt)
{
  // Cases that chown a folder to OtherUser can only run as root, so they are skipped otherwise.
  const bool root = geteuid() == 0;
  struct Case {
    const char* Name;
    bool NeedsRoot;
    std::function<void()> Plant;
    std::string Into;  // the trash folder used, relative to the top; "" when the delete is refused
    const char* Why;   // a piece of the reason given when refused
  };
  // An empty Into means the delete must be refused with Why in the reason. The shared .Trash/<uid>
  // is chosen only when .Trash is a real sticky folder and the entry is usable; otherwise
  // .Trash-<uid> is used.
  const Case cases[] = {
      {"nothing there: made for the user", false, [] {}, ".Trash-" + Uid, ""},
      {"the user's own trash with its folders", false,
       [&] {
         Folder(Mine(), 0700);
         Folder(Mine() + "/files", 0700);
         Folder(Mine() + "/info", 0700);
       },
       ".Trash-" + Uid, ""},
      {"a link to a folder others read", false, [&] { fs::create_directory_symlink(Elsewhere, Mine()); }, "",
       "is a link"},
      {"a dangling link", false, [&] { fs::create_directory_symlink(Elsewhere + "/made", Mine()); }, "", "is a link"},
      {"a folder of the user's others may write into", false, [&] { Folder(Mine(), 0777); }, "", "mode 0777"},
      {"a folder of the user's others may read", false, [&] { Folder(Mine(), 0755); }, "", "mode 0755"},
      {"another user's folder", true,
       [&] {
         Folder(Mine(), 0700);
         ASSERT_EQ(chown(Mine().c_str(), OtherUser, OtherUser), 0);
       },
       "", "belongs to another user"},
      {"another user's open folder", true,
       [&] {
         Folder(Mine(), 0777);
         ASSERT_EQ(chown(Mine().c_str(), OtherUser, OtherUser), 0);
       },
       "", "belongs to another user"},
      {"its files folder a link", false,
       [&] {
         Folder(Mine(), 0700);
         fs::create_directory_symlink(Elsewhere, Mine() + "/files");
       },
       "", "files\" is a link"},
      {"its info folder a link", false,
       [&] {
         Folder(Mine(), 0700);
         fs::create_directory_symlink(Elsewhere, Mine() + "/info");
       },
       "", "info\" is a link"},
      {"its files a file", false,
       [&] {
         Folder(Mine(), 0700);
         WriteBytes(Mine() + "/files", "x");
       },
       "", "not a folder"},
      {"the trash a file", false, [&] { WriteBytes(Mine(), "x"); }, "", "not a folder"},
      {"the administrator's sticky trash", false, [&] { Folder(Shared(), 01777); }, ".Trash/" + Uid, ""},
      {"a shared trash without the sticky bit", false, [&] { Folder(Shared(), 0777); }, ".Trash-" + Uid, ""},
      {"a shared trash that is a link", false,
       [&] {
         // Elsewhere is given the sticky mode so that the only flaw of this shared trash is being
         // a link; it is still passed over.
         ASSERT_EQ(chmod(Elsewhere.c_str(), 01777), 0);
         fs::create_directory_symlink(Elsewhere, Shared());
       },
       ".Trash-" + Uid, ""},
      {"the user's entry in the shared trash a link", false,
       [&] {
         Folder(Shared(), 01777);
         fs::create_directory_symlink(Elsewhere, Shared() + "/" + Uid);
       },
       ".Trash-" + Uid, ""},
      {"the user's entry in the shared trash open to others", false,
       [&] {
         Folder(Shared(), 01777);
         Folder(Shared() + "/" + Uid, 0777);
       },
       ".Trash-" + Uid, ""},
      {"the user's entry in the shared trash another user's", true,
       [&] {
         Folder(Shared(), 01777);
         Folder(Shared() + "/" + Uid, 0700);
         ASSERT_EQ(chown((Shared() + "/" + Uid).c_str(), OtherUser, OtherUser), 0);
       },
       ".Trash-" + Uid, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsRoot && !root) {
      std::printf("[ skipped  ] \"%s\": making another user's folder needs root\n", c.Name);
      continue;
    }
    // Both trash names are cleared before each case; is_symlink is checked too, because exists
    // follows links and is false for a dangling one.
    for (const char* planted : {".Trash", ".Trash-"}) {
      const std::string at = std::string(planted) == ".Trash" ? Shared() : Mine();
      if (fs::is_symlink(at) || fs::exists(at)) fs::remove_all(at);
    }
    // Elsewhere is rebuilt empty with mode 0777 each time, since an earlier case may have made it
    // sticky or left content in it.
    fs::remove_all(Elsewhere);
    fs::create_directories(Elsewhere);
    ASSERT_EQ(chmod(Elsewhere.c_str(), 0777), 0);
    c.Plant();
    // The space and quotes in the name test the encoding of the recorded path: space becomes %20
    // and a quote %22.
    const std::string clip = Top + "/clips/clip \"one\".avi";
    WriteBytes(clip, "precious");

    int error = 0;
    String why;
    // The call returns whether the file was moved; on refusal it sets error to a nonzero code and
    // fills why with the reason.
    const bool moved = MoveToVolumeTrash(Top, clip, error, why);
    // Nothing ever reaches the folder a planted link leads to.
    EXPECT_TRUE(fs::is_empty(Elsewhere)) << "the deleted file went where another user reads it";
    if (c.Into.empty()) {
      EXPECT_FALSE(moved);
      EXPECT_NE(error, 0);
      EXPECT_EQ(ReadBytes(clip), "precious") << "a refused delete keeps the file where it was";
      EXPECT_NE(why.find(c.Why), String::npos) << why;
      continue;
    }
    ASSERT_TRUE(moved) << why;
    const std::string trash = Top + "/" + c.Into;
    EXPECT_FALSE(fs::exists(clip));
    EXPECT_EQ(ReadBytes(trash + "/files/clip \"one\".avi"), "precious");
    // The recorded Path is relative to the volume top, "clips/...", not an absolute path.
    EXPECT_NE(ReadBytes(trash + "/info/clip \"one\".avi.trashinfo").find("\nPath=clips/clip%20%22one%22.avi\n"),
              std::string::npos);
    // Every trash that is accepted ends up at mode 0700, whether it was there before or made by
    // the call.
    EXPECT_EQ(ModeOf(trash), 0700u);
    // Only the moved entries are removed so the next case's clip of the same name does not
    // collide; the trash folders themselves are cleared at the loop's start.
    fs::remove_all(trash + "/files/clip \"one\".avi");
    fs::remove_all(trash + "/info/clip \"one\".avi.trashinfo");
  }
}

// A trash made anew is the user's to write into and no one else's, whatever the umask.
TEST_F(TrashTest, ATrashMadeAnewIsPrivateWhateverTheUmask)
{
  // With umask 0277, a folder made with mode 0700 would come out 0500, so a trash that ends up
  // 0700 shows that its mode is set explicitly.
  const mode_t old = umask(0277);
  WriteBytes(Top + "/clip.avi", "v");
  int error = 0;
  String why;
  const bool moved = MoveToVolumeTrash(Top, Top + "/clip.avi", error, why);
  // The umask is restored before the first ASSERT, so a failing assertion cannot leave it changed
  // for later tests.
  umask(old);
  ASSERT_TRUE(moved) << why;
  EXPECT_EQ(ModeOf(Mine()), 0700u);
  EXPECT_EQ(ModeOf(Mine() + "/files"), 0700u);
  EXPECT_EQ(ModeOf(Mine() + "/info"), 0700u);
}
