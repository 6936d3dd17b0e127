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

namespace qv::os {

const char* const OutputClaimPrefix = ".quelvo3-";

namespace {

std::string Quoted(const std::string& Path) { return "\"" + Path + "\""; }

std::string Joined(const std::string& Folder, const std::string& Name)
{
  return Folder == "." ? Name : Folder + (Folder.back() == '/' ? "" : "/") + Name;
}

bool SameEntry(const struct stat& A, const struct stat& B) { return A.st_dev == B.st_dev && A.st_ino == B.st_ino; }

// Whether St is a private folder of ours: a real folder owned by this user that nobody else
// may enter or write.
bool OurPrivateFolder(const struct stat& St)
{
  return S_ISDIR(St.st_mode) && St.st_uid == geteuid() && (St.st_mode & 077) == 0;
}

// Removes everything inside the folder open as Fd, never following a link (a link is removed
// as the name it is). Fd stays open.
void EmptyFolder(int Fd)
{
  const int ListFd = dup(Fd);
  if (ListFd < 0) return;
  DIR* Dir = fdopendir(ListFd);
  if (!Dir) {
    close(ListFd);
    return;
  }
  std::vector<std::string> Names;
  while (const dirent* E = readdir(Dir)) {
    const std::string Name = E->d_name;
    if (Name != "." && Name != "..") Names.push_back(Name);
  }
  closedir(Dir);
  for (const std::string& Name : Names) {
    struct stat St {};
    if (fstatat(Fd, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(St.st_mode)) {
      const int Sub = openat(Fd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (Sub >= 0) {
        EmptyFolder(Sub);
        close(Sub);
      }
      unlinkat(Fd, Name.c_str(), AT_REMOVEDIR);
    } else {
      unlinkat(Fd, Name.c_str(), 0);
    }
  }
}

// Removes the private folder Name of the folder ParentFd, open as Fd: its contents, then the
// name, only while the name still leads to that very folder.
void RemovePrivateFolder(int ParentFd, const std::string& Name, int Fd)
{
  EmptyFolder(Fd);
  struct stat Own {}, There {};
  if (fstat(Fd, &Own) == 0 && fstatat(ParentFd, Name.c_str(), &There, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameEntry(Own, There))
    unlinkat(ParentFd, Name.c_str(), AT_REMOVEDIR);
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
  FolderFd = open(FolderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (FolderFd < 0) return Fail(Quoted(FolderPath) + ": " + std::strerror(errno));
  static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int Try = 0; Try < 100 && PrivateName.empty(); ++Try) {
    unsigned char Random[6];
    if (getrandom(Random, sizeof Random, 0) != static_cast<ssize_t>(sizeof Random))
      for (unsigned char& R : Random) R = static_cast<unsigned char>(std::rand());
    std::string Name = std::string(OutputClaimPrefix) + std::to_string(getpid()) + "-";
    for (unsigned char R : Random) Name += Letters[R % (sizeof Letters - 1)];
    if (mkdirat(FolderFd, Name.c_str(), 0700) == 0)
      PrivateName = Name;
    else if (errno != EEXIST)
      return Fail("cannot make a private folder in " + Quoted(FolderPath) + ": " + std::strerror(errno));
  }
  if (PrivateName.empty()) return Fail("cannot make a private folder in " + Quoted(FolderPath));
  // Opened without following a link, and checked: another user may have put a link or a
  // folder of theirs at the name since it was made. The descriptor is inherited by the tools
  // (no close-on-exec), at a number the tools' own pipes leave free.
  const int Fd = openat(FolderFd, PrivateName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  struct stat St {};
  if (Fd < 0 || fstat(Fd, &St) != 0 || !OurPrivateFolder(St)) {
    const std::string Reason = Fd < 0 ? std::strerror(errno) : "it is not a private folder of ours";
    if (Fd >= 0) close(Fd);
    PrivateName.clear();  // whatever stands there now is not ours to remove
    return Fail("cannot use the private folder in " + Quoted(FolderPath) + ": " + Reason);
  }
  PrivateFd = fcntl(Fd, F_DUPFD, 100);
  close(Fd);
  if (PrivateFd < 0) return Fail(std::string("cannot keep the private folder open: ") + std::strerror(errno));
  // The tools reach it through this process's descriptor table; without /proc they could not.
  if (access(WritePath().substr(0, WritePath().size() - Base.size()).c_str(), W_OK) != 0)
    return Fail("cannot reach the private folder through /proc: " + std::string(std::strerror(errno)));
  return true;
}

std::string TOutputClaim::WritePath() const
{
  return PrivateFd < 0 ? TargetPath : "/proc/self/fd/" + std::to_string(PrivateFd) + "/" + Base;
}

bool TOutputClaim::Finish(std::string* Why, std::string* Kept)
{
  if (PrivateFd < 0) return true;
  bool Done = true;
  struct stat Written {};
  if (fstatat(PrivateFd, Base.c_str(), &Written, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(Written.st_mode)) {
    struct stat There {};
    const bool Taken = fstatat(FolderFd, Base.c_str(), &There, AT_SYMLINK_NOFOLLOW) == 0;
    int Error = 0;
    if (Taken && S_ISREG(There.st_mode) && There.st_uid == geteuid()) {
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
  }
  Abandon();
  return Done;
}

void TOutputClaim::Abandon()
{
  if (PrivateFd >= 0 && FolderFd >= 0 && !PrivateName.empty()) RemovePrivateFolder(FolderFd, PrivateName, PrivateFd);
  if (PrivateFd >= 0) close(PrivateFd);
  if (FolderFd >= 0) close(FolderFd);
  PrivateFd = FolderFd = -1;
  PrivateName.clear();
}

void SweepOutputClaims(const std::string& Folder)
{
  const int FolderFd = open(Folder.empty() ? "." : Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (FolderFd < 0) return;
  const int ListFd = dup(FolderFd);
  DIR* Dir = ListFd < 0 ? nullptr : fdopendir(ListFd);
  std::vector<std::string> Names;
  if (Dir) {
    const std::string Prefix = OutputClaimPrefix;
    while (const dirent* E = readdir(Dir))
      if (std::strncmp(E->d_name, Prefix.c_str(), Prefix.size()) == 0) Names.push_back(E->d_name);
    closedir(Dir);
  } else if (ListFd >= 0) {
    close(ListFd);
  }
  for (const std::string& Name : Names) {
    char* End = nullptr;
    const long Pid = std::strtol(Name.c_str() + std::strlen(OutputClaimPrefix), &End, 10);
    if (Pid <= 0 || *End != '-') continue;
    if (kill(static_cast<pid_t>(Pid), 0) == 0 || errno != ESRCH) continue;
    const int Fd = openat(FolderFd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0) continue;
    struct stat St {};
    if (fstat(Fd, &St) == 0 && OurPrivateFolder(St)) RemovePrivateFolder(FolderFd, Name, Fd);
    close(Fd);
  }
  close(FolderFd);
}

}  // namespace qv::os
