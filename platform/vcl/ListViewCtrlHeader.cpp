// The "SysHeader32" window class: a row of column captions with widths, drawn as buttons in the
// plain look. A click on a caption sends HDN_ITEMCLICK to the parent; dragging a divider resizes
// the column on its left (HDN_BEGINTRACK, HDN_ITEMCHANGING / HDN_ITEMCHANGED, HDN_ENDTRACK); with
// HDS_DRAGDROP a caption dragged sideways moves its column (HDN_BEGINDRAG, HDN_ENDDRAG: a non-zero
// answer keeps the order).
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/CommonControlWindow.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/ListViewCtrl.h"
#include "platform/vcl/ViewCtrlsConsts.h"

namespace {

// Half the width of the zone that counts as a divider: with a column's right edge at x 100, any x
// from 96 to 103 is on that divider.
constexpr int DividerGrip = 4;

// One column as the window keeps it. A new item starts as 50 pixels wide, left-aligned text with
// no image, and Store then overwrites only the members its HDITEMA mask names.
struct THeaderItem {
  String Text;
  int Width = 50;
  int Fmt = HDF_LEFT | HDF_STRING;
  LPARAM Param = 0;
  int Image = -1;
};

// Per-window state. Items are in index order, and Order lists the item index shown at each display
// position; insert, delete, the order message and drag moves all keep Order a permutation of the
// item indexes. Pressed is the caption held down (-1 for none), Dragging turns on once the parent
// has allowed a drag, and Tracking is the column whose divider is being dragged, with the pointer
// x and column width at the press.
struct THeaderState {
  std::vector<THeaderItem> Items;
  std::vector<int> Order;  // display position -> item index
  HFONT Font = nullptr;
  HIMAGELIST Images = nullptr;
  int Pressed = -1;
  int DragStartX = 0;
  bool Dragging = false;
  int Tracking = -1;
  int TrackStartX = 0, TrackStartWidth = 0;
};

// Each header window's state is keyed by its handle in one function-local map, created on first
// use; the entry is erased at WM_NCDESTROY.
std::map<HWND, std::unique_ptr<THeaderState>>& States() {
  static std::map<HWND, std::unique_ptr<THeaderState>> Map;
  return Map;
}

// operator[] adds an empty entry for a window not yet seen, so the first message to a new header
// creates its state. The state lives on the heap, so a reference to it survives later insertions
// into the map.
THeaderState& StateOf(HWND Wnd) {
  auto& P = States()[Wnd];
  if (!P) P = std::make_unique<THeaderState>();
  return *P;
}

// The row height is the text height of the header font, or of the screen DC's default font when
// none was set, plus 6 pixels: a 16-pixel font gives 22.
int Height(THeaderState& S) {
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = S.Font ? SelectObject(DC, S.Font) : nullptr;
  TEXTMETRICA TM{};
  GetTextMetricsA(DC, &TM);
  if (Old) SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  return TM.tmHeight + 6;
}

// Walks Order and adds up the widths, counting negative widths as 0, until it reaches Index.
// Example: widths 30, 40 and 50 for items 0, 1 and 2 with Order {2,0,1} put item 0 at x 50..80. It
// fails for an index that is out of range or not in Order.
bool ItemRect(HWND Wnd, THeaderState& S, int Index, RECT& R) {
  if (Index < 0 || Index >= static_cast<int>(S.Items.size())) return false;
  RECT C{};
  GetClientRect(Wnd, &C);
  int X = 0;
  for (int I : S.Order) {
    int W = std::max(0, S.Items[static_cast<size_t>(I)].Width);
    if (I == Index) {
      R = Rect(X, 0, X + W, C.bottom);
      return true;
    }
    X += W;
  }
  return false;
}

// Points above, below or left of the client area only get position flags. Dividers are searched
// from the last displayed column back, so where a zero-width column shares its right edge with its
// neighbour, the later (hidden) column is the one the grip resizes. A point to the right of the
// last column is TORIGHT at or past the client edge and NOWHERE before it.
int HitTest(HWND Wnd, THeaderState& S, POINT P, UINT& Flags) {
  RECT C{};
  GetClientRect(Wnd, &C);
  Flags = 0;
  if (P.y < 0) Flags |= HHT_ABOVE;
  if (P.y >= C.bottom) Flags |= HHT_BELOW;
  if (P.x < 0) Flags |= HHT_TOLEFT;
  if (Flags) return -1;
  // Dividers first: the grip straddles the right edge of each column.
  for (auto It = S.Order.rbegin(); It != S.Order.rend(); ++It) {
    RECT R{};
    ItemRect(Wnd, S, *It, R);
    if (P.x >= R.right - DividerGrip && P.x < R.right + DividerGrip) {
      Flags = HHT_ONDIVIDER;
      return *It;
    }
  }
  for (int I : S.Order) {
    RECT R{};
    ItemRect(Wnd, S, I, R);
    if (P.x >= R.left && P.x < R.right) {
      Flags = HHT_ONHEADER;
      return I;
    }
  }
  Flags = P.x >= C.right ? HHT_TORIGHT : HHT_NOWHERE;
  return -1;
}

// The notification goes to the parent synchronously, carrying the control ID. When there is no
// parent the answer is 0, which every caller reads as "go ahead". The parent may edit the HDITEMA
// it is handed.
LRESULT Notify(HWND Wnd, UINT Code, int Item, HDITEMA* Info = nullptr) {
  NMHEADERA N;
  N.hdr.hwndFrom = Wnd;
  N.hdr.idFrom = static_cast<UINT_PTR>(GetWindowLongPtrA(Wnd, GWLP_ID));
  N.hdr.code = Code;
  N.iItem = Item;
  N.pitem = Info;
  HWND Parent = GetParent(Wnd);
  return Parent ? SendMessageA(Parent, WM_NOTIFY, N.hdr.idFrom, reinterpret_cast<LPARAM>(&N)) : 0;
}

// Changes an item's width as the user would; false when the parent refuses.
bool SetWidth(HWND Wnd, int Index, int Width) {
  // The width is read back from Info after HDN_ITEMCHANGING, so a parent that changes cxy decides
  // the stored width.
  HDITEMA Info;
  Info.mask = HDI_WIDTH;
  Info.cxy = std::max(0, Width);
  if (Notify(Wnd, HDN_ITEMCHANGINGA, Index, &Info) != 0) return false;
  // The state is looked up again, and the index checked again, because the parent's handler ran in
  // between; a destroyed window has no entry left.
  auto It = States().find(Wnd);
  if (It == States().end() || Index >= static_cast<int>(It->second->Items.size())) return false;
  It->second->Items[static_cast<size_t>(Index)].Width = Info.cxy;
  InvalidateRect(Wnd, nullptr, TRUE);
  Notify(Wnd, HDN_ITEMCHANGEDA, Index, &Info);
  return true;
}

// Columns are painted in display order as raised soft edges, or sunken for the pressed one, with
// the content inset 6 pixels and nudged 1,1 while pressed. A zero-width column draws nothing, but
// it still moves Right.
void Paint(HWND Wnd, HDC DC, THeaderState& S) {
  RECT C{};
  GetClientRect(Wnd, &C);
  ::FillRect(DC, &C, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ Old = S.Font ? SelectObject(DC, S.Font) : nullptr;
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, GetSysColor(IsWindowEnabled(Wnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  int Right = 0;
  for (int I : S.Order) {
    RECT R{};
    ItemRect(Wnd, S, I, R);
    Right = R.right;
    if (R.right <= R.left) continue;
    bool Down = I == S.Pressed;
    DrawEdge(DC, &R, Down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT);
    RECT T = R;
    InflateRect(&T, -6, 0);
    if (Down) OffsetRect(&T, 1, 1);
    const THeaderItem& Item = S.Items[static_cast<size_t>(I)];
    // An image is drawn only with an image list, an index of 0 or more and HDF_IMAGE set. The font
    // and background mode are set again once the temporary canvas lets go of the DC, and the text
    // then starts 3 pixels after the image.
    if (S.Images && Item.Image >= 0 && (Item.Fmt & HDF_IMAGE)) {
      TCanvas Canvas;
      Canvas.SetHandle(DC);
      S.Images->Draw(&Canvas, T.left, T.top + (T.bottom - T.top - S.Images->GetHeight()) / 2, Item.Image);
      Canvas.SetHandle(nullptr);
      if (S.Font) SelectObject(DC, S.Font);
      SetBkMode(DC, TRANSPARENT);
      T.left += S.Images->GetWidth() + 3;
    }
    UINT Align = (Item.Fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT
                 : (Item.Fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                              : DT_LEFT;
    DrawTextA(DC, Item.Text.c_str(), static_cast<int>(Item.Text.size()), &T,
              Align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // Any space to the right of the last column is drawn as one empty raised button.
  if (Right < C.right) {
    RECT Rest = Rect(Right, 0, C.right, C.bottom);
    DrawEdge(DC, &Rest, EDGE_RAISED, BF_RECT | BF_SOFT);
  }
  if (Old) SelectObject(DC, Old);
}

// Copies only the masked members; a null text pointer is stored as an empty string and a negative
// width as 0.
void Store(THeaderItem& Item, const HDITEMA& Info) {
  if (Info.mask & HDI_WIDTH) Item.Width = std::max(0, Info.cxy);
  if (Info.mask & HDI_TEXT) Item.Text = Info.pszText ? Info.pszText : "";
  if (Info.mask & HDI_FORMAT) Item.Fmt = Info.fmt;
  if (Info.mask & HDI_LPARAM) Item.Param = Info.lParam;
  if (Info.mask & HDI_IMAGE) Item.Image = Info.iImage;
}

LRESULT HeaderProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Handled before StateOf, so a window being destroyed has its state erased and not created
  // again.
  if (Msg == WM_NCDESTROY) {
    States().erase(Wnd);
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
  }
  THeaderState& S = StateOf(Wnd);
  int Count = static_cast<int>(S.Items.size());
  switch (Msg) {
    case HDM_GETITEMCOUNT: return Count;
    // WParam is the wanted index: a negative one is refused with -1, and one past the end is
    // clamped (9 in a 3-column header becomes 3). Order entries at or above the index are raised
    // so they still name the same items. Example: Order {1,0}, insert at 1 gives {2,0}, then the
    // new index 1 goes to position 1: {2,1,0}.
    case HDM_INSERTITEMA: {
      auto* Info = reinterpret_cast<const HDITEMA*>(LParam);
      if (!Info || static_cast<int>(WParam) < 0) return -1;
      int Index = std::min(static_cast<int>(WParam), Count);
      THeaderItem Item;
      Store(Item, *Info);
      S.Items.insert(S.Items.begin() + Index, Item);
      for (int& O : S.Order)
        if (O >= Index) ++O;
      // Without an order the new column shows at the place of its index.
      int Pos = std::max(0, std::min((Info->mask & HDI_ORDER) ? Info->iOrder : Index, Count));
      S.Order.insert(S.Order.begin() + Pos, Index);
      InvalidateRect(Wnd, nullptr, TRUE);
      return Index;
    }
    // The item's Order entry is removed and higher indexes are lowered, so Order stays a
    // permutation.
    case HDM_DELETEITEM: {
      int Index = static_cast<int>(WParam);
      if (Index < 0 || Index >= Count) return FALSE;
      S.Items.erase(S.Items.begin() + Index);
      S.Order.erase(std::remove(S.Order.begin(), S.Order.end(), Index), S.Order.end());
      for (int& O : S.Order)
        if (O > Index) --O;
      InvalidateRect(Wnd, nullptr, TRUE);
      return TRUE;
    }
    // Get fills only the masked members. With HDI_ORDER it answers the item's display position.
    case HDM_GETITEMA:
    case HDM_SETITEMA: {
      auto* Info = reinterpret_cast<HDITEMA*>(LParam);
      int Index = static_cast<int>(WParam);
      if (!Info || Index < 0 || Index >= Count) return FALSE;
      THeaderItem& Item = S.Items[static_cast<size_t>(Index)];
      if (Msg == HDM_SETITEMA) {
        Store(Item, *Info);
        InvalidateRect(Wnd, nullptr, TRUE);
        return TRUE;
      }
      if (Info->mask & HDI_WIDTH) Info->cxy = Item.Width;
      // The text is cut to fit the buffer and terminated: "Columns" with cchTextMax 4 gives "Col".
      if ((Info->mask & HDI_TEXT) && Info->pszText && Info->cchTextMax > 0) {
        size_t N = std::min(Item.Text.size(), static_cast<size_t>(Info->cchTextMax - 1));
        std::copy_n(Item.Text.data(), N, Info->pszText);
        Info->pszText[N] = '\0';
      }
      if (Info->mask & HDI_FORMAT) Info->fmt = Item.Fmt;
      if (Info->mask & HDI_LPARAM) Info->lParam = Item.Param;
      if (Info->mask & HDI_IMAGE) Info->iImage = Item.Image;
      if (Info->mask & HDI_ORDER)
        Info->iOrder = static_cast<int>(std::find(S.Order.begin(), S.Order.end(), Index) - S.Order.begin());
      return TRUE;
    }
    // Places the header across the top of prc at its row height, or 0 high with HDS_HIDDEN. It
    // then moves prc's top down by that height, so the caller lays out its own content below.
    case HDM_LAYOUT: {
      auto* L = reinterpret_cast<HDLAYOUT*>(LParam);
      if (!L || !L->prc) return FALSE;
      int H = (GetWindowLongA(Wnd, GWL_STYLE) & HDS_HIDDEN) ? 0 : Height(S);
      if (L->pwpos) {
        L->pwpos->hwnd = Wnd;
        L->pwpos->x = L->prc->left;
        L->pwpos->y = L->prc->top;
        L->pwpos->cx = L->prc->right - L->prc->left;
        L->pwpos->cy = H;
        L->pwpos->flags = SWP_NOZORDER | SWP_NOACTIVATE;
      }
      L->prc->top += H;
      return TRUE;
    }
    case HDM_HITTEST: {
      auto* Info = reinterpret_cast<HDHITTESTINFO*>(LParam);
      if (!Info) return -1;
      Info->iItem = HitTest(Wnd, S, Info->pt, Info->flags);
      return Info->iItem;
    }
    case HDM_GETITEMRECT: {
      auto* R = reinterpret_cast<RECT*>(LParam);
      return R && ItemRect(Wnd, S, static_cast<int>(WParam), *R) ? TRUE : FALSE;
    }
    // WParam is the buffer's size in ints; a buffer smaller than the count is refused.
    case HDM_GETORDERARRAY: {
      auto* A = reinterpret_cast<int*>(LParam);
      if (!A || static_cast<int>(WParam) < Count) return FALSE;
      std::copy(S.Order.begin(), S.Order.end(), A);
      return TRUE;
    }
    // The count must match exactly, and a sorted copy must read 0..Count-1: {2,0,1} passes, while
    // {0,0,2} fails at the second entry.
    case HDM_SETORDERARRAY: {
      auto* A = reinterpret_cast<const int*>(LParam);
      if (!A || static_cast<int>(WParam) != Count) return FALSE;
      std::vector<int> Order(A, A + Count), Sorted = Order;
      std::sort(Sorted.begin(), Sorted.end());
      for (int K = 0; K < Count; ++K)
        if (Sorted[static_cast<size_t>(K)] != K) return FALSE;  // not a permutation
      S.Order = Order;
      InvalidateRect(Wnd, nullptr, TRUE);
      return TRUE;
    }
    // A position out of range is answered unchanged.
    case HDM_ORDERTOINDEX: {
      int Pos = static_cast<int>(WParam);
      return Pos >= 0 && Pos < Count ? S.Order[static_cast<size_t>(Pos)] : Pos;
    }
    // The image list handle is only stored and never destroyed here; the previous one is returned.
    case HDM_SETIMAGELIST: {
      HIMAGELIST Old = S.Images;
      S.Images = reinterpret_cast<HIMAGELIST>(LParam);
      InvalidateRect(Wnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(Old);
    }
    case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(S.Images);
    // The font handle is only stored. The low word of LParam asks for a redraw, and the new height
    // applies from the next HDM_LAYOUT.
    case WM_SETFONT:
      S.Font = reinterpret_cast<HFONT>(WParam);
      if (LOWORD(LParam)) InvalidateRect(Wnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(S.Font);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT P{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
      UINT Flags = 0;
      int Index = HitTest(Wnd, S, P, Flags);
      if (Index < 0) return 0;
      // A double-click on a divider only notifies. A single press asks HDN_BEGINTRACK, where a
      // non-zero answer refuses; otherwise tracking starts with the mouse captured, so moves
      // beyond the window still resize.
      if (Flags & HHT_ONDIVIDER) {
        if (Msg == WM_LBUTTONDBLCLK) {
          Notify(Wnd, HDN_DIVIDERDBLCLICKA, Index);
          return 0;
        }
        HDITEMA Info;
        Info.mask = HDI_WIDTH;
        Info.cxy = S.Items[static_cast<size_t>(Index)].Width;
        if (Notify(Wnd, HDN_BEGINTRACKA, Index, &Info) != 0) return 0;
        THeaderState& St = StateOf(Wnd);
        St.Tracking = Index;
        St.TrackStartX = P.x;
        St.TrackStartWidth = St.Items[static_cast<size_t>(Index)].Width;
        SetCapture(Wnd);
        return 0;
      }
      if (Msg == WM_LBUTTONDBLCLK) {
        Notify(Wnd, HDN_ITEMDBLCLICKA, Index);
        return 0;
      }
      // Without HDS_BUTTONS or HDS_DRAGDROP the caption neither presses nor captures, so Pressed
      // stays -1 and no HDN_ITEMCLICK follows.
      if (GetWindowLongA(Wnd, GWL_STYLE) & (HDS_BUTTONS | HDS_DRAGDROP)) {
        S.Pressed = Index;
        S.DragStartX = P.x;
        S.Dragging = false;
        SetCapture(Wnd);
        InvalidateRect(Wnd, nullptr, TRUE);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      // The new width is the start width plus the movement since the press: pressed at x 200 on a
      // 120-wide column and moved to 170 gives 90. SetWidth turns negatives into 0, and the parent
      // may refuse any step.
      if (S.Tracking >= 0) {
        int W = S.TrackStartWidth + GET_X_LPARAM(LParam) - S.TrackStartX;
        SetWidth(Wnd, S.Tracking, W);
      } else if (S.Pressed >= 0 && !S.Dragging && (GetWindowLongA(Wnd, GWL_STYLE) & HDS_DRAGDROP) &&
                 std::abs(GET_X_LPARAM(LParam) - S.DragStartX) > 4) {
        // Dragging starts once the pointer is more than 4 pixels sideways from the press and
        // HDN_BEGINDRAG answers 0.
        if (Notify(Wnd, HDN_BEGINDRAG, S.Pressed) == 0)
          if (auto It = States().find(Wnd); It != States().end()) It->second->Dragging = true;
      }
      return 0;
    case WM_LBUTTONUP: {
      // Tracking is cleared before ReleaseCapture, so the WM_CAPTURECHANGED that this causes finds
      // nothing left to cancel.
      if (S.Tracking >= 0) {
        int Index = S.Tracking;
        S.Tracking = -1;
        if (GetCapture() == Wnd) ReleaseCapture();
        HDITEMA Info;
        Info.mask = HDI_WIDTH;
        Info.cxy = StateOf(Wnd).Items[static_cast<size_t>(Index)].Width;
        Notify(Wnd, HDN_ENDTRACKA, Index, &Info);
        return 0;
      }
      if (S.Pressed >= 0 && S.Dragging) {
        // The column goes to the place under the pointer.
        int Index = S.Pressed;
        S.Pressed = -1;
        S.Dragging = false;
        if (GetCapture() == Wnd) ReleaseCapture();
        int X = GET_X_LPARAM(LParam);
        // The target is the display position whose span contains X, measured before the column is
        // taken out; a point past the last column means last, and a point left of 0 means first.
        // Example: display widths 50, 40, 30 and X 70 give position 1.
        int Target = static_cast<int>(S.Order.size()) - 1, Left = 0;
        for (size_t Pos = 0; Pos < S.Order.size(); ++Pos) {
          int W = S.Items[static_cast<size_t>(S.Order[Pos])].Width;
          if (X < Left + W) {
            Target = static_cast<int>(Pos);
            break;
          }
          Left += W;
        }
        if (X < 0) Target = 0;
        HDITEMA Info;
        Info.mask = HDI_ORDER;
        Info.iOrder = Target;
        InvalidateRect(Wnd, nullptr, TRUE);
        // The parent sees the proposed position in iOrder and may change it, or answer non-zero to
        // keep the order. The column is then removed and reinserted at iOrder, clamped: Order
        // {0,1,2} with column 0 dropped at 2 becomes {1,2,0}.
        if (Notify(Wnd, HDN_ENDDRAG, Index, &Info) != 0) return 0;
        auto It = States().find(Wnd);
        if (It == States().end()) return 0;
        auto& Order = It->second->Order;
        Order.erase(std::remove(Order.begin(), Order.end(), Index), Order.end());
        Order.insert(Order.begin() + std::max(0, std::min(Info.iOrder, static_cast<int>(Order.size()))), Index);
        Notify(Wnd, HDN_ITEMCHANGEDA, Index, &Info);
        return 0;
      }
      if (S.Pressed >= 0) {
        int Index = S.Pressed;
        S.Pressed = -1;
        if (GetCapture() == Wnd) ReleaseCapture();
        InvalidateRect(Wnd, nullptr, TRUE);
        POINT P{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
        UINT Flags = 0;
        // A click is reported only when the button comes up on the same caption, not on its
        // divider, so sliding off before release cancels it.
        if (HitTest(Wnd, StateOf(Wnd), P, Flags) == Index && (Flags & HHT_ONHEADER)) Notify(Wnd, HDN_ITEMCLICKA, Index);
      }
      return 0;
    }
    // Losing capture to another window ends any press, drag or resize without notifying the
    // parent.
    case WM_CAPTURECHANGED:
      S.Pressed = S.Tracking = -1;
      S.Dragging = false;
      InvalidateRect(Wnd, nullptr, TRUE);
      return 0;
    case WM_SETCURSOR: {
      POINT P{};
      GetCursorPos(&P);
      ScreenToClient(Wnd, &P);
      UINT Flags = 0;
      HitTest(Wnd, S, P, Flags);
      // Returning TRUE keeps default processing from putting back the class cursor.
      SetCursor(LoadCursorA(nullptr, (Flags & HHT_ONDIVIDER) ? IDC_SIZEWE : IDC_ARROW));
      return TRUE;
    }
    case WM_PAINT: return PaintControlWindow(Wnd, WParam, [&](HDC DC) { Paint(Wnd, DC, S); });
    // Paint fills the whole client area itself, so background erasing is skipped.
    case WM_ERASEBKGND: return 1;
    default: break;
  }
  return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

}  // namespace

// Registers the header window class with this procedure through the shared common-control helper.
void RegisterHeaderClass() { RegisterCommonControlClass(WC_HEADERA, HeaderProc); }
