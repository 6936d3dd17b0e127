/*
 * Keeps popup menus as in-process lists of entries whose handle is the list's own address.
 * CreatePopupMenu allocates a list and records its pointer in a set. Every other call takes the
 * one mutex, looks the handle up in that set and fails with FALSE, -1, 0xFFFFFFFF or an empty
 * string when it is absent.
 */
#include "platform/os/MenuHandles.h"

#include <mutex>
#include <set>
#include <vector>

namespace {

struct TMenuEntry {
  UINT Flags = 0;
  UINT_PTR Id = 0;
  String Text;
};

struct TMenuData {
  std::vector<TMenuEntry> Entries;
};

std::mutex Lock;

std::set<TMenuData*>& LiveMenus()
{
  static std::set<TMenuData*> menus;
  return menus;
}

// Callers hold Lock. The pointer is only compared against the set and is used as a list only once
// it is found there.
TMenuData* Find(HMENU Menu)
{
  auto* data = reinterpret_cast<TMenuData*>(Menu);
  return LiveMenus().count(data) ? data : nullptr;
}

}  // namespace

HMENU CreatePopupMenu()
{
  std::lock_guard<std::mutex> guard(Lock);
  auto* data = new TMenuData();
  LiveMenus().insert(data);
  return reinterpret_cast<HMENU>(data);
}

BOOL DestroyMenu(HMENU Menu)
{
  std::lock_guard<std::mutex> guard(Lock);
  TMenuData* data = Find(Menu);
  if (!data) return FALSE;
  LiveMenus().erase(data);
  delete data;
  return TRUE;
}

BOOL InsertMenuA(HMENU Menu, UINT Position, UINT Flags, UINT_PTR Id, LPCSTR Text)
{
  std::lock_guard<std::mutex> guard(Lock);
  TMenuData* data = Find(Menu);
  if (!data) return FALSE;
  TMenuEntry entry;
  // MF_BYPOSITION is dropped so that GetMenuState returns only the entry's own flags. A separator
  // keeps no id and no text.
  entry.Flags = Flags & ~MF_BYPOSITION;
  entry.Id = (Flags & MF_SEPARATOR) ? 0 : Id;
  if (!(Flags & MF_SEPARATOR) && Text) entry.Text = Text;
  // A position past the end appends. AppendMenuA passes 0xFFFFFFFF, which with 3 entries is
  // clamped to 3, the slot after the last.
  const std::size_t at = Position < data->Entries.size() ? Position : data->Entries.size();
  data->Entries.insert(data->Entries.begin() + static_cast<std::ptrdiff_t>(at), entry);
  return TRUE;
}

BOOL AppendMenuA(HMENU Menu, UINT Flags, UINT_PTR Id, LPCSTR Text)
{
  return InsertMenuA(Menu, 0xFFFFFFFFu, Flags | MF_BYPOSITION, Id, Text);
}

int GetMenuItemCount(HMENU Menu)
{
  std::lock_guard<std::mutex> guard(Lock);
  TMenuData* data = Find(Menu);
  return data ? static_cast<int>(data->Entries.size()) : -1;
}

UINT GetMenuItemID(HMENU Menu, int Position)
{
  std::lock_guard<std::mutex> guard(Lock);
  TMenuData* data = Find(Menu);
  // Position is checked for a negative value before the cast, which would otherwise turn it into a
  // huge index.
  if (!data || Position < 0 || static_cast<std::size_t>(Position) >= data->Entries.size()) return 0xFFFFFFFFu;
  const TMenuEntry& e = data->Entries[static_cast<std::size_t>(Position)];
  return (e.Flags & MF_SEPARATOR) ? 0xFFFFFFFFu : static_cast<UINT>(e.Id);
}

UINT GetMenuState(HMENU Menu, UINT Position, UINT)
{
  std::lock_guard<std::mutex> guard(Lock);
  TMenuData* data = Find(Menu);
  if (!data || Position >= data->Entries.size()) return 0xFFFFFFFFu;
  return data->Entries[Position].Flags;
}

String GetMenuText(HMENU Menu, UINT Position)
{
  std::lock_guard<std::mutex> guard(Lock);
  TMenuData* data = Find(Menu);
  if (!data || Position >= data->Entries.size()) return String();
  return data->Entries[Position].Text;
}
