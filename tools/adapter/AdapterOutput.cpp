/*
 * Writes text whole to a descriptor while keeping per-process state: the last descriptor written,
 * whether its output ended with an LF, and when nonempty text last went out. WriteOwnLine reads
 * that state to start its line on a fresh line.
 */
#include "tools/adapter/AdapterOutput.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>

namespace qv::tools {

namespace {

int LastFd = -1;
bool AtLineStart = true;

double LastWritten = NAN;

}  // namespace

void WriteOutput(int Fd, const std::string& Text)
{
  if (Fd != LastFd) {
    LastFd = Fd;
    AtLineStart = true;
  }
  std::size_t Done = 0;
  while (Done < Text.size()) {
    const ssize_t N = write(Fd, Text.data() + Done, Text.size() - Done);
    if (N < 0 && errno == EINTR) continue;
    // A zero or failed write stops the loop, yet the state below still records the text as
    // written.
    if (N <= 0) break;
    Done += static_cast<std::size_t>(N);
  }
  if (!Text.empty()) {
    AtLineStart = Text.back() == '\n';
    LastWritten = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
}

double OutputQuietSince() { return LastWritten; }

void MarkOutputStart(double Now) { LastWritten = Now; }

void WriteOwnLine(int Fd, const std::string& Line)
{
  const bool Inside = Fd == LastFd && !AtLineStart;
  WriteOutput(Fd, (Inside ? "\n" : "") + Line + "\n");
}

}  // namespace qv::tools
