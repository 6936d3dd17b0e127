// Folders and files the program names itself in a folder other users may write into
// (platform/os/OwnEntries.h): made and judged without following a link; another user's link,
// folder or file at the name is refused with the reason, and on a volume that gives every entry
// one owner the program's own entries are known as its own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/os/OwnEntries.h"
#include "tests/support/ScratchVolume.h"
#include "tests/support/TempDirTest.h"

namespace fs = std::filesystem;

namespace {

class OwnEntriesTest : public TTempDirTest {
protected:
  void SetUp() override
  {
    TTempDirTest::SetUp();
    Out = Dir + "shared/";
    fs::create_directories(Out);
    ASSERT_EQ(chmod(Out.c_str(), 0777), 0);
    fs::create_directories(Dir + "elsewhere");
    WriteBytes(Dir + "elsewhere/own.txt", "own");
  }
  // Whether the folder "elsewhere" (where a planted link leads) still holds only its file.
  bool ElsewhereUntouched() const
  {
    int N = 0;
    for (const auto& E : fs::directory_iterator(Dir + "elsewhere")) N += E.path().filename() == "own.txt" ? 1 : 100;
    return N == 1 && fs::is_directory(Dir + "elsewhere");
  }

  std::string Out;
};

constexpr uid_t OtherUser = 65534;

}  // namespace

TEST_F(OwnEntriesTest, AFolderTheProgramNamesIsMadeOrTakenOnlyWhenItIsARealFolderOfOurs)
{
  const struct {
    const char* Name;
    bool NeedsRoot;
    std::function<void(const std::string&)> Plant;
    const char* Fault;  // "" when the folder is ours
  } Cases[] = {
      {"nothing", false, [](const std::string&) {}, ""},
      {"a_folder_of_ours", false, [](const std::string& At) { fs::create_directory(At); }, ""},
      {"a_link_to_a_folder", false, [&](const std::string& At) { fs::create_directory_symlink(Dir + "elsewhere", At); }, "is a link"},
      {"a_dangling_link", false, [&](const std::string& At) { fs::create_directory_symlink(Dir + "elsewhere/new", At); }, "is a link"},
      {"a_file", false, [](const std::string& At) { WriteBytes(At, "x"); }, "is not a folder"},
      {"another_users_folder", true,
       [](const std::string& At) {
         fs::create_directory(At);
         ASSERT_EQ(chmod(At.c_str(), 0777), 0);
         ASSERT_EQ(chown(At.c_str(), OtherUser, OtherUser), 0);
       },
       "is a folder of another user"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.NeedsRoot && geteuid() != 0) continue;
    const std::string At = Out + C.Name;
    C.Plant(At);
    const std::string Fault = qv::os::MakeOwnFolder(At + "/");
    if (*C.Fault) {
      EXPECT_EQ(Fault.find("\"" + At + "\" " + C.Fault), 0u) << Fault;
    } else {
      EXPECT_EQ(Fault, "");
      EXPECT_TRUE(fs::is_directory(fs::symlink_status(At)));
    }
    EXPECT_TRUE(ElsewhereUntouched());
  }
  // No parent: nothing is made, and the tool that writes there tells why.
  EXPECT_EQ(qv::os::MakeOwnFolder(Dir + "missing/Inbetween File"), "");
  EXPECT_FALSE(fs::exists(Dir + "missing"));
  // The probe for the owner leaves nothing behind.
  for (const auto& E : fs::directory_iterator(Out)) EXPECT_EQ(E.path().filename().string().find(".quelvo3"), std::string::npos);
}

TEST_F(OwnEntriesTest, AFileTheProgramNamesIsReadOnlyWhenItIsARegularFileOfOurs)
{
  const struct {
    const char* Name;
    bool NeedsRoot;
    std::function<void(const std::string&)> Plant;
    const char* Fault;
  } Cases[] = {
      {"nothing", false, [](const std::string&) {}, ""},
      {"a_file_of_ours", false, [](const std::string& At) { WriteBytes(At, "encode"); }, ""},
      {"a_link_to_a_file", false, [&](const std::string& At) { fs::create_symlink(Dir + "elsewhere/own.txt", At); }, "is a link"},
      {"a_fifo", false, [](const std::string& At) { ASSERT_EQ(mkfifo(At.c_str(), 0666), 0); }, "is not a regular file"},
      {"a_folder", false, [](const std::string& At) { fs::create_directory(At); }, "is not a regular file"},
      {"another_users_file", true,
       [](const std::string& At) {
         WriteBytes(At, "theirs");
         ASSERT_EQ(chown(At.c_str(), OtherUser, OtherUser), 0);
       },
       "is a file of another user"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.NeedsRoot && geteuid() != 0) continue;
    const std::string At = Out + C.Name;
    C.Plant(At);
    const std::string Fault = qv::os::OwnFileFault(At);
    if (*C.Fault)
      EXPECT_EQ(Fault.find("\"" + At + "\" " + C.Fault), 0u) << Fault;
    else
      EXPECT_EQ(Fault, "");
  }
}

// A card mounted for another user (ntfs-3g with uid=, as a desktop mounts it for the user who
// plugged it in): everything on it shows that owner, the program's own folders and files too.
TEST_F(OwnEntriesTest, OnAVolumeOfOneOwnerTheProgramsEntriesAreItsOwn)
{
  qvtest::TScratchVolume Volume;
  std::string Why;
  if (!Volume.Mount(qvtest::TScratchVolume::Ntfs, Dir, "uid=65534,gid=65534", Why)) GTEST_SKIP() << Why;
  const std::string Device = Volume.Path() + "/Player";
  EXPECT_EQ(qv::os::MakeOwnFolder(Device), "");
  struct stat St {};
  ASSERT_EQ(lstat(Device.c_str(), &St), 0);
  EXPECT_TRUE(S_ISDIR(St.st_mode));
  EXPECT_EQ(St.st_uid, OtherUser);
  EXPECT_EQ(qv::os::MakeOwnFolder(Device), "") << "made before";
  WriteBytes(Device + "/temp.mp4x", "encode");
  EXPECT_EQ(qv::os::OwnFileFault(Device + "/temp.mp4x"), "");
}
