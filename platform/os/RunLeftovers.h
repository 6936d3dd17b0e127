// What a run of the program makes for its own work in folders the user chose, and takes away
// again when that work ends (a job's intermediate file, the folder of intermediate files, a
// device's subfolder): a run that is killed, or a machine that goes down, leaves them where they
// are. Each run keeps a record of them in a folder of the user's own, and a later run removes
// what a run that has ended left, known by its record as the private folders of the tools are
// known by their mark (OutputClaim.h): only the very entry that was recorded goes, never
// another one that came to stand at its name.
//
// Contract:
// - Records: a folder of the user's own (made with mode 0700 where it is missing, one level);
//   never used when it is a link, another user's, or open to others. Without one nothing is
//   recorded and nothing is swept.
// - NoteRunFile(Records, Path, Reach): records the regular file at Path as this run's, once the
//   run has finished writing it: the identity (device, inode, size, modification time) of the
//   file and of the folder it is in, as reached through Reach (Path itself when empty; a held
//   folder's form, HeldFolder.h), a digest of its size and its first and last 64 KiB, and this
//   run (its process id and start time, and the machine's boot). The file is never followed as
//   a link. "" when nothing was recorded (no such file, no records folder), else the record's
//   name.
// - NoteRunFolder(Records, Path, Made, Reach): records the folder Path (not followed as a link)
//   as one this run's tools write into, with its identity, its birth time (where the volume
//   tells one) and its modification time: a later sweep removes the private folders of ended
//   tool runs in it (SweepOutputClaims), and, when Made (this run made it), the folder itself
//   once it is empty.
// - ForgetRunLeftover(Records, Record): the record goes (the run took the entry away itself,
//   or keeps it).
// - SweepRunLeftovers(Records): every record of a run that has ended (its process is gone,
//   another process has its id, or the machine has started since) is acted on and goes; the
//   records of runs that go on are left alone. Files go first: a file only while it is the
//   same, unchanged file in the same folder. Then folders, longest path first: the private
//   folders of ended tool runs in them, then a folder the run made, while it is the same folder
//   in the same folder and empty. Nothing is followed as a link; whatever else stands at a
//   recorded name stays.
// - A record whose folder cannot be reached (it cannot be opened, or what stands at its path is
//   on another volume: a card or disk not inserted, its mount point left) stays for a later
//   sweep, 8 weeks at most from its writing.
// - On a volume that numbers its entries afresh at each mount (FAT, exFAT, a FUSE driver's:
//   fusefat, exfat-fuse) an entry is found by its name, and taken only as the run left it (a
//   card of the same label, or the user's own entry made at the name since, stays): a file is
//   the regular file at its name with the recorded size, modification time (within 2 s, the
//   steps FAT keeps times in) and digest of its first and last bytes; a folder is the folder at
//   its name with the recorded birth time where the volume tells one both when it was recorded
//   and now, else with the recorded modification time (within 2 s), or one that a file of the
//   same run was just taken out of by its name and content. Records say whether they were made
//   on such a volume; those written before they said so are read as well. Records written
//   before the digest and the times were kept act as before where numbers last; where they do
//   not, their name alone never takes an entry: the entry stays and the record goes.
#pragma once

#include <string>

namespace qv::os {

std::string NoteRunFile(const std::string& Records, const std::string& Path, const std::string& Reach = std::string());
std::string NoteRunFolder(const std::string& Records, const std::string& Path, bool Made,
                          const std::string& Reach = std::string());
void ForgetRunLeftover(const std::string& Records, const std::string& Record);
void SweepRunLeftovers(const std::string& Records);

}  // namespace qv::os
