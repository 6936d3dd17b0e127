/*
 * Lists this user's processes by walking /proc, reading each numbered entry's status and cmdline
 * files, and the exe link only when asked. It serves that list to name lookups, Toolhelp-style
 * snapshots, EnumProcesses and the module-name queries. ListUserProcesses is the shared path: it
 * collects the numeric directory names, sorts them and keeps entries whose real uid is ours and
 * whose command line is not empty. Name matching folds ASCII case and tries argv[0]'s base name,
 * the exe link and the kernel's short name; FindProcessIdsByExeName reads the exe link only for
 * entries that fail without it. A snapshot keeps the list taken at its creation and a cursor that
 * Process32First resets and Process32Next advances.
 */
#include "platform/os/ProcessLookup.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/KernelObjectInternal.h"
#include "platform/os/Process.h"
#include "platform/os/SmallFile.h"

namespace qv::os {

namespace {

// Counts calls of ListUserProcesses for ProcessTableWalks; relaxed order is enough for a plain
// counter.
std::atomic<std::uint64_t> TableWalks{0};

// "/usr/bin/ls" gives "ls"; a name without "/" comes back whole.
String BaseName(const String& Path)
{
  std::size_t Slash = Path.find_last_of('/');
  return Slash == String::npos ? Path : Path.substr(Slash + 1);
}

// Only ASCII a–z are folded to upper case, so other bytes must match exactly; strings of different
// lengths never match.
bool SameTextAZ(const String& A, const String& B)
{
  if (A.size() != B.size())
    return false;
  for (std::size_t I = 0; I < A.size(); ++I) {
    char X = A[I], Y = B[I];
    if (X >= 'a' && X <= 'z')
      X = static_cast<char>(X - 32);
    if (Y >= 'a' && Y <= 'z')
      Y = static_cast<char>(Y - 32);
    if (X != Y)
      return false;
  }
  return true;
}

// The value of one "Key:" line of /proc/<pid>/status ("" when absent).
String StatusField(const String& Status, const char* Key)
{
  // Requiring the key at the start of the text or right after a newline makes it match only at the
  // start of a line, not inside another line.
  const String Prefix = String(Key) + ":";
  std::size_t At = 0;
  if (Status.compare(0, Prefix.size(), Prefix) != 0) {
    At = Status.find("\n" + Prefix);
    if (At == String::npos)
      return String();
    ++At;
  }
  At += Prefix.size();
  // For "Uid:\t1000\t1000\t1000\t1000" the value starts at the first 1000; strtoul in ReadEntry
  // reads only that first field, the real uid.
  while (At < Status.size() && (Status[At] == '\t' || Status[At] == ' '))
    ++At;
  std::size_t End = Status.find('\n', At);
  return Status.substr(At, End == String::npos ? String::npos : End - At);
}

String ExeLinkOf(pid_t Pid)
{
  char Link[4096];
  // One byte of the buffer is kept in reserve, so a target longer than 4095 bytes comes back cut;
  // a failed readlink gives "".
  ssize_t N = readlink(("/proc/" + std::to_string(Pid) + "/exe").c_str(), Link, sizeof Link - 1);
  String Exe = N > 0 ? String(Link, static_cast<std::size_t>(N)) : String();
  const String Deleted = " (deleted)";
  if (Exe.size() > Deleted.size() && Exe.compare(Exe.size() - Deleted.size(), Deleted.size(), Deleted) == 0)
    Exe.erase(Exe.size() - Deleted.size());
  return Exe;
}

// Reads what a lookup needs from two small files (status: user, short name, parent; cmdline:
// argv[0]); the executable link only when WithExe (it costs a third call per process).
bool ReadEntry(pid_t Pid, TProcessEntry& Entry, bool WithExe)
{
  const String Dir = "/proc/" + std::to_string(Pid);
  const String Status = ReadSmallFile(Dir + "/status");
  const String Uid = StatusField(Status, "Uid");
  // A missing or unreadable status file gives an empty Uid and drops the process, just like a
  // process of another user.
  if (Uid.empty() || std::strtoul(Uid.c_str(), nullptr, 10) != getuid())
    return false;
  const String Cmdline = ReadSmallFile(Dir + "/cmdline");
  if (Cmdline.empty())
    return false;  // kernel threads and zombies have no command line
  // cmdline holds the arguments separated by NULs; without any NUL, find returns npos and the
  // whole text is taken.
  const String Argv0 = Cmdline.substr(0, Cmdline.find('\0'));
  Entry.ProcessId = static_cast<DWORD>(Pid);
  Entry.ParentProcessId = static_cast<DWORD>(std::strtoul(StatusField(Status, "PPid").c_str(), nullptr, 10));
  Entry.Comm = StatusField(Status, "Name");
  Entry.ExeLink = WithExe ? ExeLinkOf(Pid) : String();
  // When the link was not read, ExeLink is "" and so is the last fallback.
  Entry.ExeName = !Argv0.empty() ? BaseName(Argv0) : !Entry.Comm.empty() ? Entry.Comm : BaseName(Entry.ExeLink);
  // argv[0] counts as the full path only when it is absolute; otherwise the exe link, which is ""
  // when WithExe is false.
  Entry.FullPath = !Argv0.empty() && Argv0[0] == '/' ? Argv0 : Entry.ExeLink;
  return true;
}

// A Toolhelp snapshot: the entries taken when it was made, walked by Process32First/Next.
class TSnapshotObject : public TKernelObject {
public:
  std::vector<TProcessEntry> Entries;
  // Index of the entry the next Process32Next hands out.
  std::size_t Next = 0;
};

BOOL FillEntry(HANDLE Snapshot, LPPROCESSENTRY32 Entry, bool First)
{
  auto Object = ObjectAs<TSnapshotObject>(Snapshot);
  if (!Object)
    return FALSE;
  if (!Entry || Entry->dwSize < sizeof(PROCESSENTRY32)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  // The lock keeps Next consistent when several threads walk the same snapshot.
  std::lock_guard<std::mutex> Guard(LocalStateLock());
  if (First)
    Object->Next = 0;
  if (Object->Next >= Object->Entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  const TProcessEntry& E = Object->Entries[Object->Next++];
  const DWORD Size = Entry->dwSize;
  *Entry = PROCESSENTRY32{};
  Entry->dwSize = Size;
  // These counts and the base priority are fixed values, not read from the process.
  Entry->cntUsage = 1;
  Entry->th32ProcessID = E.ProcessId;
  Entry->th32ParentProcessID = E.ParentProcessId;
  Entry->cntThreads = 1;
  Entry->pcPriClassBase = 8;
  std::size_t N = std::min<std::size_t>(E.ExeName.size(), sizeof Entry->szExeFile - 1);
  std::memcpy(Entry->szExeFile, E.ExeName.data(), N);
  Entry->szExeFile[N] = 0;
  return TRUE;
}

DWORD CopyName(const String& Name, LPSTR Buffer, DWORD Size)
{
  // An empty name reports ERROR_ACCESS_DENIED even when the buffer is also bad, because the name
  // is tested first.
  if (!Buffer || Size == 0 || Name.empty()) {
    SetLastError(Name.empty() ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The name is cut to Size - 1 bytes; the returned length does not tell the caller it was cut.
  std::size_t N = std::min<std::size_t>(Name.size(), Size - 1);
  std::memcpy(Buffer, Name.data(), N);
  Buffer[N] = 0;
  return static_cast<DWORD>(N);
}

}  // namespace

bool ProcessBelongsToUser(int Pid)
{
  const String Status = ReadSmallFile("/proc/" + std::to_string(Pid) + "/status");
  // The 5 skipped bytes are "\nUid:"; sscanf passes over the tab and reads the real uid.
  std::size_t At = Status.find("\nUid:");
  if (At == String::npos)
    return false;
  unsigned long Real = 0;
  if (std::sscanf(Status.c_str() + At + 5, "%lu", &Real) != 1)
    return false;
  return static_cast<uid_t>(Real) == getuid();
}

std::vector<TProcessEntry> ListUserProcesses(bool WithExeLinks)
{
  TableWalks.fetch_add(1, std::memory_order_relaxed);
  std::vector<pid_t> Pids;
  if (DIR* Dir = opendir("/proc")) {
    while (dirent* Entry = readdir(Dir)) {
      const char* Name = Entry->d_name;
      // Only names made wholly of digits with no leading zero are process directories, so "self"
      // and the like are skipped.
      if (*Name < '1' || *Name > '9')
        continue;
      char* End;
      long Pid = std::strtol(Name, &End, 10);
      if (*End == 0)
        Pids.push_back(static_cast<pid_t>(Pid));
    }
    closedir(Dir);
  }
  // Sorting makes snapshots and EnumProcesses hand out ids in ascending order.
  std::sort(Pids.begin(), Pids.end());
  std::vector<TProcessEntry> Result;
  for (pid_t Pid : Pids) {
    TProcessEntry Entry;
    // A process that ended between readdir and ReadEntry fails there and is left out.
    if (ReadEntry(Pid, Entry, WithExeLinks))
      Result.push_back(std::move(Entry));
  }
  return Result;
}

bool ProcessMatchesName(const TProcessEntry& Entry, const String& Name)
{
  if (Name.empty())
    return false;
  // A name containing "/" or "\" is compared only with full paths, never with base names.
  if (Name.find_first_of("/\\") != String::npos)
    return SameTextAZ(Entry.FullPath, Name) || SameTextAZ(Entry.ExeLink, Name);
  if (SameTextAZ(Entry.ExeName, Name) || SameTextAZ(BaseName(Entry.ExeLink), Name))
    return true;
  // The kernel keeps only the first 15 bytes of the short name.
  if (Entry.Comm.size() == 15 && Name.size() > 15)
    return SameTextAZ(Entry.Comm, Name.substr(0, 15));
  return SameTextAZ(Entry.Comm, Name);
}

std::vector<DWORD> FindProcessIdsByExeName(const String& Name, bool ExcludeSelf)
{
  std::vector<DWORD> Result;
  const DWORD Self = static_cast<DWORD>(getpid());
  for (TProcessEntry& Entry : ListUserProcesses(false)) {
    if (ExcludeSelf && Entry.ProcessId == Self)
      continue;
    if (!ProcessMatchesName(Entry, Name)) {
      // Only now the executable link: most processes are told apart without it.
      Entry.ExeLink = ExeLinkOf(static_cast<pid_t>(Entry.ProcessId));
      // argv[0] was not absolute, so the freshly read link becomes the full path for the second
      // try.
      if (Entry.FullPath.empty())
        Entry.FullPath = Entry.ExeLink;
      if (Entry.ExeLink.empty() || !ProcessMatchesName(Entry, Name))
        continue;
    }
    Result.push_back(Entry.ProcessId);
  }
  return Result;
}

std::uint64_t ProcessTableWalks() { return TableWalks.load(std::memory_order_relaxed); }

bool SystemHasCrashDialog(const String&) { return false; }

}  // namespace qv::os

using namespace qv::os;

// Any other flag bits are ignored once TH32CS_SNAPPROCESS is set; the process-id argument is not
// used, and processes started later are not seen.
HANDLE CreateToolhelp32Snapshot(DWORD Flags, DWORD)
{
  if (!(Flags & TH32CS_SNAPPROCESS)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  auto Snapshot = std::make_shared<TSnapshotObject>();
  Snapshot->Entries = ListUserProcesses(false);
  return InsertObject(std::move(Snapshot));
}

BOOL Process32First(HANDLE Snapshot, LPPROCESSENTRY32 Entry) { return FillEntry(Snapshot, Entry, true); }
BOOL Process32Next(HANDLE Snapshot, LPPROCESSENTRY32 Entry) { return FillEntry(Snapshot, Entry, false); }

BOOL EnumProcesses(DWORD* ProcessIds, DWORD Size, DWORD* BytesReturned)
{
  if (!ProcessIds || !BytesReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<TProcessEntry> Entries = ListUserProcesses(false);
  // Size is in bytes and rounds down to whole ids; ids that do not fit are dropped and the call
  // still returns TRUE.
  const std::size_t Count = std::min<std::size_t>(Entries.size(), Size / sizeof(DWORD));
  for (std::size_t I = 0; I < Count; ++I)
    ProcessIds[I] = Entries[I].ProcessId;
  *BytesReturned = static_cast<DWORD>(Count * sizeof(DWORD));
  return TRUE;
}

namespace {

bool EntryOfHandle(HANDLE Process, HMODULE Module, TProcessEntry& Entry)
{
  // Only module 0, the executable, is known; any other module handle fails.
  if (Module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  const DWORD Pid = GetProcessId(Process);
  if (Pid == 0)
    return false;
  // The exe link is read here so FullPath falls back to it when argv[0] is relative.
  if (!ReadEntry(static_cast<pid_t>(Pid), Entry, true)) {
    SetLastError(ERROR_ACCESS_DENIED);  // ended, or not ours
    return false;
  }
  return true;
}

}  // namespace

DWORD GetModuleBaseNameA(HANDLE Process, HMODULE Module, LPSTR BaseName, DWORD Size)
{
  TProcessEntry Entry;
  return EntryOfHandle(Process, Module, Entry) ? CopyName(Entry.ExeName, BaseName, Size) : 0;
}

DWORD GetModuleFileNameExA(HANDLE Process, HMODULE Module, LPSTR FileName, DWORD Size)
{
  TProcessEntry Entry;
  // The path is argv[0] when that is absolute, which can differ from the exe link.
  return EntryOfHandle(Process, Module, Entry) ? CopyName(Entry.FullPath, FileName, Size) : 0;
}
