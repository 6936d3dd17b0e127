// A silent sound track where the container needs one (see SilentSoundTrack.h).
#include "tools/adapter/SilentSoundTrack.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "tools/adapter/SourceProbe.h"

namespace qv::tools {

namespace {

// The silence ffmpeg reads: stereo at 48 kHz, which the line's own "-ac" and "-ar" turn into
// the file's.
constexpr const char* Silence = "anullsrc=channel_layout=stereo:sample_rate=48000";

}  // namespace

bool ContainerNeedsSoundTrack(const std::string& Container) { return Container == "psp"; }

TSoundPresence ParseSoundPresence(const std::string& ProbeLines)
{
  TSoundPresence P;
  std::istringstream Lines(ProbeLines);
  for (std::string Line; std::getline(Lines, Line);) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ',')) Line.pop_back();
    if (Line == "audio") {
      P.HasSound = true;
      continue;
    }
    char* End = nullptr;
    const double V = std::strtod(Line.c_str(), &End);
    if (!Line.empty() && End && *End == '\0' && V > 0) P.Seconds = V;
  }
  return P;
}

void AddSilentSoundTrack(TToolPlan& Plan, double Seconds)
{
  for (TToolStep& Step : Plan.Steps)
    for (TToolProcess& P : Step.Processes) {
      if (P.Program != "ffmpeg") continue;
      std::vector<std::string>& A = P.Args;
      // A process that reads the source's pictures alone and writes such a container.
      std::size_t Input = A.size(), Inputs = 0;
      bool Writes = false, Maps = false;
      for (std::size_t I = 0; I + 1 < A.size(); ++I) {
        if (A[I] == "-i" && Inputs++ == 0) Input = I;
        if (A[I] == "-f" && Inputs == 1 && ContainerNeedsSoundTrack(A[I + 1])) Writes = true;
        if (A[I] == "-map") Maps = true;
        if (A[I] == "-i" || A[I] == "-f" || A[I] == "-map") ++I;
      }
      if (!Writes || Inputs != 1) continue;
      std::vector<std::string> Added = {"-f", "lavfi"};
      if (Seconds > 0) {
        char Text[32];
        std::snprintf(Text, sizeof Text, "%.6f", Seconds);
        Added.push_back("-t");
        Added.push_back(Text);
      }
      Added.push_back("-i");
      Added.push_back(Silence);
      A.insert(A.begin() + static_cast<std::ptrdiff_t>(Input + 2), Added.begin(), Added.end());
      // The output's name is the last argument: the options for it go before it.
      std::vector<std::string> Output = {"-shortest"};
      if (Maps) Output.insert(Output.begin(), {"-map", "1:a:0"});
      A.insert(A.end() - 1, Output.begin(), Output.end());
    }
}

void GiveSilentSourceASoundTrack(TToolPlan& Plan, const TExecutorSettings& Settings)
{
  if (Plan.SoundTrackSource.empty() || !ContainerNeedsSoundTrack(Plan.Container)) return;
  std::string Lines;
  if (!ProbeSource(Plan.SoundTrackSource, "stream=codec_type:format=duration", Settings, Lines)) return;
  const TSoundPresence Presence = ParseSoundPresence(Lines);
  if (Presence.HasSound) return;
  AddSilentSoundTrack(Plan, Presence.Seconds);
}

}  // namespace qv::tools
