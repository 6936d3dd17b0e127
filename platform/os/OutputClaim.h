// A tool's output written where nobody else can send it. In a folder other users may write
// into (a shared folder of mode 0777 without the sticky bit) another user can put a link, a
// FIFO or a device at the name a tool is about to open, or swap a checked name for one between
// the check and the open: the tool would then write wherever that leads. A claim closes this:
// the tool writes into a private folder of ours made inside the output's folder, reached
// through a descriptor that no rename can redirect, and the finished file is moved to its name
// without writing through anything that stands there.
//
// Contract:
// - Begin(Target): opens Target's folder (a link among the folder's own components is the
//   user's choice and is followed), makes a new private folder ".quelvo3-<pid>-<6 characters>"
//   in it (mode 0700, never one that was there before), opens it without following a link and
//   checks that it is ours (JudgePrivateFolder below): the folder holds nothing but the mark
//   made in it at once (".quelvo3-claim", made new, holding a random token that is also
//   recorded in the user's runtime folder, where only the user can write). A descriptor of it is
//   kept open that the processes started afterwards inherit. False, with the reason in *Why,
//   when any of that fails (what Begin made is removed then). On a volume that keeps no modes
//   or owners (FAT, exFAT, NTFS through ntfs-3g, CIFS, NFS with root squashing) the folder is
//   shown with the volume's one mode and owner: it is ours there by having been made and opened
//   by us; anyone who may write on such a volume may write anywhere on it anyway.
// - WritePath(): what the tool is given in Target's place: "/proc/self/fd/<n>/" and Target's
//   last component. It names the file in the private folder, in this process and in its
//   children, while the claim is held.
// - HoldFile(): makes the output file itself in the private folder (new, never through a link,
//   with the mode a new file of the user's gets: 0666 under the umask) and keeps it open (a descriptor the processes started afterwards inherit): HeldFilePath()
//   ("/proc/self/fd/<n>") then reaches that very file, in this process and its children,
//   whatever stands at its name meanwhile. On a volume that keeps no modes the private folder
//   is open to every user of the volume: another user may put a link at the output's name in it
//   at any time, and a tool that opened the name would write wherever that leads; a tool given
//   the held file never opens a name there. False, with the reason in *Why, when the file
//   cannot be made. PrivateToOthers() tells whether the folder keeps others out (a volume that
//   keeps modes).
// - Finish(): moves the written file (a regular file in the private folder; nothing when the
//   tool wrote none) to Target. Target may be replaced only when it is a regular file of ours
//   (of the owner the volume gives the files we make there)
//   (a later pass of the same job, a tool told to overwrite); anything else standing there (a
//   link, dangling or not, a FIFO, a device, a socket, a folder, another user's file, also one
//   that came while the tool ran) is left as it is and the file goes to the first free name
//   "<stem>(N)<extension>", N = 1 .. 99: Finish then returns false with the reason (which names
//   where the file is) in *Why and that path in *Kept. The move never writes through a link and
//   never replaces what stands at a free name chosen (renameat2 without replace; a link and an
//   unlink where the file system has no such rename; a plain rename of a checked name where it
//   has neither). The private folder is removed in every case. With a held file: an empty one
//   counts as none written (it is removed). Another user (on a volume that keeps no modes) may
//   have moved the file away from its name in the private folder and put something else there:
//   that goes (never followed) and the held file's bytes are written anew under the name, which
//   is then moved as above. Should the name be taken again before the move, or what was moved
//   not be the held file after all (swapped again in between), Finish returns false with the
//   reason: a held file that is not empty is never left unplaced with success.
// - Abandon() (also the destructor): removes the private folder, what the tools put directly
//   in it and its record. A folder the tools made in it stays (no tool makes one).
// - SweepOutputClaims(Folder): removes the private folders in Folder whose process has ended (a
//   run killed before it could tidy up): only folders that carry the mark of a claim of this
//   user (the token of their mark file recorded for that very folder name in the user's
//   runtime folder: another user can neither read nor forge it), opened without following a
//   link, and never one of a process that still runs. Only the regular files directly inside
//   go; a subfolder is never entered (the folder then stays).
#pragma once

#include <sys/stat.h>

#include <string>

namespace qv::os {

// The start of every private folder's name.
extern const char* const OutputClaimPrefix;

class TOutputClaim {
public:
  TOutputClaim() = default;
  ~TOutputClaim();
  TOutputClaim(const TOutputClaim&) = delete;
  TOutputClaim& operator=(const TOutputClaim&) = delete;

  bool Begin(const std::string& Target, std::string* Why = nullptr);
  bool Active() const { return PrivateFd >= 0; }
  const std::string& Target() const { return TargetPath; }
  std::string WritePath() const;
  bool HoldFile(std::string* Why = nullptr);
  bool Holding() const { return FileFd >= 0; }
  std::string HeldFilePath() const;
  bool PrivateToOthers() const { return Private; }
  bool Finish(std::string* Why = nullptr, std::string* Kept = nullptr);
  void Abandon();

private:
  std::string TargetPath, FolderPath, Base, PrivateName, Token;
  int FolderFd = -1;
  int PrivateFd = -1;
  int FileFd = -1;       // the held output file
  bool Private = false;  // the private folder keeps other users out
  unsigned OwnUid = 0;  // the owner the volume gives the files we make in the folder
};

// The name of the mark file in every private folder.
extern const char* const OutputClaimMarkName;

// What Begin makes of the private folder it has made and opened: Folder is the folder's status
// after it was set to mode 0700, Mark that of the mark file made in it and set to mode 0600.
// - NotOurs: not a real folder, or of another owner than the files we make in it (a folder
//   another user put at the name); or on a volume that keeps modes, open to others all the
//   same.
// - Private: a folder nobody else may enter or write.
// - ModelessVolume: the mark shows other modes than it was set to: the volume keeps no modes
//   (they come from its mount options), and the folder's owner is the one every file there has.
enum class TPrivateFolderVerdict { NotOurs, Private, ModelessVolume };
TPrivateFolderVerdict JudgePrivateFolder(const struct stat& Folder, const struct stat& Mark);

// Target's folder ("." for a bare name, "/" for one in the root) and last component.
void SplitOutputPath(const std::string& Target, std::string& Folder, std::string& Base);
// "<stem>(N)<extension>" of Base: "clip.avi" -> "clip(2).avi", "clip" -> "clip(2)".
std::string NumberedOutputName(const std::string& Base, int N);

void SweepOutputClaims(const std::string& Folder);

}  // namespace qv::os
