// The guard between copies of the program, the message hooks behind file drops, and the
// processor load of the status bar.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/SxAppInstances.h"
#include "app/TobrinCpuUsage.h"
#include "app/XcAppInstances.h"
#include "app/XcWndProcHook.h"
#include "platform/os/InstanceChannel.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinUser.h"
#include "tests/core/RunnerTestSupport.h"
#include "tests/platform/display/XvfbServer.h"
#include "tests/support/TempDirTest.h"

namespace {

// ---- What a second start sends ----

TEST(CopyCommandLine, ArgumentsArriveAsTheyWereWhateverTheyHold)
{
  const std::vector<std::vector<String>> Cases = {
      {},
      {""},
      {"/videos/a b.avi", ""},
      {"say \"hi\".mkv", "-leading.avi", "back\\slash"},
      {"line\nbreak.avi", "plain"},
      {"cr\ronly", ""},
  };
  for (const auto& Args : Cases) {
    String Data;
    const ULONG_PTR Kind = TSxAppInstances::CommandLineData(Args, Data);
    TStringList Lines;
    if (Kind == CopyDataCommandLine) {
      COPYDATASTRUCT Cds{Kind, static_cast<DWORD>(Data.size()), Data.data()};
      TMessage M;
      M.Msg = WM_COPYDATA;
      M.LParam = reinterpret_cast<LPARAM>(&Cds);
      CopyDataToStrings(M, &Lines);
    } else {
      ArgumentListToStrings(std::vector<char>(Data.begin(), Data.end()), &Lines);
    }
    ASSERT_EQ(Lines.GetCount(), static_cast<int>(Args.size())) << Data;
    for (std::size_t I = 0; I < Args.size(); ++I) EXPECT_EQ(Lines.Get(static_cast<int>(I)), Args[I]);
  }
}

TEST(CopyCommandLine, PlainArgumentsTravelAsLinesEndedByCrLf)
{
  String Data;
  EXPECT_EQ(TSxAppInstances::CommandLineData({"a b", ""}, Data), CopyDataCommandLine);
  EXPECT_EQ(Data, "a b\r\n\r\n");
}

TEST(CopyCommandLine, OnlyAnotherWindowsCopyDataCounts)
{
  COPYDATASTRUCT Cds{7, 0, nullptr};
  TMessage M;
  M.Msg = WM_COPYDATA;
  M.WParam = 0x100;
  M.LParam = reinterpret_cast<LPARAM>(&Cds);
  EXPECT_EQ(CheckCopyDataMessage(M, reinterpret_cast<HWND>(0x200)), 7);
  EXPECT_EQ(M.Result, 1);
  EXPECT_EQ(CheckCopyDataMessage(M, reinterpret_cast<HWND>(0x100)), -1);
  EXPECT_EQ(M.Result, 0);
}

TEST(CopyNames, EveryExecutablePathHasItsOwnNames)
{
  const String A = TSxAppInstances::BaseName("/opt/q/quelvo3");
  EXPECT_EQ(A, "Sx/opt/q/quelvo3");
  // Each display has names of its own.
  EXPECT_EQ(TSxAppInstances::BaseName("/opt/q/quelvo3", ":1"), "Sx:1/opt/q/quelvo3");
  EXPECT_NE(TSxAppInstances::BaseName("/opt/q/quelvo3", ":1"), TSxAppInstances::BaseName("/opt/q/quelvo3", ":2"));
  EXPECT_NE(A, TSxAppInstances::BaseName("/opt/Q/quelvo3"));
  EXPECT_NE(TSxAppInstances::BaseName("/a\\b"), TSxAppInstances::BaseName("/a_b"));
  const String Long1 = TSxAppInstances::BaseName("/" + String(300, 'x') + "1");
  const String Long2 = TSxAppInstances::BaseName("/" + String(300, 'x') + "2");
  EXPECT_LE(Long1.size(), 200u);
  EXPECT_NE(Long1, Long2);
}

// ---- Real copies of the program ----

class TProgramCopies : public TTempDirTest {
protected:
  void SetUp() override
  {
    TTempDirTest::SetUp();
    std::filesystem::create_directories(Dir + "home");
    std::filesystem::create_directories(Dir + "run");
    std::filesystem::permissions(Dir + "run", std::filesystem::perms::owner_all);
  }
  void TearDown() override
  {
    for (pid_t P : Started) {
      kill(P, SIGKILL);
      waitpid(P, nullptr, 0);
    }
    TTempDirTest::TearDown();
  }
  // Starts Program with Args, without a screen or, with Display, on that X display.
  pid_t Start(const std::string& Program, const std::vector<std::string>& Args, const std::string& Display = {})
  {
    const pid_t P = fork();
    if (P == 0) {
      setenv("HOME", (Dir + "home").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (Dir + "run").c_str(), 1);
      if (Display.empty()) {
        setenv("QV_DISPLAY", "headless", 1);
        unsetenv("DISPLAY");
      } else {
        unsetenv("QV_DISPLAY");
        setenv("DISPLAY", Display.c_str(), 1);
      }
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
      std::vector<char*> Argv{const_cast<char*>(Program.c_str())};
      for (const auto& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
      Argv.push_back(nullptr);
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      execv(Program.c_str(), Argv.data());
      _exit(127);
    }
    Started.push_back(P);
    return P;
  }
  // The exit code, or -1 when it still runs after Seconds.
  static int WaitExit(pid_t P, double Seconds)
  {
    const auto End = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
    while (std::chrono::steady_clock::now() < End) {
      int Status = 0;
      if (waitpid(P, &Status, WNOHANG) == P) return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  // The first copy is up once its copy window, listed for the others, answers a message: its
  // message loop runs, so its start is over and a second start is handed over to it. With Copies,
  // as many copies (of several displays) answer.
  void WaitListed(std::size_t Copies = 1)
  {
    const char* Saved = getenv("XDG_RUNTIME_DIR");
    const std::string Kept = Saved ? Saved : "";
    setenv("XDG_RUNTIME_DIR", (Dir + "run").c_str(), 1);  // where the copies list their windows
    bool Answered = false;
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Answered && std::chrono::steady_clock::now() < End) {
      std::size_t Answering = 0;
      for (const auto& Window : qv::os::FindRemoteWindows(XcAppInstancesWindowClass, nullptr)) {
        LRESULT Result = 0;
        if (qv::os::SendRemoteMessage(Window, WM_NULL, 0, 0, nullptr, 0, 5000, &Result) != FALSE) ++Answering;
      }
      Answered = Answering >= Copies;
      if (!Answered) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (Saved)
      setenv("XDG_RUNTIME_DIR", Kept.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    if (!Answered) ADD_FAILURE() << "the first copy did not come up";
  }
  std::vector<pid_t> Started;
};

// The shared list of copies holds MaxListedInstances ids; more registrations are refused, and
// the count never passes what the record holds.
class TCopyList : public TTempDirTest {};

TEST_F(TCopyList, AFullCopyListRefusesMoreRegistrationsWithoutGrowing)
{
  std::filesystem::create_directories(Dir + "run");
  const pid_t Child = fork();
  if (Child == 0) {
    setenv("XDG_RUNTIME_DIR", (Dir + "run").c_str(), 1);  // a list of this test's own
    int Code = 0;
    auto Fail = [&Code](int Reason) {
      if (Code == 0) Code = Reason;  // the first fault found
    };
    try {
      auto* Copies = new TSxAppInstances();  // the child ends with _exit: nothing to free
      int Taken = 0;
      for (int I = 0; I < MaxListedInstances + 3; ++I) Taken += Copies->RegisterInstance(0xFFFF) ? 1 : 0;
      if (Taken != MaxListedInstances) Fail(1);
      if (Copies->RegisterInstance(0xFFFF)) Fail(2);
      if (Copies->RegisteredCount() != MaxListedInstances) Fail(3);
      Copies->UnregisterInstance();
      if (Copies->RegisteredCount() != MaxListedInstances - 1) Fail(4);
    } catch (...) {
      Fail(5);
    }
    _exit(Code);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 0) << "1: a full list took copies, 2: a full list took a copy, "
                                       "3: the count left the record, 4: unregistering failed, 5: raised";
}

// A copy that is still making its windows (its loop has not run yet) is already in the list of
// copies: a second start that finds it there must find its application and guard windows too,
// or it would take itself for the only copy.
TEST_F(TCopyList, ACopyInTheListHasItsWindowsListedBeforeItsLoopRuns)
{
  std::filesystem::create_directories(Dir + "run");
  std::filesystem::permissions(Dir + "run", std::filesystem::perms::owner_all);
  runnertest::EnsureHeadlessDisplay();
  int Ready[2], Done[2];
  ASSERT_EQ(pipe(Ready), 0);
  ASSERT_EQ(pipe(Done), 0);
  const pid_t Child = fork();
  if (Child == 0) {
    close(Ready[0]);
    close(Done[1]);
    setenv("XDG_RUNTIME_DIR", (Dir + "run").c_str(), 1);
    if (qv::os::TInstanceChannel::Current() != nullptr) _exit(77);  // an earlier test's channel
    TXcAppInstances::ResetFirstGuard();
    new TXcAppInstances(nullptr);  // the guard joins the list; the loop never runs here
    const char Byte = 1;
    if (write(Ready[1], &Byte, 1) != 1) _exit(2);
    char Ignored;
    while (read(Done[0], &Ignored, 1) > 0) {
    }
    _exit(0);
  }
  close(Ready[1]);
  close(Done[0]);
  char Byte = 0;
  const bool Up = read(Ready[0], &Byte, 1) == 1;
  std::vector<qv::os::TRemoteWindow> Guards, Apps;
  if (Up) {
    const char* Saved = getenv("XDG_RUNTIME_DIR");
    const std::string Kept = Saved ? Saved : "";
    setenv("XDG_RUNTIME_DIR", (Dir + "run").c_str(), 1);
    Guards = qv::os::FindRemoteWindows(XcAppInstancesWindowClass, nullptr);
    Apps = qv::os::FindRemoteWindows("TApplication", nullptr);
    if (Saved)
      setenv("XDG_RUNTIME_DIR", Kept.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }
  close(Done[1]);
  close(Ready[0]);
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  if (WIFEXITED(Status) && WEXITSTATUS(Status) == 77) GTEST_SKIP() << "this process opened a channel before";
  ASSERT_TRUE(Up) << "the copy did not come up";
  ASSERT_EQ(Guards.size(), 1u) << "the copy's guard window is not listed";
  EXPECT_EQ(Guards[0].ProcessId, static_cast<DWORD>(Child));
  ASSERT_EQ(Apps.size(), 1u) << "the copy's application window is not listed";
  EXPECT_EQ(Apps[0].ProcessId, static_cast<DWORD>(Child));
}

TEST_F(TProgramCopies, ASecondStartHandsOverAndEndsWhileTheFirstRuns)
{
  const pid_t First = Start(QV_PROGRAM, {});
  WaitListed();
  ASSERT_EQ(WaitExit(First, 0.1), -1) << "the first copy ended by itself";
  const pid_t Second = Start(QV_PROGRAM, {"", "/v/a b.avi", "say \"hi\".avi", "line\nbreak.avi"});
  EXPECT_EQ(WaitExit(Second, 60), 0);
  EXPECT_EQ(WaitExit(First, 0.1), -1) << "the first copy must go on";
}

TEST_F(TProgramCopies, AFloodOfSecondStartsAllEndAndTheFirstStays)
{
  const pid_t First = Start(QV_PROGRAM, {});
  WaitListed();
  std::vector<pid_t> Flood;
  for (int I = 0; I < 20; ++I) Flood.push_back(Start(QV_PROGRAM, {"file " + std::to_string(I) + ".avi"}));
  for (pid_t P : Flood) EXPECT_EQ(WaitExit(P, 120), 0);
  EXPECT_EQ(WaitExit(First, 0.1), -1);
}

TEST_F(TProgramCopies, ACopyOfTheProgramElsewhereRunsBeside)
{
  const std::string Other = Dir + "other/quelvo3";
  std::filesystem::create_directories(Dir + "other");
  std::filesystem::copy_file(QV_PROGRAM, Other);
  std::filesystem::permissions(Other, std::filesystem::perms::owner_all);
  const pid_t First = Start(QV_PROGRAM, {});
  WaitListed();
  const pid_t Beside = Start(Other, {"x.avi"});
  EXPECT_EQ(WaitExit(Beside, 6), -1) << "a copy from another file is no second start";
  EXPECT_EQ(WaitExit(First, 0.1), -1);
}

// One copy per user and display: a start on another display (another desktop login, a test's
// own X server) runs its own window, and starts on either display hand over to the copy there.
TEST_F(TProgramCopies, EachDisplayRunsItsOwnCopyAndAStartOnADisplayHandsOverToItsCopy)
{
  const std::string A = TXvfbServer::Display(), B = TXvfbServer::SecondDisplay();
  if (A.empty() || B.empty()) GTEST_SKIP() << "Xvfb is not available";
  const pid_t First = Start(QV_PROGRAM, {}, A);
  WaitListed();
  const pid_t OnB = Start(QV_PROGRAM, {"b.avi"}, B);
  EXPECT_EQ(WaitExit(OnB, 6), -1) << "the start on another display handed over instead of running its window";
  WaitListed(2);  // a machine busy with builds may take longer than that to bring it up
  const pid_t SecondOnB = Start(QV_PROGRAM, {"b2.avi"}, B);
  EXPECT_EQ(WaitExit(SecondOnB, 60), 0) << "a second start on that display must hand over";
  const pid_t SecondOnA = Start(QV_PROGRAM, {"a2.avi"}, A);
  EXPECT_EQ(WaitExit(SecondOnA, 60), 0) << "a second start on the first display must hand over";
  EXPECT_EQ(WaitExit(First, 0.1), -1);
  EXPECT_EQ(WaitExit(OnB, 0.1), -1);
}

TEST_F(TProgramCopies, AKilledFirstCopyLeavesNothingThatStopsTheNextStart)
{
  const pid_t First = Start(QV_PROGRAM, {});
  WaitListed();
  kill(First, SIGKILL);
  waitpid(First, nullptr, 0);
  Started.erase(Started.begin());
  const pid_t Next = Start(QV_PROGRAM, {"y.avi"});
  EXPECT_EQ(WaitExit(Next, 6), -1) << "the next start took the dead copy for a running one";
  WaitListed();
  // The next start is the running copy now: a start after it hands over to it and ends.
  const pid_t Third = Start(QV_PROGRAM, {"z.avi"});
  EXPECT_EQ(WaitExit(Third, 60), 0) << "a start after the killed copy's successor must hand over";
  EXPECT_EQ(WaitExit(Next, 0.1), -1);
}

// ---- Message hooks ----

class THookRecorder : public TObject {
public:
  THookRecorder(std::vector<std::string>* Log, std::string Name, bool Swallow = false)
      : FLog(Log), FName(std::move(Name)), FSwallow(Swallow) {}
  bool Hook(TMessage&)
  {
    FLog->push_back(FName);
    if (OnCall) OnCall();
    return FSwallow;
  }
  std::function<void()> OnCall;

private:
  std::vector<std::string>* FLog;
  std::string FName;
  bool FSwallow;
};

class TMessageHooks : public testing::Test {
protected:
  void SetUp() override
  {
    Form = new TForm(nullptr);
    Form->HandleNeeded();
    const TWndMethod Own = Form->WindowProc;
    Form->WindowProc = [this, Own](TMessage& M) {
      if (M.Msg == WM_USER + 1) Log.push_back("control");
      Own(M);
    };
  }
  void TearDown() override { DropForm(); }
  // The form goes before the hooks' objects of a test do (its last messages pass the hooks).
  void DropForm()
  {
    delete Form;
    Form = nullptr;
    Application->ProcessMessages();
  }
  std::vector<std::string> Send()
  {
    Log.clear();
    Form->Perform(WM_USER + 1, 0, 0);
    return Log;
  }
  TForm* Form = nullptr;
  std::vector<std::string> Log;
};

TEST_F(TMessageHooks, BeforeAndAfterHooksRunInOrderAroundTheControl)
{
  THookRecorder A(&Log, "a"), B(&Log, "b"), C(&Log, "c");
  ASSERT_TRUE(AddControlMessageHook(Form, hoAfterMsg, MakeMessageHook(&C, &THookRecorder::Hook)));
  ASSERT_TRUE(AddControlMessageHook(Form, hoBeforeMsg, MakeMessageHook(&A, &THookRecorder::Hook)));
  ASSERT_TRUE(AddControlMessageHook(Form, hoBeforeMsg, MakeMessageHook(&B, &THookRecorder::Hook)));
  EXPECT_EQ(Send(), (std::vector<std::string>{"a", "b", "control", "c"}));
  EXPECT_TRUE(RemoveControlMessageHook(Form, hoBeforeMsg, MakeMessageHook(&A, &THookRecorder::Hook)));
  EXPECT_TRUE(RemoveControlMessageHook(Form, hoBeforeMsg, MakeMessageHook(&A, &THookRecorder::Hook)));
  EXPECT_EQ(Send(), (std::vector<std::string>{"b", "control", "c"}));
  RemoveControlMessageHook(Form, hoBeforeMsg, MakeMessageHook(&B, &THookRecorder::Hook));
  RemoveControlMessageHook(Form, hoAfterMsg, MakeMessageHook(&C, &THookRecorder::Hook));
  EXPECT_EQ(Send(), (std::vector<std::string>{"control"}));
}

TEST_F(TMessageHooks, ABeforeHookThatHandlesTheMessageHidesItFromTheRest)
{
  THookRecorder A(&Log, "a", true), B(&Log, "b"), C(&Log, "c");
  AddControlMessageHook(Form, hoBeforeMsg, MakeMessageHook(&A, &THookRecorder::Hook));
  AddControlMessageHook(Form, hoBeforeMsg, MakeMessageHook(&B, &THookRecorder::Hook));
  AddControlMessageHook(Form, hoAfterMsg, MakeMessageHook(&C, &THookRecorder::Hook));
  EXPECT_EQ(Send(), (std::vector<std::string>{"a"}));
  DropForm();
}

TEST_F(TMessageHooks, RemovalAndAdditionDuringADispatch)
{
  THookRecorder A(&Log, "a"), B(&Log, "b"), Late(&Log, "late");
  A.OnCall = [&] {
    RemoveControlMessageHook(Form, hoBeforeMsg, MakeMessageHook(&B, &THookRecorder::Hook));
    AddControlMessageHook(Form, hoBeforeMsg, MakeMessageHook(&Late, &THookRecorder::Hook));
  };
  AddControlMessageHook(Form, hoBeforeMsg, MakeMessageHook(&A, &THookRecorder::Hook));
  AddControlMessageHook(Form, hoBeforeMsg, MakeMessageHook(&B, &THookRecorder::Hook));
  EXPECT_EQ(Send(), (std::vector<std::string>{"a", "late", "control"}));
  A.OnCall = nullptr;
  DropForm();
}

// MakeMessageHook's hooks are called through their plain Invoke; a hook built with Call alone
// through a copy of Call. Both must give the same dispatch: the same order, the same end where a
// hook handles the message, and a hook may remove itself (freeing its node) while it runs.
TEST_F(TMessageHooks, PlainAndFunctionHooksDispatchAlike)
{
  struct TCase {
    const char* Name;
    bool SwallowA, SwallowB, SwallowAfter, ARemovesItself;
    std::vector<std::string> Expected;
  };
  const TCase Cases[] = {
      {"all pass", false, false, false, false, {"a", "b", "control", "c"}},
      {"first handles", true, false, false, false, {"a"}},
      {"second handles", false, true, false, false, {"a", "b"}},
      {"after hook handles", false, false, true, false, {"a", "b", "control", "c"}},
      {"first leaves while it runs", false, false, false, true, {"a", "b", "control", "c"}},
      {"first leaves and handles", true, false, false, true, {"a"}},
  };
  for (const TCase& Case : Cases) {
    for (const bool Plain : {true, false}) {
      SCOPED_TRACE(std::string(Case.Name) + (Plain ? " (plain)" : " (function)"));
      THookRecorder A(&Log, "a", Case.SwallowA), B(&Log, "b", Case.SwallowB), C(&Log, "c", Case.SwallowAfter);
      auto Hook = [Plain](THookRecorder* R) {
        TXcMessageHook H = MakeMessageHook(R, &THookRecorder::Hook);
        EXPECT_NE(H.Invoke, nullptr);
        if (!Plain) H.Invoke = nullptr;
        return H;
      };
      if (Case.ARemovesItself)
        A.OnCall = [&] { EXPECT_TRUE(RemoveControlMessageHook(Form, hoBeforeMsg, Hook(&A))); };
      ASSERT_TRUE(AddControlMessageHook(Form, hoBeforeMsg, Hook(&A)));
      ASSERT_TRUE(AddControlMessageHook(Form, hoBeforeMsg, Hook(&B)));
      ASSERT_TRUE(AddControlMessageHook(Form, hoAfterMsg, Hook(&C)));
      EXPECT_EQ(Send(), Case.Expected);
      A.OnCall = nullptr;
      RemoveControlMessageHook(Form, hoBeforeMsg, Hook(&A));
      RemoveControlMessageHook(Form, hoBeforeMsg, Hook(&B));
      RemoveControlMessageHook(Form, hoAfterMsg, Hook(&C));
      EXPECT_EQ(Send(), (std::vector<std::string>{"control"}));
    }
  }
}

TEST_F(TMessageHooks, RefusedWithoutControlOrHook)
{
  THookRecorder A(&Log, "a");
  EXPECT_FALSE(AddControlMessageHook(nullptr, hoBeforeMsg, MakeMessageHook(&A, &THookRecorder::Hook)));
  EXPECT_FALSE(AddControlMessageHook(Form, hoBeforeMsg, TXcMessageHook{}));
}

TEST_F(TMessageHooks, ADestroyedControlLeavesTheRegistryAndItsRecordIsFreedFromTheLoop)
{
  THookRecorder A(&Log, "a");
  const int Before = WndProcHookRegistry()->GetCount();
  AddControlMessageHook(Form, hoBeforeMsg, MakeMessageHook(&A, &THookRecorder::Hook));
  EXPECT_EQ(WndProcHookRegistry()->GetCount(), Before + 1);
  delete Form;
  Form = nullptr;
  EXPECT_EQ(WndProcHookRegistry()->GetCount(), Before);
  Application->ProcessMessages();
}

// ---- Processor load ----

class TCpuMeter : public TTempDirTest {
protected:
  void TearDown() override
  {
    SetProcessorCounterFile("/proc/stat");
    TTempDirTest::TearDown();
  }
};

TEST_F(TCpuMeter, OneInstancePerProcessorAndTheTotalLastAndOfflineProcessorsReadZero)
{
  const std::string Stat = Dir + "stat";
  WriteBytes(Stat, "cpu  200 0 200 1600 0 0 0 0\ncpu0 100 0 100 800 0 0 0 0\ncpu1 100 0 100 800 0 0 0 0\nintr 1\n");
  SetProcessorCounterFile(Stat);
  EXPECT_EQ(ProcessorCount(), 3);
  // cpu0 busy half of the step, cpu1 gone, the total as the kernel counts it.
  WriteBytes(Stat, "cpu  300 0 200 1700 0 0 0 0\ncpu0 200 0 100 900 0 0 0 0\n");
  SampleProcessorCounters();
  EXPECT_EQ(ProcessorCount(), 3);
  EXPECT_DOUBLE_EQ(ProcessorLoad(0), 0.5);
  EXPECT_DOUBLE_EQ(ProcessorLoad(1), 0.0);
  EXPECT_DOUBLE_EQ(ProcessorLoad(2), 0.5);
  EXPECT_THROW(ProcessorLoad(3), Exception);
  EXPECT_THROW(ProcessorLoad(-1), Exception);
  // cpu1 back: its counters since start are no load of this step.
  WriteBytes(Stat, "cpu  300 0 200 1700 0 0 0 0\ncpu0 200 0 100 900 0 0 0 0\ncpu1 500 0 100 100 0 0 0 0\n");
  SampleProcessorCounters();
  EXPECT_DOUBLE_EQ(ProcessorLoad(1), 0.0);
  EXPECT_DOUBLE_EQ(ProcessorLoad(2), 0.0);  // no time passed
}

TEST_F(TCpuMeter, AnUnreadableCounterFileRaises)
{
  SetProcessorCounterFile(Dir + "missing");
  EXPECT_THROW(ProcessorCount(), Exception);
}

}  // namespace
