// The program's stored files as a whole (settings, queues, job list, profiles, history, folder
// and extension lists, the encoder configuration): how large each may be before a byte of it is
// read, where a file that could not be used is kept, and which files must not be written over.
//
// Contract:
// - StoredFileTooLarge answers true, with the reason in Why, when File is there and larger than
//   Limit bytes. The size comes from the file system; nothing of the file is read.
// - KeepStoredFileAside renames File (a link is moved as the link; its target is not touched) to
//   File + ".damaged". Files kept before move on first (".damaged" to ".damaged2" and so on up to
//   ".damaged" + MaxKeptStoredFiles); only the oldest beyond that is removed. No bytes are
//   copied, so a large or sparse file costs no disk. Answers the new name, or "" with Why when
//   the rename failed (the file then stays where it was).
// - LeaveStoredFile marks a file that is there but was not loaded (too large, unreadable): for
//   the rest of the run StoredFileWritable answers false for that name (with the reason that was
//   given), and the savers leave the file as it is. ForgetLeftStoredFiles clears the marks (a
//   new start of the main window, tests).
// - StoredFileIsSpecial answers true when File is there (links followed) and is neither a
//   regular file nor a folder: a device, a FIFO or a socket. Such a name is never opened (a FIFO
//   waits for a writer, a device has no end), never replaced, and the start says so with
//   NotRegularFileReason. LeaveSpecialStoredFile does both checks at once: a special file is
//   marked left (see LeaveStoredFile) and the answer is true with the reason in Why.
#pragma once

#include "platform/rtl/System.h"

constexpr int MaxKeptStoredFiles = 5;

// Size limits of the stored files that are not tables (the tables have theirs in GridFiles.h).
constexpr Int64 MaxSettingsFileBytes = 1 << 20;         // settings.txt
constexpr Int64 MaxExtensionListBytes = 1 << 20;        // supported_vid.txt, _iso, _wmv
constexpr Int64 MaxFolderListBytes = 16 << 20;          // folders.db
constexpr Int64 MaxEncoderConfigBytes = 1 << 20;        // mplayer/mencoder.conf
constexpr Int64 MaxRegistryFileBytes = 4 << 20;         // registry.ini

bool StoredFileTooLarge(const String& File, Int64 Limit, String& Why);
String KeepStoredFileAside(const String& File, String& Why);

extern const char* const NotRegularFileReason;
bool StoredFileIsSpecial(const String& File);
bool LeaveSpecialStoredFile(const String& File, String& Why);

void LeaveStoredFile(const String& File, const String& Reason);
bool StoredFileWritable(const String& File, String* Reason = nullptr);
void ForgetLeftStoredFiles();
