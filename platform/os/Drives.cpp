/*
 * Answers the Windows drive calls from the shared volume table returned by Volumes(), refreshing
 * it at the start of each call so lookups see current mounts. Drive-letter paths map to their
 * volume's mount point, and other paths are expanded and matched to the volume containing them.
 * DiskSpace joins that lookup with statvfs for GetDiskFreeSpaceExA, DiskFree and DiskSize.
 * Failures are reported through SetLastError, or as the return value for WNetGetConnectionA.
 */
#include "platform/os/Drives.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Paths.h"

namespace {

// The Windows code for a path that does not exist.
constexpr DWORD ErrorPathNotFound = 3;

// Only stored and swapped by SetErrorMode; atomic so threads may change it concurrently.
std::atomic<UINT> ErrorMode{0};

// A null buffer means the text is not wanted, which succeeds; Size counts the terminating zero, so
// "DISC" needs 5.
bool CopyOut(const String& Text, LPSTR Buffer, DWORD Size)
{
  if (!Buffer) return true;
  if (Text.size() + 1 > Size) return false;
  std::memcpy(Buffer, Text.c_str(), Text.size() + 1);
  return true;
}

// The native folder a path names: drive-letter paths are resolved against the letter's mount.
bool ResolvePath(const String& Path, String& Native, TVolume& Volume)
{
  char letter = 0;
  String rest;
  if (SplitDriveLetterPath(Path, letter, rest)) {
    if (!Volumes().FindLetter(letter, Volume)) return false;
    // A listed letter without a mount point yields an empty Native and true, which DiskSpace
    // reports as not ready.
    if (Volume.MountPoint.empty()) {
      Native.clear();
      return true;
    }
    // Example: "E:\VIDEO_TS" with E mounted at /media/x gives /media/x/VIDEO_TS.
    Native = rest.empty() ? Volume.MountPoint : IncludeTrailingPathDelimiter(Volume.MountPoint) + rest;
    return true;
  }
  // An empty path means the current directory.
  Native = Path.empty() ? GetCurrentDir() : ExpandFileName(Path);
  return Volumes().FindContaining(Native, Volume);
}

bool DiskSpace(const String& Path, ULONGLONG& Available, ULONGLONG& Total, ULONGLONG& Free)
{
  Volumes().RefreshIfChanged();
  String native;
  TVolume volume;
  if (!ResolvePath(Path, native, volume)) {
    SetLastError(ErrorPathNotFound);
    return false;
  }
  // Checked before statvfs so a drive without a medium reports not ready rather than a path error.
  if (native.empty() || !volume.HasMedia) {
    SetLastError(ERROR_NOT_READY);
    return false;
  }
  struct statvfs sv {};
  if (statvfs(native.c_str(), &sv) != 0) {
    // A missing folder below the mount gives path-not-found; other errno values are translated.
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ErrorPathNotFound : Win32ErrorOfErrno(errno));
    return false;
  }
  // f_frsize is the unit of the block counts when set; 1000 available blocks of 4096 bytes give
  // 4096000.
  const ULONGLONG unit = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
  Available = static_cast<ULONGLONG>(sv.f_bavail) * unit;
  Total = static_cast<ULONGLONG>(sv.f_blocks) * unit;
  Free = static_cast<ULONGLONG>(sv.f_bfree) * unit;
  return true;
}

String DriveNumberPath(Byte Drive)
{
  // 0 is the current directory, 3 gives "C:\", and above 26 an empty path that callers turn into
  // -1.
  if (Drive == 0) return GetCurrentDir();
  if (Drive > 26) return "";
  return String(1, static_cast<char>('A' + Drive - 1)) + ":\\";
}

}  // namespace

UINT GetDriveTypeA(LPCSTR RootPathName)
{
  Volumes().RefreshIfChanged();
  TVolume volume;
  // Null means the current directory's volume; a path that is not a root gives DRIVE_NO_ROOT_DIR.
  if (!RootPathName) return Volumes().FindContaining(GetCurrentDir(), volume) ? volume.DriveType : DRIVE_NO_ROOT_DIR;
  return Volumes().FindRoot(RootPathName, volume) ? volume.DriveType : DRIVE_NO_ROOT_DIR;
}

BOOL GetVolumeInformationA(LPCSTR RootPathName, LPSTR VolumeNameBuffer, DWORD VolumeNameSize,
                           DWORD* VolumeSerialNumber, DWORD* MaximumComponentLength, DWORD* FileSystemFlags,
                           LPSTR FileSystemNameBuffer, DWORD FileSystemNameSize)
{
  Volumes().RefreshIfChanged();
  TVolume volume;
  const String root = RootPathName ? String(RootPathName) : String();
  bool found = RootPathName ? Volumes().FindRoot(root, volume) : Volumes().FindContaining(GetCurrentDir(), volume);
  if (!found) {
    char letter = 0;
    String rest;
    struct stat st {};
    // An existing folder that is not a root gets ERROR_DIR_NOT_ROOT; an unknown letter or path
    // gets path-not-found.
    const bool isFolder = !SplitDriveLetterPath(root, letter, rest) && stat(root.c_str(), &st) == 0;
    SetLastError(isFolder ? ERROR_DIR_NOT_ROOT : ErrorPathNotFound);
    return FALSE;
  }
  if (!volume.HasMedia) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  // The label is copied before the file-system name is checked, so a short second buffer fails
  // after the first was filled.
  if (!CopyOut(volume.Label, VolumeNameBuffer, VolumeNameSize) ||
      !CopyOut(volume.FileSystem, FileSystemNameBuffer, FileSystemNameSize)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (VolumeSerialNumber) *VolumeSerialNumber = volume.Serial;
  if (MaximumComponentLength) {
    // 255 unless statvfs on the mount point reports a nonzero limit.
    DWORD maxName = 255;
    struct statvfs sv {};
    if (!volume.MountPoint.empty() && statvfs(volume.MountPoint.c_str(), &sv) == 0 && sv.f_namemax > 0)
      maxName = static_cast<DWORD>(sv.f_namemax);
    *MaximumComponentLength = maxName;
  }
  if (FileSystemFlags) {
    // Case preservation and Unicode names are always reported; case sensitivity and read-only come
    // from the table.
    DWORD flags = FS_CASE_IS_PRESERVED | FS_UNICODE_STORED_ON_DISK;
    if (volume.CaseSensitive) flags |= FS_CASE_SENSITIVE;
    if (volume.ReadOnly) flags |= FILE_READ_ONLY_VOLUME;
    *FileSystemFlags = flags;
  }
  // Success clears the last error.
  SetLastError(0);
  return TRUE;
}

DWORD GetLogicalDrives()
{
  Volumes().RefreshIfChanged();
  return Volumes().LogicalDrives();
}

BOOL GetDiskFreeSpaceExA(LPCSTR DirectoryName, PULARGE_INTEGER FreeBytesAvailableToCaller,
                         PULARGE_INTEGER TotalNumberOfBytes, PULARGE_INTEGER TotalNumberOfFreeBytes)
{
  ULONGLONG available = 0, total = 0, free = 0;
  if (!DiskSpace(DirectoryName ? String(DirectoryName) : String(), available, total, free)) return FALSE;
  if (FreeBytesAvailableToCaller) FreeBytesAvailableToCaller->QuadPart = available;
  if (TotalNumberOfBytes) TotalNumberOfBytes->QuadPart = total;
  if (TotalNumberOfFreeBytes) TotalNumberOfFreeBytes->QuadPart = free;
  SetLastError(0);
  return TRUE;
}

DWORD WNetGetConnectionA(LPCSTR LocalName, LPSTR RemoteName, DWORD* Length)
{
  char letter = 0;
  String rest;
  // Only a bare letter such as "X:" is accepted; "X:\share" fails as a bad device.
  if (!LocalName || !Length || !SplitDriveLetterPath(LocalName, letter, rest) || !rest.empty()) return ERROR_BAD_DEVICE;
  Volumes().RefreshIfChanged();
  TVolume volume;
  if (!Volumes().FindLetter(letter, volume)) return ERROR_BAD_DEVICE;
  if (volume.DriveType != DRIVE_REMOTE) return ERROR_NOT_CONNECTED;
  // Length becomes the size needed, terminator included, only when the buffer is null or too
  // short; on success it is left as given.
  if (!RemoteName || volume.Device.size() + 1 > *Length) {
    *Length = static_cast<DWORD>(volume.Device.size() + 1);
    return ERROR_MORE_DATA;
  }
  std::memcpy(RemoteName, volume.Device.c_str(), volume.Device.size() + 1);
  return NO_ERROR;
}

// Returns the previous mode; nothing else in this code reads the value.
UINT SetErrorMode(UINT Mode) { return ErrorMode.exchange(Mode); }

Int64 DiskFree(Byte Drive)
{
  const String path = DriveNumberPath(Drive);
  ULONGLONG available = 0, total = 0, free = 0;
  // -1 for an out-of-range number or any DiskSpace failure.
  if (path.empty() || !DiskSpace(path, available, total, free)) return -1;
  return static_cast<Int64>(available);
}

Int64 DiskSize(Byte Drive)
{
  const String path = DriveNumberPath(Drive);
  ULONGLONG available = 0, total = 0, free = 0;
  if (path.empty() || !DiskSpace(path, available, total, free)) return -1;
  return static_cast<Int64>(total);
}

String DriveRootPath(char Letter)
{
  Volumes().RefreshIfChanged();
  TVolume volume;
  // Empty when the letter is not listed or its volume has no mount point.
  return Volumes().FindLetter(Letter, volume) ? volume.MountPoint : String();
}
