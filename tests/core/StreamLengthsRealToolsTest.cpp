// Sources whose pictures and sound last differently, through identification and conversion with
// the real tools: 6 s of pictures with 12 s of sound, and 10 s of pictures with 6 s of sound, in
// an AVI (the player reads it whole: no ffprobe run at identification) and an MP4 (identified
// with the one ffprobe run), to mencoder's AVI and ffmpeg's MP4. Each output stream is judged
// against the same stream of its source: every job finishes, and its file holds each stream as
// long as the source's. An output that lost the end of its sound still fails, whichever way the
// source's streams were read. A source cut off (an MP4, an AVI from ffmpeg and GStreamer) says it
// ends early. Skipped with a message when a tool is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "JobListTestSupport.h"
#include "RealToolJobTest.h"
#include "core/OutputLength.h"
#include "core/qv_convert.h"
#include "core/qv_detect.h"
#include "core/qv_functions.h"
#include "tests/support/GstMedia.h"
#include "tests/support/MediaChecks.h"
#include "tests/support/ShellCommands.h"

using namespace jobtest;

namespace {

using qvtest::CommandOutput;
using qvtest::ShellQuoted;

struct TUnevenSource {
  const char* File;
  double Pictures, Sound;  // seconds
};

const TUnevenSource Uneven[] = {
    {"Short Pictures.avi", 6, 12},
    {"Short Sound.avi", 10, 6},
    {"Short Pictures.mp4", 6, 12},
    {"Short Sound.mp4", 10, 6},
};

class TStreamLengthsRealTools : public TRealToolJobTest {
protected:
  std::string MakeUneven(const TUnevenSource& S)
  {
    const std::string Path = Dir + "media/" + S.File;
    const bool Mp4 = std::filesystem::path(Path).extension() == ".mp4";
    const std::string Errors = CommandOutput(
        "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=" + std::to_string(S.Pictures) +
        " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + std::to_string(S.Sound) + " -c:v mpeg4 -q:v 5 " +
        (Mp4 ? "-c:a aac" : "-c:a libmp3lame") + " " + ShellQuoted(Path) + " 2>&1");
    EXPECT_TRUE(std::filesystem::exists(Path)) << Errors;
    return Path;
  }
  std::string Output(int R) { return Job(jcOutFolder, R) + Job(jcFileName, R); }
  // The sources identified (as many rows as Sources), converted for mencoder's AVI and ffmpeg's
  // MP4: a job a source and player.
  void ConvertForBothPlayers(std::size_t Sources)
  {
    ASSERT_EQ(Form->StringGrid1->GetRowCount() - 1, static_cast<int>(Sources)) << Form->log->GetText();
    for (const TDevice& D : {Device("Xvid Player", "xvid_mp3"), Device("Psp", "h264_psp2")}) AddDevice(D);
    GoClick();
    EXPECT_FALSE(Converting);
    ASSERT_EQ(JobRows(), 2 * static_cast<int>(Sources));
  }
  static TDevice Device(const char* Name, const char* Preset)
  {
    TDevice D;
    D.Name = Name;
    D.Preset = Preset;
    D.Screen = "320x240";
    return D;
  }
};

}  // namespace

TEST_F(TStreamLengthsRealTools, EachStreamKeepsItsOwnLengthAndTheJobFinishes)
{
  std::vector<std::string> Paths;
  for (const TUnevenSource& S : Uneven) Paths.push_back(MakeUneven(S));
  for (const std::string& P : Paths) DetectFile(P);
  ASSERT_NO_FATAL_FAILURE(ConvertForBothPlayers(Paths.size()));
  for (int R = 1; R <= JobRows(); ++R) {
    const TUnevenSource& S = Uneven[std::stoi(Job(jcSourceRow, R)) - 1];
    SCOPED_TRACE(std::string(S.File) + " to " + Job(jcDeviceTitle, R));
    EXPECT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R) << Form->log->GetText();
    if (!std::filesystem::exists(Output(R))) {
      ADD_FAILURE() << "no output " << Output(R);
      continue;
    }
    EXPECT_NEAR(qvtest::StreamEnd(Output(R), "v"), S.Pictures, 0.3) << "the pictures";
    EXPECT_NEAR(qvtest::StreamEnd(Output(R), "a"), S.Sound, 0.3) << "the sound";
  }
  // The MP4s' streams were read at identification; the AVIs' (the player read them whole) when
  // their first job's check needed them. Either way the row keeps them.
  for (int Row = 1; Row <= static_cast<int>(Paths.size()); ++Row) {
    SCOPED_TRACE(Uneven[Row - 1].File);
    EXPECT_NEAR(StrToFloatSafe(Form->StringGrid1->GetCells(scPicturesSeconds, Row)), Uneven[Row - 1].Pictures, 0.1);
    EXPECT_NEAR(StrToFloatSafe(Form->StringGrid1->GetCells(scSoundSeconds, Row)), Uneven[Row - 1].Sound, 0.1);
  }
}

namespace {

// Sources whose streams start apart, and one whose container tells no stream's length; each
// stream's end counted from the file's first time (as an output's is measured).
struct TApartSource {
  const char* Name;
  const char* File;
  double Pictures, Sound;
};

const TApartSource Apart[] = {
    {"OggSoundFromTwoSeconds", "Late Sound.ogg", 10, 10},
    {"TransportStreamSoundFromTwoSeconds", "Late Sound.ts", 10, 10},
    {"Mp4PicturesFromOneAndAHalfSeconds", "Late Pictures.mp4", 9.52, 10},
    {"GStreamerMatroskaWithoutStreamLengths", "Uneven GStreamer.mkv", 6, 12},
};

// ffmpeg's lines for each of the first three (pictures and sound of 160x120 at 25 a second; the
// late stream offset with -itsoffset, every picture kept where its time says).
std::string ApartCommand(const TApartSource& S, const std::string& Path)
{
  const std::string Pictures = "-f lavfi -i testsrc=size=160x120:rate=25:duration=";
  const std::string Sound = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=";
  const std::string Name = S.File;
  std::string Inputs, Codecs;
  if (Name == "Late Sound.ogg") {
    Inputs = Pictures + "10 -itsoffset 2 " + Sound + "8";
    Codecs = "-c:v libtheora -q:v 5 -c:a libvorbis";
  } else if (Name == "Late Sound.ts") {
    Inputs = Pictures + "10 -itsoffset 2 " + Sound + "8";
    Codecs = "-c:v mpeg2video -q:v 5 -c:a mp2 -f mpegts";
  } else {
    Inputs = "-itsoffset 1.5 " + Pictures + "8 " + Sound + "10";
    Codecs = "-c:v mpeg4 -q:v 5 -c:a aac";
  }
  return "ffmpeg -v error -y " + Inputs + " " + Codecs + " -vsync passthrough " + ShellQuoted(Path) + " 2>&1";
}

}  // namespace

// Sources whose streams start apart (an Ogg and a transport stream whose sound starts 2 s after
// the pictures, an MP4 whose pictures start 1.5 s after the sound) and a Matroska file from
// GStreamer that tells no stream's length (6 s of pictures, 12 s of sound), identified and
// converted by mencoder's AVI and ffmpeg's MP4: the source's streams are measured as the
// output's are, every job finishes and the row keeps each stream's end.
TEST_F(TStreamLengthsRealTools, StreamsThatStartApartAndUntoldLengthsFinish)
{
  std::vector<std::string> Paths;
  for (const TApartSource& S : Apart) {
    const std::string Path = Dir + "media/" + S.File;
    std::string Errors;
    if (std::string(S.File) == "Uneven GStreamer.mkv") {
      std::string Missing;
      if (!qvtest::GstElementsInstalled({"x264enc", "h264parse", "matroskamux", "vorbisenc"}, &Missing)) {
        std::cout << "[   INFO   ] " << S.Name << " left out: " << Missing << " is not installed\n";
        continue;
      }
      Errors = CommandOutput(
          "timeout 120 gst-launch-1.0 -q -e videotestsrc num-buffers=150 pattern=ball ! "
          "video/x-raw,width=160,height=120,framerate=25/1 ! videoconvert ! x264enc ! h264parse ! queue ! "
          "matroskamux name=mux ! filesink location=" + ShellQuoted(Path) + " audiotestsrc num-buffers=517 "
          "volume=0.125 blocksize=4096 ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! audioconvert ! vorbisenc ! "
          "queue ! mux. 2>&1");
    } else {
      Errors = CommandOutput(ApartCommand(S, Path));
    }
    ASSERT_TRUE(std::filesystem::exists(Path)) << S.Name << ": " << Errors;
    Paths.push_back(Path);
    DetectFile(Path);
  }
  ASSERT_NO_FATAL_FAILURE(ConvertForBothPlayers(Paths.size()));
  for (int R = 1; R <= JobRows(); ++R) {
    const int Row = std::stoi(Job(jcSourceRow, R));
    const std::string File = std::filesystem::path(Paths[Row - 1]).filename();
    const TApartSource* S = nullptr;
    for (const TApartSource& A : Apart)
      if (File == A.File) S = &A;
    ASSERT_NE(S, nullptr) << File;
    SCOPED_TRACE(std::string(S->Name) + " to " + Job(jcDeviceTitle, R));
    EXPECT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R) << Form->log->GetText();
    EXPECT_NEAR(StrToFloatSafe(Form->StringGrid1->GetCells(scPicturesSeconds, Row)), S->Pictures, 0.15);
    EXPECT_NEAR(StrToFloatSafe(Form->StringGrid1->GetCells(scSoundSeconds, Row)), S->Sound, 0.15);
  }
}

// The real ffmpeg, told to cut the sound after 6 s, leaves 6 s of pictures with 6 s of sound
// where the source holds 6 s and 12 s: the job fails, whether the source's streams came from
// identification (the MP4) or are read at the check (the AVI), and the file is kept.
TEST_F(TStreamLengthsRealTools, AStreamThatLostItsEndStillFails)
{
  AddPreset("cut_sound", "ffmpeg", "-y -vcodec mpeg4 -acodec libmp3lame -af atrim=0:6", "avi");
  for (const TUnevenSource& S : {Uneven[0], Uneven[2]}) {
    SCOPED_TRACE(S.File);
    ClearGridRows(Form->StringGrid1);
    ClearGridRows(Form->dq);
    DetectFile(MakeUneven(S));
    AddDevice(Device("Cutting Player", "cut_sound"));
    GoClick();
    ASSERT_EQ(JobRows(), 1);
    EXPECT_EQ(JobFailureReason(1), "the sound lasts 0:00:06 of 0:00:12; the file is kept") << Form->log->GetText();
    ASSERT_TRUE(std::filesystem::exists(Output(1))) << "the check keeps the file";
    EXPECT_NEAR(qvtest::StreamEnd(Output(1), "a"), 6, 0.3) << "the sound was cut";
    EXPECT_NEAR(qvtest::StreamEnd(Output(1), "v"), 6, 0.3);
    EXPECT_NEAR(StrToFloatSafe(Form->StringGrid1->GetCells(scSoundSeconds, 1)), 12, 0.1);
  }
}

namespace {

// Sources of 10 s whose last 40 % of bytes are gone, as a download or a copy cut off leaves
// them: the header still says 10 s.
struct TCutOffSource {
  const char* Name;
  const char* File;
  const char* Command;  // the whole file's; "%s" is its path
};

const TCutOffSource CutOff[] = {
    {"FfmpegMp4", "Cut Off.mp4",
     "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=10 -f lavfi -i "
     "sine=frequency=440:sample_rate=44100:duration=10 -c:v mpeg4 -q:v 5 -c:a aac -movflags +faststart %s 2>&1"},
    {"FfmpegAvi", "Cut Off.avi",
     "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=10 -f lavfi -i "
     "sine=frequency=440:sample_rate=44100:duration=10 -c:v mpeg4 -q:v 5 -c:a libmp3lame %s 2>&1"},
    {"GStreamerAvi", "Cut Off GStreamer.avi",
     "timeout 120 gst-launch-1.0 -q -e videotestsrc num-buffers=250 pattern=ball ! "
     "video/x-raw,width=160,height=120,framerate=25/1 ! jpegenc ! queue ! avimux name=mux ! filesink location=%s "
     "audiotestsrc num-buffers=431 volume=0.125 blocksize=4096 ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! "
     "audioconvert ! lamemp3enc ! queue ! mux. 2>&1"},
};

}  // namespace

// A source cut off after 60 % of its bytes, whatever its container (an MP4 whose header lists
// every sample, an AVI from ffmpeg or GStreamer whose header keeps its frame count while ffprobe
// measures its streams as the file holds them), converted by mencoder's AVI and ffmpeg's MP4:
// each job finishes with what the file holds, and says that the source ends early, against the
// 10 s its header claims.
TEST_F(TStreamLengthsRealTools, ASourceCutOffSaysItEndsEarlyInEveryContainer)
{
  std::vector<std::string> Paths;
  std::vector<const TCutOffSource*> Made;
  for (const TCutOffSource& S : CutOff) {
    if (std::string(S.Name).rfind("GStreamer", 0) == 0) {
      std::string Missing;
      if (!qvtest::GstElementsInstalled({"jpegenc", "avimux", "lamemp3enc"}, &Missing)) {
        std::cout << "[   INFO   ] " << S.Name << " left out: " << Missing << " is not installed\n";
        continue;
      }
    }
    const std::string Whole = Dir + "media/whole " + S.File;
    const std::string Path = Dir + "media/" + S.File;
    char Line[1024];
    std::snprintf(Line, sizeof Line, S.Command, ShellQuoted(Whole).c_str());
    const std::string Errors = CommandOutput(Line);
    ASSERT_TRUE(std::filesystem::exists(Whole)) << S.Name << ": " << Errors;
    const auto Size = std::filesystem::file_size(Whole);
    std::filesystem::copy_file(Whole, Path);
    std::filesystem::resize_file(Path, Size * 6 / 10);
    std::filesystem::remove(Whole);
    Paths.push_back(Path);
    Made.push_back(&S);
    DetectFile(Path);
  }
  ASSERT_NO_FATAL_FAILURE(ConvertForBothPlayers(Paths.size()));
  for (int R = 1; R <= JobRows(); ++R) {
    const int Row = std::stoi(Job(jcSourceRow, R));
    const TCutOffSource& S = *Made[Row - 1];
    SCOPED_TRACE(std::string(S.Name) + " to " + Job(jcDeviceTitle, R));
    const std::string Status = Job(jcStatus, R);
    const std::string Says = "Finished: " + Job(jcFileName, R) + ": the source ends early: it holds ";
    EXPECT_EQ(Status.substr(0, Says.size()), Says) << JobFailureReason(R) << Form->log->GetText();
    EXPECT_TRUE(std::regex_match(Status.substr(std::min(Says.size(), Status.size())),
                                 std::regex(R"(0:00:0[3-8](\.[0-9])? of 0:00:10(\.0)?)")))
        << Status;
    ASSERT_TRUE(std::filesystem::exists(Output(R)));
    // The output holds what the cut file holds of each stream (an interleaving that runs the sound
    // ahead keeps more of it).
    for (const char* Kind : {"v", "a"}) {
      const double Held = qvtest::StreamEnd(Paths[Row - 1], Kind);
      EXPECT_GT(Held, 3.0) << Kind;
      EXPECT_LT(Held, 8.5) << Kind;
      EXPECT_NEAR(qvtest::StreamEnd(Output(R), Kind), Held, 0.5) << Kind;
    }
  }
}
