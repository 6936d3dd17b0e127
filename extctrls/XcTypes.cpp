// The base types of the extended controls: TXcPersistent, TXcPersistentProperty and the library's
// exception class (contract in XcTypes.h).
#include "extctrls/XcTypes.h"

// The component owner is AOwner only when the dynamic cast to TComponent succeeds, none otherwise;
// every object made here starts as a sub-component.
TXcPersistent::TXcPersistent(TPersistent* AOwner)
    : TComponent(dynamic_cast<TComponent*>(AOwner)), FOwner(AOwner)
{
  SetSubComponent(true);
}

String TXcPersistent::GetNamePath() const
{
  String Result = TComponent::GetNamePath();
  if (!FOwner) return Result;
  // The owner's path is prefixed only when the owner is a sub-component or has an owner of its
  // own; e.g. owner path "Form1.Panel1" and name "HotTrack" give "Form1.Panel1.HotTrack", while an
  // empty owner path leaves the name alone.
  bool Qualify = false;
  if (auto* Sub = dynamic_cast<TXcPersistent*>(FOwner))
    Qualify = Sub->IsSubComponent() || Sub->TComponent::GetOwner() != nullptr;
  else if (auto* C = dynamic_cast<TComponent*>(FOwner))
    Qualify = C->GetOwner() != nullptr;
  if (Qualify) {
    String OwnerPath = FOwner->GetNamePath();
    if (!OwnerPath.empty()) Result = OwnerPath + "." + Result;
  }
  return Result;
}

void TXcPersistentProperty::NotifyChanged()
{
  // While an update bracket is open (count above zero) OnChanged and OnChanging are held back; the
  // per-property events below are raised regardless.
  if (FUpdateCount == 0 && OnChanged) OnChanged(this);
}

void TXcPersistentProperty::NotifyChanging()
{
  if (FUpdateCount == 0 && OnChanging) OnChanging(this);
}

void TXcPersistentProperty::NotifyPropertyChanged(const String& PropertyName)
{
  if (OnPropertyChanged) OnPropertyChanged(this, PropertyName);
}

void TXcPersistentProperty::NotifyPropertyChanging(const String& PropertyName)
{
  if (OnPropertyChanging) OnPropertyChanging(this, PropertyName);
}

void TXcPersistentProperty::NotifyUpdateState(bool Updating)
{
  if (Updating)
    NotifyChanging();
  else
    NotifyChanged();
}

void TXcPersistentProperty::EnterUpdate()
{
  // Only the outermost EnterUpdate raises OnChanging and only the LeaveUpdate that brings the
  // count back to zero raises OnChanged, so nested brackets raise one pair in all.
  if (FUpdateCount == 0) NotifyUpdateState(true);
  ++FUpdateCount;
}

void TXcPersistentProperty::LeaveUpdate()
{
  --FUpdateCount;
  if (FUpdateCount == 0) NotifyUpdateState(false);
}
