// The reading of settings.txt line by line, apart from the option controls the lines set: how
// the file's bytes become lines, and what one line says. The settings store (qv_settings) applies
// what this reads; the fuzz target reads any bytes with it.
//
// Contract:
// - SplitSettingsLines: lines end at CR LF, LF or CR; a last line without an end counts; a NUL
//   ends nothing (it stays in its line, which then reads as unread).
// - ReadSettingsLine: a line with a control character other than a tab is unread. Otherwise the
//   line, trimmed, is blank; or starts with a text key (the value is the rest, trimmed); or starts with a number
//   key (the rest, trimmed, must be a whole decimal number within int, else unread); or is
//   "NoAppend" in any case of letters; or is exactly one of the flag words. Anything else is
//   unread. Keys are tried in that order, each list in its order; Index is the position of the
//   key or word in its list.
#pragma once

#include <vector>

#include "platform/rtl/System.h"

struct TSettingsWords {
  std::vector<String> TextKeys, NumberKeys, Flags;
};

enum TSettingsLineKind { slUnread, slBlank, slText, slNumber, slNoAppend, slFlag };

struct TSettingsLine {
  TSettingsLineKind Kind = slUnread;
  int Index = -1;
  String Text;     // slText: the value
  int Number = 0;  // slNumber: the value
};

std::vector<String> SplitSettingsLines(const String& Bytes);
TSettingsLine ReadSettingsLine(const String& Raw, const TSettingsWords& Words);
// An optional '-' and decimal digits that fit an int, nothing else.
bool SettingsWholeNumber(const String& Text, int& Value);
