// The AC-3 packet times of a DVD program stream, mended after the copy step: a packet that
// follows one ending with the first bytes of a frame (fewer than 8) loses its time, every other
// byte of the file stays. The streams are built here byte by byte, so that each packet's cut is
// known.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TempDirTest.h"
#include "tools/adapter/Ac3PacketTimes.h"

namespace {

constexpr std::size_t FrameBytes = 768;  // AC-3 at 192 kbit/s, 48 kHz

// One AC-3 frame: the sync word, a checksum, 48 kHz at 192 kbit/s, bsid 8, then its number.
std::string Frame(int Number)
{
  std::string F(FrameBytes, static_cast<char>(Number & 0x7F));
  const unsigned char Head[6] = {0x0B, 0x77, 0x12, 0x34, 0x14, 0x40};
  for (int I = 0; I < 6; ++I) F[static_cast<std::size_t>(I)] = static_cast<char>(Head[I]);
  return F;
}

std::string Time(std::uint64_t Pts)
{
  std::string T(5, '\0');
  T[0] = static_cast<char>(0x21 | ((Pts >> 29) & 0x0E));
  T[1] = static_cast<char>((Pts >> 22) & 0xFF);
  T[2] = static_cast<char>(((Pts >> 14) & 0xFE) | 1);
  T[3] = static_cast<char>((Pts >> 7) & 0xFF);
  T[4] = static_cast<char>(((Pts << 1) & 0xFE) | 1);
  return T;
}

std::string Pack()
{
  return std::string("\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01\x01\x89\xC3\xF8", 14);
}

// A private stream 1 packet of substream Sub holding Bytes[From, To) of its sound, timed for
// its first frame start.
std::string SoundPacket(unsigned Sub, const std::string& Bytes, std::size_t From, std::size_t To)
{
  const std::size_t First = (From + FrameBytes - 1) / FrameBytes * FrameBytes;
  const bool Starts = First < To;
  const std::size_t Frames = Starts ? (To - First + FrameBytes - 1) / FrameBytes : 0;
  std::string Header = Starts ? "\x81\x80\x05" + Time(3000 + First / FrameBytes * 2880) : std::string("\x81\x00\x00", 3);
  const std::size_t Pointer = Starts ? First - From + 1 : 0;
  std::string Body = Header + static_cast<char>(Sub) + static_cast<char>(Frames) + static_cast<char>(Pointer >> 8) +
                     static_cast<char>(Pointer & 0xFF) + Bytes.substr(From, To - From);
  return std::string("\x00\x00\x01\xBD", 4) + static_cast<char>(Body.size() >> 8) + static_cast<char>(Body.size() & 0xFF) +
         Body;
}

// A picture packet whose bytes look like a sound frame's header.
std::string PicturePacket()
{
  const std::string Body = "\x81\x80\x05" + Time(9000) + std::string("\x0B\x77\x12\x34\x14\x40\x00\x00\x01\xBD", 10);
  return std::string("\x00\x00\x01\xE0", 4) + static_cast<char>(Body.size() >> 8) + static_cast<char>(Body.size() & 0xFF) +
         Body;
}

class Ac3PacketTimes : public TTempDirTest {};

}  // namespace

TEST(Ac3FrameBytes, FromTheHeader)
{
  const struct {
    unsigned char Head[6];
    std::size_t Bytes;
  } Cases[] = {
      {{0x0B, 0x77, 0, 0, 0x1C, 0x40}, 1536},      // 384 kbit/s at 48 kHz
      {{0x0B, 0x77, 0, 0, 0x00, 0x40}, 128},       // 32 kbit/s at 48 kHz
      {{0x0B, 0x77, 0, 0, 0x5D, 0x40}, 1672},      // 384 kbit/s at 44.1 kHz, odd code
      {{0x0B, 0x77, 0, 0, 0x5C, 0x40}, 1670},      // and even
      {{0x0B, 0x77, 0, 0, 0xA5, 0x40}, 3840},      // 640 kbit/s at 32 kHz
      {{0x0B, 0x77, 0x01, 0xFF, 0x00, 0x80}, 1024},  // E-AC-3 (bsid 16): 512 words
      {{0x0B, 0x77, 0, 0, 0xDC, 0x40}, 0},         // no such sampling rate
      {{0x0B, 0x77, 0, 0, 0x26, 0x40}, 0},         // no such rate code
      {{0x0B, 0x78, 0, 0, 0x1C, 0x40}, 0},         // no sync word
  };
  for (const auto& C : Cases) EXPECT_EQ(qv::tools::Ac3FrameBytes(C.Head), C.Bytes) << int(C.Head[4]);
}

TEST_F(Ac3PacketTimes, APacketAfterACutHeaderLosesItsTimeAndNothingElseChanges)
{
  std::string Sound, Other;
  for (int I = 0; I < 14; ++I) Sound += Frame(I);
  for (int I = 0; I < 6; ++I) Other += Frame(100 + I);
  // Where the packets of substream 0x80 end: 3, 8, 6 bytes into a frame, at a frame's end, 7
  // bytes in, 30 bytes in, the end. The packet after a cut of 3, 6 and 7 bytes loses its time.
  const std::vector<std::size_t> Cuts = {2 * FrameBytes + 3, 4 * FrameBytes + 8, 6 * FrameBytes + 6, 8 * FrameBytes,
                                         10 * FrameBytes + 7, 12 * FrameBytes + 30, 14 * FrameBytes};
  const std::vector<bool> Untimed = {false, true, false, true, false, true, false};
  // Substream 0x81 ends its first packet 3 bytes into a frame, its second in the middle of one.
  const std::vector<std::size_t> OtherCuts = {FrameBytes + 3, 3 * FrameBytes + 400, 6 * FrameBytes};
  const std::vector<bool> OtherUntimed = {false, true, false};
  std::string File;
  std::vector<std::size_t> At, OtherAt;
  std::size_t From = 0, OtherFrom = 0;
  for (std::size_t I = 0; I < Cuts.size(); ++I) {
    File += Pack();
    At.push_back(File.size());
    File += SoundPacket(0x80, Sound, From, Cuts[I]);
    From = Cuts[I];
    File += Pack() + PicturePacket();
    if (I < OtherCuts.size()) {
      File += Pack();
      OtherAt.push_back(File.size());
      File += SoundPacket(0x81, Other, OtherFrom, OtherCuts[I]);
      OtherFrom = OtherCuts[I];
    }
  }
  File += std::string("\x00\x00\x01\xB9", 4);
  const std::string Path = Dir + "-title \"1\".mpg";
  WriteBytes(Path, File);

  std::string Why;
  EXPECT_EQ(qv::tools::MendAc3PacketTimes(Path, &Why), 4) << Why;
  const std::string Mended = ReadBytes(Path);
  ASSERT_EQ(Mended.size(), File.size());
  std::string Expected = File;
  auto Untime = [&](std::size_t Packet) {
    Expected[Packet + 7] = '\0';  // no time, no other field
    for (std::size_t B = 0; B < 5; ++B) Expected[Packet + 9 + B] = '\xFF';
  };
  for (std::size_t I = 0; I < At.size(); ++I)
    if (Untimed[I]) Untime(At[I]);
  for (std::size_t I = 0; I < OtherAt.size(); ++I)
    if (OtherUntimed[I]) Untime(OtherAt[I]);
  for (std::size_t B = 0; B < File.size(); ++B)
    ASSERT_EQ(static_cast<int>(static_cast<unsigned char>(Mended[B])), static_cast<int>(static_cast<unsigned char>(Expected[B])))
        << "byte " << B;

  // Mended once, the file has nothing left to mend.
  EXPECT_EQ(qv::tools::MendAc3PacketTimes(Path, &Why), 0) << Why;
  EXPECT_EQ(ReadBytes(Path), Mended);
}

TEST_F(Ac3PacketTimes, AFileThatCannotBeOpenedIsNamedWithTheReason)
{
  std::string Why;
  EXPECT_EQ(qv::tools::MendAc3PacketTimes(Dir + "gone.mpg", &Why), -1);
  EXPECT_NE(Why.find("gone.mpg\": No such file or directory"), std::string::npos) << Why;
}

// The mend writes in place: through a link planted at the output's name (to a file it would
// mend) or into a FIFO it never writes, and it says why.
TEST_F(Ac3PacketTimes, ALinkOrAFifoAtTheNameIsNeverWritten)
{
  std::string Sound;
  for (int I = 0; I < 4; ++I) Sound += Frame(I);
  // The first packet ends 3 bytes into a frame: the second would lose its time.
  const std::string File = Pack() + SoundPacket(0x80, Sound, 0, FrameBytes + 3) + Pack() +
                           SoundPacket(0x80, Sound, FrameBytes + 3, 4 * FrameBytes) + std::string("\x00\x00\x01\xB9", 4);
  const std::string Theirs = Dir + "theirs.mpg", Link = Dir + "title.mpg", Fifo = Dir + "fifo.mpg";
  WriteBytes(Theirs, File);
  ASSERT_EQ(symlink(Theirs.c_str(), Link.c_str()), 0);
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  std::string Why;
  EXPECT_EQ(qv::tools::MendAc3PacketTimes(Link, &Why), -1);
  EXPECT_NE(Why.find("title.mpg\": it is a link"), std::string::npos) << Why;
  EXPECT_EQ(ReadBytes(Theirs), File);
  Why.clear();
  EXPECT_EQ(qv::tools::MendAc3PacketTimes(Fifo, &Why), -1);
  EXPECT_NE(Why.find("fifo.mpg\": it is not a regular file"), std::string::npos) << Why;
  // The file itself is one the mend changes.
  EXPECT_EQ(qv::tools::MendAc3PacketTimes(Theirs, &Why), 1) << Why;
}
