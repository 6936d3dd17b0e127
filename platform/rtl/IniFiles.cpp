#include "platform/rtl/IniFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"

namespace {

bool HasLineBreak(const String& S)
{
  return S.find_first_of("\r\n") != String::npos;
}

// A "[name]" line: Name gets the trimmed name. The parser and the in-place edits of TIniFile
// classify lines with these two, so both read a file alike.
bool IsSectionLine(const String& Line, String& Name)
{
  const String s = Trim(Line);
  if (s.size() < 2 || s.front() != '[' || s.back() != ']') return false;
  Name = Trim(s.substr(1, s.size() - 2));
  return true;
}

// A "key=value" line (not a section, comment or blank line): Name gets the trimmed key.
bool IsKeyLine(const String& Line, String& Name)
{
  const String s = Trim(Line);
  const auto p = s.find('=');
  if (s.empty() || s[0] == ';' || p == String::npos) return false;
  Name = Trim(s.substr(0, p));
  return true;
}

// Trim without a copy: the characters up to the space go at both ends.
std::string_view TrimView(std::string_view S)
{
  std::size_t first = 0, last = S.size();
  while (first < last && static_cast<unsigned char>(S[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(S[last - 1]) <= ' ') --last;
  return S.substr(first, last - first);
}

}  // namespace

// --- TCustomIniFile ---

bool TCustomIniFile::SectionExists(const String& Section)
{
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.GetCount() > 0;
}

Integer TCustomIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default)
{
  String text = ReadString(Section, Ident, String());
  // Most values are a few decimal digits, maybe after a minus sign: read here at once.
  const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() > sign && text.size() - sign <= 9) {
    Integer value = 0;
    std::size_t i = sign;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    if (i == text.size()) return sign != 0 ? -value : value;
  }
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.replace(0, 2, "$");
  return StrToIntDef(text, Default);
}

void TCustomIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value)
{
  WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const String& Section, const String& Ident, bool Default)
{
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& Section, const String& Ident, bool Value)
{
  WriteString(Section, Ident, Value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const String& Section, const String& Ident, double Default)
{
  const String text = ReadString(Section, Ident, String());
  double value;
  return !text.empty() && TryStrToFloat(text, value) ? value : Default;
}

void TCustomIniFile::WriteFloat(const String& Section, const String& Ident, double Value)
{
  WriteString(Section, Ident, FloatToStr(Value));
}

bool TCustomIniFile::ValueExists(const String& Section, const String& Ident)
{
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.IndexOf(Ident) >= 0;
}

// --- TMemIniFile ---

TMemIniFile::TMemIniFile(const String& FileName) : TCustomIniFile(FileName)
{
  LoadValues();
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::LoadValues()
{
  if (!FFileName.empty() && FileExists(FFileName)) {
    TStringList list;
    list.LoadFromFile(FFileName);
    SetStrings(&list);
  } else {
    Clear();
  }
}

void TMemIniFile::Clear()
{
  FSections.clear();
  FText.reset();
  FSectionIndex.Clear();
  FLastSection = static_cast<std::size_t>(-1);
}

// --- TMemIniFile::TNameTable ---

template <typename IsNameAt>
int TMemIniFile::TNameTable::Find(std::uint32_t Hash, IsNameAt IsName) const
{
  if (Slots.empty()) return -1;
  const std::size_t mask = Slots.size() - 1;
  for (std::size_t i = Hash & mask;; i = (i + 1) & mask) {
    const TSlot& slot = Slots[i];
    if (slot.Place == 0) return -1;
    if (slot.Hash == Hash && IsName(slot.Place - 1)) return static_cast<int>(slot.Place - 1);
  }
}

template <typename IsNameAt>
bool TMemIniFile::TNameTable::AddIfNew(std::uint32_t Hash, std::size_t Place, IsNameAt IsName)
{
  // One walk of the name's slots finds it or the empty slot it goes to.
  if (4 * (Count + 1) > 3 * Slots.size()) Grow();
  const std::size_t mask = Slots.size() - 1;
  std::size_t i = Hash & mask;
  for (; Slots[i].Place != 0; i = (i + 1) & mask)
    if (Slots[i].Hash == Hash && IsName(Slots[i].Place - 1)) return false;
  Slots[i] = TSlot{Hash, static_cast<std::uint32_t>(Place + 1)};
  ++Count;
  return true;
}

void TMemIniFile::TNameTable::Grow()
{
  std::vector<TSlot> old;
  old.swap(Slots);
  Slots.resize(old.empty() ? 32 : 2 * old.size());
  Count = 0;
  for (const TSlot& slot : old)
    if (slot.Place != 0) Add(slot.Hash, slot.Place - 1);
}

void TMemIniFile::TNameTable::Add(std::uint32_t Hash, std::size_t Place)
{
  if (4 * (Count + 1) > 3 * Slots.size()) Grow();
  const std::size_t mask = Slots.size() - 1;
  std::size_t i = Hash & mask;
  while (Slots[i].Place != 0) i = (i + 1) & mask;
  Slots[i] = TSlot{Hash, static_cast<std::uint32_t>(Place + 1)};
  ++Count;
}

void TMemIniFile::TNameTable::Clear()
{
  Slots.clear();
  Count = 0;
}

std::uint32_t TMemIniFile::NameHash(std::string_view Name) const
{
  // Eight bytes at a time, each word folded (unless CaseSensitive) and mixed in.
  const auto fold = [this](std::uint64_t Word) {
    if (FCaseSensitive) return Word;
    // ASCII capitals get the 0x20 bit: a byte below 0x80 is one when adding 0x3F carries into
    // its top bit and adding 0x25 does not ('A' + 0x3F = '[' + 0x25 = 0x80). No sum passes 0xFF.
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    const std::uint64_t low = Word & (0x7f * ones);
    const std::uint64_t capitals = (low + 0x3f * ones) & ~(low + 0x25 * ones) & ~Word & (0x80 * ones);
    return Word | (capitals >> 2);
  };
  const auto mix = [](std::uint64_t Hash, std::uint64_t Word) {
    Hash = (Hash ^ Word) * 0x9e3779b97f4a7c15ull;
    return Hash ^ (Hash >> 32);
  };
  std::uint64_t hash = Name.size();
  const char* p = Name.data();
  std::size_t n = Name.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    hash = mix(hash, fold(word));
  }
  if (n > 0) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < n; ++i) word |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    hash = mix(hash, fold(word));
  }
  return static_cast<std::uint32_t>(hash);
}

int TMemIniFile::FindKey(const TSection& Section, std::string_view Name, std::uint32_t Hash) const
{
  return Section.Keys.Find(Hash, [&](std::size_t Line) {
    // The key of a line ends at its first "=", so Name must reach just that far and hold none.
    const std::string_view line = Section.Lines[Line].Text();
    return line.size() > Name.size() && line[Name.size()] == '=' &&
           SameName(line.substr(0, Name.size()), Name) &&
           std::memchr(Name.data(), '=', Name.size()) == nullptr;
  });
}

void TMemIniFile::AddSectionName(std::size_t Index)
{
  // The first section of a name wins.
  const String& name = FSections[Index].Name;
  const std::uint32_t hash = NameHash(name);
  if (FSectionIndex.Find(hash, [&](std::size_t Place) { return SameName(FSections[Place].Name, name); }) < 0)
    FSectionIndex.Add(hash, Index);
}

String TMemIniFile::SectionKey(std::string_view Name) const
{
  String key(Name);
  if (!FCaseSensitive)
    for (char& c : key) c = UpCase(c);
  return key;
}

void TMemIniFile::RebuildIndex()
{
  FSectionIndex.Clear();
  FLastSection = static_cast<std::size_t>(-1);
  for (std::size_t i = 0; i < FSections.size(); ++i) AddSectionName(i);
}

bool TMemIniFile::SameName(std::string_view A, std::string_view B) const
{
  if (A.size() != B.size()) return false;
  if (A == B) return true;
  if (FCaseSensitive) return false;
  const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };  // as UpCase
  for (std::size_t i = 0; i < A.size(); ++i)
    if (up(A[i]) != up(B[i])) return false;
  return true;
}

TMemIniFile::TSection* TMemIniFile::FindSection(const String& Section)
{
  if (FLastSection < FSections.size() && Section == FLastSectionName) return &FSections[FLastSection];
  const std::string_view name = TrimView(Section);
  const int found =
      FSectionIndex.Find(NameHash(name), [&](std::size_t Place) { return SameName(FSections[Place].Name, name); });
  if (found < 0) return nullptr;
  FLastSection = static_cast<std::size_t>(found);
  FLastSectionName = Section;
  return &FSections[FLastSection];
}

TMemIniFile::TSection& TMemIniFile::AddSection(const String& Section)
{
  FSections.push_back(TSection{Trim(Section), {}, {}});
  AddSectionName(FSections.size() - 1);
  return FSections.back();
}

void TMemIniFile::AddLine(TSection& Section, TLine Line)
{
  TLine& added = Section.Lines.emplace_back(std::move(Line));
  added.SetFirstOfKey(false);
  const std::string_view line = added.Text();
  const auto* equals = static_cast<const char*>(std::memchr(line.data(), '=', line.size()));
  if (equals == nullptr) return;  // not a key
  // The first line of a key wins.
  const std::string_view key(line.data(), static_cast<std::size_t>(equals - line.data()));
  // (The key holds no "=", as FindKey asks of a name.)
  const bool first = Section.Keys.AddIfNew(NameHash(key), Section.Lines.size() - 1, [&](std::size_t Line) {
    const std::string_view other = Section.Lines[Line].Text();
    return other.size() > key.size() && other[key.size()] == '=' && SameName(other.substr(0, key.size()), key);
  });
  added.SetFirstOfKey(first);
}

void TMemIniFile::RebuildKeys(TSection& Section)
{
  std::vector<TLine> lines;
  lines.swap(Section.Lines);
  Section.Keys.Clear();
  Section.Lines.reserve(lines.size());
  for (TLine& line : lines) AddLine(Section, std::move(line));
}

int TMemIniFile::IndexOfKey(const TSection& Section, const String& Ident) const
{
  // The lines keep their keys trimmed (as parsed or written), so the index answers what a walk
  // comparing each line's key with the trimmed name would.
  const std::string_view name = TrimView(Ident);
  return FindKey(Section, name, NameHash(name));
}

void TMemIniFile::GetStrings(TStrings* List)
{
  TStringsUpdate fill(List);
  List->Clear();
  for (const auto& section : FSections) {
    List->Add("[" + section.Name + "]");
    for (const auto& line : section.Lines) List->Add(String(line.Text()));
    List->Add(String());
  }
}

void TMemIniFile::ParseLine(std::string_view Line, int& Current, char* Text)
{
  // Each line is classified and trimmed in place (as IsSectionLine and IsKeyLine read it);
  // only the text kept is copied, or (in Text) viewed.
  const std::string_view s = TrimView(Line);
  if (s.empty() || s[0] == ';') return;
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') {
    // A repeated section continues the first one of that name.
    const String name(TrimView(s.substr(1, s.size() - 2)));
    const TSection* found = FindSection(name);
    if (found == nullptr) found = &AddSection(name);
    Current = static_cast<int>(found - FSections.data());
  } else if (Current >= 0) {
    const auto p = s.find('=');
    if (p == std::string_view::npos) {
      AddLine(FSections[Current], Text != nullptr ? TLine::Viewing(s) : TLine(String(s)));
    } else {
      const std::string_view key = TrimView(s.substr(0, p)), value = TrimView(s.substr(p + 1));
      if (Text != nullptr) {
        // "key = value" becomes "key=value" where it lies: the value moves left, over the
        // spaces it no longer follows.
        char* at = Text + (key.data() - Text);
        if (value.data() != at + key.size() + 1) {
          at[key.size()] = '=';
          std::memmove(at + key.size() + 1, value.data(), value.size());
        }
        AddLine(FSections[Current], TLine::Viewing(std::string_view(at, key.size() + 1 + value.size())));
      } else {
        String kept;
        kept.reserve(key.size() + 1 + value.size());
        kept.append(key).append(1, '=').append(value);
        AddLine(FSections[Current], TLine(std::move(kept)));
      }
    }
  }
}

template <typename EachLine>
void TMemIniFile::Parse(EachLine Lines, std::unique_ptr<char[]> Text)
{
  // The old text goes after the old sections that view it (declared first, freed last).
  std::unique_ptr<char[]> oldText;
  std::vector<TSection> old;
  oldText.swap(FText);
  FText.swap(Text);
  old.swap(FSections);
  TNameTable oldIndex;
  std::swap(oldIndex, FSectionIndex);
  FLastSection = static_cast<std::size_t>(-1);
  try {
    int current = -1;
    Lines([&](std::string_view Line) { ParseLine(Line, current, FText.get()); });
  } catch (...) {
    FSections.swap(old);
    FText.swap(oldText);
    std::swap(FSectionIndex, oldIndex);
    FLastSection = static_cast<std::size_t>(-1);
    throw;
  }
}

void TMemIniFile::SetStrings(TStrings* List)
{
  Parse(
      [List](const auto& Take) {
        const int count = List->GetCount();
        for (int i = 0; i < count; ++i) Take(List->Get(i));
      },
      nullptr);
}

void TMemIniFile::SetText(std::string_view Text)
{
  // The text is copied once, and the lines kept view the copy rather than each being a string
  // of its own.
  std::unique_ptr<char[]> copy(new char[Text.size() + 1]);
  std::memcpy(copy.get(), Text.data(), Text.size());
  const std::string_view text(copy.get(), Text.size());
  // Parsing trims every line and skips empty ones, so a CR LF pair may end a line and give
  // an empty one: either way only the text between line breaks counts.
  Parse([text](const auto& Take) {
    // Each line ends at the first CR or LF: the next LF is found first, then a CR before it.
    // The empty line between the CR and LF of a pair is passed over.
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (lf == nullptr) lf = end;
      const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(lf - p)));
      const char* stop = cr != nullptr ? cr : lf;
      Take(std::string_view(p, static_cast<std::size_t>(stop - p)));
      if (stop == end) break;
      p = stop + 1;
      if (p == lf && lf != end) ++p;
    }
  }, std::move(copy));
}

void TMemIniFile::Rename(const String& FileName, bool Reload)
{
  FFileName = FileName;
  if (Reload) LoadValues();
}

String TMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default)
{
  std::string_view value;
  return FindValue(Section, Ident, value) ? String(value) : Default;
}

bool TMemIniFile::FindValue(const String& Section, std::string_view Ident, std::string_view& Value)
{
  const TSection* section = FindSection(Section);
  if (section == nullptr) return false;
  const std::string_view name = TrimView(Ident);
  const int i = FindKey(*section, name, NameHash(name));
  if (i < 0) return false;
  Value = section->Lines[i].Text().substr(name.size() + 1);  // the line's first "=" follows the name
  return true;
}

TMemIniFile::TSectionReader::TSectionReader(TMemIniFile* File, const String& Section)
    : FFile(File), FSection(File->FindSection(Section))
{
}

bool TMemIniFile::TSectionReader::Find(std::string_view Ident, std::string_view& Value)
{
  if (FSection == nullptr) return false;
  const std::string_view name = TrimView(Ident);
  const bool plain = std::memchr(name.data(), '=', name.size()) == nullptr;  // as FindKey asks
  if (plain && FNext < FSection->Lines.size()) {
    // The next line answers when it is the line the key index holds for the name.
    const TLine& next = FSection->Lines[FNext];
    const std::string_view text = next.Text();
    if (next.FirstOfKey() && text.size() > name.size() && text[name.size()] == '=' &&
        FFile->SameName(text.substr(0, name.size()), name)) {
      Value = text.substr(name.size() + 1);
      ++FNext;
      return true;
    }
  }
  const int i = FFile->FindKey(*FSection, name, FFile->NameHash(name));
  if (i < 0) return false;
  FNext = static_cast<std::size_t>(i) + 1;
  Value = FSection->Lines[static_cast<std::size_t>(i)].Text().substr(name.size() + 1);
  return true;
}

void TMemIniFile::WriteString(const String& Section, const String& Ident, const String& Value)
{
  const String name = Trim(Ident);
  // Refuse what the file could not give back: the entry would turn into other lines.
  if (HasLineBreak(Section) || HasLineBreak(name) || HasLineBreak(Value) || name.find('=') != String::npos ||
      (!name.empty() && (name[0] == ';' || name[0] == '[')))
    throw EIniFileException(RtlConsts::SIniFileInvalidEntry, {Section, Ident});
  TSection* section = FindSection(Section);
  if (section == nullptr) section = &AddSection(Section);
  String line = name + "=" + Value;
  const int i = IndexOfKey(*section, name);
  if (i >= 0) {
    section->Lines[i] = TLine(std::move(line));  // the same key: the index stays
    section->Lines[i].SetFirstOfKey(true);
  } else
    AddLine(*section, TLine(std::move(line)));
}

void TMemIniFile::ReadSection(const String& Section, TStrings* Strings)
{
  TStringsUpdate fill(Strings);
  Strings->Clear();
  const TSection* section = FindSection(Section);
  if (section == nullptr) return;
  for (const auto& line : section->Lines) {
    const std::string_view text = line.Text();
    Strings->Add(String(text.substr(0, text.find('='))));
  }
}

void TMemIniFile::ReadSections(TStrings* Strings)
{
  TStringsUpdate fill(Strings);
  Strings->Clear();
  for (const auto& section : FSections) Strings->Add(section.Name);
}

void TMemIniFile::ReadSectionValues(const String& Section, TStrings* Strings)
{
  TStringsUpdate fill(Strings);
  Strings->Clear();
  const TSection* section = FindSection(Section);
  if (section == nullptr) return;
  for (const auto& line : section->Lines) Strings->Add(String(line.Text()));
}

void TMemIniFile::EraseSection(const String& Section)
{
  const TSection* section = FindSection(Section);
  if (section != nullptr) {
    FSections.erase(FSections.begin() + (section - FSections.data()));
    RebuildIndex();
  }
}

void TMemIniFile::DeleteKey(const String& Section, const String& Ident)
{
  TSection* section = FindSection(Section);
  if (section == nullptr) return;
  const String name = SectionKey(TrimView(Ident));
  if (FindKey(*section, name, NameHash(name)) < 0) return;
  std::erase_if(section->Lines, [&](const TLine& line) {
    const std::string_view text = line.Text();
    const auto p = text.find('=');
    return p != std::string_view::npos && SectionKey(text.substr(0, p)) == name;
  });
  RebuildKeys(*section);
}

void TMemIniFile::UpdateFile()
{
  TStringList list;
  GetStrings(&list);
  list.SaveToFile(FFileName);
}

void TMemIniFile::SetCaseSensitive(bool Value)
{
  if (Value == FCaseSensitive) return;
  TStringList list;
  GetStrings(&list);
  FCaseSensitive = Value;
  try {
    SetStrings(&list);
  } catch (...) {
    FCaseSensitive = !Value;  // the old sections and their index are back
    throw;
  }
}

bool TMemIniFile::SectionExists(const String& Section)
{
  const TSection* section = FindSection(Section);
  return section != nullptr && !section->Lines.empty();
}

bool TMemIniFile::ValueExists(const String& Section, const String& Ident)
{
  const TSection* section = FindSection(Section);
  return section != nullptr && IndexOfKey(*section, Ident) >= 0;
}

// --- TIniFile ---

TIniFile::TIniFile(const String& FileName) : TMemIniFile(FileName)
{
  Refresh();
}

TIniFile::TFileStamp TIniFile::StampOf(const String& FileName)
{
  TFileStamp stamp;
  struct stat st;
  if (FileName.empty() || ::stat(FileName.c_str(), &st) != 0) return stamp;
  stamp.Exists = true;
  stamp.Device = st.st_dev;
  stamp.Inode = st.st_ino;
  stamp.Size = st.st_size;
  stamp.MTimeSec = st.st_mtim.tv_sec;
  stamp.MTimeNSec = st.st_mtim.tv_nsec;
  return stamp;
}

void TIniFile::Refresh()
{
  // The stamp is taken before reading, so a change made meanwhile is seen next time.
  const TFileStamp stamp = StampOf(FFileName);
  if (FStampValid && stamp == FStamp) return;
  TStringList list;
  if (!FFileName.empty() && FileExists(FFileName)) list.LoadFromFile(FFileName);
  SetStrings(&list);
  std::vector<String> lines;
  lines.reserve(static_cast<std::size_t>(list.GetCount()));
  for (int i = 0; i < list.GetCount(); ++i) lines.push_back(list[i]);
  FLines.swap(lines);
  FStamp = stamp;
  FStampValid = true;
}

void TIniFile::Commit()
{
  TStringList list;
  for (const auto& line : FLines) list.Add(line);
  SetStrings(&list);
  Save();
}

void TIniFile::Save()
{
  try {
    String text;
    for (const auto& line : FLines) text += line + sLineBreak;
    AtomicSaveToFile(FFileName, text.data(), text.size());
  } catch (const Exception&) {
    // Memory now differs from the file: read the file again at the next access.
    FStampValid = false;
    throw EIniFileException(RtlConsts::SIniFileWriteError, {FFileName});
  }
  FStamp = StampOf(FFileName);
  FStampValid = true;
}

String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default)
{
  Refresh();
  return TMemIniFile::ReadString(Section, Ident, Default);
}

void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value)
{
  Refresh();
  TMemIniFile::WriteString(Section, Ident, Value);  // refuses what could not be read back
  const String section = Trim(Section), name = Trim(Ident), line = name + "=" + Value;
  // The key's first line in a section of that name is replaced; a new key goes after the
  // last entry (or the header) of the first such section.
  int insertAt = -1;
  bool inSection = false, inFirst = false;
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    String found;
    if (IsSectionLine(FLines[i], found)) {
      inSection = SameName(found, section);
      inFirst = inSection && insertAt < 0;
      if (inFirst) insertAt = static_cast<int>(i) + 1;
    } else if (inSection && IsKeyLine(FLines[i], found)) {
      if (SameName(found, name)) {
        FLines[i] = line;
        Commit();
        return;
      }
      if (inFirst) insertAt = static_cast<int>(i) + 1;
    }
  }
  if (insertAt >= 0) {
    FLines.insert(FLines.begin() + insertAt, line);
  } else {
    if (!FLines.empty() && !Trim(FLines.back()).empty()) FLines.emplace_back();
    FLines.push_back("[" + section + "]");
    FLines.push_back(line);
    FLines.emplace_back();
  }
  Commit();
}

void TIniFile::ReadSection(const String& Section, TStrings* Strings)
{
  Refresh();
  TMemIniFile::ReadSection(Section, Strings);
}

void TIniFile::ReadSections(TStrings* Strings)
{
  Refresh();
  TMemIniFile::ReadSections(Strings);
}

void TIniFile::ReadSectionValues(const String& Section, TStrings* Strings)
{
  Refresh();
  TMemIniFile::ReadSectionValues(Section, Strings);
}

void TIniFile::EraseSection(const String& Section)
{
  Refresh();
  if (FindSection(Section) == nullptr) return;
  // Every section of that name goes, with all its lines up to the next section.
  const String section = Trim(Section);
  std::vector<String> kept;
  bool inSection = false;
  for (auto& line : FLines) {
    String found;
    if (IsSectionLine(line, found)) inSection = SameName(found, section);
    if (!inSection) kept.push_back(std::move(line));
  }
  FLines.swap(kept);
  Commit();
}

void TIniFile::DeleteKey(const String& Section, const String& Ident)
{
  Refresh();
  if (!TMemIniFile::ValueExists(Section, Ident)) return;
  const String section = Trim(Section), name = Trim(Ident);
  std::vector<String> kept;
  bool inSection = false;
  for (auto& line : FLines) {
    String found;
    if (IsSectionLine(line, found))
      inSection = SameName(found, section);
    else if (inSection && IsKeyLine(line, found) && SameName(found, name))
      continue;
    kept.push_back(std::move(line));
  }
  FLines.swap(kept);
  Commit();
}

void TIniFile::UpdateFile()
{
  Refresh();
  Save();
}

bool TIniFile::SectionExists(const String& Section)
{
  Refresh();
  return TMemIniFile::SectionExists(Section);
}

bool TIniFile::ValueExists(const String& Section, const String& Ident)
{
  Refresh();
  return TMemIniFile::ValueExists(Section, Ident);
}
