#include "core/RunControl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "core/OutputLength.h"
#include "core/RunReport.h"
#include "core/ToolBatch.h"
#include "core/WrittenOutput.h"
#include "core/qv_cmdline.h"
#include "core/qv_convert.h"
#include "core/qv_detect.h"
#include "core/qv_scan.h"
#include "core/qv_functions.h"
#include "platform/os/Process.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SyncObjs.h"

TConversionOptions ConversionOptions;
TRunHooks RunHooks;
String StatusText;
String ApplicationTitle;
Cardinal LastToolExitCode = 0;
bool ToolKilledByWatchdog = false;
String ToolKilledWhy;
double ToolLastPosition = -1;
TStreamLengths ToldTitleStreams;

namespace {

std::deque<String>& Tail()
{
  static std::deque<String> Lines;
  return Lines;
}

// Lines that say why a tool gave up, kept apart from the plain tail.
std::deque<String>& ErrorLines()
{
  static std::deque<String> Lines;
  return Lines;
}

// The notes of the tool adapter's lines of the last run (RunControl.h).
std::vector<String>& ToolNotes()
{
  static std::vector<String> Notes;
  return Notes;
}
constexpr const char* ToolNotePrefix = "quelvo3 tool adapter: note: ";
constexpr const char* ToolHeartbeatPrefix = "quelvo3 tool adapter: working: ";

bool SaysWhy(const String& R)
{
  for (const char* Word : {"rror", "annot", "not supported", "nknown", "xiting", "ailed", "nvalid", "No such", "not found",
                           "Unrecognized", "Permission denied"})
    if (TextContains(R, Word)) return true;
  return false;
}

bool IsProgressLine(const String& R)
{
  return (TextContains(R, "os:") && TextContains(R, "Trem:")) || (TextContains(R, "time=") && TextContains(R, "size=")) ||
         (TextContains(R, "ncoded:") && TextContains(R, "Elapsed"));
}

// "up to the character before the first Marker" (nothing when Marker is absent).
String UpTo(const String& S, const String& Marker)
{
  const auto At = S.find(Marker);
  return At == String::npos ? String() : S.substr(0, At);
}

bool ValidReal(const String& P)
{
  if (P.empty()) return false;
  char* End = nullptr;
  std::strtod(P.c_str(), &End);
  return End && *End == '\0';
}

// The identify output of the runs outside a conversion, handed to RunHooks.IdentifyLine line by
// line; the end of a run hands over an unfinished last line.
TDetectionLineFeed& IdentifyFeed()
{
  static TDetectionLineFeed Feed([](const String& Line) {
    if (RunHooks.IdentifyLine) RunHooks.IdentifyLine(Line);
  });
  return Feed;
}

String GrowthPath;
Int64 GrowthQueued = -1;

// The conversion watchdog's ticks since the running tool last moved (MotionlessStallTicks),
// the bound in force, and the last progress line whose position could not be read.
int MotionlessTicks = 0;
int MotionlessLimit = MotionlessStallTicks;
String LastUnreadProgress;
// The tool adapter's last sign of life (IsToolHeartbeat) of the running tool.
String LastHeartbeat;

// Whether the progress line R moves the tool on: its position differs from the last one read
// (a new pass or step starts again from 0), or, when it gives none, its text differs from the
// last such line. A repeated position is no movement, whatever else the line says (ffmpeg's
// speed and rate change while it waits).
bool ProgressMoves(const String& R)
{
  if (double At = 0; ParseProgressSeconds(R, At)) return At != ToolLastPosition;
  const bool New = R != LastUnreadProgress;
  LastUnreadProgress = R;
  return New;
}

void LogTick()
{
  ++StallTicks;
  if (StallTicks > 1) AppendLog("Bad count:" + IntToStr(StallTicks));
}

}  // namespace

String LastToolOutputTail()
{
  String Out;
  for (const String& L : ErrorLines().empty() ? Tail() : ErrorLines()) Out += (Out.empty() ? "" : " | ") + L;
  return Out;
}

std::vector<String> LastToolNotes() { return ToolNotes(); }

void ForgetToldTitleStreams() { ToldTitleStreams = TStreamLengths(); }

bool IsToolHeartbeat(const String& Line) { return Line.rfind(ToolHeartbeatPrefix, 0) == 0; }

void ClearToolOutputTail()
{
  Tail().clear();
  ErrorLines().clear();
  ToolNotes().clear();
  ClearToolWriteNotes();
}

void SetStatus(const String& Text)
{
  StatusText = Text;
  if (RunHooks.ShowStatus) RunHooks.ShowStatus(Text);
}

void SetApplicationTitle(const String& Title)
{
  ApplicationTitle = Title;
  if (RunHooks.ShowAppTitle) RunHooks.ShowAppTitle(Title);
}

void AppendLog(const String& Line)
{
  if (Form1) Form1->log->GetLines()->Add(Line);
}

static void ShowButtons(bool Go, bool Skip, bool Stop)
{
  if (RunHooks.ShowButtons) RunHooks.ShowButtons(Go, Skip, Stop);
}

void InstallRunControl()
{
  TXcCreateProcess* P = Form1->XcCreateProcess1;
  P->SetOnRead([P](TObject*, const String& S, bool) { XcCreateProcess1Read(S, P->GetOutputReader()); });
  P->OnTerminate = [](TObject*, Cardinal Code) { XcCreateProcess1Terminate(Code); };
  Form1->converttimer->SetOnTimer([](TObject*) { ConvertTimerTick(); });
  Form1->croptimer->SetOnTimer([](TObject*) { CropTimerTick(); });
}

void XcCreateProcess1Read(const String& S, const TXcReader* Reader)
{
  ToolRunning = true;
  StallTicks = 0;
  const String R = Trim(S);
  // The adapter's word that a silent step of its goes on: the tool is alive and, the line being
  // new, moving; but it is none of the tool's output (no progress, no note, no last words).
  if (IsToolHeartbeat(R)) {
    if (R != LastHeartbeat) MotionlessTicks = 0;
    LastHeartbeat = R;
    if (Form1->log->GetVisible()) AppendLog(R);
    return;
  }
  if (ReadToldTitleStreams(R, ToldTitleStreams)) {
    if (Form1->log->GetVisible()) AppendLog(R);
    return;
  }
  if (!R.empty() && !TextContains(" " + R, "ID_VIDEO_ID")) {
    if ((TextContains(R, "END OF CELL !!!") || TextContains(R, "angle_seek")) && Form1->detecttimer1->GetEnabled()) {
      ToolStalled = true;
      KillPlayers();
    }
    if (Form1->log->GetVisible()) AppendLog(R);
    if (TextContains(" " + R, "ID_DVD_TITLES")) DvdTitleCount = Trim(ReplaceFirst(R, "ID_DVD_TITLES=", ""));
    if (TextContains(R, "LENGTH") && TextContains(" " + R, "DVD_TITLE_")) {
      Form1->skip2->SetVisible(true);
      const int LenAt = Pos("LENGTH", R);
      const String L = Trim(Copy(R, 1, LenAt - 2));
      const int Count = static_cast<int>(L.size()) - Pos("TITLE", L) - 5;
      const String N = Trim(Count > 0 ? L.substr(L.size() - Count) : String());
      if (!CurrentDvdName.empty()) SetStatus("Found : " + CurrentDvdName + " (" + N + " of " + DvdTitleCount + ")");
    }
    if (R.rfind(ToolNotePrefix, 0) == 0 && ToolNotes().size() < 4) ToolNotes().push_back(R.substr(std::strlen(ToolNotePrefix)));
    if (!IsProgressLine(R)) {
      // Other lines, new or repeated, are no movement: a tool can print for ever without
      // getting anywhere.
      NoteToolWriteLine(R);
      Tail().push_back(R);
      if (Tail().size() > 6) Tail().pop_front();
      if (SaysWhy(R) && ErrorLines().size() < 6) ErrorLines().push_back(R);
    }
  }
  if (TextContains(R, "os:")) ProgressSeen = "X";
  if (!Converting) {
    IdentifyFeed().Report(S, Reader);
    return;
  }
  if (TextContains(" " + S, "Invalid MAK")) TivoMak.clear();
  if (IsProgressLine(R) && ProgressMoves(R)) MotionlessTicks = 0;
  if (double At = 0; IsProgressLine(R) && ParseProgressSeconds(R, At)) ToolLastPosition = At;
  if (!ProgressLine.empty()) return;
  if (IsProgressLine(R)) ProgressLine = R;
}

void XcCreateProcess1Terminate(Cardinal ExitCode)
{
  LastToolExitCode = ExitCode;
  IdentifyFeed().Flush();
  // Go stays hidden while a run goes on: its side tools end many times before the run does.
  ShowButtons(!GoBusy, false, false);
  Form1->skip2->SetVisible(false);
  ToolRunning = false;
}

bool StartTool(const String& Line)
{
  TXcCreateProcess* P = Form1->XcCreateProcess1;
  P->SetCommandLine(Line);
  Form1->Edit1->SetText(Line);
  ToolKilledByWatchdog = false;
  ToolKilledWhy.clear();
  LastToolExitCode = 0;
  ToolLastPosition = -1;
  MotionlessTicks = 0;
  LastUnreadProgress.clear();
  LastHeartbeat.clear();
  ClearToolOutputTail();
  // A progress line the last tool left behind is not this tool's progress.
  ProgressLine.clear();
  ToolRunning = true;
  try {
    P->StartProcess();
  } catch (const std::exception& E) {
    ToolRunning = false;
    LastToolExitCode = 0xFFFFFFFF;
    Tail().push_back(String("cannot start the tool: ") + E.what());
    AppendLog(String("cannot start the tool: ") + E.what());
    return false;
  }
  return true;
}

void InterruptTool()
{
  // Tools running side by side (the grabs of a crop detection, the title scans of a disc) get
  // it as well.
  if (TToolBatch* Batch = TToolBatch::Active()) Batch->Interrupt();
  const DWORD Pid = Form1->XcCreateProcess1->GetProcessInformation().dwProcessId;
  if (Pid != 0) GenerateConsoleCtrlEvent(CTRL_C_EVENT, Pid);
}

void KillRunningTool()
{
  if (TToolBatch* Batch = TToolBatch::Active()) Batch->Kill();
  try {
    Form1->XcCreateProcess1->KillProcess();
  } catch (const std::exception&) {
    // Nothing runs: nothing to kill.
  }
}

namespace {

// How many Go handlers are running (a nested Go starts inside the end of the outer run).
int GoDepth = 0;

// The first Stop of the run came while no tool ran.
bool StopAfterTool = false;

struct TGoDepth {
  TGoDepth() { ++GoDepth; }
  ~TGoDepth() { --GoDepth; }
};

}  // namespace

void NothingQueuedByScan()
{
  // At the end of a run the Go handler that is ending does this.
  if (GoDepth > 0) return;
  const String Text = "Nothing to convert: no source of this scan could be queued for conversion";
  SetStatus("Nothing to convert");
  AppendLog(Text);
  EchoLine(Text);
  RunEndOptions();
}

void GoClick()
{
  // One run at a time: a Go while a run goes on would rebuild the job list under it.
  if (GoBusy) return;
  const TGoDepth Depth;
  GoBusy = true;
  if (!ConversionOptions.BeforeCommand.empty() && RunHooks.ShellOpen) RunHooks.ShellOpen(ConversionOptions.BeforeCommand, "open");
  StopAfterTool = false;
  StartConversion();
  if (!ConversionOptions.AfterCommand.empty() && RunHooks.ShellOpen) RunHooks.ShellOpen(ConversionOptions.AfterCommand, "open");
  Converting = false;
  if (Form1->ListBox1->GetItems()->GetCount() > 0) {
    Form1->ScanTimer->SetEnabled(true);
  } else if (!StopRequested && !SkipRequested) {
    RunEndOptions();
  }
  if (!SkipRequested && ConversionOptions.ConvertAutomatically) Form1->ScanTimer->SetEnabled(true);
  // The job list stays in front when a job of the run did not finish.
  if (RunHooks.RunPanels) RunHooks.RunPanels(false, RunTally().Jobs() > RunTally().Finished);
  GoBusy = false;
}

void RunEndOptions()
{
  // Once the program is ending, a run that ends inside the ending one (a nested Go) does not
  // end it (or power off) a second time.
  if (ProgramEnding()) return;
  if (ConversionOptions.SelfExit) {
    NoteProgramEndsItself();
    // The shut-down sequence runs (settings and state are saved), not a bare end of the loop.
    if (RunHooks.EndApplication) RunHooks.EndApplication();
  }
  if (ConversionOptions.ShutdownComputer && RunHooks.PowerOff) RunHooks.PowerOff();
}

void SkipClick()
{
  SkipRequested = true;
  // "Convert automatically" is unticked: the box, and through its link everything that reads it.
  ConversionOptions.ConvertAutomatically = false;
  ScanHost().ConvertAutomatically = false;
  if (Form1) Form1->checkbox2->SetChecked(false);
  InterruptTool();
}

bool StopCameAfterTool() { return StopRequested && StopAfterTool; }

void StopClick()
{
  for (int C : {49, 50, 51}) Form1->StringGrid1->SetColWidths(C, 0);
  if (!StopRequested) StopAfterTool = !ToolRunning;
  StopRequested = true;
  if (ToolRunning) {
    InterruptTool();
    Sleep(900);
    KillRunningTool();
  }
}

void Skip2Click()
{
  // Title scans side by side: every one under way is the running scan the user skips.
  if (TToolBatch* Batch = TToolBatch::Active()) Batch->Kill();
  KillPlayers();
}

void CropTimerTick()
{
  // Only running tools are watched (the runner's, or those of a batch).
  const TToolBatch* Batch = TToolBatch::Active();
  if (Batch ? Batch->RunningCount() == 0 : !ToolRunning) return;
  LogTick();
  if (StallTicks > 10) {
    ToolStalled = true;
    KillRunningTool();
    AppendLog("killed");
  }
}

void ConvertTimerTick()
{
  // Only a running tool is watched. One that has ended keeps its result however long its end
  // waits to be taken up (a question's box holds the driver while its loop runs the timers).
  if (!ToolRunning) return;
  LogTick();
  const String Cmd = Form1->XcCreateProcess1->GetCommandLine();
  if (!TextContains(Cmd, "cscript.exe")) {
    if (StallTicks > 10 && !ToolStalled && ProgressSeen.empty()) {
      ToolStalled = true;
      ToolKilledByWatchdog = true;
      KillRunningTool();
      AppendLog("killed");
    }
    // A DVD title may pause on a slow disc after its progress began, so it gets the longer
    // silence; it never waits for ever.
    if (StallTicks > (TextContains(Cmd, "dvd-device") ? DvdStallTicks : 10)) {
      Form1->progressbar1->SetValue(0);
      ToolKilledByWatchdog = true;  // the job it ends reads "Failed"
      KillRunningTool();
    }
  } else if (StallTicks > 10) {
    SetStatus("This can take a while..");
  }
  // A tool that runs on without moving never ends by itself (a silent one that the rules above
  // spare, one that repeats its last position, one that prints lines without end): it is
  // stopped, once.
  if (++MotionlessTicks > MotionlessStallLimit() && !ToolKilledByWatchdog) {
    ToolKilledByWatchdog = true;
    const String For = IntToStr(MotionlessStallLimit()) + " seconds";
    ToolKilledWhy = ToolLastPosition >= 0
                        ? "the tool stalled at " + SecondsToHMS(ToolLastPosition) + ": its position did not move for " + For
                        : "the tool stalled: it showed no progress for " + For;
    AppendLog(ToolKilledWhy);
    KillRunningTool();
  }
  Int64 SourceBytes = 0;
  if (!GrowthPath.empty() && !ToolKilledByWatchdog && FileSizeOf(GrowthPath, SourceBytes) &&
      GrewFarPastSize(SourceBytes, GrowthQueued)) {
    ToolKilledByWatchdog = true;
    ToolKilledWhy = "the source kept growing: \"" + GrowthPath + "\" holds " + IntToStr(SourceBytes) +
                    " bytes where it held " + IntToStr(GrowthQueued) +
                    " when its conversion was set up (another program may still be writing it)";
    AppendLog(ToolKilledWhy);
    KillRunningTool();
  }
  if (ProgressLine.empty()) return;
  ShowButtons(false, true, true);
  int Position = 0;
  if (ParseProgressPosition(ProgressLine, Position) && RunsFarPastLength(Position, Form1->progressbar1->GetMaxValue()) &&
      !ToolKilledByWatchdog) {
    ToolKilledByWatchdog = true;
    ToolKilledWhy = "the source kept growing: the conversion reached " + SecondsToHMS(Position) +
                    " of a source that was " + SecondsToHMS(Form1->progressbar1->GetMaxValue()) +
                    " long when it was added (another program may still be writing it)";
    AppendLog(ToolKilledWhy);
    KillRunningTool();
  }
  GetLine(ProgressLine);
  ProgressLine.clear();
  TskSkinGauge* G = Form1->progressbar1;
  if (G->GetMaxValue() < 1) G->SetMaxValue(1);
  const int Value = G->GetValue(), Max = G->GetMaxValue();
  SpeedStats.GaugeSum += Value - SpeedStats.LastGauge;
  SpeedStats.Samples += 1;
  SpeedStats.LastGauge = Value;
  double Speed = 0;
  if (SpeedStats.GaugeSum > 0 && SpeedStats.Samples > 0) Speed = double(SpeedStats.GaugeSum) / SpeedStats.Samples;
  const double Percent = 100.0 / Max * Value;
  if (Speed != 0) {
    const double Left = double(Round((Max - Value) / Speed));
    const double Total = double(Round((SpeedStats.SecondsLeft - Value) / Speed));
    SpeedText = Format("%3.2f", Speed) + "x";
    SetStatus(SecondsToHMS(Value) + " of " + SecondsToHMS(Max) + ", " + Format("%3.2f", Speed) + "x, " +
              Format("%3.2f", Percent) + "%, " + SecondsToHMS(Left) + " left, total: " + SecondsToHMS(Total) + " left");
  }
  SetApplicationTitle(ProgressTitlePrefix + Format("%3.2f", Percent) + "% (" + Format("%3.2f", Speed) + "x)");
}

// "hh:mm:ss[.ff]" (the position today's ffmpeg prints) as seconds; other texts unchanged.
// Hours and minutes are read digit by digit: a clock gone wrong can print more hours than an
// int holds, and such a position is no progress (the caller drops what is past any film).
static String ClockAsSeconds(const String& P)
{
  std::size_t At = 0;
  auto Digits = [&](std::size_t Most, double& Value) {
    const std::size_t From = At;
    Value = 0;
    while (At < P.size() && P[At] >= '0' && P[At] <= '9' && At - From < Most) Value = Value * 10 + (P[At++] - '0');
    return At > From && (At == P.size() || P[At] == ':');
  };
  double H = 0, M = 0;
  if (!Digits(9, H) || At >= P.size()) return P;
  ++At;
  if (!Digits(2, M) || At >= P.size() || M > 59) return P;
  ++At;
  const String Rest = P.substr(At);
  if (Rest.empty() || Rest[0] < '0' || Rest[0] > '9' || !ValidReal(Rest)) return P;
  return Format("%.2f", H * 3600 + M * 60 + std::strtod(Rest.c_str(), nullptr));
}

bool ParseProgressSeconds(const String& Line, double& Seconds)
{
  bool Found = false;
  auto Take = [&](String P) {
    P = ClockAsSeconds(ReplaceFirst(P, ",", "."));
    P = Trim(ReplaceFirst(P, "Wos:", ""));
    if (P.empty() || P.size() > 7) return;
    StrToFloatSafe(P);
    // A position before the start ("time=-006.", a clock gone wrong) or past any film
    // ("8e010s") is no progress.
    if (!ValidReal(P) || StrToFloatSafe(P) < 0 || StrToFloatSafe(P) > 1e7) return;
    Seconds = StrToFloatSafe(P);
    Found = true;
  };
  if (TextContains(Line, "os:") && TextContains(Line, "Trem:")) Take(UpTo(Trim(ReplaceFirst(Line, "Pos:", "")), "s "));
  if (TextContains(Line, "time=") && TextContains(Line, "size=")) {
    String P = Trim(UpTo(Line, "bitrate"));
    const auto At = P.find("time=");
    P = At == String::npos ? String() : P.substr(At);
    Take(Trim(ReplaceFirst(P, "time=", "")));
  }
  if (TextContains(Line, "ncoded:") && TextContains(Line, "Elapsed")) {
    String P = Trim(ReplaceFirst(Line, "Encoded:", ""));
    P = Trim(ReplaceFirst(P, "Encoded:", ""));
    Take(UpTo(P, "s "));
  }
  return Found;
}

bool ParseProgressPosition(const String& Line, int& Seconds)
{
  double At = 0;
  if (!ParseProgressSeconds(Line, At)) return false;
  Seconds = static_cast<int>(Round(At));
  return true;
}

bool RunsFarPastLength(int Position, int Length)
{
  // Lengths that identification estimates (from a bit rate) can be short by a fair part.
  return Length > 0 && Int64(Position) > Int64(Length) + Length / 2 + 120;
}

bool GrewFarPastSize(Int64 Now, Int64 Queued)
{
  return Queued >= 0 && Now > Queued + Queued / 2 + SourceGrowthSlack;
}

void SetMotionlessStallLimit(int Ticks) { MotionlessLimit = Ticks > 0 ? Ticks : MotionlessStallTicks; }

int MotionlessStallLimit() { return MotionlessLimit; }

void WatchSourceGrowth(const String& Path, Int64 QueuedBytes)
{
  GrowthPath = QueuedBytes >= 0 ? Path : String();
  GrowthQueued = QueuedBytes;
}

void GetLine(const String& Line)
{
  int Seconds = 0;
  if (ParseProgressPosition(Line, Seconds)) Form1->progressbar1->SetValue(Seconds);
}

void PriorityChange()
{
  static const DWORD Classes[] = {IDLE_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS, HIGH_PRIORITY_CLASS, REALTIME_PRIORITY_CLASS};
  const int I = ConversionOptions.PriorityIndex;
  if (I < 0 || I > 3) return;
  HANDLE H = Form1->XcCreateProcess1->GetProcessInformation().hProcess;
  if (H) SetPriorityClass(H, Classes[I]);
}
