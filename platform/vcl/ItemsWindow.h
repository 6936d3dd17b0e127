// The item store of the list controls that keep their items in their window (list box, combo
// box): which window holds the items now, and the redraw brackets of an update.
#pragma once

#include "platform/vcl/Controls.h"

// The window that holds Control's items: its handle, made now when the control can have one (it
// has a parent control or parent window and is not being destroyed); null otherwise, when the
// items stay in the control's own saved list.
HWND ItemsWindowOf(TWinControl* Control);

// An update of the items in the window H of Control begins (Updating) or ends: redraw is switched
// off, or back on with the control repainted. Nothing without a window.
void SetItemsWindowRedraw(TWinControl* Control, HWND H, bool Updating);
