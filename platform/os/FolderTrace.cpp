/*
 * Keeps an O_PATH descriptor to a folder, asks /proc/self/fd where that folder now is, and
 * compares its identity with the file at a given path.
 */
#include "platform/os/FolderTrace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::os {

TFolderTrace::~TFolderTrace() { Stop(); }

bool TFolderTrace::Follow(const std::string& Path)
{
  Stop();
  if (Path.empty()) return false;
  // O_PATH opens the folder without reading it and without needing read permission.
  Fd = open(Path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return Fd >= 0;
}

std::string TFolderTrace::Where() const
{
  if (Fd < 0) return std::string();
  // A folder that was removed has no links left.
  struct stat St{};
  if (fstat(Fd, &St) != 0 || St.st_nlink == 0) return std::string();
  char Target[4096];
  const std::string Link = "/proc/self/fd/" + std::to_string(Fd);
  // One byte of the buffer is held back; readlink does not add a terminator, and the length comes
  // from N.
  const ssize_t N = readlink(Link.c_str(), Target, sizeof Target - 1);
  if (N <= 0) return std::string();
  std::string Now(Target, static_cast<std::size_t>(N));
  // Link text that is not an absolute path is reported as "".
  if (Now.front() != '/') return std::string();
  while (Now.size() > 1 && Now.back() == '/') Now.pop_back();
  return Now;
}

bool TFolderTrace::StandsAt(const std::string& Path) const
{
  struct stat Followed{}, At{};
  // stat follows links at Path, so a link to the followed folder also counts.
  if (Fd < 0 || Path.empty() || fstat(Fd, &Followed) != 0 || stat(Path.c_str(), &At) != 0) return false;
  return Followed.st_dev == At.st_dev && Followed.st_ino == At.st_ino;
}

void TFolderTrace::Stop()
{
  if (Fd >= 0) close(Fd);
  Fd = -1;
}

}  // namespace qv::os
