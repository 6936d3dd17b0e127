/*
 * Moves the fields of a skin record between an INI section and the record's members, and maps the
 * four keyword-valued kinds to and from their texts. Loading visits each field's target variant
 * and calls the reader for that kind; a missing key reads as the kind's Missing text or the
 * field's own default. When the file's dynamic type is exactly TMemIniFile, one section reader
 * serves the whole section, and values are parsed from the text it finds instead of being looked
 * up by name again. Saving visits the same variant in list order and writes each kind with its own
 * writer, using the keyword tables here for the enum kinds.
 */
#include "skin/foundation/SkinRecordFields.h"

#include <optional>
#include <string_view>
#include <typeinfo>

#include "platform/rtl/StrUtils.h"
#include "skin/foundation/SkinValueCodec.h"

namespace {

// Indexed by enum value through WordOf, so each table must list its words in the order of the
// enum's declaration; each word is exactly the text the matching *Of function compares with.
const char* const FramesPlacementWords[] = {"fphorizontal", "fpvertical"};
const char* const RegulatorKindWords[] = {"rkround", "rkhorizontal", "rkvertical"};
const char* const GaugeKindWords[] = {"gkhorizontal", "gkvertical"};

// Every named command maps to its lower-case keyword; cmMinimizeToTray, and any value outside the
// enum, falls through to "cmminimizetotray", the text ButtonCommandOf also gives for anything
// unmatched.
const char* ButtonCommandWord(TskButtonCommand Value)
{
  switch (Value) {
  case cmClose: return "cmclose";
  case cmMaximize: return "cmmaximize";
  case cmMinimize: return "cmminimize";
  case cmSysMenu: return "cmsysmenu";
  case cmDefault: return "cmdefault";
  case cmRollUp: return "cmrollup";
  case cmMinimizeToTray: break;
  }
  return "cmminimizetotray";
}

// An out-of-range value writes the last word: a TskGaugeKind holding 5 writes "gkvertical". The
// matching reader turns any unmatched text into the last enumerator, so the written text reads
// back as that enumerator.
template <typename T, std::size_t N>
const char* WordOf(T Value, const char* const (&Words)[N])
{
  const auto index = static_cast<std::size_t>(Value);
  return index < N ? Words[index] : Words[N - 1];
}

} // namespace

// Key must be a null-terminated string. Only ASCII A to Z in the key are lowered, and Suffix is
// compared as given, so "FontHeight" ends with "fontheight" but not with "FontHeight". An empty
// Suffix always matches.
bool SkinKeyEndsWith(const char* Key, std::string_view Suffix)
{
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const std::string_view key(Key);
  if (key.size() < Suffix.size())
    return false;
  const std::string_view tail = key.substr(key.size() - Suffix.size());
  for (std::size_t i = 0; i < Suffix.size(); ++i)
    if (lower(tail[i]) != Suffix[i])
      return false;
  return true;
}

// Suffixes are tested in this order and the first match wins: "MainPictureIndex" gives -1,
// "TitleFontHeight" gives 14, and any other key gives 0.
int SkinIntDefault(const char* Key)
{
  if (SkinKeyEndsWith(Key, "pictureindex") || SkinKeyEndsWith(Key, "cursorindex"))
    return -1;
  if (SkinKeyEndsWith(Key, "fontheight"))
    return 14;
  return 0;
}

// Only keys ending in "fontname", in any case, get "Arial"; every other text field starts empty.
String SkinTextDefault(const char* Key)
{
  return SkinKeyEndsWith(Key, "fontname") ? "Arial" : "";
}

// The comparison is exact and case-sensitive: "FPHorizontal", an empty text and any other text all
// give fpVertical.
TskFramesPlacement FramesPlacementOf(std::string_view Text)
{
  return Text == "fphorizontal" ? fpHorizontal : fpVertical;
}

// Exact comparisons, as in FramesPlacementOf; any text other than the first two keywords gives
// rkVertical.
TskRegulatorKind RegulatorKindOf(std::string_view Text)
{
  if (Text == "rkround")
    return rkRound;
  if (Text == "rkhorizontal")
    return rkHorizontal;
  return rkVertical;
}

TskButtonCommand ButtonCommandOf(std::string_view Text)
{
  // Compared in the order of the commands: close, maximize, minimize, system menu, default,
  // roll up; anything else is "minimize to tray".
  static const char* const words[] = {"cmclose", "cmmaximize", "cmminimize", "cmsysmenu", "cmdefault", "cmrollup"};
  // The array index is cast straight to the enum, so the words must stay in the order of cmClose
  // through cmRollUp.
  for (std::size_t i = 0; i < std::size(words); ++i)
    if (Text == words[i])
      return static_cast<TskButtonCommand>(i);
  return cmMinimizeToTray;
}

// Exact and case-sensitive; anything but "gkhorizontal" gives gkVertical.
TskGaugeKind GaugeKindOf(std::string_view Text)
{
  return Text == "gkhorizontal" ? gkHorizontal : gkVertical;
}

// A missing key is read as FramesPlacementMissing, which gives fpHorizontal. The other three
// readers work the same way and give rkRound, cmDefault and gkHorizontal.
TskFramesPlacement ReadFramesPlacement(TCustomIniFile* IniFile, const String& Section, const String& Ident)
{
  return FramesPlacementOf(IniFile->ReadString(Section, Ident, FramesPlacementMissing));
}

TskRegulatorKind ReadRegulatorKind(TCustomIniFile* IniFile, const String& Section, const String& Ident)
{
  return RegulatorKindOf(IniFile->ReadString(Section, Ident, RegulatorKindMissing));
}

TskButtonCommand ReadButtonCommand(TCustomIniFile* IniFile, const String& Section, const String& Ident)
{
  return ButtonCommandOf(IniFile->ReadString(Section, Ident, ButtonCommandMissing));
}

TskGaugeKind ReadGaugeKind(TCustomIniFile* IniFile, const String& Section, const String& Ident)
{
  return GaugeKindOf(IniFile->ReadString(Section, Ident, GaugeKindMissing));
}

namespace {

// TCustomIniFile::ReadInteger of a value found in a TMemIniFile: a short decimal number read in
// place, as it reads one; any other text through ReadInteger itself.
int ReadFoundInteger(TMemIniFile* IniFile, const String& Section, const char* Key, std::string_view Text, int Default)
{
  // sign is 1 only for a leading '-', and it skips that character in the digit loop.
  const std::size_t sign = !Text.empty() && Text[0] == '-' ? 1 : 0;
  // Nine digits at most keep the sum below 1,000,000,000, so value cannot overflow an int.
  // Example: "-42" gives sign 1, value 42 and the result -42.
  if (Text.size() > sign && Text.size() - sign <= 9) {
    int value = 0;
    std::size_t i = sign;
    for (; i < Text.size() && Text[i] >= '0' && Text[i] <= '9'; ++i)
      value = value * 10 + (Text[i] - '0');
    // Only when every character after the sign was a digit. "+5", "12a", "0x10", a ten-digit
    // number, "-" alone and an empty text all fall through.
    if (i == Text.size())
      return sign != 0 ? -value : value;
  }
  // The fallback looks the key up again through ReadInteger, so text it does not parse gives
  // ReadInteger's own result with Default.
  return IniFile->ReadInteger(Section, Key, Default);
}

// Reads a field of every kind but line lists from a TMemIniFile, the key's value taken where it
// lies: the same values and errors as the readers give. False for line lists, which their
// reader reads.
bool LoadFieldInPlace(TMemIniFile* IniFile, TMemIniFile::TSectionReader& Reader, const String& Section,
                      const TskField& Field)
{
  // Line lists return false so that LoadSkinFields reads them by name through ReadLines.
  if (std::holds_alternative<TStrings*>(Field.Target))
    return false;
  std::string_view value;
  // When found is false, value stays empty and is not used; each kind below supplies its
  // missing-key text or default instead.
  const bool found = Reader.Find(Field.Key, value);
  // A missing key reads as ReadInteger's default.
  const auto integer = [&](int Default) {
    return found ? ReadFoundInteger(IniFile, Section, Field.Key, value, Default) : Default;
  };
  std::visit(
      [&](auto target) {
        using T = decltype(target);
        // Each kind gets the same missing-key text its by-name reader uses: "0,0,0,0" for a
        // rectangle, "0,0" for a point, the Missing constants for keyword kinds, and the field's
        // defaults for numbers, colours and strings.
        if constexpr (std::is_same_v<T, TRect*>)
          *target = ParseRect(found ? value : std::string_view("0,0,0,0"));
        else if constexpr (std::is_same_v<T, TPoint*>)
          *target = ParsePoint(found ? value : std::string_view("0,0"));
        else if constexpr (std::is_same_v<T, bool*>)
          *target = integer(0) == 1;
        else if constexpr (std::is_same_v<T, int*>)
          *target = integer(Field.IntDefault);
        else if constexpr (std::is_same_v<T, TskColorField>)
          *target.Value = static_cast<TColor>(integer(Field.IntDefault));
        else if constexpr (std::is_same_v<T, String*>)
          *target = found ? String(value) : Field.TextDefault;
        else if constexpr (std::is_same_v<T, TFontStyles*>)
          *target = FontStylesOf(found ? value : FontStylesMissing);
        else if constexpr (std::is_same_v<T, TAlignment*>)
          *target = AlignmentOf(found ? value : AlignmentMissing);
        else if constexpr (std::is_same_v<T, TskStretchType*>)
          *target = StretchTypeOf(found ? value : StretchTypeMissing);
        else if constexpr (std::is_same_v<T, TskMorphKind*>)
          *target = MorphKindOf(found ? value : MorphKindMissing);
        else if constexpr (std::is_same_v<T, TskFramesPlacement*>)
          *target = FramesPlacementOf(found ? value : FramesPlacementMissing);
        else if constexpr (std::is_same_v<T, TskRegulatorKind*>)
          *target = RegulatorKindOf(found ? value : RegulatorKindMissing);
        else if constexpr (std::is_same_v<T, TskButtonCommand*>)
          *target = ButtonCommandOf(found ? value : ButtonCommandMissing);
        else if constexpr (std::is_same_v<T, TskGaugeKind*>)
          *target = GaugeKindOf(found ? value : GaugeKindMissing);
        else
          static_assert(std::is_same_v<T, TStrings*>, "every kind but line lists is read in place");
      },
      Field.Target);
  // Reached for every kind except line lists, which the static_assert above makes the only
  // excluded case.
  return true;
}

} // namespace

// Fields are read in list order, each one overwriting the member its target points to.
void LoadSkinFields(TCustomIniFile* IniFile, const String& Section, const TskFields& Fields)
{
  // A TMemIniFile itself (not a class that reads otherwise) is read in place where it can be.
  auto* memory = IniFile && typeid(*IniFile) == typeid(TMemIniFile) ? static_cast<TMemIniFile*>(IniFile) : nullptr;
  // The fields come in about the order of the section's lines, so that most are found as the
  // line after the one found before.
  std::optional<TMemIniFile::TSectionReader> reader;
  // A single reader is made per call and is shared by every field of the section, in field order.
  if (memory)
    reader.emplace(memory, Section);
  String key; // one string for every key name: longer names then need no allocation each
  for (const TskField& field : Fields) {
    // The in-place path comes first. Line lists, and files that are not exactly TMemIniFile, take
    // the by-name readers below.
    if (memory && LoadFieldInPlace(memory, *reader, Section, field))
      continue;
    // The reused key string is filled only for fields that take the by-name path.
    key.assign(field.Key);
    // One reader per kind: numbers and colours go through ReadInteger with the field's IntDefault,
    // and strings through ReadString with its TextDefault.
    std::visit(
        [&](auto target) {
          using T = decltype(target);
          if constexpr (std::is_same_v<T, TRect*>)
            *target = ReadRect(IniFile, Section, key);
          else if constexpr (std::is_same_v<T, TPoint*>)
            *target = ReadPoint(IniFile, Section, key);
          else if constexpr (std::is_same_v<T, bool*>)
            *target = ReadBoolean(IniFile, Section, key);
          else if constexpr (std::is_same_v<T, int*>)
            *target = IniFile->ReadInteger(Section, key, field.IntDefault);
          else if constexpr (std::is_same_v<T, TskColorField>)
            *target.Value = static_cast<TColor>(IniFile->ReadInteger(Section, key, field.IntDefault));
          else if constexpr (std::is_same_v<T, String*>)
            *target = IniFile->ReadString(Section, key, field.TextDefault);
          else if constexpr (std::is_same_v<T, TFontStyles*>)
            *target = ReadFontStyles(IniFile, Section, key);
          else if constexpr (std::is_same_v<T, TAlignment*>)
            *target = ReadAlignment(IniFile, Section, key);
          else if constexpr (std::is_same_v<T, TStrings*>)
            ReadLines(IniFile, Section, key, target);
          else if constexpr (std::is_same_v<T, TskStretchType*>)
            *target = ReadStretchType(IniFile, Section, key);
          else if constexpr (std::is_same_v<T, TskMorphKind*>)
            *target = ReadMorphKind(IniFile, Section, key);
          else if constexpr (std::is_same_v<T, TskFramesPlacement*>)
            *target = ReadFramesPlacement(IniFile, Section, key);
          else if constexpr (std::is_same_v<T, TskRegulatorKind*>)
            *target = ReadRegulatorKind(IniFile, Section, key);
          else if constexpr (std::is_same_v<T, TskButtonCommand*>)
            *target = ReadButtonCommand(IniFile, Section, key);
          else if constexpr (std::is_same_v<T, TskGaugeKind*>)
            *target = ReadGaugeKind(IniFile, Section, key);
        },
        field.Target);
  }
}

// Fields are written in list order, so a record's base fields come before its own.
void SaveSkinFields(TCustomIniFile* IniFile, const String& Section, const TskFields& Fields)
{
  for (const TskField& field : Fields) {
    // Unlike loading, each field builds its own key String here.
    const String key = field.Key;
    // The four keyword kinds are written as text from the tables above, which the *Of functions
    // read back as the same value for any in-range enum.
    std::visit(
        [&](auto target) {
          using T = decltype(target);
          if constexpr (std::is_same_v<T, TRect*>)
            WriteRect(IniFile, Section, key, *target);
          else if constexpr (std::is_same_v<T, TPoint*>)
            WritePoint(IniFile, Section, key, *target);
          else if constexpr (std::is_same_v<T, bool*>)
            WriteBoolean(IniFile, Section, key, *target);
          else if constexpr (std::is_same_v<T, int*>)
            IniFile->WriteInteger(Section, key, *target);
          else if constexpr (std::is_same_v<T, TskColorField>)
            IniFile->WriteInteger(Section, key, static_cast<int>(*target.Value));
          else if constexpr (std::is_same_v<T, String*>)
            IniFile->WriteString(Section, key, *target);
          else if constexpr (std::is_same_v<T, TFontStyles*>)
            WriteFontStyles(IniFile, Section, key, *target);
          else if constexpr (std::is_same_v<T, TAlignment*>)
            WriteAlignment(IniFile, Section, key, *target);
          else if constexpr (std::is_same_v<T, TStrings*>)
            WriteLines(IniFile, Section, key, target);
          else if constexpr (std::is_same_v<T, TskStretchType*>)
            WriteStretchType(IniFile, Section, key, *target);
          else if constexpr (std::is_same_v<T, TskMorphKind*>)
            WriteMorphKind(IniFile, Section, key, *target);
          else if constexpr (std::is_same_v<T, TskFramesPlacement*>)
            IniFile->WriteString(Section, key, WordOf(*target, FramesPlacementWords));
          else if constexpr (std::is_same_v<T, TskRegulatorKind*>)
            IniFile->WriteString(Section, key, WordOf(*target, RegulatorKindWords));
          else if constexpr (std::is_same_v<T, TskButtonCommand*>)
            IniFile->WriteString(Section, key, ButtonCommandWord(*target));
          else if constexpr (std::is_same_v<T, TskGaugeKind*>)
            IniFile->WriteString(Section, key, WordOf(*target, GaugeKindWords));
        },
        field.Target);
  }
}
