// The reader of the encoders' summaries of what they wrote (mencoder's "Video stream: ... size:
// N bytes", ffmpeg's "video:NkB audio:..."): every count is read whole and bounded, so a crafted
// or garbled line can neither wrap a number round (a summary that counts less than the file
// holds, or less than nothing) nor be read as its first digits; such a line is no summary.
#include <gtest/gtest.h>

#include <string>

#include "core/WrittenOutput.h"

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

}  // namespace
