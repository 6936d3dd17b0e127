#include "platform/os/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/os/Folders.h"
#include "platform/rtl/Exceptions.h"

namespace {

String ParentOf(const String& Path)
{
  const std::size_t slash = Path.rfind('/');
  if (slash == String::npos) return ".";
  return slash == 0 ? String("/") : Path.substr(0, slash);
}

String NameOf(const String& Path) { return Path.substr(Path.rfind('/') + 1); }

String Joined(const String& Folder, const String& Name) { return (Folder == "/" ? String() : Folder) + "/" + Name; }

String ErrorText(int Error) { return SysErrorMessage(Win32ErrorOfErrno(Error)); }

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

// A descriptor closed when it goes.
class TFolder {
public:
  TFolder() = default;
  explicit TFolder(int Fd) : FFd(Fd) {}
  TFolder(TFolder&& Other) noexcept : FFd(Other.FFd) { Other.FFd = -1; }
  TFolder& operator=(TFolder&& Other) noexcept
  {
    if (this != &Other) {
      if (FFd >= 0) ::close(FFd);
      FFd = Other.FFd;
      Other.FFd = -1;
    }
    return *this;
  }
  TFolder(const TFolder&) = delete;
  TFolder& operator=(const TFolder&) = delete;
  ~TFolder()
  {
    if (FFd >= 0) ::close(FFd);
  }
  int Fd() const { return FFd; }
  bool Open() const { return FFd >= 0; }

private:
  int FFd = -1;
};

// How a trash folder is to be: Strict asks the checks for a folder other users may reach.
struct TFolderRule {
  bool Strict;       // not a link, the user's own
  bool PrivateMode;  // and mode 0700
};

// Opens (making it first when missing, mode 0700) the folder Name in At, whose path is Path;
// an invalid folder with Why (and Error) when it cannot be made or is not fit to hold the
// user's deleted files under Rule.
TFolder TrashPart(int At, const String& Name, const String& Path, TFolderRule Rule, int& Error, String& Why)
{
  bool made = false;
  if (::mkdirat(At, Name.c_str(), 0700) == 0) {
    made = true;
  } else if (errno != EEXIST) {
    Error = errno;
    Why = "the trash folder \"" + Path + "\" could not be made (" + ErrorText(Error) + ")";
    return TFolder();
  }
  TFolder folder(::openat(At, Name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (Rule.Strict ? O_NOFOLLOW : 0)));
  struct stat st {};
  if (!folder.Open() || ::fstat(folder.Fd(), &st) != 0) {
    Error = errno;
    struct stat entry {};
    if (::fstatat(At, Name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode))
      Why = "the trash folder \"" + Path + "\" is a link, which is not followed";
    else if (Error == ENOTDIR)
      Why = "\"" + Path + "\", where the trash belongs, is not a folder";
    else
      Why = "the trash folder \"" + Path + "\" cannot be opened (" + ErrorText(Error) + ")";
    if (Error == ELOOP) Error = EACCES;
    return TFolder();
  }
  // The mode asked for, whatever the umask made of it (the folder is ours, just made).
  if (made && (st.st_mode & 07777) != 0700 && ::fchmod(folder.Fd(), 0700) == 0) st.st_mode = S_IFDIR | 0700;
  if (!Rule.Strict) return folder;
  if (st.st_uid != ::geteuid()) {
    Error = EACCES;
    Why = "the trash folder \"" + Path + "\" belongs to another user";
    return TFolder();
  }
  if (Rule.PrivateMode && (st.st_mode & 07777) != 0700) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    Error = EACCES;
    Why = "the trash folder \"" + Path + "\" may be reached by other users (mode " + mode + ", where 0700 is asked)";
    return TFolder();
  }
  return folder;
}

// A trash folder opened with its "files" and "info" folders.
struct TTrash {
  String Path;
  TFolder Files, Info;
};

bool OpenTrash(int At, const String& Name, const String& Path, TFolderRule Rule, TTrash& Trash, int& Error,
               String& Why)
{
  TFolder top = TrashPart(At, Name, Path, Rule, Error, Why);
  if (!top.Open()) return false;
  const TFolderRule inside{Rule.Strict, false};
  Trash.Path = Path;
  Trash.Files = TrashPart(top.Fd(), "files", Path + "/files", inside, Error, Why);
  if (!Trash.Files.Open()) return false;
  Trash.Info = TrashPart(top.Fd(), "info", Path + "/info", inside, Error, Why);
  return Trash.Info.Open();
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

// Moves Path into Trash, recording it as Recorded; EXDEV in Error when Trash lies on another
// volume.
bool MoveInto(TTrash& Trash, const String& Path, const String& Recorded, int& Error, String& Why)
{
  // The trash never goes into itself (a folder that holds it stays where it is).
  if (Trash.Path == Path || Trash.Path.compare(0, Path.size() + 1, Path + "/") == 0) {
    Error = EINVAL;
    Why = "the folder holds the trash itself";
    return false;
  }
  char when[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
  const String info = "[Trash Info]\nPath=" + Encoded(Recorded) + "\nDeletionDate=" + when + "\n";

  const String base = NameOf(Path);
  for (int n = 1; n < 10000; ++n) {
    const String name = n == 1 ? base : base + " " + std::to_string(n);
    const String infoName = name + ".trashinfo";
    // The info file claims the name first, so two deletions never share one.
    const int fd = ::openat(Trash.Info.Fd(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      Error = errno;
      Why = "the trash's record could not be written in \"" + Trash.Path + "/info\" (" + ErrorText(Error) + ")";
      return false;
    }
    const bool written = ::write(fd, info.data(), info.size()) == static_cast<ssize_t>(info.size());
    ::close(fd);
    if (written && ::renameat2(AT_FDCWD, Path.c_str(), Trash.Files.Fd(), name.c_str(), RENAME_NOREPLACE) == 0) return true;
    const int failure = written ? errno : EIO;
    ::unlinkat(Trash.Info.Fd(), infoName.c_str(), 0);
    if (failure == EEXIST) continue;
    Error = failure;
    Why = written ? ErrorText(failure) : "the trash's record could not be written in \"" + Trash.Path + "/info\"";
    return false;
  }
  Error = EEXIST;
  Why = "the trash holds too many entries of that name";
  return false;
}

}  // namespace

bool MoveToVolumeTrash(const String& Top, const String& Path, int& Error, String& Why)
{
  Error = 0;
  Why.clear();
  TFolder top(::open(Top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!top.Open()) {
    Error = errno;
    Why = "the top of its volume \"" + Top + "\" cannot be opened (" + ErrorText(Error) + ")";
    return false;
  }
  const String uid = std::to_string(::getuid());
  // The recorded path is relative to the volume's top.
  String recorded = Path;
  if (Top != "/" && recorded.compare(0, Top.size() + 1, Top + "/") == 0) recorded = recorded.substr(Top.size() + 1);
  else if (Top == "/" && !recorded.empty() && recorded[0] == '/') recorded = recorded.substr(1);

  // The administrator's shared trash: a sticky folder, not a link, then the user's own entry.
  TTrash trash;
  {
    TFolder shared(::openat(top.Fd(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    int ignored = 0;
    String passed;
    if (shared.Open() && ::fstat(shared.Fd(), &st) == 0 && (st.st_mode & S_ISVTX) &&
        OpenTrash(shared.Fd(), uid, Joined(Top, ".Trash/" + uid), {true, true}, trash, ignored, passed))
      return MoveInto(trash, Path, recorded, Error, Why);
  }
  trash = TTrash();
  if (!OpenTrash(top.Fd(), ".Trash-" + uid, Joined(Top, ".Trash-" + uid), {true, true}, trash, Error, Why))
    return false;
  return MoveInto(trash, Path, recorded, Error, Why);
}

bool MoveToTrash(const String& Path, int& Error, String& Why)
{
  Error = 0;
  Why.clear();
  struct stat st {};
  if (Path.empty() || Path[0] != '/') {
    Error = EINVAL;
    Why = "the path is not a full path";
    return false;
  }
  if (::lstat(Path.c_str(), &st) != 0) {
    Error = errno;
    Why = ErrorText(Error);
    return false;
  }
  // The home's trash when the entry can be renamed into it, else its own volume's.
  const String dataHome = SpecialFolderPath(CSIDL_APPDATA, true);
  if (!dataHome.empty()) {
    TFolder home(::open(dataHome.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    TTrash trash;
    int homeError = 0;
    String homeWhy;
    if (home.Open() && OpenTrash(home.Fd(), "Trash", dataHome + "/Trash", {false, false}, trash, homeError, homeWhy)) {
      if (MoveInto(trash, Path, Path, Error, Why)) return true;
      if (Error != EXDEV) return false;
    }
  }
  struct stat parent {};
  if (::stat(ParentOf(Path).c_str(), &parent) != 0) {
    Error = errno;
    Why = ErrorText(Error);
    return false;
  }
  return MoveToVolumeTrash(VolumeTop(Path, parent.st_dev), Path, Error, Why);
}

bool MoveToTrash(const String& Path, int& Error)
{
  String why;
  return MoveToTrash(Path, Error, why);
}
