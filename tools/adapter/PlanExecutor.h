// Runs a tool plan: the processes of each step start together, each in its own process group
// and with a parent-death signal (killing the adapter leaves no child), their pipes connected
// as the plan says. When a tool ends, whatever is left in its group (a wrapper script's own
// child) is killed; when the adapter itself is killed, the program that started it ends its
// whole session, the tools' groups with it, and so does the adapter's holder, also when the
// program and its keeper are gone (platform/os/SessionKeeper.h). The adapter's own Ctrl+C (SIGINT) goes once to the head of the running
// step only, so the head closes its file and the tools after it drain the rest; SIGTERM goes to
// the head and ends the run after that step. When a process ends, every process still writing
// into a pipe it read is stopped (a writer may hold its own pipe open and would block for
// ever). The run's exit code is that of the first process that failed on its own (128 + the
// signal for a process killed by one), else 0; a run that ends with 0 but did not write the
// plan's output file gives 1 with a message. Every process's output comes through the adapter
// in whole lines (the progress relay, which rewrites ffmpeg's progress where the plan says so);
// while a step's tools print nothing, the adapter prints its own lines of what the step does
// (Heartbeat.h).
#pragma once

#include <string>

#include "tools/adapter/ToolPlan.h"

namespace qv::tools {

struct TExecutorSettings {
  std::string PathList;    // where the tools are looked for (as $PATH; relative entries are skipped)
  std::string SkipFolder;  // never searched: the work folder the adapter was started from
  std::string SelfPath;    // the adapter itself: never taken for a tool
  std::string TempProblem; // why there is no temporary folder (TempRootFolder's answer), or ""
  int OutputFd = 1;
};

// The full path of Program on the settings' path, or "".
std::string FindTool(const std::string& Program, const TExecutorSettings& Settings);

// TempFolder is made when the plan uses it and removed at the end.
int RunToolPlan(const TToolPlan& Plan, const std::string& TempFolder, const TExecutorSettings& Settings);

// The folder that holds the runs' temporary folders ($TMPDIR or /tmp, then
// "qv-tooladapter-<uid>"), made when missing. Another local user may have made that name first
// (or it is a link, or open to others): then a new folder of this run's own is made beside it
// ("qv-tooladapter-<uid>-<pid>-" and six characters, mode 0700, never one that was there
// before), which *OwnFolder tells (the run removes it at its end). "" when neither can be had,
// with the reason in *Why, which names the folder and what is wrong with it ("it belongs to
// another user, <name> (uid N)", "it is a link", "other users may write into it") and why no
// folder of the run's own could be made.
std::string TempRootFolder(std::string* Why = nullptr, bool* OwnFolder = nullptr);
// Makes a new temporary folder for the run of process Pid under Root ("run-<pid>-" and six
// characters of its own, mode 0700, never one that was there before); "" with the reason in *Why
// when it cannot be made. RunToolPlan uses only a folder of ours that nobody else may write.
std::string MakeRunTempFolder(const std::string& Root, long Pid, std::string* Why = nullptr);
// Removes the run folders below Root whose process no longer runs, and the folders of the runs'
// own (TempRootFolder) whose run has ended.
void SweepTempFolders(const std::string& Root);

}  // namespace qv::tools
