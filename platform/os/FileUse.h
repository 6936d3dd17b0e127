// Whether another process uses a file the way the Windows exclusive open (no sharing) would
// fail on: it has the file open for writing, or runs it as its program. Only the processes the
// caller may inspect are seen (those of the same user), which are the ones that matter for
// files of the user's own folders.
//
// What is seen is the open descriptors (and the program each process runs). A process that
// mapped the file writable and then closed its descriptor still writes into the file through
// the mapping, and is not seen: such a file counts as unused. A source that keeps growing that
// way is stopped by the conversion's own limit on a growing source, not by this check.
#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/rtl/System.h"

// True when a process other than the caller has FileName open for writing (or reading and
// writing) or runs it as its executable. False for a missing file.
bool FileUsedByOtherProcess(const String& FileName);

// FileUsedByOtherProcess for many files at the cost of one sweep over the other processes'
// descriptors, taken when the snapshot is made, instead of one sweep per file. The files named
// then are noted first (their identity, size and times); a file asked about later that is not
// one of them, or that was replaced or changed since, is looked at afresh with a sweep of its
// own, so a writer that began after the snapshot and has written since is not missed.
class TFileUseSnapshot {
public:
  explicit TFileUseSnapshot(const std::vector<String>& Files);
  bool UsedByOtherProcess(const String& FileName) const;

private:
  struct TStamp {
    std::uint64_t Device = 0, Inode = 0, Size = 0;
    std::int64_t Modified = 0, Changed = 0;  // nanoseconds
    bool operator==(const TStamp&) const = default;
  };
  static bool StampOf(const String& FileName, TStamp& Stamp);

  std::unordered_map<String, TStamp> FNoted;
  std::set<std::pair<std::uint64_t, std::uint64_t>> FInUse;  // (device, inode)
};

// True when A and B name one file: the same path once links, "." and ".." are resolved (also
// for a file that does not exist yet), or two existing names of one file (hard links).
bool SameFileOnDisk(const String& A, const String& B);
