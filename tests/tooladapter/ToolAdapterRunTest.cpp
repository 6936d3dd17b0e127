// The tool adapter as the program starts it, under an encoder's name in a work folder, running
// fake tools (tests/tools/qv_faketool under the system tools' names) by scenario: Ctrl+C, a
// failing consumer, a tool that writes nothing, the adapter killed, missing tools, and tools
// looked for on PATH but never in the work folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/RunControl.h"
#include "platform/os/Pipes.h"
#include "platform/os/Process.h"
#include "platform/os/Wait.h"
#include "tests/support/LiveProcesses.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/DistinctPictures.h"
#include "tests/support/GstMedia.h"
#include "tests/support/ManyPrograms.h"
#include "tests/support/MediaChecks.h"
#include "tests/support/TempDirTest.h"

namespace {

std::string FakeTool() { return std::string(QV_TEST_BIN_DIR) + "/qv_faketool"; }

long long NowMs()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool Alive(pid_t Pid) { return kill(Pid, 0) == 0; }

class ToolAdapterRun : public TTempDirTest {
protected:
  void SetUp() override
  {
    TTempDirTest::SetUp();
    Work = Dir + "work";
    Tools = Dir + "tools";
    std::filesystem::create_directories(Work);
    std::filesystem::create_directories(Tools);
    std::filesystem::create_directories(Dir + "tmp");
    for (const char* Name : {"mencoder.exe", "ffmpeg.exe", "tivo.exe"})
      std::filesystem::create_symlink(QV_TOOL_ADAPTER, Work + "/" + Name);
    for (const char* Name : {"mencoder", "ffmpeg", "sox"}) std::filesystem::create_symlink(FakeTool(), Tools + "/" + Name);
    Path = Tools;
  }
  void TearDown() override
  {
    if (Pid > 0) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
    if (OutFd >= 0) close(OutFd);
    TTempDirTest::TearDown();
  }

  void Scenario(const std::string& Text) { WriteBytes(Dir + "scenario", Text); }

  // Before the adapter starts, in its own process: SmallDisk (a folder) becomes a file system of
  // 2 MB of its own (the child ends with SkipCode where that cannot be mounted), and
  // PlantRunLinkTo is linked under the name "run-<pid>" in the temporary root.
  std::string SmallDisk, PlantRunLinkTo;
  static constexpr int SkipCode = 77;
  int Umask = -1;  // the adapter's umask, when not ours
  // When not -1: $TMPDIR becomes a read-only file system of its own (the child ends with SkipCode
  // where that cannot be had) in which the folder for the temporary folders belongs to that user.
  int ReadOnlyTmpTakenBy = -1;

  // Starts Work/Name with Args; output is read through Read.
  void Start(const std::string& Name, const std::vector<std::string>& Args)
  {
    int Fds[2];
    ASSERT_EQ(pipe2(Fds, O_CLOEXEC), 0);
    std::vector<std::string> Text = {Work + "/" + Name};
    Text.insert(Text.end(), Args.begin(), Args.end());
    std::vector<char*> Argv;
    for (std::string& A : Text) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    const std::string Env[] = {"PATH=" + Path, "QV_FAKETOOL_SCENARIO=" + Dir + "scenario",
                               "QV_FAKETOOL_LOG=" + Dir + "log", "TMPDIR=" + Dir + "tmp"};
    std::vector<char*> Envp;
    std::vector<std::string> EnvText(std::begin(Env), std::end(Env));
    for (std::string& E : EnvText) Envp.push_back(E.data());
    Envp.push_back(nullptr);
    Pid = fork();
    ASSERT_GE(Pid, 0);
    if (Pid == 0) {
      setpgid(0, 0);
      if (Umask >= 0) umask(static_cast<mode_t>(Umask));
      dup2(Fds[1], 1);
      dup2(Fds[1], 2);
      if (!SmallDisk.empty() &&
          (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
           mount("qvsmall", SmallDisk.c_str(), "tmpfs", 0, "size=2m") != 0)) {
        const std::string Why = "cannot mount a small file system here: " + std::string(strerror(errno)) + "\n";
        if (write(2, Why.data(), Why.size()) < 0) {
        }
        _exit(SkipCode);
      }
      if (ReadOnlyTmpTakenBy >= 0) {
        const std::string Tmp = Dir + "tmp", Root = Tmp + "/qv-tooladapter-" + std::to_string(getuid());
        const auto Owner = static_cast<uid_t>(ReadOnlyTmpTakenBy);
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("qvtmp", Tmp.c_str(), "tmpfs", 0, "size=1m") != 0 || mkdir(Root.c_str(), 0777) != 0 ||
            chown(Root.c_str(), Owner, Owner) != 0 || mount(nullptr, Tmp.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
          const std::string Why = "cannot make a read-only temporary folder here: " + std::string(strerror(errno)) + "\n";
          if (write(2, Why.data(), Why.size()) < 0) {
          }
          _exit(SkipCode);
        }
      }
      if (!PlantRunLinkTo.empty() &&
          symlink(PlantRunLinkTo.c_str(),
                  (Dir + "tmp/qv-tooladapter-" + std::to_string(getuid()) + "/run-" + std::to_string(getpid())).c_str()) != 0)
        _exit(126);
      execve(Argv[0], Argv.data(), Envp.data());
      _exit(126);
    }
    close(Fds[1]);
    OutFd = Fds[0];
  }
  // Reads output until Text shows or the adapter's output ends or Ms pass; true when it showed.
  bool ReadUntil(const std::string& Text, int Ms)
  {
    const long long End = NowMs() + Ms;
    while (Output.find(Text) == std::string::npos && NowMs() < End) {
      pollfd P = {OutFd, POLLIN, 0};
      if (poll(&P, 1, 50) <= 0) continue;
      char Buffer[4096];
      const ssize_t N = read(OutFd, Buffer, sizeof Buffer);
      if (N <= 0) break;
      Output.append(Buffer, static_cast<std::size_t>(N));
    }
    return Output.find(Text) != std::string::npos;
  }
  // The adapter's exit code, or -1 when it did not end within Ms.
  int Wait(int Ms)
  {
    ReadUntil("\x01never", Ms);
    const long long End = NowMs() + Ms;
    for (;;) {
      int Status = 0;
      if (waitpid(Pid, &Status, WNOHANG) == Pid) {
        Pid = -1;
        return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
      }
      if (NowMs() > End) return -1;
      usleep(20000);
    }
  }
  // The processes the fake tools logged ("run PID NAME").
  std::vector<pid_t> LoggedPids()
  {
    std::vector<pid_t> Pids;
    std::istringstream Lines(ReadBytes(Dir + "log"));
    for (std::string Line; std::getline(Lines, Line);)
      if (Line.rfind("run ", 0) == 0) Pids.push_back(static_cast<pid_t>(std::atol(Line.c_str() + 4)));
    return Pids;
  }

  std::string Work, Tools, Path, Output;
  pid_t Pid = -1;
  int OutFd = -1;
};

// An AAC line: mencoder writes into a pipe that ffmpeg reads.
std::vector<std::string> AacArgs(const std::string& Out)
{
  return {"/v/in.mkv", "-ovc", "lavc", "-oac", "faac", "-faacopts", "br=96", "-of", "lavf", "-lavfopts", "format=mp4", "-o", Out};
}

}  // namespace

TEST_F(ToolAdapterRun, CtrlCReachesTheHeadOnceAndTheRestDrains)
{
  // mencoder closes its file on the first Ctrl+C and dies on a second one.
  Scenario("[mencoder]\nsigint finish\nwritefd 10 100000\nprint Pos: 1.0s 25f (20%)\nstall\nprint closing\n"
           "sleep 1000\nexit 0\n[ffmpeg]\ndrainfd 10\nfile $last 4000\nexit 0\n");
  const std::string Out = Dir + "out \"1\".mp4";
  Start("mencoder.exe", AacArgs(Out));
  ASSERT_TRUE(ReadUntil("Pos:", 10000)) << Output;
  kill(Pid, SIGINT);
  ASSERT_TRUE(ReadUntil("closing", 10000)) << Output;
  kill(Pid, SIGINT);  // the program's second Ctrl+C while mencoder closes its file
  EXPECT_EQ(Wait(10000), 0) << Output;
  EXPECT_EQ(ReadBytes(Out).size(), 4000u);
  EXPECT_NE(ReadBytes(Dir + "log").find("drained 10 100000"), std::string::npos) << "ffmpeg read everything";
}

TEST_F(ToolAdapterRun, AConsumerFailingAtOnceStopsTheProducer)
{
  Scenario("[mencoder]\nwritefd 10 100000000\nexit 0\n[ffmpeg]\neprint pipe:10: Invalid data found\nexit 1\n");
  const long long Started = NowMs();
  Start("mencoder.exe", AacArgs(Dir + "out.mp4"));
  EXPECT_EQ(Wait(15000), 1) << Output;
  EXPECT_LT(NowMs() - Started, 15000);
  EXPECT_NE(Output.find("Invalid data found"), std::string::npos);
  for (pid_t P : LoggedPids()) EXPECT_FALSE(Alive(P)) << P;
}

TEST_F(ToolAdapterRun, ExitCodesAndMessages)
{
  const struct {
    const char* Name;
    const char* Scenario;
    const char* Tool;
    std::vector<std::string> Args;
    int Code;
    const char* Says;
  } Cases[] = {
      {"ZeroWithoutTheOutputGivesOne", "[mencoder]\nprint compiled without libfaac\nexit 0\n", "mencoder.exe",
       {"/v/in.mkv", "-ovc", "xvid", "-oac", "mp3lame", "-o", "OUT"}, 1, "without writing"},
      {"TheDecidingToolsCode", "[mencoder]\nexit 3\n", "mencoder.exe", {"/v/in.mkv", "-o", "OUT"}, 3, ""},
      {"OutputWritten", "[ffmpeg]\nprint frame=1 size=1kB time=00:01:02.50 bitrate=1\nfile $last 10\nexit 0\n",
       "ffmpeg.exe", {"-i", "/v/in.avi", "-y", "OUT"}, 0, "time=62.50 "},
      {"ATivoRecordingIsNotDecoded", "", "tivo.exe", {"--mak", "1", "--out", "OUT", "/v/a.tivo"}, 1,
       "no TiVo decoder is available"},
      {"AMissingToolIsNamed", "", "mencoder.exe",
       {"/v/in.mkv", "-oac", "lavc", "-lavcopts", "acodec=libamr_nb", "-o", "OUT"}, 127, "sox is not installed"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Scenario(C.Scenario);
    if (std::string(C.Name) == "AMissingToolIsNamed") std::filesystem::remove(Tools + "/sox");
    std::vector<std::string> Args = C.Args;
    for (std::string& A : Args)
      if (A == "OUT") A = Dir + "out-" + C.Name;
    Output.clear();
    Start(C.Tool, Args);
    EXPECT_EQ(Wait(10000), C.Code) << Output;
    EXPECT_NE(Output.find(C.Says), std::string::npos) << Output;
    EXPECT_EQ(Output.find("Invalid MAK"), std::string::npos);
    close(OutFd);
    OutFd = -1;
  }
}

// Another local user may make the folder for the runs' temporary folders under $TMPDIR first
// (a folder of theirs, open to all, or a link): no job of this user stops for that. The run
// uses a new folder of its own beside it, writes nothing into what stands at the name and
// leaves nothing behind.
TEST_F(ToolAdapterRun, ATemporaryRootTakenByAnotherUserGivesWayToAFolderOfTheRunsOwn)
{
  const std::string Root = Dir + "tmp/qv-tooladapter-" + std::to_string(getuid());
  const std::vector<std::string> Args = {"/v/in.mkv", "-ovc", "lavc", "-oac", "mp3lame", "-of", "lavf", "-o", Dir + "out.flv"};
  enum TTaken { Link, OpenToAll, Theirs };
  const struct {
    const char* Name;
    TTaken Taken;
  } Cases[] = {{"a_link", Link}, {"a_folder_open_to_all", OpenToAll}, {"another_users_folder", Theirs}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(Dir + "tmp");
    std::filesystem::remove_all(Dir + "elsewhere");
    std::filesystem::create_directories(Dir + "tmp");
    std::filesystem::create_directories(Dir + "elsewhere");
    std::string Inside = Root;
    if (C.Taken == Link) {
      std::filesystem::create_directory_symlink(Dir + "elsewhere", Root);
      Inside = Dir + "elsewhere";
    } else {
      std::filesystem::create_directories(Root);
      ASSERT_EQ(chmod(Root.c_str(), 0777), 0);
      if (C.Taken == Theirs && (geteuid() != 0 || chown(Root.c_str(), 65534, 65534) != 0)) {
        std::cout << "not run: " << C.Name << " needs root to give the folder away\n";
        continue;
      }
    }
    Scenario("[mencoder]\nfile $after:-o 100\n[ffmpeg]\nfile $last 10\n");
    Output.clear();
    Start("mencoder.exe", Args);
    EXPECT_EQ(Wait(10000), 0) << Output;
    close(OutFd);
    OutFd = -1;
    EXPECT_EQ(ReadBytes(Dir + "out.flv").size(), 10u);
    EXPECT_TRUE(std::filesystem::is_empty(Inside)) << "the run wrote into the folder another user had";
    std::vector<std::string> Left;
    for (const auto& E : std::filesystem::directory_iterator(Dir + "tmp"))
      if (E.path() != Root && E.path().filename().string().rfind("qv-tooladapter-", 0) == 0) Left.push_back(E.path().filename());
    EXPECT_TRUE(Left.empty()) << "left behind: " << Left.front();
  }
}

// Where neither the shared name nor a folder of the run's own can be had, the reason names the
// folder and its owner.
TEST_F(ToolAdapterRun, WithNoTemporaryFolderTheReasonNamesTheFolderAndItsOwner)
{
  const std::string Root = Dir + "tmp/qv-tooladapter-" + std::to_string(getuid());
  ReadOnlyTmpTakenBy = 65534;
  Scenario("[mencoder]\nfile $after:-o 100\n[ffmpeg]\nfile $last 10\n");
  Start("mencoder.exe", {"/v/in.mkv", "-ovc", "lavc", "-oac", "mp3lame", "-of", "lavf", "-o", Dir + "out.flv"});
  const int Code = Wait(10000);
  if (Code == SkipCode) GTEST_SKIP() << Output;
  EXPECT_EQ(Code, 1) << Output;
  EXPECT_NE(Output.find("cannot make the temporary folder \"" + Root + "\": it belongs to another user, "), std::string::npos)
      << Output;
  EXPECT_NE(Output.find("(uid 65534); nor can a folder of the run's own be made in \"" + Dir + "tmp\": "), std::string::npos)
      << Output;
}

// The root of the temporary folders must be closed to other users, and a run's folder is always
// a new one: an entry "run-<pid>" that another user planted as a link to their folder is never
// written into.
TEST_F(ToolAdapterRun, ATemporaryRootOpenToOthersIsNotUsedAndARunsFolderIsAlwaysNew)
{
  const std::string Root = Dir + "tmp/qv-tooladapter-" + std::to_string(getuid());
  const std::vector<std::string> Args = {"/v/in.mkv", "-ovc", "lavc", "-oac", "mp3lame", "-of", "lavf", "-o", Dir + "out.flv"};
  Scenario("[mencoder]\nfile $after:-o 100\n[ffmpeg]\nfile $last 10\n");
  std::filesystem::create_directories(Root);
  ASSERT_EQ(chmod(Root.c_str(), 01777), 0);
  Start("mencoder.exe", Args);
  EXPECT_EQ(Wait(10000), 0) << Output;
  EXPECT_TRUE(std::filesystem::is_empty(Root)) << "the run used a folder others may write into";
  close(OutFd);
  OutFd = -1;

  ASSERT_EQ(chmod(Root.c_str(), 0700), 0);
  std::filesystem::create_directories(Dir + "theirs");
  PlantRunLinkTo = Dir + "theirs";
  Output.clear();
  Start("mencoder.exe", Args);
  EXPECT_EQ(Wait(10000), 0) << Output;
  EXPECT_TRUE(std::filesystem::is_empty(Dir + "theirs")) << "the run wrote into the planted folder";
  EXPECT_EQ(ReadBytes(Dir + "out.flv").size(), 10u);
}

// A step whose writes find no room in the temporary folder (the tool goes on and ends with 0, as
// Debian's mencoder does) fails the run, and the full disk is the run's last line: nobody else
// sees those files. In the output's folder the adapter does not judge: the tool's code stands
// and its summary reaches the program, which tells a whole file from one cut short; the last
// line says that little room is left, in words that do not read as a full disk.
TEST_F(ToolAdapterRun, AStepThatFillsItsDiskFailsWithTheFullDiskLast)
{
  const std::string Summary = "print Video stream:  600.000 kbit/s  (75000 B/s)  size: 3000000 bytes  20.000 secs  500 frames";
  const struct {
    const char* Name;
    const char* Disk;
    std::vector<std::string> Args;
    std::string Scenario;
    int Code;
    const char* Last;
  } Cases[] = {
      {"TheTemporaryFolder", "tmp", {"/v/in.mkv", "-ovc", "lavc", "-oac", "mp3lame", "-of", "lavf", "-o", "OUT/out.flv"},
       "[mencoder]\nfile $after:-o 3000000\n" + Summary + "\n[ffmpeg]\neprint Header missing\nfile $last 10\n", 1,
       "quelvo3 tool adapter: the disk is full: \""},
      {"TheOutputFolder", "out", {"/v/in.mkv", "-ovc", "lavc", "-oac", "mp3lame", "-o", "OUT/out.avi"},
       "[mencoder]\neprint Header missing\nfile $after:-o 3000000\n" + Summary + "\n", 0,
       "quelvo3 tool adapter: little room is left in \""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::create_directories(Dir + "out");
    SmallDisk = Dir + C.Disk;
    Scenario(C.Scenario);
    std::vector<std::string> Args = C.Args;
    Args.back().replace(0, 3, Dir + "out");
    Output.clear();
    Start("mencoder.exe", Args);
    const int Code = Wait(10000);
    if (Code == SkipCode) GTEST_SKIP() << Output;
    EXPECT_EQ(Code, C.Code) << Output;
    const std::string Folder = std::string(C.Disk) == "out" ? Dir + "out" : Dir + "tmp/qv-tooladapter-" + std::to_string(getuid()) + "/run-";
    const std::string Last = C.Last + Folder;
    ASSERT_NE(Output.rfind(Last), std::string::npos) << Output;
    EXPECT_EQ(Output.substr(Output.rfind('\n', Output.size() - 2) + 1).rfind(Last, 0), 0u) << "the last line: " << Output;
    EXPECT_EQ(Output.find("No space left on device\n") != std::string::npos, C.Code != 0) << Output;
    if (C.Code == 0) {
      EXPECT_EQ(Output.find("the disk is full"), std::string::npos) << Output;
    }
    EXPECT_NE(Output.find("size: 3000000 bytes"), std::string::npos) << "the summary reaches the program: " << Output;
    close(OutFd);
    OutFd = -1;
  }
}

// What stands at the output's name when the tool has written its file (put there before the run,
// or by another user while the tool ran): the tool wrote into a private folder, and the file is
// moved to the name only over nothing or a regular file of ours (a tool asked to overwrite);
// anything else stays as it is and the file is kept under the next free name, the run failing
// with where it is. Nothing is written through a link, and no private folder is left.
TEST_F(ToolAdapterRun, TheOutputIsNeverWrittenThroughWhatStandsAtItsName)
{
  const std::string Out = Dir + "shared/", Target = Dir + "private/created.txt", Precious = Dir + "precious.txt";
  enum TStands { Nothing, OurFile, DanglingLink, LinkToFile, Fifo, LinkPlantedWhileRunning };
  const struct {
    const char* Name;
    TStands Stands;
  } Cases[] = {{"nothing", Nothing},
               {"a_file_of_ours", OurFile},
               {"a_dangling_link", DanglingLink},
               {"a_link_to_a_file", LinkToFile},
               {"a_fifo", Fifo},
               {"a_link_planted_while_the_tool_runs", LinkPlantedWhileRunning}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(Out);
    std::filesystem::remove_all(Dir + "private");
    std::filesystem::create_directories(Out);
    std::filesystem::create_directories(Dir + "private");
    ASSERT_EQ(chmod(Out.c_str(), 0777), 0);
    WriteBytes(Precious, "precious");
    const std::string At = Out + "clip.avi";
    std::string Planting;
    switch (C.Stands) {
      case Nothing: break;
      case OurFile: WriteBytes(At, "older"); break;
      case DanglingLink: std::filesystem::create_symlink(Target, At); break;
      case LinkToFile: std::filesystem::create_symlink(Precious, At); break;
      case Fifo: ASSERT_EQ(mkfifo(At.c_str(), 0666), 0); break;
      case LinkPlantedWhileRunning: Planting = "symlink " + Target + " " + At + "\n"; break;
    }
    Scenario("[ffmpeg]\n" + Planting + "file $last 1000\nexit 0\n");
    Output.clear();
    Start("ffmpeg.exe", {"-i", "/v/in.avi", "-y", At});
    const bool Replaces = C.Stands == Nothing || C.Stands == OurFile;
    EXPECT_EQ(Wait(10000), Replaces ? 0 : 1) << Output;
    close(OutFd);
    OutFd = -1;
    const std::string Written = Replaces ? At : Out + "clip(1).avi";
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(Written))) << Written;
    EXPECT_EQ(ReadBytes(Written).size(), 1000u);
    EXPECT_FALSE(std::filesystem::exists(Target)) << "written through the link";
    EXPECT_EQ(ReadBytes(Precious), "precious");
    if (!Replaces) {
      EXPECT_NE(Output.find("\"" + At + "\" was taken by something else"), std::string::npos) << Output;
      EXPECT_NE(Output.find("the output is kept as \"" + Written + "\""), std::string::npos) << Output;
    }
    if (C.Stands == DanglingLink || C.Stands == LinkToFile || C.Stands == LinkPlantedWhileRunning) {
      EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(At)));
    }
    if (C.Stands == Fifo) {
      EXPECT_TRUE(std::filesystem::is_fifo(At));
    }
    for (const auto& E : std::filesystem::directory_iterator(Out))
      EXPECT_NE(E.path().filename().string().rfind(".quelvo3-", 0), 0u) << E.path();
  }
}

// The adapter makes the output file itself, yet the placed file is read as the user's other
// files are: it has the mode any new file of the user's gets under the umask.
TEST_F(ToolAdapterRun, ThePlacedOutputHasTheModeOfANewFileUnderTheUmask)
{
  const struct {
    int Umask;
    mode_t Mode;
  } Cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
  const std::string At = Dir + "clip.avi";
  Scenario("[ffmpeg]\nfile $last 1000\n");
  for (const auto& C : Cases) {
    SCOPED_TRACE("umask 0" + std::to_string(C.Umask / 8) + std::to_string(C.Umask % 8));
    std::filesystem::remove(At);
    Umask = C.Umask;
    Output.clear();
    Start("ffmpeg.exe", {"-i", "/v/in.avi", "-y", At});
    EXPECT_EQ(Wait(10000), 0) << Output;
    close(OutFd);
    OutFd = -1;
    struct stat St {};
    ASSERT_EQ(lstat(At.c_str(), &St), 0) << Output;
    EXPECT_EQ(St.st_size, 1000);
    EXPECT_EQ(St.st_mode & 07777, C.Mode);
  }
}

// A tool's messages that name its output (ffmpeg's "Error closing file ...") name the user's
// file, never the adapter's own link the tool was given for it.
TEST_F(ToolAdapterRun, ToolMessagesNameTheUsersFile)
{
  const std::string At = Dir + "clip30.MP4";
  Scenario("[ffmpeg]\nfile $last 1000\neprint Output #0, mp4, to '{after:-y}':\n"
           "eprint Error closing file {after:-y}: No space left on device\nexit 1\n");
  Start("ffmpeg.exe", {"-i", "/v/in.avi", "-y", At});
  EXPECT_EQ(Wait(10000), 1) << Output;
  EXPECT_NE(Output.find("Output #0, mp4, to '" + At + "':\n"), std::string::npos) << Output;
  EXPECT_NE(Output.find("Error closing file " + At + ": No space left on device\n"), std::string::npos) << Output;
  EXPECT_EQ(Output.find("qv-tooladapter"), std::string::npos) << Output;
  EXPECT_EQ(Output.find("/proc/self/fd"), std::string::npos) << Output;
}

// A volume that keeps no modes, mounted for every user: an NTFS image through ntfs-3g with its
// defaults (every entry 0777). Unmounted at the end; Skip says why there is none.
class TNtfsVolume {
public:
  TNtfsVolume(const std::string& Image, const std::string& Folder) : Folder(Folder)
  {
    if (!qvtest::IsInstalled("ntfs-3g") || !qvtest::IsInstalled("mkntfs")) {
      Skip = "ntfs-3g or mkntfs is not installed: no volume that keeps no modes";
      return;
    }
    std::filesystem::create_directories(Folder);
    std::string Out;
    const std::string Q = qvtest::ShellQuoted(Image), F = qvtest::ShellQuoted(Folder);
    if (qvtest::RunCommand("truncate -s 8M " + Q + " && mkntfs -q -F -f " + Q + " >/dev/null 2>&1 && ntfs-3g " + Q + " " + F + " 2>&1",
                           Out) != 0) {
      Skip = "cannot mount an NTFS volume here: " + Out;
      return;
    }
    Mounted = true;
    struct stat St {};
    if (stat(Folder.c_str(), &St) != 0 || (St.st_mode & 0777) != 0777) Skip = "the NTFS volume keeps modes here";
  }
  ~TNtfsVolume()
  {
    if (!Mounted) return;
    // A loaded machine may still have the volume busy for a moment (the file system's own
    // process finishing a write): tries again for a while, then lets go of it lazily, so that
    // the folder is never left mounted under the next case.
    std::string Out;
    const std::string F = qvtest::ShellQuoted(Folder);
    for (int Try = 0; Try < 50; ++Try) {
      if (qvtest::RunCommand("umount " + F + " 2>&1", Out) == 0) return;
      usleep(100000);
    }
    qvtest::RunCommand("umount -l " + F + " 2>&1", Out);
  }
  std::string Skip;

private:
  std::string Folder;
  bool Mounted = false;
};

// In a volume that keeps no modes the private folder is open to every user: another user
// removes what stands at the output's name in it and plants a link to their victim there, after
// the adapter's check and before the tool opens its output. The tool writes into the file the
// adapter made and holds, not through the name: the victim stays as it was, the output lands at
// the name the user chose, whole, and no private folder is left. A plain folder the tool could
// write by name (the fake tool plants as root) and a real NTFS volume through ntfs-3g.
TEST_F(ToolAdapterRun, ALinkPlantedInsideThePrivateFolderIsNotWrittenThrough)
{
  const std::string Victim = Dir + "victim.txt";
  const struct {
    const char* Name;
    const char* Tool;
    bool Ntfs;
  } Cases[] = {{"ffmpeg", "ffmpeg.exe", false}, {"mencoder", "mencoder.exe", false}, {"ffmpeg_on_ntfs", "ffmpeg.exe", true},
               {"mencoder_on_ntfs", "mencoder.exe", true}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Out = Dir + "shared/";
    std::filesystem::remove_all(Out);
    std::filesystem::create_directories(Out);
    std::unique_ptr<TNtfsVolume> Volume;
    if (C.Ntfs) {
      Volume = std::make_unique<TNtfsVolume>(Dir + "ntfs.img", Out);
      if (!Volume->Skip.empty()) {
        std::cerr << "not run: " << Volume->Skip << "\n";
        continue;
      }
    }
    ASSERT_EQ(chmod(Out.c_str(), 0777), 0);
    WriteBytes(Victim, "victim");
    ASSERT_EQ(chmod(Victim.c_str(), 0600), 0);
    const std::string At = Out + "clip.avi";
    const bool Ffmpeg = std::string(C.Tool) == "ffmpeg.exe";
    const std::string Plant = "plantin " + Out + " clip.avi " + Victim + "\n";
    Scenario("[mencoder]\n" + Plant + "file $after:-o 1000\n[ffmpeg]\n" + Plant + "file $last 1000\n");
    Output.clear();
    if (Ffmpeg)
      Start(C.Tool, {"-i", "/v/in.avi", "-y", At});
    else
      Start(C.Tool, {"/v/in.avi", "-ovc", "lavc", "-oac", "mp3lame", "-o", At});
    EXPECT_EQ(Wait(20000), 0) << Output;
    close(OutFd);
    OutFd = -1;
    EXPECT_EQ(ReadBytes(Victim), "victim") << "written through the planted link";
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(At))) << Output;
    EXPECT_EQ(ReadBytes(At).size(), 1000u);
    EXPECT_EQ(ReadBytes(At).substr(0, 3), "abc");
    for (const auto& E : std::filesystem::directory_iterator(Out))
      EXPECT_NE(E.path().filename().string().rfind(".quelvo3-", 0), 0u) << E.path();
  }
}

// A run killed before it could tidy up leaves its private folder with what the tool wrote; the
// next run into that folder takes it away, but never follows a planted link of that form nor
// touches the folder of a run that still goes on.
TEST_F(ToolAdapterRun, TheNextRunTakesAwayTheFolderOfAKilledRun)
{
  const std::string Out = Dir + "shared/";
  std::filesystem::create_directories(Out);
  std::filesystem::create_directories(Dir + "theirs");
  WriteBytes(Dir + "theirs/keep.txt", "theirs");
  std::filesystem::create_directory_symlink(Dir + "theirs", Out + ".quelvo3-999999999-zzzzzz");
  Scenario("[ffmpeg]\nfile $last 500\nprint written\nstall\n");
  Start("ffmpeg.exe", {"-i", "/v/in.avi", "-y", Out + "first.avi"});
  ASSERT_TRUE(ReadUntil("written", 10000)) << Output;
  const pid_t Killed = Pid;
  const std::string Left = ".quelvo3-" + std::to_string(Killed) + "-";
  auto LeftFolders = [&] {
    int N = 0;
    for (const auto& E : std::filesystem::directory_iterator(Out))
      if (E.path().filename().string().rfind(Left, 0) == 0) {
        ++N;
        EXPECT_EQ(std::filesystem::status(E.path()).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
      }
    return N;
  };
  EXPECT_EQ(LeftFolders(), 1) << "the tool writes into a private folder of the run";
  EXPECT_FALSE(std::filesystem::exists(Out + "first.avi"));
  kill(Pid, SIGKILL);
  EXPECT_EQ(Wait(5000), 128 + SIGKILL);
  close(OutFd);
  OutFd = -1;
  EXPECT_EQ(LeftFolders(), 1);
  Scenario("[ffmpeg]\nfile $last 500\n");
  Output.clear();
  Start("ffmpeg.exe", {"-i", "/v/in.avi", "-y", Out + "second.avi"});
  EXPECT_EQ(Wait(10000), 0) << Output;
  EXPECT_EQ(LeftFolders(), 0);
  EXPECT_EQ(ReadBytes(Out + "second.avi").size(), 500u);
  EXPECT_EQ(ReadBytes(Dir + "theirs/keep.txt"), "theirs");
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(Out + ".quelvo3-999999999-zzzzzz")));
}

// The head tool is a user's wrapper script whose own child (under a name of the test's own)
// ignores Ctrl+C. However the run ends, that child ends with it: the adapter's Ctrl+C ends the
// script, and the adapter ends what is left of the script's group; the program's kill of the
// adapter (its Stop) ends the adapter's whole session, the tools' groups in it.
TEST_F(ToolAdapterRun, AToolsOwnChildEndsWithTheRun)
{
  const std::string ChildName = "qv-adapted-" + std::to_string(getpid());
  std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_testchild", Tools + "/" + ChildName);
  std::filesystem::remove(Tools + "/mencoder");
  WriteBytes(Tools + "/mencoder", "#!/bin/sh\n\"" + Tools + "/" + ChildName + "\" ignint ready pause &\nwait\n");
  ASSERT_EQ(chmod((Tools + "/mencoder").c_str(), 0755), 0);
  const std::vector<std::string> Args = {"/v/in.avi", "-ovc", "lavc", "-oac", "mp3lame", "-o", Dir + "out.avi"};
  auto Children = [&] { return qvtest::LiveNamed(ChildName).size(); };

  // The adapter's Ctrl+C.
  Start("mencoder.exe", Args);
  ASSERT_TRUE(ReadUntil("ready", 10000)) << Output;
  kill(Pid, SIGINT);
  EXPECT_NE(Wait(10000), -1) << Output;
  close(OutFd);
  OutFd = -1;
  EXPECT_TRUE(qvtest::WaitForCount(Children, 0, 5000)) << "the script's child outlived the adapter's Ctrl+C";
  for (pid_t Left : qvtest::LiveNamed(ChildName)) kill(Left, SIGKILL);

  // The program's kill of the adapter, started as the program starts it.
  std::string Line = "\"" + Work + "/mencoder.exe\"";
  for (const std::string& A : Args) Line += " \"" + A + "\"";
  const std::string Env = "PATH=" + Path + std::string(1, '\0') + "TMPDIR=" + Dir + "tmp" + std::string(2, '\0');
  HANDLE OutRead = nullptr, OutWrite = nullptr;
  ASSERT_TRUE(CreatePipe(&OutRead, &OutWrite, nullptr, 0));
  STARTUPINFOA Info;
  Info.dwFlags = STARTF_USESTDHANDLES;
  Info.hStdOutput = OutWrite;
  Info.hStdError = OutWrite;
  PROCESS_INFORMATION Pi;
  ASSERT_TRUE(CreateProcessA(nullptr, Line.data(), nullptr, nullptr, TRUE, 0, const_cast<char*>(Env.data()), nullptr, &Info, &Pi));
  CloseHandle(OutWrite);
  std::string Said;
  char C;
  DWORD N = 0;
  while (Said.find("ready") == std::string::npos && ReadFile(OutRead, &C, 1, &N, nullptr) && N == 1) Said += C;
  ASSERT_NE(Said.find("ready"), std::string::npos) << Said;
  EXPECT_TRUE(TerminateProcess(Pi.hProcess, 0));
  EXPECT_EQ(WaitForSingleObject(Pi.hProcess, 10000), WAIT_OBJECT_0);
  CloseHandle(Pi.hProcess);
  CloseHandle(Pi.hThread);
  CloseHandle(OutRead);
  EXPECT_TRUE(qvtest::WaitForCount(Children, 0, 5000)) << "the script's child outlived the adapter's kill";
  for (pid_t Left : qvtest::LiveNamed(ChildName)) kill(Left, SIGKILL);
}

TEST_F(ToolAdapterRun, KillingTheAdapterLeavesNoChild)
{
  Scenario("[mencoder]\nprint Pos: 1.0s\nstall\n[ffmpeg]\ndrainfd 10\n");
  Start("mencoder.exe", AacArgs(Dir + "out.mp4"));
  ASSERT_TRUE(ReadUntil("Pos:", 10000)) << Output;
  while (LoggedPids().size() < 2) usleep(20000);
  const std::vector<pid_t> Children = LoggedPids();
  kill(Pid, SIGKILL);
  EXPECT_EQ(Wait(5000), 128 + SIGKILL);
  const long long End = NowMs() + 5000;
  for (pid_t P : Children) {
    while (Alive(P) && NowMs() < End) usleep(20000);
    EXPECT_FALSE(Alive(P)) << "child " << P << " outlived the adapter";
  }
}

// A step whose tool prints nothing for four seconds (the stream copy after a libavformat
// encode, at "-loglevel error", which on a two-hour title takes minutes) is no silence to the
// program: the adapter's own lines come at least every 2.5 s, say what the step does and for how
// long, each start on a line of their own (the first after mencoder's last progress line, which
// ends in CR and would be written over), and give the program no position.
TEST_F(ToolAdapterRun, ASilentStepGetsTheAdaptersOwnLinesEveryTwoSeconds)
{
  Scenario("[mencoder]\nwrite Pos: 3.0s 75f ( 1%) 25fps Trem: 1min 1mb A-V:0.000 [600:128]\\r\nfile $after:-o 100\n"
           "[ffmpeg]\nsleep 4300\nfile $last 10\n");
  const std::string Out = Dir + "out.flv";
  Start("mencoder.exe", {"/v/in.mkv", "-ovc", "lavc", "-oac", "mp3lame", "-of", "lavf", "-o", Out});
  // Each line (ended by LF or CR) with the time it came.
  std::vector<std::pair<long long, std::string>> Lines;
  std::string Pending;
  const long long Give = NowMs() + 15000;
  for (bool Open = true; Open && NowMs() < Give;) {
    pollfd P = {OutFd, POLLIN, 0};
    if (poll(&P, 1, 20) <= 0) continue;
    char Buffer[4096];
    const ssize_t N = read(OutFd, Buffer, sizeof Buffer);
    Open = N > 0;
    if (Open) Output.append(Buffer, static_cast<std::size_t>(N));
    if (Open) Pending.append(Buffer, static_cast<std::size_t>(N));
    for (std::size_t End; (End = Pending.find_first_of("\r\n")) != std::string::npos; Pending.erase(0, End + 1))
      Lines.emplace_back(NowMs(), Pending.substr(0, End));
    if (!Open) Lines.emplace_back(NowMs(), "(the end)");
  }
  EXPECT_EQ(Wait(5000), 0) << Output;
  EXPECT_EQ(ReadBytes(Out).size(), 10u);
  const std::string Prefix = "quelvo3 tool adapter: working: copying the encoded file with its streams' times from zero (";
  std::vector<long> Seconds;
  long long Last = -1;
  for (const auto& [At, Line] : Lines) {
    SCOPED_TRACE(Line);
    if (Last >= 0) {
      EXPECT_LE(At - Last, 2500) << "the program heard nothing for that long:\n" << Output;
    }
    Last = At;
    if (Line.rfind("quelvo3 tool adapter: ", 0) != 0) continue;
    ASSERT_EQ(Line.rfind(Prefix, 0), 0u);
    ASSERT_GE(Line.size(), Prefix.size() + 3);
    EXPECT_EQ(Line.substr(Line.size() - 3), " s)");
    Seconds.push_back(std::atol(Line.c_str() + Prefix.size()));
    EXPECT_TRUE(IsToolHeartbeat(Line));
    double Position = 0;
    EXPECT_FALSE(ParseProgressSeconds(Line, Position)) << "a heartbeat gave the position " << Position;
  }
  ASSERT_GE(Seconds.size(), 2u) << Output;
  for (std::size_t I = 1; I < Seconds.size(); ++I) EXPECT_GT(Seconds[I], Seconds[I - 1]) << Output;
  EXPECT_NE(Output.find("[600:128]\r\n" + Prefix), std::string::npos) << "the first line does not start on its own:\n" << Output;
  for (std::size_t At = Output.find(Prefix); At != std::string::npos; At = Output.find(Prefix, At + 1))
    EXPECT_EQ(Output[At - 1], '\n') << Output;
}

// Before its encoder starts, the adapter looks at the source with ffprobe; on a loaded machine
// that takes a second or more, and the encoder's first words come a second or more after it
// starts. Each step alone is silent for less than two seconds, together for more: the program
// hears the adapter as one tool, and the adapter's own lines come once it has been silent for two
// seconds, before the encoder's first word.
TEST_F(ToolAdapterRun, StepsOneAfterAnotherAreOneSilenceToTheProgram)
{
  std::filesystem::create_symlink(FakeTool(), Tools + "/ffprobe");
  const std::string Source = Dir + "in.avi";
  WriteBytes(Source, std::string(4096, 'x'));
  Scenario("[ffprobe]\nsleep 1400\n[mencoder]\nsleep 1400\nprint mencoder starts\nfile $after:-o 100\n");
  Start("mencoder.exe", {Source, "-ovc", "xvid", "-oac", "mp3lame", "-o", Dir + "out.avi"});
  EXPECT_EQ(Wait(60000), 0) << Output;
  const std::string Log = ReadBytes(Dir + "log");
  ASSERT_NE(Log.find(" ffprobe\n"), std::string::npos) << "the source was not looked at\n" << Log;
  const std::size_t Tool = Output.find("mencoder starts");
  ASSERT_NE(Tool, std::string::npos) << Output;
  const std::string Prefix = "quelvo3 tool adapter: working: ";
  EXPECT_LT(Output.find(Prefix), Tool) << "nothing said before the encoder's first word:\n" << Output;
  for (std::size_t At = Output.find(Prefix); At != std::string::npos; At = Output.find(Prefix, At + 1))
    EXPECT_TRUE(IsToolHeartbeat(Output.substr(At, Output.find('\n', At) - At))) << Output;
}

TEST_F(ToolAdapterRun, ToolsComeFromThePathNeverFromTheWorkFolder)
{
  // The work folder comes first on PATH and holds an "ffmpeg" of its own: it is passed over,
  // as is a PATH entry that leads back to the adapter.
  WriteBytes(Work + "/ffmpeg", "#!/bin/sh\necho wrong ffmpeg\n");
  std::filesystem::permissions(Work + "/ffmpeg", std::filesystem::perms::owner_all);
  std::filesystem::create_directories(Dir + "loop");
  std::filesystem::create_symlink(QV_TOOL_ADAPTER, Dir + "loop/ffmpeg");
  Path = Work + ":" + Dir + "loop:" + Tools;
  // A dead run's temporary folder is swept; a live one's stays.
  const std::string Root = Dir + "tmp/qv-tooladapter-" + std::to_string(getuid());
  std::filesystem::create_directories(Root + "/run-999999999/x");
  std::filesystem::create_directories(Root + "/run-" + std::to_string(getpid()));
  Scenario("[ffmpeg]\nprint right ffmpeg\nfile $last 10\n");
  Start("ffmpeg.exe", {"-i", "/v/in.avi", Dir + "out.avi"});
  EXPECT_EQ(Wait(10000), 0) << Output;
  EXPECT_NE(Output.find("right ffmpeg"), std::string::npos) << Output;
  EXPECT_FALSE(std::filesystem::exists(Root + "/run-999999999"));
  EXPECT_TRUE(std::filesystem::exists(Root + "/run-" + std::to_string(getpid())));
}

namespace {

// The same runs with the installed mencoder and ffmpeg.
class ToolAdapterRealTools : public ToolAdapterRun {
protected:
  void SetUp() override
  {
    ToolAdapterRun::SetUp();
    const char* P = getenv("PATH");
    Path = P ? P : "";
    if (const char* Missing = qvtest::FirstMissingProgram({"mencoder", "ffmpeg", "ffprobe"}))
      GTEST_SKIP() << Missing << " is not installed";
  }
  std::string MakeClip(int Seconds)
  {
    const std::string Clip = Dir + "clip " + std::to_string(Seconds) + ".avi";
    qvtest::CommandOutput("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=440:"
          "sample_rate=44100 -t " + std::to_string(Seconds) + " -c:v mpeg4 -q:v 3 -c:a mp3 -ac 2 " + qvtest::ShellQuoted(Clip));
    return Clip;
  }
  std::string Probe(const std::string& File, const std::string& Entries)
  {
    std::string S = qvtest::CommandOutput("ffprobe -v error " + Entries + " -of csv=p=0 " + qvtest::ShellQuoted(File));
    while (!S.empty() && (S.back() == '\n' || S.back() == '\r')) S.pop_back();
    return S;
  }
};

}  // namespace

// ffprobe reads a source once per job, whatever the line asks of it (its sound's codec and
// channels, its streams' times and first packets, the packets around a cut, its length, its
// tracks' ids), and each line still comes out whole. A sound copied into mencoder's AVI is taken
// by the very ffmpeg that reads the pictures; one that mencoder copies itself is taken by one
// more. Counted by wrappers that log each run of the real ffprobe and ffmpeg.
TEST_F(ToolAdapterRealTools, EachSourceIsProbedOncePerJob)
{
  const std::string Wrap = Dir + "wrap", Runs = Dir + "ffprobe runs", Readings = Dir + "ffmpeg runs";
  std::filesystem::create_directories(Wrap);
  for (const auto& [Tool, Log] : {std::pair<std::string, std::string>{"ffprobe", Runs}, {"ffmpeg", Readings}}) {
    const std::string Real = qvtest::CommandOutput("command -v " + Tool + " | tr -d '\\n'");
    ASSERT_FALSE(Real.empty());
    WriteBytes(Wrap + "/" + Tool, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> " + qvtest::ShellQuoted(Log) + "\nexec " +
                                      qvtest::ShellQuoted(Real) + " \"$@\"\n");
    std::filesystem::permissions(Wrap + "/" + Tool, std::filesystem::perms::owner_all);
  }
  Path = Wrap + ":" + Path;
  // A cut's neighbourhood that does not reach the end of a longer source.
  const std::string Short = MakeClip(4), Long = MakeClip(12);
  const std::vector<std::string> Xvid = {"-ovc", "xvid", "-xvidencopts", "bitrate=800", "-ffourcc", "XVID"};
  auto With = [](std::vector<std::string> A, const std::vector<std::string>& B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
  };
  const std::vector<std::string> Cut = {"-ss", "1", "-endpos", "2"};
  const std::vector<std::string> Dvd = {"-of", "mpeg", "-mpegopts", "format=dvd:tsaf", "-ovc", "lavc", "-oac", "copy",
                                        "-ofps", "30000/1001", "-vf", "scale=720:480,harddup", "-lavcopts",
                                        "vcodec=mpeg2video:vrc_buf_size=1835:vrc_maxrate=9800:vbitrate=2000:keyint=15"};
  const struct {
    const char* Name;
    std::vector<std::string> Options;
    const char* Kind;
    std::size_t Readings;  // the ffmpeg runs that read the source
    const std::string& Clip;
  } Cases[] = {
      {"XvidMp3", With(Xvid, {"-oac", "mp3lame", "-lameopts", "vbr=0:cbr:br=128", "-af", "channels=2,volume=0"}), "avi", 1, Short},
      {"XvidCopy", With(Xvid, {"-oac", "copy"}), "avi", 1, Short},
      {"ChosenTrackAndChannels", With(Xvid, {"-aid", "1", "-channels", "6", "-oac", "mp3lame"}), "avi", 1, Short},
      {"Trimmed", With(Cut, With(Xvid, {"-oac", "mp3lame"})), "avi", 1, Short},
      {"TrimmedCopy", With(Cut, With(Xvid, {"-oac", "copy"})), "avi", 1, Short},
      {"TrimmedCopyOfALongerSource", With(Cut, With(Xvid, {"-oac", "copy"})), "avi", 1, Long},
      {"TrimmedCopyToDvd", With(Cut, Dvd), "mpg", 2, Short},
      {"TrimmedCopyOfALongerSourceToDvd", With(Cut, Dvd), "mpg", 2, Long},
      {"AacInMp4", {"-ovc", "lavc", "-lavcopts", "vcodec=mpeg4:vbitrate=800", "-oac", "faac", "-faacopts", "br=96", "-of",
                    "lavf", "-lavfopts", "format=mp4"}, "mp4", 1, Short},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string& Clip = C.Clip;
    std::filesystem::remove(Runs);
    std::filesystem::remove(Readings);
    const std::string Out = Dir + C.Name + "." + C.Kind;
    Output.clear();
    Start("mencoder.exe", With(With({Clip}, C.Options), {"-o", Out}));
    ASSERT_EQ(Wait(120000), 0) << Output.substr(Output.size() > 2000 ? Output.size() - 2000 : 0);
    close(OutFd);
    OutFd = -1;
    const std::string Log = ReadBytes(Runs);
    std::size_t OfTheSource = 0;
    std::istringstream Lines(Log);
    for (std::string Line; std::getline(Lines, Line);)
      if (Line.size() >= Clip.size() && Line.compare(Line.size() - Clip.size(), Clip.size(), Clip) == 0) ++OfTheSource;
    EXPECT_LE(OfTheSource, 1u) << Log;
    const std::string Read = ReadBytes(Readings);
    std::size_t ReadsTheSource = 0;
    std::istringstream Ffmpeg(Read);
    for (std::string Line; std::getline(Ffmpeg, Line);)
      if (Line.find("-i file:" + Clip + " ") != std::string::npos) ++ReadsTheSource;
    EXPECT_LE(ReadsTheSource, C.Readings) << Read;
    EXPECT_TRUE(qvtest::ReadMediaFacts(Out).HasVideo) << Output;
    EXPECT_TRUE(qvtest::ReadMediaFacts(Out).HasAudio) << Output;
  }
}

// The real mencoder writes through the private folder: with a link that leads nowhere at the
// name, the whole file is kept beside it and the link's target is never made.
TEST_F(ToolAdapterRealTools, ARealEncodeIsNotWrittenThroughAPlantedLink)
{
  const std::string Clip = MakeClip(2), Out = Dir + "shared/", Target = Dir + "private/created.avi";
  std::filesystem::create_directories(Out);
  std::filesystem::create_directories(Dir + "private");
  std::filesystem::create_symlink(Target, Out + "clip.avi");
  Start("mencoder.exe", {Clip, "-ovc", "lavc", "-lavcopts", "vcodec=mpeg4", "-oac", "mp3lame", "-o", Out + "clip.avi"});
  EXPECT_EQ(Wait(60000), 1) << Output;
  EXPECT_FALSE(std::filesystem::exists(Target));
  EXPECT_NE(Output.find("the output is kept as \"" + Out + "clip(1).avi\""), std::string::npos) << Output;
  const double Seconds = atof(Probe(Out + "clip(1).avi", "-show_entries format=duration").c_str());
  EXPECT_GT(Seconds, 1.5) << Output;
  EXPECT_EQ(Probe(Out + "clip(1).avi", "-select_streams v:0 -show_entries stream=codec_name"), "mpeg4");
}

TEST_F(ToolAdapterRealTools, OneCtrlCLeavesAValidPartialMp4)
{
  const std::string Clip = MakeClip(60), Out = Dir + "partial.mp4";
  Start("mencoder.exe", {Clip, "-vf", "harddup,scale=320:240,", "-ovc", "x264", "-x264encopts",
                         "threads=1:subq=6:partitions=all:bitrate=600:global_header", "-oac", "faac", "-faacopts",
                         "br=96:mpeg=4:object=2:raw", "-of", "lavf", "-lavfopts", "format=mp4", "-o", Out});
  ASSERT_TRUE(ReadUntil("Pos:   2.", 30000)) << Output;
  kill(Pid, SIGINT);
  // mencoder's own code for an interrupted run is passed on; what counts is the file.
  EXPECT_NE(Wait(30000), -1) << "the run ends";
  const double Seconds = atof(Probe(Out, "-show_entries format=duration").c_str());
  EXPECT_GT(Seconds, 1.5);
  EXPECT_LT(Seconds, 50.0) << "stopped early";
  EXPECT_EQ(Probe(Out, "-select_streams a:0 -show_entries stream=codec_name"), "aac");
  const qvtest::TPictureCount Pictures = qvtest::CountPictures(Out);
  EXPECT_GT(Pictures.Decoded, 30);
  EXPECT_EQ(Pictures.Distinct, Pictures.Decoded);
}

TEST_F(ToolAdapterRealTools, TwoPassAacHitsItsRate)
{
  const std::string Clip = MakeClip(30), Out = Dir + "two pass.mp4", Log = Dir + "temp/Clip.txt";
  std::filesystem::create_directories(Dir + "temp");
  for (const char* Pass : {"vpass=1:turbo:", "vpass=2:"}) {
    SCOPED_TRACE(Pass);
    std::vector<std::string> Args = {Clip, "-vf", "harddup,scale=320:240,", "-ovc", "lavc", "-oac", "faac", "-faacopts",
                                     std::string("br=64") + (Pass[6] == '1' ? "" : ":mpeg=4:object=2:raw"),
                                     "-lavcopts", std::string("aglobal=1:vglobal=1:vcodec=mpeg4:") + Pass + "vbitrate=120",
                                     "-of", "lavf", "-lavfopts", "format=mp4", "-passlogfile", Log, "-o", Out};
    Output.clear();
    Start("mencoder.exe", Args);
    ASSERT_EQ(Wait(120000), 0) << Output.substr(Output.size() > 2000 ? Output.size() - 2000 : 0);
    close(OutFd);
    OutFd = -1;
  }
  const double Video = atof(Probe(Out, "-select_streams v:0 -show_entries stream=bit_rate").c_str()) / 1000;
  const double Audio = atof(Probe(Out, "-select_streams a:0 -show_entries stream=bit_rate").c_str()) / 1000;
  EXPECT_NEAR(Video, 120, 12) << "kbit/s of video";
  EXPECT_NEAR(Audio, 64, 8) << "kbit/s of AAC";
  EXPECT_NEAR(atof(Probe(Out, "-show_entries format=duration").c_str()), 30, 0.5);
}

// A crop grab as the program runs it: the sample cut, then the frame grab of the sample. The
// frame grab of that very sample needs no tool any more (no tool is on the path for it); a
// sample changed since is grabbed by a tool again.
TEST_F(ToolAdapterRealTools, FrameGrabOfAFreshSampleNeedsNoTool)
{
  const std::string Clip = MakeClip(4), Sample = Dir + "temp/temp.avi", Frame = Dir + "temp/temp.jpg";
  std::filesystem::create_directories(Dir + "temp");
  Start("mencoder.exe", {"-vf", "scale=160:120", "-frames", "5", "-ss", "2", "-oac", "mp3lame", "-ovc", "lavc",
                         "-lavcopts", "vcodec=mpeg4", Clip, "-o", Sample});
  ASSERT_EQ(Wait(60000), 0) << Output;
  EXPECT_EQ(Probe(Sample, "-select_streams v:0 -show_entries stream=width,height"), "160,120");
  Path = Dir + "no-tools";
  Output.clear();
  const std::vector<std::string> Grab = {"-y", "-i", Sample, "-f", "image2", "-vframes", "1", "-an", Frame};
  Start("ffmpeg.exe", Grab);
  ASSERT_EQ(Wait(60000), 0) << Output;
  EXPECT_EQ(Probe(Frame, "-show_entries stream=codec_name,width,height"), "mjpeg,160,120");
  std::filesystem::remove(Frame);
  WriteBytes(Sample, ReadBytes(Sample) + "x");  // another sample now
  Output.clear();
  Start("ffmpeg.exe", Grab);
  EXPECT_NE(Wait(60000), 0) << "a changed sample is no longer served";
  EXPECT_FALSE(std::filesystem::exists(Frame));
}

// A sample cut past the end of the source writes no picture: the frame grab after it gives none,
// never the picture of an earlier sample.
TEST_F(ToolAdapterRealTools, ASampleCutPastTheEndLeavesNoEarlierPicture)
{
  const std::string Clip = MakeClip(3), Sample = Dir + "temp/temp.avi", Frame = Dir + "temp/temp.jpg";
  std::filesystem::create_directories(Dir + "temp");
  for (const char* Position : {"1", "60"}) {
    SCOPED_TRACE(Position);
    std::filesystem::remove(Frame);
    Output.clear();
    Start("mencoder.exe", {"-vf", "scale=160:120", "-frames", "5", "-ss", Position, "-oac", "mp3lame", "-ovc", "lavc",
                           "-lavcopts", "vcodec=mpeg4", Clip, "-o", Sample});
    Wait(60000);
    Output.clear();
    Start("ffmpeg.exe", {"-y", "-i", Sample, "-f", "image2", "-vframes", "1", "-an", Frame});
    Wait(60000);
    EXPECT_EQ(std::filesystem::exists(Frame), std::string(Position) == "1") << Output;
  }
}

namespace {

// One line of the program's, the way the adapter gets it, on a source made at test time.
struct TSyncCase {
  const char* Name;
  const char* Tool;      // the encoder name in the work folder
  bool Wmv;              // the source: an 8-second WMV (ASF pre-roll) or a 20-second AVI trimmed 12-15
  std::vector<std::string> Options;
  const char* Extension;
  const char* Needs;     // a further tool the line needs ("" for none)
};

std::vector<TSyncCase> SyncCases()
{
  const std::vector<std::string> Trim = {"-ss", "12", "-endpos", "3"};
  auto Trimmed = [&](std::vector<std::string> O) {
    O.insert(O.begin(), Trim.begin(), Trim.end());
    return O;
  };
  const std::vector<std::string> Scale = {"-vf", "harddup,scale=320:240,"};
  auto Scaled = [&](std::vector<std::string> O) {
    O.insert(O.begin(), Scale.begin(), Scale.end());
    return O;
  };
  const std::vector<std::string> Mpeg4Aac = Scaled({"-ovc", "lavc", "-oac", "faac", "-faacopts", "br=96:mpeg=4:object=2:raw",
                                                    "-lavcopts", "aglobal=1:vglobal=1:vcodec=mpeg4:vbitrate=400", "-of",
                                                    "lavf", "-lavfopts", "format=mp4", "-af", "channels=2"});
  return {
      {"AacPipeFromWmv", "mencoder.exe", true, Mpeg4Aac, "mp4", ""},
      {"AacPipeTrimmed", "mencoder.exe", false, Trimmed(Mpeg4Aac), "mp4", ""},
      {"X264AacTrimmed", "mencoder.exe", false,
       Trimmed(Scaled({"-ovc", "x264", "-x264encopts", "threads=auto:bitrate=400:nocabac:level_idc=13:global_header", "-oac",
                       "faac", "-faacopts", "br=96:mpeg=4:object=2:raw", "-of", "lavf", "-lavfopts", "format=mp4"})),
       "mp4", ""},
      {"AsfTrimmed", "mencoder.exe", false,
       Trimmed(Scaled({"-ovc", "lavc", "-oac", "lavc", "-lavcopts", "vcodec=wmv2:vbitrate=400:acodec=wmav2:abitrate=64",
                       "-of", "lavf", "-lavfopts", "format=asf", "-af", "channels=2"})),
       "wmv", ""},
      {"AsfFromWmv", "mencoder.exe", true,
       Scaled({"-ovc", "lavc", "-oac", "lavc", "-lavcopts", "vcodec=wmv2:vbitrate=400:acodec=wmav2:abitrate=64", "-of",
               "lavf", "-lavfopts", "format=asf", "-af", "channels=2"}),
       "wmv", ""},
      {"FlvTrimmed", "mencoder.exe", false,
       Trimmed(Scaled({"-ovc", "lavc", "-oac", "mp3lame", "-lameopts", "vbr=0:cbr:br=64", "-lavcopts",
                       "vcodec=flv:vbitrate=400", "-of", "lavf", "-af", "resample=22050,channels=2"})),
       "flv", ""},
      {"MpegTrimmed", "mencoder.exe", false,
       Trimmed(Scaled({"-of", "mpeg", "-ovc", "lavc", "-oac", "mp3lame", "-lameopts", "vbr=0:cbr:br=128", "-ofps",
                       "30000/1001", "-lavcopts", "vcodec=mpeg1video:vbitrate=800:vmax_b_frames=16:vb_strategy=2", "-af",
                       "resample=44100:0:0,channels=2"})),
       "mpg", ""},
      {"AmrTrimmed", "mencoder.exe", false,
       Trimmed({"-vf", "harddup,scale=176:144,", "-ovc", "lavc", "-oac", "lavc", "-lavcopts",
                "aglobal=1:vglobal=1:vcodec=h263:acodec=libamr_nb:vbitrate=200:abitrate=12200", "-of", "lavf",
                "-lavfopts", "format=3gp", "-af", "channels=1,volume=5:resample=8000", "-srate", "8000"}),
       "3gp", "sox"},
      {"AviTrimmed", "mencoder.exe", false,
       Trimmed(Scaled({"-ovc", "lavc", "-oac", "mp3lame", "-lameopts", "vbr=0:cbr:br=128", "-lavcopts",
                       "vcodec=mpeg4:vbitrate=400", "-af", "channels=2"})),
       "avi", ""},
  };
}

class ToolAdapterStartTogether : public ToolAdapterRealTools, public ::testing::WithParamInterface<TSyncCase> {};

}  // namespace

// Pictures and sound start together and the file lasts the source's or the trim's length, on
// every path the adapter gives mencoder's lines: through the AAC pipe, through libavformat's
// writers (which mencoder fed with the source's picture times), through sox for AMR, and
// mencoder's own AVI writer.
TEST_P(ToolAdapterStartTogether, PicturesAndSoundStartAtZero)
{
  const TSyncCase& C = GetParam();
  if (C.Needs[0] && !qvtest::IsInstalled(C.Needs)) GTEST_SKIP() << C.Needs << " is not installed";
  std::string Source;
  if (C.Wmv) {
    Source = Dir + "clip.wmv";
    qvtest::CommandOutput("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i "
                          "sine=frequency=440:sample_rate=44100 -t 8 -c:v wmv2 -c:a wmav2 -b:a 64k " +
                          qvtest::ShellQuoted(Source));
  } else {
    Source = MakeClip(20);
  }
  std::vector<std::string> Args = {Source};
  Args.insert(Args.end(), C.Options.begin(), C.Options.end());
  const std::string Out = Dir + "out." + C.Extension;
  Args.push_back("-o");
  Args.push_back(Out);
  Start(C.Tool, Args);
  ASSERT_EQ(Wait(60000), 0) << Output.substr(Output.size() > 2000 ? Output.size() - 2000 : 0);
  const qvtest::TMediaFacts F = qvtest::ReadMediaFacts(Out);
  ASSERT_TRUE(F.HasVideo && F.HasAudio) << F.Format;
  EXPECT_TRUE(qvtest::StartTogether(F));
  EXPECT_TRUE(qvtest::LastsAbout(F, C.Wmv ? 8 : 3));
}

INSTANTIATE_TEST_SUITE_P(Paths, ToolAdapterStartTogether, ::testing::ValuesIn(SyncCases()),
                         [](const ::testing::TestParamInfo<TSyncCase>& Info) { return std::string(Info.param.Name); });

// The Windows Media line's sound setting "48_44_1" is 48 kbit/s, 44.1 kHz, mono.
TEST_F(ToolAdapterRealTools, WindowsMediaSoundSettingGivesRateAndChannels)
{
  std::filesystem::create_symlink(QV_TOOL_ADAPTER, Work + "/qvcscript.exe");
  const std::string Clip = MakeClip(3), Out = Dir + "mono.wmv";
  Start("qvcscript.exe", {Work + "/wmcmd.vbs", "-input", Clip, "-v_width", "320", "-v_height", "240", "-time", "0",
                          "end", "-v_codec", "WMV9", "-v_bitrate", "300000", "-v_mode", "0", "-a_setting", "48_44_1",
                          "-output", Out});
  ASSERT_EQ(Wait(60000), 0) << Output;
  const qvtest::TMediaFacts F = qvtest::ReadMediaFacts(Out);
  EXPECT_EQ(F.Channels, 1);
  EXPECT_EQ(Probe(Out, "-select_streams a:0 -show_entries stream=sample_rate"), "44100");
}

// A loud 5.1 source (every channel at half of full scale) through the 5.1 presets' downmix:
// four channels into each side at their gains would reach twice full scale.
TEST_F(ToolAdapterRealTools, SurroundDownmixNeverClips)
{
  const std::string Clip = Dir + "surround.avi", Out = Dir + "stereo.mp4";
  qvtest::CommandOutput("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i "
                        "\"aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t)|"
                        "0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=48000:c=5.1\" -t 3 -c:v mpeg4 -q:v 3 -c:a ac3 "
                        "-b:a 384k " + qvtest::ShellQuoted(Clip));
  Start("mencoder.exe", {Clip, "-vf", "harddup,scale=320:240,", "-ovc", "x264", "-x264encopts",
                         "threads=auto:bitrate=400:nocabac:level_idc=13:global_header", "-oac", "faac", "-faacopts",
                         "br=128:mpeg=4:object=2:raw", "-of", "lavf", "-lavfopts", "format=mov", "-channels", "6", "-af",
                         "pan=2:1:0:0:1:1:0:0:1:1:1:1:1", "-o", Out});
  ASSERT_EQ(Wait(60000), 0) << Output;
  const qvtest::TMediaFacts F = qvtest::ReadMediaFacts(Out);
  EXPECT_EQ(F.Channels, 2);
  EXPECT_TRUE(qvtest::PeakBelowFullScale(F));
  EXPECT_LT(F.PeakDb, -0.5);
  EXPECT_GT(F.PeakDb, -20.0) << "the sound is still there";
}

// The H.264 lines declare the profile and the level their pictures need: a phone's line
// (no CABAC) at 640x480 is Constrained Baseline at level 3 or above (level 1.3 holds only
// 352x288); the PSP's ffmpeg line is Main without B-frames.
TEST_F(ToolAdapterRealTools, H264LinesGiveTheProfileAndLevelOfTheirPictures)
{
  const std::string Clip = MakeClip(2), Phone = Dir + "phone.mp4", Psp = Dir + "psp.MP4";
  Start("mencoder.exe", {Clip, "-vf", "harddup,scale=640:480,", "-ovc", "x264", "-x264encopts",
                         "turbo=2:threads=auto:bitrate=700:vbv_maxrate=700:vbv_bufsize=2000:nocabac:level_idc=13:"
                         "global_header:subq=1:frameref=1:me=dia",
                         "-oac", "faac", "-faacopts", "br=128:mpeg=4:object=2:raw", "-of", "lavf", "-lavfopts",
                         "format=mp4", "-o", Phone});
  ASSERT_EQ(Wait(60000), 0) << Output;
  qvtest::TMediaFacts F = qvtest::ReadMediaFacts(Phone);
  EXPECT_EQ(F.Profile, "Constrained Baseline");
  EXPECT_GE(F.Level, 30);
  EXPECT_EQ(F.BFrames, 0);
  Output.clear();
  close(OutFd);
  OutFd = -1;
  Start("ffmpeg.exe", {"-i", Clip, "-y", "-f", "psp", "-vcodec", "h264", "-level", "13", "-b", "500", "-bt", "768k",
                       "-maxrate", "768k", "-g", "250", "-coder", "1", "-acodec", "aac", "-ac", "2", "-ab", "96k", "-vol",
                       "256", "-s", "480x272", Psp});
  ASSERT_EQ(Wait(60000), 0) << Output;
  F = qvtest::ReadMediaFacts(Psp);
  EXPECT_EQ(F.Profile, "Main");
  EXPECT_EQ(F.BFrames, 0);
  EXPECT_GE(F.Level, 21) << "480x272 needs level 2.1";
}

// A trim whose end mark sits at the source's very end (a 15-second clip cut at 12 for 3
// seconds), on the adapter's paths that take a trim: the run ends by itself with 0 and the file
// holds the trim's length of pictures and sound from 0.
TEST_F(ToolAdapterRealTools, ATrimEndingAtTheSourcesEndEnds)
{
  const struct {
    const char* Name;
    const char* Tool;
    std::vector<std::string> Options;  // after the source ("SOURCE" for ffmpeg's); the output goes last
    const char* Extension;
  } Cases[] = {
      {"MencoderAvi", "mencoder.exe",
       {"-ss", "12", "-endpos", "3", "-vf", "harddup,scale=320:240,", "-ovc", "lavc", "-oac", "mp3lame", "-lameopts",
        "vbr=0:cbr:br=128", "-lavcopts", "vcodec=mpeg4:vbitrate=400", "-af", "channels=2", "-o"},
       "avi"},
      {"MencoderAacPipe", "mencoder.exe",
       {"-ss", "12", "-endpos", "3", "-vf", "harddup,scale=320:240,", "-ovc", "lavc", "-oac", "faac", "-faacopts",
        "br=96:mpeg=4:object=2:raw", "-lavcopts", "aglobal=1:vglobal=1:vcodec=mpeg4:vbitrate=400", "-of", "lavf",
        "-lavfopts", "format=mp4", "-af", "channels=2", "-o"},
       "mp4"},
      {"FfmpegAac", "ffmpeg.exe",
       {"-ss", "12", "-i", "SOURCE", "-t", "3", "-vcodec", "mpeg4", "-b", "400", "-acodec", "aac", "-ab", "96k", "-ac", "2", "-y"},
       "mp4"},
  };
  const std::string Clip = MakeClip(15);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Out = Dir + "-end " + C.Name + "." + C.Extension;
    std::vector<std::string> Args = C.Options;
    const auto Source = std::find(Args.begin(), Args.end(), "SOURCE");
    if (Source == Args.end())
      Args.insert(Args.begin(), Clip);
    else
      *Source = Clip;
    Args.push_back(Out);
    Output.clear();
    Start(C.Tool, Args);
    const int Code = Wait(60000);
    close(OutFd);
    OutFd = -1;
    if (Code == -1) {
      ADD_FAILURE() << "the run did not end";
      kill(Pid, SIGKILL);  // its tools die with it
      waitpid(Pid, nullptr, 0);
      Pid = -1;
      continue;
    }
    ASSERT_EQ(Code, 0) << Output.substr(Output.size() > 2000 ? Output.size() - 2000 : 0);
    const qvtest::TMediaFacts F = qvtest::ReadMediaFacts(Out);
    ASSERT_TRUE(F.HasVideo && F.HasAudio) << F.Format;
    EXPECT_TRUE(qvtest::StartTogether(F));
    EXPECT_TRUE(qvtest::LastsAbout(F, 3));
    EXPECT_GT(qvtest::CountPictures(Out).Distinct, 60) << "moving pictures to the end";
  }
}

// A source with two sound tracks, a low tone and a high one, read through libavformat, whose
// tracks identification names by the player's ids (ASF's stream numbers 2 and 3 after the
// picture's 1, AVI's stream numbers 1 and 2): the chosen track is the one heard, from an ASF of
// ffmpeg's and of GStreamer's and from an AVI.
TEST_F(ToolAdapterRealTools, TheChosenOfTwoSoundTracksIsTheOneHeard)
{
  constexpr int Low = 300, High = 3000;
  const std::string Tones = "-f lavfi -i sine=frequency=" + std::to_string(Low) +
                            ":sample_rate=44100 -f lavfi -i sine=frequency=" + std::to_string(High) +
                            ":sample_rate=44100 -map 0 -map 1 -map 2 -t 2 ";
  const std::string Picture = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25 ";
  const std::string FfmpegAsf = Dir + "two tones.wmv", Avi = Dir + "two tones.avi", GstAsf = Dir + "gst tones.wmv";
  qvtest::CommandOutput(Picture + Tones + "-c:v wmv2 -c:a wmav2 -b:a 64k " + qvtest::ShellQuoted(FfmpegAsf));
  qvtest::CommandOutput(Picture + Tones + "-c:v mpeg4 -c:a libmp3lame -b:a 128k " + qvtest::ShellQuoted(Avi));
  std::string Missing;
  const bool Gst = !qvtest::GstAsfTwoTones(GstAsf, 2, Low, High, &Missing).empty();
  const struct {
    const char* Name;
    std::string Source;
    std::vector<std::string> Demuxer;  // the options the program's line reads the source with
    const char* Aid;
    bool HighTone;
  } Cases[] = {
      {"FfmpegAsfSecond", FfmpegAsf, {"-demuxer", "lavf"}, "3", true},
      {"FfmpegAsfFirst", FfmpegAsf, {"-demuxer", "lavf"}, "2", false},
      {"GStreamerAsfSecond", GstAsf, {"-demuxer", "lavf"}, "3", true},
      {"AviSecond", Avi, {}, "2", true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.Source == GstAsf && !Gst) {
      std::printf("[ SKIPPED  ] %s: %s is not installed\n", C.Name, Missing.c_str());
      continue;
    }
    ASSERT_TRUE(std::filesystem::exists(C.Source));
    const std::string Out = Dir + C.Name + ".avi";
    std::vector<std::string> Args = {C.Source};
    Args.insert(Args.end(), C.Demuxer.begin(), C.Demuxer.end());
    for (const char* A : {"-vf", "harddup,scale=320:240,", "-ovc", "lavc", "-oac", "mp3lame", "-lameopts",
                          "vbr=0:cbr:br=128", "-lavcopts", "vcodec=mpeg4:vbitrate=400", "-aid"})
      Args.push_back(A);
    Args.push_back(C.Aid);
    Args.push_back("-o");
    Args.push_back(Out);
    Output.clear();
    Start("mencoder.exe", Args);
    ASSERT_EQ(Wait(60000), 0) << Output.substr(Output.size() > 2000 ? Output.size() - 2000 : 0);
    close(OutFd);
    OutFd = -1;
    const double Whole = qvtest::MeanDbOf(Out), Above = qvtest::MeanDbOf(Out, "highpass=f=1500,highpass=f=1500");
    ASSERT_GT(Whole, -40.0) << "sound heard";
    if (C.HighTone) {
      EXPECT_GT(Above, Whole - 3) << "the high tone of the second track: " << Above << " dBFS of " << Whole;
    } else {
      EXPECT_LT(Above, Whole - 20) << "the low tone of the first track: " << Above << " dBFS of " << Whole;
    }
  }
}

namespace {

// The sound's length in seconds as a player decodes it (its last decoded time), 0 without sound.
double SoundSeconds(const std::string& File)
{
  const std::string Out = qvtest::CommandOutput("ffmpeg -nostdin -hide_banner -i " + qvtest::ShellQuoted(File) +
                                                " -map 0:a:0 -f null - 2>&1");
  const std::size_t At = Out.rfind("time=");
  if (At == std::string::npos) return 0;
  int H = 0, M = 0;
  double S = 0;
  if (std::sscanf(Out.c_str() + At + 5, "%d:%d:%lf", &H, &M, &S) != 3) return 0;
  return H * 3600 + M * 60 + S;
}

}  // namespace

// An AVI comes out as long as it is, with every picture: mencoder's own AVI demuxer where it
// reads the file whole (a Cinepak clip; through libavformat such files came out seconds short
// and their copied sound a fraction of its length), libavformat where the file holds an empty
// video chunk (ffmpeg's MPEG-4 + MP3, where the own demuxer repeats the first picture). The
// encoding lines and the "copy" presets' lines (sound copied as it is): the copied sound lasts
// as long as the pictures, by its header and as decoded, from the start, also of a trim. The
// MPEG-4 clip's sound grows louder with time and its key pictures come once a second: a trim
// from 2.5 s starts its pictures at the key picture of 3 s (mencoder's seek through libavformat),
// and its sound starts there as loud as the source's at 3 s.
TEST_F(ToolAdapterRealTools, AnAviComesOutWholeWithEveryPicture)
{
  const std::string Cinepak = Dir + "cinepak.avi", Mpeg4 = Dir + "mpeg4 mp3.avi";
  qvtest::CommandOutput("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=15 -f lavfi -i "
                        "sine=frequency=440:sample_rate=22050 -t 10 -c:v cinepak -c:a adpcm_ima_wav -ac 1 " + qvtest::ShellQuoted(Cinepak));
  qvtest::CommandOutput("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i "
                        "\"aevalsrc=0.09*t*sin(2*PI*440*t):s=44100\" -t 10 -c:v mpeg4 -g 25 -c:a libmp3lame " +
                        qvtest::ShellQuoted(Mpeg4));
  const std::vector<std::string> Lavc = {"-ovc", "lavc", "-lavcopts", "vcodec=mpeg4:vbitrate=800"};
  auto Line = [&](const char* Sound, const char* FourCc, std::vector<std::string> Video) {
    Video.insert(Video.end(), {"-oac", Sound, "-ffourcc", FourCc});
    return Video;
  };
  const std::vector<std::string> Xvid = {"-ovc", "xvid", "-xvidencopts", "bitrate=800"};
  const std::vector<std::string> Trim = {"-ss", "2.5", "-endpos", "4"};
  auto Trimmed = [&](std::vector<std::string> O) {
    O.insert(O.begin(), Trim.begin(), Trim.end());
    return O;
  };
  const struct {
    const char* Name;
    std::string Source;
    std::vector<std::string> Options;
    double Length;      // the output's, 0 for the source's
    double SoundStart;  // where in the source the copied sound starts (its level is checked), -1: not checked
  } Cases[] = {
      {"CinepakEncoded", Cinepak, Line("mp3lame", "DIVX", Lavc), 0, -1},
      {"CinepakCopy", Cinepak, Line("copy", "DIVX", Lavc), 0, -1},
      {"Mpeg4Encoded", Mpeg4, Line("mp3lame", "DIVX", Lavc), 0, -1},
      {"Mpeg4Divx4Copy", Mpeg4, Line("copy", "DIVX4", Lavc), 0, 0},
      {"Mpeg4Divx5Copy", Mpeg4, Line("copy", "DX50", Lavc), 0, 0},
      // xvid's B-frames show the first picture two pictures late, and the copied sound waits as
      // long to stay in step with them (the sync marks of the source kinds' table judge it).
      {"Mpeg4XvidCopy", Mpeg4, Line("copy", "XVID", Xvid), 0, -1},
      {"Mpeg4Divx5CopyTrimmed", Mpeg4, Trimmed(Line("copy", "DX50", Lavc)), 4, 3},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_TRUE(std::filesystem::exists(C.Source));
    const double Length = C.Length > 0 ? C.Length : atof(Probe(C.Source, "-show_entries format=duration").c_str());
    const std::string Out = Dir + C.Name + ".avi";
    std::vector<std::string> Args = {C.Source};
    Args.insert(Args.end(), C.Options.begin(), C.Options.end());
    Args.insert(Args.end(), {"-o", Out});
    Output.clear();
    Start("mencoder.exe", Args);
    ASSERT_EQ(Wait(60000), 0) << Output.substr(Output.size() > 2000 ? Output.size() - 2000 : 0);
    close(OutFd);
    OutFd = -1;
    const double Video = qvtest::StreamEnd(Out, "v");
    EXPECT_NEAR(Video, Length, 0.5) << "the pictures' length";
    const qvtest::TPictureCount Pictures = qvtest::CountPictures(Out);
    EXPECT_GE(Pictures.Decoded, static_cast<int>(Length * 15 * 0.95));
    EXPECT_GE(Pictures.Distinct, Pictures.Decoded - 2) << "a picture repeated for the rest";
    EXPECT_NEAR(SoundSeconds(Out), Length, 0.5) << "the sound's length as decoded";
    // ADPCM's header in AVI gives no length, the source's as little as the copy's.
    const std::string SoundHeader = "-select_streams a:0 -show_entries stream=duration";
    if (Probe(Out, SoundHeader) != "N/A" || Probe(C.Source, SoundHeader) != "N/A") {
      EXPECT_NEAR(atof(Probe(Out, SoundHeader).c_str()), Length, 0.5) << "the sound's length by its header";
    }
    const qvtest::TMediaFacts F = qvtest::ReadMediaFacts(Out);
    EXPECT_TRUE(qvtest::StartTogether(F));
    if (C.SoundStart >= 0) {
      const double Level = qvtest::PeakDbOf(Out, 0.1);
      const std::string Source = qvtest::CommandOutput(
          "ffmpeg -nostdin -hide_banner -ss " + std::to_string(C.SoundStart) + " -i " + qvtest::ShellQuoted(C.Source) +
          " -t 0.1 -map 0:a:0 -af volumedetect -f null - 2>&1");
      const std::size_t At = Source.find("max_volume:");
      ASSERT_NE(At, std::string::npos) << Source;
      EXPECT_NEAR(Level, std::atof(Source.c_str() + At + 11), 0.5)
          << "the sound starts where the source's at " << C.SoundStart << " s";
    }
  }
}

// Every MPEG transport stream keeps its pictures, its sound and the sound track chosen by the id
// identification gives it (its PID), whatever its codecs, its packets (188 or 192 bytes), its
// muxer and its name (a broadcast recording named ".mpg" as well), and however many programs it
// holds (a broadcast of 40 programs of four streams, whose first program's first sound track,
// PID 257, is the high tone: ffmpeg reads it for mencoder as the first sound track).
TEST_F(ToolAdapterRealTools, EveryTransportStreamKeepsPicturesAndTheChosenSound)
{
  constexpr int Low = 300, High = 3000;
  const std::string Picture = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x576:rate=25 ";
  const std::string Tone = "-f lavfi -i sine=frequency=" + std::to_string(Low) + ":sample_rate=48000 ";
  const std::string HighTone = "-f lavfi -i sine=frequency=" + std::to_string(High) + ":sample_rate=48000 ";
  struct TCase {
    std::string Name, File, Arguments;
    bool SecondTrack = false;  // the second sound track is chosen, the high tone's
    std::string Make {};          // the command that makes File where the picture and Arguments do not
    bool FirstTrackHigh = false;  // the first sound track is the high tone's
  };
  const std::string Forty = Dir + "forty programs.ts";
  std::vector<TCase> Cases = {
      {"Mpeg2Mp2", "broadcast.ts", Tone + "-t 4 -c:v mpeg2video -b:v 3M -c:a mp2"},
      {"Mpeg2Mp2NamedMpg", "recording.mpg", Tone + "-t 4 -c:v mpeg2video -b:v 3M -c:a mp2 -f mpegts"},
      {"H264AacM2ts", "00001.m2ts", Tone + "-t 4 -c:v libx264 -c:a aac -f mpegts -mpegts_m2ts_mode 1"},
      {"Mpeg4Ac3Mts", "camera.MTS", Tone + "-t 4 -c:v mpeg4 -c:a ac3 -f mpegts"},
      {"Mpeg2TwoTracksSecond", "two tracks.ts",
       Tone + HighTone + "-map 0:v -map 1:a -map 2:a -t 4 -c:v mpeg2video -b:v 3M -c:a mp2", true},
      {"FortyProgramsFirstTrack", "forty programs.ts", "", false,
       qvtest::ManyProgramBroadcastCommand(Forty, 40, High, Low, 4), true},
  };
  for (TCase& C : Cases) {
    C.File = Dir + C.File;
    qvtest::CommandOutput(C.Make.empty() ? Picture + C.Arguments + " " + qvtest::ShellQuoted(C.File) : C.Make);
  }
  std::string Missing;
  const std::string Gst = qvtest::GstTransportStream(Dir + "gst.ts", 4, &Missing);
  if (!Gst.empty()) Cases.push_back({"GStreamerH264Aac", Gst, ""});
  // The lines of the ffmpeg runs, by a wrapper of the real one.
  const std::string Wrap = Dir + "wrap", Runs = Dir + "ffmpeg runs";
  std::filesystem::create_directories(Wrap);
  WriteBytes(Wrap + "/ffmpeg", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> " + qvtest::ShellQuoted(Runs) + "\nexec " +
                                   qvtest::ShellQuoted(qvtest::ProgramOnPath("ffmpeg")) + " \"$@\"\n");
  std::filesystem::permissions(Wrap + "/ffmpeg", std::filesystem::perms::owner_all);
  Path = Wrap + ":" + Path;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_TRUE(std::filesystem::exists(C.File)) << C.File;
    std::filesystem::remove(Runs);
    // The PID of the chosen sound track, as identification names it.
    std::istringstream Ids(Probe(C.File, "-select_streams a -show_entries stream=id"));
    std::vector<long> Pids;
    for (std::string Id; std::getline(Ids, Id);) Pids.push_back(std::strtol(Id.c_str(), nullptr, 0));
    ASSERT_FALSE(Pids.empty());
    const long Pid = C.SecondTrack ? Pids.at(1) : Pids.at(0);
    if (C.FirstTrackHigh) {
      EXPECT_EQ(Pid, 257);
    }
    const double Source = 4.0;
    const std::string Out = Dir + C.Name + ".avi";
    Output.clear();
    Start("mencoder.exe", {C.File, "-ofps", "25", "-vf", "harddup,scale=320:240,", "-ovc", "lavc", "-oac", "mp3lame",
                           "-lameopts", "vbr=0:cbr:br=128", "-lavcopts", "vcodec=mpeg4:vbitrate=800", "-aid",
                           std::to_string(Pid), "-o", Out});
    ASSERT_EQ(Wait(60000), 0) << Output.substr(Output.size() > 2000 ? Output.size() - 2000 : 0);
    close(OutFd);
    OutFd = -1;
    EXPECT_NEAR(qvtest::StreamEnd(Out, "v"), Source, 0.5) << "the pictures' length";
    const qvtest::TPictureCount Pictures = qvtest::CountPictures(Out);
    EXPECT_GE(Pictures.Decoded, 90);
    EXPECT_GE(Pictures.Distinct, Pictures.Decoded * 95 / 100) << "pictures lost (repeated in their place)";
    EXPECT_NEAR(SoundSeconds(Out), Source, 0.5) << "the sound's length";
    const double Whole = qvtest::MeanDbOf(Out), Above = qvtest::MeanDbOf(Out, "highpass=f=1500,highpass=f=1500");
    ASSERT_GT(Whole, -40.0) << "sound heard";
    // ffmpeg, where it reads the source for mencoder, takes the track at its place.
    std::istringstream Lines(ReadBytes(Runs));
    int Readings = 0;
    for (std::string Line; std::getline(Lines, Line);)
      if (Line.find("-i file:" + C.File + " ") != std::string::npos) {
        ++Readings;
        EXPECT_NE(Line.find("-map 0:a:" + std::string(C.SecondTrack ? "1" : "0") + "? "), std::string::npos) << Line;
      }
    if (C.FirstTrackHigh) {
      EXPECT_GT(Readings, 0) << ReadBytes(Runs);
    }
    if (C.SecondTrack || C.FirstTrackHigh) {
      EXPECT_GT(Above, Whole - 3) << "the high tone of the chosen track: " << Above << " dBFS of " << Whole;
      EXPECT_GT(qvtest::TonePower(Out, High), 20 * qvtest::TonePower(Out, Low)) << "the high tone, not the low";
    } else if (!C.Arguments.empty()) {
      EXPECT_LT(Above, Whole - 20) << "the low tone of the first track: " << Above << " dBFS of " << Whole;
    }
  }
  if (Gst.empty()) GTEST_SKIP() << "the GStreamer stream was not made: " << Missing;
}
