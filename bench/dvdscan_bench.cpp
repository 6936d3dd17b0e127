// The DVD title scan's player runs against the peer users pick instead, HandBrake's command-line
// tool, scanning the same DVD-Video folder of three titles ("--scan -t 0": every title). The
// program's scan is four separate player starts, each with the command line it uses: the
// identify run of the disc, then per title a verbose run from 90 seconds in; every run is ended
// at its first playback status line, as the program's line parser does. Each run goes through
// the process runner and is timed apart, so that the print shows where the time goes; the sum
// against the peer's scan is the ratio (median and spread over alternating pairs, goal beside
// it); a bare player start on a plain file shows the part of every run that no disc causes. The folder is authored at run time by ffmpeg and dvdauthor (three 100-second titles) in
// a scratch folder that is removed at the end. Needs mplayer, ffmpeg, dvdauthor and
// HandBrakeCLI; says so and ends without them. QV_BENCH_PAIRS sets the number of pairs (5).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QuietRun.h"
#include "ScratchFolder.h"
#include "core/XcCreateProcess.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/os/ToolLinks.h"
#include "platform/win/WinUser.h"

namespace {

using qv::bench::Median;
using qv::bench::RunQuiet;

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point T0) { return std::chrono::duration<double, std::milli>(Clock::now() - T0).count(); }

double ChildCpuMs()
{
  rusage U{};
  getrusage(RUSAGE_CHILDREN, &U);
  auto Ms = [](const timeval& T) { return static_cast<double>(T.tv_sec) * 1000.0 + static_cast<double>(T.tv_usec) / 1000.0; };
  return Ms(U.ru_utime) + Ms(U.ru_stime);
}

// Runs a shell command (made of fixed texts and the scratch folder's name) quietly.
bool Make(const std::string& Command) { return std::system((Command + " >/dev/null 2>&1").c_str()) == 0; }

// One player run through the process runner, ended at its first playback status line (or
// when the player ends by itself); its wall time in milliseconds, negative when it did not
// start.
double PlayerRun(const std::string& CommandLine, const std::string& WorkFolder)
{
  TXcCreateProcess Runner(nullptr);
  Runner.GetStartupInfo()->ShowWindow = swHide;
  Runner.GetStartupInfo()->DefaultWindowState = false;
  Runner.SetConsoleOptions({coOwnerData, coRedirect});
  Runner.SetCurrentDirectory(WorkFolder);
  Runner.SetCommandLine(CommandLine);
  bool Done = false, Killed = false;
  Runner.SetOnRead([&](TObject*, const String& S, bool) {
    const auto First = S.find_first_not_of(' ');
    if (Killed || First == String::npos) return;
    if (S.compare(First, 2, "A:") == 0 || S.compare(First, 2, "V:") == 0) {
      Killed = true;
      Runner.KillProcess();
    }
  });
  Runner.OnTerminate = [&](TObject*, Cardinal) { Done = true; };
  const auto T0 = Clock::now();
  try {
    Runner.StartProcess();
  } catch (...) {
    return -1;
  }
  MSG M;
  while (!Done && GetMessageA(&M, nullptr, 0, 0) > 0) DispatchMessageA(&M);
  return Since(T0);
}

}  // namespace

int main()
{
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  for (const char* Tool : {"mplayer", "ffmpeg", "dvdauthor", "HandBrakeCLI"})
    if (qv::os::FindProgramOnSystemPath(Tool).empty()) {
      std::printf("DVD title scan benchmark skipped: %s is not installed\n", Tool);
      return 0;
    }
  const char* PairsText = std::getenv("QV_BENCH_PAIRS");
  const int Pairs = std::max(3, PairsText ? std::atoi(PairsText) : 5);
  const std::string Dir = qv::bench::MakeScratchFolder("qv-dvdscanbench-");
  if (Dir.empty()) return 1;
  std::filesystem::create_directories(Dir + "home");
  setenv("HOME", (Dir + "home").c_str(), 1);  // the peer keeps its settings there
  const std::string Work = Dir + "work/", Disc = Dir + "DISC";
  std::filesystem::create_directories(Work);
  const char* Path = std::getenv("PATH");
  qv::os::ProvideToolLinks(Work, Path ? Path : "", "");
  bool Made = true;
  for (const char* Title : {"a", "b", "c"})
    Made = Made && Make("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i "
                        "sine=frequency=440 -t 100 -target pal-dvd -ac 2 '" + Dir + Title + ".mpg'");
  for (const char* Title : {"a", "b", "c"})
    Made = Made && Make("VIDEO_FORMAT=PAL dvdauthor -o '" + Disc + "' -t '" + Dir + Title + ".mpg'");
  Made = Made && Make("VIDEO_FORMAT=PAL dvdauthor -o '" + Disc + "' -T");
  if (!Made) {
    std::printf("DVD title scan benchmark: ffmpeg or dvdauthor could not make the disc folder\n");
    return 1;
  }

  SetDisplayBackend(std::make_unique<THeadlessDisplay>());
  // The command lines the scan gives the player (a folder path: the device part in quotes).
  const std::string Player = "\"" + Work + "mplayer.exe\"", Device = "\"" + Disc + "\" ";
  std::vector<std::string> Commands{Player + " -af volume=-200 -vo null -identify -dvd-device " + Device +
                                    " dvd:// -wid 0"};
  for (int N = 1; N <= 3; ++N)
    Commands.push_back(Player + " -ss 90 -af volume=-200 -vo null -dvd-device " + Device + " dvd://" + std::to_string(N) +
                       "  -v 2 -wid 0");
  const char* const Names[] = {"  identify run of the disc", "  title 1 from 90 s, verbose", "  title 2 from 90 s, verbose",
                               "  title 3 from 90 s, verbose"};

  std::vector<std::vector<double>> RunMs(Commands.size());
  std::vector<double> Ours, Peer, Ratios, OursCpu, PeerCpu;
  bool Failed = false;
  auto RunOurs = [&] {
    const double C0 = ChildCpuMs();
    double Sum = 0;
    for (std::size_t I = 0; I < Commands.size(); ++I) {
      const double Ms = PlayerRun(Commands[I], Work);
      Failed |= Ms < 0;
      RunMs[I].push_back(Ms);
      Sum += Ms;
    }
    OursCpu.push_back(ChildCpuMs() - C0);
    return Sum;
  };
  auto RunPeer = [&] {
    const double C0 = ChildCpuMs();
    const auto T0 = Clock::now();
    Failed |= !RunQuiet({"HandBrakeCLI", "-i", Disc, "--scan", "-t", "0"});
    const double Ms = Since(T0);
    PeerCpu.push_back(ChildCpuMs() - C0);
    return Ms;
  };
  for (int I = 0; I < Pairs; ++I) {
    double O = 0, P = 0;
    if (I % 2 == 0) {
      O = RunOurs();
      P = RunPeer();
    } else {
      P = RunPeer();
      O = RunOurs();
    }
    Ours.push_back(O);
    Peer.push_back(P);
    Ratios.push_back(P > 0 ? O / P : 0);
  }
  std::printf("%-44s %9.2f ms vs %9.2f ms  ratio %.2f (%.2f-%.2f)  goal <= 1.2 where fewer or cheaper runs are "
              "allowed\n",
              "DVD title scan (4 player runs) vs the peer's", Median(Ours), Median(Peer), Median(Ratios),
              *std::min_element(Ratios.begin(), Ratios.end()), *std::max_element(Ratios.begin(), Ratios.end()));
  for (std::size_t I = 0; I < Commands.size(); ++I) std::printf("%-44s %9.2f ms\n", Names[I], Median(RunMs[I]));
  // The floor of every run: the player started on a plain file, ended after opening it.
  std::vector<double> Bare;
  for (int I = 0; I < Pairs; ++I) Bare.push_back(PlayerRun(Player + " -vo null -ao null -frames 0 \"" + Dir + "a.mpg\"", Work));
  std::printf("%-44s %9.2f ms\n", "  a bare player start (plain file, no disc)", Median(Bare));
  std::printf("  processor time of the tools per scan: ours %.0f ms, the peer %.0f ms\n", Median(OursCpu),
              Median(PeerCpu));
  if (Failed) std::printf("a player run or a peer scan failed\n");
  return Failed ? 1 : 0;
}
