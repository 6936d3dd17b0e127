// Sources whose picture or sound the preset's encoder or container cannot take as they are,
// through identification and conversion with the real tools: a screen recording of 4:4:4
// pictures and a camera's clip of 4:2:2 pictures, both with AAC sound, to the presets whose
// H.264 profiles hold 4:2:0 pictures only (ffmpeg's PSP line at Main, mencoder's at Main and
// Constrained Baseline), ffmpeg's MPEG-4 line, and the copy presets (the DVD-style MPEG and the
// AVI, neither of which takes AAC as it is). Every job must end "Finished" with 4:2:0 pictures in
// the profile its devices play, sound and pictures each lasting the source's length; the copies'
// sound is their container's own (MP2, MP3) and the log says why. Small, short clips. Skipped
// with a message when a tool is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "JobListTestSupport.h"
#include "RealToolJobTest.h"
#include "core/DetectionWatchdog.h"
#include "core/RunControl.h"
#include "core/XcCreateProcess.h"
#include "core/qv_convert.h"
#include "core/qv_detect.h"
#include "tests/support/ShellCommands.h"

using namespace jobtest;

namespace {

using qvtest::CommandOutput;
using qvtest::ShellQuoted;

constexpr int SourceSeconds = 2;

struct TFormDevice {
  const char* Name;
  const char* Preset;
  const char* Screen;
  const char* Video;    // ffprobe's codec name of the output's pictures
  const char* Profile;  // the H.264 profile its devices play ("" for other codecs)
  const char* Audio;    // ffprobe's codec name of the output's sound
};

// clang-format off
const TFormDevice Devices[] = {
    {"Psp Ffmpeg",   "h264_psp2",  "320x240", "h264",       "Main",                 "aac"},
    {"Psp Mencoder", "h264_psp",   "320x240", "h264",       "Main",                 "aac"},
    {"Ipod",         "h264_ipod",  "320x240", "h264",       "Constrained Baseline", "aac"},
    {"Psp Mpeg4",    "mpeg4_psp",  "320x240", "mpeg4",      "",                     "aac"},
    {"Dvd Copy",     "mpeg2_copy", "720x480", "mpeg2video", "",                     "mp2"},
    {"Xvid Copy",    "xvid_copy",  "320x240", "mpeg4",      "",                     "mp3"},
};
// clang-format on

class TSourceFormsRealTools : public TRealToolJobTest {
protected:
  // A clip of SourceSeconds with H.264 pictures of that form and a tone in AAC.
  std::string MakeSource(const std::string& Name, const std::string& PixelFormat)
  {
    const std::string Path = Dir + "media/" + Name;
    const std::string Errors = CommandOutput(
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 "
        "-t " + std::to_string(SourceSeconds) + " -c:v libx264 -preset ultrafast -pix_fmt " + PixelFormat +
        " -c:a aac -ac 2 " + ShellQuoted(Path) + " 2>&1");
    EXPECT_TRUE(std::filesystem::exists(Path)) << Errors;
    return Path;
  }
  std::string Probe(const std::string& File, const std::string& Stream, const std::string& Entry)
  {
    std::string S = CommandOutput("ffprobe -v error -select_streams " + Stream + " -show_entries stream=" + Entry +
                                  " -of csv=p=0 " + ShellQuoted(File) + " 2>/dev/null");
    while (!S.empty() && (S.back() == '\n' || S.back() == '\r' || S.back() == ',')) S.pop_back();
    return S;
  }
  // The seconds from the first to the end of the last decoded frame of the file's first stream
  // of that type ("a", "v"); 0 when it has none.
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
    return Times.back() - Times.front() + (Times.back() - Times[Times.size() - 2]);
  }

};

TDevice Device(const TFormDevice& F)
{
  TDevice D;
  D.Name = F.Name;
  D.Preset = F.Preset;
  D.Screen = F.Screen;
  D.Upscaling = "Yes";
  return D;
}

}  // namespace

// 4:4:4 and 4:2:2 pictures with AAC sound through every preset family that meets them: the
// H.264 lines make 4:2:0 pictures in their profile, the copies encode the AAC their container
// cannot hold (MP2, MP3) and say so; every stream whole, every run finished.
TEST_F(TSourceFormsRealTools, PictureFormsAndSoundsThePresetCannotTakeAreConverted)
{
  const std::vector<std::string> Sources = {MakeSource("Screen Recording.mkv", "yuv444p"),
                                            MakeSource("Camera Clip.mov", "yuv422p")};
  for (const std::string& S : Sources) DetectFile(S);
  for (const TFormDevice& D : Devices) AddDevice(Device(D));
  GoClick();
  EXPECT_FALSE(Converting);
  ASSERT_EQ(JobRows(), static_cast<int>(std::size(Devices) * Sources.size())) << Form->log->GetText();
  const std::string Log = Form->log->GetText();
  int CopyJobs = 0;
  for (int R = 1; R <= JobRows(); ++R) {
    const std::string Source = Sources[static_cast<size_t>(std::stoi(Job(jcSourceRow, R)) - 1)];
    const std::string Title = Job(jcDeviceTitle, R);
    SCOPED_TRACE(Source + " to " + Title);
    const auto D = std::find_if(std::begin(Devices), std::end(Devices), [&](const TFormDevice& F) { return Title == F.Name; });
    ASSERT_NE(D, std::end(Devices));
    EXPECT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R) << Log;
    const std::string Out = Job(jcOutFolder, R) + Job(jcFileName, R);
    if (!std::filesystem::exists(Out)) {
      ADD_FAILURE() << "no output " << Out;
      continue;
    }
    EXPECT_EQ(Probe(Out, "v:0", "codec_name"), D->Video);
    EXPECT_EQ(Probe(Out, "v:0", "pix_fmt"), "yuv420p");
    if (D->Profile[0]) {
      EXPECT_EQ(Probe(Out, "v:0", "profile"), D->Profile);
    }
    EXPECT_EQ(Probe(Out, "a:0", "codec_name"), D->Audio);
    const double Sound = DecodedSeconds(Out, "a"), Pictures = DecodedSeconds(Out, "v");
    EXPECT_GT(Sound, SourceSeconds - 0.35) << "the sound lasts " << Sound << " s";
    EXPECT_GT(Pictures, SourceSeconds - 0.35) << "the pictures last " << Pictures << " s";
    if (std::string(D->Audio) != "aac") ++CopyJobs;
  }
  EXPECT_EQ(CopyJobs, 4);
  // The copies' sound is no copy: the log says why, once per job.
  for (const char* Why : {"(aac) does not go into an MPEG program stream as it is: it is encoded to MP2 instead of copied",
                          "(aac) does not go into an AVI file as it is: it is encoded to MP3 instead of copied"}) {
    size_t Said = 0;
    for (size_t At = Log.find(Why); At != std::string::npos; At = Log.find(Why, At + 1)) ++Said;
    EXPECT_EQ(Said, 2u) << Why << "\n" << Log;
  }
}
