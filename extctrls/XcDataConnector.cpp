// The data connectors: following a data source's connection, activity and notifications for a
// control (contract in XcDataConnector.h).
#include "extctrls/XcDataConnector.h"

// ---- TXcDataConnector ----

TXcDataConnector::~TXcDataConnector()
{
  // The connector detaches only from a source that answers IXcDataSourceConnectionHandler.
  // AttachTo keeps no other kind of source, so any source still held here was attached through
  // that handler.
  if (auto Handler = Supports<IXcDataSourceConnectionHandler>(static_cast<IInterface*>(FDataSource.Get())))
    Handler->Detach(this);
  FDataSource.Reset();
}

void TXcDataConnector::Assign(TPersistent* Source)
{
  // Assign copies only the data source from another connector. Any other kind of source falls
  // through to TPersistent::Assign.
  if (auto* Other = dynamic_cast<TXcDataConnector*>(Source)) {
    SetDataSource(Other->GetDataSource());
    return;
  }
  TPersistent::Assign(Source);
}

void TXcDataConnector::SetDataSource(IXcDataSource* Value)
{
  // Setting the source it already holds is a no-op, so no detach or active-state notifications
  // fire.
  if (FDataSource.Get() == Value) return;
  if (auto Handler = Supports<IXcDataSourceConnectionHandler>(static_cast<IInterface*>(FDataSource.Get())))
    Handler->Detach(this);
  FDataSource.Reset();
  // SourceDetached runs after the old source is released. If it throws, the new source is still
  // attached before the exception propagates, so a failed detach does not also lose the requested
  // source.
  try {
    SourceDetached();
  } catch (...) {
    AttachTo(Value);
    throw;
  }
  AttachTo(Value);
}

void TXcDataConnector::AttachTo(IXcDataSource* Source)
{
  FDataSource = TIntf<IXcDataSource>(Source);
  // A null source leaves the connector detached, and SourceAttached is not called.
  if (!FDataSource) return;
  if (auto Handler = Supports<IXcDataSourceConnectionHandler>(static_cast<IInterface*>(Source))) {
    Handler->Attach(this);
    SourceAttached();
  } else {
    // A source without a connection handler is dropped, so the connector ends up with no source
    // rather than one it never registered with.
    FDataSource.Reset();
  }
}

void TXcDataConnector::SourceAttached()
{
  FModified = false;
  // FActive is set before notifying. XcNotifyActiveChanged calls ActiveStateChanged, which sends
  // XcNotifyRecordChanged, so the control reloads its record while already active.
  FActive = true;
  SendNotification(XcNotifyActiveChanged);
}

void TXcDataConnector::SourceDetached()
{
  // The notification goes out while FActive is still true. The active flag and the cached fields
  // are cleared only afterwards.
  SendNotification(XcNotifyActiveChanged);
  FActive = false;
  FModified = false;
  FFields.clear();
}

void TXcDataConnector::ActiveStateChanged() { SendNotification(XcNotifyRecordChanged); }

void TXcDataConnector::FieldLayoutChanged() { SendNotification(XcNotifyRecordChanged); }

void TXcDataConnector::SendNotification(int Number)
{
  // Active, record and layout changes are handled only while FLockCount is zero, and update-data
  // only while active. A layout change clears FFields even when locked. Each known number is still
  // passed on to FMaster; unknown numbers return before reaching the master.
  switch (Number) {
    case XcNotifyActiveChanged:
      if (FLockCount == 0) {
        ActiveStateChanged();
        FModified = false;
      }
      break;
    case XcNotifyRecordChanged:
      if (FLockCount == 0) {
        Locked([this] { CurrentRecordChanged(); });
        FModified = false;
      }
      break;
    case XcNotifyUpdateData:
      if (FActive) {
        Locked([this] { WriteBackData(); });
        FModified = false;
      }
      break;
    case XcNotifyLayoutChanged:
      FFields.clear();
      if (FLockCount == 0) {
        FieldLayoutChanged();
        FModified = false;
      }
      break;
    default: return;
  }
  if (FMaster) FMaster->SendNotification(Number);
}

// Edits need both an active link and a held source.
bool TXcDataConnector::EditAllowed() { return FActive && FDataSource; }

void TXcDataConnector::ResetLink()
{
  // FActive is false while the record is re-sent, so MarkModified and XcNotifyUpdateData are
  // ignored during the reload. The flag is restored even if the reload throws.
  if (!IsSourceConnected() || !FActive) return;
  FActive = false;
  try {
    SendNotification(XcNotifyRecordChanged);
  } catch (...) {
    FActive = true;
    throw;
  }
  FActive = true;
  FModified = false;
}

void TXcDataConnector::MarkModified()
{
  // Changes made while inactive or under a lock are not counted as user edits.
  if (!FActive || FLockCount != 0) return;
  BeginRecordEdit();
  FModified = true;
}

void TXcDataConnector::BeginRecordEdit()
{
  // EditAllowed is virtual, so a field connector also demands an editable field before BeginEdit
  // is called.
  if (!EditAllowed() || FLockCount != 0) return;
  Locked([this] { FDataSource->BeginEdit(); });
}

void TXcDataConnector::PostRecord()
{
  // Nothing is written unless the record was marked modified. If WriteBackData throws, FModified
  // stays true, so a later post tries again.
  if (!IsSourceConnected() || !FModified || !FActive) return;
  Locked([this] { WriteBackData(); });
  FModified = false;
}

bool TXcDataConnector::IsSourceConnected() { return FDataSource && FDataSource->IsConnected(); }

// ---- TXcDataConnectorField ----

void TXcDataConnectorField::SetFieldName(const String& Value)
{
  if (FFieldName == Value) return;
  FFieldName = Value;
  // Renaming rebinds against the source the field already holds.
  BindField(FDataSource.Get());
}

void TXcDataConnectorField::BindField(IXcDataSource* Source)
{
  FDataSource = TIntf<IXcDataSource>(Source);
  // The field is resolved only when the source is connected; otherwise FField is null until
  // FieldValid retries.
  FField = FDataSource && FDataSource->IsConnected() ? FDataSource->FieldByName(FFieldName) : nullptr;
}

bool TXcDataConnectorField::FieldValid()
{
  // The binding is retried lazily, so a field named before its source connected resolves on first
  // use.
  if (FDataSource && !FField) BindField(FDataSource.Get());
  return FDataSource && FField;
}

bool TXcDataConnectorField::FieldEditable() { return FieldValid() && FDataSource->CanModify(FField); }

void TXcDataConnectorField::WriteFieldValue(const TXcFieldValue& Value)
{
  if (FDataSource) FDataSource->SetFieldValue(FField, Value);
}

void TXcDataConnectorField::WriteFieldText(const String& Text)
{
  if (FDataSource) FDataSource->SetFieldText(FField, Text);
}

// Returns an empty string when no field can be resolved.
String TXcDataConnectorField::ReadFieldText() { return FieldValid() ? FDataSource->GetFieldText(FField) : String(); }

// ---- TXcFieldDataConnector ----

void TXcFieldDataConnector::Assign(TPersistent* Source)
{
  TXcDataConnector::Assign(Source);
  // The base Assign copies the source first; then the field name is copied, which also sends
  // XcNotifyRecordChanged.
  if (auto* Other = dynamic_cast<TXcFieldDataConnector*>(Source)) SetDataField(Other->GetDataField());
}

void TXcFieldDataConnector::RefreshFields() { FField.BindField(GetDataSource()); }

void TXcFieldDataConnector::SourceAttached()
{
  // The field is rebound before the base class notifies, so handlers see the field of the current
  // source.
  RefreshFields();
  TXcDataConnector::SourceAttached();
}

void TXcFieldDataConnector::SourceDetached()
{
  RefreshFields();
  TXcDataConnector::SourceDetached();
}

void TXcFieldDataConnector::ActiveStateChanged()
{
  RefreshFields();
  TXcDataConnector::ActiveStateChanged();
}

void TXcFieldDataConnector::FieldLayoutChanged()
{
  RefreshFields();
  TXcDataConnector::FieldLayoutChanged();
}

// Editing also needs the bound field to be editable.
bool TXcFieldDataConnector::EditAllowed() { return TXcDataConnector::EditAllowed() && FField.FieldEditable(); }

void TXcFieldDataConnector::SetDataField(const String& Value)
{
  FField.SetFieldName(Value);
  // XcNotifyRecordChanged is sent even when the name was unchanged and SetFieldName returned
  // early.
  SendNotification(XcNotifyRecordChanged);
}
