// Sources whose streams do not run together, through the conversion driver, the work folder's
// tool links and the installed tools (tests/support/TimedSources.h): a Matroska file whose sound
// starts 2 s after its pictures, a phone's variable-rate MP4 and a capture's AVI with dropped
// pictures, with and without sound, on presets of mencoder's AVI writer, of a copied sound and
// of ffmpeg. The job finishes, and its file holds the source's pictures at their times for as
// long as the source's last, and the sound where the source's plays. (Before, the late sound
// came out 2 s early, the variable rate and the dropped pictures squeezed under the sound, and
// the silent capture failed without a file.)
// Every family and source on the tool adapter's own: tooladapter_tests' SourceTimingRealTools.
// Skipped with a message when a tool is missing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "JobListTestSupport.h"
#include "core/RunControl.h"
#include "core/qv_convert.h"
#include "platform/os/CommandLine.h"
#include "platform/os/ToolLinks.h"
#include "tests/support/DistinctPictures.h"
#include "tests/support/MediaChecks.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/TimedSources.h"

using namespace jobtest;

namespace {

struct TTimesRow {
  const char* Name;
  qvtest::TTimedSource Source;
  const char* Preset;
  const char* FrameRate;  // what identification gives the source
};

std::ostream& operator<<(std::ostream& Out, const TTimesRow& Row) { return Out << Row.Name; }

const TTimesRow Rows[] = {
    {"LateSoundXvid", qvtest::LateSound, "xvid_mp3", "25.000"},
    {"LateSoundCopied", qvtest::LateSound, "divx5_copy", "25.000"},
    {"LateSoundPsp", qvtest::LateSound, "h264_psp2", "25.000"},
    {"VariableRateXvid", qvtest::VariableRate, "xvid_mp3", "30.000"},
    {"DroppedPicturesXvid", qvtest::DroppedPictures, "xvid_mp3", "25.000"},
    {"DroppedPicturesNoSoundXvid", qvtest::DroppedPicturesNoSound, "xvid_mp3", "25.000"},
    {"DroppedPicturesNoSoundCopied", qvtest::DroppedPicturesNoSound, "divx5_copy", "25.000"},
};

std::string SourceFolder;

class TStreamTimesRealTools : public TJobTest, public ::testing::WithParamInterface<TTimesRow> {
public:
  static void SetUpTestSuite()
  {
    if (qvtest::FirstMissingProgram({"mencoder", "ffmpeg", "ffprobe"})) return;
    std::string Folder = testing::TempDir() + "qv-streamtimes-XXXXXX";
    if (!mkdtemp(Folder.data())) return;
    SourceFolder = Folder + "/";
    qvtest::MakeTimedSources(SourceFolder);
  }
  static void TearDownTestSuite()
  {
    if (!SourceFolder.empty()) std::filesystem::remove_all(SourceFolder);
    SourceFolder.clear();
  }

protected:
  void SetUp() override
  {
    TJobTest::SetUp();
    if (const char* Missing = qvtest::FirstMissingProgram({"mencoder", "ffmpeg", "ffprobe"}))
      GTEST_SKIP() << Missing << " is not installed: no real conversion";
    ASSERT_FALSE(SourceFolder.empty());
    std::filesystem::create_directories(WorkFolder + "temp");
    const char* Path = getenv("PATH");
    qv::os::ProvideToolLinks(WorkFolder, Path ? Path : "", QV_TOOL_ADAPTER);
    ConversionOptions = TConversionOptions();
    ConversionOptions.NoCropping = true;
    RunHooks = TRunHooks();
    RunHooks.AddToHistory = [](int) {};
    InstallRunControl();
    BatchRunning = false;
  }
  void TearDown() override
  {
    RunHooks = TRunHooks();
    TJobTest::TearDown();
  }
};

}  // namespace

TEST_P(TStreamTimesRealTools, PicturesAndSoundKeepTheirTimes)
{
  const TTimesRow& Row = GetParam();
  const qvtest::TTimedSourceFacts& S = qvtest::TimedSourceFacts(Row.Source);
  const std::string Source = SourceFolder + S.File;
  ASSERT_TRUE(std::filesystem::exists(Source)) << "the source was not made";
  TDevice D;
  D.Name = "Timing Player";
  D.Preset = Row.Preset;
  D.Screen = "160x120";
  D.FrameRate = "30";
  D.VideoRate = "400";
  AddDevice(D);
  char Length[16];
  std::snprintf(Length, sizeof Length, "%.2f", S.Length);
  AddSource("Timed", {{scLength, Length}, {scTrimEnd, Length}, {scConvertSeconds, std::to_string(std::lround(S.Length))},
                      {scWidth, "160"}, {scHeight, "120"}, {scDisplayWidth, "160"}, {scDisplayHeight, "120"},
                      {scFrameRate, Row.FrameRate}, {scAudioCodec, S.Sound > 0 ? "mp3" : ""}, {scSourcePath, Source},
                      {scInputArgs, qv::os::QuoteCommandLinePath(Source) + " "}});
  GoClick();
  ASSERT_GE(JobRows(), 1);
  const int R = JobRows();
  ASSERT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R) << Form->log->GetText();
  SCOPED_TRACE(Form->Edit1->GetText());
  const std::string File = Job(jcOutFolder, R) + Job(jcFileName, R);
  ASSERT_TRUE(std::filesystem::exists(File)) << File;

  const qvtest::TMediaFacts F = qvtest::ReadMediaFacts(File);
  ASSERT_TRUE(F.HasVideo) << F.Format;
  const double Zero = F.Format == "mpeg" && !std::isnan(F.FormatStart) ? F.FormatStart : 0;
  EXPECT_NEAR(qvtest::StreamEnd(File, "v") - Zero, S.Pictures, 0.25) << "the pictures' length";
  EXPECT_EQ(F.HasAudio, S.Sound > 0);
  if (S.Sound > 0 && F.HasAudio) {
    const qvtest::TSoundTimes Sound = qvtest::SoundTimes(File);
    EXPECT_NEAR(Sound.End, S.Sound, 0.25) << "where the sound ends";
    EXPECT_NEAR(Sound.Onset, S.Onset, 0.1) << "where the tone starts";
  }
  for (const auto& [Seconds, Picture] : S.Times)
    EXPECT_NEAR(qvtest::LeftBrightness(File, Seconds), qvtest::LeftBrightness(Source, Picture), 6)
        << "the picture shown at " << Seconds << " s is the source's of " << Picture << " s";
  // Every source picture, or as many as the output's rate shows ("to MPEG" leaves one in 25 out
  // for the film rate).
  const double Shown = F.FrameRate > 0 ? std::min<double>(S.SourcePictures, F.FrameRate * S.Pictures) : S.SourcePictures;
  EXPECT_GE(qvtest::CountPictures(File).Distinct, Shown - 3) << "the pictures move";
}

INSTANTIATE_TEST_SUITE_P(Sources, TStreamTimesRealTools, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<TTimesRow>& Info) { return std::string(Info.param.Name); });
