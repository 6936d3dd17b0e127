// A silent sound track for a source without sound where the output's container must hold one:
// the PSP's MP4 holds one picture track and one sound track (libavformat's "psp" writer refuses
// a file without sound, and the PSP plays none). The step that writes that container reads
// silence beside the source's pictures, as long as the source and ending with the pictures.
// Other containers stay as the source is: without sound.
#pragma once

#include <string>

#include "tools/adapter/PlanExecutor.h"
#include "tools/adapter/ToolPlan.h"

namespace qv::tools {

// The containers whose files hold a sound track whatever the source has.
bool ContainerNeedsSoundTrack(const std::string& Container);

// From ffprobe's "stream=codec_type:format=duration -of csv=p=0" lines: whether a sound track is
// among the streams, and the format's length (-1 when it gives none).
struct TSoundPresence {
  bool HasSound = false;
  double Seconds = -1;
};
TSoundPresence ParseSoundPresence(const std::string& ProbeLines);

// Every ffmpeg process of the plan that writes a container needing a sound track ("-f psp" after
// its first input) reads silence as a second input, Seconds long where known (> 0): the sound
// goes into the file where the line names its streams ("-map"), and the file ends with its
// pictures ("-shortest").
void AddSilentSoundTrack(TToolPlan& Plan, double Seconds);

// The above for Plan.SoundTrackSource when ffprobe (found on the settings' path) finds no sound
// track in it; the plan stays as it is when the source has sound or ffprobe cannot read it.
void GiveSilentSourceASoundTrack(TToolPlan& Plan, const TExecutorSettings& Settings);

}  // namespace qv::tools
