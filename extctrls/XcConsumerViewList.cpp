// The consumer's flat view of a provider's item tree and TXcConsumerStrings (contract in
// XcConsumerViewList.h).
#include "extctrls/XcConsumerViewList.h"

#include "platform/rtl/StrUtils.h"

XC_DEFINE_CLASS_REF(TXcCustomDataConsumerViewList, TXcDataConsumerAggregatedObject::StaticClass(), nullptr)
XC_DEFINE_CLASS_REF(TXcDataConsumerViewList, TXcCustomDataConsumerViewList::StaticClass(), [](TObject* Owner) -> TObject* {
  return XcCreate<TXcDataConsumerViewList>(XcArgAs<TXcDataConsumer>(Owner));
})

namespace {

TIntf<IXcDataItems> SubListOf(IXcDataItem* Item) { return Supports<IXcDataItems>(static_cast<IInterface*>(Item)); }

}  // namespace

// ---- TXcCustomDataConsumerViewList ----

TXcCustomDataConsumerViewList::TXcCustomDataConsumerViewList(TXcDataConsumer* AOwner) : TXcDataConsumerAggregatedObject(AOwner) {}

void TXcCustomDataConsumerViewList::AfterConstruction()
{
  TXcDataConsumerAggregatedObject::AfterConstruction();
  // A view is built only if a provider is already attached; otherwise the list stays empty until
  // RebuildView runs.
  if (ConsumerImpl()->GetProvider()) RebuildView();
}

bool TXcCustomDataConsumerViewList::GetOwnInterface(TIID IID, void** Obj)
{
  // Answers IXcDataConsumerViewList itself and passes every other interface to the aggregated
  // base.
  return XcAnswer<IXcDataConsumerViewList>(this, IID, Obj) || TXcDataConsumerAggregatedObject::GetOwnInterface(IID, Obj);
}

void TXcCustomDataConsumerViewList::SetLevelIndent(int Value)
{
  // An unchanged value is ignored, so no ccOther change is raised.
  if (Value == FLevelIndent) return;
  FLevelIndent = Value;
  Changed(ccOther);
}

void TXcCustomDataConsumerViewList::ClearView()
{
  while (Count() > 0) DeleteItem(0);
}

void TXcCustomDataConsumerViewList::RebuildView()
{
  // The view is always cleared and always notified, even with no provider or no root items, so
  // consumers see the empty list.
  ClearView();
  if (ConsumerImpl()->GetProvider()) {
    TXcConsumerAccess Access(ConsumerImpl());
    if (const TIntf<IXcDataItems> Root = RootItems()) {
      int Index = 0;
      // FAutoExpandLevel is the remaining depth: 0 lists roots only, 1 adds one level of children,
      // and a negative value never reaches zero and expands the whole tree.
      AddItems(Index, Root.Get(), FAutoExpandLevel);
    }
  }
  NotifyViewChanged();
}

void TXcCustomDataConsumerViewList::ExpandTreeTo(IXcDataItem* Item)
{
  // Stops when the item is hidden (state 0) or already listed. Otherwise the parent is made
  // visible first by recursion, then expanded.
  if (Item == nullptr || GetItemVisibleState(Item) == 0 || IndexOfItem(Item) >= 0) return;
  const TIntf<IXcDataItems> List = Item->GetItems();
  const TIntf<IXcDataItem> Parent = List ? List->GetParent() : nullptr;
  if (!Parent) return;
  ExpandTreeTo(Parent.Get());
  const int Row = IndexOfItem(Parent.Get());
  if (Row < 0) return;
  // If the parent is already expanded and the item is still absent, the view disagrees with the
  // provider; toggling would collapse it, so this raises instead.
  if (ItemIsExpanded(Row)) throw EXCLDataConsumer("ViewList out of sync");
  ToggleItem(Row);
}

std::vector<std::int32_t> TXcCustomDataConsumerViewList::ItemGroupInfo(int Index)
{
  const int Depth = ItemLevel(Index);
  // One 32-bit word per 32 levels, rounded up: depth 0 gives an empty vector and depth 33 gives
  // two words.
  std::vector<std::int32_t> Bits(static_cast<std::size_t>((Depth + 31) / 32), 0);
  int Row = Index;
  // Bit K is set when the ancestor at level K has a later sibling. Example: depth 2, the parent is
  // the last child, and the level-0 ancestor has a following sibling, so Bits is {1}.
  for (int K = Depth - 1; K >= 0; --K) {
    Row = ItemParentIndex(Row);
    if (Row < 0) break;
    if (ItemSiblingIndex(Row) >= 0)
      Bits[static_cast<std::size_t>(K / 32)] |= static_cast<std::int32_t>(1u << (K % 32));
  }
  return Bits;
}

int TXcCustomDataConsumerViewList::GetItemVisibleState(IXcDataItem* Item)
{
  // A null item, or one with no provider or visibility interfaces, gets state 3; state 0 keeps an
  // item out of the view.
  if (Item == nullptr) return 3;
  int Value = 3;
  const TIntf<IXcDataItems> List = Item->GetItems();
  const TIntf<IXcDataProvider> Provider = List ? List->GetProvider() : nullptr;
  if (Provider) {
    const TIntf<IXcDataConsumer> Selected = Provider->SelectedConsumer();
    if (const auto Visibility = Supports<IXcDataConsumerItemVisibility>(Selected)) Value = Visibility->GetItemVisibleState(Item);
  }
  // The item's own visibility decides only when the selected consumer gave 2 or 3, or gave
  // nothing.
  if (Value == 2 || Value == 3)
    if (const auto Own = Supports<IXcDataItemVisibility>(static_cast<IInterface*>(Item))) Value = Own->GetItemVisibleState();
  return Value;
}

void TXcCustomDataConsumerViewList::DataProviderChanging(IXcDataProvider*, TXcProviderChange Reason, IInterface* Source)
{
  // Runs before the provider removes the item, while its ID can still be found; other reasons and
  // null sources are ignored.
  if (Reason != pcDeleteItem || Source == nullptr) return;
  TXcConsumerAccess Access(ConsumerImpl());
  const auto Item = Supports<IXcDataItem>(Source);
  if (!Item) return;
  const int Row = IndexOfItem(Item.Get());
  if (Row < 0) return;
  // DeleteItem also drops the rows of the item's expanded subtree.
  DeleteItem(Row);
  NotifyViewChanged();
}

void TXcCustomDataConsumerViewList::DataProviderChanged(IXcDataProvider*, TXcProviderChange Reason, IInterface* Source)
{
  if (Reason != pcAddItem || Source == nullptr) return;
  TXcConsumerAccess Access(ConsumerImpl());
  const auto Item = Supports<IXcDataItem>(Source);
  if (!Item) return;
  const TIntf<IXcDataItems> List = Item->GetItems();
  const TIntf<IXcDataItem> Parent = List ? List->GetParent() : nullptr;
  if (!Parent) {
    // An item without a parent is appended as a new root row.
    AddChildItem(-1, Item.Get());
    NotifyViewChanged();
    return;
  }
  int Row = IndexOfItem(Parent.Get());
  // A parent that is not listed can only be reached by expanding its ancestors, and only when
  // FExpandOnNewItem is set; otherwise the new item stays out of view.
  if (Row < 0 && FExpandOnNewItem) {
    ExpandTreeTo(Parent.Get());
    Row = IndexOfItem(Parent.Get());
  }
  if (Row < 0) return;
  if (ItemIsExpanded(Row)) {
    AddChildItem(Row, Item.Get());
    NotifyViewChanged();
  } else if (FExpandOnNewItem) {
    // Setting both flags lets ToggleItem pass its has-children check, and the expansion then reads
    // the sublist, which already holds the new item.
    if (!ItemHasChildren(Row)) UpdateItemFlags(Row, vfHasSubList | vfHasChildren, vfHasSubList | vfHasChildren);
    ToggleItem(Row);
  }
}

// ---- TXcDataConsumerViewList ----

void TXcDataConsumerViewList::DefineProperties(TXcFiler& Filer)
{
  // LevelIndent is stored only when it differs from 16.
  Filer.DefineProperty(
      "LevelIndent", [this](TXcFilerReader& R) { SetLevelIndent(R.ReadInteger()); },
      [this](TXcFilerWriter& W) { W.WriteInteger(GetLevelIndent()); }, GetLevelIndent() != 16);
}

TViewListItem& TXcDataConsumerViewList::Row(int Index)
{
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (%d)", {Index});
  return FRows[static_cast<std::size_t>(Index)];
}

// Returns the first row after Index that is not deeper. Example: levels [0,1,2,1,0] from row 0
// give 4.
int TXcDataConsumerViewList::SubtreeEnd(int Index)
{
  const int Depth = ItemLevel(Index);
  int J = Index + 1;
  while (J < Count() && ItemLevel(J) > Depth) ++J;
  return J;
}

std::uint32_t TXcDataConsumerViewList::NewRowFlags(IXcDataItem* Item, int Depth)
{
  // The depth goes into the vfDepthMask bits; vfHasSubList marks a sublist even when it is empty,
  // and vfHasChildren only when it has entries.
  std::uint32_t Flags = static_cast<std::uint32_t>(Depth) & vfDepthMask;
  if (const TIntf<IXcDataItems> Sub = SubListOf(Item)) {
    Flags |= vfHasSubList;
    if (Sub->GetCount() > 0) Flags |= vfHasChildren;
  }
  return Flags;
}

void TXcDataConsumerViewList::AddItems(int& Index, IXcDataItems* Items, int Levels)
{
  const int N = Items->GetCount();
  // N blank rows are reserved up front. Filled rows and recursive inserts push the unused blanks
  // down, so they end up together right after the last filled row.
  FRows.insert(FRows.begin() + Index, static_cast<std::size_t>(N), TViewListItem{});
  int Depth = 0;
  if (Index > 0) {
    // The row above Index is taken as the parent: the list starts one level deeper and the parent
    // is marked expanded. At Index 0 the items become roots.
    Depth = ItemLevel(Index - 1) + 1;
    Row(Index - 1).Flags |= vfExpanded;
  }
  int Hidden = 0;
  for (int I = 0; I < N; ++I) {
    const TIntf<IXcDataItem> Item = Items->GetItem(I);
    if (GetItemVisibleState(Item.Get()) == 0) {
      ++Hidden;
      continue;
    }
    Row(Index) = TViewListItem{Item->GetID(), NewRowFlags(Item.Get(), Depth)};
    const TIntf<IXcDataItems> Sub = SubListOf(Item.Get());
    // On return, Child points past the inserted subtree, and Index continues from there.
    if (Sub && Sub->GetCount() > 0 && Levels != 0) {
      int Child = Index + 1;
      AddItems(Child, Sub.Get(), Levels - 1);
      Index = Child;
    } else {
      ++Index;
    }
  }
  // Each hidden item leaves one blank. Example: N 3 with the middle item hidden fills rows 0 and
  // 1, ends with Index 2, and erases the one blank at row 2.
  if (Hidden > 0) FRows.erase(FRows.begin() + Index, FRows.begin() + Index + Hidden);
}

void TXcDataConsumerViewList::AddItem(int ParentIndex, IXcDataItem* Item, int Levels)
{
  if (GetItemVisibleState(Item) == 0) return;
  int At;
  if (ParentIndex < 0) {
    At = Count();
    FRows.push_back(TViewListItem{Item->GetID(), NewRowFlags(Item, 0)});
  } else {
    // Expanding a collapsed parent reads its full sublist, which already includes Item, so
    // inserting it as well would list it twice.
    if (ItemHasChildren(ParentIndex) && !ItemIsExpanded(ParentIndex)) {
      ToggleItem(ParentIndex);
      return;
    }
    At = SubtreeEnd(ParentIndex);
    // The new row goes after the parent's current subtree, one level deeper than the parent.
    FRows.insert(FRows.begin() + At, TViewListItem{Item->GetID(), NewRowFlags(Item, ItemLevel(ParentIndex) + 1)});
    Row(ParentIndex).Flags |= vfExpanded | vfHasSubList | vfHasChildren;
  }
  const TIntf<IXcDataItems> Sub = SubListOf(Item);
  if (Levels != 0 && Sub && Sub->GetCount() > 0) {
    int Child = At + 1;
    AddItems(Child, Sub.Get(), Levels - 1);
  }
}

void TXcDataConsumerViewList::AddChildItem(int ParentIndex, IXcDataItem* Item)
{
  if (GetItemVisibleState(Item) == 0) return;
  if (ParentIndex < 0) {
    InsertItem(Count(), -1, Item);
    return;
  }
  if (!ItemIsExpanded(ParentIndex)) {
    // ToggleItem does nothing without vfHasChildren, so the flag is set first.
    if (!ItemHasChildren(ParentIndex)) Row(ParentIndex).Flags |= vfHasSubList | vfHasChildren;
    ToggleItem(ParentIndex);
  }
  // The expansion may already have listed Item from the sublist; the check keeps it from being
  // added twice.
  if (IndexOfItem(Item) < 0) InsertItem(SubtreeEnd(ParentIndex), ParentIndex, Item);
}

void TXcDataConsumerViewList::InsertItem(int Index, int ParentIndex, IXcDataItem* Item)
{
  if (GetItemVisibleState(Item) == 0) return;
  const int Depth = ParentIndex < 0 ? 0 : ItemLevel(ParentIndex) + 1;
  if (Index < 0 || Index > Count()) throw EListError("List index out of bounds (%d)", {Index});
  FRows.insert(FRows.begin() + Index, TViewListItem{Item->GetID(), NewRowFlags(Item, Depth)});
  if (ParentIndex >= 0) {
    // Inserting at or above the parent pushes the parent down one row.
    if (ParentIndex >= Index) ++ParentIndex;
    Row(ParentIndex).Flags |= vfExpanded | vfHasSubList | vfHasChildren;
  }
}

void TXcDataConsumerViewList::DeleteItems(int Index)
{
  TViewListItem& R = Row(Index);
  // Only an expanded row with children has child rows to remove; the row itself stays.
  if ((R.Flags & vfHasChildren) == 0 || (R.Flags & vfExpanded) == 0) return;
  const int End = SubtreeEnd(Index);
  FRows.erase(FRows.begin() + Index + 1, FRows.begin() + End);
  Row(Index).Flags &= ~vfExpanded;
}

void TXcDataConsumerViewList::DeleteItem(int Index)
{
  DeleteItems(Index);
  const int Depth = ItemLevel(Index);
  FRows.erase(FRows.begin() + Index);
  // If the deleted row was the first child of the row above and no same-level row follows, that
  // parent has no listed children left and loses its expanded and children flags.
  if (Index > 0 && ItemLevel(Index - 1) == Depth - 1) {
    const bool AnotherChild = Index < Count() && ItemLevel(Index) == Depth;
    if (!AnotherChild) Row(Index - 1).Flags &= ~(vfExpanded | vfHasChildren);
  }
}

void TXcDataConsumerViewList::UpdateItemFlags(int Index, std::uint32_t Value, std::uint32_t Mask)
{
  TViewListItem& R = Row(Index);
  // Only the bits in Mask change; for example, Value 0 with Mask vfExpanded clears just that flag.
  R.Flags = (R.Flags & ~Mask) | (Value & Mask);
}

void TXcDataConsumerViewList::ToggleItem(int Index)
{
  // Rows without vfHasChildren cannot toggle, and no change is notified.
  if (!ItemHasChildren(Index)) return;
  if (ItemIsExpanded(Index)) {
    DeleteItems(Index);
  } else {
    const TIntf<IXcDataItem> It = Item(Index);
    const TIntf<IXcDataItems> Sub = It ? SubListOf(It.Get()) : nullptr;
    if (Sub) {
      int Child = Index + 1;
      // Levels 0 lists only the direct children, each collapsed.
      AddItems(Child, Sub.Get(), 0);
    }
  }
  NotifyViewChanged();
}

int TXcDataConsumerViewList::IndexOfItem(IXcDataItem* Item) { return Item ? IndexOfID(Item->GetID()) : -1; }

int TXcDataConsumerViewList::IndexOfID(const String& ID)
{
  // The search runs from the end and ignores case, so with duplicate IDs the last row wins.
  for (int I = Count(); I-- > 0;)
    if (SameText(FRows[static_cast<std::size_t>(I)].ID, ID)) return I;
  return -1;
}

int TXcDataConsumerViewList::ChildIndexOfItem(IXcDataItem* Item) { return Item ? ChildIndexOfID(Item->GetID()) : -1; }

int TXcDataConsumerViewList::ChildIndexOfID(const String& ID)
{
  const int Index = IndexOfID(ID);
  // -1 (not found) and row 0 (the first root, position 0) are returned unchanged.
  if (Index <= 0) return Index;
  const int Depth = ItemLevel(Index);
  int Result = 0;
  // Counts the earlier rows at the same depth until the parent, a shallower row, is reached.
  for (int J = Index - 1; J >= 0 && ItemLevel(J) >= Depth; --J)
    if (ItemLevel(J) == Depth) ++Result;
  return Result;
}

TIntf<IXcDataItem> TXcDataConsumerViewList::Item(int Index)
{
  const TViewListItem& R = Row(Index);
  TIntf<IXcDataItems> List;
  // A root row is looked up in the root list; a deeper row first resolves its parent recursively,
  // so the cost grows with depth.
  if ((R.Flags & vfDepthMask) == 0) {
    List = RootItems();
  } else {
    const int Parent = ItemParentIndex(Index);
    const TIntf<IXcDataItem> ParentItem = Parent >= 0 ? Item(Parent) : nullptr;
    List = ParentItem ? SubListOf(ParentItem.Get()) : nullptr;
  }
  const auto Search = Supports<IXcDataIDSearch>(List);
  return Search ? Search->FindByID(R.ID, false) : nullptr;
}

int TXcDataConsumerViewList::ItemParentIndex(int Index)
{
  const int Depth = ItemLevel(Index);
  for (int J = Index - 1; J >= 0; --J)
    if (ItemLevel(J) < Depth) return J;
  return -1;
}

TIntf<IXcDataItem> TXcDataConsumerViewList::ItemParent(int Index)
{
  const int P = ItemParentIndex(Index);
  return P < 0 ? nullptr : Item(P);
}

int TXcDataConsumerViewList::ItemSiblingIndex(int Index)
{
  const int J = SubtreeEnd(Index);
  // A sibling is the next row at the same level right after the subtree; a shallower row or the
  // end of the list gives -1.
  return J < Count() && ItemLevel(J) == ItemLevel(Index) ? J : -1;
}

TIntf<IXcDataItem> TXcDataConsumerViewList::ItemSibling(int Index)
{
  const int S = ItemSiblingIndex(Index);
  return S < 0 ? nullptr : Item(S);
}

int TXcDataConsumerViewList::SubItemIndex(int ParentIndex, int Index)
{
  int Row = ParentIndex + 1;
  if (Row >= Count()) return -1;
  // Starts at the row after the parent and steps Index siblings forward, stopping with -1 if the
  // siblings run out.
  for (int Step = 0; Step < Index && Row >= 0; ++Step) Row = ItemSiblingIndex(Row);
  return Row;
}

int TXcDataConsumerViewList::SubItemIndex(IXcDataItem* Parent, int Index) { return SubItemIndex(IndexOfItem(Parent), Index); }

TIntf<IXcDataItem> TXcDataConsumerViewList::SubItem(int ParentIndex, int Index)
{
  const int R = SubItemIndex(ParentIndex, Index);
  return R < 0 ? nullptr : Item(R);
}

TIntf<IXcDataItem> TXcDataConsumerViewList::SubItem(IXcDataItem* Parent, int Index)
{
  const int R = SubItemIndex(Parent, Index);
  return R < 0 ? nullptr : Item(R);
}

// ---- TXcConsumerStrings ----

TXcDataConsumerViewList* TXcConsumerStrings::ViewList() const
{
  const int Index = FConsumer->IndexOfImplClass(TXcDataConsumerViewList::StaticClass());
  // The view list is looked up by class among the consumer's extensions; if there is none, the
  // strings act as empty.
  return Index < 0 ? nullptr : static_cast<TXcDataConsumerViewList*>(FConsumer->Extension(Index));
}

String TXcConsumerStrings::Get(int Index) const
{
  // A negative index is rejected before the consumer is accessed; the upper bound is checked once
  // the view is known.
  if (Index < 0) Error("List index out of bounds (%d)", Index);
  TXcConsumerAccess Access(FConsumer);
  TXcDataConsumerViewList* View = ViewList();
  if (View == nullptr) return String();
  if (Index >= View->Count()) Error("List index out of bounds (%d)", Index);
  const TIntf<IXcDataItem> Item = View->Item(Index);
  const auto Text = Supports<IXcDataItemText>(static_cast<IInterface*>(Item.Get()));
  // Items without IXcDataItemText give an empty string.
  return Text ? Text->GetText() : String();
}

int TXcConsumerStrings::GetCount() const
{
  TXcConsumerAccess Access(FConsumer);
  TXcDataConsumerViewList* View = ViewList();
  return View == nullptr ? 0 : View->Count();
}
