#include "tools/adapter/PictureFraming.h"

#include <vector>

#include "tools/adapter/OptionList.h"

namespace qv::tools {

namespace {

// Whole numbers of a filter's values (its text after "="), each at least Min; false for anything
// else.
bool Numbers(const std::string& Values, std::size_t Least, std::size_t Most, long Min, std::vector<long>& Out)
{
  TSubOptions V(Values);
  if (V.Items.size() < Least || V.Items.size() > Most) return false;
  for (const std::string& Item : V.Items) {
    const long N = WholeNumber(Item, -1000000);
    if (N < Min) return false;
    Out.push_back(N);
  }
  return true;
}

// ffmpeg's filter for one of mencoder's, "" when it has none in the same meaning.
std::string ReaderFilterOf(const std::string& Filter)
{
  const std::size_t Eq = Filter.find('=');
  const std::string Name = Filter.substr(0, Eq), Values = Eq == std::string::npos ? std::string() : Filter.substr(Eq + 1);
  std::vector<long> N;
  if (Name == "flip" && Eq == std::string::npos) return "vflip";
  if (Name == "mirror" && Eq == std::string::npos) return "hflip";
  if (Name == "rotate" && Numbers(Values, 1, 1, 0, N) && N[0] <= 3) {
    // mencoder: 0 turns counter-clockwise and flips, 1 clockwise, 2 counter-clockwise, 3
    // clockwise and flips; ffmpeg's transpose numbers them the same way.
    static const char* const Directions[] = {"cclock_flip", "clock", "cclock", "clock_flip"};
    return std::string("transpose=") + Directions[N[0]];
  }
  // A crop with its place given, or centred (mencoder's default, as ffmpeg's).
  if (Name == "crop" && (Numbers(Values, 2, 2, 1, N) || (N.clear(), Numbers(Values, 4, 4, 0, N))) && N[0] > 0 && N[1] > 0) {
    std::string F = "crop=" + std::to_string(N[0]) + ":" + std::to_string(N[1]);
    if (N.size() == 4) F += ":" + std::to_string(N[2]) + ":" + std::to_string(N[3]);
    return F;
  }
  // A size given in pixels (mencoder's 0, -1 ... keep or work out a side, which stays its own).
  if (Name == "scale" && Numbers(Values, 2, 2, 1, N)) return "scale=" + std::to_string(N[0]) + ":" + std::to_string(N[1]);
  return std::string();
}

}  // namespace

TFramingSplit SplitFramingFilters(const std::string& Chain)
{
  TFramingSplit Split;
  TSubOptions Filters(Chain, ',');
  std::vector<std::string> Stays;
  bool Moving = true;
  for (const std::string& F : Filters.Items) {
    if (F == "harddup") {
      Stays.push_back(F);
      continue;
    }
    const std::string Reader = Moving ? ReaderFilterOf(F) : std::string();
    if (Reader.empty()) {
      Moving = false;
      Stays.push_back(F);
      continue;
    }
    Split.ReaderFilters += (Split.ReaderFilters.empty() ? "" : ",") + Reader;
  }
  for (const std::string& F : Stays) Split.MencoderChain += (Split.MencoderChain.empty() ? "" : ",") + F;
  return Split;
}

}  // namespace qv::tools
