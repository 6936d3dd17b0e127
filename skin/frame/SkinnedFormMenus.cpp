// TskSkinnedForm: the menus a skinned frame provides itself, since it has no window-system menu:
// the system menu with its standard items (shown from the caption's right button, the system
// button and Alt+Space), the tray icon's menu, the bookkeeping of an open skinned menu of the
// form, and the form's keyboard shortcuts.
#include "skin/foundation/SkinStrings.h"
#include "skin/frame/SkinFormLookup.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/frame/SkinMainMenuBar.h"

namespace {

// Name is the menu item's name, Key the resource-string key for its caption, and Fallback the
// caption used when the skin has no resource strings.
struct TStandardItem {
  const char* Name;
  const char* Key;
  const char* Fallback;
};

// The tray items share the keys of the matching system-menu items, so they get the same translated
// captions.
constexpr TStandardItem StandardItems[] = {
    {"SKF_MINITEM", "MI_MINCAPTION", "Mi&nimize"},       {"SKF_MAXITEM", "MI_MAXCAPTION", "Ma&ximize"},
    {"SKF_RESTORE", "MI_RESTORECAPTION", "&Restore"},    {"SKF_ROLLUP", "MI_ROLLUPCAPTION", "Ro&llUp"},
    {"SKF_MINTOTRAY", "MI_MINTOTRAYCAPTION", "Minimize to &Tray"}, {"SKF_CLOSE", "MI_CLOSECAPTION", "&Close"},
    {"TRAY_SKF_RESTORE", "MI_RESTORECAPTION", "&Restore"}, {"TRAY_SKF_CLOSE", "MI_CLOSECAPTION", "&Close"},
};

const TStandardItem* FindStandard(const String& Name)
{
  // Linear search; unknown names give nullptr.
  for (const TStandardItem& item : StandardItems)
    if (Name == item.Name)
      return &item;
  return nullptr;
}

bool IsSystemItemName(const String& Name)
{
  // Only system-menu names are listed, so the tray items are never stripped from a system menu.
  for (const char* n : {"SKF_MINITEM", "SKF_MAXITEM", "SKF_CLOSE", "SKF_MINTOTRAY", "SKF_ROLLUP", "SKF_RESTORE"})
    if (Name == n)
      return true;
  return false;
}

} // namespace

void TskSkinnedForm::CreateFormMenus()
{
  // The default system menu starts empty; GetSystemMenuItems fills it again each time it is shown.
  FDefaultSysMenu = new TPopupMenu(this);
  UseDefaultSysMenu = true;
  FTrayMenu = new TskSkinPopupMenu(this);
  FTrayMenu->SkinFormOwner = FOwnerForm;
  // Filled before any skin is set: the tray menu keeps the fallback captions.
  FTrayMenu->GetItems()->Add(NewStandardItem(FTrayMenu, "TRAY_SKF_RESTORE"));
  auto* line = new TMenuItem(FTrayMenu);
  line->SetCaption("-");
  FTrayMenu->GetItems()->Add(line);
  FTrayMenu->GetItems()->Add(NewStandardItem(FTrayMenu, "TRAY_SKF_CLOSE"));
  // Every shortcut of the owner form goes through FormShortCut, which calls the frame's own
  // OnShortCut first; any handler set on the form before is replaced.
  FOwnerForm->OnShortCut = [this](TWMKey& Msg, bool& Handled) { FormShortCut(Msg, Handled); };
}

String TskSkinnedForm::StandardItemCaption(const String& Name) const
{
  const TStandardItem* item = FindStandard(Name);
  // Names that are not in the table get an empty caption.
  if (!item)
    return "";
  TskSkinData* skin = GetSkinData();
  // When the skin has resource strings, its string for the key is used; otherwise the English
  // fallback is used.
  if (skin && skin->GetResourceStrData())
    return skin->GetResourceStrData()->GetResStr(item->Key);
  return item->Fallback;
}

TMenuItem* TskSkinnedForm::NewStandardItem(TComponent* AOwner, const String& Name)
{
  auto* item = new TMenuItem(AOwner);
  item->SetName(Name);
  item->SetCaption(StandardItemCaption(Name));
  // Close shows Ctrl+F4 on an MDI child and Alt+F4 on any other form.
  if (Name == "SKF_CLOSE" || Name == "TRAY_SKF_CLOSE")
    item->SetShortCut(TextToShortCut(IsMDIChild() ? "Ctrl+F4" : "Alt+F4"));
  // Name is captured by value, so each item's click dispatches on its own name after this call
  // returns.
  item->OnClick = [this, Name](TObject*) { StandardItemClick(Name); };
  return item;
}

bool TskSkinnedForm::StandardItemShown(const String& Name) const
{
  // Example: a maximised, unrolled form with the minimise and maximise icons shows Minimize and
  // Restore, hides Maximize, and shows Roll Up only if it has the roll-up icon and is not an MDI
  // child.
  const TWindowState s = FSkinWindowState;
  if (Name == "SKF_MINITEM")
    return (FBorderIcons & biMinimize) && s != wsMinimized;
  if (Name == "SKF_MAXITEM")
    return (FBorderIcons & biMaximize) && s != wsMaximized;
  if (Name == "SKF_RESTORE")
    return s != wsNormal || FRollUpState;
  if (Name == "SKF_ROLLUP")
    return (FBorderIcons & biRollUp) && !FRollUpState && s != wsMinimized && !(IsMDIChild() && s == wsMaximized);
  if (Name == "SKF_MINTOTRAY")
    return (FBorderIcons & biMinimizeToTray) != 0;
  // Any other name, Close included, is always shown.
  return true;
}

void TskSkinnedForm::StandardItemClick(const String& Name)
{
  if (Name == "SKF_MINITEM") {
    if (AlwaysMinimizeToTray)
      MinimizeToTray();
    else
      SetSkinWindowState(wsMinimized);
  } else if (Name == "SKF_MAXITEM") {
    SetSkinWindowState(wsMaximized);
  } else if (Name == "SKF_RESTORE") {
    // Restore unrolls a rolled-up form when it is in the normal state, or when it is maximised and
    // FMaxRollUpState is set; in any other case it returns the form to the normal state.
    if (FRollUpState && ((FSkinWindowState == wsMaximized && FMaxRollUpState) || FSkinWindowState == wsNormal))
      SetRollUpState(false);
    else
      SetSkinWindowState(wsNormal);
  } else if (Name == "SKF_ROLLUP") {
    SetRollUpState(true);
  } else if (Name == "SKF_MINTOTRAY") {
    MinimizeToTray();
  } else if (Name == "TRAY_SKF_RESTORE") {
    RestoreFromTray();
  } else if (Name == "SKF_CLOSE" || Name == "TRAY_SKF_CLOSE") {
    FOwnerForm->Close();
  }
}

TMenuItem* TskSkinnedForm::GetSystemMenuItems()
{
  // A user system menu is used when one is set; with UseDefaultSysMenu its standard items are
  // replaced by ones for the current state.
  if (FSystemMenu) {
    TMenuItem* items = FSystemMenu->GetItems();
    if (UseDefaultSysMenu) {
      // The scan starts again after each delete, because deleting shifts the indexes of the items
      // after it.
      for (bool found = true; found;) {
        found = false;
        for (int i = 0; i < items->GetCount(); ++i) {
          TMenuItem* item = items->GetItem(i);
          if (IsSystemItemName(item->GetName())) {
            items->Delete(i);
            // Only items the frame created are freed; the user's own items with those names are
            // just taken out of the menu.
            if (item->GetOwner() == this)
              delete item;
            found = true;
            break;
          }
        }
      }
      // Each item is inserted at index 0, so this reversed list leaves Minimize, Maximize,
      // Restore, Roll Up and Minimize to Tray at the top, in that order, above the user's items,
      // with Close added last.
      for (const char* name : {"SKF_MINTOTRAY", "SKF_ROLLUP", "SKF_MAXITEM", "SKF_RESTORE", "SKF_MINITEM"})
        if (StandardItemShown(name))
          items->Insert(0, NewStandardItem(this, name));
      items->Add(NewStandardItem(this, "SKF_CLOSE"));
    }
    return items;
  }
  TMenuItem* items = FDefaultSysMenu->GetItems();
  while (items->GetCount() > 0) {
    TMenuItem* item = items->GetItem(0);
    items->Delete(0);
    delete item;
  }
  int added = 0;
  // Example: a normal form with only the minimise icon gets Minimize, a separator, then Close.
  for (const char* name : {"SKF_MINITEM", "SKF_MAXITEM", "SKF_RESTORE", "SKF_ROLLUP", "SKF_MINTOTRAY"}) {
    if (StandardItemShown(name)) {
      items->Add(NewStandardItem(FDefaultSysMenu, name));
      ++added;
    }
  }
  // With no state items shown, the menu holds Close alone and no separator.
  if (added > 0) {
    auto* line = new TMenuItem(FDefaultSysMenu);
    line->SetCaption("-");
    items->Add(line);
  }
  items->Add(NewStandardItem(FDefaultSysMenu, "SKF_CLOSE"));
  return items;
}

// The point is passed on as an empty rect at that place.
void TskSkinnedForm::PopupSystemMenu(int X, int Y) { PopupSystemMenu(Rect(X, Y, X, Y)); }

void TskSkinnedForm::PopupSystemMenu(const TRect& R)
{
  TskSkinnedForm* host = this;
  // An MDI child shows its menu through the main form's skinned form, and nothing appears when the
  // main form has none.
  if (IsMDIChild()) {
    host = Application->GetMainForm() ? GetSkinnedForm(Application->GetMainForm()) : nullptr;
    if (!host)
      return;
  }
  // The items always follow this form's own state, even when the host is the main form.
  TMenuItem* items = GetSystemMenuItems();
  if (!host->GetSkinMenu())
    return;
  // The menus' own skin data is preferred over the form's skin data.
  TskSkinData* menuSkin = host->GetMenusSkinData() ? host->GetMenusSkinData() : host->GetSkinData();
  // The host is marked as having an open menu before the popup is shown.
  host->SkinMenuOpen();
  host->GetSkinMenu()->Popup(nullptr, menuSkin, 0, R, items, false);
}

void TskSkinnedForm::PopupSystemMenuAtButton()
{
  for (TskActiveSkinObject* obj : FObjectList) {
    auto* button = dynamic_cast<TskSkinStdButtonObject*>(obj);
    if (!button || !button->Enabled || button->Command != cmSysMenu)
      continue;
    TRect r = button->ObjectRect;
    if (IsMDIChild()) {
      // Button rects are in frame coordinates. For an MDI child they are first turned into client
      // coordinates (using the default frame's 3-pixel border and caption height when the frame is
      // not skinned), then into screen coordinates.
      if (IsNCSkinned())
        OffsetRect(&r, -FrameClientRect.left, -FrameClientRect.top);
      else
        OffsetRect(&r, -3, -(GetDefaultCaptionHeight() + 3));
      TPoint origin{0, 0};
      if (FOwnerForm->HandleAllocated())
        ClientToScreen(FOwnerForm->GetHandle(), &origin);
      OffsetRect(&r, origin.x, origin.y);
    } else {
      // A top-level form's frame starts at the form's position, so the form's left and top are
      // simply added.
      OffsetRect(&r, FOwnerForm->GetLeft(), FOwnerForm->GetTop());
    }
    if (!DisableSystemMenu)
      PopupSystemMenu(r);
  }
}

void TskSkinnedForm::SkinMenuOpen()
{
  // The flag is set before the base class opens the menu.
  FMenuOpenFlag = true;
  TskSkinMenuHost::SkinMenuOpen();
}

void TskSkinnedForm::SkinMenuClose()
{
  FMenuOpenFlag = false;
  // A press on a frame object that opened the menu ended in the menu, which held the pointer:
  // its release never comes to the frame. The frame's next press is its own again (kept, that
  // press would only end this one, and a click on the restore button would be lost).
  FCaptureObject = -1;
  // The caption button that opened the menu comes up again.
  for (TskActiveSkinObject* obj : FObjectList) {
    auto* button = dynamic_cast<TskSkinStdButtonObject*>(obj);
    if (button && button->Down && button->Command == cmSysMenu) {
      button->Down = false;
      button->Active = false;
      DrawObject(button);
      break;
    }
  }
  // ReleaseMenuObject clears MainMenuMode, so the mode is read first; otherwise leaving the menu
  // bar's mode and OnMainMenuExit would never run.
  const bool mainMode = MainMenuMode;
  ReleaseMenuObject();
  TskSkinMenuHost::SkinMenuClose();
  UnhookApplicationMessages();
  if (mainMode) {
    MainMenuMode = false;
    LeaveBarMenuMode();
    if (OnMainMenuExit)
      OnMainMenuExit(this);
  }
}

void TskSkinnedForm::FormShortCut(TWMKey& Msg, bool& Handled)
{
  // The frame's own OnShortCut handler goes first, and a key it handles stops here.
  if (OnShortCut) {
    OnShortCut(Msg, Handled);
    if (Handled)
      return;
  }
  const TShiftState shift = KeyDataToShiftState(Msg.KeyData);
  // Alt+Space opens the system menu at its caption button.
  if (shift == TShiftState(ssAlt) && Msg.CharCode == VK_SPACE) {
    PopupSystemMenuAtButton();
    FLastShortCut = false;
    Handled = true;
    return;
  }
  // A shortcut matched on the previous call is forgotten, and Handled is reset to false before
  // this key is tried.
  if (FLastShortCut) {
    FLastShortCut = false;
    Handled = false;
  }
  // The menu bar's main menu is preferred over the form's own main menu.
  TMainMenu* menu = FMainMenuBar && FMainMenuBar->GetMainMenu() ? FMainMenuBar->GetMainMenu() : FMainMenu;
  // Alt+F4 is not treated as an accelerator, so it still reaches the window's close handling.
  const bool altKey = shift == TShiftState(ssAlt) && Msg.CharCode != VK_F4;
  if (menu) {
    if (altKey && MainMenuAccel(Msg.CharCode)) {
      Handled = true;
      return;
    }
    // The result is both remembered for the next call and reported as Handled.
    FLastShortCut = menu->IsShortCut(Msg);
    Handled = FLastShortCut;
  }
  TMainMenu* child = FMainMenuBar ? FMainMenuBar->GetChildMainMenu() : nullptr;
  // The child main menu on the menu bar is only tried when the first menu did not match.
  if (!FLastShortCut && child) {
    if (altKey && MainMenuAccel(Msg.CharCode)) {
      Handled = true;
      return;
    }
    FLastShortCut = child->IsShortCut(Msg);
    Handled = FLastShortCut;
  }
}
