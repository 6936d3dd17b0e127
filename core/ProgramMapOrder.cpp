#include "core/ProgramMapOrder.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "core/ProbeReport.h"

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

std::vector<long> ProbedSoundIds(const String& ProbeOutput)
{
  std::vector<long> Program, Streams;
  const auto Take = [](std::vector<long>& Into, const String& Value) {
    const long Id = IdValue(Value);
    if (Id >= 0 && std::find(Into.begin(), Into.end(), Id) == Into.end()) Into.push_back(Id);
  };
  // Compact lines: the first program's streams, or the file's.
  for (const TProbedStream& S : ReadProbeReport(ProbeOutput).Streams) {
    if (S.Program > 0 || S.Value("codec_type") != "audio" || S.Keys.find("id") == S.Keys.end()) continue;
    Take(S.Program == 0 ? Program : Streams, S.Value("id"));
  }
  // Flat lines: "programs.program.0.streams.stream.<n>.id=<value>", "streams.stream.<n>.id=<value>".
  std::istringstream Lines(ProbeOutput);
  const String ProgramKey = "programs.program.0.streams.stream.", StreamKey = "streams.stream.";
  for (String Line; std::getline(Lines, Line);) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ')) Line.pop_back();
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
    const auto Dot = Rest.find('.');
    if (Dot == String::npos || Rest.compare(Dot, 4, ".id=") != 0) continue;
    Take(*Into, Rest.substr(Dot + 4));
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
