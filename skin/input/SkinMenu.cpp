/*
 * Keeps a cascade of skinned popup windows ("levels") in Levels in the order they opened, opening
 * one per submenu and closing from a given index to the end. A closed level is hidden at once but
 * deleted only when the outermost call on the menu returns. TBusy counts nested calls, and a
 * shared alive flag lets each method notice that a handler it ran destroyed the menu.
 * TskSkinMenuHost replaces its form's window procedure to close the menu on moves, clicks, focus
 * loss and similar messages. In menu mode it also installs an application hook that sends keys to
 * the deepest level. TskSkinPopupMenu finds its form's host and opens the host's menu with its own
 * items.
 */
#include "skin/input/SkinMenu.h"

#include <algorithm>

#include "skin/controls/ComponentReference.h"
#include "skin/foundation/SkinDrawUtils.h"

namespace {

constexpr UINT ReapMessage = WM_USER + 1;

// Levels whose manager went away while one of them was still handling a message: freed from the
// message loop once that call has returned.
struct TLevelReaper {
  HWND Wnd = nullptr;
  std::vector<TskSkinPopupWindow*> Levels;
};

TLevelReaper& Reaper()
{
  // A function-local static, created on first use and shared by every menu.
  static TLevelReaper reaper;
  return reaper;
}

void FreeLater(std::vector<TskSkinPopupWindow*> Levels)
{
  TLevelReaper& r = Reaper();
  // The hidden window is created on the first call and kept. Each call appends its levels and
  // posts one message. The first message dispatched frees everything queued, and later ones find
  // the list empty.
  if (!r.Wnd)
    r.Wnd = AllocateHWnd([](TMessage& M) {
      if (M.Msg == ReapMessage) {
        // The list is moved out before any deletion, so levels queued while deleting go into a
        // fresh list and are freed by their own posted message.
        std::vector<TskSkinPopupWindow*> levels = std::move(Reaper().Levels);
        Reaper().Levels.clear();
        for (TskSkinPopupWindow* l : levels)
          delete l;
        return;
      }
      M.Result = DefWindowProcA(Reaper().Wnd, M.Msg, M.WParam, M.LParam);
    });
  r.Levels.insert(r.Levels.end(), Levels.begin(), Levels.end());
  PostMessageA(r.Wnd, ReapMessage, 0, 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TskSkinMenu

TskSkinMenu::TBusy::TBusy(TskSkinMenu* AMenu) : FMenu(AMenu)
{
  if (!FMenu)
    return;
  // The copy of the alive flag outlives the menu. If the menu is gone, the destructor leaves FMenu
  // untouched. Only the outermost guard, the one that brings the count back to 0, frees the doomed
  // levels. For example, ItemAction, then CloseMenu, then CloseLevels nest three guards, and the
  // levels go when ItemAction returns.
  FAlive = FMenu->FAlive;
  ++FMenu->FBusy;
}

TskSkinMenu::TBusy::~TBusy()
{
  if (!FMenu || !*FAlive)
    return;
  if (--FMenu->FBusy == 0)
    FMenu->FreeDoomed();
}

TskSkinMenu::TskSkinMenu(TComponent* AOwner, TForm* AForm) : TComponent(AOwner), OwnerForm(AForm)
{
  DefMenuItemFont = std::make_unique<TFont>();
  DefMenuItemFont->SetName("Arial");
  DefMenuItemFont->SetStyle(TFontStyles(0));
  DefMenuItemFont->SetHeight(14);
  // The timer sets the 500 ms hover delay before a submenu opens for PendingItem; it starts
  // disabled.
  SubMenuTimer = new TTimer(this);
  SubMenuTimer->SetEnabled(false);
  SubMenuTimer->SetInterval(500);
  SubMenuTimer->SetOnTimer([this](TObject*) { SubMenuTimerTick(); });
}

TskSkinMenu::~TskSkinMenu()
{
  CloseLevels(0);
  *FAlive = false;
  if (FBusy > 0) {
    // A level of this menu is still handling the message that led here: it goes later.
    for (TskSkinPopupWindow* l : FDoomed)
      RemoveComponent(l);
    FreeLater(std::move(FDoomed));
    FDoomed.clear();
  } else {
    FreeDoomed();
  }
  delete SubMenuTimer;
  SubMenuTimer = nullptr;
}

void TskSkinMenu::FreeDoomed()
{
  // The list is moved out first, so a deletion that leads back here cannot disturb the loop.
  std::vector<TskSkinPopupWindow*> doomed = std::move(FDoomed);
  FDoomed.clear();
  for (TskSkinPopupWindow* l : doomed)
    delete l;
}

void TskSkinMenu::Notification(TComponent* AComponent, TOperation Operation)
{
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  // Each reference is checked separately, because one component can be more than one of them.
  if (AComponent == Opener)
    Opener = nullptr;
  if (AComponent == DoneControl)
    DoneControl = nullptr;
  if (AComponent == SkinData)
    SkinData = nullptr;
}

int TskSkinMenu::IndexOfLevel(const TskSkinPopupWindow* Level) const
{
  for (std::size_t i = 0; i < Levels.size(); ++i)
    if (Levels[i] == Level)
      return static_cast<int>(i);
  // A level that is not found gives one past the last index, which callers compare with
  // LevelCount() to mean already closed.
  return static_cast<int>(Levels.size());
}

void TskSkinMenu::SendTo(TControl* Control, UINT Msg)
{
  if (!Control)
    return;
  // A windowed control with a handle gets a sent message; any other control gets the message
  // through Perform. Both deliver it before returning.
  auto* win = dynamic_cast<TWinControl*>(Control);
  if (win && win->HandleAllocated())
    SendMessageA(win->GetHandle(), Msg, 0, 0);
  else
    Control->Perform(Msg, 0, 0);
}

void TskSkinMenu::Popup(TControl* AOpener, TskSkinData* ASkinData, int StartIndex, const TRect& R, TMenuItem* Item,
                        bool OpenAbove)
{
  OpenMenu(AOpener, ASkinData, StartIndex, R, Item, nullptr, OpenAbove);
}

void TskSkinMenu::PopupMerged(TControl* AOpener, TskSkinData* ASkinData, int StartIndex, const TRect& R,
                              TMenuItem* Item, TMenuItem* OtherItem, bool OpenAbove)
{
  // When OtherItem is null, Item is merged with itself; for example, 5 items give a combined count
  // of 10 for the StartIndex check.
  OpenMenu(AOpener, ASkinData, StartIndex, R, Item, OtherItem ? OtherItem : Item, OpenAbove);
}

void TskSkinMenu::OpenMenu(TControl* AOpener, TskSkinData* ASkinData, int StartIndex, const TRect& R,
                           TMenuItem* Item, TMenuItem* OtherItem, bool OpenAbove)
{
  TBusy busy(this);
  std::shared_ptr<bool> alive = FAlive;
  // FirstOpen is true only when no menu was showing before this call.
  FirstOpen = !Visible;
  // The menu open until now goes first: its opener (not the new one) is told.
  if (!Levels.empty())
    CloseLevels(0);
  // Closing runs the former opener's message and the OnMenuClose handler, and either may destroy
  // the menu.
  if (!*alive)
    return;
  if (Opener)
    Opener->RemoveFreeNotification(this);
  Opener = AOpener;
  if (Opener)
    Opener->FreeNotification(this);
  MenuWorkArea = NullRect();
  GetDesktopWorkArea(true, MenuWorkArea);
  // When the owner form has a handle, its monitor's area replaces the desktop work area.
  if (OwnerForm && OwnerForm->HandleAllocated())
    GetMonitorArea(OwnerForm->GetHandle(), true, MenuWorkArea);
  if (SkinData)
    SkinData->RemoveFreeNotification(this);
  SkinData = ASkinData;
  if (SkinData)
    SkinData->FreeNotification(this);
  int count = Item ? Item->GetCount() : 0;
  if (OtherItem)
    count += OtherItem->GetCount();
  // Opener and SkinData are already replaced when this returns early; a negative StartIndex is
  // treated as 0.
  if (!Item || Item->GetCount() == 0 || StartIndex >= count)
    return;
  Visible = true;
  OpenLevel(R, Item, OtherItem, OpenAbove, false, std::max(StartIndex, 0));
  if (*alive)
    FirstOpen = false;
}

void TskSkinMenu::OpenLevel(const TRect& R, TMenuItem* Item, TMenuItem* OtherItem, bool OpenAbove, bool SubMenu,
                            int StartIndex)
{
  // Without skin data, or with empty skin data, the level gets a null record.
  TskDataSkinPopupWindow* record = SkinData && !SkinData->Empty ? SkinData->PopupWindow : nullptr;
  auto* level = new TskSkinPopupWindow(this, record);
  // The level is in Levels before it pops up, so IndexOfLevel finds it during its own Popup.
  Levels.push_back(level);
  if (OtherItem)
    level->PopupMerged(R, Item, OtherItem, OpenAbove, SubMenu, StartIndex);
  else
    level->Popup(R, Item, OpenAbove, SubMenu, StartIndex);
}

void TskSkinMenu::CloseLevels(int FromIndex)
{
  TBusy busy(this);
  FromIndex = std::max(FromIndex, 0);
  // Levels close from the end. For example, with 3 levels and FromIndex 1, levels 2 and 1 close
  // and level 0 stays. A pending submenu timer is cancelled when its entry belongs to a closing
  // level.
  while (static_cast<int>(Levels.size()) > FromIndex) {
    TskSkinPopupWindow* level = Levels.back();
    Levels.pop_back();
    if (PendingItem && PendingItem->Window == level) {
      SubMenuTimer->SetEnabled(false);
      PendingItem = nullptr;
    }
    // Off the screen now, freed when the call that closed it has returned.
    level->HideLevel();
    FDoomed.push_back(level);
  }
  // Only closing from index 0 ends the whole menu; closing deeper levels stops here.
  if (FromIndex != 0)
    return;
  SubMenuTimer->SetEnabled(false);
  Visible = false;
  if (DoneControl)
    DoneControl->RemoveFreeNotification(this);
  // The former opener becomes DoneControl, which is watched so the command-done message in
  // ItemAction can still reach it later.
  DoneControl = Opener;
  if (DoneControl)
    DoneControl->FreeNotification(this);
  std::shared_ptr<bool> alive = FAlive;
  if (Opener) {
    TControl* opener = Opener;
    // The opener is cleared before it is told, so a nested close does not tell it again.
    Opener = nullptr;
    SendTo(opener, SkinMenuClosedMessage);
    if (!*alive)
      return;
  }
  if (OnMenuClose) {
    // The handler is moved out and cleared before it runs, so it fires once and may set a new one.
    TNotifyEvent handler = std::move(OnMenuClose);
    OnMenuClose = nullptr;
    handler(this);
  }
}

void TskSkinMenu::CloseMenu()
{
  TBusy busy(this);
  std::shared_ptr<bool> alive = FAlive;
  CloseLevels(0);
  if (!*alive)
    return;
  SubMenuTimer->SetEnabled(false);
  PendingItem = nullptr;
  // The form's message reaches the host's hook, which leaves menu mode.
  if (OwnerForm && OwnerForm->HandleAllocated())
    SendMessageA(OwnerForm->GetHandle(), SkinMenuClosedMessage, 0, 0);
}

void TskSkinMenu::ItemAction(TskSkinPopupWindow* Level, TskSkinMenuItem* Entry, bool Choose, bool ByKey)
{
  if (!Level || !Entry || !Entry->MenuItem)
    return;
  TBusy busy(this);
  std::shared_ptr<bool> alive = FAlive;
  TMenuItem* item = Entry->MenuItem;
  const int level = IndexOfLevel(Level);
  // ItemAction handles four cases: hovering a plain item, choosing a plain item, hovering a
  // submenu item, and choosing a submenu item.
  if (level >= LevelCount())
    return;  // a level already closed chooses nothing
  const bool hasSubItems = item->GetCount() > 0;
  // Hovering a plain item closes any deeper levels and nothing more.
  if (!hasSubItems && !Choose) {
    SubMenuTimer->SetEnabled(false);
    PendingItem = nullptr;
    CloseLevels(level + 1);
    return;
  }
  if (!hasSubItems) {
    SubMenuTimer->SetEnabled(false);
    PendingItem = nullptr;
    // What the command needs is taken before the menu (and the entry with it) is closed.
    TMenu* parentMenu = item->GetParentMenu();
    const Word command = item->GetCommand();
    CloseMenu();
    if (!*alive)
      return;
    // DoneControl is read after CloseMenu has set it. The done message goes out only if the
    // command handler has not replaced it.
    TControl* done = DoneControl;
    if (parentMenu)
      parentMenu->DispatchCommand(command);
    else
      item->Click();
    // The handler may have freed the manager, or the control to tell.
    if (!*alive)
      return;
    if (done && DoneControl == done)
      SendTo(done, SkinMenuCommandDoneMessage);
    return;
  }
  if (!Choose) {
    SubMenuTimer->SetEnabled(false);
    PendingItem = nullptr;
    CloseLevels(level + 1);
    // Only mouse hovering starts the 500 ms timer; keyboard movement leaves a submenu closed.
    if (!ByKey) {
      PendingItem = Entry;
      SubMenuTimer->SetEnabled(true);
    }
    return;
  }
  if (TMenu* parentMenu = item->GetParentMenu())
    parentMenu->DispatchCommand(item->GetCommand());
  else
    item->Click();
  // The item's own handler may have closed the menu.
  if (!*alive || IndexOfLevel(Level) >= LevelCount())
    return;
  SubMenuTimer->SetEnabled(false);
  PendingItem = nullptr;
  CloseLevels(IndexOfLevel(Level) + 1);
  Entry->Down = true;
  // ObjectRect is relative to its level, so adding the level's position gives the rectangle the
  // submenu opens beside.
  TRect r = Entry->ObjectRect;
  OffsetRect(&r, Level->GetLeft(), Level->GetTop());
  OpenLevel(r, item, nullptr, false, true, 0);
}

void TskSkinMenu::SubMenuTimerTick()
{
  TBusy busy(this);
  std::shared_ptr<bool> alive = FAlive;
  if (TskSkinMenuItem* entry = PendingItem) {
    // PendingItem is cleared first; a choice always opens the submenu, whatever ItemAction sets
    // afterwards.
    PendingItem = nullptr;
    ItemAction(entry->Window, entry, true, false);
  }
  if (*alive)
    SubMenuTimer->SetEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// TskSkinMenuHost

TskSkinMenuHost::TskSkinMenuHost(TForm* AForm) : TComponent(AForm), FForm(AForm)
{
  FSkinMenu = new TskSkinMenu(this, AForm);
  if (FForm) {
    FSavedFormProc = FForm->WindowProc;
    FHooked = true;
    // The form's messages first close a visible menu on close-type messages, then leave menu mode
    // on SkinMenuClosedMessage, and then reach the saved procedure.
    FForm->WindowProc = [this](TMessage& Message) {
      if (IsMenuCloseMessage(Message.Msg) && FSkinMenu && FSkinMenu->Visible)
        FSkinMenu->CloseMenu();
      if (Message.Msg == SkinMenuClosedMessage)
        SkinMenuClose();
      if (FSavedFormProc)
        FSavedFormProc(Message);
    };
  }
}

TskSkinMenuHost::~TskSkinMenuHost()
{
  // The application hook is removed first, and the form's procedure is restored only if this host
  // replaced it.
  UnhookApplicationMessages();
  FMenuMode = false;
  if (FHooked && FForm)
    FForm->WindowProc = FSavedFormProc;
  delete FSkinMenu;
  FSkinMenu = nullptr;
}

void TskSkinMenuHost::SetSkinData(TskSkinData* Value)
{
  SetComponentReference(this, FSkinData, Value);
}

void TskSkinMenuHost::SetMenusSkinData(TskSkinData* Value)
{
  SetComponentReference(this, FMenusSkinData, Value);
}

void TskSkinMenuHost::Notification(TComponent* AComponent, TOperation Operation)
{
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  // Both references are cleared: one skin may serve as both.
  if (AComponent == FSkinData)
    FSkinData = nullptr;
  if (AComponent == FMenusSkinData)
    FMenusSkinData = nullptr;
  // FSkinMenu is cleared when it is freed elsewhere, and the form hook and MenuKey check it before
  // use.
  if (AComponent == FSkinMenu)
    FSkinMenu = nullptr;
}

void TskSkinMenuHost::HookApplicationMessages()
{
  // While installed, every key press goes to MenuKey and is marked handled, so no control receives
  // it. Wheel messages are swallowed. Button presses go to MenuModePress and then continue down
  // the hook chain.
  FAppHook.Install([this](MSG& Msg, bool& Handled) {
    if (Msg.message == WM_KEYDOWN) {
      Handled = true;
      MenuKey(static_cast<Word>(Msg.wParam));
      return;
    }
    if (Msg.message == WM_MOUSEWHEEL) {
      Handled = true;
      return;
    }
    switch (Msg.message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      MenuModePress(Msg);
      break;
    default:
      break;
    }
    FAppHook.CallNext(Msg, Handled);
  });
}

void TskSkinMenuHost::UnhookApplicationMessages() { FAppHook.Remove(); }

void TskSkinMenuHost::SkinMenuOpen()
{
  // The FMenuMode test stops a repeated call from installing the hook twice or firing the event
  // again.
  if (FMenuMode)
    return;
  FMenuMode = true;
  HookApplicationMessages();
  if (OnSkinMenuOpen)
    OnSkinMenuOpen(this);
}

void TskSkinMenuHost::SkinMenuClose()
{
  if (!FMenuMode)
    return;
  FMenuMode = false;
  UnhookApplicationMessages();
  if (OnSkinMenuClose)
    OnSkinMenuClose(this);
}

void TskSkinMenuHost::MenuKey(Word Key)
{
  if (FSkinMenu && FSkinMenu->LastLevel())
    FSkinMenu->LastLevel()->ProcessKey(Key);
  // The deepest level handles the key first; Escape leaves menu mode only once no level is still
  // open.
  if (Key == VK_ESCAPE && (!FSkinMenu || FSkinMenu->LevelCount() == 0))
    SkinMenuClose();
}

// ---------------------------------------------------------------------------------------------
// TskSkinPopupMenu

TskSkinPopupMenu::TskSkinPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner) {}

void TskSkinPopupMenu::SetSkinData(TskSkinData* Value)
{
  SetComponentReference(this, FSkinData, Value);
}

void TskSkinPopupMenu::Notification(TComponent* AComponent, TOperation Operation)
{
  TPopupMenu::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FSkinData)
    FSkinData = nullptr;
  if (Operation == opRemove && AComponent == SkinFormOwner)
    SkinFormOwner = nullptr;
}

TskSkinMenuHost* TskSkinPopupMenu::FindHost()
{
  TskSkinMenuHost* host = nullptr;
  // An explicit SkinFormOwner wins. Otherwise the owner is used, or the owner's owner, whichever
  // is a form; an MDI child uses the main form's host.
  if (SkinFormOwner) {
    host = FindSkinForm(SkinFormOwner);
  } else {
    TComponent* owner = GetOwner();
    TForm* form = dynamic_cast<TForm*>(owner);
    if (!form && owner)
      form = dynamic_cast<TForm*>(owner->GetOwner());
    if (form) {
      host = FindSkinForm(form);
      if (host && form->GetFormStyle() == fsMDIChild)
        host = Application->GetMainForm() ? FindSkinForm(Application->GetMainForm()) : nullptr;
    }
  }
  // Skin data is taken from the host only when none is set, preferring the host's menus skin.
  if (host && !FSkinData)
    SetSkinData(host->GetMenusSkinData() ? host->GetMenusSkinData() : host->GetSkinData());
  return host;
}

bool TskSkinPopupMenu::Show(TControl* AOpener, const TRect& R, bool OpenAbove, bool NeedSkin)
{
  // DoPopup runs before the host is looked up, so it runs even when false is returned.
  DoPopup(this);
  TskSkinMenuHost* host = FindHost();
  if (!host || !host->GetSkinMenu())
    return false;
  if (NeedSkin && !FSkinData)
    return false;
  TskSkinMenu* menu = host->GetSkinMenu();
  // A visible menu first leaves menu mode and then enters it again; Popup closes the previous
  // levels itself.
  if (menu->Visible)
    host->SkinMenuClose();
  host->SkinMenuOpen();
  LastPopupPoint = Point(R.left, R.top);
  FPopupPoint = LastPopupPoint;
  menu->Popup(AOpener, FSkinData, 0, R, GetItems(), OpenAbove);
  if (OnMenuClose)
    menu->OnMenuClose = OnMenuClose;
  return true;
}

void TskSkinPopupMenu::Popup(int X, int Y) { Show(nullptr, Rect(X, Y, X, Y), false, false); }

void TskSkinPopupMenu::PopupSkinMenu(const TRect& R, bool OpenAbove) { Show(nullptr, R, OpenAbove, false); }

void TskSkinPopupMenu::PopupForButton(TControl* Button, const TRect& R, bool OpenAbove)
{
  Show(Button, R, OpenAbove, false);
}

// Only the edit variant requires skin data, so it shows nothing without it.
void TskSkinPopupMenu::PopupForEdit(TControl* Edit, int X, int Y) { Show(Edit, Rect(X, Y, X, Y), false, true); }

// ---------------------------------------------------------------------------------------------
// Free routines

TskSkinMenuHost* FindSkinForm(TComponent* Component)
{
  if (!Component)
    return nullptr;
  // Only components directly owned by Component are searched, and the first host found is
  // returned.
  for (int i = 0; i < Component->GetComponentCount(); ++i)
    if (auto* host = dynamic_cast<TskSkinMenuHost*>(Component->GetComponent(i)))
      return host;
  return nullptr;
}

bool IsMenuCloseMessage(UINT Msg)
{
  // Moving, sizing, activation, focus loss, mode cancelling, mouse presses and child notifications
  // on the host's form close a visible menu.
  switch (Msg) {
  case WM_MOVE:
  case WM_SIZE:
  case WM_ACTIVATE:
  case WM_KILLFOCUS:
  case WM_CANCELMODE:
  case WM_MOUSEACTIVATE:
  case WM_NCLBUTTONDOWN:
  case WM_NCRBUTTONDOWN:
  case WM_NCMBUTTONDOWN:
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
  case WM_PARENTNOTIFY:
    return true;
  default:
    return false;
  }
}
