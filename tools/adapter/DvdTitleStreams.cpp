// What a DVD title's own streams hold of the range a line reads (see DvdTitleStreams.h).
#include "tools/adapter/DvdTitleStreams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/adapter/AdapterOutput.h"
#include "tools/adapter/OptionList.h"
#include "tools/adapter/SourceProbe.h"
#include "tools/adapter/TrimEnd.h"

namespace qv::tools {

namespace {

// The end of stream Index, NAN where no packet of it was listed.
double EndOf(const std::map<long, double>& Ends, long Index)
{
  const auto At = Ends.find(Index);
  return At == Ends.end() ? NAN : At->second;
}

}  // namespace

void TDumpStreamEnds::Take(const std::string& Line)
{
  const std::vector<std::string> F = CsvFields(Line);
  if (F.size() >= 3 && F[0] == "packet") {
    const long Index = WholeNumber(F[1], -1);
    const double At = DecimalNumber(F[2]);
    double Lasts = F.size() >= 4 ? DecimalNumber(F[3]) : NAN;
    if (Index < 0 || std::isnan(At)) return;
    if (std::isnan(Lasts) || Lasts < 0) Lasts = 0;
    if (std::isnan(FFirst) || At < FFirst) FFirst = At;
    const auto Known = FEnds.find(Index);
    if (Known == FEnds.end()) FEnds.emplace(Index, At + Lasts);
    else Known->second = std::max(Known->second, At + Lasts);
  } else if (F.size() >= 3 && F[0] == "stream") {
    const long Index = WholeNumber(F[1], -1);
    if (Index < 0) return;
    if (F[2] == "video") FPictures.push_back(Index);
    if (F[2] == "audio") FSounds.emplace_back(Index, F.size() >= 4 ? std::strtol(F[3].c_str(), nullptr, 16) : -1);
  }
}

double TDumpStreamEnds::FirstPacket() const { return FFirst; }

double TDumpStreamEnds::PicturesEnd() const { return FPictures.empty() ? NAN : EndOf(FEnds, FPictures.front()); }

double TDumpStreamEnds::SoundEnd(long SoundId) const
{
  if (FSounds.empty()) return NAN;
  long Index = FSounds.front().first;
  for (const auto& [I, Id] : FSounds)
    if (Id == SoundId) {
      Index = I;
      break;
    }
  return EndOf(FEnds, Index);
}

TTitleStreams RangeStreamLengths(double From, double To, bool Cut, double TitleSeconds, double SoundBeforePictures)
{
  TTitleStreams S;
  if (!(TitleSeconds > 0) || !(From >= 0) || !(To > From)) return S;
  // The title lasts as long as its longer stream: the other ends as much before.
  const bool SoundKnown = !std::isnan(SoundBeforePictures);
  const double PicturesEnd = TitleSeconds - (SoundKnown ? std::max(0.0, -SoundBeforePictures) : 0.0);
  const double SoundEnd = TitleSeconds - (SoundKnown ? std::max(0.0, SoundBeforePictures) : 0.0);
  const double Pictures = (Cut ? std::min(To, PicturesEnd) : PicturesEnd) - From;
  const double Sound = (Cut ? std::min(To, SoundEnd) : SoundEnd) - From;
  if (Pictures > 0) S.Pictures = Pictures;
  if (SoundKnown && Sound > 0) S.Sound = Sound;
  return S;
}

std::string TitleStreamsLine(const TTitleStreams& Streams)
{
  char Line[128];
  std::snprintf(Line, sizeof Line, "quelvo3 tool adapter: title streams: pictures %.2f s, sound %.2f s",
                Streams.Pictures > 0 ? Streams.Pictures : -1.0, Streams.Sound > 0 ? Streams.Sound : -1.0);
  return Line;
}

long long DvdTitleTailSkip(const std::string& Identify, double LastChapterSeconds)
{
  if (!(LastChapterSeconds > DvdWholeChapterSeconds)) return -1;
  long long Start = -1, End = -1;
  for (std::size_t At = 0; (At = Identify.find("DVD start=", At)) != std::string::npos; At += 10) {
    if (At > 0 && Identify[At - 1] != '\n') continue;
    long long S = -1, E = -1;
    if (std::sscanf(Identify.c_str() + At, "DVD start=%lld end=%lld", &S, &E) == 2 && S >= 0 && E > S) {
      Start = S;
      End = E;
    }
  }
  if (Start < 0) return -1;
  const long long Bytes = (End - Start) * 2048;
  const auto Tail = static_cast<long long>(DvdTailSeconds * DvdMostBytesPerSecond);
  return Bytes > Tail ? Bytes - Tail : -1;
}

bool DvdTailHoldsTheEnds(const TDumpStreamEnds& Ends, long SoundId, double LastChapterSeconds)
{
  const double Pictures = Ends.PicturesEnd(), Span = Pictures - Ends.FirstPacket();
  return !std::isnan(Pictures) && !std::isnan(Ends.SoundEnd(SoundId)) && Span >= DvdTailSeconds - 5 &&
         Span <= LastChapterSeconds + 1;
}

namespace {

// Dumps Title from its chapter LastChapter (Skip < 0) or from Skip bytes into it to its end into
// ffprobe; false where a tool failed.
bool DumpStreamEnds(const std::string& Device, const std::string& Title, const std::string& Angle, int LastChapter,
                    long long Skip, const TExecutorSettings& Settings, TDumpStreamEnds& Ends)
{
  // mplayer seeks by the byte before it dumps, from the title's start; a chapter it seeks to
  // would undo that.
  const std::vector<std::string> Place = Skip >= 0 ? std::vector<std::string>{"-sb", std::to_string(Skip)}
                                                   : std::vector<std::string>{"-chapter", std::to_string(LastChapter)};
  // A dump that starts amid a picture makes ffprobe complain of it, harmlessly.
  const std::vector<std::string> Probe = {"-v", Skip >= 0 ? "fatal" : "error", "-f", "mpeg", "-show_entries",
                                          "stream=index,codec_type,id:packet=stream_index,pts_time,duration_time", "-of",
                                          "csv"};
  // A packet a line: read as they come, only each stream's end kept.
  std::string Pending;
  const bool Ran = ProbeTitleDump(Device, Title, Place, Angle, Probe, "measuring where the DVD title's sound ends", Settings,
                                  [&Pending, &Ends](const char* Piece, std::size_t Size) {
                                    Pending.append(Piece, Size);
                                    std::size_t Begin = 0;
                                    for (std::size_t End; (End = Pending.find('\n', Begin)) != std::string::npos;
                                         Begin = End + 1)
                                      Ends.Take(Pending.substr(Begin, End - Begin));
                                    Pending.erase(0, Begin);
                                  });
  if (!Pending.empty()) Ends.Take(Pending);
  return Ran;
}

}  // namespace

void TellDvdTitleStreams(const std::string& Device, const std::string& Title, const std::string& Angle, long SoundId,
                         const TDvdTitleRange& Range, const std::string& Identify, const TExecutorSettings& Settings)
{
  if (Range.LastChapter != 0) return;
  const double TitleSeconds = DvdTitleSeconds(Identify);
  const std::vector<double> Starts = DvdChapterStarts(Identify);
  if (!(TitleSeconds > 0) || static_cast<std::size_t>(Range.FirstChapter) > std::max<std::size_t>(Starts.size(), 1)) return;
  const double From = (Starts.empty() ? 0 : Starts[static_cast<std::size_t>(Range.FirstChapter - 1)]) + Range.Offset;
  const bool Cut = Range.Length > 0;
  const double To = Cut ? From + Range.Length : TitleSeconds;
  const int LastChapter = std::max(static_cast<int>(Starts.size()), 1);
  const double LastChapterSeconds = TitleSeconds - (Starts.empty() ? 0 : Starts.back());
  // Only the title's end matters: a long last chapter is read from where its last seconds start,
  // the whole chapter where that tail does not hold both streams' ends as it should.
  TDumpStreamEnds Ends;
  bool Ran = false;
  if (const long long Skip = DvdTitleTailSkip(Identify, LastChapterSeconds); Skip >= 0) {
    Ran = DumpStreamEnds(Device, Title, Angle, LastChapter, Skip, Settings, Ends);
    if (!Ran || !DvdTailHoldsTheEnds(Ends, SoundId, LastChapterSeconds)) Ran = false;
  }
  if (!Ran) {
    Ends = TDumpStreamEnds();
    Ran = DumpStreamEnds(Device, Title, Angle, LastChapter, -1, Settings, Ends);
  }
  const double Pictures = Ends.PicturesEnd();
  if (!Ran || std::isnan(Pictures)) return;
  const double Sound = Ends.SoundEnd(SoundId);
  const TTitleStreams Streams = RangeStreamLengths(From, To, Cut, TitleSeconds, std::isnan(Sound) ? NAN : Pictures - Sound);
  if (Streams.Pictures > 0) WriteOwnLine(Settings.OutputFd, TitleStreamsLine(Streams));
}

}  // namespace qv::tools
