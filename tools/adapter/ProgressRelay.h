// Relays ffmpeg's output to the program with the progress time the program can read: in every
// line, "time=HH:MM:SS.cc" becomes "time=" and the seconds in at most seven characters
// ("time=00:01:02.50" -> "time=62.50", "time=27:46:40.00" -> "time=100000"). Lines keep their
// ends (CR for progress, LF for messages); a line split across reads is rewritten whole.
// Other text passes unchanged. A relay made not to rewrite passes every line unchanged (a tool
// whose output the adapter only watches), still whole. A name the tool was given in another's
// place (the adapter's own link to the output) is shown as that other name in every line.
#pragma once

#include <string>

namespace qv::tools {

class TProgressRelay {
public:
  explicit TProgressRelay(bool Rewrite = true) : Rewrite(Rewrite) {}
  // Every Given in the lines from now on reads Shown (nothing when Given is "").
  void ShowNameAs(const std::string& Given, const std::string& Shown)
  {
    GivenName = Given;
    ShownName = Shown;
  }
  // The text to pass on now for the next piece of output (whole lines only).
  std::string Feed(const char* Data, std::size_t Size);
  // What is left when the output ends (an unfinished last line).
  std::string Finish();

  static std::string RewriteLine(const std::string& Line);

private:
  // Line as it is passed on; a part of a line too long to wait for is not rewritten.
  std::string Passed(const std::string& Line, bool Whole) const;

  bool Rewrite;
  std::string Pending, GivenName, ShownName;
};

}  // namespace qv::tools
