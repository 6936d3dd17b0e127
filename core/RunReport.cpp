#include "core/RunReport.h"

#include <cstdio>
#include <vector>

#include "core/MainForm.h"
#include "core/RunControl.h"
#include "core/qv_scan.h"
#include "platform/rtl/Convert.h"
#include "platform/vcl/Dialogs.h"

namespace {

struct TReportState {
  TRunTally Run, Session;
  int Refused = 0;
  bool Echo = false;
  bool Ending = false;
  int ExitCode = 0;
  bool Holding = false;
  std::vector<String> Held;
  String Summary;  // the last run's summary as the status line got it
};

TReportState& State()
{
  static TReportState S;
  return S;
}

void Count(TRunTally& T, const String& Word)
{
  if (Word.rfind("Finished", 0) == 0)
    ++T.Finished;
  else if (Word.rfind("Skipped", 0) == 0)
    ++T.Skipped;
  else if (Word.rfind("Stopped", 0) == 0)
    ++T.Stopped;
  else
    ++T.Failed;
}

}  // namespace

const TRunTally& RunTally() { return State().Run; }
const TRunTally& SessionTally() { return State().Session; }
int RefusedInputs() { return State().Refused; }
void StartRunTally() { State().Run = TRunTally(); }

void CountJob(const String& Word)
{
  Count(State().Run, Word);
  Count(State().Session, Word);
}

String RunSummaryText(const TRunTally& T)
{
  if (T.Failed == 0 && T.Skipped == 0 && T.Stopped == 0) return "Conversions completed";
  String Text;
  auto Add = [&](int N, const char* Word) {
    if (N > 0) Text += (Text.empty() ? "" : ", ") + IntToStr(N) + " " + Word;
  };
  Add(T.Finished, "finished");
  Add(T.Failed, "failed");
  Add(T.Skipped, "skipped");
  Add(T.Stopped, "stopped");
  return "Conversions completed: " + Text;
}

void ShowRunSummary(const String& Text)
{
  State().Summary = Text;
  SetStatus(Text);
}

int SessionExitCode()
{
  const TRunTally& S = State().Session;
  if (S.Failed > 0 || S.Skipped > 0 || S.Stopped > 0) return ExitJobsNotFinished;
  if (State().Refused > 0) return ExitInputsRefused;
  return ExitAllFinished;
}

void ResetRunReport()
{
  const bool Echo = State().Echo;
  State() = TReportState();
  State().Echo = Echo;
}

void SetEchoToStandardError(bool On) { State().Echo = On; }
bool EchoToStandardError() { return State().Echo; }

void EchoLine(const String& Text)
{
  if (!State().Echo) return;
  // One line each: a name with a line break in it does not split the report.
  String Line = Text;
  for (char& C : Line)
    if (C == '\n' || C == '\r') C = ' ';
  std::fprintf(stderr, "Quelvo 3: %s\n", Line.c_str());
  std::fflush(stderr);
}

void RefuseSource(const String& Text)
{
  ++State().Refused;
  AppendLog(Text);
  EchoLine(Text);
}

void ReportJobFailure(const String& Text) { EchoLine(Text); }

bool RunsUnattended()
{
  if (State().Echo || ConversionOptions.ConvertAutomatically || ScanHost().ConvertAutomatically) return true;
  if (!Form1) return false;
  if (Form1->checkbox2 && Form1->checkbox2->GetChecked()) return true;
  // A run started by hand that ends the program or the computer when it is done: its user has
  // walked away, and a box waiting for a click would keep that end from coming. Outside a run
  // the user is at the desk.
  const auto Ticked = [](TskSkinCheckRadioBox* Box) { return Box && Box->GetChecked(); };
  const bool EndsItself =
      ConversionOptions.SelfExit || ConversionOptions.ShutdownComputer || Ticked(Form1->selfexit) || Ticked(Form1->checkbox1);
  return EndsItself && Converting;
}

void HoldProblems()
{
  State().Holding = true;
  State().Held.clear();
}

void ReleaseProblems()
{
  State().Holding = false;
  std::vector<String> Held;
  Held.swap(State().Held);
  const bool Unattended = RunsUnattended();
  for (const String& Text : Held) {
    if (Unattended) {
      std::fprintf(stderr, "Quelvo 3: %s\n", Text.c_str());
      std::fflush(stderr);
    } else if (RunHooks.MessageBox) {
      RunHooks.MessageBox(Text);
    } else {
      ShowMessage(Text);
    }
  }
}

namespace {

void Report(const String& Text, bool OnStatusLine)
{
  if (OnStatusLine) SetStatus(Text);
  AppendLog(Text);
  if (State().Holding) {
    State().Held.push_back(Text);
    return;
  }
  if (RunsUnattended()) {
    // The log keeps it (and mostly the status line); standard error gets it even with a
    // display, as a run left to itself may be watched only there.
    std::fprintf(stderr, "Quelvo 3: %s\n", Text.c_str());
    std::fflush(stderr);
    return;
  }
  if (RunHooks.MessageBox)
    RunHooks.MessageBox(Text);
  else
    ShowMessage(Text);
}

}  // namespace

void ReportProblem(const String& Text) { Report(Text, true); }

void ReportOpenerProblem(const String& Text)
{
  const bool SummaryShown = !State().Summary.empty() && StatusText == State().Summary;
  Report(Text, !SummaryShown);
}

void NoteProgramEndsItself()
{
  if (State().Ending) return;
  State().Ending = true;
  State().ExitCode = SessionExitCode();
}

bool ProgramEnding() { return State().Ending; }
int ProgramExitCode() { return State().ExitCode; }
