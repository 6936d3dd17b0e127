// The one reader of identification's ffprobe lines: which stream belongs to which program, the
// keys of each line (a sub-section's keys count as the stream's), the container's keys.
#include <gtest/gtest.h>

#include "core/ProbeReport.h"

namespace {

TEST(ProbeReport, StreamsOfProgramsAndOfTheFile)
{
  // Debian 12's ffprobe on a transport stream of two programs: a program's streams follow its
  // "program|" line up to a blank line or the file's own list (a blank line may be missing).
  const TProbeReport R = ReadProbeReport(
      "program|stream|codec_type=video|id=0x100|duration=3.000000|side_data|rotation=-90\r\n"
      "stream|codec_type=audio|id=0x120|duration=3.004089\n"
      "program|stream|codec_type=audio|id=0x130\n"
      "stream|codec_type=video|id=0x100|duration=3.000000|disposition:attached_pic=0|side_data|rotation=-90 \n"
      "stream|codec_type=audio|id=0x120|duration=3.004089|disposition:attached_pic=0\n"
      "not a line of ffprobe's\n"
      "format|duration=3.010911|tag:title=a=b\n");
  const struct {
    int Program;
    const char* Id;
  } Streams[] = {{0, "0x100"}, {0, "0x120"}, {1, "0x130"}, {-1, "0x100"}, {-1, "0x120"}};
  ASSERT_EQ(R.Streams.size(), std::size(Streams));
  for (std::size_t I = 0; I < R.Streams.size(); ++I) {
    EXPECT_EQ(R.Streams[I].Program, Streams[I].Program) << I;
    EXPECT_EQ(R.Streams[I].Value("id"), Streams[I].Id) << I;
  }
  EXPECT_EQ(R.Streams[0].Value("rotation"), "-90");
  EXPECT_EQ(R.Streams[3].Value("rotation"), "-90");
  EXPECT_EQ(R.Streams[4].Value("width"), "");
  EXPECT_EQ(R.FormatValue("duration"), "3.010911");
  EXPECT_EQ(R.FormatValue("tag:title"), "a=b");
  // After a blank line the file's own streams follow, dispositions or not.
  const TProbeReport Blank = ReadProbeReport("program|stream|codec_type=audio|id=1\n\nstream|codec_type=audio|id=2\n");
  ASSERT_EQ(Blank.Streams.size(), 2u);
  EXPECT_EQ(Blank.Streams[1].Program, -1);
  EXPECT_TRUE(ReadProbeReport("").Streams.empty());
}

// Debian 12's ffprobe on a stream of two programs, a radio's sound first, then the TV's pictures
// (with side data, whose line ffprobe ends with a blank line of its own) and sound: the TV's
// sound is its program's, and the file's own list holds each stream once.
TEST(ProbeReport, AProgramGoesOnPastTheBlankLineOfAStreamWithSideData)
{
  const TProbeReport R = ReadProbeReport(
      "program|stream|codec_type=audio|id=0x100|start_time=1.429089|duration=2.011433\n"
      "\n"
      "program|stream|codec_type=video|width=320|height=240|id=0x101|duration=2.000000|side_data|\n"
      "\n"
      "stream|codec_type=audio|id=0x102|start_time=1.429089|duration=2.011433\n"
      "\n"
      "stream|codec_type=audio|id=0x100|duration=2.011433|disposition:attached_pic=0\n"
      "stream|codec_type=video|width=320|height=240|id=0x101|duration=2.000000|disposition:attached_pic=0|side_data|\n"
      "\n"
      "stream|codec_type=audio|id=0x102|duration=2.011433|disposition:attached_pic=0\n"
      "format|duration=2.011433\n");
  const struct {
    int Program;
    const char* Id;
  } Streams[] = {{0, "0x100"}, {1, "0x101"}, {1, "0x102"}, {-1, "0x100"}, {-1, "0x101"}, {-1, "0x102"}};
  ASSERT_EQ(R.Streams.size(), std::size(Streams));
  for (std::size_t I = 0; I < R.Streams.size(); ++I) {
    EXPECT_EQ(R.Streams[I].Program, Streams[I].Program) << I;
    EXPECT_EQ(R.Streams[I].Value("id"), Streams[I].Id) << I;
  }
  // A program that ends with such a stream ends at its own blank line.
  const TProbeReport Last = ReadProbeReport(
      "program|stream|codec_type=video|id=0x101|side_data|\n\n\nstream|codec_type=audio|id=0x102\n");
  ASSERT_EQ(Last.Streams.size(), 2u);
  EXPECT_EQ(Last.Streams[1].Program, -1);
}

}  // namespace
