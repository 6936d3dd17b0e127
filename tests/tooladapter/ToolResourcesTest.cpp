// What the tools get to use the machine: mencoder's libavcodec encoders that share a picture
// among threads get one a processor where the line names none, every other encoder keeps the
// line's own; the allocator's settings join the environment's own tunables without overriding
// them.
#include <gtest/gtest.h>

#include <string>

#include "TranslatedLine.h"
#include "tools/adapter/ToolResources.h"

namespace {

using qv::tools::DescribeToolPlan;
using qv::tools::GiveEncoderThreads;
using qv::tools::GiveSampleDecoderThreads;
using qv::tools::ToolAllocatorTunables;

TEST(ToolResources, TheBandSharingEncodersGetAThreadAProcessorWhereTheLineNamesNone)
{
  const struct {
    const char* Name;
    const char* Line;
    int Processors;
    const char* Lavcopts;  // mencoder's "-lavcopts ..." afterwards; "" for a line without one
  } Cases[] = {
      // The start-up device's line (its sound goes to ffmpeg's AAC encoder beside mencoder).
      {"Mpeg4", "\"/w/mencoder.exe\" \"/v/in.mp4\" -vf harddup,scale=1280:720, -ovc lavc -lavcopts "
                "aglobal=1:vglobal=1:aic=2:vcodec=mpeg4:vbitrate=2300 -oac faac -faacopts br=128:mpeg=4:object=2:raw "
                "-of lavf -lavfopts format=mp4 -o \"/out/Clip.mp4\"",
       8, "-lavcopts aglobal=1:vglobal=1:aic=2:vcodec=mpeg4:vbitrate=2300:threads=8"},
      {"Mpeg2Dvd", "\"/w/mencoder.exe\" \"/v/in.mkv\" -vf harddup,scale=720:480, -of mpeg -mpegopts format=dvd "
                   "-ovc lavc -oac lavc -lavcopts vcodec=mpeg2video:vbitrate=5000:acodec=ac3 -o \"/out/Clip.mpg\"",
       4, "-lavcopts vcodec=mpeg2video:vbitrate=5000:acodec=ac3:aspect=4/3:threads=4"},
      {"Mpeg1", "\"/w/mencoder.exe\" \"/v/in.mkv\" -ovc lavc -oac mp3lame -lavcopts vcodec=mpeg1video:vbitrate=1150 "
                "-o \"/out/Clip.mpg\"",
       2, "-lavcopts vcodec=mpeg1video:vbitrate=1150:threads=2"},
      {"MoreProcessorsThanTheMost", "\"/w/mencoder.exe\" \"/v/in.mkv\" -ovc lavc -oac mp3lame -lavcopts "
                                    "vcodec=mpeg4 -o \"/out/Clip.avi\"",
       32, "-lavcopts vcodec=mpeg4:threads=8"},
      // mencoder's libavcodec encoder is MPEG-4 when the line names none.
      {"NoCodecNamed", "\"/w/mencoder.exe\" \"/v/in.mkv\" -ovc lavc -oac mp3lame -o \"/out/Clip.avi\"", 8,
       "-lavcopts threads=8"},
      {"OneProcessor", "\"/w/mencoder.exe\" \"/v/in.mkv\" -ovc lavc -oac mp3lame -lavcopts vcodec=mpeg4 "
                       "-o \"/out/Clip.avi\"",
       1, "-lavcopts vcodec=mpeg4"},
      {"TheLinesOwnCount", "\"/w/mencoder.exe\" \"/v/in.mkv\" -ovc lavc -oac mp3lame -lavcopts "
                           "threads=2:vcodec=mpeg4 -o \"/out/Clip.avi\"",
       8, "-lavcopts threads=2:vcodec=mpeg4"},
      {"H263", "\"/w/mencoder.exe\" \"/v/in.mkv\" -vf harddup,scale=176:144, -ovc lavc -oac mp3lame -lavcopts "
               "vcodec=h263:vbitrate=200 -o \"/out/Clip.avi\"",
       8, "-lavcopts vcodec=h263:vbitrate=200"},
      {"Wmv2", "\"/w/mencoder.exe\" \"/v/in.mkv\" -ovc lavc -oac mp3lame -lavcopts vcodec=wmv2:vbitrate=800 "
               "-o \"/out/Clip.avi\"",
       8, "-lavcopts vcodec=wmv2:vbitrate=800"},
      {"Xvid", "\"/w/mencoder.exe\" \"/v/in.mkv\" -ovc xvid -oac mp3lame -xvidencopts bitrate=1000 "
               "-o \"/out/Clip.avi\"",
       8, ""},
      // The sound's libavcodec options of a line whose pictures another encoder makes.
      {"SoundOnly", "\"/w/mencoder.exe\" \"/v/in.mkv\" -ovc xvid -oac lavc -lavcopts acodec=ac3:abitrate=192 "
                    "-xvidencopts bitrate=1000 -o \"/out/Clip.avi\"",
       8, "-lavcopts acodec=ac3:abitrate=192"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    qv::tools::TToolPlan Plan = adaptertest::Translate(C.Line);
    const std::string Before = DescribeToolPlan(Plan);
    GiveEncoderThreads(Plan, C.Processors);
    const std::string After = DescribeToolPlan(Plan);
    const std::string Mencoder = After.substr(0, After.find(" | "));
    if (*C.Lavcopts) {
      EXPECT_NE(Mencoder.find(std::string(C.Lavcopts) + " "), std::string::npos) << Mencoder;
    } else {
      EXPECT_EQ(Mencoder.find("-lavcopts"), std::string::npos) << Mencoder;
    }
    // The output stays the line's last word, and the processes after mencoder stay as they were.
    const std::string Output = Before.substr(0, Before.find(" | "));
    EXPECT_EQ(Mencoder.substr(Mencoder.rfind(" -o ")), Output.substr(Output.rfind(" -o ")));
    EXPECT_EQ(After.substr(Mencoder.size()), Before.substr(Output.size()));
  }
}

TEST(ToolResources, ASamplesDecoderGetsItsShareOfTheProcessorsOfTheFiveCutTogether)
{
  // The crop detection's sample cut as the program writes it; its picture encoder keeps one thread.
  const std::string Sample = "\"/w/mencoder.exe\" -vf scale=640:360 -frames 5 -ss 19 -oac copy -ovc lavc "
                             "\"/v/in.mp4\" -o \"/w/crop/sample.avi\"";
  const struct {
    int Processors;
    const char* Decoder;  // the threads before the input
  } Cases[] = {{1, "-threads 1 -ss 19 -i"}, {2, "-threads 1 -ss 19 -i"}, {5, "-threads 1 -ss 19 -i"},
               {8, "-threads 2 -ss 19 -i"}, {16, "-threads 4 -ss 19 -i"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Processors);
    qv::tools::TToolPlan Plan = adaptertest::Translate(Sample);
    ASSERT_TRUE(Plan.WritesSampleFrame) << DescribeToolPlan(Plan);
    GiveSampleDecoderThreads(Plan, C.Processors);
    const std::string After = DescribeToolPlan(Plan);
    EXPECT_NE(After.find(C.Decoder), std::string::npos) << After;
    const std::string Outputs = After.substr(After.find(" -i "));
    // The clip's encoder and the picture's keep one thread each.
    int OutputOnes = 0;
    for (std::size_t At = Outputs.find("-threads 1 "); At != std::string::npos; At = Outputs.find("-threads 1 ", At + 1))
      ++OutputOnes;
    EXPECT_EQ(OutputOnes, 2) << After;
  }
  // A line that cuts no sample is left as it is.
  qv::tools::TToolPlan Encode = adaptertest::Translate(
      "\"/w/mencoder.exe\" \"/v/in.mkv\" -ovc lavc -oac mp3lame -lavcopts vcodec=mpeg4 -o \"/out/Clip.avi\"");
  const std::string Before = DescribeToolPlan(Encode);
  GiveSampleDecoderThreads(Encode, 8);
  EXPECT_EQ(DescribeToolPlan(Encode), Before);
}

TEST(ToolResources, TheAllocatorsSettingsJoinTheEnvironmentsOwnWithoutOverridingThem)
{
  EXPECT_EQ(ToolAllocatorTunables(""),
            "glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456");
  EXPECT_EQ(ToolAllocatorTunables("glibc.pthread.rseq=0"),
            "glibc.pthread.rseq=0:glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456");
  EXPECT_EQ(ToolAllocatorTunables("glibc.malloc.trim_threshold=0"),
            "glibc.malloc.trim_threshold=0:glibc.malloc.mmap_threshold=33554432");
  EXPECT_EQ(ToolAllocatorTunables("glibc.pthread.rseq=0:glibc.malloc.mmap_threshold=1"),
            "glibc.pthread.rseq=0:glibc.malloc.mmap_threshold=1:glibc.malloc.trim_threshold=268435456");
  // A name that only ends like the tunable's is another tunable.
  EXPECT_EQ(ToolAllocatorTunables("x.glibc.malloc.mmap_threshold=5"),
            "x.glibc.malloc.mmap_threshold=5:glibc.malloc.mmap_threshold=33554432:"
            "glibc.malloc.trim_threshold=268435456");
}

}  // namespace
