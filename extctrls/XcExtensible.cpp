// TExtensibleInterfacedPersistent: the extension list, interface look-up through the extensions
// and their streaming (contract in XcExtensible.h).
#include "extctrls/XcExtensible.h"

#include <algorithm>

#include "extctrls/XcTypes.h"
#include "platform/rtl/StrUtils.h"

XC_DEFINE_CLASS_REF(TExtensibleInterfacedPersistent, nullptr, nullptr)
XC_DEFINE_CLASS_REF(TAggregatedPersistent, nullptr, nullptr)
XC_DEFINE_CLASS_REF(TAggregatedPersistentEx, TAggregatedPersistent::StaticClass(), nullptr)

bool SameObject(IInterface* A, IInterface* B)
{
  // Identical pointers, both null included, are the same object; past that, a single null pointer
  // never matches anything.
  if (A == B) return true;
  if (A == nullptr || B == nullptr) return false;
  // Each side is asked for its IInterface, so two different interface pointers into one object
  // resolve to the same identity pointer and compare equal.
  const TIntf<IInterface> IA = Supports<IInterface>(A);
  const TIntf<IInterface> IB = Supports<IInterface>(B);
  return IA.Get() == IB.Get();
}

// Frees every extension still listed before the object itself goes.
TExtensibleInterfacedPersistent::~TExtensibleInterfacedPersistent() { ClearIntfImpl(); }

void TExtensibleInterfacedPersistent::AfterConstruction()
{
  InitImplementers();
  // Takes one count off FRefCount without going through _Release, so the count starts from the
  // references handed out after construction and reaching zero here frees nothing.
  --FRefCount;
}

// Returns the count after the increment.
int TExtensibleInterfacedPersistent::_AddRef() { return __atomic_add_fetch(&FRefCount, 1, __ATOMIC_SEQ_CST); }

int TExtensibleInterfacedPersistent::_Release()
{
  const int Result = __atomic_sub_fetch(&FRefCount, 1, __ATOMIC_SEQ_CST);
  // The count fell to zero: BeforeDestruction runs and the object deletes itself, so a caller
  // seeing 0 must not touch it again.
  if (Result == 0) {
    BeforeDestruction();
    delete this;
  }
  return Result;
}

// Maps the boolean look-up of GetInterface onto the interface result codes.
HRESULT_T TExtensibleInterfacedPersistent::QueryInterface(TIID IID, void** Obj)
{
  return GetInterface(IID, Obj) ? XC_S_OK : XC_E_NOINTERFACE;
}

bool TExtensibleInterfacedPersistent::GetOwnInterface(TIID IID, void** Obj) { return XcAnswer<IInterface>(this, IID, Obj); }

bool TExtensibleInterfacedPersistent::GetInterface(TIID IID, void** Obj)
{
  // The object's own interfaces win; only when it lacks IID are the extensions asked.
  if (GetOwnInterface(IID, Obj)) return true;
  // The list is walked from the last extension added to the first, so a later extension answers
  // first for an interface two of them provide.
  for (auto I = FImplementers.size(); I-- > 0;) {
    TAggregatedPersistentEx* Ext = FImplementers[I];
    // Null entries exist while an extension is being freed; hidden extensions take no part in the
    // look-up.
    if (Ext == nullptr || Ext->IsHidden()) continue;
    if (Ext->GetInterface(IID, Obj)) return true;
  }
  return false;
}

bool TExtensibleInterfacedPersistent::IsStreamableExtension(TAggregatedPersistentEx* Ext)
{
  // Only an extension whose class name XcGetClass can find again is written out or counted as
  // stream data.
  return Ext != nullptr && XcGetClass(Ext->ClassType()->Name()) != nullptr;
}

void TExtensibleInterfacedPersistent::AddIntfImpl(TAggregatedPersistentEx* Ext)
{
  // IndexOfImplClass also matches subclasses of the given class: with a TB derived from TA already
  // listed, adding a TA throws, but adding a TB while a TA is listed does not.
  if (IndexOfImplClass(Ext->ClassType()) >= 0) throw EXCLException("Implementation of that class already exists");
  FImplementers.push_back(Ext);
}

// Takes the entry out without freeing it; the extension calls this from BeforeDestruction, and it
// does nothing when the entry is gone or was set to null first.
void TExtensibleInterfacedPersistent::DetachIntfImpl(TAggregatedPersistentEx* Ext)
{
  const auto It = std::find(FImplementers.begin(), FImplementers.end(), Ext);
  if (It != FImplementers.end()) FImplementers.erase(It);
}

void TExtensibleInterfacedPersistent::RemoveIntfImpl(TAggregatedPersistentEx* Ext)
{
  const auto It = std::find(FImplementers.begin(), FImplementers.end(), Ext);
  if (It == FImplementers.end()) return;
  *It = nullptr;
  XcFree(Ext);
  // The null slot is searched again because freeing the extension may have changed the vector.
  FImplementers.erase(std::find(FImplementers.begin(), FImplementers.end(), nullptr));
}

// Searches from the end and returns the last extension whose class is AClass or inherits from it,
// or -1.
int TExtensibleInterfacedPersistent::IndexOfImplClass(const TXcClassRef* AClass) const
{
  for (auto I = FImplementers.size(); I-- > 0;)
    if (FImplementers[I] != nullptr && FImplementers[I]->ClassType()->InheritsFrom(AClass)) return static_cast<int>(I);
  return -1;
}

void TExtensibleInterfacedPersistent::ClearIntfImpl()
{
  // Frees from the back; each slot is set to null before its extension is freed, so DetachIntfImpl
  // in the extension's BeforeDestruction leaves the list alone.
  while (!FImplementers.empty()) {
    TAggregatedPersistentEx* Ext = FImplementers.back();
    FImplementers.back() = nullptr;
    XcFree(Ext);
    // Freeing an extension may have freed others of the list (it owned them); drop the empty
    // entries at the end.
    while (!FImplementers.empty() && FImplementers.back() == nullptr) FImplementers.pop_back();
  }
}

// Raises the count without the free check of _Release, so references taken and dropped in between
// cannot bring it to zero and delete the object; ResumeRefCount lowers it again, also without the
// check.
void TExtensibleInterfacedPersistent::SuspendRefCount() { __atomic_add_fetch(&FRefCount, 1, __ATOMIC_SEQ_CST); }
void TExtensibleInterfacedPersistent::ResumeRefCount() { __atomic_sub_fetch(&FRefCount, 1, __ATOMIC_SEQ_CST); }

void TExtensibleInterfacedPersistent::DefineProperties(TXcFiler& Filer)
{
  // HasData is true once any listed extension is streamable; the writer's DefineProperty leaves
  // the whole "Extensions" property out when it is false.
  bool HasData = false;
  for (TAggregatedPersistentEx* Ext : FImplementers)
    if (IsStreamableExtension(Ext)) HasData = true;
  Filer.DefineProperty(
      "Extensions", [this](TXcFilerReader& R) { ReadExtensions(R); }, [this](TXcFilerWriter& W) { WriteExtensions(W); }, HasData);
}

// Layout: vaCollection, then for each streamable extension a list holding the property ClassName,
// the class name string and the extension's properties, and a final null tag closing the
// collection.
void TExtensibleInterfacedPersistent::WriteExtensions(TXcFilerWriter& Writer)
{
  TXcPropPathGuard Path(Writer);
  Writer.WriteValue(vaCollection);
  // Walks a copy of the list, so an extension's DefineProperties that changes FImplementers cannot
  // upset the loop.
  for (TAggregatedPersistentEx* Ext : std::vector<TAggregatedPersistentEx*>(FImplementers)) {
    if (!IsStreamableExtension(Ext)) continue;
    Writer.WriteListBegin();
    Writer.WritePropName("ClassName");
    Writer.WriteString(Ext->ClassType()->Name());
    Writer.WriteProperties(*Ext);
    Writer.WriteListEnd();
  }
  Writer.WriteListEnd();
}

void TExtensibleInterfacedPersistent::ReadExtensions(TXcFilerReader& Reader)
{
  // The count stays raised for the whole read; TResume's destructor lowers it again also when an
  // EReadError leaves this method.
  SuspendRefCount();
  struct TResume {
    TExtensibleInterfacedPersistent* Self;
    ~TResume() { Self->ResumeRefCount(); }
  } Resume{this};
  if (Reader.ReadValue() != vaCollection) throw EReadError("Expected collection");
  // Each item must begin with a list tag and the property ClassName, whose name is compared
  // case-insensitively.
  while (!Reader.EndOfList()) {
    Reader.ReadListBegin();
    if (!SameText(Reader.ReadPropName(), "ClassName")) throw EReadError("Missing ClassName property");
    const TXcClassRef* Cls = XcFindClass(Reader.ReadString());
    // Only classes deriving from TAggregatedPersistentEx are accepted as extensions.
    if (!Cls->InheritsFrom(TAggregatedPersistentEx::StaticClass())) throw EReadError("Invalid class type");
    // An extension already listed of that class or a subclass receives the properties; otherwise a
    // new one is created with this object as its owner.
    const int Index = IndexOfImplClass(Cls);
    TAggregatedPersistentEx* Ext =
        Index >= 0 ? FImplementers[static_cast<std::size_t>(Index)] : static_cast<TAggregatedPersistentEx*>(Cls->Create(this));
    // ReadProperties consumes the item's closing null tag itself, so only the collection's own end
    // is read after the loop.
    Reader.ReadProperties(*Ext);
  }
  Reader.ReadListEnd();
}

// The owner becomes the base's controlling interface, while FOwner keeps the typed pointer needed
// for the extension list.
TAggregatedPersistentEx::TAggregatedPersistentEx(TExtensibleInterfacedPersistent* AOwner)
    : TAggregatedPersistent(static_cast<IInterface*>(AOwner)), FOwner(AOwner)
{
}

void TAggregatedPersistentEx::AfterConstruction()
{
  TAggregatedPersistent::AfterConstruction();
  // Registers only after the base has finished; a second extension of a matching class throws
  // here.
  FOwner->AddIntfImpl(this);
}

void TAggregatedPersistentEx::BeforeDestruction()
{
  // Leaves the owner's list before the base tears down, so look-ups through the owner no longer
  // reach this object.
  FOwner->DetachIntfImpl(this);
  TAggregatedPersistent::BeforeDestruction();
}

void XcFree(TExtensibleInterfacedPersistent* Obj)
{
  if (Obj == nullptr) return;
  // An extensible object that still has interface references is refused with EInvalidPointer; null
  // is ignored.
  if (Obj->RefCount() != 0) throw EInvalidPointer("Invalid pointer operation");
  Obj->BeforeDestruction();
  delete Obj;
}

// Aggregated objects are freed without any count check.
void XcFree(TAggregatedPersistent* Obj)
{
  if (Obj == nullptr) return;
  Obj->BeforeDestruction();
  delete Obj;
}
