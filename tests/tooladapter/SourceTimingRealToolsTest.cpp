// Every stream whole and in time, through the work folder's encoder names and the installed
// tools: sources whose times mencoder would not keep (a sound that starts 2 s after the pictures,
// one that starts a second before them, a phone's variable picture rate, an AVI with dropped
// pictures, with and without sound) through a line of each family the program writes (mencoder's
// own AVI writer, the AAC pipe, a copied sound, "to MPEG" with encoded and with copied sound,
// ffmpeg's line, the Windows Media line). Measured stream by stream: the pictures start with the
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
#include "tests/support/MediaChecks.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/TempDirTest.h"

namespace {

enum TSource { LateSound, EarlySound, VariableRate, DroppedPictures, DroppedPicturesNoSound, SourceCount };

struct TSourceFacts {
  const char* File;
  double Pictures;           // how long the pictures last (from the file's start)
  double Sound;              // where the sound ends; 0: no sound
  double Onset;              // where its tone starts
  int SourcePictures;        // distinct pictures in the source
  // When to compare the picture shown with the source's, and the source's time of the picture
  // that should show then (the last one before a gap).
  std::vector<std::pair<double, double>> Times;
};

// The early sound's pictures start a second into the file: the first one is shown from the
// start.
const TSourceFacts Facts[SourceCount] = {
    {"late sound.mkv", 6.0, 6.0, 2.0, 150, {{1.0, 1.0}, {5.0, 5.0}}},
    {"early sound.mkv", 6.0, 6.0, 0.0, 125, {{0.5, 0.5}, {3.0, 3.0}}},
    {"phone.mp4", 10.0, 10.0, 0.0, 200, {{2.0, 2.0}, {7.0, 7.0}, {9.5, 9.5}}},
    {"capture.avi", 6.8, 8.0, 0.0, 80, {{2.5, 2.5}, {3.5, 2.76}, {6.5, 6.5}}},
    {"capture silent.avi", 6.8, 0.0, 0.0, 80, {{2.5, 2.5}, {3.5, 2.76}, {6.5, 6.5}}},
};

std::string SourceDir;

// Pictures of Rate a second for Seconds, as described above.
std::string Pictures(int Rate, int Seconds)
{
  return "-f lavfi -i 'nullsrc=s=160x120:r=" + std::to_string(Rate) + ":d=" + std::to_string(Seconds) +
         ",geq=lum=if(lt(X\\,W/2)\\,T*20\\,mod(X*3+Y*5+N*11\\,256)):cb=128:cr=128,format=yuv420p' ";
}

std::string Tone(double Seconds)
{
  return "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + std::to_string(Seconds) + " ";
}

enum TFamily { MencoderAvi, AacPipe, CopiedSound, ToMpeg, ToMpegCopiedSound, Ffmpeg, WindowsMedia };

struct TCase {
  const char* Name;
  TSource Source;
  TFamily Family;
};

std::ostream& operator<<(std::ostream& Out, const TCase& C) { return Out << C.Name; }

// clang-format off
const TCase Cases[] = {
    {"LateSoundMencoderAvi",       LateSound,  MencoderAvi},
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
      Add(Scale);
      Add({"-ovc", "lavc", "-oac", "mp3lame", "-lameopts", "vbr=0:cbr:aq=9:fast:br=128", "-lavcopts",
           "vcodec=mpeg4:vbitrate=400", "-ffourcc", "DIVX", "-af", "channels=2,volume=0"});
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
    const std::string Ff = "ffmpeg -nostdin -v error -y ";
    auto Q = [](TSource S) { return qvtest::ShellQuoted(SourceDir + Facts[S].File); };
    // The sound 2 s after the pictures; the pictures a second after the sound.
    qvtest::CommandOutput(Ff + Pictures(25, 6) + "-itsoffset 2 " + Tone(4) +
                          "-map 0:v -map 1:a -c:v mpeg4 -q:v 4 -c:a mp3 -ac 2 " + Q(LateSound));
    qvtest::CommandOutput(Ff + Tone(6) + "-itsoffset 1 " + Pictures(25, 5) +
                          "-map 1:v -map 0:a -c:v mpeg4 -q:v 4 -c:a mp3 -ac 2 " + Q(EarlySound));
    // 5 s at 30 pictures a second, then 5 s at 10, each picture at its own time.
    qvtest::CommandOutput(Ff + Pictures(30, 10) + Tone(10) +
                          "-vf \"select='lt(n,150)+not(mod(n,3))',setpts='if(lt(N,150),N/30,5+(N-150)/10)/TB'\" "
                          "-fps_mode vfr -c:v libx264 -preset ultrafast -c:a aac " + Q(VariableRate));
    // 20 of every 50 pictures kept at their times: ffmpeg's AVI writer leaves empty chunks for
    // the others, as capture programs do for the pictures they dropped.
    qvtest::CommandOutput(Ff + Pictures(25, 8) + Tone(8) +
                          "-vf \"select='lt(mod(n,50),20)'\" -fps_mode passthrough -c:v mpeg4 -q:v 4 -c:a mp3 -ac 2 " +
                          Q(DroppedPictures));
    qvtest::CommandOutput(Ff + "-i " + Q(DroppedPictures) + " -map 0:v -c copy " + Q(DroppedPicturesNoSound));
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

// Where the tone starts (the end of the silence at the file's start, 0 without one) and where
// the sound ends, as a player lays the sound out beside the pictures from the file's start.
struct TSoundTimes {
  double Onset = NAN, End = NAN;
};

TSoundTimes SoundTimes(const std::string& File)
{
  std::istringstream Lines(qvtest::CommandOutput(
      "ffmpeg -nostdin -hide_banner -i " + qvtest::ShellQuoted(File) +
      " -map 0:v:0 -map 0:a:0 -c:v copy -af aresample=async=1:first_pts=0,silencedetect=n=-30dB:d=0.05,ashowinfo"
      " -f null - 2>&1"));
  TSoundTimes T;
  bool Leading = false;
  for (std::string Line; std::getline(Lines, Line);) {
    if (const std::size_t At = Line.find("silence_start: "); At != std::string::npos && std::isnan(T.Onset)) {
      Leading = std::atof(Line.c_str() + At + 15) <= 0.05;
      if (!Leading) T.Onset = 0;
    } else if (const std::size_t End = Line.find("silence_end: "); End != std::string::npos && Leading) {
      T.Onset = std::atof(Line.c_str() + End + 13);
      Leading = false;
    }
    const std::size_t Pts = Line.find(" pts_time:"), Samples = Line.find(" nb_samples:"), Rate = Line.find(" rate:");
    if (Pts != std::string::npos && Samples != std::string::npos && Rate != std::string::npos) {
      const double R = std::atof(Line.c_str() + Rate + 6);
      if (R > 0) T.End = std::atof(Line.c_str() + Pts + 10) + std::atof(Line.c_str() + Samples + 12) / R;
    }
  }
  if (std::isnan(T.Onset) && !std::isnan(T.End)) T.Onset = 0;
  return T;
}

// The mean brightness of the left half of the picture shown at Seconds from the file's start.
double Brightness(const std::string& File, double Seconds)
{
  const std::string Grey = qvtest::CommandOutput("ffmpeg -nostdin -v error -i " + qvtest::ShellQuoted(File) + " -ss " +
                                                 std::to_string(Seconds) +
                                                 " -map 0:v:0 -frames:v 1 -vf scale=16:8 -f rawvideo -pix_fmt gray -");
  if (Grey.size() != 128) return NAN;
  double Sum = 0;
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 1; X < 7; ++X) Sum += static_cast<unsigned char>(Grey[static_cast<std::size_t>(Y * 16 + X)]);
  return Sum / 48;
}

}  // namespace

TEST_P(SourceTimingRealTools, EveryStreamWholeAndInTime)
{
  const TCase& C = GetParam();
  const TSourceFacts& S = Facts[C.Source];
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
  ASSERT_TRUE(F.HasVideo) << F.Format;
  const double Zero = F.Format == "mpeg" && !std::isnan(F.FormatStart) ? F.FormatStart : 0;
  EXPECT_NEAR(F.VideoStart - Zero, 0, 0.05) << "the pictures start with the file";
  EXPECT_NEAR(qvtest::StreamEnd(Out, "v") - Zero, S.Pictures, 0.25) << "the pictures' length";
  EXPECT_EQ(F.HasAudio, S.Sound > 0);
  if (S.Sound > 0 && F.HasAudio) {
    const TSoundTimes Sound = SoundTimes(Out);
    EXPECT_NEAR(Sound.End, S.Sound, 0.25) << "where the sound ends";
    EXPECT_NEAR(Sound.Onset, S.Onset, 0.1) << "where the tone starts";
    // An encoded sound starts with the pictures, silence before the tone: a player that starts
    // every stream at once hears it in its place. A copied one is the source's own.
    if (C.Family != CopiedSound && C.Family != ToMpegCopiedSound) {
      EXPECT_TRUE(qvtest::StartTogether(F));
    }
  }
  for (const auto& [Seconds, Picture] : S.Times)
    EXPECT_NEAR(Brightness(Out, Seconds), Brightness(Source, Picture), 6)
        << "the picture shown at " << Seconds << " s is the source's of " << Picture << " s";
  const qvtest::TPictureCount Count = qvtest::CountPictures(Out);
  EXPECT_GE(Count.Distinct, S.SourcePictures - 3) << "of " << Count.Decoded << " decoded pictures";
}

INSTANTIATE_TEST_SUITE_P(Families, SourceTimingRealTools, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TCase>& Info) { return std::string(Info.param.Name); });
