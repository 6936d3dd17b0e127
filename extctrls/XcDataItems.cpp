// The item model of the data-provider framework: items, item lists, sub-item lists, and ID and
// path look-ups (contract in XcDataItems.h).
#include "extctrls/XcDataItems.h"

#include <algorithm>
#include <random>

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Component.h"

// The registry creates an item from the owning list passed as the argument. TXcDataItemsList is
// created from a parent item with a nil provider, and its constructor then takes the provider from
// the parent's list.
XC_DEFINE_CLASS_REF(TXcBaseDataItem, TExtensibleInterfacedPersistent::StaticClass(), [](TObject* L) -> TObject* {
  return XcCreate<TXcBaseDataItem>(XcArgAs<IXcDataItems>(L));
})
XC_DEFINE_CLASS_REF(TXcBaseDataItems, TExtensibleInterfacedPersistent::StaticClass(), nullptr)
XC_DEFINE_CLASS_REF(TXcDataItemsList, TXcBaseDataItems::StaticClass(), [](TObject* Parent) -> TObject* {
  return XcCreate<TXcDataItemsList>(nullptr, XcArgAs<IXcDataItem>(Parent));
})
XC_DEFINE_CLASS_REF(TXcDataItemAggregatedObject, TAggregatedPersistentEx::StaticClass(), nullptr)
XC_DEFINE_CLASS_REF(TXcDataItemsAggregatedObject, TAggregatedPersistentEx::StaticClass(), nullptr)
XC_DEFINE_CLASS_REF(TXcBaseDataItemSubItems, TXcDataItemAggregatedObject::StaticClass(), nullptr)
XC_DEFINE_CLASS_REF(TXcBaseDataItemsManagement, TXcDataItemsAggregatedObject::StaticClass(), nullptr)
XC_DEFINE_CLASS_REF(TXcBaseDataItemsListManagement, TXcBaseDataItemsManagement::StaticClass(), [](TObject* L) -> TObject* {
  return XcCreate<TXcBaseDataItemsListManagement>(XcArgAs<TXcBaseDataItems>(L));
})

String XcFirstPathSegment(const String& Path, String& Rest, bool& HasSeparator)
{
  // Splits at the first '/' or '\'. For "A/B\C" it returns "A" with Rest "B\C". For "/X" it
  // returns an empty segment with Rest "X". For "A" it returns "A" with an empty Rest and
  // HasSeparator false.
  const auto Sep = Path.find_first_of("\\/");
  HasSeparator = Sep != String::npos;
  if (!HasSeparator) {
    Rest.clear();
    return Path;
  }
  Rest = Path.substr(Sep + 1);
  return Path.substr(0, Sep);
}

namespace {

// The sub-item list of Item, nil when it has none.
TIntf<IXcDataItems> SubListOf(IXcDataItem* Item) { return Supports<IXcDataItems>(static_cast<IInterface*>(Item)); }

// Provider context nil around a change of an item's count.
class TProviderContextScope {
public:
  // Selects a nil context for the scope's lifetime and releases it in the destructor; a list
  // without a provider skips both. Copying is deleted so that each scope releases only once.
  explicit TProviderContextScope(IXcDataItems* Items) : FProvider(Items ? Items->GetProvider() : nullptr)
  {
    if (FProvider) FProvider->SelectContext(nullptr);
  }
  ~TProviderContextScope()
  {
    if (FProvider) FProvider->ReleaseContext();
  }
  TProviderContextScope(const TProviderContextScope&) = delete;
  TProviderContextScope& operator=(const TProviderContextScope&) = delete;

private:
  TIntf<IXcDataProvider> FProvider;
};

}  // namespace

// ---- TXcBaseDataItem ----

TXcBaseDataItem::TXcBaseDataItem(IXcDataItems* AOwner) : FItems(AOwner)
{
  // Only an item of a dynamic list keeps the list in FCountedItems; items of other lists are not
  // reference counted (see _AddRef).
  if (FItems != nullptr && FItems->IsDynamic()) FCountedItems = FItems;
}

void TXcBaseDataItem::AfterConstruction()
{
  // The ID is made before the base's AfterConstruction runs, so anything that call triggers
  // already sees an ID.
  InitID();
  TExtensibleInterfacedPersistent::AfterConstruction();
}

int TXcBaseDataItem::_AddRef()
{
  TProviderContextScope Scope(FItems);
  // An item of a non-dynamic list returns -1 and leaves its count untouched. Either way, the call
  // runs inside a nil-context scope.
  if (FItems != nullptr && !FItems->IsDynamic()) return -1;
  return TExtensibleInterfacedPersistent::_AddRef();
}

int TXcBaseDataItem::_Release()
{
  // The scope must end before the object may go away.
  bool Counted = true;
  {
    TProviderContextScope Scope(FItems);
    Counted = FItems == nullptr || FItems->IsDynamic();
  }
  return Counted ? TExtensibleInterfacedPersistent::_Release() : -1;
}

void TXcBaseDataItem::InitID()
{
  // One engine serves the whole process: it is seeded once from std::random_device and shared by
  // all items.
  static std::random_device Device;
  static std::mt19937_64 Engine(Device());
  static const char Digits[] = "0123456789ABCDEF";
  FID.clear();
  // Sixteen random bytes, each written as two uppercase hex digits, give a 32-character ID; for
  // example, the byte 0xA7 adds "A7".
  for (int I = 0; I < 16; ++I) {
    const auto Byte = static_cast<unsigned>(Engine() & 0xFF);
    FID += Digits[Byte >> 4];
    FID += Digits[Byte & 0xF];
  }
}

bool TXcBaseDataItem::GetOwnInterface(TIID IID, void** Obj)
{
  return XcAnswer<IXcDataItem>(this, IID, Obj) || TExtensibleInterfacedPersistent::GetOwnInterface(IID, Obj);
}

int TXcBaseDataItem::GetIndex()
{
  if (FItems == nullptr) return -1;
  // Searches from the end and compares implementers, so the item is found even when the list hands
  // out another interface pointer. The result is -1 when the item has no list or is not in it.
  for (int I = FItems->GetCount(); I-- > 0;)
    if (FItems->GetItem(I)->GetImplementer() == this) return I;
  return -1;
}

bool TXcBaseDataItem::IsParentOf(IXcDataItem* AnItem, bool DirectParent)
{
  if (AnItem == nullptr) return false;
  const TIntf<IXcDataItems> List = AnItem->GetItems();
  TIntf<IXcDataItem> Parent = List ? List->GetParent() : nullptr;
  // The direct parent is checked first. With DirectParent set only that check counts; otherwise
  // the loop climbs parent by parent up to the root.
  if (Parent && Parent->GetImplementer() == this) return true;
  if (DirectParent) return false;
  while (Parent) {
    if (Parent->GetImplementer() == this) return true;
    const TIntf<IXcDataItems> Up = Parent->GetItems();
    Parent = Up ? Up->GetParent() : nullptr;
  }
  return false;
}

void TXcBaseDataItem::ContextDestroying(IXcDataContext* Context)
{
  // Every item extension, and then the item's sub-item list, drops whatever it holds for the
  // context, so the notice reaches the whole subtree.
  for (int I = 0; I < ExtensionCount(); ++I)
    if (auto* E = dynamic_cast<TXcDataItemAggregatedObject*>(Extension(I))) E->ContextDestroying(Context);
  if (const TIntf<IXcDataItems> Sub = SubListOf(this)) Sub->ContextDestroying(Context);
}

TComponent* TXcBaseDataItem::GetOwnerComponent()
{
  if (FItems == nullptr) return nullptr;
  // The owner component is found through the provider of the item's list when that provider
  // answers IInterfaceComponentReference; otherwise the result is nil.
  const auto Ref = Supports<IInterfaceComponentReference>(FItems->GetProvider());
  return Ref ? Ref->GetComponent() : nullptr;
}

String TXcBaseDataItem::GetNamePath() const
{
  TComponent* Owner = const_cast<TXcBaseDataItem*>(this)->GetOwnerComponent();
  // For example, an item whose list's provider belongs to a component named "Tree1" gives "Tree1:
  // Item[<ID>]". Without an owner component, "Unknown" takes the name's place.
  return (Owner != nullptr ? Owner->GetName() : String("Unknown")) + ": Item[" + FID + "]";
}

void TXcBaseDataItem::RevertToAncestor()
{
  // Each extension that is IXcDataContextSensitive reverts; the other extensions are left alone.
  for (int I = 0; I < ExtensionCount(); ++I)
    if (auto* E = dynamic_cast<IXcDataContextSensitive*>(Extension(I))) E->RevertToAncestor();
}

bool TXcBaseDataItem::IsEqualToAncestor()
{
  // The result is true when no extension is context-sensitive, or when every context-sensitive
  // extension equals its ancestor.
  for (int I = 0; I < ExtensionCount(); ++I)
    if (auto* E = dynamic_cast<IXcDataContextSensitive*>(Extension(I)))
      if (!E->IsEqualToAncestor()) return false;
  return true;
}

TXcBaseDataItemSubItems* TXcBaseDataItem::SubItemsExtension() const
{
  // The sub-item extension is found by its class; the result is nil when the item has no sub-item
  // list.
  const int Index = IndexOfImplClass(TXcBaseDataItemSubItems::StaticClass());
  return Index < 0 ? nullptr : static_cast<TXcBaseDataItemSubItems*>(Extension(Index));
}

void TXcBaseDataItem::DefineProperties(TXcFiler& Filer)
{
  // The ID is always streamed, and before the inherited properties. SubItems follows them and is
  // written only when the item answers IXcDataItems, which it does through its sub-item extension.
  Filer.DefineProperty(
      "ID", [this](TXcFilerReader& R) { FID = R.ReadString(); }, [this](TXcFilerWriter& W) { W.WriteString(FID); }, true);
  TExtensibleInterfacedPersistent::DefineProperties(Filer);
  Filer.DefineProperty(
      "SubItems", [this](TXcFilerReader& R) { ReadSubItems(R); }, [this](TXcFilerWriter& W) { WriteSubItems(W); },
      static_cast<bool>(SubListOf(this)));
}

void TXcBaseDataItem::WriteSubItems(TXcFilerWriter& Writer)
{
  const TIntf<IXcDataItems> Sub = SubListOf(this);
  auto* Impl = dynamic_cast<TXcBaseDataItems*>(Sub->GetImplementer());
  TXcPropPathGuard Path(Writer);
  // Written as a collection holding one entry: the list's class name, then its properties. The two
  // list ends close the entry and then the collection.
  Writer.WriteValue(vaCollection);
  Writer.WriteListBegin();
  Writer.WritePropName("ClassName");
  Writer.WriteString(Impl->ClassType()->Name());
  Writer.WriteProperties(*Impl);
  Writer.WriteListEnd();
  Writer.WriteListEnd();
}

void TXcBaseDataItem::ReadSubItems(TXcFilerReader& Reader)
{
  // Reference counting stays suspended for the whole read, and the guard resumes it even when
  // reading throws.
  SuspendRefCount();
  struct TResume {
    TXcBaseDataItem* Self;
    ~TResume() { Self->ResumeRefCount(); }
  } Resume{this};
  if (Reader.ReadValue() != vaCollection) throw EReadError("Expected collection");
  Reader.ReadListBegin();
  if (!SameText(Reader.ReadPropName(), "ClassName")) throw EReadError("Missing ClassName property");
  const TXcClassRef* Cls = XcFindClass(Reader.ReadString());
  if (!Cls->InheritsFrom(TXcBaseDataItems::StaticClass())) throw EReadError("Invalid class type");
  TXcBaseDataItems* Sub = nullptr;
  // An existing sub-item list of the same class is reused and its properties are read into it. A
  // list of another class is removed together with its extension and then replaced.
  if (TXcBaseDataItemSubItems* Ext = SubItemsExtension()) {
    auto* Existing = dynamic_cast<TXcBaseDataItems*>(Ext->SubItems()->GetImplementer());
    if (Existing != nullptr && Existing->ClassType() == Cls)
      Sub = Existing;
    else
      RemoveIntfImpl(Ext);
  }
  // The new list is created with this item as its parent, and its AfterConstruction attaches a new
  // sub-item extension to this item.
  if (Sub == nullptr) Sub = static_cast<TXcBaseDataItems*>(Cls->Create(static_cast<TExtensibleInterfacedPersistent*>(this)));
  Reader.ReadProperties(*Sub);
  Reader.ReadListEnd();
}

// ---- TXcBaseDataItems ----

TXcBaseDataItems::TXcBaseDataItems(IXcDataProvider* AProvider, IXcDataItem* AParent) : FParent(AParent), FProvider(AProvider)
{
  // A list with a parent item takes its provider from the parent's list, overriding AProvider. The
  // provider is nil when the parent is in no list.
  if (AParent != nullptr) {
    const TIntf<IXcDataItems> Holder = AParent->GetItems();
    FProvider = Holder ? Holder->GetProvider().Get() : nullptr;
  }
}

void TXcBaseDataItems::AfterConstruction()
{
  // The sub-item extension forwards unknown interfaces to this list (see
  // TXcBaseDataItemSubItems::GetInterface), and that is how the parent item comes to answer
  // IXcDataItems.
  if (FParent != nullptr)
    if (auto* Owner = dynamic_cast<TXcBaseDataItem*>(FParent->GetImplementer()))
      FSubItemsExt = XcCreate<TXcBaseDataItemSubItems>(Owner, static_cast<IXcDataItems*>(this));
  TExtensibleInterfacedPersistent::AfterConstruction();
}

bool TXcBaseDataItems::GetOwnInterface(TIID IID, void** Obj)
{
  return XcAnswer<IXcDataIDSearch>(this, IID, Obj) || XcAnswer<IXcDataItems>(this, IID, Obj) ||
         TExtensibleInterfacedPersistent::GetOwnInterface(IID, Obj);
}

bool TXcBaseDataItems::IsStreamableItem(TXcBaseDataItem* Item)
{
  // Only items whose class is registered by name can be read back, so WriteItems skips all others.
  return Item != nullptr && XcGetClass(Item->ClassType()->Name()) != nullptr;
}

TIntf<IXcDataItem> TXcBaseDataItems::GetItemByID(const String& ID)
{
  // Walks the path segment by segment. ".." moves to the parent item's list. An empty first
  // segment before a separator jumps to the provider's root list, but only in a list that has a
  // parent. Every other segment is looked up case-insensitively from the last item back, so of two
  // items with the same ID the later one is found. For "A/B", item A is found, then B is returned
  // from A's sub-item list.
  TIntf<IXcDataItems> Current(static_cast<IXcDataItems*>(this));
  String Path = ID;
  while (Current && !Path.empty()) {
    String Rest;
    bool HasSeparator = false;
    const String Segment = XcFirstPathSegment(Path, Rest, HasSeparator);
    Path = Rest;
    if (Segment == "..") {
      const TIntf<IXcDataItem> Parent = Current->GetParent();
      // ".." from a list with no parent item leaves Current nil, and the result is then nil.
      Current = Parent ? Parent->GetItems() : nullptr;
      continue;
    }
    if (Segment.empty() && HasSeparator && FParent != nullptr) {
      Current = FProvider ? FProvider->GetItems() : nullptr;
      continue;
    }
    TIntf<IXcDataItem> Match;
    for (int I = Current->GetCount(); I-- > 0;) {
      TIntf<IXcDataItem> Candidate = Current->GetItem(I);
      if (SameText(Candidate->GetID(), Segment)) {
        Match = Candidate;
        break;
      }
    }
    if (!Match) continue;
    // An item is returned only when its segment is the last one; otherwise the search goes on in
    // its sub-item list, which is nil for an item without one.
    if (Path.empty()) return Match;
    Current = SubListOf(Match.Get());
  }
  return nullptr;
}

TIntf<IXcDataItem> TXcBaseDataItems::GetItemByIndexPath(const std::vector<int>& IndexPath)
{
  // For {2, 0} the result is item 0 of the sub-item list of item 2. An empty path, or an item on
  // the way without sub-items, gives nil.
  if (IndexPath.empty()) return nullptr;
  TIntf<IXcDataItems> Current(static_cast<IXcDataItems*>(this));
  TIntf<IXcDataItem> Item;
  for (std::size_t I = 0; I < IndexPath.size(); ++I) {
    if (I > 0) {
      Current = SubListOf(Item.Get());
      if (!Current) return nullptr;
    }
    Item = Current->GetItem(IndexPath[I]);
  }
  return Item;
}

void TXcBaseDataItems::ContextDestroying(IXcDataContext* Context)
{
  for (int I = 0; I < ExtensionCount(); ++I)
    if (auto* E = dynamic_cast<TXcDataItemsAggregatedObject*>(Extension(I))) E->ContextDestroying(Context);
  // The extensions are told before the items, and each item passes the notice on to its own
  // sub-items.
  for (int I = 0; I < GetCount(); ++I) GetItem(I)->ContextDestroying(Context);
}

TIntf<IXcDataItem> TXcBaseDataItems::FindByID(const String& ID, bool Recursive)
{
  // The path look-up comes first. Only when it fails and Recursive is set are the sub-item lists
  // searched, last item first, and only lists that answer IXcDataIDSearch take part.
  TIntf<IXcDataItem> Found = GetItemByID(ID);
  if (Found || !Recursive) return Found;
  for (int I = GetCount(); I-- > 0;) {
    const TIntf<IXcDataItems> Sub = SubListOf(GetItem(I).Get());
    if (!Sub) continue;
    if (const auto Search = Supports<IXcDataIDSearch>(Sub))
      if ((Found = Search->FindByID(ID, true))) return Found;
  }
  return nullptr;
}

void TXcBaseDataItems::DefineProperties(TXcFiler& Filer)
{
  Filer.DefineProperty(
      "Items", [this](TXcFilerReader& R) { ReadItems(R); }, [this](TXcFilerWriter& W) { WriteItems(W); }, true);
  TExtensibleInterfacedPersistent::DefineProperties(Filer);
}

void TXcBaseDataItems::WriteItems(TXcFilerWriter& Writer)
{
  TXcPropPathGuard Path(Writer);
  // A single list end closes the collection; each entry has its own begin and end around its class
  // name and properties.
  Writer.WriteValue(vaCollection);
  for (int I = 0; I < GetCount(); ++I) {
    auto* Item = dynamic_cast<TXcBaseDataItem*>(GetItem(I)->GetImplementer());
    if (!IsStreamableItem(Item)) continue;
    Writer.WriteListBegin();
    Writer.WritePropName("ClassName");
    Writer.WriteString(Item->ClassType()->Name());
    Writer.WriteProperties(*Item);
    Writer.WriteListEnd();
  }
  Writer.WriteListEnd();
}

void TXcBaseDataItems::ReadItems(TXcFilerReader& Reader)
{
  if (Reader.ReadValue() != vaCollection) throw EReadError("Expected collection");
  while (!Reader.EndOfList()) {
    Reader.ReadListBegin();
    if (!SameText(Reader.ReadPropName(), "ClassName")) throw EReadError("Missing ClassName property");
    const TXcClassRef* Cls = XcFindClass(Reader.ReadString());
    if (!Cls->InheritsFrom(TXcBaseDataItem::StaticClass())) throw EReadError("Invalid class type");
    // Each item is created with this list as its owner and added before its properties are read,
    // so it already sits in the list while it is being read.
    auto* Item = static_cast<TXcBaseDataItem*>(Cls->Create(static_cast<TExtensibleInterfacedPersistent*>(this)));
    try {
      // If adding fails, the item belongs to nobody yet, so it is freed here.
      InternalAdd(Item);
    } catch (...) {
      XcFree(Item);
      throw;
    }
    Reader.ReadProperties(*Item);
  }
  Reader.ReadListEnd();
}

// ---- TXcDataItemsList ----

TXcDataItemsList::~TXcDataItemsList()
{
  // Items go before the list they point at.
  while (!FList.empty()) {
    // Items are freed from the last to the first, and each leaves the vector before it is freed.
    TXcBaseDataItem* Item = FList.back();
    FList.pop_back();
    XcFree(Item);
  }
}

void TXcDataItemsList::CheckIndex(int Index) const
{
  // Valid indexes run from 0 to the count minus one; anything else throws EListError.
  if (Index < 0 || Index >= static_cast<int>(FList.size())) throw EListError("List index out of bounds (%d)", {Index});
}

void TXcDataItemsList::InternalAdd(TXcBaseDataItem* Item) { FList.push_back(Item); }

void TXcDataItemsList::InternalDelete(int Index)
{
  CheckIndex(Index);
  TXcBaseDataItem* Item = FList[static_cast<std::size_t>(Index)];
  FList.erase(FList.begin() + Index);
  XcFree(Item);
}

void TXcDataItemsList::InternalMove(int OldIndex, int NewIndex)
{
  // Both indexes are checked against the count before the move. On [a, b, c], moving 0 to 2 gives
  // [b, c] after the erase and [b, c, a] after the insert.
  if (OldIndex == NewIndex) return;
  CheckIndex(OldIndex);
  CheckIndex(NewIndex);
  TXcBaseDataItem* Item = FList[static_cast<std::size_t>(OldIndex)];
  FList.erase(FList.begin() + OldIndex);
  FList.insert(FList.begin() + NewIndex, Item);
}

TIntf<IXcDataItem> TXcDataItemsList::GetItem(int Index)
{
  CheckIndex(Index);
  return TIntf<IXcDataItem>(FList[static_cast<std::size_t>(Index)]);
}

int TXcDataItemsList::IndexOfObject(TXcBaseDataItem* Item) const
{
  const auto It = std::find(FList.begin(), FList.end(), Item);
  return It == FList.end() ? -1 : static_cast<int>(It - FList.begin());
}

// ---- extensions of items and lists ----

HRESULT_T TXcDataItemAggregatedObject::QueryInterface(TIID IID, void** Obj)
{
  if (GetOwnInterface(IID, Obj)) return XC_S_OK;
  // IXcDataContextSensitive is never forwarded to the controller, so only an extension that
  // implements it itself answers it.
  if (IID == IXcDataContextSensitive::IID) return XC_E_NOINTERFACE;
  return GetController()->QueryInterface(IID, Obj);
}

TIntf<IXcDataProvider> TXcDataItemAggregatedObject::ItemProvider()
{
  // The provider is reached through the owning item's list; it is nil when the item is in no list.
  const TIntf<IXcDataItems> Items = FItem->GetItems();
  return Items ? Items->GetProvider() : nullptr;
}

TXcBaseDataItemSubItems::TXcBaseDataItemSubItems(TXcBaseDataItem* AOwner, IXcDataItems* AItems)
    : TXcDataItemAggregatedObject(AOwner), FItems(AItems)
{
}

bool TXcBaseDataItemSubItems::GetInterface(TIID IID, void** Obj)
{
  // Interfaces the extension does not answer itself are forwarded to the sub-item list, which is
  // how the owning item comes to answer IXcDataItems.
  if (GetOwnInterface(IID, Obj)) return true;
  return FItems && FItems->QueryInterface(IID, Obj) == XC_S_OK;
}

void TXcBaseDataItemSubItems::BeforeDestruction()
{
  if (FItems)
    if (auto* List = dynamic_cast<TXcBaseDataItems*>(FItems->GetImplementer())) {
      // The list is unlinked from this extension and from its parent item before the extension
      // goes away.
      if (List->FSubItemsExt == this) List->FSubItemsExt = nullptr;
      // The list outlives its parent only through other references; it no longer has one.
      List->FParent = nullptr;
    }
  TXcDataItemAggregatedObject::BeforeDestruction();
  FItems.Reset();
}

bool TXcBaseDataItemsManagement::GetOwnInterface(TIID IID, void** Obj)
{
  return XcAnswer<IXcDataItemsManagement>(this, IID, Obj) || TXcDataItemsAggregatedObject::GetOwnInterface(IID, Obj);
}

TXcDataItemsList* TXcBaseDataItemsListManagement::List() const { return dynamic_cast<TXcDataItemsList*>(ItemsImpl()); }

TIntf<IXcDataItem> TXcBaseDataItemsListManagement::Add(IXcDataItem* Item)
{
  const TIntf<IXcDataProvider> P = ItemsImpl()->GetProvider();
  // Changing names the list, while Changed names the new item.
  if (P) P->Changing(pcAddItem, static_cast<IXcDataItems*>(ItemsImpl()));
  List()->InternalAdd(dynamic_cast<TXcBaseDataItem*>(Item->GetImplementer()));
  if (P) P->Changed(pcAddItem, Item);
  return TIntf<IXcDataItem>(Item);
}

void TXcBaseDataItemsListManagement::Clear()
{
  const TIntf<IXcDataProvider> P = ItemsImpl()->GetProvider();
  // The whole clear is a single pair of pcUpdateItems notifications, and items are deleted from
  // the last one down.
  if (P) P->Changing(pcUpdateItems, static_cast<IXcDataItems*>(ItemsImpl()));
  while (List()->GetCount() > 0) List()->InternalDelete(List()->GetCount() - 1);
  if (P) P->Changed(pcUpdateItems, static_cast<IXcDataItems*>(ItemsImpl()));
}

void TXcBaseDataItemsListManagement::Delete(int Index)
{
  const TIntf<IXcDataProvider> P = ItemsImpl()->GetProvider();
  {
    // The reference must be gone before the list frees the item.
    const TIntf<IXcDataItem> Item = List()->GetItem(Index);
    // An item that cannot be deleted throws before any notification is sent.
    if (!Item->IsDeletable()) throw EXCLDataItems("Item cannot be deleted");
    if (P) P->Changing(pcDeleteItem, Item.Get());
  }
  List()->InternalDelete(Index);
  if (P) P->Changed(pcDeleteItem, nullptr);
}

void TXcBaseDataItemsListManagement::Remove(TIntf<IXcDataItem>& Item)
{
  if (!Item) return;
  if (!Item->IsDeletable()) throw EXCLDataItems("Item cannot be deleted");
  // From here on, the caller's reference is cleared even when the item ends up not being deleted.
  TIntf<IXcDataItem> Taken = std::move(Item);
  Item = nullptr;
  auto* Impl = dynamic_cast<TXcBaseDataItem*>(Taken->GetImplementer());
  if (Impl == nullptr) return;
  // No reference may remain but the one taken here (an item of a list that owns its items
  // counts nothing).
  const bool Unreferenced = Impl->RefCount() == (ItemsImpl()->IsDynamic() ? 1 : 0);
  // For a dynamic list a count of 1 (the taken reference) passes, and for any other list a count
  // of 0 passes. With any other count, the item stays in the list.
  if (!Unreferenced) return;
  const TIntf<IXcDataProvider> P = ItemsImpl()->GetProvider();
  // Counting is suspended only while the provider is told of the deletion.
  Impl->SuspendRefCount();
  if (P) P->Changing(pcDeleteItem, Taken.Get());
  Impl->ResumeRefCount();
  // The index is found and the taken reference dropped before the list frees the item.
  const int Index = List()->IndexOfObject(Impl);
  Taken.Reset();
  if (Index >= 0) List()->InternalDelete(Index);
  if (P) P->Changed(pcDeleteItem, nullptr);
}
