// Painting from the skin's "grid" record and the plain look: cell pieces by state, fonts and
// fills, row height from the skin, lines, transparency, the cell-parameter and cell-text events
// and the text position.
#include <cstdint>

#include "skin/foundation/SkinStripImages.h"
#include "tests/skin/shell/SkinGridTestSupport.h"
#include "tests/skin/support/SkinTestSupport.h"

namespace {

// The TColor values are in 0x00BBGGRR order, so Red is 0x0000FF and Blue is 0xFF0000.
constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, White = 0xFFFFFF, Yellow = 0x00FFFF;

// Picture 0 (60 x 20): the fixed piece (0,0)-(20,20) red, the select piece (20,0)-(40,20)
// green, the focus piece (40,0)-(60,20) blue.
std::vector<std::unique_ptr<TBitmap>> GridPictures() {
  std::vector<std::unique_ptr<TBitmap>> P;
  P.push_back(SolidPicture(60, 20, Red));
  FillArea(P[0].get(), Rect(20, 0, 40, 20), Green);
  FillArea(P[0].get(), Rect(40, 0, 60, 20), Blue);
  return P;
}

// The "grid" record defines all three pieces with their offsets and text rectangles. The "nofixed"
// record lacks the fixed piece and offsets, so the plain-look test can use it. bgcolor is what the
// tests read back as White in normal cells.
const char* const GridRecords =
    "[SKINCONTROLS]\ncount=2\n0=grid:grid\n1=nofixed:grid\n"
    "[grid]\npictureindex=0\nfixedcellrect=0,0,20,20\nselectcellrect=20,0,40,20\nfocuscellrect=40,0,60,20\n"
    "fixedcellleftoffset=2\nfixedcellrightoffset=2\nfixedcelltextrect=3,1,17,19\ncellleftoffset=2\n"
    "cellrightoffset=2\ncelltextrect=4,2,16,18\nlinescolor=0\nbgcolor=16777215\nfontcolor=0\n"
    "bgpictureindex=-1\n"
    "[nofixed]\npictureindex=0\nselectcellrect=20,0,40,20\nfocuscellrect=40,0,60,20\nbgcolor=16777215\n";

class SkinGridPaint : public TSkinControlTest {
protected:
  // The form owns the grid, created with it as owner; Skin stays null until a skin is attached.
  TForm* Form = nullptr;
  TTestSkinGrid* Grid = nullptr;
  TskSkinData* Skin = nullptr;

  // A 5 x 5 grid of 40-pixel columns without lines, rows of 20 pixels.
  void MakeGrid(bool Skinned = true) {
    // The yellow form colour lets the transparency test tell the parent's image from cell fills.
    Form = NewForm(0, 0, 400, 300);
    Form->SetColor(Yellow);
    Grid = new TTestSkinGrid(Form);
    Grid->SetParent(Form);
    // Without border or lines, cell (c,r) spans x 40c..40c+39 and y 20r..20r+19, which every pixel
    // coordinate below relies on.
    Grid->SetBounds(0, 0, 200, 100);
    Grid->SetBorderStyle(bsNone);
    Grid->SetDefaultColWidth(40);
    Grid->SetGridLineWidth(0);
    Grid->SetDefaultRowHeight(20);
    Form->Show();
    Pump();
    if (Skinned) {
      Skin = NewSkin(GridPictures(), GridRecords);
      Grid->SetSkinData(Skin);
    }
  }
  // Takes a fresh snapshot per call, so each read sees the changes made since the last one.
  TColor At(int X, int Y) {
    auto B = Snapshot(Grid);
    return BitmapPixel(B.get(), X, Y);
  }
};

TEST_F(SkinGridPaint, SkinPiecesFollowTheCellState) {
  MakeGrid();
  // A non-negative index means the "grid" record was found and the skinned painting is used.
  ASSERT_GE(Grid->GetSkinIndex(), 0);
  Grid->SetFocus();
  Pump();
  // Cell (1,1) is current and focused; drag the anchor to (2,2) to select a range.
  Grid->MoveAnchor(TGridCoord{2, 2});
  auto B = Snapshot(Grid);
  // Pixels map to cells: (10,10) is (0,0), (90,10) is (2,0), (10,50) is (0,2), (50,30) is the
  // focused (1,1), (90,50) is the selected (2,2) and (130,30) is the normal (3,1).
  struct Case { const char* Name; int X, Y; TColor Expected; } Cases[] = {
      {"fixed corner", 10, 10, Red},
      {"fixed title", 90, 10, Red},
      {"fixed column", 10, 50, Red},
      {"focused current cell", 50, 30, Blue},
      {"selected cell", 90, 50, Green},
      {"normal cell", 130, 30, White},
      {"beyond the last column", 199, 50, White},
  };
  for (const Case& C : Cases) EXPECT_EQ(BitmapPixel(B.get(), C.X, C.Y), C.Expected) << C.Name;

  // With row selection every cell of the selected row shows the focus piece.
  Grid->SetOptions(Grid->GetOptions() | goRowSelect);
  Grid->SetRow(3);
  B = Snapshot(Grid);
  // y = 70 lies in row 3, and x = 50..170 covers columns 1..4; the former current cell (1,1) falls
  // back to the normal white.
  for (int X : {50, 90, 130, 170}) EXPECT_EQ(BitmapPixel(B.get(), X, 70), Blue) << X;
  EXPECT_EQ(BitmapPixel(B.get(), 50, 30), White);
}

TEST_F(SkinGridPaint, SkinnedCellsShowTheirPieceStripPixelForPixel) {
  // Fixed, selected and focused cells as wide as their piece, wider and narrower, tiled and
  // stretched: every pixel as the piece's strip built as a bitmap gives it.
  auto Picture = std::make_unique<TBitmap>();
  Picture->SetPixelFormat(pf24bit);
  Picture->SetSize(60, 20);
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 60; ++X) {
      // Blue is 0x55, green is Y * 12 (at most 228) and red is X * 4 (at most 236), so every pixel
      // of the picture has its own colour.
      auto* P = static_cast<std::uint8_t*>(Picture->ScanLine(Y)) + X * 3;
      P[0] = 0x55, P[1] = static_cast<std::uint8_t>(Y * 12), P[2] = static_cast<std::uint8_t>(X * 4);
    }
  MakeGrid(false);
  // Widths equal to the 20-pixel piece, twice it and narrower test tiling, stretching and
  // clipping.
  const int Widths[] = {20, 40, 12, 20, 40};
  for (int C = 0; C < 5; ++C) Grid->SetColWidths(C, Widths[C]);
  Grid->SetFocus();
  Pump();
  Grid->MoveAnchor(TGridCoord{3, 2});  // (1,1) current and focused, (1..3, 1..2) selected
  for (const char* Stretch : {"0", "1"}) {
    std::vector<std::unique_ptr<TBitmap>> Pictures;
    // The skin takes its own copy of the picture, so Picture stays available for building the
    // reference strips.
    Pictures.push_back(std::make_unique<TBitmap>());
    Pictures[0]->Assign(Picture.get());
    Skin = NewSkin(std::move(Pictures),
                   String("[SKINCONTROLS]\ncount=1\n0=grid:grid\n[grid]\npictureindex=0\nfixedcellrect=0,0,20,20\n"
                          "selectcellrect=20,0,40,20\nfocuscellrect=40,0,60,20\nfixedcellleftoffset=3\n"
                          "fixedcellrightoffset=5\nfixedcelltextrect=3,1,17,19\ncellleftoffset=4\ncellrightoffset=2\n"
                          "celltextrect=4,2,16,18\nlinescolor=0\nbgcolor=16777215\nbgpictureindex=-1\n"
                          "cellstretcheffect=") + Stretch + "\nfixedcellstretcheffect=" + Stretch + "\n");
    Grid->SetSkinData(Skin);
    ASSERT_GE(Grid->GetSkinIndex(), 0);
    auto B = Snapshot(Grid);
    int Left = 0;
    for (int Col = 0; Col < 5; ++Col) {
      for (int Row = 0; Row < 3; ++Row) {
        const bool Fixed = Col == 0 || Row == 0;
        const bool Focused = Col == 1 && Row == 1;
        const bool Selected = Col <= 3 && Row <= 2;
        // Normal cells show the background colour, not a piece, so they are skipped.
        if (!Fixed && !Selected) continue;
        const TRect Piece = Fixed ? Rect(0, 0, 20, 20) : Focused ? Rect(40, 0, 60, 20) : Rect(20, 0, 40, 20);
        TBitmap Strip;
        // The offsets passed match the record (fixed 3 and 5, others 4 and 2), and the strip is as
        // wide as the column; the 20-pixel piece height equals the row height.
        BuildHorzSkinBitmap(Fixed ? 3 : 4, Fixed ? 5 : 2, &Strip, Picture.get(), Piece, Widths[Col], 0,
                            Stretch[0] == '1');
        for (int Y = 0; Y < 20; ++Y)
          for (int X = 0; X < Widths[Col]; ++X)
            ASSERT_EQ(BitmapPixel(B.get(), Left + X, Row * 20 + Y), BitmapPixel(&Strip, X, Y))
                << "stretch " << Stretch << ", cell " << Col << "," << Row << " at " << X << "," << Y;
      }
      // Column starts add up to 0, 20, 60, 72 and 92.
      Left += Widths[Col];
    }
  }
}

TEST_F(SkinGridPaint, ARecordWithoutFixedPiecePaintsThePlainLook) {
  MakeGrid();
  Grid->SetSkinDataName("nofixed");
  Grid->GetSkinData();
  // Without fixedcellrect the record is not used, so the grid paints with system colours.
  EXPECT_EQ(Grid->GetSkinIndex(), -1);
  Grid->SetRow(2);
  // With row 2 current in column 1 and the anchor at (2,3), the range is columns 1..2, rows 2..3;
  // (90,70) is cell (2,3).
  Grid->MoveAnchor(TGridCoord{2, 3});
  auto B = Snapshot(Grid);
  EXPECT_EQ(BitmapPixel(B.get(), 10, 10), static_cast<TColor>(ColorToRGB(clBtnFace)));
  EXPECT_EQ(BitmapPixel(B.get(), 90, 70), static_cast<TColor>(ColorToRGB(clHighlight))) << "selection";
  EXPECT_EQ(BitmapPixel(B.get(), 130, 30), static_cast<TColor>(ColorToRGB(clWindow)));
}

TEST_F(SkinGridPaint, SkinChangeTakesTheCellHeightWhenAsked) {
  MakeGrid(false);
  Grid->SetDefaultRowHeight(24);
  Grid->SetRowHeights(2, 50);
  Grid->SetUseSkinCellHeight(false);
  Skin = NewSkin(GridPictures(), GridRecords);
  Grid->SetSkinData(Skin);
  // With UseSkinCellHeight off, attaching the skin keeps the default height of 24.
  EXPECT_EQ(Grid->GetDefaultRowHeight(), 24);
  Grid->SetUseSkinCellHeight(true);
  Grid->ChangeSkinData();
  // With it on, ChangeSkinData takes the row height of 20 from the skin record.
  EXPECT_EQ(Grid->GetDefaultRowHeight(), 20);
  EXPECT_EQ(Grid->GetRowHeights(2), 20) << "individual heights are dropped";
}

TEST_F(SkinGridPaint, LinesOnlyWithAWidth) {
  MakeGrid(false);
  Grid->SetGridLineColor(Red);
  // Without lines the pixel right after a column is the next cell.
  EXPECT_EQ(At(40, 50), static_cast<TColor>(ColorToRGB(clWindow)));
  Grid->SetGridLineWidth(1);
  // Column 0 covers 0..39, and the line follows at 40; column 1 covers 41..80, and the next line
  // is at 81.
  EXPECT_EQ(At(40, 50), Red) << "the line after column 0 lies at 40";
  EXPECT_EQ(At(81, 50), Red) << "and the next one column further";
  // Turning both vertical-line options off removes the line even with a width of 1.
  Grid->SetOptions(Grid->GetOptions() & ~(goVertLine | goFixedVertLine));
  EXPECT_NE(At(40, 50), Red);
  Grid->SetColor(clSilver);
  Grid->SetOptions(Grid->GetOptions() | goVertLine | goFixedVertLine);
  // On a silver grid the line comes out gray even though GridLineColor is red.
  EXPECT_EQ(At(40, 50), clGray) << "silver grids draw gray lines";
}

TEST_F(SkinGridPaint, TransparentGridShowsTheParentInNormalCells) {
  MakeGrid();
  Grid->SetTransparent(true);
  // Three 20-pixel rows end at y = 60, so (130,90) lies below the last row.
  Grid->SetRowCount(3);
  auto B = Snapshot(Grid);
  EXPECT_EQ(BitmapPixel(B.get(), 130, 30), Yellow) << "a normal cell";
  EXPECT_EQ(BitmapPixel(B.get(), 130, 90), Yellow) << "below the last row";
  EXPECT_EQ(BitmapPixel(B.get(), 10, 10), Red) << "fixed cells keep their piece";
  // A wallpaper replaces the parent's image.
  auto Paper = SolidPicture(8, 8, Green);
  Grid->SetWallpaper(Paper.get());
  EXPECT_EQ(At(130, 30), Green);
  EXPECT_EQ(At(199, 99), Green);
}

TEST_F(SkinGridPaint, CellParametersFillAndColourTheCell) {
  MakeGrid();
  // Cell (3,2) asks for a fill. Cell (4,2) sets the colour without AFillBG and must stay white.
  Grid->OnGetCellParam = [](TObject*, int C, int R, TGridDrawState, TColor& BG, bool& Fill, TColor&) {
    if (C == 3 && R == 2) {
      BG = Green;
      Fill = true;
    }
    if (C == 4 && R == 2) BG = Green;  // without AFillBG nothing is filled
  };
  auto B = Snapshot(Grid);
  // (125,45) lies in cell (3,2), which spans 120..159 x 40..59; (165,45) lies in cell (4,2).
  EXPECT_EQ(BitmapPixel(B.get(), 125, 45), Green);
  EXPECT_EQ(BitmapPixel(B.get(), 165, 45), White);
}

// The cell-text event sets what a cell shows: the cell keeps its own text. A cell holding a
// long text shown as "ab" looks as a cell holding "ab"; the other cells show their own.
TEST_F(SkinGridPaint, TheCellTextEventSetsTheTextShown) {
  MakeGrid();
  // Collects the 40 x 20 pixels of cell (C,R) from a fresh snapshot.
  auto Cell = [&](int C, int R) {
    auto B = Snapshot(Grid);
    std::vector<TColor> Pixels;
    for (int Y = R * 20; Y < R * 20 + 20; ++Y)
      for (int X = C * 40; X < C * 40 + 40; ++X) Pixels.push_back(BitmapPixel(B.get(), X, Y));
    return Pixels;
  };
  Grid->SetCells(2, 2, "ab");
  const auto Short = Cell(2, 2);
  Grid->SetCells(2, 2, "abcdefgh");
  // If the two texts painted alike, the comparison below could not show the handler's effect.
  ASSERT_NE(Cell(2, 2), Short) << "the longer text looks the same: the test shows nothing";
  Grid->SetCells(3, 2, "abcdefgh");
  // Captured before the handler is set, as the reference for a cell the handler does not touch.
  const auto Other = Cell(3, 2);
  Grid->OnGetCellText = [](TObject*, int C, int R, String& Text) {
    if (C == 2 && R == 2) Text = Text.substr(0, 2);
  };
  Grid->Invalidate();
  EXPECT_EQ(Cell(2, 2), Short);
  EXPECT_EQ(Cell(3, 2), Other);
  // The handler changes only what is painted; the stored text stays whole.
  EXPECT_EQ(Grid->GetCells(2, 2), "abcdefgh");
}

TEST_F(SkinGridPaint, HiddenColumnsAreNeverDrawn) {
  MakeGrid();
  std::vector<int> Cols;
  Grid->OnDrawCell = [&](TObject*, int C, int R, TRect, TGridDrawState) {
    // Only row 1 is logged, so the list shows which columns are drawn in one row.
    if (R == 1) Cols.push_back(C);
  };
  Grid->SetColWidths(2, 0);
  Snapshot(Grid);
  EXPECT_EQ(Cols, (std::vector<int>{0, 1, 3, 4}));
}

TEST_F(SkinGridPaint, TextRectangleComesFromTheSkinPiece) {
  MakeGrid();
  Grid->GetSkinData();
  struct Case { TRect Cell; TGridDrawState State; TRect Expected; } Cases[] = {
      {{40, 20, 80, 40}, gdFixed, {43, 21, 43 + 14 + 20, 21 + 18}},
      {{40, 20, 80, 40}, 0, {44, 22, 44 + 12 + 20, 22 + 16}},
      {{0, 0, 30, 20}, gdSelected, {4, 2, 4 + 12 + 10, 2 + 16}},
  };
  // Fixed: fixedcelltextrect 3,1,17,19 gives left 40+3 and top 20+1, width 14 plus the 20 by which
  // the 40-pixel cell exceeds the 20-pixel piece, and height 18. Normal uses celltextrect
  // 4,2,16,18 the same way. The selected cell is only 10 wider than the piece.
  for (const Case& C : Cases) EXPECT_EQ(Grid->GetTextRect(C.Cell, C.State), C.Expected) << C.State;
  Grid->SetUseSkinCellHeight(false);
  // With the skin height off, the 30-pixel cell adds 10 to the text height of 16.
  EXPECT_EQ(Grid->GetTextRect(TRect{0, 0, 40, 30}, 0), (TRect{4, 2, 4 + 12 + 20, 2 + 16 + 10}));
  Grid->SetSkinData(nullptr);
  Grid->GetSkinData();
  EXPECT_EQ(Grid->GetTextRect(TRect{1, 2, 3, 4}, 0), (TRect{1, 2, 3, 4})) << "plain look: the cell itself";
}

TEST_F(SkinGridPaint, TextIsCentredVerticallyTwoPixelsIn) {
  MakeGrid(false);
  Grid->GetFont()->SetColor(0);
  Grid->SetCells(2, 2, "|");
  auto B = Snapshot(Grid);
  const int TH = Grid->GetCanvas()->TextHeight("|");
  // The bar's ink lies inside [top + 10 - TH/2, top + 10 - TH/2 + TH) from x = 82 on.
  const int Top = 40 + 10 - TH / 2;
  int FirstInk = -1;
  // Scans x = 80..89 of the cell row by row for the first pixel that differs from the window
  // colour; the first ink must start at x = 82 or later, two pixels into the cell.
  for (int Y = 40; Y < 60 && FirstInk < 0; ++Y)
    for (int X = 80; X < 90; ++X)
      if (BitmapPixel(B.get(), X, Y) != static_cast<TColor>(ColorToRGB(clWindow))) {
        FirstInk = Y;
        EXPECT_GE(X, 82);
        break;
      }
  EXPECT_GE(FirstInk, Top);
  EXPECT_LT(FirstInk, Top + TH);
}

}  // namespace
