// Whether a conversion's output holds what its tool wrote. Some encoders (Debian's mencoder
// among them) go on encoding when their writes fail on a full disk and end with code 0; their
// file then stops where the disk filled, while the tool's own summary counts every picture.
//
// Contract:
// - NoteToolWriteLine reads one line of a tool's output: the summaries of what it wrote
//   (mencoder's "Video stream: ... size: N bytes ... M frames" and "Audio stream: ... size: N
//   bytes ...", ffmpeg's "video:NkB audio:NkB ...") and the
//   words of a write that found no room ("No space left on device", the adapter's "the disk is
//   full"). ClearToolWriteNotes forgets them (each tool run starts clean).
// - ToolVideoBytesWritten, ToolSoundBytesWritten: the picture and sound bytes the last summary
//   counts (0 without one; a later summary replaces an earlier one). ToolPicturesWritten: the
//   pictures mencoder's summary counts (0 for ffmpeg's). ToolFileBytesAtLeast: the fewest bytes
//   a whole Output holds by the summary: its pictures' bytes; for mencoder's AVI (".avi") also its
//   sound's bytes and each counted picture's chunk header and index entry (24 bytes).
//   ToolGaveSummary: a summary was read (it may count 0 picture bytes: ffmpeg's sound-only
//   files). ToolSaidDiskFull: a line said the disk was full.
//   ToolDiskFullLine: the last line that said so. A count is read whole and only up to a
//   pebibyte (in bytes, kilobytes included): a line whose count is larger, however many digits
//   it has, is no summary and changes nothing.
// - VolumeNearlyFull: the volume of Folder (or of its nearest existing parent) has less than
//   FullDiskSlack bytes left for this user; false when no volume can be asked.
// - OutputCutShortReason: "" for an output that holds what its tool wrote (the file and its
//   folder asked through their Reached names, named by their Known ones); otherwise the reason
//   of its job's failure, led by "the disk is full: " and the quoted folder where the disk is
//   full. In this order:
//   the tool said its disk was full: cut short (the tool's line, then, when the file is there,
//   that it was cut short and is kept). The tool gave a summary (and the output
//   KeepsPictures: a sound-only file such as "-of rawaudio" drops the pictures the summary
//   counts): the summary decides alone, the file is cut short when it holds fewer bytes than
//   ToolFileBytesAtLeast and whole otherwise, however little room is left; the reason names the
//   full disk only when the volume of Folder is (nearly) full, else it leads with "the output was
//   cut short: " (the file's bytes and the tool's count, and that it is kept). No summary: a volume
//   (nearly) full afterwards means the file may be cut short. *KeepFile is set whenever a reason
//   is given and the file is there: a file cut short holds what fitted, and one only perhaps cut
//   short may be whole; the job fails but the file is kept (it is cleared otherwise).
// - OutputEndsShortReason: "" unless the output's longest stream ends (Ends seconds, measured
//   from its packets) more than OutputCutSlackSeconds before the tool's last reported position
//   (Reach; both known): the tool wrote on past where the file ends and its last writes were
//   lost, as when a disk filled under an encoder that ignores its write errors. The reason then
//   says where the file ends and where the tool wrote (the two told as LengthPairTexts); it is
//   the disk-full reason only when the volume of Folder (asked through Folder.Reached) is
//   (nearly) full, else it leads with "the output was cut short: ". Either says the file is
//   kept, and it is. No right file of the real tools ends that far before the position its tool
//   last told.
#pragma once

#include "core/JobPath.h"
#include "platform/rtl/System.h"

// Below this much free space a volume counts as full: a tool that ran out of room has written
// every block that fitted, so what is left is less than one more write.
constexpr Int64 FullDiskSlack = 1024 * 1024;
constexpr double OutputCutSlackSeconds = 1.0;

void NoteToolWriteLine(const String& Line);
void ClearToolWriteNotes();
Int64 ToolVideoBytesWritten();
Int64 ToolSoundBytesWritten();
Int64 ToolPicturesWritten();
Int64 ToolFileBytesAtLeast(const String& Output);
bool ToolGaveSummary();
bool ToolSaidDiskFull();
// The last line that said so ("" when none did).
String ToolDiskFullLine();

bool VolumeNearlyFull(const String& Folder);
// "the disk is full: "<Folder>": <the system's disk-full text> (" + Detail + ")".
String DiskFullReason(const String& Folder, const String& Detail);
String OutputCutShortReason(const TJobPath& Folder, const TJobPath& Output, bool KeepsPictures = true,
                            bool* KeepFile = nullptr);
String OutputEndsShortReason(const TJobPath& Folder, const String& Output, double EndsSeconds, double ReachSeconds);
