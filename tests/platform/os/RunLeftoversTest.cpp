// What a killed run left in the user's folders goes in a later run, known by the run's records:
// only the very file or folder that run recorded, never one that came to stand at its name or
// changed since, and nothing of a run that goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "platform/os/RunLeftovers.h"
#include "tests/support/TempDirTest.h"

namespace {

class RunLeftoversTest : public TTempDirTest {
protected:
  // Runs Work in a process of its own that then ends, as a killed run does: it never forgets
  // its records.
  static void InARunThatEnds(const std::function<void()>& Work)
  {
    const pid_t Pid = fork();
    if (Pid == 0) {
      Work();
      _exit(0);
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
  }
  std::set<std::string> RecordNames() const
  {
    std::set<std::string> Names;
    for (const auto& E : std::filesystem::directory_iterator(Dir + "records")) Names.insert(E.path().filename());
    return Names;
  }
};

}  // namespace

TEST_F(RunLeftoversTest, ALaterSweepRemovesOnlyWhatAnEndedRunRecordedAsItLeftIt)
{
  const std::string Out = Dir + "out/", Records = Dir + "records";
  std::filesystem::create_directories(Out + "Inbetween File");
  std::filesystem::create_directories(Out + "Player");
  std::filesystem::create_directories(Out + "Phone");
  std::filesystem::create_directories(Out + "Kept");
  for (const char* F : {"Inbetween File/clip.avi", "Inbetween File/changed.avi", "Inbetween File/replaced.avi",
                        "Inbetween File/linked.avi", "Kept/clip.avi", "ours.avi"})
    std::ofstream(Out + F) << "intermediate pictures";
  InARunThatEnds([&] {
    for (const char* F : {"Inbetween File/clip.avi", "Inbetween File/changed.avi", "Inbetween File/replaced.avi",
                          "Inbetween File/linked.avi", "Kept/clip.avi"})
      if (qv::os::NoteRunFile(Records, Out + F).empty()) _exit(1);
    if (qv::os::NoteRunFolder(Records, Out + "Inbetween File/", true).empty()) _exit(1);
    if (qv::os::NoteRunFolder(Records, Out + "Player", true).empty()) _exit(1);
    if (qv::os::NoteRunFolder(Records, Out + "Phone", false).empty()) _exit(1);
    // The user's folder the run wrote into (not made by it) ...
    if (qv::os::NoteRunFolder(Records, Out + "Kept", false).empty()) _exit(1);
  });
  // This run goes on: its records are left alone.
  const std::string Ours = qv::os::NoteRunFile(Records, Out + "ours.avi");
  ASSERT_NE(Ours, "");
  // Since the run ended: a file changed, another file and a link came to stand at recorded
  // names, and the user put a file into the folder the run had made.
  std::ofstream(Out + "Inbetween File/changed.avi", std::ios::app) << " and more";
  std::filesystem::remove(Out + "Inbetween File/replaced.avi");
  std::ofstream(Out + "Inbetween File/replaced.avi") << "the user's own";
  std::filesystem::remove(Out + "Inbetween File/linked.avi");
  std::ofstream(Dir + "elsewhere.avi") << "somewhere else";
  std::filesystem::create_symlink(Dir + "elsewhere.avi", Out + "Inbetween File/linked.avi");
  EXPECT_EQ(RecordNames().size(), 10u);

  qv::os::SweepRunLeftovers(Records);
  EXPECT_FALSE(std::filesystem::exists(Out + "Inbetween File/clip.avi")) << "the file the ended run left stays";
  EXPECT_FALSE(std::filesystem::exists(Out + "Kept/clip.avi")) << "the file the ended run left stays";
  EXPECT_FALSE(std::filesystem::exists(Out + "Player")) << "the empty folder the ended run made stays";
  EXPECT_TRUE(std::filesystem::exists(Out + "Phone")) << "a folder the run did not make goes";
  EXPECT_TRUE(std::filesystem::exists(Out + "Kept"));
  EXPECT_EQ(ReadBytes(Out + "Inbetween File/changed.avi"), "intermediate pictures and more");
  EXPECT_EQ(ReadBytes(Out + "Inbetween File/replaced.avi"), "the user's own");
  EXPECT_TRUE(std::filesystem::is_symlink(Out + "Inbetween File/linked.avi"));
  EXPECT_EQ(ReadBytes(Dir + "elsewhere.avi"), "somewhere else");
  EXPECT_EQ(ReadBytes(Out + "ours.avi"), "intermediate pictures");
  // Every record of the ended run is gone, the one of this run stays until it is forgotten.
  EXPECT_EQ(RecordNames(), std::set<std::string>{Ours});
  qv::os::ForgetRunLeftover(Records, Ours);
  EXPECT_TRUE(RecordNames().empty());

  // The folder the run made goes once nothing but what it left was in it.
  std::filesystem::remove_all(Out + "Inbetween File");
  std::filesystem::create_directories(Out + "Inbetween File");
  std::ofstream(Out + "Inbetween File/clip.avi") << "intermediate pictures";
  InARunThatEnds([&] {
    qv::os::NoteRunFolder(Records, Out + "Inbetween File", true);
    qv::os::NoteRunFile(Records, Out + "Inbetween File/clip.avi");
  });
  qv::os::SweepRunLeftovers(Records);
  EXPECT_FALSE(std::filesystem::exists(Out + "Inbetween File"));
  EXPECT_TRUE(RecordNames().empty());
}

// A folder swapped for another one (or a link to one) since the run recorded it is not the
// run's: neither it nor what is in it goes.
TEST_F(RunLeftoversTest, AFolderSwappedSinceTheRecordIsLeftAlone)
{
  const std::string Out = Dir + "out/", Records = Dir + "records";
  std::filesystem::create_directories(Out + "Inbetween File");
  std::ofstream(Out + "Inbetween File/clip.avi") << "pictures";
  InARunThatEnds([&] {
    qv::os::NoteRunFolder(Records, Out + "Inbetween File", true);
    qv::os::NoteRunFile(Records, Out + "Inbetween File/clip.avi");
  });
  // Another user's folder of that name, holding a file of the same name and content.
  std::filesystem::rename(Out + "Inbetween File", Dir + "moved");
  std::filesystem::create_directories(Dir + "theirs");
  std::filesystem::create_directory_symlink(Dir + "theirs", Out + "Inbetween File");
  std::filesystem::copy_file(Dir + "moved/clip.avi", Dir + "theirs/clip.avi");
  qv::os::SweepRunLeftovers(Records);
  EXPECT_TRUE(std::filesystem::exists(Dir + "theirs/clip.avi"));
  EXPECT_TRUE(std::filesystem::is_symlink(Out + "Inbetween File"));
  EXPECT_TRUE(std::filesystem::exists(Dir + "moved/clip.avi"));
  EXPECT_TRUE(RecordNames().empty());
}

// Records are kept only in a folder nobody else may enter.
TEST_F(RunLeftoversTest, NothingIsRecordedInAFolderOpenToOthers)
{
  const std::string Records = Dir + "records";
  std::ofstream(Dir + "clip.avi") << "pictures";
  std::filesystem::create_directories(Records);
  std::filesystem::permissions(Records, std::filesystem::perms::all);
  EXPECT_EQ(qv::os::NoteRunFile(Records, Dir + "clip.avi"), "");
  std::filesystem::permissions(Records, std::filesystem::perms::owner_all);
  EXPECT_NE(qv::os::NoteRunFile(Records, Dir + "clip.avi"), "");
  EXPECT_EQ(qv::os::NoteRunFile(Records, Dir + "missing.avi"), "");
  std::filesystem::create_symlink(Dir + "clip.avi", Dir + "link.avi");
  EXPECT_EQ(qv::os::NoteRunFile(Records, Dir + "link.avi"), "") << "a link is no file of the run's";
}
