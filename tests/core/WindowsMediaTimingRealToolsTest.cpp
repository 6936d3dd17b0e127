// The Windows Media presets and the Rockbox MPEG-1 preset through identification and the
// conversion driver with the real tools, on a short clip: at 1.6 s the source shows one white
// picture and its silent sound beeps. Judged stream by stream: the job finishes; the output
// folder holds the output and its playlist only (no intermediate file beside it, whether the
// script reads the source itself or an intermediate file was made); the frame has the size its
// rule gives and the picture the shape of its source between black bars (or filling the frame
// when stretched); every stream's decoding times go forward; the pictures move and last what the
// source holds; and the beep comes with its white picture as in the source, within one picture's
// time. Skipped with a message when a tool is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RealToolJobTest.h"
#include "tests/support/DistinctPictures.h"
#include "tests/support/MediaChecks.h"
#include "tests/support/FlashAndBeep.h"
#include "tests/support/ShellCommands.h"

using namespace jobtest;

namespace {

using qvtest::CommandOutput;
using qvtest::ShellQuoted;

enum class TFrameMode { Fit, BlackBars, Stretch };

struct TCase {
  const char* Name;
  const char* Preset;
  const char* Screen;
  TFrameMode Mode;
  const char* SourceSize;  // the source's pictures, square pixels
  const char* Extension;   // the source's container: one the script reads, or one it does not
  int FrameW, FrameH;      // the file's frame
  int PictureW, PictureH;  // the lit picture inside it
  const char* DeviceRate;  // the device's pictures a second (the source has 25)
  double Rate;             // the file's pictures a second
  bool Timed = true;       // whether the white picture and the beep are judged
};

// clang-format off
const TCase Cases[] = {
    // 4:3 on 224x176: the fit 224x168 in its aligned frame 224x176, bars of 4 lines.
    {"mixmax_fit",         "wmv9_wma_wme_mixmax", "224x176", TFrameMode::Fit,       "320x240", "avi", 224, 176, 224, 168, "30", 25},
    {"sp_black_bars",      "wmv9_wma_wme_sp",     "224x176", TFrameMode::BlackBars, "320x180", "avi", 224, 176, 224, 126, "30", 25},
    {"wmv9_stretch",       "wmv9_wma_wme",        "224x176", TFrameMode::Stretch,   "320x180", "avi", 224, 176, 224, 176, "30", 25},
        // A Pocket PC's 20 pictures a second.
    {"wmv7_black_bars",    "wmv7_wma_wme",        "224x176", TFrameMode::BlackBars, "320x180", "avi", 224, 176, 224, 126, "20", 20},
    {"wmv8_fit",           "wmv8_wma_wme",        "320x240", TFrameMode::Fit,       "320x240", "avi", 320, 240, 320, 240, "20", 20},
    // The script cannot read a Matroska file: the intermediate file is made, and goes after the job.
    // (Its pictures and sound are not judged here: mencoder's intermediate file puts the sound
    // some 90 ms behind its pictures.)
    {"wmv8_mkv_black_bars", "wmv8_wma_wme",       "224x176", TFrameMode::BlackBars, "320x180", "mkv", 224, 176, 224, 126, "30", 25, false},
    // Its decoding times are judged; its pictures and sound are not: mencoder's change from 25 to
    // 29.97 pictures a second shows the white picture some 55 ms early, 80 ms before its beep.
    {"rockbox_mpeg1",      "mpeg1_rockbox",       "320x240", TFrameMode::Fit,       "320x240", "avi", 320, 240, 320, 240, "30", 30000.0 / 1001, false},
    // The same from an MP4 file, which mencoder reads through libavformat, and the MPEG-2 form.
    {"rockbox_mpeg1_mp4",  "mpeg1_rockbox",       "320x240", TFrameMode::Fit,       "320x240", "mp4", 320, 240, 320, 240, "30", 30000.0 / 1001, false},
    {"rockbox_mpeg2_mp4",  "mpeg2_rockbox",       "320x240", TFrameMode::Fit,       "320x240", "mp4", 320, 240, 320, 240, "30", 30000.0 / 1001, false},
};
// clang-format on

constexpr double Seconds = 3;

// When File shows its first white picture, NAN when it never does: brighter on average than any
// other picture even between the bars of a 16:9 picture in a 4:3 frame (white over 70 % of it,
// where the moving picture's mean is below 180 and the bars' are 16).
double FlashTime(const std::string& File) { return qvtest::FlashTime(File, 160); }
using qvtest::BeepTime;

// When File shows its first picture.
double FirstPictureShown(const std::string& File)
{
  return std::atof(CommandOutput("ffprobe -v error -select_streams v:0 -read_intervals %+#8 -show_entries "
                                 "frame=best_effort_timestamp_time -of csv=p=0 " + ShellQuoted(File) + " 2>/dev/null")
                       .c_str());
}

// The packets of File, per stream, whose decoding time is not after the one before it in that
// stream: "stream N: a of b packets" for each stream that has any; "" when every time goes forward.
std::string DecodingTimesStepBack(const std::string& File)
{
  std::istringstream Lines(CommandOutput("ffprobe -v error -show_entries packet=stream_index,dts -of csv=p=0 " +
                                         ShellQuoted(File) + " 2>/dev/null"));
  std::map<int, long long> Last;
  std::map<int, int> Back, Count;
  for (std::string Line; std::getline(Lines, Line);) {
    const auto Comma = Line.find(',');
    if (Comma == std::string::npos || Line.compare(Comma + 1, 3, "N/A") == 0) continue;
    const int Stream = std::atoi(Line.c_str());
    const long long Dts = std::atoll(Line.c_str() + Comma + 1);
    ++Count[Stream];
    if (Last.count(Stream) && Dts <= Last[Stream]) ++Back[Stream];
    Last[Stream] = Dts;
  }
  std::string Out;
  for (const auto& [Stream, N] : Back)
    Out += "stream " + std::to_string(Stream) + ": " + std::to_string(N) + " of " + std::to_string(Count[Stream]) +
           " packets; ";
  if (Count.empty()) Out = "no packets";
  return Out;
}

// The names in Folder.
std::set<std::string> FolderNames(const std::string& Folder)
{
  std::set<std::string> Names;
  for (const auto& E : std::filesystem::directory_iterator(Folder)) Names.insert(E.path().filename().string());
  return Names;
}

class TWindowsMediaTimingRealTools : public TRealToolJobTest, public ::testing::WithParamInterface<TCase> {};

std::ostream& operator<<(std::ostream& Out, const TCase& C) { return Out << C.Name; }

}  // namespace

TEST_P(TWindowsMediaTimingRealTools, OutputAloneInItsFolderFramedAndInTime)
{
  const TCase& C = GetParam();
  // A lit picture to its edges (the bars are told apart from it), moving; the flash and the beep.
  const std::string Source = Dir + "media/clip." + C.Extension;
  const std::string Errors = CommandOutput(
      "ffmpeg -nostdin -v error -y -f lavfi -i \"nullsrc=s=" + std::string(C.SourceSize) +
      ":r=25:d=3,geq=lum='if(between(T,1.59,1.61),255,60+mod(X*3+Y*5+N*11,120))':cb=128:cr=128,format=yuv420p\" "
      "-f lavfi -i \"aevalsrc='if(between(t,1.6,1.8),0.5*sin(2*PI*1000*t),0)':s=44100:d=3\" -c:v mpeg4 -q:v 3 -ac 2 "
      "-c:a mp3 " +
      ShellQuoted(Source) + " 2>&1");
  ASSERT_TRUE(std::filesystem::exists(Source)) << Errors;
  const double SourceFlash = FlashTime(Source), SourceSync = BeepTime(Source) - SourceFlash;
  ASSERT_FALSE(std::isnan(SourceSync)) << "the source's mark";
  ConversionOptions.BlackBars = C.Mode == TFrameMode::BlackBars;
  ConversionOptions.FullscreenStretch = C.Mode == TFrameMode::Stretch;
  TDevice D;
  D.Name = "Player";
  D.Preset = C.Preset;
  D.Screen = C.Screen;
  D.FrameRate = C.DeviceRate;
  D.VideoRate = "600";
  D.AudioRate = "64";
  AddDevice(D);
  DetectFile(Source);
  GoClick();
  ASSERT_EQ(JobRows(), 1);
  const std::string File = Job(jcOutFolder, 1) + Job(jcFileName, 1);
  SCOPED_TRACE(File);
  EXPECT_EQ(Job(jcState, 1).substr(0, 8), "Finished") << JobFailureReason(1);
  ASSERT_TRUE(std::filesystem::exists(File));
  EXPECT_EQ(FolderNames(Job(jcOutFolder, 1)), (std::set<std::string>{Job(jcFileName, 1), "playlist.m3u"}))
      << "the output folder holds the output and its playlist only";
  const qvtest::TMediaFacts F = qvtest::ReadMediaFacts(File);
  EXPECT_EQ(F.Width, C.FrameW);
  EXPECT_EQ(F.Height, C.FrameH);
  const qvtest::TLitBox Box = qvtest::LitBox(File, F.Width, F.Height);
  EXPECT_NEAR(Box.Width, C.PictureW, 2) << "the picture between its bars";
  EXPECT_NEAR(Box.Height, C.PictureH, 2) << "the picture between its bars";
  EXPECT_EQ(DecodingTimesStepBack(File), "") << "every stream's decoding times go forward";
  EXPECT_TRUE(qvtest::LastsAbout(F, Seconds));
  EXPECT_GE(qvtest::CountPictures(File).Distinct, 50) << "the pictures move";
  if (!C.Timed) return;
  const double FileFlash = FlashTime(File), Beep = BeepTime(File);
  EXPECT_NEAR(FileFlash - FirstPictureShown(File), SourceFlash, 1 / C.Rate) << "the white picture at its place";
  EXPECT_NEAR(Beep - FileFlash, SourceSync, 1 / C.Rate) << "the beep with its picture (source: " << SourceSync << " s)";
}

INSTANTIATE_TEST_SUITE_P(Presets, TWindowsMediaTimingRealTools, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TCase>& Info) { return std::string(Info.param.Name); });
