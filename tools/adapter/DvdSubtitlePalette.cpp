// The colours of a DVD title's subtitles (see DvdSubtitlePalette.h).
#include "tools/adapter/DvdSubtitlePalette.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace qv::tools {

namespace {

constexpr std::size_t Sector = 2048;
// No information file comes near this: a larger "file" is no DVD's.
constexpr std::uintmax_t MostIfoBytes = 64u << 20;

// Big-endian numbers of an information file; false where the file ends before them.
bool Be16(const std::string& D, std::size_t At, unsigned& V)
{
  if (At + 2 > D.size()) return false;
  V = (static_cast<unsigned char>(D[At]) << 8) | static_cast<unsigned char>(D[At + 1]);
  return true;
}

bool Be32(const std::string& D, std::size_t At, std::uint32_t& V)
{
  unsigned Hi = 0, Lo = 0;
  if (!Be16(D, At, Hi) || !Be16(D, At + 2, Lo)) return false;
  V = (static_cast<std::uint32_t>(Hi) << 16) | Lo;
  return true;
}

std::uint32_t Le32(const unsigned char* P)
{
  return P[0] | (static_cast<std::uint32_t>(P[1]) << 8) | (static_cast<std::uint32_t>(P[2]) << 16) |
         (static_cast<std::uint32_t>(P[3]) << 24);
}

// Bytes [At, At + Size) of the file or drive Path; false where they are not all there.
bool ReadBytes(const std::string& Path, std::uint64_t At, std::size_t Size, std::string& Bytes)
{
  std::ifstream In(Path, std::ios::binary);
  if (!In) return false;
  Bytes.assign(Size, '\0');
  In.seekg(static_cast<std::streamoff>(At));
  return In && In.read(Bytes.data(), static_cast<std::streamsize>(Size)) && In.gcount() == static_cast<std::streamsize>(Size);
}

bool SameNameNoCase(const std::string& A, const std::string& B)
{
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) { return std::toupper(static_cast<unsigned char>(X)) == std::toupper(static_cast<unsigned char>(Y)); });
}

// The file Name in the folder Folder, whatever the case of its letters; "" where there is none.
std::string FileInFolder(const std::filesystem::path& Folder, const std::string& Name)
{
  std::error_code Ec;
  for (std::filesystem::directory_iterator It(Folder, Ec), End; !Ec && It != End; It.increment(Ec))
    if (SameNameNoCase(It->path().filename().string(), Name)) return It->path().string();
  return std::string();
}

// An ISO 9660 directory's entry named Name (case aside, its ";1" version aside): its first sector
// and size. False where there is none.
bool IsoEntry(const std::string& Image, std::uint32_t DirSector, std::uint32_t DirSize, const std::string& Name,
              std::uint32_t& EntrySector, std::uint32_t& EntrySize)
{
  std::string Dir;
  if (DirSize > (4u << 20) || !ReadBytes(Image, std::uint64_t{DirSector} * Sector, DirSize, Dir)) return false;
  for (std::size_t At = 0; At < Dir.size();) {
    const auto* R = reinterpret_cast<const unsigned char*>(Dir.data() + At);
    const std::size_t Length = R[0];
    // Records never cross a sector: a 0 length is the rest of the sector unused.
    if (Length == 0) {
      At = (At / Sector + 1) * Sector;
      continue;
    }
    if (Length < 34 || At + Length > Dir.size() || 33u + R[32] > Length) return false;
    std::string Entry(reinterpret_cast<const char*>(R + 33), R[32]);
    Entry = Entry.substr(0, Entry.find(';'));
    if (SameNameNoCase(Entry, Name)) {
      EntrySector = Le32(R + 2);
      EntrySize = Le32(R + 10);
      return true;
    }
    At += Length;
  }
  return false;
}

// The file VIDEO_TS/Name of the disc Device (a folder or an image), at most MostIfoBytes.
bool ReadDiscFile(const std::string& Device, const std::string& Name, std::string& Bytes, std::string& Why)
{
  std::error_code Ec;
  if (std::filesystem::is_directory(Device, Ec)) {
    std::string Path = FileInFolder(Device, Name);
    if (Path.empty()) {
      const std::string Folder = FileInFolder(Device, "VIDEO_TS");
      if (!Folder.empty()) Path = FileInFolder(Folder, Name);
    }
    const std::uintmax_t Size = Path.empty() ? 0 : std::filesystem::file_size(Path, Ec);
    if (Path.empty() || Ec || Size > MostIfoBytes || !ReadBytes(Path, 0, static_cast<std::size_t>(Size), Bytes)) {
      Why = "the disc's file " + Name + " cannot be read";
      return false;
    }
    return true;
  }
  // An image or a drive: the primary volume descriptor at sector 16 names the root folder.
  std::string Volume;
  std::uint32_t Root = 0, RootSize = 0, Folder = 0, FolderSize = 0, File = 0, FileSize = 0;
  if (!ReadBytes(Device, 16 * Sector, Sector, Volume) || Volume[0] != 1 || Volume.compare(1, 5, "CD001") != 0) {
    Why = "the disc's files cannot be read (no ISO 9660 file system)";
    return false;
  }
  const auto* RootRecord = reinterpret_cast<const unsigned char*>(Volume.data() + 156);
  Root = Le32(RootRecord + 2);
  RootSize = Le32(RootRecord + 10);
  if (!IsoEntry(Device, Root, RootSize, "VIDEO_TS", Folder, FolderSize) ||
      !IsoEntry(Device, Folder, FolderSize, Name, File, FileSize) || FileSize > MostIfoBytes ||
      !ReadBytes(Device, std::uint64_t{File} * Sector, FileSize, Bytes)) {
    Why = "the disc's file " + Name + " cannot be read";
    return false;
  }
  return true;
}

// "rrggbb" of a palette entry's Y, Cr, Cb (studio range, as MPEG pictures hold them).
std::string RgbOf(int Y, int Cr, int Cb)
{
  const double L = 1.164 * (Y - 16), R = Cr - 128, B = Cb - 128;
  auto Byte = [](double V) { return static_cast<int>(std::clamp(std::lround(V), 0L, 255L)); };
  char Text[8];
  std::snprintf(Text, sizeof Text, "%02x%02x%02x", Byte(L + 1.596 * R), Byte(L - 0.813 * R - 0.392 * B), Byte(L + 2.017 * B));
  return Text;
}

}  // namespace

int DvdTitleSetOf(const std::string& Manager, int Title)
{
  std::uint32_t Table = 0;
  unsigned Count = 0;
  if (Manager.compare(0, 12, "DVDVIDEO-VMG") != 0 || Title < 1 || !Be32(Manager, 0xC4, Table) ||
      !Be16(Manager, std::size_t{Table} * Sector, Count) || static_cast<unsigned>(Title) > Count)
    return 0;
  const std::size_t Entry = std::size_t{Table} * Sector + 8 + 12 * static_cast<std::size_t>(Title - 1);
  return Entry + 12 <= Manager.size() ? static_cast<unsigned char>(Manager[Entry + 6]) : 0;
}

std::string DvdPaletteFromIfo(const std::string& Manager, const std::string& TitleSet, int Title, std::string& Why)
{
  Why = "the title's subtitle colours cannot be read from the disc";
  std::uint32_t Table = 0, Chapters = 0, TitleChapters = 0, Chains = 0, Chain = 0;
  unsigned Number = 0, Count = 0, ChainNumber = 0;
  if (DvdTitleSetOf(Manager, Title) == 0 || TitleSet.compare(0, 12, "DVDVIDEO-VTS") != 0 || !Be32(Manager, 0xC4, Table))
    return std::string();
  // The title's number in its title set.
  const std::size_t Entry = std::size_t{Table} * Sector + 8 + 12 * static_cast<std::size_t>(Title - 1);
  Number = static_cast<unsigned char>(Manager[Entry + 7]);
  // The program chain of its first chapter, and that chain's palette.
  if (!Be32(TitleSet, 0xC8, Chapters) || !Be16(TitleSet, std::size_t{Chapters} * Sector, Count) || Number < 1 ||
      Number > Count || !Be32(TitleSet, std::size_t{Chapters} * Sector + 8 + 4 * (Number - 1), TitleChapters) ||
      !Be16(TitleSet, std::size_t{Chapters} * Sector + TitleChapters, ChainNumber) || !Be32(TitleSet, 0xCC, Chains) ||
      !Be16(TitleSet, std::size_t{Chains} * Sector, Count) || ChainNumber < 1 || ChainNumber > Count ||
      !Be32(TitleSet, std::size_t{Chains} * Sector + 8 + 8 * (ChainNumber - 1) + 4, Chain))
    return std::string();
  const std::size_t Palette = std::size_t{Chains} * Sector + Chain + 0xA4;
  if (Palette + 64 > TitleSet.size()) return std::string();
  std::string Colours;
  for (std::size_t I = 0; I < 16; ++I) {
    const auto* E = reinterpret_cast<const unsigned char*>(TitleSet.data() + Palette + 4 * I);
    Colours += (I ? "," : "") + RgbOf(E[1], E[2], E[3]);
  }
  Why.clear();
  return Colours;
}

std::string DvdSubtitlePalette(const std::string& Device, int Title, std::string& Why)
{
  std::string Manager, TitleSet;
  if (!ReadDiscFile(Device, "VIDEO_TS.IFO", Manager, Why)) return std::string();
  const int Set = DvdTitleSetOf(Manager, Title);
  if (Set == 0) {
    Why = "the disc holds no title " + std::to_string(Title);
    return std::string();
  }
  char Name[16];
  std::snprintf(Name, sizeof Name, "VTS_%02d_0.IFO", Set);
  if (!ReadDiscFile(Device, Name, TitleSet, Why)) return std::string();
  return DvdPaletteFromIfo(Manager, TitleSet, Title, Why);
}

}  // namespace qv::tools
