// DetectFile with fake tools that print recorded mplayer and ffmpeg output: the row it fills,
// the fallback to ffmpeg, the forced-rate run, side files, names that must reach the tool
// unchanged, and tools that are missing, hang or crash.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "DetectionTestSupport.h"
#include "core/SideFileIndex.h"
#include "core/SourceRow.h"
#include "core/qv_functions.h"

using namespace detecttest;

namespace {

// mplayer 1.x identifying a short AVI file (recorded), then its first status line; the fake
// then stays until it is killed, so only the status line can end the run.
const char* const AviIdentify = R"([mplayer.exe -identify]
print MPlayer 1.5 (C) 2000-2023 MPlayer Team
print Playing film.avi.
print AVI file format detected.
print ID_VIDEO_ID=0
print ID_AUDIO_ID=1
print VIDEO:  [FMP4]  320x240  24bpp  25.000 fps  336.3 kbps (41.0 kbyte/s)
print Selected video codec: [ffodivx] vfm: ffmpeg (FFmpeg MPEG-4)
print ID_VIDEO_CODEC=ffodivx
print ID_FILENAME=film.avi
print ID_DEMUXER=avi
print ID_VIDEO_FORMAT=FMP4
print ID_VIDEO_BITRATE=336272
print ID_VIDEO_WIDTH=320
print ID_VIDEO_HEIGHT=240
print ID_VIDEO_FPS=25.000
print ID_VIDEO_ASPECT=0.0000
print ID_AUDIO_FORMAT=85
print ID_AUDIO_BITRATE=63992
print ID_AUDIO_RATE=0
print ID_AUDIO_NCH=0
print ID_START_TIME=0.00
print ID_LENGTH=3.04
print ID_SEEKABLE=1
print AUDIO: 44100 Hz, 2 ch, s16le, 64.0 kbit/4.54% (ratio: 8000->176400)
print ID_AUDIO_BITRATE=64000
print ID_AUDIO_RATE=44100
print ID_AUDIO_NCH=2
print Selected audio codec: [mpg123] afm: mpg123 (MPEG 1.0/2.0/2.5 layers I, II, III)
print Starting playback...
print Movie-Aspect is 1.33:1 - prescaling to correct movie aspect.
print ID_VIDEO_ASPECT=1.3333
print VO: [null] 320x240 => 320x240 Planar YV12
write V:   0.0   1/  1 ??% ??% ??,?% 0 0 \r
stall
)";

// mplayer leaving the size at 0, and ffmpeg's answer for the same file.
const char* const IncompleteIdentify = R"([mplayer.exe -identify]
print ID_VIDEO_FORMAT=MP4V
print ID_VIDEO_WIDTH=0
print ID_VIDEO_HEIGHT=0
print ID_VIDEO_FPS=23.976
print ID_LENGTH=12.50
print ID_AUDIO_ID=0
exit 0
)";

const char* const FfmpegAnswer = R"([ffmpeg2.exe -i]
print Input #0, avi, from 'film.avi':
print   Duration: 01:23:45.67, start: 0.000000, bitrate: 1411 kb/s
print     Stream #0.0: Video: mpeg4, yuv420p, 640x272 [PAR 1:1 DAR 40:17], 23.98 tbr
print     Stream #0.1: Audio: mp3, 44100 Hz, stereo, s16, 128 kb/s
print At least one output file must be specified
exit 1
)";

// Debian 12's ffmpeg 5.1 on an MP4 file with a cover picture (recorded; stream numbers carry a
// ":", codecs their profile and tag, and the rates an "fps" field).
const char* const FfmpegTodayAnswer = R"([ffmpeg2.exe -i]
print Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'film.avi':
print   Metadata:
print     major_brand     : isom
print     compatible_brands: isomiso2avc1mp41
print   Duration: 00:01:40.04, start: 0.000000, bitrate: 138 kb/s
print   Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), 320x240 [SAR 1:1 DAR 4:3], 229 kb/s, 29.97 fps, 29.97 tbr, 30k tbn (default)
print     Metadata:
print       handler_name    : VideoHandler
print       vendor_id       : [0][0][0][0]
print   Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 128 kb/s (default)
print     Metadata:
print       handler_name    : SoundHandler
print   Stream #0:2[0x0]: Video: mjpeg (Baseline), yuvj444p(pc, bt470bg/unknown/unknown), 64x64 [SAR 1:1 DAR 1:1], 90k tbr, 90k tbn (attached pic)
print At least one output file must be specified
exit 1
)";

const char* const FfmpegNoDuration = R"([ffmpeg2.exe -i]
print   Duration: N/A, bitrate: N/A
print     Stream #0.0: Video: mpeg4, yuv420p, 640x272 [PAR 1:1 DAR 40:17], 23.98 tbr
exit 1
)";

class DetectFileTest : public TDetectionTest {
protected:
  std::string MakeSource(const std::string& Name)
  {
    const std::string Path = Dir + Name;
    WriteFile(Path, "not really a video");
    return Path;
  }
};

}  // namespace

TEST_F(DetectFileTest, RecordedIdentifyFillsTheRowAndTheStatusLineEndsTheRun)
{
  UseFakeTools(AviIdentify);
  const std::string Path = MakeSource("film.avi");
  DetectFile(Path);

  const int Row = 1;
  const std::vector<std::pair<int, std::string>> Want = {
      {scNumber, "00001"}, {scType, "VIDEO"}, {scName, "film"}, {scLength, "3.04"}, {scVideoFormat, "FMP4"},
      {scVideoCodec, "ffodivx"}, {scVideoBitrate, "336272"}, {scWidth, "320"}, {scHeight, "240"},
      {scFrameRate, "25.000"}, {scAspect, "1.3333"}, {scAudioFormat, "85"}, {scAudioCodec, ""},
      {scAudioBitrate, "64000"}, {scAudioRate, "44100"}, {scAudioChannels, "2"}, {scAudioTracks, "1 ?????"},
      {scSubtitleTracks, ""}, {scVideoOutput, "320x240 => 320x240 Planar YV12"}, {scSourcePath, Path},
      {scInputArgs, "\"" + Path + "\" "}, {scTrimStart, "0"}, {scTrimEnd, "3.04"}, {scDuration, "0:00:03"},
      {scZero32, "0"}, {scZero33, "0"}, {scConvert, "Yes"}, {scConvertSeconds, "3"}, {scOutputName, "film"},
      {scDisplayWidth, "320"}, {scDisplayHeight, "240"}, {scHistoryName, "film.avi"}, {scSubtitlesOn, "NO"},
  };
  for (const auto& [Col, Text] : Want) EXPECT_EQ(CellOf(Col, Row), Text) << "column " << Col;
  EXPECT_FALSE(CellOf(scAudioChoice, Row).empty());
  EXPECT_FALSE(ToolStalled) << "the status line, not the watchdog, ended the run";
  EXPECT_EQ(DetectRow, 0);
  EXPECT_EQ(Statuses.front(), "Scanning : film.avi");
  const auto Runs = ToolRuns();
  ASSERT_EQ(Runs.size(), 1u);
  EXPECT_EQ(Runs[0], (std::vector<std::string>{"mplayer.exe", "-af", "volume=-200", "-vo", "null", "-identify", Path,
                                               "-wid", "0"}));
}

TEST_F(DetectFileTest, ANewRowsNumberRepeatsNoOtherRows)
{
  UseFakeTools(AviIdentify);
  const struct {
    const char* Name;
    std::vector<std::string> Shown;  // the numbers of the rows already queued
    const char* Expected;
  } Cases[] = {
      {"a fresh queue", {}, "00001"},
      {"numbers in order", {"00001", "00002"}, "00003"},
      {"row 2 of four removed", {"00001", "00003", "00004"}, "00005"},
      {"renumbered by hand", {"00007", "00002"}, "00008"},
  };
  for (const auto& C : Cases) {
    auto* Grid = Form->StringGrid1;
    ClearGridRows(Grid);
    for (std::size_t I = 0; I < C.Shown.size(); ++I) {
      Grid->SetRowCount(static_cast<int>(I) + 2);
      Grid->SetCells(scNumber, static_cast<int>(I) + 1, C.Shown[I]);
    }
    DetectFile(MakeSource("film.avi"));
    const int Row = static_cast<int>(C.Shown.size()) + 1;
    ASSERT_EQ(Grid->GetRowCount(), Row + 1) << C.Name;
    EXPECT_EQ(CellOf(scNumber, Row), C.Expected) << C.Name;
  }
}

TEST_F(DetectFileTest, APositionMarkInANameOrTitleDoesNotEndTheRun)
{
  // The same answer for a file in "TV: Season 1" with a clip title holding "V:" and "A:": only
  // the real status line at the end may stop the player.
  std::string Script = AviIdentify;
  const std::string After = "print AVI file format detected.\n";
  Script.replace(Script.find(After), After.size(),
                 After + "print ID_CLIP_INFO_VALUE0=Episode V: A New Hope\nprint ID_FILENAME=/media/TV: Season 1/film.avi\n" +
                     "sleep 150\n");  // the player takes a moment before the video keys
  UseFakeTools(Script);
  Form->detecttimer1->SetInterval(250);  // the pause must not look like a stall
  const std::string Path = MakeSource("film.avi");
  DetectFile(Path);
  EXPECT_EQ(CellOf(scWidth, 1), "320");
  EXPECT_EQ(CellOf(scLength, 1), "3.04");
  EXPECT_EQ(CellOf(scAudioRate, 1), "44100");
  EXPECT_FALSE(ToolStalled) << "the status line, not the watchdog, ended the run";
}

TEST_F(DetectFileTest, IncompleteAnswerIsIdentifiedAgainWithFfmpeg)
{
  struct TCase {
    const char* Name;
    std::string Ffmpeg;
    bool Addon;
    std::vector<std::pair<int, std::string>> Want;
    bool Ffmpeg2InWorkFolder = true;  // the work folder's link to the tool adapter
  };
  const std::vector<TCase> Cases = {
      {"FfmpegFillsTheRow", FfmpegAnswer, true,
       {{scType, "VIDEO*"}, {scLength, "5025"}, {scTrimEnd, "5025"}, {scConvertSeconds, "5025"},
        {scDuration, "1:23:45"}, {scVideoFormat, "MPEG4"}, {scVideoCodec, "MPEG4"}, {scWidth, "640"},
        {scDisplayWidth, "640"}, {scHeight, "272"}, {scDisplayHeight, "272"}, {scFrameRate, "23.98 "},
        {scAudioFormat, "mp3"}, {scAudioCodec, "mp3"}, {scAudioRate, "44100"}}},
      {"TodaysFfmpegFillsTheRowTheSameWay", FfmpegTodayAnswer, true,
       {{scType, "VIDEO*"}, {scLength, "100"}, {scConvertSeconds, "100"}, {scDuration, "0:01:40"},
        {scVideoFormat, "H264"}, {scVideoCodec, "H264"}, {scWidth, "320"}, {scDisplayWidth, "320"}, {scHeight, "240"},
        {scDisplayHeight, "240"}, {scFrameRate, "29.97 "}, {scAudioFormat, "aac"}, {scAudioCodec, "aac"},
        {scAudioRate, "48000"}}},
      {"ADurationThatIsNoTimeKeepsMplayersLength", FfmpegNoDuration, true,
       {{scType, "VIDEO*"}, {scLength, "12.50"}, {scConvertSeconds, "12"}, {scDuration, "0:00:12"},
        {scWidth, "640"}}},
      // The work folder's "ffmpeg2.exe" runs the system's ffmpeg: it is asked whether the
      // add-on build came with the program or not.
      {"WithoutTheAddonFfmpegIsAskedAsWell", FfmpegAnswer, false,
       {{scType, "VIDEO*"}, {scLength, "5025"}, {scWidth, "640"}, {scFrameRate, "23.98 "}}},
      {"WithoutFfmpegTheRowKeepsMplayersAnswer", FfmpegAnswer, false,
       {{scType, "VIDEO"}, {scLength, "12.50"}, {scWidth, "0"}, {scFrameRate, "23.976"}}, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearGridRows(Form->StringGrid1);
    Statuses.clear();
    std::filesystem::remove(Dir + "tool.log");
    UseFakeTools(std::string(IncompleteIdentify) + C.Ffmpeg);
    if (!C.Ffmpeg2InWorkFolder) std::filesystem::remove(Work + "ffmpeg2.exe");
    FfmpegAddonPresent = C.Addon;
    const std::string Path = MakeSource("film.avi");
    DetectFile(Path);
    for (const auto& [Col, Text] : C.Want) EXPECT_EQ(CellOf(Col, 1), Text) << "column " << Col;
    const auto Runs = ToolRuns();
    ASSERT_EQ(Runs.size(), C.Ffmpeg2InWorkFolder ? 2u : 1u);
    if (C.Ffmpeg2InWorkFolder) {
      EXPECT_EQ(Runs[1], (std::vector<std::string>{"ffmpeg2.exe", "-i", Path}));
      EXPECT_EQ(Statuses.back(), "Scanning restarted for film.avi");
    }
  }
}

TEST_F(DetectFileTest, MissingFrameRateIsForcedAndKeptForLaterRuns)
{
  UseFakeTools(R"([mplayer.exe -fps]
print ID_VIDEO_FPS=59.940
exit 0
[mplayer.exe -identify]
print ID_VIDEO_WIDTH=720
print ID_LENGTH=10.0
exit 0
)");
  const std::string Path = MakeSource("clip.mpg");
  DetectFile(Path);
  EXPECT_EQ(CellOf(scFrameRate, 1), "59.940");
  EXPECT_EQ(CellOf(scInputArgs, 1), "\"" + Path + "\" -fps 60000/1001 ");
  const auto Runs = ToolRuns();
  ASSERT_EQ(Runs.size(), 2u);
  EXPECT_EQ(Runs[1], (std::vector<std::string>{"mplayer.exe", "-af", "volume=-200", "-vo", "null", "-identify", Path,
                                               "-fps", "60000/1001", "-wid", "0"}));
}

TEST_F(DetectFileTest, PlayerAlternativeIsUsedOnlyWhenPresentAndWanted)
{
  UseFakeTools("[*]\nprint ID_VIDEO_FPS=25\nexit 0\n");
  struct TCase {
    bool Present, Wanted;
    const char* Tool;
  };
  for (const TCase& C : {TCase{true, true, "mplayer2.exe"}, TCase{true, false, "mplayer.exe"},
                         TCase{false, true, "mplayer.exe"}}) {
    std::filesystem::remove(Dir + "tool.log");
    PreviewFixPresent = C.Present;
    DetectionHost().DetectWithPlayerFix = C.Wanted;
    DetectFile(MakeSource("a.avi"));
    ASSERT_EQ(ToolRuns().size(), 1u);
    EXPECT_EQ(ToolRuns()[0][0], C.Tool);
  }
}

TEST_F(DetectFileTest, SideFilesAndNamesStripOnlyTheTrailingExtension)
{
  struct TCase {
    const char* Name;
    std::string Source;
    std::vector<std::string> SideFiles;
    std::string WantName;
    std::vector<std::string> WantSubtitleFiles;  // "SRT File:"/"SUB File:" + path
  };
  const std::vector<TCase> Cases = {
      {"SrtWithoutIdxLeavesTheSub", "film.avi", {"film.srt", "film.sub"}, "film", {"SRT File:@film.srt"}},
      {"SsaAndSubWithIdx", "film.avi", {"film.ssa", "film.sub", "film.idx"}, "film",
       {"SRT File:@film.ssa", "SUB File:@film.sub"}},
      {"AllThree", "film.avi", {"film.srt", "film.ssa", "film.sub", "film.idx"}, "film",
       {"SRT File:@film.srt", "SRT File:@film.ssa", "SUB File:@film.sub"}},
      {"ExtensionTwiceInTheName", "a.avi.b.avi", {"a.avi.b.srt", "a.b.srt"}, "a.avi.b", {"SRT File:@a.avi.b.srt"}},
      {"UpperCaseExtensionKeepsItsCase", "Film.AVI", {"Film.srt"}, "Film", {"SRT File:@Film.srt"}},
      {"SideFilesWithUpperCaseExtensions", "film.avi", {"film.SRT", "film.SUB", "film.IDX"}, "film",
       {"SRT File:@film.SRT", "SUB File:@film.SUB"}},
      {"TheExactNameComesFirst", "film.mkv", {"film.SRT", "film.Ssa", "film.srt"}, "film",
       {"SRT File:@film.srt", "SRT File:@film.Ssa"}},
      {"AnIdxInOtherCaseCompletesTheSub", "film.avi", {"film.sub", "film.Idx"}, "film", {"SUB File:@film.sub"}},
      {"TheNameItselfMustMatchExactly", "film.avi", {"FILM.srt", "film2.srt", "film.srt.bak"}, "film", {}},
  };
  UseFakeTools("[*]\nprint ID_VIDEO_FPS=25\nexit 0\n");
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(Dir + "side");
    std::filesystem::create_directories(Dir + "side");
    ClearGridRows(Form->StringGrid1);
    const std::string Source = Dir + "side/" + C.Source;
    WriteFile(Source, "x");
    for (const auto& S : C.SideFiles) WriteFile(Dir + "side/" + S, "x");
    DetectFile(Source);
    std::string Want;
    for (std::string S : C.WantSubtitleFiles) {
      S.replace(S.find('@'), 1, Dir + "side/");
      Want += C.WantSubtitleFiles.size() == 1 ? S : S + "\r\n";
    }
    EXPECT_EQ(CellOf(scName, 1), C.WantName);
    EXPECT_EQ(CellOf(scOutputName, 1), C.WantName);
    EXPECT_EQ(CellOf(scSubtitleTracks, 1), Want);
  }
}

// Side files in a folder whose name holds a line break are left out, and the status says so; the
// track list never holds a cut path.
TEST_F(DetectFileTest, SideFilesWithALineBreakInTheirPathAreLeftOutWithAStatus)
{
  UseFakeTools("[*]\nprint ID_VIDEO_FPS=25\nexit 0\n");
  for (const std::string Folder : {"line\nbreak/", "cr\rfolder/"}) {
    SCOPED_TRACE(Folder);
    ClearGridRows(Form->StringGrid1);
    Statuses.clear();
    std::filesystem::create_directories(Dir + Folder);
    for (const char* F : {"film.avi", "film.srt", "film.sub", "film.idx"}) WriteFile(Dir + Folder + F, "x");
    DetectFile(Dir + Folder + "film.avi");
    EXPECT_EQ(CellOf(scSubtitleTracks, 1), "");
    int Said = 0;
    for (const std::string& S : Statuses) Said += S.find("Subtitle file left out") != std::string::npos;
    EXPECT_EQ(Said, 2);
  }
}

TEST_F(DetectFileTest, NamesReachTheToolAsExactlyOneArgument)
{
  UseFakeTools("[*]\nprint ID_VIDEO_WIDTH=320\nprint ID_VIDEO_FPS=25\nexit 0\n");
  const std::vector<std::string> Names = {"with blanks.avi", "quote \" and 'apostrophe'.avi", "-leading dash.avi",
                                          "back\\slash.avi", "Überraschung — 日本.mkv"};
  for (const auto& Name : Names) {
    SCOPED_TRACE(Name);
    std::filesystem::remove(Dir + "tool.log");
    ClearGridRows(Form->StringGrid1);
    const std::string Path = MakeSource(Name);
    DetectFile(Path);
    const auto Runs = ToolRuns();
    ASSERT_EQ(Runs.size(), 1u);
    ASSERT_EQ(Runs[0].size(), 9u);
    EXPECT_EQ(Runs[0][6], Path);
    EXPECT_EQ(CellOf(scSourcePath, 1), Path);
    EXPECT_EQ(CellOf(scHistoryName, 1), Name);
    EXPECT_EQ(CellOf(scConvert, 1), "Yes");
  }
}

TEST_F(DetectFileTest, ToolsThatAreMissingHangOrCrashEndWithAClearRow)
{
  struct TCase {
    const char* Name;
    std::string Scenario;  // "" = no player in the work folder
    std::string WantWidth;
    bool WantStalled;
    std::string WantType = "VIDEO";
  };
  // Without a picture width the file was not read: the row says so and is not converted.
  const std::vector<TCase> Cases = {
      {"MissingPlayer", "", "", false},
      {"SilentPlayerIsEndedByTheWatchdog", "[*]\nstall\n", "", true},
      {"PlayerThatTalksThenHangs", "[*]\nprint ID_VIDEO_WIDTH=320\nstall\n", "320", true},
      {"CrashingPlayer", "[*]\nprint ID_VIDEO_WIDTH=320\nexit 139\n", "320", false},
      {"HangingFfmpegFallbackIsEndedAsWell",
       "[mplayer.exe]\nprint ID_VIDEO_WIDTH=0\nprint ID_VIDEO_FPS=25\nexit 0\n[ffmpeg2.exe]\nstall\n", "0", true,
       "VIDEO*"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearGridRows(Form->StringGrid1);
    Statuses.clear();
    WatchdogLog.clear();
    ToolStalled = false;
    if (C.Scenario.empty()) {
      for (const char* N : {"mplayer.exe", "mplayer2.exe", "ffmpeg2.exe"}) std::filesystem::remove(Work + N);
    } else {
      UseFakeTools(C.Scenario);
    }
    DetectionHost().ForcedFrameRate = "25";
    FfmpegAddonPresent = true;
    const std::string Path = MakeSource("broken.avi");
    DetectFile(Path);
    EXPECT_FALSE(ToolRunning);
    EXPECT_EQ(CellOf(scType, 1), C.WantType);
    EXPECT_EQ(CellOf(scName, 1), "broken");
    const bool Read = C.WantWidth != "" && C.WantWidth != "0";
    EXPECT_EQ(CellOf(scConvert, 1), Read ? "Yes" : "No");
    EXPECT_EQ(CellOf(scDuration, 1) == "Unreadable", !Read);
    const std::vector<std::string> Log = Items(Form->log->GetLines());
    EXPECT_EQ(!Log.empty() && Log.back().find("\"" + Path + "\" could not be read") == 0, !Read);
    Form->log->GetLines()->Clear();
    EXPECT_EQ(CellOf(scWidth, 1), C.WantWidth);
    EXPECT_EQ(ToolStalled, C.WantStalled) << "watchdog log: " << ::testing::PrintToString(WatchdogLog);
    if (C.WantStalled) {
      EXPECT_NE(std::find(WatchdogLog.begin(), WatchdogLog.end(), "killed"), WatchdogLog.end())
          << "statuses: " << ::testing::PrintToString(Statuses);
      ASSERT_FALSE(WatchdogLog.empty());
      EXPECT_EQ(WatchdogLog.front(), "Bad count:2");
    }
    if (C.Scenario.empty()) {
      ASSERT_FALSE(Statuses.empty());
      EXPECT_NE(Statuses.back().find("Could not start the tool"), std::string::npos) << Statuses.back();
    }
  }
}

TEST_F(DetectFileTest, AStopHoldsOnlyWhileItsRunGoesOn)
{
  UseFakeTools("[*]\nprint ID_VIDEO_FPS=25\nexit 0\n");
  StopRequested = true;
  for (bool* Run : {&Converting, &GoBusy}) {
    *Run = true;
    DetectFile(MakeSource("a.avi"));
    *Run = false;
    EXPECT_EQ(UsedQueueRows(), 0);
    EXPECT_TRUE(ToolRuns().empty());
  }
  // The stopped run has ended: what the user adds now is identified.
  DetectFile(MakeSource("a.avi"));
  StopRequested = false;
  EXPECT_EQ(UsedQueueRows(), 1);
  EXPECT_FALSE(ToolRuns().empty());
}

TEST_F(DetectFileTest, ALineCutByAReadIsParsedWhole)
{
  // The runner reports the first part of the line before the rest arrives (the pause stays
  // below the watchdog's eleven ticks of 20 ms).
  UseFakeTools("[*]\nprint ID_VIDEO_FPS=25\nwrite ID_VIDEO_WIDTH=7\nsleep 120\nprint 20\nexit 0\n");
  DetectFile(MakeSource("a.avi"));
  EXPECT_EQ(CellOf(scWidth, 1), "720");
}

TEST_F(DetectFileTest, EachSourceGetsItsOwnRow)
{
  UseFakeTools("[first.avi]\nprint ID_VIDEO_WIDTH=320\nprint ID_VIDEO_FPS=25\nexit 0\n"
               "[second.avi]\nprint ID_VIDEO_WIDTH=640\nprint ID_VIDEO_FPS=30\nexit 0\n");
  DetectFile(MakeSource("first.avi"));
  DetectFile(MakeSource("second.avi"));
  EXPECT_EQ(UsedQueueRows(), 2);
  EXPECT_EQ(CellOf(scNumber, 1), "00001");
  EXPECT_EQ(CellOf(scWidth, 1), "320");
  EXPECT_EQ(CellOf(scNumber, 2), "00002");
  EXPECT_EQ(CellOf(scWidth, 2), "640");
  EXPECT_EQ(CellOf(scFrameRate, 1), "25");
}

// Within a scan every clip of a folder finds its side files in the scan's one listing of that
// folder; the exact name is still looked up afresh.
TEST_F(DetectFileTest, ClipsOfOneFolderShareTheScansListing)
{
  UseFakeTools("[*]\nprint ID_VIDEO_FPS=25\nexit 0\n");
  std::filesystem::create_directories(Dir + "many");
  for (const char* F : {"a.avi", "a.SRT", "b.avi", "b.Sub", "b.idx", "c.avi"}) WriteFile(Dir + "many/" + F, "x");
  const TSideFileScanScope Scan;
  for (const char* Clip : {"a.avi", "b.avi", "c.avi"}) {
    if (std::string(Clip) == "c.avi") WriteFile(Dir + "many/c.srt", "x");  // after the listing
    DetectFile(Dir + "many/" + Clip);
  }
  ASSERT_NE(TSideFileIndex::Active(), nullptr);
  EXPECT_EQ(TSideFileIndex::Active()->ListingCount(), 1);
  EXPECT_EQ(CellOf(scSubtitleTracks, 1), "SRT File:" + Dir + "many/a.SRT");
  EXPECT_EQ(CellOf(scSubtitleTracks, 2), "SUB File:" + Dir + "many/b.Sub");
  EXPECT_EQ(CellOf(scSubtitleTracks, 3), "SRT File:" + Dir + "many/c.srt");
}

// The scan's walk of a folder is the listing its clips find their side files in: the folder is
// not listed again, and names of any bytes still match (a line break leaves its side file out).
TEST_F(DetectFileTest, ClipsFoundByTheScansWalkUseItsListingWhateverTheirNames)
{
  UseFakeTools("[*]\nprint ID_VIDEO_FPS=25\nexit 0\n");
  struct TCase {
    std::string Clip;
    std::vector<std::string> SideFiles;
    std::string Want;  // "SRT File:"/"SUB File:" + the name in the folder, or none
  };
  const std::vector<TCase> Cases = {
      {"-dash.avi", {"-dash.SRT"}, "SRT File:-dash.SRT"},
      {"say \"hi\".avi", {"say \"hi\".Ssa"}, "SRT File:say \"hi\".Ssa"},
      {"back\\slash 'q'.avi", {"back\\slash 'q'.sub", "back\\slash 'q'.IDX"}, "SUB File:back\\slash 'q'.sub"},
      {"bad\xff\xfe.avi", {"bad\xff\xfe.Srt"}, "SRT File:bad\xff\xfe.Srt"},
      {"new\nline.avi", {"new\nline.SRT"}, ""},
      {"two.dots.avi", {"two.dots.srt.SRT", "two.dots.sRt"}, "SRT File:two.dots.sRt"},
      {"z.avi", {"z.Srt.d/", "z.SRT/"}, ""},  // folders are no side files
  };
  const std::string Folder = Dir + "odd/";
  std::filesystem::create_directories(Folder);
  for (const TCase& C : Cases) {
    WriteFile(Folder + C.Clip, "x");
    for (const std::string& S : C.SideFiles)
      if (S.back() == '/')
        std::filesystem::create_directories(Folder + S);
      else
        WriteFile(Folder + S, "x");
  }
  std::filesystem::create_symlink(Folder + "missing", Folder + "z.ssa");  // leads nowhere
  const TSideFileScanScope Scan;
  TStringList Found;
  FindFilesRecursive(Folder, "*.avi", &Found);
  ASSERT_EQ(Found.GetCount(), int(Cases.size()));
  for (int I = 0; I < Found.GetCount(); ++I) DetectFile(Found.Get(I));
  EXPECT_EQ(TSideFileIndex::Active()->ListingCount(), 0);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Clip);
    int Row = 1;
    while (Row < Form->StringGrid1->GetRowCount() && CellOf(scSourcePath, Row) != Folder + C.Clip) ++Row;
    std::string Want = C.Want;
    if (!Want.empty()) Want.insert(Want.find(':') + 1, Folder);
    EXPECT_EQ(CellOf(scSubtitleTracks, Row), Want);
  }
  int LeftOut = 0;
  for (const std::string& S : Statuses) LeftOut += S.find("Subtitle file left out") != std::string::npos;
  EXPECT_EQ(LeftOut, 1);
}

// Outside a scan a clip lists its folder once for all of its side files; scopes nest.
TEST(SideFileIndexTest, OneListingPerFolderAndScopesNest)
{
  const std::string Dir = ::testing::TempDir() + "qv-sidefiles-" + std::to_string(getpid()) + "/";
  std::filesystem::remove_all(Dir);
  std::filesystem::create_directories(Dir + "x/film.srt.d");
  std::filesystem::create_directories(Dir + "x/film.SSA");  // a folder is no side file
  for (const char* F : {"film.avi", "film.Srt", "film.ssA", "other.sub"}) std::ofstream(Dir + "x/" + F) << "x";
  TSideFileIndex Index;
  EXPECT_EQ(Index.Find(Dir + "x/film", ".srt"), Dir + "x/film.Srt");
  EXPECT_EQ(Index.Find(Dir + "x/film", ".ssa"), Dir + "x/film.ssA");
  EXPECT_EQ(Index.Find(Dir + "x/film", ".sub"), "");
  EXPECT_EQ(Index.Find(Dir + "x/other", ".sub"), Dir + "x/other.sub");
  EXPECT_EQ(Index.Find(Dir + "x/film.srt", ".d"), "");
  EXPECT_EQ(Index.ListingCount(), 1);
  EXPECT_EQ(TSideFileIndex::Active(), nullptr);
  {
    const TSideFileScanScope Outer;
    TSideFileIndex* Scan = TSideFileIndex::Active();
    ASSERT_NE(Scan, nullptr);
    {
      const TSideFileScanScope Inner;
      EXPECT_NE(TSideFileIndex::Active(), Scan);
    }
    EXPECT_EQ(TSideFileIndex::Active(), Scan);
  }
  EXPECT_EQ(TSideFileIndex::Active(), nullptr);
  std::filesystem::remove_all(Dir);
}

// A clip whose comment holds a line that looks like the player's status line ends the player's
// report before the picture size: the row is not converted, and the log says why, naming the
// line, instead of only "no picture size found".
TEST_F(DetectFileTest, AFakedStatusLineInTheClipsTextIsNamedAsTheReason)
{
  UseFakeTools(R"([mplayer.exe -identify]
print MPlayer 1.5 (C) 2000-2023 MPlayer Team
print Playing film.avi.
print Clip info:
print  comment: first line
print A:   9.9 V:   9.9 A-V:  0.000 ct:  0.000   1/  1 ??% ??% ??,?% 0 0
sleep 5000
print ID_VIDEO_WIDTH=320
print ID_VIDEO_HEIGHT=240
print Starting playback...
write V:   0.0   1/  1 ??% ??% ??,?% 0 0 \r
stall
)");
  DetectFile(MakeSource("film.avi"));
  EXPECT_EQ(CellOf(scConvert, 1), "No");
  const std::string Log = Form->log->GetText();
  EXPECT_NE(Log.find("ended early at the line \"A:   9.9 V:   9.9"), std::string::npos) << Log;
  EXPECT_NE(Log.find("status line"), std::string::npos) << Log;
}

namespace {

// mplayer 1.5 identifying files without sound (recorded): an AVI, whose demuxer says it found no
// sound stream, and an MP4 read through libavformat, which says nothing of sound at all.
const char* const SilentAviIdentify = R"([mplayer.exe -identify]
print Playing film.avi.
print AVI file format detected.
print ID_VIDEO_ID=0
print [aviheader] Video stream found, -vid 0
print AVI: No audio stream found -> no sound.
print VIDEO:  [FMP4]  160x120  24bpp  25.000 fps  227.0 kbps (27.7 kbyte/s)
print Selected video codec: [ffodivx] vfm: ffmpeg (FFmpeg MPEG-4)
print ID_VIDEO_CODEC=ffodivx
print ID_FILENAME=film.avi
print ID_DEMUXER=avi
print ID_VIDEO_FORMAT=FMP4
print ID_VIDEO_BITRATE=226960
print ID_VIDEO_WIDTH=160
print ID_VIDEO_HEIGHT=120
print ID_VIDEO_FPS=25.000
print ID_VIDEO_ASPECT=0.0000
print ID_START_TIME=0.00
print ID_LENGTH=3.00
print ID_SEEKABLE=1
print ID_CHAPTERS=0
print Audio: no sound
print Starting playback...
print VO: [null] 160x120 => 160x120 Planar YV12
write V:   0.0   1/  1 ??% ??% ??,?% 0 0 \r
stall
)";

const char* const SilentMp4Identify = R"([mplayer.exe -identify]
print Playing film.avi.
print libavformat file format detected.
print ID_VIDEO_ID=0
print [lavf] stream 0: video (h264), -vid 0
print VIDEO:  [H264]  160x120  24bpp  25.000 fps   34.8 kbps ( 4.2 kbyte/s)
print Selected video codec: [ffh264] vfm: ffmpeg (FFmpeg H.264)
print ID_VIDEO_CODEC=ffh264
print ID_FILENAME=film.avi
print ID_DEMUXER=lavfpref
print ID_VIDEO_FORMAT=H264
print ID_VIDEO_BITRATE=34808
print ID_VIDEO_WIDTH=160
print ID_VIDEO_HEIGHT=120
print ID_VIDEO_FPS=25.000
print ID_VIDEO_ASPECT=0.0000
print ID_START_TIME=0.00
print ID_LENGTH=3.00
print ID_SEEKABLE=1
print ID_CHAPTERS=0
print Audio: no sound
print Starting playback...
print VO: [null] 160x120 => 160x120 Planar 444P
write V:   0.0   0/  0 ??% ??% ??,?% 0 0 \r
stall
)";

// The AVI with sound on a machine without a sound device: the sound is found and decoded, then
// the output cannot be opened.
std::string WithoutSoundDevice()
{
  std::string Script = AviIdentify;
  const std::string At = "print Starting playback...\n";
  Script.replace(Script.find(At), At.size(),
                 "print Failed to initialize audio driver 'alsa'\nprint Could not open/initialize audio device -> "
                 "no sound.\nprint Audio: no sound\n" + At);
  return Script;
}

// A sound stream the player finds but has no decoder for.
std::string SoundThePlayerCannotRead()
{
  std::string Script = AviIdentify;
  const std::string From = "print AUDIO: 44100 Hz", To = "print Starting playback...\n";
  Script.replace(Script.find(From), Script.find(To) - Script.find(From),
                 "print Cannot find codec for audio format 0x2001.\nprint Audio: no sound\n");
  return Script;
}

}  // namespace

// Only what the player could not read sends a file to ffmpeg: a file without sound, or a
// machine without a sound device, keeps the player's row ("VIDEO", its length), and the
// conversion gets no ffmpeg hints.
TEST_F(DetectFileTest, AFileWithoutSoundIsThePlayersRow)
{
  const struct {
    const char* Name;
    std::string Player;
    const char* Type;
    const char* Length;
  } Cases[] = {
      {"SilentAvi", SilentAviIdentify, "VIDEO", "3.00"},
      {"SilentMp4", SilentMp4Identify, "VIDEO", "3.00"},
      {"NoSoundDevice", WithoutSoundDevice(), "VIDEO", "3.04"},
      {"SoundThePlayerCannotRead", SoundThePlayerCannotRead(), "VIDEO*", "5025"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearGridRows(Form->StringGrid1);
    std::filesystem::remove(Dir + "tool.log");
    UseFakeTools(C.Player + FfmpegAnswer);
    FfmpegAddonPresent = true;
    const std::string Path = MakeSource("film.avi");
    DetectFile(Path);
    EXPECT_EQ(CellOf(scType, 1), C.Type);
    EXPECT_EQ(CellOf(scLength, 1), C.Length);
    EXPECT_EQ(ToolRuns().size(), std::string(C.Type) == "VIDEO" ? 1u : 2u);
    EXPECT_EQ(CellOf(scInputArgs, 1), "\"" + Path + "\" ");
  }
}
