// Small ISO 9660 disc images made in memory, for the tests of what a disc image holds: the
// volume descriptor at sector 16, the set terminator at 17, the root directory at 18, one
// sector for each folder of the root after it, then each file's data from a sector of its own.
// Files lie in the root or in a folder of the root ("VIDEO_TS/VIDEO_TS.IFO"); names are written
// as given, a file's with the version ";1".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvtest {

struct TIsoFile {
  std::string Path;  // "NAME.EXT" or "FOLDER/NAME.EXT"
  std::string Data;
};

// The first bytes of a DVD's video manager file (VIDEO_TS.IFO) and of a title set's.
inline std::string DvdVideoManagerBytes() { return "DVDVIDEO-VMG" + std::string(2036, '\0'); }
inline std::string DvdTitleSetBytes() { return "DVDVIDEO-VTS" + std::string(2036, '\0'); }

namespace isoimage {

inline void Both32(std::string& S, std::size_t At, std::uint32_t V)
{
  for (int I = 0; I < 4; ++I) {
    S[At + I] = static_cast<char>((V >> (8 * I)) & 0xFF);
    S[At + 7 - I] = static_cast<char>((V >> (8 * I)) & 0xFF);
  }
}

inline std::string Record(const std::string& Name, std::uint32_t Extent, std::uint32_t Size, bool Folder)
{
  std::string R(33 + Name.size() + ((Name.size() + 1) % 2), '\0');
  R[0] = static_cast<char>(R.size());
  Both32(R, 2, Extent);
  Both32(R, 10, Size);
  R[25] = Folder ? 2 : 0;
  R[28] = 1;  // volume sequence number, both byte orders
  R[31] = 1;
  R[32] = static_cast<char>(Name.size());
  R.replace(33, Name.size(), Name);
  return R;
}

}  // namespace isoimage

inline std::string IsoImage(const std::vector<TIsoFile>& Files, const std::string& Label = "DISC")
{
  using namespace isoimage;
  constexpr std::uint32_t S = 2048;
  std::vector<std::string> Folders;
  std::map<std::string, std::vector<const TIsoFile*>> InFolder;  // "" is the root
  for (const TIsoFile& F : Files) {
    const auto Slash = F.Path.find('/');
    const std::string Folder = Slash == std::string::npos ? "" : F.Path.substr(0, Slash);
    if (!Folder.empty() && InFolder.find(Folder) == InFolder.end()) Folders.push_back(Folder);
    InFolder[Folder].push_back(&F);
  }
  std::uint32_t Next = 19 + static_cast<std::uint32_t>(Folders.size());
  std::map<const TIsoFile*, std::uint32_t> Extent;
  for (const TIsoFile& F : Files) {
    Extent[&F] = Next;
    Next += static_cast<std::uint32_t>((F.Data.size() + S - 1) / S) + (F.Data.empty() ? 1 : 0);
  }
  std::string Image(std::size_t(Next) * S, '\0');
  auto Directory = [&](const std::string& Folder, std::uint32_t Self, std::uint32_t Parent) {
    std::string D = Record(std::string(1, '\0'), Self, S, true) + Record(std::string(1, '\1'), Parent, S, true);
    if (Folder.empty())
      for (std::size_t I = 0; I < Folders.size(); ++I) D += Record(Folders[I], 19 + static_cast<std::uint32_t>(I), S, true);
    for (const TIsoFile* F : InFolder[Folder]) {
      const std::string Name = F->Path.substr(F->Path.find('/') == std::string::npos ? 0 : F->Path.find('/') + 1);
      D += Record(Name + ";1", Extent[F], static_cast<std::uint32_t>(F->Data.size()), false);
    }
    Image.replace(std::size_t(Self) * S, D.size(), D);
  };
  Directory("", 18, 18);
  for (std::size_t I = 0; I < Folders.size(); ++I) Directory(Folders[I], 19 + static_cast<std::uint32_t>(I), 18);
  for (const TIsoFile& F : Files) Image.replace(std::size_t(Extent[&F]) * S, F.Data.size(), F.Data);

  std::string Pvd(S, '\0');
  Pvd[0] = 1;
  Pvd.replace(1, 5, "CD001");
  Pvd[6] = 1;
  Pvd.replace(40, 32, (Label + std::string(32, ' ')).substr(0, 32));
  Both32(Pvd, 80, Next);
  Pvd[120] = 1;  // volume set size and sequence number
  Pvd[123] = 1;
  Pvd[124] = 1;
  Pvd[127] = 1;
  Pvd[128] = 0x00;  // logical block size 2048, both byte orders
  Pvd[129] = 0x08;
  Pvd[130] = 0x08;
  Pvd[131] = 0x00;
  const std::string Root = Record(std::string(1, '\0'), 18, S, true);
  Pvd.replace(156, Root.size(), Root);
  Image.replace(16 * S, S, Pvd);
  std::string End(S, '\0');
  End[0] = static_cast<char>(255);
  End.replace(1, 5, "CD001");
  End[6] = 1;
  Image.replace(17 * S, S, End);
  return Image;
}

// A DVD-Video disc's folder as an image: the video manager and one title set.
inline std::string DvdVideoIsoImage(const std::string& Label = "DISC")
{
  return IsoImage({{"VIDEO_TS/VIDEO_TS.IFO", DvdVideoManagerBytes()},
                   {"VIDEO_TS/VTS_01_0.IFO", DvdTitleSetBytes()},
                   {"VIDEO_TS/VTS_01_1.VOB", std::string(4096, '\0')}},
                  Label);
}

}  // namespace qvtest
