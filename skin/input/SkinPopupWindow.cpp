/*
 * Builds, places, paints and drives one level (one drop-down window) of a skinned popup menu.
 * Popup or PopupMerged goes through Fill to Build, which creates the entries and then runs
 * SizeLevel, ComputeFrame, Layout and, with a mask, BuildRegion. Placement then picks the screen
 * position and ShowLevel shows the window. The painting, pointer, timer and key handlers share
 * TopIndex, VisibleCount, ItemIndex and ScrollDirection. The FAlive flag is cleared in the
 * destructor, and handlers that call entries or the menu copy it first and check it afterwards,
 * because those calls can destroy this level.
 */
#include "skin/input/SkinPopupWindow.h"

#include <algorithm>

#include "platform/rtl/SyncObjs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinGlyphs.h"
#include "skin/foundation/SkinImages.h"
#include "skin/foundation/SkinLayered.h"
#include "skin/foundation/SkinRegions.h"
#include "skin/foundation/SkinStripImages.h"
#include "skin/input/SkinMenu.h"

namespace {

// Height in pixels of each scroll-marker band at the top and bottom of the items area; the bands
// are reserved only when the level is Scrollable.
constexpr int MarkerHeight = 10;
// Id of the Win32 timer set on this window's handle for auto-scrolling; WndProc matches WM_TIMER
// against it.
constexpr UINT_PTR ScrollTimerId = 1;

// Bounds-checked picture lookup: null data, a negative index (such as the -1 used for "no
// picture") or an index past the list all give null.
TBitmap* PictureAt(TskSkinData* Data, int Index)
{
  if (!Data || Index < 0 || Index >= static_cast<int>(Data->ActivePictures.size()))
    return nullptr;
  return Data->ActivePictures[static_cast<std::size_t>(Index)];
}

// Tries the object named First, then Second; gives null if neither exists or if the found object
// is not a menu-item record.
TskDataSkinMenuItem* MenuItemObject(TskSkinData* Data, const char* First, const char* Second)
{
  if (!Data)
    return nullptr;
  int i = Data->GetObjectIndex(First);
  if (i < 0)
    i = Data->GetObjectIndex(Second);
  if (i < 0)
    return nullptr;
  return dynamic_cast<TskDataSkinMenuItem*>(Data->ObjectList[static_cast<std::size_t>(i)]);
}

} // namespace

// The level is skinned only when a record with a window picture is given, the menu exists and the
// picture is non-empty; PopupRecord is assigned only in that case, and the rest of the code tests
// PopupRecord to choose skinned or default drawing.
TskSkinPopupWindow::TskSkinPopupWindow(TskSkinMenu* AMenu, TskDataSkinPopupWindow* APopupRecord)
    : TCustomControl(AMenu), Menu(AMenu)
{
  // The menu keeps the pointer itself: no capture of the class library on a press.
  SetControlStyle((GetControlStyle() | csAcceptsControls | csNoDesignVisible | csReplicatable) & ~csCaptureMouse);
  SetCtl3D(false);
  SetParentCtl3D(false);
  SetVisible(false);
  if (APopupRecord && APopupRecord->windowpictureindex != -1 && Menu) {
    SkinData = Menu->SkinData;
    WindowPicture = PictureAt(SkinData, APopupRecord->windowpictureindex);
    MaskPicture = PictureAt(SkinData, APopupRecord->maskpictureindex);
    // A frame without its picture has no geometry to lay out: such a level takes the default look.
    if (WindowPicture && !WindowPicture->Empty())
      PopupRecord = APopupRecord;
    else {
      // Clearing SkinData as well keeps the cursor change and the item-record lookup in Build from
      // running for this level.
      SkinData = nullptr;
      WindowPicture = MaskPicture = nullptr;
    }
  }
  // The level keeps its own copy of the blend settings; ShowLevel, FadeIn and PaintLevel read
  // these copies.
  if (Menu) {
    AlphaBlend = Menu->AlphaBlend;
    AlphaBlendValue = Menu->AlphaBlendValue;
    AlphaBlendAnimation = Menu->AlphaBlendAnimation;
  }
  // Creates a disabled timer owned by this control whose tick calls the given member function; the
  // interval is in milliseconds.
  auto timer = [this](Cardinal Interval, void (TskSkinPopupWindow::*Handler)()) {
    auto* t = new TTimer(this);
    t->SetEnabled(false);
    t->SetInterval(Interval);
    t->SetOnTimer([this, Handler](TObject*) { (this->*Handler)(); });
    return t;
  };
  // The mouse is polled every 50 ms, item animation steps every 20 ms, and the delayed show used
  // for software blending waits 100 ms.
  MouseTimer = timer(50, &TskSkinPopupWindow::MouseTimerTick);
  AnimationTimer = timer(20, &TskSkinPopupWindow::AnimationTimerTick);
  ShowTimer = timer(100, &TskSkinPopupWindow::ShowTimerTick);
  // Receives the screen area under the level before it is shown, for blending on systems without
  // layered windows.
  ScreenCapture = std::make_unique<TBitmap>();
}

// FAlive is cleared first so any handler further up the stack that holds a copy sees the level as
// gone; the scroll timer and the capture belong to the window handle, so they are released here
// before the window goes away.
TskSkinPopupWindow::~TskSkinPopupWindow()
{
  *FAlive = false;
  if (HandleAllocated() && FScrollTimerOn)
    KillTimer(GetHandle(), ScrollTimerId);
  if (HandleAllocated() && GetCapture() == GetHandle())
    ReleaseCapture();
  Items.clear();
  delete MouseTimer;
  MouseTimer = nullptr;
  delete AnimationTimer;
  AnimationTimer = nullptr;
  delete ShowTimer;
  ShowTimer = nullptr;
  ScreenCapture.reset();
  ScreenCaptureBits.reset();
  BackgroundCopy.reset();
}

// A bare popup window with the tool-window extended style; the drop shadow class style is added
// only on XP or later.
void TskSkinPopupWindow::CreateParams(TCreateParams& Params)
{
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP;
  Params.ExStyle = WS_EX_TOOLWINDOW;
  Params.WindowClass.style |= CS_SAVEBITS;
  if (IsWindowsXPOrLater())
    Params.WindowClass.style |= CS_DROPSHADOW;
}

// Uses the menu's work area when there is a menu, otherwise the desktop work area.
TRect TskSkinPopupWindow::WorkArea() const
{
  if (Menu)
    return Menu->MenuWorkArea;
  TRect r = NullRect();
  GetDesktopWorkArea(true, r);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Filling, sizing, layout

void TskSkinPopupWindow::Popup(const TRect& R, TMenuItem* Item, bool OpenAbove, bool SubMenu, int StartIndex)
{
  Fill(R, Item, nullptr, OpenAbove, SubMenu, StartIndex, false);
}

// The merged form appends the visible children of OtherItem after those of Item in the same level.
void TskSkinPopupWindow::PopupMerged(const TRect& R, TMenuItem* Item, TMenuItem* OtherItem, bool OpenAbove,
                                     bool SubMenu, int StartIndex)
{
  Fill(R, Item, OtherItem, OpenAbove, SubMenu, StartIndex, true);
}

// Visible children from index From onward each become one entry; a negative From is treated as 0,
// and a From past the end adds nothing. The action update runs first so the caption and state are
// current when the entry is created and measured.
void TskSkinPopupWindow::AddEntries(TMenuItem* Item, int From)
{
  if (!Item)
    return;
  for (int i = std::max(From, 0); i < Item->GetCount(); ++i) {
    TMenuItem* sub = Item->GetItem(i);
    if (!sub->GetVisible())
      continue;
    if (sub->GetAction())
      sub->GetAction()->Update();
    Items.push_back(std::make_unique<TskSkinMenuItem>(this, ItemRecord, sub));
  }
}

// When Build returns false the level was closed while messages were pumped, so nothing is placed
// or shown.
void TskSkinPopupWindow::Fill(const TRect& R, TMenuItem* Item, TMenuItem* OtherItem, bool OpenAbove, bool SubMenu,
                              int StartIndex, bool Merged)
{
  if (!Build(Item, OtherItem, StartIndex, Merged))
    return;
  const TPoint p = Placement(R, OpenAbove, SubMenu);
  PopupX = p.x;
  PopupY = p.y;
  ShowLevel();
}

// Only the first, fading opening pumps messages; FAlive is copied before that because the pumped
// messages may destroy this level.
bool TskSkinPopupWindow::Build(TMenuItem* Item, TMenuItem* OtherItem, int StartIndex, bool Merged)
{
  if (Menu && IsWindows2000OrLater() && Menu->AlphaBlend && Menu->AlphaBlendAnimation && Menu->FirstOpen) {
    // Pending messages may close the menu (and this level) meanwhile.
    std::shared_ptr<bool> alive = FAlive;
    Application->ProcessMessages();
    // Besides destruction, the level also counts as closed when IndexOfLevel is not below
    // LevelCount.
    if (!*alive || (Menu && Menu->IndexOfLevel(this) >= Menu->LevelCount()))
      return false;
  }
  // Entries from an earlier filling are dropped before rebuilding.
  Items.clear();
  TCanvas* c = GetCanvas();
  // The menu-item record is looked up only for a skinned frame; "MENUITEM" is tried before
  // "menuitem".
  ItemRecord = PopupRecord ? MenuItemObject(SkinData, "MENUITEM", "menuitem") : nullptr;
  // A record whose picture is missing (or whose entry rectangle is empty) cannot size entries:
  // the level then lays out and draws its entries in the default look inside its skinned frame.
  if (ItemRecord) {
    const int index = ItemRecord->activepictureindex;
    if (!PictureAt(SkinData, index) || RectHeight(ItemRecord->skinrect) <= 0)
      ItemRecord = nullptr;
  }
  // The skin font is used only with a valid item record and UseSkinFont; its charset still comes
  // from the default menu font.
  if (ItemRecord && Menu && Menu->UseSkinFont) {
    c->GetFont()->SetHeight(ItemRecord->fontheight);
    c->GetFont()->SetStyle(ItemRecord->fontstyle);
    c->GetFont()->SetName(ItemRecord->fontname);
    c->GetFont()->SetCharset(Menu->DefMenuItemFont->GetCharset());
  } else if (Menu) {
    c->GetFont()->Assign(Menu->DefMenuItemFont.get());
  }
  // For a merged level the charset is overridden again, from the skin's resource string data when
  // present, otherwise from the default font.
  if (Merged && Menu) {
    if (Menu->SkinData && Menu->SkinData->GetResourceStrData())
      c->GetFont()->SetCharset(Menu->SkinData->GetResourceStrData()->CharSet);
    else
      c->GetFont()->SetCharset(Menu->DefMenuItemFont->GetCharset());
  }
  TMenu* parentMenu = Item ? Item->GetParentMenu() : nullptr;
  // RethinkLines runs before the entries are built, so AddEntries sees separator visibility
  // already adjusted by automatic line reduction.
  if (Item && parentMenu && parentMenu->GetAutoLineReduction() == maAutomatic)
    Item->RethinkLines();
  Images = parentMenu ? parentMenu->GetImages() : nullptr;
  AddEntries(Item, StartIndex);
  if (Merged && OtherItem) {
    if (OtherItem->GetParentMenu() && OtherItem->GetParentMenu()->GetAutoLineReduction() == maAutomatic)
      OtherItem->RethinkLines();
    // StartIndex counts across both lists, using Item's full child count (hidden children
    // included): with 5 children in Item, StartIndex 7 starts OtherItem at child 2, and StartIndex
    // 3 starts it at 0.
    AddEntries(OtherItem, std::max(0, StartIndex - (Item ? Item->GetCount() : 0)));
  }
  // The order matters: SizeLevel sets the window size, ComputeFrame needs that size, Layout needs
  // ItemsRect, and BuildRegion needs the corner points.
  SizeLevel();
  ComputeFrame();
  Layout();
  if (MaskPicture)
    BuildRegion();
  return true;
}

// Without an item record, a separator is 4 px and any other entry is DefMenuItemHeight, or 20 px
// when there is no menu.
int TskSkinPopupWindow::EntryHeight(const TskSkinMenuItem* Entry) const
{
  const bool separator = Entry->IsSeparator();
  if (ItemRecord)
    return separator ? RectHeight(ItemRecord->dividerrect) : RectHeight(ItemRecord->skinrect);
  return separator ? 4 : (Menu ? Menu->DefMenuItemHeight : 20);
}

// Resets scrolling, then measures the widest caption; a shortcut's text is appended after two
// spaces so the caption and shortcut columns both fit.
void TskSkinPopupWindow::SizeLevel()
{
  TopIndex = 0;
  VisibleCount = ItemCount();
  Scrollable = false;
  LimitedByMax = false;
  TCanvas* c = GetCanvas();
  int widest = 0;
  for (const auto& entry : Items) {
    String text = entry->MenuItem->GetCaption();
    if (entry->MenuItem->GetShortCut() != 0)
      text += "  " + ShortCutToText(entry->MenuItem->GetShortCut());
    TRect r = NullRect();
    DrawWideText(c, MenuTextToWide(text), r, DT_CALCRECT);
    // Adds 2 px of slack to each measured text width.
    widest = std::max(widest, RectWidth(r) + 2);
  }
  // The image column is the image-list width plus 5, or 16 px when there is no image list.
  ImageColumnWidth = Images ? Images->GetWidth() + 5 : 16;
  const int pw = WindowPicture ? WindowPicture->GetWidth() : 0;
  const int ph = WindowPicture ? WindowPicture->GetHeight() : 0;
  int w = widest + 16 + ImageColumnWidth;
  int frameHeight = 6;
  if (PopupRecord) {
    const TRect& ir = PopupRecord->itemsrect;
    const int textMargins =
        ItemRecord ? ItemRecord->textrect.left + (RectWidth(ItemRecord->skinrect) - ItemRecord->textrect.right) : 10;
    // Frame margins come from the picture: with a 100 px picture and items from 5 to 95, the frame
    // adds 5 + 5 = 10 px. The text margins come from the record: textrect 4..46 in a 50 px
    // skinrect adds 4 + 4 = 8 px.
    w += textMargins + ir.left + (pw - ir.right);
    // Frame height is the part of the picture above and below the items area: ph -
    // (itemsrect.bottom - itemsrect.top).
    frameHeight = ph - ir.bottom + ir.top;
  } else {
    w += 10;
  }
  int sum = 0;
  for (const auto& entry : Items)
    sum += EntryHeight(entry.get());
  const int n = ItemCount();
  const int maxItems = Menu ? Menu->MaxMenuItemsInWindow : 0;
  int h;
  // With more entries than MaxMenuItemsInWindow, the height assumes every entry is a full item
  // (separators included) plus both markers; for example 20 px items, a limit of 10 and a 6 px
  // frame give 200 + 6 + 20 = 226.
  if (maxItems != 0 && maxItems < n) {
    const int itemHeight = ItemRecord ? RectHeight(ItemRecord->skinrect) : (Menu ? Menu->DefMenuItemHeight : 20);
    h = itemHeight * maxItems + frameHeight + 2 * MarkerHeight;
    Scrollable = true;
    LimitedByMax = true;
  } else {
    h = sum + frameHeight;
  }
  const TRect wa = WorkArea();
  // A level taller than the work area is cut to the work-area height; it scrolls, but LimitedByMax
  // stays false, which makes Placement put it at the top of the work area.
  if (RectHeight(wa) > 0 && h > RectHeight(wa)) {
    h = RectHeight(wa);
    Scrollable = true;
  }
  // Only the size changes here; Placement and ShowLevel supply the position.
  SetBounds(GetLeft(), GetTop(), w, h);
}

// The record's right and bottom points are in picture coordinates, so they shift by the growth of
// the window over the picture: with pw 100, w 180 and righttoppoint.x 90, RightTopPoint.x is 170.
void TskSkinPopupWindow::ComputeFrame()
{
  const int w = GetWidth();
  const int h = GetHeight();
  if (!PopupRecord) {
    ItemsRect = Rect(3, 3, w - 3, h - 3);
    return;
  }
  const int pw = WindowPicture->GetWidth();
  const int ph = WindowPicture->GetHeight();
  const TskDataSkinPopupWindow* p = PopupRecord;
  LeftTopPoint = p->lefttoppoint;
  RightTopPoint = Point(w + p->righttoppoint.x - pw, p->righttoppoint.y);
  LeftBottomPoint = Point(p->leftbottompoint.x, h + p->leftbottompoint.y - ph);
  RightBottomPoint = Point(w + p->rightbottompoint.x - pw, h + p->rightbottompoint.y - ph);
  ItemsRect = Rect(p->itemsrect.left, p->itemsrect.top, w + p->itemsrect.right - pw, h + p->itemsrect.bottom - ph);
}

// Stacks entries downward from TopIndex inside ItemsRect, minus the marker bands when scrolling.
void TskSkinPopupWindow::Layout()
{
  int top = ItemsRect.top;
  int bottom = ItemsRect.bottom;
  if (Scrollable) {
    top += MarkerHeight;
    bottom -= MarkerHeight;
  }
  VisibleCount = 0;
  for (int i = TopIndex; i < ItemCount(); ++i) {
    TskSkinMenuItem* entry = Item(i);
    const int h = EntryHeight(entry);
    entry->ObjectRect = Rect(ItemsRect.left, top, ItemsRect.right, top + h);
    // The entry that overflows still gets its rectangle, but it is not marked visible and is not
    // counted.
    if (top + h > bottom)
      break;
    entry->Visible = true;
    ++VisibleCount;
    top += h;
  }
  // When scrolling, every entry outside TopIndex..TopIndex+VisibleCount-1 is hidden so hit-testing
  // and painting skip it.
  if (Scrollable)
    for (int i = 0; i < ItemCount(); ++i)
      if (i < TopIndex || i >= TopIndex + VisibleCount)
        Item(i)->Visible = false;
}

// Counts trailing entries upward from ItemsRect.bottom - MarkerHeight while the running value
// stays at or above MarkerHeight, and returns the index of the first one counted. With
// ItemsRect.bottom 210 and 20 px entries the value runs 180, 160, ..., 20, so 9 entries count; 30
// entries give 21.
int TskSkinPopupWindow::LastTopIndex() const
{
  int a = ItemsRect.bottom - MarkerHeight;
  int count = 0;
  for (int i = ItemCount() - 1; i >= 0; --i) {
    a -= EntryHeight(Item(i));
    if (a < MarkerHeight)
      break;
    ++count;
  }
  return ItemCount() - count;
}

// True while the last visible index is below the last entry, that is while TopIndex + VisibleCount
// < ItemCount.
bool TskSkinPopupWindow::CanScrollDown() const { return TopIndex + VisibleCount - 1 < ItemCount() - 1; }

// Builds the window shape from the mask picture, stretched with the same corner points as the
// frame; after SetWindowRgn succeeds the system owns the region, and TRUE redraws the window.
void TskSkinPopupWindow::BuildRegion()
{
  const TskDataSkinPopupWindow* p = PopupRecord;
  HRGN rgn = nullptr;
  CreateFrameRegion(rgn, p->lefttoppoint, p->righttoppoint, p->leftbottompoint, p->rightbottompoint, p->itemsrect,
                    LeftTopPoint, RightTopPoint, LeftBottomPoint, RightBottomPoint, ItemsRect, MaskPicture,
                    GetWidth(), GetHeight());
  if (rgn)
    SetWindowRgn(GetHandle(), rgn, TRUE);
}

// ---------------------------------------------------------------------------------------------
// Placement and showing

TPoint TskSkinPopupWindow::Placement(const TRect& R, bool OpenAbove, bool SubMenu) const
{
  // Picks the top-left corner for the level next to the anchor rectangle R (the owner item or the
  // click area) inside the work area. A level cut to the work-area height always starts at the
  // work-area top.
  const TRect wa = WorkArea();
  const int w = GetWidth();
  const int h = GetHeight();
  const int mid = wa.top + RectHeight(wa) / 2;
  bool flipped = false;
  const bool fullHeight = Scrollable && !LimitedByMax;
  int y;
  if (fullHeight) {
    y = wa.top;
  } else if (SubMenu) {
    // A submenu lines its items area up with R.top: with R.top 300 and ItemsRect.top 4, y is 296.
    // If it does not fit, a level anchored in the upper half is pinned to the work-area bottom;
    // otherwise its bottom is aligned with R.bottom, but not above the work-area top.
    if (R.top + h - ItemsRect.top <= wa.bottom)
      y = R.top - ItemsRect.top;
    else if (R.top < mid)
      y = wa.bottom - h;
    else
      y = std::max(R.bottom - h + ItemsRect.top, static_cast<int>(wa.top));
  } else if (OpenAbove) {
    // Opening upward is preferred, then opening below R; when neither fits the level is pinned to
    // one edge and flagged as flipped so it moves sideways instead of covering R.
    if (R.top - h >= wa.top) {
      y = R.top - h;
    } else if (R.top < mid && R.bottom + h <= wa.bottom) {
      y = R.bottom;
    } else if (R.top < mid) {
      y = wa.bottom - h;
      flipped = true;
    } else {
      y = wa.top;
      flipped = true;
    }
  } else {
    // Opening downward is preferred, then opening above R, with the same pinning and flipping when
    // neither fits.
    if (R.bottom + h <= wa.bottom) {
      y = R.bottom;
    } else if (R.top < mid) {
      y = wa.bottom - h;
      flipped = true;
    } else if (R.top - h >= wa.top) {
      y = R.top - h;
    } else {
      y = wa.top;
      flipped = true;
    }
  }
  int x;
  // Submenus, full-height levels and flipped levels go to the right of R when they fit, else to
  // its left: with R.right 500, w 200 and wa.right 800, x is 501.
  if (SubMenu || fullHeight || flipped) {
    x = R.right + w + 1 <= wa.right ? R.right + 1 : R.left - w - 1;
  } else if (R.left + w > wa.right) {
    x = wa.right - w;
  } else if (R.left < wa.left) {
    x = wa.left;
  } else {
    x = R.left;
  }
  return Point(x, y);
}

// Stops all three timers and any auto-scroll before hiding, so no tick runs on a hidden level.
void TskSkinPopupWindow::HideLevel()
{
  MouseTimer->SetEnabled(false);
  AnimationTimer->SetEnabled(false);
  ShowTimer->SetEnabled(false);
  ScrollDirection = 0;
  if (FScrollTimerOn && HandleAllocated())
    KillTimer(GetHandle(), ScrollTimerId);
  FScrollTimerOn = false;
  if (!HandleAllocated()) {
    SetVisible(false);
    return;
  }
  HWND wnd = GetHandle();
  if (GetCapture() == wnd)
    ReleaseCapture();
  // A level has no parent control: Visible alone leaves its window on the screen.
  if (IsWindowVisible(wnd))
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetVisible(false);
}

// Without layered windows, blending is done in software: the ShowTimer tick first captures the
// screen under the level, so showing is deferred to it.
void TskSkinPopupWindow::ShowLevel()
{
  const bool layered = IsWindows2000OrLater();
  if (AlphaBlend && !layered) {
    ShowTimer->SetEnabled(true);
    return;
  }
  if (PopupRecord && PopupRecord->cursorindex != -1 && SkinData)
    SetCursor(static_cast<TCursor>(SkinData->StartCursorIndex + PopupRecord->cursorindex));
  // Fading happens only on the menu's first opening; later levels and reopenings appear at the set
  // alpha at once.
  const bool fade = Menu && layered && Menu->AlphaBlend && Menu->AlphaBlendAnimation && Menu->FirstOpen;
  SetBounds(PopupX, PopupY, GetWidth(), GetHeight());
  HWND wnd = GetHandle();
  if (layered && Menu && Menu->AlphaBlend) {
    SetWindowLongA(wnd, GWL_EXSTYLE, GetWindowLongA(wnd, GWL_EXSTYLE) | static_cast<LONG>(WS_EX_LAYERED));
    // A fading level starts fully transparent so FadeIn can raise it.
    SetLayeredAlpha(wnd, fade ? 0 : AlphaBlendValue);
  }
  SetWindowPos(wnd, HWND_TOPMOST, PopupX, PopupY, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetVisible(true);
  if (fade)
    FadeIn();
  // The first level holds the pointer: presses outside the menu reach it and close the menu.
  if (Menu && Menu->IndexOfLevel(this) == 0)
    SetCapture(wnd);
  MouseTimer->SetEnabled(true);
  // The first selectable entry is marked as selected on open.
  SelectFirst(true);
}

// Raises the alpha in steps of target/15, at least 1, whenever more than 5 ms of tick count have
// passed; a target of 200 gives steps of 13, so 16 steps end at 200 (the last step is clamped).
// FadeSteps records each value set.
void TskSkinPopupWindow::FadeIn()
{
  // A busy loop on the GUI thread: no message is handled meanwhile, so the level cannot go away.
  FadeSteps.clear();
  const int target = AlphaBlendValue;
  const int step = std::max(target / 15, 1);
  int alpha = 0;
  Cardinal last = GetTickCount();
  while (alpha < target) {
    const Cardinal now = GetTickCount();
    if (now - last <= 5)
      continue;
    last = now;
    alpha = std::min(alpha + step, target);
    SetLayeredAlpha(GetHandle(), alpha);
    FadeSteps.push_back(alpha);
  }
}

// ItemIndex stays -1 when no entry is selectable.
void TskSkinPopupWindow::SelectFirst(bool MarkOnOpen)
{
  ItemIndex = -1;
  for (int i = 0; i < ItemCount(); ++i) {
    TskSkinMenuItem* entry = Item(i);
    if (!entry->IsSelectable())
      continue;
    ItemIndex = i;
    entry->SelectedOnOpen = MarkOnOpen;
    entry->Select(true);
    return;
  }
}

// The check at the top drops a tick that arrives after the timer was disabled. The capture is one
// pixel larger than the level and is taken before the window appears, so it holds what lies
// underneath.
void TskSkinPopupWindow::ShowTimerTick()
{
  if (!ShowTimer->GetEnabled())
    return;
  ScreenCapture->SetPixelFormat(pf24bit);
  ScreenCapture->SetSize(GetWidth() + 1, GetHeight() + 1);
  CopyScreenToBitmap(PopupX, PopupY, ScreenCapture.get());
  ScreenCaptureBits = TskEffectBmp::CreateFromBitmap(ScreenCapture->GetHandle());
  if (PopupRecord && PopupRecord->cursorindex != -1 && SkinData)
    SetCursor(static_cast<TCursor>(SkinData->StartCursorIndex + PopupRecord->cursorindex));
  SetBounds(PopupX, PopupY, GetWidth(), GetHeight());
  SetWindowPos(GetHandle(), HWND_TOPMOST, PopupX, PopupY, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetVisible(true);
  if (Menu && Menu->IndexOfLevel(this) == 0)
    SetCapture(GetHandle());
  MouseTimer->SetEnabled(true);
  std::shared_ptr<bool> alive = FAlive;
  // Entry 0 is selected directly, without the selectability test that SelectFirst uses.
  if (ItemCount() > 0) {
    TskSkinMenu::TBusy busy(Menu);
    ItemIndex = 0;
    Item(0)->Select(true);
  }
  // Selecting can close and destroy this level, so the timer is touched only if the level still
  // exists.
  if (*alive)
    ShowTimer->SetEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// Painting

void TskSkinPopupWindow::BuildBackground(TBitmap* Target, bool FillMiddle)
{
  // Skinned frames are nine-slice stretched from the window picture; FillMiddle decides whether
  // the middle is painted too.
  const int w = GetWidth();
  const int h = GetHeight();
  Target->SetPixelFormat(pf24bit);
  Target->SetSize(w, h);
  TCanvas* c = Target->GetCanvas();
  if (PopupRecord) {
    const TskDataSkinPopupWindow* p = PopupRecord;
    BuildNineSliceBitmapStretched(p->lefttoppoint, p->righttoppoint, p->leftbottompoint, p->rightbottompoint,
                                  p->itemsrect, LeftTopPoint, RightTopPoint, LeftBottomPoint, RightBottomPoint,
                                  ItemsRect, Target, WindowPicture,
                                  Rect(0, 0, WindowPicture->GetWidth(), WindowPicture->GetHeight()), w, h, FillMiddle,
                                  p->leftstretch, p->topstretch, p->rightstretch, p->bottomstretch, p->stretcheffect,
                                  p->stretchtype);
    // Entries in the default look inside a skinned frame (no menu-item record) sit on the window
    // colour when the frame leaves the middle unpainted.
    if (!ItemRecord && !FillMiddle) {
      c->GetBrush()->SetStyle(bsSolid);
      c->GetBrush()->SetColor(clWindow);
      c->FillRect(ItemsRect);
    }
    return;
  }
  // The default look has a button-face band for the image column (the column width plus 3, or 22
  // px without images), window colour elsewhere, and a shadow border with an inner window-colour
  // border.
  const int band = Images ? ImageColumnWidth + 3 : 22;
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(clBtnFace);
  c->FillRect(Rect(0, 0, band, h));
  c->GetBrush()->SetColor(clWindow);
  c->FillRect(Rect(band, 0, w, h));
  c->GetBrush()->SetColor(clBtnShadow);
  c->FrameRect(Rect(0, 0, w, h));
  c->GetBrush()->SetColor(clWindow);
  c->FrameRect(Rect(1, 1, w - 1, h - 1));
}

// Runs on WM_ERASEBKGND and draws everything into a bitmap, then copies it out in one BitBlt. The
// middle is filled only when scrolling, because then gaps can remain under the entries.
void TskSkinPopupWindow::PaintLevel(HDC DC)
{
  const int w = GetWidth();
  const int h = GetHeight();
  if (w <= 0 || h <= 0)
    return;
  auto b = std::make_unique<TBitmap>();
  BuildBackground(b.get(), Scrollable);
  // Software blending mixes the frame with the captured screen using the factor 1 -
  // AlphaBlendValue/255, which is 0 at 255 and about 0.5 at 128.
  if (AlphaBlend && !IsWindows2000OrLater() && ScreenCaptureBits) {
    std::unique_ptr<TskEffectBmp> bits = TskEffectBmp::CreateFromBitmap(b->GetHandle());
    auto under = std::make_unique<TskEffectBmp>(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        under->SetPixel(x, y, ScreenCaptureBits->GetPixel(x, y));
    bits->Morph(under.get(), 1.0 - AlphaBlendValue / 255.0);
    bits->Draw(b->GetCanvas()->GetHandle(), 0, 0);
  }
  // A fully painted background copy is kept for inactive-transparent items; DrawMarker copies from
  // it.
  if (PopupRecord && ItemRecord && ItemRecord->inactivetransparent) {
    if (!BackgroundCopy)
      BackgroundCopy = std::make_unique<TBitmap>();
    BuildBackground(BackgroundCopy.get(), true);
  }
  int lastBottom = ItemsRect.top;
  // Only the window of entries set by Layout is drawn, and lastBottom tracks where the last one
  // ended.
  for (int i = TopIndex; i < std::min(TopIndex + VisibleCount, ItemCount()); ++i) {
    Item(i)->Draw(b->GetCanvas());
    lastBottom = Item(i)->ObjectRect.bottom;
  }
  if (Scrollable) {
    // Without this, the gap under the last entry would keep the stretched frame middle instead of
    // the marker background.
    if (PopupRecord && lastBottom < ItemsRect.bottom - MarkerHeight) {
      // The gap under the last entry takes the marker background.
      DrawMarker(b->GetCanvas(), Rect(ItemsRect.left, lastBottom, ItemsRect.right, ItemsRect.bottom - MarkerHeight), 0);
    }
    DrawScrollMarkers(b->GetCanvas());
  }
  BitBlt(DC, 0, 0, w, h, b->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

// Direction 0 draws only the band background, 3 the up arrow and 4 the down arrow; an arrow uses
// the active colour when ScrollDirection matches (1 for up, 2 for down).
void TskSkinPopupWindow::DrawMarker(TCanvas* Canvas, const TRect& Band, int Direction)
{
  if (RectWidth(Band) <= 0 || RectHeight(Band) <= 0)
    return;
  if (PopupRecord) {
    // The band background uses the menu-item object even when Build dropped ItemRecord, so the
    // lookup here does not depend on ItemRecord.
    TskDataSkinMenuItem* object = MenuItemObject(SkinData, "menuitem", "MENUITEM");
    if (object) {
      if (ItemRecord && ItemRecord->inactivetransparent && BackgroundCopy) {
        Canvas->CopyRect(Band, BackgroundCopy->GetCanvas(), Band);
      } else if (TBitmap* picture = PictureAt(SkinData, object->activepictureindex)) {
        auto strip = std::make_unique<TBitmap>();
        strip->SetPixelFormat(pf24bit);
        BuildHorzSkinBitmap(object->itemleftoffset, object->itemrightoffset, strip.get(), picture, object->skinrect,
                            RectWidth(Band), RectHeight(Band), object->inactivestretcheffect);
        // The built strip may be shorter than the band, so at most its height is copied.
        const int hh = std::min(RectHeight(Band), strip->GetHeight());
        Canvas->CopyRect(Rect(Band.left, Band.top, Band.right, Band.top + hh), strip->GetCanvas(),
                         Rect(0, 0, RectWidth(Band), hh));
      }
    }
    if (Direction != 0) {
      const bool active = ScrollDirection == (Direction == 3 ? 1 : 2);
      DrawArrowGlyph(Canvas, Band, active ? PopupRecord->scrollmarkeractivecolor : PopupRecord->scrollmarkercolor,
                     Direction);
    }
    return;
  }
  if (Direction != 0) {
    const bool active = ScrollDirection == (Direction == 3 ? 1 : 2);
    DrawArrowGlyph(Canvas, Band, active ? clBtnText : clBtnShadow, Direction);
  }
}

// Without a skinned frame, the bands are rows 3..13 at the top and h-10..h-3 at the bottom, inset
// 3 px from the sides.
void TskSkinPopupWindow::DrawScrollMarkers(TCanvas* Canvas)
{
  if (PopupRecord) {
    DrawMarker(Canvas, Rect(ItemsRect.left, ItemsRect.top, ItemsRect.right, ItemsRect.top + MarkerHeight), 3);
    DrawMarker(Canvas, Rect(ItemsRect.left, ItemsRect.bottom - MarkerHeight, ItemsRect.right, ItemsRect.bottom), 4);
  } else {
    DrawMarker(Canvas, Rect(3, 3, GetWidth() - 3, 13), 3);
    DrawMarker(Canvas, Rect(3, GetHeight() - 10, GetWidth() - 3, GetHeight() - 3), 4);
  }
}

// ---------------------------------------------------------------------------------------------
// Messages and the mouse

void TskSkinPopupWindow::WndProc(TMessage& Message)
{
  // Entries and the manager may close levels while this message is handled; closed levels are
  // freed once the outermost call into the menu returns.
  std::unique_ptr<TskSkinMenu::TBusy> busy;
  if (Menu)
    busy = std::make_unique<TskSkinMenu::TBusy>(Menu);
  switch (Message.Msg) {
  // Clicking the level never activates it, so focus stays with the owner window.
  case WM_MOUSEACTIVATE:
    Message.Result = MA_NOACTIVATE;
    return;
  case WM_ERASEBKGND:
    // The whole level is painted during erase; a result of 1 tells the system the background is
    // handled.
    PaintLevel(reinterpret_cast<HDC>(Message.WParam));
    Message.Result = 1;
    return;
  case WM_CANCELMODE:
    // The pointer is wanted elsewhere (a press on the tray icon, a modal window): the menu closes,
    // as on a press outside it.
    if (Menu && Menu->IndexOfLevel(this) < Menu->LevelCount()) {
      Menu->CloseMenu();
      return;
    }
    break;
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
  case WM_MBUTTONUP:
    // While this level holds the capture it receives every press on the screen, so
    // PressWhileGrabbed routes them to whichever level is under the pointer.
    if (HandleAllocated() && GetCapture() == GetHandle()) {
      PressWhileGrabbed(Message);
      return;
    }
    break;
  default:
    break;
  }
  // The base handler can destroy the level, so the scroll tick runs only if it still exists.
  std::shared_ptr<bool> alive = FAlive;
  TCustomControl::WndProc(Message);
  if (*alive && Message.Msg == WM_TIMER && Message.WParam == ScrollTimerId)
    ScrollTimerTick();
}

// Coordinates are relative to the capturing level; they are turned into screen coordinates and
// matched against visible levels from the last in Levels backward. A press outside every level
// closes the menu, presses inside are ignored, and a release is passed to the level under it as
// MouseUp in that level's own coordinates.
void TskSkinPopupWindow::PressWhileGrabbed(const TMessage& Message)
{
  // The coordinates are cast to signed short because a captured pointer outside the window gives
  // negative values.
  POINT p{static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))};
  const TPoint screen = ClientToScreen(Point(p.x, p.y));
  TskSkinPopupWindow* target = nullptr;
  if (Menu)
    for (auto it = Menu->Levels.rbegin(); it != Menu->Levels.rend(); ++it)
      if (const TRect bounds = (*it)->GetBoundsRect(); (*it)->GetVisible() && PtInRect(&bounds, screen)) {
        target = *it;
        break;
      }
  const bool down =
      Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_RBUTTONDOWN || Message.Msg == WM_MBUTTONDOWN;
  if (!target) {
    if (down && Menu)
      Menu->CloseMenu();
    return;
  }
  if (down)
    return;
  const TMouseButton button =
      Message.Msg == WM_LBUTTONUP ? mbLeft : (Message.Msg == WM_RBUTTONUP ? mbRight : mbMiddle);
  const TPoint local = target->ScreenToClient(screen);
  target->MouseUp(button, KeysToShiftState(static_cast<Word>(Message.WParam)), local.x, local.y);
}

// The pointer is polled instead of tracked by messages, since only the first level holds the
// capture; unchanged positions are skipped.
void TskSkinPopupWindow::MouseTimerTick()
{
  if (!HandleAllocated() || !GetVisible())
    return;
  std::unique_ptr<TskSkinMenu::TBusy> busy;
  if (Menu)
    busy = std::make_unique<TskSkinMenu::TBusy>(Menu);
  POINT screen{};
  GetCursorPos(&screen);
  POINT p = screen;
  ::ScreenToClient(GetHandle(), &p);
  if (p.x == LastMouseX && p.y == LastMouseY)
    return;
  LastMouseX = p.x;
  LastMouseY = p.y;
  // WindowFromPoint matches only when no other window covers the point, so a deeper level over
  // this one takes the tracking.
  if (WindowFromPoint(screen) == GetHandle()) {
    TrackMouse(p.x, p.y);
  } else if (Scrollable) {
    // Leaving the window only clears the marker highlight; a running scroll timer then ticks with
    // no direction and does nothing.
    ScrollDirection = 0;
    DrawScrollMarkers(GetCanvas());
  }
}

// Hovering a marker band starts scrolling only from idle and only when that direction can move;
// moving into neither band stops scrolling.
void TskSkinPopupWindow::TrackMouse(int X, int Y)
{
  const TPoint pt = Point(X, Y);
  if (Scrollable) {
    const TRect up = PopupRecord ? Rect(ItemsRect.left, ItemsRect.top, ItemsRect.right, ItemsRect.top + MarkerHeight)
                                 : Rect(3, 3, GetWidth() - 3, 13);
    const TRect down = PopupRecord
                           ? Rect(ItemsRect.left, ItemsRect.bottom - MarkerHeight, ItemsRect.right, ItemsRect.bottom)
                           : Rect(3, GetHeight() - 10, GetWidth() - 3, GetHeight() - 3);
    if (PtInRect(&up, pt)) {
      if (ScrollDirection == 0 && CanScrollUp()) {
        ScrollDirection = 1;
        DrawScrollMarkers(GetCanvas());
        StartScroll();
      }
    } else if (PtInRect(&down, pt)) {
      if (ScrollDirection == 0 && CanScrollDown()) {
        ScrollDirection = 2;
        DrawScrollMarkers(GetCanvas());
        StartScroll();
      }
    } else if (ScrollDirection != 0) {
      StopScroll();
    }
  }
  if (Items.empty())
    return;
  // ItemIndex keeps its value when the pointer is over no visible entry.
  OldItemIndex = ItemIndex;
  for (int i = 0; i < ItemCount(); ++i)
    if (Item(i)->Visible && PtInRect(&Item(i)->ObjectRect, pt)) {
      ItemIndex = i;
      break;
    }
  if (ItemIndex >= ItemCount())
    ItemIndex = -1;
  // On the first move over an entry that was selected on open the flag is cleared, and an entry
  // with children is selected again with ByKey false.
  if (ItemIndex == OldItemIndex) {
    if (ItemIndex != -1 && Item(ItemIndex)->SelectedOnOpen) {
      TskSkinMenuItem* entry = Item(ItemIndex);
      entry->SelectedOnOpen = false;
      if (entry->MenuItem->GetCount() > 0)
        entry->Select(false);
    }
    return;
  }
  // The old entry is deselected before the new one is selected; Deselect can close levels, so the
  // new selection needs the level to still exist.
  std::shared_ptr<bool> alive = FAlive;
  if (OldItemIndex >= 0 && OldItemIndex < ItemCount() && Item(OldItemIndex)->IsSelectable())
    Item(OldItemIndex)->Deselect();
  if (*alive && ItemIndex >= 0 && Item(ItemIndex)->IsSelectable())
    Item(ItemIndex)->Select(false);
}

// The base MouseUp runs first and may destroy the level. TrackMouse then moves the selection to
// the pointer. Only a left release inside a visible, non-separator entry clicks it.
void TskSkinPopupWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  std::shared_ptr<bool> alive = FAlive;
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (!*alive)
    return;
  TskSkinMenu::TBusy busy(Menu);
  TrackMouse(X, Y);
  if (!*alive || ItemIndex == -1 || Button != mbLeft)
    return;
  bool inItem = false;
  for (const auto& entry : Items)
    if (entry->Visible && PtInRect(&entry->ObjectRect, Point(X, Y)))
      inItem = true;
  if (inItem && ItemIndex < ItemCount() && !Item(ItemIndex)->IsSeparator())
    Item(ItemIndex)->Click();
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void TskSkinPopupWindow::ScrollUp(bool Wrap)
{
  // At the top, Wrap jumps to the last page; without Wrap nothing changes and nothing is
  // repainted.
  if (TopIndex > 0)
    --TopIndex;
  else if (Wrap)
    TopIndex = LastTopIndex();
  else
    return;
  Layout();
  if (GetVisible())
    Repaint();
}

void TskSkinPopupWindow::ScrollDown(bool Wrap)
{
  // At the bottom, Wrap returns to the first entry.
  if (CanScrollDown())
    ++TopIndex;
  else if (Wrap)
    TopIndex = 0;
  else
    return;
  Layout();
  if (GetVisible())
    Repaint();
}

// Any open submenu of this level is closed before scrolling; the Win32 timer is killed and set
// again so the 100 ms interval starts afresh.
void TskSkinPopupWindow::StartScroll()
{
  ShowTimer->SetEnabled(false);
  if (Menu)
    Menu->CloseLevels(Menu->IndexOfLevel(this) + 1);
  if (HandleAllocated()) {
    KillTimer(GetHandle(), ScrollTimerId);
    SetTimer(GetHandle(), ScrollTimerId, 100, nullptr);
    FScrollTimerOn = true;
  }
}

// Clears the direction before redrawing so both arrows return to the inactive colour.
void TskSkinPopupWindow::StopScroll()
{
  ScrollDirection = 0;
  if (HandleAllocated()) {
    DrawScrollMarkers(GetCanvas());
    KillTimer(GetHandle(), ScrollTimerId);
  }
  FScrollTimerOn = false;
}

// Moves one entry per tick in ScrollDirection (1 up, 2 down) and stops when the end is reached;
// direction 0 does nothing.
void TskSkinPopupWindow::ScrollTimerTick()
{
  if (ScrollDirection == 1) {
    if (CanScrollUp())
      ScrollUp(false);
    else
      StopScroll();
  } else if (ScrollDirection == 2) {
    if (CanScrollDown())
      ScrollDown(false);
    else
      StopScroll();
  }
}

// Closes every level after this one and clears the Down state of entries whose submenu was open.
void TskSkinPopupWindow::CloseDeeperLevels()
{
  if (Menu)
    Menu->CloseLevels(Menu->IndexOfLevel(this) + 1);
  for (auto& entry : Items)
    if (entry->Down) {
      entry->Down = false;
      entry->Refresh();
    }
}

// Morphing takes precedence over frame animation for an entry. Frames rise while the entry is
// active and CurrentFrame is at most framecount, so with framecount 4 it stops at 5, and fall back
// to 0 when inactive. The timer switches itself off once no entry changed.
void TskSkinPopupWindow::AnimationTimerTick()
{
  if (!PopupRecord)
    return;
  bool changed = false;
  for (auto& entry : Items) {
    if (entry->HasMorph() && entry->MorphStepNeeded()) {
      entry->MorphStep();
      changed = true;
    } else if (entry->HasFrameAnimation()) {
      if (entry->Active && entry->CurrentFrame <= entry->ItemRecord->framecount) {
        ++entry->CurrentFrame;
        entry->Draw(GetCanvas());
        changed = true;
      } else if (!entry->Active && entry->CurrentFrame > 0) {
        --entry->CurrentFrame;
        entry->Draw(GetCanvas());
        changed = true;
      }
    }
  }
  if (!changed)
    AnimationTimer->SetEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// Keys

void TskSkinPopupWindow::ChangeActive(int NewIndex, bool ByKey)
{
  // The new entry is selected before the old one is deselected, and the old one only if the level
  // survived; -1 (nothing found) is ignored.
  if (NewIndex == ItemIndex || NewIndex < 0)
    return;
  const int old = ItemIndex;
  ItemIndex = NewIndex;
  std::shared_ptr<bool> alive = FAlive;
  Item(NewIndex)->Select(ByKey);
  if (*alive && old >= 0 && old < ItemCount())
    Item(old)->Deselect();
}

// Searches forward from the entry after the current one (from 0 when at the end) without wrapping
// past the last entry, scrolling down while it passes the last visible row.
void TskSkinPopupWindow::NextItem()
{
  const int n = ItemCount();
  if (n == 0)
    return;
  if (Scrollable && ScrollDirection == 0 && ItemIndex != -1 && LastVisible(ItemIndex))
    ScrollDown(true);
  int start = ItemIndex + 1;
  if (start >= n)
    start = 0;
  int found = -1;
  for (int i = start; i < n; ++i) {
    if (Item(i)->IsSelectable()) {
      found = i;
      break;
    }
    if (Scrollable && ScrollDirection == 0 && LastVisible(i))
      ScrollDown(true);
  }
  ChangeActive(found, true);
}

// Searches backward from the entry before the current one (from the last entry when none is
// active), scrolling up while it passes TopIndex.
void TskSkinPopupWindow::PrevItem()
{
  const int n = ItemCount();
  if (n == 0)
    return;
  if (Scrollable && ScrollDirection == 0 && ItemIndex != -1 && ItemIndex == TopIndex)
    ScrollUp(true);
  int start = ItemIndex - 1;
  if (ItemIndex == -1 || start < 0)
    start = n - 1;
  int found = -1;
  for (int i = start; i >= 0; --i) {
    if (Item(i)->IsSelectable()) {
      found = i;
      break;
    }
    if (Scrollable && ScrollDirection == 0 && i == TopIndex)
      ScrollUp(true);
  }
  ChangeActive(found, true);
}

// An accelerator match in any entry's caption wins over the key itself: that entry is selected,
// made active and clicked at once.
void TskSkinPopupWindow::ProcessKey(Word Key)
{
  if (!GetVisible())
    return;
  std::unique_ptr<TskSkinMenu::TBusy> busy;
  if (Menu)
    busy = std::make_unique<TskSkinMenu::TBusy>(Menu);
  std::shared_ptr<bool> alive = FAlive;
  for (int i = 0; i < ItemCount(); ++i) {
    if (!IsAccel(Key, Item(i)->MenuItem->GetCaption()))
      continue;
    TskSkinMenuItem* entry = Item(i);
    const int old = ItemIndex;
    entry->Select(false);
    if (!*alive)
      return;
    ItemIndex = i;
    if (old >= 0 && old < ItemCount() && old != i)
      Item(old)->Deselect();
    entry->Click();
    return;
  }
  // Escape and Left act on the deepest level: they clear Down on its parent's active entry and
  // close the deepest level; with only one level open, Escape closes the whole menu.
  TskSkinMenuItem* active = ItemIndex >= 0 && ItemIndex < ItemCount() ? Item(ItemIndex) : nullptr;
  switch (Key) {
  case VK_RETURN:
    if (active)
      active->Click();
    break;
  case VK_ESCAPE:
  case VK_LEFT:
    if (Menu && Menu->LevelCount() > 1) {
      TskSkinPopupWindow* parent = Menu->Levels[Menu->Levels.size() - 2];
      if (parent->ItemIndex >= 0 && parent->ItemIndex < parent->ItemCount()) {
        TskSkinMenuItem* opened = parent->Item(parent->ItemIndex);
        opened->Down = false;
        opened->Refresh();
      }
      Menu->CloseLevels(Menu->LevelCount() - 1);
    } else if (Menu && Key == VK_ESCAPE) {
      Menu->CloseLevels(0);
    }
    break;
  case VK_UP:
    PrevItem();
    break;
  case VK_DOWN:
    NextItem();
    break;
  case VK_RIGHT:
    if (active && active->MenuItem->GetCount() > 0)
      active->Click();
    break;
  default:
    break;
  }
}
