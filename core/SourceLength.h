// The true length of a source whose player identification only guesses it. mplayer's length of
// an MPEG program or transport stream (DVD files and VOBs, TV recordings, camcorder M2TS) and of
// an elementary stream is an estimate from the bit rate, or 0; ffmpeg's container length can be
// the span between streams that start far apart (a GStreamer ASF file). ffprobe reads the
// streams' own lengths: the source lasts as long as its longest sound or picture stream.
#pragma once

#include "platform/rtl/System.h"

// Whether mplayer's demuxer (its "ID_DEMUXER" value) guesses the length: the MPEG program,
// transport and elementary stream demuxers.
bool DemuxerGuessesLength(const String& Demuxer);
// Whether that demuxer reads an elementary stream, whose pictures have no times: its length
// is its count of pictures at its picture rate.
bool ElementaryStreamDemuxer(const String& Demuxer);

// The arguments of the ffprobe run that reads a file's length (after the program's name, the
// path last, given by the caller); an elementary stream's pictures are counted.
String LengthProbeArguments(bool Elementary);

// The length in seconds from the "-of compact" lines of that run: the longest sound or picture
// stream's duration, where a picture stream's counted packets (an elementary stream's) over its
// picture rate stand for its duration; the container's duration when no stream tells. -1 when nothing does.
double ProbedSourceLength(const String& ProbeOutput);
