/*
 * TCustomTabControl keeps the tab captions in its own string list and mirrors them into a
 * "SysTabControl32" window. While no window exists, the selection lives in FSavedTabIndex.
 * CreateWnd pushes the styles, images, tab size, items and saved selection into the new window,
 * and DestroyWnd reads the selection back. Every list change rebuilds all of the window's items
 * through SyncTabs, and FSyncing keeps OnChange quiet during that rebuild. TPageControl keeps its
 * pages in FPages and puts only pages with FTabShowing into the tab list, each tab's object
 * pointing at its page, so tab indexes and page indexes differ whenever a tab is hidden; TTabSheet
 * setters call its private helpers to keep tabs, selection and the active page in step.
 */
#include "platform/vcl/PageCtrl.h"

#include <algorithm>

#include "platform/rtl/RtlConsts.h"
#include "platform/vcl/Forms.h"

// ---------------------------------------------------------------------------------------------
// TCustomTabControl

bool TCustomTabControl::EnsureHandle() {
  // The window is made on demand, as the class library does, once there is a parent for it.
  if (!HandleAllocated() && (GetParent() || GetParentWindow()) && !(FControlState & csDestroyingHandle))
    HandleNeeded();
  // True only if a window exists after the attempt. Callers fall back to -1, an empty rectangle or
  // 0 when it is false.
  return HandleAllocated();
}

TCustomTabControl::TCustomTabControl(TComponent* AOwner)
    : TCustomControl(AOwner), FTabs(std::make_unique<TStringList>()) {
  // Assigns rather than ORs, so any style flags the base constructor set are replaced.
  FControlStyle = csAcceptsControls | csDoubleClicks;
  FWidth = 289;
  FHeight = 193;
  SetTabStop(true);
  // The lambda holds this. The destructor clears the handler because FTabs outlives the destructor
  // body, so a change during its destruction must not reach TabsChanged.
  FTabs->OnChange = [this](TObject* Sender) { TabsChanged(Sender); };
}

TCustomTabControl::~TCustomTabControl() { FTabs->OnChange = nullptr; }

void TCustomTabControl::CreateParams(TCreateParams& Params) {
  // Registration comes before the base builds the params, so the window class exists when the
  // window is made. Repeated calls do nothing.
  RegisterTabControlClass();
  TCustomControl::CreateParams(Params);
  CreateSubClass(Params, WC_TABCONTROLA);
  Params.Style |= WS_CLIPCHILDREN;
  // tpTop adds no flag: without TCS_BOTTOM or TCS_VERTICAL the window puts its tabs at the top.
  switch (FTabPosition) {
    case tpTop: break;
    case tpBottom: Params.Style |= TCS_BOTTOM; break;
    case tpLeft: Params.Style |= TCS_VERTICAL; break;
    case tpRight: Params.Style |= TCS_VERTICAL | TCS_RIGHT; break;
  }
  if (FStyle == tsButtons) Params.Style |= TCS_BUTTONS;
  if (FStyle == tsFlatButtons) Params.Style |= TCS_BUTTONS | TCS_FLATBUTTONS;
  if (FRaggedRight) Params.Style |= TCS_RAGGEDRIGHT;
  if (FOwnerDraw) Params.Style |= TCS_OWNERDRAWFIXED;
  // Without TCS_FOCUSNEVER, a click on the window takes the focus. CM_TABSTOPCHANGED recreates the
  // window so this flag follows the TabStop setting.
  if (!GetTabStop()) Params.Style |= TCS_FOCUSNEVER;
  if (FMultiLine) Params.Style |= TCS_MULTILINE;
  if (FHotTrack) Params.Style |= TCS_HOTTRACK;
  if (FScrollOpposite) Params.Style |= TCS_SCROLLOPPOSITE;
  // The window uses the item width only together with TCS_FIXEDWIDTH, so this flag must follow
  // FTabWidth being zero or not.
  if (FTabWidth > 0) Params.Style |= TCS_FIXEDWIDTH;
  // The redraw-on-resize class flags are dropped; the WM_SIZE case in WndProc realigns and
  // invalidates instead.
  Params.WindowClass.style = (Params.WindowClass.style & ~(CS_HREDRAW | CS_VREDRAW)) | CS_DBLCLKS;
}

void TCustomTabControl::CreateWnd() {
  TCustomControl::CreateWnd();
  SendMessageA(FHandle, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FImages));
  UpdateTabSize();
  // Inserting the first item makes the window select tab 0. The next line then overrides that with
  // the saved selection, so a saved -1 leaves no tab selected.
  SyncTabs();
  // Example: a saved index of 3 with only 2 tabs gives -1.
  int Index = FSavedTabIndex < FTabs->GetCount() ? FSavedTabIndex : -1;
  SendMessageA(FHandle, TCM_SETCURSEL, static_cast<WPARAM>(Index), 0);
  Realign();
}

void TCustomTabControl::DestroyWnd() {
  // Read before the base destroys the handle, because GetTabIndex asks the window while one
  // exists.
  FSavedTabIndex = GetTabIndex();
  TCustomControl::DestroyWnd();
}

void TCustomTabControl::Loaded() {
  TCustomControl::Loaded();
  // Gives every tab its image index again once loading is complete.
  if (FImages) UpdateTabImages();
}

void TCustomTabControl::SyncTabs() {
  if (!HandleAllocated()) return;
  // WndProc skips Change while this is set, so rebuilding the items fires no OnChange.
  FSyncing = true;
  // Read before TCM_DELETEALLITEMS, which resets the window's selection to -1.
  int Index = static_cast<int>(SendMessageA(FHandle, TCM_GETCURSEL, 0, 0));
  SendMessageA(FHandle, TCM_DELETEALLITEMS, 0, 0);
  for (int I = 0; I < FTabs->GetCount(); ++I) {
    String Text = FTabs->Get(I);
    TCITEMA Item;
    Item.mask = TCIF_TEXT | TCIF_IMAGE;
    // Points into Text, which stays alive until after the insert message copies the caption.
    Item.pszText = Text.data();
    Item.iImage = GetImageIndex(I);
    SendMessageA(FHandle, TCM_INSERTITEMA, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&Item));
  }
  TabsSynced();
  // The old selection is kept only if it still exists. Example: 4 was selected and 3 tabs remain,
  // so nothing is selected.
  SendMessageA(FHandle, TCM_SETCURSEL, static_cast<WPARAM>(Index < FTabs->GetCount() ? Index : -1), 0);
  FSyncing = false;
  // The number of rows, and with it the display area, may have changed.
  Realign();
}

void TCustomTabControl::TabsChanged(TObject*) {
  int Count = FTabs->GetCount();
  if (!HandleAllocated()) {
    // As the window would: the first tab is selected, a selection past the end is lost.
    if (FSavedTabIndex >= Count) FSavedTabIndex = -1;
    if (FSavedTabIndex < 0 && Count == 1) FSavedTabIndex = 0;
    return;
  }
  // Both values are taken before SyncTabs, which empties and refills the window.
  int Before = static_cast<int>(SendMessageA(FHandle, TCM_GETITEMCOUNT, 0, 0));
  int Index = static_cast<int>(SendMessageA(FHandle, TCM_GETCURSEL, 0, 0));
  SyncTabs();
  // SyncTabs puts back the old -1 after the window auto-selected its first insert. When the window
  // had been empty, this restores the first-tab rule.
  if (Before == 0 && Count > 0 && Index < 0) Index = 0;
  SendMessageA(FHandle, TCM_SETCURSEL, static_cast<WPARAM>(Index < Count ? Index : -1), 0);
}

int TCustomTabControl::GetTabIndex() {
  // Without a window, the saved value is the selection.
  if (!HandleAllocated()) return FSavedTabIndex;
  return static_cast<int>(SendMessageA(FHandle, TCM_GETCURSEL, 0, 0));
}

void TCustomTabControl::SetTabIndex(int Value) {
  // Anything out of range, -2 included, means no selection. TCM_SETCURSEL sends no notification,
  // so no event fires.
  if (Value < -1 || Value >= FTabs->GetCount()) Value = -1;
  if (!HandleAllocated()) {
    FSavedTabIndex = Value;
    return;
  }
  SendMessageA(FHandle, TCM_SETCURSEL, static_cast<WPARAM>(Value), 0);
}

void TCustomTabControl::SetMultiLine(bool Value) {
  if (FMultiLine == Value) return;
  FMultiLine = Value;
  // Tabs at the sides need several rows, so turning multi-line off moves them to the top.
  if (!Value && (FTabPosition == tpLeft || FTabPosition == tpRight)) FTabPosition = tpTop;
  // Style bits reach the window only through CreateParams, so every style setter recreates the
  // window when one exists.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomTabControl::SetRaggedRight(bool Value) {
  if (FRaggedRight == Value) return;
  FRaggedRight = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomTabControl::SetScrollOpposite(bool Value) {
  if (FScrollOpposite == Value) return;
  FScrollOpposite = Value;
  // Scrolling rows to the opposite side implies several rows.
  if (Value) FMultiLine = true;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomTabControl::SetHotTrack(bool Value) {
  if (FHotTrack == Value) return;
  FHotTrack = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomTabControl::SetOwnerDraw(bool Value) {
  if (FOwnerDraw == Value) return;
  FOwnerDraw = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomTabControl::SetTabPosition(TTabPosition Value) {
  if (FTabPosition == Value) return;
  FTabPosition = Value;
  // Tabs at the sides are always in several rows (columns).
  if (Value == tpLeft || Value == tpRight) FMultiLine = true;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomTabControl::SetStyle(TTabStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomTabControl::UpdateTabSize() {
  if (!HandleAllocated()) return;
  // Width goes in the low word and height in the high word. The window reads both as signed shorts
  // and clamps them at 0.
  SendMessageA(FHandle, TCM_SETITEMSIZE, 0, MAKELPARAM(FTabWidth, FTabHeight));
  Realign();
  Invalidate();
}

void TCustomTabControl::SetTabHeight(int Value) {
  // Negative heights become 0, meaning the height comes from the text.
  Value = std::max(Value, 0);
  if (FTabHeight == Value) return;
  FTabHeight = Value;
  UpdateTabSize();
}

void TCustomTabControl::SetTabWidth(int Value) {
  Value = std::max(Value, 0);
  if (FTabWidth == Value) return;
  // Crossing zero switches TCS_FIXEDWIDTH and needs a new window. Example: 0→80 recreates the
  // window, while 80→100 only sends the new size.
  bool Recreate = (FTabWidth == 0) != (Value == 0);
  FTabWidth = Value;
  if (Recreate && HandleAllocated())
    RecreateWnd();
  else
    UpdateTabSize();
}

void TCustomTabControl::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  // The free notification makes Notification clear FImages when the list is destroyed.
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (Value) Value->FreeNotification(this);
  if (HandleAllocated()) {
    SendMessageA(FHandle, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(Value));
    Realign();
    Invalidate();
  }
}

void TCustomTabControl::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) SetImages(nullptr);
}

int TCustomTabControl::IndexOfTabAt(int X, int Y) {
  // May create the window, so the query works before the control has been shown.
  if (!EnsureHandle()) return -1;
  TCHITTESTINFO Info;
  Info.pt = Point(X, Y);
  return static_cast<int>(SendMessageA(FHandle, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&Info)));
}

THitTests TCustomTabControl::GetHitTestInfoAt(int X, int Y) {
  THitTests Result = 0;
  TRect R = GetClientRect();
  if (X < R.left) Result |= htToLeft;
  if (X >= R.right) Result |= htToRight;
  if (Y < R.top) Result |= htAbove;
  if (Y >= R.bottom) Result |= htBelow;
  // Points outside the client area report only their direction, without asking the window.
  // Example: (-5, 300) in a 289 x 193 client gives htToLeft | htBelow.
  if (Result) return Result;
  if (!EnsureHandle()) return htNowhere;
  TCHITTESTINFO Info;
  Info.pt = Point(X, Y);
  SendMessageA(FHandle, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&Info));
  if (Info.flags & TCHT_NOWHERE) Result |= htNowhere;
  // TCHT_ONITEM is the icon bit and the label bit together, so the full mask is tested first. Icon
  // or label applies only when one bit is set alone.
  if ((Info.flags & TCHT_ONITEM) == TCHT_ONITEM) Result |= htOnItem;
  else if (Info.flags & TCHT_ONITEMICON) Result |= htOnIcon;
  else if (Info.flags & TCHT_ONITEMLABEL) Result |= htOnLabel;
  return Result;
}

TRect TCustomTabControl::TabRect(int Index) {
  TRect R{};
  if (EnsureHandle()) SendMessageA(FHandle, TCM_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&R));
  return R;
}

int TCustomTabControl::RowCount() {
  if (!EnsureHandle()) return 0;
  return static_cast<int>(SendMessageA(FHandle, TCM_GETROWCOUNT, 0, 0));
}

void TCustomTabControl::ScrollTabs(int Delta) {
  // Several rows never scroll.
  if (!EnsureHandle() || FMultiLine) return;
  // The first shown tab is the first whose rectangle starts inside the control.
  int First = 0;
  for (int I = 0; I < FTabs->GetCount(); ++I)
    if (TabRect(I).right <= 0) First = I + 1;
  // Example: First 2, Delta 5 and 4 tabs give 3; Delta -5 gives 0.
  int Pos = std::max(0, std::min(First + Delta, FTabs->GetCount() - 1));
  // The target tab goes in the high word. The window clamps it again and makes it the first tab
  // shown.
  SendMessageA(FHandle, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, Pos), 0);
}

TRect TCustomTabControl::DisplayRect() {
  TRect R = TControl::GetClientRect();
  // FALSE asks for the display area inside the rectangle: the window takes away its 4-pixel inset
  // and the depth of the tab strip.
  if (EnsureHandle()) SendMessageA(FHandle, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&R));
  return R;
}

void TCustomTabControl::AdjustClientRect(TRect& Rect) {
  // The incoming rectangle is replaced outright, so aligned children such as an alClient TTabSheet
  // fill only the display area.
  Rect = DisplayRect();
  TCustomControl::AdjustClientRect(Rect);
}

bool TCustomTabControl::CanChange() {
  bool Allow = true;
  // The change is allowed unless a handler sets Allow to false.
  if (OnChanging) OnChanging(this, Allow);
  return Allow;
}

bool TCustomTabControl::CanShowTab(int) { return true; }

void TCustomTabControl::Change() {
  if (OnChange) OnChange(this);
}

void TCustomTabControl::DrawTab(int TabIndex, const TRect& Rect, bool Active) {
  if (OnDrawTab) {
    OnDrawTab(this, TabIndex, Rect, Active);
    return;
  }
  GetCanvas()->FillRect(Rect);
}

int TCustomTabControl::GetImageIndex(int TabIndex) {
  // By default tab N uses image N. Example: tab 2 shows image 2 unless the handler says otherwise.
  int Result = TabIndex;
  if (OnGetImageIndex) OnGetImageIndex(this, TabIndex, Result);
  return Result;
}

void TCustomTabControl::UpdateTabImages() {
  if (!HandleAllocated()) return;
  for (int I = 0; I < FTabs->GetCount(); ++I) {
    TCITEMA Item;
    // Only the image is set, so captions and states stay as they are.
    Item.mask = TCIF_IMAGE;
    Item.iImage = GetImageIndex(I);
    SendMessageA(FHandle, TCM_SETITEMA, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&Item));
  }
  Invalidate();
}

void TCustomTabControl::PaintWindow(HDC DC) { TWinControl::PaintWindow(DC); }

void TCustomTabControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CN_NOTIFY: {
      auto* Header = reinterpret_cast<const NMHDR*>(Message.LParam);
      if (!Header) break;
      if (Header->code == TCN_SELCHANGE) {
        // Changes made by SyncTabs's rebuild are not reported.
        if (!FSyncing) Change();
        Message.Result = 0;
        return;
      }
      if (Header->code == TCN_SELCHANGING) {
        // A non-zero result makes the window keep the old tab.
        Message.Result = CanChange() ? 0 : 1;
        return;
      }
      break;
    }
    case CN_DRAWITEM: {
      auto* Draw = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam);
      if (!Draw) break;
      TCanvas* C = GetCanvas();
      // The canvas's own DC is released before the canvas borrows the DC from the draw message.
      if (auto* CC = dynamic_cast<TControlCanvas*>(C)) CC->FreeHandle();
      C->Lock();
      // The DC state is saved so the font and brush the canvas selects are undone before the
      // window goes on drawing.
      int Saved = SaveDC(Draw->hDC);
      C->SetHandle(Draw->hDC);
      C->SetFont(GetFont());
      C->SetBrush(GetBrush());
      try {
        DrawTab(static_cast<int>(Draw->itemID), Draw->rcItem, (Draw->itemState & ODS_SELECTED) != 0);
      } catch (...) {
        C->SetHandle(nullptr);
        RestoreDC(Draw->hDC, Saved);
        C->Unlock();
        throw;
      }
      C->SetHandle(nullptr);
      RestoreDC(Draw->hDC, Saved);
      C->Unlock();
      Message.Result = 1;
      return;
    }
    case WM_ERASEBKGND:
      // The strip around the tabs is the window class's (button face), whatever the parent's colour.
      DefaultHandler(Message);
      return;
    case WM_SIZE:
      TCustomControl::WndProc(Message);
      // The display area depends on the size, so aligned pages are placed again.
      Realign();
      Invalidate();
      return;
    case CM_FONTCHANGED:
      TCustomControl::WndProc(Message);
      Realign();
      Invalidate();
      return;
    case CM_TABSTOPCHANGED:
      // Whether a click focuses the tabs is a style of the window.
      TCustomControl::WndProc(Message);
      if (HandleAllocated()) RecreateWnd();
      return;
    case CM_DIALOGCHAR: {
      // An accelerator in a tab caption selects that tab.
      for (int I = 0; I < FTabs->GetCount(); ++I)
        if (IsAccel(static_cast<Word>(Message.WParam), FTabs->Get(I)) && CanShowTab(I) && CanFocus()) {
          // The key counts as handled even when the tab is already selected or the change is
          // vetoed.
          Message.Result = 1;
          if (I != GetTabIndex() && CanChange()) {
            // Virtual, so a TPageControl also shows the page before Change fires OnChange.
            SetTabIndex(I);
            Change();
          }
          return;
        }
      break;
    }
    default: break;
  }
  TCustomControl::WndProc(Message);
}

// ---------------------------------------------------------------------------------------------
// TTabSheet

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  // alClient with the control's AdjustClientRect makes the sheet fill the display area.
  SetAlign(alClient);
  FControlStyle |= csAcceptsControls | csNoDesignVisible;
  // Hidden until ChangeActivePage makes it the active page.
  FVisible = false;
}

TTabSheet::~TTabSheet() {
  // Leaves the page list and the tab list before leaving its parent, so FPages holds no pointer to
  // a destroyed sheet.
  if (FPageControl) FPageControl->RemovePage(this);
  SetParent(nullptr);
}

void TTabSheet::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TTabSheet::SetPageControl(TPageControl* Value) {
  if (FPageControl == Value) return;
  if (FPageControl) FPageControl->RemovePage(this);
  // FPageControl itself is set by InsertPage and cleared by RemovePage. InsertPage always appends
  // the sheet as the last page.
  SetParent(Value);
  if (Value) Value->InsertPage(this);
}

int TTabSheet::GetPageIndex() {
  if (!FPageControl) return -1;
  auto& Pages = FPageControl->FPages;
  auto It = std::find(Pages.begin(), Pages.end(), this);
  return It == Pages.end() ? -1 : static_cast<int>(It - Pages.begin());
}

void TTabSheet::SetPageIndex(int Value) {
  if (!FPageControl) return;
  int Cur = GetPageIndex();
  auto& Pages = FPageControl->FPages;
  // Example: 10 with 3 pages becomes 2.
  Value = std::max(0, std::min(Value, static_cast<int>(Pages.size()) - 1));
  if (Cur < 0 || Cur == Value) return;
  // Taken before the reorder because a tab index counts the shown pages ahead of this one in
  // FPages.
  int OldTab = GetTabIndex();
  Pages.erase(Pages.begin() + Cur);
  Pages.insert(Pages.begin() + Value, this);
  // The new tab slot counts the shown pages ahead of the new position. Hidden tabs never move in
  // the tab list.
  if (FTabShowing) FPageControl->MoveTab(OldTab, GetTabIndex());
}

int TTabSheet::GetTabIndex() {
  if (!FTabShowing || !FPageControl) return -1;
  int Result = 0;
  // Example: pages A (shown), B (hidden) and C (shown) give C tab index 1 but page index 2.
  for (TTabSheet* P : FPageControl->FPages) {
    if (P == this) return Result;
    if (P->FTabShowing) ++Result;
  }
  return -1;
}

void TTabSheet::SetTabVisible(bool Value) {
  if (FTabVisible == Value) return;
  FTabVisible = Value;
  // Without a page control only the flag changes; InsertPage reads it later.
  if (!FPageControl) return;
  if (Value && !FTabShowing) {
    // Set before InsertTab, because GetTabIndex returns -1 while the flag is false.
    FTabShowing = true;
    FPageControl->InsertTab(this);
  } else if (!Value && FTabShowing) {
    // Read before the flag is cleared, for the same reason.
    int Index = GetTabIndex();
    FTabShowing = false;
    FPageControl->DeleteTab(this, Index);
  }
}

void TTabSheet::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  if (FTabShowing && FPageControl) FPageControl->UpdateTabImages();
}

void TTabSheet::SetHighlighted(bool Value) {
  if (FHighlighted == Value) return;
  FHighlighted = Value;
  if (FTabShowing && FPageControl && FPageControl->HandleAllocated()) {
    TCITEMA Item;
    Item.mask = TCIF_STATE;
    Item.dwStateMask = TCIS_HIGHLIGHTED;
    Item.dwState = Value ? TCIS_HIGHLIGHTED : 0;
    // The window's items are tabs, so the tab index is used, not the page index.
    SendMessageA(FPageControl->GetHandle(), TCM_SETITEMA, static_cast<WPARAM>(GetTabIndex()),
                 reinterpret_cast<LPARAM>(&Item));
  }
}

void TTabSheet::DoShow() {
  if (OnShow) OnShow(this);
}

void TTabSheet::DoHide() {
  if (OnHide) OnHide(this);
}

void TTabSheet::WndProc(TMessage& Message) {
  if (Message.Msg == CM_TEXTCHANGED && FTabShowing && FPageControl) {
    // The base handles the text first, so GetCaption already returns the new caption when the tab
    // is updated.
    TWinControl::WndProc(Message);
    FPageControl->UpdateTab(this);
    return;
  }
  TWinControl::WndProc(Message);
}

// ---------------------------------------------------------------------------------------------
// TPageControl

TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) {
  // Assigned, so csAcceptsControls from TCustomTabControl is dropped.
  FControlStyle = csDoubleClicks | csOpaque;
}

TPageControl::~TPageControl() {
  for (TTabSheet* P : FPages) {
    // Detached sheets skip RemovePage when they are destroyed later.
    P->FPageControl = nullptr;
    P->FTabShowing = false;
  }
  FPages.clear();
  FActivePage = nullptr;
}

TTabSheet* TPageControl::GetPage(int Index) const {
  // Out of range throws, while SetActivePageIndex turns the same index into no active page.
  if (Index < 0 || Index >= static_cast<int>(FPages.size())) throw EListError(RtlConsts::SListIndexError, {Index});
  return FPages[static_cast<size_t>(Index)];
}

int TPageControl::GetActivePageIndex() const {
  if (!FActivePage) return -1;
  auto It = std::find(FPages.begin(), FPages.end(), FActivePage);
  return It == FPages.end() ? -1 : static_cast<int>(It - FPages.begin());
}

void TPageControl::SetActivePageIndex(int Value) {
  if (Value >= 0 && Value < static_cast<int>(FPages.size()))
    SetActivePage(FPages[static_cast<size_t>(Value)]);
  else
    SetActivePage(nullptr);
}

void TPageControl::InsertPage(TTabSheet* Page) {
  FPages.push_back(Page);
  Page->FPageControl = this;
  // A page whose tab is hidden joins without a tab.
  if (Page->FTabVisible) {
    Page->FTabShowing = true;
    InsertTab(Page);
  }
}

void TPageControl::RemovePage(TTabSheet* Page) {
  bool WasActive = Page == FActivePage;
  // Searched before the removal, while Page is still in FPages, so the search starts right after
  // it. If Page is the only page with a visible tab, the search returns Page itself, which becomes
  // null.
  TTabSheet* Next = FindNextPage(Page, true, true);
  if (Next == Page) Next = nullptr;
  if (Page->FTabShowing) {
    int Index = Page->GetTabIndex();
    Page->FTabShowing = false;
    // The deletion reaches the window through TabsChanged.
    GetTabs()->Delete(Index);
  }
  Page->FPageControl = nullptr;
  FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
  if (WasActive) {
    // Cleared first, so ChangeActivePage sees no old page and neither moves the focus from the
    // removed page nor hides it.
    FActivePage = nullptr;
    SetActivePage(Next);
  } else {
    // After the resync, the window's old selection index may point at a different tab, so the
    // active page's tab is selected again.
    TCustomTabControl::SetTabIndex(FActivePage ? FActivePage->GetTabIndex() : -1);
  }
}

void TPageControl::InsertTab(TTabSheet* Page) {
  // The slot counts the shown pages before this one. The object links the tab back to its page.
  GetTabs()->InsertObject(Page->GetTabIndex(), Page->GetCaption(), Page);
  // An insertion ahead of the active tab shifts its index. Without an active tab, the page of
  // whatever tab the window selected becomes active.
  if (FActivePage && FActivePage->FTabShowing)
    TCustomTabControl::SetTabIndex(FActivePage->GetTabIndex());
  else
    UpdateActivePage();
}

void TPageControl::DeleteTab(TTabSheet* Page, int Index) {
  GetTabs()->Delete(Index);
  if (Page == FActivePage) {
    // The tab that took its place is selected, or else the last tab. Example: deleting tab 2 of 3
    // selects 1; deleting the only tab selects -1, meaning no page.
    if (Index >= GetTabs()->GetCount()) Index = GetTabs()->GetCount() - 1;
    TCustomTabControl::SetTabIndex(Index);
    UpdateActivePage();
  } else {
    TCustomTabControl::SetTabIndex(FActivePage ? FActivePage->GetTabIndex() : -1);
  }
}

void TPageControl::MoveTab(int CurIndex, int NewIndex) {
  // The object moves with its caption.
  GetTabs()->Move(CurIndex, NewIndex);
  TCustomTabControl::SetTabIndex(FActivePage ? FActivePage->GetTabIndex() : -1);
}

void TPageControl::UpdateTab(TTabSheet* Page) {
  int Index = Page->GetTabIndex();
  // Put reaches the window through a full resync, so the selection is set again afterwards.
  if (Index >= 0) GetTabs()->Put(Index, Page->GetCaption());
  TCustomTabControl::SetTabIndex(FActivePage ? FActivePage->GetTabIndex() : -1);
}

void TPageControl::UpdateActivePage() {
  // TCustomTabControl's GetTabIndex, non-virtual, reads the window. The selected tab's object
  // gives its page.
  int Index = GetTabIndex();
  if (Index >= 0 && Index < GetTabs()->GetCount())
    SetActivePage(static_cast<TTabSheet*>(GetTabs()->GetObject(Index)));
  else
    SetActivePage(nullptr);
}

void TPageControl::ChangeActivePage(TTabSheet* Page) {
  if (FActivePage == Page) return;
  TTabSheet* Old = FActivePage;
  // The focus does not stay on a page that hides.
  if (Old && Old->HandleAllocated()) {
    HWND Focus = GetFocus();
    // If the focus is inside the page that is leaving, the control takes the focus before the page
    // hides.
    if (Focus && (Focus == Old->GetHandle() || IsChild(Old->GetHandle(), Focus)) && CanFocus()) SetFocus();
  }
  FActivePage = Page;
  if (Page) {
    // Brought to the front before it is shown, so it covers its siblings.
    Page->BringToFront();
    Page->SetVisible(true);
  }
  // A page that has left this control is neither hidden nor told.
  if (Old && Old != Page && Old->FPageControl == this) {
    Old->SetVisible(false);
    Old->DoHide();
  }
  // The old page's OnHide fires before the new page's OnShow.
  if (Page) Page->DoShow();
}

void TPageControl::SetActivePage(TTabSheet* Page) {
  // Pages of another control are ignored.
  if (Page && Page->FPageControl != this) return;
  ChangeActivePage(Page);
  if (!Page)
    TCustomTabControl::SetTabIndex(-1);
  else if (Page == FActivePage)
    TCustomTabControl::SetTabIndex(Page->GetTabIndex());
}

void TPageControl::SetTabIndex(int Value) {
  TCustomTabControl::SetTabIndex(Value);
  // Setting the tab index also shows its page, without events.
  UpdateActivePage();
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
  int Count = static_cast<int>(FPages.size());
  if (Count == 0) return nullptr;
  auto It = std::find(FPages.begin(), FPages.end(), CurPage);
  int Start = It == FPages.end() ? -1 : static_cast<int>(It - FPages.begin());
  // With CurPage not found, the start is placed so the first step lands on page 0 going forward or
  // the last page going back. Example: 3 pages, forward, null gives Start 2, then I = 0.
  if (Start < 0) Start = GoForward ? Count - 1 : 0;
  int I = Start;
  do {
    if (GoForward) {
      if (++I == Count) I = 0;
    } else {
      if (I == 0) I = Count;
      --I;
    }
    TTabSheet* P = FPages[static_cast<size_t>(I)];
    if (!CheckTabVisible || P->FTabVisible) return P;
  } while (I != Start);
  return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
  TTabSheet* Page = FindNextPage(FActivePage, GoForward, CheckTabVisible);
  if (Page && Page != FActivePage && CanChange()) {
    SetActivePage(Page);
    Change();
  }
}

bool TPageControl::CanShowTab(int Index) {
  // The index counts pages in FPages.
  return Index >= 0 && Index < static_cast<int>(FPages.size()) && FPages[static_cast<size_t>(Index)]->FTabVisible;
}

void TPageControl::Change() {
  int Index = GetTabIndex();
  // The selected tab maps to its page, which is shown before OnChange fires.
  if (Index >= 0 && Index < GetTabs()->GetCount())
    ChangeActivePage(static_cast<TTabSheet*>(GetTabs()->GetObject(Index)));
  TCustomTabControl::Change();
}

int TPageControl::GetImageIndex(int TabIndex) {
  // A handler takes precedence, starting from the tab index. Otherwise the tab's page supplies the
  // image, and out of range gives -1.
  if (OnGetImageIndex) return TCustomTabControl::GetImageIndex(TabIndex);
  if (TabIndex < 0 || TabIndex >= GetTabs()->GetCount()) return -1;
  auto* Page = static_cast<TTabSheet*>(GetTabs()->GetObject(TabIndex));
  return Page ? Page->GetImageIndex() : -1;
}

void TPageControl::WndProc(TMessage& Message) {
  // Ctrl+Tab moves to the next page while the focus is in the control or one of its pages; Shift
  // reverses the direction. The 0x8000 bit means the key is down.
  if (Message.Msg == CM_DIALOGKEY && Message.WParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000) &&
      HandleAllocated()) {
    HWND Focus = GetFocus();
    if (Focus == FHandle || IsChild(FHandle, Focus)) {
      SelectNextPage((GetKeyState(VK_SHIFT) & 0x8000) == 0);
      Message.Result = 1;
      return;
    }
  }
  TCustomTabControl::WndProc(Message);
}
