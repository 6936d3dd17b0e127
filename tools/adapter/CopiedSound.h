// A sound copied as it is ("-oac copy") from a source that mencoder reads through libavformat.
// mencoder times such a sound as if each of its bytes were one sample: its AVI writer gives an
// MP3 a header and a rate that make it play for a fraction of its length (2 s of a 10-second
// clip), whatever "-mc 0" keeps of the pictures. For such a line the sound comes from the source
// itself: mencoder writes the pictures alone into the temporary folder ("-nosound"), and ffmpeg
// copies them and the source's chosen sound track, from where mencoder's pictures start, into
// the AVI the line asks for, the sound ending with the pictures.
//
// mencoder's "-ss" through libavformat starts at the first key picture at or after the time (a
// forward seek), not at the time itself: the sound is taken from there, so that both start
// together.
//
// A copy preset keeps the source's sound where the output's container can hold it. An MPEG
// program stream (the DVD-style files) holds MPEG audio, AC-3, DTS and LPCM only; mencoder
// copies into its AVI only sound of a WAVE format tag (MPEG audio, AC-3, DTS, PCM, WMA), never
// the AAC, Vorbis or Opus of an MP4 or Matroska file, and the AVI players these presets are for
// play neither. Any other sound is encoded to the container's usual one instead, as the preset's
// sibling with encoded sound writes it (MP2 for an MPEG program stream, MP3 for an AVI), and the
// run says so.
#pragma once

#include <string>
#include <vector>

#include "tools/adapter/PlanExecutor.h"
#include "tools/adapter/ToolPlan.h"

namespace qv::tools {

// For Plan.CopiedSoundSource, once the demuxer and the sound track are chosen (SourceDemuxer.h,
// SourceProbe.h): when the first step's mencoder reads the source through libavformat, it
// writes the pictures only into Temp, and a second step's ffmpeg puts them and the source's
// sound track (the "-aid" number of the line, else the first) into the output, the sound read
// from SoundStart seconds into the source. Any other plan stays as it is.
void TakeCopiedSoundFromSource(TToolPlan& Plan, const std::string& Temp, double SoundStart);

// Where mencoder's pictures of a "-ss Start" cut through libavformat begin, in seconds from the
// source's start: the first key picture of its first video stream at or after Start, read from
// ffprobe's "pts_time,dts_time,flags" packet lines (Packets) and the source's start time
// (FormatStart). Start when no key picture follows it.
double FirstKeyPictureFrom(const std::string& Packets, double FormatStart, double Start);

// The above for the plan's source: the line's "-ss" (0 without one) read against the source's
// key pictures with ffprobe found on the settings' path, then TakeCopiedSoundFromSource. A source
// ffmpeg reads for mencoder (Plan.ReadsThroughTimer) starts its pictures at the cut itself: its
// key pictures are not read. A line whose start is no time in seconds, or a source ffprobe cannot
// read, keeps its plan.
void CopySoundFromSource(TToolPlan& Plan, const std::string& Temp, const TExecutorSettings& Settings);

// The containers a copied sound is checked for: an MPEG program stream ("-of mpeg") and
// mencoder's own AVI (no "-of", or "-of avi").
enum class TCopyContainer { Other, MpegStream, Avi };
TCopyContainer CopyContainerOf(const std::vector<std::string>& Args);

// Whether the container holds a copied sound of ffprobe's codec name as it is.
bool ContainerHoldsSound(TCopyContainer Container, const std::string& Codec);

// The codec names of Plan.SoundFitSource's sound tracks that mencoder may copy, from ffprobe's
// "codec_name,id" lines of the source's sound tracks (ProbeLines): the track whose id (a
// transport stream's PID) is the line's "-aid", else its "-aid"-th, else every track where
// "-aid" names none of them; the first without "-aid".
std::vector<std::string> CopiedSoundCodecs(const std::string& ProbeLines, const std::vector<std::string>& Args);

// The first codec of the sound that the line Args of Plan.SoundFitSource would copy which its
// container cannot hold, read with ffprobe found on the settings' path; "" when every such sound
// fits, for other plans, and when ffprobe cannot read the source (the copy stays as the line
// asks).
std::string SoundTheContainerCannotHold(const TToolPlan& Plan, const std::vector<std::string>& Args,
                                        const TExecutorSettings& Settings);

// The mencoder line Args with its copied sound encoded to its container's usual sound instead:
// MP2 at 224 kbit/s for an MPEG program stream (48 kHz where the line's translation writes a
// DVD), MP3 at 128 kbit/s for an AVI; in stereo unless the line chooses the channels ("-af
// channels=" or "pan="). Other lines stay as they are.
std::vector<std::string> SoundEncodedForContainer(const std::vector<std::string>& Args);
// The sound SoundEncodedForContainer makes: "MP2", "MP3" ("" for other lines).
std::string ContainerSoundName(const std::vector<std::string>& Args);

}  // namespace qv::tools
