#include "platform/os/Volumes.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <string_view>

#include "platform/os/FolderNames.h"
#include "platform/os/KernelObjectInternal.h"
#include "platform/os/SmallFile.h"
#include "platform/rtl/Paths.h"

namespace {

constexpr std::size_t SectorSize = 2048;

bool HasPrefixDir(const String& Path, const String& Dir)
{
  if (Path == Dir) return true;
  return Path.size() > Dir.size() && Path.compare(0, Dir.size(), Dir) == 0 && Path[Dir.size()] == '/';
}

using qv::os::ReadSmallFile;

constexpr std::size_t MountTableLimit = 8u << 20;  // a mount table is never this large

String TrimText(const String& S)
{
  std::size_t b = S.find_first_not_of(" \t\r\n");
  if (b == String::npos) return "";
  std::size_t e = S.find_last_not_of(" \t\r\n");
  return S.substr(b, e - b + 1);
}

// Mount-table fields escape blanks, tabs, newlines and backslashes as \ooo.
String UnescapeOctal(const String& S)
{
  String out;
  for (std::size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\\' && i + 3 < S.size()) {
      const char a = S[i + 1], b = S[i + 2], c = S[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    out += S[i];
  }
  return out;
}

// udev's by-label names escape unsafe characters as \xHH.
String UnescapeHex(const String& S)
{
  String out;
  for (std::size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\\' && i + 3 < S.size() && S[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(S[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(S[i + 3]))) {
      out += static_cast<char>(std::stoi(S.substr(i + 2, 2), nullptr, 16));
      i += 3;
      continue;
    }
    out += S[i];
  }
  return out;
}

struct TMountEntry {
  String MajMin;
  String Root;
  String MountPoint;
  String Options;
  String FsType;
  String Source;
};

std::vector<TMountEntry> ParseMountInfo(const String& Text)
{
  std::vector<TMountEntry> entries;
  std::vector<std::string_view> f;
  const std::string_view text(Text);
  for (std::size_t next = 0; next < text.size();) {
    std::size_t end = text.find('\n', next);
    if (end == String::npos) end = text.size();
    // The line's fields: the runs of characters between blanks.
    f.clear();
    for (std::size_t at = next; at < end;) {
      while (at < end && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
      std::size_t stop = at;
      while (stop < end && !std::isspace(static_cast<unsigned char>(text[stop]))) ++stop;
      if (stop > at) f.push_back(text.substr(at, stop - at));
      at = stop;
    }
    next = end + 1;
    // id parent major:minor root mount-point options [optional...] - type source super-options
    auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
    if (f.size() < 6 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3) continue;
    TMountEntry e;
    e.MountPoint = UnescapeOctal(String(f[4]));
    if (e.MountPoint.empty() || e.MountPoint[0] != '/') continue;
    // The kernel writes no trailing "/"; a table that does still names the same folder.
    while (e.MountPoint.size() > 1 && e.MountPoint.back() == '/') e.MountPoint.pop_back();
    e.MajMin = f[2];
    e.Root = UnescapeOctal(String(f[3]));
    e.Options = f[5];
    e.FsType = UnescapeOctal(String(*(dash + 1)));
    e.Source = UnescapeOctal(String(*(dash + 2)));
    entries.push_back(std::move(e));
  }
  return entries;
}

bool IsSystemMount(const TMountEntry& E)
{
  static const std::set<String> pseudo = {
      "proc", "sysfs", "devtmpfs", "devpts", "securityfs", "cgroup", "cgroup2", "pstore", "bpf",
      "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "autofs", "binfmt_misc",
      "efivarfs", "rpc_pipefs", "nsfs", "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs", "nfsd"};
  if (E.MountPoint == "/") return false;
  if (pseudo.count(E.FsType)) return true;
  for (const char* dir : {"/proc", "/sys", "/dev", "/snap"})
    if (HasPrefixDir(E.MountPoint, dir)) return true;
  if (HasPrefixDir(E.MountPoint, "/run") && !HasPrefixDir(E.MountPoint, "/run/media")) return true;
  // A bind mount of a sub-folder (or of a single file) repeats a volume listed elsewhere.
  if (E.Root != "/") return true;
  return false;
}

bool IsRemoteFs(const String& Fs)
{
  static const std::set<String> remote = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "sshfs",
                                          "ncpfs", "afs", "ceph", "glusterfs", "fuse.glusterfs", "davfs",
                                          "fuse.davfs2"};
  return remote.count(Fs) != 0;
}

bool IsCaseInsensitiveFs(const String& Fs)
{
  static const std::set<String> fs = {"vfat", "msdos", "exfat", "ntfs", "ntfs3", "fuseblk", "iso9660", "udf"};
  return fs.count(Fs) != 0;
}

bool HasOption(const String& Options, const String& Name)
{
  for (std::size_t at = 0; at < Options.size();) {
    std::size_t end = Options.find(',', at);
    if (end == String::npos) end = Options.size();
    if (Options.compare(at, end - at, Name) == 0) return true;
    at = end + 1;
  }
  return false;
}

struct TBlockInfo {
  String Name;       // the disk's name ("sr0", "sdb"), also for its partitions
  bool Removable = false;
  bool Optical = false;
};

// The disks of the mounted device numbers Wanted, from their links in <root>sys/dev/block,
// which every sysfs has: ".../block/sda/sda1", ".../nvme0n1/nvme0n1p1" or ".../block/loop0".
// The disk is the link's last component when that is a disk of <root>sys/block, else the one
// before it (the partition's disk). False when the tree has no such folder.
bool ReadMountedBlockDevices(const String& Root, const std::set<String>& Wanted, std::map<String, TBlockInfo>& Result)
{
  const String byNumber = Root + "sys/dev/block/";
  struct stat st {};
  if (stat(byNumber.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  for (const String& dev : Wanted) {
    if (dev.compare(0, 2, "0:") == 0) continue;  // an unnamed device (tmpfs, nfs, ...) has no block device
    char target[4096];
    const ssize_t n = readlink((byNumber + dev).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    const String path(target, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    std::vector<String> candidates{path.substr(slash == String::npos ? 0 : slash + 1)};
    if (slash != String::npos && slash > 0) {
      const std::size_t before = path.rfind('/', slash - 1);
      const std::size_t from = before == String::npos ? 0 : before + 1;
      candidates.push_back(path.substr(from, slash - from));
    }
    for (const String& disk : candidates) {
      if (disk.empty() || disk == "." || disk == "..") continue;
      // Every disk has the flag ("0" or "1"): a name without one is not a disk.
      const String removable = TrimText(ReadSmallFile(Root + "sys/block/" + disk + "/removable"));
      if (removable.empty()) continue;
      TBlockInfo info;
      info.Name = disk;
      info.Optical = disk.compare(0, 2, "sr") == 0;
      info.Removable = removable == "1";
      Result[dev] = info;
      break;
    }
  }
  return true;
}

// The disks and partitions of the mounted device numbers Wanted ("11:0"), and the names of
// the optical drives, from <root>sys/block (and sys/dev/block where the tree has it).
std::map<String, TBlockInfo> ReadBlockDevices(const String& Root, std::vector<String>& OpticalNames,
                                              const std::set<String>& Wanted)
{
  std::map<String, TBlockInfo> result;
  const String blockDir = Root + "sys/block/";
  DIR* dir = opendir(blockDir.c_str());
  if (!dir) return result;
  std::vector<String> names;
  while (dirent* d = readdir(dir))
    if (d->d_name[0] != '.') names.push_back(d->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const String& name : names)
    if (name.compare(0, 2, "sr") == 0) OpticalNames.push_back(name);
  if (ReadMountedBlockDevices(Root, Wanted, result)) return result;
  // Without the links: every disk's number and its partitions' numbers; the removable flag
  // only of the disks that hold a wanted number.
  for (const String& name : names) {
    TBlockInfo info;
    info.Name = name;
    info.Optical = name.compare(0, 2, "sr") == 0;
    std::vector<String> devs;
    const String dev = TrimText(ReadSmallFile(blockDir + name + "/dev"));
    if (!dev.empty()) devs.push_back(dev);
    // Partitions are sub-folders with their own "dev" file, named after their disk ("sda1",
    // "nvme0n1p1", "loop0p1"): the disk's other entries (attributes, "queue", "holders") are
    // not opened.
    if (DIR* sub = opendir((blockDir + name).c_str())) {
      while (dirent* p = readdir(sub)) {
        if (p->d_name[0] == '.' || std::strncmp(p->d_name, name.c_str(), name.size()) != 0 || p->d_name[name.size()] == '\0')
          continue;
        const String partDev = TrimText(ReadSmallFile(blockDir + name + "/" + p->d_name + "/dev"));
        if (!partDev.empty() && partDev.find(':') != String::npos) devs.push_back(partDev);
      }
      closedir(sub);
    }
    if (std::any_of(devs.begin(), devs.end(), [&](const String& d) { return Wanted.count(d) != 0; }))
      info.Removable = TrimText(ReadSmallFile(blockDir + name + "/removable")) == "1";
    for (const String& d : devs) result[d] = info;
  }
  return result;
}

String LabelFromByLabel(const String& Root, const String& Device)
{
  if (Device.empty()) return "";
  const String dirName = Root + "dev/disk/by-label/";
  const String deviceBase = ExtractFileName(Device);
  DIR* dir = opendir(dirName.c_str());
  if (!dir) return "";
  String label;
  while (dirent* d = readdir(dir)) {
    if (d->d_name[0] == '.') continue;
    char target[4096];
    const ssize_t n = readlink((dirName + d->d_name).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = 0;
    if (ExtractFileName(target) == deviceBase) {
      label = UnescapeHex(d->d_name);
      break;
    }
  }
  closedir(dir);
  return label;
}

// A disc in the drive: the drive says so; a regular file standing for a drive (an image)
// counts as a disc when it is not empty.
bool OpticalMediaPresent(const String& Node)
{
  const int fd = open(Node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool present = false;
  const int status = ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
  if (status >= 0) {
    present = status == CDS_DISC_OK;
  } else {
    struct stat st {};
    present = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  }
  close(fd);
  return present;
}

DWORD FsSerial(const String& MountPoint)
{
  struct statvfs sv {};
  if (statvfs(MountPoint.c_str(), &sv) != 0) return 0;
  return static_cast<DWORD>(sv.f_fsid ^ (static_cast<unsigned long long>(sv.f_fsid) >> 32));
}

bool ReadSector(int Fd, std::uint64_t Sector, std::array<unsigned char, SectorSize>& Buf)
{
  const ssize_t n = pread(Fd, Buf.data(), SectorSize, static_cast<off_t>(Sector * SectorSize));
  return n == static_cast<ssize_t>(SectorSize);
}

DWORD DescriptorChecksum(const std::array<unsigned char, SectorSize>& Sector)
{
  unsigned char sum[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < SectorSize; i += 4)
    for (int k = 0; k < 4; ++k) sum[k] = static_cast<unsigned char>(sum[k] + Sector[i + k]);
  return static_cast<DWORD>(sum[0]) | (static_cast<DWORD>(sum[1]) << 8) | (static_cast<DWORD>(sum[2]) << 16) |
         (static_cast<DWORD>(sum[3]) << 24);
}

std::uint32_t Le32(const unsigned char* P)
{
  return static_cast<std::uint32_t>(P[0]) | (static_cast<std::uint32_t>(P[1]) << 8) |
         (static_cast<std::uint32_t>(P[2]) << 16) | (static_cast<std::uint32_t>(P[3]) << 24);
}

// A UDF descriptor tag: its identifier when the tag checksum holds, else -1.
int UdfTagId(const std::array<unsigned char, SectorSize>& S)
{
  unsigned sum = 0;
  for (int i = 0; i < 16; ++i)
    if (i != 4) sum += S[i];
  if ((sum & 0xFF) != S[4]) return -1;
  return S[0] | (S[1] << 8);
}

void AppendUtf8(String& Out, unsigned Code)
{
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

// A UDF "dstring": compression id 8 (one byte per character) or 16 (UTF-16 big-endian), the
// used length in the field's last byte.
String DecodeDString(const unsigned char* Field, std::size_t FieldSize)
{
  std::size_t used = Field[FieldSize - 1];
  if (used == 0 || used > FieldSize - 1) return "";
  String out;
  if (Field[0] == 8) {
    for (std::size_t i = 1; i < used; ++i) AppendUtf8(out, Field[i]);
  } else if (Field[0] == 16) {
    for (std::size_t i = 1; i + 1 < used; i += 2) {
      const unsigned code = (Field[i] << 8) | Field[i + 1];
      if (code >= 0xD800 && code <= 0xDFFF) continue;  // no surrogate pairs in a label
      AppendUtf8(out, code);
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == 0)) out.pop_back();
  return out;
}

}  // namespace

String CleanVolumeLabel(const String& Label)
{
  String clean = Label;
  for (char& c : clean) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '"' || c == '/' || c == '\\') c = '_';
  }
  return clean;
}

bool ReadDiscLabel(const String& DeviceOrImage, String& Label, DWORD& Serial, String& FileSystem)
{
  Label.clear();
  Serial = 0;
  FileSystem.clear();
  // Without O_NONBLOCK, opening a drive would pull its open tray back in.
  const int fd = open(DeviceOrImage.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::array<unsigned char, SectorSize> s{};
  bool found = false;
  // ISO 9660 primary volume descriptor at sector 16: type 1, "CD001", version 1.
  if (ReadSector(fd, 16, s) && s[0] == 1 && std::memcmp(&s[1], "CD001", 5) == 0 && s[6] == 1) {
    // The name is meant to be upper-case ASCII; other bytes are read as Latin-1, and a zero ends it.
    String id;
    for (std::size_t i = 40; i < 72 && s[i] != 0; ++i) AppendUtf8(id, s[i] < 0x20 ? '_' : s[i]);
    while (!id.empty() && id.back() == ' ') id.pop_back();
    Label = id;
    Serial = DescriptorChecksum(s);
    FileSystem = "iso9660";
    found = true;
  }
  // UDF: the anchor at sector 256 points at the main volume descriptor sequence, which holds
  // the logical volume descriptor (tag 6) with the volume's name at offset 84 (128 bytes).
  if (ReadSector(fd, 256, s) && UdfTagId(s) == 2) {
    const std::uint32_t length = Le32(&s[16]);
    const std::uint32_t location = Le32(&s[20]);
    const std::uint32_t count = std::min<std::uint32_t>(length / SectorSize, 64);
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!ReadSector(fd, static_cast<std::uint64_t>(location) + i, s)) break;
      const int tag = UdfTagId(s);
      if (tag == 8 || tag < 0) break;  // terminating descriptor, or not a descriptor
      if (tag == 6) {
        const String name = DecodeDString(&s[84], 128);
        if (!name.empty()) Label = name;
        if (!found) Serial = DescriptorChecksum(s);
        FileSystem = "udf";
        found = true;
        break;
      }
    }
  }
  close(fd);
  Label = CleanVolumeLabel(Label);
  return found;
}

bool SplitDriveLetterPath(const String& Path, char& Letter, String& Rest)
{
  if (Path.size() < 2 || Path[1] != ':' || !std::isalpha(static_cast<unsigned char>(Path[0]))) return false;
  if (Path.size() > 2 && Path[2] != '\\' && Path[2] != '/') return false;
  Letter = static_cast<char>(std::toupper(static_cast<unsigned char>(Path[0])));
  Rest = Path.size() > 3 ? SubPath("", Path.substr(3)) : "";  // a drive path is the program's own
  return true;
}

TVolumeTable::TVolumeTable(const String& Root) : FRoot(IncludeTrailingPathDelimiter(Root)) {}

TVolumeTable::~TVolumeTable() { CloseWatches(); }

void TVolumeTable::CloseWatches()
{
  if (FMountWatch >= 0) close(FMountWatch);
  FMountWatch = -1;
  if (FBlockDir >= 0) close(FBlockDir);
  FBlockDir = -1;
  FBlockBuffer.reset();
}

void TVolumeTable::SetRoot(const String& Root)
{
  std::lock_guard<std::mutex> refresh(FRefreshLock);
  CloseWatches();
  std::lock_guard<std::mutex> lock(FLock);
  FRoot = IncludeTrailingPathDelimiter(Root);
  FVolumes.clear();
  FRead = false;
}

void TVolumeTable::SetMaxAge(Cardinal Ms)
{
  std::lock_guard<std::mutex> refresh(FRefreshLock);
  FMaxAge = std::chrono::milliseconds(Ms);
}

String TVolumeTable::GetRoot() const
{
  std::lock_guard<std::mutex> lock(FLock);
  return FRoot;
}

std::vector<TVolume> TVolumeTable::ReadVolumes(const std::vector<TVolume>& Previous) const
{
  const String root = GetRoot();
  const auto mounts = ParseMountInfo(ReadSmallFile(root + "proc/self/mountinfo", MountTableLimit));
  std::set<String> mounted;
  for (const TMountEntry& e : mounts)
    if (!IsSystemMount(e)) mounted.insert(e.MajMin);
  std::vector<String> opticalNames;
  const auto blocks = ReadBlockDevices(root, opticalNames, mounted);

  std::vector<TVolume> list;
  std::set<String> mountedOptical;
  std::map<String, std::size_t> byMountPoint;  // a later mount on the same point hides the earlier
  for (const TMountEntry& e : mounts) {
    if (IsSystemMount(e)) continue;
    TVolume v;
    v.MountPoint = e.MountPoint;
    v.Device = e.Source;
    v.FileSystem = e.FsType;
    v.HasMedia = true;
    v.ReadOnly = HasOption(e.Options, "ro");
    v.NoExec = HasOption(e.Options, "noexec");
    auto block = blocks.find(e.MajMin);
    const bool removable = block != blocks.end() && block->second.Removable;
    if (block != blocks.end() && block->second.Optical && !mountedOptical.count(block->second.Name)) {
      v.Optical = true;
      v.Device = root + "dev/" + block->second.Name;
      mountedOptical.insert(block->second.Name);
    }
    if (v.Optical || e.FsType == "iso9660" || e.FsType == "udf")
      v.DriveType = DRIVE_CDROM;
    else if (IsRemoteFs(e.FsType))
      v.DriveType = DRIVE_REMOTE;
    else if (e.FsType == "tmpfs" || e.FsType == "ramfs")
      v.DriveType = DRIVE_RAMDISK;
    else if (removable || HasPrefixDir(e.MountPoint, "/media") || HasPrefixDir(e.MountPoint, "/run/media"))
      v.DriveType = DRIVE_REMOVABLE;
    else
      v.DriveType = DRIVE_FIXED;
    v.CaseSensitive = !IsCaseInsensitiveFs(e.FsType);
    auto same = byMountPoint.find(v.MountPoint);
    if (same != byMountPoint.end()) {
      list[same->second] = v;
    } else {
      byMountPoint[v.MountPoint] = list.size();
      list.push_back(v);
    }
  }
  if (!byMountPoint.count("/")) {
    TVolume v;
    v.MountPoint = "/";
    v.DriveType = DRIVE_FIXED;
    v.HasMedia = true;
    list.push_back(v);
  }
  // Optical drives without a mounted disc.
  for (const String& name : opticalNames) {
    if (mountedOptical.count(name)) continue;
    TVolume v;
    v.Optical = true;
    v.Device = root + "dev/" + name;
    v.DriveType = DRIVE_CDROM;
    v.HasMedia = OpticalMediaPresent(v.Device);
    v.ReadOnly = true;
    v.CaseSensitive = false;
    list.push_back(v);
  }

  // Labels and serials: kept from the last reading while the medium stayed in.
  std::map<String, const TVolume*> previous;
  for (const TVolume& p : Previous) previous[p.Key()] = &p;
  for (TVolume& v : list) {
    auto old = previous.find(v.Key());
    if (old != previous.end() && old->second->HasMedia && v.HasMedia && old->second->Device == v.Device &&
        old->second->MountPoint == v.MountPoint) {
      v.Label = old->second->Label;
      v.Serial = old->second->Serial;
      if (v.MountPoint.empty()) v.FileSystem = old->second->FileSystem;
      continue;
    }
    if (!v.HasMedia) continue;
    if (v.DriveType == DRIVE_CDROM) {
      String label, fs;
      DWORD serial = 0;
      if (ReadDiscLabel(v.Device, label, serial, fs)) {
        v.Label = label;
        v.Serial = serial;
        if (v.MountPoint.empty()) v.FileSystem = fs;
      }
    }
    if (v.Label.empty()) v.Label = LabelFromByLabel(root, v.Device);
    if (v.Label.empty() && !v.MountPoint.empty() && (v.DriveType == DRIVE_CDROM || v.DriveType == DRIVE_REMOVABLE) &&
        (HasPrefixDir(v.MountPoint, "/media") || HasPrefixDir(v.MountPoint, "/run/media")))
      v.Label = ExtractFileName(v.MountPoint);  // udisks names the mount point after the label
    v.Label = CleanVolumeLabel(v.Label);
    if (v.Serial == 0 && !v.MountPoint.empty()) v.Serial = FsSerial(v.MountPoint);
  }

  // Letters: "/" is C; known volumes keep theirs; the rest get the lowest free one in the
  // order optical drives (by device), then mount points.
  std::stable_sort(list.begin(), list.end(), [](const TVolume& A, const TVolume& B) {
    auto rank = [](const TVolume& V) { return V.MountPoint == "/" && !V.Optical ? 0 : V.Optical ? 1 : 2; };
    if (rank(A) != rank(B)) return rank(A) < rank(B);
    return A.Optical ? A.Device < B.Device : A.MountPoint < B.MountPoint;
  });
  std::set<char> used{'A', 'B', 'C'};
  for (TVolume& v : list)
    if (v.MountPoint == "/" && !v.Optical) v.Letter = 'C';
  for (TVolume& v : list) {
    if (v.Letter) continue;
    auto old = previous.find(v.Key());
    if (old != previous.end() && old->second->Letter && !used.count(old->second->Letter)) {
      v.Letter = old->second->Letter;
      used.insert(v.Letter);
    }
  }
  for (TVolume& v : list) {
    if (v.Letter) continue;
    for (char l = 'D'; l <= 'Z'; ++l) {
      if (!used.count(l)) {
        v.Letter = l;
        used.insert(l);
        break;
      }
    }
  }
  std::stable_sort(list.begin(), list.end(), [](const TVolume& A, const TVolume& B) {
    return (A.Letter ? A.Letter : 127) < (B.Letter ? B.Letter : 127);
  });
  return list;
}

String TVolumeTable::MountTableSign()
{
  const String root = GetRoot();
  if (root == "/") {
    const int pid = qv::os::OwnPid();
    if (FWatchPid != pid) {
      // A child of fork shares its parent's descriptors, and with them the parent's notice of
      // a change: it opens its own (closing its copies leaves the parent's open).
      CloseWatches();
      FWatchPid = pid;
    }
    if (FMountWatch < 0) {
      FMountWatch = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
      ++FMountChanges;  // a fresh descriptor knows of no earlier change: count it as one
    }
    if (FMountWatch >= 0) {
      pollfd watch{FMountWatch, POLLPRI, 0};
      int ready;
      do {
        ready = poll(&watch, 1, 0);
      } while (ready < 0 && errno == EINTR);
      if (ready >= 0 && !(watch.revents & POLLNVAL)) {
        if (watch.revents & (POLLPRI | POLLERR)) ++FMountChanges;
        return "mount table changes " + std::to_string(FMountChanges);
      }
      close(FMountWatch);
      FMountWatch = -1;
    }
  }
  return ReadSmallFile(root + "proc/self/mountinfo", MountTableLimit);
}

void TVolumeTable::ListOpticalDrives(const String& Root, std::vector<String>& Names)
{
  auto Optical = [&](const char* Name) {
    if (std::strncmp(Name, "sr", 2) == 0) Names.push_back(Name);
  };
  if (Root != "/") {
    if (DIR* dir = opendir((Root + "sys/block/").c_str())) {
      while (dirent* d = readdir(dir)) Optical(d->d_name);
      closedir(dir);
    }
    return;
  }
  // The real root's listing stays open for the next check (MountTableSign, called first, gave a
  // child of fork its own); sysfs lists it in one read.
  if (FBlockDir < 0) {
    FBlockDir = open("/sys/block/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FBlockDir < 0) return;
    FBlockOnSysfs = qv::os::IsSysfsFolder(FBlockDir);
    FBlockBuffer.reset(new std::uint64_t[BlockBufferSize / 8]);
  }
  qv::os::ReadFolderNames(FBlockDir, FBlockOnSysfs, Optical, BlockBufferSize, FBlockBuffer.get());
}

String TVolumeTable::ReadChangeSign()
{
  const String root = GetRoot();
  String sign = MountTableSign();
  sign += '\0';
  std::vector<String> optical;
  ListOpticalDrives(root, optical);
  std::sort(optical.begin(), optical.end());
  for (const String& name : optical) sign += name + (OpticalMediaPresent(root + "dev/" + name) ? "+" : "-");
  return sign;
}

void TVolumeTable::ReadNow(String Sign)
{
  // The sign is taken before the table is read: a change in between shows at the next call.
  std::vector<TVolume> fresh = ReadVolumes(Snapshot());
  FSign = std::move(Sign);
  FReadAt = std::chrono::steady_clock::now();
  FRead = true;
  std::lock_guard<std::mutex> lock(FLock);
  FVolumes = std::move(fresh);
}

void TVolumeTable::Refresh()
{
  std::lock_guard<std::mutex> refresh(FRefreshLock);
  ReadNow(ReadChangeSign());
}

void TVolumeTable::RefreshIfChanged()
{
  std::lock_guard<std::mutex> refresh(FRefreshLock);
  String sign = ReadChangeSign();
  if (FRead && sign == FSign && std::chrono::steady_clock::now() - FReadAt < FMaxAge) return;
  ReadNow(std::move(sign));
}

std::vector<TVolume> TVolumeTable::Snapshot() const
{
  std::lock_guard<std::mutex> lock(FLock);
  return FVolumes;
}

bool TVolumeTable::FindLetter(char Letter, TVolume& Volume) const
{
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(Letter)));
  std::lock_guard<std::mutex> lock(FLock);
  for (const TVolume& v : FVolumes) {
    if (v.Letter && v.Letter == upper) {
      Volume = v;
      return true;
    }
  }
  return false;
}

bool TVolumeTable::FindRoot(const String& Path, TVolume& Volume) const
{
  char letter = 0;
  String rest;
  if (SplitDriveLetterPath(Path, letter, rest)) return rest.empty() && FindLetter(letter, Volume);
  String p = Path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return false;
  std::lock_guard<std::mutex> lock(FLock);
  for (const TVolume& v : FVolumes) {
    if (!v.MountPoint.empty() && v.MountPoint == p) {
      Volume = v;
      return true;
    }
  }
  return false;
}

bool TVolumeTable::FindContaining(const String& Path, TVolume& Volume) const
{
  char letter = 0;
  String rest;
  if (SplitDriveLetterPath(Path, letter, rest)) return FindLetter(letter, Volume);
  const String& p = Path;
  if (p.empty() || p[0] != '/') return false;
  std::lock_guard<std::mutex> lock(FLock);
  const TVolume* best = nullptr;
  for (const TVolume& v : FVolumes) {
    if (v.MountPoint.empty()) continue;
    const bool inside = v.MountPoint == "/" || HasPrefixDir(p, v.MountPoint);
    if (inside && (!best || v.MountPoint.size() > best->MountPoint.size())) best = &v;
  }
  if (!best) return false;
  Volume = *best;
  return true;
}

DWORD TVolumeTable::LogicalDrives() const
{
  std::lock_guard<std::mutex> lock(FLock);
  DWORD mask = 0;
  for (const TVolume& v : FVolumes)
    if (v.Letter >= 'A' && v.Letter <= 'Z') mask |= 1u << (v.Letter - 'A');
  return mask;
}

TVolumeTable& Volumes()
{
  static TVolumeTable table("/");
  return table;
}
