#include "platform/os/OwnEntries.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv::os {

namespace {

std::string Quoted(const std::string& Path) { return "\"" + Path + "\""; }

// Path without the "/" at its end, split into the folder it is in and its name.
void Split(std::string& Path, std::string& Folder, std::string& Name)
{
  while (Path.size() > 1 && Path.back() == '/') Path.pop_back();
  const std::size_t Slash = Path.find_last_of('/');
  Folder = Slash == std::string::npos ? std::string(".") : Slash == 0 ? std::string("/") : Path.substr(0, Slash);
  Name = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// Whether an entry of the owner Owner in the folder FolderFd is ours: this user's, or that of
// the owner a file made in that folder gets (a volume of one owner).
bool OursIn(int FolderFd, uid_t Owner)
{
  if (Owner == geteuid()) return true;
  unsigned char Random[6];
  if (getrandom(Random, sizeof Random, 0) != static_cast<ssize_t>(sizeof Random)) return false;
  std::string Probe = ".quelvo3-probe-" + std::to_string(getpid()) + "-";
  for (unsigned char R : Random) Probe += "0123456789abcdef"[R % 16];
  const int Fd = openat(FolderFd, Probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (Fd < 0) return false;
  struct stat St {};
  const bool Same = fstat(Fd, &St) == 0 && St.st_uid == Owner;
  close(Fd);
  unlinkat(FolderFd, Probe.c_str(), 0);
  return Same;
}

// Why St (what stands at Path, not followed) is not what it must be: a link, or not of the type
// Type (S_IFDIR, S_IFREG); "" when it is of that type (its owner aside).
std::string KindFault(const struct stat& St, mode_t Type, const std::string& Path)
{
  if (S_ISLNK(St.st_mode)) return Quoted(Path) + " is a link, not a " + (Type == S_IFDIR ? "folder" : "file") + " of ours";
  if ((St.st_mode & S_IFMT) != Type) return Quoted(Path) + " is not a " + (Type == S_IFDIR ? "folder" : "regular file");
  return std::string();
}

}  // namespace

std::string MakeOwnFolder(const std::string& Given)
{
  std::string Path = Given, Folder, Name;
  Split(Path, Folder, Name);
  if (Name.empty() || Name == "." || Name == "..") return std::string();
  const int ParentFd = open(Folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (ParentFd < 0) return std::string();
  mkdirat(ParentFd, Name.c_str(), 0777);
  std::string Fault;
  const int Fd = openat(ParentFd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (Fd < 0) {
    struct stat St {};
    if (fstatat(ParentFd, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) == 0) Fault = KindFault(St, S_IFDIR, Path);
  } else {
    Fault = OwnFolderFault(Fd, Path);
    close(Fd);
  }
  close(ParentFd);
  return Fault;
}

std::string OwnFolderFault(int Fd, const std::string& Path)
{
  struct stat St {};
  if (fstat(Fd, &St) != 0 || !S_ISDIR(St.st_mode)) return Quoted(Path) + " is not a folder";
  if (!OursIn(Fd, St.st_uid)) return Quoted(Path) + " is a folder of another user";
  return std::string();
}

std::string OwnFileFault(const std::string& Given)
{
  std::string Path = Given, Folder, Name;
  Split(Path, Folder, Name);
  const int ParentFd = open(Folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (ParentFd < 0) return std::string();
  std::string Fault;
  struct stat St {};
  if (fstatat(ParentFd, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) == 0) {
    Fault = KindFault(St, S_IFREG, Path);
    if (Fault.empty() && !OursIn(ParentFd, St.st_uid)) Fault = Quoted(Path) + " is a file of another user";
  }
  close(ParentFd);
  return Fault;
}

}  // namespace qv::os
