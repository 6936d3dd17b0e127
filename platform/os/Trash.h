// Moving a file or folder to the desktop's trash (the freedesktop.org trash): a file of the
// home's volume goes to $XDG_DATA_HOME/Trash, one of another volume to that volume's
// ".Trash-<uid>" folder at its top. The entry is renamed, never copied, so it can be restored
// whole; "info/<name>.trashinfo" records where it came from and when. A name already in the
// trash gets " 2", " 3" ... Names are data: any byte a Linux name holds is kept (the recorded
// path is percent-encoded as the trash asks).
#pragma once

#include "platform/rtl/System.h"

// False with the errno in Error when the entry could not be moved (it then stays where it was).
bool MoveToTrash(const String& Path, int& Error);
