// What the adapter gives the tools it runs so that an encode uses the machine as the tools alone
// would: the processors for the encoder, and an allocator that keeps the memory of pictures it
// has freed.
//
// - mencoder's libavcodec encoders run on one processor unless the line asks for more
//   ("-lavcopts threads=N"): the line's pictures then come no faster than one processor encodes
//   them while the rest of the machine waits, where ffmpeg alone encodes the same pictures on
//   all of them. A mencoder line whose libavcodec encoder is MPEG-4 part 2 (mencoder's default),
//   MPEG-1 or MPEG-2 (the encoders that share the work of a picture among threads, one band of
//   rows each) and that names no thread count gets one thread a processor (at most
//   MostEncoderThreads). The other encoders are left as the line has them: libavcodec's H.263 and
//   the Windows Media encoders take a single thread only, and libxvid's threads wait for each
//   other by spinning, which on a busy machine costs many times the encode's own time.
// - glibc hands a block of more than 128 KiB (a raw picture of 640x360 and up) back to the
//   system when it is freed, and takes fresh pages for the next: mencoder allocates every picture
//   it reads anew, so each picture costs its size in page faults (a third of mencoder's time on
//   720p pictures). The tools run with glibc's thresholds raised so that freed pictures are
//   reused (GLIBC_TUNABLES); tunables the environment sets already keep their values.
#pragma once

#include <string>

#include "tools/adapter/ToolPlan.h"

namespace qv::tools {

constexpr int MostEncoderThreads = 8;

// Every mencoder of the plan whose libavcodec encoder shares a picture among threads, and whose
// line names no thread count, gets "threads=N" in its "-lavcopts" (N = Processors, at most
// MostEncoderThreads; nothing for fewer than 2 processors).
void GiveEncoderThreads(TToolPlan& Plan, int Processors);

// The program cuts the crop detection's samples five at once, each decoding from the key picture
// before its place: a plan that writes a sample's picture (SampleGrab.h) gets its decoder one
// thread for each fifth of the processors (at least one), so that the five together use them.
constexpr int SamplesCutTogether = 5;
void GiveSampleDecoderThreads(TToolPlan& Plan, int Processors);

// The processors this process may run on (1 when that cannot be told).
int UsableProcessors();

// The GLIBC_TUNABLES value the tools run with, given the environment's own value (Current, ""
// when unset): the allocator's settings above added to it, each one the environment does not set.
std::string ToolAllocatorTunables(const std::string& Current);

}  // namespace qv::tools
