/*
 * A skinned tab control: the sheet paints its own background, and the page control binds to a
 * tab-control skin record found by FSkinDataName and paints its frame and tabs itself. GetSkinData
 * refreshes FIndex, FRecord and FPicture before each paint, erase and size step, so they follow
 * the skin data. Room for page images and close buttons is reserved by resizing a private 1x1
 * image list that the native control sizes every tab by. A single row that does not fit gets an
 * up-down, and this is checked again whenever the native tabs change. Mouse moves set FHotTab and
 * each sheet's CloseHot/CloseDown. A left press and release on the same tab's close rectangle
 * closes that page.
 */
#include "skin/input/SkinPageControl.h"

#include <algorithm>

#include "skin/controls/SkinControlGeometry.h"
#include "skin/controls/SkinResizedButton.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinEffectBmp.h"
#include "skin/foundation/SkinRegions.h"
#include "skin/foundation/SkinGlyphs.h"
#include "skin/foundation/SkinImages.h"
#include "skin/foundation/SkinStripImages.h"
#include "skin/input/SkinUpDown.h"

namespace {

// A rectangle with zero or negative width or height counts as empty, and callers then fall back to
// another rectangle.
bool EmptyRect(const TRect& R) { return RectWidth(R) <= 0 || RectHeight(R) <= 0; }

// Lays Source of Picture over a W x H area of Canvas: stretched by StretchType with Stretch, else
// tiled from (0, 0).
void FillFromPicture(TCanvas* Canvas, TBitmap* Picture, const TRect& Source, int W, int H, bool Stretch,
                     TskStretchType StretchType)
{
  // A missing picture, an empty source or an empty target draws nothing.
  const int sw = RectWidth(Source), sh = RectHeight(Source);
  if (!Picture || sw <= 0 || sh <= 0 || W <= 0 || H <= 0)
    return;
  TCanvas* from = Picture->GetCanvas();
  // stFull stretches the whole source once over W x H.
  if (Stretch && StretchType == stFull) {
    Canvas->CopyRect(Rect(0, 0, W, H), from, Source);
  } else if (Stretch && StretchType == stHorz) {
    // stHorz stretches each copy to the full height H but repeats it across at the source width:
    // Source 10x10 with W=25 copies to x=0, 10 and 20, and the last copy runs 5 px past W.
    for (int x = 0; x < W; x += sw)
      Canvas->CopyRect(Rect(x, 0, x + sw, H), from, Source);
  } else if (Stretch && StretchType == stVert) {
    // stVert is the same with the axes swapped: full width, repeated down at the source height.
    for (int y = 0; y < H; y += sh)
      Canvas->CopyRect(Rect(0, y, W, y + sh), from, Source);
  } else {
    // Plain tiling is used when Stretch is false, whatever StretchType says.
    for (int y = 0; y < H; y += sh)
      for (int x = 0; x < W; x += sw)
        Canvas->CopyRect(Rect(x, y, x + sw, y + sh), from, Source);
  }
}

// The skin's client part of a tab record inside the picture.
TRect ClientPart(const TskDataSkinTabControl* R)
{
  // clientrect is relative to skinrect: skinrect at (100, 50) with clientrect (5, 20, 95, 80)
  // gives (105, 70, 195, 130) in the picture.
  return Rect(R->skinrect.left + R->clientrect.left, R->skinrect.top + R->clientrect.top,
              R->skinrect.left + R->clientrect.right, R->skinrect.top + R->clientrect.bottom);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TskSkinCustomTabSheet

TskSkinCustomTabSheet::TskSkinCustomTabSheet(TComponent* AOwner)
    : TTabSheet(AOwner), FWallPaper(std::make_unique<TBitmap>())
{
  // The sheet fills the page control's client area and stays hidden until the control shows it.
  SetAlign(alClient);
  SetControlStyle(GetControlStyle() | csAcceptsControls | csNoDesignVisible);
  SetVisible(false);
}

// The sheet leaves its page control before it is destroyed.
TskSkinCustomTabSheet::~TskSkinCustomTabSheet() { SetPageControl(nullptr); }

void TskSkinCustomTabSheet::SetWallPaper(TBitmap* Value)
{
  FWallPaper->Assign(Value);
  // Only at design time is the change repainted at once. At run time the new wallpaper shows at
  // the next erase.
  if (GetComponentState() & csDesigning)
    Repaint();
}

void TskSkinCustomTabSheet::CreateParams(TCreateParams& Params)
{
  TTabSheet::CreateParams(Params);
  // Without these class styles a resize does not invalidate the whole window. WM_SIZE below
  // repaints it instead.
  Params.WindowClass.style &= ~(CS_VREDRAW | CS_HREDRAW);
}

void TskSkinCustomTabSheet::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
  case WM_ERASEBKGND:
    // The whole background is painted during the erase, and Result 1 reports it as erased.
    PaintSheetBackground(reinterpret_cast<HDC>(Message.WParam));
    Message.Result = 1;
    return;
  case SkinControlQueryMessage:
    // Answering the skin query lets other skinned controls recognise this sheet.
    Message.Result = SkinControlQueryAnswer;
    return;
  case WM_SIZE: {
    // The base runs first so the new size is in place before the repaint. When the skin stretches
    // its picture, the background under child windows has changed, so each windowed child is told
    // its parent image changed.
    TTabSheet::WndProc(Message);
    Repaint();
    auto* pc = dynamic_cast<TskSkinPageControl*>(GetPageControl());
    if (pc && pc->GetSkinIndex() != -1 && pc->GetLook()->stretcheffect)
      for (int i = 0; i < GetControlCount(); ++i)
        if (TWinControl* w = GetControl(i)->AsWinControl())
          w->Perform(ParentImageChangedMessage, 0, 0);
    return;
  }
  default: break;
  }
  TTabSheet::WndProc(Message);
}

void TskSkinCustomTabSheet::PaintSheetBackground(HDC DC)
{
  // Nothing is drawn without a DC, a size or a parent.
  const int w = GetWidth(), h = GetHeight();
  if (!DC || w <= 0 || h <= 0 || !GetParent())
    return;
  auto* pc = dynamic_cast<TskSkinPageControl*>(GetPageControl());
  // Refreshes the page control's skin binding so the skin state read below is current.
  if (pc)
    pc->GetSkinData();
  TCanvas canvas;
  // The DC belongs to the caller: its state is saved here and restored after drawing, and the
  // canvas lets go of the DC first.
  const int saved = SaveDC(DC);
  canvas.SetHandle(DC);
  if (!FWallPaper->Empty()) {
    const int pw = FWallPaper->GetWidth(), ph = FWallPaper->GetHeight();
    // The wallpaper is tiled from the origin, and `<=` adds a partial tile at the edges: w=250
    // with pw=100 draws at x=0, 100 and 200.
    for (int y = 0; y <= h / ph; ++y)
      for (int x = 0; x <= w / pw; ++x)
        canvas.Draw(x * pw, y * ph, FWallPaper.get());
  } else if (!pc || pc->GetSkinIndex() == -1) {
    // Without a skin record the sheet is filled with the button face colour.
    canvas.GetBrush()->SetStyle(bsSolid);
    canvas.GetBrush()->SetColor(clBtnFace);
    canvas.FillRect(Rect(0, 0, w, h));
  } else {
    TskDataSkinTabControl* r = pc->GetLook();
    if (r->bgpictureindex != -1) {
      // A separate background picture is laid out whole, stretched or tiled as the record says.
      TBitmap* g = SkinPicture(pc->GetSkinDataComponent(), r->bgpictureindex);
      if (g)
        FillFromPicture(&canvas, g, Rect(0, 0, g->GetWidth(), g->GetHeight()), w, h, r->stretcheffect,
                        r->stretchtype);
    } else if (r->stretcheffect && pc->GetWidth() > 0 && pc->GetHeight() > 0) {
      // The stretch uses the page control's size, not the sheet's.
      FillFromPicture(&canvas, pc->GetPicture(), ClientPart(r), pc->GetWidth(), pc->GetHeight(), true,
                      r->stretchtype);
    } else {
      // Without stretching, the skin's client part is tiled at the sheet's own size.
      FillFromPicture(&canvas, pc->GetPicture(), ClientPart(r), w, h, false, stFull);
    }
  }
  canvas.SetHandle(nullptr);
  RestoreDC(DC, saved);
}

// ---------------------------------------------------------------------------------------------
// TskSkinPageControl

TskSkinPageControl::TskSkinPageControl(TComponent* AOwner)
    : TPageControl(AOwner), FDefaultFont(std::make_unique<TFont>())
{
  // This default font is used when there is no skin record, or when UseSkinFont is off.
  FDefaultFont->SetName("Arial");
  FDefaultFont->SetHeight(14);
  FDefaultFont->SetStyle(0);
  FDefaultFont->SetColor(clBtnText);
  GetFont()->Assign(FDefaultFont.get());
  // Every tab reserves the list's width for its image and its close button.
  FInternalImages = new TCustomImageList(this, 1, 1);
  // The base setter is called directly, so FImages stays nil and the native control measures tabs
  // by the internal list only.
  TPageControl::SetImages(FInternalImages);
}

TskSkinPageControl::~TskSkinPageControl() = default;

// Side tabs grow in height and top or bottom tabs in width, never below 1 px. For example, width 1
// plus 16 for images plus 14 for close buttons gives 31.
void TskSkinPageControl::ReserveRoom(int Delta)
{
  if (!FInternalImages)
    return;
  if (GetTabPosition() == tpLeft || GetTabPosition() == tpRight)
    FInternalImages->SetHeight(std::max(1, FInternalImages->GetHeight() + Delta));
  else
    FInternalImages->SetWidth(std::max(1, FInternalImages->GetWidth() + Delta));
  // The list is assigned again by way of nil, so the native control takes up the new size.
  TPageControl::SetImages(nullptr);
  TPageControl::SetImages(FInternalImages);
}

void TskSkinPageControl::Notification(TComponent* AComponent, TOperation Operation)
{
  TPageControl::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  // When the skin data is freed the control falls back to the default look.
  if (AComponent == FSkinData) {
    FSkinData = nullptr;
    FRecord = nullptr;
    FIndex = -1;
  }
  if (AComponent == FUpDown)
    FUpDown = nullptr;
  // After the internal list is freed, ReserveRoom does nothing.
  if (AComponent == FInternalImages)
    FInternalImages = nullptr;
  if (AComponent == FImages) {
    // The list is being destroyed: only its room is given back.
    FImages = nullptr;
    ReserveRoom(-FImagesRoom);
    FImagesRoom = 0;
    Invalidate();
  }
}

void TskSkinPageControl::SetImages(TCustomImageList* Value)
{
  // Room is measured along the axis the tabs grow on, and only the difference is reserved:
  // swapping a 16 px list for a 24 px one calls ReserveRoom(8), and nil gives the whole amount
  // back.
  const bool side = GetTabPosition() == tpLeft || GetTabPosition() == tpRight;
  const int before = FImagesRoom;
  const int after = Value ? (side ? Value->GetHeight() : Value->GetWidth()) : 0;
  // The free notification moves from the old list to the new one, so Notification reacts only to
  // the list in use.
  if (FImages && FImages != Value)
    FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (Value)
    Value->FreeNotification(this);
  FImagesRoom = after;
  if (after != before)
    ReserveRoom(after - before);
  Invalidate();
}

void TskSkinPageControl::SetTabExtededDraw(bool Value)
{
  FTabExtededDraw = Value;
  Invalidate();
}

void TskSkinPageControl::SetTextInHorizontal(bool Value)
{
  FTextInHorizontal = Value;
  Invalidate();
}

void TskSkinPageControl::SetTabSpacing(int Value)
{
  // Setting the same value does not repaint.
  if (Value == FTabSpacing)
    return;
  FTabSpacing = Value;
  Repaint();
}

void TskSkinPageControl::SetTabLayout(TskButtonLayout Value)
{
  if (Value == FTabLayout)
    return;
  FTabLayout = Value;
  Repaint();
}

void TskSkinPageControl::SetSkinData(TskSkinData* Value)
{
  if (FSkinData)
    FSkinData->RemoveFreeNotification(this);
  FSkinData = Value;
  if (Value)
    Value->FreeNotification(this);
  // The skin is applied only at run time and only when the data is not empty. At design time it is
  // just stored.
  if (Value && !Value->Empty && !(GetComponentState() & csDesigning))
    ChangeSkinData();
}

void TskSkinPageControl::SetShowCloseButtons(bool Value)
{
  if (FShowCloseButtons == Value)
    return;
  FShowCloseButtons = Value;
  // The current FCloseButtonSize is added or removed. ChangeSkinData keeps the reserved room in
  // step when the size changes while buttons are shown.
  ReserveRoom(Value ? FCloseButtonSize : -FCloseButtonSize);
  Invalidate();
}

void TskSkinPageControl::SetTabsBGTransparent(bool Value)
{
  if (FTabsBGTransparent == Value)
    return;
  FTabsBGTransparent = Value;
  Invalidate();
}

void TskSkinPageControl::SetDefaultItemHeight(int Value)
{
  FDefaultItemHeight = Value;
  // The default height is applied only while no skin record is bound. A skinned control takes its
  // height from the record's tabrect.
  if (FIndex == -1) {
    SetItemSize(GetTabWidth(), Value);
    Realign();
  }
}

void TskSkinPageControl::SetTabsInCenter(bool Value)
{
  // Centring needs a fixed tab width, because CenterOffset multiplies it by the tab count, so the
  // setter is ignored while TabWidth is 0.
  if (GetTabWidth() == 0)
    return;
  FTabsInCenter = Value;
  if (Value) {
    // Centring only works for a single top row over a transparent strip, so those settings are
    // forced.
    SetTabPosition(tpTop);
    SetMultiLine(false);
    SetTabsBGTransparent(true);
  }
  Invalidate();
}

int TskSkinPageControl::CenterOffset()
{
  if (GetTabWidth() == 0)
    return 0;
  // Example: width 400, tab width 80 and 3 visible tabs give 200 - 120 = 80. Tabs wider than the
  // control give 0.
  return std::max(0, GetWidth() / 2 - GetTabWidth() * VisibleTabCount() / 2);
}

void TskSkinPageControl::SetTabMargin(int Value)
{
  // -1 is accepted and passed on to DrawImageListGlyphAndText. Values below -1 are ignored.
  if (Value == FTabMargin || Value < -1)
    return;
  FTabMargin = Value;
  Repaint();
}

void TskSkinPageControl::GetSkinData()
{
  // FIndex is -1 without data, with empty data, or when the name is not found.
  FIndex = FSkinData && !FSkinData->Empty ? FSkinData->GetControlIndex(FSkinDataName) : -1;
  auto* record = FIndex == -1 ? nullptr : dynamic_cast<TskDataSkinTabControl*>(SkinControlRecord(FSkinData, FIndex));
  if (!record) {
    // A record of another kind keeps the default look.
    FIndex = -1;
    FRecord = nullptr;
    FPicture = nullptr;
    return;
  }
  FRecord = record;
  FPicture = SkinPicture(FSkinData, record->pictureindex);
  // Missing state pictures fall back in a chain: active to normal, focus to active, hot close to
  // close, and pressed close to hot close. The defaults are written into the skin's record, so
  // later reads find them filled in.
  if (EmptyRect(record->activetabrect))
    record->activetabrect = record->tabrect;
  if (EmptyRect(record->focustabrect))
    record->focustabrect = record->activetabrect;
  if (EmptyRect(record->closebuttonactiverect))
    record->closebuttonactiverect = record->closebuttonrect;
  if (EmptyRect(record->closebuttondownrect))
    record->closebuttondownrect = record->closebuttonactiverect;
}

void TskSkinPageControl::SetItemSize(int W, int H)
{
  // Without a window there is nothing to size. LPARAM carries the width in its low word and the
  // height in its high word.
  if (HandleAllocated())
    SendMessageA(GetHandle(), TCM_SETITEMSIZE, 0, MAKELPARAM(W, H));
}

void TskSkinPageControl::ChangeSkinData()
{
  // Rebinding comes first, so everything below sees the new record or -1.
  GetSkinData();
  const int oldSize = FCloseButtonSize;
  // The button is as wide as the skin's close picture, or 14 px without one.
  FCloseButtonSize = FIndex == -1 || EmptyRect(FRecord->closebuttonrect) ? 14 : RectWidth(FRecord->closebuttonrect);
  // Only the change in size is reserved, and only while buttons are shown. When they are hidden,
  // SetShowCloseButtons reserves the full size later.
  if (FShowCloseButtons && oldSize != FCloseButtonSize)
    ReserveRoom(FCloseButtonSize - oldSize);
  // An explicit TabHeight wins. Otherwise the default item height is used without a skin, or the
  // skin's tab picture height with one.
  int tabHeight = GetTabHeight();
  if (FIndex == -1) {
    GetFont()->Assign(FDefaultFont.get());
    if (tabHeight <= 0)
      tabHeight = FDefaultItemHeight;
  } else {
    if (FUseSkinFont) {
      GetFont()->SetName(FRecord->fontname);
      GetFont()->SetHeight(FRecord->fontheight);
      GetFont()->SetStyle(FRecord->fontstyle);
    } else {
      GetFont()->Assign(FDefaultFont.get());
    }
    GetFont()->SetColor(FRecord->fontcolor);
    if (tabHeight <= 0)
      tabHeight = RectHeight(FRecord->tabrect);
  }
  SetItemSize(GetTabWidth(), tabHeight);
  Realign();
  // An existing up-down is recreated, because CheckUpDown gives the skin name and data only to a
  // new up-down.
  if (FUpDown) {
    delete FUpDown;
    FUpDown = nullptr;
    CheckUpDown();
  }
  if (GetActivePage())
    GetActivePage()->Repaint();
  Invalidate();
}

// --- tabs ------------------------------------------------------------------------------------

int TskSkinPageControl::VisibleTabCount()
{
  // Native tab indices count only pages whose tab is visible. This count and PageOfVisibleTab
  // translate between the two numberings.
  int n = 0;
  for (int i = 0; i < GetPageCount(); ++i)
    n += GetPage(i)->GetTabVisible() ? 1 : 0;
  return n;
}

TTabSheet* TskSkinPageControl::PageOfVisibleTab(int I)
{
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPage(i)->GetTabVisible() && I-- == 0)
      return GetPage(i);
  return nullptr;
}

TRect TskSkinPageControl::GetItemRect(int I)
{
  // Without a window the rectangle is all zero. With one, the result passes through WndProc below
  // and comes back already shifted.
  TRect r{};
  if (HandleAllocated())
    SendMessageA(GetHandle(), TCM_GETITEMRECT, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&r));
  // In a single row the first tab starts one pixel further right.
  if (I == 0 && !GetMultiLine())
    ++r.left;
  return r;
}

int TskSkinPageControl::LaidOutTabCount()
{
  if (!HandleAllocated())
    return 0;
  // While tabs are being synced, the native control can have fewer tabs than there are visible
  // pages. The minimum keeps tab indices within what it holds.
  const int native = static_cast<int>(SendMessageA(GetHandle(), TCM_GETITEMCOUNT, 0, 0));
  return std::min(native, VisibleTabCount());
}

int TskSkinPageControl::ScrolledOutCount()
{
  // A tab the native control does not have yet (while it is given its tabs one by one) has no
  // width and counts as shown: only the tabs it has are asked for.
  int n = 0;
  for (int i = 0, count = LaidOutTabCount(); i < count; ++i) {
    const TRect r = GetItemRect(i);
    // On a 300 px control, a tab ending at 310 or at 0 counts as scrolled out, and a tab ending at
    // 297 does not.
    if (RectWidth(r) > 0 && (r.right > GetWidth() - 3 || r.right <= 0))
      ++n;
  }
  return n;
}

int TskSkinPageControl::LeftScrolledCount()
{
  int n = 0;
  for (int i = 0, count = LaidOutTabCount(); i < count; ++i) {
    const TRect r = GetItemRect(i);
    // Only tabs scrolled off to the left are counted. This matches the up-down's position.
    n += RectWidth(r) > 0 && r.right <= 0 ? 1 : 0;
  }
  return n;
}

void TskSkinPageControl::CheckUpDown()
{
  const int n = ScrolledOutCount();
  // With everything visible, or with several rows, the up-down is removed.
  if (n == 0 || GetMultiLine()) {
    delete FUpDown;
    FUpDown = nullptr;
    return;
  }
  if (!FUpDown) {
    FUpDown = new TskSkinUpDown(this);
    FUpDown->SetParent(this);
    // The up-down is twice the default item height wide and one high, and moves only by whole
    // tabs.
    FUpDown->SetBounds(0, 0, 2 * FDefaultItemHeight, FDefaultItemHeight);
    FUpDown->SetMin(0);
    FUpDown->SetMax(n);
    // It starts at the number of tabs already scrolled off the left.
    FUpDown->SetPosition(LeftScrolledCount());
    FUpDown->SetIncrement(1);
    FUpDown->OnChange = [this](TObject* Sender) { UpDownChange(Sender); };
    if (FRecord)
      FUpDown->SetSkinDataName(FRecord->updown);
    if (FSkinData)
      FUpDown->SetSkinData(FSkinData);
  }
  // The maximum and the position at the right edge are refreshed on every check, whether the
  // up-down is new or old.
  FUpDown->SetMax(n);
  FUpDown->SetBounds(GetWidth() - FUpDown->GetWidth(),
                     GetTabPosition() == tpTop ? 0 : GetHeight() - FUpDown->GetHeight(), FUpDown->GetWidth(),
                     FUpDown->GetHeight());
  FUpDown->SetVisible(true);
}

void TskSkinPageControl::UpDownChange(TObject*)
{
  // The position is sent as a thumb position, which scrolls the native row so that many tabs lie
  // to the left. The WM_HSCROLL branch below repaints.
  FUpDown->SetMax(ScrolledOutCount());
  Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, FUpDown->GetPosition()), 0);
}

void TskSkinPageControl::Change()
{
  // A new active tab can scroll the row, so the up-down's position is synced before the change
  // event fires.
  if (FUpDown)
    FUpDown->SetPosition(LeftScrolledCount());
  TPageControl::Change();
  // The control paints its own tabs, so the whole control and the new page are invalidated.
  Invalidate();
  if (GetActivePage())
    GetActivePage()->Invalidate();
}

// --- native rectangles -----------------------------------------------------------------------

void TskSkinPageControl::WndProc(TMessage& Message)
{
  // Centring takes effect only at run time.
  const bool centred = FTabsInCenter && !(GetComponentState() & csDesigning);
  // A native window made after the skin was bound (or made again) is told the class library's
  // tab size; without a TabHeight the skinned tabs keep the tab picture's height.
  if (Message.Msg == TCM_SETITEMSIZE && HIWORD(Message.LParam) == 0 && FIndex != -1 && FRecord &&
      RectHeight(FRecord->tabrect) > 0)
    Message.LParam = MAKELPARAM(LOWORD(Message.LParam), static_cast<WORD>(RectHeight(FRecord->tabrect)));
  // The native control lays tabs out from the left, and painting moves them right by CenterOffset.
  // Mouse x is moved back left so native hit tests match: with an offset of 80, a click at 100
  // reaches the control as 20.
  if (centred) {
    switch (Message.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The active tab looks different when focused, so a focus change repaints.
      TPageControl::WndProc(Message);
      Invalidate();
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_NCHITTEST: {
      const int x = static_cast<short>(LOWORD(Message.LParam)) - CenterOffset();
      Message.LParam = MAKELPARAM(static_cast<WORD>(x), HIWORD(Message.LParam));
      break;
    }
    default: break;
    }
  }
  switch (Message.Msg) {
  case WM_ERASEBKGND:
    // With visible tabs, PaintWindow covers everything and the erase is skipped. Without tabs, a
    // bound skin erases with its picture, and otherwise the base erases.
    if (GetPageCount() > 0 && VisibleTabCount() > 0) {
      Message.Result = 1;
      return;
    }
    GetSkinData();
    if (FIndex != -1) {
      EraseSkinBackground(reinterpret_cast<HDC>(Message.WParam));
      Message.Result = 1;
      return;
    }
    break;
  case SkinControlQueryMessage:
    Message.Result = SkinControlQueryAnswer;
    return;
  case ParentImageChangedMessage:
    // A transparent strip shows the parent's image, so it is redrawn when that image changes. The
    // message does not reach the base.
    if (FTabsBGTransparent)
      Repaint();
    return;
  case WM_SIZE:
    // The binding is refreshed before the base resizes and asks for the display rectangle.
    GetSkinData();
    break;
  case CM_MOUSELEAVE: {
    // After the base has handled the leave, X=-1 clears the hot tab without a hit test, and the
    // tabs are redrawn if one was hot.
    TPageControl::WndProc(Message);
    const int old = FHotTab;
    TrackMouse(-1, -1);
    if (old != -1)
      RedrawTabs();
    return;
  }
  default: break;
  }
  TPageControl::WndProc(Message);
  switch (Message.Msg) {
  case TCM_GETITEMRECT:
    // The native rectangles are moved 2 px toward the tab side, and single-row top and bottom tabs
    // also 2 px left. Centred top tabs are moved right by CenterOffset, so every caller gets the
    // rectangle where the tab is painted.
    if (GetStyle() == tsTabs && Message.LParam) {
      auto* r = reinterpret_cast<RECT*>(Message.LParam);
      switch (GetTabPosition()) {
      case tpTop:
        if (!GetMultiLine()) {
          r->left -= 2;
          r->right -= 2;
        }
        r->top -= 2;
        r->bottom -= 2;
        if (centred)
          OffsetRect(r, CenterOffset(), 0);
        break;
      case tpBottom:
        if (!GetMultiLine()) {
          r->left -= 2;
          r->right -= 2;
        }
        r->top += 2;
        r->bottom += 2;
        break;
      case tpLeft:
        r->left -= 2;
        r->right -= 2;
        break;
      case tpRight:
        r->left += 2;
        r->right += 2;
        break;
      }
    }
    break;
  case TCM_ADJUSTRECT:
    // The display area: without a skin it is inset 1 px inside the client area. With one, it is
    // inset by the skin's borders. Example: a 200x150 skinrect with clientrect (4, 20, 196, 146)
    // gives left, right and bottom insets of 4, and top = r->top + 20 - 6 for top tabs.
    if (Message.LParam) {
      auto* r = reinterpret_cast<RECT*>(Message.LParam);
      GetSkinData();
      const int cw = GetClientWidth(), ch = GetClientRect().bottom;
      if (FIndex == -1) {
        switch (GetTabPosition()) {
        case tpTop: *r = {1, r->top - 5, cw - 1, ch - 1}; break;
        case tpBottom: *r = {1, 1, cw - 1, r->bottom + 3}; break;
        case tpLeft: *r = {r->left - 3, r->top - 5, cw - 1, ch - 1}; break;
        case tpRight: *r = {r->left - 3, r->top - 5, r->right + 3, ch - 1}; break;
        }
      } else {
        const TRect& cr = FRecord->clientrect;
        const int l = cr.left, t = cr.top, rb = RectWidth(FRecord->skinrect) - cr.right,
                  bb = RectHeight(FRecord->skinrect) - cr.bottom;
        switch (GetTabPosition()) {
        case tpTop: *r = {l, r->top + t - 6, cw - rb, ch - bb}; break;
        case tpBottom: *r = {l, r->top + t - 4, cw - rb, r->bottom - bb + 4}; break;
        case tpLeft: *r = {r->left + l - 4, r->top + t - 4, cw - rb, ch - bb}; break;
        case tpRight: *r = {l, r->top + t - 4, r->right + 4 - rb, ch - bb}; break;
        }
      }
    }
    break;
  case WM_SIZE:
    // This runs after the base has resized, so the tab rectangles already match the new width.
    if (!GetMultiLine() && !(GetComponentState() & csDesigning))
      CheckUpDown();
    break;
  case WM_HSCROLL: Repaint(); break;
  // The tabs changed: they may now fit, or be cut off.
  case TCM_INSERTITEMA:
    // While the class library gives the emptied native control its tabs again, each comes at
    // the end of the row and moves none before it: one check once the last is in leaves the
    // up-down as a check after each would (made, if at all, with nothing scrolled yet).
    if (GetSyncingTabs()) {
      // TabsSynced runs the deferred check.
      FUpDownCheckDue = true;
      break;
    }
    [[fallthrough]];
  case TCM_SETITEMA:
  case TCM_DELETEITEM:
  case TCM_DELETEALLITEMS:
  case TCM_SETITEMSIZE:
  // Any change to the tabs, their size or the image list checks again whether the row fits.
  case TCM_SETIMAGELIST: TabsMayNowFit(); break;
  default: break;
  }
}

void TskSkinPageControl::TabsMayNowFit()
{
  // The flag keeps a tab message that arrives during the check from starting another check.
  if ((GetComponentState() & csDesigning) || FCheckingUpDown)
    return;
  if (GetMultiLine()) {
    // Several rows show every tab: an up-down left from a single row goes.
    delete FUpDown;
    FUpDown = nullptr;
    return;
  }
  FCheckingUpDown = true;
  CheckUpDown();
  FCheckingUpDown = false;
}

void TskSkinPageControl::TabsSynced()
{
  // The base finishes the sync first. Then an insert made during the sync gets its single deferred
  // check.
  TPageControl::TabsSynced();
  if (!FUpDownCheckDue)
    return;
  FUpDownCheckDue = false;
  TabsMayNowFit();
}

// --- painting --------------------------------------------------------------------------------

void TskSkinPageControl::EraseSkinBackground(HDC DC)
{
  if (!DC || !FRecord)
    return;
  TCanvas c;
  c.SetHandle(DC);
  // Without a background picture, the skin's client part covers the whole control. Otherwise the
  // background picture is laid out whole.
  if (FRecord->bgpictureindex == -1) {
    FillFromPicture(&c, FPicture, ClientPart(FRecord), GetWidth(), GetHeight(), FRecord->stretcheffect,
                    FRecord->stretchtype);
  } else if (TBitmap* g = SkinPicture(FSkinData, FRecord->bgpictureindex)) {
    FillFromPicture(&c, g, Rect(0, 0, g->GetWidth(), g->GetHeight()), GetWidth(), GetHeight(),
                    FRecord->stretcheffect, FRecord->stretchtype);
  }
  c.SetHandle(nullptr);
}

void TskSkinPageControl::PaintWindow(HDC DC)
{
  if (GetWidth() <= 0 || GetHeight() <= 0)
    return;
  // The frame is drawn first and the tabs last, so the tabs lie over the frame's edges.
  GetSkinData();
  const int saved = SaveDC(DC);
  TCanvas c;
  c.SetHandle(DC);
  if (FIndex == -1)
    DrawDefaultFrame(&c);
  else
    DrawSkinFrame(&c);
  DrawTabs(&c);
  c.SetHandle(nullptr);
  RestoreDC(DC, saved);
}

void TskSkinPageControl::DrawDefaultFrame(TCanvas* C)
{
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(clBtnFace);
  C->FillRect(GetClientRect());
  TRect d = GetDisplayRect();
  // A 1 px shadow frame sits just outside the display area.
  InflateRect(&d, 1, 1);
  C->GetBrush()->SetColor(clBtnShadow);
  C->FrameRect(d);
}

void TskSkinPageControl::DrawSkinFrame(TCanvas* C)
{
  if (!FPicture)
    return;
  const TRect& cr = FRecord->clientrect;
  const TRect d = GetDisplayRect();
  // The display area is grown by the skin's borders. Display (4, 30, 396, 296) with clientrect (4,
  // 20, 196, 146) in a 200x150 skin gives r = (0, 10, 400, 300).
  const TRect r{d.left - cr.left, d.top - cr.top, d.right + RectWidth(FRecord->skinrect) - cr.right,
                d.bottom + RectHeight(FRecord->skinrect) - cr.bottom};
  const int w = RectWidth(r), h = RectHeight(r);
  if (w <= 0 || h <= 0)
    return;
  // dW and dH are how much larger than the skin the frame is. The right and bottom corner points
  // and the client rectangle are moved by them, so the corners keep their size.
  const int dW = w - RectWidth(FRecord->skinrect), dH = h - RectHeight(FRecord->skinrect);
  TRect ncr = cr;
  ncr.right += dW;
  ncr.bottom += dH;
  const TPoint lt = FRecord->lefttoppoint, rt = FRecord->righttoppoint, lb = FRecord->leftbottompoint,
               rb = FRecord->rightbottompoint;
  TBitmap left, top, right, bottom;
  BuildFrameEdgeBitmaps(lt, rt, lb, rb, cr, lt, Point(rt.x + dW, rt.y), Point(lb.x, lb.y + dH),
                        Point(rb.x + dW, rb.y + dH), ncr, &left, &top, &right, &bottom, FPicture, FRecord->skinrect, w,
                        h, FRecord->leftstretch, FRecord->topstretch, FRecord->rightstretch, FRecord->bottomstretch);
  const int saved = SaveDC(C->GetHandle());
  // Clipping out the active tab's extension keeps the frame from painting over the lower part of a
  // taller active tab. Only the four edges are drawn, and the sheet paints the inside.
  const TRect ext = ActiveTabExtension();
  if (!EmptyRect(ext))
    ExcludeClipRect(C->GetHandle(), ext.left, ext.top, ext.right, ext.bottom);
  C->Draw(r.left, r.top, &top);
  C->Draw(r.left, r.top + top.GetHeight(), &left);
  C->Draw(r.right - right.GetWidth(), r.top + top.GetHeight(), &right);
  C->Draw(r.left, r.bottom - bottom.GetHeight(), &bottom);
  RestoreDC(C->GetHandle(), saved);
}

TRect TskSkinPageControl::ActiveTabExtension()
{
  // GetTabIndex is a visible-tab index. Without a skin, or with no valid active tab, the result is
  // empty.
  const int active = GetTabIndex();
  if (FIndex == -1 || !FRecord || active < 0 || active >= GetPageCount() || VisibleTabCount() == 0 ||
      !GetActivePage() || active >= VisibleTabCount())
    return TRect{};
  TRect r = GetItemRect(active);
  // Example: a 20 px tab picture and a 23 px active picture extend a top tab's bottom edge by 3 px
  // toward the page.
  const int grow = RectHeight(FRecord->activetabrect) - RectHeight(FRecord->tabrect);
  switch (GetTabPosition()) {
  case tpTop: r.bottom += grow; break;
  case tpBottom: r.top -= grow; break;
  case tpLeft: r.right += grow; break;
  case tpRight: r.left -= grow; break;
  }
  return r;
}

void TskSkinPageControl::RedrawTabs()
{
  if (!HandleAllocated())
    return;
  // The whole control is invalidated. Without a window nothing happens.
  Invalidate();
}

void TskSkinPageControl::DrawTabs(TCanvas* C)
{
  if (GetPageCount() == 0)
    return;
  const int count = VisibleTabCount();
  const int active = GetTabIndex();
  // Without a skin, inactive tabs are drawn first and the active one last, so it lies on top.
  if (FIndex == -1 || !FRecord) {
    for (int i = 0; i < count; ++i)
      if (i != active)
        PaintTab(C, i, GetItemRect(i), false, i == FHotTab);
    if (active >= 0 && active < count)
      PaintTab(C, active, GetItemRect(active), true, active == FHotTab);
    return;
  }
  // The tab strip: a bitmap over the area outside the page frame on the tabs' side.
  const TRect& cr = FRecord->clientrect;
  const TRect d = GetDisplayRect();
  // r0 is the skinned frame's rectangle, as in DrawSkinFrame. The strip is whatever lies outside
  // it on the tabs' side.
  const TRect r0{d.left - cr.left, d.top - cr.top, d.right + RectWidth(FRecord->skinrect) - cr.right,
                 d.bottom + RectHeight(FRecord->skinrect) - cr.bottom};
  const int W = GetWidth(), H = GetHeight();
  const TTabPosition pos = GetTabPosition();
  TRect area;  // the strip in control coordinates
  switch (pos) {
  case tpTop: area = Rect(0, 0, W, r0.top); break;
  case tpBottom: area = Rect(0, r0.bottom, W, H); break;
  case tpLeft: area = Rect(0, 0, r0.left, H); break;
  case tpRight: area = Rect(r0.right, 0, W, H); break;
  }
  if (!EmptyRect(area)) {
    TBitmap strip;
    strip.SetPixelFormat(pf24bit);
    strip.SetSize(RectWidth(area), RectHeight(area));
    // A transparent strip copies the parent's background. Otherwise it is tiled from tabsbgrect,
    // which defaults to the client part and is stored in the record.
    if (FTabsBGTransparent) {
      PaintPageControlBackground(this, area, strip.GetCanvas());
    } else if (FPicture) {
      if (EmptyRect(FRecord->tabsbgrect))
        FRecord->tabsbgrect = ClientPart(FRecord);
      FillFromPicture(strip.GetCanvas(), FPicture, FRecord->tabsbgrect, strip.GetWidth(), strip.GetHeight(), false,
                      stFull);
    }
    for (int i = 0; i < count; ++i)
      if (i != active) {
        // Inactive tabs are painted into the strip, so their rectangles are moved to the strip's
        // origin.
        TRect t = GetItemRect(i);
        OffsetRect(&t, -area.left, -area.top);
        PaintTab(strip.GetCanvas(), i, t, false, i == FHotTab);
      }
    const int saved = SaveDC(C->GetHandle());
    // The strip does not cover the active tab's extension.
    const TRect ext = ActiveTabExtension();
    if (!EmptyRect(ext))
      ExcludeClipRect(C->GetHandle(), ext.left, ext.top, ext.right, ext.bottom);
    C->Draw(area.left, area.top, &strip);
    RestoreDC(C->GetHandle(), saved);
  }
  if (active >= 0 && active < count && active < GetPageCount()) {
    TRect r = GetItemRect(active);
    // A taller active picture gives a negative diff: with a 20 px tab and a 24 px active picture,
    // bottom tabs move up 4 px and right tabs left 4 px, toward the page.
    const int diff = RectHeight(FRecord->tabrect) - RectHeight(FRecord->activetabrect);
    if (diff != 0) {
      if (pos == tpBottom)
        OffsetRect(&r, 0, diff);
      else if (pos == tpRight)
        OffsetRect(&r, diff, 0);
    }
    PaintTab(C, active, r, true, active == FHotTab);
  }
}

namespace {

enum class TTurn { Left, Right, Flip };

// Bitmap B turned (its width and height swapped) or flipped upside down in place.
void TurnInPlace(TBitmap* B, TTurn Turn)
{
  if (B->Empty())
    return;
  auto from = TskEffectBmp::CreateFromBitmap(B->GetHandle());
  // A quarter turn swaps width and height. A flip keeps them.
  const bool swap = Turn != TTurn::Flip;
  TskEffectBmp to(swap ? from->GetHeight() : from->GetWidth(), swap ? from->GetWidth() : from->GetHeight());
  switch (Turn) {
  case TTurn::Left: from->Rotate90Left(&to); break;
  case TTurn::Right: from->Rotate90Right(&to); break;
  case TTurn::Flip: from->FlipVert(&to); break;
  }
  // B takes the result's size and is drawn over from it.
  B->SetSize(to.GetWidth(), to.GetHeight());
  to.Draw(B->GetCanvas()->GetHandle(), 0, 0);
}

// Bitmap B turned onto Canvas at (X, Y).
void DrawTurned(TCanvas* Canvas, int X, int Y, TBitmap* B, TTurn Turn)
{
  if (B->Empty())
    return;
  auto from = TskEffectBmp::CreateFromBitmap(B->GetHandle());
  // Any turn other than Left turns right. B itself is unchanged.
  TskEffectBmp to(from->GetHeight(), from->GetWidth());
  if (Turn == TTurn::Left)
    from->Rotate90Left(&to);
  else
    from->Rotate90Right(&to);
  to.Draw(Canvas->GetHandle(), X, Y);
}

}  // namespace

void TskSkinPageControl::DrawTabImageAndText(TCanvas* C, int W, int H, int Dy, bool Enabled, int ImageIndex,
                                             const String& Caption)
{
  TRect cr = Rect(0, 0, 0, 0);
  // DT_CALCRECT only measures the single-line caption into cr and draws nothing.
  DrawTextA(C->GetHandle(), Caption.c_str(), static_cast<int>(Caption.size()), &cr, DT_CALCRECT | DT_SINGLELINE);
  // An empty caption takes no width. Otherwise 2 px are added.
  const int cw = Caption.empty() ? 0 : RectWidth(cr) + 2;
  const int iw = FImages ? FImages->GetWidth() : 0, ih = FImages ? FImages->GetHeight() : 0;
  // The image, a 2 px gap and the text are centred as one block: W=100, iw=16 and cw=40 give x=21
  // for the image and 39 for the text.
  const int x = W / 2 - (cw + iw + 2) / 2;
  if (FImages)
    FImages->Draw(C, x, H / 2 + Dy - ih / 2, ImageIndex, Enabled);
  // Dy shifts the image and the text together vertically.
  const int top = H / 2 + Dy - RectHeight(cr) / 2;
  TRect text{x + iw + 2, top, x + iw + 2 + cw, top + RectHeight(cr)};
  DrawTextA(C->GetHandle(), Caption.c_str(), static_cast<int>(Caption.size()), &text, DT_CENTER);
}

void TskSkinPageControl::PaintTab(TCanvas* C, int VisibleIndex, const TRect& R, bool Active, bool MouseIn)
{
  TTabSheet* page = PageOfVisibleTab(VisibleIndex);
  if (!page)
    return;
  const TTabPosition pos = GetTabPosition();
  const bool side = pos == tpLeft || pos == tpRight;
  // Side tabs are built lying down, with tw along the tab and th across it: a left tab 30 wide and
  // 80 high gets an 80x30 bitmap, which is turned later.
  const int tw = side ? RectHeight(R) : RectWidth(R);
  int th = side ? RectWidth(R) : RectHeight(R);
  if (tw <= 0 || th <= 0)
    return;
  // The image counts only when its index is within the list.
  const bool hasImage = FImages && page->GetImageIndex() >= 0 && page->GetImageIndex() < FImages->GetCount();
  const bool skinned = FIndex != -1 && FRecord && FPicture;
  TBitmap tab;
  tab.SetPixelFormat(pf24bit);
  tab.SetSize(tw, th);
  // Only the focused control's active tab uses the focus look.
  const bool focused = HandleAllocated() && Focused();
  if (!skinned) {
    TCanvas* tc = tab.GetCanvas();
    const TRect t = Rect(0, 0, tw, th);
    tc->GetBrush()->SetStyle(bsSolid);
    // Inactive tabs are a flat fill that changes when hot. The active tab has a 1 px border and an
    // inner fill that changes with focus.
    if (!Active) {
      tc->GetBrush()->SetColor(MouseIn ? static_cast<TColor>(0xD2BDB6) : clBtnFace);
      tc->FillRect(t);
    } else {
      tc->GetBrush()->SetColor(static_cast<TColor>(0x800000));
      tc->FillRect(t);
      tc->GetBrush()->SetColor(focused ? static_cast<TColor>(0xB59385) : static_cast<TColor>(0xD2BDB6));
      tc->FillRect(Rect(1, 1, tw - 1, th - 1));
    }
    tc->GetFont()->Assign(GetFont());
  } else {
    TRect s;
    TColor fc;
    // The picture is chosen in this order: hot inactive (only if the skin has one), active and
    // focused, inactive, active. Each has its own font colour.
    if (MouseIn && !Active && !EmptyRect(FRecord->mouseintabrect)) {
      s = FRecord->mouseintabrect;
      fc = FRecord->mouseinfontcolor;
    } else if (Active && focused) {
      s = FRecord->focustabrect;
      fc = FRecord->focusfontcolor;
    } else if (!Active) {
      s = FRecord->tabrect;
      fc = FRecord->fontcolor;
    } else {
      s = FRecord->activetabrect;
      fc = FRecord->activefontcolor;
    }
    // With an explicit TabHeight, the bitmap grows by the extra height of the active or focus
    // picture. It is built with fixed left and right offsets, plus a quarter of the tab height at
    // the top and bottom: a 20 px tab keeps 5 px edges.
    if (GetTabHeight() > 0) {
      const int hT = RectHeight(FRecord->tabrect);
      if (Active && RectHeight(FRecord->activetabrect) > hT)
        th += RectHeight(FRecord->activetabrect) - hT;
      else if (Active && focused && RectHeight(FRecord->focustabrect) > hT)
        th += RectHeight(FRecord->focustabrect) - hT;
      tab.SetSize(tw, th);
      const int q = hT / 4;
      BuildSkinBitmap(&tab, FPicture, s,
                      Rect(FRecord->tableftoffset, q, RectWidth(s) - FRecord->tabrightoffset, RectHeight(s) - q), true);
    } else {
      // Without a TabHeight, only the width is stretched between the left and right offsets.
      BuildHorzSkinBitmap(FRecord->tableftoffset, FRecord->tabrightoffset, &tab, FPicture, s, tw, th,
                          FRecord->tabstretcheffect);
    }
    // Bottom tabs use the top-tab picture turned upside down.
    if (pos == tpBottom)
      TurnInPlace(&tab, TTurn::Flip);
    TCanvas* tc = tab.GetCanvas();
    if (FUseSkinFont) {
      tc->GetFont()->SetName(FRecord->fontname);
      tc->GetFont()->SetHeight(FRecord->fontheight);
      tc->GetFont()->SetStyle(FRecord->fontstyle);
    } else {
      tc->GetFont()->Assign(GetFont());
    }
    tc->GetFont()->SetColor(fc);
  }
  if (FTextInHorizontal && side) {
    // The font is copied around the turn, so the tab keeps the font chosen above.
    TFont keep;
    keep.Assign(tab.GetCanvas()->GetFont());
    TurnInPlace(&tab, pos == tpLeft ? TTurn::Left : TTurn::Right);
    tab.GetCanvas()->GetFont()->Assign(&keep);
  }
  TCanvas* tc = tab.GetCanvas();
  TRect t = Rect(0, 0, tab.GetWidth(), tab.GetHeight());
  if (skinned && FRecord->showfocus && focused && Active) {
    TRect f = t;
    // The dotted focus frame is inset by the skin's focus offsets.
    InflateRect(&f, -FRecord->focusoffsetx, -FRecord->focusoffsety);
    tc->GetBrush()->SetStyle(bsSolid);
    tc->GetBrush()->SetColor(FSkinData && FSkinData->SkinColors ? FSkinData->SkinColors->cbtnface : clBtnFace);
    DrawDottedFocusRect(tc, f);
  }
  tc->GetBrush()->SetStyle(bsClear);
  int dy = 0;
  // When the active and inactive pictures differ in height, inactive text moves 2 px: down for top
  // and left tabs, up for bottom and right tabs. The image moves with it.
  if (skinned && RectHeight(FRecord->tabrect) != RectHeight(FRecord->activetabrect) && !Active) {
    const int step = pos == tpTop || pos == tpLeft ? 2 : -2;
    t.top += step;
    if (hasImage)
      dy = step;
  }
  // The close button takes its size plus 2 px, and skinned tabs give up 3 px more.
  const int cb = FShowCloseButtons ? FCloseButtonSize + 2 : 0;
  const int cut = skinned ? cb + 3 : cb;
  const String caption = page->GetCaption();
  if (OnDrawSkinTab) {
    // A handler replaces the drawing of the caption and image.
    OnDrawSkinTab(page->GetPageIndex(), t, Active, MouseIn, tc);
  } else if (hasImage || FTabExtededDraw) {
    if (FTabExtededDraw) {
      TRect g = t;
      g.right -= cb;
      DrawImageListGlyphAndText(tc, g, FTabMargin, FTabSpacing, FTabLayout, caption, page->GetImageIndex(), FImages,
                                false, page->GetEnabled(), false, clBlack);
    } else {
      DrawTabImageAndText(tc, tab.GetWidth() - cb, tab.GetHeight(), dy, page->GetEnabled(), page->GetImageIndex(),
                          caption);
    }
    t.right -= cut;
  } else {
    if (cb)
      t.right -= cut;
    TRect text = t;
    DrawTextA(tc->GetHandle(), caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  // Side tabs with text along the tab are drawn lying down and turned only at the end.
  const bool turned = side && !FTextInHorizontal;
  if (FShowCloseButtons) {
    if (auto* sheet = dynamic_cast<TskSkinCustomTabSheet*>(page)) {
      if (!MouseIn)
        sheet->CloseHot = false;
      // CloseRect is cleared before drawing. DrawCloseButton sets it only where it draws a button,
      // and an empty rectangle is never hit.
      sheet->CloseRect = TRect{};
      DrawCloseButton(tc, Rect(t.right, t.top + dy, tab.GetWidth(), t.bottom), sheet);
      // The close rectangle in the picture's final orientation.
      const TRect c = sheet->CloseRect;
      const int pw = tab.GetWidth(), ph = tab.GetHeight();
      // CloseRect is mapped through the same turn: with pw=80, c=(60, 8, 74, 22) turned left
      // becomes (8, 6, 22, 20). Right tabs with ph=30 get (8, 60, 22, 74).
      if (turned && pos == tpLeft)
        sheet->CloseRect = TRect{c.top, pw - c.right, c.bottom, pw - c.left};
      else if (turned && pos == tpRight)
        sheet->CloseRect = TRect{ph - c.bottom, c.left, ph - c.top, c.right};
    }
  }
  if (turned)
    DrawTurned(C, R.left, R.top, &tab, pos == tpLeft ? TTurn::Left : TTurn::Right);
  else
    C->Draw(R.left, R.top, &tab);
}

void TskSkinPageControl::DrawCloseButton(TCanvas* C, const TRect& Area, TskSkinCustomTabSheet* Sheet)
{
  // The box is FCloseButtonSize square, at the left of Area and centred vertically.
  const int top = Area.top + RectHeight(Area) / 2 - FCloseButtonSize / 2;
  const TRect box{Area.left, top, Area.left + FCloseButtonSize, top + FCloseButtonSize};
  if (FIndex != -1 && FPicture && !EmptyRect(FRecord->closebuttonrect)) {
    // Pressed applies only while the button is also hot, so dragging off it shows it hot or
    // normal.
    const TRect& src = Sheet->CloseDown && Sheet->CloseHot ? FRecord->closebuttondownrect
                       : Sheet->CloseHot                   ? FRecord->closebuttonactiverect
                                                           : FRecord->closebuttonrect;
    // The skin picture is centred at its own size, which may differ from FCloseButtonSize.
    const TRect dst{Area.left, Area.top + RectHeight(Area) / 2 - RectHeight(src) / 2,
                    Area.left + RectWidth(src), Area.top + RectHeight(Area) / 2 - RectHeight(src) / 2 + RectHeight(src)};
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(RectWidth(src), RectHeight(src));
    b.GetCanvas()->CopyRect(Rect(0, 0, b.GetWidth(), b.GetHeight()), FPicture->GetCanvas(), src);
    if (FRecord->buttontransparent) {
      b.SetTransparentMode(tmFixed);
      b.SetTransparentColor(FRecord->buttontransparentcolor);
      b.SetTransparent(true);
    }
    C->Draw(dst.left, dst.top, &b);
    // CloseRect is in tab-bitmap coordinates. HotCloseRect moves it to the item's origin.
    Sheet->CloseRect = dst;
    return;
  }
  if (FIndex != -1) {
    // Without a close picture the skin's "resizetoolbutton" is the button; without that, none.
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(FCloseButtonSize, FCloseButtonSize);
    // The tab painted so far is copied in, so the button is drawn over it.
    b.GetCanvas()->CopyRect(Rect(0, 0, FCloseButtonSize, FCloseButtonSize), C, box);
    const TskResizedButtonState state = Sheet->CloseDown && Sheet->CloseHot ? TskResizedButtonState::Pressed
                                        : Sheet->CloseHot                   ? TskResizedButtonState::Hot
                                                                            : TskResizedButtonState::Normal;
    TColor color = clBlack;
    // If the button cannot be drawn, CloseRect stays empty and the tab has no close button.
    if (!DrawResizedButton(FSkinData, "resizetoolbutton", b.GetCanvas(), Rect(0, 0, FCloseButtonSize, FCloseButtonSize),
                           state, 0, &color))
      return;
    DrawCloseGlyph(b.GetCanvas(), FCloseButtonSize / 2 - 5, FCloseButtonSize / 2 - 5, color);
    C->Draw(box.left, box.top, &b);
    Sheet->CloseRect = box;
    return;
  }
  // Without a skin there is only the glyph, in a different colour while hot.
  DrawCloseGlyph(C, box.left + 2, box.top + 2, Sheet->CloseHot ? static_cast<TColor>(0xFFFFFF) : clBlack);
  Sheet->CloseRect = box;
}

// --- mouse and closing -----------------------------------------------------------------------

TRect TskSkinPageControl::HotCloseRect(bool ForPress)
{
  // A hot tab of -1 finds no page, and neither does a page that is not a skinned sheet.
  auto* sheet = dynamic_cast<TskSkinCustomTabSheet*>(PageOfVisibleTab(FHotTab));
  if (!sheet || FHotTab == -1)
    return TRect{};
  TRect c = sheet->CloseRect;
  const TRect item = GetItemRect(FHotTab);
  // The close rectangle moves from tab coordinates to control coordinates.
  OffsetRect(&c, item.left, item.top);
  // Presses reach the native control moved left by the centring.
  if (FTabsInCenter && ForPress)
    OffsetRect(&c, -CenterOffset(), 0);
  return c;
}

void TskSkinPageControl::TrackMouse(int X, int Y)
{
  const int old = FHotTab;
  FHotTab = -1;
  // A negative X skips the hit test, which is how a mouse leave clears the hot tab. Moves are not
  // shifted by centring, so they match the item rectangles.
  for (int i = 0, count = VisibleTabCount(); i < count && X >= 0; ++i) {
    const TRect r = GetItemRect(i);
    if (PtInRect(&r, TPoint{X, Y})) {
      FHotTab = i;
      break;
    }
  }
  if (old != FHotTab) {
    // The previously hot tab loses its hot and pressed close state.
    if (auto* prev = dynamic_cast<TskSkinCustomTabSheet*>(PageOfVisibleTab(old)))
      prev->CloseHot = prev->CloseDown = false;
    RedrawTabs();
  }
  if (FHotTab == -1 || !FShowCloseButtons)
    return;
  auto* sheet = dynamic_cast<TskSkinCustomTabSheet*>(PageOfVisibleTab(FHotTab));
  if (!sheet)
    return;
  // This is the unshifted rectangle, because moves arrive in painted coordinates.
  const TRect c = HotCloseRect();
  const bool inside = PtInRect(&c, TPoint{X, Y});
  if (inside != sheet->CloseHot) {
    sheet->CloseHot = inside;
    if (!inside)
      sheet->CloseDown = false;
    RedrawTabs();
  }
}

void TskSkinPageControl::MouseMove(TShiftState Shift, int X, int Y)
{
  TPageControl::MouseMove(Shift, X, Y);
  if (!(GetComponentState() & csDesigning))
    TrackMouse(X, Y);
}

void TskSkinPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  TPageControl::MouseDown(Button, Shift, X, Y);
  if ((GetComponentState() & csDesigning) || Button != mbLeft)
    return;
  // Centred presses arrive shifted left, so a hit test here would find the wrong tab. The hot tab
  // from the last move is used instead.
  if (!FTabsInCenter)
    TrackMouse(X, Y);
  // Each left press clears the pressed tab first. It is set again only when the press lands on a
  // close button.
  FPressedCloseTab = -1;
  auto* sheet = dynamic_cast<TskSkinCustomTabSheet*>(PageOfVisibleTab(FHotTab));
  if (!sheet || !FShowCloseButtons)
    return;
  const TRect c = HotCloseRect(true);
  if (PtInRect(&c, TPoint{X, Y})) {
    sheet->CloseHot = sheet->CloseDown = true;
    FPressedCloseTab = FHotTab;
  } else {
    sheet->CloseHot = sheet->CloseDown = false;
  }
  RedrawTabs();
}

void TskSkinPageControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  TPageControl::MouseUp(Button, Shift, X, Y);
  if ((GetComponentState() & csDesigning) || Button != mbLeft)
    return;
  if (!FTabsInCenter)
    TrackMouse(X, Y);
  // The pressed tab is cleared on every left release, whether or not this release closes it.
  const int pressed = FPressedCloseTab;
  FPressedCloseTab = -1;
  auto* sheet = dynamic_cast<TskSkinCustomTabSheet*>(PageOfVisibleTab(FHotTab));
  if (!sheet || !FShowCloseButtons)
    return;
  const TRect c = HotCloseRect(true);
  const bool inside = PtInRect(&c, TPoint{X, Y});
  sheet->CloseDown = false;
  sheet->CloseHot = inside;
  RedrawTabs();
  // The page whose button was pressed and released closes, whichever page is active.
  if (inside && pressed == FHotTab)
    ClosePage(sheet);
}

void TskSkinPageControl::ClosePage(TTabSheet* Page)
{
  if (!Page)
    return;
  // OnClose can veto the close, and the button then goes back to normal.
  bool canClose = true;
  if (OnClose)
    OnClose(Page, canClose);
  if (!canClose) {
    if (auto* sheet = dynamic_cast<TskSkinCustomTabSheet*>(Page))
      sheet->CloseHot = sheet->CloseDown = false;
    RedrawTabs();
    return;
  }
  // Closing hides the tab, clears the hot tab and, with FreeOnClose, deletes the page before
  // OnAfterClose fires.
  Page->SetTabVisible(false);
  FHotTab = -1;
  if (FFreeOnClose)
    delete Page;
  if (OnAfterClose)
    OnAfterClose(this);
}
