#include "platform/os/OsInit.h"

#include <malloc.h>

#include <csignal>
#include <mutex>

namespace qv::os {

void OsInitialize()
{
  static std::once_flag Once;
  std::call_once(Once, [] {
    struct sigaction Action {};
    Action.sa_handler = SIG_IGN;
    sigemptyset(&Action.sa_mask);
    sigaction(SIGPIPE, &Action, nullptr);
    // Blocks below 4 MB come from the heap, and up to 16 MB freed at its top stay with it.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
  });
}

namespace {
// The library sets itself up when the program loads it, so that even a pipe made by another
// layer does not end the program with SIGPIPE.
const bool Initialised = (OsInitialize(), true);
}  // namespace

}  // namespace qv::os
