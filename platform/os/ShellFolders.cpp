/*
 * Maps CSIDL special folders to item id lists and path strings, and hands out the shell allocator.
 * SpecialFolderMapping sorts each CSIDL into unknown, virtual or folder. MappedFolderPath then
 * turns a folder mapping into an existing path, creating it when asked. Virtual folders become a
 * single virtual item, and the desktop becomes the empty list. Paths are copied into MAX_PATH
 * buffers, which on failure are left as empty strings.
 */
#include "platform/os/ShellFolders.h"

#include <atomic>
#include <cstring>

namespace {

constexpr DWORD ErrorFileNotFound = 2;

// Hands out CoTaskMem memory. QueryInterface gives this object for any interface asked for, and
// Release never lets the count fall below one, so the single static instance is never destroyed.
class TShellMalloc final : public IMalloc {
public:
  HRESULT QueryInterface(const void*, void** Object) override
  {
    if (!Object) return E_POINTER;
    *Object = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++FCount; }
  ULONG Release() override { return FCount > 1 ? --FCount : 1; }
  void* Alloc(SIZE_T Size) override { return CoTaskMemAlloc(Size); }
  void* Realloc(void* Block, SIZE_T Size) override { return CoTaskMemRealloc(Block, Size); }
  void Free(void* Block) override { CoTaskMemFree(Block); }
  // GetSize and DidAlloc answer -1 for every block.
  SIZE_T GetSize(void*) override { return static_cast<SIZE_T>(-1); }
  int DidAlloc(void*) override { return -1; }
  void HeapMinimize() override {}

private:
  std::atomic<ULONG> FCount{1};
};

// The folder of a mapped CSIDL (Mapped: what SpecialFolderMapping gave).
HRESULT MappedPath(int Csidl, const String& Mapped, bool Create, String& Path)
{
  // Creation is requested either by the Create argument or by CSIDL_FLAG_CREATE in the CSIDL
  // itself. An empty answer means the folder is not there, and it becomes Win32 error 2.
  Path = MappedFolderPath(Mapped, Create || (Csidl & CSIDL_FLAG_CREATE) != 0);
  return Path.empty() ? HRESULT_FROM_WIN32(ErrorFileNotFound) : S_OK;
}

HRESULT FolderPath(int Csidl, bool Create, String& Path)
{
  String mapped;
  // Virtual and unknown folders have no path, so both give E_INVALIDARG here.
  if (SpecialFolderMapping(Csidl, mapped) != sfFolder) return E_INVALIDARG;
  return MappedPath(Csidl, mapped, Create, Path);
}

bool CopyPath(const String& Path, LPSTR Buffer)
{
  if (!Buffer) return false;
  // A path needs room for its terminator: 259 bytes fit in a MAX_PATH buffer, 260 do not.
  if (Path.empty() || Path.size() >= static_cast<std::size_t>(MAX_PATH)) {
    Buffer[0] = 0;
    return false;
  }
  std::memcpy(Buffer, Path.c_str(), Path.size() + 1);
  return true;
}

}  // namespace

HRESULT SHGetMalloc(IMalloc** Malloc)
{
  // The object is shared; each call adds a reference the caller releases.
  static TShellMalloc shellMalloc;
  if (!Malloc) return E_INVALIDARG;
  shellMalloc.AddRef();
  *Malloc = &shellMalloc;
  return S_OK;
}

HRESULT SHGetSpecialFolderLocation(HWND, int Csidl, LPITEMIDLIST* List)
{
  if (!List) return E_INVALIDARG;
  *List = nullptr;
  String mapped;
  const TSpecialFolderKind kind = SpecialFolderMapping(Csidl, mapped);
  if (kind == sfUnknown) return E_INVALIDARG;
  if (kind == sfVirtual) {
    *List = ItemIdListFromItems({{ITEMKIND_VIRTUAL, mapped}});
    return *List ? S_OK : E_OUTOFMEMORY;
  }
  // The flag bits are masked off, so CSIDL_DESKTOP combined with CSIDL_FLAG_CREATE is still the
  // desktop.
  if ((Csidl & ~CSIDL_FLAG_MASK) == CSIDL_DESKTOP) {
    *List = ItemIdListFromItems({});  // the namespace's root is there even without its folder
    return *List ? S_OK : E_OUTOFMEMORY;
  }
  String path;
  // Creation happens here only when the CSIDL carries CSIDL_FLAG_CREATE.
  const HRESULT result = MappedPath(Csidl, mapped, false, path);
  if (FAILED(result)) return result;
  *List = ItemIdListFromFolderPath(path);  // MappedPath saw the folder
  return *List ? S_OK : E_OUTOFMEMORY;
}

// A list with no file-system path gives an empty string, so the call returns FALSE and an empty
// buffer.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST List, LPSTR Path) { return CopyPath(ItemIdListToPath(List), Path); }

BOOL SHGetSpecialFolderPathA(HWND, LPSTR Path, int Csidl, BOOL Create)
{
  String path;
  if (FAILED(FolderPath(Csidl, Create != FALSE, path))) {
    if (Path) Path[0] = 0;
    return FALSE;
  }
  return CopyPath(path, Path);
}

HRESULT SHGetFolderPathA(HWND, int Csidl, HANDLE, DWORD, LPSTR Path)
{
  if (!Path) return E_INVALIDARG;
  Path[0] = 0;
  String path;
  // The token and flags arguments are not read. Creation happens only through CSIDL_FLAG_CREATE in
  // Csidl.
  const HRESULT result = FolderPath(Csidl, false, path);
  if (FAILED(result)) return result;
  // A path of MAX_PATH bytes or more gives ERROR_INSUFFICIENT_BUFFER and an empty buffer.
  return CopyPath(path, Path) ? S_OK : HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
}
