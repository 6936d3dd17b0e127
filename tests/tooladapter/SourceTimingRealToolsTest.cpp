// Every stream whole and in time, through the work folder's encoder names and the installed
// tools: sources whose times mencoder would not keep (a sound that starts 2 s after the pictures,
// one that starts a second before them, a phone's variable picture rate, an AVI with dropped
// pictures, with and without sound) through a line of each family the program writes (mencoder's
// own AVI writer, with closed captions asked of a source without them too, the AAC pipe, a copied sound, "to MPEG" with encoded and with copied sound,
// ffmpeg's line, the Windows Media line, the audio-only line). Measured stream by stream: the pictures start with the
// file and last what the source's do, the sound lasts what it plays in the source and its tone
// starts where the source's does (±0.1 s), and the picture shown at a time is the source's
// picture of that time (the left half of every source picture is as bright as 20 times its time
// in seconds; the right half moves). The sources are made once for the suite; short and small.
// Skipped with a message when a tool is missing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DistinctPictures.h"
#include "tests/support/FlashAndBeep.h"
#include "tests/support/MediaChecks.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/TempDirTest.h"
#include "tests/support/TimedSources.h"

namespace {

using qvtest::DroppedPictures;
using qvtest::DroppedPicturesNoSound;
using qvtest::EarlySound;
using qvtest::LateSound;
using qvtest::VariableRate;

std::string SourceDir;

enum TFamily { MencoderAvi, MencoderAviCaptions, AacPipe, CopiedSound, ToMpeg, ToMpegCopiedSound, Ffmpeg, WindowsMedia, SoundAlone };

struct TCase {
  const char* Name;
  qvtest::TTimedSource Source;
  TFamily Family;
};

std::ostream& operator<<(std::ostream& Out, const TCase& C) { return Out << C.Name; }

// clang-format off
const TCase Cases[] = {
    {"LateSoundMencoderAvi",       LateSound,  MencoderAvi},
    {"LateSoundMencoderAviCaptions", LateSound, MencoderAviCaptions},
    {"LateSoundAacPipe",           LateSound,  AacPipe},
    {"LateSoundCopied",            LateSound,  CopiedSound},
    {"LateSoundToMpeg",            LateSound,  ToMpeg},
    {"LateSoundToMpegCopied",      LateSound,  ToMpegCopiedSound},
    {"LateSoundFfmpeg",            LateSound,  Ffmpeg},
    {"LateSoundWindowsMedia",      LateSound,  WindowsMedia},
    {"EarlySoundMencoderAvi",      EarlySound, MencoderAvi},
    {"EarlySoundAacPipe",          EarlySound, AacPipe},
    {"VariableRateMencoderAvi",    VariableRate, MencoderAvi},
    {"VariableRateAacPipe",        VariableRate, AacPipe},
    {"VariableRateFfmpeg",         VariableRate, Ffmpeg},
    {"DroppedPicturesMencoderAvi", DroppedPictures, MencoderAvi},
    {"DroppedPicturesCopied",      DroppedPictures, CopiedSound},
    {"DroppedPicturesNoSoundMencoderAvi", DroppedPicturesNoSound, MencoderAvi},
    {"DroppedPicturesNoSoundCopied",      DroppedPicturesNoSound, CopiedSound},
    {"EarlySoundAlone",            EarlySound, SoundAlone},
    {"VariableRateSoundAlone",     VariableRate, SoundAlone},
};
// clang-format on

// The tool name and arguments of a family's line for Source into Out (whose extension it gives).
void LineOf(TFamily Family, const std::string& Work, const std::string& Source, std::string& Tool,
            std::vector<std::string>& Args, std::string& Extension)
{
  const std::vector<std::string> Scale = {"-vf", "harddup,scale=160:120,"};
  const std::vector<std::string> Dvd = {"-ofps", "30000/1001", "-vf", "harddup,scale=352:240,", "-of", "mpeg", "-mpegopts",
                                        "format=dvd:tsaf", "-ovc", "lavc"};
  const std::string Mpeg2 = "vcodec=mpeg2video:vrc_buf_size=1835:vrc_maxrate=9800:vbitrate=2000:keyint=15:vstrict=0";
  Tool = "mencoder.exe";
  Args = {Source};
  auto Add = [&](const std::vector<std::string>& More) { Args.insert(Args.end(), More.begin(), More.end()); };
  switch (Family) {
    case MencoderAvi:
    case MencoderAviCaptions:
      Add(Scale);
      Add({"-ovc", "lavc", "-oac", "mp3lame", "-lameopts", "vbr=0:cbr:aq=9:fast:br=128", "-lavcopts",
           "vcodec=mpeg4:vbitrate=400", "-ffourcc", "DIVX", "-af", "channels=2,volume=0"});
      // "Enable Closed Caption" on a source without them.
      if (Family == MencoderAviCaptions) Add({"-subcc", "-subfont-autoscale", "1", "-spuaa", "4"});
      Extension = "avi";
      break;
    case AacPipe:
      Add(Scale);
      Add({"-ovc", "lavc", "-lavcopts", "aglobal=1:vglobal=1:aic=2:vcodec=mpeg4:vbitrate=400", "-oac", "faac", "-faacopts",
           "br=96:mpeg=4:object=2:raw", "-of", "lavf", "-lavfopts", "format=mp4", "-af", "channels=2,volume=0"});
      Extension = "mp4";
      break;
    case CopiedSound:
      Add(Scale);
      Add({"-ovc", "lavc", "-oac", "copy", "-lavcopts", "vcodec=mpeg4:vbitrate=400", "-ffourcc", "DX50"});
      Extension = "avi";
      break;
    case ToMpeg:
      Add(Dvd);
      Add({"-oac", "lavc", "-lavcopts", Mpeg2 + ":acodec=mp2:abitrate=192", "-af", "channels=2,volume=0"});
      Extension = "mpg";
      break;
    case ToMpegCopiedSound:
      Add(Dvd);
      Add({"-oac", "copy", "-lavcopts", Mpeg2});
      Extension = "mpg";
      break;
    case Ffmpeg:
      Tool = "ffmpeg.exe";
      Args = {"-i", Source, "-y", "-f", "psp", "-vcodec", "h264", "-level", "13", "-b", "400", "-bt", "768k", "-maxrate",
              "768k", "-g", "250", "-coder", "1", "-acodec", "aac", "-ac", "2", "-ab", "96k", "-vol", "256", "-s", "160x120"};
      Extension = "MP4";
      return;
    case SoundAlone:
      // The audio-only preset: the sound alone, as MP3.
      Add({"-ovc", "copy", "-oac", "mp3lame", "-lameopts", "vbr=0:cbr:aq=9:br=128", "-of", "rawaudio"});
      Extension = "mp3";
      break;
    case WindowsMedia:
      Tool = "qvcscript.exe";
      Args = {Work + "/wmcmd.vbs", "-input", Source, "-v_width", "160", "-v_height", "120", "-time", "0", "end",
              "-v_codec", "WMV9", "-v_bitrate", "400000", "-v_mode", "0", "-a_setting", "128_44_2"};
      Extension = "wmv";
      return;
  }
}

class SourceTimingRealTools : public TTempDirTest, public ::testing::WithParamInterface<TCase> {
public:
  static void SetUpTestSuite()
  {
    if (qvtest::FirstMissingProgram({"mencoder", "ffmpeg", "ffprobe"})) return;
    std::string Folder = testing::TempDir() + "qv-timing-XXXXXX";
    if (!mkdtemp(Folder.data())) return;
    SourceDir = Folder + "/";
    qvtest::MakeTimedSources(SourceDir);
  }
  static void TearDownTestSuite()
  {
    if (!SourceDir.empty()) std::filesystem::remove_all(SourceDir);
    SourceDir.clear();
  }

protected:
  void SetUp() override
  {
    TTempDirTest::SetUp();
    if (const char* Missing = qvtest::FirstMissingProgram({"mencoder", "ffmpeg", "ffprobe"}))
      GTEST_SKIP() << Missing << " is not installed";
    ASSERT_FALSE(SourceDir.empty());
    Work = Dir + "work";
    std::filesystem::create_directories(Work);
    std::filesystem::create_directories(Dir + "tmp");
    for (const char* Name : {"mencoder.exe", "ffmpeg.exe", "qvcscript.exe"})
      std::filesystem::create_symlink(QV_TOOL_ADAPTER, Work + "/" + Name);
  }
  std::string Work;
};

}  // namespace

TEST_P(SourceTimingRealTools, EveryStreamWholeAndInTime)
{
  const TCase& C = GetParam();
  const qvtest::TTimedSourceFacts& S = qvtest::TimedSourceFacts(C.Source);
  const std::string Source = SourceDir + S.File;
  ASSERT_TRUE(std::filesystem::exists(Source)) << "the source was not made";
  std::string Tool, Extension;
  std::vector<std::string> Args;
  LineOf(C.Family, Work, Source, Tool, Args, Extension);
  const std::string Out = Dir + "out." + Extension;
  if (C.Family != Ffmpeg) Args.push_back(C.Family == WindowsMedia ? "-output" : "-o");
  Args.push_back(Out);
  std::string Command = "TMPDIR=" + qvtest::ShellQuoted(Dir + "tmp") + " " + qvtest::ShellQuoted(Work + "/" + Tool);
  for (const std::string& A : Args) Command += " " + qvtest::ShellQuoted(A);
  std::string Output;
  ASSERT_EQ(qvtest::RunCommand(Command + " 2>&1", Output), 0) << Output.substr(Output.size() > 3000 ? Output.size() - 3000 : 0);

  const qvtest::TMediaFacts F = qvtest::ReadMediaFacts(Out);
  if (C.Family == SoundAlone) {
    // The sound alone (of a source whose tone starts with it) lasts what the source's does.
    ASSERT_TRUE(F.HasAudio && !F.HasVideo) << F.Format;
    EXPECT_NEAR(qvtest::StreamEnd(Out, "a"), S.Sound, 0.1) << "where the sound ends";
    return;
  }
  ASSERT_TRUE(F.HasVideo) << F.Format;
  const double Zero = F.Format == "mpeg" && !std::isnan(F.FormatStart) ? F.FormatStart : 0;
  EXPECT_NEAR(F.VideoStart - Zero, 0, 0.05) << "the pictures start with the file";
  EXPECT_NEAR(qvtest::StreamEnd(Out, "v") - Zero, S.Pictures, 0.25) << "the pictures' length";
  EXPECT_EQ(F.HasAudio, S.Sound > 0);
  if (S.Sound > 0 && F.HasAudio) {
    const qvtest::TSoundTimes Sound = qvtest::SoundTimes(Out);
    EXPECT_NEAR(Sound.End, S.Sound, 0.25) << "where the sound ends";
    EXPECT_NEAR(Sound.Onset, S.Onset, 0.1) << "where the tone starts";
    // An encoded sound starts with the pictures, silence before the tone: a player that starts
    // every stream at once hears it in its place. A copied one is the source's own.
    if (C.Family != CopiedSound && C.Family != ToMpegCopiedSound) {
      EXPECT_TRUE(qvtest::StartTogether(F));
    }
  }
  for (const auto& [Seconds, Picture] : S.Times)
    EXPECT_NEAR(qvtest::LeftBrightness(Out, Seconds), qvtest::LeftBrightness(Source, Picture), 6)
        << "the picture shown at " << Seconds << " s is the source's of " << Picture << " s";
  const qvtest::TPictureCount Count = qvtest::CountPictures(Out);
  EXPECT_GE(Count.Distinct, S.SourcePictures - 3) << "of " << Count.Decoded << " decoded pictures";
}

// An MPEG-2 elementary stream that ffmpeg put into a program stream as it came: its pictures
// carry no times, so a seek finds nothing in them (ffmpeg's reading handed mencoder no picture,
// and the job failed). A cut of it starts where it says, in step, for its length.
TEST_F(SourceTimingRealTools, AStreamWhosePicturesCarryNoTimesIsCutWhereTheCutSays)
{
  const std::string Es = Dir + "pictures.m2v", Sound = Dir + "sound.ac3", Source = Dir + "-untimed.vob";
  // Black pictures that turn white, and a silence that beeps, from 5 s to 5.2 s.
  qvtest::CommandOutput("ffmpeg -nostdin -v error -y -f lavfi -i \"color=black:size=320x240:rate=25,drawbox=color=white:"
                        "t=fill:enable='between(t,5,5.2)'\" -t 10 -c:v mpeg2video -b:v 2M -g 12 -f mpeg2video " +
                        qvtest::ShellQuoted(Es));
  qvtest::CommandOutput("ffmpeg -nostdin -v error -y -f lavfi -i \"sine=frequency=440:sample_rate=48000,volume=0:"
                        "enable='not(between(t,5,5.2))'\" -t 10 -c:a ac3 " + qvtest::ShellQuoted(Sound));
  qvtest::CommandOutput("ffmpeg -nostdin -v error -y -i " + qvtest::ShellQuoted(Es) + " -i " + qvtest::ShellQuoted(Sound) +
                        " -c copy -f vob " + qvtest::ShellQuoted("file:" + Source));
  ASSERT_TRUE(std::filesystem::exists(Source));
  ASSERT_EQ(qvtest::CommandOutput("ffprobe -v error -select_streams v -read_intervals %+#3 -show_entries packet=pts -of csv=p=0 " +
                                  qvtest::ShellQuoted("file:" + Source)),
            "N/A\nN/A\nN/A\n")
      << "the source's pictures carry no times";
  const std::string Out = Dir + "out.avi";
  std::string Output;
  // The source's name starts with '-': it goes as "./-untimed.vob", as the program names it.
  ASSERT_EQ(qvtest::RunCommand("cd " + qvtest::ShellQuoted(Dir) + " && TMPDIR=" + qvtest::ShellQuoted(Dir + "tmp") + " " +
                                   qvtest::ShellQuoted(Work + "/mencoder.exe") +
                                   " ./" + qvtest::ShellQuoted(Source.substr(Dir.size())) +
                                   " -ss 3 -endpos 4 -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800 -oac mp3lame -lameopts "
                                   "vbr=0:cbr:br=128 -af channels=2 -o " + qvtest::ShellQuoted(Out) + " 2>&1",
                               Output),
            0)
      << Output;
  const qvtest::TMediaFacts F = qvtest::ReadMediaFacts(Out);
  ASSERT_TRUE(F.HasVideo && F.HasAudio) << F.Format;
  EXPECT_NEAR(qvtest::StreamEnd(Out, "v"), 4, 0.1) << "the pictures' length";
  EXPECT_NEAR(qvtest::StreamEnd(Out, "a"), 4, 0.15) << "the sound's length";
  EXPECT_NEAR(qvtest::FlashTime(Out, 128), 2, 0.1) << "the flash";
  EXPECT_NEAR(qvtest::BeepTime(Out), 2, 0.1) << "the beep";
}

INSTANTIATE_TEST_SUITE_P(Families, SourceTimingRealTools, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TCase>& Info) { return std::string(Info.param.Name); });
