/*
 * Moves whole row lists through the row store. Without cells past the columns, a reorder is one
 * Put per row. Otherwise each row's tail cells are lifted out of their lists first and put back at
 * their old row numbers once the lists have moved. DropStringRow rotates the range and frees the
 * cells that end up at Last inside the columns.
 */
#include "platform/vcl/GridRowOrder.h"

#include <memory>
#include <utility>

namespace {

// The cells of one row at ColCount and beyond, taken out of their list.
struct TRowTail {
  int Row = 0;
  TSPAQuantum Quantum = SPASmall;
  std::vector<std::pair<int, void*>> Items;  // column, TStrItem
};

}  // namespace

void ReorderStringRows(TSparseList* Rows, int First, const std::vector<int>& Order, int ColCount,
                       bool CellsPastColumns)
{
  const int N = static_cast<int>(Order.size());
  std::vector<TStringSparseList*> Old(Order.size());
  // Old is a snapshot, because Put overwrites slots that a later K still reads through Order.
  for (int K = 0; K < N; ++K) Old[static_cast<size_t>(K)] = static_cast<TStringSparseList*>(Rows->Get(First + K));
  if (!CellsPastColumns) {
    for (int K = 0; K < N; ++K) Rows->Put(First + K, Old[static_cast<size_t>(Order[static_cast<size_t>(K)])]);
    return;
  }

  // The tails and the lists they need are gathered before the first row moves.
  std::vector<TRowTail> Tails;
  for (int K = 0; K < N; ++K) {
    TStringSparseList* L = Old[static_cast<size_t>(K)];
    if (!L || L->GetCount() <= ColCount) continue;
    TRowTail T;
    T.Row = First + K;
    T.Quantum = L->GetList()->GetQuantum();
    for (int C = ColCount; C < L->GetCount(); ++C)
      if (void* Item = L->GetList()->Get(C)) T.Items.emplace_back(C, Item);
    Tails.push_back(std::move(T));
  }
  // A tail whose row receives no list gets a fresh one.
  std::vector<std::unique_ptr<TStringSparseList>> Fresh(Tails.size());
  for (size_t I = 0; I < Tails.size(); ++I) {
    const int K = Tails[I].Row - First;
    // The list arriving at this row is the one Order names for it. When that source row was empty,
    // the tail needs a list of its own.
    if (!Old[static_cast<size_t>(Order[static_cast<size_t>(K)])])
      Fresh[I] = std::make_unique<TStringSparseList>(Tails[I].Quantum);
  }

  for (const TRowTail& T : Tails)
    for (const auto& [Col, Item] : T.Items) Old[static_cast<size_t>(T.Row - First)]->GetList()->Put(Col, nullptr);
  for (int K = 0; K < N; ++K) Rows->Put(First + K, Old[static_cast<size_t>(Order[static_cast<size_t>(K)])]);
  for (size_t I = 0; I < Tails.size(); ++I) {
    if (Fresh[I]) Rows->Put(Tails[I].Row, Fresh[I].release());
    auto* L = static_cast<TStringSparseList*>(Rows->Get(Tails[I].Row));
    for (const auto& [Col, Item] : Tails[I].Items) L->GetList()->Put(Col, Item);
  }
}

void DropStringRow(TSparseList* Rows, int Row, int Last, int ColCount, bool CellsPastColumns)
{
  if (!CellsPastColumns) {
    auto* Dropped = static_cast<TStringSparseList*>(Rows->Get(Row));
    Rows->Move(Row, Last);
    Rows->Put(Last, nullptr);
    delete Dropped;
    return;
  }
  std::vector<int> Order(static_cast<size_t>(Last - Row + 1));
  // Row 3 with Last 5 gives Order {1, 2, 0}: rows 4 and 5 move up, and row 3's list ends at 5.
  for (size_t K = 0; K + 1 < Order.size(); ++K) Order[K] = static_cast<int>(K) + 1;
  Order.back() = 0;
  ReorderStringRows(Rows, Row, Order, ColCount, true);
  if (auto* L = static_cast<TStringSparseList*>(Rows->Get(Last))) {
    TSparseList* Cells = L->GetList();
    for (int C = 0; C < ColCount && C < Cells->GetCount(); ++C)
      if (void* Item = Cells->Get(C)) {
        Cells->Put(C, nullptr);
        delete static_cast<TStrItem*>(Item);
      }
  }
}
