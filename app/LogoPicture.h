// The program's logo: the bytes of app/LogoPicture.bmp (194 x 24, 24 bits a pixel), built into
// the program. The picture is LogoPicture's drawing at that size, made once; a plain bitmap file
// goes into a bitmap as it stands, with nothing to unpack at start-up.
#pragma once

#include <cstddef>

extern const unsigned char LogoPictureBytes[];
extern const std::size_t LogoPictureSize;
