/*
 * Tells whether a disc image is unreadable, a plain file system or a DVD-Video disc by walking its
 * ISO 9660 or UDF structures sector by sector. Every read goes through TImage, which forwards to
 * the caller's sector reader and refuses once its read budget is spent. The ISO and UDF paths each
 * locate the root directory, parse its records into entries with upper-cased names, look up the
 * folder VIDEO_TS and then the file VIDEO_TS.IFO, and test that file's first bytes.
 * ReadDiscImageContent tries ISO first and UDF second, and DiscImageContent supplies a reader over
 * a regular file.
 */
#include "platform/os/DiscImageFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t SectorSize = DiscImageSectorSize;
// Caps a directory's bytes, so a record claiming a huge size still costs at most 128 sector reads.
constexpr std::uint64_t MaxDirectoryBytes = 256 * 1024;
// The read budget of one TImage; once it is reached, a refused read looks to callers like a
// missing sector.
constexpr int MaxSectorReads = 1024;
// Caps the descriptor scan in both file systems: ISO sectors 16 to 79, and the first 64 sectors of
// the UDF main sequence.
constexpr std::uint32_t MaxDescriptorSectors = 64;

using TSector = std::array<unsigned char, SectorSize>;

// Little-endian readers: bytes {0x34, 0x12} give 0x1234, and Le64 joins two Le32 halves with the
// low half first.
std::uint16_t Le16(const unsigned char* P) { return static_cast<std::uint16_t>(P[0] | (P[1] << 8)); }

std::uint32_t Le32(const unsigned char* P)
{
  return static_cast<std::uint32_t>(P[0]) | (static_cast<std::uint32_t>(P[1]) << 8) |
         (static_cast<std::uint32_t>(P[2]) << 16) | (static_cast<std::uint32_t>(P[3]) << 24);
}

std::uint64_t Le64(const unsigned char* P)
{
  return static_cast<std::uint64_t>(Le32(P)) | (static_cast<std::uint64_t>(Le32(P + 4)) << 32);
}

// Only a-z change, so bytes beyond ASCII pass through and are then compared byte for byte.
String UpperAscii(String S)
{
  for (char& C : S)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return S;
}

// The image with a budget of sector reads.
class TImage {
public:
  // Keeps a reference to Read, so the reader must outlive the TImage.
  explicit TImage(const TImageSectorReader& Read) : FRead(Read) {}

  bool Sector(std::uint64_t Number, TSector& Buffer)
  {
    // The count rises before the read, so failed reads also spend budget.
    if (FReads >= MaxSectorReads) return false;
    ++FReads;
    return FRead(Number, Buffer.data());
  }
  // Appends Bytes bytes of the consecutive sectors from First to Out; false when a sector is
  // missing or the budget is spent.
  bool Extent(std::uint64_t First, std::uint64_t Bytes, std::vector<unsigned char>& Out)
  {
    TSector Buffer;
    // Example: Bytes 5000 reads sectors First, First+1 and First+2 and appends 2048, 2048 and 904
    // bytes. Bytes 0 reads nothing and succeeds. On failure Out keeps the sectors already
    // appended.
    for (std::uint64_t Done = 0; Done < Bytes; Done += SectorSize) {
      if (!Sector(First + Done / SectorSize, Buffer)) return false;
      const std::uint64_t Take = Bytes - Done < SectorSize ? Bytes - Done : SectorSize;
      Out.insert(Out.end(), Buffer.begin(), Buffer.begin() + static_cast<std::ptrdiff_t>(Take));
    }
    return true;
  }

private:
  const TImageSectorReader& FRead;
  int FReads = 0;
};

bool IsVideoManager(const unsigned char* Data, std::size_t Size)
{
  static const char Mark[] = "DVDVIDEO-VMG";
  // Needs at least the 12 bytes of the mark, so a shorter file is never a video manager.
  return Size >= sizeof(Mark) - 1 && std::memcmp(Data, Mark, sizeof(Mark) - 1) == 0;
}

// ---- ISO 9660 ----

struct TIsoEntry {
  String Name;  // upper case, without the version
  bool Folder = false;
  std::uint64_t Extent = 0;
  std::uint32_t Size = 0;
};

// The entries of a directory's data. A record never crosses a sector: a zero length ends the
// sector's records, and a record that does not fit is the end of them too.
std::vector<TIsoEntry> IsoEntries(const std::vector<unsigned char>& Data)
{
  std::vector<TIsoEntry> Entries;
  for (std::size_t Start = 0; Start < Data.size(); Start += SectorSize) {
    const std::size_t End = Start + SectorSize < Data.size() ? Start + SectorSize : Data.size();
    for (std::size_t At = Start; At < End;) {
      const std::size_t Length = Data[At];
      // A length under 34 or a record running past its sector ends this sector only; the outer
      // loop goes on at the next sector.
      if (Length < 34 || At + Length > End) break;
      const std::size_t NameLength = Data[At + 32];
      // Skips a record whose name overflows it, and the one-byte names 0 and 1 that stand for the
      // directory itself and its parent.
      if (33 + NameLength <= Length && !(NameLength == 1 && Data[At + 33] <= 1)) {
        TIsoEntry E;
        E.Name.assign(reinterpret_cast<const char*>(&Data[At + 33]), NameLength);
        // Example: "VIDEO_TS.IFO;1" becomes "VIDEO_TS.IFO", and "README.;1" becomes "README".
        const auto Version = E.Name.find(';');
        if (Version != String::npos) E.Name.erase(Version);
        if (!E.Name.empty() && E.Name.back() == '.') E.Name.pop_back();
        E.Name = UpperAscii(E.Name);
        E.Folder = (Data[At + 25] & 2) != 0;
        // Adds the extended attribute length at byte 1 to the location at byte 2, so Extent is the
        // data's first sector.
        E.Extent = static_cast<std::uint64_t>(Le32(&Data[At + 2])) + Data[At + 1];
        E.Size = Le32(&Data[At + 10]);
        Entries.push_back(E);
      }
      At += Length;
    }
  }
  return Entries;
}

bool IsoDirectory(TImage& Image, std::uint64_t Extent, std::uint32_t Size, std::vector<TIsoEntry>& Entries)
{
  std::vector<unsigned char> Data;
  // Example: a 1 MiB directory is read only to its first 256 KiB, so later entries are not seen; a
  // size of 0 fails.
  const std::uint64_t Bytes = Size < MaxDirectoryBytes ? Size : MaxDirectoryBytes;
  if (Bytes == 0 || !Image.Extent(Extent, Bytes, Data)) return false;
  Entries = IsoEntries(Data);
  return true;
}

const TIsoEntry* FindIso(const std::vector<TIsoEntry>& Entries, const char* Name, bool Folder)
{
  for (const TIsoEntry& E : Entries)
    if (E.Folder == Folder && E.Name == Name) return &E;
  return nullptr;
}

TDiscImageContent IsoContent(TImage& Image)
{
  TSector S;
  bool Primary = false;
  // The volume descriptors from sector 16 up to the set terminator.
  for (std::uint64_t N = 16; N < 16 + MaxDescriptorSectors && !Primary; ++N) {
    // A missing sector, a sector without "CD001", or the set terminator (type 255) before a
    // primary descriptor means no ISO file system.
    if (!Image.Sector(N, S) || std::memcmp(&S[1], "CD001", 5) != 0 || S[0] == 255) return TDiscImageContent::Unknown;
    // The loop ends once type 1 is found, leaving S holding the primary descriptor for the steps
    // below.
    Primary = S[0] == 1;
  }
  // Only a 2048-byte logical block is handled, since block numbers are used as sector numbers.
  if (!Primary || Le16(&S[128]) != SectorSize) return TDiscImageContent::Unknown;
  const unsigned char* Root = &S[156];
  std::vector<TIsoEntry> Entries;
  if (Root[0] < 34 || !IsoDirectory(Image, Le32(Root + 2) + static_cast<std::uint64_t>(Root[1]), Le32(Root + 10), Entries))
    return TDiscImageContent::Unknown;
  const TIsoEntry* VideoTs = FindIso(Entries, "VIDEO_TS", true);
  // A readable root without VIDEO_TS is a plain file system, as is every failure below.
  if (!VideoTs) return TDiscImageContent::Files;
  std::vector<TIsoEntry> Video;
  if (!IsoDirectory(Image, VideoTs->Extent, VideoTs->Size, Video)) return TDiscImageContent::Files;
  const TIsoEntry* Ifo = FindIso(Video, "VIDEO_TS.IFO", false);
  if (!Ifo || !Image.Sector(Ifo->Extent, S)) return TDiscImageContent::Files;
  // Compares at most the file's size, so an IFO shorter than 12 bytes is Files.
  return IsVideoManager(S.data(), Ifo->Size < SectorSize ? Ifo->Size : SectorSize) ? TDiscImageContent::DvdVideo
                                                                                     : TDiscImageContent::Files;
}

// ---- UDF ----

// A descriptor tag's identifier when its checksum holds, else -1.
int UdfTag(const unsigned char* P)
{
  // Sums the 16 tag bytes except the checksum byte itself, modulo 256; the identifier is the
  // 16-bit value at bytes 0-1.
  unsigned Sum = 0;
  for (int I = 0; I < 16; ++I)
    if (I != 4) Sum += P[I];
  if ((Sum & 0xFF) != P[4]) return -1;
  return Le16(P);
}

struct TUdfEntry {
  String Name;  // upper case; a character beyond ASCII is "?"
  bool Folder = false;
  std::uint32_t Block = 0;  // the file entry's logical block within the partition
};

// The data of the file whose (extended) file entry is at Block, at most MaxBytes of it.
bool UdfFileData(TImage& Image, std::uint64_t PartitionStart, std::uint32_t Block, std::uint64_t MaxBytes,
                 std::vector<unsigned char>& Data)
{
  TSector S;
  if (!Image.Sector(PartitionStart + Block, S)) return false;
  const int Tag = UdfTag(S.data());
  std::uint32_t Attributes = 0, Descriptors = 0, Base = 0;
  // The two entry layouts differ only in where the attribute and descriptor lengths sit; Base is
  // where the attributes start.
  if (Tag == 261) {
    Attributes = Le32(&S[168]);
    Descriptors = Le32(&S[172]);
    Base = 176;
  } else if (Tag == 266) {
    Attributes = Le32(&S[208]);
    Descriptors = Le32(&S[212]);
    Base = 216;
  } else {
    return false;
  }
  // Each length is checked alone first so their sum cannot wrap before the bound check.
  if (Attributes > SectorSize || Descriptors > SectorSize || Base + Attributes + Descriptors > SectorSize) return false;
  const std::uint64_t Length = Le64(&S[56]);
  // Example: a 10000-byte directory read with MaxBytes 262144 wants 10000; a 4 GiB file read with
  // MaxBytes 2048 wants 2048.
  std::uint64_t Want = Length < MaxBytes ? Length : MaxBytes;
  const unsigned char* Ad = &S[Base + Attributes];
  // The low three bits of the 16-bit flags at byte 34 choose the storage: 0 gives 8-byte
  // descriptors, 1 gives 16-byte ones, 3 gives data inside the entry, and any other value fails.
  const int Kind = Le16(&S[16 + 18]) & 7;
  if (Kind == 3) {  // the data within the entry
    const std::uint64_t Take = Want < Descriptors ? Want : Descriptors;
    Data.insert(Data.end(), Ad, Ad + Take);
    return true;
  }
  const std::uint32_t AdSize = Kind == 0 ? 8 : Kind == 1 ? 16 : 0;
  if (AdSize == 0) return false;
  for (std::uint32_t At = 0; At + AdSize <= Descriptors && Want > 0; At += AdSize) {
    const std::uint32_t Word = Le32(Ad + At);
    // The low 30 bits are the extent's length in bytes, and the top two its kind.
    const std::uint32_t Bytes = Word & 0x3FFFFFFF;
    if (Bytes == 0 || (Word >> 30) != 0) break;  // the end, or space not recorded or a continuation
    // Example: two 6000-byte extents with Want 10000 read 6000 and then 4000 bytes.
    const std::uint64_t Take = Bytes < Want ? Bytes : Want;
    if (!Image.Extent(PartitionStart + Le32(Ad + At + 4), Take, Data)) return false;
    Want -= Take;
  }
  // True even when descriptors end early, so Data may be shorter than the file.
  return true;
}

std::vector<TUdfEntry> UdfEntries(const std::vector<unsigned char>& Data)
{
  std::vector<TUdfEntry> Entries;
  // 38 bytes is the fixed part of an identifier record; a bad tag or a record past the data ends
  // the list.
  for (std::size_t At = 0; At + 38 <= Data.size();) {
    if (UdfTag(&Data[At]) != 257) break;
    const unsigned Characteristics = Data[At + 18];
    const std::size_t NameLength = Data[At + 19];
    const std::size_t Use = Le16(&Data[At + 36]);
    // Records are padded to 4 bytes: Use 0 with a 13-byte name gives 51, rounded up to 52.
    const std::size_t Total = (38 + Use + NameLength + 3) / 4 * 4;
    if (At + 38 + Use + NameLength > Data.size()) break;
    if ((Characteristics & (4 | 8)) == 0 && NameLength > 1) {  // neither deleted nor the parent
      const unsigned char* Name = &Data[At + 38 + Use];
      TUdfEntry E;
      // The first name byte selects 8-bit or 16-bit characters; any other value leaves the name
      // empty.
      if (Name[0] == 8) {
        for (std::size_t I = 1; I < NameLength; ++I) E.Name += Name[I] < 0x80 ? static_cast<char>(Name[I]) : '?';
      } else if (Name[0] == 16) {
        // 16-bit characters are high byte first: only a zero high byte with an ASCII low byte
        // keeps its character.
        for (std::size_t I = 1; I + 1 < NameLength; I += 2)
          E.Name += Name[I] == 0 && Name[I + 1] < 0x80 ? static_cast<char>(Name[I + 1]) : '?';
      }
      E.Name = UpperAscii(E.Name);
      E.Folder = (Characteristics & 2) != 0;
      E.Block = Le32(&Data[At + 24]);
      Entries.push_back(E);
    }
    At += Total;
  }
  return Entries;
}

const TUdfEntry* FindUdf(const std::vector<TUdfEntry>& Entries, const char* Name, bool Folder)
{
  for (const TUdfEntry& E : Entries)
    if (E.Folder == Folder && E.Name == Name) return &E;
  return nullptr;
}

bool UdfDirectory(TImage& Image, std::uint64_t PartitionStart, std::uint32_t Block, std::vector<TUdfEntry>& Entries)
{
  std::vector<unsigned char> Data;
  if (!UdfFileData(Image, PartitionStart, Block, MaxDirectoryBytes, Data)) return false;
  Entries = UdfEntries(Data);
  return true;
}

TDiscImageContent UdfContent(TImage& Image)
{
  TSector S;
  // The anchor at sector 256 points at the main volume descriptor sequence.
  if (!Image.Sector(256, S) || UdfTag(S.data()) != 2) return TDiscImageContent::Unknown;
  // The main sequence's length in bytes and its first sector; a length of 32768 scans 16 sectors.
  const std::uint32_t Length = Le32(&S[16]), Location = Le32(&S[20]);
  const std::uint32_t Count = Length / SectorSize < MaxDescriptorSectors ? Length / SectorSize : MaxDescriptorSectors;
  bool Partition = false, Volume = false;
  std::uint64_t PartitionStart = 0;
  std::uint32_t FileSetBlock = 0;
  // Stops once both descriptors are found and keeps the first of each kind.
  for (std::uint32_t I = 0; I < Count && !(Partition && Volume); ++I) {
    if (!Image.Sector(static_cast<std::uint64_t>(Location) + I, S)) break;
    const int Tag = UdfTag(S.data());
    if (Tag == 8 || Tag < 0) break;  // the terminating descriptor, or none
    if (Tag == 5 && !Partition) {
      PartitionStart = Le32(&S[188]);
      Partition = true;
    } else if (Tag == 6 && !Volume) {
      // Only 2048-byte logical blocks are handled.
      if (Le32(&S[212]) != SectorSize) return TDiscImageContent::Unknown;
      FileSetBlock = Le32(&S[252]);
      Volume = true;
    }
  }
  if (!Partition || !Volume) return TDiscImageContent::Unknown;
  // The file set descriptor gives the root directory's file entry block at byte 404.
  if (!Image.Sector(PartitionStart + FileSetBlock, S) || UdfTag(S.data()) != 256) return TDiscImageContent::Unknown;
  std::vector<TUdfEntry> Root;
  if (!UdfDirectory(Image, PartitionStart, Le32(&S[404]), Root)) return TDiscImageContent::Unknown;
  const TUdfEntry* VideoTs = FindUdf(Root, "VIDEO_TS", true);
  std::vector<TUdfEntry> Video;
  // From here the root was readable, so every failure gives Files rather than Unknown.
  if (!VideoTs || !UdfDirectory(Image, PartitionStart, VideoTs->Block, Video)) return TDiscImageContent::Files;
  const TUdfEntry* Ifo = FindUdf(Video, "VIDEO_TS.IFO", false);
  std::vector<unsigned char> Head;
  if (!Ifo || !UdfFileData(Image, PartitionStart, Ifo->Block, SectorSize, Head)) return TDiscImageContent::Files;
  return IsVideoManager(Head.data(), Head.size()) ? TDiscImageContent::DvdVideo : TDiscImageContent::Files;
}

}  // namespace

TDiscImageContent ReadDiscImageContent(const TImageSectorReader& Read)
{
  // Each file system gets its own TImage and so its own count of 1024 reads.
  TImage Iso(Read);
  const TDiscImageContent FromIso = IsoContent(Iso);
  if (FromIso == TDiscImageContent::DvdVideo) return FromIso;
  // An image may carry both file systems (a DVD-Video image does); either may name the files.
  TImage Udf(Read);
  const TDiscImageContent FromUdf = UdfContent(Udf);
  // Example: ISO Files and UDF DvdVideo give DvdVideo; ISO Files and UDF Unknown give Files.
  if (FromUdf != TDiscImageContent::Unknown) return FromUdf;
  return FromIso;
}

TDiscImageContent DiscImageContent(const String& Path)
{
  // Without blocking: a named pipe given as an image must not hold the caller.
  const int Fd = open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return TDiscImageContent::Unknown;
  struct stat St {};
  TDiscImageContent Content = TDiscImageContent::Unknown;
  // Only regular files are read; a pipe, device or folder stays Unknown.
  if (fstat(Fd, &St) == 0 && S_ISREG(St.st_mode)) {
    // Whole sectors only: a 5000-byte file has 2 sectors, and its last 904 bytes are never read.
    const std::uint64_t Sectors = static_cast<std::uint64_t>(St.st_size) / SectorSize;
    Content = ReadDiscImageContent([Fd, Sectors](std::uint64_t Sector, unsigned char* Buffer) {
      if (Sector >= Sectors) return false;
      // A short read or an error counts as a missing sector.
      const ssize_t N = pread(Fd, Buffer, SectorSize, static_cast<off_t>(Sector * SectorSize));
      return N == static_cast<ssize_t>(SectorSize);
    });
  }
  close(Fd);
  return Content;
}
