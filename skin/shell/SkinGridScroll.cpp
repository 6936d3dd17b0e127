// Scrolling of the skinned grid through external skinned scroll bars: positions on a fixed
// scale of 0..127 (pixels for a one-column grid), the bars' events turned into the grid's own
// scroll messages, and the scroll-bar modifier that moves the top-left cell.
#include <algorithm>

#include "platform/rtl/MathUtils.h"
#include "skin/shell/SkinGrids.h"

namespace {

// Every bar except the one-column horizontal bar runs from 0 to this value. A position maps
// linearly onto top-left cells between the fixed count and the largest top-left.
constexpr int ScrollScale = 127;

}  // namespace

void TskSkinCustomGrid::HookScrollBar(IskScrollBarLink* Bar, bool Vertical) {
  // The handlers stay on the bar after it is unlinked; through the link they reach the grid only
  // while it lives.
  auto Send = [Link = FSelfLink](UINT Msg, WORD Code, int Pos) {
    // The position travels in the high word of WPARAM, as scroll messages carry it, so only its
    // low 16 bits arrive.
    if (*Link) (*Link)->Perform(Msg, MAKEWPARAM(Code, static_cast<WORD>(Pos & 0xFFFF)), 0);
  };
  if (Vertical) {
    auto Thumb = [Bar, Send](TObject*) { Send(WM_VSCROLL, SB_THUMBPOSITION, Bar->GetPosition()); };
    // With thumb tracking the vertical bar reports every change; otherwise it reports only the
    // last one. The horizontal bar always reports only the last change.
    if (FOptions & goThumbTracking) Bar->OnChange = Thumb;
    else Bar->OnLastChange = Thumb;
    Bar->OnUpButtonClick = [Bar, Send](TObject*) { Send(WM_VSCROLL, SB_LINEDOWN, Bar->GetPosition()); };
    Bar->OnDownButtonClick = [Bar, Send](TObject*) { Send(WM_VSCROLL, SB_LINEUP, Bar->GetPosition()); };
    Bar->OnPageUp = [Send](TObject*) { Send(WM_VSCROLL, SB_PAGEUP, 0); };
    Bar->OnPageDown = [Send](TObject*) { Send(WM_VSCROLL, SB_PAGEDOWN, 0); };
  } else {
    Bar->OnLastChange = [Bar, Send](TObject*) { Send(WM_HSCROLL, SB_THUMBPOSITION, Bar->GetPosition()); };
    Bar->OnUpButtonClick = [Bar, Send](TObject*) {
      // The horizontal buttons move the bar themselves by the small change and send the result as
      // a thumb position. On a one-column grid a click therefore moves by SmallChange pixels.
      Bar->SetPosition(Bar->GetPosition() + Bar->GetSmallChange());
      Send(WM_HSCROLL, SB_THUMBPOSITION, Bar->GetPosition());
    };
    Bar->OnDownButtonClick = [Bar, Send](TObject*) {
      Bar->SetPosition(Bar->GetPosition() - Bar->GetSmallChange());
      Send(WM_HSCROLL, SB_THUMBPOSITION, Bar->GetPosition());
    };
    Bar->OnPageUp = [Send](TObject*) { Send(WM_HSCROLL, SB_PAGEUP, 0); };
    Bar->OnPageDown = [Send](TObject*) { Send(WM_HSCROLL, SB_PAGEDOWN, 0); };
  }
  // The wheel over the bar acts on the grid as over the grid itself.
  Bar->OnWheel = [Link = FSelfLink](TObject*, WPARAM WParam, LPARAM LParam) {
    if (*Link) (*Link)->Perform(WM_MOUSEWHEEL, WParam, LParam);
  };
}

void TskSkinCustomGrid::SetHScrollBar(IskScrollBarLink* Value) {
  // The free notification moves from the old bar to the new one. A new bar is enabled but hidden,
  // and UpdateScrollRange decides whether to show it.
  if (FHScrollBarComponent) FHScrollBarComponent->RemoveFreeNotification(this);
  FHScrollBar = Value;
  FHScrollBarComponent = Value ? Value->LinkComponent() : nullptr;
  if (!Value) return;
  FHScrollBarComponent->FreeNotification(this);
  Value->SetBarEnabled(true);
  Value->SetBarVisible(false);
  HookScrollBar(Value, false);
  UpdateScrollRange();
}

void TskSkinCustomGrid::SetVScrollBar(IskScrollBarLink* Value) {
  if (FVScrollBarComponent) FVScrollBarComponent->RemoveFreeNotification(this);
  FVScrollBar = Value;
  FVScrollBarComponent = Value ? Value->LinkComponent() : nullptr;
  if (!Value) return;
  FVScrollBarComponent->FreeNotification(this);
  Value->SetBarEnabled(true);
  Value->SetBarVisible(false);
  HookScrollBar(Value, true);
  UpdateScrollRange();
}

// PendingShow: 0 nothing to change, 1 show the bar, 2 hide it.
void TskSkinCustomGrid::AxisScrollRange(bool Horizontal, IskScrollBarLink* Bar, const TGridCoord& OldTopLeft,
                                        bool& Repainted, int& PendingShow) {
  TskGridDrawInfo DI;
  CalcDrawInfo(DI);
  const TGridCoord MaxTopLeft = CalcMaxTopLeft(TGridCoord{FColCount - 1, FRowCount - 1}, DI);
  const int Fixed = Horizontal ? FFixedCols : FFixedRows;
  const int MaxPos = Horizontal ? MaxTopLeft.X : MaxTopLeft.Y;
  // A bar is needed only when the largest top-left lies past the fixed count. The small change is
  // the scale divided by the hidden count: 20 rows, 10 visible and 1 fixed leave 9 hidden, giving
  // 127 / 9 = 14. A hidden count of 0 is taken as 1 so the division works, and max keeps the step
  // at least 1.
  if (Fixed < MaxPos && Bar) {
    // The range is reset while the bar keeps its current position.
    Bar->SetRange(0, ScrollScale, Bar->GetPosition(), 0);
    int Hidden = Horizontal ? FColCount - GetVisibleColCount() - FFixedCols
                            : FRowCount - GetVisibleRowCount() - FFixedRows;
    if (Hidden == 0) Hidden = 1;
    const int Small = std::max(1, ScrollScale / Hidden);
    Bar->SetSmallChange(Small);
    Bar->SetLargeChange(Small);
    if (!Bar->GetBarVisible()) PendingShow = 1;
  } else if (Bar) {
    Bar->SetRange(0, 0, 0, 0);
    if (Bar->GetBarVisible()) PendingShow = 2;
  }
  const int OldPos = Horizontal ? OldTopLeft.X : OldTopLeft.Y;
  // After a resize the old top-left may lie past the new maximum. Pending painting is flushed once
  // for both axes (through the shared flag), and the top-left is clamped, never below the fixed
  // count.
  if (OldPos > MaxPos) {
    if (!Repainted) {
      RepaintPending();
      Repainted = true;
    }
    if (Horizontal) FTopLeft.X = std::max(MaxPos, FFixedCols);
    else FTopLeft.Y = std::max(MaxPos, FFixedRows);
  }
}

void TskSkinCustomGrid::UpdateScrollRange() {
  // FUpdatingScrollBars keeps this from running again while bars are shown or the parent realigns,
  // since both can resize the grid and call back here.
  if (!HandleAllocated() || !IsShowing() || FUpdatingScrollBars) return;
  int PendingH = 0, PendingV = 0;
  int OldWidth = GetClientWidth();
  const TGridCoord OldTopLeft = FTopLeft;
  bool Repainted = false;
  auto Horizontal = [&]() {
    if (FColCount == 1) {
      // A one-column grid scrolls in pixels. The range is how far column 0 sticks out past the
      // client width: a column 500 wide in a client 300 wide gives 200.
      const int Range = std::max(0, GetColWidths(0) - GetClientWidth());
      if (FHScrollBar) {
        if (Range > 0) {
          FHScrollBar->SetRange(0, Range, FHScrollBar->GetPosition(), 0);
          const int Hidden = 1;
          const int Small = std::max(1, ScrollScale / Hidden);
          FHScrollBar->SetSmallChange(Small);
          FHScrollBar->SetLargeChange(Small);
          if (!FHScrollBar->GetBarVisible()) PendingH = 1;
        } else if (FHScrollBar->GetBarVisible()) {
          PendingH = 2;
        }
      }
    } else {
      AxisScrollRange(true, FHScrollBar, OldTopLeft, Repainted, PendingH);
    }
  };
  Horizontal();
  AxisScrollRange(false, FVScrollBar, OldTopLeft, Repainted, PendingV);
  // The horizontal pass is repeated when the client width changed while the vertical axis was
  // worked out, because the horizontal range depends on that width.
  if (GetClientWidth() != OldWidth) {
    OldWidth = GetClientWidth();
    Horizontal();
  }
  UpdateScrollPos();
  // TopLeftMoved runs only when clamping actually moved the top-left.
  if (!(FTopLeft == OldTopLeft)) TopLeftMoved(OldTopLeft);
  FUpdatingScrollBars = true;
  bool VisibilityChanged = false;
  // Visibility changes are applied after both ranges are known. The guard flag is reset even when
  // a bar throws.
  try {
    if (FVScrollBar && PendingV) {
      FVScrollBar->SetBarVisible(PendingV == 1);
      VisibilityChanged = true;
    }
    if (FHScrollBar && PendingH) {
      FHScrollBar->SetBarVisible(PendingH == 1);
      VisibilityChanged = true;
    }
  } catch (...) {
    FUpdatingScrollBars = false;
    throw;
  }
  FUpdatingScrollBars = false;
  if (FHScrollBar && FVScrollBar) {
    // The horizontal bar's Both flag is kept in step with whether the vertical bar is visible.
    if (!FVScrollBar->GetBarVisible() && FHScrollBar->GetBoth()) FHScrollBar->SetBoth(false);
    else if (FVScrollBar->GetBarVisible() && !FHScrollBar->GetBoth()) FHScrollBar->SetBoth(true);
  }
  // An aligned grid asks its parent to realign when a bar appeared or disappeared. This is
  // guarded, because realigning resizes the grid.
  if (GetAlign() != alNone && VisibilityChanged) {
    FUpdatingScrollBars = true;
    try {
      if (GetParent()) GetParent()->Realign();
    } catch (...) {
      FUpdatingScrollBars = false;
      throw;
    }
    FUpdatingScrollBars = false;
    Invalidate();
  }
}

// Positions are set silently, so the bars' handlers do not scroll again. Example: fixed 1, largest
// top-left 11 and top-left 5 give MulDiv(4,127,10) = 51.
void TskSkinCustomGrid::UpdateScrollPos() {
  if (!HandleAllocated()) return;
  TskGridDrawInfo DI;
  CalcDrawInfo(DI);
  const TGridCoord MaxTopLeft = CalcMaxTopLeft(TGridCoord{FColCount - 1, FRowCount - 1}, DI);
  if (FHScrollBar) {
    if (FColCount == 1) {
      const int Room = GetClientWidth() - DI.Horz.FixedBoundary;
      if (FColOffset < 1) {
        FHScrollBar->SetPositionSilent(FColOffset);
      } else if (GetColWidths(0) - FColOffset < Room) {
        ModifyScrollBar(SB_HORZ, SB_THUMBPOSITION, GetColWidths(0) - Room, true);
      } else {
        FHScrollBar->SetPositionSilent(FColOffset);
      }
    } else {
      FHScrollBar->SetPositionSilent(MulDiv(FTopLeft.X - FFixedCols, ScrollScale, MaxTopLeft.X - FFixedCols));
    }
  }
  if (FVScrollBar)
    FVScrollBar->SetPositionSilent(MulDiv(FTopLeft.Y - FFixedRows, ScrollScale, MaxTopLeft.Y - FFixedRows));
}

// A line step is the width of "0" in the canvas font, and a page is the room right of the fixed
// area. The result is kept within 0..Width - Room: a width of 500 and room of 300 allow 0..200.
// When the column fits, the bound is 0.
void TskSkinCustomGrid::ModifyPixelScrollBar(int Code, int Pos) {
  TskGridDrawInfo DI;
  CalcDrawInfo(DI);
  const int Room = GetClientWidth() - DI.Horz.FixedBoundary;
  const int Width = GetColWidths(FTopLeft.X);
  int NewOffset = FColOffset;
  switch (Code) {
    case SB_LINEUP: NewOffset -= GetCanvas()->TextWidth("0"); break;
    case SB_LINEDOWN: NewOffset += GetCanvas()->TextWidth("0"); break;
    case SB_PAGEUP: NewOffset -= Room; break;
    case SB_PAGEDOWN: NewOffset += Room; break;
    case SB_THUMBPOSITION: NewOffset = Pos; break;
    case SB_THUMBTRACK:
      if (FOptions & goThumbTracking) NewOffset = Pos;
      break;
    case SB_TOP: NewOffset = 0; break;
    case SB_BOTTOM: NewOffset = Width - Room; break;
    default: break;
  }
  NewOffset = std::max(0, std::min(NewOffset, Width - Room));
  // Only a real change scrolls: the data moves by Delta pixels, the fixed-row strip is
  // invalidated, and the bar's position is synced.
  if (NewOffset != FColOffset) {
    const int Delta = FColOffset - NewOffset;
    FColOffset = NewOffset;
    ScrollDataInfo(Delta, 0, DI);
    InvalidateArea(TRect{0, 0, GetColWidths(0), DI.Vert.FixedBoundary}, false);
    RepaintPending();
    UpdateScrollPos();
  }
}

void TskSkinCustomGrid::ModifyScrollBar(int ScrollBar, int ScrollCode, int Pos, bool /*UseRightToLeft*/) {
  // Right-to-left reading is not supported by this class library: the factor is always 1.
  const int Factor = 1;
  // The grid takes the focus only when it is visible, can take focus, is a tab stop, and is not
  // being designed.
  if (GetVisible() && CanFocus() && GetTabStop() && !Designing()) SetFocus();
  TskGridDrawInfo DI;
  CalcDrawInfo(DI);
  if (ScrollBar == SB_HORZ && FColCount == 1) {
    ModifyPixelScrollBar(ScrollCode, Pos);
    return;
  }
  const TGridCoord MaxTopLeft = CalcMaxTopLeft(TGridCoord{FColCount - 1, FRowCount - 1}, DI);
  TGridCoord NewTopLeft = FTopLeft;
  const bool Horz = ScrollBar == SB_HORZ;
  const TskGridAxisDrawInfo& A = Horz ? DI.Horz : DI.Vert;
  const int Fixed = Horz ? FFixedCols : FFixedRows;
  const int Max = Horz ? MaxTopLeft.X : MaxTopLeft.Y;
  const int F = Horz ? Factor : 1;
  // PageUp goes back by the distance to the top-left whose view ends at the current top-left.
  // PageDown goes forward by the cells up to the last fully visible one. Both move at least 1.
  auto PageUp = [&]() {
    const TGridCoord M = CalcMaxTopLeft(FTopLeft, DI);
    const int R = Horz ? FTopLeft.X - M.X : FTopLeft.Y - M.Y;
    return std::max(1, R);
  };
  auto PageDown = [&]() { return std::max(1, A.LastFullVisibleCell - (Horz ? FTopLeft.X : FTopLeft.Y)); };
  auto Step = [&](int Value) {
    switch (ScrollCode) {
      case SB_LINEUP: return Value - F;
      case SB_LINEDOWN: return Value + F;
      case SB_PAGEUP: return Value - F * PageUp();
      case SB_PAGEDOWN: return Value + F * PageDown();
      // The thumb maps 0..127 onto Fixed..Max. Example: Fixed 1, Max 11 and Pos 64 give 1 +
      // MulDiv(64,10,127) = 6.
      case SB_THUMBPOSITION: return Fixed + MulDiv(Pos, Max - Fixed, ScrollScale);
      case SB_THUMBTRACK:
        if (FOptions & goThumbTracking) return Fixed + MulDiv(Pos, Max - Fixed, ScrollScale);
        return Value;
      case SB_TOP: return Fixed;
      case SB_BOTTOM: return Max;
      default: return Value;
    }
  };
  int& New = Horz ? NewTopLeft.X : NewTopLeft.Y;
  int Old;
  // The step repeats while it lands on zero-extent (hidden) cells. It stops at either end, or when
  // a step no longer moves, as with thumb, top and bottom codes.
  do {
    Old = New;
    New = Step(Old);
  } while (!(New <= Fixed || New >= Max || A.GetExtent(New) > 0 || New == Old));
  // Both coordinates are clamped between the fixed counts and the largest top-left, and
  // MoveTopLeft is called only on a change.
  NewTopLeft.X = std::max(FFixedCols, std::min(MaxTopLeft.X, NewTopLeft.X));
  NewTopLeft.Y = std::max(FFixedRows, std::min(MaxTopLeft.Y, NewTopLeft.Y));
  if (!(NewTopLeft == FTopLeft)) MoveTopLeft(NewTopLeft.X, NewTopLeft.Y);
}

void TskSkinCustomGrid::Resize() {
  TskSkinControl::Resize();
  // In the plain look with row selection the whole grid is repainted, since the selection's focus
  // rectangle spans its columns. The ranges are then recomputed for the new size.
  if (FIndex < 0 && (FOptions & goRowSelect)) InvalidateGrid();
  UpdateScrollRange();
}
