/*
 * Tells whether another process has a file open for writing or runs it, by walking /proc.
 * FileUsedByOtherProcess sweeps every process for one file and reads each matching descriptor's
 * flags from fdinfo. TFileUseSnapshot stamps its files first, then makes one sweep that records
 * every regular file held by a write-mode descriptor or run as a program. It answers from that
 * record while a file's stamp is unchanged, and falls back to the single-file sweep otherwise.
 * SameFileOnDisk compares file identities, or resolved paths when either file is missing.
 */
#include "platform/os/FileUse.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Device and inode identify a file whatever name it is reached by.
bool SameFile(const struct stat& A, const struct stat& B) { return A.st_dev == B.st_dev && A.st_ino == B.st_ino; }

bool IsPid(const char* Name)
{
  // An empty name is not a pid; otherwise every character must be a digit.
  if (!*Name) return false;
  for (const char* P = Name; *P; ++P)
    if (*P < '0' || *P > '9') return false;
  return true;
}

// The open flags of one descriptor from /proc/<pid>/fdinfo/<fd> (octal "flags:" line).
bool DescriptorWrites(const std::string& FdInfo)
{
  std::ifstream In(FdInfo);
  std::string Line;
  while (std::getline(In, Line))
    if (Line.compare(0, 6, "flags:") == 0) {
      // strtol in base 8 skips the whitespace after the tag: "flags:\t0100002" gives O_RDWR.
      const long Flags = std::strtol(Line.c_str() + 6, nullptr, 8);
      return (Flags & O_ACCMODE) == O_WRONLY || (Flags & O_ACCMODE) == O_RDWR;
    }
  // A missing or unreadable fdinfo counts as not writing.
  return false;
}

}  // namespace

bool FileUsedByOtherProcess(const String& FileName)
{
  struct stat Target {};
  // A missing or non-regular file is reported unused.
  if (stat(FileName.c_str(), &Target) != 0 || !S_ISREG(Target.st_mode)) return false;
  const std::string Self = std::to_string(getpid());
  DIR* Proc = opendir("/proc");
  if (!Proc) return false;
  bool Used = false;
  while (!Used) {
    dirent* Entry = readdir(Proc);
    if (!Entry) break;
    // Skips the caller itself and the /proc entries that are not processes.
    if (!IsPid(Entry->d_name) || Self == Entry->d_name) continue;
    const std::string Base = std::string("/proc/") + Entry->d_name;
    struct stat S {};
    // stat follows the exe link to the file the process runs.
    if (stat((Base + "/exe").c_str(), &S) == 0 && SameFile(S, Target)) {
      Used = true;
      break;
    }
    DIR* Fds = opendir((Base + "/fd").c_str());
    if (!Fds) continue;
    while (dirent* Fd = readdir(Fds)) {
      if (!IsPid(Fd->d_name)) continue;
      // stat follows the descriptor link to the open file; descriptors that cannot be read are
      // skipped.
      if (stat((Base + "/fd/" + Fd->d_name).c_str(), &S) != 0 || !SameFile(S, Target)) continue;
      if (DescriptorWrites(Base + "/fdinfo/" + Fd->d_name)) {
        Used = true;
        break;
      }
    }
    closedir(Fds);
  }
  closedir(Proc);
  return Used;
}

bool TFileUseSnapshot::StampOf(const String& FileName, TStamp& Stamp)
{
  struct stat S {};
  if (stat(FileName.c_str(), &S) != 0 || !S_ISREG(S.st_mode)) return false;
  // 1 s and 5 ns give 1000000005.
  const auto Nanoseconds = [](const timespec& T) { return std::int64_t(T.tv_sec) * 1000000000 + T.tv_nsec; };
  Stamp = {std::uint64_t(S.st_dev), std::uint64_t(S.st_ino), std::uint64_t(S.st_size), Nanoseconds(S.st_mtim),
           Nanoseconds(S.st_ctim)};
  return true;
}

TFileUseSnapshot::TFileUseSnapshot(const std::vector<String>& Files)
{
  // The files first, the sweep after: a writer that wrote in between is seen by the sweep, one
  // that writes later changes the file's stamp.
  for (const String& F : Files) {
    TStamp Stamp;
    if (StampOf(F, Stamp)) FNoted.emplace(F, Stamp);
  }
  if (FNoted.empty()) return;
  const std::string Self = std::to_string(getpid());
  DIR* Proc = opendir("/proc");
  if (!Proc) return;
  const auto Add = [this](const struct stat& S) {
    if (S_ISREG(S.st_mode)) FInUse.emplace(std::uint64_t(S.st_dev), std::uint64_t(S.st_ino));
  };
  while (dirent* Entry = readdir(Proc)) {
    if (!IsPid(Entry->d_name) || Self == Entry->d_name) continue;
    // Opened relative to /proc; a process that exited after readdir listed it is simply skipped.
    const int ProcessFd = openat(dirfd(Proc), Entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (ProcessFd < 0) continue;
    struct stat S {};
    if (fstatat(ProcessFd, "exe", &S, 0) == 0) Add(S);
    const int FdsFd = openat(ProcessFd, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(ProcessFd);
    if (FdsFd < 0) continue;
    DIR* Fds = fdopendir(FdsFd);
    if (!Fds) {
      close(FdsFd);
      continue;
    }
    while (dirent* Fd = readdir(Fds)) {
      if (!IsPid(Fd->d_name)) continue;
      // The link of a descriptor carries its access mode: the owner's write bit for a
      // descriptor open for writing. Only those are followed.
      struct stat Link {};
      // The link is inspected without following it, because its mode carries the descriptor's
      // access; read-only descriptors are not followed.
      if (fstatat(FdsFd, Fd->d_name, &Link, AT_SYMLINK_NOFOLLOW) != 0 || !(Link.st_mode & S_IWUSR)) continue;
      if (fstatat(FdsFd, Fd->d_name, &S, 0) == 0) Add(S);
    }
    closedir(Fds);
  }
  closedir(Proc);
}

bool TFileUseSnapshot::UsedByOtherProcess(const String& FileName) const
{
  TStamp Now;
  if (!StampOf(FileName, Now)) return false;
  const auto It = FNoted.find(FileName);
  // A file that was not noted or whose stamp changed gets a sweep of its own.
  if (It == FNoted.end() || !(It->second == Now)) return FileUsedByOtherProcess(FileName);
  // A file whose stamp is unchanged is answered from the set taken in the sweep.
  return FInUse.count({Now.Device, Now.Inode}) > 0;
}

bool SameFileOnDisk(const String& A, const String& B)
{
  if (A.empty() || B.empty()) return false;
  struct stat Sa {}, Sb {};
  // When both files exist, identity decides, which also catches hard links.
  if (stat(A.c_str(), &Sa) == 0 && stat(B.c_str(), &Sb) == 0) return SameFile(Sa, Sb);
  std::error_code E1, E2;
  // Otherwise the normalized absolute paths are compared; any error gives false.
  const auto Ra = std::filesystem::weakly_canonical(std::filesystem::absolute(A.c_str(), E1), E1);
  const auto Rb = std::filesystem::weakly_canonical(std::filesystem::absolute(B.c_str(), E2), E2);
  return !E1 && !E2 && Ra == Rb;
}
