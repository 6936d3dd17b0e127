// The reading of a source through ffmpeg for mencoder (SourceTiming.h says why and when): the
// plan's first step gets ffmpeg reading the source into a pipe, and mencoder reads that pipe
// instead of the source. ffmpeg hands on the pictures framed and at one steady rate, each at its
// source time, and the chosen sound where it plays; mencoder encodes what it is handed.
#pragma once

#include <string>

#include "tools/adapter/OptionList.h"
#include "tools/adapter/ToolPlan.h"

namespace qv::tools {

// Seconds as ffmpeg's options take them ("1.500000").
std::string FfmpegSeconds(double V);

// After the sound track is chosen and a copied sound is planned (CopiedSound.h): for a plan
// whose source needs it, ffmpeg reads the source into a pipe that the first step's mencoder reads
// instead. The line's "-ss", "-endpos", "-aid", "-fps" and demuxer go to ffmpeg; a copied-sound
// join takes the sound from the cut's start; the sound's lead goes into the AVI header of a
// joined copy (Plan.AviSoundStart) or the times of a DVD's copied sound. A transport stream,
// which has no index to seek by, is read from some seconds before a cut's start and decoded up
// to it, so that its pictures start at the cut whatever its key pictures.
//
// A copied sound of frames (MPEG audio, AC-3, DTS) is copied by ffmpeg from the cut's start for
// its length into a file of its own kind, whose reader hands it on in whole frames at their own
// times: the copied-sound join takes it from a file in Temp that the reading itself writes beside
// the pipe; a sound mencoder copies comes to the reading through a pipe of its own, from an
// ffmpeg beside it that takes it from the source (the reading cannot read what it writes). (A container's
// pieces of such a sound need not be whole frames: an AVI's MP3 chunks or a Matroska block
// stamped as one frame put the sound's times out by seconds.) Without Temp, or for another sound,
// the sound is copied from the source itself.
//
// The subtitles the line shows are drawn by ffmpeg onto the pictures it hands on, at their times
// whatever the cut: the source's subtitle track ("-sid N", the Nth of the source's subtitle
// tracks, Plan.SubtitleCodecs giving its kind) as text or as its own pictures laid over the
// source's, else a subtitle file ("-sub"), else a VobSub file ("-vobsub", its index read by ffmpeg,
// its pictures laid over the source's); the line then no longer names them.
//
// A DVD title (Plan.DvdTitleSource) is dumped by mplayer, as the line chose its chapters and
// angle, into a pipe of its own that ffmpeg reads; its copied sound is copied from the dump from
// the first whole frame at the reading's start (Plan.DvdCopiedSoundStart). A line that keeps the
// sound alone ("-of rawaudio") gets pictures of 16x16, which mencoder needs beside the sound and
// leaves out, and no subtitles.
void ReadSourceThroughTimer(TToolPlan& Plan, const std::string& Temp = std::string());

}  // namespace qv::tools
