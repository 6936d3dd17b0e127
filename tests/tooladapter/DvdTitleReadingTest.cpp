// Reading a DVD title from any chapter or time: the chapters' times from identification, the
// chapters mplayer dumps and where ffmpeg keeps from in the dump, and where the dump's first key
// picture lies after its first packet; the subtitle stream a line shows and the title's
// subtitle colours, from a disc folder and a disc image made by dvdauthor, spumux and
// genisoimage.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TranslatedLine.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/TempDirTest.h"
#include "tools/adapter/DvdSubtitlePalette.h"
#include "tools/adapter/DvdTitleReading.h"

using namespace qv::tools;

TEST(DvdTitleReading, ChapterTimesFromIdentification)
{
  const struct {
    const char* Lines;
    std::vector<double> Starts;
  } Cases[] = {
      {"ID_DVD_TITLE_1_CHAPTERS=3\nCHAPTERS: 00:00:00.000,00:00:04.200,00:00:07.800,\nID_LENGTH=12.00\n", {0, 4.2, 7.8}},
      {"CHAPTERS: 00:00:00.000,01:02:03.500,\r\n", {0, 3723.5}},
      {"CHAPTERS: 00:00:00.000,\n", {0}},
      // Out of order or unreadable: no times at all, rather than wrong ones.
      {"CHAPTERS: 00:00:00.000,00:00:09.000,00:00:04.000,\n", {}},
      {"CHAPTERS: 00:00:00.000,00:0x:04.000,\n", {}},
      {"ID_DVD_TITLE_1_CHAPTERS=3\n", {}},
      // A title of one chapter (a film authored without chapter marks) has no chapter times
      // listed: its chapter starts with it. Only the current title's count says so.
      {"ID_DVD_TITLES=1\nID_DVD_TITLE_1_CHAPTERS=1\nID_DVD_TITLE_1_LENGTH=12.000\nID_DVD_CURRENT_TITLE=1\n", {0}},
      {"ID_DVD_TITLE_1_CHAPTERS=1\r\nID_DVD_TITLE_2_CHAPTERS=4\r\nID_DVD_CURRENT_TITLE=1\r\n", {0}},
      {"ID_DVD_TITLE_1_CHAPTERS=1\nID_DVD_TITLE_2_CHAPTERS=4\nID_DVD_CURRENT_TITLE=2\n", {}},
      {"ID_DVD_TITLE_1_CHAPTERS=1\n", {}},
      // A listed line is the times, however the count reads.
      {"ID_DVD_TITLE_1_CHAPTERS=1\nID_DVD_CURRENT_TITLE=1\nCHAPTERS: 00:00:00.000,00:00:04.000,\n", {0, 4}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Lines);
    const std::vector<double> Starts = DvdChapterStarts(C.Lines);
    ASSERT_EQ(Starts.size(), C.Starts.size());
    for (std::size_t I = 0; I < Starts.size(); ++I) EXPECT_NEAR(Starts[I], C.Starts[I], 1e-9);
  }
}

// A title of four chapters at 0, 4.2, 7.8 and 12 s: the dump starts at the chapter that holds
// the reading's start and ends one chapter past the one that holds its end (its sound lies
// there); ffmpeg keeps from the start's place in its chapter, for the chapters' own length.
TEST(DvdTitleReading, TheChaptersDumpedAndWhereTheReadingStarts)
{
  const std::vector<double> Starts = {0, 4.2, 7.8, 12};
  const struct {
    const char* Chapters;
    double Start, EndPos;
    bool Ok;
    const char* Dumped;
    double Offset, Length;
  } Cases[] = {
      {"", 0, 0, true, "1", 0, 0},          // the whole title
      {"2-3", 0, 0, true, "2-4", 0, 7.8},   // chapters 2-3: their sound's end lies in chapter 4
      {"3-3", 0, 0, true, "3-4", 0, 4.2},   // chapter 3 alone
      {"1-2", 0, 0, true, "1-3", 0, 7.8},   // from the title's start, not to its end
      {"2", 0, 0, true, "2", 0, 0},         // chapter 2 to the title's end
      {"2-4", 0, 0, true, "2", 0, 0},       // the last chapter: to the title's end
      {"4-4", 0, 0, true, "4", 0, 0},
      {"", 3, 0, true, "1", 3, 0},          // a cut from 3 s to the end
      {"", 5, 2, true, "2-3", 0.8, 2},      // a cut from 5 s for 2 s, inside chapter 2
      {"", 7, 2, true, "2-4", 2.8, 2},      // one that ends in chapter 3
      {"", 12.5, 0, true, "4", 0.5, 0},     // one inside the last chapter
      {"", 0, 9, true, "1-4", 0, 9},        // the title's own length ("dvdnav://" lines)
      {"2-3", 1, 0, true, "2-4", 1, 6.8},   // a cut's start counts from the chapters' start
      {"2-3", 0, 2, true, "2-3", 0, 2},     // and its length ends them early
      {"5", 0, 0, false, "", 0, 0},         // no such chapter
      {"2-5", 0, 0, false, "", 0, 0},
      {"3-2", 0, 0, false, "", 0, 0},
      {"x", 0, 0, false, "", 0, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Chapters) + " from " + std::to_string(C.Start) + " for " + std::to_string(C.EndPos));
    TDvdTitleRange Range;
    std::string Why;
    ASSERT_EQ(DvdTitleRangeOf(C.Chapters, C.Start, C.EndPos, Starts, Range, Why), C.Ok) << Why;
    if (!C.Ok) {
      EXPECT_FALSE(Why.empty());
      continue;
    }
    EXPECT_EQ(DumpChapters(Range), C.Dumped);
    EXPECT_NEAR(Range.Offset, C.Offset, 1e-9);
    EXPECT_NEAR(Range.Length, C.Length, 1e-9);
  }
  // Without the chapters' times only the whole title can be read.
  TDvdTitleRange Range;
  std::string Why;
  EXPECT_TRUE(DvdTitleRangeOf("", 0, 0, {}, Range, Why));
  EXPECT_FALSE(DvdTitleRangeOf("2-3", 0, 0, {}, Range, Why));
  EXPECT_NE(Why.find("chapter times"), std::string::npos) << Why;
  EXPECT_FALSE(DvdTitleRangeOf("1-2", 0, 0, {}, Range, Why));
}

// ffmpeg times a dump from its earliest packet, usually the chapter before's sound: the pictures
// are kept from their first key picture after it.
TEST(DvdTitleReading, TheDumpsFirstKeyPictureAfterItsStart)
{
  const struct {
    const char* Name;
    const char* Lines;
    double Lead;  // NAN: none found
  } Cases[] = {
      {"sound first", "packet,1,4.438667,K_\npacket,0,4.740000,K_\npacket,0,4.780000,__\nstream,0,video,side_data,\n\n"
                      "stream,1,audio\nformat,4.438667\n", 0.301333},
      // Pictures of an open group before the key picture that are decoded from the chapter before.
      {"leading pictures", "packet,0,4.660000,__\npacket,0,4.700000,__\npacket,0,4.740000,K_\nstream,0,video\n"
                           "stream,1,audio\nformat,4.438667\n", 0.301333},
      {"subtitle stream first", "stream,0,subtitle\nstream,1,video\nstream,2,audio\npacket,0,4.0,K_\n"
                                "packet,2,4.4,K_\npacket,1,4.74,K_\nformat,4.000000\n", 0.74},
      {"no key picture", "packet,0,4.740000,__\nstream,0,video\nformat,4.4\n", NAN},
      {"no start", "packet,0,4.740000,K_\nstream,0,video\nformat,N/A\n", NAN},
      {"no pictures", "packet,0,4.740000,K_\nstream,0,audio\nformat,4.7\n", NAN},
      // mplayer's dump of a later chapter opening with a stray sector of the title's first picture.
      {"stray picture of the title's start", "packet,0,0.540000,K_\npacket,1,4.246667,K_\npacket,1,4.278667,K_\n"
                                             "packet,0,4.540000,K_\nstream,0,video\nstream,1,audio\nformat,0.540000\n", 4.0},
      {"banner lines among them", "libdvdread: Encrypted DVD support unavailable.\npacket,0,0.54,K_\n"
                                  "stream,0,video\nformat,0.534667\n", 0.005333},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const double Lead = DumpPicturesLead(C.Lines);
    if (std::isnan(C.Lead))
      EXPECT_TRUE(std::isnan(Lead)) << Lead;
    else
      EXPECT_NEAR(Lead, C.Lead, 1e-6);
  }
}

// ffmpeg times a dump it reads the pictures of alone from its pictures' first packet, key or not,
// whatever pictures after it show before it.
TEST(DvdTitleReading, WhereTheDumpsFirstPictureLies)
{
  const struct {
    const char* Name;
    const char* Lines;
    double Start;  // NAN: not known
  } Cases[] = {
      {"sound first", "packet,1,4.4,K_\npacket,0,4.74,K_\npacket,0,4.62,__\nstream,0,video,0x1e0\nstream,1,audio,0x80\n"
                      "format,4.4\n", 0.34},
      {"a stray picture first", "packet,0,0.54,K_\npacket,1,4.2,K_\npacket,0,4.54,K_\nstream,0,video\nstream,1,audio\n"
                                "format,0.54\n", 0},
      {"no pictures listed", "packet,1,4.4,K_\nstream,0,video\nstream,1,audio\nformat,4.4\n", NAN},
      {"no start", "packet,0,4.74,K_\nstream,0,video\nformat,N/A\n", NAN},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const double Start = DumpPicturesStart(C.Lines);
    if (std::isnan(C.Start))
      EXPECT_TRUE(std::isnan(Start)) << Start;
    else
      EXPECT_NEAR(Start, C.Start, 1e-6);
  }
}

// A sound track chosen by language: the first of the title's in the first language one has.
TEST(DvdTitleReading, TheSoundTrackOfTheLinesLanguages)
{
  const std::string Identify = "ID_AUDIO_ID=128\nID_AID_128_LANG=en\nID_AUDIO_ID=129\nID_AID_129_LANG=de\r\n"
                               "ID_AUDIO_ID=130\nID_AID_130_LANG=de\nID_SID_0_LANG=fr\n";
  const struct {
    const char* Languages;
    long Track;
  } Cases[] = {{"de", 129}, {"DE", 129}, {"fr,en", 128}, {"it,de,en", 129}, {"fr", -1}, {"", -1}, {"e", -1}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Languages);
    EXPECT_EQ(DvdSoundTrackOf(Identify, C.Languages), C.Track);
  }
  EXPECT_EQ(DvdSoundTrackOf("", "en"), -1);
}

// The stream the dump's reader knows a sound track by, of the track's number on the disc as
// "-aid" gives it: an MPEG audio track is no stream of the private stream the others share.
TEST(DvdTitleReading, TheDumpsStreamOfTheLinesSoundTrack)
{
  const struct {
    long Aid, Stream;
  } Cases[] = {{0, 0x1c0}, {1, 0x1c1}, {31, 0x1df}, {128, 0x80}, {135, 0x87}, {136, 0x88}, {160, 0xa0}, {167, 0xa7}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Aid);
    EXPECT_EQ(DvdSoundStreamId(C.Aid), C.Stream);
  }
}

// A copied sound starts with its first whole frame at or after where the reading keeps from:
// that frame's place is where the copy's times start.
TEST(DvdTitleReading, WhereACopiedSoundsFirstFrameStarts)
{
  // A dump from 4.4 s: the chapter before's AC-3 frames (stream 0x80), 32 ms apart, then the
  // pictures from 4.74 s; an MPEG audio track (0x1c0) of 24-ms frames beside it.
  const std::string Dump = "stream,0,video,0x1e0\nstream,1,audio,0x80\nstream,2,audio,0x1c0\n"
                           "packet,1,4.400000,K_\npacket,2,4.410000,K_\npacket,1,4.432000,K_\npacket,2,4.434000,K_\n"
                           "packet,1,4.464000,K_\npacket,0,4.740000,K_\nformat,4.400000\n";
  const struct {
    const char* Name;
    std::string Lines;
    long Id;
    double KeepFrom;
    double Start;  // NAN: not known
  } Cases[] = {
      {"a frame among those listed", Dump, 0x80, 0.05, 0.014},
      {"a frame exactly at the start", Dump, 0x80, 0.032, 0},
      {"past the listed frames, a frame at a time", Dump, 0x80, 0.34, 0.012},
      {"a cut seconds in", Dump, 0x80, 3.34, 0.02},
      {"the track the line chose", Dump, 0x1c0, 0.34, 0.006},
      {"no track of that id: the first", Dump, 0x81, 0.05, 0.014},
      {"the sound after the start", "stream,0,video,0x1e0\nstream,1,audio,0x80\npacket,0,4.0,K_\n"
                                    "packet,1,4.1,K_\nformat,4.000000\n", 0x80, 0, 0.1},
      {"one frame only, the start past it", "stream,1,audio,0x80\npacket,1,4.1,K_\nformat,4.0\n", 0x80, 0.5, NAN},
      {"no sound", "stream,0,video,0x1e0\npacket,0,4.0,K_\nformat,4.0\n", 0x80, 0, NAN},
      {"no start", "stream,1,audio,0x80\npacket,1,4.1,K_\nformat,N/A\n", 0x80, 0, NAN},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const double Start = DumpCopiedSoundStart(C.Lines, C.Id, C.KeepFrom);
    if (std::isnan(C.Start))
      EXPECT_TRUE(std::isnan(Start)) << Start;
    else
      EXPECT_NEAR(Start, C.Start, 1e-6);
  }
}

// Whether the dump's pictures carry closed captions: the picture stream's flag alone, whatever the
// streams' numbers, times or order.
TEST(DvdTitleReading, WhetherTheDumpsPicturesCarryClosedCaptions)
{
  const struct {
    const char* Name;
    const char* Lines;
    bool Captions;
  } Cases[] = {
      {"carried", "packet,1,4.182667,K_\npacket,0,4.540000,K_\nstream,0,video,1,side_data,\n\nstream,1,audio\nformat,4.182667\n", true},
      {"none, the pictures second", "packet,1,4.1,K_\npacket,0,4.5,K_\nstream,0,audio\nstream,1,video,0,side_data,\nformat,4.1\n",
       false},
      {"a subtitle stream first", "stream,0,subtitle\nstream,1,video,1,side_data,\nstream,2,audio\nformat,4.0\n", true},
      {"not decoded", "packet,1,1.000000,K_\nstream,0,video,side_data,\nstream,1,audio\nformat,1.000000\n", false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(DumpCarriesCaptions(C.Lines), C.Captions);
  }
}

// Without mplayer, a title read from its start is left to mencoder as before; one read from a
// later chapter or a time inside it fails with the reason (mencoder's own reading would put its
// sound out of step), rather than giving a wrong file.
TEST(DvdTitleReading, ALaterChapterThatCannotBeReadFailsWithTheReason)
{
  TExecutorSettings Settings;
  Settings.PathList = "/nonexistent-quelvo-tools";
  const struct {
    const char* Line;
    bool Fails;
  } Cases[] = {
      {"\"/w/mencoder.exe\" -dvd-device /d dvd://1 -ovc xvid -oac mp3lame -o /o/a.avi", false},
      {"\"/w/mencoder.exe\" -dvd-device /d dvd://1 -chapter 1 -ovc xvid -oac mp3lame -o /o/a.avi", false},
      {"\"/w/mencoder.exe\" -dvd-device /d dvd://1 -chapter 2-3 -ovc xvid -oac mp3lame -o /o/a.avi", true},
      {"\"/w/mencoder.exe\" -dvd-device /d dvd://1 -chapter 1-2 -ovc xvid -oac mp3lame -o /o/a.avi", true},
      {"\"/w/mencoder.exe\" -dvd-device /d dvdnav://1 -ss 3 -endpos 9 -ovc xvid -oac mp3lame -o /o/a.avi", true},
      // The disc's own subtitles shown are no exception.
      {"\"/w/mencoder.exe\" -dvd-device /d dvd://1 -sid 0 -ovc xvid -oac mp3lame -o /o/a.avi", false},
      {"\"/w/mencoder.exe\" -dvd-device /d dvd://1 -chapter 2-3 -sid 0 -ovc xvid -oac mp3lame -o /o/a.avi", true},
      {"\"/w/mencoder.exe\" -dvd-device /d dvd://1 -ss 3 -endpos 9 -slang en -ovc xvid -oac mp3lame -o /o/a.avi", true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Line);
    TToolPlan Plan = adaptertest::Translate(C.Line);
    ASSERT_FALSE(Plan.DvdTitleSource.empty());
    ProbeDvdTitleRange(Plan, Settings);
    EXPECT_TRUE(Plan.DvdTitleSource.empty());
    EXPECT_EQ(Plan.Steps.empty(), C.Fails);
    EXPECT_EQ(Plan.MessageExitCode, C.Fails ? 1 : 0);
    if (C.Fails) {
      EXPECT_NE(Plan.Message.find("mplayer"), std::string::npos) << Plan.Message;
    }
  }
}

// The subpicture stream a line shows: "-sid" by its number, "-slang" by the first of its
// languages the title has; none where the title has no such stream.
TEST(DvdTitleReading, TheSubtitleStreamTheLineShows)
{
  const std::string Identify = "ID_SUBTITLE_ID=0\nID_SID_0_LANG=en\nID_SUBTITLE_ID=3\nID_SID_3_LANG=de\r\nID_CHAPTERS=3\n";
  const struct {
    long Sid;
    const char* Languages;
    int Stream;
  } Cases[] = {{0, "", 0}, {3, "", 3}, {1, "", -1}, {-1, "de", 3}, {-1, "fr,DE,en", 3}, {-1, "fr", -1}, {3, "en", 3}, {-1, "", -1}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Sid) + " " + C.Languages);
    EXPECT_EQ(DvdSubtitleStreamOf(Identify, C.Sid, C.Languages), C.Stream);
  }
}

namespace {

// A disc of two titles made at test time, the second with a subtitle stream whose one subtitle is
// yellow, the first with no subtitle colours at all (dvdauthor gives its palette all black).
class TDvdSubtitleDisc : public TTempDirTest {
protected:
  std::string Folder;
  void SetUp() override
  {
    TTempDirTest::SetUp();
    if (const char* Missing = qvtest::FirstMissingProgram({"ffmpeg", "spumux", "dvdauthor"}))
      GTEST_SKIP() << Missing << " is not installed";
    using qvtest::CommandOutput;
    using qvtest::ShellQuoted;
    CommandOutput("cd " + ShellQuoted(Dir) +
                  " && ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=720x576:rate=25 -t 2 -target pal-dvd -an t.mpg"
                  " && ffmpeg -nostdin -v error -y -f lavfi -i color=c=yellow:size=120x40 -frames:v 1 -pix_fmt rgb24 s.png"
                  " && echo '<subpictures><stream><spu start=\"00:00:00.50\" end=\"00:00:01.50\" image=\"s.png\"/></stream>"
                  "</subpictures>' > s.xml && VIDEO_FORMAT=PAL spumux s.xml < t.mpg > s.mpg 2>/dev/null"
                  " && VIDEO_FORMAT=PAL dvdauthor -o disc -t t.mpg -t -s en s.mpg >/dev/null 2>&1"
                  " && VIDEO_FORMAT=PAL dvdauthor -o disc -T >/dev/null 2>&1");
    Folder = Dir + "disc";
    ASSERT_TRUE(std::filesystem::exists(Folder + "/VIDEO_TS/VTS_01_0.IFO")) << "the disc was not made";
  }
};

}  // namespace

// The second title's colours from its own program chain: yellow first (the first title's are all
// black), from the disc folder, its VIDEO_TS folder and an image of the disc; a title the disc
// lacks, a folder with no disc and a file with no file system give the reason.
TEST_F(TDvdSubtitleDisc, TheTitlesSubtitleColoursFromTheDisc)
{
  std::vector<std::string> Discs = {Folder, Folder + "/VIDEO_TS"};
  if (qvtest::IsInstalled("genisoimage")) {
    qvtest::CommandOutput("genisoimage -quiet -dvd-video -V DISC -o " + qvtest::ShellQuoted(Dir + "disc.iso") + " " +
                          qvtest::ShellQuoted(Folder) + " 2>&1");
    Discs.push_back(Dir + "disc.iso");
  }
  for (const std::string& Disc : Discs) {
    SCOPED_TRACE(Disc);
    std::string Why;
    const std::string Second = DvdSubtitlePalette(Disc, 2, Why);
    ASSERT_EQ(Second.size(), 16 * 7 - 1) << Why;
    // Yellow: red and green high, blue low.
    unsigned R = 0, G = 0, B = 0;
    ASSERT_EQ(std::sscanf(Second.c_str(), "%2x%2x%2x", &R, &G, &B), 3);
    EXPECT_GT(R, 200u);
    EXPECT_GT(G, 200u);
    EXPECT_LT(B, 60u);
    EXPECT_EQ(DvdSubtitlePalette(Disc, 1, Why).substr(0, 7), "000000,");
    EXPECT_EQ(DvdSubtitlePalette(Disc, 3, Why), "");
    EXPECT_NE(Why.find("no title 3"), std::string::npos) << Why;
  }
  std::string Why;
  EXPECT_EQ(DvdSubtitlePalette(Dir, 2, Why), "");
  EXPECT_NE(Why.find("VIDEO_TS.IFO"), std::string::npos) << Why;
  EXPECT_EQ(DvdSubtitlePalette(Dir + "t.mpg", 2, Why), "");
  EXPECT_NE(Why.find("ISO 9660"), std::string::npos) << Why;
}

// A line that shows a subtitle stream the title lacks fails with the reason; one it has gets the
// stream, the colours and the pack that names the stream at the dump's start.
TEST_F(TDvdSubtitleDisc, TheSubtitleStreamFoundOrTheLineFails)
{
  if (const char* Missing = qvtest::FirstMissingProgram({"mplayer", "ffprobe"})) GTEST_SKIP() << Missing << " is not installed";
  TExecutorSettings Settings;
  const char* Path = std::getenv("PATH");
  Settings.PathList = Path ? Path : "";
  // The tools' lines go nowhere.
  Settings.OutputFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  for (const char* Sid : {"0", "2"}) {
    SCOPED_TRACE(Sid);
    TToolPlan Plan = adaptertest::Translate("\"/w/mencoder.exe\" -dvd-device " + Folder +
                                            " dvd://2 -sid " + Sid + " -ovc xvid -oac mp3lame -o /o/a.avi");
    ASSERT_EQ(Plan.DvdTitleSource, "dvd://2");
    ProbeDvdTitleRange(Plan, Settings);
    if (std::string(Sid) == "2") {
      EXPECT_TRUE(Plan.Steps.empty());
      EXPECT_EQ(Plan.MessageExitCode, 1);
      EXPECT_NE(Plan.Message.find("cannot read dvd://2 as the line asks: the title has no subtitle stream 2"), std::string::npos)
          << Plan.Message;
      continue;
    }
    EXPECT_FALSE(Plan.Steps.empty()) << Plan.Message;
    EXPECT_EQ(Plan.DvdSubtitleStream, 0);
    EXPECT_EQ(Plan.DvdSubtitlePalette.size(), 16 * 7 - 1);
    // ffmpeg reads the pack as a subtitle stream 0x20 whose one packet comes at the dump's start.
    WriteBytes(Dir + "lead.vob", Plan.DvdSubtitleLead);
    const std::string Probe = qvtest::CommandOutput("ffprobe -v error -f mpeg -show_entries stream=id,codec_name:packet=pts "
                                                    "-of csv " + qvtest::ShellQuoted(Dir + "lead.vob"));
    EXPECT_NE(Probe.find("dvd_subtitle,0x20"), std::string::npos) << Probe;
    EXPECT_NE(Probe.find("packet,"), std::string::npos) << Probe;
  }
  close(Settings.OutputFd);
}

namespace {

// Tools that answer as for a title of one chapter (identification names no chapter times),
// whose dump's first packets hold a key picture a tenth of a second after the first sound and
// whose pictures carry closed captions: mencoder identifies, mplayer dumps nothing, ffprobe
// writes the lines it would read of such a dump.
class TOneChapterCaptionedTitle : public TTempDirTest {
protected:
  TExecutorSettings Settings;
  void SetUp() override
  {
    TTempDirTest::SetUp();
    const std::string Tools = Dir + "tools";
    std::filesystem::create_directories(Tools);
    const auto Tool = [&Tools](const std::string& Name, const std::string& Script) {
      WriteBytes(Tools + "/" + Name, "#!/bin/sh\n" + Script);
      std::filesystem::permissions(Tools + "/" + Name, std::filesystem::perms::owner_all);
    };
    Tool("mencoder", "printf 'ID_DVD_TITLES=1\\nID_DVD_TITLE_1_CHAPTERS=1\\nID_AID_128_LANG=en\\n'\n");
    Tool("mplayer", "exit 0\n");
    Tool("ffprobe", "out=\nwhile [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=$2; shift; done\n"
                    "printf 'format,0.200000\\nstream,0,video,1\\nstream,1,audio,0\\n"
                    "packet,1,0.200000,K__\\npacket,0,0.300000,K__\\n' > \"$out\"\n");
    Settings.PathList = Tools;
  }
};

}  // namespace

// A whole title of one chapter names no chapter times: cut short ("-endpos"), it is read from its
// start as mplayer dumps it; where the line shows closed captions, the dump's first packets are
// read as well, so that ffmpeg draws the captions the pictures carry (they were lost before).
TEST_F(TOneChapterCaptionedTitle, ACutShortWholeTitleKeepsItsClosedCaptions)
{
  const struct {
    const char* Line;
    bool Captions;
  } Cases[] = {
      {"\"/w/mencoder.exe\" -dvd-device /d dvd://1 -endpos 9 -ovc xvid -oac mp3lame -subcc 1 -o /o/a.avi", true},
      {"\"/w/mencoder.exe\" -dvd-device /d dvd://1 -chapter 1 -endpos 9 -ovc xvid -oac mp3lame -subcc 1 -o /o/a.avi", true},
      {"\"/w/mencoder.exe\" -dvd-device /d dvd://1 -endpos 9 -ovc xvid -oac mp3lame -o /o/a.avi", false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Line);
    TToolPlan Plan = adaptertest::Translate(C.Line);
    ASSERT_EQ(Plan.DvdTitleSource, "dvd://1");
    ProbeDvdTitleRange(Plan, Settings);
    EXPECT_EQ(Plan.DvdTitleSource, "dvd://1") << Plan.Message;
    EXPECT_FALSE(Plan.Steps.empty());
    EXPECT_EQ(Plan.DrawsCaptions, C.Captions);
    if (C.Captions) {
      // From the dump's first key picture, for the cut's length.
      EXPECT_EQ(Plan.DvdDumpChapters, "1");
      EXPECT_NEAR(Plan.DvdKeepFrom, 0.1, 1e-6);
      EXPECT_DOUBLE_EQ(Plan.DvdKeepLength, 9);
      EXPECT_NEAR(Plan.DvdCaptionsFrom, 0.3, 1e-6);
    } else {
      EXPECT_EQ(Plan.DvdDumpChapters, "");
    }
  }
}
