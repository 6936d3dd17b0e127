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
//   in it (mode 0700, never one that was there before), checks that it is a real folder of ours
//   that nobody else may write, and keeps a descriptor of it open that the processes started
//   afterwards inherit. False, with the reason in *Why, when any of that fails (nothing is
//   left behind then).
// - WritePath(): what the tool is given in Target's place: "/proc/self/fd/<n>/" and Target's
//   last component. It names the file in the private folder, in this process and in its
//   children, while the claim is held.
// - Finish(): moves the written file (a regular file in the private folder; nothing when the
//   tool wrote none) to Target. Target may be replaced only when it is a regular file of ours
//   (a later pass of the same job, a tool told to overwrite); anything else standing there (a
//   link, dangling or not, a FIFO, a device, a socket, a folder, another user's file, also one
//   that came while the tool ran) is left as it is and the file goes to the first free name
//   "<stem>(N)<extension>", N = 1 .. 99: Finish then returns false with the reason (which names
//   where the file is) in *Why and that path in *Kept. The move never writes through a link and
//   never replaces what stands at a free name chosen (renameat2 without replace; a link and an
//   unlink where the file system has no such rename; a plain rename of a checked name where it
//   has neither). The private folder is removed in every case.
// - Abandon() (also the destructor): removes the private folder and what it holds.
// - SweepOutputClaims(Folder): removes the private folders in Folder whose process has ended (a
//   run killed before it could tidy up): only real folders of ours with the private mode, never
//   through a link, and never one of a process that still runs.
#pragma once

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
  bool Finish(std::string* Why = nullptr, std::string* Kept = nullptr);
  void Abandon();

private:
  std::string TargetPath, FolderPath, Base, PrivateName;
  int FolderFd = -1;
  int PrivateFd = -1;
};

// Target's folder ("." for a bare name, "/" for one in the root) and last component.
void SplitOutputPath(const std::string& Target, std::string& Folder, std::string& Base);
// "<stem>(N)<extension>" of Base: "clip.avi" -> "clip(2).avi", "clip" -> "clip(2)".
std::string NumberedOutputName(const std::string& Base, int N);

void SweepOutputClaims(const std::string& Folder);

}  // namespace qv::os
