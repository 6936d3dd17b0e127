// Where an AVI's sound starts after its pictures. ffmpeg's AVI writer puts every stream at the
// file's start whatever its time; the stream header's start ("dwStart", in the stream's own
// units: samples, or frames of a variable-rate sound) says how far later the sound plays, as
// mencoder's own writer and the players read it.
#pragma once

#include <string>

#include "tools/adapter/PlanExecutor.h"

namespace qv::tools {

// Where a player shows the first picture of File, in seconds from its start, by ffprobe found on
// the settings' path: an AVI of B-frames shows it a picture late (an AVI holds no display times:
// the decoder's delay puts every picture after its place). 0 when unknown or above a second.
double FirstPictureShown(const std::string& File, const TExecutorSettings& Settings);

// Sets the start of the first sound stream of the AVI File to Seconds (rounded to the stream's
// units). False, with the reason in Why, when the file cannot be read or written, is no RIFF AVI
// or has no sound stream header among the first stream headers.
bool SetAviSoundStart(const std::string& File, double Seconds, std::string* Why);

}  // namespace qv::tools
