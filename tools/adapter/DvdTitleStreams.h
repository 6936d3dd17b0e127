// What a DVD title's own streams hold of the range a line reads, told to the program for its check
// of the output (core/OutputLength.h).
//
// A title's sound need not last as long as its pictures: discs end their sound a second or so
// before their last pictures (ffmpeg's DVD muxer under dvdauthor, other authoring tools too), and
// some run it past them. The output of a reading that runs to the title's end holds what the
// title holds, so the program cannot judge its sound by the pictures' length. Before the plan
// runs, for a reading that reaches the title's end, mplayer dumps the title's last chapter (of a
// long one only its last seconds, see DvdTitleTailSkip) into ffprobe, whose packets tell where
// the pictures and the line's sound track each end there (the
// one's end against the other's, on the dump's own clock, so a title whose clock starts again in
// a later cell is measured the same). The title's length (its cells' playback time) is its longer
// stream's; the other ends as much before. The range then holds each stream from the range's start
// (by the title's chapter times) to where that stream ends, cut to the range's end where the
// reading stops there. A range that ends before the title's last chapter is not measured: its
// sound runs on past it.
//
// The adapter tells the program in one line of its own, before the plan's tools print anything:
// "quelvo3 tool adapter: title streams: pictures 7.80 s, sound 6.61 s" (a kind it does not know:
// "-1").
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tools/adapter/DvdTitleReading.h"
#include "tools/adapter/PlanExecutor.h"

namespace qv::tools {

// Reads ffprobe's "-show_entries stream=index,codec_type,id:packet=stream_index,pts_time,
// duration_time -of csv" lines of a dump one at a time, keeping only where each stream ends (its
// latest packet's time plus its length): a title's dump lists a packet a line.
class TDumpStreamEnds {
public:
  void Take(const std::string& Line);
  // The end of the first picture stream, and of the sound stream whose id is SoundId (0x80 for
  // the disc's first AC-3 track; the first sound stream where none has it); NAN where the lines
  // list no packet of it.
  double PicturesEnd() const;
  // The earliest packet's time; NAN where none was listed.
  double FirstPacket() const;
  double SoundEnd(long SoundId) const;

private:
  std::map<long, double> FEnds;  // stream index -> its latest packet's end
  double FFirst = NAN;
  std::vector<long> FPictures;
  std::vector<std::pair<long, long>> FSounds;  // index, id
};

// How long the range's pictures and sound last (-1 for a kind not known): the range starts From
// seconds into a title of TitleSeconds and ends at To (the title's end where the reading runs to
// it); Cut: the reading stops at To (a length), else it keeps what the dump holds past it. The
// title's sound ends SoundBeforePictures seconds before its pictures (below 0: after them; NAN:
// not known, the pictures taken to end with the title).
struct TTitleStreams {
  double Pictures = -1;
  double Sound = -1;
};
TTitleStreams RangeStreamLengths(double From, double To, bool Cut, double TitleSeconds, double SoundBeforePictures);

// A title's end is measured on its last DvdTailSeconds at least: twice the most a disc's sound is
// seen to end before or after its pictures, and much slack. A DVD's streams together never take
// more than 10.08 Mbit/s, so the title's last DvdTailSeconds * DvdMostBytesPerSecond bytes hold at
// least that much of it, however its pictures are coded. A last chapter up to
// DvdWholeChapterSeconds long is read whole: it costs no more.
constexpr double DvdTailSeconds = 30;
constexpr double DvdMostBytesPerSecond = 10080000.0 / 8;
constexpr double DvdWholeChapterSeconds = 2 * DvdTailSeconds;

// How many bytes into the title (of the identification lines Identify, which tell where it lies
// on the disc: "DVD start=8316 end=24954", in sectors of 2048 bytes) mplayer's "-sb" skips to read
// only its tail; -1 where its last chapter (of LastChapterSeconds) is read whole: it is short, the
// title is no longer than the tail, or where the title lies is not told.
long long DvdTitleTailSkip(const std::string& Identify, double LastChapterSeconds);

// Whether a dump of the title's tail holds what the measurement needs: the pictures and the line's
// sound track (SoundId), over at least most of the tail's seconds (less: the seek went astray) and
// within the last chapter (more: it reaches into an earlier chapter, whose clock may differ).
bool DvdTailHoldsTheEnds(const TDumpStreamEnds& Ends, long SoundId, double LastChapterSeconds);

// The line that tells them to the program.
std::string TitleStreamsLine(const TTitleStreams& Streams);

// For a title line whose reading reaches the title's end (Range.LastChapter 0): measures the
// title's last chapter (of Title on Device, at Angle, "" for the first) and writes the line to
// the program. Identify: the title's identification lines (its chapter times and length); SoundId:
// the line's sound track. Nothing is told where a tool is missing, the dump lists no picture, or
// the title's length is unknown.
void TellDvdTitleStreams(const std::string& Device, const std::string& Title, const std::string& Angle, long SoundId,
                         const TDvdTitleRange& Range, const std::string& Identify, const TExecutorSettings& Settings);

}  // namespace qv::tools
