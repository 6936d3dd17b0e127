// How many pictures an AVI's writer dropped: the empty video chunks of its index ("idx1"), each
// a picture slot that repeats the picture before it. ffmpeg's own AVI writer leaves one at the
// end of an MPEG-4 stream; a capture program leaves one for every picture it could not keep.
#pragma once

#include <string>

namespace qv::tools {

// The empty video chunks ("00dc", "01db" ... of size 0) listed in the index of the AVI File,
// read block by block; -1 when the file is no RIFF AVI, cannot be read or has no index.
long CountAviEmptyVideoChunks(const std::string& File);

}  // namespace qv::tools
