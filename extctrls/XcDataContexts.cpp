// The data contexts and context lists of a provider, and finding a context by path (contract in
// XcDataContexts.h).
#include "extctrls/XcDataContexts.h"

#include "extctrls/XcDataItems.h"
#include "platform/rtl/StrUtils.h"

namespace {

// Always throws; the class-ref factories call it when given no context list, since a context needs
// an owning list.
TObject* MakeContext(TObject*) { throw EXCLDataContexts("Cannot create a context without a context list owner"); }

}  // namespace

XC_DEFINE_CLASS_REF(TXcBaseDataContexts, TExtensibleInterfacedPersistent::StaticClass(), nullptr)
XC_DEFINE_CLASS_REF(TXcDataContexts, TXcBaseDataContexts::StaticClass(), [](TObject*) -> TObject* {
  // The factory creates a list with no provider and no ancestor.
  return XcCreate<TXcDataContexts>(nullptr, nullptr);
})
XC_DEFINE_CLASS_REF(TXcBaseDataContext, TExtensibleInterfacedPersistent::StaticClass(), nullptr)
XC_DEFINE_CLASS_REF(TXcDataContext, TXcBaseDataContext::StaticClass(), [](TObject* L) -> TObject* {
  if (L == nullptr) return MakeContext(L);
  return XcCreate<TXcDataContext>(XcArgAs<TXcBaseDataContexts>(L), String());
})
XC_DEFINE_CLASS_REF(TXcManagedDataContext, TXcDataContext::StaticClass(), [](TObject* L) -> TObject* {
  if (L == nullptr) return MakeContext(L);
  return XcCreate<TXcManagedDataContext>(XcArgAs<TXcBaseDataContexts>(L), String());
})
XC_DEFINE_CLASS_REF(TXcFixedDataContext, TXcDataContext::StaticClass(), [](TObject* L) -> TObject* {
  if (L == nullptr) return MakeContext(L);
  return XcCreate<TXcFixedDataContext>(XcArgAs<TXcBaseDataContexts>(L), String());
})

TXcBaseDataContexts::TXcBaseDataContexts(IXcDataProvider* AProvider, IXcDataContext* AAncestor,
                                         const TXcClassRef* AExtensionClass)
    : FProvider(AProvider), FAncestor(AAncestor), FExtensionClass(AExtensionClass)
{
}

void TXcBaseDataContexts::AfterConstruction()
{
  // The extension is created with this list as its owner, before the base AfterConstruction runs.
  if (FExtensionClass != nullptr) FExtensionClass->Create(this);
  TExtensibleInterfacedPersistent::AfterConstruction();
}

bool TXcBaseDataContexts::GetOwnInterface(TIID IID, void** Obj)
{
  return XcAnswer<IXcDataContexts>(this, IID, Obj) || TExtensibleInterfacedPersistent::GetOwnInterface(IID, Obj);
}

TIntf<IXcDataContext> TXcBaseDataContexts::GetContextByName(const String& Path)
{
  String Rest;
  bool HasSeparator = false;
  // The path is split into its first segment, the rest, and whether a separator followed.
  const String Segment = XcFirstPathSegment(Path, Rest, HasSeparator);
  // ".." continues the lookup with the rest of the path in the ancestor's context list; with no
  // ancestor the result is null.
  if (Segment == "..") {
    if (!FAncestor) return nullptr;
    const TIntf<IXcDataContexts> Holder = FAncestor->Contexts();
    return Holder ? Holder->GetContextByName(Rest) : nullptr;
  }
  // An empty first segment before a separator, in a list that has an ancestor, restarts the lookup
  // at the provider's root list.
  if (Segment.empty() && HasSeparator && FAncestor) {
    const TIntf<IXcDataContexts> Root = Supports<IXcDataContexts>(static_cast<IInterface*>(FProvider));
    return Root ? Root->GetContextByName(Rest) : nullptr;
  }
  // Names match case-insensitively, searching from the last context to the first.
  for (int I = GetCount(); I-- > 0;) {
    const TIntf<IXcDataContext> C = GetContext(I);
    if (!C || !SameText(C->Name(), Segment)) continue;
    if (!HasSeparator) return C;
    const TIntf<IXcDataContexts> Own = C->Contexts();
    // If more path follows, the lookup continues in the list the matched context returns from
    // Contexts().
    return Own ? Own->GetContextByName(Rest) : nullptr;
  }
  return nullptr;
}

int TXcBaseDataContexts::IndexOf(IXcDataContext* Context)
{
  // Contexts are compared by identity; -1 means absent.
  for (int I = GetCount(); I-- > 0;)
    if (SameObject(GetContext(I).Get(), Context)) return I;
  return -1;
}

void TXcDataContexts::DoAddContext(IXcDataContext* Context)
{
  // Adding the same context twice is a no-op. A different context with the same name throws before
  // anything changes.
  const TIntf<IXcDataContext> Existing = GetContextByName(Context->Name());
  if (Existing) {
    if (SameObject(Existing.Get(), Context)) return;
    throw EXCLDataContexts("A context with that name already exists");
  }
  const TIntf<IXcDataProvider> P = Provider();
  const TIntf<IXcDataContext> A = Ancestor();
  // The provider's Changing receives the list's ancestor, and Changed receives the new context.
  if (P) P->Changing(pcContextAdded, A.Get());
  FContexts.emplace_back(Context);
  if (P) P->Changed(pcContextAdded, Context);
}

void TXcDataContexts::DoDeleteContext(int Index)
{
  // Out-of-range indexes and contexts that are not deletable are ignored without an error.
  if (Index < 0 || Index >= GetCount()) return;
  const TIntf<IXcDataContext> C = FContexts[static_cast<std::size_t>(Index)];
  if (!C->IsDeletable()) return;
  const TIntf<IXcDataContexts> Holder = C->Contexts();
  // The ancestor is captured before the erase. The local C keeps the deleted context alive until
  // after Changed is called.
  const TIntf<IXcDataContext> Anc = Holder ? Holder->Ancestor() : nullptr;
  const TIntf<IXcDataProvider> P = Provider();
  if (P) P->Changing(pcContextDeleted, C.Get());
  FContexts.erase(FContexts.begin() + Index);
  if (P) P->Changed(pcContextDeleted, Anc.Get());
}

void TXcDataContexts::DoRemoveContext(IXcDataContext* Context)
{
  const int Index = IndexOf(Context);
  if (Index >= 0) DoDeleteContext(Index);
}

TIntf<IXcDataContext> TXcDataContexts::GetContext(int Index)
{
  // Unlike DoDeleteContext, a bad index here throws EListError.
  if (Index < 0 || Index >= GetCount()) throw EListError("List index out of bounds (%d)", {Index});
  return FContexts[static_cast<std::size_t>(Index)];
}

TXcBaseDataContext::TXcBaseDataContext(TXcBaseDataContexts* AContexts, const String& AName)
    : FContexts(AContexts), FInitialName(AName)
{
  // A context cannot exist without an owning list.
  if (AContexts == nullptr) throw EXCLDataContexts("Cannot create a context without a context list owner");
}

void TXcBaseDataContext::AfterConstruction()
{
  // The initial name goes through SetName only after construction, so the uniqueness check runs on
  // a complete object.
  SetName(FInitialName);
  TExtensibleInterfacedPersistent::AfterConstruction();
}

bool TXcBaseDataContext::GetOwnInterface(TIID IID, void** Obj)
{
  return XcAnswer<IXcDataContext>(this, IID, Obj) || TExtensibleInterfacedPersistent::GetOwnInterface(IID, Obj);
}

TIntf<IXcDataContexts> TXcBaseDataContext::Contexts() { return TIntf<IXcDataContexts>(FContexts); }

void TXcBaseDataContext::SetName(const String& Value)
{
  if (Value == Name()) return;
  const TIntf<IXcDataContext> Other = FContexts->GetContextByName(Value);
  // A name held by another context throws. Finding this context itself passes, so the name can be
  // set again.
  if (Other && !SameObject(Other.Get(), static_cast<IXcDataContext*>(this)))
    throw EXCLDataContexts("A context with that name already exists");
  DoSetName(Value);
}

bool TXcManagedDataContext::GetOwnInterface(TIID IID, void** Obj)
{
  // Managed contexts add IXcDataContextManager to the plain context's interfaces.
  return XcAnswer<IXcDataContextManager>(this, IID, Obj) || TXcDataContext::GetOwnInterface(IID, Obj);
}
