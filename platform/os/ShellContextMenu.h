// The context menu the namespace hands out for one file-system item (GetUIObjectOf with
// IID_IContextMenu): "&Open", "Re&name", "&Delete", a separator and "P&roperties", with the
// verbs "open", "rename", "delete" and "properties".
//
// - open: the item goes to the desktop's opener (OpenWithShellOpener) in the caller's current
//   folder; a file is never started because of its mode bits.
// - rename: needs the caller (the shell controls edit the name in place and rename through
//   SetNameOf); invoked alone it fails with E_NOTIMPL.
// - delete: the item is moved to the desktop's trash (Trash.h), where it can be restored. When
//   it cannot be, the item stays where it was and, unless the caller asks for no user interface
//   (CMIC_MASK_FLAG_NO_UI), the failure handler the user interface installs
//   (SetShellFailureHandler) is told why: "<name>" was not moved to the trash: <why>. ...
// - properties: shown by the handler the user interface installs (SetShellPropertiesHandler);
//   without one it fails with E_NOTIMPL.
// Rename and delete are grayed for items the namespace does not let change (Home, volumes).
// Names are data: the item's path reaches the opener, the trash and the handler unchanged, as
// one argument.
#pragma once

#include <functional>

#include "platform/os/ShellNamespace.h"

// Shows the properties of Path (owner window Owner, may be null); true when shown.
using TShellPropertiesHandler = std::function<bool(HWND Owner, const String& Path)>;
void SetShellPropertiesHandler(TShellPropertiesHandler Handler);
bool HasShellPropertiesHandler();

// Tells the user (owner window Owner, may be null) that a verb failed on Path, with Text saying
// why; Caption names the verb.
using TShellFailureHandler = std::function<void(HWND Owner, const String& Path, const String& Caption, const String& Text)>;
void SetShellFailureHandler(TShellFailureHandler Handler);
bool HasShellFailureHandler();

// A new context menu (one reference) for the item at Path whose namespace attributes are
// Attributes (SFGAO_CANRENAME, SFGAO_CANDELETE, SFGAO_FOLDER).
IContextMenu* CreateFileContextMenu(const String& Path, ULONG Attributes);
