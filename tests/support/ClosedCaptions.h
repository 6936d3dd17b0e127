// EIA-608 closed captions written into an MPEG-2 video elementary stream's pictures, as ATSC
// broadcasts carry them (user data "GA94" before each picture's first slice) or as DVDs do (user
// data "CC", the form mplayer's "-subcc" shows), for tests whose sources show a caption at a
// known time.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qvtest {

enum class TCaptionCarriage { Atsc, Dvd };

// Es with a pop-on caption "CAPTION HERE" in the picture's last row, shown from picture From to
// picture To (blank pairs in every other picture). Es must have no B-pictures: pictures are
// counted in the order the stream holds them.
inline std::string WithCaptions(const std::string& Es, int From, int To, TCaptionCarriage Carriage = TCaptionCarriage::Atsc)
{
  const auto Parity = [](int B) { return static_cast<char>(__builtin_popcount(static_cast<unsigned>(B)) % 2 ? B : B | 0x80); };
  // Resume caption loading, the last row, the text, then End of caption at From; Erase displayed
  // memory at To.
  std::map<int, std::pair<int, int>> Pairs;
  const std::vector<std::pair<int, int>> Load = {{0x14, 0x20}, {0x14, 0x70}, {'C', 'A'}, {'P', 'T'}, {'I', 'O'},
                                                 {'N', ' '},   {'H', 'E'},   {'R', 'E'}};
  for (std::size_t I = 0; I < Load.size(); ++I) Pairs[From - 1 - static_cast<int>(Load.size() - I)] = Load[I];
  Pairs[From] = {0x14, 0x2F};
  Pairs[To] = {0x14, 0x2C};
  std::string Out;
  int Picture = -1;
  bool Waiting = false;
  for (std::size_t I = 0; I < Es.size(); ++I) {
    if (I + 3 < Es.size() && Es[I] == 0 && Es[I + 1] == 0 && Es[I + 2] == 1) {
      const int Code = static_cast<unsigned char>(Es[I + 3]);
      if (Code == 0) {
        ++Picture;
        Waiting = true;
      } else if (Code >= 1 && Code <= 0xAF && Waiting) {
        // Before the picture's first slice: user data "GA94", cc_data of one pair for field one;
        // or "CC", one pattern of field one's pair followed by field two's (blank).
        const auto It = Pairs.find(Picture);
        const std::pair<int, int> Pair = It == Pairs.end() ? std::pair<int, int>{0, 0} : It->second;
        if (Carriage == TCaptionCarriage::Atsc)
          Out += std::string("\0\0\1\xB2GA94\x03\x41\xFF\xFC", 12) + Parity(Pair.first) + Parity(Pair.second) + '\xFF';
        else
          Out += std::string("\0\0\1\xB2" "CC\x01\xF8\x82\xFF", 10) + Parity(Pair.first) + Parity(Pair.second) + "\xFE\x80\x80";
        Waiting = false;
      }
    }
    Out += Es[I];
  }
  return Out;
}

}  // namespace qvtest
