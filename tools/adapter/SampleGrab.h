// The program's still-frame grabs done the quick way on Debian's tools. A crop or preview grab
// is two runs of the program's tool names: a sample cut ("mencoder.exe -vf scale=W:H [-aspect A]
// -frames N -ss P -oac ... -ovc lavc -lavcopts ... INPUT -o CLIP", N at most 5) and a frame
// grab of the cut's first picture ("ffmpeg.exe -y -i CLIP -f image2 -vframes 1 -an FRAME").
// Every start of Debian's mencoder or ffmpeg costs a good part of a second (hundreds of shared
// libraries), so:
// - a plain sample cut (one input file, no other options than those above) becomes one ffmpeg
//   run that seeks on the input, writes CLIP and, in the same run, CLIP's first picture as a
//   JPEG beside it (SampleFramePath);
// - after that run ended well the adapter records both files (RecordSampleFrame); a frame grab
//   of exactly that CLIP is then served by copying that picture (ServeFrameGrab), with no tool
//   started. Any run that writes a file forgets the record and the picture of that file first
//   (ForgetSampleFrame), and a CLIP or picture changed since the record (file, size, time) is
//   grabbed by ffmpeg as before;
// - a one-picture grab with "-ss" after the input (a job's grab straight from its source, the
//   output thumbnail) seeks on the input instead of decoding up to the position.
// The translations are pure (they start nothing, read no file); the record and the copy touch
// only CLIP's two companion files and FRAME.
#pragma once

#include <string>
#include <vector>

#include "tools/adapter/ToolPlan.h"

namespace qv::tools {

// The mencoder arguments of a plain sample cut as a plan (with WritesSampleFrame set); false
// (Plan untouched) for any other line.
bool TranslateSampleCut(const std::vector<std::string>& Args, TToolPlan& Plan);
// Moves "-ss V" in front of the input of a translated one-picture ffmpeg grab.
void SeekFrameGrabOnInput(TToolPlan& Plan);

// CLIP's first picture, and the record of CLIP and that picture.
std::string SampleFramePath(const std::string& Clip);
std::string SampleRecordPath(const std::string& Clip);
void RecordSampleFrame(const std::string& Clip);
void ForgetSampleFrame(const std::string& Clip);
// The ffmpeg arguments of a frame grab of a recorded, unchanged CLIP: FRAME is written as a copy
// of the recorded picture. False (nothing written) when the line is no such grab or the record
// does not hold.
bool ServeFrameGrab(const std::vector<std::string>& Args);

}  // namespace qv::tools
