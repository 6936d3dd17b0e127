// The grid sort against the exchange sort it replaces (tests/support): the same rows in the
// same order, ties included, on random grids with many equal keys that differ in case and in
// their other columns, on both string grids. Objects travel with their row's texts; cells
// beyond ColCount and beyond RowCount, the current cell and the fixed rows stay where they are.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/qv_functions.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "RunnerTestSupport.h"
#include "skin/shell/SkinGrids.h"
#include "tests/support/ExchangeSortGrid.h"

namespace {

// Everything a grid holds over a window past both of its counts.
struct TCellSnapshot {
  std::vector<std::vector<String>> Texts;
  std::vector<std::vector<TObject*>> Objects;
  bool operator==(const TCellSnapshot&) const = default;
};

template <class TGrid>
TCellSnapshot Snapshot(const TGrid& G)
{
  TCellSnapshot S;
  for (int R = 0; R < G.GetRowCount() + 2; ++R) {
    S.Texts.emplace_back();
    S.Objects.emplace_back();
    for (int C = 0; C < G.GetColCount() + 2; ++C) {
      S.Texts.back().push_back(G.GetCells(C, R));
      S.Objects.back().push_back(G.GetObjects(C, R));
    }
  }
  return S;
}

struct TCase {
  const char* Name;
  int Rows, Distinct, Fixed, Col;
  bool Objects;   // some cells carry objects
  bool Outside;   // cells stored beyond ColCount and below RowCount
  bool Unwritten; // some rows were never written at all
};

const TCase Cases[] = {
    {"two keys", 40, 2, 0, 1, false, false, false},
    {"three keys, a title row", 60, 3, 1, 1, false, false, false},
    {"one key for all", 25, 1, 0, 1, false, false, false},
    {"ten keys, long", 400, 10, 1, 1, false, false, false},
    {"few rows", 3, 2, 0, 1, false, false, false},
    {"by a column of small numbers", 80, 10, 2, 2, false, false, false},
    {"two title rows and one row", 3, 2, 2, 1, false, false, false},
    {"one row below the title", 2, 3, 1, 1, false, false, false},
    {"objects in the cells", 50, 4, 1, 1, true, false, false},
    {"cells past the columns and rows", 50, 4, 1, 1, true, true, false},
    {"rows never written", 50, 3, 1, 1, false, true, true},
};

// Fills G with random rows of (name, key, small number); keys come from a few stems, each
// in either case.
template <class TGrid>
void Fill(TGrid& G, const TCase& C, unsigned Seed, std::vector<TObject>& Pool)
{
  std::mt19937 Random(Seed);
  const char* Stems[] = {"alpha", "Bravo", "charlie", "delta", "", "echo", "Foxtrot", "10", "9", "a b"};
  G.SetColCount(3);
  G.SetRowCount(C.Rows);
  G.SetFixedRows(C.Fixed);
  for (int R = 0; R < C.Rows; ++R) {
    if (C.Unwritten && Random() % 4 == 0) continue;  // an empty key, nothing stored
    String Key = Stems[Random() % static_cast<unsigned>(C.Distinct)];
    if (Random() % 2 && !Key.empty()) Key[0] = static_cast<char>(Key[0] ^ 0x20);  // other case, same key
    G.SetCells(0, R, "row" + std::to_string(R));
    G.SetCells(C.Col, R, Key);
    if (C.Col != 2) G.SetCells(2, R, std::to_string(Random() % 7));
    if (C.Objects && Random() % 3 == 0) {
      TObject* Object = &Pool[Random() % Pool.size()];
      G.SetObjects(static_cast<int>(Random() % 3), R, Object);
    }
    if (C.Outside && Random() % 3 == 0) G.SetCells(3 + static_cast<int>(Random() % 2), R, "beyond" + std::to_string(R));
  }
  if (C.Outside) {
    G.SetCells(1, C.Rows, "below the last row");
    G.SetCells(0, C.Rows + 1, "b");
  }
}

// A grid on a form of the headless display, as the program's tables live.
template <class TGrid>
struct THosted {
  THosted()
  {
    runnertest::EnsureHeadlessDisplay();
    Grid->SetParent(Form.get());
  }
  ~THosted() { Grid->SetParent(nullptr); }
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  std::unique_ptr<TGrid> Grid = std::make_unique<TGrid>(nullptr);
};

template <class TGrid>
void ExpectSameAsTheExchangeSort()
{
  for (const TCase& C : Cases)
    for (unsigned Seed = 1; Seed <= 30; ++Seed) {
      std::vector<TObject> Pool(5);
      THosted<TGrid> Old, New;
      Fill(*Old.Grid, C, Seed, Pool);
      Fill(*New.Grid, C, Seed, Pool);
      ASSERT_TRUE(Snapshot(*New.Grid) == Snapshot(*Old.Grid));
      ExchangeSortGrid(Old.Grid.get(), C.Col);
      SortGridByColumn(New.Grid.get(), C.Col);
      ASSERT_TRUE(Snapshot(*New.Grid) == Snapshot(*Old.Grid)) << C.Name << ", seed " << Seed;
    }
}

TEST(GridSortOrder, StringGridMatchesTheExchangeSortOnRandomGrids)
{
  ExpectSameAsTheExchangeSort<TStringGrid>();
}

TEST(GridSortOrder, SkinnedStringGridMatchesTheExchangeSortOnRandomGrids)
{
  ExpectSameAsTheExchangeSort<TskSkinStringGrid>();
}

TEST(GridSortOrder, TheCurrentCellStaysAndShowsTheNewText)
{
  THosted<TskSkinStringGrid> Host;
  TskSkinStringGrid& G = *Host.Grid;
  G.SetColCount(2);
  G.SetRowCount(4);
  const char* Keys[] = {"Title", "c", "a", "b"};
  for (int R = 0; R < 4; ++R) G.SetCells(0, R, Keys[R]);
  G.SetRow(1);
  SortGridByColumn(&G, 0);
  EXPECT_EQ(G.GetRow(), 1);
  EXPECT_EQ(G.GetCells(0, G.GetRow()), "a");
  EXPECT_EQ(G.GetCells(0, 0), "Title");
}

TEST(GridSortOrder, EqualKeysDoNotKeepTheirTableOrder)
{
  // A smaller key after two equal ones carries the first of them past the second.
  struct TOrderCase {
    std::vector<String> Keys;
    std::vector<int> Order;
  };
  const TOrderCase OrderCases[] = {
      {{"b", "B", "a"}, {2, 1, 0}},
      {{"b", "a", "B"}, {1, 0, 2}},
      {{"b", "b", "b", "a", "a"}, {3, 4, 2, 0, 1}},
      {{}, {}},
      {{"x"}, {0}},
  };
  for (const TOrderCase& C : OrderCases) EXPECT_EQ(GridSortOrder(C.Keys), C.Order) << C.Keys.size() << " keys";
}

// Keys that already ascend (ignoring case) are left in place; keys that nearly do (one pair out
// of order anywhere, a smaller key after equal ones, a key equal to an earlier one, keys that
// ascend only by their bytes) still move as the exchange sort moves them.
TEST(GridSortOrder, KeysInOrderOrNearlySoEndAsTheExchangeSortLeavesThem)
{
  const std::vector<std::vector<String>> KeyLists = {
      {"3gp_aac_mp4", "3gp1_aac", "amv_mp2", "divx_mp3", "divx4_copy", "h264_5.1", "h264_appletv", "xvid_mp3"},
      {"", "a", "B", "c", "D"},
      {"a", "A", "b", "B"},
      {"a", "b", "c", "e", "d"},
      {"b", "a", "c", "d", "e"},
      {"a", "b", "c", "d", "a"},
      {"a", "c", "b", "d", "e"},
      {"a", "b", "B", "a", "c"},
      {"e", "d", "c", "b", "a"},
      {"x", "y"},
      {"y", "x"},
      {"B", "a", "c"},
      {"Zebra", "apple"},
  };
  for (const std::vector<String>& Keys : KeyLists) {
    THosted<TStringGrid> Host;
    TStringGrid& G = *Host.Grid;
    G.SetColCount(2);
    G.SetRowCount(static_cast<int>(Keys.size()));
    G.SetFixedRows(0);
    for (size_t R = 0; R < Keys.size(); ++R) {
      G.SetCells(0, static_cast<int>(R), std::to_string(R));
      G.SetCells(1, static_cast<int>(R), Keys[R]);
    }
    ExchangeSortGrid(&G, 1);
    std::vector<int> Want;
    for (size_t R = 0; R < Keys.size(); ++R) Want.push_back(std::stoi(G.GetCells(0, static_cast<int>(R))));
    EXPECT_EQ(GridSortOrder(Keys), Want) << Keys.front() << " ... " << Keys.back() << " (" << Keys.size() << " keys)";
  }
}

}  // namespace
