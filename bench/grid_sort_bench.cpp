// The shared grid sort and row deletion on the skinned string grid at 1k, 10k and 100k rows,
// each against the same work on a plain std::vector of rows: a stable sort by the same
// case-blind key, and the same deletions (every second row, from the top, so that each one
// moves the rest of the table). Deletion is timed both through the grid's own DeleteRow and
// through the program's DeleteGridRow. The exchange sort the program used before is timed at
// 1k rows for comparison. Keys repeat a lot (200 words in two cases), as real tables do.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "RatioRuns.h"
#include "core/qv_functions.h"
#include "skin/shell/SkinGrids.h"
#include "tests/support/ExchangeSortGrid.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;
using TGridWork = std::function<void(TskSkinStringGrid*)>;
using TVectorWork = std::function<void(TRows&)>;

TRows MakeRows(int Rows, int Cols)
{
  std::mt19937 Random(7);
  TRows T(static_cast<size_t>(Rows));
  for (int R = 0; R < Rows; ++R) {
    auto& Row = T[static_cast<size_t>(R)];
    String Key = "title " + std::to_string(Random() % 200);
    if (Random() % 2) Key[0] = 'T';
    Row.push_back(Key);
    for (int C = 1; C < Cols; ++C) Row.push_back("c" + std::to_string(C) + "r" + std::to_string(R));
  }
  return T;
}

// The rows below a title row.
std::unique_ptr<TskSkinStringGrid> MakeGrid(const TRows& T)
{
  auto G = std::make_unique<TskSkinStringGrid>(nullptr);
  G->SetColCount(static_cast<int>(T[0].size()));
  G->SetRowCount(static_cast<int>(T.size()) + 1);
  G->SetFixedRows(1);
  for (int R = 0; R < static_cast<int>(T.size()); ++R)
    for (int C = 0; C < static_cast<int>(T[0].size()); ++C)
      G->SetCells(C, R + 1, T[static_cast<size_t>(R)][static_cast<size_t>(C)]);
  return G;
}

// Ours on a fresh grid against Baseline on a fresh vector of the same rows.
void GridVsVector(const char* What, int Rows, int Cols, int Pairs, const char* Goal, const TGridWork& Ours,
                  const TVectorWork& Baseline)
{
  const TRows Source = MakeRows(Rows, Cols);
  std::unique_ptr<TskSkinStringGrid> G;
  TRows V;
  const auto R = qv::bench::AlternateRuns(
      Pairs,
      [&] {
        G = MakeGrid(Source);
        V = Source;
      },
      [&] { Ours(G.get()); }, [&] { Baseline(V); });
  char Line[96];
  std::snprintf(Line, sizeof Line, "%s %d rows x %d cols vs vector", What, Rows, Cols);
  qv::bench::PrintRatio(Line, R, Goal);
}

void SortByFirstColumn(TskSkinStringGrid* G) { SortGridByColumn(G, 0); }

void StableSortVector(TRows& V)
{
  std::stable_sort(V.begin(), V.end(), [](const auto& A, const auto& B) { return AnsiCompareText(A[0], B[0]) < 0; });
}

void DeleteRowEverySecond(TskSkinStringGrid* G)
{
  for (int Row = 1; Row < G->GetRowCount(); ++Row) G->DeleteRow(Row);
}

void DeleteGridRowEverySecond(TskSkinStringGrid* G)
{
  for (int Row = 1; Row < G->GetRowCount(); ++Row) DeleteGridRow(G, Row);
}

void EraseEverySecond(TRows& V)
{
  for (size_t Row = 0; Row < V.size(); ++Row) V.erase(V.begin() + static_cast<std::ptrdiff_t>(Row));
}

void OldSortRuns(int Rows, int Cols)
{
  const TRows Source = MakeRows(Rows, Cols);
  std::unique_ptr<TskSkinStringGrid> G;
  const auto R = qv::bench::AlternateRuns(
      3, [&] { G = MakeGrid(Source); }, [&] { ExchangeSortGrid(G.get(), 0); }, [&] { SortGridByColumn(G.get(), 0); });
  char What[80];
  std::snprintf(What, sizeof What, "exchange sort %d rows vs today's sort", Rows);
  qv::bench::PrintRatio(What, R, "(the old cost, for reference)");
}

}  // namespace

int main()
{
  OldSortRuns(1000, 8);
  GridVsVector("sort", 1000, 71, 11, "small constant factor", SortByFirstColumn, StableSortVector);
  GridVsVector("sort", 10000, 71, 7, "< 50 ms (left column)", SortByFirstColumn, StableSortVector);
  GridVsVector("sort", 100000, 8, 3, "n log n: about the 10k ratio", SortByFirstColumn, StableSortVector);
  const struct {
    const char* What;
    void (*Ours)(TskSkinStringGrid*);
  } Deletions[] = {{"DeleteRow, every 2nd of", DeleteRowEverySecond},
                   {"DeleteGridRow, every 2nd of", DeleteGridRowEverySecond}};
  for (const auto& D : Deletions) {
    GridVsVector(D.What, 1000, 71, 11, "<= 2", D.Ours, EraseEverySecond);
    GridVsVector(D.What, 10000, 71, 5, "<= 2", D.Ours, EraseEverySecond);
    GridVsVector(D.What, 100000, 8, 3, "<= 2", D.Ours, EraseEverySecond);
  }
  return 0;
}
