// A whole job as a user runs it: the program started headless in a home of its own with
// "Convert automatically" and "Shutdown Quelvo when done", given a 60-second 1080p phone clip
// (H.264 and AAC in MP4, 1920 x 1080 at 30 pictures a second, moving picture and sound, made
// by ffmpeg), converting it for the device selected at start (1280 x 720) and ending by itself.
// Beside it, in the same run and alternating with it: HandBrake's command-line tool on the same
// clip with its preset "Fast 720p30" (the peer users pick instead; goal: at most 1.0 x its wall
// time), and ffmpeg alone doing the job's work (decode, scale to 1280 x 720, MPEG-4 part 2 at
// 2.3 Mbit/s, stereo AAC at 128 kbit/s into MP4: what the start-up device's line asks of the
// tools; goal: at most 1.5 x). Where the program's time goes is printed from its own
// tool runs as they come and go (identification, crop detection, encode, the output check, and
// the rest: start-up, the program's own steps and the waits between), and the processor time of
// the program's own process beside that of the tools it ran (goal: at most 1 %), from the
// program's /proc entry when it has ended and before it is reaped. The load average is printed
// with every run: the machine may be shared. Needs mplayer, mencoder, ffmpeg, ffprobe and
// HandBrakeCLI (`make bench` installs Debian's handbrake-cli); says so and ends without them.
// QV_BENCH_PAIRS sets the number of rounds (3 by default). The scratch folder is removed at the
// end.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "QuietRun.h"
#include "ScratchFolder.h"
#include "platform/os/ToolLinks.h"

namespace {

using Clock = std::chrono::steady_clock;
using qv::bench::Median;
using qv::bench::RunQuiet;

double Since(Clock::time_point T0) { return std::chrono::duration<double>(Clock::now() - T0).count(); }

std::string ReadText(const std::string& Path)
{
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

std::string LoadAverage()
{
  std::string L = ReadText("/proc/loadavg");
  return L.substr(0, L.find(' ', L.find(' ', L.find(' ') + 1) + 1));
}

// The steps of a job, told by the command lines of the program's own tool runs.
enum TStep { Identify, Crop, Encode, Check, Other, StepCount };
const char* const StepNames[StepCount] = {"identification", "crop detection", "encode", "output check", "other tools"};

TStep StepOf(const std::string& Line)
{
  if (Line.find("-identify") != std::string::npos || Line.find("format=duration") != std::string::npos) return Identify;
  if (Line.find("packet=") != std::string::npos) return Check;
  if (Line.find("image2") != std::string::npos || Line.find("-frames") != std::string::npos) return Crop;
  if (Line.find("harddup") != std::string::npos) return Encode;
  return Other;
}

// One run of the program: its wall time, the times of its steps (from the first tool of a step
// starting to the last one ending) and the processor times.
struct TProgramRun {
  bool Ok = false;
  double Wall = 0;
  double StepSeconds[StepCount] = {};
  double OwnCpu = 0, ToolCpu = 0;  // seconds
};

// The program's direct children now: process id and command line.
std::map<int, std::string> ChildrenOf(int Parent)
{
  std::map<int, std::string> Found;
  const std::string Tasks = "/proc/" + std::to_string(Parent) + "/task/";
  DIR* D = opendir(Tasks.c_str());
  if (!D) return Found;
  while (dirent* E = readdir(D)) {
    if (E->d_name[0] == '.') continue;
    std::istringstream Ids(ReadText(Tasks + E->d_name + "/children"));
    for (int Pid = 0; Ids >> Pid;) {
      std::string Line = ReadText("/proc/" + std::to_string(Pid) + "/cmdline");
      std::replace(Line.begin(), Line.end(), '\0', ' ');
      if (!Line.empty()) Found[Pid] = Line;
    }
  }
  closedir(D);
  return Found;
}

TProgramRun RunProgram(const std::string& Dir, const std::string& Clip)
{
  TProgramRun R;
  const std::string Home = Dir + "home/";
  std::filesystem::remove_all(Home);
  std::filesystem::create_directories(Home + ".local/share/Quelvo3");
  std::filesystem::create_directories(Home + ".mplayer");
  std::filesystem::create_directories(Dir + "run");
  std::filesystem::permissions(Dir + "run", std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  std::ofstream(Home + ".mplayer/config", std::ios::binary) << "ao=null\nlirc=no\n";
  std::ofstream(Home + ".local/share/Quelvo3/settings.txt", std::ios::binary) << "FullAuto\r\nselfexit\r\n";
  const auto T0 = Clock::now();
  const pid_t Pid = fork();
  if (Pid == 0) {
    setenv("HOME", Home.c_str(), 1);
    setenv("XDG_DATA_HOME", (Home + ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Home + ".config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (Dir + "run").c_str(), 1);
    setenv("QV_DISPLAY", "headless", 1);
    const int Null = open("/dev/null", O_RDWR);
    dup2(Null, 0);
    dup2(Null, 1);
    dup2(Null, 2);
    if (chdir(Dir.c_str()) != 0) _exit(127);
    execl(QV_BENCH_PROGRAM, QV_BENCH_PROGRAM, Clip.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The tools come and go while the program runs; each is seen every few milliseconds.
  std::map<int, std::pair<TStep, double>> Running;  // pid: step, first seen
  double First[StepCount], Last[StepCount];
  std::fill(std::begin(First), std::end(First), -1.0);
  std::fill(std::begin(Last), std::end(Last), -1.0);
  for (;;) {
    siginfo_t Info{};
    if (waitid(P_PID, static_cast<id_t>(Pid), &Info, WEXITED | WNOHANG | WNOWAIT) == 0 && Info.si_pid == Pid) break;
    const double Now = Since(T0);
    const std::map<int, std::string> Children = ChildrenOf(Pid);
    for (const auto& [Child, Line] : Children)
      // A child is known by its command line once it has started its tool (before that it is
      // a copy of the program, with the program's command line).
      if (!Running.count(Child) && Line.rfind(QV_BENCH_PROGRAM, 0) != 0) {
        const TStep S = StepOf(Line);
        Running[Child] = {S, Now};
        if (First[S] < 0) First[S] = Now;
      }
    for (auto I = Running.begin(); I != Running.end();)
      if (!Children.count(I->first)) {
        Last[I->second.first] = Now;
        I = Running.erase(I);
      } else {
        ++I;
      }
    usleep(10000);
  }
  R.Wall = Since(T0);
  for (const auto& [Child, Step] : Running) Last[Step.first] = R.Wall;
  for (int S = 0; S < StepCount; ++S)
    if (First[S] >= 0) R.StepSeconds[S] = std::max(Last[S], First[S]) - First[S];
  // The ended program's own times (all its threads) and those of the tools it waited for.
  std::istringstream Stat(ReadText("/proc/" + std::to_string(Pid) + "/stat"));
  std::string Field;
  std::vector<std::string> Fields;
  std::string Text = Stat.str();
  Text = Text.substr(Text.rfind(')') + 2);
  std::istringstream Rest(Text);
  while (Rest >> Field) Fields.push_back(Field);
  const double Tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  if (Fields.size() > 16) {
    R.OwnCpu = (atof(Fields[11].c_str()) + atof(Fields[12].c_str())) / Tick;
    R.ToolCpu = (atof(Fields[13].c_str()) + atof(Fields[14].c_str())) / Tick;
  }
  int Status = 0;
  waitpid(Pid, &Status, 0);
  R.Ok = WIFEXITED(Status) && WEXITSTATUS(Status) == 0 && std::filesystem::exists(Home + "phone.mp4");
  return R;
}

// Wall seconds of a plain tool run (its output thrown away); negative when it failed.
double TimeTool(const std::vector<std::string>& Args)
{
  const auto T0 = Clock::now();
  const bool Ok = RunQuiet(Args);
  return Ok ? Since(T0) : -1;
}

}  // namespace

int main()
{
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  for (const char* Tool : {"mplayer", "mencoder", "ffmpeg", "ffprobe", "HandBrakeCLI"})
    if (qv::os::FindProgramOnSystemPath(Tool).empty()) {
      std::printf("whole job benchmark skipped: %s is not installed%s\n", Tool,
                  std::string(Tool) == "HandBrakeCLI" ? " (Debian's handbrake-cli; `make bench` installs it)" : "");
      return 0;
    }
  const char* PairsText = getenv("QV_BENCH_PAIRS");
  const int Rounds = std::max(1, PairsText ? atoi(PairsText) : 3);
  const std::string Dir = qv::bench::MakeScratchFolder("qv-wholejob-");
  if (Dir.empty()) return 1;
  std::filesystem::create_directories(Dir + "hb");
  const std::string Clip = Dir + "phone.mp4";
  std::printf("whole job: making the 60-s 1080p phone clip ...\n");
  if (!RunQuiet({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-f",
                 "lavfi", "-i", "sine=frequency=440:sample_rate=48000:beep_factor=4", "-t", "60", "-c:v", "libx264",
                 "-preset", "veryfast", "-b:v", "12M", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-ac", "2",
                 Clip})) {
    std::printf("whole job benchmark: ffmpeg could not make the clip\n");
    return 1;
  }
  std::vector<double> Program, HandBrake, Ffmpeg, ToHandBrake, ToFfmpeg, Share, Steps[StepCount], Rest;
  bool Failed = false;
  for (int I = 0; I < Rounds; ++I) {
    std::printf("round %d, load average %s\n", I + 1, LoadAverage().c_str());
    double Hb = -1, Ff = -1;
    auto Peers = [&] {
      Hb = TimeTool({"HandBrakeCLI", "-i", Clip, "-o", Dir + "hb/out.mp4", "-Z", "Fast 720p30"});
      Ff = TimeTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", Clip, "-vf", "scale=1280:720", "-c:v", "mpeg4",
                     "-b:v", "2300k", "-c:a", "aac", "-b:a", "128k", "-ac", "2", Dir + "hb/out-ffmpeg.mp4"});
    };
    if (I % 2 == 1) Peers();
    const TProgramRun R = RunProgram(Dir, Clip);
    if (I % 2 == 0) Peers();
    if (!R.Ok || Hb <= 0 || Ff <= 0) {
      std::printf("  a run failed: program %s, HandBrake %s, ffmpeg %s\n", R.Ok ? "ok" : "FAILED", Hb > 0 ? "ok" : "FAILED",
                  Ff > 0 ? "ok" : "FAILED");
      Failed = true;
      continue;
    }
    double InSteps = 0;
    std::printf("  program %.2f s:", R.Wall);
    for (int S = 0; S < StepCount; ++S) {
      Steps[S].push_back(R.StepSeconds[S]);
      InSteps += R.StepSeconds[S];
      std::printf(" %s %.2f s,", StepNames[S], R.StepSeconds[S]);
    }
    Rest.push_back(std::max(0.0, R.Wall - InSteps));
    std::printf(" the rest %.2f s\n", Rest.back());
    std::printf("  HandBrake \"Fast 720p30\" %.2f s, ffmpeg alone %.2f s; program CPU %.2f s, its tools' %.2f s (%.2f %%)\n",
                Hb, Ff, R.OwnCpu, R.ToolCpu, R.ToolCpu > 0 ? 100 * R.OwnCpu / R.ToolCpu : 0);
    Program.push_back(R.Wall);
    HandBrake.push_back(Hb);
    Ffmpeg.push_back(Ff);
    ToHandBrake.push_back(R.Wall / Hb);
    ToFfmpeg.push_back(R.Wall / Ff);
    Share.push_back(R.ToolCpu > 0 ? 100 * R.OwnCpu / R.ToolCpu : 0);
  }
  if (!Program.empty()) {
    auto Range = [](const std::vector<double>& V) {
      char B[64];
      std::snprintf(B, sizeof B, "%.2f (%.2f-%.2f)", Median(V), *std::min_element(V.begin(), V.end()),
                    *std::max_element(V.begin(), V.end()));
      return std::string(B);
    };
    std::printf("whole job, median of %zu rounds (load average now %s):\n", Program.size(), LoadAverage().c_str());
    std::printf("  where the program's %.2f s go:", Median(Program));
    for (int S = 0; S < StepCount; ++S) std::printf(" %s %.2f s,", StepNames[S], Median(Steps[S]));
    std::printf(" the rest (start-up, own steps, waits) %.2f s\n", Median(Rest));
    std::printf("  program / HandBrake \"Fast 720p30\" (%.2f s)   ratio %s  goal <= 1.0\n", Median(HandBrake),
                Range(ToHandBrake).c_str());
    std::printf("  program / ffmpeg alone (%.2f s)               ratio %s  goal <= 1.5\n", Median(Ffmpeg),
                Range(ToFfmpeg).c_str());
    std::printf("  program's own CPU / its tools' CPU            %s %%  goal <= 1 %%\n", Range(Share).c_str());
  }
  return Failed ? 1 : 0;
}
