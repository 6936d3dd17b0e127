// Where a copied sound is taken from the source (see CopiedSound.h); the plan's rewrite is with
// the rest of mencoder's translation (MencoderPlan.cpp).
#include "tools/adapter/CopiedSound.h"

#include <algorithm>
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
  // A source ffmpeg reads for mencoder has its sound joined from the cut's own start, where
  // ffmpeg starts the pictures (SourceReading.h): the key pictures are of no matter then.
  if (Start > 0 && !Plan.ReadsThroughTimer) {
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

TCopyContainer CopyContainerOf(const std::vector<std::string>& Args)
{
  const TOptionList L = MencoderOptions(Args);
  const std::string Of = L.LastValue("-of");
  if (Of == "mpeg") return TCopyContainer::MpegStream;
  if (Of.empty() || Of == "avi") return TCopyContainer::Avi;
  return TCopyContainer::Other;
}

bool ContainerHoldsSound(TCopyContainer Container, const std::string& Codec)
{
  static const std::vector<std::string> Mpeg = {"mp1", "mp2", "mp3", "ac3", "dts", "pcm_dvd", "pcm_s16be"};
  // ADPCM copied into an AVI by ffmpeg's writer gets a header that times it short (7 s of 10):
  // it is encoded instead.
  static const std::vector<std::string> Avi = {"mp1",       "mp2",    "mp3",      "ac3",       "dts",   "pcm_s16le",
                                               "pcm_u8",    "pcm_s24le", "pcm_alaw", "pcm_mulaw", "wmav1", "wmav2"};
  const std::vector<std::string>& Fits = Container == TCopyContainer::MpegStream ? Mpeg : Avi;
  return Container != TCopyContainer::Other && std::find(Fits.begin(), Fits.end(), Codec) != Fits.end();
}

std::vector<std::string> CopiedSoundCodecs(const std::string& ProbeLines, const std::vector<std::string>& Args)
{
  std::vector<std::string> Codecs;
  std::vector<long> Ids;
  std::istringstream Lines(ProbeLines);
  for (std::string Line; std::getline(Lines, Line);) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ',')) Line.pop_back();
    if (Line.empty()) continue;
    const std::size_t Comma = Line.find(',');
    Codecs.push_back(Line.substr(0, Comma));
    const std::string Id = Comma == std::string::npos ? "" : Line.substr(Comma + 1);
    char* End = nullptr;
    const long V = std::strtol(Id.c_str(), &End, 0);
    Ids.push_back(!Id.empty() && End && *End == '\0' ? V : -1);
  }
  if (Codecs.empty()) return Codecs;
  const TOptionList L = MencoderOptions(Args);
  if (!L.Has("-aid")) return {Codecs.front()};
  const long Aid = WholeNumber(L.LastValue("-aid"), -1);
  for (std::size_t I = 0; I < Ids.size(); ++I)
    if (Aid >= 0 && Ids[I] == Aid) return {Codecs[I]};
  if (Aid >= 0 && static_cast<std::size_t>(Aid) < Codecs.size()) return {Codecs[static_cast<std::size_t>(Aid)]};
  return Codecs;
}

std::string SoundTheContainerCannotHold(const TToolPlan& Plan, const std::vector<std::string>& Args,
                                        const TExecutorSettings& Settings)
{
  if (Plan.SoundFitSource.empty()) return std::string();
  std::string Lines;
  if (!ProbeSource(Plan.SoundFitSource, "stream=codec_name,id", Settings, Lines, {"-select_streams", "a"}))
    return std::string();
  for (const std::string& Codec : CopiedSoundCodecs(Lines, Args))
    if (!ContainerHoldsSound(CopyContainerOf(Args), Codec)) return Codec.empty() ? "unknown" : Codec;
  return std::string();
}

std::vector<std::string> SoundEncodedForContainer(const std::vector<std::string>& Args)
{
  const TCopyContainer Container = CopyContainerOf(Args);
  TOptionList L = MencoderOptions(Args);
  if (L.LastValue("-oac") != "copy" || Container == TCopyContainer::Other) return Args;
  if (Container == TCopyContainer::MpegStream) {
    L.Set("-oac", "lavc");
    TSubOptions Lavc(L.Value("-lavcopts"));
    Lavc.Remove("acodec");
    Lavc.Remove("abitrate");
    Lavc.Add("acodec=mp2");
    Lavc.Add("abitrate=224");
    L.Set("-lavcopts", Lavc.Text());
  } else {
    L.Set("-oac", "mp3lame");
    L.Set("-lameopts", "vbr=0:cbr:aq=9:fast:br=128");
  }
  TSubOptions Filters(L.Value("-af"), ',');
  bool Channels = false;
  for (const std::string& F : Filters.Items)
    Channels = Channels || F.rfind("channels=", 0) == 0 || F.rfind("pan=", 0) == 0;
  if (!Channels) {
    Filters.Items.insert(Filters.Items.begin(), "channels=2");
    L.Set("-af", Filters.Text());
  }
  return L.Args();
}

std::string ContainerSoundName(const std::vector<std::string>& Args)
{
  switch (CopyContainerOf(Args)) {
    case TCopyContainer::MpegStream: return "MP2";
    case TCopyContainer::Avi: return "MP3";
    case TCopyContainer::Other: break;
  }
  return std::string();
}

}  // namespace qv::tools
