// TXcDataConsumer: linking a control to a provider, choosing its data context, and keeping the
// consumer extensions (contract in XcDataConsumer.h).
#include "extctrls/XcDataConsumer.h"

#include <algorithm>

#include "extctrls/XcConsumerViewList.h"
#include "extctrls/XcDataContexts.h"
#include "platform/vcl/Controls.h"

// Only TXcDataConsumerItemSelect gets a factory: it casts the owner argument to the consumer it
// extends. The other two class refs have no factory.
XC_DEFINE_CLASS_REF(TXcDataConsumer, TExtensibleInterfacedPersistent::StaticClass(), nullptr)
XC_DEFINE_CLASS_REF(TXcDataConsumerAggregatedObject, TAggregatedPersistentEx::StaticClass(), nullptr)
XC_DEFINE_CLASS_REF(TXcDataConsumerItemSelect, TXcDataConsumerAggregatedObject::StaticClass(),
                    [](TObject* Owner) -> TObject* {
                      return XcCreate<TXcDataConsumerItemSelect>(XcArgAs<TXcDataConsumer>(Owner));
                    })

TXcConsumerAccess::TXcConsumerAccess(TXcDataConsumer* AConsumer)
    : FConsumer(AConsumer), FExceptions(std::uncaught_exceptions())
{
  // The constructor calls Enter. FExceptions records how many exceptions were in flight, so the
  // destructor can tell whether it runs during unwinding.
  FConsumer->Enter();
}

TXcConsumerAccess::~TXcConsumerAccess() noexcept(false)
{
  // During unwinding, an error from Leave is swallowed so it cannot replace the exception in
  // flight. Otherwise Leave's exception propagates, which noexcept(false) allows.
  if (std::uncaught_exceptions() > FExceptions) {
    try {
      FConsumer->Leave();
    } catch (...) {
    }
    return;
  }
  FConsumer->Leave();
}

TXcDataConsumer::TXcDataConsumer(TComponent* AOwner, const std::vector<int>& Attributes) : FOwner(AOwner)
{
  // Duplicate attributes are dropped and first-seen order kept; {3, 1, 3} is stored as {3, 1}.
  for (int A : Attributes)
    if (std::find(FAttributes.begin(), FAttributes.end(), A) == FAttributes.end()) FAttributes.push_back(A);
}

void TXcDataConsumer::BeforeDestruction()
{
  // Handlers are cleared first so that SetProvider(nullptr) raises no user events during teardown.
  // Without a provider, UpdateExtensions then clears every extension.
  OnChanged = nullptr;
  OnProviderChanging = nullptr;
  OnProviderChanged = nullptr;
  AfterCreateSubSvc = nullptr;
  BeforeCreateSubSvc = nullptr;
  SetProvider(nullptr);
  FServers.clear();
  TExtensibleInterfacedPersistent::BeforeDestruction();
}

TXcDataConsumer::~TXcDataConsumer() = default;

bool TXcDataConsumer::GetOwnInterface(TIID IID, void** Obj)
{
  // The consumer answers its four interfaces itself before asking the extensible base.
  return XcAnswer<IXcDataConsumerClientNotify>(this, IID, Obj) || XcAnswer<IXcDataConsumerProvider>(this, IID, Obj) ||
         XcAnswer<IXcDataProviderNotify>(this, IID, Obj) || XcAnswer<IXcDataConsumer>(this, IID, Obj) ||
         TExtensibleInterfacedPersistent::GetOwnInterface(IID, Obj);
}

bool TXcDataConsumer::AttributeApplies(int Attr)
{
  return std::find(FAttributes.begin(), FAttributes.end(), Attr) != FAttributes.end();
}

TXcDataConsumerAggregatedObject* TXcDataConsumer::ConsumerExtension(int Index) const
{
  return dynamic_cast<TXcDataConsumerAggregatedObject*>(Extension(Index));
}

std::vector<TXcDataConsumerAggregatedObject*> TXcDataConsumer::ExtensionsSnapshot() const
{
  // The walk uses a copy, so extensions removed or created by a callback do not disturb it.
  // Extensions that are not consumer extensions are skipped.
  std::vector<TXcDataConsumerAggregatedObject*> R;
  for (int I = 0; I < ExtensionCount(); ++I)
    if (auto* E = ConsumerExtension(I)) R.push_back(E);
  return R;
}

bool TXcDataConsumer::OwnerLoading() const
{
  return FOwner != nullptr && (FOwner->GetComponentState() & csLoading) != 0;
}

bool TXcDataConsumer::IsLoading()
{
  // Holds back server notifications while fixups are pending after the owner finished loading, or
  // while any extension was streamed without a provider.
  if (FixupsPending() && !OwnerLoading()) return true;
  for (auto* E : ExtensionsSnapshot())
    if (E->StreamedWithoutProvider()) return true;
  return false;
}

void TXcDataConsumer::Changing(TXcConsumerChange Reason)
{
  if (OnChanging) OnChanging(this, Reason);
}

void TXcDataConsumer::Changed(TXcConsumerChange Reason)
{
  if (auto* Control = dynamic_cast<TControl*>(FOwner)) Control->Invalidate();
  if (OnChanged) OnChanged(this, Reason);
}

void TXcDataConsumer::SubSvcCreated(TXcDataConsumerAggregatedObject* Svc)
{
  if (AfterCreateSubSvc) AfterCreateSubSvc(this, Svc);
  // View lists are rebuilt as soon as they are created.
  if (auto* View = dynamic_cast<TXcCustomDataConsumerViewList*>(Svc)) View->RebuildView();
}

void TXcDataConsumer::RunFixups()
{
  for (auto* E : ExtensionsSnapshot()) E->Fixup();
  // The flag is cleared only after every Fixup returns, so an exception leaves the fixups pending.
  FNeedFixups = false;
}

void TXcDataConsumer::SetProvider(IXcDataProvider* Value)
{
  // Setting the same provider again does nothing and raises no change events.
  if (Value == FProvider.Get()) return;
  Changing(ccProviderSet);
  // The old provider stops notifying before the extensions hear ProviderChanging.
  if (FProvider) FProvider->UnregisterChangeNotify(this);
  ProviderChanging();
  FProvider = Value;
  if (FProvider) FProvider->RegisterChangeNotify(this);
  // A context name stored while loading without a provider is applied now, unless the owner is
  // still loading. Otherwise the provider's first context is selected, or none. For contexts [A,
  // B], A is picked.
  if (!FFixupContext.empty() && !OwnerLoading()) {
    const String Name = FFixupContext;
    FFixupContext.clear();
    SetContext(Name);
  } else {
    const TIntf<IXcDataContexts> Contexts = Supports<IXcDataContexts>(FProvider);
    if (Contexts && Contexts->GetCount() > 0)
      SetContextIntf(Contexts->GetContext(0).Get());
    else
      SetContextIntf(nullptr);
  }
  ProviderChanged();
  // The servers are copied so that one unlinking during the notification does not break the loop.
  if (!IsLoading())
    for (const auto& Server : std::vector<TIntf<IXcDataConsumerServerNotify>>(FServers)) Server->NotifyProviderChanged(this);
  bool Streamed = false;
  for (auto* E : ExtensionsSnapshot())
    if (E->StreamedWithoutProvider()) Streamed = true;
  // Fixups run now if they were requested outside loading, or if some extension was streamed
  // without a provider.
  if ((FNeedFixups && !OwnerLoading()) || Streamed) RunFixups();
  ViewChanged(nullptr);
  Changed(ccProviderSet);
}

void TXcDataConsumer::ProviderChanging()
{
  // While fixups are pending, the extensions' streamed state is left alone and not told of the
  // change.
  if (FixupsPending()) return;
  for (auto* E : ExtensionsSnapshot()) E->ProviderChanging();
}

void TXcDataConsumer::ContextChanging()
{
  if (FixupsPending()) return;
  for (auto* E : ExtensionsSnapshot()) E->ContextChanging();
}

void TXcDataConsumer::KeepOrDropExtensions(bool ForProvider)
{
  int I = 0;
  while (I < ExtensionCount()) {
    auto* E = ConsumerExtension(I);
    if (E == nullptr) {
      ++I;
      continue;
    }
    // Extensions streamed without a provider are always kept. Otherwise the defaults drop an
    // extension on a provider change and keep it on a context change.
    const bool Keep = E->StreamedWithoutProvider() || (ForProvider ? E->KeepOnProviderChange() : E->KeepOnContextChange());
    if (Keep) {
      if (ForProvider)
        E->ProviderChanged();
      else
        E->ContextChanged();
      ++I;
    } else {
      RemoveIntfImpl(E);
    }
  }
}

void TXcDataConsumer::ProviderChanged()
{
  if (!FixupsPending()) KeepOrDropExtensions(true);
  UpdateExtensions();
}

void TXcDataConsumer::ContextChanged()
{
  if (!FixupsPending()) KeepOrDropExtensions(false);
  UpdateExtensions();
}

void TXcDataConsumer::UpdateExtensions()
{
  if (!FProvider) {
    // Without a provider, all extensions are removed.
    ClearIntfImpl();
    return;
  }
  TClassArray Classes;
  {
    // The class list is read under TXcConsumerAccess, so the provider sees this consumer and its
    // context selected.
    TXcConsumerAccess Access(this);
    Classes = FProvider->ConsumerClasses();
  }
  for (const TXcClassRef* Cls : Classes) {
    // Classes that already have an extension are skipped, so repeated calls create each extension
    // once.
    if (Cls == nullptr || IndexOfImplClass(Cls) >= 0) continue;
    const TXcClassRef* SvcClass = Cls;
    // The handler may swap the class or clear it to suppress the extension.
    if (BeforeCreateSubSvc) BeforeCreateSubSvc(this, SvcClass);
    if (SvcClass == nullptr) continue;
    auto* Svc = dynamic_cast<TXcDataConsumerAggregatedObject*>(SvcClass->Create(this));
    // Extensions named by the provider get AfterCreateSubSvc directly rather than SubSvcCreated,
    // so they get no view rebuild here.
    if (AfterCreateSubSvc && Svc) AfterCreateSubSvc(this, Svc);
  }
  // Attribute 3 adds a view list, built through SubSvcCreated so it is rebuilt at once.
  if (AttributeApplies(3) && IndexOfImplClass(TXcDataConsumerViewList::StaticClass()) < 0) {
    const TXcClassRef* SvcClass = TXcDataConsumerViewList::StaticClass();
    if (BeforeCreateSubSvc) BeforeCreateSubSvc(this, SvcClass);
    if (SvcClass != nullptr)
      if (auto* Svc = dynamic_cast<TXcDataConsumerAggregatedObject*>(SvcClass->Create(this))) SubSvcCreated(Svc);
  }
}

String TXcDataConsumer::GetContext() { return FContext ? FContext->Name() : String(); }

void TXcDataConsumer::SetContext(const String& Name)
{
  if (Name == GetContext()) return;
  // Without a provider, the name is kept for later while the owner loads; at any other time this
  // throws.
  if (!FProvider) {
    if (!OwnerLoading()) throw EXCLDataConsumer("You must specify a provider before setting the context");
    FFixupContext = Name;
    return;
  }
  // An empty name clears the context.
  if (Name.empty()) {
    SetContextIntf(nullptr);
    return;
  }
  const TIntf<IXcDataContexts> Contexts = Supports<IXcDataContexts>(FProvider);
  if (!Contexts) throw EXCLDataConsumer("Provider does not support contexts");
  const TIntf<IXcDataContext> Found = Contexts->GetContextByName(Name);
  if (!Found) throw EXCLDataConsumer("Provider has no context named \"%s\"", {Name});
  SetContextIntf(Found.Get());
}

void TXcDataConsumer::SetContextIntf(IXcDataContext* Value)
{
  if (Value == FContext.Get()) return;
  // A context is accepted only if its context list belongs to this consumer's provider; null is
  // always accepted.
  if (Value != nullptr) {
    const TIntf<IXcDataContexts> Owner = Value->Contexts();
    const TIntf<IXcDataProvider> Of = Owner ? Owner->Provider() : nullptr;
    if (!SameObject(Of, FProvider)) throw EXCLDataConsumer("The specified context is not part of the same provider");
  }
  Changing(ccContext);
  ContextChanging();
  FContext = Value;
  ContextChanged();
  Changed(ccContext);
}

bool TXcDataConsumer::IsContextStored()
{
  if (!FProvider) return false;
  const TIntf<IXcDataContexts> Contexts = Supports<IXcDataContexts>(FProvider);
  if (!Contexts || Contexts->GetCount() == 0) return false;
  // The context is streamed only when it differs from the first context, which SetProvider picks
  // by default. With contexts [A, B]: B or no context is stored, A is not.
  return !SameObject(FContext, Contexts->GetContext(0));
}

void TXcDataConsumer::Enter()
{
  if (!FProvider) return;
  FProvider->SelectConsumer(this);
  try {
    // If selecting the context fails, the consumer is released so the provider is not left
    // half-selected.
    FProvider->SelectContext(FContext.Get());
  } catch (...) {
    FProvider->ReleaseConsumer();
    throw;
  }
}

void TXcDataConsumer::Leave()
{
  if (!FProvider) return;
  // The selected consumer is remembered so that it can be selected again if releasing the context
  // throws.
  const TIntf<IXcDataConsumer> Before = FProvider->SelectedConsumer();
  FProvider->ReleaseConsumer();
  try {
    FProvider->ReleaseContext();
  } catch (...) {
    FProvider->SelectConsumer(Before.Get());
    throw;
  }
}

void TXcDataConsumer::ViewChanged(TXcDataConsumerAggregatedObject* Origin)
{
  struct TChangedAtEnd {
    TXcDataConsumer* Self;
    // The guard calls Changed(ccView) even when an extension throws. Its own exception is
    // swallowed only during unwinding.
    int Exceptions = std::uncaught_exceptions();
    ~TChangedAtEnd() noexcept(false)
    {
      if (std::uncaught_exceptions() > Exceptions) {
        try {
          Self->Changed(ccView);
        } catch (...) {
        }
      } else {
        Self->Changed(ccView);
      }
    }
  } AtEnd{this};
  for (auto* E : ExtensionsSnapshot())
    if (E != Origin) E->ViewChanged(Origin);
}

void TXcDataConsumer::DataProviderChanging(IXcDataProvider* Provider, TXcProviderChange Reason, IInterface* Source)
{
  if (OnProviderChanging) OnProviderChanging(Provider, Reason, Source);
  for (auto* E : ExtensionsSnapshot()) E->DataProviderChanging(Provider, Reason, Source);
  // On pcDestroy the extensions hear of it first, then the consumer drops the provider.
  if (Reason == pcDestroy) SetProvider(nullptr);
}

void TXcDataConsumer::DataProviderChanged(IXcDataProvider* Provider, TXcProviderChange Reason, IInterface* Source)
{
  if (OnProviderChanged) OnProviderChanged(Provider, Reason, Source);
  for (auto* E : ExtensionsSnapshot()) E->DataProviderChanged(Provider, Reason, Source);
  // pcViewRefresh becomes a view change; every other reason reports ccProviderData.
  if (Reason == pcViewRefresh)
    ViewChanged(nullptr);
  else
    Changed(ccProviderData);
}

void TXcDataConsumer::ServerItemChanged(IXcDataConsumerServerNotify* Server, IXcDataItem* Item)
{
  for (auto* E : ExtensionsSnapshot()) E->ServerItemChanged(Server, Item);
}

// Duplicates are allowed. LinkRemoved erases only the first matching entry.
void TXcDataConsumer::LinkAdded(IXcDataConsumerServerNotify* Server) { FServers.emplace_back(Server); }

void TXcDataConsumer::LinkRemoved(IXcDataConsumerServerNotify* Server)
{
  const auto It = std::find_if(FServers.begin(), FServers.end(), [Server](const auto& S) { return S.Get() == Server; });
  if (It != FServers.end()) FServers.erase(It);
}

void TXcDataConsumer::Loaded()
{
  // The deferred context is applied before the fixups, because item lookups run under Enter with
  // that context selected.
  if (!FFixupContext.empty()) {
    const String Name = FFixupContext;
    FFixupContext.clear();
    SetContext(Name);
  }
  if (FNeedFixups) RunFixups();
}

void TXcDataConsumer::DefineProperties(TXcFiler& Filer)
{
  // "Context" is written only when IsContextStored is true.
  Filer.DefineProperty(
      "Context", [this](TXcFilerReader& R) { SetContext(R.ReadString()); }, [this](TXcFilerWriter& W) { W.WriteString(GetContext()); },
      IsContextStored());
  TExtensibleInterfacedPersistent::DefineProperties(Filer);
}

TXcDataConsumerAggregatedObject::TXcDataConsumerAggregatedObject(TXcDataConsumer* AOwner)
    : TAggregatedPersistentEx(AOwner), FConsumer(AOwner)
{
}

void TXcDataConsumerAggregatedObject::Changed(TXcConsumerChange Reason)
{
  // The flag follows the provider at the time of the change.
  FStreamedWithoutProvider = !FConsumer->GetProvider();
  FConsumer->Changed(Reason);
}

void TXcDataConsumerAggregatedObject::NotifyViewChanged() { FConsumer->ViewChanged(this); }

void TXcDataConsumerAggregatedObject::NotifyFixups()
{
  // The flag on the consumer and on the extension makes IsLoading true and keeps the extension
  // through provider changes until Fixup runs.
  FConsumer->SetNeedFixups(true);
  FStreamedWithoutProvider = true;
}

TIntf<IXcDataConsumer> TXcDataConsumerAggregatedObject::Consumer() { return TIntf<IXcDataConsumer>(FConsumer); }

TIntf<IXcDataItems> TXcDataConsumerAggregatedObject::RootItems()
{
  // The sub-items of the selected item are used only when that item answers IXcDataItems.
  // Otherwise, and when no item is selected, the provider's own items are used.
  if (const auto Select = Supports<IXcDataConsumerItemSelect>(static_cast<IXcDataConsumer*>(FConsumer)))
    if (const TIntf<IXcDataItem> Item = Select->GetItem()) return Supports<IXcDataItems>(Item);
  const TIntf<IXcDataProvider> Provider = FConsumer->GetProvider();
  return Provider ? Supports<IXcDataItems>(Provider) : nullptr;
}

bool TXcDataConsumerItemSelect::GetOwnInterface(TIID IID, void** Obj)
{
  return XcAnswer<IXcDataConsumerItemSelect>(this, IID, Obj) || TXcDataConsumerAggregatedObject::GetOwnInterface(IID, Obj);
}

void TXcDataConsumerItemSelect::SetItem(IXcDataItem* Item)
{
  // Selecting the same item again sends no view change.
  if (Item == FItem.Get()) return;
  FItem = Item;
  NotifyViewChanged();
}

String TXcDataConsumerItemSelect::GetItemID() { return FItem ? FItem->GetID() : String(); }

void TXcDataConsumerItemSelect::SetItemID(const String& Value)
{
  if (Value == GetItemID()) return;
  // An empty ID clears the selection.
  if (Value.empty()) {
    SetItem(nullptr);
    return;
  }
  TXcDataConsumer* C = ConsumerImpl();
  const TIntf<IXcDataProvider> Provider = C->GetProvider();
  if (!Provider) {
    TComponent* Owner = C->GetOwnerComponent();
    // While the owner loads without a provider, the ID is kept and a fixup requested; at any other
    // time this throws.
    if (Owner != nullptr && (Owner->GetComponentState() & csLoading) != 0) {
      FPendingID = Value;
      NotifyFixups();
      return;
    }
    throw EXCLDataConsumer("You must specify a provider before setting the item");
  }
  TIntf<IXcDataItem> Found;
  {
    // The lookup runs with this consumer and its context selected on the provider.
    TXcConsumerAccess Access(C);
    const auto Search = Supports<IXcDataIDSearch>(Provider);
    if (!Search) throw EIntfCastError("Interface not supported");
    Found = Search->FindByID(Value, true);
  }
  if (!Found) throw EXCLDataConsumer("Item not found in the selected context");
  SetItem(Found.Get());
}

void TXcDataConsumerItemSelect::Fixup()
{
  const String ID = FPendingID;
  // The pending ID is cleared before SetItemID, so a failed or re-entered lookup does not repeat
  // it.
  FPendingID.clear();
  if (!ID.empty()) SetItemID(ID);
}

void TXcDataConsumerItemSelect::DataProviderChanging(IXcDataProvider*, TXcProviderChange Reason, IInterface* Source)
{
  // Only deletions with a source item, while an item is selected, are checked.
  if (Reason != pcDeleteItem || Source == nullptr || !FItem) return;
  TXcConsumerAccess Access(ConsumerImpl());
  const auto Deleted = Supports<IXcDataItem>(Source);
  if (!Deleted) return;
  // The selection is cleared when the deleted item is the selection or one of its parents. The
  // reset is direct, with no view-change notification.
  if (SameObject(Deleted, FItem) || Deleted->IsParentOf(FItem.Get(), false)) FItem.Reset();
}

void TXcDataConsumerItemSelect::DefineProperties(TXcFiler& Filer)
{
  // "Item" is written only when an item ID exists.
  Filer.DefineProperty(
      "Item", [this](TXcFilerReader& R) { SetItemID(R.ReadString()); }, [this](TXcFilerWriter& W) { W.WriteString(GetItemID()); },
      !GetItemID().empty());
}
