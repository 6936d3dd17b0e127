// INI files: "[section]" headers followed by "key=value" lines. TMemIniFile keeps the whole
// file in memory and writes it back on UpdateFile; TIniFile writes every change at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/System.h"

class TStrings;
class TStringList;

QV_DECLARE_EXCEPTION(EIniFileException, Exception);

// The reading and writing interface of INI files; typed values are stored as text.
class TCustomIniFile : public TObject {
public:
  explicit TCustomIniFile(const String& FileName) : FFileName(FileName) {}
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const String& GetFileName() const { return FFileName; }

  // True when the section holds at least one line.
  virtual bool SectionExists(const String& Section);
  virtual String ReadString(const String& Section, const String& Ident, const String& Default) = 0;
  virtual void WriteString(const String& Section, const String& Ident, const String& Value) = 0;
  // Decimal, or hex after "0x"/"$"; Default when missing or not a number.
  virtual Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
  virtual void WriteInteger(const String& Section, const String& Ident, Integer Value);
  // Any integer other than 0 is true; Default when missing or not a number ("true" included).
  virtual bool ReadBool(const String& Section, const String& Ident, bool Default);
  // Writes "1" or "0".
  virtual void WriteBool(const String& Section, const String& Ident, bool Value);
  // Default when missing or not a number.
  virtual double ReadFloat(const String& Section, const String& Ident, double Default);
  virtual void WriteFloat(const String& Section, const String& Ident, double Value);
  // The key names of the section, in file order (a line without "=" counts as a key).
  virtual void ReadSection(const String& Section, TStrings* Strings) = 0;
  // Every section name, in file order.
  virtual void ReadSections(TStrings* Strings) = 0;
  // Every line of the section ("key=value").
  virtual void ReadSectionValues(const String& Section, TStrings* Strings) = 0;
  virtual void EraseSection(const String& Section) = 0;
  virtual void DeleteKey(const String& Section, const String& Ident) = 0;
  virtual bool ValueExists(const String& Section, const String& Ident);
  virtual void UpdateFile() = 0;

protected:
  String FFileName;
};

// The INI file in memory, loaded by the constructor when the file exists and written by
// UpdateFile. Section and key names are case-insensitive (A-Z) unless CaseSensitive.
// Section and key names are trimmed wherever they are given, as the file would trim them.
// Parsing: lines are trimmed; empty lines and ";" comments are skipped; "[name]" opens a
// section (a repeated section continues the first one); in a section, "key = value" is kept
// as "key=value" and other lines as they are; lines before the first section are dropped.
// Writes refuse (EIniFileException) line breaks anywhere and, in key names, "=" or a leading
// ";" or "[", which could not be read back from the file as written.
class TMemIniFile : public TCustomIniFile {
public:
  explicit TMemIniFile(const String& FileName);
  ~TMemIniFile() override;

  void Clear();
  // The file's contents as lines: each section as "[name]", its lines, then an empty line.
  void GetStrings(TStrings* List);
  // Replaces the contents by List parsed as an INI file.
  void SetStrings(TStrings* List);
  // Replaces the contents by Text parsed as an INI file, its lines ending at CR, LF or CR LF:
  // the same as SetStrings of the text's lines, without making the list.
  void SetText(std::string_view Text);
  // Changes the file name, and reloads from the new file when Reload.
  void Rename(const String& FileName, bool Reload);

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  // What ReadString reads when the key is there, viewed where it lies rather than copied
  // (valid until the contents change); false when it is not.
  bool FindValue(const String& Section, std::string_view Ident, std::string_view& Value);
  // Reads a section's keys in the order of its lines (see below).
  class TSectionReader;

  // Replaces the key's first line in place, or appends it (and the section at the end).
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const String& Section, TStrings* Strings) override;
  void EraseSection(const String& Section) override;
  // Deletes every line of the key.
  void DeleteKey(const String& Section, const String& Ident) override;
  // Writes GetStrings to the file with CR LF line breaks, safely (see AtomicSaveToFile).
  void UpdateFile() override;

  bool GetCaseSensitive() const { return FCaseSensitive; }
  // Sections that become equal under the new rule are merged (keys stay: the first wins).
  void SetCaseSensitive(bool Value);

  bool SectionExists(const String& Section) override;
  bool ValueExists(const String& Section, const String& Ident) override;

protected:
  // A hash table of names that lie elsewhere: a section's key names (each the part of one of
  // its lines before the "=") or the section names. A slot keeps the name's hash and where the
  // name lies (its line or section), so that the table holds no strings, adding a name makes
  // no allocation of its own and growing needs no hashing again. Names are hashed and compared
  // as folded under the CaseSensitive rule.
  struct TNameTable {
    struct TSlot {
      std::uint32_t Hash = 0;
      std::uint32_t Place = 0;  // the line or section number plus one; 0 for an empty slot
    };
    std::vector<TSlot> Slots;  // a power of two long, at most three quarters full
    std::size_t Count = 0;

    // The place of the name with this hash for which IsName(place) holds, or -1.
    template <typename IsNameAt>
    int Find(std::uint32_t Hash, IsNameAt IsName) const;
    // Adds a name not in the table yet.
    void Add(std::uint32_t Hash, std::size_t Place);
    // Adds the name at Place unless the table holds it (IsName(place) of a name with this
    // hash); true when added.
    template <typename IsNameAt>
    bool AddIfNew(std::uint32_t Hash, std::size_t Place, IsNameAt IsName);
    // Twice the slots (at least 32), the names placed again.
    void Grow();
    void Clear();
  };

  // A line of a section: text of its own (a line written, or parsed from a list of lines),
  // or a view of the text that SetText parsed, which the file keeps (FText).
  class TLine {
  public:
    explicit TLine(String Own) : FOwn(std::move(Own)), FText(FOwn), FOwned(true) {}
    static TLine Viewing(std::string_view Text)
    {
      TLine line;
      line.FText = Text;
      return line;
    }
    // A view moves as it is; text of its own moves with the line (a short one is copied, so
    // the line views it where it now lies).
    TLine(TLine&& Other) noexcept : FText(Other.FText), FOwned(Other.FOwned), FFirstOfKey(Other.FFirstOfKey)
    {
      if (FOwned) {
        FOwn = std::move(Other.FOwn);
        FText = FOwn;
      }
    }
    TLine& operator=(TLine&& Other) noexcept
    {
      if (Other.FOwned) {
        FOwn = std::move(Other.FOwn);
        FText = FOwn;
      } else {
        String().swap(FOwn);
        FText = Other.FText;
      }
      FOwned = Other.FOwned;
      FFirstOfKey = Other.FFirstOfKey;
      return *this;
    }
    TLine(const TLine&) = delete;
    TLine& operator=(const TLine&) = delete;

    std::string_view Text() const { return FText; }
    // Whether the line is the first of its key in its section (the one the key index holds);
    // kept by AddLine and by a write replacing the line.
    bool FirstOfKey() const { return FFirstOfKey; }
    void SetFirstOfKey(bool Value) { FFirstOfKey = Value; }

  private:
    TLine() = default;

    String FOwn;
    std::string_view FText;  // FOwn, or the viewed text
    bool FOwned = false;
    bool FFirstOfKey = false;
  };

  struct TSection {
    String Name;
    std::vector<TLine> Lines;
    // The key of each "key=value" line, the first line of a key only, so that reading a key
    // does not walk the section. Kept by AddLine and RebuildKeys.
    TNameTable Keys;
  };

  // Reads the file (or clears when it doesn't exist).
  void LoadValues();
  TSection* FindSection(const String& Section);
  // Index of the section's first "Ident=..." line, or -1.
  int IndexOfKey(const TSection& Section, const String& Ident) const;

  // Equal section or key names under the CaseSensitive rule.
  bool SameName(std::string_view A, std::string_view B) const;
  // The hash of a name as folded under the CaseSensitive rule (names that SameName finds equal
  // hash alike).
  std::uint32_t NameHash(std::string_view Name) const;

private:
  TSection& AddSection(const String& Section);
  // Parses one line of an INI text into the sections; Current is the section being read (-1
  // before the first). With Text (the buffer that Line lies in, which the file keeps) the line
  // kept is a view of it, normalised where it lies; without, a copy.
  void ParseLine(std::string_view Line, int& Current, char* Text);
  // Parses Lines (called with each line) as the whole contents, which view Text (may be
  // empty); on failure the old contents (and their text) stay.
  template <typename EachLine>
  void Parse(EachLine Lines, std::unique_ptr<char[]> Text);
  // Appends a line to the section (a "key=value" line joins the key index if its key is new).
  void AddLine(TSection& Section, TLine Line);
  void RebuildKeys(TSection& Section);
  // A section or key name folded under the CaseSensitive rule, for comparing.
  String SectionKey(std::string_view Name) const;
  // The first line of the key Name (trimmed; Hash its NameHash) in Section, or -1.
  int FindKey(const TSection& Section, std::string_view Name, std::uint32_t Hash) const;
  void AddSectionName(std::size_t Index);
  void RebuildIndex();

  std::vector<TSection> FSections;
  // The text that SetText parsed, which lines of the sections view (as normalised in place).
  std::unique_ptr<char[]> FText;
  // The section names (each section's place in FSections), so that finding a section (and
  // reading a file of many sections) does not walk the whole list.
  TNameTable FSectionIndex;
  // The section last found and the name it was asked by, so that reading key after key of one
  // section looks the section up once. Forgotten whenever sections go or move.
  std::size_t FLastSection = static_cast<std::size_t>(-1);
  String FLastSectionName;
  bool FCaseSensitive = false;
};

// Reads the keys of one section of a TMemIniFile, for a reader that asks them in about the
// order of the section's lines: Find answers as FindValue(Section, Ident, Value) would, from
// the line after the one it found last when that line is the first of the key asked (with no
// lookup), else by looking the key up. Valid while the file's contents do not change.
class TMemIniFile::TSectionReader {
public:
  TSectionReader(TMemIniFile* File, const String& Section);
  bool Find(std::string_view Ident, std::string_view& Value);

private:
  TMemIniFile* FFile;
  const TSection* FSection;
  std::size_t FNext = 0;  // the line after the one found last
};

// An INI file written through: every WriteString, EraseSection and DeleteKey saves the file
// at once, raising EIniFileException "Unable to write to <file>" when it can't. Only the lines
// concerned change: the key's line is replaced in place, a new key follows the last entry of
// its section, a new section goes at the end, and comments, blank lines and lines before the
// first section stay as they were. Every access first reloads the file if it changed on disk
// since this object last read or wrote it, so several objects (or programs) using one file
// don't undo each other's changes.
class TIniFile : public TMemIniFile {
public:
  explicit TIniFile(const String& FileName);

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const String& Section, TStrings* Strings) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  // Writes the file again (after reloading it if it changed on disk).
  void UpdateFile() override;
  bool SectionExists(const String& Section) override;
  bool ValueExists(const String& Section, const String& Ident) override;

private:
  // Identity of the file as last read or written: device, inode, size, modification time.
  struct TFileStamp {
    bool Exists = false;
    UInt64 Device = 0, Inode = 0;
    Int64 Size = 0, MTimeSec = 0, MTimeNSec = 0;
    bool operator==(const TFileStamp&) const = default;
  };

  static TFileStamp StampOf(const String& FileName);
  void Refresh();
  // Re-reads the sections from FLines, then writes FLines to the file.
  void Commit();
  void Save();

  std::vector<String> FLines;  // the file's lines as last read or written, comments and all
  TFileStamp FStamp;
  bool FStampValid = false;
};
