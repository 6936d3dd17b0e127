// A thread's last answers from a handle table: handle value -> object, in a few slots chosen by
// the handle. It serves tables whose handles are never given out twice: an answer then stays
// right until an object leaves the table. The table counts its removals; a cache that sees the
// count move on forgets every answer before it is asked again (Sync). Keep an answer only when it
// was found under the table's lock after the count was read, so that a removal after the read
// makes the next lookup start afresh.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

template <class T, std::size_t Slots>
struct TRecentLookups {
  std::uint64_t Removals = 0;
  std::uintptr_t Key[Slots] = {};
  T* Value[Slots] = {};

  // Forgets every answer when the table's removal count is no longer the one they were taken at.
  void Sync(std::uint64_t TableRemovals)
  {
    if (Removals == TableRemovals) return;
    std::fill(std::begin(Key), std::end(Key), 0);
    Removals = TableRemovals;
  }
  // The answer kept for Handle (a non-zero value), or nullptr.
  T* Find(std::uintptr_t Handle) const
  {
    const std::size_t Slot = SlotOf(Handle);
    return Key[Slot] == Handle ? Value[Slot] : nullptr;
  }
  // Drops the answer for Handle, if one is kept.
  void Forget(std::uintptr_t Handle)
  {
    const std::size_t Slot = SlotOf(Handle);
    if (Key[Slot] == Handle) Key[Slot] = 0;
  }
  void Keep(std::uintptr_t Handle, T* Object)
  {
    const std::size_t Slot = SlotOf(Handle);
    Key[Slot] = Handle;
    Value[Slot] = Object;
  }

private:
  static std::size_t SlotOf(std::uintptr_t Handle) { return (Handle >> 2) % Slots; }
};
