/*
 * Schedules the adapter's own lines through two times: Due, when a line may next be printed, and
 * LastLife, when the step last printed or worked. Heard moves both forward; Beat, polled with the
 * caller's clock, answers a line only once Due has passed and while life is recent. ProcessesWork
 * feeds Beat its work count from /proc.
 */
#include "tools/adapter/Heartbeat.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qv::tools {

// The first line is due QuietSeconds after the earlier of QuietSince and Now; a NAN QuietSince
// compares false, so Now is used.
THeartbeat::THeartbeat(std::string Activity, double Now, double QuietSince)
    : Activity(std::move(Activity)), Start(Now), Due((QuietSince < Now ? QuietSince : Now) + QuietSeconds), LastLife(Now)
{
}

void THeartbeat::Heard(double Now)
{
  Due = Now + QuietSeconds;
  LastLife = Now;
}

std::string THeartbeat::Beat(double Now, const std::function<long long()>& Work)
{
  if (Now < Due) return std::string();
  const long long W = Work ? Work() : -1;
  // LastWork starts at -2, so the first readable count always differs and counts as work.
  if (W >= 0 && W != LastWork) LastLife = Now;
  LastWork = W;
  // On the grid while the adapter keeps up; never less than a second after this line, so the
  // next one shows other seconds.
  Due += BeatSeconds;
  // Example: Due 10 and a late poll at Now 15 give Due 12, below 16, so the next line is due at
  // 17.
  if (Due < Now + 1) Due = Now + BeatSeconds;
  if (Now - LastLife >= IdleSeconds) return std::string();
  return Line(Activity, static_cast<long>(std::floor(Now - Start)));
}

std::string THeartbeat::Line(const std::string& Activity, long Seconds)
{
  return HeartbeatPrefix + Activity + " (" + std::to_string(Seconds) + " s)";
}

long long ProcessesWork(const std::vector<pid_t>& Pids)
{
  long long Sum = -1;
  for (const pid_t Pid : Pids) {
    if (Pid <= 0) continue;
    const std::string Path = "/proc/" + std::to_string(Pid) + "/io";
    std::FILE* F = std::fopen(Path.c_str(), "re");
    if (!F) continue;
    char Text[512];
    const std::size_t N = std::fread(Text, 1, sizeof Text - 1, F);
    std::fclose(F);
    Text[N] = '\0';
    long long Bytes = 0;
    bool Read = false;
    for (const char* Key : {"rchar:", "wchar:"}) {
      const char* At = std::strstr(Text, Key);
      if (!At) continue;
      Bytes += std::strtoll(At + std::strlen(Key), nullptr, 10);
      Read = true;
    }
    if (!Read) continue;
    Sum = (Sum < 0 ? 0 : Sum) + Bytes;
  }
  return Sum;
}

double SteadySeconds()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace qv::tools
