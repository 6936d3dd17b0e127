// Small shell helpers of the tests that run the installed tools (ffmpeg to make clips, ffprobe
// to read what a conversion wrote): a file name quoted for the shell whatever bytes it holds,
// the standard output of a command, where a program is on PATH (and a PATH without one), and
// what ffprobe says of a file.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>

#include "platform/os/ToolLinks.h"

namespace qvtest {

// S as one shell word: inside single quotes, each quote written as '\''.
inline std::string ShellQuoted(const std::string& S)
{
  std::string Q = "'";
  for (char C : S) Q += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Q + "'";
}

// Runs Command through the shell: what it writes on its standard output goes into Out; its exit
// status, or -1 when it could not be started or did not exit by itself.
inline int RunCommand(const std::string& Command, std::string& Out)
{
  Out.clear();
  FILE* P = popen(Command.c_str(), "r");
  if (!P) return -1;
  char Buffer[4096];
  size_t N;
  while ((N = fread(Buffer, 1, sizeof Buffer, P)) > 0) Out.append(Buffer, N);
  const int Status = pclose(P);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// Everything Command writes on its standard output (empty when it cannot be started).
inline std::string CommandOutput(const std::string& Command)
{
  std::string Out;
  RunCommand(Command, Out);
  return Out;
}

// The full path of Name on PATH, empty when it is not installed.
inline std::string ProgramOnPath(const char* Name)
{
  const char* Path = getenv("PATH");
  return qv::os::FindProgramOnPath(Name, Path ? Path : "");
}

inline bool IsInstalled(const char* Name) { return !ProgramOnPath(Name).empty(); }

// Bin (made if need be) as a folder of links to every program of the system's folders but the
// one named Left: a PATH on which that one tool is missing. Answers Bin.
inline std::string ProgramsWithout(const std::string& Bin, const std::string& Left)
{
  std::filesystem::create_directories(Bin);
  for (const char* Folder : {"/usr/local/bin", "/usr/bin", "/bin"}) {
    std::error_code Ec;
    for (const auto& E : std::filesystem::directory_iterator(Folder, Ec)) {
      const std::string Name = E.path().filename().string();
      if (Name == Left || std::filesystem::exists(std::filesystem::symlink_status(Bin + Name))) continue;
      std::filesystem::create_symlink(E.path(), Bin + Name, Ec);
    }
  }
  return Bin;
}

// The first of Names that is not installed, or nullptr when all are.
inline const char* FirstMissingProgram(std::initializer_list<const char*> Names)
{
  for (const char* Name : Names)
    if (ProgramOnPath(Name).empty()) return Name;
  return nullptr;
}

// What ffprobe says of File: the StreamEntries ("codec_name,width,height") of its first video
// stream that is no cover picture and of its first audio stream, as "video.KEY" and "audio.KEY",
// and the FormatEntries ("format_name:format_tags=major_brand") under their own names, tags as
// "TAG:NAME". Empty when ffprobe cannot read the file.
inline std::map<std::string, std::string> ProbeFirstStreams(const std::string& File, const std::string& StreamEntries,
                                                            const std::string& FormatEntries)
{
  std::istringstream In(CommandOutput("ffprobe -v error -show_entries stream=codec_type," + StreamEntries +
                                      ":stream_disposition=attached_pic:format=" + FormatEntries + " -of default " +
                                      ShellQuoted(File)));
  std::map<std::string, std::string> Facts, Stream;
  bool InStream = false;
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line == "[STREAM]") {
      InStream = true;
      Stream.clear();
      continue;
    }
    if (Line == "[/STREAM]") {
      InStream = false;
      const std::string Kind = Stream["codec_type"];
      const bool Cover = Stream["DISPOSITION:attached_pic"] == "1";
      if ((Kind == "video" && !Cover) || Kind == "audio")
        if (!Facts.count(Kind + ".codec_type"))
          for (const auto& [K, V] : Stream) Facts[Kind + "." + K] = V;
      continue;
    }
    const std::size_t Eq = Line.find('=');
    if (Eq == std::string::npos) continue;
    (InStream ? Stream : Facts)[Line.substr(0, Eq)] = Line.substr(Eq + 1);
  }
  return Facts;
}

}  // namespace qvtest
