// The shared context menu of the extended edits: its six commands, enabled from the edit it pops
// up for (contract in XcFixedEditPopUp.h).
#include "extctrls/XcFixedEditPopUp.h"

#include <cstdlib>

#include "extctrls/XcComponentUtils.h"
#include "extctrls/XcExStdCtrls.h"
#include "platform/vcl/ComboBoxCtrl.h"
#include "platform/vcl/StdCtrlsConsts.h"
#include "platform/win/SystemMenus.h"

namespace {

// Kept as a constant switch: the system's captions are always applied where it has them.
constexpr bool KeepBuiltinCaptions = false;

// A caption of "-" makes the item a separator.
struct TMenuEntry {
  const char* Caption;
  UINT SystemCommand;  // the item of the system edit menu whose caption replaces ours (0: none)
};
// The order sets the item positions that the Handlers array of BuildMenu and the emi indexes of
// UpdateItemStates refer to; Select All's EM_SETSEL serves only to look up its caption.
constexpr TMenuEntry MenuEntries[XcEditMenuItemCount] = {
    {"&Undo", WM_UNDO}, {"-", 0},         {"Cu&t", WM_CUT},  {"&Copy", WM_COPY},
    {"&Paste", WM_PASTE}, {"&Delete", WM_CLEAR}, {"-", 0}, {"Select &All", EM_SETSEL},
};

// The one object of the program. It is freed when the program ends, before the menu system's
// own state goes (the exit handler is registered once the menu exists).
THiddenPopupObject* SharedObject = nullptr;

// Registered with atexit by GetReplacementEditPopup once the shared object exists.
void FreeSharedObject()
{
  delete SharedObject;
  SharedObject = nullptr;
}

}  // namespace

THiddenPopupObject::THiddenPopupObject(TComponent* AOwner) : TComponent(AOwner) {}

// Drops the reference to the edit before the component goes.
THiddenPopupObject::~THiddenPopupObject() { SetEdit(nullptr); }

void THiddenPopupObject::SetEdit(TWinControl* Value) { SwapComponentReference(this, Value, FEdit); }

void THiddenPopupObject::Notification(TComponent* AComponent, TOperation Operation)
{
  TComponent::Notification(AComponent, Operation);
  // When the edit is freed the reference is cleared, so EditReady is false and every command does
  // nothing until another edit is set.
  if (Operation == opRemove && AComponent == FEdit) FEdit = nullptr;
}

// The menu is built on the first call only; UpdateStates refreshes the enabled states from the
// current edit.
TPopupMenu* THiddenPopupObject::EnsurePopupMenu(bool UpdateStates)
{
  if (!FPopupMenu) BuildMenu();
  if (UpdateStates) UpdateItemStates();
  return FPopupMenu;
}

void THiddenPopupObject::BuildMenu()
{
  // The menu and its items are owned by this object and go with it.
  FPopupMenu = new TPopupMenu(this);
  // Parallel to MenuEntries; the two separators get no handler.
  const TNotifyEvent Handlers[XcEditMenuItemCount] = {
      [this](TObject* S) { DoUndo(S); },  nullptr, [this](TObject* S) { DoCut(S); },
      [this](TObject* S) { DoCopy(S); },  [this](TObject* S) { DoPaste(S); },
      [this](TObject* S) { DoDelete(S); }, nullptr, [this](TObject* S) { DoSelectAll(S); },
  };
  for (int I = 0; I < XcEditMenuItemCount; ++I) {
    auto* Item = new TMenuItem(this);
    Item->SetCaption(MenuEntries[I].Caption);
    Item->OnClick = Handlers[I];
    FPopupMenu->GetItems()->Add(Item);
  }
  if (KeepBuiltinCaptions) return;
  for (int I = 0; I < XcEditMenuItemCount; ++I) {
    String Caption;
    // An entry with a system command takes the caption of the system edit menu when the look-up
    // succeeds (at most 255 characters); otherwise the built-in caption stays.
    if (MenuEntries[I].SystemCommand != 0 && GetSystemEditMenuString(MenuEntries[I].SystemCommand, Caption, 255))
      FPopupMenu->GetItems()->GetItem(I)->SetCaption(Caption);
  }
}

// Every message-based query and command needs the window handle, so an edit without one counts as
// not ready.
bool THiddenPopupObject::EditReady() { return FEdit && FEdit->HandleAllocated(); }

// Edits implementing IXcEditOperations are driven through that interface; all others through
// window messages.
IXcEditOperations* THiddenPopupObject::EditOperations() { return dynamic_cast<IXcEditOperations*>(FEdit); }

HWND THiddenPopupObject::EditWindowHandle()
{
  if (!EditReady()) return nullptr;
  // For a combo box the selection, read-only and undo messages go to its inner edit window.
  if (auto* Combo = dynamic_cast<TCustomComboBox*>(FEdit)) return Combo->GetEditHandle();
  return FEdit->GetHandle();
}

int THiddenPopupObject::EditTextLength() { return EditReady() ? static_cast<int>(FEdit->GetText().size()) : 0; }

bool THiddenPopupObject::EditIsReadOnly()
{
  HWND Wnd = EditWindowHandle();
  // Read-only comes from the ES_READONLY bit of the window style.
  return Wnd && (GetWindowLongA(Wnd, GWL_STYLE) & ES_READONLY) != 0;
}

int THiddenPopupObject::EditSelectionLength()
{
  HWND Wnd = EditWindowHandle();
  if (!Wnd) return 0;
  DWORD Start = 0, End = 0;
  const LRESULT Packed =
      SendMessageA(Wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
  int Length = static_cast<int>(End) - static_cast<int>(Start);
  // When the filled values give no length but the packed result is positive, its words are used: a
  // result of 0x00070002 gives 7 - 2 = 5.
  if (Length <= 0 && Packed > 0)
    Length = static_cast<int>(HIWORD(static_cast<DWORD>(Packed))) - static_cast<int>(LOWORD(static_cast<DWORD>(Packed)));
  return Length;
}

bool THiddenPopupObject::EditCanUndo()
{
  HWND Wnd = EditWindowHandle();
  return Wnd && SendMessageA(Wnd, EM_CANUNDO, 0, 0) != 0;
}

TXcClipboardCommands THiddenPopupObject::EditClipboardCommands()
{
  if (auto* Edit = dynamic_cast<TXcExCustomEdit*>(FEdit)) return Edit->GetClipboardCommands();
  // Edits other than TXcExCustomEdit are allowed copy, cut, paste and undo, but not caClear.
  return XcCommand(caCopy) | XcCommand(caCut) | XcCommand(caPaste) | XcCommand(caUndo);
}

bool THiddenPopupObject::EditGatesClear() { return dynamic_cast<TXcExCustomEdit*>(FEdit) != nullptr; }

void THiddenPopupObject::UpdateItemStates()
{
  // Without a ready edit or a built menu the item states are left as they were.
  if (!EditReady() || !FPopupMenu) return;
  const TXcClipboardCommands K = EditClipboardCommands();
  auto Has = [K](TXcClipboardCommand C) { return (K & XcCommand(C)) != 0; };
  FPopupMenu->SetPopupComponent(FEdit);
  // The separator slots stay false and are never applied.
  bool Enabled[XcEditMenuItemCount] = {};
  if (IXcEditOperations* Ops = EditOperations()) {
    // Through the interface, Cut, Copy and Delete need a selection; Delete follows CanCut and
    // ignores the clipboard command set.
    const bool Selection = Ops->HasSelection();
    Enabled[emiUndo] = Has(caUndo) && Ops->CanUndo();
    Enabled[emiCut] = Has(caCut) && Selection && Ops->CanCut();
    Enabled[emiCopy] = Has(caCopy) && Selection && Ops->CanCopy();
    Enabled[emiPaste] = Has(caPaste) && Ops->CanPaste();
    Enabled[emiDelete] = Selection && Ops->CanCut();
    Enabled[emiSelectAll] = Ops->CanSelectAll();
  } else {
    // Through messages: with 5 characters all selected, S equals T and Select All is off; with
    // nothing selected, Cut, Copy and Delete are off.
    const int S = EditSelectionLength();
    const bool R = EditIsReadOnly();
    const int T = EditTextLength();
    Enabled[emiUndo] = Has(caUndo) && EditCanUndo();
    Enabled[emiCut] = S > 0 && !R && Has(caCut);
    Enabled[emiCopy] = S > 0 && Has(caCopy);
    Enabled[emiPaste] = !R && Has(caPaste);
    // An edit that gates WM_CLEAR by its commands would refuse Delete without caClear.
    Enabled[emiDelete] = S > 0 && !R && (!EditGatesClear() || Has(caClear));
    Enabled[emiSelectAll] = T > 0 && S != T;
  }
  for (int I : {emiUndo, emiCut, emiCopy, emiPaste, emiDelete, emiSelectAll})
    FPopupMenu->GetItems()->GetItem(I)->SetEnabled(Enabled[I]);
}

void THiddenPopupObject::RunCommand(void (IXcEditOperations::*Operation)(), UINT Msg, WPARAM WParam, LPARAM LParam)
{
  if (!EditReady()) return;
  // The interface operation is preferred; otherwise the message goes to the control with Perform.
  if (IXcEditOperations* Ops = EditOperations()) return (Ops->*Operation)();
  FEdit->Perform(Msg, WParam, LParam);
}

void THiddenPopupObject::DoUndo(TObject*)
{
  // A combo box's inner edit window undoes its own typing.
  if (EditReady() && !EditOperations() && dynamic_cast<TCustomComboBox*>(FEdit)) {
    // Perform would reach the combo box control; the message is sent straight to its edit window.
    if (HWND Wnd = EditWindowHandle()) SendMessageA(Wnd, WM_UNDO, 0, 0);
    return;
  }
  RunCommand(&IXcEditOperations::Undo, WM_UNDO);
}

void THiddenPopupObject::DoCut(TObject*) { RunCommand(&IXcEditOperations::Cut, WM_CUT); }

void THiddenPopupObject::DoCopy(TObject*) { RunCommand(&IXcEditOperations::Copy, WM_COPY); }

void THiddenPopupObject::DoPaste(TObject*) { RunCommand(&IXcEditOperations::Paste, WM_PASTE); }

void THiddenPopupObject::DoDelete(TObject*) { RunCommand(&IXcEditOperations::Delete, WM_CLEAR); }

// EM_SETSEL from 0 to -1 selects the whole text.
void THiddenPopupObject::DoSelectAll(TObject*) { RunCommand(&IXcEditOperations::SelectAll, EM_SETSEL, 0, -1); }

TPopupMenu* GetReplacementEditPopup(TWinControl* Edit, bool UpdateStates)
{
  // The object and its menu are made on the first call; every call after that only points the one
  // shared menu at Edit.
  if (!SharedObject) {
    SharedObject = new THiddenPopupObject(nullptr);
    SharedObject->EnsurePopupMenu(false);
    std::atexit(FreeSharedObject);
  }
  SharedObject->SetEdit(Edit);
  return SharedObject->EnsurePopupMenu(UpdateStates);
}

// Null until GetReplacementEditPopup has run once.
THiddenPopupObject* GetHiddenPopupObject() { return SharedObject; }
