/*
 * Emulates Windows file mappings that are backed by memory only. An unnamed mapping gets a memfd
 * of its own; a named one uses a shared named-object file whose data follows a header.
 * CreateFileMappingA and OpenFileMappingA build a TMappingObject and register it as a handle.
 * MapViewOfFile mmaps a range of the mapping's data and records the view by its start address in a
 * process-wide table; the view holds a reference that keeps the mapping alive after its handle is
 * gone. UnmapViewOfFile and FlushViewOfFile look views up in that table.
 */
#include "platform/os/FileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "platform/os/KernelObjectInternal.h"

namespace qv::os {

namespace {

// View offsets given to MapViewOfFile must be multiples of this.
constexpr std::uint64_t AllocationGranularity = 65536;
constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;

std::uint64_t RoundToPage(std::uint64_t Size)
{
  const std::uint64_t Page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages: 5000 bytes with 4096-byte pages gives (5000 + 4095) / 4096 * 4096 =
  // 8192.
  return (Size + Page - 1) / Page * Page;
}

class TMappingObject : public TKernelObject {
public:
  ~TMappingObject() override
  {
    if (AnonymousFd >= 0)
      close(AnonymousFd);
  }
  // The descriptor that views map: the named file's shared one, or the memfd.
  int DataFd() const { return Named ? Named->Fd : AnonymousFd; }
  std::shared_ptr<TNamedFile> Named;  // a named mapping: the data follows the header page
  int AnonymousFd = -1;               // an unnamed one: a memory file of its own
  // Offset of the data inside DataFd(): 0 for a memfd, NamedHeaderSize for a named mapping.
  std::uint64_t Base = 0;
  // The size as requested, before rounding to pages; views are bounded by it.
  std::uint64_t Size = 0;
  DWORD Protect = PAGE_READWRITE;
};

struct TView {
  std::shared_ptr<TMappingObject> Mapping;  // keeps the mapping alive while mapped
  std::size_t Length = 0;
};

struct TViews {
  std::mutex Lock;
  std::map<std::uintptr_t, TView> ByAddress;
};

TViews& Views()
{
  // The table is never destroyed, so it stays usable for calls made while other statics are being
  // destroyed.
  static TViews* Instance = new TViews();
  return *Instance;
}

}  // namespace

bool ReserveFileRange(int Fd, std::uint64_t From, std::uint64_t Length)
{
  // ftruncate makes the file end at From + Length; posix_fallocate then backs the range, so a lack
  // of space shows here and not as a fault on a later write through a view.
  if (ftruncate(Fd, static_cast<off_t>(From + Length)) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  int Rc = posix_fallocate(Fd, static_cast<off_t>(From), static_cast<off_t>(Length));
  // EOPNOTSUPP and EINVAL mean the file system cannot preallocate: the size set by ftruncate is
  // kept and the call succeeds.
  if (Rc != 0 && Rc != EOPNOTSUPP && Rc != EINVAL) {
    SetLastError(Rc == ENOSPC ? ERROR_DISK_FULL : ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

namespace {

bool ValidProtection(DWORD Protect)
{
  // Only the low byte carries the protection; the higher modifier bits are ignored.
  switch (Protect & 0xFF) {
  case PAGE_READONLY:
  case PAGE_READWRITE:
  case PAGE_WRITECOPY:
  case PAGE_EXECUTE_READ:
  case PAGE_EXECUTE_READWRITE: return true;
  default: return false;
  }
}

}  // namespace

}  // namespace qv::os

using namespace qv::os;

HANDLE CreateFileMappingA(HANDLE File, LPSECURITY_ATTRIBUTES, DWORD Protect, DWORD MaximumSizeHigh,
                          DWORD MaximumSizeLow, LPCSTR Name)
{
  // Only memory-backed mappings are supported: every real file handle is refused.
  if (File != INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // High 1 and low 0 gives 4 GiB.
  const std::uint64_t Size = (static_cast<std::uint64_t>(MaximumSizeHigh) << 32) | MaximumSizeLow;
  if (Size == 0 || !ValidProtection(Protect)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto Mapping = std::make_shared<TMappingObject>();
  Mapping->Protect = Protect & 0xFF;
  bool Existed = false;
  if (!Name || !*Name) {
    // Each unnamed call makes a fresh memfd, so unnamed mappings are not shared between calls.
    Mapping->AnonymousFd = memfd_create("quelvo3-mapping", MFD_CLOEXEC);
    if (Mapping->AnonymousFd < 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // On failure ReserveFileRange has already set the last error, and the mapping's destructor
    // closes the memfd.
    if (!ReserveFileRange(Mapping->AnonymousFd, 0, RoundToPage(Size)))
      return nullptr;
    Mapping->Size = Size;
  } else {
    Mapping->Named = OpenNamedObject(Name, TNamedKind::Mapping, true,
                                     [&](TNamedFile& F) {
                                       F.Header->MappingSize = Size;
                                       return true;
                                     },
                                     Existed, RoundToPage(Size));
    if (!Mapping->Named)
      return nullptr;
    Mapping->Base = NamedHeaderSize;
    // The size is read back from the shared header instead of being taken from the arguments.
    Mapping->Size = Mapping->Named->Header->MappingSize;
  }
  HANDLE Result = InsertObject(std::move(Mapping));
  // As on Windows, an existing name still returns a valid handle, with ERROR_ALREADY_EXISTS.
  SetLastError(Existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return Result;
}

HANDLE OpenFileMappingA(DWORD, BOOL, LPCSTR Name)
{
  if (!Name || !*Name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto Mapping = std::make_shared<TMappingObject>();
  bool Existed;
  // create is false, so only an existing name opens.
  Mapping->Named = OpenNamedObject(Name, TNamedKind::Mapping, false, nullptr, Existed);
  if (!Mapping->Named)
    return nullptr;
  Mapping->Base = NamedHeaderSize;
  Mapping->Size = Mapping->Named->Header->MappingSize;
  HANDLE Result = InsertObject(std::move(Mapping));
  SetLastError(ERROR_SUCCESS);
  return Result;
}

LPVOID MapViewOfFile(HANDLE Handle, DWORD DesiredAccess, DWORD OffsetHigh, DWORD OffsetLow, SIZE_T BytesToMap)
{
  auto Mapping = ObjectAs<TMappingObject>(Handle);
  if (!Mapping)
    return nullptr;
  const std::uint64_t Offset = (static_cast<std::uint64_t>(OffsetHigh) << 32) | OffsetLow;
  // Offset 65536 passes; offset 4096 is refused.
  if (Offset % AllocationGranularity != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  // Written as Size - Offset so that Offset + BytesToMap cannot overflow. With Size 100000 and
  // Offset 65536, at most 34464 bytes fit, and 0 maps exactly those 34464.
  if (Offset >= Mapping->Size || BytesToMap > Mapping->Size - Offset) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const std::size_t Length = BytesToMap ? BytesToMap : static_cast<std::size_t>(Mapping->Size - Offset);
  int Prot = PROT_READ;
  int Flags = MAP_SHARED;
  const bool ReadOnlyMapping = Mapping->Protect == PAGE_READONLY || Mapping->Protect == PAGE_EXECUTE_READ;
  // Copy access without write gives a private writable mapping, so changes stay in this process;
  // copy together with write takes the write branch.
  if (DesiredAccess & FILE_MAP_COPY && !(DesiredAccess & FILE_MAP_WRITE)) {
    Prot |= PROT_WRITE;
    Flags = MAP_PRIVATE;
  } else if (DesiredAccess & FILE_MAP_WRITE) {
    if (ReadOnlyMapping) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    // On a PAGE_WRITECOPY mapping a write view is private as well.
    if (Mapping->Protect == PAGE_WRITECOPY)
      Flags = MAP_PRIVATE;
    Prot |= PROT_WRITE;
  } else if (!(DesiredAccess & (FILE_MAP_READ | FILE_MAP_EXECUTE))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* Address = mmap(nullptr, Length, Prot, Flags, Mapping->DataFd(), static_cast<off_t>(Mapping->Base + Offset));
  if (Address == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  TViews& V = Views();
  std::lock_guard<std::mutex> Guard(V.Lock);
  // Keyed by start address; Length is kept for munmap and for the bounds check in FlushViewOfFile.
  V.ByAddress[reinterpret_cast<std::uintptr_t>(Address)] = TView{std::move(Mapping), Length};
  return Address;
}

BOOL UnmapViewOfFile(LPCVOID BaseAddress)
{
  TView View;
  {
    TViews& V = Views();
    std::lock_guard<std::mutex> Guard(V.Lock);
    auto It = V.ByAddress.find(reinterpret_cast<std::uintptr_t>(BaseAddress));
    if (It == V.ByAddress.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    // Moved out so that the mapping reference is dropped after the lock is released, since
    // dropping the last one can close descriptors.
    View = std::move(It->second);
    V.ByAddress.erase(It);
  }
  // Only the exact start address of a view unmaps it; an address inside a view fails with
  // ERROR_INVALID_ADDRESS.
  munmap(const_cast<void*>(BaseAddress), View.Length);
  return TRUE;  // View.Mapping goes here, outside the lock
}

BOOL FlushViewOfFile(LPCVOID BaseAddress, SIZE_T BytesToFlush)
{
  const std::uintptr_t Address = reinterpret_cast<std::uintptr_t>(BaseAddress);
  TViews& V = Views();
  std::lock_guard<std::mutex> Guard(V.Lock);
  // upper_bound followed by one step back finds the view with the greatest start that is not above
  // Address; the next check requires Address to fall inside it.
  auto It = V.ByAddress.upper_bound(Address);
  if (It == V.ByAddress.begin()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  --It;
  if (Address >= It->first + It->second.Length) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  const std::uintptr_t Page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // msync needs a page-aligned start, so the length grows by the part that was rounded off: with
  // 4096-byte pages, 0x10010 starts at 0x10000 and the length grows by 0x10.
  const std::uintptr_t Start = Address / Page * Page;
  // 0 flushes from Address to the end of the view.
  std::size_t Length = BytesToFlush ? BytesToFlush : It->first + It->second.Length - Address;
  msync(reinterpret_cast<void*>(Start), Length + (Address - Start), MS_SYNC);
  return TRUE;
}
