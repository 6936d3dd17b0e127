// Why a tool that ended with an error code failed, where the cause lies in its source or its
// output folder: the table of what can stand there, and a read-only volume where this machine
// lets the test mount one.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/TempDirTest.h"
#include "core/FailureCause.h"

namespace {

class TFailureCauseTest : public TTempDirTest {};

TEST_F(TFailureCauseTest, TheSourceIsAskedFirstThenTheOutputFolder)
{
  const std::string Clip = Dir + "clip.avi", Out = Dir + "out/";
  std::ofstream(Clip) << "x";
  std::filesystem::create_directories(Out);
  std::filesystem::create_directories(Dir + "DISC/VIDEO_TS");
  std::ofstream(Dir + "plain") << "x";
  std::filesystem::create_symlink(Dir + "gone.avi", Dir + "dangling.avi");
  const struct {
    const char* Name;
    std::string Source, Folder, Cause;
  } Cases[] = {
      {"both fine", Clip, Out, ""},
      {"folder without its separator", Clip, Dir + "out", ""},
      {"source missing", Dir + "gone.avi", Out, "the source is missing: \"" + Dir + "gone.avi\""},
      {"source missing, folder missing too", Dir + "gone.avi", Dir + "nowhere/",
       "the source is missing: \"" + Dir + "gone.avi\""},
      {"source a dangling link", Dir + "dangling.avi", Out,
       "the source cannot be read: \"" + Dir + "dangling.avi\": No such file or directory"},
      {"a DVD folder is not judged", Dir + "DISC/VIDEO_TS", Out, ""},
      {"a disc read by its device is not judged", "", Out, ""},
      {"output folder missing", Clip, Dir + "nowhere/", "the output folder is missing: \"" + Dir + "nowhere\""},
      {"output folder a file", Clip, Dir + "plain/", "the output folder is missing: \"" + Dir + "plain\""},
      {"no output folder is not judged", Clip, "", ""},
      {"a name with a quote and a line break", Dir + "a\"b\nc.avi", Out,
       "the source is missing: \"" + Dir + "a\"b\nc.avi\""},
  };
  for (const auto& C : Cases) EXPECT_EQ(ToolFailureCause(C.Source, C.Folder), C.Cause) << C.Name;
}

// Modes keep only other users out: root reads and writes through them.
TEST_F(TFailureCauseTest, ModesThatKeepThisUserOutAreNamed)
{
  if (geteuid() == 0) GTEST_SKIP() << "running as root: modes do not keep this user out";
  const std::string Clip = Dir + "clip.avi", Out = Dir + "out";
  std::ofstream(Clip) << "x";
  std::filesystem::create_directories(Out);
  std::filesystem::permissions(Clip, std::filesystem::perms::none);
  EXPECT_EQ(ToolFailureCause(Clip, Out), "the source cannot be read: \"" + Clip + "\": Permission denied");
  std::filesystem::permissions(Clip, std::filesystem::perms::owner_read);
  std::filesystem::permissions(Out, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_EQ(ToolFailureCause(Clip, Out + "/"), "the output folder cannot be written: \"" + Out + "\": Permission denied");
  std::filesystem::permissions(Out, std::filesystem::perms::owner_all);
}

TEST_F(TFailureCauseTest, AReadOnlyVolumeIsNamed)
{
  const std::string Clip = Dir + "clip.avi", Out = Dir + "ro";
  std::ofstream(Clip) << "x";
  std::filesystem::create_directories(Out);
  if (mount("tmpfs", Out.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
    GTEST_SKIP() << "this machine does not let the test mount a read-only volume";
  EXPECT_EQ(ToolFailureCause(Clip, Out + "/"), "the output folder cannot be written: \"" + Out + "\": Read-only file system");
  umount(Out.c_str());
}

}  // namespace
