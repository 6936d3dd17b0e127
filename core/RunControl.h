// Run control: the main window's side of running the external tools. The handlers of the runner
// XcCreateProcess1 (one call per output line, one at the end), Go, Skip and Stop, the conversion
// and crop watchdogs (the detection watchdog is DetectionWatchdog.h's), the parser that turns an
// encoder's progress line into seconds, the progress shown in the status line, the window title
// and the tray hint, and the priority box.
//
// Contract:
// - Everything runs on the GUI thread; the driver waits for each tool in WaitForTool, so the
//   output lines, the watchdog ticks and Skip/Stop all run inside that wait and reach the driver
//   only through the run flags (MainForm.h) and the few values below.
// - Ctrl+C to a tool is SIGINT to that tool's own process group, never keystrokes to a window.
// - A watchdog kill is recorded (ToolKilledByWatchdog, with the reason in ToolKilledWhy) so the
//   job it ends reads "Failed"; the kill reaches only the tool the runner started, never
//   processes of other programs. Besides a silent tool, the conversion watchdog kills one whose
//   position runs far past the job's length (the gauge's maximum: the length identification
//   found) or whose source file grew far past its size when its job was built (the length may
//   be unknown): a source another program keeps appending to would be converted without end.
//   It also kills a tool that has not moved for MotionlessStallLimit() ticks (below), whatever
//   it had shown or prints meanwhile: a run left to itself always ends.
// - Only a running tool is watched: once the runner's tool has ended (its end handler ran), the
//   ticks count nothing, kill nothing and mark nothing, however many come before the driver
//   takes the end up (a question's box waits in a loop of its own that runs the timers). The
//   crop watchdog counts likewise only while the runner's tool or a tool of the active batch
//   runs.
// - The window controls the option pages and the main window own (check boxes, the status bar,
//   the tray icon) are reached through ConversionOptions and RunHooks; the windows fill them.
#pragma once

#include <functional>
#include <vector>

#include "core/MainForm.h"
#include "core/SourceLength.h"

class TXcReader;

// The options the conversion reads; each field names the control it mirrors and starts as that
// control does (OptionControls.h copies the controls in).
struct TConversionOptions {
  bool PerDevice = true;            // radiobutton4 "Convert per device"
  bool PerSelection = false;        // RadioButton5 "Convert per selection"
  bool NoCropping = false;          // radiobutton1
  bool BlackBars = false;           // radiobutton12 "Add black bars to fit resolution"
  bool FullscreenStretch = false;   // radiobutton4x
  bool ConvertOnly = false;         // skSkinCheckRadioBox4x "Convert only "
  double LimitMinutes = 0;          // limit
  bool SourceFolderOutput = false;  // videofolder "(VIDEO) Use source folder as output folder"
  bool EjectWhenDone = true;        // checkbox11
  bool NicerSubtitles = false;      // dvdnav
  bool EnableHastekit = true;       // mencoder2
  String CoreCount = "1";           // corecount
  bool OpenFolderWhenDone = true;   // skSkinCheckRadioBox4
  String Destination;               // xcedit2
  int PriorityIndex = 1;            // prioritybox1 ("NORMAL")
  bool SelfExit = false;            // selfexit
  bool ShutdownComputer = false;    // checkbox1
  bool ConvertAutomatically = false;  // checkbox2
  String BeforeCommand;             // skSkinLabel2
  String AfterCommand;              // skSkinLabel3
};
extern TConversionOptions ConversionOptions;

// What the run needs from the windows and from other parts of the program; every hook may be
// empty (then nothing happens).
struct TRunHooks {
  std::function<void(const String& Text)> ShowStatus;        // the status line
  std::function<void(const String& Title)> ShowAppTitle;    // application title and tray hint
  std::function<void(bool Go, bool Skip, bool Stop)> ShowButtons;
  std::function<void(const String& Text)> MessageBox;        // the skinned message box
  std::function<void()> ShowWmvInfo;                         // WMVinfo1Click
  std::function<void(const String& File, const String& Verb)> ShellOpen;
  std::function<void(int JobRow)> AddToHistory;              // Add2FileList
  std::function<void(int JobRow)> MakeOutputThumbnail;
  std::function<void(int JobRow)> AutoDetectCrop;            // batch crop detection
  // ParseToolOutputLine: every output line of a run outside a conversion, once and whole,
  // with one blank in front; a playback status line ("A:", "V:") as soon as it shows, and a
  // last line without a line end when the tool ends. Never a blank line.
  std::function<void(const String& Line)> IdentifyLine;
  std::function<void()> ScanTimerTick;                       // ScanTimerTimer
  std::function<void()> EndApplication;                      // the shut-down sequence
  std::function<void()> PowerOff;
  // The panels of a run: at its start (Running) the tool log and the job list come to the front,
  // "Status" shows and the device panel hides; at its end the device panel shows again and the
  // job list stays in front when KeepJobs (a job did not finish), else the source queue does.
  std::function<void(bool Running, bool KeepJobs)> RunPanels;
  // The run wrote the "Convert" mark of source row SourceRow ("Done", "Partly" or "No" after
  // its jobs, also after Skip and Stop).
  std::function<void(int SourceRow)> SourceMarked;
};
extern TRunHooks RunHooks;

// What the windows show; the hooks above get every change too.
extern String StatusText;
extern String ApplicationTitle;
// The last tool run: its exit code, whether a watchdog killed it, and its last output lines
// other than progress lines (the tool's own reason when it fails).
extern Cardinal LastToolExitCode;
extern bool ToolKilledByWatchdog;
extern String ToolKilledWhy;
// How far the last tool run got by its own progress lines: the position of the last one that
// gave one, in seconds of the output (mencoder's "Pos:", ffmpeg's "time="); -1 without one.
extern double ToolLastPosition;
// What the tool adapter told of a DVD title's own streams within the range its run read
// (ReadToldTitleStreams, OutputLength.h): the last such line of any tool run since
// ForgetToldTitleStreams, so that a part read into an intermediate file first keeps it for its
// check; -1 each where none told. The line is none of the tool's output (no note, no last words).
extern TStreamLengths ToldTitleStreams;
void ForgetToldTitleStreams();
// Whether a conversion at Position seconds has run far past a source of Length seconds (a
// length of 0 is unknown: never).
bool RunsFarPastLength(int Position, int Length);
// The same by size, which needs no length: a source that held Queued bytes when its job was
// built has grown past Queued + Queued / 2 + SourceGrowthSlack bytes (a Queued below 0 is
// unknown: never).
constexpr Int64 SourceGrowthSlack = 8 * 1024 * 1024;
bool GrewFarPastSize(Int64 Now, Int64 Queued);
// The source file the conversion watchdog watches for growth while a job runs, with the bytes
// it held when the job was built (below 0: unknown, not watched). WatchSourceGrowth("", -1)
// ends the watch.
void WatchSourceGrowth(const String& Path, Int64 QueuedBytes);
String LastToolOutputTail();
// What the tool adapter noted of the last run for the user (a sound it had to encode where the
// line copies it): the text of its lines "quelvo3 tool adapter: note: TEXT", at most 4.
std::vector<String> LastToolNotes();
// Whether Line is the tool adapter's sign of life while a step of its prints nothing ("quelvo3
// tool adapter: working: joining the copied sound into the file (12 s)"): the watchdogs take it
// for a tool that is alive and, where the line is new, moving; it is no progress, no note and no
// part of the tool's last words.
bool IsToolHeartbeat(const String& Line);
void ClearToolOutputTail();

void SetStatus(const String& Text);
void SetApplicationTitle(const String& Title);
void AppendLog(const String& Line);

// Wires the handlers to Form1's runner, converttimer and croptimer.
void InstallRunControl();

// One output report of the runner; Reader is the reader it came from (null: S is a whole line).
void XcCreateProcess1Read(const String& S, const TXcReader* Reader = nullptr);
void XcCreateProcess1Terminate(Cardinal ExitCode);
void GoClick();       // b1
// The end of a run that leaves nothing pending, Stop and Skip not pressed (also the end of an
// unattended scan that queued nothing): "Shutdown Quelvo when done" ends the program with the
// session's exit code (RunReport.h), "Shutdown computer when done" powers the computer off.
// Nothing once the program is ending.
void RunEndOptions();
// An unattended scan ("Convert automatically") that left nothing marked for conversion and
// nothing pending: says so (status line, log, standard error when echoed) and runs
// RunEndOptions, unless a Go handler is ending (it runs them itself).
void NothingQueuedByScan();
void SkipClick();     // b2
// Stop: the run's jobs end. The first Stop of a run notes whether a tool was running then:
// one that came after the running job's last tool had ended by itself (a close answered while
// its question was up) leaves that job its finish (StopCameAfterTool).
void StopClick();     // b3
bool StopCameAfterTool();
void Skip2Click();    // skip2
void ConvertTimerTick();
// Silent seconds after which the conversion watchdog kills a DVD title that had shown progress
// (any other tool: 11; a silent start of any tool: 11, restarted once).
constexpr int DvdStallTicks = 120;
// Ticks after which the conversion watchdog stops a tool that keeps running without moving: its
// position has not changed, whatever other lines it printed meanwhile (silence counts too). What
// moves a tool: a progress line whose position differs from the last one read, a progress line
// without a readable position whose text is new, and a new word of the tool adapter that a
// silent step of its still works (IsToolHeartbeat; the adapter says it only while the step
// reads or writes). Such a tool never ends by itself: Debian's mencoder can spin without a word
// after its last progress line, ffmpeg reading two inputs, one of them stuck (a spinning
// mencoder's pipe), repeats its last position twice a second for ever, and a tool can print new
// lines for ever without getting anywhere. A real encode, however slow, moves its position every
// few seconds; five minutes without is no encode. The job fails ("stopped by the watchdog: the
// tool stalled ...").
constexpr int MotionlessStallTicks = 300;
// The bound in force, which the rule reads (MotionlessStallTicks; tests shorten it, 0 or less
// puts it back).
void SetMotionlessStallLimit(int Ticks);
int MotionlessStallLimit();
void CropTimerTick();
void GetLine(const String& Line);
void PriorityChange();

// The gauge's value for a progress line: false when the line gives no usable position.
bool ParseProgressPosition(const String& Line, int& Seconds);
// The same position in seconds, unrounded.
bool ParseProgressSeconds(const String& Line, double& Seconds);
// Starts Form1's runner with Line; false (with the reason in the log and ToolRunning cleared)
// when the system refuses to start it.
bool StartTool(const String& Line);
// SIGINT to the running tool's process group.
void InterruptTool();
// Kills the tool the runner started (the watchdogs and Stop).
void KillRunningTool();
