/*
 * Splits the track list into lines and returns the first line holding Marker, with the marker cut
 * out and the rest trimmed. A path that still holds a line break gives "" and a reason in Refused.
 */
#include "core/SideFileLine.h"

#include "platform/rtl/StrUtils.h"

String SideFileOfTracks(const String& Tracks, const String& Marker, String* Refused)
{
  // One separator serves the whole list: any CR LF makes CR LF the break, so lone CR or LF stay
  // inside lines.
  const String Break = Tracks.find("\r\n") != String::npos ? "\r\n" : "\n";
  size_t Start = 0;
  // The `<=` lets a last, empty line after a final break be checked.
  while (Start <= Tracks.size()) {
    size_t End = Tracks.find(Break, Start);
    if (End == String::npos) End = Tracks.size();
    const String Line = Tracks.substr(Start, End - Start);
    const auto At = Line.find(Marker);
    if (At != String::npos) {
      const String Path = Trim(Line.substr(0, At) + Line.substr(At + Marker.size()));
      if (Path.find_first_of("\r\n") == String::npos) return Path;
      if (Refused) {
        String Shown = Path;
        for (char& C : Shown)
          if (C == '\r' || C == '\n') C = ' ';
        *Refused = "Subtitle file left out (its path holds a line break): " + Shown;
      }
      return String();
    }
    Start = End + Break.size();
  }
  return String();
}
