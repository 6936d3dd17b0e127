// The skinned menu bar: object list, layout, painting, hot tracking, timers, the keyboard
// operations the skinned form drives, and the MDI buttons.
#include "skin/frame/SkinMainMenuBar.h"

#include <algorithm>

#include "skin/controls/ComponentReference.h"
#include "skin/foundation/SkinControlRecords.h"
#include "skin/foundation/SkinData.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinGlyphs.h"
#include "skin/foundation/SkinImages.h"
#include "skin/foundation/SkinRegions.h"
#include "skin/foundation/SkinStripImages.h"
#include "skin/frame/SkinFormLookup.h"
#include "skin/frame/SkinFrameObject.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/input/SkinMenu.h"

// ---- TskSkinMainMenu ----

void TskSkinMainMenu::SetSkinData(TskSkinData* Value) { SetComponentReference(this, FSkinData, Value); }

// Passes the notice on first, then forgets the skin data component being removed so that no freed
// object stays referenced.
void TskSkinMainMenu::Notification(TComponent* AComponent, TOperation Operation)
{
  TMainMenu::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FSkinData)
    FSkinData = nullptr;
}

// ---- TskSkinMainMenuBar ----

TskSkinMainMenuBar::TskSkinMainMenuBar(TComponent* AOwner) : TskSkinControl(AOwner)
{
  // The name under which the skin data looks up this control's record; the height of 22 and the
  // Arial font are the unskinned look.
  FSkinDataName = "mainmenubar";
  SetAlign(alTop);
  SetHeight(22);
  FDefItemFont = std::make_unique<TFont>();
  FDefItemFont->SetName("Arial");
  FDefItemFont->SetHeight(14);
  FDefItemFont->SetStyle(0);
  FDefItemFont->SetColor(clBtnText);
  // Builds a timer owned by the bar and created disabled, whose tick calls the given member
  // function; mouse polling ticks every 50 ms, and morphing and animation every 25 ms.
  auto timer = [this](Cardinal Interval, void (TskSkinMainMenuBar::*Proc)()) {
    auto* t = new TTimer(this);
    t->SetEnabled(false);
    t->SetInterval(Interval);
    t->SetOnTimer([this, Proc](TObject*) { (this->*Proc)(); });
    return t;
  };
  FMouseTimer = timer(50, &TskSkinMainMenuBar::MouseTimerProc);
  FMorphTimer = timer(25, &TskSkinMainMenuBar::MorphTimerProc);
  FAnimateTimer = timer(25, &TskSkinMainMenuBar::AnimateTimerProc);
}

TskSkinMainMenuBar::~TskSkinMainMenuBar()
{
  // Teardown runs in this order: leave menu mode on the form, drop the form link, and stop all
  // three timers before the objects are freed, so that no tick walks a list of deleted objects.
  if (FSkinnedForm && FSkinnedForm->GetMenuModeBar() == this)
    FSkinnedForm->SetMenuModeBar(nullptr);
  SetSkinnedForm(nullptr);
  FMouseTimer->SetEnabled(false);
  FMorphTimer->SetEnabled(false);
  FAnimateTimer->SetEnabled(false);
  ClearObjects();
}

// Losing the main menu also frees every bar object, because the items point at its menu items.
void TskSkinMainMenuBar::Notification(TComponent* AComponent, TOperation Operation)
{
  TskSkinControl::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (AComponent == FMainMenu) {
    FMainMenu = nullptr;
    ClearObjects();
  }
  if (AComponent == FSkinnedForm)
    FSkinnedForm = nullptr;
}

// The value is only remembered while a skin record is in use (FIndex is not -1); ChangeSkinData
// applies it when the skin is dropped.
void TskSkinMainMenuBar::SetDefaultHeight(int Value)
{
  FDefaultHeight = Value;
  if (FIndex == -1 && Value > 0)
    SetHeight(Value);
}

void TskSkinMainMenuBar::SetDefaultWidth(int Value)
{
  FDefaultWidth = Value;
  if (FIndex == -1 && Value > 0)
    SetWidth(Value);
}

// Only the unskinned look uses this font, so a skinned bar is not repainted.
void TskSkinMainMenuBar::SetDefItemFont(TFont* Value)
{
  FDefItemFont->Assign(Value);
  if (FIndex == -1)
    Repaint();
}

// Unlinks the old form only while it still points at this bar, so a form already handed to another
// bar keeps that link. FreeNotification lets Notification clear the pointer when the form is
// freed.
void TskSkinMainMenuBar::SetSkinnedForm(TskSkinnedForm* Value)
{
  // The form's MDI messages reach the bar that serves it, and only while it does.
  if (FSkinnedForm && FSkinnedForm != Value && FSkinnedForm->GetMDIMenuBarLink() == this)
    FSkinnedForm->SetMDIMenuBarLink(nullptr);
  FSkinnedForm = Value;
  if (Value) {
    Value->FreeNotification(this);
    Value->SetMDIMenuBarLink(this);
  }
}

// Rebuilds the objects right away, because every bar item refers to an item of this menu.
void TskSkinMainMenuBar::SetMainMenu(TMainMenu* Value)
{
  FMainMenu = Value;
  if (Value)
    Value->FreeNotification(this);
  UpdateItems();
  Repaint();
}

// Copies the "mainmenubar" record into fields, so later painting and layout read only the fields.
// Without a record of that type the fields keep their previous values.
void TskSkinMainMenuBar::GetSkinData()
{
  TskSkinControl::GetSkinData();
  if (FIndex == -1)
    return;
  auto* r = dynamic_cast<TskDataSkinMainMenuBar*>(FSkinData->ControlList[static_cast<size_t>(FIndex)]);
  if (!r)
    return;
  FPicture = SkinActivePictureAt(FSkinData, r->pictureindex);
  FSkinRect = r->skinrect;
  FItemsRect = r->itemsrect;
  FItemName = r->menubaritem;
  FCloseButton = r->closebutton;
  FMinButton = r->minbutton;
  FMaxButton = r->maxbutton;
  FSysMenuButton = r->sysmenubutton;
  FTrackMarkColor = r->trackmarkcolor;
  FTrackMarkActiveColor = r->trackmarkactivecolor;
  FStretchEffect = r->stretcheffect;
  FItemTransparent = r->itemtransparent;
}

// Skin data is read before UpdateItems, because the items take their record by FItemName. The
// height then follows the skin rect, or DefaultHeight when there is no skin.
void TskSkinMainMenuBar::ChangeSkinData()
{
  GetSkinData();
  SkinLayout = FIndex != -1;
  UpdateItems();
  if (SkinLayout)
    SetHeight(RectHeight(FSkinRect));
  else if (FDefaultHeight > 0)
    SetHeight(FDefaultHeight);
  Repaint();
}

// Drops skin layout and every object, since the items hold the record of the skin being reset.
void TskSkinMainMenuBar::ResetSkinIndex()
{
  SkinLayout = false;
  TskSkinControl::ResetSkinIndex();
  ClearObjects();
}

// A skinned bar always takes the height of its skin rect, whatever height the caller asked for.
void TskSkinMainMenuBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
  GetSkinData();
  if (FIndex != -1)
    AHeight = RectHeight(FSkinRect);
  TskSkinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (HandleAllocated())
    Repaint();
}

// Looks up a named object record in the skin; a missing skin, an empty skin or an unknown name
// give nullptr, and the item or button then draws its default look.
TskDataSkinObject* TskSkinMainMenuBar::ObjectRecord(const String& Name) const
{
  if (!FSkinData || FSkinData->Empty)
    return nullptr;
  const int index = FSkinData->GetObjectIndex(Name);
  return index < 0 ? nullptr : FSkinData->ObjectList[static_cast<size_t>(index)];
}

// Also resets the MDI button count and all indexes, so that no index points into the emptied list.
void TskSkinMainMenuBar::ClearObjects()
{
  for (TskMenuBarObject* obj : FObjects)
    delete obj;
  FObjects.clear();
  FMDIButtonCount = 0;
  ActiveIndex = OldActiveIndex = CaptureIndex = -1;
}

// Returns the first TMainMenu owned by the active MDI child of the application's main form, or
// nullptr when there is no active child.
TMainMenu* TskSkinMainMenuBar::GetChildMainMenu() const
{
  TForm* main = Application->GetMainForm();
  TForm* child = main ? main->GetActiveMDIChild() : nullptr;
  if (!child)
    return nullptr;
  for (int i = 0; i < child->GetComponentCount(); ++i)
    if (auto* menu = dynamic_cast<TMainMenu*>(child->GetComponent(i)))
      return menu;
  return nullptr;
}

// A child menu is only merged when the skinned form is an MDI parent. Merging drops each main item
// whose GroupIndex matches any child item, appends all child items, then stable-sorts by
// GroupIndex. For example, main groups 0,1,9 and child group 1 give main0, child1, main9.
// Invisible items get no object.
void TskSkinMainMenuBar::UpdateItems()
{
  ClearObjects();
  TMainMenu* child = nullptr;
  if (FSkinnedForm && FSkinnedForm->OwnerForm()->GetFormStyle() == fsMDIForm)
    child = GetChildMainMenu();
  if (!FMainMenu)
    return;
  auto* record = dynamic_cast<TskDataSkinMainMenuBarItem*>(ObjectRecord(FItemName));
  FMergedMenu = child != nullptr;
  // A merged menu turns off ScrollMenu.
  if (FMergedMenu && ScrollMenu)
    ScrollMenu = false;
  std::vector<TMenuItem*> items;
  TMenuItem* root = FMainMenu->GetItems();
  if (!FMergedMenu) {
    for (int i = 0; i < root->GetCount(); ++i)
      items.push_back(root->GetItem(i));
  } else {
    TMenuItem* childRoot = child->GetItems();
    for (int i = 0; i < root->GetCount(); ++i) {
      bool replaced = false;
      for (int j = 0; j < childRoot->GetCount(); ++j)
        replaced = replaced || childRoot->GetItem(j)->GetGroupIndex() == root->GetItem(i)->GetGroupIndex();
      if (!replaced)
        items.push_back(root->GetItem(i));
    }
    for (int j = 0; j < childRoot->GetCount(); ++j)
      items.push_back(childRoot->GetItem(j));
    std::stable_sort(items.begin(), items.end(),
                     [](TMenuItem* A, TMenuItem* B) { return A->GetGroupIndex() < B->GetGroupIndex(); });
  }
  for (TMenuItem* menuItem : items) {
    if (!menuItem->GetVisible())
      continue;
    auto* item = new TskSkinMainMenuBarItem(this, record);
    item->ObjectName = menuItem->GetName();
    item->Enabled = item->SavedEnabled = menuItem->GetEnabled();
    item->MenuItem = menuItem;
    FObjects.push_back(item);
  }
  // MDI buttons are inserted at the front after the items, so they take indexes 0 to 3.
  if (FMDIButtonsShown) {
    CreateMDIButtons();
    if (TskSkinnedForm* maxChild = GetMaximizedChildSkinForm())
      CheckMDIButtons(maxChild->GetBorderIcons());
  }
}

// Indexes are cleared after the rebuild, and the mouse timer is restarted so that the hot item is
// found again under the pointer.
void TskSkinMainMenuBar::RefreshMenu()
{
  UpdateItems();
  Repaint();
  ActiveIndex = OldActiveIndex = -1;
  FMouseTimer->SetEnabled(true);
}

// Rebuilds only when a merge was, or now could be, in effect, or when MDI buttons are shown.
void TskSkinMainMenuBar::RefreshMDI()
{
  if (FMergedMenu || FMDIButtonsShown || GetChildMainMenu())
    RefreshMenu();
}

// ---- MDI buttons ----

void TskSkinMainMenuBar::ShowMDIButtons()
{
  // Indexes are reset because inserting the buttons shifts every item's index by four.
  if (FMDIButtonsShown)
    return;
  FMDIButtonsShown = true;
  OldActiveIndex = ActiveIndex = CaptureIndex = -1;
  CreateMDIButtons();
  if (TskSkinnedForm* child = GetMaximizedChildSkinForm())
    CheckMDIButtons(child->GetBorderIcons());
  Repaint();
}

// While a maximised child remains, the buttons stay and only their enabled state follows that
// child's border icons.
void TskSkinMainMenuBar::HideMDIButtons()
{
  TskSkinnedForm* child = GetMaximizedChildSkinForm();
  if (!child && FMDIButtonsShown) {
    FMDIButtonsShown = false;
    DeleteMDIButtons();
    Repaint();
  } else if (child) {
    CheckMDIButtons(child->GetBorderIcons());
  }
}

// Each AddMDIButton inserts at the front, so the list ends as SysMenu, Close, Max, Min, then the
// items. On the unskinned path front() is the button just added, which receives its command.
void TskSkinMainMenuBar::CreateMDIButtons()
{
  FMDIButtonCount = 0;
  if (FIndex != -1) {
    for (const String* name : {&FMinButton, &FMaxButton, &FCloseButton, &FSysMenuButton})
      AddMDIButton(*name);
    return;
  }
  const struct {
    const char* Name;
    Byte Command;
  } defaults[] = {{"MinButton", cmMinimize}, {"MaxButton", cmMaximize}, {"CloseButton", cmClose}, {"SysMenuButton", cmSysMenu}};
  for (const auto& d : defaults) {
    AddMDIButton(d.Name);
    static_cast<TskSkinMainMenuBarButton*>(FObjects.front())->Command = d.Command;
  }
}

// A missing record still makes a button; the record pointer is then null.
void TskSkinMainMenuBar::AddMDIButton(const String& Name)
{
  auto* record = dynamic_cast<TskDataSkinMainMenuBarButton*>(ObjectRecord(Name));
  auto* button = new TskSkinMainMenuBarButton(this, record);
  button->ObjectName = Name;
  FObjects.insert(FObjects.begin(), button);
  ++FMDIButtonCount;
}

// The MDI buttons are the first FMDIButtonCount objects; the count is clamped to the list size
// before deleting.
void TskSkinMainMenuBar::DeleteMDIButtons()
{
  const int n = std::min(FMDIButtonCount, static_cast<int>(FObjects.size()));
  for (int i = 0; i < n; ++i)
    delete FObjects[static_cast<size_t>(i)];
  FObjects.erase(FObjects.begin(), FObjects.begin() + n);
  ActiveIndex = CaptureIndex = -1;
  FMDIButtonCount = 0;
}

// Max and close buttons are always enabled; min and the system menu button follow biMinimize and
// biSystemMenu.
void TskSkinMainMenuBar::CheckMDIButtons(Byte Icons)
{
  for (int i = 0; i < FMDIButtonCount && i < static_cast<int>(FObjects.size()); ++i) {
    auto* button = static_cast<TskSkinMainMenuBarButton*>(FObjects[static_cast<size_t>(i)]);
    button->Enabled = true;
    if (button->Command == cmMinimize)
      button->Enabled = (Icons & biMinimize) != 0;
    if (button->Command == cmSysMenu)
      button->Enabled = (Icons & biSystemMenu) != 0;
  }
}

// Runs when a skin menu closes: the pressed system menu button is released, and it also loses its
// hover state unless it is still the active object.
void TskSkinMainMenuBar::ReleaseSysMenuButton()
{
  for (int i = 0; i < FMDIButtonCount && i < static_cast<int>(FObjects.size()); ++i) {
    auto* button = static_cast<TskSkinMainMenuBarButton*>(FObjects[static_cast<size_t>(i)]);
    if (button->Command != cmSysMenu || !button->Pressed)
      continue;
    if (i != ActiveIndex)
      button->Hot = button->Hovered = false;
    button->Pressed = false;
    button->ReDraw();
  }
}

// ---- Layout and painting ----

void TskSkinMainMenuBar::LayoutObjects()
{
  if (SkinLayout)
    ItemsRect = Rect(FItemsRect.left, FItemsRect.top, GetWidth() - (RectWidth(FSkinRect) - FItemsRect.right),
                     FItemsRect.bottom);
  else
    ItemsRect = Rect(2, 2, GetWidth() - 2, GetHeight() - 2);
  if (!FMDIButtonsShown || FMDIButtonCount != 4 || FObjects.size() < 4)
    return;
  // A skinned button keeps its skin size and is centred vertically; an unskinned one is a square
  // as high as the items area. Each placement shrinks the items area by the width plus a 2-pixel
  // gap.
  auto place = [this](TskMenuBarObject* B, bool Left) {
    auto* button = static_cast<TskSkinMainMenuBarButton*>(B);
    int w, h, top;
    if (button->HasSkin) {
      w = RectWidth(button->SkinRect);
      h = RectHeight(button->SkinRect);
      top = ItemsRect.top + RectHeight(ItemsRect) / 2 - h / 2;
    } else {
      w = h = RectHeight(ItemsRect);
      top = ItemsRect.top;
    }
    if (Left) {
      button->ObjectBounds = Rect(ItemsRect.left, top, ItemsRect.left + w, top + h);
      ItemsRect.left += w + 2;
    } else {
      button->ObjectBounds = Rect(ItemsRect.right - w, top, ItemsRect.right, top + h);
      ItemsRect.right -= w + 2;
    }
  };
  // SysMenu (index 0) goes to the left; Close, Max and Min then take places from the right edge
  // inward, so Close is rightmost.
  place(FObjects[0], true);
  for (size_t i = 1; i < 4; ++i)
    place(FObjects[i], false);
}

// A 5-pixel-wide strip at the right end of the items area, where the arrow for hidden items is
// drawn and clicked.
TRect TskSkinMainMenuBar::TrackMarkRect() const
{
  return Rect(ItemsRect.right - 5, ItemsRect.top, ItemsRect.right, ItemsRect.bottom);
}

void TskSkinMainMenuBar::DrawTrackMark(TCanvas* C)
{
  TColor color;
  if (FIndex != -1)
    color = TrackMarkActive ? FTrackMarkActiveColor : FTrackMarkColor;
  else
    color = TrackMarkActive ? clBtnText : clBtnShadow;
  DrawArrowGlyph(C, TrackMarkRect(), color, 2);
}

// Draws into an off-screen bitmap and copies it to Target in one step.
void TskSkinMainMenuBar::PaintBar(TCanvas* Target)
{
  GetSkinData();
  const int w = GetWidth(), h = GetHeight();
  if (w <= 0 || h <= 0)
    return;
  TBitmap b;
  const bool strip = FIndex != -1 && !FSkinData->mainmenubartransparent && FPicture && !FPicture->Empty() &&
                     !IsNullRect(FSkinRect);
  // The skin's strip painted straight onto the bar, where it is as high as the bar, covers every
  // pixel: the bitmap is not cleared first, nor the strip built apart and copied.
  bool painted = false;
  // A strip that is lower than the bar cannot cover it, so it takes the other path.
  if (strip && RectHeight(FSkinRect) >= h) {
    b.SetSizeForOverwrite(w, h);
    painted = PaintHorzSkinStrip(b.GetCanvas(), 0, 0, FItemsRect.left, RectWidth(FSkinRect) - FItemsRect.right,
                                 FPicture, FSkinRect, w, FStretchEffect);
    // A failed direct paint drops the bitmap, so the size set below is taken from scratch and the
    // strip is built apart.
    if (!painted)
      b.SetSize(0, 0);
  }
  if (!painted)
    b.SetSize(w, h);
  TCanvas* c = b.GetCanvas();
  if (FIndex == -1) {
    c->GetBrush()->SetColor(clBtnFace);
    c->GetBrush()->SetStyle(bsSolid);
    c->FillRect(Rect(0, 0, w, h));
  } else if (FSkinData->mainmenubartransparent) {
    PaintParentBackground(this, c);
  } else if (strip && !painted) {
    TBitmap strip;
    BuildHorzSkinBitmap(FItemsRect.left, RectWidth(FSkinRect) - FItemsRect.right, &strip, FPicture, FSkinRect, w, h,
                        FStretchEffect);
    c->Draw(0, 0, &strip);
  }
  // Layout runs at each paint; the objects' Draw calls set HiddenItems when items do not fit.
  LayoutObjects();
  HiddenItems = false;
  for (TskMenuBarObject* obj : FObjects)
    obj->Draw(c);
  if (HiddenItems && ScrollMenu)
    DrawTrackMark(c);
  Target->Draw(0, 0, &b);
}

// Paints the whole bar during erase and sets Result to 1 to report the background as erased; a
// null DC is left unhandled.
void TskSkinMainMenuBar::WMEraseBkgnd(TMessage& Message)
{
  auto dc = reinterpret_cast<HDC>(Message.WParam);
  if (!dc)
    return;
  TCanvas canvas;
  canvas.SetHandle(dc);
  PaintBar(&canvas);
  canvas.SetHandle(nullptr);
  Message.Result = 1;
}

void TskSkinMainMenuBar::RedrawObject(TskMenuBarObject* Object)
{
  if (!HandleAllocated())
    return;
  // A transparent skinned item shows the bar behind it, so the whole bar is repainted instead of
  // the item alone.
  if (dynamic_cast<TskSkinMainMenuBarItem*>(Object) && FIndex != -1 && FItemTransparent) {
    Repaint();
    return;
  }
  Object->Draw(GetCanvas());
}

// Only a transparent skinned bar shows the parent, so only that case repaints.
void TskSkinMainMenuBar::WMParentImageChanged(TMessage&)
{
  if (FIndex != -1 && FSkinData->mainmenubartransparent)
    Repaint();
}

void TskSkinMainMenuBar::WMMove(TMessage& Message)
{
  TskSkinControl::WMMove(Message);
  // An aligned bar does not move over its parent's image, so only an alNone bar repaints on move.
  if (FIndex != -1 && FSkinData->mainmenubartransparent && GetAlign() == alNone)
    Repaint();
}

void TskSkinMainMenuBar::Dispatch(TMessage& Message)
{
  switch (Message.Msg) {
  // The base handler runs first, so that LayoutObjects sees the new size.
  case WM_SIZE:
    TskSkinControl::Dispatch(Message);
    LayoutObjects();
    return;
  case SkinMenuClosedMessage:
    ReleaseSysMenuButton();
    return;
  default:
    TskSkinControl::Dispatch(Message);
  }
}

// ---- Mouse ----

bool TskSkinMainMenuBar::ItemUsable(int Index) const
{
  auto* item = ItemAt(Index);
  return item && item->Enabled && item->InBar;
}

// Returns nullptr for an index out of range or for an object that is a button rather than an item.
TskSkinMainMenuBarItem* TskSkinMainMenuBar::ItemAt(int Index) const
{
  if (Index < 0 || Index >= static_cast<int>(FObjects.size()))
    return nullptr;
  return dynamic_cast<TskSkinMainMenuBarItem*>(FObjects[static_cast<size_t>(Index)]);
}

// An enabled object under the point becomes active. While a menu is active and nothing is under
// the pointer, the previous item stays active. While an object holds the press, no other object
// becomes active. Enter and leave notices go only to enabled objects.
void TskSkinMainMenuBar::TrackHotObject(int X, int Y)
{
  if (FObjects.empty())
    return;
  OldActiveIndex = ActiveIndex;
  int found = -1;
  const TPoint p{X, Y};
  for (size_t i = 0; i < FObjects.size(); ++i)
    if (FObjects[i]->Enabled && PtInRect(&FObjects[i]->ObjectBounds, p)) {
      found = static_cast<int>(i);
      break;
    }
  if (found == -1 && OldActiveIndex != -1 && MenuActive && ItemAt(OldActiveIndex))
    ActiveIndex = OldActiveIndex;
  else
    ActiveIndex = found;
  if (CaptureIndex != -1 && ActiveIndex != -1 && CaptureIndex != ActiveIndex)
    ActiveIndex = -1;
  const int count = static_cast<int>(FObjects.size());
  if (ActiveIndex >= count)
    ActiveIndex = -1;
  if (OldActiveIndex >= count)
    OldActiveIndex = -1;
  if (ActiveIndex != OldActiveIndex) {
    if (OldActiveIndex != -1 && FObjects[static_cast<size_t>(OldActiveIndex)]->Enabled)
      FObjects[static_cast<size_t>(OldActiveIndex)]->MouseLeave();
    // The leave may have changed the list (a merged menu rebuilt by a command).
    if (ActiveIndex != -1 && ActiveIndex < static_cast<int>(FObjects.size()) &&
        FObjects[static_cast<size_t>(ActiveIndex)]->Enabled)
      FObjects[static_cast<size_t>(ActiveIndex)]->MouseEnter();
  }
  UpdateTrackMark(X, Y);
}

void TskSkinMainMenuBar::UpdateTrackMark(int X, int Y)
{
  if (!HiddenItems || !ScrollMenu)
    return;
  const TRect mark = TrackMarkRect();
  // X >= 0 lets the (-1,-1) call from the leave handlers switch the mark off.
  const bool in = X >= 0 && PtInRect(&mark, Point(X, Y));
  if (in != TrackMarkActive) {
    TrackMarkActive = in;
    if (HandleAllocated())
      DrawTrackMark(GetCanvas());
  }
}

// Polls the cursor, because the bar hears no mouse moves while an open menu holds the pointer. The
// right and bottom edges still count as inside.
void TskSkinMainMenuBar::MouseTimerProc()
{
  TPoint p{};
  ::GetCursorPos(&p);
  p = ScreenToClient(p);
  if (p.x < 0 || p.y < 0 || p.x > GetWidth() || p.y > GetHeight()) {
    // While a menu of the bar is open the pointer may come back to another title.
    if (!MenuOpenFromBar())
      FMouseTimer->SetEnabled(false);
    TrackHotObject(-1, -1);
  } else {
    TrackHotObject(p.x, p.y);
  }
}

void TskSkinMainMenuBar::MorphTimerProc()
{
  bool moved = false;
  // A step may change the list (it never should, but a draw must not run over a freed object).
  const std::vector<TskMenuBarObject*> objects = FObjects;
  for (TskMenuBarObject* obj : objects)
    if (obj->EnableMorphing() && obj->CanMorphing()) {
      obj->MorphStep();
      moved = true;
    }
  if (!moved)
    FMorphTimer->SetEnabled(false);
}

void TskSkinMainMenuBar::AnimateTimerProc()
{
  bool moved = false;
  // AnimateStep is written first so that every item takes its step, instead of being cut short
  // once moved is true.
  for (TskMenuBarObject* obj : std::vector<TskMenuBarObject*>(FObjects))
    if (auto* item = dynamic_cast<TskSkinMainMenuBarItem*>(obj))
      moved = item->AnimateStep() || moved;
  if (!moved)
    FAnimateTimer->SetEnabled(false);
}

void TskSkinMainMenuBar::CMMouseEnter(TMessage& Message)
{
  TskSkinControl::CMMouseEnter(Message);
  if (!Designing())
    FMouseTimer->SetEnabled(true);
}

void TskSkinMainMenuBar::CMMouseLeave(TMessage& Message)
{
  TskSkinControl::CMMouseLeave(Message);
  if (Designing())
    return;
  // An open menu of the bar takes the pointer (the bar hears it leave): the bar goes on
  // looking where the pointer is, so that resting on another title switches menus.
  if (!MenuOpenFromBar())
    FMouseTimer->SetEnabled(false);
  TrackHotObject(-1, -1);
}

bool TskSkinMainMenuBar::MenuOpenFromBar() const
{
  for (TskMenuBarObject* obj : FObjects)
    if (auto* item = dynamic_cast<TskSkinMainMenuBarItem*>(obj); item && item->Pressed)
      return true;
  return false;
}

// Restarts polling on any move, since the leave and timer paths may have stopped it.
void TskSkinMainMenuBar::MouseMove(TShiftState Shift, int X, int Y)
{
  if (!FMouseTimer->GetEnabled())
    FMouseTimer->SetEnabled(true);
  TskSkinControl::MouseMove(Shift, X, Y);
}

// A press on an object captures it. A double click only goes on while the same object is still at
// that index, since MouseDown may rebuild the list. A press on no object, inside the track mark,
// opens the hidden items.
void TskSkinMainMenuBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  TskSkinControl::MouseDown(Button, Shift, X, Y);
  TrackHotObject(X, Y);
  if (ActiveIndex != -1) {
    CaptureIndex = ActiveIndex;
    TskMenuBarObject* obj = FObjects[static_cast<size_t>(ActiveIndex)];
    obj->MouseDown(X, Y, Button);
    if ((Shift & ssDouble) && CaptureIndex != -1 && CaptureIndex < static_cast<int>(FObjects.size()) &&
        FObjects[static_cast<size_t>(CaptureIndex)] == obj)
      obj->DblClick();
    // The press opened a menu, which took the pointer: the release never comes here, so the
    // press holds no item (else the other titles would stay dead for hovering and clicks).
    if (auto* item = dynamic_cast<TskSkinMainMenuBarItem*>(obj);
        item && item->Pressed && item->MenuItem && item->MenuItem->GetCount() > 0 &&
        (!HandleAllocated() || GetCapture() != GetHandle()))
      CaptureIndex = -1;
    return;
  }
  const TRect mark = TrackMarkRect();
  if (HiddenItems && ScrollMenu && PtInRect(&mark, Point(X, Y)))
    PopupHiddenItems();
}

// The capture is cleared before the object's MouseUp, so a re-entrant call during that handler
// sees no captured object.
void TskSkinMainMenuBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  if (CaptureIndex != -1 && CaptureIndex < static_cast<int>(FObjects.size())) {
    const int index = CaptureIndex;
    CaptureIndex = -1;
    FObjects[static_cast<size_t>(index)]->MouseUp(X, Y, Button);
  }
  CaptureIndex = -1;
  TskSkinControl::MouseUp(Button, Shift, X, Y);
}

// Counts the items that have a place in the bar (InBar), not counting buttons.
int TskSkinMainMenuBar::FittingItemCount() const
{
  int n = 0;
  for (TskMenuBarObject* obj : FObjects)
    if (auto* item = dynamic_cast<TskSkinMainMenuBarItem*>(obj); item && item->InBar)
      ++n;
  return n;
}

// Opens at a 5-pixel rect at the right end of the items area, in screen coordinates, passing the
// count of fitting items. A merged child menu goes through PopupMerged. Nothing happens without a
// form, a main menu or a menu engine.
void TskSkinMainMenuBar::PopupHiddenItems()
{
  if (!FSkinnedForm || !FMainMenu)
    return;
  TskSkinMenu* engine = FSkinnedForm->GetSkinMenu();
  if (!engine)
    return;
  const int n = FittingItemCount();
  const TPoint lt = ClientToScreen(Point(ItemsRect.right, ItemsRect.top));
  const TRect r = Rect(lt.x, lt.y, lt.x + 5, lt.y + RectHeight(ItemsRect));
  TMainMenu* child = FSkinnedForm->OwnerForm()->GetFormStyle() == fsMDIForm ? GetChildMainMenu() : nullptr;
  FSkinnedForm->SkinMenuOpen();
  if (child)
    engine->PopupMerged(nullptr, FSkinData, n, r, child->GetItems(), FMainMenu->GetItems(), false);
  else
    engine->Popup(nullptr, FSkinData, n, r, FMainMenu->GetItems(), false);
}

// ---- Keyboard ----

void TskSkinMainMenuBar::EnterMenuMode()
{
  MenuActive = true;
  TskSkinMainMenuBarItem* target = nullptr;
  for (TskMenuBarObject* obj : FObjects)
    if (auto* item = dynamic_cast<TskSkinMainMenuBarItem*>(obj)) {
      if (!target)
        target = item;
      if (item->Hot) {
        target = item;
        break;
      }
    }
  if (target)
    target->MouseEnter();
  if (FSkinnedForm) {
    FSkinnedForm->SetMenuModeBar(this);
    FSkinnedForm->HookApplicationMessages();
    FSkinnedForm->MainMenuMode = true;
    if (FSkinnedForm->OnMainMenuEnter)
      FSkinnedForm->OnMainMenuEnter(this);
  }
}

// Takes the first usable item that is hot or pressed, moves to the next usable one and wraps to
// the first. For example, with five usable items and current 4, the search past 4 finds none, so
// it goes to 0.
void TskSkinMainMenuBar::NextItem()
{
  const bool keyboardMode = FSkinnedForm && FSkinnedForm->MainMenuMode;
  const int count = static_cast<int>(FObjects.size());
  int current = -1;
  for (int i = 0; i < count && current == -1; ++i)
    if (ItemUsable(i) && (FObjects[static_cast<size_t>(i)]->Hot || FObjects[static_cast<size_t>(i)]->Pressed))
      current = i;
  int next = -1;
  if (current != -1) {
    FObjects[static_cast<size_t>(current)]->MouseLeave();
    for (int i = current + 1; i < count && next == -1; ++i)
      if (ItemUsable(i))
        next = i;
  }
  for (int i = 0; i < count && next == -1; ++i)
    if (ItemUsable(i))
      next = i;
  if (next != -1)
    FObjects[static_cast<size_t>(next)]->MouseEnter();
  // Moving from an open menu onto an item without one closed the menu and the mode: the keys
  // stay with the menu.
  if (keyboardMode && FSkinnedForm && !FSkinnedForm->MainMenuMode)
    EnterMenuMode();
}

// The mirror of NextItem: it searches from the end and wraps to the last usable item.
void TskSkinMainMenuBar::PrevItem()
{
  const bool keyboardMode = FSkinnedForm && FSkinnedForm->MainMenuMode;
  const int count = static_cast<int>(FObjects.size());
  int current = -1;
  for (int i = count - 1; i >= 0 && current == -1; --i)
    if (ItemUsable(i) && (FObjects[static_cast<size_t>(i)]->Hot || FObjects[static_cast<size_t>(i)]->Pressed))
      current = i;
  int prev = -1;
  if (current != -1) {
    FObjects[static_cast<size_t>(current)]->MouseLeave();
    for (int i = current - 1; i >= 0 && prev == -1; --i)
      if (ItemUsable(i))
        prev = i;
  }
  for (int i = count - 1; i >= 0 && prev == -1; --i)
    if (ItemUsable(i))
      prev = i;
  if (prev != -1)
    FObjects[static_cast<size_t>(prev)]->MouseEnter();
  if (keyboardMode && FSkinnedForm && !FSkinnedForm->MainMenuMode)
    EnterMenuMode();
}

// Presses the first item that is pressed with no submenu, or hot while no menu is open. It returns
// whether a press was sent.
bool TskSkinMainMenuBar::ActivateCurrentItem()
{
  const bool menuOpen = FSkinnedForm && FSkinnedForm->GetMenuOpenFlag();
  for (TskMenuBarObject* obj : FObjects) {
    auto* item = dynamic_cast<TskSkinMainMenuBarItem*>(obj);
    if (!item)
      continue;
    const bool leaf = !item->MenuItem || item->MenuItem->GetCount() == 0;
    if ((item->Pressed && leaf) || (item->Hot && !menuOpen)) {
      item->Hot = false;
      item->MouseDown(0, 0, mbLeft);
      return true;
    }
  }
  return false;
}

// The first enabled fitting item whose caption matches Key becomes hot. It is pressed unless a
// menu is already open and the item has a submenu. It returns true once matched, even when only
// hovered.
bool TskSkinMainMenuBar::CheckAccelerator(Word Key)
{
  if (!FSkinnedForm || !FSkinnedForm->OwnerForm()->GetVisible())
    return false;
  for (TskMenuBarObject* obj : FObjects) {
    auto* item = dynamic_cast<TskSkinMainMenuBarItem*>(obj);
    if (!item || !item->Enabled || !item->InBar || !item->MenuItem || !IsAccel(Key, item->MenuItem->GetCaption()))
      continue;
    item->MouseEnter();
    if (!FSkinnedForm->GetMenuOpenFlag() || item->MenuItem->GetCount() == 0)
      item->MouseDown(0, 0, mbLeft);
    return true;
  }
  return false;
}

// Only the first pressed item is released, and it is left hot.
void TskSkinMainMenuBar::ReleaseDownItem()
{
  for (TskMenuBarObject* obj : FObjects) {
    auto* item = dynamic_cast<TskSkinMainMenuBarItem*>(obj);
    if (!item || !item->Pressed)
      continue;
    item->Pressed = false;
    item->Hot = true;
    if (item->EnableMorphing())
      item->MorphFactor = 1;
    RedrawObject(item);
    return;
  }
}

// Resets only the first item that is pressed or hot, then clears the indexes so that tracking
// starts afresh.
void TskSkinMainMenuBar::LeaveMenuMode()
{
  MenuActive = false;
  for (TskMenuBarObject* obj : FObjects) {
    auto* item = dynamic_cast<TskSkinMainMenuBarItem*>(obj);
    if (!item || !(item->Pressed || item->Hot))
      continue;
    item->Hot = item->Hovered = item->Pressed = false;
    if (item->EnableMorphing())
      item->MorphFactor = 1;
    if (item->EnableAnimation() && !item->InActiveAnimation) {
      item->FrameIndex = 0;
      RedrawObject(item);
    } else {
      item->ReDraw();
    }
    break;
  }
  ActiveIndex = OldActiveIndex = -1;
}
