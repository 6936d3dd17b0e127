// Sources the way other programs write them, each through the real program headless to the
// device selected at start: a camcorder's M2TS (H.264 with B-frames and AC-3 from ffmpeg's
// M2TS mode), a TV recording (H.264 and AAC from GStreamer's mpegtsmux, whose clock starts at
// 3600 s) and a Windows Media file from GStreamer's asfmux (WMV2 and WMA2, the pictures stamped
// 1000 hours after the sound, which mplayer's own ASF reader does not find, ten seconds long,
// long enough that only its packets show the clocks apart), an MP4 with
// B-frames, H.264 and Vorbis in Matroska from GStreamer's matroskamux, a camera's AVI of MJPEG
// and PCM, a 16:9 FLV without bars, a phone's 3GP, a 0.3-second clip, a letterboxed clip (whose bars may go) and
// an MPEG-1 elementary stream (pictures only).
// Each must convert
// as a viewer wants it: moving pictures, the source's length within half a second, both streams
// starting together (within 0.15 s) and the picture's shape within 5 %. Skipped, with the
// reason, when a tool or a GStreamer element is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/CodecPresets.h"
#include "core/GridFiles.h"

#include "tests/support/DistinctPictures.h"
#include "tests/support/GstMedia.h"
#include "tests/support/MediaChecks.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/TempDirTest.h"
#include "ProgramHome.h"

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
    // Ten seconds: from six on, libavformat's headers no longer show the pictures' late clock.
    {"GStreamerAsfWmv2Wma2", "talk.wmv", "", qvtest::GstAsf, 10},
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
    std::filesystem::create_directories(Dir + "media");
    qvtest::WritePlayerConfig(Home);
    WriteBytes(Work + "settings.txt", "FullAuto\r\nselfexit\r\n");
    // The program's runtime folder (its copies' channel) of this test alone: no copy running
    // for another test takes this test's file.
    Runtime = Dir + "run/";
    std::filesystem::create_directories(Runtime);
    std::filesystem::permissions(Runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  }

  std::string Home, Work, Runtime;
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
                                          ShellQuoted(Home + ".config") + " XDG_RUNTIME_DIR=" + ShellQuoted(Runtime) +
                                          " QV_DISPLAY=headless " + QV_PROGRAM + " " +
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
  // The picture inside the black bars of its frame.
  const double Shape = In.Width > 0 ? static_cast<double>(In.Width) * In.SampleAspect / In.Height : 4.0 / 3;
  const qvtest::TMediaFacts Picture = qvtest::PictureInBars(Made[0], F);
  if (C.PictureShape > 0 && !qvtest::KeepsAspect(Picture, Shape)) {
    EXPECT_TRUE(qvtest::KeepsAspect(Picture, C.PictureShape)) << "the bars cut, or the frame kept";
  } else {
    EXPECT_TRUE(qvtest::KeepsAspect(Picture, Shape));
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
                                          ShellQuoted(Home + ".config") + " XDG_RUNTIME_DIR=" + ShellQuoted(Runtime) +
                                          " QV_DISPLAY=headless " + QV_PROGRAM + " " +
                                          ShellQuoted(Source) + " 2>&1",
                                      Output);
  EXPECT_EQ(Exit, 3) << Output;
  EXPECT_NE(Output.find("holiday.qzv\" is not a video file"), std::string::npos) << Output;
  for (const auto& E : std::filesystem::recursive_directory_iterator(Home))
    EXPECT_NE(E.path().stem(), "holiday") << "nothing is written: " << E.path();
}

INSTANTIATE_TEST_SUITE_P(Muxers, RealSourcesProgram, testing::ValuesIn(SourceCases),
                         [](const testing::TestParamInfo<TSourceCase>& I) { return std::string(I.param.Name); });

// ---------------------------------------------------------------------------------------------
// Side by side: every built-in preset on an ordinary AVI, and sources of other programs' muxers
// through the device selected at start. Each case is a run of the real program in a home of its
// own (the work folder and its tool links as the program makes them, "ffmpeg2.exe" among them,
// a runtime folder of its own so that no run hands its file to another) on a copy of its
// source; the runs share the processors, and each file is judged as a viewer would: a file made,
// moving pictures (distinct ones), sound where the preset has it, the source's length within
// half a second, both streams starting together, and the shown shape within 2 %. Every case's
// verdict is printed ("[ CASE     ] ..."), the failing ones with their faults.

namespace {

// What a case's file must be.
struct TExpected {
  double Seconds = 10;
  double Shape = 4.0 / 3;  // the shown shape of the picture (width to height)
  bool Pictures = true;    // false: a sound-only preset
  // The tone the output's sound must carry, and the other track's that it must not (0: no check):
  // a source with two sound tracks of two tones, of which the program asks for one.
  int HeardHz = 0, OtherHz = 0;
};

// One whole-program run, and what came of it.
struct TProgramRun {
  std::string Name;
  std::string Folder;   // the run's own folder: home, runtime folder, source, output
  std::string Source;
  TExpected Expected;
  std::string PrepareFault;  // the source could not be made
  int Exit = -1;
  std::string Output;
  std::string File;
  std::vector<std::string> Faults;
  std::string Facts;
};

// Runs Work(0) ... Work(Count - 1) on as many threads as there are processors (at least two).
void SideBySide(std::size_t Count, const std::function<void(std::size_t)>& Work)
{
  const unsigned Threads = std::max(2u, std::thread::hardware_concurrency());
  std::atomic<std::size_t> Next{0};
  std::vector<std::thread> Pool;
  for (unsigned T = 0; T < std::min<std::size_t>(Threads, Count); ++T)
    Pool.emplace_back([&] {
      for (std::size_t I = Next++; I < Count; I = Next++) Work(I);
    });
  for (std::thread& T : Pool) T.join();
}

// The rotation a player applies to File's first video stream (0, 90, -90, 180).
int DisplayRotation(const std::string& File)
{
  const std::string Out = qvtest::CommandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                                "stream_side_data=rotation -of csv=p=0 " + ShellQuoted(File));
  return std::atoi(Out.c_str());
}

// The program, headless, on Run.Source with the settings in Run.Folder's home.
void RunProgram(TProgramRun& Run)
{
  const std::string Home = Run.Folder + "home/", Runtime = Run.Folder + "runtime/";
  std::filesystem::create_directories(Runtime);
  std::filesystem::permissions(Runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  Run.Exit = qvtest::RunCommand("cd " + ShellQuoted(Run.Folder) + " && timeout 240 env HOME=" + ShellQuoted(Home) +
                                    " XDG_DATA_HOME=" + ShellQuoted(Home + ".local/share") + " XDG_CONFIG_HOME=" +
                                    ShellQuoted(Home + ".config") + " XDG_CACHE_HOME=" + ShellQuoted(Home + ".cache") +
                                    " XDG_RUNTIME_DIR=" + ShellQuoted(Runtime) + " QV_DISPLAY=headless " + QV_PROGRAM +
                                    " " + ShellQuoted(Run.Source) + " 2>&1",
                                Run.Output);
}

// The run's file: the one file under its folder named after the source, in none of the
// program's own folders.
std::string MadeFile(const TProgramRun& Run, std::string& Fault)
{
  const std::string Stem = std::filesystem::path(Run.Source).stem().string();
  const std::string Work = Run.Folder + "home/.local/share/Quelvo3";
  std::vector<std::string> Made;
  for (const auto& E : std::filesystem::recursive_directory_iterator(Run.Folder)) {
    const std::string Path = E.path().string();
    if (!E.is_regular_file() || E.path().stem() != Stem || Path == Run.Source || Path.rfind(Work, 0) == 0) continue;
    Made.push_back(Path);
  }
  if (Made.size() != 1) Fault = std::to_string(Made.size()) + " files made";
  return Made.size() == 1 ? Made[0] : std::string();
}

// The faults of Run's file against Run.Expected ("" when none).
void Judge(TProgramRun& Run)
{
  if (!Run.PrepareFault.empty()) return;
  if (Run.Exit != 0) Run.Faults.push_back("the program ended with " + std::to_string(Run.Exit));
  std::string Fault;
  Run.File = MadeFile(Run, Fault);
  if (Run.File.empty()) {
    Run.Faults.push_back("no file: " + Fault);
    return;
  }
  const TExpected& E = Run.Expected;
  const qvtest::TMediaFacts F = qvtest::ReadMediaFacts(Run.File);
  auto Check = [&Run](const ::testing::AssertionResult& R) {
    if (!R) Run.Faults.push_back(R.message());
  };
  std::ostringstream Facts;
  Facts << F.Format << " " << F.VideoCodec << " " << F.Width << "x" << F.Height << " " << F.AudioCodec << ", "
        << F.Duration << " s";
  if (!F.HasAudio) Run.Faults.push_back("no sound");
  if (F.HasAudio && !(F.PeakDb > -40)) Run.Faults.push_back("the sound is silent (" + std::to_string(F.PeakDb) + " dBFS)");
  Check(qvtest::LastsAbout(F, E.Seconds, 0.5));
  Check(qvtest::StartTogether(F));
  if (E.Pictures) {
    if (!F.HasVideo) {
      Run.Faults.push_back("no pictures");
    } else {
      // The picture inside the black bars of its frame, as a player turns it.
      qvtest::TMediaFacts Shown = qvtest::PictureInBars(Run.File, F);
      if (std::abs(DisplayRotation(Run.File)) == 90) {
        std::swap(Shown.Width, Shown.Height);
        Shown.SampleAspect = 1 / Shown.SampleAspect;
      }
      Check(qvtest::KeepsAspect(Shown, E.Shape, 0.02));
      const qvtest::TPictureCount Pictures = qvtest::CountPictures(Run.File);
      Facts << ", " << Pictures.Distinct << " of " << Pictures.Decoded << " pictures distinct";
      if (Pictures.Decoded < 10 * E.Seconds)
        Run.Faults.push_back(std::to_string(Pictures.Decoded) + " pictures decoded in " + std::to_string(E.Seconds) + " s");
      if (Pictures.Distinct * 10 < Pictures.Decoded * 9)
        Run.Faults.push_back("still pictures: " + std::to_string(Pictures.Distinct) + " distinct of " +
                             std::to_string(Pictures.Decoded));
    }
  }
  if (E.HeardHz > 0 && F.HasAudio) {
    const double Heard = qvtest::TonePower(Run.File, E.HeardHz), Other = qvtest::TonePower(Run.File, E.OtherHz);
    Facts << ", " << E.HeardHz << " Hz at " << Heard << " against " << E.OtherHz << " Hz at " << Other;
    if (!(Heard > 10 * Other))
      Run.Faults.push_back("the sound is the other track's: " + std::to_string(E.OtherHz) + " Hz heard, not " +
                           std::to_string(E.HeardHz) + " Hz");
  }
  Run.Facts = Facts.str();
}

// Prints every case's verdict, and fails the test for each case with faults.
void Report(const std::vector<TProgramRun>& Runs)
{
  int Passed = 0;
  for (const TProgramRun& Run : Runs) {
    std::string Text;
    for (const std::string& F : Run.Faults) Text += (Text.empty() ? "" : "; ") + F;
    if (!Run.PrepareFault.empty()) {
      std::printf("[ CASE     ] %s: skipped, %s\n", Run.Name.c_str(), Run.PrepareFault.c_str());
      continue;
    }
    Passed += Run.Faults.empty();
    std::printf("[ CASE     ] %s: %s (%s)%s%s\n", Run.Name.c_str(), Run.Faults.empty() ? "right" : "WRONG", Run.Facts.c_str(),
                Text.empty() ? "" : ": ", Text.c_str());
    EXPECT_TRUE(Run.Faults.empty()) << Run.Name << ": " << Text << "\n" << Run.Output;
  }
  std::printf("[ CASES    ] %d of %zu right\n", Passed, Runs.size());
}

// The screen each preset's device gets: H.263 encodes the phones' 176x144 frame only, an AMV
// player has a 160x120 screen, the DVD presets make NTSC DVD frames; the others a 320x240 screen.
std::string PresetScreen(const std::string& Id)
{
  if (Id == "3gp1_amr-nb") return "176x144";
  if (Id == "amv_mp2") return "160x120";
  if (Id.rfind("mpeg2_copy", 0) == 0 || Id.rfind("mpeg2_mp2", 0) == 0) return "720x480";
  return "320x240";
}

}  // namespace

// Every built-in preset, one device each, on an ordinary 10-second AVI of MPEG-4 and MP3; in two
// halves (by the presets' order), each well inside a test's time on two processors. The
// settings leave out the crop detection and the file-in-use check (the clip has no bars and is
// written before the run), which would double the tools' starts.
class EveryPresetProgram : public TTempDirTest, public testing::WithParamInterface<int> {};

TEST_P(EveryPresetProgram, MakesARightFileOfAnOrdinaryAvi)
{
  if (const char* Tool = qvtest::FirstMissingProgram({"mplayer", "mencoder", "ffmpeg", "ffprobe", "sox"}))
    GTEST_SKIP() << Tool << " is not installed: no whole-program run";
  const std::string Clip = Dir + "media/holiday.avi";
  std::filesystem::create_directories(Dir + "media");
  std::string Log;
  qvtest::RunCommand("ffmpeg -v error -y " QV_CLIP("320x240", "25") "-t 10 -c:v mpeg4 -vtag XVID -q:v 4 -c:a libmp3lame "
                     "-b:a 128k -ac 2 " + ShellQuoted(Clip) + " 2>&1",
                     Log);
  ASSERT_TRUE(std::filesystem::exists(Clip)) << Log;
  std::vector<TProgramRun> Runs;
  const int Half = (CodecPresetCount + 1) / 2;
  for (int I = GetParam() * Half; I < std::min(CodecPresetCount, (GetParam() + 1) * Half); ++I) {
    const std::string Id = CodecPresetDefinitions()[I].Id;
    TProgramRun Run;
    Run.Name = Id;
    Run.Folder = Dir + "runs/" + Id + "/";
    Run.Source = Run.Folder + "media/holiday.avi";
    Run.Expected.Pictures = Id != "audio_mp3";
    const std::string Work = Run.Folder + "home/.local/share/Quelvo3/";
    std::filesystem::create_directories(Work + "profiles");
    std::filesystem::create_directories(Run.Folder + "media");
    std::filesystem::create_directories(Run.Folder + "out");
    qvtest::WritePlayerConfig(Run.Folder + "home/");
    std::filesystem::copy_file(Clip, Run.Source);
    // The saved profile "Test" with the preset's device: 30 pictures a second, stereo, into out/.
    WriteBytes(Work + "settings.txt", "Profile:Test\r\nCrop1\r\nifinuse\r\nFullAuto\r\nselfexit\r\n");
    std::vector<String> Cells(2 * 21);
    const std::string Screen = PresetScreen(Id);
    const char* Row[] = {"Preset Device", Screen.c_str(), Screen == "720x480" ? "5000" : "800", "128", Id.c_str(),
                         "Generic", "30", "0", "0", "2", "0", "1"};
    for (int C = 0; C < 12; ++C) Cells[21 + C] = Row[C];
    Cells[21 + 12] = Run.Folder + "out/";
    Cells[21 + 13] = "No";
    WriteBytes(Work + "profiles/Test.prf", GridTextBytes(21, 2, Cells));
    Runs.push_back(Run);
  }
  SideBySide(Runs.size(), [&Runs](std::size_t I) {
    RunProgram(Runs[I]);
    Judge(Runs[I]);
  });
  Report(Runs);
}

INSTANTIATE_TEST_SUITE_P(Halves, EveryPresetProgram, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& I) { return I.param == 0 ? std::string("First") : std::string("Second"); });

namespace {

// A source as another program writes it: made by ffmpeg's arguments, or by a GStreamer maker.
struct TForeignSource {
  const char* Name;
  const char* File;
  const char* Ffmpeg;
  std::string (*Gst)(const std::string&, int, std::string*);
  double Shape;  // the shape a player shows
  int Seconds = 4;
  const char* Remux = "";  // ffmpeg's arguments for a copy of what it made ("": none)
  int HeardHz = 0, OtherHz = 0;  // the tone of the track the program asks for, and the other's
};

// Four seconds of a moving picture and two tones, the first of First Hz, the second of Second.
#define QV_TWO_TONES(First, Second)                                                             \
  "-f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i sine=frequency=" First ":sample_rate=48000 " \
  "-f lavfi -i sine=frequency=" Second ":sample_rate=48000 "

const TForeignSource ForeignSources[] = {
    // A DVD title's 16:9 program stream (720x576, pixels of 64:45) from mpeg2enc and mplex.
    {"DvdProgramStream16x9", "title.mpg", "", qvtest::GstDvdProgramStream, 16.0 / 9},
    // A camcorder's DV in AVI: PAL 720x576 shown 4:3.
    {"DvAvi", "tape.avi", QV_CLIP("720x576", "25") "-c:v dvvideo -pix_fmt yuv420p -aspect 4:3 -c:a pcm_s16le -ac 2",
     nullptr, 4.0 / 3},
    // A phone's portrait clip: stored 1280x720 with a quarter turn in the track's matrix (which
    // ffmpeg writes on a stream copy only).
    {"PortraitPhoneMp4", "portrait.mp4", QV_CLIP("1280x720", "30") "-c:v libx264 -preset ultrafast -c:a aac -f mp4",
     nullptr, 9.0 / 16, 4, "-c copy -metadata:s:v:0 rotate=90 -f mp4"},
    // A broadcast recording: MPEG-2 720x576 flagged 16:9 and MP2 in a transport stream.
    {"TransportStreamMpeg2Mp2", "broadcast.ts",
     QV_CLIP("720x576", "25") "-c:v mpeg2video -b:v 3000k -aspect 16:9 -c:a mp2 -b:a 192k -f mpegts", nullptr, 16.0 / 9},
    // H.264 and AAC in a transport stream from GStreamer's mpegtsmux.
    {"TransportStreamH264Aac", "news.ts", "", qvtest::GstTransportStream, 4.0 / 3},
    // A Cinepak AVI of 15 pictures a second with 8-bit sound, as old CD-ROMs carry.
    {"CinepakAvi", "intro.avi", QV_CLIP("320x240", "15") "-c:v cinepak -c:a pcm_u8 -ar 22050 -ac 1", nullptr, 4.0 / 3},
    // A recording of two programs, a radio's first (its sound of 660 Hz at PID 0x100), then the
    // TV's (pictures and a sound of 440 Hz at 0x101 and 0x102): the TV's sound is heard.
    {"TwoProgramsRadioFirst", "two programs.ts",
     QV_TWO_TONES("660", "440") "-map 1 -map 0 -map 2 -c:v mpeg2video -b:v 3000k -aspect 4:3 -c:a mp2 -program title=radio:st=0 "
     "-program title=tv:st=1:st=2 -streamid 0:256 -streamid 1:257 -streamid 2:258 -f mpegts",
     nullptr, 4.0 / 3, 4, "", 440, 660},
    // The radio's first again (660 Hz at 0x100), then a TV program of two languages: pictures at
    // 0x101, "eng" at 440 Hz (0x102) and "deu" at 550 Hz (0x103), which the player meets the
    // other way round: the TV program's first language is heard.
    {"RadioFirstTvTwoLanguages", "radio first.ts",
     QV_TWO_TONES("660", "440") "-f lavfi -i sine=frequency=550:sample_rate=48000 -map 1 -map 0 -map 2 -map 3 "
     "-c:v mpeg2video -b:v 3000k -aspect 4:3 -c:a mp2 -metadata:s:a:1 language=eng -metadata:s:a:2 language=deu "
     "-program title=radio:st=0 -program title=tv:st=1:st=2:st=3 -mpegts_start_pid 0x100 -f mpegts",
     nullptr, 4.0 / 3, 4, "", 440, 550},
    // One program whose first stream is its first sound track (440 Hz at 0x100), then the
    // pictures and a second track (660 Hz): the first track is heard.
    {"OneProgramSoundFirst", "sound first.ts",
     QV_TWO_TONES("440", "660") "-map 1 -map 0 -map 2 -c:v mpeg2video -b:v 3000k -aspect 4:3 -c:a mp2 "
     "-streamid 0:256 -streamid 1:257 -streamid 2:258 -f mpegts",
     nullptr, 4.0 / 3, 4, "", 440, 660},
};

}  // namespace

// Sources of other programs' muxers, each through the device selected at start.
TEST_F(RealSourcesProgram, ForeignSourcesMakeRightFilesForTheStartUpDevice)
{
  if (const char* Tool = qvtest::FirstMissingProgram({"mplayer", "mencoder", "ffmpeg", "ffprobe"}))
    GTEST_SKIP() << Tool << " is not installed: no whole-program run";
  std::vector<TProgramRun> Runs;
  for (const TForeignSource& S : ForeignSources) {
    TProgramRun Run;
    Run.Name = S.Name;
    Run.Folder = Dir + "runs/" + S.Name + "/";
    Run.Source = Run.Folder + "media/" + S.File;
    Run.Expected.Seconds = S.Seconds;
    Run.Expected.Shape = S.Shape;
    Run.Expected.HeardHz = S.HeardHz;
    Run.Expected.OtherHz = S.OtherHz;
    const std::string Work = Run.Folder + "home/.local/share/Quelvo3/";
    std::filesystem::create_directories(Work);
    std::filesystem::create_directories(Run.Folder + "media");
    qvtest::WritePlayerConfig(Run.Folder + "home/");
    WriteBytes(Work + "settings.txt", "FullAuto\r\nselfexit\r\n");
    Runs.push_back(Run);
  }
  // GStreamer's plugin registry is brought up to date once, before makers run side by side.
  qvtest::GstElementsInstalled({}, nullptr);
  SideBySide(Runs.size(), [&Runs](std::size_t I) {
    TProgramRun& Run = Runs[I];
    const TForeignSource& S = ForeignSources[I];
    if (S.Gst) {
      std::string Missing;
      if (S.Gst(Run.Source, S.Seconds, &Missing).empty()) Run.PrepareFault = Missing + " is not installed: the file is not made";
    } else {
      std::string Log;
      const std::string Made = S.Remux[0] ? Run.Folder + "made" : Run.Source;
      qvtest::RunCommand("ffmpeg -v error -y " + std::string(S.Ffmpeg) + " -t " + std::to_string(S.Seconds) + " " +
                             ShellQuoted(Made) + " 2>&1",
                         Log);
      if (S.Remux[0])
        qvtest::RunCommand("ffmpeg -v error -y -i " + ShellQuoted(Made) + " " + S.Remux + " " + ShellQuoted(Run.Source) + " 2>&1",
                           Log);
      if (!std::filesystem::exists(Run.Source)) Run.PrepareFault = "ffmpeg made no source: " + Log;
    }
    if (!Run.PrepareFault.empty()) return;
    RunProgram(Run);
    Judge(Run);
  });
  Report(Runs);
}
