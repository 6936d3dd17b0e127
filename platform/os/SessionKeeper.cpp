#include "platform/os/SessionKeeper.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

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
// The kernel prints some fields as unsigned 64-bit numbers (an unlimited limit is the largest);
// one past what a long holds is kept at LONG_MAX: the fields used (the session, the start time,
// the arguments' addresses) are always far smaller.
bool ReadNumber(const char*& At, const char* End, long& Value)
{
  if (At < End && *At == ' ') ++At;
  bool Negative = At < End && *At == '-';
  if (Negative) ++At;
  const char* Start = At;
  constexpr long Most = std::numeric_limits<long>::max();
  Value = 0;
  for (; At < End && *At >= '0' && *At <= '9'; ++At) {
    const long Digit = *At - '0';
    Value = Value > (Most - Digit) / 10 ? Most : Value * 10 + Digit;
  }
  if (Negative) Value = -Value;
  return At > Start;
}

// What /proc/<Name>/stat tells of a process: its session, whether it has ended (a zombie), and
// its start time (clock ticks since the boot; with the id, it names the very process). False
// when it cannot be read. System calls only.
struct TProcessStat {
  pid_t Session = 0;
  bool Ended = false;
  std::uint64_t Start = 0;
};

bool ReadStat(const char* Name, TProcessStat& Stat)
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
  // "pid (name) state ppid pgrp session ... starttime(22nd) ...": the name may hold anything
  // (15 bytes at most), the rest is numbers.
  const char* End = Text + N;
  const char* Close = nullptr;
  for (const char* C = Text; C < End; ++C)
    if (*C == ')') Close = C;
  if (!Close || Close + 3 >= End) return false;
  const char* At = Close + 2;
  Stat.Ended = *At == 'Z' || *At == 'X';
  ++At;
  long Field[20] = {};  // fields 4 (the parent) to 22 (the start time)
  for (int I = 4; I <= 22; ++I)
    if (!ReadNumber(At, End, Field[I - 4])) return false;
  Stat.Session = static_cast<pid_t>(Field[6 - 4]);
  Stat.Start = static_cast<std::uint64_t>(Field[22 - 4]);
  return true;
}

// The /proc entry name of Pid (digits), in Name (at least 12 bytes).
void NameOfPid(pid_t Pid, char* Name)
{
  char Digits[12];
  int Count = 0;
  for (long Value = Pid; Count == 0 || Value > 0; Value /= 10) Digits[Count++] = static_cast<char>('0' + Value % 10);
  for (int I = 0; I < Count; ++I) Name[I] = Digits[Count - 1 - I];
  Name[Count] = '\0';
}

// The start time of process Pid, 0 when it cannot be read.
std::uint64_t StartOf(pid_t Pid)
{
  char Name[12];
  NameOfPid(Pid, Name);
  TProcessStat Stat;
  return ReadStat(Name, Stat) ? Stat.Start : 0;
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
      TProcessStat Stat;
      if (Pid <= 0 || Pid == Self || !ReadStat(Name, Stat) || Stat.Session != Sid || Stat.Ended) continue;
      if (kill(Pid, SIGKILL) == 0) Found = true;  // another user's (a setuid program) is not ours to end
    }
  }
  close(Dir);
  return Found;
}

// What the program tells its keeper: a session listed, with its leader's start time (0: not
// known), or (Sid negative) one taken off the list.
struct TListed {
  std::int32_t Sid = 0;
  std::uint64_t Start = 0;
};

// Kills session Sid once its leader is known to be the listed process: while a process has the
// id Sid, it must be the leader that was listed (else the listed session has ended and the id
// went to another process, whose session is not ours). While no process has the id, the listed
// session may still have members, and they keep the id from being given to another process.
void KillListedSession(const TListed& Session)
{
  for (int Round = 0; Round < 50; ++Round) {
    if (Session.Start != 0) {
      char Name[12];
      NameOfPid(Session.Sid, Name);
      TProcessStat Leader;
      if (ReadStat(Name, Leader) && Leader.Start != Session.Start) return;
    }
    if (!KillSessionOnce(Session.Sid)) return;
    const timespec Pause {0, 2000000};
    nanosleep(&Pause, nullptr);
  }
}

// The program's side. KeeperLock guards all of it.
std::mutex KeeperLock;
int KeeperSocket = -1;  // this process's end; -1 while there is no keeper
pid_t KeeperPid = 0;
unsigned KeeperGeneration = 0;  // counts the keepers started
bool WatcherRuns = false;
// The sessions listed and not yet taken off. A keeper is forked with this list in its copy of
// the program's memory (KeeperLock held, so the copy is whole) and keeps it up to date from the
// messages that follow: it never runs with a list shorter than the program's, not even when the
// program is killed the moment after the fork.
TListed Kept[MostListed];
std::size_t KeptCount = 0;

// In a forked helper (the keeper, the holder): Fd becomes descriptor 3 and is the only one
// left of the parent's; the standard ones read and write /dev/null, and no folder of the
// parent's is kept busy (a volume the program wrote to can be unmounted).
void KeepOnlyDescriptor(int Fd)
{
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
  if (chdir("/") != 0) {
  }
}

// Forks a helper process (the keeper, the holder) that runs Run(ChildEnd), which never returns,
// with every signal blocked from its first instruction: a signal sent to the program's group
// meanwhile would end it. ChildEnd is closed here; the helper's id, or -1 (OwnEnd closed too)
// when none can be had.
pid_t ForkHelper(void (*Run)(int), int ChildEnd, int OwnEnd)
{
  sigset_t All, Before;
  sigfillset(&All);
  pthread_sigmask(SIG_SETMASK, &All, &Before);
  const pid_t Helper = fork();
  if (Helper == 0) {
    Run(ChildEnd);
    _exit(0);
  }
  pthread_sigmask(SIG_SETMASK, &Before, nullptr);
  close(ChildEnd);
  if (Helper < 0) close(OwnEnd);
  return Helper;
}

// The keeper (signals blocked): its list is its copy of Kept.
[[noreturn]] void RunKeeper(int Fd)
{
  // Out of the program's group and terminal: what ends the program does not end the keeper.
  setsid();
  // Told apart from the program in a process list (and by a kill by the program's name).
  prctl(PR_SET_NAME, "qv-keeper", 0, 0, 0);
  // The program's own end of the socket (and anything else of the program's) goes: the keeper
  // then reads the end of the socket when the program ends.
  KeepOnlyDescriptor(Fd);
  for (;;) {
    TListed Message;
    const ssize_t N = recv(3, &Message, sizeof Message, 0);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    if (N != sizeof Message || Message.Sid == 0) continue;
    if (Message.Sid > 0) {
      if (KeptCount < MostListed) Kept[KeptCount++] = Message;
      continue;
    }
    for (std::size_t I = 0; I < KeptCount; ++I)
      if (Kept[I].Sid == -Message.Sid) {
        Kept[I] = Kept[--KeptCount];
        break;
      }
  }
  for (std::size_t I = 0; I < KeptCount; ++I) KillListedSession(Kept[I]);
  _exit(0);
}

// How long a keeper may leave its socket full before it is taken for lost: a keeper that runs
// reads a message in a moment, even on a busy machine; one that was stopped (SIGSTOP) never does.
constexpr int KeeperGraceMs = 250;

// Hands Message to the keeper; false when the keeper cannot take it (ended, or its socket stays
// full). Never waits longer than KeeperGraceMs.
bool SendOnce(const TListed& Message)
{
  bool Waited = false;
  for (;;) {
    if (send(KeeperSocket, &Message, sizeof Message, MSG_NOSIGNAL | MSG_DONTWAIT) == sizeof Message) return true;
    if (errno == EINTR) continue;
    if ((errno != EAGAIN && errno != EWOULDBLOCK) || Waited) return false;
    Waited = true;
    pollfd Room {KeeperSocket, POLLOUT, 0};
    if (poll(&Room, 1, KeeperGraceMs) < 0 && errno != EINTR) return false;
  }
}

// Forks a keeper, which starts with every session kept; false when none can be had.
bool StartKeeper()
{
  int Fds[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, Fds) != 0) return false;
  // The program never waits on its keeper: a send to one that does not read fails (SendOnce).
  const int Flags = fcntl(Fds[0], F_GETFL);
  if (Flags < 0 || fcntl(Fds[0], F_SETFL, Flags | O_NONBLOCK) != 0) {
    close(Fds[0]);
    close(Fds[1]);
    return false;
  }
  const pid_t Keeper = ForkHelper(RunKeeper, Fds[1], Fds[0]);
  if (Keeper < 0) return false;
  KeeperSocket = Fds[0];
  KeeperPid = Keeper;
  ++KeeperGeneration;
  return true;
}

// The keeper is lost: it has ended (killed: nothing else ends it while the program runs), or it
// does not read (stopped), or a message did not reach it. It is killed and reaped, and a new one
// takes the sessions still running. A stopped keeper is killed too (SIGKILL ends a stopped
// process at once): left behind, it would kill the sessions of a list that went stale when it
// was continued, or hold them for as long as it stays stopped. It is an unreaped child of
// ours, so its id cannot name another process.
void ReplaceKeeper()
{
  if (KeeperPid > 0) kill(KeeperPid, SIGKILL);
  close(KeeperSocket);
  KeeperSocket = -1;
  while (waitpid(KeeperPid, nullptr, 0) < 0 && errno == EINTR) {
  }
  KeeperPid = 0;
  StartKeeper();
}

// Kept is up to date before Message is sent: a keeper that replaces a lost one starts with it.
void Send(const TListed& Message)
{
  if (KeeperSocket >= 0 && !SendOnce(Message)) ReplaceKeeper();
}

// Waits for the keeper's end of the socket to break, and replaces the keeper then, so that one is
// there however long no tool starts or ends. Ends when no keeper can be had.
void WatchKeeper()
{
  for (;;) {
    int Fd = -1;
    unsigned Generation = 0;
    {
      std::lock_guard<std::mutex> Guard(KeeperLock);
      if (KeeperSocket >= 0) Fd = fcntl(KeeperSocket, F_DUPFD_CLOEXEC, 3);
      if (Fd < 0) {
        WatcherRuns = false;
        return;
      }
      Generation = KeeperGeneration;
    }
    // The keeper sends nothing: the socket turns readable (or hung up) only when it ends.
    pollfd Watched {Fd, POLLIN, 0};
    while (poll(&Watched, 1, -1) < 0 && errno == EINTR) {
    }
    close(Fd);
    std::lock_guard<std::mutex> Guard(KeeperLock);
    if (Generation == KeeperGeneration && KeeperSocket >= 0) ReplaceKeeper();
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

namespace {

// Gives this (forked) process the command line Name alone, written over its own copy of the
// arguments (where /proc/<pid>/cmdline reads them), so that a lookup by the parent's name never
// takes it for the parent.
void RenameCommandLine(const char* Name)
{
  const int Fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return;
  char Text[1024];
  const ssize_t N = read(Fd, Text, sizeof Text);
  close(Fd);
  if (N <= 0) return;
  const char* End = Text + N;
  const char* Close = nullptr;
  for (const char* C = Text; C < End; ++C)
    if (*C == ')') Close = C;
  if (!Close || Close + 3 >= End) return;
  // Fields 4 (the parent) to 49: the arguments' first and last address are fields 48 and 49.
  const char* At = Close + 3;
  long Field = 0, ArgStart = 0, ArgEnd = 0;
  for (int I = 4; I <= 49; ++I) {
    if (!ReadNumber(At, End, Field)) return;
    if (I == 48) ArgStart = Field;
    if (I == 49) ArgEnd = Field;
  }
  if (ArgStart <= 0 || ArgEnd <= ArgStart || ArgEnd - ArgStart > (1L << 20)) return;
  char* Arguments = reinterpret_cast<char*>(ArgStart);
  const std::size_t Size = static_cast<std::size_t>(ArgEnd - ArgStart);
  __builtin_memset(Arguments, 0, Size);
  for (std::size_t I = 0; Name[I] && I + 1 < Size; ++I) Arguments[I] = Name[I];
}

// The holder (HoldOwnSession, signals blocked): waits for the end of the pipe (descriptor 3 by
// then) that only its parent writes, then ends the rest of its session.
[[noreturn]] void RunHolder(int Fd)
{
  prctl(PR_SET_NAME, "qv-holder", 0, 0, 0);
  RenameCommandLine("qv-holder");
  KeepOnlyDescriptor(Fd);
  for (;;) {
    char Byte;
    const ssize_t N = read(3, &Byte, 1);
    if (N == 0 || (N < 0 && errno != EINTR)) break;
  }
  // The holder is of the session itself: its id cannot go to another session meanwhile.
  KillSession(getsid(0));
  _exit(0);
}

// A watcher for the keeper, when none runs yet (KeeperLock held).
void EnsureWatcher()
{
  if (!WatcherRuns && KeeperSocket >= 0) {
    try {
      std::thread(WatchKeeper).detach();
      WatcherRuns = true;
    } catch (const std::system_error&) {
      // No thread to be had: a keeper that ends is still replaced at the next send.
    }
  }
}

}  // namespace

bool StartSessionKeeper()
{
  std::lock_guard<std::mutex> Guard(KeeperLock);
  if (KeeperSocket < 0 && !StartKeeper()) return false;
  EnsureWatcher();
  return true;
}

bool KeepSession(pid_t Sid)
{
  if (Sid <= 0) return false;
  // Read while the leader is an unreaped child of ours: the start time is its own.
  const TListed Message {static_cast<std::int32_t>(Sid), StartOf(Sid)};
  std::lock_guard<std::mutex> Guard(KeeperLock);
  if (KeptCount < MostListed) Kept[KeptCount++] = Message;
  if (KeeperSocket < 0) {
    if (!StartKeeper()) return false;  // it starts with the list
  } else {
    Send(Message);
  }
  EnsureWatcher();
  return KeeperSocket >= 0;
}

bool HoldOwnSession()
{
  if (getsid(0) != getpid()) return false;
  int Fds[2];
  if (pipe2(Fds, O_CLOEXEC) != 0) return false;
  // The holder blocks every signal: the Ctrl+C this process's group gets is not the holder's.
  if (ForkHelper(RunHolder, Fds[0], Fds[1]) < 0) return false;
  // The pipe's other end stays open (close-on-exec: no tool gets it) as long as this process
  // runs.
  return true;
}

void ReleaseSession(pid_t Sid)
{
  if (Sid <= 0) return;
  std::lock_guard<std::mutex> Guard(KeeperLock);
  for (std::size_t I = 0; I < KeptCount; ++I)
    if (Kept[I].Sid == Sid) {
      Kept[I] = Kept[--KeptCount];
      break;
    }
  Send(TListed {-static_cast<std::int32_t>(Sid), 0});
}

}  // namespace qv::os
