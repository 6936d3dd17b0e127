// The adapter's sign of life while a step says nothing: when its lines come (on a clock the test
// gives), that each one differs from the last, that a step doing no work falls silent so the
// program's own rule can stop it, and that the program reads the lines as life and nothing more.
// Also that a line of the adapter's own always starts on a line of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/RunControl.h"
#include "tools/adapter/AdapterOutput.h"
#include "tools/adapter/Heartbeat.h"
#include "tools/adapter/ToolPlan.h"

using qv::tools::THeartbeat;

namespace {

// One moment of a step: the tools printed (Heard), or the adapter looks whether a line is due
// with the step's work at Work (-1: unknown).
struct TBeatEvent {
  double At;
  bool Heard;
  long long Work;
};

// Looks every Every seconds from From to To with the work that Work gives for the moment.
std::vector<TBeatEvent> Looks(double From, double To, double Every, long long (*Work)(double))
{
  std::vector<TBeatEvent> E;
  for (double T = From; T <= To + 1e-9; T += Every) E.push_back({T, false, Work(T)});
  return E;
}

long long Growing(double T) { return static_cast<long long>(T * 1000); }
long long Stuck(double) { return 5000; }
long long Unknown(double) { return -1; }

struct TBeatCase {
  const char* Name;
  std::vector<TBeatEvent> Events;
  // The seconds of the lines printed, in order (each line is "... (N s)").
  std::vector<long> Lines;
  // Since when the adapter had said nothing when the step started at 0 (earlier steps of it
  // that were silent too).
  double QuietSince = 0;
};

std::vector<TBeatEvent> Join(std::vector<TBeatEvent> A, const std::vector<TBeatEvent>& B)
{
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

std::vector<long> Seconds(long From, long To, long Every)
{
  std::vector<long> S;
  for (long N = From; N <= To; N += Every) S.push_back(N);
  return S;
}

std::vector<long> Join(std::vector<long> A, const std::vector<long>& B)
{
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

std::vector<TBeatCase> BeatCases()
{
  return {
      // The adapter looks five times a second, as its loop does.
      {"SilentStepGetsALineEveryTwoSeconds", Looks(0, 7, 0.2, Growing), {2, 4, 6}},
      // Tool output puts the next line off: two seconds after the last.
      {"ToolOutputHoldsItBack",
       Join(Join(Looks(0, 1.4, 0.2, Growing), {{1.5, true, 0}, {3.0, true, 0}}), Looks(3.2, 7.2, 0.2, Growing)),
       {5, 7}},
      // A late look gets its line at once and the next one comes back on the grid; a look later
      // than the next line's time moves the grid, so that two lines never show the same seconds.
      {"LateLooksKeepTheGridAndNewSeconds",
       {{1.9, false, 1}, {2.9, false, 2}, {3.95, false, 3}, {4.0, false, 4}, {8.5, false, 5}, {8.6, false, 6},
        {10.4, false, 7}, {10.5, false, 8}},
       {2, 4, 8, 10}},
      // Work that stops: the lines go on for five minutes from the last look that saw work, then
      // stop (the program's rule for a silent tool takes over); work again brings them back.
      {"AStepThatDoesNoWorkFallsSilent", Join(Looks(2, 310, 2, Stuck), {{312, false, 5001}, {314, false, 5001}}),
       Join(Seconds(2, 300, 2), {312, 314})},
      // Work that cannot be told is no work: five minutes from the step's start.
      {"UnknownWorkCountsAsNone", Looks(2, 302, 2, Unknown), Seconds(2, 298, 2)},
      // Tool output is life too.
      {"ToolOutputRevivesAStepFallenSilent", Join(Looks(2, 304, 2, Unknown), {{305, true, -1}, {307, false, -1}}),
       Join(Seconds(2, 298, 2), {307})},
      // Steps that are each short and silent are one silence: a step that starts 1.5 s after
      // the adapter last spoke has its line half a second in, and the grid goes on from there.
      {"TheAdaptersSilenceBeforeTheStepCounts", Looks(0, 3, 0.25, Growing), {0, 2}, -1.5},
      // One that starts long after: at once.
      {"ALongSilenceBeforeTheStepGivesALineAtOnce", Looks(0, 2.25, 0.25, Growing), {0, 2}, -30},
      // The step's tools speak: the silence starts again from them.
      {"ToolOutputAfterAnEarlierSilence", Join({{0, true, 0}}, Looks(0.25, 4.25, 0.25, Growing)), {2, 4}, -1.5},
  };
}

void PrintTo(const TBeatCase& C, std::ostream* Os) { *Os << C.Name; }

class HeartbeatLines : public ::testing::TestWithParam<TBeatCase> {};

}  // namespace

TEST_P(HeartbeatLines, ComeWhileTheToolsAreSilentAndTheStepWorks)
{
  const TBeatCase& C = GetParam();
  THeartbeat Beat("copying the file", 0, C.QuietSince);
  std::vector<std::string> Got, Expected;
  for (const TBeatEvent& E : C.Events) {
    if (E.Heard) {
      Beat.Heard(E.At);
      continue;
    }
    const long long W = E.Work;
    if (const std::string Line = Beat.Beat(E.At, [W] { return W; }); !Line.empty()) Got.push_back(Line);
  }
  for (long N : C.Lines) Expected.push_back("quelvo3 tool adapter: working: copying the file (" + std::to_string(N) + " s)");
  EXPECT_EQ(Got, Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeartbeatLines, ::testing::ValuesIn(BeatCases()),
                         [](const ::testing::TestParamInfo<TBeatCase>& Info) { return std::string(Info.param.Name); });

// What each step of the plans says it does reaches the program as life, never as progress: the
// run control's heartbeat rule takes it, its progress reader finds no position.
TEST(Heartbeat, EveryStepsLineIsAHeartbeatToTheProgramAndNoPosition)
{
  const std::vector<std::pair<std::string, std::vector<std::string>>> Lines = {
      {"mencoder.exe", {"/v/in.mkv", "-ovc", "lavc", "-oac", "mp3lame", "-of", "lavf", "-o", "/o/out.flv"}},
      {"mencoder.exe", {"/v/in.mkv", "-ovc", "lavc", "-oac", "faac", "-faacopts", "br=96", "-of", "lavf", "-lavfopts",
                        "format=mp4", "-o", "/o/out.mp4"}},
      {"mencoder.exe", {"/v/in.mkv", "-oac", "lavc", "-lavcopts", "acodec=libamr_nb", "-o", "/o/out.3gp"}},
      {"mp4box.exe", {"-add", "/o/temp.mp4", "/o/out.mp4"}},
      {"ffmpeg.exe", {"-i", "/v/in.avi", "-y", "/o/out.avi"}},
  };
  int Steps = 0;
  for (const auto& [Tool, Args] : Lines) {
    const qv::tools::TToolPlan Plan = qv::tools::TranslateToolCommand(Tool, Args, "/tmp/run");
    for (const qv::tools::TToolStep& Step : Plan.Steps) {
      SCOPED_TRACE(qv::tools::DescribeToolPlan(Plan));
      ++Steps;
      EXPECT_FALSE(Step.Activity.empty()) << "the step does not say what it does";
      const std::string Line = THeartbeat::Line(Step.Activity, 12);
      EXPECT_TRUE(IsToolHeartbeat(Line)) << Line;
      EXPECT_NE(Line.rfind("quelvo3 tool adapter: note: ", 0), 0u) << Line;
      double At = 0;
      EXPECT_FALSE(ParseProgressSeconds(Line, At)) << Line;
    }
  }
  EXPECT_GE(Steps, 7);
}

// A line of the adapter's own after a tool's progress line (which ends in CR: the program's
// reader would write the next text over it) or an unfinished line starts on a new line.
TEST(AdapterOutput, AnOwnLineAlwaysStartsOnALineOfItsOwn)
{
  int Fds[2];
  ASSERT_EQ(pipe2(Fds, O_CLOEXEC), 0);
  qv::tools::WriteOutput(Fds[1], "Pos: 3.0s 75f ( 1%) Trem: 1min 1mb\r");
  qv::tools::WriteOwnLine(Fds[1], "A");
  qv::tools::WriteOwnLine(Fds[1], "B");
  qv::tools::WriteOutput(Fds[1], "unfinished");
  qv::tools::WriteOwnLine(Fds[1], "C");
  qv::tools::WriteOutput(Fds[1], "whole\n");
  qv::tools::WriteOwnLine(Fds[1], "D");
  close(Fds[1]);
  std::string Got;
  char Buffer[256];
  for (ssize_t N; (N = read(Fds[0], Buffer, sizeof Buffer)) > 0;) Got.append(Buffer, static_cast<std::size_t>(N));
  close(Fds[0]);
  EXPECT_EQ(Got, "Pos: 3.0s 75f ( 1%) Trem: 1min 1mb\r\nA\nB\nunfinished\nC\nwhole\nD\n");
}
