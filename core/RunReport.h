// The account the program gives of its runs: how many jobs finished, failed, were skipped or
// stopped (in the run that is ending and in the whole session), which sources were refused,
// the line the status bar shows at the end of a run, the exit code of a program that ends by
// itself, and the one road for problems that must never wait for a click.
//
// Contract:
// - CountJob is called once per job (a two-pass pair counts once, by its second row);
//   RefuseSource once per input that is not converted because it cannot be (unreadable, not a
//   video file, a tool missing). Both keep going for the whole session; StartRunTally empties
//   only the tally of the run.
// - With EchoToStandardError on (the program runs without a display), every refusal, job
//   failure and problem is also one line "Quelvo 3: ..." on standard error.
// - ReportProblem never waits for a click when nobody may be there to click: without a display,
//   or with "Convert automatically" ticked. It then writes the status line, the log and standard
//   error; otherwise it shows the message box (RunHooks.MessageBox) as well. ReportOpenerProblem
//   does the same but leaves a run's summary on the status line (ShowRunSummary).
// - SessionExitCode: ExitAllFinished (0) when no job failed, was skipped or stopped and no input
//   was refused; ExitJobsNotFinished (2) when a job did not finish; ExitInputsRefused (3) when
//   every job finished but an input was refused. (1 is the program's own failure to start.)
#pragma once

#include "platform/rtl/System.h"

struct TRunTally {
  int Finished = 0, Failed = 0, Skipped = 0, Stopped = 0;
  int Jobs() const { return Finished + Failed + Skipped + Stopped; }
};

constexpr int ExitAllFinished = 0;
constexpr int ExitStartFailed = 1;
constexpr int ExitJobsNotFinished = 2;
constexpr int ExitInputsRefused = 3;

// The run that is going on (or ended last) and the whole session.
const TRunTally& RunTally();
const TRunTally& SessionTally();
int RefusedInputs();
void StartRunTally();
// Counts a job by the state word the driver gave it ("Finished (...)", "Failed", "Skipped",
// "Stopped (...)").
void CountJob(const String& State);

// "Conversions completed" when every job of the run finished (or there was none); otherwise
// the same words followed by the counts, "Conversions completed: 1 finished, 1 failed".
String RunSummaryText(const TRunTally& Tally);
// Puts the ended run's summary on the status line, where it stays until something else is
// written there; a complaint of the desktop's opener (ReportOpenerProblem) does not take it.
void ShowRunSummary(const String& Text);

int SessionExitCode();
// Empties both tallies and the refusals (a new program start, and tests).
void ResetRunReport();

void SetEchoToStandardError(bool On);
bool EchoToStandardError();
// One line "Quelvo 3: Text" on standard error when the echo is on.
void EchoLine(const String& Text);

// An input that is not converted because it cannot be: the log, standard error (echo) and the
// count of refusals.
void RefuseSource(const String& Text);
// A job that failed: the log line is written by the driver; this counts nothing and echoes it.
void ReportJobFailure(const String& Text);
// A problem the user must learn of (see the contract above).
void ReportProblem(const String& Text);
// The same for what the desktop's opener could not open (a folder, a page, an address): while
// the status line shows the summary of the run that ended last, the line keeps it and the log,
// the box or standard error tell of the problem.
void ReportOpenerProblem(const String& Text);
// Whether nobody may be there to answer a message box.
bool RunsUnattended();
// Start-up: from HoldProblems on, ReportProblem writes the status line and the log and keeps the
// rest until ReleaseProblems, which decides once the settings are read ("Convert automatically"
// may come after the line that loads a faulty profile): standard error, or the message boxes.
void HoldProblems();
void ReleaseProblems();

// The program ends by itself ("Shutdown Quelvo when done"): from now on ProgramEnding holds and
// ProgramExitCode is the session's exit code. Before that ProgramExitCode is 0.
void NoteProgramEndsItself();
bool ProgramEnding();
int ProgramExitCode();
