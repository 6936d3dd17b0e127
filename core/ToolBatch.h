// Tool runs that go on at the same time: the frame grabs of a crop detection, the title scans
// of a DVD. Each entry of the batch is a chain of command lines run one after another (a sample
// cut, then the frame grab of that sample); the chains run side by side, at most Bound tools at
// once (ToolRunBound: one per processor). Every tool gets a runner of its own that copies the
// main runner's settings (window, console options, environment, priority) and works in the
// given folder; the command lines are run as they are given, so each chain must write to places
// of its own.
//
// Run waits in the message-pumping wait of the tools (WaitForTool) with ToolRunning set, so the
// watchdogs, Skip and Stop are served in between. Chains start in the order they were added;
// before a chain's first tool starts, MayStart is asked (Stop and Skip answer it): a chain not
// started then is never started. A chain once started goes on to its next line when a tool
// ends by itself; a tool ended by Kill (Stop, a watchdog, the program's end) ends its chain.
//
// While Run goes on the batch is the active one (Active): the run control's Stop and the
// watchdogs reach every tool of it through Interrupt and Kill.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/System.h"

class TXcCreateProcess;
class TXcReader;

// How many tools run at once: the processor count (at least 1).
int ToolRunBound();

class TToolBatch {
public:
  // Template: the runner whose settings every run copies (nullptr: the defaults).
  TToolBatch(TXcCreateProcess* Template, const String& Folder, int Bound);
  ~TToolBatch();
  TToolBatch(const TToolBatch&) = delete;
  TToolBatch& operator=(const TToolBatch&) = delete;

  // A chain of command lines; its index (0 on).
  int Add(std::vector<String> Lines);
  void Run();

  // Every running tool of the batch gets Ctrl+C (SIGINT to its process group).
  void Interrupt();
  // Every running tool is killed; its chain goes no further. Chains not yet started may still
  // start (when MayStart lets them).
  void Kill();

  // The running tool of one chain is killed (its chain goes no further); with Stalled the
  // chain counts as stalled.
  void KillChain(int Chain, bool Stalled = false);
  // One tick of a watchdog: every running tool's silent ticks grow by one (its output sets them
  // to 0); a tool silent for more than Limit ticks is killed as stalled. The most silent ticks
  // of a running tool.
  int TickSilence(int Limit);

  // Whether the chain started, whether a tool of it was killed, whether it stalled.
  bool Started(int Chain) const;
  bool Killed(int Chain) const;
  bool Stalled(int Chain) const;
  // How many of its tools run now.
  int RunningCount() const { return FRunning; }
  // The most tools that ran at the same time during Run.
  int MostAtOnce() const { return FMostAtOnce; }

  // The batch whose Run goes on (the innermost), or nullptr.
  static TToolBatch* Active();

  // Every tool's output reaches OnRead whole, however far the GUI thread falls behind (the tool
  // waits); see TXcCreateProcess::SetKeepsAllOutput. For tools whose every line counts.
  bool KeepsAllOutput = false;
  // Asked before a chain's first tool starts; false: the chain is not started.
  std::function<bool(int Chain)> MayStart;
  // Before every start, with the command line.
  std::function<void(int Chain, const String& Line)> OnStart;
  // Every output report of a tool of the chain, as the runner's OnRead gives it, with the
  // reader it came from (for line assembly such as TDetectionLineFeed's).
  std::function<void(int Chain, const String& S, const TXcReader* Reader)> OnRead;
  // After a tool of the chain ended (by itself or killed), with its exit code.
  std::function<void(int Chain, Cardinal ExitCode)> OnEnd;

private:
  struct TChain;
  void StartWhatMay();
  void StartStep(TChain& C);
  void Ended(TChain& C, Cardinal ExitCode);

  TXcCreateProcess* FTemplate;
  String FFolder;
  int FBound;
  std::vector<std::unique_ptr<TChain>> FChains;
  std::size_t FNext = 0;  // the next chain to start
  int FRunning = 0;
  int FMostAtOnce = 0;
  bool FChanged = false;
  TToolBatch* FOuter = nullptr;
};
