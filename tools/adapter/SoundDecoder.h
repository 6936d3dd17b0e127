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
#pragma once

#include <string>
#include <vector>

#include "tools/adapter/ToolPlan.h"

namespace qv::tools {

// The "-ac" value for a mencoder line with these arguments: "" when it names its own.
std::string SoundDecoderList(const std::vector<std::string>& MencoderArgs);

// Every mencoder of the plan gets the list above in front of its arguments. Called once the
// demuxer is chosen (SourceDemuxer.h).
void ChooseSoundDecoder(TToolPlan& Plan);

}  // namespace qv::tools
