#include "core/BorderMeasure.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/MathUtils.h"

int UniformThreshold(int Length)
{
  return static_cast<int>(Round(static_cast<double>(Length) / 100 * 97));
}

namespace {

// How far a read of the preview's measurement may stray from the line's colour in each of red,
// green and blue and still count as that colour: one step of the halftone palette's colour
// cube. A compressed frame's bars carry noise and ringing near the picture's edge, which the
// palette maps to the entries next to the bar's colour; the picture differs by more.
constexpr int NoiseStep = 0x33;

// The darkest step of a colour channel that is still black: what a black bar's colour may
// reach in each of red, green and blue (in the halftone palette only 0 is this dark).
constexpr int BlackLevel = 0x20;

bool AllChannelsAtMost(TColor C, int Level)
{
  if (C == static_cast<TColor>(CLR_INVALID)) return true;  // the line just outside is border
  for (int Shift : {0, 8, 16})
    if (static_cast<int>((C >> Shift) & 0xFF) > Level) return false;
  return true;
}

// The colour a bar line may have: near black.
bool BarColour(TColor C)
{
  return AllChannelsAtMost(C, BlackLevel);
}

bool SameColour(TColor A, TColor B)
{
  return A == B;
}

// The outside read matches only another outside read.
bool NearColour(TColor A, TColor B)
{
  if (A == B) return true;
  if (A == static_cast<TColor>(CLR_INVALID) || B == static_cast<TColor>(CLR_INVALID)) return false;
  for (int Shift : {0, 8, 16}) {
    const int Difference = static_cast<int>((A >> Shift) & 0xFF) - static_cast<int>((B >> Shift) & 0xFF);
    if (Difference > NoiseStep || Difference < -NoiseStep) return false;
  }
  return true;
}

// A read of a bar line: near the line's colour and itself dark, with the noise the walk allows.
bool NearBarColour(TColor A, TColor B)
{
  return NearColour(A, B) && AllChannelsAtMost(A, NoiseStep);
}

using TColourMatch = bool (*)(TColor, TColor);

// The reads of column X (rows 0..H) that match the colour at row 1; none when that colour is
// no bar colour (a line of one bright colour is picture: sky, a colour bar, a gradient's step).
int ColumnMatches(const TPixelReader& Pixel, int X, int H, TColourMatch Match)
{
  const TColor Reference = Pixel(X, 1);
  if (!BarColour(Reference)) return 0;
  int Count = 0;
  for (int Y = 0; Y <= H; ++Y)
    if (Match(Pixel(X, Y), Reference)) ++Count;
  return Count;
}

int RowMatches(const TPixelReader& Pixel, int Y, int W, TColourMatch Match)
{
  const TColor Reference = Pixel(1, Y);
  if (!BarColour(Reference)) return 0;
  int Count = 0;
  for (int X = 0; X <= W; ++X)
    if (Match(Pixel(X, Y), Reference)) ++Count;
  return Count;
}

}  // namespace

TBorders MeasureBorders(const TPixelReader& Pixel, int W, int H)
{
  const int ColumnNeed = UniformThreshold(H);
  const int RowNeed = UniformThreshold(W);
  auto ColumnUniform = [&](int X) { return ColumnMatches(Pixel, X, H, NearBarColour) > ColumnNeed; };
  auto RowUniform = [&](int Y) { return RowMatches(Pixel, Y, W, NearBarColour) > RowNeed; };

  TBorders B;
  int X = 0;
  for (; X <= W / 2 && ColumnUniform(X); ++X) B.Left = X;
  bool AllBar = X > W / 2;
  int Right = W;
  for (X = W; X >= W / 2 && ColumnUniform(X); --X) Right = X;
  AllBar = AllBar || X < W / 2;
  B.Right = W - Right;
  // A walk that crossed the middle found no picture on that axis: a dark scene, not bars.
  if (AllBar) B.Left = B.Right = 0;
  int Y = 0;
  for (; Y <= H / 2 && RowUniform(Y); ++Y) B.Top = Y;
  AllBar = Y > H / 2;
  int Bottom = H;
  for (Y = H; Y >= H / 2 && RowUniform(Y); --Y) Bottom = Y;
  AllBar = AllBar || Y < H / 2;
  B.Bottom = H - Bottom;
  if (AllBar) B.Top = B.Bottom = 0;
  return B;
}

TBorders MeasureBordersBatch(const TPixelReader& Pixel, int W, int H)
{
  const int ColumnNeed = UniformThreshold(H);
  const int RowNeed = UniformThreshold(W);
  auto ColumnUniform = [&](int X) { return ColumnMatches(Pixel, X, H, SameColour) >= ColumnNeed; };
  auto RowUniform = [&](int Y) { return RowMatches(Pixel, Y, W, SameColour) >= RowNeed; };

  // Each walk ends on the first uniform line; one that ends on the line just outside the
  // picture (or walks past the edge) met no bar on that side, which is then not cut at all.
  TBorders B;
  int X = W / 3;
  for (; X >= 0 && !ColumnUniform(X); --X) B.Left = X + 1;
  const bool LeftBar = X >= 0;
  int Right = W;
  for (X = 2 * (W / 3); X <= W && !ColumnUniform(X); ++X) Right = X - 1;
  const bool RightBar = X < W;
  B.Right = W - Right;
  int Y = H / 3;
  for (; Y >= 0 && !RowUniform(Y); --Y) B.Top = Y + 1;
  const bool TopBar = Y >= 0;
  int Bottom = H;
  for (Y = 2 * (H / 3); Y <= H && !RowUniform(Y); ++Y) Bottom = Y - 1;
  const bool BottomBar = Y < H;
  B.Bottom = H - Bottom;
  for (auto [V, Bar] : {std::pair{&B.Left, LeftBar}, {&B.Right, RightBar}, {&B.Top, TopBar}, {&B.Bottom, BottomBar}})
    *V = !Bar ? 0 : (*V < 4 ? 4 : *V);
  return B;
}

void MarkBorders(TCanvas* Canvas, int W, int H, const TBorders& B)
{
  // Each line is a rectangle one pixel thick filled in red: the palette entry for red is looked
  // up once per line, not once per pixel. The canvas's brush is left as it was.
  constexpr TColor Red = 255;
  TBrush* Brush = Canvas->GetBrush();
  const TColor OldColor = Brush->GetColor();
  const TBrushStyle OldStyle = Brush->GetStyle();
  Brush->SetStyle(bsSolid);
  Brush->SetColor(Red);
  Canvas->FillRect(TRect{0, B.Top, W + 1, B.Top + 1});
  Canvas->FillRect(TRect{0, H - B.Bottom, W + 1, H - B.Bottom + 1});
  Canvas->FillRect(TRect{B.Left, 0, B.Left + 1, H + 1});
  Canvas->FillRect(TRect{W - B.Right, 0, W - B.Right + 1, H + 1});
  Brush->SetColor(OldColor);
  Brush->SetStyle(OldStyle);
}

TPixelReader CanvasPixelReader(TCanvas* Canvas)
{
  return [Canvas](int X, int Y) { return Canvas->GetPixels(X, Y); };
}

TPixelReader BitmapPixelReader(TBitmap* Bitmap)
{
  const TPixelFormat Format = Bitmap->GetPixelFormat();
  const int W = Bitmap->GetWidth();
  const int H = Bitmap->GetHeight();
  if ((Format != pf8bit && Format != pf24bit && Format != pf32bit) || W <= 0 || H <= 0)
    return CanvasPixelReader(Bitmap->GetCanvas());
  // The rows are read where they lie: the first row's address and the distance between rows
  // (negative for a bitmap kept bottom row first).
  const auto* Row0 = static_cast<const std::uint8_t*>(Bitmap->ScanLine(0));
  const std::ptrdiff_t Stride = H > 1 ? static_cast<const std::uint8_t*>(Bitmap->ScanLine(1)) - Row0 : 0;
  if (Format == pf8bit) {
    auto Table = std::make_shared<std::array<TColor, 256>>();
    RGBQUAD Quads[256] = {};
    const UINT Count = GetDIBColorTable(Bitmap->GetCanvas()->GetHandle(), 0, 256, Quads);
    for (UINT I = 0; I < Count && I < 256; ++I) (*Table)[I] = RGB(Quads[I].rgbRed, Quads[I].rgbGreen, Quads[I].rgbBlue);
    return [Table, Row0, Stride, W, H](int X, int Y) -> TColor {
      if (X < 0 || Y < 0 || X >= W || Y >= H) return static_cast<TColor>(CLR_INVALID);
      return (*Table)[Row0[Y * Stride + X]];
    };
  }
  const int Step = Format == pf24bit ? 3 : 4;
  return [Row0, Stride, Step, W, H](int X, int Y) -> TColor {
    if (X < 0 || Y < 0 || X >= W || Y >= H) return static_cast<TColor>(CLR_INVALID);
    const std::uint8_t* P = Row0 + Y * Stride + X * Step;
    return RGB(P[2], P[1], P[0]);
  };
}
