// Which reader hands a mencoder line its source (SourceTiming.h says why ffmpeg reads nearly
// every one): decided here alone, from the line and what has been found of its source so far.
// The translation asks first, from the line alone; the looks at the source before the plan runs
// ask again with what they found (a file's pictures, how far a DVD title's dump could be placed);
// the rewriting of the plan asks once more with what the plan keeps of those. Each acts on the
// answer: none decides by a rule of its own.
//
// - A file whose pictures are encoded goes through ffmpeg where it holds pictures; not a sample
//   cut (a few pictures at a seek), a copy of the pictures, a sound alone, a cut by pictures or
//   not in seconds, a demuxer of the line's own but libavformat's, or anything but one file. A
//   file ffprobe cannot read, or that holds no pictures, is mencoder's own.
// - A DVD title whose pictures are encoded (or whose sound is kept alone) is dumped by mplayer
//   for ffmpeg, from any chapter or time (DvdTitleReading.h); the same exceptions but the sound
//   alone, and a title named without its device or with a demuxer of the line's own, are
//   mencoder's, which is right only from the title's start: such a line from a later chapter or
//   a time inside the title is refused with the reason.
// - Where the dump of a title cannot be placed as the line asks, a title line falls back once,
//   by one ladder: the dump read from the title's start as mplayer writes it, where the line reads
//   the whole title and needs nothing the dump's first packets tell (the disc's subtitles, closed
//   captions); else mencoder's own reading from the title's start, where the line reads the whole
//   title and mencoder gives what it asks; else the line is refused with the reason.
#pragma once

#include <string>

#include "tools/adapter/OptionList.h"

namespace qv::tools {

enum class TSourceReader {
  Mencoder,   // mencoder reads the source itself, as the line names it
  Ffmpeg,     // ffmpeg reads the source file for mencoder, at its streams' own times (SourceReading.h)
  TitleDump,  // mplayer dumps the DVD title and ffmpeg reads the dump for mencoder
  Refused,    // nothing reads the source as the line asks: the line ends with the reason
};

// What has been found of a line's source before the plan runs; the translation knows none of it.
struct TSourceFindings {
  // Whether the source file holds pictures other than a cover, as ffprobe reads it (None also
  // where ffprobe cannot read it).
  enum class TPictures { Unknown, None, Some };
  TPictures Pictures = TPictures::Unknown;
  // How far a title's dump could be placed (DvdTitleReading.h): placed (its chapters and its
  // first key picture found), or what kept it from that.
  enum class TTitleDump {
    Unknown,
    Placed,
    NoMplayer,       // nothing dumps the title
    NoFfprobe,       // the dump can be made, but nothing finds where its pictures start
    NoChapterTimes,  // the chapters the line asks for are none of the title's, or their times unknown
    NoKeyPicture,    // the dump's first packets hold no key picture
    NoSubtitles,     // the disc's subtitles the line shows (their stream, their colours) were not found
  };
  TTitleDump Title = TTitleDump::Unknown;
  std::string Why;  // what kept the title's dump from being placed, as a refusal tells it
};

struct TSourceReading {
  TSourceReader Reader = TSourceReader::Mencoder;
  std::string Source;  // the one source the line names (a file, "dvd://2"); "" where it names none or several
  std::string Why;     // for a refusal: why the source cannot be read as the line asks
};

// The reader mencoder's line Line gets for its source, from what has been found of it (Found).
// Before anything is found, Ffmpeg and TitleDump are what the line gets where the file holds
// pictures and where the title's dump can be placed.
TSourceReading SourceReaderOf(const TOptionList& Line, const TSourceFindings& Found = TSourceFindings());

}  // namespace qv::tools
