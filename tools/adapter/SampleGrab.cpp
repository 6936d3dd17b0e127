/*
 * Serves the program's sample cut and frame grab: TranslateSampleCut turns a sample-cut command
 * line into one ffmpeg step that writes the clip and, in the same run, a picture beside it
 * (SampleFramePath). RecordSampleFrame then stores the stamps of the clip and that picture in a
 * record file, and ServeFrameGrab answers a later frame grab by copying the picture, but only
 * while both stamps still match the record. ForgetSampleFrame removes the record and the picture.
 * SeekFrameGrabOnInput moves a frame grab's seek in front of its input.
 */
#include "tools/adapter/SampleGrab.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "tools/adapter/OptionList.h"

namespace qv::tools {

namespace {

// Only one to nine digits pass, so atol cannot overflow a long and signs or spaces are refused; V
// is left alone on false.
bool IsWhole(const std::string& S, long& V)
{
  if (S.empty() || S.size() > 9 || S.find_first_not_of("0123456789") != std::string::npos) return false;
  V = std::atol(S.c_str());
  return true;
}

// A position in seconds as the program writes it: digits with at most one dot.
bool IsSeconds(const std::string& S)
{
  // Digits and dots only; the next line refuses a second dot and a lone dot, so "12.5", "12." and
  // ".5" pass and "1.2.3" fails.
  if (S.empty() || S.size() > 16 || S.find_first_not_of("0123456789.") != std::string::npos) return false;
  return S.find('.') == S.rfind('.') && S != ".";
}

// "file size mtime" of Path; "" when it is not a regular file.
std::string Stamp(const std::string& Path)
{
  struct stat St {};
  if (stat(Path.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return std::string();
  char Text[160];
  // Device and inode are in the stamp too, so a file replaced by another of the same size and time
  // still gets a different stamp.
  std::snprintf(Text, sizeof Text, "%llu:%llu %lld %lld.%09ld", static_cast<unsigned long long>(St.st_dev),
                static_cast<unsigned long long>(St.st_ino), static_cast<long long>(St.st_size),
                static_cast<long long>(St.st_mtim.tv_sec), static_cast<long>(St.st_mtim.tv_nsec));
  return Text;
}

std::string ReadSmallFile(const std::string& Path)
{
  std::string Text;
  const int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return Text;
  char Buffer[512];
  // Stops once the text has reached 4096 bytes, so at most a few hundred bytes more are kept; a
  // read error simply ends the text.
  for (ssize_t N; (N = read(Fd, Buffer, sizeof Buffer)) > 0 && Text.size() < 4096;) Text.append(Buffer, static_cast<std::size_t>(N));
  close(Fd);
  return Text;
}

bool WriteWhole(int Fd, const char* Data, std::size_t Size)
{
  while (Size > 0) {
    const ssize_t N = write(Fd, Data, Size);
    // A write interrupted by a signal is retried; a write of zero bytes counts as failure so the
    // loop cannot spin.
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) return false;
    Data += N;
    Size -= static_cast<std::size_t>(N);
  }
  return true;
}

// Copies From over To (made when missing, as ffmpeg makes its output); false when a byte could
// not be copied.
bool CopyFile(const std::string& From, const std::string& To)
{
  const int In = open(From.c_str(), O_RDONLY | O_CLOEXEC);
  if (In < 0) return false;
  // When the output cannot be opened Ok is false, the loop is skipped and the input is still
  // closed.
  const int Out = open(To.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool Ok = Out >= 0;
  char Buffer[65536];
  while (Ok) {
    const ssize_t N = read(In, Buffer, sizeof Buffer);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) {
      Ok = N == 0;
      break;
    }
    Ok = WriteWhole(Out, Buffer, static_cast<std::size_t>(N));
  }
  close(In);
  // A failing close on the output can report a write that never reached the file, so it counts as
  // a failed copy.
  if (Out >= 0 && close(Out) != 0) Ok = false;
  return Ok;
}

}  // namespace

std::string SampleFramePath(const std::string& Clip) { return Clip + ".frame.jpg"; }
std::string SampleRecordPath(const std::string& Clip) { return Clip + ".frame.record"; }

bool TranslateSampleCut(const std::vector<std::string>& Args, TToolPlan& Plan)
{
  std::string Vf, Aspect, Frames, Position, Ovc, Output, Input;
  int Inputs = 0;
  for (std::size_t I = 0; I < Args.size(); ++I) {
    const std::string& A = Args[I];
    // Any argument without a leading dash is the input; more than one is refused below.
    if (A.empty() || A[0] != '-') {
      Input = A;
      ++Inputs;
      continue;
    }
    // Every option takes a value, so an option with nothing after it refuses the whole line.
    if (I + 1 >= Args.size()) return false;
    const std::string& V = Args[++I];
    if (A == "-vf") Vf = V;
    else if (A == "-aspect") Aspect = V;
    else if (A == "-frames") Frames = V;
    else if (A == "-ss") Position = V;
    else if (A == "-ovc") Ovc = V;
    else if (A == "-o") Output = V;
    else if (A != "-oac" && A != "-lavcopts") return false;  // the sound and the codec options: the sample has neither use
  }
  long FrameCount = 0, W = 0, H = 0;
  // Refused: more or fewer than one input, an input with "://", no output, or any video codec but
  // lavc.
  if (Inputs != 1 || Input.find("://") != std::string::npos || Output.empty() || Ovc != "lavc") return false;
  if (!IsWhole(Frames, FrameCount) || FrameCount < 1 || FrameCount > 5 || !IsSeconds(Position)) return false;
  // The filter must be exactly "scale=W:H" with positive whole numbers, such as "scale=320:240";
  // any other filter refuses.
  if (Vf.rfind("scale=", 0) != 0) return false;
  const std::string Size = Vf.substr(6);
  const std::size_t Colon = Size.find(':');
  if (Colon == std::string::npos || !IsWhole(Size.substr(0, Colon), W) || !IsWhole(Size.substr(Colon + 1), H) || W <= 0 ||
      H <= 0)
    return false;
  // The aspect may hold only digits, dots, colons and slashes, as in "16:9" or "1.78".
  if (!Aspect.empty() && Aspect.find_first_not_of("0123456789.:/") != std::string::npos) return false;
  // Rebuilt from the parsed numbers, so "scale=0320:240" becomes "scale=320:240".
  const std::string Scale = "scale=" + std::to_string(W) + ":" + std::to_string(H);
  // One ffmpeg run with two outputs: the options up to the avi path shape the clip (Frames frames,
  // no sound), the ones after it shape a single picture at SampleFramePath(Output); -ss before -i
  // seeks the input.
  std::vector<std::string> F = {"-nostdin", "-hide_banner", "-loglevel", "error", "-threads", "1", "-ss", Position,
                                "-i", SafePath(Input), "-map", "0:v:0", "-frames:v", Frames, "-vf", Scale,
                                "-c:v", "mpeg4", "-threads", "1"};
  if (!Aspect.empty()) {
    F.push_back("-aspect");
    F.push_back(Aspect);
  }
  for (const std::string& X : {std::string("-an"), std::string("-f"), std::string("avi"), std::string("-y"), SafePath(Output),
                               std::string("-map"), std::string("0:v:0"), std::string("-frames:v"), std::string("1"),
                               std::string("-vf"), Scale, std::string("-threads"), std::string("1"), std::string("-f"),
                               std::string("image2"), std::string("-update"), std::string("1"), std::string("-y"),
                               SafePath(SampleFramePath(Output))})
    F.push_back(X);
  // Plan is replaced only once every check has passed; on false it is left as it was.
  Plan = TToolPlan();
  Plan.Output = Output;
  Plan.Container = "avi";
  Plan.WritesSampleFrame = true;
  TToolStep Step;
  Step.Processes.push_back({"ffmpeg", F, {}, {}, false});
  Step.Activity = "cutting the sample";
  Plan.Steps.push_back(Step);
  return true;
}

void SeekFrameGrabOnInput(TToolPlan& Plan)
{
  // Only a plan of one step running one process is touched.
  if (Plan.Steps.size() != 1 || Plan.Steps[0].Processes.size() != 1) return;
  std::vector<std::string>& A = Plan.Steps[0].Processes[0].Args;
  std::size_t Input = A.size(), Seek = A.size();
  bool Image = false, OnePicture = false;
  int Inputs = 0;
  // Each recognised option skips its value; the last "-i", "-f" and frame count seen win, the
  // first "-ss" is kept, and the bound keeps A[I + 1] inside the list.
  for (std::size_t I = 0; I + 1 < A.size(); ++I) {
    if (A[I] == "-i") {
      ++Inputs;
      Input = I;
    } else if (A[I] == "-ss" && Seek == A.size()) {
      Seek = I;
    } else if (A[I] == "-f") {
      Image = A[I + 1] == "image2";
    } else if (A[I] == "-vframes" || A[I] == "-frames:v") {
      OnePicture = A[I + 1] == "1";
    } else {
      continue;
    }
    ++I;  // each of these takes the next argument as its value
  }
  // Applies only to a one-picture image2 grab from a single input whose "-ss" comes after "-i"
  // with a seconds value: "-i c.avi -ss 12.5 -f image2" becomes "-ss 12.5 -i c.avi -f image2".
  if (Inputs != 1 || !Image || !OnePicture || Seek == A.size() || Seek < Input || !IsSeconds(A[Seek + 1])) return;
  const std::string Value = A[Seek + 1];
  // The seek lies after the input, so erasing it first leaves Input pointing at "-i" for the
  // insert.
  A.erase(A.begin() + static_cast<std::ptrdiff_t>(Seek), A.begin() + static_cast<std::ptrdiff_t>(Seek) + 2);
  A.insert(A.begin() + static_cast<std::ptrdiff_t>(Input), {"-ss", Value});
}

void RecordSampleFrame(const std::string& Clip)
{
  // When either file is missing or not regular, the record is removed so ServeFrameGrab refuses.
  const std::string ClipStamp = Stamp(Clip), FrameStamp = Stamp(SampleFramePath(Clip));
  const std::string Record = SampleRecordPath(Clip);
  if (ClipStamp.empty() || FrameStamp.empty()) {
    unlink(Record.c_str());
    return;
  }
  const std::string Text = ClipStamp + "\n" + FrameStamp + "\n";
  // With O_NOFOLLOW a link at the record's name makes open fail, and nothing is written through
  // it.
  const int Fd = open(Record.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (Fd < 0) return;
  const bool Ok = WriteWhole(Fd, Text.data(), Text.size());
  close(Fd);
  // A partly written record is removed, since it could never match.
  if (!Ok) unlink(Record.c_str());
}

void ForgetSampleFrame(const std::string& Clip)
{
  // An empty clip returns at once, since the paths would then be ".frame.record" and ".frame.jpg"
  // themselves.
  if (Clip.empty()) return;
  unlink(SampleRecordPath(Clip).c_str());
  // A run that writes no picture (a position past the end) must not leave an older one to be
  // recorded as its own.
  unlink(SampleFramePath(Clip).c_str());
}

bool ServeFrameGrab(const std::vector<std::string>& Args)
{
  // The call must have exactly this shape, with the clip at index 2 and the picture to write at
  // index 8, as in "-y -i c.avi -f image2 -vframes 1 -an out.jpg".
  const std::vector<std::string> Shape = {"-y", "-i", "", "-f", "image2", "-vframes", "1", "-an", ""};
  if (Args.size() != Shape.size()) return false;
  for (std::size_t I = 0; I < Shape.size(); ++I)
    if (!Shape[I].empty() && Args[I] != Shape[I]) return false;
  const std::string& Clip = Args[2];
  const std::string& Frame = Args[8];
  // A frame named as the clip is refused, so the copy cannot overwrite the clip.
  if (Clip.empty() || Frame.empty() || Clip == Frame) return false;
  const std::string Picture = SampleFramePath(Clip);
  const std::string ClipStamp = Stamp(Clip), FrameStamp = Stamp(Picture);
  if (ClipStamp.empty() || FrameStamp.empty()) return false;
  // The record must equal both current stamps, so a clip or picture changed since
  // RecordSampleFrame (size, time or inode) makes this return false.
  if (ReadSmallFile(SampleRecordPath(Clip)) != ClipStamp + "\n" + FrameStamp + "\n") return false;
  return CopyFile(Picture, Frame);
}

}  // namespace qv::tools
