// The exchange sort the program used for its tables, kept as the reference the grid sort must
// agree with (ties included): for each place from the first row below the fixed rows to the
// second-last row, every later row whose key sorts strictly before the place's key (ignoring
// case) is exchanged with it, whole: the texts and objects of every column inside ColCount.
// Quadratic on purpose; tests and benchmarks only.
#pragma once

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/System.h"

template <class TGrid>
void ExchangeSortGrid(TGrid* Grid, int Col)
{
  const int Rows = Grid->GetRowCount();
  const int Cols = Grid->GetColCount();
  for (int A = Grid->GetFixedRows(); A < Rows - 1; ++A)
    for (int I = A + 1; I < Rows; ++I)
      if (AnsiCompareText(Grid->GetCells(Col, A), Grid->GetCells(Col, I)) > 0)
        for (int C = 0; C < Cols; ++C) {
          const String Text = Grid->GetCells(C, A);
          auto* Object = Grid->GetObjects(C, A);
          Grid->SetCells(C, A, Grid->GetCells(C, I));
          Grid->SetObjects(C, A, Grid->GetObjects(C, I));
          Grid->SetCells(C, I, Text);
          Grid->SetObjects(C, I, Object);
        }
}
