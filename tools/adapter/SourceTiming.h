// The times of a source's pictures and sound, kept through mencoder. mencoder times the pictures
// it reads by their count at the rate the header gives, and the sound by its samples from the
// first on; it reads no stream's start time and no edit list. So four kinds of sources come out
// wrong:
//
// - pictures at a variable rate (a phone's recording): the rate in the header is the highest,
//   and the pictures are squeezed into less time than the sound;
// - an AVI with dropped pictures (empty video chunks, as capture programs write them): read
//   through libavformat, the empty chunks are no pictures at all, and the pictures are squeezed
//   the same way;
// - a sound that starts after the pictures (or before them): it is put at the pictures' start;
// - an MP4 or QuickTime file cut without re-encoding: its edit list hides the pictures stored
//   from the key picture before the cut and the sound before it, which a player decodes without
//   showing them; mencoder shows them all, seconds too long and out of step.
//
// So every source with pictures is read one way, whatever its kind: ffmpeg reads it for mencoder
// and hands on, through a pipe, the pictures unturned and framed to the size the output needs
// (PictureFraming.h), at one steady rate (the line's "-ofps", else the source's), each picture
// standing at its source time and repeated where the source repeats it, the first one from the
// start of what is read; and the chosen sound as it plays, silence before it where it starts
// late; both from the source's start (or the line's "-ss"). mencoder encodes what it is handed:
// it corrects nothing ("-mc 0") and skips or repeats no picture of its own ("-noskip"). A cut's
// start and length go to ffmpeg, so that the stream ends by itself (the reading: SourceReading.h).
// A source ffprobe cannot read, a sound alone and the lines that cannot take the reading (a cut
// not in seconds) are read by mencoder as before. Which line goes which way is decided in one
// place (SourceReader.h).
//
// A copied sound stays as the source holds it: into mencoder's AVI it is joined by ffmpeg
// (CopiedSound.h), and the AVI's header then says where it starts (AviSoundStart.h); into a
// DVD program stream it keeps its frames end to end from where it starts.
#pragma once

#include <string>
#include <vector>

#include "tools/adapter/OptionList.h"
#include "tools/adapter/PlanExecutor.h"
#include "tools/adapter/ToolPlan.h"

namespace qv::tools {

struct TStreamTimes {
  bool HasPictures = false;
  double PictureStart = 0;        // seconds, as the container gives it
  double Rate = 0;                // the steady rate that represents every picture time ("r_frame_rate")
  std::string RateText;           // that rate as ffprobe wrote it ("30000/1001")
  double AverageRate = 0;         // pictures per second over the stream
  // The pictures' rate their first listed packets keep ("30000/1001", "" where fewer than three
  // are listed or they keep none): for headers that give neither rate (GStreamer's asfmux writes
  // 1000/1 and no average).
  std::string PacketRateText;
  std::vector<double> SoundStarts;  // per sound track, in libavformat's order (NAN: unknown)
  int PictureIndex = -1;          // the pictures' stream index
  std::vector<int> SoundIndexes;  // per sound track, its stream index
  bool ClocksApart = false;       // a sound's start was a muxer's clock, read as unknown (below)
  // The pictures' and sound tracks' stream indexes of which no first packet was listed (only
  // where some packets were).
  std::vector<int> Unlisted;
  // The pictures' listed packets carry no times at all (an MPEG-2 elementary stream that ffmpeg
  // put in a program stream as it came): libavformat cannot seek in them by time.
  bool PicturesUntimed = false;
};

// ffprobe's "-show_entries stream=index,codec_type,r_frame_rate,avg_frame_rate,start_time,duration:
// stream_disposition=attached_pic:format=duration -of csv=p=0" lines (in that order of fields;
// the format's line holds its length alone), and any "packet=stream_index,pts_time,flags" lines
// of the source's first packets. The first video stream that is no cover picture gives the
// pictures' times. A sound that starts farther from the pictures than the longest stream lasts
// (the format's length where no stream gives one) is a muxer's clock, not a delay: its start is
// read as unknown. Where they start is told by each stream's first packets where those are
// listed (those an edit list hides left out), else by its header: the header gives a guess of libavformat's for a stream whose first
// packet lies beyond what it reads of the file to fill it in (GStreamer's asfmux writes all of
// a file's sound before its pictures, which it stamps 1000 hours later; for a file of 6 s and
// more, the pictures' header then says 0).
TStreamTimes ParseStreamTimes(const std::string& ProbeLines);

// The steady rate the pictures are given when the line names none: the header's rate where it is
// one a picture stream has, else the average, else the rate of the first packets, else 25.
std::string TimerRateOf(const TStreamTimes& Times);

// Per sound track, how far it starts after the source's start (the earliest of the pictures'
// and the sounds' starts); 0 where unknown.
std::vector<double> SoundLeads(const TStreamTimes& Times);

// Per sound track, in the order of ffprobe's "index,time_base" lines of the sound tracks
// (TrackLines), how far after a cut's Start (seconds from the source's start, FormatStart) the
// first packet that ffmpeg copies from the cut begins, from ffprobe's "stream_index,pts,dts"
// packet lines; 0 where none is listed. A copied sound can be cut between its frames only: it
// starts there. ffmpeg moves the times by the start in the track's own units, rounded, and
// keeps what is not below 0: a packet up to half a unit before the start (an AVI's unit is a
// whole sound frame) counts as at it.
std::vector<double> CutSoundStarts(const std::string& TrackLines, const std::string& PacketLines, double FormatStart,
                                   double Start);
// The above for Plan's source when its line cuts a sound it copies ("-ss" above 0), read with
// ffprobe found on the settings' path into Plan.CutSoundStarts.
void ProbeCutSoundStarts(TToolPlan& Plan, const TExecutorSettings& Settings);
// Before the source is first looked at: where the line cuts a sound it copies, the source's one
// reading lists the packets around the cut as well (SourceProbe.h), which the above reads.
void ListCutPackets(const TToolPlan& Plan);

// Before the sound track is chosen (SourceProbe.h): for Plan.TimingSource, read with ffprobe
// found on the settings' path; when it has pictures, the plan reads it through ffmpeg (its rate
// and its sound tracks' leads kept, and a copied sound's first frame after a cut found), and the
// first step's mencoder reads through libavformat, so that "-aid" comes to name libavformat's
// track. A source ffprobe cannot read keeps its plan.
void ProbeSourceTiming(TToolPlan& Plan, const TExecutorSettings& Settings);

}  // namespace qv::tools
