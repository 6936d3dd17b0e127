// Batch crop detection: before a job is converted, AutoDetectCrop finds the black borders of
// the job's input without the user. It grabs frames at five positions spread over the input
// (CropPositions), measures each frame with the batch measurement (BorderMeasure.h), takes for
// each side the least cut that every measured frame agrees is bar, writes that crop into the
// job row, enlarges it to fill the device screen when "Remove black bars from device" is ticked
// (the zero crop too when no position brought a frame), and builds the job's crop texts
// (PreviewFrames.h). An input too short to give frames apart from each other is not measured:
// a dark title or a fade at one moment is no bar.
//
// The entries (cropgrid, the main window's scratch table, rows 0..5): row 0 stays 0 on every
// side, rows 1..5 the positions' entries in display pixels (Round(v / 2) * 4 of the frame's
// value v). A side's result is the least value among the positions' entries: a side is cut
// only as far as every frame shows bar there (one frame dark at an edge cuts nothing the others
// show as picture). A position whose grab brought no frame writes no value and does not count;
// it never measures a frame of an earlier grab.
//
// Cells of the job row (convertgrid): 0 "Pass2" marks a second pass; 6 the input part;
// 13 "Cropdetection" while measured; 15 the length (tolerant parse); 16 the screen "W x H";
// 27, 28 the stored size; 42..45 the crop (read first, written last: winner + 2, or 0 for a
// side without bar); 46..48, 53, 54, 67, 68 the crop texts, cropped and display size.
//
// The conversion driver calls AutoDetectCrop(job row) once per job, before it builds the job's
// command line. It runs on the GUI thread. The five grabs run side by side (TToolBatch, one tool
// per processor at most), each into a folder of its own ("temp/grab<k>/"), and the frames are
// measured afterwards in the positions' order; the wait pumps messages, so Skip, Stop and the
// crop watchdog are served in between. A stop or a skip starts no further grab, a stop ends
// every tool that runs (a grab it ended brings no frame), and after a stop the crop texts are
// not rebuilt.
#pragma once

#include <vector>

#include "platform/rtl/System.h"

class TStringGrid;

enum class TCropDetectResult {
  KeptCrop,    // a crop cell already held a number above 0: nothing was measured
  SecondPass,  // a "Pass2" row took the crop texts and sizes of the first pass above it
  Measured,    // at least one position brought a frame; the least crop over the frames is in
               // the row
  NoFrame,     // no position brought a frame (or the input is too short to be measured): the
               // crop is 0 (enlarged to fill the screen when "Remove black bars from device"
               // is ticked)
  Stopped,     // StopRequested was set: the vote ran on what was measured, no texts were built
  BadRow,      // a size, crop or screen cell was no whole number, or a size was 0: the crop
               // is 0, the crop texts are empty, and the job cannot be converted
};

// Never raises for the job row's contents. In every outcome UiSync is off afterwards (except
// SecondPass, which leaves it on as the detection of the first pass needs it for the copy),
// the run buttons are back (cbuttons shown; after a stop b1 and b4 shown, b2 and b3 hidden),
// the crop watchdog is off and ToolRunning is clear.
TCropDetectResult AutoDetectCrop(int JobRow);

// The inputs shorter than this many seconds are not measured.
constexpr double MinCropSeconds = 3;

// The positions (whole seconds) of an input of Seconds: the five points that divide it into six
// equal parts, cut to whole seconds and at least 1 (a title's first picture is often black); a
// "dvr-ms" input at 15, 30 ... 75 seconds at most (its seeks go wrong further in). Empty for an
// input shorter than MinCropSeconds (or of unknown length).
std::vector<int> CropPositions(double Seconds, bool DvrMs);

// One side's result over the positions' entries (rows 1 on) of Votes, value column ValueCol
// (left 0, right 2, top 4, bottom 6): the least value among the entries that hold a number,
// "0" when none does.
String LeastCropSide(TStringGrid* Votes, int ValueCol);
