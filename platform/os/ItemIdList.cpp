/*
 * Builds item-id lists from unpacked TItemId vectors, walks them by their 16-bit counts, and
 * converts them to and from absolute paths. A path becomes Computer, then the mount point of the
 * volume that holds it, then one item per component. The reverse direction accepts the Computer,
 * Home and desktop-relative chains and rejects unsafe names. Allocation and copy sizes come from
 * ILGetSize, so every list must end with a zero count.
 */
#include "platform/os/ItemIdList.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/os/Folders.h"
#include "platform/os/Volumes.h"
#include "platform/rtl/Paths.h"

namespace {

// Items pack back to back at any byte offset, so the count is copied with memcpy rather than read
// through a possibly unaligned USHORT pointer.
USHORT ReadCount(const void* At)
{
  USHORT cb = 0;
  std::memcpy(&cb, At, sizeof cb);
  return cb;
}

bool IsPlainName(const String& Name)
{
  // Rejects names that would climb out of the base folder or split into several components once
  // appended, such as ".." or "a/b".
  return !Name.empty() && Name != "." && Name != ".." && Name.find('/') == String::npos && Name.find('\0') == String::npos;
}

}  // namespace

// A zero-byte request still gets a real block, so a null result can only mean failure.
LPVOID CoTaskMemAlloc(SIZE_T Size) { return std::malloc(Size ? Size : 1); }

LPVOID CoTaskMemRealloc(LPVOID Block, SIZE_T Size) { return std::realloc(Block, Size ? Size : 1); }

void CoTaskMemFree(LPVOID Block) { std::free(Block); }

UINT ILGetSize(LPCITEMIDLIST List)
{
  if (!List) return 0;
  const BYTE* p = reinterpret_cast<const BYTE*>(List);
  UINT size = 0;
  // Adds item counts until the zero count. For example, items of 11 and 7 bytes give 18, plus 2
  // for the terminator, which makes 20.
  for (USHORT cb = ReadCount(p); cb != 0; cb = ReadCount(p + size)) size += cb;
  return size + 2;
}

LPITEMIDLIST ILGetNext(LPCITEMIDLIST List)
{
  if (!List) return nullptr;
  const USHORT cb = ReadCount(List);
  if (cb == 0) return nullptr;
  const BYTE* next = reinterpret_cast<const BYTE*>(List) + cb;
  // The last item has no successor, because reaching the terminator also yields null.
  return ReadCount(next) == 0 ? nullptr : reinterpret_cast<LPITEMIDLIST>(const_cast<BYTE*>(next));
}

LPITEMIDLIST ILClone(LPCITEMIDLIST List)
{
  if (!List) return nullptr;
  const UINT size = ILGetSize(List);
  void* copy = CoTaskMemAlloc(size);
  if (copy) std::memcpy(copy, List, size);
  return static_cast<LPITEMIDLIST>(copy);
}

LPITEMIDLIST ILCombine(LPCITEMIDLIST First, LPCITEMIDLIST Second)
{
  if (!Second) return ILClone(First);
  // The first list's 2-byte terminator is dropped, so Second's items follow directly and Second's
  // own terminator ends the result.
  const UINT first = First ? ILGetSize(First) - 2 : 0;
  const UINT second = ILGetSize(Second);
  BYTE* list = static_cast<BYTE*>(CoTaskMemAlloc(first + second));
  if (!list) return nullptr;
  if (first) std::memcpy(list, First, first);
  std::memcpy(list + first, Second, second);
  return reinterpret_cast<LPITEMIDLIST>(list);
}

void ILFree(LPITEMIDLIST List) { CoTaskMemFree(List); }

LPITEMIDLIST ItemIdListFromItems(const std::vector<TItemId>& Items)
{
  std::size_t size = 2;
  for (const TItemId& item : Items) {
    // Each item takes 2 count bytes, 1 kind byte and the name, so a name over 65,532 bytes cannot
    // fit a 16-bit count.
    if (item.Name.size() + 3 > 0xFFFF) return nullptr;
    size += item.Name.size() + 3;
  }
  BYTE* list = static_cast<BYTE*>(CoTaskMemAlloc(size));
  if (!list) return nullptr;
  BYTE* p = list;
  for (const TItemId& item : Items) {
    const USHORT cb = static_cast<USHORT>(item.Name.size() + 3);
    std::memcpy(p, &cb, 2);
    p[2] = item.Kind;
    std::memcpy(p + 3, item.Name.data(), item.Name.size());
    p += cb;
  }
  p[0] = 0;
  p[1] = 0;
  return reinterpret_cast<LPITEMIDLIST>(list);
}

bool ItemIdListItems(LPCITEMIDLIST List, std::vector<TItemId>& Items)
{
  Items.clear();
  if (!List) return false;
  const BYTE* p = reinterpret_cast<const BYTE*>(List);
  // The items counted first: the vector takes its room once.
  std::size_t count = 0;
  // This count stops at the first count below 3, while the loop below fails at that same item. The
  // reserved room therefore never exceeds what is pushed.
  for (const BYTE* q = p; ReadCount(q) >= 3; q += ReadCount(q)) ++count;
  Items.reserve(count);
  for (USHORT cb = ReadCount(p); cb != 0; p += cb, cb = ReadCount(p)) {
    if (cb < 3) return false;
    Items.push_back(TItemId{p[2], String(reinterpret_cast<const char*>(p + 3), cb - 3u)});
  }
  return true;
}

namespace {

LPITEMIDLIST ItemIdListOfPath(const String& Path, bool KnownFolder)
{
  String p = Path;
  if (p.empty() || p[0] != '/') return nullptr;
  p = ExpandFileName(p);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  Volumes().RefreshIfChanged();
  TVolume volume;
  String mount = "/";
  // A path on no listed volume falls under the root "/".
  if (Volumes().FindContaining(p, volume)) mount = volume.MountPoint;
  std::vector<TItemId> items{{ITEMKIND_VIRTUAL, ComputerItemName}, {ITEMKIND_VOLUME, mount}};
  // Under "/" only the leading slash is skipped. For another mount, "/media/x/a" under "/media/x"
  // leaves "/a", and the loop skips its slash.
  String rest = p.substr(mount == "/" ? 1 : mount.size());
  std::size_t start = 0;
  while (start < rest.size()) {
    if (rest[start] == '/') {
      ++start;
      continue;
    }
    std::size_t end = rest.find('/', start);
    if (end == String::npos) end = rest.size();
    items.push_back({ITEMKIND_FOLDER, rest.substr(start, end - start)});
    start = end;
  }
  struct stat st {};
  // Only a component below the mount point can become a file item. A failed stat keeps it a
  // folder.
  if (items.size() > 2 && !KnownFolder && stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
    items.back().Kind = ITEMKIND_FILE;
  return ItemIdListFromItems(items);
}

}  // namespace

LPITEMIDLIST ItemIdListFromPath(const String& Path) { return ItemIdListOfPath(Path, false); }

LPITEMIDLIST ItemIdListFromFolderPath(const String& Path) { return ItemIdListOfPath(Path, true); }

String ItemIdListToPath(LPCITEMIDLIST List)
{
  std::vector<TItemId> items;
  if (!ItemIdListItems(List, items)) return "";
  return ItemIdItemsToPath(items);
}

String ItemIdItemsToPath(const std::vector<TItemId>& items)
{
  for (const TItemId& item : items)
    if (item.Name.size() + 3 > 0xFFFF) return "";
  if (items.empty()) return SpecialFolderPath(CSIDL_DESKTOPDIRECTORY, false);
  String path;
  std::size_t first = 0;
  if (items[0].Kind == ITEMKIND_VIRTUAL && items[0].Name == HomeItemName) {
    path = HomeFolder();
    first = 1;
  } else if (items[0].Kind == ITEMKIND_FOLDER || items[0].Kind == ITEMKIND_FILE) {
    path = SpecialFolderPath(CSIDL_DESKTOPDIRECTORY, false);
  } else {
    if (items.size() < 2 || items[0].Kind != ITEMKIND_VIRTUAL || items[0].Name != ComputerItemName ||
        items[1].Kind != ITEMKIND_VOLUME || items[1].Name.empty() || items[1].Name[0] != '/')
      return "";
    path = items[1].Name;
    first = 2;
  }
  // The empty case covers a home or desktop folder that could not be resolved.
  if (path.empty()) return "";
  for (std::size_t i = first; i < items.size(); ++i) {
    if ((items[i].Kind != ITEMKIND_FOLDER && items[i].Kind != ITEMKIND_FILE) || !IsPlainName(items[i].Name)) return "";
    // Skips adding a slash when the base is "/", so "/" plus "home" gives "/home".
    if (path.back() != '/') path += '/';
    path += items[i].Name;
  }
  return path;
}
