// The output a tool writes through the file the adapter made and holds. The claim's private
// folder (platform/os/OutputClaim.h) keeps other users out only on a volume that keeps modes; on
// one that keeps none (FAT, exFAT, NTFS through ntfs-3g, CIFS and NFS shares) mounted for every
// user, anyone may put a link at the output's name in it at any moment, and a tool that opened
// that name would write wherever the link leads. So the adapter makes the file itself (new,
// never through a link) and keeps it open, and the tools write into that open file: they are
// given a link in a run folder of the adapter's own (made under the temporary root, which only
// this user may write) to "/proc/self/fd/<n>", which the tools inherit and which reaches the
// open file itself, not a name. The link keeps the output's name, so that tools that choose the
// container by its extension still do. Seeking works as in any regular file (an AVI's index, an
// MP4's header written at the end, ffmpeg's "faststart" pass reading the file again).
#pragma once

#include <string>

#include "platform/os/OutputClaim.h"
#include "tools/adapter/ToolPlan.h"

namespace qv::tools {

// Holds the claim's output file and points every argument that names the plan's output at a
// link to it, made in LinkFolder; ffmpeg processes that write it are told to write over it
// ("-y"): it exists from the start. "" when done; the reason otherwise (no
// LinkFolder, the file or the link cannot be made), with the plan unchanged.
std::string WriteThroughHeldFile(TToolPlan& Plan, qv::os::TOutputClaim& Claim, const std::string& LinkFolder);

}  // namespace qv::tools
