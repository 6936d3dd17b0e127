// The end of a mencoder trim kept inside its source. Debian's mencoder never ends a cut whose
// end ("-ss START -endpos LENGTH") reaches the source's last picture: it stops writing status
// lines and spins for ever. Before the plan runs, the source's length is read (a file's with
// ffprobe, a DVD title's, "dvd://N" or "dvdnav://N", with mencoder's identification) and a cut
// that would reach the end is shortened to end a little before it (the file then lasts at most
// TrimEndMargin less than asked). The program ends every "dvdnav://" title at its length so, and
// a DVD title's sound decoded whole (SoundDecoder.h) lasts to its end. A source whose length is
// unknown (no ffprobe, no regular file, a stream) keeps its line as written.
#pragma once

#include <string>

#include "tools/adapter/PlanExecutor.h"
#include "tools/adapter/ToolPlan.h"

namespace qv::tools {

// How far before the source's end a cut ends: mencoder spins on cuts that end within a few
// pictures of the end of the shortest stream.
constexpr double TrimEndMargin = 0.2;

// "12", "12.5", "1:02.5", "0:01:02" -> seconds; -1 for anything else (byte positions "10mb").
double TrimSeconds(const std::string& Text);

// The length in seconds of the shortest of the file's streams and its container, by ffprobe
// found on the settings' path; -1 when unknown.
double SourceSeconds(const std::string& File, const TExecutorSettings& Settings);

// Whether a mencoder source word names a DVD title ("dvd://1", "dvdnav://2").
bool IsDvdTitle(const std::string& Word);

// What identification's lines tell of the title they name current under Key:
// "ID_DVD_CURRENT_TITLE=2" ... "ID_DVD_TITLE_2_LENGTH=5.000" gives "5.000" for "LENGTH"; "" when
// they do not tell.
std::string DvdTitleValue(const std::string& IdentifyLines, const std::string& Key);

// The length in seconds of the title identification names current (its "LENGTH"); -1 when they
// do not tell.
double DvdTitleSeconds(const std::string& IdentifyLines);

// The length of the plan's TrimSource: a file's by SourceSeconds, a DVD title's on the first
// step's mencoder's "-dvd-device" by identification; -1 when unknown.
double TrimSourceSeconds(const TToolPlan& Plan, const TExecutorSettings& Settings);

// Shortens the first step's mencoder "-endpos" so that the plan's trim ends TrimEndMargin
// before SourceLength; a trim that ends earlier, a start past the end or an unknown length
// (below 0) leave the plan as it is.
void KeepTrimInsideSource(TToolPlan& Plan, double SourceLength);

}  // namespace qv::tools
