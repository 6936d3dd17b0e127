#include "platform/os/OutputClaim.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/os/Sync.h"

namespace qv::os {

const char* const OutputClaimPrefix = ".quelvo3-";
const char* const OutputClaimMarkName = ".quelvo3-claim";

namespace {

std::string Quoted(const std::string& Path) { return "\"" + Path + "\""; }

std::string Joined(const std::string& Folder, const std::string& Name)
{
  return Folder == "." ? Name : Folder + (Folder.back() == '/' ? "" : "/") + Name;
}

bool SameEntry(const struct stat& A, const struct stat& B) { return A.st_dev == B.st_dev && A.st_ino == B.st_ino; }

// The names in the folder open as Fd, without "." and "..". Fd stays open.
std::vector<std::string> NamesIn(int Fd)
{
  std::vector<std::string> Names;
  const int ListFd = openat(Fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* Dir = ListFd < 0 ? nullptr : fdopendir(ListFd);
  if (!Dir) {
    if (ListFd >= 0) close(ListFd);
    return Names;
  }
  while (const dirent* E = readdir(Dir)) {
    const std::string Name = E->d_name;
    if (Name != "." && Name != "..") Names.push_back(Name);
  }
  closedir(Dir);
  return Names;
}

// Removes the entries directly inside the folder open as Fd that are no folders (OnlyFiles:
// only the regular files), never following a link (a link goes as the name it is). A folder
// inside is never entered. Fd stays open.
void RemoveEntriesInside(int Fd, bool OnlyFiles)
{
  for (const std::string& Name : NamesIn(Fd)) {
    struct stat St {};
    if (fstatat(Fd, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(St.st_mode)) continue;
    if (OnlyFiles && !S_ISREG(St.st_mode)) continue;
    unlinkat(Fd, Name.c_str(), 0);
  }
}

// Removes the private folder Name of the folder ParentFd, open as Fd: what lies directly in
// it, then the name, only while the name still leads to that very folder. True when it is gone.
bool RemovePrivateFolder(int ParentFd, const std::string& Name, int Fd, bool OnlyFiles)
{
  RemoveEntriesInside(Fd, OnlyFiles);
  struct stat Own {}, There {};
  return fstat(Fd, &Own) == 0 && fstatat(ParentFd, Name.c_str(), &There, AT_SYMLINK_NOFOLLOW) == 0 && SameEntry(Own, There) &&
         unlinkat(ParentFd, Name.c_str(), AT_REMOVEDIR) == 0;
}

// The folder of the user's runtime folder that records the tokens of the claims (mode 0700,
// the user's own, never a link), opened; -1 when it cannot be had.
int OpenClaimRecords()
{
  const std::string Runtime = RuntimeFolder();
  if (Runtime.empty()) return -1;
  const int RuntimeFd = open(Runtime.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (RuntimeFd < 0) return -1;
  mkdirat(RuntimeFd, "claims", 0700);
  const int Fd = openat(RuntimeFd, "claims", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  close(RuntimeFd);
  struct stat St {};
  if (Fd >= 0 && (fstat(Fd, &St) != 0 || St.st_uid != geteuid() || (St.st_mode & 077) != 0)) {
    close(Fd);
    return -1;
  }
  return Fd;
}

// The first bytes (at most Max) of the regular file Name in the folder FolderFd, never through
// a link nor from a FIFO or device; false when there is no such file.
bool ReadSmallFile(int FolderFd, const std::string& Name, std::size_t Max, std::string& Text)
{
  const int Fd = openat(FolderFd, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return false;
  struct stat St {};
  bool Ok = fstat(Fd, &St) == 0 && S_ISREG(St.st_mode);
  if (Ok) {
    Text.assign(Max, '\0');
    const ssize_t N = read(Fd, Text.data(), Max);
    Ok = N >= 0;
    Text.resize(Ok ? static_cast<std::size_t>(N) : 0);
  }
  close(Fd);
  return Ok;
}

bool WriteAll(int Fd, const std::string& Text)
{
  return write(Fd, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size());
}

std::string RandomLetters(std::size_t Count, const char* Letters, std::size_t LetterCount)
{
  std::vector<unsigned char> Random(Count);
  if (getrandom(Random.data(), Count, 0) != static_cast<ssize_t>(Count))
    for (unsigned char& R : Random) R = static_cast<unsigned char>(std::rand());
  std::string Text;
  for (unsigned char R : Random) Text += Letters[R % LetterCount];
  return Text;
}

bool IsToken(const std::string& Text)
{
  if (Text.size() != 32) return false;
  for (char C : Text)
    if (!((C >= '0' && C <= '9') || (C >= 'a' && C <= 'f'))) return false;
  return true;
}

// Whether the folder Name, open as Fd, carries the mark of a claim of this user: its mark's
// token is recorded in the user's runtime folder for that very name. *Token is the token then.
bool MarkedByUs(int Fd, const std::string& Name, int RecordsFd, std::string* Token)
{
  std::string Mark, Record;
  if (RecordsFd < 0 || !ReadSmallFile(Fd, OutputClaimMarkName, 64, Mark) || !IsToken(Mark)) return false;
  if (!ReadSmallFile(RecordsFd, Mark, 4096, Record) || Record != Name) return false;
  *Token = Mark;
  return true;
}

// Moves From (in FromFd) to To (in ToFd) when nothing stands at To. 0 when moved, EEXIST when
// To is taken, another error number when the move failed otherwise.
int MoveToFreeName(int FromFd, const std::string& From, int ToFd, const std::string& To)
{
  if (renameat2(FromFd, From.c_str(), ToFd, To.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // A file system without that rename: a second name for the file, then the first goes.
  if (linkat(FromFd, From.c_str(), ToFd, To.c_str(), 0) == 0) {
    unlinkat(FromFd, From.c_str(), 0);
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
  if (errno != EPERM && errno != ENOTSUP && errno != EMLINK) return errno;
  // Nor hard links (FAT): a name found free is renamed onto. A rename replaces the name itself
  // and never writes through what stands there.
  struct stat St {};
  if (fstatat(ToFd, To.c_str(), &St, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return renameat(FromFd, From.c_str(), ToFd, To.c_str()) == 0 ? 0 : errno;
}

}  // namespace

void SplitOutputPath(const std::string& Target, std::string& Folder, std::string& Base)
{
  const std::size_t Slash = Target.find_last_of('/');
  Folder = Slash == std::string::npos ? std::string(".") : Slash == 0 ? std::string("/") : Target.substr(0, Slash);
  Base = Slash == std::string::npos ? Target : Target.substr(Slash + 1);
}

std::string NumberedOutputName(const std::string& Base, int N)
{
  const std::size_t Dot = Base.find_last_of('.');
  const std::size_t Cut = Dot == std::string::npos || Dot == 0 ? Base.size() : Dot;
  return Base.substr(0, Cut) + "(" + std::to_string(N) + ")" + Base.substr(Cut);
}

TPrivateFolderVerdict JudgePrivateFolder(const struct stat& Folder, const struct stat& Mark)
{
  if (!S_ISDIR(Folder.st_mode) || !S_ISREG(Mark.st_mode) || Folder.st_uid != Mark.st_uid) return TPrivateFolderVerdict::NotOurs;
  if ((Folder.st_mode & 077) == 0) return TPrivateFolderVerdict::Private;
  // The mark was set to 0600: a volume that shows it otherwise keeps no modes. One that keeps
  // them shows a folder that stays open to others after it was set to 0700: not ours.
  return (Mark.st_mode & 077) != 0 ? TPrivateFolderVerdict::ModelessVolume : TPrivateFolderVerdict::NotOurs;
}

TOutputClaim::~TOutputClaim() { Abandon(); }

bool TOutputClaim::Begin(const std::string& Target, std::string* Why)
{
  Abandon();
  auto Fail = [&](const std::string& Reason) {
    if (Why) *Why = Reason;
    Abandon();
    return false;
  };
  TargetPath = Target;
  SplitOutputPath(Target, FolderPath, Base);
  if (Base.empty() || Base == "." || Base == "..") return Fail(Quoted(Target) + ": no file name");
  if (Base == OutputClaimMarkName) return Fail(Quoted(Target) + ": the name is one the program keeps for itself");
  FolderFd = open(FolderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (FolderFd < 0) return Fail(Quoted(FolderPath) + ": " + std::strerror(errno));
  static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string Made;
  for (int Try = 0; Try < 100 && Made.empty(); ++Try) {
    const std::string Name = std::string(OutputClaimPrefix) + std::to_string(getpid()) + "-" + RandomLetters(6, Letters, sizeof Letters - 1);
    if (mkdirat(FolderFd, Name.c_str(), 0700) == 0)
      Made = Name;
    else if (errno != EEXIST)
      return Fail("cannot make a private folder in " + Quoted(FolderPath) + ": " + std::strerror(errno));
  }
  if (Made.empty()) return Fail("cannot make a private folder in " + Quoted(FolderPath));
  // Opened without following a link, and checked: another user may have put a link or a
  // folder of theirs at the name since it was made. The descriptor is inherited by the tools
  // (no close-on-exec), at a number the tools' own pipes leave free.
  const int Fd = openat(FolderFd, Made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (Fd < 0) return Fail("cannot use the private folder in " + Quoted(FolderPath) + ": " + std::strerror(errno));
  struct stat Folder {}, Mark {};
  // A folder of ours that another user moved to the name may be open to others: made private
  // first, then looked into (nobody else can put anything into it from then on).
  if (fstat(Fd, &Folder) == 0 && (Folder.st_mode & 077) != 0 && fchmod(Fd, 0700) == 0) fstat(Fd, &Folder);
  const int MarkFd = openat(Fd, OutputClaimMarkName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (MarkFd >= 0) {
    fchmod(MarkFd, 0600);
    fstat(MarkFd, &Mark);
  }
  const std::vector<std::string> Inside = NamesIn(Fd);
  const TPrivateFolderVerdict Verdict = MarkFd >= 0 ? JudgePrivateFolder(Folder, Mark) : TPrivateFolderVerdict::NotOurs;
  const bool Ours = Verdict != TPrivateFolderVerdict::NotOurs && Inside.size() == 1 && Inside[0] == OutputClaimMarkName;
  if (!Ours) {
    const std::string Reason = MarkFd < 0 ? std::strerror(errno) : "it is not a private folder of ours";
    // Whatever stands at the name is not ours to remove; only the mark made in it is.
    if (MarkFd >= 0) {
      close(MarkFd);
      unlinkat(Fd, OutputClaimMarkName, 0);
    }
    close(Fd);
    return Fail("cannot use the private folder in " + Quoted(FolderPath) + ": " + Reason);
  }
  OwnUid = Mark.st_uid;
  Private = Verdict == TPrivateFolderVerdict::Private;
  PrivateName = Made;
  PrivateFd = fcntl(Fd, F_DUPFD, 100);
  close(Fd);
  if (PrivateFd < 0) {
    close(MarkFd);
    return Fail(std::string("cannot keep the private folder open: ") + std::strerror(errno));
  }
  // The mark's token, recorded where only this user can write: the sweep of a later run knows
  // the folder by it (a run killed before it could tidy up leaves the folder).
  const std::string Hex = "0123456789abcdef";
  const std::string NewToken = RandomLetters(32, Hex.c_str(), Hex.size());
  const bool Marked = WriteAll(MarkFd, NewToken);
  close(MarkFd);
  if (Marked) {
    if (const int RecordsFd = OpenClaimRecords(); RecordsFd >= 0) {
      const int RecordFd = openat(RecordsFd, NewToken.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (RecordFd >= 0) {
        if (WriteAll(RecordFd, PrivateName)) Token = NewToken;
        close(RecordFd);
        if (Token.empty()) unlinkat(RecordsFd, NewToken.c_str(), 0);
      }
      close(RecordsFd);
    }
  }
  // The tools reach it through this process's descriptor table; without /proc they could not.
  if (access(WritePath().substr(0, WritePath().size() - Base.size()).c_str(), W_OK) != 0)
    return Fail("cannot reach the private folder through /proc: " + std::string(std::strerror(errno)));
  return true;
}

std::string TOutputClaim::WritePath() const
{
  return PrivateFd < 0 ? TargetPath : "/proc/self/fd/" + std::to_string(PrivateFd) + "/" + Base;
}

bool TOutputClaim::HoldFile(std::string* Why)
{
  if (PrivateFd < 0) {
    if (Why) *Why = "no private folder";
    return false;
  }
  if (FileFd >= 0) return true;
  // The mode any new file of the user's gets (0666 under the umask): the private folder keeps
  // others out while the tool writes, the placed file is then read as the user's other files are.
  const int Fd = openat(PrivateFd, Base.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (Fd < 0) {
    if (Why) *Why = "cannot make the output in the private folder in " + Quoted(FolderPath) + ": " + std::strerror(errno);
    return false;
  }
  // Inherited by the tools (no close-on-exec), at a number their own pipes leave free.
  FileFd = fcntl(Fd, F_DUPFD, 100);
  const int Error = errno;
  close(Fd);
  if (FileFd < 0) {
    unlinkat(PrivateFd, Base.c_str(), 0);
    if (Why) *Why = std::string("cannot keep the output open: ") + std::strerror(Error);
    return false;
  }
  return true;
}

std::string TOutputClaim::HeldFilePath() const
{
  return FileFd < 0 ? WritePath() : "/proc/self/fd/" + std::to_string(FileFd);
}

// Copies what the file open as From holds into the file open as To; false when a read or a
// write fails.
static bool CopyHeld(int From, int To)
{
  char Buffer[1 << 16];
  off_t At = 0;
  for (;;) {
    const ssize_t N = pread(From, Buffer, sizeof Buffer, At);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) return false;
    if (N == 0) return true;
    for (ssize_t Done = 0; Done < N;) {
      const ssize_t W = pwrite(To, Buffer + Done, static_cast<std::size_t>(N - Done), At + Done);
      if (W < 0 && errno == EINTR) continue;
      if (W <= 0) return false;
      Done += W;
    }
    At += N;
  }
}

// Makes sure the name Base in the private folder names the held file *FileFd before it is
// moved. Another user (on a volume that keeps no modes) may have moved or removed it and put
// something else at the name: what stands there goes (never followed) and the held file's
// bytes are copied into a new file made there, which is held from then on. An empty held file
// (the tool wrote nothing) is removed and nothing is moved (*Empty). "" when the name may be
// moved; the reason (naming Target) otherwise.
static std::string NameHeldFile(int PrivateFd, int& FileFd, const std::string& Base, const std::string& Target, bool* Empty)
{
  struct stat Held {}, There {};
  *Empty = false;
  if (fstat(FileFd, &Held) != 0) return Quoted(Target) + ": " + std::strerror(errno);
  const bool Named = fstatat(PrivateFd, Base.c_str(), &There, AT_SYMLINK_NOFOLLOW) == 0 && SameEntry(Held, There);
  if (Held.st_size == 0) {
    *Empty = true;
    close(FileFd);  // before the removal (see Abandon)
    FileFd = -1;
    if (Named) unlinkat(PrivateFd, Base.c_str(), 0);
    return std::string();
  }
  if (Named) return std::string();
  unlinkat(PrivateFd, Base.c_str(), 0);
  const int Fd = openat(PrivateFd, Base.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (Fd < 0 || !CopyHeld(FileFd, Fd)) {
    const std::string Reason = std::strerror(errno);
    if (Fd >= 0) close(Fd);
    return Quoted(Target) + ": the output's name in the private folder was taken by someone else, and the output cannot be written "
                            "again: " + Reason;
  }
  close(FileFd);
  FileFd = Fd;
  return std::string();
}

static std::string NameTakenAgain(const std::string& Target)
{
  return Quoted(Target) + ": someone else keeps taking the output's name in the private folder: the output cannot be placed";
}

bool TOutputClaim::Finish(std::string* Why, std::string* Kept)
{
  if (PrivateFd < 0) return true;
  bool Done = true;
  struct stat Written {};
  bool NothingHeld = false;
  if (FileFd >= 0) {
    std::string Fault = NameHeldFile(PrivateFd, FileFd, Base, TargetPath, &NothingHeld);
    // The file written anew may have been taken from its name again at once: nothing of the
    // output would be moved, and the run would seem to have written nothing.
    struct stat Held {}, There {};
    if (Fault.empty() && !NothingHeld &&
        (fstat(FileFd, &Held) != 0 || fstatat(PrivateFd, Base.c_str(), &There, AT_SYMLINK_NOFOLLOW) != 0 || !SameEntry(Held, There)))
      Fault = NameTakenAgain(TargetPath);
    if (!Fault.empty()) {
      if (Why) *Why = Fault;
      Abandon();
      return false;
    }
  }
  const bool Regular = !NothingHeld && fstatat(PrivateFd, Base.c_str(), &Written, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(Written.st_mode);
  if (!Regular && FileFd >= 0 && !NothingHeld) {
    Done = false;
    if (Why) *Why = NameTakenAgain(TargetPath);
  }
  if (Regular) {
    struct stat There {};
    const bool Taken = fstatat(FolderFd, Base.c_str(), &There, AT_SYMLINK_NOFOLLOW) == 0;
    int Error = 0;
    std::string Placed = Base;  // the name the file is moved to
    if (Taken && S_ISREG(There.st_mode) && There.st_uid == OwnUid) {
      // A file of ours that the tool was asked to write over: replaced by a rename, which
      // replaces the name and never writes through what stands there.
      Error = renameat(PrivateFd, Base.c_str(), FolderFd, Base.c_str()) == 0 ? 0 : errno;
    } else {
      Error = Taken ? EEXIST : MoveToFreeName(PrivateFd, Base, FolderFd, Base);
    }
    if (Error == EEXIST) {
      std::string Free;
      for (int N = 1; N <= 99 && Free.empty(); ++N) {
        const std::string Candidate = NumberedOutputName(Base, N);
        Error = MoveToFreeName(PrivateFd, Base, FolderFd, Candidate);
        if (Error == 0) Free = Candidate;
        else if (Error != EEXIST) break;
      }
      Placed = Free;
      Done = false;
      if (!Free.empty()) {
        if (Kept) *Kept = Joined(FolderPath, Free);
        if (Why)
          *Why = Quoted(TargetPath) + " was taken by something else (not a file of ours) while the tool wrote it: the output is kept as " +
                 Quoted(Joined(FolderPath, Free));
      } else if (Why) {
        *Why = Quoted(TargetPath) + " was taken by something else (not a file of ours) and no free name was found for the output" +
               (Error != EEXIST ? std::string(": ") + std::strerror(Error) : std::string());
      }
    } else if (Error != 0) {
      Done = false;
      if (Why) *Why = "cannot move the output to " + Quoted(TargetPath) + ": " + std::strerror(Error);
    }
    // A name swapped between the check and the move brought someone else's entry out of the
    // private folder in the output's place: the run fails (the program then removes what its
    // job left under the output's name, never following a link).
    struct stat Held {}, Moved {};
    if (FileFd >= 0 && !Placed.empty() && Error == 0 && fstat(FileFd, &Held) == 0 &&
        fstatat(FolderFd, Placed.c_str(), &Moved, AT_SYMLINK_NOFOLLOW) == 0 && !SameEntry(Held, Moved)) {
      Done = false;
      if (Kept) Kept->clear();
      if (Why) *Why = Quoted(TargetPath) + ": someone else put another file in the output's place in the private folder while it was moved";
    }
  }
  Abandon();
  return Done;
}

void TOutputClaim::Abandon()
{
  // Closed first: a volume in user space (ntfs-3g) keeps a removed file that is still open
  // under a hidden name in its folder, which could then not be removed.
  if (FileFd >= 0) close(FileFd);
  FileFd = -1;
  if (PrivateFd >= 0 && FolderFd >= 0 && !PrivateName.empty()) RemovePrivateFolder(FolderFd, PrivateName, PrivateFd, false);
  if (!Token.empty()) {
    if (const int RecordsFd = OpenClaimRecords(); RecordsFd >= 0) {
      unlinkat(RecordsFd, Token.c_str(), 0);
      close(RecordsFd);
    }
  }
  if (PrivateFd >= 0) close(PrivateFd);
  if (FolderFd >= 0) close(FolderFd);
  PrivateFd = FolderFd = FileFd = -1;
  Private = false;
  PrivateName.clear();
  Token.clear();
}

void SweepOutputClaims(const std::string& Folder)
{
  const int FolderFd = open(Folder.empty() ? "." : Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (FolderFd < 0) return;
  int RecordsFd = -1;
  const std::string Prefix = OutputClaimPrefix;
  for (const std::string& Name : NamesIn(FolderFd)) {
    if (Name.compare(0, Prefix.size(), Prefix) != 0) continue;
    char* End = nullptr;
    const long Pid = std::strtol(Name.c_str() + Prefix.size(), &End, 10);
    if (Pid <= 0 || *End != '-') continue;
    if (kill(static_cast<pid_t>(Pid), 0) == 0 || errno != ESRCH) continue;
    const int Fd = openat(FolderFd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0) continue;
    if (RecordsFd < 0) RecordsFd = OpenClaimRecords();
    std::string Token;
    if (MarkedByUs(Fd, Name, RecordsFd, &Token) && RemovePrivateFolder(FolderFd, Name, Fd, true))
      unlinkat(RecordsFd, Token.c_str(), 0);
    close(Fd);
  }
  if (RecordsFd >= 0) close(RecordsFd);
  close(FolderFd);
}

}  // namespace qv::os
