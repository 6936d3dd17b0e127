// TXcCustomListBox: the item store, owner drawing of aligned, wrapped and backgrounded items, and
// the horizontal extent (contract in XcListBox.h).
#include "extctrls/XcListBox.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "extctrls/XcDrawUtils.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/vcl/DragObjects.h"

namespace {

LRESULT Send(HWND H, UINT Msg, WPARAM W = 0, LPARAM L = 0) { return SendMessageA(H, Msg, W, L); }

// The default store factory that GetItemsClass returns.
std::unique_ptr<TXcListBoxStrings> MakeListBoxStrings(TCustomListBox* ListBox)
{
  return std::make_unique<TXcListBoxStrings>(ListBox);
}

// In virtual styles the list box does not store items, so Add, PutObject and Move leave them
// alone.
bool IsVirtualStyle(TListBoxStyle Style) { return Style == lbVirtual || Style == lbVirtualOwnerDraw; }

}  // namespace

// ---------- item store ----------

TXcListBoxStrings::TXcListBoxStrings(TCustomListBox* AListBox)
    : TListBoxStrings(AListBox), FInternal(std::make_unique<TStringList>())
{
}

TXcListBoxStrings::~TXcListBoxStrings() = default;

bool TXcListBoxStrings::LoadingInternal() const
{
  // True only while the list box is loading with the internal list in use; edits then go to
  // FInternal instead of the window.
  return FUseInternal && FListBox != nullptr && (FListBox->GetComponentState() & csLoading) != 0;
}

void TXcListBoxStrings::DetachProvider() const
{
  // Changing items through the store ends the data link: the consumer's provider is set to null.
  if (FListBox != nullptr && FListBox->GetProvider() != nullptr) FListBox->GetProvider()->SetProvider(nullptr);
}

String TXcListBoxStrings::Get(int Index) const
{
  // With the internal list in use, reads always come from FInternal, also outside loading.
  if (FUseInternal) return FInternal->Get(Index);
  return TListBoxStrings::Get(Index);
}

int TXcListBoxStrings::GetCount() const
{
  // While DestroyWnd runs with FDestroyCount raised, an internal store reports no items and Clear
  // does nothing, so tearing down the window neither copies nor empties them.
  if (FUseInternal) return FDestroyCount > 0 ? 0 : FInternal->GetCount();
  return TListBoxStrings::GetCount();
}

TObject* TXcListBoxStrings::GetObject(int Index) const
{
  if (FUseInternal) return FInternal->GetObject(Index);
  return TListBoxStrings::GetObject(Index);
}

void TXcListBoxStrings::Put(int Index, const String& S)
{
  DetachProvider();
  TListBoxStrings::Put(Index, S);
}

void TXcListBoxStrings::PutObject(int Index, TObject* AObject)
{
  // Index -1 is ignored.
  if (Index == -1) return;
  if (FListBox != nullptr && IsVirtualStyle(FListBox->GetStyle())) return;
  DetachProvider();
  TListBoxStrings::PutObject(Index, AObject);
}

int TXcListBoxStrings::Add(const String& S)
{
  if (LoadingInternal()) return FInternal->Add(S);
  // A virtual-style list refuses the item and returns -1.
  if (FListBox != nullptr && IsVirtualStyle(FListBox->GetStyle())) return -1;
  DetachProvider();
  return TListBoxStrings::Add(S);
}

void TXcListBoxStrings::Insert(int Index, const String& S)
{
  if (LoadingInternal()) {
    FInternal->Insert(Index, S);
    return;
  }
  DetachProvider();
  TListBoxStrings::Insert(Index, S);
}

void TXcListBoxStrings::Delete(int Index)
{
  if (LoadingInternal()) {
    FInternal->Delete(Index);
    return;
  }
  DetachProvider();
  TListBoxStrings::Delete(Index);
}

void TXcListBoxStrings::Clear()
{
  if (FUseInternal && FDestroyCount > 0) return;
  if (LoadingInternal()) {
    FInternal->Clear();
    return;
  }
  DetachProvider();
  TListBoxStrings::Clear();
}

int TXcListBoxStrings::IndexOf(const String& S) const
{
  if (FUseInternal) return FInternal->IndexOf(S);
  return TListBoxStrings::IndexOf(S);
}

void TXcListBoxStrings::Move(int CurIndex, int NewIndex)
{
  if (LoadingInternal()) {
    FInternal->Move(CurIndex, NewIndex);
    return;
  }
  if (FListBox != nullptr && IsVirtualStyle(FListBox->GetStyle())) return;
  // Moving an item onto itself changes nothing.
  if (CurIndex == NewIndex) return;
  TStringsUpdate Update(this);
  const String Text = Get(CurIndex);
  TObject* Data = GetObject(CurIndex);
  // The slot's object is cleared before Delete and put back with the text at NewIndex, which
  // counts positions after the deletion: moving 0 to 2 in a, b, c gives b, c, a.
  PutObject(CurIndex, nullptr);
  Delete(CurIndex);
  InsertObject(NewIndex, Text, Data);
}

void TXcListBoxStrings::SetUpdateState(bool Updating)
{
  // The update state is recorded here as well as passed on to the base.
  FUpdating = Updating;
  TListBoxStrings::SetUpdateState(Updating);
}

// ---------- background ----------

TXcListBoxBackground::TXcListBoxBackground() : FImage(std::make_unique<TBitmap>()) {}

void TXcListBoxBackground::Assign(TPersistent* Source)
{
  // Copies the image, fill mode and visibility without firing OnChange; other sources go to
  // TPersistent::Assign.
  auto* Other = dynamic_cast<TXcListBoxBackground*>(Source);
  if (Other == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  FImage->Assign(Other->FImage.get());
  FFillMode = Other->FFillMode;
  FVisible = Other->FVisible;
}

void TXcListBoxBackground::Changed()
{
  if (OnChange) OnChange(this);
}

void TXcListBoxBackground::SetImage(TBitmap* Value)
{
  // The image always reports a change, even when it is the same; fill mode and visibility report
  // only real changes.
  FImage->Assign(Value);
  Changed();
}

void TXcListBoxBackground::SetFillMode(TXcListboxFillMode Value)
{
  if (Value == FFillMode) return;
  FFillMode = Value;
  Changed();
}

void TXcListBoxBackground::SetVisible(bool Value)
{
  if (Value == FVisible) return;
  FVisible = Value;
  Changed();
}

// ---------- the list box ----------

TXcCustomListBox::TXcCustomListBox(TComponent* AOwner) : TXcExCustomListBox(AOwner)
{
  // The data consumer's change and sub-service events are routed to the list box.
  FProvider = XcCreate<TXcDataConsumer>(this, std::vector<int>{1, 3});
  FProvider->OnChanging = [this](TXcDataConsumer* S, TXcConsumerChange R) { ProviderChanging(S, R); };
  FProvider->OnChanged = [this](TXcDataConsumer* S, TXcConsumerChange R) { ProviderChanged(S, R); };
  FProvider->AfterCreateSubSvc = [this](TXcDataConsumer* S, TXcDataConsumerAggregatedObject* Svc) {
    ProviderSubSvcCreated(S, Svc);
  };
  // The view of the provider's rows, shown while FProviderActive is set.
  FConsumerStrings = std::make_unique<TXcConsumerStrings>(FProvider);
  std::unique_ptr<TXcListBoxStrings> Store = GetItemsClass()(this);
  // The store made by GetItemsClass is tied to this list box before ReplaceItems takes ownership.
  Store->SetListBox(this);
  ReplaceItems(std::move(Store));
  FBackground = std::make_unique<TXcListBoxBackground>();
  FBackground->OnChange = [this](TObject* Sender) { BackgroundPictureChanged(Sender); };
}

TXcCustomListBox::~TXcCustomListBox()
{
  Destroying();
  // The window goes while every part of the list box still exists.
  DestroyHandle();
  // The background and the consumer's strings go before the consumer they read from.
  FBackground.reset();
  FConsumerStrings.reset();
  // FProvider is nulled before the consumer is freed, and errors from the free are swallowed so
  // the destructor finishes.
  TXcDataConsumer* Consumer = std::exchange(FProvider, nullptr);
  try {
    XcFree(Consumer);
  } catch (...) {
  }
}

TXcListBoxStringsClass TXcCustomListBox::GetItemsClass() { return MakeListBoxStrings; }

void TXcCustomListBox::ItemsChanged() { Changed(); }

void TXcCustomListBox::DoGetText(int Index, String& Text)
{
  if (OnGetText) OnGetText(this, Index, Text);
}

TStrings* TXcCustomListBox::GetItemsShowing()
{
  // Provider rows when the data link is active, otherwise the list box's own items.
  if (FProviderActive) return FConsumerStrings.get();
  return TCustomListBox::GetItems();
}

UINT TXcCustomListBox::AlignmentFlag() const
{
  switch (FAlignment) {
  // Passed through the bidirectional flags, so the side is mirrored in right-to-left mode.
  case taRightJustify: return DrawTextBiDiModeFlags(DT_RIGHT);
  case taCenter: return DrawTextBiDiModeFlags(DT_CENTER);
  default: return DrawTextBiDiModeFlags(DT_LEFT);
  }
}

void TXcCustomListBox::Loaded()
{
  TXcExCustomListBox::Loaded();
  ApplyOwnerDrawStyle();
}

void TXcCustomListBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
  TXcExCustomListBox::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Items aligned right or centred depend on the width, so a resize repaints them.
  if (FAlignment != taLeftJustify) Repaint();
}

void TXcCustomListBox::ApplyOwnerDrawStyle()
{
  // Skipped while the form loads; Loaded applies it afterwards.
  if (FormLoading()) return;
  const TListBoxStyle Old = GetStyle();
  TListBoxStyle Style = Old;
  // Multi-line needs per-item heights (owner-draw variable); otherwise any alignment but left
  // needs owner-draw fixed, e.g. centred single-line items give lbOwnerDrawFixed. When neither
  // applies the style is kept as it was, not reset to standard.
  if (FMultiLine)
    Style = lbOwnerDrawVariable;
  else if (FAlignment != taLeftJustify)
    Style = lbOwnerDrawFixed;
  // A visible background needs owner drawing, so standard and virtual styles become owner-draw
  // fixed.
  if (FBackground->GetVisible() && (Style == lbStandard || IsVirtualStyle(Style))) Style = lbOwnerDrawFixed;
  SetStyle(Style);
  // On leaving the standard style the item height is the canvas font height, plus 2 with a focus
  // rectangle, and the items are measured again.
  if (Old == lbStandard && Style != lbStandard) {
    GetCanvas()->GetFont()->Assign(GetFont());
    SetItemHeight(CanvasFontHeight(GetCanvas()) + (FShowFocusRect ? 2 : 0));
    RemeasureItems();
  }
}

void TXcCustomListBox::SetHotTrack(bool Value)
{
  if (Value == FHotTrack) return;
  FHotTrack = Value;
  // With hot tracking the 3D look is off until the mouse enters.
  SetCtl3D(!Value);
}

void TXcCustomListBox::SetAlignment(TAlignment Value)
{
  if (Value == FAlignment) return;
  FAlignment = Value;
  ApplyOwnerDrawStyle();
  Invalidate();
}

void TXcCustomListBox::SetScrollBars(TScrollStyle Value)
{
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  // Scroll bars and sorting are window style bits, so the window is recreated.
  RecreateWnd();
}

void TXcCustomListBox::SetSorted(bool Value)
{
  if (Value == FSorted) return;
  FSorted = Value;
  RecreateWnd();
}

void TXcCustomListBox::SetMultiLine(bool Value)
{
  if (Value == FMultiLine) return;
  FMultiLine = Value;
  ApplyOwnerDrawStyle();
  // Turning multi-line off measures the items again for the horizontal extent.
  if (!Value) {
    RemeasureItems();
    return;
  }
  // Multi-line drops the horizontal scroll bar (both becomes vertical, horizontal becomes none),
  // so the items wrap at the client width and the extent is zero.
  if (FScrollBars == ssBoth) FScrollBars = ssVertical;
  if (FScrollBars == ssHorizontal) FScrollBars = ssNone;
  FExtentWidth = 0;
  if (HandleAllocated()) Send(GetHandle(), LB_SETHORIZONTALEXTENT, 0);
}

void TXcCustomListBox::SetShowFocusRect(bool Value)
{
  if (Value == FShowFocusRect) return;
  FShowFocusRect = Value;
  GetCanvas()->GetFont()->Assign(GetFont());
  // The focus rectangle adds 2 pixels to the item height.
  SetItemHeight(CanvasFontHeight(GetCanvas()) + (Value ? 2 : 0));
  RemeasureItems();
  if (Focused()) Invalidate();
}

void TXcCustomListBox::SetSelectedTextColor(TColor Value)
{
  if (Value == FSelectedTextColor) return;
  FSelectedTextColor = Value;
  Invalidate();
}

void TXcCustomListBox::SetSelectedColor(TColor Value)
{
  if (Value == FSelectedColor) return;
  FSelectedColor = Value;
  Invalidate();
}

void TXcCustomListBox::SetDisabledTextColor(TColor Value)
{
  if (Value == FDisabledTextColor) return;
  FDisabledTextColor = Value;
  Invalidate();
}

void TXcCustomListBox::BackgroundPictureChanged(TObject*)
{
  // Showing or hiding the picture can change the owner-draw style.
  ApplyOwnerDrawStyle();
  Invalidate();
}

// ---------- window ----------

void TXcCustomListBox::CreateParams(TCreateParams& Params)
{
  TXcExCustomListBox::CreateParams(Params);
  // The scroll bar bits are rebuilt from FScrollBars alone.
  Params.Style &= ~(WS_HSCROLL | WS_VSCROLL);
  switch (FScrollBars) {
  case ssHorizontal: Params.Style |= WS_HSCROLL; break;
  case ssVertical: Params.Style |= WS_VSCROLL; break;
  case ssBoth: Params.Style |= WS_HSCROLL | WS_VSCROLL; break;
  default: break;
  }
  if (FSorted) Params.Style |= LBS_SORT;
  if (FProviderActive) {
    // With the data link active, rows are drawn by DrawProviderItem: sorting, stored strings and
    // no-data are removed and owner-draw fixed is ensured.
    Params.Style &= ~(LBS_SORT | LBS_HASSTRINGS | LBS_NODATA);
    if ((Params.Style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) == 0) Params.Style |= LBS_OWNERDRAWFIXED;
  }
}

void TXcCustomListBox::CreateWnd()
{
  // Outside loading the style decides: multi-line only with owner-draw variable, and left
  // alignment in standard and virtual styles.
  if (!FormLoading()) {
    if (GetStyle() != lbOwnerDrawVariable) FMultiLine = false;
    if (GetStyle() == lbStandard || IsVirtualStyle(GetStyle())) FAlignment = taLeftJustify;
  }
  // A new window starts unscrolled.
  FScrollOffset = 0;
  TXcExCustomListBox::CreateWnd();
  SyncProviderItemCount();
  RemeasureIfScrollable();
}

void TXcCustomListBox::DestroyWnd()
{
  // The canvas must not keep a device context of the window that goes.
  static_cast<TControlCanvas*>(GetCanvas())->FreeHandle();
  // Without the data link and without the internal list, the list box's own teardown runs.
  if (!FProviderActive && !ItemStore()->FUseInternal) {
    TXcExCustomListBox::DestroyWnd();
    return;
  }
  // The window holds only placeholders for the provider's rows; the own items wait in the
  // internal list, so nothing of the window is kept.
  TXcListBoxStrings* Store = ItemStore();
  // The list box's own teardown is bypassed; FDestroyCount is raised around the window's
  // destruction and brought back also when it throws, never below zero.
  ++Store->FDestroyCount;
  try {
    TWinControl::DestroyWnd();
  } catch (...) {
    Store->FDestroyCount = std::max(0, Store->FDestroyCount - 1);
    throw;
  }
  Store->FDestroyCount = std::max(0, Store->FDestroyCount - 1);
}

void TXcCustomListBox::SuspendRedraw()
{
  // Nothing is painted until ResumeRedraw.
  if (HandleAllocated()) Send(GetHandle(), WM_SETREDRAW, 0);
}

void TXcCustomListBox::ResumeRedraw()
{
  if (!HandleAllocated()) return;
  Send(GetHandle(), WM_SETREDRAW, 1);
  const RECT R{0, 0, GetWidth(), GetHeight()};
  // The whole client area is invalidated, so the picture is painted fresh after the held changes.
  InvalidateRect(GetHandle(), &R, TRUE);
}

void TXcCustomListBox::WndProc(TMessage& Message)
{
  bool RemeasureAfter = false;
  switch (Message.Msg) {
  // The canvas takes the font only after the window has it, then the items are measured again when
  // there is a horizontal scroll bar.
  case WM_SETFONT:
    InheritedWndProc(Message);
    GetCanvas()->GetFont()->Assign(GetFont());
    RemeasureIfScrollable();
    return;
  case LB_ADDSTRING:
  case LB_INSERTSTRING:
    // Items that wrap at the client width have no horizontal extent.
    if (Message.LParam != 0 && HandleAllocated() && !WrapsAtClientWidth()) {
      GetCanvas()->GetFont()->Assign(GetFont());
      const String S = reinterpret_cast<const char*>(Message.LParam);
      const int W = static_cast<std::uint16_t>(GetCanvas()->TextWidth(S + " "));
      if (W > FExtentWidth) FExtentWidth = W;
      Send(GetHandle(), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(FExtentWidth));
    }
    break;
  // When the item being deleted is as wide as the extent, the items are measured again after the
  // deletion: with extent 120 an item measuring 120 triggers it, one measuring 80 does not; an
  // index out of range also triggers it.
  case LB_DELETESTRING: {
    TStrings* Shown = GetItemsShowing();
    const int Index = static_cast<int>(Message.WParam);
    int W = FExtentWidth;
    if (Index >= 0 && Index < Shown->GetCount()) {
      GetCanvas()->GetFont()->Assign(GetFont());
      W = GetCanvas()->TextWidth(Shown->Get(Index) + " ");
    }
    RemeasureAfter = W == FExtentWidth;
    break;
  }
  case LB_RESETCONTENT:
    // Only the window's extent is cleared; FExtentWidth keeps its value.
    if (HandleAllocated()) Send(GetHandle(), LB_SETHORIZONTALEXTENT, 0);
    break;
  default: break;
  }

  // The data link handles its own messages first; a message it takes skips the rest, including the
  // later measuring.
  if (FProviderActive && ProviderMessage(Message)) return;
  switch (Message.Msg) {
  case LB_ADDSTRING: LBAddString(Message); break;
  case LB_INSERTSTRING: LBInsertString(Message); break;
  case LB_DELETESTRING: LBDeleteString(Message); break;
  case WM_HSCROLL: ScrollMessage(Message, OnHorizontalScroll, true); break;
  case WM_VSCROLL: ScrollMessage(Message, OnVerticalScroll, false); break;
  case CN_CTLCOLORLISTBOX:
    InheritedWndProc(Message);
    // The space below the items keeps the picture the background erase painted there.
    if (FBackground->DoDraw()) Message.Result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    break;
  case CN_KEYDOWN:
    // With a picture, redraw is held while an arrow key is handled and the client area is
    // invalidated afterwards, also when handling throws.
    if (FBackground->DoDraw() && Message.Result == 0 && Message.WParam >= VK_LEFT && Message.WParam <= VK_DOWN) {
      SuspendRedraw();
      try {
        InheritedWndProc(Message);
      } catch (...) {
        ResumeRedraw();
        throw;
      }
      ResumeRedraw();
    } else {
      InheritedWndProc(Message);
    }
    break;
  default: InheritedWndProc(Message); break;
  }
  // Runs after the base has deleted the string, so the widest remaining item sets the extent.
  if (RemeasureAfter) RemeasureIfScrollable();
}

void TXcCustomListBox::CNCommand(TMessage& Message)
{
  // The selection-cancel notification of the list box (the window-moved message keeps its
  // own handling).
  if (HIWORD(Message.WParam) == LBN_SELCANCEL) {
    if (OnSelectCancel) OnSelectCancel(this);
    return;
  }
  TXcExCustomListBox::CNCommand(Message);
}

void TXcCustomListBox::LBAddString(TMessage& Message)
{
  // The string is measured without a width limit and widens the extent before the base stores it;
  // OnAddString and OnChange fire after it is stored.
  const String S = Message.LParam != 0 ? String(reinterpret_cast<const char*>(Message.LParam)) : String();
  if (!WrapsAtClientWidth() && HandleAllocated()) {
    int W = 0, H = 0;
    MeasureText(S, 0, W, H);
    if (W > FExtentWidth) SetExtentWidth(W);
  }
  InheritedWndProc(Message);
  if (OnAddString) OnAddString(this, S);
  if (OnChange) OnChange(this);
}

void TXcCustomListBox::LBInsertString(TMessage& Message)
{
  // Inserting fires neither OnAddString nor OnChange.
  const String S = Message.LParam != 0 ? String(reinterpret_cast<const char*>(Message.LParam)) : String();
  if (!WrapsAtClientWidth() && HandleAllocated()) {
    int W = 0, H = 0;
    MeasureText(S, 0, W, H);
    if (W > FExtentWidth) SetExtentWidth(W);
  }
  InheritedWndProc(Message);
}

void TXcCustomListBox::LBDeleteString(TMessage& Message)
{
  TStrings* Shown = GetItemsShowing();
  const int Index = static_cast<int>(Message.WParam);
  const bool Exists = Index >= 0 && Index < Shown->GetCount();
  // The text is taken before the base deletes it; OnDeleteString gets it before the deletion
  // happens.
  const String Text = Exists ? Shown->Get(Index) : String();
  int W = FExtentWidth;
  const bool Measure = !WrapsAtClientWidth();
  if (Measure && Exists) {
    int H = 0;
    MeasureText(Text, 0, W, H);
  }
  if (OnDeleteString && Exists) OnDeleteString(this, Text);
  InheritedWndProc(Message);
  // A deleted item as wide as the extent means the extent is measured again from the rest.
  if (Measure && W == FExtentWidth) RemeasureItems();
  if (OnChange) OnChange(this);
}

void TXcCustomListBox::ScrollMessage(TMessage& Message, const TXcScrollEvent& Event, bool Horizontal)
{
  const bool Draw = FBackground->DoDraw();
  if (Draw) SuspendRedraw();
  struct TResume {
    TXcCustomListBox* Self;
    bool Active;
    ~TResume()
    {
      if (Active) Self->ResumeRedraw();
    }
  } Resume{this, Draw};
  if (Event) {
    const TWMScroll Scroll{Message.Msg, LOWORD(Message.WParam), HIWORD(Message.WParam),
                           reinterpret_cast<HWND>(Message.LParam), 0};
    bool DontScroll = false;
    Event(this, Scroll, DontScroll);
    // A handler that sets DontScroll keeps the message from the list box.
    if (DontScroll) return;
  }
  InheritedWndProc(Message);
  if (!Horizontal) return;
  // Only horizontal scrolling with a picture and a positive extent keeps a picture offset;
  // otherwise it is reset to 0.
  if (!Draw || FExtentWidth < 1) {
    FScrollOffset = 0;
    return;
  }
  SCROLLINFO Info;
  Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  if (!GetScrollInfo(GetHandle(), SB_HORZ, &Info)) return;
  // A range without a maximum has nothing to scroll through.
  if (Info.nMax == 0) {
    FScrollOffset = 0;
    return;
  }
  // The offset scales the scroll position to the extent: extent 400, range maximum 200, position
  // 50 give 400 / 200 × 50 = 100 pixels.
  FScrollOffset = static_cast<int>(std::nearbyint(static_cast<double>(FExtentWidth) / Info.nMax * Info.nPos));
}

// ---------- measuring ----------

bool TXcCustomListBox::WrapsAtClientWidth() const { return FMultiLine && (FScrollBars == ssNone || FScrollBars == ssVertical); }

void TXcCustomListBox::MeasureText(const String& Text, int Limit, int& Width, int& Height)
{
  TCanvas* Canvas = GetCanvas();
  Canvas->GetFont()->Assign(GetFont());
  // Limit 0 means no width limit; otherwise 2 pixels are taken off for the inset used when
  // drawing.
  RECT R{0, 0, Limit == 0 ? INT_MAX : Limit - 2, 1};
  DrawTextOnDC(Canvas->GetHandle(), Text, -1, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | AlignmentFlag(), R);
  Width = R.right + 4;
  // The height is at most 255 and never less than the item height: three wrapped lines of 16
  // pixels give 48 with an item height of 18.
  Height = std::max(std::min(static_cast<int>(R.bottom), 255), GetItemHeight());
}

void TXcCustomListBox::MeasureItem(int Index, int& Height)
{
  TStrings* Shown = GetItemsShowing();
  // The base measures when a handler is assigned, when single-line items have no data link, or
  // when the index is outside the shown items.
  if (OnMeasureItem || (!FMultiLine && !FProviderActive) || Index < 0 || Index >= Shown->GetCount()) {
    TXcExCustomListBox::MeasureItem(Index, Height);
    return;
  }
  if (FProviderActive) {
    int W = 0;
    MeasureProviderItem(Index, W, Height);
    return;
  }
  int W = 0;
  MeasureText(Shown->Get(Index), WrapsAtClientWidth() ? GetClientWidth() : 0, W, Height);
}

// Each shown item is measured; in multi-line mode each row gets its own height, and the widest
// item sets the extent unless items wrap.
void TXcCustomListBox::RemeasureItems()
{
  if (!HandleAllocated()) return;
  const int Limit = WrapsAtClientWidth() ? GetClientWidth() : 0;
  TStrings* Shown = GetItemsShowing();
  int Widest = 0;
  for (int I = 0; I < Shown->GetCount(); ++I) {
    int W = 0, H = 0;
    if (FProviderActive) {
      MeasureProviderItem(I, W, H);
    } else {
      MeasureText(Shown->Get(I), Limit, W, H);
    }
    if (FMultiLine) Send(GetHandle(), LB_SETITEMHEIGHT, static_cast<WPARAM>(I), MAKELONG(H, 0));
    Widest = std::max(Widest, W);
  }
  if (!WrapsAtClientWidth()) SetExtentWidth(Widest);
}

void TXcCustomListBox::SetExtentWidth(int Value)
{
  // Wrapping items keep no extent; an unchanged value sends nothing.
  if (WrapsAtClientWidth() || Value == FExtentWidth) return;
  FExtentWidth = Value;
  if (HandleAllocated()) Send(GetHandle(), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(Value));
}

void TXcCustomListBox::RemeasureIfScrollable()
{
  // Only horizontal scroll bars need a measured extent.
  if (HandleAllocated() && (FScrollBars == ssHorizontal || FScrollBars == ssBoth)) RemeasureItems();
}

void TXcCustomListBox::HookFontChanged()
{
  TXcExCustomListBox::HookFontChanged();
  GetCanvas()->GetFont()->Assign(GetFont());
  // The item height follows the font only in owner-draw variable and virtual styles; fixed styles
  // keep theirs.
  if (GetStyle() != lbStandard && GetStyle() != lbOwnerDrawFixed)
    SetItemHeight(CanvasFontHeight(GetCanvas()) + (FShowFocusRect ? 2 : 0));
  RemeasureItems();
}

// ---------- drawing ----------

void TXcCustomListBox::CNDrawItem(TMessage& Message)
{
  auto* S = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
  if (S == nullptr) return;
  // Only the low 16 bits of the item state are used.
  const TOwnerDrawState State = static_cast<TOwnerDrawState>(S->itemState & 0xFFFF);
  TCanvas* Canvas = GetCanvas();
  // Drawing goes to the given context; a window context the canvas held is given back first.
  static_cast<TControlCanvas*>(Canvas)->FreeHandle();
  // The context is saved; TRelease detaches the canvas and restores the context on every way out.
  const int Saved = SaveDC(S->hDC);
  Canvas->SetHandle(S->hDC);
  struct TRelease {
    TCanvas* Canvas;
    HDC DC;
    int Saved;
    ~TRelease()
    {
      Canvas->SetHandle(nullptr);
      RestoreDC(DC, Saved);
    }
  } Release{Canvas, S->hDC, Saved};
  Canvas->GetFont()->Assign(GetFont());
  Canvas->GetBrush()->Assign(GetBrush());
  const int Index = static_cast<int>(S->itemID);
  const TRect R = S->rcItem;
  // Index -1 is an empty list: only the background and a focus rectangle are drawn.
  if (Index >= 0) {
    if (State & odSelected) {
      Canvas->GetBrush()->SetColor(FSelectedColor);
      Canvas->GetFont()->SetColor(FSelectedTextColor);
    }
    // The disabled text colour overrides the selected one.
    if ((State & (odGrayed | odDisabled)) || !GetEnabled()) Canvas->GetFont()->SetColor(FDisabledTextColor);
    DrawItem(Index, R, State);
  } else {
    if (FBackground->DoDraw())
      Send(GetHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(S->hDC));
    else
      Canvas->FillRect(R);
    if (State & odFocused) DrawFocusRect(S->hDC, &R);
  }
  // Result 1 reports that the item has been drawn.
  Message.Result = 1;
}

void TXcCustomListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
  if (Destroying()) return;
  // An OnDrawItem handler replaces all default drawing, the focus rectangle included.
  if (OnDrawItem) {
    TXcExCustomListBox::DrawItem(Index, Rect, State);
    return;
  }
  DefaultDrawItem(Index, Rect, State);
  if (FShowFocusRect && (State & odFocused)) GetCanvas()->DrawFocusRect(Rect);
}

void TXcCustomListBox::DefaultDrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
  if (Destroying()) return;
  TCanvas* Canvas = GetCanvas();
  TRect R = Rect;
  // With horizontal scroll bars the row spans from 0 to the wider of the client width and the
  // extent, so fills and inversion cover the scrollable width.
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
    R.left = 0;
    R.right = std::max(GetClientWidth(), FExtentWidth);
  }
  const bool Draw = FBackground->DoDraw();
  // With a picture the text is transparent in the normal font colour, the picture is painted
  // clipped to the row, and selection is shown by inverting the row at the end.
  if (Draw) {
    Canvas->GetBrush()->SetStyle(bsClear);
    Canvas->GetFont()->SetColor(GetFont()->GetColor());
    HDC DC = Canvas->GetHandle();
    const int Saved = SaveDC(DC);
    IntersectClipRect(DC, R.left, R.top, R.right, R.bottom);
    PaintBackgroundPicture(DC, true);
    RestoreDC(DC, Saved);
  }
  TStrings* Shown = GetItemsShowing();
  // A row beyond the shown items gets only the background.
  if (Index < Shown->GetCount()) {
    if (!Draw) Canvas->FillRect(R);
    UINT Flags = AlignmentFlag();
    Flags |= FMultiLine ? (DT_WORDBREAK | DT_NOPREFIX) : (DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    Flags = DrawTextBiDiModeFlags(Flags);
    TRect T = R;
    // The text is inset by 2 pixels on the side where reading starts.
    if (UseRightToLeftAlignment())
      T.right -= 2;
    else
      T.left += 2;
    if (FProviderActive) {
      DrawProviderItem(Index, T, State);
    } else {
      String Text = Shown->Get(Index);
      // OnGetText may change the text for display only; the stored item stays as it is.
      DoGetText(Index, Text);
      DrawTextOnDC(Canvas->GetHandle(), Text, -1, Flags, T);
    }
  }
  if (Draw && (State & odSelected)) InvertRect(Canvas->GetHandle(), &R);
}

void TXcCustomListBox::PaintBackgroundPicture(HDC DC, bool WithOffset)
{
  if (DC == nullptr || !FBackground->DoDraw() || Destroying()) return;
  TRect Area = GetClientRect();
  // Item drawing shifts the picture by the scroll offset; erasing the background does not.
  if (WithOffset) OffsetRect(&Area, FScrollOffset, 0);
  RECT Clip{};
  const int Kind = GetClipBox(DC, &Clip);
  // An empty clip box draws nothing; when the box cannot be read, the whole client area counts as
  // clipped in.
  if (Kind == NULLREGION) return;
  if (Kind == ERROR) Clip = GetClientRect();
  TCanvas Canvas;
  Canvas.SetHandle(DC);
  TBitmap* Image = FBackground->GetImage();
  if (FBackground->GetFillMode() == bfmStretch) {
    Canvas.StretchDraw(Area, Image);
  } else {
    const int W = Image->GetWidth();
    const int H = Image->GetHeight();
    // Tiles start at the origin and cover the area; only tiles meeting the clip box are drawn: a
    // 64 × 64 image over 150 × 100 gives tiles at x 0, 64, 128 and y 0, 64.
    for (int Y = 0; Y < Area.bottom; Y += H)
      for (int X = 0; X < Area.right; X += W) {
        const RECT Tile{X, Y, X + W, Y + H};
        RECT Hit{};
        if (IntersectRect(&Hit, &Tile, &Clip)) Canvas.Draw(X, Y, Image);
      }
  }
  Canvas.SetHandle(nullptr);
}

bool TXcCustomListBox::HookEraseBackground(TCanvas* Canvas, LPARAM Param)
{
  if (FBackground->DoDraw()) {
    // Returns true after painting the picture, so the base erase is not used.
    PaintBackgroundPicture(Canvas->GetHandle(), false);
    return true;
  }
  return TXcExCustomListBox::HookEraseBackground(Canvas, Param);
}

// ---------- hot tracking ----------

void TXcCustomListBox::HookMouseEnter(TControl* Control)
{
  // With hot tracking the 3D look is on only while the mouse is over the list.
  if (!GetMouseOver() && FHotTrack) SetCtl3D(true);
  TXcExCustomListBox::HookMouseEnter(Control);
}

void TXcCustomListBox::HookMouseLeave(TControl* Control)
{
  if (GetMouseOver() && FHotTrack) SetCtl3D(false);
  TXcExCustomListBox::HookMouseLeave(Control);
}

// ---------- dragging ----------

void TXcCustomListBox::DoStartDrag(TDragObject*& DragObject)
{
  if (OnStartDrag) {
    TXcExCustomListBox::DoStartDrag(DragObject);
    return;
  }
  DefaultStartDrag(DragObject);
}

void TXcCustomListBox::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
  if (OnDragOver) {
    TXcExCustomListBox::DragOver(Source, X, Y, State, Accept);
    return;
  }
  DefaultDragOver(Source, X, Y, State, Accept);
}

void TXcCustomListBox::DragDrop(TObject* Source, int X, int Y)
{
  if (OnDragDrop) {
    TXcExCustomListBox::DragDrop(Source, X, Y);
    return;
  }
  DefaultDragDrop(Source, X, Y);
}

void TXcCustomListBox::DefaultStartDrag(TDragObject*&)
{
  // The drag index is clamped to the last item; with the data link active or no item selected, the
  // drag is cancelled.
  FDragIndex = GetItemIndex();
  if (FDragIndex >= GetCount()) FDragIndex = GetCount() - 1;
  if (FProviderActive || FDragIndex < 0) {
    CancelDrag();
    return;
  }
  const String Text = GetItems()->Get(FDragIndex);
  TCanvas* Canvas = GetCanvas();
  Canvas->GetFont()->Assign(GetFont());
  SIZE Size = Canvas->TextExtent(Text);
  if (FMultiLine) {
    RECT R{0, 0, INT_MAX, 0};
    DrawTextOnDC(Canvas->GetHandle(), Text, -1, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | AlignmentFlag(), R);
    Size = SIZE{R.right, R.bottom};
  }
  // The image is the text size plus a 15-pixel margin on the left, where the text starts.
  const int Width = std::max(1, static_cast<int>(Size.cx) + 15);
  const int Height = std::max(1, static_cast<int>(Size.cy));
  if (!FDragImage)
    FDragImage = std::make_unique<TDragImageList>(nullptr, Width, Height);
  else {
    FDragImage->Clear();
    FDragImage->SetWidth(Width);
    FDragImage->SetHeight(Height);
  }
  TBitmap Bitmap;
  Bitmap.SetSize(Width, Height);
  TCanvas* B = Bitmap.GetCanvas();
  B->GetBrush()->SetColor(clWhite);
  B->FillRect(TRect{0, 0, Width, Height});
  B->GetFont()->Assign(GetFont());
  B->GetFont()->SetColor(clBlack);
  B->GetBrush()->SetStyle(bsClear);
  if (FMultiLine) {
    RECT R{15, 0, Width, Height};
    DrawTextOnDC(B->GetHandle(), Text, -1, DT_WORDBREAK | DT_NOPREFIX | AlignmentFlag(), R);
  } else {
    B->TextOut(15, 0, Text);
  }
  // White becomes the transparent colour of the image, leaving the black text.
  FDragImage->AddMasked(&Bitmap, clWhite);
  SetControlStyle(GetControlStyle() | csDisplayDragImage);
}

void TXcCustomListBox::DefaultDragOver(TObject* Source, int, int Y, TDragState, bool& Accept)
{
  // Only drags of the list box's own items are accepted, and not while the data link is active.
  Accept = !FProviderActive && Source == this;
  if (!Accept) return;
  const bool Up = Y < 5;
  // Within 5 pixels of the top or bottom edge the list scrolls one line: with client height 200, Y
  // = 197 is 3 pixels from the bottom, so it scrolls down.
  if (!Up && GetClientHeight() - Y > 5) return;
  // The drag image is hidden while scrolling, so it is not painted into the scrolled area.
  if (FDragImage) FDragImage->HideDragImage();
  Send(GetHandle(), WM_VSCROLL, Up ? SB_LINEUP : SB_LINEDOWN);
  Send(GetHandle(), WM_VSCROLL, SB_ENDSCROLL);
  if (FDragImage) FDragImage->ShowDragImage();
}

void TXcCustomListBox::DefaultDragDrop(TObject* Source, int X, int Y)
{
  if (FProviderActive || Source != this) return;
  if (FDragIndex < 0 || FDragIndex >= GetCount()) return;
  TStrings* Items = GetItems();
  const String Text = Items->Get(FDragIndex);
  TObject* Data = Items->GetObject(FDragIndex);
  int Target = ItemAtPos(TPoint{X, Y}, true);
  const int Top = GetTopIndex();
  Items->Delete(FDragIndex);
  // After the item is deleted, targets below it move up by one: dragging item 1 onto item 4
  // inserts it at 3. Dropping below the last item (-1) appends it.
  if (Target > FDragIndex) --Target;
  if (Target < 0)
    Items->AddObject(Text, Data);
  else
    Items->InsertObject(Target, Text, Data);
  // The first visible item is put back, so the view does not jump.
  SetTopIndex(Top);
}

// ---------- item operations ----------

void TXcCustomListBox::DeleteSelected()
{
  if (FProviderActive) return;
  if (GetMultiSelect()) {
    // Deletes from the end, so the indexes of selected items still to delete stay valid.
    for (int I = GetCount() - 1; I >= 0; --I)
      if (GetSelected(I)) GetItems()->Delete(I);
  } else {
    const int Index = GetItemIndex();
    if (Index != -1) {
      GetItems()->Delete(Index);
      // The item before the deleted one is selected, or the first item when the first was deleted.
      if (GetCount() > 0) SetItemIndex(Index == 0 ? 0 : Index - 1);
    }
  }
  ItemsChanged();
}

void TXcCustomListBox::SelectAll()
{
  if (!GetMultiSelect()) return;
  TStrings* Shown = GetItemsShowing();
  TStringsUpdate Update(Shown);
  for (int I = 0; I < Shown->GetCount(); ++I) SetSelected(I, true);
}

void TXcCustomListBox::ExchangeItems(int Index1, int Index2) { GetItems()->Exchange(Index1, Index2); }

void TXcCustomListBox::MoveSelectedUp()
{
  if (FProviderActive) return;
  const int Count = GetCount();
  if (GetMultiSelect()) {
    // Nothing moves when the top item is selected, so the selected items keep their gaps.
    if (Count == 0 || GetSelCount() < 1 || GetSelected(0)) return;
    for (int I = 1; I < Count; ++I)
      if (GetSelected(I)) {
        // Scanning forward moves a block of selected items one step up each: with 2 and 3
        // selected, 2 goes to 1 and then 3 goes to 2; the moved item is selected again at its new
        // place.
        ExchangeItems(I, I - 1);
        SetSelected(I - 1, true);
      }
    return;
  }
  const int Index = GetItemIndex();
  if (Index < 1) return;
  ExchangeItems(Index, Index - 1);
  SetItemIndex(Index - 1);
}

void TXcCustomListBox::MoveSelectedDown()
{
  if (FProviderActive) return;
  const int Count = GetCount();
  if (GetMultiSelect()) {
    // Nothing moves when the last item is selected; scanning backward moves each selected item one
    // step down.
    if (Count == 0 || GetSelCount() < 1 || GetSelected(Count - 1)) return;
    for (int I = Count - 2; I >= 0; --I)
      if (GetSelected(I)) {
        ExchangeItems(I, I + 1);
        SetSelected(I + 1, true);
      }
    return;
  }
  const int Index = GetItemIndex();
  if (Index == -1 || Index >= Count - 1) return;
  ExchangeItems(Index, Index + 1);
  SetItemIndex(Index + 1);
}
