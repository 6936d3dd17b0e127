// Sources whose times a converter must keep, made by ffmpeg at test time, and what a viewer gets
// of them: a sound that starts 2 s after the pictures, one that starts a second before them, a
// phone's variable picture rate (5 s at 30 pictures a second, then 5 s at 10), an AVI with
// dropped pictures (20 of every 50 kept, the others empty chunks as capture programs write
// them), with and without sound. The left half of every picture is as bright as 20 times the
// picture's own time in seconds, the right half moves; the sound is a tone. Small and short.
// The measures lay the streams out as a player does, from the file's start.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ShellCommands.h"

namespace qvtest {

enum TTimedSource { LateSound, EarlySound, VariableRate, DroppedPictures, DroppedPicturesNoSound, TimedSourceCount };

struct TTimedSourceFacts {
  const char* File;
  double Pictures;     // how long the pictures last (from the file's start)
  double Sound;        // where the sound ends; 0: no sound
  double Onset;        // where its tone starts
  double Length;       // the length identification gives
  int SourcePictures;  // distinct pictures in the source
  // When to compare the picture shown with the source's, and the source's time of the picture
  // that should show then (the last one before a gap).
  std::vector<std::pair<double, double>> Times;
};

// The early sound's pictures start a second into the file: the first one is shown from the
// start.
inline const TTimedSourceFacts& TimedSourceFacts(TTimedSource S)
{
  static const TTimedSourceFacts Facts[TimedSourceCount] = {
      {"late sound.mkv", 6.0, 6.0, 2.0, 6.0, 150, {{1.0, 1.0}, {5.0, 5.0}}},
      {"early sound.mkv", 6.0, 6.0, 0.0, 6.0, 125, {{0.5, 0.5}, {3.0, 3.0}}},
      {"phone.mp4", 10.0, 10.0, 0.0, 10.0, 200, {{2.0, 2.0}, {7.0, 7.0}, {9.5, 9.5}}},
      {"capture.avi", 6.8, 8.0, 0.0, 6.84, 80, {{2.5, 2.5}, {3.5, 2.76}, {6.5, 6.5}}},
      {"capture silent.avi", 6.8, 0.0, 0.0, 6.84, 80, {{2.5, 2.5}, {3.5, 2.76}, {6.5, 6.5}}},
  };
  return Facts[S];
}

// Makes every source in Folder (ending in "/").
inline void MakeTimedSources(const std::string& Folder)
{
  const auto Pictures = [](int Rate, int Seconds) {
    return "-f lavfi -i 'nullsrc=s=160x120:r=" + std::to_string(Rate) + ":d=" + std::to_string(Seconds) +
           ",geq=lum=if(lt(X\\,W/2)\\,T*20\\,mod(X*3+Y*5+N*11\\,256)):cb=128:cr=128,format=yuv420p' ";
  };
  const auto Tone = [](int Seconds) {
    return "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + std::to_string(Seconds) + " ";
  };
  const std::string Ff = "ffmpeg -nostdin -v error -y ";
  const auto Q = [&](TTimedSource S) { return ShellQuoted(Folder + TimedSourceFacts(S).File); };
  CommandOutput(Ff + Pictures(25, 6) + "-itsoffset 2 " + Tone(4) + "-map 0:v -map 1:a -c:v mpeg4 -q:v 4 -c:a mp3 -ac 2 " +
                Q(LateSound));
  CommandOutput(Ff + Tone(6) + "-itsoffset 1 " + Pictures(25, 5) + "-map 1:v -map 0:a -c:v mpeg4 -q:v 4 -c:a mp3 -ac 2 " +
                Q(EarlySound));
  CommandOutput(Ff + Pictures(30, 10) + Tone(10) +
                "-vf \"select='lt(n,150)+not(mod(n,3))',setpts='if(lt(N,150),N/30,5+(N-150)/10)/TB'\" "
                "-fps_mode vfr -c:v libx264 -preset ultrafast -c:a aac " + Q(VariableRate));
  // ffmpeg's AVI writer leaves an empty chunk for each picture left out of the steady rate.
  CommandOutput(Ff + Pictures(25, 8) + Tone(8) +
                "-vf \"select='lt(mod(n,50),20)'\" -fps_mode passthrough -c:v mpeg4 -q:v 4 -c:a mp3 -ac 2 " +
                Q(DroppedPictures));
  CommandOutput(Ff + "-i " + Q(DroppedPictures) + " -map 0:v -c copy " + Q(DroppedPicturesNoSound));
}

// Where the tone starts (the end of the silence at the file's start, 0 without one) and where
// the sound ends, as a player lays the sound out beside the pictures from the file's start.
struct TSoundTimes {
  double Onset = NAN, End = NAN;
};

inline TSoundTimes SoundTimes(const std::string& File)
{
  std::istringstream Lines(CommandOutput(
      "ffmpeg -nostdin -hide_banner -i " + ShellQuoted(File) +
      " -map 0:v:0 -map 0:a:0 -c:v copy -af aresample=async=1:first_pts=0,silencedetect=n=-30dB:d=0.05,ashowinfo"
      " -f null - 2>&1"));
  TSoundTimes T;
  bool Leading = false;
  for (std::string Line; std::getline(Lines, Line);) {
    if (const std::size_t At = Line.find("silence_start: "); At != std::string::npos && std::isnan(T.Onset)) {
      Leading = std::atof(Line.c_str() + At + 15) <= 0.05;
      if (!Leading) T.Onset = 0;
    } else if (const std::size_t End = Line.find("silence_end: "); End != std::string::npos && Leading) {
      T.Onset = std::atof(Line.c_str() + End + 13);
      Leading = false;
    }
    const std::size_t Pts = Line.find(" pts_time:"), Samples = Line.find(" nb_samples:"), Rate = Line.find(" rate:");
    if (Pts != std::string::npos && Samples != std::string::npos && Rate != std::string::npos) {
      const double R = std::atof(Line.c_str() + Rate + 6);
      if (R > 0) T.End = std::atof(Line.c_str() + Pts + 10) + std::atof(Line.c_str() + Samples + 12) / R;
    }
  }
  if (std::isnan(T.Onset) && !std::isnan(T.End)) T.Onset = 0;
  return T;
}

// The mean brightness of the left half of the picture shown at Seconds from the file's start.
inline double LeftBrightness(const std::string& File, double Seconds)
{
  const std::string Grey = CommandOutput("ffmpeg -nostdin -v error -i " + ShellQuoted(File) + " -ss " +
                                         std::to_string(Seconds) +
                                         " -map 0:v:0 -frames:v 1 -vf scale=16:8 -f rawvideo -pix_fmt gray -");
  if (Grey.size() != 128) return NAN;
  double Sum = 0;
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 1; X < 7; ++X) Sum += static_cast<unsigned char>(Grey[static_cast<std::size_t>(Y * 16 + X)]);
  return Sum / 48;
}

}  // namespace qvtest
