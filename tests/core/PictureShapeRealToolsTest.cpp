// The picture's shape and turn through identification and conversion with the real tools:
// sources of non-square pixels (DVD titles flagged 16:9 and 4:3, a DVD-style program stream, a
// DV AVI, a broadcast transport stream) and a phone's portrait clip (stored on its side with a
// quarter turn in its track matrix) are identified by the real mplayer and ffprobe and
// converted to devices of different containers. Each output must show the source's shape
// (width times pixel shape over height, as ffprobe reads it) within 2 %, and the portrait clip
// must come out upright. Skipped with a message when a tool is missing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <iostream>
#include <stdio.h>

#include "JobListTestSupport.h"
#include "RealToolJobTest.h"
#include "core/CropDetect.h"
#include "core/DetectionWatchdog.h"
#include "core/DvdScan.h"
#include "core/RunControl.h"
#include "core/XcCreateProcess.h"
#include "core/qv_convert.h"
#include "core/qv_detect.h"
#include "platform/os/ToolLinks.h"
#include "tests/support/MediaChecks.h"
#include "tests/support/ShellCommands.h"

using namespace jobtest;

namespace {

using qvtest::CommandOutput;
using qvtest::ShellQuoted;

// The test pattern of DVD size with an orange edge: the picture's first and last rows and columns
// are lit, told apart from black bars.
constexpr const char* EdgedTestPicture = "testsrc=size=720x576:rate=25,drawbox=color=orange:t=8";

class TPictureShapeRealTools : public TRealToolJobTest {
protected:
  std::string Make(const std::string& Name, const std::string& Arguments)
  {
    const std::string Path = Dir + "media/" + Name;
    const std::string Errors = CommandOutput("ffmpeg -v error -y " + Arguments + " " + ShellQuoted(Path) + " 2>&1");
    EXPECT_TRUE(std::filesystem::exists(Path)) << Errors;
    return Path;
  }
  // A DVD folder of one PAL title flagged Aspect ("16:9" or "4:3"); "" when dvdauthor is missing.
  std::string MakeDvd(const std::string& Name, const std::string& Aspect)
  {
    if (qvtest::ProgramOnPath("dvdauthor").empty()) return "";
    const std::string Disc = Dir + Name, Mpeg = Dir + Name + ".mpg";
    CommandOutput("ffmpeg -v error -y -f lavfi -i " + std::string(EdgedTestPicture) +
                  " -f lavfi -i sine=sample_rate=48000 -t 2 -target pal-dvd -aspect " + Aspect + " " + ShellQuoted(Mpeg));
    CommandOutput("VIDEO_FORMAT=PAL dvdauthor -o " + ShellQuoted(Disc) + " -t " + ShellQuoted(Mpeg) + " 2>&1");
    CommandOutput("VIDEO_FORMAT=PAL dvdauthor -o " + ShellQuoted(Disc) + " -T 2>&1");
    return std::filesystem::exists(Disc + "/VIDEO_TS/VTS_01_1.VOB") ? Disc : "";
  }
  std::string Probe(const std::string& File, const std::string& What)
  {
    std::string S = CommandOutput("ffprobe -v error " + What + " " + ShellQuoted(File));
    while (!S.empty() && (S.back() == '\n' || S.back() == '\r')) S.pop_back();
    return S;
  }
  // The shape a player shows: width times the pixel shape over height (square pixels where the
  // file names none).
  double ShownShape(const std::string& File)
  {
    const std::string S = Probe(File, "-select_streams v:0 -show_entries stream=width,height,sample_aspect_ratio -of csv=p=0");
    int W = 0, H = 0, Num = 0, Den = 0;
    if (sscanf(S.c_str(), "%d,%d,%d:%d", &W, &H, &Num, &Den) < 2 || H <= 0) return 0;
    return Num > 0 && Den > 0 ? double(W) * Num / Den / H : double(W) / H;
  }
  // The picture inside its frame as a player shows it, in the first picture of File: the box
  // inside its black bars (qvtest::LitBox), its width times the pixel shape over its height.
  struct TShownPicture {
    int FrameW = 0, FrameH = 0;
    int BoxW = 0, BoxH = 0;
    double Sar = 1;  // the pixel shape the file declares (1 where it names none)
    double Shape = 0;
  };
  TShownPicture ShownPicture(const std::string& File)
  {
    TShownPicture P;
    const std::string S = Probe(File, "-select_streams v:0 -show_entries stream=width,height,sample_aspect_ratio -of csv=p=0");
    int Num = 0, Den = 0;
    if (sscanf(S.c_str(), "%d,%d,%d:%d", &P.FrameW, &P.FrameH, &Num, &Den) < 2) return P;
    const qvtest::TLitBox Box = qvtest::LitBox(File, P.FrameW, P.FrameH);
    P.BoxW = Box.Width;
    P.BoxH = Box.Height;
    if (Num > 0 && Den > 0) P.Sar = double(Num) / Den;
    if (P.BoxH > 0) P.Shape = P.BoxW * P.Sar / P.BoxH;
    return P;
  }
  // The mean brightness of the rows of the first picture of File, scaled to 9 x 16 (as a
  // player shows it, its matrix applied).
  std::vector<double> RowBrightness(const std::string& File)
  {
    const std::string Raw = CommandOutput("ffmpeg -v error -i " + ShellQuoted(File) +
                                          " -frames:v 1 -vf scale=9:16 -f rawvideo -pix_fmt gray - 2>/dev/null");
    std::vector<double> Rows;
    for (size_t R = 0; R + 9 <= Raw.size() && Rows.size() < 16; R += 9) {
      double Sum = 0;
      for (size_t C = 0; C < 9; ++C) Sum += static_cast<unsigned char>(Raw[R + C]);
      Rows.push_back(Sum / 9);
    }
    return Rows;
  }
  bool RedOnTop(const std::string& File)
  {
    const std::vector<double> Rows = RowBrightness(File);
    return Rows.size() == 16 && Rows.front() > Rows.back() + 25 && Rows[8] < Rows.front() - 25;
  }
  // A phone's portrait clip: an upright 720x1280 picture with a red band at its top, stored on
  // its side as 1280x720 with the quarter turn in its track's matrix that shows it upright
  // (the tag's sense differs between ffmpeg versions: the one that shows it upright is kept).
  std::string MakePortraitClip()
  {
    const std::string Stored = Make("stored.mp4", "-f lavfi -i \"color=red:size=720x160:rate=25[a];"
                                    "color=blue:size=720x1120:rate=25[b];[a][b]vstack,transpose=cclock\" "
                                    "-f lavfi -i sine=sample_rate=44100 -t 2 -c:v libx264 -pix_fmt yuv420p -c:a aac");
    const std::string Phone = Dir + "media/Phone Clip.mp4";
    for (const char* Turn : {"270", "90"}) {
      CommandOutput("ffmpeg -v error -y -i " + ShellQuoted(Stored) + " -c copy -metadata:s:v:0 rotate=" + Turn + " " +
                    ShellQuoted(Phone) + " 2>&1");
      if (RedOnTop(Phone)) return Phone;
    }
    return "";
  }
  void Convert()
  {
    GoClick();
    EXPECT_FALSE(Converting);
  }
  std::string Output(int R) { return Job(jcOutFolder, R) + Job(jcFileName, R); }
  int UsedQueueRows() const
  {
    int N = 0;
    for (int R = 1; R < Form->StringGrid1->GetRowCount(); ++R)
      if (!Form->StringGrid1->GetCells(scNumber, R).empty()) ++N;
    return N;
  }

};

TDevice Device(const char* Name, const char* Preset, const char* Screen)
{
  TDevice D;
  D.Name = Name;
  D.Preset = Preset;
  D.Screen = Screen;
  D.Upscaling = "Yes";
  return D;
}

}  // namespace

// Sources of non-square pixels, identified and converted to an AVI, an MP4 and a DVD-style
// MPEG device: every output shows its source's shape within 2 %.
TEST_F(TPictureShapeRealTools, OutputsShowTheSourcesShape)
{
  struct TSource {
    std::string Path;   // what is identified (a file or a DVD folder)
    std::string Video;  // the file whose shape ffprobe reads
  };
  std::vector<TSource> Sources;
  const std::string Picture = std::string("-f lavfi -i ") + EdgedTestPicture;
  const std::string Mpg = Make("Wide Program.mpg", Picture + " -f lavfi -i sine=sample_rate=48000 -t 2 -target pal-dvd "
                               "-aspect 16:9");
  const std::string Dv = Make("Camera.avi", Picture + " -f lavfi -i sine=sample_rate=48000 -t 2 -c:v dvvideo -aspect 4:3 "
                              "-pix_fmt yuv420p -c:a pcm_s16le");
  const std::string Ts = Make("Broadcast.ts", Picture + " -f lavfi -i sine=sample_rate=48000 -t 2 -c:v mpeg2video -b:v 4M "
                              "-aspect 16:9 -c:a mp2 -f mpegts");
  for (const std::string& F : {Mpg, Dv, Ts}) Sources.push_back({F, F});
  const std::string WideDisc = MakeDvd("Wide Disc", "16:9"), NarrowDisc = MakeDvd("Narrow Disc", "4:3");
  if (WideDisc.empty() || NarrowDisc.empty()) {
    std::cout << "dvdauthor is not installed: the DVD titles are left out\n";
  } else {
    for (const std::string& D : {WideDisc, NarrowDisc}) Sources.push_back({D, D + "/VIDEO_TS/VTS_01_1.VOB"});
  }
  for (const TSource& S : Sources) {
    if (std::filesystem::is_directory(S.Path))
      ScanDvd(S.Path, std::filesystem::path(S.Path).filename().string());
    else
      DetectFile(S.Path);
  }
  const int SourceRows = UsedQueueRows();
  ASSERT_EQ(SourceRows, static_cast<int>(Sources.size())) << Form->log->GetText();
  for (const TDevice& D : {Device("Xvid Player", "xvid_mp3", "320x240"), Device("Ipod", "h264_ipod", "320x240"),
                           Device("to MPEG", "mpeg2_mp2", "720x576")})
    AddDevice(D);
  Convert();
  ASSERT_EQ(JobRows(), 3 * SourceRows);
  for (int R = 1; R <= JobRows(); ++R) {
    const int S = std::stoi(Job(jcSourceRow, R));
    const std::string Video = Sources[static_cast<size_t>(S - 1)].Video;
    SCOPED_TRACE(Video + " to " + Job(jcDeviceTitle, R));
    EXPECT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R) << Form->log->GetText();
    if (!std::filesystem::exists(Output(R))) {
      ADD_FAILURE() << "no output " << Output(R);
      continue;
    }
    const double Source = ShownShape(Video), Shown = ShownPicture(Output(R)).Shape;
    ASSERT_GT(Source, 0);
    EXPECT_NEAR(Shown / Source, 1.0, 0.02) << "shown " << Shown << " of a source shown at " << Source
                                           << "; the source row's display size "
                                           << Form->StringGrid1->GetCells(scDisplayWidth, S) << "x"
                                           << Form->StringGrid1->GetCells(scDisplayHeight, S);
  }
}

// A phone's portrait clip: identification reads the turn, and every output is portrait and
// upright (the red band at its top), through mencoder to an AVI and an MP4, and through ffmpeg.
TEST_F(TPictureShapeRealTools, PortraitClipComesOutUpright)
{
  const std::string Phone = MakePortraitClip();
  ASSERT_FALSE(Phone.empty()) << "no turn of ffmpeg's shows the test clip upright";
  DetectFile(Phone);
  ASSERT_EQ(UsedQueueRows(), 1);
  EXPECT_EQ(Form->StringGrid1->GetCells(scWidth, 1), "1280");
  EXPECT_EQ(Form->StringGrid1->GetCells(scTurn, 1), "90");
  for (const TDevice& D : {Device("Xvid Player", "xvid_mp3", "480x272"), Device("Ipod", "h264_ipod", "320x240"),
                           Device("Psp", "h264_psp2", "480x272")})
    AddDevice(D);
  Convert();
  ASSERT_EQ(JobRows(), 3);
  for (int R = 1; R <= 3; ++R) {
    SCOPED_TRACE(Job(jcDeviceTitle, R));
    EXPECT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R) << Form->log->GetText();
    if (!std::filesystem::exists(Output(R))) {
      ADD_FAILURE() << "no output " << Output(R);
      continue;
    }
    const TShownPicture P = ShownPicture(Output(R));
    EXPECT_NEAR(P.Shape, 720.0 / 1280, 720.0 / 1280 * 0.02)
        << "portrait, of the clip's shape: " << P.BoxW << "x" << P.BoxH << " in " << P.FrameW << "x" << P.FrameH;
    EXPECT_TRUE(RedOnTop(Output(R))) << "upright";
  }
}

// The frame is one the device plays (each side a multiple of 16, or the screen's) and the
// picture inside it keeps its source's shape within 2 %, black bars filling the rest: sources
// whose crop window (rounded to 16) is not their size (160x120, 480x270, 640x360, 854x480), a
// DVD-style stream of 16:9 in 720x576, 4:3 and 16:9 on a PSP's 480x272 and 16:9 on a 4:3
// screen, through mencoder (an AVI and an MP4), ffmpeg and the Windows Media Encoder script,
// in square pixels. The crop of every job is detected (finding no border).
TEST_F(TPictureShapeRealTools, FramesAreAlignedAndPicturesKeepTheirShape)
{
  struct TSource {
    std::string Path;
    double Shape;
  };
  // A uniform bright picture: every row and column of it is lit, every bar is dark.
  auto Clip = [&](const std::string& Name, const std::string& Size) {
    return Make(Name, "-f lavfi -i color=c=orange:size=" + Size + ":rate=25 -f lavfi -i sine=sample_rate=44100 -t 1 "
                "-c:v mpeg4 -q:v 4 -c:a libmp3lame");
  };
  const std::vector<TSource> Sources = {
      {Clip("Small.avi", "160x120"), 4.0 / 3},
      {Clip("Quarter.avi", "480x270"), 16.0 / 9},
      {Clip("Wide.avi", "640x360"), 16.0 / 9},
      {Clip("Wide Vga.avi", "854x480"), 854.0 / 480},
      {Make("Anamorphic.mpg", "-f lavfi -i color=c=orange:size=720x576:rate=25 -f lavfi -i sine=sample_rate=48000 -t 1 "
                              "-target pal-dvd -aspect 16:9"),
       16.0 / 9},
  };
  for (const TSource& S : Sources) DetectFile(S.Path);
  ASSERT_EQ(UsedQueueRows(), static_cast<int>(Sources.size())) << Form->log->GetText();
  for (const TDevice& D : {Device("Psp", "h264_psp", "480x272"), Device("Psp Ffmpeg", "h264_psp2", "480x272"),
                           Device("Xvid Player", "xvid_mp3", "320x240"), Device("Wmv Player", "wmv9_wma_wme_sp", "320x240")})
    AddDevice(D);
  // The job's crop is detected (no border: the whole picture is kept).
  ConversionOptions.NoCropping = false;
  RunHooks.AutoDetectCrop = [](int R) { AutoDetectCrop(R); };
  Convert();
  ASSERT_EQ(JobRows(), 4 * static_cast<int>(Sources.size()));
  for (int R = 1; R <= JobRows(); ++R) {
    const TSource& Source = Sources[static_cast<size_t>(std::stoi(Job(jcSourceRow, R)) - 1)];
    SCOPED_TRACE(Source.Path + " to " + Job(jcDeviceTitle, R));
    EXPECT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R) << Form->log->GetText();
    if (!std::filesystem::exists(Output(R))) {
      ADD_FAILURE() << "no output " << Output(R);
      continue;
    }
    const std::string Screen = Job(jcScreen, R);
    const int ScreenW = std::stoi(Screen), ScreenH = std::stoi(Screen.substr(Screen.find('x') + 1));
    const TShownPicture P = ShownPicture(Output(R));
    EXPECT_TRUE(P.FrameW % 16 == 0 || P.FrameW == ScreenW) << P.FrameW << "x" << P.FrameH << " on " << Screen;
    EXPECT_TRUE(P.FrameH % 16 == 0 || P.FrameH == ScreenH) << P.FrameW << "x" << P.FrameH << " on " << Screen;
    EXPECT_TRUE(P.FrameW <= ScreenW && P.FrameH <= ScreenH) << P.FrameW << "x" << P.FrameH << " on " << Screen;
    EXPECT_NEAR(P.Shape / Source.Shape, 1.0, 0.02)
        << "a picture of " << P.BoxW << "x" << P.BoxH << " in a frame of " << P.FrameW << "x" << P.FrameH;
    EXPECT_TRUE(P.BoxW >= P.FrameW - 16 || P.BoxH >= P.FrameH - 16) << "the picture fills its frame's width or height";
    // Small players take every pixel as square: a shape made good by a declared pixel shape
    // (a squashed picture declaring taller pixels) is still shown squashed there.
    EXPECT_NEAR(P.Sar, 1.0, 0.01) << "pixel shape declared";
  }
}
