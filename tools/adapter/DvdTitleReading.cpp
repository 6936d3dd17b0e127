// Reading a DVD title from any chapter or time (see DvdTitleReading.h).
#include "tools/adapter/DvdTitleReading.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tools/adapter/DvdSubtitlePalette.h"
#include "tools/adapter/DvdTitleStreams.h"
#include "tools/adapter/OptionList.h"
#include "tools/adapter/SourceProbe.h"
#include "tools/adapter/SourceReader.h"
#include "tools/adapter/ToolPlanParts.h"
#include "tools/adapter/TrimEnd.h"

namespace qv::tools {

namespace {

// How many of a dump's first packets are read for its first key picture: over a second of a
// title's stream, which starts a chapter with a key picture.
constexpr int DumpProbePackets = 120;
// How far from a dump's first sound a key picture of the same chapter may lie.
constexpr double StrayPictureSeconds = 1.5;

// "00:01:04.200" -> 64.2; NAN for anything else.
double ClockSeconds(const std::string& Text)
{
  double Total = 0;
  std::size_t At = 0;
  int Parts = 0;
  while (At <= Text.size()) {
    const std::size_t Colon = std::min(Text.find(':', At), Text.size());
    const std::string Part = Text.substr(At, Colon - At);
    char* End = nullptr;
    const double V = std::strtod(Part.c_str(), &End);
    if (Part.empty() || !End || *End != '\0' || V < 0) return NAN;
    Total = Total * 60 + V;
    ++Parts;
    At = Colon + 1;
  }
  return Parts >= 1 && Parts <= 3 ? Total : NAN;
}


// "2" or "2-4" -> 2 and 4 (0 for "to the end"); false for anything else.
bool ChapterNumbers(const std::string& Text, int& First, int& Last)
{
  const std::size_t Dash = Text.find('-');
  const std::string A = Text.substr(0, Dash), B = Dash == std::string::npos ? std::string() : Text.substr(Dash + 1);
  const long F = WholeNumber(A, -1), L = B.empty() ? 0 : WholeNumber(B, -1);
  if (F < 1 || L < 0 || (L > 0 && L < F) || F > 9999 || L > 9999) return false;
  First = static_cast<int>(F);
  Last = static_cast<int>(L);
  return true;
}

// Runs mplayer's dump of Title's chapter Chapter (its angle Angle, "" for the first) on Device
// into ffprobe, which reads the dump's first packets (and decodes them, where Captions asks
// whether the pictures carry closed captions); ffprobe's lines in Output. The tools' own
// lines and the adapter's while they are silent (Heartbeat.h) go to the program as a run's do:
// a disc may take a while to open. False when the run failed, or printed more than is kept.
bool ProbeDumpStart(const std::string& Device, const std::string& Title, int Chapter, const std::string& Angle,
                    bool Captions, const TExecutorSettings& Settings, std::string& Output)
{
  Output.clear();
  std::vector<std::string> Probe = {"-v", "error", "-f", "mpeg", "-show_entries",
                                    std::string("format=start_time:stream=index,codec_type,id") + (Captions ? ",closed_captions" : "") +
                                        ":packet=stream_index,pts_time,flags",
                                    "-read_intervals", "%+#" + std::to_string(DumpProbePackets), "-of", "csv"};
  // ffprobe tells that pictures carry closed captions only from pictures it decodes.
  if (Captions) Probe.insert(Probe.begin() + 4, "-count_frames");
  // The lines are a few kilobytes; more than a megabyte of them is no whole answer: none is kept.
  constexpr std::size_t Bound = 1u << 20;
  bool PastBound = false;
  const bool Ran = ProbeTitleDump(Device, Title, {"-chapter", std::to_string(Chapter)}, Angle, Probe,
                                  "looking at where the DVD title's chapter starts", Settings,
                                  [&Output, &PastBound](const char* Piece, std::size_t Size) {
                                    PastBound = PastBound || Size > Bound - Output.size();
                                    if (!PastBound) Output.append(Piece, Size);
                                  });
  if (PastBound) Output.clear();
  return Ran && !PastBound;
}

void Refuse(TToolPlan& Plan, const std::string& Why)
{
  Plan.Steps.clear();
  Plan.Message = "quelvo3 tool adapter: cannot read " + Plan.DvdTitleSource + " as the line asks: " + Why;
  Plan.MessageExitCode = 1;
  Plan.DvdTitleSource.clear();
}

// Where the dump of Plan's title line L could not be placed (what kept it: Dump, the reason:
// Why), the reader decided for the line (SourceReader.h) acted on: a refusal ends the plan with
// the reason, mencoder's own reading leaves the title to it. True where ffmpeg still reads the
// title's dump, from its start as mplayer writes it.
bool KeepsTheDump(TToolPlan& Plan, const TOptionList& L, TSourceFindings::TTitleDump Dump, const std::string& Why)
{
  TSourceFindings Found;
  Found.Title = Dump;
  Found.Why = Why;
  const TSourceReading Reading = SourceReaderOf(L, Found);
  if (Reading.Reader == TSourceReader::Refused) {
    Refuse(Plan, Reading.Why);
    return false;
  }
  if (Reading.Reader == TSourceReader::TitleDump) return true;
  Plan.DvdTitleSource.clear();
  return false;
}

}  // namespace

bool ProbeTitleDump(const std::string& Device, const std::string& Title, const std::vector<std::string>& Place,
                    const std::string& Angle, const std::vector<std::string>& ProbeArgs, const std::string& Activity,
                    const TExecutorSettings& Settings, const std::function<void(const char*, std::size_t)>& Take)
{
  // ffprobe writes its lines into a file of memory that it inherits, above the plan's pipes.
  const int Made = memfd_create("qv-dvd-title-dump", 0);
  if (Made < 0) return false;
  const int Fd = fcntl(Made, F_DUPFD, 100);
  close(Made);
  if (Fd < 0) return false;
  TToolPlan Plan;
  TToolStep Step;
  Step.PipeCount = 1;
  Step.Activity = Activity;
  std::vector<std::string> Dump = {"-nolirc", "-really-quiet", "-dvd-device", Device, Title};
  Dump.insert(Dump.end(), Place.begin(), Place.end());
  if (!Angle.empty()) Dump.insert(Dump.end(), {"-angle", Angle});
  Dump.insert(Dump.end(), {"-dumpstream", "-dumpfile", "/dev/fd/" + std::to_string(PipeFd(0))});
  std::vector<std::string> Probe = ProbeArgs;
  Probe.insert(Probe.end(), {"-o", "/dev/fd/" + std::to_string(Fd), "pipe:" + std::to_string(PipeFd(0))});
  Step.Processes.push_back({"ffprobe", Probe, {}, {0}, false});
  Step.Processes.push_back({"mplayer", Dump, {0}, {}, false});
  Plan.Steps.push_back(Step);
  const bool Ran = RunToolPlan(Plan, std::string(), Settings) == 0;
  lseek(Fd, 0, SEEK_SET);
  char Buffer[65536];
  for (ssize_t Got; (Got = read(Fd, Buffer, sizeof Buffer)) > 0;) Take(Buffer, static_cast<std::size_t>(Got));
  close(Fd);
  return Ran;
}

long DvdSoundStreamId(long Aid) { return Aid >= 0 && Aid < 0x20 ? 0x1c0 + Aid : Aid; }

std::vector<double> DvdChapterStarts(const std::string& IdentifyLines)
{
  std::vector<double> Starts;
  bool Listed = false;
  std::istringstream Lines(IdentifyLines);
  for (std::string Line; std::getline(Lines, Line);) {
    if (Line.rfind("CHAPTERS:", 0) != 0) continue;
    Listed = true;
    Starts.clear();
    std::istringstream Fields(Line.substr(9));
    for (std::string Field; std::getline(Fields, Field, ',');) {
      Field.erase(0, Field.find_first_not_of(" \t"));
      while (!Field.empty() && (Field.back() == '\r' || Field.back() == ' ')) Field.pop_back();
      if (Field.empty()) continue;
      const double S = ClockSeconds(Field);
      // Out of order or unreadable: no chapter times at all.
      if (std::isnan(S) || (!Starts.empty() && S < Starts.back())) return {};
      Starts.push_back(S);
    }
  }
  // mplayer lists no chapter times for a title of one chapter (a film authored without chapter
  // marks): that chapter starts where the title does.
  if (!Listed && DvdTitleValue(IdentifyLines, "CHAPTERS") == "1") Starts.push_back(0);
  return Starts;
}

bool DvdTitleRangeOf(const std::string& Chapters, double Start, double EndPos, const std::vector<double>& Starts,
                     TDvdTitleRange& Range, std::string& Why)
{
  Range = TDvdTitleRange();
  int First = 1, Last = 0;
  if (!Chapters.empty() && !ChapterNumbers(Chapters, First, Last)) {
    Why = "\"" + Chapters + "\" names no chapters";
    return false;
  }
  const bool Whole = First == 1 && Last == 0 && Start <= 0 && EndPos <= 0;
  if (Whole) return true;
  if (Starts.empty()) {
    Why = "the title's chapter times are unknown";
    return false;
  }
  const int Count = static_cast<int>(Starts.size());
  if (First > Count || Last > Count) {
    Why = "the title has " + std::to_string(Count) + " chapter" + (Count == 1 ? "" : "s");
    return false;
  }
  if (Last == Count) Last = 0;
  const double From = Starts[static_cast<std::size_t>(First - 1)] + std::max(Start, 0.0);
  double To = Last > 0 ? Starts[static_cast<std::size_t>(Last)] : NAN;
  if (EndPos > 0) To = std::isnan(To) ? From + EndPos : std::min(To, From + EndPos);
  // The chapter that holds the start, and the one that holds the end.
  int Begin = First;
  while (Begin < Count && Starts[static_cast<std::size_t>(Begin)] <= From) ++Begin;
  Range.FirstChapter = Begin;
  Range.Offset = From - Starts[static_cast<std::size_t>(Begin - 1)];
  if (!std::isnan(To)) {
    if (To <= From) {
      Why = "the cut ends where it starts";
      return false;
    }
    Range.Length = To - From;
    int End = Begin;
    while (End < Count && Starts[static_cast<std::size_t>(End)] < To) ++End;
    // One chapter past it, for the end's sound; none past the title's last.
    Range.LastChapter = End + 1 <= Count ? End + 1 : 0;
  }
  return true;
}

double DumpPicturesLead(const std::string& ProbeLines)
{
  double Start = NAN, Key = NAN;
  std::vector<long> Pictures, Sounds;
  std::vector<std::pair<long, double>> Keys, Times;
  std::istringstream Lines(ProbeLines);
  for (std::string Line; std::getline(Lines, Line);) {
    const std::vector<std::string> F = CsvFields(Line);
    if (F.size() >= 2 && F[0] == "format") Start = DecimalNumber(F[1]);
    else if (F.size() >= 3 && F[0] == "stream" && F[2] == "video") Pictures.push_back(WholeNumber(F[1], -1));
    else if (F.size() >= 3 && F[0] == "stream" && F[2] == "audio") Sounds.push_back(WholeNumber(F[1], -1));
    else if (F.size() >= 4 && F[0] == "packet" && !std::isnan(DecimalNumber(F[2]))) {
      Times.emplace_back(WholeNumber(F[1], -1), DecimalNumber(F[2]));
      if (F[3].find('K') != std::string::npos) Keys.push_back(Times.back());
    }
  }
  if (Pictures.empty()) return NAN;
  // The chapter's sound lies within a second of its pictures. mplayer may write a stray sector
  // of the title's start before a later chapter (the start of its first picture, seconds before
  // the chapter): a key picture that far from the dump's first sound is none of the chapter's.
  double FirstSound = NAN;
  for (const auto& [Stream, Time] : Times)
    if (std::find(Sounds.begin(), Sounds.end(), Stream) != Sounds.end()) {
      FirstSound = Time;
      break;
    }
  for (const auto& [Stream, Time] : Keys)
    if (Stream == Pictures.front() && (std::isnan(FirstSound) || std::fabs(Time - FirstSound) <= StrayPictureSeconds)) {
      Key = Time;
      break;
    }
  if (std::isnan(Start) || std::isnan(Key) || Key < Start) return NAN;
  return Key - Start;
}

int DvdSubtitleStreamOf(const std::string& IdentifyLines, long Sid, const std::string& Languages)
{
  std::vector<std::pair<long, std::string>> Streams;
  std::istringstream Lines(IdentifyLines);
  for (std::string Line; std::getline(Lines, Line);) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ')) Line.pop_back();
    if (Line.rfind("ID_SUBTITLE_ID=", 0) == 0) {
      const long Id = WholeNumber(Line.substr(15), -1);
      if (Id >= 0 && Id < 32 && std::none_of(Streams.begin(), Streams.end(), [&](const auto& S) { return S.first == Id; }))
        Streams.emplace_back(Id, std::string());
    } else if (Line.rfind("ID_SID_", 0) == 0 && Line.find("_LANG=") != std::string::npos) {
      const std::size_t Lang = Line.find("_LANG=");
      const long Id = WholeNumber(Line.substr(7, Lang - 7), -1);
      for (auto& S : Streams)
        if (S.first == Id) S.second = Line.substr(Lang + 6);
    }
  }
  if (Sid >= 0) {
    for (const auto& S : Streams)
      if (S.first == Sid) return static_cast<int>(Sid);
    return -1;
  }
  std::istringstream Wanted(Languages);
  for (std::string Language; std::getline(Wanted, Language, ',');)
    for (const auto& S : Streams)
      if (!Language.empty() && S.second.size() == Language.size() &&
          std::equal(Language.begin(), Language.end(), S.second.begin(),
                     [](char A, char B) { return std::tolower(static_cast<unsigned char>(A)) == std::tolower(static_cast<unsigned char>(B)); }))
        return static_cast<int>(S.first);
  return -1;
}

long DvdSoundTrackOf(const std::string& IdentifyLines, const std::string& Languages)
{
  std::vector<std::pair<long, std::string>> Tracks;
  std::istringstream Lines(IdentifyLines);
  for (std::string Line; std::getline(Lines, Line);) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ')) Line.pop_back();
    if (Line.rfind("ID_AID_", 0) != 0 || Line.find("_LANG=") == std::string::npos) continue;
    const std::size_t Lang = Line.find("_LANG=");
    const long Id = WholeNumber(Line.substr(7, Lang - 7), -1);
    if (Id >= 0) Tracks.emplace_back(Id, Line.substr(Lang + 6));
  }
  std::istringstream Wanted(Languages);
  for (std::string Language; std::getline(Wanted, Language, ',');)
    for (const auto& [Id, Code] : Tracks)
      if (!Language.empty() && Code.size() == Language.size() &&
          std::equal(Language.begin(), Language.end(), Code.begin(),
                     [](char A, char B) { return std::tolower(static_cast<unsigned char>(A)) == std::tolower(static_cast<unsigned char>(B)); }))
        return Id;
  return -1;
}

double DumpCopiedSoundStart(const std::string& ProbeLines, long SoundId, double KeepFrom)
{
  double Start = NAN;
  long Stream = -1, FirstSound = -1;
  std::vector<double> Times;
  std::istringstream Lines(ProbeLines);
  std::vector<std::pair<long, double>> Packets;
  for (std::string Line; std::getline(Lines, Line);) {
    const std::vector<std::string> F = CsvFields(Line);
    if (F.size() >= 2 && F[0] == "format") Start = DecimalNumber(F[1]);
    else if (F.size() >= 3 && F[0] == "stream" && F[2] == "audio") {
      const long Index = WholeNumber(F[1], -1);
      if (FirstSound < 0) FirstSound = Index;
      if (F.size() >= 4 && std::strtol(F[3].c_str(), nullptr, 16) == SoundId) Stream = Index;
    } else if (F.size() >= 3 && F[0] == "packet" && !std::isnan(DecimalNumber(F[2])))
      Packets.emplace_back(WholeNumber(F[1], -1), DecimalNumber(F[2]));
  }
  if (Stream < 0) Stream = FirstSound;
  for (const auto& [Index, Time] : Packets)
    if (Index == Stream) Times.push_back(Time);
  if (std::isnan(Start) || Times.empty()) return NAN;
  // A title's sound runs on without a gap, each frame as long as the one before: the frame the
  // copy starts with is the first whose time is not before the reading's start.
  const double From = Start + KeepFrom;
  double Frame = 0;
  for (std::size_t I = 1; I < Times.size(); ++I) {
    const double Step = Times[I] - Times[I - 1];
    if (Step > 0.001 && Step < 0.2 && (Frame == 0 || Step < Frame)) Frame = Step;
  }
  for (const double Time : Times)
    if (Time >= From - 0.0001) return Time - From;
  if (Frame == 0) return NAN;
  const double Last = Times.back();
  return Last + std::ceil((From - Last) / Frame - 0.0001) * Frame - From;
}

bool DumpCarriesCaptions(const std::string& ProbeLines)
{
  std::istringstream Lines(ProbeLines);
  for (std::string Line; std::getline(Lines, Line);) {
    const std::vector<std::string> F = CsvFields(Line);
    if (F.size() >= 4 && F[0] == "stream" && F[2] == "video" && F[3] == "1") return true;
  }
  return false;
}

double DumpPicturesStart(const std::string& ProbeLines)
{
  long Pictures = -1;
  std::vector<std::pair<long, double>> Packets;
  std::istringstream Lines(ProbeLines);
  for (std::string Line; std::getline(Lines, Line);) {
    const std::vector<std::string> F = CsvFields(Line);
    if (F.size() >= 3 && F[0] == "stream" && F[2] == "video" && Pictures < 0) Pictures = WholeNumber(F[1], -1);
    else if (F.size() >= 3 && F[0] == "packet" && !std::isnan(DecimalNumber(F[2])))
      Packets.emplace_back(WholeNumber(F[1], -1), DecimalNumber(F[2]));
  }
  const double Start = DumpStart(ProbeLines);
  // The stream starts with its first packet's time, as libavformat reads it: a picture after it
  // in the stream shown before it (of an open group, decoded from the chapter before) moves
  // nothing.
  double First = NAN;
  for (const auto& [Stream, Time] : Packets)
    if (Stream == Pictures) {
      First = Time;
      break;
    }
  return std::isnan(Start) || std::isnan(First) || First < Start ? NAN : First - Start;
}

double DumpStart(const std::string& ProbeLines)
{
  std::istringstream Lines(ProbeLines);
  for (std::string Line; std::getline(Lines, Line);) {
    const std::vector<std::string> F = CsvFields(Line);
    if (F.size() >= 2 && F[0] == "format") return DecimalNumber(F[1]);
  }
  return NAN;
}

std::string DvdSubtitleLeadPack(int Stream, double Start)
{
  // The disc's 33-bit clock of 90 kHz; the pack's own clock reference 0 (ffmpeg times packets by
  // their stamps), at DVD's mux rate of 10.08 Mbit/s (in units of 50 bytes a second).
  const std::uint64_t Pts = static_cast<std::uint64_t>(std::llround(std::max(Start, 0.0) * 90000)) & ((1ULL << 33) - 1);
  const unsigned Rate = 25200;
  std::string Pack = {'\x00', '\x00', '\x01', '\xba', '\x44', '\x00', '\x04', '\x00', '\x04', '\x01'};
  Pack += static_cast<char>((Rate >> 14) & 0xff);
  Pack += static_cast<char>((Rate >> 6) & 0xff);
  Pack += static_cast<char>(((Rate << 2) & 0xfc) | 0x03);
  Pack += '\xf8';
  // An empty subpicture: its size (10 bytes), where its one control sequence is (4), and that
  // sequence: at once, itself the last, "stop display", end.
  const std::string Subpicture = {'\x00', '\x0a', '\x00', '\x04', '\x00', '\x00', '\x00', '\x04', '\x02', '\xff'};
  std::string Packet = {'\x81', '\x80', '\x05'};
  Packet += static_cast<char>(0x21 | ((Pts >> 29) & 0x0e));
  Packet += static_cast<char>((Pts >> 22) & 0xff);
  Packet += static_cast<char>(((Pts >> 14) & 0xfe) | 0x01);
  Packet += static_cast<char>((Pts >> 7) & 0xff);
  Packet += static_cast<char>(((Pts << 1) & 0xfe) | 0x01);
  Packet += static_cast<char>(0x20 + (Stream & 0x1f));
  Packet += Subpicture;
  // A private stream 1 packet, its length, what it holds.
  Pack += std::string{'\x00', '\x00', '\x01', '\xbd'};
  Pack += static_cast<char>((Packet.size() >> 8) & 0xff);
  Pack += static_cast<char>(Packet.size() & 0xff);
  return Pack + Packet;
}

std::string DumpChapters(const TDvdTitleRange& Range)
{
  return std::to_string(Range.FirstChapter) + (Range.LastChapter > 0 ? "-" + std::to_string(Range.LastChapter) : "");
}

void ProbeDvdTitleRange(TToolPlan& Plan, const TExecutorSettings& Settings)
{
  if (Plan.DvdTitleSource.empty() || Plan.Steps.empty() || Plan.Steps[0].Processes.empty()) return;
  const TOptionList L = MencoderOptions(Plan.Steps[0].Processes[0].Args);
  const double Start = L.Has("-ss") ? TrimSeconds(L.LastValue("-ss")) : 0;
  const double EndPos = L.Has("-endpos") ? TrimSeconds(L.LastValue("-endpos")) : 0;
  const std::string Chapters = L.LastValue("-chapter");
  // The disc's own subtitles: drawn by ffmpeg, which needs to know their stream and colours.
  const bool Subtitled = L.Has("-sid") || L.Has("-slang");
  // Closed captions: taken out of the same dump and drawn by ffmpeg, where the pictures carry them.
  const bool Captions = L.Has("-subcc");
  // Where the dump cannot be placed, the line's reader falls back by the one ladder
  // (SourceReader.h).
  using TDump = TSourceFindings::TTitleDump;
  if (FindTool("mplayer", Settings).empty()) {
    KeepsTheDump(Plan, L, TDump::NoMplayer, "mplayer, which reads the title's chapters, is not installed");
    return;
  }
  if (FindTool("ffprobe", Settings).empty()) {
    KeepsTheDump(Plan, L, TDump::NoFfprobe, "ffprobe, which finds where the chapter's pictures start, is not installed");
    return;
  }
  // Identified as the title mplayer dumps: the "dvdnav://" form names no chapter times.
  const std::string Number = Plan.DvdTitleSource.substr(Plan.DvdTitleSource.find("://") + 3);
  const std::string Device = L.LastValue("-dvd-device");
  std::string Identify;
  IdentifyDvdTitle(Device, "dvd://" + Number, Settings, Identify);
  // A sound track chosen by its language ("-alang en,de") is the first of the title's in one of
  // them, named by its number as "-aid" names it; none in them leaves the title's first, as
  // mplayer leaves it.
  long SoundId = DvdSoundStreamId(L.Has("-aid") ? WholeNumber(L.LastValue("-aid"), 0x80) : 0x80);
  if (L.Has("-alang") && !L.Has("-aid")) {
    TOptionList Line = MencoderOptions(Plan.Steps[0].Processes[0].Args);
    const long Chosen = DvdSoundTrackOf(Identify, Line.LastValue("-alang"));
    Line.Remove("-alang");
    if (Chosen >= 0) {
      Line.InsertFront("-aid", std::to_string(Chosen));
      SoundId = DvdSoundStreamId(Chosen);
    }
    Plan.Steps[0].Processes[0].Args = Line.Args();
  }
  TDvdTitleRange Range;
  std::string Why;
  if (!DvdTitleRangeOf(Chapters, Start, EndPos, DvdChapterStarts(Identify), Range, Why)) {
    if (!KeepsTheDump(Plan, L, TDump::NoChapterTimes, Why)) return;
    // A title whose chapter times identification does not tell: it is read from its start, as
    // mplayer dumps it, or, with its subtitles or closed captions (which the dump's first packets
    // tell of), for the cut's length.
    if (!Subtitled && !Captions) return;
    Range = TDvdTitleRange();
    Range.Length = std::max(EndPos, 0.0);
  }
  int Stream = -1;
  std::string Palette;
  if (Subtitled) {
    const long Sid = L.Has("-sid") ? WholeNumber(L.LastValue("-sid"), -2) : -1;
    Stream = Sid < -1 ? -1 : DvdSubtitleStreamOf(Identify, Sid, L.LastValue("-slang"));
    if (Stream < 0) {
      KeepsTheDump(Plan, L, TDump::NoSubtitles,
                   "the title has no subtitle stream " +
                       (L.Has("-sid") ? L.LastValue("-sid") : "in \"" + L.LastValue("-slang") + "\""));
      return;
    }
    Palette = DvdSubtitlePalette(Device, static_cast<int>(WholeNumber(Number, 0)), Why);
    if (Palette.empty()) {
      KeepsTheDump(Plan, L, TDump::NoSubtitles, Why);
      return;
    }
  }
  std::string Lines;
  const bool Probed =
      ProbeDumpStart(Device, "dvd://" + Number, Range.FirstChapter, L.LastValue("-angle"), Captions, Settings, Lines);
  const double Lead = Probed ? DumpPicturesLead(Lines) : NAN;
  if (std::isnan(Lead)) {
    KeepsTheDump(Plan, L, TDump::NoKeyPicture,
                 "no key picture was found where chapter " + std::to_string(Range.FirstChapter) + " starts");
    return;
  }
  Plan.DvdDumpChapters = DumpChapters(Range);
  Plan.DvdKeepFrom = Lead + Range.Offset;
  Plan.DvdKeepLength = Range.Length;
  // What the title's own streams hold of a reading that runs to its end, for the program's check.
  TellDvdTitleStreams(Device, "dvd://" + Number, L.LastValue("-angle"), SoundId, Range, Identify, Settings);
  const double PicturesLead = DumpPicturesStart(Lines);
  Plan.DvdPicturesLead = std::isnan(PicturesLead) ? 0 : PicturesLead;
  if (L.LastValue("-oac") == "copy" && !L.Has("-nosound")) {
    // The copied sound's first frame, as the reading takes it (its track by its number on the
    // disc, DvdSoundStreamId, as SourceReading.cpp maps it).
    const double SoundStart = DumpCopiedSoundStart(Lines, SoundId, Plan.DvdKeepFrom);
    Plan.DvdCopiedSoundStart = std::isnan(SoundStart) ? 0 : SoundStart;
  }
  // The captions are taken out of a dump of the same chapters, timed from its first key picture
  // on the disc's clock (a stray picture before it, or one decoded from no key picture, moves
  // nothing), which lies Lead seconds after the dump's start.
  Plan.DrawsCaptions = Captions && DumpCarriesCaptions(Lines);
  if (Plan.DrawsCaptions) {
    Plan.DvdCaptionsFrom = DumpStart(Lines) + Lead;
    Plan.DvdKeyPictureLead = Lead;
  }
  if (Stream >= 0) {
    Plan.DvdSubtitleStream = Stream;
    Plan.DvdSubtitlePalette = Palette;
    Plan.DvdSubtitleLead = DvdSubtitleLeadPack(Stream, DumpStart(Lines));
  }
}

}  // namespace qv::tools
