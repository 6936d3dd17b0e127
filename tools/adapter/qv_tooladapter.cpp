// The tool adapter: the work folder's encoder names ("mencoder.exe", "ffmpeg.exe",
// "qvcscript.exe", "mp4box.exe", "tivo.exe" and the "2" builds) are links to this program. It
// reads the name it was started as and its arguments, translates them into a plan of the
// system's tools and runs it; its exit code is the plan's.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <string>
#include <vector>

#include "platform/os/OutputClaim.h"
#include "platform/os/SessionKeeper.h"
#include "tools/adapter/Ac3PacketTimes.h"
#include "tools/adapter/AdapterOutput.h"
#include "tools/adapter/AviSoundStart.h"
#include "tools/adapter/CopiedSound.h"
#include "tools/adapter/Heartbeat.h"
#include "tools/adapter/HeldOutput.h"
#include "tools/adapter/PlanExecutor.h"
#include "tools/adapter/SampleGrab.h"
#include "tools/adapter/SilentSoundTrack.h"
#include "tools/adapter/SourceChannels.h"
#include "tools/adapter/SourceDemuxer.h"
#include "tools/adapter/SoundDecoder.h"
#include "tools/adapter/SourceProbe.h"
#include "tools/adapter/SourceReading.h"
#include "tools/adapter/SourceTiming.h"
#include "tools/adapter/ToolPlan.h"
#include "tools/adapter/ToolResources.h"
#include "tools/adapter/TrimEnd.h"

namespace {

void Say(const std::string& Line) { qv::tools::WriteOwnLine(1, Line); }

void RemoveFolder(const std::string& Folder)
{
  if (Folder.empty()) return;
  std::error_code Ignored;
  std::filesystem::remove_all(Folder, Ignored);
}

// Points the plan's output at the claim: the tools write into the file the claim holds
// (HeldOutput.h), reached through a link in a run folder of ours under Root (*LinkFolder, made
// here). Where that cannot be had, a private folder that keeps other users out is written by
// name as before; one that does not (a volume that keeps no modes) fails the run: "" when the
// plan is pointed, the reason otherwise.
std::string PointPlanAtClaim(qv::tools::TToolPlan& Plan, qv::os::TOutputClaim& Claim, const std::string& Root,
                             const std::string& RootProblem, std::string* LinkFolder)
{
  std::string Why;
  *LinkFolder = Root.empty() ? std::string() : qv::tools::MakeRunTempFolder(Root, getpid(), &Why);
  if (Root.empty()) Why = "no folder for temporary files" + (RootProblem.empty() ? std::string() : ": " + RootProblem);
  if (!LinkFolder->empty()) Why = qv::tools::WriteThroughHeldFile(Plan, Claim, *LinkFolder);
  if (Why.empty()) return std::string();
  if (!Claim.PrivateToOthers()) return "its folder is open to other users and " + Why;
  qv::tools::RedirectPlanOutput(Plan, Claim.WritePath());
  return std::string();
}

}  // namespace

int main(int argc, char** argv)
{
  // What the tools it starts start in turn (a wrapper script's own child) ends with the adapter
  // however it ends, also when the program and its keeper are killed together.
  qv::os::HoldOwnSession();
  // The program hears nothing from the adapter until it speaks: its probes and steps are one
  // silence to the program, and the adapter's own lines come while it lasts (Heartbeat.h).
  qv::tools::MarkOutputStart(qv::tools::SteadySeconds());
  const std::string Invoked = argc > 0 && argv[0] ? argv[0] : "";
  const std::size_t Slash = Invoked.find_last_of('/');
  const std::string Name = Slash == std::string::npos ? Invoked : Invoked.substr(Slash + 1);
  std::vector<std::string> Args(argv + (argc > 0 ? 1 : 0), argv + argc);

  qv::tools::TExecutorSettings Settings;
  const char* Path = std::getenv("PATH");
  Settings.PathList = Path ? Path : "";
  if (Slash != std::string::npos) Settings.SkipFolder = Slash == 0 ? "/" : Invoked.substr(0, Slash);
  char Self[PATH_MAX];
  const ssize_t N = readlink("/proc/self/exe", Self, sizeof Self - 1);
  if (N > 0) Settings.SelfPath = std::string(Self, static_cast<std::size_t>(N));

  bool OwnRoot = false;
  const std::string Root = qv::tools::TempRootFolder(&Settings.TempProblem, &OwnRoot);
  qv::tools::SweepTempFolders(Root);
  // A folder of this run's own goes with the run, whichever way it returns.
  const std::unique_ptr<const std::string, void (*)(const std::string*)> OwnRootGone(OwnRoot ? &Root : nullptr,
                                                                                     [](const std::string* F) { RemoveFolder(*F); });
  // A frame grab of a sample this adapter cut is a copy of the picture it kept (SampleGrab.h).
  if ((Name == "ffmpeg.exe" || Name == "ffmpeg2.exe") && qv::tools::ServeFrameGrab(Args)) return 0;
  const std::string Temp = Root.empty() ? std::string() : qv::tools::MakeRunTempFolder(Root, getpid(), &Settings.TempProblem);
  qv::tools::TToolPlan Plan = qv::tools::TranslateToolCommand(Name, Args, Temp);
  // The source is read once: where the line cuts a sound it copies, with the packets around the cut.
  qv::tools::ListCutPackets(Plan);
  // A copied sound the output's container cannot hold is encoded instead (CopiedSound.h).
  if (const std::string Codec = qv::tools::SoundTheContainerCannotHold(Plan, Args, Settings); !Codec.empty()) {
    const bool Mpeg = qv::tools::CopyContainerOf(Args) == qv::tools::TCopyContainer::MpegStream;
    // A note for the job's log ("note: " lines are the program's), in words that tell no failure.
    Say("quelvo3 tool adapter: note: the source's sound (" + Codec + ") does not go into " +
        (Mpeg ? "an MPEG program stream" : "an AVI file") + " as it is: it is encoded to " +
        qv::tools::ContainerSoundName(Args) + " instead of copied");
    Plan = qv::tools::TranslateToolCommand(Name, qv::tools::SoundEncodedForContainer(Args), Temp);
  }
  // A line that asks for more channels than the source's track holds asks for what it holds.
  qv::tools::FitSoundChannelsToSource(Plan, Settings);
  qv::tools::ChooseSourceDemuxer(Plan);
  qv::tools::ProbeSourceTiming(Plan, Settings);
  qv::tools::ChooseSourceAudioTrack(Plan, Settings);
  // A container that holds sound whatever the source has gets silence for a silent source.
  qv::tools::GiveSilentSourceASoundTrack(Plan, Settings);
  qv::tools::CopySoundFromSource(Plan, Temp, Settings);
  qv::tools::ReadSourceThroughTimer(Plan, Temp);
  // A cut that ffmpeg now reads ends by itself; one left to mencoder ends inside its source (a
  // DVD title's cut inside the title).
  if (!Plan.TrimSource.empty() && !Plan.ReadsThroughTimer)
    qv::tools::KeepTrimInsideSource(Plan, qv::tools::TrimSourceSeconds(Plan, Settings));
  // The sound decoders go on the final mencoder lines, read directly or through ffmpeg.
  qv::tools::ChooseSoundDecoder(Plan);
  // The encoder gets the processors, the tools an allocator that reuses pictures' memory.
  qv::tools::GiveEncoderThreads(Plan, qv::tools::UsableProcessors());
  qv::tools::GiveSampleDecoderThreads(Plan, qv::tools::UsableProcessors());
  const char* Tunables = std::getenv("GLIBC_TUNABLES");
  setenv("GLIBC_TUNABLES", qv::tools::ToolAllocatorTunables(Tunables ? Tunables : "").c_str(), 1);
  const std::string Output = Plan.Output;
  qv::tools::ForgetSampleFrame(Output);
  // The output's folder may be shared with other users: the tools write into a private folder
  // of ours there, and the finished file is moved to its name without writing through whatever
  // another user put at it (platform/os/OutputClaim.h).
  qv::os::TOutputClaim Claim;
  std::string LinkFolder;
  if (qv::tools::PlanClaimsOutput(Plan)) {
    std::string Folder, Base, Why;
    qv::os::SplitOutputPath(Output, Folder, Base);
    qv::os::SweepOutputClaims(Folder);
    if (!Claim.Begin(Output, &Why)) {
      Say("quelvo3 tool adapter: cannot write " + Output + ": " + Why);
      if (!Temp.empty()) {
        std::error_code Ignored;
        std::filesystem::remove_all(Temp, Ignored);
      }
      return 1;
    }
    if (const std::string Fault = PointPlanAtClaim(Plan, Claim, Root, Settings.TempProblem, &LinkFolder); !Fault.empty()) {
      Say("quelvo3 tool adapter: cannot write " + Output + ": " + Fault);
      Claim.Abandon();
      RemoveFolder(LinkFolder);
      RemoveFolder(Temp);
      return 1;
    }
  }
  int Code = qv::tools::RunToolPlan(Plan, Temp, Settings);
  // What the adapter itself does to the file afterwards goes to the held file too.
  if (Claim.Holding()) Plan.WritePath = Claim.HeldFilePath();
  if (Code == 0 && Plan.MendsAc3Times) {
    std::string Why;
    // A DVD's file is read whole: the adapter says what it does meanwhile (Heartbeat.h).
    qv::tools::THeartbeat Heartbeat("mending the sound's times in the DVD file", qv::tools::SteadySeconds(),
                                     qv::tools::OutputQuietSince());
    const auto Read = [&Heartbeat](long long Bytes) {
      const std::string Line = Heartbeat.Beat(qv::tools::SteadySeconds(), [Bytes] { return Bytes; });
      if (!Line.empty()) Say(Line);
    };
    if (qv::tools::MendAc3PacketTimes(qv::tools::WrittenPath(Plan), &Why, Read) < 0) {
      // The file is named as the program knows it.
      if (const auto At = Why.find(Plan.WritePath); !Plan.WritePath.empty() && At != std::string::npos)
        Why.replace(At, Plan.WritePath.size(), Output);
      Say("quelvo3 tool adapter: cannot mend the sound's times in " + Why);
      Code = 1;
    }
  }
  // A joined AVI of pictures at their own times: a player shows its first picture after the
  // pictures' delay (B-frames), the sound goes with them (AviSoundStart.h).
  double SoundStart = Plan.AviSoundStart;
  if (Code == 0 && Plan.ReadsThroughTimer && !Plan.CopiedSoundSource.empty())
    SoundStart += qv::tools::FirstPictureShown(qv::tools::WrittenPath(Plan), Settings);
  if (Code == 0 && SoundStart > 0) {
    std::string Why;
    if (!qv::tools::SetAviSoundStart(qv::tools::WrittenPath(Plan), SoundStart, &Why)) {
      if (const auto At = Why.find(Plan.WritePath); !Plan.WritePath.empty() && At != std::string::npos)
        Why.replace(At, Plan.WritePath.size(), Output);
      Say("quelvo3 tool adapter: cannot say where the sound starts in " + Why);
      Code = 1;
    }
  }
  // Whatever the run's end, what it wrote goes to the name it was asked for: the program judges
  // and removes an unfinished file as before.
  if (Claim.Active()) {
    std::string Why;
    if (!Claim.Finish(&Why)) {
      Say("quelvo3 tool adapter: " + Why);
      if (Code == 0) Code = 1;
    }
  }
  RemoveFolder(Temp);
  RemoveFolder(LinkFolder);
  if (Code == 0 && Plan.WritesSampleFrame) qv::tools::RecordSampleFrame(Output);
  return Code;
}
