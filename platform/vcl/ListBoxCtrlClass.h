// The "LISTBOX" window class: a list of strings (or owner-drawn items) with single, multiple or
// extended selection, one or many columns, LB_ messages and LBN_ notifications to the parent.
// An owner-drawn list asks its parent to draw every item (WM_DRAWITEM); an empty one with the
// focus is asked for "no item" (itemID -1, ODA_FOCUS) so that the focus frame shows. The scroll
// state (nMin 0, nMax count - 1, nPage full rows, nPos the top index; all 0 when everything fits)
// is kept also when the window has no room for its bars. The class reserves a pointer's worth of
// window extra bytes, from offset 0, for the list; a class made from it keeps any extra bytes of
// its own after those (one with fewer has its list kept as a window property instead).
#pragma once

#include "platform/rtl/System.h"
#include "platform/vcl/ListCtrlsConsts.h"

// The order of a sorted list (LBS_SORT) and the match of LB_FINDSTRINGEXACT: case-insensitive
// over ASCII and the Latin-1 letters of the code page; <0, 0 or >0.
int ListBoxCompareText(const String& A, const String& B);

// Adds WParam items at once, the texts an array of WParam C strings at LParam: the list comes out
// as after one LB_ADDSTRING per text in array order (a sorted list merges them, each after the
// items it sorts with; selection, caret and anchor follow their items; an owner-drawn list with
// variable heights measures each at the index it takes). Answers the number added, or LB_ERR
// (nothing added) for a list that keeps no items (LBS_NODATA) or a negative count.
constexpr UINT LB_ADDSTRINGS = 0x01B0;

// Whether a list box leaves a scroll bar alone where setting it would leave it as it is (true,
// the default) or sets it after every change of its items, view or geometry (false): the two
// answer alike in everything but the work done; the second is there to compare them.
void SetListBoxSkipsSameBars(bool Value);

// Registers the class once (later calls do nothing); true when it is registered.
bool RegisterListBoxClass();
