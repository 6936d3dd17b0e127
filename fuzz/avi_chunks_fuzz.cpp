// The tool adapter's AVI reader (which demuxer reads a source whole): arbitrary bytes as the
// source file. A read never crashes, never takes memory by what the headers announce (the
// fuzzer's malloc limit catches one that does) and ends within the time-out whatever the nesting
// of lists; the result is one of the three answers. The bytes are also looked at as the head of
// a transport stream. Seeds: fuzz/seeds/avi_chunks (an indexed AVI with an empty video chunk,
// one without an index in "rec " lists).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/adapter/SourceDemuxer.h"

namespace {

// The source file the reader opens: a memory file, rewritten for every input.
int SourceFd()
{
  static const int Fd = memfd_create("avi_chunks_fuzz", 0);
  if (Fd < 0) std::abort();
  return Fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const int Fd = SourceFd();
  if (ftruncate(Fd, 0) != 0 || pwrite(Fd, Data, Size, 0) != static_cast<ssize_t>(Size)) std::abort();
  const qv::tools::TAviVideoChunks Chunks = qv::tools::ReadAviVideoChunks("/proc/self/fd/" + std::to_string(Fd));
  if (Chunks != qv::tools::TAviVideoChunks::NotAvi && Chunks != qv::tools::TAviVideoChunks::Whole &&
      Chunks != qv::tools::TAviVideoChunks::HasEmptyChunk)
    std::abort();
  // A file shorter than a RIFF header is no AVI.
  if (Size < 12 && Chunks != qv::tools::TAviVideoChunks::NotAvi) std::abort();
  qv::tools::LooksLikeTransportStream(std::string(reinterpret_cast<const char*>(Data), Size));
  return 0;
}
