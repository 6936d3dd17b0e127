// Tool runs side by side: never more at once than the bound, the lines of each chain one after
// another, and the runs of a chain that a kill ended go no further.
#include <gtest/gtest.h>

#include "CropTestSupport.h"
#include "core/ToolBatch.h"

namespace {

using namespace croptest;

class ToolBatch : public TCropTest {};

TEST_F(ToolBatch, RunsAtMostTheBoundAtOnceAndEachChainsLinesInTurn)
{
  struct {
    int Bound;
    int Most;
  } Cases[] = {{1, 1}, {2, 2}, {8, 4}};
  for (const auto& C : Cases) {
    // The sample cuts meant to go on together wait for each other (for 10 s at most), so that
    // they do on a machine busy with other work too.
    UseFakeTools("[mencoder.exe]\nstamp $1\nmeet " + Dir + "meet " + std::to_string(C.Most) +
                 " 10000\nsleep 200\nstamp $1\n[*]\nstamp $1\nsleep 200\nstamp $1\n");
    std::filesystem::remove(Dir + "tool.log");
    std::filesystem::remove(Dir + "meet");
    TToolBatch Batch(Form->XcCreateProcess1, WorkFolder, C.Bound);
    for (int I = 0; I < 4; ++I)
      Batch.Add({Q(WorkFolder + "mencoder.exe") + " " + std::to_string(I), Q(WorkFolder + "ffmpeg.exe") + " " + std::to_string(I)});
    Batch.Run();
    EXPECT_FALSE(ToolRunning);
    const auto Spans = ToolSpans();
    ASSERT_EQ(Spans.size(), 8u) << C.Bound;
    EXPECT_EQ(MostAtOnce(Spans), C.Most) << C.Bound;
    EXPECT_EQ(Batch.MostAtOnce(), C.Most) << C.Bound;
    // A chain's frame grab starts only after its own sample cut ended.
    for (const auto& [Pid, Cut] : Spans) {
      if (Cut.Name != "mencoder.exe") continue;
      for (const auto& [Pid2, Grab] : Spans)
        if (Grab.Name == "ffmpeg.exe" && Grab.Tag == Cut.Tag) {
          EXPECT_GE(Grab.Start, Cut.End) << C.Bound << " " << Cut.Tag;
        }
    }
  }
}

}  // namespace
