// Painting of the skinned grid: the background (a tiled skin picture, what lies under a
// transparent grid, or a wallpaper), the grid lines, and every visible cell: fixed, selected
// and focused cells from pieces of the skin's grid picture, normal cells in the skin's font,
// or the plain look in system colours when there is no usable skin record.
#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinImages.h"
#include "skin/foundation/SkinRegions.h"
#include "skin/foundation/SkinStripImages.h"
#include "skin/shell/SkinGridEditors.h"
#include "skin/shell/SkinGrids.h"

namespace {

// RW and RH measure a rectangle from its edges. NoArea is true for an empty or inverted one:
// {10,0,10,5} has width 0, so it counts as having no area.
int RW(const TRect& R) { return R.right - R.left; }
int RH(const TRect& R) { return R.bottom - R.top; }
bool NoArea(const TRect& R) { return RW(R) <= 0 || RH(R) <= 0; }

// Answers the skin's active picture at Index, or null when there is no skin data or the index is
// out of range (an index of -1 included), so callers test the picture and not the index.
TBitmap* PictureAt(TskSkinData* SD, int Index) {
  if (!SD || Index < 0 || Index >= static_cast<int>(SD->ActivePictures.size())) return nullptr;
  return SD->ActivePictures[static_cast<size_t>(Index)];
}

}  // namespace

// ----- skin record -----

void TskSkinCustomGrid::GetSkinData() {
  // The pictures are cleared before anything else, so every early return below leaves the copy
  // without pictures.
  FSkin.Picture = nullptr;
  FSkin.BGPicture = nullptr;
  TskSkinControl::GetSkinData();
  if (FIndex < 0) return;
  // The record at FIndex must be a grid record. Any other kind sets FIndex to -1, and every later
  // FIndex test then picks the plain look.
  auto* R = dynamic_cast<TskDataSkinGridControl*>(FSkinData->ControlList[static_cast<size_t>(FIndex)]);
  if (!R) {
    FIndex = -1;
    return;
  }
  FSkin.Picture = PictureAt(FSkinData, R->pictureindex);
  FSkin.fixedcellrect = R->fixedcellrect;
  FSkin.selectcellrect = R->selectcellrect;
  FSkin.focuscellrect = R->focuscellrect;
  FSkin.fixedcellleftoffset = R->fixedcellleftoffset;
  FSkin.fixedcellrightoffset = R->fixedcellrightoffset;
  FSkin.fixedcelltextrect = R->fixedcelltextrect;
  FSkin.cellleftoffset = R->cellleftoffset;
  FSkin.cellrightoffset = R->cellrightoffset;
  FSkin.celltextrect = R->celltextrect;
  FSkin.linescolor = R->linescolor;
  FSkin.bgcolor = R->bgcolor;
  FSkin.bgpictureindex = R->bgpictureindex;
  FSkin.fontname = R->fontname;
  FSkin.fontheight = R->fontheight;
  FSkin.fontstyle = R->fontstyle;
  FSkin.fontcolor = R->fontcolor;
  FSkin.selectfontcolor = R->selectfontcolor;
  FSkin.focusfontcolor = R->focusfontcolor;
  FSkin.fixedfontname = R->fixedfontname;
  FSkin.fixedfontheight = R->fixedfontheight;
  FSkin.fixedfontstyle = R->fixedfontstyle;
  FSkin.fixedfontcolor = R->fixedfontcolor;
  FSkin.cellstretcheffect = R->cellstretcheffect;
  FSkin.fixedcellstretcheffect = R->fixedcellstretcheffect;
  FSkin.showfocus = R->showfocus;
  FSkin.BGPicture = PictureAt(FSkinData, R->bgpictureindex);
  // The select and focus pieces stand in for each other: when one has no area it takes the other's
  // rectangle. When both are empty, both stay empty.
  if (NoArea(FSkin.selectcellrect)) FSkin.selectcellrect = FSkin.focuscellrect;
  if (NoArea(FSkin.focuscellrect)) FSkin.focuscellrect = FSkin.selectcellrect;
  // Without a fixed-cell piece the record is not used at all: the grid falls back to the plain
  // look, and the copy drops its pictures.
  if (NoArea(FSkin.fixedcellrect)) {
    FIndex = -1;
    FSkin.Picture = nullptr;
    FSkin.BGPicture = nullptr;
  }
}

void TskSkinCustomGrid::ChangeSkinData() {
  // GetSkinData may set FIndex to -1, so the cursor index is read only after it.
  GetSkinData();
  CursorIndex = -1;
  if (FIndex >= 0) CursorIndex = FSkinData->ControlList[static_cast<size_t>(FIndex)]->cursorindex;
  SetCursor(SkinCursor(FSkinData, CursorIndex));
  // With skin cell height on, the default row height follows the select piece's height. A piece 22
  // pixels high gives rows 22 high, and setting that height does its own relayout. In every other
  // case the grid is only repainted.
  if (FIndex >= 0 && FUseSkinCellHeight && FDefaultRowHeight != RH(FSkin.selectcellrect))
    SetDefaultRowHeight(RH(FSkin.selectcellrect));
  else
    InvalidateGrid();
}

// ----- look properties -----

void TskSkinCustomGrid::SetWallpaper(TBitmap* Value) {
  // The picture is copied into the grid's own bitmap, and null empties it. A wallpaper also turns
  // transparency on, because Paint draws the wallpaper only in its transparent branch. Clearing
  // the wallpaper leaves FTransparent as it was.
  if (Value) FWallpaper->Assign(Value);
  else FWallpaper->SetSize(0, 0);
  if (Value) FTransparent = true;
  Invalidate();
}

void TskSkinCustomGrid::SetWallpaperStretch(bool Value) {
  FWallpaperStretch = Value;
  // Stretching matters only when a wallpaper is present, so the repaint is skipped otherwise.
  if (!FWallpaper->Empty()) Invalidate();
}

void TskSkinCustomGrid::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

void TskSkinCustomGrid::SetGridLineColor(TColor Value) {
  FGridLineColor = Value;
  // Only the plain look uses this colour; PaintLines takes the skin's linescolor whenever FIndex
  // >= 0. A skinned grid therefore needs no repaint.
  if (FIndex < 0) Invalidate();
}

// ----- text rectangle -----

TRect TskSkinCustomGrid::GetTextRect(const TRect& CR, TGridDrawState State) {
  // The skin's text rectangle is relative to its piece. It is moved to the cell's origin and
  // widened by how much the cell is wider than the piece. Example: cell {100,20,180,44}, a select
  // piece 60 wide and text {4,3,56,19} give DW 20 and R {104,23,176,39}.
  if (FIndex < 0) return CR;
  const bool Fixed = (State & gdFixed) != 0;
  const TRect Pic = Fixed ? FSkin.fixedcellrect : FSkin.selectcellrect;
  const TRect Txt = Fixed ? FSkin.fixedcelltextrect : FSkin.celltextrect;
  if (NoArea(Txt)) return CR;
  const int DW = RW(CR) - RW(Pic);
  // With skin cell height on, rows already have the piece's height, so there is no vertical
  // growth. Otherwise the height difference is taken against the fixed-cell piece for both kinds
  // of cell.
  const int DH = FUseSkinCellHeight ? 0 : RH(CR) - RH(FSkin.fixedcellrect);
  TRect R;
  R.left = CR.left + Txt.left;
  R.top = CR.top + Txt.top;
  R.right = R.left + RW(Txt) + DW;
  R.bottom = R.top + RH(Txt) + DH;
  return R;
}

// ----- painting -----

void TskSkinCustomGrid::SetCanvasSkinFont(const String& Name, int Height, TFontStyles Style, TColor Color) {
  TFont* F = GetCanvas()->GetFont();
  // The charset is read from the control's own font before the canvas font gets the skin's name,
  // so the text keeps the control's charset.
  const TFontCharset Charset = GetFont()->GetCharset();
  F->SetName(Name);
  F->SetHeight(Height);
  F->SetStyle(Style);
  F->SetColor(Color);
  F->SetCharset(Charset);
}

void TskSkinCustomGrid::ApplyCharset() {
  TFont* F = GetCanvas()->GetFont();
  // When the skin carries resource string data, its charset overrides the one set just before.
  if (FSkinData && FSkinData->GetResourceStrData()) F->SetCharset(FSkinData->GetResourceStrData()->CharSet);
  else F->SetCharset(GetFont()->GetCharset());
}

// Sets the canvas font for the cell's kind, then paints the cell's background from the matching
// piece of the grid picture. DrawCell later writes the text over it.
void TskSkinCustomGrid::PrepareSkinCell(const TRect& Where, TGridDrawState State) {
  const int W = RW(Where), H = RH(Where);
  TRect Piece, TextR;
  int LeftOffset, RightOffset;
  bool Stretch;
  TCanvas* C = GetCanvas();
  if (State & gdFixed) {
    Piece = FSkin.fixedcellrect;
    LeftOffset = FSkin.fixedcellleftoffset;
    RightOffset = FSkin.fixedcellrightoffset;
    TextR = FSkin.fixedcelltextrect;
    Stretch = FSkin.fixedcellstretcheffect;
    if (FUseSkinFont) SetCanvasSkinFont(FSkin.fixedfontname, FSkin.fixedfontheight, FSkin.fixedfontstyle, FSkin.fixedfontcolor);
    else {
      C->GetFont()->Assign(GetFont());
      C->GetFont()->SetColor(FSkin.fixedfontcolor);
    }
  } else {
    // With goRowSelect, every selected non-fixed cell takes the focus piece and focus colour, not
    // only the current cell.
    const bool Focus = (State & gdFocused) || (FOptions & goRowSelect);
    Piece = Focus ? FSkin.focuscellrect : FSkin.selectcellrect;
    LeftOffset = FSkin.cellleftoffset;
    RightOffset = FSkin.cellrightoffset;
    TextR = FSkin.celltextrect;
    Stretch = FSkin.cellstretcheffect;
    const TColor FontColor = Focus ? FSkin.focusfontcolor : FSkin.selectfontcolor;
    if (FUseSkinFont) SetCanvasSkinFont(FSkin.fontname, FSkin.fontheight, FSkin.fontstyle, FontColor);
    else {
      C->GetFont()->Assign(GetFont());
      C->GetFont()->SetColor(FontColor);
    }
  }
  ApplyCharset();
  // Without a grid picture only the font is prepared; the cell keeps what is already under it.
  if (!FSkin.Picture) return;
  // A focus rectangle is drawn only when the skin asks for one and the cell has focus. Row
  // selection is excluded, because there the whole row already uses the focus piece.
  const bool FocusRect = FSkin.showfocus && (State & gdFocused) && !(FOptions & goRowSelect);
  // A cell as high as the skin's piece is painted straight onto the canvas where that gives the
  // pixels of the strip bitmap drawn there; the focus rectangle is drawn on that bitmap.
  if (FUseSkinCellHeight && !FocusRect &&
      PaintHorzSkinStrip(C, Where.left, Where.top, LeftOffset, RightOffset, FSkin.Picture, Piece, W, Stretch)) {
    // Drawing the bitmap leaves the brush colour as the background colour: so does this.
    SetBkColor(C->GetHandle(), ColorToRGB(C->GetBrush()->GetColor()));
    return;
  }
  TBitmap B;
  if (FUseSkinCellHeight) {
    BuildHorzSkinBitmap(LeftOffset, RightOffset, &B, FSkin.Picture, Piece, W, H, Stretch);
  } else {
    B.SetSize(W, H);
    // The inner rectangle is given in the piece's own coordinates. Example: a piece 60 wide,
    // offsets 5 and 5 and text rows 3..19 give {5,3,55,19}.
    const TRect Border{LeftOffset, TextR.top, RW(Piece) - RightOffset, TextR.bottom};
    BuildSkinBitmap(&B, FSkin.Picture, Piece, Border, true);
  }
  if (FocusRect) {
    // The dotted rectangle is drawn on the bitmap in the canvas font's colour, before the bitmap
    // reaches the screen.
    B.GetCanvas()->GetFont()->SetColor(C->GetFont()->GetColor());
    DrawDottedFocusRect(B.GetCanvas(), TRect{0, 0, B.GetWidth(), B.GetHeight()});
  }
  C->Draw(Where.left, Where.top, &B);
}

// Walks rows from ARow and columns from ACol until the stop coordinate or the last row or column
// is reached. Each visible cell gets its state and its background, then goes to DrawCell.
void TskSkinCustomGrid::PaintCells(const TskGridDrawInfo& DI, int ACol, int ARow, int StartX, int StartY, int StopX,
                                   int StopY, TColor Color, TGridDrawState IncludeDrawState) {
  TCanvas* C = GetCanvas();
  const TRect Clip = C->GetClipRect();
  const TGridRect Sel = GetSelection();
  const bool Focused = IsActiveControl();
  int CurRow = ARow;
  int Y = StartY;
  while (Y < StopY && CurRow < FRowCount) {
    int CurCol = ACol;
    int X = StartX;
    const int RowH = GetRowHeights(CurRow);
    while (X < StopX && CurCol < FColCount) {
      const int ColW = GetColWidths(CurCol);
      const TRect Where{X, Y, X + ColW, Y + RowH};
      // Cells outside the clip rectangle are skipped, and so are zero-width (hidden) columns. X
      // still advances past them.
      const bool Visible = ColW > 0 && Where.right > Clip.left && Where.left < Clip.right &&
                           Where.bottom > Clip.top && Where.top < Clip.bottom;
      if (Visible) {
        TGridDrawState State = IncludeDrawState;
        // The focused state goes only to the current cell, and only while the grid is the active
        // control.
        if (Focused && CurRow == FCurrent.Y && CurCol == FCurrent.X) State |= gdFocused;
        if (CurCol >= Sel.Left && CurCol <= Sel.Right && CurRow >= Sel.Top && CurRow <= Sel.Bottom)
          State |= gdSelected;
        // The current cell under an open editor is left to the editor: it gets no background and
        // no DrawCell.
        const bool Edited = (State & gdFocused) && (FOptions & goEditing) && FEditorMode && !Designing();
        if (!Edited) {
          // A background is painted here only with default drawing or at design time; otherwise
          // DrawCell paints the whole cell.
          if (FDefaultDrawing || Designing()) {
            if (FIndex < 0) {
              C->GetFont()->Assign(GetFont());
              // The plain highlight goes to selected cells. The focused one is highlighted too
              // only with goDrawFocusSelected or goRowSelect.
              const bool Highlight = (State & gdSelected) && (!(State & gdFocused) ||
                                                              (FOptions & (goDrawFocusSelected | goRowSelect)));
              if (Highlight) {
                C->GetBrush()->SetColor(clHighlight);
                C->GetFont()->SetColor(clHighlightText);
                C->FillRect(Where);
              } else if (!FTransparent || (State & gdFixed)) {
                C->GetBrush()->SetColor(Color);
                C->FillRect(Where);
                if (State & gdFixed) DrawBevelFrame(C, Where, clBtnHighlight, clBtnShadow);
              }
            } else if (State & (gdFixed | gdSelected | gdFocused)) {
              PrepareSkinCell(Where, State);
            } else {
              if (FUseSkinFont) SetCanvasSkinFont(FSkin.fontname, FSkin.fontheight, FSkin.fontstyle, FSkin.fontcolor);
              else {
                C->GetFont()->Assign(GetFont());
                C->GetFont()->SetColor(FSkin.fontcolor);
              }
              ApplyCharset();
              // A normal skinned cell is filled with bgcolor only when there is no background
              // picture and no transparency. Otherwise the background Paint laid down stays
              // visible.
              if (!FSkin.BGPicture && !FTransparent) {
                C->GetBrush()->SetColor(FSkin.bgcolor);
                C->FillRect(Where);
              }
            }
          }
          // The brush is reset to solid before DrawCell, whatever the branches above left on it.
          C->GetBrush()->SetStyle(bsSolid);
          DrawCell(CurCol, CurRow, Where, State);
          // In the plain look a per-cell dotted focus rectangle is drawn here. It is left out when
          // the editor is always shown, and with goRowSelect, where Paint draws one rectangle
          // around the selection instead.
          if (FIndex < 0 && FDefaultDrawing && !Designing() && (State & gdFocused) &&
              !((FOptions & goEditing) && (FOptions & goAlwaysShowEditor)) && !(FOptions & goRowSelect))
            DrawDottedFocusRect(C, Where);
        }
      }
      // Example: widths of 64 and a line width of 1, starting at 0, put the columns at 0, 65 and
      // 130.
      X += ColW + DI.Horz.EffectiveLineWidth;
      ++CurCol;
    }
    Y += RowH + DI.Vert.EffectiveLineWidth;
    ++CurRow;
  }
}

void TskSkinCustomGrid::PaintLines(const TskGridDrawInfo& DI) {
  // Nothing is drawn when neither axis has lines.
  if (DI.Horz.EffectiveLineWidth <= 0 && DI.Vert.EffectiveLineWidth <= 0) return;
  TColor LineColor = FIndex >= 0 ? FSkin.linescolor : FGridLineColor;
  // When the grid's colour resolves to exactly this RGB value, the lines become clGray, whether
  // the grid is skinned or not.
  if ((ColorToRGB(GetColor()) & 0xFFFFFF) == 0xC0C0C0) LineColor = clGray;
  HDC DC = GetCanvas()->GetHandle();
  // Lines of one axis in a box, each spanning the box across; all in one call.
  auto DrawAxisLines = [&](bool Vertical, const TRect& Box, int FirstCell, TColor Color) {
    // Vertical lines take their x positions from the horizontal axis. The first line sits half a
    // line width past the first cell's end. Example: box left 0, extent 64 and LW 1 give lines at
    // 64 and then 129. The walk stops past the box end plus one line, or after the last cell.
    const TskGridAxisDrawInfo& A = Vertical ? DI.Horz : DI.Vert;
    const int LW = A.EffectiveLineWidth;
    if (LW <= 0) return;
    std::vector<POINT> Points;
    std::vector<DWORD> Counts;
    const int BoxStart = Vertical ? Box.left : Box.top;
    const int BoxEnd = Vertical ? Box.right : Box.bottom;
    int Cell = FirstCell;
    int Pos = BoxStart + A.GetExtent(Cell) + LW / 2;
    while (Pos <= BoxEnd + LW && Cell < A.GridCellCount) {
      if (Vertical) {
        Points.push_back(POINT{Pos, Box.top});
        Points.push_back(POINT{Pos, Box.bottom});
      } else {
        Points.push_back(POINT{Box.left, Pos});
        Points.push_back(POINT{Box.right, Pos});
      }
      Counts.push_back(2);
      ++Cell;
      if (Cell >= A.GridCellCount) break;
      Pos += A.GetExtent(Cell) + LW;
    }
    if (Counts.empty()) return;
    HPEN Pen;
    // Wider lines use a geometric pen with flat ends, so they stop at the box edge; otherwise a
    // 1-pixel pen is used. The pen is created and deleted in each call.
    if (FGridLineWidth > 1) {
      LOGBRUSH LB{BS_SOLID, ColorToRGB(Color), 0};
      Pen = ::ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, static_cast<DWORD>(FGridLineWidth),
                           &LB, 0, nullptr);
    } else {
      Pen = ::CreatePen(PS_SOLID, 1, ColorToRGB(Color));
    }
    HGDIOBJ Old = ::SelectObject(DC, Pen);
    ::PolyPolyline(DC, Points.data(), Counts.data(), static_cast<DWORD>(Counts.size()));
    ::SelectObject(DC, Old);
    ::DeleteObject(Pen);
  };
  // Each line flag chooses between the line colour and OffColor, the area's fill colour, so
  // switched-off lines are drawn in the fill colour. Lines drawn in the line colour are drawn
  // after the off-coloured ones and cover them where they cross.
  auto DrawArea = [&](const TRect& Box, int Col, int Row, bool HorzOn, bool VertOn, TColor OffColor) {
    if (NoArea(Box)) return;
    if (HorzOn) {
      DrawAxisLines(true, Box, Col, VertOn ? LineColor : OffColor);
      DrawAxisLines(false, Box, Row, LineColor);
    } else {
      DrawAxisLines(false, Box, Row, OffColor);
      DrawAxisLines(true, Box, Col, VertOn ? LineColor : OffColor);
    }
  };
  const int HF = DI.Horz.FixedBoundary, VF = DI.Vert.FixedBoundary;
  const int HB = DI.Horz.GridBoundary, VB = DI.Vert.GridBoundary;
  const bool FH = (FOptions & goFixedHorzLine) != 0, FV = (FOptions & goFixedVertLine) != 0;
  const bool GH = (FOptions & goHorzLine) != 0, GV = (FOptions & goVertLine) != 0;
  // There are four areas: the fixed corner, the fixed rows across the scrolled columns, the fixed
  // columns down the scrolled rows, and the body. Only the body uses the non-fixed line options
  // and the grid's colour.
  DrawArea(TRect{0, 0, HF, VF}, 0, 0, FH, FV, FFixedColor);
  DrawArea(TRect{HF, 0, HB, VF}, FTopLeft.X, 0, FH, FV, FFixedColor);
  DrawArea(TRect{0, VF, HF, VB}, 0, FTopLeft.Y, FH, FV, FFixedColor);
  DrawArea(TRect{HF, VF, HB, VB}, FTopLeft.X, FTopLeft.Y, GH, GV, GetColor());
}

void TskSkinCustomGrid::Paint() {
  // A control with no width or height paints nothing.
  if (GetWidth() < 1 || GetHeight() < 1) return;
  // The record is refreshed on every paint, so the painting always reflects the skin's current
  // data.
  GetSkinData();
  TCanvas* C = GetCanvas();
  const int W = GetWidth(), H = GetHeight();
  // Background.
  if (FIndex >= 0 && FSkin.BGPicture && !FTransparent) {
    const int PW = FSkin.BGPicture->GetWidth(), PH = FSkin.BGPicture->GetHeight();
    // The loops run to W / PW inclusive, so a partial tile covers the right and bottom edges.
    // Example: W 200 and PW 64 put tiles at 0, 64, 128 and 192.
    if (PW > 0 && PH > 0)
      for (int I = 0; I <= W / PW; ++I)
        for (int J = 0; J <= H / PH; ++J) C->Draw(I * PW, J * PH, FSkin.BGPicture);
  } else if (FTransparent) {
    // Straight onto the canvas: the window's pixels stay off screen until the paint is done.
    if (FWallpaper->Empty()) {
      PaintParentBackground(this, C);
    } else if (FWallpaperStretch) {
      C->StretchDraw(TRect{0, 0, W, H}, FWallpaper);
    } else {
      const int PW = FWallpaper->GetWidth(), PH = FWallpaper->GetHeight();
      for (int I = 0; I <= W / PW; ++I)
        for (int J = 0; J <= H / PH; ++J) C->Draw(I * PW, J * PH, FWallpaper);
    }
  }
  TskGridDrawInfo DI;
  CalcDrawInfo(DI);
  // The lines go first. The cell rectangles stop short of the line gaps, so the cells do not cover
  // the lines.
  PaintLines(DI);
  const int HF = DI.Horz.FixedBoundary, VF = DI.Vert.FixedBoundary;
  // These four passes mirror the four line areas. The scrolled passes start at HF - FColOffset, so
  // a grid scrolled by pixels shifts left under the fixed columns.
  PaintCells(DI, 0, 0, 0, 0, HF, VF, FFixedColor, gdFixed);
  PaintCells(DI, FTopLeft.X, 0, HF - FColOffset, 0, DI.Horz.GridBoundary, VF, FFixedColor, gdFixed);
  PaintCells(DI, 0, FTopLeft.Y, 0, VF, HF, DI.Vert.GridBoundary, FFixedColor, gdFixed);
  PaintCells(DI, FTopLeft.X, FTopLeft.Y, HF - FColOffset, VF, DI.Horz.GridBoundary, DI.Vert.GridBoundary, GetColor(),
             0);
  // In the plain look with row selection, one dotted rectangle is drawn around the whole selected
  // box.
  if (!Designing() && (FOptions & goRowSelect) && FDefaultDrawing && Focused() && FIndex < 0) {
    const TGridRect Sel = GetSelection();
    const TRect R = BoxRect(Sel.Left, Sel.Top, Sel.Right, Sel.Bottom);
    if (!NoArea(R)) DrawDottedFocusRect(C, R);
  }
  // The space right of and below the last cell is filled with the background colour, unless a skin
  // background picture or transparency already covers it.
  if (!((FIndex >= 0 && FSkin.BGPicture) || FTransparent)) {
    C->GetBrush()->SetColor(FIndex >= 0 ? FSkin.bgcolor : GetColor());
    C->GetBrush()->SetStyle(bsSolid);
    const int HB = DI.Horz.GridBoundary, VB = DI.Vert.GridBoundary;
    if (HB < DI.Horz.GridExtent + 1) C->FillRect(TRect{HB, 0, DI.Horz.GridExtent + 1, VB});
    if (VB < DI.Vert.GridExtent) C->FillRect(TRect{0, VB, DI.Horz.GridExtent + 1, DI.Vert.GridExtent});
  }
}
