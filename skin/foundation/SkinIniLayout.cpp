/*
 * Checks that a skin's INI text has its required sections, and converts between keyword text and
 * the stretch, morph and inactive-effect enums. Each reader supplies a default text for a missing
 * key and then matches that text against a word table, or directly against a keyword. A table's
 * position is the enum value it returns, and the writers index the same positions, so table order
 * must follow enum order.
 */
#include "skin/foundation/SkinIniLayout.h"

#include <iterator>

namespace {

// Entry i is the text of the TskMorphKind with value i, for both MorphKindOf and WriteMorphKind;
// reordering either the table or the enum changes what both read and write.
const char* const MorphKindWords[] = {"mkdefault",   "mkgradient",   "mkleftgradient", "mkrightgradient",
                                      "mkleftslide", "mkrightslide", "mkpush"};
const char* const InactiveEffectWords[] = {"iebrightness", "iedarkness",  "iegrayscale",
                                           "ienoise",      "iesplitblur", "ieinvert"};

} // namespace

bool CheckSkinIniSections(TCustomIniFile* IniFile)
{
  for (const char* section : {"VERSION", "PICTURES", "FORMINFO", "SKINOBJECTS", "SKINCONTROLS"})
    if (!IniFile->SectionExists(section))
      return false;
  return true;
}

TskStretchType StretchTypeOf(std::string_view Text)
{
  // Only "stfull" and "stvert" are looked for: "sthorz" and every other text give stHorz.
  if (Text == "stfull")
    return stFull;
  if (Text == "stvert")
    return stVert;
  return stHorz;
}

TskStretchType ReadStretchType(TCustomIniFile* IniFile, const String& Section, const String& Ident)
{
  return StretchTypeOf(IniFile->ReadString(Section, Ident, StretchTypeMissing));
}

TskMorphKind MorphKindOf(std::string_view Text)
{
  for (std::size_t i = 0; i < std::size(MorphKindWords); ++i)
    if (Text == MorphKindWords[i])
      return static_cast<TskMorphKind>(i);
  return mkDefault;
}

TskMorphKind ReadMorphKind(TCustomIniFile* IniFile, const String& Section, const String& Ident)
{
  return MorphKindOf(IniFile->ReadString(Section, Ident, MorphKindMissing));
}

// A missing key reads as "iebrightness" and gives ieBrightness, but a word that matches no entry
// gives ieGrayScale rather than the first entry.
TskInactiveEffect ReadInactiveEffect(TCustomIniFile* IniFile, const String& Section, const String& Ident)
{
  const String value = IniFile->ReadString(Section, Ident, "iebrightness");
  for (std::size_t i = 0; i < std::size(InactiveEffectWords); ++i)
    if (value == InactiveEffectWords[i])
      return static_cast<TskInactiveEffect>(i);
  return ieGrayScale;
}

void WriteStretchType(TCustomIniFile* IniFile, const String& Section, const String& Ident, TskStretchType Value)
{
  static const char* const words[] = {"stfull", "sthorz", "stvert"};
  // The words follow the enum order stFull = 0, stHorz = 1, stVert = 2; a value outside that
  // range, such as one cast from the int 7, is written as "stfull".
  const int index = Value >= stFull && Value <= stVert ? Value : stFull;
  IniFile->WriteString(Section, Ident, words[index]);
}

void WriteMorphKind(TCustomIniFile* IniFile, const String& Section, const String& Ident, TskMorphKind Value)
{
  // As with stretch types, a value outside mkDefault..mkPush is written as "mkdefault", which
  // reads back as mkDefault.
  const int index = Value >= mkDefault && Value <= mkPush ? Value : mkDefault;
  IniFile->WriteString(Section, Ident, MorphKindWords[index]);
}
