// A silent source on a line whose container holds a sound track whatever the source has (the
// PSP's MP4): which lines name such a source, what ffprobe's lines say of its sound and length,
// and the plans that read silence beside its pictures. Other containers keep their plans.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/CommandLine.h"
#include "tools/adapter/SilentSoundTrack.h"
#include "tools/adapter/ToolPlan.h"
#include "TranslatedLine.h"

using namespace qv::tools;

namespace {

using adaptertest::Translate;

}  // namespace

// ffprobe's "codec_type" lines and the format's length.
TEST(SilentSoundTrack, TheSourcesSoundAndLengthAreRead)
{
  const struct {
    const char* Lines;
    bool Sound;
    double Seconds;
  } Cases[] = {
      {"video\n3.000000\n", false, 3},
      {"video\naudio\n3.000000\n", true, 3},
      {"video,\r\naudio,\r\n12.500000\r\n", true, 12.5},
      {"video\nN/A\n", false, -1},
      {"video\nsubtitle\n", false, -1},
      {"", false, -1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Lines);
    const TSoundPresence P = ParseSoundPresence(C.Lines);
    EXPECT_EQ(P.HasSound, C.Sound);
    EXPECT_DOUBLE_EQ(P.Seconds, C.Seconds);
  }
}

// ffmpeg's PSP lines read silence beside the source as long as the source, ending with the
// pictures (a trim's "-ss" and "-t" cut both); mencoder's PSP line gets it in the step that writes
// the file, into the streams it names. An MP4 of ffmpeg's or of mencoder's keeps its plan.
TEST(SilentSoundTrack, ThePspsLinesReadSilenceBesideTheSource)
{
  const struct {
    const char* Name;
    const char* Line;
    const char* Source;  // Plan.SoundTrackSource
    const char* Plan;    // after AddSilentSoundTrack(Plan, 4)
  } Cases[] = {
      {"FfmpegPsp",
       "\"/w/ffmpeg.exe\" -i \"/v/-silent clip.mp4\" -y -f psp -vcodec h264 -acodec aac -ac 2 -ab 128k -ss 1 -t 1.5 "
       "\"/o/a b.MP4\"",
       "/v/-silent clip.mp4",
       "ffmpeg -nostdin -i \"/v/-silent clip.mp4\" -f lavfi -t 4.000000 -i anullsrc=channel_layout=stereo:sample_rate=48000"
       " -y -f psp -vcodec libx264 -acodec aac -ac 2 -b:a 128k -ss 1 -t 1.5 -profile:v main -bf 0 -pix_fmt yuv420p"
       " -af aresample=async=1:first_pts=0 -shortest \"/o/a b.MP4\""},
      {"FfmpegMpeg4Psp", "\"/w/ffmpeg.exe\" -i /v/clip.avi -y -f psp -vcodec xvid -acodec aac -ar 24000 /o/a.MP4",
       "/v/clip.avi",
       "ffmpeg -nostdin -i /v/clip.avi -f lavfi -t 4.000000 -i anullsrc=channel_layout=stereo:sample_rate=48000 -y -f psp"
       " -vcodec libxvid -acodec aac -ar 24000 -af aresample=async=1:first_pts=0 -shortest /o/a.MP4"},
      {"MencoderPsp",
       "\"/w/mencoder.exe\" /v/clip.mp4 -vf harddup,scale=320:240, -ovc x264 -x264encopts bitrate=600 -oac faac "
       "-faacopts br=128:mpeg=4:object=2:raw -of lavf -lavfopts format=psp -o /o/a.mp4",
       "/v/clip.mp4",
       "mencoder /v/clip.mp4 -vf harddup,scale=320:240, -ovc x264 -x264encopts bitrate=600:bframes=0:no8x8dct:weightp=0"
       " -oac pcm -of lavf -lavfopts format=nut -o /dev/fd/10 | ffmpeg -nostdin -hide_banner -loglevel error -f nut"
       " -i pipe:10 -f lavfi -t 4.000000 -i anullsrc=channel_layout=stereo:sample_rate=48000 -map 0:v? -map 0:a?"
       " -c:v copy -bsf:v setts=pts=PTS-STARTPTS:dts=DTS-STARTPTS -c:a aac -b:a 128k -f psp -y -map 1:a:0 -shortest /o/a.mp4"},
      {"FfmpegMp4", "\"/w/ffmpeg.exe\" -i /v/clip.mp4 -y -f mp4 -vcodec mpeg4 -acodec aac /o/a.mp4", "/v/clip.mp4",
       "ffmpeg -nostdin -i /v/clip.mp4 -y -f mp4 -vcodec mpeg4 -acodec aac -af aresample=async=1:first_pts=0 /o/a.mp4"},
      {"MencoderMp4",
       "\"/w/mencoder.exe\" /v/clip.mp4 -ovc lavc -lavcopts vcodec=mpeg4 -oac faac -faacopts br=96 -of lavf "
       "-lavfopts format=mp4 -o /o/a.mp4",
       "/v/clip.mp4",
       "mencoder /v/clip.mp4 -ovc lavc -lavcopts vcodec=mpeg4 -oac pcm -of lavf -lavfopts format=nut -o /dev/fd/10"
       " | ffmpeg -nostdin -hide_banner -loglevel error -f nut -i pipe:10 -map 0:v? -map 0:a? -c:v copy"
       " -bsf:v setts=pts=PTS-STARTPTS:dts=DTS-STARTPTS -c:a aac -b:a 96k -f mp4 -y /o/a.mp4"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TToolPlan Plan = Translate(C.Line);
    EXPECT_EQ(Plan.SoundTrackSource, C.Source);
    if (ContainerNeedsSoundTrack(Plan.Container)) AddSilentSoundTrack(Plan, 4);
    EXPECT_EQ(DescribeToolPlan(Plan), C.Plan);
  }
  // A length ffprobe does not give: the silence ends with the pictures.
  TToolPlan Plan = Translate("\"/w/ffmpeg.exe\" -i /v/clip.mp4 -y -f psp -acodec aac /o/a.MP4");
  AddSilentSoundTrack(Plan, -1);
  EXPECT_EQ(DescribeToolPlan(Plan),
            "ffmpeg -nostdin -i /v/clip.mp4 -f lavfi -i anullsrc=channel_layout=stereo:sample_rate=48000 -y -f psp"
            " -acodec aac -af aresample=async=1:first_pts=0 -shortest /o/a.MP4");
}
