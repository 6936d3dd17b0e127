// The tool adapter's translation: command lines as the program builds them, split as the
// process runner splits them, and the plans they become.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/CodecPresets.h"
#include "platform/os/CommandLine.h"
#include "tools/adapter/CopiedSound.h"
#include "tools/adapter/ToolPlan.h"
#include "tools/adapter/SoundDecoder.h"
#include "tools/adapter/SourceProbe.h"
#include "tools/adapter/TrimEnd.h"
#include "TranslatedLine.h"

using qv::tools::DescribeToolPlan;
using qv::tools::TranslateToolCommand;
using qv::tools::TToolPlan;

namespace {

using adaptertest::Translate;

// One expected translation. The Plan text joins steps with " ;; " and the processes of a step with
// " | ", and quotes any word that needs it. Output is the written file's path with the line's
// doubled quotes turned into single ones, or empty where the line writes no file.
struct TGoldenCase {
  // The instantiation below uses this as the generated test's name, so gtest requires it to be
  // unique among the cases and made only of letters, digits and underscores.
  const char* Name;
  // Begins with the tool's quoted path. The cases expect the path's file name to pick the
  // translation: mencoder lines mostly stay mencoder, while both the ffmpeg and the WME script
  // lines become ffmpeg.
  const char* CommandLine;
  // Empty where the line is expected to become no plan at all, as in the last case.
  const char* Plan;
  const char* Output;
};

// clang-format off
const TGoldenCase GoldenCases[] = {
    // The lines of the program's own command-line tests.
    {"MencoderOnePartOfAnAvi",
     "\"/w/mencoder.exe\" \"/v/in.avi\"    -ofps 15  -vf crop=704:560:8:8,harddup,scale=480:272, -ovc xvid "
     "-oac mp3lame -xvidencopts bitrate=800  -noautosub -forcedsubsonly -o \"/out/Dev/Clip.avi\"",
     "mencoder -demuxer lavf /v/in.avi -ofps 15 -vf crop=704:560:8:8,harddup,scale=480:272, -ovc xvid -oac mp3lame -xvidencopts bitrate=800 -noautosub -forcedsubsonly -o /out/Dev/Clip.avi",
     "/out/Dev/Clip.avi"},
    {"MencoderRawAudio",
     "\"/w/mencoder.exe\" \"/v/in.avi\"   -ovc copy -oac mp3lame -of rawaudio  -noautosub -forcedsubsonly -o "
     "\"/out/Dev/Clip.mp3\"",
     "mencoder -demuxer lavf /v/in.avi -ovc copy -oac mp3lame -of rawaudio -noautosub -forcedsubsonly -o /out/Dev/Clip.mp3",
     "/out/Dev/Clip.mp3"},
    {"MencoderDvdChapterPartKeepsItsDemuxer",
     "\"/w/mencoder.exe\" -dvd-device \"/mnt/dvd\" dvd://3  -chapter 4-6   -ofps 15  -vf harddup,scale=480:272, "
     "-ovc xvid -oac mp3lame -xvidencopts bitrate=800  -noautosub -forcedsubsonly -o \"/out/Dev/Clip02.avi\"",
     "mencoder -dvd-device /mnt/dvd dvd://3 -chapter 4-6 -ofps 15 -vf harddup,scale=480:272, -ovc xvid -oac mp3lame -xvidencopts bitrate=800 -noautosub -forcedsubsonly -o /out/Dev/Clip02.avi",
     "/out/Dev/Clip02.avi"},
    {"MencoderOddOutputNameStaysOneArgument",
     "\"/w/mencoder.exe\" \"/v/in.avi\"     -vf harddup,scale=480:272, -ovc xvid -oac mp3lame -xvidencopts "
     "bitrate=800  -noautosub -forcedsubsonly -o \"/out/Dev/-rf \"\"odd\"\"\\name.avi\"",
     "mencoder -demuxer lavf /v/in.avi -vf harddup,scale=480:272, -ovc xvid -oac mp3lame -xvidencopts bitrate=800 -noautosub -forcedsubsonly -o \"/out/Dev/-rf \"\"odd\"\"\\name.avi\"",
     "/out/Dev/-rf \"odd\"\\name.avi"},
    {"MencoderSourceOfKindVideoKeepsItsDemuxerAndRate",
     "\"/w/mencoder.exe\" -fps 25 -demuxer lavf  \"/v/in.avi\"  -ovc lavc -lavcopts vcodec=mpeg4 -o \"/o/a.avi\"",
     "mencoder -fps 25 -demuxer lavf /v/in.avi -ovc lavc -lavcopts vcodec=mpeg4 -o /o/a.avi",
     "/o/a.avi"},
    {"WmeOnePart",
     "\"/w/qvcscript.exe\" \"/w/wmcmd.vbs\" -input \"/v/in.avi\" -v_clip 8 8 8 8  -v_width 320 -v_height 240 -time "
     "60000 300000 -v_codec WMV9 -v_bitrate 800000 -v_mode 0 -a_setting 128_44_2 -output \"/out/Clip.wmv\"",
     "ffmpeg -nostdin -hide_banner -ss 60 -i /v/in.avi -t 240 -vf crop=iw-16:ih-16:8:8,scale=320:240,setsar=1 -c:v wmv2 -b:v 800000 -c:a wmav2 -af aresample=async=1:first_pts=0 -b:a 128k -ar 44100 -ac 2 -f asf -y /out/Clip.wmv",
     "/out/Clip.wmv"},
    {"WmeFirstOfTwoParts",
     "\"/w/qvcscript.exe\" \"/w/wmcmd.vbs\" -input \"/v/in.avi\" -v_codec WMV7 -v_bitrate 800000 -v_mode 0 "
     "-a_setting 128_44_2 -v_clip 8 8 8 8  -v_width 320 -v_height 240 -time 60000 300000 -v_keydist 5 -output "
     "\"/out/Clip01.wmv\"",
     "ffmpeg -nostdin -hide_banner -ss 60 -i /v/in.avi -t 240 -vf crop=iw-16:ih-16:8:8,scale=320:240,setsar=1 -c:v wmv1 -b:v 800000 -force_key_frames expr:gte(t,n_forced*5) -c:a wmav2 -af aresample=async=1:first_pts=0 -b:a 128k -ar 44100 -ac 2 -f asf -y /out/Clip01.wmv",
     "/out/Clip01.wmv"},
    {"WmeToTheEnd",
     "\"/w/qvcscript.exe\" \"/w/wmcmd.vbs\" -input \"/v/in.avi\"   -v_width 320 -v_height 240 -v_framerate 15 -time 0 end "
     "-v_codec WMV8 -v_performance 0 -v_bitrate 500000 -v_mode 3 -a_setting 64_44_1 -output \"/out/Clip.wmv\"",
     "ffmpeg -nostdin -hide_banner -i /v/in.avi -vf fps=15,scale=320:240,setsar=1 -r 15 -c:v wmv2 -b:v 500000 -c:a wmav2 -af aresample=async=1:first_pts=0 -b:a 64k -ar 44100 -ac 1 -f asf -y /out/Clip.wmv",
     "/out/Clip.wmv"},
    // The picture between bars in its frame: scaled to its size and padded, centred at even offsets.
    {"WmePictureBetweenBars",
     "\"/w/qvcscript.exe\" \"/w/wmcmd.vbs\" -input \"/v/in.wmv\"   -v_width 224 -v_height 176 -v_picture 224 126 -time 0 "
     "end -v_codec WMV9 -v_bitrate 300000 -v_mode 3 -a_setting 64 -v_profile SP -output \"/out/Clip.wmv\"",
     "ffmpeg -nostdin -hide_banner -i /v/in.wmv -vf scale=224:126,pad=224:176:0:24,setsar=1 -c:v wmv2 -b:v 300000 -c:a wmav2 -af aresample=async=1:first_pts=0 -b:a 64k -f asf -y /out/Clip.wmv",
     "/out/Clip.wmv"},
    {"FfmpegOnePart",
     "\"/w/ffmpeg.exe\" -i \"/v/in.avi\" -y -f psp -vcodec h264 -b 800 -croptop 8  -s 320x240 -r 15 -ss 60 -t 240 "
     "\"/out/Clip.MP4\"",
     "ffmpeg -nostdin -i /v/in.avi -y -f psp -vcodec libx264 -b:v 800k -s 320x240 -r 15 -ss 60 -t 240 -profile:v main -bf 0 -pix_fmt yuv420p -vf crop=iw-0:ih-8:0:8 /out/Clip.MP4",
     "/out/Clip.MP4"},
    {"FfmpegAllRemovedOptions",
     "\"/w/ffmpeg2.exe\" -i \"/v/in.avi\" -y -f psp -vcodec xvid -b 800 -maxrate 2500k -acodec aac -ac 2 -ab 96k "
     "-vol 512 -croptop 8 -cropbottom 8 -cropleft 4 -cropright 0 -s 320:240 \"/out/Clip3.MP4\"",
     "ffmpeg -nostdin -i /v/in.avi -y -f psp -vcodec libxvid -b:v 800k -maxrate 2500k -acodec aac -ac 2 -b:a 96k -s 320x240 -af volume=2,aresample=async=1:first_pts=0 -vf crop=iw-4:ih-16:4:8 /out/Clip3.MP4",
     "/out/Clip3.MP4"},
    {"FfmpegFrameGrab",
     "\"/w/ffmpeg.exe\" -y -i \"/w/temp/temp.avi\" -f image2 -vframes 1 -an \"/w/temp/temp.jpg\"",
     "ffmpeg -nostdin -y -i /w/temp/temp.avi -f image2 -vframes 1 -an /w/temp/temp.jpg",
     "/w/temp/temp.jpg"},
    // The crop and preview grabs: the sample cut is one ffmpeg run that seeks on the input and
    // keeps the first picture beside the sample; anything more than a plain file stays with mencoder.
    {"SampleCutSeeksOnTheInput",
     "\"/w/mencoder.exe\" -vf scale=320:240  -aspect 1.7778 -frames 5 -ss 45 -oac mp3lame -ovc lavc -lavcopts "
     "vcodec=mpeg4 \"/v/-a b.avi\" -o \"/w/temp/temp.avi\" -aspect 1.7778",
     "ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -ss 45 -i \"/v/-a b.avi\" -map 0:v:0 -frames:v 5 -vf scale=320:240 -c:v mpeg4 -threads 1 -aspect 1.7778 -an -f avi -y /w/temp/temp.avi -map 0:v:0 -frames:v 1 -vf scale=320:240 -threads 1 -f image2 -update 1 -y /w/temp/temp.avi.frame.jpg",
     "/w/temp/temp.avi"},
    {"SampleCutOfATitleStaysWithMencoder",
     "\"/w/mencoder.exe\" -vf scale=360:288  -frames 5 -ss 45 -oac mp3lame -ovc lavc -lavcopts vcodec=mpeg4 dvd://2 "
     "-dvd-device \"/d/DVD\" -o \"/w/temp/temp.avi\"",
     "mencoder -vf scale=360:288 -frames 5 -ss 45 -oac mp3lame -ovc lavc -lavcopts vcodec=mpeg4 dvd://2 -dvd-device /d/DVD -o /w/temp/temp.avi",
     "/w/temp/temp.avi"},
    {"SampleCutWithAForcedRateStaysWithMencoder",
     "\"/w/mencoder.exe\" -vf scale=160:120  -frames 5 -ss 7 -oac mp3lame -ovc lavc -lavcopts vcodec=mpeg4 \"/v/a.avi\" "
     "-fps 60000/1001  -o \"/w/temp/temp.avi\"",
     "mencoder -vf scale=160:120 -frames 5 -ss 7 -oac mp3lame -ovc lavc -lavcopts vcodec=mpeg4 /v/a.avi -fps 60000/1001 -o /w/temp/temp.avi",
     "/w/temp/temp.avi"},
    {"JobGrabStraightFromTheSourceSeeksOnTheInput",
     "\"/w/ffmpeg.exe\" -y -i \"/v/a.mkv\" -s 320:240 -ss 150 -f image2 -vframes 1 -an \"/w/temp/temp.jpg\"",
     "ffmpeg -nostdin -y -ss 150 -i /v/a.mkv -s 320x240 -f image2 -vframes 1 -an /w/temp/temp.jpg",
     "/w/temp/temp.jpg"},
    {"FfmpegIdentifyHasNoOutput", "\"/w/ffmpeg2.exe\" -i \"/v/My \"\"Clip\"\".avi\"",
     "ffmpeg -nostdin -i \"/v/My \"\"Clip\"\".avi\"", ""},
    // The rules.
    {"AacThroughThePipe",
     "\"/w/mencoder.exe\" \"/v/a b.avi\"    -vf harddup,scale=320:240, -ovc lavc -oac faac -faacopts "
     "br=96:mpeg=4:object=2:raw -lavcopts aglobal=1:vglobal=1:vcodec=mpeg4:vbitrate=800 -of lavf -lavfopts format=3g2 "
     "-af channels=2,volume=5:resample=24000 -srate 24000 -o \"/out/a b.3g2\"",
     "mencoder -demuxer lavf \"/v/a b.avi\" -vf harddup,scale=320:240, -ovc lavc -oac pcm -lavcopts aglobal=1:vglobal=1:vcodec=mpeg4:vbitrate=800 -of lavf -lavfopts format=nut -af channels=2,volume=5:resample=24000 -srate 24000 -o /dev/fd/10 | ffmpeg -nostdin -hide_banner -loglevel error -f nut -i pipe:10 -map 0:v? -map 0:a? -c:v copy -bsf:v setts=pts=PTS-STARTPTS:dts=DTS-STARTPTS -c:a aac -b:a 96k -f 3g2 -y \"/out/a b.3g2\"",
     "/out/a b.3g2"},
    {"AacFirstPassOfTwo",
     "\"/w/mencoder.exe\" \"/v/in.mkv\"    -vf harddup,scale=320:240, -ovc x264 -x264encopts "
     "turbo=2:threads=auto:pass=1:bitrate=800:nocabac:level_idc=13:global_header -oac faac -faacopts br=128 -of lavf "
     "-lavfopts format=mp4 -af channels=2,volume=5 -passlogfile \"/w/temp/Clip.txt\" -o \"/out/Clip.mp4\"",
     "mencoder /v/in.mkv -vf harddup,scale=320:240, -ovc x264 -x264encopts threads=auto:pass=1:bitrate=800:nocabac:global_header:bframes=0:no8x8dct:weightp=0 -oac pcm -of lavf -lavfopts format=nut -af channels=2,volume=5 -passlogfile /w/temp/Clip.txt -o /dev/fd/10 | ffmpeg -nostdin -hide_banner -loglevel error -f nut -i pipe:10 -map 0:v? -map 0:a? -c:v copy -bsf:v setts=pts=PTS-STARTPTS:dts=DTS-STARTPTS -c:a aac -b:a 128k -f mp4 -y /out/Clip.mp4",
     "/out/Clip.mp4"},
    {"AacWithoutARate",
     "\"/w/mencoder.exe\" \"/v/in.mkv\" -ovc lavc -oac faac -of lavf -lavfopts format=mov -o \"/out/Clip.mov\"",
     "mencoder /v/in.mkv -ovc lavc -oac pcm -of lavf -lavfopts format=nut -o /dev/fd/10 | ffmpeg -nostdin -hide_banner -loglevel error -f nut -i pipe:10 -map 0:v? -map 0:a? -c:v copy -bsf:v setts=pts=PTS-STARTPTS:dts=DTS-STARTPTS -c:a aac -b:a 128k -f mov -y /out/Clip.mov",
     "/out/Clip.mov"},
    {"AmrNbThroughSox",
     "\"/w/mencoder.exe\" \"/v/in.mkv\"    -vf harddup,scale=176:144, -ovc lavc -oac lavc -lavcopts "
     "aglobal=1:vglobal=1:vcodec=h263:acodec=libamr_nb:vbitrate=200:abitrate=7950 -of lavf -lavfopts format=3gp "
     "-af channels=1,volume=5:resample=8000 -srate 8000 -o \"/out/Clip.3gp\"",
     "mencoder /v/in.mkv -vf harddup,scale=176:144, -ovc lavc -oac pcm -lavcopts aglobal=1:vglobal=1:vcodec=h263:vbitrate=200 -of lavf -lavfopts format=nut -af channels=1,volume=5:resample=8000 -srate 8000 -o /dev/fd/10 | ffmpeg -nostdin -hide_banner -loglevel error -f nut -i pipe:10 -map 0:v -c copy -bsf:v setts=pts=PTS-STARTPTS:dts=DTS-STARTPTS -f nut -y /T/video.nut -map 0:a -c:a pcm_s16le -ac 1 -ar 8000 -f wav pipe:11 | sox -q -t wav /dev/fd/11 -t amr-nb -C 5 /T/audio.amr ;; ffmpeg -nostdin -hide_banner -loglevel error -i /T/video.nut -i /T/audio.amr -map 0:v -map 1:a -c copy -f 3gp -y /out/Clip.3gp",
     "/out/Clip.3gp"},
    {"Mp2ThroughTwolameWithTheVideoOptionsKept",
     "\"/w/mencoder2.exe\" \"/v/in.mkv\"    -vf harddup,scale=320:240, -ovc lavc -oac lavc -lavcopts "
     "threads=4:vcodec=mpeg4:acodec=mp2:abitrate=160 -o \"/out/Clip.avi\"",
     "mencoder /v/in.mkv -vf harddup,scale=320:240, -ovc lavc -oac twolame -lavcopts threads=4:vcodec=mpeg4 -twolameopts br=160 -o /out/Clip.avi",
     "/out/Clip.avi"},
    {"Mp2GivenAsBr",
     "\"/w/mencoder.exe\" \"/v/in.mkv\" -ovc xvid -oac lavc -lavcopts acodec=mp2:br=192 -xvidencopts "
     "threads=2:bitrate=800 -o \"/out/Clip.avi\"",
     "mencoder /v/in.mkv -ovc xvid -oac twolame -xvidencopts threads=2:bitrate=800 -twolameopts br=192 -o /out/Clip.avi",
     "/out/Clip.avi"},
    {"RemovedLavcOptions",
     "\"/w/mencoder.exe\" \"/v/in.mkv\" -ovc lavc -oac copy -lavcopts "
     "vcodec=mpeg2video:trell:cbp:mv0:naq:qprd:vqmin=1:lmin=1:lmax=31:dc=10 -o \"/out/Clip.avi\"",
     "mencoder /v/in.mkv -ovc lavc -oac copy -lavcopts vcodec=mpeg2video:trell:vqmin=1:dc=10:o=mpv_flags=+cbp_rd+mv0+naq+qp_rd,lmin=118,lmax=3658 -o /out/Clip.avi",
     "/out/Clip.avi"},
    {"X264KeepsWhatTheTemplateSays",
     "\"/w/mencoder.exe\" \"/v/in.mkv\" -ovc x264 -x264encopts bitrate=800:bframes=2:8x8dct:weightp=1 -oac mp3lame "
     "-o \"/out/Clip.avi\"",
     "mencoder /v/in.mkv -ovc x264 -x264encopts bitrate=800:bframes=2:8x8dct:weightp=1 -oac mp3lame -o /out/Clip.avi",
     "/out/Clip.avi"},
    {"DvdProgramStream",
     "\"/w/mencoder.exe\" \"/v/in.mkv\"     -vf harddup,scale=720:480, -of mpeg -mpegopts format=dvd:tsaf -ovc lavc "
     "-oac twolame -ofps 30000/1001 -lavcopts vcodec=mpeg2video:vbitrate=5000:keyint=15 -o \"/out/Clip.mpg\"",
     "mencoder /v/in.mkv -vf harddup,scale=720:480, -of lavf -ovc lavc -oac twolame -ofps 30000/1001 -lavcopts vcodec=mpeg2video:vbitrate=5000:keyint=15:aspect=4/3 -srate 48000 -lavfopts format=dvd -o /T/written.mpg ;; ffmpeg -nostdin -hide_banner -loglevel error -i /T/written.mpg -map 0:v? -map 0:a? -c copy -bsf:v setts=ts=if(DURATION\\,round((TS-STARTDTS)/DURATION)*DURATION\\,TS-STARTDTS) -bsf:a setts=ts=if(DURATION\\,N*DURATION\\,TS-STARTPTS) -f dvd -y /out/Clip.mpg",
     "/out/Clip.mpg"},
    {"DvdWideScreenWithCopiedSound",
     "\"/w/mencoder.exe\" \"/v/in.vob\"     -vf harddup,scale=854:480, -of mpeg -mpegopts format=dvd:tsaf -ovc lavc "
     "-oac copy -ofps 30000/1001 -lavcopts vcodec=mpeg2video:vbitrate=5000 -o \"/out/Clip.mpg\"",
     "mencoder /v/in.vob -vf harddup,scale=854:480, -of lavf -ovc lavc -oac copy -ofps 30000/1001 -lavcopts vcodec=mpeg2video:vbitrate=5000:aspect=16/9 -lavfopts format=dvd -o /T/written.mpg ;; ffmpeg -nostdin -hide_banner -loglevel error -i /T/written.mpg -map 0:v? -map 0:a? -c copy -bsf:v setts=ts=if(DURATION\\,round((TS-STARTDTS)/DURATION)*DURATION\\,TS-STARTDTS) -bsf:a setts=ts=if(DURATION\\,N*DURATION\\,TS-STARTPTS) -f dvd -y /out/Clip.mpg",
     "/out/Clip.mpg"},
    // A frame of no DVD size holds the picture in square pixels: a 2.35:1 picture between bars
    // of a 320x144 frame is shown at the frame's shape, not squeezed into 16:9.
    {"DvdStreamInASmallFrameOfItsOwnShape",
     "\"/w/mencoder.exe\" \"/v/in.mkv\"     -vf harddup,scale=320:136,expand=320:144, -of mpeg -mpegopts format=dvd:tsaf "
     "-ovc lavc -oac copy -ofps 30000/1001 -lavcopts vcodec=mpeg2video:vbitrate=300 -o \"/out/Clip.mpg\"",
     "mencoder /v/in.mkv -vf harddup,scale=320:136,expand=320:144, -of lavf -ovc lavc -oac copy -ofps 30000/1001 -lavcopts vcodec=mpeg2video:vbitrate=300:aspect=320/144 -lavfopts format=dvd -o /T/written.mpg ;; ffmpeg -nostdin -hide_banner -loglevel error -i /T/written.mpg -map 0:v? -map 0:a? -c copy -bsf:v setts=ts=if(DURATION\\,round((TS-STARTDTS)/DURATION)*DURATION\\,TS-STARTDTS) -bsf:a setts=ts=if(DURATION\\,N*DURATION\\,TS-STARTPTS) -f dvd -y /out/Clip.mpg",
     "/out/Clip.mpg"},
    // The source's display aspect ("-aspect") is no flag of the stream mencoder writes.
    {"DvdFlaggedBesideTheSourcesAspect",
     "\"/w/mencoder.exe\" \"/v/in.mkv\"     -vf harddup,scale=320:240, -of mpeg -mpegopts format=dvd:tsaf -ovc lavc "
     "-oac copy -ofps 30000/1001 -lavcopts vcodec=mpeg2video:vbitrate=300  -aspect 1.3333 -o \"/out/Clip.mpg\"",
     "mencoder /v/in.mkv -vf harddup,scale=320:240, -of lavf -ovc lavc -oac copy -ofps 30000/1001 -lavcopts vcodec=mpeg2video:vbitrate=300:aspect=4/3 -aspect 1.3333 -lavfopts format=dvd -o /T/written.mpg ;; ffmpeg -nostdin -hide_banner -loglevel error -i /T/written.mpg -map 0:v? -map 0:a? -c copy -bsf:v setts=ts=if(DURATION\\,round((TS-STARTDTS)/DURATION)*DURATION\\,TS-STARTDTS) -bsf:a setts=ts=if(DURATION\\,N*DURATION\\,TS-STARTPTS) -f dvd -y /out/Clip.mpg",
     "/out/Clip.mpg"},
    // A copied sound read through libavformat carries mencoder's wrong times (its bytes counted
    // as samples): no picture is dropped to follow them, whoever chose the demuxer, and the
    // copy reads them as they stand, so that no later packet is moved seconds on.
    {"DvdCopiedSoundOfAnAvi",
     "\"/w/mencoder.exe\" \"/v/in.avi\"     -vf harddup,scale=720:480, -of mpeg -mpegopts format=dvd:tsaf -ovc lavc "
     "-oac copy -ofps 24000/1001 -lavcopts vcodec=mpeg2video:vbitrate=5000 -o \"/out/Clip.mpg\"",
     "mencoder -demuxer lavf -mc 0 /v/in.avi -vf harddup,scale=720:480, -of lavf -ovc lavc -oac copy -ofps 24000/1001 -lavcopts vcodec=mpeg2video:vbitrate=5000:aspect=4/3 -lavfopts format=dvd -o /T/written.mpg ;; ffmpeg -nostdin -hide_banner -loglevel error -copyts -i /T/written.mpg -map 0:v? -map 0:a? -c copy -bsf:v setts=ts=if(DURATION\\,round((TS-STARTDTS)/DURATION)*DURATION\\,TS-STARTDTS) -bsf:a setts=ts=if(DURATION\\,N*DURATION\\,TS-STARTPTS) -f dvd -y /out/Clip.mpg",
     "/out/Clip.mpg"},
    {"DvdCopiedSoundThroughTheProgramsLibavformat",
     "\"/w/mencoder.exe\" -demuxer lavf \"/v/in.mkv\"     -vf harddup,scale=720:480, -of mpeg -mpegopts format=dvd:tsaf "
     "-ovc lavc -oac copy -ofps 30000/1001 -lavcopts vcodec=mpeg2video:vbitrate=5000 -o \"/out/Clip.mpg\"",
     "mencoder -mc 0 -demuxer lavf /v/in.mkv -vf harddup,scale=720:480, -of lavf -ovc lavc -oac copy -ofps 30000/1001 -lavcopts vcodec=mpeg2video:vbitrate=5000:aspect=4/3 -lavfopts format=dvd -o /T/written.mpg ;; ffmpeg -nostdin -hide_banner -loglevel error -copyts -i /T/written.mpg -map 0:v? -map 0:a? -c copy -bsf:v setts=ts=if(DURATION\\,round((TS-STARTDTS)/DURATION)*DURATION\\,TS-STARTDTS) -bsf:a setts=ts=if(DURATION\\,N*DURATION\\,TS-STARTPTS) -f dvd -y /out/Clip.mpg",
     "/out/Clip.mpg"},
    {"AviCopiedSoundThroughTheProgramsLibavformat",
     "\"/w/mencoder.exe\" -demuxer lavf \"/v/in.avi\" -ovc lavc -oac copy -lavcopts vcodec=mpeg4:vbitrate=800 -ffourcc DX50 "
     "-o \"/out/Clip.avi\"",
     "mencoder -mc 0 -demuxer lavf /v/in.avi -ovc lavc -oac copy -lavcopts vcodec=mpeg4:vbitrate=800 -ffourcc DX50 -o /out/Clip.avi",
     "/out/Clip.avi"},
    {"Mpeg1ProgramStreamThroughLibavformat",
     "\"/w/mencoder.exe\" \"/v/in.mkv\" -of mpeg -ovc lavc -oac mp3lame -lavcopts vcodec=mpeg1video:vbitrate=800 "
     "-o \"/out/Clip.mpg\"",
     "mencoder /v/in.mkv -of lavf -ovc lavc -oac mp3lame -lavcopts vcodec=mpeg1video:vbitrate=800 -lavfopts format=mpeg -o /T/written.mpg ;; ffmpeg -nostdin -hide_banner -loglevel error -i /T/written.mpg -map 0 -c copy -bsf:v setts=pts=PTS-STARTPTS:dts=DTS-STARTPTS -bsf:a setts=pts=PTS-STARTPTS:dts=DTS-STARTPTS -f mpeg -y /out/Clip.mpg",
     "/out/Clip.mpg"},
    {"AsfCopiedWithTimesFromZero",
     "\"/w/mencoder.exe\" \"/v/in.wmv\"  -ss 12 -endpos 3  -vf harddup,scale=320:240, -ovc lavc -oac lavc -lavcopts "
     "subq=1:vcodec=wmv2:vbitrate=300:acodec=wmav2:abitrate=64 -of lavf -lavfopts format=asf -af channels=1,volume=5 "
     "-o \"/out/Clip.wmv\"",
     "mencoder /v/in.wmv -ss 12 -endpos 3 -vf harddup,scale=320:240, -ovc lavc -oac lavc -lavcopts subq=1:vcodec=wmv2:vbitrate=300:acodec=wmav2:abitrate=64 -of lavf -lavfopts format=asf -af channels=1,volume=5 -o /T/written.wmv ;; ffmpeg -nostdin -hide_banner -loglevel error -i /T/written.wmv -map 0 -c copy -bsf:v setts=pts=PTS-STARTPTS:dts=DTS-STARTPTS -bsf:a setts=pts=PTS-STARTPTS:dts=DTS-STARTPTS -f asf -y /out/Clip.wmv",
     "/out/Clip.wmv"},
    {"LavfWithoutAFormatLeavesItToTheName",
     "\"/w/mencoder.exe\" \"/v/in.mkv\" -ovc lavc -oac mp3lame -lavcopts vcodec=flv:vbitrate=200  -of lavf -af "
     "resample=22050,channels=1 -o \"/out/Clip.flv\"",
     "mencoder /v/in.mkv -ovc lavc -oac mp3lame -lavcopts vcodec=flv:vbitrate=200 -of lavf -af resample=22050,channels=1 -o /T/written.flv ;; ffmpeg -nostdin -hide_banner -loglevel error -i /T/written.flv -map 0 -c copy -bsf:v setts=pts=PTS-STARTPTS:dts=DTS-STARTPTS -bsf:a setts=pts=PTS-STARTPTS:dts=DTS-STARTPTS -y /out/Clip.flv",
     "/out/Clip.flv"},
    {"SurroundDownmixScaledToFullScale",
     "\"/w/mencoder.exe\" \"/v/in.vob\" -ovc x264 -x264encopts bitrate=800:nocabac:level_idc=13 -oac faac -faacopts "
     "br=128:mpeg=4:object=2:raw -of lavf -lavfopts format=mov -channels 6 -af pan=2:1:0:0:1:1:0:0:1:1:1:1:1 -o "
     "\"/out/Clip.mov\"",
     "mencoder /v/in.vob -ovc x264 -x264encopts bitrate=800:nocabac:bframes=0:no8x8dct:weightp=0 -oac pcm -of lavf -lavfopts format=nut -channels 6 -af pan=2:0.25:0:0:0.25:0.25:0:0:0.25:0.25:0.25:0.25:0.25 -o /dev/fd/10 | ffmpeg -nostdin -hide_banner -loglevel error -f nut -i pipe:10 -map 0:v? -map 0:a? -c:v copy -bsf:v setts=pts=PTS-STARTPTS:dts=DTS-STARTPTS -c:a aac -b:a 128k -f mov -y /out/Clip.mov",
     "/out/Clip.mov"},
    {"PanWithinFullScaleStays",
     "\"/w/mencoder.exe\" \"/v/in.vob\" -ovc lavc -oac mp3lame -channels 6 -af pan=2:0.5:0:0:0.5:0.5:0:0:0.5,volume=3 -o "
     "\"/out/Clip.avi\"",
     "mencoder /v/in.vob -ovc lavc -oac mp3lame -channels 6 -af pan=2:0.5:0:0:0.5:0.5:0:0:0.5,volume=3 -o /out/Clip.avi",
     "/out/Clip.avi"},
    {"FfmpegH264MainWithoutBFrames",
     "\"/w/ffmpeg.exe\" -i \"/v/in.avi\" -y -f psp -vcodec h264 -level 13 -b 500 -bt 768k -maxrate 768k -g 250 -coder 1 "
     "-acodec aac -ac 2 -ab 96k -vol 256 -s 480x272 \"/out/Clip.MP4\"",
     "ffmpeg -nostdin -i /v/in.avi -y -f psp -vcodec libx264 -b:v 500k -bt 768k -maxrate 768k -g 250 -coder 1 -acodec aac -ac 2 -b:a 96k -s 480x272 -profile:v main -bf 0 -pix_fmt yuv420p -af aresample=async=1:first_pts=0 /out/Clip.MP4",
     "/out/Clip.MP4"},
    {"Mp4BoxRewrap", "\"/w/mp4box.exe\" -add \"/o/temp.mp4x\" \"/o/Film 1.mp4\"",
     "ffmpeg -nostdin -hide_banner -loglevel error -i /o/temp.mp4x -map 0 -c copy -f mp4 -y \"/o/Film 1.mp4\"",
     "/o/Film 1.mp4"},
    // Transport streams (a camcorder's M2TS, a TV recording) are read through libavformat.
    {"CamcorderTransportStreamThroughLibavformat",
     "\"/w/mencoder.exe\" \"/v/00001.MTS\" -ofps 30 -vf harddup,scale=320:240, -ovc xvid -oac mp3lame -xvidencopts "
     "bitrate=800 -aid 4352 -o \"/out/Clip.avi\"",
     "mencoder -demuxer lavf /v/00001.MTS -ofps 30 -vf harddup,scale=320:240, -ovc xvid -oac mp3lame -xvidencopts bitrate=800 -aid 4352 -o /out/Clip.avi",
     "/out/Clip.avi"},
    {"BroadcastTransportStreamThroughLibavformat",
     "\"/w/mencoder.exe\" \"/v/news.ts\" -ovc xvid -oac mp3lame -xvidencopts bitrate=800 -o \"/out/Clip.avi\"",
     "mencoder -demuxer lavf /v/news.ts -ovc xvid -oac mp3lame -xvidencopts bitrate=800 -o /out/Clip.avi",
     "/out/Clip.avi"},
    {"TivoHasNoDecoder", "\"/w/tivo.exe\" --mak 1234 --out \"/o/Show.mpg\" \"/v/show.tivo\"", "", ""},
};
// clang-format on

class ToolPlanGolden : public ::testing::TestWithParam<TGoldenCase> {};

}  // namespace

// Each case is translated once and checked twice. The plan's whole text catches any change of
// program, order or quoting of an argument. The output path is checked on its own because the
// description shows it only in quoted form.
TEST_P(ToolPlanGolden, TranslatesTheProgramsLine)
{
  const TGoldenCase& C = GetParam();
  // Translate is the shared helper of these tests, so a golden line takes the same route through
  // the translation as the preset and rule checks further down.
  const TToolPlan Plan = Translate(C.CommandLine);
  // Comparing one description string keeps each expectation to a single readable line, and on a
  // mismatch gtest prints both strings so the differing argument can be found.
  EXPECT_EQ(DescribeToolPlan(Plan), C.Plan);
  // Output is compared unquoted. In MencoderOddOutputNameStaysOneArgument the line's doubled
  // quotes have become single quote characters here, while the plan's description still shows them
  // doubled inside the quoted word.
  EXPECT_EQ(Plan.Output, C.Output);
}

// The name generator returns the case's Name, so a failure reads as
// Lines/ToolPlanGolden.TranslatesTheProgramsLine/WmeOnePart rather than as a numeric index. A
// duplicated or non-alphanumeric Name makes gtest reject the instantiation.
INSTANTIATE_TEST_SUITE_P(Lines, ToolPlanGolden, ::testing::ValuesIn(GoldenCases),
                         [](const ::testing::TestParamInfo<TGoldenCase>& Info) { return std::string(Info.param.Name); });

namespace {

// Every built-in preset as the program runs it: the template with a device's values, the part,
// rate and filters before it and the output after it, for a source in AVI with a blank, a
// double quote and a leading "-" in its name.
std::string PresetLine(const TCodecPresetDefinition& Preset, bool Wme)
{
  // A preset's template is stored in two pieces. OptionsRest may be null, and then Options alone
  // forms the template.
  std::string T = std::string(Preset.Options) + (Preset.OptionsRest ? Preset.OptionsRest : "");
  // Sub replaces every occurrence of Old, restarting its search at the front after each
  // replacement. New must therefore never contain Old, or the loop would keep finding what it just
  // wrote.
  auto Sub = [&](const std::string& Old, const std::string& New) {
    for (std::size_t At; (At = T.find(Old)) != std::string::npos;) T.replace(At, Old.size(), New);
  };
  // The placeholder is removed together with its colon, so the option list is left with no empty
  // field where it stood.
  Sub("$vm1:", "");
  Sub("$vm3", "0");
  Sub("$vbr", "800");
  // WME presets take the audio setting as bitrate_kHz_channels. As WmeOnePart shows, "128_44_2"
  // becomes -b:a 128k -ar 44100 -ac 2, so "96_44_2" asks for 96 kbit/s, 44.1 kHz and stereo. The
  // other tools take the bare bitrate.
  Sub("$abr", Wme ? "96_44_2" : "96");
  Sub("$ac", "2");
  Sub("$vol", "5");
  // Both names hold a blank, doubled quotes and a leading "-" in the file name. Every preset
  // therefore also shows that such a name stays one argument and is never read as an option. The
  // output takes the preset's own extension.
  const std::string Input = "\"/v/-my \"\"clip\"\".avi\"", Output = "\"/out/Dev/-my \"\"clip\"\"." + std::string(Preset.Extension) + "\"";
  const std::string Tool = Preset.Tool;
  // The mencoder line follows the order the program writes: the source first, then the output rate
  // and scale filter, the filled template, the subtitle switches, and -o with the output last.
  if (Tool == "mencoder")
    return "\"/w/mencoder.exe\" " + Input + "    -ofps 25  -vf harddup,scale=320:240, " + T +
           "  -noautosub -forcedsubsonly -o " + Output;
  // An ffmpeg line ends with the size, the rate and then the bare output path, so the output is
  // the last word with no option in front of it.
  if (Tool == "ffmpeg") return "\"/w/ffmpeg.exe\" -i " + Input + " " + T + "   -s 320x240 -r 25 " + Output;
  // Any tool other than mencoder or ffmpeg is built as the WME script line, covering the whole
  // source with "-time 0 end".
  return "\"/w/qvcscript.exe\" \"/w/wmcmd.vbs\" -input " + Input + "   -v_width 320 -v_height 240 -v_framerate 25 "
         "-time 0 end " + T + " -output " + Output;
}

// The expected shape of one preset's plan, looked up by Id. The test below requires exactly one
// case for each built-in preset.
struct TPresetCase {
  // Must equal the preset definition's Id exactly, since the lookup is by string key.
  const char* Id;
  // For example, "mencoder|ffmpeg|sox;ffmpeg" is a first step of three piped processes followed by
  // a step of one, the layout AmrNbThroughSox shows.
  const char* Tools;      // the plan's processes: steps split by ";", processes by "|"
  // Empty where the plan names no container. For flv_mp3 the template gives no format, so the
  // final ffmpeg carries no -f and goes by the output's name.
  const char* Container;  // the plan's container
};

// clang-format off
const TPresetCase PresetCases[] = {
    {"3gp_aac_mp4", "mencoder|ffmpeg", "3gp"},      {"3gp1_aac", "mencoder|ffmpeg", "3gp"},
    {"3gp1_amr-nb", "mencoder|ffmpeg|sox;ffmpeg", "3gp"}, {"3gp1_amr-wb", "mencoder|ffmpeg|sox;ffmpeg", "3gp"},
    {"3gp2_aac", "mencoder|ffmpeg", "3g2"},         {"amv_mp2", "mencoder", "avi"},
    {"asf_wma_wme_sp", "ffmpeg", "asf"},            {"audio_mp3", "mencoder", "rawaudio"},
    {"divx_mp3", "mencoder", "avi"},                {"divx4_copy", "mencoder", "avi"},
    {"divx4_mp3", "mencoder", "avi"},               {"divx5_copy", "mencoder", "avi"},
    {"divx5_mp3", "mencoder", "avi"},               {"divx5_mp3_cam", "mencoder", "avi"},
    {"divx5_mp3_palm", "mencoder", "avi"},          {"flv_mp3", "mencoder;ffmpeg", ""},
    {"h264_5.1", "mencoder|ffmpeg", "mov"},         {"h264_5.1_hq", "mencoder|ffmpeg", "mov"},
    {"h264_5.1_mp4", "mencoder|ffmpeg", "mov"},     {"h264_5.1_mp4_hq", "mencoder|ffmpeg", "mov"},
    {"h264_appletv", "mencoder|ffmpeg", "mp4"},     {"h264_appletv_hq", "mencoder|ffmpeg", "mp4"},
    {"h264_ipod", "mencoder|ffmpeg", "mp4"},        {"h264_ipod_hq", "mencoder|ffmpeg", "mp4"},
    {"h264_lv31", "mencoder|ffmpeg", "mp4"},        {"h264_lv31_hq", "mencoder|ffmpeg", "mp4"},
    {"h264_ps3", "mencoder|ffmpeg", "psp"},         {"h264_ps3_hq", "mencoder|ffmpeg", "psp"},
    {"h264_psp", "mencoder|ffmpeg", "psp"},         {"h264_psp_hq", "mencoder|ffmpeg", "psp"},
    {"h264_psp2", "ffmpeg", "psp"},                 {"h264_xbox", "mencoder|ffmpeg", "mp4"},
    {"h264_xbox_hq", "mencoder|ffmpeg", "mp4"},     {"mpeg1_rockbox", "mencoder;ffmpeg", "mpeg"},
    {"mpeg2_copy", "mencoder;ffmpeg", "dvd"},       {"mpeg2_copy_hq", "mencoder;ffmpeg", "dvd"},
    {"mpeg2_mp2", "mencoder;ffmpeg", "dvd"},        {"mpeg2_mp2_hq", "mencoder;ffmpeg", "dvd"},
    {"mpeg2_rockbox", "mencoder;ffmpeg", "vob"},           {"mpeg4_ipod", "mencoder|ffmpeg", "mp4"},
    {"mpeg4_psp", "ffmpeg", "psp"},                 {"msmpeg4_mp3", "mencoder", "avi"},
    {"wmv_wma", "mencoder;ffmpeg", "asf"},                 {"wmv_wma_hq", "mencoder;ffmpeg", "asf"},
    {"wmv7_wma_wme", "ffmpeg", "asf"},              {"wmv8_wma_wme", "ffmpeg", "asf"},
    {"wmv9_wma_wme", "ffmpeg", "asf"},              {"wmv9_wma_wme_mixmax", "ffmpeg", "asf"},
    {"wmv9_wma_wme_sp", "ffmpeg", "asf"},           {"xvid_copy", "mencoder", "avi"},
    {"xvid_mp2", "mencoder", "avi"},                {"xvid_mp3", "mencoder", "avi"},
    {"xvid_mp3_sansa", "mencoder", "avi"},
};
// clang-format on

std::string Tools(const TToolPlan& Plan)
{
  // Builds the same "a|b;c" text as TPresetCase::Tools from program names alone, so arguments
  // never affect the comparison. A single step of mencoder piped into ffmpeg gives
  // "mencoder|ffmpeg"; a plan with no steps gives "".
  std::string T;
  for (const auto& Step : Plan.Steps) {
    // The ";" goes only between steps, and only once some program name has been written, so the
    // text never starts with a separator.
    if (!T.empty()) T += ";";
    // The conditional yields a const char*. Adding the std::string Program makes the sum a
    // std::string before it is appended.
    for (std::size_t P = 0; P < Step.Processes.size(); ++P) T += (P ? "|" : "") + Step.Processes[P].Program;
  }
  return T;
}

// Exact match against one argument. A word that merely contains A does not count, so "-faacopts"
// is not found when looking for "faac".
bool HasArg(const qv::tools::TToolProcess& P, const std::string& A)
{
  for (const std::string& X : P.Args)
    if (X == A) return true;
  return false;
}

// The value after option Name, or "".
std::string ArgAfter(const qv::tools::TToolProcess& P, const std::string& Name)
{
  // The loop stops one short of the end so that Args[I + 1] always exists. An option given as the
  // last word, or absent, yields "", which cannot be told apart from an empty value. Only the
  // first occurrence is reported.
  for (std::size_t I = 0; I + 1 < P.Args.size(); ++I)
    if (P.Args[I] == Name) return P.Args[I + 1];
  return std::string();
}

}  // namespace

// Runs every built-in preset through the same translation as a real job. It checks the program
// layout, the container and the output path, plus a set of rules that every process of every plan
// must keep.
TEST(ToolPlanPresets, EveryPresetBecomesAPlanOfTheInstalledTools)
{
  // Keying by Id makes a duplicate Id in PresetCases collapse into one entry. That collapse, like
  // a missing or extra case, then fails the size check.
  std::map<std::string, const TPresetCase*> Cases;
  for (const TPresetCase& C : PresetCases) Cases[C.Id] = &C;
  ASSERT_EQ(Cases.size(), static_cast<std::size_t>(CodecPresetCount));
  for (int I = 0; I < CodecPresetCount; ++I) {
    // Each preset finds its case by Id, so neither table's order matters.
    const TCodecPresetDefinition& Preset = CodecPresetDefinitions()[I];
    SCOPED_TRACE(Preset.Id);
    // Stops this preset's checks before the next line would look up, and dereference, an entry
    // that is not there.
    ASSERT_TRUE(Cases.count(Preset.Id));
    const TPresetCase& C = *Cases[Preset.Id];
    // Wme is true only for presets whose Tool is "wmencoder", which selects the combined audio
    // setting in PresetLine.
    const std::string Line = PresetLine(Preset, std::string(Preset.Tool) == "wmencoder");
    const TToolPlan Plan = Translate(Line);
    const std::string Described = DescribeToolPlan(Plan);
    // Tracing the description makes every failure below print the whole plan next to its message.
    SCOPED_TRACE(Described);
    EXPECT_EQ(Tools(Plan), C.Tools);
    EXPECT_EQ(Plan.Container, C.Container);
    // The expected path has the line's doubled quotes turned into single quote characters.
    const std::string Output = "/out/Dev/-my \"clip\"." + std::string(Preset.Extension);
    EXPECT_EQ(Plan.Output, Output);
    // The final process of the final step must end with the path as one unquoted argument. This
    // shows that the blank, the quote and the leading "-" survived splitting and translation.
    EXPECT_EQ(Plan.Steps.back().Processes.back().Args.back(), Output) << "the file name reaches the tool whole";
    for (const auto& Step : Plan.Steps)
      for (const auto& P : Step.Processes) {
        // What Debian's tools refuse or do wrong never reaches them.
        EXPECT_FALSE(HasArg(P, "faac"));
        EXPECT_FALSE(HasArg(P, "-faacopts"));
        // These encoder choices live inside option lists (acodec=libamr_nb, acodec=mp2, turbo=2)
        // rather than as arguments of their own, so they are sought in the plan's whole text.
        EXPECT_EQ(Described.find("libamr"), std::string::npos);
        EXPECT_EQ(Described.find("acodec=mp2"), std::string::npos);
        EXPECT_EQ(Described.find("turbo=2"), std::string::npos);
        // The -lavcopts list is wrapped in colons and each removed option is sought with a colon
        // on both sides, so it matches only as a whole field. ":vcodec=x:cbp:" is caught, while
        // RemovedLavcOptions' "+cbp_rd" and ",lmin=118" inside the mpv_flags field are not.
        for (const char* Removed : {":cbp:", ":mv0:", ":lmin=", ":naq:", ":qprd:"})
          EXPECT_EQ((":" + ArgAfter(P, "-lavcopts") + ":").find(Removed), std::string::npos) << Removed;
        // An ffmpeg whose first -f is nut either reads mencoder's pipe or, in the AMR layout,
        // splits it. In both cases its first -bsf:v must restart picture times at zero.
        if (P.Program == "ffmpeg" && ArgAfter(P, "-f") == "nut") {
          EXPECT_EQ(ArgAfter(P, "-bsf:v"), "setts=pts=PTS-STARTPTS:dts=DTS-STARTPTS") << "mencoder's picture times start at 0";
        }
        // The remaining rules apply to mencoder processes only.
        if (P.Program != "mencoder") continue;
        // Every preset's source here is an AVI, so every mencoder must read it through
        // libavformat.
        EXPECT_EQ(ArgAfter(P, "-demuxer"), "lavf") << "the AVI source is read by libavformat";
        // The time filter sits on the ffmpeg that follows mencoder, not on mencoder itself, so it
        // is sought in the whole description.
        if (ArgAfter(P, "-of") == "lavf") {
          EXPECT_NE(Described.find("-bsf:v setts="), std::string::npos)
              << "what libavformat writes for mencoder gets its picture times from 0";
        }
        // A copied sound goes with "-mc 0", as in the DVD and AVI copy lines among the golden
        // cases.
        if (ArgAfter(P, "-oac") == "copy") {
          EXPECT_EQ(ArgAfter(P, "-mc"), "0");
        }
        // AacFirstPassOfTwo shows the form: bframes=0 appended to the x264 options and
        // level_idc=13 dropped from them.
        if (HasArg(P, "-x264encopts")) {
          EXPECT_NE(ArgAfter(P, "-x264encopts").find("bframes=0"), std::string::npos);
          EXPECT_EQ(ArgAfter(P, "-x264encopts").find("level_idc"), std::string::npos) << "x264 picks the level";
        }
        // The golden cases show "-of mpeg" turned into "-of lavf" with "-lavfopts format=dvd" or
        // "format=mpeg".
        EXPECT_NE(ArgAfter(P, "-of"), "mpeg") << "mencoder's own MPEG muxer loses pictures, and a DVD's sound end";
        // PresetLine scales to 320x240, a 4:3 shape, so every DVD-format stream must carry
        // aspect=4/3. A sound that is encoded rather than copied must also be set to 48000 Hz.
        if (ArgAfter(P, "-lavfopts").find("format=dvd") != std::string::npos) {
          EXPECT_NE(ArgAfter(P, "-lavcopts").find("aspect=4/3"), std::string::npos);
          if (ArgAfter(P, "-oac") != "copy") {
            EXPECT_EQ(ArgAfter(P, "-srate"), "48000");
          }
        }
      }
  }
}

// A mencoder trim that would reach the source's end is cut to end TrimEndMargin before it;
// other trims, and sources of unknown length, keep their line.
TEST(ToolPlanTrimEnd, ATrimReachingTheEndEndsInsideTheSource)
{
  // The cases imply a margin of 0.2 s. With a source of 15.04 s, "-ss 12 -endpos 3" ends at 15,
  // past 15.04 - 0.2 = 14.84, so -endpos becomes 14.84 - 12 = 2.84, written "2.840". "-endpos 2"
  // ends at 14 and stays as given.
  const struct {
    const char* Name;
    const char* Trim;      // the line's trim options
    double SourceLength;   // below 0: unknown
    const char* Endpos;    // mencoder's -endpos after the mend
  } Cases[] = {
      {"EndsAtTheEnd", "-ss 12 -endpos 3", 15.04, "2.840"},
      {"EndsPastTheEnd", "-ss 12 -endpos 30", 15.04, "2.840"},
      {"ClockTimes", "-ss 0:12 -endpos 0:00:03", 15.04, "2.840"},
      {"NoStartGiven", "-endpos 15", 15.04, "14.840"},
      {"EndsEarlier", "-ss 12 -endpos 2", 15.04, "2"},
      {"UnknownLength", "-ss 12 -endpos 3", -1, "3"},
      {"StartPastTheEnd", "-ss 20 -endpos 3", 15.04, "3"},
      {"BytePosition", "-ss 12 -endpos 10mb", 15.04, "10mb"},
  };
  // Each case builds a plain mencoder line around its trim, so only -ss and -endpos differ between
  // runs.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TToolPlan Plan = Translate(std::string("\"/w/mencoder.exe\" \"/v/in.mkv\" ") + C.Trim +
                               " -ovc lavc -oac mp3lame -o \"/out/a.avi\"");
    // The length is measured apart from the translation and passed in afterwards. The call
    // rewrites the first process's -endpos in place, and leaves it alone for an unknown length, a
    // start past the end, or a byte position such as "10mb".
    qv::tools::KeepTrimInsideSource(Plan, C.SourceLength);
    ASSERT_FALSE(Plan.Steps.empty());
    const std::vector<std::string>& Args = Plan.Steps[0].Processes[0].Args;
    // Both the option and its value must still be there, since none of these cases removes the
    // trim.
    const auto Endpos = std::find(Args.begin(), Args.end(), "-endpos");
    ASSERT_NE(Endpos, Args.end());
    ASSERT_NE(Endpos + 1, Args.end());
    EXPECT_EQ(Endpos[1], C.Endpos);
  }
}

// A DVD title's cut ("dvdnav://N -endpos LENGTH", which the program writes for every title) is
// kept inside the title as a file's is, its length read from identification's lines.
TEST(ToolPlanTrimEnd, ADvdTitlesCutEndsInsideTheTitle)
{
  // The scheme must open the word and is matched without regard to case. The title number may be
  // missing, but a path before the scheme, a single slash or another scheme fails.
  for (const char* Word : {"dvd://1", "dvdnav://12", "DVDNAV://2", "dvd://"}) EXPECT_TRUE(qv::tools::IsDvdTitle(Word)) << Word;
  for (const char* Word : {"/v/dvd://1", "dvd:/1", "/v/in.vob", "vcd://1", ""}) EXPECT_FALSE(qv::tools::IsDvdTitle(Word)) << Word;
  const struct {
    const char* Name;
    const char* Lines;
    double Seconds;
  } Titles[] = {
      {"CurrentTitle", "ID_DVD_TITLES=2\nID_DVD_TITLE_1_LENGTH=5.000\nID_DVD_TITLE_2_LENGTH=61.5\nID_DVD_CURRENT_TITLE=2\n", 61.5},
      {"CarriageReturns", "ID_DVD_CURRENT_TITLE=1\r\nID_DVD_TITLE_1_LENGTH=5.000\r\n", 5.0},
      {"NotTitle12", "ID_DVD_CURRENT_TITLE=1\nID_DVD_TITLE_12_LENGTH=9.000\n", -1},
      {"NoCurrentTitle", "ID_DVD_TITLE_1_LENGTH=5.000\n", -1},
      {"NoLength", "ID_DVD_CURRENT_TITLE=1\n", -1},
      {"Nothing", "", -1},
  };
  // Reads the length of the title named by ID_DVD_CURRENT_TITLE, ignoring carriage returns. A
  // title's key must match in full, so title 1 does not take TITLE_12's length. Without both keys
  // the result is -1.
  for (const auto& T : Titles) EXPECT_DOUBLE_EQ(qv::tools::DvdTitleSeconds(T.Lines), T.Seconds) << T.Name;
  TToolPlan Plan = Translate("\"/w/mencoder.exe\" -dvd-device \"/m/Disc\" dvdnav://1 -endpos 5 -ovc lavc -oac mp3lame "
                             "-o \"/out/a.avi\"");
  EXPECT_EQ(Plan.TrimSource, "dvdnav://1");
  // A title of 5.0 s with an end at 5 reaches its end, so -endpos becomes 5.0 - 0.2 = 4.8, written
  // "4.800" as for a file.
  qv::tools::KeepTrimInsideSource(Plan, 5.0);
  ASSERT_FALSE(Plan.Steps.empty());
  const std::vector<std::string>& Args = Plan.Steps[0].Processes[0].Args;
  const auto Endpos = std::find(Args.begin(), Args.end(), "-endpos");
  ASSERT_TRUE(Endpos != Args.end() && Endpos + 1 != Args.end());
  EXPECT_EQ(Endpos[1], "4.800");
}

// Every mencoder of a plan tries the sound decoders that decode its source whole: liba52 first
// behind its own readers (AC-3 of DVDs and program streams), mpg123 skipped through libavformat
// (other muxers' MPEG audio). A line that names its decoders keeps them; ffmpeg lines get none.
TEST(ToolPlanSoundDecoder, EveryMencoderTriesTheDecodersThatDecodeItsSourceWhole)
{
  const struct {
    const char* Name;
    const char* CommandLine;
    const char* Decoders;  // mencoder's "-ac" ("" for no mencoder)
  } Cases[] = {
      {"ProgramStream", "\"/w/mencoder.exe\" \"/v/a.mpg\" -ovc xvid -oac mp3lame -o \"/o/a.avi\"", "a52,"},
      {"DvdTitle", "\"/w/mencoder.exe\" -dvd-device \"/m/D\" dvdnav://1 -endpos 5 -ovc xvid -oac mp3lame -o \"/o/a.avi\"", "a52,"},
      {"VobToDvdMpeg", "\"/w/mencoder.exe\" \"/v/VTS_01_1.VOB\" -of mpeg -mpegopts format=dvd:tsaf -ovc lavc -oac lavc "
       "-lavcopts vcodec=mpeg2video:acodec=mp2:abitrate=128 -o \"/o/a.mpg\"", "a52,"},
      {"TransportStreamByName", "\"/w/mencoder.exe\" \"/v/rec.ts\" -ovc xvid -oac mp3lame -o \"/o/a.avi\"", "-mpg123,"},
      {"AviThroughLavf", "\"/w/mencoder.exe\" \"/v/a.avi\" -ovc xvid -oac mp3lame -o \"/o/b.avi\"", "-mpg123,"},
      {"ProgramsDemuxer", "\"/w/mencoder.exe\" -demuxer lavf \"/v/a.mkv\" -ovc xvid -oac mp3lame -o \"/o/a.avi\"", "-mpg123,"},
      {"AacThroughPipe", "\"/w/mencoder.exe\" \"/v/a.vob\" -ovc x264 -oac faac -faacopts br=128 -of lavf -lavfopts "
       "format=mp4 -o \"/o/a.mp4\"", "a52,"},
      {"OwnChoice", "\"/w/mencoder.exe\" \"/v/a.mpg\" -ac ffac3, -ovc xvid -oac mp3lame -o \"/o/a.avi\"", "ffac3,"},
      {"Ffmpeg", "\"/w/ffmpeg.exe\" -i \"/v/a.mpg\" -y -f psp -vcodec h264 \"/o/a.mp4\"", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The decoders are chosen in a pass after translation, just as the trim is kept inside the
    // source in its own pass.
    TToolPlan Plan = Translate(C.CommandLine);
    qv::tools::ChooseSoundDecoder(Plan);
    int Mencoders = 0;
    for (const auto& Step : Plan.Steps)
      for (const auto& P : Step.Processes) {
        if (P.Program != "mencoder") continue;
        ++Mencoders;
        // Exactly one -ac in every mencoder. It is added where the line gives none, and a line's
        // own choice ("ffac3," in OwnChoice) is kept, never doubled.
        EXPECT_EQ(std::count(P.Args.begin(), P.Args.end(), "-ac"), 1);
        // The cases expect "a52," where mencoder reads the MPEG, VOB or DVD title itself, even
        // when its output goes down a pipe. They expect "-mpg123," wherever the source goes
        // through libavformat, whether by its name (.ts, .avi) or by the line's own -demuxer.
        EXPECT_EQ(ArgAfter(P, "-ac"), C.Decoders);
      }
    // A case expects decoders exactly when its plan has a mencoder. The ffmpeg line must therefore
    // translate into no mencoder at all.
    EXPECT_EQ(Mencoders > 0, *C.Decoders != '\0');
  }
}

// The aspect flag of a DVD-style stream: a DVD frame at 4:3 or 16:9 after the shape the line asks
// for ("-aspect", within 2 %; any other shape in the frame's square pixels), else after the
// picture's shape; any other frame in square pixels, flagged 4:3 or 16:9 only where its shape is
// that within a pixel.
TEST(ToolPlanDvdAspect, OnlyExactShapesOfOtherFramesGetTheFourThirdsAndWideFlags)
{
  // For example, in a 720x480 frame "-aspect 1.76" is within 2 % of 16:9 (1.7778) and takes 16/9,
  // while 1.85 is not and keeps the frame's 720/480. In other frames, 854x480 is within a pixel of
  // 16:9 (480 * 16 / 9 = 853.3), but 480x272 is two pixels off 270 and keeps 480/272.
  const struct {
    const char* Filters;
    const char* Flag;
    // Empty means the line has no -aspect. The default lets a case give only its filters and flag.
    const char* Aspect = "";
  } Cases[] = {
      // A camera's "480p" of square pixels stays 3:2; a 16:9 source squeezed into the DVD frame is
      // shown wide; shapes near the two flags take them.
      {"harddup,scale=720:480,", "720/480", "1.5000"},
      {"harddup,scale=720:480,", "16/9", "1.7778"},
      {"harddup,scale=704:576,", "4/3", "4:3"},
      {"harddup,scale=720:576,", "16/9", "1.76"},
      {"harddup,scale=720:480,", "720/480", "1.85"},
      {"harddup,scale=720:480,", "4/3"},
      {"harddup,scale=854:480,expand=720:480,", "16/9"},
      {"harddup,scale=320:240,", "4/3"},
      {"harddup,scale=640:360,", "16/9"},
      {"harddup,scale=854:480,", "16/9"},
      {"harddup,scale=480:360,expand=480:362,", "480/362"},
      {"harddup,scale=480:270,expand=480:272,", "480/272"},
      {"harddup,scale=176:132,expand=176:144,", "176/144"},
      {"harddup,scale=320:136,expand=320:144,", "320/144"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Filters);
    // The sound is encoded with twolame rather than copied, so only the video shape decides the
    // flag in every case.
    const TToolPlan Plan = Translate(std::string("\"/w/mencoder.exe\" \"/v/in.mkv\" -vf ") + C.Filters +
                                     (*C.Aspect ? std::string(" -aspect ") + C.Aspect : std::string()) +
                                     " -of mpeg -mpegopts format=dvd:tsaf -ovc lavc -oac twolame -ofps 30000/1001 "
                                     "-lavcopts vcodec=mpeg2video:vbitrate=800 -o \"/out/Clip.mpg\"");
    ASSERT_FALSE(Plan.Steps.empty());
    // The list is given a trailing colon and the flag is sought as ":aspect=X:". The flag must
    // therefore be a whole field: vcodec always comes first, and "4/3" cannot match the start of a
    // longer value.
    EXPECT_NE((ArgAfter(Plan.Steps[0].Processes[0], "-lavcopts") + ":").find(std::string(":aspect=") + C.Flag + ":"),
              std::string::npos)
        << ArgAfter(Plan.Steps[0].Processes[0], "-lavcopts");
  }
}

// A line that tries liba52 first and encodes its sound reads it without mencoder's audio preload
// (liba52 fails on a frame near the start otherwise); a copied sound, no sound, a line read
// through libavformat, one with its own decoders or its own preload keep theirs.
TEST(ToolPlanSoundDecoder, Liba52LinesThatEncodeTheSoundReadItWithoutPreload)
{
  const struct {
    const char* Name;
    const char* CommandLine;
    const char* Preload;  // "" for none
  } Cases[] = {
      {"ProgramStreamToMp3", "\"/w/mencoder.exe\" \"/v/a.mpg\" -ovc xvid -oac mp3lame -o \"/o/a.avi\"", "0"},
      {"DvdTitleToWma", "\"/w/mencoder.exe\" -dvd-device \"/m/D\" dvdnav://2 -endpos 5 -ovc lavc -oac lavc -lavcopts "
       "vcodec=wmv2:acodec=wmav2:abitrate=128 -of lavf -lavfopts format=asf -o \"/o/a.wmv\"", "0"},
      {"VobToAacPipe", "\"/w/mencoder.exe\" \"/v/a.vob\" -ovc x264 -oac faac -faacopts br=128 -of lavf -lavfopts "
       "format=mp4 -o \"/o/a.mp4\"", "0"},
      {"CopiedSound", "\"/w/mencoder.exe\" \"/v/a.mpg\" -ovc xvid -oac copy -o \"/o/a.avi\"", ""},
      {"NoSound", "\"/w/mencoder.exe\" \"/v/a.mpg\" -ovc xvid -nosound -o \"/o/a.avi\"", ""},
      {"ThroughLavf", "\"/w/mencoder.exe\" \"/v/rec.ts\" -ovc xvid -oac mp3lame -o \"/o/a.avi\"", ""},
      {"OwnDecoders", "\"/w/mencoder.exe\" \"/v/a.mpg\" -ac ffac3, -ovc xvid -oac mp3lame -o \"/o/a.avi\"", ""},
      {"OwnPreload", "\"/w/mencoder.exe\" \"/v/a.mpg\" -audio-preload 0.2 -ovc xvid -oac mp3lame -o \"/o/a.avi\"", "0.2"},
  };
  // Each line holds one mencoder, so only the first process of the first step is examined.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TToolPlan Plan = Translate(C.CommandLine);
    // The preload is decided in the same pass as the decoders, so a line's own "-ac" or its
    // libavformat reading also leaves the preload alone.
    qv::tools::ChooseSoundDecoder(Plan);
    ASSERT_FALSE(Plan.Steps.empty());
    const auto& P = Plan.Steps[0].Processes[0];
    ASSERT_EQ(P.Program, "mencoder");
    // "0" is added only to lines that try liba52 first and encode the sound. A line's own preload
    // is kept once and never joined by a second.
    EXPECT_EQ(std::count(P.Args.begin(), P.Args.end(), "-audio-preload"), *C.Preload ? 1 : 0);
    if (*C.Preload) {
      EXPECT_EQ(ArgAfter(P, "-audio-preload"), C.Preload);
    }
  }
}

// "-aid" names the track by its demuxer's id as identification gives it (a transport stream's
// PID, an ASF stream's number); read through libavformat the track is its number among the
// sound tracks, found from ffprobe's lines, or, where ffprobe gives no ids (ASF, AVI), from the
// order of the ids in the player's identification. Only lines read through libavformat are
// marked.
TEST(ToolPlanLavfAudio, TheTracksIdBecomesItsNumber)
{
  // Reads ffprobe's index,type,id lines and keeps audio tracks only, in order. A hexadecimal id
  // becomes its value and a missing id becomes -1, so the subtitle between two audio lines is
  // skipped.
  EXPECT_EQ(qv::tools::AudioTrackIds("0,video,0x1011\n1,audio,0x1100\n2,subtitle,0x1200\n3,audio,0x1101\n4,audio,\n"),
            (std::vector<long>{0x1100, 0x1101, -1}));
  // Collects ID_AUDIO_ID values in first-seen order. It ignores carriage returns, repeats, values
  // that are not numbers and every other key.
  EXPECT_EQ(qv::tools::PlayerAudioIds("ID_VIDEO_ID=1\nID_AUDIO_ID=2\r\nID_AUDIO_ID=3\nID_AUDIO_ID=2\nID_AUDIO_ID=x\n"
                                      "ID_AUDIO_CODEC=ffwmav2\n"),
            (std::vector<long>{2, 3}));
  // NoIds stands for a source where ffprobe lists two sound tracks with no ids, so the player's
  // order must be used.
  const std::vector<long> TsPids = {0x1100, 0x1101}, NoIds = {-1, -1};
  const struct {
    const char* Name;
    const char* Input;
    const char* Aid;
    bool Marked;
    // The -aid value expected after the lookup, or "" when the option is expected to be removed.
    const char* After;  // the first step's -aid after the lookup, "" when it went
    // Passed to ChooseLavfAudioTrack as the ffprobe ids and the player's ids, in that order.
    std::vector<long> Pids, PlayerIds;
  } Cases[] = {
      {"SecondTrackByPid", "/v/rec.m2ts", "4353", true, "1", TsPids, {}},
      {"FirstTrackByPid", "/v/rec.ts", "4352", true, "0", TsPids, {}},
      {"AlreadyATrackNumber", "/v/rec.ts", "1", true, "1", TsPids, {}},
      {"NoSuchTrackGoes", "/v/rec.ts", "66", true, "", TsPids, {}},
      {"AsfStreamNumberThroughLibavformat", "/v/talk.wmv\" -demuxer \"lavf", "2", true, "", TsPids, {}},
      {"SecondAsfStreamByThePlayersOrder", "/v/talk.wmv\" -demuxer \"lavf", "3", true, "1", NoIds, {2, 3}},
      {"FirstAsfStreamByThePlayersOrder", "/v/talk.wmv\" -demuxer \"lavf", "2", true, "0", NoIds, {2, 3}},
      {"FirstAviStreamByThePlayersOrder", "/v/cam.avi", "1", true, "0", NoIds, {1, 2}},
      {"SecondAviStreamByThePlayersOrder", "/v/cam.avi", "2", true, "1", NoIds, {1, 2}},
      {"PlayersIdPastLibavformatsTracksGoes", "/v/cam.avi", "3", true, "", NoIds, {1, 2, 3}},
      {"OwnDemuxerIsNotMarked", "/v/rec.mkv", "1", false, "1", TsPids, {}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The Input is wrapped in quotes here, which lets a case slip extra options into the line.
    TToolPlan Plan = Translate(std::string("\"/w/mencoder.exe\" \"") + C.Input + "\" -ovc lavc -oac mp3lame -aid " + C.Aid +
                               " -o \"/out/a.avi\"");
    // AudioIdSource is set only for lines read through libavformat. The lookup is run only for
    // those, as the program does.
    EXPECT_EQ(Plan.AudioIdSource.empty(), !C.Marked);
    if (!Plan.AudioIdSource.empty()) qv::tools::ChooseLavfAudioTrack(Plan, C.Pids, C.PlayerIds);
    ASSERT_FALSE(Plan.Steps.empty());
    const std::vector<std::string>& Args = Plan.Steps[0].Processes[0].Args;
    const auto Aid = std::find(Args.begin(), Args.end(), "-aid");
    // An empty After means the option and its value must both be gone from the first process.
    if (*C.After == 0) {
      EXPECT_EQ(Aid, Args.end());
    } else {
      ASSERT_NE(Aid, Args.end());
      ASSERT_NE(Aid + 1, Args.end());
      EXPECT_EQ(Aid[1], C.After);
    }
  }
}

// A copy preset's line whose source mencoder reads through libavformat: mencoder writes the
// pictures alone, ffmpeg joins them with the chosen track of the source's own sound, from the
// start given, ending with the pictures, into the AVI asked for. Lines that keep mencoder's own
// demuxer, or write a DVD file, keep their plan.
TEST(ToolPlanCopiedSound, TheSoundComesFromTheSourceWhereLibavformatReadsIt)
{
  // SoundStart is the time ffmpeg seeks to in the source's sound, written with six decimals ("-ss
  // 3.000000"). It is left out when it is 0, as in Divx5Copy.
  const struct {
    const char* Name;
    const char* Line;
    double SoundStart;
    // The whole expected description after the call, or "" when the plan must stay as it was.
    const char* Plan;  // "" when the line keeps its plan
  } Cases[] = {
      {"Divx5Copy", "\"/w/mencoder.exe\" \"/m/-my clip.avi\" -ovc lavc -oac copy -lavcopts vcodec=mpeg4 -ffourcc DX50 -o \"/o/a b.avi\"", 0,
       "mencoder -demuxer lavf -mc 0 \"/m/-my clip.avi\" -ovc lavc -lavcopts vcodec=mpeg4 -ffourcc DX50 -nosound -o /T/pictures.avi"
       " ;; ffmpeg -nostdin -hide_banner -loglevel error -i /T/pictures.avi -i \"file:/m/-my clip.avi\" -map 0:v -map 1:a:0?"
       " -c copy -shortest -f avi -y \"/o/a b.avi\""},
      {"TrimmedSecondTrack", "\"/w/mencoder.exe\" /m/c.avi -ss 2.5 -endpos 4 -ovc xvid -oac copy -aid 1 -o /o/x.avi", 3,
       "mencoder -demuxer lavf -mc 0 /m/c.avi -ss 2.5 -endpos 4 -ovc xvid -aid 1 -nosound -o /T/pictures.avi"
       " ;; ffmpeg -nostdin -hide_banner -loglevel error -i /T/pictures.avi -ss 3.000000 -i file:/m/c.avi -map 0:v"
       " -map 1:a:1? -c copy -shortest -f avi -y /o/x.avi"},
      {"OwnDemuxer", "\"/w/mencoder.exe\" /m/c.mkv -ovc lavc -oac copy -o /o/x.avi", 0, ""},
      {"Encoded", "\"/w/mencoder.exe\" /m/c.avi -ovc lavc -oac mp3lame -o /o/x.avi", 0, ""},
      {"Dvd", "\"/w/mencoder.exe\" /m/c.avi -of mpeg -mpegopts format=dvd:tsaf -ovc lavc -oac copy -o /o/x.mpg", 0, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TToolPlan Plan = Translate(C.Line);
    // The description before the call is what a line that keeps its plan must still produce
    // afterwards.
    const std::string Before = DescribeToolPlan(Plan);
    // The temp folder is passed in, so the expected paths are fixed strings under "/T".
    qv::tools::TakeCopiedSoundFromSource(Plan, "/T", C.SoundStart);
    EXPECT_EQ(DescribeToolPlan(Plan), C.Plan[0] ? std::string(C.Plan) : Before);
    // A rewritten plan writes pictures.avi to the temp folder, so it must say that it uses one.
    if (C.Plan[0]) {
      EXPECT_TRUE(Plan.UsesTempFolder);
    }
  }
}

// Which copied sound the container cannot hold: the track the line's "-aid" names (by a
// transport stream's PID, else by its place), every track where it names none, the first
// without it. An MPEG program stream holds MPEG audio, AC-3, DTS and LPCM; mencoder's AVI also
// PCM and WMA; neither AAC, Vorbis or Opus.
TEST(ToolPlanCopiedSound, TheSoundTheContainerCannotHoldIsFound)
{
  using qv::tools::ContainerHoldsSound;
  using qv::tools::TCopyContainer;
  // ffprobe lines of codec,id. The ids are PIDs of a transport stream, so -aid 4353 (0x1101) picks
  // the second track.
  const std::string Tracks = "ac3,0x1100\naac,0x1101\nmp2,0x1102\n";
  const struct {
    const char* Name;
    const char* Probe;
    std::vector<std::string> Args;
    std::vector<std::string> Codecs;
  } Cases[] = {
      {"FirstWithoutAid", "aac,N/A\nmp3,N/A\n", {"/m/a.mp4", "-oac", "copy"}, {"aac"}},
      {"ByPid", Tracks.c_str(), {"/m/a.ts", "-aid", "4353", "-oac", "copy"}, {"aac"}},
      {"ByPlace", "mp3,N/A\naac,N/A\n", {"/m/a.mkv", "-aid", "1", "-oac", "copy"}, {"aac"}},
      {"NoSuchTrack", Tracks.c_str(), {"/m/a.ts", "-aid", "99", "-oac", "copy"}, {"ac3", "aac", "mp2"}},
      {"NoSound", "", {"/m/a.mp4", "-oac", "copy"}, {}},
  };
  // Only the probe text and the line's arguments are needed, without the tool's path, so the
  // case's Args begin at the source.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(qv::tools::CopiedSoundCodecs(C.Probe, C.Args), C.Codecs);
  }
  // Codecs are matched as names. pcm_dvd fits the program stream while pcm_s16le does not, and the
  // AVI takes pcm_s16le and wmav2, which the program stream refuses.
  for (const char* Fits : {"mp1", "mp2", "mp3", "ac3", "dts", "pcm_dvd"})
    EXPECT_TRUE(ContainerHoldsSound(TCopyContainer::MpegStream, Fits)) << Fits;
  for (const char* Fits : {"mp2", "mp3", "ac3", "dts", "pcm_s16le", "wmav2"})
    EXPECT_TRUE(ContainerHoldsSound(TCopyContainer::Avi, Fits)) << Fits;
  for (const char* Not : {"aac", "vorbis", "opus", "pcm_s16le", "wmav2", "amr_nb", "", "eac3"})
    EXPECT_FALSE(ContainerHoldsSound(TCopyContainer::MpegStream, Not)) << Not;
  for (const char* Not : {"aac", "vorbis", "opus", "flac", ""})
    EXPECT_FALSE(ContainerHoldsSound(TCopyContainer::Avi, Not)) << Not;
  // The Other kind of container is expected to hold no copied sound; mp3 is the case tested.
  EXPECT_FALSE(ContainerHoldsSound(TCopyContainer::Other, "mp3"));
}

// A copy preset's line whose sound the container cannot hold becomes its encoded sibling's: for
// a DVD MP2 at 224 kbit/s through twolame at 48 kHz, for an AVI MP3 at 128 kbit/s; in stereo
// unless the line chooses the channels. The translation marks only the lines that copy into an
// MPEG program stream or mencoder's AVI, from one source file.
TEST(ToolPlanCopiedSound, AnUnfitSoundIsEncodedToTheContainersOwn)
{
  const std::string Copy =
      "\"/w/mencoder.exe\" \"/m/-a clip.mp4\" -of mpeg -mpegopts format=dvd:tsaf -ovc lavc -oac copy -ofps 30000/1001 "
      "-lavcopts vcodec=mpeg2video:vbitrate=5000 -o \"/o/x.mpg\"";
  // A DVD copy from an MP4 is marked with its source, so the program can probe the source's sound
  // before running.
  TToolPlan Plan = Translate(Copy);
  EXPECT_EQ(Plan.SoundFitSource, "/m/-a clip.mp4");
  std::vector<String> Argv = qv::os::SplitCommandLine(Copy);
  // Dropping the tool's path leaves the arguments as SoundEncodedForContainer and
  // ContainerSoundName expect them, beginning with the source.
  Argv.erase(Argv.begin());
  EXPECT_EQ(qv::tools::ContainerSoundName(Argv), "MP2");
  // The rewritten arguments go through the translation again, with "/T" as the temp folder. Only
  // the first step is compared, since the DVD remux that follows is covered by the golden cases.
  std::string Described = DescribeToolPlan(TranslateToolCommand("mencoder.exe", qv::tools::SoundEncodedForContainer(Argv), "/T"));
  // The copy became twolame at 224 kbit/s and 48 kHz, with channels=2 added since the line chose
  // none. The DVD aspect flag is still added on the second translation.
  EXPECT_EQ(Described.substr(0, Described.find(" ;; ")),
            "mencoder \"/m/-a clip.mp4\" -of lavf -ovc lavc -oac twolame -ofps 30000/1001 "
            "-lavcopts vcodec=mpeg2video:vbitrate=5000:aspect=4/3 -af channels=2 -twolameopts br=224 -srate 48000 "
            "-lavfopts format=dvd -o /T/written.mpg");
  const std::string AviCopy =
      "\"/w/mencoder.exe\" /m/a.mkv -ovc xvid -oac copy -xvidencopts bitrate=800 -ffourcc XVID -o /o/x.avi";
  EXPECT_EQ(Translate(AviCopy).SoundFitSource, "/m/a.mkv");
  Argv = qv::os::SplitCommandLine(AviCopy);
  Argv.erase(Argv.begin());
  EXPECT_EQ(qv::tools::ContainerSoundName(Argv), "MP3");
  Described = DescribeToolPlan(TranslateToolCommand("mencoder.exe", qv::tools::SoundEncodedForContainer(Argv), "/T"));
  // For an AVI the copy becomes mp3lame at a constant 128 kbit/s, again in stereo unless the line
  // says otherwise.
  EXPECT_EQ(Described, "mencoder /m/a.mkv -ovc xvid -oac mp3lame -xvidencopts bitrate=800 -ffourcc XVID "
                       "-lameopts vbr=0:cbr:aq=9:fast:br=128 -af channels=2 -o /o/x.avi");
  // A chosen downmix and a volume stay.
  const std::vector<std::string> Panned = qv::tools::SoundEncodedForContainer(
      {"/m/a.mkv", "-of", "mpeg", "-oac", "copy", "-af", "pan=2:1:0:0:1,volume=3", "-o", "/o/x.mpg"});
  // A pan filter sets the channels itself, so no channels=2 is added and the line's own filter
  // chain is kept word for word.
  EXPECT_EQ(std::find(Panned.begin(), Panned.end(), "channels=2"), Panned.end());
  EXPECT_NE(std::find(Panned.begin(), Panned.end(), "pan=2:1:0:0:1,volume=3"), Panned.end());
  const std::vector<std::string> Volume =
      qv::tools::SoundEncodedForContainer({"/m/a.mkv", "-oac", "copy", "-af", "volume=3", "-o", "/o/x.avi"});
  // A line's volume filter is kept, with channels=2 put in front of it in the same -af value.
  EXPECT_NE(std::find(Volume.begin(), Volume.end(), "channels=2,volume=3"), Volume.end());
  // Not marked: an encoded sound, an MP4 written through libavformat, and a DVD title as the
  // source.
  for (const char* Line : {"\"/w/mencoder.exe\" /m/a.mp4 -of mpeg -ovc lavc -oac lavc -o /o/x.mpg",
                           "\"/w/mencoder.exe\" /m/a.mp4 -ovc lavc -oac copy -of lavf -lavfopts format=mp4 -o /o/x.mp4",
                           "\"/w/mencoder.exe\" -dvd-device /m/disc dvd://1 -of mpeg -ovc lavc -oac copy -o /o/x.mpg"})
    EXPECT_EQ(Translate(Line).SoundFitSource, "") << Line;
}

// mencoder's cut through libavformat starts at the first key picture at or after its start (in
// the source's own times, from its start time); the start itself when none follows.
TEST(ToolPlanCopiedSound, TheSoundStartsAtTheKeyPictureMencoderSeeksTo)
{
  // ffprobe packet lines of pts,dts,flags, where a K in the flags marks a key picture. A pts of
  // N/A falls back to the dts, so the fourth line is a key picture at 3.0.
  const std::string Packets = "2.000000,2.000000,K__\n2.040000,2.040000,___\n2.960000,2.960000,___\n"
                              "N/A,3.000000,K__\n3.040000,3.040000,___\n4.000000,4.000000,K_\n";
  // A start of 2.5 lands after the key at 2.0, so the sound starts at the next key, 3.0.
  EXPECT_DOUBLE_EQ(qv::tools::FirstKeyPictureFrom(Packets, 0, 2.5), 3.0);
  EXPECT_DOUBLE_EQ(qv::tools::FirstKeyPictureFrom(Packets, 0, 2.0), 2.0);
  // A key picture a fraction of a millisecond before the start still counts, so 3.0002 gives 3.0.
  EXPECT_DOUBLE_EQ(qv::tools::FirstKeyPictureFrom(Packets, 0, 3.0002), 3.0);
  // The start is measured from the source's start time, and so is the result. With a start time of
  // 1.0, a start of 1.5 is 2.5 in the source's own times, whose next key picture at 3.0 is
  // returned as 2.0.
  EXPECT_DOUBLE_EQ(qv::tools::FirstKeyPictureFrom(Packets, 1.0, 1.5), 2.0);
  // No key picture at or after 4.5, and no packets at all in the next case, give back the start
  // unchanged.
  EXPECT_DOUBLE_EQ(qv::tools::FirstKeyPictureFrom(Packets, 0, 4.5), 4.5);
  EXPECT_DOUBLE_EQ(qv::tools::FirstKeyPictureFrom("", 0, 2.5), 2.5);
}

// Lines the program never writes whose streams' times no reading keeps (a sound from a file of
// its own, a cut in bytes) end with the reason, running nothing and writing no file.
// A title line that copies the sound is read by mencoder itself, which keeps the sound in step
// only from the title's start: from a later chapter or a cut inside the title it ends with the
// reason; from the start it runs. One that draws the closed captions is read the one way from any
// chapter.
TEST(ToolPlan, TitleLinesMencoderReadsFailFromALaterChapterWithTheReason)
{
  // Refused lines must end with no steps, exit code 1 and a message naming the title. Every other
  // line must keep its steps and exit code 0.
  const struct {
    const char* Line;
    bool Refused;
  } Cases[] = {
      // A copied sound is copied from the chapters' dump (DvdTitleReading.h), and so are the
      // closed captions: not refused.
      {"\"/w/mencoder.exe\" -dvd-device /m/disc dvd://2 -chapter 2-3 -of mpeg -ovc lavc -oac copy -o /o/x.mpg", false},
      {"\"/w/mencoder.exe\" -dvd-device /m/disc dvd://2 -ss 3 -of mpeg -ovc lavc -oac copy -o /o/x.mpg", false},
      {"\"/w/mencoder.exe\" -dvd-device /m/disc dvd://2 -chapter 3 -ovc xvid -oac mp3lame -subcc 1 -o /o/x.avi", false},
      {"\"/w/mencoder.exe\" -dvd-device /m/disc dvd://2 -ss 3 -ovc xvid -oac mp3lame -subcc 1 -o /o/x.avi", false},
      // A copy of the title's pictures is mencoder's own reading: from a later chapter it fails.
      {"\"/w/mencoder.exe\" -dvd-device /m/disc dvd://2 -chapter 2-3 -ovc copy -oac copy -o /o/x.avi", true},
      {"\"/w/mencoder.exe\" -dvd-device /m/disc dvd://2 -ss 3 -ovc copy -oac mp3lame -o /o/x.avi", true},
      {"\"/w/mencoder.exe\" -dvd-device /m/disc dvd://2 -ovc copy -oac copy -o /o/x.avi", false},
      {"\"/w/mencoder.exe\" -dvd-device /m/disc dvd://2 -of mpeg -ovc lavc -oac copy -o /o/x.mpg", false},
      {"\"/w/mencoder.exe\" -dvd-device /m/disc dvd://2 -chapter 1-2 -of mpeg -ovc lavc -oac copy -o /o/x.mpg", false},
      {"\"/w/mencoder.exe\" -dvd-device /m/disc dvd://2 -ovc xvid -oac mp3lame -subcc 1 -o /o/x.avi", false},
      // Read the one way from any chapter: not refused here.
      {"\"/w/mencoder.exe\" -dvd-device /m/disc dvd://2 -chapter 2-3 -ovc xvid -oac mp3lame -o /o/x.avi", false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Line);
    const TToolPlan Plan = Translate(C.Line);
    // The description is printed on failure, so a line that should have been refused shows what it
    // became.
    EXPECT_EQ(Plan.Steps.empty(), C.Refused) << DescribeToolPlan(Plan);
    EXPECT_EQ(Plan.MessageExitCode, C.Refused ? 1 : 0);
    // The message must name the title word from the line.
    EXPECT_EQ(Plan.Message.find("cannot read dvd://2 as the line asks") != std::string::npos, C.Refused) << Plan.Message;
  }
}

TEST(ToolPlan, LinesNoReadingKeepsTheTimesOfFailWithTheReason)
{
  // The first pair's type is spelled out so the braced list deduces std::initializer_list of that
  // pair, which the structured binding then unpacks into Line and Option.
  for (const auto& [Line, Option] :
       {std::pair<const char*, const char*>{"\"/w/mencoder.exe\" /v/a.mkv -audiofile /v/dub.mp3 -ovc lavc -oac mp3lame -o /o/a.avi",
                                            "-audiofile"},
        {"\"/w/mencoder.exe\" /v/a.mkv -sb 1000000 -ovc lavc -oac mp3lame -o /o/a.avi", "-sb"}}) {
    SCOPED_TRACE(Line);
    const TToolPlan Plan = Translate(Line);
    EXPECT_TRUE(Plan.Steps.empty()) << DescribeToolPlan(Plan);
    // A refused line also names no output, so nothing would be looked for afterwards.
    EXPECT_EQ(Plan.Output, "");
    EXPECT_EQ(Plan.MessageExitCode, 1);
    // The option at fault must appear in the message inside double quotes.
    EXPECT_NE(Plan.Message.find(std::string("\"") + Option + "\""), std::string::npos) << Plan.Message;
  }
}
