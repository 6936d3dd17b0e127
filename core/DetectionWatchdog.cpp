#include "core/DetectionWatchdog.h"

#include "core/MainForm.h"
#include "core/ToolBatch.h"
#include "core/ToolProcesses.h"
#include "core/XcCreateProcess.h"
#include "platform/rtl/Convert.h"
#include "platform/vcl/Timer.h"

void DetectionWatchdogTick(TXcCreateProcess* Runner, const std::function<void(const String&)>& Log)
{
  if (TToolBatch* Batch = TToolBatch::Active()) {
    // Scans side by side: each tool's own silence counts, and only a silent one ends (its
    // chain is marked stalled; the caller decides what a stall means for it).
    const int Silent = Batch->TickSilence(10);
    if (Silent > 1 && Log) Log("Bad count:" + IntToStr(Silent));
    if (Silent > 10 && Log) Log("killed");
    return;
  }
  // Only a running tool is watched: one that has ended (its end handled while a question's box
  // held the caller) is neither counted nor ended, however many ticks come meanwhile.
  if (!ToolRunning && (!Runner || Runner->GetState() == TXcCreateProcess::Ready)) return;
  ++StallTicks;
  if (StallTicks > 1 && Log) Log("Bad count:" + IntToStr(StallTicks));
  if (StallTicks <= 10) return;
  ToolStalled = true;
  bool Own = false;
  if (Runner && Runner->GetState() != TXcCreateProcess::Ready) {
    Own = true;
    try {
      Runner->KillProcess();
    } catch (const Exception&) {
      // Ended between the test and the kill: nothing left to stop.
    }
  }
  if (!Own) KillPlayers();
  if (Log) Log("killed");
}

TTimerDetectionWatchdog::TTimerDetectionWatchdog(TTimer* Timer, TXcCreateProcess* Runner,
                                                 std::function<void(const String&)> Log)
    : FTimer(Timer), FRunner(Runner), FLog(std::move(Log))
{
  FTimer->SetOnTimer([this](TObject*) { DetectionWatchdogTick(FRunner, FLog); });
}

void TTimerDetectionWatchdog::Start()
{
  StallTicks = 0;
  FTimer->SetEnabled(true);
}

void TTimerDetectionWatchdog::Stop() { FTimer->SetEnabled(false); }
