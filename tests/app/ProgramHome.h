// The home of a whole-program test that runs the program in its own process: HOME and the XDG
// data and config folders under a folder of the test's, and the player's configuration there.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qvtest {

// HOME, XDG_DATA_HOME and XDG_CONFIG_HOME of this process under Home (ending in "/"): the
// program keeps its settings, work folder and history there, never in the user's own.
inline void UseHome(const std::string& Home)
{
  setenv("HOME", Home.c_str(), 1);
  setenv("XDG_DATA_HOME", (Home + ".local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (Home + ".config").c_str(), 1);
}

// The player's configuration in Home: no sound output (a test machine may have no sound
// device) and no remote control.
inline void WritePlayerConfig(const std::string& Home)
{
  std::filesystem::create_directories(Home + ".mplayer");
  std::ofstream(Home + ".mplayer/config", std::ios::binary) << "ao=null\nlirc=no\n";
}

}  // namespace qvtest
