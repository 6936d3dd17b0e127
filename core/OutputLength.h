// Whether a conversion's output lasts as long as it should. An encoder can end with code 0 and a
// file that stops early (a demuxer that lost its way, a stream it gave up on): such a job does
// not read "Finished".
//
// Contract:
// - PartExpectedSeconds: the seconds the output of a part should last, from the part's range
//   text (" -ss S", " -endpos D" as the tools get them) and the source's identified length in
//   seconds: the length after the start, or the range when that is shorter. -1 (unknown) for a
//   chapter range, a source of unknown length (0 or less), or nothing left after the start.
// - OutputShortReason: "" unless the output lasts more than OutputShortSlackSeconds AND more
//   than OutputShortSlackShare of Expected less than Expected; then the reason of the job's
//   failure, "the output lasts 0:00:04 of 0:00:29" (h:mm:ss). "" when either length is unknown
//   (0 or less).
// - MeasureOutputLength: the output file's length in seconds, read by ffprobe (found on PATH)
//   through the main runner's settings, under the crop watchdog (a silent probe is killed);
//   Stop and Skip reach it as every tool run. -1 with Why ("ffprobe is not installed", ...)
//   when no length could be read.
#pragma once

#include "platform/rtl/System.h"

constexpr double OutputShortSlackSeconds = 1.0;
constexpr double OutputShortSlackShare = 0.05;

double PartExpectedSeconds(const String& PartText, double SourceSeconds);
String OutputShortReason(double LastsSeconds, double ExpectedSeconds);
double MeasureOutputLength(const String& File, String& Why);
