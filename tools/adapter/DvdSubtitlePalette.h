// The colours a DVD title's subtitles are drawn in, read from the disc's information files.
//
// A subtitle on a DVD is a picture of at most four colours, each an index into the palette of
// 16 colours that the title's program chain (in VIDEO_TS/VTS_nn_0.IFO) holds; the stream itself
// holds no colours. mplayer's dump of a title carries its streams only, so ffmpeg, which draws
// the subtitles from the dump, is handed the palette: the title's entry in VIDEO_TS.IFO names
// its title set and its number there, the title set's chapter table names the program chain of
// its first chapter, and that chain holds the palette (16 entries of Y, Cr, Cb).
//
// The disc is what mplayer is given as "-dvd-device": a folder that holds VIDEO_TS (or the
// VIDEO_TS folder itself), or a disc image or a drive, whose files are found through the ISO 9660
// file system every DVD-Video disc carries. The information files are never encrypted.
#pragma once

#include <string>

namespace qv::tools {

// The palette of title Title (1 on) of the disc Device as ffmpeg's DVD subtitle decoder takes it
// ("-palette": 16 RGB colours, "rrggbb,rrggbb,..."); "" with the reason in Why where it cannot
// be read (no such disc, file or title, a file cut short).
std::string DvdSubtitlePalette(const std::string& Device, int Title, std::string& Why);

// The same from the two files' contents: VIDEO_TS.IFO (Manager) and the title set's IFO, whose
// number the manager gives (TitleSetOf). TitleSetOf gives 0 where the title is not on the disc.
int DvdTitleSetOf(const std::string& Manager, int Title);
std::string DvdPaletteFromIfo(const std::string& Manager, const std::string& TitleSet, int Title, std::string& Why);

}  // namespace qv::tools
