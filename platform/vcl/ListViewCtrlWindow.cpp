// The "SysListView32" window class: items with text, sub-item texts, images and states, shown
// as large icons, small icons, a list (columns of rows) or a report (rows under a "SysHeader32"
// column header), drawn in the plain look. With LVS_OWNERDATA it keeps only a count and the
// item states and asks the parent for everything else (LVN_GETDISPINFO, LVN_ODFINDITEM). State
// changes are announced with LVN_ITEMCHANGING (a non-zero answer keeps the old state, not for
// owner data) and LVN_ITEMCHANGED. Labels are edited in place (LVM_EDITLABEL, or with
// LVS_EDITLABELS a second click on the focused, selected item's label), the parent deciding with
// LVN_BEGINLABELEDIT and LVN_ENDLABELEDIT. The wheel scrolls rows (report), columns (list) or rows
// of icons by the system's lines per notch.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/CommonControlWindow.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/ListViewCtrl.h"
#include "platform/vcl/StdCtrlsConsts.h"
#include "platform/vcl/ViewCtrlsConsts.h"
#include "platform/vcl/ViewCtrlsShared.h"

namespace {

// One stored item, used only without LVS_OWNERDATA. When TextCallback is set, the main text is
// asked of the parent each time it is needed. A sub-item whose string is the single character
// '\x01' is asked of the parent too; LVM_SETITEMA stores that marker when it is given
// LPSTR_TEXTCALLBACKA for a sub-item.
struct TLvItem {
  String Text;
  bool TextCallback = false;
  int Image = 0;
  LPARAM Param = 0;
  std::vector<String> SubItems;  // sub-item 1 at index 0
};

// The per-window state, created on the first message and erased at WM_NCDESTROY. Items, States and
// OwnerCount must agree: every handler that indexes States relies on States.size() equalling
// Count, so insertions, deletions, sorting and LVM_SETITEMCOUNT change them together.
struct TLvState {
  std::vector<TLvItem> Items;  // not used with owner data
  std::vector<UINT> States;    // one per item (both modes)
  int OwnerCount = 0;
  HWND Header = nullptr;
  HFONT Font = nullptr;
  HIMAGELIST Large = nullptr, Small = nullptr, StateImages = nullptr;
  int ScrollX = 0, ScrollY = 0;  // report: ScrollY in rows; list: ScrollX in columns; icons: pixels
  int Mark = -1;                 // the selection mark (anchor of range selection)
  COLORREF Back = CLR_INVALID, Text = CLR_INVALID, TextBack = CLR_INVALID;
  DWORD ExStyle = 0;
  // Type-ahead text and the tick count of its last key. WM_CHAR starts a new search after a pause
  // of more than 1000 ms.
  String Search;
  DWORD SearchTime = 0;
  int LabelWidth = -1;  // widest label of the list and small-icon views; -1 = to measure
  HWND Edit = nullptr;   // the label editor while a label is edited
  int Editing = -1;      // whose label
  // Set while EndEdit runs, so a nested call made during the LVN_ENDLABELEDIT notification or
  // while the editor is destroyed returns at once instead of ending the same edit twice.
  bool EndingEdit = false;
  int PendingEdit = -1;  // clicked again; edited when no double click follows
  int WheelRest = 0;     // wheel turns not yet scrolled
};

// The timer that waits out the double-click time before a second click starts editing.
constexpr UINT_PTR EditTimer = 0x4544;

// A function-local static map from window to state, built on first use, so its life does not
// depend on the order in which globals are initialised.
std::map<HWND, std::unique_ptr<TLvState>>& States() {
  static std::map<HWND, std::unique_ptr<TLvState>> Map;
  return Map;
}

// Looks the state up without creating it. Callers use it after every notification, because the
// parent may destroy the window during WM_NOTIFY, and WM_NCDESTROY then erases the entry and frees
// any TLvState reference taken earlier.
TLvState* Find(HWND Wnd) {
  auto It = States().find(Wnd);
  return It == States().end() ? nullptr : It->second.get();
}

// Creates the state on demand, so messages that arrive before WM_CREATE still find one.
TLvState& StateOf(HWND Wnd) {
  auto& P = States()[Wnd];
  if (!P) P = std::make_unique<TLvState>();
  return *P;
}

DWORD StyleOf(HWND Wnd) { return static_cast<DWORD>(GetWindowLongA(Wnd, GWL_STYLE)); }
DWORD View(HWND Wnd) { return StyleOf(Wnd) & LVS_TYPEMASK; }
bool OwnerData(HWND Wnd) { return (StyleOf(Wnd) & LVS_OWNERDATA) != 0; }

// With owner data the count is whatever LVM_SETITEMCOUNT last set; otherwise it is the number of
// stored items.
int Count(HWND Wnd, const TLvState& S) {
  return OwnerData(Wnd) ? S.OwnerCount : static_cast<int>(S.Items.size());
}

UINT_PTR IdOf(HWND Wnd) { return static_cast<UINT_PTR>(GetWindowLongPtrA(Wnd, GWLP_ID)); }

// Fills the common header from the window's own handle and control id, then sends WM_NOTIFY to the
// parent. Without a parent the answer is 0, so nothing is refused and no callback text is
// supplied.
LRESULT Send(HWND Wnd, NMHDR& H, UINT Code) {
  H.hwndFrom = Wnd;
  H.idFrom = IdOf(Wnd);
  H.code = Code;
  HWND Parent = GetParent(Wnd);
  return Parent ? SendMessageA(Parent, WM_NOTIFY, H.idFrom, reinterpret_cast<LPARAM>(&H)) : 0;
}

// The text of item Index, column Sub (asked of the parent for callbacks and owner data).
String TextOf(HWND Wnd, TLvState& S, int Index, int Sub) {
  // Stored main text is returned directly unless it is a callback. A stored sub-item is returned
  // unless it holds the callback marker. A sub-item that is missing or marked goes to the parent
  // only when the item's main text is itself a callback; otherwise it is empty. Owner data always
  // asks.
  bool Ask = OwnerData(Wnd);
  const TLvItem* Item = nullptr;
  if (!Ask) {
    Item = &S.Items[static_cast<size_t>(Index)];
    if (Sub == 0 && !Item->TextCallback) return Item->Text;
    if (Sub > 0) {
      size_t K = static_cast<size_t>(Sub - 1);
      if (K < Item->SubItems.size() && !(Item->SubItems[K].size() == 1 && Item->SubItems[K][0] == '\x01'))
        return Item->SubItems[K];
      if (!Item->TextCallback) return String();
    }
  }
  // The parent may write into this 260-byte buffer or point pszText at its own string. Either way
  // the text is copied into a String before the buffer goes out of scope, and a null pszText gives
  // an empty string.
  char Buffer[260] = {};
  NMLVDISPINFOA D;
  D.item.mask = LVIF_TEXT;
  D.item.iItem = Index;
  D.item.iSubItem = Sub;
  D.item.pszText = Buffer;
  D.item.cchTextMax = sizeof Buffer;
  D.item.lParam = Item ? Item->Param : 0;
  Send(Wnd, D.hdr, LVN_GETDISPINFOA);
  return D.item.pszText ? String(D.item.pszText) : String();
}

// Stored images are returned as they are, unless they equal I_IMAGECALLBACK. iImage is preset to
// -1, so a parent that does not answer yields -1, which DrawImage skips.
int ImageOf(HWND Wnd, TLvState& S, int Index) {
  if (!OwnerData(Wnd) && S.Items[static_cast<size_t>(Index)].Image != I_IMAGECALLBACK)
    return S.Items[static_cast<size_t>(Index)].Image;
  NMLVDISPINFOA D;
  D.item.mask = LVIF_IMAGE;
  D.item.iItem = Index;
  D.item.iImage = -1;
  D.item.lParam = OwnerData(Wnd) ? 0 : S.Items[static_cast<size_t>(Index)].Param;
  Send(Wnd, D.hdr, LVN_GETDISPINFOA);
  return D.item.iImage;
}

// Measures on a screen DC with the control's font selected, and restores the DC's font afterwards.
// Without a font set, the DC's default font is measured.
int FontHeight(TLvState& S) {
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = S.Font ? SelectObject(DC, S.Font) : nullptr;
  TEXTMETRICA TM{};
  GetTextMetricsA(DC, &TM);
  if (Old) SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  return TM.tmHeight;
}

// Empty text returns 0 without acquiring a DC.
int TextWidth(TLvState& S, const String& T) {
  if (T.empty()) return 0;
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = S.Font ? SelectObject(DC, S.Font) : nullptr;
  SIZE Sz{};
  GetTextExtentPoint32A(DC, T.c_str(), static_cast<int>(T.size()), &Sz);
  if (Old) SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  return Sz.cx;
}

// No header, no columns, so report views then draw only the main label.
int ColumnCount(TLvState& S) { return S.Header ? static_cast<int>(SendMessageA(S.Header, HDM_GETITEMCOUNT, 0, 0)) : 0; }

// Returns 0 when there is no header or the header rejects the column index, so TotalColumnWidth
// and the drawing loops treat such a column as zero width.
int ColumnWidth(TLvState& S, int Col) {
  HDITEMA H;
  H.mask = HDI_WIDTH;
  return S.Header && SendMessageA(S.Header, HDM_GETITEMA, static_cast<WPARAM>(Col), reinterpret_cast<LPARAM>(&H)) ? H.cxy
                                                                                                               : 0;
}

int TotalColumnWidth(TLvState& S) {
  int W = 0;
  for (int C = 0; C < ColumnCount(S); ++C) W += ColumnWidth(S, C);
  return W;
}

// The geometry of the current view.
struct TGeometry {
  int Top = 0;        // y where items start (below the header)
  // In report view CellW is the total width of all columns, at least 1; in the other views it is
  // the width of one grid cell.
  int CellW = 0, CellH = 0;
  int PerLine = 1;    // items per row (icons) or rows per column (list)
  int PageItems = 1;  // items fully shown
};

// Example, report view: font height 16, small images 16 high, header 20, client 200 high gives
// CellH = max(19, 17) = 19 and PageItems = (200 - 20) / 19 = 9. Icon view without a large list
// assumes 32x32 images, so CellW = max(48, 76) = 76 and CellH = 32 + 32 + 10 = 74; a 400-wide
// client holds 5 per row.
TGeometry Geometry(HWND Wnd, TLvState& S) {
  TGeometry G;
  RECT C{};
  GetClientRect(Wnd, &C);
  int FH = FontHeight(S);
  int SmallW = S.Small ? S.Small->GetWidth() : 0, SmallH = S.Small ? S.Small->GetHeight() : 0;
  switch (View(Wnd)) {
    case LVS_REPORT: {
      // A header hidden by LVS_NOCOLUMNHEADER, or by another view, takes no room, so items start
      // at y 0.
      if (S.Header && (GetWindowLongA(S.Header, GWL_STYLE) & WS_VISIBLE)) {
        RECT H{};
        GetWindowRect(S.Header, &H);
        G.Top = H.bottom - H.top;
      }
      G.CellH = std::max(FH + 3, SmallH + 1);
      G.CellW = std::max(TotalColumnWidth(S), 1);
      G.PerLine = 1;
      G.PageItems = std::max(0, (static_cast<int>(C.bottom) - G.Top) / G.CellH);
      break;
    }
    case LVS_ICON: {
      int LargeW = S.Large ? S.Large->GetWidth() : 32, LargeH = S.Large ? S.Large->GetHeight() : 32;
      G.CellW = std::max(LargeW + 16, 76);
      G.CellH = LargeH + 2 * FH + 10;
      G.PerLine = std::max(1, static_cast<int>(C.right) / G.CellW);
      G.PageItems = G.PerLine * std::max(1, static_cast<int>(C.bottom) / G.CellH);
      break;
    }
    default: {  // small icons and list: cells as wide as the widest label
      // Measured once per change of the items (owner data: the first 2000 rows).
      if (S.LabelWidth < 0) {
        int W = 0;
        // LabelWidth stays cached until ListViewProc or EndEdit sets it back to -1. The scan stops
        // at 2000 items so that owner data does not ask the parent for every row. With small
        // images 16 wide and a widest label of 100, CellW = 16 + 100 + 12 = 128.
        for (int I = 0, N = Count(Wnd, S); I < N && I < 2000; ++I) W = std::max(W, TextWidth(S, TextOf(Wnd, S, I, 0)));
        S.LabelWidth = W;
      }
      G.CellW = std::max(SmallW + S.LabelWidth + 12, 40);
      G.CellH = std::max(FH + 3, SmallH + 1);
      if (View(Wnd) == LVS_LIST) {
        // List view fills columns top to bottom, so PerLine counts rows per column and a page is
        // that many times the number of whole columns that fit.
        G.PerLine = std::max(1, static_cast<int>(C.bottom) / G.CellH);
        G.PageItems = G.PerLine * std::max(1, static_cast<int>(C.right) / G.CellW);
      } else {
        G.PerLine = std::max(1, static_cast<int>(C.right) / G.CellW);
        G.PageItems = G.PerLine * std::max(1, static_cast<int>(C.bottom) / G.CellH);
      }
      break;
    }
  }
  return G;
}

// The cell of item Index in client coordinates.
RECT Cell(HWND Wnd, TLvState& S, const TGeometry& G, int Index) {
  // Example, list view: PerLine 10, index 23, ScrollX 1 puts the item in column 2, drawn at X = (2
  // - 1) * CellW and Y = 3 * CellH. Report and list scroll by whole rows or columns, while icon
  // views subtract ScrollY in pixels.
  int X = 0, Y = 0;
  switch (View(Wnd)) {
    case LVS_REPORT:
      X = -S.ScrollX;
      Y = G.Top + (Index - S.ScrollY) * G.CellH;
      break;
    case LVS_LIST:
      X = (Index / G.PerLine - S.ScrollX) * G.CellW;
      Y = (Index % G.PerLine) * G.CellH;
      break;
    default:
      X = (Index % G.PerLine) * G.CellW;
      Y = (Index / G.PerLine) * G.CellH - S.ScrollY;
      break;
  }
  return Rect(X, Y, X + G.CellW, Y + G.CellH);
}

// Icon and label parts of an item's cell.
void Parts(HWND Wnd, TLvState& S, const TGeometry& G, int Index, RECT& Icon, RECT& Label) {
  // In icon view the image is centred horizontally in the cell, 2 px from the top, and the label
  // fills the rest of the cell below it.
  RECT C = Cell(Wnd, S, G, Index);
  if (View(Wnd) == LVS_ICON) {
    int LW = S.Large ? S.Large->GetWidth() : 32, LH = S.Large ? S.Large->GetHeight() : 32;
    Icon = Rect(C.left + (G.CellW - LW) / 2, C.top + 2, C.left + (G.CellW + LW) / 2, C.top + 2 + LH);
    Label = Rect(C.left + 2, Icon.bottom + 2, C.right - 2, C.bottom - 2);
    return;
  }
  // Without a small image list there is no icon part, and the label starts 2 px from the left of
  // the column.
  int SW = S.Small ? S.Small->GetWidth() + 2 : 0;
  int Left = C.left;
  int LabelRight = C.right;
  if (View(Wnd) == LVS_REPORT && ColumnCount(S) > 0) {
    // The item's own column may have been moved.
    RECT H{};
    // Header item 0's rectangle is already in display position, so when column 0 has been dragged
    // the icon and label follow it and the label ends at its right edge.
    SendMessageA(S.Header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&H));
    Left = C.left + H.left;
    LabelRight = C.left + H.right;
  }
  Icon = Rect(Left + 2, C.top, Left + 2 + SW, C.bottom);
  // The max keeps the label from having a negative width when column 0 is narrower than the icon.
  Label = Rect(Icon.right, C.top, std::max<LONG>(Icon.right, LabelRight), C.bottom);
}

// Clamps the scroll positions to the current content, then writes both scroll bars; the unused bar
// gets an all-zero range. Relayout, EnsureVisible, Wheel and the scroll messages all rely on this
// clamping instead of checking bounds themselves.
void UpdateScroll(HWND Wnd, TLvState& S) {
  TGeometry G = Geometry(Wnd, S);
  RECT C{};
  GetClientRect(Wnd, &C);
  int N = Count(Wnd, S);
  SCROLLINFO V{}, H{};
  V.cbSize = H.cbSize = sizeof(SCROLLINFO);
  V.fMask = H.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  switch (View(Wnd)) {
    case LVS_REPORT: {
      // Example: 50 rows with 9 per page allows ScrollY from 0 to 41. When everything fits, N
      // minus the page is negative and the position becomes 0.
      S.ScrollY = std::max(0, std::min(S.ScrollY, N - std::max(G.PageItems, 1)));
      V.nMax = std::max(0, N - 1);
      V.nPage = static_cast<UINT>(G.PageItems);
      V.nPos = S.ScrollY;
      int Width = TotalColumnWidth(S);
      // Horizontal scrolling in report view is in pixels, up to the total column width minus the
      // client width.
      S.ScrollX = std::max(0, std::min(S.ScrollX, Width - static_cast<int>(C.right)));
      H.nMax = std::max(0, Width - 1);
      H.nPage = static_cast<UINT>(std::max<LONG>(C.right, 0));
      H.nPos = S.ScrollX;
      if (S.Header) {
        RECT HR{};
        GetWindowRect(S.Header, &HR);
        // The header is moved left by ScrollX and widened by the same amount, so its captions
        // scroll sideways with the rows while still covering the client width.
        MoveWindow(S.Header, -S.ScrollX, 0, std::max<int>(Width, C.right) + S.ScrollX, HR.bottom - HR.top, TRUE);
      }
      break;
    }
    case LVS_LIST: {
      // Columns is the item count divided by rows per column, rounded up: 25 items at 10 per
      // column need 3 columns.
      int Columns = (N + G.PerLine - 1) / G.PerLine;
      int Page = std::max(1, static_cast<int>(C.right) / G.CellW);
      S.ScrollX = std::max(0, std::min(S.ScrollX, Columns - Page));
      H.nMax = std::max(0, Columns - 1);
      H.nPage = static_cast<UINT>(Page);
      H.nPos = S.ScrollX;
      // List view scrolls only sideways, so a vertical position left over from another view is
      // dropped.
      S.ScrollY = 0;
      break;
    }
    default: {
      int Rows = (N + G.PerLine - 1) / G.PerLine;
      int Height = Rows * G.CellH;
      S.ScrollY = std::max(0, std::min(S.ScrollY, Height - static_cast<int>(C.bottom)));
      V.nMax = std::max(0, Height - 1);
      V.nPage = static_cast<UINT>(std::max<LONG>(C.bottom, 0));
      V.nPos = S.ScrollY;
      // Icon views scroll only vertically, so any horizontal position is reset.
      S.ScrollX = 0;
      break;
    }
  }
  SetScrollInfo(Wnd, SB_VERT, &V, TRUE);
  SetScrollInfo(Wnd, SB_HORZ, &H, TRUE);
}

void EnsureHeader(HWND Wnd, TLvState& S) {
  // A header that has been destroyed is recreated. It is created without WS_VISIBLE, and
  // LayoutHeader shows it only in report view.
  if (S.Header && IsWindow(S.Header)) return;
  RegisterHeaderClass();
  S.Header = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | HDS_BUTTONS | HDS_HORZ, 0, 0, 0, 0, Wnd, nullptr, nullptr,
                             nullptr);
  SendMessageA(S.Header, WM_SETFONT, reinterpret_cast<WPARAM>(S.Font), 0);
}

// HDM_LAYOUT lets the header choose its own height and position within the client rectangle. The
// window is then shifted by ScrollX and made at least as wide as all columns, as UpdateScroll also
// does.
void LayoutHeader(HWND Wnd, TLvState& S) {
  if (!S.Header) return;
  bool Show = View(Wnd) == LVS_REPORT && !(StyleOf(Wnd) & LVS_NOCOLUMNHEADER);
  if (Show) {
    RECT C{};
    GetClientRect(Wnd, &C);
    WINDOWPOS Pos{};
    HDLAYOUT L;
    L.prc = &C;
    L.pwpos = &Pos;
    SendMessageA(S.Header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&L));
    MoveWindow(S.Header, Pos.x - S.ScrollX, Pos.y, std::max(Pos.cx, TotalColumnWidth(S)) + S.ScrollX, Pos.cy, TRUE);
  }
  ShowWindow(S.Header, Show ? SW_SHOWNA : SW_HIDE);
}

void Relayout(HWND Wnd, TLvState& S) {
  // The header is laid out first, because Geometry reads its visibility and height to place the
  // first row, and UpdateScroll derives the page size from that. The whole client area is then
  // repainted.
  LayoutHeader(Wnd, S);
  UpdateScroll(Wnd, S);
  InvalidateRect(Wnd, nullptr, TRUE);
}

LPARAM ParamOf(HWND Wnd, TLvState& S, int Index) {
  // Owner data keeps no lParam, and a negative index gives 0.
  return OwnerData(Wnd) || Index < 0 ? 0 : S.Items[static_cast<size_t>(Index)].Param;
}

// Sets the state bits Mask of item Index to State; false when refused.
bool SetState(HWND Wnd, int Index, UINT State, UINT Mask) {
  // Index must be below States.size(). An unchanged state returns true without any notification.
  // LVN_ITEMCHANGING is sent only for stored items, and a non-zero answer refuses the change.
  // Because the parent runs code during each notification, the state is looked up again and the
  // index rechecked before it is written.
  TLvState& S = StateOf(Wnd);
  UINT Old = S.States[static_cast<size_t>(Index)];
  UINT New = (Old & ~Mask) | (State & Mask);
  if (New == Old) return true;
  NMLISTVIEW N;
  N.iItem = Index;
  N.uNewState = New;
  N.uOldState = Old;
  N.uChanged = LVIF_STATE;
  N.lParam = ParamOf(Wnd, S, Index);
  // The NMLISTVIEW built here is reused unchanged for LVN_ITEMCHANGED at the end, so both
  // notifications report the same old and new states.
  if (!OwnerData(Wnd) && Send(Wnd, N.hdr, LVN_ITEMCHANGING) != 0) return false;
  TLvState* St = Find(Wnd);
  if (!St || Index >= static_cast<int>(St->States.size())) return false;
  // Only one item has the focus.
  if (New & LVIS_FOCUSED)
    for (size_t K = 0; K < St->States.size(); ++K)
      if (static_cast<int>(K) != Index && (St->States[K] & LVIS_FOCUSED)) {
        // An item that loses the focus this way gets LVN_ITEMCHANGED but no LVN_ITEMCHANGING, so
        // it cannot refuse.
        St->States[K] &= ~LVIS_FOCUSED;
        NMLISTVIEW F;
        F.iItem = static_cast<int>(K);
        F.uNewState = St->States[K];
        F.uOldState = St->States[K] | LVIS_FOCUSED;
        F.uChanged = LVIF_STATE;
        F.lParam = ParamOf(Wnd, *St, F.iItem);
        Send(Wnd, F.hdr, LVN_ITEMCHANGED);
        St = Find(Wnd);
        if (!St) return false;
      }
  if (Index >= static_cast<int>(St->States.size())) return false;
  St->States[static_cast<size_t>(Index)] = New;
  // The whole client area is invalidated instead of just the item, because the focus may also have
  // moved off another item.
  InvalidateRect(Wnd, nullptr, TRUE);
  Send(Wnd, N.hdr, LVN_ITEMCHANGED);
  return true;
}

void SetAllStates(HWND Wnd, UINT State, UINT Mask, int Except = -1) {
  // Items already in the wanted state are skipped, so they cause no notifications. The state is
  // looked up again after each item, because a notification may destroy the window, and the loop
  // then stops.
  TLvState* S = Find(Wnd);
  for (int I = 0; S && I < static_cast<int>(S->States.size()); ++I) {
    if (I == Except) continue;
    if (((S->States[static_cast<size_t>(I)] & ~Mask) | (State & Mask)) != S->States[static_cast<size_t>(I)])
      SetState(Wnd, I, State, Mask);
    S = Find(Wnd);
  }
}

void EnsureVisible(HWND Wnd, TLvState& S, int Index) {
  // Scrolls as little as needed. Example, report view with 9 rows per page and ScrollY 0: index 12
  // sets ScrollY to 12 - 9 + 1 = 4, showing rows 4 to 12. In icon views the item's row is brought
  // fully into the client height in pixels.
  TGeometry G = Geometry(Wnd, S);
  RECT C{};
  GetClientRect(Wnd, &C);
  switch (View(Wnd)) {
    case LVS_REPORT:
      if (Index < S.ScrollY) S.ScrollY = Index;
      else if (Index >= S.ScrollY + std::max(G.PageItems, 1)) S.ScrollY = Index - std::max(G.PageItems, 1) + 1;
      break;
    case LVS_LIST: {
      int Col = Index / G.PerLine, Page = std::max(1, static_cast<int>(C.right) / G.CellW);
      if (Col < S.ScrollX) S.ScrollX = Col;
      else if (Col >= S.ScrollX + Page) S.ScrollX = Col - Page + 1;
      break;
    }
    default: {
      int Y = (Index / G.PerLine) * G.CellH;
      if (Y < S.ScrollY) S.ScrollY = Y;
      else if (Y + G.CellH > S.ScrollY + C.bottom) S.ScrollY = Y + G.CellH - C.bottom;
      break;
    }
  }
  UpdateScroll(Wnd, S);
  InvalidateRect(Wnd, nullptr, TRUE);
}

// Points outside the client area get only the LVHT_ABOVE, BELOW, TOLEFT or TORIGHT flags and
// return -1. Inside, the cell is computed arithmetically from the point, the reverse of Cell.
int HitTest(HWND Wnd, TLvState& S, POINT P, UINT& Flags, int* Sub = nullptr) {
  RECT C{};
  GetClientRect(Wnd, &C);
  Flags = 0;
  if (P.y < 0) Flags |= LVHT_ABOVE;
  if (P.y >= C.bottom) Flags |= LVHT_BELOW;
  if (P.x < 0) Flags |= LVHT_TOLEFT;
  if (P.x >= C.right) Flags |= LVHT_TORIGHT;
  if (Flags) return -1;
  TGeometry G = Geometry(Wnd, S);
  int N = Count(Wnd, S);
  int Index = -1;
  switch (View(Wnd)) {
    case LVS_REPORT:
      // A point on the header (y above Top) finds no item.
      if (P.y >= G.Top) Index = S.ScrollY + (P.y - G.Top) / G.CellH;
      break;
    // Example: CellW 128, CellH 19, PerLine 10, ScrollX 2. The point (300, 50) is in visible
    // column 2 and row 2, so the index is (2 + 2) * 10 + 2 = 42.
    case LVS_LIST: Index = (P.x / G.CellW + S.ScrollX) * G.PerLine + P.y / G.CellH; break;
    default:
      // Points to the right of the last whole cell in a row hit nothing, rather than an item on
      // the next row.
      if (P.x / G.CellW < G.PerLine) Index = ((P.y + S.ScrollY) / G.CellH) * G.PerLine + P.x / G.CellW;
      break;
  }
  if (Index < 0 || Index >= N) {
    Flags = LVHT_NOWHERE;
    return -1;
  }
  RECT Icon{}, Label{};
  Parts(Wnd, S, G, Index, Icon, Label);
  if (PtInRect(&Icon, P)) {
    Flags = LVHT_ONITEMICON;
  } else if (View(Wnd) == LVS_REPORT || PtInRect(&Label, P)) {
    Flags = LVHT_ONITEMLABEL;
  } else {
    Flags = LVHT_NOWHERE;
    return -1;
  }
  if (Sub) {
    *Sub = 0;
    if (View(Wnd) == LVS_REPORT) {
      // Columns are walked in display order from -ScrollX. *Sub is set to the column's index, not
      // its display position, and stays 0 when the point lies past the last column.
      int X = -S.ScrollX;
      std::vector<int> Order(static_cast<size_t>(ColumnCount(S)));
      if (!Order.empty())
        SendMessageA(S.Header, HDM_GETORDERARRAY, Order.size(), reinterpret_cast<LPARAM>(Order.data()));
      for (int Col : Order) {
        int W = ColumnWidth(S, Col);
        if (P.x >= X && P.x < X + W) *Sub = Col;
        X += W;
      }
    }
  }
  return Index;
}

void DrawImage(HDC DC, HIMAGELIST List, int Index, int X, int Y) {
  // Invalid indexes are skipped, including -1 from an unanswered image callback. The DC is lent to
  // a TCanvas only for the draw, and the handle is cleared so the canvas does not keep it.
  if (!List || Index < 0 || Index >= List->GetCount()) return;
  TCanvas Canvas;
  Canvas.SetHandle(DC);
  List->Draw(&Canvas, X, Y, Index);
  Canvas.SetHandle(nullptr);
}

void Paint(HWND Wnd, HDC DC, TLvState& S) {
  RECT C{};
  GetClientRect(Wnd, &C);
  // Paint fills the whole background itself, and WM_ERASEBKGND returns 1, so the background is
  // drawn once per paint.
  HBRUSH Back = CreateSolidBrush(S.Back != CLR_INVALID ? S.Back : GetSysColor(COLOR_WINDOW));
  ::FillRect(DC, &C, Back);
  DeleteObject(Back);
  TGeometry G = Geometry(Wnd, S);
  int N = Count(Wnd, S);
  bool Focused = GetFocus() == Wnd;
  // Selection is shown only while the control has the focus or has LVS_SHOWSELALWAYS. Without the
  // focus it is drawn in button-face colours instead of the highlight.
  bool ShowSel = Focused || (StyleOf(Wnd) & LVS_SHOWSELALWAYS);
  COLORREF Fore = S.Text != CLR_INVALID ? S.Text : GetSysColor(COLOR_WINDOWTEXT);
  // A disabled control draws all text gray, although the selection colours still override it for
  // selected labels.
  if (!IsWindowEnabled(Wnd)) Fore = GetSysColor(COLOR_GRAYTEXT);
  SetBkMode(DC, TRANSPARENT);
  int Columns = ColumnCount(S);
  std::vector<int> Order(static_cast<size_t>(Columns));
  // The display order of the columns is read once per paint and used both for the sub-items and
  // for the grid lines.
  if (Columns) SendMessageA(S.Header, HDM_GETORDERARRAY, Order.size(), reinterpret_cast<LPARAM>(Order.data()));
  for (int I = 0; I < N; ++I) {
    RECT Cl = Cell(Wnd, S, G, I);
    // Every item is visited, but only those whose cell overlaps the client area below the header
    // are drawn.
    if (Cl.bottom <= G.Top || Cl.top >= C.bottom || Cl.right <= 0 || Cl.left >= C.right) continue;
    RECT Icon{}, Label{};
    Parts(Wnd, S, G, I, Icon, Label);
    UINT St = S.States[static_cast<size_t>(I)];
    bool Selected = (St & LVIS_SELECTED) && ShowSel;
    HIMAGELIST List = View(Wnd) == LVS_ICON ? S.Large : S.Small;
    // The image is centred vertically within the icon part.
    if (List) DrawImage(DC, List, ImageOf(Wnd, S, I), Icon.left, Icon.top + (Icon.bottom - Icon.top - List->GetHeight()) / 2);
    HGDIOBJ Old = S.Font ? SelectObject(DC, S.Font) : nullptr;
    SetBkMode(DC, TRANSPARENT);
    String Text = TextOf(Wnd, S, I, 0);
    RECT L = Label;
    // In list and small-icon views the highlight covers the text plus 6 px, never more than the
    // cell. In report view it covers column 0, or with LVS_EX_FULLROWSELECT the whole row width.
    if (View(Wnd) != LVS_REPORT && View(Wnd) != LVS_ICON) L.right = std::min<LONG>(L.right, L.left + TextWidth(S, Text) + 6);
    if (View(Wnd) == LVS_REPORT && (S.ExStyle & LVS_EX_FULLROWSELECT)) L.right = Cl.right;
    COLORREF Ink = Fore;
    if (Selected) {
      HBRUSH Sel = CreateSolidBrush(GetSysColor(Focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
      ::FillRect(DC, &L, Sel);
      DeleteObject(Sel);
      Ink = GetSysColor(Focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    }
    SetTextColor(DC, Ink);
    RECT T = L;
    InflateRect(&T, -2, 0);
    UINT Flags = DT_NOPREFIX | DT_END_ELLIPSIS |
                 (View(Wnd) == LVS_ICON ? DT_CENTER | DT_WORDBREAK : DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &T, Flags);
    if (View(Wnd) == LVS_REPORT) {
      int X = -S.ScrollX;
      for (int Col : Order) {
        int W = ColumnWidth(S, Col);
        // Column 0 was drawn as the main label above, so only sub-items are drawn here. They
        // always use the normal text colour, aligned as the header item's format says, with 6 px
        // margins.
        if (Col > 0) {
          String Sub = TextOf(Wnd, S, I, Col);
          HDITEMA H;
          H.mask = HDI_FORMAT;
          SendMessageA(S.Header, HDM_GETITEMA, static_cast<WPARAM>(Col), reinterpret_cast<LPARAM>(&H));
          RECT R = Rect(X + 6, Cl.top, X + W - 6, Cl.bottom);
          SetTextColor(DC, Fore);
          UINT Align = (H.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT : (H.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER : DT_LEFT;
          DrawTextA(DC, Sub.c_str(), static_cast<int>(Sub.size()), &R,
                    Align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        X += W;
      }
    }
    // The focus rectangle is drawn only on the focused item, and only while the control itself has
    // the focus.
    if ((St & LVIS_FOCUSED) && Focused) DrawFocusRect(DC, &L);
    if (Old) SelectObject(DC, Old);
  }
  if (View(Wnd) == LVS_REPORT && (S.ExStyle & LVS_EX_GRIDLINES) && G.CellH > 0) {
    // A line under every row and after every column, down to the bottom of the window.
    HBRUSH Grid = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    // Horizontal lines stop at the end of the last column or at the client edge, whichever comes
    // first. They continue under empty space below the last item.
    int Right = std::min<int>(C.right, TotalColumnWidth(S) - S.ScrollX);
    for (int Y = G.Top + G.CellH - 1; Y < C.bottom; Y += G.CellH) {
      RECT R = Rect(0, Y, Right, Y + 1);
      ::FillRect(DC, &R, Grid);
    }
    int X = -S.ScrollX;
    for (int Col : Order) {
      X += ColumnWidth(S, Col);
      RECT R = Rect(X - 1, G.Top, X, C.bottom);
      ::FillRect(DC, &R, Grid);
    }
    DeleteObject(Grid);
  }
}

// Finds an item as LVM_FINDITEM does (the parent answers for owner data).
int FindItem(HWND Wnd, TLvState& S, int Start, const LVFINDINFOA& Info) {
  // With owner data the parent's answer is returned as it is, including its range.
  int N = Count(Wnd, S);
  if (OwnerData(Wnd)) {
    NMLVFINDITEMA F;
    F.iStart = Start;
    F.lvfi = Info;
    return static_cast<int>(Send(Wnd, F.hdr, LVN_ODFINDITEMA));
  }
  // The search starts after Start, so -1 starts at item 0, and it visits at most N items. Example
  // with LVFI_WRAP, N 5 and Start 3: items 4, 0, 1, 2, 3, so Start itself is tried last. Without
  // the flag the search stops at the end of the list.
  int From = Start + 1;
  for (int K = 0; K < N; ++K) {
    int I = From + K;
    if (I >= N) {
      if (!(Info.flags & LVFI_WRAP)) break;
      I -= N;
    }
    // A failed LVFI_PARAM match does not end the test for this item; the string flags are still
    // checked.
    if ((Info.flags & LVFI_PARAM) && S.Items[static_cast<size_t>(I)].Param == Info.lParam) return I;
    if ((Info.flags & (LVFI_STRING | LVFI_PARTIAL)) && Info.psz) {
      String T = TextOf(Wnd, S, I, 0), Want = Info.psz;
      // For a partial match only the first characters of the item text, as many as the search
      // string has, are compared with AnsiCompareText.
      if (Info.flags & LVFI_PARTIAL) T = T.substr(0, Want.size());
      if (AnsiCompareText(T, Want) == 0) return I;
    }
  }
  return -1;
}

// Moves the focus to Index and selects it as a click or key would (Ctrl / Shift extend).
void UserSelect(HWND Wnd, int Index, bool Ctrl, bool Shift) {
  // Shift with a selection mark selects exactly the range between the mark and Index, clearing all
  // other items, and keeps the mark. Ctrl toggles Index and moves the mark. Otherwise Index
  // becomes the only selected item and the mark. LVS_SINGLESEL ignores both modifiers. The item is
  // always focused and scrolled into view.
  TLvState& S = StateOf(Wnd);
  bool Multi = !(StyleOf(Wnd) & LVS_SINGLESEL);
  if (Multi && Shift && S.Mark >= 0) {
    int A = std::min(S.Mark, Index), B = std::max(S.Mark, Index);
    // Count and the state are read again on each pass, because each SetState may notify a parent
    // that deletes items or destroys the window.
    for (int I = 0; Find(Wnd) && I < Count(Wnd, *Find(Wnd)); ++I)
      SetState(Wnd, I, (I >= A && I <= B) ? LVIS_SELECTED : 0, LVIS_SELECTED);
    SetState(Wnd, Index, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (Multi && Ctrl) {
    UINT Cur = S.States[static_cast<size_t>(Index)];
    // When the item is selected, the mask still includes LVIS_SELECTED while the new state lacks
    // it, so a Ctrl click deselects the item yet keeps it focused.
    SetState(Wnd, Index, (Cur & LVIS_SELECTED) ? LVIS_FOCUSED : (LVIS_FOCUSED | LVIS_SELECTED),
             LVIS_FOCUSED | LVIS_SELECTED);
    if (TLvState* St = Find(Wnd)) St->Mark = Index;
  } else {
    SetAllStates(Wnd, 0, LVIS_SELECTED, Index);
    SetState(Wnd, Index, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    if (TLvState* St = Find(Wnd)) St->Mark = Index;
  }
  if (TLvState* St = Find(Wnd)) EnsureVisible(Wnd, *St, Index);
}

int FocusedIndex(TLvState& S) {
  // Returns the first focused item; SetState keeps at most one focused.
  for (size_t I = 0; I < S.States.size(); ++I)
    if (S.States[I] & LVIS_FOCUSED) return static_cast<int>(I);
  return -1;
}

// The high bit of GetKeyState is set while the key is down at the time of the current message.
bool KeyDown(WORD Key) { return (GetKeyState(Key) & 0x8000) != 0; }

void DismissEdit(TLvState& S) {
  // The fields are cleared before the editor is destroyed, so any EndEdit reached meanwhile finds
  // no edit and sends the parent nothing.
  HWND Edit = S.Edit;
  S.Edit = nullptr;
  S.Editing = -1;
  if (Edit) DestroyLabelEdit(Edit);
}

// Keeps the edited and the clicked item's numbers right when an item comes (Delta 1) or goes
// (Delta -1) at Index; an edited label whose item goes ends without a word to the parent.
void ItemsMoved(TLvState& S, int Index, int Delta) {
  // Example: an edit on item 5 moves to 6 when an item is inserted at 3, and is dismissed when
  // item 5 is deleted.
  if (Delta < 0 && S.Editing == Index) DismissEdit(S);
  else if (S.Editing >= Index && S.Editing >= 0) S.Editing += Delta;
  if (Delta < 0 && S.PendingEdit == Index) S.PendingEdit = -1;
  else if (S.PendingEdit >= Index && S.PendingEdit >= 0) S.PendingEdit += Delta;
}

void DeleteAt(HWND Wnd, TLvState& S, int Index) {
  // Indices are adjusted before LVN_DELETEITEM, and the notification goes out while the item still
  // exists, so the parent sees its lParam. Afterwards the item is removed only if the window and
  // the index survived the notification.
  ItemsMoved(S, Index, -1);
  NMLISTVIEW N;
  N.iItem = Index;
  N.lParam = ParamOf(Wnd, S, Index);
  Send(Wnd, N.hdr, LVN_DELETEITEM);
  TLvState* St = Find(Wnd);
  if (!St || Index >= Count(Wnd, *St)) return;
  if (!OwnerData(Wnd)) St->Items.erase(St->Items.begin() + Index);
  else --St->OwnerCount;
  St->States.erase(St->States.begin() + Index);
  // The selection mark is dropped when its item goes, and otherwise follows the items that shift
  // down.
  if (St->Mark == Index) St->Mark = -1;
  else if (St->Mark > Index) --St->Mark;
}

// ---- Label editing ----

// The rectangle the label editor starts from: the label, as wide as its text at least.
RECT EditRect(HWND Wnd, TLvState& S, int Index) {
  // Outside icon view the editor is as wide as the text plus 6 px, but at least 20 px and no wider
  // than the label part. In icon view it is one text line plus 4 px high, and FitLabelEdit grows
  // it from there as the text changes.
  TGeometry G = Geometry(Wnd, S);
  RECT Icon{}, Label{};
  Parts(Wnd, S, G, Index, Icon, Label);
  if (View(Wnd) != LVS_ICON) {
    Label.right = std::min<LONG>(Label.right, Label.left + TextWidth(S, TextOf(Wnd, S, Index, 0)) + 6);
    Label.right = std::max<LONG>(Label.right, Label.left + 20);
  } else {
    Label.bottom = std::min<LONG>(Label.bottom, Label.top + FontHeight(S) + 4);
  }
  return Label;
}

// Ends the edit in progress: the parent hears LVN_ENDLABELEDIT (no text when cancelled) and a
// non-zero answer lets the new text replace the label. False when nothing was edited.
bool EndEdit(HWND Wnd, bool Cancel) {
  TLvState* S = Find(Wnd);
  // The editor's text is read before the parent is told, since the parent may change or destroy
  // the editor. A cancel sends a null pszText and a zero length. The result is applied only when
  // the edit is not cancelled, the parent answered non-zero, and the same item is still being
  // edited and still exists.
  if (!S || !S->Edit || S->EndingEdit) return false;
  S->EndingEdit = true;
  HWND Edit = S->Edit;
  int Index = S->Editing;
  String Text = LabelEditText(Edit);
  if (Index >= 0 && Index < Count(Wnd, *S)) {
    NMLVDISPINFOA D;
    D.item.mask = LVIF_TEXT | LVIF_PARAM;
    D.item.iItem = Index;
    D.item.lParam = ParamOf(Wnd, *S, Index);
    D.item.pszText = Cancel ? nullptr : Text.data();
    D.item.cchTextMax = Cancel ? 0 : static_cast<int>(Text.size()) + 1;
    LRESULT Keep = Send(Wnd, D.hdr, LVN_ENDLABELEDITA);
    S = Find(Wnd);
    // Editing is compared again because the parent's handler may have inserted or deleted items,
    // which ItemsMoved tracks, or started another edit.
    if (S && !Cancel && Keep != 0 && S->Editing == Index && Index < Count(Wnd, *S)) {
      if (OwnerData(Wnd) || S->Items[static_cast<size_t>(Index)].TextCallback) {
        // The parent keeps the text: it is given the new one.
        NMLVDISPINFOA Set;
        Set.item.mask = LVIF_TEXT | LVIF_PARAM;
        Set.item.iItem = Index;
        Set.item.lParam = ParamOf(Wnd, *S, Index);
        Set.item.pszText = Text.data();
        Set.item.cchTextMax = static_cast<int>(Text.size()) + 1;
        Send(Wnd, Set.hdr, LVN_SETDISPINFOA);
        S = Find(Wnd);
      } else {
        S->Items[static_cast<size_t>(Index)].Text = Text;
        // The new label may be wider, so the cached label width is measured again on the next
        // layout.
        S->LabelWidth = -1;
      }
    }
  }
  // The fields are cleared only if they still name this editor; a new edit started from the
  // parent's handler is kept.
  if (S && S->Edit == Edit) {
    S->Edit = nullptr;
    S->Editing = -1;
  }
  DestroyLabelEdit(Edit);
  // The function returns true even when the window was destroyed during the notification; it only
  // skips the relayout then.
  if ((S = Find(Wnd)) != nullptr) {
    S->EndingEdit = false;
    Relayout(Wnd, *S);
  }
  return true;
}

// The end-of-edit callback given to CreateLabelEdit, with the same cancel meaning as EndEdit.
void EditEnded(HWND Wnd, bool Cancel) { EndEdit(Wnd, Cancel); }

// Starts editing item Index's label (focusing it and scrolling it into view); the editor, or
// null when the parent refused.
HWND BeginEdit(HWND Wnd, int Index) {
  // An edit already in progress ends first and keeps its text. The state is looked up again after
  // every step that notifies the parent — ending that edit, setting the focus, focusing the item,
  // and reading callback text — because each may destroy the window or remove the item.
  TLvState* S = Find(Wnd);
  if (S && S->Edit) {
    EndEdit(Wnd, false);
    S = Find(Wnd);
  }
  if (!S || Index < 0 || Index >= Count(Wnd, *S)) return nullptr;
  if (GetFocus() != Wnd) SetFocus(Wnd);
  SetState(Wnd, Index, LVIS_FOCUSED, LVIS_FOCUSED);
  S = Find(Wnd);
  if (!S || Index >= Count(Wnd, *S)) return nullptr;
  EnsureVisible(Wnd, *S, Index);
  String Text = TextOf(Wnd, *S, Index, 0);
  S = Find(Wnd);
  if (!S || Index >= Count(Wnd, *S)) return nullptr;
  // The editor is created before LVN_BEGINLABELEDIT but shown only after the parent agrees. A
  // non-zero answer, or a parent that ended or replaced the edit meanwhile, destroys it and
  // returns null.
  HWND Edit = CreateLabelEdit(Wnd, Text, S->Font, EditRect(Wnd, *S, Index), EditEnded);
  if (!Edit) return nullptr;
  S->Edit = Edit;
  S->Editing = Index;
  // Starting an edit cancels any edit still waiting on a second click.
  S->PendingEdit = -1;
  // The parent may look at the editor (LVM_GETEDITCONTROL) before it answers.
  NMLVDISPINFOA D;
  D.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  D.item.iItem = Index;
  D.item.lParam = ParamOf(Wnd, *S, Index);
  D.item.state = S->States[static_cast<size_t>(Index)];
  D.item.pszText = Text.data();
  D.item.cchTextMax = static_cast<int>(Text.size()) + 1;
  LRESULT Refused = Send(Wnd, D.hdr, LVN_BEGINLABELEDITA);
  S = Find(Wnd);
  if (Refused != 0 || !S || S->Edit != Edit || S->Editing < 0) {
    if (S && S->Edit == Edit) DismissEdit(*S);
    else if (IsWindow(Edit)) DestroyLabelEdit(Edit);
    return nullptr;
  }
  ShowLabelEdit(Edit);
  // ShowLabelEdit may cause the editor to be destroyed, so its handle is returned only while it
  // still exists.
  return IsWindow(Edit) ? Edit : nullptr;
}

// Scrolls for a wheel turn; false when the view has nothing to scroll that way.
bool Wheel(HWND Wnd, TLvState& S, int Delta) {
  // The amount from WheelScrollLines is taken in rows for report view, in columns for list view,
  // and in rows of icons for the icon views, where it is turned into pixels with CellH. Relayout
  // then clamps the new position through UpdateScroll.
  TGeometry G = Geometry(Wnd, S);
  RECT C{};
  GetClientRect(Wnd, &C);
  int N = Count(Wnd, S);
  switch (View(Wnd)) {
    case LVS_REPORT: {
      // When every row fits there is nothing to scroll. Returning false lets WM_MOUSEWHEEL go on
      // to DefWindowProcA.
      if (N <= G.PageItems) return false;
      S.ScrollY -= WheelScrollLines(S.WheelRest, Delta, std::max(G.PageItems, 1));
      break;
    }
    case LVS_LIST: {
      // Columns sideways.
      int Columns = (N + G.PerLine - 1) / G.PerLine, Page = std::max(1, static_cast<int>(C.right) / G.CellW);
      if (Columns <= Page) return false;
      S.ScrollX -= WheelScrollLines(S.WheelRest, Delta, Page);
      break;
    }
    default: {
      // Rows of icons.
      int Rows = (N + G.PerLine - 1) / G.PerLine;
      if (Rows * G.CellH <= C.bottom) return false;
      S.ScrollY -= WheelScrollLines(S.WheelRest, Delta, std::max(1, static_cast<int>(C.bottom) / G.CellH)) * G.CellH;
      break;
    }
  }
  Relayout(Wnd, S);
  return true;
}

LRESULT ListViewProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // WM_NCDESTROY is the last message, so the state is freed here. WM_DESTROY before it stops the
  // edit timer and removes the editor without telling the parent.
  if (Msg == WM_NCDESTROY) {
    States().erase(Wnd);
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
  }
  if (Msg == WM_DESTROY) {
    KillTimer(Wnd, EditTimer);
    if (TLvState* St = Find(Wnd)) DismissEdit(*St);
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
  }
  TLvState& S = StateOf(Wnd);
  // N is the count when the message arrived. Handlers that notify the parent read Count again
  // afterwards instead of trusting it.
  int N = Count(Wnd, S);
  // Messages that can change labels, the font, the images or the item set drop the cached label
  // width before they are handled, so the next Geometry call measures it again.
  switch (Msg) {
    case LVM_SETITEMCOUNT:
    case LVM_INSERTITEMA:
    case LVM_DELETEITEM:
    case LVM_DELETEALLITEMS:
    case LVM_SETITEMA:
    case LVM_SETITEMTEXTA:
    case LVM_SORTITEMS:
    case LVM_UPDATE:
    case LVM_REDRAWITEMS:
    case LVM_ARRANGE:
    case LVM_SETIMAGELIST:
    case WM_SETFONT: S.LabelWidth = -1; break;
    default: break;
  }
  switch (Msg) {
    case WM_CREATE:
      // The header exists from creation on, hidden except in report view, so column messages and
      // LVM_GETHEADER always have one to work with.
      EnsureHeader(Wnd, S);
      Relayout(Wnd, S);
      return 0;
    case LVM_GETITEMCOUNT: return N;
    case LVM_SETITEMCOUNT: {
      // Without owner data the count comes from the stored items, so this message is only
      // accepted.
      if (!OwnerData(Wnd)) return TRUE;  // a hint only
      int NewCount = std::max(0, static_cast<int>(WParam));
      // An edit or a waiting second click on an item beyond the new count is dropped, new items
      // start with state 0, and a mark past the end is cleared.
      if (S.Editing >= NewCount) DismissEdit(S);
      if (S.PendingEdit >= NewCount) S.PendingEdit = -1;
      S.OwnerCount = NewCount;
      S.States.resize(static_cast<size_t>(NewCount), 0);
      if (S.Mark >= NewCount) S.Mark = -1;
      Relayout(Wnd, S);
      return TRUE;
    }
    case LVM_INSERTITEMA: {
      auto* Item = reinterpret_cast<const LVITEMA*>(LParam);
      // Owner data keeps no items of its own, and an insert must name sub-item 0; otherwise the
      // answer is -1.
      if (!Item || OwnerData(Wnd) || Item->iSubItem != 0) return -1;
      // The index is clamped: a negative index inserts at 0, and one past the end appends.
      int Index = std::max(0, std::min(Item->iItem, N));
      TLvItem New;
      if (Item->mask & LVIF_TEXT) {
        New.TextCallback = Item->pszText == LPSTR_TEXTCALLBACKA;
        if (!New.TextCallback && Item->pszText) New.Text = Item->pszText;
      }
      if (Item->mask & LVIF_IMAGE) New.Image = Item->iImage;
      if (Item->mask & LVIF_PARAM) New.Param = Item->lParam;
      // Edit indices and the mark are shifted before the item goes in, so they keep naming the
      // same items.
      ItemsMoved(S, Index, 1);
      S.Items.insert(S.Items.begin() + Index, New);
      // Only the bits in stateMask are taken as the initial state, and no change notification is
      // sent for them.
      S.States.insert(S.States.begin() + Index, (Item->mask & LVIF_STATE) ? (Item->state & Item->stateMask) : 0);
      if (S.Mark >= Index) ++S.Mark;
      NMLISTVIEW Nm;
      Nm.iItem = Index;
      Nm.lParam = New.Param;
      Send(Wnd, Nm.hdr, LVN_INSERTITEM);
      // The state is looked up again because the parent may destroy the window during
      // LVN_INSERTITEM. The index is returned either way.
      if (TLvState* St = Find(Wnd)) Relayout(Wnd, *St);
      return Index;
    }
    case LVM_DELETEITEM: {
      int Index = static_cast<int>(WParam);
      if (Index < 0 || Index >= N) return FALSE;
      DeleteAt(Wnd, S, Index);
      if (TLvState* St = Find(Wnd)) Relayout(Wnd, *St);
      return TRUE;
    }
    case LVM_DELETEALLITEMS: {
      // Any edit ends without LVN_ENDLABELEDIT. A non-zero answer to LVN_DELETEALLITEMS removes
      // the items silently from the end. Otherwise each item gets its own LVN_DELETEITEM, last
      // item first, with the state looked up again after each one.
      DismissEdit(S);
      S.PendingEdit = -1;
      NMLISTVIEW Nm;
      Nm.iItem = -1;
      bool Quiet = Send(Wnd, Nm.hdr, LVN_DELETEALLITEMS) != 0;
      TLvState* St = Find(Wnd);
      while (St && Count(Wnd, *St) > 0) {
        int Last = Count(Wnd, *St) - 1;
        if (Quiet) {
          if (!OwnerData(Wnd)) St->Items.pop_back();
          else --St->OwnerCount;
          St->States.pop_back();
        } else {
          DeleteAt(Wnd, *St, Last);
        }
        St = Find(Wnd);
      }
      if (St) {
        St->Mark = -1;
        // An empty list has nothing to scroll, so both positions start over.
        St->ScrollX = St->ScrollY = 0;
        Relayout(Wnd, *St);
      }
      return TRUE;
    }
    case LVM_GETITEMA:
    case LVM_SETITEMA: {
      auto* Item = reinterpret_cast<LVITEMA*>(LParam);
      if (!Item || Item->iItem < 0 || Item->iItem >= N) return FALSE;
      size_t I = static_cast<size_t>(Item->iItem);
      if (Msg == LVM_SETITEMA) {
        // For LVM_SETITEMA the state goes first, through SetState and its notifications. The state
        // is then looked up again. With owner data only the state is kept.
        if (Item->mask & LVIF_STATE) SetState(Wnd, Item->iItem, Item->state, Item->stateMask);
        TLvState* St = Find(Wnd);
        if (!St || OwnerData(Wnd) || I >= St->Items.size()) return TRUE;
        TLvItem& It = St->Items[I];
        if (Item->mask & LVIF_TEXT) {
          String T = Item->pszText && Item->pszText != LPSTR_TEXTCALLBACKA ? String(Item->pszText) : String();
          if (Item->iSubItem == 0) {
            It.TextCallback = Item->pszText == LPSTR_TEXTCALLBACKA;
            It.Text = T;
          } else if (Item->iSubItem > 0) {
            // The sub-item list grows to iSubItem entries: setting sub-item 3 on an item with none
            // makes 3 entries and writes index 2, leaving the others empty.
            if (It.SubItems.size() < static_cast<size_t>(Item->iSubItem)) It.SubItems.resize(static_cast<size_t>(Item->iSubItem));
            It.SubItems[static_cast<size_t>(Item->iSubItem - 1)] = Item->pszText == LPSTR_TEXTCALLBACKA ? String("\x01") : T;
          }
        }
        // Image and lParam belong to the item, so they are taken only when iSubItem is 0.
        if (Item->iSubItem == 0) {
          if (Item->mask & LVIF_IMAGE) It.Image = Item->iImage;
          if (Item->mask & LVIF_PARAM) It.Param = Item->lParam;
        }
        InvalidateRect(Wnd, nullptr, TRUE);
        return TRUE;
      }
      // The text is cut to fit the caller's buffer and terminated: with cchTextMax 4, "Hello"
      // becomes "Hel".
      if ((Item->mask & LVIF_TEXT) && Item->pszText && Item->cchTextMax > 0) {
        String T = TextOf(Wnd, S, Item->iItem, Item->iSubItem);
        size_t K = std::min(T.size(), static_cast<size_t>(Item->cchTextMax - 1));
        std::copy_n(T.data(), K, Item->pszText);
        Item->pszText[K] = '\0';
      }
      // Stored images are returned as stored, even I_IMAGECALLBACK. Only owner data asks the
      // parent.
      if (Item->mask & LVIF_IMAGE) Item->iImage = OwnerData(Wnd) ? ImageOf(Wnd, S, Item->iItem) : S.Items[I].Image;
      if (Item->mask & LVIF_PARAM) Item->lParam = ParamOf(Wnd, S, Item->iItem);
      if (Item->mask & LVIF_STATE) Item->state = S.States[I] & Item->stateMask;
      return TRUE;
    }
    case LVM_GETITEMTEXTA:
    case LVM_SETITEMTEXTA: {
      auto* Item = reinterpret_cast<LVITEMA*>(LParam);
      if (!Item) return 0;
      // WParam names the item, and the caller's iItem and mask are overwritten before the request
      // is handed to LVM_SETITEMA or LVM_GETITEMA. The get form returns the length of the text
      // copied.
      Item->iItem = static_cast<int>(WParam);
      Item->mask = LVIF_TEXT;
      if (Msg == LVM_SETITEMTEXTA) return ListViewProc(Wnd, LVM_SETITEMA, 0, LParam);
      if (!ListViewProc(Wnd, LVM_GETITEMA, 0, LParam)) return 0;
      return Item->pszText ? static_cast<LRESULT>(std::strlen(Item->pszText)) : 0;
    }
    case LVM_SETITEMSTATE: {
      auto* Item = reinterpret_cast<const LVITEMA*>(LParam);
      if (!Item) return FALSE;
      int Index = static_cast<int>(static_cast<INT_PTR>(WParam));
      // Index -1 applies the state to every item, skipping those already in it.
      if (Index == -1) {
        SetAllStates(Wnd, Item->state, Item->stateMask);
        return TRUE;
      }
      if (Index < 0 || Index >= N) return FALSE;
      // In a single-selection control, selecting one item first clears the selection of all
      // others.
      if ((Item->stateMask & LVIS_SELECTED) && (Item->state & LVIS_SELECTED) && (StyleOf(Wnd) & LVS_SINGLESEL))
        SetAllStates(Wnd, 0, LVIS_SELECTED, Index);
      return SetState(Wnd, Index, Item->state, Item->stateMask);
    }
    case LVM_GETITEMSTATE: {
      int Index = static_cast<int>(WParam);
      // LParam is the mask of state bits wanted; an index out of range gives 0.
      return Index >= 0 && Index < N ? S.States[static_cast<size_t>(Index)] & static_cast<UINT>(LParam) : 0;
    }
    case LVM_GETNEXTITEM: {
      int Start = static_cast<int>(static_cast<INT_PTR>(WParam));
      UINT Flags = static_cast<UINT>(LParam);
      // An item matches when it has all the wanted bits, so flags asking for neither LVNI_FOCUSED
      // nor LVNI_SELECTED match every item.
      UINT Want = Flags & (LVNI_FOCUSED | LVNI_SELECTED);
      UINT Dir = Flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT);
      if (Dir) {
        TGeometry G = Geometry(Wnd, S);
        int Step = 1;
        bool Rows = View(Wnd) == LVS_REPORT;
        bool Columns = View(Wnd) == LVS_LIST;
        // Steps follow the layout. Example, icon view with 5 per row: LVNI_BELOW from 7 tries 12,
        // then 17. In list view left and right step by a whole column. Report view has no sideways
        // neighbour and returns -1, and so does a negative Start with a direction.
        if (Dir & (LVNI_ABOVE | LVNI_BELOW)) Step = Rows || Columns ? 1 : G.PerLine;
        else Step = Rows ? 0 : Columns ? G.PerLine : 1;
        if (Step == 0 || Start < 0) return -1;
        int Sign = (Dir & (LVNI_ABOVE | LVNI_TOLEFT)) ? -1 : 1;
        for (int I = Start + Sign * Step; I >= 0 && I < N; I += Sign * Step)
          if ((S.States[static_cast<size_t>(I)] & Want) == Want) return I;
        return -1;
      }
      // Without a direction the search runs forward from Start + 1, so -1 starts at item 0.
      for (int I = Start + 1; I < N; ++I)
        if ((S.States[static_cast<size_t>(I)] & Want) == Want) return I;
      return -1;
    }
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(S.States.begin(), S.States.end(), [](UINT St) { return (St & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK: return S.Mark;
    case LVM_SETSELECTIONMARK: {
      int Old = S.Mark;
      // A new mark at or past the end becomes -1; the previous mark is returned.
      S.Mark = static_cast<int>(LParam) < N ? static_cast<int>(LParam) : -1;
      return Old;
    }
    case LVM_FINDITEMA: {
      auto* Info = reinterpret_cast<const LVFINDINFOA*>(LParam);
      return Info ? FindItem(Wnd, S, static_cast<int>(static_cast<INT_PTR>(WParam)), *Info) : -1;
    }
    case LVM_GETITEMRECT: {
      auto* R = reinterpret_cast<RECT*>(LParam);
      int Index = static_cast<int>(WParam);
      if (!R || Index < 0 || Index >= N) return FALSE;
      TGeometry G = Geometry(Wnd, S);
      RECT Icon{}, Label{};
      Parts(Wnd, S, G, Index, Icon, Label);
      // On entry R->left selects the part: LVIR_ICON, LVIR_LABEL, or their union for
      // LVIR_SELECTBOUNDS. Any other value gives the whole cell.
      switch (R->left) {
        case LVIR_ICON: *R = Icon; break;
        case LVIR_LABEL: *R = Label; break;
        case LVIR_SELECTBOUNDS: UnionRect(R, &Icon, &Label); break;
        default: *R = Cell(Wnd, S, G, Index); break;
      }
      return TRUE;
    }
    case LVM_HITTEST: {
      auto* Info = reinterpret_cast<LVHITTESTINFO*>(LParam);
      if (!Info) return -1;
      // The flags and sub-item column are written into the caller's structure, and the item, or
      // -1, is also the return value.
      Info->iItem = HitTest(Wnd, S, Info->pt, Info->flags, &Info->iSubItem);
      return Info->iItem;
    }
    case LVM_ENSUREVISIBLE: {
      int Index = static_cast<int>(WParam);
      if (Index < 0 || Index >= N) return FALSE;
      EnsureVisible(Wnd, S, Index);
      return TRUE;
    }
    case LVM_SCROLL: {
      TGeometry G = Geometry(Wnd, S);
      // Report view takes Dx in pixels and turns Dy into whole rows: Dy 40 with CellH 19 scrolls 2
      // rows. List view turns Dx into columns and ignores Dy; icon views use Dy in pixels and
      // ignore Dx. Relayout clamps the result.
      int Dx = static_cast<int>(WParam), Dy = static_cast<int>(LParam);
      switch (View(Wnd)) {
        case LVS_REPORT:
          S.ScrollX += Dx;
          S.ScrollY += Dy / G.CellH;
          break;
        case LVS_LIST: S.ScrollX += Dx / G.CellW; break;
        default: S.ScrollY += Dy; break;
      }
      Relayout(Wnd, S);
      return TRUE;
    }
    case LVM_GETTOPINDEX: {
      TGeometry G = Geometry(Wnd, S);
      switch (View(Wnd)) {
        // In report view the top index is the first visible row; in list view it is the first item
        // of the first visible column; icon views report 0.
        case LVS_REPORT: return N ? S.ScrollY : 0;
        case LVS_LIST: return N ? S.ScrollX * G.PerLine : 0;
        default: return 0;
      }
    }
    case LVM_GETCOUNTPERPAGE: {
      TGeometry G = Geometry(Wnd, S);
      return G.PageItems;
    }
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
    case LVM_ARRANGE: Relayout(Wnd, S); return TRUE;
    case LVM_SORTITEMS: {
      auto Compare = reinterpret_cast<PFNLVCOMPARE>(LParam);
      // Without a callback, or with owner data, nothing is sorted. An edit in progress ends first,
      // keeping its text, and a click waiting to start an edit is dropped.
      if (!Compare || OwnerData(Wnd)) return FALSE;
      // Items move: an edit in progress ends first, keeping its text.
      if (S.Edit) {
        EndEdit(Wnd, false);
        if (!Find(Wnd)) return FALSE;
      }
      S.PendingEdit = -1;
      // Positions are sorted instead of the items, with the parent's callback comparing lParams
      // and a negative result putting A first. stable_sort keeps items the callback calls equal in
      // their old order, and the states and the mark move with their items.
      std::vector<size_t> Index(S.Items.size());
      for (size_t I = 0; I < Index.size(); ++I) Index[I] = I;
      LPARAM Data = static_cast<LPARAM>(WParam);
      std::stable_sort(Index.begin(), Index.end(),
                       [&](size_t A, size_t B) { return Compare(S.Items[A].Param, S.Items[B].Param, Data) < 0; });
      std::vector<TLvItem> Items;
      std::vector<UINT> St;
      int Mark = -1;
      for (size_t I : Index) {
        if (static_cast<int>(I) == S.Mark) Mark = static_cast<int>(Items.size());
        Items.push_back(S.Items[I]);
        St.push_back(S.States[I]);
      }
      S.Items = std::move(Items);
      S.States = std::move(St);
      S.Mark = Mark;
      Relayout(Wnd, S);
      return TRUE;
    }
    case LVM_INSERTCOLUMNA:
    case LVM_SETCOLUMNA: {
      auto* Col = reinterpret_cast<const LVCOLUMNA*>(LParam);
      // A null column gives -1 for insertion and FALSE for a change. Otherwise the column fields
      // are translated into header-item fields: justification bits plus HDF_STRING, with HDF_IMAGE
      // added when an image is given.
      if (!Col) return Msg == LVM_INSERTCOLUMNA ? -1 : FALSE;
      EnsureHeader(Wnd, S);
      HDITEMA H;
      if (Col->mask & LVCF_TEXT) {
        H.mask |= HDI_TEXT;
        H.pszText = Col->pszText;
      }
      if (Col->mask & LVCF_WIDTH) {
        H.mask |= HDI_WIDTH;
        H.cxy = Col->cx;
      }
      if (Col->mask & LVCF_FMT) {
        H.mask |= HDI_FORMAT;
        H.fmt = (Col->fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING;
      }
      if (Col->mask & LVCF_IMAGE) {
        H.mask |= HDI_IMAGE | HDI_FORMAT;
        H.iImage = Col->iImage;
        H.fmt = ((Col->mask & LVCF_FMT) ? (Col->fmt & LVCFMT_JUSTIFYMASK) : 0) | HDF_STRING | HDF_IMAGE;
      }
      if (Col->mask & LVCF_ORDER) {
        H.mask |= HDI_ORDER;
        H.iOrder = Col->iOrder;
      }
      // The header's answer is returned unchanged; for an insertion this is the new column's
      // index.
      LRESULT R = SendMessageA(S.Header, Msg == LVM_INSERTCOLUMNA ? HDM_INSERTITEMA : HDM_SETITEMA, WParam,
                               reinterpret_cast<LPARAM>(&H));
      Relayout(Wnd, S);
      return R;
    }
    case LVM_GETCOLUMNA: {
      auto* Col = reinterpret_cast<LVCOLUMNA*>(LParam);
      if (!Col || !S.Header) return FALSE;
      HDITEMA H;
      // The header copies the caption into the caller's buffer. fmt keeps only the justification
      // bits, and iSubItem reports the column's index.
      H.mask = HDI_WIDTH | HDI_FORMAT | HDI_ORDER | HDI_IMAGE | ((Col->mask & LVCF_TEXT) ? HDI_TEXT : 0);
      H.pszText = Col->pszText;
      H.cchTextMax = Col->cchTextMax;
      if (!SendMessageA(S.Header, HDM_GETITEMA, WParam, reinterpret_cast<LPARAM>(&H))) return FALSE;
      if (Col->mask & LVCF_WIDTH) Col->cx = H.cxy;
      if (Col->mask & LVCF_FMT) Col->fmt = H.fmt & HDF_JUSTIFYMASK;
      if (Col->mask & LVCF_ORDER) Col->iOrder = H.iOrder;
      if (Col->mask & LVCF_IMAGE) Col->iImage = H.iImage;
      if (Col->mask & LVCF_SUBITEM) Col->iSubItem = static_cast<int>(WParam);
      return TRUE;
    }
    case LVM_DELETECOLUMN: {
      if (!S.Header) return FALSE;
      LRESULT R = SendMessageA(S.Header, HDM_DELETEITEM, WParam, 0);
      Relayout(Wnd, S);
      return R;
    }
    case LVM_GETCOLUMNWIDTH: return ColumnWidth(S, static_cast<int>(WParam));
    case LVM_SETCOLUMNWIDTH: {
      if (!S.Header) return FALSE;
      HDITEMA H;
      H.mask = HDI_WIDTH;
      // The width is taken from the low word of LParam as a signed 16-bit value, and negative
      // widths become 0.
      H.cxy = std::max(0, static_cast<int>(static_cast<short>(LOWORD(LParam))));
      LRESULT R = SendMessageA(S.Header, HDM_SETITEMA, WParam, reinterpret_cast<LPARAM>(&H));
      Relayout(Wnd, S);
      return R;
    }
    // The header is created if it is missing, so the handle returned is never null after creation
    // succeeds.
    case LVM_GETHEADER: EnsureHeader(Wnd, S); return reinterpret_cast<LRESULT>(S.Header);
    case LVM_SETIMAGELIST:
    case LVM_GETIMAGELIST: {
      // LVSIL_NORMAL selects the large list and LVSIL_SMALL the small one; any other value selects
      // the state-image slot. The previous list is returned, and setting one relays out the view
      // because cell sizes depend on image sizes.
      HIMAGELIST* Slot = WParam == static_cast<WPARAM>(LVSIL_NORMAL)  ? &S.Large
                         : WParam == static_cast<WPARAM>(LVSIL_SMALL) ? &S.Small
                                                                      : &S.StateImages;
      HIMAGELIST Old = *Slot;
      if (Msg == LVM_SETIMAGELIST) {
        *Slot = reinterpret_cast<HIMAGELIST>(LParam);
        Relayout(Wnd, S);
      }
      return reinterpret_cast<LRESULT>(Old);
    }
    case LVM_SETBKCOLOR: S.Back = static_cast<COLORREF>(LParam); InvalidateRect(Wnd, nullptr, TRUE); return TRUE;
    // CLR_INVALID means "use the system colour", and the getters report that colour.
    case LVM_GETBKCOLOR: return S.Back == CLR_INVALID ? GetSysColor(COLOR_WINDOW) : S.Back;
    case LVM_SETTEXTCOLOR: S.Text = static_cast<COLORREF>(LParam); InvalidateRect(Wnd, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTCOLOR: return S.Text == CLR_INVALID ? GetSysColor(COLOR_WINDOWTEXT) : S.Text;
    case LVM_SETTEXTBKCOLOR: S.TextBack = static_cast<COLORREF>(LParam); return TRUE;
    case LVM_GETTEXTBKCOLOR: return S.TextBack;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD Old = S.ExStyle;
      // WParam 0 means every bit may change. Example: mask LVS_EX_GRIDLINES with LParam 0 clears
      // only grid lines. The header's HDS_DRAGDROP style follows LVS_EX_HEADERDRAGDROP. The
      // previous extended style is returned.
      DWORD Mask = WParam ? static_cast<DWORD>(WParam) : 0xFFFFFFFF;
      S.ExStyle = (S.ExStyle & ~Mask) | (static_cast<DWORD>(LParam) & Mask);
      // Columns move by dragging their captions.
      EnsureHeader(Wnd, S);
      LONG HS = GetWindowLongA(S.Header, GWL_STYLE);
      SetWindowLongA(S.Header, GWL_STYLE,
                     (S.ExStyle & LVS_EX_HEADERDRAGDROP) ? (HS | static_cast<LONG>(HDS_DRAGDROP))
                                                         : (HS & ~static_cast<LONG>(HDS_DRAGDROP)));
      InvalidateRect(Wnd, nullptr, TRUE);
      return Old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return S.ExStyle;
    case LVM_EDITLABELA: {
      int Index = static_cast<int>(static_cast<INT_PTR>(WParam));
      // Index -1 cancels any edit. Any other index starts an edit and returns the editor's handle,
      // or 0 when there is none.
      if (Index == -1) {
        EndEdit(Wnd, true);
        return 0;
      }
      return reinterpret_cast<LRESULT>(BeginEdit(Wnd, Index));
    }
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(S.Edit);
    case LVM_CANCELEDITLABEL: EndEdit(Wnd, true); return 0;
    case WM_COMMAND:
      // The label editor grows with its text.
      if (S.Edit && reinterpret_cast<HWND>(LParam) == S.Edit && HIWORD(WParam) == EN_CHANGE && S.Editing >= 0 &&
          S.Editing < N)
        FitLabelEdit(S.Edit, EditRect(Wnd, S, S.Editing));
      return 0;
    case WM_TIMER:
      // The timer fires once. The waiting edit starts only if the item is still focused, the
      // control still has the focus and LVS_EDITLABELS is still set.
      if (WParam == EditTimer) {
        KillTimer(Wnd, EditTimer);
        int Index = S.PendingEdit;
        S.PendingEdit = -1;
        if (Index >= 0 && Index < N && (S.States[static_cast<size_t>(Index)] & LVIS_FOCUSED) && GetFocus() == Wnd &&
            (StyleOf(Wnd) & LVS_EDITLABELS))
          BeginEdit(Wnd, Index);
        return 0;
      }
      break;
    case WM_NOTIFY: {
      auto* H = reinterpret_cast<const NMHDR*>(LParam);
      // Only the control's own header is handled. A caption click becomes LVN_COLUMNCLICK with
      // iSubItem set to the header item, unless LVS_NOSORTHEADER is set. A header change such as a
      // new width relays out the rows.
      if (!H || H->hwndFrom != S.Header) return 0;
      if (H->code == HDN_ITEMCLICKA && !(StyleOf(Wnd) & LVS_NOSORTHEADER)) {
        NMLISTVIEW Nm;
        Nm.iItem = -1;
        Nm.iSubItem = reinterpret_cast<const NMHEADERA*>(LParam)->iItem;
        Send(Wnd, Nm.hdr, LVN_COLUMNCLICK);
      } else if (H->code == HDN_ITEMCHANGEDA) {
        Relayout(Wnd, S);
      }
      return 0;
    }
    case WM_SETFONT:
      // The handle is only stored and passed to the header; nothing here deletes it.
      S.Font = reinterpret_cast<HFONT>(WParam);
      if (S.Header) SendMessageA(S.Header, WM_SETFONT, WParam, LParam);
      Relayout(Wnd, S);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(S.Font);
    case WM_STYLECHANGED:
    case WM_SIZE:
      // A change of view style or of size changes the cell layout and whether the header shows.
      Relayout(Wnd, S);
      return DefWindowProcA(Wnd, Msg, WParam, LParam);
    case WM_GETDLGCODE: return 0x0001 | 0x0080;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // Selection colours and the focus rectangle depend on which window has the focus, so the
      // whole view is repainted.
      InvalidateRect(Wnd, nullptr, TRUE);
      NMHDR H;
      Send(Wnd, H, Msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      // Scrolling ends a label edit, keeping the text.
      if (S.Edit) {
        // Scrolling ends a label edit, keeping its text. If the window is gone after that, nothing
        // is scrolled.
        EndEdit(Wnd, false);
        if (!Find(Wnd)) return 0;
      }
      TGeometry G = Geometry(Wnd, S);
      bool Vert = Msg == WM_VSCROLL;
      int& Pos = Vert ? S.ScrollY : S.ScrollX;
      // Positions are in pixels vertically for icon views and horizontally for report view, and
      // otherwise in rows or columns. A line is one cell height for icon rows, 8 px for report
      // columns, or one row or column. A page is the client extent or one page of rows or columns.
      // SB_BOTTOM sets a huge value that UpdateScroll clamps to the end.
      bool Pixels = (Vert && View(Wnd) != LVS_REPORT) || (!Vert && View(Wnd) == LVS_REPORT);
      RECT C{};
      GetClientRect(Wnd, &C);
      int Line = Pixels ? (Vert ? G.CellH : 8) : 1;
      int Page = Pixels ? static_cast<int>(Vert ? C.bottom : C.right) : std::max(1, Vert ? G.PageItems : static_cast<int>(C.right) / G.CellW);
      switch (LOWORD(WParam)) {
        case SB_LINEUP: Pos -= Line; break;
        case SB_LINEDOWN: Pos += Line; break;
        case SB_PAGEUP: Pos -= Page; break;
        case SB_PAGEDOWN: Pos += Page; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: Pos = ThumbPosition(Wnd, Vert ? SB_VERT : SB_HORZ, WParam); break;
        case SB_TOP: Pos = 0; break;
        case SB_BOTTOM: Pos = 1 << 30; break;
        default: return 0;
      }
      Relayout(Wnd, S);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      if (S.Edit) {
        EndEdit(Wnd, false);
        if (!Find(Wnd)) return 0;
      }
      // Nothing to scroll: the wheel is the parent's.
      if (!Wheel(Wnd, S, static_cast<short>(HIWORD(WParam)))) {
        S.WheelRest = 0;
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT P{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
      UINT Flags = 0;
      int Index = HitTest(Wnd, S, P, Flags);
      // Whether a click counts as a second click is decided before the focus is set. A click that
      // first gives the control the focus therefore never starts an edit.
      bool Ctrl = (WParam & MK_CONTROL) != 0, Shift = (WParam & MK_SHIFT) != 0;
      // A second click on the focused, selected item's label edits it, once the double-click
      // time has passed without a double click.
      bool Again = false;
      if (Msg == WM_LBUTTONDOWN && GetFocus() == Wnd && Index >= 0 && !Ctrl && !Shift && (Flags & LVHT_ONITEMLABEL) &&
          (StyleOf(Wnd) & LVS_EDITLABELS) &&
          (S.States[static_cast<size_t>(Index)] & (LVIS_FOCUSED | LVIS_SELECTED)) == (LVIS_FOCUSED | LVIS_SELECTED)) {
        RECT Label = EditRect(Wnd, S, Index);
        Again = PtInRect(&Label, P) != FALSE;
      }
      // Any click, including the WM_LBUTTONDBLCLK of a double click, cancels an edit still waiting
      // for its timer.
      KillTimer(Wnd, EditTimer);
      S.PendingEdit = -1;
      if (GetFocus() != Wnd) SetFocus(Wnd);
      if (!Find(Wnd)) return 0;
      // SetFocus may notify the parent, so the item is checked again before it is armed for
      // editing.
      if (Again && Index < Count(Wnd, S)) {
        S.PendingEdit = Index;
        SetTimer(Wnd, EditTimer, GetDoubleClickTime(), nullptr);
      }
      // A click on empty space clears the selection, unless it is a double click or Ctrl or Shift
      // is held. A right click on an unselected item selects it alone, while a right click on a
      // selected item keeps the current selection.
      if (Index < 0) {
        if (Msg != WM_LBUTTONDBLCLK && !Ctrl && !Shift) SetAllStates(Wnd, 0, LVIS_SELECTED);
      } else if (Msg == WM_RBUTTONDOWN) {
        if (!(StateOf(Wnd).States[static_cast<size_t>(Index)] & LVIS_SELECTED)) UserSelect(Wnd, Index, false, false);
      } else if (Msg == WM_LBUTTONDOWN) {
        UserSelect(Wnd, Index, Ctrl, Shift);
      }
      if (!Find(Wnd)) return 0;
      NMHDR H;
      if (Msg == WM_LBUTTONDBLCLK) {
        // A double click always sends NM_DBLCLK, and also sends LVN_ITEMACTIVATE when it hit an
        // item.
        Send(Wnd, H, NM_DBLCLK);
        if (Index >= 0 && Find(Wnd)) {
          NMHDR A;
          Send(Wnd, A, LVN_ITEMACTIVATE);
        }
      } else if (Msg == WM_RBUTTONDOWN) {
        Send(Wnd, H, NM_RCLICK);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      NMHDR H;
      // NM_CLICK is sent on every left release, wherever the press happened.
      Send(Wnd, H, NM_CLICK);
      return 0;
    }
    case WM_KEYDOWN: {
      int Cur = FocusedIndex(S);
      if (N == 0) return 0;
      TGeometry G = Geometry(Wnd, S);
      int Target = -1;
      bool List = View(Wnd) == LVS_LIST, Report = View(Wnd) == LVS_REPORT;
      // Steps follow the layout. Example, icon view with 5 per row: Down from 7 goes to 12. In
      // list view with 10 rows per column, Right from 3 goes to 13. Report view ignores Left and
      // Right.
      int Across = Report ? 0 : (List ? G.PerLine : 1);
      int Down = List || Report ? 1 : G.PerLine;
      switch (WParam) {
        case VK_UP: Target = Cur < 0 ? 0 : Cur - Down; break;
        case VK_DOWN: Target = Cur < 0 ? 0 : Cur + Down; break;
        case VK_LEFT: Target = Across ? (Cur < 0 ? 0 : Cur - Across) : -1; break;
        case VK_RIGHT: Target = Across ? (Cur < 0 ? 0 : Cur + Across) : -1; break;
        case VK_HOME: Target = 0; break;
        case VK_END: Target = N - 1; break;
        // Paging moves by one less than a page, at least 1. With no focused item, Cur is -1: Page
        // Up goes to 0, and Page Down with 9 per page goes to 7.
        case VK_PRIOR: Target = std::max(0, Cur - std::max(1, G.PageItems - 1)); break;
        case VK_NEXT: Target = std::min(N - 1, Cur + std::max(1, G.PageItems - 1)); break;
        case VK_SPACE:
          // Space selects the focused item alone, or toggles it while Ctrl is held.
          if (Cur >= 0) UserSelect(Wnd, Cur, KeyDown(VK_CONTROL), false);
          return 0;
        case VK_RETURN: {
          NMHDR H;
          Send(Wnd, H, NM_RETURN);
          if (Find(Wnd) && Cur >= 0) {
            NMHDR A;
            Send(Wnd, A, LVN_ITEMACTIVATE);
          }
          return 0;
        }
        default: return 0;
      }
      // A target outside the list is ignored, so moving past either end does nothing. Shift
      // extends the selection from the mark.
      if (Target >= 0 && Target < N) UserSelect(Wnd, Target, false, KeyDown(VK_SHIFT));
      return 0;
    }
    case WM_CHAR: {
      // Type-ahead: letters typed in quick succession find the next item starting with them.
      char C = static_cast<char>(WParam);
      // Control characters are ignored, as is any character in an empty list.
      if (static_cast<unsigned char>(C) < 32 || N == 0) return 0;
      DWORD Now = GetTickCount();
      if (Now - S.SearchTime > 1000) S.Search.clear();
      S.SearchTime = Now;
      S.Search += C;
      LVFINDINFOA Info;
      Info.flags = LVFI_PARTIAL | LVFI_WRAP | LVFI_STRING;
      Info.psz = S.Search.c_str();
      int Cur = FocusedIndex(S);
      // A new search starts after the focused item, so typing the same first letter again moves on
      // to the next match. A longer string starts at the focused item itself, so it stays selected
      // while it still matches.
      int Start = S.Search.size() == 1 ? Cur : Cur - 1;
      String Copy = S.Search;
      // psz points at a local copy, so it stays valid even if the state is changed or freed while
      // the parent answers LVN_ODFINDITEM.
      Info.psz = Copy.c_str();
      int Found = FindItem(Wnd, S, Start, Info);
      if (Found >= 0 && Find(Wnd) && Found < Count(Wnd, *Find(Wnd))) UserSelect(Wnd, Found, false, false);
      return 0;
    }
    case WM_PAINT: return PaintControlWindow(Wnd, WParam, [&](HDC DC) { Paint(Wnd, DC, S); });
    // Paint fills the background itself, so erasing is skipped.
    case WM_ERASEBKGND: return 1;
    default: break;
  }
  return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

}  // namespace

// Registers ListViewProc as the window procedure of the WC_LISTVIEWA class.
void RegisterListViewClass() { RegisterCommonControlClass(WC_LISTVIEWA, ListViewProc); }
