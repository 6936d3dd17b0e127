// The sound of DVD sources and of other muxers' MPEG streams through identification and
// conversion with the real tools. Sources at DVD bit rates (about 6 Mbit/s: at low rates the
// tools' faults do not show) with AC-3 sound in mono, stereo and 5.1: a DVD title read from the
// disc's folder, from its VIDEO_TS folder and from a disc image (ISO 9660) of the folder, a
// title's VOB file and a DVD-standard program stream; and a transport stream of MPEG-2 and MP2 written by GStreamer's mpegtsmux. Each is
// converted with a preset of each family (mencoder to an AVI, ffmpeg, a copied sound, a DVD-style
// MPEG device); every job must end "Finished" and its output's decoded sound and pictures must
// each last what the source holds. Skipped with a message when a tool is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "JobListTestSupport.h"
#include "RealToolJobTest.h"
#include "core/DetectionWatchdog.h"
#include "core/DvdScan.h"
#include "core/RunControl.h"
#include "core/SourceRecognition.h"
#include "core/XcCreateProcess.h"
#include "core/qv_convert.h"
#include "core/qv_detect.h"
#include "tests/support/GstMedia.h"
#include "tests/support/ShellCommands.h"

using namespace jobtest;

namespace {

using qvtest::CommandOutput;
using qvtest::ShellQuoted;

// The seconds every source lasts.
constexpr int SourceSeconds = 2;

class TDvdSoundRealTools : public TRealToolJobTest {
protected:
  // A DVD-standard program stream of SourceSeconds: a busy PAL picture at 6 Mbit/s and a tone
  // in AC-3 of Channels channels.
  std::string MakeProgramStream(const std::string& Name, int Channels, const std::string& Aspect)
  {
    const std::string Path = Dir + "media/" + Name;
    const std::string Errors = CommandOutput(
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 "
        "-t " + std::to_string(SourceSeconds) + " -target pal-dvd -b:v 6000k -aspect " + Aspect + " -c:a ac3 -ac " +
        std::to_string(Channels) + " " + ShellQuoted(Path) + " 2>&1");
    EXPECT_TRUE(std::filesystem::exists(Path)) << Errors;
    return Path;
  }
  // A DVD folder of one title made from a program stream; "" when dvdauthor is missing.
  std::string MakeDvd(const std::string& Name, const std::string& Mpeg)
  {
    if (qvtest::ProgramOnPath("dvdauthor").empty()) return "";
    const std::string Disc = Dir + "media/" + Name;
    CommandOutput("VIDEO_FORMAT=PAL dvdauthor -o " + ShellQuoted(Disc) + " -t " + ShellQuoted(Mpeg) + " 2>&1");
    CommandOutput("VIDEO_FORMAT=PAL dvdauthor -o " + ShellQuoted(Disc) + " -T 2>&1");
    return std::filesystem::exists(Disc + "/VIDEO_TS/VTS_01_1.VOB") ? Disc : "";
  }
  // A DVD-Video disc image of a DVD folder, as disc burning programs write it; "" when
  // genisoimage is missing.
  std::string MakeDiscImage(const std::string& Name, const std::string& Disc)
  {
    if (qvtest::ProgramOnPath("genisoimage").empty()) return "";
    const std::string Image = Dir + "media/" + Name;
    const std::string Errors =
        CommandOutput("genisoimage -quiet -dvd-video -V WIDE_IMAGE -o " + ShellQuoted(Image) + " " + ShellQuoted(Disc) + " 2>&1");
    EXPECT_TRUE(std::filesystem::exists(Image)) << Errors;
    return std::filesystem::exists(Image) ? Image : "";
  }
  // The seconds from the first to the end of the last of the decoded frames of the file's first
  // stream of that type ("a", "v"), as ffprobe decodes them; 0 when it has none.
  double DecodedSeconds(const std::string& File, const char* Type)
  {
    std::istringstream Lines(CommandOutput("ffprobe -v error -select_streams " + std::string(Type) +
                                           ":0 -show_entries frame=best_effort_timestamp_time -of csv=p=0 " +
                                           ShellQuoted(File) + " 2>/dev/null"));
    std::vector<double> Times;
    for (std::string Line; std::getline(Lines, Line);) {
      char* End = nullptr;
      const double T = std::strtod(Line.c_str(), &End);
      if (End != Line.c_str()) Times.push_back(T);
    }
    if (Times.size() < 2) return 0;
    std::sort(Times.begin(), Times.end());
    // The last frame lasts as long as the one before it.
    return Times.back() - Times.front() + (Times.back() - Times[Times.size() - 2]);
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
  // Every job "Finished", its output's sound and pictures each lasting Expected(source row)
  // within the tools' own slack, and the sound as long as the pictures.
  void ExpectWholeStreams(const std::vector<std::string>& SourceNames, const std::vector<double>& Expected)
  {
    for (int R = 1; R <= JobRows(); ++R) {
      const int S = std::stoi(Job(jcSourceRow, R));
      SCOPED_TRACE(SourceNames[static_cast<size_t>(S - 1)] + " to " + Job(jcDeviceTitle, R));
      EXPECT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R) << Form->log->GetText();
      if (!std::filesystem::exists(Output(R))) {
        ADD_FAILURE() << "no output " << Output(R);
        continue;
      }
      const double Want = Expected[static_cast<size_t>(S - 1)];
      const double Sound = DecodedSeconds(Output(R), "a"), Pictures = DecodedSeconds(Output(R), "v");
      EXPECT_GT(Sound, Want - 0.35) << "the sound lasts " << Sound << " s of " << Want;
      EXPECT_GT(Pictures, Want - 0.35) << "the pictures last " << Pictures << " s of " << Want;
      EXPECT_NEAR(Sound, Pictures, 0.4) << "sound and pictures";
    }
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

// One device of each preset family: mencoder to an AVI, ffmpeg, a copied sound, and a DVD-style
// MPEG device.
std::vector<TDevice> EveryPresetFamily()
{
  return {Device("Xvid Player", "xvid_mp3", "320x240"), Device("Psp", "h264_psp2", "320x240"),
          Device("Xvid Copy", "xvid_copy", "320x240"), Device("to MPEG", "mpeg2_mp2", "720x576")};
}

}  // namespace

// DVD titles (through the disc's folder, its VIDEO_TS folder and a disc image), a title's VOB file and a
// DVD-standard program stream, with AC-3 in stereo, mono and 5.1, to every preset family: the
// whole sound and all the pictures come out, and every run ends.
TEST_F(TDvdSoundRealTools, DvdSourcesKeepTheirWholeSound)
{
  std::vector<std::string> Names;
  std::vector<double> Expected;
  const std::string Program = MakeProgramStream("Surround Program.mpg", 6, "4:3");
  DetectFile(Program);
  Names.push_back(Program);
  Expected.push_back(SourceSeconds);
  const std::string Wide = MakeDvd("Wide Disc", MakeProgramStream("wide.mpg", 2, "16:9"));
  const std::string Narrow = MakeDvd("Narrow Disc", MakeProgramStream("narrow.mpg", 1, "4:3"));
  if (Wide.empty() || Narrow.empty()) {
    std::cout << "dvdauthor is not installed: the DVD titles are left out\n";
  } else {
    // A title ends 0.2 s early: its cut is kept inside the title (mencoder spins on one that
    // reaches the end).
    ScanDvd(Wide, "Wide Disc");
    Names.push_back(Wide);
    Expected.push_back(SourceSeconds - 0.2);
    ScanDvd(Narrow + "/VIDEO_TS", "Narrow Disc");
    Names.push_back(Narrow + "/VIDEO_TS");
    Expected.push_back(SourceSeconds - 0.2);
    DetectFile(Narrow + "/VIDEO_TS/VTS_01_1.VOB");
    Names.push_back(Narrow + "/VIDEO_TS/VTS_01_1.VOB");
    Expected.push_back(SourceSeconds);
    // A disc image is scanned as a DVD (a real one is over the size a video file may have).
    if (const std::string Image = MakeDiscImage("Wide Image.iso", Wide); Image.empty()) {
      std::cout << "genisoimage is not installed: the disc image is left out\n";
    } else {
      ScanDvd(Image, DvdVolumeName(Image));
      Names.push_back(Image);
      Expected.push_back(SourceSeconds - 0.2);
    }
  }
  ASSERT_EQ(UsedQueueRows(), static_cast<int>(Names.size())) << Form->log->GetText();
  const std::vector<TDevice> Devices = EveryPresetFamily();
  for (const TDevice& D : Devices) AddDevice(D);
  Convert();
  ASSERT_EQ(JobRows(), static_cast<int>(Devices.size() * Names.size()));
  ExpectWholeStreams(Names, Expected);
}

// MPEG-2 and MP2 in a transport stream from GStreamer's mpegtsmux keep their sound (its fault
// shows at any size and rate).
TEST_F(TDvdSoundRealTools, OtherMuxersTransportStreamKeepsItsSound)
{
  std::string Missing;
  const std::string Ts = qvtest::GstMake(
      Dir + "media/Recording.ts", {"mpeg2enc", "mpegvideoparse", "mpegtsmux", "avenc_mp2", "mpegaudioparse"},
      "mpeg2enc format=3 bitrate=1500 ! mpegvideoparse ! queue ! mpegtsmux name=mux ! filesink location=" +
          ShellQuoted(Dir + "media/Recording.ts"),
      "avenc_mp2 ! mpegaudioparse ! queue ! mux.", 48000, SourceSeconds, 352, 288, &Missing);
  if (Ts.empty()) GTEST_SKIP() << "the GStreamer stream was not made: " << Missing;
  DetectFile(Ts);
  ASSERT_EQ(UsedQueueRows(), 1) << Form->log->GetText();
  for (const TDevice& D : {Device("Xvid Player", "xvid_mp3", "320x240"), Device("Ipod", "h264_ipod", "320x240")})
    AddDevice(D);
  Convert();
  ASSERT_EQ(JobRows(), 2);
  ExpectWholeStreams({Ts}, {double(SourceSeconds)});
}
