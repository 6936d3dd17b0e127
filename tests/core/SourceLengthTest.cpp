// The true length of a source from ffprobe's lines, where the player only guesses it: the
// longest stream, counted pictures for an elementary stream, never a container span made of
// streams that start far apart.
#include <gtest/gtest.h>

#include "core/SourceLength.h"

namespace {

TEST(SourceLength, TheLongestStreamOrTheCountedPictures)
{
  const struct {
    const char* Name;
    const char* Lines;
    double Seconds;
  } Cases[] = {
      {"ProgramStream",
       "stream|codec_type=data|avg_frame_rate=0/0|duration=12.000000|nb_read_packets=N/A\n"
       "stream|codec_type=video|avg_frame_rate=30000/1001|duration=11.978633|nb_read_packets=N/A\n"
       "stream|codec_type=audio|avg_frame_rate=0/0|duration=12.000000|nb_read_packets=N/A\n"
       "format|duration=12.000000\n",
       12.0},
      // GStreamer's ASF: the pictures stamped 1000 hours on, the container spans them all.
      {"StreamsStartingFarApart",
       "stream|codec_type=video|avg_frame_rate=25/1|duration=4.365000|nb_read_packets=N/A\n"
       "stream|codec_type=audio|avg_frame_rate=0/0|duration=4.365000|nb_read_packets=N/A\n"
       "format|duration=3600004.365000\n",
       4.365},
      // An MPEG-1 elementary stream: the duration is a guess from the bit rate.
      {"ElementaryStreamCounted",
       "stream|codec_type=video|avg_frame_rate=25/1|duration=0.081684|nb_read_packets=150\n"
       "format|duration=0.081684\n",
       6.0},
      {"OnlyTheContainerTells", "stream|codec_type=video|avg_frame_rate=25/1|duration=N/A|nb_read_packets=N/A\nformat|duration=7.5\n", 7.5},
      {"NothingTells", "stream|codec_type=video|avg_frame_rate=0/0|duration=N/A|nb_read_packets=N/A\nformat|duration=N/A\n", -1},
      {"NoLines", "", -1},
  };
  for (const auto& C : Cases) EXPECT_NEAR(ProbedSourceLength(C.Lines), C.Seconds, 1e-6) << C.Name;
}

TEST(SourceLength, OnlyTheMpegDemuxersGuess)
{
  for (const char* D : {"mpegps", "mpegts", "mpeges", "h264es"}) EXPECT_TRUE(DemuxerGuessesLength(D)) << D;
  for (const char* D : {"asf", "avi", "lavfpref", "mkv", ""}) EXPECT_FALSE(DemuxerGuessesLength(D)) << D;
  EXPECT_NE(LengthProbeArguments(true).find(" -count_packets"), String::npos);
  EXPECT_EQ(LengthProbeArguments(false).find(" -count_packets"), String::npos);
}

}  // namespace
