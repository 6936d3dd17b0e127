/*
 * The list box and its item store: TListBoxStrings reads and writes items through the control,
 * which keeps them in its window when ItemsHandle gives one and otherwise in saved state (the
 * saved string list, a bare count for virtual styles, the selected indices, the focused item and
 * the top index). CreateWnd loads the saved state into the new window and empties it. DestroyWnd
 * copies the window's items, selection, focus and top index back before the window goes. Virtual
 * styles hold no strings: texts, objects and searches come from OnData, OnDataObject and
 * OnDataFind. Owner drawing arrives as CN_DRAWITEM and CN_MEASUREITEM and paints on FCanvas bound
 * to the item's device context.
 */
#include "platform/vcl/ListBoxCtrl.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SyncObjs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ItemsWindow.h"
#include "platform/vcl/ListBoxCtrlClass.h"

namespace {

const char SInsertLineError[] = "Unable to insert a line";

LRESULT Send(HWND H, UINT Msg, WPARAM W = 0, LPARAM L = 0) { return SendMessageA(H, Msg, W, L); }

}  // namespace

// ---- Items ----

int TListBoxStrings::GetCount() const {
  // With a window its count is the answer; without one a virtual list answers its saved count and
  // any other list the saved list's count.
  if (HWND H = FListBox->ItemsHandle()) return static_cast<int>(Send(H, LB_GETCOUNT));
  return FListBox->IsVirtual() ? FListBox->FSaveCount : FListBox->FSaveItems->GetCount();
}

// The fast path needs the exact base store: a derived store's override of GetCount would be
// skipped here.
String TListBoxStrings::Get(int Index) const {
  // The plain store over a window that holds the items: the window's LB_ERR for the length of an
  // item outside the list is the range check, so the count is not asked for first. A derived
  // store keeps its own count and goes the general way.
  if (typeid(*this) == typeid(TListBoxStrings) && !FListBox->IsVirtual())
    if (HWND H = FListBox->ItemsHandle()) return WindowText(H, Index);
  // The general path checks the range itself, so a virtual list's OnData is only asked for indices
  // below the count.
  if (Index < 0 || Index >= GetCount()) Error(RtlConsts::SListIndexError, Index);
  if (FListBox->IsVirtual()) return FListBox->DoGetData(Index);
  HWND H = FListBox->ItemsHandle();
  if (!H) return FListBox->FSaveItems->Get(Index);
  return WindowText(H, Index);
}

// The buffer has one byte more than the length for the terminating null. The text is cut to the
// smaller of the copied and the announced length, and a negative answer gives an empty string; for
// example a length of 5 gives a 6-byte buffer trimmed to 5.
String TListBoxStrings::WindowText(HWND H, int Index) const {
  LRESULT Len = Send(H, LB_GETTEXTLEN, static_cast<WPARAM>(Index));
  if (Len == LB_ERR) Error(RtlConsts::SListIndexError, Index);
  String S(static_cast<size_t>(Len) + 1, '\0');
  LRESULT Got = Send(H, LB_GETTEXT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(S.data()));
  S.resize(Got < 0 ? 0 : static_cast<size_t>(std::min(Got, Len)));
  return S;
}

// A virtual list ignores writes. The item is deleted and inserted again with its object at the
// same index. The item index is read first and set again afterwards, because deleting the selected
// item drops the selection (SavedItemsMoved sets it to -1 without a window).
void TListBoxStrings::Put(int Index, const String& S) {
  if (FListBox->IsVirtual()) return;
  int Selected = FListBox->GetItemIndex();
  TObject* Data = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, Data);
  FListBox->SetItemIndex(Selected);
}

TObject* TListBoxStrings::GetObject(int Index) const {
  if (Index < 0 || Index >= GetCount()) Error(RtlConsts::SListIndexError, Index);
  if (FListBox->IsVirtual()) return FListBox->DoGetDataObject(Index);
  LPARAM Data = FListBox->GetItemData(Index);
  // The window's LB_ERR for the item data stands for an index it does not have.
  if (Data == LB_ERR) Error(RtlConsts::SListIndexError, Index);
  return reinterpret_cast<TObject*>(Data);
}

void TListBoxStrings::PutObject(int Index, TObject* AObject) {
  if (Index < 0 || Index >= GetCount()) Error(RtlConsts::SListIndexError, Index);
  if (FListBox->IsVirtual()) return;
  FListBox->SetItemData(Index, reinterpret_cast<LPARAM>(AObject));
}

// Without a window the item goes through SavedInsert with sorting on, so a Sorted list places it
// as the window would. A window's LB_ADDSTRING answers the item's index, or a negative value on
// failure, which raises EOutOfResources. A virtual list answers -1 and adds nothing.
int TListBoxStrings::Add(const String& S) {
  if (FListBox->IsVirtual()) return -1;
  HWND H = FListBox->ItemsHandle();
  if (!H) return FListBox->SavedInsert(-1, S, true);
  LRESULT R = Send(H, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S.c_str()));
  if (R < 0) throw EOutOfResources(SInsertLineError);
  return static_cast<int>(R);
}

int TListBoxStrings::AddObject(const String& S, TObject* AObject) {
  const int Index = Add(S);
  // A negative index (a virtual list) still reaches PutObject, whose range check raises the index
  // error; with no object and a real index nothing more is done.
  if (AObject || Index < 0) PutObject(Index, AObject);
  return Index;
}

// Adds in one message only for the exact base store over a window, non-virtual, and with a source
// other than itself. Every other case takes TStrings::AddStrings item by item.
void TListBoxStrings::AddStrings(TStrings* Strings) {
  HWND H = nullptr;
  if (typeid(*this) == typeid(TListBoxStrings) && Strings != this && !FListBox->IsVirtual()) H = FListBox->ItemsHandle();
  if (!H) {
    TStrings::AddStrings(Strings);
    return;
  }
  // The update bracket switches redraw off through SetUpdateState and back on with a repaint when
  // it ends, on every return below, the empty one included.
  TStringsUpdate Update(this);
  const int Count = Strings->GetCount();
  std::vector<String> Texts;
  Texts.reserve(static_cast<size_t>(std::max(Count, 0)));
  for (int I = 0; I < Count; ++I) {
    // From the first item that carries an object, everything goes through AddObject: the texts
    // gathered so far first, without objects, then the rest with their objects, so the order stays
    // that of the source.
    if (TObject* Object = Strings->GetObject(I)) {
      // Objects go with their items through the list box's item data, item by item.
      for (const String& S : Texts) AddObject(S, nullptr);
      for (int K = I; K < Count; ++K) AddObject(Strings->Get(K), K == I ? Object : Strings->GetObject(K));
      return;
    }
    Texts.push_back(Strings->Get(I));
  }
  if (Texts.empty()) return;
  std::vector<const char*> Pointers;
  Pointers.reserve(Texts.size());
  for (const String& S : Texts) Pointers.push_back(S.c_str());
  SendTexts(H, Pointers);
}

namespace {

// These overloads let the templates below take either pointers to String or string views: TextOf
// makes the list's string, CharsOf gives the characters sent to the window.
const String& TextOf(const String* S) { return *S; }
String TextOf(std::string_view S) { return String(S); }
const char* CharsOf(const String* S) { return S->c_str(); }
const char* CharsOf(std::string_view S) { return S.data(); }

// Items->AddStrings of a string list made of the texts.
template <class TTexts>
void AddListTo(TStrings* Items, const TTexts& Texts) {
  // The texts become a string list handed to the target's own AddStrings, so a list box store
  // still takes its batched path.
  TStringList List;
  List.SetCapacity(static_cast<int>(Texts.size()));
  for (const auto& S : Texts) List.Add(TextOf(S));
  Items->AddStrings(&List);
}

// The texts' characters for LB_ADDSTRINGS: in a buffer on the stack for a few, else on the heap.
template <class TTexts>
void SendAll(HWND H, const TTexts& Texts, void (*Send)(HWND, std::span<const char* const>)) {
  // Up to 64 pointers go in an array on the stack; more go in a vector sized to the texts.
  constexpr std::size_t Few = 64;
  if (Texts.size() <= Few) {
    const char* Pointers[Few];
    for (std::size_t I = 0; I < Texts.size(); ++I) Pointers[I] = CharsOf(Texts[I]);
    Send(H, std::span(Pointers, Texts.size()));
    return;
  }
  std::vector<const char*> Pointers(Texts.size());
  for (std::size_t I = 0; I < Texts.size(); ++I) Pointers[I] = CharsOf(Texts[I]);
  Send(H, Pointers);
}

}  // namespace

template <class TText>
void TListBoxStrings::AddTextsOf(std::span<const TText> Texts) {
  // The same window condition as AddStrings; a span of texts cannot be this store, so the self
  // check is not needed.
  HWND H = nullptr;
  if (typeid(*this) == typeid(TListBoxStrings) && !FListBox->IsVirtual()) H = FListBox->ItemsHandle();
  if (!H) {
    AddListTo(this, Texts);
    return;
  }
  // The bracket is entered before the empty check, so even no texts cause a repaint when it ends.
  TStringsUpdate Update(this);
  if (Texts.empty()) return;
  SendAll(H, Texts, &SendTexts);
}

void TListBoxStrings::AddTexts(std::span<const String* const> Texts) { AddTextsOf(Texts); }

void TListBoxStrings::AddTexts(std::span<const std::string_view> Texts) { AddTextsOf(Texts); }

// A negative answer to the batched add raises EOutOfResources as a single failed add does.
void TListBoxStrings::SendTexts(HWND H, std::span<const char* const> Texts) {
  if (Send(H, LB_ADDSTRINGS, static_cast<WPARAM>(Texts.size()), reinterpret_cast<LPARAM>(Texts.data())) < 0)
    throw EOutOfResources(SInsertLineError);
}

// The cast accepts derived stores too; those then leave the batched path inside AddTextsOf.
void AddTextsTo(TStrings* Items, std::span<const String* const> Texts) {
  if (auto* Box = dynamic_cast<TListBoxStrings*>(Items)) {
    Box->AddTexts(Texts);
    return;
  }
  AddListTo(Items, Texts);
}

void AddTextsTo(TStrings* Items, std::span<const std::string_view> Texts) {
  if (auto* Box = dynamic_cast<TListBoxStrings*>(Items)) {
    Box->AddTexts(Texts);
    return;
  }
  AddListTo(Items, Texts);
}

// Without a window, -1 appends and 0 up to the saved count inserts; any other index raises
// EOutOfResources, not the index error. SavedInsert runs without sorting, so Insert keeps the
// given position even in a Sorted list.
void TListBoxStrings::Insert(int Index, const String& S) {
  if (FListBox->IsVirtual()) return;
  HWND H = FListBox->ItemsHandle();
  if (!H) {
    if (Index != -1 && (Index < 0 || Index > FListBox->FSaveItems->GetCount())) throw EOutOfResources(SInsertLineError);
    FListBox->SavedInsert(Index, S, false);
    return;
  }
  if (Send(H, LB_INSERTSTRING, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(S.c_str())) < 0)
    throw EOutOfResources(SInsertLineError);
}

void TListBoxStrings::Delete(int Index) {
  // The range check comes first because DeleteString ignores indices it does not have.
  if (Index < 0 || Index >= GetCount()) Error(RtlConsts::SListIndexError, Index);
  FListBox->DeleteString(Index);
}

void TListBoxStrings::Clear() { FListBox->ResetContent(); }

// Saved items match when ListBoxCompareText answers 0. A window is searched from its start with
// LB_FINDSTRINGEXACT (a start of -1) and its answer returned as it is.
int TListBoxStrings::IndexOf(const String& S) const {
  if (FListBox->IsVirtual()) return FListBox->DoFindData(S);
  HWND H = FListBox->ItemsHandle();
  if (!H) {
    for (int I = 0; I < FListBox->FSaveItems->GetCount(); ++I)
      if (ListBoxCompareText(FListBox->FSaveItems->Get(I), S) == 0) return I;
    return -1;
  }
  return static_cast<int>(Send(H, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(S.c_str())));
}

// Asking ItemsHandle here can make the window, so a derived list's update acts on its window.
void TListBoxStrings::SetUpdateState(bool Updating) { SetItemsWindowRedraw(FListBox, FListBox->ItemsHandle(), Updating); }

// ---- The control ----

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner),
      FItems(std::make_unique<TListBoxStrings>(this)),
      FSaveItems(std::make_unique<TStringList>()),
      FCanvas(std::make_unique<TControlCanvas>()) {
  FCanvas->SetControl(this);
  FWidth = 121;
  FHeight = 97;
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  FControlStyle = csSetCaption | csDoubleClicks | csOpaque;
}

TCustomListBox::~TCustomListBox() {
  // The window goes before the members it asks for.
  DestroyHandle();
}

// An existing window always holds the items. Without one, only classes other than TListBox and
// TCustomListBox make their window now; those two keep adding to the saved state until their
// window is made.
HWND TCustomListBox::ItemsHandle() const {
  if (FHandle) return FHandle;
  return ItemsNeedWindow() ? ItemsWindowNow() : nullptr;
}

bool TCustomListBox::ItemsNeedWindow() const { return typeid(*this) != typeid(TListBox) && typeid(*this) != typeid(TCustomListBox); }

HWND TCustomListBox::ItemsWindowNow() const { return ItemsWindowOf(const_cast<TCustomListBox*>(this)); }

// With Sorted this is a binary search for the place after the last item that does not sort after
// S. For example saved "a", "c", "c", "d" and S = "c": Mid 2 compares equal so Lo becomes 3; Mid 3
// sorts after S so Hi becomes 3, and S goes at index 3. Without sorting, -1 means the end. The
// saved selection then shifts.
int TCustomListBox::SavedInsert(int Index, const String& S, bool Sort) {
  int N = FSaveItems->GetCount();
  if (Sort && FSorted) {
    // After the last item that sorts before or with S, as the window sorts.
    int Lo = 0, Hi = N;
    while (Lo < Hi) {
      int Mid = (Lo + Hi) / 2;
      if (ListBoxCompareText(S, FSaveItems->Get(Mid)) < 0)
        Hi = Mid;
      else
        Lo = Mid + 1;
    }
    Index = Lo;
  } else if (Index == -1) {
    Index = N;
  }
  FSaveItems->Insert(Index, S);
  SavedItemsMoved(Index, true);
  return Index;
}

void TCustomListBox::ReplaceItems(std::unique_ptr<TStrings> AItems) {
  // A null store keeps the current one.
  if (AItems) FItems = std::move(AItems);
}

// Without a window an index outside the saved items, or any index of a virtual list, answers
// LB_ERR as the window would.
LPARAM TCustomListBox::GetItemData(int Index) {
  HWND H = ItemsHandle();
  if (H) return static_cast<LPARAM>(Send(H, LB_GETITEMDATA, static_cast<WPARAM>(Index)));
  if (!SavedValid(Index) || IsVirtual()) return LB_ERR;
  return reinterpret_cast<LPARAM>(FSaveItems->GetObject(Index));
}

void TCustomListBox::SetItemData(int Index, LPARAM AData) {
  HWND H = ItemsHandle();
  if (H) {
    Send(H, LB_SETITEMDATA, static_cast<WPARAM>(Index), AData);
  } else if (Index >= 0 && Index < FSaveItems->GetCount()) {
    FSaveItems->PutObject(Index, reinterpret_cast<TObject*>(AData));
  }
}

// A virtual list ignores this. With a window only the window is emptied; without one the saved
// items, selection, focus and top index are reset.
void TCustomListBox::ResetContent() {
  if (IsVirtual()) return;
  if (HWND H = ItemsHandle()) {
    Send(H, LB_RESETCONTENT);
    return;
  }
  FSaveItems->Clear();
  FSaveSelected.clear();
  FSaveItemIndex = -1;
  FSaveTopIndex = 0;
}

// Without a window an index outside the items is ignored; a virtual list only lowers its count.
void TCustomListBox::DeleteString(int Index) {
  if (HWND H = ItemsHandle()) {
    Send(H, LB_DELETESTRING, static_cast<WPARAM>(Index));
    return;
  }
  if (IsVirtual()) {
    if (Index < 0 || Index >= FSaveCount) return;
    --FSaveCount;
  } else {
    if (Index < 0 || Index >= FSaveItems->GetCount()) return;
    FSaveItems->Delete(Index);
  }
  SavedItemsMoved(Index, false);
}

// Keeps saved indices in step with an insertion or a deletion at Index. For example inserting at 2
// turns selected 1, 2, 5 into 1, 3, 6; deleting at 2 turns them into 1, 4, and a focused item at 2
// becomes -1. Deleted entries are dropped from the selection. The top index moves up only on a
// deletion above it.
void TCustomListBox::SavedItemsMoved(int Index, bool Inserted) {
  auto Fix = [Index, Inserted](int& V) {
    if (Inserted) {
      if (V >= Index) ++V;
    } else if (V == Index) {
      V = -1;
    } else if (V > Index) {
      --V;
    }
  };
  Fix(FSaveItemIndex);
  for (int& I : FSaveSelected) Fix(I);
  FSaveSelected.erase(std::remove(FSaveSelected.begin(), FSaveSelected.end(), -1), FSaveSelected.end());
  if (!Inserted && FSaveTopIndex > Index) --FSaveTopIndex;
}

void TCustomListBox::CreateParams(TCreateParams& Params) {
  RegisterListBoxClass();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, WC_LISTBOXA);
  // A virtual list holds no strings: the control draws its items (DrawItem asks OnData).
  static const DWORD Styles[] = {0, LBS_OWNERDRAWFIXED, LBS_OWNERDRAWVARIABLE, LBS_NODATA | LBS_OWNERDRAWFIXED,
                                 LBS_NODATA | LBS_OWNERDRAWFIXED};
  Params.Style |= WS_HSCROLL | WS_VSCROLL | LBS_NOTIFY | Styles[FStyle];
  if (!IsVirtual()) Params.Style |= LBS_HASSTRINGS;
  if (FSorted && !IsVirtual()) Params.Style |= LBS_SORT;
  if (FMultiSelect) Params.Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (!FIntegralHeight) Params.Style |= LBS_NOINTEGRALHEIGHT;
  if (FColumns != 0) Params.Style |= LBS_MULTICOLUMN;
  if (FTabWidth != 0) Params.Style |= LBS_USETABSTOPS;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
  // Without these class styles, resizing does not repaint the whole window.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// The window's settings come first, then the saved items, then the saved selection and top index,
// which need the items to be there.
void TCustomListBox::CreateWnd() {
  TWinControl::CreateWnd();
  // Variable heights come from WM_MEASUREITEM per item.
  if (FStyle == lbOwnerDrawFixed || IsVirtual())
    Send(FHandle, LB_SETITEMHEIGHT, 0, MAKELONG(std::min(FItemHeight, 255), 0));
  // Columns share the client width, at least a pixel each: 300 pixels in 4 columns gives 75.
  if (FColumns > 0) Send(FHandle, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(std::max(1, GetClientWidth() / FColumns)));
  if (FScrollWidth > 0) Send(FHandle, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(FScrollWidth));
  if (IsVirtual()) {
    Send(FHandle, LB_SETCOUNT, static_cast<WPARAM>(FSaveCount));
  } else {
    // One message per item, as if each had been added to the window: a derived list that keeps
    // state of its own per item message (scroll bars of its own) sees each of them.
    for (int I = 0; I < FSaveItems->GetCount(); ++I) {
      LRESULT At = Send(FHandle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FSaveItems->Get(I).c_str()));
      if (At >= 0) SetItemData(static_cast<int>(At), reinterpret_cast<LPARAM>(FSaveItems->GetObject(I)));
    }
  }
  // From here the window holds everything, and the saved state is emptied so ItemsHandle and the
  // saved paths do not see it twice.
  FSaveItems->Clear();
  FSaveCount = 0;
  if (FMultiSelect) {
    for (int I : FSaveSelected) Send(FHandle, LB_SETSEL, 1, I);
    if (FSaveItemIndex >= 0) Send(FHandle, LB_SETCARETINDEX, static_cast<WPARAM>(FSaveItemIndex));
  } else {
    // A saved -1 clears the window's selection.
    Send(FHandle, LB_SETCURSEL, static_cast<WPARAM>(FSaveItemIndex));
  }
  Send(FHandle, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(FSaveTopIndex, 0)));
  FSaveSelected.clear();
  FSaveItemIndex = -1;
  FSaveTopIndex = 0;
}

void TCustomListBox::DestroyWnd() {
  // Keeps what the window holds for the next window.
  if (FHandle) {
    // FHandle is still set, so FItems reads each item's text and object from the window itself.
    int N = static_cast<int>(Send(FHandle, LB_GETCOUNT));
    FSaveItems->Clear();
    FSaveSelected.clear();
    if (IsVirtual()) {
      FSaveCount = N;
    } else {
      for (int I = 0; I < N; ++I) FSaveItems->AddObject(FItems->Get(I), FItems->GetObject(I));
    }
    for (int I = 0; I < N && FMultiSelect; ++I)
      if (Send(FHandle, LB_GETSEL, static_cast<WPARAM>(I)) > 0) FSaveSelected.push_back(I);
    // A multi-select list keeps its focused item, any other list its selected one.
    FSaveItemIndex = static_cast<int>(Send(FHandle, FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL));
    FSaveTopIndex = static_cast<int>(Send(FHandle, LB_GETTOPINDEX));
  }
  // The window is destroyed only after everything has been copied from it.
  TWinControl::DestroyWnd();
}

int TCustomListBox::GetCount() const { return FItems->GetCount(); }

void TCustomListBox::SetCount(int Value) {
  // Only virtual styles take a count; a negative one becomes 0.
  if (!IsVirtual()) throw EListError(Format("ListBox (%s) style must be virtual in order to set Count", {GetName()}));
  Value = std::max(0, Value);
  if (HWND H = ItemsHandle())
    Send(H, LB_SETCOUNT, static_cast<WPARAM>(Value));
  else
    FSaveCount = Value;
}

int TCustomListBox::GetItemIndex() const {
  HWND H = ItemsHandle();
  if (!H) return FSaveItemIndex;
  // In a multi-select list the item index is the focused item.
  return static_cast<int>(Send(H, FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL));
}

void TCustomListBox::SetItemIndex(int Value) {
  HWND H = ItemsHandle();
  // Setting the current value does nothing.
  if (GetItemIndex() == Value) return;
  if (!H) {
    // As the window takes it: an index outside the items selects nothing; with MultiSelect the
    // focused item moves only to an item and every other selection goes.
    if (FMultiSelect) {
      FSaveSelected.clear();
      if (SavedValid(Value)) {
        FSaveSelected.push_back(Value);
        FSaveItemIndex = Value;
      }
    } else {
      FSaveItemIndex = SavedValid(Value) ? Value : -1;
    }
    return;
  }
  if (FMultiSelect) {
    // The focused item moves and becomes the only selected one.
    Send(H, LB_SETSEL, 0, -1);
    if (Value >= 0 && Value < GetCount()) {
      Send(H, LB_SETSEL, 1, Value);
      Send(H, LB_SETCARETINDEX, static_cast<WPARAM>(Value));
    }
  } else {
    Send(H, LB_SETCURSEL, static_cast<WPARAM>(Value));
  }
}

// An index outside the items raises the index error whether or not there is a window.
bool TCustomListBox::GetSelected(int Index) const {
  HWND H = ItemsHandle();
  if (!H) {
    if (Index < 0 || Index >= GetCount()) throw EListError(Format(RtlConsts::SListIndexError, {Index}));
    return FMultiSelect ? std::find(FSaveSelected.begin(), FSaveSelected.end(), Index) != FSaveSelected.end()
                        : FSaveItemIndex == Index;
  }
  LRESULT R = Send(H, LB_GETSEL, static_cast<WPARAM>(Index));
  if (R == LB_ERR) throw EListError(Format(RtlConsts::SListIndexError, {Index}));
  return R != 0;
}

void TCustomListBox::SetSelected(int Index, bool Value) {
  if (Index < 0 || Index >= GetCount()) throw EListError(Format(RtlConsts::SListIndexError, {Index}));
  HWND H = ItemsHandle();
  if (!H) {
    if (FMultiSelect) {
      auto It = std::find(FSaveSelected.begin(), FSaveSelected.end(), Index);
      if (Value && It == FSaveSelected.end()) FSaveSelected.push_back(Index);
      if (!Value && It != FSaveSelected.end()) FSaveSelected.erase(It);
      // Selecting an item also focuses it.
      if (Value) FSaveItemIndex = Index;
    } else if (Value) {
      FSaveItemIndex = Index;
    } else if (FSaveItemIndex == Index) {
      FSaveItemIndex = -1;
    }
    return;
  }
  if (FMultiSelect) {
    Send(H, LB_SETSEL, Value ? 1 : 0, Index);
  } else if (Value) {
    SetItemIndex(Index);
  } else if (GetItemIndex() == Index) {
    SetItemIndex(-1);
  }
}

int TCustomListBox::GetSelCount() const {
  HWND H = ItemsHandle();
  // Without a window a single-select list answers -1, as the window answers LB_ERR for it.
  if (!H) return FMultiSelect ? static_cast<int>(FSaveSelected.size()) : -1;
  return static_cast<int>(Send(H, LB_GETSELCOUNT));
}

// ItemsWindowNow makes the window for any class that can have one, unlike ItemsHandle; only
// without a window does the saved top index answer.
int TCustomListBox::GetTopIndex() const {
  HWND H = ItemsWindowNow();
  return H ? static_cast<int>(Send(H, LB_GETTOPINDEX)) : FSaveTopIndex;
}

void TCustomListBox::SetTopIndex(int Value) {
  HWND H = ItemsWindowNow();
  if (!H) {
    FSaveTopIndex = Value;
    return;
  }
  if (GetTopIndex() != Value) Send(H, LB_SETTOPINDEX, static_cast<WPARAM>(Value));
}

int TCustomListBox::GetItemHeight() const {
  // Standard items are as high as the window's font: items waiting for the window bring it now.
  if (FStyle == lbStandard && !FHandle && FSaveItems->GetCount() > 0) ItemsWindowNow();
  if (FHandle && FStyle == lbStandard) return static_cast<int>(Send(FHandle, LB_GETITEMHEIGHT, 0));
  return FItemHeight;
}

void TCustomListBox::SetItemHeight(int Value) {
  // Zero, negative or unchanged heights are ignored. Without a window, or for standard items, the
  // value is only stored.
  if (Value <= 0 || Value == FItemHeight) return;
  FItemHeight = Value;
  if (!FHandle || FStyle == lbStandard) return;
  if (FStyle == lbOwnerDrawVariable) {
    // The default height of every item: the new window measures them all again.
    RecreateWnd();
    return;
  }
  Send(FHandle, LB_SETITEMHEIGHT, 0, MAKELONG(std::min(Value, 255), 0));
  Invalidate();
}

// Selection kind, sort, integral height, border and tab stops are window styles, so each of their
// setters makes a new window.
void TCustomListBox::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool Value) {
  if (FExtendedSelect == Value) return;
  FExtendedSelect = Value;
  RecreateWnd();
}

void TCustomListBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  // Only saved items are sorted here; with a window the new window sorts the items DestroyWnd
  // saves as CreateWnd adds them. Turning sorting off leaves the order as it is.
  if (!FHandle && FSorted && !IsVirtual()) {
    // The waiting items in the order the window would give them; the selection keeps its
    // places, as across a new window.
    FSaveItems->CustomSort([](TStringList* L, int A, int B) { return ListBoxCompareText(L->Get(A), L->Get(B)); });
  }
  RecreateWnd();
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  if (FStyle == Value) return;
  bool WasVirtual = IsVirtual();
  // Items of a virtual list are the application's: switching kinds starts empty.
  if (WasVirtual != (Value == lbVirtual || Value == lbVirtualOwnerDraw)) {
    if (FHandle) Send(FHandle, LB_RESETCONTENT);
    FSaveItems->Clear();
    FSaveCount = 0;
  }
  FStyle = Value;
  RecreateWnd();
}

void TCustomListBox::SetColumns(int Value) {
  Value = std::max(0, Value);
  if (FColumns == Value) return;
  // The multi-column style is needed only when going between 0 and some columns; a change in the
  // number of columns only sets the column width again.
  bool Recreate = (FColumns == 0) != (Value == 0);
  FColumns = Value;
  if (Recreate)
    RecreateWnd();
  else if (FHandle)
    Send(FHandle, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(std::max(1, GetClientWidth() / FColumns)));
}

void TCustomListBox::SetIntegralHeight(bool Value) {
  if (FIntegralHeight == Value) return;
  FIntegralHeight = Value;
  RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TCustomListBox::SetTabWidth(int Value) {
  Value = std::max(0, Value);
  if (FTabWidth == Value) return;
  FTabWidth = Value;
  RecreateWnd();
}

// With a window the window's extent is read back; without one the stored width.
int TCustomListBox::GetScrollWidth() const {
  return FHandle ? static_cast<int>(Send(FHandle, LB_GETHORIZONTALEXTENT)) : FScrollWidth;
}

void TCustomListBox::SetScrollWidth(int Value) {
  FScrollWidth = std::max(0, Value);
  if (FHandle) Send(FHandle, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(FScrollWidth));
}

void TCustomListBox::AddItem(const String& Item, TObject* AObject) { FItems->AddObject(Item, AObject); }

void TCustomListBox::Clear() { FItems->Clear(); }

void TCustomListBox::ClearSelection() {
  if (FMultiSelect) {
    // Each item is deselected in turn through SetSelected.
    for (int I = 0; I < GetCount(); ++I) SetSelected(I, false);
  } else {
    SetItemIndex(-1);
  }
}

void TCustomListBox::DeleteSelected() {
  if (FMultiSelect) {
    // Going down from the last item, a deletion does not move the items still to be checked.
    for (int I = GetCount() - 1; I >= 0; --I)
      if (GetSelected(I)) FItems->Delete(I);
  } else if (GetItemIndex() >= 0) {
    FItems->Delete(GetItemIndex());
  }
}

void TCustomListBox::SelectAll() {
  if (!FMultiSelect) return;
  if (HWND H = ItemsHandle()) {
    // -1 selects every item in the window.
    Send(H, LB_SETSEL, 1, -1);
  } else {
    // Every item, the focused one staying where it is.
    FSaveSelected.clear();
    for (int I = 0; I < SavedCount(); ++I) FSaveSelected.push_back(I);
  }
}

// Points outside the client area, or with no window, give -1. The point goes to the window
// truncated to 16 bits per coordinate, and the found item counts only when its rectangle holds the
// point. Otherwise Existing gives -1 and its absence gives the count, the place of a new item.
int TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) {
  HWND H = ItemsWindowNow();
  TRect Client = GetClientRect();
  if (!H || !PtInRect(&Client, Pos)) return -1;
  int N = GetCount();
  if (N > 0) {
    LRESULT R = Send(H, LB_ITEMFROMPOINT, 0, MAKELONG(static_cast<WORD>(Pos.x), static_cast<WORD>(Pos.y)));
    int I = static_cast<int>(LOWORD(R));
    RECT IR{};
    if (I < N && Send(H, LB_GETITEMRECT, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&IR)) != LB_ERR &&
        PtInRect(&IR, Pos))
      return I;
  }
  return Existing ? -1 : N;
}

TRect TCustomListBox::ItemRect(int Index) {
  TRect R{};
  HWND H = ItemsWindowNow();
  if (!H) return R;
  int N = GetCount();
  // Past the last item the rectangle is the last one's moved down by its height: with items 16
  // pixels high and the last at 32..48, the place after it is 48..64. Without a window the
  // rectangle stays empty.
  if (Index == 0 || Index < N) {
    Send(H, LB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&R));
  } else if (Index == N && N > 0) {
    // Just past the last item: where the next one would go.
    Send(H, LB_GETITEMRECT, static_cast<WPARAM>(N - 1), reinterpret_cast<LPARAM>(&R));
    OffsetRect(&R, 0, R.bottom - R.top);
  }
  return R;
}

// Without a handler the text is empty, the object null and a search answers -1.
String TCustomListBox::DoGetData(int Index) {
  String S;
  if (OnData) OnData(this, Index, S);
  return S;
}

TObject* TCustomListBox::DoGetDataObject(int Index) {
  TObject* Object = nullptr;
  if (OnDataObject) OnDataObject(this, Index, Object);
  return Object;
}

int TCustomListBox::DoFindData(const String& Data) { return OnDataFind ? OnDataFind(this, Data) : -1; }

// A handler draws the whole item. Otherwise the background is filled and the text written 2 pixels
// in, on one vertically centred line, with tabs expanded when a tab width is set.
void TCustomListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  FCanvas->FillRect(Rect);
  if (Index >= 0 && Index < GetCount()) {
    String S = FItems->Get(Index);
    FCanvas->GetBrush()->SetStyle(bsClear);
    TRect T = Rect;
    T.left += 2;
    DrawTextA(FCanvas->GetHandle(), S.c_str(), static_cast<int>(S.size()), &T,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (FTabWidth ? DT_EXPANDTABS : 0));
  }
}

void TCustomListBox::MeasureItem(int Index, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TCustomListBox::CNDrawItem(TMessage& Message) {
  auto* S = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
  if (!S) return;
  // The low 16 bits of the item state become the draw state.
  TOwnerDrawState State = static_cast<TOwnerDrawState>(S->itemState & 0xFFFF);
  int Saved = SaveDC(S->hDC);
  // The canvas is bound to the message's device context for this item only, with the control's
  // font and brush, or highlight colours when selected.
  FCanvas->SetHandle(S->hDC);
  FCanvas->GetFont()->Assign(GetFont());
  FCanvas->GetBrush()->Assign(GetBrush());
  if (State & odSelected) {
    FCanvas->GetBrush()->SetColor(clHighlight);
    FCanvas->GetFont()->SetColor(clHighlightText);
  }
  TRect R = S->rcItem;
  int Index = static_cast<int>(S->itemID);
  try {
    // An item the list does not have (such as a focus rectangle in an empty list) only gets its
    // background.
    if (Index >= 0 && Index < GetCount())
      DrawItem(Index, R, State);
    else
      FCanvas->FillRect(R);
    if ((State & odFocused) && !(State & odNoFocusRect)) FCanvas->DrawFocusRect(R);
  } catch (...) {
    FCanvas->SetHandle(nullptr);
    RestoreDC(S->hDC, Saved);
    throw;
  }
  FCanvas->SetHandle(nullptr);
  RestoreDC(S->hDC, Saved);
  Message.Result = 1;
}

void TCustomListBox::CNMeasureItem(TMessage& Message) {
  auto* S = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
  if (!S) return;
  // Only variable-height items ask MeasureItem; the answer is held to 1..255.
  int H = FItemHeight;
  if (FStyle == lbOwnerDrawVariable) MeasureItem(static_cast<int>(S->itemID), H);
  S->itemHeight = static_cast<UINT>(std::clamp(H, 1, 255));
  Message.Result = 1;
}

void TCustomListBox::CNCommand(TMessage& Message) {
  switch (HIWORD(Message.WParam)) {
    case LBN_SELCHANGE: Click(); break;
    case LBN_DBLCLK: DblClick(); break;
  }
}

void TCustomListBox::KeyPress(char& Key) {
  TWinControl::KeyPress(Key);
  // Typing searches only with AutoComplete on and a key left by the handlers. Backspace and Esc
  // forget the prefix; other control characters are passed on.
  if (!FAutoComplete || Key == 0) return;
  unsigned char C = static_cast<unsigned char>(Key);
  if (C == VK_BACK || C == VK_ESCAPE) {
    FFilter.clear();
    return;
  }
  if (C < 32) return;
  // Characters typed within a second of each other build one prefix.
  DWORD Now = GetTickCount();
  // The tick counts are unsigned, so the difference stays right across a wrap of the counter. For
  // example "a" then "b" half a second later search for "ab".
  if (Now - FLastTime > 1000) FFilter.clear();
  FLastTime = Now;
  FFilter += Key;
  HWND H = ItemsHandle();
  if (!H) return;
  // A virtual list holds no strings: the application finds the item.
  LRESULT I = IsVirtual() ? DoFindData(FFilter)
                          : Send(H, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(FFilter.c_str()));
  // An answer outside the items (from OnDataFind) counts as not found.
  if (I < 0 || I >= GetCount()) I = LB_ERR;
  if (I != LB_ERR) {
    if (I != GetItemIndex()) {
      SetItemIndex(static_cast<int>(I));
      Click();
    }
    // A found prefix consumes the key, so the window's own search does not move the selection
    // again.
    Key = 0;
  } else if (FFilter.size() > 1) {
    // Nothing starts with the whole prefix: the window's one-character search takes over.
    FFilter = String(1, static_cast<char>(C));
  }
}

void TCustomListBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CN_DRAWITEM: CNDrawItem(Message); return;
    case CN_MEASUREITEM: CNMeasureItem(Message); return;
    case CN_COMMAND: CNCommand(Message); return;
    // After the window handles a resize, the column width follows the new client width.
    case WM_SIZE:
      TWinControl::WndProc(Message);
      if (FColumns > 0 && FHandle)
        Send(FHandle, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(std::max(1, GetClientWidth() / FColumns)));
      return;
  }
  TWinControl::WndProc(Message);
}
