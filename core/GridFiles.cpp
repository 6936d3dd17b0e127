#include "core/GridFiles.h"

#include "core/StoredFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StrUtils.h"

namespace {

// A count line: optional blanks around a whole decimal number in 0 .. Limit.
bool ParseCount(const String& Line, int Limit, int& Value, const char* What, String& Why)
{
  int V = 0;
  if (!TryStrToInt(Trim(Line), V)) {
    Why = String(What) + " is not a whole number";
    return false;
  }
  if (V < 0 || V > Limit) {
    Why = String(What) + " " + IntToStr(V) + " is out of range";
    return false;
  }
  Value = V;
  return true;
}

String TooLarge(Int64 Limit)
{
  if (Limit >= 1024 * 1024 && Limit % (1024 * 1024) == 0) return "it is larger than " + IntToStr(Limit / (1024 * 1024)) + " MB";
  return "it is larger than " + IntToStr(Limit) + " bytes";
}

}  // namespace

namespace {

constexpr std::uint64_t SwarOnes = 0x0101010101010101ull, SwarHighs = 0x8080808080808080ull;

// Whether any of the eight bytes of W is below Limit (at most 128).
inline bool WordHasByteBelow(std::uint64_t W, unsigned char Limit)
{
  return ((W - SwarOnes * Limit) & ~W & SwarHighs) != 0;
}

// Whether any byte of the text is below Limit, eight bytes at a time: cells are mostly plain
// text, and only the rare cell with a control byte needs a closer look.
bool HasByteBelow(const char* P, size_t N, unsigned char Limit)
{
  for (; N >= 8; P += 8, N -= 8) {
    std::uint64_t W;
    std::memcpy(&W, P, 8);
    if (WordHasByteBelow(W, Limit)) return true;
  }
  for (; N > 0; ++P, --N)
    if (static_cast<unsigned char>(*P) < Limit) return true;
  return false;
}

// A byte of the stream form's cell text: 0x00 and 0x01 are written as blanks.
inline char StreamByte(char C) { return static_cast<unsigned char>(C) <= 1 ? ' ' : C; }

// Copies a cell's text in the stream form to Dst; answers the end of what was written.
char* CopyStreamText(char* Dst, const char* Src, size_t N)
{
  for (; N >= 8; Src += 8, Dst += 8, N -= 8) {
    std::uint64_t W;
    std::memcpy(&W, Src, 8);
    if (!WordHasByteBelow(W, 2)) {
      std::memcpy(Dst, &W, 8);
      continue;
    }
    for (int I = 0; I < 8; ++I) Dst[I] = StreamByte(Src[I]);
  }
  for (; N > 0; --N) *Dst++ = StreamByte(*Src++);
  return Dst;
}

// CR, LF and the escape are the only bytes below 14 that need anything in the text form.
constexpr unsigned char TextCheckBelow = '\r' + 1;
inline bool NeedsTextEscape(char C) { return C == '\r' || C == '\n' || C == GridTextEscape; }

// The escapes a cell needs in the text form (0 for the plain text most cells are).
size_t TextEscapes(const String& Cell)
{
  if (!HasByteBelow(Cell.data(), Cell.size(), TextCheckBelow)) return 0;
  return static_cast<size_t>(std::count_if(Cell.begin(), Cell.end(), NeedsTextEscape));
}

// Writes a cell that needs escapes in the text form to Dst, its CR LF not included; answers
// the end. The runs between the bytes to escape are copied whole.
char* CopyEscapedText(char* Dst, const String& Cell)
{
  const char* Src = Cell.data();
  const char* End = Src + Cell.size();
  while (Src < End) {
    const char* Run = std::find_if(Src, End, NeedsTextEscape);
    std::memcpy(Dst, Src, static_cast<size_t>(Run - Src));
    Dst += Run - Src;
    if (Run == End) break;
    *Dst++ = GridTextEscape;
    *Dst++ = *Run == '\r' ? 'r' : *Run == '\n' ? 'n' : GridTextEscape;
    Src = Run + 1;
  }
  return Dst;
}

}  // namespace

void AppendGridTextRow(String& Out, const String* const* Cells, int Count)
{
  // One look at each cell for the bytes to escape; the plain ones (nearly all) are then
  // copied whole, the others escaped.
  thread_local std::vector<unsigned char> Escaped;
  Escaped.assign(static_cast<size_t>(std::max(Count, 0)), 0);
  size_t Bytes = 0;
  for (int C = 0; C < Count; ++C) {
    const size_t Escapes = TextEscapes(*Cells[C]);
    Escaped[static_cast<size_t>(C)] = Escapes != 0;
    Bytes += Cells[C]->size() + Escapes + 2;
  }
  const size_t From = Out.size();
  Out.resize(From + Bytes);
  char* P = Out.data() + From;
  for (int C = 0; C < Count; ++C) {
    const String& Cell = *Cells[C];
    if (Escaped[static_cast<size_t>(C)]) {
      P = CopyEscapedText(P, Cell);
    } else {
      std::memcpy(P, Cell.data(), Cell.size());
      P += Cell.size();
    }
    *P++ = '\r';
    *P++ = '\n';
  }
}

void AppendGridTextCell(String& Out, const String& Cell)
{
  const String* One = &Cell;
  AppendGridTextRow(Out, &One, 1);
}

void AppendGridStreamRow(String& Out, const String* const* Cells, int Count)
{
  // A 0x00 after every cell but the last, the 0x01 of the row end after that one (a row of
  // no cells is the row end alone).
  size_t Bytes = Count > 0 ? static_cast<size_t>(Count) : 1;
  for (int C = 0; C < Count; ++C) Bytes += Cells[C]->size();
  const size_t From = Out.size();
  Out.resize(From + Bytes);  // zero bytes: the separators are in place
  char* P = Out.data() + From;
  for (int C = 0; C < Count; ++C) P = CopyStreamText(P, Cells[C]->data(), Cells[C]->size()) + 1;
  Out.back() = '\1';
}

void AppendGridStreamCell(String& Out, const String& Cell)
{
  const size_t From = Out.size();
  Out.resize(From + Cell.size());
  CopyStreamText(Out.data() + From, Cell.data(), Cell.size());
}

String GridTextHead(int Cols, int Rows)
{
  return IntToStr(Cols) + "\r\n" + IntToStr(Rows) + "\r\n";
}

String GridTextBytes(int Cols, int Rows, const std::vector<String>& Cells)
{
  String Out = GridTextHead(Cols, Rows);
  for (const String& Cell : Cells) AppendGridTextCell(Out, Cell);
  return Out;
}

String UnescapeGridTextCell(const String& Line)
{
  if (Line.find(GridTextEscape) == String::npos) return Line;
  String Cell;
  for (size_t I = 0; I < Line.size(); ++I) {
    const char C = Line[I];
    if (C != GridTextEscape || I + 1 == Line.size()) {
      Cell += C;
      continue;
    }
    const char Next = Line[++I];
    Cell += Next == 'r' ? '\r' : Next == 'n' ? '\n' : Next == GridTextEscape ? GridTextEscape : ' ';
  }
  return Cell;
}

namespace {

// Where the line starting at From ends (its CR or LF, or N): eight bytes at a time past the
// bytes that cannot end it. Escaped is set when the line holds the escape byte.
size_t TextLineEnd(const char* P, size_t From, size_t N, bool& Escaped)
{
  Escaped = false;
  size_t I = From;
  while (I < N) {
    for (; I + 8 <= N; I += 8) {
      std::uint64_t W;
      std::memcpy(&W, P + I, 8);
      if (WordHasByteBelow(W, TextCheckBelow)) break;
    }
    for (const size_t Stop = std::min(N, I + 8); I < Stop; ++I) {
      if (P[I] == '\r' || P[I] == '\n') return I;
      Escaped |= P[I] == GridTextEscape;
    }
  }
  return N;
}

// The line from At (lines end at CR LF, LF or CR) into Line; At moves past its end.
bool NextTextLine(const String& Bytes, size_t& At, String& Line)
{
  if (At >= Bytes.size()) return false;
  bool Escaped = false;
  const size_t I = TextLineEnd(Bytes.data(), At, Bytes.size(), Escaped);
  Line.assign(Bytes, At, I - At);
  At = I + (I + 1 < Bytes.size() && Bytes[I] == '\r' && Bytes[I + 1] == '\n' ? 2 : 1);
  return true;
}

}  // namespace

bool ParseGridTextHead(const String& Bytes, int& Cols, int& Rows, size_t& At, String& Why)
{
  At = 0;
  String ColLine, RowLine;
  if (!NextTextLine(Bytes, At, ColLine) || !NextTextLine(Bytes, At, RowLine)) {
    Why = "the column and row counts are missing";
    return false;
  }
  if (!ParseCount(ColLine, MaxGridFileCols, Cols, "the column count", Why)) return false;
  if (!ParseCount(RowLine, MaxGridFileRows, Rows, "the row count", Why)) return false;
  if (static_cast<Int64>(std::max(Cols, 1)) * std::max(Rows, 1) > MaxGridFileCells) {
    Why = "more than " + IntToStr(MaxGridFileCells) + " cells";
    return false;
  }
  return true;
}

size_t GridTextCellLines(int Cols, int Rows)
{
  return static_cast<size_t>(std::max(Cols, 1)) * static_cast<size_t>(std::max(Rows, 1));
}

bool NextGridTextCell(const String& Bytes, size_t& At, String& Cell)
{
  if (At >= Bytes.size()) return false;
  const char* P = Bytes.data();
  bool Escaped = false;
  const size_t End = TextLineEnd(P, At, Bytes.size(), Escaped);
  const void* Escape = Escaped ? std::memchr(P + At, GridTextEscape, End - At) : nullptr;
  if (!Escape) {
    Cell.assign(P + At, End - At);
  } else {
    // The runs between escapes copied whole; an escape ending the line stays as it is.
    Cell.assign(P + At, static_cast<size_t>(static_cast<const char*>(Escape) - (P + At)));
    for (size_t I = static_cast<size_t>(static_cast<const char*>(Escape) - P); I < End;) {
      if (P[I] != GridTextEscape || I + 1 == End) {
        const void* Next = I + 1 < End ? std::memchr(P + I + 1, GridTextEscape, End - I - 1) : nullptr;
        const size_t RunEnd = Next ? static_cast<size_t>(static_cast<const char*>(Next) - P) : End;
        Cell.append(P + I, RunEnd - I);
        I = RunEnd;
        continue;
      }
      const char Next = P[I + 1];
      Cell += Next == 'r' ? '\r' : Next == 'n' ? '\n' : Next == GridTextEscape ? GridTextEscape : ' ';
      I += 2;
    }
  }
  At = End + (End + 1 < Bytes.size() && P[End] == '\r' && P[End + 1] == '\n' ? 2 : 1);
  return true;
}

bool ParseGridText(const String& Bytes, TGridText& Out, String& Why)
{
  size_t At = 0;
  if (!ParseGridTextHead(Bytes, Out.Cols, Out.Rows, At, Why)) return false;
  const size_t Wanted = GridTextCellLines(Out.Cols, Out.Rows);
  Out.CellLines.clear();
  Out.CellLines.reserve(std::min(Wanted, Bytes.size() / 2 + 1));
  String Cell;
  while (Out.CellLines.size() < Wanted && NextGridTextCell(Bytes, At, Cell)) Out.CellLines.push_back(Cell);
  return true;
}

String GridStreamBytes(int Cols, int Rows, const std::vector<String>& Cells)
{
  String Out;
  size_t I = 0;
  const String None;
  for (int R = 0; R < Rows; ++R) {
    for (int C = 0; C < Cols; ++C, ++I) {
      AppendGridStreamCell(Out, I < Cells.size() ? Cells[I] : None);
      if (C < Cols - 1) Out += '\0';
    }
    Out += '\1';
  }
  return Out;
}

namespace {

// Walks the cell and row ends of a stream within the limits; Row is called for each complete
// row, with its cells when Keep is set (else with none).
template <class TRowFn>
bool WalkGridStream(const String& Bytes, String& Why, bool Keep, TRowFn&& Row)
{
  size_t RowCells = 0, Cells = 0, Rows = 0, Start = 0;
  std::vector<String> Kept;
  for (size_t I = 0; I < Bytes.size(); ++I) {
    const char Ch = Bytes[I];
    if (Ch != '\0' && Ch != '\1') continue;
    if (RowCells >= static_cast<size_t>(MaxGridFileCols)) {
      Why = "a row has more than " + IntToStr(MaxGridFileCols) + " cells";
      return false;
    }
    ++RowCells;
    if (Keep) Kept.push_back(Bytes.substr(Start, I - Start));
    Start = I + 1;
    if (Ch == '\1') {
      Cells += RowCells;
      if (Rows >= static_cast<size_t>(MaxGridFileRows) || Cells > static_cast<size_t>(MaxGridFileCells)) {
        Why = "more than " + IntToStr(MaxGridFileRows) + " rows or " + IntToStr(MaxGridFileCells) + " cells";
        return false;
      }
      ++Rows;
      RowCells = 0;
      Row(std::move(Kept));
      Kept.clear();
    }
  }
  // Bytes after the last row end belong to no complete row and are dropped.
  return true;
}

}  // namespace

bool ParseGridStream(const String& Bytes, std::vector<std::vector<String>>& Rows, String& Why)
{
  Rows.clear();
  return WalkGridStream(Bytes, Why, true, [&](std::vector<String>&& Row) { Rows.push_back(std::move(Row)); });
}

bool CheckGridStream(const String& Bytes, int& Rows, String& Why)
{
  Rows = 0;
  return WalkGridStream(Bytes, Why, false, [&](std::vector<String>&&) { ++Rows; });
}

String& gridfiles_detail::SaveBuffer()
{
  thread_local String Buffer;
  return Buffer;
}

bool GridFitsFile(int Cols, int Rows, size_t Bytes, String& Why)
{
  if (Cols > MaxGridFileCols || Rows > MaxGridFileRows ||
      static_cast<Int64>(std::max(Cols, 1)) * std::max(Rows, 1) > MaxGridFileCells) {
    Why = "The table of " + IntToStr(Rows) + " rows and " + IntToStr(Cols) +
          " columns is too large to be saved (at most " + IntToStr(MaxGridFileRows) + " rows, " +
          IntToStr(MaxGridFileCols) + " columns and " + IntToStr(MaxGridFileCells) + " cells).";
    return false;
  }
  if (static_cast<Int64>(Bytes) > MaxGridFileBytes) {
    Why = "The table is too large to be saved (more than " + IntToStr(MaxGridFileBytes / (1024 * 1024)) + " MB).";
    return false;
  }
  return true;
}

bool ReadGridFileBytes(const String& FileName, String& Bytes, bool& Missing, String& Why, bool* Unreadable,
                       Int64 Limit)
{
  Missing = false;
  bool NotRead = true;
  struct TSetUnreadable {
    bool& NotRead;
    bool* Out;
    ~TSetUnreadable()
    {
      if (Out) *Out = NotRead;
    }
  } SetUnreadable{NotRead, Unreadable};
  // One look at the name tells what it is, links followed: a folder, something that is no
  // regular file (a device, a FIFO, a socket), or nothing to read (a dangling link is nothing).
  const int Attr = FileGetAttr(FileName);
  if (Attr != -1 && (Attr & faDirectory) != 0) {
    Why = "it is a folder";
    return false;
  }
  if (Attr != -1 && (Attr & faSysFile) != 0) {
    Why = NotRegularFileReason;
    return false;
  }
  if (Attr == -1 || (Attr & faArchive) == 0) {
    NotRead = false;
    Missing = true;
    return false;
  }
  const int Handle = FileOpen(FileName, fmOpenRead | fmShareDenyNone);
  if (Handle < 0) {
    Why = "it cannot be opened: " + SysErrorMessage(GetLastError());
    return false;
  }
  // The size is checked before a byte is read.
  const Int64 Size = FileSeek(Handle, 0, 2);
  if (Size > Limit) {
    FileClose(Handle);
    NotRead = false;
    Why = TooLarge(Limit);
    return false;
  }
  Bytes.clear();
  bool Ok = FileSeek(Handle, 0, 0) == 0;
  if (!Ok) Why = "it cannot be read: " + SysErrorMessage(GetLastError());
  char Buffer[65536];
  while (Ok) {
    const Int64 N = FileRead(Handle, Buffer, sizeof(Buffer));
    if (N < 0) {
      Why = "it cannot be read: " + SysErrorMessage(GetLastError());
      Ok = false;
      break;
    }
    if (N == 0) break;
    if (static_cast<Int64>(Bytes.size()) + N > Limit) {  // it grew while being read
      Why = TooLarge(Limit);
      NotRead = false;
      Ok = false;
      break;
    }
    Bytes.append(Buffer, static_cast<size_t>(N));
  }
  FileClose(Handle);
  if (Ok) NotRead = false;
  return Ok;
}

bool WriteGridFileBytes(const String& FileName, const String& Bytes, String& Why)
{
  try {
    AtomicSaveToFile(FileName, Bytes.data(), Bytes.size());
    return true;
  } catch (const Exception& E) {
    Why = E.Message();
    return false;
  }
}
