// Reading a source with ffprobe (see SourceProbe.h).
#include "tools/adapter/SourceProbe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>

#include "tools/adapter/AdapterOutput.h"
#include "tools/adapter/Heartbeat.h"
#include "tools/adapter/OptionList.h"

namespace qv::tools {

namespace {

// Runs Tool (found on the settings' path) with Args, its output (the first 64 KiB) in Output;
// its exit code, -1 when it could not start or hung.
int RunForOutput(const std::string& Tool, const std::vector<std::string>& Args, const TExecutorSettings& Settings,
                 std::string& Output)
{
  Output.clear();
  const std::string Path = FindTool(Tool, Settings);
  if (Path.empty()) return -1;
  int Fds[2];
  if (pipe2(Fds, O_CLOEXEC) != 0) return -1;
  std::vector<std::string> ArgText = {Tool};
  ArgText.insert(ArgText.end(), Args.begin(), Args.end());
  std::vector<char*> Argv;
  for (std::string& A : ArgText) Argv.push_back(A.data());
  Argv.push_back(nullptr);
  const pid_t Parent = getpid();
  const pid_t Pid = fork();
  if (Pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != Parent) _exit(127);
    const int Null = open("/dev/null", O_RDWR);
    if (Null >= 0) {
      dup2(Null, 0);
      dup2(Null, 2);
    }
    dup2(Fds[1], 1);
    execv(Path.c_str(), Argv.data());
    _exit(127);
  }
  close(Fds[1]);
  if (Pid < 0) {
    close(Fds[0]);
    return -1;
  }
  // A regular file is read in a moment; a probe that hangs is given up after a while. One on a
  // slow disk is no silence to the program: the adapter says what it does (Heartbeat.h).
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  THeartbeat Heartbeat("looking at the source with " + Tool, SteadySeconds());
  bool TimedOut = false;
  for (;;) {
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now()).count();
    if (Left <= 0) {
      TimedOut = true;
      break;
    }
    pollfd P = {Fds[0], POLLIN, 0};
    const int N = poll(&P, 1, static_cast<int>(std::min<long long>(Left, 200)));
    if (const std::string Line = Heartbeat.Beat(SteadySeconds(), [Pid] { return ProcessesWork({Pid}); }); !Line.empty())
      WriteOwnLine(Settings.OutputFd, Line);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) continue;
    char Buffer[1024];
    const ssize_t Got = read(Fds[0], Buffer, sizeof Buffer);
    if (Got < 0 && errno == EINTR) continue;
    if (Got <= 0) break;
    if (Output.size() < 65536) Output.append(Buffer, static_cast<std::size_t>(Got));
  }
  close(Fds[0]);
  if (TimedOut) kill(Pid, SIGKILL);
  int Status = 0;
  while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
  }
  return !TimedOut && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

bool IsRegularFile(const std::string& File)
{
  struct stat St {};
  return !File.empty() && stat(File.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

}  // namespace

bool ProbeSource(const std::string& File, const std::string& Entries, const TExecutorSettings& Settings,
                 std::string& Output, const std::vector<std::string>& Options)
{
  Output.clear();
  if (!IsRegularFile(File)) return false;
  std::vector<std::string> Args = {"-v", "error"};
  Args.insert(Args.end(), Options.begin(), Options.end());
  // "file:" keeps a name with a colon or a leading '-' a plain file name.
  for (const std::string& A : {std::string("-show_entries"), Entries, std::string("-of"), std::string("csv=p=0"), "file:" + File})
    Args.push_back(A);
  return RunForOutput("ffprobe", Args, Settings, Output) == 0;
}

bool IdentifySource(const std::string& File, const TExecutorSettings& Settings, std::string& Output)
{
  Output.clear();
  if (!IsRegularFile(File)) return false;
  // The demuxer's header is read, no picture is written. A name with a leading '-' is no option.
  const std::string Name = File[0] == '-' ? "./" + File : File;
  RunForOutput("mencoder", {"-msglevel", "all=-1:identify=6", "-nosound", "-ovc", "copy", "-frames", "0", "-o",
                            "/dev/null", Name},
               Settings, Output);
  return Output.find("ID_") != std::string::npos;
}

bool IdentifyDvdTitle(const std::string& Device, const std::string& Title, const TExecutorSettings& Settings,
                      std::string& Output)
{
  Output.clear();
  // The stream's own lines name each sound track's channels ("audio stream: 0 format: ac3 (5.1)").
  std::vector<std::string> Args = {"-msglevel", "all=-1:identify=6:open=6", "-nosound", "-ovc", "copy", "-frames", "0"};
  if (!Device.empty()) {
    Args.push_back("-dvd-device");
    Args.push_back(Device);
  }
  for (const std::string& A : {std::string("-o"), std::string("/dev/null"), Title}) Args.push_back(A);
  RunForOutput("mencoder", Args, Settings, Output);
  return Output.find("ID_DVD_") != std::string::npos;
}

std::vector<long> AudioTrackIds(const std::string& ProbeLines)
{
  std::vector<long> Pids;
  std::istringstream Lines(ProbeLines);
  for (std::string Line; std::getline(Lines, Line);) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ',')) Line.pop_back();
    std::vector<std::string> Fields;
    std::istringstream F(Line);
    for (std::string Field; std::getline(F, Field, ',');) Fields.push_back(Field);
    if (Fields.size() < 2 || Fields[1] != "audio") continue;
    long Pid = -1;
    if (Fields.size() >= 3 && !Fields[2].empty()) {
      char* End = nullptr;
      const long V = std::strtol(Fields[2].c_str(), &End, 0);
      if (End && *End == '\0' && V >= 0) Pid = V;
    }
    Pids.push_back(Pid);
  }
  return Pids;
}

std::vector<long> PlayerAudioIds(const std::string& IdentifyLines)
{
  std::vector<long> Ids;
  std::istringstream Lines(IdentifyLines);
  for (std::string Line; std::getline(Lines, Line);) {
    while (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Line.rfind("ID_AUDIO_ID=", 0) != 0) continue;
    const long Id = WholeNumber(Line.substr(12), -1);
    if (Id >= 0 && std::find(Ids.begin(), Ids.end(), Id) == Ids.end()) Ids.push_back(Id);
  }
  return Ids;
}

void ChooseLavfAudioTrack(TToolPlan& Plan, const std::vector<long>& Pids, const std::vector<long>& PlayerIds)
{
  if (Plan.Steps.empty() || Plan.Steps[0].Processes.empty()) return;
  TToolProcess& Mencoder = Plan.Steps[0].Processes[0];
  if (Mencoder.Program != "mencoder") return;
  std::vector<std::string>& A = Mencoder.Args;
  std::size_t I = 0;
  while (I + 1 < A.size()) {
    if (A[I] != "-aid") {
      ++I;
      continue;
    }
    const long Asked = WholeNumber(A[I + 1], -1);
    std::size_t Track = 0;
    while (Track < Pids.size() && Pids[Track] != Asked) ++Track;
    if (Track == Pids.size()) {
      // Without libavformat's ids, the player's order of the ids gives the track's number.
      const auto At = std::find(PlayerIds.begin(), PlayerIds.end(), Asked);
      if (At != PlayerIds.end() && static_cast<std::size_t>(At - PlayerIds.begin()) < Pids.size())
        Track = static_cast<std::size_t>(At - PlayerIds.begin());
    }
    if (Track < Pids.size()) {
      A[I + 1] = std::to_string(Track);
      I += 2;
    } else if (Asked < 0 || static_cast<std::size_t>(Asked) >= Pids.size()) {
      A.erase(A.begin() + static_cast<std::ptrdiff_t>(I), A.begin() + static_cast<std::ptrdiff_t>(I + 2));
    } else {
      I += 2;
    }
  }
}

void ChooseSourceAudioTrack(TToolPlan& Plan, const TExecutorSettings& Settings)
{
  if (Plan.AudioIdSource.empty()) return;
  std::string Tracks;
  if (!ProbeSource(Plan.AudioIdSource, "stream=index,codec_type,id", Settings, Tracks)) return;
  const std::vector<long> Ids = AudioTrackIds(Tracks);
  std::vector<long> PlayerIds;
  // A container without ids in libavformat (ASF, AVI, Matroska) and more than one track: the
  // player's own demuxer tells which id is which track.
  if (Ids.size() > 1 && std::find(Ids.begin(), Ids.end(), -1) != Ids.end()) {
    std::string Lines;
    if (IdentifySource(Plan.AudioIdSource, Settings, Lines)) PlayerIds = PlayerAudioIds(Lines);
  }
  ChooseLavfAudioTrack(Plan, Ids, PlayerIds);
}

}  // namespace qv::tools
