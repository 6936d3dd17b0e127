// Counting an AVI's dropped pictures (see AviEmptyChunks.h).
#include "tools/adapter/AviEmptyChunks.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace qv::tools {

namespace {

std::uint32_t Le32(const unsigned char* P) { return P[0] | (P[1] << 8) | (P[2] << 16) | (static_cast<std::uint32_t>(P[3]) << 24); }

// Matches two digits then "dc" or "db", as in "00dc" or "01db"; a sound chunk's "wb" fails.
bool IsVideoChunkId(const unsigned char* Id)
{
  auto Digit = [](unsigned char C) { return C >= '0' && C <= '9'; };
  return Digit(Id[0]) && Digit(Id[1]) && Id[2] == 'd' && (Id[3] == 'c' || Id[3] == 'b');
}

}  // namespace

long CountAviEmptyVideoChunks(const std::string& File)
{
  std::ifstream In(File, std::ios::binary);
  unsigned char Header[12];
  if (!In || !In.read(reinterpret_cast<char*>(Header), 12) || std::string(reinterpret_cast<char*>(Header), 4) != "RIFF" ||
      std::string(reinterpret_cast<char*>(Header) + 8, 4) != "AVI ")
    return -1;
  // The RIFF size counts from after its 8-byte header, so a size of 100 ends the file's chunks at
  // byte 108.
  const std::uint64_t RiffEnd = 8 + static_cast<std::uint64_t>(Le32(Header + 4));
  std::uint64_t At = 12;
  while (At + 8 <= RiffEnd) {
    In.seekg(static_cast<std::streamoff>(At));
    if (!In.read(reinterpret_cast<char*>(Header), 8)) return -1;
    const std::uint64_t Size = Le32(Header + 4);
    if (std::string(reinterpret_cast<char*>(Header), 4) != "idx1") {
      // Chunks are padded to even length: a 13-byte chunk advances 8 + 13 + 1 = 22 bytes.
      At += 8 + Size + (Size & 1);
      continue;
    }
    // Entries of 16 bytes: chunk id, flags, offset, size; a block of them at a time.
    std::vector<unsigned char> Block(16 * 4096);
    long Empty = 0;
    // A trailing partial entry is dropped: a size of 40 reads 32 bytes, two entries.
    for (std::uint64_t Left = Size - Size % 16; Left > 0;) {
      const std::size_t Want = static_cast<std::size_t>(Left < Block.size() ? Left : Block.size());
      In.read(reinterpret_cast<char*>(Block.data()), static_cast<std::streamsize>(Want));
      const std::size_t Got = static_cast<std::size_t>(In.gcount());
      for (std::size_t E = 0; E + 16 <= Got; E += 16)
        if (IsVideoChunkId(Block.data() + E) && Le32(Block.data() + E + 12) == 0) ++Empty;
      // A short read means the file ends before the index does; the entries read so far are
      // counted.
      if (Got < Want) break;
      Left -= Want;
    }
    return Empty;
  }
  // Reached when no idx1 chunk lies within the RIFF size.
  return -1;
}

}  // namespace qv::tools
