#include "platform/os/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/os/Folders.h"

namespace {

String ParentOf(const String& Path)
{
  const std::size_t slash = Path.rfind('/');
  if (slash == String::npos) return ".";
  return slash == 0 ? String("/") : Path.substr(0, slash);
}

String NameOf(const String& Path) { return Path.substr(Path.rfind('/') + 1); }

// The path in the trash's form: every byte but unreserved ones and '/' percent-encoded.
String Encoded(const String& Path)
{
  static const char Hex[] = "0123456789ABCDEF";
  String r;
  for (char c : Path) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '_' ||
        b == '.' || b == '~' || b == '/') {
      r += c;
    } else {
      r += '%';
      r += Hex[b >> 4];
      r += Hex[b & 15];
    }
  }
  return r;
}

bool MakeFolder(const String& Path)
{
  return ::mkdir(Path.c_str(), 0700) == 0 || errno == EEXIST;
}

// The top folder of the volume that holds Path: the highest ancestor on the same device.
String VolumeTop(const String& Path, dev_t Device)
{
  String top = ParentOf(Path);
  while (top != "/") {
    const String up = ParentOf(top);
    struct stat st {};
    if (::stat(up.c_str(), &st) != 0 || st.st_dev != Device) break;
    top = up;
  }
  return top;
}

// The home's trash folder ("" when it cannot be made).
String HomeTrashFolder()
{
  const String dataHome = SpecialFolderPath(CSIDL_APPDATA, true);
  if (dataHome.empty()) return String();
  const String home = dataHome + "/Trash";
  return MakeFolder(home) ? home : String();
}

// The trash folder at the top of the volume that holds Path ("" when it cannot be made).
String VolumeTrashFolder(const String& Path)
{
  struct stat st {};
  if (::stat(ParentOf(Path).c_str(), &st) != 0) return String();
  const String top = VolumeTop(Path, st.st_dev);
  const String trash = (top == "/" ? String() : top) + "/.Trash-" + std::to_string(::getuid());
  return MakeFolder(trash) ? trash : String();
}

// Moves Path into Trash; EXDEV in Error when Trash lies on another volume.
bool MoveInto(const String& Trash, const String& Path, bool HomeTrash, int& Error)
{
  // The trash never goes into itself (a folder that holds it stays where it is).
  if (Trash == Path || Trash.compare(0, Path.size() + 1, Path + "/") == 0) {
    Error = EINVAL;
    return false;
  }
  if (!MakeFolder(Trash + "/files") || !MakeFolder(Trash + "/info")) {
    Error = EACCES;
    return false;
  }
  // The recorded path: absolute for the home's trash, relative to the volume's top otherwise.
  String recorded = Path;
  if (!HomeTrash) {
    const String top = ParentOf(Trash);
    if (top != "/" && recorded.compare(0, top.size() + 1, top + "/") == 0) recorded = recorded.substr(top.size() + 1);
  }
  char when[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
  const String info = "[Trash Info]\nPath=" + Encoded(recorded) + "\nDeletionDate=" + when + "\n";

  const String base = NameOf(Path);
  for (int n = 1; n < 10000; ++n) {
    const String name = n == 1 ? base : base + " " + std::to_string(n);
    const String infoPath = Trash + "/info/" + name + ".trashinfo";
    // The info file claims the name first, so two deletions never share one.
    const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      Error = errno;
      return false;
    }
    const bool written = ::write(fd, info.data(), info.size()) == static_cast<ssize_t>(info.size());
    ::close(fd);
    const String target = Trash + "/files/" + name;
    if (written && ::renameat2(AT_FDCWD, Path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    const int failure = written ? errno : EIO;
    ::unlink(infoPath.c_str());
    if (failure == EEXIST) continue;
    Error = failure;
    return false;
  }
  Error = EEXIST;
  return false;
}

}  // namespace

bool MoveToTrash(const String& Path, int& Error)
{
  Error = 0;
  struct stat st {};
  if (Path.empty() || Path[0] != '/') {
    Error = EINVAL;
    return false;
  }
  if (::lstat(Path.c_str(), &st) != 0) {
    Error = errno;
    return false;
  }
  // The home's trash when the entry can be renamed into it, else its own volume's.
  const String home = HomeTrashFolder();
  if (!home.empty()) {
    if (MoveInto(home, Path, true, Error)) return true;
    if (Error != EXDEV) return false;
  }
  const String volume = VolumeTrashFolder(Path);
  if (volume.empty()) {
    Error = EACCES;
    return false;
  }
  return MoveInto(volume, Path, false, Error);
}
