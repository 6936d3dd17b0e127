/*
 * Runs chains of tool command lines side by side, with at most FBound tools running at once.
 * StartWhatMay first starts the pending next steps of chains already started, then starts new
 * chains in order. Run waits in WaitForTool until Ended marks a change, and repeats until nothing
 * runs and nothing can start. Each chain reuses one runner whose callbacks reset its silence count
 * and feed Ended. The active batch is a process-wide pointer, and each batch's FOuter restores the
 * enclosing one.
 */
#include "core/ToolBatch.h"

#include <algorithm>

#include "core/MainForm.h"
#include "core/ToolProcesses.h"
#include "core/XcCreateProcess.h"
#include "platform/os/Process.h"

namespace {

TToolBatch*& ActiveBatch()
{
  static TToolBatch* Batch = nullptr;
  return Batch;
}

}  // namespace

int ToolRunBound()
{
  // The processor count, floored at 1.
  return std::max<int>(1, static_cast<int>(SystemInfoState().ProcessorCount));
}

struct TToolBatch::TChain {
  int Index = 0;
  std::vector<String> Lines;
  std::size_t Step = 0;
  bool Started = false;
  bool Pending = false;  // its next line waits for a free place
  bool Running = false;
  bool Killed = false;
  bool Stalled = false;
  int Silent = 0;  // watchdog ticks without output
  std::unique_ptr<TXcCreateProcess> Runner;
};

TToolBatch::TToolBatch(TXcCreateProcess* Template, const String& Folder, int Bound)
    : FTemplate(Template), FFolder(Folder), FBound(std::max(1, Bound))
{
}

TToolBatch::~TToolBatch()
{
  // Run always waits for its tools; a batch left by an exception ends what still runs.
  Kill();
  // A batch destroyed during its Run hands the active slot back to the batch it interrupted.
  if (ActiveBatch() == this) ActiveBatch() = FOuter;
}

int TToolBatch::Add(std::vector<String> Lines)
{
  auto C = std::make_unique<TChain>();
  // A chain's index equals its position in FChains, so Started, Killed and KillChain look it up
  // directly.
  C->Index = static_cast<int>(FChains.size());
  C->Lines = std::move(Lines);
  FChains.push_back(std::move(C));
  return FChains.back()->Index;
}

bool TToolBatch::Started(int Chain) const
{
  return Chain >= 0 && Chain < static_cast<int>(FChains.size()) && FChains[static_cast<std::size_t>(Chain)]->Started;
}

bool TToolBatch::Killed(int Chain) const
{
  return Chain >= 0 && Chain < static_cast<int>(FChains.size()) && FChains[static_cast<std::size_t>(Chain)]->Killed;
}

bool TToolBatch::Stalled(int Chain) const
{
  return Chain >= 0 && Chain < static_cast<int>(FChains.size()) && FChains[static_cast<std::size_t>(Chain)]->Stalled;
}

TToolBatch* TToolBatch::Active() { return ActiveBatch(); }

void TToolBatch::StartStep(TChain& C)
{
  C.Pending = false;
  // The runner is made once per chain and reused for each step. Its callbacks keep a TChain
  // pointer, which stays valid because each chain lives in its own unique_ptr even as Add grows
  // the vector.
  if (!C.Runner) {
    C.Runner = std::make_unique<TXcCreateProcess>(nullptr);
    TXcCreateProcess* R = C.Runner.get();
    if (FTemplate) {
      R->SetStartupInfo(FTemplate->GetStartupInfo());
      R->SetConsoleOptions(FTemplate->GetConsoleOptions());
      R->SetEnvironment(FTemplate->GetEnvironment());
      R->SetPriority(FTemplate->GetPriority());
    } else {
      R->SetConsoleOptions({coOwnerData, coRedirect});
    }
    R->SetKeepsAllOutput(KeepsAllOutput);
    TChain* Chain = &C;
    R->SetOnRead([this, Chain, R](TObject*, const String& S, bool) {
      Chain->Silent = 0;
      if (OnRead) OnRead(Chain->Index, S, R->GetOutputReader());
    });
    R->OnTerminate = [this, Chain](TObject*, Cardinal Code) { Ended(*Chain, Code); };
  }
  const String& Line = C.Lines[C.Step];
  C.Silent = 0;
  if (OnStart) OnStart(C.Index, Line);
  C.Runner->SetCurrentDirectory(FFolder);
  C.Runner->SetCommandLine(Line);
  try {
    C.Runner->StartProcess();
  } catch (const Exception&) {
    // A tool that cannot start is a tool that wrote nothing: the chain goes on.
    if (OnEnd) OnEnd(C.Index, 0xFFFFFFFF);
    // A failed start still reports OnEnd with 0xFFFFFFFF and advances the step. FRunning is not
    // raised, and the next line waits as pending.
    if (++C.Step < C.Lines.size()) C.Pending = true;
    return;
  }
  C.Running = true;
  ++FRunning;
  FMostAtOnce = std::max(FMostAtOnce, FRunning);
}

void TToolBatch::Ended(TChain& C, Cardinal ExitCode)
{
  // A second end report for a tool already counted as ended does nothing, so FRunning is not
  // lowered twice.
  if (!C.Running) return;
  C.Running = false;
  --FRunning;
  if (OnEnd) OnEnd(C.Index, ExitCode);
  // A killed chain does not advance; any other chain with lines left waits for a free place.
  if (!C.Killed && ++C.Step < C.Lines.size()) C.Pending = true;
  FChanged = true;
  ToolRunning = false;  // the wait returns and the next tools start
}

void TToolBatch::StartWhatMay()
{
  bool Progress = true;
  // The loop repeats while anything was started, because a failed start leaves its chain pending
  // again with no running tool to trigger a later pass.
  while (Progress && FRunning < FBound) {
    Progress = false;
    for (auto& C : FChains)
      if (C->Pending && FRunning < FBound) {
        StartStep(*C);
        Progress = true;
      }
    while (FRunning < FBound && FNext < FChains.size()) {
      TChain& C = *FChains[FNext++];
      // FNext has already passed this chain, so an empty chain or one refused by MayStart is never
      // started, and its Started stays false.
      if (C.Lines.empty() || (MayStart && !MayStart(C.Index))) continue;
      C.Started = true;
      StartStep(C);
      Progress = true;
    }
  }
}

void TToolBatch::Run()
{
  FOuter = ActiveBatch();
  ActiveBatch() = this;
  for (;;) {
    StartWhatMay();
    if (FRunning == 0) break;
    FChanged = false;
    // WaitForTool can return without a tool ending, so the wait repeats until Ended sets FChanged.
    while (!FChanged) {
      ToolRunning = true;
      WaitForTool();
    }
  }
  ActiveBatch() = FOuter;
  ToolRunning = false;
}

void TToolBatch::Interrupt()
{
  for (auto& C : FChains)
    if (C->Running && C->Runner) {
      const DWORD Pid = C->Runner->GetProcessInformation().dwProcessId;
      if (Pid != 0) GenerateConsoleCtrlEvent(CTRL_C_EVENT, Pid);
    }
}

void TToolBatch::KillChain(int Chain, bool Stalled)
{
  if (Chain < 0 || Chain >= static_cast<int>(FChains.size())) return;
  TChain& C = *FChains[static_cast<std::size_t>(Chain)];
  // Killed is set before KillProcess, so when the end arrives, Ended does not start the chain's
  // next line.
  if (!C.Running || !C.Runner) return;
  C.Killed = true;
  if (Stalled) C.Stalled = true;
  try {
    C.Runner->KillProcess();
  } catch (const Exception&) {
    // Ended just now: its end is on its way.
  }
}

void TToolBatch::Kill()
{
  for (auto& C : FChains) KillChain(C->Index);
}

int TToolBatch::TickSilence(int Limit)
{
  int Most = 0;
  for (auto& C : FChains) {
    if (!C->Running) continue;
    Most = std::max(Most, ++C->Silent);
    // With Limit 3, a tool survives three silent ticks and is killed on the fourth. Most still
    // counts that tick.
    if (C->Silent > Limit) KillChain(C->Index, true);
  }
  return Most;
}
