// The tool adapter's own sign of life while a step of its plan runs without a word. The program
// stops a tool that prints nothing for about ten seconds (a DVD title gets longer) and one whose
// position does not move for five minutes, whatever else it prints (a new line of the adapter's
// own counts as movement); a step whose tools run with "-loglevel error" (a stream
// copy, a remux, the join of a copied sound) or the adapter's own mend of a written file says
// nothing for as long as it works, which on a two-hour title is minutes. While the tools have
// printed nothing for QuietSeconds, the adapter prints a line of its own every BeatSeconds that
// says what the step does and how long it has been at it:
//   "quelvo3 tool adapter: working: joining the copied sound into the file (12 s)"
// Each such line differs from the one before (the seconds move). It is neither a note (the
// program keeps "quelvo3 tool adapter: note: " lines as the job's notes), nor a reason for a
// failure, nor a progress position: the program reads it as the tool being alive and nothing
// more (IsToolHeartbeat, core/RunControl.h). Its words hold none of the texts the program
// takes for an error or for progress.
//
// A step that truly hangs must still end: once the step has done no work (its processes read
// and wrote nothing, and printed nothing) for IdleSeconds, the lines stop and the program's own
// rule for a tool that does not move stops the run.
//
// The silence the program hears is the adapter's, not the step's: a job that runs several short
// steps one after another (the probes of its source, each quiet for less than QuietSeconds) is
// one long silence to the program. So a step's first line is due QuietSeconds after the adapter
// last wrote anything (OutputQuietSince in AdapterOutput.h), however short the step itself.
//
// The clock is the caller's (seconds on a steady clock), so the rules are tested without
// waiting.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qv::tools {

constexpr const char* HeartbeatPrefix = "quelvo3 tool adapter: working: ";

class THeartbeat {
public:
  static constexpr double QuietSeconds = 2;  // the tools' silence before the first line
  static constexpr double BeatSeconds = 2;   // between the lines while the silence lasts
  static constexpr double IdleSeconds = 300; // without work, the lines stop

  // Activity: what the step does, in the user's words ("joining the copied sound into the
  // file"); Now: the step's start; QuietSince: since when the adapter has said nothing (Now
  // where it is later than Now or NAN).
  THeartbeat(std::string Activity, double Now, double QuietSince);
  THeartbeat(std::string Activity, double Now) : THeartbeat(std::move(Activity), Now, Now) {}

  // The tools printed something at Now: the silence starts again.
  void Heard(double Now);
  // The line due at Now (without its line end), or "" when none is. Work gives a count that
  // grows while the step works (the bytes its processes read and wrote; -1 when it cannot be
  // told, which counts as no work); it is asked only when a line would be due, and a first
  // answer counts as work.
  std::string Beat(double Now, const std::function<long long()>& Work);

  // The line for Activity after Seconds.
  static std::string Line(const std::string& Activity, long Seconds);

private:
  std::string Activity;
  double Start;
  double Due;       // when the next line is due
  double LastLife;  // when the step last printed or did work
  long long LastWork = -2;
};

// The step's work so far: the bytes the processes Pids read and wrote (/proc/PID/io's rchar and
// wchar, summed over those still there), -1 when no process's count can be read.
long long ProcessesWork(const std::vector<pid_t>& Pids);

// Seconds on the steady clock.
double SteadySeconds();

}  // namespace qv::tools
