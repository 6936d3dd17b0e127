/*
 * A skinned combo box that draws itself from skin data and keeps its items in a TskPopupListBox it
 * owns: a top-level popup shown below the control, or above it near the screen bottom. DropDown
 * sizes and places the popup and ShowAt shows it, optionally fading it in. CloseUp hides it and,
 * when accepted, copies the chosen text and fires Click, Change and OnCloseUp. While the list is
 * open, a button press in it moves mouse capture to the combo, whose mouse handlers track the item
 * under the cursor and run a scroll timer beyond the list's edges. Handlers may free the combo, so
 * each path that fires one holds a copy of the shared FAlive flag, which the destructor clears,
 * and stops when it reads false.
 */
#include "skin/input/SkinComboBox.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinLayered.h"
#include "skin/foundation/SkinStrings.h"
#include "skin/input/SkinListItems.h"

namespace {

// Timer id for scrolling the open list one item per tick while the cursor is dragged above or
// below it; WndProc's WM_TIMER case checks this id.
constexpr UINT_PTR ScrollTimer = 1;

} // namespace

// ---------------------------------------------------------------------------------------------
// TskPopupListBox

TskPopupListBox::TskPopupListBox(TComponent* AOwner) : TskSkinListBox(AOwner)
{
  SetControlStyle(GetControlStyle() | csAcceptsControls | csNoDesignVisible | csReplicatable);
  SetCtl3D(false);
  SetParentCtl3D(false);
  // The popup starts hidden; HideList and ShowAt keep FVisible in step with the window.
  FVisible = false;
}

TskSkinCustomComboBox* TskPopupListBox::Combo() const { return dynamic_cast<TskSkinCustomComboBox*>(GetOwner()); }

void TskPopupListBox::CreateParams(TCreateParams& Params)
{
  TskSkinListBox::CreateParams(Params);
  Params.Style = WS_POPUP | WS_CLIPCHILDREN;
  Params.ExStyle = WS_EX_TOOLWINDOW;
  Params.WindowClass.style |= CS_SAVEBITS;
  // The drop shadow class style is only set on Windows XP or later.
  if (IsWindowsXPOrLater())
    Params.WindowClass.style |= CS_DROPSHADOW;
  // A top-level window: it is placed in screen coordinates and owned by no window of the form.
  Params.WndParent = nullptr;
}

void TskPopupListBox::WndProc(TMessage& Message)
{
  // Clicking the popup must not activate it, so the form holding the combo keeps activation and
  // focus.
  if (Message.Msg == WM_MOUSEACTIVATE) {
    Message.Result = MA_NOACTIVATE;
    return;
  }
  TskSkinListBox::WndProc(Message);
}

void TskPopupListBox::HideList()
{
  // Without a handle only the visible flag changes; SWP_HIDEWINDOW with SWP_NOACTIVATE hides it
  // without touching activation or z order.
  if (HandleAllocated())
    SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  FVisible = false;
  UpdateShowing();
}

void TskPopupListBox::ShowAt(const TPoint& P)
{
  TskSkinCustomComboBox* combo = Combo();
  // Only the position changes here; DropDown has already set the width and height.
  SetBounds(P.x, P.y, GetWidth(), GetHeight());
  HandleNeeded();
  HWND wnd = GetHandle();
  const bool blend = combo && combo->GetListBoxAlphaBlend();
  // WS_EX_LAYERED is only touched on Windows 2000 or later, and only when the wanted blend differs
  // from FLayered, so repeated shows leave the style alone.
  if (IsWindows2000OrLater() && combo) {
    const LONG ex = GetWindowLongA(wnd, GWL_EXSTYLE);
    if (blend && !FLayered)
      SetWindowLongA(wnd, GWL_EXSTYLE, ex | static_cast<LONG>(WS_EX_LAYERED));
    else if (!blend && FLayered)
      SetWindowLongA(wnd, GWL_EXSTYLE, ex & ~static_cast<LONG>(WS_EX_LAYERED));
    FLayered = blend;
    // With animation the window starts fully transparent and FadeIn raises it after it is shown;
    // otherwise the target alpha is set at once.
    if (blend && FCurrentAlpha != combo->GetListBoxAlphaBlendValue()) {
      if (combo->GetListBoxAlphaBlendAnimation()) {
        SetLayeredAlpha(wnd, 0);
        FCurrentAlpha = 0;
      } else {
        SetLayeredAlpha(wnd, combo->GetListBoxAlphaBlendValue());
        FCurrentAlpha = combo->GetListBoxAlphaBlendValue();
      }
    }
  }
  // HWND_TOPMOST keeps the list above other windows; P is in screen coordinates.
  SetWindowPos(wnd, HWND_TOPMOST, P.x, P.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  FVisible = true;
  UpdateShowing();
  if (!(IsWindows2000OrLater() && combo && blend && combo->GetListBoxAlphaBlendAnimation()))
    return;
  // The fade-in pumps messages: it stops as soon as the list is hidden or freed meanwhile.
  FadeIn(wnd, combo->GetListBoxAlphaBlendValue());
}

namespace {

// Learns when a component is freed.
class TFreeWatch : public TComponent {
public:
  // Registers with the watched component so its removal reaches Notification.
  explicit TFreeWatch(TComponent* Watched) : TComponent(nullptr), FWatched(Watched) { Watched->FreeNotification(this); }
  ~TFreeWatch() override
  {
    // Once the watched component has reported its removal, deregistering from it is skipped.
    if (!Gone)
      FWatched->RemoveFreeNotification(this);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override
  {
    if (Operation == opRemove && AComponent == FWatched)
      Gone = true;
  }
  bool Gone = false;

private:
  TComponent* FWatched;
};

} // namespace

// Raises the layered alpha from 0 to Value in steps of Value/15 (at least 1), at most one step per
// 5 ms of a real-time clock. For Value 200, step is 13, and the last step is clamped to 200.
// ProcessMessages may hide or free the list, so Gone is tested first and FVisible is never read on
// a freed object.
void TskPopupListBox::FadeIn(HWND Wnd, int Value)
{
  TFreeWatch watch(this);
  const int step = std::max(1, Value / 15);
  int alpha = 0;
  DWORD last = GetMessageClock().Now();
  Application->ProcessMessages();
  while (!watch.Gone && FVisible && alpha < Value) {
    // A clock that does not run by itself (tests) steps on every turn.
    if (GetMessageClock().Now() - last > 5 || !GetMessageClock().IsRealTime()) {
      alpha = std::min(alpha + step, Value);
      SetLayeredAlpha(Wnd, alpha);
      last = GetMessageClock().Now();
    }
    Application->ProcessMessages();
  }
}

// ---------------------------------------------------------------------------------------------
// TskSkinCustomComboBox

TskSkinCustomComboBox::TskSkinCustomComboBox(TComponent* AOwner) : TskSkinCustomControl(AOwner)
{
  SetTabStop(true);
  SetControlStyle(csAcceptsControls | csCaptureMouse | csOpaque | csDoubleClicks);
  GetFont()->SetName("Arial");
  GetFont()->SetColor(clWindowText);
  GetFont()->SetStyle(0);
  GetFont()->SetHeight(14);
  SetBounds(GetLeft(), GetTop(), 120, 20);
  // The combo owns the popup; the destructor deletes it.
  FListBox = new TskPopupListBox(this);
  TskListBox* inner = FListBox->GetListBox();
  inner->SetTabStop(false);
  // Moving over the inner list highlights the item under the cursor.
  inner->OnMouseMove = [this](TObject* Sender, TShiftState Shift, int X, int Y) { DropListMouseMove(Sender, Shift, X, Y); };
  // The inner list's original window procedure is kept so ListWindowProcHook can forward what it
  // does not swallow.
  FSavedListProc = inner->WindowProc;
  inner->WindowProc = [this](TMessage& Message) { ListWindowProcHook(Message); };
  // A check-button click in the list closes it and accepts the current item.
  FListBox->OnCheckButtonClick = [this](TObject*) { CloseUp(true); };
  CalcRects();
  SetSkinDataName("combobox");
}

TskSkinCustomComboBox::~TskSkinCustomComboBox()
{
  *FAlive = false;
  if (HandleAllocated())
    KillTimer(GetHandle(), ScrollTimer);
  // Capture is released only when this window still holds it.
  if (FCaptured && GetCapture() == GetHandle())
    ReleaseCapture();
  // The pointers are cleared before each delete, so a call reaching the combo during deletion
  // finds null rather than a half-freed object.
  TskCustomEdit* edit = FEdit;
  FEdit = nullptr;
  delete edit;
  TskPopupListBox* list = FListBox;
  FListBox = nullptr;
  delete list;
}

// Returns false when Click freed the combo; the local copy of the shared flag outlives the combo.
bool TskSkinCustomComboBox::FireClick()
{
  std::shared_ptr<bool> alive = FAlive;
  Click();
  return *alive;
}

// True when no handler is set. The handler is copied before the call, so it stays callable even if
// it reassigns the event or frees the combo.
bool TskSkinCustomComboBox::Fire(const TNotifyEvent& Event)
{
  if (!Event)
    return true;
  std::shared_ptr<bool> alive = FAlive;
  TNotifyEvent handler = Event;
  handler(this);
  return *alive;
}

// --- properties ------------------------------------------------------------------------------

TStrings* TskSkinCustomComboBox::GetItems() const { return FListBox->GetItems(); }

void TskSkinCustomComboBox::SetItems(TStrings* Value) { FListBox->SetItems(Value); }

int TskSkinCustomComboBox::GetItemIndex() const { return FListBox->GetItemIndex(); }

// SetText can fire text-change handlers that free the combo, so the flag is checked before
// continuing. FSavedItemIndex records the committed index that CloseUp restores on cancel. Click
// and Change are not fired while designing or loading.
void TskSkinCustomComboBox::SetItemIndex(int Value)
{
  std::shared_ptr<bool> alive = FAlive;
  FListBox->SetItemIndex(Value);
  if (GetItems()->GetCount() > 0 && FListBox->GetItemIndex() != -1) {
    SetText(GetItems()->Get(FListBox->GetItemIndex()));
    if (!*alive)
      return;
  }
  FSavedItemIndex = FListBox->GetItemIndex();
  if (FStyle == spcbFixedStyle)
    Repaint();
  if (GetComponentState() & (csDesigning | csLoading))
    return;
  if (!FireClick())
    return;
  Change();
}

void TskSkinCustomComboBox::SetDropDownCount(int Value)
{
  // Zero or negative counts are ignored, so the list always has room for at least one row.
  if (Value > 0)
    FDropDownCount = Value;
}

void TskSkinCustomComboBox::SetCharCase(TEditCharCase Value)
{
  FCharCase = Value;
  if (FEdit)
    FEdit->SetCharCase(Value);
}

void TskSkinCustomComboBox::SetDefaultColor(TColor Value)
{
  FDefaultColor = Value;
  // The default color is only in use when no skin record is selected (FIndex -1), so only then is
  // anything repainted.
  if (FIndex == -1) {
    Invalidate();
    if (FEdit)
      FEdit->SetColor(Value);
  }
}

bool TskSkinCustomComboBox::GetSorted() const { return FListBox->GetSorted(); }
void TskSkinCustomComboBox::SetSorted(bool Value) { FListBox->SetSorted(Value); }
TCustomImageList* TskSkinCustomComboBox::GetImages() const { return FListBox->GetImages(); }

void TskSkinCustomComboBox::SetImages(TCustomImageList* Value)
{
  FListBox->SetImages(Value);
  // Free notification lets Notification drop the image list from the popup when the list is freed.
  if (Value)
    Value->FreeNotification(this);
  Repaint();
}

int TskSkinCustomComboBox::GetImageIndex() const { return FListBox->GetImageIndex(); }

void TskSkinCustomComboBox::SetImageIndex(int Value)
{
  FListBox->SetImageIndex(Value);
  Repaint();
}

TStrings* TskSkinCustomComboBox::GetTabWidths() const { return FListBox->GetTabWidths(); }
void TskSkinCustomComboBox::SetTabWidths(TStrings* Value) { FListBox->SetTabWidths(Value); }
bool TskSkinCustomComboBox::GetHorizontalExtent() const { return FListBox->GetHorizontalExtent(); }
void TskSkinCustomComboBox::SetHorizontalExtent(bool Value) { FListBox->SetHorizontalExtent(Value); }

void TskSkinCustomComboBox::SetOnListBoxDrawItem(TskDrawSkinItemEvent Value)
{
  FOnListBoxDrawItem = Value;
  FListBox->OnDrawItem = Value;
}

bool TskSkinCustomComboBox::GetListBoxUseSkinItemHeight() const { return FListBox->GetUseSkinItemHeight(); }
void TskSkinCustomComboBox::SetListBoxUseSkinItemHeight(bool Value) { FListBox->SetUseSkinItemHeight(Value); }
bool TskSkinCustomComboBox::GetListBoxUseSkinFont() const { return FListBox->GetUseSkinFont(); }
void TskSkinCustomComboBox::SetListBoxUseSkinFont(bool Value) { FListBox->SetUseSkinFont(Value); }
TFont* TskSkinCustomComboBox::GetListBoxDefaultFont() const { return FListBox->GetDefaultFont(); }
void TskSkinCustomComboBox::SetListBoxDefaultFont(TFont* Value) { FListBox->SetDefaultFont(Value); }
TFont* TskSkinCustomComboBox::GetListBoxDefaultCaptionFont() const { return FListBox->GetDefaultCaptionFont(); }
void TskSkinCustomComboBox::SetListBoxDefaultCaptionFont(TFont* Value) { FListBox->SetDefaultCaptionFont(Value); }
int TskSkinCustomComboBox::GetListBoxDefaultItemHeight() const { return FListBox->GetDefaultItemHeight(); }
void TskSkinCustomComboBox::SetListBoxDefaultItemHeight(int Value) { FListBox->SetDefaultItemHeight(Value); }
String TskSkinCustomComboBox::GetListBoxCaption() const { return FListBox->GetCaption(); }
void TskSkinCustomComboBox::SetListBoxCaption(const String& Value) { FListBox->SetCaption(Value); }
bool TskSkinCustomComboBox::GetListBoxCaptionMode() const { return FListBox->GetCaptionMode(); }
void TskSkinCustomComboBox::SetListBoxCaptionMode(bool Value) { FListBox->SetCaptionMode(Value); }
TAlignment TskSkinCustomComboBox::GetListBoxCaptionAlignment() const { return FListBox->GetAlignment(); }
void TskSkinCustomComboBox::SetListBoxCaptionAlignment(TAlignment Value) { FListBox->SetAlignment(Value); }

void TskSkinCustomComboBox::SetToolButtonStyle(bool Value)
{
  if (FToolButtonStyle == Value)
    return;
  FToolButtonStyle = Value;
  // Tool-button style forces the fixed style and the combo's own sizing; turning it off leaves
  // both as they are.
  if (Value) {
    SetStyle(spcbFixedStyle);
    FUseSkinSize = false;
  }
  Repaint();
}

void TskSkinCustomComboBox::Notification(TComponent* AComponent, TOperation Operation)
{
  TskSkinCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  // Clears every pointer to a component being freed, so later calls see null instead of a dangling
  // pointer.
  if (FListBox && AComponent == FListBox->GetImages())
    FListBox->SetImages(nullptr);
  if (AComponent == FEdit)
    FEdit = nullptr;
  if (AComponent == FListBox)
    FListBox = nullptr;
}

void TskSkinCustomComboBox::Invalidate()
{
  TskSkinCustomControl::Invalidate();
  // The edit is repainted only when skinned.
  if (FIndex != -1 && FEdit)
    FEdit->Invalidate();
}

void TskSkinCustomComboBox::DefaultFontChanged() { GetFont()->Assign(GetDefaultFont()); }

// --- skin and layout -------------------------------------------------------------------------

void TskSkinCustomComboBox::GetSkinData()
{
  TskSkinCustomControl::GetSkinData();
  // Without a skin record FLook keeps its previous values.
  auto* r = FIndex == -1 ? nullptr : dynamic_cast<TskDataSkinComboBox*>(SkinControlRecord(FSkinData, FIndex));
  if (!r)
    return;
  TskComboBoxLook& l = FLook;
  l.ActiveSkinRect = r->activeskinrect;
  l.ActiveFontColor = r->activefontcolor;
  l.ItemRect = r->itemrect;
  // An empty focus rectangle in the skin falls back to the normal item rectangle.
  l.FocusItemRect = IsNullRect(r->focusitemrect) ? r->itemrect : r->focusitemrect;
  l.ActiveItemRect = r->activeitemrect;
  l.ItemLeftOffset = r->itemleftoffset;
  l.ItemRightOffset = r->itemrightoffset;
  l.ItemTextRect = r->itemtextrect;
  l.FontName = r->fontname;
  l.FontStyle = r->fontstyle;
  l.FontHeight = r->fontheight;
  l.FontColor = r->fontcolor;
  l.FocusFontColor = r->focusfontcolor;
  l.ButtonRect = r->buttonrect;
  l.ActiveButtonRect = r->activebuttonrect;
  l.DownButtonRect = r->downbuttonrect;
  l.UnEnabledButtonRect = r->unenabledbuttonrect;
  l.ListBoxName = r->listboxname;
  l.ItemStretchEffect = r->itemstretcheffect;
  l.FocusItemStretchEffect = r->focusitemstretcheffect;
  l.ShowFocus = r->showfocus;
}

// Unskinned: a 17-pixel button inset by 2 at the right. For 120x20 the button is (101,2,118,18)
// and the item area (2,2,100,18). Skinned: dw is the growth over the skin width; the button shifts
// right by dw only when it lies in the right-anchored part (left at or past skin width minus
// RTPoint.x). Heights stretch only when not using the skin size. The edit is centred vertically in
// the item area.
void TskSkinCustomComboBox::CalcRects()
{
  const int w = GetWidth(), h = GetHeight();
  if (FIndex == -1 || FToolButtonStyle) {
    FButtonRect = Rect(w - 19, 2, w - 2, h - 2);
    FItemRect = Rect(2, 2, FButtonRect.left - 1, h - 2);
  } else {
    const int dw = w - RectWidth(SkinRect);
    FButtonRect = FLook.ButtonRect;
    if (FButtonRect.left >= RectWidth(SkinRect) - RTPoint.x)
      OffsetRect(&FButtonRect, dw, 0);
    FItemRect = ClRect;
    FItemRect.right += dw;
    if (!FUseSkinSize) {
      const int dh = h - RectHeight(SkinRect);
      FButtonRect.bottom += dh;
      FItemRect.bottom += dh;
    }
  }
  if (FEdit) {
    AdjustEditHeight();
    FEdit->SetBounds(FItemRect.left, FItemRect.top + RectHeight(FItemRect) / 2 - FEdit->GetHeight() / 2,
                     RectWidth(FItemRect), FEdit->GetHeight());
  }
}

// With FUseSkinSize the base class decides the size. Otherwise the size is kept as given, and only
// the right anchor and client rectangle are stretched by the width difference from the skin. There
// is no skin (FIndex -1) or ResizeMode is -1 in the early-return case.
void TskSkinCustomComboBox::CalcSize(int& W, int& H)
{
  if (FUseSkinSize) {
    TskSkinCustomControl::CalcSize(W, H);
    return;
  }
  if (FIndex == -1 || ResizeMode == -1)
    return;
  NewLTPoint = LTPoint;
  NewRTPoint = Point(W + RTPoint.x - RectWidth(SkinRect), RTPoint.y);
  NewClRect = ClRect;
  NewClRect.right += W - RectWidth(SkinRect);
}

void TskSkinCustomComboBox::SetControlRegion()
{
  if (FUseSkinSize)
    TskSkinCustomControl::SetControlRegion();
}

void TskSkinCustomComboBox::ChangeSkinData()
{
  TskSkinCustomControl::ChangeSkinData();
  CalcRects();
  if (FEdit)
    SetEditFont();
  Repaint();
  if (FListBox) {
    // The popup takes the list skin named in this combo's skin, or none when the combo is
    // unskinned.
    FListBox->SetSkinDataName(FIndex == -1 ? String() : FLook.ListBoxName);
    FListBox->SetSkinData(FSkinData);
    if (!FSkinData || FIndex == -1)
      FListBox->ChangeSkinData();
    FListBox->UpdateScrollBars();
  }
  // Rectangles are worked out again after the popup has taken the new skin.
  CalcRects();
  // With an edit and a skin, the control is resized to whatever CalcSize allows for the current
  // size.
  if (FEdit && FIndex != -1) {
    int w = GetWidth(), h = GetHeight();
    CalcSize(w, h);
    if (w != GetWidth() || h != GetHeight())
      SetBounds(GetLeft(), GetTop(), w, h);
  }
}

// Takes the disabled color from the skin's "edit" control record, or clGrayText when unskinned or
// when no such record exists.
TColor TskSkinCustomComboBox::GetDisabledFontColor()
{
  if (FIndex != -1) {
    const int i = FindSkinControlIndex(FSkinData, "edit");
    if (auto* r = dynamic_cast<TskDataSkinEditControl*>(SkinControlRecord(FSkinData, i)))
      return r->disabledfontcolor;
  }
  return clGrayText;
}

// --- the list --------------------------------------------------------------------------------

void TskSkinCustomComboBox::DropDown()
{
  // An empty list never opens.
  if (!FListBox || GetItems()->GetCount() == 0)
    return;
  FListEntered = false;
  if (FTimerMode != 0)
    StopScrollTimer();
  // OnDropDown may free the combo or empty the items, so both are checked again after it runs.
  if (!Fire(OnDropDown))
    return;
  if (GetItems()->GetCount() == 0)
    return;
  // A list width of 0 means the combo's own width.
  const int width = FListBoxWidth == 0 ? GetWidth() : FListBoxWidth;
  // Height fits at most FDropDownCount rows.
  const int height = FListBox->CalcHeight(std::min(GetItems()->GetCount(), FDropDownCount));
  FListBox->SetBounds(FListBox->GetLeft(), FListBox->GetTop(), width, height);
  // The list goes just below the combo, converted from parent client to screen coordinates.
  TPoint p = Point(GetLeft(), GetTop() + GetHeight());
  if (GetParent())
    p = GetParent()->ClientToScreen(p);
  TRect work = Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  GetMonitorArea(HandleAllocated() ? GetHandle() : nullptr, true, work);
  // It flips above the combo when it would pass the bottom of the work area. Example: screen y
  // 720, combo height 20, list 150, bottom 768 gives 870 > 768, so p.y becomes 720 - 20 - 150 =
  // 550.
  if (p.y + height > work.bottom)
    p.y = p.y - GetHeight() - height;
  if (FEdit && FEdit->CanFocus())
    FEdit->SetFocus();
  // Remembered so a cancelled close can put the selection back.
  FSavedItemIndex = FListBox->GetItemIndex();
  if (FListBox->GetItemIndex() == 0 && GetItems()->GetCount() >= 2) {
    FListBox->SetItemIndex(1);
    FListBox->SetItemIndex(0);
  }
  FDroppedDown = true;
  if (FToolButtonStyle)
    Repaint();
  // Scrolls so the selected item is the top row.
  FListBox->SetTopIndex(FListBox->GetItemIndex());
  // ShowAt may pump messages during the fade, and a handler may free the combo.
  std::shared_ptr<bool> alive = FAlive;
  FListBox->ShowAt(p);
  if (*alive && FListBox)
    FListBox->UpdateScrollBars();
}

void TskSkinCustomComboBox::CloseUp(bool Accept)
{
  // Closing a list that is not shown does nothing.
  if (!FListBox || !FListBox->GetVisible())
    return;
  std::shared_ptr<bool> alive = FAlive;
  FListBox->HideList();
  const int index = FListBox->GetItemIndex();
  bool fired = false;
  // With nothing selected, the index from before the drop-down is restored.
  if (index < 0) {
    FListBox->SetItemIndex(FSavedItemIndex);
  } else if (index < GetItems()->GetCount() && Accept) {
    if (FEdit) {
      FEdit->SetText(GetItems()->Get(index));
      if (!*alive)
        return;
      if (FEdit)
        FEdit->SelectAll();
    } else {
      SetText(GetItems()->Get(index));
      if (!*alive)
        return;
      Repaint();
    }
    fired = true;
  } else {
    FListBox->SetItemIndex(FSavedItemIndex);
  }
  FDroppedDown = false;
  Repaint();
  // Click and Change fire only when an item was taken; OnCloseUp fires on every accepted close,
  // even one with no selection.
  if (fired) {
    if (!FireClick())
      return;
    Change();
    if (!*alive)
      return;
  }
  if (Accept)
    Fire(OnCloseUp);
}

// With Fire the move goes through SetItemIndex (text, Click, Change); without it only the open
// list's highlight moves. An index of 0 or -1 does not move.
void TskSkinCustomComboBox::ListUp(bool Fire)
{
  const int i = FListBox->GetItemIndex();
  if (i <= 0)
    return;
  if (Fire)
    SetItemIndex(i - 1);
  else
    FListBox->SetItemIndex(i - 1);
}

void TskSkinCustomComboBox::ListDown(bool Fire)
{
  const int i = FListBox->GetItemIndex();
  // With an index of -1 the move goes to item 0. An empty list returns because -1 >= -1.
  if (i >= GetItems()->GetCount() - 1)
    return;
  if (Fire)
    SetItemIndex(i + 1);
  else
    FListBox->SetItemIndex(i + 1);
}

void TskSkinCustomComboBox::ListPageUp(bool Fire)
{
  // Steps back FDropDownCount + 1 rows, clamped to 0. With index 10 and count 8, the move goes to
  // 1.
  const int i = std::max(0, FListBox->GetItemIndex() - FDropDownCount - 1);
  if (Fire)
    SetItemIndex(i);
  else
    FListBox->SetItemIndex(i);
}

void TskSkinCustomComboBox::ListPageDown(bool Fire)
{
  // Steps forward FDropDownCount - 1 rows, clamped to the last item. With index 2 and count 8, the
  // move goes to 9.
  const int i = std::min(GetItems()->GetCount() - 1, FListBox->GetItemIndex() + FDropDownCount - 1);
  if (Fire)
    SetItemIndex(i);
  else
    FListBox->SetItemIndex(i);
}

void TskSkinCustomComboBox::SearchItem(const String& Chars)
{
  if (!FListBox || !FListBox->GetListBox()->HandleAllocated())
    return;
  String s = Chars;
  // With auto-complete, keys typed less than 500 ms apart build up one prefix; a longer pause
  // starts a new one.
  if (FAutoComplete) {
    const DWORD now = GetMessageClock().Now();
    if (now - FTimeStamp >= 500)
      FFilter.clear();
    FTimeStamp = now;
    FFilter += s;
    s = FFilter;
  }
  if (s.empty())
    return;
  // A single character searches on from the current item; a longer prefix searches from the start.
  // LB_FINDSTRING matches a prefix without regard to case.
  const WPARAM start = s.size() == 1 ? static_cast<WPARAM>(GetItemIndex()) : static_cast<WPARAM>(-1);
  const LRESULT found = SendMessage(FListBox->GetListBox()->GetHandle(), LB_FINDSTRING, start,
                                    reinterpret_cast<LPARAM>(s.c_str()));
  if (found >= 0)
    SetItemIndex(static_cast<int>(found));
}

void TskSkinCustomComboBox::ListWindowProcHook(TMessage& Message)
{
  switch (Message.Msg) {
  // A press in the list moves capture to the combo window, so the drag and release arrive at the
  // combo's MouseMove and MouseUp.
  case WM_LBUTTONDOWN:
    FCaptured = true;
    FListEntered = true;
    SetCapture(GetHandle());
    return;
  case WM_LBUTTONUP:
  // The other button messages are swallowed so the list does not act on them.
  case WM_RBUTTONDOWN:
  case WM_RBUTTONUP:
  case WM_MBUTTONDOWN:
  case WM_MBUTTONUP:
    return;
  case WM_MOUSEACTIVATE:
    // The result is set but the message still goes on to the list's own procedure.
    Message.Result = MA_NOACTIVATE;
    break;
  }
  FSavedListProc(Message);
}

void TskSkinCustomComboBox::DropListMouseMove(TObject*, TShiftState, int X, int Y)
{
  const int i = FListBox->ItemAtPos(Point(X, Y), true);
  // The index is checked against the items because the position may not lie on any item.
  if (i >= 0 && i < GetItems()->GetCount())
    FListBox->SetItemIndex(i);
}

// y is in the inner list's client coordinates. Above or below the list, with a scroll bar and
// after the cursor has entered the list, the timer runs in mode 1 (up) or mode 2 (down). Inside,
// the timer stops and the row under the cursor is selected; X is fixed at 1, so only the vertical
// position counts.
void TskSkinCustomComboBox::TrackListDrag()
{
  TskListBox* inner = FListBox->GetListBox();
  if (!inner->HandleAllocated())
    return;
  POINT cursor{};
  GetCursorPos(&cursor);
  const int y = inner->ScreenToClient(Point(cursor.x, cursor.y)).y;
  const bool bar = FListBox->GetScrollBar() != nullptr;
  if (y < 0 && bar && FListEntered) {
    if (FTimerMode != 1) {
      FTimerMode = 1;
      StartScrollTimer();
    }
  } else if (y > inner->GetHeight() && bar && FListEntered) {
    if (FTimerMode != 2) {
      FTimerMode = 2;
      StartScrollTimer();
    }
  } else if (y >= 0 && y <= inner->GetHeight()) {
    if (FTimerMode != 0)
      StopScrollTimer();
    DropListMouseMove(inner, 0, 1, y);
    FListEntered = true;
  }
}

void TskSkinCustomComboBox::StartScrollTimer()
{
  // Killing the timer first restarts the 25 ms interval.
  KillTimer(GetHandle(), ScrollTimer);
  SetTimer(GetHandle(), ScrollTimer, 25, nullptr);
}

void TskSkinCustomComboBox::StopScrollTimer()
{
  if (HandleAllocated())
    KillTimer(GetHandle(), ScrollTimer);
  FTimerMode = 0;
}

void TskSkinCustomComboBox::CancelMode(TObject* Sender)
{
  // CM_CANCELMODE names the control taking over. The list stays open when that is the combo or one
  // of its list parts, and closes unaccepted for any other control or for none.
  if (Sender && (Sender == this || Sender == FListBox || Sender == FListBox->GetListBox() ||
                 (FListBox->GetScrollBar() && Sender == ScrollBarControl(FListBox->GetScrollBar())) ||
                 (FListBox->GetHScrollBar() && Sender == ScrollBarControl(FListBox->GetHScrollBar()))))
    return;
  CloseUp(false);
}

// --- keyboard and mouse ----------------------------------------------------------------------

void TskSkinCustomComboBox::KeyDown(Word& Key, TShiftState Shift)
{
  TskSkinCustomControl::KeyDown(Key, Shift);
  // With an edit, the edit handles the keys.
  if (FEdit)
    return;
  const bool alt = (Shift & ssAlt) != 0;
  switch (Key) {
  case VK_RETURN:
    if (FListBox->GetVisible())
      CloseUp(true);
    break;
  case VK_ESCAPE:
    if (FListBox->GetVisible())
      CloseUp(false);
    break;
  case VK_PRIOR: ListPageUp(true); break;
  case VK_NEXT: ListPageDown(true); break;
  case VK_LEFT:
  // Alt with Up or Left closes the list; Alt with Down or Right opens it. Without Alt the keys
  // move the selection and fire events.
  case VK_UP:
    if (!alt)
      ListUp(true);
    else if (FListBox->GetVisible())
      CloseUp(false);
    break;
  case VK_RIGHT:
  case VK_DOWN:
    if (!alt)
      ListDown(true);
    else if (!FListBox->GetVisible())
      DropDown();
    break;
  }
}

void TskSkinCustomComboBox::KeyPress(char& Key)
{
  TskSkinCustomControl::KeyPress(Key);
  if (!FEdit && Key != 0)
    SearchItem(String(1, Key));
}

void TskSkinCustomComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  TskSkinCustomControl::MouseDown(Button, Shift, X, Y);
  // Without an edit the combo takes focus itself on a click.
  if (!FEdit && !Focused() && CanFocus())
    SetFocus();
  if (Button != mbLeft)
    return;
  // A press on the button, on the item area when there is no edit, or anywhere in tool-button
  // style toggles the list.
  if (FButtonMouseIn || (!FEdit && PtInRect(&FItemRect, Point(X, Y))) || FToolButtonStyle) {
    FButtonDown = true;
    Repaint();
    if (!FListBox->GetVisible()) {
      // Capture is flagged before the drop-down, so dragging straight into the list is tracked.
      // FListEntered starts false, so a release before entering the list leaves it open.
      FListEntered = false;
      FCaptured = true;
      DropDown();
    } else {
      CloseUp(false);
    }
  } else if (FListBox->GetVisible()) {
    CloseUp(false);
  }
}

void TskSkinCustomComboBox::MouseMove(TShiftState Shift, int X, int Y)
{
  TskSkinCustomControl::MouseMove(Shift, X, Y);
  // While captured, list tracking replaces the button hover check.
  if (FCaptured) {
    TrackListDrag();
    return;
  }
  const bool in = PtInRect(&FButtonRect, Point(X, Y)) != 0;
  if (in != FButtonMouseIn) {
    FButtonMouseIn = in;
    Repaint();
  }
}

void TskSkinCustomComboBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  std::shared_ptr<bool> alive = FAlive;
  // Closes with acceptance only when the release is over the inner list's window. CloseUp fires
  // events, so the flag is checked before touching members again.
  if (FCaptured && FListEntered) {
    ReleaseCapture();
    FCaptured = false;
    if (FTimerMode != 0)
      StopScrollTimer();
    POINT cursor{};
    GetCursorPos(&cursor);
    const HWND under = WindowFromPoint(cursor);
    TskListBox* inner = FListBox->GetListBox();
    CloseUp(inner->HandleAllocated() && under == inner->GetHandle());
    if (!*alive)
      return;
  } else {
    FCaptured = false;
  }
  TskSkinCustomControl::MouseUp(Button, Shift, X, Y);
  if (FButtonDown) {
    FButtonDown = false;
    Repaint();
  }
}

void TskSkinCustomComboBox::CMMouseEnter(TMessage& Message)
{
  TskSkinCustomControl::CMMouseEnter(Message);
  FMouseIn = true;
  // The hot font color and repaint apply only when the skin has an active look or in tool-button
  // style, and the font is left alone while the edit has focus.
  if (FEdit && FIndex != -1 && !IsNullRect(FLook.ActiveSkinRect) && !FEdit->Focused())
    FEdit->GetFont()->SetColor(FLook.ActiveFontColor);
  if ((FIndex != -1 && !IsNullRect(FLook.ActiveSkinRect)) || FToolButtonStyle)
    Invalidate();
}

void TskSkinCustomComboBox::CMMouseLeave(TMessage& Message)
{
  TskSkinCustomControl::CMMouseLeave(Message);
  FMouseIn = false;
  if (FButtonMouseIn) {
    FButtonMouseIn = false;
    Repaint();
  }
  if (FEdit && FIndex != -1 && !IsNullRect(FLook.ActiveSkinRect) && !FEdit->Focused())
    FEdit->GetFont()->SetColor(FLook.FontColor);
  if ((FIndex != -1 && !IsNullRect(FLook.ActiveSkinRect)) || FToolButtonStyle)
    Invalidate();
}

void TskSkinCustomComboBox::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
  case CM_WANTSPECIALKEY:
    // Claims the arrow keys so they reach KeyDown instead of moving focus.
    if (Message.WParam >= VK_LEFT && Message.WParam <= VK_DOWN) {
      Message.Result = 1;
      return;
    }
    break;
  case CM_CANCELMODE:
    TskSkinCustomControl::WndProc(Message);
    CancelMode(reinterpret_cast<TObject*>(Message.LParam));
    return;
  case WM_TIMER:
    TskSkinCustomControl::WndProc(Message);
    if (Message.WParam == ScrollTimer) {
      // Each tick moves one item in the timer's direction and stops at either end.
      if (FTimerMode == 1 && FListBox->GetItemIndex() >= 1)
        FListBox->SetItemIndex(FListBox->GetItemIndex() - 1);
      else if (FTimerMode == 2 && FListBox->GetItemIndex() < GetItems()->GetCount() - 1)
        FListBox->SetItemIndex(FListBox->GetItemIndex() + 1);
    }
    return;
  case WM_MOUSEWHEEL:
    if (!FEdit) {
      // With the list hidden the wheel changes the value and fires events; with it open only the
      // highlight moves. The message is not passed on.
      const bool fire = !FListBox->GetVisible();
      if (static_cast<short>(HIWORD(Message.WParam)) > 0)
        ListUp(fire);
      else
        ListDown(fire);
    }
    return;
  case CM_TEXTCHANGED: {
    TskSkinCustomControl::WndProc(Message);
    // Text that came from the edit is not copied back to it. Change fires only for those
    // edit-driven changes, after OnChange.
    if (FEdit && !FUpdatingFromEdit)
      FEdit->SetText(GetText());
    std::shared_ptr<bool> alive = FAlive;
    if (!Fire(OnChange))
      return;
    if (FUpdatingFromEdit)
      Change();
    return;
  }
  case WM_SETFOCUS:
    // With an edit, focus is handed to it and the base class never sees the message.
    if (FEdit) {
      if (FEdit->CanFocus())
        FEdit->SetFocus();
      if (FIndex != -1 && !IsNullRect(FLook.ActiveSkinRect)) {
        FEdit->GetFont()->SetColor(FLook.ActiveFontColor);
        Invalidate();
      }
      return;
    }
    TskSkinCustomControl::WndProc(Message);
    Repaint();
    return;
  case WM_KILLFOCUS:
    TskSkinCustomControl::WndProc(Message);
    // Losing focus closes the list unaccepted when there is no edit.
    if (!FEdit && FListBox && FListBox->GetVisible())
      CloseUp(false);
    Repaint();
    if (FEdit && FIndex != -1 && !IsNullRect(FLook.ActiveSkinRect)) {
      FEdit->GetFont()->SetColor(FLook.FontColor);
      Invalidate();
    }
    return;
  case CM_ENABLEDCHANGED:
    TskSkinCustomControl::WndProc(Message);
    // Disabled uses the skin's disabled color, unskinned uses the default font color, and skinned
    // uses the skin's font color.
    if (FEdit)
      FEdit->GetFont()->SetColor(!GetEnabled() ? GetDisabledFontColor()
                                 : FIndex == -1 ? GetDefaultFont()->GetColor()
                                                : FLook.FontColor);
    Repaint();
    return;
  case WM_SIZE:
    TskSkinCustomControl::WndProc(Message);
    CalcRects();
    return;
  case WM_ERASEBKGND:
    // The whole control is painted into the erase DC, then the edit paints into the same DC
    // through a shifted viewport and clip. Erasing is skipped inside WM_PAINT. The result is
    // always 1, which marks the background as erased.
    if (!InWMPaint && Message.WParam) {
      HDC dc = reinterpret_cast<HDC>(Message.WParam);
      PaintWindow(dc);
      if (FEdit && FEdit->HandleAllocated()) {
        const int saved = SaveDC(dc);
        SetViewportOrgEx(dc, FEdit->GetLeft(), FEdit->GetTop(), nullptr);
        IntersectClipRect(dc, 0, 0, FEdit->GetWidth(), FEdit->GetHeight());
        SendMessage(FEdit->GetHandle(), WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        RestoreDC(dc, saved);
      }
    }
    Message.Result = 1;
    return;
  }
  TskSkinCustomControl::WndProc(Message);
}
