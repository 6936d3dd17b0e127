// Start-up of the program to its idle main window, headless and on a private Xvfb (when Xvfb is
// installed), as a ratio to a minimal program of ours that opens one empty window the same way
// (the application object, one form, shown, its messages handled). The pieces of start-up are
// timed apart as well, so that the slow step shows: the built-in skin's unpacking, the preset and
// device tables, the tool provision of the work folder (first start and a later start), and the
// work that waits for the message loop's first idle moment (the start-up disc scan). Every run
// is a fresh process (forked before anything is made), in a home folder of its own: the first
// start makes the work folder, later starts find it. The whole process is measured too: this
// program executes itself anew (loading, start-up, the idle window) and reports the processor
// time the new process used, against the same for the minimal window, in alternating pairs.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "app/FormSkin.h"
#include "app/MainWindow.h"
#include "app/ProgramMain.h"
#include "app/ProgramUnits.h"
#include "core/DeviceTables.h"
#include "core/MainForm.h"
#include "platform/os/ToolLinks.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point T0) { return std::chrono::duration<double, std::milli>(Clock::now() - T0).count(); }

// Runs Body in a fresh child process; the milliseconds it reports (negative when it failed).
double InChild(const std::function<double()>& Body)
{
  int Pipe[2];
  if (pipe(Pipe) != 0) return -1;
  const pid_t Pid = fork();
  if (Pid == 0) {
    close(Pipe[0]);
    const double Ms = Body();
    if (write(Pipe[1], &Ms, sizeof Ms) != sizeof Ms) _exit(2);
    _exit(0);  // no destructors: what the program does at its end is not measured
  }
  close(Pipe[1]);
  if (Pid > 0) qv::bench::AddScratchWriter(Pid);  // it works in the scratch HOME
  double Ms = -1;
  if (read(Pipe[0], &Ms, sizeof Ms) != sizeof Ms) Ms = -1;
  close(Pipe[0]);
  qv::bench::ForgetScratchWriter(Pid);
  int Status = 0;
  waitpid(Pid, &Status, 0);
  return Ms;
}

std::string Home;

void UseHome()
{
  setenv("HOME", Home.c_str(), 1);
  setenv("XDG_DATA_HOME", (Home + "/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (Home + "/.config").c_str(), 1);
}

void PumpUntilIdle()
{
  for (int I = 0; I < 3; ++I) Application->ProcessMessages();
}

double MinimalWindow()
{
  const auto T0 = Clock::now();
  Application->Initialize();
  TForm* Form = nullptr;
  Application->CreateForm(Form);
  Form->SetBounds(0, 0, 1000, 700);
  Form->Show();
  PumpUntilIdle();
  return Since(T0);
}

bool StartToIdleWindow()
{
  StartProgramUnits();
  String Failure;
  if (!CreateProgramWindows({}, Failure)) return false;
  ProgramMainWindow()->Show();
  PumpUntilIdle();
  return true;
}

double WholeStart()
{
  UseHome();
  SetDialogHandler([](TDialogRequest&) { return mrOk; });
  const auto T0 = Clock::now();
  return StartToIdleWindow() ? Since(T0) : -1;
}

// What waits for the first idle moment of the message loop (the start-up disc scan).
double FirstIdle()
{
  UseHome();
  SetDialogHandler([](TDialogRequest&) { return mrOk; });
  if (!StartToIdleWindow()) return -1;
  const auto T0 = Clock::now();
  bool Done = true;
  if (Application->OnIdle) Application->OnIdle(Application, Done);
  return Since(T0);
}

double SkinOnly()
{
  const auto T0 = Clock::now();
  ProgramSkinData();
  return Since(T0);
}

double TablesOnly()
{
  Application->Initialize();
  auto* Model = new TForm1(nullptr);
  (void)Model;
  const auto T0 = Clock::now();
  LoadCodecTable();
  return Since(T0);
}

double ToolProvision(bool Fresh)
{
  const std::string Work = Home + (Fresh ? "/provision-" + std::to_string(getpid()) : "/provision-kept");
  mkdir(Work.c_str(), 0755);
  const auto T0 = Clock::now();
  ExtractPlay(Work + "/");
  return Since(T0);
}

// Processor time this process has used since it began (user and system), in milliseconds.
double OwnCpuMs()
{
  rusage U{};
  getrusage(RUSAGE_SELF, &U);
  auto Ms = [](const timeval& T) { return 1000.0 * static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_usec) / 1000.0; };
  return Ms(U.ru_utime) + Ms(U.ru_stime);
}

// The whole process: this program executed anew with Mode ("whole" or "minimal"); it reports
// its processor time at the idle window through a pipe. Wall time runs from before the exec.
bool ExecToIdle(const char* Mode, double& CpuMs, double& WallMs)
{
  int Pipe[2];
  if (pipe(Pipe) != 0) return false;
  const auto T0 = Clock::now();
  const pid_t Pid = fork();
  if (Pid == 0) {
    close(Pipe[0]);
    const std::string Fd = std::to_string(Pipe[1]);
    execl("/proc/self/exe", "startup_bench", "--exec-child", Mode, Fd.c_str(), (char*)nullptr);
    _exit(127);
  }
  close(Pipe[1]);
  if (Pid > 0) qv::bench::AddScratchWriter(Pid);  // it works in the scratch HOME
  double Cpu = -1;
  const bool Got = read(Pipe[0], &Cpu, sizeof Cpu) == sizeof Cpu;
  WallMs = Since(T0);
  close(Pipe[0]);
  qv::bench::ForgetScratchWriter(Pid);
  int Status = 0;
  waitpid(Pid, &Status, 0);
  CpuMs = Cpu;
  return Got && Cpu >= 0;
}

// The executed copy: starts the window, reports, and leaves without clean-up.
int ExecChild(const char* Mode, int Fd)
{
  const bool Whole = std::strcmp(Mode, "whole") == 0;
  double Ms = Whole ? WholeStart() : MinimalWindow();
  double Cpu = Ms < 0 ? -1 : OwnCpuMs();
  if (write(Fd, &Cpu, sizeof Cpu) != sizeof Cpu) _exit(2);
  _exit(0);
}

double Median(std::vector<double> V)
{
  std::sort(V.begin(), V.end());
  return V.empty() ? -1 : V[V.size() / 2];
}

double MedianOf(int Runs, const std::function<double()>& Body)
{
  std::vector<double> V;
  for (int I = 0; I < Runs; ++I) {
    const double Ms = InChild(Body);
    if (Ms >= 0) V.push_back(Ms);
  }
  return Median(V);
}

void Measure(const char* Where)
{
  constexpr int Runs = 9;
  std::printf("\n-- %s --\n", Where);
  InChild(WholeStart);  // the first start makes the work folder; the runs below are later starts
  std::vector<double> Ours, Base, Ratios;
  for (int I = 0; I < Runs; ++I) {
    const double O = InChild(WholeStart), B = InChild(MinimalWindow);
    if (O < 0 || B <= 0) continue;
    Ours.push_back(O);
    Base.push_back(B);
    Ratios.push_back(O / B);
  }
  std::printf("%-44s %9.2f ms vs %9.2f ms  ratio %.1f  goal: well under 150 ms\n",
              "start-up to the idle main window", Median(Ours), Median(Base), Median(Ratios));
  // The executed pairs are cheap and their processor times spread widely on a machine that does
  // other work: more of them keep the median ratio from moving between one run and the next.
  constexpr int ExecPairs = 25;
  std::vector<double> CpuOurs, CpuBase, WallOurs, WallBase, CpuRatios;
  for (int I = 0; I < ExecPairs; ++I) {
    double CO = 0, WO = 0, CB = 0, WB = 0;
    const bool OursFirst = I % 2 == 0;
    bool Ok = OursFirst ? ExecToIdle("whole", CO, WO) : ExecToIdle("minimal", CB, WB);
    Ok = (OursFirst ? ExecToIdle("minimal", CB, WB) : ExecToIdle("whole", CO, WO)) && Ok;
    if (!Ok || CB <= 0) continue;
    CpuOurs.push_back(CO);
    CpuBase.push_back(CB);
    WallOurs.push_back(WO);
    WallBase.push_back(WB);
    CpuRatios.push_back(CO / CB);
  }
  if (!CpuRatios.empty()) {
    std::printf("%-44s %9.2f ms vs %9.2f ms  ratio %.2f (%.2f-%.2f)  goal: < 150 ms, ratio <= 1.5\n",
                "exec to idle window, processor time", Median(CpuOurs), Median(CpuBase), Median(CpuRatios),
                *std::min_element(CpuRatios.begin(), CpuRatios.end()),
                *std::max_element(CpuRatios.begin(), CpuRatios.end()));
    std::printf("%-44s %9.2f ms vs %9.2f ms\n", "exec to idle window, wall time", Median(WallOurs), Median(WallBase));
  } else {
    std::printf("exec to idle window: the executed copies did not report\n");
  }
  std::printf("%-44s %9.2f ms\n", "  then, at the first idle: the disc scan", MedianOf(Runs, FirstIdle));
  std::printf("%-44s %9.2f ms\n", "  of which: the built-in skin", MedianOf(Runs, SkinOnly));
  std::printf("%-44s %9.2f ms\n", "  of which: the preset and device tables", MedianOf(Runs, TablesOnly));
  std::printf("%-44s %9.2f ms\n", "  of which: tool provision (first start)", MedianOf(Runs, [] { return ToolProvision(true); }));
  std::printf("%-44s %9.2f ms\n", "  of which: tool provision (later start)", MedianOf(Runs, [] { return ToolProvision(false); }));
}

// A private Xvfb for the runs on X11; its process id (0 when none could start).
pid_t StartXvfb(std::string& Display)
{
  for (int N = 180; N < 200; ++N) {
    const std::string Socket = "/tmp/.X11-unix/X" + std::to_string(N);
    if (access(Socket.c_str(), F_OK) == 0) continue;
    const pid_t Parent = getpid();
    const pid_t Pid = fork();
    if (Pid == 0) {
      // The server ends with the benchmark, however that ends (Ctrl+C, a CI timeout, a kill).
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != Parent) _exit(0);
      const int Null = open("/dev/null", O_WRONLY);
      dup2(Null, 1);
      dup2(Null, 2);
      const std::string Name = ":" + std::to_string(N);
      // -noreset: a desktop's server does not reset when a program leaves; without it every
      // child's exit would reset the server and the next start would wait for that.
      execlp("Xvfb", "Xvfb", Name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
             (char*)nullptr);
      _exit(127);
    }
    for (int I = 0; I < 200 && access(Socket.c_str(), F_OK) != 0; ++I) usleep(10000);
    if (access(Socket.c_str(), F_OK) == 0) {
      Display = ":" + std::to_string(N);
      return Pid;
    }
    kill(Pid, SIGTERM);
    waitpid(Pid, nullptr, 0);
    return 0;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc == 4 && std::strcmp(argv[1], "--exec-child") == 0) {
    if (const char* H = std::getenv("HOME")) Home = H;
    return ExecChild(argv[2], std::atoi(argv[3]));
  }
  Home = qv::bench::MakeScratchFolder("qv-startup-bench-");
  if (Home.empty()) return 1;
  Home.pop_back();  // HOME without the trailing '/'
  UseHome();
  setenv("QV_DISPLAY", "headless", 1);
  Measure("headless");
  std::string Display;
  if (const pid_t Xvfb = StartXvfb(Display)) {
    setenv("DISPLAY", Display.c_str(), 1);
    setenv("QV_DISPLAY", "x11", 1);
    Measure(("X11 (Xvfb " + Display + ")").c_str());
    kill(Xvfb, SIGTERM);
    waitpid(Xvfb, nullptr, 0);
  } else {
    std::printf("\nXvfb is not installed or did not start: no X11 figures\n");
  }
  std::error_code Error;
  std::filesystem::remove_all(Home, Error);
  return Error ? 1 : 0;
}
