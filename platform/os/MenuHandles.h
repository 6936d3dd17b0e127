// Menu handles as the shell's context menus fill them (QueryContextMenu): a popup menu here is
// data, a list of entries (command id, text, flags) that whoever asked for it reads back and
// shows in its own look (the shell controls show it as a skinned popup). CreatePopupMenu gives a
// handle that lives until DestroyMenu; every call checks the handle and fails for one it did not
// give or that was destroyed. GUI thread (or any one thread at a time).
#pragma once

#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_BYPOSITION = 0x0400;

HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU Menu);
BOOL AppendMenuA(HMENU Menu, UINT Flags, UINT_PTR Id, LPCSTR Text);
// Inserts before the entry at Position (MF_BYPOSITION; past the end appends).
BOOL InsertMenuA(HMENU Menu, UINT Position, UINT Flags, UINT_PTR Id, LPCSTR Text);
// The number of entries, -1 for a bad handle.
int GetMenuItemCount(HMENU Menu);
// The command id of the entry at Position, 0xFFFFFFFF for a separator or a bad position.
UINT GetMenuItemID(HMENU Menu, int Position);
// The flags of the entry at Position (MF_BYPOSITION), 0xFFFFFFFF for a bad position.
UINT GetMenuState(HMENU Menu, UINT Position, UINT Flags);
// The text of the entry at Position (MF_BYPOSITION); "" for a separator or a bad position.
String GetMenuText(HMENU Menu, UINT Position);
