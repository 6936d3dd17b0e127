// The family name a TrueType or OpenType font file gives itself ("DejaVu Sans"), which is the
// name a subtitle renderer picks the font by: mencoder takes a font by its file ("-font
// FILE.ttf"), ffmpeg's subtitles filter by its family among the fonts of a folder.
//
// Contract: reads File alone and starts nothing. The family is the font's own English name
// (Windows' or else Macintosh's name record of the family), in UTF-8; of a collection (".ttc"),
// its first font's. "" when File cannot be read, is no such font or gives no family.
#pragma once

#include <string>

namespace qv::tools {

std::string FontFamilyName(const std::string& File);

}  // namespace qv::tools
