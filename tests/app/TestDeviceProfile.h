// The saved device profile "Test" the whole-program tests start with: one xvid device at 320x240,
// 25 pictures a second, writing into the folder given, without upscaling.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "core/GridFiles.h"

namespace qvtest {

// Writes "<Work>profiles/Test.prf" (the profiles folder must exist) for a device writing into Out.
inline void WriteTestDeviceProfile(const std::string& Work, const std::string& Out)
{
  std::vector<String> Cells(2 * 21);
  const char* Row[] = {"NMT XVID", "320x240", "800", "128", "xvid_mp3", "HD ( 720)", "25", "0", "0", "2", "0", "1"};
  for (int C = 0; C < 12; ++C) Cells[21 + C] = Row[C];
  Cells[21 + 12] = Out;
  Cells[21 + 13] = "No";
  std::ofstream(Work + "profiles/Test.prf", std::ios::binary) << GridTextBytes(21, 2, Cells);
}

}  // namespace qvtest
