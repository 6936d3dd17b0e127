#include "platform/os/ThreadState.h"

#include <climits>

#include "platform/os/SmallFile.h"

namespace qv::os {

bool ThreadIsRunning(Cardinal ThreadId)
{
  if (ThreadId == 0 || ThreadId > static_cast<Cardinal>(INT_MAX)) return false;
  // "/proc/<id>/stat" answers for every thread id; the state after the name tells an ended one.
  const String Stat = ReadSmallFile("/proc/" + std::to_string(ThreadId) + "/stat", 512);
  if (Stat.empty()) return false;
  const std::size_t Close = Stat.rfind(')');
  if (Close == String::npos || Close + 2 >= Stat.size() || Stat[Close + 1] != ' ') return true;
  const char State = Stat[Close + 2];
  return State != 'Z' && State != 'X' && State != 'x';
}

}  // namespace qv::os
