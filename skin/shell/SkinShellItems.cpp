// The shared shell layer: the item-id list routines, TskShellFolder, the named root folders,
// the context menu of an item and the process-wide desktop item (contract in SkinShellItems.h).
#include "skin/shell/SkinShellItems.h"

#include "skin/shell/SkinItemIdListHolder.h"

#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

#include "platform/os/MenuHandles.h"
#include "platform/os/ShellFileInfo.h"
#include "platform/os/ShellFolders.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "skin/input/SkinMenu.h"
#include "skin/shell/SkinShellProperties.h"

// The interface id that goes with IShellVerbHook, which the header declares extern.
const IID IID_IShellVerbHook = {0x7D2A7245, 0x2376, 0x4D33, {0x80, 0x08, 0xA1, 0x30, 0x93, 0x5A, 0x2E, 0x8B}};

// The context menu of the popup being tracked. ShowShellContextMenu holds a reference here only
// while its popup is up and releases it afterwards; FinalizeShellItems releases any that is left.
IContextMenu2* ActiveContextMenu2 = nullptr;

namespace {

// Reads the two-byte size that leads each item id. memcpy lets an id at any byte offset inside a
// list be read. A size of 0 is the list's terminator.
USHORT IdCount(const void* At)
{
  USHORT cb = 0;
  std::memcpy(&cb, At, sizeof cb);
  return cb;
}

const BYTE* Bytes(LPCITEMIDLIST List) { return reinterpret_cast<const BYTE*>(List); }

// A function-local static, so DesktopShellItem, FinalizeShellItems and the TskShellFolder
// constructor all see the same desktop item.
TskShellFolder*& DesktopItemSlot()
{
  static TskShellFolder* item = nullptr;
  return item;
}

// Indexed by TskRootFolder: each name sits at its member's position, so the order must follow the
// enum exactly.
const char* const RootNames[] = {"rfDesktop", "rfMyComputer", "rfNetwork", "rfRecycleBin", "rfAppData",
                                 "rfCommonDesktopDirectory", "rfCommonPrograms", "rfCommonStartMenu",
                                 "rfCommonStartup", "rfControlPanel", "rfDesktopDirectory", "rfFavorites",
                                 "rfFonts", "rfInternet", "rfPersonal", "rfPrinters", "rfPrintHood",
                                 "rfPrograms", "rfRecent", "rfSendTo", "rfStartMenu", "rfStartup",
                                 "rfTemplates"};
// Parallel to RootNames: entry i is the special folder number passed to SHGetSpecialFolderLocation
// for member i.
const int RootCsidls[] = {0, 17, 18, 10, 26, 25, 23, 22, 24, 3, 16, 6, 20, 1, 5, 4, 27, 2, 8, 9, 11, 7, 21};

// Asks the item's parent folder about the item's relative id, with Mask as both the request and
// the answer. It gives 0 when there is no parent folder or the call fails, so callers read failure
// as "no bits set".
ULONG AttributesInParent(const TskShellFolder& Item, ULONG Mask)
{
  IShellFolder* parent = Item.GetParentShellFolder();
  if (!parent) return 0;
  LPCITEMIDLIST id = Item.GetRelativeID();
  ULONG attributes = Mask;
  if (FAILED(parent->GetAttributesOf(1, &id, &attributes))) return 0;
  return attributes;
}

}  // namespace

// %.8X gives eight upper-case hex digits, so a code such as 0x80004005 reads "OLE error 80004005".
// The HRESULT is also kept in ErrorCode.
[[noreturn]] void RaiseOleError(HRESULT Code)
{
  throw EOleSysError(Format("OLE error %.8X", {static_cast<unsigned>(Code)}), Code);
}

HRESULT OleCheck(HRESULT Result)
{
  if (FAILED(Result)) RaiseOleError(Result);
  return Result;
}

// ---- Item-id lists -------------------------------------------------------------------------

LPITEMIDLIST AllocItemIdList(UINT Size)
{
  // The allocator is fetched and released on each call. Zeroing the block means the last two bytes
  // already form a terminator, which LastItemIdCopy, AncestorItemIdLists and JoinItemIdLists rely
  // on when they allocate two spare bytes.
  IMalloc* malloc = nullptr;
  OleCheck(SHGetMalloc(&malloc));
  void* block = malloc->Alloc(Size);
  malloc->Release();
  if (!block) RaiseOleError(E_OUTOFMEMORY);
  std::memset(block, 0, Size);
  return static_cast<LPITEMIDLIST>(block);
}

// Steps forward by the id's own size. On a terminator, whose size is 0, it returns the same
// address, so every loop here tests for size 0 before stepping.
LPITEMIDLIST NextItemId(LPCITEMIDLIST Id)
{
  return reinterpret_cast<LPITEMIDLIST>(const_cast<BYTE*>(Bytes(Id) + IdCount(Id)));
}

// Walks to the last non-empty id and zeroes its size bytes, so it becomes the new terminator; for
// A,B,end the list reads A,end. The trailing bytes stay allocated. An empty list is left as it is.
void TrimLastItemId(LPITEMIDLIST List)
{
  if (!List || IdCount(List) == 0) return;
  LPITEMIDLIST last = List;
  for (LPITEMIDLIST p = List; IdCount(p) != 0; p = NextItemId(p)) last = p;
  std::memset(last, 0, 2);
}

int CountItemIds(LPCITEMIDLIST List)
{
  if (!List) return 0;
  int n = 0;
  for (LPCITEMIDLIST p = List; IdCount(p) != 0; p = NextItemId(p)) ++n;
  return n;
}

// Sums the id sizes plus two for the terminator; ids of 14 and 20 bytes give 2 + 14 + 20 = 36.
UINT ItemIdListSize(LPCITEMIDLIST List)
{
  if (!List) return 0;
  UINT size = 2;
  for (LPCITEMIDLIST p = List; IdCount(p) != 0; p = NextItemId(p)) size += IdCount(p);
  return size;
}

// A null List has size 0 and yields a fresh two-byte empty list rather than null.
LPITEMIDLIST CloneItemIdList(LPCITEMIDLIST List)
{
  const UINT size = ItemIdListSize(List);
  LPITEMIDLIST copy = AllocItemIdList(size ? size : 2);
  if (size) std::memcpy(copy, List, size);
  return copy;
}

// First loses its two terminator bytes and Second keeps its own. With First at 36 bytes and Second
// at 22, the block is 34 + 22 = 56 bytes. A null Second leaves two zeroed bytes as the terminator.
LPITEMIDLIST JoinItemIdLists(LPCITEMIDLIST First, LPCITEMIDLIST Second)
{
  const UINT first = First ? ItemIdListSize(First) - 2 : 0;
  const UINT second = Second ? ItemIdListSize(Second) : 2;
  LPITEMIDLIST list = AllocItemIdList(first + second);
  BYTE* p = reinterpret_cast<BYTE*>(list);
  if (first) std::memcpy(p, First, first);
  if (Second) std::memcpy(p + first, Second, second);
  return list;
}

// Returns without freeing when the allocator cannot be fetched; it raises nothing.
void FreeItemIdList(LPITEMIDLIST List)
{
  if (!List) return;
  IMalloc* malloc = nullptr;
  if (FAILED(SHGetMalloc(&malloc))) return;
  malloc->Free(List);
  malloc->Release();
}

// The cb + 2 zeroed block leaves a terminator after the copied id.
LPITEMIDLIST LastItemIdCopy(LPCITEMIDLIST List)
{
  if (CountItemIds(List) <= 1) return CloneItemIdList(List);
  LPCITEMIDLIST last = List;
  for (LPCITEMIDLIST p = List; IdCount(p) != 0; p = NextItemId(p)) last = p;
  const USHORT cb = IdCount(last);
  LPITEMIDLIST copy = AllocItemIdList(cb + 2u);
  std::memcpy(copy, last, cb);
  return copy;
}

// Builds prefixes of 0, 1, …, n-1 ids; for A,B,C that is [empty], [A], [A,B]. Each prefix gets
// size + 2 zeroed bytes, so it is terminated. The caller owns the list and frees it with
// FreeItemIdLists.
TList* AncestorItemIdLists(LPCITEMIDLIST List)
{
  auto* lists = new TList();
  const int n = CountItemIds(List);
  try {
    UINT size = 0;
    LPCITEMIDLIST p = List;
    for (int i = 0; i < n; ++i) {
      LPITEMIDLIST prefix = AllocItemIdList(size + 2);
      if (size) std::memcpy(prefix, List, size);
      lists->Add(prefix);
      size += IdCount(p);
      p = NextItemId(p);
    }
  } catch (...) {
    FreeItemIdLists(lists);
    throw;
  }
  return lists;
}

void FreeItemIdLists(TList* Lists)
{
  if (!Lists) return;
  for (int i = 0; i < Lists->GetCount(); ++i) FreeItemIdList(static_cast<LPITEMIDLIST>(Lists->Get(i)));
  delete Lists;
}

bool SameItemIdList(LPCITEMIDLIST First, LPCITEMIDLIST Second)
{
  // Both lists are compared as full ids from the desktop. A failed comparison returns a nonzero
  // HRESULT and so counts as different.
  return DesktopShellFolder()->CompareIDs(0, First, Second) == 0;
}

// ---- Roots and types -----------------------------------------------------------------------

int RootFolderIndex(const String& Text)
{
  // Relies on rfTemplates being the last member and on RootNames following the enum order.
  for (int i = 0; i <= rfTemplates; ++i)
    if (SameText(Text, RootNames[i])) return i;
  return -1;
}

// Root indexes the table directly, so it must be a member value.
String RootFolderName(TskRootFolder Root) { return RootNames[Root]; }

int RootFolderCsidl(TskRootFolder Root) { return RootCsidls[Root]; }

// The three type bits moved up five land on SHCONTF_FOLDERS, SHCONTF_NONFOLDERS and
// SHCONTF_INCLUDEHIDDEN. For example, folders plus hidden = 1|4 = 5, and 5 << 5 = 0xA0.
DWORD ObjectTypesToEnumFlags(TShellObjectTypes Types) { return (Types & 7u) << 5; }

// ---- Texts and binding ---------------------------------------------------------------------

String StrRetToText(LPCITEMIDLIST RelativeId, STRRET& StrRet)
{
  String text;
  switch (StrRet.uType) {
    case STRRET_WSTR:
      // The text is taken over and its buffer freed, then nulled so that a second call on the same
      // STRRET does not free it again.
      if (StrRet.pOleStr) {
        text = StrRet.pOleStr;
        CoTaskMemFree(StrRet.pOleStr);
        StrRet.pOleStr = nullptr;
      }
      break;
    case STRRET_OFFSET:
      if (RelativeId) {
        const USHORT cb = IdCount(RelativeId);
        // Takes the id's bytes from uOffset up to the end of the id; an offset at or past the id's
        // size gives an empty text.
        if (StrRet.uOffset < cb) text.assign(reinterpret_cast<const char*>(Bytes(RelativeId)) + StrRet.uOffset, cb - StrRet.uOffset);
      }
      break;
    case STRRET_CSTR:
      // strnlen stops at the buffer's end when cStr holds no zero byte.
      text.assign(StrRet.cStr, strnlen(StrRet.cStr, sizeof StrRet.cStr));
      break;
    default:
      break;
  }
  // A text that starts with '?' and a digit loses every '?', so "?12?34" becomes "1234".
  if (text.size() > 1 && text[0] == '?' && text[1] >= '0' && text[1] <= '9') {
    String kept;
    for (char c : text)
      if (c != '?') kept += c;
    text = kept;
  }
  return text;
}

String ShellDisplayName(IShellFolder* Folder, LPCITEMIDLIST RelativeId, DWORD Flags)
{
  // A null folder gives this literal text, not an empty one.
  if (!Folder) return "parentfolder = nil";
  STRRET strRet;
  std::memset(&strRet, 0, sizeof strRet);
  String text;
  if (SUCCEEDED(Folder->GetDisplayNameOf(RelativeId, Flags, &strRet))) text = StrRetToText(RelativeId, strRet);
  // A name in the "::{" class-id form is asked for again as SHGDN_NORMAL. If that second call
  // fails, the result is empty.
  if (text.rfind("::{", 0) == 0) {
    std::memset(&strRet, 0, sizeof strRet);
    text.clear();
    if (SUCCEEDED(Folder->GetDisplayNameOf(RelativeId, SHGDN_NORMAL, &strRet))) text = StrRetToText(RelativeId, strRet);
  }
  return text;
}

// Tries, in order: the parent's BindToObject, its GetUIObjectOf, its CreateViewObject, and finally
// the desktop's BindToObject with RelativeId read as a full list. The caller owns the returned
// reference.
IShellFolder* BindChildFolder(IShellFolder* Parent, LPCITEMIDLIST RelativeId, HWND Window)
{
  void* object = nullptr;
  if (Parent) {
    if (FAILED(Parent->BindToObject(RelativeId, nullptr, IID_IShellFolder, &object))) {
      object = nullptr;
      LPCITEMIDLIST id = RelativeId;
      if (FAILED(Parent->GetUIObjectOf(Window, 1, &id, IID_IShellFolder, nullptr, &object))) object = nullptr;
      if (!object && FAILED(Parent->CreateViewObject(Window, IID_IShellFolder, &object))) object = nullptr;
    }
  }
  if (!object) {
    if (FAILED(DesktopShellFolder()->BindToObject(RelativeId, nullptr, IID_IShellFolder, &object))) object = nullptr;
  }
  return static_cast<IShellFolder*>(object);
}

IUnknown* BindShellDetails(IShellFolder* Folder, LPCITEMIDLIST Id, HWND Window)
{
  void* object = nullptr;
  if (Folder) {
    if (FAILED(Folder->BindToObject(Id, nullptr, IID_IShellDetails, &object))) {
      object = nullptr;
      LPCITEMIDLIST id = Id;
      if (FAILED(Folder->GetUIObjectOf(Window, 1, &id, IID_IShellDetails, nullptr, &object))) object = nullptr;
      if (!object && FAILED(Folder->CreateViewObject(Window, IID_IShellDetails, &object))) object = nullptr;
    }
  }
  // The last attempt reads Id as a full list from the desktop.
  if (!object && FAILED(DesktopShellFolder()->BindToObject(Id, nullptr, IID_IShellDetails, &object))) object = nullptr;
  return static_cast<IUnknown*>(object);
}

// The order is the reverse of BindShellDetails: the desktop comes first, then Folder's
// GetUIObjectOf, then its BindToObject.
IUnknown* BindShellFolder2(IShellFolder* Folder, LPCITEMIDLIST Id, HWND Window)
{
  void* object = nullptr;
  if (FAILED(DesktopShellFolder()->BindToObject(Id, nullptr, IID_IShellFolder2, &object))) object = nullptr;
  if (!object && Folder) {
    LPCITEMIDLIST id = Id;
    if (FAILED(Folder->GetUIObjectOf(Window, 1, &id, IID_IShellFolder2, nullptr, &object))) object = nullptr;
    if (!object && FAILED(Folder->BindToObject(Id, nullptr, IID_IShellFolder2, &object))) object = nullptr;
  }
  return static_cast<IUnknown*>(object);
}

// ---- The desktop item ----------------------------------------------------------------------

IShellFolder* DesktopShellFolder()
{
  // Created on the first call. If OleCheck throws, the static is left uninitialised and the next
  // call tries again. The reference is never released here.
  static IShellFolder* desktop = [] {
    IShellFolder* folder = nullptr;
    OleCheck(SHGetDesktopFolder(&folder));
    return folder;
  }();
  return desktop;
}

TskShellFolder* DesktopShellItem()
{
  TskShellFolder*& item = DesktopItemSlot();
  // If the desktop location cannot be had, null is returned and the next call tries again. While
  // the constructor runs the slot is still null, so the desktop item gets no parent.
  if (!item) {
    TskItemIdListHolder location;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, location.Out())))
      item = new TskShellFolder(nullptr, DesktopShellFolder(), location.Get());
  }
  return item;
}

void FinalizeShellItems()
{
  delete DesktopItemSlot();
  DesktopItemSlot() = nullptr;
  if (ActiveContextMenu2) std::exchange(ActiveContextMenu2, nullptr)->Release();
}

// ---- TskShellFolder ------------------------------------------------------------------------

TskShellFolder::TskShellFolder(TskShellFolder* AParent, IShellFolder* AFolder, LPCITEMIDLIST ARelativeID)
    : FParent(AParent), FFolder(AFolder)
{
  // Created before the try block, so the catch can delete it.
  FDetails = new TStringList();
  try {
    FRelativeID = CloneItemIdList(ARelativeID);
    if (AParent) {
      FAbsoluteID = JoinItemIdLists(AParent->GetAbsoluteID(), FRelativeID);
    } else {
      TskItemIdListHolder desktop;
      SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, desktop.Out());
      FAbsoluteID = JoinItemIdLists(desktop.Get(), FRelativeID);
    }
  } catch (...) {
    // FRelativeID is still null if the clone itself threw; FreeItemIdList ignores null.
    FreeItemIdList(FRelativeID);
    delete FDetails;
    throw;
  }
  // Counts the ancestors above AParent. A child of the desktop item, whose own parent is null,
  // gets level 0; a grandchild gets 1.
  for (TskShellFolder* p = AParent ? AParent->FParent : nullptr; p; p = p->FParent) ++FLevel;
  // Runs after the level count, so a parentless item points at the desktop item yet keeps level 0.
  if (!AParent && DesktopItemSlot()) FParent = DesktopItemSlot();
}

TskShellFolder::~TskShellFolder()
{
  // FParent is not deleted; a child never owns its parent.
  delete FDetails;
  FreeItemIdList(FRelativeID);
  FreeItemIdList(FAbsoluteID);
}

IShellFolder* TskShellFolder::GetParentShellFolder() const
{
  if (FParent) return FParent->GetShellFolder();
  return DesktopShellFolder();
}

// The parsing name comes from the desktop with the absolute list, while the display name comes
// from the parent with the relative list.
String TskShellFolder::GetParsingName() const
{
  return ShellDisplayName(DesktopShellFolder(), FAbsoluteID, SHGDN_FORPARSING);
}

String TskShellFolder::GetDisplayName() const
{
  return ShellDisplayName(FParent ? FParent->GetShellFolder() : DesktopShellFolder(), FRelativeID, SHGDN_NORMAL);
}

String TskShellFolder::GetFileSystemPath() const
{
  // The path has no length limit of its own here.
  return ItemIdListToPath(FAbsoluteID);
}

bool TskShellFolder::IsFolder() const
{
  // Upper-casing makes "a.Zip" yield ".ZIP", so an archive the shell shows as a folder is not a
  // folder here.
  return (AttributesInParent(*this, SFGAO_FOLDER) & SFGAO_FOLDER) != 0 &&
         UpperCase(ExtractFileExt(GetFileSystemPath())) != ".ZIP";
}

bool TskShellFolder::HasSubFolders() const
{
  return (AttributesInParent(*this, SFGAO_HASSUBFOLDER) & SFGAO_HASSUBFOLDER) != 0;
}

unsigned TskShellFolder::GetCapabilities() const
{
  // Each shell attribute bit maps to one sc bit. No parent folder or a failed query gives 0.
  const ULONG a = AttributesInParent(*this, 0x177);
  unsigned r = 0;
  if (a & SFGAO_CANCOPY) r |= scCopy;
  if (a & SFGAO_CANDELETE) r |= scDelete;
  if (a & SFGAO_CANLINK) r |= scLink;
  if (a & SFGAO_CANMOVE) r |= scMove;
  if (a & SFGAO_CANRENAME) r |= scRename;
  if (a & SFGAO_DROPTARGET) r |= scDropTarget;
  if (a & SFGAO_HASPROPSHEET) r |= scPropertySheet;
  return r;
}

unsigned TskShellFolder::GetProperties() const
{
  const ULONG first = AttributesInParent(*this, 0x000F0000);
  // The second question asks with an empty mask, as the shell answers its fixed bits then.
  const ULONG second = AttributesInParent(*this, SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_REMOVABLE | SFGAO_VALIDATE);
  unsigned r = 0;
  // Only the listed bits are tested, even where the shell sets more than were asked for.
  if (first & SFGAO_HIDDEN) r |= spHidden;
  if (first & SFGAO_LINK) r |= spLink;
  if (first & SFGAO_READONLY) r |= spReadOnly;
  if (first & SFGAO_SHARE) r |= spShare;
  if (second & SFGAO_FILESYSTEM) r |= spFileSystem;
  if (second & SFGAO_FILESYSANCESTOR) r |= spFileSysAncestor;
  if (second & SFGAO_REMOVABLE) r |= spRemovable;
  if (second & SFGAO_VALIDATE) r |= spValidate;
  return r;
}

int TskShellFolder::GetIconIndex(bool Large) const { return GetShellIconIndex(FAbsoluteID, Large, false); }

// SHGFI_PIDL makes the shell read the pointer as an id list. The result of SHGetFileInfoA is
// ignored, so a failure leaves the zeroed index 0.
int GetShellIconIndex(LPCITEMIDLIST List, bool Large, bool Open)
{
  SHFILEINFOA info{};
  UINT flags = SHGFI_PIDL | SHGFI_SYSICONINDEX;
  if (Open) flags |= SHGFI_OPENICON;
  if (!Large) flags |= SHGFI_SMALLICON;
  SHGetFileInfoA(reinterpret_cast<LPCSTR>(List), 0, &info, sizeof info, flags);
  return info.iIcon;
}

// Only the plain folder index switches to its open form; every other index is returned unchanged.
int OpenShellIconIndex(int ClosedIndex) { return ClosedIndex == siFolder ? siFolderOpen : ClosedIndex; }

IUnknown* TskShellFolder::GetDetailInterface()
{
  // FDetailsBound is set before any attempt, so a bind that fails is not tried again. With no
  // folder, null is returned and nothing is marked as bound.
  if (!FFolder || FDetailsBound) return FDetailInterface;
  FDetailsBound = true;
  FShellDetails = TComRef<IUnknown>::Adopt(BindShellDetails(FFolder.Get(), FAbsoluteID, FViewHandle));
  if (!FShellDetails) {
    FShellFolder2 = TComRef<IUnknown>::Adopt(BindShellFolder2(FFolder.Get(), FAbsoluteID, FViewHandle));
    if (!FShellFolder2) {
      void* own = nullptr;
      if (SUCCEEDED(FFolder->QueryInterface(IID_IShellFolder2, &own)))
        FShellFolder2 = TComRef<IUnknown>::Adopt(static_cast<IUnknown*>(own));
    }
  }
  FDetailInterface = FShellFolder2 ? FShellFolder2.Get() : FShellDetails.Get();
  return FDetailInterface;
}

String TskShellFolder::GetDetail(int N) const
{
  // An empty list means LoadColumnDetails did not fill it. N counts from 1, so N = 1 reads entry
  // 0.
  if (FDetails->GetCount() == 0)
    throw Exception(Format("%s: Missing call to LoadColumnDetails", {GetDisplayName()}));
  return FDetails->Get(N - 1);
}

TFindData TskShellFolder::GetFindData() const
{
  TFindData data;
  DWORD error = 0;
  if (!FindDataOfPath(GetParsingName(), data, error))
    throw EInvalidPath(Format("Unable to retrieve folder details for \"%s\". Error code $%x", {GetDisplayName(), error}));
  return data;
}

// Returns false without trying when the item cannot be renamed, and raises when SetNameOf fails.
bool TskShellFolder::Rename(const String& NewName)
{
  if (!(GetCapabilities() & scRename)) return false;
  IShellFolder* parent = GetParentShellFolder();
  TskItemIdListHolder renamed;
  if (!parent || FAILED(parent->SetNameOf(nullptr, FRelativeID, NewName.c_str(), 0, renamed.Out())))
    throw Exception(Format("Rename to %s failed", {NewName}));
  // The new absolute list is built before the old lists are freed, so a throw here leaves the item
  // unchanged and the holder frees the renamed id.
  LPITEMIDLIST full = FParent ? JoinItemIdLists(FParent->GetAbsoluteID(), renamed.Get()) : CloneItemIdList(renamed.Get());
  FreeItemIdList(FRelativeID);
  FreeItemIdList(FAbsoluteID);
  FRelativeID = renamed.Release();
  FAbsoluteID = full;
  return true;
}

bool TskShellFolder::InvokeVerb(const String& Verb)
{
  // The verb is passed by name, with CMIC_MASK_ASYNCOK and nShow 1. The result is just whether
  // InvokeCommand succeeded.
  InstallShellPropertySheet();
  IShellFolder* parent = GetParentShellFolder();
  if (!parent) return false;
  LPCITEMIDLIST id = FRelativeID;
  TComRef<IContextMenu> menu;
  if (FAILED(parent->GetUIObjectOf(nullptr, 1, &id, IID_IContextMenu, nullptr, menu.PutVoid())) || !menu) return false;
  CMINVOKECOMMANDINFO info{};
  info.cbSize = 36;
  info.fMask = CMIC_MASK_ASYNCOK;
  info.lpVerb = Verb.c_str();
  info.nShow = 1;
  return SUCCEEDED(menu->InvokeCommand(&info));
}

// ---- Details, creation, enumeration --------------------------------------------------------

Int64 FindDataSize(const TFindData& Data)
{
  // High 1 and low 5 give 4294967296 + 5 = 4294967301.
  return static_cast<Int64>((static_cast<UInt64>(Data.nFileSizeHigh) << 32) + Data.nFileSizeLow);
}

TDateTime FindDataModified(const TFindData& Data)
{
  const UInt64 ticks = (static_cast<UInt64>(Data.ftLastWriteTime.dwHighDateTime) << 32) | Data.ftLastWriteTime.dwLowDateTime;
  // Ticks below the offset cannot be a time_t and give -1. Past it, dividing by 10000000 turns
  // 100-ns ticks into seconds.
  if (ticks < 116444736000000000ull) return -1.0;
  const std::time_t seconds = static_cast<std::time_t>((ticks - 116444736000000000ull) / 10000000ull);
  std::tm local{};
  // Seven year bits hold 0..127 counted from tm_year 80, hence the bounds 80 and 207.
  if (!localtime_r(&seconds, &local) || local.tm_year < 80 || local.tm_year > 207) return -1.0;
  // The DOS form: two-second steps.
  const int dos = ((local.tm_year - 80) << 25) | ((local.tm_mon + 1) << 21) | (local.tm_mday << 16) |
                  (local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2);
  try {
    return FileDateToDateTime(dos);
  } catch (const EConvertError&) {
    return -1.0;
  }
}

void LoadColumnDetails(TskShellFolder* Item, TskShellFolder* Parent, HWND Window, int N)
{
  // Does nothing when at least N details are already loaded; otherwise it starts over.
  if (!Item || Item->FDetails->GetCount() >= N) return;
  Item->FDetails->Clear();
  Item->FViewHandle = Window;
  if (!Parent) return;
  // The namespace offers neither IShellFolder2 nor IShellDetails; a bound one would answer
  // through its own GetDetailsOf. Without one, a file-system parent gives the find data.
  Parent->GetDetailInterface();
  // When the parent has a detail interface, the list is left empty, and GetDetail then raises
  // until it is filled some other way.
  if (Parent->GetShellFolder2() || Parent->GetShellDetails()) return;
  if (!(Parent->GetProperties() & spFileSystem)) return;
  const TFindData data = Item->GetFindData();
  const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Adds exactly N entries: 1 is the size, 2 the extension, 3 the modified time, 4 the attributes
  // as a decimal number, and any other column is empty.
  for (int column = 1; column <= N; ++column) {
    String text;
    switch (column) {
      case 1:
        // A folder has no size: an empty text rather than a made-up number.
        if (!folder) text = IntToStr(FindDataSize(data));
        break;
      case 2:
        text = ExtractFileExt(data.cFileName);
        break;
      case 3:
        if (!folder) {
          const TDateTime modified = FindDataModified(data);
          if (modified != -1.0) text = DateTimeToStr(modified);
        }
        break;
      case 4:
        text = IntToStr(static_cast<Int64>(data.dwFileAttributes));
        break;
      default:
        break;
    }
    Item->FDetails->Add(text);
  }
}

TskShellFolder* CreateItemForIdList(LPCITEMIDLIST FullList)
{
  // Binds the full list from the desktop; when that fails, the desktop folder itself stands in for
  // the item.
  TComRef<IShellFolder> folder = TComRef<IShellFolder>::Adopt(BindChildFolder(DesktopShellFolder(), FullList, nullptr));
  if (!folder) folder = TComRef<IShellFolder>(DesktopShellFolder());
  return new TskShellFolder(DesktopShellItem(), folder.Get(), FullList);
}

bool FolderHasItems(IShellFolder* Folder, DWORD Flags)
{
  if (!Folder) return false;
  // No system error boxes exist here to switch off.
  TComRef<IEnumIDList> items;
  // Only the first id is fetched. Only S_OK counts, so S_FALSE (nothing listed) gives false. The
  // holder frees the fetched id.
  if (FAILED(Folder->EnumObjects(nullptr, Flags, items.Put())) || !items) return false;
  TskItemIdListHolder first;
  ULONG fetched = 0;
  return items->Next(1, first.Out(), &fetched) == S_OK;
}

TskShellFolder* ResolveRootFolder(TskShellFolder* Current, const String& Previous, String& Root)
{
  TskItemIdListHolder list;
  HRESULT result = E_FAIL;
  const int member = RootFolderIndex(Root);
  // A member name wins over path parsing. An empty Root is neither, so result stays E_FAIL and the
  // error is raised.
  if (member >= 0) {
    result = SHGetSpecialFolderLocation(nullptr, RootFolderCsidl(static_cast<TskRootFolder>(member)), list.Out());
  } else if (!Root.empty()) {
    // "C:" becomes "C:\", and the caller's Root sees the change.
    if (Root.back() == ':') Root += "\\";
    ULONG eaten = 0;
    result = DesktopShellFolder()->ParseDisplayName(nullptr, nullptr, Root.c_str(), &eaten, list.Out(), nullptr);
  }
  if (FAILED(result) || !list) {
    // The message is built before Root is set back, so it names the text that failed.
    const String message = Format("Error setting path: \"%s\"", {Root});
    Root = Previous;
    throw Exception(message);
  }
  TskShellFolder* item = CreateItemForIdList(list.Get());
  // Current is deleted only once the new item exists; on failure it stays with the caller.
  delete Current;
  return item;
}

namespace {

// Shows the entries of Menu as a skinned popup at the screen point At, through the skinned form
// of Control's window, and waits until it closes (the way a tracked menu returns). The chosen
// command id, or 0 when the menu was closed without a choice or cannot be shown.
UINT TrackSkinnedMenu(TControl* Control, HMENU Menu, const TPoint& At)
{
  TCustomForm* form = Control ? GetParentForm(Control) : nullptr;
  TskSkinMenuHost* host = form ? FindSkinForm(form) : nullptr;
  // With no skinned host the menu is never shown, and 0 means no choice.
  if (!host || !host->GetSkinMenu())
    return 0;
  std::unique_ptr<TskSkinPopupMenu> popup(new TskSkinPopupMenu(nullptr));
  popup->SkinFormOwner = form;
  UINT chosen = 0;
  const int count = GetMenuItemCount(Menu);
  for (int i = 0; i < count; ++i) {
    // Each entry is owned by the popup, which frees it when the function returns.
    auto* item = new TMenuItem(popup.get());
    const UINT state = GetMenuState(Menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      item->SetCaption("-");
    } else {
      item->SetCaption(GetMenuText(Menu, static_cast<UINT>(i)));
      item->SetEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
      // Shell command ids start at 1 here, so a click always leaves a nonzero choice and 0 stays
      // "none".
      const UINT id = GetMenuItemID(Menu, i);
      item->OnClick = [&chosen, id](TObject*) { chosen = id; };
    }
    popup->GetItems()->Add(item);
  }
  TskSkinMenu* menu = host->GetSkinMenu();
  // The token turns false if the skin menu goes away during the loop, which ends the wait.
  const std::shared_ptr<bool> alive = menu->AliveToken();
  popup->Popup(At.x, At.y);
  // Pumps messages until the menu closes, a choice is made or the application terminates.
  while (*alive && menu->Visible && chosen == 0 && !Application->GetTerminated())
    Application->HandleMessage();
  return chosen;
}

}  // namespace

void ShowShellContextMenu(TControl* Control, TskShellFolder* Item, int X, int Y)
{
  if (!Item)
    return;
  InstallShellPropertySheet();
  IShellFolder* parent = Item->GetParentShellFolder();
  if (!parent)
    return;
  auto* windowed = dynamic_cast<TWinControl*>(Control);
  // A handle is used only if one already exists, so none is created for the menu.
  HWND window = windowed && windowed->HandleAllocated() ? windowed->GetHandle() : nullptr;
  LPCITEMIDLIST id = Item->GetRelativeID();
  TComRef<IContextMenu> menu;
  if (FAILED(parent->GetUIObjectOf(window, 1, &id, IID_IContextMenu, nullptr, menu.PutVoid())) || !menu)
    return;
  const TPoint at = Control ? Control->ClientToScreen(Point(X, Y)) : Point(X, Y);
  HMENU handle = CreatePopupMenu();
  UINT command = 0;
  try {
    // idCmdFirst 1 keeps 0 free for "no choice"; command - 1 below turns the chosen id back into
    // the shell's offset.
    menu->QueryContextMenu(handle, 0, 1, 0x7FFF, CMF_EXPLORE | CMF_CANRENAME);
    void* menu2 = nullptr;
    if (SUCCEEDED(menu->QueryInterface(IID_IContextMenu2, &menu2)) && menu2) {
      // Any menu left from an earlier popup is released before this one takes its place.
      if (ActiveContextMenu2)
        ActiveContextMenu2->Release();
      ActiveContextMenu2 = static_cast<IContextMenu2*>(menu2);
    }
    command = TrackSkinnedMenu(Control, handle, at);
  } catch (...) {
    // The menu interface is released and the menu handle destroyed before the error propagates.
    if (ActiveContextMenu2)
      std::exchange(ActiveContextMenu2, nullptr)->Release();
    DestroyMenu(handle);
    throw;
  }
  if (ActiveContextMenu2)
    std::exchange(ActiveContextMenu2, nullptr)->Release();
  DestroyMenu(handle);
  if (command == 0)
    return;
  char verb[256] = {};
  // An empty verb is passed on when the shell has no verb string for the command.
  if (FAILED(menu->GetCommandString(command - 1, GCS_VERBA, nullptr, verb, sizeof verb)))
    verb[0] = 0;
  // The hook is found by casting the control itself; controls without one run the command
  // directly.
  auto* hook = dynamic_cast<IShellVerbHook*>(Control);
  bool handled = false;
  if (hook)
    hook->BeforeVerb(verb, handled);
  HRESULT result = S_OK;
  if (!handled) {
    CMINVOKECOMMANDINFO info{};
    info.cbSize = 36;
    info.hwnd = window;
    // The offset is passed as an integer in lpVerb rather than as a verb string.
    info.lpVerb = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(command - 1));
    info.nShow = 1;
    try {
      result = menu->InvokeCommand(&info);
    } catch (...) {
      // The hook hears of the end in every case (a saved folder goes back).
      if (hook)
        hook->AfterVerb(verb, false);
      throw;
    }
  }
  // Success means either the hook handled the verb or InvokeCommand returned exactly S_OK.
  if (hook)
    hook->AfterVerb(verb, handled || result == S_OK);
}
