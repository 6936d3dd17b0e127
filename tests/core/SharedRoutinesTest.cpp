// The shared routines: number and time texts, the player position, the folder lookups from the
// special-folder lists, the file tests and searches, the skip list and the grid operations.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "MainFormTestSupport.h"
#include "core/qv_functions.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/TrackBarCtrl.h"

// Declared so that Spawn can hand the test process's own environment to posix_spawn.
extern char** environ;

using mainformtest::TMainFormTest;

namespace {

// One input text and the number StrToFloatSafe is expected to return for it.
struct TFloatCase {
  const char* Text;
  double Expected;
};

// The cases show the rules: a lone comma works as the decimal point, but "1,234,5" gives 0. A text
// of 12 characters gives 0, while the 11-character "1234567.901" parses. Surrounding spaces are
// allowed. Overflow ("1e400"), "nan" and non-numeric bytes give 0.
TEST(SharedNumbers, StrToFloatSafeIsTolerantAndNeverRaises)
{
  const TFloatCase Cases[] = {
      {"", 0},           {"25", 25},           {"23.976", 23.976}, {"1,5", 1.5},    {"0,5", 0.5},
      {"1,234,5", 0},    {"abc", 0},           {"12345678.901", 0},  // 12 characters
      {"1234567.901", 1234567.901},            {" 2.5 ", 2.5},     {"-3", -3},      {"Duration: N/A", 0},
      {"\xff\xfe", 0},   {"1e400", 0},         {"nan", 0},
  };
  for (const auto& C : Cases) EXPECT_DOUBLE_EQ(StrToFloatSafe(C.Text), C.Expected) << C.Text;
}

// DecimalSeparator is global state. Empty text leaves the comma in place, and any other text sets
// it to '.'. The empty call has to come first, or the comma would already be gone.
TEST(SharedNumbers, StrToFloatSafeSetsThePointOnlyForNonEmptyText)
{
  DecimalSeparator = ',';
  EXPECT_EQ(StrToFloatSafe(""), 0);
  EXPECT_EQ(DecimalSeparator, ',');
  EXPECT_EQ(StrToFloatSafe("0,5"), 0.5);
  EXPECT_EQ(DecimalSeparator, '.');
}

// Rounding goes to the nearest second with halves to the even one: 59.5 becomes 60 ("0:01:00") and
// 58.5 becomes 58. Hours are not wrapped at 24, so 90000 s gives "25:00:00". NaN gives zero.
TEST(SharedNumbers, TimeSizeAndPaddingTexts)
{
  struct {
    double Seconds;
    const char* Expected;
  } Hms[] = {{3725.4, "1:02:05"}, {59.5, "0:01:00"}, {58.5, "0:00:58"}, {90000, "25:00:00"},
             {0, "0:00:00"},      {1e30, "2562047788015215:30:07"}, {std::nan(""), "0:00:00"}};
  for (const auto& C : Hms) EXPECT_EQ(SecondsToHMS(C.Seconds), C.Expected) << C.Seconds;

  struct {
    int Value, Digits;
    const char* Expected;
  } Pads[] = {{7, 5, "00007"}, {123456, 3, "123456"}, {0, 1, "0"}, {-7, 3, "-007"}, {5, 0, "5"}};
  // The sign is not counted as a digit: -7 padded to 3 is "-007". Values longer than Digits are
  // never cut.
  for (const auto& C : Pads) EXPECT_EQ(ZeroPad(C.Value, C.Digits), C.Expected);

  struct {
    int Video, Audio, Seconds;
    const char* Expected;
  } Sizes[] = {{1000, 128, 60, "8.46 MB"},
               {0, 0, 0, "0.00 MB"},
               // More than 2^31 kbit: no wrap to a negative size.
               {20000, 448, 360000, "920160.00 MB"}};
  // Worked case: (1000 + 128) kbit/s × 60 s = 67680 kbit, divided by 8 gives 8460 kB, divided by
  // 1000 gives "8.46 MB". The third case gives (20000 + 448) × 360000 = 7,361,280,000 kbit, which
  // overflows a 32-bit int; the result is 920160.00 MB.
  for (const auto& C : Sizes) EXPECT_EQ(EstimateSizeMB(C.Video, C.Audio, C.Seconds), C.Expected);
}

// Only hh:mm:ss plus a fraction is a time. " 01:23:45.67" gives 1×3600 + 23×60 + 45 = 5025, and
// the fraction is dropped whether it follows a point or a comma. Without a fraction, or with an
// hour count too large, the answer is the empty text.
TEST(SharedNumbers, HmsToSecondsDropsTheFractionAndAnswersEmptyForNoTime)
{
  const struct {
    const char* Text;
    const char* Expected;
  } Cases[] = {
      {" 01:23:45.67", "5025"}, {"01:23:45.67", "5025"}, {"00:00:09.99", "9"}, {"00:00:09,5", "9"},
      {"100:00:00.0", "360000"},
      // Not a time: no value, never an exception.
      {"Duration: N/A", ""}, {"01:23:45", ""}, {"12.5", ""}, {"", ""}, {"aa:bb:cc.d", ""},
      {"99999999999:00:00.0", ""},
  };
  for (const auto& C : Cases) EXPECT_EQ(HmsToSeconds(C.Text), C.Expected) << C.Text;
}

class SharedPlayback : public TMainFormTest {};

// The answer is the larger of the A: and V: values, rounded: 12.3 against 13.7 gives 14. A line
// with only one of them uses that value. No position gives 0.
TEST_F(SharedPlayback, PositionIsTheLargerOfAudioAndVideoAndMovesTheSeekBar)
{
  TTrackBar Bar(nullptr);
  Bar.SetMax(100000);
  PreviewSeekBar = &Bar;
  const struct {
    const char* Line;
    int Expected;
  } Cases[] = {
      {"A:  12.3 V:  13.7 A-V: -1.400 ct:  0.000   0/  0  0%  0%  0.0% 0 0", 14},
      {"A:  95.2 (01:35.2) of 200.0 (03:20.0)  0.5% ", 95},
      {"V:  42.4   0/  0  0%  0%  0.0% 0 0", 42},
      {"no position here", 0},
      {"", 0},
  };
  // The bar is reset to 7 before each line, so an equal position proves the call moved it,
  // including down to 0.
  for (const auto& C : Cases) {
    Bar.SetPosition(7);
    EXPECT_EQ(ParsePlaybackPosition(C.Line), C.Expected) << C.Line;
    EXPECT_EQ(Bar.GetPosition(), C.Expected) << C.Line;
  }
  // While the user drags the bar, the value is still returned, but the bar is left where it is.
  SeekDragging = true;
  Bar.SetPosition(7);
  EXPECT_EQ(ParsePlaybackPosition("A:  12.3 V:  13.7 A-V: 0"), 14);
  EXPECT_EQ(Bar.GetPosition(), 7);  // the user holds the bar
  // Bar is a local, so the global must not keep pointing at it after the test.
  PreviewSeekBar = nullptr;
}

class SharedFolders : public TMainFormTest {};

// The three special-folder lists are parallel columns of one table: path, display name,
// identifier. With no rows both lookups answer empty. With a single unrelated row, both answer
// that row's path. Once identifier rows exist, the CSIDL_PERSONAL row wins over CSIDL_MYDOCUMENTS
// for the documents folder.
TEST_F(SharedFolders, SpecialFolderLookupsPreferTheIdentifierRow)
{
  TStrings* P = Form->shlfld1->GetItems();
  TStrings* N = Form->shlfld2->GetItems();
  TStrings* I = Form->shlfld3->GetItems();
  auto Row = [&](const char* Path, const char* Name, const char* Id) {
    P->Add(Path);
    N->Add(Name);
    I->Add(Id);
  };
  EXPECT_EQ(MyDocumentsFolder(), "");
  Row("/p/printers", "Printers", "CSIDL_PRINTERS");
  EXPECT_EQ(MyDocumentsFolder(), "/p/printers");  // the fallback
  EXPECT_EQ(MyVideosFolder(), "/p/printers");
  Row("/p/mydocs", "My Documents", "CSIDL_MYDOCUMENTS");
  Row("/p/personal", "Documents", "CSIDL_PERSONAL");
  Row("/p/videos", "Videos", "CSIDL_MYVIDEO");
  EXPECT_EQ(MyDocumentsFolder(), "/p/personal");
  EXPECT_EQ(MyVideosFolder(), "/p/videos");
}

// Expected order: a folder's own matches, sorted without regard to case (a.ifo before b.IFO), then
// each subfolder in turn. The pattern matches "IFO" as well, c.vob is skipped, and the link back
// to "disc" does not recurse forever.
TEST_F(SharedFolders, FindFilesRecursiveListsAFoldersOwnMatchesFirst)
{
  namespace fs = std::filesystem;
  fs::create_directories(Dir + "disc/VIDEO_TS/sub");
  fs::create_directories(Dir + "disc/AUDIO_TS");
  for (const char* F : {"disc/b.IFO", "disc/a.ifo", "disc/c.vob", "disc/VIDEO_TS/VTS_01_0.IFO",
                        "disc/VIDEO_TS/sub/x.ifo", "disc/AUDIO_TS/y.ifo"})
    WriteBytes(Dir + F, "x");
  fs::create_directory_symlink(Dir + "disc", Dir + "disc/VIDEO_TS/loop");  // a loop ends
  TStringList List;
  List.Add("stale");
  FindFilesRecursive(Dir + "disc", "*.ifo", &List);
  std::vector<std::string> Got;
  // Strips the test folder prefix so paths compare as relative ones.
  for (int I = 0; I < List.GetCount(); ++I) Got.push_back(List.Get(I).substr(Dir.size()));
  EXPECT_EQ(Got, (std::vector<std::string>{"disc/a.ifo", "disc/b.IFO", "disc/AUDIO_TS/y.ifo",
                                           "disc/VIDEO_TS/VTS_01_0.IFO", "disc/VIDEO_TS/sub/x.ifo"}));
  // The list is cleared first on every call: "stale" is gone above, and an empty or missing folder
  // leaves it empty.
  FindFilesRecursive("", "*.ifo", &List);
  EXPECT_EQ(List.GetCount(), 0);
  FindFilesRecursive(Dir + "missing", "*.ifo", &List);
  EXPECT_EQ(List.GetCount(), 0);
}

// Starts "sh -c Script" and returns its id; the caller waits for it.
pid_t Spawn(const std::string& Script)
{
  // A spawn failure is reported through EXPECT_EQ, and Pid stays 0 in that case.
  pid_t Pid = 0;
  std::string A0 = "sh", A1 = "-c", A2 = Script;
  char* Argv[] = {A0.data(), A1.data(), A2.data(), nullptr};
  EXPECT_EQ(posix_spawn(&Pid, "/bin/sh", nullptr, nullptr, Argv, environ), 0);
  return Pid;
}

// Waits (up to a minute, for a loaded machine) until the child made its mark.
bool WaitForMark(const std::string& Mark)
{
  // 60000 polls of 1 ms each make the one-minute limit.
  for (int I = 0; I < 60000; ++I) {
    if (std::filesystem::exists(Mark)) return true;
    usleep(1000);
  }
  return false;
}

// Only another process holding the file open for writing counts as in use. A reader does not, a
// missing file does not, and neither does this process's own append handle. Each child is killed
// and reaped so its descriptor is closed before the next check.
TEST_F(SharedFolders, FileInUseWhenAnotherProcessWritesIt)
{
  const std::string File = Dir + "growing.mpg";
  WriteBytes(File, "data");
  EXPECT_FALSE(FileInUse(Dir + "missing.mpg"));
  EXPECT_FALSE(FileInUse(File));
  // A reader alone does not hold the file.
  pid_t Reader = Spawn("exec 3<'" + File + "'; touch '" + Dir + "r.ready'; exec sleep 120");
  ASSERT_TRUE(WaitForMark(Dir + "r.ready"));
  EXPECT_FALSE(FileInUse(File));
  kill(Reader, SIGKILL);
  waitpid(Reader, nullptr, 0);
  pid_t Writer = Spawn("exec 3>>'" + File + "'; touch '" + Dir + "w.ready'; exec sleep 120");
  ASSERT_TRUE(WaitForMark(Dir + "w.ready"));
  EXPECT_TRUE(FileInUse(File));
  kill(Writer, SIGKILL);
  waitpid(Writer, nullptr, 0);
  EXPECT_FALSE(FileInUse(File));
  // Our own process holding it open does not count.
  std::ofstream Own(File, std::ios::app);
  EXPECT_FALSE(FileInUse(File));
}

// The accepted text is "Drive X: <number> MB Available". "Drive " takes 6 characters, the drive
// letter sits at index 6, and ": " starts at 7. A relative path returns false and leaves Text
// untouched.
TEST_F(SharedFolders, FreeSpaceLabelNamesTheDrive)
{
  String Text = "unchanged";
  EXPECT_FALSE(DriveFreeSpaceText("relative/path", Text));
  EXPECT_EQ(Text, "unchanged");
  ASSERT_TRUE(DriveFreeSpaceText(Dir, Text));
  EXPECT_TRUE(Text.rfind("Drive ", 0) == 0 && Text.find(": ") == 7 &&
              Text.size() > 21 && Text.substr(Text.size() - 13) == " MB Available")
      << Text;
  // Whole MiB with thousands separators.
  const std::string Number = Text.substr(9, Text.size() - 22);
  // The number starts at index 9 and is the size minus 22 characters long: 9 before it plus the 13
  // of " MB Available". The size > 21 check keeps it non-empty.
  for (char C : Number) EXPECT_TRUE((C >= '0' && C <= '9') || C == ',') << Text;
  // A drive that is not present still returns true, with its letter in the text.
  // ShowDriveFreeSpace passes that same text to the installed panel procedure. DriveReady takes a
  // lower-case letter too.
  ASSERT_TRUE(DriveFreeSpaceText("Y:\\films", Text));
  EXPECT_EQ(Text, "Y Drive not present");
  String Shown;
  SetFreeSpacePanelProc([&](const String& T) { Shown = T; });
  ShowDriveFreeSpace("Y:\\");
  EXPECT_EQ(Shown, "Y Drive not present");
  SetFreeSpacePanelProc(nullptr);
  EXPECT_FALSE(DriveReady('Y'));
  EXPECT_TRUE(DriveReady('c'));
}

// Every item, the empty one included, ends in CR LF. The longer old contents leave no tail behind.
TEST_F(SharedFolders, MencoderConfIsWrittenWithCrLfAndReplaced)
{
  WorkFolder = Dir;
  std::filesystem::create_directories(Dir + "mplayer");
  WriteBytes(Dir + "mplayer/mencoder.conf", "old contents that are longer\r\n");
  Form->mencoder_conf->GetItems()->Add("vf=scale");
  Form->mencoder_conf->GetItems()->Add("");
  Form->mencoder_conf->GetItems()->Add("af=volnorm");
  WriteMencoderConf();
  EXPECT_EQ(ReadBytes(Dir + "mplayer/mencoder.conf"), "vf=scale\r\n\r\naf=volnorm\r\n");
}

// Relies on the test fixture's home being Dir + "home".
TEST_F(SharedFolders, AppDataFolderEndsInASeparator)
{
  // A fresh account has no data folder yet: it is made, not passed over for the program's folder.
  EXPECT_EQ(AppDataFolder(), Dir + "home/.local/share/");
  EXPECT_TRUE(std::filesystem::is_directory(Dir + "home/.local/share"));
  // Only a data folder that cannot be made leaves the program's own folder.
  std::filesystem::remove_all(Dir + "home/.local");
  std::ofstream(Dir + "home/.local") << "a file in the way";
  EXPECT_EQ(AppDataFolder(), ExtractFilePath(Application->GetExeName()));
}

class SharedLists : public TMainFormTest {};

TEST_F(SharedLists, SkipListTakesEachSourceOnce)
{
  TStrings* Skip = Form->skiplist->GetItems();
  AddToSkipList("/films/My_Film.avi");
  AddToSkipList("/films/My_Film.avi");
  EXPECT_EQ(Items(Skip), (std::vector<std::string>{"/films/My_Film.avi"}));
  // An entry equal to the path's clean title form counts as present.
  Skip->Add("My Film");
  AddToSkipList("my_film");
  // Comparisons are whole-text and case-sensitive.
  AddToSkipList("/films/my_film.avi");
  EXPECT_EQ(Items(Skip), (std::vector<std::string>{"/films/My_Film.avi", "My Film", "/films/my_film.avi"}));
}

// Row 0 is the header and stays put. The other rows are ordered by column 0 without regard to
// case, and whole rows move: column 2 follows as row2 (Alpha), row4, row3, row1.
TEST_F(SharedLists, SortGridIgnoresCaseAndKeepsTheHeader)
{
  TStringGrid* G = NewGrid(3, 5);
  const char* Keys[] = {"Title", "delta", "Alpha", "charlie", "bravo"};
  for (int R = 0; R < 5; ++R) {
    G->SetCells(0, R, Keys[R]);
    G->SetCells(2, R, std::string("row") + std::to_string(R));
  }
  SortGridByColumn(G, 0);
  EXPECT_EQ(Column(G, 0), (std::vector<std::string>{"Title", "Alpha", "bravo", "charlie", "delta"}));
  EXPECT_EQ(Column(G, 2), (std::vector<std::string>{"row0", "row2", "row4", "row3", "row1"}));
}

// The row count shrinks by one per valid index. Indices outside the rows are ignored.
TEST_F(SharedLists, DeleteGridRowMovesTheRowsBelowUp)
{
  TStringGrid* G = NewGrid(2, 4);
  for (int R = 0; R < 4; ++R) G->SetCells(0, R, "r" + std::to_string(R));
  DeleteGridRow(G, 1);
  EXPECT_EQ(Column(G, 0), (std::vector<std::string>{"r0", "r2", "r3"}));
  DeleteGridRow(G, 2);  // the last row: the others stay
  EXPECT_EQ(Column(G, 0), (std::vector<std::string>{"r0", "r2"}));
  DeleteGridRow(G, 5);  // outside: nothing
  DeleteGridRow(G, -1);
  EXPECT_EQ(Column(G, 0), (std::vector<std::string>{"r0", "r2"}));
  // The dropped row does not come back when the grid grows again.
  G->SetRowCount(3);
  EXPECT_EQ(G->GetCells(0, 2), "");
}

// Fill puts texts in column 0, texts in column 2 on odd rows, and objects in column 1 on rows 1
// and 4. With PastColumns it also puts texts in column 3 on even rows, past ColCount 3. Cells
// reads 8 rows × 5 columns, object pointers as numbers, so cells beyond both limits are compared
// as well.
TEST_F(SharedLists, DeleteGridRowCopiesRowsUpWithTheirObjectsAndKeepsCellsPastTheColumns)
{
  // Against rows copied onto each other through their row views (texts and objects inside the
  // columns), then the dropped last row emptied inside the columns.
  TObject A, B;
  struct TCase {
    const char* Name;
    bool PastColumns;  // cells stored at ColCount and beyond
  };
  const TCase Cases[] = {{"cells inside the columns only", false}, {"cells past the columns", true}};
  auto Fill = [&](TStringGrid* G, bool PastColumns) {
    for (int R = 0; R < 6; ++R) {
      G->SetCells(0, R, "r" + std::to_string(R));
      if (R % 2) G->SetCells(2, R, "x" + std::to_string(R));
      if (R % 3 == 1) G->SetObjects(1, R, R == 1 ? &A : &B);
      if (PastColumns && R % 2 == 0) G->SetCells(3, R, "past" + std::to_string(R));
    }
  };
  auto Cells = [](TStringGrid* G) {
    std::vector<std::string> V;
    for (int R = 0; R < 8; ++R)
      for (int C = 0; C < 5; ++C)
        V.push_back(G->GetCells(C, R) + "/" + std::to_string(reinterpret_cast<std::uintptr_t>(G->GetObjects(C, R))));
    return V;
  };
  for (const TCase& C : Cases)
    for (int Row = 0; Row < 6; ++Row) {
      TStringGrid* Want = NewGrid(3, 6);
      TStringGrid* Got = NewGrid(3, 6);
      Fill(Want, C.PastColumns);
      Fill(Got, C.PastColumns);
      // The reference grid shifts each row up through its row view, then empties only columns 0–2
      // of the last row before dropping it.
      for (int R = Row; R < 5; ++R) Want->GetRows(R)->Assign(Want->GetRows(R + 1));
      for (int Col = 0; Col < 3; ++Col) {
        Want->SetCells(Col, 5, "");
        Want->SetObjects(Col, 5, nullptr);
      }
      Want->SetRowCount(5);
      DeleteGridRow(Got, Row);
      EXPECT_EQ(Got->GetRowCount(), 5);
      EXPECT_EQ(Cells(Got), Cells(Want)) << C.Name << ", row " << Row;
    }
}

}  // namespace
