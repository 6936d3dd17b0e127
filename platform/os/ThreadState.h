// Whether a thread that another process named (by its kernel id) still runs: locks that live in
// shared memory record their owner that way, and a waiter must tell an owner that was killed.
#pragma once

#include "platform/rtl/System.h"

namespace qv::os {

// True while a thread with this kernel id runs, in this or another process; false for an id
// nobody has, and for a thread of a process that ended (also one its parent has not reaped).
bool ThreadIsRunning(Cardinal ThreadId);

}  // namespace qv::os
