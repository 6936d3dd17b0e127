// Lines, shapes, fills, pixels, system colours and the classic 3-D elements, checked by pixels.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "tests/platform/gdi/GdiTestUtil.h"

namespace {

using TPixels = std::set<std::pair<int, int>>;

// The pixels that are no longer Background.
TPixels Changed(const TTestDib& D, std::uint32_t Background)
{
  // Scans every pixel row by row; the std::set keeps them ordered by X then Y, so two results
  // compare equal only when exactly the same pixels changed, whatever order they were found in.
  TPixels P;
  for (int Y = 0; Y < D.H; ++Y)
    for (int X = 0; X < D.W; ++X)
      if (D.At(X, Y) != Background)
        P.insert({X, Y});
  return P;
}

// Comparing raw At values with this constant also separates a drawn white pixel (alpha 0,
// 0x00FFFFFF) from the untouched background, which the XOR check in WidePensDCColoursAndGradients
// relies on.
constexpr std::uint32_t White = 0xFFFFFFFF; // white with alpha 255, so drawn pixels show

} // namespace

TEST(GdiDraw, LinesLeaveOutTheirLastPixel)
{
  // For {0,0}->{6,2} the six pixels step down one row every three columns and stop before x 6. The
  // zero-length line {3,3}->{3,3} paints nothing at all.
  const struct {
    POINT From, To;
    TPixels Expected;
  } Cases[] = {
      {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {{2, 5}, {2, 2}, {{2, 5}, {2, 4}, {2, 3}}},
      {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
      {{0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
      {{3, 3}, {3, 3}, {}},
  };
  for (const auto& C : Cases) {
    TTestDib Dib(8, 8);
    Dib.Fill(White);
    // The previous position is not needed, so nullptr is passed for it.
    MoveToEx(Dib.DC, C.From.x, C.From.y, nullptr);
    ASSERT_TRUE(LineTo(Dib.DC, C.To.x, C.To.y));
    EXPECT_EQ(Changed(Dib, White), C.Expected) << C.From.x << "," << C.From.y << " -> " << C.To.x << "," << C.To.y;
    for (auto [X, Y] : C.Expected)
      EXPECT_EQ(Dib.At(X, Y), 0u); // black, alpha 0
    // LineTo moves the current position to the end point even though that pixel is left unpainted.
    POINT Pos;
    GetCurrentPositionEx(Dib.DC, &Pos);
    EXPECT_EQ(Pos, C.To);
  }
}

// Level and upright lines are painted a strip at a time: the same pixels as one by one, in every
// direction, depth, mix mode and clip (one rectangle or several).
TEST(GdiDraw, LevelAndUprightLinesPaintTheirPixelsWithinTheClip)
{
  // Lines run in both directions, level and upright. {0,7}->{1,7} paints a single pixel, and the
  // zero-length {6,6}->{6,6} must paint none.
  const struct {
    POINT From, To;
  } Lines[] = {{{1, 2}, {9, 2}}, {{9, 3}, {1, 3}}, {{4, 0}, {4, 9}}, {{5, 9}, {5, 0}}, {{0, 7}, {1, 7}}, {{6, 6}, {6, 6}}};
  // The "two" clip is two separate rectangles, so a line that crosses the gap between them must be
  // split there.
  const struct {
    const char* Name;
    std::vector<RECT> Clip;  // none: the whole picture
  } Clips[] = {{"whole", {}}, {"one", {{2, 1, 7, 8}}}, {"two", {{0, 0, 3, 4}, {5, 3, 10, 10}}}};
  // Bottom-up storage reverses the order of rows in memory, so 32 bpp is run both ways up to
  // exercise row addressing. 24 and 8 bpp are run top-down only.
  const struct {
    int Bpp;
    bool TopDown;
  } Layouts[] = {{32, true}, {32, false}, {24, true}, {8, true}};
  const std::vector<RGBQUAD> Palette = {{255, 255, 255, 0}, {0, 0, 255, 0}, {0, 255, 255, 0}, {0, 0, 0, 0}};  // B,G,R
  // Every combination gets fresh pictures, so no pixel or DC state carries from one case into the
  // next.
  for (const auto& L : Layouts)
    for (int Mode : {R2_COPYPEN, R2_XORPEN})
      for (const auto& C : Clips)
        for (const auto& Line : Lines) {
          // The palette is passed only for 8 bpp; other depths get an empty vector.
          TTestDib Dib(10, 10, L.Bpp, L.TopDown, L.Bpp == 8 ? Palette : std::vector<RGBQUAD>{});
          const RECT All{0, 0, 10, 10};
          FillRect(Dib.DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
          // Background is read back through GetPixel rather than taken from a constant. That keeps
          // it in the same COLORREF form as every later read, at any depth.
          const COLORREF Background = GetPixel(Dib.DC, 0, 0);
          // The colour the mode gives a pixel, as a diagonal line (one pixel at a time) paints it.
          COLORREF Drawn;
          {
            // Drawn is measured on a separate probe rather than computed, so the test need not
            // know how each depth and mode turns red over white into a stored colour. Only the
            // diagonal's first pixel (0,0) is read.
            TTestDib Probe(3, 3, L.Bpp, L.TopDown, L.Bpp == 8 ? Palette : std::vector<RGBQUAD>{});
            FillRect(Probe.DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            HPEN Pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
            HGDIOBJ Old = SelectObject(Probe.DC, Pen);
            SetROP2(Probe.DC, Mode);
            MoveToEx(Probe.DC, 0, 0, nullptr);
            LineTo(Probe.DC, 2, 2);
            SelectObject(Probe.DC, Old);
            DeleteObject(Pen);
            Drawn = GetPixel(Probe.DC, 0, 0);
            // If the mode left white unchanged, painted pixels would look like background and the
            // Got/Expected comparison would prove nothing.
            ASSERT_NE(Drawn, Background);
          }
          // Builds the union of the clip rectangles. The first becomes the region; later ones are
          // ORed into it and then freed, since CombineRgn writes into Region. With no rectangles
          // Region stays null, and selecting null means no clip.
          HRGN Region = nullptr;
          for (const RECT& R : C.Clip) {
            HRGN Part = CreateRectRgn(R.left, R.top, R.right, R.bottom);
            if (!Region) {
              Region = Part;
            } else {
              CombineRgn(Region, Region, Part, RGN_OR);
              DeleteObject(Part);
            }
          }
          SelectClipRgn(Dib.DC, Region);
          HPEN Pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
          HGDIOBJ Old = SelectObject(Dib.DC, Pen);
          SetROP2(Dib.DC, Mode);
          MoveToEx(Dib.DC, Line.From.x, Line.From.y, nullptr);
          ASSERT_TRUE(LineTo(Dib.DC, Line.To.x, Line.To.y));
          SelectObject(Dib.DC, Old);
          DeleteObject(Pen);
          SelectClipRgn(Dib.DC, nullptr);  // pixels outside a clip read as invalid
          // The region is deleted only after it has been deselected from the DC.
          if (Region) DeleteObject(Region);
          // What the line covers: from its start towards its end, the end left out.
          TPixels Expected;
          // Sx and Sy are the sign of travel on each axis, and for level or upright lines one of
          // them is 0. For {9,3}->{1,3}, Sx is -1 and the loop collects x 9 down to 2, eight
          // pixels, stopping before x 1.
          const int Sx = Line.To.x > Line.From.x ? 1 : Line.To.x < Line.From.x ? -1 : 0;
          const int Sy = Line.To.y > Line.From.y ? 1 : Line.To.y < Line.From.y ? -1 : 0;
          for (POINT P = Line.From; P.x != Line.To.x || P.y != Line.To.y; P.x += Sx, P.y += Sy) {
            bool In = C.Clip.empty();
            // PtInRect excludes the right and bottom edges, as clip rectangles do. An empty clip
            // list means every pixel counts.
            for (const RECT& R : C.Clip) In = In || PtInRect(&R, P);
            if (In) Expected.insert({P.x, P.y});
          }
          TPixels Got;
          for (int Y = 0; Y < 10; ++Y)
            for (int X = 0; X < 10; ++X) {
              const COLORREF Colour = GetPixel(Dib.DC, X, Y);
              // Pixels equal to Background count as untouched. Every other pixel must be in
              // Expected and carry exactly the probe's colour.
              if (Colour == Background) continue;
              Got.insert({X, Y});
              EXPECT_EQ(Colour, Drawn) << X << "," << Y;
            }
          EXPECT_EQ(Got, Expected) << L.Bpp << " bpp " << (L.TopDown ? "top-down" : "bottom-up") << ", mode " << Mode
                                   << ", clip " << C.Name << ": " << Line.From.x << "," << Line.From.y << " -> "
                                   << Line.To.x << "," << Line.To.y;
        }
}

TEST(GdiDraw, MixModesOfPens)
{
  // Pen 0xCC and destination 0xAA in every channel: each result byte repeats the mode's
  // four-entry truth table (R2_xxx - 1) in both nibbles.
  for (int Mode = R2_BLACK; Mode <= R2_WHITE; ++Mode) {
    TTestDib Dib(1, 1);
    // The top byte is 0 here, and the expected values below have no top byte either.
    Dib.At(0, 0) = 0x00AAAAAA;
    HPEN Pen = CreatePen(PS_SOLID, 1, RGB(0xCC, 0xCC, 0xCC));
    HGDIOBJ Old = SelectObject(Dib.DC, Pen);
    SetROP2(Dib.DC, Mode);
    MoveToEx(Dib.DC, 0, 0, nullptr);
    // On a 1x1 picture only pixel (0,0) is in range, and it is the line's first pixel.
    LineTo(Dib.DC, 1, 0);
    // Worked: R2_XORPEN is 7, so the expected value is 6 * 0x111111 = 0x666666, which is 0xCC XOR
    // 0xAA. R2_COPYPEN is 13, giving 0xCCCCCC, the pen itself.
    EXPECT_EQ(Dib.At(0, 0), static_cast<std::uint32_t>(Mode - 1) * 0x111111u) << "R2 mode " << Mode;
    SelectObject(Dib.DC, Old);
    DeleteObject(Pen);
  }
}

TEST(GdiDraw, DashStylesAndBackgroundMode)
{
  // Draw takes ownership of the pen and deselects and deletes it before returning. Each pixel
  // becomes '#' for black, 'b' for the blue background colour and '.' otherwise. Drawing to x 12
  // covers all twelve pixels because the end point is left out.
  auto Draw = [](HPEN Pen, int BkMode) {
    auto Dib = std::make_unique<TTestDib>(12, 1);
    Dib->Fill(White);
    SetBkMode(Dib->DC, BkMode);
    SetBkColor(Dib->DC, RGB(0, 0, 255));
    HGDIOBJ Old = SelectObject(Dib->DC, Pen);
    MoveToEx(Dib->DC, 0, 0, nullptr);
    LineTo(Dib->DC, 12, 0);
    SelectObject(Dib->DC, Old);
    DeleteObject(Pen);
    std::string S;
    for (int X = 0; X < 12; ++X)
      S += Dib->At(X, 0) == 0 ? '#' : Dib->At(X, 0) == Px(RGB(0, 0, 255)) ? 'b' : '.';
    return S;
  };
  // PS_DOT gives runs of three here. TRANSPARENT leaves the gaps white, while OPAQUE paints them
  // in the background colour, as the next case shows.
  EXPECT_EQ(Draw(CreatePen(PS_DOT, 1, 0), TRANSPARENT), "###...###...");
  EXPECT_EQ(Draw(CreatePen(PS_DOT, 1, 0), OPAQUE), "###bbb###bbb");
  EXPECT_EQ(Draw(CreatePen(PS_DASHDOT, 1, 0), TRANSPARENT), "#########...");
  LOGBRUSH Black{BS_SOLID, 0, 0};
  // PS_ALTERNATE sets every other pixel, starting with the first.
  EXPECT_EQ(Draw(ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &Black, 0, nullptr), TRANSPARENT), "#.#.#.#.#.#.");
  const DWORD User[2] = {2, 1};
  // The user style {2, 1} means two pixels on and one off, repeated.
  EXPECT_EQ(Draw(ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &Black, 2, User), TRANSPARENT), "##.##.##.##.");
  // A null pen draws nothing even with an opaque background, so no gap is painted blue.
  EXPECT_EQ(Draw(CreatePen(PS_NULL, 1, 0), OPAQUE), "............");
  // A wide geometric dotted pen makes dots as long as it is wide (flat caps: no overhang).
  EXPECT_EQ(Draw(ExtCreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_FLAT, 2, &Black, 0, nullptr), TRANSPARENT),
            "##..##..##..");
  // Geometric wide pens need PS_GEOMETRIC; a cosmetic pen must be 1 wide.
  EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &Black, 0, nullptr), nullptr);
}

TEST(GdiDraw, RectangleOutlineInsideAndNullPenQuirk)
{
  TTestDib Dib(8, 6);
  HBRUSH Red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ OldBrush = SelectObject(Dib.DC, Red);
  Dib.Fill(White);
  // The outline covers x 1 to 4 and y 1 to 3, since right and bottom are exclusive. That leaves
  // only the two pixels inside for the red fill.
  ASSERT_TRUE(Rectangle(Dib.DC, 1, 1, 5, 4));
  const char* Expected[6] = {"........", ".####...", ".#rr#...", ".####...", "........", "........"};
  for (int Y = 0; Y < 6; ++Y)
    for (int X = 0; X < 8; ++X) {
      char E = Expected[Y][X];
      // '#' is black with alpha 0, 'r' is the brush colour and '.' is the untouched white.
      std::uint32_t Want = E == '#' ? 0u : E == 'r' ? Px(RGB(255, 0, 0)) : White;
      EXPECT_EQ(Dib.At(X, Y), Want) << X << "," << Y;
    }
  // Without a pen the filled area is one pixel narrower and shorter.
  Dib.Fill(White);
  HGDIOBJ OldPen = SelectObject(Dib.DC, GetStockObject(NULL_PEN));
  // Worked: the fill now stops at x 3 and y 2, one short of the outline's far edges at x 4 and y
  // 3.
  Rectangle(Dib.DC, 1, 1, 5, 4);
  TPixels Filled = Changed(Dib, White);
  EXPECT_EQ(Filled, (TPixels{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
  // A wide inside-frame pen stays inside the rectangle.
  Dib.Fill(White);
  HPEN Wide = CreatePen(PS_INSIDEFRAME, 2, RGB(0, 0, 0));
  SelectObject(Dib.DC, Wide);
  // Worked: the rectangle 1,1-7,6 holds 6x5 = 30 pixels. The 2-wide frame covers all of them
  // except x 3-4 on row 3, which stay red. So exactly those 30 change, bounded by (1,1) and (6,5)
  // in set order.
  Rectangle(Dib.DC, 1, 1, 7, 6);
  TPixels Drawn = Changed(Dib, White);
  EXPECT_EQ(Drawn.size(), 30u);
  EXPECT_EQ(*Drawn.begin(), std::make_pair(1, 1));
  EXPECT_EQ(*Drawn.rbegin(), std::make_pair(6, 5));
  EXPECT_EQ(Dib.At(3, 3), Px(RGB(255, 0, 0)));
  EXPECT_EQ(Dib.At(2, 2), 0u);
  // OldPen was saved before NULL_PEN was selected. Restoring it brings back the DC's original pen
  // and deselects Wide before Wide is deleted.
  SelectObject(Dib.DC, OldPen);
  SelectObject(Dib.DC, OldBrush);
  DeleteObject(Wide);
  DeleteObject(Red);
}

// A solid fill paints exactly the rectangle's pixels within the clip, on every depth (rows of
// 24- and 32-bpp pictures are filled whole, indexed ones pixel by pixel).
TEST(GdiDraw, SolidFillsPaintTheRectangleWithinTheClipOnEveryDepth)
{
  // The second fill reaches past the left and bottom of the picture, and the third is a single
  // column. Clipping to the picture and one-pixel strips are both exercised.
  const RECT Fills[] = {{1, 1, 9, 9}, {-3, 4, 4, 20}, {6, 0, 7, 10}};
  // The two clip rectangles meet at y 6 without overlapping. A pixel is expected green only when
  // it lies in the fill and in one of them.
  const std::vector<RECT> Clip = {{0, 0, 5, 6}, {3, 6, 10, 9}};
  const std::vector<RGBQUAD> Palette = {{255, 255, 255, 0}, {0, 128, 0, 0}, {0, 0, 0, 0}};  // B,G,R
  for (int Bpp : {32, 24, 8})
    for (const RECT& F : Fills) {
      TTestDib Dib(10, 10, Bpp, true, Bpp == 8 ? Palette : std::vector<RGBQUAD>{});
      const RECT All{0, 0, 10, 10};
      FillRect(Dib.DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      HRGN Region = CreateRectRgn(Clip[0].left, Clip[0].top, Clip[0].right, Clip[0].bottom);
      HRGN Second = CreateRectRgn(Clip[1].left, Clip[1].top, Clip[1].right, Clip[1].bottom);
      CombineRgn(Region, Region, Second, RGN_OR);
      SelectClipRgn(Dib.DC, Region);
      HBRUSH Green = CreateSolidBrush(RGB(0, 128, 0));
      ASSERT_TRUE(FillRect(Dib.DC, &F, Green));
      // The clip is removed before reading back, and the regions are deleted once they are no
      // longer selected.
      SelectClipRgn(Dib.DC, nullptr);
      DeleteObject(Green);
      DeleteObject(Second);
      DeleteObject(Region);
      for (int Y = 0; Y < 10; ++Y)
        for (int X = 0; X < 10; ++X) {
          const POINT P{X, Y};
          const bool In = PtInRect(&F, P) && (PtInRect(&Clip[0], P) || PtInRect(&Clip[1], P));
          // GetPixel returns a COLORREF at every depth, so one expectation serves 32, 24 and 8
          // bpp. The palette holds both the white and the green, so the 8-bpp case can store them.
          EXPECT_EQ(GetPixel(Dib.DC, X, Y), In ? RGB(0, 128, 0) : RGB(255, 255, 255))
              << Bpp << " bpp, fill " << F.left << "," << F.top << "," << F.right << "," << F.bottom << " at " << X << ","
              << Y;
        }
    }
}

TEST(GdiDraw, FillRectFrameRectInvertRect)
{
  TTestDib Dib(6, 4);
  Dib.Fill(White);
  SetROP2(Dib.DC, R2_XORPEN); // fills ignore the mix mode
  RECT R{1, 1, 4, 3};
  // The brush argument is a system colour index plus one, which FillRect accepts in place of a
  // handle. 212,208,200 is the button face listed in SystemColoursAndTheirBrushes.
  ASSERT_TRUE(FillRect(Dib.DC, &R, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)));
  EXPECT_EQ(Changed(Dib, White), (TPixels{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
  EXPECT_EQ(Dib.At(1, 1), Px(RGB(212, 208, 200))); // alpha 0 on drawn pixels
  // With left greater than right and top greater than bottom, the rectangle is empty. Nothing is
  // drawn, so (2,2) keeps the button face.
  RECT Inverted{4, 3, 1, 1};
  FillRect(Dib.DC, &Inverted, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Dib.At(2, 2), Px(RGB(212, 208, 200)));
  // An unknown brush handle makes FillRect fail.
  EXPECT_FALSE(FillRect(Dib.DC, &R, reinterpret_cast<HBRUSH>(0x9999)));

  Dib.Fill(White);
  RECT Frame{0, 0, 4, 4};
  FrameRect(Dib.DC, &Frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // A 4x4 frame one pixel thick is 16 - 2x2 = 12 pixels, and the inner 2x2 stays white.
  EXPECT_EQ(Changed(Dib, White).size(), 12u);
  EXPECT_EQ(Dib.At(1, 1), White);

  Dib.Fill(Px(RGB(10, 20, 30)));
  InvertRect(Dib.DC, &R);
  // Each channel is inverted: 255-10 = 245, 255-20 = 235, 255-30 = 225. The second inversion
  // restores the original.
  EXPECT_EQ(Dib.At(1, 1), Px(RGB(245, 235, 225)));
  InvertRect(Dib.DC, &R);
  EXPECT_EQ(Dib.At(1, 1), Px(RGB(10, 20, 30)));
}

TEST(GdiDraw, EllipseIsSymmetricAndFilled)
{
  for (auto Size : {std::pair{9, 7}, std::pair{10, 10}, std::pair{3, 12}}) {
    auto [W, H] = Size;
    // A one-pixel margin surrounds the ellipse's box, so any overshoot past the box would show.
    TTestDib Dib(W + 2, H + 2);
    Dib.Fill(White);
    HBRUSH Red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ Old = SelectObject(Dib.DC, Red);
    Ellipse(Dib.DC, 1, 1, 1 + W, 1 + H);
    TPixels P = Changed(Dib, White);
    int MinX = 99, MaxX = -1, MinY = 99, MaxY = -1;
    for (auto [X, Y] : P) {
      MinX = std::min(MinX, X), MaxX = std::max(MaxX, X), MinY = std::min(MinY, Y), MaxY = std::max(MaxY, Y);
      // The mirror of X across the box is W+1-X (for W 9, column 1 pairs with 9), and likewise
      // H+1-Y. Every changed pixel needs both mirrors.
      EXPECT_TRUE(P.count({W + 1 - X, Y}) && P.count({X, H + 1 - Y})) << "asymmetric at " << X << "," << Y;
    }
    // Together these require the painted pixels to reach exactly the box 1..W by 1..H, with right
    // and bottom exclusive.
    EXPECT_EQ(MinX, 1);
    EXPECT_EQ(MaxX, W);
    EXPECT_EQ(MinY, 1);
    EXPECT_EQ(MaxY, H);
    // The 3-wide ellipse is too narrow for a centre check, so the check is made only when both
    // sides exceed 4.
    if (W > 4 && H > 4) {
      EXPECT_EQ(Dib.At(1 + W / 2, 1 + H / 2), Px(RGB(255, 0, 0)));
    }
    SelectObject(Dib.DC, Old);
    DeleteObject(Red);
  }
}

TEST(GdiDraw, PolygonFillModes)
{
  // A pentagram: the centre is covered twice, inside for WINDING and outside for ALTERNATE.
  const POINT Star[5] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  for (int Mode : {ALTERNATE, WINDING}) {
    TTestDib Dib(21, 21);
    Dib.Fill(White);
    // With a null pen, only the fill decides which pixels turn black.
    SelectObject(Dib.DC, GetStockObject(NULL_PEN));
    SelectObject(Dib.DC, GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(Dib.DC, Mode);
    ASSERT_TRUE(Polygon(Dib.DC, Star, 5));
    // One check covers both modes: black under WINDING, untouched under ALTERNATE.
    EXPECT_EQ(Dib.At(10, 10) == 0, Mode == WINDING) << Mode;
    EXPECT_EQ(Dib.At(10, 3), 0u); // a tip is always inside
    EXPECT_EQ(Dib.At(1, 18), White);
  }
  TTestDib Dib(4, 4);
  // A count of 1 gives no shape, and Polygon fails.
  EXPECT_FALSE(Polygon(Dib.DC, Star, 1));
}

TEST(GdiDraw, PixelsAndFloodFill)
{
  TTestDib Dib(6, 6);
  Dib.Fill(White);
  // x 6 is one past the right edge of a 6-wide picture, so both calls fail with CLR_INVALID.
  EXPECT_EQ(SetPixel(Dib.DC, 6, 0, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(Dib.DC, -1, 0), CLR_INVALID);
  // SetPixel returns the colour actually set, which at 32 bpp is the exact colour asked for.
  EXPECT_EQ(SetPixel(Dib.DC, 0, 0, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(Dib.DC, 0, 0), RGB(1, 2, 3));
  // A black frame (1,1)-(5,5); filling inside stops at it.
  Dib.Fill(0x00FFFFFF);
  RECT Frame{1, 1, 5, 5};
  // The frame is the ring x 1-4, y 1-4, painted black. The inside, x and y 2-3, stays white.
  FrameRect(Dib.DC, &Frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HBRUSH Red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ Old = SelectObject(Dib.DC, Red);
  // The fill spreads from (2,2) until it meets the black border colour, so only the four inside
  // pixels turn red.
  ASSERT_TRUE(FloodFill(Dib.DC, 2, 2, RGB(0, 0, 0)));
  EXPECT_EQ(Dib.At(2, 2), Px(RGB(255, 0, 0)));
  EXPECT_EQ(Dib.At(3, 3), Px(RGB(255, 0, 0)));
  EXPECT_EQ(Dib.At(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(Dib.At(1, 1), 0u);
  // Starting on a pixel of the border colour leaves nothing to fill, so the call fails.
  EXPECT_FALSE(FloodFill(Dib.DC, 1, 1, RGB(0, 0, 0))); // starts on the border colour
  // Surface mode: replace the white outside.
  SelectObject(Dib.DC, GetStockObject(BLACK_BRUSH));
  // FLOODFILLSURFACE fills while pixels match the given colour. The white outside ring, reached
  // from (0,0), turns black. The red inside is left alone because it is not white.
  ASSERT_TRUE(ExtFloodFill(Dib.DC, 0, 0, RGB(255, 255, 255), FLOODFILLSURFACE));
  EXPECT_EQ(Dib.At(5, 5), 0u);
  EXPECT_EQ(Dib.At(2, 2), Px(RGB(255, 0, 0)));
  SelectObject(Dib.DC, Old);
  DeleteObject(Red);
}

TEST(GdiDraw, HatchBrushGapsFollowBackgroundMode)
{
  // One hatch brush serves both passes. It is deleted once after the loop, when it is no longer
  // selected.
  HBRUSH Hatch = CreateHatchBrush(HS_VERTICAL, RGB(0, 0, 0));
  for (int Mode : {OPAQUE, TRANSPARENT}) {
    TTestDib Dib(8, 1);
    Dib.Fill(White);
    SetBkColor(Dib.DC, RGB(0, 255, 0));
    SetBkMode(Dib.DC, Mode);
    HGDIOBJ Old = SelectObject(Dib.DC, Hatch);
    SelectObject(Dib.DC, GetStockObject(NULL_PEN));
    // With the null pen the fill stops one pixel short on the right and bottom, so 0,0-9,2 covers
    // exactly the 8x1 picture.
    Rectangle(Dib.DC, 0, 0, 9, 2);
    int Lines = 0, Gaps = 0;
    for (int X = 0; X < 8; ++X) {
      Lines += Dib.At(X, 0) == 0;
      Gaps += Dib.At(X, 0) == (Mode == OPAQUE ? Px(RGB(0, 255, 0)) : White);
    }
    // HS_VERTICAL puts one line in eight columns. The other seven are the green background colour
    // when OPAQUE and untouched white when TRANSPARENT.
    EXPECT_EQ(Lines, 1) << Mode;
    EXPECT_EQ(Gaps, 7) << Mode;
    SelectObject(Dib.DC, Old);
  }
  DeleteObject(Hatch);
}

TEST(GdiDraw, SystemColoursAndTheirBrushes)
{
  const struct {
    int Index;
    COLORREF Color;
  } Classic[] = {{COLOR_BTNFACE, RGB(212, 208, 200)},   {COLOR_BTNSHADOW, RGB(128, 128, 128)},
                 {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_3DDKSHADOW, RGB(64, 64, 64)},
                 {COLOR_3DLIGHT, RGB(212, 208, 200)},   {COLOR_WINDOW, RGB(255, 255, 255)},
                 {COLOR_WINDOWTEXT, RGB(0, 0, 0)},      {COLOR_HIGHLIGHT, RGB(10, 36, 106)},
                 {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)}, {COLOR_INFOBK, RGB(255, 255, 225)},
                 {COLOR_APPWORKSPACE, RGB(128, 128, 128)}, {COLOR_ACTIVECAPTION, RGB(10, 36, 106)},
                 {COLOR_GRAYTEXT, RGB(128, 128, 128)}};
  // Each colour's brush must report the same colour through the LOGBRUSH that GetObject fills.
  for (auto C : Classic) {
    EXPECT_EQ(GetSysColor(C.Index), C.Color) << C.Index;
    LOGBRUSH B;
    ASSERT_EQ(GetObject(GetSysColorBrush(C.Index), sizeof(B), &B), static_cast<int>(sizeof(B)));
    EXPECT_EQ(B.lbColor, C.Color);
  }
  // COLOR_ENDCOLORS lies past the last index, so there is no brush for it.
  EXPECT_EQ(GetSysColorBrush(COLOR_ENDCOLORS), nullptr);
  // DeleteObject reports success, but the brush is fetched again below and still paints.
  EXPECT_TRUE(DeleteObject(GetSysColorBrush(COLOR_WINDOW))); // stock: stays
  INT Element = COLOR_WINDOW;
  COLORREF Pink = RGB(255, 200, 200);
  // SetSysColors changes the colour the COLOR_WINDOW brush paints, as the 1x1 fill below checks.
  ASSERT_TRUE(SetSysColors(1, &Element, &Pink));
  TTestDib Dib(1, 1);
  RECT R{0, 0, 1, 1};
  FillRect(Dib.DC, &R, GetSysColorBrush(COLOR_WINDOW));
  EXPECT_EQ(Dib.At(0, 0), Px(Pink));
  COLORREF Back = RGB(255, 255, 255);
  // Restoring white keeps tests that run later from seeing pink as COLOR_WINDOW.
  SetSysColors(1, &Element, &Back);
}

TEST(GdiDraw, DrawEdgeUsesTheClassicColours)
{
  const COLORREF Face = RGB(212, 208, 200), Shadow = RGB(128, 128, 128), Light = RGB(255, 255, 255),
                 Dark = RGB(64, 64, 64), Light3D = RGB(212, 208, 200), Frame = RGB(0, 0, 0);
  const struct {
    UINT Edge, Flags;
    const char* Name;
    COLORREF OuterTL, OuterBR, InnerTL, InnerBR;
  } Cases[] = {
      {EDGE_RAISED, BF_RECT, "raised", Light3D, Dark, Light, Shadow},
      {EDGE_SUNKEN, BF_RECT, "sunken", Shadow, Light, Dark, Light3D},
      {EDGE_ETCHED, BF_RECT, "etched", Shadow, Light, Light, Shadow},
      {EDGE_BUMP, BF_RECT, "bump", Light3D, Dark, Dark, Light3D},
      {EDGE_RAISED, BF_RECT | BF_SOFT, "raised soft", Light, Dark, Light3D, Shadow},
      {EDGE_SUNKEN, BF_RECT | BF_SOFT, "sunken soft", Dark, Light, Shadow, Light3D},
      {EDGE_SUNKEN, BF_RECT | BF_FLAT, "flat", Shadow, Shadow, Face, Face},
      {EDGE_SUNKEN, BF_RECT | BF_MONO, "mono", Frame, Frame, RGB(255, 255, 255), RGB(255, 255, 255)},
  };
  for (const auto& C : Cases) {
    TTestDib Dib(8, 6);
    // 0x12345678 matches none of the expected colours, so a pixel left untouched shows up as a
    // mismatch.
    Dib.Fill(0x12345678);
    RECT R{0, 0, 8, 6};
    // BF_MIDDLE also fills the interior, which is checked at (3,3).
    ASSERT_TRUE(DrawEdge(Dib.DC, &R, C.Edge, C.Flags | BF_MIDDLE));
    // (0,0) and (0,3) lie on the outer ring's top and left sides, and (7,5) is its bottom-right
    // corner.
    EXPECT_EQ(Dib.At(0, 0), Px(C.OuterTL)) << C.Name;
    EXPECT_EQ(Dib.At(0, 3), Px(C.OuterTL)) << C.Name;
    EXPECT_EQ(Dib.At(7, 5), Px(C.OuterBR)) << C.Name;
    // The corners between the two sides belong to the bottom-right colour.
    EXPECT_EQ(Dib.At(7, 0), Px(C.OuterBR)) << C.Name;
    EXPECT_EQ(Dib.At(0, 5), Px(C.OuterBR)) << C.Name;
    // (1,1) and (6,4) are corners of the inner ring, one pixel in.
    EXPECT_EQ(Dib.At(1, 1), Px(C.InnerTL)) << C.Name;
    EXPECT_EQ(Dib.At(6, 4), Px(C.InnerBR)) << C.Name;
    // Flat and mono borders fill the middle white instead of with the button face.
    COLORREF Middle = (C.Flags & (BF_FLAT | BF_MONO)) ? RGB(255, 255, 255) : Face;
    EXPECT_EQ(Dib.At(3, 3), Px(Middle)) << C.Name;
  }
  // Only the flagged sides, and BF_ADJUST moves them in by the rings drawn.
  TTestDib Dib(8, 6);
  Dib.Fill(0x12345678);
  RECT R{0, 0, 8, 6};
  // Worked: one ring is drawn on the left and bottom. BF_ADJUST moves left from 0 to 1 and bottom
  // from 6 to 5, and top and right stay as they were.
  DrawEdge(Dib.DC, &R, BDR_RAISEDOUTER, BF_LEFT | BF_BOTTOM | BF_ADJUST);
  EXPECT_EQ(R, Rect(1, 0, 8, 5));
  // Top and right are not flagged, so (7,0) keeps the fill value.
  EXPECT_EQ(Dib.At(7, 0), 0x12345678u);
  EXPECT_EQ(Dib.At(0, 0), Px(Light3D));
  EXPECT_EQ(Dib.At(7, 5), Px(Dark));
}

TEST(GdiDraw, FocusRectangleIsItsOwnInverse)
{
  TTestDib Dib(6, 5);
  Dib.Fill(0x00FFFFFF);
  RECT R{0, 0, 6, 5};
  ASSERT_TRUE(DrawFocusRect(Dib.DC, &R));
  // Every other pixel of the border, none inside.
  std::string Top, Left;
  // Both strings are built from the drawn picture before the second call undoes it.
  for (int X = 0; X < 6; ++X)
    Top += Dib.At(X, 0) == 0 ? '#' : '.';
  for (int Y = 0; Y < 5; ++Y)
    Left += Dib.At(0, Y) == 0 ? '#' : '.';
  EXPECT_EQ(Top, "#.#.#.");
  EXPECT_EQ(Left, "#.#.#");
  EXPECT_EQ(Dib.At(2, 2), 0x00FFFFFFu);
  // Drawing the same focus rectangle again restores every pixel, so nothing differs from the fill.
  DrawFocusRect(Dib.DC, &R);
  EXPECT_TRUE(Changed(Dib, 0x00FFFFFF).empty());
}

TEST(GdiDraw, FrameControlsInTheClassicLook)
{
  TTestDib Dib(13, 13);
  RECT R{0, 0, 13, 13};
  ASSERT_TRUE(DrawFrameControl(Dib.DC, &R, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
  EXPECT_EQ(Dib.At(0, 0), Px(RGB(128, 128, 128))); // sunken outer
  EXPECT_EQ(Dib.At(1, 1), Px(RGB(64, 64, 64)));    // sunken inner
  EXPECT_EQ(Dib.At(12, 12), Px(RGB(255, 255, 255)));
  // Only the 9x9 area from 2 to 10, inside both edge rings, is counted.
  int Marks = 0, Window = 0;
  for (int Y = 2; Y < 11; ++Y)
    for (int X = 2; X < 11; ++X) {
      Marks += Dib.At(X, Y) == 0;
      Window += Dib.At(X, Y) == 0x00FFFFFF;
    }
  EXPECT_EQ(Marks, 21); // seven columns of three
  // 9x9 = 81, so every pixel inside is either mark black or window white.
  EXPECT_EQ(Marks + Window, 81);
  // R is reset before each call so each control gets the full 13x13 box, whatever the previous
  // call left in it.
  R = RECT{0, 0, 13, 13};
  DrawFrameControl(Dib.DC, &R, DFC_BUTTON, DFCS_BUTTONPUSH);
  EXPECT_EQ(Dib.At(0, 0), Px(RGB(255, 255, 255))); // raised soft
  EXPECT_EQ(Dib.At(12, 12), Px(RGB(64, 64, 64)));
  // The centre of a push button is the button face.
  EXPECT_EQ(Dib.At(6, 6), Px(RGB(212, 208, 200)));
  R = RECT{0, 0, 13, 13};
  DrawFrameControl(Dib.DC, &R, DFC_CAPTION, DFCS_CAPTIONCLOSE);
  EXPECT_EQ(Dib.At(6, 6), 0u); // the cross runs through the middle
  R = RECT{0, 0, 13, 13};
  DrawFrameControl(Dib.DC, &R, DFC_SCROLL, DFCS_SCROLLUP);
  int Arrow = 0;
  for (int Y = 0; Y < 13; ++Y)
    for (int X = 0; X < 13; ++X)
      Arrow += Dib.At(X, Y) == 0;
  EXPECT_EQ(Arrow, 9); // rows of 1, 3 and 5 pixels (a 16-pixel button gets 7 x 4)
  // Type 99 is not a DFC_ value, so the call fails.
  EXPECT_FALSE(DrawFrameControl(Dib.DC, &R, 99, 0));
}

TEST(GdiDraw, WidePensDCColoursAndGradients)
{
  TTestDib Dib(12, 9);
  Dib.Fill(White);
  HPEN Wide = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  HGDIOBJ Old = SelectObject(Dib.DC, Wide);
  SetROP2(Dib.DC, R2_XORPEN); // each pixel of a wide line is touched once
  MoveToEx(Dib.DC, 2, 4, nullptr);
  LineTo(Dib.DC, 9, 4);
  // Three rows thick, both ends included (round caps reach one pixel beyond).
  for (int X = 2; X <= 9; ++X)
    for (int Y = 3; Y <= 5; ++Y)
      EXPECT_EQ(Dib.At(X, Y), 0x00FFFFFFu ^ 0u) << X << "," << Y; // white XOR black pen = white, alpha 0
  // Rows 2 and 6 stay untouched, so the pen is exactly three rows thick.
  EXPECT_EQ(Dib.At(5, 2), White);
  EXPECT_EQ(Dib.At(5, 6), White);
  SetROP2(Dib.DC, R2_COPYPEN);
  SelectObject(Dib.DC, Old);
  DeleteObject(Wide);

  // DC_PEN and DC_BRUSH draw in the DC's own colours.
  Dib.Fill(White);
  SelectObject(Dib.DC, GetStockObject(DC_PEN));
  SelectObject(Dib.DC, GetStockObject(DC_BRUSH));
  // Each setter returns the previous DC colour: black for the pen, white for the brush.
  EXPECT_EQ(SetDCPenColor(Dib.DC, RGB(0, 0, 255)), RGB(0, 0, 0));
  EXPECT_EQ(SetDCBrushColor(Dib.DC, RGB(0, 255, 0)), RGB(255, 255, 255));
  // The outline at (0,0) takes the pen colour, and the inside at (1,1) takes the brush colour.
  Rectangle(Dib.DC, 0, 0, 4, 4);
  EXPECT_EQ(Dib.At(0, 0), Px(RGB(0, 0, 255)));
  EXPECT_EQ(Dib.At(1, 1), Px(RGB(0, 255, 0)));
  // Reselecting stock objects stops the DC from drawing in its own colours.
  SelectObject(Dib.DC, GetStockObject(BLACK_PEN));
  SelectObject(Dib.DC, GetStockObject(WHITE_BRUSH));

  // A horizontal gradient: colours step evenly from left to right.
  TRIVERTEX V[2];
  // Channels are 16-bit, so 0xFF00 is full intensity. The rectangle runs from x 0 to 4 on row 0,
  // blue on the left and red on the right.
  V[0].x = 0, V[0].y = 0, V[0].Red = 0, V[0].Green = 0, V[0].Blue = 0xFF00;
  V[1].x = 4, V[1].y = 1, V[1].Red = 0xFF00, V[1].Green = 0, V[1].Blue = 0;
  GRADIENT_RECT G{0, 1};
  ASSERT_TRUE(GradientFill(Dib.DC, V, 2, &G, 1, GRADIENT_FILL_RECT_H));
  // Channel = first + (second - first) * x / width in 8.8 fixed point, high byte taken.
  const BYTE Red[4] = {0, 63, 127, 191}, Blue[4] = {255, 191, 127, 63};
  for (int X = 0; X < 4; ++X)
    EXPECT_EQ(Dib.At(X, 0), Px(RGB(Red[X], 0, Blue[X]))) << X;
  // Index 7 names a vertex beyond the two supplied, so GradientFill fails.
  G.LowerRight = 7;
  EXPECT_FALSE(GradientFill(Dib.DC, V, 2, &G, 1, GRADIENT_FILL_RECT_H));
}

TEST(GdiDraw, ArcsPiesAndChords)
{
  // Quarter of a 10x10 circle: from the right (start) counter-clockwise to the top (end).
  auto Count = [](BOOL (*Fn)(HDC, int, int, int, int, int, int, int, int), TPixels* Out) {
    TTestDib Dib(10, 10);
    Dib.Fill(White);
    SelectObject(Dib.DC, GetStockObject(BLACK_BRUSH));
    // The box is 0,0-10,10. The start radial passes through (10,5), right of the centre, and the
    // end radial through (5,0), above it. The black brush fills Pie and Chord, while Arc draws
    // only its curve.
    EXPECT_TRUE(Fn(Dib.DC, 0, 0, 10, 10, 10, 5, 5, 0));
    *Out = Changed(Dib, White);
    SelectObject(Dib.DC, GetStockObject(WHITE_BRUSH));
  };
  TPixels ArcPixels, PiePixels, ChordPixels;
  Count(Arc, &ArcPixels);
  Count(Pie, &PiePixels);
  Count(Chord, &ChordPixels);
  // Everything stays in the upper right quarter (give or take the pie's centre pixel).
  for (auto [X, Y] : PiePixels) {
    EXPECT_GE(X, 4);
    EXPECT_LE(Y, 5);
  }
  // A non-empty arc keeps the containment loop from passing with nothing to check.
  ASSERT_FALSE(ArcPixels.empty());
  for (auto P : ArcPixels)
    EXPECT_TRUE(PiePixels.count(P)); // the pie holds the arc
  // The pie is the chord's segment plus the triangle to the centre, and the chord's fill makes it
  // larger than the bare arc.
  EXPECT_GT(PiePixels.size(), ChordPixels.size()); // the chord leaves out the triangle
  EXPECT_GT(ChordPixels.size(), ArcPixels.size());
  // (7,2) lies inside the quarter, away from its edges.
  EXPECT_TRUE(PiePixels.count({7, 2}));
}

TEST(GdiDraw, FarAwayCoordinatesCostNothingAndHurtNothing)
{
  TTestDib Dib(8, 8);
  Dib.Fill(White);
  RECT Huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  // The huge rectangle is clipped to the picture, and every pixel turns black, checked at the far
  // corner.
  EXPECT_TRUE(FillRect(Dib.DC, &Huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  EXPECT_EQ(Dib.At(7, 7), 0u);
  Dib.Fill(White);
  // Both end points lie far outside the picture, but only row 4 is painted, from edge to edge.
  MoveToEx(Dib.DC, -2000000000, 4, nullptr);
  EXPECT_TRUE(LineTo(Dib.DC, 2000000000, 4));
  EXPECT_EQ(Dib.At(0, 4), 0u);
  EXPECT_EQ(Dib.At(7, 4), 0u);
  EXPECT_EQ(Dib.At(0, 3), White);
  // The same 2e9-wide box succeeds for Rectangle and fails for Ellipse.
  EXPECT_TRUE(Rectangle(Dib.DC, -1000000000, -1000000000, 1000000000, 1000000000));
  EXPECT_FALSE(Ellipse(Dib.DC, -1000000000, -1000000000, 1000000000, 1000000000));
  const POINT Far[3] = {{0, -2000000000}, {5, 2000000000}, {-5, 2000000000}};
  // Polygon draws from these far points, while building a region from them fails.
  EXPECT_TRUE(Polygon(Dib.DC, Far, 3));
  EXPECT_EQ(CreatePolygonRgn(Far, 3, ALTERNATE), nullptr);
  // An origin of INT_MAX plus a coordinate of INT_MAX gives no pixel of the picture, so SetPixel
  // reports CLR_INVALID.
  SetViewportOrgEx(Dib.DC, INT_MAX, INT_MAX, nullptr);
  EXPECT_EQ(SetPixel(Dib.DC, INT_MAX, INT_MAX, 0), CLR_INVALID);
  // A pen a billion units wide can still be selected, and a line drawn with it succeeds.
  HPEN Fat = CreatePen(PS_SOLID, 1000000000, 0);
  HGDIOBJ Old = SelectObject(Dib.DC, Fat);
  // The origin goes back to 0 before drawing, so only the pen width is extreme.
  SetViewportOrgEx(Dib.DC, 0, 0, nullptr);
  MoveToEx(Dib.DC, 0, 0, nullptr);
  EXPECT_TRUE(LineTo(Dib.DC, 1, 0));
  SelectObject(Dib.DC, Old);
  DeleteObject(Fat);
}
