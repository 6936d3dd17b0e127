// What the job list's "Status" cell shows. A failed job's cell holds "Failed: " and the whole
// reason (the pointer over it shows the whole text as the hint, the log has it too, and the
// kept job list keeps it); the cell itself is too narrow for most reasons, so it shows the
// reason's key words: what failed, or what the user has to change ("no mencoder", "disk full",
// "too short", "code 1").
//
// Contract:
// - FailureKeyWords answers a few words for every reason the driver gives (the reasons of the
//   tools, the files, the source row's cells and the device), the same words for a reason
//   whatever detail (paths, tool output) follows its lead. Every such set of words fits the job
//   list's "Status" column behind "Failed: " in each skin's grid font. A reason it does not know
//   gives its own first words: a leading "the" dropped, up to the first ":", ";", "," or " (",
//   at most three whole words and 14 characters (a longer first word is cut). An empty reason
//   gives "".
// - ShownJobStatus turns only a status that starts with "Failed: " into "Failed: " and the key
//   words; every other status ("Converting", "Finished (1.20x)", "Stopped", "Failed") is shown
//   as it stands.
#pragma once

#include "platform/rtl/System.h"

String FailureKeyWords(const String& Reason);
String ShownJobStatus(const String& Status);
