// A broadcast of many programs, made by ffmpeg at test time: each program one MPEG-2 picture
// stream and three MP2 sound tracks, in that order, PIDs from 256 on in the streams' order (the
// first program's pictures 256, its first sound track 257). The first program's first sound
// track is a tone of FirstHz, every other track one of OtherHz, so that the track heard tells
// which was taken. A few seconds, small pictures; the streams are encoded once and copied into
// every program.
#pragma once

#include <string>

#include "tests/support/ShellCommands.h"

namespace qvtest {

// The shell command that makes File (its messages on its standard output).
inline std::string ManyProgramBroadcastCommand(const std::string& File, int Programs, int FirstHz, int OtherHz,
                                               int Seconds = 3)
{
  const std::string Parts = ShellQuoted(File + ".parts.ts"), D = std::to_string(Seconds);
  std::string Maps, Listed;
  for (int P = 0; P < Programs; ++P) {
    Maps += P == 0 ? "-map 0:v -map 0:a:0 -map 0:a:1 -map 0:a:1 " : "-map 0:v -map 0:a:1 -map 0:a:1 -map 0:a:1 ";
    Listed += "-program title=p" + std::to_string(P + 1);
    for (int S = 4 * P; S < 4 * P + 4; ++S) Listed += ":st=" + std::to_string(S);
    Listed += " ";
  }
  return "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=d=" + D + ":s=160x120:r=25 -f lavfi -i sine=f=" +
         std::to_string(FirstHz) + ":d=" + D + ":sample_rate=48000 -f lavfi -i sine=f=" + std::to_string(OtherHz) +
         ":d=" + D + ":sample_rate=48000 -map 0 -map 1 -map 2 -c:v mpeg2video -b:v 100k -c:a mp2 -b:a 32k -ac 1 " +
         Parts + " 2>&1 && ffmpeg -nostdin -v error -y -i " + Parts + " " + Maps + "-c copy " + Listed +
         "-mpegts_start_pid 256 -f mpegts " + ShellQuoted(File) + " 2>&1; rm -f " + Parts;
}

}  // namespace qvtest
