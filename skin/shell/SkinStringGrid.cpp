// The skinned draw grid (the core's hooks as events) and the skinned string grid (a text and
// an object per cell in sparse lists, row and column views, the text painting).
#include <algorithm>

#include "platform/vcl/GridRowOrder.h"
#include "skin/shell/SkinGridEditors.h"
#include "skin/shell/SkinGrids.h"

namespace {

// Raised by the line views' Delete and Insert.
const char* const SInsertDeleteGrid = "Cannot insert or delete rows from grid";

}  // namespace

// ----- TskSkinDrawGrid -----

void TskSkinDrawGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  // The draw grid paints nothing itself; the OnDrawCell handler draws each cell.
  if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

bool TskSkinDrawGrid::SelectCell(int ACol, int ARow) {
  // Selection is allowed unless the handler sets CanSelect to false.
  bool CanSelect = true;
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, CanSelect);
  return CanSelect;
}

String TskSkinDrawGrid::GetEditText(int ACol, int ARow) {
  String Value;
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, Value);
  return Value;
}

String TskSkinDrawGrid::GetEditMask(int ACol, int ARow) {
  String Value;
  if (OnGetEditMask) OnGetEditMask(this, ACol, ARow, Value);
  return Value;
}

void TskSkinDrawGrid::SetEditText(int ACol, int ARow, const String& Value) {
  if (OnSetEditText) OnSetEditText(this, ACol, ARow, Value);
}

void TskSkinDrawGrid::ColumnMoved(int FromIndex, int ToIndex) {
  if (OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
}

void TskSkinDrawGrid::RowMoved(int FromIndex, int ToIndex) {
  if (OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
}

void TskSkinDrawGrid::TopLeftChanged() {
  TskSkinCustomGrid::TopLeftChanged();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// ----- TskSkinStringGridStrings -----

TskSkinStringGridStrings::TskSkinStringGridStrings(TskSkinStringGrid* AGrid, int AIndex)
    : FGrid(AGrid), FIndex(AIndex) {}

// FIndex encodes the view: FIndex > 0 is row FIndex-1 (one line per column); FIndex < 0 is column
// -FIndex-1 (one line per row); 0 is empty. For example, row 2 is 3 and column 0 is -1.
int TskSkinStringGridStrings::GetCount() const {
  if (FIndex == 0) return 0;
  return FIndex > 0 ? FGrid->GetColCount() : FGrid->GetRowCount();
}

String TskSkinStringGridStrings::Get(int Index) const {
  if (FIndex == 0) return String();
  // With FIndex -3, Get(4) reads column 2, row 4.
  return FIndex > 0 ? FGrid->GetCells(Index, FIndex - 1) : FGrid->GetCells(-FIndex - 1, Index);
}

void TskSkinStringGridStrings::Put(int Index, const String& S) {
  if (FIndex == 0) return;
  if (FIndex > 0) FGrid->SetCells(Index, FIndex - 1, S);
  else FGrid->SetCells(-FIndex - 1, Index, S);
}

TObject* TskSkinStringGridStrings::GetObject(int Index) const {
  if (FIndex == 0) return nullptr;
  return FIndex > 0 ? FGrid->GetObjects(Index, FIndex - 1) : FGrid->GetObjects(-FIndex - 1, Index);
}

void TskSkinStringGridStrings::PutObject(int Index, TObject* AObject) {
  if (FIndex == 0) return;
  if (FIndex > 0) FGrid->SetObjects(Index, FIndex - 1, AObject);
  else FGrid->SetObjects(-FIndex - 1, Index, AObject);
}

void TskSkinStringGridStrings::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TStrings*>(Source);
  if (!S) {
    TStrings::Assign(Source);
    return;
  }
  // TStringsUpdate brackets the copy with SetUpdateState, so the grid repaints once at the end.
  TStringsUpdate Update(this);
  // Only the shorter count is copied: extra source lines are dropped, and extra cells keep their
  // values.
  const int N = std::min(S->GetCount(), GetCount());
  for (int I = 0; I < N; ++I) {
    Put(I, S->Get(I));
    PutObject(I, S->GetObject(I));
  }
}

// Fills the first empty cell and returns its index, or -1 if none; the grid never grows.
int TskSkinStringGridStrings::Add(const String& S) {
  for (int I = 0, N = GetCount(); I < N; ++I)
    if (Get(I).empty()) {
      Put(I, S);
      return I;
    }
  return -1;
}

void TskSkinStringGridStrings::Clear() {
  if (FIndex > 0) {
    const int Row = FIndex - 1;
    // A row with no stored list has nothing to clear.
    auto* L = static_cast<TStringSparseList*>(FGrid->FData->Get(Row));
    if (!L) return;
    // The stored items first, so that emptying them does not disturb the walk.
    std::vector<int> Stored;
    L->GetList()->ForAll([&](int Index, void*) {
      Stored.push_back(Index);
      return 0;
    });
    for (int Col : Stored) {
      FGrid->SetObjects(Col, Row, nullptr);
      FGrid->SetCells(Col, Row, "");
    }
  } else if (FIndex < 0) {
    const int Col = -FIndex - 1;
    // Every row is visited, whether or not it has a list.
    for (int I = GetCount() - 1; I >= 0; --I) {
      FGrid->SetObjects(Col, I, nullptr);
      FGrid->SetCells(Col, I, "");
    }
  }
}

// The number of lines is fixed by the grid's size.
void TskSkinStringGridStrings::Delete(int) { throw EInvalidGridOperation(SInsertDeleteGrid); }
void TskSkinStringGridStrings::Insert(int, const String&) { throw EInvalidGridOperation(SInsertDeleteGrid); }

void TskSkinStringGridStrings::SetUpdateState(bool Updating) { FGrid->SetUpdateState(Updating); }

// ----- TskSkinStringGrid -----

TskSkinStringGrid::TskSkinStringGrid(TComponent* AOwner)
    : TskSkinDrawGrid(AOwner),
      FData(new TSparseList(GetRowCount() > 256 ? SPALarge : SPASmall)),
      FRows(new TSparseList(GetRowCount() > 256 ? SPALarge : SPASmall)),
      FCols(new TSparseList(GetColCount() > 512 ? SPALarge : SPASmall)) {}

// The views are freed first, then each row's list, then the three sparse lists.
TskSkinStringGrid::~TskSkinStringGrid() {
  auto FreeViews = [](int, void* P) {
    delete static_cast<TskSkinStringGridStrings*>(P);
    return 0;
  };
  FRows->ForAll(FreeViews);
  FCols->ForAll(FreeViews);
  FData->ForAll([](int, void* P) {
    delete static_cast<TStringSparseList*>(P);
    return 0;
  });
  delete FRows;
  delete FCols;
  delete FData;
  FRows = FCols = FData = nullptr;
}

// A row's list is made on first write; if storing it fails, it is deleted rather than leaked.
TStringSparseList* TskSkinStringGrid::EnsureDataRow(int ARow) {
  auto* L = static_cast<TStringSparseList*>(FData->Get(ARow));
  if (!L) {
    L = new TStringSparseList(GetColCount() > 512 ? SPALarge : SPASmall);
    try {
      FData->Put(ARow, L);
    } catch (...) {
      delete L;
      throw;
    }
  }
  return L;
}

// Each written cell makes sure its row view and column view exist.
void TskSkinStringGrid::EnsureColRow(int ACol, int ARow) {
  if (!FCols->Get(ACol)) {
    auto* V = new TskSkinStringGridStrings(this, -ACol - 1);
    try {
      FCols->Put(ACol, V);
    } catch (...) {
      delete V;
      throw;
    }
  }
  if (!FRows->Get(ARow)) {
    auto* V = new TskSkinStringGridStrings(this, ARow + 1);
    try {
      FRows->Put(ARow, V);
    } catch (...) {
      delete V;
      throw;
    }
  }
}

void TskSkinStringGrid::CellUpdated(int ACol, int ARow) {
  // During a batch, the cell is only marked for one repaint at the end.
  if (FUpdating) FNeedsRepaint = true;
  else InvalidateCell(ACol, ARow);
  // The current cell's editor is refreshed, except while SetEditText is writing the editor's own
  // text.
  if (ACol == GetCol() && ARow == GetRow() && FEditUpdate == 0) InvalidateEditor();
}

void TskSkinStringGrid::SetUpdateState(bool Value) {
  FUpdating = Value;
  // Ending a batch with changes repaints the whole grid once.
  if (!Value && FNeedsRepaint) {
    InvalidateGrid();
    FNeedsRepaint = false;
  }
}

String TskSkinStringGrid::GetCells(int ACol, int ARow) const {
  auto* L = static_cast<TStringSparseList*>(FData->Get(ARow));
  return L ? L->Get(ACol) : String();
}

const String& TskSkinStringGrid::GetCellRef(int ACol, int ARow) const {
  // A missing row gives a reference to a shared empty string instead of a copy.
  static const String None;
  auto* L = static_cast<TStringSparseList*>(FData->Get(ARow));
  return L ? L->GetRef(ACol) : None;
}

void TskSkinStringGrid::GetRowRefs(int ARow, int Count, const String** Out) const {
  static const String None;
  if (auto* L = static_cast<TStringSparseList*>(FData->Get(ARow))) L->GetRefs(Count, Out);
  else std::fill_n(Out, std::max(Count, 0), &None);
}

// The copy is moved into the storing overload.
void TskSkinStringGrid::SetCells(int ACol, int ARow, const String& Value) { SetCells(ACol, ARow, String(Value)); }

void TskSkinStringGrid::SetCells(int ACol, int ARow, String&& Value) {
  // Records that data may lie past the column count; the flag is passed to the row reorder and
  // drop helpers.
  if (ACol >= GetColCount()) FCellsPastColumns = true;
  EnsureDataRow(ARow)->PutMoved(ACol, std::move(Value));
  EnsureColRow(ACol, ARow);
  CellUpdated(ACol, ARow);
}

TObject* TskSkinStringGrid::GetObjects(int ACol, int ARow) const {
  auto* L = static_cast<TStringSparseList*>(FData->Get(ARow));
  return L ? L->GetObject(ACol) : nullptr;
}

void TskSkinStringGrid::SetObjects(int ACol, int ARow, TObject* Value) {
  if (ACol >= GetColCount()) FCellsPastColumns = true;
  EnsureDataRow(ARow)->PutObject(ACol, Value);
  EnsureColRow(ACol, ARow);
  CellUpdated(ACol, ARow);
}

TStrings* TskSkinStringGrid::GetRows(int ARow) {
  auto* V = static_cast<TskSkinStringGridStrings*>(FRows->Get(ARow));
  if (!V) {
    V = new TskSkinStringGridStrings(this, ARow + 1);
    try {
      FRows->Put(ARow, V);
    } catch (...) {
      delete V;
      throw;
    }
  }
  return V;
}

TStrings* TskSkinStringGrid::GetCols(int ACol) {
  auto* V = static_cast<TskSkinStringGridStrings*>(FCols->Get(ACol));
  if (!V) {
    V = new TskSkinStringGridStrings(this, -ACol - 1);
    try {
      FCols->Put(ACol, V);
    } catch (...) {
      delete V;
      throw;
    }
  }
  return V;
}

void TskSkinStringGrid::ReorderRows(int First, const std::vector<int>& Order) {
  if (Order.empty()) return;
  ReorderStringRows(FData, First, Order, GetColCount(), FCellsPastColumns);
  if (FUpdating) FNeedsRepaint = true;
  else InvalidateGrid();
  // The editor is refreshed only if the current row lies in the reordered block: First 5 with 3
  // entries covers rows 5 to 7.
  if (FEditUpdate == 0 && GetRow() >= First && GetRow() - First < static_cast<int>(Order.size())) InvalidateEditor();
}

void TskSkinStringGrid::DeleteRowCells(int ARow, int ALast) {
  // The range ARow to ALast is inclusive; a reversed or negative range does nothing.
  if (ARow < 0 || ALast < ARow) return;
  DropStringRow(FData, ARow, ALast, GetColCount(), FCellsPastColumns);
  if (FUpdating) FNeedsRepaint = true;
  else InvalidateGrid();
  if (FEditUpdate == 0 && GetRow() >= ARow && GetRow() <= ALast) InvalidateEditor();
}

void TskSkinStringGrid::SizeChanged(int OldColCount, int OldRowCount) {
  // Shrinking the columns leaves the old cells stored past the new count.
  if (GetColCount() < OldColCount) FCellsPastColumns = true;
  TskSkinDrawGrid::SizeChanged(OldColCount, OldRowCount);
}

void TskSkinStringGrid::ColumnMoved(int FromIndex, int ToIndex) {
  // Without a width array the core does not check the columns: one may lie past the count.
  if (std::max(FromIndex, ToIndex) >= GetColCount()) FCellsPastColumns = true;
  // Each stored row moves its own cell; rows without a list are skipped.
  FData->ForAll([&](int, void* P) {
    static_cast<TStringSparseList*>(P)->Move(FromIndex, ToIndex);
    return 0;
  });
  InvalidateGrid();
  TskSkinDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TskSkinStringGrid::RowMoved(int FromIndex, int ToIndex) {
  // Whole row lists move with their row.
  FData->Move(FromIndex, ToIndex);
  InvalidateGrid();
  TskSkinDrawGrid::RowMoved(FromIndex, ToIndex);
}

String TskSkinStringGrid::GetEditText(int ACol, int ARow) {
  // Starts from the cell's text, which OnGetEditText may replace.
  String Value = GetCells(ACol, ARow);
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, Value);
  return Value;
}

void TskSkinStringGrid::SetEditText(int ACol, int ARow, const String& Value) {
  // FEditUpdate keeps CellUpdated from refreshing the editor being typed in; it is decremented on
  // both paths.
  ++FEditUpdate;
  try {
    // Only a changed value is written, so an unchanged edit causes no repaint.
    if (Value != GetCells(ACol, ARow)) SetCells(ACol, ARow, Value);
  } catch (...) {
    --FEditUpdate;
    throw;
  }
  --FEditUpdate;
  TskSkinDrawGrid::SetEditText(ACol, ARow, Value);
}

void TskSkinStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  if (GetDefaultDrawing()) {
    TCanvas* C = GetCanvas();
    if (OnGetCellParam) {
      // The current canvas colours are the defaults the handler may change; the background is
      // filled only if it sets FillBG.
      TColor FontColor = C->GetFont()->GetColor();
      TColor BGColor = C->GetBrush()->GetColor();
      bool FillBG = false;
      OnGetCellParam(this, ACol, ARow, AState, BGColor, FillBG, FontColor);
      C->GetFont()->SetColor(FontColor);
      if (FillBG) {
        C->GetBrush()->SetColor(BGColor);
        C->FillRect(ARect);
      }
    }
    const TRect R = GetTextRect(ARect, AState);
    String Text = GetCells(ACol, ARow);
    if (OnGetCellText) OnGetCellText(this, ACol, ARow, Text);
    C->GetBrush()->SetStyle(bsClear);
    const int TH = C->TextHeight(Text);
    // Centres the text vertically: a top of 10, a bottom of 30 and a text height of 14 give 10 +
    // 10 - 7 = 13.
    const int Y = R.top + (R.bottom - R.top) / 2 - TH / 2;
    // The text is inset 2 pixels from the left.
    C->TextRect(R, R.left + 2, Y, Text);
    // The brush style goes back to solid after transparent text.
    C->GetBrush()->SetStyle(bsSolid);
  }
  // OnDrawCell runs after the default painting, or on its own when default drawing is off.
  TskSkinDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}
