/*
 * Lists a folder by calling getdents64 directly into a batch buffer, which is a stack page, the
 * caller's buffer or a heap block; on sysfs it stops after a batch that left room to spare.
 */
#include "platform/os/FolderNames.h"

#include <dirent.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

namespace qv::os {

bool IsSysfsFolder(int Fd)
{
  struct statfs Fs {};
  return fstatfs(Fd, &Fs) == 0 && Fs.f_type == SYSFS_MAGIC;
}

bool ReadFolderNames(int Fd, bool OnSysfs, const std::function<void(const char* Name)>& Each, std::size_t BufferSize,
                     void* Given)
{
  if (!Given)
    BufferSize = std::max(BufferSize, MinFolderBatch);
  if (lseek(Fd, 0, SEEK_SET) != 0)
    return false;
  // Entries are 8-byte aligned within the batch; a batch of a page needs no allocation.
  alignas(8) char Local[4096];
  std::unique_ptr<std::uint64_t[]> Storage;
  char* Buffer = Local;
  if (Given) {
    Buffer = static_cast<char*>(Given);
  } else if (BufferSize > sizeof Local) {
    // uint64_t storage gives 8-byte alignment, and (BufferSize + 7) / 8 rounds up: 5000 bytes
    // gives 625 words.
    Storage.reset(new std::uint64_t[(BufferSize + 7) / 8]);
    Buffer = reinterpret_cast<char*>(Storage.get());
  }
  for (;;) {
    const ssize_t Got = getdents64(Fd, Buffer, BufferSize);
    if (Got < 0 && errno == EINTR)
      continue;
    if (Got < 0)
      return false;
    if (Got == 0)
      return true;
    for (std::size_t At = 0; At < static_cast<std::size_t>(Got);) {
      const auto* Entry = reinterpret_cast<const dirent64*>(Buffer + At);
      Each(Entry->d_name);
      // d_reclen steps to the next entry, padding included.
      At += Entry->d_reclen;
    }
    // With a 4096-byte buffer on sysfs, a 3000-byte batch gives 3000 + 280 = 3280, which is at
    // most 4096, so the listing ends there.
    if (OnSysfs && static_cast<std::size_t>(Got) + MinFolderBatch <= BufferSize)
      return true;
  }
}

}  // namespace qv::os
