#include "platform/os/RunLeftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>
#include <vector>

#include "platform/os/OutputClaim.h"

namespace qv::os {

namespace {

const char* const RecordHeader = "quelvo3 run leftover";

// A record whose folder cannot be reached (a card not inserted, a disk not mounted) is kept for
// a later run, this long at most.
constexpr std::time_t LongestKept = 8 * 7 * 24 * 3600;

// Two modification times of one file told by a volume that keeps them in steps (FAT: 2 s) lie
// this far apart at most.
constexpr long long TimeSlack = 2;

// Where entries are known by their names, a file is also known by its first and last bytes,
// this many of each (with its size), as the run left them.
constexpr std::size_t DigestSpan = 64 * 1024;

std::string WithoutSlash(std::string Path)
{
  while (Path.size() > 1 && Path.back() == '/') Path.pop_back();
  return Path;
}

// The folder Path is in ("." for a bare name, "/" for one in the root) and its last component.
void Split(const std::string& Given, std::string& Folder, std::string& Name)
{
  const std::string Path = WithoutSlash(Given);
  const std::size_t Slash = Path.find_last_of('/');
  Folder = Slash == std::string::npos ? std::string(".") : Slash == 0 ? std::string("/") : Path.substr(0, Slash);
  Name = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// The first bytes (at most Max) of the regular file Name in FolderFd, never through a link nor
// from a FIFO or device; false when there is no such file.
bool ReadSmallFile(int FolderFd, const std::string& Name, std::size_t Max, std::string& Text)
{
  const int Fd = openat(FolderFd, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return false;
  struct stat St {};
  bool Ok = fstat(Fd, &St) == 0 && S_ISREG(St.st_mode);
  Text.clear();
  char Buffer[4096];
  while (Ok && Text.size() < Max) {
    const ssize_t N = read(Fd, Buffer, sizeof Buffer);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) Ok = false;
    if (N <= 0) break;
    Text.append(Buffer, static_cast<std::size_t>(N));
  }
  close(Fd);
  return Ok;
}

std::string BootId()
{
  std::string Text;
  const int ProcFd = open("/proc", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (ProcFd >= 0) {
    ReadSmallFile(ProcFd, "sys/kernel/random/boot_id", 64, Text);
    close(ProcFd);
  }
  while (!Text.empty() && (Text.back() == '\n' || Text.back() == ' ')) Text.pop_back();
  return Text.empty() ? std::string("-") : Text;
}

// The start time of process Pid (clock ticks since the boot, /proc/<pid>/stat field 22), ""
// when there is no such process.
std::string StartTime(long Pid)
{
  std::string Stat;
  const int ProcFd = open("/proc", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (ProcFd < 0) return std::string();
  const bool Read = ReadSmallFile(ProcFd, std::to_string(Pid) + "/stat", 4096, Stat);
  close(ProcFd);
  const std::size_t Paren = Stat.rfind(')');
  if (!Read || Paren == std::string::npos) return std::string();
  std::istringstream Fields(Stat.substr(Paren + 1));
  std::string Field;
  for (int Index = 3; Index <= 22 && (Fields >> Field); ++Index)
    if (Index == 22) return Field;
  return std::string();
}

// The records folder, opened (made where it is missing when Make); -1 when it cannot be had
// as a folder of this user's that nobody else may enter.
int OpenRecords(const std::string& Records, bool Make)
{
  if (Records.empty()) return -1;
  const std::string Path = WithoutSlash(Records);
  if (Make) mkdir(Path.c_str(), 0700);
  const int Fd = open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat St {};
  if (Fd >= 0 && (fstat(Fd, &St) != 0 || St.st_uid != geteuid() || (St.st_mode & 077) != 0)) {
    close(Fd);
    return -1;
  }
  return Fd;
}

std::string Identity(const struct stat& St) { return std::to_string(St.st_dev) + " " + std::to_string(St.st_ino); }

std::string FileIdentity(const struct stat& St)
{
  return Identity(St) + " " + std::to_string(St.st_size) + " " + std::to_string(St.st_mtim.tv_sec) + " " +
         std::to_string(St.st_mtim.tv_nsec);
}

// A digest (16 hex digits) of the size and the first and last DigestSpan bytes of the regular
// file Name in FolderFd (AT_FDCWD: a path), never through a link nor from a FIFO or device;
// "-" when it cannot be read whole. Only files that are St (the same device, number and size)
// are read.
std::string ContentDigest(int FolderFd, const std::string& Name, const struct stat& St)
{
  const int Fd = openat(FolderFd, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return "-";
  struct stat Now {};
  std::uint64_t Hash = 1469598103934665603ULL;  // FNV-1a
  auto Add = [&](const unsigned char* Bytes, std::size_t Count) {
    for (std::size_t I = 0; I < Count; ++I) Hash = (Hash ^ Bytes[I]) * 1099511628211ULL;
  };
  bool Ok = fstat(Fd, &Now) == 0 && S_ISREG(Now.st_mode) && Now.st_dev == St.st_dev && Now.st_ino == St.st_ino &&
            Now.st_size == St.st_size;
  const std::uint64_t Size = static_cast<std::uint64_t>(St.st_size);
  for (int Byte = 0; Byte < 8; ++Byte) {
    const unsigned char B = static_cast<unsigned char>(Size >> (8 * Byte));
    Add(&B, 1);
  }
  // The head, then the tail (the same bytes again for a file shorter than both).
  std::vector<unsigned char> Buffer(DigestSpan);
  const std::uint64_t Span = std::min<std::uint64_t>(Size, DigestSpan);
  for (const std::uint64_t From : {std::uint64_t{0}, Size - Span}) {
    std::size_t Got = 0;
    while (Ok && Got < Span) {
      const ssize_t N = pread(Fd, Buffer.data() + Got, Span - Got, static_cast<off_t>(From + Got));
      if (N < 0 && errno == EINTR) continue;
      Ok = N > 0;
      if (Ok) Got += static_cast<std::size_t>(N);
    }
    if (Ok) Add(Buffer.data(), Got);
  }
  close(Fd);
  if (!Ok) return "-";
  std::string Text;
  for (int Shift = 60; Shift >= 0; Shift -= 4) Text += "0123456789abcdef"[(Hash >> Shift) & 15];
  return Text;
}

// The birth time ("-" where the volume tells none) and the modification time, each as
// "seconds.nanoseconds", of the entry Name in FolderFd (AT_FDCWD: a path), never followed as a
// link; false when there is none.
bool EntryTimes(int FolderFd, const std::string& Name, mode_t& Mode, std::string& Birth, std::string& Modified)
{
  auto Text = [](long long Seconds, unsigned Nanoseconds) { return std::to_string(Seconds) + "." + std::to_string(Nanoseconds); };
  struct statx X {};
  if (statx(FolderFd, Name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MTIME | STATX_BTIME, &X) == 0) {
    Mode = X.stx_mode;
    Birth = (X.stx_mask & STATX_BTIME) != 0 ? Text(X.stx_btime.tv_sec, X.stx_btime.tv_nsec) : std::string("-");
    Modified = Text(X.stx_mtime.tv_sec, X.stx_mtime.tv_nsec);
    return true;
  }
  // A kernel without statx.
  struct stat St {};
  if (fstatat(FolderFd, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) != 0) return false;
  Mode = St.st_mode;
  Birth = "-";
  Modified = Text(St.st_mtim.tv_sec, static_cast<unsigned>(St.st_mtim.tv_nsec));
  return true;
}

// Whether the file system of Fd keeps the numbers of its entries from one mount to the next.
// FAT and exFAT number them afresh at each mount, and so may a FUSE driver (fusefat,
// exfat-fuse); there an entry is found by its name and known by what the run left of it.
bool NumbersLast(int Fd)
{
  struct statfs Volume {};
  if (fstatfs(Fd, &Volume) != 0) return true;
  switch (static_cast<unsigned long>(Volume.f_type)) {
  case 0x4d44UL:      // FAT
  case 0x2011BAB0UL:  // exFAT
  case 0x65735546UL:  // FUSE
    return false;
  default:
    return true;
  }
}

// The word a record's kind line ends with when its entry lies where numbers do not last.
const char* const ByNameWord = "byname";

// Writes a record of Kind ("file ..." or "folder ...") for Path, in the folder whose identity is
// In. The record's name, "" when it could not be written.
std::string WriteRecord(const std::string& Records, const std::string& In, const std::string& Kind, const std::string& Path)
{
  const int Fd = OpenRecords(Records, true);
  if (Fd < 0) return std::string();
  unsigned char Random[8];
  if (getrandom(Random, sizeof Random, 0) != static_cast<ssize_t>(sizeof Random))
    for (unsigned char& R : Random) R = static_cast<unsigned char>(std::rand());
  std::string Name = std::to_string(getpid()) + "-";
  for (unsigned char R : Random) Name += std::string(1, "0123456789abcdef"[R >> 4]) + "0123456789abcdef"[R & 15];
  const std::string Text = std::string(RecordHeader) + "\nrun " + BootId() + " " + std::to_string(getpid()) + " " +
                           StartTime(getpid()) + "\nin " + In + "\n" + Kind + "\n" + Path;
  const int RecordFd = openat(Fd, Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool Written = RecordFd >= 0 && write(RecordFd, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size());
  if (RecordFd >= 0) Written = close(RecordFd) == 0 && Written;
  if (!Written && RecordFd >= 0) unlinkat(Fd, Name.c_str(), 0);
  close(Fd);
  return Written ? Name : std::string();
}

struct TRecord {
  std::string Name, Boot, Start, In, Kind, Path;
  long Pid = 0;
  std::vector<std::string> What;  // the words of the kind line, ByNameWord left out
  bool ByName = false;            // noted on a volume whose numbers do not last
  // What the run left, for where entries are known by their names: a file's content digest; a
  // folder's birth time ("-": unknown) and modification time. Records written before these
  // were kept lack them ("").
  std::string Digest, Birth, Modified;
  // The run that wrote the record.
  std::string RunKey() const { return Boot + " " + std::to_string(Pid) + " " + Start; }
};

bool ParseRecord(const std::string& Name, const std::string& Text, TRecord& R)
{
  std::vector<std::string> Lines;
  std::size_t From = 0;
  for (int I = 0; I < 4; ++I) {
    const std::size_t End = Text.find('\n', From);
    if (End == std::string::npos) return false;
    Lines.push_back(Text.substr(From, End - From));
    From = End + 1;
  }
  R.Name = Name;
  R.Path = Text.substr(From);
  std::istringstream Run(Lines[1]), Kind(Lines[3]);
  std::string Word;
  if (Lines[0] != RecordHeader || !(Run >> Word) || Word != "run" || !(Run >> R.Boot >> R.Pid >> R.Start)) return false;
  if (Lines[2].rfind("in ", 0) != 0 || R.Path.empty()) return false;
  R.In = Lines[2].substr(3);
  for (std::string W; Kind >> W;) R.What.push_back(W);
  // Records written before the word was known lack it.
  R.ByName = R.What.size() > 1 && R.What.back() == ByNameWord;
  if (R.ByName) R.What.pop_back();
  if (R.What.empty()) return false;
  if (R.What[0] == "file" && R.What.size() == 7) {
    R.Digest = R.What.back();
    R.What.pop_back();
  } else if (R.What[0] == "folder" && R.What.size() == 6) {
    R.Modified = R.What.back();
    R.What.pop_back();
    R.Birth = R.What.back();
    R.What.pop_back();
  }
  return (R.What[0] == "file" && R.What.size() == 6) || (R.What[0] == "folder" && R.What.size() == 4);
}

bool RunEnded(const TRecord& R)
{
  if (R.Boot != BootId()) return true;
  const std::string Start = StartTime(R.Pid);
  return Start.empty() || Start != R.Start;
}

// What a sweep finds of a recorded entry's folder.
enum class TReach {
  Same,         // the folder the record names (or, where numbers do not last, the folder at its name)
  Unreachable,  // cannot be opened, or stands on another volume: the record waits for a later run
  Other,        // another folder took its place on its volume: the record goes
};

long long Number(const std::string& Text) { return std::strtoll(Text.c_str(), nullptr, 10); }

// The folder Path is in, opened, when it is the folder the record names (Reach Same; ByName:
// its entries are known by their names); -1 otherwise.
int OpenRecordedFolder(const TRecord& R, std::string& Name, TReach& Reach, bool& ByName)
{
  std::string Folder;
  Split(R.Path, Folder, Name);
  Reach = TReach::Other;
  if (Name.empty() || Name == "." || Name == "..") return -1;
  const int Fd = open(Folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) {
    Reach = TReach::Unreachable;
    return -1;
  }
  ByName = !NumbersLast(Fd);
  struct stat St {};
  if (ByName) {
    // A record of an entry where numbers last (the older records too) is held against what
    // stands at its name there, by what the run left (SameFile, OwnFolderByName).
    Reach = TReach::Same;
  } else if (R.ByName) {
    // Noted on a removable volume, and what stands there now is not one: the volume's mount
    // point with the volume away.
    Reach = TReach::Unreachable;
  } else if (fstat(Fd, &St) == 0 && Identity(St) == R.In) {
    Reach = TReach::Same;
  } else {
    // A folder of another volume may be the recorded volume's mount point while it is away.
    const std::string Device = R.In.substr(0, R.In.find(' '));
    Reach = fstat(Fd, &St) == 0 && std::to_string(St.st_dev) != Device ? TReach::Unreachable : TReach::Other;
  }
  if (Reach != TReach::Same) {
    close(Fd);
    return -1;
  }
  return Fd;
}

// Two times ("seconds[.nanoseconds]") that a volume keeping times in steps may tell of one entry.
bool Near(const std::string& A, const std::string& B)
{
  const long long Apart = Number(A) - Number(B);
  return Apart <= TimeSlack && Apart >= -TimeSlack;
}

// Whether St is the file the record names: its very identity, or where numbers do not last,
// the file at its name as the run left it: its size, its modification time (within the
// volume's steps) and its first and last bytes. A record without the bytes' digest (written
// before it was kept) tells nothing there: its name, size and time are also those of another
// file (a card of the same label, the user's own file), so the file stays.
bool SameFile(const TRecord& R, int FolderFd, const std::string& Name, const struct stat& St, bool ByName)
{
  if (!S_ISREG(St.st_mode)) return false;
  if (!ByName) return FileIdentity(St) == R.What[1] + " " + R.What[2] + " " + R.What[3] + " " + R.What[4] + " " + R.What[5];
  return !R.Digest.empty() && R.Digest != "-" && std::to_string(St.st_size) == R.What[3] && Near(std::to_string(St.st_mtim.tv_sec), R.What[4]) &&
         ContentDigest(FolderFd, Name, St) == R.Digest;
}

// Acts on a file record; Unreachable when its folder cannot be had now. RemovedByName: the
// file was known by its name and content, and went.
TReach SweepFile(const TRecord& R, bool& RemovedByName)
{
  RemovedByName = false;
  std::string Name;
  TReach Reach;
  bool ByName = false;
  const int Fd = OpenRecordedFolder(R, Name, Reach, ByName);
  if (Fd < 0) return Reach;
  struct stat St {};
  if (fstatat(Fd, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(R, Fd, Name, St, ByName))
    RemovedByName = unlinkat(Fd, Name.c_str(), 0) == 0 && ByName;
  close(Fd);
  std::string Folder, Base;
  Split(R.Path, Folder, Base);
  SweepOutputClaims(Folder);
  return Reach;
}

// Where numbers do not last: whether the folder Name in FolderFd is the one the run made, as
// the run left it. Its birth time tells, where the volume keeps one and told it when the run
// made the folder. Elsewhere its modification time is the one it had when it was recorded (a
// folder made since, or renamed here, has another), or the run's own file was just taken out
// of it (Vouched). A record without these times (written before they were kept) tells nothing
// but the name: the folder stays.
bool OwnFolderByName(const TRecord& R, int FolderFd, const std::string& Name, bool Vouched)
{
  mode_t Mode = 0;
  std::string Birth, Modified;
  if (R.Birth.empty() || !EntryTimes(FolderFd, Name, Mode, Birth, Modified) || !S_ISDIR(Mode)) return false;
  if (R.Birth != "-" && Birth != "-") return Birth == R.Birth;
  return Vouched || Near(Modified, R.Modified);
}

// Acts on a folder record; Unreachable when the folder it is in cannot be had now. Vouched: a
// file of the same run that was in it went by its name and content in this sweep.
TReach SweepFolder(const TRecord& R, bool Vouched)
{
  std::string Name;
  TReach Reach;
  bool ByName = false;
  const int Fd = OpenRecordedFolder(R, Name, Reach, ByName);
  if (Fd < 0) return Reach;
  const std::string Recorded = R.What[1] + " " + R.What[2];
  auto Same = [&] {
    struct stat St {};
    return fstatat(Fd, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(St.st_mode) && (ByName || Identity(St) == Recorded);
  };
  if (Same()) {
    SweepOutputClaims(WithoutSlash(R.Path));
    // Only an empty folder goes.
    if (R.What[3] == "1" && Same() && (!ByName || OwnFolderByName(R, Fd, Name, Vouched))) unlinkat(Fd, Name.c_str(), AT_REMOVEDIR);
  }
  close(Fd);
  return Reach;
}

// " byname" when the folder Path lies where numbers do not last, else "".
std::string ByNameOf(const std::string& Path)
{
  const int Fd = open(Path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const bool ByName = Fd >= 0 && !NumbersLast(Fd);
  if (Fd >= 0) close(Fd);
  return ByName ? std::string(" ") + ByNameWord : std::string();
}

}  // namespace

std::string NoteRunFile(const std::string& Records, const std::string& Path, const std::string& Reach)
{
  const std::string At = Reach.empty() ? Path : Reach;
  std::string Folder, Name;
  Split(At, Folder, Name);
  struct stat File {}, In {};
  if (Name.empty() || lstat(At.c_str(), &File) != 0 || !S_ISREG(File.st_mode) || stat(Folder.c_str(), &In) != 0) return std::string();
  // The file is finished: its content as the run leaves it.
  const std::string Digest = ContentDigest(AT_FDCWD, At, File);
  return WriteRecord(Records, Identity(In), "file " + FileIdentity(File) + " " + Digest + ByNameOf(Folder), Path);
}

std::string NoteRunFolder(const std::string& Records, const std::string& Given, bool Made, const std::string& Reach)
{
  const std::string Path = WithoutSlash(Given);
  std::string Folder, Name;
  Split(Path, Folder, Name);
  struct stat There {}, In {}, Reached {};
  if (Name.empty() || lstat(Path.c_str(), &There) != 0 || !S_ISDIR(There.st_mode) || stat(Folder.c_str(), &In) != 0)
    return std::string();
  // The folder reached (a held one) is the one that stands at the name.
  if (!Reach.empty() && (stat(Reach.c_str(), &Reached) != 0 || Identity(Reached) != Identity(There))) return std::string();
  mode_t Mode = 0;
  std::string Birth, Modified;
  if (!EntryTimes(AT_FDCWD, Path, Mode, Birth, Modified) || !S_ISDIR(Mode)) return std::string();
  return WriteRecord(Records, Identity(In),
                     "folder " + Identity(There) + (Made ? " 1 " : " 0 ") + Birth + " " + Modified + ByNameOf(Folder), Path);
}

void ForgetRunLeftover(const std::string& Records, const std::string& Record)
{
  if (Record.empty() || Record.find('/') != std::string::npos) return;
  const int Fd = OpenRecords(Records, false);
  if (Fd < 0) return;
  unlinkat(Fd, Record.c_str(), 0);
  close(Fd);
}

void SweepRunLeftovers(const std::string& Records)
{
  const int Fd = OpenRecords(Records, false);
  if (Fd < 0) return;
  std::vector<std::string> Names;
  if (const int ListFd = openat(Fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); ListFd >= 0) {
    if (DIR* Dir = fdopendir(ListFd)) {
      while (const dirent* E = readdir(Dir))
        if (E->d_name[0] != '.') Names.push_back(E->d_name);
      closedir(Dir);
    } else {
      close(ListFd);
    }
  }
  std::vector<TRecord> Files, Folders;
  for (const std::string& Name : Names) {
    std::string Text;
    TRecord R;
    if (!ReadSmallFile(Fd, Name, 1 << 16, Text) || !ParseRecord(Name, Text, R)) {
      // A record cut short (its run was killed while writing it) goes once that run has ended.
      char* End = nullptr;
      const long Pid = std::strtol(Name.c_str(), &End, 10);
      if (Pid > 0 && *End == '-' && kill(static_cast<pid_t>(Pid), 0) != 0 && errno == ESRCH) unlinkat(Fd, Name.c_str(), 0);
      continue;
    }
    if (!RunEnded(R)) continue;
    (R.What[0] == "file" ? Files : Folders).push_back(R);
  }
  // A record whose folder cannot be had now waits for a run that can reach it (a card put back),
  // up to LongestKept from its writing.
  const std::time_t Now = std::time(nullptr);
  auto Done = [&](const TRecord& R, TReach Reach) {
    struct stat St {};
    if (Reach == TReach::Unreachable && fstatat(Fd, R.Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) == 0 &&
        Now - St.st_mtim.tv_sec < LongestKept)
      return;
    unlinkat(Fd, R.Name.c_str(), 0);
  };
  // The folders (of their runs) that files known by name and content went from.
  std::set<std::string> Vouched;
  for (const TRecord& R : Files) {
    bool RemovedByName = false;
    Done(R, SweepFile(R, RemovedByName));
    std::string Folder, Base;
    Split(R.Path, Folder, Base);
    if (RemovedByName) Vouched.insert(R.RunKey() + "\n" + Folder);
  }
  // A folder inside another goes before it.
  std::sort(Folders.begin(), Folders.end(), [](const TRecord& A, const TRecord& B) { return A.Path.size() > B.Path.size(); });
  for (const TRecord& R : Folders) Done(R, SweepFolder(R, Vouched.count(R.RunKey() + "\n" + WithoutSlash(R.Path)) != 0));
  close(Fd);
}

}  // namespace qv::os
