// Folders and files whose names the program chooses itself inside a folder the user chose (a
// device's subfolder, "Inbetween File", an encoder's "temp.<ext>"), made and checked without
// following a link. In a folder other users may write into, another user can put a link, or a
// folder of theirs, at such a name before the program makes it: outputs, the playlist or the
// intermediate file would then go where that user chose (for root: into root's own folders,
// over root's own files). The folder the user chose is the user's choice and is followed
// wherever it leads; the name the program adds to it never is.
//
// Contract:
// - MakeOwnFolder(Path): makes the folder Path (one level: the folder it is in must exist;
//   Path may end in "/") unless something stands there, then looks at what stands there
//   without following a link. "" when it is a real folder of ours; the reason otherwise, which
//   names Path: a link (dangling or not), something that is no folder, or a folder of another
//   owner. A folder that could not be made for another reason (no room, no permission, no
//   parent) is "" too: the tool that writes there fails with its own reason.
// - OwnFileFault(Path): "" when nothing stands at Path or a regular file of ours does; the reason
//   otherwise (a link, a FIFO, a device, a folder, another owner's file), naming Path.
// - "Ours": owned by this user, or on a volume that gives every entry one owner (FAT, NTFS,
//   CIFS mounted for another user, NFS squashing root) of the owner that a file made there now
//   gets.
#pragma once

#include <string>

namespace qv::os {

std::string MakeOwnFolder(const std::string& Path);
// The folder open as Fd judged as MakeOwnFolder judges what stands at Path: "" when it is a
// folder of ours, the reason (naming Path) otherwise.
std::string OwnFolderFault(int Fd, const std::string& Path);
std::string OwnFileFault(const std::string& Path);

}  // namespace qv::os
