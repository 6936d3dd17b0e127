// A folder whose name the program adds inside a folder the user chose (a device's subfolder),
// made and checked as MakeOwnFolder does (OwnEntries.h) and then held open from that check to
// the end of the work in it. In a folder other users may write into, another user can swap the
// checked folder for a link to a folder of theirs at any moment after the check: the outputs
// and the playlist would then go where that user chose. Every file in a held folder is reached
// through what is held, not through its name.
//
// Contract:
// - Hold(Path): makes the folder (as MakeOwnFolder), opens it without following a link (the
//   folder the check judged is the one held: the check is made on the open folder) and keeps it
//   open. "" when held; the reason otherwise (MakeOwnFolder's, or why it cannot be opened),
//   naming Path. Path may end in "/". The folder held already is kept as it is.
// - Reach(Path): Path, when it names the held folder or something in it ("<folder>" or
//   "<folder>/..."), in the form that reaches it through the held descriptor:
//   "/proc/<our pid>/fd/<n>" and the rest; this form names the same folder in this process and
//   in every process of this user that we start while it is held (the tools). Any other path
//   is returned as it is. Without a held folder, Path as it is.
// - Unreach(Text): Text with every held form replaced by the folder's own path again (for what
//   is shown or recorded: messages, playlist lines).
// - RemoveIfEmpty(): removes the held folder when it is empty and still stands at its name (not
//   followed: a folder or link swapped in there stays), then releases it. True when it went.
// - Release() (also the destructor) closes it.
#pragma once

#include <string>

namespace qv::os {

class THeldFolder {
public:
  THeldFolder() = default;
  ~THeldFolder();
  THeldFolder(const THeldFolder&) = delete;
  THeldFolder& operator=(const THeldFolder&) = delete;

  std::string Hold(const std::string& Path);
  bool Held() const { return Fd >= 0; }
  std::string Reach(const std::string& Path) const;
  std::string Unreach(const std::string& Text) const;
  bool RemoveIfEmpty();
  void Release();

private:
  int Fd = -1;
  std::string Folder;  // without "/" at its end
  std::string Form;    // "/proc/<pid>/fd/<n>"
};

}  // namespace qv::os
