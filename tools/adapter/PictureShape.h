// The shape a command line asks pictures to be shown at ("-aspect 16:9", mencoder's
// "aspect=4/3"), read as one number: width over height.
//
// Contract:
// - PictureShapeOf: "1.7778" (a plain number), "16:9" or "16/9" (width and height, each a plain
//   number) as width over height. Each part must be all of it a finite number (blanks before it
//   allowed) greater than 0: anything else ("", "16:", "4/3/2", "N/A", "16:9x", "0:1", "-4/3",
//   "inf") reads as 0, which the callers take for "no shape given".
#pragma once

#include <string>

namespace qv::tools {

double PictureShapeOf(const std::string& Text);

}  // namespace qv::tools
