// The processors and the allocator the tools get (see ToolResources.h).
#include "tools/adapter/ToolResources.h"

#include <sched.h>

#include <algorithm>

#include "tools/adapter/OptionList.h"
#include "tools/adapter/ToolPlanParts.h"

namespace qv::tools {

namespace {

// libavcodec's encoders that mencoder may run with threads, each thread a band of the picture.
bool EncodesInBands(const std::string& Codec)
{
  return Codec.empty() || Codec == "mpeg4" || Codec == "mpeg1video" || Codec == "mpeg2video";
}

// Up to 32 MiB (glibc's own ceiling for the threshold it moves by itself) is kept in the heap,
// and up to 256 MiB freed at its top stays there: a few 4K pictures of 12 MiB each.
constexpr const char* AllocatorSettings[][2] = {{"glibc.malloc.mmap_threshold", "33554432"},
                                                {"glibc.malloc.trim_threshold", "268435456"}};

}  // namespace

void GiveEncoderThreads(TToolPlan& Plan, int Processors)
{
  const int Threads = std::min(Processors, MostEncoderThreads);
  if (Threads < 2) return;
  for (TToolStep& Step : Plan.Steps)
    for (TToolProcess& Process : Step.Processes) {
      if (Process.Program != "mencoder") continue;
      TOptionList L = MencoderOptions(Process.Args);
      if (L.LastValue("-ovc") != "lavc") continue;
      TSubOptions Lavc(L.LastValue("-lavcopts"));
      if (Lavc.Has("threads") || !EncodesInBands(Lavc.Value("vcodec"))) continue;
      Lavc.Add("threads=" + std::to_string(Threads));
      L.Set("-lavcopts", Lavc.Text());
      if (L.Has("-o")) L.MoveToEnd(L.Find("-o"));
      Process.Args = L.Args();
    }
}

void GiveSampleDecoderThreads(TToolPlan& Plan, int Processors)
{
  if (!Plan.WritesSampleFrame) return;
  const int Threads = std::max(1, (Processors + SamplesCutTogether - 1) / SamplesCutTogether);
  for (TToolStep& Step : Plan.Steps)
    for (TToolProcess& Process : Step.Processes) {
      if (Process.Program != "ffmpeg") continue;
      // The decoder's count is the one before the input.
      for (std::size_t I = 0; I + 1 < Process.Args.size() && Process.Args[I] != "-i"; ++I)
        if (Process.Args[I] == "-threads") Process.Args[I + 1] = std::to_string(Threads);
    }
}

int UsableProcessors()
{
  cpu_set_t Set;
  CPU_ZERO(&Set);
  if (sched_getaffinity(0, sizeof Set, &Set) != 0) return 1;
  return std::max(1, CPU_COUNT(&Set));
}

std::string ToolAllocatorTunables(const std::string& Current)
{
  std::string Tunables = Current;
  for (const auto& [Name, Value] : AllocatorSettings) {
    // The environment's own setting of a tunable stands ("name=" at the start or after a ':').
    const std::string Key = std::string(Name) + "=";
    bool Set = false;
    for (std::size_t At = Tunables.find(Key); At != std::string::npos && !Set; At = Tunables.find(Key, At + 1))
      Set = At == 0 || Tunables[At - 1] == ':';
    if (Set) continue;
    if (!Tunables.empty()) Tunables += ':';
    Tunables += Key + Value;
  }
  return Tunables;
}

}  // namespace qv::tools
