// What the running conversion job makes in the folders the user chose, and what a killed run
// leaves there: the conversion driver's bookkeeping of the job's files (qv_convert.h says when
// they go).
//
// Contract:
// - JobMadeFiles: the files the running job made that were not there before it (a two-pass
//   pair is one job): a job that does not finish takes them away again (RemoveJobFiles), so
//   that nothing half-written stays under a name a player would take for a whole file.
//   NoteJobFile notes a path as the job's own when nothing stands there yet (called before a
//   tool writes it); KeepJobFile takes off a file the job keeps whatever its end (the encode a
//   failed rewrap leaves); JobMadeFile tells whether a path is one the job made.
// - RemoveJobFiles removes what the unfinished job made: only regular files, never anything
//   that was there before the job. The private folders a killed tool adapter left in the job's
//   folders go too.
// - JobHeldFolders: the folders the running job holds open (its device subfolder, its
//   intermediate folder; platform/os/HeldFolder.h), registered by TJobHeldFolders for as long
//   as the job runs. The job's files are recorded under the paths the user knows, which last
//   from one pass of a pair to the next, and reached through what is held: Unheld gives a path
//   as the user knows it, Reached as reached through the folder the job holds (where one holds
//   it), JobPathOf both its names (JobPath.h).
// - JobIntermediateFiles: the intermediate files the running job made; they serve its encode
//   only and go after the job however it ends (RemoveIntermediateFiles; an "Inbetween File"
//   folder they leave empty goes with them).
// - JobLeftovers: what the running job makes for its own work that a killed run would leave:
//   its records (platform/os/RunLeftovers.h, kept in LeftoverRecordsFolder: qv_convert.h, which
//   SweepLeftoversOfEndedRuns sweeps; both are defined here), noted while the
//   job runs (NoteLeftover) and forgotten at its end (ForgetJobLeftovers), and whether it made
//   the folder of its intermediate files (that folder goes at the job's end when left empty).
#pragma once

#include <vector>

#include "core/JobPath.h"

namespace qv::os {
class THeldFolder;
}

std::vector<String>& JobMadeFiles();
void NoteJobFile(const String& Given);
void KeepJobFile(const String& Given);
bool JobMadeFile(const String& Given);
void RemoveJobFiles();

std::vector<const qv::os::THeldFolder*>& JobHeldFolders();
String Unheld(const String& Path);
String Reached(const String& Path);
TJobPath JobPathOf(const String& Path);

// Registers the job's held folders for as long as it runs.
class TJobHeldFolders {
public:
  TJobHeldFolders(const qv::os::THeldFolder& Device, const qv::os::THeldFolder& Inbetween)
  {
    JobHeldFolders() = {&Device, &Inbetween};
  }
  ~TJobHeldFolders() { JobHeldFolders().clear(); }
  TJobHeldFolders(const TJobHeldFolders&) = delete;
  TJobHeldFolders& operator=(const TJobHeldFolders&) = delete;
};

std::vector<String>& JobIntermediateFiles();
void RemoveIntermediateFiles();

// What the running job makes for its own work that a killed run would leave: its records
// (platform/os/RunLeftovers.h), kept while the job runs and forgotten at its end, and whether it
// made the folder of its intermediate files (that folder goes at the job's end when left empty).
struct TJobLeftovers {
  std::vector<String> Records;
  bool InbetweenNoted = false;
  bool InbetweenMade = false;
};

TJobLeftovers& JobLeftovers();
void NoteLeftover(const String& Record);
void ForgetJobLeftovers();
