// The disc image reader (what a disc image holds: a DVD-Video structure in its ISO 9660 or UDF
// file system). The input is the image's sectors, repeated: image sector N is the input's sector
// N modulo their count, so that every sector an image names exists and a small input reaches the
// directories. Inputs of odd length get valid descriptor tag checksums at every sector's start,
// so that mutated UDF descriptors get past the checksum and reach the readers behind it. The
// reader must end after a bounded number of reads.
// Seeds: fuzz/seeds/disc_image (an ISO 9660 image, a UDF image and one with both, each of a
// DVD's VIDEO_TS folder).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/DiscImageFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  constexpr std::size_t S = DiscImageSectorSize;
  const std::size_t Sectors = Size / S;
  std::string Image(reinterpret_cast<const char*>(Data), Sectors * S);
  if (Size & 1)
    for (std::size_t At = 0; At < Image.size(); At += S) {
      unsigned Sum = 0;
      for (int I = 0; I < 16; ++I)
        if (I != 4) Sum += static_cast<unsigned char>(Image[At + I]);
      Image[At + 4] = static_cast<char>(Sum & 0xFF);
    }
  int Reads = 0;
  ReadDiscImageContent([&](std::uint64_t N, unsigned char* Buffer) {
    ++Reads;
    if (Sectors == 0) return false;
    std::memcpy(Buffer, Image.data() + (N % Sectors) * S, S);
    return true;
  });
  if (Reads > 2 * 1024 + 2) std::abort();
  return 0;
}
