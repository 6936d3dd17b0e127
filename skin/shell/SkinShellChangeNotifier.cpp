// The shell change notifier: the watch thread over Root and the hand-over of its reports to
// OnChange on the GUI thread (contract in SkinShellChangeNotifier.h).
#include "skin/shell/SkinShellChangeNotifier.h"

#include "platform/os/ChangeNotification.h"
#include "platform/os/Sync.h"
#include "platform/os/Wait.h"
#include "platform/rtl/StrUtils.h"

// Each set bit of Filters, counted by its TNotifyFilter position, picks the flag at that position
// in the table. For example, the default bits 0 and 1 give FILE_NOTIFY_CHANGE_FILE_NAME |
// FILE_NOTIFY_CHANGE_DIR_NAME. Bits above nfSecurityChange are ignored.
DWORD NotifyFiltersToFlags(TNotifyFilters Filters)
{
  static const DWORD flags[] = {FILE_NOTIFY_CHANGE_FILE_NAME, FILE_NOTIFY_CHANGE_DIR_NAME, FILE_NOTIFY_CHANGE_ATTRIBUTES,
                                FILE_NOTIFY_CHANGE_SIZE,      FILE_NOTIFY_CHANGE_LAST_WRITE, FILE_NOTIFY_CHANGE_SECURITY};
  DWORD result = 0;
  for (int i = nfFileNameChange; i <= nfSecurityChange; ++i)
    if (Filters & (1u << i)) result |= flags[i];
  return result;
}

// This is a function-local static, so a single mutex is built on first use and shared by every
// watch thread and notifier.
std::mutex& ShellChangeLock()
{
  static std::mutex lock;
  return lock;
}

// ---- The watch thread ------------------------------------------------------------------------

TskShellChangeThread::TskShellChangeThread(TThreadMethod ChangeEvent)
    : TThread(true), FChangeEvent(std::move(ChangeEvent))
{
  // The thread deletes itself when Execute returns, so the notifier may reach it only through the
  // shared link, never by a pointer it keeps.
  SetFreeOnTerminate(true);
  // The event is auto-reset and starts unset. Each SetEvent releases one wait and then resets
  // itself.
  FWakeUp = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

TskShellChangeThread::~TskShellChangeThread()
{
  if (FChangeHandle != INVALID_HANDLE_VALUE) FindCloseChangeNotification(FChangeHandle);
  if (FWakeUp) CloseHandle(FWakeUp);
}

void TskShellChangeThread::SetDirectoryOptions(const String& Directory, bool WatchSubTree, DWORD NotifyFilter)
{
  {
    std::lock_guard<std::mutex> lock(ShellChangeLock());
    FDirectory = Directory;
    FWatchSubTree = WatchSubTree;
    FNotifyFilter = NotifyFilter;
    // Directory, flags and the re-arm request are written together under the lock, so the thread
    // never reads half an update. The wake-up is set after the lock is released.
    FRearm = true;
  }
  SetEvent(FWakeUp);
}

void TskShellChangeThread::SetChangeEvent(TThreadMethod ChangeEvent) { FChangeEvent = std::move(ChangeEvent); }

void TskShellChangeThread::Stop()
{
  // The caller holds the link's lock: the thread cannot end and free itself meanwhile.
  FChangeEvent = nullptr;
  Terminate();
  // Terminate alone would leave the thread blocked in its INFINITE wait; the event wakes it so it
  // sees the flag and ends.
  SetEvent(FWakeUp);
}

void TskShellChangeThread::RunChangeEvent()
{
  // On the GUI thread: a notifier that went meanwhile has detached the handler.
  if (!GetTerminated() && FChangeEvent) FChangeEvent();
}

void TskShellChangeThread::OpenWatch()
{
  std::lock_guard<std::mutex> lock(ShellChangeLock());
  if (FChangeHandle != INVALID_HANDLE_VALUE) FindCloseChangeNotification(FChangeHandle);
  // This closes any previous handle first. A folder that cannot be watched leaves
  // INVALID_HANDLE_VALUE, and Execute then returns at once.
  FChangeHandle = FindFirstChangeNotificationA(FDirectory.c_str(), FWatchSubTree, FNotifyFilter);
  FRearm = false;
}

void TskShellChangeThread::Execute()
{
  // However the thread ends, the notifier stops reaching it before it frees itself.
  struct TUnlink {
    std::shared_ptr<TShellWatchLink>& Link;
    // This runs on every way out of Execute, exceptions included. It clears Thread under
    // Link->Lock, so a notifier holding that lock sees either the live thread or null, never a
    // freed one.
    ~TUnlink()
    {
      if (!Link) return;
      std::lock_guard<std::mutex> lock(Link->Lock);
      Link->Thread = nullptr;
    }
  } unlink{FLink};
  // Start has normally opened the watch already; it is opened here only when that was skipped.
  if (FChangeHandle == INVALID_HANDLE_VALUE) OpenWatch();
  if (FChangeHandle == INVALID_HANDLE_VALUE || !FWakeUp) return;
  while (!GetTerminated()) {
    const HANDLE handles[2] = {FChangeHandle, FWakeUp};
    // Index 0 is a folder change and index 1 is a wake-up; any other result (a failed wait) ends
    // the loop.
    const DWORD result = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    // This is checked after the wait, so a wake-up from Stop ends the loop without calling the
    // handler.
    if (GetTerminated()) break;
    if (result == WAIT_OBJECT_0) {
      // Synchronize returns only after RunChangeEvent has run on the GUI thread; only then is the
      // handle re-armed for the next change.
      Synchronize([this] { RunChangeEvent(); });
      FindNextChangeNotification(FChangeHandle);
    } else if (result != WAIT_OBJECT_0 + 1) {
      break;
    }
    std::lock_guard<std::mutex> lock(ShellChangeLock());
    // The re-arm check follows either kind of wake-up, so options set while a handler ran are
    // picked up on this same pass.
    if (FRearm) {
      FindCloseChangeNotification(FChangeHandle);
      FChangeHandle = FindFirstChangeNotificationA(FDirectory.c_str(), FWatchSubTree, FNotifyFilter);
      FRearm = false;
      // If the new folder cannot be watched, the thread ends, and the link is cleared by TUnlink.
      if (FChangeHandle == INVALID_HANDLE_VALUE) break;
    }
  }
}

// ---- The notifier ----------------------------------------------------------------------------

TskCustomShellChangeNotifier::TskCustomShellChangeNotifier(TComponent* AOwner) : TComponent(AOwner) { Start(); }

TskCustomShellChangeNotifier::~TskCustomShellChangeNotifier()
{
  // With no link there is no thread to reach. Under the lock, the thread is either still running
  // and is stopped, or has already cleared Thread.
  if (!FLink) return;
  std::lock_guard<std::mutex> lock(FLink->Lock);
  if (FLink->Thread) FLink->Thread->Stop();
}

bool TskCustomShellChangeNotifier::HasThread() const
{
  if (!FLink) return false;
  std::lock_guard<std::mutex> lock(FLink->Lock);
  return FLink->Thread != nullptr;
}

void TskCustomShellChangeNotifier::Start()
{
  // This drops a link left by a thread that has ended.
  FLink.reset();
  // The constructor calls Start while FOnChange is still empty, so a new notifier has no thread.
  if (!FOnChange) return;
  auto link = std::make_shared<TShellWatchLink>();
  auto* thread = new TskShellChangeThread(FOnChange);
  thread->SetDirectoryOptions(FRoot, FWatchSubTree, NotifyFiltersToFlags(FNotifyFilters));
  // The watch is opened before the thread starts, so changes made before its first wait are not
  // lost. The wake-up set just above makes that first wait return at once, but OpenWatch has
  // cleared FRearm, so nothing is reopened.
  thread->OpenWatch();
  thread->SetLink(link);
  // The link is filled before the thread starts, so TUnlink always finds it.
  link->Thread = thread;
  FLink = link;
  thread->Start();
}

void TskCustomShellChangeNotifier::Change()
{
  if (!FLink) return;
  std::lock_guard<std::mutex> lock(FLink->Lock);
  // Without a running thread the new settings are only stored; the next Start uses them.
  if (FLink->Thread) FLink->Thread->SetDirectoryOptions(FRoot, FWatchSubTree, NotifyFiltersToFlags(FNotifyFilters));
}

void TskCustomShellChangeNotifier::SetNotifyFilters(TNotifyFilters Value)
{
  FNotifyFilters = Value;
  Change();
}

void TskCustomShellChangeNotifier::SetWatchSubTree(bool Value)
{
  FWatchSubTree = Value;
  Change();
}

void TskCustomShellChangeNotifier::SetRoot(const TRoot& Value)
{
  if (SameText(Value, FRoot)) return;
  FRoot = Value;
  Change();
}

void TskCustomShellChangeNotifier::SetOnChange(TThreadMethod Value)
{
  FOnChange = std::move(Value);
  if (FLink) {
    std::lock_guard<std::mutex> lock(FLink->Lock);
    if (FLink->Thread) {
      FLink->Thread->SetChangeEvent(FOnChange);
      return;
    }
  }
  // This is reached only when no thread runs. It starts one, or, for an empty Value, just drops
  // the stale link.
  Start();
}
