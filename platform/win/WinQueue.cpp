// Message queues: one per thread, with sent (cross-thread) and posted messages, the quit flag,
// timers and the generated WM_PAINT; SendMessage, PostMessage, the retrieval functions and
// the waiting of message loops.
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "platform/os/InstanceChannel.h"
#include "platform/os/Wait.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Thread.h"
#include "platform/win/WinInternal.h"

namespace QvWin {

void TranslateKey(const MSG& Msg);
void SetLastCursorMessagePos(MSG& Msg);

namespace {

// The default clock: tick-count time. Because IsRealTime is true, TimeToNextTimer computes real
// sleep lengths from it.
class TRealClock : public TMessageClock {
public:
  DWORD Now() const override { return GetTickCount(); }
  bool IsRealTime() const override { return true; }
};

// Process-wide state. Each part has its own lock: Lock guards Queues, ClockLock guards Clock,
// MessagesLock guards the registered names. Timers is guarded by the recursive TableLock, not by
// any of these.
struct TQueueTable {
  std::mutex Lock;
  std::map<DWORD, std::shared_ptr<TThreadQueue>> Queues;
  std::shared_ptr<TMessageClock> Clock = std::make_shared<TRealClock>();
  std::mutex ClockLock;
  std::vector<TTimer> Timers;  // guarded by TableLock()
  // Ids for thread timers (no window) run from 0x7FF0 up to 0xFFFF, then start again at 0x7FF0.
  UINT_PTR NextThreadTimer = 0x7FF0;
  std::map<UINT, String> Messages;
  // Registered message numbers run from 0xC000 through 0xFFFF. After 0xFFFF this becomes 0, and
  // every later new name is refused.
  UINT NextMessage = 0xC000;
  std::mutex MessagesLock;
  // Makes InstallSynchronizeHook assign WakeMainThread only once.
  bool HookSet = false;
};

// Allocated once and never deleted, so the table outlives the thread_local TQueueHolder
// destructors that still use it when threads end.
TQueueTable& Q()
{
  static TQueueTable* T = new TQueueTable;
  return *T;
}

// Removes the thread's queue from the table when the thread ends.
struct TQueueHolder {
  std::shared_ptr<TThreadQueue> Queue;
  ~TQueueHolder()
  {
    // A thread that never asked for a queue registered nothing.
    if (!Queue) return;
    std::lock_guard<std::mutex> Guard(Q().Lock);
    // Only the table's reference is dropped. A shared_ptr obtained earlier through QueueOf keeps
    // the queue alive until it is released.
    Q().Queues.erase(Queue->ThreadId);
  }
};

thread_local TQueueHolder TlQueue;
// Depth of window-procedure calls on this thread. PeekMessageA and GetMessageA collect garbage
// only at depth 0, outside any procedure.
thread_local int TlProcDepth = 0;
// Number of procedures running on this thread for messages sent from other threads; InSendMessage
// and ReplyMessage report it.
thread_local int TlInSend = 0;

void InstallSynchronizeHook()
{
  auto& T = Q();
  std::lock_guard<std::mutex> Guard(T.Lock);
  if (T.HookSet) return;
  T.HookSet = true;
  // The hook looks the main thread's queue up on every call, so it still works if that queue is
  // created later. With no queue it does nothing.
  WakeMainThread = [] {
    auto Queue = QueueOf(static_cast<DWORD>(MainThreadID.load()));
    if (Queue) Queue->Wake();
  };
}

// Min and Max both 0 means no range. A null Filter takes every window. Filter -1 takes only
// window-less (thread) messages. Any other Filter takes that window and its children. Example:
// Min=Max=0 with Filter -1 accepts a PostThreadMessageA message, whose hwnd is null.
bool FilterMatches(const MSG& M, HWND Filter, UINT Min, UINT Max)
{
  if (Min != 0 || Max != 0) {
    if (M.message < Min || M.message > Max) return false;
  }
  if (Filter == nullptr) return true;
  if (Filter == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1))) return M.hwnd == nullptr;
  if (M.hwnd == Filter) return true;
  return IsChild(Filter, M.hwnd) != FALSE;
}

// The same range rule as FilterMatches, without a window. It decides whether a generated WM_PAINT
// or WM_TIMER may be returned at all.
bool RangeAccepts(UINT Msg, UINT Min, UINT Max) { return (Min == 0 && Max == 0) || (Msg >= Min && Msg <= Max); }

void Reply(const std::shared_ptr<TSentMessage>& S, LRESULT Result)
{
  // The sender is held weakly. If its queue is gone, or SendAcross cleared Sender after a
  // time-out, the result is dropped.
  auto Sender = S->Sender.lock();
  if (!Sender) return;
  {
    // Result and Done are written under the sender's lock, the lock SendAcross reads them under.
    // Wake then ends the sender's poll.
    std::lock_guard<std::mutex> Guard(Sender->Lock);
    S->Result = Result;
    S->Done = true;
  }
  Sender->Wake();
}

// Handles the messages other threads sent to this thread's windows.
void ProcessSent(TThreadQueue& Queue)
{
  // Messages are taken one at a time and the lock is released before the procedure runs. A
  // procedure may therefore send or post itself, and sends arriving during the call are handled in
  // the same loop.
  for (;;) {
    std::shared_ptr<TSentMessage> S;
    {
      std::lock_guard<std::mutex> Guard(Queue.Lock);
      if (Queue.Sent.empty()) return;
      S = Queue.Sent.front();
      Queue.Sent.pop_front();
    }
    LRESULT Result = 0;
    TWnd* W = LookupLive(S->Wnd);
    // A destroyed window, or one now owned by another thread, yields 0. The sender is still
    // answered, so it does not wait for ever.
    if (W != nullptr && W->ThreadId == Queue.ThreadId) {
      ++TlInSend;
      try {
        Result = CallProc(W, S->Msg, S->WParam, S->LParam);
      } catch (...) {
        --TlInSend;
        if (!S->NoReply) Reply(S, 0);
        throw;
      }
      --TlInSend;
    }
    if (!S->NoReply) Reply(S, Result);
  }
}

// Runs the internal timers (hover, caret, repeat) that are due.
void RunInternalTimers(DWORD Thread)
{
  // Callbacks are collected under the lock and called after it is released. A callback that sets
  // or kills internal timers therefore does not change Timers while the loop walks it.
  DWORD T = Now();
  std::vector<std::function<void()>> Internal;
  {
    std::lock_guard<std::recursive_mutex> Guard(TableLock());
    for (auto& Tm : Q().Timers) {
      // Wrap-safe due test. Example: Due 0xFFFFFFF0 and T 0x10 give a difference of 0x20, which is
      // positive, so the timer is due.
      if (Tm.ThreadId != Thread || !Tm.Internal || static_cast<int>(T - Tm.Due) < 0) continue;
      Internal.push_back(Tm.Internal);
      // The next due time counts from now, so missed periods do not pile up. Example: Elapse 50,
      // Due 1000, T 1130 gives one call and a new Due of 1180.
      Tm.Due = T + Tm.Elapse;
    }
  }
  for (auto& F : Internal) F();
}

// The first due message timer, if any.
bool NextDueTimer(DWORD Thread, HWND Filter, TTimer& Out, bool Remove)
{
  // Picks the earliest-due message timer of the thread; internal timers are left out. With a
  // filter, only timers of that window or its children count, so window-less timers are skipped.
  // With Remove the timer is re-armed rather than deleted. Without Remove it stays due, and the
  // next look returns it again.
  DWORD T = Now();
  bool Found = false;
  {
    std::lock_guard<std::recursive_mutex> Guard(TableLock());
    auto& List = Q().Timers;
    TTimer* Best = nullptr;
    for (auto& Tm : List) {
      if (Tm.ThreadId != Thread) continue;
      if (static_cast<int>(T - Tm.Due) < 0) continue;
      if (Tm.Internal) continue;
      if (Filter != nullptr && Tm.Wnd != Filter && !(Tm.Wnd != nullptr && IsChild(Filter, Tm.Wnd))) continue;
      if (Best == nullptr || static_cast<int>(Tm.Due - Best->Due) < 0) Best = &Tm;
    }
    if (Best != nullptr) {
      Out = *Best;
      Found = true;
      if (Remove) Best->Due = T + Best->Elapse;
    }
  }
  return Found;
}

// Milliseconds until the next timer of the thread is due (INFINITE when none or when the
// clock is not real time).
DWORD TimeToNextTimer(DWORD Thread)
{
  // A manual clock moves only through Advance or Set, which wake every queue, so no timed sleep is
  // needed for it.
  if (!GetMessageClock().IsRealTime()) return INFINITE;
  DWORD T = Now();
  DWORD Best = INFINITE;
  std::lock_guard<std::recursive_mutex> Guard(TableLock());
  for (auto& Tm : Q().Timers) {
    if (Tm.ThreadId != Thread) continue;
    // Overdue timers count as 0, and internal timers are included. Example: Due 1200, T 1150 gives
    // 50 ms.
    int Left = static_cast<int>(Tm.Due - T);
    DWORD L = Left <= 0 ? 0 : static_cast<DWORD>(Left);
    Best = std::min(Best, L);
  }
  return Best;
}

// Extra descriptors the GUI thread's loop watches (the instance channel).
struct TLoopFd {
  int Fd;
  std::function<void()> OnReadable;
};
// Function-local list. In this file it is walked only on paths taken by the GUI thread.
std::vector<TLoopFd>& LoopFds()
{
  static std::vector<TLoopFd> V;
  return V;
}

// Empties the queue's wake-up descriptor and serves the loop's descriptors that are readable.
// One look covers them all: the loop goes round dozens of times while a window starts, and a
// read of the empty wake-up descriptor plus a poll of the others would be two system calls
// each time.
void DrainAndPumpLoopFds(TThreadQueue& Queue)
{
  // Without loop descriptors, emptying the wake-up descriptor is all there is to do.
  if (LoopFds().empty()) {
    Queue.Drain();
    return;
  }
  std::vector<pollfd> P;
  P.reserve(LoopFds().size() + 1);
  // Slot 0 is the wake-up descriptor, so slot I (I ≥ 1) stands for LoopFds()[I-1].
  P.push_back(pollfd{Queue.WakeFd, POLLIN, 0});
  for (auto& F : LoopFds()) P.push_back(pollfd{F.Fd, POLLIN, 0});
  int R;
  do {
    R = poll(P.data(), P.size(), 0);
  } while (R < 0 && errno == EINTR);
  // The wake-up descriptor is also emptied when poll fails, as on the path without loop
  // descriptors.
  if (R < 0 || P[0].revents != 0) Queue.Drain();
  if (R <= 0) return;
  // Callbacks run on a copy taken before any of them. A callback that adds or removes loop
  // descriptors does not disturb the walk, and the indexes still match P. Hang-up and error also
  // count as readable, so a closed peer is served.
  auto Copy = LoopFds();
  for (std::size_t I = 1; I < P.size(); ++I)
    if (P[I].revents & (POLLIN | POLLHUP | POLLERR)) Copy[I - 1].OnReadable();
}

// Everything the thread would find by looking at its queue now.
bool HasPending(TThreadQueue& Queue)
{
  {
    // Unfiltered counterpart of PeekInternal's checks: posted, sent, quit, synchronize requests,
    // paint and due timers.
    std::lock_guard<std::mutex> Guard(Queue.Lock);
    if (!Queue.Posted.empty() || !Queue.Sent.empty() || Queue.QuitPosted) return true;
  }
  // Synchronize requests count only on the main thread, the only thread where PeekInternal runs
  // CheckSynchronize.
  if (static_cast<DWORD>(MainThreadID.load()) == Queue.ThreadId && SynchronizeRequestsPending()) return true;
  if (FindPaintWindow(Queue.ThreadId) != nullptr) return true;
  DWORD T = Now();
  std::lock_guard<std::recursive_mutex> Guard(TableLock());
  for (auto& Tm : Q().Timers)
    if (Tm.ThreadId == Queue.ThreadId && static_cast<int>(T - Tm.Due) >= 0) return true;
  return false;
}

// Blocks until something may have arrived (or Timeout ms). Returns false on time-out.
bool WaitForInput(TThreadQueue& Queue, DWORD Timeout)
{
  DWORD TimerWait = TimeToNextTimer(Queue.ThreadId);
  // The sleep is cut short by the next timer, so a timer due before Timeout ends the wait.
  DWORD Wait = std::min(Timeout, TimerWait);
  std::vector<pollfd> P;
  P.push_back(pollfd{Queue.WakeFd, POLLIN, 0});
  bool Gui = IsGuiThread();
  // Events the display has already read from its connection do not make its descriptor
  // readable again: look before sleeping.
  if (Gui && DisplayEventsWaiting()) return true;
  if (Gui) {
    PublishRemoteWindows();
    int Fd = GetDisplayBackend().EventFd();
    if (Fd >= 0) P.push_back(pollfd{Fd, POLLIN, 0});
    for (auto& F : LoopFds()) P.push_back(pollfd{F.Fd, POLLIN, 0});
  }
  // poll takes an int: INFINITE becomes -1 (block), and other values are capped at 0x7FFFFFFF.
  int Ms = Wait == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(Wait, 0x7FFFFFFF));
  int R;
  do {
    R = poll(P.data(), P.size(), Ms);
  } while (R < 0 && errno == EINTR);
  // True when a descriptor became readable, or when the poll ran out because a timer was due
  // first. Example: Timeout 500 and TimerWait 40 give a 40 ms poll and true; Timeout 30 and
  // TimerWait 40 give false.
  return R > 0 || (R == 0 && TimerWait <= Timeout);
}

// Order of one look: sent messages; on the GUI thread, the display and loop descriptors followed
// by sent messages again; synchronize requests on the main thread; internal timers. Then the first
// matching posted message in arrival order, WM_QUIT, a generated WM_PAINT and finally a due
// WM_TIMER. When nothing is found, drawing is presented before returning false.
bool PeekInternal(MSG* Out, HWND Filter, UINT Min, UINT Max, UINT Remove)
{
  TThreadQueue& Queue = CurrentQueue();
  const bool Gui = IsGuiThread();
  // The GUI thread empties its wake-up descriptor together with the look at the loop's
  // descriptors below; what was posted meanwhile is in the queue, looked at after that.
  if (!Gui) Queue.Drain();
  ProcessSent(Queue);
  if (Gui) {
    HookInstanceChannel();
    PumpDisplay();
    DrainAndPumpLoopFds(Queue);
    // Sends that arrived while the display and descriptors were pumped are handled before the
    // queue is searched.
    ProcessSent(Queue);
    PresentIfOverdue();
  }
  if (static_cast<DWORD>(MainThreadID.load()) == Queue.ThreadId) CheckSynchronize(0);
  RunInternalTimers(Queue.ThreadId);

  {
    std::unique_lock<std::mutex> Guard(Queue.Lock);
    for (auto It = Queue.Posted.begin(); It != Queue.Posted.end(); ++It) {
      if (!FilterMatches(*It, Filter, Min, Max)) continue;
      MSG M = *It;
      // erase invalidates It, but the loop returns right after without using it again. The lock is
      // released before Out is written.
      if (Remove & PM_REMOVE) Queue.Posted.erase(It);
      Guard.unlock();
      *Out = M;
      // Current changes only when a message is removed, so GetMessageTime and GetMessagePos
      // describe the message actually retrieved.
      if (Remove & PM_REMOVE) Queue.Current = M;
      return true;
    }
    // WM_QUIT is handed out whatever the filters, as Windows does.
    if (Queue.QuitPosted) {
      MSG M{};
      M.message = WM_QUIT;
      M.wParam = static_cast<WPARAM>(Queue.QuitCode);
      M.time = Now();
      // Without PM_REMOVE the flag stays set, and the next call returns WM_QUIT again.
      if (Remove & PM_REMOVE) Queue.QuitPosted = false;
      *Out = M;
      return true;
    }
  }
  // WM_PAINT is never queued. It is produced for as long as FindPaintWindow finds a window of this
  // thread; DispatchMessageA clears that state.
  if (RangeAccepts(WM_PAINT, Min, Max)) {
    TWnd* P = FindPaintWindow(Queue.ThreadId);
    // A paint window outside the filter window and its children is not returned.
    if (P != nullptr && Filter != nullptr && P->Handle != Filter && !IsChild(Filter, P->Handle)) P = nullptr;
    if (P != nullptr) {
      MSG M{};
      M.hwnd = P->Handle;
      M.message = WM_PAINT;
      M.time = Now();
      SetLastCursorMessagePos(M);
      *Out = M;
      return true;
    }
  }
  if (RangeAccepts(WM_TIMER, Min, Max)) {
    TTimer Tm;
    // The timer procedure travels in lParam, where DispatchMessageA checks it against the timer
    // table before calling it.
    if (NextDueTimer(Queue.ThreadId, Filter, Tm, (Remove & PM_REMOVE) != 0)) {
      MSG M{};
      M.hwnd = Tm.Wnd;
      M.message = WM_TIMER;
      M.wParam = Tm.Id;
      M.lParam = reinterpret_cast<LPARAM>(Tm.Proc);
      M.time = Now();
      SetLastCursorMessagePos(M);
      *Out = M;
      if (Remove & PM_REMOVE) Queue.Current = M;
      return true;
    }
  }
  // Nothing to return: pending drawing is shown first, so a loop that now waits leaves its windows
  // up to date.
  if (IsGuiThread()) {
    PresentAll();
    PublishRemoteWindows();
  }
  return false;
}

}  // namespace

TThreadQueue::TThreadQueue()
{
  // Non-blocking, so Drain's read fails at once instead of blocking when the count is zero. If
  // eventfd fails, WakeFd is negative and the destructor skips close.
  WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

TThreadQueue::~TThreadQueue()
{
  if (WakeFd >= 0) close(WakeFd);
}

void TThreadQueue::Wake()
{
  std::uint64_t One = 1;
  // Adds 1 to the counter, making WakeFd readable. Several wake-ups add up, and one Drain clears
  // them all; a failed write is ignored.
  ssize_t R = write(WakeFd, &One, sizeof One);
  (void)R;
}

void TThreadQueue::Drain()
{
  // One read takes the whole count (the descriptor is no semaphore): it is empty afterwards
  // until the next wake-up, and a second read would only be told so.
  std::uint64_t V;
  // Retries only on EINTR. An empty descriptor fails with EAGAIN and ends the loop.
  while (read(WakeFd, &V, sizeof V) < 0 && errno == EINTR) {
  }
}

TThreadQueue& CurrentQueue()
{
  // The queue is created on a thread's first use and registered under its id. The thread_local
  // holder owns it and unregisters it when the thread ends.
  if (!TlQueue.Queue) {
    InstallSynchronizeHook();
    auto Queue = std::make_shared<TThreadQueue>();
    Queue->ThreadId = GetCurrentThreadId();
    {
      std::lock_guard<std::mutex> Guard(Q().Lock);
      Q().Queues[Queue->ThreadId] = Queue;
    }
    TlQueue.Queue = Queue;
  }
  return *TlQueue.Queue;
}

// Null for a thread that never created a queue. The returned shared_ptr keeps the queue alive even
// if its thread ends meanwhile.
std::shared_ptr<TThreadQueue> QueueOf(DWORD ThreadId)
{
  std::lock_guard<std::mutex> Guard(Q().Lock);
  auto It = Q().Queues.find(ThreadId);
  return It == Q().Queues.end() ? nullptr : It->second;
}

// Called after clock changes so every waiting loop recomputes its timers.
void WakeAllQueues()
{
  std::lock_guard<std::mutex> Guard(Q().Lock);
  for (auto& E : Q().Queues) E.second->Wake();
}

// Appended to the calling thread's own queue as given: no time or point is stamped, and no wake-up
// is needed because the caller is that thread.
void PostInput(const MSG& Msg)
{
  TThreadQueue& Queue = CurrentQueue();
  std::lock_guard<std::mutex> Guard(Queue.Lock);
  Queue.Posted.push_back(Msg);
}

// Procedure and handle are read before the call. TDepth restores TlProcDepth even when the
// procedure throws. A window without a procedure gets DefWindowProcA.
LRESULT CallProc(TWnd* W, UINT Msg, WPARAM WParam, LPARAM LParam)
{
  WNDPROC Proc = W->Proc;
  HWND H = W->Handle;
  struct TDepth {
    TDepth() { ++TlProcDepth; }
    ~TDepth() { --TlProcDepth; }
  } Depth;
  if (Proc == nullptr) return DefWindowProcA(H, Msg, WParam, LParam);
  return Proc(H, Msg, WParam, LParam);
}

LRESULT Send(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) { return SendMessageA(Wnd, Msg, WParam, LParam); }

// Time from whichever clock SetMessageClock installed.
DWORD Now() { return GetMessageClock().Now(); }

// Only message timers of the window go; internal timers with the same Wnd stay.
void KillWindowTimers(HWND Wnd)
{
  std::lock_guard<std::recursive_mutex> Guard(TableLock());
  auto& L = Q().Timers;
  L.erase(std::remove_if(L.begin(), L.end(), [&](const TTimer& T) { return T.Wnd == Wnd && !T.Internal; }), L.end());
}

// Removes only posted messages addressed to exactly this window; sent messages stay in Sent.
void RemoveWindowMessages(HWND Wnd)
{
  DWORD T = WindowThread(Wnd);
  auto Queue = QueueOf(T);
  if (!Queue) return;
  std::lock_guard<std::mutex> Guard(Queue->Lock);
  auto& P = Queue->Posted;
  P.erase(std::remove_if(P.begin(), P.end(), [&](const MSG& M) { return M.hwnd == Wnd; }), P.end());
}

// Replaces any internal timer with the same Id, whatever thread set it; the recursive lock lets
// KillInternalTimer lock again. Elapse 0 becomes 1 ms, and the timer belongs to the calling
// thread.
void SetInternalTimer(UINT_PTR Id, UINT Elapse, std::function<void()> Callback)
{
  std::lock_guard<std::recursive_mutex> Guard(TableLock());
  KillInternalTimer(Id);
  TTimer T;
  T.Id = Id;
  T.Elapse = std::max<UINT>(Elapse, 1);
  T.Due = Now() + T.Elapse;
  T.ThreadId = GetCurrentThreadId();
  T.Internal = std::move(Callback);
  Q().Timers.push_back(std::move(T));
}

void KillInternalTimer(UINT_PTR Id)
{
  std::lock_guard<std::recursive_mutex> Guard(TableLock());
  auto& L = Q().Timers;
  L.erase(std::remove_if(L.begin(), L.end(), [&](const TTimer& T) { return T.Internal && T.Id == Id; }), L.end());
}

// Duplicates are kept as given; RemoveLoopFd removes every entry for the descriptor.
void AddLoopFd(int Fd, std::function<void()> OnReadable) { LoopFds().push_back(TLoopFd{Fd, std::move(OnReadable)}); }

void RemoveLoopFd(int Fd)
{
  auto& V = LoopFds();
  V.erase(std::remove_if(V.begin(), V.end(), [&](const TLoopFd& F) { return F.Fd == Fd; }), V.end());
}

}  // namespace QvWin

using namespace QvWin;

// ---------------------------------------------------------------------------------------------
// Clock

void TManualMessageClock::Advance(DWORD Milliseconds)
{
  // Waiting threads are woken so they look at their timers again, since a manual clock gives them
  // no timed sleep.
  FNow.fetch_add(Milliseconds);
  WakeAllQueues();
}

void TManualMessageClock::Set(DWORD Value)
{
  FNow.store(Value);
  WakeAllQueues();
}

// A null clock puts the real clock back. Before is read from the old clock and After from the new
// one.
void SetMessageClock(std::shared_ptr<TMessageClock> Clock)
{
  auto& T = Q();
  DWORD Before = Now();
  {
    std::lock_guard<std::mutex> Guard(T.ClockLock);
    T.Clock = Clock ? std::move(Clock) : std::make_shared<TRealClock>();
  }
  // Timers keep their remaining time on the new clock.
  DWORD After = Now();
  {
    std::lock_guard<std::recursive_mutex> Guard(TableLock());
    // Example: Before 5000, After 100, Due 5200 becomes 300, which keeps the 200 ms that were
    // left.
    for (auto& Tm : T.Timers) Tm.Due = Tm.Due - Before + After;
  }
  WakeAllQueues();
}

TMessageClock& GetMessageClock()
{
  auto& T = Q();
  // The lock covers reading the installed pointer.
  std::lock_guard<std::mutex> Guard(T.ClockLock);
  return *T.Clock;
}

// ---------------------------------------------------------------------------------------------
// Sending

namespace {

// Window records belong to their thread: here only the handle and the thread id are used.
LRESULT SendAcross(HWND Wnd, DWORD Thread, UINT Msg, WPARAM WParam, LPARAM LParam, UINT Timeout, bool& TimedOut)
{
  // Queues the message on the target thread, wakes it, then waits for Done. Meanwhile it serves
  // sends made to this thread, which lets two threads send to each other without both waiting for
  // ever.
  TimedOut = false;
  auto Target = QueueOf(Thread);
  if (!Target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  TThreadQueue& Self = CurrentQueue();
  auto S = std::make_shared<TSentMessage>();
  S->Wnd = Wnd;
  S->Msg = Msg;
  S->WParam = WParam;
  S->LParam = LParam;
  S->SenderThread = Self.ThreadId;
  // TlQueue.Queue exists here because CurrentQueue was just called.
  S->Sender = TlQueue.Queue;
  {
    std::lock_guard<std::mutex> Guard(Target->Lock);
    Target->Sent.push_back(S);
  }
  Target->Wake();
  // Time-outs are measured in tick-count time, whatever message clock is installed.
  DWORD Start = GetTickCount();
  for (;;) {
    {
      std::lock_guard<std::mutex> Guard(Self.Lock);
      if (S->Done) return S->Result;
    }
    // A thread blocked in SendMessage still receives messages sent to it.
    Self.Drain();
    ProcessSent(Self);
    {
      std::lock_guard<std::mutex> Guard(Self.Lock);
      if (S->Done) return S->Result;
    }
    int Ms = -1;
    if (Timeout != INFINITE) {
      DWORD Spent = GetTickCount() - Start;
      if (Spent >= Timeout) {
        // Done is checked again under the same lock Reply writes under. A reply that arrived just
        // in time is returned. Otherwise NoReply and the cleared Sender make a later Reply drop
        // its result.
        std::lock_guard<std::mutex> Guard(Self.Lock);
        if (S->Done) return S->Result;
        S->NoReply = true;
        S->Sender.reset();
        TimedOut = true;
        return 0;
      }
      // Example: Timeout 200 with 150 spent polls for 50 ms.
      Ms = static_cast<int>(Timeout - Spent);
    }
    pollfd P{Self.WakeFd, POLLIN, 0};
    // Woken by Reply's Wake or by new sent messages. The result is not needed because the loop
    // checks everything again.
    poll(&P, 1, Ms);
  }
}

void Broadcast(UINT Msg, WPARAM WParam, LPARAM LParam, bool Post)
{
  std::vector<HWND> Targets;
  // Only the desktop's direct children receive the message. Their handles are collected before any
  // message goes out, so windows created or destroyed by the handlers do not change the list being
  // walked.
  for (TWnd* W : Desktop()->Children) Targets.push_back(W->Handle);
  for (HWND H : Targets) {
    if (Post) PostMessageA(H, Msg, WParam, LParam);
    else SendMessageA(H, Msg, WParam, LParam);
  }
}

}  // namespace

// Window on no local thread: the remote path is tried, and the desktop answers 0 without an error.
// Same thread: the procedure is called directly. Another thread: SendAcross waits without a time
// limit.
LRESULT SendMessageA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
  if (Wnd == HWND_BROADCAST) {
    Broadcast(Msg, WParam, LParam, false);
    return 0;
  }
  DWORD Thread = WindowThread(Wnd);
  if (Thread == 0) {
    LRESULT Result = 0;
    if (RemoteSend(Wnd, Msg, WParam, LParam, INFINITE, &Result, nullptr)) return Result;
    if (Wnd == GetDesktopWindow()) return 0;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (Thread == GetCurrentThreadId()) {
    TWnd* W = LookupLive(Wnd);
    return W != nullptr ? CallProc(W, Msg, WParam, LParam) : 0;
  }
  bool TimedOut = false;
  return SendAcross(Wnd, Thread, Msg, WParam, LParam, INFINITE, TimedOut);
}

// The flags argument is unnamed and unused. TRUE means success, and Result is written only then. A
// time-out sets ERROR_TIMEOUT and returns 0.
LRESULT SendMessageTimeoutA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT, UINT Timeout, DWORD_PTR* Result)
{
  if (Wnd == HWND_BROADCAST) {
    Broadcast(Msg, WParam, LParam, false);
    if (Result != nullptr) *Result = 0;
    return TRUE;
  }
  DWORD Thread = WindowThread(Wnd);
  if (Thread == 0) {
    LRESULT Remote = 0;
    BOOL Ok = FALSE;
    if (RemoteSend(Wnd, Msg, WParam, LParam, Timeout, &Remote, &Ok)) {
      if (Ok && Result != nullptr) *Result = static_cast<DWORD_PTR>(Remote);
      return Ok;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LRESULT R;
  if (Thread == GetCurrentThreadId()) {
    TWnd* W = LookupLive(Wnd);
    R = W != nullptr ? CallProc(W, Msg, WParam, LParam) : 0;
  } else {
    bool TimedOut = false;
    R = SendAcross(Wnd, Thread, Msg, WParam, LParam, Timeout, TimedOut);
    if (TimedOut) {
      SetLastError(ERROR_TIMEOUT);
      return 0;
    }
  }
  if (Result != nullptr) *Result = static_cast<DWORD_PTR>(R);
  return TRUE;
}

BOOL SendNotifyMessageA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
  if (Wnd == HWND_BROADCAST) {
    std::vector<HWND> Targets;
    for (TWnd* W : Desktop()->Children) Targets.push_back(W->Handle);
    for (HWND H : Targets) SendNotifyMessageA(H, Msg, WParam, LParam);
    return TRUE;
  }
  std::shared_ptr<TThreadQueue> Target;
  BOOL RemoteOk = FALSE;
  // A handle not known locally is tried as a remote window first.
  if (LookupLive(Wnd) == nullptr && RemotePost(Wnd, Msg, WParam, LParam, &RemoteOk)) return RemoteOk;
  {
    // The window lookup and the read of its thread happen under the table lock.
    std::lock_guard<std::recursive_mutex> Guard(TableLock());
    TWnd* W = LookupLive(Wnd);
    if (W == nullptr || W->IsDesktop) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (W->ThreadId == GetCurrentThreadId()) {
      // A null Target means the window is this thread's, and it gets a direct SendMessageA.
      Target = nullptr;
    } else {
      Target = QueueOf(W->ThreadId);
      if (!Target) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
      }
    }
  }
  if (!Target) {
    SendMessageA(Wnd, Msg, WParam, LParam);
    return TRUE;
  }
  auto S = std::make_shared<TSentMessage>();
  S->Wnd = Wnd;
  S->Msg = Msg;
  S->WParam = WParam;
  S->LParam = LParam;
  // No Sender is set and NoReply is true: the target runs the message, and nothing waits for or
  // receives its result.
  S->NoReply = true;
  {
    std::lock_guard<std::mutex> Guard(Target->Lock);
    Target->Sent.push_back(S);
  }
  Target->Wake();
  return TRUE;
}

BOOL InSendMessage() { return TlInSend > 0 ? TRUE : FALSE; }

// Reports, like InSendMessage, whether a message sent from another thread is being handled.
BOOL ReplyMessage(LRESULT) { return TlInSend > 0 ? TRUE : FALSE; }

// ---------------------------------------------------------------------------------------------
// Posting

namespace {

// Reads the stored cursor position by letting SetLastCursorMessagePos fill an empty MSG.
POINT LastPostPoint()
{
  MSG M{};
  SetLastCursorMessagePos(M);
  return M.pt;
}

// Stamps the message time from the message clock and the point from Point, or else from the last
// cursor position.
BOOL PostTo(const std::shared_ptr<TThreadQueue>& Queue, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam,
           const POINT* Point = nullptr)
{
  MSG M{};
  M.hwnd = Wnd;
  M.message = Msg;
  M.wParam = WParam;
  M.lParam = LParam;
  M.time = Now();
  M.pt = Point ? *Point : LastPostPoint();
  {
    std::lock_guard<std::mutex> Guard(Queue->Lock);
    Queue->Posted.push_back(M);
  }
  // A thread looks at its queue before it waits (as for its paint requests): only another
  // thread's post must wake it. A window starting posts dozens of messages to itself.
  if (Queue->ThreadId != GetCurrentThreadId()) Queue->Wake();
  return TRUE;
}

}  // namespace

namespace QvWin {

// Like PostMessageA, with a point given by the caller, but with no thread-message, broadcast or
// remote handling.
BOOL PostMessageAt(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, POINT Point)
{
  std::shared_ptr<TThreadQueue> Queue;
  {
    std::lock_guard<std::recursive_mutex> Guard(TableLock());
    DWORD T = WindowThread(Wnd);
    if (T != 0) Queue = QueueOf(T);
  }
  if (!Queue) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return PostTo(Queue, Wnd, Msg, WParam, LParam, &Point);
}

}  // namespace QvWin

BOOL PostMessageA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
  // A null window makes a thread message for the calling thread.
  if (Wnd == nullptr) return PostThreadMessageA(GetCurrentThreadId(), Msg, WParam, LParam);
  if (Wnd == HWND_BROADCAST) {
    Broadcast(Msg, WParam, LParam, true);
    return TRUE;
  }
  std::shared_ptr<TThreadQueue> Queue;
  {
    std::lock_guard<std::recursive_mutex> Guard(TableLock());
    // The window's thread is resolved under the table lock; a thread of 0 means the window is not
    // local.
    DWORD T = WindowThread(Wnd);
    if (T == 0) {
      BOOL RemoteOk = FALSE;
      if (RemotePost(Wnd, Msg, WParam, LParam, &RemoteOk)) return RemoteOk;
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    Queue = QueueOf(T);
  }
  if (!Queue) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return PostTo(Queue, Wnd, Msg, WParam, LParam);
}

BOOL PostThreadMessageA(DWORD ThreadId, UINT Msg, WPARAM WParam, LPARAM LParam)
{
  // The caller's own queue is created on demand. Another thread must already have a queue, or the
  // post fails.
  auto Queue = ThreadId == GetCurrentThreadId() ? TlQueue.Queue : QueueOf(ThreadId);
  if (!Queue && ThreadId == GetCurrentThreadId()) {
    CurrentQueue();
    Queue = TlQueue.Queue;
  }
  if (!Queue) {
    SetLastError(1444);  // ERROR_INVALID_THREAD_ID
    return FALSE;
  }
  return PostTo(Queue, nullptr, Msg, WParam, LParam);
}

void PostQuitMessage(int ExitCode)
{
  TThreadQueue& Queue = CurrentQueue();
  {
    std::lock_guard<std::mutex> Guard(Queue.Lock);
    // A flag, not a queued message: a second call only replaces the code, and one WM_QUIT is
    // delivered.
    Queue.QuitPosted = true;
    Queue.QuitCode = ExitCode;
  }
  Queue.Wake();
}

UINT RegisterWindowMessageA(LPCSTR Name)
{
  if (Name == nullptr || Name[0] == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The same number in every copy of the program for the same name.
  UINT Shared = qv::os::RegisterSharedMessage(Name);
  if (Shared != 0) return Shared;
  auto& T = Q();
  std::lock_guard<std::mutex> Guard(T.MessagesLock);
  // Linear search, so a name registered earlier gets its old number back.
  for (auto& E : T.Messages)
    if (NameMatches(E.second, Name)) return E.first;
  // Every number up to 0xFFFF has been handed out.
  if (T.NextMessage == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  UINT M = T.NextMessage;
  T.NextMessage = M == 0xFFFF ? 0 : M + 1;
  T.Messages[M] = Name;
  return M;
}

// ---------------------------------------------------------------------------------------------
// Retrieval

BOOL PeekMessageA(MSG* Msg, HWND Wnd, UINT MsgFilterMin, UINT MsgFilterMax, UINT RemoveMsg)
{
  if (Msg == nullptr) return FALSE;
  // Filter -1 (thread messages only) is accepted without a window lookup.
  if (Wnd != nullptr && Wnd != reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)) && LookupLive(Wnd) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Garbage is collected only outside window procedures, so nothing a running procedure still uses
  // is collected.
  if (TlProcDepth == 0) CollectGarbage();
  return PeekInternal(Msg, Wnd, MsgFilterMin, MsgFilterMax, RemoveMsg) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* Msg, HWND Wnd, UINT MsgFilterMin, UINT MsgFilterMax)
{
  // -1 reports bad arguments, FALSE reports WM_QUIT and TRUE reports any other message.
  if (Msg == nullptr) return -1;
  if (Wnd != nullptr && Wnd != reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)) && LookupLive(Wnd) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  TThreadQueue& Queue = CurrentQueue();
  for (;;) {
    if (TlProcDepth == 0) CollectGarbage();
    if (PeekInternal(Msg, Wnd, MsgFilterMin, MsgFilterMax, PM_REMOVE)) return Msg->message == WM_QUIT ? FALSE : TRUE;
    // A filter window destroyed while waiting makes the call fail instead of waiting for ever.
    if (Wnd != nullptr && LookupLive(Wnd) == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return -1;
    }
    // The result is not needed: each wake-up or time-out leads to another look.
    WaitForInput(Queue, INFINITE);
  }
}

BOOL WaitMessage()
{
  TThreadQueue& Queue = CurrentQueue();
  // Returns at once when something is already there. On the GUI thread the display is pumped
  // first, so events it has already read count, and pending drawing is presented before sleeping.
  if (HasPending(Queue)) return TRUE;
  if (IsGuiThread()) {
    PumpDisplay();
    if (HasPending(Queue)) return TRUE;
    PresentAll();
  }
  WaitForInput(Queue, INFINITE);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* Msg)
{
  if (Msg == nullptr) return 0;
  // A timer procedure is called only while a timer with the same window, id and procedure still
  // exists. A WM_TIMER retrieved before KillTimer is therefore dropped, and the procedure gets the
  // current time as its last argument.
  if (Msg->message == WM_TIMER && Msg->lParam != 0) {
    TIMERPROC Proc = reinterpret_cast<TIMERPROC>(Msg->lParam);
    bool Known = false;
    {
      std::lock_guard<std::recursive_mutex> Guard(TableLock());
      for (auto& T : Q().Timers)
        if (T.Wnd == Msg->hwnd && T.Id == Msg->wParam && T.Proc == Proc) Known = true;
    }
    if (!Known) return 0;
    Proc(Msg->hwnd, WM_TIMER, Msg->wParam, Now());
    return 0;
  }
  // A thread message without a timer procedure has no window to go to.
  if (Msg->hwnd == nullptr) return 0;
  TWnd* W = LookupLive(Msg->hwnd);
  if (W == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Windows of other threads are not dispatched to from here.
  if (W->ThreadId != GetCurrentThreadId()) return 0;
  TThreadQueue& Queue = CurrentQueue();
  // Current is saved and restored by TRestore, even on an exception. After a nested dispatch,
  // GetMessageTime and GetMessagePos describe the outer message again.
  MSG Saved = Queue.Current;
  Queue.Current = *Msg;
  struct TRestore {
    TThreadQueue& Q;
    MSG S;
    ~TRestore() { Q.Current = S; }
  } Restore{Queue, Saved};
  if (Msg->message == WM_PAINT) {
    // PaintServiced is cleared before the procedure runs and read after it.
    W->PaintServiced = false;
    HWND H = W->Handle;
    LRESULT R = CallProc(W, WM_PAINT, Msg->wParam, Msg->lParam);
    // The procedure may have destroyed the window, so the handle is looked up again.
    W = LookupLive(H);
    // A procedure that ignored WM_PAINT would be asked again for ever: what it did not
    // validate is validated here.
    if (W != nullptr && !W->PaintServiced) {
      W->Update = TRegion();
      W->EraseNeeded = false;
      W->FrameNeeded = false;
    }
    if (W != nullptr) W->InternalPaint = false;
    return R;
  }
  return CallProc(W, Msg->message, Msg->wParam, Msg->lParam);
}

BOOL TranslateMessage(const MSG* Msg)
{
  if (Msg == nullptr) return FALSE;
  // Only key-down and system-key-down messages are passed to TranslateKey.
  if (Msg->message != WM_KEYDOWN && Msg->message != WM_SYSKEYDOWN) return FALSE;
  TranslateKey(*Msg);
  return TRUE;
}

LONG GetMessageTime() { return static_cast<LONG>(CurrentQueue().Current.time); }

DWORD GetMessagePos()
{
  const POINT& P = CurrentQueue().Current.pt;
  // x goes in the low word and y in the high word, each cut to 16 bits. Example: (-5, 20) gives
  // 0x0014FFFB.
  return MAKELONG(static_cast<WORD>(P.x), static_cast<WORD>(P.y));
}

DWORD GetQueueStatus(UINT Flags)
{
  TThreadQueue& Queue = CurrentQueue();
  // Status bits found now; the name shadows the Now function inside this function.
  UINT Now = 0;
  {
    std::lock_guard<std::mutex> Guard(Queue.Lock);
    for (auto& M : Queue.Posted) {
      if (M.message >= WM_KEYFIRST && M.message <= WM_KEYLAST) Now |= QS_KEY;
      else if (M.message == WM_MOUSEMOVE) Now |= QS_MOUSEMOVE;
      else if (M.message >= WM_MOUSEFIRST && M.message <= WM_MOUSELAST) Now |= QS_MOUSEBUTTON;
      else Now |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    }
    if (!Queue.Sent.empty()) Now |= QS_SENDMESSAGE;
    if (Queue.QuitPosted) Now |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  }
  // Requests of worker threads (a reader's or a watcher's end report) come to the main thread
  // as a posted message would.
  if (static_cast<DWORD>(MainThreadID.load()) == Queue.ThreadId && SynchronizeRequestsPending())
    Now |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  if (FindPaintWindow(Queue.ThreadId) != nullptr) Now |= QS_PAINT;
  // Internal timers also count, since TimeToNextTimer includes them.
  if (TimeToNextTimer(Queue.ThreadId) == 0) Now |= QS_TIMER;
  Now &= Flags;
  // The same bits go in both halves.
  return MAKELONG(static_cast<WORD>(Now), static_cast<WORD>(Now));
}

BOOL GetInputState()
{
  if (IsGuiThread()) PumpDisplay();
  // Only the low half, masked by QS_INPUT, is tested.
  return (GetQueueStatus(QS_INPUT) & 0xFFFF) != 0 ? TRUE : FALSE;
}

DWORD MsgWaitForMultipleObjectsEx(DWORD Count, const HANDLE* Handles, DWORD Timeout, DWORD WakeMask, DWORD Flags)
{
  bool WaitAll = (Flags & MWMO_WAITALL) != 0;
  if (Count > 0 && Handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  TThreadQueue& Queue = CurrentQueue();
  DWORD Start = GetTickCount();
  for (;;) {
    if (IsGuiThread()) PumpDisplay();
    ProcessSent(Queue);
    if (Count > 0) {
      // The handles are checked without waiting before the queue is looked at.
      DWORD R = WaitForMultipleObjects(Count, Handles, WaitAll, 0);
      if (R != WAIT_TIMEOUT) return R;
    }
    // With MWMO_WAITALL only the handles end the wait; otherwise a queue state in WakeMask returns
    // the index just past the handles.
    if (!WaitAll && (GetQueueStatus(WakeMask) & 0xFFFF) != 0) return WAIT_OBJECT_0 + Count;
    DWORD Spent = GetTickCount() - Start;
    if (Timeout != INFINITE && Spent >= Timeout) return WAIT_TIMEOUT;
    DWORD Left = Timeout == INFINITE ? INFINITE : Timeout - Spent;
    // Checking again after the drain catches a wake-up that came between the first check and the
    // drain.
    Queue.Drain();
    if (!WaitAll && (GetQueueStatus(WakeMask) & 0xFFFF) != 0) return WAIT_OBJECT_0 + Count;
    if (Count == 0) {
      WaitForInput(Queue, Left);
      continue;
    }
    // The handles, or anything that wakes this thread's loop (messages, the display, the
    // instance channel), through one descriptor.
    int Ep = epoll_create1(EPOLL_CLOEXEC);
    if (Ep < 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return WAIT_FAILED;
    }
    auto Add = [&](int Fd) {
      epoll_event E{};
      E.events = EPOLLIN;
      E.data.fd = Fd;
      epoll_ctl(Ep, EPOLL_CTL_ADD, Fd, &E);
    };
    Add(Queue.WakeFd);
    if (IsGuiThread()) {
      int D = GetDisplayBackend().EventFd();
      if (D >= 0) Add(D);
      for (auto& F : LoopFds()) Add(F.Fd);
    }
    DWORD TimerWait = TimeToNextTimer(Queue.ThreadId);
    DWORD Wait = std::min(Left, TimerWait);
    DWORD R = qv::os::WaitForMultipleObjectsOrFd(Count, Handles, WaitAll, Wait, Ep);
    close(Ep);
    if (R == WAIT_FAILED) return WAIT_FAILED;
    // Handle results are returned. A readable descriptor or a time-out leads to another round,
    // which checks the queue and the time left.
    if (R < WAIT_OBJECT_0 + Count || (R >= WAIT_ABANDONED_0 && R < WAIT_ABANDONED_0 + Count)) return R;
  }
}

DWORD MsgWaitForMultipleObjects(DWORD Count, const HANDLE* Handles, BOOL, DWORD Timeout, DWORD WakeMask)
{
  return MsgWaitForMultipleObjectsEx(Count, Handles, Timeout, WakeMask, 0);
}

// ---------------------------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND Wnd, UINT_PTR IdEvent, UINT Elapse, TIMERPROC TimerFunc)
{
  if (Wnd != nullptr) {
    TWnd* W = LookupLive(Wnd);
    if (W == nullptr || W->IsDesktop) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (W->ThreadId != GetCurrentThreadId()) {
      SetLastError(5);
      return 0;
    }
  }
  CurrentQueue();
  // Example: Elapse 0 becomes 10 ms, and larger values are capped at 0x7FFFFFFF.
  Elapse = std::clamp<UINT>(Elapse, 10, 0x7FFFFFFF);
  std::lock_guard<std::recursive_mutex> Guard(TableLock());
  auto& L = Q().Timers;
  DWORD Thread = GetCurrentThreadId();
  // A timer with the same window and id is reset in place. For window-less timers it must also
  // belong to the calling thread.
  for (auto& T : L) {
    if (T.Internal || T.Wnd != Wnd || T.Id != IdEvent) continue;
    if (Wnd == nullptr && T.ThreadId != Thread) continue;
    T.Elapse = Elapse;
    T.Proc = TimerFunc;
    T.Due = Now() + Elapse;
    // A window timer with id 0 reports 1.
    return Wnd != nullptr ? (IdEvent != 0 ? IdEvent : 1) : IdEvent;
  }
  TTimer T;
  T.Wnd = Wnd;
  T.Elapse = Elapse;
  T.Proc = TimerFunc;
  T.Due = Now() + Elapse;
  T.ThreadId = Thread;
  // Window-less timers get a generated id and IdEvent is not used. The search skips ids still held
  // by other window-less timers.
  if (Wnd == nullptr) {
    UINT_PTR Id;
    bool Used;
    do {
      Id = Q().NextThreadTimer++;
      if (Q().NextThreadTimer > 0xFFFF) Q().NextThreadTimer = 0x7FF0;
      Used = false;
      for (auto& E : L)
        if (!E.Internal && E.Wnd == nullptr && E.Id == Id) Used = true;
    } while (Used);
    T.Id = Id;
  } else {
    T.Id = IdEvent;
  }
  // The new timer is the calling thread's.
  L.push_back(T);
  // A timer is always the calling thread's, which looks at its timers before it waits: nothing
  // needs to wake it (a starting window sets a dozen timers).
  if (Wnd == nullptr) return T.Id;
  return IdEvent != 0 ? IdEvent : 1;
}

BOOL KillTimer(HWND Wnd, UINT_PTR IdEvent)
{
  std::lock_guard<std::recursive_mutex> Guard(TableLock());
  auto& L = Q().Timers;
  DWORD Thread = GetCurrentThreadId();
  // Removes the first match. Window-less timers can be killed only by the thread that set them.
  for (auto It = L.begin(); It != L.end(); ++It) {
    if (It->Internal || It->Wnd != Wnd || It->Id != IdEvent) continue;
    if (Wnd == nullptr && It->ThreadId != Thread) continue;
    L.erase(It);
    return TRUE;
  }
  return FALSE;
}

// Handles everything already pending without waiting. The cap stops handlers that keep posting
// from looping for ever.
void ProcessPendingMessages()
{
  MSG M;
  for (int Guard = 0; Guard < 1000000; ++Guard) {
    if (!PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE)) break;
    if (M.message == WM_QUIT) {
      // WM_QUIT is posted again, so a later GetMessageA on this thread still receives it.
      PostQuitMessage(static_cast<int>(M.wParam));
      break;
    }
    TranslateMessage(&M);
    DispatchMessageA(&M);
  }
  if (IsGuiThread()) PresentAll();
}
