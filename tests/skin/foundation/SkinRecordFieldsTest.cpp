// LoadSkinFields reads the common kinds of fields from a TMemIniFile in place: the same values
// and the same errors as the readers give through any other INI file.
#include <gtest/gtest.h>

#include <typeinfo>

#include "platform/rtl/StringList.h"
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

} // namespace
