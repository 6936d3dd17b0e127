// Keeping a source's picture and sound times through mencoder: which sources need ffmpeg to read
// them (from ffprobe's stream lines and the AVI's empty chunks), the plans that result for each
// kind of line, and the sound's start written into an AVI's header.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/CommandLine.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/TempDirTest.h"
#include "tools/adapter/AviSoundStart.h"
#include "tools/adapter/CopiedSound.h"
#include "tools/adapter/FontFamily.h"
#include "tools/adapter/SourceProbe.h"
#include "tools/adapter/SourceReading.h"
#include "tools/adapter/SourceTiming.h"
#include "tools/adapter/ToolPlan.h"
#include "TranslatedLine.h"

using namespace qv::tools;

namespace {

using adaptertest::Translate;

}  // namespace

// ffprobe's lines (index, kind, header rate, average rate, start, length, cover picture; and the
// format's length): each sound track's lead is counted from the earliest stream; a sound that
// starts farther from the pictures than the streams last is a muxer's clock, not a lead.
TEST(SourceTiming, WhereEachSoundTrackStarts)
{
  const struct {
    const char* Name;
    const char* Lines;
    std::vector<double> Leads;
    bool Apart = false;  // ClocksApart
  } Cases[] = {
      {"Steady", "0,video,25/1,25/1,0.000000,N/A,0\n1,audio,0/0,0/0,0.000000,N/A,0\n", {0}},
      {"SoundTwoSecondsLate", "0,video,25/1,25/1,0.000000,N/A,0\n1,audio,0/0,0/0,1.975000,N/A,0\n", {1.975}},
      {"SoundASecondEarly", "0,video,25/1,25/1,1.023000,N/A,0\n1,audio,0/0,0/0,0.000000,N/A,0\n", {0}},
      {"WithinSlack", "0,video,25/1,25/1,0.000000,N/A,0\n1,audio,0/0,0/0,0.080000,N/A,0\n", {0.08}},
      {"BothLateTogether", "0,video,30000/1001,30000/1001,1.400000,N/A,0\n1,audio,0/0,0/0,1.420000,N/A,0\n", {0.02}},
      {"SecondTrackLate", "0,video,25/1,25/1,0.000000,N/A,0\n1,audio,0/0,0/0,0.000000,N/A,0\n2,audio,0/0,0/0,3.000000,N/A,0\n",
       {0, 3}},
      {"CoverPictureFirst", "0,video,90000/1,0/0,0.000000,N/A,1\n1,video,30/1,1000/49,0.500000,N/A,0\n2,audio,0/0,0/0,0.500000,N/A,0\n", {0}},
      {"UnknownSoundStart", "0,video,25/1,25/1,0.000000,N/A,0\n1,audio,0/0,0/0,N/A,N/A,0\n", {0}},
      {"SoundAlone", "0,audio,0/0,0/0,2.000000,N/A,0\n", {0}},
      {"NoLines", "", {}},
      // GStreamer's asfmux: the pictures stamped 1000 hours after the sound, each 4 s long.
      {"MuxerClockApart", "0,video,25/1,25/1,3600000.000000,4.000000,0\n1,audio,0/0,0/0,0.000000,4.000000,0\n3600004.000000\n", {0}, true},
      {"LateWithinTheStreams", "0,video,25/1,25/1,0.000000,10.000000,0\n1,audio,0/0,0/0,2.000000,8.000000,0\n10.000000\n", {2}},
      // Matroska gives no stream lengths: the format's length bounds the delay.
      {"LateWithinTheFormat", "0,video,25/1,25/1,0.000000,N/A,0\n1,audio,0/0,0/0,2.000000,N/A,0\n10.000000\n", {2}},
      {"LaterThanTheFormat", "0,video,25/1,25/1,0.000000,N/A,0\n1,audio,0/0,0/0,12.000000,N/A,0\n10.000000\n", {0},
       true},
      // The same asfmux file of 10 s: the headers give libavformat's guess of 0 for the pictures,
      // whose first packet lies after all the sound; the packets tell.
      {"MuxerClockApartTheHeadersHide",
       "1,0.000000,K_\n1,0.046000,K_\n0,3600000.000000,K_\n0,3600000.040000,__\n"
       "0,video,1000/1,0/0,0.000000,10.000000,0\n1,audio,0/0,0/0,0.000000,10.000000,0\n10.000000\n",
       {0}, true},
      // The packets come first for each stream, in any order, the earliest of a stream's telling.
      {"PacketsOfALateSound",
       "1,2.046000,K_\n0,0.040000,__\n0,0.000000,K_\n1,2.000000,K_\n"
       "0,video,25/1,25/1,0.000000,10.000000,0\n1,audio,0/0,0/0,2.000000,8.000000,0\n10.000000\n",
       {2}},
      // Packets an edit list hides lie before the stream's start and set no clock apart.
      {"HiddenPacketsLongBefore",
       "0,-3.320000,KD\n0,0.000000,K_\n1,0.000000,K_\n"
       "0,video,25/1,25/1,0.000000,2.000000,0\n1,audio,0/0,0/0,0.000000,2.000000,0\n2.000000\n",
       {0}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TStreamTimes T = ParseStreamTimes(C.Lines);
    const std::vector<double> Leads = SoundLeads(T);
    ASSERT_EQ(Leads.size(), C.Leads.size());
    for (std::size_t I = 0; I < Leads.size(); ++I) EXPECT_NEAR(Leads[I], C.Leads[I], 1e-9) << I;
    EXPECT_EQ(T.ClocksApart, C.Apart);
  }
  EXPECT_EQ(ParseStreamTimes("0,video,30000/1001,1000/49,0.000000,N/A,0\n").RateText, "30000/1001");
  // The pictures' steady rate: the header's where it is a picture rate, else the average, else
  // the rate the first pictures are stamped at (asfmux stamps them in whole milliseconds and
  // writes 1000/1 and no average), else 25.
  const std::string Asf = "0,video,1000/1,0/0,0.000000,10.000000,0\n1,audio,0/0,0/0,0.000000,10.000000,0\n";
  const std::string Stamped = "0,3600000.000000,K_\n0,3600000.033000,__\n0,3600000.066000,__\n0,3600000.100000,__\n"
                              "0,3600000.133000,__\n0,3600000.166000,__\n0,3600000.200000,__\n1,0.000000,K_\n";
  EXPECT_EQ(TimerRateOf(ParseStreamTimes(Stamped + Asf)), "30000/1001");
  EXPECT_EQ(TimerRateOf(ParseStreamTimes("0,0.000000,K_\n0,0.080000,__\n0,0.040000,__\n0,0.120000,__\n" + Asf)), "25/1");
  EXPECT_EQ(TimerRateOf(ParseStreamTimes("0,0.000000,K_\n0,0.100000,__\n0,0.200000,__\n" + Asf)), "10/1");
  EXPECT_EQ(TimerRateOf(ParseStreamTimes("0,0.000000,K_\n0,0.033000,__\n" + Asf)), "25");
  EXPECT_EQ(TimerRateOf(ParseStreamTimes(Asf)), "25");
  EXPECT_EQ(TimerRateOf(ParseStreamTimes(Stamped + "0,video,25/1,25/1,0.000000,10.000000,0\n")), "25/1");
  EXPECT_EQ(TimerRateOf(ParseStreamTimes(Stamped + "0,video,1000/1,24/1,0.000000,10.000000,0\n")), "24.000000");
  // The streams of which no first packet was listed are named, to be read on their own; with no
  // packets listed at all, none is.
  const std::string Streams = "0,video,25/1,25/1,0.000000,10.000000,0\n1,audio,0/0,0/0,0.000000,10.000000,0\n"
                              "2,subtitle,0/0,0/0,0.000000,10.000000,0\n3,audio,0/0,0/0,0.000000,10.000000,0\n";
  EXPECT_EQ(ParseStreamTimes("1,0.000000,K_\n" + Streams).Unlisted, (std::vector<int>{0, 3}));
  EXPECT_EQ(ParseStreamTimes("1,0.000000,K_\n0,0.000000,K_\n3,N/A,K_\n" + Streams).Unlisted, std::vector<int>{});
  EXPECT_EQ(ParseStreamTimes(Streams).Unlisted, std::vector<int>{});
}

// The plans for a source that needs ffmpeg, on each kind of line: ffmpeg reads the source into
// a pipe at the line's picture rate (else the source's), from the cut's start for the cut's
// length, with the chosen sound track padded to where it plays (or copied as it is), and
// mencoder reads the pipe; a copied sound's join takes the sound from the cut's very start and
// for the cut's length, and the AVI's header gets its lead; a DVD's copied sound keeps its lead
// in its times. Until the source has been looked at, the plan stays as it is.
TEST(SourceTiming, TheSourceIsReadThroughFfmpegForMencoder)
{
  const struct {
    const char* Name;
    const char* Line;
    std::vector<double> Leads;
    double CopiedSoundStart;  // the key picture CopiedSound.h found; -1 without a copied sound
    const char* Plan;
    double AviSoundStart;
    std::vector<std::string> SubtitleCodecs = {};  // what ffprobe names the source's subtitle tracks
    double SourceStart = 0;                         // where the source's clock starts
  } Cases[] = {
      {"AviWriterTrimmedSecondTrack",
       "\"/w/mencoder.exe\" \"/v/-my clip.mkv\" -ss 1.5 -endpos 3 -ofps 15 -vf harddup,scale=320:240, -ovc xvid "
       "-oac mp3lame -aid 1 -fps 25 -noskip -o /o/a.avi",
       {0, 2}, -1,
       "mencoder -demuxer lavf -mc 0 /dev/fd/10 -ofps 15 -vf harddup -ovc xvid -oac mp3lame -noskip -o /o/a.avi"
       " | ffmpeg -nostdin -hide_banner -loglevel error -ss 1.500000 -noautorotate -i \"file:/v/-my clip.mkv\" -t 3.000000 -map 0:V:0"
       " -vf scale=320:240,fps=15:start_time=0 -c:v rawvideo -pix_fmt yuv420p -fps_mode cfr -r 15 -map 0:a:1? -c:a pcm_f32le -af aresample=async=1:first_pts=0"
       " -f nut pipe:10",
       0},
      {"AacPipeAtTheSourcesRate",
       "\"/w/mencoder.exe\" /v/phone.mp4 -vf harddup,scale=320:240, -ovc lavc -lavcopts vcodec=mpeg4 -oac faac "
       "-faacopts br=96:mpeg=4:object=2:raw -of lavf -lavfopts format=mp4 -o /o/a.mp4",
       {0}, -1,
       "mencoder -demuxer lavf -mc 0 /dev/fd/11 -vf harddup -ovc lavc -lavcopts vcodec=mpeg4 -oac pcm -of lavf"
       " -lavfopts format=nut -noskip -o /dev/fd/10 | ffmpeg -nostdin -hide_banner -loglevel error -f nut -i pipe:10 -map 0:v?"
       " -map 0:a? -c:v copy -bsf:v setts=pts=PTS-STARTPTS:dts=DTS-STARTPTS -c:a aac -b:a 96k -f mp4 -y /o/a.mp4"
       " | ffmpeg -nostdin -hide_banner -loglevel error -noautorotate -i file:/v/phone.mp4 -map 0:V:0 -vf scale=320:240,fps=30/1:start_time=0 -c:v rawvideo -pix_fmt yuv420p"
       " -fps_mode cfr -r 30/1 -map 0:a:0? -c:a pcm_f32le -af aresample=async=1:first_pts=0 -f nut pipe:11",
       0},
      {"SixChannelsAskedOfTheDecoder",
       "\"/w/mencoder.exe\" /v/mono.mpg -ovc lavc -oac lavc -channels 6 -af pan=2:1:0:0:1:1:0:0:1:1:1:1:1 -o /o/a.avi",
       {0}, -1,
       "mencoder -demuxer lavf -mc 0 /dev/fd/10 -ovc lavc -oac lavc -channels 6"
       " -af pan=2:0.25:0:0:0.25:0.25:0:0:0.25:0.25:0.25:0.25:0.25 -noskip"
       " -o /o/a.avi | ffmpeg -nostdin -hide_banner -loglevel error -noautorotate -i file:/v/mono.mpg -map 0:V:0"
       " -vf fps=30/1:start_time=0 -c:v rawvideo -pix_fmt yuv420p -fps_mode cfr -r 30/1 -map 0:a:0? -c:a pcm_f32le"
       " -af aresample=async=1:first_pts=0 -ac 6 -f nut pipe:10",
       0},
      // The subtitles are timed from the source's start: drawn on pictures read from the cut, they
      // are drawn at the source's times. A name is a file's whatever it holds.
      {"TrimmedWithSubtitleFile",
       "\"/w/mencoder.exe\" /v/a.mkv -ss 5 -endpos 3 -ovc lavc -oac mp3lame -sub \"/v/it's, [a;b]:c\\d.srt\" -o /o/a.avi",
       {0}, -1, R"(mencoder -demuxer lavf -mc 0 /dev/fd/10 -ovc lavc -oac mp3lame -noskip -o /o/a.avi)"
       R"( | ffmpeg -nostdin -hide_banner -loglevel error -ss 5.000000 -noautorotate -i file:/v/a.mkv -t 3.000000 -map 0:V:0)"
       R"( -vf "setpts=PTS+5.000000/TB,subtitles=filename=\'file:/v/it\'\\\'\'s\, \[a\;b\]:c\\d.srt\',setpts=PTS-5.000000/TB,)"
       R"(fps=30/1:start_time=0" -c:v rawvideo -pix_fmt yuv420p -fps_mode cfr -r 30/1 -map 0:a:0? -c:a pcm_f32le)"
       R"( -af aresample=async=1:first_pts=0 -f nut pipe:10)", 0},
      {"SubtitleTrackAsText",
       "\"/w/mencoder.exe\" /v/film.mkv -vf harddup,scale=320:240, -ovc xvid -oac mp3lame -sid 1 -subfont-autoscale 1 -o /o/a.avi",
       {0}, -1, R"(mencoder -demuxer lavf -mc 0 /dev/fd/10 -vf harddup -ovc xvid -oac mp3lame -subfont-autoscale 1 -noskip -o /o/a.avi)"
       R"( | ffmpeg -nostdin -hide_banner -loglevel error -noautorotate -i file:/v/film.mkv -map 0:V:0)"
       R"( -vf scale=320:240,subtitles=filename=\'file:/v/film.mkv\':si=1,fps=30/1:start_time=0 -c:v rawvideo -pix_fmt yuv420p)"
       R"( -fps_mode cfr -r 30/1 -map 0:a:0? -c:a pcm_f32le -af aresample=async=1:first_pts=0 -f nut pipe:10)", 0, {"dvd_subtitle", "subrip"}},
      {"SubtitleTrackAsPictures",
       "\"/w/mencoder.exe\" /v/film.mp4 -ss 2 -vf harddup,scale=320:240, -ovc xvid -oac mp3lame -sid 0 -o /o/a.avi",
       {0}, -1, R"(mencoder -demuxer lavf -mc 0 /dev/fd/10 -vf harddup -ovc xvid -oac mp3lame -noskip -o /o/a.avi)"
       R"( | ffmpeg -nostdin -hide_banner -loglevel error -ss 2.000000 -noautorotate -i file:/v/film.mp4)"
       R"( -filter_complex [0:V:0]fps=30/1:start_time=0[timed];[timed][0:s:0]overlay=eof_action=pass,scale=320:240[pictures])"
       R"( -map [pictures] -c:v rawvideo -pix_fmt yuv420p -fps_mode cfr -r 30/1 -map 0:a:0? -c:a pcm_f32le)"
       R"( -af aresample=async=1:first_pts=0 -f nut pipe:10)", 0, {"dvd_subtitle", "subrip"}},
      // A track's times are the source's clock's (a broadcast's starts at 1.4 s), which the reading
      // counts the pictures from: the subtitles are moved by the clock's start and the cut's.
      {"SubtitleTrackOnTheSourcesClock",
       "\"/w/mencoder.exe\" /v/news.mkv -ss 2 -endpos 3 -vf harddup,scale=320:240, -ovc xvid -oac mp3lame -sid 0 -o /o/a.avi",
       {0}, -1, R"(mencoder -demuxer lavf -mc 0 /dev/fd/10 -vf harddup -ovc xvid -oac mp3lame -noskip -o /o/a.avi)"
       R"( | ffmpeg -nostdin -hide_banner -loglevel error -ss 2.000000 -noautorotate -i file:/v/news.mkv -t 3.000000 -map 0:V:0)"
       R"( -vf scale=320:240,setpts=PTS+3.400000/TB,subtitles=filename=\'file:/v/news.mkv\':si=0,setpts=PTS-3.400000/TB,)"
       R"(fps=30/1:start_time=0 -c:v rawvideo -pix_fmt yuv420p -fps_mode cfr -r 30/1 -map 0:a:0? -c:a pcm_f32le)"
       R"( -af aresample=async=1:first_pts=0 -f nut pipe:10)", 0, {"subrip"}, 1.4},
      // A VobSub file, timed from the source's start, is read by ffmpeg beside the source and moved
      // back by the cut's start; its pictures are laid over the source's.
      {"VobSubFileTrimmed",
       "\"/w/mencoder.exe\" /v/film.mkv -ss 3 -endpos 4 -vf harddup,scale=320:240, -ovc xvid -oac mp3lame -vobsub \"/v/-film.sub\" -o /o/a.avi",
       {0}, -1, R"(mencoder -demuxer lavf -mc 0 /dev/fd/10 -vf harddup -ovc xvid -oac mp3lame -noskip -o /o/a.avi)"
       R"( | ffmpeg -nostdin -hide_banner -loglevel error -ss 3.000000 -noautorotate -i file:/v/film.mkv -itsoffset -3.000000)"
       R"( -f vobsub -i file:/v/-film.idx -t 4.000000)"
       R"( -filter_complex [0:V:0]fps=30/1:start_time=0[timed];[timed][1:s:0]overlay=eof_action=pass,scale=320:240[pictures])"
       R"( -map [pictures] -c:v rawvideo -pix_fmt yuv420p -fps_mode cfr -r 30/1 -map 0:a:0? -c:a pcm_f32le)"
       R"( -af aresample=async=1:first_pts=0 -f nut pipe:10)", 0},
      {"NoSuchSubtitleTrack",
       "\"/w/mencoder.exe\" /v/film.mkv -ovc xvid -oac mp3lame -sid 3 -o /o/a.avi",
       {0}, -1, R"(mencoder -demuxer lavf -mc 0 /dev/fd/10 -ovc xvid -oac mp3lame -noskip -o /o/a.avi)"
       R"( | ffmpeg -nostdin -hide_banner -loglevel error -noautorotate -i file:/v/film.mkv -map 0:V:0)"
       R"( -vf fps=30/1:start_time=0 -c:v rawvideo -pix_fmt yuv420p -fps_mode cfr -r 30/1 -map 0:a:0? -c:a pcm_f32le)"
       R"( -af aresample=async=1:first_pts=0 -f nut pipe:10)", 0, {"subrip"}},
      {"NoSoundMencodersDecodersGo",
       "\"/w/mencoder.exe\" /v/capture.avi -vf harddup -ovc lavc -nosound -vc ffmpeg12 -ac ffmp3, -o /o/a.avi",
       {}, -1,
       "mencoder -demuxer lavf -mc 0 /dev/fd/10 -vf harddup -ovc lavc -nosound -noskip -o /o/a.avi"
       " | ffmpeg -nostdin -hide_banner -loglevel error -noautorotate -i file:/v/capture.avi -map 0:V:0 -vf fps=30/1:start_time=0 -c:v rawvideo -pix_fmt yuv420p"
       " -fps_mode cfr -r 30/1 -f nut pipe:10",
       0},
      {"CopiedSoundJoinTrimmed",
       "\"/w/mencoder.exe\" /v/c.mkv -ss 1 -endpos 3 -ovc lavc -oac copy -lavcopts vcodec=mpeg4 -ffourcc DX50 -o /o/x.avi",
       {2}, 1.5,
       "mencoder -demuxer lavf -mc 0 /dev/fd/10 -ovc lavc -lavcopts vcodec=mpeg4 -ffourcc DX50 -nosound -noskip -o /T/pictures.avi"
       " | ffmpeg -nostdin -hide_banner -loglevel error -ss 1.000000 -noautorotate -i file:/v/c.mkv -t 3.000000 -map 0:V:0 -vf fps=30/1:start_time=0 -c:v rawvideo"
       " -pix_fmt yuv420p -fps_mode cfr -r 30/1 -f nut pipe:10"
       " ;; ffmpeg -nostdin -hide_banner -loglevel error -i /T/pictures.avi -ss 1.000000 -i file:/v/c.mkv -map 0:v"
       " -map 1:a:0? -c copy -t 3.000000 -copypriorss:a 0 -f avi -y /o/x.avi",
       1},
      {"CopiedSoundJoinWhole",
       "\"/w/mencoder.exe\" /v/c.mkv -ovc lavc -oac copy -lavcopts vcodec=mpeg4 -o /o/x.avi",
       {2}, 0,
       "mencoder -demuxer lavf -mc 0 /dev/fd/10 -ovc lavc -lavcopts vcodec=mpeg4 -nosound -noskip -o /T/pictures.avi"
       " | ffmpeg -nostdin -hide_banner -loglevel error -noautorotate -i file:/v/c.mkv -map 0:V:0 -vf fps=30/1:start_time=0 -c:v rawvideo -pix_fmt yuv420p"
       " -fps_mode cfr -r 30/1 -f nut pipe:10"
       " ;; ffmpeg -nostdin -hide_banner -loglevel error -i /T/pictures.avi -i file:/v/c.mkv -map 0:v -map 1:a:0? -c copy"
       " -f avi -y /o/x.avi",
       2},
      {"DvdCopiedSound",
       "\"/w/mencoder.exe\" /v/c.mkv -ofps 30000/1001 -of mpeg -mpegopts format=dvd:tsaf -ovc lavc -oac copy "
       "-lavcopts vcodec=mpeg2video -o /o/x.mpg",
       {1.975}, -1,
       "mencoder -demuxer lavf -mc 0 /dev/fd/10 -ofps 30000/1001 -of lavf -ovc lavc -oac copy"
       " -lavcopts vcodec=mpeg2video:aspect=4/3 -lavfopts format=dvd -noskip -o /T/written.mpg"
       " | ffmpeg -nostdin -hide_banner -loglevel error -noautorotate -i file:/v/c.mkv -map 0:V:0 -vf fps=30000/1001:start_time=0 -c:v rawvideo -pix_fmt yuv420p"
       " -fps_mode cfr -r 30000/1001 -map 0:a:0? -c:a copy -f nut pipe:10"
       " ;; ffmpeg -nostdin -hide_banner -loglevel error -copyts -i /T/written.mpg -map 0:v? -map 0:a? -c copy"
       " -bsf:v setts=ts=if(DURATION\\,round((TS-STARTDTS)/DURATION)*DURATION\\,TS-STARTDTS)"
       " -bsf:a setts=ts=if(DURATION\\,N*DURATION\\,TS-STARTPTS)+177750 -f dvd -y /o/x.mpg",
       0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TToolPlan Plan = Translate(C.Line);
    ASSERT_FALSE(Plan.TimingSource.empty());
    const std::string Before = DescribeToolPlan(Plan);
    ReadSourceThroughTimer(Plan);
    EXPECT_EQ(DescribeToolPlan(Plan), Before) << "a plan whose source has not been looked at";
    // What ProbeSourceTiming finds for such a source.
    Plan.ReadsThroughTimer = true;
    Plan.TimerRate = "30/1";
    Plan.SoundLeads = C.Leads;
    Plan.SubtitleCodecs = C.SubtitleCodecs;
    Plan.SourceStart = C.SourceStart;
    auto& Args = Plan.Steps[0].Processes[0].Args;
    if (std::find(Args.begin(), Args.end(), "-demuxer") == Args.end()) Args.insert(Args.begin(), {"-demuxer", "lavf"});
    if (C.CopiedSoundStart >= 0) TakeCopiedSoundFromSource(Plan, "/T", C.CopiedSoundStart);
    ReadSourceThroughTimer(Plan);
    EXPECT_EQ(DescribeToolPlan(Plan), C.Plan);
    EXPECT_DOUBLE_EQ(Plan.AviSoundStart, C.AviSoundStart);
  }
}

// Clocks a muxer set hours apart (GStreamer's ASF): the pictures and the sound each start from
// their own first time, together; read by their clocks, the pictures would come 1000 hours on.
TEST(SourceTiming, StreamsWhoseClocksAreApartStartTogether)
{
  for (const bool Apart : {false, true}) {
    SCOPED_TRACE(Apart ? "apart" : "together");
    TToolPlan Plan = Translate("\"/w/mencoder.exe\" /v/talk.wmv -vf harddup,scale=320:240, -ovc lavc -oac mp3lame -o /o/a.avi");
    Plan.ReadsThroughTimer = true;
    Plan.TimerRate = "25/1";
    Plan.SoundLeads = {0};
    Plan.ClocksApart = Apart;
    auto& Args = Plan.Steps[0].Processes[0].Args;
    Args.insert(Args.begin(), {"-demuxer", "lavf"});
    ReadSourceThroughTimer(Plan);
    const std::string Described = DescribeToolPlan(Plan);
    EXPECT_EQ(Described.find("-vf setpts=PTS-STARTPTS,scale=320:240,fps=25/1:start_time=0") != std::string::npos, Apart)
        << Described;
    EXPECT_EQ(Described.find("-af asetpts=PTS-STARTPTS,aresample=async=1:first_pts=0") != std::string::npos, Apart)
        << Described;
  }
}

// Lines whose source is not read for its times: sample cuts, copied pictures, a sound alone, a
// cut in bytes, DVD titles (read from mplayer's dump, if at all). A subtitle track of the source
// is read for its times (ffmpeg draws it), and so is a source of a line that shows closed
// captions (ffmpeg draws those the source has).
TEST(SourceTiming, LinesThatKeepMencodersOwnReading)
{
  for (const char* Line :
       {"\"/w/mencoder.exe\" -vf scale=160:120 -frames 5 -ss 2 -oac mp3lame -ovc lavc /v/a.mkv -o /w/temp/temp.avi",
        "\"/w/mencoder.exe\" /v/a.mkv -ovc copy -oac mp3lame -of rawaudio -o /o/a.mp3",
        "\"/w/mencoder.exe\" /v/a.mkv -ovc lavc -oac mp3lame -ss 10mb -o /o/a.avi",
        "\"/w/mencoder.exe\" -dvd-device /mnt/dvd dvd://3 -ovc lavc -oac mp3lame -o /o/a.avi"}) {
    SCOPED_TRACE(Line);
    EXPECT_EQ(Translate(Line).TimingSource, "");
  }
  EXPECT_EQ(Translate("\"/w/mencoder.exe\" -fps 25 -demuxer lavf \"/v/a b.mkv\" -ovc lavc -oac mp3lame -o /o/a.avi").TimingSource,
            "/v/a b.mkv");
  EXPECT_EQ(Translate("\"/w/mencoder.exe\" /v/a.mkv -ovc lavc -oac mp3lame -sid 0 -subfont-autoscale 1 -o /o/a.avi").TimingSource,
            "/v/a.mkv");
  // mencoder takes the captions' channel with the option: the first, where the line names none;
  // the one the line names, once.
  for (const auto& [Given, Translated] : {std::pair<const char*, const char*>{" -subcc ", " -subcc 1 -subfont"},
                                          {" -subcc 1 ", " -subcc 1 -subfont"},
                                          {" -subcc 3 ", " -subcc 3 -subfont"}}) {
    const TToolPlan Captions =
        Translate(std::string("\"/w/mencoder.exe\" /v/a.mpg -ovc lavc -oac mp3lame") + Given + "-subfont-autoscale 1 -o /o/a.avi");
    EXPECT_EQ(Captions.TimingSource, "/v/a.mpg") << Given;
    EXPECT_NE(DescribeToolPlan(Captions).find(Translated), std::string::npos) << DescribeToolPlan(Captions);
  }
}

namespace {

std::string Le32(std::uint32_t V)
{
  return std::string{static_cast<char>(V & 0xFF), static_cast<char>((V >> 8) & 0xFF), static_cast<char>((V >> 16) & 0xFF),
                     static_cast<char>(V >> 24)};
}

std::string Chunk(const std::string& Id, const std::string& Data)
{
  return Id + Le32(static_cast<std::uint32_t>(Data.size())) + Data + (Data.size() % 2 ? std::string(1, '\0') : "");
}

std::string List(const std::string& Type, const std::string& Body) { return Chunk("LIST", Type + Body); }

// A stream header of Kind with the scale and rate given.
std::string StreamHeader(const std::string& Kind, std::uint32_t Scale, std::uint32_t Rate)
{
  return Chunk("strh", Kind + std::string(16, '\0') + Le32(Scale) + Le32(Rate) + std::string(28, '\0'));
}

std::string Avi(const std::string& Streams)
{
  const std::string Body = "AVI " + List("hdrl", Chunk("avih", std::string(56, '\0')) + Streams) +
                           List("movi", Chunk("00dc", "pic")) + Chunk("idx1", "");
  return "RIFF" + Le32(static_cast<std::uint32_t>(Body.size())) + Body;
}

class AviSoundStartTest : public TTempDirTest {};

}  // namespace

// The sound stream's start, in its own units (frames of 1152 samples at 44.1 kHz, or bytes at
// 16000 a second), goes into its header after the video's; nothing else changes. A file that is
// no AVI, or has no sound header, is named with the reason and left as it is.
TEST_F(AviSoundStartTest, TheSoundsHeaderSaysWhereItStarts)
{
  const struct {
    const char* Name;
    std::uint32_t Scale, Rate;
    double Seconds;
    std::uint32_t Start;
  } Cases[] = {{"Mp3Frames", 1152, 44100, 2.0, 77}, {"Bytes", 1, 16000, 2.04, 32640}, {"Zero", 1, 16000, 0, 0}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Video = List("strl", StreamHeader("vids", 1, 25) + Chunk("strf", std::string(40, 'f')));
    const std::string Before = Avi(Video + List("strl", StreamHeader("auds", C.Scale, C.Rate)));
    WriteBytes(Dir + "a.avi", Before);
    std::string Why;
    ASSERT_TRUE(SetAviSoundStart(Dir + "a.avi", C.Seconds, &Why)) << Why;
    const std::string After = ReadBytes(Dir + "a.avi");
    ASSERT_EQ(After.size(), Before.size());
    const std::size_t At = Before.find("auds") + 28;
    EXPECT_EQ(After.substr(At, 4), Le32(C.Start));
    EXPECT_EQ(After.substr(0, At), Before.substr(0, At));
    EXPECT_EQ(After.substr(At + 4), Before.substr(At + 4));
  }
  for (const std::string& Bad : {std::string("RIFF\x04\0\0\0WAVE", 12), Avi(List("strl", StreamHeader("vids", 1, 25))),
                                 Avi(List("strl", StreamHeader("auds", 0, 0)))}) {
    WriteBytes(Dir + "b.avi", Bad);
    std::string Why;
    EXPECT_FALSE(SetAviSoundStart(Dir + "b.avi", 2, &Why));
    EXPECT_NE(Why.find(Dir + "b.avi"), std::string::npos) << Why;
    EXPECT_EQ(ReadBytes(Dir + "b.avi"), Bad);
  }
  std::string Why;
  EXPECT_FALSE(SetAviSoundStart(Dir + "missing.avi", 2, &Why));
  EXPECT_NE(Why.find("missing.avi"), std::string::npos);
}

// Where a copied sound cut by ffmpeg starts after the cut: ffmpeg moves the times by the start in
// the track's units, rounded, and keeps what is not below 0. An AVI's unit is a whole MP3 frame
// (1152/44100 s): the frame 7 ms before a cut at 1 s is kept (starting with the cut), the one
// 22 ms before a cut at 3 s is not (the next starts 4 ms after it). A Matroska track counts in
// milliseconds; a track without packets after the cut starts with it.
TEST(SourceTiming, WhereACopiedSoundStartsAfterACut)
{
  const std::string Tracks = "1,32/1225\n2,1/1000\n3,1/1000\n";
  const std::string Packets = "1,37,37\n2,990,990\n1,38,38\n2,1016,1016\n1,39,39\n1,114,114\n1,115,115\n2,3002,3002\n";
  std::vector<double> At1 = CutSoundStarts(Tracks, Packets, 0, 1);
  ASSERT_EQ(At1.size(), 3u);
  EXPECT_NEAR(At1[0], 0, 1e-9);
  EXPECT_NEAR(At1[1], 0.016, 1e-9);
  EXPECT_NEAR(At1[2], 0, 1e-9);
  std::vector<double> At3 = CutSoundStarts(Tracks, Packets, 0, 3);
  ASSERT_EQ(At3.size(), 3u);
  EXPECT_NEAR(At3[0], 115 * 32.0 / 1225 - 3, 1e-9);
  EXPECT_NEAR(At3[1], 0.002, 1e-9);
  // The source's start time counts: its times are moved by it too.
  EXPECT_NEAR(CutSoundStarts(Tracks, "2,1490,1490\n2,1516,1516\n", 0.5, 1)[1], 0.016, 1e-9);
}

namespace {

class CutPacketsRealTools : public TTempDirTest {
protected:
  void SetUp() override
  {
    TTempDirTest::SetUp();
    if (const char* Missing = qvtest::FirstMissingProgram({"ffmpeg", "ffprobe"}))
      GTEST_SKIP() << Missing << " is not installed";
  }
};

}  // namespace

// Where a copied sound's first frame after a cut lies comes from the source's one reading, which
// lists the packets around the cut as well: the same as ffprobe's own reading of the packets
// there gives, for containers whose streams start at 0, a little after it (a transport stream, an
// MPEG program stream) and far after it (read again, as then the list around the cut does not
// hold them), and for a cut near the source's end. Each source is read once where the list
// holds the packets.
TEST_F(CutPacketsRealTools, TheOneReadingTellsWhereACopiedSoundStartsAfterACut)
{
  const std::string Real = qvtest::CommandOutput("command -v ffprobe | tr -d '\\n'");
  const std::string Wrap = Dir + "wrap", Runs = Dir + "ffprobe runs";
  std::filesystem::create_directories(Wrap);
  WriteBytes(Wrap + "/ffprobe", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> " + qvtest::ShellQuoted(Runs) + "\nexec " +
                                    qvtest::ShellQuoted(Real) + " \"$@\"\n");
  std::filesystem::permissions(Wrap + "/ffprobe", std::filesystem::perms::owner_all);
  TExecutorSettings Settings;
  const char* Path = getenv("PATH");
  Settings.PathList = Wrap + ":" + (Path ? Path : "");
  const struct {
    const char* Name;
    const char* Make;  // ffmpeg's options for the file
    double Cut;
    std::size_t Reads;  // ffprobe's runs on the source
  } Cases[] = {
      {"avi", "-c:v mpeg4 -g 50 -c:a mp3 -ar 44100", 3, 1},
      {"mkv", "-c:v mpeg4 -g 50 -c:a ac3 -ar 48000", 3, 1},
      {"ts", "-c:v mpeg2video -g 12 -c:a mp2 -ar 48000", 3, 1},
      {"mpg", "-c:v mpeg2video -g 12 -c:a mp2 -ar 48000 -f vob", 3, 1},
      {"mp4", "-c:v mpeg4 -g 250 -c:a aac -ar 48000", 3.5, 1},
      {"avi", "-c:v mpeg4 -g 50 -c:a mp3 -ar 44100", 9, 1},
      {"ts", "-c:v mpeg2video -g 12 -c:a mp2 -ar 48000 -output_ts_offset 20", 3, 2},
  };
  int N = 0;
  for (const auto& C : Cases) {
    const std::string File = Dir + "-clip " + std::to_string(++N) + "." + C.Name;
    SCOPED_TRACE(File);
    qvtest::CommandOutput("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i "
                          "sine=frequency=440:sample_rate=48000 -t 10 " + std::string(C.Make) + " " +
                          qvtest::ShellQuoted(File));
    ASSERT_TRUE(std::filesystem::exists(File));
    std::filesystem::remove(Runs);
    TToolPlan Plan;
    Plan.TimingSource = File;
    char Cut[32];
    std::snprintf(Cut, sizeof Cut, "%g", C.Cut);
    Plan.Steps.push_back({});
    Plan.Steps[0].Processes.push_back({"mencoder", {File, "-ss", Cut, "-ovc", "lavc", "-oac", "copy", "-o", "x.avi"}, {}, {}, false});
    ListCutPackets(Plan);
    std::string Lines;
    ASSERT_TRUE(ProbeSource(File, "stream=index,codec_type", Settings, Lines));
    ProbeCutSoundStarts(Plan, Settings);
    // ffprobe's own answers, as the adapter once asked for them.
    const std::string Quoted = qvtest::ShellQuoted("file:" + File);
    const double FormatStart = std::atof(qvtest::CommandOutput("ffprobe -v error -show_entries format=start_time -of csv=p=0 " + Quoted).c_str());
    // The sound tracks of the file's own stream list (a transport stream's program lists its
    // streams too, which "-of flat" names apart): "index,time_base" lines.
    const std::string Tracks = qvtest::CommandOutput(
        "ffprobe -v error -select_streams a -show_entries stream=index,time_base -of flat " + Quoted +
        " | grep -E '^streams\\.stream\\.[0-9]+\\.(index|time_base)=' | sed -E 's/^[^=]*=//; s/\"//g' | paste -d, - -");
    char From[64];
    std::snprintf(From, sizeof From, "%.6f%%+3", std::max(0.0, C.Cut - 1 + FormatStart));
    const std::string Packets = qvtest::CommandOutput("ffprobe -v error -select_streams a -read_intervals " +
                                                      std::string(From) + " -show_entries packet=stream_index,pts,dts -of csv=p=0 " + Quoted);
    const std::vector<double> Expected = CutSoundStarts(Tracks, Packets, FormatStart, C.Cut);
    ASSERT_EQ(Plan.CutSoundStarts.size(), Expected.size());
    ASSERT_FALSE(Expected.empty());
    for (std::size_t T = 0; T < Expected.size(); ++T) EXPECT_NEAR(Plan.CutSoundStarts[T], Expected[T], 1e-9);
    ASSERT_NE(Packets.find(','), std::string::npos) << "ffprobe lists the sound's packets at the cut";
    const std::string Log = ReadBytes(Runs);
    EXPECT_EQ(static_cast<std::size_t>(std::count(Log.begin(), Log.end(), '\n')), C.Reads) << Log;
  }
}

// A copied sound of frames (MP3 here) is taken whole into a file of its own kind, from the cut's
// start for its length: a DVD's reading and an AVI's join take it from there, in whole frames at
// their own times. An AVI's join comes after the encode: the reading writes the file beside its
// pipe as it reads the source. A DVD's reading hands the sound on: an ffmpeg beside it takes the
// sound into a pipe the reading reads, both running with the encode (nothing runs before it).
TEST(SourceTiming, ACopiedSoundOfFramesIsTakenIntoItsOwnFile)
{
  const struct {
    const char* Name;
    const char* Line;
    const char* Codec;   // the source's sound
    const char* Written; // how its own file is written
    const char* Reads;   // what the reading or the join takes the sound from
    bool Beside;         // taken by an ffmpeg beside the reading, else by the reading itself
  } Cases[] = {
      {"DvdCopy",
       "\"/w/mencoder.exe\" /v/c.avi -ss 3 -endpos 4 -ofps 30000/1001 -of mpeg -mpegopts format=dvd:tsaf -ovc lavc "
       "-oac copy -lavcopts vcodec=mpeg2video -o /o/x.mpg",
       "mp3", "-f mp3 pipe:11", "-f mp3 -i pipe:11 -t 4.000000 -map 0:V:0", true},
      {"AviJoin", "\"/w/mencoder.exe\" /v/c.mkv -ss 3 -endpos 4 -ovc lavc -oac copy -lavcopts vcodec=mpeg4 -o /o/x.avi",
       "mp3", "-f mp3 -y /T/sound.mp3", "-i /T/pictures.avi -f mp3 -i /T/sound.mp3 -map 0:v -map 1:a:0", false},
      // ffmpeg writes MPEG layer 2 as "mp2" and has no reader of that name.
      {"DvdCopyOfLayerTwo",
       "\"/w/mencoder.exe\" /v/c.ts -ss 3 -endpos 4 -ofps 25 -of mpeg -mpegopts format=dvd:tsaf -ovc lavc "
       "-oac copy -lavcopts vcodec=mpeg2video -o /o/x.mpg",
       "mp2", "-f mp2 pipe:11", "-f mp3 -i pipe:11", true},
      {"AviJoinOfLayerTwo", "\"/w/mencoder.exe\" /v/c.mkv -ss 3 -endpos 4 -ovc lavc -oac copy -lavcopts vcodec=mpeg4 -o /o/x.avi",
       "mp2", "-f mp2 -y /T/sound.mp2", "-i /T/pictures.avi -f mp3 -i /T/sound.mp2 -map 0:v -map 1:a:0", false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TToolPlan Plan = Translate(C.Line);
    Plan.ReadsThroughTimer = true;
    Plan.TimerRate = "25";
    Plan.SoundLeads = {0};
    Plan.SoundCodecs = {C.Codec};
    auto& Args = Plan.Steps[0].Processes[0].Args;
    if (std::find(Args.begin(), Args.end(), "-demuxer") == Args.end()) Args.insert(Args.begin(), {"-demuxer", "lavf"});
    if (!Plan.CopiedSoundSource.empty()) TakeCopiedSoundFromSource(Plan, "/T", 3);
    ReadSourceThroughTimer(Plan, "/T");
    const std::string Described = DescribeToolPlan(Plan);
    EXPECT_EQ(Described.rfind("mencoder ", 0), 0u) << "no step before the encode\n" << Described;
    const std::string Take = std::string("-t 4.000000 -map 0:a:0 -c:a copy -copypriorss:a 0 ") + C.Written;
    const std::size_t Encode = Described.find(" ;; ");
    const std::string First = Described.substr(0, Encode);
    if (C.Beside) {
      // Its own ffmpeg in the encode's step, from the cut's start (the transport stream's from
      // before it), written into the pipe the reading reads.
      EXPECT_NE(First.find(" | ffmpeg -nostdin -hide_banner -loglevel error -ss "), std::string::npos) << Described;
      EXPECT_EQ(First.size() - First.rfind(Take), Take.size()) << Described;
      ASSERT_EQ(Plan.Steps[0].Processes.size(), 3u);
      EXPECT_EQ(Plan.Steps[0].Processes[2].WritePipes, std::vector<int>{1});
      EXPECT_EQ(Plan.Steps[0].Processes[1].ReadPipes, std::vector<int>{1});
    } else {
      EXPECT_NE(Described.find("-f nut pipe:10 " + Take + " ;; "), std::string::npos) << Described;
      EXPECT_TRUE(Plan.UsesTempFolder);
    }
    EXPECT_NE(Described.find(C.Reads), std::string::npos) << Described;
    // Without a temporary folder the sound is copied from the source itself.
    TToolPlan Direct = Translate(C.Line);
    Direct.ReadsThroughTimer = true;
    Direct.SoundCodecs = {C.Codec};
    ReadSourceThroughTimer(Direct);
    EXPECT_EQ(DescribeToolPlan(Direct).find("/T/sound."), std::string::npos);
    EXPECT_EQ(DescribeToolPlan(Direct).find("pipe:11"), std::string::npos);
  }
}

// The turn goes to ffmpeg with the framing: mencoder gets the pictures upright, so the source's
// stored shape the line names ("-aspect") is turned with them; a half turn keeps it.
TEST(SourceTiming, AQuarterTurnReadByFfmpegTurnsTheShapeTheLineNames)
{
  const struct {
    const char* Filters;
    const char* Aspect;
  } Cases[] = {{"rotate=1,harddup,scale=144:240,", "0.5625"}, {"rotate=2,scale=144:240,", "0.5625"},
               {"flip,mirror,scale=320:180,", "1.7778"}, {"harddup,scale=320:180,", "1.7778"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Filters);
    TToolPlan Plan = Translate(std::string("\"/w/mencoder.exe\" /v/phone.mp4 -vf ") + C.Filters +
                               " -aspect 1.7778 -ovc xvid -oac mp3lame -o /o/a.avi");
    Plan.ReadsThroughTimer = true;
    Plan.TimerRate = "30/1";
    auto& Args = Plan.Steps[0].Processes[0].Args;
    Args.insert(Args.begin(), {"-demuxer", "lavf"});
    ReadSourceThroughTimer(Plan);
    const auto& Mencoder = Plan.Steps[0].Processes[0].Args;
    const auto At = std::find(Mencoder.begin(), Mencoder.end(), "-aspect");
    ASSERT_NE(At, Mencoder.end());
    EXPECT_EQ(*(At + 1), C.Aspect);
  }
}

namespace {

// The places found before a title line's plan runs (DvdTitleReading.h): mplayer dumps chapters 2
// to 4, ffmpeg keeps from KeepFrom seconds into the dump for KeepLength.
void PlaceInDump(TToolPlan& Plan, double KeepFrom, double KeepLength)
{
  Plan.DvdDumpChapters = "2-4";
  Plan.DvdKeepFrom = KeepFrom;
  Plan.DvdKeepLength = KeepLength;
}

}  // namespace

// A DVD title whose pictures and sound are encoded is read the same way: mplayer dumps the
// title's stream (its chapters and angle as chosen) into a pipe, ffmpeg reads it, the sound track
// by its number on the disc, for the length the line asks; mencoder reads ffmpeg's pipe. Where
// the chapters and the place in the dump were found before (DvdTitleReading.h), mplayer dumps
// those chapters and ffmpeg decodes and drops the dump up to the place (a pipe cannot seek),
// then keeps their length. The disc's subtitles the line shows are laid over the pictures from
// their stream on the disc, in the title's colours, the pack that names the stream before the
// dump. A copied sound is copied from the dump from its first whole frame at the place; a sound
// alone comes beside pictures as small as they go.
TEST(SourceTiming, ADvdTitleIsReadThroughFfmpegFromMplayersDump)
{
  TToolPlan Plan = Translate("\"/w/mencoder.exe\" -dvd-device \"/media/My Disc\" dvdnav://3 -chapter 1-2 -endpos 95 -aid 129 -ofps 15 "
                             "-vf harddup,scale=480:272, -ovc xvid -oac mp3lame -o /o/a.avi");
  EXPECT_EQ(Plan.DvdTitleSource, "dvdnav://3");
  TToolPlan Ranged = Plan;
  ReadSourceThroughTimer(Plan);
  EXPECT_EQ(DescribeToolPlan(Plan),
            "mencoder -demuxer lavf -mc 0 /dev/fd/10 -ofps 15 -vf harddup -ovc xvid -oac mp3lame -noskip -o /o/a.avi"
            " | ffmpeg -nostdin -hide_banner -loglevel error -noautorotate -f mpeg -i pipe:11 -t 95.000000 -map 0:V:0"
            " -vf scale=480:272,fps=15:start_time=0 -c:v rawvideo -pix_fmt yuv420p -fps_mode cfr -r 15 -map 0:i:0x81?"
            " -c:a pcm_f32le -af aresample=async=1:first_pts=0 -f nut pipe:10"
            " | mplayer -nolirc -really-quiet -dvd-device \"/media/My Disc\" dvd://3 -chapter 1-2 -dumpstream -dumpfile /dev/fd/11");
  PlaceInDump(Ranged, 0.301333, 7.8);
  ReadSourceThroughTimer(Ranged);
  EXPECT_EQ(DescribeToolPlan(Ranged),
            "mencoder -demuxer lavf -mc 0 /dev/fd/10 -ofps 15 -vf harddup -ovc xvid -oac mp3lame -noskip -o /o/a.avi"
            " | ffmpeg -nostdin -hide_banner -loglevel error -noautorotate -f mpeg -i pipe:11 -ss 0.301333 -t 7.800000"
            " -map 0:V:0 -vf scale=480:272,fps=15:start_time=0 -c:v rawvideo -pix_fmt yuv420p -fps_mode cfr -r 15"
            " -map 0:i:0x81? -c:a pcm_f32le -af aresample=async=1:first_pts=0 -f nut pipe:10"
            " | mplayer -nolirc -really-quiet -dvd-device \"/media/My Disc\" dvd://3 -chapter 2-4 -dumpstream -dumpfile /dev/fd/11");
  TToolPlan Subtitled = Translate("\"/w/mencoder.exe\" -dvd-device /d dvd://2 -chapter 2-3 -sid 1 -forcedsubsonly "
                                  "-vf harddup,scale=480:272, -ovc xvid -oac mp3lame -o /o/a.avi");
  PlaceInDump(Subtitled, 4.0, 8);
  Subtitled.DvdSubtitleStream = 1;
  Subtitled.DvdSubtitlePalette = "ffff00,000000";
  Subtitled.DvdSubtitleLead = "pack";
  ReadSourceThroughTimer(Subtitled);
  EXPECT_EQ(DescribeToolPlan(Subtitled),
            "mencoder -demuxer lavf -mc 0 /dev/fd/10 -forcedsubsonly -vf harddup -ovc xvid -oac mp3lame -noskip -o /o/a.avi"
            " | ffmpeg -nostdin -hide_banner -loglevel error -noautorotate -palette ffff00,000000 -forced_subs_only 1 -f mpeg"
            " -i pipe:11 -ss 4.000000 -t 8.000000 -filter_complex [0:V:0]setpts=PTS[timed];[timed][0:i:33]overlay=eof_action=pass,"
            "scale=480:272[pictures] -map [pictures] -c:v rawvideo -pix_fmt yuv420p -fps_mode cfr -map 0:i:0x80? -c:a pcm_f32le"
            " -af aresample=async=1:first_pts=0 -f nut pipe:10"
            " | mplayer -nolirc -really-quiet -dvd-device /d dvd://2 -chapter 2-4 -dumpstream -dumpfile /dev/fd/11");
  ASSERT_EQ(Subtitled.Steps[0].PipeLeads.size(), 1u);
  EXPECT_EQ(Subtitled.Steps[0].PipeLeads[0], std::make_pair(1, std::string("pack")));
  for (const char* Line : {"\"/w/mencoder.exe\" -dvd-device /d dvd://1 -chapter 2-4 -ovc xvid -oac mp3lame -o /o/a.avi",
                           "\"/w/mencoder.exe\" -dvd-device /d dvd://1 -ss 10 -endpos 5 -ovc xvid -oac mp3lame -o /o/a.avi",
                           "\"/w/mencoder.exe\" -dvd-device /d dvd://1 -sid 0 -ovc xvid -oac mp3lame -o /o/a.avi",
                           "\"/w/mencoder.exe\" -dvd-device /d dvd://1 -slang en -ovc xvid -oac mp3lame -o /o/a.avi",
                           "\"/w/mencoder.exe\" -dvd-device /d dvd://1 -ovc xvid -oac copy -o /o/a.avi",
                           "\"/w/mencoder.exe\" -dvd-device /d dvd://1 -alang de -ovc xvid -oac mp3lame -o /o/a.avi",
                           "\"/w/mencoder.exe\" -dvd-device /d dvd://1 -chapter 3 -ovc xvid -oac mp3lame -subcc 1 -o /o/a.avi"}) {
    SCOPED_TRACE(Line);
    EXPECT_EQ(Translate(Line).DvdTitleSource, "dvd://1");
  }

  // A copied sound: its frames as the dump holds them, from the first at or after the reading's
  // start, which is where the DVD file's sound times start.
  TToolPlan Copied = Translate("\"/w/mencoder.exe\" -dvd-device /d dvd://2 -chapter 2-3 -of mpeg -mpegopts format=dvd:tsaf "
                               "-ovc lavc -oac copy -ofps 30000/1001 -lavcopts vcodec=mpeg2video -o /o/a.mpg");
  ASSERT_EQ(Copied.DvdTitleSource, "dvd://2");
  PlaceInDump(Copied, 0.3, 8);
  Copied.DvdCopiedSoundStart = 0.02;
  ReadSourceThroughTimer(Copied);
  const std::string Described = DescribeToolPlan(Copied);
  EXPECT_NE(Described.find("-ss 0.300000 -t 8.000000"), std::string::npos) << Described;
  EXPECT_NE(Described.find("-map 0:i:0x80? -c:a copy -copypriorss:a 0 -f nut"), std::string::npos) << Described;
  EXPECT_NE(Described.find("N*DURATION\\,TS-STARTPTS)+1800"), std::string::npos) << Described;

  // A sound alone: the chapters' own sound, beside pictures as small as they go, and none of the
  // subtitles the line names.
  TToolPlan Alone = Translate("\"/w/mencoder.exe\" -dvd-device /d dvd://2 -chapter 2-3 -sid 0 -ovc copy -oac mp3lame "
                              "-lameopts vbr=0:cbr:br=128 -of rawaudio -o /o/a.mp3");
  ASSERT_EQ(Alone.DvdTitleSource, "dvd://2");
  PlaceInDump(Alone, 0.3, 8);
  Alone.DvdSubtitleStream = 0;
  Alone.DvdSubtitleLead = "pack";
  ReadSourceThroughTimer(Alone);
  EXPECT_EQ(DescribeToolPlan(Alone),
            "mencoder -demuxer lavf -mc 0 /dev/fd/10 -ovc copy -oac mp3lame -lameopts vbr=0:cbr:br=128 -of rawaudio -noskip"
            " -o /o/a.mp3"
            " | ffmpeg -nostdin -hide_banner -loglevel error -noautorotate -f mpeg -i pipe:11 -ss 0.300000 -t 8.000000"
            " -map 0:V:0 -vf scale=16:16,setpts=PTS -c:v rawvideo -pix_fmt yuv420p -fps_mode cfr -map 0:i:0x80? -c:a pcm_f32le"
            " -af aresample=async=1:first_pts=0 -f nut pipe:10"
            " | mplayer -nolirc -really-quiet -dvd-device /d dvd://2 -chapter 2-4 -dumpstream -dumpfile /dev/fd/11");
  EXPECT_TRUE(Alone.Steps[0].PipeLeads.empty());

  // The sound track a line names is read by the stream it is in the dump: an AC-3 track's number
  // is its stream's, an MPEG audio track's (a PAL disc's MP2) is not.
  const struct {
    const char* Aid;
    const char* Map;
  } Tracks[] = {{"128", "-map 0:i:0x80?"}, {"130", "-map 0:i:0x82?"}, {"0", "-map 0:i:0x1c0?"}, {"1", "-map 0:i:0x1c1?"}};
  for (const auto& T : Tracks) {
    SCOPED_TRACE(T.Aid);
    TToolPlan Track = Translate(std::string("\"/w/mencoder.exe\" -dvd-device /d dvd://2 -chapter 2-3 -aid ") + T.Aid +
                                " -ovc xvid -oac mp3lame -o /o/a.avi");
    PlaceInDump(Track, 0.3, 8);
    ReadSourceThroughTimer(Track);
    const std::string Line = DescribeToolPlan(Track);
    EXPECT_NE(Line.find(std::string(T.Map) + " -c:a pcm_f32le"), std::string::npos) << Line;
  }
}

namespace {

std::string Be16(unsigned V) { return std::string{static_cast<char>((V >> 8) & 0xFF), static_cast<char>(V & 0xFF)}; }
std::string Be32(std::uint32_t V) { return Be16(V >> 16) + Be16(V & 0xFFFF); }

// A font file of one table, its names: each record's platform, encoding, language, name number
// and bytes.
struct TNameRecord {
  unsigned Platform, Encoding, Language, Name;
  std::string Bytes;
};
std::string FontWithNames(const std::vector<TNameRecord>& Records, std::uint32_t Version = 0x00010000)
{
  std::string Head, Strings;
  for (const TNameRecord& R : Records) {
    Head += Be16(R.Platform) + Be16(R.Encoding) + Be16(R.Language) + Be16(R.Name) + Be16(static_cast<unsigned>(R.Bytes.size())) +
            Be16(static_cast<unsigned>(Strings.size()));
    Strings += R.Bytes;
  }
  const std::string Names = Be16(0) + Be16(static_cast<unsigned>(Records.size())) + Be16(static_cast<unsigned>(6 + Head.size())) +
                            Head + Strings;
  return Be32(Version) + Be16(1) + Be16(16) + Be16(0) + Be16(0) + "name" + Be32(0) + Be32(28) +
         Be32(static_cast<std::uint32_t>(Names.size())) + Names;
}

std::string Utf16(const std::string& Ascii)
{
  std::string Bytes;
  for (const char C : Ascii) Bytes += Be16(static_cast<unsigned char>(C));
  return Bytes;
}

class SubtitleTextStyle : public TTempDirTest {};

}  // namespace

// The family a font file names itself by: Windows' US English name before another Windows
// name before the Macintosh's; nothing for a file that is no font.
TEST_F(SubtitleTextStyle, AFontFileGivesItsFamilyName)
{
  WriteBytes(Dir + "a.ttf", FontWithNames({{1, 0, 0, 1, "Mac Face"}, {3, 1, 0x407, 1, Utf16("Deutsche Face")},
                                           {3, 1, 0x409, 4, Utf16("Full Face Bold")}, {3, 1, 0x409, 1, Utf16("Test Face")}}));
  EXPECT_EQ(FontFamilyName(Dir + "a.ttf"), "Test Face");
  WriteBytes(Dir + "b.otf", FontWithNames({{1, 0, 0, 1, "Mac Face"}, {3, 1, 0x407, 1, Utf16("Deutsche Face")}}, 0x4F54544F));
  EXPECT_EQ(FontFamilyName(Dir + "b.otf"), "Deutsche Face");
  WriteBytes(Dir + "c.ttf", FontWithNames({{1, 0, 0, 1, "Mac Face"}}));
  EXPECT_EQ(FontFamilyName(Dir + "c.ttf"), "Mac Face");
  const std::string Cut = FontWithNames({{3, 1, 0x409, 1, Utf16("Test Face")}});
  WriteBytes(Dir + "d.ttf", Cut.substr(0, Cut.size() - 4));
  EXPECT_EQ(FontFamilyName(Dir + "d.ttf"), "");
  WriteBytes(Dir + "e.ttf", "RIFF\x04\0\0\0WAVE");
  EXPECT_EQ(FontFamilyName(Dir + "e.ttf"), "");
  EXPECT_EQ(FontFamilyName(Dir + "missing.ttf"), "");
}

// The text subtitles ffmpeg draws come in the font the line names ("-font", found by its family
// in its folder) at the size it names ("-subfont-text-scale", hundredths of the picture's
// height); a font name that is no file is taken as a family.
TEST_F(SubtitleTextStyle, TextSubtitlesComeInTheLinesFontAndSize)
{
  WriteBytes(Dir + "subfont.ttf", FontWithNames({{3, 1, 0x409, 1, Utf16("Test Face")}}));
  const struct {
    const char* Name;
    std::string Options;
    std::string Filter;
  } Cases[] = {
      {"FontFile", "-sub /v/a.srt -subfont-autoscale 1 -spuaa 4 -font \"" + Dir + "subfont.ttf\"",
       "subtitles=filename=\\'file:/v/a.srt\\':fontsdir=\\'" + Dir.substr(0, Dir.size() - 1) +
           "\\':force_style=\\'FontName=Test Face\\',"},
      {"FontFileAndScale", "-sid 0 -font \"" + Dir + "subfont.ttf\" -subfont-text-scale 5",
       "subtitles=filename=\\'file:/v/a.mkv\\':si=0:fontsdir=\\'" + Dir.substr(0, Dir.size() - 1) +
           "\\':force_style=\\'FontName=Test Face\\,FontSize=14\\',"},
      {"FamilyName", "-sub /v/a.srt -font Arial", "subtitles=filename=\\'file:/v/a.srt\\':force_style=\\'FontName=Arial\\',"},
      {"NoFontFile", "-sub /v/a.srt -font /v/missing.ttf", "subtitles=filename=\\'file:/v/a.srt\\',"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TToolPlan Plan = Translate("\"/w/mencoder.exe\" /v/a.mkv -ovc xvid -oac mp3lame " + C.Options + " -o /o/a.avi");
    Plan.ReadsThroughTimer = true;
    Plan.TimerRate = "25/1";
    Plan.SoundLeads = {0};
    Plan.SubtitleCodecs = {"subrip"};
    auto& Args = Plan.Steps[0].Processes[0].Args;
    Args.insert(Args.begin(), {"-demuxer", "lavf"});
    ReadSourceThroughTimer(Plan);
    const std::string Described = DescribeToolPlan(Plan);
    EXPECT_NE(Described.find(C.Filter), std::string::npos) << Described;
    EXPECT_EQ(Described.find("-font"), std::string::npos) << "mencoder draws nothing: " << Described;
  }
}

// Closed captions in a source's pictures (found before the plan runs) are taken out by ffmpeg
// into a subtitle file in the temporary folder before anything else runs, and drawn from it on
// the pictures it reads, from a cut's start.
TEST(SourceTiming, ClosedCaptionsAreTakenOutAndDrawn)
{
  for (const bool Captions : {false, true}) {
    SCOPED_TRACE(Captions ? "captions" : "none");
    TToolPlan Plan = Translate("\"/w/mencoder.exe\" \"/v/it's.mpg\" -ss 2 -endpos 3 -ovc xvid -oac mp3lame -subcc -subfont-autoscale 1 -o /o/a.avi");
    Plan.ReadsThroughTimer = true;
    Plan.TimerRate = "30000/1001";
    Plan.SoundLeads = {0};
    Plan.DrawsCaptions = Captions;
    auto& Args = Plan.Steps[0].Processes[0].Args;
    Args.insert(Args.begin(), {"-demuxer", "lavf"});
    ReadSourceThroughTimer(Plan, "/T");
    const std::string Described = DescribeToolPlan(Plan);
    EXPECT_EQ(Described.find("-subcc"), std::string::npos) << Described;
    const std::string Take = R"(ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i )"
                             R"(movie=filename=\'file:/v/it\'\\\'\'s.mpg\',setpts=N/FRAME_RATE/TB[out0+subcc])"
                             R"( -map 0:s -c:s ass -f ass -y /T/captions.ass ;; )";
    EXPECT_EQ(Described.rfind(Take, 0) == 0, Captions) << Described;
    EXPECT_EQ(Described.find(R"( -vf setpts=PTS+2.000000/TB,subtitles=filename=\'file:/T/captions.ass\',setpts=PTS-2.000000/TB,fps=30000/1001:start_time=0 )") !=
                  std::string::npos,
              Captions)
        << Described;
    EXPECT_EQ(Plan.UsesTempFolder, Captions);
  }
}

// A DVD title's closed captions, from a later chapter or a cut: mplayer dumps the same chapters
// the reading reads into ffmpeg, which takes the captions out timed from the dump's first key
// picture on the disc's clock (the pictures before it left out, the times kept); the reading,
// which times the pictures from the dump's start where it reads a sound, from that key picture
// where it reads the pictures alone, draws them that much earlier, over the disc's own subtitles
// where it shows those; the pictures alone are kept from as much less far into the dump. Where
// the title's pictures carry none, no step is added.
TEST(SourceTiming, ADvdTitlesClosedCaptionsAreTakenOutOfTheSameChapters)
{
  const struct {
    const char* Line;
    bool Captions;
    const char* Pictures;  // how the reading draws its pictures
    const char* Cut = " -ss 3.360000 -t 8.000000 ";
  } Cases[] = {
      {"-chapter 2-3 -sid 0 -oac mp3lame", true,
       R"( -filter_complex [0:V:0]setpts=PTS[timed];[timed][0:i:32]overlay=eof_action=pass,scale=480:272,)"
       R"(setpts=PTS-0.360000/TB,subtitles=filename=\'file:/T/captions.ass\',setpts=PTS+0.360000/TB[pictures] )"},
      {"-ss 3 -endpos 9 -oac mp3lame", true,
       R"( -vf scale=480:272,setpts=PTS-0.360000/TB,subtitles=filename=\'file:/T/captions.ass\',setpts=PTS+0.360000/TB,)"
       R"(setpts=PTS )"},
      {"-chapter 2-3 -nosound", true, R"( -vf scale=480:272,subtitles=filename=\'file:/T/captions.ass\',setpts=PTS )",
       " -ss 3.000000 -t 8.000000 "},
      {"-chapter 2-3 -oac mp3lame", false, " -vf scale=480:272,setpts=PTS "},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Line);
    TToolPlan Plan = Translate(std::string("\"/w/mencoder.exe\" -dvd-device /d dvd://2 ") + C.Line +
                               " -vf harddup,scale=480:272, -ovc xvid -subcc 1 -subfont-autoscale 1 -o /o/a.avi");
    ASSERT_EQ(Plan.DvdTitleSource, "dvd://2") << Plan.Message;
    PlaceInDump(Plan, 3.36, 8);
    if (std::string(C.Line).find("-sid") != std::string::npos) {
      Plan.DvdSubtitleStream = 0;
      Plan.DvdSubtitlePalette = "ffff00";
      Plan.DvdSubtitleLead = "pack";
    }
    Plan.DrawsCaptions = C.Captions;
    Plan.DvdCaptionsFrom = 4.54;
    Plan.DvdKeyPictureLead = 0.36;
    Plan.DvdPicturesLead = 0.36;
    ReadSourceThroughTimer(Plan, "/T");
    const std::string Described = DescribeToolPlan(Plan);
    EXPECT_EQ(Described.find("-subcc"), std::string::npos) << Described;
    const std::string Take =
        R"(ffmpeg -nostdin -hide_banner -loglevel error -copyts -f lavfi -i )"
        R"(movie=filename=\'pipe:10\':format_name=mpeg,setpts=PTS-4.540000/TB,select=gte(t\,0)[out0+subcc])"
        R"( -map 0:s -c:s ass -f ass -y /T/captions.ass)"
        R"( | mplayer -nolirc -really-quiet -dvd-device /d dvd://2 -chapter 2-4 -dumpstream -dumpfile /dev/fd/10 ;; )";
    EXPECT_EQ(Described.rfind(Take, 0) == 0, C.Captions) << Described;
    EXPECT_NE(Described.find(C.Pictures), std::string::npos) << Described;
    EXPECT_NE(Described.find(C.Cut), std::string::npos) << Described;
    EXPECT_EQ(Described.find("captions.ass") != std::string::npos, C.Captions) << Described;
    EXPECT_EQ(Plan.UsesTempFolder, C.Captions);
    // The reading's own dump is the same.
    EXPECT_NE(Described.find("| mplayer -nolirc -really-quiet -dvd-device /d dvd://2 -chapter 2-4 -dumpstream -dumpfile /dev/fd/11"),
              std::string::npos)
        << Described;
  }
}
