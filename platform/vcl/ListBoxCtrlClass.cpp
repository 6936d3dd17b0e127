/*
 * Implements the list box window class registered as WC_LISTBOXA. One window procedure keeps each
 * window's items, selection, scroll position and geometry in a TLbData, which it allocates on the
 * window's first message and frees on WM_NCDESTROY. ListBoxWndProc reads the window style again
 * for every message and hands work to helpers that edit items (InsertItem, AddItems, DeleteItem,
 * ResetContent), move selection and caret (SetCurSel, SelectByUser, KeyDown), compute layout
 * (ItemRect, FullRows, MaxTop) and paint. Each change to the items or the view ends in Refresh,
 * which sets the scroll bars and invalidates the client area unless WM_SETREDRAW has turned
 * redrawing off. Owner-drawn lists ask the parent to measure, draw and delete items, and
 * LBS_NOTIFY lists send it LBN_ notifications.
 */
#include "platform/vcl/ListBoxCtrlClass.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Controls.h"

namespace {

// Name of the window property that holds the data pointer when the window's class has no room for
// it in the extra bytes.
const char SListBoxProp[] = "QvListBoxData";

// One item. Text is used when the list keeps strings. Data is the pointer passed in when it does
// not, and otherwise the value set by LB_SETITEMDATA. Height is used only in variable-height
// lists, where 0 means the common height.
struct TLbItem {
  String Text;
  ULONG_PTR Data = 0;
  bool Selected = false;
  int Height = 0;
};

// Per-window state. CurSel, Caret and Anchor are item indexes or -1, and they move with their
// items on insert and delete. Top is the first item shown. LBS_NODATA lists keep only NoDataCount
// and never fill Items.
struct TLbData {
  HWND Wnd = nullptr;
  std::vector<TLbItem> Items;
  int NoDataCount = 0;  // LBS_NODATA keeps only a count
  int CurSel = -1;      // single selection
  int Caret = -1;       // the item with the focus rectangle
  int Anchor = -1;      // start of an extended range
  int Top = 0;
  // ItemHeight is the common item height. ItemHeightSet becomes true once it has a value (from the
  // font or from LB_SETITEMHEIGHT). Measured becomes true once the parent has been asked for it,
  // or once it was set explicitly.
  int ItemHeight = 0;
  bool ItemHeightSet = false;
  bool Measured = false;
  int HorzExtent = 0;
  int HorzPos = 0;
  int ColumnWidth = 0;
  HFONT Font = nullptr;
  bool Focus = false;
  // A left-button drag is in progress. Selection changes made during it are reported by one
  // LBN_SELCHANGE on release.
  bool Tracking = false;
  bool SelChangedWhileTracking = false;
  // Cleared by WM_SETREDRAW 0. While false, nothing is invalidated and the scroll bars are not
  // updated.
  bool Redraw = true;
  // Guards UpdateScroll against the WM_SIZE that showing or hiding a bar sends back into the
  // window.
  bool InScrollUpdate = false;
  bool WantsVBar = false;  // created with WS_VSCROLL / WS_HSCROLL
  bool WantsHBar = false;
  // The window's style as of the message being handled (read once per message: a change of the
  // style sends WM_STYLECHANGED, which reads it again).
  DWORD CurrentStyle = 0;

  DWORD Style() const { return CurrentStyle; }
  bool OwnerDraw() const { return (Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
  // Per-item heights apply only to LBS_OWNERDRAWVARIABLE lists without LBS_MULTICOLUMN.
  // Multicolumn lists always use the common height.
  bool Variable() const { return (Style() & LBS_OWNERDRAWVARIABLE) != 0 && !(Style() & LBS_MULTICOLUMN); }
  // Plain lists keep texts. Owner-drawn lists keep texts only with LBS_HASSTRINGS, and LBS_NODATA
  // lists never do.
  bool HasStrings() const { return !(Style() & LBS_NODATA) && (!OwnerDraw() || (Style() & LBS_HASSTRINGS)); }
  bool NoData() const { return (Style() & LBS_NODATA) != 0; }
  bool Multi() const { return (Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
  bool Extended() const { return (Style() & LBS_EXTENDEDSEL) != 0; }
  bool MultiColumn() const { return (Style() & LBS_MULTICOLUMN) != 0; }
  // A NODATA list's count comes from LB_SETCOUNT, not from Items.
  int Count() const { return NoData() ? NoDataCount : static_cast<int>(Items.size()); }
  bool Valid(int I) const { return I >= 0 && I < Count(); }
};

// cp1252-neutral case folding: ASCII and the Latin-1 letters of the code page.
constexpr unsigned char Fold(unsigned char C) {
  // Each rule maps a lower-case byte onto its upper-case partner; for example, 'a' (0x61) becomes
  // 'A' (0x41). Every other byte folds to itself. No result is zero, and folding a folded byte
  // changes nothing.
  if (C >= 'a' && C <= 'z') return static_cast<unsigned char>(C - 32);
  if (C >= 0xE0 && C <= 0xFE && C != 0xF7) return static_cast<unsigned char>(C - 32);
  if (C == 0x9A || C == 0x9C || C == 0x9E) return static_cast<unsigned char>(C - 16);
  if (C == 0xFF) return 0x9F;
  return C;
}

// Folds all 256 byte values at compile time, so comparisons use a table look-up per byte.
struct TFoldTable {
  unsigned char Of[256];
  constexpr TFoldTable() : Of() {
    for (int C = 0; C < 256; ++C) Of[C] = Fold(static_cast<unsigned char>(C));
  }
};
constexpr TFoldTable FoldTable;

// Compares unsigned folded bytes; identical raw bytes skip the look-up. When one text is a prefix
// of the other, the shorter one sorts first: "ab" against "ABC" folds equal over two bytes and
// returns -1. The result is always -1, 0 or 1.
int CompareNoCase(std::string_view A, std::string_view B) {
  size_t N = std::min(A.size(), B.size());
  const auto* PA = reinterpret_cast<const unsigned char*>(A.data());
  const auto* PB = reinterpret_cast<const unsigned char*>(B.data());
  for (size_t I = 0; I < N; ++I) {
    if (PA[I] == PB[I]) continue;
    unsigned char X = FoldTable.Of[PA[I]], Y = FoldTable.Of[PB[I]];
    if (X != Y) return X < Y ? -1 : 1;
  }
  if (A.size() == B.size()) return 0;
  return A.size() < B.size() ? -1 : 1;
}

// Case-insensitive prefix test. An empty Prefix matches every text.
bool StartsNoCase(const String& S, const String& Prefix) {
  return S.size() >= Prefix.size() && CompareNoCase(S.substr(0, Prefix.size()), Prefix) == 0;
}

// The list's data sits in the window's extra bytes, which the class reserves for it (one look-up
// of the window per message). A window of a class made from ours with fewer extra bytes keeps it
// as a property instead.
constexpr int DataSlot = 0;

// True when the window's class reserved at least a pointer's worth of extra bytes at DataSlot, as
// RegisterListBoxClass does.
bool HasDataSlot(HWND Wnd) {
  return GetClassLongPtrA(Wnd, GCL_CBWNDEXTRA) >= static_cast<ULONG_PTR>(DataSlot + sizeof(LONG_PTR));
}

// Returns null until the first message has stored the data, which makes ListBoxWndProc create it.
// A null slot is ambiguous (not yet set, or no room), so the property is consulted only for
// classes without the room.
TLbData* DataOf(HWND Wnd) {
  // A window without the room answers 0 and sets the last error, which is put back.
  const DWORD Error = GetLastError();
  if (auto* D = reinterpret_cast<TLbData*>(GetWindowLongPtrA(Wnd, DataSlot))) return D;
  SetLastError(Error);
  return HasDataSlot(Wnd) ? nullptr : static_cast<TLbData*>(GetPropA(Wnd, SListBoxProp));
}

// Stores D, or clears it when D is null, in the same place DataOf reads from.
void KeepData(HWND Wnd, TLbData* D) {
  if (HasDataSlot(Wnd))
    SetWindowLongPtrA(Wnd, DataSlot, reinterpret_cast<LONG_PTR>(D));
  else if (D)
    SetPropA(Wnd, SListBoxProp, D);
  else
    RemovePropA(Wnd, SListBoxProp);
}

// Sends WM_COMMAND with the control ID in the low word and Code in the high word. This happens
// only for LBS_NOTIFY windows that have a parent. The parent's handler runs before this returns.
void Notify(TLbData* D, int Code) {
  if (!(D->Style() & LBS_NOTIFY)) return;
  HWND Parent = GetParent(D->Wnd);
  if (!Parent) return;
  int Id = GetDlgCtrlID(D->Wnd);
  SendMessageA(Parent, WM_COMMAND, static_cast<WPARAM>(MAKELONG(static_cast<WORD>(Id), static_cast<WORD>(Code))),
               reinterpret_cast<LPARAM>(D->Wnd));
}

// Takes the height from the text metrics of the window's font, or of the default GUI font when
// none is set. The result is at least 1, so dividing by the item height never divides by zero.
int FontHeight(TLbData* D) {
  HDC DC = GetDC(D->Wnd);
  HGDIOBJ Old = SelectObject(DC, D->Font ? static_cast<HGDIOBJ>(D->Font) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA TM{};
  GetTextMetricsA(DC, &TM);
  SelectObject(DC, Old);
  ReleaseDC(D->Wnd, DC);
  return std::max<int>(1, TM.tmHeight);
}

// Asks the parent for item heights (owner-drawn lists), once for a fixed height.
void MeasureItem(TLbData* D, int Index) {
  HWND Parent = GetParent(D->Wnd);
  MEASUREITEMSTRUCT M;
  M.CtlType = ODT_LISTBOX;
  M.CtlID = static_cast<UINT>(GetDlgCtrlID(D->Wnd));
  // The common height (Index -1) is requested as item 0.
  M.itemID = static_cast<UINT>(std::max(Index, 0));
  RECT R;
  GetClientRect(D->Wnd, &R);
  M.itemWidth = static_cast<UINT>(R.right);
  M.itemHeight = static_cast<UINT>(D->ItemHeight);
  // Item data is filled in only for a real item that has storage.
  if (D->Valid(Index) && !D->NoData()) M.itemData = D->Items[static_cast<size_t>(Index)].Data;
  if (Parent) SendMessageA(Parent, WM_MEASUREITEM, M.CtlID, reinterpret_cast<LPARAM>(&M));
  // The parent's answer is clamped to 1..255: 300 gives 255 and 0 gives 1. Without a parent, the
  // height passed in comes back.
  int H = std::clamp(static_cast<int>(M.itemHeight), 1, 255);
  // Index -1 sets the common height; a valid index sets that item's own height.
  if (Index < 0)
    D->ItemHeight = H;
  else if (D->Valid(Index) && !D->NoData())
    D->Items[static_cast<size_t>(Index)].Height = H;
}

// The common height comes from the font on first use. For fixed owner-drawn lists with a nonzero
// control ID, the parent is asked once and its answer replaces it. LB_SETITEMHEIGHT sets Measured,
// so the parent is not asked after an explicit height.
int ItemHeight(TLbData* D) {
  if (!D->ItemHeightSet) {
    D->ItemHeight = FontHeight(D);
    D->ItemHeightSet = true;
  }
  if (!D->Measured && (D->Style() & LBS_OWNERDRAWFIXED) && GetDlgCtrlID(D->Wnd) != 0) {
    D->Measured = true;
    MeasureItem(D, -1);
  }
  return D->ItemHeight;
}

// A variable list's item uses its measured height when it has one; every other case uses the
// common height.
int HeightOf(TLbData* D, int I) {
  if (D->Variable() && D->Valid(I) && D->Items[static_cast<size_t>(I)].Height > 0)
    return D->Items[static_cast<size_t>(I)].Height;
  return ItemHeight(D);
}

RECT Client(TLbData* D) {
  RECT R;
  GetClientRect(D->Wnd, &R);
  return R;
}

// Whole rows that fit the client height, at least one. A 100-pixel client with 16-pixel items
// gives 6.
int RowsPerColumn(TLbData* D) { return std::max(1, static_cast<int>(Client(D).bottom) / ItemHeight(D)); }

// The width from LB_SETCOLUMNWIDTH, or the whole client width when none was set.
int ColumnWidth(TLbData* D) { return D->ColumnWidth > 0 ? D->ColumnWidth : std::max<int>(1, Client(D).right); }

// Items fully visible from the top index (at least one).
int FullRows(TLbData* D) {
  // Multicolumn lists count rows times whole columns: 300 pixels wide with 100-pixel columns and 6
  // rows gives 18.
  if (D->MultiColumn()) {
    int Cols = std::max(1, static_cast<int>(Client(D).right) / ColumnWidth(D));
    return RowsPerColumn(D) * Cols;
  }
  if (!D->Variable()) return RowsPerColumn(D);
  // Variable lists add heights from Top until the client height is exceeded. The item that crosses
  // the bottom edge is not counted.
  int H = Client(D).bottom, N = 0, Y = 0;
  for (int I = D->Top; I < D->Count(); ++I) {
    Y += HeightOf(D, I);
    if (Y > H) break;
    ++N;
  }
  return std::max(1, N);
}

// Gives the rectangle in client coordinates, relative to Top. Items before Top get negative
// coordinates.
RECT ItemRect(TLbData* D, int I) {
  RECT C = Client(D);
  RECT R{};
  if (D->MultiColumn()) {
    int Rows = RowsPerColumn(D), W = ColumnWidth(D), H = ItemHeight(D);
    int Rel = I - D->Top;
    // Columns round toward minus infinity, so items before Top land in negative columns. With 6
    // rows, Rel -1 gives Col -1 and Row 5.
    int Col = Rel >= 0 ? Rel / Rows : -((-Rel + Rows - 1) / Rows);
    int Row = Rel - Col * Rows;
    R.left = Col * W;
    R.right = R.left + W;
    R.top = Row * H;
    R.bottom = R.top + H;
    return R;
  }
  // In a single column, Y sums the heights between Top and I, counting upward (negative) for items
  // above Top.
  int Y = 0;
  if (D->Variable()) {
    if (I >= D->Top)
      for (int K = D->Top; K < I; ++K) Y += HeightOf(D, K);
    else
      for (int K = I; K < D->Top; ++K) Y -= HeightOf(D, K);
  } else {
    Y = (I - D->Top) * ItemHeight(D);
  }
  // Items span the client width or the horizontal extent, whichever is larger, shifted left by the
  // horizontal scroll position.
  R.left = -D->HorzPos;
  R.right = std::max<int>(C.right, D->HorzExtent) - D->HorzPos;
  R.top = Y;
  R.bottom = Y + HeightOf(D, I);
  return R;
}

// The highest top index that still fills the window.
int MaxTop(TLbData* D) {
  int N = D->Count();
  if (N == 0) return 0;
  if (D->MultiColumn()) {
    int Rows = RowsPerColumn(D);
    int Cols = std::max(1, static_cast<int>(Client(D).right) / ColumnWidth(D));
    int TotalCols = (N + Rows - 1) / Rows;
    // Total columns minus visible columns, in items. For example, 20 items in 6 rows make 4
    // columns; with 3 visible, the top is 6.
    return std::max(0, TotalCols - Cols) * Rows;
  }
  // Fixed heights: 20 items with 6 full rows give 14.
  if (!D->Variable()) return std::max(0, N - RowsPerColumn(D));
  // Walks back from the last item adding heights until they exceed the client height. The top is
  // the item after the one that overflowed, and 0 when everything fits. When even the last item
  // alone is too tall, the min keeps the top at N - 1.
  int H = Client(D).bottom, Y = 0, I = N - 1;
  for (; I >= 0; --I) {
    Y += HeightOf(D, I);
    if (Y > H) break;
  }
  return std::min(N - 1, I + 1);
}

void UpdateScrollBars(TLbData* D, bool ClientRepainted);

// Showing or hiding a bar resizes the client area, which comes back here once. ClientRepainted:
// the caller invalidates the whole client area next, so that a bar whose state stays as it is
// need not be set again (setting it repaints the window, frame and client, as it is).
void UpdateScroll(TLbData* D, bool ClientRepainted = false) {
  // Does nothing while redrawing is off. The guard stops the WM_SIZE that a bar's appearance
  // causes from reentering.
  if (!D->Redraw || D->InScrollUpdate) return;
  D->InScrollUpdate = true;
  UpdateScrollBars(D, ClientRepainted);
  D->InScrollUpdate = false;
}

// SetScrollInfo unless the bar holds the values given already (which SetScrollInfo keeps as they
// are, the page being within the range and the position within the page's reach) and is shown
// or hidden as it would leave it. A bar that shows disabled when not needed (LBS_DISABLENOSCROLL)
// is always set.
bool SkipSameBars = true;

// With ClientRepainted, a bar whose range, page and position already match is left alone when its
// visibility also matches; any other case calls SetScrollInfo.
void SetBar(TLbData* D, int Bar, const SCROLLINFO& SI, bool ClientRepainted) {
  if (SkipSameBars && ClientRepainted && !(SI.fMask & SIF_DISABLENOSCROLL)) {
    SCROLLINFO Now;
    Now.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (GetScrollInfo(D->Wnd, Bar, &Now) && Now.nMin == SI.nMin && Now.nMax == SI.nMax && Now.nPage == SI.nPage &&
        Now.nPos == SI.nPos) {
      // A bar is needed when the page is smaller than the range. Range 0..19 with page 6 needs
      // one; the all-zero values used for a list that fits do not.
      const bool Needed = SI.nMax > SI.nMin && SI.nPage < static_cast<unsigned>(SI.nMax - SI.nMin) + 1;
      const DWORD Bit = Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
      // Whether the bar is shown now, read from the WS_ bit the system sets and clears as it shows
      // and hides the bar.
      const bool Shown = (static_cast<DWORD>(GetWindowLongA(D->Wnd, GWL_STYLE)) & Bit) != 0;
      if (Needed == Shown) return;
    }
  }
  SetScrollInfo(D->Wnd, Bar, &SI, TRUE);
}

void UpdateScrollBars(TLbData* D, bool ClientRepainted) {
  SCROLLINFO SI;
  SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  if ((D->Style() & LBS_DISABLENOSCROLL)) SI.fMask |= SIF_DISABLENOSCROLL;
  int N = D->Count();
  // A multicolumn list scrolls only horizontally, in whole columns. The position is Top's column,
  // and range and page are 0 when every column fits.
  if (D->MultiColumn()) {
    int Rows = RowsPerColumn(D);
    int Cols = std::max(1, static_cast<int>(Client(D).right) / ColumnWidth(D));
    int TotalCols = (N + Rows - 1) / Rows;
    SI.nMin = 0;
    SI.nMax = TotalCols > Cols ? TotalCols - 1 : 0;
    SI.nPage = TotalCols > Cols ? static_cast<UINT>(Cols) : 0;
    SI.nPos = D->Top / Rows;
    if (D->WantsHBar) SetBar(D, SB_HORZ, SI, ClientRepainted);
    return;
  }
  int Full = FullRows(D);
  // A vertical bar is offered unless everything shows from top 0. A list that fits but is scrolled
  // keeps its bar so it can scroll back. For example, 20 items, 6 full rows and Top 3 give range
  // 0..19, page 6, position 3.
  bool Fits = N <= Full && D->Top == 0;
  SI.nMin = 0;
  SI.nMax = Fits ? 0 : N - 1;
  SI.nPage = Fits ? 0 : static_cast<UINT>(Full);
  SI.nPos = Fits ? 0 : D->Top;
  if (D->WantsVBar) SetBar(D, SB_VERT, SI, ClientRepainted);
  // The horizontal bar works in pixels against LB_SETHORIZONTALEXTENT and is needed only when the
  // extent exceeds the client width.
  SCROLLINFO HI;
  HI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  int W = Client(D).right;
  HI.nMin = 0;
  HI.nMax = D->HorzExtent > W ? D->HorzExtent - 1 : 0;
  HI.nPage = D->HorzExtent > W ? static_cast<UINT>(W) : 0;
  HI.nPos = D->HorzExtent > W ? D->HorzPos : 0;
  if (D->WantsHBar) SetBar(D, SB_HORZ, HI, ClientRepainted);
}

// Invalidates the whole client area with erasing, but only while redrawing is on.
void Invalidate(TLbData* D) {
  if (D->Redraw) InvalidateRect(D->Wnd, nullptr, TRUE);
}

// The bars and the whole client area after a change of the items, the view or the geometry.
void Refresh(TLbData* D) {
  UpdateScroll(D, true);
  Invalidate(D);
}

// Invalidates just the item's rectangle. Returns at once for -1 or any other invalid index, so
// callers may pass an empty caret or selection.
void InvalidateItem(TLbData* D, int I) {
  if (!D->Redraw || !D->Valid(I)) return;
  RECT R = ItemRect(D, I);
  InvalidateRect(D->Wnd, &R, TRUE);
}

// Clamps to 0..MaxTop. Multicolumn lists round down to a column start: with 6 rows, 14 becomes 12.
// Nothing is repainted when the top stays the same.
void SetTop(TLbData* D, int Top) {
  int NewTop = std::clamp(Top, 0, MaxTop(D));
  if (D->MultiColumn()) NewTop -= NewTop % RowsPerColumn(D);
  if (NewTop == D->Top) return;
  D->Top = NewTop;
  Refresh(D);
}

// Scrolls as little as possible. An item above the view becomes the top; an item below the full
// rows becomes the last full row.
void MakeVisible(TLbData* D, int I) {
  if (!D->Valid(I)) return;
  if (I < D->Top) {
    SetTop(D, I);
    return;
  }
  if (D->MultiColumn()) {
    int Full = FullRows(D), Rows = RowsPerColumn(D);
    // Makes I's column the last visible one. With 6 rows, 18 full items (3 columns) and I 25
    // (column 4), the top becomes (4 - 3 + 1) * 6 = 12.
    if (I >= D->Top + Full) SetTop(D, (I / Rows - Full / Rows + 1) * Rows);
    return;
  }
  if (!D->Variable()) {
    int Full = FullRows(D);
    // With 6 full rows and I 10, the top becomes 5.
    if (I >= D->Top + Full) SetTop(D, I - Full + 1);
    return;
  }
  int H = Client(D).bottom;
  int Top = I, Y = HeightOf(D, I);
  while (Top > 0 && Y + HeightOf(D, Top - 1) <= H) Y += HeightOf(D, --Top);
  if (I >= D->Top + FullRows(D)) SetTop(D, Top);
}

// Multi-selection lists read the item's flag, which a NODATA list never has. Single-selection
// lists compare against CurSel.
bool IsSelected(TLbData* D, int I) {
  if (!D->Valid(I)) return false;
  if (D->Multi()) return !D->NoData() ? D->Items[static_cast<size_t>(I)].Selected : false;
  return D->CurSel == I;
}

// Repaints both the old and the new caret item so the focus rectangle moves.
void SetCaret(TLbData* D, int I) {
  if (D->Caret == I) return;
  int Old = D->Caret;
  D->Caret = I;
  InvalidateItem(D, Old);
  InvalidateItem(D, I);
}

// Multiple selection keeps a flag per item; LBS_NODATA lists keep none.
void SelectItem(TLbData* D, int I, bool Value) {
  if (!D->Valid(I) || D->NoData()) return;
  TLbItem& It = D->Items[static_cast<size_t>(I)];
  if (It.Selected == Value) return;
  It.Selected = Value;
  InvalidateItem(D, I);
}

// Single selection. An invalid index clears the selection. The caret follows, the anchor moves
// only to a real item, and the item is scrolled into view (MakeVisible ignores -1).
void SetCurSel(TLbData* D, int I) {
  if (!D->Valid(I)) I = -1;
  if (D->CurSel != I) {
    InvalidateItem(D, D->CurSel);
    D->CurSel = I;
    InvalidateItem(D, I);
  }
  SetCaret(D, I);
  if (I >= 0) D->Anchor = I;
  MakeVisible(D, I);
}

// Inclusive range in either order, clipped to the list.
void SelectRange(TLbData* D, int First, int Last, bool Value) {
  if (First > Last) std::swap(First, Last);
  for (int I = std::max(First, 0); I <= Last && I < D->Count(); ++I) SelectItem(D, I, Value);
}

// Tells the parent of an owner-drawn list with item storage about an item, with its data, before
// the item is removed.
void SendDeleteItem(TLbData* D, int I) {
  if (!D->OwnerDraw() || !D->Valid(I) || D->NoData()) return;
  HWND Parent = GetParent(D->Wnd);
  if (!Parent) return;
  DELETEITEMSTRUCT S;
  S.CtlType = ODT_LISTBOX;
  S.CtlID = static_cast<UINT>(GetDlgCtrlID(D->Wnd));
  S.itemID = static_cast<UINT>(I);
  S.hwndItem = D->Wnd;
  S.itemData = D->Items[static_cast<size_t>(I)].Data;
  SendMessageA(Parent, WM_DELETEITEM, S.CtlID, reinterpret_cast<LPARAM>(&S));
}

// Returns the new index, or LB_ERR. With strings, LParam is a text that is copied, and null counts
// as empty; without strings, LParam itself becomes the data. Only LB_ADDSTRING passes MaySort, so
// LB_INSERTSTRING keeps its index even in a sorted list.
LRESULT InsertItem(TLbData* D, int Index, LPARAM LParam, bool MaySort) {
  if (D->NoData()) return LB_ERR;
  TLbItem Item;
  if (D->HasStrings()) {
    Item.Text = LParam ? reinterpret_cast<const char*>(LParam) : "";
  } else {
    Item.Data = static_cast<ULONG_PTR>(LParam);
  }
  int N = D->Count();
  if (Index == -1) Index = N;
  if (Index < 0 || Index > N) return LB_ERR;
  if (MaySort && (D->Style() & LBS_SORT) && D->HasStrings()) {
    // After the last item that sorts before or with the new one.
    auto At = std::upper_bound(D->Items.begin(), D->Items.end(), Item, [](const TLbItem& A, const TLbItem& B) {
      return CompareNoCase(A.Text, B.Text) < 0;
    });
    // Equal texts go after the existing ones: "b" added to "A","B","C" lands at index 2.
    Index = static_cast<int>(At - D->Items.begin());
  }
  D->Items.insert(D->Items.begin() + Index, std::move(Item));
  // Indexes at or past the insertion point shift by one, so they stay on their items.
  if (D->CurSel >= Index) ++D->CurSel;
  if (D->Caret >= Index) ++D->Caret;
  if (D->Anchor >= Index) ++D->Anchor;
  // A variable-height item is measured at its final index, after insertion.
  if (D->Variable()) MeasureItem(D, Index);
  Refresh(D);
  return Index;
}

// The order in which a sorted list takes a batch of texts: their indexes as a stable sort by
// CompareNoCase puts them (texts equal in any case keep the order given). The texts are sorted
// eight folded bytes at a time, as numbers: bytes Depth to Depth + 7 of the folded text, the
// first the highest, a text that ends before them filled with zeros. Texts hold no zero byte
// and folding makes none, so these numbers order as CompareNoCase does (a prefix first), and
// the index decides between equal ones. Texts that agree in the eight bytes and go on past them
// are sorted again by their next eight; those that end in them are equal.
struct TSortKey {
  std::uint64_t Bytes;
  int Index;
};

// Gives eight folded bytes from Depth as a big-endian number, zero-padded. For example, "ab" at
// depth 0 gives 0x4142000000000000.
std::uint64_t FoldedBytes(std::string_view Text, size_t Depth) {
  const size_t N = Text.size();
  if (Depth >= N) return 0;
  const auto* P = reinterpret_cast<const unsigned char*>(Text.data()) + Depth;
  const size_t Have = std::min<size_t>(N - Depth, 8);
  // Fast path for eight bytes that are all below 0x80 on a little-endian machine.
  if constexpr (std::endian::native == std::endian::little) {
    if (Have == 8) {
      std::uint64_t X;
      std::memcpy(&X, P, 8);
      constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = Ones * 0x80;
      if ((X & Highs) == 0) {
        // Plain ASCII: every byte from 'a' to 'z' loses 0x20 (no byte carries into the next).
        const std::uint64_t FromA = (X + Ones * (0x80 - 'a')) & Highs;
        const std::uint64_t PastZ = (X + Ones * (0x80 - 'z' - 1)) & Highs;
        X -= (FromA & ~PastZ) >> 2;
        // Swaps the bytes so the text's first byte is the most significant, matching the loop
        // below.
        return __builtin_bswap64(X);
      }
    }
  }
  std::uint64_t V = 0;
  for (size_t K = 0; K < Have; ++K) V = V << 8 | FoldTable.Of[P[K]];
  // A short tail is shifted left, so the missing bytes are zero and a prefix sorts first.
  return Have == 8 ? V : V << (8 * (8 - Have));
}

// Keys are sorted by (bytes, index), so the original order breaks ties at every depth. Runs of
// equal keys whose last byte is nonzero may continue past these eight bytes and are sorted again
// at Depth + 8.
void SortKeys(const std::vector<std::string_view>& Texts, TSortKey* First, TSortKey* Last, size_t Depth) {
  for (TSortKey* K = First; K != Last; ++K) K->Bytes = FoldedBytes(Texts[static_cast<size_t>(K->Index)], Depth);
  std::sort(First, Last, [](const TSortKey& A, const TSortKey& B) {
    return A.Bytes != B.Bytes ? A.Bytes < B.Bytes : A.Index < B.Index;
  });
  for (TSortKey* Run = First; Run != Last;) {
    TSortKey* End = Run + 1;
    while (End != Last && End->Bytes == Run->Bytes) ++End;
    if (End - Run > 1 && (Run->Bytes & 0xFF) != 0) SortKeys(Texts, Run, End, Depth + 8);
    Run = End;
  }
}

// Returns indexes into Texts in sorted order. For example, {"b","A","a"} gives {1,2,0}, because
// "A" and "a" fold equal and keep their order.
std::vector<int> SortedOrder(const std::vector<std::string_view>& Texts) {
  std::vector<TSortKey> Keys(Texts.size());
  for (size_t I = 0; I < Keys.size(); ++I) Keys[I].Index = static_cast<int>(I);
  SortKeys(Texts, Keys.data(), Keys.data() + Keys.size(), 0);
  std::vector<int> Order(Keys.size());
  for (size_t I = 0; I < Keys.size(); ++I) Order[I] = Keys[I].Index;
  return Order;
}

// LB_ADDSTRINGS: the list as Count LB_ADDSTRING messages leave it, with one move of the items.
LRESULT AddItems(TLbData* D, int Count, const char* const* Texts) {
  // NODATA lists, negative counts and a null array with a positive count fail. A count of 0
  // returns 0 and changes nothing.
  if (D->NoData() || Count < 0 || (Count > 0 && !Texts)) return LB_ERR;
  if (Count == 0) return 0;
  auto Less = [](const TLbItem& A, const TLbItem& B) { return CompareNoCase(A.Text, B.Text) < 0; };
  const bool Sorted = (D->Style() & LBS_SORT) != 0;
  // Items without strings keep the pointer as their data, variable heights are measured at the
  // index each item takes when added, and a sorted list whose items are out of order (inserted
  // at an index) places each new item by a search of that order: these take their items one by one.
  if (!D->HasStrings() || D->Variable() || (Sorted && !std::is_sorted(D->Items.begin(), D->Items.end(), Less))) {
    // Adds each text with the same call LB_ADDSTRING uses, so sorting and measuring work as for
    // single adds.
    for (int I = 0; I < Count; ++I) InsertItem(D, -1, reinterpret_cast<LPARAM>(Texts[I]), true);
    return Count;
  }
  const int N = D->Count();
  // The texts where they lie: each item's string is made once, where the item ends up.
  std::vector<std::string_view> Added(static_cast<size_t>(Count));
  // A null text becomes an empty item, as InsertItem treats it.
  for (int I = 0; I < Count; ++I)
    if (Texts[I]) Added[static_cast<size_t>(I)] = Texts[I];
  auto Append = [](std::vector<TLbItem>& Items, std::string_view Text) { Items.emplace_back().Text.assign(Text); };
  // Indexes past the items (none are kept there) move as a one-by-one append moves them.
  auto PastEnd = [N, Count](int& V) {
    if (V >= N) V += Count;
  };
  PastEnd(D->CurSel);
  PastEnd(D->Caret);
  PastEnd(D->Anchor);
  // Unsorted lists append the texts in the order given.
  if (!Sorted) {
    D->Items.reserve(D->Items.size() + Added.size());
    for (std::string_view Text : Added) Append(D->Items, Text);
  } else {
    // Each new item goes after every item that sorts with it, old ones and those added before it.
    const std::vector<int> Order = SortedOrder(Added);
    auto Next = [&Added, &Order](size_t J) { return Added[static_cast<size_t>(Order[J])]; };
    std::vector<TLbItem> Merged;
    Merged.reserve(D->Items.size() + Added.size());
    const int OldCurSel = D->CurSel, OldCaret = D->Caret, OldAnchor = D->Anchor;
    // Moves CurSel, Caret and Anchor to the new position of the old item they were on. It compares
    // against the values before the merge, so no index moves twice.
    auto Follow = [&](int Old, int New) {
      if (OldCurSel == Old) D->CurSel = New;
      if (OldCaret == Old) D->Caret = New;
      if (OldAnchor == Old) D->Anchor = New;
    };
    size_t J = 0;
    for (size_t I = 0; I < D->Items.size(); ++I) {
      while (J < Added.size() && CompareNoCase(Next(J), D->Items[I].Text) < 0) Append(Merged, Next(J++));
      Follow(static_cast<int>(I), static_cast<int>(Merged.size()));
      Merged.push_back(std::move(D->Items[I]));
    }
    while (J < Added.size()) Append(Merged, Next(J++));
    D->Items.swap(Merged);
  }
  // A single refresh covers the whole batch.
  Refresh(D);
  return Count;
}

// Returns the remaining count, or LB_ERR. The parent hears of the deletion before the item is
// erased, while its data is still there.
LRESULT DeleteItem(TLbData* D, int Index) {
  if (!D->Valid(Index)) return LB_ERR;
  SendDeleteItem(D, Index);
  if (D->NoData())
    --D->NoDataCount;
  else
    D->Items.erase(D->Items.begin() + Index);
  // An index on the deleted item becomes -1; indexes after it move down by one.
  auto Fix = [Index](int& V) {
    if (V == Index)
      V = -1;
    else if (V > Index)
      --V;
  };
  Fix(D->CurSel);
  Fix(D->Caret);
  Fix(D->Anchor);
  // Deleting can lower MaxTop, so Top is clamped to the new limit.
  D->Top = std::clamp(D->Top, 0, MaxTop(D));
  Refresh(D);
  return D->Count();
}

// The parent hears of every item before the list empties. All indexes reset to -1 and Top to 0.
void ResetContent(TLbData* D) {
  for (int I = 0; I < D->Count(); ++I) SendDeleteItem(D, I);
  D->Items.clear();
  D->NoDataCount = 0;
  D->CurSel = D->Caret = D->Anchor = -1;
  D->Top = 0;
  Refresh(D);
}

// Searches from the item after Start, wrapping, looking at each item once; an out-of-range Start
// begins at item 0. With N 5 and Start 3 the order is 4,0,1,2,3. Lists without strings compare the
// data with the pointer value. Exact means a case-insensitive whole match, otherwise a prefix
// match.
LRESULT Find(TLbData* D, int Start, const char* Text, bool Exact) {
  int N = D->Count();
  if (N == 0 || D->NoData()) return LB_ERR;
  if (Start < -1 || Start >= N) Start = -1;
  for (int K = 1; K <= N; ++K) {
    int I = (Start + K) % N;
    const TLbItem& It = D->Items[static_cast<size_t>(I)];
    if (!D->HasStrings()) {
      if (It.Data == reinterpret_cast<ULONG_PTR>(Text)) return I;
      continue;
    }
    String S = Text ? Text : "";
    if (Exact ? CompareNoCase(It.Text, S) == 0 : StartsNoCase(It.Text, S)) return I;
  }
  return LB_ERR;
}

// Returns the item under P. Outside is set when P lies outside the client area or past the last
// item. An empty list returns 0.
int ItemAt(TLbData* D, POINT P, bool& Outside) {
  RECT C = Client(D);
  Outside = !PtInRect(&C, P);
  int N = D->Count();
  if (N == 0) return 0;
  if (D->MultiColumn()) {
    int Rows = RowsPerColumn(D), W = ColumnWidth(D), H = ItemHeight(D);
    // Negative coordinates count as the first column or row, and the row is clamped to the last
    // one. A point past the last item gives that item with Outside set.
    int Col = P.x < 0 ? 0 : P.x / W;
    int Row = std::clamp(static_cast<int>(P.y < 0 ? 0 : P.y / H), 0, Rows - 1);
    int I = D->Top + Col * Rows + Row;
    if (I >= N) {
      Outside = true;
      I = N - 1;
    }
    return I;
  }
  // A point above the list gives the item before Top, so a drag upward selects it and MakeVisible
  // scrolls it into view.
  if (P.y < 0) return std::max(0, D->Top - 1);
  int Y = 0;
  // Below the last item, the last item is returned with Outside set.
  for (int I = D->Top; I < N; ++I) {
    Y += HeightOf(D, I);
    if (P.y < Y) return I;
  }
  Outside = true;
  return N - 1;
}

// Draws one item. An owner-drawn list sends WM_DRAWITEM, clipped to the item, and restores the DC
// so the parent's changes do not carry over to the next item. Other lists fill the background and
// draw the text themselves.
void DrawItem(TLbData* D, HDC DC, int I, HBRUSH Back) {
  RECT R = ItemRect(D, I);
  bool Sel = IsSelected(D, I);
  bool Enabled = IsWindowEnabled(D->Wnd) != 0;
  bool FocusItem = D->Focus && D->Caret == I;
  if (D->OwnerDraw()) {
    HWND Parent = GetParent(D->Wnd);
    if (!Parent) return;
    DRAWITEMSTRUCT S;
    S.CtlType = ODT_LISTBOX;
    S.CtlID = static_cast<UINT>(GetDlgCtrlID(D->Wnd));
    S.itemID = static_cast<UINT>(I);
    S.itemAction = ODA_DRAWENTIRE;
    // The state bits the parent receives: selected, focus on the caret item while the window has
    // focus, and disabled.
    S.itemState = (Sel ? ODS_SELECTED : 0) | (FocusItem ? ODS_FOCUS : 0) | (Enabled ? 0 : ODS_DISABLED);
    S.hwndItem = D->Wnd;
    S.hDC = DC;
    S.rcItem = R;
    if (!D->NoData()) S.itemData = D->Items[static_cast<size_t>(I)].Data;
    int Saved = SaveDC(DC);
    IntersectClipRect(DC, R.left, R.top, R.right, R.bottom);
    SendMessageA(Parent, WM_DRAWITEM, S.CtlID, reinterpret_cast<LPARAM>(&S));
    RestoreDC(DC, Saved);
    return;
  }
  // The text colour is put back afterwards, so every item starts from the colour the parent chose.
  COLORREF Text = GetTextColor(DC);
  if (Sel) {
    FillRect(DC, &R, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(DC, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    FillRect(DC, &R, Back);
    if (!Enabled) SetTextColor(DC, GetSysColor(COLOR_GRAYTEXT));
  }
  SetBkMode(DC, TRANSPARENT);
  // A list without data (LBS_NODATA) has no text of its own to show.
  static const String None;
  const String& S = D->NoData() ? None : D->Items[static_cast<size_t>(I)].Text;
  RECT T = R;
  T.left += 2;
  UINT Flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT;
  // Tabs are expanded only in lists created with LBS_USETABSTOPS.
  if (D->Style() & LBS_USETABSTOPS) Flags |= DT_EXPANDTABS;
  DrawTextA(DC, S.c_str(), static_cast<int>(S.size()), &T, Flags);
  SetTextColor(DC, Text);
  if (FocusItem) DrawFocusRect(DC, &R);
}

// Selects the font and takes the background brush from the parent's WM_CTLCOLORLISTBOX answer,
// which may also set the DC's colours; without one it uses system colours. WM_ERASEBKGND erases
// nothing, so the fill of Rest here is the only background painting.
void Paint(TLbData* D, HDC DC) {
  HWND Parent = GetParent(D->Wnd);
  HGDIOBJ OldFont = SelectObject(DC, D->Font ? static_cast<HGDIOBJ>(D->Font) : GetStockObject(DEFAULT_GUI_FONT));
  HBRUSH Back = nullptr;
  if (Parent)
    Back = reinterpret_cast<HBRUSH>(SendMessageA(Parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(DC),
                                                 reinterpret_cast<LPARAM>(D->Wnd)));
  if (!Back) {
    Back = GetSysColorBrush(COLOR_WINDOW);
    SetTextColor(DC, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(DC, GetSysColor(COLOR_WINDOW));
  }
  RECT C = Client(D);
  int N = D->Count();
  // The space no item covers.
  HRGN Rest = CreateRectRgnIndirect(&C);
  for (int I = D->Top; I < N; ++I) {
    RECT R = ItemRect(D, I);
    // A single column stops at the first item below the bottom edge; a multicolumn list stops at
    // the first column past the right edge.
    if (R.top >= C.bottom && !D->MultiColumn()) break;
    if (R.left >= C.right) break;
    DrawItem(D, DC, I, Back);
    HRGN Item = CreateRectRgnIndirect(&R);
    CombineRgn(Rest, Rest, Item, RGN_DIFF);
    DeleteObject(Item);
  }
  FillRgn(DC, Rest, Back);
  DeleteObject(Rest);
  // An empty focused list still shows where the focus is; an owner-drawn one is asked to draw
  // it for "no item" (itemID -1).
  if (N == 0 && D->Focus) {
    RECT R{0, 0, C.right, ItemHeight(D)};
    if (!D->OwnerDraw()) {
      DrawFocusRect(DC, &R);
    } else if (Parent) {
      DRAWITEMSTRUCT S;
      S.CtlType = ODT_LISTBOX;
      S.CtlID = static_cast<UINT>(GetDlgCtrlID(D->Wnd));
      S.itemID = static_cast<UINT>(-1);
      S.itemAction = ODA_FOCUS;
      S.itemState = ODS_FOCUS;
      S.hwndItem = D->Wnd;
      S.hDC = DC;
      S.rcItem = R;
      SendMessageA(Parent, WM_DRAWITEM, S.CtlID, reinterpret_cast<LPARAM>(&S));
    }
  }
  SelectObject(DC, OldFont);
}

// A click or a key moved the caret to I: selection by the list's mode.
void SelectByUser(TLbData* D, int I, bool Shift, bool Ctrl, bool Toggle) {
  if (!D->Valid(I)) return;
  // Single selection notifies only when the selection changed, and while tracking the notification
  // waits for release.
  if (!D->Multi()) {
    bool Changed = D->CurSel != I;
    SetCurSel(D, I);
    if (Changed) {
      if (D->Tracking)
        D->SelChangedWhileTracking = true;
      else
        Notify(D, LBN_SELCHANGE);
    }
    return;
  }
  if (D->Extended() && !Toggle) {
    if (Shift) {
      int A = D->Anchor >= 0 ? D->Anchor : I;
      if (!Ctrl)
        for (int K = 0; K < D->Count(); ++K) SelectItem(D, K, false);
      SelectRange(D, A, I, true);
    } else if (Ctrl) {
      SelectItem(D, I, !IsSelected(D, I));
      D->Anchor = I;
    } else {
      for (int K = 0; K < D->Count(); ++K) SelectItem(D, K, K == I);
      D->Anchor = I;
    }
  } else if (Toggle) {
    SelectItem(D, I, !IsSelected(D, I));
    D->Anchor = I;
  }
  SetCaret(D, I);
  MakeVisible(D, I);
  if (D->Tracking)
    D->SelChangedWhileTracking = true;
  else
    Notify(D, LBN_SELCHANGE);
}

// The current item is the caret in multi-selection lists and the selection otherwise. A page is
// the full rows minus one, at least 1 (6 full rows page by 5); multicolumn lists page by all full
// items and move by a column with left and right.
void KeyDown(TLbData* D, WPARAM Key) {
  int N = D->Count();
  if (N == 0) return;
  bool Shift = GetKeyState(VK_SHIFT) < 0, Ctrl = GetKeyState(VK_CONTROL) < 0;
  int Cur = D->Multi() ? D->Caret : D->CurSel;
  int Page = std::max(1, FullRows(D) - (D->MultiColumn() ? 0 : 1));
  int Rows = D->MultiColumn() ? RowsPerColumn(D) : 1;
  int Next = Cur;
  switch (Key) {
    case VK_UP: Next = Cur - 1; break;
    case VK_DOWN: Next = Cur + 1; break;
    case VK_LEFT: Next = D->MultiColumn() ? Cur - Rows : Cur - 1; break;
    case VK_RIGHT: Next = D->MultiColumn() ? Cur + Rows : Cur + 1; break;
    case VK_PRIOR: Next = Cur - Page; break;
    case VK_NEXT: Next = Cur + Page; break;
    case VK_HOME: Next = 0; break;
    case VK_END: Next = N - 1; break;
    // Space acts only in multi-selection lists. Without Ctrl, extended lists select the caret
    // item, a range with Shift. Otherwise it toggles the item.
    case VK_SPACE:
      if (D->Multi() && D->Valid(D->Caret)) {
        if (D->Extended() && !Ctrl)
          SelectByUser(D, D->Caret, Shift, false, false);
        else
          SelectByUser(D, D->Caret, false, false, true);
      }
      return;
    default: return;
  }
  // With no current item, End goes to the last item and every other key to the first.
  if (Cur < 0) Next = Key == VK_END ? N - 1 : 0;
  Next = std::clamp(Next, 0, N - 1);
  // In LBS_MULTIPLESEL lists the keys move only the caret; Space changes the selection.
  if (D->Multi() && !(D->Extended())) {
    SetCaret(D, Next);
    MakeVisible(D, Next);
    return;
  }
  // In extended lists, Ctrl without Shift moves the caret without selecting.
  if (D->Extended() && Ctrl && !Shift) {
    SetCaret(D, Next);
    MakeVisible(D, Next);
    return;
  }
  // Otherwise the key selects as a click would, with Shift extending from the anchor.
  SelectByUser(D, Next, Shift, false, false);
}

// The vertical bar, or either bar of a multicolumn list, moves Top in items: one column's rows at
// a time in multicolumn lists. Thumb positions are columns there, so they are multiplied by Step.
// SB_BOTTOM goes past the end, and SetTop clamps it.
void Scroll(TLbData* D, int Bar, WORD Code, int Pos) {
  if (D->MultiColumn() || Bar == SB_VERT) {
    int Step = D->MultiColumn() ? RowsPerColumn(D) : 1;
    int Page = std::max(Step, FullRows(D) - (D->MultiColumn() ? 0 : 1));
    int Top = D->Top;
    switch (Code) {
      case SB_LINEUP: Top -= Step; break;
      case SB_LINEDOWN: Top += Step; break;
      case SB_PAGEUP: Top -= Page; break;
      case SB_PAGEDOWN: Top += Page; break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: Top = Pos * Step; break;
      case SB_TOP: Top = 0; break;
      case SB_BOTTOM: Top = D->Count(); break;
      default: return;
    }
    SetTop(D, Top);
    return;
  }
  // The horizontal bar works in pixels: 8 per line and the client width per page, clamped to
  // 0..extent minus width.
  int W = Client(D).right;
  int MaxPos = std::max(0, D->HorzExtent - W);
  int P = D->HorzPos;
  switch (Code) {
    case SB_LINELEFT: P -= 8; break;
    case SB_LINERIGHT: P += 8; break;
    case SB_PAGELEFT: P -= W; break;
    case SB_PAGERIGHT: P += W; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: P = Pos; break;
    case SB_LEFT: P = 0; break;
    case SB_RIGHT: P = MaxPos; break;
    default: return;
  }
  P = std::clamp(P, 0, MaxPos);
  if (P == D->HorzPos) return;
  D->HorzPos = P;
  Refresh(D);
}

LRESULT ListBoxWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TLbData* D = DataOf(Wnd);
  // First message for this window: its data is created. The scroll bars it was created with are
  // recorded, because showing and hiding the bars changes the WS_ bits later.
  if (!D) {
    // No data exists, so none is made just to be freed.
    if (Msg == WM_NCDESTROY) return DefWindowProcA(Wnd, Msg, WParam, LParam);
    D = new TLbData;
    D->Wnd = Wnd;
    D->CurrentStyle = static_cast<DWORD>(GetWindowLongA(Wnd, GWL_STYLE));
    D->WantsVBar = (D->Style() & WS_VSCROLL) != 0;
    D->WantsHBar = (D->Style() & WS_HSCROLL) != 0;
    KeepData(Wnd, D);
  }
  // The style is read again for each message, so LBS_ bits changed by SetWindowLong take effect.
  D->CurrentStyle = static_cast<DWORD>(GetWindowLongA(Wnd, GWL_STYLE));
  switch (Msg) {
    // The slot is cleared before the delete, so DataOf no longer finds the freed data.
    case WM_NCDESTROY: {
      KeepData(Wnd, nullptr);
      delete D;
      return DefWindowProcA(Wnd, Msg, WParam, LParam);
    }
    case WM_DESTROY:
      // The owner-drawn parent hears of every item while the window still exists.
      for (int I = 0; I < D->Count(); ++I) SendDeleteItem(D, I);
      return DefWindowProcA(Wnd, Msg, WParam, LParam);
    case WM_CREATE:
      UpdateScroll(D);
      return 0;
    case WM_SETFONT:
      D->Font = reinterpret_cast<HFONT>(WParam);
      // A new font sets the height of plain lists. Owner-drawn lists keep a height already given
      // by the parent or by LB_SETITEMHEIGHT.
      if (!(D->Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || !D->ItemHeightSet) {
        D->ItemHeight = FontHeight(D);
        D->ItemHeightSet = true;
      }
      UpdateScroll(D);
      // The low word of LParam is WM_SETFONT's redraw flag.
      if (LOWORD(LParam)) Invalidate(D);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(D->Font);
    // Turning redrawing back on refreshes once, covering everything skipped while it was off.
    case WM_SETREDRAW:
      D->Redraw = WParam != 0;
      if (D->Redraw) {
        Refresh(D);
      }
      return 0;
    case WM_SIZE:
      // A size change can lower MaxTop.
      D->Top = std::clamp(D->Top, 0, MaxTop(D));
      Refresh(D);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT PS{};
      // A DC passed in WParam is painted into without BeginPaint.
      HDC DC = WParam ? reinterpret_cast<HDC>(WParam) : BeginPaint(Wnd, &PS);
      Paint(D, DC);
      if (!WParam) EndPaint(Wnd, &PS);
      return 0;
    }
    case WM_ENABLE: Invalidate(D); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      D->Focus = true;
      // With no caret yet, multi-selection lists put it on item 0 and single-selection lists on
      // the current selection, which may be -1.
      if (D->Caret < 0 && D->Count() > 0) D->Caret = D->Multi() ? 0 : D->CurSel;
      InvalidateItem(D, D->Caret);
      // An empty list repaints everything so its focus rectangle appears or disappears.
      if (D->Count() == 0) Invalidate(D);
      Notify(D, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      D->Focus = false;
      InvalidateItem(D, D->Caret);
      if (D->Count() == 0) Invalidate(D);
      Notify(D, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Setting the focus runs focus handling and notifications first, so the window's existence
      // is checked before its data is used.
      if (GetFocus() != Wnd) SetFocus(Wnd);
      if (!IsWindow(Wnd)) return 0;
      POINT P{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
      bool Outside = false;
      int I = ItemAt(D, P, Outside);
      // A double-click notifies only over an item and leaves the selection alone.
      if (Msg == WM_LBUTTONDBLCLK) {
        if (!Outside && D->Valid(I)) Notify(D, LBN_DBLCLK);
        return 0;
      }
      // Clicks past the items, and any click in an LBS_NOSEL list, start no tracking.
      if (Outside || (D->Style() & LBS_NOSEL)) return 0;
      // Mouse capture keeps drag messages coming while the pointer is outside the window.
      D->Tracking = true;
      D->SelChangedWhileTracking = false;
      SetCapture(Wnd);
      bool Shift = (WParam & MK_SHIFT) != 0, Ctrl = (WParam & MK_CONTROL) != 0;
      bool Toggle = (D->Style() & LBS_MULTIPLESEL) && !D->Extended();
      SelectByUser(D, I, Shift, Ctrl, Toggle);
      return 0;
    }
    case WM_MOUSEMOVE: {
      // Drag selection applies to single and extended lists; in extended lists a drag extends from
      // the anchor, as with Shift.
      if (!D->Tracking || (D->Multi() && !D->Extended())) return 0;
      POINT P{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
      bool Outside = false;
      int I = ItemAt(D, P, Outside);
      int Cur = D->Multi() ? D->Caret : D->CurSel;
      if (D->Valid(I) && I != Cur) SelectByUser(D, I, D->Extended(), false, false);
      return 0;
    }
    // Release ends tracking and sends a deferred LBN_SELCHANGE once.
    case WM_LBUTTONUP:
      if (D->Tracking) {
        D->Tracking = false;
        if (GetCapture() == Wnd) ReleaseCapture();
        if (D->SelChangedWhileTracking) {
          D->SelChangedWhileTracking = false;
          Notify(D, LBN_SELCHANGE);
        }
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window ends tracking the same way. After this window's own
      // ReleaseCapture, Tracking is already false.
      if (D->Tracking && reinterpret_cast<HWND>(LParam) != Wnd) {
        D->Tracking = false;
        if (D->SelChangedWhileTracking) {
          D->SelChangedWhileTracking = false;
          Notify(D, LBN_SELCHANGE);
        }
      }
      return 0;
    case WM_MOUSEWHEEL: {
      // Three items per notch, opposite to the delta's sign: 120 gives -3. A delta under a notch
      // still moves one item: 40 gives -1. Multicolumn lists move whole columns.
      int Delta = static_cast<short>(HIWORD(WParam));
      int Lines = -Delta / WHEEL_DELTA * 3;
      if (Lines == 0) Lines = Delta > 0 ? -1 : 1;
      SetTop(D, D->Top + Lines * (D->MultiColumn() ? RowsPerColumn(D) : 1));
      return 0;
    }
    case WM_KEYDOWN: KeyDown(D, WParam); return 0;
    case WM_CHAR: {
      // Type-ahead: the next item starting with the character.
      char C = static_cast<char>(WParam);
      // Control characters, lists without strings and empty lists are ignored.
      if (static_cast<unsigned char>(C) < 32 || !D->HasStrings() || D->Count() == 0) return 0;
      int From = D->Multi() ? D->Caret : D->CurSel;
      char S[2] = {C, 0};
      // The search starts after the current item, so pressing the same letter again cycles through
      // the items that begin with it.
      LRESULT I = Find(D, From, S, false);
      if (I != LB_ERR) SelectByUser(D, static_cast<int>(I), false, false, false);
      return 0;
    }
    // The thumb position is the signed high word.
    case WM_VSCROLL: Scroll(D, SB_VERT, LOWORD(WParam), static_cast<short>(HIWORD(WParam))); return 0;
    case WM_HSCROLL: Scroll(D, SB_HORZ, LOWORD(WParam), static_cast<short>(HIWORD(WParam))); return 0;

    case LB_ADDSTRING: return InsertItem(D, -1, LParam, true);
    // LB_INSERTSTRING never sorts.
    case LB_INSERTSTRING: return InsertItem(D, static_cast<int>(WParam), LParam, false);
    case LB_ADDSTRINGS:
      return AddItems(D, static_cast<int>(WParam), reinterpret_cast<const char* const*>(LParam));
    case LB_DELETESTRING: return DeleteItem(D, static_cast<int>(WParam));
    case LB_RESETCONTENT: ResetContent(D); return 0;
    case LB_GETCOUNT: return D->Count();
    case LB_INITSTORAGE: return D->Count();
    // Only NODATA lists accept a count. Negative counts become 0 and the selection is cleared.
    case LB_SETCOUNT:
      if (!D->NoData()) return LB_ERR;
      D->NoDataCount = std::max(0, static_cast<int>(WParam));
      D->CurSel = D->Caret = D->Anchor = -1;
      D->Top = std::clamp(D->Top, 0, MaxTop(D));
      Refresh(D);
      return 0;
    // The caller's buffer must hold the text and its zero byte. Lists without strings copy the
    // item data's bytes instead.
    case LB_GETTEXT: {
      int I = static_cast<int>(WParam);
      if (!D->Valid(I) || !LParam) return LB_ERR;
      if (D->NoData()) return LB_ERR;
      const TLbItem& It = D->Items[static_cast<size_t>(I)];
      if (!D->HasStrings()) {
        std::memcpy(reinterpret_cast<void*>(LParam), &It.Data, sizeof(It.Data));
        return sizeof(It.Data);
      }
      std::memcpy(reinterpret_cast<char*>(LParam), It.Text.c_str(), It.Text.size() + 1);
      return static_cast<LRESULT>(It.Text.size());
    }
    case LB_GETTEXTLEN: {
      int I = static_cast<int>(WParam);
      if (!D->Valid(I) || D->NoData()) return LB_ERR;
      if (!D->HasStrings()) return sizeof(ULONG_PTR);
      return static_cast<LRESULT>(D->Items[static_cast<size_t>(I)].Text.size());
    }
    case LB_GETITEMDATA: {
      int I = static_cast<int>(WParam);
      if (!D->Valid(I) || D->NoData()) return LB_ERR;
      return static_cast<LRESULT>(D->Items[static_cast<size_t>(I)].Data);
    }
    case LB_SETITEMDATA: {
      int I = static_cast<int>(WParam);
      if (!D->Valid(I) || D->NoData()) return LB_ERR;
      D->Items[static_cast<size_t>(I)].Data = static_cast<ULONG_PTR>(LParam);
      return 0;
    }
    case LB_FINDSTRING: return Find(D, static_cast<int>(WParam), reinterpret_cast<const char*>(LParam), false);
    case LB_FINDSTRINGEXACT: return Find(D, static_cast<int>(WParam), reinterpret_cast<const char*>(LParam), true);
    case LB_SELECTSTRING: {
      if (D->Multi()) return LB_ERR;
      LRESULT I = Find(D, static_cast<int>(WParam), reinterpret_cast<const char*>(LParam), false);
      if (I != LB_ERR) SetCurSel(D, static_cast<int>(I));
      return I;
    }
    case LB_SETCURSEL: {
      if (D->Multi()) return LB_ERR;
      int I = static_cast<int>(WParam);
      SetCurSel(D, I);
      return D->Valid(I) ? I : LB_ERR;
    }
    case LB_GETCURSEL:
      // Multi-selection lists report the caret.
      if (D->Multi()) return D->Caret;
      return D->CurSel;
    // LParam -1 applies to every item. Selecting one item also moves the caret and the anchor to
    // it.
    case LB_SETSEL: {
      if (!D->Multi()) return LB_ERR;
      int I = static_cast<int>(LParam);
      if (I == -1) {
        for (int K = 0; K < D->Count(); ++K) SelectItem(D, K, WParam != 0);
        return 0;
      }
      if (!D->Valid(I)) return LB_ERR;
      SelectItem(D, I, WParam != 0);
      if (WParam) {
        SetCaret(D, I);
        D->Anchor = I;
      }
      return 0;
    }
    case LB_GETSEL: {
      int I = static_cast<int>(WParam);
      if (!D->Valid(I)) return LB_ERR;
      return IsSelected(D, I) ? 1 : 0;
    }
    case LB_GETSELCOUNT: {
      if (!D->Multi()) return LB_ERR;
      int N = 0;
      for (int I = 0; I < D->Count(); ++I) N += IsSelected(D, I) ? 1 : 0;
      return N;
    }
    case LB_GETSELITEMS: {
      if (!D->Multi()) return LB_ERR;
      auto* Out = reinterpret_cast<int*>(LParam);
      int Max = static_cast<int>(WParam), N = 0;
      for (int I = 0; I < D->Count() && N < Max && Out; ++I)
        if (IsSelected(D, I)) Out[N++] = I;
      return N;
    }
    case LB_SELITEMRANGE: {
      if (!D->Multi()) return LB_ERR;
      // The first index is in the low word and the last in the high word.
      SelectRange(D, LOWORD(LParam), HIWORD(LParam), WParam != 0);
      return 0;
    }
    case LB_SELITEMRANGEEX: {
      if (!D->Multi()) return LB_ERR;
      int First = static_cast<int>(WParam), Last = static_cast<int>(LParam);
      // The order picks the action: (2,5) selects items 2..5 and (5,2) deselects them.
      if (First <= Last)
        SelectRange(D, First, Last, true);
      else
        SelectRange(D, Last, First, false);
      return 0;
    }
    case LB_GETANCHORINDEX: return D->Anchor;
    case LB_SETANCHORINDEX:
      if (!D->Valid(static_cast<int>(WParam))) return LB_ERR;
      D->Anchor = static_cast<int>(WParam);
      return 0;
    case LB_GETCARETINDEX: return D->Caret;
    case LB_SETCARETINDEX:
      if (!D->Valid(static_cast<int>(WParam))) return LB_ERR;
      SetCaret(D, static_cast<int>(WParam));
      MakeVisible(D, D->Caret);
      return 0;
    case LB_GETTOPINDEX: return D->Top;
    case LB_SETTOPINDEX: {
      int I = static_cast<int>(WParam);
      // An empty list accepts 0.
      if (!D->Valid(I) && !(I == 0 && D->Count() == 0)) return LB_ERR;
      SetTop(D, I);
      return 0;
    }
    case LB_GETITEMHEIGHT: {
      int I = static_cast<int>(WParam);
      // Variable lists report per item; all others report the common height and ignore the index.
      if (D->Variable()) {
        if (!D->Valid(I)) return LB_ERR;
        return HeightOf(D, I);
      }
      return ItemHeight(D);
    }
    case LB_SETITEMHEIGHT: {
      // The height comes from the low word and must be 1..255.
      int H = LOWORD(LParam);
      if (H <= 0 || H > 255) return LB_ERR;
      if (D->Variable()) {
        int I = static_cast<int>(WParam);
        if (!D->Valid(I) || D->NoData()) return LB_ERR;
        D->Items[static_cast<size_t>(I)].Height = H;
      } else {
        D->ItemHeight = H;
        D->ItemHeightSet = true;
        // Setting Measured keeps the parent's WM_MEASUREITEM answer from overwriting an explicit
        // height.
        D->Measured = true;
      }
      D->Top = std::clamp(D->Top, 0, MaxTop(D));
      Refresh(D);
      return 0;
    }
    case LB_GETITEMRECT: {
      int I = static_cast<int>(WParam);
      auto* R = reinterpret_cast<RECT*>(LParam);
      // An empty list gives the rectangle of item 0.
      if (!R || (!D->Valid(I) && !(I == 0 && D->Count() == 0))) return LB_ERR;
      *R = ItemRect(D, I);
      return 1;
    }
    case LB_ITEMFROMPOINT: {
      POINT P{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
      bool Outside = false;
      int I = ItemAt(D, P, Outside);
      // The index is in the low word and the outside flag in the high word.
      return MAKELONG(static_cast<WORD>(I), Outside ? 1 : 0);
    }
    case LB_SETHORIZONTALEXTENT:
      D->HorzExtent = std::max(0, static_cast<int>(WParam));
      // A smaller extent pulls the scroll position back within the new range.
      D->HorzPos = std::clamp(D->HorzPos, 0, std::max(0, D->HorzExtent - static_cast<int>(Client(D).right)));
      Refresh(D);
      return 0;
    case LB_GETHORIZONTALEXTENT: return D->HorzExtent;
    case LB_SETCOLUMNWIDTH:
      D->ColumnWidth = std::max(0, static_cast<int>(WParam));
      Refresh(D);
      return 0;
    case LB_SETTABSTOPS: return 1;
    case LB_GETLOCALE:
    case LB_SETLOCALE: return 0;
    case LB_DIR:
    case LB_ADDFILE: return LB_ERR;
  }
  return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

}  // namespace

// Exposes the comparison that sorted lists and searches use.
int ListBoxCompareText(const String& A, const String& B) { return CompareNoCase(A, B); }

// Turns off (or back on) the SetBar skip for every list box window in the process.
void SetListBoxSkipsSameBars(bool Value) { SkipSameBars = Value; }

// Registers once per process, through a function-local static; later calls return the first
// result. CS_DBLCLKS makes the window receive WM_LBUTTONDBLCLK, and cbWndExtra reserves the slot
// DataOf reads.
bool RegisterListBoxClass() {
  static const bool Registered = [] {
    WNDCLASSA C{};
    C.style = CS_DBLCLKS;
    C.lpfnWndProc = ListBoxWndProc;
    C.cbWndExtra = DataSlot + static_cast<int>(sizeof(LONG_PTR));
    C.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    C.lpszClassName = WC_LISTBOXA;
    return RegisterClassA(&C) != 0;
  }();
  return Registered;
}
