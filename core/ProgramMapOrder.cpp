#include "core/ProgramMapOrder.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "core/ProbeReport.h"

namespace {

// A flat line's value without its quotes.
String Unquoted(const String& Value)
{
  return Value.size() >= 2 && Value.front() == '"' && Value.back() == '"' ? Value.substr(1, Value.size() - 2) : Value;
}

// The id of a "...id=\"0x101\"" line's value (hex or decimal); -1 when it is none.
long IdValue(const String& Value)
{
  const String V = Unquoted(Value);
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
  // The streams' ids and kinds, each program's and the file's own (Programs[-1]), by the place
  // of the stream in its list; a stream named with no kind is taken for a sound (the flat run
  // that lists the sound streams alone names none).
  struct TListed {
    String Number;  // the stream's number in its list (flat lines) or its line's place (compact)
    String Kind, Id;
    bool KindTold = false;
    bool Sound() const { return !KindTold || Kind == "audio"; }
  };
  std::map<long, std::vector<TListed>> Programs;
  const auto Listed = [&Programs](long Program, const String& Number) -> TListed& {
    std::vector<TListed>& Streams = Programs[Program];
    for (TListed& S : Streams)
      if (S.Number == Number) return S;
    Streams.push_back({Number, String(), String(), false});
    return Streams.back();
  };
  // Compact lines: the program of each stream as ProbeReport.h tells it.
  std::size_t Place = 0;
  for (const TProbedStream& S : ReadProbeReport(ProbeOutput).Streams) {
    TListed& L = Listed(S.Program, "line " + std::to_string(Place++));
    L.Kind = S.Value("codec_type");
    L.KindTold = true;
    L.Id = S.Value("id");
  }
  // Flat lines: "programs.program.<p>.streams.stream.<n>.<key>=<value>", "streams.stream.<n>.<key>=<value>".
  std::istringstream Lines(ProbeOutput);
  const String ProgramKey = "programs.program.", StreamKey = "streams.stream.";
  for (String Line; std::getline(Lines, Line);) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ')) Line.pop_back();
    long Program = -1;
    String Rest;
    if (Line.rfind(ProgramKey, 0) == 0) {
      Rest = Line.substr(ProgramKey.size());
      const auto Dot = Rest.find('.');
      if (Dot == 0 || Dot == String::npos || Dot > 6 || Rest.find_first_not_of("0123456789") != Dot ||
          Rest.compare(Dot, 1 + StreamKey.size(), "." + StreamKey) != 0)
        continue;
      Program = std::strtol(Rest.substr(0, Dot).c_str(), nullptr, 10);
      Rest = Rest.substr(Dot + 1 + StreamKey.size());
    } else if (Line.rfind(StreamKey, 0) == 0) {
      Rest = Line.substr(StreamKey.size());
    } else {
      continue;
    }
    const auto Dot = Rest.find('.'), Eq = Rest.find('=');
    if (Dot == 0 || Dot == String::npos || Eq == String::npos || Eq < Dot) continue;
    const String Key = Rest.substr(Dot + 1, Eq - Dot - 1), Value = Rest.substr(Eq + 1);
    if (Key == "id") {
      Listed(Program, Rest.substr(0, Dot)).Id = Value;
    } else if (Key == "codec_type") {
      TListed& L = Listed(Program, Rest.substr(0, Dot));
      L.Kind = Unquoted(Value);
      L.KindTold = true;
    }
  }
  // The program that holds the pictures, the first such; the first program where none does; the
  // file's own list without programs.
  const auto Pictures = [](const std::vector<TListed>& Streams) {
    return std::any_of(Streams.begin(), Streams.end(), [](const TListed& S) { return S.Kind == "video"; });
  };
  const std::vector<TListed>* Chosen = nullptr;
  for (const auto& [Program, Streams] : Programs) {
    if (Program < 0) continue;
    if (!Chosen) Chosen = &Streams;
    if (Pictures(Streams)) {
      Chosen = &Streams;
      break;
    }
  }
  std::vector<long> Ids;
  const auto Take = [&Ids](const std::vector<TListed>& Streams) {
    for (const TListed& S : Streams) {
      if (!S.Sound()) continue;
      const long Id = IdValue(S.Id);
      if (Id >= 0 && std::find(Ids.begin(), Ids.end(), Id) == Ids.end()) Ids.push_back(Id);
    }
  };
  if (Chosen) Take(*Chosen);
  // Then the file's other sound streams (another program's, a radio's), which the player names
  // as well: in the file's list's order, or their programs'.
  if (Programs.count(-1)) Take(Programs[-1]);
  for (const auto& [Program, Streams] : Programs)
    if (Program >= 0) Take(Streams);
  return Ids;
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
