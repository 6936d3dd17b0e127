#include "core/ProgramMapOrder.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// The id of a "...id=\"0x101\"" line's value (hex or decimal); -1 when it is none.
long IdValue(const String& Value)
{
  String V = Value;
  if (V.size() >= 2 && V.front() == '"' && V.back() == '"') V = V.substr(1, V.size() - 2);
  if (V.empty() || V.size() > 10) return -1;
  const bool Hex = V.rfind("0x", 0) == 0 || V.rfind("0X", 0) == 0;
  const String Digits = Hex ? V.substr(2) : V;
  if (Digits.empty() || Digits.find_first_not_of(Hex ? "0123456789abcdefABCDEF" : "0123456789") != String::npos) return -1;
  return std::strtol(Digits.c_str(), nullptr, Hex ? 16 : 10);
}

// The track a line names: the whole number it begins with (-1 when none).
long LineTrack(const String& Line)
{
  std::size_t I = Line.find_first_not_of(' ');
  if (I == String::npos) return -1;
  const std::size_t End = Line.find_first_not_of("0123456789", I);
  const std::size_t Length = (End == String::npos ? Line.size() : End) - I;
  if (Length == 0 || Length > 9) return -1;
  return std::strtol(Line.substr(I, Length).c_str(), nullptr, 10);
}

}  // namespace

namespace {

// The keys of a compact line's fields after its section names ("program|stream|codec_type=audio|id=0x101").
std::map<String, String> CompactKeys(const String& Line)
{
  std::map<String, String> Keys;
  std::istringstream Fields(Line);
  for (String Field; std::getline(Fields, Field, '|');) {
    const auto Eq = Field.find('=');
    if (Eq != String::npos) Keys.emplace(Field.substr(0, Eq), Field.substr(Eq + 1));
  }
  return Keys;
}

}  // namespace

std::vector<long> ProbedSoundIds(const String& ProbeOutput)
{
  std::vector<long> Program, Streams;
  std::istringstream Lines(ProbeOutput);
  const String ProgramKey = "programs.program.0.streams.stream.", StreamKey = "streams.stream.";
  // Compact lines: where the lines of the first program's streams run (Block 1), of a later
  // program's (Block 2), or of the file's (Block 0).
  int Block = 0, Programs = 0;
  for (String Line; std::getline(Lines, Line);) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ')) Line.pop_back();
    if (Line.empty() || Line.rfind("format|", 0) == 0) {
      Block = 0;
      continue;
    }
    if (Line.rfind("program|", 0) == 0 || Line.rfind("stream|", 0) == 0) {
      if (Line.rfind("program|", 0) == 0) Block = ++Programs == 1 ? 1 : 2;
      const std::map<String, String> Keys = CompactKeys(Line);
      // Only the file's own streams carry their dispositions: such a line ends a program's.
      bool Own = false;
      for (const auto& [Key, Value] : Keys) Own = Own || Key.rfind("disposition:", 0) == 0;
      if (Own) Block = 0;
      const auto Type = Keys.find("codec_type"), IdText = Keys.find("id");
      if (Block == 2 || Type == Keys.end() || Type->second != "audio" || IdText == Keys.end()) continue;
      std::vector<long>& Into = Block == 1 ? Program : Streams;
      const long Id = IdValue(IdText->second);
      if (Id >= 0 && std::find(Into.begin(), Into.end(), Id) == Into.end()) Into.push_back(Id);
      continue;
    }
    std::vector<long>* Into = nullptr;
    String Rest;
    if (Line.rfind(ProgramKey, 0) == 0) {
      Into = &Program;
      Rest = Line.substr(ProgramKey.size());
    } else if (Line.rfind(StreamKey, 0) == 0) {
      Into = &Streams;
      Rest = Line.substr(StreamKey.size());
    } else {
      continue;
    }
    // "<n>.id=<value>"
    const auto Dot = Rest.find('.');
    if (Dot == String::npos || Rest.compare(Dot, 4, ".id=") != 0) continue;
    const long Id = IdValue(Rest.substr(Dot + 4));
    if (Id >= 0 && std::find(Into->begin(), Into->end(), Id) == Into->end()) Into->push_back(Id);
  }
  return Program.empty() ? Streams : Program;
}

std::vector<String> InProgramMapOrder(const std::vector<String>& Lines, const std::vector<long>& Ids)
{
  std::vector<std::pair<std::size_t, String>> Ranked;
  for (const String& Line : Lines) {
    const long Track = LineTrack(Line);
    const auto At = std::find(Ids.begin(), Ids.end(), Track);
    if (Track >= 0 && At == Ids.end()) return Lines;  // a track the program map does not name
    Ranked.emplace_back(At == Ids.end() ? Ids.size() : static_cast<std::size_t>(At - Ids.begin()), Line);
  }
  std::stable_sort(Ranked.begin(), Ranked.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  std::vector<String> Out;
  for (auto& R : Ranked) Out.push_back(std::move(R.second));
  return Out;
}
