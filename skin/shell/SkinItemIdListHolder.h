// TskItemIdListHolder: the one owner of an item-id list from the shell allocator. It frees the
// list (FreeItemIdList) when it goes, on every way out of a scope, so that code which makes a
// list, uses it and lets it go needs no catch-and-rethrow of its own.
//
// Contract: a holder owns at most one list; moving hands the list over (the source then holds
// none); Release gives the list up to a new owner without freeing it; Out frees what is held and
// gives the place for a routine that makes a list through an out-parameter.
#pragma once

#include <utility>

#include "skin/shell/SkinShellItems.h"

class TskItemIdListHolder {
public:
  TskItemIdListHolder() = default;
  explicit TskItemIdListHolder(LPITEMIDLIST List) : FList(List) {}
  ~TskItemIdListHolder() { FreeItemIdList(FList); }
  TskItemIdListHolder(TskItemIdListHolder&& Other) noexcept : FList(Other.Release()) {}
  TskItemIdListHolder& operator=(TskItemIdListHolder&& Other) noexcept
  {
    Reset(Other.Release());
    return *this;
  }
  TskItemIdListHolder(const TskItemIdListHolder&) = delete;
  TskItemIdListHolder& operator=(const TskItemIdListHolder&) = delete;

  LPITEMIDLIST Get() const { return FList; }
  explicit operator bool() const { return FList != nullptr; }
  // The list, no longer owned here.
  LPITEMIDLIST Release() { return std::exchange(FList, nullptr); }
  // Frees the list held and holds List instead.
  void Reset(LPITEMIDLIST List = nullptr)
  {
    if (List == FList) return;
    FreeItemIdList(std::exchange(FList, List));
  }
  // The place an out-parameter writes a new list to; what was held is freed first.
  LPITEMIDLIST* Out()
  {
    Reset();
    return &FList;
  }

private:
  LPITEMIDLIST FList = nullptr;
};
