// Fitting the channels a mencoder line asks for to its source (see SourceChannels.h).
#include "tools/adapter/SourceChannels.h"

#include <algorithm>
#include <sstream>

#include "tools/adapter/CopiedSound.h"
#include "tools/adapter/SourceProbe.h"
#include "tools/adapter/ToolPlanParts.h"

namespace qv::tools {

namespace {

bool IsDvdTitle(const std::string& Word) { return Word.rfind("dvd://", 0) == 0 || Word.rfind("dvdnav://", 0) == 0; }

}  // namespace

// Any track whose channels cannot be read makes the whole answer unknown (0); otherwise the fewest
// win, e.g. "6" and "2" give 2.
int FileTrackChannels(const std::string& ProbeLines, const std::vector<std::string>& Args)
{
  // The track selection of a copied sound, on the channels in the place of the codec's name.
  int Fewest = 0;
  for (const std::string& Text : CopiedSoundCodecs(ProbeLines, Args)) {
    const long Channels = WholeNumber(Text, 0);
    if (Channels <= 0) return 0;
    if (Fewest == 0 || Channels < Fewest) Fewest = static_cast<int>(Channels);
  }
  return Fewest;
}

int DvdTrackChannels(const std::string& Lines, long Aid)
{
  std::istringstream In(Lines);
  for (std::string Line; std::getline(In, Line);) {
    const std::size_t Stream = Line.find("audio stream: "), AidAt = Line.rfind(" aid: ");
    // The parenthesis is searched from "audio stream: " on, so one earlier in the line is not
    // taken for the layout.
    const std::size_t Open = Line.find(" (", Stream == std::string::npos ? 0 : Stream);
    const std::size_t Close = Open == std::string::npos ? std::string::npos : Line.find(')', Open);
    if (Stream == std::string::npos || AidAt == std::string::npos || Close == std::string::npos) continue;
    // The id ends the line with a full stop: "aid: 128." gives 128.
    std::string Id = Line.substr(AidAt + 6);
    while (!Id.empty() && (Id.back() == '.' || Id.back() == '\r' || Id.back() == ' ')) Id.pop_back();
    // With Aid < 0 the first line naming a track answers.
    if (Aid >= 0 && WholeNumber(Id, -1) != Aid) continue;
    const std::string Layout = Line.substr(Open + 2, Close - Open - 2);
    if (Layout == "mono") return 1;
    if (Layout == "stereo") return 2;
    if (Layout == "5.1/6.1") return 5;
    if (Layout == "5.1") return 6;
    return 3;
  }
  return 0;
}

std::vector<std::string> ChannelsFittedToTrack(const std::vector<std::string>& Args, int Channels)
{
  TOptionList L = MencoderOptions(Args);
  const long Asked = WholeNumber(L.LastValue("-channels"), 0);
  // Only fewer channels than asked change the line: asked 6 with a stereo track (2) goes on; asked
  // 2, an unknown track (0) or a 6-channel track keep Args.
  if (Asked <= 2 || Channels <= 0 || Channels >= Asked) return Args;
  TSubOptions Filters(L.LastValue("-af"), ',');
  long PanOutputs = 0;
  for (std::size_t I = 0; I < Filters.Items.size();) {
    if (Filters.Items[I].rfind("pan=", 0) != 0) {
      ++I;
      continue;
    }
    const TSubOptions Pan(Filters.Items[I].substr(4));
    // "pan=2:1:0:..." gives 2 from its first item; an unreadable count leaves 0, and the track's
    // own number is asked for instead.
    PanOutputs = WholeNumber(Pan.Items.empty() ? "" : Pan.Items[0], 0);
    Filters.Items.erase(Filters.Items.begin() + static_cast<std::ptrdiff_t>(I));
  }
  if (PanOutputs > 0) {
    L.Set("-channels", std::to_string(PanOutputs));
    if (Filters.Items.empty())
      L.Remove("-af");
    else
      L.Set("-af", Filters.Text());
  } else {
    L.Set("-channels", std::to_string(Channels));
  }
  return L.Args();
}

void FitSoundChannelsToSource(TToolPlan& Plan, const TExecutorSettings& Settings)
{
  // Only the plan's first process of its first step is fitted, and only when it is mencoder.
  if (Plan.Steps.empty() || Plan.Steps[0].Processes.empty()) return;
  TToolProcess& Mencoder = Plan.Steps[0].Processes[0];
  if (Mencoder.Program != "mencoder") return;
  const TOptionList L = MencoderOptions(Mencoder.Args);
  if (WholeNumber(L.LastValue("-channels"), 0) <= 2 || L.Has("-nosound")) return;
  const std::vector<std::string> Words = L.Words();
  // Exactly one word besides the options, the source; a line with several or none keeps its
  // channels.
  if (Words.size() != 1) return;
  const std::string& Source = Words.front();
  std::string Lines;
  int Channels = 0;
  if (IsDvdTitle(Source)) {
    if (IdentifyDvdTitle(L.LastValue("-dvd-device"), Source, Settings, Lines))
      Channels = DvdTrackChannels(Lines, L.Has("-aid") ? WholeNumber(L.LastValue("-aid"), -1) : -1);
  } else if (Source.find("://") == std::string::npos) {
    if (ProbeSource(Source, "stream=channels,id", Settings, Lines, {"-select_streams", "a"}))
      Channels = FileTrackChannels(Lines, Mencoder.Args);
  }
  // With Channels still 0 (probe failed or no track named) ChannelsFittedToTrack hands Args back
  // as they are.
  Mencoder.Args = ChannelsFittedToTrack(Mencoder.Args, Channels);
}

}  // namespace qv::tools
