#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/os/CommandLine.h"
#include "platform/os/Pipes.h"
#include "platform/os/Process.h"
#include "platform/os/ShellSpawn.h"
#include "platform/os/Sync.h"
#include "platform/os/SystemInfo.h"
#include "platform/os/Wait.h"
#include "tests/platform/os/ProcessTestHelpers.h"
#include "tests/support/LiveProcesses.h"
#include "tests/support/TempDirTest.h"

using namespace qvtest;
using qv::os::JoinCommandLine;
using qv::os::SplitCommandLine;

namespace {

const bool RestartActionRegistered = RegisterChildAction("write-cmdline", [](const String& File) {
  std::ifstream In("/proc/self/cmdline", std::ios::binary);
  std::stringstream Text;
  Text << In.rdbuf();
  std::ofstream(File, std::ios::binary) << Text.str();
  return 0;
});

// Writes the numbers of the descriptors the child holds (its listing's own excepted).
const bool ListFdsRegistered = RegisterChildAction("list-fds", [](const String& File) {
  String Numbers;
  if (DIR* Dir = opendir("/proc/self/fd")) {
    while (dirent* Entry = readdir(Dir))
      if (Entry->d_name[0] != '.' && std::atoi(Entry->d_name) != dirfd(Dir))
        Numbers += String(Numbers.empty() ? "" : " ") + Entry->d_name;
    closedir(Dir);
  }
  std::ofstream(File) << Numbers;
  return 0;
});

String Quoted(const String& S) { return "\"" + S + "\""; }

// A program that starts a tool from a thread of its own that ends at once (as a runner's
// thread may), says "tool <pid>", and ends when its standard input ends.
const bool StartToolRegistered = RegisterChildAction("start-tool", [](const String& Tool) {
  const rlimit NoCore {0, 0};
  setrlimit(RLIMIT_CORE, &NoCore);  // its crash leaves no core file
  DWORD Pid = 0;
  std::thread([&] {
    STARTUPINFOA Info;
    PROCESS_INFORMATION Pi;
    String Line = "\"" + Tool + "\" pause";
    if (CreateProcessA(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Info, &Pi))
      Pid = Pi.dwProcessId;
  }).join();
  const String Said = "tool " + std::to_string(Pid) + "\n";
  [[maybe_unused]] ssize_t N = write(1, Said.data(), Said.size());
  char C;
  while (read(0, &C, 1) > 0) {
  }
  return 0;
});

// A program that starts a tool (kept running), says "tool <pid>", and on a line from its
// standard input starts Count tools more ("/bin/true", each awaited), says "started <n>" and
// ends when its standard input ends. Argument "<count>|<tool>".
const bool StartManyRegistered = RegisterChildAction("start-many", [](const String& Argument) {
  const int Count = std::stoi(Argument.substr(0, Argument.find('|')));
  const String Tool = Argument.substr(Argument.find('|') + 1);
  auto Say = [](const String& Text) {
    const String Line = Text + "\n";
    [[maybe_unused]] ssize_t N = write(1, Line.data(), Line.size());
  };
  STARTUPINFOA Info;
  PROCESS_INFORMATION Pi;
  String Line = "\"" + Tool + "\"";
  if (!CreateProcessA(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Info, &Pi)) {
    Say("tool 0");
    return 2;
  }
  Say("tool " + std::to_string(Pi.dwProcessId));
  char C = 0;
  while (read(0, &C, 1) == 1 && C != '\n') {
  }
  int Started = 0;
  for (int I = 0; I < Count; ++I) {
    STARTUPINFOA TrueInfo;
    PROCESS_INFORMATION True;
    String TrueLine = "/bin/true";
    if (!CreateProcessA(nullptr, TrueLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &TrueInfo, &True))
      continue;
    ++Started;
    WaitForSingleObject(True.hProcess, INFINITE);
    CloseHandle(True.hProcess);
    CloseHandle(True.hThread);
  }
  Say("started " + std::to_string(Started));
  while (read(0, &C, 1) > 0) {
  }
  return 0;
});

// A program that starts the command line Line from the test's Folder (its "tools" folder is
// the PATH, "tmp" the TMPDIR, "run" the runtime folder), says "tool <pid>", and ends when its
// standard input ends. Argument "<folder>|<line>".
const bool StartLineRegistered = RegisterChildAction("start-line", [](const String& Argument) {
  const String Folder = Argument.substr(0, Argument.find('|'));
  String Line = Argument.substr(Argument.find('|') + 1);
  setenv("PATH", (Folder + "tools").c_str(), 1);
  setenv("TMPDIR", (Folder + "tmp").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (Folder + "run").c_str(), 1);
  STARTUPINFOA Info;
  PROCESS_INFORMATION Pi;
  DWORD Pid = 0;
  if (CreateProcessA(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Info, &Pi))
    Pid = Pi.dwProcessId;
  const String Said = "tool " + std::to_string(Pid) + "\n";
  [[maybe_unused]] ssize_t N = write(1, Said.data(), Said.size());
  char C;
  while (read(0, &C, 1) > 0) {
  }
  return 0;
});

// A user's wrapper script in Folder: it starts the test child under the name ChildName (a link),
// ignoring Ctrl+C, which says "ready" and waits; the script then runs End ("wait", "read Line").
// The script's path.
String WrapperWithAChild(const String& Folder, const String& ChildName, const String& End)
{
  const String Child = Folder + ChildName, Script = Folder + "wrapper-" + ChildName + ".sh";
  std::error_code Ignored;
  std::filesystem::remove(Child, Ignored);
  std::filesystem::create_symlink(TestChild(), Child);
  std::ofstream(Script) << "#!/bin/sh\n\"" << Child << "\" ignint ready pause &\n" << End << "\n";
  chmod(Script.c_str(), 0755);
  return Script;
}

bool ProcessGone(DWORD Pid)
{
  // Gone, or a zombie waiting for a parent that is not us.
  std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
  if (!Stat)
    return true;
  String Text;
  try {
    Text.assign(std::istreambuf_iterator<char>(Stat), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return true;  // it ended while it was read ("No such process")
  }
  std::size_t Close = Text.rfind(')');
  return Close != String::npos && Close + 2 < Text.size() && Text[Close + 2] == 'Z';
}

// What /proc/<pid>/stat tells of a process; Known false when there is no such process.
struct TProcStat {
  bool Known = false;
  pid_t Parent = 0;
  char State = 0;
  String Comm;
  unsigned long long Start = 0;
};

TProcStat ReadProcStat(pid_t Pid)
{
  TProcStat Stat;
  String Text;
  try {
    std::ifstream In("/proc/" + std::to_string(Pid) + "/stat");
    if (!In)
      return Stat;
    Text.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return Stat;
  }
  const std::size_t Open = Text.find('('), Close = Text.rfind(')');
  if (Open == String::npos || Close == String::npos || Close < Open)
    return Stat;
  std::istringstream Fields(Text.substr(Close + 2));
  String Field;
  Fields >> Stat.State >> Stat.Parent;
  for (int Index = 5; Index <= 22 && (Fields >> Field); ++Index)
    if (Index == 22)
      Stat.Start = std::stoull(Field);
  Stat.Comm = Text.substr(Open + 1, Close - Open - 1);
  Stat.Known = Stat.Start != 0;
  return Stat;
}

// Every process id in /proc (zombies too).
std::vector<pid_t> LiveOrEnded()
{
  std::vector<pid_t> Pids;
  if (DIR* Dir = opendir("/proc")) {
    while (dirent* Entry = readdir(Dir))
      if (const long Pid = std::atol(Entry->d_name); Pid > 0)
        Pids.push_back(static_cast<pid_t>(Pid));
    closedir(Dir);
  }
  return Pids;
}

// The child of Program named "qv-keeper" that still runs (Zombie: the one that has ended and
// waits to be reaped), 0 when there is none.
pid_t KeeperOf(pid_t Program, bool Zombie = false)
{
  for (pid_t Pid : LiveOrEnded()) {
    const TProcStat Stat = ReadProcStat(Pid);
    if (Stat.Known && Stat.Parent == Program && Stat.Comm == "qv-keeper" && (Stat.State == 'Z') == Zombie)
      return Pid;
  }
  return 0;
}

// Waits up to Ms until Done() holds.
template <class TDone>
bool WaitUntil(TDone Done, int Ms)
{
  return WaitForCount([&] { return Done() ? 1u : 0u; }, 1u, Ms);
}

// A keeper that acts late: the program (started here, with a tool) is killed while its keeper
// is stopped, the tool dies with it and is reaped here (this process takes the orphans), and
// only then the keeper goes on. Argument "<case>|<folder>": case "members" gives the tool (a
// wrapper script) a child that stays in its session; case "taken" gives the tool's freed id to
// a new session of a process of this one's, made with that very id. Says what it found; exits
// 0 when the keeper did right, 1 when not, 77 when the case cannot be made here, 2 otherwise.
const bool LateKeeperRegistered = RegisterChildAction("late-keeper", [](const String& Argument) -> int {
  const String Case = Argument.substr(0, Argument.find('|')), Folder = Argument.substr(Argument.find('|') + 1);
  auto Say = [](const String& Text) {
    const String Line = Text + "\n";
    [[maybe_unused]] ssize_t N = write(1, Line.data(), Line.size());
  };
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    Say("no subreaper");
    return 2;
  }
  const String ChildName = "qv-late-" + std::to_string(getpid());
  const String Tool = Case == "members" ? WrapperWithAChild(Folder, ChildName, "wait") : TestChild();
  TLiveChild Program;
  if (!Program.Start(ChildModeCommand("start-tool", Tool))) {
    Say("the program did not start");
    return 2;
  }
  ClearChildMode();
  const String Said = ReadLine(Program.Out);
  const pid_t ProgramPid = static_cast<pid_t>(Program.Pi.dwProcessId);
  const pid_t ToolPid = Said.rfind("tool ", 0) == 0 ? static_cast<pid_t>(std::stol(Said.substr(5))) : 0;
  // The keeper names itself once it runs.
  pid_t Keeper = 0;
  WaitUntil([&] { return (Keeper = KeeperOf(ProgramPid)) != 0; }, 10000);
  if (ToolPid <= 0 || Keeper == 0) {
    Say("no tool or no keeper: " + Said);
    return 2;
  }
  if (Case == "members" && !WaitForCount([&] { return LiveNamed(ChildName).size(); }, 1, 10000)) {
    Say("the wrapper's child did not start");
    return 2;
  }
  const unsigned long long ToolStart = ReadProcStat(ToolPid).Start;
  kill(Keeper, SIGSTOP);
  if (!WaitUntil([&] { return ReadProcStat(Keeper).State == 'T'; }, 10000)) {
    Say("the keeper did not stop");
    return 2;
  }
  kill(ProgramPid, SIGKILL);
  WaitForSingleObject(Program.Pi.hProcess, 10000);
  // The tool dies with the program (its parent-death signal) and comes to this process.
  if (!WaitUntil([&] { return waitpid(ToolPid, nullptr, WNOHANG) == ToolPid; }, 10000)) {
    Say("the tool was not reaped here");
    return 2;
  }
  pid_t Other = 0;
  if (Case == "taken") {
    // A process started later than the tool (its start time differs) takes the tool's id.
    const long Ticks = sysconf(_SC_CLK_TCK);
    WaitUntil(
        [&] {
          timespec Now {};
          clock_gettime(CLOCK_BOOTTIME, &Now);
          return static_cast<unsigned long long>(Now.tv_sec) * Ticks + Now.tv_nsec / (1000000000 / Ticks) > ToolStart + 1;
        },
        10000);
    struct {
      std::uint64_t Flags, PidFd, ChildTid, ParentTid, ExitSignal, Stack, StackSize, Tls, SetTid, SetTidSize;
    } Args {};
    pid_t Wanted = ToolPid;
    Args.ExitSignal = SIGCHLD;
    Args.SetTid = reinterpret_cast<std::uint64_t>(&Wanted);
    Args.SetTidSize = 1;
    const long Made = syscall(SYS_clone3, &Args, sizeof Args);
    if (Made == 0) {
      setsid();
      for (;;)
        pause();
    }
    if (Made < 0) {
      Say(String("no process can be given a chosen id here: ") + strerror(errno));
      kill(Keeper, SIGKILL);
      return 77;
    }
    Other = static_cast<pid_t>(Made);
    if (!WaitUntil([&] { return getsid(Other) == Other; }, 10000)) {
      Say("the other process made no session of its own");
      return 2;
    }
  }
  kill(Keeper, SIGCONT);
  const bool KeeperEnded = WaitUntil([&] { return waitpid(Keeper, nullptr, WNOHANG) == Keeper; }, 20000);
  int Result = 0;
  if (!KeeperEnded) {
    Say("the keeper did not end");
    Result = 1;
  }
  if (Case == "taken" && waitpid(Other, nullptr, WNOHANG) != 0) {
    Say("the keeper killed another session that took the id of a tool's ended session");
    Result = 1;
  }
  if (Case == "members" && !WaitForCount([&] { return LiveNamed(ChildName).size(); }, 0, 10000)) {
    Say("the tool's own child outlived the program");
    Result = 1;
  }
  for (pid_t Left : LiveNamed(ChildName))
    kill(Left, SIGKILL);
  if (Other > 0)
    kill(Other, SIGKILL);
  kill(Keeper, SIGKILL);
  while (waitpid(-1, nullptr, WNOHANG) > 0 || (errno == EINTR)) {
  }
  return Result;
});

}  // namespace

TEST(CommandLineTest, SplitsByWindowsGroupingWithLiteralBackslashes)
{
  struct TCase {
    const char* Line;
    std::vector<String> Args;
  };
  const TCase Cases[] = {
      {"a b  c", {"a", "b", "c"}},
      {" \ta\t b ", {"a", "b"}},
      {"\"C:\\Program Files\\x.exe\" -i \"a b\"", {"C:\\Program Files\\x.exe", "-i", "a b"}},
      {"a \"\" b", {"a", "", "b"}},
      {"\"\"", {""}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"x\"a b\"y", {"xa by"}},
      {"temp\\ \"D:\\\" q\\\"", {"temp\\", "D:\\", "q\\"}},
      {"\"open ended", {"open ended"}},
      {"", {}},
      {"   ", {}},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(SplitCommandLine(Case.Line), Case.Args) << Case.Line;
}

TEST(CommandLineTest, JoinReadsBackUnchanged)
{
  const std::vector<String> Args = {"plain", "", "with blank", "say \"hi\"", "back\\slash\\", "tab\there"};
  EXPECT_EQ(SplitCommandLine(JoinCommandLine(Args)), Args);
}

TEST(ProcessTest, ChildGetsArgumentsSplitFromTheCommandLine)
{
  TChildRun Run = RunChild(Quoted(TestChild()) + " args \"a b\" \"\" C:\\x\\ \"q\"\"q\"");
  ASSERT_TRUE(Run.Started) << Run.StartError;
  EXPECT_EQ(Run.Out, "[args]\n[a b]\n[]\n[C:\\x\\]\n[q\"q]\n");
  EXPECT_EQ(Run.ExitCode, 0u);
}

TEST(ProcessTest, StandardErrorMergedOrSeparate)
{
  const String Line = Quoted(TestChild()) + " print out1 eprint err1 print out2";
  TChildRun Merged = RunChild(Line);
  ASSERT_TRUE(Merged.Started);
  EXPECT_EQ(Merged.Out, "out1\nerr1\nout2\n");

  TChildOptions Options;
  Options.SeparateError = true;
  TChildRun Separate = RunChild(Line, Options);
  ASSERT_TRUE(Separate.Started);
  EXPECT_EQ(Separate.Out, "out1\nout2\n");
  EXPECT_EQ(Separate.Err, "err1\n");
}

TEST(ProcessTest, StandardInputAndRawBytesPassUnchanged)
{
  TChildOptions Options;
  Options.Input = "slave cmd\r\n\x01\x00 end";
  Options.Input += String(70000, 'x');  // more than a pipe holds at once
  TChildRun Run = RunChild(Quoted(TestChild()) + " raw 50%\\r60%\\rdone\\n echo", Options);
  ASSERT_TRUE(Run.Started);
  EXPECT_EQ(Run.Out, "50%\r60%\rdone\n" + Options.Input);
}

TEST(ProcessTest, ExitCodesAndReaping)
{
  for (int Code : {0, 1, 3, 255}) {
    HANDLE OutRead, OutWrite;
    ASSERT_TRUE(CreatePipe(&OutRead, &OutWrite, nullptr, 0));
    STARTUPINFOA Info;
    Info.dwFlags = STARTF_USESTDHANDLES;
    Info.hStdOutput = OutWrite;
    PROCESS_INFORMATION Pi;
    String Line = Quoted(TestChild()) + " exit " + std::to_string(Code);
    ASSERT_TRUE(CreateProcessA(nullptr, Line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &Info, &Pi));
    CloseHandle(OutWrite);
    EXPECT_EQ(WaitForSingleObject(Pi.hProcess, 10000), WAIT_OBJECT_0);
    DWORD Exit = 12345;
    EXPECT_TRUE(GetExitCodeProcess(Pi.hProcess, &Exit));
    EXPECT_EQ(Exit, static_cast<DWORD>(Code));
    EXPECT_TRUE(ProcessGone(Pi.dwProcessId)) << "the ended child is reaped";
    EXPECT_EQ(WaitForSingleObject(Pi.hThread, 0), WAIT_OBJECT_0) << "the thread handle ends with the process";
    EXPECT_TRUE(CloseHandle(Pi.hProcess));
    EXPECT_TRUE(CloseHandle(Pi.hThread));
    EXPECT_FALSE(CloseHandle(Pi.hProcess));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(OutRead);
  }
}

TEST_F(TTempDirTest, ProcessWorkingFolderAndEnvironment)
{
  TChildOptions InFolder;
  InFolder.Directory = Dir.c_str();
  TChildRun Run = RunChild(Quoted(TestChild()) + " cwd", InFolder);
  ASSERT_TRUE(Run.Started);
  EXPECT_EQ(Run.Out, Dir.substr(0, Dir.size() - 1) + "\n");

  const char Block[] = "QV_A=one\0QV_B=two words\0";  // the literal adds the final NUL
  TChildOptions WithBlock;
  WithBlock.Environment = Block;
  Run = RunChild(Quoted(TestChild()) + " env QV_A env QV_B env HOME", WithBlock);
  ASSERT_TRUE(Run.Started);
  EXPECT_EQ(Run.Out, "one\ntwo words\n<unset>\n") << "the block replaces the environment";

  ASSERT_TRUE(SetEnvironmentVariableA("QV_INHERITED", "yes"));
  Run = RunChild(Quoted(TestChild()) + " env QV_INHERITED");
  EXPECT_EQ(Run.Out, "yes\n");
  ASSERT_TRUE(SetEnvironmentVariableA("QV_INHERITED", nullptr));
  char Buffer[8];
  EXPECT_EQ(GetEnvironmentVariableA("QV_INHERITED", Buffer, sizeof Buffer), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
}

TEST_F(TTempDirTest, ProcessStartFailuresAreReported)
{
  const String Missing = Dir + "nothing.exe";
  WriteBytes(Dir + "plain.txt", "not a program");
  struct TCase {
    String Line;
    const char* Folder;
    DWORD Error;
  };
  const TCase Cases[] = {
      {Quoted(Missing) + " -i x", nullptr, ERROR_FILE_NOT_FOUND},
      {"qv-surely-not-on-path-xyz", nullptr, ERROR_FILE_NOT_FOUND},
      {Quoted(Dir), nullptr, ERROR_ACCESS_DENIED},
      {Quoted(Dir + "plain.txt"), nullptr, ERROR_ACCESS_DENIED},
      {Quoted(TestChild()), "/no/such/folder", ERROR_DIRECTORY},
      {"   ", nullptr, ERROR_INVALID_PARAMETER},
  };
  for (const TCase& Case : Cases) {
    TChildOptions Options;
    Options.Directory = Case.Folder;
    TChildRun Run = RunChild(Case.Line, Options);
    EXPECT_FALSE(Run.Started) << Case.Line;
    EXPECT_EQ(Run.StartError, Case.Error) << Case.Line;
  }
}

namespace {

void NoteUsr1(int) {}

// The hexadecimal signal set of a line "Name:\t0000..." of a /proc status text; ~0 when absent.
unsigned long long SignalSet(const String& Status, const String& Name)
{
  const std::size_t At = Status.find("\n" + Name + ":");
  if (At == String::npos) return ~0ULL;
  return std::stoull(Status.substr(At + Name.size() + 2), nullptr, 16);
}

}  // namespace

// A tool starts with every signal at its default and none blocked, whatever the program has
// set; and starting it changes nothing of the program's own signal handling (the child shares
// the program's memory until its exec, never its handlers).
TEST(ProcessTest, ToolsStartWithDefaultSignalsAndLeaveOursAsTheyWere)
{
  struct sigaction Handler {}, Ignore {}, OldUsr1 {}, OldUsr2 {};
  Handler.sa_handler = NoteUsr1;
  sigemptyset(&Handler.sa_mask);
  Ignore.sa_handler = SIG_IGN;
  sigemptyset(&Ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &Handler, &OldUsr1), 0);
  ASSERT_EQ(sigaction(SIGUSR2, &Ignore, &OldUsr2), 0);
  sigset_t Blocked, OldMask;
  sigemptyset(&Blocked);
  sigaddset(&Blocked, SIGWINCH);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &Blocked, &OldMask), 0);

  const TChildRun Run = RunChild("cat /proc/self/status");

  struct sigaction Usr1 {}, Usr2 {};
  sigaction(SIGUSR1, nullptr, &Usr1);
  sigaction(SIGUSR2, nullptr, &Usr2);
  sigset_t Mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &Mask);
  sigaction(SIGUSR1, &OldUsr1, nullptr);
  sigaction(SIGUSR2, &OldUsr2, nullptr);
  pthread_sigmask(SIG_SETMASK, &OldMask, nullptr);

  ASSERT_TRUE(Run.Started);
  EXPECT_EQ(SignalSet(Run.Out, "SigBlk"), 0ULL) << Run.Out;
  EXPECT_EQ(SignalSet(Run.Out, "SigIgn"), 0ULL) << Run.Out;
  EXPECT_EQ(SignalSet(Run.Out, "SigCgt"), 0ULL) << Run.Out;
  EXPECT_EQ(Usr1.sa_handler, &NoteUsr1) << "the program's handler stays";
  EXPECT_EQ(Usr2.sa_handler, SIG_IGN) << "what the program ignores stays ignored";
  EXPECT_EQ(sigismember(&Mask, SIGWINCH), 1) << "the caller's mask stays";
}

TEST(ProcessTest, TerminateKillsTheToolAndItsChildren)
{
  TLiveChild Child;
  ASSERT_TRUE(Child.Start(Quoted(TestChild()) + " grandchild ready pause"));
  const String Gc = ReadLine(Child.Out);
  ASSERT_EQ(Gc.rfind("gc ", 0), 0u) << Gc;
  const DWORD Grandchild = static_cast<DWORD>(std::stoul(Gc.substr(3)));
  EXPECT_EQ(ReadLine(Child.Out), "ready");
  DWORD Exit = 0;
  EXPECT_TRUE(GetExitCodeProcess(Child.Pi.hProcess, &Exit));
  EXPECT_EQ(Exit, STILL_ACTIVE);

  EXPECT_TRUE(TerminateProcess(Child.Pi.hProcess, 0));
  EXPECT_EQ(WaitForSingleObject(Child.Pi.hProcess, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(Child.Pi.hProcess, &Exit));
  EXPECT_EQ(Exit, 0u) << "the code given to TerminateProcess";
  EXPECT_FALSE(TerminateProcess(Child.Pi.hProcess, 0));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // The grandchild was in the tool's group and went with it (its output pipe then breaks).
  EXPECT_EQ(ReadAll(Child.Out), "");
  for (int I = 0; I < 200 && !ProcessGone(Grandchild); ++I)
    usleep(10000);
  EXPECT_TRUE(ProcessGone(Grandchild));
}

// The tools run in sessions of their own; however the program that started them ends (killed,
// crashed, or by itself), they end with it, also when the thread that started them ended long
// before, and so does what they started: the tool is a user's wrapper script whose own child
// (under a name of the test's own) ignores Ctrl+C.
TEST_F(TTempDirTest, ToolsEndWithTheProgramHoweverItEnds)
{
  const String ChildName = "qv-wrapped-" + std::to_string(getpid());
  const String Wrapper = WrapperWithAChild(Dir, ChildName, "wait");
  const struct {
    const char* Name;
    int Signal;  // 0: the program ends by itself
  } Cases[] = {{"killed", SIGKILL}, {"crashed", SIGSEGV}, {"ended", 0}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TLiveChild Program;
    ASSERT_TRUE(Program.Start(ChildModeCommand("start-tool", Wrapper)));
    ClearChildMode();
    const String Said = ReadLine(Program.Out);
    ASSERT_EQ(Said.rfind("tool ", 0), 0u) << Said;
    const pid_t Tool = static_cast<pid_t>(std::stol(Said.substr(5)));
    ASSERT_GT(Tool, 0) << "the tool did not start";
    // The starting thread's end did not take the tool with it.
    usleep(300000);
    EXPECT_FALSE(ProcessGone(static_cast<DWORD>(Tool)));
    ASSERT_TRUE(WaitForCount([&] { return LiveNamed(ChildName).size(); }, 1, 10000)) << "the wrapper's child did not start";
    if (C.Signal)
      kill(static_cast<pid_t>(Program.Pi.dwProcessId), C.Signal);
    else {
      CloseHandle(Program.In);
      Program.In = nullptr;
    }
    EXPECT_EQ(WaitForSingleObject(Program.Pi.hProcess, 10000), WAIT_OBJECT_0);
    for (int I = 0; I < 1000 && !ProcessGone(static_cast<DWORD>(Tool)); ++I)
      usleep(10000);
    EXPECT_TRUE(ProcessGone(static_cast<DWORD>(Tool))) << "the tool outlived its program";
    if (!ProcessGone(static_cast<DWORD>(Tool)))
      kill(Tool, SIGKILL);
    EXPECT_TRUE(WaitForCount([&] { return LiveNamed(ChildName).size(); }, 0, 5000)) << "the tool's own child outlived the program";
    for (pid_t Left : LiveNamed(ChildName))
      kill(Left, SIGKILL);
  }
}

// However a tool ends (the user's Stop: Ctrl+C, then a kill; or by itself), what it started in
// its session ends with it: a wrapper script's child that ignores Ctrl+C, and one the script
// leaves behind when it ends.
TEST_F(TTempDirTest, WhatAToolStartedEndsWithTheTool)
{
  const String ChildName = "qv-left-" + std::to_string(getpid());
  const struct {
    const char* Name;
    const char* ScriptEnd;  // after the child was started
    int How;                // 0: Ctrl+C, 1: TerminateProcess, 2: it ends by itself (given a line)
  } Cases[] = {{"ctrl_c", "wait", 0}, {"terminated", "wait", 1}, {"ended_by_itself", "read Line", 2}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const String Wrapper = WrapperWithAChild(Dir, ChildName, C.ScriptEnd);
    TLiveChild Tool;
    ASSERT_TRUE(Tool.Start(Quoted(Wrapper)));
    ASSERT_EQ(ReadLine(Tool.Out), "ready");
    ASSERT_EQ(LiveNamed(ChildName).size(), 1u);
    if (C.How == 0)
      EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, Tool.Pi.dwProcessId));
    else if (C.How == 1)
      EXPECT_TRUE(TerminateProcess(Tool.Pi.hProcess, 0));
    else
      Tool.Write("go\n");
    EXPECT_EQ(WaitForSingleObject(Tool.Pi.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(WaitForCount([&] { return LiveNamed(ChildName).size(); }, 0, 5000)) << "the tool's own child outlived it";
    for (pid_t Left : LiveNamed(ChildName))
      kill(Left, SIGKILL);
  }
}

// The keeper of the tools' sessions is replaced when it is killed: the killed one does not
// stay as a zombie, and the new one, given the sessions still running, ends a tool's own child
// when the program is killed later.
TEST_F(TTempDirTest, AKilledKeeperIsReplacedWithTheSessionsStillRunning)
{
  const String ChildName = "qv-rekept-" + std::to_string(getpid());
  const String Wrapper = WrapperWithAChild(Dir, ChildName, "wait");
  TLiveChild Program;
  ASSERT_TRUE(Program.Start(ChildModeCommand("start-tool", Wrapper)));
  ClearChildMode();
  const pid_t ProgramPid = static_cast<pid_t>(Program.Pi.dwProcessId);
  ASSERT_EQ(ReadLine(Program.Out).rfind("tool ", 0), 0u);
  ASSERT_TRUE(WaitForCount([&] { return LiveNamed(ChildName).size(); }, 1, 10000)) << "the wrapper's child did not start";
  pid_t First = 0;
  ASSERT_TRUE(WaitUntil([&] { return (First = KeeperOf(ProgramPid)) != 0; }, 10000)) << "the program has no keeper";
  kill(First, SIGKILL);
  pid_t Second = 0;
  EXPECT_TRUE(WaitUntil([&] { return (Second = KeeperOf(ProgramPid)) != 0 && Second != First; }, 10000))
      << "no keeper took the killed one's place";
  EXPECT_TRUE(WaitUntil([&] { return KeeperOf(ProgramPid, true) == 0; }, 10000)) << "the killed keeper stays a zombie";
  kill(ProgramPid, SIGKILL);
  EXPECT_EQ(WaitForSingleObject(Program.Pi.hProcess, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(WaitForCount([&] { return LiveNamed(ChildName).size(); }, 0, 10000)) << "the tool's own child outlived the program";
  for (pid_t Left : LiveNamed(ChildName))
    kill(Left, SIGKILL);
}

// A keeper that does not read (stopped) never holds up a tool's start: the program takes it
// for lost and kills it (it is not left behind, stopped, with a list that goes stale), a new
// keeper takes its place, and the session of a tool started before still ends with the
// program.
TEST_F(TTempDirTest, AStoppedKeeperNeverHoldsUpTheToolsStarts)
{
  const String ChildName = "qv-stopkept-" + std::to_string(getpid());
  const String Wrapper = WrapperWithAChild(Dir, ChildName, "wait");
  TLiveChild Program;
  ASSERT_TRUE(Program.Start(ChildModeCommand("start-many", "400|" + Wrapper)));
  ClearChildMode();
  const pid_t ProgramPid = static_cast<pid_t>(Program.Pi.dwProcessId);
  const String Said = ReadLine(Program.Out);
  ASSERT_TRUE(Said.rfind("tool ", 0) == 0 && Said != "tool 0") << Said;
  ASSERT_TRUE(WaitForCount([&] { return LiveNamed(ChildName).size(); }, 1, 10000)) << "the wrapper's child did not start";
  pid_t Stopped = 0;
  ASSERT_TRUE(WaitUntil([&] { return (Stopped = KeeperOf(ProgramPid)) != 0; }, 10000)) << "the program has no keeper";
  // The stopped keeper by its id and start time (its id may go to another process once it is reaped).
  const unsigned long long StoppedStart = ReadProcStat(Stopped).Start;
  auto StoppedRuns = [&] {
    const TProcStat Stat = ReadProcStat(Stopped);
    return Stat.Known && Stat.Start == StoppedStart && Stat.State != 'Z';
  };
  kill(Stopped, SIGSTOP);
  ASSERT_TRUE(WaitUntil([&] { return ReadProcStat(Stopped).State == 'T'; }, 10000)) << "the keeper did not stop";
  // A watchdog: starts that hang are seen as such (the program is killed after the bound). A
  // keeper that does not read fills its socket after about a hundred starts: four hundred pass
  // that well, and stay quick on a small machine under the sanitizers.
  std::atomic<bool> Answered {false};
  String Started;
  std::thread Reader([&] {
    Started = ReadLine(Program.Out);
    Answered = true;
  });
  Program.Write("go\n");
  const bool InTime = WaitUntil([&] { return Answered.load(); }, 80000);
  if (!InTime) {
    kill(Stopped, SIGKILL);
    kill(ProgramPid, SIGKILL);
  }
  Reader.join();
  EXPECT_TRUE(InTime) << "the tools' starts hang while the keeper is stopped";
  EXPECT_EQ(Started, "started 400");
  if (InTime) {
    EXPECT_TRUE(WaitUntil([&] { return !StoppedRuns(); }, 10000)) << "the stopped keeper was left behind";
    pid_t Next = 0;
    EXPECT_TRUE(WaitUntil([&] { return (Next = KeeperOf(ProgramPid)) != 0 && Next != Stopped; }, 10000))
        << "no keeper took the stopped one's place";
    kill(ProgramPid, SIGKILL);
  }
  EXPECT_EQ(WaitForSingleObject(Program.Pi.hProcess, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(WaitForCount([&] { return LiveNamed(ChildName).size(); }, 0, 10000)) << "the tool's own child outlived the program";
  for (pid_t Left : LiveNamed(ChildName))
    kill(Left, SIGKILL);
  if (StoppedRuns())
    kill(Stopped, SIGKILL);
}

// The program and its keeper killed at the same moment (a user's kill -9 of every copy) leave
// no keeper to end the sessions of the tools; what the tool adapter's tools started still ends
// with the adapter: its fake mencoder is a wrapper script whose own child (under a name of the
// test's own) has no parent-death signal and ignores Ctrl+C. The two kills race with the
// program's replacing of its keeper, or with the keeper's own ending of the sessions: several
// rounds, in either order.
TEST_F(TTempDirTest, KilledTogetherWithItsKeeperTheProgramLeavesNothingOfTheAdaptersTools)
{
  const String ChildName = "qv-together-" + std::to_string(getpid());
  const String Work = Dir + "work/", Tools = Dir + "tools/";
  for (const String& Folder : {Work, Tools, Dir + "tmp", Dir + "run"})
    std::filesystem::create_directories(Folder);
  chmod((Dir + "run").c_str(), 0700);
  std::filesystem::create_symlink(QV_TOOL_ADAPTER, Work + "mencoder.exe");
  std::filesystem::create_symlink(TestChild(), Tools + ChildName);
  std::ofstream(Tools + "mencoder") << "#!/bin/sh\n\"" << Tools << ChildName << "\" ignint ready pause &\nwait\n";
  ASSERT_EQ(chmod((Tools + "mencoder").c_str(), 0755), 0);
  const String Line = Quoted(Work + "mencoder.exe") + " /v/in.avi -ovc lavc -oac mp3lame -o " + Quoted(Dir + "out.avi");
  for (int Round = 0; Round < 10; ++Round) {
    SCOPED_TRACE("round " + std::to_string(Round));
    TLiveChild Program;
    ASSERT_TRUE(Program.Start(ChildModeCommand("start-line", Dir + "|" + Line)));
    ClearChildMode();
    const pid_t ProgramPid = static_cast<pid_t>(Program.Pi.dwProcessId);
    const String Said = ReadLine(Program.Out);
    ASSERT_TRUE(Said.rfind("tool ", 0) == 0 && Said != "tool 0") << Said;
    ASSERT_TRUE(WaitForCount([&] { return LiveNamed(ChildName).size(); }, 1, 10000)) << "the wrapper's child did not start";
    pid_t Keeper = 0;
    ASSERT_TRUE(WaitUntil([&] { return (Keeper = KeeperOf(ProgramPid)) != 0; }, 10000)) << "the program has no keeper";
    kill(Round % 2 ? ProgramPid : Keeper, SIGKILL);
    kill(Round % 2 ? Keeper : ProgramPid, SIGKILL);
    EXPECT_EQ(WaitForSingleObject(Program.Pi.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(WaitForCount([&] { return LiveNamed(ChildName).size(); }, 0, 10000))
        << "the wrapper's child outlived the program and its keeper";
    for (pid_t Left : LiveNamed(ChildName))
      kill(Left, SIGKILL);
  }
}

// A keeper that acts only after the program and its tool are gone kills what is left of the
// tool's session, and never another session that took the tool's id meanwhile.
TEST_F(TTempDirTest, ALateKeeperKillsOnlyTheSessionItWasGiven)
{
  for (const char* Case : {"members", "taken"}) {
    SCOPED_TRACE(Case);
    const TChildRun Run = RunChild(ChildModeCommand("late-keeper", String(Case) + "|" + Dir));
    ClearChildMode();
    ASSERT_TRUE(Run.Started);
    if (Run.ExitCode == 77) {
      std::cout << "[  SKIPPED ] " << Case << ": " << Run.Out;
      continue;
    }
    EXPECT_EQ(Run.ExitCode, 0u) << Run.Out;
  }
}

TEST(ProcessTest, CtrlCEndsTheToolUnlessItIgnoresIt)
{
  struct TCase {
    const char* Commands;
    bool ByGroupZero;
    bool Ends;
  };
  const TCase Cases[] = {
      {" ready pause", false, true},
      {" ready pause", true, true},
      {" ignint ready pause", false, false},
  };
  for (const TCase& Case : Cases) {
    TLiveChild Child;
    ASSERT_TRUE(Child.Start(Quoted(TestChild()) + Case.Commands));
    ASSERT_EQ(ReadLine(Child.Out), "ready");
    EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, Case.ByGroupZero ? 0 : Child.Pi.dwProcessId));
    if (Case.Ends) {
      EXPECT_EQ(WaitForSingleObject(Child.Pi.hProcess, 10000), WAIT_OBJECT_0) << Case.Commands;
      DWORD Exit = 0;
      GetExitCodeProcess(Child.Pi.hProcess, &Exit);
      EXPECT_EQ(Exit, STATUS_CONTROL_C_EXIT);
    } else {
      // Still alive: the next command answers.
      EXPECT_EQ(WaitForSingleObject(Child.Pi.hProcess, 50), WAIT_TIMEOUT);
    }
  }
  EXPECT_FALSE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ProcessTest, PriorityClassesSetTheNiceValue)
{
  errno = 0;
  const int Own = getpriority(PRIO_PROCESS, 0);
  TChildOptions Idle;
  Idle.Flags = IDLE_PRIORITY_CLASS;
  TChildRun Run = RunChild(Quoted(TestChild()) + " nice", Idle);
  ASSERT_TRUE(Run.Started);
  EXPECT_EQ(Run.Out, "19\n");

  TLiveChild Child;
  ASSERT_TRUE(Child.Start(Quoted(TestChild()) + " ready echo nice"));
  ASSERT_EQ(ReadLine(Child.Out), "ready");
  EXPECT_EQ(GetPriorityClass(Child.Pi.hProcess), NORMAL_PRIORITY_CLASS);
  EXPECT_TRUE(SetPriorityClass(Child.Pi.hProcess, HIGH_PRIORITY_CLASS)) << "refused raises still succeed";
  EXPECT_TRUE(SetPriorityClass(Child.Pi.hProcess, IDLE_PRIORITY_CLASS));
  EXPECT_EQ(GetPriorityClass(Child.Pi.hProcess), IDLE_PRIORITY_CLASS);
  EXPECT_FALSE(SetPriorityClass(Child.Pi.hProcess, 0x12345));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  CloseHandle(Child.In);
  Child.In = nullptr;
  EXPECT_EQ(ReadLine(Child.Out), "19");
  (void)Own;
}

TEST(ProcessTest, SuspendedChildRunsAfterResume)
{
  TLiveChild Child;
  ASSERT_TRUE(Child.Start(Quoted(TestChild()) + " print hi", CREATE_SUSPENDED));
  EXPECT_EQ(ResumeThread(Child.Pi.hThread), 1u);
  EXPECT_EQ(ResumeThread(Child.Pi.hThread), 0u);
  EXPECT_EQ(ReadLine(Child.Out), "hi");
  EXPECT_EQ(ResumeThread(Child.Pi.hProcess), 0xFFFFFFFFu) << "a process handle is not a thread";
}

TEST(PipeTest, BrokenPipeCodesAndPeek)
{
  HANDLE Read, Write;
  ASSERT_TRUE(CreatePipe(&Read, &Write, nullptr, 0));
  DWORD N = 0;
  ASSERT_TRUE(WriteFile(Write, "abc", 3, &N, nullptr));
  EXPECT_EQ(N, 3u);
  char Buffer[8] = {};
  DWORD Avail = 0;
  ASSERT_TRUE(PeekNamedPipe(Read, Buffer, 2, &N, &Avail, nullptr));
  EXPECT_EQ(Avail, 3u);
  EXPECT_EQ(String(Buffer, N), "ab");
  ASSERT_TRUE(CloseHandle(Write));
  ASSERT_TRUE(ReadFile(Read, Buffer, sizeof Buffer, &N, nullptr)) << "data written before the close still comes";
  EXPECT_EQ(String(Buffer, N), "abc");
  EXPECT_FALSE(ReadFile(Read, Buffer, sizeof Buffer, &N, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
  EXPECT_FALSE(PeekNamedPipe(Read, nullptr, 0, nullptr, &Avail, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
  CloseHandle(Read);

  ASSERT_TRUE(CreatePipe(&Read, &Write, nullptr, 0));
  CloseHandle(Read);
  EXPECT_FALSE(WriteFile(Write, "x", 1, &N, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
  CloseHandle(Write);
  EXPECT_FALSE(ReadFile(Read, Buffer, 1, &N, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << "a closed handle is refused";
}

TEST(PipeTest, ClosingTheHandleWakesABlockedReader)
{
  HANDLE Read, Write;
  ASSERT_TRUE(CreatePipe(&Read, &Write, nullptr, 0));
  BOOL Result = TRUE;
  DWORD Error = 0;
  std::thread Reader([&] {
    char C;
    DWORD N;
    Result = ReadFile(Read, &C, 1, &N, nullptr);
    Error = GetLastError();
  });
  // Let the reader block (it would otherwise fail at once with ERROR_INVALID_HANDLE, which
  // the check below tells apart).
  usleep(20000);
  CloseHandle(Read);
  Reader.join();
  EXPECT_FALSE(Result);
  EXPECT_TRUE(Error == ERROR_BROKEN_PIPE || Error == ERROR_INVALID_HANDLE) << Error;
  CloseHandle(Write);
}

// A writer that trickles a few bytes at a time, far below the level: the waiting thread sleeps
// until the level could be reached at that pace, not every few milliseconds (the program's output
// readers wait so while a tool converts). Counted by the waiting thread's own sleeps.
TEST(PipeTest, WaitingForTheLevelSleepsLongWhileAWriterTrickles)
{
  HANDLE Read = nullptr, Write = nullptr;
  ASSERT_TRUE(CreatePipe(&Read, &Write, nullptr, 0));
  std::atomic<bool> Done{false};
  std::thread Writer([&] {
    while (!Done.load()) {
      DWORD W = 0;
      WriteFile(Write, "tick\n", 5, &W, nullptr);
      Sleep(5);
    }
  });
  rusage Before {}, After {};
  getrusage(RUSAGE_THREAD, &Before);
  DWORD Waiting = 0;
  const BOOL Result = WaitForPipeBytes(Read, 60000, 800, &Waiting);
  getrusage(RUSAGE_THREAD, &After);
  Done.store(true);
  Writer.join();
  EXPECT_TRUE(Result);
  EXPECT_GT(Waiting, 0u);
  EXPECT_LT(Waiting, 60000u);
  // Looks every 20 ms would be 40 sleeps; at the pace seen, one look in 100 ms is enough.
  EXPECT_LE(After.ru_nvcsw - Before.ru_nvcsw, 14) << "the waiting thread woke too often";
  CloseHandle(Read);
  CloseHandle(Write);
}

TEST(PipeTest, WaitingForBytesEndsAtTheLevelAtTheWritersEndAtACloseOrAtTheTime)
{
  // What happens on the other side while the reader waits with a long time limit; the wait must
  // end because of it, far sooner than the limit, and take nothing out of the pipe.
  enum TThen { WriteEnough, WriteAndClose, CloseEmpty, CloseReadHandle, Nothing };
  struct TCase {
    const char* Name;
    TThen Then;
    DWORD LimitMs;
    BOOL Result;
    DWORD Waiting;  // the bytes the wait reports
  };
  const TCase Cases[] = {
      {"the level is reached", WriteEnough, 60000, TRUE, 4096},
      {"the writer ends with bytes left", WriteAndClose, 60000, TRUE, 5},
      {"the writer ends with nothing left", CloseEmpty, 60000, FALSE, 0},
      {"the handle is closed by another thread", CloseReadHandle, 60000, TRUE, 0},
      {"nothing happens: the time ends it", Nothing, 150, TRUE, 3},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    HANDLE Read = nullptr, Write = nullptr;
    ASSERT_TRUE(CreatePipe(&Read, &Write, nullptr, 0));
    DWORD N = 0;
    if (C.Then == Nothing) {
      ASSERT_TRUE(WriteFile(Write, "abc", 3, &N, nullptr));
    }
    std::thread Other([&] {
      Sleep(100);
      const std::string Block(4096, 'x');
      if (C.Then == WriteEnough) {
        DWORD W = 0;
        // Below the level first: the wait goes on.
        WriteFile(Write, Block.data(), 4000, &W, nullptr);
        Sleep(100);
        WriteFile(Write, Block.data(), 96, &W, nullptr);
      }
      if (C.Then == WriteAndClose) {
        DWORD W = 0;
        WriteFile(Write, "hello", 5, &W, nullptr);
      }
      if (C.Then == WriteAndClose || C.Then == CloseEmpty) CloseHandle(Write);
      if (C.Then == CloseReadHandle) CloseHandle(Read);
    });
    const auto Start = std::chrono::steady_clock::now();
    DWORD Waiting = 12345;
    const BOOL Result = WaitForPipeBytes(Read, 4096, C.LimitMs, &Waiting);
    const DWORD Error = GetLastError();
    const auto Ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start).count();
    Other.join();
    EXPECT_EQ(Result, C.Result);
    if (!C.Result) {
      EXPECT_EQ(Error, ERROR_BROKEN_PIPE);
    }
    EXPECT_EQ(Waiting, C.Waiting);
    if (C.LimitMs > 1000) {
      EXPECT_LT(Ms, static_cast<long long>(C.LimitMs) / 2) << "the wait ran to its limit";
    } else {
      EXPECT_GE(Ms, static_cast<long long>(C.LimitMs));
    }
    if (C.Then != CloseReadHandle) {
      char Buffer[8] = {};
      if (C.Waiting > 0) {
        ASSERT_TRUE(ReadFile(Read, Buffer, 3, &N, nullptr)) << "the bytes are still in the pipe";
        EXPECT_EQ(N, 3u);
      }
      CloseHandle(Read);
    }
    if (C.Then == WriteEnough || C.Then == Nothing || C.Then == CloseReadHandle) CloseHandle(Write);
  }
}

TEST_F(TTempDirTest, SmallProcessServices)
{
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  char Path[4096];
  const DWORD Length = GetModuleFileNameA(nullptr, Path, sizeof Path);
  ASSERT_GT(Length, 0u);
  EXPECT_EQ(String(Path, Length), qv::os::ModuleFileName());
  EXPECT_NE(String(Path).find("os_tests"), String::npos);
  char Small[5];
  EXPECT_EQ(GetModuleFileNameA(nullptr, Small, sizeof Small), 5u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(String(Small), String(Path, 4));

  char Value[4];
  ASSERT_TRUE(SetEnvironmentVariableA("QV_SMALL", "12345"));
  EXPECT_EQ(GetEnvironmentVariableA("QV_SMALL", Value, sizeof Value), 6u) << "size needed, with the zero";
  char Enough[16];
  EXPECT_EQ(GetEnvironmentVariableA("QV_SMALL", Enough, sizeof Enough), 5u);
  EXPECT_STREQ(Enough, "12345");
  EXPECT_FALSE(SetEnvironmentVariableA("A=B", "x"));

  SYSTEM_INFO Info;
  GetSystemInfo(&Info);
  EXPECT_GE(Info.dwNumberOfProcessors, 1u);
  EXPECT_EQ(Info.dwAllocationGranularity, 65536u);
  EXPECT_EQ(Info.dwAllocationGranularity % Info.dwPageSize, 0u);

  OSVERSIONINFOA Plain;
  Plain.dwOSVersionInfoSize = 148;
  ASSERT_TRUE(GetVersionExA(&Plain));
  EXPECT_EQ(Plain.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(Plain.dwMajorVersion, 6u);
  EXPECT_EQ(Plain.dwMinorVersion, 1u);
  OSVERSIONINFOEXA Ex;
  Ex.dwOSVersionInfoSize = 156;
  ASSERT_TRUE(GetVersionExA(&Ex));
  EXPECT_EQ(Ex.wProductType, VER_NT_WORKSTATION);
  OSVERSIONINFOA Bad;
  Bad.dwOSVersionInfoSize = 20;
  EXPECT_FALSE(GetVersionExA(&Bad));

  // Restart: a new copy of our executable with the arguments as given.
  const String Out = Dir + "cmdline.bin";
  setenv("QV_OS_CHILD", "write-cmdline", 1);
  setenv("QV_OS_ARG", Out.c_str(), 1);
  HANDLE Process = nullptr;
  const DWORD Pid = qv::os::RestartProcess({"--first", "two words"}, &Process);
  unsetenv("QV_OS_CHILD");
  unsetenv("QV_OS_ARG");
  ASSERT_NE(Pid, 0u);
  ASSERT_NE(Process, nullptr);
  EXPECT_EQ(GetProcessId(Process), Pid);
  EXPECT_EQ(WaitForSingleObject(Process, 10000), WAIT_OBJECT_0);
  CloseHandle(Process);
  EXPECT_EQ(ReadBytes(Out), qv::os::ModuleFileName() + String("\0--first\0two words\0", 19));
  (void)RestartActionRegistered;
}

TEST_F(TTempDirTest, ChildrenGetOnlyTheStandardDescriptors)
{
  // Descriptors some library left inheritable: a file, and both ends of a pipe.
  const int Loose = open("/dev/null", O_RDONLY);
  int Ends[2];
  ASSERT_GE(Loose, 0);
  ASSERT_EQ(pipe(Ends), 0);
  struct TCase {
    const char* Path;
    std::function<bool(const String& File)> Run;
  };
  const TCase Cases[] = {
      {"CreateProcessA",
       [](const String& File) {
         TChildRun Run = RunChild(ChildModeCommand("list-fds", File));
         return Run.Started && Run.ExitCode == 0;
       }},
      {"RestartProcess",
       [](const String& File) {
         ChildModeCommand("list-fds", File);
         HANDLE Process = nullptr;
         if (qv::os::RestartProcess({}, &Process) == 0)
           return false;
         const bool Ended = WaitForSingleObject(Process, 10000) == WAIT_OBJECT_0;
         CloseHandle(Process);
         return Ended;
       }},
      {"shell spawn",
       [](const String& File) {
         ChildModeCommand("list-fds", File);
         return qvshell::SpawnAndWait({qv::os::ModuleFileName()}, "") == 0;
       }},
  };
  for (const TCase& Case : Cases) {
    const String File = Dir + "/" + Case.Path + ".fds";
    ASSERT_TRUE(Case.Run(File)) << Case.Path;
    std::ifstream In(File);
    String Numbers((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Numbers, "0 1 2") << Case.Path;
  }
  ClearChildMode();
  close(Loose);
  close(Ends[0]);
  close(Ends[1]);
}
