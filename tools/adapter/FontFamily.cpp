// A font file's family name (see FontFamily.h).
#include "tools/adapter/FontFamily.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace qv::tools {

namespace {

// A font file's tables span a few hundred kilobytes; a name table lies well within the first
// megabytes of even a large one.
constexpr std::size_t MostRead = 32u << 20;

struct TBytes {
  std::vector<unsigned char> Data;
  bool Has(std::size_t At, std::size_t Count) const { return At <= Data.size() && Count <= Data.size() - At; }
  unsigned U16(std::size_t At) const { return Has(At, 2) ? (unsigned{Data[At]} << 8u) | unsigned{Data[At + 1]} : 0u; }
  std::uint32_t U32(std::size_t At) const { return Has(At, 4) ? (std::uint32_t{U16(At)} << 16) | U16(At + 2) : 0; }
};

// UTF-16 big-endian code units as UTF-8 (a pair of surrogates as one character).
std::string Utf8OfUtf16(const TBytes& B, std::size_t At, std::size_t Length)
{
  std::string Text;
  for (std::size_t I = 0; I + 1 < Length; I += 2) {
    std::uint32_t C = B.U16(At + I);
    if (C >= 0xD800 && C < 0xDC00 && I + 3 < Length) {
      const std::uint32_t Low = B.U16(At + I + 2);
      if (Low >= 0xDC00 && Low < 0xE000) {
        C = 0x10000 + ((C - 0xD800) << 10) + (Low - 0xDC00);
        I += 2;
      }
    }
    if (C < 0x80) {
      Text += static_cast<char>(C);
    } else if (C < 0x800) {
      Text += static_cast<char>(0xC0 | (C >> 6));
      Text += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
      Text += static_cast<char>(0xE0 | (C >> 12));
      Text += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
      Text += static_cast<char>(0x80 | (C & 0x3F));
    } else {
      Text += static_cast<char>(0xF0 | (C >> 18));
      Text += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
      Text += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
      Text += static_cast<char>(0x80 | (C & 0x3F));
    }
  }
  return Text;
}

}  // namespace

std::string FontFamilyName(const std::string& File)
{
  std::ifstream In(File, std::ios::binary);
  if (!In) return std::string();
  TBytes B;
  char Chunk[65536];
  while (B.Data.size() < MostRead && In.read(Chunk, sizeof Chunk).gcount() > 0)
    B.Data.insert(B.Data.end(), Chunk, Chunk + In.gcount());
  // A collection's header points at its fonts; the first one stands for it.
  std::size_t Font = 0;
  if (B.U32(0) == 0x74746366 /* "ttcf" */) Font = B.U32(12);
  const std::uint32_t Version = B.U32(Font);
  if (Version != 0x00010000 && Version != 0x4F54544F /* "OTTO" */ && Version != 0x74727565 /* "true" */)
    return std::string();
  const unsigned Tables = B.U16(Font + 4);
  std::size_t Names = 0;
  for (unsigned T = 0; T < Tables; ++T) {
    const std::size_t Record = Font + 12 + 16 * static_cast<std::size_t>(T);
    if (!B.Has(Record, 16)) return std::string();
    if (B.U32(Record) == 0x6E616D65 /* "name" */) Names = B.U32(Record + 8);
  }
  if (Names == 0 || !B.Has(Names, 6)) return std::string();
  const unsigned Count = B.U16(Names + 2);
  const std::size_t Strings = Names + B.U16(Names + 4);
  // The family (name 1): Windows' Unicode name in US English first, any Windows name next, the
  // Macintosh's Roman name last.
  std::string Best;
  int BestRank = 0;
  for (unsigned N = 0; N < Count; ++N) {
    const std::size_t Record = Names + 6 + 12 * static_cast<std::size_t>(N);
    if (!B.Has(Record, 12)) break;
    const unsigned Platform = B.U16(Record), Encoding = B.U16(Record + 2), Language = B.U16(Record + 4);
    if (B.U16(Record + 6) != 1) continue;
    const std::size_t Length = B.U16(Record + 8), At = Strings + B.U16(Record + 10);
    if (!B.Has(At, Length) || Length == 0) continue;
    int Rank = 0;
    std::string Text;
    if (Platform == 3 && (Encoding == 1 || Encoding == 10)) {
      Rank = Language == 0x409 ? 3 : 2;
      Text = Utf8OfUtf16(B, At, Length);
    } else if (Platform == 1 && Encoding == 0) {
      Rank = 1;
      for (std::size_t I = 0; I < Length; ++I)
        if (B.Data[At + I] < 0x80) Text += static_cast<char>(B.Data[At + I]);
    }
    if (Rank > BestRank && !Text.empty()) {
      Best = Text;
      BestRank = Rank;
    }
  }
  return Best;
}

}  // namespace qv::tools
