/*
 * Tests TThread and the main-thread request machinery: starting suspended threads, WaitFor
 * results, misuse errors, exceptions kept from Execute, Synchronize, Queue and ForceQueue served
 * by CheckSynchronize, OnTerminate, deletion of a running thread, WakeMainThread, repointing the
 * main thread, and priorities. TTestThread runs a body given by the test inside Execute, records
 * the thread that ran it, and can report its own destruction through an event and a flag.
 * PumpUntil plays the main thread by serving requests until a condition holds, while WaitAside
 * blocks without serving any, so requests stay pending. The fixture's TearDown restores the main
 * thread and drains leftover requests so no test sees another's.
 */
#include "platform/rtl/Thread.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SyncObjs.h"

namespace {

constexpr Cardinal Generous = 10000;  // ms; only ever reached when something is broken

// A thread whose Execute runs a function given by the test, with the protected members
// opened up for it.
class TTestThread : public TThread {
public:
  using TBody = std::function<void(TTestThread&)>;
  // Starting suspended by default lets a test set Destroyed and FinishedWhenDestroyed before the
  // body can run.
  explicit TTestThread(TBody Body, bool CreateSuspended = true)
      : TThread(CreateSuspended), FBody(std::move(Body)) {}
  // FinishedWhenDestroyed is stored before the event is signalled, so a test woken by Destroyed
  // reads the final value; it must be set whenever Destroyed is, as it is used unchecked.
  ~TTestThread() override
  {
    if (Destroyed) {
      FinishedWhenDestroyed->store(GetFinished());
      Destroyed->SetEvent();
    }
  }

  using TThread::GetTerminated;
  using TThread::Queue;
  using TThread::SetReturnValue;
  using TThread::Synchronize;

  // Written by the worker in Execute and compared with GetThreadID to show the body ran on the
  // thread the object reports.
  std::atomic<Cardinal> ExecuteThreadID{0};
  TEvent* Destroyed = nullptr;                          // set when the destructor runs
  std::atomic<bool>* FinishedWhenDestroyed = nullptr;   // whether Execute was done by then

protected:
  void Execute() override
  {
    ExecuteThreadID = GetCurrentThreadId();
    // With no body, Execute returns at once and the thread finishes with the default return value.
    if (FBody) FBody(*this);
  }

private:
  TBody FBody;
};

// Runs the main thread's side until Done holds (or a generous deadline passes).
bool PumpUntil(const std::function<bool()>& Done)
{
  // The deadline is fixed once, so the loop gives up after about ten seconds however many requests
  // it serves.
  const Int64 deadline = GetTickCount64() + Generous;
  while (!Done()) {
    if (GetTickCount64() > deadline) return false;
    // The argument is how long CheckSynchronize may wait for a request, so the loop sleeps in 10
    // ms steps instead of spinning.
    CheckSynchronize(10);
  }
  return true;
}

// Waits for the thread from another thread, so that no request is served meanwhile (WaitFor on
// the main thread serves them).
void WaitAside(TThread* Thread)
{
  // join blocks the caller until WaitFor returns on the helper thread, which is not the main
  // thread and so serves nothing.
  std::thread waiter([Thread] { Thread->WaitFor(); });
  waiter.join();
}

class ThreadTest : public ::testing::Test {
protected:
  void TearDown() override
  {
    // A test may have installed a handler capturing its locals; clearing it keeps later requests
    // from calling into a finished test.
    WakeMainThread = nullptr;
    // MainThreadCanBeRepointed moves the main thread to a helper; this makes the test thread the
    // main one again.
    SetMainThread();
    // Leave no request behind for the next test.
    while (CheckSynchronize(0)) {
    }
  }
};

TEST_F(ThreadTest, SuspendedThreadRunsOnlyAfterStart)
{
  // SetReturnValue in the body is what WaitFor later answers, here 42.
  auto* thread = new TTestThread([](TTestThread& T) { T.SetReturnValue(42); });
  EXPECT_TRUE(thread->GetSuspended());
  // A thread that has not started reports ID 0.
  EXPECT_EQ(thread->GetThreadID(), 0u);
  EXPECT_FALSE(thread->GetFinished());
  thread->Start();
  EXPECT_FALSE(thread->GetSuspended());
  EXPECT_NE(thread->GetThreadID(), 0u);
  EXPECT_EQ(thread->WaitFor(), 42);
  EXPECT_TRUE(thread->GetFinished());
  EXPECT_EQ(thread->ExecuteThreadID.load(), thread->GetThreadID());
  EXPECT_NE(thread->GetThreadID(), GetCurrentThreadId());
  // A second WaitFor on a finished thread still answers the kept return value.
  EXPECT_EQ(thread->WaitFor(), 42);  // waiting again answers at once
  delete thread;
}

TEST_F(ThreadTest, CreateStartedAndResume)
{
  // CreateStarted forwards its arguments to TTestThread's constructor, so the false here makes
  // CreateSuspended false and the thread runs at once.
  auto* started = TThread::CreateStarted<TTestThread>([](TTestThread& T) { T.SetReturnValue(7); }, false);
  EXPECT_FALSE(started->GetSuspended());
  EXPECT_EQ(started->WaitFor(), 7);
  delete started;

  auto* resumed = new TTestThread([](TTestThread& T) { T.SetReturnValue(8); });
  resumed->Resume();
  resumed->Resume();  // already running: nothing happens
  EXPECT_EQ(resumed->WaitFor(), 8);
  delete resumed;
}

TEST_F(ThreadTest, MisuseRaisesEThread)
{
  // The worker waits for itself; the body turns the message into 1 when it is the expected text
  // and 2 otherwise, so the main thread checks it through WaitFor.
  auto* thread = new TTestThread([](TTestThread& T) {
    try {
      T.WaitFor();
    } catch (const EThread& E) {
      T.SetReturnValue(E.Message() == "Thread Error: A potential deadlock condition has been detected. (1131)" ? 1 : 2);
    }
  });
  try {
    thread->WaitFor();
    FAIL() << "WaitFor on a thread never started returned";
  } catch (const EThread& E) {
    EXPECT_EQ(E.Message(), "Cannot call WaitFor on a thread that was not started");
  }
  thread->Start();
  try {
    thread->Start();
    FAIL() << "second Start accepted";
  } catch (const EThread& E) {
    EXPECT_EQ(E.Message(), "Cannot call Start on a running or suspended thread");
  }
  EXPECT_EQ(thread->WaitFor(), 1) << "a thread waiting for itself must get an error, not hang";
  delete thread;
}

// Terminate before Start means the body never runs, yet Start and WaitFor still complete normally.
TEST_F(ThreadTest, TerminateBeforeStartSkipsExecute)
{
  std::atomic<bool> ran{false};
  auto* thread = new TTestThread([&](TTestThread&) { ran = true; });
  thread->Terminate();
  thread->Start();
  thread->WaitFor();
  EXPECT_FALSE(ran.load());
  delete thread;
}

// The test never deletes the thread: FreeOnTerminate does, and the destructor's event shows it
// happened after Execute finished.
TEST_F(ThreadTest, FreeOnTerminateDeletesTheObject)
{
  TEvent destroyed;
  std::atomic<bool> finishedWhenDestroyed{false};
  auto* thread = new TTestThread([](TTestThread&) {});
  thread->Destroyed = &destroyed;
  thread->FinishedWhenDestroyed = &finishedWhenDestroyed;
  thread->SetFreeOnTerminate(true);
  thread->Start();
  EXPECT_EQ(destroyed.WaitFor(Generous), wrSignaled);
  EXPECT_TRUE(finishedWhenDestroyed.load());
}

TEST_F(ThreadTest, ExceptionEscapingExecuteIsKept)
{
  struct TCase {
    std::function<void()> Throw;
    const char* ClassName;
    const char* Message;
  };
  // A library exception keeps its class name, a std::exception becomes Exception with its what()
  // text, and a thrown int becomes Exception with "Unknown exception".
  const TCase cases[] = {
      {[] { throw EConvertError("'x' is not a valid integer value"); }, "EConvertError",
       "'x' is not a valid integer value"},
      {[] { throw std::runtime_error("disk on fire"); }, "Exception", "disk on fire"},
      {[] { throw 5; }, "Exception", "Unknown exception"},
  };
  for (const TCase& c : cases) {
    auto* thread = new TTestThread([&c](TTestThread& T) {
      // The return value set before the throw must still come back from WaitFor, here 3.
      T.SetReturnValue(3);
      c.Throw();
    });
    thread->Start();
    EXPECT_EQ(thread->WaitFor(), 3);
    auto* error = dynamic_cast<Exception*>(thread->GetFatalException());
    ASSERT_NE(error, nullptr) << c.Message;
    EXPECT_EQ(error->ClassName(), c.ClassName);
    EXPECT_EQ(error->Message(), c.Message);
    EXPECT_TRUE(thread->GetFatalExceptionPtr());
    delete thread;
  }
  auto* clean = new TTestThread([](TTestThread&) {});
  clean->Start();
  clean->WaitFor();
  // A thread whose body returns normally keeps no exception.
  EXPECT_EQ(clean->GetFatalException(), nullptr);
  delete clean;
}

TEST_F(ThreadTest, SynchronizeRunsOnTheThreadThatChecksAndWaits)
{
  std::atomic<Cardinal> ranOn{0};
  std::atomic<bool> sawResult{false};
  // Synchronize blocks the worker until the main thread serves the request, so value is 99
  // afterwards only if the method has already run.
  auto* thread = new TTestThread([&](TTestThread& T) {
    int value = 0;
    T.Synchronize([&] {
      ranOn = GetCurrentThreadId();
      value = 99;
    });
    sawResult = value == 99;  // Synchronize returned only after the method ran
  });
  thread->Start();
  // The worker waits on the main thread inside Synchronize, so the test must serve requests here
  // before WaitFor.
  EXPECT_TRUE(PumpUntil([&] { return thread->GetFinished(); }));
  thread->WaitFor();
  EXPECT_EQ(ranOn.load(), GetCurrentThreadId());
  EXPECT_TRUE(sawResult.load());
  delete thread;
}

TEST_F(ThreadTest, SynchronizeAndQueueOnTheMainThreadRunDirectly)
{
  int calls = 0;
  // On the main thread Synchronize and Queue call the method directly, and an exception from it
  // reaches the caller.
  TThread::Synchronize(nullptr, [&] { ++calls; });
  TThread::Queue(nullptr, [&] { ++calls; });
  EXPECT_EQ(calls, 2);
  EXPECT_THROW(TThread::Synchronize(nullptr, [] { throw EAbort("stop"); }), EAbort);

  // ForceQueue defers even on the main thread; CheckSynchronize answers true when it ran a request
  // and false when none was pending.
  TThread::ForceQueue(nullptr, [&] { ++calls; });
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(CheckSynchronize(0));
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(CheckSynchronize(0));
}

TEST_F(ThreadTest, QueueDoesNotWaitAndKeepsOrder)
{
  TEvent allQueued;
  std::vector<int> order;  // touched on the main thread only
  auto* thread = new TTestThread([&](TTestThread& T) {
    // Fifty queued methods, then one synchronized and one more queued, make 52 entries; the
    // synchronized one runs only after those queued before it.
    for (int i = 0; i < 50; ++i) T.Queue([&order, i] { order.push_back(i); });
    allQueued.SetEvent();
    T.Synchronize([&order] { order.push_back(-1); });
    T.Queue([&order] { order.push_back(50); });
  });
  thread->Start();
  // Nothing has run yet: the worker got here only because Queue returned at once.
  ASSERT_EQ(allQueued.WaitFor(Generous), wrSignaled);
  // The main thread has not served anything yet, so no queued method has run.
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(PumpUntil([&] { return order.size() == 52; }));
  thread->WaitFor();
  ASSERT_EQ(order.size(), 52u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(order[50], -1);
  EXPECT_EQ(order[51], 50);
  delete thread;
}

TEST_F(ThreadTest, ExceptionInSynchronizedMethodIsRaisedInTheWorker)
{
  String caught;
  auto* thread = new TTestThread([&](TTestThread& T) {
    try {
      // The exception is raised again in the worker's Synchronize call, so it is caught here and
      // is not kept as fatal.
      T.Synchronize([] { throw EConvertError("'abc' is not a valid date"); });
    } catch (const EConvertError& E) {
      caught = E.Message();
    }
  });
  thread->Start();
  EXPECT_TRUE(PumpUntil([&] { return thread->GetFinished(); }));  // CheckSynchronize must not throw
  thread->WaitFor();
  EXPECT_EQ(caught, "'abc' is not a valid date");
  EXPECT_EQ(thread->GetFatalException(), nullptr);
  delete thread;
}

TEST_F(ThreadTest, ExceptionInQueuedMethodLeavesCheckSynchronizeAndKeepsTheRest)
{
  bool laterRan = false;
  auto* thread = new TTestThread([&](TTestThread& T) {
    T.Queue([] { throw EAbort("first"); });
    T.Queue([&laterRan] { laterRan = true; });
  });
  thread->Start();
  // Waiting aside leaves both queued methods pending until the main thread serves them below.
  WaitAside(thread);
  // The throwing method aborts this CheckSynchronize, leaving the second request for the next
  // call.
  EXPECT_THROW(CheckSynchronize(0), EAbort);
  EXPECT_FALSE(laterRan);
  EXPECT_TRUE(CheckSynchronize(0));
  EXPECT_TRUE(laterRan);
  delete thread;
}

TEST_F(ThreadTest, OnTerminateRunsOnTheMainThreadWhileItWaits)
{
  std::atomic<Cardinal> ranOn{0};
  TObject* sender = nullptr;
  auto* thread = new TTestThread([](TTestThread&) {});
  thread->OnTerminate = [&](TObject* Sender) {
    ranOn = GetCurrentThreadId();
    sender = Sender;
  };
  thread->Start();
  // OnTerminate is requested of the main thread, and WaitFor serves it while waiting.
  thread->WaitFor();  // must serve the OnTerminate request instead of waiting for ever
  EXPECT_EQ(ranOn.load(), GetCurrentThreadId());
  EXPECT_EQ(sender, thread);
  delete thread;
}

TEST_F(ThreadTest, DeletingARunningThreadTerminatesAndWaitsFirst)
{
  // Owners delete through the class itself or through TObject.
  const std::function<void(TTestThread*)> deleters[] = {
      [](TTestThread* T) { delete T; },
      [](TTestThread* T) { delete static_cast<TObject*>(T); },
  };
  for (const auto& deleteThread : deleters) {
    TEvent running, destroyed;
    std::atomic<bool> finishedWhenDestroyed{false};
    std::atomic<bool> sawTerminated{false};
    auto* thread = new TTestThread([&](TTestThread& T) {
      running.SetEvent();
      while (!T.GetTerminated()) Sleep(1);
      sawTerminated = true;
      // Still using the object (and the main thread) after being told to stop.
      T.Synchronize([] {});
      T.SetReturnValue(1);
    });
    thread->Destroyed = &destroyed;
    thread->FinishedWhenDestroyed = &finishedWhenDestroyed;
    thread->Start();
    ASSERT_EQ(running.WaitFor(Generous), wrSignaled);
    deleteThread(thread);
    // A zero timeout checks that the destructor had already run by the time delete returned.
    EXPECT_EQ(destroyed.WaitFor(0), wrSignaled);
    EXPECT_TRUE(sawTerminated.load());
    EXPECT_TRUE(finishedWhenDestroyed.load()) << "the derived part was destroyed under a running Execute";
  }
}

TEST_F(ThreadTest, DeletingAThreadDropsItsQueuedMethods)
{
  bool ran = false;
  // Forced onto the queue with the thread as owner, so deleting the thread drops the pending
  // request.
  auto* thread = new TTestThread([&](TTestThread& T) { TThread::ForceQueue(&T, [&ran] { ran = true; }); });
  thread->Start();
  WaitAside(thread);
  delete thread;
  EXPECT_FALSE(CheckSynchronize(0));
  EXPECT_FALSE(ran);
}

TEST_F(ThreadTest, WakeMainThreadIsCalledForEachRequest)
{
  TEvent woken;
  std::atomic<int> wakes{0};
  WakeMainThread = [&] {
    ++wakes;
    woken.SetEvent();
  };
  bool ran = false;
  auto* thread = new TTestThread([&](TTestThread& T) { T.Queue([&ran] { ran = true; }); });
  thread->Start();
  // WakeMainThread is called by the worker when its request is queued, before the main thread runs
  // it.
  ASSERT_EQ(woken.WaitFor(Generous), wrSignaled);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(CheckSynchronize(Generous));
  EXPECT_TRUE(ran);
  thread->WaitFor();
  // One queued request gives exactly one wake.
  EXPECT_EQ(wakes.load(), 1);
  delete thread;
}

TEST_F(ThreadTest, CheckSynchronizeWaitsForARequest)
{
  EXPECT_FALSE(CheckSynchronize(0));
  bool ran = false;
  auto* thread = new TTestThread([&](TTestThread& T) {
    // The delay makes the request arrive while CheckSynchronize is already waiting for one.
    Sleep(20);
    T.Queue([&ran] { ran = true; });
  });
  thread->Start();
  EXPECT_TRUE(CheckSynchronize(Generous));
  EXPECT_TRUE(ran);
  delete thread;
}

TEST_F(ThreadTest, MainThreadCanBeRepointed)
{
  TEvent stop, served;
  Cardinal helperId = 0;
  TEvent helperReady;
  std::atomic<Cardinal> ranOn{0};
  std::thread helper([&] {
    helperId = GetCurrentThreadId();
    // SetMainThread makes the calling thread the main one, so the helper serves requests from then
    // on.
    SetMainThread();
    helperReady.SetEvent();
    while (stop.WaitFor(0) != wrSignaled) CheckSynchronize(10);
  });
  ASSERT_EQ(helperReady.WaitFor(Generous), wrSignaled);
  EXPECT_EQ(MainThreadID.load(), helperId);
  try {
    CheckSynchronize(0);
    ADD_FAILURE() << "CheckSynchronize ran off the main thread";
  } catch (const EThread& E) {
    // The message gives the calling thread's ID in hexadecimal.
    EXPECT_EQ(E.Message(), Format("CheckSynchronize called from thread $%x, which is NOT the main thread",
                                  GetCurrentThreadId()));
  }
  // Synchronize from here (no longer the main thread) is served by the helper.
  TThread::Synchronize(nullptr, [&] { ranOn = GetCurrentThreadId(); });
  EXPECT_EQ(ranOn.load(), helperId);
  stop.SetEvent();
  helper.join();
}

TEST_F(ThreadTest, ExceptionInOnTerminateIsKept)
{
  auto* thread = new TTestThread([](TTestThread&) {});
  // An exception from OnTerminate is kept as the thread's fatal exception, here with message
  // "late".
  thread->OnTerminate = [](TObject*) { throw EAbort("late"); };
  thread->Start();
  thread->WaitFor();
  auto* error = dynamic_cast<Exception*>(thread->GetFatalException());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->Message(), "late");
  delete thread;
}

TEST_F(ThreadTest, PriorityIsKeptAndAppliedBestEffort)
{
  const int baseNice = getpriority(PRIO_PROCESS, 0);
  // -100 lies outside the nice range, so a failed read in the body would not pass for a real
  // value.
  std::atomic<int> niceInThread{-100};
  auto* lower = new TTestThread([&](TTestThread&) { niceInThread = getpriority(PRIO_PROCESS, 0); });
  lower->SetPriority(tpLower);
  lower->Start();
  lower->WaitFor();
  EXPECT_EQ(lower->GetPriority(), tpLower);
  // The nice value is only checked when the process's own is at most 1; the thread is then
  // expected at 1.
  if (baseNice <= 1) {
    EXPECT_EQ(niceInThread.load(), 1);
  }
  delete lower;

  // Raising usually is not permitted: it must not fail, and the value is kept.
  TEvent go;
  // The body waits for go, so the priority below is set on a running thread.
  auto* higher = new TTestThread([&](TTestThread&) { go.WaitFor(Generous); });
  higher->Start();
  higher->SetPriority(tpTimeCritical);
  EXPECT_EQ(higher->GetPriority(), tpTimeCritical);
  go.SetEvent();
  higher->WaitFor();
  delete higher;
}

}  // namespace
