// Where a copied sound is taken from the source (see CopiedSound.h); the plan's rewrite is with
// the rest of mencoder's translation (MencoderPlan.cpp).
#include "tools/adapter/CopiedSound.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "tools/adapter/SourceProbe.h"
#include "tools/adapter/ToolPlanParts.h"
#include "tools/adapter/TrimEnd.h"

namespace qv::tools {

namespace {

// A time of ffprobe's ("12.345000"); NAN for "N/A" or nothing.
double ProbeTime(const std::string& Text)
{
  if (Text.empty() || Text == "N/A") return NAN;
  char* End = nullptr;
  const double V = std::strtod(Text.c_str(), &End);
  return End && *End == '\0' ? V : NAN;
}

// How far a key picture's time may lie before the start mencoder is given and still be taken
// (its times are in microseconds, ffprobe's printed to the microsecond).
constexpr double TimeSlack = 0.0005;

}  // namespace

double FirstKeyPictureFrom(const std::string& Packets, double FormatStart, double Start)
{
  const double Base = std::isnan(FormatStart) ? 0 : FormatStart;
  std::istringstream Lines(Packets);
  for (std::string Line; std::getline(Lines, Line);) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ',')) Line.pop_back();
    std::vector<std::string> Fields;
    std::istringstream F(Line);
    for (std::string Field; std::getline(F, Field, ',');) Fields.push_back(Field);
    if (Fields.size() < 3 || Fields[2].empty() || Fields[2][0] != 'K') continue;
    double T = ProbeTime(Fields[0]);
    if (std::isnan(T)) T = ProbeTime(Fields[1]);
    if (std::isnan(T)) continue;
    if (T - Base >= Start - TimeSlack) return T - Base;
  }
  return Start;
}

void CopySoundFromSource(TToolPlan& Plan, const std::string& Temp, const TExecutorSettings& Settings)
{
  if (Plan.CopiedSoundSource.empty() || Plan.Steps.empty() || Plan.Steps[0].Processes.empty()) return;
  const TOptionList L = MencoderOptions(Plan.Steps[0].Processes[0].Args);
  if (L.LastValue("-demuxer") != "lavf") return;
  const double Start = L.Has("-ss") ? TrimSeconds(L.LastValue("-ss")) : 0;
  if (Start < 0) return;
  double SoundStart = 0;
  if (Start > 0) {
    std::string Format, Packets;
    if (!ProbeSource(Plan.CopiedSoundSource, "format=start_time", Settings, Format)) return;
    const double FormatStart = ProbeTime(Format.substr(0, Format.find_first_of("\r\n,")));
    // The video packets from the key picture before the start on, for half a minute (the
    // interval's times are the stream's own, from the source's start time).
    char From[64];
    std::snprintf(From, sizeof From, "%.6f%%+30", Start + (std::isnan(FormatStart) ? 0 : FormatStart));
    if (!ProbeSource(Plan.CopiedSoundSource, "packet=pts_time,dts_time,flags", Settings, Packets,
                     {"-select_streams", "v:0", "-read_intervals", From}))
      return;
    SoundStart = FirstKeyPictureFrom(Packets, FormatStart, Start);
  }
  TakeCopiedSoundFromSource(Plan, Temp, SoundStart);
}

}  // namespace qv::tools
