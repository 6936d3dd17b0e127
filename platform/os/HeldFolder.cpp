/*
 * Keeps a folder the program makes open by descriptor, so that later file paths go through that
 * descriptor and not through the folder's name. Hold makes and checks the folder, opens it
 * relative to its parent without following a link, and records both its path and a
 * "/proc/<pid>/fd/<n>" form. Reach rewrites paths under the folder into that form, and Unreach
 * turns the form back into the path for text that is shown. RemoveIfEmpty and Release end the
 * hold. Fd, Folder and Form are set together and cleared together.
 */
#include "platform/os/HeldFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/OwnEntries.h"

namespace qv::os {

THeldFolder::~THeldFolder() { Release(); }

std::string THeldFolder::Hold(const std::string& Given)
{
  std::string Path = Given;
  while (Path.size() > 1 && Path.back() == '/') Path.pop_back();
  // The folder held already stays held: what was reached through it stays reached.
  if (Fd >= 0 && Path == Folder) return std::string();
  Release();
  const std::size_t Slash = Path.find_last_of('/');
  // For example, "out" gives ".", "/out" gives "/", and "/a/out" gives "/a".
  const std::string Parent = Slash == std::string::npos ? std::string(".") : Slash == 0 ? std::string("/") : Path.substr(0, Slash);
  const std::string Name = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
  if (Name.empty() || Name == "." || Name == "..") return "\"" + Given + "\" is no folder name";
  // Made where it is missing, then opened without following a link, and judged as opened.
  if (const std::string Fault = MakeOwnFolder(Path); !Fault.empty()) return Fault;
  const int ParentFd = open(Parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const int Opened = ParentFd < 0 ? -1 : openat(ParentFd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // errno is saved here because the close below may overwrite it.
  const int Error = errno;
  if (ParentFd >= 0) close(ParentFd);
  if (Opened < 0) return "\"" + Given + "\": " + (Error == ELOOP || Error == ENOTDIR ? std::string("it is a link, not a folder of ours")
                                                                                     : std::string(std::strerror(Error)));
  // What was opened is what the check saw: a folder swapped in between is judged again here.
  if (const std::string Fault = OwnFolderFault(Opened, Path); !Fault.empty()) {
    close(Opened);
    return Fault;
  }
  Fd = Opened;
  Folder = Path;
  // The number of the pid, not "self", keeps the form valid in the processes this one starts.
  Form = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(Fd);
  return std::string();
}

std::string THeldFolder::Reach(const std::string& Path) const
{
  if (Fd < 0 || Path.compare(0, Folder.size(), Folder) != 0) return Path;
  // The prefix must end at a path boundary. With Folder "/a/out", "/a/out/x" becomes Form + "/x",
  // while "/a/outer" is returned unchanged.
  if (Path.size() == Folder.size() || Path[Folder.size()] == '/') return Form + Path.substr(Folder.size());
  return Path;
}

std::string THeldFolder::Unreach(const std::string& Text) const
{
  if (Fd < 0) return Text;
  std::string Result;
  std::size_t From = 0;
  for (std::size_t At; (At = Text.find(Form, From)) != std::string::npos; From = At + Form.size()) {
    // "/proc/1/fd/12" is not the start of "/proc/1/fd/123".
    const std::size_t End = At + Form.size();
    // When a digit follows, the match and the text before it are copied unchanged, and the search
    // resumes after it.
    if (End < Text.size() && Text[End] >= '0' && Text[End] <= '9') {
      Result += Text.substr(From, End - From);
      continue;
    }
    Result += Text.substr(From, At - From) + Folder;
  }
  return Result + Text.substr(From);
}

bool THeldFolder::RemoveIfEmpty()
{
  if (Fd < 0) return false;
  const std::size_t Slash = Folder.find_last_of('/');
  const std::string Parent = Slash == std::string::npos ? std::string(".") : Slash == 0 ? std::string("/") : Folder.substr(0, Slash);
  const std::string Name = Slash == std::string::npos ? Folder : Folder.substr(Slash + 1);
  const int ParentFd = open(Parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat Own {}, There {};
  // The name is removed only while it still has the held descriptor's device and inode.
  // AT_REMOVEDIR fails on a folder that is not empty, which leaves Removed false.
  const bool Removed = ParentFd >= 0 && fstat(Fd, &Own) == 0 && fstatat(ParentFd, Name.c_str(), &There, AT_SYMLINK_NOFOLLOW) == 0 &&
                       Own.st_dev == There.st_dev && Own.st_ino == There.st_ino && unlinkat(ParentFd, Name.c_str(), AT_REMOVEDIR) == 0;
  if (ParentFd >= 0) close(ParentFd);
  // The hold ends whether or not the folder was removed.
  Release();
  return Removed;
}

void THeldFolder::Release()
{
  if (Fd >= 0) close(Fd);
  Fd = -1;
  Folder.clear();
  Form.clear();
}

}  // namespace qv::os
