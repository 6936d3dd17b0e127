// Keeping a mencoder trim's end inside its source (see TrimEnd.h).
#include "tools/adapter/TrimEnd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace qv::tools {

double TrimSeconds(const std::string& Text)
{
  if (Text.empty()) return -1;
  double Total = 0;
  std::size_t Start = 0;
  int Parts = 0;
  for (;;) {
    const std::size_t Colon = Text.find(':', Start);
    const std::string Part = Text.substr(Start, Colon == std::string::npos ? std::string::npos : Colon - Start);
    if (Part.empty() || Part.find_first_not_of("0123456789.") != std::string::npos ||
        Part.find('.') != Part.rfind('.') || Part == ".")
      return -1;
    Total = Total * 60 + std::strtod(Part.c_str(), nullptr);
    if (++Parts > 3) return -1;
    if (Colon == std::string::npos) break;
    if (Part.find('.') != std::string::npos) return -1;  // only the seconds have a fraction
    Start = Colon + 1;
  }
  return Total;
}

double SourceSeconds(const std::string& File, const TExecutorSettings& Settings)
{
  struct stat St {};
  if (File.empty() || stat(File.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return -1;
  const std::string Probe = FindTool("ffprobe", Settings);
  if (Probe.empty()) return -1;
  int Fds[2];
  if (pipe2(Fds, O_CLOEXEC) != 0) return -1;
  // "file:" keeps a name with a colon or a leading '-' a plain file name.
  std::vector<std::string> ArgText = {"ffprobe", "-v", "error", "-show_entries", "format=duration:stream=duration",
                                      "-of", "csv=p=0", "file:" + File};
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
    execv(Probe.c_str(), Argv.data());
    _exit(127);
  }
  close(Fds[1]);
  if (Pid < 0) {
    close(Fds[0]);
    return -1;
  }
  // A regular file is read in a moment; a probe that hangs is given up after a while.
  std::string Text;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool TimedOut = false;
  for (;;) {
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now()).count();
    if (Left <= 0) {
      TimedOut = true;
      break;
    }
    pollfd P = {Fds[0], POLLIN, 0};
    const int N = poll(&P, 1, static_cast<int>(Left));
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) continue;
    char Buffer[1024];
    const ssize_t Got = read(Fds[0], Buffer, sizeof Buffer);
    if (Got < 0 && errno == EINTR) continue;
    if (Got <= 0) break;
    if (Text.size() < 65536) Text.append(Buffer, static_cast<std::size_t>(Got));
  }
  close(Fds[0]);
  if (TimedOut) kill(Pid, SIGKILL);
  int Status = 0;
  while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
  }
  if (TimedOut || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) return -1;
  double Shortest = -1;
  std::istringstream Lines(Text);
  for (std::string Line; std::getline(Lines, Line);) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ',')) Line.pop_back();
    const double V = TrimSeconds(Line);
    if (V > 0 && (Shortest < 0 || V < Shortest)) Shortest = V;
  }
  return Shortest;
}

void KeepTrimInsideSource(TToolPlan& Plan, double SourceLength)
{
  if (Plan.TrimSource.empty() || SourceLength <= 0 || Plan.Steps.empty() || Plan.Steps[0].Processes.empty()) return;
  TToolProcess& Mencoder = Plan.Steps[0].Processes[0];
  if (Mencoder.Program != "mencoder") return;
  const double End = SourceLength - TrimEndMargin;
  if (Plan.TrimStart + Plan.TrimLength <= End || Plan.TrimStart >= End) return;
  // mencoder takes the last -endpos it is given.
  for (std::size_t I = Mencoder.Args.size(); I >= 2; --I)
    if (Mencoder.Args[I - 2] == "-endpos") {
      char Buffer[32];
      std::snprintf(Buffer, sizeof Buffer, "%.3f", End - Plan.TrimStart);
      Mencoder.Args[I - 1] = Buffer;
      Plan.TrimLength = End - Plan.TrimStart;
      return;
    }
}

}  // namespace qv::tools
