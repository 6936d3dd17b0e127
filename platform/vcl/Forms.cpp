/*
 * Implements forms, the screen and the application object of a window framework on top of Win32.
 * The globals Application, Screen and Mouse are created at static initialization; each form
 * registers with Screen in its constructor and unregisters in its destructor, and Screen keeps its
 * lists ordered with the most recently active form first. TApplication runs the message loop:
 * ProcessMessage lets OnMessage, key routing and MDI accelerators take a message before it is
 * dispatched, and the application's hidden window handles the hint timers and deferred form
 * release. Forms track focus through SetFocusedControl, which sends CM_ACTIVATE, CM_EXIT and
 * CM_ENTER and uses the shared FocusCount to stop when a handler moves focus meanwhile. ShowModal
 * runs a nested loop over HandleMessage until ModalResult is set and accepted.
 */
#include "platform/vcl/Forms.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "platform/os/Process.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/DragObjects.h"
#include "platform/vcl/HintWindow.h"
#include "platform/win/WinMdi.h"

namespace {

// Texts of the exceptions thrown below; SParentRequired takes the control's name for its %s.
constexpr const char* SCannotShowModal = "Cannot make a visible window modal";
constexpr const char* SCannotFocus = "Cannot focus a disabled or invisible window";
constexpr const char* SVisibleChanged = "Cannot change Visible in OnShow or OnHide";
constexpr const char* SParentRequired = "Control '%s' has no parent form";
constexpr const char* SNoMDIForm = "Cannot create form. No MDI forms are currently active";
// Ids of the two timers on the application's window: the delay before a hint shows and how long it
// stays up; WndProc tells them apart by WParam.
constexpr UINT_PTR HintShowTimer = 1;
constexpr UINT_PTR HintHideTimer = 2;

// Changes of the focus count tell a focus bookkeeping that another one happened meanwhile.
int FocusCount = 0;

// Sends Msg synchronously and reports whether no other focus change ran during it.
// SetFocusedControl raises FocusCount on each call, so a handler that moves focus makes the counts
// differ and the caller abandons its own walk. Example: Count is 5, a CM_EXIT handler focuses
// another control, FocusCount becomes 6, and the result is false.
bool SendFocusMessage(HWND Wnd, UINT Msg) {
  int Count = FocusCount;
  SendMessageA(Wnd, Msg, 0, 0);
  return FocusCount == Count;
}

// The hint text of a control: its own, else the first one up the parent chain.
String HintOf(TControl* Control) {
  while (Control && Control->GetHint().empty()) Control = Control->GetParent();
  return Control ? Control->GetHint() : String();
}

// The part of a hint before '|' (the whole hint without one).
String ShortHint(const String& Hint) { return Hint.substr(0, Hint.find('|')); }
// The part after '|', or the whole hint when it has none: what a status line shows.
String LongHint(const String& Hint) {
  // For "Save|Saves the file", Bar is 4 and the long part is "Saves the file" while ShortHint
  // gives "Save"; with no bar, find gives npos, and substr(0, npos) keeps the whole hint.
  size_t Bar = Hint.find('|');
  return Bar == String::npos ? Hint : Hint.substr(Bar + 1);
}

// The control whose hint shows: the control or its nearest parent with ShowHint.
TControl* HintControlOf(TControl* Control) {
  while (Control && !Control->GetShowHint()) Control = Control->GetParent();
  return Control;
}

TApplication* MakeApplication() { return new TApplication(nullptr); }
TScreen* MakeScreen() { return new TScreen(nullptr); }

}  // namespace

// Built at static initialization in the order written, so Screen is still null for any form
// created before it; the form code checks for that.
TApplication* Application = MakeApplication();
TScreen* Screen = MakeScreen();
TMouse* Mouse = new TMouse();

// Only meaningful inside a catch block, because HandleException reads std::current_exception and
// does nothing without one.
void VclHandleException(TObject* Sender) {
  if (Application)
    Application->HandleException(Sender);
}

// Walks to the topmost control and returns it only if it is a form, so a control on a form nested
// in another form yields the outer form, and a control with no form at the top yields null.
TCustomForm* GetParentForm(TControl* Control) {
  while (Control && Control->GetParent()) Control = Control->GetParent();
  return dynamic_cast<TCustomForm*>(Control);
}

// Like GetParentForm, but a control outside any form raises EInvalidOperation naming it (an empty
// name for null).
TCustomForm* ValidParentForm(TControl* Control) {
  TCustomForm* Result = GetParentForm(Control);
  if (!Result) throw EInvalidOperation(SParentRequired, {Control ? Control->GetName() : String()});
  return Result;
}

// ---------------------------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()), FIcon(std::make_unique<TIcon>()) {
  // fsCreating makes SetVisible only record the request while the constructor runs, so Visible set
  // here creates no window; the flag is cleared at the end.
  FFormState |= fsCreating;
  FControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  FLeft = 0;
  FTop = 0;
  FWidth = 320;
  FHeight = 240;
  FVisible = false;
  SetColor(clBtnFace);
  SetParentFont(false);
  FCanvas->SetControl(this);
  // At this point the object is still a TCustomForm, so AddForm does not put it into the TForm
  // list; TForm's constructor does that.
  if (Screen) Screen->AddForm(this);
  FFormState &= ~fsCreating;
}

TCustomForm::~TCustomForm() {
  // An exception from OnDestroy is reported rather than let out of the destructor, which would end
  // the program.
  Destroying();
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
      VclHandleException(this);
    }
  }
  // Global references to the form are dropped before its window goes, so later lookups through
  // Application or Screen do not reach a dying form.
  if (Application && Application->GetMainForm() == this) Application->SetMainForm(nullptr);
  if (Screen) Screen->RemoveForm(this);
  if (GetMouseControl() && (GetMouseControl() == this || ContainsControl(GetMouseControl()))) SetMouseControl(nullptr);
  FCanvas->SetControl(nullptr);
  // The window and the children go now, while this is still a form.
  if (FHandle) DestroyWindowHandle();
  // Children are deleted from the last one back; RemoveControl first takes each child out of the
  // list, so the count shrinks every round and the child is no longer listed when its destructor
  // runs.
  while (GetControlCount() > 0) {
    TControl* Child = GetControl(GetControlCount() - 1);
    RemoveControl(Child);
    delete Child;
  }
  DestroyComponents();
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

// Border style and icons are read only when the window is created (see CreateParams), so a change
// recreates the window.
void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  RecreateWnd();
}

// Only a change into or out of fsStayOnTop touches the z-order at once; other styles take effect
// through CreateParams when the window is next created.
void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  TFormStyle Old = FFormStyle;
  FFormStyle = Value;
  if (FHandle && (Old == fsStayOnTop || Value == fsStayOnTop))
    SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // A form that becomes the MDI frame after its window exists gets its client window now.
  if (Value == fsMDIForm) CreateMDIClient();
}

// Clearing FPositioned lets ApplyPosition place the form again at the next show.
void TCustomForm::SetPosition(TPosition Value) {
  FPosition = Value;
  FPositioned = false;
}

// With a window, the desktop's state wins over the stored one, because the user can minimize or
// maximize the window directly.
TWindowState TCustomForm::GetWindowState() const {
  if (FHandle) {
    if (IsIconic(FHandle)) return wsMinimized;
    if (IsZoomed(FHandle)) return wsMaximized;
    return wsNormal;
  }
  return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState Value) {
  // Returns only when both the live and the stored state already match, so a stored value that
  // differs from the window is still refreshed.
  if (GetWindowState() == Value && FWindowState == Value) return;
  FWindowState = Value;
  if (FHandle && FShowing) {
    // Indexed by Value, so wsNormal, wsMinimized and wsMaximized must be 0, 1 and 2; a hidden form
    // only stores the state, which CMShowingChanged and CreateParams apply later.
    static constexpr int Commands[] = {SW_SHOWNORMAL, SW_MINIMIZE, SW_SHOWMAXIMIZED};
    ShowWindow(FHandle, Commands[Value]);
  }
}

// The control must lie on this form and must not be the form; outside loading it must also be able
// to take focus. Null clears the active control.
void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) return;
  if (Control && (Control == this || GetParentForm(Control) != this ||
                  (!(GetComponentState() & csLoading) && !Control->CanFocus())))
    throw EInvalidOperation(SCannotFocus);
  FActiveControl = Control;
  // Focus moves at once only when the form is active; otherwise SetActive applies it when the form
  // is next activated.
  if (!(GetComponentState() & csLoading) && FActive) SetWindowFocus();
}

// Counts every fsMDIChild form on the screen, not only those whose client window belongs to this
// form.
int TCustomForm::GetMDIChildCount() const {
  if (FFormStyle != fsMDIForm || !Screen) return 0;
  int Count = 0;
  for (int I = 0; I < Screen->GetFormCount(); ++I)
    if (Screen->GetForms(I)->GetFormStyle() == fsMDIChild) ++Count;
  return Count;
}

// Returns the Index-th MDI child in Screen's form order, which MoveToFront keeps most recently
// active first; an index past the last child, or a non-frame form, throws EListError.
TForm* TCustomForm::GetMDIChildren(int Index) const {
  if (FFormStyle == fsMDIForm && Screen && Index >= 0)
    for (int I = 0, N = 0; I < Screen->GetFormCount(); ++I)
      if (Screen->GetForms(I)->GetFormStyle() == fsMDIChild && N++ == Index) return Screen->GetForms(I);
  throw EListError(RtlConsts::SListIndexError, {Index});
}

// Asks the client window for its active child; without a client window it falls back to the first
// child in screen order, or null when there is none.
TForm* TCustomForm::GetActiveMDIChild() const {
  if (FFormStyle != fsMDIForm) return nullptr;
  if (HWND Client = GetClientHandle()) {
    auto Active = reinterpret_cast<HWND>(SendMessageA(Client, WM_MDIGETACTIVE, 0, 0));
    return dynamic_cast<TForm*>(TWinControl::FindControl(Active));
  }
  return GetMDIChildCount() > 0 ? GetMDIChildren(0) : nullptr;
}

// WM_MDINEXT with lParam 0 activates the next child, and with 1 (in Previous) the previous one.
void TCustomForm::Next() {
  if (HWND Client = GetClientHandle(); Client && FFormStyle == fsMDIForm) SendMessageA(Client, WM_MDINEXT, 0, 0);
}

void TCustomForm::Previous() {
  if (HWND Client = GetClientHandle(); Client && FFormStyle == fsMDIForm) SendMessageA(Client, WM_MDINEXT, 0, 1);
}

// The MDI client is made right after the frame window, so a form created with fsMDIForm has one
// from the start.
void TCustomForm::CreateWnd() {
  TWinControl::CreateWnd();
  CreateMDIClient();
}

// Returns at once unless this is an MDI frame with a window and no client yet, so the calls from
// CreateWnd and SetFormStyle make one client at most.
void TCustomForm::CreateMDIClient() {
  if (FFormStyle != fsMDIForm || !FHandle || GetClientHandle()) return;
  CLIENTCREATESTRUCT Create{nullptr, 0xFF00};
  TRect R = GetClientRect();
  FClientHandle = CreateWindowExA(0, "MDICLIENT", nullptr,
                                  WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES, R.left,
                                  R.top, R.right - R.left, R.bottom - R.top, FHandle, nullptr, nullptr, &Create);
  if (!FClientHandle) RaiseLastOSError();
  // Realign runs AlignControls, which gives the client the rectangle left over by aligned
  // controls.
  Realign();
}

// The base aligns child controls and shrinks Rect to what they leave; the MDI client fills that
// remainder at the bottom of the z-order, with sizes clamped at zero when aligned controls take
// more than the client area.
void TCustomForm::AlignControls(TControl* AControl, TRect& Rect) {
  TWinControl::AlignControls(AControl, Rect);
  if (HWND Client = GetClientHandle())
    SetWindowPos(Client, HWND_BOTTOM, Rect.left, Rect.top, std::max<int>(Rect.right - Rect.left, 0),
                 std::max<int>(Rect.bottom - Rect.top, 0), SWP_NOACTIVATE);
}

// Win32 MDI requires unhandled messages of a frame to go to DefFrameProc and those of a child to
// DefMDIChildProc instead of the ordinary default procedure.
void TCustomForm::DefaultHandler(TMessage& Message) {
  if (FHandle && FFormStyle == fsMDIForm && GetClientHandle()) {
    // The client window is placed by the alignment, not filled in by the frame's default.
    if (Message.Msg == WM_SIZE) return;
    Message.Result = DefFrameProcA(FHandle, GetClientHandle(), Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  if (FHandle && FFormStyle == fsMDIChild) {
    Message.Result = DefMDIChildProcA(FHandle, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  TWinControl::DefaultHandler(Message);
}

// The free notification lets Notification clear FMenu when the menu is destroyed; the old menu is
// unsubscribed first so it no longer reports to this form.
void TCustomForm::SetMenu(TMainMenu* Value) {
  if (FMenu == Value) return;
  if (FMenu) FMenu->RemoveFreeNotification(this);
  FMenu = Value;
  if (FMenu) FMenu->FreeNotification(this);
}

void TCustomForm::SetWindowMenu(TMenuItem* Value) {
  if (FWindowMenu == Value) return;
  if (FWindowMenu) FWindowMenu->RemoveFreeNotification(this);
  FWindowMenu = Value;
  if (FWindowMenu) FWindowMenu->FreeNotification(this);
}

void TCustomForm::SetMenuBar(TWinControl* Value) {
  if (FMenuBar == Value) return;
  if (FMenuBar) FMenuBar->RemoveFreeNotification(this);
  FMenuBar = Value;
  if (FMenuBar) FMenuBar->FreeNotification(this);
}

// Clears every field that pointed at the removed component, so no pointer to a freed menu or
// control stays behind; one component may match several fields.
void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  if (AComponent == static_cast<TComponent*>(FMenu)) FMenu = nullptr;
  if (AComponent == static_cast<TComponent*>(FWindowMenu)) FWindowMenu = nullptr;
  if (AComponent == static_cast<TComponent*>(FMenuBar)) FMenuBar = nullptr;
  if (AComponent == static_cast<TComponent*>(FActiveControl)) FActiveControl = nullptr;
  if (AComponent == static_cast<TComponent*>(FFocusedControl)) FFocusedControl = nullptr;
}

// A form without a parent control or window becomes a top-level window: no owner and none of the
// child styles.
void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  if (!FParent && !GetParentWindow()) {
    Params.WndParent = nullptr;
    Params.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP);
  }
  Params.WindowClass.style = CS_DBLCLKS;
  TFormBorderStyle Style = FBorderStyle;
  TBorderIcons Icons = FBorderIcons;
  // An MDI child always gets a framed caption: bsNone and bsDialog are treated as bsSizeable.
  if (FFormStyle == fsMDIChild && (Style == bsNone || Style == bsDialog)) Style = bsSizeable;
  switch (Style) {
    case bsNone:
      if (!FParent && !GetParentWindow()) Params.Style |= WS_POPUP;
      // A borderless form gets no system menu and no caption buttons.
      Icons = 0;
      break;
    case bsSingle:
    case bsToolWindow: Params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      Params.Style |= WS_POPUP | WS_CAPTION;
      Params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      Icons &= biSystemMenu | biHelp;
      Params.WindowClass.style |= CS_DBLCLKS | CS_SAVEBITS;
      break;
  }
  // Tool windows keep only the system menu icon.
  if (Style == bsToolWindow || Style == bsSizeToolWin) {
    Params.ExStyle = WS_EX_TOOLWINDOW;
    Icons &= biSystemMenu;
  }
  // Minimize and maximize boxes and an initial minimized or maximized state apply only to these
  // styles; dialog and tool windows have their stored state reset to normal.
  if (Style == bsSingle || Style == bsSizeable || Style == bsNone) {
    if (Icons & biMinimize) Params.Style |= WS_MINIMIZEBOX;
    if (Icons & biMaximize) Params.Style |= WS_MAXIMIZEBOX;
    if (FWindowState == wsMinimized) Params.Style |= WS_MINIMIZE;
    else if (FWindowState == wsMaximized) Params.Style |= WS_MAXIMIZE;
  } else {
    FWindowState = wsNormal;
  }
  if (Icons & biSystemMenu) Params.Style |= WS_SYSMENU;
  if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  // An MDI child without a parent control is placed in the main form's client window; the main
  // form must be another form in fsMDIForm with a client, otherwise creation fails with
  // SNoMDIForm.
  if (FFormStyle == fsMDIChild && !FParent) {
    TForm* Main = Application ? Application->GetMainForm() : nullptr;
    HWND Client = Main && Main != this && Main->GetFormStyle() == fsMDIForm ? Main->GetClientHandle() : nullptr;
    if (!Client) throw EInvalidOperation(SNoMDIForm);
    Params.WndParent = Client;
    // WS_POPUP is dropped because an MDI child must be a child window.
    Params.Style = (Params.Style & ~WS_POPUP) | WS_CHILD | WS_CLIPSIBLINGS;
    Params.ExStyle |= WS_EX_MDICHILD;
  }
}

// Runs once per FPositioned cycle. poMainFormCenter and poOwnerFormCenter center on that form when
// it has a window; otherwise, and for the screen and desktop positions, the form centers on the
// work area. Other positions leave the bounds alone. Example: work area 0,0 to 1920,1040 and a 320
// by 240 form give X = (1920 - 320) / 2 = 800 and Y = (1040 - 240) / 2 = 400.
void TCustomForm::ApplyPosition() {
  if (FPositioned) return;
  FPositioned = true;
  TCustomForm* Center = nullptr;
  switch (FPosition) {
    case poMainFormCenter:
      if (Application && Application->GetMainForm() != this) Center = Application->GetMainForm();
      break;
    case poOwnerFormCenter:
      Center = dynamic_cast<TCustomForm*>(GetOwner());
      if (!Center && Application && Application->GetMainForm() != this) Center = Application->GetMainForm();
      break;
    case poScreenCenter:
    case poDesktopCenter: break;
    default: return;
  }
  int X, Y;
  if (Center && Center->HandleAllocated()) {
    X = Center->GetLeft() + (Center->GetWidth() - FWidth) / 2;
    Y = Center->GetTop() + (Center->GetHeight() - FHeight) / 2;
  } else {
    TRect Work = Screen->GetWorkAreaRect();
    X = Work.left + (Work.right - Work.left - FWidth) / 2;
    Y = Work.top + (Work.bottom - Work.top - FHeight) / 2;
  }
  // Negative coordinates, from a form larger than the form or area it centers on, are clamped to
  // 0.
  SetBounds(std::max(X, 0), std::max(Y, 0), FWidth, FHeight);
}

// While the constructor runs only the flags are stored; the base SetVisible, which acts on the
// window, runs only afterwards.
void TCustomForm::SetVisible(bool Value) {
  if (FFormState & fsCreating) {
    if (Value)
      FFormState |= fsVisible;
    else
      FFormState &= ~fsVisible;
    FVisible = Value;
    return;
  }
  TWinControl::SetVisible(Value);
}

// For an MDI child the client window is asked to activate it, provided the parent really is an MDI
// client.
void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
  if (FFormStyle == fsMDIChild && FHandle)
    if (HWND Client = ::GetParent(FHandle); IsMDIClientWindow(Client))
      SendMessageA(Client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(FHandle), 0);
}

// fsShowing stops OnShow or OnHide from changing Visible, which would re-enter this handler; the
// flag is cleared on both the normal and the exceptional exit.
void TCustomForm::CMShowingChanged(TMessage&) {
  if (FFormState & fsShowing) throw EInvalidOperation(SVisibleChanged);
  FFormState |= fsShowing;
  try {
    if (FShowing) {
      try {
        // Exceptions from OnShow are reported so that the window still shows.
        DoShow();
      } catch (...) {
        VclHandleException(this);
      }
      // Positioning follows OnShow, so the handler can still change the size or Position before
      // the form is placed.
      ApplyPosition();
      int Command = FWindowState == wsMaximized ? SW_SHOWMAXIMIZED : FWindowState == wsMinimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
      ShowWindow(FHandle, Command);
      if (FFormStyle == fsStayOnTop)
        SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
      try {
        DoHide();
      } catch (...) {
        VclHandleException(this);
      }
      // A hidden form stops counting as the active one.
      if (Screen && Screen->FActiveCustomForm == this && FActive) {
        FActive = false;
      }
      ShowWindow(FHandle, SW_HIDE);
    }
  } catch (...) {
    FFormState &= ~fsShowing;
    throw;
  }
  FFormState &= ~fsShowing;
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

// Defaults to true; OnCloseQuery can veto by setting it to false.
bool TCustomForm::CloseQuery() {
  bool Result = true;
  if (OnCloseQuery) OnCloseQuery(this, Result);
  return Result;
}

// A modal form only gets mrCancel here; its modal loop then runs CloseModal. Otherwise the default
// action is caHide, or for an MDI child caMinimize when it has a minimize icon and caNone without
// one; OnClose may change it. Closing the main form terminates the application for any action but
// caNone.
void TCustomForm::Close() {
  if (FFormState & fsModal) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction Action = FFormStyle == fsMDIChild ? ((FBorderIcons & biMinimize) ? caMinimize : caNone) : caHide;
  DoClose(Action);
  if (Action == caNone) return;
  if (Application && Application->GetMainForm() == this)
    Application->Terminate();
  else if (Action == caHide)
    Hide();
  else if (Action == caMinimize)
    SetWindowState(wsMinimized);
  else
    Release();
}

// Called by the modal loop once ModalResult is set: a veto from OnCloseQuery, OnClose choosing
// caNone, or an exception puts ModalResult back to mrNone so the loop goes on; caFree also queues
// the form's deletion.
void TCustomForm::CloseModal() {
  try {
    TCloseAction Action = caNone;
    if (CloseQuery()) {
      Action = caHide;
      DoClose(Action);
    }
    if (Action == caNone)
      FModalResult = mrNone;
    else if (Action == caFree)
      Release();
  } catch (...) {
    FModalResult = mrNone;
    VclHandleException(this);
  }
}

// Refuses a form that is visible, disabled, already modal or an MDI child. It cancels mouse
// capture, disables the other visible enabled forms, runs HandleMessage until ModalResult is set
// and accepted, hides the form, and then Restore undoes the owner, the disabled windows, the
// focused form, the active window, the focus count, the modal flag and the cursor.
int TCustomForm::ShowModal() {
  if (GetVisible() || !GetEnabled() || (FFormState & fsModal) || FFormStyle == fsMDIChild)
    throw EInvalidOperation(SCannotShowModal);
  if (HWND Capture = GetCapture()) SendMessageA(Capture, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  FFormState |= fsModal;
  HWND ActiveWindow = GetActiveWindow();
  int SaveFocusCount = FocusCount;
  // The previously focused form is pushed on a stack, so nested modal forms each restore their own
  // predecessor.
  Screen->FSaveFocusedList.insert(Screen->FSaveFocusedList.begin(), Screen->FFocusedForm);
  Screen->FFocusedForm = this;
  TCursor SaveCursor = Screen->GetCursor();
  Screen->SetCursor(crDefault);
  // The other forms take no input while this one is up.
  std::vector<HWND> Disabled;
  // Only windows this call disabled are re-enabled later, so forms that were already disabled stay
  // so.
  for (TCustomForm* F : Screen->FCustomForms)
    if (F != this && F->HandleAllocated() && IsWindowVisible(F->FHandle) && IsWindowEnabled(F->FHandle)) {
      EnableWindow(F->FHandle, FALSE);
      Disabled.push_back(F->FHandle);
    }
  // The form belongs to the form it asks about (the active one, else the main form) for as long
  // as it is modal: the desktop keeps it above that form, so that a click on the disabled form
  // never hides it.
  HWND AskedAbout = nullptr;
  TForm* Main = Application ? Application->GetMainForm() : nullptr;
  // The active window takes precedence over the main form, whatever order the forms are listed in.
  for (TCustomForm* F : Screen->FCustomForms)
    if (F != this && F->HandleAllocated() && IsWindowVisible(F->FHandle)) {
      if (F->FHandle == ActiveWindow) AskedAbout = F->FHandle;
      else if (F == Main && !AskedAbout) AskedAbout = F->FHandle;
    }
  int Result = mrNone;
  // Called on both the normal return and the exceptional path, so the other forms are enabled
  // again either way.
  auto Restore = [&] {
    if (FHandle) SetWindowDisplayOwner(FHandle, nullptr);
    for (HWND W : Disabled)
      if (IsWindow(W)) EnableWindow(W, TRUE);
    auto& Saved = Screen->FSaveFocusedList;
    if (!Saved.empty()) {
      Screen->FFocusedForm = Saved.front();
      Saved.erase(Saved.begin());
    } else {
      Screen->FFocusedForm = nullptr;
    }
    if (ActiveWindow && IsWindow(ActiveWindow)) SetActiveWindow(ActiveWindow);
    FocusCount = SaveFocusCount;
    FFormState &= ~fsModal;
    Screen->SetCursor(SaveCursor);
  };
  try {
    if (AskedAbout) SetWindowDisplayOwner(GetHandle(), AskedAbout);
    Show();
    try {
      SendMessageA(FHandle, CM_ACTIVATE, 0, 0);
      FModalResult = mrNone;
      do {
        // Terminate posts WM_QUIT; once ProcessMessage takes it, the loop ends with mrCancel.
        Application->HandleMessage();
        if (Application->GetTerminated())
          FModalResult = mrCancel;
        else if (FModalResult != mrNone)
          CloseModal();
      } while (FModalResult == mrNone);
      Result = FModalResult;
      if (FHandle) SendMessageA(FHandle, CM_DEACTIVATE, 0, 0);
      // The saved window is reactivated only when this form was still active, so a window the user
      // activated meanwhile keeps the activation.
      if (GetActiveWindow() != FHandle) ActiveWindow = nullptr;
    } catch (...) {
      Hide();
      throw;
    }
    Hide();
  } catch (...) {
    Restore();
    throw;
  }
  Restore();
  return Result;
}

// Deletion is deferred to a posted message, so the form is not deleted while one of its own
// handlers is still running. With a window, CM_RELEASE goes to the form itself; without one it
// goes to the application's window, carrying the pointer in LParam.
void TCustomForm::Release() {
  if (FHandle)
    PostMessageA(FHandle, CM_RELEASE, 0, 0);
  else
    PostMessageA(Application->GetHandle(), CM_RELEASE, 0, reinterpret_cast<LPARAM>(this));
}

// The form must be heap-allocated, and nothing may use it after this message.
void TCustomForm::CMRelease(TMessage&) { delete this; }

// An already active form keeps its focus as it is.
void TCustomForm::SetFocus() {
  if (FActive) return;
  if (!GetVisible() || !GetEnabled()) throw EInvalidOperation(SCannotFocus);
  SetWindowFocus();
}

void TCustomForm::SetWindowFocus() {
  HWND FocusHandle = FActiveControl ? FActiveControl->GetHandle() : GetHandle();
  if (FocusHandle) ::SetFocus(FocusHandle);
}

// An inactive form is also focused itself; an active form gets the new focus through
// SetActiveControl.
void TCustomForm::FocusControl(TWinControl* Control) {
  bool WasActive = FActive;
  SetActiveControl(Control);
  if (!WasActive) SetFocus();
}

// When Removing, a focus path through Control is cut back to Control's parent, so FFocusedControl
// does not point into the subtree being removed; the active control is cleared if it lies inside
// Control.
void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
  if (Removing && Control->ContainsControl(FFocusedControl)) FFocusedControl = Control->GetParent();
  if (Control->ContainsControl(FActiveControl)) SetActiveControl(nullptr);
}

// Records Control as focused and then walks the focus path: it deactivates the previously focused
// form and activates this one, sends CM_EXIT up from the old focused control to a common ancestor
// and CM_ENTER down to Control. Any message may run handlers that move focus; SendFocusMessage
// notices this through FocusCount and the walk stops with false, leaving the newer change in
// charge. Example: from Edit1 in Panel1 to Edit2 in Panel2, CM_EXIT goes to Edit1 and Panel1, then
// CM_ENTER to Panel2 and Edit2.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  ++FocusCount;
  FActiveControl = Control != this ? Control : nullptr;
  Screen->FActiveControl = Control;
  Screen->FActiveCustomForm = this;
  Screen->MoveToFront(this);
  // csFocusing blocks a second walk for the same control while this one runs; the guard object
  // clears it on every exit, early returns included.
  if (Control->GetControlState() & csFocusing) return false;
  Control->SetControlState(Control->GetControlState() | csFocusing);
  struct TClearFocusing {
    TWinControl* C;
    ~TClearFocusing() { C->SetControlState(C->GetControlState() & ~csFocusing); }
  } Clear{Control};
  if (Screen->FFocusedForm != this) {
    if (TCustomForm* Old = Screen->FFocusedForm) {
      // Cleared before sending, so the old form's deactivation handlers see no focused form.
      Screen->FFocusedForm = nullptr;
      if (!SendFocusMessage(Old->GetHandle(), CM_DEACTIVATE)) return false;
    }
    Screen->FFocusedForm = this;
    if (!SendFocusMessage(GetHandle(), CM_ACTIVATE)) return false;
  }
  // An empty path starts at the form itself.
  if (!FFocusedControl) FFocusedControl = this;
  if (FFocusedControl != Control) {
    // Climbs until FFocusedControl contains Control; leaving the form itself empties the path.
    while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
      HWND FocusHandle = FFocusedControl->GetHandle();
      FFocusedControl = FFocusedControl == this ? nullptr : FFocusedControl->GetParent();
      if (!SendFocusMessage(FocusHandle, CM_EXIT)) return false;
    }
    // Each round descends one level: Temp climbs from Control to the child of the current
    // FFocusedControl on Control's path, so Control must lie inside this form.
    while (FFocusedControl != Control) {
      TWinControl* Temp = Control;
      while (Temp->GetParent() != FFocusedControl) Temp = Temp->GetParent();
      FFocusedControl = Temp;
      if (!SendFocusMessage(Temp->GetHandle(), CM_ENTER)) return false;
    }
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
  }
  if (Screen->OnActiveControlChange) Screen->OnActiveControlChange(Screen);
  return true;
}

// OnShortCut gets the first chance; the main menu is consulted only when the handler leaves
// Handled false.
bool TCustomForm::IsShortCut(TWMKey& Message) {
  bool Handled = false;
  if (OnShortCut) OnShortCut(Message, Handled);
  if (!Handled && FMenu) Handled = FMenu->IsShortCut(Message);
  return Handled;
}

// Passes Sender on in LParam; only an active form with an active control forwards it.
void TCustomForm::SendCancelMode(TControl* Sender) {
  if (FActive && FActiveControl) FActiveControl->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
}

TRect TCustomForm::GetClientRect() { return TWinControl::GetClientRect(); }

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::PaintWindow(HDC DC) {
  FCanvas->PaintOn(DC, [this] { Paint(); });
}

// A minimized window is painted by the default handler; otherwise csCustomPaint is set around the
// base paint and cleared even when it throws.
void TCustomForm::WMPaint(TMessage& Message) {
  if (FHandle && IsIconic(FHandle)) {
    DefaultHandler(Message);
    return;
  }
  FControlState |= csCustomPaint;
  try {
    TWinControl::WMPaint(Message);
  } catch (...) {
    FControlState &= ~csCustomPaint;
    throw;
  }
  FControlState &= ~csCustomPaint;
}

void TCustomForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CLOSE: WMClose(Message); break;
    case WM_ACTIVATE: WMActivate(Message); break;
    case WM_SYSCOMMAND: WMSysCommand(Message); break;
    // The stored state follows what the desktop reports, so a user's minimize or maximize is
    // remembered for the next window creation, where CreateParams reads FWindowState.
    case WM_SIZE:
      if (Message.WParam == SIZE_MINIMIZED) FWindowState = wsMinimized;
      else if (Message.WParam == SIZE_MAXIMIZED) FWindowState = wsMaximized;
      else if (Message.WParam == SIZE_RESTORED) FWindowState = wsNormal;
      TWinControl::Dispatch(Message);
      break;
    case WM_MDIACTIVATE:
      // The client made this child the active one: it leads the screen's forms.
      if (FFormStyle == fsMDIChild && FHandle && reinterpret_cast<HWND>(Message.LParam) == FHandle && Screen)
        Screen->MoveToFront(this);
      DefaultHandler(Message);
      break;
    case CM_ACTIVATE: CMActivate(Message); break;
    case CM_DEACTIVATE: CMDeactivate(Message); break;
    case CM_RELEASE: CMRelease(Message); break;
    default: TWinControl::Dispatch(Message); break;
  }
}

void TCustomForm::WMClose(TMessage&) { Close(); }

// Any activation, by click or otherwise, counts as active; only WA_INACTIVE clears it.
void TCustomForm::WMActivate(TMessage& Message) {
  SetActive(LOWORD(Message.WParam) != WA_INACTIVE);
}

void TCustomForm::SetActive(bool Value) {
  FActive = Value;
  if (!Value) return;
  // On activation, a form without an active control picks one through FindNextControl before
  // focusing.
  if (!FActiveControl) FActiveControl = FindNextControl(nullptr, true, true, false);
  SetWindowFocus();
}

void TCustomForm::WMSysCommand(TMessage& Message) {
  // The keyboard's menu commands go to the menu bar on this form (Alt+Space, the system
  // menu, stays with the default handling).
  if ((Message.WParam & 0xFFF0) == SC_KEYMENU && Message.LParam != ' ' && FMenuBar && GetParentForm(FMenuBar) == this) {
    Message.Result = FMenuBar->Perform(WM_SYSCOMMAND, Message.WParam, Message.LParam);
    return;
  }
  // Minimizing or restoring the main form goes through Application, so its OnMinimize and
  // OnRestore run.
  if ((Message.WParam & 0xFFF0) == SC_MINIMIZE && Application && Application->GetMainForm() == this) {
    Application->Minimize();
    return;
  }
  if ((Message.WParam & 0xFFF0) == SC_RESTORE && Application && Application->GetMainForm() == this && IsIconic(FHandle)) {
    Application->Restore();
    return;
  }
  DefaultHandler(Message);
}

void TCustomForm::CMActivate(TMessage&) { Activate(); }

void TCustomForm::CMDeactivate(TMessage&) { Deactivate(); }

// Only while Alt is up (GetKeyState is negative while a key is down): Tab without Ctrl moves among
// the form's tab stops, backward with Shift; arrow keys move within the active control's parent,
// forward for Right and Down.
void TCustomForm::CMDialogKey(TMessage& Message) {
  if (GetKeyState(VK_MENU) >= 0) {
    switch (Message.WParam) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
          Message.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (FActiveControl && FActiveControl->GetParent()) {
          FActiveControl->GetParent()->SelectNext(FActiveControl,
                                                  Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN, false);
          Message.Result = 1;
        }
        // Arrow keys return here even when nothing was selected, so the base handler never sees
        // them while Alt is up.
        return;
    }
  }
  TWinControl::CMDialogKey(Message);
}

// ---------------------------------------------------------------------------------------------
// TScreen

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() = default;

// Each form is appended; only a TForm also enters FForms, and during TCustomForm's constructor the
// cast cannot see one (see TForm's constructor).
void TScreen::AddForm(TCustomForm* Form) {
  FCustomForms.push_back(Form);
  if (auto* F = dynamic_cast<TForm*>(Form)) FForms.push_back(F);
}

// During TCustomForm's constructor dynamic_cast to TForm fails, because the object's dynamic type
// is still TCustomForm, so AddForm misses it; it is added here, with find preventing a duplicate.
TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {
  if (Screen && std::find(Screen->FForms.begin(), Screen->FForms.end(), this) == Screen->FForms.end())
    Screen->FForms.push_back(this);
}

// Removes every trace of Form, entries on the modal focus stack included, so no list or pointer in
// Screen outlives the form.
void TScreen::RemoveForm(TCustomForm* Form) {
  FCustomForms.erase(std::remove(FCustomForms.begin(), FCustomForms.end(), Form), FCustomForms.end());
  FForms.erase(std::remove_if(FForms.begin(), FForms.end(),
                              [Form](TForm* F) { return static_cast<TCustomForm*>(F) == Form; }),
               FForms.end());
  FSaveFocusedList.erase(std::remove(FSaveFocusedList.begin(), FSaveFocusedList.end(), Form), FSaveFocusedList.end());
  if (FActiveCustomForm == Form) FActiveCustomForm = nullptr;
  if (FActiveForm && static_cast<TCustomForm*>(FActiveForm) == Form) FActiveForm = nullptr;
  if (FFocusedForm == Form) FFocusedForm = nullptr;
  if (FActiveControl && Form->ContainsControl(FActiveControl)) FActiveControl = nullptr;
}

// Puts Form first in both lists, so index 0 is the most recently active form; OnActiveFormChange
// fires only when the active custom form actually changes.
void TScreen::MoveToFront(TCustomForm* Form) {
  auto It = std::find(FCustomForms.begin(), FCustomForms.end(), Form);
  if (It != FCustomForms.end()) {
    FCustomForms.erase(It);
    FCustomForms.insert(FCustomForms.begin(), Form);
  }
  TCustomForm* OldActive = FActiveCustomForm;
  if (auto* F = dynamic_cast<TForm*>(Form)) {
    FActiveForm = F;
    FForms.erase(std::remove(FForms.begin(), FForms.end(), F), FForms.end());
    FForms.insert(FForms.begin(), F);
  }
  FActiveCustomForm = Form;
  if (OldActive != Form && OnActiveFormChange) OnActiveFormChange(this);
}

TForm* TScreen::GetForms(int Index) const {
  if (Index < 0 || Index >= GetFormCount()) throw EListError(RtlConsts::SListIndexError, {Index});
  return FForms[static_cast<size_t>(Index)];
}

TCustomForm* TScreen::GetCustomForms(int Index) const {
  if (Index < 0 || Index >= GetCustomFormCount()) throw EListError(RtlConsts::SListIndexError, {Index});
  return FCustomForms[static_cast<size_t>(Index)];
}

int TScreen::GetWidth() { return GetSystemMetrics(SM_CXSCREEN); }

int TScreen::GetHeight() { return GetSystemMetrics(SM_CYSCREEN); }

// Falls back to the whole primary screen when the work area query fails.
TRect TScreen::GetWorkAreaRect() {
  RECT R{};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &R, 0)) R = Rect(0, 0, GetWidth(), GetHeight());
  return R;
}

// The union of all monitor rectangles, which can start at negative coordinates when a monitor lies
// left of or above the primary one; with no monitors reported, the primary screen size.
TRect TScreen::GetDesktopRect() {
  RECT R{};
  bool Any = false;
  for (int I = 0; I < GetMonitorCount(); ++I) {
    TRect B = GetMonitors(I).BoundsRect;
    if (!Any) R = B; else UnionRect(&R, &R, &B);
    Any = true;
  }
  return Any ? R : Rect(0, 0, GetWidth(), GetHeight());
}

namespace {
// Appends each monitor to the vector passed in Data and returns TRUE to continue the enumeration.
BOOL CALLBACK_CollectMonitor(HMONITOR Monitor, HDC, LPRECT, LPARAM Data) {
  reinterpret_cast<std::vector<HMONITOR>*>(Data)->push_back(Monitor);
  return TRUE;
}

// Enumerated anew on each call, so monitors added or removed meanwhile are seen.
std::vector<HMONITOR> AllMonitors() {
  std::vector<HMONITOR> List;
  EnumDisplayMonitors(nullptr, nullptr, CALLBACK_CollectMonitor, reinterpret_cast<LPARAM>(&List));
  return List;
}

// When GetMonitorInfoA fails, the rectangles and Primary keep their default values.
TMonitor DescribeMonitor(HMONITOR H, int Num) {
  TMonitor M;
  M.Handle = H;
  M.MonitorNum = Num;
  MONITORINFO Info{};
  Info.cbSize = sizeof(Info);
  if (GetMonitorInfoA(H, &Info)) {
    M.BoundsRect = Info.rcMonitor;
    M.WorkareaRect = Info.rcWork;
    M.Primary = (Info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  }
  return M;
}
}  // namespace

int TScreen::GetMonitorCount() { return static_cast<int>(AllMonitors().size()); }

TMonitor TScreen::GetMonitors(int Index) {
  std::vector<HMONITOR> List = AllMonitors();
  if (Index < 0 || Index >= static_cast<int>(List.size())) throw EListError(RtlConsts::SListIndexError, {Index});
  return DescribeMonitor(List[static_cast<size_t>(Index)], Index);
}

// Takes the nearest monitor even for a window off every screen; its number is its position in
// enumeration order, or 0 if it is not found.
TMonitor TScreen::MonitorFromWindow(HWND Wnd) {
  HMONITOR H = ::MonitorFromWindow(Wnd, MONITOR_DEFAULTTONEAREST);
  std::vector<HMONITOR> List = AllMonitors();
  auto It = std::find(List.begin(), List.end(), H);
  return DescribeMonitor(H, It == List.end() ? 0 : static_cast<int>(It - List.begin()));
}

// crDefault sets no cursor itself but has the window under the pointer run WM_SETCURSOR with its
// hit-test code, as a real mouse move would; other values set their mapped cursor directly.
void TScreen::SetCursor(TCursor Value) {
  FCursor = Value;
  if (Value == crDefault) {
    // Let the window under the pointer choose again.
    POINT P{};
    GetCursorPos(&P);
    if (HWND Wnd = WindowFromPoint(P))
      SendMessageA(Wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(Wnd),
                   MAKELPARAM(static_cast<WORD>(SendMessageA(Wnd, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(P.x), static_cast<WORD>(P.y)))), WM_MOUSEMOVE));
  } else {
    ::SetCursor(GetCursors(Value));
  }
}

// Cursors set through SetCursors or loaded before come from FCursors; otherwise the matching
// system cursor is loaded and cached, with unlisted values falling back to the arrow. crNone
// returns null without caching.
HCURSOR TScreen::GetCursors(TCursor Index) {
  auto It = FCursors.find(Index);
  if (It != FCursors.end()) return It->second;
  LPCSTR Id = IDC_ARROW;
  switch (Index) {
    case crNone: return nullptr;
    case crCross: Id = IDC_CROSS; break;
    case crIBeam: Id = IDC_IBEAM; break;
    case crSizeNESW: Id = IDC_SIZENESW; break;
    case crSizeNS:
    case crVSplit: Id = IDC_SIZENS; break;
    case crSizeNWSE: Id = IDC_SIZENWSE; break;
    case crSizeWE:
    case crHSplit: Id = IDC_SIZEWE; break;
    case crUpArrow: Id = IDC_UPARROW; break;
    case crHourGlass:
    case crSQLWait: Id = IDC_WAIT; break;
    case crNoDrop:
    case crNo: Id = IDC_NO; break;
    case crAppStart: Id = IDC_APPSTARTING; break;
    case crHelp: Id = IDC_HELP; break;
    case crHandPoint: Id = IDC_HAND; break;
    case crSizeAll: Id = IDC_SIZEALL; break;
    default: break;
  }
  HCURSOR Result = LoadCursorA(nullptr, Id);
  FCursors[Index] = Result;
  return Result;
}

// crDefault cannot be overridden, since SetCursor handles it separately.
void TScreen::SetCursors(TCursor Index, HCURSOR Handle) {
  if (Index == crDefault) return;
  FCursors[Index] = Handle;
}

// Built on the first call and kept; the list is sorted once after it is filled.
TStrings* TScreen::GetFonts() {
  if (!FFonts) {
    FFonts = std::make_unique<TStringList>();
    for (const String& Name : GetFontFamilyNames()) FFonts->Add(Name);
    FFonts->SetSorted(true);
  }
  return FFonts.get();
}

// ---------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner), FIcon(std::make_unique<TIcon>()) {}

TApplication::~TApplication() {
  if (FHandle) DeallocateHWnd(FHandle);
}

// The hidden window is created on first request; its messages go to WndProc.
HWND TApplication::GetHandle() {
  if (!FHandle) FHandle = AllocateHWnd([this](TMessage& M) { WndProc(M); }, "TApplication");
  return FHandle;
}

// Hint timers are killed before the window they belong to goes.
void TApplication::DestroyHandle() {
  CancelHint();
  FHintControl = nullptr;
  if (FHandle) DeallocateHWnd(FHandle);
  FHandle = nullptr;
}

void TApplication::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_TIMER:
      // The show timer fires once: it is killed before acting. The hide timer is killed by
      // HideHint.
      if (Message.WParam == HintShowTimer) {
        KillTimer(FHandle, HintShowTimer);
        HintTimerExpired();
      } else if (Message.WParam == HintHideTimer) {
        HideHint();
      }
      return;
    case CM_RELEASE:
      // The form that Release posted here because it had no window; the pointer travels in LParam.
      delete reinterpret_cast<TCustomForm*>(Message.LParam);
      return;
    case WM_SYSCOMMAND:
      // The commands that concern the whole program (another copy restores this one with it).
      if ((Message.WParam & 0xFFF0) == SC_MINIMIZE) {
        Minimize();
        return;
      }
      if ((Message.WParam & 0xFFF0) == SC_RESTORE) {
        Restore();
        BringToFront();
        return;
      }
      break;
    case WM_ACTIVATEAPP:
      FActive = Message.WParam != 0;
      // Calls OnActivate or OnDeactivate to match the new state, if it is set; the message then
      // still reaches DefWindowProc.
      if (FActive ? OnActivate : OnDeactivate) (FActive ? OnActivate : OnDeactivate)(this);
      break;
  }
  Message.Result = DefWindowProcA(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TApplication::SetTitle(const String& Value) {
  FTitle = Value;
  if (FHandle) SetWindowTextA(FHandle, Value.c_str());
}

String TApplication::GetExeName() const { return qv::os::ModuleFileName(); }

// An exception from one message is reported and the loop goes on; only WM_QUIT, through
// FTerminate, ends it.
void TApplication::Run() {
  FRunning = true;
  FTerminate = false;
  if (FMainForm && FShowMainForm) FMainForm->SetVisible(true);
  while (!FTerminate) {
    try {
      HandleMessage();
    } catch (...) {
      HandleException(this);
    }
  }
  FRunning = false;
}

// Offers a keyboard message to a framework control first, as CN_BASE plus the message. With mouse
// capture, only a capturing framework control gets it; otherwise the nearest ancestor that is a
// framework control, or the target window itself. A nonzero result means handled, and the message
// is not dispatched.
bool TApplication::IsKeyMsg(MSG& Msg) {
  if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
  HWND Wnd = GetCapture();
  if (!Wnd) {
    Wnd = Msg.hwnd;
    while (Wnd && !TWinControl::FindControl(Wnd)) Wnd = ::GetParent(Wnd);
    if (!Wnd) Wnd = Msg.hwnd;
  } else if (!TWinControl::FindControl(Wnd)) {
    return false;
  }
  return Wnd && SendMessageA(Wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

bool TApplication::ProcessMessage(MSG& Msg) {
  // Returns false on an empty queue, which HandleMessage takes as the moment to go idle.
  if (!PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (Msg.message == WM_QUIT) {
    FTerminate = true;
    return true;
  }
  bool Handled = false;
  // A copy: the handler may replace OnMessage while it runs.
  if (TMessageEvent Handler = OnMessage) Handler(Msg, Handled);
  // Keys, clicks and commands end a hint that is up (the message itself goes on).
  if (FHintWindow && FHintWindow->IsHintMsg(Msg)) CancelHint();
  // Handled messages, key messages taken by a control and MDI accelerators are not translated or
  // dispatched.
  if (!Handled && !IsKeyMsg(Msg) && !IsMDIMsg(Msg)) {
    TranslateMessage(&Msg);
    DispatchMessageA(&Msg);
  }
  return true;
}

// The keyboard's document commands (Ctrl+F4, Ctrl+F6 ...) while an MDI child is the active form.
bool TApplication::IsMDIMsg(MSG& Msg) {
  // Applies only when the main form is an MDI frame and the active form is an MDI child.
  if (!FMainForm || FMainForm->GetFormStyle() != fsMDIForm || !Screen || !Screen->GetActiveForm() ||
      Screen->GetActiveForm()->GetFormStyle() != fsMDIChild)
    return false;
  HWND Client = FMainForm->GetClientHandle();
  return Client && TranslateMDISysAccel(Client, &Msg);
}

// Drains the queue without waiting; WM_QUIT sets FTerminate but does not stop this loop.
void TApplication::ProcessMessages() {
  MSG Msg{};
  while (ProcessMessage(Msg)) {
  }
}

// Waits for the next message unless OnIdle clears Done, which asks for more idle calls right away.
void TApplication::Idle() {
  FreeDeviceContexts();
  bool Done = true;
  try {
    if (OnIdle) OnIdle(this, Done);
  } catch (...) {
    HandleException(this);
  }
  if (Done) WaitMessage();
}

void TApplication::HandleMessage() {
  MSG Msg{};
  if (!ProcessMessage(Msg)) Idle();
}

// The quit message ends Run or a modal loop once ProcessMessage takes it.
void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::Minimize() {
  if (FMainForm && FMainForm->HandleAllocated() && !IsIconic(FMainForm->GetHandle()))
    ShowWindow(FMainForm->GetHandle(), SW_MINIMIZE);
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  if (FMainForm && FMainForm->HandleAllocated() && IsIconic(FMainForm->GetHandle()))
    ShowWindow(FMainForm->GetHandle(), SW_RESTORE);
  if (OnRestore) OnRestore(this);
}

// Prefers the active form, else the main form.
void TApplication::BringToFront() {
  TCustomForm* Form = Screen->GetActiveCustomForm();
  if (!Form) Form = FMainForm;
  if (Form && Form->HandleAllocated()) {
    BringWindowToTop(Form->GetHandle());
    SetForegroundWindow(Form->GetHandle());
  }
}

// Must run inside a catch handler, since it rethrows the current exception to sort it. Capture is
// cancelled first. EAbort is silent; other exceptions go to OnException, or without one to
// ShowException, with std::exception and unknown exceptions wrapped in a local Exception.
void TApplication::HandleException(TObject* Sender) {
  if (HWND Capture = GetCapture()) SendMessageA(Capture, WM_CANCELMODE, 0, 0);
  std::exception_ptr Current = std::current_exception();
  if (!Current) return;
  try {
    std::rethrow_exception(Current);
  } catch (EAbort&) {
  } catch (Exception& E) {
    if (OnException)
      OnException(Sender, &E);
    else
      ShowException(&E);
  } catch (std::exception& E) {
    Exception Wrapped(E.what());
    if (OnException)
      OnException(Sender, &Wrapped);
    else
      ShowException(&Wrapped);
  } catch (...) {
    Exception Wrapped(RtlConsts::SUnknownException);
    if (OnException)
      OnException(Sender, &Wrapped);
    else
      ShowException(&Wrapped);
  }
}

void TApplication::ShowException(Exception* E) {
  String Msg = E->Message();
  if (!Msg.empty() && Msg.back() > '.') Msg += '.';
  // The title is the application title or, without one, the executable's file name without its
  // extension.
  String Title = FTitle.empty() ? ChangeFileExt(ExtractFileName(GetExeName()), "") : FTitle;
  MessageBoxA(nullptr, Msg.c_str(), Title.c_str(), MB_OK | MB_ICONSTOP);
}

void TApplication::SetShowHint(bool Value) {
  if (FShowHint == Value) return;
  FShowHint = Value;
  if (!Value) CancelHint();
}

void TApplication::SetHint(const String& Value) {
  if (FHint == Value) return;
  FHint = Value;
  if (OnHint) OnHint(this);
}

void TApplication::HideHint() {
  if (FHandle) KillTimer(FHandle, HintHideTimer);
  if (FHintWindow) {
    delete FHintWindow;
    FHintWindow = nullptr;
  }
  FHintShown = false;
}

void TApplication::CancelHint() {
  if (FHandle) KillTimer(FHandle, HintShowTimer);
  HideHint();
  FHintControl = nullptr;
  FHintActive = false;
}

// Called as the mouse moves over Control: the long hint goes to Hint at once, and the hint window
// shows after a pause. While a hint is already active the shorter FHintShortPause applies, and the
// control may change the pause through CM_HINTSHOWPAUSE. A pause of 0 is raised to 1 ms for
// SetTimer.
void TApplication::HintMouseMessage(TControl* Control) {
  SetHint(LongHint(HintOf(Control)));
  TControl* NewHintControl = FShowHint ? HintControlOf(Control) : nullptr;
  if (!NewHintControl) {
    CancelHint();
    return;
  }
  // Staying over the same hint control keeps the running timer or the shown hint.
  if (NewHintControl == FHintControl) return;
  bool WasHintActive = FHintActive;
  int Pause = WasHintActive ? FHintShortPause : FHintPause;
  NewHintControl->Perform(CM_HINTSHOWPAUSE, WasHintActive ? 1 : 0, reinterpret_cast<LPARAM>(&Pause));
  // CancelHint resets FHintActive, so it is put back afterwards.
  CancelHint();
  FHintActive = WasHintActive;
  FHintControl = NewHintControl;
  SetTimer(GetHandle(), HintShowTimer, static_cast<UINT>(std::max(Pause, 1)), nullptr);
}

// Shows the hint only if the mouse is still over a control whose hint control is the one the timer
// was started for.
void TApplication::HintTimerExpired() {
  TControl* Control = GetMouseControl();
  if (Control && FHintControl && HintControlOf(Control) == FHintControl) ActivateHint(FHintControl);
}

// Builds a THintInfo 20 pixels below the cursor; the control can veto through a nonzero
// CM_HINTSHOW result, and OnShowHint can change or cancel it. Then the window is created and
// sized, and the hide timer runs only for a positive HideTimeout. An empty hint leaves no window
// and clears FHintActive.
void TApplication::ActivateHint(TControl* Control) {
  String Hint = ShortHint(HintOf(Control));
  HideHint();
  FHintControl = Control;
  if (Hint.empty()) {
    FHintActive = false;
    return;
  }
  POINT P{};
  GetCursorPos(&P);
  THintInfo Info;
  Info.HintControl = Control;
  Info.HintWindowClass = HintWindowClass;
  Info.HintPos = Point(P.x, P.y + 20);
  // No wider than the work area, so that the whole hint stands on the screen.
  Info.HintMaxWidth = Screen->GetWorkAreaWidth();
  Info.HintColor = FHintColor;
  Info.CursorRect = Rect(0, 0, Control->GetWidth(), Control->GetHeight());
  Info.CursorPos = Control->ScreenToClient(P);
  Info.HideTimeout = FHintHidePause;
  Info.HintStr = Hint;
  bool CanShow = Control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info)) == 0;
  if (CanShow && OnShowHint) OnShowHint(Info.HintStr, CanShow, Info);
  if (!CanShow || Info.HintStr.empty()) {
    FHintActive = false;
    return;
  }
  // A window class named in the info takes precedence; the window lives in FHintWindow until
  // HideHint deletes it.
  FHintWindow = Info.HintWindowClass ? Info.HintWindowClass(this) : new THintWindow(this);
  FHintWindow->SetColor(Info.HintColor);
  TRect R = FHintWindow->CalcHintRect(Info.HintMaxWidth, Info.HintStr, Info.HintData);
  OffsetRect(&R, Info.HintPos.x, Info.HintPos.y);
  FHintWindow->ActivateHintData(R, Info.HintStr, Info.HintData);
  FHintShown = true;
  FHintActive = true;
  if (Info.HideTimeout > 0) SetTimer(GetHandle(), HintHideTimer, static_cast<UINT>(Info.HideTimeout), nullptr);
}

int TMouse::GetDragThreshold() const { return GetDefaultDragThreshold(); }

void TMouse::SetDragThreshold(int Value) { SetDefaultDragThreshold(Value); }

TPoint TMouse::GetCursorPos() const {
  POINT P{};
  ::GetCursorPos(&P);
  return P;
}

void TMouse::SetCursorPos(const TPoint& Value) { ::SetCursorPos(Value.x, Value.y); }
