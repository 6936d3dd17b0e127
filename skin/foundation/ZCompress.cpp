#include "skin/foundation/ZCompress.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/rtl/RtlConsts.h"

namespace {

[[noreturn]] void RaiseDecompressionError(int Code, const z_stream& Stream)
{
  const char* text = Stream.msg ? Stream.msg : zError(Code);
  throw EZDecompressionError(String(text ? text : "data error"));
}

} // namespace

void ZCompressStream(TStream* Source, TStream* Dest, int Level)
{
  z_stream z{};
  if (deflateInit(&z, Level) != Z_OK)
    throw EZCompressionError(String(zError(Z_STREAM_ERROR)));
  std::vector<unsigned char> in(65536), out(65536);
  int flush = Z_NO_FLUSH;
  int code = Z_OK;
  try {
    do {
      const Int64 got = Source->Read(in.data(), static_cast<Int64>(in.size()));
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(got);
      flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
      do {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        code = deflate(&z, flush);
        if (code == Z_STREAM_ERROR)
          throw EZCompressionError(String(zError(code)));
        Dest->WriteBuffer(out.data(), static_cast<Int64>(out.size() - z.avail_out));
      } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
  } catch (...) {
    deflateEnd(&z);
    throw;
  }
  deflateEnd(&z);
}

void ZDecompressStream(TStream* Source, TStream* Dest, int ReadSize, Int64 MaxSize)
{
  Int64 written = 0;
  z_stream z{};
  if (inflateInit(&z) != Z_OK)
    throw EZDecompressionError(String(zError(Z_MEM_ERROR)));
  std::vector<unsigned char> in(static_cast<std::size_t>(ReadSize > 0 ? ReadSize : 4096)), out(65536);
  int code = Z_OK;
  try {
    while (code != Z_STREAM_END) {
      const Int64 got = Source->Read(in.data(), static_cast<Int64>(in.size()));
      if (got == 0)
        throw EZDecompressionError(String("unexpected end of compressed data"));
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(got);
      // Inflate while input is left or the output buffer came back full.
      do {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        code = inflate(&z, Z_NO_FLUSH);
        if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR)
          RaiseDecompressionError(code, z);
        const Int64 produced = static_cast<Int64>(out.size() - z.avail_out);
        written += produced;
        if (MaxSize > 0 && written > MaxSize)
          throw EZDecompressionError(String("inflated data larger than ") + std::to_string(MaxSize) + " bytes");
        Dest->WriteBuffer(out.data(), produced);
      } while (code != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0));
      // Bytes read past the end of the zlib stream are given back.
      if (code == Z_STREAM_END && z.avail_in > 0)
        Source->Seek(-static_cast<Int64>(z.avail_in), soCurrent);
    }
  } catch (...) {
    inflateEnd(&z);
    throw;
  }
  inflateEnd(&z);
}

namespace {

// Bytes inflated per call of inflate() and compressed bytes given per read: the steps of
// ZDecompressStream with its usual ReadSize, which ZDecompressMemory takes as well.
constexpr std::size_t InflateOutputStep = 65536;
constexpr std::size_t InflateInputStep = 4096;

} // namespace

std::uint32_t ZAdler32(std::uint32_t Adler, const void* Data, std::size_t Size)
{
  constexpr std::uint32_t Base = 65521;
  const auto* p = static_cast<const unsigned char*>(Data);
  std::uint64_t a = Adler & 0xffff, b = Adler >> 16;
#if defined(__SSE2__)
  // Blocks of 32-byte rows. Over n rows of bytes x[k][j], the sum b gains n*32*a (the sum so
  // far, once per byte) plus sum of (n*32 - (32k + j)) x[k][j] = 32 * (the row sums before
  // each row, added up) + sum of (32 - j) x[k][j]. Sums of bytes come from psadbw, the weighted
  // sums from pmaddwd; 1024 rows keep every 32-bit lane below overflow.
  const __m128i zero = _mm_setzero_si128();
  const __m128i weights[4] = {_mm_setr_epi16(32, 31, 30, 29, 28, 27, 26, 25), _mm_setr_epi16(24, 23, 22, 21, 20, 19, 18, 17),
                              _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9), _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1)};
  while (Size >= 32) {
    std::size_t rows = Size / 32;
    if (rows > 1024)
      rows = 1024;
    __m128i sums = zero, prefix = zero, weighted = zero;
    for (std::size_t k = 0; k < rows; ++k, p += 32) {
      const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
      prefix = _mm_add_epi32(prefix, sums);
      sums = _mm_add_epi32(sums, _mm_add_epi32(_mm_sad_epu8(x0, zero), _mm_sad_epu8(x1, zero)));
      const __m128i w0 = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(x0, zero), weights[0]),
                                       _mm_madd_epi16(_mm_unpackhi_epi8(x0, zero), weights[1]));
      const __m128i w1 = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(x1, zero), weights[2]),
                                       _mm_madd_epi16(_mm_unpackhi_epi8(x1, zero), weights[3]));
      weighted = _mm_add_epi32(weighted, _mm_add_epi32(w0, w1));
    }
    alignas(16) std::uint32_t s[4], pre[4], w[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(s), sums);
    _mm_store_si128(reinterpret_cast<__m128i*>(pre), prefix);
    _mm_store_si128(reinterpret_cast<__m128i*>(w), weighted);
    const std::uint64_t length = rows * 32;
    b = (b + length * a + 32 * (std::uint64_t(pre[0]) + pre[2]) + w[0] + w[1] + w[2] + w[3]) % Base;
    a = (a + s[0] + s[2]) % Base;
    Size -= length;
  }
#endif
  // What is left (or all of it), a byte at a time; 5552 bytes keep b below 2^32 before the
  // remainder is taken.
  while (Size > 0) {
    std::size_t n = Size < 5552 ? Size : 5552;
    Size -= n;
    while (n-- > 0) {
      a += *p++;
      b += a;
    }
    a %= Base;
    b %= Base;
  }
  return static_cast<std::uint32_t>((b % Base) << 16 | (a % Base));
}

// --- TZInflatedStream ---

TZInflatedStream::~TZInflatedStream()
{
  Release();
}

void TZInflatedStream::Release()
{
  if (FOwned)
    std::free(FMemory);
  FOwned = false;
}

Int64 TZInflatedStream::Write(const void*, Int64)
{
  return 0;
}

void TZInflatedStream::SetSize(Int64)
{
}

void TZInflatedStream::Adopt(void* Memory, Int64 Size)
{
  Release();
  SetPointer(Memory, Size);
  FOwned = true;
  FPosition = 0;
}

void TZInflatedStream::ShowInflated(const void* Memory, Int64 Size)
{
  Release();
  // Never written through: Write and SetSize refuse.
  SetPointer(const_cast<void*>(Memory), Size);
  FPosition = 0;
}

void ZDecompressMemory(const void* Data, std::size_t Size, Int64 MaxSize, TZInflatedStream* Dest)
{
  const auto* input = static_cast<const unsigned char*>(Data);
  // The inflated size is not known beforehand: a first guess from the compressed size (skins
  // shrink by 10 to 50 times), grown by doubling.
  std::size_t capacity = Size < (std::size_t(1) << 20) ? Size * 64 : std::size_t(1) << 26;
  if (MaxSize > 0 && static_cast<std::uint64_t>(MaxSize) < capacity)
    capacity = static_cast<std::size_t>(MaxSize) + InflateOutputStep;
  if (capacity < 2 * InflateOutputStep)
    capacity = 2 * InflateOutputStep;
  std::unique_ptr<unsigned char, decltype(&std::free)> out(static_cast<unsigned char*>(std::malloc(capacity)), &std::free);
  if (!out)
    throw EOutOfMemory(RtlConsts::SMemoryStreamError);

  z_stream z{};
  if (inflateInit(&z) != Z_OK)
    throw EZDecompressionError(String(zError(Z_MEM_ERROR)));
  // The check value is summed here, over the whole output at once, rather than by zlib call
  // by call; zlib still reads the stored value, and the comparison below stands where zlib's
  // would fail the call.
  inflateValidate(&z, 0);
  const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&z, &inflateEnd);
  std::size_t read = 0, written = 0;
  int code = Z_OK;
  // The steps of ZDecompressStream: compressed bytes 4096 at a time, each inflated until it is
  // used up, 64 KB of output per call.
  while (code != Z_STREAM_END) {
    const std::size_t got = std::min(InflateInputStep, Size - read);
    if (got == 0)
      throw EZDecompressionError(String("unexpected end of compressed data"));
    z.next_in = const_cast<unsigned char*>(input + read);
    z.avail_in = static_cast<uInt>(got);
    read += got;
    do {
      if (capacity - written < InflateOutputStep) {
        const std::size_t grown = std::max(capacity * 2, written + InflateOutputStep);
        auto* memory = static_cast<unsigned char*>(std::realloc(out.get(), grown));
        if (!memory)
          throw EOutOfMemory(RtlConsts::SMemoryStreamError);
        out.release();
        out.reset(memory);
        capacity = grown;
      }
      z.next_out = out.get() + written;
      z.avail_out = static_cast<uInt>(InflateOutputStep);
      code = inflate(&z, Z_NO_FLUSH);
      if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR)
        RaiseDecompressionError(code, z);
      const std::size_t produced = InflateOutputStep - z.avail_out;
      if (code == Z_STREAM_END) {
        // The stream's last four bytes hold the Adler-32 of the output, most significant first.
        const unsigned char* stored = input + z.total_in - 4;
        const std::uint32_t expected = std::uint32_t(stored[0]) << 24 | std::uint32_t(stored[1]) << 16 |
                                       std::uint32_t(stored[2]) << 8 | stored[3];
        if (ZAdler32(1, out.get(), written + produced) != expected)
          throw EZDecompressionError(String("incorrect data check"));
      }
      written += produced;
      if (MaxSize > 0 && static_cast<Int64>(written) > MaxSize)
        throw EZDecompressionError(String("inflated data larger than ") + std::to_string(MaxSize) + " bytes");
    } while (code != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0));
  }
  Dest->Adopt(out.release(), static_cast<Int64>(written));
}
