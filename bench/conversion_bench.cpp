// One conversion job through the program with its default options (crop detection on: job
// list, crop detection, driver, command lines, runner, watchdogs and progress) against the
// same work done the plainest way: every tool run the program made for the job (the
// crop-detection grabs and the encode), with the same command lines in the same folders, one
// after the other, started directly without a shell, each one's output read through a pipe by
// a plain thread 1,024 bytes at a time. Runs alternate, program and direct, for at least 10
// pairs; the median of the pair ratios, its spread and the goal are printed, and the CPU time
// the program's own process spends per job (the tools' time not counted) with the number of
// status lines the encoder wrote, and that time as a share of the CPU time of the tools it ran
// (the goal is 2 % at most; processor times hold still where wall times do not). The
// comparison is repeated with crop detection off (the encode alone on both sides). Needs the
// installed mencoder, mplayer and ffmpeg; says so and ends without them. QV_BENCH_PAIRS sets
// the number of pairs (10 at least).
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RatioRuns.h"
#include "ScratchFolder.h"
#include "core/CodecPresets.h"
#include "core/CropDetect.h"
#include "core/MainForm.h"
#include "core/RunControl.h"
#include "core/SourceRow.h"
#include "core/qv_convert.h"
#include "core/qv_joblist.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Pipes.h"
#include "platform/os/Process.h"
#include "platform/os/Wait.h"

namespace {

// The CPU time of this process so far (all its threads, no child processes), in user mode
// and in the system.
struct TCpu {
  double UserMs = 0, SystemMs = 0;
};

TCpu ProcessCpu(int Who = RUSAGE_SELF)
{
  rusage U{};
  getrusage(Who, &U);
  auto Ms = [](const timeval& T) { return static_cast<double>(T.tv_sec) * 1000.0 + static_cast<double>(T.tv_usec) / 1000.0; };
  return {Ms(U.ru_utime), Ms(U.ru_stime)};
}

// One tool run as the program made it: its command line and its current folder (empty: this
// process's own).
struct TToolRun {
  std::string Line, Folder;
};

// Runs Line in Folder; its output goes through a pipe to a plain reader. Whether it ended with
// exit code 0; Lines gets the number of lines and carriage-return updates it wrote.
bool RunDirect(const TToolRun& Run, long& Lines)
{
  HANDLE ReadEnd = nullptr, WriteEnd = nullptr;
  if (!CreatePipe(&ReadEnd, &WriteEnd, nullptr, 0)) return false;
  STARTUPINFOA Info;
  Info.dwFlags = STARTF_USESTDHANDLES;
  Info.hStdOutput = WriteEnd;
  Info.hStdError = WriteEnd;
  PROCESS_INFORMATION Pi;
  std::string Command = Run.Line;
  const BOOL Started = CreateProcessA(nullptr, Command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      Run.Folder.empty() ? nullptr : Run.Folder.c_str(), &Info, &Pi);
  CloseHandle(WriteEnd);
  if (!Started) {
    CloseHandle(ReadEnd);
    return false;
  }
  Lines = 0;
  std::thread Reader([&] {
    char Buffer[1024];
    DWORD N = 0;
    while (ReadFile(ReadEnd, Buffer, sizeof Buffer, &N, nullptr))
      for (DWORD I = 0; I < N; ++I) Lines += Buffer[I] == '\n' || Buffer[I] == '\r';
  });
  Reader.join();
  WaitForSingleObject(Pi.hProcess, INFINITE);
  DWORD Code = 1;
  GetExitCodeProcess(Pi.hProcess, &Code);
  CloseHandle(Pi.hProcess);
  CloseHandle(Pi.hThread);
  CloseHandle(ReadEnd);
  return Code == 0;
}

// The runs one after the other. Whether the last (the encode) ended with exit code 0; Lines
// gets its number of status lines. A grab that fails fails for the program too: its exit code
// is not the bench's business.
bool RunAllDirect(const std::vector<TToolRun>& Runs, long& Lines)
{
  bool Ok = !Runs.empty();
  for (std::size_t I = 0; I < Runs.size(); ++I) {
    const bool Ended = RunDirect(Runs[I], Lines);
    if (I + 1 == Runs.size()) Ok = Ended;
  }
  return Ok;
}

double Median(std::vector<double> V)
{
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V[V.size() / 2];
}

}  // namespace

int main()
{
  for (const char* Tool : {"/usr/bin/mencoder", "/usr/bin/mplayer", "/usr/bin/ffmpeg"})
    if (!std::filesystem::exists(Tool)) {
      std::printf("conversion benchmark skipped: %s is not installed\n", Tool);
      return 0;
    }
  const char* PairsText = getenv("QV_BENCH_PAIRS");
  const int Pairs = std::max(10, PairsText ? atoi(PairsText) : 10);
  SetDisplayBackend(std::make_unique<THeadlessDisplay>());
  const std::string Dir = qv::bench::MakeScratchFolder("qv-convbench-");
  if (Dir.empty()) {
    std::printf("conversion benchmark: no scratch folder\n");
    return 1;
  }
  WorkFolder = Dir + "work/";
  std::filesystem::create_directories(WorkFolder + "temp");
  for (const char* Tool : {"mencoder", "mplayer", "ffmpeg"})
    std::filesystem::create_symlink(std::string("/usr/bin/") + Tool, WorkFolder + Tool + ".exe");
  const std::string Clip = Dir + "clip.avi";
  const std::string Make = "ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=25 -f lavfi -i "
                           "sine=frequency=440:sample_rate=44100 -t 20 -c:v mpeg4 -c:a mp3 -ac 2 " + Clip;
  if (system(Make.c_str()) != 0) {
    std::printf("conversion benchmark: the clip could not be made\n");
    return 1;
  }
  ResetRunState();
  BatchRunning = false;
  auto* Form = new TForm1(nullptr);
  AppendCodecPresets(Form->codecgrid);
  Form->dq->SetColCount(22);
  Form->dq->SetCells(0, 1, "Bench Player");
  Form->dq->SetCells(1, 1, "480x272");
  Form->dq->SetCells(2, 1, "800");
  Form->dq->SetCells(3, 1, "128");
  Form->dq->SetCells(4, 1, "xvid_mp3");
  Form->dq->SetCells(6, 1, "25");
  for (int C : {7, 8}) Form->dq->SetCells(C, 1, "0");
  Form->dq->SetCells(9, 1, "2");
  Form->dq->SetCells(10, 1, "5");
  Form->dq->SetCells(11, 1, "1");
  Form->dq->SetCells(12, 1, Dir + "out/");
  auto* Src = Form->StringGrid1;
  const std::pair<int, std::string> Cells[] = {
      {scNumber, "00001"}, {scType, "VIDEO"}, {scLength, "20"}, {scVideoCodec, "mpeg4"}, {scWidth, "640"},
      {scHeight, "480"}, {scFrameRate, "25"}, {scAspect, "0"}, {scSourcePath, Clip},
      {scInputArgs, qv::os::QuoteCommandLinePath(Clip) + " "}, {scTrimStart, "0"}, {scTrimEnd, "20"}, {scSubtitlesOn, "NO"},
      {scConvertSeconds, "20"}, {scOutputName, "clip"}, {scDisplayWidth, "640"}, {scDisplayHeight, "480"}};
  // The program's default options: crop detection stays on, wired as the main window wires it.
  ConversionOptions = TConversionOptions();
  RunHooks.AutoDetectCrop = [](int Row) { AutoDetectCrop(Row); };
  InstallRunControl();

  // Every tool run of a job, as the runner's end event sees it.
  TXcCreateProcess* Runner = Form->XcCreateProcess1;
  std::vector<TToolRun> Runs;
  bool Recording = false;
  Runner->OnTerminate = [&, Chained = Runner->OnTerminate](TObject* Sender, Cardinal Code) {
    if (Recording) Runs.push_back({Runner->GetCommandLine(), Runner->GetCurrentDirectory()});
    if (Chained) Chained(Sender, Code);
  };

  auto Prepare = [&] {
    std::filesystem::remove_all(Dir + "out");
    std::filesystem::create_directories(Dir + "out");
    for (const auto& [C, T] : Cells) Src->SetCells(C, 1, T);
    Src->SetCells(scConvert, 1, "Yes");
  };
  bool Failed = false;
  std::vector<double> CpuMs, UserMs, ToolMs, Share;
  auto Program = [&] {
    const TCpu Before = ProcessCpu(), ToolsBefore = ProcessCpu(RUSAGE_CHILDREN);
    GoClick();
    const TCpu After = ProcessCpu(), ToolsAfter = ProcessCpu(RUSAGE_CHILDREN);
    UserMs.push_back(After.UserMs - Before.UserMs);
    CpuMs.push_back(UserMs.back() + After.SystemMs - Before.SystemMs);
    // The tools the program ran for the job (the grabs and the encoder), ended and waited for.
    ToolMs.push_back(ToolsAfter.UserMs - ToolsBefore.UserMs + ToolsAfter.SystemMs - ToolsBefore.SystemMs);
    Share.push_back(ToolMs.back() > 0 ? 100 * CpuMs.back() / ToolMs.back() : 0);
    Failed |= !std::filesystem::exists(Dir + "out/clip.avi");
  };
  // Once untimed: it gives the tool runs as the program made them.
  auto RecordJob = [&] {
    Runs.clear();
    Recording = true;
    Prepare();
    Program();
    Recording = false;
    CpuMs.clear();
    UserMs.clear();
    ToolMs.clear();
    Share.clear();
    return Runs;
  };
  auto PrintCpu = [&](const char* What) {
    std::printf("  program process CPU per job%s: median %.1f ms (%.1f-%.1f), %.1f ms of it in user mode\n", What,
                Median(CpuMs), *std::min_element(CpuMs.begin(), CpuMs.end()),
                *std::max_element(CpuMs.begin(), CpuMs.end()), Median(UserMs));
    // Stable on a loaded machine where the wall ratio is not: the program's own share of the work.
    std::printf("  the tools' CPU per job: median %.0f ms; the program's own CPU is %.2f %% of it (%.2f-%.2f)  "
                "goal <= 2 %%\n",
                Median(ToolMs), Median(Share), *std::min_element(Share.begin(), Share.end()),
                *std::max_element(Share.begin(), Share.end()));
  };
  const std::vector<TToolRun> JobRuns = RecordJob();
  long Lines = 0;
  const auto R = qv::bench::AlternateRuns(Pairs, Prepare, Program, [&] { Failed |= !RunAllDirect(JobRuns, Lines); });
  qv::bench::PrintRatio("conversion job vs its tool runs run directly", R, "<= 1.02");
  PrintCpu("");
  std::printf("  %zu tool runs per job; the encoder wrote %ld status lines\n", JobRuns.size(), Lines);
  // Without crop detection the job is the encode alone.
  ConversionOptions.NoCropping = true;
  const std::vector<TToolRun> PlainRuns = RecordJob();
  const auto Plain =
      qv::bench::AlternateRuns(Pairs, Prepare, Program, [&] { Failed |= !RunAllDirect(PlainRuns, Lines); });
  ConversionOptions = TConversionOptions();
  qv::bench::PrintRatio("the same job, crop detection off", Plain, "<= 1.02");
  PrintCpu(" without crop detection");
  std::printf("  %zu tool runs per job\n", PlainRuns.size());
  if (Failed)
    for (const TToolRun& Run : JobRuns) std::printf("a run failed; the job's tool runs: %s\n", Run.Line.c_str());
  delete Form;
  std::filesystem::remove_all(Dir);
  return Failed ? 1 : 0;
}
