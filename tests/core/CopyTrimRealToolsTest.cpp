// Every preset that copies the source's sound, with a trim, through identification and the
// conversion driver with the real tools: trims 0-4, 1-5 and 3-7 s of an ordinary 10-second AVI
// (MPEG-4 pictures with MP3 sound, and with AC-3 sound, which every copy preset keeps as it is).
// Judged stream by stream: the job finishes, the pictures and the sound each last the trim's
// 4 s (not the source's sound to its end under them), the pictures move, and the sound is in
// time with its pictures as in the source within one picture's time: at 3.6 s the source
// shows one white picture and its silent sound beeps; the beep's distance from the white
// picture in the file is the source's. Skipped with a message when a tool is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "RealToolJobTest.h"
#include "tests/support/DistinctPictures.h"
#include "tests/support/FlashAndBeep.h"
#include "tests/support/ShellCommands.h"

using namespace jobtest;

namespace {

using qvtest::CommandOutput;
using qvtest::ShellQuoted;

struct TCopyDevice {
  const char* Name;
  const char* Preset;
  const char* Screen;
  double Rate;  // the file's pictures a second
};

// clang-format off
const TCopyDevice CopyDevices[] = {
    {"Dvd Copy",    "mpeg2_copy",    "720x480", 30000.0 / 1001},
    {"Dvd Copy Hq", "mpeg2_copy_hq", "720x480", 30000.0 / 1001},
    {"Xvid Copy",   "xvid_copy",     "320x240", 25},
    {"Divx4 Copy",  "divx4_copy",    "320x240", 25},
    {"Divx5 Copy",  "divx5_copy",    "320x240", 25},
};
// clang-format on

struct TTrim {
  int Start, End;
};
const TTrim Trims[] = {{0, 4}, {1, 5}, {3, 7}};

struct TSound {
  const char* Name;
  const char* Codec;  // ffprobe's name of the sound, copied as it is
  const char* Encode;
};
const TSound Sounds[] = {{"Mp3", "mp3", "-c:a mp3 -ar 44100"}, {"Ac3", "ac3", "-c:a ac3 -b:a 192k -ar 48000"}};

std::ostream& operator<<(std::ostream& Out, const TSound& S) { return Out << S.Name; }

// When File shows its first white picture, NAN when it never does.
double FlashTime(const std::string& File) { return qvtest::FlashTime(File, 200); }
using qvtest::BeepTime;

// The first packet's time and the latest end of a packet of File's first stream of Kind.
struct TSpan {
  double First = INFINITY, Last = -INFINITY;
  double Seconds() const { return Last > First ? Last - First : 0; }
};

TSpan StreamSpan(const std::string& File, const char* Kind)
{
  std::istringstream Lines(CommandOutput("ffprobe -v error -select_streams " + std::string(Kind) +
                                         ":0 -show_entries packet=pts_time,dts_time,duration_time -of csv=p=0 " +
                                         ShellQuoted(File) + " 2>/dev/null"));
  TSpan Span;
  double& First = Span.First;
  double& Last = Span.Last;
  for (std::string Line; std::getline(Lines, Line);) {
    std::vector<double> F;
    std::istringstream Fields(Line);
    for (std::string Field; std::getline(Fields, Field, ',');) F.push_back(Field == "N/A" ? NAN : std::atof(Field.c_str()));
    if (F.size() < 3) continue;
    const double T = std::isnan(F[0]) ? F[1] : F[0];
    if (std::isnan(T)) continue;
    First = std::min(First, T);
    Last = std::max(Last, T + (std::isnan(F[2]) ? 0 : F[2]));
  }
  return Span;
}

// When File shows its first picture.
double FirstPictureShown(const std::string& File)
{
  return std::atof(CommandOutput("ffprobe -v error -select_streams v:0 -read_intervals %+#8 -show_entries "
                                 "frame=best_effort_timestamp_time -of csv=p=0 " + ShellQuoted(File) + " 2>/dev/null")
                       .c_str());
}

class TCopyTrimRealTools : public TRealToolJobTest, public ::testing::WithParamInterface<TSound> {};

}  // namespace

TEST_P(TCopyTrimRealTools, EveryCopyPresetGivesTheTrimsPicturesAndSound)
{
  const TSound& Sound = GetParam();
  const std::string Source = Dir + "media/clip.avi";
  const std::string Errors = CommandOutput(
      "ffmpeg -nostdin -v error -y -f lavfi -i \"nullsrc=s=320x240:r=25:d=10,geq=lum='if(between(T,3.59,3.61),255,"
      "mod(X*3+Y*5+N*11,200))':cb=128:cr=128,format=yuv420p\" -f lavfi -i \"aevalsrc='if(between(t,3.6,3.8),"
      "0.5*sin(2*PI*1000*t),0)':s=48000:d=10\" -c:v mpeg4 -q:v 3 -ac 2 " +
      std::string(Sound.Encode) + " " + ShellQuoted(Source) + " 2>&1");
  ASSERT_TRUE(std::filesystem::exists(Source)) << Errors;
  const double SourceFlash = FlashTime(Source), SourceSync = BeepTime(Source) - SourceFlash;
  ASSERT_FALSE(std::isnan(SourceSync)) << "the source's mark";
  for (const TCopyDevice& C : CopyDevices) {
    TDevice D;
    D.Name = C.Name;
    D.Preset = C.Preset;
    D.Screen = C.Screen;
    D.FrameRate = "30";
    D.VideoRate = C.Rate < 26 ? "800" : "6000";
    AddDevice(D);
  }
  for (const TTrim& T : Trims) {
    DetectFile(Source);
    const int S = Form->StringGrid1->GetRowCount() - 1;
    Form->StringGrid1->SetCells(scTrimStart, S, std::to_string(T.Start));
    Form->StringGrid1->SetCells(scTrimEnd, S, std::to_string(T.End));
  }
  GoClick();
  ASSERT_EQ(JobRows(), 15);
  for (int R = 1; R <= JobRows(); ++R) {
    const std::string File = Job(jcOutFolder, R) + Job(jcFileName, R);
    SCOPED_TRACE(Job(jcDeviceTitle, R) + ", trim " + Job(scTrimStart, R) + "-" + Job(scTrimEnd, R) + ": " + File);
    EXPECT_EQ(Job(jcState, R).substr(0, 8), "Finished") << JobFailureReason(R);
    ASSERT_TRUE(std::filesystem::exists(File));
    double Rate = 25;
    for (const TCopyDevice& C : CopyDevices)
      if (Job(jcDeviceTitle, R) == C.Name) Rate = C.Rate;
    EXPECT_EQ(CommandOutput("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 " +
                            ShellQuoted(File) + " 2>/dev/null"),
              std::string(Sound.Codec) + "\n")
        << "the sound copied";
    const TSpan Pictures = StreamSpan(File, "v");
    EXPECT_NEAR(Pictures.Seconds(), 4, 0.15) << "the pictures last the trim";
    EXPECT_NEAR(StreamSpan(File, "a").Seconds(), 4, 0.15) << "the sound lasts the trim";
    EXPECT_GE(qvtest::CountPictures(File).Distinct, 80) << "the pictures move";
    const double Flash = FlashTime(File), Beep = BeepTime(File);
    EXPECT_NEAR(Flash - FirstPictureShown(File), SourceFlash - std::atoi(Job(scTrimStart, R).c_str()), 1 / Rate)
        << "the white picture at its place in the trim";
    EXPECT_NEAR(Beep - Flash, SourceSync, 1 / Rate) << "the beep with its picture (source: " << SourceSync << " s)";
  }
}

INSTANTIATE_TEST_SUITE_P(Sounds, TCopyTrimRealTools, ::testing::ValuesIn(Sounds),
                         [](const ::testing::TestParamInfo<TSound>& Info) { return std::string(Info.param.Name); });
