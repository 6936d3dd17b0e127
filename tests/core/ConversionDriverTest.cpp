// The conversion driver with fake tools: progress and speed, the verdict of a job, unique
// names, the playlist, the source marks, Skip and Stop, and a tool that fails with its reason.
#include <gtest/gtest.h>
#include <errno.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <sstream>

#include "JobListTestSupport.h"
#include "core/CropDetect.h"
#include "core/OutputPlaylist.h"
#include "core/DeviceNumbers.h"
#include "core/JobStatusText.h"
#include "core/OutputLength.h"
#include "core/ToolOutputValues.h"
#include "core/TrackChoice.h"
#include "core/WrittenOutput.h"
#include "core/qv_detect.h"
#include "core/RunControl.h"
#include "core/RunReport.h"
#include "core/qv_convert.h"
#include "platform/os/ToolLinks.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Timer.h"

using namespace jobtest;

namespace {

std::string ReadFile(const std::string& Path)
{
  std::ifstream In(Path);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

class TConversionDriverTest : public TJobTest {
protected:
  void SetUp() override
  {
    TJobTest::SetUp();
    std::filesystem::create_directories(WorkFolder + "temp");
    for (const char* Name : {"mencoder.exe", "ffmpeg.exe", "mp4box.exe", "tivo.exe"})
      std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_faketool", WorkFolder + Name);
    ConversionOptions = TConversionOptions();
    ConversionOptions.NoCropping = true;
    RunHooks = TRunHooks();
    RunHooks.AddToHistory = [this](int R) { History.push_back(R); };
    RunHooks.ShowAppTitle = [this](const String& T) { Titles.push_back(T); };
    RunHooks.ShowStatus = [this](const String& T) { Statuses.push_back(T); };
    InstallRunControl();
    BatchRunning = false;
  }
  void TearDown() override
  {
    unsetenv("QV_FAKETOOL_SCRIPT");
    SetMotionlessStallLimit(0);
    RunHooks = TRunHooks();
    TJobTest::TearDown();
  }
  void Script(const std::string& S) { setenv("QV_FAKETOOL_SCRIPT", S.c_str(), 1); }
  // Presses a button of the run after Ms milliseconds (inside the tool wait); the timer is
  // returned for a press that must not come after all.
  TTimer* PressLater(int Ms, void (*Button)())
  {
    auto* T = new TTimer(Form);
    T->SetInterval(Ms);
    T->SetOnTimer([T, Button](TObject*) {
      T->SetEnabled(false);
      Button();
    });
    T->SetEnabled(true);
    return T;
  }
  std::vector<int> History;
  std::vector<std::string> Titles, Statuses;
};

// Six progress lines over about two seconds, then the output.
const char* Progressing =
    "print Pos: 1.0s 25f Trem: 1min 1mb;sleep 1100;print Pos: 3.0s 75f Trem: 1min 1mb;sleep 1100;"
    "print Pos: 5.0s 125f Trem: 1min 1mb;file $after:-o 5000";

}  // namespace

TEST_F(TConversionDriverTest, FinishedJobWritesPlaylistMarksTheSourceAndAddsHistory)
{
  AddDevice({});
  AddSource("Clip");
  Script(Progressing);
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1).substr(0, 10), "Finished (") << JobFailureReason(1) << Form->log->GetText();
  EXPECT_NE(Job(jcState, 1), "Finished ()");
  EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "Done");
  EXPECT_EQ(ReadFile(OutFolder + "playlist.m3u"), OutFolder + "Clip.avi\r\n");
  EXPECT_EQ(History, std::vector<int>{1});
  EXPECT_EQ(Job(jcOutputSize, 1), "368 x 272");
  EXPECT_FALSE(Converting);
  EXPECT_FALSE(GoBusy);
  EXPECT_FALSE(BatchRunning);
  EXPECT_EQ(StatusText, "Conversions completed");
  bool TitleShown = false, SpeedShown = false;
  for (const std::string& T : Titles) TitleShown = TitleShown || T.rfind("1 of 1 : ", 0) == 0;
  for (const std::string& T : Statuses) SpeedShown = SpeedShown || T.find(" left, total: ") != std::string::npos;
  EXPECT_TRUE(TitleShown);
  EXPECT_TRUE(SpeedShown);
  // The tool got one argument for the output, and the status line showed speed and time left.
  EXPECT_NE(Form->Edit1->GetText().find("-o \"" + OutFolder + "Clip.avi\""), std::string::npos);
}

TEST_F(TConversionDriverTest, AConversionClosesThePreviewWindow)
{
  AddDevice({});
  AddSource("Clip");
  Script("file $after:-o 5000");
  auto* Preview = new TForm(nullptr);
  Preview->SetName("Form2");
  Preview->Show();
  bool ClosedWhileConverting = true;  // stays set when the window is never closed
  Preview->OnClose = [&](TObject*, TCloseAction&) { ClosedWhileConverting = Converting; };
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1).substr(0, 8), "Finished");
  EXPECT_FALSE(Preview->GetVisible());
  EXPECT_FALSE(ClosedWhileConverting) << "the window was not closed before the encoders started";
  delete Preview;
}

TEST_F(TConversionDriverTest, AJobEndedBeforeItsFirstSpeedSampleShowsNoEmptyBrackets)
{
  AddDevice({});
  AddSource("Clip");
  Script("file $after:-o 5000");
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1), "Finished") << JobFailureReason(1);
  EXPECT_EQ(Job(jcState, 1), "Finished");
  EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "Done");
}

TEST_F(TConversionDriverTest, SecondRunChoosesAFreeNameAndKeepsThePlaylist)
{
  AddDevice({});
  AddSource("Clip");
  Script(Progressing);
  GoClick();
  Form->StringGrid1->SetCells(scConvert, 1, "Yes");
  GoClick();
  EXPECT_EQ(Job(jcOutName, 1), "Clip(1)");
  EXPECT_EQ(Job(jcFileName, 1), "Clip(1).avi");
  EXPECT_EQ(ReadFile(OutFolder + "playlist.m3u"), OutFolder + "Clip.avi\r\n" + OutFolder + "Clip(1).avi\r\n");
}

TEST_F(TConversionDriverTest, FailuresReadFailedWithTheToolsReason)
{
  struct {
    const char* Name;
    const char* Script;
    const char* Reason;
  } Cases[] = {
      {"ToolRefuses", "eprint Cannot find codec 'faac';eprint Exiting... (error);exit 1", "Cannot find codec 'faac'"},
      {"NoOutputDespiteSuccess", "print done", "no output was written"},
      {"EmptyOutput", "file $after:-o 0", "no output was written"},
  };
  AddDevice({});
  AddSource("Clip");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Form->StringGrid1->SetCells(scConvert, 1, "Yes");
    Script(C.Script);
    GoClick();
    // The row says why.
    EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
    EXPECT_EQ(Job(jcState, 1), "Failed");
    EXPECT_NE(JobFailureReason(1).find(C.Reason), std::string::npos) << JobFailureReason(1);
    EXPECT_EQ(JobFailureReason(1).find("disk is full"), std::string::npos) << "the output disk has room";
    EXPECT_NE(Form->log->GetText().find(C.Reason), std::string::npos);
    EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "No");
    EXPECT_FALSE(Converting);
  }
  EXPECT_TRUE(History.empty());
}

// A tool that fails because its source went or its output folder cannot take a file: the row's
// status names that cause, not the tool's exit code.
TEST_F(TConversionDriverTest, AFailureOfTheSourceOrTheFolderShowsItsCause)
{
  const std::string Source = Dir + "Clip.avi";
  std::ofstream(Source) << "x";
  AddDevice({});
  AddSource("Clip", {{scSourcePath, Source}});
  Script("eprint Cannot open file;exit 1");
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
  EXPECT_EQ(ShownJobStatus(Job(jcStatus, 1)), "Failed: code 1") << "the source and the folder are fine";

  std::filesystem::remove(Source);
  Form->StringGrid1->SetCells(scConvert, 1, "Yes");
  GoClick();
  EXPECT_EQ(ShownJobStatus(Job(jcStatus, 1)), "Failed: source missing") << JobFailureReason(1);
  EXPECT_NE(JobFailureReason(1).find("the tool ended with code 1: Cannot open file"), std::string::npos)
      << "the tool's own words follow the cause";

  std::ofstream(Source) << "x";
  std::filesystem::create_directories(OutFolder);
  if (mount("tmpfs", OutFolder.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
    GTEST_SKIP() << "this machine does not let the test mount a read-only output folder";
  Form->StringGrid1->SetCells(scConvert, 1, "Yes");
  GoClick();
  umount(OutFolder.c_str());
  EXPECT_EQ(ShownJobStatus(Job(jcStatus, 1)), "Failed: folder not writable") << JobFailureReason(1);
}

// A tool that goes on when its writes find no room (Debian's mencoder) ends with 0 and a file
// cut short: the job fails (with the full disk where the tool said so; "cut short" where the
// file is short of the tool's own count on a volume with room), stays out of the history and the
// playlist, and its source is not "Done". A file that holds what the summary counts finishes.
TEST_F(TConversionDriverTest, AnOutputCutShortByAFullDiskFails)
{
  const struct {
    const char* Name;
    const char* Script;
    bool Fails;
    std::string Says;
  } Cases[] = {
      {"ShorterThanMencodersSummary",
       "file $after:-o 200000;print Video stream:  611.284 kbit/s  (76410 B/s)  size: 500000 bytes  19.843 secs  496 frames",
       true, "holds 200000 bytes where the tool wrote 511904 bytes"},
      {"ShorterThanFfmpegsSummary",
       "file $after:-o 200000;print video:488kB audio:310kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 0.5%",
       true, "where the tool wrote 498688 bytes"},
      {"TheToolSaidSo", "eprint Error writing: No space left on device;file $after:-o 200000", true,
       "(Error writing: No space left on device; \"" + OutFolder + "Clip.avi\" was cut short; it is kept)"},
      {"WholeOutput",
       "file $after:-o 600000;print Video stream:  611.284 kbit/s  (76410 B/s)  size: 500000 bytes  19.843 secs  496 frames",
       false, ""},
      // The boundary of the comparison: the file's bytes against the summary's, its pictures' and,
      // in mencoder's AVI, its sound's and a chunk header and an index entry of 24 bytes a picture.
      {"OneByteShortOfMencodersSummary",
       "file $after:-o 511903;print Video stream:  611.284 kbit/s  (76410 B/s)  size: 500000 bytes  19.843 secs  496 frames",
       true, "holds 511903 bytes where the tool wrote 511904 bytes"},
      {"ExactlyMencodersSummary",
       "file $after:-o 511904;print Video stream:  611.284 kbit/s  (76410 B/s)  size: 500000 bytes  19.843 secs  496 frames",
       false, ""},
      {"MencodersPicturesButNotItsSound",
       "file $after:-o 515000;print Video stream:  611.284 kbit/s  (76410 B/s)  size: 500000 bytes  19.843 secs  496 frames;"
       "print Audio stream:  128.000 kbit/s  (16000 B/s)  size: 317440 bytes  19.840 secs",
       true, "holds 515000 bytes where the tool wrote 829344 bytes"},
      {"OneByteShortOfFfmpegsSummary",
       "file $after:-o 498687;print video:488kB audio:310kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 0.5%",
       true, "holds 498687 bytes where the tool wrote 498688 bytes"},
      {"ExactlyFfmpegsSummary",
       "file $after:-o 498688;print video:488kB audio:310kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 0.5%",
       false, ""},
  };
  AddDevice({});
  AddSource("Clip");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove(OutFolder + "playlist.m3u");
    std::filesystem::remove(OutFolder + "Clip.avi");
    History.clear();
    Form->StringGrid1->SetCells(scConvert, 1, "Yes");
    Script(C.Script);
    ResetRunReport();
    GoClick();
    if (!C.Fails) {
      EXPECT_EQ(Job(jcStatus, 1).rfind("Finished", 0), 0u) << JobFailureReason(1);
      EXPECT_EQ(History, std::vector<int>{1});
      continue;
    }
    EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
    // The disk is named where the tool said it was full; a file short of the tool's own count on
    // a volume with room was merely cut short.
    const bool SaidFull = std::string(C.Script).find("No space left on device") != std::string::npos;
    EXPECT_EQ(JobFailureReason(1).rfind(SaidFull ? "the disk is full: \"" + OutFolder + "\": " : "the output was cut short: ", 0), 0u)
        << JobFailureReason(1);
    EXPECT_NE(JobFailureReason(1).find(C.Says), std::string::npos) << JobFailureReason(1);
    EXPECT_TRUE(History.empty());
    EXPECT_EQ(ReadFile(OutFolder + "playlist.m3u").find("Clip.avi"), std::string::npos);
    EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "No");
    EXPECT_EQ(SessionExitCode(), ExitJobsNotFinished);
    EXPECT_TRUE(std::filesystem::exists(OutFolder + "Clip.avi")) << "a file cut short holds what fitted: it is kept";
    EXPECT_NE(JobFailureReason(1).find("it is kept"), std::string::npos) << JobFailureReason(1);
  }
}

// The output folder renamed away while the tool writes: the file lands in the renamed folder.
// The job fails because the output folder is missing, or is another folder made at its name
// since, and names where the file went.
TEST_F(TConversionDriverTest, AnOutputFolderRenamedAwaySaysWhereTheFileWent)
{
  const std::string Folder = OutFolder.substr(0, OutFolder.size() - 1);
  const struct {
    const char* Name;
    const char* Script;
    std::string Reason;
  } Cases[] = {
      {"renamed", "moveaway $after:-o 5000",
       "the output folder is missing: \"" + Folder + "\": the file went to \"" + Folder + ".moved/Clip.avi\""},
      {"renamed and a new folder made at its name", "moveaway $after:-o 5000 remake",
       "the output folder was renamed: \"" + Folder + "\" is now \"" + Folder +
           ".moved\" (another folder stands at its name): the file went to \"" + Folder + ".moved/Clip.avi\""},
  };
  AddDevice({});
  AddSource("Clip");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(Folder + ".moved");
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(OutFolder);
    Form->StringGrid1->SetCells(scConvert, 1, "Yes");
    History.clear();
    Script(C.Script);
    GoClick();
    EXPECT_TRUE(std::filesystem::exists(Folder + ".moved/Clip.avi"));
    EXPECT_EQ(JobFailureReason(1), C.Reason);
    EXPECT_EQ(Job(jcStatus, 1), "Failed: " + C.Reason);
    EXPECT_TRUE(History.empty());
  }
}

// In an output folder other users may write into, "playlist.m3u" can be a link another user
// planted towards a private file of ours: the job finishes, the link and its target stay as they
// were, and the log says why the playlist was left.
TEST_F(TConversionDriverTest, APlaylistThatIsALinkIsLeftAsItIs)
{
  AddDevice({});
  AddSource("Clip");
  Script("file $after:-o 5000");
  std::filesystem::create_directories(OutFolder);
  WriteBytes(Dir + "private.txt", "precious\n");
  std::filesystem::create_symlink(Dir + "private.txt", OutFolder + "playlist.m3u");
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1).rfind("Finished", 0), 0u) << JobFailureReason(1);
  EXPECT_EQ(ReadFile(Dir + "private.txt"), "precious\n");
  EXPECT_TRUE(std::filesystem::is_symlink(OutFolder + "playlist.m3u"));
  EXPECT_NE(Form->log->GetText().find("playlist.m3u left as it is: \"" + OutFolder + "playlist.m3u\" is a link"),
            std::string::npos)
      << Form->log->GetText();
}

// A playlist another user placed in a shared output folder: one beyond the bound (a sparse file,
// costing nothing on disk) is not read and stays as it was, with a log line; one at the bound is
// read and rewritten. The rewritten playlist has the mode of a new file of ours, not the mode of
// the one that was there.
TEST_F(TConversionDriverTest, APlacedPlaylistIsReadWithinABoundAndRewrittenWithOurOwnMode)
{
  std::filesystem::create_directories(OutFolder);
  const std::string Playlist = OutFolder + "playlist.m3u";
  const mode_t Old = umask(022);
  struct Case {
    const char* Name;
    std::uintmax_t Size;
    bool Read;
  };
  const Case Cases[] = {
      {"a short playlist", 0, true},
      {"one at the bound", std::uintmax_t(MaxPlaylistBytes), true},
      {"one byte past the bound", std::uintmax_t(MaxPlaylistBytes) + 1, false},
      {"a gigabyte", std::uintmax_t(1) << 30, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove(Playlist);
    Form->log->GetLines()->Clear();
    WriteBytes(Playlist, "/media/earlier.avi\r\n");
    if (C.Size) std::filesystem::resize_file(Playlist, C.Size);
    ASSERT_EQ(chmod(Playlist.c_str(), 0666), 0);
    AddToPlaylist(OutFolder, {OutFolder + "Clip.avi"});
    struct stat St {};
    ASSERT_EQ(stat(Playlist.c_str(), &St), 0);
    const std::string Log = Form->log->GetText();
    if (C.Read) {
      const std::string Text = ReadFile(Playlist);
      EXPECT_EQ(Text.rfind("/media/earlier.avi", 0), 0u);
      const std::string Last = OutFolder + "Clip.avi\r\n";
      ASSERT_GE(Text.size(), Last.size());
      EXPECT_EQ(Text.substr(Text.size() - Last.size()), Last);
      EXPECT_EQ(St.st_mode & 07777, 0644u);
      EXPECT_EQ(Log.find("left as it is"), std::string::npos) << Log;
    } else {
      EXPECT_EQ(std::uintmax_t(St.st_size), C.Size);
      EXPECT_EQ(St.st_mode & 07777, 0666u);
      EXPECT_NE(Log.find("playlist.m3u left as it is: \"" + Playlist + "\" is larger than 16 MB"), std::string::npos)
          << Log;
    }
  }
  umask(Old);
}

// A source another program keeps appending to: its tool never runs out of input. The watchdog
// ends the job once its position runs far past the length found when the source was added (60 s
// here), and the job fails with that reason; a run left to itself ends.
TEST_F(TConversionDriverTest, ASourceThatKeepsGrowingIsNotConvertedWithoutEnd)
{
  AddDevice({});
  AddSource("Growing");
  Script("file $after:-o 5000;progress Pos:\\x20%d.0s\\x2025f\\x20Trem:\\x201min\\x201mb 10 3000 10 50");
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
  EXPECT_NE(JobFailureReason(1).find("stopped by the watchdog: the source kept growing: the conversion reached "),
            std::string::npos)
      << JobFailureReason(1);
  EXPECT_NE(JobFailureReason(1).find(" of a source that was 0:01:00 long"), std::string::npos) << JobFailureReason(1);
  EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "No");
  EXPECT_FALSE(Converting);
}

TEST(RunsFarPastLength, AMarginPastTheLengthAndNoneForAnUnknownLength)
{
  EXPECT_FALSE(RunsFarPastLength(100000, 0));
  EXPECT_FALSE(RunsFarPastLength(210, 60));
  EXPECT_TRUE(RunsFarPastLength(211, 60));
  EXPECT_FALSE(RunsFarPastLength(5400 + 2700 + 120, 5400));
  EXPECT_TRUE(RunsFarPastLength(5400 + 2700 + 121, 5400));
}

TEST_F(TConversionDriverTest, MissingToolFailsTheJobAndTheRunEndsCleanly)
{
  std::filesystem::remove(WorkFolder + "mencoder.exe");
  AddDevice({});
  AddSource("Clip");
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
  EXPECT_NE(JobFailureReason(1).find("cannot start"), std::string::npos) << JobFailureReason(1);
  EXPECT_FALSE(ToolRunning);
  EXPECT_FALSE(Converting);
}

TEST_F(TConversionDriverTest, BadCellsFailOnlyThatJob)
{
  AddDevice({});
  AddSource("Bad", {{scDisplayWidth, "wide"}, {scCroppedWidth, ""}});
  AddSource("Good");
  Script(Progressing);
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
  EXPECT_EQ(Job(jcStatus, 2).substr(0, 8), "Finished");
  EXPECT_FALSE(GoBusy);
}

TEST_F(TConversionDriverTest, StopEndsTheRunAndMarksTheRemainingJobs)
{
  AddDevice({});
  AddSource("One");
  AddSource("Two");
  Script("print Pos: 1.0s 25f Trem: 1min 1mb;stall");
  PressLater(1500, StopClick);
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1), "Stopped");
  EXPECT_EQ(Job(jcState, 1).substr(0, 9), "Stopped (");
  EXPECT_EQ(Job(jcStatus, 2), "Stopped");
  EXPECT_EQ(StatusText, "Stopped");
  EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 2), "No");
  EXPECT_FALSE(ToolRunning);
}

// Go waits first for a tool that is still running (a scan's identify run, the preview player).
// A Stop pressed during that wait is kept: no job runs. A Stop from before the Go is not.
TEST_F(TConversionDriverTest, AStopPressedWhileGoWaitsForARunningToolStopsTheRun)
{
  AddDevice({});
  AddSource("One");
  Script("print Pos: 1.0s 25f Trem: 1min 1mb;file $after:-o 5000");
  // A Stop from before the Go (it ended a scan) does not hold the run.
  StopClick();
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1).substr(0, 8), "Finished") << JobFailureReason(1);

  AddSource("Two");
  // The scan's tool still runs when Go is pressed; it ends half a second after the Stop.
  ToolRunning = true;
  PressLater(200, StopClick);
  PressLater(700, [] { ToolRunning = false; });
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1), "Stopped") << "the job of the second run ran after a Stop";
  EXPECT_EQ(StatusText, "Stopped");
}

TEST_F(TConversionDriverTest, SkipEndsOnlyTheRunningJob)
{
  AddDevice({});
  AddSource("One");
  AddSource("Two");
  ConversionOptions.ConvertAutomatically = true;
  // SIGINT ends the fake tool; the next job runs normally.
  Script("print Pos: 1.0s 25f Trem: 1min 1mb;sleep 3000;file $after:-o 5000");
  PressLater(1200, SkipClick);
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1), "Skipped");
  EXPECT_FALSE(ConversionOptions.ConvertAutomatically);
  EXPECT_EQ(Job(jcStatus, 2).substr(0, 8), "Finished") << JobFailureReason(2);
}

TEST_F(TConversionDriverTest, TwoPassJobsShareOneFreeName)
{
  TDevice D;
  D.Preset = "divx_mp3";
  D.Passes = "2";
  AddDevice(D);
  AddSource("Clip");
  std::filesystem::create_directories(OutFolder);
  std::ofstream(OutFolder + "Clip.avi") << "older file";
  Script(Progressing);
  GoClick();
  EXPECT_EQ(Job(jcOutName, 1), "Clip(1)");
  EXPECT_EQ(Job(jcOutName, 2), "Clip(1)");
  EXPECT_EQ(ReadFile(OutFolder + "Clip.avi"), "older file");
  EXPECT_EQ(Job(jcStatus, 2).substr(0, 8), "Finished");
}

TEST_F(TConversionDriverTest, SplitPartsAreCheckedAndListedEach)
{
  AddDevice({});
  AddSource("Film", {{scSplitParts, "Yes"}, {scChapters, "5"}, {scChaptersPerPart, "2"}});
  Script(Progressing);
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1).substr(0, 8), "Finished") << JobFailureReason(1);
  EXPECT_EQ(ReadFile(OutFolder + "playlist.m3u"),
            OutFolder + "Film01.avi\r\n" + OutFolder + "Film02.avi\r\n" + OutFolder + "Film03.avi\r\n");
}

TEST(TProgressParserTest, PositionsFromProgressLines)
{
  struct {
    const char* Line;
    bool Found;
    int Seconds;
  } Cases[] = {
      {"Pos: 123.4s 3085f (12%) 75.23fps Trem: 1min 98mb A-V:0.000 [1118:128]", true, 123},
      {"Pos: 99999.99s 3085f (12%) 75.23fps Trem: 1min 98mb", false, 0},
      {"frame= 1234 fps= 56 q=2.0 size= 1234kB time=49.36 bitrate= 204.8kbits/s", true, 49},
      // Today's ffmpeg prints the position as a clock.
      {"frame= 1234 fps= 56 q=2.0 size= 1234kB time=00:00:49.36 bitrate= 204.8kbits/s", true, 49},
      {"frame=  126 fps=0.0 q=-1.0 size=     256kB time=00:00:05.04 bitrate= 416.0kbits/s speed=10.1x", true, 5},
      {"size= 1kB time=01:02:03.50 bitrate= 1kbits/s", true, 3724},
      {"size= 1kB time=00:01:30 bitrate= 1kbits/s", true, 90},
      {"size= 1kB time=27:46:40.00 bitrate= 1kbits/s", false, 0},  // 100000.00: longer than seven characters
      {"size= 0kB time=-577014:32:22.77 bitrate=N/A", false, 0},
      {"size= 0kB time=N/A bitrate=N/A", false, 0},
      {"size= 8kB time=-006. bitrate=N/A", false, 0},
      {"Pos: -3.0s 1f Trem: 1min", false, 0},
      {"Pos:8e010s sTrem:", false, 0},
      {"size= 1kB time=00:75:00.00 bitrate= 1kbits/s", false, 0},
      // Hours past what an int holds, or a clock without seconds, are no position.
      {"size= 0kB time=804850724:00:00.00 bitrate=N/A", false, 0},
      {"size= 0kB time=99999999999999999999:00:01 bitrate=N/A", false, 0},
      {"size= 1kB time=00:01: bitrate= 1kbits/s", false, 0},
      {"size= 1kB time=00:00: 5 bitrate= 1kbits/s", false, 0},
      {"size= 1kB time=1:2:3 bitrate= 1kbits/s", true, 3723},
      {"Pos: 12.5s 1f Trem: 1min", true, 12},
      {"Pos: 13,5s 1f Trem: 1min", true, 14},
      {"Encoded: 42.0s Elapsed 10s", true, 42},
      {"Pos: abc s Trem:", false, 0},
  };
  for (const auto& C : Cases) {
    int S = 0;
    EXPECT_EQ(ParseProgressPosition(C.Line, S), C.Found) << C.Line;
    if (C.Found) {
      EXPECT_EQ(S, C.Seconds) << C.Line;
    }
  }
}

namespace {

class TConversionSideStepTest : public TConversionDriverTest {
protected:
  void Scenario(const std::string& Text)
  {
    std::ofstream(Dir + "scenario.txt") << Text;
    setenv("QV_FAKETOOL_SCENARIO", (Dir + "scenario.txt").c_str(), 1);
    setenv("QV_FAKETOOL_LOG", (Dir + "tool.log").c_str(), 1);
  }
  void TearDown() override
  {
    unsetenv("QV_FAKETOOL_SCENARIO");
    unsetenv("QV_FAKETOOL_LOG");
    SetAskTextProc(nullptr);
    TConversionDriverTest::TearDown();
  }
  // The watchdog counts the conversion timer's ticks (a second each in the program); the
  // silence tests tick faster so that their two silences take seconds, not most of a minute.
  void QuickWatchdog() { Form->converttimer->SetInterval(250); }
  // Runs of the tool Name (its base name) in the fake tools' log.
  int Runs(const std::string& Name)
  {
    std::istringstream In(ReadFile(Dir + "tool.log"));
    int N = 0;
    for (std::string Line; std::getline(In, Line);)
      if (Line.rfind("run ", 0) == 0 && Line.size() > Name.size() && Line.compare(Line.size() - Name.size() - 1, std::string::npos, " " + Name) == 0)
        ++N;
    return N;
  }
};

// Whether the fake tools' log shows an output Name written into a folder the job holds open
// (reached as /proc/<the program>/fd/<n>/Name).
bool WrittenThroughHeldFolder(const std::string& Log, const std::string& Name)
{
  const std::string Lead = "-o /proc/" + std::to_string(getpid()) + "/fd/";
  for (size_t At = Log.find(Lead); At != std::string::npos; At = Log.find(Lead, At + 1)) {
    size_t I = At + Lead.size();
    while (I < Log.size() && std::isdigit(static_cast<unsigned char>(Log[I]))) ++I;
    if (I > At + Lead.size() && Log.compare(I, Name.size() + 1, "/" + Name) == 0) return true;
  }
  return false;
}

const char* Encoders =
    "[tivo.exe good]\nfile $after:--out 5000\n"
    "[tivo.exe]\nprint Invalid MAK\n"
    "[mp4box.exe]\ncopy $2 $3\n"
    "[mencoder.exe]\nprint Pos: 1.0s 25f Trem: 1min 1mb\nfile $after:-o 5000\n"
    "[ffmpeg.exe]\nprint frame= 1 fps= 1 q=2.0 size= 1kB time=1.00 bitrate= 1kbits/s\nfile $last 5000\n";

}  // namespace

TEST_F(TConversionSideStepTest, TivoKeyRejectedThenGivenDecodesForEveryDevice)
{
  Scenario(Encoders);
  TDevice A, B;
  A.Name = "First";
  B.Name = "Second";
  AddDevice(A);
  AddDevice(B);
  AddSource("Show", {{scInputArgs, "\"/media/Show.TiVo\" "}});
  std::vector<std::string> Answers = {"bad", "good"};
  SetAskTextProc([&](const String&, const String&, String& Value) {
    Value = Answers.front();
    Answers.erase(Answers.begin());
    return true;
  });
  GoClick();
  const std::string Decoded = OutFolder + "Inbetween File/Show.mpg";
  EXPECT_TRUE(std::filesystem::exists(Decoded));
  EXPECT_EQ(Job(jcInput, 1), "\"" + Decoded + "\"");
  EXPECT_EQ(Job(jcInput, 2), "\"" + Decoded + "\"");
  EXPECT_EQ(Job(jcStatus, 1).substr(0, 8), "Finished") << JobFailureReason(1);
  EXPECT_EQ(Job(jcStatus, 2).substr(0, 8), "Finished") << JobFailureReason(2);
  EXPECT_EQ(TivoMak, "good");
}

TEST_F(TConversionSideStepTest, CancelledTivoKeyAbandonsTheStep)
{
  Scenario(Encoders);
  AddDevice({});
  AddSource("Show", {{scInputArgs, "\"/media/Show.TiVo\" "}});
  int Asked = 0;
  SetAskTextProc([&](const String&, const String&, String&) {
    ++Asked;
    return false;
  });
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
  EXPECT_NE(JobFailureReason(1).find("TiVo key"), std::string::npos);
  EXPECT_EQ(Asked, 2);  // when the list is built, and once after the rejected run
  EXPECT_FALSE(Converting);
}

TEST_F(TConversionSideStepTest, ARunLeftToItselfNeverAsksForTheTivoKey)
{
  struct {
    const char* Name;
    bool NoDisplay, ConvertAutomatically;
    const char* Key;      // the key before the run
    const char* Reason;   // what the TiVo job's failure begins with
    int DecoderRuns;
  } Cases[] = {
      {"NoKeyWithoutADisplay", true, false, "", "no TiVo key is set", 0},
      {"NoKeyConvertingAutomatically", false, true, "", "no TiVo key is set", 0},
      {"RejectedKeyWithoutADisplay", true, false, "bad", "the TiVo decoder refused the TiVo key", 1},
  };
  Scenario(Encoders);
  SetAskTextProc([](const String& Caption, const String&, String&) {
    ADD_FAILURE() << "a run left to itself opened the prompt \"" << Caption << "\"";
    return false;
  });
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearGridRows(Form->dq);
    ClearGridRows(Form->StringGrid1);
    std::filesystem::remove(Dir + "tool.log");
    ResetRunReport();
    SetEchoToStandardError(C.NoDisplay);
    ConversionOptions.ConvertAutomatically = C.ConvertAutomatically;
    TivoMak = C.Key;
    AddDevice({});
    AddSource("Show", {{scInputArgs, "\"/media/Show.TiVo\" "}});
    AddSource("Clip");
    testing::internal::CaptureStderr();
    GoClick();
    const std::string Err = testing::internal::GetCapturedStderr();
    SetEchoToStandardError(false);
    EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
    const std::string Reason = JobFailureReason(1);
    EXPECT_NE(Reason.find(C.Reason), std::string::npos) << Reason;
    // The reason tells where the key is set.
    EXPECT_NE(Reason.find("\"Tivo:\" followed by the key into \"" + WorkFolder + "settings.txt\""), std::string::npos) << Reason;
    EXPECT_EQ(Runs("tivo.exe"), C.DecoderRuns);
    EXPECT_EQ(Job(jcStatus, 2).substr(0, 8), "Finished") << JobFailureReason(2);
    EXPECT_EQ(SessionExitCode(), ExitJobsNotFinished);
    EXPECT_NE(Form->log->GetText().find(C.Reason), std::string::npos) << Form->log->GetText();
    EXPECT_EQ(Err.find("Quelvo 3: Failed: Show.avi: ") != std::string::npos, C.NoDisplay) << Err;
  }
  ResetRunReport();
  TivoMak.clear();
}

TEST_F(TConversionSideStepTest, ATivoKeyThatWouldChangeTheDecoderLineNeverReachesIt)
{
  struct {
    const char* Name;
    std::string Key;
    bool Typed;          // typed at the prompts; otherwise already set when the run starts
    const char* Reason;  // "" when the job finishes
  } Cases[] = {
      {"NothingTyped", "", true, "the TiVo key was not given"},
      {"TypedDoubleQuote", "QKEY\" --out \"/tmp/x", true, "The TiVo key was not taken: a TiVo key cannot hold a double quote"},
      {"TypedLineBreak", "QKEY\n--out", true, "The TiVo key was not taken: a TiVo key cannot hold a line break"},
      {"TypedControlCharacter", std::string("QKEY\x01", 5), true, "The TiVo key was not taken: a TiVo key cannot hold a line break"},
      {"KeptDoubleQuote", "QKEY\"1", false, "a TiVo key cannot hold a double quote"},
      {"TypedGoodKey", "good", true, ""},
  };
  Scenario(Encoders);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearGridRows(Form->dq);
    ClearGridRows(Form->StringGrid1);
    std::filesystem::remove(Dir + "tool.log");
    std::filesystem::remove_all(OutFolder);
    TivoMak = C.Typed ? "" : C.Key;
    int Asked = 0;
    // A user who keeps typing a key the decoder rejects gives up at the third prompt.
    SetAskTextProc([&](const String&, const String&, String& Value) {
      Value = C.Key;
      return ++Asked <= 2 && C.Typed;
    });
    std::vector<std::string> Messages;
    RunHooks.MessageBox = [&](const String& Text) { Messages.push_back(Text); };
    AddDevice({});
    AddSource("Show", {{scInputArgs, "\"/media/Show.TiVo\" "}});
    GoClick();
    // Whatever was typed, every decoder run got its five arguments and never the refused key.
    const std::string Log = ReadFile(Dir + "tool.log");
    EXPECT_EQ(Log.find("QKEY"), std::string::npos) << Log;
    std::vector<int> DecoderArguments;
    std::istringstream In(Log);
    for (std::string Line, Tool; std::getline(In, Line);)
      if (Line.rfind("run ", 0) == 0) {
        Tool = Line.substr(Line.rfind(' ') + 1);
        if (Tool == "tivo.exe") DecoderArguments.push_back(0);
      } else if (Line.rfind("arg ", 0) == 0 && Tool == "tivo.exe") {
        ++DecoderArguments.back();
      }
    EXPECT_EQ(DecoderArguments, std::vector<int>(DecoderArguments.size(), 5)) << Log;
    if (*C.Reason == '\0') {
      EXPECT_EQ(Job(jcStatus, 1).substr(0, 8), "Finished") << JobFailureReason(1);
      EXPECT_NE(Log.find("arg 1 --mak\narg 2 good\narg 3 --out\n"), std::string::npos) << Log;
      EXPECT_TRUE(Messages.empty());
      continue;
    }
    EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
    EXPECT_NE(JobFailureReason(1).find(C.Reason), std::string::npos) << JobFailureReason(1);
    // A typed key is refused at the prompt where it was typed: when the list is built and
    // after the run without a key.
    EXPECT_EQ(Asked, C.Typed ? 2 : 0);
    const bool Told = std::string(C.Reason).rfind("The TiVo key was not taken", 0) == 0;
    EXPECT_EQ(Messages.size(), Told ? 2u : 0u);
    for (const std::string& M : Messages) EXPECT_EQ(M.rfind(C.Reason, 0), 0u) << M;
    EXPECT_TRUE(TivoMak.empty() || !C.Typed) << TivoMak;
  }
  TivoMak.clear();
}

TEST_F(TConversionSideStepTest, AFailedTivoDecodeIsReportedAsTheDecoderFailing)
{
  struct {
    const char* Name;
    const char* Decoder;  // the decoder's script for the good key
    const char* Reason;
  } Cases[] = {
      {"ExitCode", "file $after:--out 5000\nprint bad block at 12\nexit 3\n", "the TiVo decoder ended with code 3: bad block at 12"},
      {"EmptyFile", "file $after:--out 0\n", "the TiVo decoder wrote an empty MPEG file"},
  };
  AddDevice({});
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Scenario(std::string("[tivo.exe good]\n") + C.Decoder);
    std::filesystem::remove_all(OutFolder);
    ClearGridRows(Form->StringGrid1);
    AddSource("Show", {{scInputArgs, "\"/media/Show.TiVo\" "}});
    TivoMak = "good";
    GoClick();
    EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
    EXPECT_NE(JobFailureReason(1).find(C.Reason), std::string::npos) << JobFailureReason(1);
    EXPECT_EQ(TivoMak, "good");
  }
  TivoMak.clear();
}

TEST_F(TConversionSideStepTest, FfmpegWithTwoAudioTracksReadsAnIntermediateAvi)
{
  Scenario(Encoders);
  AddPreset("ff_plain", "ffmpeg", "-y -vcodec mpeg4 -b $vbrk", "avi");
  TDevice D;
  D.Preset = "ff_plain";
  AddDevice(D);
  AddSource("Clip", {{scAudioTracks, "128 English\r\n129 French"}, {scAudioCodec, "a52"}});
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1).substr(0, 8), "Finished") << JobFailureReason(1);
  const std::string Log = ReadFile(Dir + "tool.log");
  EXPECT_NE(Log.find("-af volume=10 -ofps 25.000"), std::string::npos) << Log;  // a52: volume 5 + 5
  // The intermediate file never is the job's own output (both would be Clip.avi here): it is
  // made in "Inbetween File", which the job holds open, so that the tools reach it through the
  // program's descriptor of that folder.
  // It serves the encode only: gone after the job, with the folder it leaves empty.
  EXPECT_TRUE(WrittenThroughHeldFolder(Log, "Clip.avi")) << Log;
  EXPECT_FALSE(std::filesystem::exists(OutFolder + "Inbetween File"));
  EXPECT_NE(Log.find("cmd ffmpeg.exe -i /proc/" + std::to_string(getpid()) + "/fd/"), std::string::npos) << Log;
  EXPECT_NE(Log.find("/Clip.avi -y"), std::string::npos) << Log;
  EXPECT_EQ(Log.find("cmd ffmpeg.exe -i " + OutFolder + "Clip.avi"), std::string::npos) << Log;
}

TEST_F(TConversionSideStepTest, Mp4xOutputIsRewrapped)
{
  Scenario(Encoders);
  AddPreset("mp4x_test", "mencoder", "-ovc lavc -of lavf", "mp4x");
  TDevice D;
  D.Preset = "mp4x_test";
  AddDevice(D);
  AddSource("Clip");
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1).substr(0, 8), "Finished") << JobFailureReason(1);
  EXPECT_EQ(Job(jcExtension, 1), "mp4");
  EXPECT_TRUE(std::filesystem::exists(OutFolder + "Clip.mp4"));
  EXPECT_FALSE(std::filesystem::exists(OutFolder + "temp.mp4x"));
  EXPECT_EQ(ReadFile(OutFolder + "playlist.m3u"), OutFolder + "Clip.mp4\r\n");
}

// A Stop that comes after an "mp4x" job's encoder has ended by itself (a close answered while its
// question was up, the question's own loop taking the encoder's end) leaves the job its finish:
// the encode is rewrapped and kept, and the run stops after it.
TEST_F(TConversionSideStepTest, AStopAfterAnMp4xEncodeEndedKeepsTheRewrappedFile)
{
  Scenario("[mp4box.exe]\ncopy $2 $3\n"
           "[mencoder.exe]\nprint Pos: 1.0s 25f Trem: 1min 1mb\nfile $after:-o 5000\nsleep 1500\n"
           "print Pos: 60.0s 1500f Trem: 0min 1mb\n");
  AddPreset("mp4x_test", "mencoder", "-ovc lavc -of lavf", "mp4x");
  TDevice D;
  D.Preset = "mp4x_test";
  AddDevice(D);
  AddSource("Clip");
  AddSource("Next");
  // A question's loop: it opens while the encoder runs and is answered after the encoder ended.
  auto* Question = new TTimer(Form);
  Question->SetInterval(200);
  bool Asked = false;
  Question->SetOnTimer([&](TObject*) {
    if (!ToolRunning) return;
    Question->SetEnabled(false);
    Asked = true;
    while (ToolRunning) {
      Application->ProcessMessages();
      usleep(20000);
    }
    StopClick();
  });
  Question->SetEnabled(true);
  GoClick();
  ASSERT_TRUE(Asked);
  EXPECT_EQ(Job(jcStatus, 1).substr(0, 8), "Finished") << JobFailureReason(1);
  EXPECT_TRUE(std::filesystem::exists(OutFolder + "Clip.mp4"));
  EXPECT_EQ(History.size(), 1u);
  EXPECT_EQ(Job(jcStatus, 2), "Stopped") << "the run stops after the finished job";
  EXPECT_FALSE(std::filesystem::exists(OutFolder + "Next.mp4"));
}

// Every name a job uses in the output folder (its intermediate AVI, the encode an "mp4x" job
// rewraps, the rewrapped parts, its output and thumbnail) may hold a file of the user's before
// the job: the job then takes another name, and whatever it does, finished or failed, the
// user's file stays as it was.
TEST_F(TConversionSideStepTest, AJobNeverWritesOverOrRemovesAFileThatWasThere)
{
  const std::string Mencoder = "[mencoder.exe]\nprint Pos: 1.0s 25f Trem: 1min 1mb\nfile $after:-o 5000\n";
  const std::string MencoderFails = "[mencoder.exe]\nfile $after:-o 5000\neprint Conversion failed\nexit 1\n";
  const std::string Ffmpeg = "[ffmpeg.exe]\nprint frame= 1 fps= 1 q=2.0 size= 1kB time=1.00 bitrate= 1kbits/s\nfile $last 5000\n";
  const std::string FfmpegFails = "[ffmpeg.exe]\nfile $last 3000\neprint Conversion failed\nexit 1\n";
  const std::string Rewrap = "[mp4box.exe]\ncopy $2 $3\n";
  const std::string TwoTracks = "128 English\r\n129 French";
  struct {
    const char* Name;
    const char* Preset;
    const char* Device;
    const char* Source;
    bool Split;  // three chapters, one a part
    std::vector<std::string> Planted;
    std::string Tools;
    bool Finishes;
    std::vector<std::string> Made;  // every file of the job's left afterwards
    int Rewraps;
    const char* Intermediate = nullptr;  // the intermediate file the job wrote (and removed after it)
  } Cases[] = {
      {"intermediate_beside_the_output", "ff_mp4", "Test Player", "two", false, {"two.avi"}, Mencoder + Ffmpeg, true,
       {"two.mp4"}, 0, "two(1).avi"},
      {"intermediate_numbered_names_too", "ff_mp4", "Test Player", "two", false, {"two.avi", "two(1).avi"},
       Mencoder + Ffmpeg, true, {"two.mp4"}, 0, "two(2).avi"},
      {"output_and_thumbnail_of_a_psp", "ff_mp4", "PlayStation Portable", "two", false, {"two.jpg"}, Mencoder + Ffmpeg,
       true, {"two(1).mp4"}, 0, "two(1).avi"},
      {"failed_job_after_its_intermediate", "ff_mp4", "Test Player", "two", false, {"two.avi"}, Mencoder + FfmpegFails,
       false, {}, 0, "two(1).avi"},
      {"encode_before_the_rewrap", "mp4x_test", "Test Player", "Clip", false, {"temp.mp4x", "temp.mp4"},
       Mencoder + Rewrap, true, {"Clip.mp4"}, 1},
      {"rewrapped_parts", "mp4x_test", "Test Player", "clip", true, {"Clip1.mp4", "Clip2.mp4", "temp.mp4x"},
       Mencoder + Rewrap, true, {"Clip(1)1.mp4", "Clip(1)2.mp4", "Clip(1)3.mp4"}, 3},
      {"failed_encode_is_not_rewrapped", "mp4x_test", "Test Player", "Clip", false, {"Clip.mp4", "temp.mp4x"},
       MencoderFails + Rewrap, false, {}, 0},
  };
  AddPreset("ff_mp4", "ffmpeg", "-y -vcodec mpeg4 -b $vbrk", "mp4");
  AddPreset("mp4x_test", "mencoder", "-ovc lavc -of lavf", "mp4x");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearGridRows(Form->dq);
    ClearGridRows(Form->StringGrid1);
    std::filesystem::remove_all(OutFolder);
    std::filesystem::create_directories(OutFolder);
    std::filesystem::remove(Dir + "tool.log");
    for (const std::string& F : C.Planted) std::ofstream(OutFolder + F, std::ios::binary) << "the user's own " << F;
    Scenario(C.Tools);
    TDevice D;
    D.Name = C.Device;
    D.Preset = C.Preset;
    AddDevice(D);
    std::map<int, std::string> Source = {{scAudioTracks, TwoTracks}};
    if (C.Split) Source.insert({{scSplitParts, "Yes"}, {scChapters, "3"}, {scChaptersPerPart, "1"}});
    AddSource(C.Source, Source);
    GoClick();
    EXPECT_EQ(Job(jcStatus, 1).rfind(C.Finishes ? "Finished" : "Failed", 0), 0u) << Job(jcStatus, 1) << JobFailureReason(1);
    for (const std::string& F : C.Planted)
      EXPECT_TRUE(ReadFile(OutFolder + F) == "the user's own " + F) << F << " was written over or removed";
    EXPECT_EQ(Runs("mp4box.exe"), C.Rewraps);
    // Beside the user's files: what the job made, and nothing of a failed job's.
    std::vector<std::string> Left, Made = C.Made;
    for (const auto& E : std::filesystem::directory_iterator(OutFolder)) {
      const std::string Name = E.path().filename().string();
      if (std::find(C.Planted.begin(), C.Planted.end(), Name) == C.Planted.end() && Name != "playlist.m3u")
        Left.push_back(Name);
    }
    std::sort(Left.begin(), Left.end());
    std::sort(Made.begin(), Made.end());
    EXPECT_EQ(Left, Made);
    if (C.Intermediate) {
      const std::string Log = ReadFile(Dir + "tool.log");
      EXPECT_NE(Log.find("-o " + OutFolder + C.Intermediate), std::string::npos) << Log;
    }
  }
}

// The rewrap's name was free when the job began; a file that comes there while the encoder
// runs is not the job's: it stays, the encode is kept, and the job says so.
TEST_F(TConversionSideStepTest, AFileThatComesAtTheRewrapsNameWhileTheJobRunsStays)
{
  Scenario("[mencoder.exe]\nprint Pos: 1.0s 25f Trem: 1min 1mb\nfile $after:-o 5000\nfile " + OutFolder +
           "Clip.mp4 77\n[mp4box.exe]\ncopy $2 $3\n");
  AddPreset("mp4x_test", "mencoder", "-ovc lavc -of lavf", "mp4x");
  TDevice D;
  D.Preset = "mp4x_test";
  AddDevice(D);
  AddSource("Clip");
  std::filesystem::create_directories(OutFolder);
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
  EXPECT_NE(JobFailureReason(1).find("came while the job ran"), std::string::npos) << JobFailureReason(1);
  EXPECT_NE(JobFailureReason(1).find("kept as \"" + OutFolder + "temp.mp4x\""), std::string::npos) << JobFailureReason(1);
  EXPECT_EQ(std::filesystem::file_size(OutFolder + "Clip.mp4"), 77u);
  EXPECT_EQ(std::filesystem::file_size(OutFolder + "temp.mp4x"), 5000u);
  EXPECT_EQ(Runs("mp4box.exe"), 0);
}

TEST_F(TConversionSideStepTest, SilentToolIsRestartedOnceThenTheJobFails)
{
  struct {
    const char* Name;
    std::map<int, std::string> Source;
  } Cases[] = {
      {"file", {}},
      // The second silence of a DVD title ends the part too (an overnight queue goes on).
      {"dvd_title", {{scType, "DVD"}, {scInputArgs, "-dvd-device \"" + Dir + "disc\" dvdnav://1 "}, {scSourcePath, Dir + "disc"}}},
  };
  Scenario("[mencoder.exe]\nstall\n");
  QuickWatchdog();
  AddDevice({});
  std::vector<std::string> Statuses;
  RunHooks.ShowStatus = [&](const String& T) { Statuses.push_back(T); };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearGridRows(Form->StringGrid1);
    std::filesystem::remove(Dir + "tool.log");
    Statuses.clear();
    AddSource("Clip", C.Source);
    // A run that never ends would be stopped here and read "Stopped".
    TTimer* Guard = PressLater(40000, StopClick);
    GoClick();
    Guard->SetEnabled(false);
    EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
    EXPECT_NE(JobFailureReason(1).find("watchdog"), std::string::npos) << JobFailureReason(1);
    EXPECT_NE(std::find(Statuses.begin(), Statuses.end(), "Possible DVD issue, restarted conversion"), Statuses.end());
    EXPECT_EQ(Runs("mencoder.exe"), 2);
    EXPECT_NE(Form->log->GetText().find("Bad count:11"), std::string::npos);
  }
}

TEST_F(TConversionSideStepTest, FileJobKilledAfterProgressReadsFailed)
{
  // Progress, then silence: the watchdog kills the tool (no restart after progress), and the
  // part-written output must not count as a finished job.
  Scenario("[mencoder.exe]\nfile $after:-o 5000\nprint Pos: 1.0s 25f Trem: 1min 1mb\nsleep 1100\n"
           "print Pos: 2.0s 50f Trem: 1min 1mb\nstall\n");
  QuickWatchdog();
  AddDevice({});
  AddSource("Clip");
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
  EXPECT_NE(JobFailureReason(1).find("watchdog"), std::string::npos) << JobFailureReason(1);
  EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "No");
}

// A tool that runs on without moving (it repeats its last position ten times a second, as
// ffmpeg does while its input is stuck) is stopped once the watchdog's bound has passed: its job
// fails as stalled, its unfinished output goes and the user's file of that name stays, and the
// run goes on to the next job, whose tool moves slowly (a step every 600 ms, longer in all than
// the bound) and finishes; the run ends.
TEST_F(TConversionSideStepTest, AToolThatStopsMovingIsStoppedAndTheRunGoesOn)
{
  Scenario("[mencoder.exe Spin]\nfile $after:-o 5000\n"
           "progress Pos:\\x202.0s\\x2050f\\x20Trem:\\x201min\\x201mb 0 100000 1 100\n"
           "[mencoder.exe Slow]\nprogress Pos:\\x20%d.0s\\x2025f\\x20Trem:\\x201min\\x201mb 1 8 1 600\n"
           "print\nfile $after:-o 5000\n");
  QuickWatchdog();
  SetMotionlessStallLimit(8);  // two seconds at these ticks
  std::filesystem::create_directories(OutFolder);
  std::ofstream(OutFolder + "Spin.avi", std::ios::binary) << "the user's own file";
  AddDevice({});
  AddSource("Spin");
  AddSource("Slow");
  // A run that never ends would be stopped here and read "Stopped".
  TTimer* Guard = PressLater(40000, StopClick);
  GoClick();
  Guard->SetEnabled(false);
  EXPECT_FALSE(Converting);
  EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
  EXPECT_EQ(JobFailureReason(1).rfind("stopped by the watchdog: the tool stalled at 0:00:02: its position did not move", 0), 0u)
      << JobFailureReason(1);
  EXPECT_EQ(ShownJobStatus(Job(jcStatus, 1)), "Failed: stalled");
  EXPECT_EQ(Runs("mencoder.exe"), 2) << "a tool that stalled after its progress is not started again";
  EXPECT_EQ(Job(jcStatus, 2).rfind("Finished", 0), 0u) << Job(jcStatus, 2) << JobFailureReason(2);
  EXPECT_EQ(ReadFile(OutFolder + "Spin.avi"), "the user's own file");
  EXPECT_FALSE(std::filesystem::exists(OutFolder + "Spin(1).avi")) << "the stalled job's unfinished output stays";
  EXPECT_TRUE(std::filesystem::exists(OutFolder + "Slow.avi"));
}

TEST_F(TConversionDriverTest, AnOutputNameWithALineBreakIsLeftOutOfThePlaylist)
{
  AddDevice({});
  AddSource("new\nline");
  AddSource("Clip");
  Script(Progressing);
  GoClick();
  EXPECT_TRUE(std::filesystem::exists(OutFolder + "new\nline.avi"));
  EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "Done");
  EXPECT_EQ(ReadFile(OutFolder + "playlist.m3u"), OutFolder + "Clip.avi\r\n");
  EXPECT_NE(Form->log->GetText().find("Left out of playlist.m3u (a playlist line cannot hold a line break): " +
                                      OutFolder + "new\nline.avi"),
            std::string::npos);
  EXPECT_EQ(History, (std::vector<int>{1, 2}));
}

TEST_F(TConversionSideStepTest, AMissingTivoDecoderIsReportedAsMissing)
{
  Scenario(Encoders);
  std::filesystem::remove(WorkFolder + "tivo.exe");
  TivoMak = "good";
  AddDevice({});
  AddSource("Show", {{scInputArgs, "\"/media/Show.TiVo\" "}});
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
  EXPECT_NE(JobFailureReason(1).find("TiVo decoder \"tivo.exe\" is missing"), std::string::npos) << JobFailureReason(1);
  EXPECT_EQ(TivoMak, "good");
  TivoMak.clear();
}

TEST_F(TConversionDriverTest, WatchdogKillsSilentToolsAfterTheirSilence)
{
  struct {
    const char* Name;
    const char* Line;
    bool Progress;   // a progress line came during the run
    int TicksBefore;  // silent ticks before this one
    bool Killed;
  } Cases[] = {
      {"file_silent_start", "\"mencoder.exe\" \"/media/a.avi\" -o \"/out/a.avi\"", false, 10, true},
      {"file_silent_ten_seconds", "\"mencoder.exe\" \"/media/a.avi\" -o \"/out/a.avi\"", false, 9, false},
      {"file_after_progress", "\"mencoder.exe\" \"/media/a.avi\" -o \"/out/a.avi\"", true, 10, true},
      {"dvd_silent_start", "\"mencoder.exe\" -dvd-device \"/dev/sr0\" dvdnav://1 -o \"/out/a.avi\"", false, 10, true},
      {"dvd_after_progress_waits", "\"mencoder.exe\" -dvd-device \"/dev/sr0\" dvdnav://1 -o \"/out/a.avi\"", true, 10, false},
      {"dvd_after_progress_two_minutes", "\"mencoder.exe\" -dvd-device \"/dev/sr0\" dvdnav://1 -o \"/out/a.avi\"", true, 119,
       false},
      {"dvd_after_progress_longer", "\"mencoder.exe\" -dvd-device \"/dev/sr0\" dvdnav://1 -o \"/out/a.avi\"", true, 120, true},
      {"windows_media_script_never", "\"qvcscript.exe\" \"wmcmd.vbs\" -input \"/media/a.avi\"", false, 200, false},
  };
  for (const auto& C : Cases) {
    Form1->XcCreateProcess1->SetCommandLine(C.Line);
    ToolRunning = true;  // (only a running tool is watched)
    ProgressSeen = C.Progress ? "X" : "";
    ProgressLine.clear();
    ToolStalled = false;
    ToolKilledByWatchdog = false;
    StallTicks = C.TicksBefore;
    ConvertTimerTick();
    EXPECT_EQ(ToolKilledByWatchdog, C.Killed) << C.Name;
  }
  ToolRunning = false;
}

TEST_F(TConversionDriverTest, WatchdogShowsSpeedAndTimeLeft)
{
  // Two samples so far summing to 0 (last value 54); this tick's position 60 makes three
  // samples summing to 6: speed 2.00.
  Form->progressbar1->SetMaxValue(600);
  Form->progressbar1->SetValue(54);
  SpeedStats.LastGauge = 54;
  SpeedStats.GaugeSum = 0;
  SpeedStats.Samples = 2;
  SpeedStats.SecondsLeft = 1260;
  ProgressTitlePrefix = "1 of 2 : ";
  Form->XcCreateProcess1->SetCommandLine("\"mencoder.exe\" \"/media/a.avi\"");
  StallTicks = 0;
  ProgressLine = "Pos: 60.0s 1500f (10%) 75.23fps Trem: 1min 98mb A-V:0.000 [1118:128]";
  ToolRunning = true;
  ConvertTimerTick();
  ToolRunning = false;
  EXPECT_EQ(StatusText, "0:01:00 of 0:10:00, 2.00x, 10.00%, 0:04:30 left, total: 0:10:00 left");
  EXPECT_EQ(SpeedText, "2.00x");
  EXPECT_EQ(ApplicationTitle, "1 of 2 : 10.00% (2.00x)");
  EXPECT_TRUE(ProgressLine.empty());
}

TEST_F(TConversionDriverTest, ProgressOfTheLastJobIsNotThisJobs)
{
  // The first job's last progress line comes just before it ends; the second job prints nothing.
  const std::string Scenario = Dir + "scenario.txt";
  std::ofstream(Scenario) << "[mencoder.exe One]\nprint Pos: 1.0s 25f Trem: 1min 1mb\nsleep 1100\n"
                             "print Pos: 2.0s 50f Trem: 1min 1mb\nsleep 1100\nprint Pos: 50.0s 1250f Trem: 1min 1mb\n"
                             "file $after:-o 5000\n"
                             "[mencoder.exe Two]\nsleep 2500\nfile $after:-o 5000\n";
  setenv("QV_FAKETOOL_SCENARIO", Scenario.c_str(), 1);
  AddDevice({});
  AddSource("One");
  AddSource("Two");
  GoClick();
  unsetenv("QV_FAKETOOL_SCENARIO");
  EXPECT_EQ(Job(jcStatus, 1).rfind("Finished", 0), 0u) << JobFailureReason(1);
  EXPECT_EQ(Job(jcState, 2), "Finished") << "no progress line came from the second job: no speed";
  for (const std::string& T : Titles) EXPECT_NE(T.rfind("2 of 2 : ", 0), 0u) << T;
}

// While a job's crop detection runs, the title names that job and the step, not the percentage
// where the job before it ended.
TEST_F(TConversionDriverTest, TheTitleShowsTheCropDetectionOfTheJobThatRuns)
{
  Script(Progressing);
  AddDevice({});
  AddSource("One");
  AddSource("Two");
  ConversionOptions.NoCropping = false;
  std::vector<std::string> Seen;
  RunHooks.AutoDetectCrop = [&Seen](int) { Seen.push_back(ApplicationTitle); };
  GoClick();
  EXPECT_EQ(Seen, (std::vector<std::string>{"1 of 2 : crop detection", "2 of 2 : crop detection"}));
  EXPECT_EQ(Job(jcStatus, 2).rfind("Finished", 0), 0u) << JobFailureReason(2);
}

TEST_F(TConversionDriverTest, SplitPartsTakeOneBaseNoPartOfWhichExists)
{
  struct {
    const char* Name;
    std::vector<std::string> Existing;
    const char* Base;
  } Cases[] = {
      {"a_part_of_an_earlier_run", {"Film02.avi"}, "Film(1)"},
      {"parts_of_two_earlier_bases", {"Film01.avi", "Film(1)03.avi"}, "Film(2)"},
      {"only_the_whole_name", {"Film.avi"}, "Film"},
  };
  AddDevice({});
  AddSource("Film", {{scSplitParts, "Yes"}, {scChapters, "3"}, {scChaptersPerPart, "1"}});
  Script("print Pos: 1.0s 25f Trem: 1min 1mb;sleep 1100;print Pos: 2.0s 50f Trem: 1min 1mb;file $after:-o 5000");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(OutFolder);
    std::filesystem::create_directories(OutFolder);
    for (const std::string& F : C.Existing) std::ofstream(OutFolder + F) << "earlier";
    Form->StringGrid1->SetCells(scConvert, 1, "Yes");
    GoClick();
    EXPECT_EQ(Job(jcOutName, 1), C.Base);
    EXPECT_EQ(Job(jcStatus, 1).substr(0, 8), "Finished") << JobFailureReason(1);
    for (const std::string& F : C.Existing) EXPECT_EQ(ReadFile(OutFolder + F), "earlier") << F;
    for (const char* K : {"01", "02", "03"})
      EXPECT_EQ(std::filesystem::file_size(OutFolder + C.Base + K + ".avi"), 5000u) << K;
  }
}

TEST_F(TConversionDriverTest, OutputFolderIsMadeOnlyForJobsThatWriteIntoIt)
{
  // Without device subfolders the destination itself is made.
  NoDeviceSubfolder = true;
  TDevice D;
  D.Folder = Dir + "new/deeper/";
  AddDevice(D);
  AddSource("Clip");
  Script(Progressing);
  GoClick();
  NoDeviceSubfolder = false;
  EXPECT_EQ(Job(jcStatus, 1).substr(0, 8), "Finished") << JobFailureReason(1);
  EXPECT_TRUE(std::filesystem::exists(Dir + "new/deeper/Clip.avi"));
}

TEST_F(TConversionDriverTest, GoWithNothingToConvertSaysSoAndMakesNoFolder)
{
  // Two devices; the one source is marked but could not be read (no picture size).
  TDevice A, B;
  A.Name = "First";
  B.Name = "Second";
  A.Folder = B.Folder = Dir + "dest/";
  AddDevice(A);
  AddDevice(B);
  AddSource("Noise", {{scWidth, ""}, {scHeight, ""}, {scLength, ""}});
  GoClick();
  EXPECT_EQ(StatusText, "Nothing to convert");
  EXPECT_EQ(Job(jcNumber, 1), "");
  EXPECT_FALSE(std::filesystem::exists(Dir + "dest/First"));
  EXPECT_FALSE(std::filesystem::exists(Dir + "dest/Second"));
  EXPECT_FALSE(GoBusy);
}

TEST_F(TConversionSideStepTest, SourceFolderOutputNeverWritesOverTheSource)
{
  struct {
    const char* Name;
    const char* Source;  // the file in the media folder
    const char* Preset;
    std::map<int, std::string> Cells;
    const char* Output;     // the job's file in the media folder
    const char* Inbetween;  // the intermediate file, or nullptr
  } Cases[] = {
      {"avi_source_avi_preset", "Clip.avi", "xvid_mp3", {}, "Clip(1).avi", nullptr},
      {"mp4_source_mp4_preset", "film.mp4", "h264_ipod", {}, "film(1).mp4", nullptr},
      // The intermediate AVI of an ffmpeg job would be the source itself.
      {"intermediate_beside_its_source", "Clip.avi", "ff_mp4", {{scAudioTracks, "128 English\r\n129 French"}}, "Clip.mp4",
       "Inbetween File/Clip.avi"},
  };
  Scenario(Encoders);
  AddPreset("ff_mp4", "ffmpeg", "-y -vcodec mpeg4 -b $vbrk", "mp4");
  ConversionOptions.SourceFolderOutput = true;
  const std::string Media = Dir + "media/";
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(Media);
    std::filesystem::create_directories(Media);
    std::ofstream(Media + C.Source) << "the source";
    ClearGridRows(Form->dq);
    ClearGridRows(Form->StringGrid1);
    TDevice D;
    D.Preset = C.Preset;
    AddDevice(D);
    const std::string Base = std::filesystem::path(C.Source).stem().string();
    std::map<int, std::string> Cells = C.Cells;
    Cells[scSourcePath] = Media + C.Source;
    Cells[scInputArgs] = "\"" + Media + C.Source + "\" ";
    AddSource(Base, Cells);
    GoClick();
    EXPECT_EQ(ReadFile(Media + C.Source), "the source");
    EXPECT_EQ(Job(jcStatus, 1).substr(0, 8), "Finished") << JobFailureReason(1);
    EXPECT_EQ(Job(jcOutFolder, 1), Media);
    EXPECT_EQ(Job(jcFileName, 1), C.Output);
    EXPECT_TRUE(std::filesystem::exists(Media + C.Output));
    if (C.Inbetween) {
      // Written there (through the folder the job holds), and gone after the job.
      EXPECT_TRUE(WrittenThroughHeldFolder(ReadFile(Dir + "tool.log"),
                                           std::filesystem::path(C.Inbetween).filename().string()));
      EXPECT_FALSE(std::filesystem::exists(Media + C.Inbetween));
    }
  }
}

TEST_F(TConversionSideStepTest, SkipEndsTheWholeJobWhicheverStepRuns)
{
  struct {
    const char* Name;
    TDevice Device;
    std::map<int, std::string> Source;
    bool Crop;
    const char* Scenario;
    int JobRows;
    const char* NeverRun;  // a command line that must not have started
  } Cases[] = {
      {"first_pass_skips_the_second", [] {
         TDevice D;
         D.Preset = "divx_mp3";
         D.Passes = "2";
         return D;
       }(), {}, false, "[mencoder.exe]\nprint Pos: 1.0s 25f Trem: 1min 1mb\nstall\n", 2, "vpass=2"},
      {"crop_detection", {}, {}, true,
       "[mencoder.exe -frames]\nstall\n[mencoder.exe]\nfile $after:-o 5000\n[ffmpeg.exe]\nexit 1\n", 1, "-xvidencopts"},
      {"intermediate_file", [] {
         TDevice D;
         D.Preset = "ff_plain";
         return D;
       }(), {{scAudioTracks, "128 English\r\n129 French"}}, false,
       "[mencoder.exe]\nprint Pos: 1.0s 25f Trem: 1min 1mb\nstall\n[ffmpeg.exe]\nfile $last 5000\n", 1, "ffmpeg.exe -i"},
  };
  AddPreset("ff_plain", "ffmpeg", "-y -vcodec mpeg4 -b $vbrk", "avi");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearGridRows(Form->dq);
    ClearGridRows(Form->StringGrid1);
    std::filesystem::remove(Dir + "tool.log");
    Scenario(C.Scenario);
    History.clear();
    AddDevice(C.Device);
    AddSource("Clip", C.Source);
    ConversionOptions.NoCropping = !C.Crop;
    RunHooks.AutoDetectCrop = [](int R) { AutoDetectCrop(R); };
    PressLater(1500, SkipClick);
    GoClick();
    ASSERT_EQ(JobRows(), C.JobRows);
    for (int R = 1; R <= C.JobRows; ++R) {
      EXPECT_EQ(Job(jcStatus, R), "Skipped") << R;
      EXPECT_EQ(Job(jcState, R), "Skipped") << R;
    }
    EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "No");
    EXPECT_TRUE(History.empty());
    const std::string Log = ReadFile(Dir + "tool.log");
    EXPECT_EQ(Log.find(C.NeverRun), std::string::npos) << Log;
  }
}

TEST_F(TConversionSideStepTest, IntermediateFileThatWasNotMadeFailsTheJob)
{
  struct {
    const char* Name;
    const char* Intermediate;
    const char* Reason;
  } Cases[] = {
      {"tool_refuses", "eprint Cannot open file: /media/Clip.avi\nexit 1", "Cannot open file"},
      {"empty_file", "print Pos: 1.0s 25f Trem: 1min 1mb\nfile $after:-o 0", "no output was written"},
      {"no_file", "print Pos: 1.0s 25f Trem: 1min 1mb", "no output was written"},
  };
  AddPreset("ff_plain", "ffmpeg", "-y -vcodec mpeg4 -b $vbrk", "avi");
  TDevice D;
  D.Preset = "ff_plain";
  AddDevice(D);
  AddSource("Clip", {{scAudioTracks, "128 English\r\n129 French"}});
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove(Dir + "tool.log");
    std::filesystem::remove_all(OutFolder + "Inbetween File");
    Scenario(std::string("[mencoder.exe]\n") + C.Intermediate + "\n[ffmpeg.exe]\nfile $last 5000\n");
    Form->StringGrid1->SetCells(scConvert, 1, "Yes");
    GoClick();
    EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
    EXPECT_NE(JobFailureReason(1).find("intermediate"), std::string::npos) << JobFailureReason(1);
    EXPECT_NE(JobFailureReason(1).find(C.Reason), std::string::npos) << JobFailureReason(1);
    EXPECT_EQ(Runs("ffmpeg.exe"), 0);
    EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "No");
  }
  EXPECT_TRUE(History.empty());
}

TEST_F(TConversionSideStepTest, IntermediateFolderIsBuiltFromItsParts)
{
  struct {
    const char* Name;
    std::vector<const char*> Devices;
    const char* Destination;
    const char* Intermediate;  // below the test folder
  } Cases[] = {
      {"one_device_the_output_folder", {"Walkman"}, "Walkman Videos/", "Walkman Videos/Inbetween File/Clip.avi"},
      {"beside_the_device_folders", {"Walkman", "Zune"}, "Walkman Videos/", "Walkman Videos/Inbetween File/Clip.avi"},
      {"destination_named_like_the_device", {"Walkman", "Zune"}, "Walkman/", "Walkman/Inbetween File/Clip.avi"},
  };
  Scenario(Encoders);
  AddPreset("ff_plain", "ffmpeg", "-y -vcodec mpeg4 -b $vbrk", "avi");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearGridRows(Form->dq);
    ClearGridRows(Form->StringGrid1);
    std::filesystem::remove_all(Dir + C.Destination);
    for (const char* Name : C.Devices) {
      TDevice D;
      D.Name = Name;
      D.Preset = "ff_plain";
      D.Folder = Dir + C.Destination;
      AddDevice(D);
    }
    AddSource("Clip", {{scAudioTracks, "128 English\r\n129 French"}});
    std::filesystem::remove(Dir + "tool.log");
    GoClick();
    // Written there by every job, and gone after it with the folder it leaves empty.
    const std::string Log = ReadFile(Dir + "tool.log");
    EXPECT_TRUE(WrittenThroughHeldFolder(Log, std::filesystem::path(C.Intermediate).filename().string())) << Log;
    EXPECT_FALSE(std::filesystem::exists(Dir + C.Intermediate));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Dir + C.Intermediate).parent_path()));
    for (int R = 1; R <= JobRows(); ++R) EXPECT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R);
  }
}

// A folder the program adds to the folder the user chose (a device's subfolder, "Inbetween
// File") which another user has linked elsewhere (for root: to root's own folder) fails the job
// that would use it, with the reason: nothing goes where the link leads. A link at the name of
// the encode the rewrap reads ("temp.mp4x") is a taken name: the encode takes a free one, and
// neither the link nor what it leads to is touched.
TEST_F(TConversionSideStepTest, NamesTheProgramAddsAreNeverFollowedAsLinks)
{
  Scenario(Encoders);
  AddPreset("ff_plain", "ffmpeg", "-y -vcodec mpeg4 -b $vbrk", "avi");
  AddPreset("mp4x_test", "mencoder", "-ovc lavc -of lavf", "mp4x");
  const std::map<int, std::string> TwoTracks = {{scAudioTracks, "128 English\r\n129 French"}};
  const struct {
    const char* Name;
    std::vector<const char*> Devices;
    const char* Preset;
    std::map<int, std::string> Source;
    const char* Planted;  // in the output folder
    const char* Failing;  // the device whose jobs fail ("": every device, "(none)": none)
  } Cases[] = {
      {"device_subfolder", {"First", "Second"}, "xvid_mp3", {}, "First", "First"},
      {"intermediate_folder", {"Walkman"}, "ff_plain", TwoTracks, "Inbetween File", "Walkman"},
      {"intermediate_folder_beside_device_folders", {"First", "Second"}, "ff_plain", TwoTracks, "Inbetween File", ""},
      // The encode before the rewrap takes a free name beside the link: the job finishes.
      {"encode_of_the_rewrap", {"Walkman"}, "mp4x_test", {}, "temp.mp4x", "(none)"},
  };
  const std::string Elsewhere = Dir + "elsewhere/";
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearGridRows(Form->dq);
    ClearGridRows(Form->StringGrid1);
    std::filesystem::remove(Dir + "tool.log");
    std::filesystem::remove_all(OutFolder);
    std::filesystem::remove_all(Elsewhere);
    std::filesystem::create_directories(OutFolder);
    std::filesystem::create_directories(Elsewhere);
    std::ofstream(Elsewhere + "own.txt") << "root's own";
    const bool File = std::string(C.Planted).find('.') != std::string::npos;
    if (File)
      std::filesystem::create_symlink(Elsewhere + "own.txt", OutFolder + C.Planted);
    else
      std::filesystem::create_directory_symlink(Elsewhere, OutFolder + C.Planted);
    for (const char* Name : C.Devices) {
      TDevice D;
      D.Name = Name;
      D.Preset = C.Preset;
      AddDevice(D);
    }
    AddSource("Clip", C.Source);
    GoClick();
    ASSERT_EQ(JobRows(), static_cast<int>(C.Devices.size()));
    for (int R = 1; R <= JobRows(); ++R) {
      SCOPED_TRACE(Job(jcDeviceTitle, R));
      if (*C.Failing && Job(jcDeviceTitle, R) != C.Failing) {
        EXPECT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R);
        continue;
      }
      EXPECT_EQ(Job(jcStatus, R), "Failed: " + JobFailureReason(R));
      EXPECT_NE(JobFailureReason(R).find("\"" + OutFolder + C.Planted + "\" is a link"), std::string::npos) << JobFailureReason(R);
    }
    if (File) {
      // The link stays a link, and what it leads to is as it was.
      EXPECT_TRUE(std::filesystem::is_symlink(OutFolder + C.Planted));
      std::ifstream Own(Elsewhere + "own.txt");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Own), {}), "root's own");
      EXPECT_TRUE(std::filesystem::exists(OutFolder + "Clip.mp4"));
    } else {
      std::vector<std::string> There;
      for (const auto& E : std::filesystem::directory_iterator(Elsewhere)) There.push_back(E.path().filename());
      EXPECT_EQ(There, std::vector<std::string>{"own.txt"});
    }
  }
}

TEST_F(TConversionSideStepTest, GoDuringARunDoesNothingAndStaysHidden)
{
  Scenario("[mencoder.exe]\nprint Pos: 1.0s 25f Trem: 1min 1mb\nsleep 1100\nprint Pos: 2.0s 50f Trem: 1min 1mb\n"
           "file $after:-o 5000\n[mp4box.exe]\ncopy $2 $3\n");
  AddPreset("mp4x_test", "mencoder", "-ovc lavc -of lavf", "mp4x");
  TDevice D;
  D.Preset = "mp4x_test";
  AddDevice(D);
  AddSource("One");
  AddSource("Two");
  std::vector<bool> GoShown;
  RunHooks.ShowButtons = [&](bool Go, bool, bool) { GoShown.push_back(Go); };
  for (int Ms : {600, 1500, 2600, 3500}) PressLater(Ms, GoClick);
  GoClick();
  EXPECT_EQ(Runs("mencoder.exe"), 2);
  EXPECT_EQ(Runs("mp4box.exe"), 2);
  ASSERT_EQ(JobRows(), 2);
  for (int R = 1; R <= 2; ++R) EXPECT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R);
  ASSERT_FALSE(GoShown.empty());
  EXPECT_TRUE(GoShown.back()) << "Go comes back when the run ends";
  EXPECT_EQ(std::count(GoShown.begin(), GoShown.end(), true), 1) << "and not before";
}

TEST_F(TConversionSideStepTest, WindowsMediaMessageSaysWhatHappens)
{
  struct {
    const char* Name;
    bool ScriptHost;  // the tool that runs the Windows Media jobs is in the work folder
    const char* Message;
    const char* Status;
  } Cases[] = {
      {"no_script_host", false,
       "Windows Media Encoder 9 not found\rand is required for the selected conversion\rThe Windows Media jobs of this run "
       "will fail",
       "Failed"},
      {"script_host_present", true, nullptr, "Finished"},
  };
  Scenario("[qvcscript.exe]\nprint Encoded: 1.0s Elapsed 1s\nsleep 1100\nprint Encoded: 2.0s Elapsed 2s\n"
           "file $after:-output 5000\n");
  TDevice D;
  D.Preset = "wmv9_wma_wme";
  D.Screen = "320x240";  // the 4:3 picture fills the frame: the script reads the source itself
  AddDevice(D);
  AddSource("Clip");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.ScriptHost) std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_faketool", WorkFolder + "qvcscript.exe");
    std::vector<std::string> Messages;
    RunHooks.MessageBox = [&](const String& Text) { Messages.push_back(Text); };
    Form->StringGrid1->SetCells(scConvert, 1, "Yes");
    GoClick();
    EXPECT_EQ(Messages, C.Message ? std::vector<std::string>{C.Message} : std::vector<std::string>{});
    EXPECT_EQ(Job(jcStatus, 1).substr(0, std::string(C.Status).size()), C.Status) << JobFailureReason(1);
  }
}

// A Windows Media job on a screen where the picture comes between bars: the script's line names
// the picture inside the frame, and only a source the script cannot read is made into an
// intermediate file first (holding the picture at its size); the output folder keeps the output
// and its playlist only.
TEST_F(TConversionSideStepTest, WindowsMediaJobMakesAnIntermediateFileOnlyForASourceTheScriptCannotRead)
{
  struct {
    const char* Name;
    const char* Source;
    int IntermediateRuns;
  } Cases[] = {
      {"avi_read_by_the_script", "/media/Clip.avi", 0},
      {"wmv_read_by_the_script", "/media/Clip.wmv", 0},
      {"mkv_through_an_intermediate_file", "/media/Clip.mkv", 1},
  };
  Scenario("[qvcscript.exe]\nprint Encoded: 1.0s Elapsed 1s\nfile $after:-output 5000\n"
           "[mencoder.exe]\nprint Pos: 1.0s 25f Trem: 1min 1mb\nfile $after:-o 5000\n");
  std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_faketool", WorkFolder + "qvcscript.exe");
  TDevice D;
  D.Preset = "wmv9_wma_wme_sp";
  D.Screen = "224x176";  // the 4:3 picture is 224x168 in a frame of 224x176
  AddDevice(D);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearGridRows(Form->StringGrid1);
    std::filesystem::remove_all(OutFolder);
    std::filesystem::create_directories(OutFolder);
    std::filesystem::remove(Dir + "tool.log");
    AddSource("Clip", {{scSourcePath, C.Source}, {scInputArgs, "\"" + std::string(C.Source) + "\" "}});
    GoClick();
    EXPECT_EQ(Job(jcStatus, 1).substr(0, 8), "Finished") << JobFailureReason(1);
    EXPECT_EQ(Runs("mencoder.exe"), C.IntermediateRuns);
    const std::string Log = ReadFile(Dir + "tool.log");
    EXPECT_NE(Log.find("-v_width 224 -v_height 176 -v_picture 224 168"), std::string::npos) << Log;
    if (C.IntermediateRuns > 0) {
      EXPECT_NE(Log.find("scale=224:168,harddup"), std::string::npos) << "the picture at its size, no bars: " << Log;
      EXPECT_EQ(Log.find("expand="), std::string::npos) << Log;
    }
    std::set<std::string> Left;
    for (const auto& E : std::filesystem::directory_iterator(OutFolder)) Left.insert(E.path().filename().string());
    EXPECT_EQ(Left, (std::set<std::string>{"Clip.wmv", "playlist.m3u"}));
  }
}

TEST_F(TConversionSideStepTest, SplitTwoPassPartsKeepAFirstPassLogEach)
{
  Scenario("[mencoder.exe]\nprint Pos: 1.0s 25f Trem: 1min 1mb\nfile $after:-o 5000\n");
  TDevice D;
  D.Preset = "xvid_mp3";
  D.Passes = "2";
  AddDevice(D);
  AddSource("Film", {{scSplitParts, "Yes"}, {scChapters, "2"}, {scChaptersPerPart, "1"}});
  GoClick();
  std::istringstream In(ReadFile(Dir + "tool.log"));
  std::vector<std::string> Logs;
  for (std::string Line; std::getline(In, Line);)
    if (Line.rfind("cmd ", 0) == 0) {
      const auto At = Line.find("-passlogfile ");
      ASSERT_NE(At, std::string::npos) << Line;
      Logs.push_back(Line.substr(At + 13, Line.find(".txt", At) + 4 - At - 13));
    }
  const std::string Temp = WorkFolder + "temp/";
  // Pass 1 of parts 1 and 2, then pass 2 of parts 1 and 2, each with its part's log.
  EXPECT_EQ(Logs, (std::vector<std::string>{Temp + "Film01.txt", Temp + "Film02.txt", Temp + "Film01.txt", Temp + "Film02.txt"}));
}

namespace {

// The arguments of the last run of Tool in the fake tools' log; empty when it never ran.
std::vector<std::string> LastRunArguments(const std::string& Log, const std::string& Tool)
{
  std::istringstream In(Log);
  std::vector<std::string> Args;
  bool InRun = false;
  for (std::string Line; std::getline(In, Line);) {
    if (Line.rfind("run ", 0) == 0) {
      InRun = Line.size() > Tool.size() && Line.compare(Line.size() - Tool.size() - 1, std::string::npos, " " + Tool) == 0;
      if (InRun) Args.clear();
    } else if (InRun && Line.rfind("arg ", 0) == 0) {
      Args.push_back(Line.substr(Line.find(' ', 4) + 1));
    }
  }
  return Args;
}

}  // namespace

// A device cell holding more than a number (a saved profile can hold anything) never adds an
// argument to the encoder's line: the job fails naming the cell, and a number with blanks
// around it or a sign goes on as the number.
TEST_F(TConversionSideStepTest, DeviceCellsReachTheToolsOnlyAsWholeNumbers)
{
  Scenario(Encoders);
  AddPreset("ff_rates", "ffmpeg", "-y -vcodec mpeg4 -b $vbrk -acodec mp2 -ab $abrk -ac $ac", "avi");
  const struct {
    const char* Preset;
    const char* Tool;
    int Column;
    const char* Payload;
    bool Clean;
  } Cases[] = {
      {"xvid_mp3", "mencoder.exe", DeviceVideoRateCol, "800 -o victim.txt", false},
      {"xvid_mp3", "mencoder.exe", DeviceAudioRateCol, "128 -of rawvideo", false},
      {"xvid_mp3", "mencoder.exe", DeviceChannelsCol, "2:vol=9 -x", false},
      {"xvid_mp3", "mencoder.exe", DeviceVolumeCol, "5 -af-add volume=40", false},
      {"xvid_mp3", "mencoder.exe", DevicePassesCol, "2\n-o x", false},
      {"xvid_mp3", "mencoder.exe", DeviceBrightnessCol, "10 -o victim.txt", false},
      {"xvid_mp3", "mencoder.exe", DeviceContrastCol, "0\" -o \"x", false},
      {"xvid_mp3", "mencoder.exe", DeviceSpeedLimitCol, "1e9", false},
      {"xvid_mp3", "mencoder.exe", DeviceFrameRateCol, "12 -o victim.txt", false},
      {"xvid_mp3", "mencoder.exe", DeviceVideoRateCol, "800k", false},
      {"xvid_mp3", "mencoder.exe", DeviceVideoRateCol, " 800 ", true},
      {"xvid_mp3", "mencoder.exe", DeviceBrightnessCol, "-15", true},
      {"xvid_mp3", "mencoder.exe", DeviceContrastCol, " 20", true},
      {"ff_rates", "ffmpeg.exe", DeviceVideoRateCol, "800k -f mp4 -y victim.txt -b 800", false},
      {"ff_rates", "ffmpeg.exe", DeviceAudioRateCol, "128 -i /etc/passwd", false},
      {"ff_rates", "ffmpeg.exe", DeviceChannelsCol, "2 -map 0", false},
      {"ff_rates", "ffmpeg.exe", DeviceVideoRateCol, "900 ", true},
  };
  TDevice D;
  D.SpeedLimitSwitch = "Yes";
  D.SpeedLimit = "900000";
  const int Row = AddDevice(D);
  AddSource("Clip");
  auto Run = [&](const char* Preset, const char* Tool) {
    Form->dq->SetCells(DevicePresetCol, Row, Preset);
    Form->StringGrid1->SetCells(scConvert, 1, "Yes");
    std::filesystem::remove(Dir + "tool.log");
    GoClick();
    return LastRunArguments(ReadFile(Dir + "tool.log"), Tool);
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Tool) + " column " + std::to_string(C.Column) + ": " + C.Payload);
    const size_t CleanCount = Run(C.Preset, C.Tool).size();
    ASSERT_GT(CleanCount, 0u) << JobFailureReason(1);
    const String Kept = Form->dq->GetCells(C.Column, Row);
    Form->dq->SetCells(C.Column, Row, C.Payload);
    const std::vector<std::string> Args = Run(C.Preset, C.Tool);
    Form->dq->SetCells(C.Column, Row, Kept);
    if (C.Clean) {
      EXPECT_EQ(Args.size(), CleanCount);
      EXPECT_EQ(Job(jcStatus, 1).substr(0, 8), "Finished") << JobFailureReason(1);
      continue;
    }
    EXPECT_TRUE(Args.empty()) << "the tool ran";
    EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
    EXPECT_EQ(Job(jcOptions, 1), "");
    const std::string Shown = "Device 1: \"" + std::string(C.Payload) + "\" in column " + std::to_string(C.Column) + " is not a whole number";
    std::string Expected = Shown;
    std::replace(Expected.begin(), Expected.end(), '\n', ' ');
    EXPECT_EQ(JobFailureReason(1), Expected);
    EXPECT_NE(Form->log->GetText().find(Expected), std::string::npos);
    // The source is not to blame: it stays marked for the next run.
    EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "Yes");
  }
}

TEST(DeviceNumbers, WholeNumbersOnly)
{
  const struct {
    const char* Text;
    bool Whole;
    int Value;
  } Cases[] = {
      {"800", true, 800},  {" 800 ", true, 800}, {"-15", true, -15}, {"0", true, 0},
      {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0}, {"99999999999999999999", false, 0}, {"", false, 0}, {" ", false, 0},
      {"-", false, 0}, {"+5", false, 0}, {"800k", false, 0}, {"8e2", false, 0}, {"0x10", false, 0},
      {"1 2", false, 0}, {"12\n", false, 0}, {"1.5", false, 0}, {"\xd9\xa3", false, 0},
  };
  for (const auto& C : Cases) {
    int V = 0;
    EXPECT_EQ(ReadWholeNumber(C.Text, V), C.Whole) << '"' << C.Text << '"';
    if (C.Whole) {
      EXPECT_EQ(V, C.Value) << C.Text;
    }
  }
}

// Identify transcripts whose clip or stream titles carry keys, quotes and options: what the
// parser takes into the row, and what of it reaches mencoder's line.
TEST_F(TConversionSideStepTest, CraftedTitlesInIdentifyOutputNeverReachTheEncoderLine)
{
  Scenario(Encoders);
  const struct {
    const char* Name;
    std::vector<std::string> Lines;
    std::map<int, std::string> Row;  // source cells expected after parsing
    std::map<std::string, std::string> Options;  // option -> value on mencoder's line ("" = absent)
    const char* Logged;  // a log line that must be written, or nullptr
  } Cases[] = {
      {"CleanKeysAndTracks",
       {"ID_VIDEO_ASPECT=1.7778", "ID_VIDEO_FPS=23.976", "ID_AUDIO_ID=128", "ID_AID_128_LANG=en"},
       {{scAspect, "1.7778"}, {scFrameRate, "23.976"}, {scAudioTracks, "128 ?????\r\n128_LANG=en\r\n"}},
       {{"-aspect", "1.7778"}, {"-aid", "128"}, {"-fps", "23.976"}}, nullptr},
      {"QuoteInATitleMakesNoAudioTrack",
       {"ID_AUDIO_ID=1", "ID_AID_1_LANG=eng", "ID_CLIP_INFO_VALUE0=ID_AID_x\"5.1c3", " title: ID_AID_x\"5.1c3",
        "Title ID_AID_x\"5.1c3", "ID_AID_x\"5.1c3"},
       {{scAudioTracks, "1 ?????\r\n1_LANG=eng\r\n"}}, {{"-aid", "1"}}, nullptr},
      {"KeyInsideATitleIsNoKey", {"[mkv] title ID_VIDEO_ASPECT=1.5 -INJa", "ID_VIDEO_FPS=25.000"},
       {{scAspect, ""}, {scFrameRate, "25.000"}}, {{"-aspect", ""}, {"-fps", "25.000"}}, nullptr},
      {"KeyLineWithAnOptionIsLeftOut", {"ID_VIDEO_ASPECT=1.5 -INJa", "ID_VIDEO_FPS=25.000"},
       {{scAspect, "1.5 -INJa"}}, {{"-aspect", ""}}, "Left out \"-aspect\": \"1.5 -INJa\""},
      {"FrameRateWithAQuoteIsLeftOut", {"ID_VIDEO_FPS=25\" "}, {{scFrameRate, "25\""}}, {{"-fps", ""}},
       "Left out \"-fps\": \"25\"\""},
      {"TrackLanguageWithAQuoteIsNoTrack", {"ID_AUDIO_ID=2", "ID_AID_2_LANG=en\" -INJb", "ID_SID_x_LANG=en"},
       {{scAudioTracks, "2 ?????"}, {scSubtitleTracks, ""}}, {{"-aid", "2"}}, nullptr},
      {"AudioIdWithTextIsNoTrack", {"ID_AUDIO_ID=3 -INJc", "audio stream: x format: ac3 aid: 128."},
       {{scAudioTracks, ""}}, {{"-aid", ""}}, nullptr},
  };
  AddDevice({});
  const int Row = AddSource("Clip", {{scType, "VIDEO*"}, {scAspect, ""}, {scFrameRate, ""}});
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    for (int Col : {scAspect, scFrameRate, scAudioTracks, scSubtitleTracks, scAudioChoice, scSubtitleChoice})
      Form->StringGrid1->SetCells(Col, Row, "");
    Form->StringGrid1->SetCells(scConvert, Row, "Yes");
    Form->Memo1->GetLines()->Clear();
    Form->Memo2->GetLines()->Clear();
    Form->log->GetLines()->Clear();
    DetectMode = "video";
    DetectRow = Row;
    PlaybackMode = true;
    for (const std::string& L : C.Lines) ParseToolOutputLine(" " + L);
    PlaybackMode = false;
    auto MemoCell = [](TMemo* M) {
      TStrings* L = M->GetLines();
      if (L->GetCount() == 1) return L->Get(0);
      std::string T;
      for (int I = 0; I < L->GetCount(); ++I) T += L->Get(I) + "\r\n";
      return T;
    };
    Form->StringGrid1->SetCells(scAudioTracks, Row, MemoCell(Form->Memo1));
    Form->StringGrid1->SetCells(scSubtitleTracks, Row, MemoCell(Form->Memo2));
    SelectDefaultTracks(Form->StringGrid1, Row, TTrackPreferences());
    for (const auto& [Col, Text] : C.Row) EXPECT_EQ(Form->StringGrid1->GetCells(Col, Row), Text) << "column " << Col;

    std::filesystem::remove(Dir + "tool.log");
    GoClick();
    const std::vector<std::string> Args = LastRunArguments(ReadFile(Dir + "tool.log"), "mencoder.exe");
    ASSERT_FALSE(Args.empty()) << JobFailureReason(1);
    EXPECT_EQ(std::count(Args.begin(), Args.end(), "-o"), 1);
    for (const std::string& A : Args) EXPECT_EQ(A.find("INJ"), std::string::npos) << A;
    for (const auto& [Option, Value] : C.Options) {
      const auto At = std::find(Args.begin(), Args.end(), Option);
      if (Value.empty()) {
        EXPECT_EQ(At, Args.end()) << Option;
      } else {
        ASSERT_NE(At, Args.end()) << Option;
        ASSERT_NE(At + 1, Args.end());
        EXPECT_EQ(*(At + 1), Value) << Option;
      }
    }
    if (C.Logged) {
      EXPECT_NE(Form->log->GetText().find(C.Logged), std::string::npos) << Form->log->GetText();
    }
  }
}

TEST(ToolOutputValues, IdsAndRatesOnlyInTheirForm)
{
  const struct {
    const char* Text;
    bool Id, Rate;
  } Cases[] = {
      {"128", true, true},      {" 2 ", true, true},       {"23.976", false, true}, {"30000/1001", false, true},
      {"16:9", false, true},    {"1.7778", false, true},   {"", false, false},      {"x\"5.1c3", false, false},
      {"25\" ", false, false},  {"1.5 -INJa", false, false}, {"1.", false, false},  {".5", false, false},
      {"1/", false, false},     {"1/2/3", false, false},   {"-1", false, false},    {"12\n", false, false},
      {"1e3", false, false},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(IsToolId(C.Text), C.Id) << '"' << C.Text << '"';
    EXPECT_EQ(IsToolRate(C.Text), C.Rate) << '"' << C.Text << '"';
  }
}

// A kept queue (laststate_queue.state) can hold any text in the cells that go onto the encoder's
// line: such a row is refused with the cell named, no tool sees the text, the next row converts.
TEST_F(TConversionDriverTest, HostileCellsOfAKeptQueueRefuseTheirRowAndReachNoTool)
{
  const std::string Outside = Dir + "outside/";
  std::filesystem::create_directories(Outside);
  const struct {
    const char* Name;
    int Col;
    std::string Text;
    const char* Named;
  } Cases[] = {
      {"TrimStart", scTrimStart, "1 -o " + Outside + "x.avi", "trim start"},
      {"TrimEnd", scTrimEnd, "9 -o " + Outside + "x.avi", "trim end"},
      {"Input", scInputArgs, "\"/media/Bad.avi\" -o " + Outside + "x.avi ", "input"},
      {"OutputName", scOutputName, "../../outside/x", "output name"},
      {"CropFilter", scCropFilter, "crop=16:16:0:0 -o " + Outside + "x.avi", "crop filter"},
  };
  const std::string Log = Dir + "tool.log";
  setenv("QV_FAKETOOL_LOG", Log.c_str(), 1);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove(Log);
    ClearGridRows(Form->StringGrid1);
    ClearGridRows(Form->dq);
    AddDevice({});
    AddSource("Bad", {{C.Col, C.Text}});
    AddSource("Good");
    Script(Progressing);
    GoClick();
    EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
    EXPECT_NE(JobFailureReason(1).find(C.Named), std::string::npos) << JobFailureReason(1);
    EXPECT_NE(Form->log->GetText().find(C.Named), std::string::npos);
    EXPECT_EQ(Job(jcStatus, 2).substr(0, 8), "Finished");
    const std::string Runs = ReadFile(Log);
    EXPECT_EQ(Runs.find("Bad"), std::string::npos) << Runs;
    EXPECT_EQ(Runs.find(Outside), std::string::npos) << Runs;
    EXPECT_TRUE(std::filesystem::is_empty(Outside));
  }
  unsetenv("QV_FAKETOOL_LOG");
}

// When a stream lasts too little: more than 1 s AND more than 5 % short of the length it should
// have; either alone is the tolerance of an encoder's last pictures and a container's rounding.
TEST(OutputLength, ShortByMoreThanASecondAndFivePerCentIsTooShort)
{
  const struct {
    double Lasts, Expected;
    bool Short;
  } Cases[] = {
      {4, 29, true},
      {95, 100, false},   // exactly 5 % (5 s)
      {94.9, 100, true},  // just over both
      {9, 10, false},     // exactly 1 s (10 %)
      {8.9, 10, true},
      {19, 20, false},    // exactly 1 s and exactly 5 %
      {18.9, 20, true},
      {38.5, 40, false},  // 1.5 s but under 5 %
      {31, 40, true},
      {41, 40, false},    // longer
      {0, 40, true},      // a stream of no length
      {4, -1, false},     // no length to compare with
      {4, 0, false},
  };
  for (const auto& C : Cases) EXPECT_EQ(LastsTooShort(C.Lasts, C.Expected), C.Short) << C.Lasts << " of " << C.Expected;
}

// Longer than it should be by more than 1 s, whatever the length: no right file of the real tools
// comes near (a stretched file whose every second is late crosses it on any length).
TEST(OutputLength, LongByMoreThanASecondIsTooLong)
{
  const struct {
    double Lasts, Expected;
    bool Long;
  } Cases[] = {
      {10, 4, true},       // a copied sound that ignored a 4 s trim
      {105, 100, true},    // 5 % (5 s)
      {62.96, 60, true},   // every second of a minute late by 49 ms
      {3603, 3600, true},  // 3 s over an hour
      {11, 10, false},     // exactly 1 s
      {11.1, 10, true},
      {21, 20, false},
      {21.1, 20, true},
      {41.5, 40, true},    // 1.5 s, under 5 %
      {60.9, 60, false},   // under a second
      {4.15, 4, false},    // over 5 % but under 1 s
      {39, 40, false},     // shorter
      {10, -1, false},     // no length to compare with
      {10, 0, false},
  };
  for (const auto& C : Cases) EXPECT_EQ(LastsTooLong(C.Lasts, C.Expected), C.Long) << C.Lasts << " of " << C.Expected;
}

TEST(OutputLength, ThePartsRangeAndTheSourcesLength)
{
  const struct {
    const char* Part;
    double Source, Expected;
  } Cases[] = {
      {" ", 29.5, 29.5},
      {"  -ss 60 -endpos 240", 5400, 240},
      {"  -ss 5300 -endpos 240", 5400, 100},  // the range runs past the end
      {"  -ss 0 -endpos 120", 60, 60},        // "Convert only" on a shorter source
      {"  -endpos 5400.5", 6000, 5400.5},     // a DVD title's own length
      {"  -ss 10", 60, 50},
      {"  -ss 70", 60, -1},                   // nothing left after the start
      {" -chapter 1-3 ", 5400, -1},           // chapters: no length known
      {" ", 0, -1},                           // a source of unknown length
      {"  -ss x -endpos 5", 60, -1},
  };
  for (const auto& C : Cases) EXPECT_DOUBLE_EQ(PartExpectedSeconds(C.Part, C.Source), C.Expected) << C.Part;
}

// The rule, from measured numbers: each wanted stream against what the source holds. The
// header's (or trim's) length counts as far as the tool's own position shows it read; a header
// that claims more than the tool found is a note, never a failure.
TEST(OutputLength, EachStreamIsJudgedAgainstWhatTheSourceHolds)
{
  const TStreamWants Both{true, true}, PicturesOnly{true, false}, SoundOnly{false, true};
  const struct {
    const char* Name;
    double Pictures, Sound, Expected, Reach;
    TStreamWants Wants;
    const char* Fault;
    const char* Note;
  } Cases[] = {
      {"Whole", 60, 60, 60, 60, Both, "", ""},
      {"WithinTheTolerance", 57, 59.5, 60, 60, Both, "", ""},
      {"LostSound", 60, -1, 60, 60, Both, "the output has no sound (it should last 0:01:00)", ""},
      {"SoundStopsEarly", 60, 4, 60, 60, Both, "the sound lasts 0:00:04 of 0:01:00", ""},
      // mencoder's position is its pictures': the sound shows the source held more.
      {"PicturesEndBeforeTheSound", 20, 60, 60, 20, Both, "the pictures last 0:00:20 of 0:01:00", ""},
      {"OutputShorterThanTheToolRead", 4, 4, 29, 29, Both,
       "the pictures last 0:00:04 of 0:00:29; the sound lasts 0:00:04 of 0:00:29", ""},
      {"NoPositionTrustsTheHeader", 4, 4, 29, -1, Both,
       "the pictures last 0:00:04 of 0:00:29; the sound lasts 0:00:04 of 0:00:29", ""},
      {"TimesThatJump", 9, 9, 80004, 9, Both, "", "the source ends early: it holds 0:00:09 of 22:13:24"},
      {"DownloadCutAt60PerCent", 36, 35.5, 60, 36, Both, "", "the source ends early: it holds 0:00:36 of 0:01:00"},
      {"EndsEarlyAndLostItsSound", 9, -1, 80004, 9, Both, "the output has no sound (it should last 0:00:09)",
       "the source ends early: it holds 0:00:09 of 22:13:24"},
      {"ThePositionRunsPastTheHeader", 60, 60, 60, 62, Both, "", ""},
      {"TrimWindow", 29.5, 29.5, 30, 29.5, Both, "", ""},
      {"SilentSource", 60, -1, 60, 60, PicturesOnly, "", ""},
      {"SilentSourceShortPictures", 20, -1, 60, -1, PicturesOnly, "the pictures last 0:00:20 of 0:01:00", ""},
      {"SoundOnlyPreset", -1, 60, 60, 60, SoundOnly, "", ""},
      {"SoundOnlyPresetShort", -1, 4, 29, -1, SoundOnly, "the sound lasts 0:00:04 of 0:00:29", ""},
      {"UnknownLengthStreamAgainstStream", 60, 30, -1, -1, Both, "the sound lasts 0:00:30 of 0:01:00", ""},
      {"UnknownLengthButThePosition", 20, 20, -1, 60, Both,
       "the pictures last 0:00:20 of 0:01:00; the sound lasts 0:00:20 of 0:01:00", ""},
      {"NothingAtAll", -1, -1, -1, -1, Both, "the output has no pictures; the output has no sound", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TStreamLengths Lasts;
    Lasts.Pictures = C.Pictures;
    Lasts.Sound = C.Sound;
    const TLengthVerdict V = JudgeStreamLengths(Lasts, C.Expected, C.Reach, C.Wants);
    EXPECT_EQ(V.Fault, C.Fault);
    EXPECT_EQ(V.Note, C.Note);
  }
}

// Two lengths side by side: whole seconds where they tell the gap as it is, tenths where they
// would overstate it or show it within the checks' one-second slack.
TEST(OutputLength, TwoLengthsShowTenthsWhereWholeSecondsMislead)
{
  const struct {
    double First, Second;
    const char* Shown;
  } Cases[] = {
      {11.6, 10, "0:00:11.6 of 0:00:10.0"},
      {11.2, 10, "0:00:11.2 of 0:00:10.0"},
      {8.6, 10, "0:00:08.6 of 0:00:10.0"},
      {57.3, 60, "0:00:57.3 of 0:01:00.0"},
      {3599.6, 3601.2, "0:59:59.6 of 1:00:01.2"},
      {12, 10, "0:00:12 of 0:00:10"},
      {11.96, 10.02, "0:00:12 of 0:00:10"},
      {6.06, 12.04, "0:00:06 of 0:00:12"},
      {62.96, 60, "0:01:03 of 0:01:00"},
      {291.16, 300.04, "0:04:51 of 0:05:00"},
      {3600.4, 100.6, "1:00:00 of 0:01:41"},
      {0, 3, "0:00:00 of 0:00:03"},
      {80004, 9, "22:13:24 of 0:00:09"},
  };
  for (const auto& C : Cases) {
    const TLengthPairTexts T = LengthPairTexts(C.First, C.Second);
    EXPECT_EQ(T.First + " of " + T.Second, C.Shown) << C.First << " of " << C.Second;
  }
}

// Each stream against the same stream of its source: a source whose pictures end before its sound
// (or after it) keeps that in its output; a stream that comes out shorter or far longer than its
// own fails, and so does one longer than the part it was cut to. The tool's reach shows a source
// that ends early only where it stops before the shortest stream should end.
TEST(OutputLength, EachStreamIsJudgedAgainstItsOwnStreamInTheSource)
{
  const TStreamWants Both{true, true};
  const struct {
    const char* Name;
    double Pictures, Sound;          // the output's
    double OwnPictures, OwnSound;    // what the part should hold of each (-1 unknown)
    double Reach;
    bool Measured;                   // the source's own streams' lengths, not its one length
    const char* Fault;
    const char* Note;
  } Cases[] = {
      {"PicturesEndBeforeTheSound", 5.96, 12.07, 6.04, 12.04, 6, false, "", ""},
      {"SoundEndsBeforeThePictures", 9.96, 6.06, 10.04, 6.03, 10, false, "", ""},
      {"SoundEndsBeforeThePicturesNoReach", 9.96, 6.06, 10.04, 6.03, -1, false, "", ""},
      {"LostTheEndOfTheSound", 5.96, 6.0, 6.04, 12.04, 6, false, "the sound lasts 0:00:06 of 0:00:12", ""},
      {"SqueezedPictures", 6.0, 6.06, 10.04, 6.03, 6, false, "the pictures last 0:00:06 of 0:00:10", ""},
      {"LostTheSound", 10, -1, 10, 6, 10, false, "the output has no sound (it should last 0:00:06)", ""},
      {"SoundStretched", 10, 10, 10, 6, 10, false, "the sound lasts 0:00:10 of 0:00:06", ""},
      {"SoundOfTheWholeSourceUnderATrim", 4.0, 10.0, 4, 4, 4, false, "the sound lasts 0:00:10 of 0:00:04", ""},
      {"SoundOfTheRestUnderALaterTrim", 4.0, 8.99, 4, 4, 4, false, "the sound lasts 0:00:09 of 0:00:04", ""},
      {"WithinTheToleranceLonger", 4.0, 4.9, 4, 4, 4, false, "", ""},
      {"HeaderClaimsLessThanTheToolRead", 75, 75, 60, 60, 75, false, "", ""},
      {"EndsEarlyBeforeEitherStream", 9, 9, 80004, 80000, 9, false, "", "the source ends early: it holds 0:00:09 of 22:13:24"},
      // An AVI's header length is its pictures': without the sound's own, 12 s of it is too long.
      {"OnlyTheSourcesOneLength", 6, 12, 6, 6, 6, false, "the sound lasts 0:00:12 of 0:00:06", ""},
      {"NothingKnownIsStreamAgainstStream", 6, 12, -1, -1, -1, false, "the pictures last 0:00:06 of 0:00:12", ""},
      // A stretched file: the tool's own position ran as late as its file; the source's streams
      // were measured, so no reach widens the bound.
      {"StretchedAsFarAsTheToolWent", 62.96, 62.96, 60, 60, 62.96, true,
       "the pictures last 0:01:03 of 0:01:00; the sound lasts 0:01:03 of 0:01:00", ""},
      {"StretchedFivePerCent", 63, 63, 60, 60, 60, true,
       "the pictures last 0:01:03 of 0:01:00; the sound lasts 0:01:03 of 0:01:00", ""},
      {"MeasuredStreamsWithinASecond", 60.9, 60.9, 60, 60, 60.9, true, "", ""},
      // Tenths where the whole seconds would overstate the gap, or show one within the slack.
      {"SoundASecondAndAHalfLong", 10, 11.6, 10, 10, 10, true, "the sound lasts 0:00:11.6 of 0:00:10.0", ""},
      {"SoundLongerThanTheSlackByTenths", 10, 11.2, 10, 10, 10, true, "the sound lasts 0:00:11.2 of 0:00:10.0", ""},
      {"PicturesShortByASecondAndAHalf", 8.6, 10, 10, 10, 10, true, "the pictures last 0:00:08.6 of 0:00:10.0", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TStreamLengths Lasts, Own;
    Lasts.Pictures = C.Pictures;
    Lasts.Sound = C.Sound;
    Own.Pictures = C.OwnPictures;
    Own.Sound = C.OwnSound;
    const TLengthVerdict V = JudgeStreamLengths(Lasts, Own, C.Reach, Both, TStreamWants{C.Measured, C.Measured});
    EXPECT_EQ(V.Fault, C.Fault);
    EXPECT_EQ(V.Note, C.Note);
  }
}

namespace {

// The verdict on a case's part as the program reaches it: the part's targets from the row's length
// (Source), the source's own streams and what the tool told (Own/Told Pictures and Sound), then
// the output's streams (Pictures, Sound) and the tool's reach judged against them.
template <class TCase>
TLengthVerdict PartVerdict(const TCase& C, const TStreamWants& Wants, double Claimed = -1)
{
  TStreamWants Measured;
  const TStreamLengths Expected =
      PartStreamTargets(C.Part, C.Source, {C.OwnPictures, C.OwnSound}, {C.ToldPictures, C.ToldSound}, Measured);
  return JudgeStreamLengths({C.Pictures, C.Sound}, Expected, C.Reach, Wants, Measured, Claimed);
}

}  // namespace

// A DVD title of 12 s of pictures whose sound holds 10.81 s (chapters at 0, 4.2 and 7.8 s), each
// part's output held to what the tool adapter measured of the title's own streams within it: the
// whole title, a chapter range, a cut, a part of the last chapter, and a title whose sound runs
// 1.5 s past its pictures keep their own lengths and finish; a stream truly cut (an encoder that
// stopped early) still fails, against the title's own stream. Nothing told leaves the check as
// it was: the source's one length, or its own streams' where they were read.
TEST(OutputLength, ATitlesStreamsAsTheToolMeasuredThemWithinThePart)
{
  const TStreamWants Both{true, true};
  const struct {
    const char* Name;
    const char* Part;
    double Source;                   // the row's length
    double OwnPictures, OwnSound;    // the source's own streams as the row keeps them (-1 unknown)
    double ToldPictures, ToldSound;  // what the tool told of the title's streams within the part
    double Pictures, Sound, Reach;   // the output's streams and the tool's last position
    const char* Fault;
  } Cases[] = {
      {"WholeTitleSoundShortByTheDisc", " ", 12, -1, -1, 12, 10.81, 12, 10.81, 12, ""},
      {"WholeTitleCutInsideItsEnd", "  -endpos 11.8", 12, -1, -1, 11.8, 10.81, 11.8, 10.81, 11.8, ""},
      {"ChaptersFromTheSecond", " -chapter 2-3 ", 12, -1, -1, 7.8, 6.61, 7.96, 6.77, 7.96, ""},
      {"CutFromThreeSeconds", "  -ss 3", 12, -1, -1, 9, 7.81, 8.8, 7.81, 8.8, ""},
      {"LastChapterAsItsOwnPart", " -chapter 3-3 ", 12, -1, -1, 4.2, 3.01, 4.2, 3.0, 4.2, ""},
      {"SoundPastThePictures", " ", 12, -1, -1, 12, 13.5, 12, 13.5, 13.5, ""},
      // Cut short by the tool, not by the disc.
      {"SoundTrulyCut", " ", 12, -1, -1, 12, 10.81, 12, 6, 12, "the sound lasts 0:00:06 of 0:00:11"},
      {"SoundTrulyCutInAChapterRange", " -chapter 2-3 ", 12, -1, -1, 7.8, 6.61, 7.96, 4, 7.96,
       "the sound lasts 0:00:04.0 of 0:00:06.6"},
      {"SoundPastThePicturesCutAtThem", " ", 12, -1, -1, 12, 13.5, 12, 12, 12, "the sound lasts 0:00:12.0 of 0:00:13.5"},
      {"PicturesTrulyCut", " ", 12, -1, -1, 12, 10.81, 9, 9, 12, "the pictures last 0:00:09 of 0:00:12; the sound lasts 0:00:09 of 0:00:11"},
      // Nothing told: as before.
      {"NothingToldOneLength", " ", 12, -1, -1, -1, -1, 12, 10.81, 12, "the sound lasts 0:00:10.8 of 0:00:12.0"},
      {"NothingToldOwnStreams", "  -ss 2", 12, 6, 12, -1, -1, 4, 10, 10, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(PartVerdict(C, Both).Fault, C.Fault);
  }
}

// A source cut off after its header was written (an AVI's header keeps its frame count: it says
// 10.04 s where the file holds 6 s) is measured by its streams as 6 s: the job finishes, held to
// the streams, and says the source ends early against the header's length, cut to the part. A
// source whose streams end within the slack of its header, whose sound alone ends early, or a
// title's chapter range (no length of its own) says nothing; a stream truly lost still fails.
TEST(OutputLength, ASourceShortOfItsHeadersLengthEndsEarly)
{
  const TStreamWants Both{true, true}, SoundAlone{false, true};
  const struct {
    const char* Name;
    const char* Part;
    double Source;                   // the row's length (the header's)
    double OwnPictures, OwnSound;    // the source's streams as measured (-1 unknown)
    double ToldPictures, ToldSound;  // a DVD title's, told by the tool adapter (-1 none)
    TStreamWants Wants;
    double Pictures, Sound, Reach;   // the output's streams and the tool's last position
    const char* Note;
    const char* Fault;
  } Cases[] = {
      {"AviCutAtSixOfTen", " ", 10.04, 6.04, 6.01, -1, -1, Both, 6.0, 6.0, 6.0, "the source ends early: it holds 0:00:06 of 0:00:10", ""},
      {"AviCutTrimmedFromTwo", "  -ss 2", 10.04, 6.04, 6.01, -1, -1, Both, 4.0, 4.0, 4.0,
       "the source ends early: it holds 0:00:04 of 0:00:08", ""},
      {"AviCutSoundAlone", " ", 10.04, 6.04, 6.01, -1, -1, SoundAlone, -1, 6.0, 6.04,
       "the source ends early: it holds 0:00:06 of 0:00:10", ""},
      {"AviCutSoundLostToo", " ", 10.04, 6.04, 6.01, -1, -1, Both, 6.0, 3.0, 6.0,
       "the source ends early: it holds 0:00:06 of 0:00:10", "the sound lasts 0:00:03 of 0:00:06"},
      // Only the one length known: the tool's reach tells it, as before.
      {"OneLengthOnly", " ", 10.04, -1, -1, -1, -1, Both, 6.0, 6.0, 6.0, "the source ends early: it holds 0:00:06 of 0:00:10", ""},
      {"StreamsAsLongAsTheHeader", " ", 10.04, 10.0, 10.0, -1, -1, Both, 10.0, 10.0, 10.0, "", ""},
      {"StreamsWithinTheSlack", " ", 10.9, 10.0, 10.0, -1, -1, Both, 10.0, 10.0, 10.0, "", ""},
      {"SoundEndsEarlyPicturesWhole", " ", 10.04, 10.04, 8.84, -1, -1, Both, 10.0, 8.84, 10.0, "", ""},
      {"SoundAloneEndsEarlyPicturesWhole", " ", 10.04, 10.04, 8.84, -1, -1, SoundAlone, -1, 8.84, 8.9, "", ""},
      {"TitleWholeSoundShort", "  -endpos 12.00", 12, -1, -1, 12, 10.81, Both, 12, 10.81, 12, "", ""},
      {"TitleChapterRange", " -chapter 2-3 ", 12, -1, -1, 4.0, 3.0, Both, 4.0, 3.0, 4.0, "", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TLengthVerdict V = PartVerdict(C, C.Wants, PartExpectedSeconds(C.Part, C.Source));
    EXPECT_EQ(V.Note, C.Note);
    EXPECT_EQ(V.Fault, C.Fault);
  }
}

// The tool adapter's line that tells a title's streams within what it read; any other line is
// none, and leaves what was told.
TEST(OutputLength, TheLineThatTellsATitlesStreams)
{
  const struct {
    const char* Line;
    bool Read;
    double Pictures, Sound;
  } Cases[] = {
      {"quelvo3 tool adapter: title streams: pictures 7.80 s, sound 6.61 s", true, 7.8, 6.61},
      {"quelvo3 tool adapter: title streams: pictures 12.00 s, sound -1.00 s", true, 12, -1},
      {"quelvo3 tool adapter: title streams: pictures x s, sound 3 s", true, -1, 3},
      {"quelvo3 tool adapter: note: title streams: pictures 7.80 s, sound 6.61 s", false, 1, 2},
      {"Pos:   7.8s    195f (100%)", false, 1, 2},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Line);
    TStreamLengths Told;
    Told.Pictures = 1;
    Told.Sound = 2;
    EXPECT_EQ(ReadToldTitleStreams(C.Line, Told), C.Read);
    EXPECT_DOUBLE_EQ(Told.Pictures, C.Pictures);
    EXPECT_DOUBLE_EQ(Told.Sound, C.Sound);
  }
}

// An output must hold pictures unless its preset makes a sound-only file, and sound when its
// source has sound and the preset keeps it.
TEST(OutputLength, TheStreamsAnOutputMustHold)
{
  const struct {
    const char* Options;
    bool SourceHasSound, Pictures, Sound;
  } Cases[] = {
      {"-ovc xvid -oac mp3lame -lameopts cbr:br=128", true, true, true},
      {"-ovc xvid -oac mp3lame -lameopts cbr:br=128", false, true, false},
      {"-ovc copy -oac mp3lame -lameopts vbr=0:cbr:aq=9:br=128 -of rawaudio", true, false, true},
      {"-vcodec mpeg4 -an", true, true, false},
      {"-ovc lavc -nosound", true, true, false},
      {"-vn -acodec libmp3lame", true, false, true},
      {"-vcodec mpeg4 -acodec aac -aspect 16:9 -ac 2", true, true, true},
  };
  for (const auto& C : Cases) {
    const TStreamWants W = WantedStreams(C.Options, C.SourceHasSound);
    EXPECT_EQ(W.Pictures, C.Pictures) << C.Options;
    EXPECT_EQ(W.Sound, C.Sound) << C.Options << " " << C.SourceHasSound;
  }
}

// ffprobe's packet lines (Debian 12's ffprobe on an MP4 of ffmpeg: the sound starts before the
// pictures, a picture without a presentation time, a packet without any time, a line with one
// field more; lines of other streams and error lines are passed over).
TEST(OutputLength, EachStreamLastsFromTheFirstPacketToTheEndOfItsLast)
{
  const struct {
    const char* Name;
    std::vector<std::string> Lines;
    double Pictures, Sound;
  } Cases[] = {
      {"Mp4",
       {"audio,-0.023220,-0.023220,0.023220,", "video,0.000000,-0.080000,0.040000", "video,N/A,1.000000,0.040000",
        "", "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55d0] stream 1, offset 0x30: partial file", "subtitle,1.000000,1.000000,2.000000",
        "data,0.500000,0.500000,9.000000", "video,2.960000,2.880000,0.040000", "video,N/A,N/A,N/A",
        "audio,2.995374,2.995374,0.004626"},
       3.02322, 3.02322},
      {"PicturesOnly", {"video,1.400000,1.400000,0.040000", "video,4.360000,4.360000,0.040000"}, 3.0, -1},
      {"SoundWithoutDurations", {"audio,0.000000,0.000000,N/A", "audio,0.200000,0.200000,N/A",
                                 "video,0.000000,0.000000,0.040000", "video,2.960000,2.960000,0.040000"},
       3.0, 0.2},
      {"Nothing", {"", "Invalid data found when processing input"}, -1, -1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPacketSpans Spans;
    for (const auto& L : C.Lines) Spans.Take(" " + L);
    EXPECT_EQ(Spans.Any(), C.Pictures >= 0 || C.Sound >= 0);
    EXPECT_NEAR(Spans.Lengths().Pictures, C.Pictures, 1e-6);
    EXPECT_NEAR(Spans.Lengths().Sound, C.Sound, 1e-6);
  }
  EXPECT_NE(PacketProbeArguments().find("-show_entries packet=codec_type,pts_time,dts_time,duration_time"),
            std::string::npos);
}

namespace {

// A stand-in for ffprobe found on PATH (the program looks there for it), played by the fake
// tool's scenario; Restore puts PATH back.
class TOutputLengthTest : public TConversionDriverTest {
protected:
  void SetUp() override
  {
    TConversionDriverTest::SetUp();
    OldPath = getenv("PATH") ? getenv("PATH") : "";
    std::filesystem::create_directories(Dir + "bin");
    std::filesystem::create_directories(Dir + "nobin");
  }
  void TearDown() override
  {
    setenv("PATH", OldPath.c_str(), 1);
    unsetenv("QV_FAKETOOL_SCENARIO");
    TConversionDriverTest::TearDown();
  }
  void FakeProbe(bool Present)
  {
    std::filesystem::remove(Dir + "bin/ffprobe");
    if (Present) std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_faketool", Dir + "bin/ffprobe");
    setenv("PATH", (Present ? Dir + "bin:" + OldPath : Dir + "nobin").c_str(), 1);
  }
  void Scenario(const std::string& Text)
  {
    WriteBytes(Dir + "scenario", Text);
    setenv("QV_FAKETOOL_SCENARIO", (Dir + "scenario").c_str(), 1);
  }
  std::string OldPath;
};

// The probe's packet lines of an output whose pictures end at Pictures and whose sound ends at
// Sound seconds (below 0: no such stream), a first and a last packet each.
std::string Packets(double Pictures, double Sound)
{
  std::string S;
  const auto Stream = [&S](const char* Kind, double End) {
    if (End < 0) return;
    S += std::string("print ") + Kind + ",0.000000,0.000000,0.040000\n";
    S += std::string("print ") + Kind + "," + std::to_string(End - 0.04) + "," + std::to_string(End - 0.04) + ",0.040000\n";
  };
  Stream("video", Pictures);
  Stream("audio", Sound);
  return S;
}

}  // namespace

// The encoder ends with 0; the output is judged stream by stream. A lost or short stream fails
// the job with the reason, keeps it out of the history and the playlist, and keeps its file. A
// source whose header claims more than the encoder found (times that jump, a cut download) is
// converted whole as far as it goes: the job finishes with a note. Where nothing can be
// measured the job finishes and the log says the length was not checked.
TEST_F(TOutputLengthTest, EveryStreamIsCheckedAndTheFileIsKept)
{
  const struct {
    const char* Name;
    std::map<int, std::string> Source;
    bool Probe;
    std::string ProbeSays;  // the probe's commands
    const char* Position;   // the encoder's last "Pos:"; "" prints none
    const char* Preset;
    const char* Reason;     // "" finishes
    const char* Shown;      // the status shown when it finishes
    const char* Log;
  } Cases[] = {
      {"LostSound", {}, true, Packets(60, -1), "60.0", "xvid_mp3", "the output has no sound (it should last 0:01:00)", "", ""},
      {"PicturesEndEarly", {}, true, Packets(20, 60), "20.0", "xvid_mp3", "the pictures last 0:00:20 of 0:01:00", "", ""},
      {"StopsEarly", {}, true, Packets(4, 4), "", "xvid_mp3",
       "the pictures last 0:00:04 of 0:01:00; the sound lasts 0:00:04 of 0:01:00", "", ""},
      {"ExactlyAtTheTolerance", {}, true, Packets(57, 57), "", "xvid_mp3", "", "Finished", ""},
      {"JustPastTheTolerance", {}, true, Packets(60, 56.9), "60.0", "xvid_mp3", "the sound lasts 0:00:57 of 0:01:00", "",
       ""},
      {"TrimWindowKept", {{scTrimStart, "10"}, {scTrimEnd, "40"}}, true, Packets(29, 29), "29.0", "xvid_mp3", "",
       "Finished", ""},
      {"TrimWindowCut", {{scTrimStart, "10"}, {scTrimEnd, "40"}}, true, Packets(20, 20), "", "xvid_mp3",
       "the pictures last 0:00:20 of 0:00:30; the sound lasts 0:00:20 of 0:00:30", "", ""},
      {"TimesThatJump", {{scLength, "80004.00"}, {scTrimEnd, "80004.00"}}, true, Packets(9, 9), "9.0", "xvid_mp3", "",
       "Finished: Clip.avi: the source ends early: it holds 0:00:09 of 22:13:24",
       "Note: Clip.avi: the source ends early: it holds 0:00:09 of 22:13:24"},
      {"DownloadCutShort", {}, true, Packets(36, 35.9), "36.0", "xvid_mp3", "",
       "Finished: Clip.avi: the source ends early: it holds 0:00:36 of 0:01:00", ""},
      {"SoundFarLongerThanTheTrim", {{scTrimStart, "0"}, {scTrimEnd, "4"}}, true, Packets(4, 10), "4.0", "xvid_mp3",
       "the sound lasts 0:00:10 of 0:00:04", "", ""},
      {"PicturesOfTheSourceEndFirst", {{scPicturesSeconds, "6.04"}, {scSoundSeconds, "12.04"}, {scLength, "12.04"},
       {scTrimEnd, "12.04"}}, true, Packets(6, 12), "6.0", "xvid_mp3", "", "Finished", ""},
      {"SoundOfTheSourceEndsFirst", {{scPicturesSeconds, "10.04"}, {scSoundSeconds, "6.03"}, {scLength, "10.04"},
       {scTrimEnd, "10.04"}}, true, Packets(10, 6), "10.0", "xvid_mp3", "", "Finished", ""},
      {"SourceSoundLostItsEnd", {{scPicturesSeconds, "6.04"}, {scSoundSeconds, "12.04"}, {scLength, "12.04"},
       {scTrimEnd, "12.04"}}, true, Packets(6, 6), "6.0", "xvid_mp3", "the sound lasts 0:00:06 of 0:00:12", "", ""},
      {"SilentSource", {{scAudioCodec, ""}}, true, Packets(60, -1), "60.0", "xvid_mp3", "", "Finished", ""},
      {"SoundOnlyPreset", {}, true, Packets(-1, 60), "60.0", "audio_mp3", "", "Finished", ""},
      // The tool's position runs on the pictures' clock: a sound-alone file of a source whose
      // sound ends before its pictures ends where that sound does, whole or from a later start.
      {"SoundOnlyOfASourceWhoseSoundEndsEarly", {{scPicturesSeconds, "10.04"}, {scSoundSeconds, "8.84"},
       {scLength, "10.04"}, {scTrimEnd, "10.04"}}, true, Packets(-1, 8.8), "10.0", "audio_mp3", "", "Finished", ""},
      {"SoundOnlyFromThreeSecondsOfASourceWhoseSoundEndsEarly", {{scPicturesSeconds, "10.04"}, {scSoundSeconds, "8.84"},
       {scLength, "10.04"}, {scTrimStart, "3"}, {scTrimEnd, "10.04"}}, true, Packets(-1, 5.8), "7.0", "audio_mp3", "",
       "Finished", ""},
      // A stand-in for a tool whose every second came out late: 5 % too long, with its position
      // as late as its file.
      {"StretchedFivePerCent", {{scPicturesSeconds, "60.00"}, {scSoundSeconds, "60.00"}}, true, Packets(63, 63), "63.0",
       "xvid_mp3", "the pictures last 0:01:03 of 0:01:00; the sound lasts 0:01:03 of 0:01:00", "", ""},
      {"StretchedFivePerCentOfTheOneLength", {}, true, Packets(63, 63), "60.0", "xvid_mp3",
       "the pictures last 0:01:03 of 0:01:00; the sound lasts 0:01:03 of 0:01:00", "", ""},
      {"WithinASecondLonger", {{scPicturesSeconds, "60.00"}, {scSoundSeconds, "60.00"}}, true, Packets(60.9, 60.9),
       "60.9", "xvid_mp3", "", "Finished", ""},
      {"UnknownLength", {{scLength, "0"}, {scTrimEnd, "0"}}, true, Packets(60, 30), "", "xvid_mp3",
       "the sound lasts 0:00:30 of 0:01:00", "", "was checked stream against stream only: the length it should have is not known"},
      {"ProbeReadsNothing", {}, true, "print Invalid data found when processing input\n", "", "xvid_mp3", "", "Finished",
       "was not checked: ffprobe read no packets from it"},
      {"NoProbe", {}, false, Packets(4, 4), "", "xvid_mp3", "", "Finished", "was not checked: ffprobe is not installed"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Form->StringGrid1->SetRowCount(2);
    for (int Col = 0; Col < Form->StringGrid1->GetColCount(); ++Col) Form->StringGrid1->SetCells(Col, 1, "");
    Form->dq->SetRowCount(2);
    for (int Col = 0; Col < Form->dq->GetColCount(); ++Col) Form->dq->SetCells(Col, 1, "");
    TDevice D;
    D.Preset = C.Preset;
    AddDevice(D);
    AddSource("Clip", C.Source);
    std::filesystem::remove_all(OutFolder);
    std::filesystem::create_directories(OutFolder);
    History.clear();
    Form->log->GetLines()->Clear();
    FakeProbe(C.Probe);
    const std::string Position = C.Position;
    Scenario("[ffprobe]\n" + C.ProbeSays + "[mencoder.exe]\n" +
             (Position.empty() ? std::string() : "print Pos: " + Position + "s 1500f (99%) Trem: 0min 1mb\n") +
             "file $after:-o 5000\n");
    GoClick();
    const std::string Output = OutFolder + "Clip." + (std::string(C.Preset) == "audio_mp3" ? "mp3" : "avi");
    EXPECT_TRUE(std::filesystem::exists(Output)) << "the check never removes the output";
    const std::string Log = Form->log->GetText();
    EXPECT_NE(Log.find(C.Log), std::string::npos) << Log;
    if (std::string(C.Reason).empty()) {
      EXPECT_EQ(Job(jcState, 1).rfind("Finished", 0), 0u) << JobFailureReason(1);
      // A plain finish may show the speed when a watchdog tick came during the run.
      if (std::string(C.Shown) == "Finished")
        EXPECT_EQ(Job(jcStatus, 1).find(':'), std::string::npos) << Job(jcStatus, 1);
      else
        EXPECT_EQ(Job(jcStatus, 1), C.Shown);
      EXPECT_EQ(History, std::vector<int>{1});
      EXPECT_NE(ReadFile(OutFolder + "playlist.m3u").find(Output), std::string::npos);
      EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "Done");
      EXPECT_EQ(Log.find("source ends early") != std::string::npos, std::string(C.Shown).find("early") != std::string::npos)
          << Log;
      continue;
    }
    EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
    // The verdict, and that the file it failed stays.
    EXPECT_EQ(JobFailureReason(1), std::string(C.Reason) + "; the file is kept");
    EXPECT_TRUE(History.empty());
    EXPECT_EQ(ReadFile(OutFolder + "playlist.m3u").find("Clip."), std::string::npos);
    EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "No");
    EXPECT_EQ(Log.find("Removed"), std::string::npos) << Log;
  }
}

// A source whose streams identification did not read (mplayer read the AVI whole, or a queue kept
// from before) has them read by its first check, once: the row keeps them for the jobs after.
// A source path that is not absolute (a kept queue can hold any text) is never handed to ffprobe.
TEST_F(TOutputLengthTest, TheSourcesStreamsAreReadOnceWhereIdentificationDidNot)
{
  const std::string Source = Dir + "media/Uneven.avi";
  std::filesystem::create_directories(Dir + "media");
  WriteBytes(Source, "an AVI of 6 s of pictures and 12 s of sound");
  AddDevice({});
  AddSource("Uneven", {{scSourcePath, Source}, {scInputArgs, "\"" + Source + "\" "}, {scLength, "6.04"},
                       {scTrimEnd, "6.04"}});
  FakeProbe(true);
  const std::string Log = Dir + "tool.log";
  setenv("QV_FAKETOOL_LOG", Log.c_str(), 1);
  Scenario("[ffprobe format=duration Uneven.avi]\nprint stream|codec_type=video|duration=6.040000\n"
           "print stream|codec_type=audio|duration=12.040000\n[ffprobe packet=]\n" + Packets(6, 12) +
           "[mencoder.exe]\nprint Pos: 6.0s 150f (99%) Trem: 0min 1mb\nfile $after:-o 5000\n");
  const auto SourceProbes = [&] {
    const std::string Runs = ReadFile(Log);
    size_t N = 0;
    for (size_t At = Runs.find("format=duration"); At != std::string::npos; At = Runs.find("format=duration", At + 1))
      N += Runs.compare(Runs.rfind('\n', At) + 1, 4, "cmd ") == 0;
    return N;
  };
  for (int Run = 1; Run <= 2; ++Run) {
    SCOPED_TRACE("run " + std::to_string(Run));
    std::filesystem::remove_all(OutFolder);
    std::filesystem::create_directories(OutFolder);
    Form->StringGrid1->SetCells(scConvert, 1, "Yes");
    GoClick();
    EXPECT_EQ(Job(jcState, 1).rfind("Finished", 0), 0u) << JobFailureReason(1) << Form->log->GetText();
    EXPECT_EQ(Form->StringGrid1->GetCells(scPicturesSeconds, 1), "6.04");
    EXPECT_EQ(Form->StringGrid1->GetCells(scSoundSeconds, 1), "12.04");
    EXPECT_EQ(SourceProbes(), 1u) << ReadFile(Log);
  }
  // The same source named by a path that is not absolute: its streams stay unknown and the sound
  // is judged against the source's one length.
  ClearGridRows(Form->StringGrid1);
  AddSource("Uneven", {{scSourcePath, "media/Uneven.avi"}, {scLength, "6.04"}, {scTrimEnd, "6.04"}});
  std::filesystem::remove_all(OutFolder);
  std::filesystem::create_directories(OutFolder);
  const std::filesystem::path Here = std::filesystem::current_path();
  std::filesystem::current_path(Dir);
  GoClick();
  std::filesystem::current_path(Here);
  EXPECT_EQ(JobFailureReason(1), "the sound lasts 0:00:12 of 0:00:06; the file is kept");
  EXPECT_EQ(SourceProbes(), 1u) << ReadFile(Log);
  unsetenv("QV_FAKETOOL_LOG");
}

// A source whose container tells no stream's length (a Matroska file from GStreamer: 6 s of
// pictures, 12 s of sound) has its streams measured by their packets, as its output's are: the
// job finishes and the row keeps both lengths.
TEST_F(TOutputLengthTest, ASourceWithoutStreamLengthsIsMeasuredByItsPackets)
{
  const std::string Source = Dir + "media/Uneven.mkv";
  std::filesystem::create_directories(Dir + "media");
  WriteBytes(Source, "a Matroska file of 6 s of pictures and 12 s of sound");
  AddDevice({});
  AddSource("Uneven", {{scSourcePath, Source}, {scInputArgs, "\"" + Source + "\" "}, {scLength, "12.04"},
                       {scTrimEnd, "12.04"}});
  FakeProbe(true);
  Scenario("[ffprobe format=duration Uneven.mkv]\nprint stream|codec_type=video|duration=N/A|disposition:attached_pic=0\n"
           "print stream|codec_type=audio|duration=N/A|disposition:attached_pic=0\nprint format|duration=12.040000\n"
           "[ffprobe packet= Uneven.mkv]\n" + Packets(6.04, 12.04) + "[ffprobe packet= Uneven.avi]\n" + Packets(6, 12) +
           "[mencoder.exe]\nprint Pos: 12.0s 150f (99%) Trem: 0min 1mb\nfile $after:-o 5000\n");
  GoClick();
  EXPECT_EQ(Job(jcState, 1).rfind("Finished", 0), 0u) << JobFailureReason(1) << Form->log->GetText();
  EXPECT_EQ(Form->StringGrid1->GetCells(scPicturesSeconds, 1), "6.04");
  EXPECT_EQ(Form->StringGrid1->GetCells(scSoundSeconds, 1), "12.04");
}

// A file that ends more than a second before the tool's last position lost its last writes (a
// disk that filled under an encoder that ignores its write errors, in the last few per cent of
// an AVI: no summary count shows it; or a muxer that lost its way): the job fails, out of the
// history and the playlist, saying where the file ends and where the tool wrote, and the file is
// kept. On a volume with room nothing calls the disk full. A file that ends within the second
// finishes.
TEST_F(TOutputLengthTest, AFileThatEndsBeforeTheToolsPositionFailsAsCutShort)
{
  const struct {
    const char* Name;
    double Ends;
    bool Fails;
  } Cases[] = {{"CutAt291Of300", 291.16, true}, {"Whole", 299.4, false}};
  FakeProbe(true);
  AddDevice({});
  AddSource("Clip", {{scLength, "300.04"}, {scTrimEnd, "300.04"}, {scConvertSeconds, "300"}});
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(OutFolder);
    std::filesystem::create_directories(OutFolder);
    History.clear();
    Form->StringGrid1->SetCells(scConvert, 1, "Yes");
    Scenario("[ffprobe]\n" + Packets(C.Ends, C.Ends) +
             "[mencoder.exe]\nprint Pos: 300.0s 7500f (99%) Trem: 0min 27mb\nfile $after:-o 5000\n");
    GoClick();
    EXPECT_TRUE(std::filesystem::exists(OutFolder + "Clip.avi"));
    if (!C.Fails) {
      EXPECT_EQ(Job(jcState, 1).rfind("Finished", 0), 0u) << JobFailureReason(1);
      continue;
    }
    EXPECT_EQ(JobFailureReason(1), "the output was cut short: \"" + OutFolder +
                                       "Clip.avi\" ends at 0:04:51 where the tool wrote up to 0:05:00; it is kept");
    EXPECT_EQ(ShownJobStatus(Job(jcStatus, 1)), "Failed: cut short");
    EXPECT_TRUE(History.empty());
    EXPECT_EQ(ReadFile(OutFolder + "playlist.m3u").find("Clip."), std::string::npos);
  }
}

// A sound-alone file whose tool went on to its position on the pictures' clock, past where the
// source's sound ends: held to that sound, it is whole; cut more than a second before it (its
// last writes lost), it still fails as cut short.
TEST_F(TOutputLengthTest, ASoundAloneFileIsHeldToWhereTheSourcesSoundEnds)
{
  const struct {
    const char* Name;
    double Ends;
    bool Fails;
  } Cases[] = {{"Whole", 8.8, false}, {"LostItsLastWrites", 7.5, true}};
  FakeProbe(true);
  TDevice D;
  D.Preset = "audio_mp3";
  AddDevice(D);
  AddSource("Clip", {{scPicturesSeconds, "10.04"}, {scSoundSeconds, "8.84"}, {scLength, "10.04"}, {scTrimEnd, "10.04"}});
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(OutFolder);
    std::filesystem::create_directories(OutFolder);
    Form->StringGrid1->SetCells(scConvert, 1, "Yes");
    Scenario("[ffprobe]\n" + Packets(-1, C.Ends) +
             "[mencoder.exe]\nprint Pos: 10.0s 250f (99%) Trem: 0min 1mb\nfile $after:-o 5000\n");
    GoClick();
    if (!C.Fails) {
      EXPECT_EQ(Job(jcState, 1).rfind("Finished", 0), 0u) << JobFailureReason(1);
      continue;
    }
    EXPECT_EQ(JobFailureReason(1), "the output was cut short: \"" + OutFolder +
                                       "Clip.mp3\" ends at 0:00:07.5 where the tool wrote up to 0:00:08.8; it is kept");
  }
}

// What the tool adapter told of a DVD title's own streams judges the part it was told for, and
// nothing after it: a clip converted after the title, whose streams last 30 s, is held to its
// own, not to the title's 12 s of pictures and 10.8 s of sound.
TEST_F(TOutputLengthTest, ATitlesToldStreamsJudgeOnlyItsOwnPart)
{
  FakeProbe(true);
  AddDevice({});
  AddSource("Title", {{scLength, "12.00"}, {scTrimEnd, "12.00"}});
  AddSource("Clip", {{scLength, "30.00"}, {scTrimEnd, "30.00"}, {scPicturesSeconds, "30.00"}, {scSoundSeconds, "30.00"}});
  Scenario("[ffprobe Title.avi]\n" + Packets(12, 10.8) + "[ffprobe Clip.avi]\n" + Packets(30, 30) +
           "[mencoder.exe Title.avi]\nprint quelvo3 tool adapter: title streams: pictures 12.00 s, sound 10.80 s\n"
           "print Pos: 12.0s 300f (99%) Trem: 0min 1mb\nfile $after:-o 5000\n"
           "[mencoder.exe Clip.avi]\nprint Pos: 30.0s 750f (99%) Trem: 0min 1mb\nfile $after:-o 5000\n");
  GoClick();
  ASSERT_EQ(JobRows(), 2);
  for (int R = 1; R <= 2; ++R) {
    SCOPED_TRACE(Job(jcFileName, R));
    EXPECT_EQ(Job(jcState, R).rfind("Finished", 0), 0u) << JobFailureReason(R) << Form->log->GetText();
  }
}

// A run nobody watches says on standard error what the desktop shows in the job's status: a
// source that ends early.
TEST_F(TOutputLengthTest, ARunLeftToItselfSaysWhenASourceEndsEarly)
{
  FakeProbe(true);
  AddDevice({});
  AddSource("Clip", {{scLength, "10.00"}, {scTrimEnd, "10.00"}});
  Scenario("[ffprobe]\n" + Packets(6, 6) + "[mencoder.exe]\nprint Pos: 6.0s 150f (99%) Trem: 0min 1mb\nfile $after:-o 5000\n");
  SetEchoToStandardError(true);
  testing::internal::CaptureStderr();
  GoClick();
  const std::string Said = testing::internal::GetCapturedStderr();
  SetEchoToStandardError(false);
  EXPECT_EQ(Job(jcStatus, 1), "Finished: Clip.avi: the source ends early: it holds 0:00:06 of 0:00:10");
  EXPECT_NE(Said.find("Quelvo 3: Finished: Clip.avi: the source ends early: it holds 0:00:06 of 0:00:10\n"),
            std::string::npos)
      << Said;
}

// A cut-off source whose streams the row holds as measured (6 s each) where its header says
// 10 s: the job finishes held to its streams, and its status says the source ends early.
TEST_F(TOutputLengthTest, ASourceWhoseStreamsEndShortOfItsHeaderSaysSo)
{
  FakeProbe(true);
  AddDevice({});
  AddSource("Clip", {{scLength, "10.04"}, {scTrimEnd, "10.04"}, {scPicturesSeconds, "6.04"}, {scSoundSeconds, "6.01"}});
  Scenario("[ffprobe]\n" + Packets(6, 6) + "[mencoder.exe]\nprint Pos: 6.0s 150f (99%) Trem: 0min 1mb\nfile $after:-o 5000\n");
  GoClick();
  EXPECT_EQ(Job(jcStatus, 1), "Finished: Clip.avi: the source ends early: it holds 0:00:06 of 0:00:10") << Form->log->GetText();
}

// With several parts, a part the check fails takes no whole part with it: every output stays.
// When a later part's tool fails, that part's output goes as any failed output does; the one the
// check failed stays.
TEST_F(TOutputLengthTest, APartThatFailsTheCheckKeepsEveryPart)
{
  AddDevice({});
  // A source that is there: the failed tool is to blame, not a missing source.
  const std::string Source = Dir + "Clip.avi";
  std::ofstream(Source) << "x";
  AddSource("Clip", {{scStartAtChapter, "Yes"}, {scFirstChapter, "1"}, {scLastChapter, "2"}, {scSplitParts, "Yes"},
                     {scChaptersPerPart, "1"}, {scChapters, "2"}, {scSourcePath, Source}});
  FakeProbe(true);
  for (const bool SecondFails : {false, true}) {
    SCOPED_TRACE(SecondFails ? "the second part's tool fails" : "the second part is whole");
    std::filesystem::remove_all(OutFolder);
    std::filesystem::create_directories(OutFolder);
    Form->StringGrid1->SetCells(scConvert, 1, "Yes");
    // Chapter parts have no length of their own: the streams are judged against each other and
    // against the encoder's position. The first part lost its sound.
    const std::string Encode = "print Pos: 30.0s 750f (99%) Trem: 0min 1mb\nfile $after:-o 5000\n";
    Scenario("[ffprobe Clip01]\n" + Packets(30, -1) + "[ffprobe Clip02]\n" + Packets(30, 30) +
             "[mencoder.exe Clip01]\n" + Encode + "[mencoder.exe Clip02]\n" + Encode +
             (SecondFails ? "eprint Error while decoding stream\nexit 1\n" : ""));
    GoClick();
    EXPECT_TRUE(std::filesystem::exists(OutFolder + "Clip01.avi"));
    EXPECT_EQ(std::filesystem::exists(OutFolder + "Clip02.avi"), !SecondFails);
    if (!SecondFails) {
      EXPECT_EQ(JobFailureReason(1), "the output has no sound (it should last 0:00:30); the file is kept") << Form->log->GetText();
    } else {
      EXPECT_EQ(JobFailureReason(1).rfind("the tool ended with code 1", 0), 0u) << JobFailureReason(1);
    }
  }
}

// The same with the real ffprobe on real files the fake encoder leaves: 3 s of pictures with
// 0.2 s of sound, in a header that gives the file 3 s (the encoder's position says 3 s too);
// then 3 s of both.
TEST_F(TOutputLengthTest, TheRealProbeMeasuresEachStream)
{
  if (qv::os::FindProgramOnSystemPath("ffprobe").empty() || qv::os::FindProgramOnSystemPath("ffmpeg").empty())
    GTEST_SKIP() << "ffmpeg or ffprobe is not installed";
  const std::string Short = Dir + "short.avi", Whole = Dir + "whole.avi";
  for (const auto& [Path, Sound] : {std::pair{Short, "0.2"}, std::pair{Whole, "3"}}) {
    const std::string Make = "ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i "
                             "sine=sample_rate=8000:duration=" + std::string(Sound) +
                             " -t 3 -c:v mpeg4 -c:a pcm_s16le '" + Path + "'";
    ASSERT_EQ(std::system(Make.c_str()), 0) << Make;
  }
  AddDevice({});
  AddSource("Clip", {{scLength, "3.00"}, {scTrimEnd, "3.00"}});
  Script("print Pos: 3.0s 30f (99%) Trem: 0min 1mb;copy " + Short + " $after:-o");
  GoClick();
  EXPECT_EQ(JobFailureReason(1), "the sound lasts 0:00:00 of 0:00:03; the file is kept") << Form->log->GetText();
  EXPECT_TRUE(std::filesystem::exists(OutFolder + "Clip.avi"));
  std::filesystem::remove(OutFolder + "Clip.avi");
  Form->StringGrid1->SetCells(scConvert, 1, "Yes");
  Script("print Pos: 3.0s 30f (99%) Trem: 0min 1mb;copy " + Whole + " $after:-o");
  GoClick();
  EXPECT_EQ(Job(jcState, 1).rfind("Finished", 0), 0u) << JobFailureReason(1);
  EXPECT_EQ(Form->log->GetText().find("was not checked"), std::string::npos) << Form->log->GetText();
  EXPECT_EQ(History, std::vector<int>{1});
}

TEST(GrewFarPastSize, AMarginPastTheQueuedSizeAndNoneForAnUnknownSize)
{
  EXPECT_FALSE(GrewFarPastSize(Int64(1) << 40, -1));
  EXPECT_FALSE(GrewFarPastSize(SourceGrowthSlack, 0));
  EXPECT_TRUE(GrewFarPastSize(SourceGrowthSlack + 1, 0));
  EXPECT_FALSE(GrewFarPastSize(1000 + 500 + SourceGrowthSlack, 1000));
  EXPECT_TRUE(GrewFarPastSize(1000 + 500 + SourceGrowthSlack + 1, 1000));
}

// A source of unknown length that another program keeps appending to: the tool never runs out
// of input and no length bounds it. The watchdog ends the job once the file has grown far past
// what it held when its job was set up, and the job fails with that reason.
TEST_F(TConversionDriverTest, AGrowingSourceOfUnknownLengthEnds)
{
  const std::string Source = Dir + "recording.ts";
  WriteBytes(Source, std::string(100000, 'r'));
  AddDevice({});
  AddSource("Growing", {{scLength, "0"}, {scTrimEnd, "0"}, {scConvertSeconds, "0"}, {scSourcePath, Source},
                        {scInputArgs, "\"" + Source + "\" "}});
  // Unbounded, the tool would go on for 15 s and then end by itself.
  Script("file $after:-o 5000;progress Pos:\\x20%d.0s\\x2025f\\x20Trem:\\x201min\\x201mb 1 300 1 50");
  // The other program: a mebibyte every 50 ms, 64 at most.
  auto* Writer = new TTimer(Form);
  Writer->SetInterval(50);
  int Appended = 0;
  Writer->SetOnTimer([&](TObject*) {
    if (Appended >= 64) return;
    std::ofstream(Source, std::ios::binary | std::ios::app) << std::string(1 << 20, 'g');
    ++Appended;
  });
  Writer->SetEnabled(true);
  const auto Started = std::chrono::steady_clock::now();
  GoClick();
  const auto Took = std::chrono::steady_clock::now() - Started;
  Writer->SetEnabled(false);
  EXPECT_EQ(Job(jcStatus, 1), "Failed: " + JobFailureReason(1));
  EXPECT_EQ(Job(jcSourceBytes, 1), "100000");
  EXPECT_NE(JobFailureReason(1).find("stopped by the watchdog: the source kept growing: \"" + Source + "\" holds "),
            std::string::npos)
      << JobFailureReason(1);
  EXPECT_NE(JobFailureReason(1).find(" bytes where it held 100000 when its conversion was set up"), std::string::npos)
      << JobFailureReason(1);
  EXPECT_LT(Took, std::chrono::seconds(10)) << "the job went on long past the bound";
  EXPECT_FALSE(Converting);
}

namespace {
constexpr int SmallDiskSkips = 77;
int SmallDiskChildCode = -1;
std::string SmallDiskReport(int TestProcess)
{
  return testing::TempDir() + "qv_smalldisk_" + std::to_string(TestProcess) + ".txt";
}
}  // namespace

// On a volume the output leaves nearly full (under 1 MiB free), the tool's own summary decides:
// a file that holds what the summary counts finishes; one that holds less fails. Either stays. Without a summary the free space is all there is to go by: the job fails with "may be
// cut short", and the file, not known to be cut short, stays.
TEST_F(TConversionDriverTest, ANearlyFullDiskTrustsTheSummaryAndRemovesNothingOnFreeSpaceAlone)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto Child = [this] {
    FILE* Report = fopen(SmallDiskReport(getppid()).c_str(), "w");
    if (!Report) _exit(2);
    std::filesystem::create_directories(OutFolder);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("qvsmall", OutFolder.c_str(), "tmpfs", 0, "size=2m") != 0) {
      fprintf(Report, "cannot mount a small file system here: %s\n", strerror(errno));
      fclose(Report);
      _exit(SmallDiskSkips);
    }
    const std::string Summary = "print Video stream:  600.000 kbit/s  (75000 B/s)  size: 1500000 bytes  20.000 secs  500 frames";
    const struct {
      const char* Name;
      std::string Script;
      bool Finishes, Kept;
      const char* Says;
    } Cases[] = {
        {"WholeBySummary", "file $after:-o 1600000;" + Summary, true, true, ""},
        {"ExactlyTheSummary", "file $after:-o 1512000;" + Summary, true, true, ""},
        {"ShortOfTheSummary", "file $after:-o 1511999;" + Summary, false, true, "it was cut short; it is kept"},
        {"NoSummary", "file $after:-o 1500000", false, true, "so it may be cut short; it is kept"},
    };
    int Faults = 0;
    const auto Check = [&Faults, Report](bool Ok, const std::string& What) {
      if (!Ok) fprintf(Report, "%s\n", What.c_str()), ++Faults;
    };
    AddDevice({});
    AddSource("Clip");
    for (const auto& C : Cases) {
      std::filesystem::remove(OutFolder + "Clip.avi");
      std::filesystem::remove(OutFolder + "playlist.m3u");
      History.clear();
      Form->StringGrid1->SetCells(scConvert, 1, "Yes");
      Script(C.Script);
      GoClick();
      const std::string Name = C.Name;
      const std::string Output = OutFolder + "Clip.avi";
      if (C.Kept) Check(VolumeNearlyFull(OutFolder), Name + ": the volume has room left");
      Check((Job(jcStatus, 1).rfind("Finished", 0) == 0) == C.Finishes, Name + ": " + Job(jcStatus, 1));
      Check(std::filesystem::exists(Output) == C.Kept, Name + ": the output " + (C.Kept ? "went" : "stayed"));
      Check(History.size() == (C.Finishes ? 1u : 0u), Name + ": history");
      if (!C.Finishes) {
        Check(JobFailureReason(1).rfind("the disk is full: \"" + OutFolder + "\": ", 0) == 0, Name + ": " + JobFailureReason(1));
        Check(JobFailureReason(1).find(C.Says) != std::string::npos, Name + ": " + JobFailureReason(1));
      }
    }
    fclose(Report);
    umount2(OutFolder.c_str(), MNT_DETACH);
    _exit(Faults == 0 ? 0 : 1);
  };
  EXPECT_EXIT(Child(), [](int Status) {
    SmallDiskChildCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    return SmallDiskChildCode == 0 || SmallDiskChildCode == SmallDiskSkips;
  }, "");
  std::ifstream In(SmallDiskReport(getpid()));
  std::stringstream Text;
  Text << In.rdbuf();
  In.close();
  std::filesystem::remove(SmallDiskReport(getpid()));
  if (SmallDiskChildCode == SmallDiskSkips) GTEST_SKIP() << Text.str();
  EXPECT_EQ(SmallDiskChildCode, 0) << Text.str();
}
