// What a viewer gets from a converted file, read with ffprobe and ffmpeg, and the checks every
// real conversion test makes on it: the streams' start times and the file's length, the sound's
// channels, peak level and end against the pictures', the picture's size, display aspect and
// H.264 profile, and whether a square in the source's middle is still square. Each check
// returns a gtest assertion result that names what it saw.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/ShellCommands.h"

namespace qvtest {

struct TMediaFacts {
  std::string Format;
  double FormatStart = NAN;   // the container's own start (an MPEG program stream's preload)
  double Duration = NAN;
  bool HasVideo = false, HasAudio = false;
  std::string VideoCodec, AudioCodec, Profile;
  int Width = 0, Height = 0, Level = 0, BFrames = 0;
  double SampleAspect = 1;    // 1 when the file gives none
  double FrameRate = 0;
  double VideoStart = NAN, AudioStart = NAN;
  int Channels = 0;
  double PeakDb = NAN;        // the sound's highest sample, dBFS (0 is full scale)
};

inline double Ratio(const std::string& Text)
{
  const std::size_t Colon = Text.find_first_of(":/");
  if (Colon == std::string::npos) return std::atof(Text.c_str());
  const double D = std::atof(Text.c_str() + Colon + 1);
  return D > 0 ? std::atof(Text.c_str()) / D : 0;
}

// The highest sample of File's first sound stream in dBFS, over its first Seconds (all of it
// when 0); NAN when there is none.
inline double PeakDbOf(const std::string& File, double Seconds = 0)
{
  const std::string Until = Seconds > 0 ? " -t " + std::to_string(Seconds) : std::string();
  const std::string Out = CommandOutput("ffmpeg -nostdin -hide_banner -i " + ShellQuoted(File) + Until +
                                        " -map 0:a:0 -af volumedetect -f null - 2>&1");
  const std::size_t At = Out.find("max_volume:");
  return At == std::string::npos ? NAN : std::atof(Out.c_str() + At + 11);
}

// The power of the tone of Hz in File's first sound stream, decoded to mono at 8000 Hz
// (Goertzel's filter over the whole stream): two tones of a few hundred hertz apart told apart
// where a filter's level cannot.
inline double TonePower(const std::string& File, int Hz)
{
  const std::string Pcm = CommandOutput("ffmpeg -nostdin -v error -i " + ShellQuoted(File) +
                                        " -map 0:a:0 -ac 1 -ar 8000 -f s16le - 2>/dev/null");
  const double Coefficient = 2 * std::cos(2 * M_PI * Hz / 8000.0);
  double S1 = 0, S2 = 0;
  for (std::size_t I = 0; I + 1 < Pcm.size(); I += 2) {
    const auto Sample = static_cast<std::int16_t>(static_cast<unsigned char>(Pcm[I]) | (static_cast<unsigned char>(Pcm[I + 1]) << 8));
    const double S0 = Sample + Coefficient * S1 - S2;
    S2 = S1;
    S1 = S0;
  }
  return S1 * S1 + S2 * S2 - Coefficient * S1 * S2;
}

// The mean level of File's first sound stream in dBFS, through the audio filters Filters when
// given (two "highpass=f=1500" take a tone of 300 Hz down by some 50 dB); NAN when there is none.
inline double MeanDbOf(const std::string& File, const std::string& Filters = "")
{
  const std::string Out = CommandOutput("ffmpeg -nostdin -hide_banner -i " + ShellQuoted(File) + " -map 0:a:0 -af " +
                                        ShellQuoted(Filters.empty() ? "volumedetect" : Filters + ",volumedetect") +
                                        " -f null - 2>&1");
  const std::size_t At = Out.find("mean_volume:");
  return At == std::string::npos ? NAN : std::atof(Out.c_str() + At + 12);
}

// ffprobe's "key=value" lines of the first video stream that is no cover picture and of the
// first audio stream; ffmpeg's volumedetect for the peak.
inline TMediaFacts ReadMediaFacts(const std::string& File)
{
  TMediaFacts F;
  std::istringstream In(CommandOutput(
      "ffprobe -v error -show_entries stream=codec_type,codec_name,profile,level,width,height,sample_aspect_ratio,"
      "avg_frame_rate,has_b_frames,start_time,channels:stream_disposition=attached_pic:format=format_name,start_time,"
      "duration -of default " + ShellQuoted(File)));
  std::string Line, Kind;
  std::map<std::string, std::string> S;
  auto Store = [&]() {
    if (S["DISPOSITION:attached_pic"] == "1") return;
    if (S["codec_type"] == "video" && !F.HasVideo) {
      F.HasVideo = true;
      F.VideoCodec = S["codec_name"];
      F.Profile = S["profile"];
      F.Level = std::atoi(S["level"].c_str());
      F.Width = std::atoi(S["width"].c_str());
      F.Height = std::atoi(S["height"].c_str());
      F.BFrames = std::atoi(S["has_b_frames"].c_str());
      const double Sar = Ratio(S["sample_aspect_ratio"]);
      F.SampleAspect = Sar > 0 ? Sar : 1;
      F.FrameRate = Ratio(S["avg_frame_rate"]);
      F.VideoStart = S["start_time"] == "N/A" || S["start_time"].empty() ? NAN : std::atof(S["start_time"].c_str());
    } else if (S["codec_type"] == "audio" && !F.HasAudio) {
      F.HasAudio = true;
      F.AudioCodec = S["codec_name"];
      F.Channels = std::atoi(S["channels"].c_str());
      F.AudioStart = S["start_time"] == "N/A" || S["start_time"].empty() ? NAN : std::atof(S["start_time"].c_str());
    }
  };
  bool InStream = false;
  while (std::getline(In, Line)) {
    if (Line == "[STREAM]") {
      InStream = true;
      S.clear();
    } else if (Line == "[/STREAM]") {
      InStream = false;
      Store();
    } else if (const std::size_t Eq = Line.find('='); Eq != std::string::npos) {
      const std::string Key = Line.substr(0, Eq), Value = Line.substr(Eq + 1);
      if (InStream)
        S[Key] = Value;
      else if (Key == "format_name")
        F.Format = Value;
      else if (Key == "start_time")
        F.FormatStart = std::atof(Value.c_str());
      else if (Key == "duration")
        F.Duration = std::atof(Value.c_str());
    }
  }
  if (F.HasAudio) F.PeakDb = PeakDbOf(File);
  return F;
}

// Both streams start within one picture of the file's beginning; at least 50 ms, one frame of
// the sound encoders (WMA's 2048 samples at 44.1 kHz are 46 ms: ASF shows the encoder's priming
// frame at 0 and the first picture that much later, in step with the sound it belongs to). An
// MPEG program stream starts its clock at its muxer's preload: its streams are measured from
// there.
inline ::testing::AssertionResult StartTogether(const TMediaFacts& F)
{
  const double Frame = F.FrameRate > 0 ? std::max(1 / F.FrameRate, 0.05) : 0.05;
  const double Zero = F.Format == "mpeg" && !std::isnan(F.FormatStart) ? F.FormatStart : 0;
  for (auto [Name, Start, Present] : {std::tuple{"video", F.VideoStart, F.HasVideo}, {"audio", F.AudioStart, F.HasAudio}}) {
    if (!Present) continue;
    if (std::isnan(Start) || std::fabs(Start - Zero) > Frame + 1e-3)
      return ::testing::AssertionFailure() << Name << " starts at " << Start << " s, the file at " << Zero << " s";
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult LastsAbout(const TMediaFacts& F, double Seconds, double Tolerance = 0.2)
{
  if (std::isnan(F.Duration) || std::fabs(F.Duration - Seconds) > Tolerance)
    return ::testing::AssertionFailure() << "lasts " << F.Duration << " s, not " << Seconds << " s";
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult PeakBelowFullScale(const TMediaFacts& F)
{
  if (std::isnan(F.PeakDb) || F.PeakDb >= -0.05)
    return ::testing::AssertionFailure() << "sound peaks at " << F.PeakDb << " dBFS";
  return ::testing::AssertionSuccess();
}

// The picture fits a screen of "WxH".
inline ::testing::AssertionResult FitsScreen(const TMediaFacts& F, const std::string& Screen)
{
  const int W = std::atoi(Screen.c_str());
  const int H = std::atoi(Screen.c_str() + Screen.find('x') + 1);
  if (F.Width <= 0 || F.Height <= 0 || F.Width > W || F.Height > H)
    return ::testing::AssertionFailure() << F.Width << "x" << F.Height << " on a " << Screen << " screen";
  return ::testing::AssertionSuccess();
}

// The picture is shown at the source's shape, within Tolerance (5 %).
inline ::testing::AssertionResult KeepsAspect(const TMediaFacts& F, double SourceAspect, double Tolerance = 0.05)
{
  const double Shown = F.Height > 0 ? F.Width * F.SampleAspect / F.Height : 0;
  if (std::fabs(Shown / SourceAspect - 1) > Tolerance)
    return ::testing::AssertionFailure() << "shown at " << Shown << ":1 (" << F.Width << "x" << F.Height
                                         << ", pixel aspect " << F.SampleAspect << "), the source is "
                                         << SourceAspect << ":1";
  return ::testing::AssertionSuccess();
}

// The picture inside the black bars of File's first picture, as stored (a track's turn not
// applied), in a frame of FrameW x FrameH: the box from the first to the last row and column
// whose mean brightness is above 12 of 255 (a bar is 0; a test picture must be lit at its edges).
// Bars stand at two opposite sides: a box short of the frame on both axes is a dark picture's
// content, and gives 0 x 0, as does a picture that cannot be decoded or is black.
struct TLitBox {
  int Width = 0, Height = 0;
};
inline TLitBox LitBox(const std::string& File, int FrameW, int FrameH)
{
  TLitBox Box;
  if (FrameW <= 0 || FrameH <= 0) return Box;
  const std::string Grey = CommandOutput("ffmpeg -nostdin -v error -noautorotate -i " + ShellQuoted(File) +
                                         " -map 0:v:0 -frames:v 1 -f rawvideo -pix_fmt gray - 2>/dev/null");
  if (Grey.size() != static_cast<std::size_t>(FrameW) * FrameH) return Box;
  auto Lit = [&](int From, int Count, int Step) {
    double Sum = 0;
    for (int I = 0; I < Count; ++I) Sum += static_cast<unsigned char>(Grey[static_cast<std::size_t>(From + I * Step)]);
    return Sum / Count > 12;
  };
  int Top = -1, Bottom = -1, Left = -1, Right = -1;
  for (int Y = 0; Y < FrameH; ++Y)
    if (Lit(Y * FrameW, FrameW, 1)) {
      if (Top < 0) Top = Y;
      Bottom = Y;
    }
  for (int X = 0; X < FrameW; ++X)
    if (Lit(X, FrameH, FrameW)) {
      if (Left < 0) Left = X;
      Right = X;
    }
  if (Top < 0 || Left < 0) return Box;
  const int Width = Right - Left + 1, Height = Bottom - Top + 1;
  if (Width < FrameW - 2 && Height < FrameH - 2) return Box;
  Box.Width = Width;
  Box.Height = Height;
  return Box;
}

// F (File's facts) with the size of the picture inside its black bars (LitBox); F as it is
// where no box is found.
inline TMediaFacts PictureInBars(const std::string& File, const TMediaFacts& F)
{
  const TLitBox Box = LitBox(File, F.Width, F.Height);
  TMediaFacts In = F;
  if (Box.Width > 0 && Box.Height > 0) {
    In.Width = Box.Width;
    In.Height = Box.Height;
  }
  return In;
}

// Where File's first stream of Kind ("v" or "a") starts and ends: the earliest of its packets'
// times, and the latest of them plus their durations, in seconds; NAN each when it has none.
inline std::pair<double, double> StreamSpan(const std::string& File, const char* Kind)
{
  std::istringstream In(CommandOutput("ffprobe -v error -select_streams " + std::string(Kind) +
                                      ":0 -show_entries packet=pts_time,duration_time -of csv=p=0 " + ShellQuoted(File)));
  double Start = NAN, End = NAN;
  std::string Line;
  while (std::getline(In, Line)) {
    const std::size_t Comma = Line.find(',');
    if (Comma == std::string::npos || Line.compare(0, Comma, "N/A") == 0) continue;
    const double At = std::atof(Line.c_str()), T = At + std::atof(Line.c_str() + Comma + 1);
    if (std::isnan(Start) || At < Start) Start = At;
    if (std::isnan(End) || T > End) End = T;
  }
  return {Start, End};
}
inline double StreamStart(const std::string& File, const char* Kind) { return StreamSpan(File, Kind).first; }
inline double StreamEnd(const std::string& File, const char* Kind) { return StreamSpan(File, Kind).second; }

// The first video stream's pictures follow each other at Rate a second, none missing: sorted by
// the times a player shows them at (the decoded pictures' times: a program stream's packets carry
// a time only where one starts a packet of the stream), no step between two is over one and a half
// frame durations (a picture left out, or a hole where a player holds the last picture), and they
// cover Seconds within 0.2 s.
inline ::testing::AssertionResult PicturesEvenlyTimed(const std::string& File, double Rate, double Seconds)
{
  std::istringstream In(CommandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                      "frame=best_effort_timestamp_time -of csv=p=0 " + ShellQuoted(File)));
  std::vector<double> Times;
  std::string Line;
  while (std::getline(In, Line))
    if (!Line.empty() && (std::isdigit(static_cast<unsigned char>(Line[0])) || Line[0] == '-'))
      Times.push_back(std::atof(Line.c_str()));
  if (Times.size() < 2) return ::testing::AssertionFailure() << Times.size() << " pictures with a time";
  std::sort(Times.begin(), Times.end());
  double Widest = 0, At = 0;
  for (std::size_t I = 1; I < Times.size(); ++I)
    if (Times[I] - Times[I - 1] > Widest) {
      Widest = Times[I] - Times[I - 1];
      At = Times[I - 1] - Times.front();
    }
  const double Covered = Times.back() - Times.front() + 1 / Rate;
  if (Widest > 1.5 / Rate || std::fabs(Covered - Seconds) > 0.2)
    return ::testing::AssertionFailure() << Times.size() << " pictures over " << Covered << " s, not " << Seconds
                                         << " s at " << Rate << " a second; the widest step is " << Widest << " s, "
                                         << At << " s in";
  return ::testing::AssertionSuccess();
}

// The first sound stream's packets, in the order a player reads them, each start where the one
// before ends (within a millisecond): none read with another's time (a step back, or two at
// one time, where the sound skips), none left out.
inline ::testing::AssertionResult SoundEvenlyTimed(const std::string& File)
{
  std::istringstream In(CommandOutput("ffprobe -v error -select_streams a:0 -show_entries packet=pts_time,duration_time "
                                      "-of csv=p=0 " + ShellQuoted(File)));
  std::vector<std::pair<double, double>> Packets;
  std::string Line;
  while (std::getline(In, Line)) {
    const std::size_t Comma = Line.find(',');
    if (Comma == std::string::npos || !std::isdigit(static_cast<unsigned char>(Line[0]))) continue;
    Packets.emplace_back(std::atof(Line.c_str()), std::atof(Line.c_str() + Comma + 1));
  }
  if (Packets.size() < 2) return ::testing::AssertionFailure() << Packets.size() << " sound packets with a time";
  for (std::size_t I = 1; I < Packets.size(); ++I) {
    const double Expected = Packets[I - 1].first + Packets[I - 1].second;
    if (std::fabs(Packets[I].first - Expected) > 0.001)
      return ::testing::AssertionFailure() << "sound packet " << I << " of " << Packets.size() << " is read at "
                                           << Packets[I].first << " s, the one before at " << Packets[I - 1].first
                                           << " s for " << Packets[I - 1].second << " s";
  }
  return ::testing::AssertionSuccess();
}

// The sound lasts as long as the pictures, within Tolerance seconds, and decodes whole: a last
// frame cut short makes the decoder complain (and can sound as a click).
inline ::testing::AssertionResult SoundEndsWithPictures(const std::string& File, double Tolerance = 0.2)
{
  const double Pictures = StreamEnd(File, "v"), Sound = StreamEnd(File, "a");
  if (std::isnan(Pictures) || std::isnan(Sound) || std::fabs(Sound - Pictures) > Tolerance)
    return ::testing::AssertionFailure() << "the sound ends at " << Sound << " s, the pictures at " << Pictures << " s";
  const std::string Errors =
      CommandOutput("ffmpeg -nostdin -v error -i " + ShellQuoted(File) + " -map 0:a:0 -f null - 2>&1");
  if (!Errors.empty()) return ::testing::AssertionFailure() << "the sound decodes with errors: " << Errors;
  return ::testing::AssertionSuccess();
}

// A dark square in the middle of the source, framed in white, is shown square: in the picture
// decoded at Seconds, the dark run through the frame's centre is as wide (times the pixel aspect)
// as it is tall, within 4 %. A picture stretched to fill a frame of another shape fails.
inline ::testing::AssertionResult ShowsSquareSquare(const std::string& File, const TMediaFacts& F, double Seconds)
{
  if (F.Width <= 0 || F.Height <= 0) return ::testing::AssertionFailure() << "no picture size";
  // Decoded from the start: a stream with one key picture has none to seek to.
  const std::string Grey = CommandOutput("ffmpeg -nostdin -v error -i " + ShellQuoted(File) + " -ss " +
                                         std::to_string(Seconds) + " -map 0:v:0 -frames:v 1 -f rawvideo -pix_fmt gray -");
  if (Grey.size() != static_cast<std::size_t>(F.Width) * F.Height)
    return ::testing::AssertionFailure() << "decoded " << Grey.size() << " bytes, not one " << F.Width << "x"
                                         << F.Height << " grey picture";
  auto Dark = [&](int X, int Y) { return static_cast<unsigned char>(Grey[static_cast<std::size_t>(Y) * F.Width + X]) < 128; };
  const int Cx = F.Width / 2, Cy = F.Height / 2;
  if (!Dark(Cx, Cy)) return ::testing::AssertionFailure() << "the middle of the picture is not dark";
  int Left = Cx, Right = Cx, Top = Cy, Bottom = Cy;
  while (Left > 0 && Dark(Left - 1, Cy)) --Left;
  while (Right + 1 < F.Width && Dark(Right + 1, Cy)) ++Right;
  while (Top > 0 && Dark(Cx, Top - 1)) --Top;
  while (Bottom + 1 < F.Height && Dark(Cx, Bottom + 1)) ++Bottom;
  const double Wide = (Right - Left + 1) * F.SampleAspect, High = Bottom - Top + 1;
  if (Left == 0 || Top == 0 || Right + 1 == F.Width || Bottom + 1 == F.Height || std::fabs(Wide / High - 1) > 0.04)
    return ::testing::AssertionFailure() << "the square shows " << Wide << " wide and " << High << " high (" << Right - Left + 1
                                         << "x" << High << " pixels of aspect " << F.SampleAspect << " in a "
                                         << F.Width << "x" << F.Height << " picture)";
  return ::testing::AssertionSuccess();
}

}  // namespace qvtest
