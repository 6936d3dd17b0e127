#include "core/qv_convert.h"

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <sys/stat.h>

#include "core/FailureCause.h"
#include "core/JobFiles.h"
#include "core/JobPath.h"
#include "core/OutputFrame.h"
#include "core/OutputLengthVerdict.h"
#include "core/OutputPlaylist.h"
#include "core/RunControl.h"
#include "core/RunReport.h"
#include "core/SideFileLine.h"
#include "core/SourceRecognition.h"
#include "core/SourceRow.h"
#include "core/SourceRowChecks.h"
#include "core/SourceShape.h"
#include "core/ToolOutputValues.h"
#include "core/WrittenOutput.h"
#include "core/qv_cmdline.h"
#include "core/qv_functions.h"
#include "core/qv_joblist.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Drives.h"
#include "platform/os/FileUse.h"
#include "platform/os/FolderTrace.h"
#include "platform/os/HeldFolder.h"
#include "platform/os/OwnEntries.h"
#include "platform/os/PathRules.h"
#include "platform/os/RunLeftovers.h"
#include "platform/os/ToolLinks.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/Paths.h"

TJobTexts JobTexts;

namespace {

std::map<int, String>& FailureReasons()
{
  static std::map<int, String> Reasons;
  return Reasons;
}

// A job that cannot go on; the driver marks it "Failed" with the reason.
struct EJobFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The first of Name, Name(1) .. Name(99) under which the job may write Extension in Folder:
// nothing stands there, or the regular file that does is the job's own (a second pass writes
// what its first pass made), and Taken (when given) does not hold the path. A name that stood
// there before the job is never written. No such name fails the job.
String FreeJobName(const String& Folder, const String& Name, const String& Extension,
                   const std::function<bool(const String& Path)>& Taken = nullptr)
{
  const auto Free = [&](const String& Base) {
    const String Path = Folder + Base + Extension;
    return (!NameExists(Path) || (JobMadeFile(Path) && PlainFileExists(Path))) && !(Taken && Taken(Path));
  };
  if (Free(Name)) return Name;
  for (int N = 1; N <= 99; ++N)
    if (Free(Name + "(" + IntToStr(N) + ")")) return Name + "(" + IntToStr(N) + ")";
  throw EJobFailed("no free name for \"" + Name + Extension + "\" in \"" + Folder + "\"");
}

TskSkinStringGrid* Jobs() { return Form1->convertgrid; }
String J(int Col, int Row) { return Jobs()->GetCells(Col, Row); }
void SetJ(int Col, int Row, const String& Text) { Jobs()->SetCells(Col, Row, Text); }
String Src(int Col, int Row) { return Form1->StringGrid1->GetCells(Col, Row); }
String TimeText() { return FormatDateTime("hh:nn:ss", Now()) + "  "; }
bool Has(const String& S, const String& P) { return TextContains(S, P); }

int WholeNumber(const String& Text, const char* What)
{
  const String T = Trim(Text);
  char* End = nullptr;
  const long V = std::strtol(T.c_str(), &End, 10);
  if (T.empty() || *End != '\0') throw EJobFailed(String("no number in ") + What + ": \"" + Text + "\"");
  return static_cast<int>(V);
}

int WholeOrZero(const String& Text)
{
  const String T = Trim(Text);
  char* End = nullptr;
  const long V = std::strtol(T.c_str(), &End, 10);
  return *End == '\0' ? static_cast<int>(V) : 0;
}

// The job's source row (job column 58), checked.
int SourceRowOf(int R)
{
  const int S = WholeNumber(J(jcSourceRow, R), "the source row");
  if (S < 1 || S >= Form1->StringGrid1->GetRowCount()) throw EJobFailed("the job's source row is gone");
  return S;
}

// The last device-queue row whose cleaned name is Title (and, when NeedRate, whose rate is set).
int DeviceRowOf(const String& Title, bool NeedRate)
{
  int Found = -1;
  for (int D = 1; D < Form1->dq->GetRowCount(); ++D)
    if (CleanTitle(Form1->dq->GetCells(DeviceNameCol, D)) == Title &&
        (!NeedRate || !Form1->dq->GetCells(DeviceFrameRateCol, D).empty()))
      Found = D;
  return Found;
}

bool ToMpegDevice(int R) { return Has(LowerCase(" " + J(jcDevice, R)), "to mpeg") && Has(J(jcOptions, R), "mpeg2video"); }

// A DVD program stream in a frame of DVD size is shown at 4:3 or 16:9 whatever its pixel count:
// its pixels are never square. The frame's shape is the one the options name ("aspect=4/3",
// "aspect=16/9" in the encoder's options), else the one nearer the picture's shape W:H (16:9
// from about 1.54:1 up, the middle of the two). True for 16:9.
bool DvdFrameIsWide(const String& Options, int W, int H)
{
  const auto At = Options.find("aspect=");
  if (At != String::npos) {
    const String Value = Options.substr(At + 7, Options.find_first_of(": ", At + 7) - (At + 7));
    const auto Over = Value.find('/');
    const double Across = StrToFloatSafe(Value.substr(0, Over));
    const double Down = Over == String::npos ? 1 : StrToFloatSafe(Value.substr(Over + 1));
    if (Across > 0 && Down > 0) return Across * Across * 27 >= Down * Down * 64;
  }
  return Int64(W) * W * 27 >= Int64(H) * H * 64;
}

bool IsDvdFrameJob(int R, int DevW, int DevH)
{
  const String Options = J(jcOptions, R);
  return Has(Options, "format=dvd") && Has(Options, "mpeg2video") && DevW == 720 && (DevH == 480 || DevH == 576);
}

String ShortReal(double V)
{
  String S = Format("%.6f", V);
  while (!S.empty() && S.back() == '0') S.pop_back();
  if (!S.empty() && S.back() == '.') S.pop_back();
  return S;
}

// A link at the name is no output of the job's, whatever it leads to.
bool FileNonEmpty(const String& Path)
{
  Int64 Size = 0;
  return PlainFileExists(Path) && FileSizeOf(Path, Size) && Size > 0;
}

// The cells job row R and its source row S put on the tools' lines, checked; the job row's own
// copies where it carries them.
String JobCellFault(int R, int S)
{
  return SourceRowCommandLineFault([R, S](int C) {
    if (C == scInputArgs) return J(jcInput, R);
    if (C == scOutputName) return J(jcOutName, R);
    if (C == scCropFilter || C == scClipArgs || C == scCropArgs) return J(C, R);
    return Src(C, S);
  });
}

TStartEditOptions EditOptions(int R, int S)
{
  TStartEditOptions O;
  O.NicerSubtitles = ConversionOptions.NicerSubtitles;
  O.FirstPassOfPair = J(jcNumber, R) == "Pass1";
  O.FasterBuild = HastekitPresent && ConversionOptions.EnableHastekit;
  O.CoreCount = ConversionOptions.CoreCount;
  O.SourceKind = Src(scType, S);
  O.SourceFrameRate = Src(scFrameRate, S).empty() ? String() : CheckedToolRate(Src(scFrameRate, S), "-fps");
  O.FfmpegAddon = FfmpegAddonPresent;
  return O;
}

// Whether a file the job would write is one it reads: its source, or its single input file.
bool IsJobInput(int R, int S, const String& File)
{
  if (SameFileOnDisk(File, Src(scSourcePath, S))) return true;
  const std::vector<String> Args = qv::os::SplitCommandLine(J(jcInput, R));
  return Args.size() == 1 && SameFileOnDisk(File, Args[0]);
}

// The folder of job row R's intermediate files: "Inbetween File" beside the device folders when
// the output folder is a device's own subfolder, else the output folder itself. Built from the
// folder's parts, so a destination that holds the device's name elsewhere is left alone.
String InbetweenFolder(int R)
{
  const String Folder = J(jcOutFolder, R);
  const String Device = "/" + J(jcDeviceTitle, R) + "/";
  const bool DeviceSubfolders = !NoDeviceSubfolder && Form1->dq->GetRowCount() >= 3;
  if (!DeviceSubfolders || J(jcDeviceTitle, R).empty() || Folder.size() < Device.size() ||
      Folder.compare(Folder.size() - Device.size(), Device.size(), Device) != 0)
    return Folder;
  return Folder.substr(0, Folder.size() - Device.size() + 1) + "Inbetween File/";
}

// The device's own subfolder that job row R writes into, "" when it writes into the output
// folder itself.
String DeviceSubfolder(int R)
{
  const String Folder = J(jcOutFolder, R), Device = "/" + J(jcDeviceTitle, R) + "/";
  const bool Ends = Folder.size() >= Device.size() && Folder.compare(Folder.size() - Device.size(), Device.size(), Device) == 0;
  return !NoDeviceSubfolder && Form1->dq->GetRowCount() >= 3 && !J(jcDeviceTitle, R).empty() && Ends ? Folder : String();
}

// Makes Folder for a job's intermediate files: an "Inbetween File" folder is a name the program
// adds, made and looked at without following a link (platform/os/OwnEntries.h); the reason
// when anything but a folder of ours stands there. The output folder itself is the user's.
String MakeInbetweenFolder(const String& Folder)
{
  if (ExtractFileName(ExcludeTrailingPathDelimiter(Folder)) != "Inbetween File") {
    CreateDir(Folder);
    return String();
  }
  return qv::os::MakeOwnFolder(Folder);
}

// MakeInbetweenFolder for a job's run: an "Inbetween File" folder is held by Held from then on
// (platform/os/HeldFolder.h).
String MakeInbetweenFolder(const String& Folder, qv::os::THeldFolder& Held)
{
  if (ExtractFileName(ExcludeTrailingPathDelimiter(Folder)) != "Inbetween File") return MakeInbetweenFolder(Folder);
  return Held.Hold(Folder);
}

// Whether the output base Name is taken: a file of one of the job's PartCount parts exists, or
// would be one of the job's inputs.
bool OutputNameTaken(int R, int S, const String& Name, int PartCount)
{
  TPartLineInputs In;
  In.Tool = J(jcTool, R);
  In.Extension = J(jcExtension, R);
  In.OutFolder = J(jcOutFolder, R);
  In.OutName = Name;
  In.PartCount = PartCount;
  std::vector<String> Files;
  for (int K = 1; K <= PartCount; ++K) {
    In.PartNumber = K;
    // An "mp4x" job ends as c7 c8 [k] ".mp4"; an encoder other than mencoder writes its encode
    // under the job's name before the rewrap.
    if (In.Extension == "mp4x") {
      Files.push_back(In.OutFolder + Name + (PartCount > 1 ? IntToStr(K) : String()) + ".mp4");
      if (In.Tool != "mencoder") Files.push_back(PartOutputFile(In));
    } else {
      Files.push_back(PartOutputFile(In));
    }
  }
  // A PlayStation's thumbnail goes beside the output, under its name.
  if (Has(J(jcDeviceTitle, R), "laystat")) Files.push_back(In.OutFolder + Name + ".jpg");
  // Anything at the name takes it: a link (dangling or not) would lead the tool's write
  // elsewhere, a FIFO or a device would take it.
  for (const String& File : Files)
    if (NameExists(File) || IsJobInput(R, S, File)) return true;
  return false;
}

// The job's output base (column 8) when it is free, else the first free numbered form
// (Name(1) .. Name(99)); every part's file is free under it. No free name fails the job.
String FreeOutputName(int R, int S, int PartCount)
{
  const String Name = J(jcOutName, R);
  if (!OutputNameTaken(R, S, Name, PartCount)) return Name;
  for (int N = 1; N <= 99; ++N) {
    const String Numbered = Name + "(" + IntToStr(N) + ")";
    if (!OutputNameTaken(R, S, Numbered, PartCount)) return Numbered;
  }
  throw EJobFailed("no free output name for \"" + Name + "\" in \"" + J(jcOutFolder, R) + "\"");
}

// The options of part K of a split two-pass job: every part keeps its own first-pass log
// ("name01.txt", ...), as the second pass of a part reads the log of that part's first pass.
String PartLogFile(const String& Options, int K)
{
  const auto Flag = Options.find("-passlogfile ");
  if (Flag == String::npos) return Options;
  const auto Txt = Options.find(".txt\"", Flag);
  if (Txt == String::npos) return Options;
  String Out = Options;
  Out.insert(Txt, Format("%2.2d", K));
  return Out;
}

void ResetSpeedStats(int R)
{
  TskSkinGauge* G = Form1->progressbar1;
  G->SetMaxValue(static_cast<int>(Round(StrToFloatSafe(J(jcSeconds, R)))));
  G->SetValue(0);
  PlaybackMode = true;
  BatchRunning = true;
  SpeedStats = TSpeedStats();
  for (int Later = R; Later < Jobs()->GetRowCount(); ++Later)
    SpeedStats.SecondsLeft += static_cast<int>(Round(StrToFloatSafe(J(jcSeconds, Later))));
}

// Starts Line under the conversion watchdog and waits; once more after a silent first start.
void RunWatched(String Line, int R, const TStartEditOptions& O, bool Inbetween)
{
  if (!StartTool(Line)) return;
  SetStatus("Conversion started");
  if (!Inbetween) PriorityChange();
  Form1->converttimer->SetEnabled(true);
  WaitForTool();
  Form1->progressbar1->SetValue(0);
  if (ToolStalled && !StopRequested && !SkipRequested) {
    SetStatus("Possible DVD issue, restarted conversion");
    SetJ(jcStatus, R, "Restarted " + TimeText());
    ToolRunning = true;
    SpeedStats.LastGauge = SpeedStats.GaugeSum = SpeedStats.Samples = 0;
    if (Inbetween) SpeedStats.SecondsLeft = 0;
    ProgressSeen.clear();
    // A second silence of the restarted tool is a stall of its own: the watchdog kills it and
    // the part fails (no further restart).
    ToolStalled = false;
    Form1->progressbar1->SetValue(0);
    Converting = true;
    Line = Inbetween ? ApplyInbetweenRestartEdits(Line, O) : ApplyRestartEdits(Line, O);
    StallTicks = 0;
    if (StartTool(Line)) {
      PriorityChange();
      Form1->converttimer->SetEnabled(true);
      WaitForTool();
    }
    Form1->progressbar1->SetValue(0);
  }
  Form1->converttimer->SetEnabled(false);
  Form1->progressbar1->SetValue(0);
}

// Runs one part; whether the tool ended as expected (exit code 0, not killed, started).
bool RunPart(const String& BaseLine, int K, int N, int R, int S)
{
  const TStartEditOptions O = EditOptions(R, S);
  ResetSpeedStats(R);
  ProgressTitlePrefix = IntToStr(R) + " of " + IntToStr(Jobs()->GetRowCount() - 1) + " : ";
  ToolRunning = true;
  if (N > 1) {
    const String Part = "part " + IntToStr(K) + " of " + IntToStr(N);
    SetJ(jcEndTime, R, Part);
    SetJ(jcFinished, R, Part);
  }
  SetJ(jcState, R, "Converting");
  SetJ(jcStatus, R, "Converting");
  if (RunHooks.ShowButtons) RunHooks.ShowButtons(false, true, true);
  Form1->progressbar1->SetValue(0);
  Converting = true;
  StallTicks = 0;
  ToolStalled = false;
  SpeedStats.LastGauge = 0;
  ProgressSeen.clear();
  SpeedText.clear();
  ToolRunning = false;
  RunWatched(ApplyStartEdits(BaseLine, O), R, O, false);
  return LastToolExitCode == 0 && !ToolKilledByWatchdog;
}

// Why the last tool run of job row R did not end as expected, with the tool's own last words.
// A tool that ended with an error code because its source or its output folder is not what it
// was leads with that cause (FailureCause.h).
String FailedRunReason(int R)
{
  const String Killed = ToolKilledWhy.empty() ? String("the tool stalled") : ToolKilledWhy;
  String Reason = ToolKilledByWatchdog ? "stopped by the watchdog: " + Killed
                                       : "the tool ended with code " + IntToStr(LastToolExitCode);
  const String Tail = LastToolOutputTail();
  if (!Tail.empty()) Reason += ": " + Tail;
  if (!ToolKilledByWatchdog)
    if (const String Cause = ToolFailureCause(J(jcSourcePath, R), J(jcOutFolder, R)); !Cause.empty())
      Reason = Cause + "; " + Reason;
  return Reason;
}

// The reason of a failed job, led by the full disk when the tool said it found no room or the
// output folder's volume has (almost) no space left for this user: the folder is named and the
// tool's own words follow. Unchanged when there is room or no volume can be asked.
String WithFullDiskReason(const String& Folder, const String& Reason)
{
  if (Folder.empty() || Reason.rfind("the disk is full", 0) == 0) return Reason;
  // A folder in which no file can be made failed the job whatever room its volume has.
  if (Reason.rfind("the output folder ", 0) == 0) return Reason;
  // The tool's own line says why, naming the paths the user knows; a reason that keeps a file
  // (the encode a failed rewrap leaves) goes whole, so that it still says what is kept and where.
  if (ToolSaidDiskFull()) return DiskFullReason(Folder, Has(Reason, " is kept") ? Reason : Unheld(ToolDiskFullLine()));
  if (!VolumeNearlyFull(Folder)) return Reason;
  return DiskFullReason(Folder, Reason);
}

// The system tools job row R needs that are not on PATH, named for its failure ("mencoder is
// not installed"). An ffmpeg or Windows Media job that makes an intermediate file needs
// mencoder as well.
String MissingToolsOf(int R, const String& Reason)
{
  std::vector<String> Needed;
  const String Tool = J(jcTool, R);
  if (Tool == "mencoder" || Tool == "ffmpeg") Needed.push_back(Tool);
  if (Tool != "mencoder" && Has(Reason, "intermediate")) Needed.push_back("mencoder");
  String Missing;
  for (const String& T : Needed)
    if (qv::os::FindProgramOnSystemPath(T).empty())
      Missing += (Missing.empty() ? "" : ", ") + T + " is not installed (Debian package \"" + T + "\")";
  return Missing;
}

void FailJob(int R, const String& Reason)
{
  // A job refused when the list was built runs no tool: no missing tool is to blame.
  const String Missing = JobBuildFault(R).empty() ? MissingToolsOf(R, Reason) : String();
  const String Full = Missing.empty() ? Reason : Missing + ": " + Reason;
  FailureReasons()[R] = Full;
  // The job's row says why; the log has the whole line.
  SetJ(jcStatus, R, "Failed: " + Full);
  const String Line = "Failed: " + J(jcFileName, R) + ": " + Full;
  AppendLog(Line);
  ReportJobFailure(Line);
}

// Whether job row R is the second pass of a two-pass pair.
bool SecondOfPair(int R)
{
  return R > 1 && R < Jobs()->GetRowCount() && J(jcNumber, R) == "Pass2" && J(jcNumber, R - 1) == "Pass1";
}

// The mark of the source of job row R after that job: "Done" when every job of the source in
// the job list finished (a two-pass pair counted by its second row), "No" when none did,
// "Partly" when some did and others did not, or have not run yet.
String SourceMark(int R)
{
  const String Source = J(jcSourceRow, R);
  int Jobs = 0, Finished = 0;
  for (int Row = 1; Row < Form1->convertgrid->GetRowCount(); ++Row) {
    if (J(jcSourceRow, Row) != Source) continue;
    // A row the driver passes over without a word (no video codec, not refused) is no job.
    if (J(jcVideoCodec, Row).empty() && JobBuildFault(Row).empty()) continue;
    if (J(jcNumber, Row) == "Pass1" && SecondOfPair(Row + 1)) continue;
    ++Jobs;
    if (J(jcState, Row).rfind("Finished", 0) == 0) ++Finished;
  }
  return Finished == Jobs ? "Done" : Finished == 0 ? "No" : "Partly";
}

// Writes Mark into the "Convert" cell of source row S; the window's panel follows.
void MarkSource(int S, const String& Mark)
{
  Form1->StringGrid1->SetCells(scConvert, S, Mark);
  if (RunHooks.SourceMarked) RunHooks.SourceMarked(S);
}

// OutFolderNow is where the job's output folder is now (TFolderTrace), "" when not known;
// OutFolderStays: it still stands at its name.
void FinishJob(int R, int S, bool Ran, const std::vector<TJobPath>& Outputs, String Reason, bool NeverFails,
               const String& OutFolderNow, bool OutFolderStays)
{
  SetJ(jcEndTime, R, TimeText());
  SetJ(jcFinished, R, TimeText());
  bool Failed = !Ran;
  if (!Failed)
    for (const TJobPath& F : Outputs)
      if (!FileNonEmpty(F.Reached)) {
        Failed = true;
        if (!Reason.empty()) continue;
        // A folder renamed away while the tool wrote: its file went with it.
        const String Went = OutFolderNow.empty() ? String() : OutFolderNow + "/" + ExtractFileName(F.Known);
        if (const String Cause = ToolFailureCause(String(), J(jcOutFolder, R));
            Cause.rfind("the output folder is missing", 0) == 0) {
          Reason = Cause;
          if (!Went.empty() && FileNonEmpty(Went)) Reason += ": the file went to \"" + Went + "\"";
          continue;
        }
        // The same, with another folder made at its name since.
        if (!OutFolderStays && !Went.empty() && FileNonEmpty(Went)) {
          Reason = "the output folder was renamed: \"" + ExcludeTrailingPathDelimiter(J(jcOutFolder, R)) + "\" is now \"" +
                   OutFolderNow + "\" (another folder stands at its name): the file went to \"" + Went + "\"";
          continue;
        }
        Reason = "no output was written: " + F.Known;
        if (!LastToolOutputTail().empty()) Reason += ": " + LastToolOutputTail();
      }
  if (NeverFails) Failed = false;
  // A job that ends before the first speed sample has no speed to show.
  const String Speed = SpeedText.empty() ? String() : " (" + SpeedText + ")";
  String State = "Finished" + Speed, Shown = State;
  if (Failed) State = Shown = "Failed";
  if (SkipRequested) State = Shown = "Skipped";
  if (StopRequested) {
    State = "Stopped" + Speed;
    Shown = "Stopped";
  }
  SetJ(jcState, R, State);
  SetJ(jcStatus, R, Shown);
  // A two-pass pair is one job: its first pass counts only when it did not finish, its second
  // only after a finished first pass.
  const bool FirstPass = J(jcNumber, R) == "Pass1";
  const bool FirstPassEnded = SecondOfPair(R) && J(jcState, R - 1).rfind("Finished", 0) != 0;
  const bool Finished = !Failed && !SkipRequested && !StopRequested;
  if (FirstPassEnded) {
    // The first pass has told why already; the second row keeps the reason.
    if (Failed && !SkipRequested && !StopRequested) {
      FailureReasons()[R] = JobFailureReason(R - 1);
      SetJ(jcStatus, R, "Failed: " + JobFailureReason(R - 1));
    }
  } else {
    if (!FirstPass || !Finished) CountJob(State);
    if (Failed && !SkipRequested && !StopRequested)
      FailJob(R, WithFullDiskReason(J(jcOutFolder, R), Reason.empty() ? String("the tool ended without output") : Reason));
  }
  if (!Finished) RemoveJobFiles();
  if (Finished) {
    if (J(jcExtension, R) == "mp4x") SetJ(jcExtension, R, "mp4");
    std::vector<String> Listed;
    for (const TJobPath& F : Outputs) Listed.push_back(F.Known);
    AddToPlaylist(JobPathOf(J(jcOutFolder, R)).Reached, Listed);
    // One history entry per converted source and device: the second pass writes it.
    if (RunHooks.AddToHistory && !FirstPass) RunHooks.AddToHistory(R);
    if (Has(J(jcDeviceTitle, R), "laystat") && RunHooks.MakeOutputThumbnail) RunHooks.MakeOutputThumbnail(R);
  }
  if (S > 0) MarkSource(S, SourceMark(R));
  SetStatus(SkipRequested ? String() : StopRequested ? String("Stopped") : String("Conversions completed"));
}

void RunJob(int R)
{
  if (J(jcVideoCodec, R).empty() && JobBuildFault(R).empty()) return;
  // Skip ends the job it was pressed in, whichever of its steps was running; the second pass of
  // a skipped first pass is skipped with it.
  SkipRequested = SecondOfPair(R) && J(jcStatus, R - 1) == "Skipped";
  // The second pass goes on with the files its first pass made.
  if (!SecondOfPair(R)) JobMadeFiles().clear();
  Jobs()->SetRow(R);
  SetJ(jcStartTime, R, TimeText());
  SetJ(jcStarted, R, TimeText());
  for (int C : {jcState, jcEndTime, jcStatus, jcFinished}) SetJ(C, R, "");
  SpeedText.clear();
  int S = 0;
  std::vector<TJobPath> Outputs;
  bool Ran = true;
  bool StopHeldBack = false;
  String Reason;
  bool NeverFails = false;
  // The folders the job adds to the folder the user chose, held from their checks to its end.
  qv::os::THeldFolder Held, HeldInbetween;
  const TJobHeldFolders Registered(Held, HeldInbetween);
  // The output folder as it is, wherever it is renamed to while the job runs.
  qv::os::TFolderTrace OutFolderTrace;
  ForgetJobLeftovers();
  bool DeviceFolderMade = false;
  // What the length check found: notes of sources that end early; whether it failed an output
  // and whether anything else failed the job.
  std::vector<String> Notes;
  bool LengthFailed = false, OtherFault = false;
  try {
    if (!JobBuildFault(R).empty()) throw EJobFailed(JobBuildFault(R));
    S = SourceRowOf(R);
    // A second pass reads the log of a whole first pass: after a failed one it does not run.
    if (SecondOfPair(R) && J(jcState, R - 1).rfind("Failed", 0) == 0) throw EJobFailed(JobFailureReason(R - 1));
    // A kept queue can hold any text: the cells bound for the command lines must have their form.
    if (const String Fault = JobCellFault(R, S); !Fault.empty()) throw EJobFailed(Fault);
    // The device's subfolder (and the playlist in it) is never reached through a link: it is
    // held open from its check to the job's end, and the job's files in it are reached through
    // what is held, by the tools too (platform/os/HeldFolder.h).
    if (const String Device = DeviceSubfolder(R); !Device.empty()) {
      const auto& Made = JobListMadeFolders();
      DeviceFolderMade = !NameExists(ExcludeTrailingPathDelimiter(Device)) || std::find(Made.begin(), Made.end(), Device) != Made.end();
      if (const String Fault = Held.Hold(Device); !Fault.empty()) throw EJobFailed(Fault);
      // The tools write there from now on; a folder the job made goes at its end when empty.
      NoteLeftover(qv::os::NoteRunFolder(LeftoverRecordsFolder(), Device, DeviceFolderMade, Held.Reach(Device)));
    }
    bool Encode = true;
    if (IsTivoInput(J(jcInput, R)) && !StopRequested && !SkipRequested) {
      Encode = false;
      SetJ(jcState, R, "Converting");
      SetJ(jcStatus, R, "Converting");
      if (!ConvertTivoToMpeg(R)) throw EJobFailed("stopped during the TiVo decode");
    }
    if (!Has(J(jcOptions, R), "mpeg2video")) {
      Encode = true;
      if (!ConversionOptions.NoCropping && !StopRequested && !SkipRequested && !Has(LowerCase(J(jcInput, R)), "mp3") &&
          RunHooks.AutoDetectCrop) {
        // The title says what runs now, not where the job before this one ended.
        SetApplicationTitle(IntToStr(R) + " of " + IntToStr(Jobs()->GetRowCount() - 1) + " : crop detection");
        RunHooks.AutoDetectCrop(R);
      }
    }
    PrepareJobTexts(R);
    // A source another program still writes ends its job once it grows far past what it held
    // (its length may be unknown); a kept list without the size watches nothing.
    WatchSourceGrowth(J(jcSourcePath, R), J(jcSourceBytes, R).empty() ? -1 : StrToInt64Def(J(jcSourceBytes, R), -1));
    if (!Encode) {
      NeverFails = true;
      if (ToMpegDevice(R)) MarkSource(S, "Done");
    } else {
      const int N = Form1->splitbox->GetItems()->GetCount();
      for (int K = 1; K <= N && !SkipRequested; ++K) {
        ResetSpeedStats(R);
        TJobTexts& T = JobTexts;
        if (!Has(T.CropFilterText, "-vf") && (!T.CropFilterText.empty() || !T.FilterChain.empty()))
          T.CropFilterText = " -vf " + T.CropFilterText;
        if (N == 1) ShowDriveFreeSpace(J(jcOutFolder, R));
        TPartLineInputs In;
        In.Tool = J(jcTool, R);
        In.Options = N > 1 ? PartLogFile(J(jcOptions, R), K) : J(jcOptions, R);
        In.Extension = J(jcExtension, R);
        In.InputOptions = J(jcInputOptions, R);
        In.Input = J(jcInput, R);
        const TJobPath OutFolder = JobPathOf(J(jcOutFolder, R));
        In.OutFolder = OutFolder.Reached;
        In.OutName = J(jcOutName, R);
        In.PartText = Form1->splitbox->GetItems()->Get(K - 1);
        // What a tool tells of a title's streams within this part, from its intermediate file on.
        ForgetToldTitleStreams();
        In.PartNumber = K;
        In.PartCount = N;
        In.MencoderRateOption = T.MencoderRateOption;
        In.FilterChain = T.FilterChain;
        In.CropFilterText = T.CropFilterText;
        In.WmeOptionText = T.WmeOptionText;
        In.FfmpegOptionText = T.FfmpegOptionText;
        if (In.Tool != "mencoder") {
          String Input = N > 1 ? ReplaceFirstInOptions(In.Input, "dvdnav:", "dvd:", false) : In.Input;
          // Named by the folder the job knows: the intermediate file goes beside the device folders.
          const String Base = J(jcOutFolder, R) + In.OutName + (N > 1 ? Format("%2.2d", K) : String());
          In.TranscodeInput = MakeInbetweenFile(Input, In.PartText, Base, S, R, HeldInbetween);
          if (N == 1 && Has(In.PartText, "chapter"))
            In.TranscodeInput = ReplaceFirstInOptions(In.TranscodeInput, "dvdnav:", "dvd:", false);
        }
        In.ClipOptionsText = T.ClipOptionsText;
        In.CropOptionsText = T.CropOptionsText;
        // mencoder's encode before the rewrap: "temp", or a free numbered form of it.
        if (In.Extension == "mp4x" && In.Tool == "mencoder") In.TempName = FreeJobName(In.OutFolder, "temp", "." + In.Extension);
        const String Line = BuildPartCommandLine(In);
        NoteJobFile(PartOutputFile(In));
        OutFolderTrace.Follow(OutFolder.Reached);
        double Reach = -1;
        std::vector<String> ToolNotes;
        if (!StopRequested && !SkipRequested) {
          if (!RunPart(Line, K, N, R, S)) {
            Ran = false;
            OtherFault = true;
            Reason = FailedRunReason(R);
          }
          Reach = ToolLastPosition;
          ToolNotes = LastToolNotes();
          // A Stop that came after the job's last tool had ended by itself (a close answered
          // while its question was up) leaves the job its finish (an "mp4x" encode its rewrap);
          // it holds for the jobs after.
          if (Ran && K == N && StopCameAfterTool() && !SkipRequested && J(jcNumber, R) != "Pass1") {
            StopRequested = false;
            StopHeldBack = true;
          }
          if (!ConversionOptions.Destination.empty()) ShowDriveFreeSpace(ConversionOptions.Destination);
        }
        TJobPath Output = JobPathOf(PartOutputFile(In));
        if (In.Extension == "mp4x") {
          // The name was cleaned and found free when the job was prepared, for every part.
          Output = JobPathOf(OutFolder.Known + J(jcOutName, R) + (N > 1 ? IntToStr(K) : String()) + ".mp4");
          // A failed, stopped or skipped encode ends the job there: nothing is rewrapped.
          if (Ran && !StopRequested && !SkipRequested) CompatibilityFix(PartOutputFile(In), Output.Reached, R);
        }
        const String OutputName = ExtractFileName(Output.Known);
        for (const String& Told : ToolNotes) Notes.push_back(OutputName + ": " + Told);
        // The first pass of a pair writes no output of its own worth checking.
        if (J(jcNumber, R) != "Pass1") {
          Outputs.push_back(Output);
          // A tool that went on when its writes found no room leaves a file cut short; one that
          // lost a stream or stopped early leaves a file shorter than its source.
          if (Ran && !StopRequested && !SkipRequested && FileNonEmpty(Output.Reached)) {
            bool Keep = false;
            String Short = OutputCutShortReason(OutFolder, Output, !Has(In.Options, "rawaudio"), &Keep);
            if (Keep) KeepJobFile(Output.Known);
            if (Short.empty()) {
              // The length check only judges: an output it fails is kept, and so are the job's
              // other outputs unless something else fails the job.
              const TLengthVerdict Verdict = OutputLengthVerdict(Output, In.PartText, In.Options, S, Reach, ToldTitleStreams);
              if (!Verdict.Note.empty()) Notes.push_back(OutputName + ": " + Verdict.Note);
              // A file that ends before where its tool said it was (as far as the file's streams
              // go in the source) lost its last writes.
              if (const String Cut = OutputEndsShortReason(OutFolder, Output.Known, Verdict.Ends, Verdict.Reach);
                  !Cut.empty()) {
                KeepJobFile(Output.Known);
                LengthFailed = true;
                Short = Cut;
              } else if (!Verdict.Fault.empty()) {
                KeepJobFile(Output.Known);
                LengthFailed = true;
                Short = Verdict.Fault + "; the file is kept";
              }
            } else {
              OtherFault = true;
            }
            if (!Short.empty()) {
              Ran = false;
              Reason = Short;
            }
          }
        }
        if (ConversionOptions.EjectWhenDone && IsDriveRoot(J(jcSourcePath, R))) {
          EjectDone = false;
          bool Later = false;
          for (int L = R + 1; L < Jobs()->GetRowCount(); ++L) Later = Later || J(jcSourcePath, L) == J(jcSourcePath, R);
          if (K == N && !Later && !StopRequested && !SkipRequested) EjectAndWait(J(jcSourcePath, R));
        }
        if (SkipRequested || StopRequested) break;
      }
    }
  } catch (const std::exception& E) {
    Ran = false;
    OtherFault = true;
    Reason = E.what();
    ToolRunning = false;
    Form1->converttimer->SetEnabled(false);
  }
  WatchSourceGrowth(String(), -1);
  if (LengthFailed && !OtherFault && !StopRequested && !SkipRequested)
    for (const TJobPath& Output : Outputs) KeepJobFile(Output.Known);
  // A tool's own words name the paths it was given.
  FinishJob(R, S, Ran, Outputs, Unheld(Reason), NeverFails, OutFolderTrace.Where(),
            OutFolderTrace.StandsAt(JobPathOf(J(jcOutFolder, R)).Reached));
  RemoveIntermediateFiles();
  // The folders the job made for itself go when it leaves them empty (a job that did not
  // finish, a folder of intermediate files no longer needed).
  if (JobLeftovers().InbetweenMade) HeldInbetween.RemoveIfEmpty();
  if (DeviceFolderMade) Held.RemoveIfEmpty();
  ForgetJobLeftovers();
  String Note;
  for (const String& N : Notes) Note += (Note.empty() ? "" : "; ") + N;
  if (!Note.empty()) {
    AppendLog("Note: " + Note);
    if (J(jcState, R).rfind("Finished", 0) == 0) {
      SetJ(jcStatus, R, "Finished: " + Note);
      // A run nobody watches tells it where the desktop shows it in the job's status.
      EchoLine("Finished: " + Note);
    }
  }
  if (StopHeldBack) StopRequested = true;
}

}  // namespace

String JobFailureReason(int JobRow)
{
  const auto It = FailureReasons().find(JobRow);
  return It == FailureReasons().end() ? String() : It->second;
}

void PrepareJobTexts(int R)
{
  TJobTexts T;
  const int S = SourceRowOf(R);
  // The cropped size (columns 47 and 48) is the picture's only where a crop filter is written:
  // without one the whole frame is scaled, and its crop window (rounded to 16) would press it
  // flatter or narrower (a 160x120 picture taken for 160x112).
  const bool Cropped = !J(scCropFilter, R).empty();
  T.W = WholeNumber(Cropped && !J(47, R).empty() ? J(47, R) : J(53, R), "the picture width");
  T.H = WholeNumber(Cropped && !J(48, R).empty() ? J(48, R) : J(54, R), "the picture height");
  const int DispW = WholeOrZero(J(53, R)), DispH = WholeOrZero(J(54, R));
  const int StoredW = WholeOrZero(J(jcStoredWidth, R)), StoredH = WholeOrZero(J(jcStoredHeight, R));
  if (DispW != T.W && StoredW > 0) T.W = static_cast<int>(Round(double(DispW) / StoredW * T.W / 16) * 16);
  if (DispH != T.H && StoredH > 0) T.H = static_cast<int>(Round(double(DispH) / StoredH * T.H / 16) * 16);
  // The aspect the source row names (the player's, ffprobe's, or the one chosen in the preview)
  // is the shape of the whole frame: the picture takes that shape over its cropped part where
  // the display size says otherwise (the player was ended before it had decoded a picture).
  const double Aspect = AspectGiven(Src(scAspect, S)) ? StrToFloatSafe(Src(scAspect, S)) : 0;
  if (Aspect > 0 && StoredW > 0 && StoredH > 0 && T.H > 0) {
    const int CropW = Cropped && WholeOrZero(J(47, R)) > 0 ? WholeOrZero(J(47, R)) : StoredW;
    const int CropH = Cropped && WholeOrZero(J(48, R)) > 0 ? WholeOrZero(J(48, R)) : StoredH;
    const double Shape = Aspect * CropW / StoredW * StoredH / CropH;
    if (ShapesDiffer(Shape, double(T.W) / T.H, 0.02)) T.W = std::max(2, static_cast<int>(Round(T.H * Shape)));
  }
  // A picture kept turned (a phone's portrait clip) is fitted as it is shown.
  const int Turn = TurnOfCell(Src(scTurn, S));
  if (QuarterTurn(Turn)) std::swap(T.W, T.H);
  const String Screen = J(jcScreen, R);
  const auto X = Screen.find('x');
  if (X == String::npos) throw EJobFailed("no screen size: \"" + Screen + "\"");
  T.DevW = WholeNumber(Screen.substr(0, X), "the screen width");
  T.DevH = WholeNumber(Screen.substr(X + 1), "the screen height");
  if (T.W <= 0 || T.H <= 0 || T.DevW <= 0 || T.DevH <= 0) throw EJobFailed("the picture or screen size is zero");
  for (int C : {jcBrightness, jcContrast})
    if (J(C, R).empty()) SetJ(C, R, "0");
  if (!(J(jcBrightness, R) == "0" && J(jcContrast, R) == "0")) T.FilterChain = "eq=" + J(jcBrightness, R) + ":" + J(jcContrast, R);
  bool KeepSize = false;
  if (Has(J(jcOptions, R), "noscale")) {
    SetJ(jcOptions, R, ReplaceFirst(J(jcOptions, R), "noscale", ""));
    KeepSize = true;
  }
  // The frame is the fit aligned to 16 (or the screen); the picture keeps its shape inside it
  // between black bars (OutputFrame.h). A DVD frame (unless stretched on purpose) always has the
  // DVD size and is flagged 4:3 or 16:9; H.263 encodes its standard frames only (176x144 ...),
  // of 12:11 pixels: any other frame size gives no file.
  const bool Stretch = ConversionOptions.FullscreenStretch && !ConversionOptions.BlackBars && !ToMpegDevice(R);
  const bool DvdFrame = IsDvdFrameJob(R, T.DevW, T.DevH) && !Stretch;
  TFrameInput FrameIn;
  FrameIn.W = T.W;
  FrameIn.H = T.H;
  FrameIn.ScreenW = T.DevW;
  FrameIn.ScreenH = T.DevH;
  FrameIn.KeepSize = KeepSize;
  FrameIn.Rule = DvdFrame                              ? TFrameRule::DvdFrame
                 : Stretch                             ? TFrameRule::Stretch
                 : Has(J(jcOptions, R), "vcodec=h263") ? TFrameRule::H263Frame
                 : ToMpegDevice(R) || ConversionOptions.BlackBars ? TFrameRule::Screen
                                                                  : TFrameRule::Fit;
  if (DvdFrame) {
    FrameIn.WideDvdFlag = DvdFrameIsWide(J(jcOptions, R), T.W, T.H);
    if (!Has(J(jcOptions, R), "aspect="))
      SetJ(jcOptions, R,
           ReplaceFirst(J(jcOptions, R), "mpeg2video", String("mpeg2video:aspect=") + (FrameIn.WideDvdFlag ? "16/9" : "4/3")));
  }
  TOutputFrame Frame = ComputeOutputFrame(FrameIn);
  // ffmpeg takes the last filter option alone: a preset with filters of its own keeps them, and
  // its frame is the picture (no bars can be added to it).
  const bool OwnFilters = Has(J(jcOptions, R), "-vf") || Has(J(jcOptions, R), "-filter");
  if (J(jcTool, R) == "ffmpeg" && OwnFilters) {
    Frame.FrameW = Frame.PictureW;
    Frame.FrameH = Frame.PictureH;
  }
  T.NoScale = Frame.KeepSize;
  T.Wout = Frame.FrameW;
  T.Hout = Frame.FrameH;
  T.PictureW = Frame.PictureW;
  T.PictureH = Frame.PictureH;
  T.FrameFilter = Frame.ScaleFilter();
  T.FilterChain = T.FrameFilter + T.FilterChain;
  // mencoder reads no turn from the source: the picture is turned before it is scaled.
  T.FilterChain = MencoderTurnFilter(Turn) + T.FilterChain;
  // The Windows Media Encoder script gets the frame and, where the picture comes between bars in
  // it, the picture's size: the script scales to the picture and puts the bars around it, so a
  // source it reads itself needs no intermediate file. A picture kept at its own size has no
  // frame on the script's line: its bars come in the intermediate file (MakeInbetweenFile).
  if (!T.NoScale) T.WmeOptionText += " -v_width " + IntToStr(T.Wout) + " -v_height " + IntToStr(T.Hout);
  T.WmePicture = !T.NoScale && Frame.HasBars();
  if (T.WmePicture) T.WmeOptionText += " -v_picture " + IntToStr(T.PictureW) + " " + IntToStr(T.PictureH);
  // ffmpeg scaled to the frame alone would stretch the picture and declare pixels of the shape
  // that undoes it, which small players ignore: the picture keeps its size between black bars,
  // in square pixels. Only whole numbers go into the filter. A picture kept at its size gets no
  // size option, only the bars of its aligned frame.
  if (!OwnFilters && Frame.HasBars()) T.FfmpegOptionText += " -vf " + Frame.PadFilter();
  if (!T.NoScale) T.FfmpegOptionText += " -s " + IntToStr(T.Wout) + "x" + IntToStr(T.Hout);
  SetJ(jcOutputSize, R, IntToStr(T.Wout) + " x " + IntToStr(T.Hout));
  SetJ(jcShownSize, R, J(jcOutputSize, R));

  const int RateRow = DeviceRowOf(J(jcDeviceTitle, R), true);
  const double DevRate = RateRow > 0 ? StrToFloatSafe(Form1->dq->GetCells(DeviceFrameRateCol, RateRow)) : 0;
  const double SrcRate = StrToFloatSafe(Src(scFrameRate, S));
  double Out = std::min(DevRate, SrcRate);
  Out = std::min(std::max(Out, 5.0), 30.0);
  T.OutputFrameRateText = ShortReal(Out);
  if (!Has(J(jcOptions, R), "fps")) {
    const int LimitRow = DeviceRowOf(J(jcDeviceTitle, R), false);
    int Limit = 0;
    if (LimitRow > 0 && Form1->dq->GetCells(DeviceSpeedLimitSwitchCol, LimitRow) == "Yes")
      Limit = WholeOrZero(Form1->dq->GetCells(DeviceSpeedLimitCol, LimitRow));
    String Rate;
    if (Limit == 0) {
      if (DevRate < SrcRate) Rate = T.OutputFrameRateText;
    } else {
      Int64 Rating = Round(double(Limit) / T.Wout / T.Hout);
      if (Rating > SrcRate) Rating = static_cast<Int64>(SrcRate);
      if (Rating < 2) Rating = 2;
      Rate = IntToStr(Rating);
    }
    if (!Rate.empty()) {
      T.MencoderRateOption = " -ofps " + Rate;
      T.WmeOptionText += " -v_framerate " + Rate;
      T.FfmpegOptionText += " -r " + Rate;
    }
  }
  T.FilterChain = "harddup," + T.FilterChain;

  TStrings* Parts = Form1->splitbox->GetItems();
  Parts->Clear();
  const bool StartAt = Src(scStartAtChapter, S) == "Yes", Split = Src(scSplitParts, S) == "Yes";
  int First = WholeOrZero(Src(scFirstChapter, S)), Last = WholeOrZero(Src(scLastChapter, S));
  const int Per = std::max(1, WholeOrZero(Src(scChaptersPerPart, S)));  // below 1 would never end
  if (StartAt && !Split) {
    Parts->Add(" -chapter " + IntToStr(First) + "-" + IntToStr(Last) + " ");
  } else if (Split) {
    if (!StartAt) {
      First = 1;
      Last = WholeOrZero(Src(scChapters, S));
    }
    First = std::max(First, 1);
    for (int K = First; Last >= 1 && K <= Last;) {
      const int E = std::min(K + Per - 1, Last);
      Parts->Add(" -chapter " + IntToStr(K) + "-" + IntToStr(E) + " ");
      K = E + 1;
    }
  }
  if (Parts->GetCount() == 0) {
    String Part = " ";
    if (!ConversionOptions.ConvertOnly) {
      const String Start = Src(scTrimStart, S).empty() ? String("0") : Src(scTrimStart, S);
      if (Start != "0") {
        Part += " -ss " + Start;
        T.FfmpegOptionText += " -ss " + Start;
        T.WmeOptionText += " -time " + Start + "000";
      } else {
        T.WmeOptionText += " -time 0";
      }
      if (Src(scTrimEnd, S) != Src(scLength, S)) {
        const String D = IntToStr(Round(StrToFloatSafe(Src(scTrimEnd, S))) - Round(StrToFloatSafe(Start)));
        Part += " -endpos " + D;
        T.FfmpegOptionText += " -t " + D;
        T.WmeOptionText += " " + Src(scTrimEnd, S) + "000";
      } else {
        T.WmeOptionText += " end";
        // The "dvdnav://" form reads on past the end of its title (into the menus and the next
        // titles): the title's own length ends the part.
        const double Title = StrToFloatSafe(Src(scLength, S)) - StrToFloatSafe(Start);
        if (Has(J(jcInput, R), "dvdnav:") && Title > 0) Part += " -endpos " + ShortReal(Title);
      }
    } else {
      const String N = IntToStr(Round(60 * ConversionOptions.LimitMinutes));
      Part += " -ss 0 -endpos " + N;
      T.WmeOptionText += " -time 0 " + N + "000";
      T.FfmpegOptionText += " -ss 0 -t " + N;
    }
    Parts->Add(Part);
  }
  // The folder first, then a free name in it.
  if (Parts->GetCount() == 1 && Src(scType, S) == "VIDEO" && ConversionOptions.SourceFolderOutput)
    SetJ(jcOutFolder, R, ExtractFilePath(Src(scSourcePath, S)));
  const String Ext = J(jcExtension, R);
  // The rewrap of an "mp4x" job writes the cleaned title: the free name is found for that one
  // (a second pass takes the name its first pass chose).
  if (Ext == "mp4x" && !SecondOfPair(R)) SetJ(jcOutName, R, CleanTitle(J(jcOutName, R)));
  if (J(jcNumber, R) == "Pass1" || !Has(J(jcOptions, R), "pass")) {
    const String Name = FreeOutputName(R, S, Parts->GetCount());
    if (Name != J(jcOutName, R)) {
      SetJ(jcOutName, R, Name);
      // Both passes write the one file the first pass chose.
      if (J(jcNumber, R) == "Pass1" && R + 1 < Jobs()->GetRowCount() && J(jcNumber, R + 1) == "Pass2")
        SetJ(jcOutName, R + 1, J(jcOutName, R));
    }
  }
  SetJ(jcFileName, R, NativeFileName(J(jcOutName, R)) + "." + Ext);
  if (R + 1 < Jobs()->GetRowCount() && J(jcNumber, R + 1) == "Pass2" && J(jcNumber, R) == "Pass1")
    SetJ(jcFileName, R + 1, J(jcFileName, R));
  T.CropFilterText = J(scCropFilter, R).empty() ? String() : J(scCropFilter, R) + ",";
  T.ClipOptionsText = J(scClipArgs, R);
  T.CropOptionsText = J(scCropArgs, R);
  JobTexts = T;
}

bool ConvertTivoToMpeg(int R)
{
  Form1->progressbar1->SetValue(0);
  WaitForTool();
  // A run left to itself has nobody to type the key: the job fails and says where it is set.
  if (TivoMak.empty() && RunsUnattended()) throw EJobFailed(TivoKeyNotAskedText("no TiVo key is set"));
  const String Input = J(jcInput, R);
  const String Folder = InbetweenFolder(R);
  if (const String Fault = MakeInbetweenFolder(Folder); !Fault.empty()) throw EJobFailed(Fault);
  String Name = CleanTitle(J(jcOutName, R));
  SetStatus("Changing TiVo file to Standard MPEG format");
  SetJ(jcState, R, "tivo>mpeg");
  // One full path for the decoder and for the jobs.
  if (NameExists(Folder + Name + ".mpg")) Name = UniqueFileName(Folder, Name, ".mpg");
  if (NameExists(Folder + Name + ".mpg")) throw EJobFailed("no free name for the decoded MPEG in \"" + Folder + "\"");
  const String Output = Folder + Name + ".mpg";
  for (;;) {
    if (StopRequested) return false;
    // Whichever road the key came by, it goes onto the decoder's line only in a form that
    // cannot change that line.
    if (const String Fault = TivoKeyFault(TivoMak); !Fault.empty()) throw EJobFailed(Fault);
    if (RunHooks.ShowButtons) RunHooks.ShowButtons(false, true, true);
    Form1->progressbar1->SetValue(Form1->progressbar1->GetMaxValue() / 2);
    if (!StartTool(TivoCommandLine(TivoMak, Output, Input)))
      throw EJobFailed("the TiVo decoder \"tivo.exe\" is missing from the work folder or cannot be started");
    WaitForTool();
    if (!TivoMak.empty()) break;
    if (RunsUnattended()) throw EJobFailed(TivoKeyNotAskedText("the TiVo decoder refused the TiVo key"));
    // Cancel abandons the decode (the job fails) instead of asking for ever.
    String Reason;
    if (!AskTivoKey("Incorrect Tivo number", "Please try again", Reason)) throw EJobFailed(Reason);
  }
  if (StopRequested) return false;
  if (!FileExists(Output)) {
    const String Tail = LastToolOutputTail();
    throw EJobFailed("the TiVo decoder wrote no MPEG file" + (Tail.empty() ? String() : ": " + Tail));
  }
  const String Quoted = qv::os::QuoteCommandLinePath(Output);
  for (int Other = 1; Other < Jobs()->GetRowCount(); ++Other)
    if (J(jcInput, Other) == Input) SetJ(jcInput, Other, Quoted);
  SetJ(jcInput, R, Quoted);
  SetJ(jcOutName, R, Name);
  Form1->progressbar1->SetValue(Form1->progressbar1->GetMaxValue());
  if (LastToolExitCode != 0 || !FileNonEmpty(Output)) {
    String Reason = LastToolExitCode != 0 ? "the TiVo decoder ended with code " + IntToStr(LastToolExitCode)
                                          : String("the TiVo decoder wrote an empty MPEG file");
    if (const String Tail = LastToolOutputTail(); !Tail.empty()) Reason += ": " + Tail;
    throw EJobFailed(Reason);
  }
  return true;
}

String MakeInbetweenFile(const String& Input, const String& PartText, const String& OutputBase, int S, int R,
                         qv::os::THeldFolder& Held)
{
  const String Tool = J(jcTool, R);
  Form1->tempmemo->GetLines()->SetText(Src(scAudioTracks, S));
  // The script puts a picture between the bars its line names; a kept picture's bars come in
  // the intermediate file, a WMV source included.
  const bool FrameHasBars = JobTexts.PictureW != JobTexts.Wout || JobTexts.PictureH != JobTexts.Hout;
  const bool BarsInFile = FrameHasBars && !JobTexts.WmePicture;
  const bool Needed = (Tool == "wmencoder" && (BarsInFile || !IsWmvSourceExtension(Trim(ReplaceFirst(ReplaceFirst(Src(scInputArgs, S), "\"", ""), "\"", ""))))) ||
                      (Tool == "ffmpeg" && (Form1->tempmemo->GetLines()->GetCount() > 1 || Has(Src(scInputArgs, S), "dvd-device")));
  const String OutFolder = J(jcOutFolder, R);
  String Base = OutputBase.compare(0, OutFolder.size(), OutFolder) == 0
                    ? InbetweenFolder(R) + OutputBase.substr(OutFolder.size())
                    : ReplaceFirst(OutputBase, J(jcDeviceTitle, R), "Inbetween File");
  // Without a device folder the intermediate AVI would be the job's own AVI output, or (in the
  // source's folder) the source itself, read and written by the same run: it goes into an
  // "Inbetween File" folder of the output folder then.
  if (LowerCase(Base + ".avi") == LowerCase(OutputBase + "." + J(jcExtension, R)) || IsJobInput(R, S, Base + ".avi"))
    Base = ExtractFilePath(Base) + "Inbetween File/" + ExtractFileName(Base);
  const String InFolder = ExtractFilePath(Base);
  const bool FolderMade = !NameExists(ExcludeTrailingPathDelimiter(InFolder));
  const String FolderFault = MakeInbetweenFolder(InFolder, Held);
  // The tools write there from now on (a killed run leaves what they wrote); a folder of
  // intermediate files the job made goes at its end when nothing else is in it.
  if (FolderFault.empty() && !JobLeftovers().InbetweenNoted) {
    const bool Own = Held.Held() && FolderMade;
    JobLeftovers().InbetweenNoted = true;
    JobLeftovers().InbetweenMade = Own;
    NoteLeftover(qv::os::NoteRunFolder(LeftoverRecordsFolder(), InFolder, Own, Held.Reach(InFolder)));
  }
  if (!Needed) return Input;
  if (!FolderFault.empty()) throw EJobFailed(FolderFault);
  // The intermediate file takes a free name: a file that stood there before the job (the user's
  // two.avi beside the job's two.mp4, an earlier job's intermediate file) is never written over.
  const String Own = OutputBase + "." + J(jcExtension, R);
  Base = ExtractFilePath(Base) + FreeJobName(ExtractFilePath(Base), ExtractFileName(Base), ".avi", [&](const String& Path) {
           return LowerCase(Path) == LowerCase(Own) || IsJobInput(R, S, Path);
         });
  // Written and read through the folder held since its check.
  Base = Held.Reach(Base);
  SetJ(jcState, R, "inbetweenfile");
  SetJ(jcStatus, R, "inbetweenfile");
  const int D = DeviceRowOf(J(jcDeviceTitle, R), false);
  int Volume = D > 0 ? WholeOrZero(Form1->dq->GetCells(DeviceVolumeCol, D)) : 0;
  if (LowerCase(Src(scAudioCodec, S)) == "a52") Volume += 5;
  String Options = "-ovc lavc -oac mp3lame -lameopts cbr -lavcopts vcodec=msmpeg4 -ffourcc mp43 -af volume=$vol ";
  const String SourceRate = Src(scFrameRate, S).empty() ? String() : CheckedToolRate(Src(scFrameRate, S), "-ofps");
  if (!SourceRate.empty()) Options += "-ofps " + SourceRate;
  Options = Trim(ReplaceFirst(Options, "$vol", IntToStr(Volume)));
  auto Option = [](const char* Name, const String& Value) { return Value.empty() ? String() : " " + String(Name) + " " + Value; };
  if (AspectGiven(Src(scAspect, S)) && !Has(J(jcOptions, R), "aspect"))
    Options += Option("-aspect", CheckedToolRate(Src(scAspect, S), "-aspect"));
  auto Id = [](const String& C, const char* Name) {
    if (Trim(C).size() == 3) return CheckedToolId(C, Name);
    const auto B = C.find(' ');
    return CheckedToolId(B == String::npos ? C : C.substr(0, B + 1), Name);
  };
  if (!Src(scAudioChoice, S).empty()) Options += Option("-aid", Id(Src(scAudioChoice, S), "-aid"));
  if (Src(scSubtitlesOn, S) != "YES") {
    Options += " -noautosub -forcedsubsonly";
  } else {
    const String Choice = Src(scSubtitleChoice, S);
    if (!Choice.empty() && !Has(Choice, "ile")) Options += Option("-sid", Id(Choice, "-sid"));
    String Refused;
    const String Srt = SideFileOfTracks(Src(scSubtitleTracks, S), "SRT File:", &Refused);
    if (!Refused.empty()) AppendLog(Refused);
    if (!Srt.empty()) Options += " -sub " + qv::os::QuoteCommandLinePath(Srt);
  }
  if (Src(scAngleChosen, S) == "Yes") Options += Option("-angle", CheckedToolId(Src(scAngleNumber, S), "-angle"));
  // The intermediate file holds the picture upright: it carries no turn for the next tool. For
  // the Windows Media Encoder script it holds the picture at its size in the frame (the script
  // puts the bars its line names around it), or the frame with its bars where the line names
  // none.
  const String WmeFilter = JobTexts.WmePicture
                               ? "scale=" + IntToStr(JobTexts.PictureW) + ":" + IntToStr(JobTexts.PictureH) + ","
                               : JobTexts.FrameFilter;
  const String CropFilter = (Has(JobTexts.CropFilterText, "-vf") ? JobTexts.CropFilterText : " -vf " + JobTexts.CropFilterText) +
                            MencoderTurnFilter(TurnOfCell(Src(scTurn, S))) + (Tool == "wmencoder" ? WmeFilter : String());
  String Line = InbetweenCommandLine(Input, PartText, CropFilter, Options, Base);
  Form1->Edit1->SetText(Line);
  if (StopRequested) return Input;
  ToolRunning = true;
  if (RunHooks.ShowButtons) RunHooks.ShowButtons(false, true, true);
  ResetSpeedStats(R);
  ProgressTitlePrefix = IntToStr(R) + " of " + IntToStr(Jobs()->GetRowCount() - 1) + " : ";
  Converting = true;
  TStartEditOptions O = EditOptions(R, S);
  if (O.FasterBuild && Has(LowerCase(Line), "mencoder.exe")) Line = ReplaceFirst(Line, "mencoder.exe", "mencoder2.exe");
  if (O.SourceKind == "VIDEO*") Line = ApplyStartEdits(Line, [&] {
      TStartEditOptions Only;
      Only.SourceKind = "VIDEO*";
      return Only;
    }());
  Form1->XcCreateProcess1->SetCurrentDirectory(WorkFolder);
  StallTicks = 0;
  ToolStalled = false;
  ToolRunning = false;
  const String Made = Base + ".avi";
  NoteJobFile(Made);
  JobIntermediateFiles().push_back(Made);
  RunWatched(Line, R, O, true);
  SetStatus("");
  // Only a whole intermediate file goes on to the encoder: a skipped, stopped, failed or killed
  // run ends the job here (the driver reads Skip and Stop before the failure).
  if (SkipRequested || StopRequested) throw EJobFailed("the intermediate file was not finished");
  if (LastToolExitCode != 0 || ToolKilledByWatchdog) throw EJobFailed("the intermediate file was not made: " + FailedRunReason(R));
  if (!FileNonEmpty(Made)) {
    String Reason = "the intermediate file was not made: no output was written: " + Held.Unreach(Made);
    if (!LastToolOutputTail().empty()) Reason += ": " + LastToolOutputTail();
    throw EJobFailed(Reason);
  }
  // The encoder reads it from now on: a run killed meanwhile leaves it for a later run to remove.
  NoteLeftover(qv::os::NoteRunFile(LeftoverRecordsFolder(), Held.Unreach(Made), Made));
  JobTexts.ClipOptionsText.clear();
  JobTexts.CropOptionsText.clear();
  return qv::os::QuoteCommandLinePath(Made);
}

void CompatibilityFix(const String& TemporaryFile, const String& FinalFile, int R)
{
  WaitForTool();
  if (J(jcNumber, R) == "Pass1") return;
  // The rewrap reads the encode by its name, which is never followed as a link.
  if (const String Fault = qv::os::OwnFileFault(TemporaryFile); !Fault.empty()) throw EJobFailed(Fault);
  SetJ(jcState, R, "Compatibility Fix");
  // The final name was free when the job was prepared. Whatever stands there now is replaced
  // only when the job made it; anything else stays as it is, and so does the encode.
  if (NameExists(FinalFile)) {
    if (!JobMadeFile(FinalFile) || !PlainFileExists(FinalFile)) {
      String Reason = "\"" + FinalFile + "\" came while the job ran and is left as it is";
      if (FileNonEmpty(TemporaryFile)) {
        KeepJobFile(TemporaryFile);
        Reason += "; the encode is kept as \"" + TemporaryFile + "\"";
      }
      throw EJobFailed(Reason);
    }
    DeleteFile(FinalFile);
  }
  SetStatus("Modifying file to increase compatibility.");
  NoteJobFile(FinalFile);
  const bool Started = StartTool(CompatibilityFixCommandLine(TemporaryFile, FinalFile));
  if (Started) WaitForTool();
  // Stopped or skipped, the job's files go as every unfinished job's do.
  if (StopRequested || SkipRequested) return;
  // The encode is the work of the whole run: when the rewrap made nothing it stays, and the job
  // fails with the rewrap's reason.
  if (!Started || LastToolExitCode != 0 || !FileNonEmpty(FinalFile)) {
    String Reason = !Started ? String("the MP4 rewrap (mp4box.exe) could not be started")
                    : LastToolExitCode != 0 ? "the MP4 rewrap ended with code " + IntToStr(LastToolExitCode)
                                            : "the MP4 rewrap made no file: " + FinalFile;
    if (const String Tail = LastToolOutputTail(); !Tail.empty()) Reason += ": " + Tail;
    if (FileNonEmpty(TemporaryFile)) {
      KeepJobFile(TemporaryFile);
      Reason += "; the encode is kept as \"" + TemporaryFile + "\"";
    }
    throw EJobFailed(Reason);
  }
  SetJ(jcState, R, "Done");
  if (JobMadeFile(TemporaryFile)) {
    DeleteFile(TemporaryFile);
    KeepJobFile(TemporaryFile);  // gone: nothing more of the job's stands at that name
  }
}

void StartConversion()
{
  // What a killed run of the program left in the folders it worked in goes first.
  SweepLeftoversOfEndedRuns();
  GoBusy = true;
  UiSync = false;
  // A Stop from before this Go (one that ended a scan) does not hold this run. A Stop, or a
  // close, pressed while the run waits here for a scan's or the preview's tool to end is the
  // user's answer to this run and is kept: the run then stops its jobs at once.
  StopRequested = false;
  if (BatchRunning) WaitForTool();
  if (PlaybackMode && ToolRunning) KillRunningTool();
  WaitForTool();
  // The preview window closes: its seek bar, picture and crop controls would act on the
  // encoders.
  if (TForm* Preview = FindProgramForm("Form2")) Preview->Close();
  Converting = true;
  FailureReasons().clear();
  StartRunTally();
  try {
    BuildJobList(ConversionOptions.PerDevice, ConversionOptions.PerSelection);
    // The job list comes forward with its "Status" button; the device panel is hidden while
    // the run goes on.
    Form1->b4->SetVisible(true);
    if (RunHooks.RunPanels) RunHooks.RunPanels(true, true);
    bool Wme = false;
    for (int R = 1; R < Jobs()->GetRowCount(); ++R) Wme = Wme || J(jcTool, R) == "wmencoder";
    // The Windows Media jobs run through the script host of the work folder; without it (and
    // without the encoder) they cannot run, and the message says so.
    if (Wme && !WindowsMediaEncoderInstalled() && !FileExists(WorkFolder + "qvcscript.exe")) {
      const String Text = "Windows Media Encoder 9 not found\rand is required for the selected conversion\rThe Windows "
                          "Media jobs of this run will fail";
      // A run left to itself does not wait for a click on it.
      if (RunsUnattended())
        ReportProblem(Text);
      else if (RunHooks.MessageBox)
        RunHooks.MessageBox(Text);
      if (RunHooks.ShowWmvInfo) RunHooks.ShowWmvInfo();
    }
    const int Last = Jobs()->GetRowCount() - 1;
    if (J(jcNumber, 1).empty()) {
      SetStatus("Nothing to convert");
      AppendLog("Nothing to convert: no queued device, or no source marked \"Yes\" that could be read");
    }
    for (int R = 1; R <= Last; ++R)
      for (int C : {jcOutputSize, jcStartTime, jcState, jcEndTime, jcStatus, jcStarted, jcFinished}) SetJ(C, R, "");
    for (int R = 1; R <= Last; ++R) RunJob(R);
  } catch (const std::exception& E) {
    AppendLog(String("conversion ended: ") + E.what());
  }
  // The folders the job list made for jobs that wrote nothing there (failed, stopped, never
  // run) go: only an empty folder is removed, and a link at the name is no folder.
  for (const String& Folder : JobListMadeFolders()) RemoveDir(ExcludeTrailingPathDelimiter(Folder));
  JobListMadeFolders().clear();
  if (RunHooks.ShowButtons) RunHooks.ShowButtons(true, false, false);
  Form1->b4->SetVisible(true);
  // The end of the run says what happened to its jobs; after Stop the line keeps "Stopped".
  if (RunTally().Jobs() > 0 && !StopRequested) {
    ShowRunSummary(RunSummaryText(RunTally()));
    AppendLog(RunSummaryText(RunTally()));
    if (RunTally().Jobs() > RunTally().Finished) EchoLine(RunSummaryText(RunTally()));
  }
  // The output folder is shown when the run put something in it: a run whose every job failed
  // (or that had none) opens nothing. The opener's complaint leaves the summary in place.
  if (!StopRequested && RunTally().Finished > 0 && ConversionOptions.OpenFolderWhenDone &&
      !ConversionOptions.SourceFolderOutput && RunHooks.ShellOpen)
    RunHooks.ShellOpen(ConversionOptions.Destination, "explore");
  if (RunHooks.RunPanels) RunHooks.RunPanels(false, RunTally().Jobs() > RunTally().Finished);
  Form1->converttimer->SetEnabled(false);
  Converting = false;
  BatchRunning = false;
  UiSync = true;
  Form1->progressbar1->SetValue(0);
  SetApplicationTitle(WindowTitle);
  GoBusy = false;
  if (RunHooks.ScanTimerTick) RunHooks.ScanTimerTick();
}
