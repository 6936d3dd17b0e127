// An MP4 cut without re-encoding ("ffmpeg -ss 3.3 -t 10 -c copy" of a 20-second H.264 clip with a
// key picture every 10 s and AAC sound): its pictures are stored from the key picture before the
// cut, its sound from a second before it, and its edit list hides what lies before the cut. A
// player shows 10 s from the cut in step. Identified and converted with the real tools on a
// preset of every family (mencoder's AVI writer, its DVD program stream, its MP4 with AAC and its
// 3GP with AMR sound, ffmpeg's MP4, the Windows Media script), the file shows what a player shows:
// the identified length is the played one, and the output holds every white picture and beep of
// the source's sync marks, each where the player has it and in step, the pictures and the sound
// each as long as the source's. (Before, mencoder showed the hidden pictures and sound: 13 s and
// more, out of step.) One test per family, so that ctest runs them side by side. Skipped with a
// message when a tool is missing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>

#include "JobListTestSupport.h"
#include "RealToolJobTest.h"
#include "core/qv_detect.h"
#include "core/qv_functions.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/SyncMarks.h"

using namespace jobtest;

namespace {

struct TFamilyRow {
  const char* Name;
  const char* Preset;
  const char* Screen;
  double EndSlack = 0.1;  // how far each stream may end from the source's
};

std::ostream& operator<<(std::ostream& Out, const TFamilyRow& Row) { return Out << Row.Name; }

// clang-format off
const TFamilyRow Rows[] = {
    {"MencoderAvi",    "xvid_mp3",     "160x120"},
    {"MencoderDvd",    "mpeg2_mp2",    "720x480"},
    {"MencoderMp4Aac", "h264_psp",     "160x120"},
    {"Mencoder3gpAmr", "3gp1_amr-nb",  "176x144"},
    {"FfmpegMp4",      "h264_psp2",    "160x120"},
    // The Windows Media file's sound is padded to the end of its intermediate AVI's pictures,
    // which ffmpeg gives the last picture's whole time: a picture past the source's sound.
    {"WindowsMedia",   "wmv8_wma_wme", "160x120", 0.15},
};
// clang-format on

std::string SourceFolder;
qvtest::TSyncMarks SourceMarks;

class TEditListRealTools : public TRealToolJobTest, public ::testing::WithParamInterface<TFamilyRow> {
public:
  static void SetUpTestSuite()
  {
    if (qvtest::FirstMissingProgram({"mplayer", "mencoder", "ffmpeg", "ffprobe"})) return;
    std::string Folder = testing::TempDir() + "qv-editlist-XXXXXX";
    if (!mkdtemp(Folder.data())) return;
    SourceFolder = Folder + "/";
    const std::string Whole = SourceFolder + "whole.mp4", Cut = SourceFolder + "cut.mp4";
    qvtest::CommandOutput("ffmpeg -nostdin -v error -y " + qvtest::SyncMarkedInputs(20, 25) +
                          "-c:v libx264 -preset veryfast -g 250 -sc_threshold 0 -c:a aac -b:a 64k " + qvtest::ShellQuoted(Whole));
    qvtest::CommandOutput("ffmpeg -nostdin -v error -y -ss 3.3 -t 10 -i " + qvtest::ShellQuoted(Whole) + " -c copy " +
                          qvtest::ShellQuoted(Cut));
    SourceMarks = qvtest::ReadSyncMarks(Cut);
  }
  static void TearDownTestSuite()
  {
    if (!SourceFolder.empty()) std::filesystem::remove_all(SourceFolder);
    SourceFolder.clear();
  }
};

}  // namespace

TEST_P(TEditListRealTools, OutputShowsWhatAPlayerShows)
{
  const TFamilyRow& Row = GetParam();
  ASSERT_FALSE(SourceFolder.empty());
  const std::string Source = SourceFolder + "cut.mp4";
  ASSERT_TRUE(std::filesystem::exists(Source)) << "the source was not made";
  // The source is what the test means: stored pictures hidden by its edit list, a player's 10 s.
  ASSERT_EQ(SourceMarks.Flashes.size(), 10u);
  ASSERT_GT(std::atoi(qvtest::CommandOutput("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                                            "stream=nb_read_packets -of csv=p=0 " + qvtest::ShellQuoted(Source)).c_str()),
            300)
      << "the cut stores its pictures from the key picture before it";

  DetectFile(Source);
  ASSERT_EQ(Form->StringGrid1->GetRowCount(), 2);
  EXPECT_NEAR(StrToFloatSafe(Form->StringGrid1->GetCells(scLength, 1)), SourceMarks.PicturesEnd, 0.1)
      << "the identified length is the played one";
  TDevice D;
  D.Name = "Edit List Player";
  D.Preset = Row.Preset;
  D.Screen = Row.Screen;
  D.FrameRate = "25";
  D.VideoRate = "600";
  AddDevice(D);
  GoClick();
  ASSERT_EQ(JobRows(), 1);
  ASSERT_EQ(Job(jcStatus, 1).substr(0, 8), "Finished") << JobFailureReason(1) << Form->log->GetText();
  SCOPED_TRACE(Form->Edit1->GetText());
  const std::string File = Job(jcOutFolder, 1) + Job(jcFileName, 1);
  ASSERT_TRUE(std::filesystem::exists(File)) << File;
  EXPECT_TRUE(qvtest::ShowsMarksOf(qvtest::ReadSyncMarks(File), SourceMarks, Row.EndSlack));
}

INSTANTIATE_TEST_SUITE_P(Families, TEditListRealTools, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<TFamilyRow>& Info) { return std::string(Info.param.Name); });
