// The scan as a run left to itself meets it: a scan that queues nothing ends the program when
// "Convert automatically" and "Shutdown Quelvo when done" are ticked; a file the user names is
// taken whatever its size while a folder's small files are counted as left out; a named file
// that is no video is reported; one file named twice (relative, absolute, through a link) is
// identified once; a file another program still writes is refused with its name when it was
// named and counted as left out when a folder scan found it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "../support/FileWriterProcess.h"
#include "ScanTestSupport.h"
#include "core/RunControl.h"
#include "core/RunReport.h"
#include "core/SourceRow.h"

using namespace scantest;

namespace {

class TUnattendedScan : public TScanTest {
protected:
  void SetUp() override
  {
    TScanTest::SetUp();
    RunHooks = TRunHooks();
    RunHooks.EndApplication = [this] { ++Ended; };
    RunHooks.PowerOff = [this] { ++PoweredOff; };
    ConversionOptions = TConversionOptions();
    ScanHost().Go = [this] { ++Goes; };
    // What identification leaves: a row marked as Mark says (nothing for an empty Mark).
    ScanHost().Identify = [this](const String& Kind, const String& Item) {
      Calls.push_back(Kind + " " + Item);
      if (Mark.empty()) return;
      TskSkinStringGrid* Q = Form->StringGrid1;
      int Row = Q->GetRowCount() - 1;
      if (!Q->GetCells(scSourcePath, Row).empty()) Q->SetRowCount(++Row + 1);
      Q->SetCells(scSourcePath, Row, Item);
      Q->SetCells(scConvert, Row, Mark);
    };
  }
  void TearDown() override
  {
    RunHooks = TRunHooks();
    ConversionOptions = TConversionOptions();
    TScanTest::TearDown();
  }
  void Unattended(bool FullAuto, bool SelfExit)
  {
    ScanHost().ConvertAutomatically = ConversionOptions.ConvertAutomatically = FullAuto;
    ConversionOptions.SelfExit = SelfExit;
  }
  std::string Mark;
  int Ended = 0, PoweredOff = 0, Goes = 0;
};

TEST_F(TUnattendedScan, AScanThatQueuesNothingEndsARunLeftToItself)
{
  struct {
    const char* Name;
    bool FullAuto, SelfExit;
    const char* Mark;      // what identification marks the source with
    const char* Input;     // the named input
    int Ended, Goes;
  } Cases[] = {
      {"UnreadableSourceEnds", true, true, "No", "clip.avi", 1, 0},
      {"NotAVideoFileEnds", true, true, "", "notes.txt", 1, 0},
      {"MarkedSourceGoesInstead", true, true, "Yes", "clip.avi", 0, 1},
      {"WithoutShutdownItWaits", true, false, "No", "clip.avi", 0, 0},
      {"WithoutConvertAutomaticallyItWaits", false, true, "No", "clip.avi", 0, 0},
      {"AlreadyConvertedEnds", true, true, "Yes", "seen.avi", 1, 0},
  };
  // "seen.avi" was converted for the queued device before: it goes to the skip list.
  QueueDevice("Test Player");
  Converted("Test Player", "seen.avi");
  ScanHost().SkipConverted = true;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ResetRunReport();
    Form->StringGrid1->SetRowCount(2);
    for (int Col = 0; Col < Form->StringGrid1->GetColCount(); ++Col) Form->StringGrid1->SetCells(Col, 1, "");
    Ended = Goes = 0;
    Unattended(C.FullAuto, C.SelfExit);
    Mark = C.Mark;
    AddPendingInput(File(std::string(C.Name) + "/" + C.Input));
    ScanTimerTimer();
    EXPECT_EQ(Ended, C.Ended);
    EXPECT_EQ(Goes, C.Goes);
    if (C.Ended) {
      EXPECT_EQ(StatusText, "Nothing to convert");
    }
  }
}

TEST_F(TUnattendedScan, AnIdleTickWithNothingScannedDoesNotEndTheProgram)
{
  // Started with nothing to scan, the program waits for the user whatever is ticked.
  Unattended(true, true);
  ScanTimerTimer();
  EXPECT_EQ(Ended, 0);
}

TEST_F(TUnattendedScan, InputsArrivingDuringTheScanKeepTheProgramRunning)
{
  Unattended(true, true);
  Mark = "No";
  AddPendingInput(File("a.avi"));
  // A second start hands a file over while the first is identified.
  ScanHost().Identify = [this](const String&, const String&) { Pending()->Add(String(Dir + "late.avi")); };
  ScanTimerTimer();
  EXPECT_EQ(Ended, 0);
  EXPECT_EQ(Pending()->GetCount(), 1);
}

TEST_F(TUnattendedScan, NamedFilesAreTakenWhateverTheirSizeAndAFoldersSmallFilesAreCounted)
{
  Form->finuse->SetChecked(false);  // the size floor as the program starts with it
  const std::string Small = File("phone/clip.flv", std::string(496 * 1024, 'v'));
  const std::string Exact = File("phone/exact.wmv", std::string(1024000, 'v'));
  const std::string Big = File("folder/big.avi", std::string(1024001, 'v'));
  File("folder/copying.avi", std::string(1000, 'v'));
  File("folder/short.mkv", std::string(1024000, 'v'));
  AddPendingInput(Small);           // the command line, a drop, the open dialog
  AddPendingInput(Exact);
  AddPendingInput(Dir + "folder/");  // a folder scan keeps the floor
  ScanTimerTimer();
  std::sort(Calls.begin(), Calls.end());
  EXPECT_EQ(Calls, (std::vector<std::string>{"vid " + Big, "vid " + Small, "vid " + Exact}));
  EXPECT_NE(Form->log->GetText().find("Left out of the folder scan: 2 files of 1,024,000 bytes or less"), std::string::npos)
      << Form->log->GetText();
}

// Without a display the end of the run is on standard error only: a folder whose only clip is
// under the size floor says so before "Nothing to convert".
TEST_F(TUnattendedScan, AFolderOfOnlySmallClipsSaysWhyOnStandardError)
{
  Form->finuse->SetChecked(false);
  File("small/clip.avi", std::string(1000, 'v'));
  Unattended(true, true);
  SetEchoToStandardError(true);
  testing::internal::CaptureStderr();
  AddPendingInput(Dir + "small/");
  ScanTimerTimer();
  const std::string Said = testing::internal::GetCapturedStderr();
  SetEchoToStandardError(false);
  EXPECT_EQ(Ended, 1);
  const auto Floor = Said.find("Quelvo 3: Left out of the folder scan: 1 file of 1,024,000 bytes or less");
  EXPECT_NE(Floor, std::string::npos) << Said;
  EXPECT_LT(Floor, Said.find("Quelvo 3: Nothing to convert")) << Said;
}

TEST_F(TUnattendedScan, ANamedFileThatIsNoVideoOrMissingIsReported)
{
  struct {
    const char* Name;
    bool Make;
    const char* Said;
  } Cases[] = {
      {"letter.txt", true, "is not a video file"},
      {"gone.txt", false, "was not found"},
      {"gone.avi", false, "was not found"},  // not "could not be read as a video"
  };
  File("folder/readme.txt");  // a folder's other files are passed over without a word
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ResetRunReport();
    Form->log->GetLines()->Clear();
    const std::string Path = C.Make ? File(C.Name) : Dir + C.Name;
    AddPendingInput(Path);
    AddPendingInput(Dir + "folder/");
    ScanTimerTimer();
    const std::string Log = Form->log->GetText();
    EXPECT_NE(Log.find(Path), std::string::npos) << Log;
    EXPECT_NE(Log.find(C.Said), std::string::npos) << Log;
    EXPECT_EQ(Log.find("readme.txt"), std::string::npos) << Log;
    EXPECT_EQ(RefusedInputs(), 1);
  }
}

TEST_F(TUnattendedScan, AFileAnotherProgramStillWritesIsRefusedWhenNamedAndCountedInAFolder)
{
  struct {
    const char* Name;
    bool Named;        // named by the user, or found in a folder scan
    const char* Said;  // what the log says
    int Refused, ExitCode;
  } Cases[] = {
      {"Named", true, "is still being written by another program; it is not converted", 1, ExitInputsRefused},
      {"InAFolder", false, "Left out of the folder scan: 1 file still being written by another program", 0,
       ExitAllFinished},
  };
  Form->finuse->SetChecked(false);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ResetRunReport();
    Form->log->GetLines()->Clear();
    Calls.clear();
    Ended = 0;
    Unattended(true, true);
    const std::string Path = File(std::string(C.Name) + "/recording \"now\".mpg", std::string(1024001, 'v'));
    TFileWriterProcess Recorder(Path);
    ASSERT_TRUE(Recorder.Started());
    AddPendingInput(C.Named ? Path : Dir + C.Name + "/");
    ScanTimerTimer();
    const std::string Log = Form->log->GetText();
    EXPECT_TRUE(Calls.empty()) << ::testing::PrintToString(Calls);
    EXPECT_NE(Log.find(C.Said), std::string::npos) << Log;
    EXPECT_EQ(Log.find(Path) != std::string::npos, C.Named) << Log;
    EXPECT_EQ(RefusedInputs(), C.Refused);
    // The run left to itself ends, with the code that says whether an input was refused.
    EXPECT_EQ(Ended, 1);
    EXPECT_EQ(SessionExitCode(), C.ExitCode);
  }
}

// A folder's clips are checked for writers together, yet each as it is reached: one written
// before the scan is left out, and so is one that another program began writing while the
// scan identified the clips before it.
TEST_F(TUnattendedScan, AFolderScanLeavesOutClipsWrittenBeforeOrDuringTheScan)
{
  Form->finuse->SetChecked(false);
  const std::string Big(1024001, 'v');
  const std::string Free = File("rec/a free.mpg", Big), Early = File("rec/b early.mpg", Big),
                    Late = File("rec/c late.mpg", Big), Last = File("rec/d free.mpg", Big);
  TFileWriterProcess EarlyWriter(Early);
  ASSERT_TRUE(EarlyWriter.Started());
  std::unique_ptr<TFileWriterProcess> LateWriter;
  const auto Identify = ScanHost().Identify;
  ScanHost().Identify = [&](const String& Kind, const String& Item) {
    if (!LateWriter) LateWriter = std::make_unique<TFileWriterProcess>(Late, TFileHold::Appends);
    Identify(Kind, Item);
  };
  AddPendingInput(Dir + "rec/");
  ScanTimerTimer();
  ASSERT_TRUE(LateWriter && LateWriter->Started());
  EXPECT_EQ(Calls, (std::vector<std::string>{"vid " + Free, "vid " + Last}));
  const std::string Log = Form->log->GetText();
  EXPECT_NE(Log.find("Left out of the folder scan: 2 files still being written by another program"), std::string::npos)
      << Log;
}

TEST_F(TUnattendedScan, OneFileUnderSeveralNamesIsQueuedOnce)
{
  Mark = "No";
  const std::string Clip = File("media/clip.avi");
  std::filesystem::create_symlink(Clip, Dir + "link.avi");
  std::filesystem::create_hard_link(Clip, Dir + "hard.avi");
  const auto Was = std::filesystem::current_path();
  std::filesystem::current_path(Dir);
  for (const std::string& Name : {Clip, std::string("media/clip.avi"), std::string("media/../media/clip.avi"),
                                  Dir + "link.avi", Dir + "hard.avi"})
    AddPendingInput(Name);
  ScanTimerTimer();
  std::filesystem::current_path(Was);
  EXPECT_EQ(Calls.size(), 1u) << ::testing::PrintToString(Calls);
}

}  // namespace
