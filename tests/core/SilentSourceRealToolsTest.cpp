// A source without sound, identified and converted with the real tools: the PSP's MP4 container
// holds one picture and one sound track, so the PSP presets (ffmpeg's H.264 and MPEG-4 lines,
// mencoder's H.264 line) give the file a silent sound track as long as the pictures; another
// preset's file stays silent. Every job finishes, the pictures last the source's length and move.
// (Before, ffmpeg's PSP lines failed every silent source: "PSP mode need one video and one audio
// stream".) A small, short clip. Skipped with a message when a tool is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "JobListTestSupport.h"
#include "RealToolJobTest.h"
#include "tests/support/DistinctPictures.h"
#include "tests/support/MediaChecks.h"
#include "tests/support/ShellCommands.h"

using namespace jobtest;

namespace {

constexpr double SourceSeconds = 3;

struct TSilentDevice {
  const char* Name;
  const char* Preset;
  bool Sound;  // the file gets a silent sound track
};

// clang-format off
const TSilentDevice Devices[] = {
    {"Psp H264",     "h264_psp2", true},
    {"Psp Mpeg4",    "mpeg4_psp", true},
    {"Psp Mencoder", "h264_psp",  true},
    {"Avi Player",   "xvid_mp3",  false},
};
// clang-format on

class TSilentSourceRealTools : public TRealToolJobTest {};

}  // namespace

TEST_F(TSilentSourceRealTools, ThePspGetsASilentTrackOthersStaySilent)
{
  const std::string Source = Dir + "media/Silent Clip.mp4";
  const std::string Made = qvtest::CommandOutput("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -t " +
                                                 std::to_string(SourceSeconds) + " -c:v libx264 -preset ultrafast " +
                                                 qvtest::ShellQuoted(Source) + " 2>&1");
  ASSERT_TRUE(std::filesystem::exists(Source)) << Made;
  DetectFile(Source);
  for (const TSilentDevice& S : Devices) {
    TDevice D;
    D.Name = S.Name;
    D.Preset = S.Preset;
    D.Screen = "320x240";
    AddDevice(D);
  }
  GoClick();
  ASSERT_EQ(JobRows(), static_cast<int>(std::size(Devices))) << Form->log->GetText();
  for (int R = 1; R <= JobRows(); ++R) {
    const std::string Title = Job(jcDeviceTitle, R);
    SCOPED_TRACE(Title);
    const auto S = std::find_if(std::begin(Devices), std::end(Devices), [&](const TSilentDevice& D) { return Title == D.Name; });
    ASSERT_NE(S, std::end(Devices));
    EXPECT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R) << Form->log->GetText();
    const std::string Out = Job(jcOutFolder, R) + Job(jcFileName, R);
    if (!std::filesystem::exists(Out)) {
      ADD_FAILURE() << "no output " << Out;
      continue;
    }
    const qvtest::TMediaFacts F = qvtest::ReadMediaFacts(Out);
    const double Pictures = qvtest::StreamEnd(Out, "v");
    EXPECT_NEAR(Pictures, SourceSeconds, 0.1) << "the pictures' length";
    EXPECT_GE(qvtest::CountPictures(Out).Distinct, SourceSeconds * 25 - 3) << "the pictures move";
    EXPECT_EQ(F.HasAudio, S->Sound);
    if (S->Sound && F.HasAudio) {
      EXPECT_EQ(F.AudioCodec, "aac");
      EXPECT_TRUE(qvtest::StartTogether(F));
      EXPECT_NEAR(qvtest::StreamEnd(Out, "a"), Pictures, 0.1) << "the sound lasts as long as the pictures";
      EXPECT_LT(F.PeakDb, -60) << "the sound is silent";
    }
  }
}
