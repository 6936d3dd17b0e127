// The item and item-list extensions (texts, images, image lists, text renderer) and the render
// objects that draw or measure an item's text (contract in XcDataItemExtensions.h).
#include "extctrls/XcDataItemExtensions.h"

namespace {

// Adapts the class registry's TObject owner argument to the item that an item extension is created
// for. MakeListExtension below does the same for a list.
template <class T>
TObject* MakeItemExtension(TObject* Owner)
{
  return XcCreate<T>(XcArgAs<TXcBaseDataItem>(Owner));
}

template <class T>
TObject* MakeListExtension(TObject* Owner)
{
  return XcCreate<T>(XcArgAs<TXcBaseDataItems>(Owner));
}

}  // namespace

// The text render object shows this in place of the text when an item does not answer
// IXcDataItemText.
const char* const XcNoItemTextText = "(item does not support the IXcDataItemText interface)";

// The base classes register with no factory, so only the concrete extensions can be created
// through the registry, each from the owner item or list passed to its factory.
XC_DEFINE_CLASS_REF(TXcBaseDataItemTextImpl, TXcDataItemAggregatedObject::StaticClass(), nullptr)
XC_DEFINE_CLASS_REF(TXcDataItemTextImpl, TXcBaseDataItemTextImpl::StaticClass(), MakeItemExtension<TXcDataItemTextImpl>)
XC_DEFINE_CLASS_REF(TXcDataItemContextTextImpl, TXcDataItemTextImpl::StaticClass(),
                    MakeItemExtension<TXcDataItemContextTextImpl>)
XC_DEFINE_CLASS_REF(TXcDataItemBlockableTextImpl, TXcDataItemTextImpl::StaticClass(),
                    MakeItemExtension<TXcDataItemBlockableTextImpl>)
XC_DEFINE_CLASS_REF(TXcBaseDataItemImageImpl, TXcDataItemAggregatedObject::StaticClass(), nullptr)
XC_DEFINE_CLASS_REF(TXcDataItemImageImpl, TXcBaseDataItemImageImpl::StaticClass(), MakeItemExtension<TXcDataItemImageImpl>)
XC_DEFINE_CLASS_REF(TXcBaseDataItemsImagesImpl, TXcDataItemsAggregatedObject::StaticClass(), nullptr)
XC_DEFINE_CLASS_REF(TXcCustomDataItemsImages, TXcBaseDataItemsImagesImpl::StaticClass(),
                    MakeListExtension<TXcCustomDataItemsImages>)
XC_DEFINE_CLASS_REF(TXcBaseDataItemsRenderer, TXcDataItemsAggregatedObject::StaticClass(), nullptr)
XC_DEFINE_CLASS_REF(TXcCustomDataItemsTextRenderer, TXcBaseDataItemsRenderer::StaticClass(),
                    MakeListExtension<TXcCustomDataItemsTextRenderer>)

// ---- text ----

bool TXcBaseDataItemTextImpl::GetOwnInterface(TIID IID, void** Obj)
{
  // Answers IXcDataItemText itself and hands every other interface to the aggregated-object base.
  return XcAnswer<IXcDataItemText>(this, IID, Obj) || TXcDataItemAggregatedObject::GetOwnInterface(IID, Obj);
}

void TXcBaseDataItemTextImpl::NotifyChanging()
{
  // An item that sits in no list, or whose list has no provider, changes without any notification.
  if (const auto P = ItemProvider()) P->Changing(pcUpdateItem, static_cast<IXcDataItem*>(ItemImpl()));
}

void TXcBaseDataItemTextImpl::NotifyChanged()
{
  if (const auto P = ItemProvider()) P->Changed(pcUpdateItem, static_cast<IXcDataItem*>(ItemImpl()));
}

void TXcDataItemTextImpl::SetText(const String& Value)
{
  // An equal value sends no Changing/Changed pair, so listeners hear only of real changes.
  if (Value == FText) return;
  NotifyChanging();
  FText = Value;
  NotifyChanged();
}

void TXcDataItemTextImpl::DefineProperties(TXcFiler& Filer)
{
  // The text is streamed only when it is non-empty, so an item with no text writes no Text
  // property.
  Filer.DefineProperty(
      "Text", [this](TXcFilerReader& R) { FText = R.ReadString(); }, [this](TXcFilerWriter& W) { W.WriteString(FText); },
      !FText.empty());
}

bool TXcDataItemContextTextImpl::GetOwnInterface(TIID IID, void** Obj)
{
  return XcAnswer<IXcDataContextSensitive>(this, IID, Obj) || TXcDataItemTextImpl::GetOwnInterface(IID, Obj);
}

// This is the selected context of the item's provider. It is nil when the item has no provider,
// and then the context text behaves like a plain text.
TIntf<IXcDataContext> TXcDataItemContextTextImpl::CurrentContext()
{
  const auto P = ItemProvider();
  return P ? P->SelectedContext() : nullptr;
}

int TXcDataItemContextTextImpl::IndexOfContext(IXcDataContext* Context) const
{
  // Entries are matched by the context's implementer object, not by the interface pointer. A nil
  // context matches nothing and gives -1.
  for (int I = 0; I < FContextTexts.GetCount(); ++I)
    if (Context != nullptr && FContextTexts.GetObject(I) == Context->GetImplementer()) return I;
  return -1;
}

String TXcDataItemContextTextImpl::GetText()
{
  TIntf<IXcDataContext> Context = CurrentContext();
  // Walks from the selected context up through its ancestors and returns the first text found for
  // one of them. For example, with context C that has no entry and an ancestor B that holds "x",
  // the result is "x". With no entry anywhere on the chain, the plain text is returned.
  while (Context) {
    const int Index = IndexOfContext(Context.Get());
    if (Index >= 0) return FContextTexts.Get(Index);
    const TIntf<IXcDataContexts> Holder = Context->Contexts();
    Context = Holder ? Holder->Ancestor() : nullptr;
  }
  return TXcDataItemTextImpl::GetText();
}

void TXcDataItemContextTextImpl::SetText(const String& Value)
{
  const TIntf<IXcDataContext> Context = CurrentContext();
  // With no selected context, the change goes to the plain text, which sends its own
  // notifications.
  if (!Context) {
    TXcDataItemTextImpl::SetText(Value);
    return;
  }
  // The value is compared with the effective text, so setting the value inherited from an ancestor
  // adds no entry for the current context.
  if (GetText() == Value) return;
  NotifyChanging();
  const int Index = IndexOfContext(Context.Get());
  // Only the current context gets the value; its ancestors keep theirs.
  if (Index >= 0)
    FContextTexts.Put(Index, Value);
  else
    FContextTexts.AddObject(Value, Context->GetImplementer());
  NotifyChanged();
}

void TXcDataItemContextTextImpl::RevertToAncestor()
{
  const TIntf<IXcDataContext> Context = CurrentContext();
  const int Index = Context ? IndexOfContext(Context.Get()) : -1;
  // There is nothing to revert when there is no context or the context holds no entry of its own.
  // Otherwise, removing the entry makes GetText fall back to the ancestors.
  if (Index < 0) return;
  NotifyChanging();
  FContextTexts.Delete(Index);
  NotifyChanged();
}

bool TXcDataItemContextTextImpl::IsEqualToAncestor()
{
  const TIntf<IXcDataContext> Context = CurrentContext();
  // Being equal to the ancestor means the current context has no entry of its own; having no
  // context at all also counts as equal.
  return !Context || IndexOfContext(Context.Get()) < 0;
}

void TXcDataItemContextTextImpl::ContextDestroying(IXcDataContext* Context)
{
  // The entry would point at a context that no longer exists.
  const int Index = IndexOfContext(Context);
  // The entry is removed without a Changing/Changed notification.
  if (Index >= 0) FContextTexts.Delete(Index);
}

void TXcDataItemBlockableTextImpl::SetReadOnly(bool Value)
{
  if (Value == FReadOnly) return;
  NotifyChanging();
  FReadOnly = Value;
  NotifyChanged();
}

void TXcDataItemBlockableTextImpl::DefineProperties(TXcFiler& Filer)
{
  TXcDataItemTextImpl::DefineProperties(Filer);
  // The base streams Text first, then ReadOnly follows, and ReadOnly is written only when it is
  // true.
  Filer.DefineProperty(
      "ReadOnly", [this](TXcFilerReader& R) { FReadOnly = R.ReadBoolean(); }, [this](TXcFilerWriter& W) { W.WriteBoolean(FReadOnly); },
      FReadOnly);
}

// ---- images ----

bool TXcBaseDataItemImageImpl::GetOwnInterface(TIID IID, void** Obj)
{
  // Answers IXcDataItemImage itself before asking the aggregated-object base.
  return XcAnswer<IXcDataItemImage>(this, IID, Obj) || TXcDataItemAggregatedObject::GetOwnInterface(IID, Obj);
}

// All three image setters share this. An equal value does nothing; otherwise the provider, read
// once, brackets the assignment with an item-level update notification.
template <class T>
void TXcDataItemImageImpl::Change(T& Field, T Value)
{
  if (Field == Value) return;
  const auto P = ItemProvider();
  if (P) P->Changing(pcUpdateItem, static_cast<IXcDataItem*>(ItemImpl()));
  Field = Value;
  if (P) P->Changed(pcUpdateItem, static_cast<IXcDataItem*>(ItemImpl()));
}

void TXcDataItemImageImpl::SetAlignment(TAlignment Value) { Change(FAlignment, Value); }
void TXcDataItemImageImpl::SetImageIndex(int Value) { Change(FImageIndex, Value); }
void TXcDataItemImageImpl::SetSelectedIndex(int Value) { Change(FSelectedIndex, Value); }

void TXcDataItemImageImpl::DefineProperties(TXcFiler& Filer)
{
  // Each value is written only when it differs from its default: left justification, image index 0
  // and selected index 0.
  Filer.DefineProperty(
      "Alignment", [this](TXcFilerReader& R) { FAlignment = static_cast<TAlignment>(R.ReadInteger()); },
      [this](TXcFilerWriter& W) { W.WriteInteger(FAlignment); }, FAlignment != taLeftJustify);
  Filer.DefineProperty(
      "ImageIndex", [this](TXcFilerReader& R) { FImageIndex = R.ReadInteger(); },
      [this](TXcFilerWriter& W) { W.WriteInteger(FImageIndex); }, FImageIndex != 0);
  Filer.DefineProperty(
      "SelectedIndex", [this](TXcFilerReader& R) { FSelectedIndex = R.ReadInteger(); },
      [this](TXcFilerWriter& W) { W.WriteInteger(FSelectedIndex); }, FSelectedIndex != 0);
}

bool TXcBaseDataItemsImagesImpl::GetOwnInterface(TIID IID, void** Obj)
{
  return XcAnswer<IXcDataItemsImages>(this, IID, Obj) || TXcDataItemsAggregatedObject::GetOwnInterface(IID, Obj);
}

// This is the list-level counterpart of the item setter: the image list is swapped between
// pcUpdateItems notifications about the whole list.
void TXcCustomDataItemsImages::Change(TCustomImageList*& Field, TCustomImageList* Value)
{
  if (Field == Value) return;
  const auto P = ItemsImpl()->GetProvider();
  if (P) P->Changing(pcUpdateItems, static_cast<IXcDataItems*>(ItemsImpl()));
  Field = Value;
  if (P) P->Changed(pcUpdateItems, static_cast<IXcDataItems*>(ItemsImpl()));
}

// ---- renderers ----

bool TXcBaseDataItemsRenderer::GetOwnInterface(TIID IID, void** Obj)
{
  return XcAnswer<IXcDataItemsRenderer>(this, IID, Obj) || TXcDataItemsAggregatedObject::GetOwnInterface(IID, Obj);
}

void TXcBaseDataItemsRenderer::DrawItemByIndex(TCanvas* Canvas, const TRect& Rect, int Index, TXcProviderDrawStates State)
{
  // An out-of-range index throws instead of drawing nothing.
  if (Index < 0 || Index >= ItemsImpl()->GetCount()) throw EXCLDataItems("List index out of bounds (%d)", {Index});
  DrawItem(Canvas, Rect, ItemsImpl()->GetItem(Index).Get(), State);
}

SIZE TXcBaseDataItemsRenderer::MeasureItemByIndex(TCanvas* Canvas, int Index)
{
  // Index -1 asks for the average item size instead of the size of a real item; any other negative
  // index throws.
  if (Index == -1) return AvgItemSize(Canvas);
  if (Index < 0 || Index >= ItemsImpl()->GetCount()) throw EXCLDataItems("List index out of bounds (%d)", {Index});
  return MeasureItem(Canvas, ItemsImpl()->GetItem(Index).Get());
}

void TXcBaseDataItemsRenderer::DrawItem(TCanvas* Canvas, const TRect& Rect, IXcDataItem* Item, TXcProviderDrawStates State)
{
  // An item that answers IXcDataItemRenderer draws itself; only other items fall back to the
  // list's own DoDrawItem. MeasureItem below makes the same choice.
  if (const auto Self = Supports<IXcDataItemRenderer>(static_cast<IInterface*>(Item)))
    Self->Draw(Canvas, Rect, State);
  else
    DoDrawItem(Canvas, Rect, Item, State);
}

SIZE TXcBaseDataItemsRenderer::MeasureItem(TCanvas* Canvas, IXcDataItem* Item)
{
  if (const auto Self = Supports<IXcDataItemRenderer>(static_cast<IInterface*>(Item))) return Self->Measure(Canvas);
  return DoMeasureItem(Canvas, Item);
}

void TXcCustomDataItemsTextRenderer::DoDrawItem(TCanvas* Canvas, const TRect& Rect, IXcDataItem* Item,
                                                TXcProviderDrawStates State)
{
  // Drawing and measuring both go through TXcDP_ProviderTextOnlyRender, which shows the item's
  // text or the placeholder.
  TXcDP_ProviderBaseRender::Draw<TXcDP_ProviderTextOnlyRender>(Item, Canvas, Rect, State);
}

SIZE TXcCustomDataItemsTextRenderer::DoMeasureItem(TCanvas* Canvas, IXcDataItem* Item)
{
  return TXcDP_ProviderBaseRender::Measure<TXcDP_ProviderTextOnlyRender>(Item, Canvas, 0);
}

// The average size is the extent of a fixed 20-character sample in the canvas's current font, so
// it changes when the font changes.
SIZE TXcCustomDataItemsTextRenderer::AvgItemSize(TCanvas* Canvas) { return Canvas->TextExtent("WyWyWyWyWyWyWyWyWyWy"); }

void TXcDP_ProviderTextOnlyRender::Prepare(bool)
{
  const auto Text = Supports<IXcDataItemText>(static_cast<IInterface*>(FItem.Get()));
  // An item without IXcDataItemText gets the placeholder text, which is then drawn and measured
  // like any other text.
  FText = Text ? Text->GetText() : String(XcNoItemTextText);
}

// TextRect clips the text to FRect and starts it at the rectangle's top-left corner.
void TXcDP_ProviderTextOnlyRender::DoDraw() { FCanvas->TextRect(FRect, FRect.left, FRect.top, FText); }

void TXcDP_ProviderTextOnlyRender::DoMeasure(SIZE& Size) { Size = FCanvas->TextExtent(FText); }

// ---- lookup ----

bool DP_FindItemsIntf(IXcDataItem* Item, TIID IID, void** Obj)
{
  // Climbs from the item's own list through each list's parent item up to the root. The first list
  // that answers IID wins and fills Obj. The result is false when an item on the way has no list,
  // or when the top is reached and no list answered.
  TIntf<IXcDataItem> Current(Item);
  while (Current) {
    const TIntf<IXcDataItems> List = Current->GetItems();
    if (!List) return false;
    if (List->QueryInterface(IID, Obj) == XC_S_OK) return true;
    Current = List->GetParent();
  }
  return false;
}

bool DP_FindItemsRenderer(IXcDataItem* Item, TIntf<IXcDataItemsRenderer>& Renderer)
{
  void* P = nullptr;
  if (!DP_FindItemsIntf(Item, IXcDataItemsRenderer::IID, &P)) {
    Renderer = nullptr;
    return false;
  }
  // Takes over the pointer filled in by QueryInterface. On failure, Renderer has already been set
  // to nil above.
  Renderer = TIntf<IXcDataItemsRenderer>::Adopt(static_cast<IXcDataItemsRenderer*>(P));
  return true;
}

TXcProviderDrawStates DP_OwnerDrawStateToProviderDrawStates(std::uint32_t State)
{
  // Only the low eight bits of the owner-draw state are kept.
  return static_cast<TXcProviderDrawStates>(State & 0xFF);
}

// TXcDataItemAggregatedObject::QueryInterface refuses to pass this same interface to its
// controller, so each extension answers it only for itself.
bool IsExtensionSpecificIntf(TIID IID) { return IID == IXcDataContextSensitive::IID; }
