/*
 * Turns the bytes of a settings file into lines and says what each line holds: SplitSettingsLines
 * cuts the bytes, ReadSettingsLine classifies one line against the caller's key lists, and
 * SettingsWholeNumber checks number values.
 */
#include "core/SettingsLines.h"

#include <climits>

#include "platform/rtl/StrUtils.h"

std::vector<String> SplitSettingsLines(const String& Bytes)
{
  std::vector<String> Lines;
  String Cur;
  for (size_t I = 0; I < Bytes.size(); ++I) {
    const char C = Bytes[I];
    if (C == '\r' || C == '\n') {
      Lines.push_back(Cur);
      Cur.clear();
      // CR LF is one line end: without this skip "a\r\nb" would give three lines, with an empty
      // one between.
      if (C == '\r' && I + 1 < Bytes.size() && Bytes[I + 1] == '\n') ++I;
    } else {
      Cur += C;
    }
  }
  // A final line end adds no empty line: "a\n" gives one line, "a\nb" two.
  if (!Cur.empty()) Lines.push_back(Cur);
  return Lines;
}

bool SettingsWholeNumber(const String& Text, int& Value)
{
  // At most 11 characters, sign included, so N stays far inside long long before the int range
  // check.
  if (Text.empty() || Text.size() > 11) return false;
  size_t I = Text[0] == '-' ? 1 : 0;
  if (I == Text.size()) return false;
  long long N = 0;
  for (; I < Text.size(); ++I) {
    if (Text[I] < '0' || Text[I] > '9') return false;
    N = N * 10 + (Text[I] - '0');
  }
  if (Text[0] == '-') N = -N;
  if (N < INT_MIN || N > INT_MAX) return false;
  Value = static_cast<int>(N);
  return true;
}

namespace {

bool StartsWith(const String& Line, const String& Key) { return Line.size() >= Key.size() && Line.compare(0, Key.size(), Key) == 0; }

}  // namespace

TSettingsLine ReadSettingsLine(const String& Raw, const TSettingsWords& Words)
{
  TSettingsLine L;
  for (unsigned char C : Raw)
    if (C < 0x20 && C != '\t') return L;
  const String Line = Trim(Raw);
  if (Line.empty()) {
    L.Kind = slBlank;
    return L;
  }
  for (size_t I = 0; I < Words.TextKeys.size(); ++I)
    if (StartsWith(Line, Words.TextKeys[I])) {
      L.Kind = slText;
      L.Index = static_cast<int>(I);
      L.Text = Trim(Line.substr(Words.TextKeys[I].size()));
      return L;
    }
  for (size_t I = 0; I < Words.NumberKeys.size(); ++I)
    if (StartsWith(Line, Words.NumberKeys[I])) {
      // A number key with a bad value ends the search: the line is unread, not tried as a flag.
      if (!SettingsWholeNumber(Trim(Line.substr(Words.NumberKeys[I].size())), L.Number)) return L;
      L.Kind = slNumber;
      L.Index = static_cast<int>(I);
      return L;
    }
  if (LowerCase(Line) == "noappend") {
    L.Kind = slNoAppend;
    return L;
  }
  for (size_t I = 0; I < Words.Flags.size(); ++I)
    if (Line == Words.Flags[I]) {
      L.Kind = slFlag;
      L.Index = static_cast<int>(I);
      return L;
    }
  return L;
}
