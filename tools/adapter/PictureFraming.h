// The framing of a source's pictures that ffmpeg does as it reads the source for mencoder
// (SourceTiming.h). mencoder's line turns, crops and scales the pictures in its "-vf" chain; read
// through ffmpeg, the decoded pictures would reach mencoder at the source's full size (a 4K or
// 1080p picture is 3 to 12 MB raw), more than mencoder's reader holds ahead of the sound, which it
// then makes up for with pictures and sound of its own. So the chain's leading filters that frame
// the picture go to ffmpeg, which hands on the pictures at the size the output needs; the rest
// of the chain stays with mencoder, in its order.
//
// ffmpeg reads the source unturned ("-noautorotate"): the line's own turn, put there from the
// source's rotation by the program, turns it once, wherever it is done.
#pragma once

#include <string>

namespace qv::tools {

struct TFramingSplit {
  std::string ReaderFilters;  // ffmpeg's filters, joined by ',' ("" when none moved)
  std::string MencoderChain;  // what stays of the "-vf" value ("" when nothing stays)
};

// Splits a mencoder "-vf" value. From its start, each filter ffmpeg has in the same meaning moves:
// "crop=W:H[:X:Y]", "scale=W:H" with a width and height given, "rotate=0..3", "flip", "mirror";
// "harddup" (mencoder's repeat of a picture it would skip, which frames nothing) stays with
// mencoder and the moving goes on past it. The first other filter, or a value the translation
// cannot read for sure, ends the moving: it and every filter after it stay with mencoder.
TFramingSplit SplitFramingFilters(const std::string& Chain);

}  // namespace qv::tools
