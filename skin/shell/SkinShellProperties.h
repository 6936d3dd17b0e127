// The properties of a file-system item as the shell controls show them (the "properties" verb
// of the shell context menu, Alt+Enter in the file list): a skinned message box over the active
// window, in that window's skin, listing the name, kind, folder, size, modification time and
// attributes. Names are data: shown as they are, whatever bytes they hold.
#pragma once

#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

// The text the box shows for Path; "" when Path cannot be read.
String ShellItemPropertiesText(const String& Path);
// Shows the box (modal); false when Path cannot be read.
bool ShowShellItemProperties(HWND Owner, const String& Path);
// A skinned error box (modal) over Owner's window, in its skin, saying that a verb of the
// namespace failed (a delete that could not move the item to the trash, and why).
void ShowShellFailure(HWND Owner, const String& Path, const String& Caption, const String& Text);
// Makes the namespace's "properties" verb show the box, and its failures show ShowShellFailure
// (idempotent).
void InstallShellPropertySheet();
