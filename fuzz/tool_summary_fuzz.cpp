// Feeds arbitrary lines to the reader of the encoders' summaries of what they wrote (mencoder's
// "Video stream: ... size: N bytes", ffmpeg's "video:NkB audio:...") and of their disk-full
// words: nothing crashes or overflows (the sanitizers watch every sum and product), and a
// count it reads is never negative nor above a pebibyte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/WrittenOutput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  ClearToolWriteNotes();
  // The input is one line or several (as a tool's output comes): each is read in turn.
  const String Text(reinterpret_cast<const char*>(Data), Size);
  std::size_t From = 0;
  while (From <= Text.size()) {
    const std::size_t End = Text.find('\n', From);
    NoteToolWriteLine(Text.substr(From, End == String::npos ? String::npos : End - From));
    const Int64 Bytes = ToolVideoBytesWritten();
    if (Bytes < 0 || Bytes > (Int64(1) << 50)) std::abort();
    if (!ToolGaveSummary() && Bytes != 0) std::abort();
    if (End == String::npos) break;
    From = End + 1;
  }
  return 0;
}
