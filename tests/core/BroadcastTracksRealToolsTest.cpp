// The main sound track of a broadcast with the real tools: a transport stream with two AC-3
// tracks, 5.1 at 440 Hz first in the program map and a stereo second language at 1000 Hz after
// it: MPEG-2 from ffmpeg, and H.264 from GStreamer's mpegtsmux (whose packet order puts the
// second track first for the player too). Identified and converted with a preset of each family (mencoder to an
// AVI, ffmpeg, a copied sound), every output must carry the first track's tone. Skipped with a
// message when a tool is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "RealToolJobTest.h"
#include "core/SourceRow.h"
#include "tests/support/GstMedia.h"
#include "tests/support/ShellCommands.h"

using namespace jobtest;

namespace {

using qvtest::CommandOutput;
using qvtest::ShellQuoted;

constexpr int SourceSeconds = 3;
constexpr int MainHz = 440, SecondHz = 1000;

// The power of the tone of Hz in File's first sound stream, decoded to mono at 8000 Hz
// (Goertzel's filter over the whole stream).
double TonePower(const std::string& File, int Hz)
{
  const std::string Pcm = CommandOutput("ffmpeg -nostdin -v error -i " + ShellQuoted(File) +
                                        " -map 0:a:0 -ac 1 -ar 8000 -f s16le - 2>/dev/null");
  const double Coefficient = 2 * std::cos(2 * M_PI * Hz / 8000.0);
  double S1 = 0, S2 = 0;
  for (std::size_t I = 0; I + 1 < Pcm.size(); I += 2) {
    const auto Sample = static_cast<std::int16_t>(static_cast<unsigned char>(Pcm[I]) | (static_cast<unsigned char>(Pcm[I + 1]) << 8));
    const double S0 = Sample + Coefficient * S1 - S2;
    S2 = S1;
    S1 = S0;
  }
  return S1 * S1 + S2 * S2 - Coefficient * S1 * S2;
}

class TBroadcastTracksRealTools : public TRealToolJobTest {
protected:
  // Identifies Ts, converts it with one device of each preset family, and checks every output
  // for the main track's tone.
  void ExpectMainTrackEverywhere(const std::string& Ts)
  {
    DetectFile(Ts);
    ASSERT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "Yes") << Form->log->GetText();
    for (const auto& [Name, Preset] : {std::pair{"Xvid Player", "xvid_mp3"}, {"Psp", "h264_psp2"}, {"Xvid Copy", "xvid_copy"}}) {
      TDevice D;
      D.Name = Name;
      D.Preset = Preset;
      D.Screen = "320x240";
      AddDevice(D);
    }
    GoClick();
    ASSERT_EQ(JobRows(), 3);
    for (int R = 1; R <= JobRows(); ++R) {
      SCOPED_TRACE(Job(jcDeviceTitle, R));
      EXPECT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R) << Form->log->GetText();
      const std::string Output = Job(jcOutFolder, R) + Job(jcFileName, R);
      const double Main = TonePower(Output, MainHz), Second = TonePower(Output, SecondHz);
      EXPECT_GT(Main, 0) << "no sound in " << Output;
      EXPECT_GT(Main, 20 * Second) << "the second language's tone, not the main track's (chosen: "
                                   << Form->StringGrid1->GetCells(scAudioChoice, 1) << ")";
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
