/*
 * Turns the command line given to one of the adapter's tool names into a plan. Names with no
 * translation get a plan that holds only a message and an exit code. The helpers below work on the
 * finished plan. PlanClaimsOutput decides whether the output is a named file to be written through
 * a claim. RedirectPlanOutput then points every argument that names that output at the claim's
 * path, and WrittenPath reports where the steps really write. DescribeToolPlan renders the steps
 * as quoted command lines.
 */
#include "tools/adapter/ToolPlan.h"

#include <cctype>

#include "tools/adapter/OptionList.h"
#include "tools/adapter/SampleGrab.h"
#include "tools/adapter/ToolPlanParts.h"

namespace qv::tools {

namespace {

std::string Lower(std::string S)
{
  // The cast to unsigned char keeps a byte above 127 from reaching std::tolower as a negative
  // value.
  for (char& C : S) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return S;
}

// A plan with no steps runs nothing: the adapter prints Message and ends with ExitCode.
TToolPlan MessagePlan(const std::string& Message, int ExitCode)
{
  TToolPlan Plan;
  Plan.Message = Message;
  Plan.MessageExitCode = ExitCode;
  return Plan;
}

// mp4box -add TEMP FINAL: the same rewrap as a stream copy.
TToolPlan TranslateMp4Box(const std::vector<std::string>& Args)
{
  // Files collects the value after each "-add" and every word not starting with '-' (an empty word
  // counts as a file). For "-add a.avi out.mp4" that gives {a.avi, out.mp4}. A trailing "-add"
  // with no value is dropped like any option.
  std::vector<std::string> Files;
  for (std::size_t I = 0; I < Args.size(); ++I)
    if (Args[I] == "-add" && I + 1 < Args.size()) Files.push_back(Args[++I]);
    else if (Args[I].empty() || Args[I][0] != '-') Files.push_back(Args[I]);
  // Any word count other than two ends with exit code 2, e.g. a stray non-option word making three
  // files.
  if (Files.size() != 2) return MessagePlan("mp4box: expected -add FILE OUTPUT", 2);
  TToolPlan Plan;
  Plan.Output = Files[1];
  Plan.Container = "mp4";
  TToolStep Step;
  // Both paths pass through SafePath, which is why RedirectPlanOutput matches the output in its
  // SafePath form as well.
  Step.Processes.push_back({"ffmpeg",
                            {"-nostdin", "-hide_banner", "-loglevel", "error", "-i", SafePath(Files[0]), "-map", "0",
                             "-c", "copy", "-f", "mp4", "-y", SafePath(Files[1])},
                            {},
                            {},
                            false});
  Step.Activity = "rewrapping the file as MP4";
  Plan.Steps.push_back(Step);
  return Plan;
}

std::string QuoteArgument(const std::string& A)
{
  // A non-empty word with no blank, tab or quote is returned as it is. Anything else is wrapped in
  // quotes with each quote doubled: a"b becomes "a""b", and "" stands for an empty argument.
  if (!A.empty() && A.find_first_of(" \t\"") == std::string::npos) return A;
  std::string Q = "\"";
  for (char C : A) {
    Q += C;
    if (C == '"') Q += C;
  }
  Q += '"';
  return Q;
}

}  // namespace

TToolPlan TranslateToolCommand(const std::string& ToolName, const std::vector<std::string>& Args,
                               const std::string& TempFolder)
{
  // With no '/', find_last_of gives npos and npos + 1 wraps to 0, so the whole name is kept.
  // "/opt/MEncoder.EXE" becomes "mencoder.exe".
  const std::string Name = Lower(ToolName.substr(ToolName.find_last_of('/') + 1));
  if (Name == "mencoder.exe" || Name == "mencoder2.exe") {
    TToolPlan Sample;
    // A sample cut is tried first; only when TranslateSampleCut declines does the line get the
    // general mencoder translation.
    if (TranslateSampleCut(Args, Sample)) return Sample;
    return TranslateMencoder(Args, TempFolder);
  }
  if (Name == "ffmpeg.exe" || Name == "ffmpeg2.exe") {
    TToolPlan Plan = TranslateFfmpeg(Args);
    SeekFrameGrabOnInput(Plan);
    return Plan;
  }
  if (Name == "qvcscript.exe") return TranslateWindowsMediaScript(Args);
  if (Name == "mp4box.exe") return TranslateMp4Box(Args);
  // Never the decoder's key message: the program would ask for the key again and again.
  if (Name == "tivo.exe") return MessagePlan("tivo: no TiVo decoder is available on this system", 1);
  std::string Message = "quelvo3 tool adapter: no tool is known by the name ";
  Message += QuoteArgument(ToolName);
  // Exit code 127 with the name quoted, so a blank or empty name stays visible.
  return MessagePlan(Message, 127);
}

namespace {

// Whether Path is a file in a folder the program holds open for the run
// ("/proc/<pid>/fd/<n>/<name>", platform/os/HeldFolder.h): a folder like any other.
bool InHeldFolder(const std::string& Path)
{
  // Digits moves At over a run of digits and reports whether it took any. The prefix test runs
  // first, so At = 6 is used only on a "/proc/" path. "/proc/12/fd/7/out.avi" passes;
  // "/proc/12/fd/7/a/b" and "/proc/12/fd/7/" do not.
  std::size_t At = 6;  // after "/proc/"
  const auto Digits = [&] {
    const std::size_t From = At;
    while (At < Path.size() && Path[At] >= '0' && Path[At] <= '9') ++At;
    return At > From;
  };
  if (Path.rfind("/proc/", 0) != 0 || !Digits() || Path.compare(At, 4, "/fd/") != 0) return false;
  At += 4;
  if (!Digits() || At >= Path.size() || Path[At] != '/') return false;
  const std::string Name = Path.substr(At + 1);
  return !Name.empty() && Name.find('/') == std::string::npos;
}

}  // namespace

bool PlanClaimsOutput(const TToolPlan& Plan)
{
  const std::string& O = Plan.Output;
  // No claim for step-less plans, sample cuts, no output, standard output or a folder.
  if (Plan.Steps.empty() || Plan.WritesSampleFrame || O.empty() || O == "-" || O.back() == '/') return false;
  if (O.rfind("pipe:", 0) == 0 || O.find("://") != std::string::npos) return false;
  // Tested before the "/proc/" exclusion below, since held-folder paths start with "/proc/".
  if (InHeldFolder(O)) return true;
  // "/dev/null" and other device or proc paths stay unclaimed; "out.avi" is claimed.
  return O.rfind("/dev/", 0) != 0 && O.rfind("/proc/", 0) != 0;
}

void RedirectPlanOutput(TToolPlan& Plan, const std::string& WritePath)
{
  // Every argument equal to either form is replaced, wherever it sits. Output itself is left as
  // given, so WrittenPath returns WritePath.
  const std::string Given = Plan.Output, Safe = SafePath(Plan.Output);
  for (TToolStep& Step : Plan.Steps)
    for (TToolProcess& Proc : Step.Processes)
      for (std::string& A : Proc.Args)
        if (A == Given || A == Safe) A = WritePath;
  Plan.WritePath = WritePath;
}

std::string WrittenPath(const TToolPlan& Plan) { return Plan.WritePath.empty() ? Plan.Output : Plan.WritePath; }

std::string DescribeToolPlan(const TToolPlan& Plan)
{
  std::string Text;
  for (const TToolStep& Step : Plan.Steps) {
    // Two steps, the first piping two processes, read "mencoder a | sox b ;; ffmpeg c".
    if (!Text.empty()) Text += " ;; ";
    for (std::size_t P = 0; P < Step.Processes.size(); ++P) {
      if (P) Text += " | ";
      Text += Step.Processes[P].Program;
      for (const std::string& A : Step.Processes[P].Args) {
        Text += ' ';
        Text += QuoteArgument(A);
      }
    }
  }
  return Text;
}

}  // namespace qv::tools
