// The sound decoders a mencoder line tries first (see SoundDecoder.h).
#include "tools/adapter/SoundDecoder.h"

#include "tools/adapter/ToolPlanParts.h"

namespace qv::tools {

// For a line read through libavformat ("-demuxer lavf" as its last "-demuxer") this gives
// "-mpg123,", for any other "a52,"; a line with its own "-ac" gets "" and keeps its choice.
std::string SoundDecoderList(const std::vector<std::string>& MencoderArgs)
{
  const TOptionList L = MencoderOptions(MencoderArgs);
  if (L.Has("-ac")) return std::string();
  return L.LastValue("-demuxer") == "lavf" ? "-mpg123," : "a52,";
}

bool SoundReadWithoutPreload(const std::vector<std::string>& MencoderArgs)
{
  const TOptionList L = MencoderOptions(MencoderArgs);
  // A line with its own preload, without sound, with no "-oac" or copying its sound decodes
  // nothing to keep it from.
  if (L.Has("-audio-preload") || L.Has("-nosound") || !L.Has("-oac") || L.LastValue("-oac") == "copy") return false;
  const std::string Decoders = L.LastValue("-ac");
  // Only a list whose first decoder is exactly "a52" counts: "a52" and "a52,mp3" do, "a52x," does
  // not.
  return Decoders.rfind("a52", 0) == 0 && (Decoders.size() == 3 || Decoders[3] == ',');
}

void ChooseSoundDecoder(TToolPlan& Plan)
{
  for (TToolStep& Step : Plan.Steps)
    for (TToolProcess& Process : Step.Processes) {
      if (Process.Program != "mencoder") continue;
      const std::string List = SoundDecoderList(Process.Args);
      // The list goes in first, so the check below reads the "-ac" just chosen; "-audio-preload 0"
      // then lands in front of it.
      if (!List.empty()) Process.Args.insert(Process.Args.begin(), {"-ac", List});
      if (SoundReadWithoutPreload(Process.Args)) Process.Args.insert(Process.Args.begin(), {"-audio-preload", "0"});
    }
}

}  // namespace qv::tools
