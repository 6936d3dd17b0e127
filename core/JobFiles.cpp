/*
 * Keeps the running job's bookkeeping in program-wide lists: the files it made, the folders it
 * holds open, its intermediate files and its leftover records. Paths are stored as the user knows
 * them (Unheld) and turned into the held form (Reached) only where the disk is touched, so an
 * entry matches from one pass of a pair to the next. NoteJobFile has to run before a tool writes
 * its path; the remove and forget calls empty their lists after acting on them.
 */
#include "core/JobFiles.h"

#include <algorithm>
#include <sys/stat.h>

#include "core/MainForm.h"
#include "core/RunControl.h"
#include "core/qv_convert.h"
#include "platform/os/HeldFolder.h"
#include "platform/os/OutputClaim.h"
#include "platform/os/RunLeftovers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Paths.h"

std::vector<String>& JobMadeFiles()
{
  // A function-local static: made on first use and shared by every caller.
  static std::vector<String> Files;
  return Files;
}

std::vector<const qv::os::THeldFolder*>& JobHeldFolders()
{
  static std::vector<const qv::os::THeldFolder*> Folders;
  return Folders;
}

String Unheld(const String& Path)
{
  String Known = Path;
  // Each held folder in turn gives back the known form of a path it holds; other paths pass
  // through unchanged.
  for (const qv::os::THeldFolder* H : JobHeldFolders()) Known = H->Unreach(Known);
  return Known;
}

String Reached(const String& Path)
{
  // The first folder whose Reach changes the path wins; with none the path comes back as given.
  for (const qv::os::THeldFolder* H : JobHeldFolders())
    if (const String R = H->Reach(Path); R != Path) return R;
  return Path;
}

TJobPath JobPathOf(const String& Path)
{
  const String Known = Unheld(Path);
  return {Known, Reached(Known)};
}

void NoteJobFile(const String& Given)
{
  const String Path = Unheld(Given);
  struct stat St{};
  // Listed only when lstat finds nothing at the name, not even a dangling link; an empty path or
  // one already listed adds nothing.
  if (Path.empty() || lstat(Reached(Path).c_str(), &St) == 0) return;
  auto& Files = JobMadeFiles();
  if (std::find(Files.begin(), Files.end(), Path) == Files.end()) Files.push_back(Path);
}

void KeepJobFile(const String& Given)
{
  const String Path = Unheld(Given);
  auto& Files = JobMadeFiles();
  Files.erase(std::remove(Files.begin(), Files.end(), Path), Files.end());
}

bool JobMadeFile(const String& Given)
{
  const String Path = Unheld(Given);
  const auto& Files = JobMadeFiles();
  return std::find(Files.begin(), Files.end(), Path) != Files.end();
}

void RemoveJobFiles()
{
  // Reached through the folders the job holds: a folder swapped for a link meanwhile leads
  // nowhere else.
  std::vector<String> Folders;
  // Each distinct folder is swept once, however many made files it holds.
  for (const String& F : JobMadeFiles())
    if (std::find(Folders.begin(), Folders.end(), ExtractFilePath(Reached(F))) == Folders.end())
      Folders.push_back(ExtractFilePath(Reached(F)));
  for (const String& Folder : Folders) qv::os::SweepOutputClaims(Folder);
  for (const String& F : JobMadeFiles()) {
    struct stat St{};
    // lstat does not follow links, so only a regular file at the name is deleted; gone names,
    // folders and links are skipped.
    if (lstat(Reached(F).c_str(), &St) != 0 || !S_ISREG(St.st_mode)) continue;
    if (DeleteFile(Reached(F)))
      AppendLog("Removed the unfinished output \"" + F + "\"");
    else
      AppendLog("The unfinished output \"" + F + "\" could not be removed: " + SysErrorMessage(GetLastError()));
  }
  // Emptied even after a failed deletion, which is only logged.
  JobMadeFiles().clear();
}

std::vector<String>& JobIntermediateFiles()
{
  static std::vector<String> Files;
  return Files;
}

void RemoveIntermediateFiles()
{
  for (const String& F : JobIntermediateFiles()) {
    struct stat St{};
    // Only while the name is the job's own: what stood there before the job is never touched.
    // F is reached through the held intermediate folder where one holds it; the log and the
    // folder's name are the paths the user knows.
    if (JobMadeFile(F) && lstat(F.c_str(), &St) == 0 && S_ISREG(St.st_mode) && !DeleteFile(F))
      AppendLog("The intermediate file \"" + Unheld(F) + "\" could not be removed: " + SysErrorMessage(GetLastError()));
    // Taken off the made files so a later RemoveJobFiles does not see it again.
    KeepJobFile(F);
    const String Folder = ExcludeTrailingPathDelimiter(ExtractFilePath(Unheld(F)));
    if (ExtractFileName(Folder) == "Inbetween File") RemoveDir(Folder);  // only an empty one goes
  }
  JobIntermediateFiles().clear();
}

TJobLeftovers& JobLeftovers()
{
  static TJobLeftovers Leftovers;
  return Leftovers;
}

void NoteLeftover(const String& Record)
{
  if (!Record.empty()) JobLeftovers().Records.push_back(Record);
}

void ForgetJobLeftovers()
{
  for (const String& Record : JobLeftovers().Records) qv::os::ForgetRunLeftover(LeftoverRecordsFolder(), Record);
  JobLeftovers() = TJobLeftovers();
}

String LeftoverRecordsFolder() { return WorkFolder.empty() ? String() : WorkFolder + "leftovers"; }

void SweepLeftoversOfEndedRuns() { qv::os::SweepRunLeftovers(LeftoverRecordsFolder()); }
