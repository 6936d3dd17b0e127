/*
 * Wraps system events and mutexes and builds an optex on them: a recursive lock whose state sits
 * in a small block, shared through a named mapping between processes or kept on the heap when
 * unnamed. Lock first spins on the block's lock count with compare-and-swap. A thread that still
 * finds the lock taken counts itself in and sleeps on an auto-reset event, which Unlock signals
 * when the count shows waiters. The owner's thread id in the block lets that thread re-enter by
 * raising the counts, so each Unlock must pair with a Lock on the same thread.
 */
#include "app/SxSyncObjects.h"

#include <atomic>

#include "core/ToolProcesses.h"
#include "platform/os/FileMapping.h"
#include "platform/os/Sync.h"
#include "platform/os/ThreadState.h"
#include "platform/os/Wait.h"
#include "platform/rtl/Thread.h"

namespace {

std::atomic_ref<std::int32_t> Atomic(std::int32_t& Field) { return std::atomic_ref<std::int32_t>(Field); }

std::int32_t OwnThreadId() { return static_cast<std::int32_t>(GetCurrentThreadId()); }

// How often a waiting Lock looks whether the optex's owner still runs.
constexpr DWORD OwnerCheckMs = 100;

}  // namespace

// Any wait result not listed, such as WAIT_FAILED, becomes wrError.
TSxWaitResult SxMapWaitResult(DWORD Result)
{
  switch (Result) {
    case WAIT_ABANDONED: return TSxWaitResult::wrAbandoned;
    case WAIT_IO_COMPLETION: return TSxWaitResult::wrIoCompletion;
    case WAIT_OBJECT_0: return TSxWaitResult::wrSignaled;
    case WAIT_TIMEOUT: return TSxWaitResult::wrTimeout;
    default: return TSxWaitResult::wrError;
  }
}

TSxDispatcherObject::~TSxDispatcherObject()
{
  if (FHandle) CloseHandle(FHandle);
}

TSxWaitResult TSxDispatcherObject::WaitSignaled(DWORD TimeOut)
{
  return SxMapWaitResult(WaitForSingleObject(FHandle, TimeOut));
}

TSxEvent::TSxEvent(LPSECURITY_ATTRIBUTES SecAttr, bool Manual, bool Signaled, const String& Name)
{
  FName = Name;
  FHandle = CreateEventA(SecAttr, Manual, Signaled, Name.empty() ? nullptr : Name.c_str());
  if (!FHandle) throw ESxWin32Error::FromLastError<ESxEventError>(SxSyncConsts::RsCreateEvent);
  // The last error is read right after the create, because only it tells an event that was opened
  // from one that was made.
  FExisted = GetLastError() == ERROR_ALREADY_EXISTS;
}

bool TSxEvent::Signal() { return SetEvent(FHandle) != FALSE; }

bool TSxEvent::ResetEvent() { return ::ResetEvent(FHandle) != FALSE; }

TSxMutex::TSxMutex(LPSECURITY_ATTRIBUTES SecAttr, bool InitialOwner, const String& Name)
{
  FName = Name;
  FHandle = CreateMutexA(SecAttr, InitialOwner, Name.empty() ? nullptr : Name.c_str());
  if (!FHandle) throw ESxWin32Error::FromLastError<ESxMutexError>(SxSyncConsts::RsCreateMutex);
  FExisted = GetLastError() == ERROR_ALREADY_EXISTS;
}

bool TSxMutex::Release() { return ReleaseMutex(FHandle) != FALSE; }

TSxOptex::TSxOptex(const String& Name, int SpinLimit) : FName(Name)
{
  try {
    if (!Name.empty()) {
      FEvent = new TSxEvent(nullptr, false, false, "Optex_Event_" + Name);
      FExisted = FEvent->GetExisted();
      FMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TSxOptexData),
                                    ("Optex_MMF_" + Name).c_str());
      // Without its shared block the lock would not exist at all: refuse to make it.
      if (!FMapping) throw ESxWin32Error::CreateFromLastError("Failed to create FileMapping");
      FData = static_cast<TSxOptexData*>(MapViewOfFile(FMapping, FILE_MAP_WRITE, 0, 0, sizeof(TSxOptexData)));
      if (!FData) throw ESxWin32Error::CreateFromLastError("Failed to create FileMappingView");
    } else {
      FEvent = new TSxEvent(nullptr, false, false, "");
      FData = new TSxOptexData{0, 0, 0, 0};
    }
  } catch (...) {
    if (FMapping) CloseHandle(FMapping);
    delete FEvent;
    throw;
  }
  SetSpinLimit(SpinLimit);
}

TSxOptex::~TSxOptex()
{
  delete FEvent;
  if (FMapping) {
    UnmapViewOfFile(FData);
    CloseHandle(FMapping);
  } else {
    delete FData;
  }
}

void TSxOptex::SetSpinLimit(int Limit)
{
  if (Limit < 0) Limit = 4000;
  // On one processor the count keeps its value; even with 0, TryLock makes one attempt, since
  // ++Attempts gives 1, which is at least 0.
  if (SystemInfoState().ProcessorCount > 1) Atomic(FData->SpinCount).exchange(Limit);
}

bool TSxOptex::TryLock()
{
  const std::int32_t Me = OwnThreadId();
  const std::int32_t Spins = Atomic(FData->SpinCount).load();
  std::int32_t Attempts = 0;
  for (;;) {
    std::int32_t Free = 0;
    // A free lock has count 0; the exchange to 1 makes this thread the owner before the id and
    // recursion count are written.
    if (Atomic(FData->LockCount).compare_exchange_strong(Free, 1)) {
      Atomic(FData->ThreadId).store(Me);
      FData->RecursionCount = 1;
      return true;
    }
    if (Atomic(FData->ThreadId).load() == Me) {
      Atomic(FData->LockCount).fetch_add(1);
      ++FData->RecursionCount;
      return true;
    }
    if (++Attempts >= Spins) return false;
  }
}

void TSxOptex::Lock()
{
  if (TryLock()) return;
  const std::int32_t Me = OwnThreadId();
  // This thread counts itself in before waiting; a result of 1 means the owner released the lock
  // after TryLock, so it is taken without waiting.
  if (Atomic(FData->LockCount).fetch_add(1) + 1 != 1) {
    if (Atomic(FData->ThreadId).load() == Me) {
      ++FData->RecursionCount;
      return;
    }
    // A shared optex may be held by a thread of a process that was killed: its unlock never
    // comes. Waiting looks at the owner now and then and takes the lock over from a dead one.
    while (FEvent->WaitSignaled(OwnerCheckMs) == TSxWaitResult::wrTimeout) {
      std::int32_t Owner = Atomic(FData->ThreadId).load();
      if (Owner == 0 || Owner == Me || qv::os::ThreadIsRunning(static_cast<Cardinal>(Owner))) continue;
      // Example: a dead owner holding twice plus this waiter give a count of 3; taking over
      // subtracts 2 and leaves 1 for this thread. The compare-and-swap lets only one waiter take
      // over.
      const std::int32_t Held = FData->RecursionCount;
      if (!Atomic(FData->ThreadId).compare_exchange_strong(Owner, Me)) continue;
      // The dead owner's holds leave the count; ours stays.
      Atomic(FData->LockCount).fetch_sub(Held > 0 ? Held : 1);
      break;
    }
  }
  Atomic(FData->ThreadId).store(Me);
  FData->RecursionCount = 1;
}

void TSxOptex::Unlock()
{
  if (--FData->RecursionCount > 0) {
    Atomic(FData->LockCount).fetch_sub(1);
    return;
  }
  Atomic(FData->ThreadId).store(0);
  // Example: the owner and two waiters give 3; it drops to 2, still above 0, so the event is
  // signalled and, being auto-reset, wakes one waiter.
  if (Atomic(FData->LockCount).fetch_sub(1) - 1 > 0) FEvent->Signal();
}
