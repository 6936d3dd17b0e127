/*
 * Puts one icon into the notification area through Shell_NotifyIconA, keeps it there and turns the
 * area's callback messages into click, double-click, mouse, menu and balloon events. A utility
 * window receives those callbacks; one timer steps the icon through an image list, and another,
 * running for the double-click time, decides whether a left release is a click or part of a double
 * click. The window procedures of the application window and of the owner form are replaced
 * through a map shared by all icons, so each icon sees minimising, activation and the notification
 * area's restart. ShowIcon, HideIcon and ModifyIcon all go through PrepareData and Notify, and
 * FShown records whether the area holds the icon.
 */
#include "skin/input/SkinTrayIcon.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/vcl/Forms.h"

namespace {

// The windows whose procedure the tray icons replaced: the original procedure and the icons
// listening, in the order they came.
struct TSubclass {
  // The procedure that was in place before the first icon subclassed the window; it is put back
  // when the last icon leaves or the window is destroyed.
  WNDPROC Original = nullptr;
  // One entry per Subclass call; SubclassProc hands every message of the window to each of them
  // before the original procedure runs.
  std::vector<TskTrayIcon*> Icons;
};

// A function-local static, so the map exists before the first icon is built; keyed by window
// handle and shared by every icon.
std::map<HWND, TSubclass>& Subclasses()
{
  static std::map<HWND, TSubclass> map;
  return map;
}

// Posted to the icon's utility window when the owner's window went.
constexpr UINT OwnerWindowGoneMessage = WM_APP + 0x2A1;

// The tray callback carries no key state, so the modifiers are read when it is handled; a negative
// GetAsyncKeyState result means the key is held.
TShiftState AsyncShift()
{
  TShiftState s = 0;
  if (GetAsyncKeyState(VK_SHIFT) < 0)
    s |= ssShift;
  if (GetAsyncKeyState(VK_MENU) < 0)
    s |= ssAlt;
  if (GetAsyncKeyState(VK_CONTROL) < 0)
    s |= ssCtrl;
  return s;
}

} // namespace

TskTrayIcon::TskTrayIcon(TComponent* AOwner) : TComponent(AOwner)
{
  // The shell broadcasts this registered message when the notification area starts again;
  // WindowMessage re-adds the icon on it, and a zero result turns that check off.
  FTaskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated");
  FIcon = std::make_unique<TIcon>();
  FTrayWindow = AllocateHWnd([this](TMessage& M) { TrayWndProc(M); });
  FAnimateTimer = new TTimer(this);
  FAnimateTimer->SetEnabled(false);
  FAnimateTimer->SetInterval(0);
  FAnimateTimer->SetOnTimer([this](TObject*) { AnimateTick(); });
  FClickTimer = new TTimer(this);
  FClickTimer->SetEnabled(false);
  // A left press starts this timer; a release while it runs only marks the click pending, and
  // ClickTick reports it later unless a double click came first.
  FClickTimer->SetInterval(GetDoubleClickTime());
  FClickTimer->SetOnTimer([this](TObject*) { ClickTick(); });
  // FIcon is still empty here, so the application's icon is copied whenever
  // DefaultToApplicationIcon allows and that icon has a picture.
  if (FIcon->Empty() && DefaultToApplicationIcon() && Application->GetIcon() && !Application->GetIcon()->Empty())
    FIcon->Assign(Application->GetIcon());
  FAppWindow = Application->GetHandle();
  // The owner's window is subclassed only when the owner is a windowed control; the application
  // window always is, when it has a handle.
  Subclass(FAppWindow);
  if (TWinControl* owner = OwnerControl()) {
    FOwnerWindow = owner->GetHandle();
    Subclass(FOwnerWindow);
  }
}

TskTrayIcon::~TskTrayIcon()
{
  // The icon leaves the notification area before the utility window that gets its callbacks is
  // freed; SetDesignPreview(false) removes it in the design state too.
  SetIconVisible(false);
  SetDesignPreview(false);
  Unsubclass(FOwnerWindow);
  Unsubclass(FAppWindow);
  delete FAnimateTimer;
  FAnimateTimer = nullptr;
  delete FClickTimer;
  FClickTimer = nullptr;
  if (FTrayWindow)
    DeallocateHWnd(FTrayWindow);
  FTrayWindow = nullptr;
}

TWinControl* TskTrayIcon::OwnerControl() const { return dynamic_cast<TWinControl*>(GetOwner()); }

// ---------------------------------------------------------------------------------------------
// Properties

void TskTrayIcon::SetIconList(TCustomImageList* Value)
{
  // Moving the free notification to the new list lets Notification clear FIconList when that list
  // is destroyed.
  if (FIconList)
    FIconList->RemoveFreeNotification(this);
  FIconList = Value;
  if (FIconList)
    FIconList->FreeNotification(this);
  // A new list starts at its first image.
  SetIconIndex(0);
}

void TskTrayIcon::SetCycleIcons(bool Value)
{
  FCycleIcons = Value;
  if (Value)
    SetIconIndex(0);
  // Only the timer drives cycling; turning cycling on starts again from index 0, turning it off
  // leaves the current picture.
  FAnimateTimer->SetEnabled(Value);
}

void TskTrayIcon::SetHint(const String& Value)
{
  FHint = Value;
  ModifyIcon();
}

void TskTrayIcon::SetShowHint(bool Value)
{
  FShowHint = Value;
  ModifyIcon();
}

void TskTrayIcon::SetIcon(TIcon* Value)
{
  // Value is copied; null swaps in an empty icon, which PrepareData sends as no icon.
  if (Value)
    FIcon->Assign(Value);
  else
    FIcon = std::make_unique<TIcon>();
  ModifyIcon();
}

void TskTrayIcon::SetIconVisible(bool Value)
{
  if (Value)
    ShowIcon();
  else
    HideIcon();
}

void TskTrayIcon::SetIconIndex(int Value)
{
  // An empty list keeps index 0 and the icon as it is.
  if (FIconList && FIconList->GetCount() > 0) {
    // For a list of 3 images, 7 becomes 2 and -1 becomes 0.
    FIconIndex = std::clamp(Value, 0, FIconList->GetCount() - 1);
    FIconList->GetIcon(FIconIndex, FIcon.get());
  } else {
    FIconIndex = 0;
  }
  ModifyIcon();
}

void TskTrayIcon::SetPopupMenu(TskSkinPopupMenu* Value)
{
  if (FPopupMenu)
    FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (FPopupMenu)
    FPopupMenu->FreeNotification(this);
}

void TskTrayIcon::Notification(TComponent* AComponent, TOperation Operation)
{
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (AComponent == FIconList)
    FIconList = nullptr;
  if (AComponent == FPopupMenu)
    FPopupMenu = nullptr;
}

void TskTrayIcon::Loaded()
{
  TComponent::Loaded();
  // With MinimizedOnStart and a windowed owner the application starts in the tray: the main form
  // is never shown, the application window is hidden and the icon is made visible with
  // MinimizeToTray on.
  if (OwnerControl() && MinimizedOnStart) {
    FIconVisible = true;
    MinimizeToTray = true;
    Application->SetShowMainForm(false);
    ShowWindow(Application->GetHandle(), SW_HIDE);
  }
  ModifyIcon();
  // Applies the loaded visibility; in the design state ShowIcon only records it.
  SetIconVisible(FIconVisible);
}

// ---------------------------------------------------------------------------------------------
// The notification area

void TskTrayIcon::PrepareData()
{
  // Rebuilt whole on each call, so flags, picture and hint always follow the current properties.
  FIconData = NOTIFYICONDATAA{};
  FIconData.cbSize = sizeof(NOTIFYICONDATAA);
  FIconData.hWnd = FTrayWindow;
  // With hWnd, the fixed id 1 names this icon for the add, modify and delete calls.
  FIconData.uID = 1;
  FIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  FIconData.uCallbackMessage = TrayIconCallbackMessage;
  // The icon picture is known to the notification area by the component's icon object.
  FIconData.hIcon = FIcon->Empty() ? nullptr : reinterpret_cast<HICON>(FIcon.get());
  // The tip is zeroed and then gets at most 127 bytes, so a terminating zero always stays; a
  // 200-character hint shows its first 127.
  std::memset(FIconData.szTip, 0, sizeof FIconData.szTip);
  if (!FHint.empty() && FShowHint)
    std::memcpy(FIconData.szTip, FHint.data(), std::min<std::size_t>(FHint.size(), 127));
}

bool TskTrayIcon::Notify(DWORD Message)
{
  PrepareData();
  return Shell_NotifyIconA(Message, &FIconData) != FALSE;
}

void TskTrayIcon::SetDesignPreview(bool Value)
{
  FDesignPreview = Value;
  // FPreviewSwitch lets ShowIcon and HideIcon act in the design state without changing
  // FIconVisible, the user's setting.
  FPreviewSwitch = true;
  if (Value)
    ShowIcon();
  else
    HideIcon();
  FPreviewSwitch = false;
}

bool TskTrayIcon::ShowIcon()
{
  // The wanted visibility is recorded first, even where nothing else happens.
  if (!FPreviewSwitch)
    FIconVisible = true;
  if ((GetComponentState() & csDesigning) && !FPreviewSwitch)
    return false;
  // An icon already added is only updated, never added twice.
  if (FShown)
    return ModifyIcon();
  FShown = Notify(NIM_ADD);
  return FShown;
}

bool TskTrayIcon::HideIcon()
{
  if (!FPreviewSwitch)
    FIconVisible = false;
  if ((GetComponentState() & csDesigning) && !FPreviewSwitch)
    return false;
  if (!FShown)
    return false;
  // FShown is cleared before the delete, so it reads false even if the delete call fails.
  FShown = false;
  return Notify(NIM_DELETE);
}

bool TskTrayIcon::ModifyIcon()
{
  // In the design state the icon changes only while the preview is on; an icon not shown is never
  // sent a modify.
  if ((GetComponentState() & csDesigning) && !FPreviewSwitch && !FDesignPreview)
    return false;
  return FShown && Notify(NIM_MODIFY);
}

// ---------------------------------------------------------------------------------------------
// Events

void TskTrayIcon::Click()
{
  if (OnClick)
    OnClick(this);
}

void TskTrayIcon::DblClick()
{
  if (OnDblClick)
    OnDblClick(this);
}

int TskTrayIcon::NextIconIndex() const
{
  // Wraps to the first icon after the last one; an empty list has only index 0.
  if (FIconList && FIconIndex + 1 < FIconList->GetCount())
    return FIconIndex + 1;
  // With 4 images, index 3 gives 0 and index 1 gives 2.
  return 0;
}

void TskTrayIcon::Cycle()
{
  if (OnCycle)
    OnCycle(this, NextIconIndex());
}

void TskTrayIcon::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  if (OnMouseDown)
    OnMouseDown(this, Button, Shift, X, Y);
}

void TskTrayIcon::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  if (OnMouseUp)
    OnMouseUp(this, Button, Shift, X, Y);
}

void TskTrayIcon::MouseMove(TShiftState Shift, int X, int Y)
{
  if (OnMouseMove)
    OnMouseMove(this, Shift, X, Y);
}

void TskTrayIcon::DoMinimizeToTray()
{

  // Only an icon that is really in the notification area may take the form's place.
  if (ShowIcon())
    HideMainForm();
}

// Shows the image at FIconIndex (clamped when the list shrank), reports the index of the next
// tick's image through OnCycle, then advances to it.
void TskTrayIcon::AnimateTick()
{
  if (!FIconList || FIconList->GetCount() == 0)
    return;
  FIconList->GetIcon(std::min(FIconIndex, FIconList->GetCount() - 1), FIcon.get());
  Cycle();
  ModifyIcon();
  FIconIndex = NextIconIndex();
}

// Runs once, a double-click time after a press: a click marked by an earlier release is reported
// now unless a double click cancelled it, and the double-click mark is reset for the next press.
void TskTrayIcon::ClickTick()
{
  FClickTimer->SetEnabled(false);
  if (!FDblClickSeen && FClickPending) {
    FClickPending = false;
    Click();
  }
  FDblClickSeen = false;
}

void TskTrayIcon::ShowPopup(POINT p)
{
  if (!FPopupMenu || !FPopupMenu->GetAutoPopup())
    return;
  // Pending messages are handled before the utility window and then the owner are brought to the
  // foreground and the menu opens at the callback's screen point.
  Application->ProcessMessages();
  SetForegroundWindow(FTrayWindow);
  TWinControl* owner = OwnerControl();
  if (owner)
    SetForegroundWindow(owner->GetHandle());
  FPopupMenu->SetPopupComponent(this);
  FPopupMenu->Popup(p.x, p.y);
  if (owner && owner->HandleAllocated())
    PostMessageA(owner->GetHandle(), WM_NULL, 0, 0);
}

void TskTrayIcon::TrayWndProc(TMessage& Message)
{
  switch (Message.Msg) {
  case OwnerWindowGoneMessage:
    // Posted by SubclassProc when the owner's window was destroyed: an owner that still exists and
    // is not being destroyed has its current window subclassed.
    if (TWinControl* owner = OwnerControl();
        owner && !FOwnerWindow && !(owner->GetComponentState() & csDestroying)) {
      FOwnerWindow = owner->GetHandle();
      Subclass(FOwnerWindow);
    }
    return;
  case TrayIconCallbackMessage: {
    // A disabled icon ignores every callback, the menu included.
    if (!Enabled)
      return;
    // Where the notification area saw the mouse (or where the panel asks for the menu), which
    // the pointer may have left by now.
    const DWORD pos = GetMessagePos();
    // The packed position holds signed 16-bit screen coordinates; the short casts keep points left
    // of or above the primary screen negative, e.g. 0xFFF6 gives -10.
    const POINT p{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
    const TShiftState shift = AsyncShift();
    switch (static_cast<UINT>(Message.LParam)) {
    case WM_MOUSEMOVE:
      MouseMove(shift, p.x, p.y);
      break;
    case WM_LBUTTONDOWN:
      FClickTimer->SetEnabled(true);
      MouseDown(mbLeft, shift | ssLeft, p.x, p.y);
      FButtonDown = true;
      if (PopupByLeftButton)
        ShowPopup(p);
      break;
    case WM_LBUTTONUP:
      // A release while the click timer runs leaves the click to ClickTick; when the press was
      // held past the double-click time the timer has stopped and the click is reported at once.
      if (FButtonDown)
        FClickPending = true;
      if (FButtonDown && !FClickTimer->GetEnabled()) {
        FButtonDown = false;
        FClickPending = false;
        Click();
      }
      FButtonDown = false;
      MouseUp(mbLeft, shift | ssLeft, p.x, p.y);
      break;
    case WM_LBUTTONDBLCLK:
      // A double click cancels the pending click and makes the next ClickTick skip it; then the
      // first default item of the menu is clicked, unless the menu opens on the left button.
      FClickPending = false;
      FDblClickSeen = true;
      DblClick();
      if (FPopupMenu && FPopupMenu->GetAutoPopup() && !PopupByLeftButton) {
        TMenuItem* items = FPopupMenu->GetItems();
        for (int i = 0; i < items->GetCount(); ++i)
          if (items->GetItem(i)->GetDefault()) {
            items->GetItem(i)->Click();
            break;
          }
      }
      break;
    case WM_RBUTTONDOWN:
      MouseDown(mbRight, shift | ssRight, p.x, p.y);
      ShowPopup(p);
      break;
    case WM_RBUTTONUP:
      MouseUp(mbRight, shift | ssRight, p.x, p.y);
      break;
    case WM_MBUTTONDOWN:
      MouseDown(mbMiddle, shift | ssMiddle, p.x, p.y);
      break;
    case WM_MBUTTONUP:
      MouseUp(mbMiddle, shift | ssMiddle, p.x, p.y);
      break;
    case 0x405:  // NIN_BALLOONUSERCLICK
      if (OnBalloonHintClick)
        OnBalloonHintClick(this);
      break;
    default:
      break;
    }
    return;
  }
  case WM_DESTROY:
  case WM_CLOSE:
  case WM_QUERYENDSESSION:
  case WM_QUIT:
  case WM_USERCHANGED:
  case WM_NCDESTROY:
    // These messages are answered with 1 and never reach DefWindowProcA, so a close request does
    // not take the utility window down through the default handling.
    Message.Result = 1;
    return;
  default:
    Message.Result = DefWindowProcA(FTrayWindow, Message.Msg, Message.WParam, Message.LParam);
  }
}

// ---------------------------------------------------------------------------------------------
// Main form and subclassed windows

void TskTrayIcon::RestoreMainForm()
{
  TForm* main = Application->GetMainForm();
  if (!OwnerControl() || !main)
    return;
  FHiddenInTray = false;
  // The application window comes back before the form, so the form reappears with its taskbar
  // entry.
  ShowWindow(Application->GetHandle(), SW_RESTORE);
  // Showing a form that is still minimised reports it minimised again: not a new minimise.
  FRestoring = true;
  main->SetVisible(true);
  if (main->GetWindowState() == wsMinimized)
    main->SetWindowState(wsNormal);
  FRestoring = false;
}

void TskTrayIcon::HideMainForm()
{
  TForm* main = Application->GetMainForm();
  if (!OwnerControl() || !main)
    return;
  // Both the form and the application window are hidden; FHiddenInTray lets the restart handling
  // bring the form back if no icon can be shown.
  main->SetVisible(false);
  ShowWindow(Application->GetHandle(), SW_HIDE);
  FHiddenInTray = true;
}

void TskTrayIcon::Subclass(HWND Wnd)
{
  if (!Wnd)
    return;
  // The entry is made on first use; the original procedure is saved only when the first icon
  // arrives, so a later icon never stores SubclassProc as the original.
  TSubclass& s = Subclasses()[Wnd];
  if (s.Icons.empty())
    s.Original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TskTrayIcon::SubclassProc)));
  s.Icons.push_back(this);
}

void TskTrayIcon::Unsubclass(HWND Wnd)
{
  auto it = Subclasses().find(Wnd);
  if (!Wnd || it == Subclasses().end())
    return;
  auto& icons = it->second.Icons;
  // Removes every entry of this icon for the window.
  icons.erase(std::remove(icons.begin(), icons.end(), this), icons.end());
  if (icons.empty()) {
    // The window may already be gone, and then there is no procedure to put back.
    if (IsWindow(Wnd))
      SetWindowLongPtrA(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.Original));
    Subclasses().erase(it);
  }
}

LRESULT TskTrayIcon::SubclassProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
  auto it = Subclasses().find(Wnd);
  if (it == Subclasses().end())
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
  const WNDPROC original = it->second.Original;
  // A copy, so icons that subscribe or leave while handling the message do not disturb the loop.
  const std::vector<TskTrayIcon*> icons = it->second.Icons;
  for (TskTrayIcon* icon : icons)
    icon->WindowMessage(Wnd, Msg, WParam, LParam);
  if (Msg == WM_NCDESTROY) {
    // The window goes: its icons stop listening to it.
    for (TskTrayIcon* icon : icons) {
      if (icon->FAppWindow == Wnd)
        icon->FAppWindow = nullptr;
      if (icon->FOwnerWindow == Wnd) {
        icon->FOwnerWindow = nullptr;
        // An owner that lives on makes a new window (its frame changed): the icon listens to
        // that one once it is there.
        PostMessageA(icon->FTrayWindow, OwnerWindowGoneMessage, 0, 0);
      }
    }
    // At WM_NCDESTROY the original procedure is put back and the entry dropped before the last
    // call, so a handle reused later starts with no stale entry.
    SetWindowLongPtrA(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    Subclasses().erase(Wnd);
  }
  // Without a saved procedure the default one answers.
  return original ? CallWindowProcA(original, Wnd, Msg, WParam, LParam) : DefWindowProcA(Wnd, Msg, WParam, LParam);
}

void TskTrayIcon::WindowMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
  TForm* main = Application->GetMainForm();
  // The application minimises by iconifying its main form on this platform: that form's
  // minimising counts as the application's.
  const bool applicationWindow =
      Wnd == FAppWindow || (main && Wnd == FOwnerWindow && OwnerControl() == main);
  if (applicationWindow) {
    // FRestoring keeps the minimise that showing a still-minimised form reports from hiding it
    // again.
    if (Msg == WM_SIZE && WParam == SIZE_MINIMIZED && MinimizeToTray && !FRestoring)
      DoMinimizeToTray();
    // Only the first position change counts; an MDI main form started minimised has the
    // application window hidden once more.
    if (Msg == WM_WINDOWPOSCHANGED && FFirstShow && main) {
      if (main->GetFormStyle() == fsMDIForm && MinimizedOnStart)
        ShowWindow(Application->GetHandle(), SW_HIDE);
      FFirstShow = false;
    }
    // The notification area tells every top-level window that it started again: the icon
    // answers once, on the application's window (on its main form when that is gone), and is
    // added again unless the new notification area holds it already (it was shown there
    // before the message came).
    const bool listener = Wnd == FAppWindow || (!FAppWindow && Wnd == FOwnerWindow);
    // An icon still shown whose modify succeeds is already in the new area and nothing happens; if
    // the modify fails it is added again.
    if (Msg == FTaskbarCreatedMessage && FTaskbarCreatedMessage != 0 && FIconVisible && listener &&
        !(FShown && ModifyIcon())) {
      FShown = false;
      // The icon's last home went (the panel's bus ended) and none takes it now: a form hidden
      // into the notification area would be out of reach, so it comes back.
      if (!ShowIcon() && FHiddenInTray)
        RestoreMainForm();
    }
  }
  if (Wnd == FOwnerWindow) {
    // On activation the focus goes back to the active control, unless the window just deactivated
    // is that control's parent, or the control itself when it has no parent.
    if (Msg == WM_ACTIVATE && (LOWORD(WParam) == WA_ACTIVE || LOWORD(WParam) == WA_CLICKACTIVE)) {
      TWinControl* active = Screen ? Screen->GetActiveControl() : nullptr;
      if (active && active->HandleAllocated()) {
        TWinControl* parent = active->GetParent();
        const HWND deactivated = reinterpret_cast<HWND>(LParam);
        if (deactivated != (parent ? parent->GetHandle() : active->GetHandle()))
          SetFocus(active->GetHandle());
      }
    }
    // wParam 1 with lParam 0 means the window is being shown by a ShowWindow call; the application
    // window is restored and brought forward, then this window.
    if (Msg == WM_SHOWWINDOW && WParam == 1 && LParam == 0) {
      ShowWindow(Application->GetHandle(), SW_RESTORE);
      SetForegroundWindow(Application->GetHandle());
      SetForegroundWindow(Wnd);
    }
  }
}
