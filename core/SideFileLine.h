// The side file (an ".srt" or ".sub" beside a clip) that a source row's subtitle track list
// names: the line "SRT File:<path>" or "SUB File:<path>" among the track lines.
//
// Contract:
// - SideFileOfTracks gives the path of the first line holding Marker, the marker removed and
//   the rest trimmed; "" when no line holds it.
// - The program writes a track list one line a CR LF; a list without any CR LF is read one line
//   a LF. In a list of CR LF lines a lone CR or LF belongs to its line, so a path holding a line
//   break is seen whole and never cut at the break: such a side file gives "" and Refused gets
//   "Subtitle file left out (its path holds a line break): " and the path with its breaks shown
//   as blanks, for the log.
#pragma once

#include "platform/rtl/System.h"

String SideFileOfTracks(const String& Tracks, const String& Marker, String* Refused = nullptr);
