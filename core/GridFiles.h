// The two file forms the program stores its tables in, for any of its string grids.
//
// Text grid file (".prf" device profiles, "laststate_devices.state", "filelist.db"): line 1 the
// column count, line 2 the row count, then one line per cell, row by row from row 0, each line
// ended by CR LF; no header. A CR or LF inside a cell (a file name may hold one) is written as
// the byte 0x01 followed by "r" or "n", and a 0x01 as two of them, so every cell reads back
// exactly; a cell without these bytes is written as it is.
//
// Stream grid file ("laststate_queue.state", "laststatus.state"): the cells of a row separated
// by one 0x00 byte, every row ended by one 0x01 byte, the bytes 0x00 and 0x01 inside a cell
// written as blanks; cells may hold line breaks.
//
// Contracts:
// - Saves go to a temporary file in the same folder that is renamed over the old file only when
//   complete: a failed save leaves the previous file as it was. They answer false (with the
//   reason in Message) instead of raising.
// - A save refuses (answers false with the reason in Message, the old file untouched) a grid its
//   load could not read back: more than MaxGridFileCols columns, MaxGridFileRows rows,
//   MaxGridFileCells cells or MaxGridFileBytes bytes.
// - A load reads and checks the whole file before it touches the grid. A missing file changes
//   nothing (glMissing); a damaged one (a count that is no whole number, negative or over the
//   limits, a file over the size limit) changes nothing either and answers glDamaged with a
//   message for the user. A file that is there but cannot be read (a folder in its place, no
//   permission, a read error) is not damaged: it answers glUnreadable with the system's reason,
//   and callers must not write over it. Text files short of cell lines fill the remaining cells
//   with "". The size is checked before anything is read.
// - Grids are any type with GetCells/SetCells, GetColCount/SetColCount, GetRowCount/SetRowCount
//   (the class library's string grid, the skinned string grid).
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/rtl/System.h"

constexpr int MaxGridFileCols = 1024;
constexpr int MaxGridFileRows = 200000;
constexpr Int64 MaxGridFileCells = 8000000;  // the largest queue (100,000 rows of 71) fits
constexpr Int64 MaxGridFileBytes = 256 * 1024 * 1024;

enum TGridLoadStatus { glLoaded, glMissing, glDamaged, glUnreadable };
struct TGridLoadResult {
  TGridLoadStatus Status = glMissing;
  String Message;  // for glDamaged and glUnreadable: what is wrong, naming the file
};

// The parsed content of a text grid file.
struct TGridText {
  int Cols = 0, Rows = 0;          // as the file gives them
  std::vector<String> CellLines;   // the cell lines present, in file order
};

// The escape byte of the text form, and a cell line read back into the cell's text (a 0x01
// before another byte than "r", "n" or 0x01 reads as a blank).
constexpr char GridTextEscape = '\x01';
String UnescapeGridTextCell(const String& Line);

// One cell appended in the text form (escaped, with its CR LF) or the stream form (0x00 and
// 0x01 as blanks, no separator); the text form's two count lines.
void AppendGridTextCell(String& Out, const String& Cell);
void AppendGridStreamCell(String& Out, const String& Cell);
// A whole row of cells appended: the text form's cell lines, or the stream form's cells with
// their separators and the row end.
void AppendGridTextRow(String& Out, const String* const* Cells, int Count);
void AppendGridStreamRow(String& Out, const String* const* Cells, int Count);
String GridTextHead(int Cols, int Rows);

// Bytes <-> content; no grid involved.
String GridTextBytes(int Cols, int Rows, const std::vector<String>& Cells);
bool ParseGridText(const String& Bytes, TGridText& Out, String& Why);
// The text form read a line at a time, as ParseGridText reads it: the count lines checked (At
// set to the first cell line), the number of cell lines read at most, then each cell line
// read back into Cell (its room reused), false at the end of the bytes.
bool ParseGridTextHead(const String& Bytes, int& Cols, int& Rows, size_t& At, String& Why);
size_t GridTextCellLines(int Cols, int Rows);
bool NextGridTextCell(const String& Bytes, size_t& At, String& Cell);
String GridStreamBytes(int Cols, int Rows, const std::vector<String>& Cells);
// The complete rows of a stream (rows ended by 0x01), each as its cells.
bool ParseGridStream(const String& Bytes, std::vector<std::vector<String>>& Rows, String& Why);
// Checks a stream as ParseGridStream does without keeping its cells; Rows is the number of
// complete rows.
bool CheckGridStream(const String& Bytes, int& Rows, String& Why);
// False with Why when a grid of these counts (Bytes long once written) is beyond what the
// loads accept.
bool GridFitsFile(int Cols, int Rows, size_t Bytes, String& Why);

// File helpers: whole-file read (false with Why for missing/unreadable/too large; Missing set
// when the file is not there, *Unreadable when it is there but could not be read; a file over
// Limit bytes is refused before it is read) and the safe replacement write.
bool ReadGridFileBytes(const String& FileName, String& Bytes, bool& Missing, String& Why, bool* Unreadable = nullptr,
                       Int64 Limit = MaxGridFileBytes);
bool WriteGridFileBytes(const String& FileName, const String& Bytes, String& Why);

namespace gridfiles_detail {
// A cell read without a copy where the grid offers it.
template <class TGrid>
decltype(auto) CellOf(TGrid* Grid, int C, int R)
{
  if constexpr (requires { Grid->GetCellRef(C, R); })
    return Grid->GetCellRef(C, R);
  else
    return Grid->GetCells(C, R);
}
// The cells of row R (Cols of them) as pointers into Refs: by reference where the grid offers
// it (the whole row in one walk, else cell by cell); a grid that gives copies has them kept in
// Copies meanwhile.
template <class TGrid>
void RowCells(TGrid* Grid, int R, int Cols, std::vector<const String*>& Refs, std::vector<String>& Copies)
{
  if constexpr (requires { Grid->GetRowRefs(R, Cols, Refs.data()); }) {
    Grid->GetRowRefs(R, Cols, Refs.data());
  } else if constexpr (requires { Grid->GetCellRef(0, R); }) {
    for (int C = 0; C < Cols; ++C) Refs[static_cast<size_t>(C)] = &Grid->GetCellRef(C, R);
  } else {
    Copies.resize(static_cast<size_t>(Cols));
    for (int C = 0; C < Cols; ++C) {
      Copies[static_cast<size_t>(C)] = Grid->GetCells(C, R);
      Refs[static_cast<size_t>(C)] = &Copies[static_cast<size_t>(C)];
    }
  }
}
// The file's bytes straight from the grid's cells (no copy of the whole table first), into
// Out (emptied first, its room kept).
template <class TGrid>
void GridTextBytesInto(TGrid* Grid, String& Out)
{
  const int Cols = Grid->GetColCount(), Rows = Grid->GetRowCount();
  Out.clear();  // keeps its room (an assignment of a new string would drop it)
  Out += GridTextHead(Cols, Rows);
  std::vector<const String*> Refs(static_cast<size_t>(std::max(Cols, 0)));
  std::vector<String> Copies;
  for (int R = 0; R < Rows; ++R) {
    RowCells(Grid, R, Cols, Refs, Copies);
    AppendGridTextRow(Out, Refs.data(), Cols);
  }
}
template <class TGrid>
void GridStreamBytesInto(TGrid* Grid, String& Out)
{
  const int Cols = Grid->GetColCount(), Rows = Grid->GetRowCount();
  Out.clear();
  std::vector<const String*> Refs(static_cast<size_t>(std::max(Cols, 0)));
  std::vector<String> Copies;
  for (int R = 0; R < Rows; ++R) {
    RowCells(Grid, R, Cols, Refs, Copies);
    AppendGridStreamRow(Out, Refs.data(), std::max(Cols, 0));
  }
}
// The buffer every save of this thread builds its bytes in: a large table is saved again and
// again, and its room is taken once instead of grown afresh each time.
String& SaveBuffer();
inline TGridLoadResult Damaged(const String& FileName, const String& Why)
{
  return {glDamaged, "The file \"" + FileName + "\" is damaged and was not loaded (" + Why + ")."};
}
inline TGridLoadResult NotRead(const String& FileName, bool Missing, bool Unreadable, const String& Why)
{
  if (Missing) return {glMissing, String()};
  if (Unreadable) return {glUnreadable, "The file \"" + FileName + "\" cannot be read and was not loaded (" + Why + ")."};
  return Damaged(FileName, Why);
}
}  // namespace gridfiles_detail

template <class TGrid>
bool SaveGridText(TGrid* Grid, const String& FileName, String* Message = nullptr)
{
  String Why;
  const int Cols = Grid->GetColCount(), Rows = Grid->GetRowCount();
  bool Ok = GridFitsFile(Cols, Rows, 0, Why);
  if (Ok) {
    String& Bytes = gridfiles_detail::SaveBuffer();
    gridfiles_detail::GridTextBytesInto(Grid, Bytes);
    Ok = GridFitsFile(Cols, Rows, Bytes.size(), Why) && WriteGridFileBytes(FileName, Bytes, Why);
  }
  if (!Ok && Message) *Message = Why;
  return Ok;
}

template <class TGrid>
TGridLoadResult LoadGridText(TGrid* Grid, const String& FileName)
{
  String Bytes, Why;
  bool Missing = false, Unreadable = false;
  if (!ReadGridFileBytes(FileName, Bytes, Missing, Why, &Unreadable))
    return gridfiles_detail::NotRead(FileName, Missing, Unreadable, Why);
  // Only the count lines can be damaged: once they are checked, the cell lines go from the
  // file's bytes straight into the grid through one buffer (no copy of the whole table).
  int FileCols = 0, FileRows = 0;
  size_t At = 0;
  if (!ParseGridTextHead(Bytes, FileCols, FileRows, At, Why)) return gridfiles_detail::Damaged(FileName, Why);
  Grid->SetColCount(FileCols);
  Grid->SetRowCount(FileRows);
  // The loops use the counts the grid holds now (it may hold a count within its own limits).
  const size_t Lines = GridTextCellLines(FileCols, FileRows);
  size_t Taken = 0;
  String Cell;
  const int Cols = Grid->GetColCount(), Rows = Grid->GetRowCount();
  for (int R = 0; R < Rows; ++R)
    for (int C = 0; C < Cols; ++C) {
      if (Taken < Lines && NextGridTextCell(Bytes, At, Cell))
        ++Taken;
      else
        Cell.clear();
      if (!Cell.empty() || !gridfiles_detail::CellOf(Grid, C, R).empty()) Grid->SetCells(C, R, Cell);
    }
  return {glLoaded, String()};
}

template <class TGrid>
bool SaveGridStream(TGrid* Grid, const String& FileName, String* Message = nullptr)
{
  String Why;
  const int Cols = Grid->GetColCount(), Rows = Grid->GetRowCount();
  bool Ok = GridFitsFile(Cols, Rows, 0, Why);
  if (Ok) {
    String& Bytes = gridfiles_detail::SaveBuffer();
    gridfiles_detail::GridStreamBytesInto(Grid, Bytes);
    Ok = GridFitsFile(Cols, Rows, Bytes.size(), Why) && WriteGridFileBytes(FileName, Bytes, Why);
  }
  if (!Ok && Message) *Message = Why;
  return Ok;
}

template <class TGrid>
TGridLoadResult LoadGridStream(TGrid* Grid, const String& FileName)
{
  String Bytes, Why;
  bool Missing = false, Unreadable = false;
  if (!ReadGridFileBytes(FileName, Bytes, Missing, Why, &Unreadable))
    return gridfiles_detail::NotRead(FileName, Missing, Unreadable, Why);
  int Stored = 0;
  if (!CheckGridStream(Bytes, Stored, Why)) return gridfiles_detail::Damaged(FileName, Why);
  // The row count becomes the number of stored rows (a grid holds at least one); the column
  // count stays, stored columns beyond it are dropped, cells the file does not supply are "".
  // The cells go from the file's bytes straight into the grid (no copy of the whole table).
  Grid->SetRowCount(Stored);
  const int Cols = Grid->GetColCount(), RowCount = Grid->GetRowCount();
  const auto Store = [&](int C, int R, const String& Cell) {
    if (!Cell.empty() || !gridfiles_detail::CellOf(Grid, C, R).empty()) Grid->SetCells(C, R, Cell);
  };
  int R = 0, C = 0;
  size_t Start = 0;
  String Cell;  // one buffer for every cell
  for (size_t I = 0; I < Bytes.size() && R < Stored; ++I) {
    const char Ch = Bytes[I];
    if (static_cast<unsigned char>(Ch) > 1) continue;
    if (C < Cols && R < RowCount) {
      Cell.assign(Bytes, Start, I - Start);
      Store(C, R, Cell);
    }
    ++C;
    Start = I + 1;
    if (Ch == '\1') {
      for (; C < Cols && R < RowCount; ++C) Store(C, R, String());
      ++R;
      C = 0;
    }
  }
  for (; R < RowCount; ++R)
    for (C = 0; C < Cols; ++C) Store(C, R, String());
  return {glLoaded, String()};
}
