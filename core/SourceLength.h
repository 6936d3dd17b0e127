// The true length of a source whose player identification only guesses it, and the lengths of
// its pictures and its sound each. mplayer's length of an MPEG program or transport stream (DVD
// files and VOBs, TV recordings, camcorder M2TS) and of an elementary stream is an estimate from
// the bit rate, or 0; ffmpeg's container length can be the span between streams that start far
// apart (a GStreamer ASF file); and either gives one length where a file's pictures may end long
// before its sound (or the other way round). ffprobe reads the streams' own lengths: the source
// lasts as long as its longest sound or picture stream.
//
// One ffprobe run (SourceProbeArguments) tells all that identification asks of ffprobe: these
// lengths, the picture's shape and turn (SourceShape.h) and a transport stream's sound tracks in
// its program map's order (ProgramMapOrder.h), each read from the same lines.
#pragma once

#include "platform/rtl/System.h"

// How long a file's pictures and its sound last in seconds (the longest stream of each kind), each
// counted from the file's first time to that stream's end, as an output's streams are measured
// (a sound that starts 2 s after the pictures and plays 8 s lasts 10 s); -1 for a kind that is
// missing or whose length is not known.
struct TStreamLengths {
  double Pictures = -1;
  double Sound = -1;
};

// Whether mplayer's demuxer (its "ID_DEMUXER" value) guesses the length: the MPEG program,
// transport and elementary stream demuxers.
bool DemuxerGuessesLength(const String& Demuxer);
// Whether that demuxer reads an elementary stream, whose pictures have no times: its length
// is its count of pictures at its picture rate.
bool ElementaryStreamDemuxer(const String& Demuxer);

// The arguments of the ffprobe run that reads a file's length, its streams' lengths and ids and
// its picture's shape and turn (after the program's name, the path last, given by the caller);
// an elementary stream's pictures are counted.
String SourceProbeArguments(bool Elementary);

// The lengths of the pictures and the sound from the "-of compact" lines of that run (the file's
// own stream list, ProbeReport.h): each stream's duration (a picture stream's counted packets, an
// elementary stream's, over its picture rate stand for it), plus how much later than the file's
// first stream it starts ("start_time"); where a stream has no duration, a Matroska stream's
// "DURATION" tag, which tells where it ends on the file's clock (less the file's first time). A
// stream said to start later than the file's longest stream lasts (a muxer that stamped it 1000
// hours on) is taken to start with the file. A cover picture is no picture stream.
TStreamLengths ProbedStreamLengths(const String& ProbeOutput);
// Whether the same lines list a picture or sound stream whose length they do not tell (a
// Matroska file from GStreamer gives none): such a file's streams are measured by their packets.
bool ProbedStreamsUntold(const String& ProbeOutput);

// The length in seconds from the same lines: the longest sound or picture stream's (as above); the
// container's duration when no stream tells. -1 when nothing does.
double ProbedSourceLength(const String& ProbeOutput);

// A stream length as the source row keeps it ("%.2f"; "" for an unknown one), and back (-1 for
// any cell that is not a positive number).
String StreamSecondsCell(double Seconds);
double StreamSecondsOfCell(const String& Cell);
