// Why a tool that ended with an error code failed, where the cause lies in its source or its
// output folder: the table of what can stand there, modes that keep the user out (asked as an
// unprivileged user when the tests run as root), and a read-only volume where this machine lets
// the test mount one.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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

// What the modes of a fresh source and output folder make the causes say, for the user running
// this: the source, the folder and the two causes, or the step that went wrong.
struct TModeCauses {
  std::string Clip, Out, Unreadable, Unwritable, Broken;
};

TModeCauses ModeCauses()
{
  TModeCauses C;
  std::string Pattern = testing::TempDir() + "quelvo-modes-XXXXXX";
  if (!mkdtemp(Pattern.data())) {
    Pattern = "/tmp/quelvo-modes-XXXXXX";
    if (!mkdtemp(Pattern.data())) {
      C.Broken = "no temporary folder of this user's: " + std::string(std::strerror(errno));
      return C;
    }
  }
  C.Clip = Pattern + "/clip.avi";
  C.Out = Pattern + "/out";
  std::ofstream(C.Clip) << "x";
  std::error_code Error;
  std::filesystem::create_directories(C.Out, Error);
  std::filesystem::permissions(C.Clip, std::filesystem::perms::none, Error);
  C.Unreadable = ToolFailureCause(C.Clip, C.Out);
  std::filesystem::permissions(C.Clip, std::filesystem::perms::owner_read, Error);
  std::filesystem::permissions(C.Out, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec, Error);
  C.Unwritable = ToolFailureCause(C.Clip, C.Out + "/");
  std::filesystem::permissions(C.Out, std::filesystem::perms::owner_all, Error);
  std::filesystem::remove_all(Pattern, Error);
  return C;
}

// ModeCauses as the unprivileged user Uid (root reads and writes through every mode): asked in a
// child process that becomes that user, the answers coming back through a pipe.
TModeCauses ModeCausesAs(uid_t Uid, gid_t Gid)
{
  TModeCauses C;
  int Pipe[2];
  if (pipe(Pipe) != 0) {
    C.Broken = "no pipe";
    return C;
  }
  const pid_t Pid = fork();
  if (Pid == 0) {
    close(Pipe[0]);
    std::string Text;
    if (setgroups(0, nullptr) != 0 || setresgid(Gid, Gid, Gid) != 0 || setresuid(Uid, Uid, Uid) != 0) {
      Text = std::string("cannot become user ") + std::to_string(Uid) + ": " + std::strerror(errno);
      Text = "\n\n\n\n" + Text;
    } else {
      const TModeCauses Asked = ModeCauses();
      Text = Asked.Clip + "\n" + Asked.Out + "\n" + Asked.Unreadable + "\n" + Asked.Unwritable + "\n" + Asked.Broken;
    }
    const ssize_t Written = write(Pipe[1], Text.data(), Text.size());
    _exit(Written == static_cast<ssize_t>(Text.size()) ? 0 : 1);
  }
  close(Pipe[1]);
  std::string Text;
  char Buffer[4096];
  for (ssize_t N; (N = read(Pipe[0], Buffer, sizeof Buffer)) > 0;) Text.append(Buffer, static_cast<std::size_t>(N));
  close(Pipe[0]);
  int Status = 0;
  if (Pid < 0 || waitpid(Pid, &Status, 0) != Pid || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
    C.Broken = "the child that asks as user " + std::to_string(Uid) + " ended with wait status " + std::to_string(Status);
    return C;
  }
  std::vector<std::string*> Fields = {&C.Clip, &C.Out, &C.Unreadable, &C.Unwritable, &C.Broken};
  std::size_t From = 0;
  for (std::string* F : Fields) {
    const std::size_t End = F == Fields.back() ? Text.size() : Text.find('\n', From);
    if (End == std::string::npos) break;
    *F = Text.substr(From, End - From);
    From = End + 1;
  }
  return C;
}

// Modes keep only other users out: root reads and writes through them, so as root the test asks
// as the user "nobody" (CI runs as root).
TEST_F(TFailureCauseTest, ModesThatKeepThisUserOutAreNamed)
{
  uid_t Uid = 65534;
  gid_t Gid = 65534;
  if (const passwd* Nobody = getpwnam("nobody")) {
    Uid = Nobody->pw_uid;
    Gid = Nobody->pw_gid;
  }
  const TModeCauses C = geteuid() == 0 ? ModeCausesAs(Uid, Gid) : ModeCauses();
  if (C.Broken.rfind("cannot become user", 0) == 0) GTEST_SKIP() << C.Broken;
  ASSERT_EQ(C.Broken, "");
  EXPECT_EQ(C.Unreadable, "the source cannot be read: \"" + C.Clip + "\": Permission denied");
  EXPECT_EQ(C.Unwritable, "the output folder cannot be written: \"" + C.Out + "\": Permission denied");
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
