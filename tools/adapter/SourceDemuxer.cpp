// Choosing mencoder's demuxer from the source's bytes (see SourceDemuxer.h).
#include "tools/adapter/SourceDemuxer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace qv::tools {

namespace {

std::uint32_t Le32(const char* P)
{
  const auto* U = reinterpret_cast<const unsigned char*>(P);
  return U[0] | (U[1] << 8) | (U[2] << 16) | (static_cast<std::uint32_t>(U[3]) << 24);
}

// "00dc", "01db": a stream's compressed or uncompressed pictures.
bool IsVideoChunkId(const char* Id)
{
  auto Digit = [](char C) { return C >= '0' && C <= '9'; };
  return Digit(Id[0]) && Digit(Id[1]) && Id[2] == 'd' && (Id[3] == 'c' || Id[3] == 'b');
}

// The chunks of the list from Begin to End: an empty video chunk anywhere in it (nested "rec "
// lists included). Walked in one pass without recursion: the ends of the lists the walk is in
// are kept, each at most the end of the list around it. At most Budget chunk headers are read.
bool ListHasEmptyVideoChunk(std::ifstream& In, std::uint64_t Begin, std::uint64_t End, long& Budget)
{
  std::vector<std::uint64_t> Ends{End};
  std::uint64_t At = Begin, Position = ~std::uint64_t(0);
  char Header[8];
  while (!Ends.empty() && Budget-- > 0) {
    if (At + 8 > Ends.back()) {
      // The list ends here: the walk goes on after it, in the list around it.
      At = Ends.back() + (Ends.back() & 1);
      Ends.pop_back();
      continue;
    }
    // Chunks that follow each other are read without a seek (a seek drops what was read ahead).
    if (At != Position) In.seekg(static_cast<std::streamoff>(At));
    if (!In.read(Header, 8)) return false;
    Position = At + 8;
    const std::uint64_t Size = Le32(Header + 4);
    if (std::string(Header, 4) == "LIST" && Size >= 4) {
      Ends.push_back(std::min(At + 8 + Size, Ends.back()));
      In.ignore(4);  // the list's type
      At = Position = At + 12;
      continue;
    }
    if (IsVideoChunkId(Header) && Size == 0) return true;
    At += 8 + Size + (Size & 1);
  }
  return false;
}

// An empty video chunk among the index's Size bytes at At: entries of 16 bytes (chunk id,
// flags, offset, size), read a block at a time.
bool IndexHasEmptyVideoChunk(std::ifstream& In, std::uint64_t At, std::uint64_t Size)
{
  constexpr std::size_t EntriesPerBlock = 4096;
  std::vector<char> Block(16 * EntriesPerBlock);
  In.seekg(static_cast<std::streamoff>(At));
  for (std::uint64_t Left = Size - Size % 16; Left > 0;) {
    const std::size_t Want = static_cast<std::size_t>(std::min<std::uint64_t>(Left, Block.size()));
    In.read(Block.data(), static_cast<std::streamsize>(Want));
    const std::size_t Got = static_cast<std::size_t>(In.gcount());
    for (std::size_t E = 0; E + 16 <= Got; E += 16)
      if (IsVideoChunkId(Block.data() + E) && Le32(Block.data() + E + 12) == 0) return true;
    if (Got < Want) break;
    Left -= Want;
  }
  return false;
}

}  // namespace

TAviVideoChunks ReadAviVideoChunks(const std::string& File)
{
  std::ifstream In(File, std::ios::binary);
  char Header[12];
  if (!In || !In.read(Header, 12) || std::string(Header, 4) != "RIFF" || std::string(Header + 8, 4) != "AVI ")
    return TAviVideoChunks::NotAvi;
  // What the headers announce is read only as far as the file goes.
  std::error_code Error;
  const std::uint64_t FileSize = std::filesystem::file_size(File, Error);
  if (Error) return TAviVideoChunks::NotAvi;
  const std::uint64_t RiffEnd = std::min<std::uint64_t>(8 + static_cast<std::uint64_t>(Le32(Header + 4)), FileSize);
  std::uint64_t At = 12, MoviBegin = 0, MoviEnd = 0;
  while (At + 8 <= RiffEnd) {
    In.seekg(static_cast<std::streamoff>(At));
    if (!In.read(Header, 12)) break;
    const std::uint64_t Size = Le32(Header + 4);
    const std::string Id(Header, 4);
    if (Id == "LIST" && std::string(Header + 8, 4) == "movi") {
      MoviBegin = At + 12;
      MoviEnd = std::min(At + 8 + Size, FileSize);
    } else if (Id == "idx1") {
      const bool Empty = IndexHasEmptyVideoChunk(In, At + 8, std::min(Size, FileSize - (At + 8)));
      return Empty ? TAviVideoChunks::HasEmptyChunk : TAviVideoChunks::Whole;
    }
    At += 8 + Size + (Size & 1);
  }
  if (MoviBegin == 0) return TAviVideoChunks::NotAvi;
  In.clear();
  long Budget = 1000000;
  if (ListHasEmptyVideoChunk(In, MoviBegin, MoviEnd, Budget)) return TAviVideoChunks::HasEmptyChunk;
  return Budget > 0 ? TAviVideoChunks::Whole : TAviVideoChunks::HasEmptyChunk;
}

bool LooksLikeTransportStream(const std::string& Head)
{
  for (const std::size_t Stride : {std::size_t(188), std::size_t(192)})
    for (std::size_t Start = 0; Start < Stride; ++Start) {
      int Run = 0;
      for (std::size_t P = Start; P < Head.size() && Head[P] == 0x47 && Run < 5; P += Stride) ++Run;
      if (Run == 5) return true;
    }
  return false;
}

bool IsTransportStreamFile(const std::string& File)
{
  // Only a regular file is read (a pipe or a device would hold the run).
  struct stat St {};
  if (stat(File.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return false;
  std::ifstream In(File, std::ios::binary);
  std::string Head(192 * 6, '\0');
  In.read(Head.data(), static_cast<std::streamsize>(Head.size()));
  Head.resize(static_cast<std::size_t>(In.gcount()));
  return LooksLikeTransportStream(Head);
}

void ChooseSourceDemuxer(TToolPlan& Plan)
{
  if (Plan.DemuxerSource.empty() || Plan.Steps.empty() || Plan.Steps[0].Processes.empty()) return;
  // Only a regular file is read (a pipe or a device would hold the run).
  struct stat St {};
  if (stat(Plan.DemuxerSource.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return;
  TToolProcess& Mencoder = Plan.Steps[0].Processes[0];
  if (Mencoder.Program != "mencoder") return;
  std::vector<std::string>& A = Mencoder.Args;
  auto Front = [&](const char* Name, const char* Value) {
    return A.size() >= 2 && A[0] == Name && A[1] == Value;
  };
  if (Front("-demuxer", "lavf") || (Front("-mc", "0") && A.size() >= 4 && A[2] == "-demuxer" && A[3] == "lavf")) {
    if (ReadAviVideoChunks(Plan.DemuxerSource) != TAviVideoChunks::Whole) return;
    // A sound copied into libavformat's muxer stays with libavformat's demuxer: from mencoder's
    // own AVI demuxer the muxer gets a sound it cannot name (AC-3 for a DVD file is refused
    // "Unsupported audio codec", and mencoder then crashes).
    auto Pair = [&](const char* Name, const char* Value) {
      for (std::size_t I = 0; I + 1 < A.size(); ++I)
        if (A[I] == Name && A[I + 1] == Value) return true;
      return false;
    };
    if (Pair("-oac", "copy") && Pair("-of", "lavf")) return;
    // What the translation put in front for the AVI goes: the player's own demuxer reads it,
    // and "-aid" keeps the id identification gave.
    while (Front("-mc", "0") || Front("-demuxer", "lavf")) A.erase(A.begin(), A.begin() + 2);
    Plan.AudioIdSource.clear();
    return;
  }
  for (const std::string& Arg : A)
    if (Arg == "-demuxer") return;
  if (!IsTransportStreamFile(Plan.DemuxerSource)) return;
  A.insert(A.begin(), {"-demuxer", "lavf"});
  for (const std::string& Arg : A)
    if (Arg == "-aid") Plan.AudioIdSource = Plan.DemuxerSource;
}

}  // namespace qv::tools
