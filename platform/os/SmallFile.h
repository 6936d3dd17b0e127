// Reading a small file whole in one call: the text files of /proc and /sys (a process's status
// or command line, a thread's state, the mount table, a block device's attributes).
//
// Contract: the result is the file's bytes as they stand (NUL bytes included), cut after MaxBytes
// bytes; a file that cannot be opened or read gives "" (a process or thread that ended meanwhile
// is no error to the callers). Interrupted reads are retried. Safe from any thread.
#pragma once

#include <cstddef>

#include "platform/rtl/System.h"

namespace qv::os {

String ReadSmallFile(const String& Path, std::size_t MaxBytes = 64 * 1024);

}  // namespace qv::os
