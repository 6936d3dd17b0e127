#include "core/OutputLength.h"

#include <algorithm>
#include <sstream>

#include "core/MainForm.h"
#include "core/SourceLength.h"
#include "core/ToolBatch.h"
#include "core/qv_detect.h"
#include "core/qv_functions.h"
#include "platform/os/CommandLine.h"
#include "platform/os/ToolLinks.h"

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

String OutputShortReason(double LastsSeconds, double ExpectedSeconds)
{
  if (!(LastsSeconds > 0) || !(ExpectedSeconds > 0)) return String();
  const double Short = ExpectedSeconds - LastsSeconds;
  if (Short <= OutputShortSlackSeconds || Short <= OutputShortSlackShare * ExpectedSeconds) return String();
  return "the output lasts " + SecondsToHMS(LastsSeconds) + " of " + SecondsToHMS(ExpectedSeconds);
}

double MeasureOutputLength(const String& File, String& Why)
{
  Why.clear();
  const String Probe = qv::os::FindProgramOnSystemPath("ffprobe");
  if (Probe.empty()) {
    Why = "ffprobe is not installed";
    return -1;
  }
  String Lines;
  TDetectionLineFeed Feed([&Lines](const String& Line) { Lines += Trim(Line) + "\n"; });
  TToolBatch Batch(Form1->XcCreateProcess1, WorkFolder, 1);
  // The quoted path is absolute: it starts with "/", never reads as an option or a protocol.
  const int Chain = Batch.Add({qv::os::QuoteCommandLinePath(Probe) + LengthProbeArguments(false) + " " +
                               qv::os::QuoteCommandLinePath(File)});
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
    return -1;
  }
  if (Batch.Killed(Chain)) {
    Why = "ffprobe was stopped before it told the length";
    return -1;
  }
  const double Seconds = ProbedSourceLength(Lines);
  if (Seconds <= 0) Why = "ffprobe read no length from it";
  return Seconds > 0 ? Seconds : -1;
}
