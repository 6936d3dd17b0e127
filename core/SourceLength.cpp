#include "core/SourceLength.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/ProbeReport.h"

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
         " -show_entries format=duration:stream=codec_type,id,width,height,sample_aspect_ratio,avg_frame_rate,duration,start_time,"
         "nb_read_packets:stream_disposition=attached_pic:stream_tags=rotate,DURATION:stream_side_data=rotation"
         " -of compact";
}

namespace {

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

// A time that may be below 0 ("-0.023220"); false for "N/A", "" or anything else.
bool TimeOf(const String& Text, double& Value)
{
  if (Text.empty() || Text.find_first_not_of("-0123456789.") != String::npos) return false;
  char* End = nullptr;
  Value = std::strtod(Text.c_str(), &End);
  return End != Text.c_str() && *End == '\0' && std::isfinite(Value) && std::fabs(Value) < 3.6e9;
}

struct TOwnStream {
  bool Pictures;
  double Seconds;  // its own length, -1 when none is told
  bool EndTold;    // Seconds is where it ends (a Matroska "DURATION" tag), not how long it lasts
  double Start;    // its first time, when Started
  bool Started;
};

// The file's own picture and sound streams (a cover picture is none), each with its length and
// where it starts.
std::vector<TOwnStream> OwnStreams(const String& ProbeOutput)
{
  std::vector<TOwnStream> Own;
  for (const TProbedStream& S : ReadProbeReport(ProbeOutput).Streams) {
    const String Kind = S.Value("codec_type");
    if (S.Program >= 0 || (Kind != "video" && Kind != "audio") || S.Value("disposition:attached_pic") == "1") continue;
    double Seconds = Positive(S.Value("duration"));
    bool EndTold = false;
    if (Seconds < 0) {
      Seconds = TagSeconds(S.Value("tag:DURATION"));
      EndTold = Seconds > 0;
    }
    // Counted pictures (asked for an elementary stream only) win over a duration, which is
    // then a guess from the bit rate.
    const double Rate = RateOf(S.Value("avg_frame_rate"));
    const double Packets = Positive(S.Value("nb_read_packets"));
    if (Kind == "video" && Rate > 0 && Packets > 0) {
      Seconds = Packets / Rate;
      EndTold = false;
    }
    if (!(Seconds > 0) || !std::isfinite(Seconds)) Seconds = -1;
    TOwnStream O{Kind == "video", Seconds, EndTold, 0, false};
    O.Started = TimeOf(S.Value("start_time"), O.Start);
    Own.push_back(O);
  }
  return Own;
}

}  // namespace

TStreamLengths ProbedStreamLengths(const String& ProbeOutput)
{
  const std::vector<TOwnStream> Own = OwnStreams(ProbeOutput);
  // The file's first time, and its longest stream: a stream that starts later than the file
  // ends (a muxer that stamped it 1000 hours on) is taken to start with the file.
  double First = 0, Longest = 0;
  bool AnyStart = false;
  for (const TOwnStream& S : Own) {
    Longest = std::max(Longest, S.Seconds);
    if (S.Started && S.Seconds > 0) {
      First = AnyStart ? std::min(First, S.Start) : S.Start;
      AnyStart = true;
    }
  }
  TStreamLengths L;
  for (const TOwnStream& S : Own) {
    if (!(S.Seconds > 0)) continue;
    const double Late = S.Started ? S.Start - First : 0;
    // A tag tells where the stream ends on the file's clock.
    double Ends = S.Seconds + (Late > 0 && Late < Longest ? Late : 0);
    if (S.EndTold) Ends = S.Seconds - First > 0 ? S.Seconds - First : S.Seconds;
    double& Kind = S.Pictures ? L.Pictures : L.Sound;
    if (Ends > Kind) Kind = Ends;
  }
  return L;
}

bool ProbedStreamsUntold(const String& ProbeOutput)
{
  for (const TOwnStream& S : OwnStreams(ProbeOutput))
    if (!(S.Seconds > 0)) return true;
  return false;
}

double ProbedSourceLength(const String& ProbeOutput)
{
  const TStreamLengths L = ProbedStreamLengths(ProbeOutput);
  const double Longest = std::max(L.Pictures, L.Sound);
  return Longest > 0 ? Longest : Positive(ReadProbeReport(ProbeOutput).FormatValue("duration"));
}

String StreamSecondsCell(double Seconds)
{
  if (!(Seconds > 0)) return String();
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.2f", Seconds);
  return Text;
}

double StreamSecondsOfCell(const String& Cell) { return Positive(Cell); }
