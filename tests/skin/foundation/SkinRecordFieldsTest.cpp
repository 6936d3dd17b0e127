// LoadSkinFields reads the common kinds of fields from a TMemIniFile in place: the same values
// and the same errors as the readers give through any other INI file.
#include <gtest/gtest.h>

#include <typeinfo>

#include <initializer_list>
#include <memory>

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "skin/foundation/SkinControlRecords.h"
#include "skin/foundation/SkinCustomControlRecords.h"
#include "skin/foundation/SkinObjectRecords.h"
#include "skin/foundation/SkinRecordFields.h"
#include "skin/foundation/SkinValueCodec.h"

namespace {

// An INI file read through another one's ReadString: the readers' general path.
class TReadThrough : public TCustomIniFile {
public:
  explicit TReadThrough(TMemIniFile* AIni) : TCustomIniFile(""), FIni(AIni) {}
  String ReadString(const String& Section, const String& Ident, const String& Default) override
  {
    return FIni->ReadString(Section, Ident, Default);
  }
  void WriteString(const String& Section, const String& Ident, const String& Value) override
  {
    FIni->WriteString(Section, Ident, Value);
  }
  void ReadSection(const String& Section, TStrings* Strings) override { FIni->ReadSection(Section, Strings); }
  void ReadSections(TStrings* Strings) override { FIni->ReadSections(Strings); }
  void ReadSectionValues(const String& Section, TStrings* Strings) override
  {
    FIni->ReadSectionValues(Section, Strings);
  }
  void EraseSection(const String& Section) override { FIni->EraseSection(Section); }
  void DeleteKey(const String& Section, const String& Ident) override { FIni->DeleteKey(Section, Ident); }
  void UpdateFile() override {}

private:
  TMemIniFile* FIni;
};

// One field of every kind read in place, and a text one read by its reader; the values start
// as something no read gives.
struct TFieldSet {
  TRect Rect{-5, -5, -5, -5};
  TPoint Point{-5, -5};
  bool Switch = true;
  int Number = -5;
  int Index = -5;
  TColor Color = 12345;
  String Text = "unread";

  TskFields Fields()
  {
    return {SkinField("skinrect", &Rect),        SkinField("point", &Point),   SkinField("switch", &Switch),
            SkinField("number", &Number, 42),    SkinField("pictureindex", &Index),
            TskFieldOf<skColor>::Make("color", &Color, 7), SkinField("text", &Text)};
  }
  String Shown() const
  {
    return std::to_string(Rect.left) + "," + std::to_string(Rect.top) + "," + std::to_string(Rect.right) + "," +
           std::to_string(Rect.bottom) + " " + std::to_string(Point.x) + "," + std::to_string(Point.y) + " " +
           std::to_string(Switch) + " " + std::to_string(Number) + " " + std::to_string(Index) + " " +
           std::to_string(Color) + " " + Text;
  }
};

// Loads the fields (one at a time, so that an error in one leaves the others read) and tells
// the values and the errors.
String Loaded(TCustomIniFile* Ini, const String& Section)
{
  TFieldSet set;
  const TskFields fields = set.Fields();
  String errors;
  for (const TskField& field : fields) {
    try {
      LoadSkinFields(Ini, Section, {field});
    } catch (const Exception& E) {
      errors += String(" ") + field.Key + ": " + typeid(E).name() + " " + E.Message();
    }
  }
  return set.Shown() + errors;
}

TEST(SkinRecordFields, AMemIniFileReadInPlaceGivesWhatTheReadersGive)
{
  const char* const values[] = {"",         "0",          "1",           "2",          "-1",
                                "-",        "--1",        "007",         "123456789",  "1234567890",
                                "-123456789", "-1234567890", "2147483647", "2147483648", "99999999999",
                                "0x1F",     "0X1f",       "$1F",         "1e3",        "5 ",
                                "true",     "1,2",        "1,2,3,4",     "4, 27 ,-146,101,9", "1,2,3",
                                ",,,",      "a,b",        "7,2147483648", "x",         "1,,3,4"};
  int checked = 0;
  for (const char* value : values) {
    for (const char* form : {"lower", "upper", "spaced"}) {
      String text = "[rec]\n";
      for (const char* key : {"skinrect", "point", "switch", "number", "pictureindex", "color", "text"}) {
        String name = key;
        if (String(form) == "upper")
          for (char& c : name) c = static_cast<char>(c - 'a' + 'A');
        text += String(form) == "spaced" ? " " + name + "  =  " + value + " \n" : name + "=" + value + "\n";
      }
      TMemIniFile ini("");
      ini.SetText(text);
      TReadThrough through(&ini);
      for (const char* section : {"rec", "REC", " rec ", "missing"}) {
        EXPECT_EQ(Loaded(&ini, section), Loaded(&through, section)) << "[" << value << "] " << form << " in " << section;
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 30 * 3 * 4);
}

// A TMemIniFile of another class: the records read it through the readers, key by key.
class TGeneralIni : public TMemIniFile {
public:
  TGeneralIni() : TMemIniFile("") {}
};

// A value of the field's kind, different for each Round: for the kinds read as keywords, each
// keyword in turn and texts that are none.
String ValueFor(const TskField& Field, int Round)
{
  const String n = std::to_string(Round + 1);
  const auto word = [Round](std::initializer_list<const char*> Words) {
    return String(Words.begin()[static_cast<std::size_t>(Round) % Words.size()]);
  };
  return std::visit(
      [&](auto target) -> String {
        using T = decltype(target);
        if constexpr (std::is_same_v<T, TRect*>)
          return n + ",2," + n + "4,5";
        else if constexpr (std::is_same_v<T, TPoint*>)
          return "3," + n;
        else if constexpr (std::is_same_v<T, bool*>)
          return Round % 2 ? "0" : "1";
        else if constexpr (std::is_same_v<T, int*> || std::is_same_v<T, TskColorField>)
          return Round % 3 ? n + "7" : "-" + n;
        else if constexpr (std::is_same_v<T, TFontStyles*>)
          return word({"fsbold,fsitalic", "fsunderline", "xfsstrikeoutx", "", "FSBOLD", "fsitalic fsbold"});
        else if constexpr (std::is_same_v<T, TAlignment*>)
          return word({"tacenter", "taleftjustify", "tarightjustify", "TaCenter", ""});
        else if constexpr (std::is_same_v<T, TskStretchType*>)
          return word({"stfull", "sthorz", "stvert", "StFull", "", "stfull "});
        else if constexpr (std::is_same_v<T, TskMorphKind*>)
          return word({"mkdefault", "mkgradient", "mkpush", "mkleftslide", "x", "mkrightgradient", "mkrightslide"});
        else if constexpr (std::is_same_v<T, TskFramesPlacement*>)
          return word({"fphorizontal", "fpvertical", "FPHORIZONTAL", ""});
        else if constexpr (std::is_same_v<T, TskRegulatorKind*>)
          return word({"rkround", "rkhorizontal", "rkvertical", "rk", ""});
        else if constexpr (std::is_same_v<T, TskButtonCommand*>)
          return word({"cmclose", "cmmaximize", "cmminimize", "cmsysmenu", "cmdefault", "cmrollup", "cmminimizetotray",
                       "x"});
        else if constexpr (std::is_same_v<T, TskGaugeKind*>)
          return word({"gkhorizontal", "gkvertical", "x"});
        else if constexpr (std::is_same_v<T, TStrings*>)
          return n;
        else
          return "text " + n;
      },
      Field.Target);
}

// The fields of a record as text, or the error that stopped reading them.
template <typename TRecord>
String LoadedRecord(TRecord* (*Create)(const String&, const String&), const char* Keyword, TMemIniFile* Ini)
{
  std::unique_ptr<TRecord> record(Create(Keyword, "rec"));
  try {
    record->LoadFromFile(Ini);
  } catch (const Exception& E) {
    return String(typeid(E).name()) + " " + E.Message();
  }
  TMemIniFile out("");
  SaveSkinFields(&out, "rec", record->GetFields());
  TStringList lines;
  out.GetStrings(&lines);
  return lines.GetText();
}

// Every record kind reads its fields from a TMemIniFile (in place, taking the lines in turn)
// as from an INI file that the readers read key by key: sections holding the keys in the
// fields' order, in reverse order, every other one (and the others), twice each, in capitals,
// spaced out, and with a damaged rectangle among them.
template <typename TRecord>
void CheckEveryKind(TRecord* (*Create)(const String&, const String&), const std::vector<const char*>& Keywords)
{
  for (const char* keyword : Keywords) {
    std::unique_ptr<TRecord> probe(Create(keyword, "rec"));
    ASSERT_NE(probe, nullptr) << keyword;
    const TskFields fields = probe->GetFields();
    const auto line = [&](std::size_t I, int Round) {
      return String(fields[I].Key) + "=" + ValueFor(fields[I], Round) + "\n";
    };
    std::vector<std::pair<const char*, String>> sections(8);
    sections[0].first = "in order";
    sections[1].first = "reversed";
    sections[2].first = "every other";
    sections[3].first = "twice each";
    sections[4].first = "capitals";
    sections[5].first = "spaced";
    sections[6].first = "damaged";
    sections[7].first = "the other half";
    bool damaged = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      sections[0].second += line(i, 0);
      sections[1].second += line(fields.size() - 1 - i, 1);
      sections[i % 2 == 0 ? 2 : 7].second += line(i, 2);
      sections[3].second += line(i, 3) + line(i, 4);
      sections[4].second += UpperCase(line(i, 5));
      sections[5].second += "  " + String(fields[i].Key) + " =  " + ValueFor(fields[i], 6) + "\n";
      if (!damaged && i > 2 && std::holds_alternative<TRect*>(fields[i].Target)) {
        sections[6].second += String(fields[i].Key) + "=,,\n";
        damaged = true;
      } else {
        sections[6].second += line(i, 7);
      }
    }
    for (const auto& [name, body] : sections) {
      TMemIniFile inPlace("");
      TGeneralIni general;
      inPlace.SetText("[rec]\n" + body);
      general.SetText("[rec]\n" + body);
      EXPECT_EQ(LoadedRecord(Create, keyword, &inPlace), LoadedRecord(Create, keyword, &general))
          << keyword << ", " << name;
    }
  }
}

TEST(SkinRecordFields, EveryRecordKindReadsInPlaceAsThroughTheReaders)
{
  CheckEveryKind<TskDataSkinObject>(CreateSkinObjectRecord,
                                    {"menuitem", "mainmenubaritem", "mainmenuitem", "stdbutton", "mainmenubarbutton",
                                     "button", "caption", "trackbar", "gauge", "framegauge", "frameregulator", "label",
                                     "bitlabel", "switch", "animate", "userobject"});
  CheckEveryKind<TskDataSkinControl>(
      CreateSkinControlRecord,
      {"slider", "bevel",     "panel",    "expanel",  "menubutton",   "button",   "checkradio", "gauge",    "splitter",
       "trackbar", "label",   "stdlabel", "bitlabel", "frameregulator", "framegauge", "animate", "updown",   "switch",
       "grid",   "tab",       "mainmenubar", "controlbar", "memo",     "edit",     "checklistbox", "listbox", "combobox",
       "scrollbar", "spinedit", "scrollbox", "treeview", "listview", "richedit"});
}

} // namespace
