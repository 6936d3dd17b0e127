// Sparse storage of the class library's grid unit, shared by the plain string grid and the
// skinned string grid: one cell store for every table of the program.
//
// TSparsePointerArray: a paged array of untyped pointers indexed from 0. Index i lives in
// section i >> shift at slot i & mask; a section (16 or 256 slots by the quantum) is allocated
// only when something is stored in it and lives until the array does. Reads never allocate;
// the last lookup is cached. Indexes above the addressable limit (65,535 sections) are
// refused with EListError "List index out of bounds (%d)" instead of wrapping around onto
// another index.
//
// TSparseList: the array with a count and list-style insert, delete, move and exchange.
// Reading a never-stored index gives nil at any distance from the count; Put recomputes the
// count from the highest stored index; negative indexes raise EListError through Error.
// The list never owns or frees its items.
//
// TStringSparseList: a TStrings whose items live in a TSparseList, each non-empty item a
// TStrItem (string + object). An empty string without an object removes the item, so a row
// of a grid costs only what it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/Classes.h"

QV_DECLARE_EXCEPTION(EStringSparseListError, Exception);

// 0: sections of 16 slots; 1: sections of 256 slots.
using TSPAQuantum = Byte;
constexpr TSPAQuantum SPASmall = 0;
constexpr TSPAQuantum SPALarge = 1;

// Called for every stored item in ascending index order; a non-zero answer stops the walk.
using TSPAApply = std::function<int(int Index, void* Item)>;

class TSparsePointerArray : public TObject {
public:
  explicit TSparsePointerArray(TSPAQuantum Quantum);
  TSparsePointerArray(const TSparsePointerArray&) = delete;
  TSparsePointerArray& operator=(const TSparsePointerArray&) = delete;
  ~TSparsePointerArray() override;

  // The item, or nil when the index lies in no existing section.
  void* GetAt(int Index) const;
  // The slot's address; makes its section (and grows the directory) when needed.
  void** MakeAt(int Index) {
    const std::uint32_t Sec = static_cast<std::uint32_t>(Index) >> FSecShift;
    if (Index < 0 || Sec >= FSlotsInDir || !FSecDir[Sec]) return MakeSection(Index);
    if (Index > FHighBound) FHighBound = Index;
    FCachedIndex = -1;
    return &static_cast<void**>(FSecDir[Sec])[static_cast<std::uint32_t>(Index) & FIndexMask];
  }
  // The slots from Index (not negative) to the end of its section, nil when that section was
  // never made.
  void* const* SlotsFrom(int Index) const {
    const std::uint32_t Sec = static_cast<std::uint32_t>(Index) >> FSecShift;
    return Sec < FSlotsInDir && FSecDir[Sec]
               ? static_cast<void**>(FSecDir[Sec]) + (static_cast<std::uint32_t>(Index) & FIndexMask)
               : nullptr;
  }
  // The slot of Index (not negative) when its section exists, else nil. An item stored into it
  // is taken in by NoteStored.
  void** ExistingSlot(int Index) { return const_cast<void**>(SlotsFrom(Index)); }
  void NoteStored(int Index) {
    if (Index > FHighBound) FHighBound = Index;
    FCachedIndex = -1;
  }
  // The index that ends the section of Index (not negative).
  std::int64_t SectionEnd(int Index) const {
    return static_cast<std::int64_t>((static_cast<std::uint32_t>(Index) >> FSecShift) + 1) << FSecShift;
  }
  // Stores the item; storing nil where nothing was stored allocates nothing.
  void PutAt(int Index, void* Item);
  // Moves the item at From to To; the items between shift one place towards From. Each
  // section in the range moves its slots in one block.
  void Rotate(int From, int To);
  // The walk of TSPAApply; answers the first non-zero answer, else 0.
  int ForAll(const TSPAApply& ApplyFunction) const;
  // The items at First .. First + Count - 1 into Out (nil where nothing is stored), one
  // section at a time.
  void GetRange(int First, int Count, void** Out) const;
  // Recomputes the highest index holding an item.
  void ResetHighBound();
  // Forgets every item (they are not freed) and gives back every section: the array is as new.
  void Clear();

  int GetHighBound() const { return FHighBound; }
  int GetSectionSize() const { return FSectionSize; }
  // Number of directory slots and of sections actually allocated (memory accounting).
  int GetDirectoryLength() const { return FSlotsInDir; }
  int GetSectionCount() const;

  // The highest index an array of this quantum can address.
  int MaxIndex() const { return 65535 * static_cast<int>(FSectionSize) - 1; }

private:
  // MakeAt where the section is not there yet (or the index is refused).
  void** MakeSection(int Index);
  // The slots of section Sec, or nil when it was never made.
  void** SectionAt(std::uint32_t Sec) const;
  // The highest index <= From holding an item, -1 when none does.
  int HighestItemAtOrBelow(int From) const;

  // The directory: FInlineDir while it has one slot (most lists keep to their first section),
  // else an allocated block of FDirCapacity slots, of which the first FSlotsInDir are in use. The
  // block grows by half at a time: a list filled in order (a grid's million rows) copies its
  // directory a few dozen times, not once per section.
  void** FSecDir = nullptr;
  void* FInlineDir[1] = {nullptr};
  std::uint32_t FDirCapacity = 0;
  Word FSlotsInDir = 0;
  Word FIndexMask;
  Word FSecShift;
  int FHighBound = -1;
  Word FSectionSize;
  mutable int FCachedIndex = -1;
  mutable void* FCachedPointer = nullptr;
};

class TSparseList : public TObject {
public:
  explicit TSparseList(TSPAQuantum Quantum);
  TSparseList(const TSparseList&) = delete;
  TSparseList& operator=(const TSparseList&) = delete;
  ~TSparseList() override;

  void* Get(int Index) const;
  void Put(int Index, void* Item);
  // Put of an item that is not nil (nothing to read first, nothing to give back).
  void PutItem(int Index, void* Item) {
    if (Index < 0) Error(Index);
    *FList.MakeAt(Index) = Item;
    FCount = FList.GetHighBound() + 1;
  }
  int GetCount() const { return FCount; }
  // The slot of Index (not negative) when its section exists, else nil, without a look-up that
  // is kept; a non-nil item stored into an empty one is taken in by StoredAt.
  void** ExistingSlot(int Index) { return FList.ExistingSlot(Index); }
  void StoredAt(int Index) {
    FList.NoteStored(Index);
    FCount = FList.GetHighBound() + 1;
  }
  TSPAQuantum GetQuantum() const { return FQuantum; }
  // Forgets every item (they are not freed).
  void Clear();
  // Nothing when Index < 0 or Index >= count; the deleted item is not freed.
  void Delete(int Index);
  void Insert(int Index, void* Item);
  void Move(int CurIndex, int NewIndex);
  void Exchange(int Index1, int Index2);
  int ForAll(const TSPAApply& ApplyFunction) const;
  const TSparsePointerArray* GetArray() const { return &FList; }

protected:
  // Raises EListError "List index out of bounds (%d)" with Index.
  [[noreturn]] virtual void Error(int Index) const;

private:
  TSparsePointerArray FList;
  int FCount = 0;
  TSPAQuantum FQuantum;
};

// An item of a TStringSparseList. Items come from a pool of blocks shared by every list
// rather than from one heap allocation each (a grid's table of thousands of cells is written
// at start-up); new and delete work as for any object, and an item may move from one list to
// another and be deleted there. The pool keeps its blocks for the life of the program and
// serves any thread. Builds with the address checker take each item from the heap instead, so
// that the checker sees every item's life. The lists themselves (a grid's rows) and the
// sections of 16 slots of TSparsePointerArray come from pools of their own the same way.
struct TStrItem {
  TObject* FObject = nullptr;
  String FString;

  static void* operator new(std::size_t Size);
  static void operator delete(void* P, std::size_t Size) noexcept;
};

// One cell of a row written at once (TStringSparseList::PutTexts, TStringGrid::SetRowCells):
// its column and its text.
struct TGridCellText {
  int Col = 0;
  std::string_view Text;
};

class TStringSparseList : public TStrings {
public:
  explicit TStringSparseList(TSPAQuantum Quantum);
  ~TStringSparseList() override;
  // From a pool, as TStrItem (a class derived from this one takes its objects from the heap).
  static void* operator new(std::size_t Size);
  static void operator delete(void* P, std::size_t Size) noexcept;

  String Get(int Index) const override;
  // The item's text without a copy ("" for none); valid until the item is written or deleted.
  const String& GetRef(int Index) const;
  // The texts of items 0 .. Count - 1 without copies, as GetRef gives them, in one walk.
  void GetRefs(int Count, const String** Out) const;
  void Put(int Index, const String& S) override;
  // Put that takes the text over instead of copying it.
  void PutMoved(int Index, String&& S);
  // Put of a text given by its characters: the item takes them without a string made first.
  void PutText(int Index, std::string_view S);
  // PutText of each cell in the order given (a column named twice is written twice): the same
  // items, texts, count, notifications and, when one raises, the same cells written before it.
  // While nothing hears of a change (no OnChange, Changed not replaced) the new items of the
  // batch are taken from their pool at once.
  void PutTexts(std::span<const TGridCellText> Cells);
  TObject* GetObject(int Index) const override;
  // Sets the object of an existing item; makes an item only for a non-nil object.
  void PutObject(int Index, TObject* AObject) override;
  int GetCount() const override { return FList.GetCount(); }
  void Clear() override;
  void Delete(int Index) override;
  void Exchange(int Index1, int Index2) override;
  // Inserts an item (also for an empty S) and shifts the items at and after Index.
  void Insert(int Index, const String& S) override;
  // Takes the text and object at CurIndex, deletes it and inserts them at NewIndex, inside an
  // update bracket. Either index may lie beyond the count: a row of cells moves its columns
  // whatever it holds.
  void Move(int CurIndex, int NewIndex) override;

  TSparseList* GetList() const { return &FList; }

  // Streaming of the "List" property: the number of non-empty items, then for each its index
  // and string (objects are not written). Reading inserts each string at its index.
  void WriteData(TStream* Stream) const;
  void ReadData(TStream* Stream);

  TNotifyEvent OnChange;

protected:
  virtual void Changed();
  // Raises EStringSparseListError "PutObject to undefined item".
  [[noreturn]] virtual void Error() const;

private:
  // Held in place (a row of a grid is one allocation fewer); the list reached through GetList.
  mutable TSparseList FList;
};
