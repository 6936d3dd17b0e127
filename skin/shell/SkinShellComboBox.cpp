// The skinned shell combo box: building the entries of the root, its children and the chain to
// the current folder, drawing them with icons and indentation, and the link to a shell tree view
// (contract in SkinShellComboBox.h).
#include "skin/shell/SkinShellComboBox.h"

#include <algorithm>

#include "platform/os/ShellFolders.h"
#include "platform/rtl/StrUtils.h"
#include "skin/shell/SkinItemIdListHolder.h"
#include "skin/shell/SkinShellImages.h"
#include "skin/shell/SkinShellTreeView.h"

// The edit area and the drop-down list both draw through DrawListEntry; only the list indents
// entries by their level.
TskCustomShellComboBox::TskCustomShellComboBox(TComponent* AOwner) : TskSkinCustomComboBox(AOwner)
{
  FSmallImages = ShellSmallImages();
  SetOnListBoxDrawItem([this](TCanvas* Canvas, int Index, int W, int H, TRect R, TOwnerDrawState) {
    DrawListEntry(Canvas, Index, W, H, R, true);
  });
  OnComboBoxDrawItem = [this](TCanvas* Canvas, int Index, int W, int H, TRect R, TOwnerDrawState) {
    DrawListEntry(Canvas, Index, W, H, R, false);
  };
}

TskCustomShellComboBox::~TskCustomShellComboBox()
{
  if (FShellTreeView) FShellTreeView->SetShellComboBox(nullptr);
  if (FShellListView) FShellListView->SetShellComboBox(nullptr);
  // Each entry owns its TskShellFolder; FRootFolder is owned separately and is freed after them.
  for (TskItemEx& entry : FEntries) delete std::exchange(entry.Folder, nullptr);
  FEntries.clear();
  delete FRootFolder;
}

void TskCustomShellComboBox::SetRoot(const TRoot& Value)
{
  // The comparison ignores case. FOldRoot keeps the previous root for ResolveRootFolder during the
  // rebuild.
  if (SameText(Value, FRoot)) return;
  FOldRoot = FRoot;
  FRoot = Value;
  RebuildRoot();
}

void TskCustomShellComboBox::SetObjectTypes(TShellObjectTypes Value)
{
  FObjectTypes = Value;
  RebuildRoot();
}

void TskCustomShellComboBox::SetShellTreeView(TskCustomShellTreeView* Value)
{
  if (FShellTreeView == Value) return;
  TskCustomShellTreeView* old = FShellTreeView;
  FShellTreeView = Value;
  if (old && !Value) old->SetShellComboBox(nullptr);
  if (Value) {
    // The view takes the combo box's root before linking, so both show the same namespace.
    // FreeNotification lets Notification null the pointer when the view is freed.
    Value->SetRoot(FRoot);
    Value->SetShellComboBox(this);
    FreeNotification(Value);
  }
}

void TskCustomShellComboBox::SetShellListView(IskShellListView* Value)
{
  if (FShellListView == Value) return;
  if (FShellListView && !Value) FShellListView->SetShellComboBox(nullptr);
  FShellListView = Value;
  if (Value) {
    Value->SetShellRoot(FRoot);
    Value->SetShellComboBox(this);
    FreeNotification(Value->ShellListComponent());
  }
}

void TskCustomShellComboBox::Notification(TComponent* AComponent, TOperation Operation)
{
  TskSkinCustomComboBox::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FShellTreeView) FShellTreeView = nullptr;
  if (FShellListView && AComponent == FShellListView->ShellListComponent()) FShellListView = nullptr;
}

void TskCustomShellComboBox::SetShellImages(bool On)
{
  FShellImages = On;
  SetImages(GetImages());  // the edit area and list keep their own list setting
  if (On) {
    // With shell images off, a 16 x 16 slot is still reserved, so text starts at the same x either
    // way.
    FIconWidth = FSmallImages->GetWidth();
    FIconHeight = FSmallImages->GetHeight();
  } else {
    FIconWidth = 16;
    FIconHeight = 16;
  }
  Invalidate();
}

int TskCustomShellComboBox::EntryImage(const TskShellFolder* Folder) const
{
  // -1 marks an entry without an icon; DrawListEntry then draws only its text.
  return FShellImages ? GetShellIconIndex(Folder->GetAbsoluteID(), false, false) : -1;
}

TskShellFolder* TskCustomShellComboBox::EntryFolder(int Index) const
{
  if (FEntries.empty()) return nullptr;
  if (Index < 0) return nullptr;
  // An index past the end is clamped to the last entry: with 3 entries, Index 7 returns entry 2.
  return FEntries[std::min<size_t>(static_cast<size_t>(Index), FEntries.size() - 1)].Folder;
}

int TskCustomShellComboBox::IndexOfIdList(LPCITEMIDLIST FullList) const
{
  // The search runs from the end, so when the same folder appears twice the later entry is
  // returned.
  for (int i = static_cast<int>(FEntries.size()) - 1; i >= 0; --i)
    if (FEntries[static_cast<size_t>(i)].Folder && SameItemIdList(FEntries[static_cast<size_t>(i)].Folder->GetAbsoluteID(), FullList))
      return i;
  return -1;
}

void TskCustomShellComboBox::RefillStrings()
{
  // FUpdatingEntries keeps Change and Click quiet while the strings are replaced. Its old value is
  // restored, so an outer caller that set it stays covered.
  const bool updating = FUpdatingEntries;
  FUpdatingEntries = true;
  TStrings* items = GetItems();
  const int index = GetItemIndex();
  items->BeginUpdate();
  items->Clear();
  for (const TskItemEx& entry : FEntries) items->Add(entry.Caption);
  items->EndUpdate();
  // The selection is restored by position only. If the new list is too short, nothing stays
  // selected.
  if (index >= 0 && index < items->GetCount()) SetItemIndex(index);
  FUpdatingEntries = updating;
}

void TskCustomShellComboBox::ClearEntries()
{
  for (TskItemEx& entry : FEntries) delete std::exchange(entry.Folder, nullptr);
  FEntries.clear();
  RefillStrings();
}

void TskCustomShellComboBox::InsertEntry(int Index, TskShellFolder* Folder)
{
  TskItemEx entry;
  entry.Caption = Folder->GetDisplayName();
  entry.Folder = Folder;
  entry.Level = Folder->GetLevel();
  entry.ImageIndex = EntryImage(Folder);
  entry.SelectedImageIndex = entry.ImageIndex;
  FEntries.insert(FEntries.begin() + Index, entry);
}

void TskCustomShellComboBox::AddChildren(int Index, TskShellFolder* Folder)
{
  IShellFolder* folder = Folder->GetShellFolder();
  if (!folder) RaiseOleError(E_FAIL);
  TComRef<IEnumIDList> ids;
  // A failing enumeration raises through OleCheck, and no entries are added.
  OleCheck(folder->EnumObjects(nullptr, ObjectTypesToEnumFlags(FObjectTypes), ids.Put()));
  std::vector<TskItemIdListHolder> lists;
  LPITEMIDLIST id = nullptr;
  ULONG fetched = 0;
  while (ids->Next(1, &id, &fetched) == S_OK && fetched == 1) lists.emplace_back(id);
  std::stable_sort(lists.begin(), lists.end(), [folder](const TskItemIdListHolder& a, const TskItemIdListHolder& b) {
    // The low 16 bits of CompareIDs hold a signed order, so 0xFFFF reads as -1, meaning "a before
    // b". The stable sort keeps enumeration order for items that compare equal.
    return static_cast<SHORT>(folder->CompareIDs(0, a.Get(), b.Get()) & 0xFFFF) < 0;
  });
  for (size_t k = 0; k < lists.size(); ++k) {
    // Adopt takes over the reference BindChildFolder returns. Children land right after Index in
    // sorted order: for Index 0 with three children, they fill entries 1 to 3.
    TComRef<IShellFolder> child = TComRef<IShellFolder>::Adopt(BindChildFolder(folder, lists[k].Get(), nullptr));
    InsertEntry(Index + static_cast<int>(k) + 1, new TskShellFolder(Folder, child.Get(), lists[k].Get()));
  }
}

void TskCustomShellComboBox::AddRootChildren()
{
  AddChildren(0, FEntries[0].Folder);
  // Only the desktop root also lists the Computer folder's children under it; the comparison with
  // "rfDesktop" is case-sensitive.
  if (FRoot != "rfDesktop") return;
  TskItemIdListHolder computer;
  // If Computer's location cannot be obtained, only the root's children are listed.
  if (FAILED(SHGetSpecialFolderLocation(nullptr, RootFolderCsidl(rfMyComputer), computer.Out()))) return;
  const int index = IndexOfIdList(computer.Get());
  if (index >= 0) AddChildren(index, FEntries[static_cast<size_t>(index)].Folder);
}

void TskCustomShellComboBox::BuildEntries()
{
  // While loading, properties may still be incomplete; Loaded calls this again afterwards.
  if (GetComponentState() & csLoading) return;
  const bool updating = FUpdatingEntries;
  FUpdatingEntries = true;
  try {
    ClearEntries();
    FRootFolder = ResolveRootFolder(FRootFolder, FOldRoot, FRoot);
    // Entry 0 gets its own TskShellFolder copied from the root, because ClearEntries deletes entry
    // folders while FRootFolder must survive.
    InsertEntry(0, new TskShellFolder(nullptr, FRootFolder->GetShellFolder(), FRootFolder->GetAbsoluteID()));
    AddRootChildren();
    RefillStrings();
    SetItemIndex(0);
  } catch (...) {
    FUpdatingEntries = updating;
    throw;
  }
  FUpdatingEntries = updating;
  if (FShellImages) {
    // Switching images off and on again reapplies the image list and icon size, then repaints.
    SetShellImages(false);
    SetShellImages(true);
  }
}

void TskCustomShellComboBox::SelectIdList(LPCITEMIDLIST FullList)
{
  const bool updating = FUpdatingEntries;
  FUpdatingEntries = true;
  TList* ancestors = nullptr;
  try {
    BuildEntries();
    // BuildEntries restores the flag it found, which is true here; the flag is set again so the
    // code below runs covered.
    FUpdatingEntries = true;
    ancestors = AncestorItemIdLists(FullList);
    int current = -1;
    int deepest = -1;
    // The ancestors are walked from the deepest upward until one is already an entry. Given
    // ancestors [A, B, C] with B at entry 4, C misses, B hits, so current is 4 and deepest is 1. C
    // is then inserted at 5, and FullList at 6 if it is absent.
    for (int i = ancestors->GetCount() - 1; i >= 0 && current < 0; --i) {
      current = IndexOfIdList(static_cast<LPCITEMIDLIST>(ancestors->Get(i)));
      deepest = i;
    }
    // If no ancestor is an entry, the list is left as built, with the root selected.
    if (current >= 0) {
      for (int i = deepest + 1; i < ancestors->GetCount(); ++i) {
        TskShellFolder* parent = FEntries[static_cast<size_t>(current)].Folder;
        const TskItemIdListHolder last(LastItemIdCopy(static_cast<LPCITEMIDLIST>(ancestors->Get(i))));
        TComRef<IShellFolder> child =
            TComRef<IShellFolder>::Adopt(BindChildFolder(parent->GetShellFolder(), last.Get(), nullptr));
        InsertEntry(current + 1, new TskShellFolder(parent, child.Get(), last.Get()));
        ++current;
      }
      int index = IndexOfIdList(FullList);
      if (index < 0) {
        TskShellFolder* parent = FEntries[static_cast<size_t>(current)].Folder;
        const TskItemIdListHolder last(LastItemIdCopy(FullList));
        TComRef<IShellFolder> child =
            TComRef<IShellFolder>::Adopt(BindChildFolder(parent->GetShellFolder(), last.Get(), nullptr));
        InsertEntry(current + 1, new TskShellFolder(parent, child.Get(), last.Get()));
        index = current + 1;
      }
      RefillStrings();
      SetItemIndex(index);
    }
  } catch (...) {
    // The ancestor list is freed on both the exception path and the normal path.
    FreeItemIdLists(ancestors);
    FUpdatingEntries = updating;
    throw;
  }
  FreeItemIdLists(ancestors);
  FUpdatingEntries = updating;
}

void TskCustomShellComboBox::NavigateTo(LPCITEMIDLIST FullList)
{
  // FUpdating stops the echo between the combo box, the tree view and the list view: a navigation
  // that comes back from a view this control just moved is ignored.
  if (FUpdating) return;
  const int selected = GetItemIndex();
  // When the requested folder is already selected, no rebuild is done.
  if (selected >= 0 && EntryFolder(selected) && SameItemIdList(EntryFolder(selected)->GetAbsoluteID(), FullList)) return;
  FUpdating = true;
  try {
    SelectIdList(FullList);
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

void TskCustomShellComboBox::RebuildRoot()
{
  // This stays set while the linked views take the new root, so their calls back into this control
  // return early. It is reset to false, not to a saved value.
  FUpdating = true;
  try {
    ClearEntries();
    BuildEntries();
    if (FShellTreeView) FShellTreeView->SetRoot(FRoot);
    if (FShellListView) FShellListView->SetShellRoot(FRoot);
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

void TskCustomShellComboBox::Change()
{
  // Index changes made while entries are rebuilt are internal and are not passed to the views.
  if (FUpdatingEntries) return;
  TskSkinCustomComboBox::Change();
  const int index = GetItemIndex();
  // The views are not moved while the list is dropped down or while a sync is already running.
  if (index < 0 || FUpdating || GetDroppedDown()) return;
  TskShellFolder* folder = EntryFolder(index);
  if (!folder) return;
  FUpdating = true;
  try {
    if (FShellTreeView) FShellTreeView->SelectByIdList(folder->GetAbsoluteID());
    if (FShellListView) FShellListView->NavigateTo(folder->GetAbsoluteID());
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

void TskCustomShellComboBox::Click()
{
  if (FUpdatingEntries) {
    TskSkinCustomComboBox::Click();
    return;
  }
  const bool updating = FUpdating;
  FUpdating = true;
  try {
    if (TskShellFolder* folder = EntryFolder(GetItemIndex()); folder && GetItemIndex() >= 0) {
      // SelectIdList starts with BuildEntries, which deletes the folder whose ID would be passed,
      // so a copy of the ID is used instead.
      const TskItemIdListHolder copy(CloneItemIdList(folder->GetAbsoluteID()));
      SelectIdList(copy.Get());
    }
    TskSkinCustomComboBox::Click();
  } catch (...) {
    FUpdating = updating;
    throw;
  }
  FUpdating = updating;
}

void TskCustomShellComboBox::DrawListEntry(TCanvas* Canvas, int Index, int, int ItemHeight, TRect TextRect, bool Indented)
{
  if (Index < 0 || Index >= static_cast<int>(FEntries.size())) return;
  const TskItemEx& entry = FEntries[static_cast<size_t>(Index)];
  // The indent is half an icon width per level: level 2 with 16-pixel icons indents 16 pixels.
  const int indent = Indented ? entry.Level * FIconWidth / 2 : 0;
  // A rect with no height falls back to ItemHeight.
  const int height = TextRect.bottom - TextRect.top > 0 ? TextRect.bottom - TextRect.top : ItemHeight;
  const int top = TextRect.top;
  if (FShellImages && entry.ImageIndex >= 0)
    FSmallImages->Draw(Canvas, TextRect.left + indent, top + (height - FIconHeight) / 2, entry.ImageIndex);
  Canvas->GetBrush()->SetStyle(bsClear);
  // The text starts 4 pixels past the icon slot and is centred vertically using the height of
  // "Wg".
  Canvas->TextOut(TextRect.left + indent + FIconWidth + 4, top + height / 2 - Canvas->TextHeight("Wg") / 2, entry.Caption);
}

void TskCustomShellComboBox::CreateWnd()
{
  TskSkinCustomComboBox::CreateWnd();
  SetShellImages(FShellImages);
  // DestroyWnd drops the entries, so a recreated window rebuilds them here.
  if (FEntries.empty()) BuildEntries();
  RefillStrings();
}

void TskCustomShellComboBox::DestroyWnd()
{
  // Entries go with the window; CreateWnd rebuilds them.
  ClearEntries();
  TskSkinCustomComboBox::DestroyWnd();
}

void TskCustomShellComboBox::Loaded()
{
  TskSkinCustomComboBox::Loaded();
  BuildEntries();
}
