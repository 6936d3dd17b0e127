// Outputs in a folder other users may write into: whatever stands at the output's name before
// the job (a file, a link that leads nowhere or to a file, a FIFO) takes the name, so the job
// writes a regular file under the next free name and nothing through the link; with the tool
// adapter, a link planted while the tool runs is not written through either, and the private
// folders of a tool run that did not end are gone after the job.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "JobListTestSupport.h"
#include "core/RunControl.h"
#include "core/RunReport.h"
#include "core/qv_convert.h"
#include "platform/os/OutputClaim.h"

using namespace jobtest;

namespace {

std::string ReadFile(const std::string& Path)
{
  std::ifstream In(Path);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

bool IsLink(const std::string& Path) { return std::filesystem::is_symlink(std::filesystem::symlink_status(Path)); }

// The private folders of tool runs in Folder.
int PrivateFolders(const std::string& Folder)
{
  int N = 0;
  std::error_code Ec;
  for (const auto& E : std::filesystem::directory_iterator(Folder, Ec))
    if (E.path().filename().string().rfind(".quelvo3-", 0) == 0) ++N;
  return N;
}

class TSharedOutputFolder : public TJobTest {
protected:
  void SetUp() override
  {
    TJobTest::SetUp();
    std::filesystem::create_directories(WorkFolder + "temp");
    std::filesystem::create_directories(OutFolder);
    ConversionOptions = TConversionOptions();
    ConversionOptions.NoCropping = true;
    ConversionOptions.OpenFolderWhenDone = false;
    RunHooks = TRunHooks();
    RunHooks.AddToHistory = [this](int R) { History.push_back(R); };
    InstallRunControl();
    ResetRunReport();
    BatchRunning = false;
    OldPath = getenv("PATH") ? getenv("PATH") : "";
  }
  void TearDown() override
  {
    unsetenv("QV_FAKETOOL_SCRIPT");
    setenv("PATH", OldPath.c_str(), 1);
    unsetenv("TMPDIR");
    RunHooks = TRunHooks();
    ConversionOptions = TConversionOptions();
    ResetRunReport();
    TJobTest::TearDown();
  }
  // The encoder names link the fake tool itself, or the tool adapter running the fake tool as
  // the system's mencoder.
  void Tools(bool ThroughAdapter)
  {
    const std::string Fake = std::string(QV_TEST_BIN_DIR) + "/qv_faketool";
    std::filesystem::create_symlink(ThroughAdapter ? std::string(QV_TOOL_ADAPTER) : Fake, WorkFolder + "mencoder.exe");
    if (!ThroughAdapter) return;
    std::filesystem::create_directories(Dir + "system");
    std::filesystem::create_symlink(Fake, Dir + "system/mencoder");
    setenv("PATH", (Dir + "system:" + OldPath).c_str(), 1);
    std::filesystem::create_directories(Dir + "tmp");
    setenv("TMPDIR", (Dir + "tmp").c_str(), 1);
  }
  void Script(const std::string& S) { setenv("QV_FAKETOOL_SCRIPT", S.c_str(), 1); }

  std::vector<int> History;
  std::string OldPath;
};

}  // namespace

TEST_F(TSharedOutputFolder, WhateverStandsAtTheNameTakesItAndNothingIsWrittenThroughIt)
{
  Tools(false);
  const std::string Target = Dir + "private/created.txt";  // in a folder that does not exist yet
  const std::string Precious = Dir + "precious.txt";
  enum TStands { Nothing, File, DanglingLink, LinkToFile, Fifo };
  const struct {
    const char* Name;
    TStands Stands;
  } Cases[] = {{"nothing", Nothing}, {"a_file", File}, {"a_dangling_link", DanglingLink},
               {"a_link_to_a_file", LinkToFile}, {"a_fifo", Fifo}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearGridRows(Form->dq);
    ClearGridRows(Form->StringGrid1);
    std::filesystem::remove_all(OutFolder);
    std::filesystem::remove_all(Dir + "private");
    std::filesystem::create_directories(OutFolder);
    std::ofstream(Precious) << "precious";
    History.clear();
    const std::string At = OutFolder + "Clip.avi";
    switch (C.Stands) {
      case Nothing: break;
      case File: std::ofstream(At) << "older file"; break;
      case DanglingLink: std::filesystem::create_symlink(Target, At); break;
      case LinkToFile: std::filesystem::create_symlink(Precious, At); break;
      case Fifo: ASSERT_EQ(mkfifo(At.c_str(), 0666), 0); break;
    }
    // The tool writes its file through whatever stands at the name it is given.
    Script("file $after:-o 5000");
    // The link's target folder exists: a write through the link would make the file.
    std::filesystem::create_directories(Dir + "private");
    AddDevice({});
    AddSource("Clip");
    GoClick();
    const std::string Name = C.Stands == Nothing ? "Clip" : "Clip(1)";
    EXPECT_EQ(Job(jcStatus, 1).rfind("Finished", 0), 0u) << Job(jcStatus, 1) << ": " << JobFailureReason(1);
    EXPECT_EQ(Job(jcOutName, 1), Name);
    EXPECT_EQ(Job(jcFileName, 1), Name + ".avi");
    const std::string Out = OutFolder + Name + ".avi";
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(Out)));
    EXPECT_EQ(std::filesystem::file_size(Out), 5000u);
    EXPECT_FALSE(std::filesystem::exists(Target)) << "the tool wrote through the dangling link";
    EXPECT_EQ(ReadFile(Precious), "precious");
    EXPECT_EQ(ReadFile(OutFolder + "playlist.m3u"), Out + "\r\n");
    EXPECT_EQ(History, std::vector<int>{1});
    if (C.Stands == DanglingLink || C.Stands == LinkToFile) {
      EXPECT_TRUE(IsLink(At));
    }
    if (C.Stands == Fifo) {
      EXPECT_TRUE(std::filesystem::is_fifo(At));
    }
    if (C.Stands == File) {
      EXPECT_EQ(ReadFile(At), "older file");
    }
  }
}

// The name was free when the job chose it; another user links it to their target while the
// tool runs. The adapter's tool wrote into its private folder: the link and its target stay as
// they are, the file is kept under the next free name, and the job fails saying where it is.
TEST_F(TSharedOutputFolder, ALinkPlantedWhileTheToolRunsIsNotWrittenThrough)
{
  Tools(true);
  const std::string Target = Dir + "private/raced.txt";
  std::filesystem::create_directories(Dir + "private");
  const std::string At = OutFolder + "Clip.avi";
  Script("symlink " + Target + " " + At + ";file $after:-o 5000");
  AddDevice({});
  AddSource("Clip");
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1).rfind("Failed", 0), 0u) << Job(jcStatus, 1);
  EXPECT_NE(JobFailureReason(1).find("is kept as \"" + OutFolder + "Clip(1).avi\""), std::string::npos) << JobFailureReason(1);
  EXPECT_FALSE(std::filesystem::exists(Target));
  EXPECT_TRUE(IsLink(At));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(OutFolder + "Clip(1).avi")));
  EXPECT_EQ(std::filesystem::file_size(OutFolder + "Clip(1).avi"), 5000u);
  EXPECT_TRUE(History.empty());
  EXPECT_EQ(PrivateFolders(OutFolder), 0);
}

// Another user swaps the device's subfolder for a link to a folder of theirs after the job
// checked it and before the tool opens its output. The job holds the folder it checked: the
// output and the playlist land in that very folder (under whatever name it has now), the
// playlist lists the output under the path the user knows, and nothing is written where the
// link leads. The tool started directly and through the tool adapter.
TEST_F(TSharedOutputFolder, ADeviceSubfolderSwappedAfterItsCheckIsNotFollowed)
{
  const std::string Elsewhere = Dir + "elsewhere/";
  for (const bool ThroughAdapter : {false, true}) {
    SCOPED_TRACE(ThroughAdapter ? "through the adapter" : "the tool itself");
    ClearGridRows(Form->dq);
    ClearGridRows(Form->StringGrid1);
    std::filesystem::remove(WorkFolder + "mencoder.exe");
    std::filesystem::remove_all(Dir + "system");
    std::filesystem::remove_all(OutFolder);
    std::filesystem::remove_all(Elsewhere);
    std::filesystem::create_directories(OutFolder);
    std::filesystem::create_directories(Elsewhere);
    std::ofstream(Elsewhere + "own.txt") << "theirs";
    History.clear();
    Tools(ThroughAdapter);
    const std::string First = OutFolder + "First", Real = OutFolder + "First.real";
    // Only the first job's tool swaps (the second finds "First.real" there and fails to).
    Script("swapdir " + Elsewhere + " " + First + ";file $after:-o 5000");
    for (const char* Name : {"First", "Second"}) {
      TDevice D;
      D.Name = Name;
      AddDevice(D);
    }
    AddSource("Clip");
    GoClick();
    ASSERT_EQ(JobRows(), 2);
    EXPECT_EQ(Job(jcDeviceTitle, 1), "First");
    EXPECT_EQ(Job(jcStatus, 1).rfind("Finished", 0), 0u) << Job(jcStatus, 1) << ": " << JobFailureReason(1);
    std::vector<std::string> There;
    for (const auto& E : std::filesystem::directory_iterator(Elsewhere)) There.push_back(E.path().filename());
    EXPECT_EQ(There, std::vector<std::string>{"own.txt"}) << "written where the link leads";
    EXPECT_EQ(ReadFile(Elsewhere + "own.txt"), "theirs");
    ASSERT_TRUE(IsLink(First));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(Real + "/Clip.avi")));
    EXPECT_EQ(ReadFile(Real + "/Clip.avi").size(), 5000u);
    EXPECT_EQ(ReadFile(Real + "/playlist.m3u"), First + "/Clip.avi\r\n");
    EXPECT_EQ(PrivateFolders(Real), 0);
  }
}

// The same for the folder of intermediate files beside the device folders: swapped for a link
// while the intermediate file is written, it is written and read in the folder that was checked,
// and nothing goes where the link leads.
TEST_F(TSharedOutputFolder, AnIntermediateFolderSwappedAfterItsCheckIsNotFollowed)
{
  const std::string Elsewhere = Dir + "elsewhere/";
  std::filesystem::create_directories(OutFolder);
  std::filesystem::create_directories(Elsewhere);
  std::ofstream(Elsewhere + "own.txt") << "theirs";
  const std::string Fake = std::string(QV_TEST_BIN_DIR) + "/qv_faketool";
  for (const char* Name : {"mencoder.exe", "ffmpeg.exe"}) std::filesystem::create_symlink(Fake, WorkFolder + Name);
  const std::string Folder = OutFolder + "Inbetween File", Real = Folder + ".real";
  std::ofstream(Dir + "scenario") << "[mencoder.exe]\nswapdir " << Elsewhere << " " << Folder
                                  << "\nfile $after:-o 5000\n[ffmpeg.exe]\nfile $last 6000\n";
  setenv("QV_FAKETOOL_SCENARIO", (Dir + "scenario").c_str(), 1);
  AddPreset("ff_plain", "ffmpeg", "-y -vcodec mpeg4 -b $vbrk", "avi");
  for (const char* Name : {"First", "Second"}) {
    TDevice D;
    D.Name = Name;
    D.Preset = "ff_plain";
    AddDevice(D);
  }
  AddSource("Clip", {{scAudioTracks, "128 English\r\n129 French"}});
  GoClick();
  unsetenv("QV_FAKETOOL_SCENARIO");
  ASSERT_EQ(JobRows(), 2);
  EXPECT_EQ(Job(jcStatus, 1).rfind("Finished", 0), 0u) << Job(jcStatus, 1) << ": " << JobFailureReason(1);
  std::vector<std::string> There;
  for (const auto& E : std::filesystem::directory_iterator(Elsewhere)) There.push_back(E.path().filename());
  EXPECT_EQ(There, std::vector<std::string>{"own.txt"}) << "written where the link leads";
  EXPECT_TRUE(IsLink(Folder));
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(Real)));
  EXPECT_EQ(ReadFile(OutFolder + "First/Clip.avi").size(), 6000u);
}

// A tool run killed before it could tidy up leaves its private folder; the job that did not
// finish takes it away with its files. A folder whose process still runs, or that no claim of
// this user made (another user's 0700 folder of the user's renamed to a private folder's name,
// one open to others), stays with all it holds.
TEST_F(TSharedOutputFolder, AJobThatDidNotFinishLeavesNoPrivateFolder)
{
  Tools(false);
  // A claim of a tool run killed after it had written part of its file.
  const pid_t Killed = fork();
  if (Killed == 0) {
    auto* Claim = new qv::os::TOutputClaim;  // never tidied up
    if (!Claim->Begin(OutFolder + "Clip.avi")) _exit(1);
    std::ofstream(Claim->WritePath()) << "half a file";
    _exit(0);
  }
  ASSERT_GT(Killed, 0);
  int Status = 0;
  waitpid(Killed, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  ASSERT_EQ(PrivateFolders(OutFolder), 1);
  const std::string Dead = std::to_string(Killed);
  const std::string Alive = OutFolder + ".quelvo3-" + std::to_string(getpid()) + "-ghijkl";
  std::filesystem::create_directories(Alive);
  ASSERT_EQ(chmod(Alive.c_str(), 0700), 0);
  const std::string Open = OutFolder + ".quelvo3-" + Dead + "-mnopqr";
  std::filesystem::create_directories(Open);
  ASSERT_EQ(chmod(Open.c_str(), 0777), 0);
  const std::string Renamed = OutFolder + ".quelvo3-" + Dead + "-aaaaaa";
  std::filesystem::create_directories(Renamed + "/letters");
  std::ofstream(Renamed + "/notes.txt") << "the user's own";
  std::ofstream(Renamed + "/letters/one.txt") << "the user's own";
  ASSERT_EQ(chmod(Renamed.c_str(), 0700), 0);
  Script("file $after:-o 3000;eprint Conversion failed;exit 1");
  AddDevice({});
  AddSource("Clip");
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1).rfind("Failed", 0), 0u) << Job(jcStatus, 1);
  EXPECT_EQ(PrivateFolders(OutFolder), 3) << "the killed run's folder stays";
  EXPECT_TRUE(std::filesystem::exists(Alive));
  EXPECT_TRUE(std::filesystem::exists(Open));
  EXPECT_EQ(ReadFile(Renamed + "/notes.txt"), "the user's own");
  EXPECT_EQ(ReadFile(Renamed + "/letters/one.txt"), "the user's own");
}
