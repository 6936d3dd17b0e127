/*
 * Turns a tool's raw output into the text the adapter passes on: Feed appends each read to
 * Pending, passes every line ended by CR or LF through Passed with its end kept, and holds back
 * the unfinished tail until more comes or Finish flushes it. Passed rewrites a whole line's
 * "time=H:MM:SS.f" into seconds through RewriteLine when the relay rewrites, then swaps the given
 * name for the shown one.
 */
#include "tools/adapter/ProgressRelay.h"

#include <cctype>
#include <cstdio>

namespace qv::tools {

namespace {

// A line longer than this is passed on without waiting for its end.
constexpr std::size_t LongestLine = 65536;

// True when Count digits start at At; a range running past the end gives false instead of being
// read, so callers may probe beyond the line.
bool Digits(const std::string& S, std::size_t At, std::size_t Count)
{
  if (At + Count > S.size()) return false;
  for (std::size_t I = At; I < At + Count; ++I)
    if (!std::isdigit(static_cast<unsigned char>(S[I]))) return false;
  return true;
}

std::string SecondsText(double Seconds)
{
  char Buffer[48];
  // Tries two decimals, then one, then none, until the text fits in seven characters: 100000 gives
  // "100000.00" (9), then "100000.0" (8), then "100000"; a value too large even without decimals
  // comes back as the last try.
  for (int Decimals = 2; Decimals >= 0; --Decimals) {
    std::snprintf(Buffer, sizeof Buffer, "%.*f", Decimals, Seconds);
    if (std::string(Buffer).size() <= 7) return Buffer;
  }
  return Buffer;
}

}  // namespace

std::string TProgressRelay::RewriteLine(const std::string& Line)
{
  const std::size_t Key = Line.find("time=");
  if (Key == std::string::npos) return Line;
  std::size_t At = Key + 5;
  const bool Negative = At < Line.size() && Line[At] == '-';
  if (Negative) ++At;
  // Hours (one digit or more), then ":MM:SS", then an optional fraction.
  std::size_t H = At;
  while (H < Line.size() && std::isdigit(static_cast<unsigned char>(Line[H]))) ++H;
  // The line comes back unchanged unless there are one to nine hour digits, then ":", two digits,
  // ":", two digits.
  if (H == At || H - At > 9 || H >= Line.size() || Line[H] != ':' || !Digits(Line, H + 1, 2) || H + 3 >= Line.size() ||
      Line[H + 3] != ':' || !Digits(Line, H + 4, 2))
    return Line;
  std::size_t End = H + 6;
  double Fraction = 0;
  // Each fraction digit is added at its place value: ".25" adds 0.2 and then 0.05.
  if (End < Line.size() && Line[End] == '.') {
    std::size_t F = End + 1;
    double Scale = 0.1;
    while (F < Line.size() && std::isdigit(static_cast<unsigned char>(Line[F]))) {
      Fraction += (Line[F] - '0') * Scale;
      Scale /= 10;
      ++F;
    }
    End = F;
  }
  const double Hours = std::stod(Line.substr(At, H - At));
  // For "time=01:02:03.50": 3600 + 2*60 + 3 + 0.5 = 3723.5.
  const double Seconds = Hours * 3600 + std::stoi(Line.substr(H + 1, 2)) * 60 + std::stoi(Line.substr(H + 4, 2)) + Fraction;
  // Everything after the fraction (" bitrate=..." and so on) is kept as it was.
  return Line.substr(0, Key + 5) + SecondsText(Negative ? -Seconds : Seconds) + Line.substr(End);
}

std::string TProgressRelay::Passed(const std::string& Line, bool Whole) const
{
  std::string Out = Rewrite && Whole ? RewriteLine(Line) : Line;
  if (GivenName.empty()) return Out;
  // The next search starts after the inserted name, so a shown name that contains the given one is
  // not replaced again.
  for (std::size_t At = Out.find(GivenName); At != std::string::npos; At = Out.find(GivenName, At + ShownName.size()))
    Out.replace(At, GivenName.size(), ShownName);
  return Out;
}

std::string TProgressRelay::Feed(const char* Data, std::size_t Size)
{
  Pending.append(Data, Size);
  std::string Out;
  std::size_t Start = 0;
  for (;;) {
    const std::size_t End = Pending.find_first_of("\r\n", Start);
    if (End == std::string::npos) break;
    Out += Passed(Pending.substr(Start, End - Start), true);
    // The CR or LF itself is kept, so progress lines still overwrite each other; a CRLF pair gives
    // an empty line between the two ends.
    Out += Pending[End];
    Start = End + 1;
  }
  Pending.erase(0, Start);
  // A tail longer than LongestLine is passed on unrewritten, so a tool that never ends a line
  // cannot grow Pending without bound.
  if (Pending.size() > LongestLine) {
    Out += Passed(Pending, false);
    Pending.clear();
  }
  return Out;
}

std::string TProgressRelay::Finish()
{
  // The last unfinished line counts as whole here, so its time= is rewritten too.
  std::string Out = Passed(Pending, true);
  Pending.clear();
  return Out;
}

}  // namespace qv::tools
