/*
 * Lays out, paints and drives a grid control. TAxis works out one direction of the layout from a
 * count, extents, line width and the first scrolled cell, and every geometry query (cell
 * rectangles, hit tests, scroll ranges, visible counts) builds a fresh axis from the grid's fields
 * through Horz and Vert. FCurrent and FAnchor span the selection; setters clamp them and FTopLeft,
 * then call UpdateScrollRange and Invalidate. Mouse and key handlers step through the sizing,
 * moving and selecting states of FGridState. The in-place editor is made on first show and reads
 * and writes cell text through GetEditText and SetEditText. TStringGrid keeps its texts in a
 * sparse list of row lists that the row order helpers move.
 */
#include "platform/vcl/Grids.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/GridRowOrder.h"

namespace {

const char* const SGridIndexOutOfRange = "Grid index out of range";
const char* const SFixedColTooBig = "Fixed column count must be less than column count";
const char* const SFixedRowTooBig = "Fixed row count must be less than row count";
const char* const SInsertDeleteGrid = "Cannot insert or delete rows from grid";

[[noreturn]] void InvalidOp(const char* Message) { throw EInvalidGridOperation(Message); }

// Where index I ends up when the entry at From moves to To.
int MovedIndex(int I, int From, int To) {
  // Moving 2 to 5 maps 2 to 5, 3 to 2, 5 to 4 and leaves 6 alone. Moving 5 to 2 maps 2 to 3, 4 to
  // 5 and 5 to 2.
  if (I == From) return To;
  if (From < To && I > From && I <= To) return I - 1;
  if (From > To && I >= To && I < From) return I + 1;
  return I;
}

// Pixels around a column or row edge where a press starts sizing.
constexpr int SizingSlack = 2;

}  // namespace

// One direction of the layout: the cells of an axis, the fixed ones first, then the scrollable
// ones from First on. Each cell is followed by a line of LineWidth pixels; a cell of negative
// extent takes no room at all.
struct TCustomGrid::TAxis {
  int Count;
  int Fixed;
  // The first scrollable cell shown right after the fixed ones; Horz and Vert take it from
  // FTopLeft.
  int First;
  // An empty vector means every cell has Default. Otherwise it holds one entry per cell, which
  // ChangeSize and the width and height setters keep at Count.
  const std::vector<int>* Extents;
  int Default;
  int LineWidth;
  // The client width or height. Cells starting at or past it count as not shown.
  int ClientExtent;

  int Extent(int I) const { return Extents->empty() ? Default : (*Extents)[static_cast<size_t>(I)]; }
  // The room of cell I with its line.
  int Step(int I) const {
    int E = Extent(I);
    // With extent 20 and LineWidth 1 a cell takes 21 pixels; an extent of -1 takes 0, so a hidden
    // cell adds nothing to any position.
    return E < 0 ? 0 : E + LineWidth;
  }
  int FixedBoundary() const {
    int P = 0;
    for (int I = 0; I < Fixed; ++I) P += Step(I);
    return P;
  }
  // The start of cell I, or -1 when it is scrolled out of view (or past the end of the client).
  int Position(int I) const {
    if (I < 0 || I >= Count) return -1;
    int P = 0;
    if (I < Fixed) {
      for (int J = 0; J < I; ++J) P += Step(J);
      return P;
    }
    if (I < First) return -1;
    P = FixedBoundary();
    // The walk stops once P reaches the client. With a fixed boundary of 21, First 3 and steps of
    // 21 in a client of 100, cell 6 starts at 84 and cell 7 would start at 105, so it gets -1.
    for (int J = First; J < I && P < ClientExtent; ++J) P += Step(J);
    return P < ClientExtent ? P : -1;
  }
  // The cell at coordinate X, -1 when none (the line after a cell belongs to the cell).
  int CellAt(int X) const {
    if (X < 0) return -1;
    int P = 0;
    for (int I = 0; I < Fixed; ++I) {
      if (X < P + Step(I)) return I;
      P += Step(I);
    }
    for (int I = First; I < Count && P < ClientExtent; ++I) {
      // The X bound rejects points past the client inside a partly shown last cell.
      if (X < P + Step(I) && X < ClientExtent) return I;
      P += Step(I);
    }
    return -1;
  }
  // The last scrollable cell wholly shown (at least First).
  int LastFullVisible() const {
    // Fixed boundary 21, steps 21, client 100: the running end is 42, 63, 84 and then 105, which
    // breaks, so the last full cell is First + 2. First is returned even when it does not fit
    // whole.
    int P = FixedBoundary();
    int Last = First;
    for (int I = First; I < Count; ++I) {
      P += Step(I);
      if (P > ClientExtent) break;
      Last = I;
    }
    return Last;
  }
  // The largest First that still leaves no room unused after the last cell.
  int MaxFirst() const {
    // Walks back from the last cell while the summed steps fit the room. Count 10, Fixed 1, steps
    // 21, client 100 give a room of 79: cells 9, 8 and 7 sum to 63, cell 6 would make 84, so the
    // result is 7. When even the last cell does not fit, it stays Count - 1.
    int Room = ClientExtent - FixedBoundary();
    int P = 0;
    int Result = Count - 1;
    for (int I = Count - 1; I >= Fixed; --I) {
      P += Step(I);
      if (P > Room) break;
      Result = I;
    }
    return std::max(Result, Fixed);
  }
  // The end of the last shown cell and its line.
  int Boundary() const {
    int P = FixedBoundary();
    for (int I = First; I < Count && P < ClientExtent; ++I) P += Step(I);
    // Includes the line of a partly shown cell, cut at the client edge.
    return std::min(P, ClientExtent);
  }
};

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = csCaptureMouse | csOpaque | csDoubleClicks;
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  FWidth = 320;
  FHeight = 120;
}

TCustomGrid::~TCustomGrid() {
  // The editor goes first, while the grid it talks to is still whole.
  TInplaceEdit* E = FInplaceEdit;
  FInplaceEdit = nullptr;
  delete E;
}

TCustomGrid::TAxis TCustomGrid::Horz() {
  // A column's line counts only when vertical lines are drawn (and a row's only for horizontal
  // ones), so turning the lines off also shrinks every step.
  int LW = (FOptions & goVertLine) ? FGridLineWidth : 0;
  return TAxis{FColCount, FFixedCols, FTopLeft.X, &FColWidths, FDefaultColWidth, LW, GetClientWidth()};
}

TCustomGrid::TAxis TCustomGrid::Vert() {
  int LW = (FOptions & goHorzLine) ? FGridLineWidth : 0;
  return TAxis{FRowCount, FFixedRows, FTopLeft.Y, &FRowHeights, FDefaultRowHeight, LW, GetClientHeight()};
}

void TCustomGrid::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP;
  // The scroll bars come from the window style, which is why SetScrollBars and SetBorderStyle
  // recreate the window.
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
  Params.WindowClass.style |= CS_DBLCLKS;
  // Without whole-window redraws on resize, Paint fills the room past the last cell itself.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomGrid::CreateWnd() {
  TCustomControl::CreateWnd();
  // UpdateScrollRange does nothing without a handle, so the bars are first set here.
  UpdateScrollRange();
}

// ----- counts and extents -----

void TCustomGrid::ChangeSize(int NewColCount, int NewRowCount) {
  int OldCols = FColCount, OldRows = FRowCount;
  if (NewColCount == OldCols && NewRowCount == OldRows) return;
  auto Resize = [](std::vector<int>& V, int N, int Default) {
    // An empty vector stays empty (every cell on the default); otherwise new cells take the
    // default.
    if (!V.empty()) V.resize(static_cast<size_t>(N), Default);
  };
  Resize(FColWidths, NewColCount, FDefaultColWidth);
  Resize(FRowHeights, NewRowCount, FDefaultRowHeight);
  FColCount = NewColCount;
  FRowCount = NewRowCount;
  auto Clamp = [this](TGridCoord& C) {
    // SetColCount and SetRowCount lower the fixed counts first, so the lower bound of std::clamp
    // never exceeds the upper one.
    C.X = std::clamp(C.X, FFixedCols, FColCount - 1);
    C.Y = std::clamp(C.Y, FFixedRows, FRowCount - 1);
  };
  Clamp(FCurrent);
  Clamp(FAnchor);
  if (FOptions & goRowSelect) FAnchor.X = FColCount - 1;
  // SizeChanged is a hook for subclasses (TStringGrid notes cells left past a lowered column
  // count) and runs before the top-left is clamped.
  SizeChanged(OldCols, OldRows);
  ClampTopLeft();
  UpdateScrollRange();
  Invalidate();
}

void TCustomGrid::SetColCount(int Value) {
  if (Value < 1) Value = 1;
  // With 3 fixed columns, SetColCount(2) first makes 1 fixed, while FColCount is still the old
  // count that SetFixedCols checks against.
  if (Value <= FFixedCols) SetFixedCols(Value - 1);
  ChangeSize(Value, FRowCount);
}

void TCustomGrid::SetRowCount(int Value) {
  if (Value < 1) Value = 1;
  if (Value <= FFixedRows) SetFixedRows(Value - 1);
  ChangeSize(FColCount, Value);
}

void TCustomGrid::SetFixedCols(int Value) {
  if (Value < 0) InvalidOp(SGridIndexOutOfRange);
  if (Value >= FColCount) InvalidOp(SFixedColTooBig);
  if (Value == FFixedCols) return;
  FFixedCols = Value;
  // A new fixed count sends the view, the current cell and the anchor to the first scrollable
  // column. Under row select the anchor sits on the last column so the row spans all columns.
  FTopLeft.X = Value;
  FCurrent.X = Value;
  FAnchor.X = (FOptions & goRowSelect) ? FColCount - 1 : Value;
  UpdateScrollRange();
  Invalidate();
}

void TCustomGrid::SetFixedRows(int Value) {
  if (Value < 0) InvalidOp(SGridIndexOutOfRange);
  if (Value >= FRowCount) InvalidOp(SFixedRowTooBig);
  if (Value == FFixedRows) return;
  FFixedRows = Value;
  FTopLeft.Y = Value;
  FCurrent.Y = Value;
  FAnchor.Y = Value;
  UpdateScrollRange();
  Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int Value) {
  FDefaultColWidth = Value;
  // Dropping the per-column widths puts every column on the new default.
  FColWidths.clear();
  ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int Value) {
  FDefaultRowHeight = Value;
  FRowHeights.clear();
  RowHeightsChanged();
}

int TCustomGrid::GetColWidths(int Index) const {
  if (FColWidths.empty() || Index < 0 || Index >= FColCount) return FDefaultColWidth;
  return FColWidths[static_cast<size_t>(Index)];
}

void TCustomGrid::SetColWidths(int Index, int Value) {
  if (Index < 0 || Index >= FColCount) InvalidOp(SGridIndexOutOfRange);
  // The first explicit width expands the vector to one entry per column, each at the default.
  if (FColWidths.empty()) FColWidths.assign(static_cast<size_t>(FColCount), FDefaultColWidth);
  if (FColWidths[static_cast<size_t>(Index)] == Value) return;
  FColWidths[static_cast<size_t>(Index)] = Value;
  ColWidthsChanged();
}

int TCustomGrid::GetRowHeights(int Index) const {
  if (FRowHeights.empty() || Index < 0 || Index >= FRowCount) return FDefaultRowHeight;
  return FRowHeights[static_cast<size_t>(Index)];
}

void TCustomGrid::SetRowHeights(int Index, int Value) {
  if (Index < 0 || Index >= FRowCount) InvalidOp(SGridIndexOutOfRange);
  if (FRowHeights.empty()) FRowHeights.assign(static_cast<size_t>(FRowCount), FDefaultRowHeight);
  if (FRowHeights[static_cast<size_t>(Index)] == Value) return;
  FRowHeights[static_cast<size_t>(Index)] = Value;
  RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(int Value) {
  // A negative width is taken as 0, which hides the lines.
  Value = std::max(Value, 0);
  if (Value == FGridLineWidth) return;
  FGridLineWidth = Value;
  ClampTopLeft();
  UpdateScrollRange();
  Invalidate();
}

void TCustomGrid::SetFixedColor(TColor Value) {
  if (Value == FFixedColor) return;
  FFixedColor = Value;
  Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions Value) {
  if (Value == FOptions) return;
  FOptions = Value;
  // Row select pins the anchor to the last column; dropping range select collapses the selection
  // to the current cell.
  if (FOptions & goRowSelect) FAnchor.X = FColCount - 1;
  else if ((FOptions & goRangeSelect) == 0) FAnchor = FCurrent;
  ClampTopLeft();
  UpdateScrollRange();
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  RecreateWnd();
}

void TCustomGrid::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TCustomGrid::SetDefaultDrawing(bool Value) {
  if (Value == FDefaultDrawing) return;
  FDefaultDrawing = Value;
  Invalidate();
}

void TCustomGrid::ColWidthsChanged() {
  ClampTopLeft();
  UpdateScrollRange();
  Invalidate();
}

void TCustomGrid::RowHeightsChanged() {
  ClampTopLeft();
  UpdateScrollRange();
  Invalidate();
}

void TCustomGrid::SizeChanged(int, int) {}

// ----- current cell, selection and scrolling -----

bool TCustomGrid::SelectCell(int, int) { return true; }

void TCustomGrid::TopLeftChanged() {
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

TGridRect TCustomGrid::GetSelection() const {
  // Current and anchor may be any two corners, so the rectangle is normalised.
  TGridRect R{std::min(FCurrent.X, FAnchor.X), std::min(FCurrent.Y, FAnchor.Y), std::max(FCurrent.X, FAnchor.X),
              std::max(FCurrent.Y, FAnchor.Y)};
  if (FOptions & goRowSelect) {
    // Under row select the selection covers every scrollable column, whatever X the two corners
    // hold.
    R.Left = FFixedCols;
    R.Right = FColCount - 1;
  }
  return R;
}

void TCustomGrid::SetSelection(const TGridRect& Value) {
  // Fixed cells pass this check. Left and Top become the anchor, Right and Bottom the current
  // cell; without range select only the Right, Bottom cell stays selected.
  auto Inside = [this](int C, int R) { return C >= 0 && R >= 0 && C < FColCount && R < FRowCount; };
  if (!Inside(Value.Left, Value.Top) || !Inside(Value.Right, Value.Bottom)) InvalidOp(SGridIndexOutOfRange);
  FAnchor = TGridCoord{Value.Left, Value.Top};
  FCurrent = TGridCoord{Value.Right, Value.Bottom};
  if ((FOptions & goRangeSelect) == 0) FAnchor = FCurrent;
  if (FOptions & goRowSelect) FAnchor.X = FColCount - 1;
  ScrollIntoView(FCurrent.X, FCurrent.Y);
  Invalidate();
}

bool TCustomGrid::InSelection(int ACol, int ARow) const {
  TGridRect S = GetSelection();
  return ACol >= S.Left && ACol <= S.Right && ARow >= S.Top && ARow <= S.Bottom;
}

void TCustomGrid::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show) {
  if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) InvalidOp(SGridIndexOutOfRange);
  // A SelectCell veto leaves the current cell, anchor and view unchanged.
  if (!SelectCell(ACol, ARow)) return;
  FCurrent = TGridCoord{ACol, ARow};
  // An editing grid always collapses the anchor, so it never holds a range.
  if (MoveAnchor || (FOptions & goRangeSelect) == 0 || (FOptions & goEditing)) FAnchor = FCurrent;
  if (FOptions & goRowSelect) FAnchor.X = FColCount - 1;
  if (Show) ScrollIntoView(ACol, ARow);
  Invalidate();
  // With goAlwaysShowEditor the editor follows the new cell; otherwise an open editor closes on
  // any move.
  if (FOptions & goAlwaysShowEditor) UpdateEdit();
  else if (FEditorMode) HideEditor();
}

void TCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor) {
  MoveCurrent(ACol, ARow, MoveAnchor, true);
  // Click fires after the move, so its handlers see the new cell.
  Click();
}

void TCustomGrid::SetCol(int Value) {
  if (Value != FCurrent.X) FocusCell(Value, FCurrent.Y, true);
}

void TCustomGrid::SetRow(int Value) {
  if (Value != FCurrent.Y) FocusCell(FCurrent.X, Value, true);
}

TGridCoord TCustomGrid::MaxTopLeft() { return TGridCoord{Horz().MaxFirst(), Vert().MaxFirst()}; }

void TCustomGrid::MoveTopLeft(int ALeft, int ATop) {
  TGridCoord Max = MaxTopLeft();
  // Raising the upper bound to the fixed count keeps std::clamp's bounds in order.
  ALeft = std::clamp(ALeft, FFixedCols, std::max(FFixedCols, Max.X));
  ATop = std::clamp(ATop, FFixedRows, std::max(FFixedRows, Max.Y));
  if (ALeft == FTopLeft.X && ATop == FTopLeft.Y) return;
  FTopLeft = TGridCoord{ALeft, ATop};
  UpdateScrollRange();
  Invalidate();
  // The current cell moved on screen, so the visible editor follows it; Move hides it when the
  // cell has scrolled out of view.
  if (FInplaceEdit && FInplaceEdit->GetVisible()) FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
  TopLeftChanged();
}

void TCustomGrid::ClampTopLeft() {
  TGridCoord Max = MaxTopLeft();
  TGridCoord T{std::clamp(FTopLeft.X, FFixedCols, std::max(FFixedCols, Max.X)),
               std::clamp(FTopLeft.Y, FFixedRows, std::max(FFixedRows, Max.Y))};
  // Only a top-left outside the current range changes here, for example after columns shrink or
  // the client grows.
  if (T == FTopLeft) return;
  FTopLeft = T;
  Invalidate();
  TopLeftChanged();
}

void TCustomGrid::SetLeftCol(int Value) { MoveTopLeft(Value, FTopLeft.Y); }
void TCustomGrid::SetTopRow(int Value) { MoveTopLeft(FTopLeft.X, Value); }

void TCustomGrid::ScrollIntoView(int ACol, int ARow) {
  TGridCoord T = FTopLeft;
  auto Fit = [](const TAxis& A, int Cell, int& First) {
    // Fixed cells are always in view. A cell before First becomes First, and a cell already shown
    // whole leaves First alone.
    if (Cell < A.Fixed) return;
    if (Cell < First) {
      First = Cell;
      return;
    }
    TAxis B = A;
    B.First = First;
    if (B.LastFullVisible() >= Cell) return;
    // The smallest first cell that still shows Cell whole (Cell itself when it is too big).
    int Room = A.ClientExtent - A.FixedBoundary(), P = 0;
    // With a room of 79 and steps of 21, Cell 9 gives First 7: cells 9, 8 and 7 fit in 63, and
    // adding 6 would make 84.
    First = Cell;
    for (int I = Cell; I >= A.Fixed; --I) {
      P += A.Step(I);
      if (P > Room) break;
      First = I;
    }
  };
  // Row select never scrolls sideways to follow the cell; the arrow keys scroll it instead.
  if ((FOptions & goRowSelect) == 0) Fit(Horz(), ACol, T.X);
  Fit(Vert(), ARow, T.Y);
  MoveTopLeft(T.X, T.Y);
}

int TCustomGrid::GetVisibleColCount() {
  TAxis A = Horz();
  // LastFullVisible is at least First, so the count is at least 1 even when nothing fits whole.
  return A.LastFullVisible() - A.First + 1;
}

int TCustomGrid::GetVisibleRowCount() {
  TAxis A = Vert();
  return A.LastFullVisible() - A.First + 1;
}

int TCustomGrid::GetGridWidth() { return Horz().Boundary(); }
int TCustomGrid::GetGridHeight() { return Vert().Boundary(); }

void TCustomGrid::UpdateScrollRange() {
  // Setting a bar can show or hide it, which resizes the client and reaches Resize and then this
  // method again; the flag turns that inner call away.
  if (!HandleAllocated() || FUpdatingScrollBars) return;
  FUpdatingScrollBars = true;
  auto Apply = [this](int Bar, int Range, int Pos) {
    SCROLLINFO SI{};
    SI.cbSize = sizeof(SI);
    SI.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    SI.nMin = 0;
    // The range counts scroll steps from the fixed cells: with 1 fixed column and MaxFirst 7 it is
    // 0 to 6, and a left column of 3 sits at position 2.
    SI.nMax = std::max(Range, 0);
    SI.nPage = 0;
    SI.nPos = std::clamp(Pos, 0, SI.nMax);
    SetScrollInfo(GetHandle(), Bar, &SI, TRUE);
  };
  // Showing or hiding a bar changes the client size, which can change the ranges again.
  for (int Pass = 0; Pass < 2; ++Pass) {
    TGridCoord Max = MaxTopLeft();
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
      Apply(SB_HORZ, (FOptions & goRowSelect) ? 0 : Max.X - FFixedCols, FTopLeft.X - FFixedCols);
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) Apply(SB_VERT, Max.Y - FFixedRows, FTopLeft.Y - FFixedRows);
  }
  FUpdatingScrollBars = false;
  // Once the client size has settled after both passes, the top-left is brought back into range.
  ClampTopLeft();
}

void TCustomGrid::ScrollMessage(bool Vertical, WORD Code, int Pos) {
  int First = Vertical ? FTopLeft.Y : FTopLeft.X;
  int Fixed = Vertical ? FFixedRows : FFixedCols;
  // A page is at least one cell, so the page keys always move.
  int Page = std::max(1, Vertical ? GetVisibleRowCount() : GetVisibleColCount());
  int Max = Vertical ? MaxTopLeft().Y : MaxTopLeft().X;
  int New = First;
  switch (Code) {
    case SB_LINEUP: New = First - 1; break;
    case SB_LINEDOWN: New = First + 1; break;
    case SB_PAGEUP: New = First - Page; break;
    case SB_PAGEDOWN: New = First + Page; break;
    case SB_THUMBTRACK:
      // Without thumb tracking, a drag scrolls nothing until SB_THUMBPOSITION arrives on release.
      if ((FOptions & goThumbTracking) == 0) return;
      // Bar positions are relative to the fixed cells, as UpdateScrollRange sets them: with 1
      // fixed row, position 4 makes row 5 the first.
      New = Fixed + Pos;
      break;
    case SB_THUMBPOSITION: New = Fixed + Pos; break;
    case SB_TOP: New = Fixed; break;
    case SB_BOTTOM: New = Max; break;
    default: return;
  }
  // MoveTopLeft clamps New, so a line up at the first cell does nothing.
  if (Vertical) MoveTopLeft(FTopLeft.X, New);
  else MoveTopLeft(New, FTopLeft.Y);
}

// ----- geometry -----

TRect TCustomGrid::CellRect(int ACol, int ARow) {
  TAxis H = Horz(), V = Vert();
  int X = H.Position(ACol), Y = V.Position(ARow);
  // Cells that are hidden or scrolled out get an empty rectangle, which InvalidateCell skips and
  // the editor's Move treats as a reason to hide.
  if (X < 0 || Y < 0 || H.Extent(ACol) < 0 || V.Extent(ARow) < 0) return TRect{0, 0, 0, 0};
  // A partly shown cell is cut at the client edge.
  TRect R{X, Y, std::min(X + H.Extent(ACol), H.ClientExtent), std::min(Y + V.Extent(ARow), V.ClientExtent)};
  return R;
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) {
  TGridCoord C{Horz().CellAt(X), Vert().CellAt(Y)};
  // A point needs both a column and a row; a point below the last row gives -1, -1 even over a
  // column.
  if (C.X < 0 || C.Y < 0) return TGridCoord{-1, -1};
  return C;
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) {
  TGridCoord C = MouseCoord(X, Y);
  ACol = C.X;
  ARow = C.Y;
}

// SetRowCells asks this once per row instead of once per cell.
bool TCustomGrid::CellsInvalidate() { return HandleAllocated() && IsWindowVisible(GetHandle()); }

void TCustomGrid::InvalidateCell(int ACol, int ARow) {
  // A window that is not on screen takes no invalidation (it is painted whole when shown):
  // the cell's place is not worked out for it. Hidden tables filled cell by cell (the device
  // profiles at start-up) then pay no window lookups per cell.
  if (!CellsInvalidate()) return;
  TRect R = CellRect(ACol, ARow);
  if (IsRectEmpty(&R)) return;
  // Widened by the line width so that the line after the cell is repainted too.
  R.right += FGridLineWidth;
  R.bottom += FGridLineWidth;
  InvalidateRect(GetHandle(), &R, FALSE);
}

void TCustomGrid::InvalidateRow(int ARow) {
  if (!HandleAllocated()) return;
  TAxis V = Vert();
  int Y = V.Position(ARow);
  if (Y < 0) return;
  // The whole client width at the row's place, with its line.
  TRect R{0, Y, GetClientWidth(), Y + V.Step(ARow)};
  InvalidateRect(GetHandle(), &R, FALSE);
}

void TCustomGrid::InvalidateCol(int ACol) {
  if (!HandleAllocated()) return;
  TAxis H = Horz();
  int X = H.Position(ACol);
  if (X < 0) return;
  TRect R{X, 0, X + H.Step(ACol), GetClientHeight()};
  InvalidateRect(GetHandle(), &R, FALSE);
}

// ----- painting -----

void TCustomGrid::Paint() {
  TCanvas* C = GetCanvas();
  TAxis H = Horz(), V = Vert();
  TRect Client = GetClientRect();
  bool HasFocus = Focused();
  // The visible indices: all fixed cells, then scrolled cells until Position reports one past the
  // client.
  auto Cells = [](const TAxis& A) {
    std::vector<int> L;
    for (int I = 0; I < A.Fixed; ++I) L.push_back(I);
    for (int I = A.First; I < A.Count; ++I) {
      int P = A.Position(I);
      if (P < 0) break;
      L.push_back(I);
    }
    return L;
  };
  std::vector<int> Cols = Cells(H), Rows = Cells(V);
  for (int Row : Rows) {
    int Y = V.Position(Row), RH = V.Extent(Row);
    // A negative height hides the whole row, lines included.
    if (RH < 0) continue;
    for (int Col : Cols) {
      int X = H.Position(Col), CW = H.Extent(Col);
      if (CW < 0) continue;
      TRect Where{X, Y, X + CW, Y + RH};
      bool Fixed = Col < FFixedCols || Row < FFixedRows;
      TGridDrawState State = 0;
      if (Fixed) State |= gdFixed;
      else {
        if (InSelection(Col, Row)) State |= gdSelected;
        if (HasFocus && Col == FCurrent.X && Row == FCurrent.Y) State |= gdFocused;
      }
      // The font is reset for each cell because a selected cell turns its colour to
      // clHighlightText.
      C->SetFont(GetFont());
      if (Fixed) C->GetBrush()->SetColor(FFixedColor);
      else if ((State & gdSelected) &&
               ((State & gdFocused) == 0 || (FOptions & (goDrawFocusSelected | goRowSelect)) != 0)) {
        C->GetBrush()->SetColor(clHighlight);
        C->GetFont()->SetColor(clHighlightText);
      } else
        C->GetBrush()->SetColor(GetColor());
      // The background is filled before DrawCell, so DrawCell draws onto the prepared brush and
      // font.
      C->GetBrush()->SetStyle(bsSolid);
      C->FillRect(Where);
      DrawCell(Col, Row, Where, State);
      if (Fixed && GetCtl3D() && FDefaultDrawing) {
        TRect E = Where;
        DrawEdge(C->GetHandle(), &E, BDR_RAISEDINNER, BF_RECT);
      }
      // A single cell gets its own focus rectangle; under row select one rectangle over the row is
      // drawn after the loop.
      if (FDefaultDrawing && (State & gdFocused) && (FOptions & goRowSelect) == 0) C->DrawFocusRect(Where);
      // The lines to the right of and below the cell.
      auto Line = [&](const TRect& R, bool Wanted) {
        if (IsRectEmpty(&R)) return;
        // Lines that are wanted are black among fixed cells and silver elsewhere. Unwanted ones
        // are filled with the background so that no old pixels stay. A line width of 0 gives an
        // empty rectangle, which is skipped.
        C->GetBrush()->SetColor(Wanted ? (Fixed ? clBlack : clSilver) : (Fixed ? FFixedColor : GetColor()));
        C->FillRect(R);
      };
      Line(TRect{X + CW, Y, X + CW + H.LineWidth, Y + RH + V.LineWidth},
           (FOptions & ((Col < FFixedCols || Row < FFixedRows) ? goFixedVertLine : goVertLine)) != 0);
      Line(TRect{X, Y + RH, X + CW, Y + RH + V.LineWidth},
           (FOptions & ((Col < FFixedCols || Row < FFixedRows) ? goFixedHorzLine : goHorzLine)) != 0);
    }
  }
  // The focused row of a row-selecting grid gets one focus rectangle over its shown cells.
  if (HasFocus && FDefaultDrawing && (FOptions & goRowSelect)) {
    int Y = V.Position(FCurrent.Y);
    int X = H.Position(std::max(FFixedCols, FTopLeft.X));
    // The rectangle starts at the first scrolled column and stops before the line of the last
    // shown one.
    if (X >= 0 && Y >= 0) C->DrawFocusRect(TRect{X, Y, H.Boundary() - H.LineWidth, Y + V.Extent(FCurrent.Y)});
  }
  // The room after the last column and below the last row.
  C->GetBrush()->SetColor(GetColor());
  int GW = H.Boundary(), GH = V.Boundary();
  // The strip below the grid stops at the grid's width, so the corner is not filled twice.
  if (GW < Client.right) C->FillRect(TRect{GW, 0, Client.right, Client.bottom});
  if (GH < Client.bottom) C->FillRect(TRect{0, GH, std::min(GW, Client.right), Client.bottom});
}

// ----- moving columns and rows -----

void TCustomGrid::MoveColumn(int FromIndex, int ToIndex) {
  if (FromIndex < 0 || ToIndex < 0 || FromIndex >= FColCount || ToIndex >= FColCount) InvalidOp(SGridIndexOutOfRange);
  if (FromIndex == ToIndex) return;
  if (!FColWidths.empty()) {
    int W = FColWidths[static_cast<size_t>(FromIndex)];
    // Erasing and then inserting at ToIndex leaves the width at ToIndex, matching MovedIndex.
    FColWidths.erase(FColWidths.begin() + FromIndex);
    FColWidths.insert(FColWidths.begin() + ToIndex, W);
  }
  FCurrent.X = MovedIndex(FCurrent.X, FromIndex, ToIndex);
  // Under row select the anchor stays on the last column.
  if (!(FOptions & goRowSelect)) FAnchor.X = MovedIndex(FAnchor.X, FromIndex, ToIndex);
  // The subclass moves its data before the redraw, so the repaint shows the moved cells.
  ColumnMoved(FromIndex, ToIndex);
  ClampTopLeft();
  UpdateScrollRange();
  Invalidate();
  // The editor shows the contents of whatever cell is current now.
  UpdateEdit();
}

void TCustomGrid::MoveRow(int FromIndex, int ToIndex) {
  if (FromIndex < 0 || ToIndex < 0 || FromIndex >= FRowCount || ToIndex >= FRowCount) InvalidOp(SGridIndexOutOfRange);
  if (FromIndex == ToIndex) return;
  if (!FRowHeights.empty()) {
    int H = FRowHeights[static_cast<size_t>(FromIndex)];
    FRowHeights.erase(FRowHeights.begin() + FromIndex);
    FRowHeights.insert(FRowHeights.begin() + ToIndex, H);
  }
  FCurrent.Y = MovedIndex(FCurrent.Y, FromIndex, ToIndex);
  FAnchor.Y = MovedIndex(FAnchor.Y, FromIndex, ToIndex);
  RowMoved(FromIndex, ToIndex);
  ClampTopLeft();
  UpdateScrollRange();
  Invalidate();
  UpdateEdit();
}

void TCustomGrid::ColumnMoved(int, int) {}
void TCustomGrid::RowMoved(int, int) {}

// ----- messages, keys and mouse -----

void TCustomGrid::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // The dialog manager passes arrows always, Tab only with goTabs, and characters only with
      // goEditing.
      Message.Result = DLGC_WANTARROWS;
      if (FOptions & goTabs) Message.Result |= DLGC_WANTTAB;
      if (FOptions & goEditing) Message.Result |= DLGC_WANTCHARS;
      return;
    case WM_SETCURSOR:
      // The sizing cursor appears only over the client and only while no drag is under way.
      if (LOWORD(static_cast<std::uintptr_t>(Message.LParam)) == HTCLIENT && FGridState == gsNormal) {
        POINT P{};
        GetCursorPos(&P);
        TPoint CP = ScreenToClient(Point(P.x, P.y));
        bool IsCol = false;
        int Index = 0, Edge = 0;
        if (SizingHit(CP.x, CP.y, IsCol, Index, Edge)) {
          ::SetCursor(Screen->GetCursors(IsCol ? crHSplit : crVSplit));
          // A result of 1 tells Windows that the cursor has been set.
          Message.Result = 1;
          return;
        }
      }
      break;
    case WM_CANCELMODE:
      // Cancel mode ends any drag in progress.
      FGridState = gsNormal;
      break;
    default:
      break;
  }
  TCustomControl::WndProc(Message);
}

void TCustomGrid::Dispatch(TMessage& Message) {
  // A zero LParam marks the window's own scroll bars rather than a scroll bar control, so these
  // are handled here directly.
  if ((Message.Msg == WM_HSCROLL || Message.Msg == WM_VSCROLL) && Message.LParam == 0) {
    if (Message.Msg == WM_HSCROLL) WMHScroll(Message);
    else WMVScroll(Message);
    return;
  }
  TCustomControl::Dispatch(Message);
}

void TCustomGrid::WMHScroll(TMessage& Message) { ScrollBarMessage(Message); }
void TCustomGrid::WMVScroll(TMessage& Message) { ScrollBarMessage(Message); }

void TCustomGrid::ScrollBarMessage(TMessage& Message) {
  // The message carries 16 bits of the thumb's place; the bar knows all of it.
  int Pos = Message.WParamHi();
  WORD Code = Message.WParamLo();
  if ((Code == SB_THUMBTRACK || Code == SB_THUMBPOSITION) && HandleAllocated()) {
    SCROLLINFO SI{};
    SI.cbSize = sizeof(SI);
    SI.fMask = SIF_TRACKPOS;
    // A 16-bit position is a cut of a larger one when the bar's track position is above 0xFFFF and
    // has the same low bits. At 70000 the message carries 4464, the bar reports 70000, and 70000
    // is used.
    if (GetScrollInfo(GetHandle(), Message.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ, &SI) && SI.nTrackPos > 0xFFFF &&
        (SI.nTrackPos & 0xFFFF) == Pos)
      Pos = SI.nTrackPos;
  }
  ScrollMessage(Message.Msg == WM_VSCROLL, Code, Pos);
  Message.Result = 0;
}

void TCustomGrid::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0) return;
  // Shift extends a range by moving the anchor and leaving the current cell. Tab and editing grids
  // never extend.
  bool Extend = (Shift & ssShift) && (FOptions & goRangeSelect) && !(FOptions & goEditing) && Key != VK_TAB;
  TGridCoord From = Extend ? FAnchor : FCurrent;
  // Under row select the anchor's column is pinned at the last column, so the column is taken from
  // the current cell.
  if (Extend && (FOptions & goRowSelect)) From.X = FCurrent.X;
  TGridCoord To = From;
  bool Ctrl = (Shift & ssCtrl) != 0;
  int PageRows = std::max(1, GetVisibleRowCount());
  bool RowSelect = (FOptions & goRowSelect) != 0;
  switch (Key) {
    case VK_UP: To.Y -= 1; break;
    case VK_DOWN: To.Y += 1; break;
    case VK_LEFT:
      // Under row select, left and right scroll the view instead of moving a cell.
      if (RowSelect) {
        SetLeftCol(FTopLeft.X - 1);
        return;
      }
      To.X -= 1;
      break;
    case VK_RIGHT:
      if (RowSelect) {
        SetLeftCol(FTopLeft.X + 1);
        return;
      }
      To.X += 1;
      break;
    case VK_PRIOR: To.Y -= PageRows; break;
    case VK_NEXT: To.Y += PageRows; break;
    case VK_HOME:
      // Home goes to the first scrollable column, and with Ctrl also to the first scrollable row;
      // End does the same at the far end.
      if (Ctrl) To.Y = FFixedRows;
      To.X = FFixedCols;
      break;
    case VK_END:
      if (Ctrl) To.Y = FRowCount - 1;
      To.X = FColCount - 1;
      break;
    case VK_F2:
    case VK_RETURN:
      if ((FOptions & goEditing) && !FEditorMode) SetEditorMode(true);
      return;
    case VK_TAB:
      if ((FOptions & goTabs) == 0 || (Shift & ssAlt)) return;
      if (Shift & ssShift) {
        // Shift+Tab steps back and wraps from the first scrollable column to the last column of
        // the row above. Tab wraps forward the same way. At the last cell nothing changes, and To
        // == From returns.
        if (To.X > FFixedCols) --To.X;
        else if (To.Y > FFixedRows) {
          --To.Y;
          To.X = FColCount - 1;
        }
      } else {
        if (To.X < FColCount - 1) ++To.X;
        else if (To.Y < FRowCount - 1) {
          ++To.Y;
          To.X = FFixedCols;
        }
      }
      break;
    default: return;
  }
  // Page keys past either end land on the first or last scrollable row.
  To.X = std::clamp(To.X, FFixedCols, FColCount - 1);
  To.Y = std::clamp(To.Y, FFixedRows, FRowCount - 1);
  if (To == From) return;
  // Extending moves only the anchor; Click still fires for it.
  if (Extend) {
    FAnchor = To;
    if (RowSelect) FAnchor.X = FColCount - 1;
    ScrollIntoView(To.X, To.Y);
    Invalidate();
    Click();
  } else
    FocusCell(To.X, To.Y, true);
}

bool TCustomGrid::SizingHit(int X, int Y, bool& IsCol, int& Index, int& Edge) {
  TAxis H = Horz(), V = Vert();
  auto Find = [](const TAxis& A, int P, int& Idx, int& E) {
    for (int I = 0; I < A.Count; ++I) {
      int S = A.Position(I);
      // A scrolled-out cell before First is skipped; at or past First, a -1 means the rest lie
      // past the client.
      if (S < 0) {
        if (I >= A.First) break;
        continue;
      }
      if (A.Extent(I) < 0) continue;
      int End = S + A.Extent(I);
      // Edges take a slack of 2 pixels on each side: a cell ending at 64 with a 1-pixel line is
      // hit from 62 to 67.
      if (P >= End - SizingSlack && P <= End + A.LineWidth + SizingSlack) {
        Idx = I;
        E = End;
        return true;
      }
    }
    return false;
  };
  // Columns size only from the band of fixed rows, and rows only from the band of fixed columns.
  if ((FOptions & goColSizing) && Y >= 0 && Y < V.FixedBoundary() && Find(H, X, Index, Edge)) {
    IsCol = true;
    return true;
  }
  if ((FOptions & goRowSizing) && X >= 0 && X < H.FixedBoundary() && Find(V, Y, Index, Edge)) {
    IsCol = false;
    return true;
  }
  return false;
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && CanFocus() && !Focused()) SetFocus();
  if (Button == mbLeft) {
    bool IsCol = false;
    int Index = 0, Edge = 0;
    if (SizingHit(X, Y, IsCol, Index, Edge)) {
      FGridState = IsCol ? gsColSizing : gsRowSizing;
      FSizingIndex = Index;
      // The offset keeps the edge where it was grabbed: a press 2 pixels left of the edge stores
      // -2, so the width follows the pointer without a jump.
      FSizingOffset = (IsCol ? X : Y) - Edge;
    } else {
      TGridCoord Cell = MouseCoord(X, Y);
      // A column drag starts from a fixed-row header over a scrollable column; a row drag starts
      // from a fixed-column header.
      if ((FOptions & goColMoving) && Cell.Y >= 0 && Cell.Y < FFixedRows && Cell.X >= FFixedCols) {
        FGridState = gsColMoving;
        FMoveIndex = Cell.X;
      } else if ((FOptions & goRowMoving) && Cell.X >= 0 && Cell.X < FFixedCols && Cell.Y >= FFixedRows) {
        FGridState = gsRowMoving;
        FMoveIndex = Cell.Y;
      } else if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows) {
        FGridState = gsSelecting;
        // A Shift click extends the range from the current cell to the clicked one.
        if ((Shift & ssShift) && (FOptions & goRangeSelect) && !(FOptions & goEditing)) {
          FAnchor = Cell;
          if (FOptions & goRowSelect) FAnchor.X = FColCount - 1;
          Invalidate();
          Click();
        } else
          FocusCell(Cell.X, Cell.Y, true);
      }
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
  switch (FGridState) {
    case gsColSizing: {
      int Start = Horz().Position(FSizingIndex);
      // With the column starting at 40, an offset of -2 and the pointer at 100, the width becomes
      // 62. A width below 0 is raised to 0, and a column scrolled out of view is not sized.
      if (Start >= 0) SetColWidths(FSizingIndex, std::max(0, X - FSizingOffset - Start));
      break;
    }
    case gsRowSizing: {
      int Start = Vert().Position(FSizingIndex);
      if (Start >= 0) SetRowHeights(FSizingIndex, std::max(0, Y - FSizingOffset - Start));
      break;
    }
    case gsSelecting:
      if ((FOptions & goRangeSelect) && !(FOptions & goEditing)) {
        TGridCoord Cell = MouseCoord(X, Y);
        if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows) {
          TGridCoord NewAnchor = Cell;
          if (FOptions & goRowSelect) NewAnchor.X = FColCount - 1;
          // Only a changed anchor scrolls and redraws.
          if (!(NewAnchor == FAnchor)) {
            FAnchor = NewAnchor;
            ScrollIntoView(Cell.X, Cell.Y);
            Invalidate();
          }
        }
      }
      break;
    default: break;
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FGridState == gsColMoving || FGridState == gsRowMoving) {
    bool Cols = FGridState == gsColMoving;
    FGridState = gsNormal;
    TAxis A = Cols ? Horz() : Vert();
    int To = A.CellAt(Cols ? X : Y);
    // A drop past the last shown cell lands on the last cell; a drop in no cell gives -1, which
    // the check below rejects.
    if ((Cols ? X : Y) >= A.Boundary()) To = A.Count - 1;  // dropped past the last one
    // Dropping onto a fixed cell or onto the same cell moves nothing.
    if (To >= A.Fixed && To != FMoveIndex) {
      if (Cols) MoveColumn(FMoveIndex, To);
      else MoveRow(FMoveIndex, To);
    }
  }
  // Any button release ends every drag state, not only the moving ones.
  FMoveIndex = -1;
  FGridState = gsNormal;
  FSizingIndex = -1;
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

bool TCustomGrid::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // Each wheel notification moves the current row by one whatever the delta, and it is always
  // reported as handled.
  if (WheelDelta < 0 && FCurrent.Y < FRowCount - 1) FocusCell(FCurrent.X, FCurrent.Y + 1, true);
  else if (WheelDelta > 0 && FCurrent.Y > FFixedRows) FocusCell(FCurrent.X, FCurrent.Y - 1, true);
  return true;
}

void TCustomGrid::Resize() {
  TCustomControl::Resize();
  // A new client size can leave room unused past the last cell or change how far the view can
  // scroll.
  ClampTopLeft();
  UpdateScrollRange();
}

// ----- in-place editor -----

TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

TEditStyle TCustomGrid::GetEditStyle(int, int) { return esSimple; }

bool TCustomGrid::CanEditShow() {
  // Editing is allowed only with goEditing on and goRowSelect off, once there is a window, and
  // while editor mode or goAlwaysShowEditor asks for it.
  return (FOptions & (goEditing | goRowSelect)) == goEditing && HandleAllocated() &&
         (FEditorMode || (FOptions & goAlwaysShowEditor));
}

String TCustomGrid::GetEditText(int, int) { return String(); }
void TCustomGrid::SetEditText(int, int, const String&) {}

void TCustomGrid::SetEditorMode(bool Value) {
  if (Value) {
    FEditorMode = true;
    ShowEditor();
    // ShowEditor may leave the editor hidden (editing not allowed, or the cell off screen), and
    // then the mode is dropped so a later Enter tries again.
    if (!FInplaceEdit || !FInplaceEdit->GetVisible()) FEditorMode = false;
  } else
    HideEditor();
}

void TCustomGrid::ShowEditor() {
  // The mode is set before CanEditShow because CanEditShow requires it or goAlwaysShowEditor.
  FEditorMode = true;
  if (!CanEditShow()) return;
  if (!FInplaceEdit) {
    FInplaceEdit = CreateEditor();
    // The editor reaches the grid through FGrid for keys, text and options.
    FInplaceEdit->FGrid = this;
    FInplaceEdit->SetParent(this);
  }
  UpdateEdit();
  if (Focused() && FInplaceEdit->GetVisible()) {
    FInplaceEdit->SetFocus();
    FInplaceEdit->SelectAll();
  }
}

void TCustomGrid::HideEditor() {
  FEditorMode = false;
  if (!FInplaceEdit || !FInplaceEdit->GetVisible()) return;
  bool HadFocus = FInplaceEdit->Focused();
  FInplaceEdit->Hide();
  // Focus returns to the grid only when the editor held it.
  if (HadFocus && CanFocus()) SetFocus();
}

void TCustomGrid::UpdateEdit() {
  if (!FInplaceEdit || !CanEditShow()) {
    // Under goAlwaysShowEditor this creates the editor the first time it is wanted.
    if ((FOptions & goAlwaysShowEditor) && CanEditShow()) ShowEditor();
    return;
  }
  FInplaceEdit->UpdateContents();
  // Move hides the editor when the current cell is off screen.
  FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
}

void TCustomGrid::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  // Control characters below 32 (Enter, Esc, Backspace) never start editing.
  if (!(FOptions & goEditing) || static_cast<unsigned char>(Key) < 32) return;
  if (FEditorMode && FInplaceEdit && FInplaceEdit->GetVisible()) {
    // Characters typed before the focus reached the editor belong to it too.
    SendMessageA(FInplaceEdit->GetHandle(), WM_CHAR, static_cast<unsigned char>(Key), 0);
    Key = 0;
    return;
  }
  // Typing over a cell starts editing it with the typed character.
  SetEditorMode(true);
  if (!FEditorMode) return;
  // The typed character replaces the cell text, with the caret after it.
  FInplaceEdit->SetText(String(1, Key));
  FInplaceEdit->SetSelStart(1);
  Key = 0;
}

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  SetParentCtl3D(false);
  SetCtl3D(false);
  SetTabStop(false);
  SetBorderStyle(bsNone);
  // The editor starts hidden, with no border and no tab stop; the grid shows it on demand.
  FVisible = false;
}

void TInplaceEdit::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  Params.Style |= ES_AUTOHSCROLL;
}

void TInplaceEdit::WndProc(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // The editor wants every key so that Enter and Esc reach KeyDown instead of the dialog.
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
    if (FGrid && (FGrid->GetOptions() & goTabs)) Message.Result |= DLGC_WANTTAB;
    return;
  }
  TCustomMaskEdit::WndProc(Message);
}

void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (FGrid) {
    switch (Key) {
      case VK_UP:
      case VK_DOWN:
      case VK_PRIOR:
      case VK_NEXT:
        // Vertical moves are done by the grid, which then moves or closes the editor according to
        // its options.
        FGrid->KeyDown(Key, Shift);
        Key = 0;
        return;
      case VK_TAB:
        if (FGrid->GetOptions() & goTabs) {
          FGrid->KeyDown(Key, Shift);
          Key = 0;
          return;
        }
        break;
      case VK_ESCAPE:
        // Esc brings back the text the editor held when UpdateContents filled it.
        if (GetText() != FOriginal) SetText(FOriginal);
        FGrid->HideEditor();
        Key = 0;
        return;
      case VK_RETURN:
        FGrid->HideEditor();
        Key = 0;
        return;
      default:
        break;
    }
  }
  TCustomMaskEdit::KeyDown(Key, Shift);
}

void TInplaceEdit::KeyPress(char& Key) {
  // Enter and Esc are handled in KeyDown; here they are swallowed so the edit control does not
  // take them as characters.
  if (Key == '\r' || Key == 27) {
    Key = 0;
    return;
  }
  TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEdit::Change() {
  TCustomMaskEdit::Change();
  // FUpdating keeps text loaded from the grid from being written straight back to it.
  if (FGrid && !FUpdating) FGrid->SetEditText(FGrid->GetCol(), FGrid->GetRow(), GetText());
}

void TInplaceEdit::UpdateContents() {
  if (!FGrid) return;
  String Text = FGrid->GetEditText(FGrid->GetCol(), FGrid->GetRow());
  FUpdating = true;
  // The flag is cleared on both paths, so a throwing SetText does not leave Change silenced.
  try {
    SetText(Text);
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
  // FOriginal is read back after SetText, so it matches what the Esc check in KeyDown compares
  // against.
  FOriginal = GetText();
}

void TInplaceEdit::Move(const TRect& Loc) {
  if (IsRectEmpty(&Loc)) {
    Hide();
    return;
  }
  // The editor takes the cell's rectangle, which CellRect has already cut at the client edge.
  SetBounds(Loc.left, Loc.top, Loc.right - Loc.left, Loc.bottom - Loc.top);
  Show();
  BoundsChanged();
}

void TInplaceEdit::Hide() { SetVisible(false); }

bool TInplaceEdit::PosEqual(const TRect& Rect) const {
  return GetBoundsRect() == Rect;
}

// ----- TDrawGrid -----

void TDrawGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

String TDrawGrid::GetEditText(int ACol, int ARow) {
  String Value;
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, Value);
  return Value;
}

void TDrawGrid::SetEditText(int ACol, int ARow, const String& Value) {
  if (OnSetEditText) OnSetEditText(this, ACol, ARow, Value);
}

void TDrawGrid::ColumnMoved(int FromIndex, int ToIndex) {
  if (OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
}

void TDrawGrid::RowMoved(int FromIndex, int ToIndex) {
  if (OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
}

bool TDrawGrid::SelectCell(int ACol, int ARow) {
  bool CanSelect = true;
  // A handler may set CanSelect to false to veto the move.
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, CanSelect);
  return CanSelect;
}

// ----- TStringGridStrings -----

TStringGridStrings::TStringGridStrings(TStringGrid* AGrid, bool AIsCol, int AIndex)
    : FGrid(AGrid), FIsCol(AIsCol), FIndex(AIndex) {}

// A column view holds one string per row, and a row view one per column.
int TStringGridStrings::GetCount() const { return FIsCol ? FGrid->GetRowCount() : FGrid->GetColCount(); }

String TStringGridStrings::Get(int Index) const {
  return FIsCol ? FGrid->GetCells(FIndex, Index) : FGrid->GetCells(Index, FIndex);
}

void TStringGridStrings::Put(int Index, const String& S) {
  if (FIsCol) FGrid->SetCells(FIndex, Index, S);
  else FGrid->SetCells(Index, FIndex, S);
}

TObject* TStringGridStrings::GetObject(int Index) const {
  return FIsCol ? FGrid->GetObjects(FIndex, Index) : FGrid->GetObjects(Index, FIndex);
}

void TStringGridStrings::PutObject(int Index, TObject* AObject) {
  if (FIsCol) FGrid->SetObjects(FIndex, Index, AObject);
  else FGrid->SetObjects(Index, FIndex, AObject);
}

void TStringGridStrings::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TStrings*>(Source);
  if (!S) {
    TStrings::Assign(Source);
    return;
  }
  // Only as many lines as both sides hold are copied; extra source lines are dropped and the
  // grid's other cells keep their values.
  int N = std::min(S->GetCount(), GetCount());
  for (int I = 0; I < N; ++I) {
    Put(I, S->Get(I));
    PutObject(I, S->GetObject(I));
  }
}

int TStringGridStrings::Add(const String& S) {
  // Add fills the first empty cell and gives -1 when there is none, since the view's count is
  // fixed.
  for (int I = 0, N = GetCount(); I < N; ++I)
    if (Get(I).empty()) {
      Put(I, S);
      return I;
    }
  return -1;
}

void TStringGridStrings::Clear() {
  for (int I = 0, N = GetCount(); I < N; ++I) {
    Put(I, "");
    PutObject(I, nullptr);
  }
}

// A view's count is the grid's size, so it cannot grow or shrink by a line.
void TStringGridStrings::Delete(int) { InvalidOp(SInsertDeleteGrid); }
void TStringGridStrings::Insert(int, const String&) { InvalidOp(SInsertDeleteGrid); }

// ----- TStringGrid -----

TStringGrid::TStringGrid(TComponent* AOwner)
    : TDrawGrid(AOwner), FData(std::make_unique<TSparseList>(GetRowCount() > 256 ? SPALarge : SPASmall)) {}

TStringGrid::~TStringGrid() {
  // Each row list in the store belongs to the grid and is freed here.
  FData->ForAll([](int, void* Row) {
    delete static_cast<TStringSparseList*>(Row);
    return 0;
  });
}

TStringSparseList* TStringGrid::FindRow(int ARow) const { return static_cast<TStringSparseList*>(FData->Get(ARow)); }

TStringSparseList* TStringGrid::EnsureRow(int ARow) {
  TStringSparseList* R = FindRow(ARow);
  if (!R) {
    // A row's quantum follows the column count at the time the row is made.
    auto Made = std::make_unique<TStringSparseList>(GetColCount() > 512 ? SPALarge : SPASmall);
    // The unique_ptr frees the new list if PutItem throws; once stored, the store holds it.
    FData->PutItem(ARow, Made.get());
    R = Made.release();
  }
  return R;
}

String TStringGrid::GetCells(int ACol, int ARow) const {
  TStringSparseList* R = FindRow(ARow);
  return R ? R->Get(ACol) : String();
}

const String& TStringGrid::GetCellRef(int ACol, int ARow) const {
  // A static empty string gives missing rows a reference that stays valid after return.
  static const String None;
  TStringSparseList* R = FindRow(ARow);
  return R ? R->GetRef(ACol) : None;
}

void TStringGrid::GetRowRefs(int ARow, int Count, const String** Out) const {
  static const String None;
  // Rows that were never written give Count pointers to one shared empty string.
  if (TStringSparseList* R = FindRow(ARow)) R->GetRefs(Count, Out);
  else
    for (int I = 0; I < Count; ++I) Out[I] = &None;
}

void TStringGrid::CellChanged(int ACol, int ARow) {
  InvalidateCell(ACol, ARow);
  // A program's write to the cell being edited shows in the editor.
  if (!FEditUpdate && GetEditorMode() && ACol == GetCol() && ARow == GetRow()) UpdateEdit();
}

void TStringGrid::SetCells(int ACol, int ARow, const String& Value) { SetCells(ACol, ARow, String(Value)); }

void TStringGrid::SetCells(int ACol, int ARow, String&& Value) {
  // The flag is only raised (here, in SetObjects, SetRowCells and SizeChanged) and tells later row
  // moves to look past ColCount.
  if (ACol >= GetColCount()) FCellsPastColumns = true;
  EnsureRow(ARow)->PutMoved(ACol, std::move(Value));
  CellChanged(ACol, ARow);
}

void TStringGrid::SetRowCells(int ARow, std::span<const TGridCellText> Cells) {
  if (Cells.empty()) return;
  // The editor may answer a write with anything: each cell then goes its own way.
  if (GetEditorMode()) {
    for (const TGridCellText& C : Cells) SetCells(C.Col, ARow, String(C.Text));
    return;
  }
  TStringSparseList* Row = EnsureRow(ARow);
  // Writing a cell neither shows nor hides the window: whether cells invalidate is asked once.
  // A column past the count is noted before the cells go in (the note only widens what later
  // moves of rows look at).
  for (const TGridCellText& C : Cells)
    if (C.Col >= GetColCount()) FCellsPastColumns = true;
  // When cells invalidate, each text is stored and its cell repainted one by one.
  if (CellsInvalidate()) {
    for (const TGridCellText& C : Cells) {
      Row->PutText(C.Col, C.Text);
      InvalidateCell(C.Col, ARow);
    }
    return;
  }
  // Nothing to invalidate: the row takes its cells in one batch.
  Row->PutTexts(Cells);
}

void TStringGrid::SizeChanged(int OldColCount, int OldRowCount) {
  // Lowering the column count leaves any cells beyond it in their rows.
  if (GetColCount() < OldColCount) FCellsPastColumns = true;
  TDrawGrid::SizeChanged(OldColCount, OldRowCount);
}

void TStringGrid::ColumnMoved(int FromIndex, int ToIndex) {
  FData->ForAll([&](int, void* Row) {
    // Each stored row moves its column entry; rows never written are not visited.
    static_cast<TStringSparseList*>(Row)->Move(FromIndex, ToIndex);
    return 0;
  });
  TDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::RowMoved(int FromIndex, int ToIndex) {
  // The store moves whole row lists, so cells past the columns move with their row here.
  FData->Move(FromIndex, ToIndex);
  TDrawGrid::RowMoved(FromIndex, ToIndex);
}

void TStringGrid::ReorderRows(int First, const std::vector<int>& Order) {
  if (Order.empty()) return;
  ReorderStringRows(FData.get(), First, Order, GetColCount(), FCellsPastColumns);
  Invalidate();
  // The editor is reloaded when its row is among those reordered, unless the editor itself caused
  // the change.
  if (!FEditUpdate && GetEditorMode() && GetRow() >= First && GetRow() - First < static_cast<int>(Order.size()))
    UpdateEdit();
}

void TStringGrid::DeleteRowCells(int ARow, int ALast) {
  if (ARow < 0 || ALast < ARow) return;
  DropStringRow(FData.get(), ARow, ALast, GetColCount(), FCellsPastColumns);
  Invalidate();
  if (!FEditUpdate && GetEditorMode() && GetRow() >= ARow && GetRow() <= ALast) UpdateEdit();
}

String TStringGrid::GetEditText(int ACol, int ARow) {
  String Value = GetCells(ACol, ARow);
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, Value);
  return Value;
}

void TStringGrid::SetEditText(int ACol, int ARow, const String& Value) {
  // The flag stops CellChanged from reloading the editor with the text it just wrote, and is
  // cleared even when SetCells throws.
  FEditUpdate = true;
  try {
    SetCells(ACol, ARow, Value);
  } catch (...) {
    FEditUpdate = false;
    throw;
  }
  FEditUpdate = false;
  // OnSetEditText fires only after the cell holds the new text.
  TDrawGrid::SetEditText(ACol, ARow, Value);
}

TObject* TStringGrid::GetObjects(int ACol, int ARow) const {
  TStringSparseList* R = FindRow(ARow);
  return R ? R->GetObject(ACol) : nullptr;
}

void TStringGrid::SetObjects(int ACol, int ARow, TObject* Value) {
  if (ACol >= GetColCount()) FCellsPastColumns = true;
  EnsureRow(ARow)->PutObject(ACol, Value);
  CellChanged(ACol, ARow);
}

TStrings* TStringGrid::GetCols(int Index) {
  if (Index < 0 || Index >= GetColCount()) InvalidOp(SGridIndexOutOfRange);
  // Views are made on first request per index and kept by the grid.
  auto& V = FColViews[Index];
  if (!V) V = std::make_unique<TStringGridStrings>(this, true, Index);
  return V.get();
}

TStrings* TStringGrid::GetRows(int Index) {
  if (Index < 0 || Index >= GetRowCount()) InvalidOp(SGridIndexOutOfRange);
  auto& V = FRowViews[Index];
  if (!V) V = std::make_unique<TStringGridStrings>(this, false, Index);
  return V.get();
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  if (GetDefaultDrawing()) {
    TCanvas* C = GetCanvas();
    // A clear brush draws the text over the background Paint filled; the solid style is restored
    // afterwards.
    C->GetBrush()->SetStyle(bsClear);
    // The text is inset 2 pixels and clipped to the cell.
    C->TextRect(ARect, ARect.left + 2, ARect.top + 2, GetCells(ACol, ARow));
    C->GetBrush()->SetStyle(bsSolid);
  }
  TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}
