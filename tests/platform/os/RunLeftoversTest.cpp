// What a killed run left in the user's folders goes in a later run, known by the run's records:
// only the very file or folder that run recorded, never one that came to stand at its name or
// changed since, and nothing of a run that goes on.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "platform/os/RunLeftovers.h"
#include "tests/support/ScratchVolume.h"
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

// A record whose folder cannot be reached now (a card not inserted, its folder away) waits for a
// run that reaches it, which removes the ended run's file then; a record far older goes.
TEST_F(RunLeftoversTest, ARecordWaitsWhileItsFolderCannotBeReached)
{
  const std::string Records = Dir + "records";
  const struct {
    const char* Name;
    int DaysOld;
    bool Waits;
  } Cases[] = {{"fresh", 0, true}, {"seven weeks old", 49, true}, {"nine weeks old", 63, false}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Card = Dir + "card-" + std::to_string(C.DaysOld), Away = Dir + "away";
    const std::string Out = Card + "/Videos/";
    std::filesystem::create_directories(Out + "Inbetween File");
    std::ofstream(Out + "Inbetween File/clip.avi") << "intermediate pictures";
    InARunThatEnds([&] {
      if (qv::os::NoteRunFolder(Records, Out + "Inbetween File", true).empty()) _exit(1);
      if (qv::os::NoteRunFile(Records, Out + "Inbetween File/clip.avi").empty()) _exit(1);
    });
    ASSERT_EQ(RecordNames().size(), 2u);
    const auto Written = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * C.DaysOld);
    for (const std::string& Name : RecordNames()) std::filesystem::last_write_time(Records + "/" + Name, Written);
    std::filesystem::rename(Card, Away);
    qv::os::SweepRunLeftovers(Records);
    EXPECT_EQ(RecordNames().size(), C.Waits ? 2u : 0u);
    std::filesystem::rename(Away, Card);
    qv::os::SweepRunLeftovers(Records);
    EXPECT_EQ(std::filesystem::exists(Out + "Inbetween File/clip.avi"), !C.Waits);
    EXPECT_EQ(std::filesystem::exists(Out + "Inbetween File"), !C.Waits);
    EXPECT_TRUE(RecordNames().empty());
  }
}

// On a volume that numbers its entries afresh at each mount (FAT), what an ended run left there
// goes once the volume is back, known by name (a file also by its size and time), also where
// the volume's mount point stood empty meanwhile; a file replaced or touched since stays. Records written
// before they told such a volume apart are read alike.
TEST_F(RunLeftoversTest, OnAVolumeThatNumbersItsEntriesAfreshTheRecordedNamesGoWhenItIsBack)
{
  for (const bool Older : {false, true}) {
    SCOPED_TRACE(Older ? "older records" : "records");
    const std::string Here = Dir + (Older ? "older/" : "new/"), Records = Here + "records";
    std::filesystem::create_directories(Here);
    qvtest::TScratchVolume Card;
    std::string Why;
    if (!Card.Mount(qvtest::TScratchVolume::Fat, Here, "", Why)) GTEST_SKIP() << Why;
    const std::string Top = Card.Path() + "/";
    auto Names = [&] {
      std::set<std::string> Found;
      for (const auto& E : std::filesystem::directory_iterator(Records)) Found.insert(E.path().filename());
      return Found;
    };
    // Made in this order, numbered in this order; looked up in another order after the remount.
    std::filesystem::create_directories(Top + "Inbetween File");
    for (const char* F : {"Inbetween File/clip.avi", "Inbetween File/replaced.avi", "Inbetween File/touched.avi", "clip.avi"})
      std::ofstream(Top + F) << "intermediate pictures";
    std::filesystem::create_directories(Top + "Other/More");
    InARunThatEnds([&] {
      if (qv::os::NoteRunFolder(Records, Top + "Inbetween File", true).empty()) _exit(1);
      for (const char* F : {"Inbetween File/clip.avi", "Inbetween File/replaced.avi", "Inbetween File/touched.avi", "clip.avi"})
        if (qv::os::NoteRunFile(Records, Top + F).empty()) _exit(1);
    });
    ASSERT_EQ(Names().size(), 5u);
    if (Older)
      for (const std::string& Name : Names()) {
        std::string Text = ReadBytes(Records + "/" + Name);
        const std::size_t Word = Text.find(" byname\n");
        ASSERT_NE(Word, std::string::npos) << Text;
        std::ofstream(Records + "/" + Name, std::ios::trunc) << Text.erase(Word, 7);
      }
    struct stat Before {};
    ASSERT_EQ(stat((Top + "Inbetween File/clip.avi").c_str(), &Before), 0);

    ASSERT_TRUE(Card.Unmount());
    // Its mount point stands empty: nothing is done, every record waits.
    qv::os::SweepRunLeftovers(Records);
    EXPECT_EQ(Names().size(), 5u);

    ASSERT_TRUE(Card.Remount());
    for (const char* F : {"Other/More", "Other", "clip.avi", "Inbetween File/touched.avi"})
      ASSERT_TRUE(std::filesystem::exists(Top + F));
    struct stat After {};
    ASSERT_EQ(stat((Top + "Inbetween File/clip.avi").c_str(), &After), 0);
    EXPECT_NE(Before.st_ino, After.st_ino) << "the volume kept its numbers: the names are not put to the test";
    // The volume takes no appending: a file replaced by another of its name, one given another time.
    std::filesystem::remove(Top + "Inbetween File/replaced.avi");
    std::ofstream(Top + "Inbetween File/replaced.avi") << "the user's own";
    // (Both times given: the driver leaves a time that is to stay as it is unchanged.)
    struct stat Touched {};
    ASSERT_EQ(stat((Top + "Inbetween File/touched.avi").c_str(), &Touched), 0);
    const timespec Times[2] = {Touched.st_atim, {Touched.st_mtim.tv_sec - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (Top + "Inbetween File/touched.avi").c_str(), Times, 0), 0);
    qv::os::SweepRunLeftovers(Records);
    EXPECT_FALSE(std::filesystem::exists(Top + "Inbetween File/clip.avi"));
    EXPECT_FALSE(std::filesystem::exists(Top + "clip.avi"));
    EXPECT_EQ(ReadBytes(Top + "Inbetween File/replaced.avi"), "the user's own");
    EXPECT_EQ(ReadBytes(Top + "Inbetween File/touched.avi"), "intermediate pictures");
    EXPECT_TRUE(std::filesystem::is_directory(Top + "Other/More"));
    EXPECT_TRUE(Names().empty());

    // Without the files that stayed the folder the run made goes too.
    std::filesystem::remove(Top + "Inbetween File/replaced.avi");
    std::filesystem::remove(Top + "Inbetween File/touched.avi");
    InARunThatEnds([&] {
      if (qv::os::NoteRunFolder(Records, Top + "Inbetween File", true).empty()) _exit(1);
    });
    ASSERT_TRUE(Card.Unmount());
    ASSERT_TRUE(Card.Remount());
    ASSERT_TRUE(std::filesystem::exists(Top + "Other"));
    qv::os::SweepRunLeftovers(Records);
    EXPECT_FALSE(std::filesystem::exists(Top + "Inbetween File"));
    EXPECT_TRUE(Names().empty());
  }
}
