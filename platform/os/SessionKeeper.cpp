#include "platform/os/SessionKeeper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>

namespace qv::os {

namespace {

constexpr std::size_t MostListed = 4096;

// A process id of /proc's entry name (digits only), else 0.
pid_t PidOfName(const char* Name)
{
  long Value = 0;
  if (!*Name) return 0;
  for (const char* C = Name; *C; ++C) {
    if (*C < '0' || *C > '9' || Value > 100000000) return 0;
    Value = Value * 10 + (*C - '0');
  }
  return static_cast<pid_t>(Value);
}

// Reads the number at *At (skipping one blank before it) and moves past it; false when none.
bool ReadNumber(const char*& At, const char* End, long& Value)
{
  if (At < End && *At == ' ') ++At;
  bool Negative = At < End && *At == '-';
  if (Negative) ++At;
  const char* Start = At;
  Value = 0;
  while (At < End && *At >= '0' && *At <= '9') Value = Value * 10 + (*At++ - '0');
  if (Negative) Value = -Value;
  return At > Start;
}

// The session of the process whose /proc entry is Name, and whether it has ended (a zombie);
// false when it cannot be read. System calls only.
bool ReadSession(const char* Name, pid_t& Sid, bool& Ended)
{
  char Path[64] = "/proc/";
  std::size_t Length = 6;
  for (const char* C = Name; *C && Length < 40; ++C) Path[Length++] = *C;
  for (const char* C = "/stat"; *C; ++C) Path[Length++] = *C;
  Path[Length] = '\0';
  const int Fd = open(Path, O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return false;
  char Text[512];
  const ssize_t N = read(Fd, Text, sizeof Text);
  close(Fd);
  if (N <= 0) return false;
  // "pid (name) state ppid pgrp session ...": the name may hold anything, the rest is numbers.
  const char* End = Text + N;
  const char* Close = nullptr;
  for (const char* C = Text; C < End; ++C)
    if (*C == ')') Close = C;
  if (!Close || Close + 3 >= End) return false;
  const char* At = Close + 2;
  Ended = *At == 'Z' || *At == 'X';
  ++At;
  long Parent = 0, Group = 0, Session = 0;
  if (!ReadNumber(At, End, Parent) || !ReadNumber(At, End, Group) || !ReadNumber(At, End, Session)) return false;
  Sid = static_cast<pid_t>(Session);
  return true;
}

// One look through /proc: SIGKILL to every process of session Sid that still runs, this one
// left out. Whether any was found.
bool KillSessionOnce(pid_t Sid)
{
  const int Dir = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir < 0) return false;
  const pid_t Self = getpid();
  bool Found = false;
  alignas(8) char Entries[8192];
  for (;;) {
    const long N = syscall(SYS_getdents64, Dir, Entries, sizeof Entries);
    if (N <= 0) break;
    for (long Offset = 0; Offset < N;) {
      // struct linux_dirent64: d_ino (8), d_off (8), d_reclen (2), d_type (1), d_name.
      const char* Entry = Entries + Offset;
      unsigned short Size = 0;
      __builtin_memcpy(&Size, Entry + 16, sizeof Size);
      if (Size == 0) break;
      Offset += Size;
      const char* Name = Entry + 19;
      const pid_t Pid = PidOfName(Name);
      pid_t Session = 0;
      bool Ended = false;
      if (Pid <= 0 || Pid == Self || !ReadSession(Name, Session, Ended) || Session != Sid || Ended) continue;
      if (kill(Pid, SIGKILL) == 0) Found = true;  // another user's (a setuid program) is not ours to end
    }
  }
  close(Dir);
  return Found;
}

std::mutex KeeperLock;
int KeeperSocket = -1;  // this process's end; -1 before the keeper is started or when it failed
bool KeeperTried = false;
// The keeper's list (used in the keeper only, which has a copy of its own).
pid_t Listed[MostListed];

[[noreturn]] void RunKeeper(int Fd)
{
  sigset_t All;
  sigfillset(&All);
  sigprocmask(SIG_SETMASK, &All, nullptr);
  // Out of the program's group and terminal: what ends the program does not end the keeper.
  setsid();
  // Told apart from the program in a process list (and by a kill by the program's name).
  prctl(PR_SET_NAME, "qv-keeper", 0, 0, 0);
  if (Fd != 3) {
    dup2(Fd, 3);
    close(Fd);
  }
#ifdef SYS_close_range
  if (syscall(SYS_close_range, 4U, ~0U, 0U) != 0)
#endif
  {
    rlimit Limit {};
    const int Max = getrlimit(RLIMIT_NOFILE, &Limit) == 0 && Limit.rlim_cur < 65536 ? static_cast<int>(Limit.rlim_cur) : 65536;
    for (int Other = 4; Other < Max; ++Other) close(Other);
  }
  const int Null = open("/dev/null", O_RDWR);
  for (int Standard = 0; Standard < 3 && Null >= 0; ++Standard) dup2(Null, Standard);
  if (Null > 3) close(Null);
  // No folder of the program's is kept busy (a volume the program wrote to can be unmounted).
  if (chdir("/") != 0) {
  }
  std::size_t Count = 0;
  for (;;) {
    std::int32_t Value = 0;
    const ssize_t N = recv(3, &Value, sizeof Value, 0);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    if (N != sizeof Value || Value == 0) continue;
    if (Value > 0) {
      if (Count < MostListed) Listed[Count++] = Value;
      continue;
    }
    for (std::size_t I = 0; I < Count; ++I)
      if (Listed[I] == -Value) {
        Listed[I] = Listed[--Count];
        break;
      }
  }
  for (std::size_t I = 0; I < Count; ++I) KillSession(Listed[I]);
  _exit(0);
}

void Send(std::int32_t Value)
{
  if (KeeperSocket < 0) return;
  while (send(KeeperSocket, &Value, sizeof Value, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

}  // namespace

void KillSession(pid_t Sid)
{
  if (Sid <= 0) return;
  for (int Round = 0; Round < 50 && KillSessionOnce(Sid); ++Round) {
    const timespec Pause {0, 2000000};
    nanosleep(&Pause, nullptr);
  }
}

bool KeepSession(pid_t Sid)
{
  std::lock_guard<std::mutex> Guard(KeeperLock);
  if (!KeeperTried) {
    KeeperTried = true;
    int Fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, Fds) == 0) {
      const pid_t Keeper = fork();
      if (Keeper == 0) RunKeeper(Fds[1]);
      close(Fds[1]);
      if (Keeper > 0)
        KeeperSocket = Fds[0];
      else
        close(Fds[0]);
    }
  }
  if (KeeperSocket < 0 || Sid <= 0) return false;
  Send(static_cast<std::int32_t>(Sid));
  return true;
}

void ReleaseSession(pid_t Sid)
{
  std::lock_guard<std::mutex> Guard(KeeperLock);
  if (Sid > 0) Send(-static_cast<std::int32_t>(Sid));
}

}  // namespace qv::os
