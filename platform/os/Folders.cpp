/*
 * Maps Windows special-folder ids to XDG and home folders, and can create them on request. Base
 * folders come from the XDG_* variables when these are absolute, else from defaults under the home
 * folder. User folders such as Music come from user-dirs.dirs, read through a cache that is
 * checked with stat, and fall back to subfolders of home. SpecialFolderPath resolves a mapping and
 * passes it to MappedFolderPath, which returns the path only when it is a folder or can be made
 * one.
 */
#include "platform/os/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform/os/SmallFile.h"

namespace {

String Env(const char* Name)
{
  const char* v = std::getenv(Name);
  return v ? String(v) : String();
}

String WithoutTrailingSlash(String Path)
{
  while (Path.size() > 1 && Path.back() == '/') Path.pop_back();
  return Path;
}

String XdgBase(const char* Variable, const char* Default)
{
  const String v = Env(Variable);
  // A relative value is ignored, as the XDG base directory rules require.
  if (!v.empty() && v[0] == '/') return WithoutTrailingSlash(v);
  return WithoutTrailingSlash(HomeFolder()) + "/" + Default;
}

constexpr std::size_t UserDirsLimit = 1u << 20;  // the file holds a dozen lines

// What user-dirs.dirs held when it was last read, and the file's identity then: read again
// only when a stat shows another file, size, modification or change time. A file changed in
// the last seconds is read each time: two writes within one tick of the file system's clock
// may leave the same times and size behind.
struct TUserDirsCache {
  std::mutex Lock;
  bool Known = false;
  String Path;
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{};
  timespec Changed{};
  String Text;
};

bool SameTime(const timespec& A, const timespec& B) { return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec; }

String UserDirsText()
{
  static TUserDirsCache cache;
  // Computed on each call, so a change of XDG_CONFIG_HOME or HOME gives another path, and the file
  // is read again.
  const String path = XdgBase("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs";
  struct stat st {};
  // stat runs outside the lock; only the comparison with the cache and the update hold it.
  const bool exists = stat(path.c_str(), &st) == 0;
  std::lock_guard<std::mutex> guard(cache.Lock);
  // Reused only when the existence, identity, size and both times all match; a file that is still
  // missing is reused as missing.
  if (cache.Known && cache.Path == path && cache.Exists == exists &&
      (!exists || (cache.Device == st.st_dev && cache.Inode == st.st_ino && cache.Size == st.st_size &&
                   SameTime(cache.Modified, st.st_mtim) && SameTime(cache.Changed, st.st_ctim))))
    return cache.Text;
  cache.Text = exists ? qv::os::ReadSmallFile(path, UserDirsLimit) : String();
  cache.Path = path;
  cache.Exists = exists;
  cache.Device = exists ? st.st_dev : 0;
  cache.Inode = exists ? st.st_ino : 0;
  cache.Size = exists ? st.st_size : 0;
  cache.Modified = exists ? st.st_mtim : timespec{};
  cache.Changed = exists ? st.st_ctim : timespec{};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Both times must be more than 2 s old: with now at 1000 s, a ctime of 997 is trusted and one of
  // 998 is read again next call. A missing file is always trusted.
  cache.Known = !exists || (st.st_ctim.tv_sec < now.tv_sec - 2 && st.st_mtim.tv_sec < now.tv_sec - 2);
  return cache.Text;
}

// The value of Key in user-dirs.dirs, "$HOME/..." expanded; "" when unset, not usable, or $HOME.
String UserDir(const char* Key)
{
  const String text = UserDirsText();
  if (text.empty()) return String();  // no file (the usual case outside desktops): nothing set
  const String home = WithoutTrailingSlash(HomeFolder());
  String line, result;
  const String prefix = String(Key) + "=";
  for (std::size_t next = 0; next < text.size();) {
    std::size_t end = text.find('\n', next);
    if (end == String::npos) end = text.size();
    line.assign(text, next, end - next);
    next = end + 1;
    const std::size_t start = line.find_first_not_of(" \t");
    // Skips blank lines and # comments, even after leading whitespace.
    if (start == String::npos || line[start] == '#') continue;
    line = line.substr(start);
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    String value = line.substr(prefix.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t')) value.pop_back();
    // Only a double-quoted value is accepted.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    // The only escapes allowed are \" and \\ (and "$HOME" at the start).
    String unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // A backslash takes the next character literally, so a\"b becomes a"b; a lone backslash at
      // the end is kept.
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      unescaped += value[i];
    }
    // $HOME is expanded only as a whole first component; "$HOMEX" is not expanded and is then
    // refused as relative.
    if (unescaped.compare(0, 5, "$HOME") == 0 && (unescaped.size() == 5 || unescaped[5] == '/'))
      unescaped = home + unescaped.substr(5);
    else if (unescaped.empty() || unescaped[0] != '/')
      continue;
    result = WithoutTrailingSlash(unescaped);  // the last setting wins
  }
  return result == home ? String() : result;
}

String UserDirOr(const char* Key, const String& Default)
{
  const String dir = UserDir(Key);
  return dir.empty() ? Default : dir;
}

bool IsDirectory(const String& Path)
{
  struct stat st {};
  return stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const String& Path)
{
  // An empty path fails; an existing folder succeeds at once.
  if (Path.empty() || IsDirectory(Path)) return !Path.empty();
  const std::size_t slash = Path.find_last_of('/');
  // Parents are made first, recursively; a slash at position 0 leaves the root alone.
  if (slash != String::npos && slash > 0 && !MakeFolders(Path.substr(0, slash))) return false;
  // EEXIST still counts as success when a folder now stands there, such as one made by another
  // process at the same moment.
  return mkdir(Path.c_str(), 0700) == 0 || (errno == EEXIST && IsDirectory(Path));
}

}  // namespace

String HomeFolder()
{
  const String home = Env("HOME");
  if (!home.empty()) return WithoutTrailingSlash(home);
  // With HOME unset or empty, the password entry is used, and "/" is the last resort.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return WithoutTrailingSlash(pw->pw_dir);
  return "/";
}

TSpecialFolderKind SpecialFolderMapping(int Csidl, String& Path)
{
  // Each folder asks only for what it is made of.
  auto home = [] { return HomeFolder(); };
  auto data = [] { return XdgBase("XDG_DATA_HOME", ".local/share"); };
  // The flag bits are removed first, so an id combined with flags still maps.
  switch (Csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: Path = UserDirOr("XDG_DESKTOP_DIR", home() + "/Desktop"); return sfFolder;
    case CSIDL_PROGRAMS: Path = data() + "/applications"; return sfFolder;
    case CSIDL_PERSONAL: Path = UserDirOr("XDG_DOCUMENTS_DIR", home()); return sfFolder;
    case CSIDL_STARTUP: Path = XdgBase("XDG_CONFIG_HOME", ".config") + "/autostart"; return sfFolder;
    case CSIDL_SENDTO: Path = data() + "/applications"; return sfFolder;
    case CSIDL_MYMUSIC: Path = UserDirOr("XDG_MUSIC_DIR", home() + "/Music"); return sfFolder;
    case CSIDL_MYVIDEO: Path = UserDirOr("XDG_VIDEOS_DIR", home() + "/Videos"); return sfFolder;
    case CSIDL_MYPICTURES: Path = UserDirOr("XDG_PICTURES_DIR", home() + "/Pictures"); return sfFolder;
    case CSIDL_TEMPLATES: Path = UserDirOr("XDG_TEMPLATES_DIR", home() + "/Templates"); return sfFolder;
    case CSIDL_FONTS: Path = data() + "/fonts"; return sfFolder;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: Path = data(); return sfFolder;
    case CSIDL_PROFILE: Path = home(); return sfFolder;
    // Maps to a virtual name rather than a path, so SpecialFolderPath returns "" for it.
    case CSIDL_DRIVES: Path = "Computer"; return sfVirtual;
    default: Path.clear(); return sfUnknown;
  }
}

String SpecialFolderPath(int Csidl, bool Create)
{
  String path;
  if (SpecialFolderMapping(Csidl, path) != sfFolder) return "";
  return MappedFolderPath(path, Create);
}

String MappedFolderPath(const String& Mapped, bool Create)
{
  const String& path = Mapped;
  // An existing folder is returned without any attempt to create it.
  if (IsDirectory(path)) return path;
  if (Create && MakeFolders(path)) return path;
  return "";
}
