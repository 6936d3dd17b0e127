// What ffprobe and mencoder's identification say about a source file, for the translations that
// need more than the command line: a trim's end (TrimEnd.h) and the sound track of a source read
// through libavformat.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/adapter/PlanExecutor.h"
#include "tools/adapter/ToolPlan.h"

namespace qv::tools {

// How many of a source's first packets (of all its streams) one reading lists.
constexpr int FirstPacketsKnown = 120;

// The most bytes a tool's reading of a source may print: one that prints more is never answered
// from, since a text cut short reads as a whole of another source (a list of streams cut inside
// a broadcast's programs gives other tracks at the places asked for). A reading prints far less
// (a broadcast of 40 programs of four streams: some 70 KB, with its packets of the seconds
// around a cut some 5 MB).
constexpr std::size_t ToolOutputBound = 16u << 20;

// ffprobe's "-show_entries Entries -of csv=p=0" output for File, by the ffprobe found on the
// settings' path, with ffprobe's Options (stream selection, read intervals) before them; false
// when File is no regular file, there is no ffprobe, or it failed or hung. ffprobe reads a
// source once per run of the adapter: its streams' and format's fields and its first
// FirstPacketsKnown packets ("-read_intervals %+#N") answer every question about them, as do the
// packets around a cut where it was asked to list them (ListPacketsAround); a question about
// other fields or other packets reads the source again, as does every question where the
// reading printed more than ToolOutputBound. An answer of more than that is none (false).
bool ProbeSource(const std::string& File, const std::string& Entries, const TExecutorSettings& Settings,
                 std::string& Output, const std::vector<std::string>& Options = {});

// The answer ProbeSource gives from one reading's printed text (ffprobe's "compact=p=1:nk=0"
// lines of a source's streams, format and first packets), in Output; false when the question is
// one the reading cannot answer.
bool AnswerFromReading(const std::string& ReadingText, const std::string& Entries,
                       const std::vector<std::string>& Options, std::string& Output);

// The first Count packets of each of the streams Indexes of File (by stream index), as the lines
// of ffprobe's "-show_entries packet=stream_index,pts_time,flags -of csv=p=0" of those streams,
// in the file's order: one ffprobe run reads the file's packets until every stream asked for
// has its Count, or to the file's end, where a stream has fewer. False where ffprobe failed or
// hung, with the lines of the streams that had their Count packets by then.
bool ProbeFirstPackets(const std::string& File, const std::vector<int>& Indexes, int Count,
                       const TExecutorSettings& Settings, std::string& Output);

// Before File is first read: its one reading also lists its packets around Seconds into it (a
// cut's start), so that the questions about the packets there ("-read_intervals T%+D" of the
// streams' times from a little before the cut, of any of its streams) are answered from it.
// A question about packets the reading did not list (a source that starts seconds after 0, a
// wider interval) reads the source again.
void ListPacketsAround(const std::string& File, double Seconds);

// The ids of a source's sound tracks (a transport stream's PIDs) in the order libavformat lists
// them, read from ffprobe's "index,codec_type,id" lines; tracks without an id are -1.
std::vector<long> AudioTrackIds(const std::string& ProbeLines);

// mencoder's identification lines ("ID_AUDIO_ID=2") for File, through the player's own
// demuxers, as the program's identification numbers the tracks; false when there are none, or
// more than ToolOutputBound of them (none is kept).
bool IdentifySource(const std::string& File, const TExecutorSettings& Settings, std::string& Output);

// mencoder's identification lines of the DVD title Title ("dvd://1", "dvdnav://2") on the disc,
// folder or image Device ("" for the drive mencoder reads by default), with the lines of the disc
// reader that describe the title's sound tracks and where the title lies on the disc; false when
// there are no identification lines, or more than ToolOutputBound of them (none is kept).
bool IdentifyDvdTitle(const std::string& Device, const std::string& Title, const TExecutorSettings& Settings,
                      std::string& Output);

// The sound tracks' ids in identification's "ID_AUDIO_ID=N" lines, in their order, each once.
std::vector<long> PlayerAudioIds(const std::string& IdentifyLines);

// libavformat numbers a source's sound tracks 0, 1 ... in their order, where the player's own
// demuxers name them by their ids (a transport stream's PID, an ASF stream's number). The first
// step's mencoder "-aid ID" becomes the track's number: the place of ID among libavformat's ids
// (Pids), else, where libavformat gives none (ASF, AVI), its place among the player's ids
// (PlayerIds, in the same order as the tracks). A value that is no track's id stays when it is
// already a track's number and goes otherwise (mencoder would write no sound at all: without
// it, it takes the first track).
void ChooseLavfAudioTrack(TToolPlan& Plan, const std::vector<long>& Pids, const std::vector<long>& PlayerIds = {});

// The above for Plan.AudioIdSource, with ffprobe's ids and, where those are missing and there
// is more than one track, mencoder's identification; the plan stays as it is when ffprobe fails.
void ChooseSourceAudioTrack(TToolPlan& Plan, const TExecutorSettings& Settings);

// The comma-separated fields of one line of ffprobe's "csv=p=0" output (a trailing comma or
// carriage return left out).
std::vector<std::string> CsvFields(std::string Line);

}  // namespace qv::tools
