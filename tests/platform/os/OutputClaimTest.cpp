// The claim of an output name (platform/os/OutputClaim.h): whose private folder it is on volumes
// that keep modes and on those that keep none (a card or disk of FAT or NTFS, a share), that
// it always takes away what it made, and that the sweep of a killed run's folders removes only
// folders the program made, never what another user dressed up as one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/OutputClaim.h"
#include "tests/support/ScratchVolume.h"
#include "tests/support/TempDirTest.h"

namespace fs = std::filesystem;
using qv::os::TOutputClaim;
using qv::os::TPrivateFolderVerdict;

namespace {

class OutputClaimTest : public TTempDirTest {
protected:
  void SetUp() override
  {
    TTempDirTest::SetUp();
    // The records of the claims go to a runtime folder of the test's own.
    const char* Old = std::getenv("XDG_RUNTIME_DIR");
    HadRuntime = Old != nullptr;
    if (Old) OldRuntime = Old;
    fs::create_directories(Dir + "runtime");
    ASSERT_EQ(chmod((Dir + "runtime").c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", (Dir + "runtime").c_str(), 1);
  }
  void TearDown() override
  {
    if (HadRuntime)
      setenv("XDG_RUNTIME_DIR", OldRuntime.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    TTempDirTest::TearDown();
  }
  // The private folders in Folder.
  static std::vector<std::string> PrivateFolders(const std::string& Folder)
  {
    std::vector<std::string> Names;
    for (const auto& E : fs::directory_iterator(Folder))
      if (E.path().filename().string().rfind(qv::os::OutputClaimPrefix, 0) == 0) Names.push_back(E.path().filename());
    return Names;
  }
  std::size_t Records() const
  {
    const std::string Records = Dir + "runtime/quelvo3/claims";
    return fs::exists(Records) ? static_cast<std::size_t>(std::distance(fs::directory_iterator(Records), fs::directory_iterator())) : 0;
  }
  // A claim of Target made by a process that then ends without tidying up (a killed run); the
  // tool had written Bytes. The process's id.
  static pid_t LeaveClaim(const std::string& Target, const std::string& Bytes)
  {
    const pid_t Child = fork();
    if (Child == 0) {
      TOutputClaim* Claim = new TOutputClaim;  // never destroyed: the run is killed
      if (!Claim->Begin(Target)) _exit(1);
      const int Fd = open(Claim->WritePath().c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      _exit(Fd >= 0 && write(Fd, Bytes.data(), Bytes.size()) == static_cast<ssize_t>(Bytes.size()) ? 0 : 2);
    }
    int Status = 0;
    waitpid(Child, &Status, 0);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    return Child;
  }
  static void WriteThrough(const TOutputClaim& Claim, const std::string& Bytes)
  {
    const int Fd = open(Claim.WritePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(Fd, 0) << Claim.WritePath();
    ASSERT_EQ(write(Fd, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
    close(Fd);
  }

  bool HadRuntime = false;
  std::string OldRuntime;
};

struct stat Status(mode_t Type, mode_t Mode, uid_t Owner)
{
  struct stat St {};
  St.st_mode = Type | Mode;
  St.st_uid = Owner;
  return St;
}

}  // namespace

// What the folder a claim made, and the mark made in it, show on each kind of volume: the
// modes and owners are those the volume's mount gives (faked here, as most of these volumes
// cannot be mounted in a test).
TEST(OutputClaimVerdict, AFolderIsOursByItsOwnerAndModesOrByAVolumeThatKeepsNone)
{
  const struct {
    const char* Name;
    struct stat Folder, Mark;
    TPrivateFolderVerdict Verdict;
  } Cases[] = {
      {"a disk that keeps modes", Status(S_IFDIR, 0700, 1000), Status(S_IFREG, 0600, 1000), TPrivateFolderVerdict::Private},
      {"ntfs-3g with its defaults", Status(S_IFDIR, 0777, 0), Status(S_IFREG, 0777, 0), TPrivateFolderVerdict::ModelessVolume},
      {"vfat or exFAT, dmask and fmask 022", Status(S_IFDIR, 0755, 1000), Status(S_IFREG, 0644, 1000),
       TPrivateFolderVerdict::ModelessVolume},
      {"vfat with a private umask", Status(S_IFDIR, 0700, 1000), Status(S_IFREG, 0700, 1000), TPrivateFolderVerdict::Private},
      {"CIFS, dir_mode 0755 and file_mode 0644", Status(S_IFDIR, 0755, 1000), Status(S_IFREG, 0644, 1000),
       TPrivateFolderVerdict::ModelessVolume},
      {"NFS with root squashed to nobody", Status(S_IFDIR, 0700, 65534), Status(S_IFREG, 0600, 65534),
       TPrivateFolderVerdict::Private},
      {"another user's folder at the name", Status(S_IFDIR, 0777, 1001), Status(S_IFREG, 0600, 1000), TPrivateFolderVerdict::NotOurs},
      {"another user's private folder at the name", Status(S_IFDIR, 0700, 1001), Status(S_IFREG, 0600, 1000),
       TPrivateFolderVerdict::NotOurs},
      {"a folder of ours still open to others on a disk that keeps modes", Status(S_IFDIR, 0777, 1000),
       Status(S_IFREG, 0600, 1000), TPrivateFolderVerdict::NotOurs},
      {"another user's folder on a volume of one owner", Status(S_IFDIR, 0777, 1001), Status(S_IFREG, 0777, 1000),
       TPrivateFolderVerdict::NotOurs},
      {"no folder", Status(S_IFREG, 0700, 1000), Status(S_IFREG, 0600, 1000), TPrivateFolderVerdict::NotOurs},
      {"a mark that is no file", Status(S_IFDIR, 0700, 1000), Status(S_IFIFO, 0600, 1000), TPrivateFolderVerdict::NotOurs},
  };
  for (const auto& C : Cases) EXPECT_EQ(qv::os::JudgePrivateFolder(C.Folder, C.Mark), C.Verdict) << C.Name;
}

// Output onto a volume that keeps no modes (NTFS through ntfs-3g shows every folder 0777) or no
// hard links (FAT): the claim is made, the file comes to its name (also over a file of ours of
// the job's earlier pass), a killed run's folder is swept, and nothing of the claims is left.
TEST_F(OutputClaimTest, OutputOntoACardOrDiskOfFatOrNtfs)
{
  int Mounted = 0;
  std::string Missing;
  for (const auto Kind : {qvtest::TScratchVolume::Ntfs, qvtest::TScratchVolume::Fat}) {
    SCOPED_TRACE(qvtest::TScratchVolume::KindName(Kind));
    qvtest::TScratchVolume Volume;
    std::string Why;
    if (!Volume.Mount(Kind, Dir, "", Why)) {
      Missing += " " + Why + ";";
      continue;
    }
    ++Mounted;
    const std::string Top = Volume.Path(), Target = Top + "/clip.avi";
    TOutputClaim Claim;
    ASSERT_TRUE(Claim.Begin(Target, &Why)) << Why;
    WriteThrough(Claim, "first pass");
    EXPECT_TRUE(Claim.Finish(&Why)) << Why;
    EXPECT_EQ(ReadBytes(Target), "first pass");
    ASSERT_TRUE(Claim.Begin(Target, &Why)) << Why;
    WriteThrough(Claim, "second pass");
    EXPECT_TRUE(Claim.Finish(&Why)) << Why;
    EXPECT_EQ(ReadBytes(Target), "second pass");
    ASSERT_TRUE(Claim.Begin(Top + "/abandoned.avi", &Why)) << Why;
    WriteThrough(Claim, "half");
    Claim.Abandon();
    EXPECT_FALSE(fs::exists(Top + "/abandoned.avi"));
    LeaveClaim(Top + "/killed.avi", "half a file");
    EXPECT_EQ(PrivateFolders(Top).size(), 1u);
    qv::os::SweepOutputClaims(Top);
    EXPECT_TRUE(PrivateFolders(Top).empty()) << PrivateFolders(Top).front();
    EXPECT_EQ(Records(), 0u);
  }
  if (Mounted == 0) GTEST_SKIP() << "no volume without modes could be mounted:" << Missing;
  if (!Missing.empty()) std::cout << "not tried:" << Missing << "\n";
}

// Every way a claim ends takes its private folder and its record away; a failed Begin leaves
// nothing either.
TEST_F(OutputClaimTest, WhatAClaimMadeGoesWhateverItsEnd)
{
  const std::string Out = Dir + "out";
  fs::create_directories(Out);
  ASSERT_EQ(chmod(Out.c_str(), 0777), 0);
  std::string Why;
  {
    TOutputClaim Claim;
    ASSERT_TRUE(Claim.Begin(Out + "/a.avi", &Why)) << Why;
    EXPECT_EQ(PrivateFolders(Out).size(), 1u);
    EXPECT_EQ(Records(), 1u);
    EXPECT_EQ(fs::status(Out + "/" + PrivateFolders(Out).front()).permissions(), fs::perms::owner_all);
    WriteThrough(Claim, "written");
    EXPECT_TRUE(Claim.Finish(&Why)) << Why;
    EXPECT_EQ(ReadBytes(Out + "/a.avi"), "written");
  }
  {
    TOutputClaim Claim;
    ASSERT_TRUE(Claim.Begin(Out + "/b.avi", &Why)) << Why;
    WriteThrough(Claim, "written");
  }  // destroyed unfinished
  EXPECT_FALSE(fs::exists(Out + "/b.avi"));
  {
    TOutputClaim Claim;
    EXPECT_FALSE(Claim.Begin(Out + "/" + qv::os::OutputClaimMarkName, &Why));
    EXPECT_NE(Why.find("keeps for itself"), std::string::npos) << Why;
    EXPECT_FALSE(Claim.Begin(Dir + "missing/c.avi", &Why));
  }
  EXPECT_TRUE(PrivateFolders(Out).empty());
  EXPECT_EQ(Records(), 0u);
}

// Only folders that a claim of this user made are swept, and only the files directly inside
// them: another user cannot aim the sweep at a folder of the victim's by naming it like one, nor
// forge a mark; a subfolder is never entered.
TEST_F(OutputClaimTest, TheSweepTakesOnlyWhatAClaimMade)
{
  const std::string Out = Dir + "shared/";
  fs::create_directories(Out);
  ASSERT_EQ(chmod(Out.c_str(), 0777), 0);
  // A process that has ended, for the names of folders that are not a claim's.
  const pid_t Dead = fork();
  if (Dead == 0) _exit(0);
  waitpid(Dead, nullptr, 0);
  const std::string Prefix = std::string(qv::os::OutputClaimPrefix) + std::to_string(Dead) + "-";
  auto VictimFolder = [&](const std::string& Name) {
    fs::create_directories(Out + Name + "/sub");
    WriteBytes(Out + Name + "/letter.txt", "the victim's");
    WriteBytes(Out + Name + "/sub/deep.txt", "the victim's");
    chmod((Out + Name).c_str(), 0700);
  };
  // A folder of the victim's renamed to a claim's name.
  VictimFolder(Prefix + "aaaaaa");
  // One with a mark whose token was never recorded.
  VictimFolder(Prefix + "bbbbbb");
  WriteBytes(Out + Prefix + "bbbbbb/" + qv::os::OutputClaimMarkName, "0123456789abcdef0123456789abcdef");
  // One with a copy of the mark of a real claim left in another folder (its record names that
  // folder, not this one).
  const pid_t Killed = LeaveClaim(Dir + "elsewhere.avi", "half");
  std::string Mark;
  for (const std::string& Name : PrivateFolders(Dir)) Mark = ReadBytes(Dir + Name + "/" + qv::os::OutputClaimMarkName);
  ASSERT_EQ(Mark.size(), 32u);
  VictimFolder(Prefix + "cccccc");
  WriteBytes(Out + Prefix + "cccccc/" + qv::os::OutputClaimMarkName, Mark);
  // A link to a claim's folder left in another folder, under that folder's own name.
  const std::string Left = PrivateFolders(Dir).front();
  ASSERT_EQ(Left.rfind(std::string(qv::os::OutputClaimPrefix) + std::to_string(Killed) + "-", 0), 0u);
  fs::create_directory_symlink(Dir + Left, Out + Left);
  // A real claim left by a killed run, into which a subfolder was put.
  const pid_t Other = LeaveClaim(Out + "clip.avi", "half a clip");
  std::string Real;
  for (const std::string& Name : PrivateFolders(Out))
    if (Name.rfind(std::string(qv::os::OutputClaimPrefix) + std::to_string(Other) + "-", 0) == 0) Real = Name;
  ASSERT_FALSE(Real.empty());
  const std::string WithSub = Out + Real;
  fs::create_directories(WithSub + "/sub");
  WriteBytes(WithSub + "/sub/deep.txt", "not the tool's");

  qv::os::SweepOutputClaims(Out);

  for (const char* Name : {"aaaaaa", "bbbbbb", "cccccc"}) {
    SCOPED_TRACE(Name);
    EXPECT_EQ(ReadBytes(Out + Prefix + Name + "/letter.txt"), "the victim's");
    EXPECT_EQ(ReadBytes(Out + Prefix + Name + "/sub/deep.txt"), "the victim's");
  }
  EXPECT_TRUE(fs::exists(Dir + Left + "/elsewhere.avi")) << "swept through a link";
  EXPECT_FALSE(fs::exists(WithSub + "/clip.avi")) << "the tool's file of a killed run stays";
  EXPECT_EQ(ReadBytes(WithSub + "/sub/deep.txt"), "not the tool's");

  // The left claim itself goes with the next sweep of its folder.
  qv::os::SweepOutputClaims(Dir);
  EXPECT_TRUE(PrivateFolders(Dir).empty());
}

// A claim's folder whose process still runs is never swept.
TEST_F(OutputClaimTest, TheFolderOfARunningClaimStays)
{
  TOutputClaim Claim;
  std::string Why;
  ASSERT_TRUE(Claim.Begin(Dir + "clip.avi", &Why)) << Why;
  WriteThrough(Claim, "being written");
  qv::os::SweepOutputClaims(Dir);
  ASSERT_EQ(PrivateFolders(Dir).size(), 1u);
  EXPECT_TRUE(Claim.Finish(&Why)) << Why;
  EXPECT_EQ(ReadBytes(Dir + "clip.avi"), "being written");
}

// On a volume that keeps no modes another user may remove the held file's name in the private
// folder and put a link to their victim there, and do so again each time a regular file stands
// at the name (here a watcher of the folder does, as fast as the system tells it of a new
// entry). The claim then never ends in success with nothing placed: either the held bytes reach
// the name whole, or Finish fails with the reason; the victim is never written.
TEST_F(OutputClaimTest, ANameTakenAgainAndAgainEndsInAFailureNotASuccess)
{
  const std::string Out = Dir + "out", Target = Out + "/clip.avi", Victim = Dir + "victim.txt";
  fs::create_directories(Out);
  WriteBytes(Victim, "victim");
  TOutputClaim Claim;
  std::string Why;
  ASSERT_TRUE(Claim.Begin(Target, &Why)) << Why;
  ASSERT_TRUE(Claim.HoldFile(&Why)) << Why;
  // Enough bytes that writing them anew takes a while.
  const std::string Bytes(32 << 20, 'x');
  {
    const int Fd = open(Claim.HeldFilePath().c_str(), O_WRONLY);
    ASSERT_GE(Fd, 0);
    ASSERT_EQ(write(Fd, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
    close(Fd);
  }
  ASSERT_EQ(PrivateFolders(Out).size(), 1u);
  const std::string Private = Out + "/" + PrivateFolders(Out).front(), Name = Private + "/clip.avi";
  auto Plant = [&] {
    struct stat St {};
    if (lstat(Name.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return false;
    unlink(Name.c_str());
    return symlink(Victim.c_str(), Name.c_str()) == 0;
  };
  const int Watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(Watch, 0);
  ASSERT_GE(inotify_add_watch(Watch, Private.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  ASSERT_TRUE(Plant());
  std::atomic<bool> Stop {false};
  std::atomic<int> PlantedAgain {0};
  std::thread Planter([&] {
    while (!Stop) {
      pollfd P {Watch, POLLIN, 0};
      if (poll(&P, 1, 20) <= 0) continue;
      char Events[4096];
      while (read(Watch, Events, sizeof Events) > 0) {
      }
      if (Plant()) ++PlantedAgain;
    }
  });
  const bool Finished = Claim.Finish(&Why);
  Stop = true;
  Planter.join();
  close(Watch);
  EXPECT_EQ(ReadBytes(Victim), "victim");
  if (PlantedAgain > 0) {
    EXPECT_FALSE(Finished) << "the output was taken again, yet the claim ended in success";
    EXPECT_NE(Why.find("\"" + Target + "\""), std::string::npos) << Why;
  } else {
    std::cout << "the file written anew was not taken again in time: it was placed\n";
    EXPECT_TRUE(Finished) << Why;
    EXPECT_EQ(ReadBytes(Target).size(), Bytes.size());
  }
  EXPECT_TRUE(PrivateFolders(Out).empty());
}
