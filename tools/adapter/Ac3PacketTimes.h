// The times of AC-3 sound in an MPEG program stream (a DVD's private stream 1, substreams
// 0x80-0x87), as players built on libavformat read them.
//
// A program stream's writer cuts the sound into packets without regard to its frames, and a
// packet's time belongs to the first frame that starts in it. Where a packet ends with the first
// few bytes of a frame (fewer than the 7 of its header), libavformat's reader takes that frame
// as starting in the next packet and gives it the next packet's time: the frame reads with the
// time of the one after it, and the two stand at the same time (a step back in the sound).
// About one packet in two hundred of a DVD's sound is cut so, the place depending on the bytes
// before it only.
//
// Such a next packet loses its time (its bytes become the header's stuffing, the packet's size
// stays): a reader counts its frames' times on from the frames before, as it does for every
// packet without a time, and a DVD player goes on at the sound's own pace. Nothing else in the
// file changes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace qv::tools {

// The length in bytes of the AC-3 or E-AC-3 frame whose first six bytes are Head, 0 when they
// are no frame's header.
std::size_t Ac3FrameBytes(const unsigned char* Head);

// Mends File in place as above. The number of packets that lost their time, or -1 with the
// reason in *Why when File cannot be read or written. Read, when given, hears how many bytes
// have been read, every few megabytes (a DVD's file takes a while).
long MendAc3PacketTimes(const std::string& File, std::string* Why = nullptr,
                        const std::function<void(long long Read)>& Read = {});

}  // namespace qv::tools
