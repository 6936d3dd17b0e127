// The program's DVD title scan (ScanDvd, as the scan pipeline calls it: the identify run of the
// disc, then the scans of the titles the identify run did not describe, each ended at its first
// playback status line by the line parser) against the peer users pick instead, HandBrake's
// command-line tool, scanning the same DVD-Video folder of three titles ("--scan -t 0": every
// title). The folder is authored at run time by ffmpeg and dvdauthor (three 100-second titles)
// in a scratch folder that is removed at the end; the program's minimum title length is set
// below 100 seconds, so the scan makes the runs it makes on such a disc: the identify run and
// the scans of titles 2 and 3 (title 1 is the one the identify run describes). The print gives
// the median ratio and its spread over alternating pairs (goal beside it), the player runs per
// scan, and a bare player start on a plain file (the part of every run that no disc causes).
// Needs mplayer, ffmpeg, dvdauthor and HandBrakeCLI; says so and ends without them.
// QV_BENCH_PAIRS sets the number of pairs (5).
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
#include "core/DvdScan.h"
#include "core/MainForm.h"
#include "core/qv_detect.h"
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
  ResetRunState();
  WorkFolder = Work;
  MinTitleSeconds = 60;
  auto* Form = new TForm1(nullptr);
  // The runner as the main window wires it for detection: its lines go to the line parser, its
  // end clears ToolRunning.
  TXcCreateProcess* Runner = Form->XcCreateProcess1;
  Runner->GetStartupInfo()->ShowWindow = swHide;
  Runner->GetStartupInfo()->DefaultWindowState = false;
  Runner->SetConsoleOptions({coOwnerData, coRedirect});
  TDetectionLineFeed Feed;
  Runner->SetOnRead([&](TObject*, const String& S, bool) {
    ToolRunning = true;
    StallTicks = 0;
    Feed.Report(S, Runner->GetOutputReader());
  });
  Runner->OnTerminate = [&](TObject*, Cardinal) {
    Feed.Flush();
    ToolRunning = false;
  };
  int PlayerRuns = 0;
  TDetectionHost& Host = DetectionHost();
  Host = TDetectionHost();
  Host.Runner = Runner;
  Host.ShowCommandLine = [&](const String&) { ++PlayerRuns; };
  const std::string Player = "\"" + Work + "mplayer.exe\"";

  std::vector<double> Ours, Peer, Ratios, OursCpu, PeerCpu;
  std::vector<int> Runs;
  int Queued = 0;
  bool Failed = false;
  auto RunOurs = [&] {
    TskSkinStringGrid* Queue = Form->StringGrid1;
    for (int C = 0; C < Queue->GetColCount(); ++C) Queue->SetCells(C, 1, "");
    Queue->SetRowCount(2);
    PlayerRuns = 0;
    const double C0 = ChildCpuMs();
    const auto T0 = Clock::now();
    ScanDvd(Disc, "DISC");
    const double Ms = Since(T0);
    OursCpu.push_back(ChildCpuMs() - C0);
    Runs.push_back(PlayerRuns);
    Queued = 0;
    for (int R = 1; R < Queue->GetRowCount(); ++R) Queued += Queue->GetCells(0, R).empty() ? 0 : 1;
    Failed |= Queued != 3;
    return Ms;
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
  std::printf("%-44s %9.2f ms vs %9.2f ms  ratio %.2f (%.2f-%.2f)  goal <= 1.2\n",
              "DVD title scan of the program vs the peer's", Median(Ours), Median(Peer), Median(Ratios),
              *std::min_element(Ratios.begin(), Ratios.end()), *std::max_element(Ratios.begin(), Ratios.end()));
  std::printf("  player runs per scan: %d (the identify run and the titles it did not describe); titles queued: %d\n",
              Runs.empty() ? 0 : Runs.back(), Queued);
  // The floor of every run: the player started on a plain file, ended after opening it.
  std::vector<double> Bare;
  for (int I = 0; I < Pairs; ++I) Bare.push_back(PlayerRun(Player + " -vo null -ao null -frames 0 \"" + Dir + "a.mpg\"", Work));
  std::printf("%-44s %9.2f ms\n", "  a bare player start (plain file, no disc)", Median(Bare));
  std::printf("  processor time of the tools per scan: ours %.0f ms, the peer %.0f ms\n", Median(OursCpu),
              Median(PeerCpu));
  double Load[3] = {0, 0, 0};
  if (getloadavg(Load, 3) > 0) std::printf("  machine load: %.1f %.1f %.1f\n", Load[0], Load[1], Load[2]);
  delete Form;
  if (Failed) std::printf("a scan that did not queue the three titles, or a peer scan that failed\n");
  return Failed ? 1 : 0;
}
