// The DVD title scan with a fake player printing recorded identify and verbose output, the title
// picker through a scripted picker, and the selection rules over a filled title table.
#include <gtest/gtest.h>

#include "DetectionTestSupport.h"
#include "ToolSpans.h"
#include "../support/FileWriterProcess.h"
#include "core/RunControl.h"
#include "core/SourceRow.h"
#include "core/ToolBatch.h"
#include "platform/vcl/Timer.h"

using namespace detecttest;

namespace {

// An identify run that gives three titles of 700, 800 and 900 s and nothing else, then stalls.
const std::string ShortTitlesIdentify = R"([mplayer.exe -identify -dvd-device]
print ID_DVD_TITLES=3
print ID_DVD_TITLE_1_LENGTH=700.0
print ID_DVD_TITLE_2_LENGTH=800.0
print ID_DVD_TITLE_3_LENGTH=900.0
write V:   0.0\r
stall
)";

// The identify run of a disc with three titles; title 1 is the one the run describes.
std::string DiscIdentify(const std::string& Extra = "")
{
  // Builds the identify output of a three-title disc in which title 1 is the one the run describes
  // and Extra is spliced in just before the VO line. Titles 2 (600.00 s) and 3 (600.04 s) sit on
  // either side of the 600 s minimum, and the VO line's 856x480 becomes the display size.
  return R"([mplayer.exe -identify -dvd-device]
print ID_DVD_TITLES=3
print ID_DVD_TITLE_1_CHAPTERS=12
print ID_DVD_TITLE_1_ANGLES=1
print ID_DVD_TITLE_2_CHAPTERS=1
print ID_DVD_TITLE_2_ANGLES=1
print ID_DVD_TITLE_3_CHAPTERS=4
print ID_DVD_TITLE_3_ANGLES=2
print ID_DVD_TITLE_1_LENGTH=5400.00
print ID_DVD_TITLE_2_LENGTH=600.00
print ID_DVD_TITLE_3_LENGTH=600.04
print There are 3 titles on this DVD.
print ID_DVD_CURRENT_TITLE=1
print audio stream: 0 format: ac3 (5.1) language: en aid: 128.
print ID_AUDIO_ID=128
print ID_AID_128_LANG=en
print subtitle ( sid ): 0 language: en
print ID_SID_0_LANG=en
print VIDEO:  MPEG2  720x480  (aspect 3)  29.970 fps  9800.0 kbps (1225.0 kbyte/s)
print ID_VIDEO_FORMAT=0x10000002
print ID_VIDEO_WIDTH=720
print ID_VIDEO_HEIGHT=480
print ID_VIDEO_FPS=29.970
print ID_LENGTH=5400.00
)" + Extra +
         R"(print VO: [null] 720x480 => 856x480 Planar YV12
write V:   0.0   1/  1 ??% ??% ??,?% 0 0 \r
stall
)";
}

// A verbose scan of title N from 90 seconds in.
std::string TitleScan(const std::string& Header, const std::string& Language = "fr")
{
  // Header is the bracketed line of the fake player that this block answers. The run reports one
  // audio track in Language, PAL video, a52 audio and a 1.33 aspect, then prints a position line
  // and stalls.
  return "[" + Header + R"(]
print audio stream: 0 format: ac3 (stereo) language: )" + Language + R"( aid: 129.
print VIDEO:  MPEG2  720x576  (aspect 2)  25.000 fps  8000.0 kbps (1000.0 kbyte/s)
print AUDIO: 48000 Hz, 2 ch, s16le, 192.0 kbit/12.50% (ratio: 24000->192000)
print Selected audio codec: [a52] afm: liba52 (AC3-liba52)
print Movie-Aspect is 1.33:1 - prescaling to correct movie aspect.
write A:  90.0 V:  90.0 A-V:  0.000 ct:  0.000\r
stall
)";
}

// Answers the picker after a short while, as the user would.
class TScriptedPicker : public TDvdTitlePicker {
public:
  // The timer starts disabled, so the scripted answer is given only after Open has run, 30 ms
  // later.
  TScriptedPicker(bool Ok, std::vector<bool> Checked) : FOk(Ok), FChecked(std::move(Checked)), FTimer(nullptr)
  {
    FTimer.SetEnabled(false);
    FTimer.SetInterval(30);
    // The handler disables the timer before answering, so each Open produces exactly one
    // DvdTitlePickerClosed call with the stored OK flag and ticks.
    FTimer.SetOnTimer([this](TObject*) {
      FTimer.SetEnabled(false);
      DvdTitlePickerClosed(FOk, FChecked);
    });
  }
  // Records the lines offered and whether PickerOpen was already set when the picker was opened,
  // then arms the timer; the answer therefore arrives after Open returns.
  void Open(const std::vector<String>& Items) override
  {
    Shown = Items;
    OpenWhilePickerOpen = PickerOpen;
    FTimer.SetEnabled(true);
  }
  // The item lines passed to the last Open, in title order.
  std::vector<String> Shown;
  // True when PickerOpen was set at the moment Open was called.
  bool OpenWhilePickerOpen = false;

private:
  // Answer given to DvdTitlePickerClosed: true for OK, false for cancel.
  bool FOk;
  // One tick per offered title, in the order of Shown; an empty vector is used with cancel.
  std::vector<bool> FChecked;
  TTimer FTimer;
};

// Each test gets a disc folder named MY_DISC under the test directory, holding an empty VIDEO_TS
// folder.
class DvdScanTest : public TDetectionTest {
protected:
  void SetUp() override
  {
    TDetectionTest::SetUp();
    Disc = Dir + "MY_DISC";
    std::filesystem::create_directories(Disc + "/VIDEO_TS");
  }

  // The runs whose arguments hold Text.
  int RunsWith(const std::string& Text) const
  {
    int N = 0;
    for (const auto& Run : ToolRuns())
      for (const auto& A : Run)
        if (A == Text) {
          ++N;
          break;
        }
    return N;
  }

  // Reads the title table (dvdgrid), not the source queue that CellOf reads.
  std::string TitleCell(int Col, int Row) const { return Form->dvdgrid->GetCells(Col, Row); }

  std::string Disc;
};

}  // namespace

// With the minimum at 600 s, title 2 (600.00) is dropped and title 3 (600.04) is kept. Title 1
// takes its data from the identify run and gets no scan of its own.
TEST_F(DvdScanTest, TitlesAreDescribedScannedOnceAndSelectedByLength)
{
  UseFakeTools(DiscIdentify() + TitleScan("mplayer.exe -ss 90 dvd://3"));
  ScanDvd(Disc, "My Disc");

  // The queue: title 1 (described by the identify run) and title 3 (600.04 s, scanned); title 2
  // (600.00 s) is not longer than the minimum.
  ASSERT_EQ(UsedQueueRows(), 2);
  // Expected queue row 1: length 5400.00 gives 1:30:00 and 5400 whole seconds, the display size
  // comes from the VO line, and the input arguments play title 1 through dvdnav.
  const std::vector<std::pair<int, std::string>> First = {
      {scNumber, "00001"}, {scType, "DVD"}, {scName, "My Disc_1"}, {scHistoryName, "My Disc"},
      {scOutputName, "My Disc_1"}, {scLength, "5400.00"}, {scDuration, "1:30:00"}, {scConvertSeconds, "5400"},
      {scVideoFormat, "0x10000002"}, {scWidth, "720"}, {scHeight, "480"}, {scDisplayWidth, "856"},
      {scDisplayHeight, "480"}, {scFrameRate, "29.970"}, {scChapters, "12"}, {scLastChapter, "12"},
      {scStartAtChapter, "NO"}, {scFirstChapter, "1"}, {scSplitParts, "NO"}, {scChaptersPerPart, "1"},
      {scAngles, "1"}, {scAngleChosen, "NO"}, {scAngleNumber, "1"}, {scSourcePath, Disc},
      {scInputArgs, "-dvd-device \"" + Disc + "\"  dvdnav://1 "}, {scConvert, "Yes"}, {scTitleNumber, "1"},
      {scAudioTracks, "audio stream: 0 format: ac3 (5.1) language: en aid: 128.\r\n"},
      {scSubtitleTracks, "subtitle ( sid ): 0 language: en\r\n"}, {scZero32, "0"}, {scZero33, "0"},
  };
  for (const auto& [Col, Text] : First) EXPECT_EQ(CellOf(Col, 1), Text) << "row 1 column " << Col;
  // Expected queue row 2, built from the verbose scan: 600.04 s becomes 600 convert seconds, and
  // the audio line from the scan replaces the identify run's track.
  const std::vector<std::pair<int, std::string>> Third = {
      {scNumber, "00002"}, {scName, "My Disc_3"}, {scLength, "600.04"}, {scConvertSeconds, "600"},
      {scVideoFormat, "MPEG2"}, {scVideoCodec, "MPEG2"}, {scWidth, "720"}, {scHeight, "576"},
      {scFrameRate, "25.000"}, {scVideoBitrate, "8000.0"}, {scAspect, "1.33"}, {scTitleAspect, "1.33"},
      {scAudioRate, "48000"}, {scAudioChannels, "2"}, {scAudioBitrate, "192000"}, {scAudioFormat, "a52"},
      {scAngles, "2"}, {scTitleNumber, "3"},
      {scAudioTracks, "audio stream: 0 format: ac3 (stereo) language: fr aid: 129.\r\n"},
  };
  for (const auto& [Col, Text] : Third) EXPECT_EQ(CellOf(Col, 2), Text) << "row 2 column " << Col;
  EXPECT_FALSE(CellOf(scAudioChoice, 1).empty());

  // One identify run and one scan of title 3 only.
  const auto Runs = ToolRuns();
  // Exactly two runs: the identify run and the verbose scan of title 3.
  ASSERT_EQ(Runs.size(), 2u);
  EXPECT_EQ(Runs[0], (std::vector<std::string>{"mplayer.exe", "-af", "volume=-200", "-vo", "null", "-identify",
                                               "-dvd-device", Disc, "dvd://", "-wid", "0"}));
  // The title scan seeks before the other arguments and adds the -v 2 verbosity pair.
  EXPECT_EQ(Runs[1], (std::vector<std::string>{"mplayer.exe", "-ss", "90", "-af", "volume=-200", "-vo", "null",
                                               "-dvd-device", Disc, "dvd://3", "-v", "2", "-wid", "0"}));
  EXPECT_EQ(Statuses.front(), "Scanning : My Disc");
  EXPECT_NE(std::find(Statuses.begin(), Statuses.end(), "Scanning My Disc, track 3"), Statuses.end());
  EXPECT_EQ(CurrentDvdName, "My Disc");
  EXPECT_EQ(DetectRow, 0);
}

TEST_F(DvdScanTest, AStalledTitleScanIsRetriedWithDvdnavAndLaterTitlesRunOnce)
{
  const std::string Identify = ShortTitlesIdentify;
  UseFakeTools(Identify + "[mplayer.exe -ss 90 dvd://1]\nprint audio stream: 0 format: ac3 (stereo) language: fr aid: 129.\nstall\n" + TitleScan("mplayer.exe -ss 90 dvdnav://1") +
               TitleScan("mplayer.exe -ss 90 dvd://2") + TitleScan("mplayer.exe -ss 90 dvd://3"));
  ScanDvd(Disc, "My Disc");
  EXPECT_EQ(RunsWith("dvd://1"), 1);
  EXPECT_EQ(RunsWith("dvdnav://1"), 1);
  EXPECT_EQ(RunsWith("dvd://2"), 1);
  EXPECT_EQ(RunsWith("dvd://3"), 1);
  EXPECT_EQ(RunsWith("dvdnav://2") + RunsWith("dvdnav://3"), 0);
  // The restart is reported in the status history with the title number.
  EXPECT_NE(std::find(Statuses.begin(), Statuses.end(), "Scanning restarted for My Disc, track 1"), Statuses.end());
  ASSERT_EQ(UsedQueueRows(), 3);
  EXPECT_EQ(CellOf(scVideoFormat, 1), "MPEG2");
  // The audio line printed by both the stalled scan and the dvdnav retry must appear only once in
  // the cell.
  EXPECT_EQ(CellOf(scAudioTracks, 1), "audio stream: 0 format: ac3 (stereo) language: fr aid: 129.\r\n")
      << "the lines of both scans stand once";
}

// Each scan of title N reports a track in language lN, so a track landing in the wrong row shows
// up in the per-row checks.
TEST_F(DvdScanTest, TitleScansRunSideBySideAndEachTitleKeepsItsOwnTracks)
{
  std::string Scenario = ShortTitlesIdentify;
  // Title N's player plays for a second (never silent long enough for the watchdog, and long
  // enough that the scans a loaded machine starts one by one still overlap), then prints a track
  // of language "l<N>" and its picture.
  for (int N = 1; N <= 3; ++N)
    Scenario += "[mplayer.exe -ss 90 dvd://" + std::to_string(N) + "]\nstamp\nprint Playing.\nprogress playing%d 1 40 1 25\nprint audio stream: 0 format: "
                "ac3 (stereo) language: l" + std::to_string(N) + " aid: 129.\nprint VIDEO:  MPEG2  720x576  (aspect 2)  "
                "25.000 fps  8000.0 kbps (1000.0 kbyte/s)\nstamp\nwrite A:  90.0 V:  90.0\r\nstall\n";
  UseFakeTools(Scenario);
  ScanDvd(Disc, "My Disc");
  ASSERT_EQ(UsedQueueRows(), 3);
  for (int N = 1; N <= 3; ++N) {
    EXPECT_EQ(CellOf(scTitleNumber, N), std::to_string(N));
    EXPECT_EQ(CellOf(scVideoFormat, N), "MPEG2") << N;
    EXPECT_EQ(CellOf(scAudioTracks, N), "audio stream: 0 format: ac3 (stereo) language: l" + std::to_string(N) + " aid: 129.\r\n");
  }
  // ToolSpans reads the stamps that the fake players write to tool.log; MostAtOnce is the largest
  // number of spans that overlap.
  const auto Spans = qv::test::ToolSpans(Dir + "tool.log");
  const int Most = qv::test::MostAtOnce(Spans);
  // Overlap may never exceed the run bound. When the bound allows two or more runs, at least two
  // scans must actually have run together.
  EXPECT_LE(Most, ToolRunBound());
  if (ToolRunBound() > 1) {
    EXPECT_GT(Most, 1);
  }
}

// The fake players keep printing progress for 150 steps and never stall, so only the Skip can end
// them.
TEST_F(DvdScanTest, SkipEndsEveryTitleScanThatRunsAndTheirTracksStay)
{
  // Each title's player prints its track, then plays on (never silent long enough for the
  // watchdog) until it is ended.
  std::string Scenario = ShortTitlesIdentify;
  for (int N = 1; N <= 3; ++N)
    Scenario += "[mplayer.exe -ss 90 dvd://" + std::to_string(N) + "]\nprint audio stream: 0 format: ac3 (stereo) language: l" +
                std::to_string(N) + " aid: 129.\nprint VIDEO:  MPEG2  720x576  (aspect 2)  25.000 fps  8000.0 kbps (1000.0 kbyte/s)\n"
                "stamp\nprogress playing%d 1 150 1 20\nstall\n";
  UseFakeTools(Scenario);
  // One Skip a while after every scan the bound lets start has printed its track, another for
  // any started later.
  const std::size_t AtOnce = static_cast<std::size_t>(std::min(3, ToolRunBound()));
  std::size_t Skipped = 0;
  int Waited = 0;
  TTimer Press(nullptr);
  Press.SetInterval(20);
  // Each 20 ms tick counts the stamped scans. A press happens only once enough scans have stamped
  // and more than at the last press, and then only after ten further ticks, about 200 ms. For
  // example, with a bound of 2: press once when two scans have stamped, then again after the third
  // has stamped.
  Press.SetOnTimer([&](TObject*) {
    // Only the scans that have stamped, which they do after printing their track: every run
    // is in the log from its first moment (the identify run too), long before it prints.
    std::size_t Started = 0;
    for (const auto& [Pid, Span] : qv::test::ToolSpans(Dir + "tool.log"))
      if (Span.Start >= 0) ++Started;
    if (Started < AtOnce || Started <= Skipped) return;
    if (++Waited < 10) return;
    Waited = 0;
    // Remembering how many scans had stamped keeps a second press from hitting the same scans.
    Skipped = Started;
    Skip2Click();
  });
  Press.SetEnabled(true);
  ScanDvd(Disc, "My Disc");
  // The timer is disabled before the checks so it cannot press Skip during later scans.
  Press.SetEnabled(false);
  // Every scan ended by the Skip, none as stalled: no title is scanned again with dvdnav.
  for (int N = 1; N <= 3; ++N) {
    EXPECT_EQ(RunsWith("dvd://" + std::to_string(N)), 1) << N;
    EXPECT_EQ(RunsWith("dvdnav://" + std::to_string(N)), 0) << N;
  }
  ASSERT_EQ(UsedQueueRows(), 3);
  for (int N = 1; N <= 3; ++N)
    EXPECT_EQ(CellOf(scAudioTracks, N), "audio stream: 0 format: ac3 (stereo) language: l" + std::to_string(N) + " aid: 129.\r\n");
}

// The read-error line goes into the identify output. Its trailing number names the title to
// exclude: 3 and 1 are excluded, while 30 (no such title) and a missing number exclude nothing.
TEST_F(DvdScanTest, AReadErrorExcludesOnlyTheTitleItNames)
{
  struct TCase {
    const char* Name;
    std::string Error;
    std::vector<std::string> Queued;
  };
  const std::vector<TCase> Cases = {
      {"ErrorForTitle3", "print DVDNAV stream read error!3\n", {"My Disc_1"}},
      {"ErrorForTitle30NamesNoTitleHere", "print DVDNAV stream read error!30\n", {"My Disc_1", "My Disc_3"}},
      {"ErrorWithoutANumber", "print DVDNAV stream read error!\n", {"My Disc_1", "My Disc_3"}},
      {"ErrorForTheDescribedTitle", "print DVDNAV stream read error!1\n", {"My Disc_3"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case starts from an empty queue, so the names read back belong to this case only.
    ClearGridRows(Form->StringGrid1);
    UseFakeTools(DiscIdentify(C.Error) + TitleScan("mplayer.exe -ss 90 dvd://3"));
    ScanDvd(Disc, "My Disc");
    std::vector<std::string> Names;
    // Only rows with a filled column 0 count as queued, which skips blank rows.
    for (int R = 1; R < Form->StringGrid1->GetRowCount(); ++R)
      if (!CellOf(0, R).empty()) Names.push_back(CellOf(scName, R));
    EXPECT_EQ(Names, C.Queued);
  }
}

// A disc folder with this name makes every title start at chapter 2, and no '*' is added to the
// title names.
TEST_F(DvdScanTest, ADiscOfTheBadDiscListStartsEveryTitleAtChapterTwo)
{
  Disc = Dir + "TRANSFORMERS_VANILLA";
  std::filesystem::create_directories(Disc);
  UseFakeTools(DiscIdentify() + TitleScan("mplayer.exe -ss 90 dvd://3"));
  ScanDvd(Disc, "Transformers Vanilla");
  ASSERT_EQ(UsedQueueRows(), 2);
  for (int Row : {1, 2}) {
    EXPECT_EQ(CellOf(scStartAtChapter, Row), "Yes");
    EXPECT_EQ(CellOf(scFirstChapter, Row), "2");
    EXPECT_EQ(CellOf(scName, Row).find('*'), std::string::npos);
  }
  EXPECT_EQ(CellOf(scName, 1), "Transformers Vanilla_1");
}

// With the picker in use, the ticked title 2 is queued even though its 600.00 s would fail the
// length rule, and only that title is scanned.
TEST_F(DvdScanTest, PickerOkKeepsTheCheckedTitlesWhateverTheirLength)
{
  UseFakeTools(DiscIdentify() + TitleScan("mplayer.exe -ss 90 dvd://2"));
  TScriptedPicker Picker(true, {false, true, false});
  DetectionHost().AskTitles = true;
  DetectionHost().Picker = &Picker;
  ScanDvd(Disc, "My Disc");
  // The picker must be opened after PickerOpen is set, and the flag must be cleared once the scan
  // has finished.
  EXPECT_TRUE(Picker.OpenWhilePickerOpen);
  EXPECT_FALSE(PickerOpen);
  // Each offered line reads "DVD - <name> - <duration>"; for example, 600.00 s is shown as
  // 0:10:00.
  EXPECT_EQ(Picker.Shown, (std::vector<String>{"DVD - My Disc_1 - 1:30:00", "DVD - My Disc_2 - 0:10:00",
                                               "DVD - My Disc_3 - 0:10:00"}));
  ASSERT_EQ(UsedQueueRows(), 1);
  EXPECT_EQ(CellOf(scName, 1), "My Disc_2");
  EXPECT_EQ(CellOf(scVideoFormat, 1), "MPEG2");
  EXPECT_EQ(RunsWith("dvd://2"), 1);
  EXPECT_EQ(RunsWith("dvd://3"), 0);
}

// A queue row that already exists must survive a cancelled picker untouched.
TEST_F(DvdScanTest, PickerCancelAddsNothingAndKeepsTheQueue)
{
  const int Other = AppendGridRow(Form->StringGrid1);
  Form->StringGrid1->SetCells(scNumber, Other, "00001");
  Form->StringGrid1->SetCells(scName, Other, "other source");
  UseFakeTools(DiscIdentify() + TitleScan("mplayer.exe -ss 90 dvd://3"));
  TScriptedPicker Picker(false, {});
  DetectionHost().AskTitles = true;
  DetectionHost().Picker = &Picker;
  ScanDvd(Disc, "My Disc");
  EXPECT_EQ(UsedQueueRows(), 1);
  EXPECT_EQ(CellOf(scName, 1), "other source");
  // Only the identify run happens; cancelling stops any title scan.
  EXPECT_EQ(ToolRuns().size(), 1u) << "no title is scanned";
}

TEST_F(DvdScanTest, ADiscThatQueuesNoTitleLeavesNoBlankRowAndSaysWhy)
{
  // Each case queues nothing and must leave the queue at the header plus the existing row. The
  // message goes both to the status caption and, as the only line, to the log.
  const struct {
    const char* Name;
    bool Ask;
    bool Ok;
    int MinSeconds;
    const char* Said;
  } Cases[] = {
      {"every title too short", false, false, 6000, "DVD My Disc: no title longer than 1:40:00"},
      {"the picker cancelled", true, false, 600, "DVD My Disc: no title chosen"},
      {"no title ticked", true, true, 600, "DVD My Disc: no title chosen"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearGridRows(Form->StringGrid1);
    Form->StringGrid1->SetCells(scNumber, 1, "00001");
    Form->StringGrid1->SetCells(scName, 1, "other source");
    Form->log->GetLines()->Clear();
    UseFakeTools(DiscIdentify());
    TScriptedPicker Picker(C.Ok, {false, false, false});
    DetectionHost().AskTitles = C.Ask;
    // The host gets a picker only in the cases that ask, so the first case runs with no picker.
    DetectionHost().Picker = C.Ask ? &Picker : nullptr;
    MinTitleSeconds = C.MinSeconds;
    ScanDvd(Disc, "My Disc");
    // The minimum is restored right after the scan, so later cases and tests run with the 600 s
    // default.
    MinTitleSeconds = 600;
    EXPECT_EQ(Form->StringGrid1->GetRowCount(), 2) << "a blank row was left in the queue";
    EXPECT_EQ(CellOf(scName, 1), "other source");
    EXPECT_EQ(Form->status->GetCaption(), C.Said);
    EXPECT_EQ(Items(Form->log->GetLines()), std::vector<std::string>{C.Said});
  }
  // Picker is local to each loop pass, so the host's pointer is cleared once it no longer points
  // to a live picker.
  DetectionHost().Picker = nullptr;
}

// An identify run that finds no device and exits with status 1 leaves one title-table row typed
// DVD with no video format, and adds nothing to the queue.
TEST_F(DvdScanTest, ADiscWithoutTitlesQueuesNothing)
{
  UseFakeTools("[mplayer.exe -identify]\nprint libdvdread: Couldn't find device name.\nexit 1\n");
  ScanDvd(Disc, "My Disc");
  EXPECT_EQ(UsedQueueRows(), 0);
  EXPECT_EQ(Form->dvdgrid->GetRowCount(), 1);
  EXPECT_EQ(TitleCell(scType, 0), "DVD");
  EXPECT_EQ(TitleCell(scVideoFormat, 0), "");
  // Every column of queue row 1 must stay empty, so no partial row is written.
  for (int C = 0; C < SourceQueueColCount; ++C) EXPECT_EQ(CellOf(C, 1), "") << "column " << C;
}

TEST_F(DvdScanTest, TitleScansSeekWithinTheTitleAndListOnlyTrackLines)
{
  struct TCase {
    const char* Name;
    const char* Length;
    const char* Seek;
  };
  // The expected seek is 90 s, or half the length rounded down when that is smaller. For example:
  // 40.5 gives 20, 89.0 gives 44, 180.0 gives 90 and 1.0 gives 0.
  const TCase Cases[] = {
      {"Long", "5400.00", "90"}, {"ExactlyTwiceTheSeek", "180.0", "90"}, {"Short", "40.5", "20"},
      {"ShorterThanTheSeek", "89.0", "44"}, {"OneSecond", "1.0", "0"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearGridRows(Form->StringGrid1);
    const std::string Identify = std::string(R"([mplayer.exe -identify -dvd-device]
print ID_DVD_TITLES=1
print ID_DVD_TITLE_1_LENGTH=)") + C.Length + R"(
write V:   0.0\r
stall
)";
    const std::string Scan = "[mplayer.exe -ss " + std::string(C.Seek) + R"( dvd://1]
print ==> Found audio stream: 128
print audio stream: 0 format: ac3 (stereo) language: fr aid: 128.
print VIDEO:  MPEG2  720x576  (aspect 2)  25.000 fps  8000.0 kbps (1000.0 kbyte/s)
print VO: [null] 720x576 => 1024x576 Planar YV12
write A:  20.0 V:  20.0 A-V:  0.000 ct:  0.000\r
stall
)";
    UseFakeTools(Identify + Scan);
    // Runs from earlier cases are skipped, so only this case's seek arguments are checked.
    const size_t Earlier = ToolRuns().size();
    // The single title is ticked through the picker, since lengths this short would not pass the
    // 600 s minimum.
    TScriptedPicker Picker(true, {true});
    DetectionHost().AskTitles = true;
    DetectionHost().Picker = &Picker;
    ScanDvd(Disc, "My Disc");
    std::vector<std::string> Seeks;
    const auto Runs = ToolRuns();
    for (size_t R = Earlier; R < Runs.size(); ++R)
      for (size_t I = 0; I + 1 < Runs[R].size(); ++I)
        if (Runs[R][I] == "-ss") Seeks.push_back(Runs[R][I + 1]);
    // A scan that stalls on a loaded machine runs once more, from the same place.
    ASSERT_FALSE(Seeks.empty());
    // A retry after a stall must seek to the same place as the first scan.
    for (const std::string& Seek : Seeks) EXPECT_EQ(Seek, C.Seek);
    ASSERT_EQ(UsedQueueRows(), 1);
    EXPECT_EQ(CellOf(scVideoFormat, 1), "MPEG2");
    // The display width comes from the VO line of the title scan.
    EXPECT_EQ(CellOf(scDisplayWidth, 1), "1024");
    EXPECT_EQ(CellOf(scAudioTracks, 1), "audio stream: 0 format: ac3 (stereo) language: fr aid: 128.\r\n");
  }
}

// In VOB mode each .vob file in VIDEO_TS is probed as a separate VIDEO source, named by its file
// name; "[*]" lets the fake player answer any run.
TEST_F(DvdScanTest, DvdAsVobsDetectsEveryVobFile)
{
  for (const char* Name : {"vts_01_1.vob", "vts_01_2.vob"}) WriteFile(Disc + "/VIDEO_TS/" + Name, "x");
  UseFakeTools("[*]\nprint ID_VIDEO_FPS=25\nexit 0\n");
  DetectionHost().DvdAsVobs = true;
  ScanDvd(Disc, "My Disc");
  ASSERT_EQ(UsedQueueRows(), 2);
  EXPECT_EQ(CellOf(scType, 1), "VIDEO");
  EXPECT_EQ(CellOf(scHistoryName, 1), "vts_01_1.vob");
  EXPECT_EQ(CellOf(scHistoryName, 2), "vts_01_2.vob");

  // The same disc again, with a third file still being written: the queued files are not
  // queued twice and the file in use is not probed.
  const std::string Growing = Disc + "/VIDEO_TS/vts_01_3.vob";
  WriteFile(Growing, "x");
  // Writer keeps the third file open for writing during the second scan.
  TFileWriterProcess Writer(Growing);
  ASSERT_TRUE(Writer.Started());
  const size_t RunsBefore = ToolRuns().size();
  // A second scan of the same disc must not queue the two VOBs again and must not probe the file
  // still being written, so no new run is started.
  ScanDvd(Disc, "My Disc");
  EXPECT_EQ(UsedQueueRows(), 2);
  EXPECT_EQ(ToolRuns().size(), RunsBefore);
}

// With StopRequested set while GoBusy marks a run as active, the scan starts no tool and queues
// nothing.
TEST_F(DvdScanTest, AStopHoldsOnlyWhileItsRunGoesOn)
{
  UseFakeTools(DiscIdentify());
  StopRequested = true;
  GoBusy = true;
  ScanDvd(Disc, "My Disc");
  GoBusy = false;
  EXPECT_EQ(UsedQueueRows(), 0);
  EXPECT_TRUE(ToolRuns().empty());
  // The stopped run has ended: a disc added now is scanned.
  ScanDvd(Disc, "My Disc");
  StopRequested = false;
  EXPECT_GT(UsedQueueRows(), 0);
}

// The selection rules over a title table filled by hand.
TEST_F(DvdScanTest, SelectionRules)
{
  struct TTitle {
    const char* Length;
    bool HasFormat;
  };
  struct TCase {
    const char* Name;
    bool Episodes;
    std::vector<TTitle> Titles;
    // For each queued row: the title number and its Convert cell.
    std::vector<std::pair<int, std::string>> Queued;  // title number, "Yes"/"No"
  };
  // The plain rule queues titles longer than the minimum that have a video format. With episode
  // recognition on, only Convert changes. For example, episodes of 2690 to 2710 s are ticked,
  // while the 10800 s title (close to their 10805 s sum) is queued unticked.
  const std::vector<TCase> Cases = {
      {"PlainExactlyTheMinimumIsNotQueued", false, {{"600.00", true}, {"600.04", true}}, {{2, "Yes"}}},
      {"PlainNeedsAVideoFormat", false, {{"5400", false}, {"5400", true}}, {{2, "Yes"}}},
      {"MovieWithTwoExtras", true, {{"7200", true}, {"900", true}, {"950", true}}, {{1, "No"}, {2, "Yes"}, {3, "Yes"}}},
      {"FourEpisodesAndPlayAll", true,
       {{"2700", true}, {"2710", true}, {"2690", true}, {"2705", true}, {"10800", true}},
       {{1, "Yes"}, {2, "Yes"}, {3, "Yes"}, {4, "Yes"}, {5, "No"}}},
      {"TwoVersionsOfOneMovie", true, {{"7210", true}, {"7200", true}}, {{1, "Yes"}, {2, "No"}}},
      {"TwoMoviesOfSimilarLength", true, {{"7210", true}, {"6000", true}}, {{1, "Yes"}, {2, "Yes"}}},
      {"SingleCandidate", true, {{"5000", true}}, {{1, "Yes"}}},
      {"ShortTitlesAreNoCandidates", true, {{"5000", true}, {"300", true}, {"5000", false}}, {{1, "Yes"}}},
      {"NoCandidates", true, {{"100", true}}, {}},
      // A movie in two versions with extras: the extras form no group of their own.
      {"TwoVersionsAndOneExtra", true, {{"7200", true}, {"7000", true}, {"1000", true}},
       {{1, "Yes"}, {2, "Yes"}, {3, "No"}}},
      {"TwoVersionsAndTwoExtras", true, {{"5400", true}, {"5300", true}, {"1500", true}, {"1400", true}},
       {{1, "Yes"}, {2, "Yes"}, {3, "No"}, {4, "No"}}},
      // Three titles of one length besides two long ones: they are the group to convert.
      {"ThirdGroupOfThree", true,
       {{"5400", true}, {"5300", true}, {"1500", true}, {"1450", true}, {"1400", true}},
       {{1, "No"}, {2, "No"}, {3, "Yes"}, {4, "Yes"}, {5, "Yes"}}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearGridRows(Form->StringGrid1);
    DetectionHost().EpisodeRecognition = C.Episodes;
    TStringGrid* Titles = Form->dvdgrid;
    // The title table is filled from row 0 with one row per title; every column is cleared first
    // so values from the previous case do not remain.
    Titles->SetRowCount(static_cast<int>(C.Titles.size()));
    for (int T = 0; T < static_cast<int>(C.Titles.size()); ++T) {
      for (int Col = 0; Col < Titles->GetColCount(); ++Col) Titles->SetCells(Col, T, "");
      Titles->SetCells(scType, T, "DVD");
      Titles->SetCells(scName, T, "Disc_" + std::to_string(T + 1));
      Titles->SetCells(scLength, T, C.Titles[T].Length);
      Titles->SetCells(scConvert, T, "Yes");
      Titles->SetCells(scTitleNumber, T, std::to_string(T + 1));
      if (C.Titles[T].HasFormat) Titles->SetCells(scVideoFormat, T, "MPEG2");
    }
    // SelectDvdTitles works only from the title table filled above; no tool is run.
    SelectDvdTitles();
    std::vector<std::pair<int, std::string>> Got;
    for (int R = 1; R < Form->StringGrid1->GetRowCount(); ++R)
      if (!CellOf(0, R).empty()) Got.push_back({std::stoi(CellOf(scTitleNumber, R)), CellOf(scConvert, R)});
    EXPECT_EQ(Got, C.Queued);
  }
}
