// Crop detection of one job through the program (AutoDetectCrop: five grabs, each a sample cut
// and a frame grab run through the tool adapter as the work folder links it, then the batch
// measurement and the vote) against the peer users pick instead, HandBrake's command-line tool,
// scanning the same clip ("--scan --previews 10:0": ten previews and its autocrop, its whole
// scan). The clip is 60 seconds of a 640 x 360 picture with black bars to 640 x 480, made by
// ffmpeg. Runs alternate; the median ratio, its spread and the goal (at most 2 x) are printed,
// with the CPU time of the program's own process per job and that of the tools it ran. Needs
// mplayer, mencoder, ffmpeg and HandBrakeCLI (`make bench` installs Debian's handbrake-cli);
// says so and ends without them. QV_BENCH_PAIRS sets the number of pairs (7 by default). The
// scratch folder is removed at the end.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QuietRun.h"
#include "ScratchFolder.h"
#include "RatioRuns.h"
#include "core/CropDetect.h"
#include "core/MainForm.h"
#include "core/SourceRow.h"
#include "core/XcCreateProcess.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/os/ToolLinks.h"

namespace {

using qv::bench::Median;
using qv::bench::RunQuiet;

double CpuMs(int Who)
{
  rusage U{};
  getrusage(Who, &U);
  auto Ms = [](const timeval& T) { return static_cast<double>(T.tv_sec) * 1000.0 + static_cast<double>(T.tv_usec) / 1000.0; };
  return Ms(U.ru_utime) + Ms(U.ru_stime);
}

}  // namespace

int main()
{
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  for (const char* Tool : {"mplayer", "mencoder", "ffmpeg", "HandBrakeCLI"})
    if (qv::os::FindProgramOnSystemPath(Tool).empty()) {
      std::printf("crop detection benchmark skipped: %s is not installed%s\n", Tool,
                  std::string(Tool) == "HandBrakeCLI" ? " (Debian's handbrake-cli; `make bench` installs it)" : "");
      return 0;
    }
  const char* PairsText = getenv("QV_BENCH_PAIRS");
  const int Pairs = std::max(3, PairsText ? atoi(PairsText) : 7);
  const std::string Dir = qv::bench::MakeScratchFolder("qv-cropbench-");
  if (Dir.empty()) return 1;
  std::filesystem::create_directories(Dir + "home");
  setenv("HOME", (Dir + "home").c_str(), 1);  // the peer keeps its settings there
  WorkFolder = Dir + "work/";
  std::filesystem::create_directories(WorkFolder + "temp");
  const char* Path = getenv("PATH");
  qv::os::ProvideToolLinks(WorkFolder, Path ? Path : "", QV_BENCH_TOOL_ADAPTER);
  const std::string Clip = Dir + "clip.avi";
  if (!RunQuiet({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                 "testsrc=size=640x360:rate=25,pad=640:480:0:60:black", "-f", "lavfi", "-i",
                 "sine=frequency=440:sample_rate=44100", "-t", "60", "-c:v", "mpeg4", "-q:v", "4", "-c:a", "mp3", Clip})) {
    std::printf("crop detection benchmark: ffmpeg could not make the clip\n");
    return 1;
  }

  SetDisplayBackend(std::make_unique<THeadlessDisplay>());
  ResetRunState();
  BatchRunning = false;
  auto* Form = new TForm1(nullptr);
  Form->XcCreateProcess1->OnTerminate = [](TObject*, Cardinal) { ToolRunning = false; };
  UiSync = true;
  TskSkinStringGrid* S = Form->StringGrid1;
  if (S->GetRowCount() < 2) S->SetRowCount(2);
  const std::string Input = "\"" + Clip + "\" ";
  for (auto [Col, Value] : {std::pair<int, std::string>{scNumber, "00001"}, {scType, "VIDEO"}, {scWidth, "640"},
                            {scHeight, "480"}, {scAspect, ""}, {scInputArgs, Input}, {scDisplayWidth, "640"},
                            {scDisplayHeight, "480"}})
    S->SetCells(Col, 1, Value);
  TskSkinStringGrid* J = Form->convertgrid;
  if (J->GetRowCount() < 2) J->SetRowCount(2);
  for (auto [Col, Value] : {std::pair<int, std::string>{0, "00001"}, {6, Input}, {15, "60"}, {16, "640x480"},
                            {27, "640"}, {28, "480"}, {53, "640"}, {54, "480"}, {58, "1"}})
    J->SetCells(Col, 1, Value);

  bool Failed = false;
  std::vector<double> OwnCpu, ToolCpu, PeerCpu;
  std::string Found;
  const auto R = qv::bench::AlternateRuns(
      Pairs, [&] { for (int C = 42; C <= 45; ++C) J->SetCells(C, 1, "0"); },
      [&] {
        const double Own = CpuMs(RUSAGE_SELF), Tools = CpuMs(RUSAGE_CHILDREN);
        Failed |= AutoDetectCrop(1) != TCropDetectResult::Measured;
        OwnCpu.push_back(CpuMs(RUSAGE_SELF) - Own);
        ToolCpu.push_back(CpuMs(RUSAGE_CHILDREN) - Tools);
        Found = J->GetCells(42, 1) + " " + J->GetCells(43, 1) + " " + J->GetCells(44, 1) + " " + J->GetCells(45, 1);
      },
      [&] {
        const double Before = CpuMs(RUSAGE_CHILDREN);
        Failed |= !RunQuiet({"HandBrakeCLI", "-i", Clip, "--scan", "--previews", "10:0"});
        PeerCpu.push_back(CpuMs(RUSAGE_CHILDREN) - Before);
      });
  qv::bench::PrintRatio("crop detection of one job vs the peer's scan", R, "<= 2");
  std::printf("  CPU per job: the program's process %.0f ms, the tools it ran %.0f ms; the peer %.0f ms\n",
              Median(OwnCpu), Median(ToolCpu), Median(PeerCpu));
  std::printf("  crop found at the last run (left, right, top, bottom): %s (the bars: 0 0 60 60, the crop a\n"
              "  few pixels more)\n", Found.c_str());
  double Load[3] = {0, 0, 0};
  if (getloadavg(Load, 3) > 0) std::printf("  machine load: %.1f %.1f %.1f\n", Load[0], Load[1], Load[2]);
  delete Form;
  if (Failed) std::printf("a crop detection or a peer scan failed\n");
  return Failed ? 1 : 0;
}
