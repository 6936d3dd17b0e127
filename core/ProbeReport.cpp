#include "core/ProbeReport.h"

#include <sstream>

String TProbedStream::Value(const String& Key) const
{
  const auto It = Keys.find(Key);
  return It == Keys.end() ? String() : It->second;
}

String TProbeReport::FormatValue(const String& Key) const
{
  const auto It = Format.find(Key);
  return It == Format.end() ? String() : It->second;
}

TProbeReport ReadProbeReport(const String& ProbeOutput)
{
  TProbeReport Report;
  std::istringstream Lines(ProbeOutput);
  // The program whose streams are listed now (-1: none), and how many programs began.
  int Program = -1, Programs = 0;
  // Whether the line before held a sub-section, or was one: ffprobe ends a line that holds one
  // with a blank line of its own.
  bool Nested = false;
  for (String Line; std::getline(Lines, Line);) {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ')) Line.pop_back();
    std::vector<String> Sections;
    std::map<String, String> Keys;
    bool SubSection = false;
    std::istringstream Fields(Line);
    for (String Field; std::getline(Fields, Field, '|');) {
      const auto Eq = Field.find('=');
      if (Eq != String::npos)
        Keys.emplace(Field.substr(0, Eq), Field.substr(Eq + 1));
      else if (Keys.empty())
        Sections.push_back(Field);
      else if (!Field.empty())
        SubSection = true;
    }
    const String First = Sections.empty() ? String() : Sections.front();
    // A program's stream with side data is followed by its blank line, and the program goes on.
    const bool EndsNested = Line.empty() && Nested;
    Nested = SubSection || (Line.find('|') != String::npos && First != "program" && First != "stream" && First != "format");
    if (EndsNested) continue;
    if (Line.empty() || First == "format") {
      Program = -1;
      if (First == "format") Report.Format = std::move(Keys);
      continue;
    }
    if (First == "program") {
      Program = Programs++;
      if (Sections.size() < 2 || Sections[1] != "stream") continue;
    } else if (First != "stream") {
      continue;
    }
    // Only the file's own streams carry their dispositions: such a line ends a program's.
    for (const auto& [Key, Value] : Keys)
      if (Key.rfind("disposition:", 0) == 0) Program = -1;
    Report.Streams.push_back({Program, std::move(Keys)});
  }
  return Report;
}
