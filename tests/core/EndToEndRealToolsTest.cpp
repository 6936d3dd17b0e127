// The whole road with the real tools, headless: the main window with its tables and the history
// window, wired the way the program wires them (one process runner for identification and
// conversion, the run control's handlers, identification lines through the line feed, the scan
// tick and the history hook), a clip made by ffmpeg added through the intake and identified by
// the real mplayer, three devices queued and Go pressed. The outputs are checked with ffprobe.
// Skipped with a message when a tool is missing. The full-disk case runs in a child process with
// a mount namespace of its own and a small tmpfs as the output folder; skipped where mounting is
// not allowed.
#include <gtest/gtest.h>
#include <errno.h>
#include <sched.h>
#include <string.h>
#include <stdio.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "JobListTestSupport.h"
#include "RealToolSetUp.h"
#include "core/DetectionWatchdog.h"
#include "core/DeviceQueue.h"
#include "core/DeviceTables.h"
#include "core/History.h"
#include "core/RunControl.h"
#include "core/RunReport.h"
#include "core/XcCreateProcess.h"
#include "core/qv_convert.h"
#include "core/qv_detect.h"
#include "core/qv_scan.h"
#include "platform/os/ToolLinks.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/DistinctPictures.h"

using namespace jobtest;

namespace {

class TEndToEndRealTools : public TJobTest {
protected:
  void SetUp() override
  {
    TJobTest::SetUp();
    if (const std::string Missing = qvtest::ProvideRealTools(WorkFolder, Dir + "home"); !Missing.empty())
      GTEST_SKIP() << Missing << " is not installed: no headless real conversion";

    History = new TForm3(nullptr);
    HistoryFormCreate();
    ScanHost() = TScanHost();
    Form->finuse->SetChecked(true);  // "Ignore file-in-use check": the clip is small
    ConversionOptions = TConversionOptions();
    ConversionOptions.NoCropping = true;

    // One runner for everything, as in the program.
    TXcCreateProcess* Runner = Form->XcCreateProcess1;
    Runner->GetStartupInfo()->ShowWindow = swHide;
    Runner->GetStartupInfo()->DefaultWindowState = false;
    Runner->SetConsoleOptions({coOwnerData, coRedirect});
    RunHooks = TRunHooks();
    InstallRunControl();
    RunHooks.IdentifyLine = [](const String& Line) { ParseToolOutputLine(Line); };
    RunHooks.AddToHistory = [](int Row) { Add2FileList(Row); };
    RunHooks.ScanTimerTick = [] { ScanTimerTimer(); };
    Form->detecttimer1->SetInterval(1000);
    Watchdog = std::make_unique<TTimerDetectionWatchdog>(Form->detecttimer1, Runner, [](const String&) {});
    TDetectionHost& Host = DetectionHost();
    Host = TDetectionHost();
    Host.Runner = Runner;
    Host.Watchdog = Watchdog.get();
    BatchRunning = false;
    ToolRunning = false;
  }
  void TearDown() override
  {
    DetectionHost() = TDetectionHost();
    DeviceQueueHost() = TDeviceQueueHost();
    ScanHost() = TScanHost();
    RunHooks = TRunHooks();
    Watchdog.reset();
    delete History;
    TJobTest::TearDown();
  }

  std::string MakeClip(const std::string& Name, int Seconds = 5)
  {
    const std::string Path = Dir + "media/" + Name;
    std::filesystem::create_directories(Dir + "media");
    const std::string Errors =
        qvtest::CommandOutput("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i "
                "sine=frequency=440:sample_rate=44100 -t " + std::to_string(Seconds) + " -c:v mpeg4 -c:a mp3 -ac 2 " +
                qvtest::ShellQuoted(Path) + " 2>&1");
    EXPECT_TRUE(std::filesystem::exists(Path)) << Errors;
    return Path;
  }
  std::string Probe(const std::string& File, const std::string& What)
  {
    std::string S = qvtest::CommandOutput("ffprobe -v error " + What + " " + qvtest::ShellQuoted(File));
    while (!S.empty() && (S.back() == '\n' || S.back() == '\r')) S.pop_back();
    return S;
  }

  TForm3* History = nullptr;
  std::unique_ptr<TTimerDetectionWatchdog> Watchdog;
};

}  // namespace

TEST_F(TEndToEndRealTools, ClipThroughIntakeIdentificationAndThreeDevices)
{
  const std::string Clip = MakeClip("My Clip.avi");
  TDevice A, B, C;
  A.Name = "Xvid Player";
  A.Preset = "xvid_mp3";
  A.Screen = "320x240";
  B.Name = "Wmv Phone";
  B.Preset = "wmv_wma";
  B.Screen = "176x144";
  B.FrameRate = "15";
  C.Name = "Flash Video";
  C.Preset = "flv_mp3";
  C.Screen = "480x272";
  for (const TDevice& D : {A, B, C}) AddDevice(D);

  AddPendingInput(Clip);
  ASSERT_TRUE(Form->ScanTimer->GetEnabled());
  ScanTimerTimer();  // the scan timer's tick: scan, identify with mplayer
  EXPECT_FALSE(Form->ScanTimer->GetEnabled());
  ASSERT_EQ(Form->StringGrid1->GetRowCount(), 2) << "one source row";
  EXPECT_EQ(Form->StringGrid1->GetCells(scSourcePath, 1), Clip);
  EXPECT_EQ(Form->StringGrid1->GetCells(scWidth, 1), "320");
  EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "Yes");

  GoClick();
  ASSERT_EQ(JobRows(), 3);
  std::string Folder;
  for (int R = 1; R <= 3; ++R) {
    SCOPED_TRACE(Job(jcDeviceTitle, R));
    Folder = Job(jcOutFolder, R);
    const std::string File = Folder + Job(jcFileName, R);
    EXPECT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R) << Form->log->GetText();
    ASSERT_TRUE(std::filesystem::exists(File));
    EXPECT_NEAR(atof(Probe(File, "-show_entries format=duration -of csv=p=0").c_str()), 5.0, 1.0);
    std::string Size = Job(jcOutputSize, R);
    Size.replace(Size.find(" x "), 3, "x");
    EXPECT_EQ(Probe(File, "-select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0"), Size);
    const qvtest::TPictureCount Pictures = qvtest::CountPictures(File);
    EXPECT_GT(Pictures.Decoded, 50);
    EXPECT_EQ(Pictures.Distinct, Pictures.Decoded) << "a picture repeated";
    std::ifstream Playlist(Folder + "playlist.m3u");
    std::stringstream Text;
    Text << Playlist.rdbuf();
    EXPECT_NE(Text.str().find(File + "\r\n"), std::string::npos) << Text.str();
  }
  EXPECT_EQ(Form->StringGrid1->GetCells(scConvert, 1), "Done");
  EXPECT_FALSE(Converting);
  EXPECT_FALSE(GoBusy);

  // The history: one entry per device, saved, and the clip counts as converted from now on.
  TskSkinStringGrid* Db = History->database;
  std::vector<std::string> Devices;
  for (int R = 1; R < Db->GetRowCount(); ++R)  // row 0 is the header
    if (Db->GetCells(3, R) == Form->convertgrid->GetCells(scHistoryName, 1)) Devices.push_back(Db->GetCells(2, R));
  EXPECT_EQ(Devices, (std::vector<std::string>{Job(jcDeviceTitle, 1), Job(jcDeviceTitle, 2), Job(jcDeviceTitle, 3)}));
  HistorySave();
  std::ifstream Saved(WorkFolder + "filelist.db");
  std::stringstream Db2;
  Db2 << Saved.rdbuf();
  EXPECT_NE(Db2.str().find(Form->convertgrid->GetCells(scHistoryName, 1)), std::string::npos) << Db2.str();
}

// A clip without sound is identified by the player alone (no ffmpeg run, kind "VIDEO"), its job
// line carries no ffmpeg hints ("-demuxer lavf", a forced rate), and the length check asks the
// output for pictures only: the job finishes.
TEST_F(TEndToEndRealTools, ASilentClipIsThePlayersAndConvertsWithoutFfmpegHints)
{
  const std::string Clip = Dir + "media/silent.avi";
  std::filesystem::create_directories(Dir + "media");
  const std::string Errors = qvtest::CommandOutput(
      "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25 -t 2 -c:v mpeg4 " + qvtest::ShellQuoted(Clip) + " 2>&1");
  ASSERT_TRUE(std::filesystem::exists(Clip)) << Errors;
  std::vector<std::string> Lines;
  DetectionHost().ShowCommandLine = [&Lines](const String& Line) { Lines.push_back(Line); };
  TDevice D;
  D.Preset = "xvid_mp3";
  D.Screen = "160x120";
  AddDevice(D);
  AddPendingInput(Clip);
  ScanTimerTimer();
  ASSERT_EQ(Form->StringGrid1->GetRowCount(), 2) << "one source row";
  EXPECT_EQ(Form->StringGrid1->GetCells(scType, 1), "VIDEO");
  for (const std::string& Line : Lines) EXPECT_EQ(Line.find("ffmpeg2"), std::string::npos) << Line;

  GoClick();
  ASSERT_EQ(JobRows(), 1);
  const std::string JobLine = Form->Edit1->GetText();
  EXPECT_NE(JobLine.find("mencoder"), std::string::npos) << JobLine;
  EXPECT_EQ(JobLine.find("-demuxer lavf"), std::string::npos) << JobLine;
  EXPECT_EQ(JobLine.find("-fps "), std::string::npos) << JobLine;
  EXPECT_EQ(Job(jcState, 1).rfind("Finished", 0), 0u) << JobFailureReason(1) << Form->log->GetText();
  const std::string File = Job(jcOutFolder, 1) + Job(jcFileName, 1);
  EXPECT_EQ(Probe(File, "-show_entries stream=codec_type -of csv=p=0"), "video");
}

namespace {
constexpr int ChildSkips = 77;
int FullDiskChildCode = -1;
std::string FullDiskReport(int TestProcess)
{
  return testing::TempDir() + "qv_fulldisk_" + std::to_string(TestProcess) + ".txt";
}
}  // namespace

// The first job's output is written; then the output file system is filled to the last byte and
// the second job runs out of space: it reads "Failed" with a reason that says the disk of its
// folder is full, the first output stays, and the run ends with the flags restored.
TEST_F(TEndToEndRealTools, AFullOutputDiskFailsTheJobAndKeepsEarlierOutputs)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto Child = [this] {
    // The child's standard error is not the test's: it reports into a file named after the test process.
    FILE* Report = fopen(FullDiskReport(getppid()).c_str(), "w");
    if (!Report) _exit(2);
    std::filesystem::create_directories(OutFolder);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("qvfull", OutFolder.c_str(), "tmpfs", 0, "size=8m") != 0) {
      fprintf(Report, "cannot mount a small file system here: %s\n", strerror(errno));
      fclose(Report);
      _exit(ChildSkips);
    }
    const std::string Clip = MakeClip("My Clip.avi");
    TDevice A, B;
    A.Name = "Flash Video";
    A.Preset = "flv_mp3";
    A.Screen = "176x144";
    B.Name = "Xvid Player";
    B.Preset = "xvid_mp3";
    B.Screen = "320x240";
    AddDevice(A);
    AddDevice(B);
    bool Filled = false;
    RunHooks.AddToHistory = [this, &Filled](int Row) {
      Add2FileList(Row);
      if (Filled) return;
      Filled = true;
      std::ofstream Filler(OutFolder + "filler", std::ios::binary);
      static const std::string Block(4096, 'x');
      while (Filler.write(Block.data(), Block.size())) {
      }
      Filler.clear();
      while (Filler.put('x') && Filler.flush()) {
      }
    };
    AddPendingInput(Clip);
    ScanTimerTimer();
    GoClick();
    int Faults = 0;
    const auto Check = [&Faults, Report](bool Ok, const std::string& What) {
      if (!Ok) fprintf(Report, "%s\n", What.c_str()), ++Faults;
    };
    Check(JobRows() == 2, "two jobs");
    if (JobRows() == 2) {
      const std::string First = Job(jcOutFolder, 1) + Job(jcFileName, 1);
      Check(Job(jcStatus, 1).rfind("Finished", 0) == 0, "job 1 reads " + Job(jcStatus, 1));
      Check(std::filesystem::exists(First) && std::filesystem::file_size(First) > 0, "job 1 output kept: " + First);
      Check(Job(jcStatus, 2) == "Failed: " + JobFailureReason(2), "job 2 reads " + Job(jcStatus, 2));
      Check(Job(jcState, 2) == "Failed", "job 2's state reads " + Job(jcState, 2));
      const std::string Full = "the disk is full: \"" + Job(jcOutFolder, 2) + "\": There is not enough space on the disk. (";
      Check(JobFailureReason(2).rfind(Full, 0) == 0, "job 2's reason names the full disk and its folder");
      fprintf(Report, "job 2's reason: %s\n", JobFailureReason(2).c_str());
    }
    Check(Filled, "the disk was filled after job 1");
    Check(!Converting && !GoBusy && !ToolRunning, "flags restored");
    fclose(Report);
    umount2(OutFolder.c_str(), MNT_DETACH);
    std::error_code Ignored;
    std::filesystem::remove_all(Dir, Ignored);
    _exit(Faults == 0 ? 0 : 1);
  };
  EXPECT_EXIT(Child(), [](int Status) {
    FullDiskChildCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    return FullDiskChildCode == 0 || FullDiskChildCode == ChildSkips;
  }, "");
  std::ifstream In(FullDiskReport(getpid()));
  std::stringstream Text;
  Text << In.rdbuf();
  In.close();
  std::filesystem::remove(FullDiskReport(getpid()));
  if (FullDiskChildCode == ChildSkips) GTEST_SKIP() << Text.str();
  EXPECT_EQ(FullDiskChildCode, 0) << Text.str();
  printf("%s", Text.str().c_str());
}

// The output file system holds a few kilobytes more than nothing when the run starts: mencoder
// goes on when its writes fail and ends with 0, ffmpeg gives up. No job whose output is cut short
// reads "Finished", none enters the history or the playlist, the source is not "Done", every
// reason names the full disk and the folders as the user knows them (and says so where it keeps
// a file cut short), and the session's exit code says a job did not finish.
TEST_F(TEndToEndRealTools, OutputsCutShortByAFullDiskAreNotFinished)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto Child = [this] {
    FILE* Report = fopen(FullDiskReport(getppid()).c_str(), "w");
    if (!Report) _exit(2);
    std::filesystem::create_directories(OutFolder);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("qvfull", OutFolder.c_str(), "tmpfs", 0, "size=8m") != 0) {
      fprintf(Report, "cannot mount a small file system here: %s\n", strerror(errno));
      fclose(Report);
      _exit(ChildSkips);
    }
    const std::string Clip = MakeClip("Long Clip.avi");
    const struct {
      const char* Name;
      const char* Preset;
    } Devices[] = {{"Xvid Player", "xvid_mp3"}, {"Divx Player", "divx5_mp3"}, {"Flash Video", "flv_mp3"},
                   {"Phone", "3gp1_aac"}};
    for (const auto& D : Devices) {
      TDevice Device;
      Device.Name = D.Name;
      Device.Preset = D.Preset;
      Device.Screen = "320x240";
      AddDevice(Device);
    }
    int Added = 0;
    RunHooks.AddToHistory = [&Added](int) { ++Added; };
    {
      // All but 48 KB filled: each output gets a start and no more.
      std::ofstream Filler(OutFolder + "filler", std::ios::binary);
      static const std::string Block(4096, 'x');
      while (Filler.write(Block.data(), Block.size()) && Filler.flush()) {
      }
    }
    std::filesystem::resize_file(OutFolder + "filler", std::filesystem::file_size(OutFolder + "filler") - 48 * 1024);
    ResetRunReport();
    AddPendingInput(Clip);
    ScanTimerTimer();
    GoClick();
    int Faults = 0;
    const auto Check = [&Faults, Report](bool Ok, const std::string& What) {
      if (!Ok) fprintf(Report, "%s\n", What.c_str()), ++Faults;
    };
    Check(JobRows() == 4, "four jobs");
    for (int R = 1; R <= JobRows(); ++R) {
      const std::string Reason = JobFailureReason(R);
      Check(Job(jcStatus, R) == "Failed: " + JobFailureReason(R), "job " + std::to_string(R) + " reads " + Job(jcStatus, R));
      Check(Reason.rfind("the disk is full: \"" + Job(jcOutFolder, R) + "\": ", 0) == 0,
            "job " + std::to_string(R) + "'s reason: " + Reason);
      // The tools' words name the folders as the user knows them, not as the job holds them.
      Check(Reason.find("/proc/") == std::string::npos, "job " + std::to_string(R) + "'s reason: " + Reason);
      // A file cut short that stays at the output's name is said to be kept.
      if (std::filesystem::exists(Job(jcOutFolder, R) + Job(jcFileName, R)))
        Check(Reason.find("it is kept") != std::string::npos, "job " + std::to_string(R) + " keeps its file unsaid: " + Reason);
      const std::string Playlist = Job(jcOutFolder, R) + "playlist.m3u";
      Check(!std::filesystem::exists(Playlist) || std::filesystem::file_size(Playlist) == 0,
            "job " + std::to_string(R) + " is in the playlist");
    }
    Check(Added == 0, "the history got " + std::to_string(Added) + " entries");
    Check(Form->StringGrid1->GetCells(scConvert, 1) != "Done", "the source reads Done");
    Check(SessionExitCode() == ExitJobsNotFinished, "exit code " + std::to_string(SessionExitCode()));
    fclose(Report);
    umount2(OutFolder.c_str(), MNT_DETACH);
    std::error_code Ignored;
    std::filesystem::remove_all(Dir, Ignored);
    _exit(Faults == 0 ? 0 : 1);
  };
  EXPECT_EXIT(Child(), [](int Status) {
    FullDiskChildCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    return FullDiskChildCode == 0 || FullDiskChildCode == ChildSkips;
  }, "");
  std::ifstream In(FullDiskReport(getpid()));
  std::stringstream Text;
  Text << In.rdbuf();
  In.close();
  std::filesystem::remove(FullDiskReport(getpid()));
  if (FullDiskChildCode == ChildSkips) GTEST_SKIP() << Text.str();
  EXPECT_EQ(FullDiskChildCode, 0) << Text.str();
}

// The output volume fills in the last few per cent of mencoder's AVI: its free space lies between
// the bytes of the file's pictures and the whole file's, room for all but its last 2 s and its
// index (a file 2 s short of 60 s is within what the length check allows). mencoder goes on past
// its failed writes and ends with 0; the file simply ends. The job does not read "Finished": it
// fails as a full disk, stays out of the history and the playlist, and the file (all that
// fitted) is kept.
TEST_F(TEndToEndRealTools, AFileCutInItsLastFewPerCentFailsAsAFullDisk)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto Child = [this] {
    FILE* Report = fopen(FullDiskReport(getppid()).c_str(), "w");
    if (!Report) _exit(2);
    std::filesystem::create_directories(OutFolder);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      fprintf(Report, "cannot mount a small file system here: %s\n", strerror(errno));
      fclose(Report);
      _exit(ChildSkips);
    }
    int Faults = 0;
    const auto Check = [&Faults, Report](bool Ok, const std::string& What) {
      if (!Ok) fprintf(Report, "%s\n", What.c_str()), ++Faults;
    };
    const int Seconds = 60;
    const std::string Clip = MakeClip("Long Clip.avi", Seconds);
    int Added = 0;
    RunHooks.AddToHistory = [&Added](int) { ++Added; };
    // The whole file first, on a volume with room.
    TDevice D;
    D.Name = "Xvid Player";
    D.Preset = "xvid_mp3";
    D.Screen = "320x240";
    D.Folder = Dir + "whole/";
    std::filesystem::create_directories(D.Folder);
    AddDevice(D);
    AddPendingInput(Clip);
    ScanTimerTimer();
    GoClick();
    const std::string Whole = Job(jcOutFolder, 1) + Job(jcFileName, 1);
    Check(Job(jcStatus, 1).rfind("Finished", 0) == 0, "the whole file: " + Job(jcStatus, 1));
    std::error_code Error;
    const auto WholeBytes = static_cast<long long>(std::filesystem::file_size(Whole, Error));
    const auto StreamBytes = [&](const char* Kind) {
      long long Bytes = 0;
      std::istringstream Sizes(Probe(Whole, std::string("-select_streams ") + Kind + " -show_entries packet=size -of csv=p=0"));
      for (std::string Line; std::getline(Sizes, Line);) Bytes += std::atoll(Line.c_str());
      return Bytes;
    };
    const long long PictureBytes = StreamBytes("v"), SoundBytes = StreamBytes("a");
    // The index at the file's end: "idx1" and its size.
    std::ifstream WholeFile(Whole, std::ios::binary);
    const std::string Bytes((std::istreambuf_iterator<char>(WholeFile)), std::istreambuf_iterator<char>());
    const std::size_t Index = Bytes.rfind("idx1");
    Check(Index != std::string::npos && Index + 8 <= Bytes.size(), "the whole file has an index");
    long long IndexBytes = 8;
    for (int I = 0; I < 4 && Index != std::string::npos && Index + 8 <= Bytes.size(); ++I)
      IndexBytes += static_cast<long long>(static_cast<unsigned char>(Bytes[Index + 4 + I])) << (8 * I);
    // Room for all but the last 2 s of pictures and sound and the index, whole pages.
    const long long Room = (WholeBytes - IndexBytes - (PictureBytes + SoundBytes) * 2 / Seconds) / 4096 * 4096;
    fprintf(Report, "whole %lld bytes, pictures %lld, sound %lld, index %lld, room %lld bytes\n", WholeBytes,
            PictureBytes, SoundBytes, IndexBytes, Room);
    Check(Room > PictureBytes && Room < WholeBytes, "the room lies between the pictures and the whole file");
    if (Faults == 0 && mount("qvfew", OutFolder.c_str(), "tmpfs", 0, ("size=" + std::to_string(Room)).c_str()) != 0) {
      fprintf(Report, "cannot mount a small file system here: %s\n", strerror(errno));
      fclose(Report);
      _exit(ChildSkips);
    }
    Form->dq->SetCells(DeviceFolderCol, 1, OutFolder);
    Form->StringGrid1->SetCells(scConvert, 1, "Yes");
    Added = 0;
    ResetRunReport();
    GoClick();
    const std::string Cut = Job(jcOutFolder, 1) + Job(jcFileName, 1);
    const std::string Reason = JobFailureReason(1);
    fprintf(Report, "reason: %s\n", Reason.c_str());
    Check(Job(jcStatus, 1) == "Failed: " + Reason, "the cut file reads " + Job(jcStatus, 1));
    Check(Reason.rfind("the disk is full: \"" + Job(jcOutFolder, 1) + "\": ", 0) == 0, "the reason: " + Reason);
    Check(std::filesystem::exists(Cut) && std::filesystem::file_size(Cut, Error) > 0, "the cut file is kept: " + Cut);
    Check(Added == 0, "the history got " + std::to_string(Added) + " entries");
    Check(!std::filesystem::exists(Job(jcOutFolder, 1) + "playlist.m3u") ||
              std::filesystem::file_size(Job(jcOutFolder, 1) + "playlist.m3u", Error) == 0,
          "the cut file is in the playlist");
    Check(SessionExitCode() == ExitJobsNotFinished, "exit code " + std::to_string(SessionExitCode()));
    fclose(Report);
    umount2(OutFolder.c_str(), MNT_DETACH);
    std::error_code Ignored;
    std::filesystem::remove_all(Dir, Ignored);
    _exit(Faults == 0 ? 0 : 1);
  };
  EXPECT_EXIT(Child(), [](int Status) {
    FullDiskChildCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    return FullDiskChildCode == 0 || FullDiskChildCode == ChildSkips;
  }, "");
  std::ifstream In(FullDiskReport(getpid()));
  std::stringstream Text;
  Text << In.rdbuf();
  In.close();
  std::filesystem::remove(FullDiskReport(getpid()));
  if (FullDiskChildCode == ChildSkips) GTEST_SKIP() << Text.str();
  EXPECT_EQ(FullDiskChildCode, 0) << Text.str();
  printf("%s", Text.str().c_str());
}

namespace {

// Picks an entry of a box by its text, as the user does.
void Pick(TOptionComboBox* Box, const std::string& Text)
{
  for (int I = 0; I < Box->GetItems()->GetCount(); ++I)
    if (Box->GetItems()->Get(I) == Text) {
      Box->SetItemIndex(I);
      return;
    }
  ADD_FAILURE() << "no entry \"" << Text << "\"";
}

TEST_F(TEndToEndRealTools, DevicesChosenInTheDevicePanelAreConverted)
{
  const std::string Clip = MakeClip("Panel Clip.avi");
  // The tables as the main window's creation fills them, then its first profile copy.
  Form->codecgrid->SetRowCount(1);
  for (int C = 0; C < 4; ++C) Form->codecgrid->SetCells(C, 0, "");
  DeviceQueueHost() = TDeviceQueueHost();
  DeviceQueueHost().AskYes = [](const String&) { return true; };
  Form->xcedit2->SetCaption(OutFolder);
  LoadCodecTable();
  Form->modelChange(Form);

  // Two devices chosen in the panel: an xvid player, then a divx player at 15 frames a second.
  Pick(Form->brand, "Archos");
  Pick(Form->model, "A605 XVID");
  Form->SpeedButton5Click(Form);  // "Add device": a copy becomes the current row
  Pick(Form->brand, "Cowon");
  Pick(Form->model, "D2");
  Form->frps->SetPosition(15);
  ASSERT_EQ(Form->dq->GetRowCount(), 3);
  EXPECT_EQ(Form->dq->GetCells(DevicePresetCol, 1), "xvid_mp3");
  EXPECT_EQ(Form->dq->GetCells(DevicePresetCol, 2), "divx5_mp3");

  AddPendingInput(Clip);
  ScanTimerTimer();
  ASSERT_EQ(Form->StringGrid1->GetRowCount(), 2) << "one source row";
  GoClick();
  ASSERT_EQ(JobRows(), 2);
  const std::string Rates[] = {"25/1", "15/1"};
  for (int R = 1; R <= 2; ++R) {
    SCOPED_TRACE(Job(jcDeviceTitle, R));
    const std::string File = Job(jcOutFolder, R) + Job(jcFileName, R);
    EXPECT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R) << Form->log->GetText();
    ASSERT_TRUE(std::filesystem::exists(File));
    EXPECT_EQ(File.rfind(OutFolder, 0), 0u) << "the panel's output folder";
    std::string Size = Job(jcOutputSize, R);
    Size.replace(Size.find(" x "), 3, "x");
    EXPECT_EQ(Probe(File, "-select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0"), Size);
    EXPECT_EQ(Probe(File, "-select_streams v:0 -show_entries stream=r_frame_rate -of csv=p=0"), Rates[R - 1]);
    const qvtest::TPictureCount Pictures = qvtest::CountPictures(File);
    EXPECT_GT(Pictures.Decoded, 30);
    EXPECT_EQ(Pictures.Distinct, Pictures.Decoded) << "a picture repeated";
  }
}

}  // namespace
