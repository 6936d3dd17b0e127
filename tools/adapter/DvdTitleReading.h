// Which part of a DVD title mplayer dumps for ffmpeg to read, and where in that dump ffmpeg
// keeps from, for a line that reads the title from any chapter or from a time inside it.
//
// A title's stream is cut into chapters where its pictures start a new group, but its sound
// lies in the stream up to half a second after the pictures of the same time. So a dump of
// chapters 2-3 opens with the last part of chapter 1's sound, before chapter 2's first picture,
// and lacks the end of chapter 3's sound, which lies in chapter 4's first packs. So mplayer dumps
// from the chapter where the reading starts through one chapter past the last one the line asks
// for, and ffmpeg keeps from the dump's first key picture (plus how far into that chapter a cut
// starts) for the length the chapters' times give (or the line's "-endpos"). Where the dump's
// first key picture lies is found before the plan runs, from the first packets of the same
// dump: ffmpeg times the dump from its earliest packet, which is usually the chapter before's
// sound.
//
// A line that cannot be read that way (no chapter times, no such chapter, no ffprobe or mplayer,
// a dump with no key picture) fails with the reason: mencoder's own reading of a later chapter
// puts the sound out of step and the chapter before's sound at its start. (The ladder by which a
// title line falls back where its dump cannot be placed: SourceReader.h.)
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/adapter/PlanExecutor.h"
#include "tools/adapter/ToolPlan.h"

namespace qv::tools {

// What a title line reads: mplayer dumps chapters FirstChapter to LastChapter (0: to the title's
// end); ffmpeg keeps from Offset seconds after the first picture of FirstChapter, for Length
// seconds (0: to the dump's end).
struct TDvdTitleRange {
  int FirstChapter = 1;
  int LastChapter = 0;
  double Offset = 0;
  double Length = 0;
};

// The id ffmpeg's program-stream reader gives the title's sound track that mplayer's "-aid" names
// (the track's number on the disc): an AC-3, DTS or LPCM track (128-135, 136-143, 160-167) keeps
// its number, the stream in the disc's private stream; an MPEG audio track (0-31, the MP2 of
// many PAL discs) is a stream of its own, 0x1c0 and on.
long DvdSoundStreamId(long Aid);

// The chapters' starts in seconds from the title's start, from identification's
// "CHAPTERS: 00:00:00.000,00:00:04.200," line; for a title identification says is of one
// chapter ("ID_DVD_TITLE_1_CHAPTERS=1"), which has no such line, that chapter's start, 0; empty
// where neither tells.
std::vector<double> DvdChapterStarts(const std::string& IdentifyLines);

// The range a line's "-chapter" value (Chapters: "2", "2-4" or ""), its cut's start (Start, from
// the chapters' start) and length (EndPos, 0 for none) ask of a title whose chapters start at
// Starts. The dump starts at the chapter that holds the cut's start; it ends one chapter past the
// one that holds the end, so that the end's sound is in it. False, with the reason in Why, where
// the chapters are no chapters of the title or their times are unknown.
bool DvdTitleRangeOf(const std::string& Chapters, double Start, double EndPos, const std::vector<double>& Starts,
                     TDvdTitleRange& Range, std::string& Why);

// From ffprobe's "-show_entries format=start_time:stream=index,codec_type:packet=stream_index,
// pts_time,flags -of csv" lines of a dump's first packets: how many seconds after the dump's
// start (as ffmpeg times it, from its earliest packet) its first key picture comes; NAN where no
// key picture is listed or the start is unknown. A key picture seconds away from the dump's
// first sound is a stray sector mplayer wrote from elsewhere in the title, not the chapter's.
double DumpPicturesLead(const std::string& ProbeLines);

// Runs mplayer dumping Title on Device (at Angle, "" for the first) from where Place says
// ("-chapter", "2"; "-sb", bytes from the title's start) to its end into ffprobe, which is
// given ProbeArgs and writes its lines into a file of memory; Take is handed what it wrote, a
// piece at a time, after the run. Activity: what the adapter tells it does meanwhile. False where
// a tool failed (what ffprobe wrote is handed over still).
bool ProbeTitleDump(const std::string& Device, const std::string& Title, const std::vector<std::string>& Place,
                    const std::string& Angle, const std::vector<std::string>& ProbeArgs, const std::string& Activity,
                    const TExecutorSettings& Settings, const std::function<void(const char*, std::size_t)>& Take);

// The "-chapter" value mplayer is given for the range: "2-4", or "2" for the title's end.
std::string DumpChapters(const TDvdTitleRange& Range);

// The DVD subpicture stream (0 to 31, the disc's stream 0x20 + N) a title line shows, from
// identification's "ID_SUBTITLE_ID=N" and "ID_SID_N_LANG=en" lines: the line's "-sid" (Sid; -1
// for none), else the first stream in one of the languages of its "-slang" ("en,de"; "" for
// none), as mplayer chooses; -1 where the title has no such stream.
int DvdSubtitleStreamOf(const std::string& IdentifyLines, long Sid, const std::string& Languages);

// The sound track (its number as "-aid" names it: 128 for the stream 0x80) a title line that
// chooses it by language ("-alang en,de") plays, from identification's "ID_AID_128_LANG=en"
// lines: the first track in the first of the languages that one has; -1 where none has.
long DvdSoundTrackOf(const std::string& IdentifyLines, const std::string& Languages);

// From ffprobe's lines as DumpPicturesLead reads them (with the streams' ids): how many seconds
// after KeepFrom (seconds after the dump's start) the first frame of the sound stream SoundId
// (0x80 for the disc's first AC-3 track) starts that is not before it: where a copy of the sound
// from KeepFrom on starts. A time past the listed packets is found on from the last of them,
// a frame's length at a time. NAN where the lines tell neither.
double DumpCopiedSoundStart(const std::string& ProbeLines, long SoundId, double KeepFrom);

// From ffprobe's lines as DumpPicturesLead reads them, with the streams' "closed_captions" after
// their type (the pictures decoded): whether the dump's pictures carry closed captions.
bool DumpCarriesCaptions(const std::string& ProbeLines);

// From ffprobe's lines as DumpPicturesLead reads them: how many seconds after the dump's start
// the picture stream's first listed packet (key or not, whatever pictures after it show before
// it) lies; NAN where none is listed or the start is unknown.
double DumpPicturesStart(const std::string& ProbeLines);

// From ffprobe's lines as DumpPicturesLead reads them: the dump's start as ffmpeg times it (its
// earliest packet), seconds of the disc's clock; NAN where it is not given.
double DumpStart(const std::string& ProbeLines);

// An MPEG-2 pack holding one empty subpicture of stream Stream (0 to 31) at Start seconds of the
// disc's clock. A title's subpicture stream has packets only where a subtitle shows, and ffmpeg
// draws only the streams it has seen in the first seconds it reads: put before the dump, this
// pack names the stream from its start, at the dump's own start (its time moves nothing).
std::string DvdSubtitleLeadPack(int Stream, double Start);

// Before the plan runs, for Plan.DvdTitleSource: identifies the title, finds the range its line
// reads and where the dump's first key picture lies (mplayer dumping the range's first chapter
// into ffprobe), and keeps them in Plan.DvdDumpChapters, DvdKeepFrom and DvdKeepLength for
// ReadSourceThroughTimer. Where this cannot be done for a line that starts after the title's
// start or ends before its end, the plan loses its steps and says why (exit code 1).
//
// A line that shows the disc's own subtitles ("-sid N", "-slang en") gets the subpicture stream,
// the title's subtitle colours (DvdSubtitlePalette.h) and the pack that names the stream in
// Plan.DvdSubtitleStream, DvdSubtitlePalette and DvdSubtitleLead, and ffmpeg draws them. Where
// the title has no such stream or its colours cannot be read, the plan fails with the reason, as
// it does where mplayer or ffprobe is missing for a line that does not read the whole title:
// mencoder's own reading of it, from a later chapter, starts on a picture decoded from no key
// picture and stretches the pictures.
//
// A line that shows closed captions ("-subcc") whose pictures carry them (ffprobe decoding the
// same first packets) gets Plan.DrawsCaptions, DvdCaptionsFrom and DvdKeyPictureLead: ffmpeg takes
// them out of a dump of the same chapters and draws them (SourceReading.h); where the pictures
// carry none, the line is read without them. A line that reads the whole title where this cannot
// be found is left to mencoder's own reading, which draws them from the title's start.
void ProbeDvdTitleRange(TToolPlan& Plan, const TExecutorSettings& Settings);

}  // namespace qv::tools
