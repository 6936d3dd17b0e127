// The sound channels a mencoder line asks its decoder for, fitted to the source's sound track.
// The presets for surround players ask for six ("-channels 6") and mix them down to two with a
// pan filter written for a 5.1 source ("-af pan=2:1:0:0:1:1:0:0:1:1:1:1:1"). On a track of
// fewer channels without a low-frequency channel (mono, stereo, 3.0, quad, 5.0) Debian's
// liba52 never finishes its set-up: mencoder spins at full load and writes nothing. Read through
// other decoders, the pan's six inputs would be the track's channels padded with silence, its
// mix a quarter of the sound.
//
// So where the chosen track holds fewer channels than the line asks for, the line asks for what
// the pan makes (two) and leaves the pan out: the decoder mixes the track down itself, or
// repeats a mono track in both channels. A line without a pan asks for the track's own number.
// A track of as many channels as asked (5.1), a line that asks for two or fewer, and a source
// whose channels cannot be told keep their line.
#pragma once

#include <string>
#include <vector>

#include "tools/adapter/PlanExecutor.h"
#include "tools/adapter/ToolPlan.h"

namespace qv::tools {

// The channels of the track the mencoder line Args plays, from ffprobe's "channels,id" lines of
// the source's sound tracks (the track whose id is the line's "-aid", else its "-aid"-th, else
// the fewest of them all; the first without "-aid"); 0 when unknown.
int FileTrackChannels(const std::string& ProbeLines, const std::vector<std::string>& Args);

// The channels of a DVD title's track Aid (the first track when Aid < 0) from mencoder's lines
// of the title ("audio stream: 0 format: ac3 (stereo) language: en aid: 128."): "mono" 1,
// "stereo" 2, "5.1/6.1" 5 (the disc's count of five), "5.1" 6, other texts 3; 0 when no line
// names it.
int DvdTrackChannels(const std::string& Lines, long Aid);

// The mencoder arguments Args with their "-channels" fitted to a track of Channels channels as
// said above; Args as they are where nothing changes.
std::vector<std::string> ChannelsFittedToTrack(const std::vector<std::string>& Args, int Channels);

// The above for the plan's first mencoder, before the demuxer and the sound track are chosen
// (SourceDemuxer.h, SourceProbe.h): its source file read with ffprobe, or its DVD title
// ("dvd://N", "dvdnav://N" on its "-dvd-device") with mencoder, each found on the settings'
// path. Only for a line that asks for more than two channels.
void FitSoundChannelsToSource(TToolPlan& Plan, const TExecutorSettings& Settings);

}  // namespace qv::tools
