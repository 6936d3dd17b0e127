/*
 * Shows an image list as a grid in a borderless popup and reports the picked item through events.
 * TskSkinImagesMenu::Popup raises OnMenuPopup, creates a TskSkinImagesMenuPopupWindow and calls
 * its Show. Show lays out the item cells, places and shapes the window, and can fade it in. It
 * then installs an application message filter and takes mouse capture. While the popup is open,
 * keys reach ProcessKey through the filter and clicks reach the window through the capture.
 * ClosePopup hides the window, parks it in FClosedWindow, and raises the close events in order,
 * stopping as soon as a handler frees the menu, which it detects through the shared alive flag.
 */
#include "skin/input/SkinImagesMenu.h"

#include <algorithm>

#include "skin/controls/SkinResizedButton.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinImages.h"
#include "skin/foundation/SkinLayered.h"
#include "skin/foundation/SkinRegions.h"
#include "skin/foundation/SkinStripImages.h"
#include "skin/input/SkinHint.h"

namespace {

// Returns null when there is no skin data, the index lies outside the picture list, or the bitmap
// is null or empty, so callers only test for null.
TBitmap* MenuPicture(TskSkinData* Data, int Index)
{
  if (!Data || Index < 0 || Index >= static_cast<int>(Data->ActivePictures.size()))
    return nullptr;
  TBitmap* b = Data->ActivePictures[static_cast<std::size_t>(Index)];
  return b && !b->Empty() ? b : nullptr;
}

// Looks a named control record up in the skin and casts it to T. The result is null when there is
// no data, the data is empty, the name is unknown or the record has another type.
template <typename T>
T* ControlRecord(TskSkinData* Data, const char* Name)
{
  if (!Data || Data->Empty)
    return nullptr;
  const int i = Data->GetControlIndex(Name);
  return i < 0 ? nullptr : dynamic_cast<T*>(Data->ControlList[static_cast<std::size_t>(i)]);
}

// Same lookup as ControlRecord, but in the object list and for the menu item record type.
TskDataSkinMenuItem* ObjectRecord(TskSkinData* Data, const char* Name)
{
  if (!Data || Data->Empty)
    return nullptr;
  const int i = Data->GetObjectIndex(Name);
  return i < 0 ? nullptr : dynamic_cast<TskDataSkinMenuItem*>(Data->ObjectList[static_cast<std::size_t>(i)]);
}

// The button record that draws the cells: "menuitembutton", else "resizebutton".
const char* CellRecordName(TskSkinData* Data)
{
  return ControlRecord<TskDataSkinButtonControl>(Data, "menuitembutton") ? "menuitembutton" : "resizebutton";
}

// R is a copy, so the caller's rectangle stays unchanged whatever Flags contain. The length is
// passed explicitly, so the string needs no terminator.
void DrawLine(TCanvas* Canvas, TRect R, const String& Text, UINT Flags)
{
  DrawTextA(Canvas->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &R, Flags);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Items

void TskImagesMenuItem::Assign(TPersistent* Source)
{
  // Copies the image index, caption, button flag and hint only. The header flag, the cell
  // rectangle and OnClick keep their own values. Any other source goes to the base class.
  if (auto* other = dynamic_cast<TskImagesMenuItem*>(Source)) {
    FImageIndex = other->FImageIndex;
    FCaption = other->FCaption;
    FButton = other->FButton;
    FHint = other->FHint;
    return;
  }
  TCollectionItem::Assign(Source);
}

TskImagesMenuItems::TskImagesMenuItems(TskSkinImagesMenu* AMenu)
    : TOwnedCollection(AMenu, TCollection::ItemClassOf<TskImagesMenuItem>())
{
}

// ---------------------------------------------------------------------------------------------
// The popup window

TskSkinImagesMenuPopupWindow::TskSkinImagesMenuPopupWindow(TskSkinImagesMenu* AMenu)
    : TCustomControl(nullptr), Menu(AMenu)
{
  // Without csCaptureMouse the class library does not set or release capture around clicks; Show
  // and MouseUp manage capture themselves.
  SetControlStyle((GetControlStyle() | csNoDesignVisible | csReplicatable) & ~csCaptureMouse);
  SetVisible(false);
  TskDataSkinPopupWindow* rec = Record();
  // The popup counts as skinned only when the skin has a popup record with a non-empty window
  // picture. A missing mask leaves the window rectangular.
  if (rec) {
    WindowPicture = MenuPicture(Menu->GetSkinData(), rec->windowpictureindex);
    MaskPicture = MenuPicture(Menu->GetSkinData(), rec->maskpictureindex);
    Skinned = WindowPicture != nullptr;
  }
}

// Removes the message filter and the capture as well, so nothing keeps routing messages to a freed
// window.
TskSkinImagesMenuPopupWindow::~TskSkinImagesMenuPopupWindow() { HideWindow(); }

TskDataSkinPopupWindow* TskSkinImagesMenuPopupWindow::Record() const
{
  TskSkinData* d = Menu->GetSkinData();
  if (!d || d->Empty || !d->PopupWindow || d->PopupWindow->windowpictureindex == -1)
    return nullptr;
  return d->PopupWindow;
}

void TskSkinImagesMenuPopupWindow::CreateParams(TCreateParams& Params)
{
  TCustomControl::CreateParams(Params);
  // A parentless WS_POPUP window is top-level and not clipped by the form. WS_EX_TOOLWINDOW keeps
  // it off the taskbar.
  Params.Style = WS_POPUP;
  Params.ExStyle = WS_EX_TOOLWINDOW;
  Params.WindowClass.style |= CS_SAVEBITS;
  Params.WndParent = nullptr;
  if (IsWindowsXPOrLater())
    Params.WindowClass.style |= CS_DROPSHADOW;
}

int TskSkinImagesMenuPopupWindow::Count() const { return Menu->GetImagesItems()->GetCount(); }

TskImagesMenuItem* TskSkinImagesMenuPopupWindow::Item(int Index) const
{
  return Menu->GetImagesItems()->GetItem(Index);
}

int TskSkinImagesMenuPopupWindow::FirstSelectable() const
{
  if (Count() == 0)
    return -1;
  // Only item 0 is tested for being a header. The result is -1 with no items or with a lone
  // header.
  return IsHeader(0) ? (Count() > 1 ? 1 : -1) : 0;
}

// Each cell is the image size plus 10. For example, 16x16 images in 3 columns give cw 26, gw 78
// and l 5. Plain items flow at x 5, 31, 57; after the third, 83 < 57 + 52, so the row wraps. After
// the second, 83 < 31 + 52 is false, so the row continues.
void TskSkinImagesMenuPopupWindow::LayoutAndSize()
{
  TCustomImageList* images = Menu->GetImages();
  const int cw = (images ? images->GetWidth() : 0) + 10;
  const int ch = (images ? images->GetHeight() : 0) + 10;
  const int gw = Menu->GetColumnsCount() * cw;
  TskDataSkinPopupWindow* rec = Skinned ? Record() : nullptr;
  const int l = rec ? rec->itemsrect.left : 5;
  int t = rec ? rec->itemsrect.top : 5;
  auto* label = ControlRecord<TskDataSkinLabelControl>(Menu->GetSkinData(), "label");
  const int hh = label ? RectHeight(label->skinrect) : ch;
  int x = l;
  for (int i = 0; i < Count(); ++i) {
    TskImagesMenuItem* it = Item(i);
    if (it->GetHeader()) {
      // A header or button row that follows a partly filled row first moves down past that row
      // (cell height plus a 1-pixel gap).
      if (x != l)
        t += ch + 1;
      it->FItemRect = Rect(l, t, l + gw, t + hh);
      t += hh + 1;
      x = l;
    } else if (it->GetButton()) {
      if (x != l)
        t += ch + 1;
      it->FItemRect = Rect(l, t, l + gw, t + ch);
      x = l;
      t += ch + 1;
    } else {
      it->FItemRect = Rect(x, t, x + cw, t + ch);
      const int old = x;
      x += cw;
      // Wraps when a further cell would no longer fit to the right of this one.
      if (l + gw < old + 2 * cw) {
        x = l;
        t += ch + 1;
      }
    }
  }
  // Without items the grid has no height (the popup is just its frame).
  const int d = Count() > 0 ? Item(Count() - 1)->FItemRect.bottom - Item(0)->FItemRect.top : 0;
  if (rec) {
    const int pw = WindowPicture->GetWidth();
    const int ph = WindowPicture->GetHeight();
    // The skin picture grows by the difference between the grid and the skin's items area. For
    // example, a 100-pixel picture with a 60-pixel items area and gw 78 gives w 118. The right and
    // bottom points keep their distance from the window's right and bottom edges.
    const int w = pw + gw - RectWidth(rec->itemsrect);
    const int h = ph + d - RectHeight(rec->itemsrect);
    SetBounds(GetLeft(), GetTop(), w, h);
    LeftTopPoint = rec->lefttoppoint;
    RightTopPoint = Point(w + rec->righttoppoint.x - pw, rec->righttoppoint.y);
    LeftBottomPoint = Point(rec->leftbottompoint.x, h + rec->leftbottompoint.y - ph);
    RightBottomPoint = Point(w + rec->rightbottompoint.x - pw, h + rec->rightbottompoint.y - ph);
    ItemsRect = Rect(rec->itemsrect.left, rec->itemsrect.top, w + rec->itemsrect.right - pw,
                     h + rec->itemsrect.bottom - ph);
  } else {
    // The unskinned popup has a 5-pixel margin on every side around the grid.
    SetBounds(GetLeft(), GetTop(), gw + 10, d + 10);
    ItemsRect = Rect(5, 5, 5 + gw, 5 + d);
  }
}

TRect TskSkinImagesMenuPopupWindow::WorkArea() const
{
  // Picks the monitor of the active form, else of the visible main form, else of the menu's owner
  // when it is a windowed control, else the primary work area.
  TCustomForm* ref = Screen->GetActiveCustomForm();
  if (!ref && Application->GetMainForm() && Application->GetMainForm()->GetVisible())
    ref = Application->GetMainForm();
  if (!ref)
    if (auto* owner = dynamic_cast<TWinControl*>(Menu->GetOwner()))
      return Screen->MonitorFromWindow(owner->GetHandle()).WorkareaRect;
  if (ref)
    return Screen->MonitorFromWindow(ref->GetHandle()).WorkareaRect;
  return Screen->GetWorkAreaRect();
}

TPoint TskSkinImagesMenuPopupWindow::Placement(const TRect& R) const
{
  const TRect wa = WorkArea();
  int x = R.left;
  int y = R.bottom;
  // Opens below R and flips above it when the bottom would overflow. For example, with R spanning
  // 680..700, a height of 150 and a work-area bottom of 768, 850 > 768 gives y = 700 - 150 - 20 =
  // 530, which puts the popup right above R. The left and top clamps come last and win.
  if (y + GetHeight() > wa.bottom)
    y -= GetHeight() + RectHeight(R);
  if (x + GetWidth() > wa.right)
    x = wa.right - GetWidth();
  x = std::max(x, static_cast<int>(wa.left));
  y = std::max(y, static_cast<int>(wa.top));
  return Point(x, y);
}

void TskSkinImagesMenuPopupWindow::Show(const TRect& R)
{
  // Layout comes first because Placement needs the final width and height.
  LayoutAndSize();
  const TPoint p = Placement(R);
  SetBounds(p.x, p.y, GetWidth(), GetHeight());
  HWND wnd = GetHandle();
  // The mask's frame geometry is mapped onto the stretched corner points. After a successful
  // SetWindowRgn the system owns the region.
  if (Skinned && MaskPicture) {
    TskDataSkinPopupWindow* rec = Record();
    HRGN rgn = nullptr;
    CreateFrameRegion(rgn, rec->lefttoppoint, rec->righttoppoint, rec->leftbottompoint, rec->rightbottompoint,
                      rec->itemsrect, LeftTopPoint, RightTopPoint, LeftBottomPoint, RightBottomPoint, ItemsRect,
                      MaskPicture, GetWidth(), GetHeight());
    if (rgn)
      SetWindowRgn(wnd, rgn, TRUE);
  }
  // Layered windows need Windows 2000 or later. With a fade, the window starts fully transparent.
  const bool layered = IsWindows2000OrLater();
  const bool fade = layered && Menu->GetAlphaBlend() && Menu->GetAlphaBlendAnimation();
  if (layered && Menu->GetAlphaBlend()) {
    SetWindowLongA(wnd, GWL_EXSTYLE, GetWindowLongA(wnd, GWL_EXSTYLE) | static_cast<LONG>(WS_EX_LAYERED));
    SetLayeredAlpha(wnd, fade ? 0 : Menu->GetAlphaBlendValue());
  }
  // SWP_NOACTIVATE leaves activation with the opener's form while the popup shows topmost.
  SetWindowPos(wnd, HWND_TOPMOST, p.x, p.y, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
  SetVisible(true);
  if (fade) {
    // The fade runs around the message loop: it stops when the popup closes meanwhile.
    std::weak_ptr<bool> alive = Menu->AliveToken();
    Application->ProcessMessages();
    const int target = Menu->GetAlphaBlendValue();
    // With a target of 200, the step is 13, so the alpha reaches 195 after 15 steps and the 16th
    // step clamps it to 200. The max keeps the step at 1 or more for small targets.
    const int step = std::max(target / 15, 1);
    int alpha = 0;
    Cardinal last = GetTickCount();
    while (alpha < target) {
      // The alive flag is tested before Menu is touched. Returning here skips installing the
      // filter and the capture for a popup that has already closed.
      auto a = alive.lock();
      if (!a || !*a || Menu->GetPopupWindow() != this)
        return;
      const Cardinal now = GetTickCount();
      // The step waits until more than 5 ms have passed since the last one. The unsigned
      // subtraction stays right across a wrap of the tick counter.
      if (now - last <= 5)
        continue;
      last = now;
      alpha = std::min(alpha + step, target);
      SetLayeredAlpha(wnd, alpha);
    }
  }
  // From here on keys come through FilterMessage, and clicks anywhere come to this window through
  // the capture.
  Filter.Install([this](MSG& Msg, bool& Handled) { FilterMessage(Msg, Handled); });
  SetCapture(wnd);
}

void TskSkinImagesMenuPopupWindow::HideWindow()
{
  // The handle and visibility tests avoid creating a handle just to hide the window. Capture is
  // released only when this window holds it.
  if (HandleAllocated() && GetVisible())
    SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetVisible(false);
  Filter.Remove();
  if (HandleAllocated() && GetCapture() == GetHandle())
    ReleaseCapture();
}

void TskSkinImagesMenuPopupWindow::FilterMessage(MSG& Msg, bool& Handled)
{
  switch (Msg.message) {
  case WM_KEYDOWN:
    // Zeroing the message and setting Handled keeps the key from the focused control; the key
    // drives ProcessKey instead.
    Msg.message = 0;
    Handled = true;
    ProcessKey(static_cast<Word>(Msg.wParam));
    return;
  case WM_MOVE:
  case WM_SIZE:
  case WM_ACTIVATE:
  case WM_KILLFOCUS:
  case WM_CANCELMODE:
  case WM_MOUSEACTIVATE:
  case WM_NCLBUTTONDOWN:
  case WM_NCRBUTTONDOWN:
  case WM_NCMBUTTONDOWN:
  case WM_SYSKEYDOWN:
  case WM_SYSCHAR:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
  case WM_PARENTNOTIFY:
    // These messages, for any window of the application, close the popup without choosing. They
    // are not marked as handled, so they still reach their target.
    Menu->ClosePopup(false);
    return;
  default:
    return;
  }
}

void TskSkinImagesMenuPopupWindow::SetHot(int Index)
{
  HotIndex = Index;
  Invalidate();
}

void TskSkinImagesMenuPopupWindow::ProcessKey(Word Key)
{
  const int n = Count();
  switch (Key) {
  // With no hot item the popup still closes as chosen. The unchanged ItemIndex then still raises
  // the item's OnClick and OnItemClick when it is not -1.
  case VK_RETURN:
  case VK_SPACE:
    if (HotIndex != -1)
      Menu->SetItemIndex(HotIndex);
    Menu->ClosePopup(true);
    return;
  case VK_ESCAPE:
    Menu->ClosePopup(false);
    return;
  case VK_RIGHT:
    if (n == 0)
      return;
    // Wraps from the last item (or from no hot item) to the first selectable one. Otherwise it
    // moves to the next non-header item; when only headers follow, the hot item stays.
    if (HotIndex == -1 || HotIndex == n - 1) {
      SetHot(FirstSelectable());
    } else {
      for (int i = HotIndex + 1; i < n; ++i)
        if (!IsHeader(i)) {
          SetHot(i);
          return;
        }
    }
    return;
  case VK_LEFT:
    if (n == 0)
      return;
    // Wraps to the last item when at the start, or when only a leading header lies before the hot
    // item.
    if (HotIndex == -1 || HotIndex == 0 || (HotIndex == 1 && IsHeader(0))) {
      SetHot(n - 1);
    } else {
      for (int i = HotIndex - 1; i >= 0; --i)
        if (!IsHeader(i)) {
          SetHot(i);
          return;
        }
    }
    return;
  case VK_DOWN:
    if (n == 0)
      return;
    if (HotIndex == -1) {
      SetHot(FirstSelectable());
      return;
    }
    // Moves to the next item lower down that is a button row or sits in the same column (same left
    // edge). For example, from the cell at left 31 it goes to the cell at left 31 in a later row,
    // or to a button row in between.
    for (int i = HotIndex + 1; i < n; ++i) {
      const TRect& r = Item(i)->FItemRect;
      if (!IsHeader(i) && r.top > Item(HotIndex)->FItemRect.top &&
          (Item(i)->GetButton() || r.left == Item(HotIndex)->FItemRect.left)) {
        SetHot(i);
        return;
      }
    }
    return;
  case VK_UP:
    if (n == 0)
      return;
    if (HotIndex == -1) {
      SetHot(n - 1);
      return;
    }
    // Mirror of Down: the nearest earlier item that is higher up and is a button row or in the
    // same column.
    for (int i = HotIndex - 1; i >= 0; --i) {
      const TRect& r = Item(i)->FItemRect;
      if (!IsHeader(i) && r.top < Item(HotIndex)->FItemRect.top &&
          (Item(i)->GetButton() || r.left == Item(HotIndex)->FItemRect.left)) {
        SetHot(i);
        return;
      }
    }
    return;
  default:
    return;
  }
}

// Edges are inclusive, so neighbouring cells share a border column. For example, X 31 lies in both
// the cell 5..31 and the cell 31..57, and the lower index wins.
int TskSkinImagesMenuPopupWindow::ItemAtPos(int X, int Y) const
{
  for (int i = 0; i < Count(); ++i) {
    const TRect& r = Item(i)->FItemRect;
    if (!IsHeader(i) && X >= r.left && X <= r.right && Y >= r.top && Y <= r.bottom)
      return i;
  }
  return -1;
}

void TskSkinImagesMenuPopupWindow::MouseMove(TShiftState Shift, int X, int Y)
{
  TCustomControl::MouseMove(Shift, X, Y);
  // The repaint and the hint change only when the hot item changes. The hint hides whenever the
  // mouse is over no item.
  HotIndex = ItemAtPos(X, Y);
  TskSkinHint* hint = Menu->GetSkinHint();
  if (HotIndex == -1 && hint)
    hint->HideHint();
  if (HotIndex != LastHotIndex) {
    LastHotIndex = HotIndex;
    Invalidate();
    if (Menu->GetShowHints() && hint) {
      hint->HideHint();
      if (HotIndex != -1 && !Item(HotIndex)->GetHint().empty())
        hint->ShowHintText(Item(HotIndex)->GetHint());
    }
  }
}

void TskSkinImagesMenuPopupWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (TskSkinHint* hint = Menu->GetSkinHint())
    hint->HideHint();
  // A release without a press inside the popup chooses nothing. Pressed gives the item under the
  // mouse its active look.
  MouseWasDown = true;
  Pressed = ItemAtPos(X, Y) != -1;
  Invalidate();
}

void TskSkinImagesMenuPopupWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  TCustomControl::MouseUp(Button, Shift, X, Y);
  // The base handler may already have closed this popup, so it is no longer the menu's.
  if (Menu->GetPopupWindow() != this)
    return;
  const int i = ItemAtPos(X, Y);
  if (MouseWasDown && i != -1) {
    Menu->SetItemIndex(i);
    Menu->ClosePopup(true);
    return;
  }
  // Re-takes capture after the release so that later clicks outside still come here and close the
  // popup.
  if (HandleAllocated()) {
    ReleaseCapture();
    SetCapture(GetHandle());
  }
}

void TskSkinImagesMenuPopupWindow::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
  case WM_MOUSEACTIVATE:
    // Clicking the popup leaves the opener's form active.
    Message.Result = MA_NOACTIVATE;
    return;
  case WM_ERASEBKGND:
    // Paint covers the whole client area with one bitmap, so erasing is skipped.
    Message.Result = 1;
    return;
  case CM_MOUSEENTER:
    return;
  case CM_MOUSELEAVE:
    if (TskSkinHint* hint = Menu->GetSkinHint())
      hint->HideHint();
    HotIndex = LastHotIndex = -1;
    Invalidate();
    return;
  default:
    break;
  }
  TCustomControl::WndProc(Message);
  // Under capture, a left press whose cursor lies over another window is a click outside: the
  // popup closes without choosing.
  if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && Menu->GetPopupWindow() == this &&
      GetVisible()) {
    POINT p{};
    GetCursorPos(&p);
    if (WindowFromPoint(p) != GetHandle())
      Menu->ClosePopup(false);
  }
}

void TskSkinImagesMenuPopupWindow::Paint() { PaintTo(GetCanvas()); }

// Everything is drawn into an off-screen 24-bit bitmap and copied in one step. A skinned popup
// gets a nine-slice stretch of the picture; otherwise it gets a window-coloured, shadow-framed
// rectangle.
void TskSkinImagesMenuPopupWindow::PaintTo(TCanvas* Canvas)
{
  const int w = GetWidth();
  const int h = GetHeight();
  if (w <= 0 || h <= 0)
    return;
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  TCanvas* c = b.GetCanvas();
  TskSkinData* data = Menu->GetSkinData();
  TskDataSkinPopupWindow* rec = Skinned ? Record() : nullptr;
  if (rec) {
    BuildNineSliceBitmapStretched(rec->lefttoppoint, rec->righttoppoint, rec->leftbottompoint, rec->rightbottompoint,
                                  rec->itemsrect, LeftTopPoint, RightTopPoint, LeftBottomPoint, RightBottomPoint,
                                  ItemsRect, &b, WindowPicture,
                                  Rect(0, 0, WindowPicture->GetWidth(), WindowPicture->GetHeight()), w, h, true,
                                  rec->leftstretch, rec->topstretch, rec->rightstretch, rec->bottomstretch,
                                  rec->stretcheffect, rec->stretchtype);
  } else {
    c->GetPen()->SetColor(clBtnShadow);
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clWindow);
    c->Rectangle(0, 0, w, h);
  }
  TCustomImageList* images = Menu->GetImages();
  auto* label = ControlRecord<TskDataSkinLabelControl>(data, "label");
  TBitmap* labelPicture = label ? MenuPicture(data, label->pictureindex) : nullptr;
  // The skin's cell button is used only for a skinned popup.
  auto* button = rec ? ControlRecord<TskDataSkinButtonControl>(data, CellRecordName(data)) : nullptr;
  TskDataSkinMenuItem* itemObject = ObjectRecord(data, "menuitem");
  // Falls back to the upper-case record name.
  if (!itemObject)
    itemObject = ObjectRecord(data, "MENUITEM");
  const int selected = Menu->GetShowSelectedItem() ? Menu->GetItemIndex() : -1;
  for (int i = 0; i < Count(); ++i) {
    TskImagesMenuItem* it = Item(i);
    const TRect r = it->FItemRect;
    c->GetBrush()->SetStyle(bsClear);
    if (it->GetHeader()) {
      String cap = it->GetCaption();
      if (label && labelPicture) {
        TBitmap strip;
        BuildHorzSkinBitmap(label->lefttoppoint.x, RectWidth(label->skinrect) - label->righttoppoint.x, &strip,
                            labelPicture, label->skinrect, RectWidth(r), RectHeight(label->skinrect),
                            label->stretcheffect);
        c->Draw(r.left, r.top, &strip);
        c->GetFont()->SetColor(static_cast<TColor>(label->fontcolor));
        c->GetFont()->SetName(label->fontname);
        c->GetFont()->SetHeight(label->fontheight);
        c->GetFont()->SetStyle(label->fontstyle);
        TRect tr = Rect(r.left + label->clientrect.left, r.top + label->clientrect.top,
                        r.left + strip.GetWidth() + label->clientrect.right - RectWidth(label->skinrect),
                        r.top + strip.GetHeight());
        DrawLine(c, tr, cap, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
      } else {
        c->GetFont()->Assign(Menu->GetDefaultFont());
        TRect tr = r;
        DrawLine(c, tr, cap, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
      }
      continue;
    }
    // 0 no cell, 1 hover look, 2 active look.
    int look = 0;
    // The hot item beats the selected one. If selected and hot are both 2 and nothing is pressed,
    // the look is 1. Pressing gives the hot item 2, and the selected item shows no cell while
    // another item is pressed.
    if (i == selected && !Pressed)
      look = 2;
    if (i == HotIndex)
      look = Pressed ? 2 : 1;
    if (look) {
      // Falls back to a filled, navy-framed cell when there is no skin button or when drawing it
      // fails.
      if (!(button && DrawResizedButton(data, CellRecordName(data), c, r,
                                        look == 2 ? TskResizedButtonState::Pressed : TskResizedButtonState::Hot))) {
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(look == 2 ? static_cast<TColor>(11899781) : static_cast<TColor>(13811126));
        c->FillRect(r);
        c->GetBrush()->SetColor(clNavy);
        c->FrameRect(r);
        c->GetBrush()->SetStyle(bsClear);
      }
    }
    // The 5-pixel inset matches the 10-pixel margin added to each cell.
    if (images && it->GetImageIndex() >= 0 && it->GetImageIndex() < images->GetCount())
      images->Draw(c, r.left + 5, r.top + 5, it->GetImageIndex(), true);
    if (it->GetButton() && !it->GetCaption().empty()) {
      if (button && itemObject) {
        if (Menu->GetUseSkinFont()) {
          c->GetFont()->SetName(button->fontname);
          c->GetFont()->SetHeight(button->fontheight);
          c->GetFont()->SetStyle(button->fontstyle);
        } else {
          c->GetFont()->Assign(Menu->GetDefaultFont());
        }
        // The skin's resource strings set the charset when present, so captions match the skin's
        // language.
        if (data->GetResourceStrData())
          c->GetFont()->SetCharset(data->GetResourceStrData()->CharSet);
        else
          c->GetFont()->SetCharset(Menu->GetDefaultFont()->GetCharset());
        TColor color = static_cast<TColor>(itemObject->fontcolor);
        if (look == 2)
          color = static_cast<TColor>(button->downfontcolor);
        else if (look == 1)
          color = static_cast<TColor>(button->activefontcolor);
        c->GetFont()->SetColor(color);
      } else {
        c->GetFont()->Assign(Menu->GetDefaultFont());
        c->GetFont()->SetColor(clWindowText);
      }
      // The caption starts past the image when an image list is set. It is centred when it fits
      // and left-aligned otherwise, so its start stays visible.
      TRect tr = Rect(r.left + 5 + (images ? images->GetWidth() + 5 : 0), r.top, r.right - 5, r.bottom);
      const int tw = c->TextWidth(it->GetCaption());
      const UINT align = tw > RectWidth(tr) ? DT_LEFT : DT_CENTER;
      DrawLine(c, tr, it->GetCaption(), DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align);
    }
  }
  Canvas->Draw(0, 0, &b);
}

// ---------------------------------------------------------------------------------------------
// The menu

TskSkinImagesMenu::TskSkinImagesMenu(TComponent* AOwner)
    : TComponent(AOwner), FImagesItems(std::make_unique<TskImagesMenuItems>(this)),
      FDefaultFont(std::make_unique<TFont>())
{
  FDefaultFont->SetName("Arial");
  FDefaultFont->SetHeight(14);
  FDefaultFont->SetStyle(TFontStyles());
}

// The alive flag is cleared first so that running fades and handlers see the menu as gone. Free
// notifications are removed so no component calls back into the freed menu.
TskSkinImagesMenu::~TskSkinImagesMenu()
{
  *FAlive = false;
  if (FPopupWindow) {
    FPopupWindow->HideWindow();
    delete FPopupWindow;
    FPopupWindow = nullptr;
  }
  FClosedWindow.reset();
  Watch(FImages, nullptr);
  Watch(FSkinData, nullptr);
  Watch(FSkinHint, nullptr);
}

// Keeps exactly one free notification on the current component, so Notification can clear the
// pointer when that component is freed.
void TskSkinImagesMenu::Watch(TComponent* Old, TComponent* New)
{
  if (Old)
    Old->RemoveFreeNotification(this);
  if (New)
    New->FreeNotification(this);
}

void TskSkinImagesMenu::SetImages(TCustomImageList* Value)
{
  Watch(FImages, Value);
  FImages = Value;
}

void TskSkinImagesMenu::SetSkinHint(TskSkinHint* Value)
{
  Watch(FSkinHint, Value);
  FSkinHint = Value;
}

void TskSkinImagesMenu::SetSkinData(TskSkinData* Value)
{
  Watch(FSkinData, Value);
  FSkinData = Value;
}

void TskSkinImagesMenu::SetColumnsCount(int Value)
{
  // For example, 0 or 51 leave the column count as it was.
  if (Value >= 1 && Value <= 50)
    FColumnsCount = Value;
}

void TskSkinImagesMenu::Notification(TComponent* AComponent, TOperation Operation)
{
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (AComponent == FImages)
    FImages = nullptr;
  if (AComponent == FSkinHint)
    FSkinHint = nullptr;
  if (AComponent == FSkinData)
    FSkinData = nullptr;
}

TskImagesMenuItem* TskSkinImagesMenu::GetSelectedItem() const
{
  if (FItemIndex < 0 || FItemIndex >= FImagesItems->GetCount())
    return nullptr;
  return FImagesItems->GetItem(FItemIndex);
}

void TskSkinImagesMenu::Popup(const TRect& R)
{
  // An open popup closes without events. The window parked at the previous close is freed here,
  // after its handlers have long returned.
  if (FPopupWindow)
    ClosePopupSilently();
  FClosedWindow.reset();
  // OnMenuPopup may free the menu; the copied flag outlives it. Without an image list or with an
  // empty one, nothing opens.
  std::shared_ptr<bool> alive = FAlive;
  if (OnMenuPopup) {
    TNotifyEvent handler = OnMenuPopup;
    handler(this);
  }
  if (!*alive || !FImages || FImages->GetCount() < 1)
    return;
  // ClosePopup compares against this to decide whether the change events fire.
  FOldItemIndex = FItemIndex;
  FPopupWindow = new TskSkinImagesMenuPopupWindow(this);
  FPopupWindow->Show(R);
}

void TskSkinImagesMenu::ClosePopupSilently()
{
  FPopupWindow->HideWindow();
  // The window is parked rather than deleted because this call may come from inside its own key or
  // mouse handler. Resetting the pointer frees any window parked earlier.
  FClosedWindow.reset(FPopupWindow);
  FPopupWindow = nullptr;
}

void TskSkinImagesMenu::ClosePopup(bool Chosen)
{
  if (!FPopupWindow)
    return;
  if (FSkinHint)
    FSkinHint->HideHint();
  ClosePopupSilently();
  std::shared_ptr<bool> alive = FAlive;
  // Each handler is copied before the call and the alive flag is tested after it, so a handler
  // that frees the menu stops the chain.
  if (OnAttachedClose) {
    auto notify = OnAttachedClose;
    notify();
    if (!*alive)
      return;
  }
  if (OnMenuClose) {
    // Copies: a handler may free the menu and the item with their events.
    TNotifyEvent handler = OnMenuClose;
    handler(this);
    if (!*alive)
      return;
  }
  // A close without choosing, or with no selection, raises only the close events.
  if (!Chosen || FItemIndex == -1)
    return;
  if (TskImagesMenuItem* item = GetSelectedItem(); item && item->OnClick) {
    TNotifyEvent handler = item->OnClick;
    handler(item);
    if (!*alive)
      return;
  }
  if (OnItemClick) {
    TNotifyEvent handler = OnItemClick;
    handler(this);
    if (!*alive)
      return;
  }
  // The attached change notification and OnChange fire only when the chosen index differs from the
  // one at opening.
  if (FItemIndex != FOldItemIndex) {
    if (OnAttachedChange) {
      auto notify = OnAttachedChange;
      notify();
      if (!*alive)
        return;
    }
    if (OnChange) {
      TNotifyEvent handler = OnChange;
      handler(this);
    }
  }
}
