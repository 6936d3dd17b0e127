// The source queue's editing panel in the program's own main window (headless): a row loaded
// into the panel, every edit written back into the row's cells, the track changes that reach a
// running player, the batch rename, the queue commands and the tables' layout; bad names and
// numbers are refused or cleaned with a message and leave the queue consistent.
#include <gtest/gtest.h>

#include <map>

#include "app/HistoryWindow.h"
#include "app/QueueEditPanel.h"
#include "core/JobStatusText.h"
#include "core/SourceRow.h"
#include "core/qv_joblist.h"
#include "core/ToolProcesses.h"
#include "core/qv_functions.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Bitmap.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/core/RunnerTestSupport.h"

namespace {

// Starts the program's own main window under the home that TProgramHomeTest prepares. It then
// points the queue panel's callbacks at recorders, so tests read messages, player commands and
// preview stops from Reports, Sent and Stops, and no dialog or player is needed.
class TQueueEdit : public TProgramHomeTest {
protected:
  void SetUp() override
  {
    TProgramHomeTest::SetUp();
    // The display must exist before Start() creates any window.
    runnertest::EnsureHeadlessDisplay();
    ASSERT_TRUE(Start()) << Failure;
    P = W()->QueueEdit.get();
    G = W()->StringGrid1;
    P->Report = [this](const String& Text) { Reports.push_back(Text); };
    P->SlaveCommand = [this](const String& Text) { Sent.push_back(Text); };
    P->StopPreview = [this] { ++Stops; };
  }
  void TearDown() override
  {
    // The tests set these flags directly, so they go back to idle before the base teardown, and no
    // later test starts with a player or tool marked as running.
    ToolRunning = PlaybackMode = false;
    TProgramHomeTest::TearDown();
  }
  // Rows 1..N, each a used video row named "name<i>" with the "Convert" flags given.
  void Fill(const std::vector<const char*>& Convert)
  {
    // Row 0 holds the titles, so N flags give N + 1 rows. For example, Fill({"Yes", "No"}) gives
    // three rows, and row 2 is named "name2" with "No".
    G->SetRowCount(static_cast<int>(Convert.size()) + 1);
    for (int R = 1; R <= static_cast<int>(Convert.size()); ++R) {
      G->SetCells(scNumber, R, IntToStr(R));
      G->SetCells(scType, R, "VIDEO");
      G->SetCells(scOutputName, R, "name" + IntToStr(R));
      G->SetCells(scConvert, R, Convert[static_cast<size_t>(R - 1)]);
    }
  }
  // Loads Row as a click does (moving the current row raises the grid's click).
  void Load(int Row)
  {
    // Setting the row that is already current raises no click, so in that case the click handler
    // is called directly.
    if (G->GetRow() != Row)
      G->SetRow(Row);
    else
      P->StringGridClick(G);
  }
  // The current row becomes Top, and focusing column 0 of Bottom extends the selection down to
  // Bottom.
  void Select(int Top, int Bottom)
  {
    G->SetRow(Top);
    G->FocusCell(0, Bottom, false);
  }
  // Row 0 is included, so every expected column starts with its title ("Filename", "Convert") or
  // with "" where the column has none.
  std::vector<String> Column(int Col)
  {
    std::vector<String> Cells;
    for (int R = 0; R < G->GetRowCount(); ++R) Cells.push_back(G->GetCells(Col, R));
    return Cells;
  }

  // These belong to the main window; the fixture only borrows them.
  TQueueEditPanel* P = nullptr;
  TskSkinStringGrid* G = nullptr;
  std::vector<String> Reports, Sent;
  int Stops = 0;
};

TEST_F(TQueueEdit, LoadingARowFillsThePanelAndWritesNothingBack)
{
  Fill({"Yes", "No"});
  const String Audio = "audio stream: 0 format: ac3 (5.1) language: en aid: 128.\n"
                       "audio stream: 1 format: ac3 (5.1) language: en aid: 128.\n"
                       "audio stream: 2 format: ac3 (2.0) language: fr aid: 129.";
  G->SetCells(scAudioTracks, 2, Audio);
  G->SetCells(scAudioChoiceLine, 2, "1");
  G->SetCells(scSubtitleTracks, 2, "subtitle ( sid ): 0 language: de");
  G->SetCells(scSubtitlesOn, 2, "YES");
  G->SetCells(scChapters, 2, "12");
  G->SetCells(scFirstChapter, 2, "3");
  G->SetCells(scLastChapter, 2, "40");  // above the count: clamped on the panel
  G->SetCells(scStartAtChapter, 2, "Yes");
  G->SetCells(scAngles, 2, "1");
  // The audio, subtitle, chapter and angle cells all belong to row 2, so this one load exercises
  // each part of the panel.
  Load(2);

  EXPECT_EQ(P->edit2->GetText(), "name2");
  EXPECT_FALSE(P->checkbox3->GetChecked());
  // Two audio lines give the same description: it is listed once.
  ASSERT_EQ(P->combobox2->GetItems()->GetCount(), 2);
  EXPECT_EQ(P->combobox2->GetItems()->Get(0), "128 English");
  EXPECT_EQ(P->combobox2->GetItemIndex(), 1);
  // The panels show because the row has two audio descriptions, a subtitle track and 12 chapters.
  EXPECT_TRUE(P->audiopanel->GetVisible());
  EXPECT_TRUE(P->subspanel->GetVisible());
  EXPECT_TRUE(P->checkbox6->GetChecked());
  EXPECT_TRUE(P->scenes->GetVisible());
  EXPECT_EQ(P->skSkinSpinEdit1->GetValue(), 3);
  // 40 is above the row's 12 chapters, so the spin box shows 12 while the cell keeps "40".
  EXPECT_EQ(P->skSkinSpinEdit2->GetValue(), 12);
  EXPECT_TRUE(P->skSkinCheckRadioBox1->GetChecked());
  EXPECT_FALSE(P->angles->GetVisible()) << "one angle hides the angle panel";
  EXPECT_TRUE(G->GetEnabled());
  // A load leaves the window syncing, so the next edit is written back.
  EXPECT_TRUE(UiSync);
  // The load wrote nothing: the row is as it was, the clamped chapter included.
  EXPECT_EQ(G->GetCells(scLastChapter, 2), "40");
  EXPECT_EQ(G->GetCells(scAudioChoice, 2), "");
  EXPECT_TRUE(Sent.empty());

  // Another row with one audio description keeps the audio panel hidden.
  G->SetCells(scAudioTracks, 1, "128_LANG=en\n128_LANG=en");
  Load(1);
  EXPECT_EQ(P->edit2->GetText(), "name1");
  EXPECT_TRUE(P->checkbox3->GetChecked());
  EXPECT_FALSE(P->audiopanel->GetVisible());
  EXPECT_FALSE(P->subspanel->GetVisible());
  EXPECT_FALSE(P->scenes->GetVisible());
}

TEST_F(TQueueEdit, ABlankRowLoadsNothingAndLeavesTheGridEnabled)
{
  P->edit2->SetText("kept");
  G->SetRow(1);  // the empty queue's blank row
  P->StringGridClick(G);
  // The blank row has no number, so the panel keeps what it held before.
  EXPECT_EQ(P->edit2->GetText(), "kept");
  EXPECT_TRUE(G->GetEnabled());
  EXPECT_TRUE(UiSync);
}

TEST_F(TQueueEdit, EveryEditWritesItsCellInItsExactText)
{
  Fill({"No"});
  G->SetCells(scAudioTracks, 1, "128_LANG=en\n129_LANG=fr");
  G->SetCells(scSubtitleTracks, 1, "0_LANG=de\n1_LANG=it");
  G->SetCells(scChapters, 1, "9");
  G->SetCells(scAngles, 1, "3");
  Load(1);
  // The cases run in order on one row, and each one sees the state the earlier cases left. For
  // example, "subtitles off" follows "subtitles on", "range off" follows the last chapter ticking
  // the range, and 50 is clamped to the row's 3 angles. Only the listed columns are checked in
  // each case.
  const struct {
    const char* What;
    std::function<void()> Do;
    std::map<int, String> Cells;
  } Cases[] = {
      {"name", [&] { P->edit2->SetText("Holiday 2024"); }, {{scOutputName, "Holiday 2024"}}},
      {"convert", [&] { P->checkbox3->SetChecked(true); }, {{scConvert, "Yes"}}},
      {"audio", [&] { P->combobox2->SetItemIndex(1); }, {{scAudioChoice, "129 French"}, {scAudioChoiceLine, "1"}}},
      {"subtitle", [&] { P->combobox3->SetItemIndex(1); },
       {{scSubtitleChoice, "1 Italian"}, {scSubtitleChoiceLine, "1"}}},
      {"subtitles on", [&] { P->checkbox6->SetChecked(true); }, {{scSubtitlesOn, "YES"}}},
      {"subtitles off", [&] { P->checkbox6->SetChecked(false); }, {{scSubtitlesOn, "NO"}}},
      {"last chapter ticks the range", [&] { P->skSkinSpinEdit2->SetValue(7); },
       {{scLastChapter, "7"}, {scStartAtChapter, "Yes"}}},
      {"range off", [&] { P->skSkinCheckRadioBox1->SetChecked(false); }, {{scStartAtChapter, "No"}}},
      {"first chapter", [&] { P->skSkinSpinEdit1->SetValue(2); }, {{scFirstChapter, "2"}, {scStartAtChapter, "Yes"}}},
      {"parts", [&] { P->skSkinSpinEdit3->SetValue(4); }, {{scChaptersPerPart, "4"}, {scSplitParts, "Yes"}}},
      {"parts off", [&] { P->skSkinCheckRadioBox2->SetChecked(false); }, {{scSplitParts, "No"}}},
      {"angle", [&] { P->skSkinSpinEdit4->SetValue(2); }, {{scAngleNumber, "2"}, {scAngleChosen, "Yes"}}},
      {"angle beyond the count", [&] { P->skSkinSpinEdit4->SetValue(50); }, {{scAngleNumber, "3"}}},
  };
  for (const auto& C : Cases) {
    C.Do();
    for (const auto& [Col, Text] : C.Cells) EXPECT_EQ(G->GetCells(Col, 1), Text) << C.What << ", column " << Col;
  }
  // With ToolRunning false, track edits only change cells.
  EXPECT_TRUE(Sent.empty()) << "no player runs";
  // While the window does not sync (a conversion runs), edits write nothing.
  UiSync = false;
  P->edit2->SetText("not written");
  P->checkbox3->SetChecked(false);
  UiSync = true;
  EXPECT_EQ(G->GetCells(scOutputName, 1), "Holiday 2024");
  EXPECT_EQ(G->GetCells(scConvert, 1), "Yes");
}

TEST_F(TQueueEdit, TrackChangesReachARunningPlayerAsSlaveCommands)
{
  Fill({"Yes"});
  G->SetCells(scAudioTracks, 1, "128_LANG=en\n129_LANG=fr");
  G->SetCells(scSubtitleTracks, 1, "0_LANG=de\n1_LANG=it");
  Load(1);
  // With a tool running, each track change is also sent to the player.
  ToolRunning = true;
  P->combobox2->SetItemIndex(1);
  P->combobox3->SetItemIndex(1);
  P->checkbox6->SetChecked(true);
  P->checkbox6->SetChecked(false);  // unticking sends the chosen subtitle again
  ToolRunning = false;
  // There are four commands: one audio switch, then a sub_select for the subtitle choice and one
  // for each change of the checkbox. Each command ends with a blank.
  EXPECT_EQ(Sent, (std::vector<String>{"switch_audio 129 ", "sub_select 1 ", "sub_select 1 ", "sub_select 1 "}));
}

TEST_F(TQueueEdit, ALoadStopsAPreviewButNoIdentificationOrScan)
{
  Fill({"Yes", "Yes"});
  const struct {
    bool Running, Playback;
    int Stops;
  } Cases[] = {{false, false, 0}, {true, false, 0}, {true, true, 1}, {false, true, 0}};
  for (const auto& C : Cases) {
    Stops = 0;
    ToolRunning = C.Running;
    PlaybackMode = C.Playback;
    // Loading alternates between rows 1 and 2, so every load moves the current row and raises the
    // click.
    Load(G->GetRow() == 1 ? 2 : 1);
    EXPECT_EQ(Stops, C.Stops) << C.Running << C.Playback;
  }
}

TEST_F(TQueueEdit, TheConvertFlagGoesToEveryRowOfTheSelection)
{
  Fill({"No", "No", "No", "No"});
  Select(2, 3);
  P->checkbox3->SetChecked(true);
  // Only the selected rows 2 and 3 change; rows 1 and 4 keep "No", and row 0 is the title.
  EXPECT_EQ(Column(scConvert), (std::vector<String>{"Convert", "No", "Yes", "Yes", "No"}));
}

TEST_F(TQueueEdit, BatchRenameNumbersWithItsPaddingRules)
{
  const struct {
    const char* Number;
    bool EnabledOnly;
    std::vector<const char*> Convert;
    std::vector<String> Names;
  } Cases[] = {
      {"01", false, std::vector<const char*>(10, "No"),
       {"Filename", "ep01", "ep02", "ep03", "ep04", "ep05", "ep06", "ep07", "ep08", "ep09", "ep10"}},
      {"007", false, {"No", "No"}, {"Filename", "ep007", "ep008"}},
      {"9", false, {"No", "No", "No"}, {"Filename", "ep9", "ep10", "ep11"}},
      // Only rows to convert get a number; the others keep their names and use up none.
      {"1", true, {"Yes", "No", "YES", "yes", "Done"}, {"Filename", "ep1", "name2", "ep2", "ep3", "name5"}},
  };
  for (const auto& C : Cases) {
    Fill(C.Convert);
    G->SetRow(1);
    P->skSkinEdit1->SetText("ep");
    P->skSkinEdit2->SetText(C.Number);
    P->skSkinEdit3->SetText("");
    // The rename runs on the panel's state alone, so the sender passed can be null.
    P->skSkinCheckRadioBox11->SetChecked(C.EnabledOnly);
    P->skSkinSpeedButton19Click(nullptr);
    EXPECT_EQ(Column(scOutputName), C.Names) << C.Number;
  }
}

TEST_F(TQueueEdit, BatchRenameTakesTheSelectionOnlyFromThreeRowsOn)
{
  P->skSkinCheckRadioBox11->SetChecked(false);
  P->skSkinEdit1->SetText("x");
  P->skSkinEdit2->SetText("1");
  P->skSkinEdit3->SetText(".part");
  Fill({"No", "No", "No", "No", "No"});
  // A selection of two rows counts as no selection, so all five rows are renamed from 1.
  Select(2, 3);  // two rows: the whole queue
  P->skSkinSpeedButton19Click(nullptr);
  EXPECT_EQ(Column(scOutputName), (std::vector<String>{"Filename", "x1.part", "x2.part", "x3.part", "x4.part",
                                                        "x5.part"}));
  Fill({"No", "No", "No", "No", "No"});
  // Three selected rows (2 to 4) are renamed, numbered from 1; rows 1 and 5 keep their names.
  Select(2, 4);
  P->skSkinSpeedButton19Click(nullptr);
  EXPECT_EQ(Column(scOutputName),
            (std::vector<String>{"Filename", "name1", "x1.part", "x2.part", "x3.part", "name5"}));
}

TEST_F(TQueueEdit, BadRenameInputIsRefusedBeforeAnyRowChanges)
{
  P->skSkinCheckRadioBox11->SetChecked(false);
  const struct {
    const char* Name;
    const char* Number;
    const char* Told;
  } Cases[] = {{"ep", "", "no whole number"},
               {"ep", "1a", "no whole number"},
               {"ep", "-1", "no whole number"},
               {"ep", "99999999999", "no whole number"},
               {"", "", "no whole number"},
               {"", "0", nullptr},  // "0" is a name
               {"..", "", "no whole number"}};
  // A refusal leaves both rows as they were and reports one message that contains the expected
  // words. "99999999999" is refused like any other bad number.
  for (const auto& C : Cases) {
    Fill({"Yes", "Yes"});
    Reports.clear();
    P->skSkinEdit1->SetText(C.Name);
    P->skSkinEdit2->SetText(C.Number);
    P->skSkinSpeedButton19Click(nullptr);
    // The accepted case (empty name with "0") is run, but nothing about it is checked.
    if (!C.Told) continue;
    EXPECT_EQ(Column(scOutputName), (std::vector<String>{"Filename", "name1", "name2"})) << C.Number;
    ASSERT_EQ(Reports.size(), 1u) << C.Number;
    EXPECT_NE(Reports[0].find(C.Told), String::npos) << Reports[0];
  }
  // A name that would be too long is refused whole.
  Fill({"Yes", "Yes"});
  Reports.clear();
  // The number box still holds "" from the last case, so it is set to "1" to make only the name's
  // length the reason for the refusal.
  P->skSkinEdit1->SetText(String(1000, 'a'));
  P->skSkinEdit2->SetText("1");
  P->skSkinSpeedButton19Click(nullptr);
  EXPECT_EQ(Column(scOutputName), (std::vector<String>{"Filename", "name1", "name2"}));
  EXPECT_EQ(Reports.size(), 1u);
  // "/" and a line break in the name become blanks, with a message.
  Fill({"Yes"});
  Reports.clear();
  // The number box still holds "1", so the single row becomes "a b c " followed by 1.
  P->skSkinEdit1->SetText("a/b\nc ");
  P->skSkinSpeedButton19Click(nullptr);
  EXPECT_EQ(G->GetCells(scOutputName, 1), "a b c 1");
  EXPECT_EQ(Reports.size(), 1u);
}

TEST_F(TQueueEdit, TheNumberBoxTakesOnlyDigitsAndBackspace)
{
  const struct {
    char Key;
    char Left;
  } Cases[] = {{'0', '0'}, {'9', '9'}, {8, 8}, {'a', 0}, {'-', 0}, {' ', 0}, {'/', 0}, {'\n', 0}, {'\x80', 0}};
  for (const auto& C : Cases) {
    char Key = C.Key;
    // The handler is called directly, as the edit would call it for a typed key.
    P->skSkinEdit2->OnKeyPress(P->skSkinEdit2, Key);
    EXPECT_EQ(Key, C.Left) << int(C.Key);
  }
}

TEST_F(TQueueEdit, OutputNamesAreCleanedOrRefusedWithAMessage)
{
  const struct {
    String Typed;
    bool Ok;
    String Clean;
    bool Told;
  } Cases[] = {
      {"Film", true, "Film", false},
      {"-rf \"quoted\" $HOME `x` \\ 'a'", true, "-rf \"quoted\" $HOME `x` \\ 'a'", false},  // data, kept
      {"caf\xC3\xA9 \xFF\xFE", true, "caf\xC3\xA9 \xFF\xFE", false},                      // bytes kept
      {"a/b", true, "a b", true},
      {"line\nbreak\ttab\r", true, "line break tab ", true},
      {String(1000, 'n'), true, String(MaxOutputNameBytes, 'n'), true},
      {String(199, 'n') + "\xC3\xA9", true, String(199, 'n'), true},  // never half a character
      {"", false, "", true},
      {" / ", false, "", true},
      {"..", false, "", true},
      {".", false, "", true},
  };
  for (const auto& C : Cases) {
    String Clean, Why;
    // The cleaned text is compared only when the name is accepted. The reason is non-empty exactly
    // when the user is told something, whether the name was cleaned or refused.
    EXPECT_EQ(CleanOutputName(C.Typed, Clean, Why), C.Ok) << C.Typed;
    if (C.Ok) {
      EXPECT_EQ(Clean, C.Clean) << C.Typed;
    }
    EXPECT_EQ(!Why.empty(), C.Told) << C.Typed;
  }
  // Through the panel: the cleaned name reaches the row and the box; a refused one leaves the row.
  Fill({"Yes"});
  Load(1);
  // The cleaned name goes both to the row and back into the box, with one report.
  P->edit2->SetText("new/name\n");
  EXPECT_EQ(G->GetCells(scOutputName, 1), "new name ");
  EXPECT_EQ(P->edit2->GetText(), "new name ");
  ASSERT_EQ(Reports.size(), 1u);
  // ".." is refused, so the row keeps "new name " and a second report is added.
  P->edit2->SetText("..");
  EXPECT_EQ(G->GetCells(scOutputName, 1), "new name ");
  EXPECT_EQ(Reports.size(), 2u);
}

TEST_F(TQueueEdit, RemoveFromQueueTakesTheSelectionAndKeepsTheQueuesShape)
{
  Fill({"Yes", "Yes", "Yes", "Yes", "Yes"});
  Select(2, 4);
  P->RemovefromQueue1Click(nullptr);
  // Rows 2 to 4 are removed; name5 moves up to row 2.
  EXPECT_EQ(Column(scOutputName), (std::vector<String>{"Filename", "name1", "name5"}));
  // Nothing happens while the window does not sync.
  UiSync = false;
  Select(1, 2);
  P->RemovefromQueue1Click(nullptr);
  UiSync = true;
  // The row count stays at the title row plus two rows.
  EXPECT_EQ(G->GetRowCount(), 3);
  // Every data row removed: two rows, row 1 blank, the titles untouched.
  G->SetCells(scOutputName, 0, "Filename");
  Select(1, 2);
  P->RemovefromQueue1Click(nullptr);
  EXPECT_EQ(G->GetRowCount(), 2);
  EXPECT_EQ(G->GetCells(scNumber, 1), "");
  EXPECT_EQ(G->GetCells(scOutputName, 0), "Filename");
  // Rows added later do not bring back removed cells.
  G->SetRowCount(4);
  EXPECT_EQ(G->GetCells(scOutputName, 3), "");
}

// After a removal the panel shows the row that took the current row's place: a name typed
// next goes to the row shown, never to a row the panel does not show.
TEST_F(TQueueEdit, RemoveFromQueueReloadsThePanelSoThatEditsReachTheRowShown)
{
  Fill({"Yes", "Yes", "Yes"});
  Load(2);
  ASSERT_EQ(P->edit2->GetText(), "name2");
  Select(2, 2);
  P->RemovefromQueue1Click(nullptr);
  ASSERT_EQ(Column(scOutputName), (std::vector<String>{"Filename", "name1", "name3"}));
  EXPECT_EQ(P->edit2->GetText(), "name3");
  P->edit2->SetText("typed");
  EXPECT_EQ(Column(scOutputName), (std::vector<String>{"Filename", "name1", "typed"}));
  // The last rows removed: the panel holds no name of a removed row, and typing changes no row.
  Select(1, 2);
  P->RemovefromQueue1Click(nullptr);
  EXPECT_EQ(P->edit2->GetText(), "");
  P->edit2->SetText("again");
  EXPECT_EQ(G->GetCells(scNumber, 1), "");
}

TEST_F(TQueueEdit, EmptyQueueLeavesTwoRowsWithABlankRowEvenWithoutSync)
{
  // Unlike removal, emptying the queue works while the window is not syncing.
  Fill({"Yes", "No", "Yes"});
  UiSync = false;
  P->EmptyQueue1Click(nullptr);
  UiSync = true;
  EXPECT_EQ(G->GetRowCount(), 2);
  // Every column of the one remaining row is blank, not just the name.
  for (int C = 0; C < G->GetColCount(); ++C) EXPECT_EQ(G->GetCells(C, 1), "") << C;
  EXPECT_EQ(G->GetCells(scOutputName, 0), "Filename");
  G->SetRowCount(4);
  // Row 2 is checked because it did not exist after the empty, so no old cell comes back into it.
  EXPECT_EQ(G->GetCells(scOutputName, 2), "");
}

TEST_F(TQueueEdit, TheJobListsColumnsShowTheirLongestTextsWhole)
{
  // Measured in the skin's grid fonts (titles in the fixed row's font), with the two pixels a
  // cell keeps on each side of its text.
  TskSkinStringGrid* J = W()->convertgrid;
  const TskGridSkin& Skin = J->GetGridSkin();
  TBitmap Measure;
  Measure.SetSize(1, 1);
  // The 1 x 1 bitmap only provides a canvas for measuring text.
  TFont* Font = Measure.GetCanvas()->GetFont();
  const struct {
    const char* Name;
    int Col;
    bool Title;
    const char* Text;
  } Cases[] = {{"job number", 0, false, "00001"},   {"device name", 71, false, "ODD PLAYER"},
               {"picture size", 72, false, "1920 x 1080"}, {"status", 73, false, "Converting"},
               {"finished with its speed", 73, false, "Finished (99.99x)"},
               {"stopped with its speed", 73, false, "Stopped (99.99x)"},
               {"start time", 74, false, "23:59:59"}, {"end time", 75, false, "23:59:59"},
               {"end title", 75, true, "Finished"}};
  // A failed job's key words, as the status cell shows them.
  std::vector<std::pair<String, String>> Failed;
  // Each reason goes through ShownJobStatus with the "Failed: " prefix, and the shortened text the
  // status cell would show, not the full reason, must fit the column.
  for (const char* Reason : {"mencoder is not installed (Debian package \"mencoder\")", "the disk is full: \"/out/\"",
                             "the output lasts 0:00:03 of 0:00:10",
                             "the output has no pictures (it should last 0:00:10)", "the pictures last 0:00:03 of 0:00:10",
                             "no output was written: /out/a.avi",
                             "the tool ended with code 255: tail", "stopped by the watchdog: the tool stalled",
                             "stopped by the watchdog: the source kept growing: \"/a.mpg\"", "the MP4 rewrap made no file",
                             "no free output name for \"a\"", "the job's source row is gone", "no TiVo key is set",
                             "the TiVo decoder wrote no MPEG file", "the input (column 14) \"x\" is not closed",
                             "the conversion format \"zz\" of the device \"P\" is not one Quelvo 3 knows"})
    Failed.push_back({Reason, ShownJobStatus("Failed: " + String(Reason))});
  for (const auto& [Reason, Shown] : Failed) {
    Font->SetName(Skin.fontname);
    Font->SetHeight(Skin.fontheight);
    Font->SetStyle(Skin.fontstyle);
    EXPECT_LE(Measure.GetCanvas()->TextWidth(Shown) + 4, J->GetColWidths(jcStatus))
        << "a failed job: \"" << Shown << "\" is clipped (" << Reason << ")";
  }
  // A title is measured in the fixed row's font, a data cell in the grid's font.
  for (const auto& C : Cases) {
    Font->SetName(C.Title ? Skin.fixedfontname : Skin.fontname);
    Font->SetHeight(C.Title ? Skin.fixedfontheight : Skin.fontheight);
    Font->SetStyle(C.Title ? Skin.fixedfontstyle : Skin.fontstyle);
    EXPECT_LE(Measure.GetCanvas()->TextWidth(C.Text) + 4, J->GetColWidths(C.Col))
        << C.Name << ": \"" << C.Text << "\" is clipped";
  }
}

TEST_F(TQueueEdit, APointerOverAJobsStatusShowsItWholeAsTheHint)
{
  TskSkinStringGrid* J = W()->convertgrid;
  J->SetRowCount(3);
  const String Why = "Failed: mencoder is not installed (Debian package \"mencoder\"): the tool ended without output";
  J->SetCells(jcStatus, 1, Why);
  J->SetCells(jcStatus, 2, "Finished (1.25x)");
  J->SetCells(jcDevice, 1, "NMT XVID");
  // Moving the pointer to the centre of a cell returns the hint the grid then holds.
  auto Over = [J](int Col, int Row) {
    const TRect R = J->CellRect(Col, Row);
    J->OnMouseMove(J, {}, (R.left + R.right) / 2, (R.top + R.bottom) / 2);
    return J->GetHint();
  };
  EXPECT_TRUE(J->GetShowHint());
  // The status hint shows the whole status, including the text after the last colon.
  EXPECT_EQ(Over(jcStatus, 1), Why);
  EXPECT_EQ(Over(jcStatus, 2), "Finished (1.25x)");
  EXPECT_EQ(Over(jcDevice, 1), "") << "only the status shows as a hint";
  // Row 0 is the title row, so its status cell gives no hint.
  EXPECT_EQ(Over(jcStatus, 0), "") << "the column's title is no job";
}

TEST_F(TQueueEdit, TheTablesHaveTheirTitlesAndTheNameColumnsFillThePage)
{
  const struct {
    TskSkinStringGrid* Grid;
    int Col;
    const char* Title;
    int Width;  // -1: the rest of the page
  } Cases[] = {{W()->StringGrid1, 0, "#", 50},         {W()->StringGrid1, 1, "Type", 56},
               {W()->StringGrid1, 2, "", 0},           {W()->StringGrid1, 25, "Duration", 70},
               {W()->StringGrid1, 34, "Convert", 70},  {W()->StringGrid1, 36, "Filesize", 70},
               {W()->StringGrid1, 49, "Started", 0},   {W()->StringGrid1, 52, "Filename", -1},
               {W()->StringGrid1, 53, "Width", 0},     {W()->StringGrid1, 70, "", 0},
               {W()->convertgrid, 0, "#", 40},         {W()->convertgrid, 4, "aspect/fps", 0},
               {W()->convertgrid, 11, "Filename", -1}, {W()->convertgrid, 71, "Device", 100},
               {W()->convertgrid, 72, "", 80},         {W()->convertgrid, 75, "Finished", 60},
               {W()->convertgrid, 78, "", 0},          {W()->dq, 0, "Model", 70},
               {W()->dq, 5, "Brand", 0},               {W()->dq, 12, "Output", 70}};
  // Column widths of 0 take no room. A -1 width is not compared alone: it is covered by the sum
  // check below.
  for (const auto& C : Cases) {
    EXPECT_EQ(C.Grid->GetCells(C.Col, 0), C.Title) << C.Grid->GetName() << " " << C.Col;
    if (C.Width >= 0) {
      EXPECT_EQ(C.Grid->GetColWidths(C.Col), C.Width) << C.Grid->GetName() << " " << C.Col;
    }
  }
  // Every column and its grid line fit the grid: nothing scrolls sideways.
  for (TskSkinStringGrid* Grid : {W()->StringGrid1, W()->convertgrid}) {
    int Sum = 0;
    for (int C = 0; C < Grid->GetColCount(); ++C) Sum += Grid->GetColWidths(C) + Grid->GetGridLineWidth();
    // The column widths plus one grid line each must equal the client width exactly, so there is
    // no gap and no sideways scroll.
    EXPECT_EQ(Sum, Grid->GetClientWidth()) << Grid->GetName();
  }
  EXPECT_GT(W()->StringGrid1->GetColWidths(52), 300);
  // A wider grid widens the name column.
  const int Before = W()->StringGrid1->GetColWidths(52);
  W()->SetWidth(W()->GetWidth() + 100);
  // All 100 extra pixels go to the name column.
  EXPECT_EQ(W()->StringGrid1->GetColWidths(52), Before + 100);
}

// A table long enough for its scroll bar is as wide as the room beside the bar: every column
// shows, and a click on any cell of a row (the wide name column among them) selects the row
// without scrolling the table sideways ("#" stays in view; there is no bar to bring it back).
// So too when the bar comes and goes with the rows, and for the job list and the history.
TEST_F(TQueueEdit, AClickOnANameCellDoesNotScrollTheTableSideways)
{
  // Both windows are shown and messages are processed, so the tables have their real sizes and
  // scroll bars.
  TMainWindow* M = W();
  M->Show();
  THistoryWindow* H = ProgramHistoryWindow();
  H->Show();
  Application->ProcessMessages();
  // The bar is the control linked to the table. A table without a link counts as having no bar.
  auto BarShown = [](TskSkinStringGrid* T) {
    IskScrollBarLink* Link = T->GetVScrollBar();
    auto* Bar = Link ? dynamic_cast<TControl*>(Link->LinkComponent()) : nullptr;
    return Bar && Bar->GetVisible();
  };
  // This local Fill shadows the fixture's and writes every cell of every row, so the name column
  // holds text.
  auto Fill = [](TskSkinStringGrid* T, int Rows) {
    T->SetRowCount(Rows + 1);
    for (int R = 1; R <= Rows; ++R)
      for (int C = 0; C < T->GetColCount(); ++C) T->SetCells(C, R, "x" + IntToStr(R));
  };
  const struct {
    const char* Name;
    TskSkinStringGrid* Table;
    int NameCol;
  } Tables[] = {{"source queue", G, scOutputName}, {"job list", M->convertgrid, jcFileName}, {"history", H->database, 3}};
  for (const auto& T : Tables) {
    SCOPED_TRACE(T.Name);
    T.Table->BringToFront();
    // Forty rows bring the bar, one row takes it away and forty bring it back, so both changes of
    // width are covered.
    for (const int Rows : {40, 1, 40}) {
      Fill(T.Table, Rows);
      Application->ProcessMessages();
      ASSERT_EQ(BarShown(T.Table), Rows == 40);
      int Sum = 0;
      for (int C = 0; C < T.Table->GetColCount(); ++C) Sum += T.Table->GetColWidths(C) + T.Table->GetGridLineWidth();
      EXPECT_EQ(Sum, T.Table->GetClientWidth()) << Rows << " rows: the columns do not fill the table";
      // The name column is clicked first and column 0 second, so "#" is still checked after the
      // wide column's click.
      for (const int Col : {T.NameCol, 0}) {
        const TRect Cell = T.Table->CellRect(Col, 1);
        ASSERT_GT(Cell.right, Cell.left);
        const LPARAM At = MAKELPARAM((Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2);
        // The mouse messages go straight to the table through Perform, without the pointer moving.
        T.Table->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At);
        T.Table->Perform(WM_LBUTTONUP, 0, At);
        EXPECT_EQ(T.Table->GetRow(), 1) << Rows << " rows, column " << Col;
        EXPECT_EQ(T.Table->GetLeftCol(), 0) << Rows << " rows, column " << Col << ": the table scrolled sideways";
      }
    }
  }
  // The history window is hidden again so later tests do not see it on top.
  H->Hide();
}

TEST_F(TQueueEdit, AspectItemsAreChosenOrAdded)
{
  TStringList Items;
  for (const char* I : {"1.33:1  (* 4:3)", "1.78:1  (* 16:9)", "2.35:1  (* FILM)"}) Items.Add(I);
  const struct {
    const char* Cell;
    int Index;
    int Count;
  } Cases[] = {{"1.7778", 1, 3}, {"1.333", 0, 3}, {"1,78", 1, 3}, {"1.6", 3, 4}, {"1.6", 3, 4}, {"", -1, 4}};
  for (const auto& C : Cases) {
    EXPECT_EQ(ChooseAspectItem(&Items, C.Cell), C.Index) << C.Cell;
    EXPECT_EQ(Items.GetCount(), C.Count) << C.Cell;
  }
  EXPECT_EQ(Items.Get(3), "1.60:1");
  EXPECT_EQ(SeekBarHint(65, 10, 3610, 7200), "0:01:05 (1:00:00 2:00:00)");
}

TEST_F(TQueueEdit, ApplySetsTheLanguageDefaultsOfEveryRowAndReloadsThePanel)
{
  Fill({"Yes", "Yes"});
  for (int R = 1; R <= 2; ++R) G->SetCells(scAudioTracks, R, "128_LANG=en\n129_LANG=fr");
  Load(1);
  // The main window's language defaults are set to French audio before Apply is clicked.
  W()->checkbox4->SetChecked(true);
  W()->combobox4->SetItemIndex(W()->combobox4->GetItems()->IndexOf("FR (French)"));
  P->skSkinSpeedButton12Click(nullptr);
  // Both rows get the French track; row 0's title cell for this column is empty.
  EXPECT_EQ(Column(scAudioChoice), (std::vector<String>{"", "129 French", "129 French"}));
  // Apply reloads the panel, so the audio box now shows the French item of row 1.
  EXPECT_EQ(P->combobox2->GetItemIndex(), 1);
}

TEST_F(TQueueEdit, TheSizeEstimateFollowsTheDeviceRatesAndSkipsBlankRows)
{
  Fill({"Yes", "Yes"});
  // Only row 1 has a duration, so row 2 gets no estimate.
  G->SetCells(scConvertSeconds, 1, "8");
  W()->vq->SetValue(900);
  W()->aq->SetValue(128);
  P->SetFilesize();
  // The cell holds exactly the text EstimateSizeMB gives for the device's video rate 900, audio
  // rate 128 and 8 seconds.
  EXPECT_EQ(G->GetCells(scFileSize, 1), EstimateSizeMB(900, 128, 8));
  EXPECT_EQ(G->GetCells(scFileSize, 2), "");
}

}  // namespace
