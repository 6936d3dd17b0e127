// zlib streams (RFC 1950: header, deflate data, Adler-32) between class-library streams, and
// the inflating of a zlib stream held in memory into a memory stream of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

QV_DECLARE_EXCEPTION(EZLibError, Exception);
QV_DECLARE_EXCEPTION(EZCompressionError, EZLibError);
QV_DECLARE_EXCEPTION(EZDecompressionError, EZLibError);

// Compresses Source from its position to its end into Dest (appended) at Level (0..9).
void ZCompressStream(TStream* Source, TStream* Dest, int Level);
// Inflates the zlib stream at Source's position into Dest (appended), reading ReadSize bytes at
// a time. Damaged or truncated data raises EZDecompressionError with zlib's text; what was
// inflated before the damage stays in Dest. When MaxSize is above 0, a stream that inflates to
// more than MaxSize bytes raises EZDecompressionError as soon as it passes that size.
void ZDecompressStream(TStream* Source, TStream* Dest, int ReadSize = 4096, Int64 MaxSize = 0);

// The Adler-32 checksum of Size bytes at Data, continuing Adler (1 to start): the value of
// zlib's adler32, summed 32 bytes at a time where SSE2 is at hand.
std::uint32_t ZAdler32(std::uint32_t Adler, const void* Data, std::size_t Size);

// A read-only memory stream over the bytes of an inflated zlib stream, which it owns, or over
// bytes known to be what a zlib stream inflates to, which stay their owner's (ShowInflated).
// ZDecompressMemory fills it; writing and resizing are refused (Write answers 0).
class TZInflatedStream : public TCustomMemoryStream {
public:
  TZInflatedStream() = default;
  TZInflatedStream(const TZInflatedStream&) = delete;
  TZInflatedStream& operator=(const TZInflatedStream&) = delete;
  ~TZInflatedStream() override;

  using TStream::Seek;
  Int64 Write(const void* Buffer, Int64 Count) override;
  void SetSize(Int64 NewSize) override;
  // Replaces the contents by Size bytes at Memory without copying them: Memory is not freed
  // here and must outlive the stream (or its next contents). The position goes to 0.
  void ShowInflated(const void* Memory, Int64 Size);

private:
  friend void ZDecompressMemory(const void* Data, std::size_t Size, Int64 MaxSize, TZInflatedStream* Dest);
  // Replaces the contents by Memory (from malloc), Size bytes long; the position goes to 0.
  void Adopt(void* Memory, Int64 Size);
  void Release();

  bool FOwned = false;  // whether FMemory came from malloc here
};

// Inflates the zlib stream at Data (Size bytes; bytes after the stream's end are ignored) into
// Dest, replacing its contents, straight into the stream's memory. The stream is inflated in
// the same steps as ZDecompressStream with ReadSize 4096, so damaged or truncated data and a
// stream beyond MaxSize (when above 0) raise the same EZDecompressionError, with the same text;
// on any error Dest keeps its old contents.
void ZDecompressMemory(const void* Data, std::size_t Size, Int64 MaxSize, TZInflatedStream* Dest);
