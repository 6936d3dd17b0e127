#include "tools/adapter/PlanExecutor.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "tools/adapter/AdapterOutput.h"
#include "tools/adapter/Heartbeat.h"
#include "tools/adapter/ProgressRelay.h"

namespace qv::tools {

namespace {

int SignalPipe[2] = {-1, -1};
volatile sig_atomic_t Interrupts = 0;
volatile sig_atomic_t Terminations = 0;

void OnSignal(int Signal)
{
  const int Saved = errno;
  if (Signal == SIGINT) Interrupts = Interrupts + 1;
  if (Signal == SIGTERM) Terminations = Terminations + 1;
  const char C = 1;
  if (write(SignalPipe[1], &C, 1) < 0) {
  }
  errno = Saved;
}

// A line of the adapter's own (AdapterOutput.h).
void Say(int Fd, const std::string& Line) { WriteOwnLine(Fd, Line); }

// What the adapter's lines say a step does when the plan does not.
std::string ActivityOf(const TToolStep& Step)
{
  if (!Step.Activity.empty()) return Step.Activity;
  std::string Programs;
  for (const TToolProcess& Proc : Step.Processes) Programs += (Programs.empty() ? "" : " and ") + Proc.Program;
  return "running " + Programs;
}

// An fd at 100 or above with close-on-exec, so that the numbers the plan uses stay free.
int HighFd(int Fd)
{
  const int High = fcntl(Fd, F_DUPFD_CLOEXEC, 100);
  close(Fd);
  return High;
}

std::string RealPath(const std::string& Path)
{
  char Buffer[PATH_MAX];
  return realpath(Path.c_str(), Buffer) ? std::string(Buffer) : std::string();
}

bool IsExecutableFile(const std::string& Path)
{
  struct stat St {};
  return stat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode) && access(Path.c_str(), X_OK) == 0;
}

class TSignalScope {
public:
  TSignalScope()
  {
    if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) SignalPipe[0] = SignalPipe[1] = -1;
    struct sigaction Action {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &Action, &OldInt);
    sigaction(SIGTERM, &Action, &OldTerm);
    sigaction(SIGCHLD, &Action, &OldChild);
    struct sigaction Ignore {};
    Ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &Ignore, &OldPipe);
  }
  ~TSignalScope()
  {
    sigaction(SIGINT, &OldInt, nullptr);
    sigaction(SIGTERM, &OldTerm, nullptr);
    sigaction(SIGCHLD, &OldChild, nullptr);
    sigaction(SIGPIPE, &OldPipe, nullptr);
    for (int& Fd : SignalPipe) {
      if (Fd >= 0) close(Fd);
      Fd = -1;
    }
  }
  TSignalScope(const TSignalScope&) = delete;
  TSignalScope& operator=(const TSignalScope&) = delete;

private:
  struct sigaction OldInt {}, OldTerm {}, OldChild {}, OldPipe {};
};

struct TRunning {
  pid_t Pid = -1;
  bool Done = false;
  bool StoppedByUs = false;
  int Code = 0;
  int RelayFd = -1;
  TProgressRelay Relay;
};

struct TStepResult {
  int Code = 0;
  bool Terminated = false;
};

// The size asked for the pipes between a step's processes: the most an unprivileged process
// may have by default.
constexpr int PipeBytes = 1 << 20;

// The tools' lines name the output as the user knows it (Output), never by the path they were
// given for it (WritePath: the adapter's own link or private folder).
TStepResult RunStep(const TToolStep& Step, const std::vector<std::string>& Paths, const TToolPlan& Plan,
                    const TExecutorSettings& Settings, int& InterruptsSeen, int& TerminationsSeen)
{
  TStepResult Result;
  std::vector<std::array<int, 2>> Pipes(static_cast<std::size_t>(Step.PipeCount), {-1, -1});
  for (auto& P : Pipes) {
    int Fds[2];
    if (pipe2(Fds, O_CLOEXEC) != 0) {
      Say(Settings.OutputFd, "quelvo3 tool adapter: cannot make a pipe: " + std::string(std::strerror(errno)));
      Result.Code = 1;
      return Result;
    }
    P = {HighFd(Fds[0]), HighFd(Fds[1])};
    // A pipe carries pictures as they are decoded (a 640x480 picture is 450 KiB): with the
    // system's 64 KiB, every picture costs its writer and its reader a dozen waits for each
    // other. As much as a user may ask for, where the system gives it.
    if (P[1] >= 0) fcntl(P[1], F_SETPIPE_SZ, PipeBytes);
  }
  for (const auto& [Pipe, Bytes] : Step.PipeLeads) {
    if (Pipe < 0 || Pipe >= Step.PipeCount) continue;
    const int Fd = Pipes[static_cast<std::size_t>(Pipe)][1];
    if (Fd < 0 || write(Fd, Bytes.data(), Bytes.size()) != static_cast<ssize_t>(Bytes.size())) {
      Say(Settings.OutputFd, "quelvo3 tool adapter: cannot write into a pipe: " + std::string(std::strerror(errno)));
      for (auto& Q : Pipes)
        for (int Open : Q) close(Open);
      Result.Code = 1;
      return Result;
    }
  }
  std::vector<std::unique_ptr<TRunning>> Running;
  const pid_t Parent = getpid();
  for (std::size_t I = 0; I < Step.Processes.size(); ++I) {
    const TToolProcess& Proc = Step.Processes[I];
    auto R = std::make_unique<TRunning>();
    // Every process's output comes through the adapter, which knows by it when the tools fall
    // silent; only ffmpeg's progress is rewritten.
    int RelayWrite = -1;
    R->Relay = TProgressRelay(Proc.RewriteProgress);
    if (!Plan.WritePath.empty() && !Plan.Output.empty()) R->Relay.ShowNameAs(Plan.WritePath, Plan.Output);
    {
      int Fds[2];
      if (pipe2(Fds, O_CLOEXEC) == 0) {
        R->RelayFd = HighFd(Fds[0]);
        RelayWrite = HighFd(Fds[1]);
      }
    }
    std::vector<std::string> ArgText = {Proc.Program};
    for (const std::string& A : Proc.Args) ArgText.push_back(A);
    std::vector<char*> Argv;
    for (std::string& A : ArgText) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    const pid_t Pid = fork();
    if (Pid == 0) {
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != Parent) _exit(127);
      for (int S : {SIGINT, SIGTERM, SIGCHLD, SIGPIPE}) signal(S, SIG_DFL);
      sigset_t None;
      sigemptyset(&None);
      sigprocmask(SIG_SETMASK, &None, nullptr);
      const int Null = open("/dev/null", O_RDONLY);
      if (Null >= 0) dup2(Null, 0);
      if (RelayWrite >= 0) {
        dup2(RelayWrite, 1);
        dup2(RelayWrite, 2);
      } else if (Settings.OutputFd != 1) {
        dup2(Settings.OutputFd, 1);
        dup2(Settings.OutputFd, 2);
      }
      for (int W : Proc.WritePipes) dup2(Pipes[static_cast<std::size_t>(W)][1], PipeFd(W));
      for (int Rd : Proc.ReadPipes) dup2(Pipes[static_cast<std::size_t>(Rd)][0], PipeFd(Rd));
      execv(Paths[I].c_str(), Argv.data());
      const std::string Message = Proc.Program + ": cannot start " + Paths[I] + ": " + std::strerror(errno) + "\n";
      if (write(2, Message.data(), Message.size()) < 0) {
      }
      _exit(127);
    }
    if (RelayWrite >= 0) close(RelayWrite);
    if (Pid < 0) {
      Say(Settings.OutputFd, "quelvo3 tool adapter: cannot start " + Proc.Program);
      R->Done = true;
      R->Code = 127;
      if (!Result.Code) Result.Code = 127;
    } else {
      setpgid(Pid, Pid);
      R->Pid = Pid;
    }
    Running.push_back(std::move(R));
  }
  for (auto& P : Pipes)
    for (int Fd : P) close(Fd);

  auto Stop = [&](std::size_t I, int Signal) {
    if (!Running[I]->Done && Running[I]->Pid > 0) kill(-Running[I]->Pid, Signal);
  };
  auto WritersOf = [&](std::size_t Reader) {
    std::vector<std::size_t> W;
    for (int Pipe : Step.Processes[Reader].ReadPipes)
      for (std::size_t J = 0; J < Step.Processes.size(); ++J)
        for (int Out : Step.Processes[J].WritePipes)
          if (Out == Pipe) W.push_back(J);
    return W;
  };
  // While the tools are silent, the adapter says what the step does (Heartbeat.h).
  THeartbeat Heartbeat(ActivityOf(Step), SteadySeconds(), OutputQuietSince());
  auto Work = [&] {
    std::vector<pid_t> Pids;
    for (const auto& R : Running)
      if (!R->Done) Pids.push_back(R->Pid);
    return ProcessesWork(Pids);
  };
  bool Failed = Result.Code != 0;
  if (Failed)
    for (std::size_t I = 0; I < Running.size(); ++I) {
      Stop(I, SIGKILL);
      Running[I]->StoppedByUs = true;
    }
  for (;;) {
    // Signals that came for the adapter.
    if (Interrupts > InterruptsSeen) {
      if (InterruptsSeen == 0) Stop(0, SIGINT);  // once: a second one kills mencoder before it closes its file
      InterruptsSeen = Interrupts;
    }
    if (Terminations > TerminationsSeen) {
      TerminationsSeen = Terminations;
      Stop(0, SIGTERM);
      Result.Terminated = true;
    }
    // Processes that ended.
    for (;;) {
      siginfo_t Ended {};
      if (waitid(P_ALL, 0, &Ended, WEXITED | WNOHANG | WNOWAIT) != 0 || Ended.si_pid <= 0) break;
      const pid_t Pid = Ended.si_pid;
      // What a tool started ends with it (a wrapper script's own child, which a Ctrl+C leaves
      // running): its group goes while the tool's id, and so the group's, is still ours.
      for (const auto& R : Running)
        if (R->Pid == Pid && !R->Done) kill(-Pid, SIGKILL);
      int Status = 0;
      if (waitpid(Pid, &Status, 0) != Pid) break;
      for (std::size_t I = 0; I < Running.size(); ++I) {
        TRunning& R = *Running[I];
        if (R.Pid != Pid || R.Done) continue;
        R.Done = true;
        R.Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + (WIFSIGNALED(Status) ? WTERMSIG(Status) : 0);
        if (R.Code != 0 && !R.StoppedByUs && !Failed) {
          Failed = true;
          Result.Code = R.Code;
        }
        for (std::size_t W : WritersOf(I))
          if (!Running[W]->Done) {
            Running[W]->StoppedByUs = true;
            Stop(W, SIGKILL);
          }
      }
    }
    bool AllDone = true;
    std::vector<pollfd> Polls;
    Polls.push_back({SignalPipe[0], POLLIN, 0});
    for (auto& R : Running) {
      AllDone = AllDone && R->Done && R->RelayFd < 0;
      if (R->RelayFd >= 0) Polls.push_back({R->RelayFd, POLLIN, 0});
    }
    if (AllDone) break;
    const int N = poll(Polls.data(), Polls.size(), 200);
    if (const std::string Line = Heartbeat.Beat(SteadySeconds(), Work); !Line.empty()) Say(Settings.OutputFd, Line);
    if (N <= 0) continue;
    if (Polls[0].revents) {
      char Drain[64];
      while (read(SignalPipe[0], Drain, sizeof Drain) > 0) {
      }
    }
    for (std::size_t P = 1; P < Polls.size(); ++P) {
      if (!Polls[P].revents) continue;
      for (auto& R : Running) {
        if (R->RelayFd != Polls[P].fd) continue;
        char Buffer[4096];
        const ssize_t Got = read(R->RelayFd, Buffer, sizeof Buffer);
        if (Got > 0) {
          Heartbeat.Heard(SteadySeconds());
          WriteOutput(Settings.OutputFd, R->Relay.Feed(Buffer, static_cast<std::size_t>(Got)));
        } else if (Got == 0 || (errno != EINTR && errno != EAGAIN)) {
          WriteOutput(Settings.OutputFd, R->Relay.Finish());
          close(R->RelayFd);
          R->RelayFd = -1;
        }
      }
    }
  }
  return Result;
}

// Below this much free space a volume counts as full: a tool that ran out of room has written
// every block that fitted, and some (Debian's mencoder) go on and end with 0.
constexpr unsigned long long FullDiskSlack = 1024 * 1024;

bool NearlyFull(const std::string& Folder)
{
  struct statvfs Fs {};
  if (statvfs(Folder.c_str(), &Fs) != 0) return false;
  return static_cast<unsigned long long>(Fs.f_bavail) * Fs.f_frsize < FullDiskSlack;
}

// The folder of the plan's output ("" without one).
std::string OutputFolderOf(const TToolPlan& Plan)
{
  if (Plan.Output.empty()) return std::string();
  const std::size_t Slash = Plan.Output.find_last_of('/');
  return Slash == std::string::npos ? std::string(".") : Slash == 0 ? std::string("/") : Plan.Output.substr(0, Slash);
}

// The temporary folder when its volume has (almost) no room left after a step, or "": the
// files there are the run's own, nobody else can tell whether they were cut short. The
// output's folder is not judged here: whether the output is whole is told by the tool's own
// summary of what it wrote, which the program reads (a whole file may well fill its disk).
std::string FullTempFolderOf(const TToolPlan& Plan, const std::string& TempFolder)
{
  if (Plan.UsesTempFolder && !TempFolder.empty() && NearlyFull(TempFolder)) return TempFolder;
  return std::string();
}

// What keeps Folder from being a folder of ours that nobody else may write into ("" when
// nothing does): files the run keeps there must not be read or replaced by another user.
std::string NotOurPrivateFolder(const std::string& Folder)
{
  struct stat St {};
  if (lstat(Folder.c_str(), &St) != 0) return std::strerror(errno);
  if (S_ISLNK(St.st_mode)) return "it is a link";
  if (!S_ISDIR(St.st_mode)) return "it is not a folder";
  if (St.st_uid != getuid()) return "it belongs to another user";
  if (St.st_mode & (S_IWGRP | S_IWOTH)) return "other users may write into it";
  return std::string();
}

// $TMPDIR (an absolute one), else /tmp.
std::string TempBase()
{
  const char* Tmp = std::getenv("TMPDIR");
  std::string Base = Tmp && Tmp[0] == '/' ? Tmp : "/tmp";
  while (Base.size() > 1 && Base.back() == '/') Base.pop_back();
  return Base;
}

std::string SharedTempRoot(const std::string& Base) { return Base + "/qv-tooladapter-" + std::to_string(getuid()); }

// The user's name and id ("uid 1001" alone when the name cannot be had).
std::string UserName(uid_t Uid)
{
  passwd Entry {}, *Found = nullptr;
  std::vector<char> Buffer(16384);
  const std::string Id = "uid " + std::to_string(Uid);
  if (getpwuid_r(Uid, &Entry, Buffer.data(), Buffer.size(), &Found) == 0 && Found && Found->pw_name)
    return std::string(Found->pw_name) + " (" + Id + ")";
  return Id;
}

// Removes the folders in Folder named Prefix, a process id and "-..." (or nothing after the id)
// whose process has ended; with Ours, only real folders of this user (beside other users'
// entries in a shared folder).
void RemoveFoldersOfEndedRuns(const std::string& Folder, const std::string& Prefix, bool Ours)
{
  std::error_code Error;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder, Error)) {
    const std::string Name = Entry.path().filename().string();
    if (Name.rfind(Prefix, 0) != 0) continue;
    char* End = nullptr;
    const long Pid = std::strtol(Name.c_str() + Prefix.size(), &End, 10);
    if (Pid <= 0 || End == Name.c_str() + Prefix.size() || (*End != '\0' && *End != '-')) continue;
    if (kill(static_cast<pid_t>(Pid), 0) == 0 || errno != ESRCH) continue;
    struct stat St {};
    if (Ours && (lstat(Entry.path().c_str(), &St) != 0 || !S_ISDIR(St.st_mode) || St.st_uid != getuid())) continue;
    std::error_code Ignored;
    std::filesystem::remove_all(Entry.path(), Ignored);
  }
}

bool OutputWritten(const std::string& Output, const timespec& Started)
{
  struct stat St {};
  if (stat(Output.c_str(), &St) != 0 || !S_ISREG(St.st_mode) || St.st_size <= 0) return false;
  return St.st_mtim.tv_sec > Started.tv_sec - 2;
}

}  // namespace

std::string FindTool(const std::string& Program, const TExecutorSettings& Settings)
{
  const std::string Skip = Settings.SkipFolder.empty() ? std::string() : RealPath(Settings.SkipFolder);
  const std::string Self = Settings.SelfPath.empty() ? std::string() : RealPath(Settings.SelfPath);
  std::size_t Start = 0;
  const std::string& List = Settings.PathList;
  while (Start <= List.size()) {
    std::size_t End = List.find(':', Start);
    if (End == std::string::npos) End = List.size();
    const std::string Folder = List.substr(Start, End - Start);
    Start = End + 1;
    if (Folder.empty() || Folder[0] != '/') continue;
    if (!Skip.empty() && RealPath(Folder) == Skip) continue;
    const std::string Candidate = Folder + (Folder.back() == '/' ? "" : "/") + Program;
    if (!IsExecutableFile(Candidate)) continue;
    if (!Self.empty() && RealPath(Candidate) == Self) continue;
    return Candidate;
  }
  return std::string();
}

int RunToolPlan(const TToolPlan& Plan, const std::string& TempFolder, const TExecutorSettings& Settings)
{
  if (!Plan.Message.empty()) Say(Settings.OutputFd, Plan.Message);
  if (Plan.Steps.empty()) return Plan.MessageExitCode;
  std::vector<std::vector<std::string>> Paths;
  for (const TToolStep& Step : Plan.Steps) {
    Paths.emplace_back();
    for (const TToolProcess& Proc : Step.Processes) {
      const std::string Path = FindTool(Proc.Program, Settings);
      if (Path.empty()) {
        Say(Settings.OutputFd, Proc.Program + " is not installed (not found on PATH)");
        return 127;
      }
      Paths.back().push_back(Path);
    }
  }
  if (Plan.UsesTempFolder) {
    std::string Problem;
    if (TempFolder.empty())
      Problem = Settings.TempProblem.empty() ? std::string("no folder for temporary files") : Settings.TempProblem;
    else if (mkdir(TempFolder.c_str(), 0700) != 0 && errno != EEXIST)
      Problem = "\"" + TempFolder + "\": " + std::strerror(errno);
    else if (const std::string Wrong = NotOurPrivateFolder(TempFolder); !Wrong.empty())
      Problem = "\"" + TempFolder + "\": " + Wrong;
    if (!Problem.empty()) {
      Say(Settings.OutputFd, "quelvo3 tool adapter: cannot make the temporary folder " + Problem);
      return 1;
    }
  }
  timespec Started {};
  clock_gettime(CLOCK_REALTIME, &Started);
  int Code = 0;
  std::string FullFolder;
  {
    TSignalScope Signals;
    int InterruptsSeen = 0, TerminationsSeen = 0;
    Interrupts = 0;
    Terminations = 0;
    for (std::size_t S = 0; S < Plan.Steps.size() && Code == 0; ++S) {
      const TStepResult R = RunStep(Plan.Steps[S], Paths[S], Plan, Settings, InterruptsSeen, TerminationsSeen);
      Code = R.Code;
      if (R.Terminated && Code == 0) Code = 128 + SIGTERM;
      // A step whose writes found no room lost what did not fit, whatever its code: the run
      // fails, and the full disk is its last word (asked before the temporary files go).
      FullFolder = FullTempFolderOf(Plan, TempFolder);
      if (!FullFolder.empty()) {
        if (Code == 0) Code = 1;
        break;
      }
    }
  }
  if (Plan.UsesTempFolder) {
    std::error_code Ignored;
    std::filesystem::remove_all(TempFolder, Ignored);
  }
  if (!FullFolder.empty()) {
    Say(Settings.OutputFd, "quelvo3 tool adapter: the disk is full: \"" + FullFolder + "\": " + std::strerror(ENOSPC));
    return Code;
  }
  if (const std::string OutFolder = OutputFolderOf(Plan); !OutFolder.empty() && NearlyFull(OutFolder))
    Say(Settings.OutputFd, "quelvo3 tool adapter: little room is left in \"" + OutFolder + "\" after the run");
  if (Code == 0 && !Plan.Output.empty() && !OutputWritten(WrittenPath(Plan), Started)) {
    Say(Settings.OutputFd, "quelvo3 tool adapter: the tool ended without writing " + Plan.Output);
    Code = 1;
  }
  return Code;
}

std::string TempRootFolder(std::string* Why, bool* OwnFolder)
{
  if (OwnFolder) *OwnFolder = false;
  const std::string Base = TempBase(), Root = SharedTempRoot(Base);
  const int MadeError = mkdir(Root.c_str(), 0700) == 0 ? 0 : errno;
  struct stat St {};
  std::string Problem;
  if (lstat(Root.c_str(), &St) != 0)
    Problem = std::strerror(MadeError ? MadeError : errno);
  else if (S_ISLNK(St.st_mode))
    Problem = "it is a link";
  else if (!S_ISDIR(St.st_mode))
    Problem = "it is not a folder";
  else if (St.st_uid != getuid())
    Problem = "it belongs to another user, " + UserName(St.st_uid);
  else if (St.st_mode & (S_IWGRP | S_IWOTH))
    Problem = "other users may write into it";
  if (Problem.empty()) return Root;
  // Another user may make that name first (or leave something else there): a new folder of
  // this run's own then takes its place, which nobody else can have made.
  std::string Own = Root + "-" + std::to_string(getpid()) + "-XXXXXX";
  if (mkdtemp(Own.data())) {
    if (OwnFolder) *OwnFolder = true;
    return Own;
  }
  if (Why) *Why = "\"" + Root + "\": " + Problem + "; nor can a folder of the run's own be made in \"" + Base + "\": " + std::strerror(errno);
  return std::string();
}

std::string MakeRunTempFolder(const std::string& Root, long Pid, std::string* Why)
{
  std::string Name = Root + "/run-" + std::to_string(Pid) + "-XXXXXX";
  if (mkdtemp(Name.data())) return Name;
  if (Why) *Why = "\"" + Root + "\": " + std::strerror(errno);
  return std::string();
}

void SweepTempFolders(const std::string& Root)
{
  if (Root.empty()) return;
  RemoveFoldersOfEndedRuns(Root, "run-", false);
  // The folders of the runs' own that took the place of a root another user had.
  const std::string Base = TempBase();
  const std::string Shared = SharedTempRoot(Base);
  RemoveFoldersOfEndedRuns(Base, Shared.substr(Shared.find_last_of('/') + 1) + "-", true);
}

}  // namespace qv::tools
