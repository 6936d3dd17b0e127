// DVD folders of one PAL title, made at test time by dvdauthor, as home discs are made, of a
// program stream of any multiplexer or of one of ffmpeg's DVD target: testsrc2 pictures at 720x576 and a 440 Hz tone in AC-3, each as long as asked
// (ffmpeg's DVD muxer under dvdauthor ends a title's sound where its own source ends, so a title
// whose sound ends before its pictures is one with a shorter tone).
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/ShellCommands.h"

namespace qvtest {

// Makes of the DVD program stream Mpg (a PAL one, of any multiplexer) the folder Folder of one
// title, chaptered by Chapters (dvdauthor's "-c 0,4,8"; "" for one chapter). Folder where it was
// made, else "" and Log says what dvdauthor printed.
inline std::string AuthorPalDvdTitle(const std::string& Mpg, const std::string& Folder, const std::string& Chapters,
                                     std::string& Log)
{
  Log = CommandOutput("VIDEO_FORMAT=PAL dvdauthor -o " + ShellQuoted(Folder) + " -t " + Chapters + " " + ShellQuoted(Mpg) +
                      " 2>&1");
  Log += CommandOutput("VIDEO_FORMAT=PAL dvdauthor -o " + ShellQuoted(Folder) + " -T 2>&1");
  return std::filesystem::exists(Folder + "/VIDEO_TS/VTS_01_1.VOB") ? Folder : std::string();
}

// Makes the program stream Mpg (Pictures and Sound seconds; EncoderOptions such as
// "-b:v 6000k -aspect 4:3" after "-target pal-dvd") and of it the folder Folder, chaptered by
// Chapters (dvdauthor's "-c 0,4,8"; "" for one chapter). Folder where it was made, else "" and
// Log says what the tools printed.
inline std::string MakePalDvdTitle(const std::string& Mpg, const std::string& Folder, double Pictures, double Sound,
                                   const std::string& EncoderOptions, const std::string& Chapters, std::string& Log)
{
  Log = CommandOutput("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=720x576:rate=25:duration=" +
                      std::to_string(Pictures) + " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" +
                      std::to_string(Sound) + " -target pal-dvd " + EncoderOptions + " -c:a ac3 -ac 2 " + ShellQuoted(Mpg) +
                      " 2>&1");
  std::string Authored;
  const std::string Made = AuthorPalDvdTitle(Mpg, Folder, Chapters, Authored);
  Log += Authored;
  return Made;
}

}  // namespace qvtest
