// The benchmarks' scratch folders. MakeScratchFolder makes a fresh folder
// <temporary folder>/<Prefix>XXXXXX/ and sees it removed, with everything in it, when the program
// ends: at a normal end (return from main, exit) and at SIGINT or SIGTERM (Ctrl+C, a CI timeout);
// after a signal the program still ends by that signal, as it would have without the folder.
// Removal never follows a symbolic link found in the folder (the link goes, its target stays),
// and only the process that made a folder removes it (a forked child on its way to exec leaves
// its parent's folders alone). A child process that works in a folder (a fork that runs part of
// a benchmark) would make its paths there again after the removal: AddScratchWriter names it,
// and at a signal it is killed and waited for before the folders go. The removal at a signal
// uses only calls that are safe in a signal handler, so it may interrupt the program anywhere.
// Header-only: each benchmark program includes it once.
#pragma once

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

namespace qv::bench {

namespace scratch {

constexpr int MaxFolders = 32;
constexpr int MaxDepth = 64;
constexpr int MaxWriters = 16;

struct TFolder {
  char Path[PATH_MAX];
  std::atomic<bool> Made{false};  // Path is complete
};

inline TFolder Folders[MaxFolders];
inline std::atomic<int> FolderCount{0};
inline std::atomic<pid_t> Owner{0};
inline std::atomic<bool> Removing{false};
inline std::atomic<pid_t> Writers[MaxWriters];  // 0: a free place
inline std::mutex MakeLock;

// Removes Name in the folder Parent (a descriptor, or AT_FDCWD), a folder with all it holds;
// whether it is gone.
inline bool RemoveEntry(int Parent, const char* Name, int Depth)
{
  if (unlinkat(Parent, Name, 0) == 0 || errno == ENOENT) return true;
  // Refused: a folder (a link is never opened as one). Empty it, then remove it.
  if (Depth < MaxDepth) {
    const int Folder = openat(Parent, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Folder >= 0) {
      // Removing entries while reading the folder may hide others: read it again from the
      // start until a pass removes nothing.
      for (bool Removed = true; Removed;) {
        Removed = false;
        if (lseek(Folder, 0, SEEK_SET) != 0) break;
        alignas(8) char Buffer[2048];
        long Length;
        while ((Length = syscall(SYS_getdents64, Folder, Buffer, sizeof Buffer)) > 0)
          for (long At = 0; At < Length;) {
            // struct linux_dirent64: inode (8 bytes), offset (8), record length (2), type (1), name.
            unsigned short Record;
            std::memcpy(&Record, Buffer + At + 16, sizeof Record);
            const char* Entry = Buffer + At + 19;
            if (std::strcmp(Entry, ".") != 0 && std::strcmp(Entry, "..") != 0 && RemoveEntry(Folder, Entry, Depth + 1))
              Removed = true;
            At += Record;
          }
      }
      close(Folder);
    }
  }
  return unlinkat(Parent, Name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

inline void RemoveFolders()
{
  if (getpid() != Owner.load()) return;
  const int Saved = errno;
  const int Count = FolderCount.load();
  for (int I = 0; I < Count; ++I)
    if (Folders[I].Made.load()) RemoveEntry(AT_FDCWD, Folders[I].Path, 0);
  errno = Saved;
}

inline void RemoveAtSignal(int Signal)
{
  // Both signals are blocked while a handler runs, so a second one lands on another thread: the
  // first one's thread removes the folders and ends the program.
  if (Removing.exchange(true)) return;
  if (getpid() == Owner.load())
    for (auto& Writer : Writers)
      if (const pid_t Pid = Writer.load(); Pid > 0 && kill(Pid, SIGKILL) == 0) waitpid(Pid, nullptr, 0);
  RemoveFolders();
  struct sigaction Default {};
  Default.sa_handler = SIG_DFL;
  sigemptyset(&Default.sa_mask);
  sigaction(Signal, &Default, nullptr);
  // Pending until the handler returns (the signal is blocked while it runs), then it ends the
  // program the way it would have.
  raise(Signal);
}

inline void InstallRemoval()
{
  Owner = getpid();
  std::atexit(RemoveFolders);
  struct sigaction Action {};
  Action.sa_handler = RemoveAtSignal;
  sigemptyset(&Action.sa_mask);
  sigaddset(&Action.sa_mask, SIGINT);
  sigaddset(&Action.sa_mask, SIGTERM);
  for (int Signal : {SIGINT, SIGTERM}) {
    struct sigaction Old {};
    // A signal the caller ignores (a start in the background with nohup) stays ignored.
    if (sigaction(Signal, nullptr, &Old) == 0 && Old.sa_handler == SIG_IGN) continue;
    sigaction(Signal, &Action, nullptr);
  }
}

}  // namespace scratch

// Makes a fresh scratch folder named Prefix + six random characters in the temporary folder;
// its path ending with '/', or "" when it could not be made (the first 32 folders of a program
// are kept track of; more are refused).
inline std::string MakeScratchFolder(const std::string& Prefix)
{
  std::error_code Error;
  const std::filesystem::path Temporary = std::filesystem::temp_directory_path(Error);
  std::string Pattern = Error ? std::string("/tmp") : Temporary.string();
  while (Pattern.size() > 1 && Pattern.back() == '/') Pattern.pop_back();  // TMPDIR may end in '/'
  Pattern += "/" + Prefix + "XXXXXX";
  std::lock_guard<std::mutex> Guard(scratch::MakeLock);
  const int Slot = scratch::FolderCount.load();
  if (Slot >= scratch::MaxFolders || Pattern.size() >= sizeof scratch::Folders[0].Path) return std::string();
  if (scratch::Owner.load() != getpid()) scratch::InstallRemoval();
  // A signal on this thread between the folder's making and its entry would leave it behind.
  sigset_t Signals, Old;
  sigemptyset(&Signals);
  sigaddset(&Signals, SIGINT);
  sigaddset(&Signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &Signals, &Old);
  const bool Made = mkdtemp(Pattern.data()) != nullptr;
  if (Made) {
    std::memcpy(scratch::Folders[Slot].Path, Pattern.c_str(), Pattern.size() + 1);
    scratch::Folders[Slot].Made = true;
    scratch::FolderCount = Slot + 1;
  }
  pthread_sigmask(SIG_SETMASK, &Old, nullptr);
  return Made ? Pattern + "/" : std::string();
}

// Pid, a child of this process that works in a scratch folder, is ended at SIGINT or SIGTERM
// before the folders go; false when 16 are named already. ForgetScratchWriter before waiting
// for it (until then its id cannot be another process's).
inline bool AddScratchWriter(pid_t Pid)
{
  for (auto& Writer : scratch::Writers) {
    pid_t Free = 0;
    if (Writer.compare_exchange_strong(Free, Pid)) return true;
  }
  return false;
}

inline void ForgetScratchWriter(pid_t Pid)
{
  for (auto& Writer : scratch::Writers) {
    pid_t Named = Pid;
    Writer.compare_exchange_strong(Named, 0);
  }
}

}  // namespace qv::bench
