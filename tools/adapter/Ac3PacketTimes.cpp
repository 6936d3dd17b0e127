// Mending the AC-3 packet times of a program stream (see Ac3PacketTimes.h).
#include "tools/adapter/Ac3PacketTimes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace qv::tools {

namespace {

// Bytes a reader has to see of a frame in one packet to take the frame as starting there (the
// header is 7; one more to be safe: a time taken off a packet that needed none loses nothing).
constexpr std::size_t WholeHeaderBytes = 8;

// A file read front to back through a window of its bytes.
class TFileWindow {
public:
  explicit TFileWindow(int Fd) : Fd(Fd), Buffer(1 << 20) {}
  // Count bytes from Pos, or nullptr when the file ends before them (Failed() tells a read error).
  const unsigned char* At(off_t Pos, std::size_t Count)
  {
    if (Pos >= Start && Pos + static_cast<off_t>(Count) <= Start + static_cast<off_t>(Filled))
      return Buffer.data() + (Pos - Start);
    if (Count > Buffer.size()) return nullptr;
    Start = Pos;
    Filled = 0;
    while (Filled < Buffer.size()) {
      const ssize_t N = pread(Fd, Buffer.data() + Filled, Buffer.size() - Filled, Start + static_cast<off_t>(Filled));
      if (N < 0 && errno == EINTR) continue;
      if (N < 0) Error = errno;
      if (N <= 0) break;
      Filled += static_cast<std::size_t>(N);
    }
    return Count <= Filled ? Buffer.data() : nullptr;
  }
  int Failed() const { return Error; }

private:
  int Fd;
  std::vector<unsigned char> Buffer;
  off_t Start = 0;
  std::size_t Filled = 0;
  int Error = 0;
};

// Where one AC-3 substream's frames stand.
struct TAc3Walk {
  bool InStep = false;              // the frames' places are known
  std::size_t Left = 0;             // bytes of the current frame after its header still to come
  std::array<unsigned char, 6> Head{};
  std::size_t HeadGot = 0;          // bytes of the current frame's header read so far
  long Packet = 0;                  // the packets of the substream seen
  long FrameStartPacket = -1;       // the packet the current frame started in
  std::size_t FrameBytesThere = 0;  // and how many of its bytes that packet held
  bool NextTimeMisleads = false;
};

// Walks one packet's sound bytes (Data, Count) of a substream; FirstFrame is the offset of the
// first frame that starts in it (Count when none).
void WalkPacket(TAc3Walk& W, const unsigned char* Data, std::size_t Count, std::size_t FirstFrame)
{
  std::size_t I = 0;
  if (!W.InStep) {
    if (FirstFrame >= Count) return;
    W.InStep = true;
    W.Left = 0;
    W.HeadGot = 0;
    I = FirstFrame;
  }
  while (I < Count) {
    if (W.Left > 0) {
      const std::size_t Take = std::min(W.Left, Count - I);
      I += Take;
      W.Left -= Take;
      if (W.FrameStartPacket == W.Packet) W.FrameBytesThere += Take;
      continue;
    }
    if (W.HeadGot == 0) {
      W.FrameStartPacket = W.Packet;
      W.FrameBytesThere = 0;
    }
    while (W.HeadGot < W.Head.size() && I < Count) {
      W.Head[W.HeadGot++] = Data[I++];
      if (W.FrameStartPacket == W.Packet) ++W.FrameBytesThere;
    }
    if (W.HeadGot < W.Head.size()) break;
    const std::size_t Bytes = Ac3FrameBytes(W.Head.data());
    W.HeadGot = 0;
    if (Bytes <= W.Head.size()) {
      W.InStep = false;  // found again at the next packet's first frame
      return;
    }
    W.Left = Bytes - W.Head.size();
  }
  const bool FrameOpen = W.Left > 0 || W.HeadGot > 0;
  W.NextTimeMisleads = FrameOpen && W.FrameStartPacket == W.Packet && W.FrameBytesThere < WholeHeaderBytes;
}

std::string Reason(const std::string& File, int Error)
{
  return "\"" + File + "\": " + std::strerror(Error);
}

}  // namespace

std::size_t Ac3FrameBytes(const unsigned char* Head)
{
  if (Head[0] != 0x0B || Head[1] != 0x77) return 0;
  const unsigned Bsid = Head[5] >> 3;
  if (Bsid > 10 && Bsid <= 16) return ((static_cast<std::size_t>(Head[2] & 7) << 8 | Head[3]) + 1) * 2;
  if (Bsid > 10) return 0;
  static const unsigned Rates[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
  const unsigned Sampling = Head[4] >> 6, Code = Head[4] & 0x3F;
  if (Sampling == 3 || Code > 37) return 0;
  const unsigned Rate = Rates[Code >> 1];
  // 16-bit words: at 48 kHz two per kbit/s, at 32 kHz three, at 44.1 kHz 320/147 (one more for
  // the odd codes).
  const unsigned Words = Sampling == 0 ? Rate * 2 : Sampling == 2 ? Rate * 3 : Rate * 320 / 147 + (Code & 1);
  return static_cast<std::size_t>(Words) * 2;
}

long MendAc3PacketTimes(const std::string& File, std::string* Why, const std::function<void(long long Read)>& Read)
{
  // Written in place: only the regular file of that very name, never through a link planted
  // at it, nor a FIFO or a device that stands there (opened without waiting for a writer). A
  // descriptor of ours ("/proc/self/fd/N") leads to the file it holds, not to a name.
  const bool Held = File.rfind("/proc/self/fd/", 0) == 0 && File.find('/', 14) == std::string::npos;
  const int Fd = open(File.c_str(), O_RDWR | O_CLOEXEC | (Held ? 0 : O_NOFOLLOW) | O_NONBLOCK);
  if (Fd < 0) {
    if (Why) *Why = errno == ELOOP ? "\"" + File + "\": it is a link" : Reason(File, errno);
    return -1;
  }
  struct stat St {};
  if (fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
    close(Fd);
    if (Why) *Why = "\"" + File + "\": it is not a regular file";
    return -1;
  }
  std::vector<off_t> Untimed;  // the packets whose time goes
  {
    TFileWindow In(Fd);
    std::array<TAc3Walk, 8> Walks;
    off_t Pos = 0;
    constexpr off_t ReadReportBytes = 8 << 20;
    off_t NextReport = ReadReportBytes;
    for (;;) {
      if (Read && Pos >= NextReport) {
        Read(static_cast<long long>(Pos));
        NextReport = Pos + ReadReportBytes;
      }
      const unsigned char* P = In.At(Pos, 6);
      if (!P) break;
      if (P[0] != 0 || P[1] != 0 || P[2] != 1) {
        ++Pos;  // out of step: on to the next start code
        continue;
      }
      const unsigned Id = P[3];
      if (Id == 0xBA) {
        const bool Mpeg2 = (P[4] & 0xC0) == 0x40;
        const unsigned char* Pack = In.At(Pos, 14);
        if (!Pack) break;
        Pos += Mpeg2 ? 14 + (Pack[13] & 7) : 12;
        continue;
      }
      if (Id == 0xB9) {
        Pos += 4;
        continue;
      }
      if (Id < 0xBB) {
        ++Pos;
        continue;
      }
      const std::size_t Length = static_cast<std::size_t>(P[4]) << 8 | P[5];
      if (Id == 0xBD) {
        const unsigned char* Pes = In.At(Pos, 6 + Length);
        if (!Pes) break;
        const unsigned char* B = Pes + 6;
        // An MPEG-2 packet header: flags, header length, then the sound's substream and, for
        // AC-3, its frame count and the first frame's place (1 for the byte after them).
        if (Length >= 3 && (B[0] & 0xC0) == 0x80 && 3u + B[2] + 4 <= Length) {
          const unsigned char* Payload = B + 3 + B[2];
          const std::size_t Count = Length - 3 - B[2] - 4;
          const unsigned Sub = Payload[0];
          if (Sub >= 0x80 && Sub <= 0x87) {
            TAc3Walk& W = Walks[Sub - 0x80];
            // A time and nothing else in the header: the time's bytes can become stuffing.
            const bool Timed = (B[1] & 0x80) != 0, OnlyTimes = (B[1] & 0x3F) == 0;
            if (W.NextTimeMisleads && Timed && OnlyTimes) Untimed.push_back(Pos);
            W.NextTimeMisleads = false;
            const std::size_t Pointer = static_cast<std::size_t>(Payload[2]) << 8 | Payload[3];
            const std::size_t FirstFrame = Payload[1] > 0 && Pointer >= 1 ? Pointer - 1 : Count;
            WalkPacket(W, Payload + 4, Count, FirstFrame);
            ++W.Packet;
          }
        }
      }
      Pos += static_cast<off_t>(6 + Length);
    }
    if (In.Failed()) {
      const int Error = In.Failed();
      close(Fd);
      if (Why) *Why = Reason(File, Error);
      return -1;
    }
  }
  auto Fail = [&](int Error) {
    close(Fd);
    if (Why) *Why = Reason(File, Error ? Error : EIO);
    return -1L;
  };
  for (const off_t At : Untimed) {
    // 00 00 01 BD, the length, the two flag bytes and the header's length, then the time.
    unsigned char Header[9 + 10];
    errno = 0;
    if (pread(Fd, Header, 9, At) != 9) return Fail(errno);
    const std::size_t TimeBytes = (Header[7] & 0x40) ? 10 : 5;
    if (Header[8] < TimeBytes) continue;
    Header[7] &= 0x3F;
    std::memset(Header + 9, 0xFF, TimeBytes);
    errno = 0;
    if (pwrite(Fd, Header, 9 + TimeBytes, At) != static_cast<ssize_t>(9 + TimeBytes)) return Fail(errno);
  }
  if (close(Fd) != 0) {
    if (Why) *Why = Reason(File, errno);
    return -1;
  }
  return static_cast<long>(Untimed.size());
}

}  // namespace qv::tools
