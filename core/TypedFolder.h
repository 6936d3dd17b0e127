// A folder the user types by hand (the main window's "Manual Destination Entry"), read as the
// user means it. The program's working folder is its own work folder, which no user thinks of
// when typing a name: a path is taken only when it says where it starts.
//
// Contract:
// - TypedFolderPath answers the folder Typed names, or "" with Why set when it names none:
//     "/media/films"        from the root: as typed (nothing trimmed, nothing made);
//     "~" or "~/films"      the home folder (Home), with the rest of the path after it;
//     anything else         refused: a relative path ("films", "./films", "../films"), another
//                           user's home ("~anna/films"), a path with blanks before its "/", an
//                           empty answer. Why says what was typed, quoted, and how to type a
//                           folder that is taken.
// - Home is the home folder without a trailing "/" (Folders.h HomeFolder); a home of "/" gives
//   "/films" for "~/films". An empty Home refuses "~" paths.
// - Nothing is asked of the file system: a folder that does not exist yet is taken as typed.
#pragma once

#include "platform/rtl/System.h"

String TypedFolderPath(const String& Typed, const String& Home, String& Why);
