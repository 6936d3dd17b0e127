// Where an AVI's sound starts after its pictures. ffmpeg's AVI writer puts every stream at the
// file's start whatever its time; the stream header's start ("dwStart", in the stream's own
// units: samples, or frames of a variable-rate sound) says how far later the sound plays, as
// mencoder's own writer and the players read it.
#pragma once

#include <string>

namespace qv::tools {

// Sets the start of the first sound stream of the AVI File to Seconds (rounded to the stream's
// units). False, with the reason in Why, when the file cannot be read or written, is no RIFF AVI
// or has no sound stream header among the first stream headers.
bool SetAviSoundStart(const std::string& File, double Seconds, std::string* Why);

}  // namespace qv::tools
