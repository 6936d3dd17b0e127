#include "platform/rtl/FolderEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

bool ReadFolderEntries(const String& Folder, std::vector<TFolderEntry>& Entries)
{
  Entries.clear();
  DIR* Dir = opendir(Folder.empty() ? "." : Folder.c_str());
  if (!Dir) return false;
  const int Fd = dirfd(Dir);
  // Reading the names needs only read permission; a folder that may not be looked into (no
  // search permission) yields no entry that can be opened or tested, so it counts as unreadable.
  struct stat Self {};
  bool Ok = fstatat(Fd, ".", &Self, AT_SYMLINK_NOFOLLOW) == 0;
  while (Ok) {
    errno = 0;
    const dirent* E = readdir(Dir);
    if (!E) {
      Ok = errno == 0;
      break;
    }
    if (std::strcmp(E->d_name, ".") == 0 || std::strcmp(E->d_name, "..") == 0) continue;
    unsigned char Type = E->d_type;
    if (Type == DT_UNKNOWN) {
      struct stat L {};
      if (fstatat(Fd, E->d_name, &L, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone since it was read
      Type = IFTODT(L.st_mode);
    }
    TFolderEntry Entry;
    Entry.Name = E->d_name;
    if (Type == DT_LNK) {
      Entry.Link = true;
      struct stat Target {};
      Entry.Folder = fstatat(Fd, E->d_name, &Target, 0) == 0 && S_ISDIR(Target.st_mode);
    } else {
      Entry.Folder = Type == DT_DIR;
    }
    Entries.push_back(std::move(Entry));
  }
  closedir(Dir);
  if (!Ok) {
    Entries.clear();
    return false;
  }
  std::sort(Entries.begin(), Entries.end(),
            [](const TFolderEntry& A, const TFolderEntry& B) { return A.Name < B.Name; });
  return true;
}
