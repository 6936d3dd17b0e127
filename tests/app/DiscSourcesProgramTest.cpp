// DVD material given on the command line to the real program, headless, converting by itself to
// the device selected at start: a small disc image of a DVD folder with a 16:9 title and a 4:3
// title (dvdauthor, genisoimage), which must come out as one file per title, each in its own
// shape; and a VOB in a folder beside another disc's folder, which must convert as the file it
// is; and a DVD folder whose title carries a subtitle stream, with subtitles always on, whose
// one subtitle must be drawn at its time; and a DVD folder whose title's sound ends before its
// pictures, which must convert with every job finished. Sources at DVD bit rates (6 Mbit/s), a
// few seconds long. Skipped, with the reason, when a tool is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DistinctPictures.h"
#include "tests/support/GstMedia.h"
#include "tests/support/MediaChecks.h"
#include "tests/support/PalDvdTitles.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/TempDirTest.h"
#include "ProgramHome.h"

namespace {

using qvtest::CommandOutput;
using qvtest::ShellQuoted;

constexpr int TitleSeconds = 5;

class DiscSourcesProgram : public TTempDirTest {
protected:
  void SetUp() override
  {
    TTempDirTest::SetUp();
    if (const char* Tool = qvtest::FirstMissingProgram({"mplayer", "mencoder", "ffmpeg", "ffprobe", "dvdauthor"}))
      GTEST_SKIP() << Tool << " is not installed: no DVD material is converted";
    Home = Dir + "home/";
    Work = Home + ".local/share/Quelvo3/";
    Runtime = Dir + "run/";
    std::filesystem::create_directories(Work);
    std::filesystem::create_directories(Dir + "media");
    std::filesystem::create_directories(Runtime);
    std::filesystem::permissions(Runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    qvtest::WritePlayerConfig(Home);
    // Titles of a few seconds count.
    WriteBytes(Work + "settings.txt", "FullAuto\r\nselfexit\r\nMinimum:2\r\n");
  }

  // A DVD-standard PAL program stream: a moving picture at 6 Mbit/s shown at Aspect, and a tone.
  std::string ProgramStream(const std::string& Path, const std::string& Aspect, const char* Format = "dvd")
  {
    const std::string Log = CommandOutput(
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 "
        "-t " + std::to_string(TitleSeconds) + " -target pal-dvd -b:v 6000k -aspect " + Aspect + " -c:a ac3 -ac 2 -f " +
        Format + " " + ShellQuoted(Path) + " 2>&1");
    EXPECT_TRUE(std::filesystem::exists(Path)) << Log;
    return Path;
  }
  // A DVD folder with one title per program stream, in order.
  bool DvdFolder(const std::string& Folder, const std::vector<std::string>& Titles)
  {
    for (const std::string& T : Titles)
      CommandOutput("VIDEO_FORMAT=PAL dvdauthor -o " + ShellQuoted(Folder) + " -t " + ShellQuoted(T) + " 2>&1");
    CommandOutput("VIDEO_FORMAT=PAL dvdauthor -o " + ShellQuoted(Folder) + " -T 2>&1");
    return std::filesystem::exists(Folder + "/VIDEO_TS/VIDEO_TS.IFO");
  }
  // The program on Source; its exit code.
  int RunProgram(const std::string& Source)
  {
    return qvtest::RunCommand("cd " + ShellQuoted(Dir) + " && timeout 300 env HOME=" + ShellQuoted(Home) +
                                  " XDG_DATA_HOME=" + ShellQuoted(Home + ".local/share") + " XDG_CONFIG_HOME=" +
                                  ShellQuoted(Home + ".config") + " XDG_RUNTIME_DIR=" + ShellQuoted(Runtime) +
                                  " QV_DISPLAY=headless " + QV_PROGRAM + " " + ShellQuoted(Source) + " 2>&1",
                              Output);
  }
  // The files the program made whose names begin with Stem, sorted.
  std::vector<std::string> Made(const std::string& Stem) const
  {
    std::vector<std::string> Files;
    for (const auto& E : std::filesystem::recursive_directory_iterator(Home)) {
      const std::string Path = E.path().string();
      if (E.is_regular_file() && Path.rfind(Work, 0) != 0 && E.path().filename().string().rfind(Stem, 0) == 0 &&
          E.path().extension() != ".jpg" && E.path().extension() != ".m3u")
        Files.push_back(Path);
    }
    std::sort(Files.begin(), Files.end());
    return Files;
  }
  // The file's streams as a viewer takes them: pictures that move, sound, Seconds long, shown at
  // Shape.
  void ExpectWhole(const std::string& File, double Seconds, double Shape)
  {
    SCOPED_TRACE(File);
    const qvtest::TMediaFacts F = qvtest::ReadMediaFacts(File);
    ASSERT_TRUE(F.HasVideo && F.HasAudio) << "video " << F.HasVideo << ", audio " << F.HasAudio;
    EXPECT_TRUE(qvtest::LastsAbout(F, Seconds, 0.5));
    EXPECT_GT(F.PeakDb, -40.0) << "no sound heard";
    EXPECT_TRUE(qvtest::KeepsAspect(qvtest::PictureInBars(File, F), Shape));
    const qvtest::TPictureCount Pictures = qvtest::CountPictures(File);
    EXPECT_GE(Pictures.Decoded, 10 * (Seconds - 0.5));
    EXPECT_GE(Pictures.Distinct * 10, Pictures.Decoded * 9) << Pictures.Distinct << " of " << Pictures.Decoded;
  }

  std::string Home, Work, Runtime, Output;
};

}  // namespace

// A disc image of a few megabytes is a DVD: each title comes out on its own, in its own shape.
TEST_F(DiscSourcesProgram, ASmallDiscImageGivesOneFilePerTitleInItsOwnShape)
{
  if (qvtest::ProgramOnPath("genisoimage").empty()) GTEST_SKIP() << "genisoimage is not installed: no disc image is made";
  const std::string Disc = Dir + "media/disc";
  ASSERT_TRUE(DvdFolder(Disc, {ProgramStream(Dir + "media/wide.mpg", "16:9"), ProgramStream(Dir + "media/narrow.mpg", "4:3")}));
  const std::string Image = Dir + "media/Two Titles.iso";
  const std::string Log =
      CommandOutput("genisoimage -quiet -dvd-video -V TWO_TITLES -o " + ShellQuoted(Image) + " " + ShellQuoted(Disc) + " 2>&1");
  ASSERT_TRUE(std::filesystem::exists(Image)) << Log;
  const auto Size = std::filesystem::file_size(Image);
  EXPECT_TRUE(Size > 7000000 && Size < 18000000) << Size << " bytes";
  std::filesystem::remove_all(Disc);

  ASSERT_EQ(RunProgram(Image), 0) << Output;
  const std::vector<std::string> Files = Made("Two Titles");
  ASSERT_EQ(Files.size(), 2u) << "one file per title\n" << Output;
  // A title's cut ends a little inside it.
  ExpectWhole(Files[0], TitleSeconds - 0.2, 16.0 / 9);
  ExpectWhole(Files[1], TitleSeconds - 0.2, 4.0 / 3);
}

// A VOB beside a folder that holds another disc converts as the video file it is.
TEST_F(DiscSourcesProgram, AVobBesideAnotherDiscConverts)
{
  const std::string Folder = Dir + "media/Recordings/";
  std::filesystem::create_directories(Folder);
  ASSERT_TRUE(DvdFolder(Folder + "Other Disc", {ProgramStream(Dir + "media/other.mpg", "4:3")}));
  const std::string Vob = ProgramStream(Folder + "news.vob", "16:9", "vob");
  ASSERT_EQ(RunProgram(Vob), 0) << Output;
  const std::vector<std::string> Files = Made("news");
  ASSERT_EQ(Files.size(), 1u) << Output;
  ExpectWhole(Files[0], TitleSeconds, 16.0 / 9);
}

// With subtitles always on, a title's own subtitle stream is drawn onto its pictures: the yellow
// subtitle in its place from its time to its end, and not before.
TEST_F(DiscSourcesProgram, ATitlesOwnSubtitlesAreDrawnWhenAlwaysOn)
{
  if (qvtest::ProgramOnPath("spumux").empty()) GTEST_SKIP() << "spumux is not installed: no subtitle is laid into a title";
  WriteBytes(Work + "settings.txt", "FullAuto\r\nselfexit\r\nMinimum:2\r\nAlwaysSubs\r\n");
  const std::string Plain = ProgramStream(Dir + "media/plain.mpg", "4:3"), Subtitled = Dir + "media/subtitled.mpg";
  CommandOutput("cd " + ShellQuoted(Dir + "media") + " && ffmpeg -v error -y -f lavfi -i color=c=yellow:size=240x80 "
                "-frames:v 1 -pix_fmt rgb24 s.png && echo '<subpictures><stream><spu start=\"00:00:02.00\" "
                "end=\"00:00:03.00\" image=\"s.png\" xoffset=\"400\" yoffset=\"420\"/></stream></subpictures>' > s.xml "
                "&& VIDEO_FORMAT=PAL spumux s.xml < plain.mpg > subtitled.mpg 2>/dev/null");
  const std::string Disc = Dir + "media/Subtitled Disc";
  CommandOutput("VIDEO_FORMAT=PAL dvdauthor -o " + ShellQuoted(Disc) + " -t -s en " + ShellQuoted(Subtitled) + " 2>&1");
  CommandOutput("VIDEO_FORMAT=PAL dvdauthor -o " + ShellQuoted(Disc) + " -T 2>&1");
  ASSERT_TRUE(std::filesystem::exists(Disc + "/VIDEO_TS/VTS_01_0.IFO")) << "the disc was not made";
  ASSERT_EQ(RunProgram(Disc), 0) << Output;
  const std::vector<std::string> Files = Made("Subtitled Disc");
  ASSERT_EQ(Files.size(), 1u) << Output;
  ExpectWhole(Files[0], TitleSeconds - 0.2, 4.0 / 3);
  // The middle of the subtitle's place, picture by picture: yellow is bright and far from blue.
  std::vector<double> Lit;
  std::istringstream Lines(CommandOutput("ffmpeg -nostdin -hide_banner -i " + ShellQuoted(Files[0]) +
                                         " -map 0:v:0 -vf crop=iw*0.2:ih*0.08:iw*0.62:ih*0.76,format=yuv420p,showinfo -f null - 2>&1"));
  for (std::string Line; std::getline(Lines, Line);) {
    const std::size_t Pts = Line.find(" pts_time:"), Mean = Line.find(" mean:[");
    double Y = 0, U = 0;
    if (Pts != std::string::npos && Mean != std::string::npos && std::sscanf(Line.c_str() + Mean + 7, "%lf %lf", &Y, &U) == 2 &&
        Y > 150 && U < 80)
      Lit.push_back(std::atof(Line.c_str() + Pts + 10));
  }
  ASSERT_FALSE(Lit.empty()) << "the subtitle is drawn\n" << Output;
  // Drawn from when its packet is read: up to a quarter of a second late, never early.
  EXPECT_GE(Lit.front(), 1.9);
  EXPECT_LE(Lit.front(), 2.25);
  EXPECT_NEAR(Lit.back(), 2.96, 0.1);
}

// A title whose sound ends 1.2 s before its pictures, as discs of ffmpeg's DVD muxer under
// dvdauthor end it (12 s of pictures, 10.8 s of sound), of three chapters and of one (a film
// authored without chapter marks, for which mplayer lists no chapter times): the file holds what
// the title holds, its pictures and its own sound, and the run ends with every job finished.
TEST_F(DiscSourcesProgram, ATitleWhoseSoundEndsBeforeItsPicturesConverts)
{
  const struct {
    const char* Name;
    const char* Chapters;
  } Cases[] = {{"Three Chapters", "-c 0,4,8"}, {"One Chapter", ""}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Mpg = Dir + "media/short.mpg", Disc = Dir + "media/" + C.Name;
    std::string Log;
    ASSERT_FALSE(qvtest::MakePalDvdTitle(Mpg, Disc, 12, 10.8, "-b:v 6000k -aspect 4:3", C.Chapters, Log).empty())
        << "the disc was not made\n" << Log;
    ASSERT_EQ(RunProgram(Disc), 0) << Output;
    const std::vector<std::string> Files = Made(C.Name);
    ASSERT_EQ(Files.size(), 1u) << Output;
    // A title's cut ends a little inside it.
    EXPECT_NEAR(qvtest::StreamEnd(Files[0], "v"), 11.8, 0.4) << "the pictures";
    EXPECT_NEAR(qvtest::StreamEnd(Files[0], "a"), 10.8, 0.3) << "the sound";
    const qvtest::TPictureCount Pictures = qvtest::CountPictures(Files[0]);
    EXPECT_GE(Pictures.Distinct * 10, Pictures.Decoded * 9) << Pictures.Distinct << " of " << Pictures.Decoded;
  }
}

// The same of GStreamer's DVD multiplexer (mpeg2enc and mplex), whose sound is MP2, a stream
// of its own on the disc (as on many PAL discs), and ends two seconds before its pictures (12 s
// of pictures, 10 s of a tone): the file holds each stream as the title holds it.
TEST_F(DiscSourcesProgram, AGStreamerTitleWhoseSoundEndsBeforeItsPicturesConverts)
{
  std::string Missing, Log;
  const std::string Mpg = qvtest::GstDvdProgramStreamShortSound(Dir + "media/gst.mpg", 12, 10, &Missing);
  if (Mpg.empty()) GTEST_SKIP() << Missing;
  const std::string Disc = Dir + "media/Mplex Short Sound";
  ASSERT_FALSE(qvtest::AuthorPalDvdTitle(Mpg, Disc, "-c 0,4,8", Log).empty()) << "the disc was not made\n" << Log;
  // How long the title's own streams last: its pictures at 25 a second (the last ones carry no
  // time of their own in the disc's packets), its sound to its last packet's end from the
  // pictures' start.
  const std::string Vob = Disc + "/VIDEO_TS/VTS_01_1.VOB";
  const double OwnPictures = qvtest::CountPictures(Vob).Decoded / 25.0;
  const double OwnSound = qvtest::StreamEnd(Vob, "a") - qvtest::StreamStart(Vob, "v");
  ASSERT_GT(OwnPictures - OwnSound, 1.5) << "the title's sound ends " << OwnSound << " s, its pictures " << OwnPictures << " s";
  ASSERT_EQ(RunProgram(Disc), 0) << Output;
  const std::vector<std::string> Files = Made("Mplex Short Sound");
  ASSERT_EQ(Files.size(), 1u) << Output;
  EXPECT_NEAR(qvtest::StreamEnd(Files[0], "v"), OwnPictures, 0.4) << "the pictures";
  EXPECT_NEAR(qvtest::StreamEnd(Files[0], "a"), OwnSound, 0.3) << "the sound";
  const qvtest::TPictureCount Pictures = qvtest::CountPictures(Files[0]);
  EXPECT_GE(Pictures.Distinct * 10, Pictures.Decoded * 9) << Pictures.Distinct << " of " << Pictures.Decoded;
}
