/*
 * Each hooked control gets a TXcHookInfos record with two singly linked chains of hooks (before
 * and after), and the record's own WindowProc replaces the control's, which it keeps to call in
 * between. Each dispatch pushes a level on FStack whose Pending pointers mark the next node to
 * call in each chain. Append and Remove update the Pending of every live level, so nested
 * dispatches call new hooks and skip removed ones. The registry finds or makes records and, told
 * by FreeNotification that a control goes, marks its record gone and hands it to TXcReleaser. The
 * releaser deletes it when its posted CM_RELEASE comes back.
 */
#include "app/XcWndProcHook.h"

#include <algorithm>

#include "platform/vcl/Forms.h"

// ---------------------------------------------------------------------------------------------
// TXcHookInfos

TXcHookInfos::TXcHookInfos(TXcWndProcHook* Registry, TWinControl* Control) : FRegistry(Registry), FControl(Control) {}

TXcHookInfos::~TXcHookInfos()
{
  // A record cut off by Notification has no registry and is already out of the list.
  if (FRegistry) {
    auto& List = FRegistry->FInfos;
    List.erase(std::remove(List.begin(), List.end(), this), List.end());
  }
  // The control's procedure is put back only while the control lives.
  if (!FGone) Uninstall();
  for (int Order = 0; Order < 2; ++Order) {
    TNode* Node = FFirst[Order];
    while (Node) {
      TNode* Next = Node->Next;
      delete Node;
      Node = Next;
    }
    FFirst[Order] = FLast[Order] = nullptr;
  }
}

void TXcHookInfos::Append(TXcHookOrder Order, const TXcMessageHook& Hook)
{
  // Appending at the tail keeps hooks of one order in the order they were added.
  auto* Node = new TNode{Hook, nullptr};
  if (FLast[Order])
    FLast[Order]->Next = Node;
  else
    FFirst[Order] = Node;
  FLast[Order] = Node;
  // Dispatches that have not finished this chain yet call the new hook too.
  for (int I = 0; I < FCount; ++I)
    if (FStack[static_cast<std::size_t>(I)].Pending[Order] == nullptr) FStack[static_cast<std::size_t>(I)].Pending[Order] = Node;
}

bool TXcHookInfos::Remove(TXcHookOrder Order, const TXcMessageHook& Hook)
{
  TNode* Previous = nullptr;
  TNode* Node = FFirst[Order];
  while (Node && !Node->Hook.Same(Hook)) {
    Previous = Node;
    Node = Node->Next;
  }
  if (Node == nullptr) return false;
  if (Previous)
    Previous->Next = Node->Next;
  else
    FFirst[Order] = Node->Next;
  // Removing the tail moves FLast back, so the next Append links after the right node.
  if (FLast[Order] == Node) FLast[Order] = Previous;
  // A level about to call the removed node skips to its successor instead of calling freed memory.
  for (int I = 0; I < FCount; ++I) {
    TLevel& Level = FStack[static_cast<std::size_t>(I)];
    if (Level.Pending[Order] == Node) Level.Pending[Order] = Node->Next;
  }
  delete Node;
  return true;
}

void TXcHookInfos::Install()
{
  // A second install would save this record's own lambda as the control's procedure, and each
  // message would recurse.
  if (FInstalled || FGone) return;
  FSavedWindowProc = FControl->WindowProc;
  FControl->WindowProc = [this](TMessage& Message) { WindowProc(Message); };
  FInstalled = true;
}

void TXcHookInfos::Uninstall()
{
  if (!FInstalled) return;
  FInstalled = false;
  if (!FGone && FControl) FControl->WindowProc = FSavedWindowProc;
  FSavedWindowProc = nullptr;
}

bool TXcHookInfos::RunChain(int Depth, int Order, TMessage& Message)
{
  for (;;) {
    TNode* Node = FStack[static_cast<std::size_t>(Depth)].Pending[Order];
    if (Node == nullptr) return false;
    // Pending moves on before the call, so a hook that removes itself or starts a nested dispatch
    // leaves this level pointing at a live node.
    FStack[static_cast<std::size_t>(Depth)].Pending[Order] = Node->Next;
    // Copies: the hook may remove itself (and so free its node) while it runs.
    bool Handled;
    if (Node->Hook.Invoke) {
      const void* const Object = Node->Hook.Object;
      const TXcMessageHook::TCode Code = Node->Hook.Code;
      Handled = Node->Hook.Invoke(Object, Code, Message);
    } else {
      const std::function<bool(TMessage&)> Call = Node->Hook.Call;
      Handled = Call(Message);
    }
    if (Handled) return true;
    // The control was destroyed inside the hook; true makes WindowProc return without touching it.
    if (FGone) return true;
  }
}

void TXcHookInfos::WindowProc(TMessage& Message)
{
  Message.Result = 0;
  // Indices, not references, are kept, so growing is harmless: a size of 0 becomes 2, then 6, then
  // 14.
  if (static_cast<std::size_t>(FCount) == FStack.size()) FStack.resize((FStack.size() + 1) * 2);
  const int Depth = FCount++;
  FStack[static_cast<std::size_t>(Depth)] = TLevel{};
  FStack[static_cast<std::size_t>(Depth)].Pending[hoBeforeMsg] = FFirst[hoBeforeMsg];
  // The count drops on every return and when a hook throws, so the next dispatch reuses this
  // level.
  struct TPop {
    int& Count;
    ~TPop() { --Count; }
  } Pop{FCount};
  if (RunChain(Depth, hoBeforeMsg, Message) || FGone) return;
  // A copy: the control's procedure may remove the last hook and so put the saved one back.
  const TWndMethod Saved = FSavedWindowProc;
  if (Saved) Saved(Message);
  if (FGone) return;
  // The after chain is read only now, so after hooks added while the control handled the message
  // run too.
  FStack[static_cast<std::size_t>(Depth)].Pending[hoAfterMsg] = FFirst[hoAfterMsg];
  RunChain(Depth, hoAfterMsg, Message);
}

// ---------------------------------------------------------------------------------------------
// TXcWndProcHook

TXcWndProcHook::TXcWndProcHook() : TComponent(nullptr) {}

TXcWndProcHook::~TXcWndProcHook()
{
  while (!FInfos.empty()) delete FInfos.back();  // each leaves the list
}

TXcHookInfos* TXcWndProcHook::Find(TWinControl* Control) const
{
  for (TXcHookInfos* Infos : FInfos)
    if (Infos->FControl == Control) return Infos;
  return nullptr;
}

bool TXcWndProcHook::Add(TWinControl* Control, TXcHookOrder Order, const TXcMessageHook& Hook)
{
  // Refusal leaves the registry unchanged and the control unhooked.
  if (Control == nullptr || (Control->GetComponentState() & csDestroying) || !Hook.Assigned()) return false;
  TXcHookInfos* Infos = Find(Control);
  if (Infos == nullptr) {
    Infos = new TXcHookInfos(this, Control);
    FInfos.push_back(Infos);
    // Asks the control to call Notification when it is destroyed.
    Control->FreeNotification(this);
  }
  Infos->Append(Order, Hook);
  // Install does nothing when the record is already installed.
  Infos->Install();
  return true;
}

bool TXcWndProcHook::Remove(TWinControl* Control, TXcHookOrder Order, const TXcMessageHook& Hook)
{
  if (Control == nullptr || !Hook.Assigned()) return false;
  TXcHookInfos* Infos = Find(Control);
  if (Infos == nullptr) return false;
  Infos->Remove(Order, Hook);
  // The empty record stays in the list and is reinstalled by the next Add.
  if (Infos->Empty()) Infos->Uninstall();
  return true;
}

void TXcWndProcHook::Notification(TComponent* AComponent, TOperation Operation)
{
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  for (TXcHookInfos* Infos : FInfos) {
    if (Infos->FControl != AComponent || Infos->FGone) continue;
    // The control goes: its record is freed from the message loop, not inside a message of the
    // dying control that may still be in dispatch.
    Infos->FGone = true;
    // Cleared first, so the record's destructor neither restores nor reads the dead control's
    // procedure.
    Infos->FInstalled = false;
    Infos->FSavedWindowProc = nullptr;
    // The erase makes the loop's iterator invalid, so the loop returns at once.
    FInfos.erase(std::find(FInfos.begin(), FInfos.end(), Infos));
    Infos->FRegistry = nullptr;
    Infos->FControl = nullptr;
    XcReleaser()->Schedule(Infos);
    return;
  }
}

// ---------------------------------------------------------------------------------------------
// TXcReleaser

TXcReleaser::~TXcReleaser()
{
  while (!FWaiting.empty()) {
    TObject* First = FWaiting.front();
    FWaiting.erase(FWaiting.begin());
    delete First;
  }
  // The hidden window goes last, after the objects still waiting for it.
  if (FWindow) DeallocateHWnd(FWindow);
}

bool TXcReleaser::IsWaiting(const TObject* Object) const
{
  return std::find(FWaiting.begin(), FWaiting.end(), Object) != FWaiting.end();
}

void TXcReleaser::Schedule(TObject* Object)
{
  // Duplicates are ignored, so an object is deleted once.
  if (Object == nullptr || IsWaiting(Object)) return;
  FWaiting.push_back(Object);
  // The hidden window is made on first use and made again if it no longer exists.
  if (FWindow == nullptr || !IsWindow(FWindow)) FWindow = AllocateHWnd([this](TMessage& Message) { WndProc(Message); });
  PostMessageA(FWindow, CM_RELEASE, reinterpret_cast<WPARAM>(Object), 0);
}

void TXcReleaser::WndProc(TMessage& Message)
{
  try {
    if (Message.Msg == CM_RELEASE) {
      auto* Object = reinterpret_cast<TObject*>(Message.WParam);
      auto It = std::find(FWaiting.begin(), FWaiting.end(), Object);
      // Only an object still waiting is deleted; a message whose object the destructor already
      // freed is dropped.
      if (It != FWaiting.end()) {
        FWaiting.erase(It);
        delete Object;
      }
      return;
    }
    Message.Result = DefWindowProcA(FWindow, Message.Msg, Message.WParam, Message.LParam);
  } catch (...) {
    // An exception is reported by the application rather than let out of the window procedure.
    Application->HandleException(this);
  }
}

// ---------------------------------------------------------------------------------------------

TXcWndProcHook* WndProcHookRegistry()
{
  // Lives until the program ends; the controls it knows tell it when they go.
  static TXcWndProcHook* Registry = new TXcWndProcHook();
  return Registry;
}

TXcReleaser* XcReleaser()
{
  // Like the registry, it is never freed.
  static TXcReleaser* Releaser = new TXcReleaser();
  return Releaser;
}

bool AddControlMessageHook(TWinControl* Control, TXcHookOrder Order, const TXcMessageHook& Hook)
{
  return WndProcHookRegistry()->Add(Control, Order, Hook);
}

bool RemoveControlMessageHook(TWinControl* Control, TXcHookOrder Order, const TXcMessageHook& Hook)
{
  if (Control == nullptr || !Hook.Assigned()) return false;
  return WndProcHookRegistry()->Remove(Control, Order, Hook);
}
