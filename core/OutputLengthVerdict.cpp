/*
 * Judges whether one part's output lasts as long as it should. The output's streams are measured
 * first. The source row's own stream lengths come from its cells, or from one read of the source
 * file whose result is written back to those cells. These lengths and the part's text give the
 * expected lengths, which JudgeStreamLengths weighs against the measured ones. Source rows are
 * read from the source queue grid.
 */
#include "core/OutputLengthVerdict.h"

#include "core/MainForm.h"
#include "core/RunControl.h"
#include "core/SourceRow.h"
#include "core/qv_functions.h"
#include "platform/rtl/Files.h"

namespace {

String Src(int Col, int Row) { return Form1->StringGrid1->GetCells(Col, Row); }

}  // namespace

bool SourceHasSound(int S)
{
  for (int C : {scAudioFormat, scAudioCodec, scAudioTracks})
    if (!Trim(Src(C, S)).empty()) return true;
  return false;
}

TStreamLengths SourceStreamLengths(int S)
{
  TStreamLengths L;
  L.Pictures = StreamSecondsOfCell(Src(scPicturesSeconds, S));
  L.Sound = StreamSecondsOfCell(Src(scSoundSeconds, S));
  // A positive length in either cell means the row already holds its measurement, so the file is
  // not read again.
  if (L.Pictures > 0 || L.Sound > 0) return L;
  const String Source = Src(scSourcePath, S);
  // Only an absolute path (a kept queue can hold any text): it never reads as an option or a
  // protocol.
  const bool SourceFile = Src(scType, S).rfind("VIDEO", 0) == 0 && Source.rfind("/", 0) == 0 && FileExists(Source) &&
                          !DirectoryExists(Source);
  // While Stop or Skip is requested, no file is read; the lengths from the cells are returned
  // unchanged.
  if (!SourceFile || StopRequested || SkipRequested) return L;
  String Why;
  L = ReadSourceStreamLengths(Source, Why);
  if (!Why.empty()) {
    AppendLog("The streams of \"" + Source + "\" were not measured: " + Why);
    return L;
  }
  // Caching into the row lets later checks of the same source stop at the test above.
  Form1->StringGrid1->SetCells(scPicturesSeconds, S, StreamSecondsCell(L.Pictures));
  Form1->StringGrid1->SetCells(scSoundSeconds, S, StreamSecondsCell(L.Sound));
  return L;
}

TStreamLengths PartExpectedStreams(const String& PartText, int S, const TStreamLengths& Own, const TStreamLengths& Told,
                                   TStreamWants& Measured)
{
  return PartStreamTargets(PartText, StrToFloatSafe(Src(scLength, S)), Own, Told, Measured);
}

TLengthVerdict OutputLengthVerdict(const TJobPath& Output, const String& PartText, const String& Options, int S,
                                   double Reach, const TStreamLengths& Told)
{
  String Why;
  const TStreamLengths Lasts = MeasureStreamLengths(Output.Reached, Why);
  if (!Why.empty()) {
    AppendLog("The length of \"" + Output.Known + "\" was not checked: " + Why);
    // Nothing could be measured, so an empty verdict is returned and nothing is judged.
    return {};
  }
  const TStreamLengths Own = SourceStreamLengths(S);
  TStreamWants Measured;
  const TStreamLengths Expected = PartExpectedStreams(PartText, S, Own, Told, Measured);
  if (Expected.Pictures <= 0 && Expected.Sound <= 0 && Reach <= 0)
    AppendLog("The length of \"" + Output.Known + "\" was checked stream against stream only: the length it should have is not known");
  const double Claimed = PartExpectedSeconds(PartText, StrToFloatSafe(Src(scLength, S)));
  // The claimed seconds and the wanted streams, including whether the source has sound, go in
  // beside the measured and expected lengths.
  return JudgeStreamLengths(Lasts, Expected, Reach, WantedStreams(Options, SourceHasSound(S)), Measured, Claimed);
}
