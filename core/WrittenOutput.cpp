#include "core/WrittenOutput.h"

#include <cctype>

#include "platform/os/Drives.h"
#include "platform/os/KernelObjects.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

namespace {

Int64 VideoBytes = 0;
bool SummarySeen = false;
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
  if (Line.rfind("Video stream:", 0) == 0) {
    const auto At = Line.find("size:");
    if (At != String::npos && Line.find("bytes", At) != String::npos) {
      const Int64 N = NumberAt(Line, At + 5, MostSummaryBytes);
      if (N >= 0) {
        VideoBytes = N;
        SummarySeen = true;
      }
    }
    return;
  }
  // ffmpeg: "video:1481kB audio:310kB subtitle:0kB ..." (kB rounded: one less is sure)
  if (Line.rfind("video:", 0) == 0 && Line.find(" audio:") != String::npos) {
    const Int64 N = NumberAt(Line, 6, MostSummaryBytes / 1024);
    if (N >= 0) {
      VideoBytes = N > 0 ? (N - 1) * 1024 : 0;
      SummarySeen = true;
    }
  }
}

void ClearToolWriteNotes()
{
  VideoBytes = 0;
  SummarySeen = false;
  DiskFullLine.clear();
}

Int64 ToolVideoBytesWritten() { return VideoBytes; }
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

String OutputCutShortReason(const String& Folder, const String& Output, bool KeepsPictures, bool* KeepFile)
{
  if (KeepFile) *KeepFile = false;
  Int64 Size = 0;
  const bool Present = FileSizeOf(Output, Size);
  if (ToolSaidDiskFull()) return DiskFullReason(Folder, ToolDiskFullLine());
  // The tool's own count of what it wrote is the measure: a whole file on a volume the tool
  // filled to the last block is still whole.
  if (KeepsPictures && ToolGaveSummary()) {
    if (Present && ToolVideoBytesWritten() > Size)
      return DiskFullReason(Folder, "\"" + Output + "\" holds " + IntToStr(Size) + " bytes where the tool wrote " +
                                        IntToStr(ToolVideoBytesWritten()) + " bytes of pictures: it was cut short");
    return String();
  }
  if (!VolumeNearlyFull(Folder)) return String();
  if (KeepFile) *KeepFile = true;
  return DiskFullReason(Folder, "no room is left after \"" + Output + "\", so it may be cut short; it is kept");
}
