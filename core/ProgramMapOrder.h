// The order of a transport stream's sound tracks. The player's transport stream reader lists
// the tracks in the order it meets their packets, and names each by its packet id (PID); the
// stream's own program map lists them in the broadcaster's order, main track first, as players
// and set-top boxes take them. ffprobe lists each program's streams in program map order. A
// recording may hold several programs, a radio's before the TV's: the order is that of the
// program that holds the pictures.
#pragma once

#include <vector>

#include "platform/rtl/System.h"

// The packet ids of the sound streams from the "-of flat" lines of an ffprobe run that lists the
// streams' kinds and ids ("-show_entries stream=codec_type,id -of flat"; a run that lists the
// sound streams alone, "-select_streams a -show_entries stream=id", names no kind: each stream
// it names is a sound, and no program holds pictures), or from the "-of compact" lines of
// identification's ffprobe run (SourceProbeArguments, SourceLength.h), whose streams name their
// "codec_type" and "id". First those of the first program with a picture stream, in its order
// (of the first program when none has one), then the file's other sound streams (another
// program's, which the player names as well) in the order of the file's stream list; without
// programs, the file's stream list. Each id once. Which program a compact line's stream belongs
// to is ProbeReport.h's to tell.
std::vector<long> ProbedSoundIds(const String& ProbeOutput);

// The track lines of a row's sound list ("257 ?????", "257_LANG=eng", one track's lines
// together or not) with the tracks in the order of Ids: a line's track is the whole number it
// begins with; lines of one track keep their order, and lines without a number follow. The
// lines unchanged when Ids lacks a track of the lines (the player's ids are no packet ids).
std::vector<String> InProgramMapOrder(const std::vector<String>& Lines, const std::vector<long>& Ids);
