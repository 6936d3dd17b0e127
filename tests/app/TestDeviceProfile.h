// The saved device profile "Test" the whole-program tests start with: by default one xvid device
// at 320x240, 25 pictures a second, writing into the folder given, without upscaling; a test
// may give another preset, screen, picture rate and video bit rate.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "core/GridFiles.h"

namespace qvtest {

// The device of the profile.
struct TTestDevice {
  std::string Name = "NMT XVID";
  std::string Preset = "xvid_mp3";
  std::string Screen = "320x240";
  std::string FrameRate = "25";
  std::string VideoRate = "800";  // kbit/s
};

// Writes "<Work>profiles/Test.prf" (the profiles folder must exist) for Device writing into Out.
inline void WriteTestDeviceProfile(const std::string& Work, const std::string& Out, const TTestDevice& Device = {})
{
  std::vector<String> Cells(2 * 21);
  const char* Row[] = {Device.Name.c_str(),      Device.Screen.c_str(), Device.VideoRate.c_str(), "128",
                       Device.Preset.c_str(),    "HD ( 720)",           Device.FrameRate.c_str(), "0",
                       "0",                      "2",                   "0",                      "1"};
  for (int C = 0; C < 12; ++C) Cells[21 + C] = Row[C];
  Cells[21 + 12] = Out;
  Cells[21 + 13] = "No";
  std::ofstream(Work + "profiles/Test.prf", std::ios::binary) << GridTextBytes(21, 2, Cells);
}

}  // namespace qvtest
