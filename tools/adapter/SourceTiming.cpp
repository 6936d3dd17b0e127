// Keeping a source's picture and sound times through mencoder (see SourceTiming.h).
#include "tools/adapter/SourceTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tools/adapter/DvdTitleReading.h"
#include "tools/adapter/OptionList.h"
#include "tools/adapter/SourceProbe.h"
#include "tools/adapter/SourceReader.h"
#include "tools/adapter/SourceReading.h"
#include "tools/adapter/ToolPlanParts.h"
#include "tools/adapter/TrimEnd.h"

namespace qv::tools {

namespace {

// "30000/1001" or "25" -> 30000/1001 or 25; 0 for "0/0", "N/A" or anything else.
double RateOf(const std::string& Text)
{
  char* End = nullptr;
  const double N = std::strtod(Text.c_str(), &End);
  if (!End || End == Text.c_str()) return 0;
  if (*End == '\0') return N > 0 ? N : 0;
  if (*End != '/') return 0;
  const char* DenText = End + 1;
  const double D = std::strtod(DenText, &End);
  return End && End != DenText && *End == '\0' && D > 0 && N > 0 ? N / D : 0;
}

// The rate of pictures stamped at Times (seconds, in any order): their number less one over the
// time from the first to the last, as the common rate it is within 1 % where it is one of them
// ("30000/1001" for pictures stamped in whole milliseconds, 33 and 34 ms apart); "" for fewer than
// three pictures or no time between them.
std::string RateOfPacketTimes(std::vector<double> Times)
{
  std::sort(Times.begin(), Times.end());
  Times.erase(std::unique(Times.begin(), Times.end()), Times.end());
  if (Times.size() < 3 || Times.back() <= Times.front()) return std::string();
  const double Rate = static_cast<double>(Times.size() - 1) / (Times.back() - Times.front());
  for (const char* Common : {"24000/1001", "24/1", "25/1", "30000/1001", "30/1", "50/1", "60000/1001", "60/1", "15/1",
                             "12/1", "10/1"})
    if (std::fabs(Rate / RateOf(Common) - 1) <= 0.01) return Common;
  return Rate <= 120 ? FfmpegSeconds(Rate) : std::string();
}

// ffprobe's codec names of Source's streams of the kind Kind ("a" the sound tracks, "s" the
// subtitle tracks), in libavformat's order; none where ffprobe cannot read it.
std::vector<std::string> CodecNamesOf(const std::string& Source, const std::string& Kind,
                                      const TExecutorSettings& Settings)
{
  std::vector<std::string> Names;
  std::string Codecs;
  if (!ProbeSource(Source, "stream=codec_name", Settings, Codecs, {"-select_streams", Kind})) return Names;
  std::istringstream Lines(Codecs);
  for (std::string C; std::getline(Lines, C);) {
    while (!C.empty() && (C.back() == '\r' || C.back() == ',')) C.pop_back();
    if (!C.empty()) Names.push_back(C);
  }
  return Names;
}

}  // namespace

std::string TimerRateOf(const TStreamTimes& Times)
{
  if (Times.Rate > 0 && Times.Rate <= 120) return Times.RateText;
  if (Times.AverageRate > 0) return FfmpegSeconds(Times.AverageRate);
  if (!Times.PacketRateText.empty()) return Times.PacketRateText;
  return "25";
}

TStreamTimes ParseStreamTimes(const std::string& ProbeLines)
{
  TStreamTimes Times;
  double Longest = NAN, Whole = NAN;
  // Per stream index, the earliest time of its listed packets (NAN: none with a time).
  std::vector<std::pair<int, double>> FirstPackets;
  // Every listed packet's stream and time (those an edit list hides left out).
  std::vector<std::pair<int, double>> PacketTimes;
  // Per stream index, how many of its listed packets carry a time (hidden ones included).
  std::vector<std::pair<int, int>> Timed;
  std::istringstream Lines(ProbeLines);
  for (std::string Line; std::getline(Lines, Line);) {
    const std::vector<std::string> F = CsvFields(Line);
    // The format's own line: its length alone.
    if (F.size() == 1) {
      Whole = DecimalNumber(F[0]);
      continue;
    }
    // A packet's line: its stream, time and flags.
    if (F.size() == 3) {
      const int Index = static_cast<int>(WholeNumber(F[0], -1));
      // A packet an edit list hides (flagged D) is decoded, never shown: the stream starts after it.
      const double At = F[2].find('D') == std::string::npos ? DecimalNumber(F[1]) : NAN;
      if (!std::isnan(At)) PacketTimes.emplace_back(Index, At);
      auto Count = std::find_if(Timed.begin(), Timed.end(), [Index](const auto& P) { return P.first == Index; });
      if (Count == Timed.end()) Count = Timed.insert(Timed.end(), {Index, 0});
      Count->second += std::isnan(DecimalNumber(F[1])) ? 0 : 1;
      auto Seen = std::find_if(FirstPackets.begin(), FirstPackets.end(), [Index](const auto& P) { return P.first == Index; });
      if (Seen == FirstPackets.end()) {
        FirstPackets.emplace_back(Index, At);
      } else if (!std::isnan(At) && (std::isnan(Seen->second) || At < Seen->second)) {
        Seen->second = At;
      }
      continue;
    }
    if (F.size() < 6) continue;
    const double Lasts = DecimalNumber(F[5]);
    if (!std::isnan(Lasts) && (std::isnan(Longest) || Lasts > Longest)) Longest = Lasts;
    const bool CoverPicture = F.size() >= 7 && F[6] == "1";
    if (F[1] == "video" && !CoverPicture && !Times.HasPictures) {
      Times.HasPictures = true;
      Times.RateText = F[2];
      Times.Rate = RateOf(F[2]);
      Times.AverageRate = RateOf(F[3]);
      const double Start = DecimalNumber(F[4]);
      Times.PictureStart = std::isnan(Start) ? 0 : Start;
      Times.PictureIndex = static_cast<int>(WholeNumber(F[0], -1));
    } else if (F[1] == "audio") {
      Times.SoundStarts.push_back(DecimalNumber(F[4]));
      Times.SoundIndexes.push_back(static_cast<int>(WholeNumber(F[0], -1)));
    }
  }
  // A sound that starts farther from the pictures than the streams last is no delay but a
  // muxer's clock (GStreamer's asfmux stamps the pictures 1000 hours after the sound): its start
  // is taken as unknown, and the streams as starting together.
  // Where a stream starts: its first packet's time where one is listed, else its header's.
  const auto StartOf = [&FirstPackets](int Index, double Header) {
    for (const auto& [I, At] : FirstPackets)
      if (I == Index && !std::isnan(At)) return At;
    return Header;
  };
  const double Span = !std::isnan(Longest) ? Longest : Whole;
  const double Pictures = StartOf(Times.PictureIndex, Times.PictureStart);
  if (Times.HasPictures && !std::isnan(Span))
    for (std::size_t T = 0; T < Times.SoundStarts.size(); ++T) {
      double& S = Times.SoundStarts[T];
      const double Sound = StartOf(Times.SoundIndexes[T], S);
      if (!std::isnan(Sound) && std::fabs(Sound - Pictures) >= Span) {
        S = NAN;
        Times.ClocksApart = true;
      }
    }
  if (Times.HasPictures) {
    std::vector<double> Stamps;
    for (const auto& [Index, At] : PacketTimes)
      if (Index == Times.PictureIndex) Stamps.push_back(At);
    Times.PacketRateText = RateOfPacketTimes(Stamps);
    for (const auto& [Index, Count] : Timed)
      if (Index == Times.PictureIndex) Times.PicturesUntimed = Count == 0;
  }
  if (!FirstPackets.empty()) {
    const auto Listed = [&FirstPackets](int Index) {
      return std::any_of(FirstPackets.begin(), FirstPackets.end(), [Index](const auto& P) { return P.first == Index; });
    };
    if (Times.HasPictures && !Listed(Times.PictureIndex)) Times.Unlisted.push_back(Times.PictureIndex);
    for (int Index : Times.SoundIndexes)
      if (!Listed(Index)) Times.Unlisted.push_back(Index);
  }
  return Times;
}

std::vector<double> SoundLeads(const TStreamTimes& Times)
{
  double First = Times.HasPictures ? Times.PictureStart : INFINITY;
  for (double S : Times.SoundStarts)
    if (!std::isnan(S) && S < First) First = S;
  std::vector<double> Leads;
  for (double S : Times.SoundStarts) Leads.push_back(std::isnan(S) || std::isinf(First) ? 0 : S - First);
  return Leads;
}

std::vector<double> CutSoundStarts(const std::string& TrackLines, const std::string& PacketLines, double FormatStart,
                                   double Start)
{
  const auto Split = [](std::string Line) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ',')) Line.pop_back();
    std::vector<std::string> F;
    std::istringstream Fields(Line);
    for (std::string Field; std::getline(Fields, Field, ',');) F.push_back(Field);
    return F;
  };
  struct TTrack {
    std::string Index;
    double Tick = 0;           // seconds of one unit of the track's times
    long long First = -1;      // the first time ffmpeg keeps, in units
    bool Found = false;
    double Start = 0;
  };
  std::vector<TTrack> Tracks;
  std::istringstream Streams(TrackLines);
  for (std::string Line; std::getline(Streams, Line);) {
    const std::vector<std::string> F = Split(Line);
    if (F.size() < 2) continue;
    TTrack T;
    T.Index = F[0];
    T.Tick = RateOf(F[1]);
    // ffmpeg moves the times by the cut's start in the track's units, rounded, and keeps the
    // packets whose moved time is not below 0.
    if (T.Tick > 0) T.First = std::llround(((std::isnan(FormatStart) ? 0 : FormatStart) + Start) / T.Tick);
    Tracks.push_back(T);
  }
  std::istringstream Packets(PacketLines);
  for (std::string Line; std::getline(Packets, Line);) {
    const std::vector<std::string> F = Split(Line);
    if (F.size() < 3) continue;
    char* End = nullptr;
    const char* Text = F[1] == "N/A" || F[1].empty() ? F[2].c_str() : F[1].c_str();
    const long long Time = std::strtoll(Text, &End, 10);
    if (!End || End == Text || *End != '\0') continue;
    for (TTrack& T : Tracks)
      if (T.Index == F[0] && !T.Found && T.First >= 0 && Time >= T.First) {
        T.Found = true;
        T.Start = std::max(0.0, Time * T.Tick - (std::isnan(FormatStart) ? 0 : FormatStart) - Start);
      }
  }
  std::vector<double> Starts;
  for (const TTrack& T : Tracks) Starts.push_back(T.Start);
  return Starts;
}

void ProbeCutSoundStarts(TToolPlan& Plan, const TExecutorSettings& Settings)
{
  if (Plan.Steps.empty() || Plan.Steps[0].Processes.empty()) return;
  const TOptionList L = MencoderOptions(Plan.Steps[0].Processes[0].Args);
  const double Start = L.Has("-ss") ? TrimSeconds(L.LastValue("-ss")) : 0;
  if (Start <= 0 || L.LastValue("-oac") != "copy" || L.Has("-nosound")) return;
  std::string Format, Tracks, Packets;
  if (!ProbeSource(Plan.TimingSource, "format=start_time", Settings, Format)) return;
  const double FormatStart = DecimalNumber(Format.substr(0, Format.find_first_of("\r\n,")));
  if (!ProbeSource(Plan.TimingSource, "stream=index,time_base", Settings, Tracks, {"-select_streams", "a"})) return;
  // The sound packets from a second before the cut on, for three seconds (the interval's times
  // are the streams' own, from the source's start time).
  char From[64];
  std::snprintf(From, sizeof From, "%.6f%%+3", std::max(0.0, Start - 1 + (std::isnan(FormatStart) ? 0 : FormatStart)));
  if (!ProbeSource(Plan.TimingSource, "packet=stream_index,pts,dts", Settings, Packets,
                   {"-select_streams", "a", "-read_intervals", From}))
    return;
  Plan.CutSoundStarts = CutSoundStarts(Tracks, Packets, FormatStart, Start);
}

void ListCutPackets(const TToolPlan& Plan)
{
  if (Plan.TimingSource.empty() || Plan.Steps.empty() || Plan.Steps[0].Processes.empty()) return;
  const TToolProcess& Mencoder = Plan.Steps[0].Processes[0];
  if (Mencoder.Program != "mencoder") return;
  const TOptionList L = MencoderOptions(Mencoder.Args);
  if (!L.Has("-ss") || L.LastValue("-oac") != "copy" || L.Has("-nosound")) return;
  ListPacketsAround(Plan.TimingSource, TrimSeconds(L.LastValue("-ss")));
}

void ProbeSourceTiming(TToolPlan& Plan, const TExecutorSettings& Settings)
{
  // A DVD title is dumped by mplayer for ffmpeg to read, from where its line starts
  // (DvdTitleReading.h).
  ProbeDvdTitleRange(Plan, Settings);
  if (Plan.TimingSource.empty() || Plan.Steps.empty() || Plan.Steps[0].Processes.empty()) return;
  TToolProcess& Mencoder = Plan.Steps[0].Processes[0];
  if (Mencoder.Program != "mencoder") return;
  // Whether ffmpeg reads the file for mencoder, by what has been found of it (SourceReader.h).
  const auto ReadByFfmpeg = [&Plan, &Mencoder](const TSourceFindings& Found) {
    const TSourceReading Reading = SourceReaderOf(MencoderOptions(Mencoder.Args), Found);
    return Reading.Reader == TSourceReader::Ffmpeg && Reading.Source == Plan.TimingSource;
  };
  if (!ReadByFfmpeg(TSourceFindings())) return;
  // The streams' headers and the source's first packets (enough for every stream of a file whose
  // muxer interleaves them), which tell where each stream truly starts (ParseStreamTimes).
  const std::string Entries = "stream=index,codec_type,r_frame_rate,avg_frame_rate,start_time,duration:"
                              "stream_disposition=attached_pic:format=duration:packet=stream_index,pts_time,flags";
  std::string Lines;
  if (!ProbeSource(Plan.TimingSource, Entries, Settings, Lines, {"-read_intervals", "%+#" + std::to_string(FirstPacketsKnown)}))
    return;
  TStreamTimes Times = ParseStreamTimes(Lines);
  // A stream none of whose packets came among the first (a muxer that writes one stream's
  // packets after another's, a broadcast of many programs): its own first packets, read past the
  // others, enough of them to tell the pictures' rate where the header does not. One reading for
  // all such streams: a broadcast has a hundred.
  if (!Times.Unlisted.empty()) {
    std::string Packets;
    ProbeFirstPackets(Plan.TimingSource, Times.Unlisted, 12, Settings, Packets);
    Times = ParseStreamTimes(Lines + Packets);
  }
  // Closed captions the line shows ("-subcc") ride in the pictures: ffprobe tells that a source
  // has them only from pictures it decodes (its first two seconds', where a broadcast sends them
  // in every picture). ffmpeg draws them (SourceReading.h).
  if (MencoderOptions(Mencoder.Args).Has("-subcc")) {
    std::string Captions;
    Plan.DrawsCaptions = ProbeSource(Plan.TimingSource, "stream=closed_captions", Settings, Captions,
                                     {"-select_streams", "V:0", "-count_frames", "-read_intervals", "%+#60"}) &&
                         Captions.find('1') != std::string::npos;
  }
  // Every source with pictures is read one way: ffmpeg hands mencoder the pictures at their own
  // times (variable rates, dropped pictures, edit lists, late or early sound, broadcast clocks),
  // framed to the size the output needs, and the sound where it plays; mencoder encodes what it
  // is handed. A sound alone stays with mencoder.
  TSourceFindings Found;
  Found.Pictures = Times.HasPictures ? TSourceFindings::TPictures::Some : TSourceFindings::TPictures::None;
  if (!ReadByFfmpeg(Found)) return;
  Plan.ReadsThroughTimer = true;
  Plan.TimerRate = TimerRateOf(Times);
  Plan.SoundLeads = SoundLeads(Times);
  Plan.ClocksApart = Times.ClocksApart;
  Plan.PicturesUntimed = Times.PicturesUntimed;
  ProbeCutSoundStarts(Plan, Settings);
  const TOptionList Line = MencoderOptions(Mencoder.Args);
  if (Line.LastValue("-oac") == "copy" && !Line.Has("-nosound"))
    Plan.SoundCodecs = CodecNamesOf(Plan.TimingSource, "a", Settings);
  // The subtitle track the line shows is drawn by ffmpeg, by its kind, at its times counted from
  // the source's start (a transport stream's clock starts at 1.4 s or hours in).
  if (Line.Has("-sid")) {
    std::string Start;
    if (ProbeSource(Plan.TimingSource, "format=start_time", Settings, Start)) {
      const double At = DecimalNumber(Start.substr(0, Start.find_first_of("\r\n,")));
      Plan.SourceStart = std::isnan(At) ? 0 : At;
    }
    Plan.SubtitleCodecs = CodecNamesOf(Plan.TimingSource, "s", Settings);
  }
  TOptionList L = MencoderOptions(Mencoder.Args);
  if (!L.Has("-demuxer")) {
    L.InsertFront("-demuxer", "lavf");
    Mencoder.Args = L.Args();
    if (L.Has("-aid")) Plan.AudioIdSource = Plan.TimingSource;
  }
}

}  // namespace qv::tools
