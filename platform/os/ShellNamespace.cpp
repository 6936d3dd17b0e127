/*
 * Serves the shell namespace over the file system. Resolve turns item id lists made of virtual
 * items (Home, Computer), volumes, folders and files into the desktop, Computer, a volume or a
 * path. Each TNamespaceFolder is the IShellFolder for one absolute chain, starting from the shared
 * desktop folder of SHGetDesktopFolder. A folder lists children through TIdEnum, binds to
 * subfolders, reports attributes, names, context menus and order, and renames items. While a
 * TShellStatusBatch lives, file status is kept per thread for repeated questions about one path,
 * and ShellOrderOf sorts many ids in the order CompareIDs gives.
 */
#include "platform/os/ShellNamespace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/os/Folders.h"
#include "platform/os/ShellContextMenu.h"
#include "platform/os/ShellFileInfo.h"
#include "platform/os/Volumes.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IShellFolder = {0x000214E6, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IShellFolder2 = {0x93F2F68C, 0x1D1B, 0x11D3, {0xA3, 0x0E, 0x00, 0xC0, 0x4F, 0x79, 0xAB, 0xD1}};
const IID IID_IShellDetails = {0x000214EC, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IEnumIDList = {0x000214F2, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IContextMenu = {0x000214E4, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IContextMenu2 = {0x000214F4, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// GUIDs are compared byte for byte, with no normalization.
bool IsEqualGUID(const GUID& A, const GUID& B) { return std::memcmp(&A, &B, sizeof(GUID)) == 0; }

namespace {

constexpr DWORD ErrorFileNotFound = 2;
constexpr DWORD ErrorAlreadyExists = 183;
constexpr DWORD ErrorInvalidName = 123;

// A name is hidden when it starts with a dot, as in ".config".
bool IsHiddenName(const String& Name) { return !Name.empty() && Name[0] == '.'; }

// Accepts exactly one path component: "", ".", "..", "a/b" and names containing a NUL byte are all
// rejected.
bool IsComponent(const String& Name)
{
  return !Name.empty() && Name != "." && Name != ".." && Name.find('/') == String::npos &&
         Name.find('\0') == String::npos;
}

// What an absolute list names.
enum TPlace { plDesktop, plComputer, plVolume, plPath, plNone };

// Home is true only for a chain of one virtual item that resolved to a path.
struct TResolved {
  TPlace Place = plNone;
  String Path;     // plDesktop, plVolume, plPath: the folder or file
  TVolume Volume;  // plVolume
  bool Home = false;
};

// Exact mount-point match against the current snapshot, with no refresh. Volumes without a mount
// point never match.
bool FindMountedVolume(const String& MountPoint, TVolume& Volume)
{
  for (const TVolume& v : Volumes().Snapshot())
    if (!v.MountPoint.empty() && v.MountPoint == MountPoint) {
      Volume = v;
      return true;
    }
  return false;
}

// The empty chain is the desktop, whose Path is empty when its folder is missing. Computer and
// Computer plus a volume are recognized by shape; every other chain goes to ItemIdItemsToPath and
// becomes plNone when that gives no path.
TResolved Resolve(const std::vector<TItemId>& Items)
{
  TResolved r;
  if (Items.empty()) {
    r.Place = plDesktop;
    r.Path = SpecialFolderPath(CSIDL_DESKTOPDIRECTORY, false);
    return r;
  }
  if (Items.size() == 1 && Items[0].Kind == ITEMKIND_VIRTUAL && Items[0].Name == ComputerItemName) {
    r.Place = plComputer;
    return r;
  }
  if (Items.size() == 2 && Items[0].Kind == ITEMKIND_VIRTUAL && Items[0].Name == ComputerItemName &&
      Items[1].Kind == ITEMKIND_VOLUME) {
    // A mount point that is not in the table still resolves: it becomes a fixed-drive volume
    // carrying only that mount point.
    if (!FindMountedVolume(Items[1].Name, r.Volume)) {
      r.Volume = TVolume{};
      r.Volume.MountPoint = Items[1].Name;
      r.Volume.DriveType = DRIVE_FIXED;
    }
    r.Place = plVolume;
    r.Path = Items[1].Name;
    return r;
  }
  // ItemIdItemsToPath knows the chains; it fails for anything else.
  String path = ItemIdItemsToPath(Items);
  if (path.empty()) return r;
  r.Place = plPath;
  r.Path = path;
  r.Home = Items.size() == 1 && Items[0].Kind == ITEMKIND_VIRTUAL;
  return r;
}

bool ItemsOf(LPCITEMIDLIST List, std::vector<TItemId>& Items) { return ItemIdListItems(List, Items); }

// The parent's items come first, then the relative ones, which gives the absolute chain every
// query works on.
std::vector<TItemId> Joined(const std::vector<TItemId>& A, const std::vector<TItemId>& B)
{
  std::vector<TItemId> r = A;
  r.insert(r.end(), B.begin(), B.end());
  return r;
}

// The entry itself and, for a link, what it leads to: one call for anything but a link.
struct TEntryStat {
  // For a non-link, Target is a copy of Self. For a dangling link, TargetOk is false and Target
  // holds the link's own status.
  struct stat Self {};
  struct stat Target {};  // what the entry leads to; valid when TargetOk
  bool Link = false;
  bool TargetOk = false;
};

// The status last read on this thread while a TShellStatusBatch lives.
struct TStatusMemo {
  // Batches counts the nested TShellStatusBatch objects on this thread. Kept says whether Path,
  // Exists and Entry hold the last answer.
  int Batches = 0;
  bool Kept = false;
  String Path;
  bool Exists = false;
  TEntryStat Entry;
  // Only the kept answer is dropped; Batches is left alone so the open batches stay counted.
  void Forget()
  {
    Kept = false;
    Path.clear();
  }
};

TStatusMemo& StatusMemo()
{
  thread_local TStatusMemo Memo;
  return Memo;
}

// False when there is no such entry.
bool StatEntry(const String& Path, TEntryStat& E)
{
  // The memo answers only inside a batch and only for the same path string. It keeps "no such
  // entry" as well, so a missing path is not asked about twice either.
  TStatusMemo& Memo = StatusMemo();
  if (Memo.Batches > 0 && Memo.Kept && Memo.Path == Path) {
    E = Memo.Entry;
    return Memo.Exists;
  }
  bool Exists = lstat(Path.c_str(), &E.Self) == 0;
  if (Exists) {
    E.Link = S_ISLNK(E.Self.st_mode);
    E.Target = E.Self;
    // stat is called only for links, so a plain entry costs one lstat.
    E.TargetOk = !E.Link || stat(Path.c_str(), &E.Target) == 0;
  }
  if (Memo.Batches > 0) {
    Memo.Kept = true;
    Memo.Path = Path;
    Memo.Exists = Exists;
    Memo.Entry = E;
  }
  return Exists;
}

// Whether we may list and enter the folder Target (its followed status). A folder's icon is
// asked for twice in a row (closed and open): the answer is kept for one second for the same
// folder unchanged since (a change of mode, owner or ACL moves its change time).
bool FolderEnterable(const String& Path, const struct stat& Target)
{
  // A thread keeps one remembered folder, so two threads asking do not disturb each other.
  struct TLast {
    String Path;
    dev_t Dev = 0;
    ino_t Ino = 0;
    timespec Changed{};
    timespec Asked{};
    bool Enterable = false;
  };
  thread_local TLast Last;
  timespec Now{};
  clock_gettime(CLOCK_MONOTONIC, &Now);
  // The answer is fresh when under one second has passed. Asked at 10.7 s, it is still fresh at
  // 11.5 s but not at 11.8 s.
  const bool Fresh = Now.tv_sec - Last.Asked.tv_sec < 1 ||
                     (Now.tv_sec - Last.Asked.tv_sec == 1 && Now.tv_nsec < Last.Asked.tv_nsec);
  if (Fresh && Last.Path == Path && Last.Dev == Target.st_dev && Last.Ino == Target.st_ino &&
      Last.Changed.tv_sec == Target.st_ctim.tv_sec && Last.Changed.tv_nsec == Target.st_ctim.tv_nsec)
    return Last.Enterable;
  Last.Path = Path;
  Last.Dev = Target.st_dev;
  Last.Ino = Target.st_ino;
  Last.Changed = Target.st_ctim;
  Last.Asked = Now;
  // AT_EACCESS tests with the effective ids. Both read and search permission are needed to list
  // and enter.
  Last.Enterable = faccessat(AT_FDCWD, Path.c_str(), R_OK | X_OK, AT_EACCESS) == 0;
  return Last.Enterable;
}

// Links are followed, so a link to a folder counts as a folder, and a missing path is not one.
bool IsDirectoryPath(const String& Path)
{
  struct stat st {};
  return stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opens Path and stops at its first subfolder (links to folders count; hidden ones only when
// asked). The entries are read in blocks straight from the open folder: the type each entry
// carries answers for all but links and file systems that give none.
bool FolderHasSubFolder(const String& Path, bool Hidden)
{
  // O_DIRECTORY makes a file or a missing path fail here, which answers false. O_NONBLOCK keeps
  // the open from waiting.
  const int fd = open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  alignas(8) char block[16384];
  bool found = false;
  while (!found) {
    const ssize_t got = getdents64(fd, block, sizeof block);
    // Zero is the end of the folder and a negative value is a read error; both stop the search.
    if (got <= 0) break;
    for (ssize_t at = 0; at < got && !found;) {
      const auto* e = reinterpret_cast<const dirent64*>(block + at);
      // Each record's d_reclen gives the step to the next one within the filled part of the block.
      at += e->d_reclen;
      const char* name = e->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      if (!Hidden && name[0] == '.') continue;
      if (e->d_type == DT_DIR) {
        found = true;
      } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
        struct stat st {};
        // fstatat follows links relative to the open folder, so a link to a folder counts and a
        // dangling link does not.
        found = fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
      }
    }
  }
  close(fd);
  return found;
}

// Order: the root "/" first, then removable and optical volumes, then all others, each group in
// snapshot order. Volumes with no mount point are left out.
std::vector<TVolume> ComputerVolumes()
{
  Volumes().RefreshIfChanged();
  std::vector<TVolume> all = Volumes().Snapshot();
  std::vector<TVolume> r;
  for (const TVolume& v : all)
    if (v.MountPoint == "/") r.push_back(v);
  for (const TVolume& v : all)
    if (v.MountPoint != "/" && !v.MountPoint.empty() && (v.Optical || v.DriveType == DRIVE_CDROM || v.DriveType == DRIVE_REMOVABLE))
      r.push_back(v);
  for (const TVolume& v : all)
    if (v.MountPoint != "/" && !v.MountPoint.empty() && !(v.Optical || v.DriveType == DRIVE_CDROM || v.DriveType == DRIVE_REMOVABLE))
      r.push_back(v);
  return r;
}

// The result is always masked by Asked. Costly checks (write access, a look for subfolders) run
// only when their bit is asked for.
ULONG AttributesOf(const std::vector<TItemId>& Items, ULONG Asked, bool HiddenSubFolders)
{
  const TResolved r = Resolve(Items);
  ULONG a = 0;
  switch (r.Place) {
    case plNone:
      return 0;
    case plDesktop:
      a = SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR;
      // The desktop counts as file system only when its folder exists.
      if (!r.Path.empty()) a |= SFGAO_FILESYSTEM;
      return a & Asked;
    case plComputer:
      return (SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR) & Asked;
    case plVolume:
      // Volumes never get CANRENAME or CANDELETE, so their menu grays those commands.
      a = SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_FILESYSTEM | SFGAO_DROPTARGET;
      if (r.Volume.ReadOnly) a |= SFGAO_READONLY;
      if (r.Volume.Optical || r.Volume.DriveType == DRIVE_CDROM || r.Volume.DriveType == DRIVE_REMOVABLE)
        a |= SFGAO_REMOVABLE;
      if ((Asked & SFGAO_HASSUBFOLDER) && FolderHasSubFolder(r.Path, HiddenSubFolders)) a |= SFGAO_HASSUBFOLDER;
      return a & Asked;
    case plPath:
      break;
  }
  // Asked only whether it has subfolders (the tree, for every child it adds): the look inside
  // answers for anything that is no folder too.
  if (Asked == SFGAO_HASSUBFOLDER) return FolderHasSubFolder(r.Path, HiddenSubFolders) ? SFGAO_HASSUBFOLDER : 0;
  TEntryStat e;
  if (!StatEntry(r.Path, e)) return 0;
  // A link to a folder counts as a folder. A dangling link is a plain item.
  const bool folder = e.TargetOk && S_ISDIR(e.Target.st_mode);
  a = SFGAO_FILESYSTEM;
  // Home may not be copied, moved, linked, renamed or deleted.
  if (!r.Home) a |= SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK | SFGAO_CANRENAME | SFGAO_CANDELETE;
  if (e.Link) a |= SFGAO_LINK;
  // Virtual items are never hidden, whatever their name.
  if (!Items.empty() && IsHiddenName(Items.back().Name) && Items.back().Kind != ITEMKIND_VIRTUAL) a |= SFGAO_HIDDEN;
  if (folder) a |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_DROPTARGET;
  if ((Asked & SFGAO_READONLY) && faccessat(AT_FDCWD, r.Path.c_str(), W_OK, AT_EACCESS) != 0) a |= SFGAO_READONLY;
  if (folder && (Asked & SFGAO_HASSUBFOLDER) && FolderHasSubFolder(r.Path, HiddenSubFolders)) a |= SFGAO_HASSUBFOLDER;
  return a & Asked;
}

// The items are turned into a list so that ItemIdListDisplayName can give the volume label,
// "Desktop" and the other rules.
String DisplayNameOf(const std::vector<TItemId>& Items)
{
  LPITEMIDLIST list = ItemIdListFromItems(Items);
  String name = ItemIdListDisplayName(list);
  ILFree(list);
  return name;
}

// Computer gets ComputerParsingName. Everything else gets its path, which is empty for plNone and
// for a desktop without a folder.
String ParsingNameOf(const std::vector<TItemId>& Items)
{
  const TResolved r = Resolve(Items);
  if (r.Place == plComputer) return ComputerParsingName;
  return r.Path;
}

HRESULT TextResult(const String& Text, STRRET* Name)
{
  // The copy is allocated with CoTaskMemAlloc and carries a terminator; the caller owns it and
  // frees it.
  char* copy = static_cast<char*>(CoTaskMemAlloc(Text.size() + 1));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, Text.data(), Text.size());
  copy[Text.size()] = 0;
  Name->uType = STRRET_WSTR;
  Name->pOleStr = copy;
  return S_OK;
}

// The index in Order. An unknown mount point gets Order.size(), which places it after every known
// one.
int VolumeRank(std::string_view MountPoint, const std::vector<TVolume>& Order)
{
  for (std::size_t i = 0; i < Order.size(); ++i)
    if (Order[i].MountPoint == MountPoint) return static_cast<int>(i);
  return static_cast<int>(Order.size());
}

// ASCII letters are folded first, so "abc" sorts before "ABD". At equal folded bytes the shorter
// name comes first. Only then do the raw bytes decide: "A" and "a" fold equal and have the same
// length, and 65 < 97 puts "A" first. Bytes compare unsigned, so non-ASCII bytes sort after ASCII
// ones.
int CompareNames(std::string_view A, std::string_view B)
{
  const std::size_t n = std::min(A.size(), B.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char a = static_cast<unsigned char>(A[i]);
    unsigned char b = static_cast<unsigned char>(B[i]);
    if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
    if (a != b) return a < b ? -1 : 1;
  }
  if (A.size() != B.size()) return A.size() < B.size() ? -1 : 1;
  const int c = A.compare(B);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// One item of a list, read in place.
struct TItemView {
  // Name points into the list's own memory and is valid only while that list lives.
  BYTE Kind = 0;
  std::string_view Name;
};

// The order of one item against another of the same level.
int ItemRank(const TItemView& Item)
{
  // Home 0, other virtual items 1, volumes 2, folders 3 and everything else 4, so folders always
  // sort before files.
  if (Item.Kind == ITEMKIND_VIRTUAL) return Item.Name == HomeItemName ? 0 : 1;
  if (Item.Kind == ITEMKIND_VOLUME) return 2;
  if (Item.Kind == ITEMKIND_FOLDER) return 3;
  return 4;
}

// The items of a list read in place; false for a damaged list.
bool ItemViews(LPCITEMIDLIST List, std::vector<TItemView>& Items)
{
  // Each item is a 2-byte size that counts itself, a kind byte, then the name. A size of 8 gives a
  // 5-byte name, and a size of 0 ends the list. A size under 3 is damaged, and so is the whole
  // list.
  Items.clear();
  if (!List) return false;
  const BYTE* p = reinterpret_cast<const BYTE*>(List);
  for (USHORT cb = 0; std::memcpy(&cb, p, sizeof cb), cb != 0; p += cb) {
    if (cb < 3) return false;
    Items.push_back({p[2], std::string_view(reinterpret_cast<const char*>(p + 3), cb - 3u)});
  }
  return true;
}

int CompareItems(const TItemView& A, const TItemView& B)
{
  const int ra = ItemRank(A);
  const int rb = ItemRank(B);
  if (ra != rb) return ra < rb ? -1 : 1;
  // Different volumes sort by Computer's order. That order is read anew for each such comparison.
  if (A.Kind == ITEMKIND_VOLUME && A.Name != B.Name) {
    const std::vector<TVolume> order = ComputerVolumes();
    const int va = VolumeRank(A.Name, order);
    const int vb = VolumeRank(B.Name, order);
    if (va != vb) return va < vb ? -1 : 1;
  }
  return CompareNames(A.Name, B.Name);
}

// The order rides in the low 16 bits as a signed short, so -1 becomes 0x0000FFFF, which is still a
// success code.
HRESULT CompareResult(int Order) { return static_cast<HRESULT>(static_cast<USHORT>(static_cast<SHORT>(Order))); }

// The IUnknown part of our objects: one interface, reference counted, deleted at zero.
template <class TInterface, const IID* Iid>
class TComObject : public TInterface {
public:
  // Only IUnknown and the one interface Iid are answered. The count starts at one, which is the
  // creator's reference, and the protected destructor leaves deletion to Release.
  HRESULT QueryInterface(REFIID Asked, void** Object) override
  {
    if (!Object) return E_POINTER;
    if (!IsEqualGUID(Asked, IID_IUnknown) && !IsEqualGUID(Asked, *Iid)) {
      *Object = nullptr;
      return E_NOINTERFACE;
    }
    *Object = static_cast<TInterface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++FCount; }
  ULONG Release() override
  {
    const ULONG n = --FCount;
    if (n == 0) delete this;
    return n;
  }

protected:
  virtual ~TComObject() = default;

private:
  std::atomic<ULONG> FCount{1};
};

class TIdEnum final : public TComObject<IEnumIDList, &IID_IEnumIDList> {
public:
  explicit TIdEnum(std::vector<TItemId> Items) : FItems(std::move(Items)) {}
  HRESULT Next(ULONG Count, LPITEMIDLIST* Lists, ULONG* Fetched) override
  {
    // Each item becomes its own one-item list, which the caller frees. The walk stops early if a
    // list cannot be made.
    if (!Lists) return E_POINTER;
    ULONG n = 0;
    while (n < Count && FNext < FItems.size()) {
      LPITEMIDLIST list = ItemIdListFromItems({FItems[FNext]});
      if (!list) break;
      Lists[n++] = list;
      ++FNext;
    }
    if (Fetched) *Fetched = n;
    // S_FALSE reports fewer lists than asked for, with Fetched holding the real count.
    return n == Count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG Count) override
  {
    // Skipping past the end clamps to the end, and S_FALSE then reports it.
    FNext = std::min(FItems.size(), FNext + Count);
    return FNext < FItems.size() ? S_OK : S_FALSE;
  }
  HRESULT Reset() override
  {
    FNext = 0;
    return S_OK;
  }

private:
  ~TIdEnum() override = default;
  std::vector<TItemId> FItems;
  std::size_t FNext = 0;
};

// Reads a folder of the file system into items: folders and other items as Flags ask.
HRESULT ReadFolder(const String& Path, DWORD Flags, std::vector<TItemId>& Items)
{
  // Items are appended, never cleared, so the desktop's Home and Computer items stay ahead of the
  // folder's own entries.
  DIR* dir = opendir(Path.c_str());
  // A missing path or a non-folder gives Win32 error 2; every other open failure is reported as
  // access denied.
  if (!dir) return errno == ENOENT || errno == ENOTDIR ? HRESULT_FROM_WIN32(ErrorFileNotFound) : E_ACCESSDENIED;
  const int fd = dirfd(dir);
  const bool hidden = (Flags & SHCONTF_INCLUDEHIDDEN) != 0;
  const bool folders = (Flags & SHCONTF_FOLDERS) != 0;
  const bool others = (Flags & SHCONTF_NONFOLDERS) != 0;
  for (;;) {
    errno = 0;
    const dirent* e = readdir(dir);
    if (!e) break;
    String name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!hidden && IsHiddenName(name)) continue;
    bool folder = false;
    if (e->d_type == DT_DIR) {
      folder = true;
    } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st {};
      folder = fstatat(fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    // SHCONTF_FOLDERS and SHCONTF_NONFOLDERS each select their half independently, so a call with
    // neither lists nothing.
    if (folder ? folders : others) Items.push_back({folder ? ITEMKIND_FOLDER : ITEMKIND_FILE, std::move(name)});
  }
  closedir(dir);
  return S_OK;
}

class TNamespaceFolder final : public TComObject<IShellFolder, &IID_IShellFolder> {
public:
  // FItems is this folder's absolute chain, and empty means the desktop.
  explicit TNamespaceFolder(std::vector<TItemId> Items) : FItems(std::move(Items)) {}

  HRESULT ParseDisplayName(HWND, void*, LPCSTR DisplayName, ULONG* Eaten, LPITEMIDLIST* List,
                           ULONG* Attributes) override
  {
    if (!List) return E_POINTER;
    *List = nullptr;
    if (!DisplayName) return E_INVALIDARG;
    String name = DisplayName;
    if (name.empty()) return E_INVALIDARG;
    char letter = 0;
    String rest;
    // Drive letters are taken only at the desktop. The name becomes the mount point plus the rest,
    // without doubling a slash when the mount point already ends in one.
    if (FItems.empty() && SplitDriveLetterPath(name, letter, rest)) {  // "E:\..." lies on the drive's mount point
      Volumes().RefreshIfChanged();
      TVolume volume;
      if (!Volumes().FindLetter(letter, volume) || volume.MountPoint.empty()) return HRESULT_FROM_WIN32(ErrorFileNotFound);
      name = volume.MountPoint;
      if (!rest.empty()) name += (name.back() == '/' ? "" : "/") + rest;
    }
    std::vector<TItemId> result;
    if (FItems.empty() && name == ComputerParsingName) {
      result.push_back({ITEMKIND_VIRTUAL, ComputerItemName});
    } else if (FItems.empty()) {
      if (name[0] != '/') return E_INVALIDARG;
      struct stat st {};
      // lstat accepts a dangling link as existing.
      if (lstat(name.c_str(), &st) != 0) return HRESULT_FROM_WIN32(ErrorFileNotFound);
      LPITEMIDLIST list = ItemIdListFromPath(name);
      if (!list) return E_OUTOFMEMORY;
      ItemsOf(list, result);
      ILFree(list);
    } else {
      const TResolved here = Resolve(FItems);
      // Below the desktop the name must be relative to this folder, which must have a path.
      if (here.Path.empty() || name[0] == '/') return E_INVALIDARG;
      String path = here.Path;
      std::size_t start = 0;
      while (start < name.size()) {
        std::size_t end = name.find('/', start);
        if (end == String::npos) end = name.size();
        const String part = name.substr(start, end - start);
        start = end + 1;
        // Empty parts are skipped, so "a//b" parses as a then b, while "." and ".." are refused.
        if (part.empty()) continue;
        if (!IsComponent(part)) return E_INVALIDARG;
        if (path.back() != '/') path += '/';
        path += part;
        // Each part is typed by whether it is a folder right now, following links.
        result.push_back({IsDirectoryPath(path) ? ITEMKIND_FOLDER : ITEMKIND_FILE, part});
      }
      struct stat st {};
      if (result.empty() || lstat(path.c_str(), &st) != 0) return HRESULT_FROM_WIN32(ErrorFileNotFound);
    }
    *List = ItemIdListFromItems(result);
    if (!*List) return E_OUTOFMEMORY;
    // Eaten is the length of the name as parsed, which after a drive-letter mapping is the mapped
    // path.
    if (Eaten) *Eaten = static_cast<ULONG>(name.size());
    // On input, *Attributes holds the bits asked for; the answer is for the absolute chain.
    if (Attributes) *Attributes = AttributesOf(Joined(FItems, result), *Attributes, true);
    return S_OK;
  }

  HRESULT EnumObjects(HWND, DWORD Flags, IEnumIDList** Enum) override
  {
    if (!Enum) return E_POINTER;
    *Enum = nullptr;
    std::vector<TItemId> items;
    // The children are read once, when this is called; the enumerator walks that snapshot.
    const TResolved here = Resolve(FItems);
    switch (here.Place) {
      case plNone:
        return E_FAIL;
      case plDesktop:
        if (Flags & SHCONTF_FOLDERS) {
          items.push_back({ITEMKIND_VIRTUAL, HomeItemName});
          items.push_back({ITEMKIND_VIRTUAL, ComputerItemName});
        }
        // The desktop folder's read result is ignored, so an unreadable desktop still lists Home
        // and Computer.
        if (!here.Path.empty()) ReadFolder(here.Path, Flags, items);  // a missing desktop folder adds nothing
        break;
      case plComputer:
        if (Flags & SHCONTF_FOLDERS)
          for (const TVolume& v : ComputerVolumes()) items.push_back({ITEMKIND_VOLUME, v.MountPoint});
        break;
      case plVolume:
      case plPath: {
        const HRESULT result = ReadFolder(here.Path, Flags, items);
        if (FAILED(result)) return result;
        break;
      }
    }
    *Enum = new TIdEnum(std::move(items));
    return S_OK;
  }

  HRESULT BindToObject(LPCITEMIDLIST List, void*, REFIID Iid, void** Object) override
  {
    if (!Object) return E_POINTER;
    *Object = nullptr;
    if (!IsEqualGUID(Iid, IID_IShellFolder)) return E_NOINTERFACE;
    std::vector<TItemId> rel;
    if (!ItemsOf(List, rel)) return E_INVALIDARG;
    std::vector<TItemId> full = Joined(FItems, rel);
    // The target must be a folder, following links. The new folder holds the joined absolute
    // chain.
    if (!(AttributesOf(full, SFGAO_FOLDER, true) & SFGAO_FOLDER)) return E_FAIL;
    *Object = static_cast<IShellFolder*>(new TNamespaceFolder(std::move(full)));
    return S_OK;
  }

  HRESULT BindToStorage(LPCITEMIDLIST, void*, REFIID, void** Object) override
  {
    if (Object) *Object = nullptr;
    return E_NOTIMPL;
  }

  HRESULT CompareIDs(LPARAM, LPCITEMIDLIST First, LPCITEMIDLIST Second) override
  {
    // Sorting a folder of many items asks this often: the items are read in place, never
    // copied out.
    thread_local std::vector<TItemView> a, b;
    // The reused thread-local vectors spare an allocation per comparison. The LPARAM column is not
    // read.
    if (!ItemViews(First, a) || !ItemViews(Second, b)) return E_INVALIDARG;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      const int c = CompareItems(a[i], b[i]);
      if (c != 0) return CompareResult(c);
    }
    // When one list is a prefix of the other, the shorter one sorts first.
    return CompareResult(a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1);
  }

  HRESULT CreateViewObject(HWND, REFIID, void** Object) override
  {
    if (Object) *Object = nullptr;
    return E_NOTIMPL;
  }

  HRESULT GetAttributesOf(UINT Count, LPCITEMIDLIST* Lists, ULONG* InOut) override
  {
    if (!InOut) return E_POINTER;
    ULONG asked = *InOut;
    ULONG result = asked;
    // A count of zero asks about this folder itself.
    if (Count == 0) {
      result = AttributesOf(FItems, asked, true);
    } else {
      if (!Lists) return E_POINTER;
      for (UINT i = 0; i < Count; ++i) {
        std::vector<TItemId> rel;
        if (!ItemsOf(Lists[i], rel)) return E_INVALIDARG;
        // The answers are ANDed together, so a bit stays set only when every item has it.
        result &= AttributesOf(Joined(FItems, rel), asked, true);
      }
    }
    *InOut = result;
    return S_OK;
  }

  // The context menu of one file-system item (ShellContextMenu.h); nothing else.
  HRESULT GetUIObjectOf(HWND, UINT Count, LPCITEMIDLIST* Lists, REFIID Iid, UINT*, void** Object) override
  {
    // Only path and volume items get a menu: the desktop and Computer give E_NOINTERFACE.
    if (!Object) return E_POINTER;
    *Object = nullptr;
    if (!IsEqualGUID(Iid, IID_IContextMenu)) return E_NOINTERFACE;
    if (Count != 1 || !Lists) return E_INVALIDARG;
    std::vector<TItemId> rel;
    if (!ItemsOf(Lists[0], rel) || rel.empty()) return E_INVALIDARG;
    const std::vector<TItemId> full = Joined(FItems, rel);
    const TResolved r = Resolve(full);
    if ((r.Place != plPath && r.Place != plVolume) || r.Path.empty()) return E_NOINTERFACE;
    const ULONG attributes = AttributesOf(full, SFGAO_CANRENAME | SFGAO_CANDELETE | SFGAO_FOLDER | SFGAO_FILESYSTEM, true);
    if (!(attributes & SFGAO_FILESYSTEM)) return E_NOINTERFACE;
    *Object = CreateFileContextMenu(r.Path, attributes);
    return S_OK;
  }

  HRESULT GetDisplayNameOf(LPCITEMIDLIST List, DWORD Flags, STRRET* Name) override
  {
    if (!Name) return E_POINTER;
    std::vector<TItemId> rel;
    if (!ItemsOf(List, rel)) return E_INVALIDARG;
    // Names for display and names relative to the folder are the last item's own, and only a
    // volume's label needs the joined list. With no items at all, the desktop's name is used.
    if (!(Flags & SHGDN_FORPARSING) || (Flags & SHGDN_INFOLDER)) {
      // The name is the last item's own (a volume's is looked up): a folder's children need
      // no joined list for it.
      const TItemId* last = !rel.empty() ? &rel.back() : !FItems.empty() ? &FItems.back() : nullptr;
      if (last && last->Kind != ITEMKIND_VOLUME) return TextResult(last->Name, Name);
      return TextResult(DisplayNameOf(Joined(FItems, rel)), Name);
    }
    const std::vector<TItemId> full = Joined(FItems, rel);
    const String parsing = ParsingNameOf(full);
    // A desktop without a folder still succeeds, with an empty parsing name.
    if (parsing.empty() && Resolve(full).Place != plDesktop) return E_INVALIDARG;
    return TextResult(parsing, Name);
  }

  HRESULT SetNameOf(HWND, LPCITEMIDLIST List, LPCSTR Name, DWORD, LPITEMIDLIST* Out) override
  {
    if (Out) *Out = nullptr;
    if (!Name) return E_INVALIDARG;
    const String name = Name;
    if (!IsComponent(name)) return HRESULT_FROM_WIN32(ErrorInvalidName);
    std::vector<TItemId> rel;
    if (!ItemsOf(List, rel) || rel.empty()) return E_INVALIDARG;
    const std::vector<TItemId> full = Joined(FItems, rel);
    if (!(AttributesOf(full, SFGAO_CANRENAME, true) & SFGAO_CANRENAME)) return E_ACCESSDENIED;
    const String from = Resolve(full).Path;
    const std::size_t slash = from.rfind('/');
    if (slash == String::npos) return E_FAIL;
    const String to = from.substr(0, slash + 1) + name;
    // The kept status of the old path would be stale after the rename, so it is dropped first.
    StatusMemo().Forget();
    // Never over an existing item: a link made and the old name removed, or a failure.
    if (from != to) {
      // RENAME_NOREPLACE makes an existing target fail with EEXIST, which becomes Win32 error 183.
      // Any other failure is reported as access denied. Renaming to the same name makes no call
      // and succeeds.
      if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        return errno == EEXIST ? HRESULT_FROM_WIN32(ErrorAlreadyExists) : E_ACCESSDENIED;
    }
    rel.back().Name = name;
    if (Out) {
      *Out = ItemIdListFromItems(rel);
      if (!*Out) return E_OUTOFMEMORY;
    }
    return S_OK;
  }

private:
  ~TNamespaceFolder() override = default;
  std::vector<TItemId> FItems;
};

}  // namespace

// Batches nest, and the kept status is dropped only when the outermost batch ends.
TShellStatusBatch::TShellStatusBatch() { ++StatusMemo().Batches; }

TShellStatusBatch::~TShellStatusBatch()
{
  TStatusMemo& Memo = StatusMemo();
  if (--Memo.Batches == 0) Memo.Forget();
}

bool ShellOrderOf(IShellFolder* Folder, const std::vector<LPCITEMIDLIST>& Ids, std::vector<int>& Order)
{
  // Only this file's folders are sorted here; other folders get false with Order untouched.
  if (!dynamic_cast<TNamespaceFolder*>(Folder)) return false;
  // Each id's items read once, with their rank and their name folded as CompareNames folds
  // it; the comparisons then only compare what was prepared (CompareIDs in every detail).
  struct TKeyItem {
    int Rank;
    // Volume is 0 for every non-volume item, so it decides only between different volumes.
    int Volume;  // the volume's place in Computer's order, for volume items
    std::string_view Name;
    std::string Folded;
  };
  std::vector<std::vector<TKeyItem>> keys(Ids.size());
  std::vector<TItemView> views;
  std::vector<TVolume> volumes;
  bool volumesRead = false;
  for (std::size_t i = 0; i < Ids.size(); ++i) {
    if (!ItemViews(Ids[i], views)) return false;
    keys[i].reserve(views.size());
    for (const TItemView& v : views) {
      TKeyItem k{ItemRank(v), 0, v.Name, std::string(v.Name)};
      for (char& c : k.Folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (v.Kind == ITEMKIND_VOLUME) {
        // Computer's order is read at most once per call.
        if (!volumesRead) volumes = ComputerVolumes();
        volumesRead = true;
        k.Volume = VolumeRank(v.Name, volumes);
      }
      keys[i].push_back(std::move(k));
    }
  }
  const auto compareItem = [](const TKeyItem& a, const TKeyItem& b) {
    if (a.Rank != b.Rank) return a.Rank < b.Rank ? -1 : 1;
    if (a.Volume != b.Volume && a.Name != b.Name) return a.Volume < b.Volume ? -1 : 1;
    // Folded bytes (as unsigned), then the length, then the bytes themselves.
    const int folded = std::string_view(a.Folded).compare(b.Folded);
    if (folded != 0) return folded;
    const int raw = a.Name.compare(b.Name);
    return raw < 0 ? -1 : raw > 0 ? 1 : 0;
  };
  Order.resize(Ids.size());
  for (std::size_t i = 0; i < Order.size(); ++i) Order[i] = static_cast<int>(i);
  // Order holds indexes into Ids. The stable sort keeps equal ids in their input order.
  std::stable_sort(Order.begin(), Order.end(), [&](int x, int y) {
    const auto& a = keys[static_cast<std::size_t>(x)];
    const auto& b = keys[static_cast<std::size_t>(y)];
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
      if (const int c = compareItem(a[i], b[i]); c != 0) return c < 0;
    return a.size() < b.size();
  });
  return true;
}

HRESULT SHGetDesktopFolder(IShellFolder** Folder)
{
  if (!Folder) return E_POINTER;
  // The construction reference is never released, so the shared desktop never reaches zero. Each
  // call adds a reference the caller releases.
  static TNamespaceFolder* desktop = new TNamespaceFolder({});  // process-wide, never freed
  desktop->AddRef();
  *Folder = desktop;
  return S_OK;
}

int ShellIconIndexOf(LPCITEMIDLIST List, bool Open)
{
  std::vector<TItemId> items;
  if (!ItemsOf(List, items)) return -1;
  const TResolved r = Resolve(items);
  switch (r.Place) {
    case plNone:
      return -1;
    case plDesktop:
      return siDesktop;
    case plComputer:
      return siComputer;
    case plVolume:
      // An optical volume is checked before removable and network ones.
      if (r.Volume.Optical || r.Volume.DriveType == DRIVE_CDROM) return siOpticalDisc;
      if (r.Volume.DriveType == DRIVE_REMOVABLE) return siRemovable;
      if (r.Volume.DriveType == DRIVE_REMOTE) return siNetworkDrive;
      return siHardDisk;
    case plPath:
      break;
  }
  if (r.Home) return siHome;
  TEntryStat e;
  const bool exists = StatEntry(r.Path, e);
  const bool link = exists && e.Link;
  // A missing item, a dangling link or anything that is not a folder gets the file icon, or the
  // file-link icon for links.
  if (!exists || !e.TargetOk || !S_ISDIR(e.Target.st_mode)) return link ? siFileLink : siFile;
  // A folder that cannot be entered shows as locked, even when it is a link, and for both closed
  // and open.
  if (!FolderEnterable(r.Path, e.Target)) return siFolderLocked;
  // A link to a folder gets the same icon whether it is open or closed.
  if (link) return siFolderLink;
  return Open ? siFolderOpen : siFolder;
}

bool FindDataOfPath(const String& Path, TFindData& Data, DWORD& Error)
{
  Data = TFindData{};
  struct stat lst {};
  if (lstat(Path.c_str(), &lst) != 0) {
    // ENOENT and ENOTDIR give 2, EACCES gives 5, and every other errno gives 31.
    Error = errno == ENOENT || errno == ENOTDIR ? ErrorFileNotFound : static_cast<DWORD>(errno == EACCES ? 5 : 31);
    return false;
  }
  struct stat st = lst;
  if (S_ISLNK(lst.st_mode) && stat(Path.c_str(), &st) != 0) st = lst;  // a dangling or looping link: itself
  if (S_ISDIR(st.st_mode)) {
    Data.dwFileAttributes |= FILE_ATTRIBUTE_DIRECTORY;
  } else {
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // The size is split into two 32-bit halves: 5368709120 bytes give high 1 and low 1073741824.
    // Folders report no size.
    Data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    Data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  }
  if (S_ISLNK(lst.st_mode)) Data.dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  const std::size_t slash = Path.rfind('/');
  Data.cFileName = slash == String::npos ? Path : Path.substr(slash + 1);
  if (IsHiddenName(Data.cFileName)) Data.dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
  // An entry the effective user cannot write is marked read-only.
  if (faccessat(AT_FDCWD, Path.c_str(), W_OK, AT_EACCESS) != 0) Data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  // NORMAL is used only when no other attribute bit was set.
  if (Data.dwFileAttributes == 0) Data.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  // 100 ns steps since 1601-01-01.
  const std::uint64_t ticks = (static_cast<std::uint64_t>(st.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
                              static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 100u;
  // The added seconds move the Unix epoch to 1601, so a file modified at exactly the Unix epoch
  // gives 116444736000000000 ticks, split into low and high DWORDs.
  Data.ftLastWriteTime.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  Data.ftLastWriteTime.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  Error = 0;
  return true;
}
