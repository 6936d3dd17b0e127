// Keeping a mencoder trim's end inside its source (see TrimEnd.h).
#include "tools/adapter/TrimEnd.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "tools/adapter/SourceProbe.h"
#include "tools/adapter/ToolPlanParts.h"

namespace qv::tools {

// Each colon multiplies the total so far by 60, so "1:02.5" gives 1 * 60 + 2.5 = 62.5. A part must
// be digits with at most one dot and not a lone dot. Empty parts ("5:", "1::2") and a fourth part
// give -1.
double TrimSeconds(const std::string& Text)
{
  if (Text.empty()) return -1;
  double Total = 0;
  std::size_t Start = 0;
  int Parts = 0;
  for (;;) {
    const std::size_t Colon = Text.find(':', Start);
    const std::string Part = Text.substr(Start, Colon == std::string::npos ? std::string::npos : Colon - Start);
    if (Part.empty() || Part.find_first_not_of("0123456789.") != std::string::npos ||
        Part.find('.') != Part.rfind('.') || Part == ".")
      return -1;
    Total = Total * 60 + std::strtod(Part.c_str(), nullptr);
    if (++Parts > 3) return -1;
    if (Colon == std::string::npos) break;
    if (Part.find('.') != std::string::npos) return -1;  // only the seconds have a fraction
    Start = Colon + 1;
  }
  return Total;
}

// Takes ffprobe's durations of the container and each stream, one per line, each with any trailing
// carriage returns or commas stripped. Only positive parsed values count, and the smallest wins:
// 120.0 and 119.8 give 119.8. The result is -1 when the probe fails or no line parses.
double SourceSeconds(const std::string& File, const TExecutorSettings& Settings)
{
  std::string Text;
  if (!ProbeSource(File, "format=duration:stream=duration", Settings, Text)) return -1;
  double Shortest = -1;
  std::istringstream Lines(Text);
  for (std::string Line; std::getline(Lines, Line);) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ',')) Line.pop_back();
    const double V = TrimSeconds(Line);
    if (V > 0 && (Shortest < 0 || V < Shortest)) Shortest = V;
  }
  return Shortest;
}

bool IsDvdTitle(const std::string& Word)
{
  for (const std::string Scheme : {"dvd://", "dvdnav://"})
    if (Word.size() >= Scheme.size() && EndsWithNoCase(Word.substr(0, Scheme.size()), Scheme)) return true;
  return false;
}

// All lines are kept, so a title line may come before the current-title line. The last
// current-title line wins, and it must be all digits. The first title line under that number is
// returned.
std::string DvdTitleValue(const std::string& IdentifyLines, const std::string& Key)
{
  std::string Current;
  std::istringstream Lines(IdentifyLines);
  std::vector<std::string> All;
  for (std::string Line; std::getline(Lines, Line);) {
    while (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Line.rfind("ID_DVD_CURRENT_TITLE=", 0) == 0) Current = Line.substr(21);
    All.push_back(Line);
  }
  if (Current.empty() || Current.find_first_not_of("0123456789") != std::string::npos) return std::string();
  const std::string Name = "ID_DVD_TITLE_" + Current + "_" + Key + "=";
  for (const std::string& Line : All)
    if (Line.rfind(Name, 0) == 0) return Line.substr(Name.size());
  return std::string();
}

// A length that does not parse or is 0 gives -1.
double DvdTitleSeconds(const std::string& IdentifyLines)
{
  const std::string Length = DvdTitleValue(IdentifyLines, "LENGTH");
  if (Length.empty()) return -1;
  const double V = TrimSeconds(Length);
  return V > 0 ? V : -1;
}

// A DVD title is identified on the disc named by the last "-dvd-device" of the first process, so
// the plan must start with mencoder; otherwise -1.
double TrimSourceSeconds(const TToolPlan& Plan, const TExecutorSettings& Settings)
{
  if (!IsDvdTitle(Plan.TrimSource)) return SourceSeconds(Plan.TrimSource, Settings);
  if (Plan.Steps.empty() || Plan.Steps[0].Processes.empty() || Plan.Steps[0].Processes[0].Program != "mencoder")
    return -1;
  const TOptionList L = MencoderOptions(Plan.Steps[0].Processes[0].Args);
  std::string Lines;
  if (!IdentifyDvdTitle(L.LastValue("-dvd-device"), Plan.TrimSource, Settings, Lines)) return -1;
  return DvdTitleSeconds(Lines);
}

// With SourceLength 100, End is 99.8. A trim from 90 for 20 ends at 110, past End, so its -endpos
// becomes "9.800" and TrimLength 9.8. A trim ending by 99.8 or starting at or after it is left
// alone.
void KeepTrimInsideSource(TToolPlan& Plan, double SourceLength)
{
  if (Plan.TrimSource.empty() || SourceLength <= 0 || Plan.Steps.empty() || Plan.Steps[0].Processes.empty()) return;
  TToolProcess& Mencoder = Plan.Steps[0].Processes[0];
  if (Mencoder.Program != "mencoder") return;
  const double End = SourceLength - TrimEndMargin;
  if (Plan.TrimStart + Plan.TrimLength <= End || Plan.TrimStart >= End) return;
  // mencoder takes the last -endpos it is given.
  for (std::size_t I = Mencoder.Args.size(); I >= 2; --I)
    if (Mencoder.Args[I - 2] == "-endpos") {
      // Only the last -endpos is rewritten. With none found, the arguments and TrimLength stay
      // unchanged.
      char Buffer[32];
      std::snprintf(Buffer, sizeof Buffer, "%.3f", End - Plan.TrimStart);
      Mencoder.Args[I - 1] = Buffer;
      Plan.TrimLength = End - Plan.TrimStart;
      return;
    }
}

}  // namespace qv::tools
