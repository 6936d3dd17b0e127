// The sound decoders a mencoder line tries first (see SoundDecoder.h).
#include "tools/adapter/SoundDecoder.h"

#include "tools/adapter/ToolPlanParts.h"

namespace qv::tools {

std::string SoundDecoderList(const std::vector<std::string>& MencoderArgs)
{
  const TOptionList L = MencoderOptions(MencoderArgs);
  if (L.Has("-ac")) return std::string();
  return L.LastValue("-demuxer") == "lavf" ? "-mpg123," : "a52,";
}

void ChooseSoundDecoder(TToolPlan& Plan)
{
  for (TToolStep& Step : Plan.Steps)
    for (TToolProcess& Process : Step.Processes) {
      if (Process.Program != "mencoder") continue;
      const std::string List = SoundDecoderList(Process.Args);
      if (!List.empty()) Process.Args.insert(Process.Args.begin(), {"-ac", List});
    }
}

}  // namespace qv::tools
