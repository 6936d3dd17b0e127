#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/rtl/Convert.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "tests/support/StringsLines.h"
#include "tests/support/TempDirTest.h"

namespace {

// An INI file from text, kept in memory.
void Parse(TMemIniFile& Ini, const String& Text)
{
  TStringList list;
  list.SetText(Text);
  Ini.SetStrings(&list);
}

String Dump(TMemIniFile& Ini)
{
  TStringList list;
  Ini.GetStrings(&list);
  return list.GetText();
}

class IniFilesTest : public TTempDirTest {
protected:
  void SetUp() override
  {
    TTempDirTest::SetUp();
    Name = Dir + "settings.ini";
  }
  String Name;
};

TEST_F(IniFilesTest, ParsingNormalisesTheLines)
{
  struct Case {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"", ""},
      {"before=any section\n[ A ]\n key = v \n;comment\n\n  plain line\n[b]\nx=1\n[a]\ny=2\n",
       "[A]\r\nkey=v\r\nplain line\r\ny=2\r\n\r\n[b]\r\nx=1\r\n\r\n"},
      {"[empty]\n[]\n=v\n[x]\r\nk=a=b\r", "[empty]\r\n\r\n[]\r\n=v\r\n\r\n[x]\r\nk=a=b\r\n\r\n"},
      {"[not a section\nk=v\n[s] trailing\n", ""},
      // Lines end at CR, LF or CR LF; the last one needs no line break.
      {"[a]\rk=1\r\rm = 2\r\n\n[b]\n\rx", "[a]\r\nk=1\r\nm=2\r\n\r\n[b]\r\nx\r\n\r\n"},
      {"[a]\r\n  \t \r\nk\t=\tv\t", "[a]\r\nk=v\r\n\r\n"},
  };
  for (const auto& c : cases) {
    TMemIniFile ini("");
    Parse(ini, c.Text);
    EXPECT_EQ(Dump(ini), c.Expected) << c.Text;
    // The text parsed at once reads the same as its lines.
    TMemIniFile byText("");
    byText.WriteString("old", "k", "v");
    byText.SetText(c.Text);
    EXPECT_EQ(Dump(byText), c.Expected) << c.Text;
  }
}

// Everything the reading side of an INI file shows: its lines, its sections, and per section
// its keys, its lines and what each key (in other cases and with spaces too) reads as.
String Snapshot(TMemIniFile& Ini)
{
  String shown = Dump(Ini);
  TStringList sections;
  Ini.ReadSections(&sections);
  for (int i = 0; i < sections.GetCount(); ++i) {
    const String section = sections[i];
    TStringList keys, values;
    Ini.ReadSection(section, &keys);
    Ini.ReadSectionValues(section, &values);
    shown += "{" + section + (Ini.SectionExists(section) ? "" : " empty") + "}" + keys.GetText() + values.GetText();
    for (int k = 0; k < keys.GetCount(); ++k)
      for (const String& name : {keys[k], UpperCase(keys[k]), LowerCase(keys[k]), " " + keys[k] + "\t"})
        shown += name + ":" + Ini.ReadString(section, name, "<none>") + (Ini.ValueExists(section, name) ? "" : " missing") + "\n";
  }
  return shown;
}

// SetText keeps one copy of the text, whose lines the sections view (normalised in place);
// SetStrings gives each line a string of its own. Both read alike, and go on alike through
// every change: lines replaced, added and deleted, sections erased, the case rule switched,
// and the text parsed anew.
TEST_F(IniFilesTest, TextParsedAtOnceActsAsItsLinesThroughEveryChange)
{
  const std::vector<String> texts = {
      "",
      "no section=1\n[A]\nk=v\n",
      "[A]\nk = v\nk=second\nK=third\n[a]\nk=fourth\nm  =  spaced value  \nn =x\no= y\np\t=\tz\t\n",
      "[S]\n=empty key\nempty value=\n  blank =   \nx==y\nq = a = b \n;comment=1\n  ; indented=2\nplain line\n",
      "[CR LF]\r\nk=1\r\n\r\nj = 2\r\n[Last]\r\nno final newline = yes",
      "[CR]\rk=1\r\r  m\t=\t2\t\r[LF]\nk=3",
      "[ Spaced ]\n k = v \n[]\n=v\n[dup]\na=1\n[other]\nb=2\n[DUP]\na=2\nc=3\n[not a section\n",
      "[long]\nkey with a long name   =   a value much longer than fifteen characters\nk=" + String(300, 'x') +
          "\n" + String(40, 'K') + " = " + String(40, 'v') + "\n",
      "[x]\r\nk=a=b\r",
  };
  for (const String& text : texts) {
    SCOPED_TRACE(text);
    TMemIniFile byLines(""), byText("");
    Parse(byLines, text);
    {
      String source = text; // the text may go once parsed
      byText.SetText(source);
      source.assign(source.size(), '#');
    }
    ASSERT_EQ(Snapshot(byText), Snapshot(byLines));
    const std::function<void(TMemIniFile&)> changes[] = {
        [](TMemIniFile& I) { I.WriteString("A", "k", "replaced"); },
        [](TMemIniFile& I) { I.WriteString("S", "x", "y"); },
        [](TMemIniFile& I) {
          for (int i = 0; i < 40; ++i) I.WriteString("long", "added" + IntToStr(i), IntToStr(i));
        },
        [](TMemIniFile& I) { I.DeleteKey("A", "K"); },
        [](TMemIniFile& I) { I.DeleteKey("S", "q"); },
        [](TMemIniFile& I) { I.EraseSection("dup"); },
        [](TMemIniFile& I) { I.WriteString("new", "k", "v"); },
        [](TMemIniFile& I) { I.SetCaseSensitive(true); },
        [](TMemIniFile& I) { I.WriteString("a", "k", "lower section"); },
        [](TMemIniFile& I) { I.SetCaseSensitive(false); },
    };
    int step = 0;
    for (const auto& change : changes) {
      change(byLines);
      change(byText);
      EXPECT_EQ(Snapshot(byText), Snapshot(byLines)) << "after change " << step++;
    }
    // Parsed anew over lines that viewed the old text.
    byText.SetText(texts[2]);
    Parse(byLines, texts[2]);
    EXPECT_EQ(Snapshot(byText), Snapshot(byLines));
  }
}

// A parse that fails part way leaves the contents as they were, lines viewing the text that
// SetText parsed included.
TEST_F(IniFilesTest, AFailedParseKeepsTheContentsAndTheirText)
{
  // A list whose third line cannot be read.
  class TFailingList : public TStringList {
  public:
    String Get(int Index) const override
    {
      if (Index == 2) throw EStringListError("unreadable line");
      return TStringList::Get(Index);
    }
  };
  TFailingList failing;
  failing.SetText("[B]\nk=1\nm=2\n");
  const String text = "[A]\nkey with a long name   =   a value much longer than fifteen characters\nshort = v\n";
  for (bool byText : {true, false}) {
    TMemIniFile ini("");
    if (byText)
      ini.SetText(text);
    else
      Parse(ini, text);
    const String before = Snapshot(ini);
    EXPECT_THROW(ini.SetStrings(&failing), EStringListError);
    // Memory freed meanwhile is taken and written again before the contents are read.
    std::vector<String> reuse;
    for (int i = 0; i < 100; ++i) reuse.push_back(String(static_cast<std::size_t>(i), '#'));
    EXPECT_EQ(Snapshot(ini), before) << byText;
  }
}

TEST_F(IniFilesTest, ReadingStrings)
{
  TMemIniFile ini("");
  Parse(ini, "[Main]\nPath = /a=b \nKey=first\nkey=second\nEmpty=\nbare\n[Other]\nPath=other\n");
  struct Case {
    const char* Section;
    const char* Ident;
    const char* Expected;
  } cases[] = {
      {"Main", "Path", "/a=b"},   {"MAIN", "path", "/a=b"}, {" main ", " Path ", "/a=b"},
      {"Main", "KEY", "first"},   {"Main", "Empty", ""},    {"Main", "bare", "<default>"},
      {"Main", "none", "<default>"}, {"None", "Path", "<default>"}, {"Other", "Path", "other"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ini.ReadString(c.Section, c.Ident, "<default>"), c.Expected) << c.Section << "/" << c.Ident;

  // Long names are found whatever their case, and not mistaken for their beginnings.
  const String longSection(100, 's'), longKey = String(70, 'k') + "Tail";
  ini.WriteString(longSection, longKey, "long");
  ini.WriteString(longSection, String(70, 'k'), "short");
  EXPECT_EQ(ini.ReadString(UpperCase(longSection), UpperCase(longKey), "-"), "long");
  EXPECT_EQ(ini.ReadString(longSection, String(70, 'K'), "-"), "short");
  EXPECT_EQ(ini.ReadString(longSection.substr(0, 64), String(70, 'k'), "-"), "-");
}

TEST_F(IniFilesTest, TypedValues)
{
  TMemIniFile ini("");
  Parse(ini, "[n]\ndec=42\nneg=-5\nhex=0x1F\nHEX=0X10\ndollar=$10\nword=abc\nblank=\ntrue=true\ntwo=2\nzero=0\n"
             "float=1.5\nexp=2E3\n");
  struct IntCase {
    const char* Ident;
    int Expected;
  } ints[] = {{"dec", 42}, {"neg", -5}, {"hex", 31}, {"HEX", 31}, {"dollar", 16},
              {"word", 7}, {"blank", 7}, {"missing", 7}};
  for (const auto& c : ints) EXPECT_EQ(ini.ReadInteger("n", c.Ident, 7), c.Expected) << c.Ident;

  struct BoolCase {
    const char* Ident;
    bool Default, Expected;
  } bools[] = {{"two", false, true}, {"neg", false, true}, {"zero", true, false}, {"true", false, false},
               {"true", true, true}, {"missing", true, true}, {"missing", false, false}};
  for (const auto& c : bools) EXPECT_EQ(ini.ReadBool("n", c.Ident, c.Default), c.Expected) << c.Ident;

  EXPECT_EQ(ini.ReadFloat("n", "float", 0), 1.5);
  EXPECT_EQ(ini.ReadFloat("n", "exp", 0), 2000.0);
  EXPECT_EQ(ini.ReadFloat("n", "word", -1), -1.0);
  EXPECT_EQ(ini.ReadFloat("n", "blank", -1), -1.0);

  ini.WriteInteger("w", "i", -12);
  ini.WriteBool("w", "t", true);
  ini.WriteBool("w", "f", false);
  ini.WriteFloat("w", "x", 0.25);
  TStringList values;
  ini.ReadSectionValues("w", &values);
  EXPECT_EQ(LinesOf(values), (Lines{"i=-12", "t=1", "f=0", "x=0.25"}));
}

TEST_F(IniFilesTest, WritingReplacesInPlaceOrAppends)
{
  TMemIniFile ini("");
  Parse(ini, "[A]\nx=1\ny=2\n[B]\nz=3\n");
  ini.WriteString("a", "X", "10");
  ini.WriteString("A", "new", "n");
  ini.WriteString("C", "k", " spaced ");
  EXPECT_EQ(Dump(ini), "[A]\r\nX=10\r\ny=2\r\nnew=n\r\n\r\n[B]\r\nz=3\r\n\r\n[C]\r\nk= spaced \r\n\r\n");
}

TEST_F(IniFilesTest, EntriesThatCouldNotBeReadBackAreRefused)
{
  TMemIniFile ini("");
  Parse(ini, "[s]\nk=v\n");
  const String before = Dump(ini);
  struct Case {
    const char* Section;
    const char* Ident;
    const char* Value;
  } cases[] = {
      {"s", "k", "line\nbreak"}, {"s", "k", "cr\r"},  {"s", "a=b", "v"}, {"s", ";k", "v"},
      {"s", "[k", "v]"},         {"s\n[t]", "k", "v"}, {"s", "k\r\nx", "v"},
  };
  for (const auto& c : cases) {
    try {
      ini.WriteString(c.Section, c.Ident, c.Value);
      ADD_FAILURE() << "no error for " << testing::PrintToString(String(c.Ident));
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message(), String("Invalid INI file entry: section [") + c.Section + "], key \"" + c.Ident + "\"");
    }
  }
  EXPECT_EQ(Dump(ini), before);
}

TEST_F(IniFilesTest, SectionsKeysAndErasing)
{
  TMemIniFile ini("");
  Parse(ini, "[One]\na=1\nbare\nA=dup\nb=2\n[Two]\n[Three]\nc=3\n");
  TStringList list;
  ini.ReadSections(&list);
  EXPECT_EQ(LinesOf(list), (Lines{"One", "Two", "Three"}));
  ini.ReadSection("one", &list);
  EXPECT_EQ(LinesOf(list), (Lines{"a", "bare", "A", "b"}));
  ini.ReadSectionValues("ONE", &list);
  EXPECT_EQ(LinesOf(list), (Lines{"a=1", "bare", "A=dup", "b=2"}));
  ini.ReadSection("missing", &list);
  EXPECT_EQ(list.GetCount(), 0);

  EXPECT_TRUE(ini.SectionExists("three"));
  EXPECT_FALSE(ini.SectionExists("Two")) << "a section without lines";
  EXPECT_FALSE(ini.SectionExists("Four"));
  EXPECT_TRUE(ini.ValueExists("One", "B"));
  EXPECT_FALSE(ini.ValueExists("One", "bare"));
  EXPECT_FALSE(ini.ValueExists("Two", "a"));

  ini.DeleteKey("One", "a");
  EXPECT_FALSE(ini.ValueExists("One", "a")) << "every line of the key goes";
  ini.EraseSection("TWO");
  ini.EraseSection("absent");
  EXPECT_EQ(Dump(ini), "[One]\r\nbare\r\nb=2\r\n\r\n[Three]\r\nc=3\r\n\r\n");
}

// Sections are found through an index: it must follow erasing, adding, repeated sections and
// a change of the case rule, in files of many sections.
TEST_F(IniFilesTest, ManySectionsStayFoundThroughEveryChange)
{
  TMemIniFile ini("");
  String text;
  for (int i = 0; i < 300; ++i) text += "[S" + IntToStr(i) + "]\nv=" + IntToStr(i) + "\n";
  text += "[s7]\nv=repeated\nw=more\n";  // continues [S7]
  Parse(ini, text);
  ini.EraseSection("s0");
  ini.EraseSection("S150");
  ini.WriteString("New", "v", "new");
  const struct {
    const char* Section;
    const char* Key;
    const char* Value;
  } cases[] = {
      {"S0", "v", "-"}, {"S1", "v", "1"}, {"s7", "v", "7"}, {"S7", "w", "more"}, {"S149", "v", "149"},
      {"S150", "v", "-"}, {"S151", "v", "151"}, {"S299", "v", "299"}, {"new", "v", "new"}, {"S300", "v", "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.ReadString(c.Section, c.Key, "-"), c.Value) << c.Section;
  ini.SetCaseSensitive(true);
  EXPECT_EQ(ini.ReadString("S299", "v", "-"), "299");
  EXPECT_EQ(ini.ReadString("s299", "v", "-"), "-");
  EXPECT_EQ(ini.ReadString("S7", "w", "-"), "more");
  ini.EraseSection("S1");
  EXPECT_EQ(ini.ReadString("S2", "v", "-"), "2");
  EXPECT_EQ(ini.ReadString("New", "v", "-"), "new");
}

// Reading a section again after a change finds it as it is now, not where it was last found.
TEST_F(IniFilesTest, ASectionReadBeforeAChangeIsFoundAfterIt)
{
  const struct {
    const char* Name;
    std::function<void(TMemIniFile&)> Change;
    const char* Section;
    const char* Value;
  } cases[] = {
      {"an earlier section erased", [](TMemIniFile& I) { I.EraseSection("A"); }, "B", "b"},
      {"the section erased", [](TMemIniFile& I) { I.EraseSection("B"); }, "B", "-"},
      {"cleared", [](TMemIniFile& I) { I.Clear(); }, "B", "-"},
      {"parsed anew", [](TMemIniFile& I) { I.SetText("[C]\nk=c\n[B]\nk=new\n"); }, "B", "new"},
      {"parsed from lines", [](TMemIniFile& I) { Parse(I, "[B]\nk=lines\n"); }, "B", "lines"},
      {"case sensitive", [](TMemIniFile& I) { I.SetCaseSensitive(true); }, "b", "-"},
      {"a section added", [](TMemIniFile& I) { I.WriteString("D", "k", "d"); }, "B", "b"},
  };
  for (const auto& c : cases) {
    TMemIniFile ini("");
    Parse(ini, "[A]\nk=a\n[B]\nk=b\n[b2]\nk=b2\n");
    ASSERT_EQ(ini.ReadString(c.Section, "k", "-"), "b") << c.Name;
    c.Change(ini);
    EXPECT_EQ(ini.ReadString(c.Section, "k", "-"), c.Value) << c.Name;
  }
}

// Keys are found through an index per section as well: after deleting lines before them,
// appending, replacing and a change of the case rule, every read gives the key's first line.
TEST_F(IniFilesTest, KeysStayFoundThroughEveryChange)
{
  TMemIniFile ini("");
  Parse(ini, "[S]\nfirst=1\n gap = x \nbare\nKey=one\nkey=two\nlast=9\n");
  ini.DeleteKey("S", "FIRST");
  ini.DeleteKey("S", "gap");
  ini.WriteString("S", "added", "a");
  ini.WriteString("S", "KEY", "replaced");
  const struct {
    const char* Key;
    const char* Value;
  } cases[] = {{"first", "-"}, {"gap", "-"}, {"key", "replaced"}, {" Key ", "replaced"}, {"last", "9"},
               {"added", "a"},  {"bare", "-"}};
  for (const auto& c : cases) EXPECT_EQ(ini.ReadString("S", c.Key, "-"), c.Value) << c.Key;
  EXPECT_EQ(Dump(ini), "[S]\r\nbare\r\nKEY=replaced\r\nkey=two\r\nlast=9\r\nadded=a\r\n\r\n");
  ini.DeleteKey("S", "Key");
  EXPECT_EQ(ini.ReadString("S", "last", "-"), "9");
  EXPECT_EQ(ini.ReadString("S", "added", "-"), "a");
  ini.WriteString("S", "Key", "back");
  ini.SetCaseSensitive(true);
  EXPECT_EQ(ini.ReadString("S", "Key", "-"), "back");
  EXPECT_EQ(ini.ReadString("S", "key", "-"), "-");
  ini.WriteString("S", "key", "lower");
  EXPECT_EQ(ini.ReadString("S", "key", "-"), "lower");
  EXPECT_EQ(ini.ReadString("S", "Key", "-"), "back");
}

// The key index answers what a walk of the section's lines would: the first line whose key
// (the part before its first "=") is the name asked for, under the case rule. Hundreds of keys
// (so that the index grows and names share slots), names in other cases, names holding "=",
// beginnings and extensions of keys, and names too long to fold in place.
TEST_F(IniFilesTest, KeyLookupsAgreeWithAWalkOfTheLines)
{
  const auto walk = [](TMemIniFile& Ini, const String& Section, const String& Ident, bool CaseSensitive) {
    TStringList lines;
    Ini.ReadSectionValues(Section, &lines);
    const String name = Trim(Ident);
    for (int i = 0; i < lines.GetCount(); ++i) {
      const String line = lines[i];
      const auto p = line.find('=');
      if (p == String::npos) continue;
      const String key = line.substr(0, p);
      if (CaseSensitive ? key == name : UpperCase(key) == UpperCase(name)) return line.substr(p + 1);
    }
    return String("<none>");
  };
  String text = "[S]\n";
  std::vector<String> names;
  for (int i = 0; i < 400; ++i) {
    String key = "k" + IntToStr(i * 7919 % 1000);
    if (i % 3 == 0) key = UpperCase(key);
    if (i % 11 == 0) key += String(70, i % 2 ? 'x' : 'X');
    if (i % 13 == 0) key = "Mixed" + key;
    text += key + (i % 5 == 0 ? " = " : "=") + "v" + IntToStr(i) + (i % 17 == 0 ? "=more" : "") + "\n";
    names.push_back(key);
  }
  // "mzythda" and "pstgboa" share their hash: only the names themselves tell them apart.
  struct THashOf : TMemIniFile {
    THashOf() : TMemIniFile("") {}
    using TMemIniFile::NameHash;
  } hashOf;
  ASSERT_EQ(hashOf.NameHash("mzythda"), hashOf.NameHash("PSTGBOA"));
  // So do the key "key" and the name "key=nfmtbge", which the line "key=nfmtbge=x" begins with.
  ASSERT_EQ(hashOf.NameHash("key"), hashOf.NameHash("key=nfmtbge"));
  text += "bare line\nk1=dup\nK1=dup2\n=empty key\nmzythda=same hash\nkey=nfmtbge=x\n";
  for (bool caseSensitive : {false, true}) {
    TMemIniFile ini("");
    ini.SetCaseSensitive(caseSensitive);
    Parse(ini, text);
    std::vector<String> asked = {"", " ", "bare line", "bare", "k1", "K1", "=", "k1=v", "v0", "missing",
                                 "mzythda", "MZYTHDA", "pstgboa", "PSTGBOA", "key", "key=nfmtbge", "KEY=NFMTBGE"};
    for (const String& name : names) {
      asked.push_back(name);
      asked.push_back(LowerCase(name));
      asked.push_back(" " + UpperCase(name) + "\t");
      asked.push_back(name.substr(0, name.size() - 1));
      asked.push_back(name + "0");
      asked.push_back(name + "=v");
    }
    const auto check = [&](const char* Stage) {
      for (const String& name : asked)
        EXPECT_EQ(ini.ReadString("S", name, "<none>"), walk(ini, "S", name, caseSensitive))
            << Stage << ", case-sensitive " << caseSensitive << ": [" << name << "]";
    };
    check("parsed");
    for (std::size_t i = 0; i < names.size(); i += 9) ini.DeleteKey("S", names[i]);
    for (std::size_t i = 0; i < names.size(); i += 10) ini.WriteString("S", LowerCase(names[i]), "w");
    for (int i = 0; i < 50; ++i) ini.WriteString("S", "new" + IntToStr(i), IntToStr(i));
    check("changed");
  }
}

// A section reader answers every name as FindValue does, whichever order the names come in:
// the order of the lines (its quick way), other orders, the same name again, a later line of a
// key already given, names that begin a line's key or run past its "=", names in other cases,
// and after the section's lines changed.
TEST_F(IniFilesTest, ASectionReaderAnswersAsFindValueInAnyOrder)
{
  const char* const text =
      "[S]\nalpha=1\nBeta = 2\nalphabet=3\nALPHA=4\ngamma=5=6\nbare\n=empty\nbeta=7\ndelta=\n"
      "k=v=w\nab=8\na=9\n[T]\nx=1\n[S]\nepsilon=10\n";
  // The keys and a few other names, then the orders to ask them in.
  const std::vector<String> names = {"alpha", "Beta",  "alphabet", "ALPHA", "gamma", "bare", "",   "beta", "delta",
                                     "k",     "ab",    "a",        "x",     "epsilon", " beta ", "alph", "gamma=5",
                                     "k=v",   "=",     "missing",  "ALPHABET", "alpha=1", "b"};
  std::vector<std::vector<String>> orders;
  orders.push_back(names);
  orders.emplace_back(names.rbegin(), names.rend());
  orders.push_back({"alpha", "beta", "alphabet", "alpha", "gamma", "bare", "", "Beta", "delta", "k=v", "ab", "a"});
  orders.push_back({"alpha", "Beta", "alph", "alphabet", "ALPHA", "gamma", "delta", "k", "a", "epsilon"});
  orders.push_back({"alpha", "Beta", "alphabet", "alpha", "gamma=5", "gamma", "", "beta", "delta", "k=v", "k"});
  for (std::size_t i = 0; i < names.size(); ++i)  // each name twice in a row, and the next one
    orders.push_back({names[i], names[i], names[(i + 1) % names.size()]});
  for (bool caseSensitive : {false, true}) {
    for (bool asText : {true, false}) {
      TMemIniFile ini("");
      ini.SetCaseSensitive(caseSensitive);
      if (asText)
        ini.SetText(text);
      else
        Parse(ini, text);
      const auto check = [&](const char* Stage) {
        for (const char* section : {"S", " s ", "T", "none"}) {
          for (const auto& order : orders) {
            TMemIniFile::TSectionReader reader(&ini, section);
            for (const String& name : order) {
              std::string_view expected, got;
              const bool found = ini.FindValue(section, name, expected);
              ASSERT_EQ(reader.Find(name, got), found)
                  << Stage << " [" << section << "] " << name << " case-sensitive " << caseSensitive;
              if (found) {
                EXPECT_EQ(got, expected) << Stage << " [" << section << "] " << name;
              }
            }
          }
        }
      };
      check("parsed");
      ini.WriteString("S", "alpha", "written");
      ini.WriteString("S", "zeta", "new");
      check("written");
      ini.DeleteKey("S", "beta");
      ini.DeleteKey("S", "alphabet");
      check("deleted");
    }
  }
}

// Integers read as StrToIntDef reads the text (after "0x" becomes "$"): the short decimal
// numbers read in place, and every other text through it.
TEST_F(IniFilesTest, IntegersReadAsTheirText)
{
  const char* const texts[] = {"0", "-0", "7", "-7", "123456789", "-123456789", "1234567890", "-1234567890",
                               "2147483647", "-2147483648", "2147483648", "999999999", "0000000000012",
                               "+5", " 5", "5 ", "-", "", "--1", "1-", "12a", "0x1f", "0X1F", "$1F", "0x",
                               "x1", "1.0", "0x80000000", "-0x1"};
  TMemIniFile ini("");
  for (const char* text : texts) {
    ini.WriteString("n", "k", text);
    String expected = text;
    if (expected.size() > 2 && expected[0] == '0' && (expected[1] == 'x' || expected[1] == 'X'))
      expected.replace(0, 2, "$");
    EXPECT_EQ(ini.ReadInteger("n", "k", -99), StrToIntDef(expected, -99)) << "[" << text << "]";
  }
}

TEST_F(IniFilesTest, CaseSensitivity)
{
  TMemIniFile ini("");
  ini.SetCaseSensitive(true);
  Parse(ini, "[S]\nKey=upper\n[s]\nkey=lower\n");
  EXPECT_EQ(ini.ReadString("S", "Key", "-"), "upper");
  EXPECT_EQ(ini.ReadString("S", "key", "-"), "-");
  EXPECT_EQ(ini.ReadString("s", "key", "-"), "lower");
  ini.SetCaseSensitive(false);
  EXPECT_EQ(Dump(ini), "[S]\r\nKey=upper\r\nkey=lower\r\n\r\n") << "sections equal now are merged";
  EXPECT_EQ(ini.ReadString("s", "KEY", "-"), "upper");
}

TEST_F(IniFilesTest, FileRoundTrip)
{
  WriteBytes(Name, "\xEF\xBB\xBF; settings\n[General]\nLanguage = English\n[Window]\nLeft=10\n");
  TMemIniFile ini(Name);
  EXPECT_EQ(ini.GetFileName(), Name);
  EXPECT_EQ(ini.ReadString("General", "Language", ""), "English");
  ini.WriteInteger("Window", "Top", 20);
  EXPECT_EQ(ReadBytes(Name).substr(0, 3), "\xEF\xBB\xBF") << "nothing is written before UpdateFile";
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(Name), "[General]\r\nLanguage=English\r\n\r\n[Window]\r\nLeft=10\r\nTop=20\r\n\r\n");

  TMemIniFile again(Name);
  EXPECT_EQ(Dump(again), Dump(ini));

  TMemIniFile missing(Dir + "new.ini");
  TStringList sections;
  missing.ReadSections(&sections);
  EXPECT_EQ(sections.GetCount(), 0);
  missing.Rename(Name, true);
  EXPECT_EQ(missing.ReadInteger("Window", "Top", 0), 20);
  missing.Clear();
  EXPECT_EQ(Dump(missing), "");
}

TEST_F(IniFilesTest, IniFileWritesThrough)
{
  TIniFile ini(Name);
  ini.WriteString("A", "k", "v");
  EXPECT_EQ(ReadBytes(Name), "[A]\r\nk=v\r\n\r\n");
  ini.WriteBool("B", "on", true);
  ini.DeleteKey("A", "k");
  EXPECT_EQ(ReadBytes(Name), "[A]\r\n\r\n[B]\r\non=1\r\n\r\n");
  ini.EraseSection("A");
  EXPECT_EQ(ReadBytes(Name), "[B]\r\non=1\r\n\r\n");
}

TEST_F(IniFilesTest, IniFileChangesOnlyTheLinesConcerned)
{
  WriteBytes(Name, "; made by hand\nloose=line\n[A]\n; the width\nwidth = 10\n\n[B]\nx = 1\n");
  TIniFile ini(Name);
  struct Case {
    const char* What;
    std::function<void()> Run;
    const char* Text;
  } cases[] = {
      {"replaced in place", [&] { ini.WriteString("a", "WIDTH", "20"); },
       "; made by hand\r\nloose=line\r\n[A]\r\n; the width\r\nWIDTH=20\r\n\r\n[B]\r\nx = 1\r\n"},
      {"added after the section's last entry", [&] { ini.WriteString("A", "height", "5"); },
       "; made by hand\r\nloose=line\r\n[A]\r\n; the width\r\nWIDTH=20\r\nheight=5\r\n\r\n[B]\r\nx = 1\r\n"},
      {"new section at the end", [&] { ini.WriteString("C", "k", "v"); },
       "; made by hand\r\nloose=line\r\n[A]\r\n; the width\r\nWIDTH=20\r\nheight=5\r\n\r\n[B]\r\nx = 1\r\n\r\n"
       "[C]\r\nk=v\r\n\r\n"},
      {"key deleted", [&] { ini.DeleteKey("A", "width"); },
       "; made by hand\r\nloose=line\r\n[A]\r\n; the width\r\nheight=5\r\n\r\n[B]\r\nx = 1\r\n\r\n[C]\r\nk=v\r\n\r\n"},
      {"section erased up to the next", [&] { ini.EraseSection("b"); },
       "; made by hand\r\nloose=line\r\n[A]\r\n; the width\r\nheight=5\r\n\r\n[C]\r\nk=v\r\n\r\n"},
  };
  for (const auto& c : cases) {
    c.Run();
    EXPECT_EQ(ReadBytes(Name), c.Text) << c.What;
  }
  EXPECT_EQ(ini.ReadString("A", "height", ""), "5");
  EXPECT_EQ(ini.ReadString("A", "loose", "-"), "-") << "lines before the first section belong to none";
  TStringList sections;
  ini.ReadSections(&sections);
  EXPECT_EQ(LinesOf(sections), (Lines{"A", "C"}));
}

TEST_F(IniFilesTest, IniFilesSharingAFileKeepEachOthersChanges)
{
  TIniFile first(Name);
  // The same file, named another way.
  String otherName = Name;
  otherName.insert(otherName.rfind('/') + 1, "./");
  TIniFile second(otherName);
  first.WriteString("S", "one", "1");
  second.WriteString("S", "two", "2");
  EXPECT_EQ(first.ReadString("S", "two", ""), "2");
  first.DeleteKey("S", "two");
  EXPECT_FALSE(second.ValueExists("S", "two"));
  EXPECT_EQ(ReadBytes(Name), "[S]\r\none=1\r\n\r\n");

  // Edited by someone else: seen at the next access.
  WriteBytes(Name, "[S]\none=changed\n");
  EXPECT_EQ(second.ReadString("S", "one", ""), "changed");
}

TEST_F(IniFilesTest, AFailedWriteThroughReportsAndKeepsTheFile)
{
  TIniFile ini(Name);
  ini.WriteString("S", "k", "old");
  const String before = ReadBytes(Name);

  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  limited.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  String message;
  try {
    ini.WriteString("S", "k", String(500, 'x'));
  } catch (const EIniFileException& e) {
    message = e.Message();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(message, "Unable to write to " + Name);
  EXPECT_EQ(ReadBytes(Name), before);
  EXPECT_EQ(ini.ReadString("S", "k", ""), "old") << "what failed to be saved is not pretended to be there";
}

}  // namespace
