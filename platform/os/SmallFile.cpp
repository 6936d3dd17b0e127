/*
 * Reads at most MaxBytes of a file in 4096-byte pieces and returns an empty string when the file
 * cannot be opened or a read fails.
 */
#include "platform/os/SmallFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qv::os {

String ReadSmallFile(const String& Path, std::size_t MaxBytes)
{
  const int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0)
    return String();
  String Result;
  char Buffer[4096];
  while (Result.size() < MaxBytes) {
    // With MaxBytes 10000, the reads ask for 4096, 4096 and then 1808 bytes.
    const std::size_t Want = std::min(sizeof Buffer, MaxBytes - Result.size());
    const ssize_t N = read(Fd, Buffer, Want);
    if (N < 0 && errno == EINTR)
      continue;
    if (N < 0) {
      Result.clear();  // a process that ended midway: nothing half read
      break;
    }
    // At end of file, whatever has been read so far is returned.
    if (N == 0)
      break;
    Result.append(Buffer, static_cast<std::size_t>(N));
  }
  close(Fd);
  return Result;
}

}  // namespace qv::os
