// The handle table of the drawing objects.
#include "platform/gdi/GdiObject.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace GdiObjectTable {
constinit thread_local TLookupCache Recent;
constinit std::atomic<std::uint64_t> Removals{0};
}  // namespace GdiObjectTable

namespace {

using GdiObjectTable::TLookupCache;

// The objects by handle: open addressing on the handle's sequence number (linear probing,
// removal by shifting the following entries back). Handles are given out in order, so live ones
// mostly sit in their own slots and a lookup ends at its first probe. Unlike a node-based map it
// allocates nothing per object: every paint makes and deletes DCs, brushes and regions.
class TObjectSlots {
public:
  TGdiObject* Find(std::uintptr_t Key) const
  {
    if (FSlots.empty())
      return nullptr;
    for (std::size_t I = Home(Key);; I = Next(I)) {
      const TSlot& S = FSlots[I];
      if (S.Key == Key)
        return S.Object.get();
      if (S.Key == 0)
        return nullptr;
    }
  }

  // Key must not be in the table yet, nor 0.
  void Insert(std::uintptr_t Key, std::unique_ptr<TGdiObject> Object)
  {
    if ((FCount + 1) * 2 > FSlots.size())
      Grow();
    std::size_t I = Home(Key);
    while (FSlots[I].Key != 0)
      I = Next(I);
    FSlots[I].Key = Key;
    FSlots[I].Object = std::move(Object);
    ++FCount;
  }

  // Removes the object of Key and hands it over (null when there is none).
  std::unique_ptr<TGdiObject> Take(std::uintptr_t Key)
  {
    if (FSlots.empty())
      return nullptr;
    std::size_t Hole = Home(Key);
    while (FSlots[Hole].Key != Key) {
      if (FSlots[Hole].Key == 0)
        return nullptr;
      Hole = Next(Hole);
    }
    std::unique_ptr<TGdiObject> Object = std::move(FSlots[Hole].Object);
    --FCount;
    // Entries after the hole whose probe passed it move back into it, so that no probe finds an
    // empty slot before its key.
    const std::size_t Mask = FSlots.size() - 1;
    for (std::size_t J = Next(Hole); FSlots[J].Key != 0; J = Next(J)) {
      const std::size_t H = Home(FSlots[J].Key);
      if (((J - H) & Mask) >= ((J - Hole) & Mask)) {
        FSlots[Hole].Key = FSlots[J].Key;
        FSlots[Hole].Object = std::move(FSlots[J].Object);
        Hole = J;
      }
    }
    FSlots[Hole].Key = 0;
    FSlots[Hole].Object.reset();
    return Object;
  }

  std::size_t Size() const { return FCount; }

private:
  struct TSlot {
    std::uintptr_t Key = 0;  // 0: empty (handles start far above it)
    std::unique_ptr<TGdiObject> Object;
  };
  std::size_t Home(std::uintptr_t Key) const { return static_cast<std::size_t>(Key >> 2) & (FSlots.size() - 1); }
  std::size_t Next(std::size_t I) const { return (I + 1) & (FSlots.size() - 1); }
  void Grow()
  {
    std::vector<TSlot> Old = std::move(FSlots);
    FSlots = std::vector<TSlot>(Old.empty() ? 256 : Old.size() * 2);
    FCount = 0;
    for (TSlot& S : Old)
      if (S.Key != 0)
        Insert(S.Key, std::move(S.Object));
  }

  std::vector<TSlot> FSlots;  // a power of two in size, at least twice the count
  std::size_t FCount = 0;
};

struct TObjectTable {
  std::mutex Lock;
  TObjectSlots Objects;
  // Handles count up and are never given out twice. They start high enough to stay clear of
  // the small numbers FillRect takes as system colours (COLOR_xxx + 1), and step by 4 so
  // that they look like aligned pointers.
  std::uintptr_t Next = 0x10000;
};

TObjectTable& Table()
{
  static TObjectTable* T = new TObjectTable; // never destroyed: objects may outlive statics
  return *T;
}

} // namespace

TGdiObject::~TGdiObject() = default;

int TGdiObject::GetObjectData(int, void*) { return 0; }

HGDIOBJ GdiRegisterObject(std::unique_ptr<TGdiObject> Object)
{
  if (!Object)
    return nullptr;
  TObjectTable& T = Table();
  std::lock_guard<std::mutex> Guard(T.Lock);
  std::uintptr_t Key = T.Next;
  T.Next += 4;
  HGDIOBJ Handle = reinterpret_cast<HGDIOBJ>(Key);
  Object->Handle = Handle;
  // A new pen or brush is selected into a DC right away: the thread that made it finds it in
  // its cache. (A cache behind the removal count starts afresh at its next lookup anyway.)
  TGdiObject* Kept = Object.get();
  T.Objects.Insert(Key, std::move(Object));
  GdiObjectTable::Recent.Keep(Key, Kept);
  return Handle;
}

TGdiObject* GdiObjectTable::LookupInTable(HGDIOBJ Handle, DWORD Type)
{
  if (!Handle)
    return nullptr;
  TObjectTable& T = Table();
  const auto Key = reinterpret_cast<std::uintptr_t>(Handle);
  TLookupCache& C = Recent;
  // The count is read before the lock is taken: an answer found under the lock is then right
  // at least until the count moves on.
  C.Sync(Removals.load(std::memory_order_acquire));
  TGdiObject* Object = C.Find(Key);
  if (!Object) {
    std::lock_guard<std::mutex> Guard(T.Lock);
    Object = T.Objects.Find(Key);
    if (!Object)
      return nullptr;
    C.Keep(Key, Object);
  }
  return TypeMatches(Object->ObjectType, Type) ? Object : nullptr;
}

bool GdiDeleteObject(HGDIOBJ Handle)
{
  std::unique_ptr<TGdiObject> Doomed;
  {
    TObjectTable& T = Table();
    std::lock_guard<std::mutex> Guard(T.Lock);
    const auto Key = reinterpret_cast<std::uintptr_t>(Handle);
    const TGdiObject* Object = T.Objects.Find(Key);
    if (!Object || Object->Stock || Object->SelectCount.load() > 0)
      return false;
    Doomed = T.Objects.Take(Key);
    const std::uint64_t Before = GdiObjectTable::Removals.fetch_add(1, std::memory_order_release);
    // Pens and brushes come and go with every paint. This thread's cache, when no removal has
    // happened since it caught up, is right but for the object going now: it forgets only that
    // one and stays caught up. (Other threads' caches see the count move and start afresh.)
    TLookupCache& C = GdiObjectTable::Recent;
    if (C.Removals == Before) {
      C.Forget(Key);
      C.Removals = Before + 1;
    }
  }
  // Destroyed outside the lock: a DC's destructor deselects (looks up) its objects.
  Doomed.reset();
  return true;
}

int GdiObjectCount()
{
  TObjectTable& T = Table();
  std::lock_guard<std::mutex> Guard(T.Lock);
  return static_cast<int>(T.Objects.Size());
}

int TGdiFont::GetObjectData(int Size, void* Buffer)
{
  if (!Buffer)
    return sizeof(LOGFONTA);
  int N = Size < static_cast<int>(sizeof(LOGFONTA)) ? Size : static_cast<int>(sizeof(LOGFONTA));
  if (N <= 0)
    return 0;
  std::memcpy(Buffer, &LogFont, N);
  return N;
}

TRegion* RegionFromHandle(HRGN Rgn)
{
  auto* R = GdiLookup<TGdiRegion>(Rgn, OBJ_REGION);
  return R ? &R->Region : nullptr;
}

HRGN CreateRegionHandle(TRegion R)
{
  return static_cast<HRGN>(GdiRegisterObject(std::make_unique<TGdiRegion>(std::move(R))));
}

BOOL DeleteObject(HGDIOBJ Object)
{
  TGdiObject* O = GdiLookupObject(Object);
  if (!O) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (O->Stock)
    return TRUE;
  // Device contexts go through DeleteDC.
  if (O->ObjectType == OBJ_DC || O->ObjectType == OBJ_MEMDC)
    return FALSE;
  return GdiDeleteObject(Object) ? TRUE : FALSE;
}

int GetObjectA(HGDIOBJ Object, int Size, LPVOID Buffer)
{
  TGdiObject* O = GdiLookupObject(Object);
  if (!O || (Buffer && Size <= 0))
    return 0;
  return O->GetObjectData(Size, Buffer);
}

DWORD GetObjectType(HGDIOBJ Object)
{
  TGdiObject* O = GdiLookupObject(Object);
  if (!O) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return O->ObjectType;
}

BOOL GdiFlush() { return TRUE; }
