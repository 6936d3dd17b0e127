// The text and stream grid files: their bytes, loading into grids of other sizes, damaged
// and missing files, the limits, and saves that never leave a half-written file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "../support/UnreadableFile.h"
#include "MainFormTestSupport.h"
#include "core/GridFiles.h"
#include "core/StoredFiles.h"
#include "platform/rtl/Files.h"
#include "core/SourceRow.h"
#include "skin/shell/SkinGrids.h"

using mainformtest::TMainFormTest;

namespace {

// Adds two helpers to the main-form fixture. Filled makes a grid whose every cell names its own
// place, and Cells flattens a grid so that two grids can be compared whole.
class GridFiles : public TMainFormTest {
protected:
  // Each cell holds its column letter and its row number. For example, Filled(3, 2) gives a0 b0 c0
  // in row 0 and a1 b1 c1 in row 1, the byte layout TextFileBytes expects.
  TStringGrid* Filled(int Cols, int Rows)
  {
    TStringGrid* G = NewGrid(Cols, Rows);
    for (int R = 0; R < Rows; ++R)
      for (int C = 0; C < Cols; ++C) G->SetCells(C, R, std::string(1, static_cast<char>('a' + C)) + std::to_string(R));
    return G;
  }
  // Reads row by row, left to right, up to the grid's current counts. Two grids of different sizes
  // or orders therefore compare unequal even when they share a prefix.
  static std::vector<std::string> Cells(TStringGrid* G)
  {
    std::vector<std::string> Out;
    for (int R = 0; R < G->GetRowCount(); ++R)
      for (int C = 0; C < G->GetColCount(); ++C) Out.push_back(G->GetCells(C, R));
    return Out;
  }
};

// The text form is the column count, the row count, then one line per cell in row-major order,
// every line ending in CR LF.
TEST_F(GridFiles, TextFileBytes)
{
  TStringGrid* G = Filled(3, 2);
  ASSERT_TRUE(SaveGridText(G, Dir + "g.state"));
  EXPECT_EQ(ReadBytes(Dir + "g.state"), "3\r\n2\r\na0\r\nb0\r\nc0\r\na1\r\nb1\r\nc1\r\n");
  // A line break inside a cell (a file name may hold one) is escaped, so every cell reads back
  // exactly and every other cell is written as it is.
  const std::vector<std::pair<std::string, std::string>> Escaped = {
      {"two\r\nlines\n", "two\1r\1nlines\1n"}, {"\1", "\1\1"}, {"a\1n", "a\1\1n"}, {"new\nline.avi", "new\1nline.avi"}};
  // Byte 1 is the escape. CR becomes \1r, LF becomes \1n, and a literal \1 becomes \1\1. For
  // example, "two\r\nlines\n" becomes "two\1r\1nlines\1n". Each case replaces cell (1,1), whose
  // line sits between a1 and c1, then loads the file into a fresh 3x2 grid and compares every
  // cell.
  for (const auto& [Cell, Line] : Escaped) {
    SCOPED_TRACE(Line);
    G->SetCells(1, 1, Cell);
    ASSERT_TRUE(SaveGridText(G, Dir + "g.state"));
    EXPECT_EQ(ReadBytes(Dir + "g.state"), "3\r\n2\r\na0\r\nb0\r\nc0\r\na1\r\n" + Line + "\r\nc1\r\n");
    TStringGrid* Back = Filled(3, 2);
    EXPECT_EQ(LoadGridText(Back, Dir + "g.state").Status, glLoaded);
    EXPECT_EQ(Cells(Back), Cells(G));
  }
  // An escape followed by anything other than r, n or \1 reads as one space, so "\1x" plus the
  // existing space gives "odd  end". A lone escape at the very end is kept as it is.
  EXPECT_EQ(UnescapeGridTextCell("odd\1x end\1"), "odd  end\1");
}

TEST_F(GridFiles, TextFileLoads)
{
  // One load case: the bytes written to the file, the width the grid has before the load, and the
  // counts and cells expected after it.
  const struct {
    const char* Name;
    std::string Bytes;
    // StartCols differs from Cols in every case, so a load that kept the old width instead of the
    // file's count would fail.
    int StartCols;
    int Cols, Rows;
    std::vector<std::string> Cells;
  } Cases[] = {
      {"counts set the grid", "15\r\n4\r\n", 22, 15, 4, std::vector<std::string>(60)},
      {"cells row by row", "2\r\n2\r\nh1\r\nh2\r\nx\r\ny\r\n", 5, 2, 2, {"h1", "h2", "x", "y"}},
      {"short file fills with empty", "2\r\n2\r\nh1\r\n", 5, 2, 2, {"h1", "", "", ""}},
      {"lines after the last cell are not read", "1\r\n1\r\nonly\r\nextra\r\n", 3, 1, 1, {"only"}},
      {"LF and CR line ends", "2\n1\rleft\nright", 5, 2, 1, {"left", "right"}},
      {"blanks around counts", " 2 \r\n1\r\n\xff\xfe bytes\r\n \r\n", 5, 2, 1, {"\xff\xfe bytes", " "}},
      {"zero counts hold one", "0\r\n0\r\n", 5, 1, 1, {""}},
      {"escapes read back", "3\r\n1\r\nodd\1x end\1\r\n\1\1\1r\1n\t\r\n\1", 5, 3, 1, {"odd  end\1", "\1\r\n\t", "\1"}},
  };
  // Every grid starts at StartCols x 3 with filled cells. Worked cases from the table: "15\r\n4"
  // with no cell lines gives 60 empty cells. "0\r\n0" still leaves a 1x1 grid. Blanks around a
  // count are ignored, but a cell line of " " stays a space. In the escape case the line
  // "\1\1\1r\1n\t" reads back as "\1\r\n\t".
  for (const auto& C : Cases) {
    TStringGrid* G = Filled(C.StartCols, 3);
    WriteBytes(Dir + "t.db", C.Bytes);
    const TGridLoadResult R = LoadGridText(G, Dir + "t.db");
    EXPECT_EQ(R.Status, glLoaded) << C.Name << ": " << R.Message;
    EXPECT_EQ(G->GetColCount(), C.Cols) << C.Name;
    EXPECT_EQ(G->GetRowCount(), C.Rows) << C.Name;
    EXPECT_EQ(Cells(G), C.Cells) << C.Name;
  }
}

// Each malformed header must give glDamaged with a message naming the path and the reason, and the
// grid must keep its cells and its 4 columns. "1024 x 100000" stays within the row limit (200001
// is out of range) but its product is over the cell limit. A count too long to parse is reported
// as not a whole number rather than out of range.
TEST_F(GridFiles, BadTextFilesAreTreatedAsAbsent)
{
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Reason;
  } Cases[] = {
      {"empty", "", "the column and row counts are missing"},
      {"one count", "3\r\n", "the column and row counts are missing"},
      {"not a number", "abc\r\n2\r\n", "the column count is not a whole number"},
      {"negative", "3\r\n-2\r\n", "the row count -2 is out of range"},
      {"huge", "3\r\n99999999999\r\n", "the row count is not a whole number"},
      {"over the row limit", "3\r\n200001\r\n", "the row count 200001 is out of range"},
      {"over the cell limit", "1024\r\n100000\r\n", "more than 8000000 cells"},
      {"text in the counts", "Duration: N/A\r\n1\r\n", "the column count is not a whole number"},
  };
  for (const auto& C : Cases) {
    TStringGrid* G = Filled(4, 3);
    const std::vector<std::string> Before = Cells(G);
    WriteBytes(Dir + "bad.db", C.Bytes);
    const TGridLoadResult R = LoadGridText(G, Dir + "bad.db");
    EXPECT_EQ(R.Status, glDamaged) << C.Name;
    EXPECT_EQ(R.Message, "The file \"" + Dir + "bad.db\" is damaged and was not loaded (" + C.Reason + ").") << C.Name;
    EXPECT_EQ(Cells(G), Before) << C.Name;
    EXPECT_EQ(G->GetColCount(), 4);
  }
  // A name with no file behind it is glMissing, not damaged, for both loaders, and the grid keeps
  // its 3 rows and its last cell "d2".
  TStringGrid* G = Filled(4, 3);
  const TGridLoadResult R = LoadGridText(G, Dir + "missing.db");
  EXPECT_EQ(R.Status, glMissing);
  EXPECT_EQ(G->GetRowCount(), 3);
  EXPECT_EQ(G->GetCells(3, 2), "d2");
  EXPECT_EQ(LoadGridStream(G, Dir + "missing.state").Status, glMissing);
  EXPECT_EQ(G->GetCells(3, 2), "d2");
}

// The stream form has no counts. Byte 0 separates the cells of a row, byte 1 ends each row, and
// bytes 0 and 1 inside a cell become spaces while CR LF pass through. "a0\0b0\0c0\1" is 9 bytes,
// "a1\0" is 3, "x y z\r\n" is 7 and "\0c1\1" is 4, which makes the 23 compared.
TEST_F(GridFiles, StreamFileBytes)
{
  TStringGrid* G = Filled(3, 2);
  G->SetCells(1, 1, std::string("x\0y\1z\r\n", 7));
  ASSERT_TRUE(SaveGridStream(G, Dir + "q.state"));
  EXPECT_EQ(ReadBytes(Dir + "q.state"), std::string("a0\0b0\0c0\1a1\0x y z\r\n\0c1\1", 23));
}

// Both forms written the plainest way, byte by byte, for comparison with what the saves write.
std::string PlainTextForm(const std::vector<std::vector<std::string>>& Rows, int Cols)
{
  // The reference text encoder writes the header from Cols and Rows.size(), then escapes only CR,
  // LF and byte 1. Byte 0 and tabs are copied unchanged, which the wide-row test relies on.
  std::string Out = std::to_string(Cols) + "\r\n" + std::to_string(Rows.size()) + "\r\n";
  for (const auto& Row : Rows)
    for (const std::string& Cell : Row) {
      for (const char C : Cell)
        Out += C == '\r' ? std::string("\1r") : C == '\n' ? std::string("\1n") : C == '\1' ? std::string("\1\1") : std::string(1, C);
      Out += "\r\n";
    }
  return Out;
}

std::string PlainStreamForm(const std::vector<std::vector<std::string>>& Rows)
{
  std::string Out;
  for (const auto& Row : Rows) {
    for (size_t C = 0; C < Row.size(); ++C) {
      // Bytes 0 and 1 are the only ones rewritten, both to a space. The separator goes only
      // between cells, so a row of N empty cells is N-1 zero bytes then a 1.
      for (const char Ch : Row[C]) Out += static_cast<unsigned char>(Ch) <= 1 ? ' ' : Ch;
      if (C + 1 < Row.size()) Out += '\0';
    }
    Out += '\1';
  }
  return Out;
}

// Every byte the forms treat apart, at every place within a long cell, in wide and sparse rows
// of both kinds of grid (rows of more than 512 columns keep their cells in larger sections).
TEST_F(GridFiles, BothFormsWriteEveryCellExactlyInWideAndSparseRows)
{
  // A width of 1 makes every placement land in column 0. A width of 600 goes past the 512-column
  // threshold named above.
  for (const int Cols : {1, 17, 40, 600}) {
    std::vector<std::vector<std::string>> Rows;
    for (const char Special : {'\0', '\1', '\r', '\n', '\t', 'x'})
      for (int At = 0; At < 19; ++At) {
        std::vector<std::string> Row(static_cast<size_t>(Cols));
        std::string Cell = "0123456789abcdefghij" + std::to_string(At);
        Cell[static_cast<size_t>(At)] = Special;
        // The cell spreads over columns as (At*7) % Cols. For example, with 17 columns, At 3 lands
        // in column 4.
        Row[static_cast<size_t>((At * 7) % Cols)] = Cell;
        // This appends rather than assigns. When the placement above already hit the last column,
        // the two texts join in one cell: with 40 columns, At 17 gives 119 % 40 = 39. With 1
        // column this happens on every row.
        Row[static_cast<size_t>(Cols - 1)] += std::string(static_cast<size_t>(At), Special) + "end";
        Rows.push_back(Row);
      }
    Rows.emplace_back(static_cast<size_t>(Cols));  // a row with no cell written at all
    const int RowCount = static_cast<int>(Rows.size());
    // The skinned grid is created on the same form and deleted explicitly at the end of each
    // width, so every width starts from new grids.
    TStringGrid* Plain = NewGrid(Cols, RowCount, 0);
    auto* Skinned = new TskSkinStringGrid(Form);
    Skinned->SetColCount(Cols);
    Skinned->SetRowCount(RowCount);
    // Only non-empty cells are set, so the grids stay sparse and unwritten cells must still be
    // saved as empty.
    for (int R = 0; R < RowCount; ++R)
      for (int C = 0; C < Cols; ++C)
        if (const std::string& Cell = Rows[static_cast<size_t>(R)][static_cast<size_t>(C)]; !Cell.empty()) {
          Plain->SetCells(C, R, Cell);
          Skinned->SetCells(C, R, Cell);
        }
    SCOPED_TRACE(std::to_string(Cols) + " columns");
    ASSERT_TRUE(SaveGridText(Plain, Dir + "plain.db"));
    ASSERT_TRUE(SaveGridText(Skinned, Dir + "skinned.db"));
    // Both grid kinds must write exactly the reference bytes, not just something that loads back.
    EXPECT_EQ(ReadBytes(Dir + "plain.db"), PlainTextForm(Rows, Cols));
    EXPECT_EQ(ReadBytes(Dir + "skinned.db"), PlainTextForm(Rows, Cols));
    // And reads back cell for cell.
    auto* Back = new TskSkinStringGrid(Form);
    // The fresh grid takes its width and row count from the file's header, so this also checks the
    // counts.
    ASSERT_EQ(LoadGridText(Back, Dir + "skinned.db").Status, glLoaded);
    for (int R = 0; R < RowCount; ++R)
      for (int C = 0; C < Cols; ++C)
        ASSERT_EQ(Back->GetCells(C, R), Rows[static_cast<size_t>(R)][static_cast<size_t>(C)]) << C << ", " << R;
    delete Back;
    // The stream saves are compared with the reference only, without loading them back.
    ASSERT_TRUE(SaveGridStream(Plain, Dir + "plain.state"));
    ASSERT_TRUE(SaveGridStream(Skinned, Dir + "skinned.state"));
    EXPECT_EQ(ReadBytes(Dir + "plain.state"), PlainStreamForm(Rows));
    EXPECT_EQ(ReadBytes(Dir + "skinned.state"), PlainStreamForm(Rows));
    delete Skinned;
  }
}

// The stream form keeps the grid's 2 columns. The number of rows is the number of rows ended by
// byte 1, and a cut-off last row is dropped. Surplus cells in a row are dropped and missing ones
// are empty. A file with no complete row leaves one empty row. Starting from 10 rows shows that no
// old row survives.
TEST_F(GridFiles, StreamFileLoads)
{
  const struct {
    const char* Name;
    std::string Bytes;
    int Rows;
    std::vector<std::string> Cells;  // of a 2-column grid
  } Cases[] = {
      {"two rows", std::string("h\0i\1a\0b\1", 8), 2, {"h", "i", "a", "b"}},
      {"extra columns dropped", std::string("1\0" "2\0" "3\1", 6), 1, {"1", "2"}},
      {"short row filled with empty", std::string("1\1", 2), 1, {"1", ""}},
      {"line breaks survive", std::string("a\r\nb\0c\1", 7), 1, {"a\r\nb", "c"}},
      {"unfinished last row dropped", std::string("1\0" "2\1" "3\0" "4", 7), 1, {"1", "2"}},
      {"empty file", "", 1, {"", ""}},
      {"cut inside the first row", std::string("1\0" "2", 3), 1, {"", ""}},
  };
  for (const auto& C : Cases) {
    TStringGrid* G = Filled(2, 10);
    WriteBytes(Dir + "s.state", C.Bytes);
    const TGridLoadResult R = LoadGridStream(G, Dir + "s.state");
    EXPECT_EQ(R.Status, glLoaded) << C.Name;
    EXPECT_EQ(G->GetColCount(), 2) << C.Name;
    EXPECT_EQ(G->GetRowCount(), C.Rows) << C.Name;
    EXPECT_EQ(Cells(G), C.Cells) << C.Name;
  }
}

// The multi-line audio-track cell and the 10000-byte name test the stream form's pass-through and
// long cells. Loading grows Back from 2 rows to 4.
TEST_F(GridFiles, RoundTripsInBothForms)
{
  TStringGrid* G = Filled(SourceRowColCount, 4);
  G->SetCells(scAudioTracks, 2, "128_LANG=en\r\n129_LANG=de\r\n");
  G->SetCells(scName, 3, std::string(10000, 'n'));
  ASSERT_TRUE(SaveGridStream(G, Dir + "laststate_queue.state"));
  TStringGrid* Back = Filled(SourceRowColCount, 2);
  ASSERT_EQ(LoadGridStream(Back, Dir + "laststate_queue.state").Status, glLoaded);
  EXPECT_EQ(Cells(Back), Cells(G));
  // A larger grid loaded before does not leave rows behind.
  TStringGrid* Small = Filled(SourceRowColCount, 2);
  ASSERT_TRUE(SaveGridStream(Small, Dir + "small.state"));
  ASSERT_EQ(LoadGridStream(Back, Dir + "small.state").Status, glLoaded);
  EXPECT_EQ(Back->GetRowCount(), 2);
  EXPECT_EQ(Cells(Back), Cells(Small));

  // The cell is replaced before the text save, and the text load must then match every cell of G.
  G->SetCells(scAudioTracks, 2, "no breaks in the text form");
  ASSERT_TRUE(SaveGridText(G, Dir + "laststate_devices.state"));
  TStringGrid* Text = Filled(SourceRowColCount, 2);
  ASSERT_EQ(LoadGridText(Text, Dir + "laststate_devices.state").Status, glLoaded);
  EXPECT_EQ(Cells(Text), Cells(G));
}

// Each form is tried at each limit. "old" is written first so a refused save can be seen to leave
// the file as it was. Only the two corner cells hold text, and they must come back at the same
// places in a grid that starts with one row.
TEST_F(GridFiles, WhatASaveWritesLoadsBackAndWhatCannotIsRefusedBeforeTheFileIsReplaced)
{
  const struct {
    const char* Name;
    int Cols, Rows;
    bool Fits;
  } Cases[] = {
      {"the most rows", 1, MaxGridFileRows, true},
      {"one row too many", 1, MaxGridFileRows + 1, false},
      {"the most columns", MaxGridFileCols, 3, true},
      {"one column too many", MaxGridFileCols + 1, 1, false},
      {"too many cells within the row and column limits", MaxGridFileCols, static_cast<int>(MaxGridFileCells / MaxGridFileCols) + 1, false},
  };
  using TSave = bool (*)(TStringGrid*, const String&, String*);
  using TLoad = TGridLoadResult (*)(TStringGrid*, const String&);
  // Pairs each form's save with its load through function pointers to the TStringGrid instances,
  // so one loop runs the same cases on both.
  const struct {
    const char* Form;
    TSave Save;
    TLoad Load;
  } Forms[] = {{"text", &SaveGridText<TStringGrid>, &LoadGridText<TStringGrid>},
               {"stream", &SaveGridStream<TStringGrid>, &LoadGridStream<TStringGrid>}};
  for (const auto& F : Forms)
    for (const auto& C : Cases) {
      TStringGrid* G = NewGrid(C.Cols, C.Rows, 0);
      G->SetCells(0, 0, "first");
      G->SetCells(C.Cols - 1, C.Rows - 1, "last");
      WriteBytes(Dir + "limits.state", "old");
      String Message;
      ASSERT_EQ(F.Save(G, Dir + "limits.state", &Message), C.Fits) << F.Form << ", " << C.Name;
      // A refused save must say "too large" and must not have touched the existing bytes.
      if (!C.Fits) {
        EXPECT_NE(Message.find("too large"), String::npos) << F.Form << ", " << C.Name << ": " << Message;
        EXPECT_EQ(ReadBytes(Dir + "limits.state"), "old") << F.Form << ", " << C.Name;
        continue;
      }
      TStringGrid* Back = NewGrid(C.Cols, 1, 0);
      ASSERT_EQ(F.Load(Back, Dir + "limits.state").Status, glLoaded) << F.Form << ", " << C.Name;
      EXPECT_EQ(Back->GetRowCount(), C.Rows) << F.Form << ", " << C.Name;
      EXPECT_EQ(Back->GetCells(0, 0), "first") << F.Form << ", " << C.Name;
      EXPECT_EQ(Back->GetCells(C.Cols - 1, C.Rows - 1), "last") << F.Form << ", " << C.Name;
    }
}

// First the save goes to a path whose folders do not exist, so it must fail with a message. Then
// the folder is made read-only, and the expected result follows Writable, which holds where the
// folder stays writable, for example for root.
TEST_F(GridFiles, AFailedSaveKeepsTheOldFile)
{
  TStringGrid* G = Filled(2, 2);
  WriteBytes(Dir + "keep.state", "old");
  String Message;
  EXPECT_FALSE(SaveGridText(G, Dir + "no/such/folder/x.state", &Message));
  EXPECT_FALSE(Message.empty());
  chmod(Dir.c_str(), 0500);
  const bool Writable = access((Dir + "probe").c_str(), F_OK) == 0 || geteuid() == 0;
  EXPECT_EQ(SaveGridStream(G, Dir + "keep.state"), Writable);
  // Write permission comes back before any check, so the later writes and the folder listing work
  // whatever the outcome.
  chmod(Dir.c_str(), 0700);
  if (!Writable) {
    EXPECT_EQ(ReadBytes(Dir + "keep.state"), "old");
  }
  // No temporary file is left behind either way.
  for (const auto& Name : DirEntries()) EXPECT_TRUE(Name == "keep.state" || Name == "home") << Name;

  // A save that fails while it writes, as a full disk makes it fail, also for root: the limit
  // on the size of the files this process writes holds for every user.
  using TSave = bool (*)(TStringGrid*, const String&, String*);
  const struct {
    const char* Form;
    TSave Save;
  } Forms[] = {{"text", &SaveGridText<TStringGrid>}, {"stream", &SaveGridStream<TStringGrid>}};
  // RLIMIT_FSIZE caps the size of files this process writes. Ignoring SIGXFSZ makes the oversize
  // write fail with an error instead of ending the process, so the save has to handle the failure
  // itself.
  for (const auto& F : Forms) {
    WriteBytes(Dir + "keep.state", "old");
    // The whole limit, hard part included, is kept so that it can be set back exactly.
    struct rlimit Before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Before), 0);
    struct sigaction Ignore{}, OldAction{};
    Ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &Ignore, &OldAction);
    struct rlimit Small = Before;
    Small.rlim_cur = 8;  // the new grid is longer, the old file shorter
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    String Why;
    const bool Saved = F.Save(G, Dir + "keep.state", &Why);
    // The limit and the signal action are restored before the EXPECTs, so a failed check never
    // leaves the process limited.
    setrlimit(RLIMIT_FSIZE, &Before);
    sigaction(SIGXFSZ, &OldAction, nullptr);
    EXPECT_FALSE(Saved) << F.Form;
    EXPECT_FALSE(Why.empty()) << F.Form;
    EXPECT_EQ(ReadBytes(Dir + "keep.state"), "old") << F.Form;
    for (const auto& Name : DirEntries()) EXPECT_TRUE(Name == "keep.state" || Name == "home") << F.Form << ": " << Name;
  }
}

}  // namespace

namespace {

// A file that is there but cannot be read is not "damaged": callers must not write over it.
TEST_F(GridFiles, FilesThatCannotBeReadAreNotDamaged)
{
  // A folder in place of the file gives glUnreadable with "it is a folder" from both loaders. The
  // grid compared at the end must still hold its cells.
  TStringGrid* G = Filled(4, 3);
  const std::vector<std::string> Before = Cells(G);
  std::filesystem::create_directories(Dir + "folder.db");
  TGridLoadResult R = LoadGridText(G, Dir + "folder.db");
  EXPECT_EQ(R.Status, glUnreadable);
  EXPECT_EQ(R.Message, "The file \"" + Dir + "folder.db\" cannot be read and was not loaded (it is a folder).");
  EXPECT_EQ(LoadGridStream(G, Dir + "folder.db").Status, glUnreadable);

  WriteBytes(Dir + "locked.db", "1\r\n1\r\nx\r\n");
  testsupport::TUnreadableFile Locked(Dir + "locked.db");
  // Without a file that can be made unreadable here, only the folder half of this test runs.
  if (!Locked.Usable()) GTEST_SKIP() << "no file here can be made unreadable: " << Locked.Why;
  R = LoadGridText(G, Dir + "locked.db");
  EXPECT_EQ(R.Status, glUnreadable);
  // The system's text for the reason, not a number.
  EXPECT_EQ(R.Message, "The file \"" + Dir + "locked.db\" cannot be read and was not loaded (it cannot be opened: Access is denied.).");
  EXPECT_EQ(Cells(G), Before);
}

// The size decides before a byte is read; a limit below the file refuses it as damaged.
// What a name is decides before anything is read, links followed: the answers are those of
// asking whether it is a folder, then whether it is something other than a file, then whether a
// file is there.
TEST_F(GridFiles, TheKindOfTheNameDecidesBeforeAnythingIsRead)
{
  // The names cover a regular file, a folder, a FIFO, links to each, a dangling link, a link to
  // itself, a missing name, and names with a trailing slash.
  WriteBytes(Dir + "file.db", "abc");
  std::filesystem::create_directories(Dir + "folder.db");
  ASSERT_EQ(mkfifo((Dir + "fifo.db").c_str(), 0600), 0);
  ASSERT_EQ(symlink((Dir + "file.db").c_str(), (Dir + "to-file.db").c_str()), 0);
  ASSERT_EQ(symlink((Dir + "folder.db").c_str(), (Dir + "to-folder.db").c_str()), 0);
  ASSERT_EQ(symlink((Dir + "fifo.db").c_str(), (Dir + "to-fifo.db").c_str()), 0);
  ASSERT_EQ(symlink((Dir + "gone.db").c_str(), (Dir + "dangling.db").c_str()), 0);
  // The link's relative target is its own name, so resolving it loops.
  ASSERT_EQ(symlink("to-loop.db", (Dir + "to-loop.db").c_str()), 0);
  const String NotAFile = NotRegularFileReason;
  for (const String& Name : {String("file.db"), String("folder.db"), String("fifo.db"), String("to-file.db"),
                             String("to-folder.db"), String("to-fifo.db"), String("dangling.db"), String("to-loop.db"),
                             String("missing.db"), String("folder.db/"), String("file.db/")}) {
    SCOPED_TRACE(Name);
    const String Path = Dir + Name;
    // The answers the three questions give, asked one by one.
    const bool Folder = DirectoryExists(Path), Special = !Folder && StoredFileIsSpecial(Path),
               Absent = !Folder && !Special && !FileExists(Path);
    String Bytes, Why;
    // Missing starts true and Unreadable starts false, so each output has to be set by the call
    // wherever the expected answer differs from its start.
    bool Missing = true, Unreadable = false;
    const bool Read = ReadGridFileBytes(Path, Bytes, Missing, Why, &Unreadable);
    EXPECT_EQ(Read, !Folder && !Special && !Absent);
    EXPECT_EQ(Missing, Absent);
    EXPECT_EQ(Unreadable, Folder || Special);
    EXPECT_EQ(Why, Folder ? String("it is a folder") : Special ? NotAFile : String());
    EXPECT_EQ(Bytes, Read ? "abc" : "");
  }
}

// The limit is inclusive: 10 bytes pass a limit of 10 but not 9, and a limit of 0 refuses any
// non-empty file. A refused size is neither missing nor unreadable, and Unreadable starts true so
// that the call must clear it.
TEST_F(GridFiles, TheSizeIsCheckedBeforeReading)
{
  WriteBytes(Dir + "ten.db", "0123456789");
  const struct {
    Int64 Limit;
    bool Read;
    const char* Why;
  } Cases[] = {{10, true, ""}, {9, false, "it is larger than 9 bytes"}, {0, false, "it is larger than 0 bytes"}};
  for (const auto& C : Cases) {
    String Bytes, Why;
    bool Missing = true, Unreadable = true;
    EXPECT_EQ(ReadGridFileBytes(Dir + "ten.db", Bytes, Missing, Why, &Unreadable, C.Limit), C.Read) << C.Limit;
    EXPECT_FALSE(Missing);
    EXPECT_FALSE(Unreadable);
    EXPECT_EQ(Why, C.Why);
    EXPECT_EQ(Bytes, C.Read ? "0123456789" : "");
  }
  // A sparse file far over the limit is refused at once, without its bytes being read.
  {
    // ftruncate makes a sparse file of MaxGridFileBytes + 1 bytes without writing them. The load
    // must report it damaged with "larger than 256 MB" and leave cell (1,1) as "b1".
    FILE* F = fopen((Dir + "huge.db").c_str(), "wb");
    ASSERT_NE(F, nullptr);
    ASSERT_EQ(ftruncate(fileno(F), MaxGridFileBytes + 1), 0);
    fclose(F);
  }
  TStringGrid* G = Filled(2, 2);
  const TGridLoadResult R = LoadGridText(G, Dir + "huge.db");
  EXPECT_EQ(R.Status, glDamaged);
  EXPECT_NE(R.Message.find("larger than 256 MB"), std::string::npos);
  EXPECT_EQ(G->GetCells(1, 1), "b1");
}

}  // namespace
