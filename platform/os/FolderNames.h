// Listing a folder through a descriptor that is kept open and read again from its start: for a
// folder that is looked at again and again (the volume table looks at sys/block before each of
// its answers).
//
// Contract: ReadFolderNames rewinds Fd (an open folder), calls Each with every name it holds,
// "." and ".." included, in the file system's order, and leaves Fd at the end of the listing;
// false when the folder cannot be read (what was listed before the failure was told).
// The kernel's sysfs lists a folder into a buffer for as long as entries fit: when OnSysfs, a
// batch that leaves room for one more entry of the longest name is known to be the last, and
// the listing takes one read instead of two (elsewhere a short batch proves nothing: the
// listing goes on until the folder says it has ended). BufferSize is the size of a batch (at
// least MinFolderBatch); Buffer, when given, holds it (BufferSize bytes, 8-byte aligned: a
// caller that lists a folder again and again keeps one with its descriptor, as a DIR does),
// else the function uses its own.
#pragma once

#include <cstddef>
#include <functional>

namespace qv::os {

// The room one entry of the longest name (255 bytes) takes in a batch.
constexpr std::size_t MinFolderBatch = 280;

// Whether the open folder Fd is on sysfs.
bool IsSysfsFolder(int Fd);

bool ReadFolderNames(int Fd, bool OnSysfs, const std::function<void(const char* Name)>& Each,
                     std::size_t BufferSize = 4096, void* Buffer = nullptr);

}  // namespace qv::os
