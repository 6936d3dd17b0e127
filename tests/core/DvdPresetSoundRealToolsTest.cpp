// DVD and broadcast sources through the presets whose sound the tools got wrong, with the real
// tools as the program sets them up, each source given the way a user gives it (a file to the
// identification, a disc folder to the DVD scan):
//
// - stereo and mono AC-3 (a DVD-standard program stream at 6 Mbit/s, an AVI, a DVD title, a
//   title's VOB file) through the four presets that ask the decoder for six channels, and the
//   DVD-standard program stream through the Windows Media presets and the MP3 presets;
// - transport streams whose clock starts an hour in (MPEG-2 with MP2 or AC-3, H.264 with AAC or
//   AC-3; ffmpeg's and GStreamer's muxers) or wraps, through the DVD program-stream presets, the
//   ones that copy the sound included;
// - the second title of a disc with two titles through re-encoded paths;
// - chapters of a disc of two titles of three 4-s chapters (chapters 2-3, chapter 3 alone,
//   chapters 1-2, each chapter a part of its own) and a cut from 3 s inside the title, through
//   an AVI, the MP4 of a start-up device and MPEG-2: marks just after each chapter's start and
//   just before its end;
// - the same disc whose second title carries a subtitle stream of one yellow subtitle in chapter
//   3, with subtitles on: its chapters 2-3 and a cut from 3 s through the same three;
// - the same disc whose pictures carry closed captions (a caption in chapter 3, the picture's
//   lowest quarter black) with closed captions on: its chapters 2-3 and a cut from 3 s.
//
// Every source lasts SourceSeconds: its sound is a tone that steps from a tenth to four tenths of
// full scale at 1 s, and a white box appears in its picture at 1 s. Judged stream by stream:
// the job finishes, the pictures move and last what the source holds, the sound lasts as long
// and has every channel the preset writes; each channel, decoded to samples, has no drop-out (a
// run of 10 ms of silence inside the tone) and no click (a jump to near full scale); the loud
// step and the white box come at 1 s within a tenth of a second; the two channels of the file
// stay together, as the source's are. The chaptered disc's marks (a flash of the box and a beep
// of the tone) come each where the source has it, counted from where the chapters or the cut
// start, within a tenth of a second, and none from a neighbouring chapter. With the disc's
// subtitles on, the first picture is the source's picture where the reading starts (no picture
// decoded from no key picture), and the subtitle is lit in its place from its time to its end
// within a tenth of a second, and nowhere else; so is the closed caption. Skipped with a message when a tool is missing.
//
// And a disc whose title's sound ends 1.2 s before its pictures (TDvdShortSoundRealTools): each
// file holds what the title holds and its job finishes; a sound the tool truly cut still fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "RealToolJobTest.h"
#include "core/DvdScan.h"
#include "core/qv_convert.h"
#include "core/qv_detect.h"
#include "tests/support/ClosedCaptions.h"
#include "tests/support/DistinctPictures.h"
#include "tests/support/GstMedia.h"
#include "tests/support/MediaChecks.h"
#include "tests/support/PalDvdTitles.h"
#include "tests/support/ShellCommands.h"

using namespace jobtest;

namespace {

using qvtest::CommandOutput;
using qvtest::ShellQuoted;

constexpr int SourceSeconds = 3;
// Where the tone gets loud and the box appears.
constexpr double EventSeconds = 1.0;

enum TSource {
  DvdMpgStereo,   // DVD-standard program stream, stereo AC-3
  DvdMpgMono,     // the same with mono AC-3
  AviStereoAc3,   // MPEG-4 and stereo AC-3 in an AVI
  AviMonoAc3,
  DvdTitleStereo, // a disc folder of one title with stereo AC-3
  DvdTitleMono,
  VobMono,        // that title's VOB file
  LateClockTs,    // MPEG-2 and MP2 in a transport stream whose clock starts at 3600 s (ffmpeg)
  LateClockTsAc3, // the same with AC-3
  GstLateClockTs, // MPEG-2 and MP2 from GStreamer's mpegtsmux (its clock starts at 3600 s)
  GstH264AacTs,   // H.264 with B-frames and AAC from GStreamer's mpegtsmux
  LateClockH264Aac, // H.264 and AAC in a transport stream whose clock starts at 3600 s (ffmpeg)
  LateClockH264Ac3, // the same with AC-3
  WrapClockTs,    // H.264 and MP2 in a transport stream whose 33-bit clock wraps 1.7 s in
  SecondTitle,    // a disc of two titles in one title set: the second
  ChapteredDisc,  // a disc of two titles of three 4-s chapters: the second
  SubtitledDisc,  // the same whose second title has a subtitle stream, shown
  CaptionedDisc,  // the same whose pictures carry closed captions, shown
  OneChapterDisc, // a disc of one title of the same 12 s, authored as one chapter
};

struct TRow {
  const char* Name;
  TSource Source;
  const char* Preset;
  const char* Screen;
  int Channels;  // the sound's channels in the file
  double Trim = 0;  // the job's cut starts this far into the source (to its end)
  // The chapters converted ("Start scene" from FirstChapter to LastChapter; 0: all), each
  // PerPart chapters a part of its own (0: one part).
  int FirstChapter = 0, LastChapter = 0, PerPart = 0;
};

std::ostream& operator<<(std::ostream& Out, const TRow& Row) { return Out << Row.Name; }

// clang-format off
const TRow Rows[] = {
    // The four presets that ask for six channels, on stereo and mono sources.
    {"Surround_MpgStereo",       DvdMpgStereo,   "h264_5.1",        "320x240", 2},
    {"SurroundHq_MpgStereo",     DvdMpgStereo,   "h264_5.1_hq",     "320x240", 2},
    {"SurroundMp4_MpgStereo",    DvdMpgStereo,   "h264_5.1_mp4",    "320x240", 2},
    {"SurroundMp4Hq_MpgStereo",  DvdMpgStereo,   "h264_5.1_mp4_hq", "320x240", 2},
    {"Surround_MpgMono",         DvdMpgMono,     "h264_5.1",        "320x240", 2},
    {"SurroundHq_MpgMono",       DvdMpgMono,     "h264_5.1_hq",     "320x240", 2},
    {"SurroundMp4_MpgMono",      DvdMpgMono,     "h264_5.1_mp4",    "320x240", 2},
    {"SurroundMp4Hq_MpgMono",    DvdMpgMono,     "h264_5.1_mp4_hq", "320x240", 2},
    {"Surround_AviStereo",       AviStereoAc3,   "h264_5.1",        "320x240", 2},
    {"SurroundMp4Hq_AviStereo",  AviStereoAc3,   "h264_5.1_mp4_hq", "320x240", 2},
    {"SurroundHq_AviMono",       AviMonoAc3,     "h264_5.1_hq",     "320x240", 2},
    {"SurroundMp4_AviMono",      AviMonoAc3,     "h264_5.1_mp4",    "320x240", 2},
    {"Surround_DvdTitleStereo",  DvdTitleStereo, "h264_5.1",        "320x240", 2},
    {"SurroundMp4_DvdTitleMono", DvdTitleMono,   "h264_5.1_mp4",    "320x240", 2},
    {"SurroundHq_VobMono",       VobMono,        "h264_5.1_hq",     "320x240", 2},
    // Windows Media on DVD sound.
    {"Wmv_MpgStereo",            DvdMpgStereo,   "wmv_wma",         "320x240", 2},
    {"WmvHq_MpgStereo",          DvdMpgStereo,   "wmv_wma_hq",      "320x240", 2},
    {"Wmv_MpgMono",              DvdMpgMono,     "wmv_wma",         "320x240", 2},
    {"Wmv_DvdTitleStereo",       DvdTitleStereo, "wmv_wma",         "320x240", 2},
    // MP3 of DVD sound.
    {"XvidMp3_MpgStereo",        DvdMpgStereo,   "xvid_mp3",        "320x240", 2},
    {"DivxMp3_MpgMono",          DvdMpgMono,     "divx_mp3",        "320x240", 2},
    {"FlvMp3_MpgStereo",         DvdMpgStereo,   "flv_mp3",         "320x240", 2},
    {"XvidMp3_DvdTitleStereo",   DvdTitleStereo, "xvid_mp3",        "320x240", 2},
    // Transport streams whose clock starts late, through the DVD program-stream presets.
    {"Mpeg2Mp2_LateClockTs",     LateClockTs,    "mpeg2_mp2",       "720x576", 2},
    {"Mpeg2Mp2Hq_LateClockTs",   LateClockTs,    "mpeg2_mp2_hq",    "720x576", 2},
    {"Mpeg2Mp2Hq_LateClockTsAc3", LateClockTsAc3, "mpeg2_mp2_hq",   "720x576", 2},
    {"Mpeg2Mp2_GstLateClockTs",  GstLateClockTs, "mpeg2_mp2",       "720x576", 2},
    {"Mpeg2Copy_LateClockTs",    LateClockTs,    "mpeg2_copy",      "720x576", 2},
    {"Mpeg2CopyHq_LateClockTsAc3", LateClockTsAc3, "mpeg2_copy_hq", "720x576", 2},
    {"Mpeg2Mp2_GstH264AacTs",    GstH264AacTs,   "mpeg2_mp2",       "720x576", 2},
    {"Mpeg2Copy_GstH264AacTs",   GstH264AacTs,   "mpeg2_copy",      "720x576", 2},
    {"Mpeg2Mp2_LateClockH264Aac", LateClockH264Aac, "mpeg2_mp2",    "720x576", 2},
    {"Mpeg2Mp2Hq_LateClockH264Ac3", LateClockH264Ac3, "mpeg2_mp2_hq", "720x576", 2},
    {"Mpeg2Copy_LateClockH264Aac", LateClockH264Aac, "mpeg2_copy",  "720x576", 2},
    {"Mpeg2CopyHq_LateClockH264Ac3", LateClockH264Ac3, "mpeg2_copy_hq", "720x576", 2},
    // A cut of such a stream whose one key picture is its first.
    {"Mpeg2Mp2_LateClockH264Ac3Cut", LateClockH264Ac3, "mpeg2_mp2", "720x576", 2, 0.5},
    {"Mpeg2CopyHq_LateClockH264Ac3Cut", LateClockH264Ac3, "mpeg2_copy_hq", "720x576", 2, 0.5},
    {"Mpeg2Mp2_WrapClockTs",     WrapClockTs,    "mpeg2_mp2",       "720x576", 2},
    {"Mpeg2Copy_WrapClockTs",    WrapClockTs,    "mpeg2_copy",      "720x576", 2},
    // A disc's second title on re-encoded paths.
    {"XvidMp3_SecondTitle",      SecondTitle,    "xvid_mp3",        "320x240", 2},
    {"Ipod_SecondTitle",         SecondTitle,    "h264_ipod",       "320x240", 2},
    {"Mpeg2Mp2_SecondTitle",     SecondTitle,    "mpeg2_mp2",       "720x576", 2},
    // A title's chapters and a cut inside it.
    {"XvidMp3_Chapters2to3",     ChapteredDisc,  "xvid_mp3",        "320x240", 2, 0, 2, 3},
    {"XvidMp3_Chapter3",         ChapteredDisc,  "xvid_mp3",        "320x240", 2, 0, 3, 3},
    {"XvidMp3_TitleCut",         ChapteredDisc,  "xvid_mp3",        "320x240", 2, 3},
    {"Ipod_Chapters2to3",        ChapteredDisc,  "h264_ipod",       "320x240", 2, 0, 2, 3},
    {"Ipod_Chapters1to2",        ChapteredDisc,  "h264_ipod",       "320x240", 2, 0, 1, 2},
    {"Ipod_TitleCut",            ChapteredDisc,  "h264_ipod",       "320x240", 2, 3},
    {"Mpeg2Mp2_Chapters2to3",    ChapteredDisc,  "mpeg2_mp2",       "720x576", 2, 0, 2, 3},
    {"Mpeg2Mp2_ChapterParts",    ChapteredDisc,  "mpeg2_mp2",       "720x576", 2, 0, 0, 0, 1},
    {"Mpeg2Mp2_TitleCut",        ChapteredDisc,  "mpeg2_mp2",       "720x576", 2, 3},
    // The same where the disc's sound is copied as it stands.
    {"Mpeg2Copy_Chapters2to3",   ChapteredDisc,  "mpeg2_copy",      "720x576", 2, 0, 2, 3},
    {"Mpeg2Copy_Chapters1to2",   ChapteredDisc,  "mpeg2_copy",      "720x576", 2, 0, 1, 2},
    {"Mpeg2CopyHq_Chapter3",     ChapteredDisc,  "mpeg2_copy_hq",   "720x576", 2, 0, 3, 3},
    {"Mpeg2Copy_TitleCut",       ChapteredDisc,  "mpeg2_copy",      "720x576", 2, 3},
    {"Mpeg2Copy_DvdTitleStereo", DvdTitleStereo, "mpeg2_copy",      "720x576", 2},
    // The sound alone of a title's chapters and of a cut inside it.
    {"SoundAlone_Chapters2to3",  ChapteredDisc,  "audio_mp3",       "320x240", 2, 0, 2, 3},
    {"SoundAlone_TitleCut",      ChapteredDisc,  "audio_mp3",       "320x240", 2, 3},
    {"SoundAlone_DvdTitleStereo", DvdTitleStereo, "audio_mp3",      "320x240", 2},
    // The same with the disc's own subtitles on.
    {"XvidMp3_SubtitledChapters2to3",  SubtitledDisc, "xvid_mp3",  "320x240", 2, 0, 2, 3},
    {"XvidMp3_SubtitledTitleCut",      SubtitledDisc, "xvid_mp3",  "320x240", 2, 3},
    {"Ipod_SubtitledChapters2to3",     SubtitledDisc, "h264_ipod", "320x240", 2, 0, 2, 3},
    {"Ipod_SubtitledTitleCut",         SubtitledDisc, "h264_ipod", "320x240", 2, 3},
    {"Mpeg2Mp2_SubtitledChapters2to3", SubtitledDisc, "mpeg2_mp2", "720x576", 2, 0, 2, 3},
    {"Mpeg2Mp2_SubtitledTitleCut",     SubtitledDisc, "mpeg2_mp2", "720x576", 2, 3},
    {"XvidMp3_CaptionedChapters2to3",  CaptionedDisc, "xvid_mp3",  "320x240", 2, 0, 2, 3},
    {"Ipod_CaptionedTitleCut",         CaptionedDisc, "h264_ipod", "320x240", 2, 3},
    // A title of one chapter, whose chapter times mplayer does not list: whole (the program ends
    // it at its length), cut from 3 s, as a part of its own, and its sound alone.
    {"XvidMp3_OneChapterWhole",        OneChapterDisc, "xvid_mp3",  "320x240", 2},
    {"XvidMp3_OneChapterTitleCut",     OneChapterDisc, "xvid_mp3",  "320x240", 2, 3},
    {"Ipod_OneChapterWhole",           OneChapterDisc, "h264_ipod", "320x240", 2},
    {"Ipod_OneChapterTitleCut",        OneChapterDisc, "h264_ipod", "320x240", 2, 3},
    {"Mpeg2Mp2_OneChapterPart",        OneChapterDisc, "mpeg2_mp2", "720x576", 2, 0, 0, 0, 1},
    {"SoundAlone_OneChapterTitleCut",  OneChapterDisc, "audio_mp3", "320x240", 2, 3},
};
// clang-format on

// The pictures: a moving test pattern with a black box at the top left that turns white at
// EventSeconds. The sound: a 440 Hz tone at a tenth of full scale that steps to four tenths then.
const std::string Pictures =
    "-f lavfi -i \"testsrc2=size=720x576:rate=25,drawbox=x=40:y=60:w=200:h=160:color=black:t=fill,"
    "drawbox=x=40:y=60:w=200:h=160:color=white:t=fill:enable='gte(t,1)'\" ";
std::string Tone(int Channels)
{
  const std::string One = "if(lt(t\\,1)\\,0.1\\,0.4)*sin(2*PI*440*t)";
  return "-f lavfi -i \"aevalsrc=" + One + (Channels == 2 ? "|" + One : "") + ":s=48000\" ";
}

// The chaptered disc: three chapters of ChapterSeconds, each with two marks, a flash of the box
// and a beep of the tone, at MarkSeconds into it (one just after its start, one just before its
// end, whose sound lies in the next chapter's first packs).
constexpr int Chapters = 3;
constexpr double ChapterSeconds = 4;
const double MarkSeconds[] = {1.0, 3.76};
constexpr double MarkLasts = 0.12;
// When a mark is on, as an expression of t whose commas are Comma.
std::string MarkOn(const std::string& Comma)
{
  std::string When;
  for (const double M : MarkSeconds) {
    char Term[128];
    std::snprintf(Term, sizeof Term, "%sbetween(mod(t%s%g)%s%g%s%g)", When.empty() ? "" : "+", Comma.c_str(), ChapterSeconds,
                  Comma.c_str(), M, Comma.c_str(), M + MarkLasts - 0.001);
    When += Term;
  }
  return When;
}
// How loud the tone is: a tenth of full scale, four tenths in a beep, which rises and falls in
// 10 ms (a step down makes an AAC encoder's two channels differ).
std::string Loudness()
{
  std::string Beeps;
  for (const double M : MarkSeconds) {
    char Term[160];
    std::snprintf(Term, sizeof Term, "+clip(min(mod(t\\,%g)-%g\\,%g-mod(t\\,%g))/0.01\\,0\\,1)", ChapterSeconds, M,
                  M + MarkLasts, ChapterSeconds);
    Beeps += Term;
  }
  return "(0.1+0.3*(0" + Beeps + "))";
}
// The marked pictures (More: filters after the marks, "" for none) and the marked sound, as
// ffmpeg's inputs.
std::string MarkedPictures(const std::string& More = "")
{
  return "-f lavfi -i \"testsrc2=size=720x576:rate=25,drawbox=x=40:y=60:w=200:h=160:color=black:t=fill,"
         "drawbox=x=40:y=60:w=200:h=160:color=white:t=fill:enable='" + MarkOn(",") + "'" + More + "\" ";
}
std::string MarkedSound()
{
  const std::string One = Loudness() + "*sin(2*PI*440*t)";
  return "-f lavfi -i \"aevalsrc=" + One + "|" + One + ":s=48000\" ";
}
std::string MarkedMedia() { return MarkedPictures() + MarkedSound(); }

// The subtitled title's one subtitle: a yellow field of 240x80 at 400,420 of the 720x576
// picture, from SubtitleFrom to SubtitleTo of the title.
constexpr double SubtitleFrom = 9.5, SubtitleTo = 10.5;

// The captioned title's one closed caption, "CAPTION HERE" in the picture's last row, from
// CaptionFrom to CaptionTo of the title (whole pictures of 25 a second). The pictures' lowest
// quarter is black, so that the caption's letters are the only bright pixels there.
constexpr double CaptionFrom = 9.2, CaptionTo = 10.4;
// The lowest quarter's mean brightness, its pixels made black or white, above which the caption
// is lit: its letters are a few percent of the quarter (black is 16).
constexpr double CaptionLit = 17;

// The times of the pictures of File (from the file's start) in which the caption's letters are
// lit: the lowest quarter's mean brightness above the black's, its bright pixels made white and
// the rest black (the encoder's noise on black counts for nothing).
std::vector<double> ReadCaptionTimes(const std::string& File)
{
  std::istringstream Lines(CommandOutput("ffmpeg -nostdin -hide_banner -i " + ShellQuoted(File) +
                                         " -map 0:v:0 -vf crop=iw:ih/4:0:ih*3/4,format=yuv420p,lut=y='if(gt(val\\,100)\\,235\\,16)',showinfo -f null - 2>&1"));
  std::vector<double> Lit;
  for (std::string Line; std::getline(Lines, Line);) {
    const std::size_t Pts = Line.find(" pts_time:"), Mean = Line.find(" mean:[");
    if (Pts == std::string::npos || Mean == std::string::npos) continue;
    if (std::atof(Line.c_str() + Mean + 7) > CaptionLit) Lit.push_back(std::atof(Line.c_str() + Pts + 10));
  }
  return Lit;
}

// The times of the pictures of File (from the file's start) in which the subtitle's place is
// yellow: bright, and far from blue (the test pattern under it is bluish).
std::vector<double> ReadSubtitleTimes(const std::string& File)
{
  // The middle of the subtitle's place: 62 % to 82 % of the width, 76 % to 84 % of the height.
  std::istringstream Lines(CommandOutput("ffmpeg -nostdin -hide_banner -i " + ShellQuoted(File) +
                                         " -map 0:v:0 -vf crop=iw*0.2:ih*0.08:iw*0.62:ih*0.76,format=yuv420p,showinfo -f null - 2>&1"));
  std::vector<double> Lit;
  for (std::string Line; std::getline(Lines, Line);) {
    const std::size_t Pts = Line.find(" pts_time:"), Mean = Line.find(" mean:[");
    if (Pts == std::string::npos || Mean == std::string::npos) continue;
    double Y = 0, U = 0;
    if (std::sscanf(Line.c_str() + Mean + 7, "%lf %lf", &Y, &U) != 2) continue;
    if (Y > 150 && U < 80) Lit.push_back(std::atof(Line.c_str() + Pts + 10));
  }
  return Lit;
}

// How far a file's first picture is from the source's picture at Seconds (the least of the mean
// differences of brightness to the source's pictures a picture's length either side), both at
// 64x48: a picture decoded from no key picture is a smear of blocks far from any.
double FirstPictureDifference(const std::string& File, const std::string& Source, double Seconds)
{
  const std::string Gray = " -vf scale=64:48,format=gray -f rawvideo - 2>/dev/null";
  const std::string First = CommandOutput("ffmpeg -nostdin -v error -i " + ShellQuoted(File) + " -map 0:v:0 -frames:v 1" + Gray);
  char Start[32];
  std::snprintf(Start, sizeof Start, "%.3f", std::max(0.0, Seconds - 0.04));
  const std::string Near = CommandOutput("ffmpeg -nostdin -v error -ss " + std::string(Start) + " -i " + ShellQuoted(Source) +
                                         " -map 0:v:0 -frames:v 3" + Gray);
  constexpr std::size_t Size = 64 * 48;
  if (First.size() != Size || Near.size() < Size) return 255;
  double Least = 255;
  for (std::size_t At = 0; At + Size <= Near.size(); At += Size) {
    double Sum = 0;
    for (std::size_t I = 0; I < Size; ++I)
      Sum += std::abs(static_cast<unsigned char>(First[I]) - static_cast<unsigned char>(Near[At + I]));
    Least = std::min(Least, Sum / Size);
  }
  return Least;
}

// A sound channel's samples, -1 to 1.
struct TSoundSamples {
  int Rate = 0;
  double Start = NAN;  // the stream's start from the file's start, seconds
  std::string Errors;  // what the decoder said of it
  std::vector<std::vector<float>> Channels;
};

double ProbeNumber(const std::string& Text)
{
  char* End = nullptr;
  const double V = std::strtod(Text.c_str(), &End);
  return End != Text.c_str() ? V : NAN;
}

// The file's first sound stream decoded to samples, channel by channel, as a player lays it from
// the file's start.
TSoundSamples DecodeSound(const std::string& File)
{
  TSoundSamples S;
  const std::string Q = ShellQuoted(File);
  std::istringstream Facts(CommandOutput("ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,channels,start_time "
                                         "-of default=nw=1 " + Q + "; ffprobe -v error -show_entries format=start_time -of "
                                         "default=nw=1:nk=1 " + Q));
  int Channels = 0;
  double Stream = NAN, Format = NAN;
  for (std::string Line; std::getline(Facts, Line);) {
    if (Line.rfind("sample_rate=", 0) == 0) S.Rate = std::atoi(Line.c_str() + 12);
    else if (Line.rfind("channels=", 0) == 0) Channels = std::atoi(Line.c_str() + 9);
    else if (Line.rfind("start_time=", 0) == 0) Stream = ProbeNumber(Line.substr(11));
    else Format = ProbeNumber(Line);
  }
  if (S.Rate <= 0 || Channels <= 0) return S;
  S.Start = std::isnan(Stream) ? 0 : Stream - (std::isnan(Format) ? Stream : Format);
  const std::string Raw = CommandOutput("ffmpeg -nostdin -v error -i " + Q + " -map 0:a:0 -f s16le -c:a pcm_s16le - 2>/dev/null");
  S.Errors = CommandOutput("ffmpeg -nostdin -v error -i " + Q + " -map 0:a:0 -f null - 2>&1");
  S.Channels.assign(static_cast<std::size_t>(Channels), {});
  const std::size_t Frames = Raw.size() / 2 / static_cast<std::size_t>(Channels);
  for (std::size_t I = 0; I < Frames; ++I)
    for (int C = 0; C < Channels; ++C) {
      const std::size_t At = (I * static_cast<std::size_t>(Channels) + static_cast<std::size_t>(C)) * 2;
      const auto Sample = static_cast<std::int16_t>(static_cast<unsigned char>(Raw[At]) |
                                                    (static_cast<unsigned char>(Raw[At + 1]) << 8));
      S.Channels[static_cast<std::size_t>(C)].push_back(Sample / 32768.0f);
    }
  return S;
}

// Where the first video stream's box turns white, from the file's start (NAN: never), and how
// long its pictures last: ffmpeg's showinfo gives each decoded picture's time and the mean
// brightness inside the box.
struct TPictureTimes {
  double Event = NAN, Lasts = 0;
  std::vector<double> Flashes;  // every time the box turns white
};

TPictureTimes ReadPictureTimes(const std::string& File)
{
  TPictureTimes T;
  // The box covers 6 % to 33 % of the width and 10 % to 38 % of the height: its middle. ffmpeg
  // gives the times from the file's start.
  std::istringstream Lines(CommandOutput("ffmpeg -nostdin -hide_banner -i " + ShellQuoted(File) +
                                         " -map 0:v:0 -vf crop=iw*0.12:ih*0.14:iw*0.12:ih*0.17,showinfo -f null - 2>&1"));
  std::vector<double> Times;
  bool White = false;
  for (std::string Line; std::getline(Lines, Line);) {
    const std::size_t Pts = Line.find(" pts_time:"), Mean = Line.find(" mean:[");
    if (Pts == std::string::npos || Mean == std::string::npos) continue;
    const double Time = std::atof(Line.c_str() + Pts + 10);
    Times.push_back(Time);
    const bool Now = std::atof(Line.c_str() + Mean + 7) > 180;
    if (Now && !White) T.Flashes.push_back(Time);
    White = Now;
    if (std::isnan(T.Event) && Now) T.Event = Time;
  }
  if (Times.size() >= 2) T.Lasts = Times.back() - Times.front() + (Times.back() - Times[Times.size() - 2]);
  return T;
}

// The sources that are a title of the chaptered disc.
// The discs of the marked 12-s title, whose marks are judged.
bool Chaptered(TSource S) { return S == ChapteredDisc || S == SubtitledDisc || S == CaptionedDisc || S == OneChapterDisc; }

class TDvdPresetSoundRealTools : public TRealToolJobTest, public ::testing::WithParamInterface<TRow> {
protected:
  std::string Make(const std::string& Name, const std::string& Options, const std::string& Media = Pictures,
                   double Seconds = SourceSeconds)
  {
    const std::string Path = Dir + "media/" + Name;
    const std::string Errors = CommandOutput("ffmpeg -nostdin -v error -y " + Media + Options + " -t " +
                                             std::to_string(Seconds) + " " + ShellQuoted(Path) + " 2>&1");
    EXPECT_TRUE(std::filesystem::exists(Path)) << Errors;
    return Path;
  }
  std::string ProgramStream(const std::string& Name, int Channels)
  {
    return Make(Name, Tone(Channels) + "-target pal-dvd -b:v 6000k -aspect 4:3 -c:a ac3 -ac " + std::to_string(Channels));
  }
  // A disc folder of the program streams, each a title of one title set; "" without dvdauthor.
  // Chapters: where the titles' chapters start ("0,4,8"; "" for one chapter).
  // LastTitle: options of the last title (its subpicture streams, "-s en").
  std::string Disc(const std::string& Name, const std::vector<std::string>& Titles, const std::string& Chapters = "",
                   const std::string& LastTitle = "")
  {
    if (qvtest::ProgramOnPath("dvdauthor").empty()) return "";
    const std::string Folder = Dir + "media/" + Name;
    std::string Command = "VIDEO_FORMAT=PAL dvdauthor -o " + ShellQuoted(Folder);
    for (std::size_t I = 0; I < Titles.size(); ++I)
      Command += " -t " + (I + 1 == Titles.size() && !LastTitle.empty() ? LastTitle + " " : std::string()) +
                 (Chapters.empty() ? "" : "-c " + Chapters + " ") + ShellQuoted(Titles[I]);
    CommandOutput(Command + " 2>&1");
    CommandOutput("VIDEO_FORMAT=PAL dvdauthor -o " + ShellQuoted(Folder) + " -T 2>&1");
    return std::filesystem::exists(Folder + "/VIDEO_TS/VTS_01_1.VOB") ? Folder : "";
  }
  // The chaptered title whose pictures carry the closed caption, as "chaptered.mpg"; "" where it
  // was not made. The marked pictures with their lowest quarter black are encoded without
  // B-pictures, so that the captions are written picture by picture in the stream's order, then
  // encoded as the chaptered title is: ffmpeg's encoder carries each picture's captions over.
  std::string CaptionedTitle()
  {
    const std::string Es = Make("captioned.m2v", "-c:v mpeg2video -bf 0 -q:v 2 -f mpeg2video",
                                MarkedPictures(",drawbox=x=0:y=ih*3/4:w=iw:h=ih/4:color=black:t=fill"), Chapters * ChapterSeconds);
    std::ifstream In(Es, std::ios::binary);
    const std::string Plain((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    if (Plain.empty()) return "";
    const std::string Captioned = Dir + "media/captioned-cc.m2v";
    std::ofstream(Captioned, std::ios::binary) << qvtest::WithCaptions(Plain, static_cast<int>(std::lround(CaptionFrom * 25)),
                                                                       static_cast<int>(std::lround(CaptionTo * 25)));
    return Make("chaptered.mpg", "-map 0:v -map 1:a -target pal-dvd -g 10 -b:v 6000k -aspect 4:3 -c:a ac3 -ac 2",
                "-r 25 -i " + ShellQuoted(Captioned) + " " + MarkedSound(), Chapters * ChapterSeconds);
  }
  // Gives the row's source to the program as a user would; the seconds it holds (a DVD title's
  // cut ends 0.2 s early), or a reason to skip.
  double GiveSource(std::string& Skip)
  {
    switch (GetParam().Source) {
      case DvdMpgStereo: DetectFile(ProgramStream("Stereo Program.mpg", 2)); return SourceSeconds;
      case DvdMpgMono: DetectFile(ProgramStream("Mono Program.mpg", 1)); return SourceSeconds;
      case AviStereoAc3:
        DetectFile(Make("Stereo.avi", Tone(2) + "-s 640x480 -c:v mpeg4 -q:v 3 -c:a ac3 -ac 2"));
        return SourceSeconds;
      case AviMonoAc3:
        DetectFile(Make("Mono.avi", Tone(1) + "-s 640x480 -c:v mpeg4 -q:v 3 -c:a ac3 -ac 1"));
        return SourceSeconds;
      case DvdTitleStereo:
      case DvdTitleMono:
      case VobMono:
      case SecondTitle: {
        const bool Two = GetParam().Source == SecondTitle;
        const std::string First = ProgramStream("first.mpg", GetParam().Source == DvdTitleStereo || Two ? 2 : 1);
        const std::string Folder = Disc("My Disc", Two ? std::vector<std::string>{First, First} : std::vector<std::string>{First});
        if (Folder.empty()) {
          Skip = "dvdauthor is not installed";
          return 0;
        }
        if (GetParam().Source == VobMono) {
          DetectFile(Folder + "/VIDEO_TS/VTS_01_1.VOB");
          return SourceSeconds;
        }
        ScanDvd(Folder, "My Disc");
        return SourceSeconds - 0.2;
      }
      case OneChapterDisc: {
        const std::string Title = Make("chaptered.mpg", "-target pal-dvd -g 10 -b:v 6000k -aspect 4:3 -c:a ac3 -ac 2",
                                       MarkedMedia(), Chapters * ChapterSeconds);
        const std::string Folder = Disc("One Chapter", {Title});
        if (Folder.empty()) {
          Skip = "dvdauthor is not installed";
          return 0;
        }
        ScanDvd(Folder, "One Chapter");
        return Chapters * ChapterSeconds;
      }
      case ChapteredDisc:
      case SubtitledDisc:
      case CaptionedDisc: {
        const bool Captioned = GetParam().Source == CaptionedDisc;
        // Groups of ten pictures, so that every chapter starts one.
        const std::string Title =
            Captioned ? CaptionedTitle()
                      : Make("chaptered.mpg", "-target pal-dvd -g 10 -b:v 6000k -aspect 4:3 -c:a ac3 -ac 2", MarkedMedia(),
                             Chapters * ChapterSeconds);
        if (Title.empty()) {
          ADD_FAILURE() << "the title was not made";
          return 0;
        }
        std::string Second = Title;
        const bool Subtitled = GetParam().Source == SubtitledDisc;
        if (Subtitled) {
          // spumux lays the subtitle's picture into the title's stream as subpicture stream 0.
          if (qvtest::ProgramOnPath("spumux").empty()) {
            Skip = "spumux is not installed";
            return 0;
          }
          Second = Dir + "media/subtitled.mpg";
          const std::string Png = Dir + "media/subtitle.png", Xml = Dir + "media/subtitle.xml";
          CommandOutput("ffmpeg -nostdin -v error -y -f lavfi -i color=c=yellow:size=240x80 -frames:v 1 -pix_fmt rgb24 " +
                        ShellQuoted(Png) + " 2>&1");
          char Spu[512];
          std::snprintf(Spu, sizeof Spu,
                        "<subpictures><stream><spu start=\"00:00:%05.2f\" end=\"00:00:%05.2f\" image=\"%s\" xoffset=\"400\" "
                        "yoffset=\"420\"/></stream></subpictures>\n",
                        SubtitleFrom, SubtitleTo, Png.c_str());
          std::FILE* F = std::fopen(Xml.c_str(), "w");
          if (F) {
            std::fputs(Spu, F);
            std::fclose(F);
          }
          const std::string Said = CommandOutput("VIDEO_FORMAT=PAL spumux -s 0 " + ShellQuoted(Xml) + " 2>&1 < " +
                                                 ShellQuoted(Title) + " > " + ShellQuoted(Second));
          if (Said.find("1 subtitles added") == std::string::npos) {
            ADD_FAILURE() << "the subtitle was not laid into the title: " << Said;
            return 0;
          }
        }
        const std::string Name = Subtitled ? "Subtitled Disc" : Captioned ? "Captioned Disc" : "Chaptered Disc";
        const std::string Folder = Disc(Name, {Title, Second}, "0,4,8", Subtitled ? "-s en" : "");
        if (Folder.empty()) {
          Skip = "dvdauthor is not installed";
          return 0;
        }
        ScanDvd(Folder, Name);
        // The second title alone.
        for (int R = 1; R + 1 < Form->StringGrid1->GetRowCount(); ++R) Form->StringGrid1->SetCells(scConvert, R, "No");
        if (Subtitled) {
          // Its subtitles on, as the user turns them on in the title's row.
          const int S = Form->StringGrid1->GetRowCount() - 1;
          Form->StringGrid1->SetCells(scSubtitlesOn, S, "YES");
          Form->StringGrid1->SetCells(scSubtitleChoice, S, "0 English");
        }
        if (Captioned) {
          // "Enable Closed Caption", as the option page sets it.
          Form->cc->SetChecked(true);
          ClosedCaptionsEnabled = true;
        }
        return Chapters * ChapterSeconds;
      }
      case LateClockTs:
      case LateClockTsAc3:
        DetectFile(Make("Broadcast.ts", Tone(2) + "-c:v mpeg2video -b:v 6000k -c:a " +
                                            (GetParam().Source == LateClockTs ? "mp2" : "ac3") +
                                            " -ac 2 -output_ts_offset 3600 -f mpegts"));
        return SourceSeconds;
      case LateClockH264Aac:
      case LateClockH264Ac3:
        DetectFile(Make("Broadcast.ts", Tone(2) + "-c:v libx264 -preset veryfast -b:v 2000k -c:a " +
                                            (GetParam().Source == LateClockH264Aac ? "aac" : "ac3") +
                                            " -ac 2 -output_ts_offset 3600 -mpegts_copyts 1 -f mpegts"));
        return SourceSeconds;
      case WrapClockTs:
        // The clock runs to 2^33 ticks of 90 kHz (95443.7 s) and starts again at 0.
        DetectFile(Make("Broadcast.ts", Tone(2) + "-c:v libx264 -preset veryfast -b:v 2000k -c:a mp2 -ac 2 -output_ts_offset 95441 "
                                                  "-mpegts_copyts 1 -f mpegts"));
        return SourceSeconds;
      case GstH264AacTs: {
        std::string Missing;
        const std::string Ts = qvtest::GstTransportStream(Dir + "media/Recording.ts", SourceSeconds, &Missing);
        if (Ts.empty()) {
          Skip = "the GStreamer stream was not made: " + Missing;
          return 0;
        }
        DetectFile(Ts);
        return SourceSeconds;
      }
      case GstLateClockTs: {
        std::string Missing;
        const std::string Ts = qvtest::GstMake(
            Dir + "media/Recording.ts", {"mpeg2enc", "mpegvideoparse", "mpegtsmux", "avenc_mp2", "mpegaudioparse"},
            "mpeg2enc format=3 bitrate=6000 ! mpegvideoparse ! queue ! mpegtsmux name=mux ! filesink location=" +
                ShellQuoted(Dir + "media/Recording.ts"),
            "avenc_mp2 ! mpegaudioparse ! queue ! mux.", 48000, SourceSeconds, 720, 576, &Missing);
        if (Ts.empty()) {
          Skip = "the GStreamer stream was not made: " + Missing;
          return 0;
        }
        DetectFile(Ts);
        return SourceSeconds;
      }
    }
    return 0;
  }
};

// Source row S of Grid reads the chapters Row asks for (none: the whole title) and cuts them
// into parts of Row's chapters each (none: one part).
template <class TGrid, class TAsked>
void AskChapters(TGrid* Grid, int S, const TAsked& Row)
{
  if (Row.FirstChapter > 0) {
    Grid->SetCells(scStartAtChapter, S, "Yes");
    Grid->SetCells(scFirstChapter, S, std::to_string(Row.FirstChapter));
    Grid->SetCells(scLastChapter, S, std::to_string(Row.LastChapter));
  }
  if (Row.PerPart > 0) {
    Grid->SetCells(scSplitParts, S, "Yes");
    Grid->SetCells(scChaptersPerPart, S, std::to_string(Row.PerPart));
  }
}

}  // namespace

TEST_P(TDvdPresetSoundRealTools, EveryStreamWholeAndInTime)
{
  const TRow& Row = GetParam();
  std::string Skip;
  double Seconds = GiveSource(Skip);
  if (!Skip.empty()) GTEST_SKIP() << Skip;
  ASSERT_GT(Seconds, 0);
  // The events come as much earlier in a cut.
  double Event = EventSeconds;
  if (Row.Trim > 0) {
    const int S = Form->StringGrid1->GetRowCount() - 1;
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.1f", Row.Trim);
    Form->StringGrid1->SetCells(scTrimStart, S, Text);
    const bool Title = Chaptered(Row.Source);
    Form->StringGrid1->SetCells(scTrimEnd, S, Title ? Form->StringGrid1->GetCells(scLength, S) : std::to_string(SourceSeconds));
    Seconds -= Row.Trim;
    Event -= Row.Trim;
  }
  const int S = Form->StringGrid1->GetRowCount() - 1;
  AskChapters(Form->StringGrid1, S, Row);
  TDevice D;
  D.Name = "Player";
  D.Preset = Row.Preset;
  D.Screen = Row.Screen;
  D.Volume = "0";
  D.VideoRate = std::string(Row.Screen).rfind("720x", 0) == 0 ? "5000" : "800";
  AddDevice(D);
  GoClick();
  EXPECT_FALSE(Converting);
  ASSERT_GE(JobRows(), 1) << Form->log->GetText();
  const bool Gst = Row.Source == GstLateClockTs || Row.Source == GstH264AacTs;
  // A title split into parts is one job of a file for each part ("name01.mpg").
  const int TitleChapters = Row.Source == OneChapterDisc ? 1 : Chapters;
  const int Parts = Row.PerPart > 0 ? (TitleChapters + Row.PerPart - 1) / Row.PerPart : 1;
  for (int Output = 1; Output <= JobRows() * Parts; ++Output) {
    const int R = (Output - 1) / Parts + 1, Part = (Output - 1) % Parts + 1;
    // A disc of two titles: the second title's job.
    if (Row.Source == SecondTitle && R != JobRows()) continue;
    SCOPED_TRACE("job " + std::to_string(R) + " of " + std::to_string(JobRows()) + ", part " + std::to_string(Part));
    // The chaptered disc: the part of the title this file holds, and the marks in it.
    std::vector<double> Marks;
    double From = 0;
    if (Chaptered(Row.Source)) {
      From = Row.Trim;
      double To = Chapters * ChapterSeconds;
      if (Row.PerPart > 0 && TitleChapters > 1) {
        From = (Part - 1) * Row.PerPart * ChapterSeconds;
        To = std::min(To, From + Row.PerPart * ChapterSeconds);
      } else if (Row.FirstChapter > 0) {
        From = (Row.FirstChapter - 1) * ChapterSeconds;
        To = Row.LastChapter * ChapterSeconds;
      }
      Seconds = To - From;
      for (int C = 0; C < Chapters; ++C)
        for (const double M : MarkSeconds)
          if (C * ChapterSeconds + M >= From && C * ChapterSeconds + M < To) Marks.push_back(C * ChapterSeconds + M - From);
    }
    ASSERT_EQ(Job(jcStatus, R).substr(0, 8), "Finished") << JobFailureReason(R) << Form->log->GetText();
    char Number[16];
    std::snprintf(Number, sizeof Number, "%02d", Part);
    const std::string File = Parts > 1 ? Job(jcOutFolder, R) + Job(jcOutName, R) + Number + "." + Job(jcExtension, R)
                                       : Job(jcOutFolder, R) + Job(jcFileName, R);
    ASSERT_TRUE(std::filesystem::exists(File)) << File;
    std::printf("[ LINE     ] %s\n", Form->Edit1->GetText().c_str());

    // A sound alone: a file of sound, judged by its sound.
    const bool SoundAlone = std::string(Row.Preset) == "audio_mp3";
    const TPictureTimes Pictures = SoundAlone ? TPictureTimes() : ReadPictureTimes(File);
    if (SoundAlone) {
      EXPECT_EQ(CommandOutput("ffprobe -v error -select_streams v -show_entries stream=index -of csv=p=0 " + ShellQuoted(File)), "")
          << "no pictures";
    } else if (Row.Source == SubtitledDisc) {
      EXPECT_LT(FirstPictureDifference(File, Dir + "media/chaptered.mpg", From), 12) << "the first picture is the source's";
      const std::vector<double> Lit = ReadSubtitleTimes(File);
      ASSERT_FALSE(Lit.empty()) << "the subtitle is drawn";
      // ffmpeg lays a title's subtitle over the pictures from when it reads its packet, which the
      // disc holds a few pictures after the pictures of its time: up to a quarter of a second late,
      // never early.
      EXPECT_GE(Lit.front(), SubtitleFrom - From - 0.1) << "the subtitle comes at its time";
      EXPECT_LE(Lit.front(), SubtitleFrom - From + 0.25) << "the subtitle comes at its time";
      EXPECT_NEAR(Lit.back() + 0.04, SubtitleTo - From, 0.1) << "the subtitle goes at its time";
      // One picture after another of 25 a second from its start to its end: none lit elsewhere.
      EXPECT_NEAR(Lit.back() + 0.04 - Lit.front(), (Lit.size() / 25.0), 0.1) << "the pictures the subtitle is on";
    }
    if (Row.Source == CaptionedDisc) {
      const std::vector<double> Lit = ReadCaptionTimes(File);
      ASSERT_FALSE(Lit.empty()) << "the caption is drawn";
      EXPECT_NEAR(Lit.front(), CaptionFrom - From, 0.1) << "the caption comes at its time";
      EXPECT_NEAR(Lit.back() + 0.04, CaptionTo - From, 0.1) << "the caption goes at its time";
      // One picture after another of 25 a second from its start to its end: none lit elsewhere.
      EXPECT_NEAR(Lit.back() + 0.04 - Lit.front(), (Lit.size() / 25.0), 0.1) << "the pictures the caption is on";
    }
    if (!SoundAlone) {
      EXPECT_NEAR(Pictures.Lasts, Seconds, 0.3) << "how long the pictures last";
      const qvtest::TPictureCount Count = qvtest::CountPictures(File);
      EXPECT_GE(Count.Distinct, Count.Decoded * 8 / 10) << "the pictures move";
    }
    // GStreamer's test source has no box: its pictures are judged by their length.
    if (SoundAlone) {
    } else if (!Marks.empty()) {
      EXPECT_EQ(Pictures.Flashes.size(), Marks.size()) << "the flashes";
      for (std::size_t I = 0; I < std::min(Marks.size(), Pictures.Flashes.size()); ++I) {
        EXPECT_NEAR(Pictures.Flashes[I], Marks[I], 0.1) << "flash " << I;
      }
    } else if (!Gst) {
      EXPECT_NEAR(Pictures.Event, Event, 0.1) << "the box turns white";
    }

    const TSoundSamples Sound = DecodeSound(File);
    ASSERT_EQ(static_cast<int>(Sound.Channels.size()), Row.Channels) << "the sound's channels";
    EXPECT_EQ(Sound.Errors, "") << "the sound decodes whole";
    // Every source's channels are the same tone: the file's two stay together (mencoder's own
    // reading of a DVD title decoded its first AC-3 frames with them apart, a burst at -15 dB).
    if (Sound.Channels.size() == 2) {
      float Apart = 0;
      std::size_t At = 0;
      for (std::size_t I = 0; I < std::min(Sound.Channels[0].size(), Sound.Channels[1].size()); ++I)
        if (std::fabs(Sound.Channels[0][I] - Sound.Channels[1][I]) > Apart) {
          Apart = std::fabs(Sound.Channels[0][I] - Sound.Channels[1][I]);
          At = I;
        }
      EXPECT_LT(Apart, 0.02f) << "the two channels apart at " << At / double(Sound.Rate) << " s";
    }
    for (std::size_t C = 0; C < Sound.Channels.size(); ++C) {
      SCOPED_TRACE("channel " + std::to_string(C));
      const std::vector<float>& X = Sound.Channels[C];
      const double Rate = Sound.Rate;
      EXPECT_NEAR(X.size() / Rate, Seconds, 0.3) << "how long the sound lasts";
      // The tone from its first audible sample to a tenth of a second before its end: no 10 ms
      // of silence, nothing near full scale.
      std::size_t First = 0;
      while (First < X.size() && std::fabs(X[First]) < 0.05f) ++First;
      EXPECT_LT(First / Rate, 0.1) << "the tone starts with the file";
      std::size_t Quiet = 0, Loud = X.size();
      for (std::size_t I = First; I + static_cast<std::size_t>(Rate / 10) < X.size(); ++I) {
        Quiet = std::fabs(X[I]) < 0.02f ? Quiet + 1 : 0;
        if (Quiet == static_cast<std::size_t>(Rate / 100)) ADD_FAILURE() << "silence inside the tone at " << I / Rate << " s";
        EXPECT_LT(std::fabs(X[I]), 0.8f) << "a click at " << I / Rate << " s";
        if (std::fabs(X[I]) >= 0.8f) break;
        if (Loud == X.size() && std::fabs(X[I]) > 0.25f) Loud = I;
      }
      // The beeps: each loud sample after a fifth of a second without one.
      if (!Marks.empty()) {
        std::vector<double> Beeps;
        double LastLoud = -1;
        for (std::size_t I = 0; I < X.size(); ++I)
          if (std::fabs(X[I]) > 0.25f) {
            if (LastLoud < 0 || I / Rate - LastLoud > 0.2) Beeps.push_back(Sound.Start + I / Rate);
            LastLoud = I / Rate;
          }
        EXPECT_EQ(Beeps.size(), Marks.size()) << "the beeps";
        for (std::size_t I = 0; I < std::min(Marks.size(), Beeps.size()); ++I) {
          EXPECT_NEAR(Beeps[I], Marks[I], 0.1) << "beep " << I;
          if (I < Pictures.Flashes.size()) {
            EXPECT_NEAR(Beeps[I], Pictures.Flashes[I], 0.1) << "beep and flash " << I;
          }
        }
        continue;
      }
      // GStreamer's tone is even: no step to time.
      if (!Gst) {
        EXPECT_NEAR(Sound.Start + Loud / Rate, Event, 0.1) << "the tone gets loud";
        if (!SoundAlone) {
          EXPECT_NEAR(Sound.Start + Loud / Rate, Pictures.Event, 0.1) << "sound and pictures in step";
        }
      }
    }
  }
}

namespace {

std::string RowName(const ::testing::TestParamInfo<TRow>& Info) { return Info.param.Name; }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Rows, TDvdPresetSoundRealTools, ::testing::ValuesIn(Rows), RowName);

namespace {

// A disc whose title's sound ends before its pictures, as discs of ffmpeg's DVD muxer under
// dvdauthor (and of other authoring tools) end it: 12 s of pictures with 10.8 s of sound, in three
// chapters of 4 s. Converted whole, from its second chapter, and one chapter a part, each file
// holds what the title holds (the pictures' length, the sound's own) and its job finishes; a sound
// the tool truly cut (ffmpeg told to stop it at 6 s) still fails the job, against the title's own
// sound. The same of a title of one chapter (a film authored without chapter marks, whose
// chapter times mplayer does not list), whose sound ends 1.2 s before or after its pictures,
// through the program's own lines (which end a title at its length): whole, cut from 10 s of a
// 20-s title, as a part of its own; on an AVI and on the start-up device's MP4. And the
// sound-alone preset on such titles and on files (an MP4 and an AVI of 10 s of pictures with
// 8.8 s of sound): its file holds the source's whole sound, and its job finishes.
struct TShortSoundRow {
  const char* Name;
  const char* Preset;
  int FirstChapter = 0, LastChapter = 0, PerPart = 0;
  const char* Fails = "";  // the job's reason, "" where it finishes
  // The title's chapters (dvdauthor's "-c 0,4,8"; "" for one chapter), or the file's container
  // (".mp4", ".avi") for a file source; its pictures' and its sound's seconds.
  const char* Source = "-c 0,4,8";
  double Pictures = 12, Sound = 10.8;
  double Trim = 0;  // the job's cut starts this far into the source (to its end)
};

std::ostream& operator<<(std::ostream& Out, const TShortSoundRow& Row) { return Out << Row.Name; }

constexpr double ShortSoundPictures = 12, ShortSoundSound = 10.8;

const TShortSoundRow ShortSoundRows[] = {
    {"WholeTitle", "xvid_mp3"},
    {"FromTheSecondChapter", "xvid_mp3", 2, 3},
    {"ChapterParts", "mpeg2_mp2", 0, 0, 1},
    // Through the intermediate file the ffmpeg presets read a title from.
    {"ThroughFfmpeg", "h264_psp2"},
    {"SoundTrulyCut", "cut_sound", 0, 0, 0, "the sound lasts 0:00:06 of 0:00:11; the file is kept"},
    // A title of one chapter.
    {"OneChapterWhole", "xvid_mp3", 0, 0, 0, "", ""},
    {"OneChapterWholeStartUpDevice", "h264_ipod", 0, 0, 0, "", ""},
    {"OneChapterSoundPastThePictures", "xvid_mp3", 0, 0, 0, "", "", ShortSoundSound, ShortSoundPictures},
    {"OneChapterSoundPastThePicturesStartUpDevice", "h264_ipod", 0, 0, 0, "", "", ShortSoundSound, ShortSoundPictures},
    {"OneChapterCutFromTenSeconds", "xvid_mp3", 0, 0, 0, "", "", 20, 18.8, 10},
    {"OneChapterCutFromTenSecondsStartUpDevice", "h264_ipod", 0, 0, 0, "", "", 20, 18.8, 10},
    {"OneChapterAsAPart", "xvid_mp3", 0, 0, 1, "", ""},
    {"OneChapterAsAPartStartUpDevice", "h264_ipod", 0, 0, 1, "", ""},
    // The sound alone.
    {"SoundAloneWholeTitle", "audio_mp3"},
    {"SoundAloneLastChapter", "audio_mp3", 3, 3},
    {"SoundAloneCutFromThreeSeconds", "audio_mp3", 0, 0, 0, "", "-c 0,4,8", 12, 10.8, 3},
    {"SoundAloneOneChapter", "audio_mp3", 0, 0, 0, "", ""},
    {"SoundAloneOneChapterCutFromThreeSeconds", "audio_mp3", 0, 0, 0, "", "", 12, 10.8, 3},
    {"SoundAloneMp4", "audio_mp3", 0, 0, 0, "", ".mp4", 10, 8.8},
    {"SoundAloneAvi", "audio_mp3", 0, 0, 0, "", ".avi", 10, 8.8},
};

class TDvdShortSoundRealTools : public TRealToolJobTest, public ::testing::WithParamInterface<TShortSoundRow> {};

}  // namespace

TEST_P(TDvdShortSoundRealTools, EachFileHoldsWhatTheTitleHolds)
{
  const TShortSoundRow& Row = GetParam();
  const std::string Kind = Row.Source;
  const bool File = !Kind.empty() && Kind[0] == '.';
  if (!File && qvtest::ProgramOnPath("dvdauthor").empty()) GTEST_SKIP() << "dvdauthor is not installed";
  if (File) {
    // testsrc2 pictures and a 440 Hz tone that ends early, as a camera's or a download's may.
    const std::string Path = Dir + "media/Short Sound" + Kind;
    std::filesystem::create_directories(Dir + "media");
    const std::string Said = CommandOutput(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x480:rate=25:duration=" + std::to_string(Row.Pictures) +
        " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + std::to_string(Row.Sound) +
        (Kind == ".mp4" ? " -c:v libx264 -preset veryfast -b:v 2000k -c:a aac" : " -c:v mpeg4 -q:v 3 -c:a libmp3lame") +
        " " + ShellQuoted(Path) + " 2>&1");
    ASSERT_TRUE(std::filesystem::exists(Path)) << Said;
    ASSERT_NEAR(qvtest::StreamEnd(Path, "v") - qvtest::StreamEnd(Path, "a"), Row.Pictures - Row.Sound, 0.15);
    DetectFile(Path);
  } else {
    const std::string Mpg = Dir + "media/short.mpg", Folder = Dir + "media/Short Sound";
    std::string Log;
    ASSERT_FALSE(qvtest::MakePalDvdTitle(Mpg, Folder, Row.Pictures, Row.Sound, "-g 10 -b:v 6000k -aspect 4:3", Row.Source, Log)
                     .empty())
        << "the disc was not made\n" << Log;
    // The title's own streams: the sound ends as far from the pictures' end as it should.
    ASSERT_NEAR(qvtest::StreamEnd(Folder + "/VIDEO_TS/VTS_01_1.VOB", "v") - qvtest::StreamEnd(Folder + "/VIDEO_TS/VTS_01_1.VOB", "a"),
                Row.Pictures - Row.Sound, 0.15);
    ScanDvd(Folder, "Short Sound");
  }
  ASSERT_EQ(Form->StringGrid1->GetRowCount(), 2) << Form->log->GetText();
  const int S = 1;
  AskChapters(Form->StringGrid1, S, Row);
  if (Row.Trim > 0) {
    // The cut's start as the preview window sets it, to the source's end.
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.1f", Row.Trim);
    Form->StringGrid1->SetCells(scTrimStart, S, Text);
    Form->StringGrid1->SetCells(scTrimEnd, S, Form->StringGrid1->GetCells(scLength, S));
  }
  AddPreset("cut_sound", "ffmpeg", "-y -vcodec mpeg4 -acodec libmp3lame -af atrim=0:6", "avi");
  TDevice D;
  D.Name = "Player";
  D.Preset = Row.Preset;
  D.Screen = std::string(Row.Preset) == "mpeg2_mp2" ? "720x576" : "320x240";
  D.VideoRate = std::string(Row.Preset) == "mpeg2_mp2" ? "5000" : "800";
  AddDevice(D);
  GoClick();
  EXPECT_FALSE(Converting);
  ASSERT_EQ(JobRows(), 1) << Form->log->GetText();
  if (*Row.Fails) {
    EXPECT_EQ(JobFailureReason(1), Row.Fails) << Form->log->GetText();
    const std::string Output = Job(jcOutFolder, 1) + Job(jcFileName, 1);
    ASSERT_TRUE(std::filesystem::exists(Output)) << "the check keeps the file";
    EXPECT_NEAR(qvtest::StreamEnd(Output, "a"), 6, 0.3) << "the sound was cut";
    return;
  }
  ASSERT_EQ(Job(jcStatus, 1).substr(0, 8), "Finished") << JobFailureReason(1) << Form->log->GetText();
  std::printf("[ LINE     ] %s\n", Form->Edit1->GetText().c_str());
  // Each file: the part of the title it holds, its sound to where the title's ends.
  const bool Chaptered = !File && !Kind.empty();
  const int Parts = Row.PerPart > 0 && Chaptered ? 3 / Row.PerPart : 1;
  const double TitleEnd = std::max(Row.Pictures, Row.Sound);
  const bool SoundAlone = std::string(Row.Preset) == "audio_mp3";
  for (int Part = 1; Part <= Parts; ++Part) {
    SCOPED_TRACE("part " + std::to_string(Part));
    double From = Row.Trim, To = TitleEnd;
    if (Row.PerPart > 0 && Chaptered) {
      From = (Part - 1) * Row.PerPart * ChapterSeconds;
      To = From + Row.PerPart * ChapterSeconds;
    } else if (Row.FirstChapter > 0) {
      From = (Row.FirstChapter - 1) * ChapterSeconds;
      if (Row.LastChapter > 0) To = std::min(TitleEnd, Row.LastChapter * ChapterSeconds);
    }
    char Number[16];
    std::snprintf(Number, sizeof Number, "%02d", Part);
    const std::string Output = Parts > 1 ? Job(jcOutFolder, 1) + Job(jcOutName, 1) + Number + "." + Job(jcExtension, 1)
                                         : Job(jcOutFolder, 1) + Job(jcFileName, 1);
    ASSERT_TRUE(std::filesystem::exists(Output)) << Output;
    // Each stream's end from the file's start (an MPEG file's clock starts half a second in); a
    // title read to its end stops a little inside it.
    const double Start = ProbeNumber(CommandOutput("ffprobe -v error -show_entries format=start_time -of csv=p=0 " + ShellQuoted(Output)));
    ASSERT_FALSE(std::isnan(Start)) << Output;
    EXPECT_NEAR(qvtest::StreamEnd(Output, "a") - Start, std::min(To, Row.Sound) - From, 0.4) << "the sound";
    if (SoundAlone) {
      EXPECT_EQ(CommandOutput("ffprobe -v error -select_streams v -show_entries stream=index -of csv=p=0 " + ShellQuoted(Output)), "")
          << "no pictures";
      continue;
    }
    EXPECT_NEAR(qvtest::StreamEnd(Output, "v") - Start, std::min(To, Row.Pictures) - From, 0.5) << "the pictures";
    const qvtest::TPictureCount Count = qvtest::CountPictures(Output);
    EXPECT_GE(Count.Distinct, Count.Decoded * 8 / 10) << "the pictures move";
  }
}

namespace {

std::string ShortSoundRowName(const ::testing::TestParamInfo<TShortSoundRow>& Info) { return Info.param.Name; }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Rows, TDvdShortSoundRealTools, ::testing::ValuesIn(ShortSoundRows), ShortSoundRowName);
