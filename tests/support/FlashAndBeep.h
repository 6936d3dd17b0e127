// When a test clip's one white picture shows and its one beep sounds, read from a file with the
// real ffmpeg at the times the file holds: the mark a real-tool test puts in a source to judge
// whether an output keeps its pictures and its sound in time.
#pragma once

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/support/ShellCommands.h"

namespace qvtest {

// ffmpeg's lines of one run over File's stream Map through Filters, times as the file holds them.
inline std::string FfmpegFilterLines(const std::string& File, const std::string& Map, const std::string& Filters)
{
  return CommandOutput("ffmpeg -nostdin -hide_banner -copyts -i " + ShellQuoted(File) + " -map " + Map + " " + Filters +
                       " -f null - 2>&1");
}

// When File first shows a picture brighter on average than Brightness (0-255), NAN when it never
// does.
inline double FlashTime(const std::string& File, double Brightness)
{
  std::istringstream Lines(FfmpegFilterLines(File, "0:v:0", "-vf signalstats,metadata=print:key=lavfi.signalstats.YAVG"));
  double T = NAN;
  for (std::string Line; std::getline(Lines, Line);) {
    if (const auto At = Line.find("pts_time:"); At != std::string::npos) T = std::atof(Line.c_str() + At + 9);
    if (const auto At = Line.find("YAVG="); At != std::string::npos && std::atof(Line.c_str() + At + 5) > Brightness)
      return T;
  }
  return NAN;
}

// When File's sound first beeps (the first end of a silence), NAN when it never does.
inline double BeepTime(const std::string& File)
{
  const std::string Lines = FfmpegFilterLines(File, "0:a:0", "-af silencedetect=n=-30dB:d=0.02");
  const auto At = Lines.find("silence_end: ");
  return At == std::string::npos ? NAN : std::atof(Lines.c_str() + At + 13);
}

}  // namespace qvtest
