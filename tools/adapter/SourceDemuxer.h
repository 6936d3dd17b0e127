// Which of mencoder's demuxers reads a source whole, from what the file holds rather than its
// name. The translation (MencoderPlan.cpp) reads an AVI through libavformat and a file named as
// a transport stream as one; before the plan runs, the source itself is looked at:
//
// - mencoder's own AVI demuxer hands an empty video chunk (a dropped picture, which ffmpeg's
//   and other writers put into AVI files) to libavcodec as the end of the stream: from there on
//   every picture is the last one decoded. Through libavformat the pictures are right, but a
//   copied sound track gets a header that gives it a fraction of its length, and some files come
//   out seconds short. An AVI without an empty video chunk is read by mencoder's own demuxer.
// - mencoder's own transport stream demuxer loses pictures and sound of broadcast recordings
//   ("TS_PARSE: COULDN'T SYNC"): a transport stream is read through libavformat whatever its name
//   (".mpg" recordings included).
#pragma once

#include <string>

#include "tools/adapter/ToolPlan.h"

namespace qv::tools {

enum class TAviVideoChunks { NotAvi, Whole, HasEmptyChunk };

// The video chunks of the AVI file File: its index ("idx1"), or, without one, the chunks of its
// first "movi" list; NotAvi when the file is no RIFF AVI or cannot be read.
TAviVideoChunks ReadAviVideoChunks(const std::string& File);

// Whether Head (the first bytes of a file) is an MPEG transport stream: packets of 188 bytes,
// or 192 with the M2TS time code, each starting with the sync byte, five in a row.
bool LooksLikeTransportStream(const std::string& Head);
// The above for the regular file File (false for anything else or a file that cannot be read).
bool IsTransportStreamFile(const std::string& File);

// The above for Plan.DemuxerSource: its first step's mencoder reads an AVI without empty video
// chunks with its own demuxer (the translation's "-demuxer lavf" and "-mc 0" go), and a
// transport stream through libavformat (the sound track then chosen as for one by name).
void ChooseSourceDemuxer(TToolPlan& Plan);

}  // namespace qv::tools
