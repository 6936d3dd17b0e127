// Moving a file or folder to the desktop's trash (the freedesktop.org trash): a file of the
// home's volume goes to $XDG_DATA_HOME/Trash, one of another volume to a trash folder at the
// top of that volume. The entry is renamed, never copied, so it can be restored whole;
// "info/<name>.trashinfo" records where it came from and when. A name already in the trash
// gets " 2", " 3" ... Names are data: any byte a Linux name holds is kept (the recorded path is
// percent-encoded as the trash asks).
//
// The top of another volume may be a folder other users can write into (a 1777 tmpfs, a shared
// disk), so what stands there is checked before a byte goes into it; nothing there is followed
// as a link, and every folder is opened once and used through what was opened:
// - "<top>/.Trash" is used only when it is a folder (not a link) with the sticky bit; then its
//   "<uid>" entry, made when missing, only when a folder (not a link) of the user's with mode
//   0700. Otherwise it is passed over.
// - "<top>/.Trash-<uid>" is made when missing (mode 0700) and used only when it is a folder
//   (not a link) of the user's with mode 0700, whose "files" and "info" (made when missing) are
//   folders (not links) of the user's. Anything else there (a link, another user's folder, a
//   folder others may write into) refuses the delete: the entry stays where it was and Why
//   says what stood in the way.
#pragma once

#include "platform/rtl/System.h"

// False with the errno in Error when the entry could not be moved (it then stays where it was);
// Why then holds a sentence for the user saying why (without the entry's name).
bool MoveToTrash(const String& Path, int& Error, String& Why);
bool MoveToTrash(const String& Path, int& Error);

// The part of MoveToTrash for an entry of another volume, whose top folder is Top.
bool MoveToVolumeTrash(const String& Top, const String& Path, int& Error, String& Why);
