#include "core/qv_detect.h"

#include <algorithm>
#include <cstdlib>

#include "core/DetectText.h"
#include "core/DetectionWatchdog.h"
#include "core/FfmpegStreamLine.h"
#include "core/ProgramMapOrder.h"
#include "core/MainForm.h"
#include "core/RunReport.h"
#include "core/SideFileIndex.h"
#include "core/SourceLength.h"
#include "core/SourceRow.h"
#include "core/SourceShape.h"
#include "core/ToolProcesses.h"
#include "core/XcCreateProcess.h"
#include "core/qv_functions.h"
#include "platform/os/CommandLine.h"
#include "platform/os/ToolLinks.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/Paths.h"

using namespace detecttext;

TDetectionHost& DetectionHost()
{
  static TDetectionHost Host;
  return Host;
}

namespace {

void Status(const String& Text) { DetectionStatus(Text); }

TStrings* Lines(TMemo* Memo) { return Memo->GetLines(); }

// The row identification writes to, or nullptr's equivalent (false) when there is none.
bool DetectRowValid()
{
  return Form1 && DetectRow >= 1 && DetectRow < Form1->StringGrid1->GetRowCount();
}

void SetCell(int Col, const String& Text)
{
  if (DetectRowValid()) Form1->StringGrid1->SetCells(Col, DetectRow, Text);
}

String Cell(int Col) { return DetectRowValid() ? Form1->StringGrid1->GetCells(Col, DetectRow) : String(); }

// Width and height from the first word after ">" of a video-output line, with the defaults
// 320 and 240 for an empty side; false when the word is 4 characters or shorter.
bool OutputSize(const String& Line, String& Width, String& Height)
{
  const String Word = FirstWord(After(Line, ">"));
  if (Word.size() <= 4) return false;
  Width = Before(Word, "x");
  Height = After(Word, "x");
  if (!Has(Word, "x")) Height = Word;
  if (Width.empty()) Width = "320";
  if (Height.empty()) Height = "240";
  return true;
}

void PreviewPicture(const String& Line)
{
  String W, H;
  if (!OutputSize(Line, W, H)) return;
  PreviewSourceWidth = StrToIntDef(W, 0);
  PreviewSourceHeight = StrToIntDef(H, 0);
  if (DetectionHost().PlacePreviewPicture) DetectionHost().PlacePreviewPicture(PreviewSourceWidth, PreviewSourceHeight);
}

void NullOutputSize(const String& Line)
{
  String W, H;
  if (!OutputSize(Line, W, H)) return;
  if (DetectMode == "video") {
    SetCell(scDisplayWidth, W);
    SetCell(scDisplayHeight, H);
  } else if (DetectMode == "dvd") {
    Lines(Form1->dvdlog)->Add("ID_VIDEO2_WIDTH=" + W);
    Lines(Form1->dvdlog)->Add("ID_VIDEO2_HEIGHT=" + H);
  }
}

void AddToDvdLog(const String& W)
{
  TStrings* Log = Lines(Form1->dvdlog);
  if (StartsWith(Trim(W), "ID_")) Log->Add(W);
  if (Has(W, "DVDNAV stream read error!")) Log->Add(W);
  if (Has(W, "Invalid title IFO") && Log->GetCount() > 0) Log->Put(Log->GetCount() - 1, "");
  if (Has(W, "audio stream")) Log->Add(W);
  if (Has(" " + W, "subtitle")) Log->Add(W);
  if (Has(W, "VO: [null]")) Log->Add(W);
  if (Has(W, "VIDEO:")) Log->Add(W);
  if (Has(W, "AUDIO:")) Log->Add(W);
}

void IdentifyKeys(const String& W)
{
  if (!DetectRowValid()) return;
  if (IsKeyLine(W, "ID_LENGTH") && !IdentifyIncomplete)
    SetLengthColumns(KeyValue(W, "ID_LENGTH"), [](int C, const String& V) { SetCell(C, V); });
  struct TKey {
    const char* Key;
    int Col;
  };
  static const TKey Plain[] = {{"ID_VIDEO_FORMAT", scVideoFormat}, {"ID_VIDEO_CODEC", scVideoCodec},
                               {"ID_VIDEO_BITRATE", scVideoBitrate}};
  for (const TKey& K : Plain)
    if (IsKeyLine(W, K.Key)) SetCell(K.Col, KeyValue(W, K.Key));
  static const TKey IfEmpty[] = {{"ID_VIDEO_WIDTH", scWidth},
                                 {"ID_VIDEO_HEIGHT", scHeight},
                                 {"ID_VIDEO2_WIDTH", scDisplayWidth},
                                 {"ID_VIDEO2_HEIGHT", scDisplayHeight}};
  for (const TKey& K : IfEmpty)
    if (IsKeyLine(W, K.Key) && Cell(K.Col).empty()) SetCell(K.Col, KeyValue(W, K.Key));
  if (IsKeyLine(W, "ID_VIDEO_FPS")) SetCell(scFrameRate, KeyValue(W, "ID_VIDEO_FPS"));
  if (IsKeyLine(W, "ID_VIDEO_ASPECT") && !Has(W, "#")) SetCell(scAspect, KeyValue(W, "ID_VIDEO_ASPECT"));
  static const TKey Audio[] = {{"ID_AUDIO_FORMAT", scAudioFormat},
                               {"ID_AUDIO_CODEC", scAudioCodec},
                               {"ID_AUDIO_BITRATE", scAudioBitrate},
                               {"ID_AUDIO_RATE", scAudioRate},
                               {"ID_AUDIO_NCH", scAudioChannels}};
  for (const TKey& K : Audio)
    if (IsKeyLine(W, K.Key)) SetCell(K.Col, KeyValue(W, K.Key));
}

void NullOutputLine(const String& W)
{
  if (!Has(W, "VO: [null]") || !DetectRowValid()) return;
  SetCell(scVideoOutput, Trim(RemoveFirst(W, "VO: [null]")));
  const String Size = Before(After(W, "]"), "=>");
  if (Cell(scWidth).empty()) SetCell(scWidth, Before(Size, "x"));
  if (Cell(scHeight).empty()) SetCell(scHeight, After(Size, "x"));
  if (Cell(scWidth) == "0") SetCell(scWidth, Before(Size, "x"));
  if (Cell(scHeight) == "0") SetCell(scHeight, After(Size, "x"));
}

void TrackLines(const String& W)
{
  // Only the track forms the players print, each with a numeric id; anything else (a clip title
  // holding such a text) is no track.
  if (IsTrackKeyLine(W, "ID_AID_")) Lines(Form1->Memo1)->Add(Trim(RemoveFirst(W, "ID_AID_")));
  if (IsTrackKeyLine(W, "ID_SID_")) Lines(Form1->Memo2)->Add(Trim(RemoveFirst(W, "ID_SID_")));
  if (NumberAfter(W, "ID_AUDIO_ID=", "") && Trim(W).find_first_not_of("0123456789", 12) == String::npos)
    Lines(Form1->Memo1)->Add(Trim(RemoveFirst(W, "ID_AUDIO_ID=")) + " ?????");
  if (IsAudioTrackLine(W)) Lines(Form1->Memo1)->Add(Trim(W));
  if (IsSubtitleTrackLine(W)) Lines(Form1->Memo2)->Add(Trim(W));
}

// The player's verbose lines as identify keys in the DVD log.
void VerboseLines(const String& W)
{
  const String B = "  " + W;
  TStrings* Log = Lines(Form1->dvdlog);
  if (Has(B, "VIDEO:") && Has(B, "fps")) {
    String T = Trim(RemoveFirst(W, "VIDEO:"));
    const String Format = FirstWord(T);
    Log->Add("ID_VIDEO_FORMAT=" + Format);
    Log->Add("ID_VIDEO_CODEC=" + Format);
    T = Trim(RemoveFirst(T, Format));
    const String Size = FirstWord(T);
    Log->Add("ID_VIDEO_WIDTH=" + Before(Size, "x"));
    Log->Add("ID_VIDEO_HEIGHT=" + After(Size, "x"));
    T = After(T, ")");
    Log->Add("ID_VIDEO_FPS=" + Before(T, "fps"));
    T = After(T, "s");
    Log->Add("ID_VIDEO_BITRATE=" + Before(T, "kbps"));
  }
  if (Has(B, "Aspect") && Has(B, "presc")) {
    const String T = Trim(RemoveFirst(W, "Movie-Aspect is"));
    Log->Add("ID_VIDEO_ASPECT=" + Before(T, ":"));
  }
  if (Has(B, "AUDIO:") && Has(B, "ch")) {
    String T = Trim(RemoveFirst(W, "AUDIO:"));
    Log->Add("ID_AUDIO_RATE=" + FirstWord(T));
    T = After(T, ",");
    Log->Add("ID_AUDIO_NCH=" + FirstWord(T));
    T = After(After(T, ","), ",");
    String Rate = FirstWord(T);
    if (!Rate.empty()) Rate = IntToStr(Round(1000 * StrToFloatSafe(Rate)));
    Log->Add("ID_AUDIO_BITRATE=" + Rate);
  }
  if (Has(B, "audio codec:") && Has(B, "Selected")) {
    const String T = AfterRaw(W, "[");
    const String Name = Trim(BeforeRaw(T, "]"));
    Log->Add("ID_AUDIO_FORMAT=" + Name);
    Log->Add("ID_AUDIO_CODEC=" + Name);
  }
}

// An identify run ends at the player's first status line. The run is the runner's own child,
// which is ended directly; other programs' tools of the same name are left alone. Without a
// running child of the runner the tools are ended by name.
void EndIdentifyRun()
{
  TXcCreateProcess* Runner = DetectionHost().Runner;
  if (Runner && Runner->GetState() != TXcCreateProcess::Ready) {
    try {
      Runner->KillProcess();
      return;
    } catch (const Exception&) {
      // Not running after all: fall through to the kill by name.
    }
  }
  KillAllTools();
}

bool RunnerRuns(const char* Text)
{
  const TXcCreateProcess* Runner = DetectionHost().Runner;
  return Runner && Has(Runner->GetCommandLine(), Text);
}

// The memo's lines as a cell: the only line alone, otherwise every line followed by CR LF.
String MemoCell(TMemo* Memo, bool SingleLineBare)
{
  TStrings* L = Lines(Memo);
  if (SingleLineBare && L->GetCount() == 1) return L->Get(0);
  String Text;
  for (int I = 0; I < L->GetCount(); ++I) Text += L->Get(I) + sLineBreak;
  return Text;
}

// The name of a source file: a path from outside separates its folders with "/" only, so a
// "\\" stays part of the name.
String SourceFileName(const String& Path) { return NativeFileName(Path); }

// The extension of that name with its dot ("" when the name has none, or only a leading dot).
String SourceFileExt(const String& Name)
{
  const auto Dot = Name.rfind('.');
  return Dot == String::npos || Dot == 0 ? String() : Name.substr(Dot);
}

// The file name without its extension: only the trailing extension goes ("a.avi.b.avi" keeps
// "a.avi.b").
String WithoutExtension(const String& Name, const String& ExtWithDot)
{
  if (ExtWithDot.empty() || Name.size() < ExtWithDot.size()) return Name;
  if (Name.compare(Name.size() - ExtWithDot.size(), ExtWithDot.size(), ExtWithDot) != 0) return Name;
  return Name.substr(0, Name.size() - ExtWithDot.size());
}

// The line at which the running identification was ended as the player's status line, and
// whether the player's keys had come to an end before it ("" when none ended it).
String IdentifyEndLine;
bool IdentifyKeysEnded = false;
// The demuxer the player read the file with ("ID_DEMUXER"), and whether the running tool is the
// length probe, whose lines are kept apart.
String IdentifyDemuxer;
// Whether the running identification's player could not open its sound output.
bool SoundOutputFailed = false;
bool LengthProbeRunning = false;
String LengthProbeLines;

// Identification's one ffprobe run (SourceLength.h): the file's length, its streams' lengths,
// its picture's shape and turn. It runs at most once a file; later asks read the same lines.
// ffprobe comes with ffmpeg; without it the row keeps what the player gave.
bool SourceProbeDone = false;

bool RunSourceProbe(const String& Path)
{
  if (SourceProbeDone) return !StopHolds();
  const String Probe = qv::os::FindProgramOnSystemPath("ffprobe");
  if (Probe.empty() || StopHolds()) return false;
  SourceProbeDone = true;
  LengthProbeLines.clear();
  LengthProbeRunning = true;
  ToolRunning = true;
  // A probe the watchdog ends (a file ffprobe cannot read says nothing) tells nothing of how the
  // identification ended.
  const bool Stalled = ToolStalled;
  const String Arguments = SourceProbeArguments(ElementaryStreamDemuxer(IdentifyDemuxer));
  RunDetectionTool(qv::os::QuoteCommandLinePath(Probe) + Arguments + " " + qv::os::QuoteCommandLinePath(Path), true);
  ToolStalled = Stalled;
  LengthProbeRunning = false;
  return !StopHolds();
}

// The true length of a file whose identification only guessed it: the player's MPEG and
// elementary stream demuxers, and ffmpeg's container length after the fallback.
void ApplyProbedLength(int Row)
{
  const double Seconds = ProbedSourceLength(LengthProbeLines);
  auto* Grid = Form1->StringGrid1;
  if (Seconds <= 0) return;
  if (FloatToStrF(Seconds, ffFixed, 15, 2) == Grid->GetCells(scLength, Row)) return;
  SetLengthColumns(FloatToStrF(Seconds, ffFixed, 15, 2), [&](int C, const String& V) { Grid->SetCells(C, Row, V); });
}

// How long the pictures and the sound last each: a job's output streams are judged against them.
void ApplyProbedStreams(int Row)
{
  const TStreamLengths L = ProbedStreamLengths(LengthProbeLines);
  Form1->StringGrid1->SetCells(scPicturesSeconds, Row, StreamSecondsCell(L.Pictures));
  Form1->StringGrid1->SetCells(scSoundSeconds, Row, StreamSecondsCell(L.Sound));
}

// The picture's shape and turn (SourceShape.h). The player's display size stands where it has
// the shape ffprobe gives (within 1 %); where it has the stored size of a picture of non-square
// pixels (the player was ended before it decoded a picture, or the fallback read the stored
// size), the display size and the aspect become the probed shape's. A turn in the track's
// matrix goes into the turn column.
void ApplyProbedShape(int Row)
{
  auto* Grid = Form1->StringGrid1;
  const int Width = StrToIntDef(Trim(Grid->GetCells(scWidth, Row)), 0);
  const int Height = StrToIntDef(Trim(Grid->GetCells(scHeight, Row)), 0);
  if (Width <= 0 || Height <= 0) return;
  const TProbedShape Shape = ReadProbedShape(LengthProbeLines);
  if (Shape.Turn != 0) Grid->SetCells(scTurn, Row, TurnCellText(Shape.Turn));
  // The probe must have read the picture the player read (a codec's coded size may differ by
  // a block: 1088 lines of a 1080-line picture).
  if (std::abs(Shape.Width - Width) > 16 || std::abs(Shape.Height - Height) > 16) return;
  const double Aspect = ProbedDisplayAspect(Shape);
  const int ShownW = StrToIntDef(Trim(Grid->GetCells(scDisplayWidth, Row)), 0);
  const int ShownH = StrToIntDef(Trim(Grid->GetCells(scDisplayHeight, Row)), 0);
  int DisplayW = 0, DisplayH = 0;
  if (Aspect <= 0 || (ShownW > 0 && ShownH > 0 && !ShapesDiffer(Aspect, double(ShownW) / ShownH, 0.01))) return;
  if (!DisplaySizeFor(Width, Height, Aspect, DisplayW, DisplayH)) return;
  Grid->SetCells(scDisplayWidth, Row, IntToStr(DisplayW));
  Grid->SetCells(scDisplayHeight, Row, IntToStr(DisplayH));
  Grid->SetCells(scAspect, Row, FloatToStrF(Aspect, ffFixed, 15, 4));
}

// A transport stream's sound tracks in the program map's order of the program that holds the
// pictures (ProgramMapOrder.h), so that the first line is the main track, read from
// identification's one ffprobe run (a transport stream has had it for its length). Asked only
// when the player names two tracks or more; without ffprobe, or when its ids are not the
// player's, the player's order stays.
void OrderSoundTracksByProgramMap(const String& Path)
{
  TStrings* Tracks = Lines(Form1->Memo1);
  std::vector<String> Before;
  for (int I = 0; I < Tracks->GetCount(); ++I) Before.push_back(Tracks->Get(I));
  std::vector<String> Distinct;
  for (const String& L : Before) {
    const String Id = FirstWord(ReplaceFirst(Trim(L), "_", " "));
    if (std::find(Distinct.begin(), Distinct.end(), Id) == Distinct.end()) Distinct.push_back(Id);
  }
  if (Distinct.size() < 2 || !RunSourceProbe(Path)) return;
  const std::vector<String> After = InProgramMapOrder(Before, ProbedSoundIds(LengthProbeLines));
  if (After == Before) return;
  Tracks->Clear();
  for (const String& L : After) Tracks->Add(L);
}

// A row without a picture width was not read as a video by any tool (random bytes, a cut
// file): it says so in its duration cell, is not marked for conversion, and the log names it.
// When the identification ended at a status line before the player had told the picture size,
// the clip's own text (its title or comment) may have faked that line: the log says so.
void MarkUnreadable(int Row, const String& Path)
{
  auto* Grid = Form1->StringGrid1;
  if (StrToIntDef(Trim(Grid->GetCells(scWidth, Row)), 0) > 0) return;
  Grid->SetCells(scConvert, Row, "No");
  Grid->SetCells(scDuration, Row, "Unreadable");
  String Why = "no picture size found";
  if (!IdentifyEndLine.empty() && !IdentifyKeysEnded) {
    String Shown = IdentifyEndLine.size() > 60 ? IdentifyEndLine.substr(0, 60) + "..." : IdentifyEndLine;
    for (char& C : Shown)
      if (static_cast<unsigned char>(C) < 0x20) C = ' ';
    Why = "the player's report ended early at the line \"" + Shown +
          "\", before it told the picture size; the clip's title or comments may hold a line like the player's status line";
  }
  RefuseSource("\"" + Path + "\" could not be read as a video (" + Why + "); it is not converted");
}

void ReadFfmpegLog(int Row)
{
  auto* Grid = Form1->StringGrid1;
  auto Set = [&](int C, const String& V) { Grid->SetCells(C, Row, V); };
  TStrings* Log = Lines(Form1->dvdlog);
  for (int I = 0; I < Log->GetCount(); ++I) {
    const String W = " " + Log->Get(I);
    if (Has(W, "Duration")) {
      const String Seconds = HmsToSeconds(Trim(RemoveFirst(BeforeRaw(W, ","), "Duration:")));
      // A duration that is no time ("N/A") leaves the length as mplayer gave it.
      if (!Seconds.empty()) {
        Set(scLength, Seconds);
        Set(scTrimEnd, Seconds);
        Set(scConvertSeconds, Seconds);
        Set(scTrimStart, "0");
        Set(scDuration, SecondsToHMS(StrToFloatSafe(Seconds)));
      }
    }
    TFfmpegVideoStream Video;
    if (ReadFfmpegVideoStream(W, Video)) {
      Set(scVideoFormat, Video.Codec);
      Set(scVideoCodec, Video.Codec);
      if (Video.HasSize) {
        Set(scWidth, Video.Width);
        Set(scDisplayWidth, Video.Width);
        Set(scHeight, Video.Height);
        Set(scDisplayHeight, Video.Height);
      }
      Set(scFrameRate, Video.FrameRate);
    }
    TFfmpegAudioStream Audio;
    if (ReadFfmpegAudioStream(W, Audio)) {
      Set(scAudioFormat, Audio.Codec);
      Set(scAudioCodec, Audio.Codec);
      if (Audio.HasSampleRate) Set(scAudioRate, Audio.SampleRate);
    }
  }
}

}  // namespace

void DetectionStatus(const String& Text)
{
  if (DetectionHost().ShowStatus) DetectionHost().ShowStatus(Text);
}

void RunDetectionTool(const String& CommandLine, bool Watched)
{
  TDetectionHost& Host = DetectionHost();
  TXcCreateProcess* Runner = Host.Runner;
  if (Host.ShowCommandLine) Host.ShowCommandLine(CommandLine);
  if (!Runner) {
    ToolRunning = false;
    return;
  }
  Runner->SetCurrentDirectory(WorkFolder);
  Runner->SetCommandLine(CommandLine);
  StallTicks = 0;
  if (Watched && Host.Watchdog) Host.Watchdog->Start();
  try {
    Runner->StartProcess();
    WaitForTool();
  } catch (const Exception& E) {
    ToolRunning = false;
    Status("Could not start the tool: " + E.Message());
  }
  if (Watched && Host.Watchdog) Host.Watchdog->Stop();
}

String DetectionToolPath(const String& Tool)
{
  String Name = Tool;
  if (Name == "mplayer.exe" && PreviewFixPresent && DetectionHost().DetectWithPlayerFix) Name = "mplayer2.exe";
  return qv::os::QuoteCommandLinePath(WorkFolder + Name);
}

TPreviewPlacement FitPreviewPicture(int PanelWidth, int PanelHeight, int Width, int Height)
{
  TPreviewPlacement P;
  if (Width <= 0 || Height <= 0) return P;
  const int Aw = PanelWidth - 16, Ah = PanelHeight - 16;
  P.Width = Aw;
  P.Height = static_cast<int>(Trunc(static_cast<double>(Aw) / Width * Height));
  if (P.Height > Ah) {
    P.Height = Ah;
    P.Width = static_cast<int>(Trunc(static_cast<double>(Ah) / Height * Width));
  }
  P.Left = (PanelWidth - P.Width) / 2;
  P.Top = (PanelHeight - P.Height) / 2;
  return P;
}

void ParseToolOutputLine(const String& Line)
{
  if (!Form1) return;
  if (LengthProbeRunning) {
    const String T = Trim(Line);
    // The compact lines of identification's probe (blank lines do not reach here).
    if (StartsWith(T, "stream|") || StartsWith(T, "format|") || StartsWith(T, "program|")) LengthProbeLines += T + "\n";
    return;
  }
  String W = Line;
  // The preview player's output: the Windows outputs, the X11 ones the preview uses here, and
  // the null output of a preview without a display (only a playing preview runs with
  // PlaybackMode set; identify runs clear it).
  if (Has(Line, "VO: [directx]") || Has(Line, "VO: [direct3d]") || Has(Line, "VO: [x11]") || Has(Line, "VO: [xv]") ||
      (PlaybackMode && !BatchRunning && Has(Line, "VO: [null]")))
    PreviewPicture(Line);
  if (Has(Line, "VO: [null]")) NullOutputSize(Line);
  if (Has(Line, "VO: [direct3d]")) NullOutputSize(Line);
  if (Has(W, "VO: [directx]")) W = ReplaceFirst(W, "[directx]", "VO: [null]");
  // An identify key stands at the start of its line; one inside other text (a clip title) is
  // none.
  if (StartsWith(Trim(W), "ID_")) W = " " + Trim(W);
  AddToDvdLog(W);
  // "Audio: no sound" ends the player's search for sound whatever it found: a file without
  // sound (the player found no sound stream), a sound output that cannot be opened (a machine
  // without a sound server: the file's sound was found and decoded then), or a sound stream the
  // player cannot read. Only the last leaves the identification incomplete, as a picture the
  // player cannot read does.
  // The player names every sound stream it finds ("ID_AUDIO_ID=", "ID_AID_"; the track list
  // holds them) before it says whether it plays one.
  const bool SoundFound = Lines(Form1->Memo1)->GetCount() > 0 || !Cell(scAudioFormat).empty();
  if (Has(W, "Could not open/initialize audio device")) SoundOutputFailed = true;
  if ((Has(W, "Audio: no sound") && SoundFound && !SoundOutputFailed) || Has(W, "Video: no video"))
    IdentifyIncomplete = true;
  IdentifyKeys(W);
  if (IsKeyLine(W, "ID_DEMUXER")) IdentifyDemuxer = KeyValue(W, "ID_DEMUXER");
  NullOutputLine(W);
  TrackLines(W);
  VerboseLines(W);
  if (RunnerRuns("ffmpeg2")) {
    if (StartsWith(Trim(W), "Stream #")) Lines(Form1->dvdlog)->Add(Trim(W));
    if (StartsWith(Trim(W), "Duration:")) Lines(Form1->dvdlog)->Add(Trim(W));
    if (Has(W, "Pos:")) W = Before(After(W, "("), "%");
  }
  // The player's status line starts with its audio or video position. Only there do "A:" and
  // "V:" count: a file name or a clip title holding them ("TV: Season 1") must not end the run.
  const String T = TrimLeft(W);
  const bool Status = T.rfind("A:", 0) == 0 || T.rfind("V:", 0) == 0;
  if (StartsWith(T, "Starting playback")) IdentifyKeysEnded = true;
  if (Status && !PlaybackMode) {
    if (IdentifyEndLine.empty()) IdentifyEndLine = T;
    EndIdentifyRun();
  }
  if (Status && PlaybackMode && !BatchRunning) ParsePlaybackPosition(W);
}

void DetectFile(const String& Path)
{
  if (StopHolds() || !Form1) return;
  TDetectionHost& Host = DetectionHost();
  auto* Grid = Form1->StringGrid1;
  const String FileName = SourceFileName(Path);
  if (Host.ShowCaption) Host.ShowCaption(WindowTitle);
  DetectMode = "video";
  Status("Scanning : " + FileName);
  IdentifyIncomplete = false;
  IdentifyEndLine.clear();
  IdentifyKeysEnded = false;
  IdentifyDemuxer.clear();
  SoundOutputFailed = false;
  SourceProbeDone = false;

  const int Row = AppendGridRow(Grid, SourceQueueColCount);
  Lines(Form1->Memo1)->Clear();
  Lines(Form1->Memo2)->Clear();
  Lines(Form1->dvdlog)->Clear();
  const String Quoted = qv::os::QuoteCommandLinePath(Path);
  const String Wid = " -wid " + UIntToStr(static_cast<UInt64>(Host.VideoWindow));
  const String Identify = DetectionToolPath("mplayer.exe") + " -af volume=-200 -vo null -identify " + Quoted;

  PlaybackMode = false;
  ToolRunning = true;
  DetectRow = Row;
  Grid->SetCells(scType, Row, "VIDEO");
  Lines(Form1->Memo1)->Clear();
  Lines(Form1->Memo2)->Clear();
  // The first identify run is watched as well: a player that hangs must not hold the program.
  RunDetectionTool(Identify + Wid, true);
  SoundOutputFailed = false;

  // What the player could tell: a display size it showed (it decoded a picture).
  const bool PlayerShowedShape =
      !Trim(Grid->GetCells(scDisplayWidth, Row)).empty() && !Trim(Grid->GetCells(scDisplayHeight, Row)).empty();

  // The player's MPEG and elementary stream demuxers guess the length (a short program stream
  // gives 0): the streams' own length is read before the row counts as incomplete.
  const bool LengthGuessed = DemuxerGuessesLength(IdentifyDemuxer) && !IdentifyIncomplete;
  if (LengthGuessed && RunSourceProbe(Path)) ApplyProbedLength(Row);
  for (int C : {scWidth, scHeight, scConvertSeconds})
    if (Grid->GetCells(C, Row) == "0") IdentifyIncomplete = true;

  // ffmpeg is asked before a file is refused: the work folder always holds "ffmpeg2.exe"
  // (a link to the tool adapter), so the fallback runs whether the add-on build came with the
  // program or not.
  const bool AskFfmpeg = FfmpegAddonPresent || qv::os::IsExecutableFile(WorkFolder + "ffmpeg2.exe");
  const bool FfmpegAsked = IdentifyIncomplete && AskFfmpeg && !StopHolds();
  if (FfmpegAsked) {
    Grid->SetCells(scType, Row, "VIDEO*");
    ToolRunning = true;
    Lines(Form1->dvdlog)->Clear();
    Status("Scanning restarted for " + FileName);
    RunDetectionTool(qv::os::QuoteCommandLinePath(WorkFolder + "ffmpeg2.exe") + " -i " + Quoted, true);
    ReadFfmpegLog(Row);
  }
  // ffprobe is asked only what the player could not tell: a length it guesses, a file only
  // ffmpeg read, a picture whose shape it did not show, a container that can store a turn. A
  // file the player read whole (an AVI that showed its picture) takes one run.
  const bool ProbeNeeded =
      FfmpegAsked || DemuxerGuessesLength(IdentifyDemuxer) || !PlayerShowedShape || DemuxerMayStoreTurn(IdentifyDemuxer);
  if (ProbeNeeded && RunSourceProbe(Path)) {
    if (FfmpegAsked || (DemuxerGuessesLength(IdentifyDemuxer) && !LengthGuessed)) ApplyProbedLength(Row);
    ApplyProbedStreams(Row);
    ApplyProbedShape(Row);
  }

  if (Trim(Grid->GetCells(scFrameRate, Row)).empty()) {
    PlaybackMode = false;
    ToolRunning = true;
    RunDetectionTool(Identify + " -fps " + Host.ForcedFrameRate + Wid, true);
    SoundOutputFailed = false;
    Grid->SetCells(scInputArgs, Row, Quoted + " -fps " + Host.ForcedFrameRate + " ");
  }
  DetectRow = 0;

  Grid->SetCells(scNumber, Row, NewSourceRowNumberText(Grid, Row));
  const String ExtWithDot = SourceFileExt(FileName);
  const String Name = WithoutExtension(FileName, ExtWithDot);
  Grid->SetCells(scName, Row, Name);
  Grid->SetCells(scHistoryName, Row, FileName);
  Grid->SetCells(scOutputName, Row, Name);
  Grid->SetCells(scSourcePath, Row, Path);
  if (Grid->GetCells(scInputArgs, Row).empty()) Grid->SetCells(scInputArgs, Row, Quoted + " ");
  Grid->SetCells(scConvert, Row, "Yes");
  MarkUnreadable(Row, Path);

  const String Base = WithoutExtension(Path, ExtWithDot);
  // A track list keeps one side file a line: a path holding a line break cannot be one of them.
  auto AddSide = [&](const String& Marker, const String& Side) {
    if (Side.find_first_of("\r\n") == String::npos) {
      Lines(Form1->Memo2)->Add(Marker + Side);
      return;
    }
    const String Text = "Subtitle file left out (its path holds a line break): " + SourceFileName(Side);
    Status(Text);
    Lines(Form1->log)->Add(Text);
  };
  // Within a scan the scan's index lists each folder once; a single file lists its folder once.
  TSideFileIndex Own;
  TSideFileIndex& Sides = TSideFileIndex::Active() ? *TSideFileIndex::Active() : Own;
  for (const char* Ext : {".srt", ".ssa"}) {
    const String Side = Sides.Find(Base, Ext);
    if (!Side.empty()) AddSide("SRT File:", Side);
  }
  const String Sub = Sides.Find(Base, ".sub");
  if (!Sub.empty() && !Sides.Find(Base, ".idx").empty()) AddSide("SUB File:", Sub);

  if (IdentifyDemuxer == "mpegts") OrderSoundTracksByProgramMap(Path);
  Grid->SetCells(scAudioTracks, Row, MemoCell(Form1->Memo1, true));
  Grid->SetCells(scSubtitleTracks, Row, MemoCell(Form1->Memo2, true));
  Grid->SetCells(scZero32, Row, "0");
  Grid->SetCells(scZero33, Row, "0");
  SelectDefaultTracks(Grid, Row, Host.TrackPreferences);
}

void TDetectionLineFeed::Hand(const String& S)
{
  if (Trim(S).empty()) return;
  if (FSink)
    FSink(" " + S);
  else
    ParseToolOutputLine(" " + S);
}

void TDetectionLineFeed::Report(const String& S, const TXcReader* Reader)
{
  const bool LineEnded = !Reader || Reader->GetCurrentLine().empty();
  const String T = TrimLeft(S);
  const bool StatusLine = T.rfind("A:", 0) == 0 || T.rfind("V:", 0) == 0;
  // A status line is handed over as it shows; the same text reported again (the end of the
  // line, the end of the output) is not handed over twice.
  const bool Repeat = StatusLine && S == FHandedStatus;
  if (LineEnded) {
    FPending.clear();
    FHandedStatus.clear();
    if (!Repeat) Hand(S);
    return;
  }
  if (StatusLine) {
    FPending.clear();
    if (!Repeat) Hand(S);
    FHandedStatus = S;
    return;
  }
  FPending = S;
}

void TDetectionLineFeed::Flush()
{
  const String S = FPending;
  FPending.clear();
  FHandedStatus.clear();
  Hand(S);
}
