// The MDI tabs bar: layout, hit testing, dragging, the close buttons, painting and the menus.
#include "skin/frame/SkinMDITabsBar.h"

#include <algorithm>

#include "skin/foundation/SkinControlRecords.h"
#include "skin/foundation/SkinCustomControlRecords.h"
#include "skin/foundation/SkinData.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinGlyphs.h"
#include "skin/foundation/SkinImages.h"
#include "skin/foundation/SkinRegions.h"
#include "skin/foundation/SkinStrings.h"
#include "skin/foundation/SkinStripImages.h"
#include "skin/frame/SkinFrameObject.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/input/SkinMenuItem.h"
#include "skin/input/SkinMenuSpeedButton.h"

namespace {

// Width of each list button, and the left margin of the tab row: the first tab starts at x = 15,
// right of the button aligned left, and when tabs overflow another 15 pixels on the right are left
// for the hidden-tabs button.
constexpr int ListButtonWidth = 15;
const char* const TabsSuffix = "_DSFCHILDITEMBAR";
const char* const HiddenTabsSuffix = "_DSFCHILDITEMBARHIDE";

// A rect with zero or negative width or height counts as empty; the skin readers use this to fall
// back to another rect.
bool IsEmptyRect(const TRect& R) { return R.right <= R.left || R.bottom <= R.top; }

// The test is inclusive on all four edges, so a point on a tab's right edge also lies on the next
// tab's left edge; TabIndexAt then picks the lower index.
bool InRect(const TRect& R, int X, int Y) { return X >= R.left && X <= R.right && Y >= R.top && Y <= R.bottom; }

// Returns null when there is no skin, the skin is empty, the name is not in the control list, or
// the record found is not a button record; callers skip their skinned drawing in each of those
// cases.
TskDataSkinButtonControl* ButtonRecord(TskSkinData* Skin, const char* Name)
{
  if (!Skin || Skin->Empty)
    return nullptr;
  const int index = Skin->GetControlIndex(Name);
  return index < 0 ? nullptr : dynamic_cast<TskDataSkinButtonControl*>(Skin->ControlList[static_cast<size_t>(index)]);
}

// The record's image of W x H from Source, nine-sliced by its corner points.
void BuildButtonImage(TskDataSkinButtonControl* R, TBitmap* Picture, const TRect& Source, TBitmap* Target, int W, int H)
{
  // The growth of the target over the record's own skin size moves the right and bottom corner
  // points and the client rect outward. For example, a 40x20 record drawn at 100x20 gives dw = 60,
  // so the right-top point moves 60 pixels to the right while the left edge keeps its slice.
  const int dw = W - RectWidth(R->skinrect), dh = H - RectHeight(R->skinrect);
  const TRect ncr = Rect(R->clientrect.left, R->clientrect.top, R->clientrect.right + dw, R->clientrect.bottom + dh);
  BuildNineSliceBitmap(R->lefttoppoint, R->righttoppoint, R->leftbottompoint, R->rightbottompoint, R->clientrect,
                       R->lefttoppoint, Point(R->righttoppoint.x + dw, R->righttoppoint.y),
                       Point(R->leftbottompoint.x, R->leftbottompoint.y + dh),
                       Point(R->rightbottompoint.x + dw, R->rightbottompoint.y + dh), ncr, Target, Picture, Source, W,
                       H, true, R->leftstretch, R->topstretch, R->rightstretch, R->bottomstretch, R->stretcheffect,
                       R->stretchtype);
}

// Normal, hot or pressed look of a button record, with the record's fallbacks.
TRect ButtonSource(TskDataSkinButtonControl* R, bool HotLook, bool PressedLook)
{
  // An empty hot rect falls back to the normal rect, and an empty pressed rect falls back to the
  // hot look, so a record that defines only skinrect still draws in all three states.
  const TRect hot = IsEmptyRect(R->activeskinrect) ? R->skinrect : R->activeskinrect;
  if (PressedLook)
    return IsEmptyRect(R->downskinrect) ? hot : R->downskinrect;
  return HotLook ? hot : R->skinrect;
}

} // namespace

TskSkinMDITabsBar::TskSkinMDITabsBar(TComponent* AOwner) : TskSkinControl(AOwner)
{
  // Picks the skin's "tab" record; GetSkinData reads it as a tab control record.
  FSkinDataName = "tab";
  SetWidth(150);
  SetHeight(21);
  FDefaultFont = std::make_unique<TFont>();
  FDefaultFont->SetName("Arial");
  FDefaultFont->SetHeight(14);
  FDefaultFont->SetStyle(0);
  // Both menus are created here but stay empty until a list button asks for them; FillTabsMenu
  // rebuilds their items each time.
  FTabsMenu = new TskSkinPopupMenu(this);
  FHiddenTabsMenu = new TskSkinPopupMenu(this);
}

TskSkinMDITabsBar::~TskSkinMDITabsBar()
{
  for (TskMDITab* tab : FTabs)
    delete tab;
  FTabs.clear();
  RemoveListButton(FTabsListButton);
}

void TskSkinMDITabsBar::Notification(TComponent* AComponent, TOperation Operation)
{
  // Only removals matter here: each pointer to the component being freed is cleared so that later
  // code does not reach a freed object.
  TskSkinControl::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (FSkinnedForm && AComponent == static_cast<TComponent*>(FSkinnedForm))
    FSkinnedForm = nullptr;
  // A child freed without being hidden first takes its tab with it.
  for (TskMDITab* tab : FTabs)
    if (static_cast<TComponent*>(tab->Form) == AComponent) {
      // RemoveTab erases from FTabs, so the loop stops right after it and never steps through the
      // changed vector.
      RemoveTab(tab->Form);
      break;
    }
  if (AComponent == FTabsListButton)
    FTabsListButton = nullptr;
  if (AComponent == FHiddenTabsButton)
    FHiddenTabsButton = nullptr;
  if (AComponent == FTabsMenu)
    FTabsMenu = nullptr;
  if (AComponent == FHiddenTabsMenu)
    FHiddenTabsMenu = nullptr;
}

// The transparent look needs a loaded skin; without one the bar always paints its own background.
bool TskSkinMDITabsBar::Transparent() const { return Skinned() && FSkinData->mditabstransparent; }

void TskSkinMDITabsBar::SetTabKind(TskSkinMDITabKind Value)
{
  FTabKind = Value;
  if (Skinned())
    Repaint();
}

void TskSkinMDITabsBar::SetDefaultHeight(int Value)
{
  FDefaultHeight = Value;
  // A skinned bar takes its height from ChangeSkinData, so the default height is applied here only
  // while the bar is unskinned.
  if (!Skinned() && Value > 0)
    SetHeight(Value);
}

void TskSkinMDITabsBar::GetSkinData()
{
  TskSkinControl::GetSkinData();
  // A missing record (index -1) or a record that is not a tab control record leaves all the cached
  // values from the previous reading in place.
  if (FIndex == -1)
    return;
  auto* r = dynamic_cast<TskDataSkinTabControl*>(FSkinData->ControlList[static_cast<size_t>(FIndex)]);
  if (!r)
    return;
  FPicture = SkinActivePictureAt(FSkinData, r->pictureindex);
  FTabRect = r->tabrect;
  // Empty hot and active rects fall back to the normal tab rect, so DrawTab can always pick a
  // source by state without further checks.
  FActiveTabRect = IsEmptyRect(r->activetabrect) ? r->tabrect : r->activetabrect;
  FMouseInTabRect = IsEmptyRect(r->mouseintabrect) ? r->tabrect : r->mouseintabrect;
  FTabsBGRect = r->tabsbgrect;
  FTabLeftOffset = r->tableftoffset;
  FTabRightOffset = r->tabrightoffset;
  FFontName = r->fontname;
  FFontStyle = r->fontstyle;
  FFontHeight = r->fontheight;
  FFontColor = r->fontcolor;
  FFocusFontColor = r->focusfontcolor;
  FMouseInFontColor = r->mouseinfontcolor;
  FTabStretchEffect = r->tabstretcheffect;
  FCloseButtonRect = r->closebuttonrect;
  FCloseButtonActiveRect = r->closebuttonactiverect;
  FCloseButtonDownRect = r->closebuttondownrect;
  FButtonTransparent = r->buttontransparent;
  FButtonTransparentColor = r->buttontransparentcolor;
  // The record is completed after the copy: the copy shows it from the next reading on.
  if (IsEmptyRect(r->closebuttonactiverect))
    r->closebuttonactiverect = r->closebuttonrect;
  if (IsEmptyRect(r->closebuttondownrect))
    r->closebuttondownrect = r->closebuttonactiverect;
  FLTPoint = r->lefttoppoint;
  FRTPoint = r->righttoppoint;
  FLBPoint = r->leftbottompoint;
  FRBPoint = r->rightbottompoint;
  FClientRect = r->clientrect;
  FSkinRect = r->skinrect;
  FLeftStretch = r->leftstretch;
  FTopStretch = r->topstretch;
  FRightStretch = r->rightstretch;
  FBottomStretch = r->bottomstretch;
  FStretchEffect = r->stretcheffect;
  FStretchType = r->stretchtype;
  // The strip below the tabs is as high as the record's client rect is indented from the top; it
  // is reserved at the bottom of the bar when the kind is sptkTab.
  StripHeight = FClientRect.top;
  // The extra height an active tab gets in the NineSlice style. For example, a 20-high tab rect
  // and a 23-high active rect give 3.
  ActiveExtraHeight = RectHeight(FActiveTabRect) - RectHeight(FTabRect);
}

void TskSkinMDITabsBar::ChangeSkinData()
{
  GetSkinData();
  // Without a skinned close rect the close button is 14 pixels wide, the same size as the
  // unskinned glyph box in DrawCloseButton.
  CloseButtonSize = Skinned() && !IsEmptyRect(FCloseButtonRect) ? RectWidth(FCloseButtonRect) : 14;
  // With the skin size in use, the bar is one tab high plus, for the tab kind, the strip;
  // otherwise the default height is kept if one is set.
  if (Skinned() && UseSkinSize)
    SetHeight(RectHeight(FTabRect) + (FTabKind == sptkTab ? StripHeight : 0));
  else if (FDefaultHeight > 0)
    SetHeight(FDefaultHeight);
  if (FTabsListButton)
    FTabsListButton->SetSkinData(FSkinData);
  if (ShowCloseButtons)
    Repaint();
  Realign();
}

void TskSkinMDITabsBar::AdjustClientRect(TRect& R)
{
  TskSkinControl::AdjustClientRect(R);
  // Taking the strip off the client rect keeps aligned children, such as the list buttons, out of
  // the strip at the bottom.
  if (Skinned() && FTabKind == sptkTab)
    R.bottom -= StripHeight;
}

// ---- The tabs ----

void TskSkinMDITabsBar::AddTab(TCustomForm* Form)
{
  FTabs.push_back(new TskMDITab(this, Form));
  // The free notification makes Notification drop the tab if the form is destroyed without first
  // being removed here.
  Form->FreeNotification(this);
  // The list button on the left is created with the first tab and removed again by RemoveTab when
  // the last tab goes.
  if (!FTabsListButton)
    FTabsListButton = MakeListButton(alLeft, FTabsMenu, 4, [this] { BuildTabsMenu(); });
  Repaint();
}

void TskSkinMDITabsBar::ClampHotIndexes()
{
  // Resets a hot index that points past the end of FTabs, so indexing FTabs with it stays in range
  // after tabs are removed.
  const int count = static_cast<int>(FTabs.size());
  if (HotIndex >= count)
    HotIndex = -1;
  if (LastHotIndex >= count)
    LastHotIndex = -1;
}

void TskSkinMDITabsBar::RemoveTab(TCustomForm* Form)
{
  // The leave event fires before the tab is deleted, so the handler still gets a live tab object.
  if (HotIndex >= 0 && HotIndex < static_cast<int>(FTabs.size()) && FTabs[static_cast<size_t>(HotIndex)]->Form == Form) {
    if (OnTabMouseLeave)
      OnTabMouseLeave(FTabs[static_cast<size_t>(HotIndex)]);
    HotIndex = LastHotIndex = -1;
  }
  for (size_t i = 0; i < FTabs.size(); ++i) {
    if (FTabs[i]->Form != Form)
      continue;
    const int removed = static_cast<int>(i);
    delete FTabs[i];
    FTabs.erase(FTabs.begin() + static_cast<std::ptrdiff_t>(i));
    // The hot and drag indexes keep pointing at the same tabs.
    for (int* index : {&HotIndex, &LastHotIndex}) {
      if (*index > removed)
        --*index;
    }
    // Removing the tab being dragged ends the drag, so MouseMove and MouseUp do not go on with an
    // index that no longer exists.
    if (DragIndex == removed) {
      DragIndex = -1;
      Dragging = MouseDownArmed = false;
    } else if (DragIndex > removed) {
      --DragIndex;
    }
    break;
  }
  ClampHotIndexes();
  if (FTabs.empty())
    RemoveListButton(FTabsListButton);
  Repaint();
}

void TskSkinMDITabsBar::UpdateActiveTab()
{
  TForm* main = Application->GetMainForm();
  TForm* active = main ? main->GetActiveMDIChild() : nullptr;
  // When the main form has no active MDI child, the Active flags of all tabs stay as they were.
  if (!active)
    return;
  for (TskMDITab* tab : FTabs)
    tab->Active = tab->Form == active;
  Repaint();
}

void TskSkinMDITabsBar::RepaintTab(TCustomForm* Form)
{
  for (TskMDITab* tab : FTabs)
    if (tab->Form == Form && tab->InBar)
      RedrawTab(tab);
}

void TskSkinMDITabsBar::RedrawTab(TskMDITab* Tab)
{
  // Draws straight onto the control's canvas without a full repaint; before the window handle
  // exists nothing is drawn.
  if (HandleAllocated())
    DrawTab(Tab, GetCanvas());
}

void TskSkinMDITabsBar::LayoutTabs()
{
  if (FTabs.empty())
    return;
  // Recomputes every tab rect from the current size and order; DrawTabs calls it before each
  // paint, so the rects always match the last layout.
  HiddenCount = 0;
  const int h = FTabKind == sptkButton ? GetHeight() : GetHeight() - StripHeight;
  const int n = static_cast<int>(FTabs.size());
  // Tabs share the width right of the list button up to DefaultTabWidth. For example, a 315-wide
  // bar with 4 tabs gives (315 - 15) / 4 = 75 per tab.
  const int w = std::min(DefaultTabWidth, (GetWidth() - ListButtonWidth) / n);
  // When the shared width drops below MinTabWidth, only as many tabs as fit between two list
  // buttons get MinTabWidth each. With 315 and a minimum of 100, fit = (315 - 30) / 100 = 2: tabs
  // 0 and 1 go to 15..115 and 115..215, and the rest are hidden.
  if (MinTabWidth > 0 && w < MinTabWidth) {
    const int fit = (GetWidth() - 2 * ListButtonWidth) / MinTabWidth;
    for (int i = 0; i < n; ++i) {
      TskMDITab* tab = FTabs[static_cast<size_t>(i)];
      if (i < fit) {
        tab->TabRect = Rect(ListButtonWidth + i * MinTabWidth, 0, ListButtonWidth + (i + 1) * MinTabWidth, h);
        tab->InBar = true;
      } else {
        // A hidden tab gets an empty rect and InBar false; TabIndexAt, DrawTabs and DropIndex all
        // skip it, and HiddenCount makes Paint show the hidden-tabs button.
        tab->TabRect = TRect{};
        tab->InBar = false;
        ++HiddenCount;
      }
    }
    // In the overflow case a dragged tab may not go over the hidden-tabs button.
    FDragLimit = GetWidth() - ListButtonWidth;
  } else {
    for (int i = 0; i < n; ++i) {
      TskMDITab* tab = FTabs[static_cast<size_t>(i)];
      tab->TabRect = Rect(ListButtonWidth + i * w, 0, ListButtonWidth + (i + 1) * w, h);
      tab->InBar = true;
    }
    // When the tabs are narrower than the default, the last tab is stretched to the right edge so
    // the integer division leaves no gap.
    if (w < DefaultTabWidth)
      FTabs.back()->TabRect.right = GetWidth();
    FDragLimit = GetWidth();
  }
  // The dragged tab is drawn shifted by the mouse offset and kept within 0..FDragLimit; every
  // other tab keeps its slot.
  if (Dragging && DragIndex >= 0 && DragIndex < n) {
    TRect& r = FTabs[static_cast<size_t>(DragIndex)]->TabRect;
    OffsetRect(&r, DragOffset, 0);
    if (r.right > FDragLimit)
      OffsetRect(&r, FDragLimit - r.right, 0);
    if (r.left < 0)
      OffsetRect(&r, -r.left, 0);
  }
}

int TskSkinMDITabsBar::TabIndexAt(int X, int Y) const
{
  // Hidden tabs are skipped, so a point is matched only against tabs in the bar.
  for (size_t i = 0; i < FTabs.size(); ++i)
    if (FTabs[i]->InBar && InRect(FTabs[i]->TabRect, X, Y))
      return static_cast<int>(i);
  return -1;
}

int TskSkinMDITabsBar::DropIndex() const
{
  const int n = static_cast<int>(FTabs.size());
  // With no tabs, no movement yet or no valid dragged tab there is no drop target.
  if (n == 0 || DragOffset == 0 || DragIndex < 0 || DragIndex >= n)
    return -1;
  const TRect& dragged = FTabs[static_cast<size_t>(DragIndex)]->TabRect;
  auto middle = [](const TRect& R) { return R.left + RectWidth(R) / 2; };
  int result = -1;
  // Dragging right selects the farthest tab after the dragged one whose middle lies left of the
  // dragged right edge. For example, with 75-wide tabs from x = 15, dragging tab 0 by +120 gives
  // 135..210; tab 1 has middle 127 and tab 2 has middle 202, both below 210, so the result is 2.
  if (DragOffset > 0) {
    for (int i = DragIndex + 1; i < n; ++i) {
      const TskMDITab* tab = FTabs[static_cast<size_t>(i)];
      if (tab->InBar && middle(tab->TabRect) < dragged.right)
        result = i;
    }
  } else {
    // Dragging left walks downward, so the last match is the lowest-indexed tab whose middle lies
    // right of the dragged left edge.
    for (int i = DragIndex - 1; i >= 0; --i) {
      const TskMDITab* tab = FTabs[static_cast<size_t>(i)];
      if (tab->InBar && middle(tab->TabRect) > dragged.left)
        result = i;
    }
  }
  return result;
}

void TskSkinMDITabsBar::UpdateHotTab(int X, int Y)
{
  // The clamp comes first, because the old index is used below to index FTabs after tabs may have
  // been removed.
  ClampHotIndexes();
  // Called with (-1, -1) on mouse leave: every tab starts at x = 15 or more, so no tab matches and
  // the hot tab is cleared.
  HotIndex = TabIndexAt(X, Y);
  const bool changed = HotIndex != LastHotIndex;
  if (changed) {
    if (LastHotIndex != -1) {
      TskMDITab* old = FTabs[static_cast<size_t>(LastHotIndex)];
      if (old->InBar) {
        old->Hovered = false;
        RedrawTab(old);
        if (OnTabMouseLeave)
          OnTabMouseLeave(old);
      }
    }
    if (HotIndex != -1) {
      TskMDITab* hot = FTabs[static_cast<size_t>(HotIndex)];
      if (hot->InBar) {
        hot->Hovered = true;
        RedrawTab(hot);
        if (OnTabMouseEnter)
          OnTabMouseEnter(hot);
      }
    }
    LastHotIndex = HotIndex;
  }
  // CloseRect is stored relative to the tab bitmap, so it is moved by the tab's origin before the
  // mouse test.
  if (ShowCloseButtons && HotIndex != -1) {
    TskMDITab* tab = FTabs[static_cast<size_t>(HotIndex)];
    // CloseRect is set only by DrawCloseButton, so the hit test uses the position from the last
    // time the tab was drawn.
    TRect close = tab->CloseRect;
    OffsetRect(&close, tab->TabRect.left, tab->TabRect.top);
    const bool in = InRect(close, X, Y);
    if (in && !tab->CloseHot) {
      tab->CloseHot = true;
      RedrawTab(tab);
    } else if (!in && tab->CloseHot) {
      // Leaving the close button also drops the pressed state, so a release outside it does not
      // close the form.
      tab->CloseHot = tab->ClosePressed = false;
      RedrawTab(tab);
    }
  }
  // When the hot tab changes, any other tab still showing a hot close button is reset; one repaint
  // covers them all.
  if (changed && ShowCloseButtons) {
    bool any = false;
    for (size_t i = 0; i < FTabs.size(); ++i)
      if (static_cast<int>(i) != HotIndex && FTabs[i]->CloseHot) {
        FTabs[i]->CloseHot = FTabs[i]->ClosePressed = false;
        any = true;
      }
    if (any)
      Repaint();
  }
}

// ---- Mouse ----

void TskSkinMDITabsBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  TskSkinControl::MouseDown(Button, Shift, X, Y);
  const int index = TabIndexAt(X, Y);
  if (index == -1)
    return;
  TskMDITab* tab = FTabs[static_cast<size_t>(index)];
  TskSkinnedForm* child = ::GetSkinnedForm(tab->Form);
  if (Button == mbLeft) {
    // A left click on a tab shows its form and restores it from minimized, then arms a possible
    // drag.
    tab->Form->Show();
    if (child && child->GetSkinWindowState() == wsMinimized)
      child->SetSkinWindowState(wsNormal);
    MouseDownArmed = true;
    // DragIndex is set only when MoveTabs is on; without it MouseMove never starts a drag.
    if (MoveTabs)
      DragIndex = index;
    DragStartX = X;
    DragOffset = 0;
    if (OnTabMouseDown)
      OnTabMouseDown(Button, Shift, tab);
    if (ShowCloseButtons) {
      TRect close = tab->CloseRect;
      OffsetRect(&close, tab->TabRect.left, tab->TabRect.top);
      // A press on the close button disarms the drag, so moving the mouse while holding it does
      // not drag the tab.
      if (InRect(close, X, Y)) {
        MouseDownArmed = false;
        tab->CloseHot = tab->ClosePressed = true;
      } else {
        tab->CloseHot = tab->ClosePressed = false;
      }
      RedrawTab(tab);
    }
    return;
  }
  if (Button == mbRight) {
    // The right-click menu is the child's system menu items, shown in the skinned form's menu with
    // the menus skin if one is set, at the click point in screen coordinates.
    if (SupportChildMenus && child && FSkinnedForm && FSkinnedForm->GetSkinMenu()) {
      TMenuItem* items = child->GetSystemMenuItems();
      FSkinnedForm->SkinMenuOpen();
      TskSkinData* skin = FSkinnedForm->GetMenusSkinData() ? FSkinnedForm->GetMenusSkinData() : FSkinnedForm->GetSkinData();
      const TPoint p = ClientToScreen(Point(X, Y));
      FSkinnedForm->GetSkinMenu()->Popup(GetParent(), skin, 0, Rect(p.x, p.y, p.x, p.y), items, false);
    }
    if (OnTabMouseDown)
      OnTabMouseDown(Button, Shift, tab);
  }
}

void TskSkinMDITabsBar::MouseMove(TShiftState Shift, int X, int Y)
{
  TskSkinControl::MouseMove(Shift, X, Y);
  // A drag starts on the first horizontal move after an armed press; until then the mouse only
  // updates the hot tab.
  if (MouseDownArmed && DragIndex != -1 && !Dragging && X != DragStartX)
    Dragging = true;
  if (Dragging) {
    // The offset is measured from the press point; LayoutTabs applies it to the dragged tab on the
    // repaint.
    DragOffset = X - DragStartX;
    Repaint();
  } else {
    UpdateHotTab(X, Y);
  }
}

void TskSkinMDITabsBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  TskSkinControl::MouseUp(Button, Shift, X, Y);
  MouseDownArmed = false;
  if (Dragging) {
    Dragging = false;
    const int drop = DropIndex();
    // The tab is removed at its old index and inserted at the drop index. With the example in
    // DropIndex, tab 0 ends up at index 2 and the two tabs after it move down one place.
    if (drop != -1 && drop != DragIndex && DragIndex >= 0 && DragIndex < static_cast<int>(FTabs.size())) {
      TskMDITab* moved = FTabs[static_cast<size_t>(DragIndex)];
      FTabs.erase(FTabs.begin() + DragIndex);
      FTabs.insert(FTabs.begin() + drop, moved);
    }
    // The drag state is reset whether or not the tab moved, so the next press starts fresh.
    DragIndex = -1;
    DragStartX = DragOffset = 0;
    Repaint();
  } else {
    DragIndex = -1;
    // The tab mouse-up event is not raised at the end of a drag.
    if (const int index = TabIndexAt(X, Y); index != -1 && OnTabMouseUp)
      OnTabMouseUp(Button, Shift, FTabs[static_cast<size_t>(index)]);
  }
  if (!ShowCloseButtons || Button != mbLeft)
    return;
  const int index = TabIndexAt(X, Y);
  if (index == -1)
    return;
  TskMDITab* tab = FTabs[static_cast<size_t>(index)];
  TRect close = tab->CloseRect;
  OffsetRect(&close, tab->TabRect.left, tab->TabRect.top);
  // Closing needs both the press and the release on the same close button; the form is asked to
  // close only after its tab is redrawn, since closing can remove the tab.
  if (InRect(close, X, Y) && tab->ClosePressed) {
    tab->CloseHot = true;
    tab->ClosePressed = false;
    RedrawTab(tab);
    tab->Form->Close();
  } else {
    tab->CloseHot = tab->ClosePressed = false;
  }
}

void TskSkinMDITabsBar::CMMouseLeave(TMessage& Message)
{
  TskSkinControl::CMMouseLeave(Message);
  UpdateHotTab(-1, -1);
}

void TskSkinMDITabsBar::WMParentImageChanged(TMessage&)
{
  // Only a transparent bar shows the parent's image, so only then does a change in it need a
  // repaint.
  if (Transparent())
    Repaint();
}

void TskSkinMDITabsBar::WMMove(TMessage& Message)
{
  TskSkinControl::WMMove(Message);
  // A move changes which part of the parent shows through; an aligned bar is left out here.
  if (Transparent() && GetAlign() == alNone)
    Repaint();
}

// ---- Painting ----

void TskSkinMDITabsBar::Paint()
{
  TskSkinControl::Paint();
  // HiddenCount comes from the last LayoutTabs. The hidden-tabs button exists only while some tabs
  // are hidden, and is removed when all fit again.
  if (HiddenCount > 0 && !FHiddenTabsButton) {
    FHiddenTabsButton = MakeListButton(alRight, FHiddenTabsMenu, 2, [this] { BuildHiddenTabsMenu(); });
    FHiddenTabsButton->Repaint();
  } else if (HiddenCount == 0 && FHiddenTabsButton) {
    RemoveListButton(FHiddenTabsButton);
  }
}

void TskSkinMDITabsBar::CreateControlDefaultImage(TBitmap* B)
{
  TCanvas* c = B->GetCanvas();
  c->GetBrush()->SetColor(clBtnFace);
  c->GetBrush()->SetStyle(bsSolid);
  // Unskinned look: a plain button-face background, then the tabs.
  c->FillRect(Rect(0, 0, B->GetWidth(), B->GetHeight()));
  DrawTabs(c);
}

void TskSkinMDITabsBar::CreateControlSkinImage(TBitmap* B)
{
  TCanvas* c = B->GetCanvas();
  const int w = B->GetWidth(), h = B->GetHeight();
  if (Transparent()) {
    PaintParentBackground(this, c);
  } else if (FPicture && !IsEmptyRect(FTabsBGRect) && !IsEmptyRect(FTabRect)) {
    // A skin without a background patch leaves the image as it is (no division by its width).
    TBitmap cell;
    cell.SetSize(RectWidth(FTabRect), RectHeight(FTabRect));
    // The background patch is copied into a tab-sized cell and stretched back to the patch width
    // in each column. For example, w = 150 and a 40-wide patch draw columns 0 to 3, covering
    // 0..160; the last one is clipped at the edge.
    cell.GetCanvas()->CopyRect(Rect(0, 0, cell.GetWidth(), cell.GetHeight()), FPicture->GetCanvas(), FTabsBGRect);
    const int cw = RectWidth(FTabsBGRect);
    // In the tab kind the background stops above the strip.
    const int ch = FTabKind == sptkTab ? h - StripHeight : h;
    for (int i = 0; i <= w / cw; ++i)
      c->StretchDraw(Rect(i * cw, 0, (i + 1) * cw, ch), &cell);
  }
  if (FTabKind == sptkTab && !IsEmptyRect(FSkinRect) && FPicture && StripHeight > 0) {
    TBitmap strip;
    // The strip is the top StripHeight rows of the skin rect between the corner x offsets,
    // stretched across the whole width with the left and right ends kept, and drawn at the bottom
    // of the bar.
    const TRect source = Rect(FSkinRect.left + FLTPoint.x, FSkinRect.top, FSkinRect.left + FRTPoint.x,
                              FSkinRect.top + StripHeight);
    BuildHorzSkinBitmap(FLTPoint.x, RectWidth(FSkinRect) - FRTPoint.x, &strip, FPicture, source, w, StripHeight, false);
    c->Draw(0, h - StripHeight, &strip);
  }
  DrawTabs(c);
}

void TskSkinMDITabsBar::DrawTabs(TCanvas* C)
{
  // The layout is redone on each paint, so size changes, added or removed tabs and the drag offset
  // all take effect here.
  LayoutTabs();
  // The dragged tab is drawn last, over its neighbours.
  for (size_t i = 0; i < FTabs.size(); ++i)
    if (FTabs[i]->InBar && !(Dragging && static_cast<int>(i) == DragIndex))
      DrawTab(FTabs[i], C);
  if (Dragging && DragIndex >= 0 && DragIndex < static_cast<int>(FTabs.size()))
    DrawTab(FTabs[static_cast<size_t>(DragIndex)], C);
  const int drop = DropIndex();
  if (drop == -1)
    return;
  const TRect& target = FTabs[static_cast<size_t>(drop)]->TabRect;
  // The drop marker goes on the target's left edge when dragging left and on its right edge when
  // dragging right.
  const int x = DragOffset < 1 ? target.left : target.right;
  const int H = GetHeight();
  // pmNot inverts the pixels under it, so the three-pixel line and the two arrow outlines show on
  // any background.
  C->GetPen()->SetMode(pmNot);
  C->GetBrush()->SetStyle(bsClear);
  for (int dx = -1; dx <= 1; ++dx) {
    C->MoveTo(x + dx, 0);
    C->LineTo(x + dx, H);
  }
  C->Polyline({Point(x + 2, H / 2), Point(x + 5, H / 2 - 3), Point(x + 5, H / 2 + 3), Point(x + 2, H / 2)});
  C->Polyline({Point(x - 2, H / 2), Point(x - 5, H / 2 - 3), Point(x - 5, H / 2 + 3), Point(x - 2, H / 2)});
  C->GetPen()->SetMode(pmCopy);
}

void TskSkinMDITabsBar::SetTabFont(TCanvas* C) const
{
  TFont* font = C->GetFont();
  // The skin font gives name, style and height; its colour is set later by DrawTab by tab state.
  if (UseSkinFont) {
    font->SetName(FFontName);
    font->SetStyle(FFontStyle);
    font->SetHeight(FFontHeight);
  } else {
    font->Assign(FDefaultFont.get());
  }
  TskResourceStrData* strings = FSkinData ? FSkinData->GetResourceStrData() : nullptr;
  // The charset comes from the skin's resource strings when there are any, otherwise from the
  // default font.
  font->SetCharset(strings ? strings->CharSet : FDefaultFont->GetCharset());
}

void TskSkinMDITabsBar::DrawTab(TskMDITab* Tab, TCanvas* Cnvs)
{
  // Hidden tabs have an empty rect and are skipped.
  if (RectWidth(Tab->TabRect) < 1)
    return;
  const bool active = Tab->Active;
  // The active tab never shows the hovered look.
  const bool hot = Tab->Hovered && !active;
  int w = RectWidth(Tab->TabRect), h = RectHeight(Tab->TabRect);
  TBitmap b;
  TRect text = Rect(2, 0, w - 2, h);
  bool raiseEvent = true;
  enum { Default, Button, NineSlice, ThreeSlice } style = Default;
  if (Skinned())
    style = FTabKind == sptkButton ? Button : (UseSkinSize ? ThreeSlice : NineSlice);
  const TRect source = hot ? FMouseInTabRect : (active ? FActiveTabRect : FTabRect);
  TColor color = hot ? FMouseInFontColor : (active ? FFocusFontColor : FFontColor);
  switch (style) {
  case Default:
    b.SetSize(w, h);
    // Unskinned colours: light when hovered, darker when active, button face otherwise, and the
    // text always uses the default font colour.
    b.GetCanvas()->GetBrush()->SetColor(hot ? static_cast<TColor>(RGB(182, 189, 210))
                                            : active ? static_cast<TColor>(RGB(133, 147, 181)) : clBtnFace);
    b.GetCanvas()->FillRect(Rect(0, 0, w, h));
    b.GetCanvas()->GetFont()->Assign(FDefaultFont.get());
    if (FSkinData && FSkinData->GetResourceStrData())
      b.GetCanvas()->GetFont()->SetCharset(FSkinData->GetResourceStrData()->CharSet);
    color = FDefaultFont->GetColor();
    break;
  case Button: {
    // The button style borrows the "resizebutton" record; without it the tab is not drawn at all.
    TskDataSkinButtonControl* r = ButtonRecord(FSkinData, "resizebutton");
    if (!r)
      return;
    b.SetSize(w, h);
    BuildButtonImage(r, SkinActivePictureAt(FSkinData, r->pictureindex), ButtonSource(r, hot, active), &b, w, h);
    text = Rect(r->clientrect.left, r->clientrect.top, r->clientrect.right + w - RectWidth(r->skinrect),
                r->clientrect.bottom + h - RectHeight(r->skinrect));
    // The button record's pressed colour marks the active tab and its hot colour the hovered one.
    color = active ? r->downfontcolor : (hot ? r->activefontcolor : r->fontcolor);
    SetTabFont(b.GetCanvas());
    break;
  }
  case NineSlice: {
    if (!FPicture)
      return;
    // The active tab is drawn taller than the others by the difference between its rect and the
    // normal tab rect, and reaches below the tab row.
    if (active)
      h += ActiveExtraHeight;
    b.SetSize(w, h);
    // A quarter of the tab height is kept unstretched at the top and bottom, and the left and
    // right offsets at the sides.
    const int q = RectHeight(FTabRect) / 4;
    BuildSkinBitmap(&b, FPicture, source,
                    Rect(FTabLeftOffset, q, RectWidth(source) - FTabRightOffset, RectHeight(source) - q), true);
    text = Rect(2, 0, w - 2, h);
    SetTabFont(b.GetCanvas());
    break;
  }
  case ThreeSlice:
    if (!FPicture)
      return;
    BuildHorzSkinBitmap(FTabLeftOffset, FTabRightOffset, &b, FPicture, source, w, RectHeight(source), FTabStretchEffect);
    // The height follows the built strip, since the source rect can differ by state.
    h = b.GetHeight();
    text = Rect(FTabLeftOffset, 0, w - FTabRightOffset, h);
    SetTabFont(b.GetCanvas());
    // In this style the draw params event is not raised.
    raiseEvent = false;
    break;
  }
  TCanvas* c = b.GetCanvas();
  if (ShowCloseButtons) {
    if (style == Button) {
      // In the button style the close button takes the right end of the button's text area; in the
      // other styles it sits right of a text area that ends CloseButtonSize + 5 pixels before the
      // tab's edge.
      text.right -= CloseButtonSize + 3;
      DrawCloseButton(Tab, c, Rect(text.right, 0, text.right + CloseButtonSize + 3, h));
    } else {
      text = Rect(2, 0, w - CloseButtonSize - 5, h);
      DrawCloseButton(Tab, c, Rect(text.right, 0, w, h));
    }
  }
  c->GetFont()->SetColor(color);
  WideString caption = MenuTextToWide(Tab->Form->GetText());
  // The caption is cut to fit the text width before drawing.
  EllipsizeTextW(c, caption, RectWidth(text));
  if (style == Button) {
    const int th = c->TextHeight("Wg");
    // A text area lower than one line is centred on the tab with one line's height.
    if (RectHeight(text) < th) {
      text.top = h / 2 - th / 2;
      text.bottom = text.top + th;
    }
  }
  c->GetBrush()->SetStyle(bsClear);
  // The event can change the canvas font and brush before the caption is drawn.
  if (raiseEvent && OnTabGetDrawParamsEvent)
    OnTabGetDrawParamsEvent(Tab, c);
  DrawWideText(c, caption, text, DrawTextBiDiModeFlags(DT_CENTER | DT_VCENTER | DT_SINGLELINE));
  Cnvs->Draw(Tab->TabRect.left, Tab->TabRect.top, &b);
}

void TskSkinMDITabsBar::DrawCloseButton(TskMDITab* Tab, TCanvas* C, const TRect& Area)
{
  const int mid = Area.top + RectHeight(Area) / 2;
  if (!Skinned()) {
    // Unskinned: a 14x14 box centred vertically; the glyph is white when hot.
    Tab->CloseRect = Rect(Area.left, mid - 7, Area.left + 14, mid + 7);
    DrawCloseGlyph(C, Tab->CloseRect.left + 2, Tab->CloseRect.top + 2, Tab->CloseHot ? clWhite : clBlack);
    return;
  }
  // A skin with a close-button patch uses it with pressed and hot variants; an empty variant falls
  // back to the normal patch.
  if (!IsEmptyRect(FCloseButtonRect)) {
    TRect source = FCloseButtonRect;
    if (Tab->CloseHot && Tab->ClosePressed)
      source = FCloseButtonDownRect;
    else if (Tab->CloseHot)
      source = FCloseButtonActiveRect;
    if (IsEmptyRect(source))
      source = FCloseButtonRect;
    // The button is placed at the area's left edge and centred on its middle; CloseRect is set
    // before the picture check, so hit testing works even when nothing is drawn.
    Tab->CloseRect = Rect(Area.left, mid - RectHeight(source) / 2, Area.left + RectWidth(source),
                          mid - RectHeight(source) / 2 + RectHeight(source));
    if (!FPicture)
      return;
    TBitmap piece;
    piece.SetSize(RectWidth(source), RectHeight(source));
    piece.GetCanvas()->CopyRect(Rect(0, 0, piece.GetWidth(), piece.GetHeight()), FPicture->GetCanvas(), source);
    if (FButtonTransparent) {
      piece.SetTransparent(true);
      piece.SetTransparentMode(tmFixed);
      piece.SetTransparentColor(FButtonTransparentColor);
    }
    C->Draw(Tab->CloseRect.left, Tab->CloseRect.top, &piece);
    return;
  }
  // A skin without a close patch draws a square "resizetoolbutton" of CloseButtonSize with a cross
  // glyph in the record's colours; without that record too, no close button is drawn.
  TskDataSkinButtonControl* r = ButtonRecord(FSkinData, "resizetoolbutton");
  if (!r)
    return;
  const int size = CloseButtonSize;
  Tab->CloseRect = Rect(Area.left, mid - size / 2, Area.left + size, mid - size / 2 + size);
  TBitmap square;
  square.SetSize(size, size);
  BuildButtonImage(r, SkinActivePictureAt(FSkinData, r->pictureindex),
                   ButtonSource(r, Tab->CloseHot, Tab->CloseHot && Tab->ClosePressed), &square, size, size);
  const TColor color = Tab->CloseHot && Tab->ClosePressed ? r->downfontcolor
                       : Tab->CloseHot                   ? r->activefontcolor
                                                         : r->fontcolor;
  // The glyph is offset 5 pixels from the middle on both axes.
  DrawCloseGlyph(square.GetCanvas(), size / 2 - 5, size / 2 - 5, color);
  C->Draw(Tab->CloseRect.left, Tab->CloseRect.top, &square);
}

// ---- Menus and list buttons ----

TskSkinMenuSpeedButton* TskSkinMDITabsBar::MakeListButton(TAlign Align, TskSkinPopupMenu* Menu, int Direction,
                                                          std::function<void()> Build)
{
  // The button is a child of the bar, aligned left or right, and opens Menu; the direction value
  // is passed on to the arrow glyph unchanged.
  auto* button = new TskSkinMenuSpeedButton(this);
  button->SetAlign(Align);
  button->SetSkinDataName("resizetoolbutton");
  button->SetSkinData(FSkinData);
  button->SetWidth(ListButtonWidth);
  button->SetParent(this);
  button->SetSkinPopupMenu(Menu);
  button->UseArrowGlyph = true;
  button->ArrowDirection = Direction;
  // The menu is built each time it is about to show, so it reflects the tabs and the active child
  // at that moment.
  button->OnShowTrackMenu = [Build](TObject*) { Build(); };
  return button;
}

void TskSkinMDITabsBar::RemoveListButton(TskSkinMenuSpeedButton*& Button)
{
  if (!Button)
    return;
  TskSkinMenuSpeedButton* button = Button;
  // The caller's field is cleared before the delete, so it never holds the freed button.
  Button = nullptr;
  button->SetVisible(false);
  delete button;
}

void TskSkinMDITabsBar::BuildTabsMenu() { FillTabsMenu(FTabsMenu, TabsSuffix, false); }

// Lists only the tabs that are not in the bar.
void TskSkinMDITabsBar::BuildHiddenTabsMenu() { FillTabsMenu(FHiddenTabsMenu, HiddenTabsSuffix, true); }

void TskSkinMDITabsBar::FillTabsMenu(TskSkinPopupMenu* Menu, const String& Suffix, bool HiddenOnly)
{
  if (!Menu)
    return;
  // Old items are cleared first, so repeated opening does not pile them up.
  Menu->GetItems()->Clear();
  for (TskMDITab* tab : FTabs) {
    if (HiddenOnly && tab->InBar)
      continue;
    auto* item = new TMenuItem(this);
    // Two children of one name would give two items of one name: the second stays unnamed.
    const String itemName = tab->Form->GetName() + Suffix;
    if (!FindComponent(itemName))
      item->SetName(itemName);
    item->SetCaption(tab->Form->GetText());
    item->SetRadioItem(true);
    item->SetGroupIndex(0);
    // Items form one radio group with the active child checked.
    item->SetChecked(tab->Active);
    // The click looks up the child by the item's name, not by the tab, so it works even if the tab
    // list has changed since the menu was built.
    item->OnClick = [this, itemName, Suffix](TObject*) { ShowChildByItemName(itemName, Suffix); };
    Menu->GetItems()->Add(item);
  }
}

void TskSkinMDITabsBar::ShowChildByItemName(const String& ItemName, const String& Suffix)
{
  if (!FSkinnedForm)
    return;
  String name = ItemName;
  // Strips the suffix to get back the child's form name. For example, an item named Child1 plus
  // the tabs suffix gives Child1.
  if (const size_t at = name.find(Suffix); at != String::npos)
    name.erase(at, Suffix.size());
  TForm* form = FSkinnedForm->OwnerForm();
  // The loop does not stop at the first match: every MDI child with that name is restored if
  // minimized and shown.
  for (int i = 0; i < form->GetMDIChildCount(); ++i) {
    TForm* child = form->GetMDIChildren(i);
    if (child->GetName() != name)
      continue;
    if (TskSkinnedForm* skinned = ::GetSkinnedForm(child); skinned && skinned->GetSkinWindowState() == wsMinimized)
      skinned->SetSkinWindowState(wsNormal);
    child->Show();
  }
}
