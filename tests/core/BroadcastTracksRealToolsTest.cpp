// The main sound track of a broadcast with the real tools: a transport stream with two AC-3
// tracks, 5.1 at 440 Hz first in the program map and a stereo second language at 1000 Hz after
// it: MPEG-2 from ffmpeg, and H.264 from GStreamer's mpegtsmux (whose packet order puts the
// second track first for the player too). Identified and converted with a preset of each family (mencoder to an
// AVI, ffmpeg, a copied sound), every output must carry the first track's tone. And the TV
// program's sound of a stream with two programs, a radio program's sound at 660 Hz first and the
// TV program's pictures and sound at 440 Hz after it (ffmpeg's and GStreamer's; ffmpeg's also
// with a second language at 550 Hz in the TV program), and the first track of one program whose
// first stream is a sound (440 Hz, its second 660 Hz), through the start-up device's MP4 and an
// AVI. Skipped with a message when a tool is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "RealToolJobTest.h"
#include "core/SourceRow.h"
#include "tests/support/GstMedia.h"
#include "tests/support/MediaChecks.h"
#include "tests/support/ShellCommands.h"

using namespace jobtest;

namespace {

using qvtest::CommandOutput;
using qvtest::ShellQuoted;
using qvtest::TonePower;

constexpr int SourceSeconds = 3;
constexpr int MainHz = 440, SecondHz = 1000;

class TBroadcastTracksRealTools : public TRealToolJobTest {
protected:
  // Identifies Ts, converts it with one device of each preset family (Presets, of the main
  // track's test when none are given), and checks every output for the tone of Heard, not of Other.
  void ExpectMainTrackEverywhere(const std::string& Ts, int Heard = MainHz, int Other = SecondHz,
                                 std::vector<std::pair<const char*, const char*>> Presets = {})
  {
    if (Presets.empty()) Presets = {{"Xvid Player", "xvid_mp3"}, {"Psp", "h264_psp2"}, {"Xvid Copy", "xvid_copy"}};
    DetectFile(Ts);
    ASSERT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "Yes") << Form->log->GetText();
    for (const auto& [Name, Preset] : Presets) {
      TDevice D;
      D.Name = Name;
      D.Preset = Preset;
      D.Screen = "320x240";
      AddDevice(D);
    }
    GoClick();
    ASSERT_EQ(JobRows(), static_cast<int>(Presets.size()));
    for (int R = 1; R <= JobRows(); ++R) {
      SCOPED_TRACE(Job(jcDeviceTitle, R));
      EXPECT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R) << Form->log->GetText();
      const std::string Output = Job(jcOutFolder, R) + Job(jcFileName, R);
      const double Main = TonePower(Output, Heard), Second = TonePower(Output, Other);
      EXPECT_GT(Main, 0) << "no sound in " << Output;
      EXPECT_GT(Main, 20 * Second) << "the other track's tone, not the asked track's (chosen: "
                                   << Form->StringGrid1->GetCells(scAudioChoice, 1) << ", the line: "
                                   << Job(jcInputOptions, R) << ")";
    }
  }
};

}  // namespace

TEST_F(TBroadcastTracksRealTools, FfmpegTransportStreamKeepsTheMainTrack)
{
  const std::string Ts = Dir + "media/Broadcast.ts";
  const std::string Log = CommandOutput(
      "ffmpeg -v error -y -f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i sine=frequency=" + std::to_string(MainHz) +
      ":sample_rate=48000 -f lavfi -i sine=frequency=" + std::to_string(SecondHz) + ":sample_rate=48000 -t " +
      std::to_string(SourceSeconds) + " -map 0 -map 1 -map 2 -c:v mpeg2video -b:v 6000k -maxrate 6000k -bufsize 1835k "
      "-c:a ac3 -b:a 192k -ac:a:0 6 -ac:a:1 2 -metadata:s:a:0 language=eng -metadata:s:a:1 language=deu -f mpegts " +
      ShellQuoted(Ts) + " 2>&1");
  ASSERT_TRUE(std::filesystem::exists(Ts)) << Log;
  ExpectMainTrackEverywhere(Ts);
}

TEST_F(TBroadcastTracksRealTools, GStreamerTransportStreamKeepsTheMainTrack)
{
  std::string Missing;
  const std::string Ts = Dir + "media/Recording.ts";
  if (!qvtest::GstElementsInstalled({"x264enc", "h264parse", "mpegtsmux", "avenc_ac3", "ac3parse"}, &Missing))
    GTEST_SKIP() << Missing << " is not installed: the GStreamer stream is not made";
  const int Pictures = SourceSeconds * 25, Buffers = SourceSeconds * 48000 / 2048;
  auto Tone = [&](int Hz, const char* Caps) {
    return " audiotestsrc num-buffers=" + std::to_string(Buffers) + " samplesperbuffer=2048 freq=" + std::to_string(Hz) +
           " volume=0.125 ! audio/x-raw,rate=48000 ! audioconvert ! " + Caps + " ! avenc_ac3 ! ac3parse ! queue ! mux.";
  };
  std::string Out;
  qvtest::RunCommand("timeout 120 gst-launch-1.0 -q -e videotestsrc num-buffers=" + std::to_string(Pictures) +
                         " pattern=ball ! video/x-raw,width=720,height=576,framerate=25/1 ! videoconvert ! "
                         "x264enc bitrate=4000 speed-preset=ultrafast ! h264parse ! queue ! mpegtsmux name=mux ! filesink location=" +
                         ShellQuoted(Ts) + Tone(MainHz, "'audio/x-raw,channels=6,channel-mask=(bitmask)0x3f'") +
                         Tone(SecondHz, "audio/x-raw,channels=2") + " 2>&1",
                     Out);
  if (!std::filesystem::exists(Ts) || std::filesystem::file_size(Ts) == 0)
    GTEST_SKIP() << "GStreamer made no stream with two AC-3 tracks: " << Out;
  ExpectMainTrackEverywhere(Ts);
}

namespace {

constexpr int TvHz = 440, RadioHz = 660, TvSecondLanguageHz = 550;

enum TProgramsSource { FfmpegTwoPrograms, FfmpegSoundFirst, GstTwoPrograms, FfmpegTwoProgramsTwoLanguages };

class TProgramTracksRealTools : public TBroadcastTracksRealTools, public testing::WithParamInterface<TProgramsSource> {};

}  // namespace

// A stream with two programs, the radio's first, from ffmpeg and from GStreamer's mpegtsmux (the
// streams' PIDs 256 for the radio's sound, 257 and 258 for the TV's pictures and sound), and one
// program whose first stream is its first sound track (PID 256, its second 258): the program
// asks for the sound by its PID ("-aid 258", "-aid 256") and every output of the start-up
// device's MP4 and of an AVI carries that track's tone. The radio's first again, with a TV
// program of two languages (PID 258 "eng" at 440 Hz, 259 "deu" at 550 Hz), which the player
// meets the other way round: the TV program's first language is the track taken.
TEST_P(TProgramTracksRealTools, TheAskedTrackIsTheOneHeard)
{
  const std::string Ts = Dir + "media/Recording.ts";
  const auto Tone = [](int Hz) {
    return "-f lavfi -i sine=f=" + std::to_string(Hz) + ":d=" + std::to_string(SourceSeconds) + ":sample_rate=48000 ";
  };
  const std::string Ffmpeg = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=d=" + std::to_string(SourceSeconds) +
                             ":s=320x240:r=25 ",
                    Pids = "-streamid 0:256 -streamid 1:257 -streamid 2:258 " + ShellQuoted(Ts) + " 2>&1";
  std::string Make;
  if (GetParam() == FfmpegTwoPrograms) {
    Make = Ffmpeg + Tone(RadioHz) + Tone(TvHz) +
           "-map 1 -map 0 -map 2 -c:v mpeg2video -c:a mp2 -program title=radio:st=0 -program title=tv:st=1:st=2 " + Pids;
  } else if (GetParam() == FfmpegTwoProgramsTwoLanguages) {
    Make = Ffmpeg + Tone(RadioHz) + Tone(TvHz) + Tone(TvSecondLanguageHz) +
           "-map 1 -map 0 -map 2 -map 3 -c:v mpeg2video -c:a mp2 -metadata:s:a:1 language=eng -metadata:s:a:2 language=deu "
           "-program title=radio:st=0 -program title=tv:st=1:st=2:st=3 -mpegts_start_pid 0x100 " + ShellQuoted(Ts) + " 2>&1";
  } else if (GetParam() == FfmpegSoundFirst) {
    Make = Ffmpeg + Tone(TvHz) + Tone(RadioHz) + "-map 1 -map 0 -map 2 -c:v mpeg2video -c:a mp2 " + Pids;
  } else {
    std::string Missing;
    if (!qvtest::GstElementsInstalled({"x264enc", "h264parse", "mpegtsmux", "avenc_mp2", "mpegaudioparse"}, &Missing))
      GTEST_SKIP() << Missing << " is not installed: the GStreamer stream is not made";
    const auto GstTone = [](int Hz, const char* Pad) {
      return " audiotestsrc num-buffers=" + std::to_string(SourceSeconds * 48000 / 1024) + " samplesperbuffer=1024 freq=" +
             std::to_string(Hz) + " volume=0.25 ! audio/x-raw,rate=48000 ! audioconvert ! avenc_mp2 ! mpegaudioparse ! "
             "queue ! mux." + Pad;
    };
    Make = "timeout 120 gst-launch-1.0 -q -e mpegtsmux name=mux prog-map=\"program_map,sink_256=(int)1,sink_257=(int)2,"
           "sink_258=(int)2\" ! filesink location=" + ShellQuoted(Ts) + " videotestsrc num-buffers=" +
           std::to_string(SourceSeconds * 25) +
           " pattern=ball ! video/x-raw,width=320,height=240,framerate=25/1 ! x264enc speed-preset=ultrafast ! h264parse ! "
           "queue ! mux.sink_257" + GstTone(RadioHz, "sink_256") + GstTone(TvHz, "sink_258") + " 2>&1";
  }
  const std::string Said = CommandOutput(Make);
  ASSERT_TRUE(std::filesystem::exists(Ts)) << Said;
  const int Other = GetParam() == FfmpegTwoProgramsTwoLanguages ? TvSecondLanguageHz : RadioHz;
  ExpectMainTrackEverywhere(Ts, TvHz, Other, {{"iPod", "h264_ipod"}, {"Xvid Player", "xvid_mp3"}});
  // The program's identification names the track by its PID.
  const std::string Aid = GetParam() == FfmpegSoundFirst ? "-aid 256" : "-aid 258";
  for (int R = 1; R <= JobRows(); ++R) EXPECT_NE(Job(jcInputOptions, R).find(Aid), std::string::npos) << Job(jcInputOptions, R);
}

INSTANTIATE_TEST_SUITE_P(Sources, TProgramTracksRealTools,
                         testing::Values(FfmpegTwoPrograms, FfmpegSoundFirst, GstTwoPrograms, FfmpegTwoProgramsTwoLanguages),
                         [](const testing::TestParamInfo<TProgramsSource>& I) {
                           return std::string(I.param == FfmpegTwoPrograms   ? "FfmpegTwoProgramsRadioFirst"
                                              : I.param == FfmpegSoundFirst  ? "FfmpegOneProgramSoundFirst"
                                              : I.param == GstTwoPrograms    ? "GStreamerTwoProgramsRadioFirst"
                                                                             : "FfmpegRadioFirstTvTwoLanguages");
                         });
