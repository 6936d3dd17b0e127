// Sources whose pictures and sound last differently, through identification and conversion with
// the real tools: 6 s of pictures with 12 s of sound, and 10 s of pictures with 6 s of sound, in
// an AVI (the player reads it whole: no ffprobe run at identification) and an MP4 (identified
// with the one ffprobe run), to mencoder's AVI and ffmpeg's MP4. Each output stream is judged
// against the same stream of its source: every job finishes, and its file holds each stream as
// long as the source's. An output that lost the end of its sound still fails, whichever way the
// source's streams were read. Skipped with a message when a tool is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "JobListTestSupport.h"
#include "RealToolJobTest.h"
#include "core/OutputLength.h"
#include "core/qv_convert.h"
#include "core/qv_detect.h"
#include "core/qv_functions.h"
#include "tests/support/MediaChecks.h"
#include "tests/support/ShellCommands.h"

using namespace jobtest;

namespace {

using qvtest::CommandOutput;
using qvtest::ShellQuoted;

struct TUnevenSource {
  const char* File;
  double Pictures, Sound;  // seconds
};

const TUnevenSource Uneven[] = {
    {"Short Pictures.avi", 6, 12},
    {"Short Sound.avi", 10, 6},
    {"Short Pictures.mp4", 6, 12},
    {"Short Sound.mp4", 10, 6},
};

class TStreamLengthsRealTools : public TRealToolJobTest {
protected:
  std::string MakeUneven(const TUnevenSource& S)
  {
    const std::string Path = Dir + "media/" + S.File;
    const bool Mp4 = std::filesystem::path(Path).extension() == ".mp4";
    const std::string Errors = CommandOutput(
        "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=" + std::to_string(S.Pictures) +
        " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + std::to_string(S.Sound) + " -c:v mpeg4 -q:v 5 " +
        (Mp4 ? "-c:a aac" : "-c:a libmp3lame") + " " + ShellQuoted(Path) + " 2>&1");
    EXPECT_TRUE(std::filesystem::exists(Path)) << Errors;
    return Path;
  }
  std::string Output(int R) { return Job(jcOutFolder, R) + Job(jcFileName, R); }
};

TDevice Device(const char* Name, const char* Preset)
{
  TDevice D;
  D.Name = Name;
  D.Preset = Preset;
  D.Screen = "320x240";
  return D;
}

}  // namespace

TEST_F(TStreamLengthsRealTools, EachStreamKeepsItsOwnLengthAndTheJobFinishes)
{
  std::vector<std::string> Paths;
  for (const TUnevenSource& S : Uneven) Paths.push_back(MakeUneven(S));
  for (const std::string& P : Paths) DetectFile(P);
  ASSERT_EQ(Form->StringGrid1->GetRowCount() - 1, static_cast<int>(Paths.size())) << Form->log->GetText();
  for (const TDevice& D : {Device("Xvid Player", "xvid_mp3"), Device("Psp", "h264_psp2")}) AddDevice(D);
  GoClick();
  EXPECT_FALSE(Converting);
  ASSERT_EQ(JobRows(), 2 * static_cast<int>(Paths.size()));
  for (int R = 1; R <= JobRows(); ++R) {
    const TUnevenSource& S = Uneven[std::stoi(Job(jcSourceRow, R)) - 1];
    SCOPED_TRACE(std::string(S.File) + " to " + Job(jcDeviceTitle, R));
    EXPECT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R) << Form->log->GetText();
    if (!std::filesystem::exists(Output(R))) {
      ADD_FAILURE() << "no output " << Output(R);
      continue;
    }
    EXPECT_NEAR(qvtest::StreamEnd(Output(R), "v"), S.Pictures, 0.3) << "the pictures";
    EXPECT_NEAR(qvtest::StreamEnd(Output(R), "a"), S.Sound, 0.3) << "the sound";
  }
  // The MP4s' streams were read at identification; the AVIs' (the player read them whole) when
  // their first job's check needed them. Either way the row keeps them.
  for (int Row = 1; Row <= static_cast<int>(Paths.size()); ++Row) {
    SCOPED_TRACE(Uneven[Row - 1].File);
    EXPECT_NEAR(StrToFloatSafe(Form->StringGrid1->GetCells(scPicturesSeconds, Row)), Uneven[Row - 1].Pictures, 0.1);
    EXPECT_NEAR(StrToFloatSafe(Form->StringGrid1->GetCells(scSoundSeconds, Row)), Uneven[Row - 1].Sound, 0.1);
  }
}

// The real ffmpeg, told to cut the sound after 6 s, leaves 6 s of pictures with 6 s of sound
// where the source holds 6 s and 12 s: the job fails, whether the source's streams came from
// identification (the MP4) or are read at the check (the AVI), and the file is kept.
TEST_F(TStreamLengthsRealTools, AStreamThatLostItsEndStillFails)
{
  AddPreset("cut_sound", "ffmpeg", "-y -vcodec mpeg4 -acodec libmp3lame -af atrim=0:6", "avi");
  for (const TUnevenSource& S : {Uneven[0], Uneven[2]}) {
    SCOPED_TRACE(S.File);
    ClearGridRows(Form->StringGrid1);
    ClearGridRows(Form->dq);
    DetectFile(MakeUneven(S));
    AddDevice(Device("Cutting Player", "cut_sound"));
    GoClick();
    ASSERT_EQ(JobRows(), 1);
    EXPECT_EQ(JobFailureReason(1), "the sound lasts 0:00:06 of 0:00:12") << Form->log->GetText();
    ASSERT_TRUE(std::filesystem::exists(Output(1))) << "the check keeps the file";
    EXPECT_NEAR(qvtest::StreamEnd(Output(1), "a"), 6, 0.3) << "the sound was cut";
    EXPECT_NEAR(qvtest::StreamEnd(Output(1), "v"), 6, 0.3);
    EXPECT_NEAR(StrToFloatSafe(Form->StringGrid1->GetCells(scSoundSeconds, 1)), 12, 0.1);
  }
}
