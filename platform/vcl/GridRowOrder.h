// Puts the rows of a string grid's cell store (a TSparseList of TStringSparseList rows, as the
// plain and the skinned string grid keep them) into a new order by moving row lists, not
// cells: a sort of 10,000 rows of 71 columns moves 10,000 pointers.
//
// Only the cells inside the grid's columns travel with their row: a row's cells at ColCount and
// beyond (kept by a grid whose column count was lowered) stay at their row number, as they do
// when rows are copied onto each other through their row views. Texts and objects move
// together. Nothing is redrawn here; the grid does that.
#pragma once

#include <vector>

#include "platform/vcl/SparseLists.h"

// Row First + K receives the cells that row First + Order[K] held; Order is a permutation of
// 0 .. Order.size() - 1. CellsPastColumns false promises that no row holds a cell at ColCount
// or beyond, which spares looking.
void ReorderStringRows(TSparseList* Rows, int First, const std::vector<int>& Order, int ColCount,
                       bool CellsPastColumns);

// The cells of rows Row + 1 .. Last move up one row and row Row's cells are dropped, so that
// Last ends empty inside ColCount. Without cells past the columns this is one shift of the
// row store and one freed row.
void DropStringRow(TSparseList* Rows, int Row, int Last, int ColCount, bool CellsPastColumns);
