/*
 * Answers the read side of the registry API from an INI file in which each section names a key
 * path and each line a value. Paths are made canonical (root short names expanded, upper case,
 * single backslashes), so lookups ignore case and slash style. A handle is either one of the root
 * constants or the address of a heap TRegKey listed in OpenKeys under Lock until RegCloseKey frees
 * it. Every query goes through RegistryData, which reloads the file only when its stat stamp
 * changes and may add a generated VERSION value. TRegistry wraps these calls around a current key
 * whose path is kept relative to its root key.
 */
#include "platform/os/Registry.h"

#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/os/Folders.h"
#include "platform/os/ToolLinks.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/StringList.h"

namespace {

// Same number as ERROR_FILE_NOT_FOUND; returned for missing keys and values.
constexpr LONG ErrorFileNotFound = 2;

// Allocated by RegOpenKeyExA, which hands out its address as the HKEY; Path comes from Canonical.
struct TRegKey {
  String Path;  // full path, root included, in canonical case of the root ("HKEY_LOCAL_MACHINE\Software")
};

// Guards OpenKeys and FileNameOverride; the file cache has its own CacheLock.
std::mutex Lock;
// A handle missing from this set is rejected without ever being dereferenced.
std::set<TRegKey*> OpenKeys;
// Empty means the default file in the application-data folder.
String FileNameOverride;

String Upper(String S)
{
  for (char& c : S)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return S;
}

const std::map<String, String>& RootNames()
{
  // Looked up after Upper, so "hklm" and "HKEY_Local_Machine" both find the long name.
  static const std::map<String, String> names = {
      {"HKEY_CLASSES_ROOT", "HKEY_CLASSES_ROOT"},     {"HKCR", "HKEY_CLASSES_ROOT"},
      {"HKEY_CURRENT_USER", "HKEY_CURRENT_USER"},     {"HKCU", "HKEY_CURRENT_USER"},
      {"HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE"},   {"HKLM", "HKEY_LOCAL_MACHINE"},
      {"HKEY_USERS", "HKEY_USERS"},                   {"HKU", "HKEY_USERS"},
      {"HKEY_CURRENT_CONFIG", "HKEY_CURRENT_CONFIG"}, {"HKCC", "HKEY_CURRENT_CONFIG"}};
  return names;
}

// The canonical upper-case path: root long name, single "\" between parts, none at the ends.
String Canonical(const String& Path)
{
  std::vector<String> parts;
  String part;
  // The added "\\" flushes the last part. Example: "hklm//Software\Foo\" gives
  // "HKEY_LOCAL_MACHINE\SOFTWARE\FOO"; an empty path or an unknown root gives "".
  for (char c : Path + "\\") {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(Upper(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (parts.empty()) return "";
  auto root = RootNames().find(parts[0]);
  if (root == RootNames().end()) return "";
  parts[0] = root->second;
  String out;
  for (const String& p : parts) out += (out.empty() ? "" : "\\") + p;
  return out;
}

String RootName(HKEY Key)
{
  if (Key == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
  if (Key == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
  if (Key == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
  if (Key == HKEY_USERS) return "HKEY_USERS";
  if (Key == HKEY_CURRENT_CONFIG) return "HKEY_CURRENT_CONFIG";
  // Any other handle, including the no-data roots, yields "" and is then treated as an opened key.
  return "";
}

// These roots never hold data: opening or querying them reports not found.
bool IsNoDataRoot(HKEY Key) { return Key == HKEY_PERFORMANCE_DATA || Key == HKEY_DYN_DATA; }

// The path of an open key or a root; false for an unknown handle.
bool KeyPath(HKEY Key, String& Path)
{
  // Roots are answered without taking Lock.
  Path = RootName(Key);
  if (!Path.empty()) return true;
  std::lock_guard<std::mutex> lock(Lock);
  auto* key = reinterpret_cast<TRegKey*>(Key);
  if (!OpenKeys.count(key)) return false;
  Path = key->Path;
  return true;
}

struct TRegValue {
  // Data holds the bytes as RegQueryValueExA returns them; for REG_SZ that includes the ending
  // zero.
  DWORD Type = REG_SZ;
  std::vector<BYTE> Data;
};

// The registry file's sections: canonical key path -> value name (upper case) -> value.
using TRegData = std::map<String, std::map<String, TRegValue>>;

}  // namespace

void ParseRegistryValue(const String& Text, DWORD& Type, std::vector<BYTE>& Data)
{
  // The prefix is matched in any case. Between 1 and 8 hex digits are required, so n cannot
  // overflow; "dword:0000001f" gives 31, stored low byte first as 1F 00 00 00.
  if (Upper(Text.substr(0, 6)) == "DWORD:") {
    std::uint32_t n = 0;
    bool ok = Text.size() > 6 && Text.size() <= 14;
    for (std::size_t i = 6; ok && i < Text.size(); ++i) {
      const char c = Text[i];
      if (!std::isxdigit(static_cast<unsigned char>(c))) ok = false;
      else n = n * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10));
    }
    if (ok) {
      Type = REG_DWORD;
      Data.clear();
      for (int i = 0; i < 4; ++i) Data.push_back(static_cast<BYTE>(n >> (8 * i)));
      return;
    }
  } else if (Upper(Text.substr(0, 4)) == "HEX:") {
    std::vector<BYTE> bytes;
    bool ok = true;
    const String list = Text.substr(4);
    std::size_t start = 0;
    while (ok && start < list.size()) {
      std::size_t end = list.find(',', start);
      if (end == String::npos) end = list.size();
      String item = list.substr(start, end - start);
      item.erase(0, item.find_first_not_of(' '));
      item.erase(item.find_last_not_of(' ') + 1);
      // With at most two characters and both ends hex, the whole item is hex, so stoi cannot throw
      // here.
      ok = !item.empty() && item.size() <= 2 && std::isxdigit(static_cast<unsigned char>(item[0])) &&
           std::isxdigit(static_cast<unsigned char>(item.back()));
      if (ok) bytes.push_back(static_cast<BYTE>(std::stoi(item, nullptr, 16)));
      start = end + 1;
    }
    if (ok) {
      Type = REG_BINARY;
      Data = bytes;
      return;
    }
  }
  // Malformed dword or hex text also ends up here and is kept as a string.
  Type = REG_SZ;
  Data.assign(Text.begin(), Text.end());
  Data.push_back(0);
}

namespace {

TRegValue ParseValue(const String& Text)
{
  TRegValue v;
  ParseRegistryValue(Text, v.Type, v.Data);
  return v;
}

// No registry file of ours comes near this: a larger one is not read (it reads as empty, once
// said on the error output), so a damaged or hostile file cannot hold up or exhaust the program.
constexpr off_t MaxRegistryFileBytes = 4 << 20;

TRegData ReadRegistryFile(const String& FileName, off_t Size)
{
  TRegData data;
  if (Size > MaxRegistryFileBytes) {
    std::fprintf(stderr, "Quelvo 3: the registry file \"%s\" was not read: it is larger than %d MB.\n", FileName.c_str(),
                 static_cast<int>(MaxRegistryFileBytes >> 20));
    return data;
  }
  TMemIniFile ini(FileName);
  TStringList sections, lines;
  ini.ReadSections(&sections);
  for (int i = 0; i < sections.GetCount(); ++i) {
    // Sections with an unknown root are skipped; different spellings of the same path merge into
    // one entry.
    const String path = Canonical(sections[i]);
    if (path.empty()) continue;
    auto& values = data[path];
    lines.Clear();
    ini.ReadSectionValues(sections[i], &lines);
    for (int k = 0; k < lines.GetCount(); ++k) {
      const String line = lines[k];
      const std::size_t eq = line.find('=');
      if (eq == String::npos) continue;
      String name = line.substr(0, eq);
      // Surrounding quotes are removed and "@" stands for the default value, whose name is empty.
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
      if (name == "@") name.clear();
      const String upper = Upper(name);
      // Names are upper-cased, and the first line for a name wins over later duplicates.
      if (!values.count(upper)) values[upper] = ParseValue(line.substr(eq + 1));
    }
  }
  return data;
}

// The file's contents, read again only when the file changed (another name, or another
// device, inode, size or modification time): every call of the registry functions asks.
struct TRegCache {
  String FileName;
  bool Valid = false;
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{};
  // Shared, so a caller keeps its data intact after a later reload replaces it.
  std::shared_ptr<const TRegData> Data;
};

std::mutex CacheLock;
TRegCache Cache;
std::atomic<unsigned> FileReads{0};

std::shared_ptr<const TRegData> LoadRegistryFile()
{
  const String name = GetRegistryFileName();
  struct stat st {};
  // A stat failure of any kind counts as a missing file, which is cached as empty data until the
  // file appears.
  const bool exists = ::stat(name.c_str(), &st) == 0;
  std::lock_guard<std::mutex> lock(CacheLock);
  if (Cache.Valid && Cache.FileName == name && Cache.Exists == exists &&
      (!exists || (Cache.Device == st.st_dev && Cache.Inode == st.st_ino && Cache.Size == st.st_size &&
                   Cache.Modified.tv_sec == st.st_mtim.tv_sec && Cache.Modified.tv_nsec == st.st_mtim.tv_nsec)))
    return Cache.Data;
  // The stamp is taken before reading, so a change made meanwhile is seen next time.
  Cache.FileName = name;
  Cache.Exists = exists;
  Cache.Device = st.st_dev;
  Cache.Inode = st.st_ino;
  Cache.Size = st.st_size;
  Cache.Modified = st.st_mtim;
  // The file is read while CacheLock is held, so concurrent callers wait for this read instead of
  // reading it again.
  Cache.Data = std::make_shared<const TRegData>(exists ? ReadRegistryFile(name, st.st_size) : TRegData());
  Cache.Valid = true;
  ++FileReads;
  return Cache.Data;
}

// Keys that the tools in the registry file's folder (the work folder) stand for: the Windows
// Media Encoder's installation key when "qvcscript.exe" is there, unless the file says
// otherwise. Looked at on every call, as the file is.
std::shared_ptr<const TRegData> RegistryData()
{
  std::shared_ptr<const TRegData> file = LoadRegistryFile();
  const String name = GetRegistryFileName();
  const std::size_t slash = name.find_last_of('/');
  // The folder of a bare file name is the current folder.
  const String folder = slash == String::npos ? String(".") : name.substr(0, slash);
  // Without that executable file in the folder, the file's data is used unchanged.
  if (!qv::os::IsExecutableFile(folder + "/qvcscript.exe")) return file;
  const String key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS MEDIA\\ENCODER";
  const auto section = file->find(key);
  if (section != file->end() && section->second.count("VERSION")) return file;
  // The addition goes into a copy made on each call; the cached data is never changed.
  auto merged = std::make_shared<TRegData>(*file);
  (*merged)[key]["VERSION"] = ParseValue("9.0");
  return merged;
}

bool KeyExistsIn(const TRegData& Data, const String& Path)
{
  // A path without a backslash is a root and always exists.
  if (Path.find('\\') == String::npos) return true;  // a root
  if (Data.count(Path)) return true;
  // The keys below Path sort together right from Path + "\\".
  const String below = Path + "\\";
  const auto next = Data.lower_bound(below);
  // A key also exists when only keys below it have sections: "HKEY_CURRENT_USER\A\B" makes
  // "HKEY_CURRENT_USER\A" exist. The trailing backslash keeps "...\AB" from counting for "...\A".
  return next != Data.end() && next->first.compare(0, below.size(), below) == 0;
}

}  // namespace

unsigned RegistryFileReads() { return FileReads.load(); }

void SetRegistryFileName(const String& FileName)
{
  std::lock_guard<std::mutex> lock(Lock);
  FileNameOverride = FileName;
}

String GetRegistryFileName()
{
  {
    std::lock_guard<std::mutex> lock(Lock);
    // The override is read under Lock and returned before any folder lookup.
    if (!FileNameOverride.empty()) return FileNameOverride;
  }
  String data;
  SpecialFolderMapping(CSIDL_APPDATA, data);
  return data + "/Quelvo3/registry.ini";
}

LONG RegOpenKeyExA(HKEY Key, LPCSTR SubKey, DWORD, REGSAM, PHKEY Result)
{
  if (!Result) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  *Result = nullptr;
  // Result was already set to null, so a failing open leaves the caller no handle.
  if (IsNoDataRoot(Key)) return ErrorFileNotFound;
  String base;
  if (!KeyPath(Key, base)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
  // A null SubKey opens the base key itself under a new handle; the access and option arguments
  // are ignored.
  const String path = Canonical(base + "\\" + (SubKey ? SubKey : ""));
  // Existence is judged by the data as of this call; a later change of the file does not close or
  // update the key.
  if (path.empty() || !KeyExistsIn(*RegistryData(), path)) return ErrorFileNotFound;
  // Each successful open allocates a key that only RegCloseKey frees.
  auto* key = new TRegKey{path};
  std::lock_guard<std::mutex> lock(Lock);
  OpenKeys.insert(key);
  *Result = reinterpret_cast<HKEY>(key);
  return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegQueryValueExA(HKEY Key, LPCSTR ValueName, DWORD*, DWORD* Type, BYTE* Data, DWORD* DataSize)
{
  if (IsNoDataRoot(Key)) return ErrorFileNotFound;
  String path;
  if (!KeyPath(Key, path)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
  if (Data && !DataSize) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  const std::shared_ptr<const TRegData> file = RegistryData();
  const TRegData& data = *file;
  auto section = data.find(Canonical(path));
  // A key that exists only through keys below it has no section, so every value of it reports not
  // found.
  if (section == data.end()) return ErrorFileNotFound;
  // A null value name asks for the default value, stored under the empty name.
  auto value = section->second.find(Upper(ValueName ? ValueName : ""));
  if (value == section->second.end()) return ErrorFileNotFound;
  const TRegValue& v = value->second;
  if (Type) *Type = v.Type;
  const DWORD size = static_cast<DWORD>(v.Data.size());
  // With no DataSize only existence and type are answered; with DataSize but no Data, only the
  // size.
  if (!DataSize) return static_cast<LONG>(ERROR_SUCCESS);
  if (Data && *DataSize < size) {
    *DataSize = size;
    return static_cast<LONG>(ERROR_MORE_DATA);
  }
  if (Data && size) std::memcpy(Data, v.Data.data(), size);
  *DataSize = size;
  return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegCloseKey(HKEY Key)
{
  // Closing a root succeeds and changes nothing.
  if (!RootName(Key).empty() || IsNoDataRoot(Key)) return static_cast<LONG>(ERROR_SUCCESS);
  std::unique_ptr<TRegKey> owned;
  {
    std::lock_guard<std::mutex> lock(Lock);
    auto* key = reinterpret_cast<TRegKey*>(Key);
    // A second close of the same handle fails here, since the first erased it.
    if (!OpenKeys.erase(key)) return static_cast<LONG>(ERROR_INVALID_HANDLE);
    // The key is deleted when owned goes out of scope, after Lock is released.
    owned.reset(key);
  }
  return static_cast<LONG>(ERROR_SUCCESS);
}

// HKEY_CURRENT_USER is the root until SetRootKey changes it.
TRegistry::TRegistry(REGSAM Access) : FRootKey(HKEY_CURRENT_USER), FAccess(Access) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY Value)
{
  // The current key's path is relative to the old root, so it is closed first.
  CloseKey();
  FRootKey = Value;
}

void TRegistry::CloseKey()
{
  if (FCurrentKey) RegCloseKey(FCurrentKey);
  FCurrentKey = nullptr;
  FCurrentPath.clear();
}

bool TRegistry::Open(const String& Key, REGSAM Access)
{
  // A leading "\" opens from the root; otherwise from the current key when one is open.
  const bool absolute = !Key.empty() && Key[0] == '\\';
  const String relative = absolute ? Key.substr(1) : Key;
  const HKEY base = absolute || !FCurrentKey ? FRootKey : FCurrentKey;
  HKEY opened = nullptr;
  if (RegOpenKeyExA(base, relative.c_str(), 0, Access, &opened) != static_cast<LONG>(ERROR_SUCCESS)) return false;
  // Example: root HKEY_LOCAL_MACHINE, Open("Software") keeps "Software"; a later Open("Foo") keeps
  // "Software\Foo".
  String path = absolute || FCurrentPath.empty() ? relative : FCurrentPath + "\\" + relative;
  // The new key is opened before the old one is closed, so the base handle stays valid during the
  // open, and a failed open leaves the current key as it was.
  CloseKey();
  FCurrentKey = opened;
  FCurrentPath = path;
  return true;
}

// The create flag is ignored: no key is ever created, and a missing key returns false.
bool TRegistry::OpenKey(const String& Key, bool) { return Open(Key, FAccess); }

bool TRegistry::OpenKeyReadOnly(const String& Key) { return Open(Key, KEY_READ); }

bool TRegistry::KeyExists(const String& Key)
{
  const bool absolute = !Key.empty() && Key[0] == '\\';
  const HKEY base = absolute || !FCurrentKey ? FRootKey : FCurrentKey;
  HKEY opened = nullptr;
  // The temporary from substr lives until the end of this full expression, so the pointer stays
  // valid during the call.
  if (RegOpenKeyExA(base, absolute ? Key.substr(1).c_str() : Key.c_str(), 0, KEY_READ, &opened) !=
      static_cast<LONG>(ERROR_SUCCESS))
    return false;
  // Only existence is tested; the current key is left unchanged.
  RegCloseKey(opened);
  return true;
}

bool TRegistry::ValueExists(const String& Name)
{
  const HKEY key = FCurrentKey ? FCurrentKey : FRootKey;
  return RegQueryValueExA(key, Name.c_str(), nullptr, nullptr, nullptr, nullptr) == static_cast<LONG>(ERROR_SUCCESS);
}

TRegDataType TRegistry::GetDataType(const String& Name)
{
  // A missing value and any type other than these four both give rdUnknown.
  DWORD type = REG_NONE;
  const HKEY key = FCurrentKey ? FCurrentKey : FRootKey;
  if (RegQueryValueExA(key, Name.c_str(), nullptr, &type, nullptr, nullptr) != static_cast<LONG>(ERROR_SUCCESS))
    return rdUnknown;
  switch (type) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;
  }
}

String TRegistry::ReadString(const String& Name)
{
  const HKEY key = FCurrentKey ? FCurrentKey : FRootKey;
  DWORD type = REG_NONE, size = 0;
  // A missing value reads as "" rather than throwing; this first call asks only for the size.
  if (RegQueryValueExA(key, Name.c_str(), nullptr, &type, nullptr, &size) != static_cast<LONG>(ERROR_SUCCESS)) return "";
  if (type != REG_SZ && type != REG_EXPAND_SZ) throw ERegistryException("Invalid data type for '" + Name + "'");
  // One extra zero byte guarantees the result is terminated even if the stored data has no ending
  // zero; the text stops at the first zero byte.
  std::vector<BYTE> data(size + 1, 0);
  if (RegQueryValueExA(key, Name.c_str(), nullptr, &type, data.data(), &size) != static_cast<LONG>(ERROR_SUCCESS))
    throw ERegistryException("Failed to get data for '" + Name + "'");
  return String(reinterpret_cast<const char*>(data.data()));
}

Integer TRegistry::ReadInteger(const String& Name)
{
  const HKEY key = FCurrentKey ? FCurrentKey : FRootKey;
  DWORD type = REG_NONE;
  // A string value longer than 4 bytes gives ERROR_MORE_DATA and a shorter one fails the type
  // test; both throw the data-type error, while a missing value throws the other one.
  BYTE data[4] = {0, 0, 0, 0};
  DWORD size = sizeof data;
  const LONG rc = RegQueryValueExA(key, Name.c_str(), nullptr, &type, data, &size);
  if (rc == static_cast<LONG>(ERROR_MORE_DATA) || (rc == static_cast<LONG>(ERROR_SUCCESS) && (type != REG_DWORD || size != 4)))
    throw ERegistryException("Invalid data type for '" + Name + "'");
  if (rc != static_cast<LONG>(ERROR_SUCCESS)) throw ERegistryException("Failed to get data for '" + Name + "'");
  // The bytes are read low first: 1F 00 00 00 gives 31.
  return static_cast<Integer>(static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
                              (static_cast<std::uint32_t>(data[2]) << 16) | (static_cast<std::uint32_t>(data[3]) << 24));
}
