// TskSkinnedForm: the MDI side. An MDI form's client window (painted from the skin, borderless,
// refitting maximised and minimised children), the messages between the forms of the children
// and the main form, the children's items in the main form's window menu, and the main form's
// tabs bar and menu bar that follow the children.
#include <algorithm>

#include "platform/win/WinMdi.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/frame/SkinFormLookup.h"
#include "skin/frame/SkinMDIBars.h"
#include "skin/frame/SkinnedForm.h"

namespace {

// Name of the window property that holds the frame on its hooked MDI client window;
// CALLBACK_MDIClient reads it back to find the frame, and a window without it gets only the
// default procedure.
constexpr const char* kHookProp = "QvSkinnedFormMDIClient";

// Null when there is no Application object or it has no main form.
TForm* MainForm() { return Application ? Application->GetMainForm() : nullptr; }

TskSkinnedForm* MainSkinForm()
{
  // Null when there is no main form or when the main form has no skinned form.
  TForm* main = MainForm();
  return main ? GetSkinnedForm(main) : nullptr;
}

// The window menu of the main form, when the main form has a skinned form.
TMenuItem* MainWindowMenu()
{
  TForm* main = MainForm();
  // The window menu only counts when the main form is skinned, so every window-menu helper below
  // does nothing for an unskinned main form.
  return main && GetSkinnedForm(main) ? main->GetWindowMenu() : nullptr;
}

// The suffix may be anywhere in the name, not only at its end.
bool IsChildItem(const TMenuItem* Item) { return Item->GetName().find(MDIChildItemSuffix) != String::npos; }

// The child name an item stands for: its name without the first suffix.
String ChildNameOf(const TMenuItem* Item)
{
  String name = Item->GetName();
  // Only the first suffix is cut out, so an item named after child "Doc1" plus the suffix gives
  // back "Doc1", and an item with no suffix keeps its whole name.
  const std::size_t at = name.find(MDIChildItemSuffix);
  if (at != String::npos)
    name.erase(at, String(MDIChildItemSuffix).size());
  return name;
}

// Whether a child item stands for Child. An item one of our components made belongs to that
// component's form, whatever the names (children may share a name or have none); any other item
// goes by its name.
bool StandsFor(const TMenuItem* Item, const TCustomForm* Child)
{
  // AddWindowMenuItem creates each item with the frame as its owner, so the owner names the child
  // exactly, even when two children share a name.
  if (const auto* frame = dynamic_cast<const TskSkinnedForm*>(Item->GetOwner()))
    return frame->OwnerForm() == Child;
  return ChildNameOf(Item) == Child->GetName();
}

// The first item of the window menu that stands for Child.
TMenuItem* FindChildItem(TMenuItem* Menu, const TCustomForm* Child)
{
  // The Menu test in the loop condition makes a null menu return nullptr at once.
  for (int i = 0; Menu && i < Menu->GetCount(); ++i)
    if (TMenuItem* item = Menu->GetItem(i); IsChildItem(item) && StandsFor(item, Child))
      return item;
  return nullptr;
}

LRESULT CALLBACK_MDIClient(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
  // The frame pointer was stored by HookMDIClient. Once the property is gone, messages go to the
  // default procedure, not to the saved one.
  auto* frame = static_cast<TskSkinnedForm*>(GetPropA(Wnd, kHookProp));
  if (!frame)
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
  TMessage message;
  message.Msg = Msg;
  message.WParam = WParam;
  message.LParam = LParam;
  // MDIClientWndProc sets Message.Result, and that value is returned to the window system.
  frame->MDIClientWndProc(message);
  return message.Result;
}

} // namespace

void TskSkinnedForm::SetMDITabsBar(TComponent* Value)
{
  // The free notification is moved from the old component to the new one, so the frame is told
  // when the current tabs bar is destroyed.
  if (FMDITabsBar == Value)
    return;
  if (FMDITabsBar)
    FMDITabsBar->RemoveFreeNotification(this);
  FMDITabsBar = Value;
  if (FMDITabsBar)
    FMDITabsBar->FreeNotification(this);
}

// Null when no tabs bar is set or the component is not a tabs-bar link.
TskMDITabsBarLink* TskSkinnedForm::GetMDITabsBarLink() const { return dynamic_cast<TskMDITabsBarLink*>(FMDITabsBar); }

// ---- The MDI client window ----

void TskSkinnedForm::HookMDIClient()
{
  // The client window only exists for an MDI form whose handle has been made.
  if (!IsMDIForm() || !FOwnerForm->HandleAllocated())
    return;
  HWND client = FOwnerForm->GetClientHandle();
  // Hooking the same client twice would save CALLBACK_MDIClient itself as the old procedure, so a
  // client this frame already owns is left alone.
  if (!client || (client == FMDIClient && GetPropA(client, kHookProp) == this))
    return;
  // A client hooked before (for example, before the form's handle was recreated) gets its old
  // procedure back first.
  UnhookMDIClient();
  // The old procedure is saved and the property set before the procedure is swapped, so the very
  // first message reaching CALLBACK_MDIClient finds the frame and can be passed on.
  FOldMDIClientProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(client, GWLP_WNDPROC));
  SetPropA(client, kHookProp, this);
  SetWindowLongPtrA(client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CALLBACK_MDIClient));
  FMDIClient = client;
  // The client has no border of its own from now on.
  SetWindowPos(client, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // The frame is recalculated for the borderless client.
  RecalcFrame();
}

void TskSkinnedForm::UnhookMDIClient()
{
  // Only a client that is still alive and still points at this frame is touched; the fields below
  // are cleared in every case.
  if (FMDIClient && IsWindow(FMDIClient) && GetPropA(FMDIClient, kHookProp) == this) {
    // If another procedure has been set over ours since, it is left in place so that it is not cut
    // off; only the property goes.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(FMDIClient, GWLP_WNDPROC)) == &CALLBACK_MDIClient)
      SetWindowLongPtrA(FMDIClient, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOldMDIClientProc));
    RemovePropA(FMDIClient, kHookProp);
  }
  FMDIClient = nullptr;
  FOldMDIClientProc = nullptr;
}

void TskSkinnedForm::MDIClientWndProc(TMessage& Message)
{
  HWND client = FMDIClient;
  // Passes the current message to the saved procedure, or to the default one when none was saved,
  // and stores its result.
  auto previous = [&] {
    Message.Result = FOldMDIClientProc ? CallWindowProcA(FOldMDIClientProc, client, Message.Msg, Message.WParam, Message.LParam)
                                       : DefWindowProcA(client, Message.Msg, Message.WParam, Message.LParam);
  };
  switch (Message.Msg) {
  case WM_SIZE: {
    // The default handling runs first, so the client already has its new size when the children
    // are refitted.
    previous();
    const LRESULT kept = Message.Result;
    RefitMDIChildren();
    TskSkinData* skin = GetSkinData();
    const bool loaded = FSkinLoaded && skin;
    // The whole client is erased again only when its background depends on its size: a logo, a
    // stretched background picture with no MDI picture, or a stretched MDI background picture.
    if (!FLogoBitMap->Empty() || (loaded && skin->stretcheffect && skin->mdibgpictureindex == -1) ||
        (loaded && skin->mdibgpictureindex != -1 && skin->mdibgstretcheffect))
      RedrawWindow(client, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
    Message.Result = kept;
    return;
  }
  case WM_NCCALCSIZE:
  // Returning 0 without default handling makes the client area fill the whole window (no border)
  // and leaves nothing of a frame to paint.
  case WM_NCPAINT: Message.Result = 0; return;
  case WM_ERASEBKGND: {
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    TskSkinData* skin = GetSkinData();
    if (dc) {
      // Order of choice: no skin gives the plain background, then the MDI background picture, then
      // the client picture when the skin has no background picture, and otherwise the form's
      // background.
      if (!FSkinLoaded || !skin)
        PaintPlainMDIBackground(dc);
      else if (skin->mdibgpictureindex != -1)
        PaintMDIBackground(dc);
      else if (skin->bgpictureindex == -1)
        PaintClientPicture(dc);
      else
        PaintBackground(dc);
    }
    // The background always counts as erased, even when no device context came with the message.
    Message.Result = 1;
    return;
  }
  // The activation is answered without default handling, so the client never draws an active or
  // inactive frame.
  case WM_NCACTIVATE: Message.Result = 1; return;
  case WM_NCDESTROY:
    // The message is passed on first; then the property is removed and the fields cleared, so a
    // later UnhookMDIClient does not touch a destroyed window.
    previous();
    if (GetPropA(client, kHookProp) == this)
      RemovePropA(client, kHookProp);
    FMDIClient = nullptr;
    FOldMDIClientProc = nullptr;
    return;
  default: previous(); return;
  }
}

void TskSkinnedForm::RefitMDIChildren()
{
  TForm* form = FOwnerForm;
  // Each child that has a handle gets the refit message, which MDIPrivateMessage handles by
  // resizing a maximised child to the free client area.
  for (int i = 0; i < form->GetMDIChildCount(); ++i)
    if (TForm* child = form->GetMDIChildren(i); child->HandleAllocated())
      SendMessageA(child->GetHandle(), MDIChildRefitMessage, 0, 0);
  PlaceMinimizedMDIChildren();
}

void TskSkinnedForm::PlaceMinimizedMDIChildren()
{
  TForm* form = FOwnerForm;
  for (int i = 0; i < form->GetMDIChildCount(); ++i) {
    TskSkinnedForm* frame = GetSkinnedForm(form->GetMDIChildren(i));
    if (frame && frame->GetSkinWindowState() == wsMinimized) {
      const TPoint p = frame->FindMinimizedPosition();
      // Only the position changes; a minimised child keeps its width and height.
      frame->OwnerForm()->SetBounds(p.x, p.y, frame->OwnerForm()->GetWidth(), frame->OwnerForm()->GetHeight());
    }
  }
}

// ---- Messages between the forms ----

// SkinAfterChangeMessage and the three child messages; never consumed.
bool TskSkinnedForm::MDIPrivateMessage(TMessage& Message)
{
  switch (Message.Msg) {
  case SkinAfterChangeMessage:
    // The notice is only acted on when the changed skin data in WParam is this form's own.
    if (IsMDIForm() && reinterpret_cast<TskSkinData*>(Message.WParam) == GetSkinData())
      RefitMDIChildren();
    return true;
  case MDIChildRefitMessage:
    if (IsMDIChild() && FSkinWindowState == wsMaximized) {
      const TRect free = GetMainFormFreeClientRect();
      // A maximised child fills the main form's free client area from its top-left corner; for
      // example, a free rect 10,40,810,640 gives bounds 0,0,800,600.
      FOwnerForm->SetBounds(0, 0, RectWidth(free), RectHeight(free));
    }
    return true;
  case MDIChildMaximizedMessage:
    if (IsMDIForm()) {
      // The mark makes CaptionText append the child's caption and is read in the frame's
      // non-client paint.
      FChildMaximizedMark = true;
      SendNCPaint();
      if (FMDIMenuBarLink)
        FMDIMenuBarLink->ShowMDIButtons();
    }
    return true;
  case MDIChildRestoredMessage:
    if (IsMDIForm()) {
      // Another child may still be maximised, so the mark and the menu bar's MDI buttons only go
      // when none is.
      const bool none = GetMaximizedChildSkinForm() == nullptr;
      if (none)
        FChildMaximizedMark = false;
      SendNCPaint();
      if (none && FMDIMenuBarLink)
        FMDIMenuBarLink->HideMDIButtons();
    }
    return true;
  default: return false;
  }
}

void TskSkinnedForm::MDIChildDestroyed()
{
  // The child counts as normal from here on, and the main form is told as for a restore, so it can
  // drop its maximised mark.
  FSkinWindowState = wsNormal;
  if (TForm* main = MainForm(); main && main->HandleAllocated())
    SendMessageA(main->GetHandle(), MDIChildRestoredMessage, 0, 0);
  RefreshMenuBar();
  RefreshTabsBar();
}

void TskSkinnedForm::MDIChildShowing(bool Show)
{
  if (Show) {
    AddWindowMenuItem();
    AddToTabsBar();
  } else {
    DeleteWindowMenuItem();
    RemoveFromTabsBar();
  }
}

void TskSkinnedForm::MDIChildNCActivate()
{
  RefreshMenuBar();
  RefreshTabsBar();
  CheckWindowMenuItems();
}

void TskSkinnedForm::MDIChildMouseActivate()
{
  TForm* main = MainForm();
  // Only acts when the form is skinnable, the main form's active MDI child is this form, and the
  // form is not already marked active.
  if (!FFormSkinnable || !main || main->GetActiveMDIChild() != FOwnerForm || FFormActive)
    return;
  FFormActive = true;
  UpdateCaptionActivity(FSkinWindowState != wsMaximized);
}

// ---- The window menu ----

void TskSkinnedForm::AddWindowMenuItem()
{
  TMenuItem* menu = MainWindowMenu();
  // An item already standing for this form is not added twice.
  if (!menu || FindChildItem(menu, FOwnerForm))
    return;
  // Owned by the frame, so that StandsFor matches it to this form whatever its name.
  auto* item = new TMenuItem(this);
  item->SetName(FOwnerForm->GetName() + MDIChildItemSuffix);
  item->SetCaption(FOwnerForm->GetText());
  item->OnClick = [this](TObject* Sender) { WindowMenuItemClick(Sender); };
  menu->Add(item);
}

void TskSkinnedForm::UpdateWindowMenuItem()
{
  // FindChildItem returns null for a null menu, so no separate check is needed.
  if (TMenuItem* item = FindChildItem(MainWindowMenu(), FOwnerForm))
    item->SetCaption(FOwnerForm->GetText());
}

void TskSkinnedForm::CheckWindowMenuItems()
{
  TMenuItem* menu = MainWindowMenu();
  if (!menu)
    return;
  // MainForm cannot be null here, because the menu was found through it.
  TForm* active = MainForm()->GetActiveMDIChild();
  for (int i = 0; i < menu->GetCount(); ++i)
    if (TMenuItem* item = menu->GetItem(i); IsChildItem(item))
      item->SetChecked(active && StandsFor(item, active));
}

void TskSkinnedForm::DeleteWindowMenuItem()
{
  TMenuItem* menu = MainWindowMenu();
  if (!menu)
    return;
  // The deleted item is only this form's own one.
  if (TMenuItem* item = FindChildItem(menu, FOwnerForm)) {
    menu->Remove(item);
    delete item;
  }
  // Once no children remain, at most one more child item (the first one found) is removed as well.
  if (MainForm()->GetMDIChildCount() == 0)
    for (int i = 0; i < menu->GetCount(); ++i)
      if (TMenuItem* item = menu->GetItem(i); IsChildItem(item)) {
        menu->Remove(item);
        delete item;
        break;
      }
}

void TskSkinnedForm::WindowMenuItemClick(TObject* Sender)
{
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  TForm* main = MainForm();
  if (!item || !main)
    return;
  // Every child the item stands for is shown; a name-matched item can stand for more than one
  // child of that name. A minimised child is restored first.
  for (int i = 0; i < main->GetMDIChildCount(); ++i) {
    TForm* child = main->GetMDIChildren(i);
    if (!StandsFor(item, child))
      continue;
    if (TskSkinnedForm* frame = GetSkinnedForm(child); frame && frame->GetSkinWindowState() == wsMinimized)
      frame->SetSkinWindowState(wsNormal);
    child->Show();
  }
}

// ---- The main form's bars ----

void TskSkinnedForm::AddToTabsBar()
{
  // Tabs are accepted by default; the handler can refuse by setting the flag to false.
  bool accept = true;
  if (OnAcceptToMDITabsBar)
    OnAcceptToMDITabsBar(accept);
  TskSkinnedForm* main = MainSkinForm();
  if (accept && main && main->GetMDITabsBarLink())
    main->GetMDITabsBarLink()->AddTab(FOwnerForm);
}

void TskSkinnedForm::RepaintTab()
{
  if (TskSkinnedForm* main = MainSkinForm(); main && main->GetMDITabsBarLink())
    main->GetMDITabsBarLink()->RepaintTab(FOwnerForm);
}

void TskSkinnedForm::RemoveFromTabsBar()
{
  if (TskSkinnedForm* main = MainSkinForm(); main && main->GetMDITabsBarLink())
    main->GetMDITabsBarLink()->RemoveTab(FOwnerForm);
}

void TskSkinnedForm::RefreshTabsBar()
{
  // Only the active tab is brought up to date; tabs are neither added nor removed here.
  if (TskSkinnedForm* main = MainSkinForm(); main && main->GetMDITabsBarLink())
    main->GetMDITabsBarLink()->UpdateActiveTab();
}

void TskSkinnedForm::RefreshMenuBar()
{
  if (TskSkinnedForm* main = MainSkinForm(); main && main->GetMDIMenuBarLink())
    main->GetMDIMenuBarLink()->RefreshMDI();
}
