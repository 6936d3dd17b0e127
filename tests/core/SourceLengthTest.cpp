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

// Each kind's own length from the same lines (Debian 12's ffprobe on files of 6 s of pictures and
// 12 s of sound, and the like): the stream's duration, a Matroska stream's tag, counted pictures
// of an elementary stream (a transport stream lists its streams twice: its program's, its own);
// a cover picture is no picture stream.
TEST(SourceLength, PicturesAndSoundEachTheirOwnLength)
{
  const struct {
    const char* Name;
    const char* Lines;
    double Pictures, Sound;
  } Cases[] = {
      {"Avi",
       "stream|codec_type=video|width=320|height=240|sample_aspect_ratio=1:1|avg_frame_rate=25/1|duration=6.040000|"
       "nb_read_packets=N/A|disposition:attached_pic=0\n"
       "stream|codec_type=audio|avg_frame_rate=0/0|duration=12.042449|nb_read_packets=N/A|disposition:attached_pic=0\n"
       "format|duration=12.042449\n",
       6.04, 12.042449},
      {"MatroskaTags",
       "stream|codec_type=video|avg_frame_rate=25/1|duration=N/A|nb_read_packets=N/A|disposition:attached_pic=0|"
       "tag:DURATION=00:00:10.025000000\n"
       "stream|codec_type=audio|avg_frame_rate=0/0|duration=N/A|nb_read_packets=N/A|disposition:attached_pic=0|"
       "tag:DURATION=00:00:06.025000000\n"
       "format|duration=10.025000\n",
       10.025, 6.025},
      {"TransportStream",
       "program|stream|codec_type=video|avg_frame_rate=25/1|duration=5.960000|nb_read_packets=N/A|side_data|\n"
       "stream|codec_type=audio|avg_frame_rate=0/0|duration=11.990211|nb_read_packets=N/A\n"
       "\n"
       "stream|codec_type=video|avg_frame_rate=25/1|duration=5.960000|nb_read_packets=N/A|disposition:attached_pic=0|side_data|\n"
       "stream|codec_type=audio|avg_frame_rate=0/0|duration=11.990211|nb_read_packets=N/A|disposition:attached_pic=0\n"
       "format|duration=11.990211\n",
       5.96, 11.990211},
      {"CoverPicture",
       "stream|codec_type=audio|avg_frame_rate=0/0|duration=200.000000|nb_read_packets=N/A|disposition:attached_pic=0\n"
       "stream|codec_type=video|avg_frame_rate=90000/1|duration=200.000000|nb_read_packets=N/A|disposition:attached_pic=1\n",
       -1, 200},
      {"TwoSoundTracksTheLonger",
       "stream|codec_type=video|avg_frame_rate=25/1|duration=8.000000\n"
       "stream|codec_type=audio|avg_frame_rate=0/0|duration=5.000000\n"
       "stream|codec_type=audio|avg_frame_rate=0/0|duration=7.500000\n",
       8, 7.5},
      {"ElementaryStreamCounted", "stream|codec_type=video|avg_frame_rate=25/1|duration=0.081684|nb_read_packets=150\n", 6,
       -1},
      {"SoundWithoutDuration", "stream|codec_type=video|avg_frame_rate=25/1|duration=2.000000\nstream|codec_type=audio|duration=N/A\n",
       2, -1},
      // Streams that start apart, measured from the file's first time as an output's are: an
      // Ogg whose sound starts 2 s in, an MP4 whose pictures start 1.5 s after the sound, a
      // transport stream whose clock starts at 1.4 s with its sound 2 s later.
      {"OggSoundFromTwoSeconds",
       "stream|codec_type=video|avg_frame_rate=25/1|duration=10.000000|start_time=0.000000|disposition:attached_pic=0\n"
       "stream|codec_type=audio|avg_frame_rate=0/0|duration=8.000000|start_time=2.000000|disposition:attached_pic=0\n"
       "format|duration=10.000000\n",
       10, 10},
      {"Mp4PicturesFromOneAndAHalfSeconds",
       "stream|codec_type=video|avg_frame_rate=25/1|duration=8.000000|start_time=1.500000|disposition:attached_pic=0\n"
       "stream|codec_type=audio|avg_frame_rate=0/0|duration=9.500000|start_time=-0.021333|disposition:attached_pic=0\n",
       9.521333, 9.5},
      {"TransportStreamClock",
       "program|stream|codec_type=video|avg_frame_rate=25/1|duration=10.000000|start_time=1.400000\n"
       "stream|codec_type=audio|avg_frame_rate=0/0|duration=8.000000|start_time=3.400000\n\n"
       "stream|codec_type=video|avg_frame_rate=25/1|duration=10.000000|start_time=1.400000|disposition:attached_pic=0\n"
       "stream|codec_type=audio|avg_frame_rate=0/0|duration=8.000000|start_time=3.400000|disposition:attached_pic=0\n",
       10, 10},
      // GStreamer's ASF stamps the pictures 1000 hours after the sound: no stream starts later
      // than the file lasts.
      {"StampedFarApart",
       "stream|codec_type=video|avg_frame_rate=25/1|duration=4.365000|start_time=3600000.000000\n"
       "stream|codec_type=audio|avg_frame_rate=0/0|duration=4.365000|start_time=0.000000\n",
       4.365, 4.365},
      // ffmpeg's Matroska tags tell where each stream ends, not how long it lasts: the sound
      // from 2 s ends at 6 s.
      {"MatroskaTagsAreWhereStreamsEnd",
       "stream|codec_type=video|duration=N/A|start_time=0.000000|tag:DURATION=00:00:06.000000000\n"
       "stream|codec_type=audio|duration=N/A|start_time=1.997000|tag:DURATION=00:00:06.000000000\n",
       6, 6},
      {"NoStartTime",
       "stream|codec_type=video|avg_frame_rate=25/1|duration=10.000000|start_time=N/A\n"
       "stream|codec_type=audio|avg_frame_rate=0/0|duration=8.000000|start_time=2.000000\n",
       10, 8},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TStreamLengths L = ProbedStreamLengths(C.Lines);
    EXPECT_NEAR(L.Pictures, C.Pictures, 1e-6);
    EXPECT_NEAR(L.Sound, C.Sound, 1e-6);
  }
  EXPECT_EQ(StreamSecondsCell(12.042449), "12.04");
  EXPECT_EQ(StreamSecondsCell(-1), "");
  EXPECT_DOUBLE_EQ(StreamSecondsOfCell("6.04"), 6.04);
  for (const char* Cell : {"", "0", "-3", "x", "6.04 -INJ"}) EXPECT_DOUBLE_EQ(StreamSecondsOfCell(Cell), -1) << Cell;
}

// A file that lists a picture or sound stream without telling its length is measured by its
// packets instead.
TEST(SourceLength, StreamsWhoseLengthIsNotTold)
{
  const struct {
    const char* Name;
    const char* Lines;
    bool Untold;
  } Cases[] = {
      {"GStreamerMatroska",
       "stream|codec_type=video|avg_frame_rate=25/1|duration=N/A|disposition:attached_pic=0\n"
       "stream|codec_type=audio|avg_frame_rate=0/0|duration=N/A|disposition:attached_pic=0\nformat|duration=12.000000\n",
       true},
      {"OneUntold", "stream|codec_type=video|duration=6.000000\nstream|codec_type=audio|duration=N/A\n", true},
      {"Tags", "stream|codec_type=video|duration=N/A|tag:DURATION=00:00:06.000000000\n", false},
      {"AllTold", "stream|codec_type=video|duration=6.000000\nstream|codec_type=audio|duration=12.000000\n", false},
      {"CoverWithoutLength",
       "stream|codec_type=audio|duration=200.000000\nstream|codec_type=video|duration=N/A|disposition:attached_pic=1\n",
       false},
      {"SubtitlesWithoutLength", "stream|codec_type=audio|duration=200.000000\nstream|codec_type=subtitle|duration=N/A\n",
       false},
  };
  for (const auto& C : Cases) EXPECT_EQ(ProbedStreamsUntold(C.Lines), C.Untold) << C.Name;
  EXPECT_NE(SourceProbeArguments(false).find("start_time"), String::npos);
}

TEST(SourceLength, OnlyTheMpegDemuxersGuess)
{
  for (const char* D : {"mpegps", "mpegts", "mpeges", "h264es"}) EXPECT_TRUE(DemuxerGuessesLength(D)) << D;
  for (const char* D : {"asf", "avi", "lavfpref", "mkv", ""}) EXPECT_FALSE(DemuxerGuessesLength(D)) << D;
  EXPECT_NE(SourceProbeArguments(true).find(" -count_packets"), String::npos);
  EXPECT_EQ(SourceProbeArguments(false).find(" -count_packets"), String::npos);
  // The one run tells the shape and the turn as well.
  for (const char* Entry : {"width", "height", "sample_aspect_ratio", "stream_side_data=rotation", "rotate"})
    EXPECT_NE(SourceProbeArguments(false).find(Entry), String::npos) << Entry;
}

}  // namespace
