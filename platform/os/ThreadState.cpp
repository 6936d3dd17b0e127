#include "platform/os/ThreadState.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace qv::os {

bool ThreadIsRunning(Cardinal ThreadId)
{
  if (ThreadId == 0 || ThreadId > static_cast<Cardinal>(INT_MAX)) return false;
  // "/proc/<id>/stat" answers for every thread id; the state after the name tells an ended one.
  char Path[48];
  std::snprintf(Path, sizeof Path, "/proc/%u/stat", static_cast<unsigned>(ThreadId));
  FILE* File = std::fopen(Path, "re");
  if (File == nullptr) return false;
  char Text[512];
  const std::size_t N = std::fread(Text, 1, sizeof Text - 1, File);
  std::fclose(File);
  Text[N] = '\0';
  const char* Close = std::strrchr(Text, ')');
  if (Close == nullptr || Close[1] != ' ') return true;
  const char State = Close[2];
  return State != 'Z' && State != 'X' && State != 'x';
}

}  // namespace qv::os
