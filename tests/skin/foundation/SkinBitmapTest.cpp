/*
 * Tests the skin bitmap, a 32-bit pixel buffer with alpha in the top byte and red, green and blue
 * below it. The tests cover sizing, the word-level pixel routines, alpha detection, nearest-pixel
 * stretching, and drawing onto other bitmaps, foreign DCs and DIBs. They also cover flips and
 * reflections, conversion from and to class-library pictures, PNG images and masks, the bitmap's
 * canvas and the clipboard. The helpers `Coordinates` and `Filled` build sources whose pixels are
 * known, so a drawn pixel's value names the source position it came from. Each test makes its own
 * bitmaps; only the clipboard test touches shared state, and it empties the clipboard before and
 * after.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/DisplayBackend.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Picture.h"
#include "skin/foundation/PngImage.h"
#include "skin/foundation/SkinBitmap.h"

namespace {

// A bitmap whose pixel (x, y) holds x in blue, y in green and the given alpha.
std::unique_ptr<TskBitmap> Coordinates(int W, int H, std::uint32_t Alpha = 0xFF)
{
  auto b = std::make_unique<TskBitmap>();
  b->SetSize(W, H);
  // x and y are placed unmasked in the low byte and the next byte, so both must stay below 256 or
  // x spills into the y field.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      b->SetPixel(x, y, (Alpha << 24) | (static_cast<std::uint32_t>(y) << 8) | static_cast<std::uint32_t>(x));
  return b;
}

std::unique_ptr<TskBitmap> Filled(int W, int H, std::uint32_t Value)
{
  auto b = std::make_unique<TskBitmap>();
  b->SetSize(W, H);
  // Fills W × H words from the first pixel, which relies on the rows lying back to back with a
  // stride equal to the width, as `PixelPtr` is tested to show.
  FillLongwords(b->GetBits(), W * H, Value);
  return b;
}

// Reads the row as 32-bit words, so it is only meaningful for pf32bit targets, which is what every
// caller passes.
std::uint32_t BitmapPixel(TBitmap& B, int X, int Y) { return static_cast<const std::uint32_t*>(B.ScanLine(Y))[X]; }

} // namespace

TEST(SkinBitmap, SizingTakesMagnitudesAndIgnoresZero)
{
  TskBitmap b;
  EXPECT_TRUE(b.Empty());
  // A negative size is taken by its magnitude, and the new pixels start at zero.
  b.SetSize(-10, 5);
  ASSERT_FALSE(b.Empty());
  EXPECT_EQ(10, b.GetWidth());
  EXPECT_EQ(5, b.GetHeight());
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(0u, b.GetBits()[i]);
  // Rows are stored top to bottom with a stride equal to the width: (3, 2) lies 2 × 10 + 3 = 23
  // words in.
  EXPECT_EQ(b.GetBits() + 2 * 10 + 3, b.PixelPtr(3, 2));

  b.SetPixel(1, 1, 0x12345678);
  std::uint32_t* bits = b.GetBits();
  // A zero dimension is ignored rather than emptying the bitmap.
  b.SetSize(0, 5);
  b.SetSize(10, -5); // the current size: nothing changes
  // The buffer pointer is the same, so no reallocation took place and the pixel written earlier
  // survives.
  EXPECT_EQ(bits, b.GetBits());
  EXPECT_EQ(0x12345678u, b.GetPixel(1, 1));

  // Writes outside the bitmap change nothing.
  const std::vector<std::uint32_t> before(b.GetBits(), b.GetBits() + 50);
  // (10, 0) and (0, 5) are one past the last column and row; the negative ones lie before the
  // first.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{10, 0}, {0, 5}, {-1, 0}, {0, -1}})
    b.SetPixel(x, y, 0xFFFFFFFF);
  EXPECT_EQ(before, std::vector<std::uint32_t>(b.GetBits(), b.GetBits() + 50));

  TskBitmap empty;
  // These calls on a bitmap without pixels have no effect, and HasAlpha stays false.
  empty.SetPixel(0, 0, 1); // no pixels: nothing happens
  empty.SetAlpha(7);
  empty.DetectAlpha();
  EXPECT_FALSE(empty.HasAlpha);
}

TEST(SkinBitmap, PixelRoutines)
{
  struct Case {
    std::uint32_t F, B, Expected;
  };
  // A partly opaque foreground gives an opaque result even over an alpha-0 background (0x80 over
  // 0x00 gives 0xFF), while alpha 0 leaves the background word as it was, alpha included.
  const Case cases[] = {
      {0x80FFFFFF, 0x00000000, 0xFF7F7F7F}, // (128 x 255) div 256 = 127
      {0xFF123456, 0x00ABCDEF, 0xFF123456}, // opaque replaces
      {0x00123456, 0x44ABCDEF, 0x44ABCDEF}, // transparent keeps the background
      {0x40FF0000, 0xFF0000FF, 0xFF3F00BE}, // red (64 x 255) div 256, blue (191 x 255) div 256
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.Expected, BlendPixel(c.F, c.B)) << std::hex << c.F << " over " << c.B;

  std::uint32_t src[4] = {0x00FFFFFF, 0xFF010203, 0x80FFFFFF, 0x7F7F007F};
  std::uint32_t dst[4] = {0x11223344, 0x11223344, 0x00000000, 0x00000000};
  // Only three words are processed: an alpha-0 source keeps the destination, an opaque one
  // replaces it, and a half-transparent one blends as `BlendPixel` does.
  BlendLine(src, dst, 3);
  EXPECT_EQ(0x11223344u, dst[0]);
  EXPECT_EQ(0xFF010203u, dst[1]);
  EXPECT_EQ(0xFF7F7F7Fu, dst[2]);

  std::uint32_t keyed[3] = {0x007F007F, 0x12345678, 0xAA7F007F};
  std::uint32_t out[3] = {5, 5, 5};
  // Pixels whose colour is the key 0x7F007F are skipped whatever their alpha (0x00 or 0xAA), and
  // every other pixel is copied with its alpha forced to 0xFF.
  TransparentLine(keyed, out, 3);
  EXPECT_EQ(5u, out[0]);
  EXPECT_EQ(0xFF345678u, out[1]);
  EXPECT_EQ(5u, out[2]);

  // Negative counts do nothing; overlapping moves keep the data.
  std::uint32_t line[5] = {1, 2, 3, 4, 5};
  FillLongwords(line, -1, 9);
  SetAlphaBytes(line, -3, 9);
  // The first argument is the source: moving line[0..3] onto line[1..4] gives {1, 1, 2, 3, 4}, so
  // overlapping ranges are copied as with memmove.
  MoveLongwords(line, line + 1, 4);
  EXPECT_EQ((std::vector<std::uint32_t>{1, 1, 2, 3, 4}), std::vector<std::uint32_t>(line, line + 5));

  std::uint32_t grid[12] = {};
  // On this 4-wide grid, the fill covers columns 1–2 of rows 0–1 (cells 1, 2, 5, 6), and the alpha
  // rectangle covers columns 2–3 of rows 1–2 (cells 6, 7, 10, 11). Cell 6 gets alpha 0x80 and then
  // loses it again, because `ClearColorAlpha` zeroes the alpha of every pixel whose colour is
  // 0xAABBCC.
  FillLongwordRect(grid, 4, 1, 0, 2, 1, 0x00AABBCC);
  SetAlphaRect(grid, 4, 2, 1, 3, 2, 0x80);
  ClearColorAlpha(grid, 12, 0xFFAABBCC);
  EXPECT_EQ((std::vector<std::uint32_t>{0, 0x00AABBCC, 0x00AABBCC, 0, 0, 0x00AABBCC, 0x00AABBCC, 0x80000000, 0, 0,
                                        0x80000000, 0x80000000}),
            std::vector<std::uint32_t>(grid, grid + 12));
}

TEST(SkinBitmap, DetectAlphaLooksForPartialAlpha)
{
  // Alphas of only 0 and 255 do not count as alpha; a single pixel with alpha 1 does.
  auto b = Filled(3, 2, 0xFF000000);
  b->SetPixel(0, 0, 0x00FFFFFF);
  b->DetectAlpha();
  EXPECT_FALSE(b->HasAlpha);
  b->SetPixel(2, 1, 0x01000000);
  b->DetectAlpha();
  EXPECT_TRUE(b->HasAlpha);
  // `SetAlpha` rewrites the alpha of every pixel, including the one set to 0 above.
  b->SetAlpha(255);
  b->DetectAlpha();
  EXPECT_FALSE(b->HasAlpha);
  EXPECT_EQ(0xFFFFFFFFu, b->GetPixel(0, 0));
}

TEST(SkinBitmap, StretchingSamplesNearestByTruncation)
{
  auto src = Coordinates(10, 10);
  auto dst = Filled(20, 20, 0);
  src->DrawRectToBitmap(dst.get(), RECT{0, 0, 20, 20}, RECT{0, 0, 10, 10});
  // Destination index i samples source column trunc(i × 9 / 19): for example i = 2 gives 0.947,
  // which truncates to 0, and i = 3 gives 1.42, which truncates to 1.
  const int expected[20] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9};
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(static_cast<std::uint32_t>(expected[i]), dst->GetPixel(i, 7) & 0xFF) << "column " << i;
    EXPECT_EQ(static_cast<std::uint32_t>(expected[i]), (dst->GetPixel(7, i) >> 8) & 0xFF) << "row " << i;
  }

  // Shrinking, a clipped destination and one-pixel destinations.
  struct Case {
    RECT Dst, Src;
    int X, Y;                // a destination pixel
    std::uint32_t Expected;  // its value (0: untouched)
  };
  // With the same rule for shrinking 10 to 4, the scale is 9 / 3 = 3, so destination 1 reads
  // source 3 and destination 2 reads source 6.
  const Case cases[] = {
      {{0, 0, 4, 4}, {0, 0, 10, 10}, 3, 3, 0xFF000909},   // scale 3: column 9
      {{0, 0, 4, 4}, {0, 0, 10, 10}, 1, 2, 0xFF000603},   // 3 and 6
      {{-5, -5, 15, 15}, {0, 0, 10, 10}, 0, 0, 0xFF000202}, // clip starts 5 in: column trunc(5*9/19)=2
      {{2, 2, 3, 3}, {2, 0, 8, 10}, 2, 2, 0xFF000404},    // one pixel: the middle (2+8-1) div 2 = 4
      {{0, 0, 4, 4}, {0, 0, 11, 10}, 0, 0, 0},          // source not inside the bitmap
      {{0, 0, 4, 4}, {3, 3, 3, 8}, 0, 0, 0},            // empty source
      {{20, 0, 30, 4}, {0, 0, 10, 10}, 19, 0, 0},       // destination outside
  };
  for (const Case& c : cases) {
    auto d = Filled(20, 20, 0);
    src->DrawRectToBitmap(d.get(), c.Dst, c.Src);
    EXPECT_EQ(c.Expected, d->GetPixel(c.X, c.Y)) << c.Dst.left << "," << c.Dst.top << " " << c.Src.right;
  }
}

TEST(SkinBitmap, DrawingFollowsTheFlags)
{
  // Copy (alpha-0 pixels come out as they are), blend, and colour key.
  auto src = Filled(2, 1, 0x80FFFFFF);
  src->SetPixel(1, 0, 0x007F007F);
  struct Case {
    bool HasAlpha, Transparent;
    std::uint32_t P0, P1;
  };
  // Without flags the bytes are copied raw, so the alpha-0 pixel arrives with its alpha 0.
  // Transparency skips the key pixel and makes the others opaque. When both flags are set,
  // HasAlpha takes precedence.
  const Case cases[] = {
      {false, false, 0x80FFFFFF, 0x007F007F},
      {true, false, 0xFF7F7F7F, 0x00000000}, // blending over black; alpha 0 leaves it
      {false, true, 0xFFFFFFFF, 0x00000000}, // key pixel skipped, others opaque
      {true, true, 0xFF7F7F7F, 0x00000000},  // blending wins
  };
  for (const Case& c : cases) {
    src->HasAlpha = c.HasAlpha;
    src->Transparent = c.Transparent;
    auto d = Filled(3, 1, 0);
    src->DrawToBitmap(d.get(), 1, 0);
    // Drawing starts at x = 1, so column 0 keeps its fill.
    EXPECT_EQ(0u, d->GetPixel(0, 0));
    EXPECT_EQ(c.P0, d->GetPixel(1, 0)) << c.HasAlpha << c.Transparent;
    EXPECT_EQ(c.P1, d->GetPixel(2, 0)) << c.HasAlpha << c.Transparent;
  }

  // A part of the source at (X, Y).
  auto coords = Coordinates(4, 4);
  auto d = Filled(4, 4, 0);
  // The source rectangle's right and bottom edges are exclusive: columns 2–3 and rows 1–2 land at
  // (0, 1) to (1, 2). So d(0, 1) holds source (2, 1), and column 2 is not touched.
  coords->DrawRectToBitmap(d.get(), 0, 1, RECT{2, 1, 4, 3});
  EXPECT_EQ(0xFF000102u, d->GetPixel(0, 1));
  EXPECT_EQ(0xFF000203u, d->GetPixel(1, 2));
  EXPECT_EQ(0u, d->GetPixel(2, 1));
}

TEST(SkinBitmap, DrawingOntoAnotherBitmapsDCBecomesABitmapDraw)
{
  auto dest = Filled(6, 6, 0);
  auto src = Filled(2, 2, 0x80FFFFFF);
  src->HasAlpha = true;
  // A bitmap's own DC maps back to that bitmap, which is what lets `DrawToDC` draw straight into
  // its pixels.
  EXPECT_EQ(dest.get(), FindBitmapByDC(dest->GetDC()));
  SetWindowOrgEx(dest->GetDC(), -1, -2, nullptr);
  src->DrawToDC(dest->GetDC(), 0, 0); // shifted by minus the window origin: (1, 2)
  EXPECT_EQ(0u, dest->GetPixel(0, 0));
  EXPECT_EQ(0xFF7F7F7Fu, dest->GetPixel(1, 2));
  EXPECT_EQ(0xFF7F7F7Fu, dest->GetPixel(2, 3));
  EXPECT_EQ(0u, dest->GetPixel(3, 4));

  HDC dc = dest->GetDC();
  dest.reset();
  // Once the bitmap is destroyed, its DC no longer maps to anything.
  EXPECT_EQ(nullptr, FindBitmapByDC(dc));
  EXPECT_EQ(nullptr, FindBitmapByDC(nullptr));
}

TEST(SkinBitmap, DrawingOntoAForeignDC)
{
  auto src = Filled(2, 1, 0x80FFFFFF);
  src->SetPixel(1, 0, 0x007F007F);
  struct Case {
    bool HasAlpha, Transparent;
    COLORREF P0, P1;
  };
  const Case cases[] = {
      {false, false, RGB(255, 255, 255), RGB(127, 0, 127)},
      {true, false, RGB(127, 127, 191), RGB(0, 0, 0x80)}, // (128 x 255 + 127 x 128) div 256 = 191
      {false, true, RGB(255, 255, 255), RGB(0, 0, 0x80)},
  };
  for (const Case& c : cases) {
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(3, 1);
    // The navy fill is the background that both the blend and the skipped pixels show through.
    target.GetCanvas()->GetBrush()->SetColor(static_cast<TColor>(RGB(0, 0, 0x80)));
    target.GetCanvas()->FillRect(TRect{0, 0, 3, 1});
    src->HasAlpha = c.HasAlpha;
    src->Transparent = c.Transparent;
    src->DrawToCanvas(target.GetCanvas(), 1, 0);
    HDC dc = target.GetCanvas()->GetHandle();
    EXPECT_EQ(RGB(0, 0, 0x80), GetPixel(dc, 0, 0));
    EXPECT_EQ(c.P0, GetPixel(dc, 1, 0)) << c.HasAlpha << c.Transparent;
    EXPECT_EQ(c.P1, GetPixel(dc, 2, 0)) << c.HasAlpha << c.Transparent;
  }

  // Stretched copy onto a foreign DC.
  auto coords = Coordinates(2, 2);
  TBitmap big;
  big.SetPixelFormat(pf32bit);
  big.SetSize(4, 4);
  // Each destination quadrant takes one source pixel: (3, 3) receives source (1, 1) = 0x000101,
  // and (1, 1) receives source (0, 0) = 0.
  coords->DrawStretchToDC(big.GetCanvas()->GetHandle(), RECT{0, 0, 4, 4}, RECT{0, 0, 2, 2});
  EXPECT_EQ(0x000101u, BitmapPixel(big, 3, 3) & 0xFFFFFF);
  EXPECT_EQ(0x000000u, BitmapPixel(big, 1, 1) & 0xFFFFFF);
}

TEST(SkinBitmap, DrawingStraightIntoADibRoundsSourcePositions)
{
  auto src = Coordinates(4, 1);
  TBitmap target; // bottom-up rows, as the class library makes them
  target.SetPixelFormat(pf32bit);
  target.SetSize(7, 2);
  ASSERT_FALSE(target.IsTopDown());
  // The source row is drawn into destination row 1 as the class library numbers rows, even though
  // the rows are stored bottom-up, so row 0 must stay zero.
  ASSERT_TRUE(src->DrawStretchToDIB(target.GetCanvas()->GetHandle(), RECT{0, 1, 7, 2}, RECT{0, 0, 4, 1}));
  // positions 0, .5, 1, 1.5, 2, 2.5, 3 rounded half to even
  const std::uint32_t expected[7] = {0, 0, 1, 2, 2, 2, 3};
  for (int x = 0; x < 7; ++x) {
    EXPECT_EQ(0u, BitmapPixel(target, x, 0));
    // Each destination x maps to source position x × 4 / 8 = x / 2, which is then rounded half to
    // even, so 2.5 becomes 2. The source pixels are opaque, hence the 0xFF alpha.
    EXPECT_EQ(0xFF000000u | expected[x], BitmapPixel(target, x, 1)) << x;
  }
  TBitmap mono;
  mono.SetPixelFormat(pf24bit);
  mono.SetSize(2, 2);
  // A 24-bit target is refused, and false is returned.
  EXPECT_FALSE(src->DrawStretchToDIB(mono.GetCanvas()->GetHandle(), RECT{0, 0, 2, 2}, RECT{0, 0, 4, 1}));
}

TEST(SkinBitmap, FlipAndReflections)
{
  auto b = Coordinates(1, 5);
  b->FlipVert();
  for (int y = 0; y < 5; ++y)
    EXPECT_EQ(static_cast<std::uint32_t>(4 - y), (b->GetPixel(0, y) >> 8) & 0xFF);

  struct Case {
    bool Faint;
    // The bitmap is mirrored first, so the alpha-0 pixel set on row 0 is checked on row 3. Only
    // the alpha changes; the colour 0x102030 is kept on every row.
    std::uint32_t Alphas[4]; // rows after mirroring, factors 1, 0.5, 0, -0.5
  };
  const Case cases[] = {{false, {85, 42, 0, 0}}, {true, {63, 32, 0, 0}}};
  for (const Case& c : cases) {
    auto r = Filled(2, 4, 0xFF102030);
    r->SetPixel(1, 0, 0x00102030);
    if (c.Faint)
      r->MakeFaintReflection();
    else
      r->MakeReflection();
    for (int y = 0; y < 4; ++y) {
      EXPECT_EQ(c.Alphas[y], r->GetPixel(0, y) >> 24) << "row " << y;
      EXPECT_EQ(0x102030u, r->GetPixel(0, y) & 0xFFFFFF);
    }
    EXPECT_EQ(0u, r->GetPixel(1, 3) >> 24); // alpha 0 stays 0
  }
}

TEST(SkinBitmap, AssignTakesEveryKindOfPicture)
{
  // A 32-bit bitmap keeps its alpha; other formats become opaque.
  TBitmap b32;
  b32.SetPixelFormat(pf32bit);
  b32.SetSize(2, 1);
  static_cast<std::uint32_t*>(b32.ScanLine(0))[0] = 0x80112233;
  static_cast<std::uint32_t*>(b32.ScanLine(0))[1] = 0xFF445566;
  TskBitmap a;
  a.Assign(&b32);
  EXPECT_EQ(0x80112233u, a.GetPixel(0, 0));
  EXPECT_EQ(0xFF445566u, a.GetPixel(1, 0));
  // A 32-bit source sets HasAlpha; the 24-bit picture below comes out with alpha 0xFF and HasAlpha
  // false.
  EXPECT_TRUE(a.HasAlpha);

  TBitmap b24;
  b24.SetPixelFormat(pf24bit);
  b24.SetSize(2, 2);
  b24.GetCanvas()->GetBrush()->SetColor(static_cast<TColor>(RGB(1, 2, 3)));
  b24.GetCanvas()->FillRect(TRect{0, 0, 2, 2});
  TPicture picture;
  picture.SetGraphic(&b24);
  TskBitmap c;
  c.Assign(&picture);
  ASSERT_EQ(2, c.GetWidth());
  EXPECT_EQ(0xFF010203u, c.GetPixel(1, 1));
  EXPECT_FALSE(c.HasAlpha);

  // An icon is drawn through a magenta background; its transparent pixels keep the old value.
  TBitmap iconPicture;
  iconPicture.SetPixelFormat(pf24bit);
  iconPicture.SetSize(2, 1);
  iconPicture.GetCanvas()->SetPixels(0, 0, static_cast<TColor>(RGB(9, 8, 7)));
  iconPicture.GetCanvas()->SetPixels(1, 0, static_cast<TColor>(RGB(0, 255, 0)));
  TIcon icon;
  // Green is the icon's transparent colour, so pixel 1 is drawn through and keeps the zero colour
  // of the fresh bitmap.
  icon.AssignBitmap(&iconPicture, static_cast<TColor>(RGB(0, 255, 0)));
  TskBitmap d;
  d.Assign(&icon);
  ASSERT_EQ(2, d.GetWidth());
  EXPECT_EQ(0xFF090807u, d.GetPixel(0, 0));
  EXPECT_EQ(0xFF000000u, d.GetPixel(1, 0)); // transparent pixel: kept (zero), then opaque

  // Bitmap to bitmap copies pixels, text and flags; an empty source empties.
  a.Text = "glow";
  a.Transparent = true;
  TskBitmap e;
  // Assigning one skin bitmap to another copies the pixels, `Text`, HasAlpha and Transparent.
  e.Assign(&a);
  EXPECT_EQ(0x80112233u, e.GetPixel(0, 0));
  EXPECT_EQ("glow", e.Text);
  EXPECT_TRUE(e.HasAlpha && e.Transparent);
  TskBitmap empty;
  e.Assign(&empty);
  EXPECT_TRUE(e.Empty());

  TFont foreign;
  // A graphic that is not a picture is refused with `EConvertError`.
  EXPECT_THROW(a.Assign(&foreign), EConvertError);

  // Back to a class-library bitmap.
  TBitmap out;
  out.Assign(&c);
  // Converting back always gives a 32-bit class-library bitmap.
  EXPECT_EQ(pf32bit, out.GetPixelFormat());
  EXPECT_EQ(2, out.GetWidth());
  EXPECT_EQ(0x010203u, BitmapPixel(out, 0, 0) & 0xFFFFFF);
}

TEST(SkinBitmap, AlphaFromMaskAndPng)
{
  auto b = Filled(2, 1, 0xFF445566);
  auto mask = Filled(2, 1, 0);
  // The mask's alpha is the truncated mean of its three colour bytes: (30 + 60 + 91) / 3 = 60,
  // which is 0x3C, and white gives 255.
  mask->SetPixel(0, 0, 0x001E3C5B); // (30 + 60 + 91) / 3 = 60.33
  mask->SetPixel(1, 0, 0x00FFFFFF);
  SetAlphaFromMask(b.get(), mask.get());
  EXPECT_EQ(0x3C445566u, b->GetPixel(0, 0));
  EXPECT_EQ(0xFF445566u, b->GetPixel(1, 0));
  auto small = Filled(1, 1, 0);
  // Only the area the two bitmaps share, here pixel (0, 0), takes the smaller mask's value 0;
  // pixel (1, 0) keeps 0xFF.
  SetAlphaFromMask(b.get(), small.get()); // only the common area
  EXPECT_EQ(0x00445566u, b->GetPixel(0, 0));
  EXPECT_EQ(0xFF445566u, b->GetPixel(1, 0));

  TBitmap source;
  source.SetPixelFormat(pf24bit);
  source.SetSize(2, 1);
  source.GetCanvas()->SetPixels(0, 0, static_cast<TColor>(RGB(10, 20, 30)));
  source.GetCanvas()->SetPixels(1, 0, static_cast<TColor>(RGB(40, 50, 60)));
  TskPngImage png;
  png.Assign(&source);
  TskBitmap fromPng;
  AssignPngToBitmap(&fromPng, &png);
  // RGB(10, 20, 30) arrives as 0x0A141E, with red in the byte below alpha, and the PNG without
  // alpha gives opaque pixels and HasAlpha false.
  EXPECT_EQ(0xFF0A141Eu, fromPng.GetPixel(0, 0));
  EXPECT_FALSE(fromPng.HasAlpha);
  png.EnsureAlpha();
  ASSERT_NE(nullptr, png.AlphaRow(0));
  png.AlphaRow(0)[1] = 128;
  AssignPngToBitmap(&fromPng, &png);
  // After `EnsureAlpha`, the alpha byte 128 written to the PNG carries over, the colour stays
  // 0x28323C, and HasAlpha is set.
  EXPECT_EQ(0x80283C32u & 0xFF000000u, fromPng.GetPixel(1, 0) & 0xFF000000u);
  EXPECT_EQ(0x28323Cu, fromPng.GetPixel(1, 0) & 0xFFFFFF);
  EXPECT_TRUE(fromPng.HasAlpha);
}

TEST(SkinBitmap, CanvasDrawsIntoThePixels)
{
  TskBitmap b;
  // The canvas is taken before the bitmap has a size, and it stays usable after each resize.
  TCanvas* canvas = b.GetCanvas();
  b.SetSize(3, 3);
  canvas->GetBrush()->SetColor(static_cast<TColor>(RGB(0, 255, 0)));
  canvas->FillRect(TRect{0, 0, 2, 2});
  EXPECT_EQ(0x00FF00u, b.GetPixel(1, 1) & 0xFFFFFF);
  // The filled rectangle's right and bottom edges are exclusive, so (2, 2) stays zero.
  EXPECT_EQ(0u, b.GetPixel(2, 2));
  b.SetSize(4, 4); // the canvas follows the new DC
  canvas->FillRect(TRect{3, 3, 4, 4});
  EXPECT_EQ(0x00FF00u, b.GetPixel(3, 3) & 0xFFFFFF);
}

// Assigned to the clipboard, the picture is on the display's clipboard for other programs
// (as PNG), and a bitmap assigned from the clipboard gets the same pixels back.
TEST(SkinBitmap, AssignToTheClipboardAndBack)
{
  TskBitmap source;
  source.SetSize(2, 2);
  const std::uint32_t pixels[2][2] = {{0xFF102030, 0xFF405060}, {0xFF708090, 0xFFA0B0C0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      source.SetPixel(x, y, pixels[y][x]);
  // The clipboard is global, so it is emptied first so that the format check proves this
  // assignment placed the bitmap there.
  Clipboard()->Clear();
  ASSERT_FALSE(Clipboard()->HasFormat(CF_DIB));
  Clipboard()->Assign(&source);
  EXPECT_TRUE(Clipboard()->HasFormat(CF_DIB));
  String png;
  ASSERT_TRUE(GetDisplayBackend().GetClipboardPicture(png));
  // Bytes 1 to 3 of the clipboard picture are the letters of the PNG signature.
  EXPECT_EQ(png.substr(1, 3), "PNG");

  TBitmap back;
  back.Assign(Clipboard());
  ASSERT_EQ(back.GetWidth(), 2);
  ASSERT_EQ(back.GetHeight(), 2);
  TskBitmap again;
  again.Assign(&back);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      EXPECT_EQ(again.GetPixel(x, y) & 0xFFFFFF, pixels[y][x] & 0xFFFFFF) << x << "," << y;
  // Emptied again, so that nothing is left for later tests.
  Clipboard()->Clear();
  EXPECT_FALSE(Clipboard()->HasFormat(CF_DIB));
}
