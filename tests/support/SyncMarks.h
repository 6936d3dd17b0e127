// Sync marks: a source made by ffmpeg at test time whose every whole second starts with white
// pictures (two, so that a change of picture rate keeps one) and a beep together; the pictures
// between are ffmpeg's moving test pattern, the sound between a quiet low tone (no silence that
// a speech codec would leave out). What a viewer gets of such a file after a conversion: when
// the white pictures show, when each beep starts, and when the pictures and the sound end, laid
// out as a player lays out the streams, from the file's start (ffmpeg reads the times from its
// first packet, an MPEG program stream's muxer preload included). Pictures and sound are in step
// where each white picture comes with its beep.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ShellCommands.h"

namespace qvtest {

// ffmpeg's inputs of a marked source of Seconds at Rate pictures a second, 160x120, with mono
// sound at 48 kHz; the caller adds the codecs and the file.
inline std::string SyncMarkedInputs(int Seconds, int Rate)
{
  const std::string R = std::to_string(Rate), S = std::to_string(Seconds);
  return "-f lavfi -i \"testsrc2=s=160x120:r=" + R + ":d=" + S + ",drawbox=c=white:t=fill:enable='lt(mod(n\\," + R +
         ")\\,2)'\" -f lavfi -i \"aevalsrc='0.02*sin(2*PI*200*t)+if(lt(mod(t\\,1)\\,0.1)\\,0.5*sin(2*PI*1000*t)\\,0)':s=48000:d=" +
         S + "\" ";
}

struct TSyncMarks {
  std::vector<double> Flashes;  // when each white picture first shows
  std::vector<double> Beeps;    // when each beep starts
  double PicturesEnd = NAN;     // the end of the last picture (its time plus the step before it)
  double SoundEnd = NAN;        // the end of the last sound frame
};

// The marks in File's first picture stream and first sound stream, from the file's start. Each
// picture goes through PictureFilter first when one is given (a crop to the picture inside the
// black bars of a frame of another shape, whose white pictures are white only inside them).
inline TSyncMarks ReadSyncMarks(const std::string& File, const std::string& PictureFilter = "")
{
  TSyncMarks M;
  // Every decoded picture's time and mean brightness: "frame:N pts:P pts_time:T" then the value.
  std::istringstream Pictures(CommandOutput(
      "ffmpeg -nostdin -v error -i " + ShellQuoted(File) +
      " -map 0:v:0 -vf " + ShellQuoted((PictureFilter.empty() ? "" : PictureFilter + ",") +
                                         "signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-") +
      " -f null -"));
  std::vector<std::pair<double, double>> Seen;
  double At = NAN;
  for (std::string Line; std::getline(Pictures, Line);) {
    if (const std::size_t T = Line.find("pts_time:"); T != std::string::npos)
      At = std::atof(Line.c_str() + T + 9);
    else if (const std::size_t Y = Line.find("YAVG="); Y != std::string::npos && !std::isnan(At))
      Seen.emplace_back(At, std::atof(Line.c_str() + Y + 5));
  }
  std::sort(Seen.begin(), Seen.end());
  bool Bright = false;
  for (const auto& [T, Y] : Seen) {
    if (Y > 180 && !Bright) M.Flashes.push_back(T);
    Bright = Y > 180;
  }
  if (Seen.size() >= 2) {
    M.PicturesEnd = 2 * Seen.back().first - Seen[Seen.size() - 2].first;
  }
  // The sound laid out from the file's start (silence before a late one), its beeps where the
  // quiet ends, its end from the last frame's time and samples.
  std::istringstream Sound(CommandOutput(
      "ffmpeg -nostdin -hide_banner -i " + ShellQuoted(File) +
      " -map 0:a:0 -af aresample=async=1:first_pts=0,silencedetect=n=-20dB:d=0.3,ashowinfo -f null - 2>&1"));
  for (std::string Line; std::getline(Sound, Line);) {
    if (const std::size_t E = Line.find("silence_end: "); E != std::string::npos)
      M.Beeps.push_back(std::atof(Line.c_str() + E + 13));
    const std::size_t Pts = Line.find(" pts_time:"), Samples = Line.find(" nb_samples:"), Rate = Line.find(" rate:");
    if (Pts != std::string::npos && Samples != std::string::npos && Rate != std::string::npos) {
      const double R = std::atof(Line.c_str() + Rate + 6);
      if (R > 0) M.SoundEnd = std::atof(Line.c_str() + Pts + 10) + std::atof(Line.c_str() + Samples + 12) / R;
    }
  }
  return M;
}

// Out shows what a player shows of Source: as many white pictures and beeps, each where the
// source has it (within 0.1 s), each white picture as far from its beep as in the source (within
// StepSlack), the pictures and the sound each as long as the source's (within EndSlack). A change
// of picture rate shows a white picture up to one picture of each rate late, and the AVI and ASF
// writers keep the sound encoder's delay (some 0.06 s of MP3's): the default slack holds those,
// where a file that shows what the source hides is 0.4 s and more out of step.
inline ::testing::AssertionResult ShowsMarksOf(const TSyncMarks& Out, const TSyncMarks& Source, double EndSlack = 0.1,
                                               double StepSlack = 0.12)
{
  auto Fail = [](const std::string& What) { return ::testing::AssertionFailure() << What; };
  std::ostringstream Seen;
  Seen << " (flashes";
  for (double F : Out.Flashes) Seen << " " << F;
  Seen << "; beeps";
  for (double B : Out.Beeps) Seen << " " << B;
  Seen << "; pictures end " << Out.PicturesEnd << ", sound " << Out.SoundEnd << "; the source's pictures end "
       << Source.PicturesEnd << ", its sound " << Source.SoundEnd << ")";
  if (Source.Flashes.empty() || Source.Flashes.size() != Source.Beeps.size()) return Fail("the source has no marks" + Seen.str());
  if (Out.Flashes.size() != Source.Flashes.size() || Out.Beeps.size() != Source.Beeps.size())
    return Fail(std::to_string(Out.Flashes.size()) + " white pictures and " + std::to_string(Out.Beeps.size()) +
                " beeps, not " + std::to_string(Source.Flashes.size()) + Seen.str());
  for (std::size_t I = 0; I < Source.Flashes.size(); ++I) {
    if (std::fabs(Out.Flashes[I] - Source.Flashes[I]) > 0.1 || std::fabs(Out.Beeps[I] - Source.Beeps[I]) > 0.1)
      return Fail("mark " + std::to_string(I + 1) + " is not where the source has it" + Seen.str());
    const double Off = (Out.Flashes[I] - Out.Beeps[I]) - (Source.Flashes[I] - Source.Beeps[I]);
    if (std::fabs(Off) > StepSlack)
      return Fail("white picture " + std::to_string(I + 1) + " is " + std::to_string(Off) + " s off its beep" + Seen.str());
  }
  if (std::fabs(Out.PicturesEnd - Source.PicturesEnd) > EndSlack || std::fabs(Out.SoundEnd - Source.SoundEnd) > EndSlack)
    return Fail("the streams do not last what the source's do" + Seen.str());
  return ::testing::AssertionSuccess();
}

}  // namespace qvtest
