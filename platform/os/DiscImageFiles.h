// What a disc image holds: whether its file system (ISO 9660 or UDF, 2048-byte sectors) carries a
// DVD-Video structure, a folder "VIDEO_TS" in the root holding "VIDEO_TS.IFO" whose first bytes
// are the video manager's mark "DVDVIDEO-VMG". Names are compared ignoring the case of A-Z and
// an ISO 9660 version (";1").
//
// The image is read as untrusted data: every read is a whole sector at a position the image
// names, checked against what the reader allows; a directory is read up to 256 KiB, the volume
// descriptor sequences up to 64 sectors, and no more than 1,024 sectors are read in all, so a
// damaged or crafted image gives an answer after a few reads and never a large one.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rtl/System.h"

enum class TDiscImageContent {
  Unknown,   // no ISO 9660 or UDF file system whose root directory could be read
  Files,     // a readable file system without a DVD-Video structure
  DvdVideo,  // a file system with VIDEO_TS/VIDEO_TS.IFO of a DVD-Video disc
};

// Reads one 2048-byte sector into Buffer; false when the image has no such sector.
using TImageSectorReader = std::function<bool(std::uint64_t Sector, unsigned char* Buffer)>;

constexpr std::uint32_t DiscImageSectorSize = 2048;

// The content of an image read through Read.
TDiscImageContent ReadDiscImageContent(const TImageSectorReader& Read);

// The content of the disc image file Path (Unknown when it cannot be opened or is no regular
// file).
TDiscImageContent DiscImageContent(const String& Path);
