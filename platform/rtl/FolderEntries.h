// One folder's names with what each one is (a folder, a link to one, anything else), read in one
// pass over the folder. Where the file system keeps each entry's type in the folder (most do),
// no entry is looked up by itself: listing a folder of many files costs the pass alone. Only
// symbolic links are followed, once each, to tell whether they lead to a folder. Names are taken
// exactly as they are: any byte but '/' and NUL.
#pragma once

#include <vector>

#include "platform/rtl/System.h"

struct TFolderEntry {
  String Name;          // the name only, without the folder
  bool Folder = false;  // a folder, or a symbolic link that leads to one
  bool Link = false;    // a symbolic link (Folder tells where it leads)
};

// Fills Entries with the entries of Folder ("" is the current folder; a trailing '/' or none),
// sorted by name (byte order), without "." and "..". False, with Entries empty, when the folder
// cannot be listed: it is missing or no folder, it may not be read or looked into, or reading
// it fails part way.
bool ReadFolderEntries(const String& Folder, std::vector<TFolderEntry>& Entries);
