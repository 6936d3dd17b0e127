// TSideFileIndex: the side files of videos (subtitles beside a clip: "film.srt" for
// "film.avi") found by name in the clip's folder, with each folder listed at most once per
// index. TSideFileScanScope makes one index the scan's own while it lives, so that a scan of a
// folder of many clips lists that folder once, not three times per clip.
//
// Contract: Find(Base, Ext) gives what one search of the folder at that moment gives: the exact
// name Base + Ext when it is a file; else the first name of the folder (in the folder search's
// order, sorted by name) that is Base's name followed by Ext in any letter case and is a file;
// else "". Ext is lower case with its dot. A folder's listing is taken at its first lookup, or
// handed over by the scan's own walk of the folder (Keep), and kept while the index lives (the
// exact name is always looked up afresh). GUI thread only.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/rtl/FolderEntries.h"
#include "platform/rtl/System.h"

class TSideFileIndex {
public:
  String Find(const String& Base, const String& Ext);
  // Takes Entries, a listing of Folder (with its trailing '/') made just now by the caller, as
  // the folder's listing unless the index holds one already: the folder is not listed again.
  void Keep(const String& Folder, std::vector<TFolderEntry>&& Entries);
  // How many folders the index listed itself (each once); listings handed over are not counted.
  int ListingCount() const { return FListings; }

  // The index of the scan under way; nullptr outside a scan.
  static TSideFileIndex* Active();

private:
  // A folder's entries, sorted by name.
  const std::vector<TFolderEntry>& Listing(const String& Folder);

  std::unordered_map<String, std::vector<TFolderEntry>> FFolders;
  int FListings = 0;

  friend class TSideFileScanScope;
  static TSideFileIndex*& ActiveSlot();
};

class TSideFileScanScope {
public:
  TSideFileScanScope();
  ~TSideFileScanScope();
  TSideFileScanScope(const TSideFileScanScope&) = delete;
  TSideFileScanScope& operator=(const TSideFileScanScope&) = delete;

private:
  TSideFileIndex FIndex;
  TSideFileIndex* FOuter;
};
