#include "tools/adapter/AdapterOutput.h"

#include <unistd.h>

#include <cerrno>

namespace qv::tools {

namespace {

int LastFd = -1;
bool AtLineStart = true;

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
    if (N <= 0) break;
    Done += static_cast<std::size_t>(N);
  }
  if (!Text.empty()) AtLineStart = Text.back() == '\n';
}

void WriteOwnLine(int Fd, const std::string& Line)
{
  const bool Inside = Fd == LastFd && !AtLineStart;
  WriteOutput(Fd, (Inside ? "\n" : "") + Line + "\n");
}

}  // namespace qv::tools
