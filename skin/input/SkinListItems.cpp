/*
 * Owner-drawn inner list box that passes its window messages through an optional owner hook,
 * answers the frame's paint queries itself, and paints each visible item into an off-screen bitmap
 * before copying it to the window. Messages go from WndProc to the owner's ListBoxWProc, which may
 * consume them, and then to ListWndProc. ListWndProc handles painting and the non-client size
 * itself. After the base list's handling, it tells the owner to refresh its scroll bars when items
 * change, and defers that while redraw is off. DrawItemLook picks one of three looks for each
 * item: plain window colours when the owner has no skin index, the fixed-height record picture, or
 * the stretched record picture. FHorzOffset shifts every item's image and text left by the same
 * amount.
 */
#include "skin/input/SkinListItems.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/ListBoxCtrlClass.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinImages.h"
#include "skin/foundation/SkinStrings.h"
#include "skin/foundation/SkinStripImages.h"

namespace {

// The owner's query for the background of an empty list.
constexpr UINT EmptyListPaintMessage = SkinFramePaintMessage - 1;

// A canvas on a device context for the length of one paint.
class TDCCanvas {
public:
  explicit TDCCanvas(HDC DC) { Canvas.SetHandle(DC); }
  // The handle is detached before the canvas is destroyed, so the canvas keeps no hold on a device
  // context it did not create.
  ~TDCCanvas() { Canvas.SetHandle(nullptr); }
  TCanvas Canvas;
};

} // namespace

TskListBox::TskListBox(TComponent* AOwner) : TListBox(AOwner)
{
  // Borders are switched off here and again in CreateParams; csOpaque tells the framework that the
  // control fills its whole client area itself.
  SetCtl3D(false);
  SetBorderStyle(bsNone);
  SetControlStyle(csCaptureMouse | csOpaque | csDoubleClicks);
}

bool TskListBox::Skinned() const { return FOwnerListBox && FOwnerListBox->GetSkinIndex() != -1; }

void TskListBox::CreateParams(TCreateParams& Params)
{
  TListBox::CreateParams(Params);
  Params.Style &= ~WS_BORDER;
  Params.ExStyle &= ~WS_EX_CLIENTEDGE;
  // This replaces the class style outright, so only CS_DBLCLKS remains; that keeps
  // WM_LBUTTONDBLCLK arriving for ListWndProc to forward to the owner.
  Params.WindowClass.style = CS_DBLCLKS;
  Params.Style |= WS_TABSTOP;
}

void TskListBox::CreateWnd()
{
  TListBox::CreateWnd();
  // The owner is told each time the window handle is created, including recreations.
  if (FOwnerListBox)
    FOwnerListBox->ListBoxCreateWnd();
}

void TskListBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
  const int oldWidth = GetWidth();
  TListBox::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Resizing moves the horizontal offset by the width change. Narrowing 200 to 150 with offset 30
  // gives 30+200-150 = 80. Widening 200 to 260 gives max(0, -30) = 0. Nothing is repainted when
  // the offset is already 0.
  if (AWidth != oldWidth && FHorzOffset > 0) {
    FHorzOffset = std::max(0, FHorzOffset + oldWidth - AWidth);
    Repaint();
  }
}

// --- messages and forwarding -----------------------------------------------------------------

void TskListBox::WndProc(TMessage& Message)
{
  // Derived lists can return false from UsesOwnerHook to skip the owner; when the owner clears
  // passOn, the message is treated as consumed and goes no further.
  if (FOwnerListBox && UsesOwnerHook()) {
    bool passOn = true;
    FOwnerListBox->ListBoxWProc(Message, passOn);
    if (!passOn)
      return;
  }
  ListWndProc(Message);
}

void TskListBox::ListWndProc(TMessage& Message)
{
  switch (Message.Msg) {
  // Answering 0 without calling the base gives the window no non-client area, so the platform's
  // borders and scroll bars have no room to draw.
  case WM_NCCALCSIZE:
    Message.Result = 0;
    return;
  case SkinControlQueryMessage:
    Message.Result = SkinControlQueryAnswer;
    return;
  // WM_PAINT never reaches the base list box, so only this class's painting runs.
  case WM_PAINT:
    PaintHandler(Message);
    return;
  // The whole background is painted here, Result 1 marks the erase as done, and each erase also
  // refreshes the owner's bars. A zero-sized window still returns 1 without painting.
  case WM_ERASEBKGND:
    if (GetWidth() > 0 && GetHeight() > 0)
      PaintBackground(reinterpret_cast<HDC>(Message.WParam));
    Message.Result = 1;
    if (FOwnerListBox)
      FOwnerListBox->UpdateScrollBars();
    return;
  // This is answered only for an empty list whose LParam is SkinFramePaintParam. A WParam of 0
  // asks without painting. Any other case falls through to the base list.
  case EmptyListPaintMessage:
    if (GetCount() == 0 && Message.LParam == SkinFramePaintParam) {
      if (Message.WParam != 0)
        PaintBackground(reinterpret_cast<HDC>(Message.WParam));
      Message.Result = SkinFramePaintParam;
      return;
    }
    break;
  // Focus changes reach the owner first; break lets the base list still handle them.
  case CM_ENTER:
    if (FOwnerListBox)
      FOwnerListBox->ListBoxEnter();
    break;
  case CM_EXIT:
    if (FOwnerListBox)
      FOwnerListBox->ListBoxExit();
    break;
  }
  TListBox::WndProc(Message);
  // The redraw flag is read after the base handling; a WParam of 0 means drawing is turned off.
  if (Message.Msg == WM_SETREDRAW)
    FRedrawOff = Message.WParam == 0;
  if (!FOwnerListBox)
    return;
  switch (Message.Msg) {
  case WM_SETREDRAW:
    // This is where the deferred scroll-bar refresh runs, once, when drawing is switched back on.
    if (!FRedrawOff && FBarsPending) {
      FBarsPending = false;
      FOwnerListBox->UpdateScrollBars();
    }
    break;
  case WM_LBUTTONDBLCLK:
    FOwnerListBox->ListBoxDblClick();
    break;
  // While redraw is off, item changes only set the flag. For example, 100 LB_ADDSTRING messages
  // between redraw off and on cause a single UpdateScrollBars.
  case LB_ADDSTRING:
  case LB_ADDSTRINGS:
  case LB_INSERTSTRING:
  case LB_DELETESTRING:
    if (FRedrawOff)
      FBarsPending = true;
    else
      FOwnerListBox->UpdateScrollBars();
    break;
  case WM_MOUSEWHEEL: {
    // The high word of WParam is the signed wheel delta, and a positive value means up. Each wheel
    // message moves one line, whatever the size of the delta. Without a vertical owner bar, the
    // horizontal bar moves by its small change instead.
    const bool up = static_cast<short>(HIWORD(Message.WParam)) > 0;
    if (FOwnerListBox->GetScrollBar()) {
      Perform(WM_VSCROLL, up ? SB_LINEUP : SB_LINEDOWN, 0);
      FOwnerListBox->UpdateScrollBars();
    } else if (IskScrollBarLink* h = FOwnerListBox->GetHScrollBar()) {
      h->SetPosition(up ? h->GetPosition() - h->GetSmallChange() : h->GetPosition() + h->GetSmallChange());
    }
    break;
  }
  }
}

// This mouse handler and the click and key handlers below all report to the owner before the base
// list's handling.
void TskListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  if (FOwnerListBox)
    FOwnerListBox->ListBoxMouseDown(Button, Shift, X, Y);
  TListBox::MouseDown(Button, Shift, X, Y);
}

void TskListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  if (FOwnerListBox)
    FOwnerListBox->ListBoxMouseUp(Button, Shift, X, Y);
  TListBox::MouseUp(Button, Shift, X, Y);
}

void TskListBox::MouseMove(TShiftState Shift, int X, int Y)
{
  if (FOwnerListBox)
    FOwnerListBox->ListBoxMouseMove(Shift, X, Y);
  TListBox::MouseMove(Shift, X, Y);
}

void TskListBox::Click()
{
  if (FOwnerListBox)
    FOwnerListBox->ListBoxClick();
  TListBox::Click();
}

void TskListBox::KeyDown(Word& Key, TShiftState Shift)
{
  if (FOwnerListBox) {
    FOwnerListBox->ListBoxKeyDown(Key, Shift);
    IskScrollBarLink* h = FOwnerListBox->GetHScrollBar();
    // Left and right arrows move the owner's horizontal bar by its small change. Key is then
    // cleared, so the base list does not act on the arrow as well. The owner's ListBoxKeyDown sees
    // the key first and may already have changed it.
    if (h && (Key == VK_LEFT || Key == VK_RIGHT)) {
      h->SetPosition(Key == VK_LEFT ? h->GetPosition() - h->GetSmallChange() : h->GetPosition() + h->GetSmallChange());
      Key = 0;
    }
  }
  TListBox::KeyDown(Key, Shift);
}

void TskListBox::KeyPress(char& Key)
{
  if (FOwnerListBox)
    FOwnerListBox->ListBoxKeyPress(Key);
  TListBox::KeyPress(Key);
}

// --- painting --------------------------------------------------------------------------------

TOwnerDrawState TskListBox::GetItemState(int Index)
{
  // The current item draws selected, and also focused only while the list has focus. GetSelCount
  // is checked before GetSelected, because a single-selection list box reports no selection count;
  // so there only ItemIndex is highlighted.
  if (Index == GetItemIndex())
    return Focused() ? odSelected | odFocused : odSelected;
  if (GetSelCount() >= 1 && GetSelected(Index))
    return odSelected;
  return 0;
}

void TskListBox::PaintWindow(HDC DC)
{
  if (GetWidth() <= 0 || GetHeight() <= 0)
    return;
  // The device context state is saved and restored around the painting, so the fonts and brushes
  // the canvases select do not stay in the caller's context.
  const int saved = SaveDC(DC);
  // With no columns, the list paints rows and then fills the space below the last row. The column
  // layout paints only its items.
  if (GetColumns() <= 0)
    PaintRows(DC);
  else
    PaintColumns(DC);
  RestoreDC(DC, saved);
}

void TskListBox::PaintRows(HDC DC)
{
  TDCCanvas c(DC);
  const int itemHeight = std::max(1, GetItemHeight());
  const int count = GetCount();
  // For example, top 10, height 95, item height 20 and count 12: min(10+4, 11) = 11. The inclusive
  // bound draws one extra row when a row is partly visible. An empty list gives -1, so nothing is
  // drawn, and the i >= 0 test stops a negative top index.
  const int last = std::min(GetTopIndex() + GetHeight() / itemHeight, count - 1);
  int bottom = 0;
  for (int i = GetTopIndex(); i <= last && i >= 0; ++i) {
    const TRect r = ItemRect(i);
    DrawItemLook(&c.Canvas, i, GetItemState(i), r);
    bottom = r.bottom;
  }
  // bottom is the lower edge of the last drawn row. An empty list leaves it at 0, so the whole
  // area is filled.
  if (bottom >= GetHeight())
    return;
  // GetSkinData is called on the owner before Skinned() reads its skin index.
  if (FOwnerListBox)
    FOwnerListBox->GetSkinData();
  if (!Skinned()) {
    c.Canvas.GetBrush()->SetStyle(bsSolid);
    c.Canvas.GetBrush()->SetColor(clWindow);
    c.Canvas.FillRect(Rect(0, bottom, GetWidth(), GetHeight()));
  } else {
    // The arguments are ordered width, top, left, height: the strip from bottom down to the
    // window's height.
    DrawClientPicture(&c.Canvas, GetWidth(), bottom, 0, GetHeight() - bottom);
  }
}

void TskListBox::PaintColumns(HDC DC)
{
  TDCCanvas c(DC);
  const int itemHeight = std::max(1, GetItemHeight());
  // The visible count is rows per column times the number of columns. For example, height 100,
  // item height 20 and 3 columns show 15 items from the top index.
  const int last = std::min(GetTopIndex() + (GetHeight() / itemHeight) * GetColumns(), GetCount() - 1);
  for (int i = GetTopIndex(); i <= last && i >= 0; ++i)
    DrawItemLook(&c.Canvas, i, GetItemState(i), ItemRect(i));
}

void TskListBox::PaintBackground(HDC DC)
{
  // A WM_ERASEBKGND or frame query with no device context paints nothing.
  if (!DC)
    return;
  TDCCanvas c(DC);
  if (FOwnerListBox)
    FOwnerListBox->GetSkinData();
  if (!Skinned()) {
    c.Canvas.GetBrush()->SetStyle(bsSolid);
    c.Canvas.GetBrush()->SetColor(clWindow);
    c.Canvas.FillRect(Rect(0, 0, GetWidth(), GetHeight()));
  } else {
    DrawClientPicture(&c.Canvas, GetWidth(), 0, 0, GetHeight());
  }
}

void TskListBox::DrawClientPicture(TCanvas* Canvas, int W, int Y, int X, int H)
{
  // The record's client rectangle ClRect is moved by SkinRect's origin to find its place in the
  // picture. Each tile copies from that rectangle's top-left corner and is clipped at the right
  // and bottom edges. For example, W 250 with cw 100 gives tiles at x 0, 100 and 200, the last 50
  // wide. When W is 200, the third pass has w 0 and is skipped. The tiles go into one bitmap that
  // is drawn once at (X, Y).
  if (W <= 0 || H <= 0)
    return;
  TBitmap* picture = FOwnerListBox ? FOwnerListBox->Picture : nullptr;
  TRect p = FOwnerListBox ? FOwnerListBox->ClRect : TRect{};
  const int cw = RectWidth(p), ch = RectHeight(p);
  if (!picture || cw <= 0 || ch <= 0) {
    // A record without a client picture cannot be tiled: the plain window colour instead.
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(clWindow);
    Canvas->FillRect(Rect(X, Y, X + W, Y + H));
    return;
  }
  OffsetRect(&p, FOwnerListBox->SkinRect.left, FOwnerListBox->SkinRect.top);
  TBitmap b;
  b.SetSize(W, H);
  for (int i = 0; i <= W / cw; ++i)
    for (int j = 0; j <= H / ch; ++j) {
      const int x = i * cw, y = j * ch;
      const int w = std::min(cw, W - x), h = std::min(ch, H - y);
      if (w <= 0 || h <= 0)
        continue;
      b.GetCanvas()->CopyRect(Rect(x, y, x + w, y + h), picture->GetCanvas(), Rect(p.left, p.top, p.left + w, p.top + h));
    }
  Canvas->Draw(X, Y, &b);
}

void TskListBox::CNDrawItem(TMessage& Message)
{
  // LParam carries the DRAWITEMSTRUCT of the owner-draw notification. Only its low 16 state bits
  // are passed on as the draw state, and Result 1 marks the item as drawn.
  auto* s = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
  if (!s)
    return;
  TDCCanvas c(s->hDC);
  c.Canvas.GetFont()->Assign(GetFont());
  c.Canvas.GetBrush()->Assign(GetBrush());
  DrawItemLook(&c.Canvas, static_cast<int>(s->itemID), static_cast<TOwnerDrawState>(s->itemState & 0xFFFF), s->rcItem);
  Message.Result = 1;
}

void TskListBox::DrawItemLook(TCanvas* Canvas, int Index, TOwnerDrawState State, const TRect& R)
{
  // Skinned() is true only with an owner present, so the two skinned looks may dereference
  // FOwnerListBox.
  if (!Skinned())
    DrawDefaultItem(Canvas, Index, State, R);
  else if (FOwnerListBox->GetUseSkinItemHeight())
    DrawSkinItem(Canvas, Index, State, R);
  else
    DrawStretchItem(Canvas, Index, State, R);
}

void TskListBox::SetDefaultItemFont(TCanvas* Canvas)
{
  TFont* f = Canvas->GetFont();
  // Name, style and height come from the owner's font when there is an owner, otherwise from the
  // list's. The charset comes from the skin's resource strings when they exist, else from the
  // owner's default font. With no owner, the canvas keeps its own charset.
  TFont* source = FOwnerListBox ? FOwnerListBox->GetFont() : GetFont();
  f->SetName(source->GetName());
  f->SetStyle(source->GetStyle());
  f->SetHeight(source->GetHeight());
  TskSkinData* data = FOwnerListBox ? FOwnerListBox->GetSkinDataComponent() : nullptr;
  if (data && data->GetResourceStrData())
    f->SetCharset(data->GetResourceStrData()->CharSet);
  else if (FOwnerListBox)
    f->SetCharset(FOwnerListBox->GetDefaultFont()->GetCharset());
}

void TskListBox::SetSkinItemFont(TCanvas* Canvas, TOwnerDrawState State)
{
  TFont* f = Canvas->GetFont();
  const TskListBoxLook& look = FOwnerListBox->GetLook();
  if (FOwnerListBox->GetUseSkinFont()) {
    f->SetName(look.FontName);
    f->SetStyle(look.FontStyle);
    f->SetHeight(look.FontHeight);
  } else {
    f->Assign(FOwnerListBox->GetDefaultFont());
  }
  TskSkinData* data = FOwnerListBox->GetSkinDataComponent();
  if (data && data->GetResourceStrData())
    f->SetCharset(data->GetResourceStrData()->CharSet);
  else
    f->SetCharset(FOwnerListBox->GetDefaultFont()->GetCharset());
  // Selected and focused uses FocusFontColor, selected only uses ActiveFontColor, and anything
  // else uses FontColor. The clear brush lets text draw over the item picture without filling
  // behind it.
  if ((State & odSelected) && (State & odFocused))
    f->SetColor(look.FocusFontColor);
  else if (State & odSelected)
    f->SetColor(look.ActiveFontColor);
  else
    f->SetColor(look.FontColor);
  Canvas->GetBrush()->SetStyle(bsClear);
}

void TskListBox::DrawItemContent(TCanvas* Canvas, int Index, const TRect& TR, int W, int H, bool DefaultLook)
{
  int o = 0;
  TCustomImageList* images = FOwnerListBox ? FOwnerListBox->GetImages() : nullptr;
  if (images) {
    // A non-negative ImageIndex on the owner gives every item the same image; otherwise image N
    // belongs to item N. Space is reserved even when the index is beyond the image count. For
    // example, 16-pixel images give o = 18, and with FHorzOffset 30 the plain text starts 12
    // pixels left of TR.
    const int imageIndex = FOwnerListBox->GetImageIndex() >= 0 ? FOwnerListBox->GetImageIndex() : Index;
    if (imageIndex < images->GetCount())
      images->Draw(Canvas, TR.left - FHorzOffset, TR.top + RectHeight(TR) / 2 - images->GetHeight() / 2, imageIndex,
                   true);
    o = images->GetWidth() + 2;
  }
  Canvas->GetBrush()->SetStyle(bsClear);
  const String text = GetItems()->Get(Index);
  TStrings* tabs = FOwnerListBox ? FOwnerListBox->GetTabWidths() : nullptr;
  // Tab stops apply only to a single-column list. In the default look, the tabbed text is placed
  // in the whole bitmap rather than in TR.
  if (tabs && tabs->GetCount() > 0 && GetColumns() == 0)
    DrawTabbedText(text, tabs, Canvas, DefaultLook ? Rect(0, 0, W, H) : TR, o);
  else
    DrawTextVCenteredOffset(Canvas, text, TR, o - FHorzOffset);
}

void TskListBox::DrawDefaultItem(TCanvas* Canvas, int Index, TOwnerDrawState State, const TRect& R)
{
  const int w = RectWidth(R), h = RectHeight(R);
  // An index outside the items or an empty rectangle paints nothing, so that area keeps whatever
  // was there before.
  if (Index < 0 || Index > GetCount() - 1 || w <= 0 || h <= 0)
    return;
  TBitmap b;
  b.SetSize(w, h);
  TCanvas* c = b.GetCanvas();
  SetDefaultItemFont(c);
  c->GetBrush()->SetStyle(bsSolid);
  if (State & odSelected) {
    c->GetBrush()->SetColor(clHighlight);
    c->GetFont()->SetColor(clHighlightText);
  } else {
    c->GetBrush()->SetColor(clWindow);
    c->GetFont()->SetColor(FOwnerListBox ? FOwnerListBox->GetFont()->GetColor() : GetFont()->GetColor());
  }
  c->FillRect(Rect(0, 0, w, h));
  // The text area is inset 2 pixels on each side, in the bitmap's coordinates rather than R's.
  const TRect tr = Rect(2, 0, w - 2, h);
  // OnDrawItem replaces only the content; the fill before it and the dotted focus rectangle after
  // it are still drawn.
  if (FOwnerListBox && FOwnerListBox->OnDrawItem)
    FOwnerListBox->OnDrawItem(c, Index, w, h, tr, State);
  else
    DrawItemContent(c, Index, tr, w, h, true);
  if (State & odFocused)
    DrawDottedFocusRect(c, Rect(0, 0, w, h));
  Canvas->Draw(R.left, R.top, &b);
}

void TskListBox::DrawSkinItem(TCanvas* Canvas, int Index, TOwnerDrawState State, const TRect& R)
{
  TBitmap* picture = FOwnerListBox->Picture;
  const TskListBoxLook& look = FOwnerListBox->GetLook();
  // The bitmap is as high as the record's item picture, not as R, and it is drawn at R's top-left
  // corner. Focused but not selected uses the normal picture plus a dotted rectangle. Focused and
  // selected uses FocusItemRect, selected uses ActiveItemRect, and a plain item never gets the
  // stretch effect.
  const int w = RectWidth(R), ih = RectHeight(look.ItemRect);
  if (!picture || Index < 0 || Index > GetCount() - 1 || w <= 0 || ih <= 0 || RectWidth(look.ItemRect) <= 0)
    return;
  TBitmap b;
  const bool focused = (State & odFocused) != 0, selected = (State & odSelected) != 0;
  const bool stretch = FOwnerListBox->StretchEffect;
  if (focused && !selected) {
    BuildHorzSkinBitmap(look.ItemLeftOffset, look.ItemRightOffset, &b, picture, look.ItemRect, w, ih, stretch);
    TCanvas fresh;
    b.GetCanvas()->GetFont()->SetColor(fresh.GetFont()->GetColor());
    DrawDottedFocusRect(b.GetCanvas(), Rect(0, 0, w, ih));
  } else if (focused) {
    BuildHorzSkinBitmap(look.ItemLeftOffset, look.ItemRightOffset, &b, picture, look.FocusItemRect, w, ih, stretch);
  } else if (selected) {
    BuildHorzSkinBitmap(look.ItemLeftOffset, look.ItemRightOffset, &b, picture, look.ActiveItemRect, w, ih, stretch);
  } else {
    BuildHorzSkinBitmap(look.ItemLeftOffset, look.ItemRightOffset, &b, picture, look.ItemRect, w, ih, false);
  }
  TRect tr = look.ItemTextRect;
  // The text area widens by as much as the item is wider than the record's picture. For example,
  // ItemRect width 100, ItemTextRect right 95 and w 180 give right 175.
  tr.right += w - RectWidth(look.ItemRect);
  TCanvas* c = b.GetCanvas();
  SetSkinItemFont(c, State);
  if (FOwnerListBox->OnDrawItem) {
    FOwnerListBox->OnDrawItem(c, Index, w, ih, tr, State);
  } else {
    if (focused && look.ShowFocus)
      DrawDottedFocusRect(c, Rect(0, 0, w, ih));
    DrawItemContent(c, Index, tr, w, ih, false);
  }
  Canvas->Draw(R.left, R.top, &b);
}

void TskListBox::DrawStretchItem(TCanvas* Canvas, int Index, TOwnerDrawState State, const TRect& R)
{
  TBitmap* picture = FOwnerListBox->Picture;
  const TskListBoxLook& look = FOwnerListBox->GetLook();
  const int w = RectWidth(R), h = RectHeight(R);
  if (!picture || Index < 0 || Index > GetCount() - 1 || w <= 0 || h <= 0 || RectWidth(look.ItemRect) <= 0 ||
      RectHeight(look.ItemRect) <= 0)
    return;
  TBitmap b;
  b.SetSize(w, h);
  TRect cr = look.ItemTextRect;
  InflateRect(&cr, -1, -1);
  const bool focused = (State & odFocused) != 0, selected = (State & odSelected) != 0;
  // The record's text rectangle, shrunk by 1 pixel on each side, is passed to BuildSkinBitmap
  // together with the picture rectangle for the state.
  BuildSkinBitmap(&b, picture, focused ? look.FocusItemRect : selected ? look.ActiveItemRect : look.ItemRect, cr, true);
  TRect tr = look.ItemTextRect;
  // The text area grows in both directions with the item. For example, a record item of 100x20 and
  // an item of 180x30 add 80 to the right edge and 10 to the bottom.
  tr.right += w - RectWidth(look.ItemRect);
  tr.bottom += h - RectHeight(look.ItemRect);
  TCanvas* c = b.GetCanvas();
  SetSkinItemFont(c, State);
  // A focused item uses FocusFontColor even when it is not selected, overriding SetSkinItemFont's
  // choice.
  if (focused)
    c->GetFont()->SetColor(look.FocusFontColor);
  if (FOwnerListBox->OnDrawItem) {
    FOwnerListBox->OnDrawItem(c, Index, w, h, tr, State);
  } else {
    if (focused && look.ShowFocus)
      DrawDottedFocusRect(c, Rect(0, 0, w, h));
    DrawItemContent(c, Index, tr, w, h, false);
  }
  Canvas->Draw(R.left, R.top, &b);
}

// --- tab stops -------------------------------------------------------------------------------

int TskListBox::TabStopValue(const String& S)
{
  // At most 9 digits are accepted, so the result always fits an int (999999999). Any sign, space
  // or other character gives 0: "40" gives 40, " 40" gives 0.
  if (S.empty() || S.size() > 9)
    return 0;
  int v = 0;
  for (char ch : S) {
    if (ch < '0' || ch > '9')
      return 0;
    v = v * 10 + (ch - '0');
  }
  return v;
}

void TskListBox::DrawTabbedText(const String& Text, TStrings* TabWidths, TCanvas* Canvas, const TRect& R, int O)
{
  // Only the first ten lines are used, and a line that is not a number becomes a stop of 0.
  INT stops[10] = {};
  const int n = std::min(TabWidths->GetCount(), 10);
  for (int i = 0; i < n; ++i)
    stops[i] = TabStopValue(TabWidths->Get(i));
  const int y = R.top + RectHeight(R) / 2 - Canvas->TextHeight(Text) / 2;
  // The text is centred vertically and starts 2 pixels past R.left plus O. A tab origin of 0
  // measures the stops from the canvas's x = 0.
  TabbedTextOut(Canvas->GetHandle(), O + R.left + 2, y, Text.c_str(), static_cast<int>(Text.size()), n, stops, 0);
}
