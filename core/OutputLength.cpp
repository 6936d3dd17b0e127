#include "core/OutputLength.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "core/MainForm.h"
#include "core/ToolBatch.h"
#include "core/qv_detect.h"
#include "core/qv_functions.h"
#include "platform/os/CommandLine.h"
#include "platform/os/ToolLinks.h"
#include "platform/rtl/MathUtils.h"

namespace {

// A number written whole ("12.340000", "-0.023220"); false for "N/A", "" or anything else.
bool NumberOf(const String& Text, double& Value)
{
  if (Text.empty()) return false;
  char* End = nullptr;
  Value = std::strtod(Text.c_str(), &End);
  return End != Text.c_str() && *End == '\0' && std::isfinite(Value);
}

bool HasWord(const String& Options, const char* Word)
{
  std::istringstream Words(Options);
  for (String W; Words >> W;)
    if (W == Word) return true;
  return false;
}

}  // namespace

double PartExpectedSeconds(const String& PartText, double SourceSeconds)
{
  if (!(SourceSeconds > 0)) return -1;
  double Start = 0, Range = -1;
  std::istringstream Words(PartText);
  for (String Word; Words >> Word;) {
    if (Word == "-chapter") return -1;
    String Value;
    if ((Word == "-ss" || Word == "-endpos") && Words >> Value) {
      char* End = nullptr;
      const double V = std::strtod(Value.c_str(), &End);
      if (End == Value.c_str() || *End != '\0' || V < 0) return -1;
      (Word == "-ss" ? Start : Range) = V;
    }
  }
  double Expected = SourceSeconds - Start;
  if (Range >= 0) Expected = std::min(Expected, Range);
  return Expected > 0 ? Expected : -1;
}

bool LastsTooShort(double LastsSeconds, double ExpectedSeconds)
{
  if (!(ExpectedSeconds > 0)) return false;
  const double Short = ExpectedSeconds - LastsSeconds;
  return Short > OutputShortSlackSeconds && Short > OutputShortSlackShare * ExpectedSeconds;
}

bool LastsTooLong(double LastsSeconds, double ExpectedSeconds)
{
  if (!(ExpectedSeconds > 0)) return false;
  return LastsSeconds - ExpectedSeconds > OutputLongSlackSeconds;
}

TLengthPairTexts LengthPairTexts(double FirstSeconds, double SecondSeconds)
{
  TLengthPairTexts T{SecondsToHMS(FirstSeconds), SecondsToHMS(SecondSeconds)};
  if (!(FirstSeconds >= 0) || !(SecondSeconds >= 0)) return T;
  // The gaps in tenths of a second: the one the whole seconds show and the true one.
  const Int64 Tenths[2] = {Round(FirstSeconds * 10), Round(SecondSeconds * 10)};
  const Int64 Shown = (Round(FirstSeconds) - Round(SecondSeconds)) * 10, Real = Tenths[0] - Tenths[1];
  const Int64 Off = std::llabs(Shown - Real);
  const bool Misleads = (Off > 2 && Off * 20 > std::llabs(Real)) || (std::llabs(Shown) <= 10 && Off != 0);
  if (!Misleads) return T;
  // H:MM:SS.s
  String* Texts[2] = {&T.First, &T.Second};
  for (int I = 0; I < 2; ++I) {
    const Int64 Whole = Tenths[I] / 10;
    *Texts[I] = Format("%1.1d:%2.2d:%2.2d", Whole / 3600, (Whole % 3600) / 60, Whole % 60) + "." + IntToStr(Tenths[I] % 10);
  }
  return T;
}

String PacketProbeArguments()
{
  return " -v error -show_entries packet=codec_type,pts_time,dts_time,duration_time -of csv=p=0";
}

void TPacketSpans::Take(const String& Line)
{
  std::istringstream Fields(Trim(Line));
  String Kind, Pts, Dts, Duration;
  std::getline(Fields, Kind, ',');
  std::getline(Fields, Pts, ',');
  std::getline(Fields, Dts, ',');
  std::getline(Fields, Duration, ',');
  const int K = Kind == "video" ? 0 : Kind == "audio" ? 1 : -1;
  double At = 0, Lasts = 0;
  if (K < 0 || !(NumberOf(Pts, At) || NumberOf(Dts, At))) return;
  if (!NumberOf(Duration, Lasts) || Lasts < 0) Lasts = 0;
  // Times no file holds (past a million hours) would overflow the spans.
  if (std::fabs(At) > 3.6e9 || Lasts > 3.6e9) return;
  FStart = FAny ? std::min(FStart, At) : At;
  FAny = true;
  FEnd[K] = FSeen[K] ? std::max(FEnd[K], At + Lasts) : At + Lasts;
  FSeen[K] = true;
}

TStreamLengths TPacketSpans::Lengths() const
{
  TStreamLengths L;
  if (FSeen[0]) L.Pictures = std::max(0.0, FEnd[0] - FStart);
  if (FSeen[1]) L.Sound = std::max(0.0, FEnd[1] - FStart);
  return L;
}

TStreamWants WantedStreams(const String& Options, bool SourceHasSound)
{
  TStreamWants W;
  W.Pictures = Options.find("rawaudio") == String::npos && !HasWord(Options, "-vn");
  W.Sound = SourceHasSound && !HasWord(Options, "-nosound") && !HasWord(Options, "-an");
  return W;
}

TLengthVerdict JudgeStreamLengths(const TStreamLengths& Lasts, const TStreamLengths& Expected, double ReachSeconds,
                                  const TStreamWants& Wants, const TStreamWants& Measured, double ClaimedSeconds)
{
  TLengthVerdict V;
  V.Ends = std::max(Lasts.Pictures, Lasts.Sound);
  struct TKind {
    bool Wanted, Measured;
    double Lasts, Expected;
    double* Target;
    const char* Name;
    const char* Verb;
  };
  TKind Kinds[] = {
      {Wants.Pictures, Measured.Pictures, Lasts.Pictures, Expected.Pictures, &V.Targets.Pictures, "pictures", "last"},
      {Wants.Sound, Measured.Sound, Lasts.Sound, Expected.Sound, &V.Targets.Sound, "sound", "lasts"}};
  double Longest = -1, Shortest = -1, Farthest = -1;
  for (const TKind& K : Kinds) {
    if (!K.Wanted) continue;
    Longest = std::max(Longest, K.Lasts);
    if (!(K.Expected > 0)) continue;
    Shortest = Shortest > 0 ? std::min(Shortest, K.Expected) : K.Expected;
    Farthest = std::max(Farthest, K.Expected);
  }
  const bool Reached = ReachSeconds > 0;
  const double Held = Reached ? std::max(ReachSeconds, Longest) : Longest;
  // Every wanted kind's length is the source's own stream's, measured (not a header's claim); the
  // farthest such length of any kind, wanted or not.
  double MeasuredFarthest = -1;
  bool WantedMeasured = Farthest > 0;
  for (const TKind& K : Kinds) {
    if (K.Measured && K.Expected > 0) MeasuredFarthest = std::max(MeasuredFarthest, K.Expected);
    if (K.Wanted && !(K.Measured && K.Expected > 0)) WantedMeasured = false;
  }
  // The tool stopped before even the shortest stream should have ended: the source ends there.
  const bool EndsEarly = Reached && Shortest > 0 && LastsTooShort(Held, Shortest);
  // A source whose streams were measured short of what its header claims (an AVI cut off keeps
  // its header's frame count): every stream ends where the file does, each is held to its own,
  // and the note says how far the file goes.
  const bool ClaimUnheld = !EndsEarly && Reached && ClaimedSeconds > 0 && WantedMeasured &&
                           LastsTooShort(MeasuredFarthest, ClaimedSeconds) && LastsTooShort(Held, ClaimedSeconds);
  if (EndsEarly || ClaimUnheld) {
    const TLengthPairTexts T = LengthPairTexts(Held, EndsEarly ? Farthest : ClaimedSeconds);
    V.Note = "the source ends early: it holds " + T.First + " of " + T.Second;
  }
  const double ReadPast = Reached && Farthest > 0 ? std::max(0.0, ReachSeconds - Farthest) : 0;
  for (const TKind& K : Kinds) {
    if (!K.Wanted) continue;
    double Target = Held > 0 ? Held : -1;
    if (K.Expected > 0) Target = EndsEarly ? std::min(K.Expected, Held) : K.Expected;
    *K.Target = Target;
    String Fault;
    if (K.Lasts < 0)
      Fault = "the output has no " + String(K.Name) + (Target > 0 ? " (it should last " + SecondsToHMS(Target) + ")" : String());
    else if (LastsTooShort(K.Lasts, Target) ||
             (K.Expected > 0 && LastsTooLong(K.Lasts, Target + (K.Measured ? 0 : ReadPast))))
    {
      const TLengthPairTexts T = LengthPairTexts(K.Lasts, Target);
      Fault = "the " + String(K.Name) + " " + K.Verb + " " + T.First + " of " + T.Second;
    }
    if (!Fault.empty()) V.Fault += (V.Fault.empty() ? "" : "; ") + Fault;
  }
  // The tool's position runs on the pictures' clock: where every wanted stream's own length in
  // the source is known, the file can hold no more than the farthest of them.
  V.Reach = ReachSeconds;
  if (Reached && WantedMeasured) V.Reach = std::min(ReachSeconds, std::max(V.Targets.Pictures, V.Targets.Sound));
  return V;
}

TLengthVerdict JudgeStreamLengths(const TStreamLengths& Lasts, double ExpectedSeconds, double ReachSeconds,
                                  const TStreamWants& Wants)
{
  TStreamLengths Expected;
  Expected.Pictures = Expected.Sound = ExpectedSeconds;
  return JudgeStreamLengths(Lasts, Expected, ReachSeconds, Wants, TStreamWants{false, false});
}

TStreamLengths PartStreamTargets(const String& PartText, double SourceSeconds, const TStreamLengths& Own,
                                 const TStreamLengths& Told, TStreamWants& Measured)
{
  TStreamLengths E;
  struct TKind {
    double Own, Told;
    double* Expected;
    bool* Measured;
  } Kinds[] = {{Own.Pictures, Told.Pictures, &E.Pictures, &Measured.Pictures}, {Own.Sound, Told.Sound, &E.Sound, &Measured.Sound}};
  for (const TKind& K : Kinds) {
    *K.Measured = K.Told > 0 || K.Own > 0;
    *K.Expected = K.Told > 0 ? K.Told : PartExpectedSeconds(PartText, K.Own > 0 ? K.Own : SourceSeconds);
  }
  return E;
}

bool ReadToldTitleStreams(const String& Line, TStreamLengths& Told)
{
  static const String Prefix = "quelvo3 tool adapter: title streams: ";
  if (Line.rfind(Prefix, 0) != 0) return false;
  std::istringstream Words(Line.substr(Prefix.size()));
  TStreamLengths T;
  String Kind, Value, Unit;
  for (int I = 0; I < 2 && Words >> Kind >> Value >> Unit; ++I) {
    double V = -1;
    if (!NumberOf(Value, V) || !(V > 0)) V = -1;
    if (Kind == "pictures") T.Pictures = V;
    else if (Kind == "sound") T.Sound = V;
  }
  Told = T;
  return true;
}

namespace {

// Runs ffprobe (found on PATH) with Arguments on File through the main runner's settings, under
// the crop watchdog (a silent probe is killed), every line it prints to Sink. False with Why set
// when it did not run whole.
bool RunProbe(const String& Arguments, const String& File, const std::function<void(const String&)>& Sink, String& Why)
{
  Why.clear();
  const String Probe = qv::os::FindProgramOnSystemPath("ffprobe");
  if (Probe.empty()) {
    Why = "ffprobe is not installed";
    return false;
  }
  TDetectionLineFeed Feed(Sink);
  TToolBatch Batch(Form1->XcCreateProcess1, WorkFolder, 1);
  // Every line is a packet that counts: none is dropped when the window falls behind on a busy
  // machine (a listing short of its last minute measured the file cut short).
  Batch.KeepsAllOutput = true;
  // The quoted path is absolute: it starts with "/", never reads as an option or a protocol.
  const int Chain = Batch.Add({qv::os::QuoteCommandLinePath(Probe) + Arguments + " " + qv::os::QuoteCommandLinePath(File)});
  Batch.MayStart = [](int) { return !StopRequested && !SkipRequested; };
  Batch.OnStart = [](int, const String&) { StallTicks = 0; };
  Batch.OnRead = [&Feed](int, const String& S, const TXcReader* Reader) {
    StallTicks = 0;
    Feed.Report(S, Reader);
  };
  StallTicks = 0;
  Form1->croptimer->SetEnabled(true);
  try {
    Batch.Run();
  } catch (...) {
    Form1->croptimer->SetEnabled(false);
    throw;
  }
  Form1->croptimer->SetEnabled(false);
  Feed.Flush();
  if (!Batch.Started(Chain)) {
    Why = "the run was stopped";
    return false;
  }
  if (Batch.Killed(Chain)) {
    Why = "ffprobe was stopped before it had read the whole file";
    return false;
  }
  return true;
}

}  // namespace

TStreamLengths MeasureStreamLengths(const String& File, String& Why)
{
  // Every packet gives a line: each is read as it comes, none is kept.
  TPacketSpans Spans;
  if (!RunProbe(PacketProbeArguments(), File, [&Spans](const String& Line) { Spans.Take(Line); }, Why)) return {};
  if (!Spans.Any()) Why = "ffprobe read no packets from it";
  return Spans.Lengths();
}

TStreamLengths ReadSourceStreamLengths(const String& File, String& Why)
{
  String Lines;
  if (!RunProbe(SourceProbeArguments(false), File, [&Lines](const String& Line) { Lines += Trim(Line) + "\n"; }, Why))
    return {};
  const TStreamLengths L = ProbedStreamLengths(Lines);
  // A container that tells no stream's length (a Matroska file from GStreamer): its packets do.
  if (ProbedStreamsUntold(Lines) || (L.Pictures < 0 && L.Sound < 0)) {
    const TStreamLengths Packets = MeasureStreamLengths(File, Why);
    if (!Why.empty()) Why = "ffprobe told no stream's length and " + Why;
    return Packets;
  }
  return L;
}
