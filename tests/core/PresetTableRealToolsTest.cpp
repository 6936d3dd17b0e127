// Every built-in encoding preset through the conversion driver, the work folder's tool links
// and the installed tools, on a 5-second clip made by ffmpeg: the job finishes, and the file
// has the container and codecs the preset is written for, the device's frame size within its
// screen at the source's shape, a square of the clip shown square, as many distinct pictures as
// decoded ones (a frozen picture shows as few distinct ones), sound with the device's channels
// that never reaches full scale, pictures and sound starting together, the source's length,
// and the H.264 profile its devices play. A line per file tells what it holds.
// The 5.1 presets and the DVD presets with copied sound read a clip with 5.1 AC-3 sound; the
// DVD presets' files author into a DVD-Video folder with dvdauthor, their sound ending with the
// pictures and its packets read at even times, the pictures running evenly at the line's rate to
// the clip's end (from 10-second clips at 25 and 29.97 pictures a second too, and with an
// ordinary AVI's MP3 copied, also for a source identified through ffmpeg). Two phone presets
// also take a 16:9 clip, and the DVD presets put a 4:3, a 16:9 and a
// 2.35:1 clip into the DVD frame of a "to MPEG" device, shown at 4:3 or 16:9 (the square measured
// in the pixels of the shape the stream declares), and a 2.35:1 clip into a small screen's frame
// of square pixels; ffmpeg's lines put a 4:3 and a 16:9 clip on screens whose aligned frame has
// another shape, in square pixels. One test per row, so that ctest runs
// them side by side. Skipped with a message when a tool is missing, and in the sanitizer build:
// the translation and the executor these runs go through are covered there by
// tooladapter_tests, and the tools themselves are not ours to check twice.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "JobListTestSupport.h"
#include "core/RunControl.h"
#include "core/qv_convert.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Registry.h"
#include "platform/os/ToolLinks.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/DistinctPictures.h"
#include "tests/support/MediaChecks.h"

using namespace jobtest;

#if defined(__SANITIZE_ADDRESS__)
#define QV_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_SANITIZED_BUILD 1
#endif
#endif

namespace {

enum TSource { Stereo, Surround, WideStereo, ScopeStereo };

struct TPresetRow {
  const char* Id;
  const char* Screen;     // the device's frame size
  TSource Source;
  const char* Format;     // ffprobe's format name
  const char* Brand;      // the MP4 family's major brand ("" when not of that family)
  const char* Video;      // ffprobe's codec names ("" for none)
  const char* Audio;
  bool Dvd;               // authors with dvdauthor
  int Channels;           // the sound's channels: the device row's, the source's where copied
  const char* Profile;    // the H.264 profile its devices play ("" for other codecs)
  const char* Device = "Preset Device";
  const char* SourceAspect = "0";  // the display aspect identification stored ("0": none)
  const char* Name = "";          // the test's name where the preset's own is taken
  const char* Upscaling = "No";   // the device row's "allow upscaling"
  const char* SourceRate = "30000/1001";  // the clip's picture rate
  int Seconds = 5;                        // the clip's length
  const char* SourceKind = "VIDEO";       // the kind identification gave the source ("VIDEO*": through ffmpeg)
};

std::ostream& operator<<(std::ostream& Out, const TPresetRow& Row) { return Out << Row.Id; }

std::string PresetTool(const std::string& Id)
{
  for (int I = 0; I < CodecPresetCount; ++I)
    if (Id == CodecPresetDefinitions()[I].Id) return CodecPresetDefinitions()[I].Tool;
  return std::string();
}

constexpr const char* Mp4Family = "mov,mp4,m4a,3gp,3g2,mj2";

// clang-format off
const TPresetRow Rows[] = {
    {"3gp_aac_mp4",         "176x144", Stereo,   Mp4Family, "3gp4", "mpeg4",      "aac",    false, 2, ""},
    {"3gp1_aac",            "176x144", Stereo,   Mp4Family, "3gp4", "mpeg4",      "aac",    false, 2, ""},
    {"3gp1_amr-nb",         "176x144", Stereo,   Mp4Family, "3gp4", "h263",       "amr_nb", false, 1, ""},
    {"3gp1_amr-wb",         "176x144", Stereo,   Mp4Family, "3gp4", "mpeg4",      "amr_nb", false, 1, ""},
    {"3gp2_aac",            "176x144", Stereo,   Mp4Family, "3g2a", "mpeg4",      "aac",    false, 2, ""},
    {"amv_mp2",             "160x120", Stereo,   "avi",     "",     "mpeg4",      "mp2",    false, 2, ""},
    {"asf_wma_wme_sp",      "320x240", Stereo,   "asf",     "",     "wmv2",       "wmav2",  false, 1, ""},
    {"audio_mp3",           "320x240", Stereo,   "mp3",     "",     "",           "mp3",    false, 2, ""},
    {"divx_mp3",            "320x240", Stereo,   "avi",     "",     "mpeg4",      "mp3",    false, 2, ""},
    {"divx4_copy",          "320x240", Stereo,   "avi",     "",     "mpeg4",      "mp3",    false, 2, ""},
    {"divx4_mp3",           "320x240", Stereo,   "avi",     "",     "mpeg4",      "mp3",    false, 2, ""},
    {"divx5_copy",          "320x240", Stereo,   "avi",     "",     "mpeg4",      "mp3",    false, 2, ""},
    {"divx5_mp3",           "320x240", Stereo,   "avi",     "",     "mpeg4",      "mp3",    false, 2, ""},
    {"divx5_mp3_cam",       "320x240", Stereo,   "avi",     "",     "mpeg4",      "mp3",    false, 2, ""},
    {"divx5_mp3_palm",      "320x240", Stereo,   "avi",     "",     "mpeg4",      "mp3",    false, 2, ""},
    {"flv_mp3",             "320x240", Stereo,   "flv",     "",     "flv1",       "mp3",    false, 2, ""},
    {"h264_5.1",            "320x240", Surround, Mp4Family, "qt  ", "h264",       "aac",    false, 2, "Constrained Baseline"},
    {"h264_5.1_hq",         "320x240", Surround, Mp4Family, "qt  ", "h264",       "aac",    false, 2, "Constrained Baseline"},
    {"h264_5.1_mp4",        "320x240", Surround, Mp4Family, "qt  ", "h264",       "aac",    false, 2, "Constrained Baseline"},
    {"h264_5.1_mp4_hq",     "320x240", Surround, Mp4Family, "qt  ", "h264",       "aac",    false, 2, "Constrained Baseline"},
    {"h264_appletv",        "320x240", Stereo,   Mp4Family, "isom", "h264",       "aac",    false, 2, "Constrained Baseline"},
    {"h264_appletv_hq",     "320x240", Stereo,   Mp4Family, "isom", "h264",       "aac",    false, 2, "Constrained Baseline"},
    {"h264_ipod",           "320x240", Stereo,   Mp4Family, "isom", "h264",       "aac",    false, 2, "Constrained Baseline"},
    {"h264_ipod_hq",        "320x240", Stereo,   Mp4Family, "isom", "h264",       "aac",    false, 2, "Constrained Baseline"},
    {"h264_lv31",           "320x240", Stereo,   Mp4Family, "isom", "h264",       "aac",    false, 2, "Constrained Baseline"},
    {"h264_lv31_hq",        "320x240", Stereo,   Mp4Family, "isom", "h264",       "aac",    false, 2, "Constrained Baseline"},
    {"h264_ps3",            "320x240", Stereo,   Mp4Family, "MSNV", "h264",       "aac",    false, 2, "Main"},
    {"h264_ps3_hq",         "320x240", Stereo,   Mp4Family, "MSNV", "h264",       "aac",    false, 2, "Main"},
    {"h264_psp",            "320x240", Stereo,   Mp4Family, "MSNV", "h264",       "aac",    false, 2, "Main"},
    {"h264_psp_hq",         "320x240", Stereo,   Mp4Family, "MSNV", "h264",       "aac",    false, 2, "Main"},
    {"h264_psp2",           "320x240", Stereo,   Mp4Family, "MSNV", "h264",       "aac",    false, 2, "Main"},
    {"h264_xbox",           "320x240", Stereo,   Mp4Family, "isom", "h264",       "aac",    false, 2, "Constrained Baseline"},
    {"h264_xbox_hq",        "320x240", Stereo,   Mp4Family, "isom", "h264",       "aac",    false, 2, "Constrained Baseline"},
    {"mpeg1_rockbox",       "320x240", Stereo,   "mpeg",    "",     "mpeg1video", "mp3",    false, 2, ""},
    {"mpeg2_copy",          "720x480", Surround, "mpeg",    "",     "mpeg2video", "ac3",    true, 6, ""},
    {"mpeg2_copy_hq",       "720x480", Surround, "mpeg",    "",     "mpeg2video", "ac3",    true, 6, ""},
    {"mpeg2_mp2",           "720x480", Stereo,   "mpeg",    "",     "mpeg2video", "mp2",    true, 2, ""},
    {"mpeg2_mp2_hq",        "720x480", Stereo,   "mpeg",    "",     "mpeg2video", "mp2",    true, 2, ""},
    {"mpeg2_rockbox",       "320x240", Stereo,   "mpeg",    "",     "mpeg2video", "mp3",    false, 2, ""},
    {"mpeg4_ipod",          "320x240", Stereo,   Mp4Family, "isom", "mpeg4",      "aac",    false, 2, ""},
    {"mpeg4_psp",           "320x240", Stereo,   Mp4Family, "MSNV", "mpeg4",      "aac",    false, 2, ""},
    {"msmpeg4_mp3",         "320x240", Stereo,   "avi",     "",     "msmpeg4v3",  "mp3",    false, 2, ""},
    {"wmv_wma",             "320x240", Stereo,   "asf",     "",     "wmv2",       "wmav2",  false, 2, ""},
    {"wmv_wma_hq",          "320x240", Stereo,   "asf",     "",     "wmv2",       "wmav2",  false, 2, ""},
    {"wmv7_wma_wme",        "320x240", Stereo,   "asf",     "",     "wmv1",       "wmav2",  false, 2, ""},
    {"wmv8_wma_wme",        "320x240", Stereo,   "asf",     "",     "wmv2",       "wmav2",  false, 2, ""},
    {"wmv9_wma_wme",        "320x240", Stereo,   "asf",     "",     "wmv2",       "wmav2",  false, 1, ""},
    {"wmv9_wma_wme_mixmax", "320x240", Stereo,   "asf",     "",     "wmv2",       "wmav2",  false, 1, ""},
    {"wmv9_wma_wme_sp",     "320x240", Stereo,   "asf",     "",     "wmv2",       "wmav2",  false, 2, ""},
    {"xvid_copy",           "320x240", Stereo,   "avi",     "",     "mpeg4",      "mp3",    false, 2, ""},
    {"xvid_mp2",            "320x240", Stereo,   "avi",     "",     "mpeg4",      "mp2",    false, 2, ""},
    {"xvid_mp3",            "320x240", Stereo,   "avi",     "",     "mpeg4",      "mp3",    false, 2, ""},
    {"xvid_mp3_sansa",      "320x240", Stereo,   "avi",     "",     "mpeg4",      "mp3",    false, 2, ""},
};

// A 16:9 source on the phones' 176x144 screen: H.263 encodes that frame only and shows the
// picture between bars; MPEG-4 gets a frame of the picture's shape (100 lines).
const TPresetRow WideRows[] = {
    {"3gp1_amr-nb",         "176x144", WideStereo, Mp4Family, "3gp4", "h263",     "amr_nb", false, 1, ""},
    {"3gp_aac_mp4",         "176x144", WideStereo, Mp4Family, "3gp4", "mpeg4",    "aac",    false, 2, ""},
};

// ffmpeg's lines on screens whose aligned frame differs from the fitted picture: a 4:3 picture on
// a 176x144 and a 480x272 screen, a 16:9 one on a 320x240 screen. Small players show the pixels
// square whatever the file declares: the frame is the fitted picture in square pixels.
const TPresetRow SmallScreenRows[] = {
    {"h264_psp2", "176x144", Stereo,     Mp4Family, "MSNV", "h264",  "aac", false, 2, "Main", "Preset Device", "0", "Qcif4x3"},
    {"mpeg4_psp", "320x240", WideStereo, Mp4Family, "MSNV", "mpeg4", "aac", false, 2, "",     "Preset Device", "0", "Qvga16x9"},
    {"h264_psp2", "480x272", Stereo,     Mp4Family, "MSNV", "h264",  "aac", false, 2, "Main", "Preset Device", "0", "Psp4x3", "Yes"},
};

// A DVD frame is 720 pixels wide whatever the picture's shape, and is shown at 4:3 or 16:9: a
// 4:3 and a 16:9 picture fill it, a 2.35:1 picture comes between bars of a 16:9 frame. A
// source whose identification gave its display aspect carries it on the command line. On a
// screen of another size the frame is the fitted picture's, shown at its own shape.
const TPresetRow DvdFrameRows[] = {
    {"mpeg2_mp2",  "720x480", Stereo,      "mpeg", "", "mpeg2video", "mp2", true, 2, "", "to MPEG",      "0",      "Ntsc4x3"},
    {"mpeg2_mp2",  "720x480", WideStereo,  "mpeg", "", "mpeg2video", "mp2", true, 2, "", "to MPEG",      "0",      "Ntsc16x9"},
    {"mpeg2_mp2",  "720x480", ScopeStereo, "mpeg", "", "mpeg2video", "mp2", true, 2, "", "to MPEG",      "0",      "Ntsc235"},
    {"mpeg2_copy", "720x480", Surround,    "mpeg", "", "mpeg2video", "ac3", true, 6, "", "to MPEG Copy", "1.3333", "Ntsc4x3GivenAspect"},
    {"mpeg2_mp2",  "720x480", WideStereo,  "mpeg", "", "mpeg2video", "mp2", true, 2, "", "to MPEG",      "1.7778", "Ntsc16x9GivenAspect"},
    {"mpeg2_mp2",  "320x240", ScopeStereo, "mpeg", "", "mpeg2video", "mp2", true, 2, "", "Preset Device", "0",     "SmallScreenScope"},
};

// A PAL clip's pictures through the DVD presets (one in 25 left out for the film rate), a 15 a
// second clip's (repeated to the film rate), and 10-second clips: the pictures run evenly at the
// line's rate to the clip's end, the sound with them. The 10-second PAL clip's copied AC-3 is
// long enough for a packet cut within a frame's header (near 7.8 s): its frames still read at
// even times.
const TPresetRow DvdRateRows[] = {
    {"mpeg2_copy",    "720x480", Surround, "mpeg", "", "mpeg2video", "ac3", true, 6, "", "to MPEG Copy", "0", "Pal10s",     "No", "25",         10},
    {"mpeg2_copy_hq", "720x480", Surround, "mpeg", "", "mpeg2video", "ac3", true, 6, "", "to MPEG Copy", "0", "HqPal",      "No", "25",         5},
    {"mpeg2_copy",    "720x480", Surround, "mpeg", "", "mpeg2video", "ac3", true, 6, "", "to MPEG Copy", "0", "Slow15",     "No", "15",         5},
    {"mpeg2_mp2",     "720x480", Stereo,   "mpeg", "", "mpeg2video", "mp2", true, 2, "", "to MPEG",      "0", "Mp2Pal10s",  "No", "25",         10},
    // An ordinary AVI's MP3 copied into the DVD file: mencoder times a sound it copies through
    // libavformat by its bytes (a third of its length), which dropped pictures and, in the copy
    // to the final file, put the last picture seconds after the others. Also on the line of a
    // source identified through ffmpeg, which names the demuxer itself.
    {"mpeg2_copy",    "720x480", Stereo,   "mpeg", "", "mpeg2video", "mp3", true, 2, "", "to MPEG Copy", "0", "Mp3Pal10s",  "No", "25",         10},
    {"mpeg2_copy_hq", "720x480", Stereo,   "mpeg", "", "mpeg2video", "mp3", true, 2, "", "to MPEG Copy", "0", "HqMp3Pal10s", "No", "25",        10},
    {"mpeg2_copy",    "720x480", Stereo,   "mpeg", "", "mpeg2video", "mp3", true, 2, "", "to MPEG Copy", "0", "Mp3Ntsc10sThroughFfmpeg", "No", "30000/1001", 10, "VIDEO*"},
    {"mpeg2_mp2",     "720x480", Stereo,   "mpeg", "", "mpeg2video", "mp2", true, 2, "", "to MPEG",      "0", "Mp2Ntsc10s", "No", "30000/1001", 10},
};
// clang-format on

// ffprobe's answers: the format's name and brand, the first video and audio stream's codec and
// size ("video.codec_name" ...).
std::map<std::string, std::string> Probe(const std::string& File)
{
  return qvtest::ProbeFirstStreams(File, "codec_name,width,height", "format_name:format_tags=major_brand");
}

class TPresetTableRealTools : public TJobTest, public ::testing::WithParamInterface<TPresetRow> {
protected:
  void SetUp() override
  {
    TJobTest::SetUp();
#ifdef QV_SANITIZED_BUILD
    GTEST_SKIP() << "the preset table runs in the normal build only";
#endif
    for (const char* T : {"mencoder", "ffmpeg", "ffprobe", "sox"})
      if (qvtest::ProgramOnPath(T).empty()) GTEST_SKIP() << T << " is not installed: no real conversion";
    if (GetParam().Dvd && qvtest::ProgramOnPath("dvdauthor").empty()) GTEST_SKIP() << "dvdauthor is not installed";
    const char* Path = getenv("PATH");
    qv::os::ProvideToolLinks(WorkFolder, Path ? Path : "", QV_TOOL_ADAPTER);
    std::filesystem::create_directories(WorkFolder + "temp");
    SetRegistryFileName(WorkFolder + "registry.ini");
    std::filesystem::create_directories(Dir + "media");
    Clip = Dir + "media/My \"Clip\".avi";
    const TSource Shape = GetParam().Source;
    Width = Shape == WideStereo ? 384 : Shape == ScopeStereo ? 480 : 320;
    Height = Shape == WideStereo ? 216 : Shape == ScopeStereo ? 204 : 240;
    const std::string Sound = GetParam().Source == Surround
                                  ? "-f lavfi -i \"aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*550*t)|0.5*sin(2*PI*660*t)|"
                                    "0.5*sin(2*PI*440*t)|0.5*sin(2*PI*330*t)|0.5*sin(2*PI*110*t):s=48000:c=5.1\" "
                                    "-c:a ac3 -b:a 384k"
                                  : "-f lavfi -i sine=frequency=440:sample_rate=44100 -c:a mp3 -ac 2";
    // A dark square framed in white in the middle of the moving test pattern.
    const std::string Left = std::to_string((Width - 136) / 2), Top = std::to_string((Height - 136) / 2);
    qvtest::CommandOutput("ffmpeg -nostdin -v error -y -f lavfi -i \"testsrc=size=" + std::to_string(Width) + "x" +
                          std::to_string(Height) + ":rate=" + GetParam().SourceRate + ",drawbox=x=" + Left + ":y=" + Top +
                          ":w=136:h=136:color=white:t=fill,drawbox=x=" + Left + "+8:y=" + Top +
                          "+8:w=120:h=120:color=black:t=fill\" " + Sound +
            " -t " + std::to_string(GetParam().Seconds) + " -c:v mpeg4 -q:v 3 " + qvtest::ShellQuoted(Clip));
    ASSERT_TRUE(std::filesystem::exists(Clip));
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
    SetRegistryFileName("");
    TJobTest::TearDown();
  }
  std::string Clip;
  int Width = 320, Height = 240;  // the clip's picture
};

}  // namespace

TEST_P(TPresetTableRealTools, MakesTheFileThePresetIsWrittenFor)
{
  const TPresetRow& Row = GetParam();
  TDevice D;
  D.Name = Row.Device;
  D.Preset = Row.Id;
  D.Screen = Row.Screen;
  D.FrameRate = "30";
  D.Channels = Row.Channels == 1 ? "1" : "2";
  D.Upscaling = Row.Upscaling;
  AddDevice(D);
  const std::string W = std::to_string(Width), H = std::to_string(Height);
  const std::string Seconds = std::to_string(Row.Seconds), Length = Seconds + ".00";
  const char* RateSlash = std::strchr(Row.SourceRate, '/');
  const double SourceRate = std::atof(Row.SourceRate) / (RateSlash ? std::atof(RateSlash + 1) : 1);
  char RateText[16];
  std::snprintf(RateText, sizeof RateText, "%.3f", SourceRate);
  AddSource("My Clip", {{scLength, Length}, {scWidth, W}, {scHeight, H}, {scDisplayWidth, W},
                        {scDisplayHeight, H}, {scTrimEnd, Length}, {scConvertSeconds, Seconds}, {scSourcePath, Clip},
                        {scFrameRate, RateText}, {scAspect, Row.SourceAspect}, {scType, Row.SourceKind},
                        {scInputArgs, qv::os::QuoteCommandLinePath(Clip) + " "}});
  GoClick();
  ASSERT_GE(JobRows(), 1);
  const int R = JobRows();
  ASSERT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R) << Form->log->GetText();
  SCOPED_TRACE(Form->Edit1->GetText());
  const std::string File = Job(jcOutFolder, R) + Job(jcFileName, R);
  ASSERT_TRUE(std::filesystem::exists(File)) << File;

  std::map<std::string, std::string> Facts = Probe(File);
  EXPECT_EQ(Facts["format_name"], Row.Format);
  if (Row.Brand[0]) {
    EXPECT_EQ(Facts["TAG:major_brand"], Row.Brand);
  }
  EXPECT_EQ(Facts["audio.codec_name"], Row.Audio) << "sound";
  EXPECT_EQ(Facts["video.codec_name"], Row.Video);
  const qvtest::TMediaFacts Media = qvtest::ReadMediaFacts(File);
  std::printf("[ FILE     ] %s: %s %s %dx%d (%.3g:1) %s level %d, %s %d ch peak %.1f dBFS, starts %.3f/%.3f, %.2f s\n",
              Row.Id, Media.Format.c_str(), Media.VideoCodec.c_str(), Media.Width, Media.Height,
              Media.Height ? Media.Width * Media.SampleAspect / Media.Height : 0.0, Media.Profile.c_str(), Media.Level,
              Media.AudioCodec.c_str(), Media.Channels, Media.PeakDb, Media.VideoStart, Media.AudioStart, Media.Duration);
  if (Row.Video[0]) {
    std::string Size = Job(jcOutputSize, R);
    if (Size.find(" x ") != std::string::npos) Size.replace(Size.find(" x "), 3, "x");
    EXPECT_EQ(Facts["video.width"] + "x" + Facts["video.height"], Size);
    EXPECT_TRUE(qvtest::FitsScreen(Media, Row.Screen));
    // The frame is one the device plays: each side a multiple of 16 or the screen's. On a 176x144
    // screen the 4:3 picture is 176x132 in square pixels between black bars of the 176x144 frame;
    // H.263's frame at 176x144 has 12:11 pixels and shows 4:3 filled. The square shows the
    // picture's shape inside the bars.
    const int ScreenW = std::atoi(Row.Screen), ScreenH = std::atoi(std::strchr(Row.Screen, 'x') + 1);
    EXPECT_TRUE((Media.Width % 16 == 0 || Media.Width == ScreenW) && (Media.Height % 16 == 0 || Media.Height == ScreenH))
        << Media.Width << "x" << Media.Height << " on " << Row.Screen;
    if (Row.Dvd && std::string(Row.Screen).rfind("720x", 0) == 0) {
      const bool Narrow = Row.Source == Stereo || Row.Source == Surround;
      EXPECT_TRUE(qvtest::KeepsAspect(Media, Narrow ? 4.0 / 3 : 16.0 / 9)) << "a DVD frame is shown at its 4:3 or 16:9 flag";
    }
    EXPECT_TRUE(qvtest::ShowsSquareSquare(File, Media, 2.5));
    // ffmpeg's files are shown right by players that take every pixel as square.
    if (PresetTool(Row.Id) == "ffmpeg") {
      EXPECT_NEAR(Media.SampleAspect, 1.0, 0.01) << "pixel aspect declared";
      qvtest::TMediaFacts Square = Media;
      Square.SampleAspect = 1;
      EXPECT_TRUE(qvtest::ShowsSquareSquare(File, Square, 2.5)) << "taken in square pixels";
    }
    const qvtest::TPictureCount Pictures = qvtest::CountPictures(File);
    EXPECT_GE(Pictures.Decoded, 10 * Row.Seconds) << "pictures decoded from a " << Row.Seconds << "-second clip";
    if (SourceRate < 20) {
      // Repeated to the film rate: every one of the clip's pictures is still seen.
      EXPECT_GE(Pictures.Distinct, SourceRate * Row.Seconds - 2) << "of " << Pictures.Decoded << " decoded pictures";
    } else {
      // Every decoded picture differs from the others but where the clip itself shows one
      // picture twice (ffmpeg's AVI holds an empty chunk for a picture its encoder repeated).
      const qvtest::TPictureCount Source = qvtest::CountPictures(Clip);
      const int Slots = std::atoi(qvtest::CommandOutput("ffprobe -v error -select_streams v:0 -show_entries stream=nb_frames "
                                                        "-of csv=p=0 " + qvtest::ShellQuoted(Clip)).c_str());
      EXPECT_LE(Pictures.Decoded - Pictures.Distinct, std::max(0, Slots - Source.Distinct))
          << "pictures repeated: " << Pictures.Decoded << " decoded, " << Pictures.Distinct << " distinct, of "
          << Source.Distinct << " distinct in " << Slots;
    }
    if (Row.Profile[0]) {
      EXPECT_EQ(Media.Profile, Row.Profile);
      EXPECT_EQ(Media.BFrames, 0) << "no B-frames";
    }
  }
  EXPECT_EQ(Media.Channels, Row.Channels);
  EXPECT_TRUE(qvtest::StartTogether(Media));
  EXPECT_TRUE(qvtest::LastsAbout(Media, Row.Seconds));
  EXPECT_TRUE(qvtest::PeakBelowFullScale(Media)) << "the last second included";
  if (Row.Dvd) {
    EXPECT_TRUE(qvtest::SoundEndsWithPictures(File));
    EXPECT_TRUE(qvtest::SoundEvenlyTimed(File));
    // At the rate the line names: the preset's 29.97, or the film rate a slower source gets.
    const std::string Line = Form->Edit1->GetText();
    const std::size_t Ofps = Line.rfind("-ofps ");
    ASSERT_NE(Ofps, std::string::npos) << Line;
    const std::string Rate = Line.substr(Ofps + 6, Line.find(' ', Ofps + 6) - Ofps - 6);
    const std::size_t Slash = Rate.find('/');
    const double Pictures = Slash == std::string::npos ? std::atof(Rate.c_str())
                                                       : std::atof(Rate.c_str()) / std::atof(Rate.c_str() + Slash + 1);
    EXPECT_TRUE(qvtest::PicturesEvenlyTimed(File, Pictures, Row.Seconds)) << "at " << Rate;
  }
  if (Row.Dvd) {
    const std::string Disc = Dir + "disc";
    const std::string Out = qvtest::CommandOutput("export VIDEO_FORMAT=NTSC; dvdauthor -o " + qvtest::ShellQuoted(Disc) + " -t " + qvtest::ShellQuoted(File) +
                                    " 2>&1 && dvdauthor -o " + qvtest::ShellQuoted(Disc) + " -T 2>&1; echo rc=$?");
    EXPECT_NE(Out.find("rc=0"), std::string::npos) << Out;
    EXPECT_TRUE(std::filesystem::exists(Disc + "/VIDEO_TS/VTS_01_1.VOB")) << Out;
  }
}

namespace {

std::string RowName(const ::testing::TestParamInfo<TPresetRow>& Info)
{
  std::string Name = Info.param.Name[0] ? Info.param.Name : Info.param.Id;
  for (char& C : Name) {
    if (!isalnum(static_cast<unsigned char>(C))) C = '_';
  }
  return Name;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Presets, TPresetTableRealTools, ::testing::ValuesIn(Rows), RowName);
INSTANTIATE_TEST_SUITE_P(WideSources, TPresetTableRealTools, ::testing::ValuesIn(WideRows), RowName);
INSTANTIATE_TEST_SUITE_P(SmallScreens, TPresetTableRealTools, ::testing::ValuesIn(SmallScreenRows), RowName);
INSTANTIATE_TEST_SUITE_P(DvdFrames, TPresetTableRealTools, ::testing::ValuesIn(DvdFrameRows), RowName);
INSTANTIATE_TEST_SUITE_P(DvdRates, TPresetTableRealTools, ::testing::ValuesIn(DvdRateRows), RowName);

// The table covers the built-in presets one to one.
TEST(PresetTableRealToolsRows, OneRowPerBuiltInPreset)
{
  std::set<std::string> Ids;
  for (int I = 0; I < CodecPresetCount; ++I) Ids.insert(CodecPresetDefinitions()[I].Id);
  std::set<std::string> Table;
  for (const TPresetRow& Row : Rows) Table.insert(Row.Id);
  EXPECT_EQ(Table, Ids);
}
