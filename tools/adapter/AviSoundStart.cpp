// Writing an AVI sound stream's start (see AviSoundStart.h).
#include "tools/adapter/AviSoundStart.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/adapter/SourceProbe.h"

namespace qv::tools {

namespace {

std::uint32_t Le32(const unsigned char* P) { return P[0] | (P[1] << 8) | (P[2] << 16) | (static_cast<std::uint32_t>(P[3]) << 24); }

// The header list of an AVI is small: what lies beyond this is not read.
constexpr std::uint64_t HeaderLimit = 1 << 20;

}  // namespace

bool SetAviSoundStart(const std::string& File, double Seconds, std::string* Why)
{
  auto Fail = [&](const std::string& Text) {
    if (Why) *Why = "\"" + File + "\": " + Text;
    return false;
  };
  std::fstream F(File, std::ios::in | std::ios::out | std::ios::binary);
  if (!F) return Fail(std::strerror(errno));
  unsigned char Head[12];
  if (!F.read(reinterpret_cast<char*>(Head), 12) || std::memcmp(Head, "RIFF", 4) != 0 || std::memcmp(Head + 8, "AVI ", 4) != 0)
    return Fail("no AVI file");
  // The chunks of "hdrl" and of its "strl" lists, in file order, without recursion: a list's
  // chunks are walked in place of the list.
  std::uint64_t At = 12, End = 8 + static_cast<std::uint64_t>(Le32(Head + 4));
  bool InHeader = false;
  while (At + 8 <= End && At < HeaderLimit) {
    unsigned char C[12];
    F.seekg(static_cast<std::streamoff>(At));
    if (!F.read(reinterpret_cast<char*>(C), 8)) break;
    const std::uint64_t Size = Le32(C + 4);
    if (std::memcmp(C, "LIST", 4) == 0 && Size >= 4) {
      if (!F.read(reinterpret_cast<char*>(C + 8), 4)) break;
      const bool Header = std::memcmp(C + 8, "hdrl", 4) == 0, Stream = std::memcmp(C + 8, "strl", 4) == 0;
      if (Header || (InHeader && Stream)) {
        if (Header) {
          InHeader = true;
          End = std::min(End, At + 8 + Size);
        }
        At += 12;
        continue;
      }
      if (!InHeader) {
        At += 8 + Size + (Size & 1);
        continue;
      }
    } else if (InHeader && std::memcmp(C, "strh", 4) == 0 && Size >= 36) {
      unsigned char H[36];
      if (!F.read(reinterpret_cast<char*>(H), 36)) break;
      if (std::memcmp(H, "auds", 4) == 0) {
        const std::uint32_t Scale = Le32(H + 20), Rate = Le32(H + 24);
        if (Scale == 0 || Rate == 0) return Fail("the sound's header gives no rate");
        const double Units = std::round((Seconds > 0 ? Seconds : 0) * Rate / Scale);
        const std::uint32_t Start = Units < 4294967295.0 ? static_cast<std::uint32_t>(Units) : 0;
        const unsigned char Bytes[4] = {static_cast<unsigned char>(Start), static_cast<unsigned char>(Start >> 8),
                                        static_cast<unsigned char>(Start >> 16), static_cast<unsigned char>(Start >> 24)};
        F.seekp(static_cast<std::streamoff>(At + 8 + 28));
        if (!F.write(reinterpret_cast<const char*>(Bytes), 4) || !F.flush()) return Fail(std::strerror(errno));
        return true;
      }
    }
    At += 8 + Size + (Size & 1);
  }
  return Fail("no sound stream header");
}

}  // namespace qv::tools

namespace qv::tools {

double FirstPictureShown(const std::string& File, const TExecutorSettings& Settings)
{
  std::string Lines;
  if (!ProbeSource(File, "frame=best_effort_timestamp_time", Settings, Lines,
                   {"-select_streams", "v:0", "-read_intervals", "%+#8"}))
    return 0;
  // The first picture out of the decoder that has a time (one read with too few of the pictures
  // after it has none).
  std::istringstream In(Lines);
  for (std::string Line; std::getline(In, Line);) {
    char* End = nullptr;
    const double T = std::strtod(Line.c_str(), &End);
    if (End == Line.c_str()) continue;
    return T > 0 && T < 1 ? T : 0;
  }
  return 0;
}

}  // namespace qv::tools
