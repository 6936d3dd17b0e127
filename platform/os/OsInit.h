// Process-wide settings of the operating-system services, made once: SIGPIPE is ignored, so
// that writing to a pipe whose reader is gone fails with ERROR_NO_DATA instead of ending the
// program; and the heap keeps the memory of blocks up to a few megabytes when they are freed
// (an unpacked skin, a table's text, a picture), so that the objects made next reuse those pages
// instead of having fresh ones mapped and cleared by the system one by one. The library calls it
// itself when it is loaded and before its first pipe, process or socket; calling it again does
// nothing.
#pragma once

namespace qv::os {

void OsInitialize();

}  // namespace qv::os
