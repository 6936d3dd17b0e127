// The reader of the encoders' summaries of what they wrote (mencoder's "Video stream: ... size:
// N bytes", ffmpeg's "video:NkB audio:..."): every count is read whole and bounded, so a crafted
// or garbled line can neither wrap a number round (a summary that counts less than the file
// holds, or less than nothing) nor be read as its first digits; such a line is no summary.
#include <gtest/gtest.h>

#include <errno.h>
#include <string.h>
#include <sys/mount.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/WrittenOutput.h"
#include "tests/support/TempDirTest.h"

namespace {

TEST(WrittenOutput, SummaryCountsAreReadWholeAndBounded)
{
  struct {
    const char* Name;
    std::string Line;
    bool Summary;  // the line counts as a summary
    Int64 Bytes;   // the picture bytes it counts
  } Cases[] = {
      {"mencoder", "Video stream:  611.284 kbit/s  (76410 B/s)  size: 1516197 bytes  19.843 secs  496 frames", true,
       1516197},
      {"ffmpeg", "video:1481kB audio:310kB subtitle:0kB other streams:0kB global headers:0kB", true, 1480 * 1024},
      {"ffmpeg_no_pictures", "video:0kB audio:310kB subtitle:0kB", true, 0},
      // A pebibyte is the most a summary may count.
      {"mencoder_at_the_bound", "Video stream: 1 kbit/s (1 B/s) size: 1125899906842624 bytes 1 secs 1 frames", true,
       Int64(1) << 50},
      {"ffmpeg_at_the_bound", "video:1099511627776kB audio:0kB", true, (Int64(1099511627776) - 1) * 1024},
      {"mencoder_past_the_bound", "Video stream: 1 kbit/s (1 B/s) size: 1125899906842625 bytes 1 secs 1 frames", false, 0},
      {"ffmpeg_past_the_bound", "video:1099511627777kB audio:0kB", false, 0},
      // Kilobytes that would wrap round once turned into bytes (eighteen digits).
      {"ffmpeg_wraps_as_bytes", "video:999999999999999999kB audio:0kB", false, 0},
      {"ffmpeg_nine_exa", "video:9007199254740993kB audio:0kB", false, 0},
      // More digits than a whole number holds: not its first eighteen.
      {"mencoder_forty_digits", "Video stream: 1 kbit/s size: " + std::string(40, '9') + " bytes", false, 0},
      {"mencoder_long_small", "Video stream: 1 kbit/s size: 123456789012345678901234 bytes", false, 0},
      {"ffmpeg_forty_digits", "video:" + std::string(40, '7') + "kB audio:0kB", false, 0},
      {"mencoder_leading_zeros", "Video stream: 1 kbit/s size: 0000000000000000000000000042 bytes", true, 42},
      // No number where one belongs.
      {"mencoder_no_number", "Video stream: 1 kbit/s size: many bytes", false, 0},
      {"mencoder_negative", "Video stream: 1 kbit/s size: -5 bytes", false, 0},
      {"ffmpeg_negative", "video:-5kB audio:0kB", false, 0},
      {"ffmpeg_empty", "video: audio:", false, 0},
      {"mencoder_size_at_the_end", "Video stream: size: 7 bytes", true, 7},
      {"mencoder_nothing_after_size", "Video stream: bytes size:", false, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearToolWriteNotes();
    NoteToolWriteLine(C.Line);
    EXPECT_EQ(ToolGaveSummary(), C.Summary);
    EXPECT_EQ(ToolVideoBytesWritten(), C.Bytes);
    EXPECT_GE(ToolVideoBytesWritten(), 0);
  }
}

// A crafted line after a real summary changes nothing: the real count stands.
TEST(WrittenOutput, ACraftedLineLeavesTheSummaryBeforeIt)
{
  ClearToolWriteNotes();
  NoteToolWriteLine("video:1481kB audio:310kB subtitle:0kB");
  NoteToolWriteLine("video:999999999999999999kB audio:0kB");
  NoteToolWriteLine("Video stream: 1 kbit/s size: " + std::string(30, '9') + " bytes");
  EXPECT_TRUE(ToolGaveSummary());
  EXPECT_EQ(ToolVideoBytesWritten(), 1480 * 1024);
  ClearToolWriteNotes();
}

// A whole AVI of mencoder's holds its pictures' and its sound's bytes and each picture's chunk
// header and index entry: a file cut in its last few per cent (after every picture, before the
// sound's end and the index) holds less than that. Other files are held to their pictures (an MP4
// mencoder writes through libavformat holds its sound in another form than it counts).
TEST(WrittenOutput, AWholeFileHoldsThePicturesTheSoundAndTheIndex)
{
  const struct {
    const char* Name;
    std::vector<std::string> Lines;
    const char* Output;
    Int64 Sound, Pictures, AtLeast;
  } Cases[] = {
      {"MencodersAvi",
       {"Video stream:  611.284 kbit/s  (76410 B/s)  size: 1516197 bytes  19.843 secs  496 frames",
        "Audio stream:  128.000 kbit/s  (16000 B/s)  size: 317440 bytes  19.840 secs"},
       "/out/Clip.avi", 317440, 496, 1516197 + 317440 + 496 * 24},
      {"MencodersOtherContainer",
       {"Video stream:  611.284 kbit/s  (76410 B/s)  size: 1516197 bytes  19.843 secs  496 frames",
        "Audio stream:  128.000 kbit/s  (16000 B/s)  size: 317440 bytes  19.840 secs"},
       "/out/Clip.mp4", 317440, 496, 1516197},
      {"SoundBeforePictures",
       {"Audio stream:  128.000 kbit/s  (16000 B/s)  size: 1000 bytes  19.840 secs",
        "Video stream:  1 kbit/s  (1 B/s)  size: 2000 bytes  19.843 secs  10 frames"},
       "/out/Clip.AVI", 1000, 10, 2000 + 1000 + 240},
      {"NoSound", {"Video stream:  1 kbit/s  (1 B/s)  size: 2000 bytes  19.843 secs  10 frames"}, "/out/Clip.avi", 0, 10,
       2240},
      {"Ffmpeg", {"video:1481kB audio:310kB subtitle:0kB other streams:0kB"}, "/out/Clip.avi", 309 * 1024, 0, 1480 * 1024},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearToolWriteNotes();
    for (const std::string& L : C.Lines) NoteToolWriteLine(L);
    EXPECT_EQ(ToolSoundBytesWritten(), C.Sound);
    EXPECT_EQ(ToolPicturesWritten(), C.Pictures);
    EXPECT_EQ(ToolFileBytesAtLeast(C.Output), C.AtLeast);
  }
  ClearToolWriteNotes();
}

// A file that ends more than a second before the position its tool last told lost its last
// writes: a reason that says where it ends and where the tool wrote, the file kept. Within a
// second, or without a measure or a position, nothing is said. On a volume with room, the disk
// is not called full: the file merely ends early.
TEST(WrittenOutput, AFileThatEndsBeforeItsToolsPositionWasCutShort)
{
  const struct {
    double Ends, Reach;
    bool Cut;
  } Cases[] = {
      {291.16, 300.04, true}, {299.1, 300.04, false}, {299.0, 300.04, true}, {300.04, 300.04, false},
      {310, 300, false},      {-1, 300, false},       {100, -1, false},      {0, 5, true},
  };
  const TJobPath Out{"/out/", "/out/"};
  for (const auto& C : Cases) {
    const String Reason = OutputEndsShortReason(Out, "/out/Clip.avi", C.Ends, C.Reach);
    EXPECT_EQ(!Reason.empty(), C.Cut) << C.Ends << " of " << C.Reach << ": " << Reason;
  }
  ASSERT_FALSE(VolumeNearlyFull("/out/"));
  EXPECT_EQ(OutputEndsShortReason(Out, "/out/Clip.avi", 291.16, 300.04),
            "the output was cut short: \"/out/Clip.avi\" ends at 0:04:51 where the tool wrote up to 0:05:00; it is kept");
  // Tenths where the whole seconds would show a gap that is not there.
  EXPECT_EQ(OutputEndsShortReason(Out, "/out/Clip.avi", 8.6, 10),
            "the output was cut short: \"/out/Clip.avi\" ends at 0:00:08.6 where the tool wrote up to 0:00:10.0; it is "
            "kept");
}

class TWrittenOutputOnAFullVolume : public TTempDirTest {};

// On a volume with no room left the same file is cut short by the full disk, and the reason
// says so; the folder is asked through the path that reaches it, named by the one the user knows.
TEST_F(TWrittenOutputOnAFullVolume, AFileThatEndsEarlyWhereTheDiskIsFullSaysSo)
{
  const std::string Small = Dir + "small";
  std::filesystem::create_directories(Small);
  if (mount("qvfull", Small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "this machine does not let the test mount a small volume: " << strerror(errno);
  // 64 KiB in all: less room than a volume that counts as full has left.
  const bool Full = VolumeNearlyFull(Small);
  const String Reason = OutputEndsShortReason({"/media/card/", Small + "/"}, "/media/card/Clip.avi", 291.16, 300.04);
  umount2(Small.c_str(), MNT_DETACH);
  ASSERT_TRUE(Full);
  EXPECT_EQ(Reason, DiskFullReason("/media/card/", "\"/media/card/Clip.avi\" ends at 0:04:51 where the tool wrote up to "
                                                   "0:05:00: it was cut short; it is kept"));
}

}  // namespace

namespace {

// A file that holds fewer bytes than its tool's own summary counts was cut short: the disk is
// named only where its volume is full; on a volume with room the reason says the output was cut
// short, in the words of a file that ends before its tool's position. Either keeps the file.
TEST_F(TWrittenOutputOnAFullVolume, AFileShortOfItsToolsCountNamesTheDiskOnlyWhereItIsFull)
{
  const std::string Small = Dir + "small/", Roomy = Dir + "roomy/";
  std::filesystem::create_directories(Small);
  std::filesystem::create_directories(Roomy);
  // 64 KiB in all: less room than a volume that counts as full has left.
  const bool Mounted = mount("qvfull", Small.c_str(), "tmpfs", 0, "size=64k") == 0;
  const std::string Why = Mounted ? std::string() : strerror(errno);
  const String Holds = "\"/media/card/Clip.mp4\" holds 1000 bytes where the tool wrote 2048 bytes";
  const struct {
    const char* Name;
    std::string Folder;
    String Reason;
  } Cases[] = {
      {"Room", Roomy, "the output was cut short: " + Holds + "; it is kept"},
      {"DiskFull", Small, DiskFullReason("/media/card/", Holds + ": it was cut short; it is kept")},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.Folder == Small && !Mounted) continue;
    ASSERT_EQ(VolumeNearlyFull(C.Folder), C.Folder == Small);
    WriteBytes(C.Folder + "Clip.mp4", std::string(1000, 'x'));
    ClearToolWriteNotes();
    NoteToolWriteLine("video:3kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 0.5%");
    bool Keep = false;
    EXPECT_EQ(OutputCutShortReason({"/media/card/", C.Folder}, {"/media/card/Clip.mp4", C.Folder + "Clip.mp4"}, true, &Keep),
              C.Reason);
    EXPECT_TRUE(Keep) << "a file cut short holds what fitted";
  }
  ClearToolWriteNotes();
  if (Mounted) umount2(Small.c_str(), MNT_DETACH);
  if (!Mounted) GTEST_SKIP() << "the full disk's row is left out: this machine does not let the test mount a small volume: " << Why;
}

}  // namespace
