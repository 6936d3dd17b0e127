// The runs of the fake tool (tests/tools/qv_faketool.cpp) that log "stamp" first and last, read
// from its log: which tool, its tag, its start and end; and how many went on at the same time.
#pragma once

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

struct TToolSpan {
  std::string Name, Tag;
  long long Start = -1, End = -1;  // microseconds of the monotonic clock
};

// By process id.
inline std::map<long, TToolSpan> ToolSpans(const std::string& LogPath)
{
  std::map<long, TToolSpan> Spans;
  std::ifstream Log(LogPath);
  std::string Line;
  while (std::getline(Log, Line)) {
    std::istringstream W(Line);
    std::string Word;
    long Pid = 0;
    W >> Word >> Pid;
    if (Word == "run") {
      W >> Spans[Pid].Name;
    } else if (Word == "stamp") {
      long long Us = 0;
      W >> Us >> Spans[Pid].Tag;
      (Spans[Pid].Start < 0 ? Spans[Pid].Start : Spans[Pid].End) = Us;
    }
  }
  return Spans;
}

// The most runs (of those stamped twice) that went on at the same time.
inline int MostAtOnce(const std::map<long, TToolSpan>& Spans)
{
  std::vector<std::pair<long long, int>> Events;
  for (const auto& [Pid, S] : Spans)
    if (S.Start >= 0 && S.End >= 0) {
      Events.emplace_back(S.Start, 1);
      Events.emplace_back(S.End, -1);
    }
  std::sort(Events.begin(), Events.end());  // an end before a start at the same moment
  int Now = 0, Most = 0;
  for (const auto& E : Events) Most = std::max(Most, Now += E.second);
  return Most;
}

}  // namespace qv::test
