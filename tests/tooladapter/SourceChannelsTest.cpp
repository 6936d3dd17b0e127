// The channels a mencoder line asks for, fitted to the source's sound track: the six-channel
// presets' lines on tracks of fewer channels ask for the pan's two and lose the pan (liba52 never
// finishes its set-up on six asked of a track without a low-frequency channel); the track's
// channels read from ffprobe's lines of a file and from mencoder's lines of a DVD title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/adapter/SourceChannels.h"

namespace {

using qv::tools::ChannelsFittedToTrack;
using qv::tools::DvdTrackChannels;
using qv::tools::FileTrackChannels;

const std::vector<std::string> Surround = {"/v/a.mpg", "-ovc", "x264", "-oac", "faac", "-channels", "6", "-af",
                                           "pan=2:0.25:0:0:0.25:0.25:0:0:0.25:0.25:0.25:0.25:0.25", "-o", "/o/a.mp4"};

std::string Joined(const std::vector<std::string>& Args)
{
  std::string Text;
  for (const std::string& A : Args) Text += (Text.empty() ? "" : " ") + A;
  return Text;
}

TEST(SourceChannels, ASixChannelLineOnFewerChannelsAsksForWhatItsPanMakes)
{
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    int Track;
    const char* Expected;  // "" for the line as it was
  } Cases[] = {
      {"Stereo", Surround, 2, "/v/a.mpg -ovc x264 -oac faac -channels 2 -o /o/a.mp4"},
      {"Mono", Surround, 1, "/v/a.mpg -ovc x264 -oac faac -channels 2 -o /o/a.mp4"},
      {"FiveWithoutLfe", Surround, 5, "/v/a.mpg -ovc x264 -oac faac -channels 2 -o /o/a.mp4"},
      {"FivePointOne", Surround, 6, ""},
      {"Unknown", Surround, 0, ""},
      {"OtherFiltersStay",
       {"/v/a.mpg", "-channels", "6", "-af", "volume=3,pan=2:1:0:0:1:1:0:0:1:1:1:1:1,resample=44100", "-o", "/o/a.mp4"},
       2,
       "/v/a.mpg -channels 2 -af volume=3,resample=44100 -o /o/a.mp4"},
      {"NoPanAsksForTheTracks", {"/v/a.mpg", "-channels", "6", "-o", "/o/a.mp4"}, 1, "/v/a.mpg -channels 1 -o /o/a.mp4"},
      {"TwoAskedStays", {"/v/a.mpg", "-channels", "2", "-af", "pan=2:1:0:0:1", "-o", "/o/a.mp4"}, 1, ""},
      {"NoChannelsStays", {"/v/a.mpg", "-af", "channels=2", "-o", "/o/a.mp4"}, 1, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Want = *C.Expected ? C.Expected : Joined(C.Args);
    EXPECT_EQ(Joined(ChannelsFittedToTrack(C.Args, C.Track)), Want);
  }
}

// mencoder's lines of a DVD title name each track's channels as the disc's tables give them.
TEST(SourceChannels, ADvdTitlesTrackChannelsComeFromTheDiscReadersLines)
{
  const std::string Lines =
      "ID_DVD_TITLES=2\n"
      "audio stream: 0 format: ac3 (5.1) language: en aid: 128.\r\n"
      "audio stream: 1 format: ac3 (stereo) language: fr aid: 129.\n"
      "audio stream: 2 format: ac3 (mono) language: de aid: 130.\n"
      "audio stream: 3 format: ac3 (5.1/6.1) language: es aid: 131.\n"
      "audio stream: 4 format: lpcm (unknown) language: it aid: 160.\n"
      "ID_AUDIO_ID=128\n";
  EXPECT_EQ(DvdTrackChannels(Lines, 128), 6);
  EXPECT_EQ(DvdTrackChannels(Lines, 129), 2);
  EXPECT_EQ(DvdTrackChannels(Lines, 130), 1);
  EXPECT_EQ(DvdTrackChannels(Lines, 131), 5);
  EXPECT_EQ(DvdTrackChannels(Lines, 160), 3);
  EXPECT_EQ(DvdTrackChannels(Lines, -1), 6) << "the first track without -aid";
  EXPECT_EQ(DvdTrackChannels(Lines, 137), 0) << "no such track";
  EXPECT_EQ(DvdTrackChannels("ID_DVD_TITLES=1\n", -1), 0);
}

// ffprobe's "channels,id" lines of a file's sound tracks: the track "-aid" names by its id or its
// place, the fewest channels where it names none of them, the first without "-aid".
TEST(SourceChannels, AFilesTrackChannelsComeFromFfprobesLines)
{
  const std::string Lines = "6,0x80\n2,0x81\n";
  EXPECT_EQ(FileTrackChannels(Lines, {"/v/a.mpg", "-aid", "128"}), 6);
  EXPECT_EQ(FileTrackChannels(Lines, {"/v/a.mpg", "-aid", "129"}), 2);
  EXPECT_EQ(FileTrackChannels(Lines, {"/v/a.mpg"}), 6);
  EXPECT_EQ(FileTrackChannels("6,\n1,\n", {"/v/a.avi", "-aid", "1"}), 1) << "the second track";
  EXPECT_EQ(FileTrackChannels(Lines, {"/v/a.mpg", "-aid", "7"}), 2) << "the fewest";
  EXPECT_EQ(FileTrackChannels("", {"/v/a.mpg"}), 0);
}

}  // namespace
