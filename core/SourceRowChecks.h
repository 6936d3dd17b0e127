// The cells of a source row that go onto a tool's command line, checked for the form the
// program writes them in before a line is built from them. A kept source queue (a file of the
// user's work folder) can hold any text in any cell; the program never wrote an option there,
// so a cell of another form refuses the row rather than being used.
//
// Contract (an empty cell is no fault unless said):
// - input (column 22): its arguments, split by the command-line rules, are one of
//     <path>, <path> -fps <rate>, -dvd-device <device> dvdnav://<n> (or dvd://<n>)
//   where <path> and <device> are not empty and do not start with "-", <rate> is a number or
//   ratio and <n> digits; and its quoting ends with the cell (an open quote would take in what
//   follows it);
// - trim start and end (23, 24): a decimal number ("5", "12.48");
// - output name (52): a name, not a path: no "/", not "." nor "..";
// - crop filter (46) "crop=W:H:X:Y", clip arguments (67) "-v_clip L T R B" and crop arguments
//   (68) "-croptop T -cropbottom B -cropleft L -cropright R", all whole numbers;
// - the chapter cells (18, 60, 61, 63) when the chapter range or the split is on, and the angle
//   (65) when the angle is on: whole numbers.
// SourceRowCommandLineFault names the first faulty cell:
//   the trim start (column 23) "1 -o /x.avi" is not a number
// with control characters shown as blanks; "" when the row is sound.
#pragma once

#include <functional>

#include "platform/rtl/System.h"

// Cell(c) gives column c of the row.
String SourceRowCommandLineFault(const std::function<String(int Col)>& Cell);

// The input cell's fault alone ("" when sound), for the player's preview line.
String SourceInputFault(const String& Input);
