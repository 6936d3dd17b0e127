// A transport stream's sound tracks in the order of its program map: the ids ffprobe lists for
// the program that holds the pictures (the first program when none does), the other programs'
// after them, and the player's track lines put in that order.
#include <gtest/gtest.h>

#include "core/ProgramMapOrder.h"

namespace {

TEST(ProgramMapOrder, ThePictureProgramsIdsInItsOrder)
{
  // Each case is ffprobe output in flat key=value or compact pipe form, with the ids expected
  // back. Video streams are dropped, while flat lines without codec_type are kept.
  const struct {
    const char* Name;
    const char* Output;
    // Ids are numbers parsed from hex: 0x101 is 257, 0x80 is 128 and 0x1ff is 511. N/A, an empty
    // value, a bare 0x and an index key add nothing, and a repeated id is kept once.
    std::vector<long> Ids;
  } Cases[] = {
      {"a program's list before the file's",
       "programs.program.0.streams.stream.0.id=\"0x101\"\nprograms.program.0.streams.stream.1.id=\"0x102\"\n"
       "streams.stream.0.id=\"0x102\"\nstreams.stream.1.id=\"0x101\"\n",
       {257, 258}},
      {"the second program's after the first's",
       "programs.program.0.streams.stream.0.id=\"0x44\"\nprograms.program.1.streams.stream.0.id=\"0x45\"\n"
       "streams.stream.0.id=\"0x45\"\nstreams.stream.1.id=\"0x44\"\n",
       {0x44, 0x45}},
      {"no program: the file's list", "streams.stream.0.id=\"0x80\"\r\nstreams.stream.1.id=\"0x81\"\r\n", {128, 129}},
      {"ids without a value or not numbers",
       "streams.stream.0.id=\"N/A\"\nstreams.stream.1.id=\"\"\nstreams.stream.2.id=\"0x\"\nstreams.stream.3.index=4\n"
       "streams.stream.4.id=\"0x1ff\"\n",
       {511}},
      {"each id once", "streams.stream.0.id=\"0x101\"\nstreams.stream.1.id=\"0x101\"\n", {257}},
      {"nothing", "", {}},
      // Identification's compact lines (Debian 12's ffprobe on a transport stream whose second
      // sound track by packet id comes first in its program map); the blank line after the
      // program's streams may have been left out.
      {"compact: the program's sound streams",
       "program|stream|codec_type=video|width=160|height=120|id=0x100|duration=3.000000|side_data|\n"
       "stream|codec_type=audio|id=0x120|duration=3.004089\n"
       "stream|codec_type=audio|id=0x110|duration=3.004089\n"
       "stream|codec_type=video|width=160|height=120|id=0x100|duration=3.000000|disposition:attached_pic=0|side_data|\n"
       "stream|codec_type=audio|id=0x110|duration=3.004089|disposition:attached_pic=0\n"
       "stream|codec_type=audio|id=0x120|duration=3.004089|disposition:attached_pic=0\n"
       "format|duration=3.010911\n",
       {0x120, 0x110}},
      {"compact: the second program's after the first's",
       "program|stream|codec_type=audio|id=0x44\n\nprogram|stream|codec_type=audio|id=0x45\n\n"
       "stream|codec_type=audio|id=0x45|disposition:attached_pic=0\nstream|codec_type=audio|id=0x44|disposition:attached_pic=0\n",
       {0x44, 0x45}},
      // Debian 12's ffprobe on a recording of two programs made by ffmpeg: a radio's first (its
      // sound at 0x100), then the TV's pictures (0x101) and two languages (0x102, 0x103); the
      // radio's sound follows the TV's.
      {"flat: the program with the pictures, not the radio before it",
       "programs.program.0.streams.stream.0.codec_type=\"audio\"\n"
       "programs.program.0.streams.stream.0.id=\"0x100\"\n"
       "programs.program.1.streams.stream.0.codec_type=\"video\"\n"
       "programs.program.1.streams.stream.0.id=\"0x101\"\n"
       "programs.program.1.streams.stream.1.codec_type=\"audio\"\n"
       "programs.program.1.streams.stream.1.id=\"0x102\"\n"
       "programs.program.1.streams.stream.2.codec_type=\"audio\"\n"
       "programs.program.1.streams.stream.2.id=\"0x103\"\n"
       "streams.stream.0.codec_type=\"audio\"\n"
       "streams.stream.0.id=\"0x100\"\n"
       "streams.stream.1.codec_type=\"video\"\n"
       "streams.stream.1.id=\"0x101\"\n"
       "streams.stream.2.codec_type=\"audio\"\n"
       "streams.stream.2.id=\"0x102\"\n"
       "streams.stream.3.codec_type=\"audio\"\n"
       "streams.stream.3.id=\"0x103\"\n",
       {0x102, 0x103, 0x100}},
      {"compact: the program with the pictures, not the radio before it",
       "program|stream|codec_type=audio|id=0x100|avg_frame_rate=0/0|start_time=1.429978|duration=1.992000|nb_read_packets=N/A\n"
       "\n"
       "program|stream|codec_type=video|width=160|height=120|sample_aspect_ratio=1:1|id=0x101|avg_frame_rate=25/1|"
       "start_time=1.440000|duration=2.000000|nb_read_packets=N/A|side_data|\n"
       "stream|codec_type=audio|id=0x102|avg_frame_rate=0/0|start_time=1.429978|duration=1.992000|nb_read_packets=N/A\n"
       "stream|codec_type=audio|id=0x103|avg_frame_rate=0/0|start_time=1.429978|duration=1.992000|nb_read_packets=N/A\n"
       "\n"
       "stream|codec_type=audio|id=0x100|avg_frame_rate=0/0|start_time=1.429978|duration=1.992000|nb_read_packets=N/A|"
       "disposition:attached_pic=0\n"
       "stream|codec_type=video|width=160|height=120|sample_aspect_ratio=1:1|id=0x101|avg_frame_rate=25/1|"
       "start_time=1.440000|duration=2.000000|nb_read_packets=N/A|disposition:attached_pic=0|side_data|\n"
       "stream|codec_type=audio|id=0x102|avg_frame_rate=0/0|start_time=1.429978|duration=1.992000|nb_read_packets=N/A|"
       "disposition:attached_pic=0\n"
       "stream|codec_type=audio|id=0x103|avg_frame_rate=0/0|start_time=1.429978|duration=1.992000|nb_read_packets=N/A|"
       "disposition:attached_pic=0\n"
       "format|duration=2.010022\n",
       {0x102, 0x103, 0x100}},
      {"compact: no program",
       "stream|codec_type=video|id=1|disposition:attached_pic=0\nstream|codec_type=audio|id=3|disposition:attached_pic=0\n"
       "stream|codec_type=audio|id=2|disposition:attached_pic=0\nformat|duration=2.0\n",
       {3, 2}},
      {"compact: no ids (an MP4's streams)",
       "stream|codec_type=audio|id=N/A|disposition:attached_pic=0\nstream|codec_type=audio|disposition:attached_pic=0\n", {}},
  };
  // The programs' order wins over the file's list. In the flat case the file lists 0x45 first, yet
  // 0x44 leads. The program holding the pictures comes first even after a radio program, giving
  // 0x102, 0x103, then 0x100.
  for (const auto& C : Cases) EXPECT_EQ(ProbedSoundIds(C.Output), C.Ids) << C.Name;
}

// The player's track lines are regrouped by leading id in the order of Ids, and each id's own
// lines keep their relative order.
TEST(ProgramMapOrder, TrackLinesFollowTheProgramMap)
{
  using V = std::vector<String>;
  const struct {
    const char* Name;
    // Player lines start with an id followed by a blank or by _LANG=.
    V Lines;
    std::vector<long> Ids;
    V Expected;
  } Cases[] = {
      {"the player's order turned", {"258 ?????", "258_LANG=deu", "257 ?????", "257_LANG=eng"}, {257, 258},
       {"257 ?????", "257_LANG=eng", "258 ?????", "258_LANG=deu"}},
      {"lines of one track apart", {"67 ?????", "66 ?????", "67_LANG=deu", "66_LANG=eng"}, {66, 67},
       {"66 ?????", "66_LANG=eng", "67 ?????", "67_LANG=deu"}},
      {"already in order", {"66 ?????", "67 ?????"}, {66, 67}, {"66 ?????", "67 ?????"}},
      {"a track the map lacks: the player's ids are no packet ids", {"1 ?????", "0 ?????"}, {257, 258},
       {"1 ?????", "0 ?????"}},
      {"no ids", {"258 ?????", "257 ?????"}, {}, {"258 ?????", "257 ?????"}},
      {"a line without an id follows", {"other", "258 ?????", "257 ?????"}, {257, 258},
       {"257 ?????", "258 ?????", "other"}},
  };
  // When no line's id is in Ids, the lines keep their order. A line with no leading id goes after
  // the ordered ones.
  for (const auto& C : Cases) EXPECT_EQ(InProgramMapOrder(C.Lines, C.Ids), C.Expected) << C.Name;
}

}  // namespace
