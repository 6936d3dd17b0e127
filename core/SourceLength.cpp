#include "core/SourceLength.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace {

// "25/1" or "29.97" -> a rate; 0 when there is none.
double RateOf(const String& Text)
{
  const auto Slash = Text.find('/');
  if (Slash == String::npos) return std::atof(Text.c_str());
  const double D = std::atof(Text.c_str() + Slash + 1);
  return D > 0 ? std::atof(Text.c_str()) / D : 0;
}

// A positive number, or -1 ("N/A", empty, anything else).
double Positive(const String& Text)
{
  if (Text.empty() || Text.find_first_not_of("0123456789.") != String::npos) return -1;
  const double V = std::atof(Text.c_str());
  return V > 0 && std::isfinite(V) ? V : -1;
}

}  // namespace

bool DemuxerGuessesLength(const String& Demuxer)
{
  for (const char* D : {"mpegps", "mpegts", "mpegpes", "mpeges", "mpeggxf", "h264es", "mpeg4es", "mpegvdr"})
    if (Demuxer == D) return true;
  return false;
}

bool ElementaryStreamDemuxer(const String& Demuxer)
{
  return Demuxer == "mpeges" || Demuxer == "h264es" || Demuxer == "mpeg4es";
}

String SourceProbeArguments(bool Elementary)
{
  return String(" -v error") + (Elementary ? " -count_packets" : "") +
         " -show_entries format=duration:stream=codec_type,id,width,height,sample_aspect_ratio,avg_frame_rate,duration,"
         "nb_read_packets:stream_disposition=attached_pic:stream_tags=rotate,DURATION:stream_side_data=rotation"
         " -of compact";
}

namespace {

// The "stream" lines' keys of the compact lines, in order (the container's duration apart).
std::vector<std::map<String, String>> StreamLines(const String& ProbeOutput, double* Container)
{
  std::vector<std::map<String, String>> Streams;
  std::istringstream Lines(ProbeOutput);
  for (String Line; std::getline(Lines, Line);) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ')) Line.pop_back();
    std::map<String, String> Keys;
    std::istringstream Fields(Line);
    String Section;
    std::getline(Fields, Section, '|');
    for (String Field; std::getline(Fields, Field, '|');) {
      const auto Eq = Field.find('=');
      if (Eq != String::npos) Keys.emplace(Field.substr(0, Eq), Field.substr(Eq + 1));
    }
    if (Section == "format" && Container) *Container = Positive(Keys["duration"]);
    if (Section == "stream") Streams.push_back(std::move(Keys));
  }
  return Streams;
}

// "00:00:06.025000000" -> 6.025; -1 for anything else.
double TagSeconds(const String& Text)
{
  int H = 0, M = 0;
  double S = 0;
  char Rest = 0;
  if (std::sscanf(Text.c_str(), "%d:%d:%lf%c", &H, &M, &S, &Rest) != 3 || H < 0 || M < 0 || S < 0) return -1;
  const double Seconds = H * 3600.0 + M * 60.0 + S;
  return Seconds > 0 && std::isfinite(Seconds) ? Seconds : -1;
}

}  // namespace

TStreamLengths ProbedStreamLengths(const String& ProbeOutput)
{
  TStreamLengths L;
  for (auto& Keys : StreamLines(ProbeOutput, nullptr)) {
    const String Kind = Keys["codec_type"];
    if ((Kind != "video" && Kind != "audio") || Keys["disposition:attached_pic"] == "1") continue;
    double Seconds = Positive(Keys["duration"]);
    if (Seconds < 0) Seconds = TagSeconds(Keys["tag:DURATION"]);
    // Counted pictures (asked for an elementary stream only) win over a duration, which is
    // then a guess from the bit rate.
    const double Rate = RateOf(Keys["avg_frame_rate"]);
    const double Packets = Positive(Keys["nb_read_packets"]);
    if (Kind == "video" && Rate > 0 && Packets > 0) Seconds = Packets / Rate;
    if (!(Seconds > 0) || !std::isfinite(Seconds)) continue;
    double& Longest = Kind == "video" ? L.Pictures : L.Sound;
    if (Seconds > Longest) Longest = Seconds;
  }
  return L;
}

double ProbedSourceLength(const String& ProbeOutput)
{
  double Container = -1;
  StreamLines(ProbeOutput, &Container);
  const TStreamLengths L = ProbedStreamLengths(ProbeOutput);
  const double Longest = std::max(L.Pictures, L.Sound);
  return Longest > 0 ? Longest : Container;
}

String StreamSecondsCell(double Seconds)
{
  if (!(Seconds > 0)) return String();
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.2f", Seconds);
  return Text;
}

double StreamSecondsOfCell(const String& Cell) { return Positive(Cell); }
