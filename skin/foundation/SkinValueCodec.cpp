/*
 * Converts the values of a skin's INI text between their text forms and points, rectangles,
 * booleans, font styles, alignments and numbered line lists. Points and rectangles are first read
 * by an in-place scan (TryScanNumbers) that builds no strings. Only when that scan fails is the
 * text split again by ScanFields and each field passed to StrToInt, so bad text raises StrToInt's
 * own error. Readers give a default text for a missing key and hand the result to these parsers.
 * The list readers compare the stored count with the section's keys before they loop.
 */
#include "skin/foundation/SkinValueCodec.h"

#include <array>
#include <cstdint>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace {

// Splits Text at commas into Slots, keeping only digits of each field. Fields past the last
// slot are ignored; slots no field reached stay empty (and fail to convert).
template <std::size_t N>
std::array<String, N> ScanFields(const String& Text)
{
  std::array<String, N> slots;
  String current;
  std::size_t field = 0;
  // Any character other than a comma or a digit is dropped: "-12, 3x" fills the slots with "12"
  // and "3".
  for (char c : Text) {
    if (c == ',') {
      if (field < N)
        slots[field] = current;
      current.clear();
      ++field;
    } else if (c >= '0' && c <= '9') {
      current += c;
    }
  }
  // The last field has no comma after it, so it is stored here: "5,6" with N=2 gives {"5","6"},
  // while "5" leaves slots[1] empty.
  if (field < N)
    slots[field] = current;
  return slots;
}

// The numbers of the first N fields in place, as ScanFields and StrToInt would give them:
// false when a field has no digit or a number passes 2147483647 (ScanFields then tells which
// error to raise).
template <std::size_t N>
bool TryScanNumbers(std::string_view Text, int (&Numbers)[N])
{
  // 64 bits hold a field's value up to 2147483647 * 10 + 9 without wrapping.
  std::uint64_t value = 0;
  bool digits = false;
  std::size_t field = 0;
  for (const char c : Text) {
    if (c == ',') {
      if (field < N) {
        if (!digits || value > 2147483647u)
          return false;
        Numbers[field] = static_cast<int>(value);
      }
      value = 0;
      digits = false;
      ++field;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (value <= 2147483647u) // past it the field fails anyway; the sum must not wrap
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
  }
  if (field < N) {
    // field + 1 < N means the text had fewer fields than N. "7" with N=2 ends with field 0, and 0
    // + 1 < 2, so it fails. "3,4" ends with field 1, stores 4 and succeeds. Fields past the N-th
    // are ignored.
    if (!digits || value > 2147483647u || field + 1 < N)
      return false;
    Numbers[field] = static_cast<int>(value);
  }
  return true;
}

} // namespace

POINT ParsePoint(std::string_view Text)
{
  int numbers[2];
  // When the scan succeeds, no strings are built; when it fails, the slower path gives the same
  // numbers or StrToInt's error.
  if (TryScanNumbers(Text, numbers))
    return POINT{numbers[0], numbers[1]};
  const auto slots = ScanFields<2>(String(Text));
  return POINT{StrToInt(slots[0]), StrToInt(slots[1])};
}

RECT ParseRect(std::string_view Text)
{
  int numbers[4];
  if (TryScanNumbers(Text, numbers))
    return RECT{numbers[0], numbers[1], numbers[2], numbers[3]};
  const auto slots = ScanFields<4>(String(Text));
  return RECT{StrToInt(slots[0]), StrToInt(slots[1]), StrToInt(slots[2]), StrToInt(slots[3])};
}

POINT ReadPoint(TCustomIniFile* IniFile, const String& Section, const String& Ident)
{
  // The default "0,0" makes a missing key give (0,0).
  return ParsePoint(IniFile->ReadString(Section, Ident, "0,0"));
}

RECT ReadRect(TCustomIniFile* IniFile, const String& Section, const String& Ident)
{
  return ParseRect(IniFile->ReadString(Section, Ident, "0,0,0,0"));
}

bool ReadBoolean(TCustomIniFile* IniFile, const String& Section, const String& Ident)
{
  // Only the integer 1 reads as true; 2 or -1 read as false.
  return IniFile->ReadInteger(Section, Ident, 0) == 1;
}

TFontStyles FontStylesOf(std::string_view Text)
{
  // Each style whose word the text holds anywhere.
  TFontStyles styles = 0;
  // Each search is a case-sensitive substring search, so "fsbold" is also found inside a longer
  // word, and "FSBOLD" is not found.
  if (Text.find("fsbold") != std::string_view::npos)
    styles |= fsBold;
  if (Text.find("fsitalic") != std::string_view::npos)
    styles |= fsItalic;
  if (Text.find("fsunderline") != std::string_view::npos)
    styles |= fsUnderline;
  if (Text.find("fsstrikeout") != std::string_view::npos)
    styles |= fsStrikeOut;
  return styles;
}

TFontStyles ReadFontStyles(TCustomIniFile* IniFile, const String& Section, const String& Ident)
{
  return FontStylesOf(IniFile->ReadString(Section, Ident, FontStylesMissing));
}

TAlignment AlignmentOf(std::string_view Text)
{
  // Anything but these two exact words gives right justify, including "tarightjustify" and unknown
  // text. A missing key reads as "tacenter".
  if (Text == "tacenter")
    return taCenter;
  if (Text == "taleftjustify")
    return taLeftJustify;
  return taRightJustify;
}

TAlignment ReadAlignment(TCustomIniFile* IniFile, const String& Section, const String& Ident)
{
  return AlignmentOf(IniFile->ReadString(Section, Ident, AlignmentMissing));
}

void CheckSkinListCount(TCustomIniFile* IniFile, const String& Section, const String& CountKey, int Count)
{
  // A count of zero or less means an empty list, and the section is not read.
  if (Count <= 0)
    return;
  // Every entry of a list is a line of its section: a count beyond them is damage, and it
  // would otherwise make the reader loop (or allocate) for billions of missing entries.
  TStringList keys;
  IniFile->ReadSection(Section, &keys);
  // The count is compared with every key of the section, the count key itself included.
  if (Count > keys.GetCount())
    throw EReadError(Format("[%s] %s=%d counts more entries than the section holds", {Section, CountKey, Count}));
}

void ReadLines(TCustomIniFile* IniFile, const String& Section, const String& Ident, TStrings* Lines)
{
  const int count = IniFile->ReadInteger(Section, Ident + "linecount", 0);
  CheckSkinListCount(IniFile, Section, Ident + "linecount", count);
  for (int i = 0; i < count; ++i)
    Lines->Add(IniFile->ReadString(Section, Ident + "line" + IntToStr(i), ""));
}

void ReadStrings(TCustomIniFile* IniFile, const String& Section, const String& Ident, TStrings* Strings)
{
  const int count = IniFile->ReadInteger(Section, Ident + "count", 0);
  CheckSkinListCount(IniFile, Section, Ident + "count", count);
  for (int i = 0; i < count; ++i)
    Strings->Add(IniFile->ReadString(Section, IntToStr(i), ""));
}

void WritePoint(TCustomIniFile* IniFile, const String& Section, const String& Ident, const POINT& Value)
{
  IniFile->WriteString(Section, Ident, IntToStr(Value.x) + "," + IntToStr(Value.y));
}

void WriteRect(TCustomIniFile* IniFile, const String& Section, const String& Ident, const RECT& Value)
{
  IniFile->WriteString(Section, Ident,
                       IntToStr(Value.left) + "," + IntToStr(Value.top) + "," + IntToStr(Value.right) + "," +
                           IntToStr(Value.bottom));
}

void WriteBoolean(TCustomIniFile* IniFile, const String& Section, const String& Ident, bool Value)
{
  IniFile->WriteInteger(Section, Ident, Value ? 1 : 0);
}

void WriteFontStyles(TCustomIniFile* IniFile, const String& Section, const String& Ident, TFontStyles Value)
{
  // The table order fixes the output order: bold with underline is written as
  // "fsbold,fsunderline". These are the words FontStylesOf searches for.
  static const struct {
    TFontStyles Style;
    const char* Word;
  } words[] = {{fsBold, "fsbold"}, {fsItalic, "fsitalic"}, {fsUnderline, "fsunderline"}, {fsStrikeOut, "fsstrikeout"}};
  String text;
  for (const auto& w : words) {
    if (Value & w.Style) {
      if (!text.empty())
        text += ",";
      text += w.Word;
    }
  }
  IniFile->WriteString(Section, Ident, text);
}

void WriteAlignment(TCustomIniFile* IniFile, const String& Section, const String& Ident, TAlignment Value)
{
  // Any value other than centre or right is written as "taleftjustify", which AlignmentOf reads
  // back as left justify.
  const char* word = "taleftjustify";
  if (Value == taCenter)
    word = "tacenter";
  else if (Value == taRightJustify)
    word = "tarightjustify";
  IniFile->WriteString(Section, Ident, word);
}

void WriteLines(TCustomIniFile* IniFile, const String& Section, const String& Ident, TStrings* Lines)
{
  // The count is written first, under the same key names that ReadLines reads.
  IniFile->WriteInteger(Section, Ident + "linecount", Lines->GetCount());
  for (int i = 0; i < Lines->GetCount(); ++i)
    IniFile->WriteString(Section, Ident + "line" + IntToStr(i), Lines->Get(i));
}
