#include "core/SourceLength.h"

#include <cstdlib>
#include <map>
#include <sstream>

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
  return V > 0 ? V : -1;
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

String LengthProbeArguments(bool Elementary)
{
  return String(" -v error") + (Elementary ? " -count_packets" : "") +
         " -show_entries format=duration:stream=codec_type,avg_frame_rate,duration,nb_read_packets -of compact";
}

double ProbedSourceLength(const String& ProbeOutput)
{
  double Longest = -1, Container = -1;
  std::istringstream Lines(ProbeOutput);
  for (String Line; std::getline(Lines, Line);) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ')) Line.pop_back();
    std::map<String, String> Keys;
    std::istringstream Fields(Line);
    String Section;
    std::getline(Fields, Section, '|');
    for (String Field; std::getline(Fields, Field, '|');) {
      const auto Eq = Field.find('=');
      if (Eq != String::npos) Keys[Field.substr(0, Eq)] = Field.substr(Eq + 1);
    }
    if (Section == "format") {
      Container = Positive(Keys["duration"]);
      continue;
    }
    if (Section != "stream" || (Keys["codec_type"] != "video" && Keys["codec_type"] != "audio")) continue;
    double Seconds = Positive(Keys["duration"]);
    // Counted pictures (asked for an elementary stream only) win over a duration, which is
    // then a guess from the bit rate.
    const double Rate = RateOf(Keys["avg_frame_rate"]);
    const double Packets = Positive(Keys["nb_read_packets"]);
    if (Keys["codec_type"] == "video" && Rate > 0 && Packets > 0) Seconds = Packets / Rate;
    if (Seconds > Longest) Longest = Seconds;
  }
  return Longest > 0 ? Longest : Container;
}
