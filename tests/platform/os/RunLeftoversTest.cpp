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
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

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
// goes once the volume is back, found by name (a file known by its size, time and bytes), also where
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

// On a volume that numbers its entries afresh at each mount (FAT) a name says little: another
// card of the same label, or the user's own entry made at the name since, stands there as well.
// Only what the run left goes: its file with the bytes it wrote, its empty folder as it made it
// (or as the run's own file was taken out of it). Records written before that was kept act on
// nothing there.
TEST_F(RunLeftoversTest, OnAVolumeThatNumbersItsEntriesAfreshOnlyWhatTheRunLeftGoes)
{
  const std::string Records = Dir + "records";
  qvtest::TScratchVolume Card;
  std::string Why;
  if (!Card.Mount(qvtest::TScratchVolume::Fat, Dir, "", Why)) GTEST_SKIP() << Why;
  const std::string Top = Card.Path() + "/";
  // The time of an entry made an hour ago (the run made its folders long before it was killed).
  // (Both times given: the driver leaves a time that is to stay as it is unchanged.)
  auto MadeAnHourAgo = [](const std::string& Path) {
    const timespec Times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    return utimensat(AT_FDCWD, Path.c_str(), Times, 0) == 0;
  };
  // Rewrites the records as a run wrote them before the bytes and times were kept: a file's
  // record without its digest, a folder's without its times (and, with Word false, without the
  // word for such a volume).
  auto AsOlderRecords = [&](const std::string& Prefix, bool Word) {
    for (const auto& E : std::filesystem::directory_iterator(Records)) {
      std::string Text = ReadBytes(E.path());
      std::size_t From = 0;
      for (int I = 0; I < 3; ++I) From = Text.find('\n', From) + 1;
      const std::size_t End = Text.find('\n', From);
      if (Text.substr(End + 1).rfind(Top + Prefix, 0) != 0) continue;
      std::istringstream Kind(Text.substr(From, End - From));
      std::vector<std::string> Words{std::istream_iterator<std::string>(Kind), {}};
      ASSERT_EQ(Words.back(), "byname");
      Words.pop_back();
      Words.resize(Words[0] == "file" ? 6 : 4);
      if (Word) Words.push_back("byname");
      std::string Line;
      for (const std::string& W : Words) Line += (Line.empty() ? "" : " ") + W;
      std::ofstream(E.path(), std::ios::trunc) << Text.replace(From, End - From, Line);
    }
  };
  struct TCase {
    const char* Name;
    const char* Folder;                 // made by the run and recorded as made ("" for none)
    const char* File;                   // written by the run and recorded ("" for none)
    std::function<void(const std::string& Here)> Since;  // what happened since the run ended
    std::vector<const char*> Gone, Stay;
  };
  const std::vector<TCase> Cases = {
      {"the run's own empty folder", "Inbetween File", "", nullptr, {"Inbetween File"}, {}},
      {"the run's own file", "", "clip.avi", nullptr, {"clip.avi"}, {}},
      {"the run's own folder with its own file in it", "Inbetween File", "Inbetween File/clip.avi", nullptr,
       {"Inbetween File/clip.avi", "Inbetween File"}, {}},
      {"a user's empty folder made at the name", "Inbetween File", "",
       [](const std::string& Here) {
         std::filesystem::remove(Here + "Inbetween File");
         std::filesystem::create_directory(Here + "Inbetween File");
       },
       {}, {"Inbetween File"}},
      {"a user's file at the name, of the same size and time, with other bytes", "", "clip.avi",
       [](const std::string& Here) {
         struct stat Run {};
         ASSERT_EQ(stat((Here + "clip.avi").c_str(), &Run), 0);
         std::filesystem::remove(Here + "clip.avi");
         std::ofstream(Here + "clip.avi") << "the user's own video!";
         const timespec Times[2] = {Run.st_atim, {Run.st_mtim.tv_sec + 1, 0}};
         ASSERT_EQ(utimensat(AT_FDCWD, (Here + "clip.avi").c_str(), Times, 0), 0);
       },
       {}, {"clip.avi"}},
      {"the run's folder renamed and a new empty one made at its name", "Inbetween File", "",
       [](const std::string& Here) {
         std::filesystem::rename(Here + "Inbetween File", Here + "Renamed");
         std::filesystem::create_directory(Here + "Inbetween File");
       },
       {}, {"Inbetween File", "Renamed"}},
      {"older records of the run's own file and empty folder", "Inbetween File", "clip.avi", nullptr, {},
       {"Inbetween File", "clip.avi"}},
      {"older records without the word for such a volume", "Inbetween File", "clip.avi", nullptr, {},
       {"Inbetween File", "clip.avi"}},
  };
  for (std::size_t I = 0; I < Cases.size(); ++I) {
    const TCase& C = Cases[I];
    const std::string Here = Top + "case" + std::to_string(I) + "/";
    std::filesystem::create_directories(Here);
    InARunThatEnds([&] {
      if (*C.Folder) {
        std::filesystem::create_directory(Here + C.Folder);
        if (!MadeAnHourAgo(Here + C.Folder) || qv::os::NoteRunFolder(Records, Here + C.Folder, true).empty()) _exit(1);
      }
      if (*C.File) {
        std::ofstream(Here + C.File) << "intermediate pictures";
        if (qv::os::NoteRunFile(Records, Here + C.File).empty()) _exit(1);
      }
    });
  }
  ASSERT_EQ(RecordNames().size(), 11u);
  AsOlderRecords("case6/", true);
  AsOlderRecords("case7/", false);
  ASSERT_TRUE(Card.Unmount());
  ASSERT_TRUE(Card.Remount());
  for (std::size_t I = 0; I < Cases.size(); ++I)
    if (Cases[I].Since) Cases[I].Since(Top + "case" + std::to_string(I) + "/");

  qv::os::SweepRunLeftovers(Records);
  for (std::size_t I = 0; I < Cases.size(); ++I) {
    const TCase& C = Cases[I];
    SCOPED_TRACE(C.Name);
    const std::string Here = Top + "case" + std::to_string(I) + "/";
    for (const char* Entry : C.Gone) EXPECT_FALSE(std::filesystem::exists(Here + Entry)) << Entry << " stays";
    for (const char* Entry : C.Stay) EXPECT_TRUE(std::filesystem::exists(Here + Entry)) << Entry << " went";
  }
  EXPECT_EQ(ReadBytes(Top + "case4/clip.avi"), "the user's own video!");
  EXPECT_TRUE(RecordNames().empty());
}
