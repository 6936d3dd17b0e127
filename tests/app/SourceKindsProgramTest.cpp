// Kinds of source as users bring them, each through several preset families of the real program
// as a user runs it: headless, a clip on its command line, "Convert automatically" and "Shutdown
// Quelvo when done" ticked, the device chosen by a saved profile (or the device the program
// starts with). The sources are made at test time by ffmpeg (one remuxed by GStreamer's
// matroskamux), short and small except where the kind needs a big frame:
// - a phone's clip stored turned a quarter (a turn in the MP4's track matrix) at a variable
//   picture rate, H.264 and AAC;
// - a clip turned half round and cut without re-encoding, so that an edit list hides what its
//   stored pictures and sound hold before the cut;
// - a camcorder's 1080i .mts (interlaced H.264 1920x1080 and AC-3 in an M2TS stream);
// - a 4K clip (3840x2160 H.264);
// - H.264 and AC-3 in Matroska (10 s), and in MP4 (60 s: a drift that a second's slack hides on
//   10 s shows on a minute);
// - H.264 and MP3 in Matroska from GStreamer's muxer;
// - an AVI of MPEG-4 and mono MP3 at the rate ffmpeg leaves by default, converted with a trim
//   (set through the source queue the program keeps between runs: a headless run has no
//   preview window to set it in);
// - a screen recording in Matroska (pictures only where the screen changed);
// - a PAL DVD's program stream (MPEG-2 720x576 at 6 Mbit/s and AC-3);
// - a camera's 480p of square pixels (720x480, shown 3:2).
// Every source carries sync marks (tests/support/SyncMarks.h); the turned ones also a white
// quarter in the top-left corner of the upright picture. Each output is judged as a viewer would:
// the program ends well with one file, every white picture and beep where the source has it
// (within 0.1 s), the pictures and the sound each as long as the source's (within 0.5 s), no
// picture lost and the pictures moving, the picture shown at the source's shape, and a turned
// source shown upright (a quarter turn in a portrait frame where the device's frame is free).
// One test per row, so that ctest runs the rows side by side; each row makes the one source it
// needs (a run of the whole binary makes each source once). Skipped with a message when a tool or
// a GStreamer element is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestDeviceProfile.h"
#include "core/GridFiles.h"
#include "core/SourceRow.h"
#include "tests/support/ClosedCaptions.h"
#include "tests/support/DistinctPictures.h"
#include "tests/support/GstMedia.h"
#include "tests/support/MediaChecks.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/SyncMarks.h"
#include "tests/support/TempDirTest.h"
#include "ProgramHome.h"

namespace {

using qvtest::ShellQuoted;

enum TSourceKind {
  PhoneTurned90,
  CutTurned180,
  Interlaced1080Mts,
  Clip4K,
  H264Ac3Mkv,
  H264Ac3Mp4Minute,
  H264Mp3MkvGst,
  MonoMp3Avi,
  ScreenRecordingMkv,
  PalDvdMpg,
  SquarePixels480,
  H264Ac3MkvSrt,
  H264AacMp4DvdSub,
  H264Ac3MkvSrtLateClock,
  H264Ac3MkvVobSub,
  CaptionedMpeg2,
};

struct TSourceSpec {
  const char* File;
  int Seconds;       // as played
  int Rate;          // pictures a second the marks are made at
  int Turn;          // degrees a player turns the stored picture (0, 90, 180)
  double Shape;      // the picture's shape as a player shows it
};

const std::map<TSourceKind, TSourceSpec> SourceSpecs = {
    {PhoneTurned90, {"phone.mp4", 10, 30, 90, 9.0 / 16}},
    {CutTurned180, {"turned.mp4", 10, 25, 180, 4.0 / 3}},
    {Interlaced1080Mts, {"00001.mts", 10, 25, 0, 16.0 / 9}},
    {Clip4K, {"uhd.mp4", 4, 25, 0, 16.0 / 9}},
    {H264Ac3Mkv, {"film.mkv", 10, 25, 0, 4.0 / 3}},
    {H264Ac3Mp4Minute, {"minute.mp4", 60, 25, 0, 4.0 / 3}},
    {H264Mp3MkvGst, {"episode.mkv", 10, 25, 0, 4.0 / 3}},
    {MonoMp3Avi, {"clip.avi", 10, 25, 0, 4.0 / 3}},
    {ScreenRecordingMkv, {"screen.mkv", 10, 30, 0, 16.0 / 9}},
    {PalDvdMpg, {"title.mpg", 10, 25, 0, 4.0 / 3}},
    {SquarePixels480, {"camera.mp4", 10, 30, 0, 3.0 / 2}},
    {H264Ac3MkvSrt, {"subtitled.mkv", 10, 25, 0, 4.0 / 3}},
    {H264AacMp4DvdSub, {"subtitled.mp4", 10, 25, 0, 4.0 / 3}},
    {H264Ac3MkvSrtLateClock, {"recording.mkv", 10, 25, 0, 4.0 / 3}},
    {H264Ac3MkvVobSub, {"ripped.mkv", 10, 25, 0, 4.0 / 3}},
    {CaptionedMpeg2, {"captioned.mpg", 10, 25, 0, 4.0 / 3}},
};

// The one subtitle of the subtitled sources: shown from SubtitleFrom to SubtitleTo seconds, away
// from the white pictures; a line of text in the Matroska file, a white bar low in the picture
// (a DVD's subtitle picture) in the MP4. Their pictures are black in their low quarter but for
// the white ones, so that a subtitle drawn there is seen by itself.
constexpr double SubtitleFrom = 4.3, SubtitleTo = 5.7;
const char* const DarkLowQuarter = "drawbox=x=0:y=ih*3/4:w=iw:h=ih/4:c=black:t=fill:enable='gte(mod(n\\,25)\\,2)'";

// The white quarter that marks the upright picture's top-left corner (drawn before the turn
// that stores it).
const char* const UpMark = "drawbox=x=0:y=0:w=iw/2:h=ih/2:c=white:t=fill";

// The rotation of File's first video stream's display matrix, counter-clockwise (0, 90, -90,
// 180): -90 is a phone's portrait clip, which a player turns a quarter clockwise.
int DisplayRotation(const std::string& File)
{
  const std::string Out = qvtest::CommandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                                "stream_side_data=rotation -of csv=p=0 " + ShellQuoted(File) + " 2>/dev/null");
  return std::atoi(Out.c_str());
}

// One ffmpeg run of Args into File; "" when it made the file, else what ffmpeg said.
std::string Ffmpeg(const std::string& Args, const std::string& File)
{
  std::string Log;
  qvtest::RunCommand("ffmpeg -nostdin -v error -y " + Args + " " + ShellQuoted(File) + " 2>&1", Log);
  return std::filesystem::exists(File) && std::filesystem::file_size(File) > 0 ? std::string() : "ffmpeg: " + Log;
}

// A DVD's subtitle picture (a white bar low in the picture, shown from SubtitleFrom to
// SubtitleTo) put into an MPEG program stream of black pictures by dvdauthor's spumux, as Folder's
// Muxed; "" when made, else why not.
std::string SubtitlePictureStream(const std::string& Folder, const std::string& Muxed)
{
  if (qvtest::FirstMissingProgram({"spumux"})) return "missing: spumux";
  const std::string Bar = Folder + "subtitle.png", Xml = Folder + "subtitle.xml", Black = Folder + "black.mpg";
  std::string Fault = Ffmpeg("-f lavfi -i color=c=black:s=320x240 -vf drawbox=x=80:y=200:w=160:h=24:c=white:t=fill -frames:v 1", Bar);
  if (Fault.empty())
    Fault = Ffmpeg("-f lavfi -i color=c=black:s=320x240:r=25:d=10 -f lavfi -i anullsrc=r=48000:d=10 -c:v mpeg2video -c:a mp2 -f dvd", Black);
  if (!Fault.empty()) return Fault;
  char Times[128];
  std::snprintf(Times, sizeof Times, "start=\"00:00:0%.2f\" end=\"00:00:0%.2f\"", SubtitleFrom, SubtitleTo);
  std::ofstream(Xml, std::ios::binary) << std::string("<subpictures><stream><spu ") + Times + " image=\"" + Bar +
                                              "\" transparent=\"000000\"/></stream></subpictures>\n";
  std::string Log;
  qvtest::RunCommand("spumux -m dvd " + ShellQuoted(Xml) + " < " + ShellQuoted(Black) + " > " + ShellQuoted(Muxed) + " 2>&1", Log);
  return std::filesystem::exists(Muxed) && std::filesystem::file_size(Muxed) > 0 ? std::string() : "spumux: " + Log;
}

// Makes Kind's source in Folder; "" when made, else why not. A missing GStreamer element starts
// its reason with "missing: ".
std::string MakeSource(TSourceKind Kind, const std::string& Folder)
{
  const TSourceSpec& S = SourceSpecs.at(Kind);
  const std::string File = Folder + S.File, Made = Folder + "made-" + S.File;
  const std::string Marked = qvtest::SyncMarkedInputs(S.Seconds, S.Rate);
  const std::string H264 = "-c:v libx264 -preset ultrafast ";
  std::string Fault;
  switch (Kind) {
    case PhoneTurned90:
      // Upright 180x320 (portrait), stored turned a quarter counter-clockwise (320x180) with the
      // track's matrix that a phone held upright writes (a player turns the picture a quarter
      // clockwise); every seventh picture left out, as a phone's rate wavers (the white ones
      // kept). ffmpeg writes the matrix on a stream copy; which "rotate" tag gives a phone's
      // matrix changed between ffmpeg's versions (5.1 writes "270" as a phone writes "90").
      Fault = Ffmpeg(Marked + "-vf \"scale=180:320,setsar=1," + UpMark +
                         ",select='not(eq(mod(n\\,7)\\,3))+lt(mod(n\\,30)\\,2)',transpose=cclock\" -fps_mode vfr " + H264 +
                         "-c:a aac -b:a 96k",
                     Made);
      for (const char* Tag : {"270", "90"})
        if (Fault.empty() && DisplayRotation(File) != -90)
          Fault = Ffmpeg("-i " + ShellQuoted(Made) + " -c copy -metadata:s:v:0 rotate=" + Tag, File);
      break;
    case CutTurned180:
      // 12 s stored upside down with one key picture, cut at 1.3 s for 10 s without re-encoding:
      // the cut keeps the pictures from the key picture on and an edit list hides them.
      Fault = Ffmpeg(qvtest::SyncMarkedInputs(12, S.Rate) + "-vf \"scale=320:240,setsar=1," + UpMark + ",hflip,vflip\" " + H264 +
                         "-g 250 -sc_threshold 0 -c:a aac -b:a 64k",
                     Made);
      if (Fault.empty())
        Fault = Ffmpeg("-ss 1.3 -t 10 -i " + ShellQuoted(Made) + " -c copy -metadata:s:v:0 rotate=180", File);
      break;
    case Interlaced1080Mts:
      Fault = Ffmpeg(Marked + "-vf scale=1920:1080,setsar=1 " + H264 +
                         "-flags +ildct+ilme -x264-params interlaced=1:tff=1 -c:a ac3 -b:a 192k -ac 2 -f mpegts "
                         "-mpegts_m2ts_mode 1",
                     File);
      break;
    case Clip4K:
      Fault = Ffmpeg(Marked + "-vf scale=3840:2160,setsar=1 " + H264 + "-c:a aac -b:a 96k", File);
      break;
    case H264Ac3Mkv:
      Fault = Ffmpeg(Marked + "-vf scale=320:240,setsar=1 " + H264 + "-c:a ac3 -b:a 192k -ac 2", File);
      break;
    case H264Ac3Mp4Minute:
      Fault = Ffmpeg(Marked + H264 + "-c:a ac3 -b:a 192k -ac 2", File);
      break;
    case H264Mp3MkvGst: {
      std::string Missing;
      if (!qvtest::GstElementsInstalled({"matroskademux", "h264parse", "mpegaudioparse", "matroskamux"}, &Missing))
        return "missing: " + Missing;
      Fault = Ffmpeg(Marked + "-vf scale=320:240,setsar=1 " + H264 + "-c:a libmp3lame -b:a 128k -ac 2", Made);
      if (!Fault.empty()) break;
      std::string Log;
      qvtest::RunCommand("timeout 120 gst-launch-1.0 -q -e filesrc location=" + ShellQuoted(Made) +
                             " ! matroskademux name=d d.video_0 ! h264parse ! queue ! matroskamux name=m ! filesink location=" +
                             ShellQuoted(File) + " d.audio_0 ! mpegaudioparse ! queue ! m. 2>&1",
                         Log);
      if (!std::filesystem::exists(File)) Fault = "gst-launch-1.0: " + Log;
      break;
    }
    case MonoMp3Avi:
      // ffmpeg's own choices: MPEG-4 pictures, MP3 at the source's rate, one channel.
      Fault = Ffmpeg(Marked + "-c:v mpeg4 -c:a libmp3lame -ac 1", File);
      break;
    case ScreenRecordingMkv:
      // A picture where the screen changed: the white ones and three more a second.
      Fault = Ffmpeg(Marked + "-vf \"scale=640:360,setsar=1,select='lt(mod(n\\,30)\\,2)+eq(mod(n\\,10)\\,5)'\" -fps_mode vfr " +
                         H264 + "-c:a aac -b:a 96k",
                     File);
      break;
    case PalDvdMpg:
      Fault = Ffmpeg(Marked + "-vf scale=720:576,setsar=16:15 -aspect 4:3 -c:v mpeg2video -b:v 6000k -maxrate 9000k -bufsize 1835k -g 15 "
                              "-c:a ac3 -b:a 192k -ac 2 -f dvd",
                     File);
      break;
    case SquarePixels480:
      Fault = Ffmpeg(Marked + "-vf scale=720:480,setsar=1 " + H264 + "-c:a aac -b:a 96k", File);
      break;
    case H264Ac3MkvSrt: {
      const std::string Srt = Folder + "subtitle.srt";
      std::ofstream(Srt, std::ios::binary) << "1\n00:00:04,300 --> 00:00:05,700\nSUBTITLE SHOWN HERE\n\n";
      Fault = Ffmpeg(Marked + "-i " + ShellQuoted(Srt) + " -map 0:v -map 1:a -map 2:s -vf \"scale=320:240,setsar=1," + DarkLowQuarter + "\" " + H264 +
                         "-c:a ac3 -b:a 192k -ac 2 -c:s srt -metadata:s:s:0 language=eng",
                     File);
      break;
    }
    case H264AacMp4DvdSub: {
      // A DVD's subtitle picture, put into an MPEG program stream by dvdauthor's spumux, and the
      // stream's subtitle track copied into the MP4.
      if (qvtest::FirstMissingProgram({"spumux"})) return "missing: spumux";
      const std::string Bar = Folder + "subtitle.png", Xml = Folder + "subtitle.xml", Muxed = Folder + "muxed.mpg";
      Fault = Ffmpeg("-f lavfi -i color=c=black:s=320x240 -vf drawbox=x=80:y=200:w=160:h=24:c=white:t=fill -frames:v 1", Bar);
      if (Fault.empty())
        Fault = Ffmpeg(Marked + "-vf \"scale=320:240,setsar=1," + DarkLowQuarter + "\" -c:v mpeg2video -b:v 4000k -g 12 -c:a mp2 -b:a 192k -f dvd", Made);
      if (!Fault.empty()) break;
      char Times[128];
      std::snprintf(Times, sizeof Times, "start=\"00:00:0%.2f\" end=\"00:00:0%.2f\"", SubtitleFrom, SubtitleTo);
      std::ofstream(Xml, std::ios::binary) << std::string("<subpictures><stream><spu ") + Times + " image=\"" + Bar +
                                                  "\" transparent=\"000000\"/></stream></subpictures>\n";
      std::string Log;
      qvtest::RunCommand("spumux -m dvd " + ShellQuoted(Xml) + " < " + ShellQuoted(Made) + " > " + ShellQuoted(Muxed) + " 2>&1", Log);
      Fault = Ffmpeg("-i " + ShellQuoted(Muxed) + " -map 0:v -map 0:a -map 0:s " + H264 + "-c:a aac -b:a 96k -c:s copy "
                     "-metadata:s:s:0 language=eng",
                     File);
      if (!Fault.empty()) Fault += "\nspumux: " + Log;
      break;
    }
    case H264Ac3MkvSrtLateClock: {
      // As a broadcast recording's clock starts: 1.4 s in.
      const std::string Srt = Folder + "recording.srt.txt";
      std::ofstream(Srt, std::ios::binary) << "1\n00:00:04,300 --> 00:00:05,700\nSUBTITLE SHOWN HERE\n\n";
      Fault = Ffmpeg(Marked + "-f srt -i " + ShellQuoted(Srt) + " -map 0:v -map 1:a -map 2:s -vf \"scale=320:240,setsar=1," + DarkLowQuarter + "\" " +
                         H264 + "-c:a ac3 -b:a 192k -ac 2 -c:s srt -metadata:s:s:0 language=eng -output_ts_offset 1.4",
                     File);
      break;
    }
    case H264Ac3MkvVobSub: {
      // A rip with its subtitles in VobSub files beside it (".idx" and ".sub" of the same name),
      // written by mencoder from a DVD's subtitle stream.
      const std::string Muxed = Folder + "ripped-subtitle.mpg";
      Fault = SubtitlePictureStream(Folder, Muxed);
      if (Fault.empty())
        Fault = Ffmpeg(Marked + "-vf \"scale=320:240,setsar=1," + DarkLowQuarter + "\" " + H264 + "-c:a ac3 -b:a 192k -ac 2", File);
      if (!Fault.empty()) break;
      std::string Log;
      qvtest::RunCommand("cd " + ShellQuoted(Folder) + " && mencoder " + ShellQuoted(Muxed) +
                             " -ovc copy -nosound -o /dev/null -vobsubout ripped -vobsuboutindex 0 -sid 0 2>&1",
                         Log);
      if (!std::filesystem::exists(Folder + "ripped.idx") || !std::filesystem::exists(Folder + "ripped.sub")) {
        Fault = "mencoder -vobsubout: " + Log;
        break;
      }
      // mencoder stamps the subtitle by its own clock of the stream (a few tenths late): the index
      // gets the time it is shown at.
      std::ifstream In(Folder + "ripped.idx", std::ios::binary);
      std::string Index((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
      const std::size_t At = Index.find("timestamp: ");
      if (At == std::string::npos || Index.size() < At + 23) {
        Fault = "mencoder -vobsubout wrote no subtitle: " + Index;
        break;
      }
      char Stamp[16];
      std::snprintf(Stamp, sizeof Stamp, "00:00:%02d:%03d", static_cast<int>(SubtitleFrom),
                    static_cast<int>(std::lround((SubtitleFrom - static_cast<int>(SubtitleFrom)) * 1000)));
      Index.replace(At + 11, 12, Stamp);
      std::ofstream(Folder + "ripped.idx", std::ios::binary) << Index;
      break;
    }
    case CaptionedMpeg2: {
      // A broadcast's MPEG-2 with its closed captions, shown from SubtitleFrom to SubtitleTo.
      const std::string Es = Folder + "captioned.m2v", Captioned = Folder + "captioned-cc.m2v", Sound = Folder + "captioned.wav";
      Fault = Ffmpeg(Marked + "-map 0:v -vf \"scale=320:240,setsar=1," + DarkLowQuarter +
                         "\" -c:v mpeg2video -bf 0 -g 15 -b:v 3000k -f mpeg2video",
                     Es);
      if (Fault.empty()) Fault = Ffmpeg(Marked + "-map 1:a -c:a pcm_s16le", Sound);
      if (!Fault.empty()) break;
      std::ifstream In(Es, std::ios::binary);
      const std::string Plain((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
      std::ofstream(Captioned, std::ios::binary)
          << qvtest::WithCaptions(Plain, static_cast<int>(SubtitleFrom * S.Rate), static_cast<int>(SubtitleTo * S.Rate));
      Fault = Ffmpeg("-r " + std::to_string(S.Rate) + " -i " + ShellQuoted(Captioned) + " -i " + ShellQuoted(Sound) +
                         " -map 0:v -map 1:a -c:v copy -c:a mp2 -b:a 192k -f vob",
                     File);
      break;
    }
  }
  std::error_code Ignored;
  std::filesystem::remove(Made, Ignored);
  return Fault;
}

// What a player shows of File's pictures: the frame and, inside its black bars, the picture, each
// turned as the player turns it (width to height, pixel aspect applied).
struct TShownShape {
  double Frame = 0;
  double Picture = 0;
};
TShownShape ShownShape(const std::string& File, const qvtest::TMediaFacts& F)
{
  TShownShape S;
  if (F.Width <= 0 || F.Height <= 0) return S;
  const qvtest::TMediaFacts In = qvtest::PictureInBars(File, F);
  S.Frame = F.Width * F.SampleAspect / F.Height;
  S.Picture = In.Width * In.SampleAspect / In.Height;
  if (std::abs(DisplayRotation(File)) == 90) {
    S.Frame = 1 / S.Frame;
    S.Picture = 1 / S.Picture;
  }
  return S;
}

// ffmpeg's crop to the picture inside the black bars of File's frame (F its facts), turned as a
// player turns it; "" when the picture fills the frame. The bars stand evenly at two sides.
std::string BarsCrop(const std::string& File, const qvtest::TMediaFacts& F)
{
  const qvtest::TLitBox Box = qvtest::LitBox(File, F.Width, F.Height);
  if (Box.Width <= 0 || (Box.Width >= F.Width - 2 && Box.Height >= F.Height - 2)) return "";
  int Width = Box.Width, Height = Box.Height;
  if (std::abs(DisplayRotation(File)) == 90) std::swap(Width, Height);
  return "crop=" + std::to_string(Width) + ":" + std::to_string(Height);
}

// Whether the picture a player shows at Seconds has the white quarter of the upright picture at
// its top left: the mean brightness of each quarter of the picture inside its black bars, the top
// left's at least 40 (of 255) above each other's. Why not in *Why.
bool ShowsUpright(const std::string& File, double Seconds, std::string* Why)
{
  const int N = 128;
  // Decoded from the start and turned as a player turns it (ffmpeg's default).
  const std::string Grey = qvtest::CommandOutput("ffmpeg -nostdin -v error -i " + ShellQuoted(File) + " -ss " +
                                                 std::to_string(Seconds) + " -map 0:v:0 -frames:v 1 -vf scale=" +
                                                 std::to_string(N) + ":" + std::to_string(N) +
                                                 " -f rawvideo -pix_fmt gray - 2>/dev/null");
  if (Grey.size() != static_cast<std::size_t>(N * N)) {
    *Why = "no picture decoded at " + std::to_string(Seconds) + " s";
    return false;
  }
  auto At = [&](int X, int Y) { return static_cast<unsigned char>(Grey[static_cast<std::size_t>(Y * N + X)]); };
  // A row or column of a black bar is dark through (as LitBox reads bars).
  auto LitRow = [&](int Y) {
    int Sum = 0;
    for (int X = 0; X < N; ++X) Sum += At(X, Y);
    return Sum > 12 * N;
  };
  auto LitColumn = [&](int X) {
    int Sum = 0;
    for (int Y = 0; Y < N; ++Y) Sum += At(X, Y);
    return Sum > 12 * N;
  };
  int Top = 0, Bottom = N - 1, Left = 0, Right = N - 1;
  while (Top < Bottom && !LitRow(Top)) ++Top;
  while (Bottom > Top && !LitRow(Bottom)) --Bottom;
  while (Left < Right && !LitColumn(Left)) ++Left;
  while (Right > Left && !LitColumn(Right)) --Right;
  const int MidX = (Left + Right + 1) / 2, MidY = (Top + Bottom + 1) / 2;
  auto Mean = [&](int X0, int X1, int Y0, int Y1) {
    double Sum = 0;
    for (int Y = Y0; Y < Y1; ++Y)
      for (int X = X0; X < X1; ++X) Sum += At(X, Y);
    return (X1 > X0 && Y1 > Y0) ? Sum / ((X1 - X0) * (Y1 - Y0)) : 0;
  };
  const double TopLeft = Mean(Left, MidX, Top, MidY), TopRight = Mean(MidX, Right + 1, Top, MidY);
  const double BottomLeft = Mean(Left, MidX, MidY, Bottom + 1), BottomRight = Mean(MidX, Right + 1, MidY, Bottom + 1);
  if (TopLeft >= std::max({TopRight, BottomLeft, BottomRight}) + 40) return true;
  std::ostringstream Text;
  Text << "the picture at " << Seconds << " s is not upright: its quarters' brightness top left " << TopLeft
       << ", top right " << TopRight << ", bottom left " << BottomLeft << ", bottom right " << BottomRight
       << " (the white quarter belongs at the top left)";
  *Why = Text.str();
  return false;
}

// How many pixels of the low quarter of the picture a player shows of File at Seconds are lit
// (brightness above 100 of 255), the picture inside its black bars (Crop) and 160x120 grey.
int LitInLowQuarter(const std::string& File, const std::string& Crop, double Seconds)
{
  const std::string Grey = qvtest::CommandOutput("ffmpeg -nostdin -v error -ss " + std::to_string(Seconds) + " -i " +
                                                 ShellQuoted(File) + " -map 0:v:0 -frames:v 1 -vf " +
                                                 (Crop.empty() ? "" : Crop + ",") +
                                                 "scale=160:120 -f rawvideo -pix_fmt gray - 2>/dev/null");
  if (Grey.size() != 160 * 120) return -1;
  int Lit = 0;
  for (std::size_t I = 160 * 90; I < Grey.size(); ++I) Lit += static_cast<unsigned char>(Grey[I]) > 100;
  return Lit;
}

// A source made for the suite, and what a player shows of it.
struct TSource {
  std::string File;
  std::string Fault;       // why it could not be made ("missing: ..." when a tool is missing)
  qvtest::TSyncMarks Marks;
  double Shape = 0;        // the picture's shape as shown
  int Distinct = 0;        // distinct pictures
};

std::string SourceFolder;
std::map<TSourceKind, TSource> Sources;

// Kind's source, made the first time a row asks for it.
const TSource& SourceOf(TSourceKind Kind)
{
  if (const auto It = Sources.find(Kind); It != Sources.end()) return It->second;
  TSource& S = Sources[Kind];
  S.File = SourceFolder + SourceSpecs.at(Kind).File;
  S.Fault = MakeSource(Kind, SourceFolder);
  if (!S.Fault.empty()) return S;
  S.Marks = qvtest::ReadSyncMarks(S.File);
  const qvtest::TMediaFacts F = qvtest::ReadMediaFacts(S.File);
  S.Shape = ShownShape(S.File, F).Picture;
  S.Distinct = qvtest::CountPictures(S.File).Distinct;
  return S;
}

// The marks a player shows of Source from From to To seconds: those of an exact cut (decoded
// and encoded again, nearly losslessly) into Folder.
qvtest::TSyncMarks TrimmedMarks(const std::string& Source, double From, double To, const std::string& Folder)
{
  const std::string Cut = Folder + "reference-cut.mkv";
  const std::string Fault = Ffmpeg("-ss " + std::to_string(From) + " -t " + std::to_string(To - From) + " -i " +
                                       ShellQuoted(Source) + " -c:v mpeg4 -q:v 2 -c:a pcm_s16le",
                                   Cut);
  return Fault.empty() ? qvtest::ReadSyncMarks(Cut) : qvtest::TSyncMarks();
}

struct TRow {
  const char* Name;
  TSourceKind Source;
  const char* Preset;        // "" for the device the program starts with
  bool Trimmed = false;      // converted from 2 s to 8 s
  double ShapeSlack = 0.05;  // how far the shown shape may be off the source's
  // The shape shown where it is not the source's: the 3GP presets fill the device's screen (its
  // black bars cut away), the picture cut to the screen's shape as it is shown.
  double Shape = 0;
  bool Subtitles = false;    // "Always use subtitles when available"
  bool Captions = false;     // "Enable Closed Caption (if available)"
};

std::ostream& operator<<(std::ostream& Out, const TRow& Row) { return Out << Row.Name; }

// clang-format off
const TRow Rows[] = {
    {"PhoneTurned90Xvid",          PhoneTurned90,      "xvid_mp3"},
    {"PhoneTurned90Ipod",          PhoneTurned90,      "h264_ipod"},
    {"PhoneTurned90Dvd",           PhoneTurned90,      "mpeg2_mp2"},
    {"PhoneTurned90ThreeGp",       PhoneTurned90,      "3gp1_aac",  false, 0.05, 4.0 / 3},
    {"CutTurned180XvidCopy",       CutTurned180,       "xvid_copy"},
    {"CutTurned180Ipod",           CutTurned180,       "h264_ipod"},
    {"CutTurned180WindowsMedia",   CutTurned180,       "wmv_wma"},
    {"Interlaced1080MtsDvd",       Interlaced1080Mts,  "mpeg2_mp2"},
    {"Interlaced1080MtsXvid",      Interlaced1080Mts,  "xvid_mp3"},
    {"Interlaced1080MtsStartUp",   Interlaced1080Mts,  ""},
    {"Clip4KXvid",                 Clip4K,             "xvid_mp3"},
    {"Clip4KStartUp",              Clip4K,             ""},
    {"H264Ac3MkvXvidCopy",         H264Ac3Mkv,         "xvid_copy"},
    {"H264Ac3MkvDivxCopy",         H264Ac3Mkv,         "divx5_copy"},
    {"H264Ac3MkvDvdCopy",          H264Ac3Mkv,         "mpeg2_copy"},
    {"H264Ac3MkvDvdCopyHq",        H264Ac3Mkv,         "mpeg2_copy_hq"},
    {"H264Ac3Mp4MinuteXvidCopy",   H264Ac3Mp4Minute,   "xvid_copy"},
    {"H264Ac3Mp4MinuteDvdCopy",    H264Ac3Mp4Minute,   "mpeg2_copy"},
    {"H264Mp3MkvGstXvidCopy",      H264Mp3MkvGst,      "xvid_copy"},
    {"H264Mp3MkvGstThreeGp",       H264Mp3MkvGst,      "3gp1_aac"},
    {"H264Mp3MkvGstRockbox",       H264Mp3MkvGst,      "mpeg1_rockbox"},
    {"MonoMp3AviTrimmedDvdCopy",   MonoMp3Avi,         "mpeg2_copy", true},
    {"MonoMp3AviFlv",              MonoMp3Avi,         "flv_mp3"},
    {"ScreenRecordingMkvXvid",     ScreenRecordingMkv, "xvid_mp3"},
    {"ScreenRecordingMkvIpod",     ScreenRecordingMkv, "h264_ipod"},
    {"ScreenRecordingMkvWindowsMedia", ScreenRecordingMkv, "wmv_wma"},
    {"ScreenRecordingMkvFlv",      ScreenRecordingMkv, "flv_mp3"},
    {"PalDvdMpgRockboxMpeg1",      PalDvdMpg,          "mpeg1_rockbox"},
    {"PalDvdMpgRockboxMpeg2",      PalDvdMpg,          "mpeg2_rockbox"},
    {"PalDvdMpgXvid",              PalDvdMpg,          "xvid_mp3"},
    {"PalDvdMpgIpod",              PalDvdMpg,          "h264_ipod"},
    {"SquarePixels480Dvd",         SquarePixels480,    "mpeg2_mp2", false, 0.02},
    {"SquarePixels480Xvid",        SquarePixels480,    "xvid_mp3",  false, 0.02},
    {"SubtitledMkvXvidCopy",       H264Ac3MkvSrt,      "xvid_copy", false, 0.05, 0, true},
    {"SubtitledMkvXvid",           H264Ac3MkvSrt,      "xvid_mp3",  false, 0.05, 0, true},
    {"SubtitledMkvStartUp",        H264Ac3MkvSrt,      "",          false, 0.05, 0, true},
    {"PictureSubtitledMp4XvidCopy", H264AacMp4DvdSub,  "xvid_copy", false, 0.05, 0, true},
    {"PictureSubtitledMp4Xvid",    H264AacMp4DvdSub,   "xvid_mp3",  false, 0.05, 0, true},
    {"PictureSubtitledMp4StartUp", H264AacMp4DvdSub,   "",          false, 0.05, 0, true},
    {"SubtitledLateClockMkvXvid",  H264Ac3MkvSrtLateClock, "xvid_mp3", false, 0.05, 0, true},
    {"VobSubMkvTrimmedXvid",       H264Ac3MkvVobSub,   "xvid_mp3",  true,  0.05, 0, true},
    {"VobSubMkvXvidCopy",          H264Ac3MkvVobSub,   "xvid_copy", false, 0.05, 0, true},
    {"CaptionedMpegXvid",          CaptionedMpeg2,     "xvid_mp3",  false, 0.05, 0, false, true},
};
// clang-format on

// The DVD presets write a DVD's frame (720x480, shown 4:3 or 16:9) whatever the picture's shape.
bool DvdFrame(const std::string& Preset) { return Preset.rfind("mpeg2_copy", 0) == 0 || Preset.rfind("mpeg2_mp2", 0) == 0; }

class SourceKindsRealProgram : public TTempDirTest, public ::testing::WithParamInterface<TRow> {
public:
  static void SetUpTestSuite()
  {
    std::string Folder = testing::TempDir() + "qv-sourcekinds-XXXXXX";
    if (mkdtemp(Folder.data())) SourceFolder = Folder + "/";
  }
  static void TearDownTestSuite()
  {
    if (!SourceFolder.empty()) std::filesystem::remove_all(SourceFolder);
    SourceFolder.clear();
    Sources.clear();
  }

protected:
  // The program, headless, on Source in this test's folder: its exit code (-1 when it did not end
  // by itself within 600 s: a 4K or 1080i source takes minutes on a machine busy with builds),
  // what it wrote in Output.
  int RunProgram(const std::string& Source, std::string& Output) const
  {
    const std::string Home = Dir + "home/", Runtime = Dir + "runtime/";
    std::filesystem::create_directories(Runtime);
    std::filesystem::permissions(Runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    return qvtest::RunCommand("cd " + ShellQuoted(Dir) + " && timeout 600 env HOME=" + ShellQuoted(Home) +
                                  " XDG_DATA_HOME=" + ShellQuoted(Home + ".local/share") + " XDG_CONFIG_HOME=" +
                                  ShellQuoted(Home + ".config") + " XDG_CACHE_HOME=" + ShellQuoted(Home + ".cache") +
                                  " XDG_RUNTIME_DIR=" + ShellQuoted(Runtime) + " QV_DISPLAY=headless " + QV_PROGRAM + " " +
                                  ShellQuoted(Source) + " 2>&1",
                              Output);
  }
  // The files the program made of Source: under this test's folder, named after the source, in
  // none of the program's own folders.
  std::vector<std::string> MadeFiles(const std::string& Source) const
  {
    const std::string Stem = std::filesystem::path(Source).stem().string();
    std::vector<std::string> Made;
    for (const auto& E : std::filesystem::recursive_directory_iterator(Dir)) {
      const std::string Path = E.path().string();
      if (E.is_regular_file() && E.path().stem() == Stem && Path != Source && Path.rfind(Work, 0) != 0 &&
          E.path().extension() != ".idx" && E.path().extension() != ".sub")
        Made.push_back(Path);
    }
    return Made;
  }

  std::string Work;
};

}  // namespace

TEST_P(SourceKindsRealProgram, ShowsWhatAPlayerShowsOfTheSource)
{
  const TRow& Row = GetParam();
  if (const char* Tool = qvtest::FirstMissingProgram({"mplayer", "mencoder", "ffmpeg", "ffprobe"}))
    GTEST_SKIP() << Tool << " is not installed: no whole-program run";
  ASSERT_FALSE(SourceFolder.empty());
  const TSource& S = SourceOf(Row.Source);
  if (S.Fault.rfind("missing: ", 0) == 0) GTEST_SKIP() << S.Fault.substr(9) << " is not installed: the source is not made";
  ASSERT_TRUE(S.Fault.empty()) << S.Fault;
  const TSourceSpec& Spec = SourceSpecs.at(Row.Source);
  // The source is what the row means: its marks as a player shows them, a turned one upright.
  ASSERT_EQ(S.Marks.Flashes.size(), static_cast<std::size_t>(Spec.Seconds)) << "white pictures in the source";
  ASSERT_EQ(S.Marks.Beeps.size(), S.Marks.Flashes.size()) << "beeps in the source";
  ASSERT_NEAR(S.Shape, Spec.Shape, 0.01 * Spec.Shape) << "the source's shape";
  if (Spec.Turn) {
    std::string Why;
    ASSERT_TRUE(ShowsUpright(S.File, S.Marks.Flashes[0] + 0.5, &Why)) << "the source: " << Why;
    ASSERT_EQ(std::abs(DisplayRotation(S.File)), Spec.Turn) << "the source's turn";
    if (Spec.Turn == 90) {
      ASSERT_EQ(DisplayRotation(S.File), -90) << "a phone's quarter turn";
    }
  }

  // The run's folder: the source, the program's home with its settings and device, the output.
  Work = Dir + "home/.local/share/Quelvo3/";
  const std::string Source = Dir + "media/" + Spec.File, Out = Dir + "out/";
  for (const std::string& F : {Work + "profiles", Dir + "home/.mplayer", Dir + "media", Out})
    std::filesystem::create_directories(F);
  qvtest::WritePlayerConfig(Dir + "home/");
  std::filesystem::copy_file(S.File, Source);
  // VobSub files beside the source go with it.
  for (const char* Side : {".idx", ".sub"})
    if (std::filesystem::exists(std::filesystem::path(S.File).replace_extension(Side)))
      std::filesystem::copy_file(std::filesystem::path(S.File).replace_extension(Side),
                                 std::filesystem::path(Source).replace_extension(Side));
  // No crop detection and no file-in-use check: the sources have no bars and are written before
  // the run (both would double the tools' starts).
  const std::string Settings = std::string("Crop1\r\nifinuse\r\nFullAuto\r\nselfexit\r\n") +
                               (Row.Subtitles ? "AlwaysSubs\r\n" : "") + (Row.Captions ? "ClosedCaption\r\n" : "");
  std::string Profile;
  if (Row.Preset[0]) {
    qvtest::TTestDevice Device;
    Device.Name = "Table Device";
    Device.Preset = Row.Preset;
    Device.Screen = DvdFrame(Row.Preset) ? "720x480" : "320x240";
    Device.VideoRate = DvdFrame(Row.Preset) ? "5000" : "800";
    Device.FrameRate = std::to_string(Spec.Rate);
    qvtest::WriteTestDeviceProfile(Work, Out, Device);
    Profile = "Profile:Test\r\n";
  }
  std::string Output;
  int Exit = 0;
  qvtest::TSyncMarks Expected = S.Marks;
  int SourcePictures = S.Distinct;
  if (!Row.Trimmed) {
    WriteBytes(Work + "settings.txt", Profile + Settings);
    Exit = RunProgram(Source, Output);
  } else {
    // A trim is set in the preview window, which a headless run has not: the program keeps its
    // source queue at close ("Save state on close") and takes it back at start ("Load state on
    // startup"), trims included. A first run queues (and converts) the whole clip and keeps the
    // queue; its row is trimmed to 2 s .. 8 s and marked to convert, and a second run on the
    // same clip (queued already: the kept row is the one) converts the trim.
    WriteBytes(Work + "settings.txt", Profile + "Savestate\r\n" + Settings);
    Exit = RunProgram(Source, Output);
    ASSERT_EQ(Exit, 0) << "the run that keeps the queue\n" << Output;
    for (const std::string& F : MadeFiles(Source)) std::filesystem::remove(F);
    std::vector<std::vector<String>> Kept;
    String Why;
    ASSERT_TRUE(ParseGridStream(ReadBytes(Work + "laststate_queue.state"), Kept, Why)) << Why;
    ASSERT_GE(Kept.size(), 2u) << "the kept queue holds the clip";
    std::vector<String>& Clip = Kept[1];
    ASSERT_GT(Clip.size(), static_cast<std::size_t>(scConvertSeconds));
    Clip[scTrimStart] = "2";
    Clip[scTrimEnd] = "8";
    Clip[scConvertSeconds] = "6";
    Clip[scDuration] = "0:00:06";
    Clip[scConvert] = "Yes";
    std::vector<String> Cells;
    for (const auto& R : Kept) {
      ASSERT_EQ(R.size(), Kept[0].size()) << "a kept row of another width";
      Cells.insert(Cells.end(), R.begin(), R.end());
    }
    WriteBytes(Work + "laststate_queue.state", GridStreamBytes(static_cast<int>(Kept[0].size()), static_cast<int>(Kept.size()), Cells));
    WriteBytes(Work + "settings.txt", Profile + "Loadstate\r\n" + Settings);
    Exit = RunProgram(Source, Output);
    Expected = TrimmedMarks(S.File, 2, 8, Dir);
    SourcePictures = SourcePictures * 6 / 10;
  }

  // The verdict, as a viewer sees the file.
  std::vector<std::string> Faults;
  auto Check = [&Faults](const ::testing::AssertionResult& R) {
    if (!R) Faults.push_back(R.message());
  };
  std::ostringstream Facts;
  if (Exit != 0) Faults.push_back("the program ended with " + std::to_string(Exit));
  const std::vector<std::string> Made = MadeFiles(Source);
  if (Made.size() != 1) Faults.push_back(std::to_string(Made.size()) + " files made");
  if (Made.size() == 1) {
    const std::string File = Made[0];
    const qvtest::TMediaFacts F = qvtest::ReadMediaFacts(File);
    Facts << std::filesystem::path(File).filename().string() << ": " << F.Format << " " << F.VideoCodec << " " << F.Width
          << "x" << F.Height << " " << F.AudioCodec << ", " << F.Duration << " s";
    if (!F.HasVideo) Faults.push_back("no pictures");
    if (!F.HasAudio) Faults.push_back("no sound");
    if (F.HasVideo && F.HasAudio) {
      const qvtest::TSyncMarks Marks = qvtest::ReadSyncMarks(File, BarsCrop(File, F));
      Check(qvtest::ShowsMarksOf(Marks, Expected, 0.5));
      const qvtest::TPictureCount Pictures = qvtest::CountPictures(File);
      Facts << ", " << Pictures.Distinct << " of " << Pictures.Decoded << " pictures distinct";
      if (Pictures.Distinct < 0.8 * std::min(SourcePictures, Pictures.Decoded))
        Faults.push_back("pictures lost or standing still: " + std::to_string(Pictures.Distinct) + " distinct of " +
                         std::to_string(Pictures.Decoded) + ", the source shows " + std::to_string(SourcePictures));
      const TShownShape Shown = ShownShape(File, F);
      Facts << ", shown " << Shown.Picture << ":1 in a frame of " << Shown.Frame << ":1";
      const double Shape = Row.Shape > 0 ? Row.Shape : S.Shape;
      if (std::fabs(Shown.Picture / Shape - 1) > Row.ShapeSlack)
        Faults.push_back("the picture is shown at " + std::to_string(Shown.Picture) + ":1, not at " +
                         std::to_string(Shape) + ":1");
      if (Spec.Turn == 90 && !DvdFrame(Row.Preset) && Row.Shape == 0 && !(Shown.Frame < 1))
        Faults.push_back("the frame of a quarter-turned source is shown " + std::to_string(Shown.Frame) + ":1, not portrait");
      std::string Why;
      if (Spec.Turn && !ShowsUpright(File, (Marks.Flashes.empty() ? 0 : Marks.Flashes[0]) + 0.5, &Why))
        Faults.push_back(Why);
      // The subtitle shows from its start to its end, within a tenth of a second, and not before
      // or after.
      if (Row.Subtitles || Row.Captions) {
        const std::string Crop = BarsCrop(File, F);
        // Between two pictures' times, so that the output and the source show the same picture;
        // in a trim's output, as long after its start.
        const double Trim = Row.Trimmed ? 2 : 0;
        for (const double At : {SubtitleFrom - 0.08, SubtitleFrom + 0.08, SubtitleTo - 0.08, SubtitleTo + 0.08}) {
          const bool Shown = At > SubtitleFrom && At < SubtitleTo;
          const int Lit = LitInLowQuarter(File, Crop, At - Trim);
          Facts << ", " << Lit << " pixels lit low at " << At << " s";
          if (!(Shown ? Lit > 30 : Lit >= 0 && Lit < 5))
            Faults.push_back(std::string("the subtitle is ") + (Shown ? "not " : "") + "shown at " + std::to_string(At) + " s");
        }
      }
    }
  }
  std::string Text;
  for (const std::string& F : Faults) Text += (Text.empty() ? "" : "; ") + F;
  std::printf("[ ROW      ] %s: %s (%s)%s%s\n", Row.Name, Faults.empty() ? "right" : "WRONG", Facts.str().c_str(),
              Text.empty() ? "" : ": ", Text.c_str());
  EXPECT_TRUE(Faults.empty()) << Text << "\n" << Output.substr(Output.size() > 4000 ? Output.size() - 4000 : 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, SourceKindsRealProgram, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<TRow>& Info) { return std::string(Info.param.Name); });
