// Feeds arbitrary bytes to the readers of ffprobe's lines: identification's compact lines (the
// one reader of them, the streams' lengths and whether any is untold, the source's length, the picture's shape and turn, a transport stream's
// sound ids) and the length check's packet lines. Each must answer without crashing; the checks below hold for every input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/OutputLength.h"
#include "core/ProbeReport.h"
#include "core/ProgramMapOrder.h"
#include "core/SourceLength.h"
#include "core/SourceShape.h"

namespace {

void Check(bool Condition)
{
  if (!Condition) std::abort();
}

// A length is unknown (-1) or a positive number.
bool LengthForm(double Seconds) { return Seconds == -1 || (Seconds > 0 && !std::isnan(Seconds)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);

  const TProbeReport Report = ReadProbeReport(Bytes);
  for (const TProbedStream& S : Report.Streams) Check(S.Program >= -1);
  (void)ProbedStreamsUntold(Bytes);

  const TStreamLengths Streams = ProbedStreamLengths(Bytes);
  Check(LengthForm(Streams.Pictures) && LengthForm(Streams.Sound));
  const double Source = ProbedSourceLength(Bytes);
  Check(LengthForm(Source));
  // The source lasts at least as long as its longest stream.
  Check(Source >= Streams.Pictures && Source >= Streams.Sound);
  Check(StreamSecondsOfCell(StreamSecondsCell(Streams.Pictures)) == -1 || Streams.Pictures > 0);

  const TProbedShape Shape = ReadProbedShape(Bytes);
  Check(Shape.Width >= 0 && Shape.Height >= 0 && Shape.SarNum >= 0 && Shape.SarDen >= 0);
  Check(Shape.Turn == 0 || Shape.Turn == 90 || Shape.Turn == 180 || Shape.Turn == 270);
  Check((Shape.Width > 0) == (Shape.Height > 0));

  const std::vector<long> Ids = ProbedSoundIds(Bytes);
  for (std::size_t I = 0; I < Ids.size(); ++I) {
    Check(Ids[I] >= 0);
    for (std::size_t J = 0; J < I; ++J) Check(Ids[J] != Ids[I]);  // each id once
  }

  TPacketSpans Spans;
  std::istringstream Lines(Bytes);
  for (std::string Line; std::getline(Lines, Line);) Spans.Take(Line);
  const TStreamLengths Lasts = Spans.Lengths();
  for (const double L : {Lasts.Pictures, Lasts.Sound}) Check(L == -1 || (L >= 0 && std::isfinite(L)));
  Check(Spans.Any() || (Lasts.Pictures == -1 && Lasts.Sound == -1));
  return 0;
}
