// Which of mencoder's sound decoders a line tries first, so that the source's sound is decoded
// whole. Debian's mencoder lists its decoders by codec in an order that fails on common sources
// while reporting success (the file ends with code 0 and a fraction of a second of sound):
//
// - AC-3 behind mencoder's own MPEG program stream reader (DVD titles through "dvd://" and
//   "dvdnav://", VOB files, ".mpg" files at DVD bit rates): libavcodec's decoder, tried first,
//   stops after the first blocks ("error decoding the audio block", "incomplete frame"); liba52
//   decodes the whole track.
// - MPEG audio read through libavformat (GStreamer's mpegtsmux writes such transport streams):
//   mpg123, tried first, fails to open on it, and libavcodec's decoder that mencoder falls back
//   to then gives silence; tried without mpg123 first, libavcodec's decodes the whole track.
//
// A line read through libavformat ("-demuxer lavf") therefore skips mpg123 ("-ac -mpg123,"),
// any other tries liba52 first ("-ac a52,"); the trailing comma keeps every other decoder for
// the codecs these do not decode. A line that chooses its decoders itself ("-ac") keeps them.
//
// Behind mencoder's own readers, liba52 fails on a frame near the start when mencoder reads the
// sound ahead of the pictures (its audio preload, half a second by default): "a52: error at
// resampling". The MP3 encoder then leaves a drop-out of 45-75 ms in the first 0.2 s, and
// libavcodec's WMA encoder ends the sound there (0.085 s of a whole title). Such a line that
// encodes its sound reads it without a preload ("-audio-preload 0"): every frame decodes, and
// the sound is written right beside the pictures it plays with. A line that sets its own
// preload keeps it.
#pragma once

#include <string>
#include <vector>

#include "tools/adapter/ToolPlan.h"

namespace qv::tools {

// The "-ac" value for a mencoder line with these arguments: "" when it names its own.
std::string SoundDecoderList(const std::vector<std::string>& MencoderArgs);

// Whether a mencoder line with these arguments (its decoders chosen) reads its sound without a
// preload: it tries liba52 first and encodes the sound.
bool SoundReadWithoutPreload(const std::vector<std::string>& MencoderArgs);

// Every mencoder of the plan gets the list above in front of its arguments, and "-audio-preload
// 0" where the above holds. Called once the demuxer is chosen (SourceDemuxer.h).
void ChooseSoundDecoder(TToolPlan& Plan);

}  // namespace qv::tools
