/*
 * Tests two questions about files: whether two names reach one file on disk, and whether a process
 * other than this one holds a file open for writing. The first test resolves names through a
 * folder symlink, dot-dot segments and a hard link. The second starts writer and reader processes
 * before and after a TFileUseSnapshot is taken over a list of names. It then expects the snapshot
 * and FileUsedByOtherProcess to give the same answer for every file.
 */
#include "platform/os/FileUse.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/FileWriterProcess.h"
#include "tests/support/TempDirTest.h"

namespace {

class TSameFileOnDiskTest : public TTempDirTest {};

TEST_F(TSameFileOnDiskTest, NamesOfOneFileAreTheSameFile)
{
  std::filesystem::create_directories(Dir + "media/sub");
  std::ofstream(Dir + "media/Clip.avi") << "source";
  std::ofstream(Dir + "media/Other.avi") << "source";
  std::filesystem::create_directory_symlink(Dir + "media", Dir + "linked");
  std::filesystem::create_hard_link(Dir + "media/Clip.avi", Dir + "hard.avi");
  // Equal content is not enough, and a missing name never matches an existing one; yet two names
  // of one not-yet-written file count as the same once the link and the dot-dot are resolved. A
  // name differing only in case is another, missing file here.
  struct {
    const char* Name;
    std::string A, B;
    bool Same;
  } Cases[] = {
      {"one_path", Dir + "media/Clip.avi", Dir + "media/Clip.avi", true},
      {"through_a_linked_folder", Dir + "linked/Clip.avi", Dir + "media/Clip.avi", true},
      {"with_dot_dot", Dir + "media/sub/../Clip.avi", Dir + "media/Clip.avi", true},
      {"hard_link", Dir + "hard.avi", Dir + "media/Clip.avi", true},
      {"not_yet_written_through_a_link", Dir + "linked/New.avi", Dir + "media/sub/../New.avi", true},
      {"another_file_of_equal_content", Dir + "media/Other.avi", Dir + "media/Clip.avi", false},
      {"other_case", Dir + "media/clip.avi", Dir + "media/Clip.avi", false},
      {"a_missing_and_an_existing_file", Dir + "media/Clip.avi.new", Dir + "media/Clip.avi", false},
      {"empty", "", Dir + "media/Clip.avi", false},
  };
  for (const auto& C : Cases) EXPECT_EQ(SameFileOnDisk(C.A, C.B), C.Same) << C.Name;
}

}  // namespace

namespace {

class TFileUseSnapshotTest : public TTempDirTest {};

// The snapshot answers as a sweep of its own would: at once for the files noted unchanged, and
// afresh for a file that changed since or was not noted.
TEST_F(TFileUseSnapshotTest, AnswersAsAFreshLookWouldForWritersBeforeAndAfter)
{
  for (const char* F : {"free.avi", "read.avi", "before.avi", "after.avi", "unnoted.avi", "own.avi"})
    WriteBytes(Dir + F, "data");
  TFileWriterProcess Before(Dir + "before.avi");
  ASSERT_TRUE(Before.Started());
  // A process holding read.avi only for reading does not count as a use, as the cases below
  // expect.
  TFileWriterProcess Reader(Dir + "read.avi", TFileHold::Reads);
  ASSERT_TRUE(Reader.Started());
  // Our own descriptor, kept from the writers started below (they would hold it too).
  const int Own = open((Dir + "own.avi").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(Own, 0);
  std::vector<String> Noted;
  for (const char* F : {"free.avi", "read.avi", "before.avi", "after.avi", "own.avi", "gone.avi"})
    Noted.push_back(Dir + F);
  // The snapshot is taken here, so before.avi is already held by a writer while after.avi is
  // opened only later; gone.avi was never written and is noted anyway.
  const TFileUseSnapshot Snapshot(Noted);
  TFileWriterProcess After(Dir + "after.avi", TFileHold::Appends);
  ASSERT_TRUE(After.Started());
  // unnoted.avi is not in the snapshot's list, so the snapshot has to look at it afresh.
  TFileWriterProcess Unnoted(Dir + "unnoted.avi");
  ASSERT_TRUE(Unnoted.Started());
  struct {
    const char* Name;
    bool InUse;
  } Cases[] = {
      {"free.avi", false}, {"read.avi", false},   {"before.avi", true}, {"after.avi", true},
      {"own.avi", false},  {"unnoted.avi", true}, {"gone.avi", false},
  };
  for (const auto& C : Cases) {
    // own.avi is held for writing by this test's own process, which is not another process, so
    // both answers are false.
    EXPECT_EQ(Snapshot.UsedByOtherProcess(Dir + C.Name), C.InUse) << C.Name;
    EXPECT_EQ(FileUsedByOtherProcess(Dir + C.Name), C.InUse) << C.Name;
  }
  // Own stays open until every case has been asked, so own.avi is held while it is checked.
  close(Own);
}

}  // namespace
