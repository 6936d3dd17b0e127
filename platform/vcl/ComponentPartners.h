// TComponentPartners: the free-notification partners of a component, in the order they were
// entered. Nearly every component has none or one (the skin it draws with, say), so the first
// partner is kept in the list itself; only a second one makes room on the heap. A shared
// component (a skin) may have hundreds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

class TComponent;

class TComponentPartners {
public:
  TComponentPartners() = default;
  TComponentPartners(const TComponentPartners&) = delete;
  TComponentPartners& operator=(const TComponentPartners&) = delete;

  bool Empty() const { return FSize == 0; }
  std::size_t Size() const { return FSize; }
  TComponent* const* begin() const { return Data(); }
  TComponent* const* end() const { return Data() + FSize; }
  // The last one entered; the list must not be empty.
  TComponent* Last() const { return Data()[FSize - 1]; }
  bool Contains(const TComponent* C) const { return std::find(begin(), end(), C) != end(); }

  void Add(TComponent* C)
  {
    if (FSize == Capacity()) Grow();
    Data()[FSize++] = C;
  }
  // Drops the last one; the list must not be empty.
  void DropLast() { --FSize; }
  // Removes the first entry of C, the others keeping their order; false when C is not there.
  bool Remove(const TComponent* C)
  {
    TComponent** const First = Data();
    TComponent** const Stop = First + FSize;
    TComponent** const It = std::find(First, Stop, C);
    if (It == Stop) return false;
    std::move(It + 1, Stop, It);
    --FSize;
    return true;
  }

private:
  TComponent** Data() { return FHeap ? FHeap.get() : &FFirst; }
  TComponent* const* Data() const { return FHeap ? FHeap.get() : &FFirst; }
  std::size_t Capacity() const { return FHeap ? FCapacity : 1; }
  void Grow()
  {
    const std::size_t NewCapacity = std::max<std::size_t>(4, Capacity() * 2);
    auto Room = std::make_unique<TComponent*[]>(NewCapacity);
    std::copy(begin(), end(), Room.get());
    FHeap = std::move(Room);
    FCapacity = NewCapacity;
  }

  TComponent* FFirst = nullptr;  // the room for one, used until a second comes
  std::unique_ptr<TComponent*[]> FHeap;
  std::size_t FSize = 0;
  std::size_t FCapacity = 0;  // of FHeap
};
