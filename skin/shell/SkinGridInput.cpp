// The skinned grid and the user: keys move the current cell, the mouse selects, extends the
// selection and scrolls at the edges, the wheel steps the current row, and the fixed band lets
// columns and rows be sized and moved.
#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Forms.h"
#include "skin/shell/SkinGridEditors.h"
#include "skin/shell/SkinGrids.h"

namespace {

// One timer id serves selection dragging and row or column moving. It fires every 60 ms, so
// scrolling goes on while the pointer is held still.
constexpr UINT_PTR SelectTimer = 1;
constexpr UINT SelectTimerPeriod = 60;

// Direction bits combine, so up and left together is 5.
enum : unsigned { sdLeft = 1, sdRight = 2, sdUp = 4, sdDown = 8 };

}  // namespace

bool TskSkinCustomGrid::IsActiveControl() {
  // With a parent form, the form's active control decides. Without one, the window focus decides,
  // and a child window such as the editor counts as the grid.
  if (TCustomForm* Form = GetParentForm(this)) return Form->GetActiveControl() == this;
  if (!HandleAllocated()) return false;
  HWND Focus = ::GetFocus();
  return Focus && (Focus == GetHandle() || ::IsChild(GetHandle(), Focus));
}

// ----- messages -----

void TskSkinCustomGrid::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // Arrow keys are always wanted. Tab and characters are wanted only outside row-select mode,
      // and only with goTabs or goEditing.
      Message.Result = DLGC_WANTARROWS;
      if (!(FOptions & goRowSelect)) {
        if (FOptions & goTabs) Message.Result |= DLGC_WANTTAB;
        if (FOptions & goEditing) Message.Result |= DLGC_WANTCHARS;
      }
      return;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // An LParam of 0 means the window's own scroll bar, not a scroll-bar control.
      if (Message.LParam == 0) {
        ModifyScrollBar(Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, Message.WParamLo(), Message.WParamHi(), true);
        Message.Result = 0;
        return;
      }
      break;
    case WM_TIMER:
      // The timer acts only while selecting or moving. The pointer is read afresh because no mouse
      // message arrives while it is held still.
      if (FGridState == gsSelecting || FGridState == gsRowMoving || FGridState == gsColMoving) {
        POINT P{};
        ::GetCursorPos(&P);
        const TPoint Pt = ScreenToClient(Point(P.x, P.y));
        TskGridDrawInfo DI;
        CalcDrawInfo(DI);
        if (FGridState == gsSelecting) {
          unsigned Dir = 0;
          // Pointer positions beyond the fixed band or the last fully visible cell become scroll
          // directions: above the fixed rows and right of the visible cells gives sdUp|sdRight.
          if (Pt.x < DI.Horz.FixedBoundary) Dir |= sdLeft;
          else if (Pt.x > DI.Horz.FullVisBoundary) Dir |= sdRight;
          if (Pt.y < DI.Vert.FixedBoundary) Dir |= sdUp;
          else if (Pt.y > DI.Vert.FullVisBoundary) Dir |= sdDown;
          if (Dir) TimedScroll(Dir);
        } else {
          // While moving, each tick drives MoveAndScroll the same way a mouse move does.
          const TGridCoord Cell = CalcCoordFromPoint(Pt.x, Pt.y);
          if (FGridState == gsRowMoving) MoveAndScroll(Pt.y, Cell.Y, DI, DI.Vert, SB_VERT, Pt);
          else MoveAndScroll(Pt.x, Cell.X, DI, DI.Horz, SB_HORZ, Pt);
        }
      }
      Message.Result = 0;
      return;
    case WM_NCHITTEST:
      // WM_SETCURSOR carries no position, so the hit-test point is kept in client coordinates for
      // it.
      FHitTest = ScreenToClient(Point(static_cast<short>(Message.LParamLo()), static_cast<short>(Message.LParamHi())));
      break;
    case WM_CANCELMODE:
      CancelMode();
      break;
    case CM_CANCELMODE:
      // The editor gets the cancel first, then the grid ends its own mode.
      if (FInplaceEdit) FInplaceEdit->Perform(CM_CANCELMODE, Message.WParam, Message.LParam);
      CancelMode();
      break;
    case CM_WANTSPECIALKEY:
      // With editing on, Enter is claimed so it reaches KeyPress, where it toggles the editor.
      if ((FOptions & goEditing) && (Message.WParam & 0xFFFF) == VK_RETURN) {
        Message.Result = 1;
        return;
      }
      break;
    case CM_DESIGNHITTEST: {
      // The result is 1 when the grid is in a non-normal state, or when the pointer is on a sizing
      // line.
      int State = FGridState, Index = -1, Pos = 0, Ofs = 0;
      TskGridDrawInfo DI;
      if (State == gsNormal)
        CalcSizingState(static_cast<short>(Message.LParamLo()), static_cast<short>(Message.LParamHi()), State, Index,
                        Pos, Ofs, DI);
      Message.Result = State != gsNormal ? 1 : 0;
      return;
    }
    case WM_COMMAND:
      // Every change of the editor's text goes to the cell at once.
      if (FInplaceEdit && HIWORD(Message.WParam) == EN_CHANGE && FInplaceEdit->HandleAllocated() &&
          reinterpret_cast<HWND>(Message.LParam) == FInplaceEdit->GetHandle()) {
        UpdateText();
        return;
      }
      break;
    case WM_SETCURSOR:
      if (LOWORD(static_cast<std::uintptr_t>(Message.LParam)) == HTCLIENT) {
        int State = FGridState, Index = -1, Pos = 0, Ofs = 0;
        TskGridDrawInfo DI;
        if (State == gsNormal) CalcSizingState(FHitTest.x, FHitTest.y, State, Index, Pos, Ofs, DI);
        // Over a sizing line the cursor becomes a split cursor: crVSplit between rows, crHSplit
        // between columns.
        if (State == gsRowSizing || State == gsColSizing) {
          ::SetCursor(Screen->GetCursors(State == gsRowSizing ? crVSplit : crHSplit));
          Message.Result = 1;
          return;
        }
      }
      break;
    case WM_SETFOCUS:
      TskSkinControl::WndProc(Message);
      // Focus coming back from the grid's own editor skips the repaint and the editor update.
      if (!FInplaceEdit || !FInplaceEdit->HandleAllocated() ||
          reinterpret_cast<HWND>(Message.WParam) != FInplaceEdit->GetHandle()) {
        InvalidateRect(GetSelection());
        if (GetVisible()) UpdateEditor();
      }
      return;
    case WM_KILLFOCUS:
      TskSkinControl::WndProc(Message);
      InvalidateRect(GetSelection());
      // Losing focus to the grid's own editor keeps the editor shown.
      if (!FInplaceEdit || !FInplaceEdit->HandleAllocated() ||
          reinterpret_cast<HWND>(Message.WParam) != FInplaceEdit->GetHandle())
        HideEditor();
      return;
    case WM_LBUTTONDOWN:
      // The press time is kept for the editor's double-click detection.
      if (FInplaceEdit) FInplaceEdit->FClickTime = static_cast<DWORD>(::GetMessageTime());
      break;
    case WM_CHAR:
      if ((FOptions & goEditing) &&
          (Message.WParam == VK_BACK || (Message.WParam >= 32 && Message.WParam <= 255))) {
        ShowEditorChar(static_cast<char>(Message.WParam));
        return;
      }
      break;
    case WM_PAINT:
      TskSkinControl::WndProc(Message);
      // The scroll range is brought up to date after each paint, unless scroll bars are being
      // updated at that moment.
      if (!FUpdatingScrollBars) UpdateScrollRange();
      return;
    default:
      break;
  }
  TskSkinControl::WndProc(Message);
}

void TskSkinCustomGrid::CancelMode() {
  // Cancelling undoes the visible effects of the current mode: a second draw erases an inverted
  // line, and the timer is killed. The state is reset to normal even when this throws.
  try {
    switch (FGridState) {
      case gsSelecting:
        if (HandleAllocated()) ::KillTimer(GetHandle(), SelectTimer);
        break;
      case gsRowSizing:
      case gsColSizing: {
        TskGridDrawInfo DI;
        CalcDrawInfo(DI);
        DrawSizingLine(DI);
        break;
      }
      case gsRowMoving:
      case gsColMoving:
        DrawMove();
        if (HandleAllocated()) ::KillTimer(GetHandle(), SelectTimer);
        break;
      default: break;
    }
  } catch (...) {
    FGridState = gsNormal;
    throw;
  }
  FGridState = gsNormal;
}

// ----- keyboard -----

void TskSkinCustomGrid::KeyDown(Word& Key, TShiftState Shift) {
  TskSkinControl::KeyDown(Key, Shift);
  // The inherited KeyDown raises OnKeyDown first; a key the grid refuses is zeroed and changes
  // nothing below.
  if (!CanGridAcceptKey(Key, Shift)) Key = 0;
  const int Factor = 1;  // no right-to-left reading
  TGridCoord NewCurrent = FCurrent;
  TGridCoord NewTopLeft = FTopLeft;
  TskGridDrawInfo DI;
  CalcDrawInfo(DI);
  // A page is the number of fully visible cells past the top-left one, at least 1: top row 1 and
  // last full row 11 give 10.
  const int PageWidth = std::max(1, DI.Horz.LastFullVisibleCell - FTopLeft.X);
  const int PageHeight = std::max(1, DI.Vert.LastFullVisibleCell - FTopLeft.Y);
  const bool RowSelect = (FOptions & goRowSelect) != 0;
  if (Shift & ssCtrl) {
    switch (Key) {
      case VK_PRIOR: NewCurrent.Y = FTopLeft.Y; break;
      case VK_NEXT: NewCurrent.Y = DI.Vert.LastFullVisibleCell; break;
      case VK_END: NewCurrent = TGridCoord{FColCount - 1, FRowCount - 1}; break;
      case VK_HOME: NewCurrent = TGridCoord{FFixedCols, FFixedRows}; break;
      case VK_LEFT:
        if (!RowSelect) {
          NewCurrent.X -= Factor * PageWidth;
          NewTopLeft.X -= Factor * PageWidth;
        }
        break;
      case VK_RIGHT:
        if (!RowSelect) {
          NewCurrent.X += Factor * PageWidth;
          NewTopLeft.X += Factor * PageWidth;
        }
        break;
      // Ctrl+Up and Ctrl+Down scroll the view by one row and leave the current cell alone.
      case VK_UP: NewTopLeft.Y -= 1; break;
      case VK_DOWN: NewTopLeft.Y += 1; break;
      default: break;
    }
  } else {
    switch (Key) {
      case VK_UP: NewCurrent.Y -= 1; break;
      case VK_DOWN: NewCurrent.Y += 1; break;
      case VK_LEFT:
        if (RowSelect) NewCurrent.Y -= Factor;
        else NewCurrent.X -= Factor;
        break;
      case VK_RIGHT:
        if (RowSelect) NewCurrent.Y += Factor;
        else NewCurrent.X += Factor;
        break;
      case VK_NEXT:
        NewCurrent.Y += PageHeight;
        NewTopLeft.Y += PageHeight;
        break;
      case VK_PRIOR:
        NewCurrent.Y -= PageHeight;
        NewTopLeft.Y -= PageHeight;
        break;
      case VK_HOME:
        if (RowSelect) NewCurrent.Y = FFixedRows;
        else NewCurrent.X = FFixedCols;
        break;
      case VK_END:
        if (RowSelect) NewCurrent.Y = FRowCount - 1;
        else NewCurrent.X = FColCount - 1;
        break;
      case VK_TAB:
        if (!(Shift & ssAlt)) {
          bool Back = (Shift & ssShift) != 0;
          do {
            if (Back) {
              --NewCurrent.X;
              if (NewCurrent.X < FFixedCols) {
                NewCurrent.X = FColCount - 1;
                --NewCurrent.Y;
                if (NewCurrent.Y < FFixedRows) NewCurrent.Y = FRowCount - 1;
              }
              // Shift is cleared after a backward step, so the final FocusCell call does not see
              // Shift+Tab as Shift held.
              Shift &= ~ssShift;
              Back = false;
            } else {
              ++NewCurrent.X;
              // A forward step past the last column wraps to the first data column of the next
              // row, and past the last row to the first data row. With 5 columns and 1 fixed, Tab
              // from column 4 goes to column 1 of the next row.
              if (NewCurrent.X >= FColCount) {
                NewCurrent.X = FFixedCols;
                ++NewCurrent.Y;
                if (NewCurrent.Y >= FRowCount) NewCurrent.Y = FFixedRows;
              }
            }
          } while (!(GetTabStops(NewCurrent.X) || NewCurrent.X == FCurrent.X));
        }
        break;
      case VK_F2: SetEditorMode(true); break;
      default: break;
    }
  }
  const TGridCoord MaxTopLeft = CalcMaxTopLeft(TGridCoord{FColCount - 1, FRowCount - 1}, DI);
  // The top-left is clamped between the fixed cells and CalcMaxTopLeft. The current cell is
  // clamped to the data cells: with 10 rows and 1 fixed, Page Down by 5 from row 8 gives 13, then
  // 9.
  NewTopLeft.X = std::max(FFixedCols, std::min(MaxTopLeft.X, NewTopLeft.X));
  NewTopLeft.Y = std::max(FFixedRows, std::min(MaxTopLeft.Y, NewTopLeft.Y));
  if (!(NewTopLeft == FTopLeft)) MoveTopLeft(NewTopLeft.X, NewTopLeft.Y);
  NewCurrent.X = std::max(FFixedCols, std::min(FColCount - 1, NewCurrent.X));
  NewCurrent.Y = std::max(FFixedRows, std::min(FRowCount - 1, NewCurrent.Y));
  if (!(NewCurrent == FCurrent)) FocusCell(NewCurrent.X, NewCurrent.Y, !(Shift & ssShift));
}

void TskSkinCustomGrid::KeyPress(char& Key) {
  TskSkinControl::KeyPress(Key);
  // Enter toggles the editor, unless the editor is always shown; it is then consumed.
  if (!(FOptions & goAlwaysShowEditor) && Key == '\r') {
    SetEditorMode(!FEditorMode);
    Key = 0;
  }
}

// ----- mouse -----

void TskSkinCustomGrid::CalcSizingAxis(const TskGridAxisDrawInfo& A, int N, int& State, int& Index, int& SizingPos,
                                       int& SizingOfs, int AxisState) {
  int Range = A.EffectiveLineWidth;
  int Back = 0;
  // The hit zone around a line is at least 7 pixels. A thinner line gets a zone that starts Back
  // pixels before it: a 1-pixel line gives Back 3, so a line at 100 is hit from 97 to 104.
  if (Range < 7) {
    Range = 7;
    Back = (Range - A.EffectiveLineWidth) >> 1;
  }
  int Line = A.FixedBoundary;
  for (int I = A.FirstGridCell; I < A.GridCellCount; ++I) {
    // Line ends as the far edge of cell I, then steps past the grid line to the next cell's start.
    // The walk stops at the first edge past GridBoundary.
    Line += A.GetExtent(I);
    if (Line > A.GridBoundary) break;
    if (N >= Line - Back && N <= Line - Back + Range) {
      State = AxisState;
      SizingPos = Line;
      // SizingOfs is the gap between pointer and line, so the line keeps its place when dragging
      // starts.
      SizingOfs = Line - N;
      Index = I;
      return;
    }
    Line += A.EffectiveLineWidth;
  }
  // The far edge of the grid can be dragged when the grid ends inside the client area; that edge
  // belongs to the cell after the last fully visible one.
  if (A.GridBoundary == A.GridExtent && N >= A.GridExtent - Back && N <= A.GridExtent) {
    State = AxisState;
    SizingPos = A.GridExtent;
    SizingOfs = A.GridExtent - N;
    Index = A.LastFullVisibleCell + 1;
  }
}

void TskSkinCustomGrid::CalcSizingState(int X, int Y, int& State, int& Index, int& SizingPos, int& SizingOfs,
                                        TskGridDrawInfo& FixedInfo) {
  State = gsNormal;
  Index = -1;
  TGridOptions Effective = FOptions;
  // At design time FDesignOptionsBoost is added, so sizing can work there without the options set.
  if (Designing()) Effective |= FDesignOptionsBoost;
  if (!(Effective & (goColSizing | goRowSizing))) return;
  CalcDrawInfo(FixedInfo);
  // Column lines are caught only in the fixed rows to the right of the fixed columns, and row
  // lines only in the fixed columns below the fixed rows.
  if (X > FixedInfo.Horz.FixedBoundary && (Effective & goColSizing)) {
    if (Y < FixedInfo.Vert.FixedBoundary)
      CalcSizingAxis(FixedInfo.Horz, X, State, Index, SizingPos, SizingOfs, gsColSizing);
  } else if (Y > FixedInfo.Vert.FixedBoundary && (Effective & goRowSizing)) {
    if (X < FixedInfo.Horz.FixedBoundary)
      CalcSizingAxis(FixedInfo.Vert, Y, State, Index, SizingPos, SizingOfs, gsRowSizing);
  }
}

namespace {

// Draws an invertible line on the control's window: drawing it twice restores the pixels.
void XorLine(HWND Wnd, int X1, int Y1, int X2, int Y2, int Width, bool Dotted) {
  if (!Wnd) return;
  HDC DC = ::GetDC(Wnd);
  if (!DC) return;
  HPEN Pen = Dotted ? ::CreatePen(PS_DOT, 1, RGB(255, 255, 255)) : ::CreatePen(PS_SOLID, Width, RGB(255, 255, 255));
  HGDIOBJ OldPen = ::SelectObject(DC, Pen);
  const int OldRop = ::SetROP2(DC, R2_XORPEN);
  if (Dotted || Width <= 1) {
    ::MoveToEx(DC, X1, Y1, nullptr);
    ::LineTo(DC, X2, Y2);
  } else {
    // A wide line as a band of one-pixel lines, so every pixel is drawn exactly once.
    const bool Horizontal = Y1 == Y2;
    for (int I = -(Width / 2); I < Width - Width / 2; ++I) {
      if (Horizontal) {
        ::MoveToEx(DC, X1, Y1 + I, nullptr);
        ::LineTo(DC, X2, Y2 + I);
      } else {
        ::MoveToEx(DC, X1 + I, Y1, nullptr);
        ::LineTo(DC, X2 + I, Y2);
      }
    }
  }
  ::SetROP2(DC, OldRop);
  ::SelectObject(DC, OldPen);
  ::DeleteObject(Pen);
  ::ReleaseDC(Wnd, DC);
}

}  // namespace

void TskSkinCustomGrid::DrawSizingLine(const TskGridDrawInfo& DI) {
  if (!HandleAllocated()) return;
  // A one-pixel dotted line spans the grid at FSizingPos: across it for rows, down it for columns.
  if (FGridState == gsRowSizing) XorLine(GetHandle(), 0, FSizingPos, DI.Horz.GridExtent, FSizingPos, 1, true);
  else if (FGridState == gsColSizing) XorLine(GetHandle(), FSizingPos, 0, FSizingPos, DI.Vert.GridExtent, 1, true);
}

void TskSkinCustomGrid::DrawMove() {
  if (!HandleAllocated() || FMovePos < 0) return;
  // The line marks where the item would land: on the target's far edge when moving forward (index
  // below position), and on its near edge when moving back. It is 5 pixels wide.
  const TRect R = CellRect(FGridState == gsRowMoving ? 0 : FMovePos, FGridState == gsRowMoving ? FMovePos : 0);
  if (FGridState == gsRowMoving) {
    const int Y = FMoveIndex < FMovePos ? R.bottom : R.top;
    XorLine(GetHandle(), 0, Y, GetClientWidth(), Y, 5, false);
  } else if (FGridState == gsColMoving) {
    const int X = FMoveIndex < FMovePos ? R.right : R.left;
    XorLine(GetHandle(), X, 0, X, GetClientHeight(), 5, false);
  }
}

void TskSkinCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The editor is hidden first. When focus cannot be taken, mouse capture is released and the
  // press goes no further.
  HideEditor();
  if (!Designing()) {
    if (CanFocus() || !GetParentForm(this)) {
      SetFocus();
      if (!IsActiveControl()) {
        SetMouseCapture(false);
        return;
      }
    }
  }
  bool MoveLineDrawn = false;
  if (Button == mbLeft && (Shift & ssDouble)) {
    // A left double-click only raises DblClick.
    DblClick();
  } else if (Button == mbLeft) {
    TskGridDrawInfo DI;
    CalcDrawInfo(DI);
    int State = gsNormal, Index = -1, Pos = 0, Ofs = 0;
    CalcSizingState(X, Y, State, Index, Pos, Ofs, DI);
    // A press on a sizing line starts sizing and draws the line. MouseMove redraws it, and MouseUp
    // erases it and applies the size.
    if (State != gsNormal) {
      FGridState = State;
      FSizingIndex = Index;
      FSizingPos = Pos;
      FSizingOfs = Ofs;
      DrawSizingLine(DI);
      return;
    }
    const TGridCoord Cell = CalcCoordFromPoint(X, Y);
    if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows) {
      if (FOptions & goEditing) {
        // In editing mode a click on the current cell opens the editor, and a click elsewhere
        // moves there; there is no drag selection.
        if (Cell == FCurrent) {
          ShowEditor();
        } else {
          MoveColRow(Cell.X, Cell.Y, true, true);
          UpdateEditor();
        }
        Click();
      } else {
        // Without editing, a press starts a drag selection with the scroll timer. Shift extends
        // the selection from the current anchor.
        FGridState = gsSelecting;
        if (HandleAllocated()) ::SetTimer(GetHandle(), SelectTimer, SelectTimerPeriod, nullptr);
        if (Shift & ssShift) MoveAnchor(Cell);
        else MoveColRow(Cell.X, Cell.Y, true, true);
      }
    } else if ((FOptions & goRowMoving) && Cell.X >= 0 && Cell.X < FFixedCols && Cell.Y >= FFixedRows) {
      FMoveIndex = Cell.Y;
      FMovePos = FMoveIndex;
      // A row drag starts only if BeginRowDrag agrees. Pending paints are flushed before the
      // inverted line is drawn, so a later paint does not break the draw-twice erase.
      if (BeginRowDrag(FMoveIndex, FMovePos, Point(X, Y))) {
        FGridState = gsRowMoving;
        RepaintPending();
        DrawMove();
        MoveLineDrawn = true;
        if (HandleAllocated()) ::SetTimer(GetHandle(), SelectTimer, SelectTimerPeriod, nullptr);
      }
    } else if ((FOptions & goColMoving) && Cell.Y >= 0 && Cell.Y < FFixedRows && Cell.X >= FFixedCols) {
      FMoveIndex = Cell.X;
      FMovePos = FMoveIndex;
      if (BeginColumnDrag(FMoveIndex, FMovePos, Point(X, Y))) {
        FGridState = gsColMoving;
        RepaintPending();
        DrawMove();
        MoveLineDrawn = true;
        if (HandleAllocated()) ::SetTimer(GetHandle(), SelectTimer, SelectTimerPeriod, nullptr);
      }
    }
  } else if (Button == mbRight) {
    // The context menu acts on what the pointer is on: a cell outside the selection becomes the
    // selected one first; a press inside the selection keeps it whole.
    const TGridCoord Cell = CalcCoordFromPoint(X, Y);
    if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows && Cell.X < FColCount && Cell.Y < FRowCount) {
      const TGridRect Sel = GetSelection();
      const bool Inside = Cell.Y >= Sel.Top && Cell.Y <= Sel.Bottom &&
                          ((FOptions & goRowSelect) || (Cell.X >= Sel.Left && Cell.X <= Sel.Right));
      if (!Inside) FocusCell(Cell.X, Cell.Y, true);
    }
  }
  try {
    TskSkinControl::MouseDown(Button, Shift, X, Y);
  } catch (...) {
    // The move line drawn above is erased if the inherited MouseDown throws.
    if (MoveLineDrawn) DrawMove();
  }
}

void TskSkinCustomGrid::MoveAndScroll(int Mouse, int CellHit, TskGridDrawInfo& DI, TskGridAxisDrawInfo& Axis,
                                      int ScrollBar, const TPoint& MousePt) {
  // Nothing happens when the target is unchanged, or when the pointer is past an end that the move
  // position already sits at.
  if (CellHit == FMovePos) return;
  if (Mouse < Axis.FixedBoundary && FMovePos == Axis.FixedCellCount) return;
  if (Mouse > Axis.GridBoundary && FMovePos == Axis.GridCellCount - 1) return;
  // The old line is erased before any scrolling, then drawn at the position that results.
  DrawMove();
  int Aim = CellHit;
  if (Mouse < Axis.FixedBoundary) {
    // A pointer before the fixed band scrolls back one line when possible and aims at the first
    // visible cell. A pointer at or past the fully visible band scrolls forward once the last
    // visible cell is reached. A miss keeps the current position.
    if (FMovePos > Axis.FixedCellCount) {
      ModifyScrollBar(ScrollBar, SB_LINEUP, 0, false);
      RepaintPending();
      CalcDrawInfo(DI);
    }
    Aim = ScrollBar == SB_VERT ? DI.Vert.FirstGridCell : DI.Horz.FirstGridCell;
  } else if (Mouse >= Axis.FullVisBoundary) {
    if (FMovePos == Axis.LastFullVisibleCell && FMovePos < Axis.GridCellCount - 1) {
      ModifyScrollBar(ScrollBar, SB_LINEDOWN, 0, false);
      RepaintPending();
      CalcDrawInfo(DI);
    }
    Aim = ScrollBar == SB_VERT ? DI.Vert.LastFullVisibleCell : DI.Horz.LastFullVisibleCell;
  } else if (CellHit < 0) {
    Aim = FMovePos;
  }
  // CheckRowDrag or CheckColumnDrag can veto the new position, and then the line stays where it
  // was.
  const bool Agreed = FGridState == gsRowMoving ? CheckRowDrag(FMoveIndex, Aim, MousePt)
                                                : CheckColumnDrag(FMoveIndex, Aim, MousePt);
  if (Agreed) FMovePos = Aim;
  DrawMove();
}

void TskSkinCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
  TskGridDrawInfo DI;
  CalcDrawInfo(DI);
  switch (FGridState) {
    case gsRowSizing:
    case gsColSizing:
      DrawSizingLine(DI);
      // The line follows the pointer plus the kept offset: a press at 98 on a line at 100 gives
      // offset 2, so a pointer at 150 puts the line at 152.
      FSizingPos = (FGridState == gsRowSizing ? Y : X) + FSizingOfs;
      DrawSizingLine(DI);
      break;
    case gsSelecting:
    case gsRowMoving:
    case gsColMoving: {
      const TGridCoord Cell = CalcCoordFromPoint(X, Y);
      // Only data cells up to one past the last fully visible cell steer the selection or the
      // move.
      if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows && Cell.X <= DI.Horz.LastFullVisibleCell + 1 &&
          Cell.Y <= DI.Vert.LastFullVisibleCell + 1) {
        if (FGridState == gsSelecting) {
          if (!(Cell == FAnchor)) MoveAnchor(Cell);
        } else if (FGridState == gsRowMoving) {
          MoveAndScroll(Y, Cell.Y, DI, DI.Vert, SB_VERT, Point(X, Y));
        } else {
          MoveAndScroll(X, Cell.X, DI, DI.Horz, SB_HORZ, Point(X, Y));
        }
      }
      break;
    }
    default: break;
  }
  TskSkinControl::MouseMove(Shift, X, Y);
}

void TskSkinCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  try {
    TskGridDrawInfo DI;
    CalcDrawInfo(DI);
    switch (FGridState) {
      case gsSelecting:
        // A last MouseMove takes in the release point before the selection is final.
        MouseMove(Shift, X, Y);
        if (HandleAllocated()) ::KillTimer(GetHandle(), SelectTimer);
        UpdateEditor();
        Click();
        break;
      case gsRowSizing:
      case gsColSizing: {
        DrawSizingLine(DI);
        const TskGridAxisDrawInfo& A = FGridState == gsColSizing ? DI.Horz : DI.Vert;
        int Start = A.FixedBoundary;
        // Start is the near edge of the sized cell. With fixed boundary 20, first cell 3, sizing
        // index 5, width 64 and line width 1, Start is 20 + 2 × 65 = 150; a line at 200 gives 50.
        // Sizes of 1 or less are ignored.
        for (int I = A.FirstGridCell; I < FSizingIndex; ++I) Start += A.GetExtent(I) + A.EffectiveLineWidth;
        const int NewSize = FSizingPos - Start;
        if (NewSize > 1) {
          if (FGridState == gsColSizing) SetColWidths(FSizingIndex, NewSize);
          else SetRowHeights(FSizingIndex, NewSize);
        }
        break;
      }
      case gsRowMoving:
      case gsColMoving: {
        DrawMove();
        if (HandleAllocated()) ::KillTimer(GetHandle(), SelectTimer);
        const bool Rows = FGridState == gsRowMoving;
        const bool Agreed = Rows ? EndRowDrag(FMoveIndex, FMovePos, Point(X, Y))
                                 : EndColumnDrag(FMoveIndex, FMovePos, Point(X, Y));
        if (Agreed && FMovePos != FMoveIndex) {
          // The state returns to normal before the row or column is moved.
          FGridState = gsNormal;
          if (Rows) MoveRow(FMoveIndex, FMovePos);
          else MoveColumn(FMoveIndex, FMovePos);
        }
        UpdateEditor();
        break;
      }
      default:
        UpdateEditor();
        break;
    }
    TskSkinControl::MouseUp(Button, Shift, X, Y);
  } catch (...) {
    // The grid leaves its drag or sizing state on every path, including an exception, which is
    // rethrown.
    FGridState = gsNormal;
    throw;
  }
  FGridState = gsNormal;
}

// A wheel notch steps the current row, as an arrow key does (OnSelectCell, then OnClick through
// Row), unless OnMouseWheelDown / OnMouseWheelUp took it; on the last row (the first data row)
// it does nothing. The wheel always counts as handled here.
bool TskSkinCustomGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (!TskSkinControl::DoMouseWheelDown(Shift, MousePos)) {
    // SetRow goes through the same cell-selection path as arrow keys, so OnSelectCell can still
    // refuse the step.
    if (FCurrent.Y < FRowCount - 1) SetRow(FCurrent.Y + 1);
  }
  return true;
}

bool TskSkinCustomGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (!TskSkinControl::DoMouseWheelUp(Shift, MousePos)) {
    if (FCurrent.Y > FFixedRows) SetRow(FCurrent.Y - 1);
  }
  return true;
}

void TskSkinCustomGrid::DoExit() {
  TskSkinControl::DoExit();
  // Leaving the grid hides the editor, unless the editor is always shown.
  if (!(FOptions & goAlwaysShowEditor)) HideEditor();
}

void TskSkinCustomGrid::TimedScroll(unsigned Direction) {
  TGridCoord NewAnchor = FAnchor;
  // Each tick moves the anchor one cell in each requested direction, never beyond the data cells.
  if ((Direction & sdLeft) && FAnchor.X > FFixedCols) --NewAnchor.X;
  if ((Direction & sdRight) && FAnchor.X < FColCount - 1) ++NewAnchor.X;
  if ((Direction & sdUp) && FAnchor.Y > FFixedRows) --NewAnchor.Y;
  if ((Direction & sdDown) && FAnchor.Y < FRowCount - 1) ++NewAnchor.Y;
  if (!(NewAnchor == FAnchor)) MoveAnchor(NewAnchor);
}
