// The demuxer chosen from what a source holds: AVI files with and without an empty video chunk
// (in the index, or in the chunks of a file without one), transport streams by their packets
// whatever their names, and the plan's mencoder line that follows.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/TempDirTest.h"
#include "tools/adapter/SourceDemuxer.h"
#include "tools/adapter/ToolPlan.h"

using namespace qv::tools;

namespace {

std::string Le32(std::uint32_t V)
{
  return std::string{static_cast<char>(V & 0xFF), static_cast<char>((V >> 8) & 0xFF), static_cast<char>((V >> 16) & 0xFF),
                     static_cast<char>(V >> 24)};
}

std::string Chunk(const std::string& Id, const std::string& Data)
{
  return Id + Le32(static_cast<std::uint32_t>(Data.size())) + Data + (Data.size() % 2 ? std::string(1, '\0') : "");
}

std::string List(const std::string& Type, const std::string& Body) { return Chunk("LIST", Type + Body); }

// An AVI of video chunks of these sizes (0: empty) and a sound chunk after each, in "rec "
// lists when Records; with an index when Indexed.
std::string Avi(const std::vector<std::uint32_t>& Sizes, bool Indexed, bool Records = false)
{
  std::string Movi, Index;
  std::uint32_t Offset = 4;
  for (std::uint32_t Size : Sizes) {
    const std::string Video = Chunk("00dc", std::string(Size, 'v')), Sound = Chunk("01wb", std::string(6, 's'));
    Index += "00dc" + Le32(0x10) + Le32(Offset) + Le32(Size);
    Index += "01wb" + Le32(0) + Le32(Offset + static_cast<std::uint32_t>(Video.size())) + Le32(6);
    Offset += static_cast<std::uint32_t>(Video.size() + Sound.size());
    Movi += Records ? List("rec ", Video + Sound) : Video + Sound;
  }
  const std::string Body = "AVI " + List("hdrl", Chunk("avih", std::string(56, '\0'))) + List("movi", Movi) +
                           (Indexed ? Chunk("idx1", Index) : "");
  return "RIFF" + Le32(static_cast<std::uint32_t>(Body.size())) + Body;
}

// Transport stream packets of Size bytes (188, or 192 with a 4-byte time code first).
std::string Packets(int Count, int Size)
{
  std::string S;
  for (int I = 0; I < Count; ++I) {
    std::string P(static_cast<std::size_t>(Size), '\x11');
    P[Size == 192 ? 4 : 0] = 0x47;
    S += P;
  }
  return S;
}

class SourceDemuxer : public TTempDirTest {
protected:
  std::string Write(const std::string& Name, const std::string& Bytes)
  {
    WriteBytes(Dir + Name, Bytes);
    return Dir + Name;
  }

  // The first step's mencoder arguments after the translation and the choice.
  std::vector<std::string> Chosen(const std::vector<std::string>& Args, TToolPlan* Out = nullptr)
  {
    TToolPlan Plan = TranslateToolCommand("mencoder.exe", Args, Dir + "tmp");
    ChooseSourceDemuxer(Plan);
    if (Out) *Out = Plan;
    return Plan.Steps.at(0).Processes.at(0).Args;
  }
};

bool Has(const std::vector<std::string>& A, const std::string& Name, const std::string& Value)
{
  for (std::size_t I = 0; I + 1 < A.size(); ++I)
    if (A[I] == Name && A[I + 1] == Value) return true;
  return false;
}

}  // namespace

TEST_F(SourceDemuxer, EmptyVideoChunksAreFoundInTheIndexOrTheChunks)
{
  const struct {
    const char* Name;
    std::string Bytes;
    TAviVideoChunks Expected;
  } Cases[] = {
      {"IndexedWhole", Avi({900, 400, 500}, true), TAviVideoChunks::Whole},
      {"IndexedWithEmptyChunk", Avi({900, 0, 500}, true), TAviVideoChunks::HasEmptyChunk},
      {"IndexedEmptyLast", Avi({900, 400, 0}, true), TAviVideoChunks::HasEmptyChunk},
      {"UnindexedWhole", Avi({900, 401, 500}, false), TAviVideoChunks::Whole},
      {"UnindexedWithEmptyChunk", Avi({900, 401, 0, 7}, false), TAviVideoChunks::HasEmptyChunk},
      {"RecordListsWithEmptyChunk", Avi({900, 0, 500}, false, true), TAviVideoChunks::HasEmptyChunk},
      {"RecordListsWhole", Avi({900, 3, 500}, false, true), TAviVideoChunks::Whole},
      {"NoAvi", "RIFF" + Le32(4) + "WAVE", TAviVideoChunks::NotAvi},
      {"CutShort", Avi({900, 400}, true).substr(0, 10), TAviVideoChunks::NotAvi},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(ReadAviVideoChunks(Write(std::string(C.Name) + ".avi", C.Bytes)), C.Expected);
  }
  EXPECT_EQ(ReadAviVideoChunks(Dir + "missing.avi"), TAviVideoChunks::NotAvi);
}

// What ReadAviVideoChunks gives for File in a child process whose memory is bounded (what it
// has now and 256 MB more) and whose stack is 8 MB; -1 when the child did not end by itself
// (killed by a signal: a stack overflow), 98 when it threw (an allocation refused).
int ReadUnderLimits(const std::string& File)
{
  const pid_t Child = fork();
  if (Child == 0) {
    long Pages = 0;
    if (FILE* Statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(Statm, "%ld", &Pages) != 1) Pages = 0;
      std::fclose(Statm);
    }
    const rlim_t Memory = static_cast<rlim_t>(Pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
    const rlimit As{Memory, Memory}, Stack{8 << 20, 8 << 20};
    if (Pages == 0 || setrlimit(RLIMIT_AS, &As) != 0 || setrlimit(RLIMIT_STACK, &Stack) != 0) _exit(99);
    try {
      _exit(static_cast<int>(ReadAviVideoChunks(File)));
    } catch (...) {
      _exit(98);  // an allocation refused
    }
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// Crafted sources: an index that announces 4 GB in a file of 170 KB (its RIFF size too), and
// 200,000 lists nested in one another (2.4 MB). They are read within the file's size, in
// bounded memory and without recursion, with what they really hold as the result.
TEST_F(SourceDemuxer, CraftedAvisAreReadWithinTheFilesSizeAndWithoutDeepRecursion)
{
  auto HugeIndex = [](bool EmptyLast) {
    std::string Entries;
    for (int I = 0; I < 10000; ++I) Entries += "00dc" + Le32(0x10) + Le32(4) + Le32(EmptyLast && I == 9999 ? 0 : 100);
    const std::string Body = "AVI " + List("hdrl", Chunk("avih", std::string(56, '\0'))) + List("movi", Chunk("00dc", "pict")) +
                             "idx1" + Le32(0xFFFFFFF0u) + Entries;
    return "RIFF" + Le32(0xFFFFFFF0u) + Body;
  };
  auto DeepLists = [](std::string Innermost) {
    constexpr std::uint32_t Depth = 200000;
    std::string Lists;
    Lists.reserve(Depth * 12 + Innermost.size());
    for (std::uint32_t D = 0; D < Depth; ++D)
      Lists += "LIST" + Le32(4 + 12 * (Depth - 1 - D) + static_cast<std::uint32_t>(Innermost.size())) + "rec ";
    Lists += Innermost;
    const std::string Body = "AVI " + List("hdrl", Chunk("avih", std::string(56, '\0'))) + List("movi", Lists);
    return "RIFF" + Le32(static_cast<std::uint32_t>(Body.size())) + Body;
  };
  const struct {
    const char* Name;
    std::string Bytes;
    TAviVideoChunks Expected;
  } Cases[] = {
      {"AnIndexAnnouncing4GB", HugeIndex(false), TAviVideoChunks::Whole},
      {"AnIndexAnnouncing4GBWithItsLastChunkEmpty", HugeIndex(true), TAviVideoChunks::HasEmptyChunk},
      {"DeeplyNestedLists", DeepLists(Chunk("00dc", "pict")), TAviVideoChunks::Whole},
      {"DeeplyNestedListsWithAnEmptyChunk", DeepLists(Chunk("00dc", "")), TAviVideoChunks::HasEmptyChunk},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(ReadUnderLimits(Write(std::string(C.Name) + ".avi", C.Bytes)), static_cast<int>(C.Expected));
  }
}

TEST_F(SourceDemuxer, TransportStreamsAreKnownByTheirPackets)
{
  EXPECT_TRUE(LooksLikeTransportStream(Packets(6, 188)));
  EXPECT_TRUE(LooksLikeTransportStream(Packets(6, 192)));
  EXPECT_TRUE(LooksLikeTransportStream(std::string(77, '\0') + Packets(6, 188))) << "a stream cut mid-packet";
  EXPECT_FALSE(LooksLikeTransportStream(Packets(4, 188))) << "five packets in a row";
  EXPECT_FALSE(LooksLikeTransportStream(Avi({900, 400}, true)));
}

// A transport stream file is known by its packets, whatever its name; a program stream, a missing
// file or a folder is none.
TEST_F(SourceDemuxer, TransportStreamFilesAreKnown)
{
  const std::string Ts = Write("recording.mpg", Packets(40, 188));
  const std::string Program = Write("program.mpg", std::string("\x00\x00\x01\xBA", 4) + std::string(4000, '\0'));
  EXPECT_TRUE(IsTransportStreamFile(Ts));
  EXPECT_FALSE(IsTransportStreamFile(Program));
  EXPECT_FALSE(IsTransportStreamFile(Dir + "missing.ts"));
  EXPECT_FALSE(IsTransportStreamFile(Dir)) << "a folder";
}

TEST_F(SourceDemuxer, TheLineReadsEachSourceWithTheDemuxerThatReadsItWhole)
{
  const std::string Whole = Write("whole.avi", Avi({900, 400, 500}, true));
  const std::string Empty = Write("empty.avi", Avi({900, 0, 500}, true));
  const std::string Ts = Write("recording.mpg", Packets(40, 188));
  const std::string Program = Write("program.mpg", std::string("\x00\x00\x01\xBA", 4) + std::string(4000, '\0'));
  const std::vector<std::string> Tail = {"-ovc", "lavc", "-oac", "copy", "-aid", "257", "-o", Dir + "out.avi"};
  auto Line = [&](const std::string& Source) {
    std::vector<std::string> A = {Source};
    A.insert(A.end(), Tail.begin(), Tail.end());
    return A;
  };
  TToolPlan Plan;
  // An AVI the own demuxer reads whole: no libavformat, and the sound copied as mencoder's own
  // demuxer reads it (no "-mc 0"); the track keeps the id identification gave it.
  auto A = Chosen(Line(Whole), &Plan);
  EXPECT_FALSE(Has(A, "-demuxer", "lavf"));
  EXPECT_FALSE(Has(A, "-mc", "0"));
  EXPECT_TRUE(Has(A, "-aid", "257"));
  EXPECT_TRUE(Plan.AudioIdSource.empty());
  // With an empty video chunk: libavformat.
  A = Chosen(Line(Empty), &Plan);
  EXPECT_TRUE(Has(A, "-demuxer", "lavf"));
  EXPECT_EQ(Plan.AudioIdSource, Empty);
  // A transport stream named ".mpg": libavformat, the track found from its PID.
  A = Chosen(Line(Ts), &Plan);
  EXPECT_TRUE(Has(A, "-demuxer", "lavf"));
  EXPECT_EQ(Plan.AudioIdSource, Ts);
  // A program stream stays with mencoder's own demuxer.
  A = Chosen(Line(Program), &Plan);
  EXPECT_FALSE(Has(A, "-demuxer", "lavf"));
  EXPECT_TRUE(Plan.AudioIdSource.empty());
  // A sound copied into libavformat's muxer (a DVD file) stays with libavformat even from a
  // whole AVI: the muxer cannot name a sound from mencoder's own demuxer.
  A = Chosen({Whole, "-ovc", "lavc", "-oac", "copy", "-of", "lavf", "-lavfopts", "format=dvd", "-o", Dir + "out.mpg"}, &Plan);
  EXPECT_TRUE(Has(A, "-demuxer", "lavf"));
  // A line that names its demuxer keeps it.
  A = Chosen({"-demuxer", "lavf", Whole, "-ovc", "lavc", "-o", Dir + "out.avi"});
  EXPECT_TRUE(Has(A, "-demuxer", "lavf"));
  A = Chosen({"-demuxer", "mpegps", Ts, "-ovc", "lavc", "-o", Dir + "out.avi"});
  EXPECT_FALSE(Has(A, "-demuxer", "lavf"));
}
