// What a DVD title's own streams hold of the range a line reads: where a dump's streams end, from
// ffprobe's packet lines; the range's pictures and sound from the title's length and where its
// sound ends against its pictures; and, with the real tools, the line the adapter tells the
// program before it reads a title made at test time (ffmpeg's DVD muxer and dvdauthor) whose sound
// ends 1.2 s before its pictures, or runs 1.2 s past them, and of a title of one long chapter,
// read on its tail only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "TranslatedLine.h"
#include "tests/support/PalDvdTitles.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/TempDirTest.h"
#include "tools/adapter/DvdTitleReading.h"
#include "tools/adapter/DvdTitleStreams.h"

using namespace qv::tools;

namespace {

// ffprobe's lines of a title's last chapter (Debian 12's ffprobe on a dump of dvdauthor's title):
// the streams come after the packets, the pictures' packets out of their shown order.
const char* const ChapterLines =
    "packet,1,11.254667,0.032000\n"
    "packet,0,12.380000,0.040000\n"
    "packet,0,12.300000,0.040000\n"
    "packet,1,11.318667,0.032000\n"
    "packet,2,11.400000,0.032000\n"
    "packet,0,12.500000,0.040000\n"
    "packet,0,12.420000,0.040000\n"
    "packet,0,N/A,0.040000\n"
    "stream,0,video,0x1e0,side_data,\n"
    "\n"
    "stream,1,audio,0x80\n"
    "stream,2,audio,0x81\n";

TDumpStreamEnds Read(const std::string& Lines)
{
  TDumpStreamEnds Ends;
  std::size_t At = 0;
  for (std::size_t End; (End = Lines.find('\n', At)) != std::string::npos; At = End + 1) Ends.Take(Lines.substr(At, End - At));
  return Ends;
}

}  // namespace

// Each stream ends with its latest packet's end, whatever their order; the sound is the line's
// track, the first sound where the dump has no such track.
TEST(DvdTitleStreams, WhereADumpsStreamsEnd)
{
  const TDumpStreamEnds Ends = Read(ChapterLines);
  EXPECT_NEAR(Ends.PicturesEnd(), 12.54, 1e-9);
  EXPECT_NEAR(Ends.SoundEnd(0x80), 11.350667, 1e-9);
  EXPECT_NEAR(Ends.SoundEnd(0x81), 11.432, 1e-9);
  EXPECT_NEAR(Ends.SoundEnd(0x85), 11.350667, 1e-9);
  const TDumpStreamEnds Silent = Read("packet,0,4.000000,0.040000\nstream,0,video,0x1e0\n");
  EXPECT_NEAR(Silent.PicturesEnd(), 4.04, 1e-9);
  EXPECT_TRUE(std::isnan(Silent.SoundEnd(0x80)));
  EXPECT_TRUE(std::isnan(Read("").PicturesEnd()));
}

// A title of 12 s whose sound ends 1.19 s before its pictures (or 1.5 s after them, the title's
// length then its sound's): each of the range's streams from its start to where the title's
// stream ends, cut to the range's end where the reading stops there.
TEST(DvdTitleStreams, TheRangesPicturesAndSound)
{
  const struct {
    const char* Name;
    double From, To;
    bool Cut;
    double TitleSeconds, SoundBeforePictures;
    double Pictures, Sound;
  } Cases[] = {
      {"WholeTitle", 0, 12, false, 12, 1.19, 12, 10.81},
      {"FromTheSecondChapter", 4.2, 12, false, 12, 1.19, 7.8, 6.61},
      {"CutFromThreeSeconds", 3, 12, false, 12, 1.19, 9, 7.81},
      {"CutEndingInsideTheTitle", 0, 11.8, true, 12, 1.19, 11.8, 10.81},
      {"CutEndingBeforeTheSoundEnds", 0, 10, true, 12, 1.19, 10, 10},
      {"SoundPastThePictures", 0, 12, false, 12, -1.5, 10.5, 12},
      {"SoundPastThePicturesFromTheSecondChapter", 4.2, 12, false, 12, -1.5, 6.3, 7.8},
      {"SoundPastThePicturesUnderACut", 0, 11.8, true, 12, -1.5, 10.5, 11.8},
      {"SoundUnknown", 4.2, 12, false, 12, NAN, 7.8, -1},
      {"SoundEndsBeforeTheRange", 11, 12, false, 12, 1.19, 1, -1},
      {"TitleLengthUnknown", 0, 12, false, -1, 1.19, -1, -1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TTitleStreams S = RangeStreamLengths(C.From, C.To, C.Cut, C.TitleSeconds, C.SoundBeforePictures);
    EXPECT_NEAR(S.Pictures, C.Pictures, 1e-9);
    EXPECT_NEAR(S.Sound, C.Sound, 1e-9);
  }
  TTitleStreams S;
  S.Pictures = 7.8;
  S.Sound = 6.6149;
  EXPECT_EQ(TitleStreamsLine(S), "quelvo3 tool adapter: title streams: pictures 7.80 s, sound 6.61 s");
  S.Sound = -1;
  EXPECT_EQ(TitleStreamsLine(S), "quelvo3 tool adapter: title streams: pictures 7.80 s, sound -1.00 s");
}

// A long last chapter is read from where the title's last 30 s start at the most (the bytes DVD's
// highest rate fills in them, from where mplayer says the title lies on the disc), a short one
// or a title no longer than that whole; a tail read is kept only where it holds both streams over
// most of its seconds, within the last chapter.
TEST(DvdTitleStreams, WhereTheMeasurementReadsFrom)
{
  const std::string Lies = "ID_DVD_TITLE_1_LENGTH=6000.000\nDVD start cell: 0  pack: 0x3E8-0x18A87\nDVD start=1000 end=101000  \n";
  EXPECT_EQ(DvdTitleTailSkip(Lies, 6000), 100000LL * 2048 - 37800000);
  EXPECT_EQ(DvdTitleTailSkip(Lies, 61), 100000LL * 2048 - 37800000);
  EXPECT_EQ(DvdTitleTailSkip(Lies, 60), -1);
  EXPECT_EQ(DvdTitleTailSkip("DVD start=1000 end=19000\n", 6000), -1);
  EXPECT_EQ(DvdTitleTailSkip("ID_DVD_TITLE_1_LENGTH=6000.000\n", 6000), -1);
  const struct {
    const char* Name;
    const char* Lines;
    double LastChapterSeconds;
    bool Holds;
  } Cases[] = {
      {"BothStreams", "packet,1,5962.1,0.032\npacket,0,5961.9,0.04\npacket,0,5999.5,0.04\npacket,1,5998.3,0.032\n"
                      "stream,0,video,0x1e0\nstream,1,audio,0x80\n", 6000, true},
      {"NoSound", "packet,0,5961.9,0.04\npacket,0,5999.5,0.04\nstream,0,video,0x1e0\n", 6000, false},
      {"TooFewSeconds", "packet,1,5992.1,0.032\npacket,0,5991.9,0.04\npacket,0,5999.5,0.04\npacket,1,5998.3,0.032\n"
                        "stream,0,video,0x1e0\nstream,1,audio,0x80\n", 6000, false},
      {"PastTheLastChapter", "packet,1,5962.1,0.032\npacket,0,5961.9,0.04\npacket,0,5999.5,0.04\npacket,1,5998.3,0.032\n"
                             "stream,0,video,0x1e0\nstream,1,audio,0x80\n", 35, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(DvdTailHoldsTheEnds(Read(C.Lines), 0x80, C.LastChapterSeconds), C.Holds);
  }
}

namespace {

class TDvdTitleStreamsDisc : public TTempDirTest {
protected:
  // A disc folder of one PAL title of three chapters (0, 4, 8 s; Chapters "" for one) whose
  // pictures last Pictures seconds at VideoRate and its sound Sound; "" where it was not made.
  std::string Disc(const std::string& Name, double Pictures, double Sound, const std::string& Chapters = "-c 0,4,8",
                   const std::string& VideoRate = "4000k")
  {
    std::string Log;
    return qvtest::MakePalDvdTitle(Dir + Name + ".mpg", Dir + Name, Pictures, Sound, "-b:v " + VideoRate, Chapters, Log);
  }
  // The adapter's lines while it looks at the title before reading it as Line asks (with the
  // programs of the folder PathFirst first, where given).
  std::string Told(const std::string& Folder, const std::string& Line, const std::string& PathFirst = "")
  {
    TExecutorSettings Settings;
    const char* Path = std::getenv("PATH");
    Settings.PathList = (PathFirst.empty() ? "" : PathFirst + ":") + (Path ? Path : "");
    const std::string Said = Dir + "said.txt";
    Settings.OutputFd = open(Said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    TToolPlan Plan = adaptertest::Translate("\"/w/mencoder.exe\" -dvd-device " + Folder + " dvd://1 " + Line +
                                            " -ovc xvid -oac mp3lame -o /o/a.avi");
    EXPECT_EQ(Plan.DvdTitleSource, "dvd://1");
    ProbeDvdTitleRange(Plan, Settings);
    close(Settings.OutputFd);
    const std::string Lines = ReadBytes(Said);
    const std::size_t At = Lines.find("quelvo3 tool adapter: title streams: ");
    return At == std::string::npos ? std::string() : Lines.substr(At, Lines.find('\n', At) - At);
  }
};

// What the title's streams hold of each reading, as the adapter tells it: 12 s of pictures with
// 10.8 s of sound (mplayer's chapter times 0, 4.2 and 7.8 s), and 10.8 s of pictures with 12 s of
// sound; the same of titles of one chapter. A reading that ends before the title's last chapter
// tells nothing.
TEST_F(TDvdTitleStreamsDisc, TheTitlesOwnStreamsWithinTheReadingAreTold)
{
  if (const char* Missing = qvtest::FirstMissingProgram({"mplayer", "mencoder", "ffmpeg", "ffprobe", "dvdauthor"}))
    GTEST_SKIP() << Missing << " is not installed";
  const std::string Short = Disc("short-sound", 12, 10.8), Long = Disc("long-sound", 10.8, 12);
  // Titles of one chapter, authored without chapter marks: mplayer lists no chapter times for them.
  const std::string OneShort = Disc("one-chapter-short", 12, 10.8, ""), OneLong = Disc("one-chapter-long", 10.8, 12, "");
  for (const std::string* Made : {&Short, &Long, &OneShort, &OneLong}) ASSERT_FALSE(Made->empty()) << "a disc was not made";
  const struct {
    const char* Name;
    std::string Folder;
    const char* Line;
    double Pictures, Sound;  // -1: nothing told
  } Cases[] = {
      {"WholeTitle", Short, "", 12, 10.8},
      {"FromTheSecondChapter", Short, "-chapter 2", 7.8, 6.6},
      {"CutFromThreeSeconds", Short, "-ss 3", 9, 7.8},
      {"TheLastChapter", Short, "-chapter 3-3", 4.2, 3.0},
      {"ChaptersOneToTwo", Short, "-chapter 1-2", -1, -1},
      {"SoundPastThePictures", Long, "", 10.8, 12},
      // One chapter: the program's own whole-title line ends it at the title's length.
      {"OneChapterWhole", OneShort, "", 12, 10.8},
      {"OneChapterToItsLength", OneShort, "-endpos 12", 12, 10.8},
      {"OneChapterCutFromThreeSeconds", OneShort, "-ss 3", 9, 7.8},
      {"OneChapterAsAPart", OneShort, "-chapter 1-1", 12, 10.8},
      {"OneChapterSoundPastThePictures", OneLong, "-endpos 12", 10.8, 12},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Line = Told(C.Folder, C.Line);
    if (C.Pictures < 0) {
      EXPECT_EQ(Line, "");
      continue;
    }
    double Pictures = -1, Sound = -1;
    ASSERT_EQ(std::sscanf(Line.c_str(), "quelvo3 tool adapter: title streams: pictures %lf s, sound %lf s", &Pictures, &Sound), 2)
        << Line;
    EXPECT_NEAR(Pictures, C.Pictures, 0.1);
    EXPECT_NEAR(Sound, C.Sound, 0.1);
  }
}

// A title of one long chapter (120 s, its sound ending 1.2 s before its pictures, as a home-made
// film of one chapter) is measured on its last seconds only: what mplayer dumps, counted by a
// wrapper that passes it on, is much less than the title (the look at the title's first packets
// stops its dump early), and the told lengths are the title's own.
TEST_F(TDvdTitleStreamsDisc, ALongLastChapterIsMeasuredOnItsTailOnly)
{
  if (const char* Missing = qvtest::FirstMissingProgram({"mplayer", "mencoder", "ffmpeg", "ffprobe", "dvdauthor"}))
    GTEST_SKIP() << Missing << " is not installed";
  const std::string Folder = Disc("one-chapter", 120, 118.8, "", "8000k");
  ASSERT_FALSE(Folder.empty()) << "the disc was not made";
  const std::string Real = qvtest::CommandOutput("command -v mplayer | tr -d '\\n'");
  const std::string Wrap = Dir + "wrap", Dumped = Dir + "dumped", Code = Dir + "code";
  std::filesystem::create_directories(Wrap);
  // The dump named after "-dumpfile" goes through a pipe that counts its bytes.
  WriteBytes(Wrap + "/mplayer", "#!/bin/sh\nout=\nprev=\nfor a in \"$@\"; do\n"
                                "  if [ \"$prev\" = -dumpfile ]; then out=$a; set -- \"$@\" /dev/stdout; "
                                "else set -- \"$@\" \"$a\"; fi\n"
                                "  prev=$a; shift\ndone\n"
                                "[ -z \"$out\" ] && exec " +
                                    qvtest::ShellQuoted(Real) + " \"$@\"\n{ " + qvtest::ShellQuoted(Real) +
                                    " \"$@\"; echo $? > " + qvtest::ShellQuoted(Code) + "; } | tee \"$out\" | wc -c >> " +
                                    qvtest::ShellQuoted(Dumped) + "\nexit $(cat " + qvtest::ShellQuoted(Code) + ")\n");
  std::filesystem::permissions(Wrap + "/mplayer", std::filesystem::perms::owner_all);
  const std::string Line = Told(Folder, "", Wrap);
  double Pictures = -1, Sound = -1;
  ASSERT_EQ(std::sscanf(Line.c_str(), "quelvo3 tool adapter: title streams: pictures %lf s, sound %lf s", &Pictures, &Sound), 2)
      << Line;
  EXPECT_NEAR(Pictures, 120, 0.1);
  EXPECT_NEAR(Sound, 118.8, 0.1);
  const auto Title = static_cast<double>(std::filesystem::file_size(Folder + "/VIDEO_TS/VTS_01_1.VOB"));
  std::istringstream Sizes(ReadBytes(Dumped));
  double Total = 0;
  for (double Size; Sizes >> Size;) Total += Size;
  EXPECT_GT(Total, 0);
  EXPECT_LT(Total, Title / 2) << "the dumps held " << Total << " bytes of a title of " << Title;
}

}  // namespace
