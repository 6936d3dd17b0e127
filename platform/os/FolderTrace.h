// Follows a folder by what it is, not by its name: opened once, it can tell later where it is
// now, after someone renamed or moved it (a file a tool wrote into it went with it).
//
// Contract:
// - Follow(Path): opens the folder at Path (a link to a folder is followed) without reading or
//   changing anything; any folder followed before is let go. False when Path names no folder
//   that can be opened (nothing is followed then).
// - Where(): the folder's path now, without "/" at its end; "" when nothing is followed, the
//   folder was removed, or its path cannot be told.
// - StandsAt(Path): whether the folder at Path (a link to a folder followed) is the followed one,
//   wherever its path leads; false when nothing is followed or nothing stands at Path. A folder
//   renamed away, with another made at its name, no longer stands there.
// - Stop() (also the destructor) lets it go.
#pragma once

#include <string>

namespace qv::os {

class TFolderTrace {
public:
  TFolderTrace() = default;
  ~TFolderTrace();
  TFolderTrace(const TFolderTrace&) = delete;
  TFolderTrace& operator=(const TFolderTrace&) = delete;

  bool Follow(const std::string& Path);
  std::string Where() const;
  bool StandsAt(const std::string& Path) const;
  void Stop();

private:
  int Fd = -1;
};

}  // namespace qv::os
