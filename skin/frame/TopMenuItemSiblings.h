// The top items of a menu shown side by side (the frame's main-menu items, the menu bar's items)
// hand an open menu on from one to the next: when the pointer enters an item, the first other item
// whose menu is open lets go and the entered item opens its own; otherwise the first other lit
// item goes out. This finds those two siblings in an owner's object list.
//
// Items are told apart by identity, never by name: a merged menu may bring two items of one name,
// and menu items without a name all share the empty one.
#pragma once

template <typename TItem>
struct TTopMenuItemSiblings {
  TItem* Open = nullptr; // the first other item of TItem whose menu is open
  TItem* Lit = nullptr;  // the first other item of TItem that is lit
};

// Objects: the owner's object list (any objects; those not of TItem are passed over); IsOpen and
// IsLit tell an item's state.
template <typename TItem, typename TObjects, typename FIsOpen, typename FIsLit>
TTopMenuItemSiblings<TItem> FindTopMenuItemSiblings(const TObjects& Objects, const TItem* Self, FIsOpen IsOpen,
                                                    FIsLit IsLit)
{
  TTopMenuItemSiblings<TItem> r;
  for (auto* obj : Objects) {
    auto* item = dynamic_cast<TItem*>(obj);
    if (!item || item == Self)
      continue;
    if (!r.Open && IsOpen(*item))
      r.Open = item;
    if (!r.Lit && IsLit(*item))
      r.Lit = item;
  }
  return r;
}
