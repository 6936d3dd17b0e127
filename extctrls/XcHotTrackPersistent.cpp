// TXcHotTrackOptions: storing the hot-track values and reporting their changes (contract in
// XcHotTrackPersistent.h).
#include "extctrls/XcHotTrackPersistent.h"

TXcHotTrackOptions::TXcHotTrackOptions(TPersistent* AOwner) : TXcPersistentProperty(AOwner) {}

void TXcHotTrackOptions::Assign(TPersistent* Source)
{
  // A source that is not a TXcHotTrackOptions is handed to the base Assign.
  auto* Other = dynamic_cast<TXcHotTrackOptions*>(Source);
  if (!Other) {
    TXcPersistentProperty::Assign(Source);
    return;
  }
  // The four values are set between EnterUpdate and LeaveUpdate; the catch runs LeaveUpdate also
  // when a setter throws, then rethrows.
  EnterUpdate();
  try {
    SetEnabled(Other->GetEnabled());
    SetColor(Other->GetColor());
    SetFrameVisible(Other->GetFrameVisible());
    SetFrameColor(Other->GetFrameColor());
  } catch (...) {
    LeaveUpdate();
    throw;
  }
  LeaveUpdate();
}
