/*
 * Points the tools at a link named like the output that leads to the file the claim holds open.
 * Because that file already exists, ffmpeg processes writing through the link get "-y".
 */
#include "tools/adapter/HeldOutput.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qv::tools {

std::string WriteThroughHeldFile(TToolPlan& Plan, qv::os::TOutputClaim& Claim, const std::string& LinkFolder)
{
  if (LinkFolder.empty()) return "no folder of the adapter's own for the link to the output";
  std::string Why;
  if (!Claim.HoldFile(&Why)) return Why;
  std::string Folder, Base;
  qv::os::SplitOutputPath(Plan.Output, Folder, Base);
  const std::string Link = LinkFolder + "/" + Base;
  if (symlink(Claim.HeldFilePath().c_str(), Link.c_str()) != 0)
    return "cannot make the link to the output in \"" + LinkFolder + "\": " + std::strerror(errno);
  RedirectPlanOutput(Plan, Link);
  for (TToolStep& Step : Plan.Steps)
    for (TToolProcess& Proc : Step.Processes) {
      const auto At = std::find(Proc.Args.begin(), Proc.Args.end(), Link);
      // "-y" is added only to an ffmpeg process that names the link and has no "-y" before that
      // argument.
      if (Proc.Program == "ffmpeg" && At != Proc.Args.end() && std::find(Proc.Args.begin(), At, std::string("-y")) == At)
        Proc.Args.insert(Proc.Args.begin(), "-y");
    }
  return std::string();
}

}  // namespace qv::tools
