// The lines of identification's ffprobe run (SourceProbeArguments, SourceLength.h), printed with
// "-of compact", read once for everything that is asked of them: the streams' lengths, the
// picture's shape and turn, a transport stream's sound tracks in its program map's order.
//
// Contract:
// - A line is its section names, then its fields, each split at "|": "stream|codec_type=audio|
//   id=0x101|duration=3.004089|disposition:attached_pic=0". A field holding "=" is a key and
//   its value (the value is the rest of the field, "=" included; a key given twice keeps its
//   first value); a field without "=" is a name (the leading ones name the line's sections,
//   one further on a sub-section such as "side_data", whose keys count as the stream's). Blanks
//   and carriage returns at a line's end are dropped.
// - A "format" line gives the container's keys (the last such line wins).
// - A "stream" line is one stream. The streams of a program ("program|stream|..." and the
//   "stream|..." lines that follow it) belong to that program (Program 0 for the first, 1 ...)
//   up to a blank line, a "format" line or the first line of the file's own stream list, which
//   alone carries dispositions (the blank line may have been left out); the file's own streams
//   have Program -1. The blank line that follows a line holding a sub-section ("...|side_data|")
//   or a sub-section's own line ends that line, not the program. Lines of other sections, and
//   lines that are none, are passed over.
// - Value(Key): the value, or "" when the line has no such key.
#pragma once

#include <map>
#include <vector>

#include "platform/rtl/System.h"

struct TProbedStream {
  int Program = -1;
  std::map<String, String> Keys;
  String Value(const String& Key) const;
};

struct TProbeReport {
  std::map<String, String> Format;
  std::vector<TProbedStream> Streams;  // in the order printed
  String FormatValue(const String& Key) const;
};

TProbeReport ReadProbeReport(const String& ProbeOutput);
