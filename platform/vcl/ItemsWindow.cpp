// The item-window routines the list box and the combo box share (see ItemsWindow.h).
#include "platform/vcl/ItemsWindow.h"

HWND ItemsWindowOf(TWinControl* Control) {
  if (Control->HandleAllocated()) return Control->GetHandle();
  if (!Control->GetParent() && !Control->GetParentWindow()) return nullptr;
  if (Control->GetComponentState() & csDestroying) return nullptr;
  return Control->GetHandle();
}

void SetItemsWindowRedraw(TWinControl* Control, HWND H, bool Updating) {
  if (!H) return;
  SendMessageA(H, WM_SETREDRAW, Updating ? 0 : 1, 0);
  if (!Updating) Control->Refresh();
}
