// The playlist "playlist.m3u" of an output folder: the outputs of the finished jobs, one full
// path a line, each listed once, kept in the hidden playlist control while it is written.
//
// Contract:
// - AddToPlaylist reads the folder's playlist when there is one, adds every output it does not
//   list yet and saves it. An output folder may be one other users can write into: the playlist
//   is read and replaced only as a regular file under that very name. A link (or a device, FIFO
//   or socket) there is neither followed nor replaced: the log says so and the playlist is left
//   as it is. A path holding a line break is left out with a log line (a playlist line cannot
//   hold one). A playlist that cannot be read or written is named in the log; nothing raises.
// - A playlist larger than MaxPlaylistBytes is not read (no list of outputs is that long, and a
//   planted sparse file would cost its whole size in memory): it is left as it is, with a log line.
// - The rewritten playlist has the mode of a new file of ours (0666 less the umask), whatever the
//   mode of the playlist that was there (another user may have placed it).
#pragma once

#include <vector>

#include "platform/rtl/System.h"

// The largest playlist that is read (the bound of the list of remembered folders).
constexpr Int64 MaxPlaylistBytes = 16 << 20;

void AddToPlaylist(const String& Folder, const std::vector<String>& Outputs);
