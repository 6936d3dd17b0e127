#include "core/WrittenOutput.h"

#include <cctype>

#include "core/OutputLength.h"
#include "core/qv_functions.h"
#include "platform/os/Drives.h"
#include "platform/os/KernelObjects.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StrUtils.h"

namespace {

Int64 VideoBytes = 0, SoundBytes = 0, Pictures = 0;
bool SummarySeen = false, MencoderSummary = false;
String DiskFullLine;

// The largest count a summary may give: more bytes than any volume holds is no count. Also
// small enough that a count of kilobytes turned into bytes stays a whole number of its type.
constexpr Int64 MostSummaryBytes = Int64(1) << 50;  // a pebibyte

// The whole number that starts at At (blanks first, then digits only), when it is at most Most;
// -1 when none starts there or it is larger (however many digits it has: a number is never cut
// to its first digits).
Int64 NumberAt(const String& S, std::size_t At, Int64 Most)
{
  while (At < S.size() && S[At] == ' ') ++At;
  Int64 N = 0;
  std::size_t Digits = 0;
  bool TooLarge = false;
  for (; At < S.size() && std::isdigit(static_cast<unsigned char>(S[At])); ++At, ++Digits) {
    const int D = S[At] - '0';
    if (TooLarge || N > (Most - D) / 10) {
      TooLarge = true;
      continue;
    }
    N = N * 10 + D;
  }
  return Digits == 0 || TooLarge ? -1 : N;
}

}  // namespace

void NoteToolWriteLine(const String& Line)
{
  // The last such line: the adapter's own comes last and names the folder that filled.
  if (Line.find("No space left on device") != String::npos || Line.find("the disk is full") != String::npos)
    DiskFullLine = Line;
  // mencoder: "Video stream:  611.284 kbit/s  (76410 B/s)  size: 1516197 bytes  19.843 secs  496 frames"
  //          "Audio stream:  128.000 kbit/s  (16000 B/s)  size: 317440 bytes  19.840 secs"
  const bool Video = Line.rfind("Video stream:", 0) == 0, Sound = Line.rfind("Audio stream:", 0) == 0;
  if (Video || Sound) {
    const auto At = Line.find("size:");
    const auto Bytes = At == String::npos ? String::npos : Line.find("bytes", At);
    if (Bytes != String::npos) {
      const Int64 N = NumberAt(Line, At + 5, MostSummaryBytes);
      if (N >= 0 && Video) {
        VideoBytes = N;
        SummarySeen = MencoderSummary = true;
        // The picture count before " frames".
        const auto Frames = Line.find(" frames", Bytes);
        std::size_t From = Frames == String::npos ? Frames : Line.find_last_not_of("0123456789", Frames - 1);
        const Int64 Count = Frames == String::npos || From == String::npos ? -1 : NumberAt(Line, From + 1, MostSummaryBytes);
        Pictures = Count > 0 ? Count : 0;
      }
      if (N >= 0 && Sound) SoundBytes = N;
    }
    return;
  }
  // ffmpeg: "video:1481kB audio:310kB subtitle:0kB ..." (kB rounded: one less is sure)
  if (Line.rfind("video:", 0) == 0 && Line.find(" audio:") != String::npos) {
    const Int64 N = NumberAt(Line, 6, MostSummaryBytes / 1024);
    const Int64 A = NumberAt(Line, Line.find(" audio:") + 7, MostSummaryBytes / 1024);
    if (N >= 0) {
      VideoBytes = N > 0 ? (N - 1) * 1024 : 0;
      SoundBytes = A > 0 ? (A - 1) * 1024 : 0;
      Pictures = 0;
      SummarySeen = true;
      MencoderSummary = false;
    }
  }
}

void ClearToolWriteNotes()
{
  VideoBytes = SoundBytes = Pictures = 0;
  SummarySeen = MencoderSummary = false;
  DiskFullLine.clear();
}

Int64 ToolVideoBytesWritten() { return VideoBytes; }
Int64 ToolSoundBytesWritten() { return SoundBytes; }
Int64 ToolPicturesWritten() { return Pictures; }

Int64 ToolFileBytesAtLeast(const String& Output)
{
  // mencoder's AVI holds its sound as it counts it, and each picture in a chunk of its own, each
  // chunk's header 8 bytes and its entry in the index at the file's end 16 bytes. Other files
  // are held to their pictures alone: a container mencoder writes through libavformat, or
  // ffmpeg's, may hold its sound in another form than the count.
  const bool Avi = Output.size() > 4 && LowerCase(Output.substr(Output.size() - 4)) == ".avi";
  return VideoBytes + (Avi && MencoderSummary ? SoundBytes + Pictures * (8 + 16) : 0);
}
bool ToolGaveSummary() { return SummarySeen; }
bool ToolSaidDiskFull() { return !DiskFullLine.empty(); }
String ToolDiskFullLine() { return DiskFullLine; }

bool VolumeNearlyFull(const String& Folder)
{
  if (Folder.empty()) return false;
  ULARGE_INTEGER Available{};
  String Probe = Folder;
  // A folder that could not be made is asked through its nearest existing parent.
  while (!GetDiskFreeSpaceExA(Probe.c_str(), &Available, nullptr, nullptr)) {
    while (Probe.size() > 1 && Probe.back() == '/') Probe.pop_back();
    const auto Slash = Probe.find_last_of('/');
    if (Slash == String::npos || Probe == "/") return false;
    Probe.erase(Slash == 0 ? 1 : Slash);
  }
  return Available.QuadPart < static_cast<ULONGLONG>(FullDiskSlack);
}

String DiskFullReason(const String& Folder, const String& Detail)
{
  return "the disk is full: \"" + Folder + "\": " + SysErrorMessage(ERROR_DISK_FULL) + " (" + Detail + ")";
}

String OutputCutShortReason(const TJobPath& Folder, const TJobPath& Output, bool KeepsPictures, bool* KeepFile)
{
  if (KeepFile) *KeepFile = false;
  Int64 Size = 0;
  const bool Present = FileSizeOf(Output.Reached, Size);
  // A file cut short holds what fitted: it is kept, and the reason says so.
  if (ToolSaidDiskFull()) {
    if (KeepFile) *KeepFile = Present;
    return DiskFullReason(Folder.Known, ToolDiskFullLine() +
                                            (Present ? "; \"" + Output.Known + "\" was cut short; it is kept" : String()));
  }
  // The tool's own count of what it wrote is the measure: a whole file on a volume the tool
  // filled to the last block is still whole.
  if (KeepsPictures && ToolGaveSummary()) {
    if (!Present || ToolFileBytesAtLeast(Output.Known) <= Size) return String();
    if (KeepFile) *KeepFile = true;
    const String Holds = "\"" + Output.Known + "\" holds " + IntToStr(Size) + " bytes where the tool wrote " +
                         IntToStr(ToolFileBytesAtLeast(Output.Known)) + " bytes";
    // A file can end short of its tool's count for other causes than room (a writer that lost
    // its last writes): the disk is named only when its volume has no room left.
    if (VolumeNearlyFull(Folder.Reached)) return DiskFullReason(Folder.Known, Holds + ": it was cut short; it is kept");
    return "the output was cut short: " + Holds + "; it is kept";
  }
  if (!VolumeNearlyFull(Folder.Reached)) return String();
  if (KeepFile) *KeepFile = true;
  return DiskFullReason(Folder.Known, "no room is left after \"" + Output.Known + "\", so it may be cut short; it is kept");
}

String OutputEndsShortReason(const TJobPath& Folder, const String& Output, double EndsSeconds, double ReachSeconds)
{
  if (!(EndsSeconds >= 0) || !(ReachSeconds > 0) || ReachSeconds - EndsSeconds <= OutputCutSlackSeconds) return String();
  const TLengthPairTexts At = LengthPairTexts(EndsSeconds, ReachSeconds);
  const String Where = "\"" + Output + "\" ends at " + At.First + " where the tool wrote up to " + At.Second;
  // A file can end early for other causes than room (a muxer that lost its way): the disk is
  // named only when its volume has no room left.
  if (VolumeNearlyFull(Folder.Reached)) return DiskFullReason(Folder.Known, Where + ": it was cut short; it is kept");
  return "the output was cut short: " + Where + "; it is kept";
}
