/*
 * Answers SHGetFileInfoA for display names and system icon indexes, given either a path or an item
 * id list. A volume is named by its label, and an unlabeled root falls back to "File System".
 * Icons come from ShellIconIndexOf, with a path first turned into an item id list. The volume
 * table is refreshed before each lookup. Names are copied into the fixed MAX_PATH buffer without
 * splitting a UTF-8 character.
 */
#include "platform/os/ShellFileInfo.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "platform/os/ShellNamespace.h"
#include "platform/os/Volumes.h"
#include "platform/rtl/Paths.h"

namespace {

// An unlabeled mount point "/media/usb/" gives "usb".
String VolumeDisplayName(const String& MountPoint)
{
  Volumes().RefreshIfChanged();
  TVolume volume;
  if (Volumes().FindRoot(MountPoint, volume) && !volume.Label.empty()) return volume.Label;
  if (MountPoint == "/") return "File System";
  return ExtractFileName(ExcludeTrailingPathDelimiter(MountPoint));
}

void CopyName(const String& Name, CHAR* Buffer)
{
  std::size_t length = Name.size();
  // Over the limit, the cut moves back while the byte at the cut is a UTF-8 continuation byte. At
  // most MAX_PATH-1 bytes of whole characters are kept, followed by the terminator.
  if (length > static_cast<std::size_t>(MAX_PATH - 1)) {
    length = MAX_PATH - 1;
    while (length > 0 && (static_cast<unsigned char>(Name[length]) & 0xC0) == 0x80) --length;  // whole characters
  }
  std::memcpy(Buffer, Name.data(), length);
  Buffer[length] = 0;
}

// Whether the list is well formed (every item at least its three header bytes), without
// taking it apart.
bool WellFormedList(LPCITEMIDLIST List)
{
  // Only the size words are walked. Each item's first two bytes are its size including themselves,
  // and a size of 0 ends the list.
  if (!List) return false;
  const BYTE* p = reinterpret_cast<const BYTE*>(List);
  for (USHORT cb = 0;; p += cb) {
    std::memcpy(&cb, p, sizeof cb);
    if (cb == 0) return true;
    if (cb < 3) return false;
  }
}

}  // namespace

String ItemIdListDisplayName(LPCITEMIDLIST List)
{
  std::vector<TItemId> items;
  // A damaged list gives an empty name, and a list with no items is the namespace's root.
  if (!ItemIdListItems(List, items)) return "";
  if (items.empty()) return "Desktop";
  const TItemId& last = items.back();
  if (last.Kind == ITEMKIND_VOLUME) return VolumeDisplayName(last.Name);
  return last.Name;
}

DWORD_PTR SHGetFileInfoA(LPCSTR Path, DWORD, SHFILEINFOA* Info, UINT InfoSize, UINT Flags)
{
  // Zero means failure. A flag outside the six handled ones also makes the call fail; it is not
  // ignored.
  if (!Path || !Info || InfoSize < sizeof(SHFILEINFOA)) return 0;
  if (Flags & ~(SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON |
                SHGFI_OPENICON))
    return 0;
  String name;
  const bool open = (Flags & SHGFI_OPENICON) != 0;
  if (Flags & SHGFI_PIDL) {
    // With SHGFI_PIDL, the Path argument carries an item id list, not text.
    const auto list = reinterpret_cast<LPCITEMIDLIST>(Path);
    if (!WellFormedList(list)) return 0;
    if (Flags & SHGFI_DISPLAYNAME) name = ItemIdListDisplayName(list);
    if (Flags & SHGFI_SYSICONINDEX) Info->iIcon = ShellIconIndexOf(list, open);
  } else {
    const String path = Path;
    struct stat st {};
    // SHGFI_USEFILEATTRIBUTES lets a path that does not exist still get a name and an icon.
    if (!(Flags & SHGFI_USEFILEATTRIBUTES) && stat(path.c_str(), &st) != 0) return 0;
    Volumes().RefreshIfChanged();
    TVolume volume;
    if (Volumes().FindRoot(path, volume) && !volume.MountPoint.empty())
      name = VolumeDisplayName(volume.MountPoint);
    else
      name = ExtractFileName(ExcludeTrailingPathDelimiter(path));
    if (Flags & SHGFI_SYSICONINDEX) {
      LPITEMIDLIST list = ItemIdListFromPath(path);
      // A path that yields no list gets the plain file icon.
      Info->iIcon = list ? ShellIconIndexOf(list, open) : siFile;
      ILFree(list);
    }
  }
  // szDisplayName is written only when asked for; otherwise it is left as the caller had it.
  if (Flags & SHGFI_DISPLAYNAME) CopyName(name, Info->szDisplayName);
  return 1;
}
