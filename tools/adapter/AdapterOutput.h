// What the tool adapter writes to its output: the tools' text it passes on and lines of its own.
// The program's reader takes a CR as a return to the start of the line, text after it written
// over the line before: a line of the adapter's own that followed a tool's progress line ("Pos:
// ... Trem: ...\r") would be read as that progress line's start with the rest of it after. So a
// line of its own starts after a line end: where the output stands inside a line (after a CR or
// an unfinished line), an LF comes first.
//
// Whether the output stands at a line's start is kept per process for the last descriptor
// written; a descriptor not written before stands at a line's start.
#pragma once

#include <string>

namespace qv::tools {

// Writes Text whole to Fd (short writes and interruptions are taken up).
void WriteOutput(int Fd, const std::string& Text);
// Writes Line and an LF to Fd as a line of its own.
void WriteOwnLine(int Fd, const std::string& Line);

// Since when (seconds on the steady clock, SteadySeconds in Heartbeat.h) the adapter has written
// nothing: the time of its last write of some text, else of its start (MarkOutputStart), else
// NAN. The program hears the adapter as one tool, whichever step or probe of it runs: its silence
// runs on across them.
double OutputQuietSince();
// The adapter starts: the program has heard nothing from it since Now.
void MarkOutputStart(double Now);

}  // namespace qv::tools
