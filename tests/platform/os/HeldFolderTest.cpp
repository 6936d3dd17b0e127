// A folder the program adds inside a folder the user chose, held open from its check: paths in
// it are reached through the descriptor, so that the folder swapped for a link afterwards still
// is the one written; a link or another's folder at the name is refused at the check.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/os/HeldFolder.h"
#include "tests/support/TempDirTest.h"

namespace {

class HeldFolderTest : public TTempDirTest {};

}  // namespace

TEST_F(HeldFolderTest, PathsInTheFolderAreReachedThroughWhatIsHeldAfterASwap)
{
  const std::string Device = Dir + "out/Player", Elsewhere = Dir + "elsewhere";
  std::filesystem::create_directories(Dir + "out");
  std::filesystem::create_directories(Elsewhere);
  qv::os::THeldFolder Held;
  ASSERT_EQ(Held.Hold(Device + "/"), "");
  EXPECT_TRUE(std::filesystem::is_directory(Device)) << "made by the check";
  const std::string Reached = Held.Reach(Device + "/clip.avi");
  const std::string Form = "/proc/" + std::to_string(getpid()) + "/fd/";
  ASSERT_EQ(Reached.rfind(Form, 0), 0u) << Reached;
  EXPECT_EQ(Held.Reach(Device), Reached.substr(0, Reached.size() - 9));
  // Paths outside, and a sibling that only starts with the folder's name, stay as they are.
  EXPECT_EQ(Held.Reach(Dir + "out/Player2/clip.avi"), Dir + "out/Player2/clip.avi");
  EXPECT_EQ(Held.Reach(Dir + "out/clip.avi"), Dir + "out/clip.avi");
  // Another user swaps the folder for a link: the reached path still leads into the folder
  // that was checked, now under its new name.
  std::filesystem::rename(Device, Dir + "out/Player.real");
  std::filesystem::create_directory_symlink(Elsewhere, Device);
  std::ofstream(Reached) << "output";
  EXPECT_TRUE(std::filesystem::exists(Dir + "out/Player.real/clip.avi"));
  EXPECT_TRUE(std::filesystem::is_empty(Elsewhere));
  // Shown as the user knows it; a longer descriptor number is not this one.
  const std::string Text = "kept as \"" + Reached + "\"";
  EXPECT_EQ(Held.Unreach(Text), "kept as \"" + Device + "/clip.avi\"");
  const std::string Fd = Reached.substr(Form.size(), Reached.find('/', Form.size()) - Form.size());
  const std::string Other = Form + Fd + "7/x.avi";
  EXPECT_EQ(Held.Unreach(Other), Other);
  // Held already: kept, and what was reached stays reached.
  EXPECT_EQ(Held.Hold(Device), "");
  EXPECT_EQ(Held.Reach(Device + "/clip.avi"), Reached);
  Held.Release();
  EXPECT_EQ(Held.Reach(Device + "/clip.avi"), Device + "/clip.avi");
}

TEST_F(HeldFolderTest, ALinkAtTheNameIsRefusedWithTheReason)
{
  std::filesystem::create_directories(Dir + "out");
  std::filesystem::create_directories(Dir + "elsewhere");
  std::filesystem::create_directory_symlink(Dir + "elsewhere", Dir + "out/Player");
  qv::os::THeldFolder Held;
  EXPECT_NE(Held.Hold(Dir + "out/Player/").find("\"" + Dir + "out/Player\" is a link"), std::string::npos);
  EXPECT_FALSE(Held.Held());
  EXPECT_EQ(Held.Reach(Dir + "out/Player/clip.avi"), Dir + "out/Player/clip.avi");
}

// Another user swaps the folder and a link to a folder of theirs back and forth (a rename that
// exchanges the two names, so the name always stands): whenever the check saw the folder and the
// link came before the open, a hold that followed it would hold the other folder. A hold either
// refuses, naming the link, or holds the very folder that was checked.
TEST_F(HeldFolderTest, ALinkSwappedInBetweenTheCheckAndTheOpenIsNeverHeld)
{
  const std::string Device = Dir + "out/Player", Spare = Dir + "out/.link", Elsewhere = Dir + "elsewhere";
  std::filesystem::create_directories(Device);
  std::filesystem::create_directories(Elsewhere);
  std::filesystem::create_directory_symlink(Elsewhere, Spare);
  struct stat Theirs {};
  ASSERT_EQ(stat(Elsewhere.c_str(), &Theirs), 0);
  if (renameat2(AT_FDCWD, Device.c_str(), AT_FDCWD, Spare.c_str(), RENAME_EXCHANGE) != 0)
    GTEST_SKIP() << "this file system cannot exchange two names";
  std::atomic<bool> Done{false};
  std::thread Swapper([&] {
    while (!Done) renameat2(AT_FDCWD, Device.c_str(), AT_FDCWD, Spare.c_str(), RENAME_EXCHANGE);
  });
  int HeldIt = 0, Refused = 0, Followed = 0;
  for (int Try = 0; Try < 4000 && (HeldIt < 50 || Refused < 50); ++Try) {
    qv::os::THeldFolder Held;
    const std::string Fault = Held.Hold(Device);
    if (!Fault.empty()) {
      ++Refused;
      EXPECT_NE(Fault.find("link"), std::string::npos) << Fault;
      continue;
    }
    ++HeldIt;
    struct stat Got {};
    ASSERT_EQ(stat(Held.Reach(Device).c_str(), &Got), 0);
    if (Got.st_dev == Theirs.st_dev && Got.st_ino == Theirs.st_ino) ++Followed;
  }
  Done = true;
  Swapper.join();
  EXPECT_EQ(Followed, 0) << "holds that followed the link, of " << HeldIt;
  EXPECT_GT(HeldIt, 0);
  EXPECT_GT(Refused, 0);
  EXPECT_TRUE(std::filesystem::is_empty(Elsewhere));
}
