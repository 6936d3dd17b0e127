// Sources the way other programs write them, each through the real program headless to the
// device selected at start: a camcorder's M2TS (H.264 with B-frames and AC-3 from ffmpeg's
// M2TS mode), a TV recording (H.264 and AAC from GStreamer's mpegtsmux, whose clock starts at
// 3600 s) and a Windows Media file from GStreamer's asfmux (WMV2 and WMA2, the pictures stamped
// 1000 hours after the sound, which mplayer's own ASF reader does not find), an MP4 with
// B-frames, H.264 and Vorbis in Matroska from GStreamer's matroskamux, a camera's AVI of MJPEG
// and PCM, a 16:9 FLV without bars, a phone's 3GP, a 0.3-second clip, a letterboxed clip (whose bars may go) and
// an MPEG-1 elementary stream (pictures only).
// Each must convert
// as a viewer wants it: moving pictures, the source's length within half a second, both streams
// starting together (within 0.15 s) and the picture's shape within 5 %. Skipped, with the
// reason, when a tool or a GStreamer element is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/DistinctPictures.h"
#include "tests/support/GstMedia.h"
#include "tests/support/MediaChecks.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/TempDirTest.h"

namespace {

using qvtest::ShellQuoted;

struct TSourceCase {
  const char* Name;
  const char* File;
  // The ffmpeg arguments that make it (inputs and codecs), or "" for a GStreamer file.
  const char* Ffmpeg;
  std::string (*Gst)(const std::string&, int, std::string*);
  double Seconds = 4;
  double PictureShape = 0;  // the picture's shape inside bars that may go (0: none)
  bool Sound = true;        // false: a stream of pictures only
};

// Four seconds of a moving picture and a tone, for ffmpeg's lines.
#define QV_CLIP(Size, Rate) "-f lavfi -i testsrc2=size=" Size ":rate=" Rate " -f lavfi -i sine=frequency=440:sample_rate=48000 "

const TSourceCase SourceCases[] = {
    {"CamcorderM2tsH264Ac3", "00001.m2ts", QV_CLIP("320x240", "25") "-c:v libx264 -bf 2 -c:a ac3 -ac 2 -f mpegts -mpegts_m2ts_mode 1",
     nullptr},
    {"GStreamerTransportStreamH264Aac", "news.ts", "", qvtest::GstTransportStream},
    {"GStreamerAsfWmv2Wma2", "talk.wmv", "", qvtest::GstAsf},
    {"Mp4H264BFramesAac", "holiday.mp4", QV_CLIP("320x240", "30000/1001") "-c:v libx264 -bf 3 -c:a aac -movflags +faststart", nullptr},
    {"GStreamerMatroskaH264Vorbis", "film.mkv", "", qvtest::GstMatroska},
    {"AviMjpegPcm", "camera.avi", QV_CLIP("320x240", "15") "-c:v mjpeg -q:v 4 -pix_fmt yuvj420p -c:a pcm_s16le -ac 1", nullptr},
    // 16:9 without bars: the crop detection must leave its picture whole.
    {"FlvH264Mp3", "clip.flv", QV_CLIP("320x180", "25") "-c:v libx264 -bf 0 -c:a libmp3lame -ar 44100", nullptr},
    {"ThreeGpMpeg4Aac", "phone.3gp", QV_CLIP("176x144", "15") "-c:v mpeg4 -c:a aac -ar 16000 -ac 1", nullptr},
    {"ShortClip", "blink.mp4", QV_CLIP("320x240", "25") "-c:v libx264 -c:a aac", nullptr, 0.3},
    {"Letterboxed", "wide.avi",
     "-f lavfi -i testsrc2=size=320x180:rate=25,pad=320:240:0:30 -f lavfi -i sine=frequency=440:sample_rate=48000 "
     "-c:v mpeg4 -q:v 3 -c:a libmp3lame",
     nullptr, 4, 16.0 / 9},
    {"Mpeg1ElementaryStream", "title.m1v", "-f lavfi -i testsrc2=size=352x240:rate=30000/1001 -c:v mpeg1video -q:v 4 -f mpeg1video",
     nullptr, 4, 0, false},
};

class RealSourcesProgram : public TTempDirTest, public testing::WithParamInterface<TSourceCase> {
protected:
  void SetUp() override
  {
    TTempDirTest::SetUp();
    Home = Dir + "home/";
    Work = Home + ".local/share/Quelvo3/";
    std::filesystem::create_directories(Work);
    std::filesystem::create_directories(Home + ".mplayer");
    std::filesystem::create_directories(Dir + "media");
    WriteBytes(Home + ".mplayer/config", "ao=null\nlirc=no\n");
    WriteBytes(Work + "settings.txt", "FullAuto\r\nselfexit\r\n");
  }

  std::string Home, Work;
};

}  // namespace

TEST_P(RealSourcesProgram, ConvertsWithMovingPicturesTheRightLengthAndStreamsTogether)
{
  const TSourceCase& C = GetParam();
  if (const char* Tool = qvtest::FirstMissingProgram({"mplayer", "mencoder", "ffmpeg", "ffprobe"}))
    GTEST_SKIP() << Tool << " is not installed: no whole-program run";
  const std::string Source = Dir + "media/" + C.File;
  if (C.Gst) {
    std::string Missing;
    if (C.Gst(Source, static_cast<int>(C.Seconds), &Missing).empty()) GTEST_SKIP() << Missing << " is not installed: the file is not made";
  } else {
    std::string Log;
    qvtest::RunCommand("ffmpeg -v error -y " + std::string(C.Ffmpeg) + " -t " + std::to_string(C.Seconds) + " " +
                           ShellQuoted(Source) + " 2>&1",
                       Log);
    ASSERT_TRUE(std::filesystem::exists(Source)) << Log;
  }
  const qvtest::TMediaFacts In = qvtest::ReadMediaFacts(Source);
  std::string Output;
  const int Exit = qvtest::RunCommand("cd " + ShellQuoted(Dir) + " && timeout 240 env HOME=" + ShellQuoted(Home) +
                                          " XDG_DATA_HOME=" + ShellQuoted(Home + ".local/share") + " XDG_CONFIG_HOME=" +
                                          ShellQuoted(Home + ".config") + " QV_DISPLAY=headless " + QV_PROGRAM + " " +
                                          ShellQuoted(Source) + " 2>&1",
                                      Output);
  ASSERT_EQ(Exit, 0) << Output;
  const std::string Stem = std::filesystem::path(C.File).stem().string();
  std::vector<std::string> Made;
  for (const auto& E : std::filesystem::recursive_directory_iterator(Home))
    if (E.is_regular_file() && E.path().stem() == Stem && E.path().parent_path().string() + "/" != Work)
      Made.push_back(E.path().string());
  ASSERT_EQ(Made.size(), 1u) << Output;

  const qvtest::TMediaFacts F = qvtest::ReadMediaFacts(Made[0]);
  EXPECT_TRUE(qvtest::LastsAbout(F, C.Seconds, 0.5));
  ASSERT_TRUE(F.HasVideo && (F.HasAudio || !C.Sound)) << "video " << F.HasVideo << ", audio " << F.HasAudio;
  if (C.Sound) {
    EXPECT_LE(std::fabs(F.VideoStart - F.AudioStart), 0.15)
        << "the pictures start at " << F.VideoStart << " s, the sound at " << F.AudioStart << " s";
  }
  const double Shape = In.Width > 0 ? static_cast<double>(In.Width) * In.SampleAspect / In.Height : 4.0 / 3;
  if (C.PictureShape > 0 && !qvtest::KeepsAspect(F, Shape)) {
    EXPECT_TRUE(qvtest::KeepsAspect(F, C.PictureShape)) << "the bars cut, or the frame kept";
  } else {
    EXPECT_TRUE(qvtest::KeepsAspect(F, Shape));
  }
  if (C.Sound) {
    EXPECT_GT(F.PeakDb, -40.0) << "no sound heard";
  }
  // Moving pictures: at least ten a second (two of a short clip), nearly all of them different.
  const qvtest::TPictureCount Pictures = qvtest::CountPictures(Made[0]);
  EXPECT_GE(Pictures.Decoded, std::max(2.0, 10 * C.Seconds));
  EXPECT_GE(Pictures.Distinct * 10, Pictures.Decoded * 9) << Pictures.Distinct << " of " << Pictures.Decoded;
}

// A playable file under an extension that the built-in lists do not hold is refused, with the
// reason, and the program ends with the code of a refused input.
TEST_F(RealSourcesProgram, AnUnlistedExtensionIsRefusedWithAReason)
{
  if (const char* Tool = qvtest::FirstMissingProgram({"mplayer", "mencoder", "ffmpeg"}))
    GTEST_SKIP() << Tool << " is not installed: no whole-program run";
  const std::string Source = Dir + "media/holiday.qzv";
  std::string Output;
  qvtest::RunCommand("ffmpeg -v error -y " QV_CLIP("320x240", "25") "-t 2 -c:v libx264 -c:a aac -f mp4 " +
                         ShellQuoted(Source) + " 2>&1",
                     Output);
  ASSERT_TRUE(std::filesystem::exists(Source)) << Output;
  const int Exit = qvtest::RunCommand("cd " + ShellQuoted(Dir) + " && timeout 240 env HOME=" + ShellQuoted(Home) +
                                          " XDG_DATA_HOME=" + ShellQuoted(Home + ".local/share") + " XDG_CONFIG_HOME=" +
                                          ShellQuoted(Home + ".config") + " QV_DISPLAY=headless " + QV_PROGRAM + " " +
                                          ShellQuoted(Source) + " 2>&1",
                                      Output);
  EXPECT_EQ(Exit, 3) << Output;
  EXPECT_NE(Output.find("holiday.qzv\" is not a video file"), std::string::npos) << Output;
  for (const auto& E : std::filesystem::recursive_directory_iterator(Home))
    EXPECT_NE(E.path().stem(), "holiday") << "nothing is written: " << E.path();
}

INSTANTIATE_TEST_SUITE_P(Muxers, RealSourcesProgram, testing::ValuesIn(SourceCases),
                         [](const testing::TestParamInfo<TSourceCase>& I) { return std::string(I.param.Name); });
