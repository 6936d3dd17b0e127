// Keeping a source's picture and sound times through mencoder (see SourceTiming.h).
#include "tools/adapter/SourceTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/adapter/AviEmptyChunks.h"
#include "tools/adapter/OptionList.h"
#include "tools/adapter/PictureFraming.h"
#include "tools/adapter/SourceDemuxer.h"
#include "tools/adapter/SourceProbe.h"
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

double TimeOf(const std::string& Text)
{
  char* End = nullptr;
  const double V = std::strtod(Text.c_str(), &End);
  return !Text.empty() && End && *End == '\0' ? V : NAN;
}

std::string Seconds(double V)
{
  char Buffer[32];
  std::snprintf(Buffer, sizeof Buffer, "%.6f", V);
  return Buffer;
}

// The steady rate the pictures are given when the line names none: the header's rate where it
// is a rate a picture stream has, else the average.
std::string TimerRateOf(const TStreamTimes& Times)
{
  if (Times.Rate > 0 && Times.Rate <= 120) return Times.RateText;
  if (Times.AverageRate > 0) return Seconds(Times.AverageRate);
  return "25";
}

// How far before a cut ffmpeg starts reading a transport stream: longer than the distance
// between key pictures of broadcasts and camcorders.
constexpr double TransportSeekLead = 10;

// Whether File begins as the ISO media family (MP4, QuickTime, 3GP) does, with one of the boxes
// such a file starts with: only those hold edit lists.
bool IsIsoMediaFile(const std::string& File)
{
  std::ifstream In(File, std::ios::binary);
  char Head[8] = {};
  if (!In.read(Head, sizeof Head)) return false;
  for (const char* Box : {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"})
    if (std::memcmp(Head + 4, Box, 4) == 0) return true;
  return false;
}

// "1.7778", "16:9" or "16/9" as a number; 0 for anything else.
double ShapeOf(const std::string& Text)
{
  const std::size_t Over = Text.find_first_of(":/");
  if (Over == std::string::npos) return RateOf(Text);
  const double A = RateOf(Text.substr(0, Over)), D = RateOf(Text.substr(Over + 1));
  return A > 0 && D > 0 ? A / D : 0;
}

// The format of a file that holds a copied sound of frames of the codec ffprobe names, whose
// reader gives the frames whole; "" for other sounds.
std::string FrameFileFormatOf(const std::string& Codec)
{
  if (Codec == "mp3") return "mp3";
  if (Codec == "mp2" || Codec == "mp1") return "mp2";
  if (Codec == "ac3" || Codec == "eac3" || Codec == "dts") return Codec;
  return std::string();
}

// Whether mencoder's line can read through ffmpeg: its cut is in seconds, and subtitle files
// (timed from the source's start, which a cut would move for mencoder) come with no cut.
bool LineTakesTimer(const TOptionList& L)
{
  const double Start = L.Has("-ss") ? TrimSeconds(L.LastValue("-ss")) : 0;
  return Start == 0 || (Start > 0 && !L.Has("-sub") && !L.Has("-vobsub"));
}

// The comma-separated fields of one line of ffprobe's "csv=p=0" output.
std::vector<std::string> CsvFields(std::string Line)
{
  while (!Line.empty() && (Line.back() == '\r' || Line.back() == ',')) Line.pop_back();
  std::vector<std::string> F;
  std::istringstream Fields(Line);
  for (std::string Field; std::getline(Fields, Field, ',');) F.push_back(Field);
  return F;
}

}  // namespace

bool TransportStreamIntoProgramStream(const TToolPlan& Plan)
{
  return (Plan.Container == "dvd" || Plan.Container == "vob" || Plan.Container == "mpeg") &&
         IsTransportStreamFile(Plan.TimingSource);
}

TStreamTimes ParseStreamTimes(const std::string& ProbeLines)
{
  TStreamTimes Times;
  double Longest = NAN, Whole = NAN;
  // Per stream index, the earliest time of its listed packets (NAN: none with a time).
  std::vector<std::pair<int, double>> FirstPackets;
  std::istringstream Lines(ProbeLines);
  for (std::string Line; std::getline(Lines, Line);) {
    const std::vector<std::string> F = CsvFields(Line);
    // The format's own line: its length alone.
    if (F.size() == 1) {
      Whole = TimeOf(F[0]);
      continue;
    }
    // A packet's line: its stream, time and flags.
    if (F.size() == 3) {
      const int Index = static_cast<int>(WholeNumber(F[0], -1));
      // A packet an edit list hides (flagged D) is decoded, never shown: the stream starts after it.
      const double At = F[2].find('D') == std::string::npos ? TimeOf(F[1]) : NAN;
      auto Seen = std::find_if(FirstPackets.begin(), FirstPackets.end(), [Index](const auto& P) { return P.first == Index; });
      if (Seen == FirstPackets.end()) {
        FirstPackets.emplace_back(Index, At);
      } else if (!std::isnan(At) && (std::isnan(Seen->second) || At < Seen->second)) {
        Seen->second = At;
      }
      continue;
    }
    if (F.size() < 6) continue;
    const double Lasts = TimeOf(F[5]);
    if (!std::isnan(Lasts) && (std::isnan(Longest) || Lasts > Longest)) Longest = Lasts;
    const bool CoverPicture = F.size() >= 7 && F[6] == "1";
    if (F[1] == "video" && !CoverPicture && !Times.HasPictures) {
      Times.HasPictures = true;
      Times.RateText = F[2];
      Times.Rate = RateOf(F[2]);
      Times.AverageRate = RateOf(F[3]);
      const double Start = TimeOf(F[4]);
      Times.PictureStart = std::isnan(Start) ? 0 : Start;
      Times.PictureIndex = static_cast<int>(WholeNumber(F[0], -1));
    } else if (F[1] == "audio") {
      Times.SoundStarts.push_back(TimeOf(F[4]));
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

bool EditListHidesMedia(const TStreamTimes& Times, const std::string& PacketLines)
{
  std::vector<int> Seen;
  std::istringstream Lines(PacketLines);
  for (std::string Line; std::getline(Lines, Line);) {
    const std::vector<std::string> F = CsvFields(Line);
    if (F.size() < 3) continue;
    const int Index = static_cast<int>(WholeNumber(F[0], -1));
    // A stream's first packet tells: the hidden ones come before the others.
    if (Index < 0 || std::find(Seen.begin(), Seen.end(), Index) != Seen.end()) continue;
    Seen.push_back(Index);
    if (F[2].find('D') == std::string::npos) continue;
    if (Times.HasPictures && Index == Times.PictureIndex) return true;
    for (std::size_t T = 0; T < Times.SoundIndexes.size(); ++T) {
      if (Times.SoundIndexes[T] != Index) continue;
      const double Start = T < Times.SoundStarts.size() && !std::isnan(Times.SoundStarts[T]) ? Times.SoundStarts[T] : 0;
      const double At = TimeOf(F[1]);
      if (!std::isnan(At) && At < Start - SoundLeadSlack) return true;
    }
  }
  return false;
}

bool PicturesNeedTheirTimes(const TStreamTimes& Times, bool EmptyVideoChunks)
{
  if (!Times.HasPictures) return false;
  if (EmptyVideoChunks) return true;
  return Times.Rate > 0 && Times.AverageRate > 0 && Times.AverageRate < Times.Rate * 0.98;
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

bool CutsCopiedSound(const TToolPlan& Plan, const TOptionList& L)
{
  if (Plan.Container != "dvd" && Plan.Container != "vob" && Plan.Container != "mpeg" && Plan.Container != "avi")
    return false;
  if (L.LastValue("-oac") != "copy" || L.Has("-nosound")) return false;
  const double Start = L.Has("-ss") ? TrimSeconds(L.LastValue("-ss")) : 0;
  return Start > 0 || L.Has("-endpos");
}

bool SourceNeedsTimer(const TStreamTimes& Times, bool EmptyVideoChunks)
{
  if (!Times.HasPictures) return false;
  if (PicturesNeedTheirTimes(Times, EmptyVideoChunks) || Times.HiddenByEditList) return true;
  for (double S : Times.SoundStarts)
    if (!std::isnan(S) && std::fabs(S - Times.PictureStart) > SoundLeadSlack) return true;
  return false;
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
  const double FormatStart = TimeOf(Format.substr(0, Format.find_first_of("\r\n,")));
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

void ProbeSourceTiming(TToolPlan& Plan, const TExecutorSettings& Settings)
{
  // A DVD title is dumped by mplayer for ffmpeg to read: without mplayer, mencoder reads it.
  if (!Plan.DvdTitleSource.empty() && FindTool("mplayer", Settings).empty()) Plan.DvdTitleSource.clear();
  if (Plan.TimingSource.empty() || Plan.Steps.empty() || Plan.Steps[0].Processes.empty()) return;
  TToolProcess& Mencoder = Plan.Steps[0].Processes[0];
  if (Mencoder.Program != "mencoder" || !LineTakesTimer(MencoderOptions(Mencoder.Args))) return;
  // The streams' headers and the source's first packets (enough for every stream of a file whose
  // muxer interleaves them), which tell where each stream truly starts (ParseStreamTimes).
  const std::string Entries = "stream=index,codec_type,r_frame_rate,avg_frame_rate,start_time,duration:"
                              "stream_disposition=attached_pic:format=duration:packet=stream_index,pts_time,flags";
  std::string Lines;
  if (!ProbeSource(Plan.TimingSource, Entries, Settings, Lines, {"-read_intervals", "%+#" + std::to_string(FirstPacketsKnown)}))
    return;
  TStreamTimes Times = ParseStreamTimes(Lines);
  // A stream none of whose packets came among the first (a muxer that writes one stream's
  // packets after another's): its own first packets, read past the others.
  for (const int Index : Times.Unlisted) {
    std::string Packets;
    if (ProbeSource(Plan.TimingSource, "packet=stream_index,pts_time,flags", Settings, Packets,
                    {"-select_streams", std::to_string(Index), "-read_intervals", "%+#2"}))
      Lines += Packets;
  }
  if (!Times.Unlisted.empty()) Times = ParseStreamTimes(Lines);
  // Every source with pictures is read one way: ffmpeg hands mencoder the pictures at their own
  // times (variable rates, dropped pictures, edit lists, late or early sound, broadcast clocks),
  // framed to the size the output needs, and the sound where it plays; mencoder encodes what it
  // is handed. A sound alone stays with mencoder.
  if (!Times.HasPictures) return;
  Plan.ReadsThroughTimer = true;
  Plan.TimerRate = TimerRateOf(Times);
  Plan.SoundLeads = SoundLeads(Times);
  Plan.ClocksApart = Times.ClocksApart;
  ProbeCutSoundStarts(Plan, Settings);
  const TOptionList Line = MencoderOptions(Mencoder.Args);
  if (Line.LastValue("-oac") == "copy" && !Line.Has("-nosound")) {
    std::string Codecs;
    Plan.SoundCodecs.clear();
    if (ProbeSource(Plan.TimingSource, "stream=codec_name", Settings, Codecs, {"-select_streams", "a"})) {
      std::istringstream Lines(Codecs);
      for (std::string C; std::getline(Lines, C);) {
        while (!C.empty() && (C.back() == '\r' || C.back() == ',')) C.pop_back();
        if (!C.empty()) Plan.SoundCodecs.push_back(C);
      }
    }
  }
  TOptionList L = MencoderOptions(Mencoder.Args);
  if (!L.Has("-demuxer")) {
    L.InsertFront("-demuxer", "lavf");
    Mencoder.Args = L.Args();
    if (L.Has("-aid")) Plan.AudioIdSource = Plan.TimingSource;
  }
}

void ReadSourceThroughTimer(TToolPlan& Plan, const std::string& Temp)
{
  // Until the plan is rewritten, mencoder reads the source itself.
  const bool Title = !Plan.DvdTitleSource.empty();
  if (!Plan.ReadsThroughTimer && !Title) return;
  Plan.ReadsThroughTimer = false;
  if (Plan.Steps.empty() || Plan.Steps[0].Processes.empty()) return;
  TToolStep& Step = Plan.Steps[0];
  TToolProcess& Mencoder = Step.Processes[0];
  if (Mencoder.Program != "mencoder") return;
  TOptionList L = MencoderOptions(Mencoder.Args);
  int Word = -1;
  for (std::size_t I = 0; I < L.Items.size() && Word < 0; ++I)
    if (L.Items[I].Name.empty()) Word = static_cast<int>(I);
  if (Word < 0 || L.Items[static_cast<std::size_t>(Word)].Value != (Title ? Plan.DvdTitleSource : Plan.TimingSource)) return;

  const double Start = L.Has("-ss") ? TrimSeconds(L.LastValue("-ss")) : 0;
  const double Length = L.Has("-endpos") ? TrimSeconds(L.LastValue("-endpos")) : 0;
  if (!LineTakesTimer(L)) return;
  const bool Sound = !L.Has("-nosound");
  const bool SoundCopied = Sound && L.LastValue("-oac") == "copy";
  const long Track = L.Has("-aid") ? WholeNumber(L.LastValue("-aid"), 0) : 0;
  const double Lead = Track >= 0 && static_cast<std::size_t>(Track) < Plan.SoundLeads.size()
                          ? Plan.SoundLeads[static_cast<std::size_t>(Track)]
                          : 0;
  // Where the sound starts in what ffmpeg hands on (both streams from the cut's start): a copied
  // sound's first whole frame after the cut, where it does not start later still.
  const double CutStart = Track >= 0 && static_cast<std::size_t>(Track) < Plan.CutSoundStarts.size()
                              ? Plan.CutSoundStarts[static_cast<std::size_t>(Track)]
                              : 0;
  const double SoundStart = std::max({Lead - Start, SoundCopied ? CutStart : 0.0, 0.0});
  std::string Rate = L.LastValue("-ofps");
  if (Rate.empty()) Rate = Plan.TimerRate;
  if (Rate.empty()) Rate = L.LastValue("-fps");
  // A DVD title's pictures come at their disc's own rate.
  if (Rate.empty() && !Title) Rate = "25";

  const int Pipe = Step.PipeCount++;
  std::vector<std::string> Read = {"-nostdin", "-hide_banner", "-loglevel", "error"};
  // A transport stream has no index: a seek lands where the clock passes the time, and the
  // pictures start at the next key picture after it, up to a second or two later in a broadcast
  // (never, where the source has one key picture at its start). It is read from TransportSeekLead
  // seconds before the cut, and the rest up to the cut is decoded and dropped.
  const double Seek = Start > 0 && IsTransportStreamFile(Plan.TimingSource) ? std::max(0.0, Start - TransportSeekLead)
                                                                          : Start;
  if (Seek > 0) {
    Read.push_back("-ss");
    Read.push_back(Seconds(Seek));
  }
  // Unturned: the line's own turn turns the pictures once (PictureFraming.h).
  Read.push_back("-noautorotate");
  // "file:" keeps a name with a colon or a leading '-' a plain file name. A DVD title comes as
  // mplayer dumps it, through a pipe of its own.
  const int DumpPipe = Title ? Step.PipeCount++ : -1;
  if (Title) {
    for (const char* A : {"-f", "mpeg", "-i"}) Read.push_back(A);
    Read.push_back("pipe:" + std::to_string(PipeFd(DumpPipe)));
  } else {
    Read.push_back("-i");
    Read.push_back("file:" + Plan.TimingSource);
  }
  // A copied sound starts with its first frame at or after the cut, and leaves out what an edit
  // list hides before the source's start (the frames before either would be put at the start,
  // the sound early by as much); elsewhere its first frame stays, the encoder's own start.
  const bool DropsHiddenSound = Start > 0 || IsIsoMediaFile(Plan.TimingSource);
  // A copied sound of frames, first taken whole into a file of its own kind (see above): for
  // mencoder to copy, or for the join of a sound copied into mencoder's AVI.
  const bool Copies = SoundCopied || !Plan.CopiedSoundSource.empty();
  const std::string Codec = Copies && Track >= 0 && static_cast<std::size_t>(Track) < Plan.SoundCodecs.size()
                                ? Plan.SoundCodecs[static_cast<std::size_t>(Track)]
                                : std::string();
  const std::string Kind = Temp.empty() ? std::string() : FrameFileFormatOf(Codec);
  const std::string SoundFile = Kind.empty() ? std::string() : Temp + "/sound." + Kind;
  // ffmpeg writes MPEG audio of either layer by its own name and reads both as "mp3".
  const std::string ReadKind = Kind == "mp2" ? "mp3" : Kind;
  const bool SoundFromFile = Sound && SoundCopied && !SoundFile.empty();
  if (SoundFromFile) {
    // Its file starts at the cut: where the reading starts before it, the file waits as long.
    if (Start > Seek) Read.insert(Read.end(), {"-itsoffset", Seconds(Start - Seek)});
    Read.insert(Read.end(), {"-f", ReadKind, "-i", SoundFile});
  }
  if (Start > Seek) {
    Read.push_back("-ss");
    Read.push_back(Seconds(Start - Seek));
  }
  if (Length > 0) {
    Read.push_back("-t");
    Read.push_back(Seconds(Length));
  }
  // The pictures framed as the output needs them (PictureFraming.h), then each at the steady
  // rate's time nearest its own (the rate's own dropping lets the pictures fall up to two behind
  // when it leaves some out, as from 25 to 23.976 a second), from the start of what is read: a
  // first picture that comes after the sound is shown from there, as a player shows it.
  const TFramingSplit Framing = SplitFramingFilters(L.LastValue("-vf"));
  for (const char* A : {"-map", "0:V:0", "-vf"}) Read.push_back(A);
  // Clocks a muxer set hours apart: the pictures start where the sound does, with the file.
  const std::string OwnStart = Plan.ClocksApart ? "setpts=PTS-STARTPTS," : "";
  Read.push_back(OwnStart + (Framing.ReaderFilters.empty() ? std::string() : Framing.ReaderFilters + ",") +
                 (Rate.empty() ? std::string("setpts=PTS-STARTPTS") : "fps=" + Rate + ":start_time=0"));
  for (const char* A : {"-c:v", "rawvideo", "-pix_fmt", "yuv420p", "-fps_mode", "cfr"}) Read.push_back(A);
  if (!Rate.empty()) {
    Read.push_back("-r");
    Read.push_back(Rate);
  }
  TToolStep TakeStep;
  if (!SoundFile.empty()) {
    std::vector<std::string> Take = {"-nostdin", "-hide_banner", "-loglevel", "error"};
    if (Seek > 0) Take.insert(Take.end(), {"-ss", Seconds(Seek)});
    Take.insert(Take.end(), {"-i", "file:" + Plan.TimingSource});
    if (Start > Seek) Take.insert(Take.end(), {"-ss", Seconds(Start - Seek)});
    if (Length > 0) Take.insert(Take.end(), {"-t", Seconds(Length)});
    Take.insert(Take.end(), {"-map", "0:a:" + std::to_string(Track), "-c:a", "copy"});
    if (DropsHiddenSound) Take.insert(Take.end(), {"-copypriorss:a", "0"});
    Take.insert(Take.end(), {"-f", Kind, "-y", SoundFile});
    TakeStep.Processes.push_back({"ffmpeg", Take, {}, {}, false});
    TakeStep.Activity = "taking the copied sound from the source";
  }
  if (SoundFromFile) {
    // The frames from their file, where they start (the copy puts its lead in the DVD's times).
    for (const char* A : {"-map", "1:a:0", "-c:a", "copy"}) Read.push_back(A);
  } else if (Sound) {
    Read.push_back("-map");
    // A title's sound track by its number on the disc ("-aid 128" is the stream 0x80).
    char Id[32];
    std::snprintf(Id, sizeof Id, "0:i:0x%lx?", L.Has("-aid") ? Track : 0x80L);
    Read.push_back(Title ? std::string(Id) : "0:a:" + std::to_string(Track < 0 ? 0 : Track) + "?");
    if (SoundCopied) {
      // As the source holds it (see above).
      for (const char* A : {"-c:a", "copy"}) Read.push_back(A);
      if (DropsHiddenSound)
        for (const char* A : {"-copypriorss:a", "0"}) Read.push_back(A);
    } else {
      // In floating point, as mencoder's own decoders hand it on: its resampler halves a sound
      // handed to it in 16-bit samples.
      for (const char* A : {"-c:a", "pcm_f32le", "-af"}) Read.push_back(A);
      Read.push_back(std::string(Plan.ClocksApart ? "asetpts=PTS-STARTPTS," : "") + "aresample=async=1:first_pts=0");
      // The channels the line asks of the decoder ("-channels"), as mencoder's own decoder gave
      // them: a mono source asked for six comes as the middle one of six, which the line's
      // mix ("-af pan") then lays where it wants it (mencoder takes six channels in its own order).
      const long Channels = L.Has("-channels") ? WholeNumber(L.LastValue("-channels"), 0) : 0;
      if (Channels > 0) Read.insert(Read.end(), {"-ac", std::to_string(Channels)});
    }
  }
  Read.push_back("-f");
  Read.push_back("nut");
  Read.push_back("pipe:" + std::to_string(PipeFd(Pipe)));

  // The codecs that decode them are ffmpeg's now: a choice of mencoder's decoders goes.
  for (const char* O : {"-demuxer", "-aid", "-ss", "-endpos", "-fps", "-ac", "-vc"}) L.Remove(O);
  std::vector<std::string> Dump;
  if (Title) {
    // mplayer dumps the title (its chapters and angle as the line chose them) as it is.
    // The title alone, as a dvdnav title is without the disc's menus.
    const std::string Number = Plan.DvdTitleSource.substr(Plan.DvdTitleSource.find("://") + 3);
    Dump = {"-nolirc", "-really-quiet", "-dvd-device", L.LastValue("-dvd-device"), "dvd://" + Number};
    for (const char* O : {"-chapter", "-angle"})
      if (L.Has(O)) Dump.insert(Dump.end(), {O, L.LastValue(O)});
    Dump.insert(Dump.end(), {"-dumpstream", "-dumpfile", "/dev/fd/" + std::to_string(PipeFd(DumpPipe))});
    for (const char* O : {"-dvd-device", "-chapter", "-angle", "-alang"}) L.Remove(O);
  }
  // The line's "-aspect" names the source's shape as stored: where the quarter turn now comes
  // before mencoder, the pictures it gets are the other way round.
  if (Framing.ReaderFilters.find("transpose=") != std::string::npos && L.Has("-aspect")) {
    const double Shape = ShapeOf(L.LastValue("-aspect"));
    char Turned[32];
    std::snprintf(Turned, sizeof Turned, "%.4f", 1 / Shape);
    if (Shape > 0) L.Set("-aspect", Turned);
  }
  if (L.Has("-vf")) {
    if (Framing.MencoderChain.empty())
      L.Remove("-vf");
    else
      L.Set("-vf", Framing.MencoderChain);
  }
  // mencoder is handed steady times: it corrects nothing, skips and repeats no picture of its
  // own (its correction skipped every tenth picture of a film under a sound it copies).
  L.Remove("-mc");
  L.InsertFront("-mc", "0");
  if (!L.Has("-noskip")) {
    L.SetFlag("-noskip");
    if (L.Has("-o")) L.MoveToEnd(L.Find("-o"));
  }
  const int Source = L.Find("");
  if (Source < 0) return;
  L.Items[static_cast<std::size_t>(Source)].Value = "/dev/fd/" + std::to_string(PipeFd(Pipe));
  L.InsertFront("-demuxer", "lavf");
  Mencoder.Args = L.Args();
  Mencoder.ReadPipes.push_back(Pipe);
  Step.Processes.push_back({"ffmpeg", Read, {Pipe}, Title ? std::vector<int>{DumpPipe} : std::vector<int>{}, false});
  if (Title) Step.Processes.push_back({"mplayer", Dump, {DumpPipe}, {}, false});
  Step.Activity = "encoding the file, ffmpeg reading the source at its streams' own times";
  Plan.ReadsThroughTimer = true;

  for (std::size_t S = 1; S < Plan.Steps.size(); ++S)
    for (TToolProcess& P : Plan.Steps[S].Processes) {
      if (P.Program != "ffmpeg") continue;
      std::vector<std::string>& A = P.Args;
      // The copied-sound join: the sound from the cut's own start, where ffmpeg began the
      // pictures; its lead goes into the AVI's header.
      if (!Plan.CopiedSoundSource.empty()) {
        for (std::size_t I = 0; I + 1 < A.size(); ++I)
          if (A[I] == "-i" && A[I + 1] == "file:" + Plan.CopiedSoundSource) {
            if (I >= 2 && A[I - 2] == "-ss") {
              A.erase(A.begin() + static_cast<std::ptrdiff_t>(I - 2), A.begin() + static_cast<std::ptrdiff_t>(I));
              I -= 2;
            }
            if (!SoundFile.empty()) {
              // The sound's own file holds the cut already, its frames whole.
              A[I + 1] = SoundFile;
              A.insert(A.begin() + static_cast<std::ptrdiff_t>(I), {"-f", ReadKind});
              for (std::string& Map : A)
                if (Map.rfind("1:a:", 0) == 0) Map = "1:a:0";
            } else if (Start > 0) {
              A.insert(A.begin() + static_cast<std::ptrdiff_t>(I), {"-ss", Seconds(Start)});
            }
            // The sound an edit list hides before the source's start goes as well: copied, it
            // would put the pictures that much after the start.
            if (DropsHiddenSound && std::find(A.begin(), A.end(), "-copypriorss:a") == A.end()) {
              const auto Output = std::find(A.rbegin(), A.rend(), "-f");
              if (Output != A.rend()) A.insert(std::prev(Output.base()), {"-copypriorss:a", "0"});
            }
            Plan.AviSoundStart = SoundStart;
            break;
          }
        // The sound lasts what the source's does, not what its pictures do: a cut ends it.
        for (std::size_t I = 0; I < A.size(); ++I)
          if (A[I] == "-shortest") {
            A.erase(A.begin() + static_cast<std::ptrdiff_t>(I));
            if (Length > 0) A.insert(A.begin() + static_cast<std::ptrdiff_t>(I), {"-t", Seconds(Length)});
            break;
          }
      }
      // A DVD's copied sound: its frames end to end from where it starts, in the 90 kHz ticks
      // of the program stream mencoder wrote. mencoder times a sound it copies through
      // libavformat by its bytes: the copy reads the times as they stand (MencoderPlan.cpp).
      if (SoundCopied)
        for (std::size_t I = 0; I + 1 < A.size(); ++I) {
          if (A[I] == "-i" && (I == 0 || A[I - 1] != "-copyts")) {
            A.insert(A.begin() + static_cast<std::ptrdiff_t>(I), "-copyts");
            ++I;
          } else if (A[I] == "-bsf:a" && A[I + 1].rfind("setts=ts=", 0) == 0 && SoundStart > 0) {
            A[I + 1] += "+" + std::to_string(std::lround(SoundStart * 90000));
          }
        }
    }
  if (!TakeStep.Processes.empty()) {
    Plan.Steps.insert(Plan.Steps.begin(), TakeStep);
    Plan.UsesTempFolder = true;
  }
}

}  // namespace qv::tools
