// Which outputs the adapter writes through a claim, and how a plan is pointed at the held file:
// every argument naming the output names the link to the held file, and ffmpeg, which would
// refuse to write over the file that exists from the start, is told to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/os/OutputClaim.h"
#include "tests/support/TempDirTest.h"
#include "tools/adapter/HeldOutput.h"
#include "tools/adapter/ToolPlan.h"

using qv::tools::TToolPlan;

namespace {

TToolPlan PlanWriting(const std::string& Output)
{
  TToolPlan Plan;
  Plan.Steps.push_back({{{"ffmpeg", {"-i", "/in.avi", Output}, {}, {}, true}}, 0, "", {}});
  Plan.Output = Output;
  return Plan;
}

class HeldOutput : public TTempDirTest {};

}  // namespace

// A file in a folder the program holds open ("/proc/<pid>/fd/<n>/<name>") is claimed like any
// other file; standard output, pipes, URLs, devices and other /proc names are not.
TEST(PlanClaimsOutput, FilesAreClaimedAlsoInAHeldFolder)
{
  const struct {
    const char* Output;
    bool Claimed;
  } Cases[] = {{"/out/clip.avi", true},
               {"clip.avi", true},
               {"/proc/4242/fd/17/clip.avi", true},
               {"/proc/4242/fd/17/-odd name.mp4", true},
               {"/proc/4242/fd/17/sub/clip.avi", false},
               {"/proc/4242/fd/17", false},
               {"/proc/self/fd/17", false},
               {"/proc/4242/status", false},
               {"/proc/x/fd/17/clip.avi", false},
               {"/dev/null", false},
               {"-", false},
               {"pipe:1", false},
               {"http://host/clip.avi", false},
               {"/out/", false}};
  for (const auto& C : Cases) EXPECT_EQ(qv::tools::PlanClaimsOutput(PlanWriting(C.Output)), C.Claimed) << C.Output;
}

TEST_F(HeldOutput, ThePlanWritesThroughALinkToTheHeldFileAndFfmpegOverwritesIt)
{
  const std::string Out = Dir + "out/", Links = Dir + "links";
  std::filesystem::create_directories(Out);
  std::filesystem::create_directories(Links);
  TToolPlan Plan = PlanWriting(Out + "clip.mp4");
  Plan.Steps[0].Processes.push_back({"mencoder", {"/in.avi", "-o", Out + "clip.mp4"}, {}, {}, false});
  qv::os::TOutputClaim Claim;
  ASSERT_TRUE(Claim.Begin(Out + "clip.mp4"));
  ASSERT_EQ(qv::tools::WriteThroughHeldFile(Plan, Claim, Links), "");
  const std::string Link = Links + "/clip.mp4";
  EXPECT_EQ(Plan.Steps[0].Processes[0].Args, (std::vector<std::string>{"-y", "-i", "/in.avi", Link}));
  EXPECT_EQ(Plan.Steps[0].Processes[1].Args, (std::vector<std::string>{"/in.avi", "-o", Link}));
  EXPECT_EQ(qv::tools::WrittenPath(Plan), Link);
  // The link reaches the held file: what is written through it is the output moved at the end.
  ASSERT_TRUE(Claim.Holding());
  EXPECT_EQ(std::filesystem::read_symlink(Link).string(), Claim.HeldFilePath());
  WriteBytes(Link, "written");
  std::string Why;
  EXPECT_TRUE(Claim.Finish(&Why)) << Why;
  EXPECT_EQ(ReadBytes(Out + "clip.mp4"), "written");
  // Without a folder for the link nothing changes.
  TToolPlan Other = PlanWriting(Out + "other.mp4");
  qv::os::TOutputClaim Second;
  ASSERT_TRUE(Second.Begin(Out + "other.mp4"));
  EXPECT_NE(qv::tools::WriteThroughHeldFile(Other, Second, ""), "");
  EXPECT_EQ(Other.Steps[0].Processes[0].Args, (std::vector<std::string>{"-i", "/in.avi", Out + "other.mp4"}));
}
