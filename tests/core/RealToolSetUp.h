// The work folder as the program sets its tools up for a real conversion, for the tests that
// convert with the system's tools: "mplayer.exe" links the system's mplayer, the encoder names
// link the tool adapter, the fallback tool counts as present, and mplayer plays to a null sound
// output (a test machine may have no sound device).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/MainForm.h"
#include "platform/os/ToolLinks.h"
#include "tests/support/ShellCommands.h"

namespace qvtest {

// The first of mplayer, mencoder, ffmpeg and ffprobe that is not installed ("" when all are);
// with all of them, the work folder's tools are set up and Home (the test's $HOME) gets the
// player's configuration.
inline std::string ProvideRealTools(const std::string& WorkFolder, const std::string& Home)
{
  for (const char* Tool : {"mplayer", "mencoder", "ffmpeg", "ffprobe"})
    if (ProgramOnPath(Tool).empty()) return Tool;
  std::filesystem::create_directories(WorkFolder + "temp");
  const char* Path = std::getenv("PATH");
  qv::os::ProvideToolLinks(WorkFolder, Path ? Path : "", QV_TOOL_ADAPTER);
  FfmpegAddonPresent = true;
  std::filesystem::create_directories(Home + "/.mplayer");
  std::ofstream(Home + "/.mplayer/config") << "ao=null\nlirc=no\n";
  return std::string();
}

}  // namespace qvtest
