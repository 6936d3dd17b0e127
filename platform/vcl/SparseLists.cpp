#include "platform/vcl/SparseLists.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <new>
#include <thread>
#include <typeinfo>
#include <utility>

#include "platform/rtl/RtlConsts.h"

namespace {

const char* const SPutObjectError = "PutObject to undefined item";

[[noreturn]] void IndexError(int Index) { throw EListError(RtlConsts::SListIndexError, {Index}); }

void* AllocZeroed(std::size_t Count) {
  void* P = std::calloc(Count, sizeof(void*));
  if (!P) throw EOutOfMemory("Out of memory");
  return P;
}

void WriteInt(TStream* Stream, std::int32_t V) { Stream->WriteBuffer(&V, sizeof V); }

std::int32_t ReadInt(TStream* Stream) {
  std::int32_t V = 0;
  Stream->ReadBuffer(&V, sizeof V);
  return V;
}

// Builds with the address checker take every item, list and section from the heap, so that the
// checker sees each one's life.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_STR_ITEMS_FROM_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QV_STR_ITEMS_FROM_HEAP 1
#endif
#ifdef QV_STR_ITEMS_FROM_HEAP
constexpr bool PoolsInUse = false;
#else
constexpr bool PoolsInUse = true;
#endif

// Slots of one size and alignment: carved in order from blocks of 256, a freed slot goes on a
// free list and is handed out again before the next new one. Blocks are never given back. A
// pool is held only for a few instructions at a time (a block's allocation at most), so a
// thread that finds it held yields and tries again.
template <std::size_t Size, std::size_t Align>
class TSlotPool {
public:
  void* Take() {
    THold Hold(FBusy);
    if (TFreeSlot* Slot = FFree) {
      FFree = Slot->Next;
      return Slot;
    }
    if (FNext == FEnd) Grow();
    void* Slot = FNext;
    FNext += SlotSize;
    return Slot;
  }
  void Give(void* P) noexcept {
    THold Hold(FBusy);
    FFree = ::new (P) TFreeSlot{FFree};
  }
  // Count slots into Out under one hold, as Count calls of Take would give them; nothing is
  // taken when a block cannot be had.
  void TakeMany(std::size_t Count, void** Out) {
    THold Hold(FBusy);
    std::size_t I = 0;
    try {
      for (; I < Count; ++I) {
        if (TFreeSlot* Slot = FFree) {
          FFree = Slot->Next;
          Out[I] = Slot;
          continue;
        }
        if (FNext == FEnd) Grow();
        Out[I] = FNext;
        FNext += SlotSize;
      }
    } catch (...) {
      while (I > 0) FFree = ::new (Out[--I]) TFreeSlot{FFree};
      throw;
    }
  }
  // Gives back Count slots under one hold.
  void GiveMany(void* const* Slots, std::size_t Count) noexcept {
    THold Hold(FBusy);
    for (std::size_t I = 0; I < Count; ++I) FFree = ::new (Slots[I]) TFreeSlot{FFree};
  }

  // Never destroyed: a list destroyed late in the program's exit still gives its slots back.
  static TSlotPool& Shared() {
    static TSlotPool* const Pool = new TSlotPool;
    return *Pool;
  }

private:
  struct TFreeSlot {
    TFreeSlot* Next;
  };
  struct TBlock {
    TBlock* Previous;
  };
  class THold {
  public:
    explicit THold(std::atomic_flag& Busy) noexcept : FBusy(Busy) {
      while (FBusy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~THold() { FBusy.clear(std::memory_order_release); }
    THold(const THold&) = delete;
    THold& operator=(const THold&) = delete;

  private:
    std::atomic_flag& FBusy;
  };

  static constexpr std::size_t RoundUp(std::size_t N) { return (N + Align - 1) / Align * Align; }
  static constexpr std::size_t SlotSize = RoundUp(Size);
  static constexpr std::size_t SlotsPerBlock = 256;
  // The block's link comes first, the slots after it at their alignment.
  static constexpr std::size_t HeaderSize = RoundUp(sizeof(TBlock));
  static_assert(SlotSize >= sizeof(TFreeSlot) && Align >= alignof(TFreeSlot));
  static_assert(Align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

  void Grow() {
    auto* Block = static_cast<std::byte*>(::operator new(HeaderSize + SlotSize * SlotsPerBlock));
    // Linked so that the blocks stay reachable (a leak checker sees them held).
    FBlocks = ::new (Block) TBlock{FBlocks};
    FNext = Block + HeaderSize;
    FEnd = FNext + SlotSize * SlotsPerBlock;
  }

  std::atomic_flag FBusy;
  TFreeSlot* FFree = nullptr;
  std::byte* FNext = nullptr;  // the newest block's first slot never handed out
  std::byte* FEnd = nullptr;
  TBlock* FBlocks = nullptr;
};

// The sections of small quantum: a grid's row takes one for its first 16 columns.
constexpr std::size_t SmallSectionSize = 16;
using TSmallSectionPool = TSlotPool<SmallSectionSize * sizeof(void*), alignof(void*)>;

// A class's operator new and delete through the pool of its size; an object of another size (a
// derived class) comes from the heap as before.
template <class T>
void* NewPooled(std::size_t Size) {
  if (PoolsInUse && Size == sizeof(T)) return TSlotPool<sizeof(T), alignof(T)>::Shared().Take();
  return ::operator new(Size);
}

template <class T>
void DeletePooled(void* P, std::size_t Size) noexcept {
  if (!P) return;
  if (PoolsInUse && Size == sizeof(T)) {
    TSlotPool<sizeof(T), alignof(T)>::Shared().Give(P);
    return;
  }
  ::operator delete(P);
}

// A zeroed section of Count slots, and its release.
void* NewSection(std::size_t Count) {
  if (PoolsInUse && Count == SmallSectionSize)
    return std::memset(TSmallSectionPool::Shared().Take(), 0, Count * sizeof(void*));
  return AllocZeroed(Count);
}

void FreeSection(void* Section, std::size_t Count) {
  if (!Section) return;
  if (PoolsInUse && Count == SmallSectionSize) {
    TSmallSectionPool::Shared().Give(Section);
    return;
  }
  std::free(Section);
}

using TStrItemPool = TSlotPool<sizeof(TStrItem), alignof(TStrItem)>;

// The memory of the new items of one batch of writes: with the pools, as many slots as the batch
// may need, taken at once, those left over given back at its end; without them, each item's
// own block from the heap. An item made in it is deleted as any other.
class TStrItemBatch {
public:
  static constexpr std::size_t Most = 32;
  // Count <= Most.
  explicit TStrItemBatch(std::size_t Count) {
    if (PoolsInUse && Count > 0) {
      TStrItemPool::Shared().TakeMany(Count, FSpare);
      FCount = Count;
    }
  }
  ~TStrItemBatch() {
    if (FUsed < FCount) TStrItemPool::Shared().GiveMany(FSpare + FUsed, FCount - FUsed);
  }
  TStrItemBatch(const TStrItemBatch&) = delete;
  TStrItemBatch& operator=(const TStrItemBatch&) = delete;

  // An item holding Text and no object.
  TStrItem* Make(std::string_view Text) {
    if constexpr (!PoolsInUse) return new TStrItem{nullptr, String(Text)};
    auto* Item = ::new (FSpare[FUsed]) TStrItem{nullptr, String(Text)};
    ++FUsed;
    return Item;
  }

private:
  void* FSpare[Most];
  std::size_t FCount = 0;
  std::size_t FUsed = 0;
};

}  // namespace

// ----- TStrItem -----

void* TStrItem::operator new(std::size_t Size) { return NewPooled<TStrItem>(Size); }

void TStrItem::operator delete(void* P, std::size_t Size) noexcept { DeletePooled<TStrItem>(P, Size); }

// ----- TSparsePointerArray -----

TSparsePointerArray::TSparsePointerArray(TSPAQuantum Quantum) {
  if (Quantum == SPALarge) {
    FSectionSize = 256;
    FIndexMask = 255;
    FSecShift = 8;
  } else {
    FSectionSize = 16;
    FIndexMask = 15;
    FSecShift = 4;
  }
}

TSparsePointerArray::~TSparsePointerArray() { Clear(); }

void TSparsePointerArray::Clear() {
  for (int I = 0; I < FSlotsInDir; ++I) FreeSection(FSecDir[I], FSectionSize);
  if (FSecDir != FInlineDir) std::free(FSecDir);
  FSecDir = nullptr;
  FInlineDir[0] = nullptr;
  FDirCapacity = 0;
  FSlotsInDir = 0;
  FHighBound = -1;
  FCachedIndex = -1;
  FCachedPointer = nullptr;
}

int TSparsePointerArray::GetSectionCount() const {
  int N = 0;
  for (int I = 0; I < FSlotsInDir; ++I)
    if (FSecDir[I]) ++N;
  return N;
}

void* TSparsePointerArray::GetAt(int Index) const {
  if (Index == FCachedIndex) return FCachedPointer;
  const std::uint32_t Sec = static_cast<std::uint32_t>(Index) >> FSecShift;
  void* Item = nullptr;
  if (Sec < FSlotsInDir && FSecDir[Sec])
    Item = static_cast<void**>(FSecDir[Sec])[static_cast<std::uint32_t>(Index) & FIndexMask];
  FCachedIndex = Index;
  FCachedPointer = Item;
  return Item;
}

void** TSparsePointerArray::MakeSection(int Index) {
  const std::uint32_t Sec = static_cast<std::uint32_t>(Index) >> FSecShift;
  // A section number beyond the 16-bit directory would wrap onto a low section and overwrite
  // another index's item: refuse it.
  if (Index < 0 || Sec >= 65535u) IndexError(Index);
  if (Sec >= FSlotsInDir) {
    const std::size_t NewLen = Sec + 1;
    if (NewLen <= std::size(FInlineDir)) {
      FSecDir = FInlineDir;
    } else if (NewLen > FDirCapacity) {  // the inline slot counts no capacity: it always moves out
      const bool Inline = FSecDir == FInlineDir;
      const std::size_t Grown = std::max<std::size_t>(NewLen, FDirCapacity + FDirCapacity / 2);
      const std::size_t Capacity = std::min<std::size_t>(65535u, Grown);
      void* P = std::realloc(Inline ? nullptr : FSecDir, Capacity * sizeof(void*));
      if (!P) throw EOutOfMemory("Out of memory");
      if (Inline) std::memcpy(P, FInlineDir, FSlotsInDir * sizeof(void*));
      FSecDir = static_cast<void**>(P);
      FDirCapacity = static_cast<std::uint32_t>(Capacity);
    }
    std::memset(FSecDir + FSlotsInDir, 0, (NewLen - FSlotsInDir) * sizeof(void*));
    FSlotsInDir = static_cast<Word>(NewLen);
  }
  if (!FSecDir[Sec]) FSecDir[Sec] = NewSection(FSectionSize);
  if (Index > FHighBound) FHighBound = Index;
  FCachedIndex = -1;
  return &static_cast<void**>(FSecDir[Sec])[static_cast<std::uint32_t>(Index) & FIndexMask];
}

void TSparsePointerArray::PutAt(int Index, void* Item) {
  if (Item || GetAt(Index)) {
    *MakeAt(Index) = Item;
    // Only emptying the highest item lowers the bound; any lower slot leaves it.
    if (!Item && Index >= FHighBound) ResetHighBound();
  }
}

void** TSparsePointerArray::SectionAt(std::uint32_t Sec) const {
  return Sec < FSlotsInDir ? static_cast<void**>(FSecDir[Sec]) : nullptr;
}

int TSparsePointerArray::HighestItemAtOrBelow(int From) const {
  for (int I = From; I >= 0;) {
    const std::uint32_t Sec = static_cast<std::uint32_t>(I) >> FSecShift;
    void** Slots = SectionAt(Sec);
    const int SecFirst = static_cast<int>(Sec << FSecShift);
    if (Slots)
      for (int J = I; J >= SecFirst; --J)
        if (Slots[static_cast<std::uint32_t>(J) & FIndexMask]) return J;
    I = SecFirst - 1;
  }
  return -1;
}

void TSparsePointerArray::Rotate(int From, int To) {
  if (From == To) return;
  void* Item = GetAt(From);
  FCachedIndex = -1;
  // Stores Value at Index, a slot of section Slots (nil when that section does not exist yet,
  // which then holds nothing and is made only for an item).
  auto Store = [&](void** Slots, int Index, void* Value) {
    if (Slots) Slots[static_cast<std::uint32_t>(Index) & FIndexMask] = Value;
    else if (Value) *MakeAt(Index) = Value;
  };
  auto Slot = [&](int Index) -> void* {
    void** Slots = SectionAt(static_cast<std::uint32_t>(Index) >> FSecShift);
    return Slots ? Slots[static_cast<std::uint32_t>(Index) & FIndexMask] : nullptr;
  };
  if (From < To) {
    // Left by one place, section by section upwards: a section's last slot takes the first
    // slot of the next section before that section moves.
    for (int Lo = From; Lo <= To;) {
      const std::uint32_t Sec = static_cast<std::uint32_t>(Lo) >> FSecShift;
      const int Hi = std::min(To, static_cast<int>(((Sec + 1) << FSecShift) - 1));
      void* Incoming = Hi == To ? Item : Slot(Hi + 1);
      void** Slots = SectionAt(Sec);
      if (Slots && Hi > Lo) {
        void** P = Slots + (static_cast<std::uint32_t>(Lo) & FIndexMask);
        std::memmove(P, P + 1, static_cast<std::size_t>(Hi - Lo) * sizeof(void*));
      }
      Store(Slots, Hi, Incoming);
      Lo = Hi + 1;
    }
  } else {
    // Right by one place, section by section downwards.
    for (int Hi = From; Hi >= To;) {
      const std::uint32_t Sec = static_cast<std::uint32_t>(Hi) >> FSecShift;
      const int Lo = std::max(To, static_cast<int>(Sec << FSecShift));
      void* Incoming = Lo == To ? Item : Slot(Lo - 1);
      void** Slots = SectionAt(Sec);
      if (Slots && Hi > Lo) {
        void** P = Slots + (static_cast<std::uint32_t>(Lo) & FIndexMask);
        std::memmove(P + 1, P, static_cast<std::size_t>(Hi - Lo) * sizeof(void*));
      }
      Store(Slots, Lo, Incoming);
      Hi = Lo - 1;
    }
  }
  FCachedIndex = -1;
  // Items moved only inside the range: the bound changes only when it lies in the range or
  // below it.
  const int Top = std::max(From, To);
  if (Top >= FHighBound) FHighBound = HighestItemAtOrBelow(Top);
}

int TSparsePointerArray::ForAll(const TSPAApply& ApplyFunction) const {
  // The directory and sections are read afresh on every step: the function may store into
  // the array (existing slots) while it runs.
  for (int S = 0; S < FSlotsInDir; ++S) {
    for (int I = 0; I < FSectionSize; ++I) {
      void** Sec = static_cast<void**>(FSecDir[S]);
      if (!Sec) break;
      if (void* Item = Sec[I]) {
        const int R = ApplyFunction((S << FSecShift) + I, Item);
        if (R != 0) return R;
      }
    }
  }
  return 0;
}

void TSparsePointerArray::GetRange(int First, int Count, void** Out) const {
  for (int I = First, End = First + Count; I < End;) {
    const std::uint32_t Sec = static_cast<std::uint32_t>(I) >> FSecShift;
    const int SecEnd = std::min(End, static_cast<int>((Sec + 1) << FSecShift));
    void** Slots = SectionAt(Sec);
    const auto N = static_cast<std::size_t>(SecEnd - I);
    if (Slots)
      std::memcpy(Out, Slots + (static_cast<std::uint32_t>(I) & FIndexMask), N * sizeof(void*));
    else
      std::fill_n(Out, N, nullptr);
    Out += N;
    I = SecEnd;
  }
}

void TSparsePointerArray::ResetHighBound() { FHighBound = HighestItemAtOrBelow(FHighBound); }

// ----- TSparseList -----

TSparseList::TSparseList(TSPAQuantum Quantum) : FList(Quantum), FQuantum(Quantum) {}

TSparseList::~TSparseList() = default;

void TSparseList::Error(int Index) const { IndexError(Index); }

void* TSparseList::Get(int Index) const {
  if (Index < 0) Error(Index);
  return FList.GetAt(Index);
}

void TSparseList::Put(int Index, void* Item) {
  if (Index < 0) Error(Index);
  FList.PutAt(Index, Item);
  FCount = FList.GetHighBound() + 1;
}

void TSparseList::Insert(int Index, void* Item) {
  if (Index < 0) Error(Index);
  // An item that would land or move past the addressable limit is refused before anything
  // moved.
  if (Index > FList.MaxIndex()) Error(Index);
  if (Index < FCount && FCount > FList.MaxIndex()) Error(FCount);
  // The free slot at the count turns down to Index, every item from Index up moving once.
  if (Index < FCount) FList.Rotate(FCount, Index);
  FList.PutAt(Index, Item);
  if (Index > FCount) FCount = Index;
  ++FCount;
}

void TSparseList::Delete(int Index) {
  if (Index < 0 || Index >= FCount) return;
  // The item turns up to the last place, the items after it moving down once each.
  if (Index < FCount - 1) FList.Rotate(Index, FCount - 1);
  FList.PutAt(FCount - 1, nullptr);
  --FCount;
}

void TSparseList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  if (CurIndex >= 0 && NewIndex >= 0 && CurIndex < FCount && NewIndex < FCount) {
    // Inside the list a delete and an insert come to turning the items between the two
    // indices by one place: only those move, once each.
    FList.Rotate(CurIndex, NewIndex);
    return;
  }
  void* Item = Get(CurIndex);
  Delete(CurIndex);
  Insert(NewIndex, Item);
}

void TSparseList::Exchange(int Index1, int Index2) {
  void* T = Get(Index1);
  Put(Index1, Get(Index2));
  Put(Index2, T);
}

void TSparseList::Clear() {
  FList.Clear();
  FCount = 0;
}

int TSparseList::ForAll(const TSPAApply& ApplyFunction) const { return FList.ForAll(ApplyFunction); }

// ----- TStringSparseList -----

void* TStringSparseList::operator new(std::size_t Size) { return NewPooled<TStringSparseList>(Size); }

void TStringSparseList::operator delete(void* P, std::size_t Size) noexcept {
  DeletePooled<TStringSparseList>(P, Size);
}

TStringSparseList::TStringSparseList(TSPAQuantum Quantum) : FList(Quantum) {}

TStringSparseList::~TStringSparseList() {
  OnChange = nullptr;
  Clear();
}

void TStringSparseList::Changed() {
  if (OnChange) OnChange(this);
}

void TStringSparseList::Error() const { throw EStringSparseListError(SPutObjectError); }

String TStringSparseList::Get(int Index) const {
  auto* P = static_cast<TStrItem*>(FList.Get(Index));
  return P ? P->FString : String();
}

const String& TStringSparseList::GetRef(int Index) const {
  static const String None;
  auto* P = static_cast<TStrItem*>(FList.Get(Index));
  return P ? P->FString : None;
}

void TStringSparseList::GetRefs(int Count, const String** Out) const {
  static const String None;
  // Section by section, each read where it lies.
  const TSparsePointerArray* Array = FList.GetArray();
  for (int First = 0; First < Count;) {
    const int End = static_cast<int>(std::min<std::int64_t>(Count, Array->SectionEnd(First)));
    if (void* const* Slots = Array->SlotsFrom(First)) {
      for (int I = First; I < End; ++I) {
        auto* P = static_cast<TStrItem*>(Slots[I - First]);
        Out[I] = P ? &P->FString : &None;
      }
    } else {
      for (int I = First; I < End; ++I) Out[I] = &None;
    }
    First = End;
  }
}

TObject* TStringSparseList::GetObject(int Index) const {
  auto* P = static_cast<TStrItem*>(FList.Get(Index));
  return P ? P->FObject : nullptr;
}

void TStringSparseList::Put(int Index, const String& S) { PutMoved(Index, String(S)); }

void TStringSparseList::PutMoved(int Index, String&& S) {
  auto* Old = static_cast<TStrItem*>(FList.Get(Index));
  TObject* Obj = Old ? Old->FObject : nullptr;
  if (S.empty() && !Obj) {
    FList.Put(Index, nullptr);
  } else if (Old && &S != &Old->FString) {
    // A cell that holds something already takes the new text in place.
    Old->FString = std::move(S);
    Changed();
    return;
  } else {
    auto* Item = new TStrItem{Obj, std::move(S)};
    try {
      FList.Put(Index, Item);
    } catch (...) {
      delete Item;
      throw;
    }
  }
  delete Old;
  Changed();
}

void TStringSparseList::PutText(int Index, std::string_view S) {
  auto* Old = static_cast<TStrItem*>(FList.Get(Index));
  if (Old) {
    if (!S.empty() || Old->FObject) {
      // A cell that holds something already takes the new text in place (S may lie in it).
      Old->FString.assign(S.data(), S.size());
    } else {
      FList.Put(Index, nullptr);
      delete Old;
    }
  } else if (!S.empty()) {
    auto* Item = new TStrItem{nullptr, String(S)};
    try {
      FList.PutItem(Index, Item);
    } catch (...) {
      delete Item;
      throw;
    }
  } else {
    FList.Put(Index, nullptr);
  }
  Changed();
}

void TStringSparseList::PutTexts(std::span<const TGridCellText> Cells) {
  // Changed may do anything between two writes: each cell then goes its own way.
  if (OnChange || typeid(*this) != typeid(TStringSparseList)) {
    for (const TGridCellText& C : Cells) PutText(C.Col, C.Text);
    return;
  }
  // Changed does nothing here. A cell with a text goes into an empty slot as a new item from
  // the batch; every other write (a text over an item, an empty text, a refused index) is
  // PutText's. The batch holds a slot for every cell with a text, a part at a time.
  for (std::size_t First = 0; First < Cells.size(); First += TStrItemBatch::Most) {
    const auto Part = Cells.subspan(First, std::min(Cells.size() - First, TStrItemBatch::Most));
    std::size_t Texts = 0;
    for (const TGridCellText& C : Part) Texts += !C.Text.empty();
    TStrItemBatch Batch(Texts);
    for (const TGridCellText& C : Part) {
      void** Slot = C.Text.empty() || C.Col < 0 ? nullptr : FList.ExistingSlot(C.Col);
      if (C.Text.empty() || C.Col < 0 || (Slot && *Slot)) {
        PutText(C.Col, C.Text);
        continue;
      }
      TStrItem* Item = Batch.Make(C.Text);
      if (Slot) {
        *Slot = Item;
        FList.StoredAt(C.Col);
        continue;
      }
      try {
        FList.PutItem(C.Col, Item);
      } catch (...) {
        delete Item;
        throw;
      }
    }
  }
}

void TStringSparseList::PutObject(int Index, TObject* AObject) {
  if (auto* P = static_cast<TStrItem*>(FList.Get(Index))) {
    P->FObject = AObject;
  } else if (AObject) {
    auto* Item = new TStrItem{AObject, String()};
    try {
      FList.Put(Index, Item);
    } catch (...) {
      delete Item;
      throw;
    }
  }
  Changed();
}

void TStringSparseList::Insert(int Index, const String& S) {
  auto* Item = new TStrItem{nullptr, S};
  try {
    FList.Insert(Index, Item);
  } catch (...) {
    delete Item;
    throw;
  }
  Changed();
}

void TStringSparseList::Delete(int Index) {
  if (Index >= 0 && Index < FList.GetCount()) delete static_cast<TStrItem*>(FList.Get(Index));
  FList.Delete(Index);
  Changed();
}

void TStringSparseList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  TStringsUpdate Update(this);
  const String S = Get(CurIndex);
  TObject* Obj = GetObject(CurIndex);
  Delete(CurIndex);
  InsertObject(NewIndex, S, Obj);
}

void TStringSparseList::Exchange(int Index1, int Index2) { FList.Exchange(Index1, Index2); }

void TStringSparseList::Clear() {
  FList.ForAll([](int, void* Item) {
    delete static_cast<TStrItem*>(Item);
    return 0;
  });
  FList.Clear();
  Changed();
}

void TStringSparseList::WriteData(TStream* Stream) const {
  int N = 0;
  FList.ForAll([&](int, void*) {
    ++N;
    return 0;
  });
  WriteInt(Stream, N);
  FList.ForAll([&](int Index, void* Item) {
    const String& S = static_cast<TStrItem*>(Item)->FString;
    WriteInt(Stream, Index);
    WriteInt(Stream, static_cast<std::int32_t>(S.size()));
    if (!S.empty()) Stream->WriteBuffer(S.data(), static_cast<Int64>(S.size()));
    return 0;
  });
}

void TStringSparseList::ReadData(TStream* Stream) {
  const int N = ReadInt(Stream);
  for (int I = 0; I < N; ++I) {
    const int Index = ReadInt(Stream);
    const std::int32_t Len = ReadInt(Stream);
    if (Len < 0 || Len > Stream->GetSize() - Stream->GetPosition()) throw EReadError("Stream read error");
    String S(static_cast<std::size_t>(Len), '\0');
    if (Len > 0) Stream->ReadBuffer(S.data(), Len);
    InsertObject(Index, S, nullptr);
  }
}
