// The program's logo: the bytes of app/LogoPicture.png (194 x 24, 24-bit RGB), built into the
// program. The picture is LogoPicture's drawing at that size, made once; its rows are stored
// unfiltered with a 1 KB deflate window, which makes it both the smallest file and the quickest
// to unpack at start-up.
#pragma once

#include <cstddef>

extern const unsigned char LogoPictureBytes[];
extern const std::size_t LogoPictureSize;
