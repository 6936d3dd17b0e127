// Text on pixels: TextOut/ExtTextOut placement, background cells, clipping, DrawText with the
// real font, and the write-back of shortened text.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>

#include "platform/gdi/Gdi.h"

namespace {

// Clear writes 0x00FFFFFF, which Pixel reads back as exactly this value, so InkBox treats any
// pixel that differs from White as ink.
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF Red = RGB(255, 0, 0);

// A white 32-bpp canvas with Arial at -16 selected, black text on a transparent background.
class DrawTextTest : public testing::Test {
protected:
  // The canvas is W x H 32-bit pixels; each 32-bpp row is already 4-byte aligned, so Pixels[Y * W
  // + X] addresses pixel (X, Y) with no row padding.
  static constexpr int W = 200;
  static constexpr int H = 100;

  void SetUp() override
  {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = W;
    // A negative height makes the DIB top-down, so row 0 of Pixels is the top row, matching the
    // device's Y coordinate.
    info.bmiHeader.biHeight = -H;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    Bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(Bitmap, nullptr);
    Pixels = static_cast<std::uint32_t*>(bits);
    DC = CreateCompatibleDC(nullptr);
    // Drawing on DC lands in Pixels only while Bitmap stays selected; OldBitmap is kept so
    // TearDown can select it back.
    OldBitmap = SelectObject(DC, Bitmap);
    // A negative height asks for a character height of 16 pixels, with internal leading excluded,
    // rather than a 16-pixel cell.
    Font = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    OldFont = SelectObject(DC, Font);
    SetTextColor(DC, Black);
    // Transparent mode stops TextOut from painting the background cell; tests that want the cell
    // filled switch to OPAQUE themselves.
    SetBkMode(DC, TRANSPARENT);
    // Each test starts on an all-white canvas, so InkBox and DarkPixels see only what that test
    // drew.
    Clear();
  }
  void TearDown() override
  {
    // The font and bitmap are deselected first so neither is still selected when the DC and the
    // objects are deleted.
    SelectObject(DC, OldFont);
    SelectObject(DC, OldBitmap);
    DeleteDC(DC);
    DeleteObject(Font);
    DeleteObject(Bitmap);
  }

  void Clear()
  {
    for (int i = 0; i < W * H; ++i) Pixels[i] = 0x00FFFFFF;
  }
  COLORREF Pixel(int X, int Y) const
  {
    // Memory holds blue in the low byte and red in bits 16 to 23, while COLORREF holds red in the
    // low byte, so the channels are swapped here; alpha is dropped.
    std::uint32_t p = Pixels[Y * W + X];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // The bounding box of the pixels that are not white; empty when there are none.
  RECT InkBox() const
  {
    // The box starts inverted (left = W, right = 0), so the first ink pixel sets all four edges.
    RECT box{W, H, 0, 0};
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (Pixel(x, y) != White) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    // Any ink pixel makes right at least 1, so right == 0 means nothing was drawn and an all-zero
    // RECT is returned.
    return box.right == 0 ? RECT{} : box;
  }
  int DarkPixels() const
  {
    // Only the red channel is tested: black ink counts, but pure red ink (red 255) never does.
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) n += GetRValue(Pixel(x, y)) < 128;
    return n;
  }
  static bool Inside(const RECT& Inner, const RECT& Outer)
  {
    return Inner.left >= Outer.left && Inner.top >= Outer.top && Inner.right <= Outer.right &&
           Inner.bottom <= Outer.bottom;
  }
  // Measures the run with whatever font is currently selected in DC, so a test that swaps fonts
  // gets that font's extent.
  SIZE Extent(const String& Text)
  {
    SIZE s{};
    GetTextExtentPoint32A(DC, Text.data(), static_cast<int>(Text.size()), &s);
    return s;
  }
  // Reads the metrics of the currently selected font; tmHeight, tmAscent and tmDescent give the
  // expected line heights below.
  TEXTMETRICA Metrics()
  {
    TEXTMETRICA tm;
    GetTextMetricsA(DC, &tm);
    return tm;
  }

  HBITMAP Bitmap = nullptr;
  std::uint32_t* Pixels = nullptr;
  HDC DC = nullptr;
  HFONT Font = nullptr;
  // OldBitmap and OldFont hold the DC's original objects, which TearDown selects back before
  // deleting.
  HGDIOBJ OldBitmap = nullptr;
  HGDIOBJ OldFont = nullptr;
};

::testing::AssertionResult RectIn(const RECT& Inner, const RECT& Outer)
{
  // Right and bottom are exclusive, as in RECT; returning an AssertionResult lets a failure print
  // both rectangles.
  if (Inner.left >= Outer.left && Inner.top >= Outer.top && Inner.right <= Outer.right && Inner.bottom <= Outer.bottom)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << Inner.left << "," << Inner.top << "," << Inner.right << ","
                                       << Inner.bottom << ") not in (" << Outer.left << "," << Outer.top << ","
                                       << Outer.right << "," << Outer.bottom << ")";
}

} // namespace

TEST_F(DrawTextTest, TextOutPlacesTheCellByAlignment)
{
  const String text = "Hello, World";
  const SIZE s = Extent(text);
  const TEXTMETRICA tm = Metrics();
  struct Case {
    UINT Align;
    // TA_CENTER halves with integer division: for s.cx = 85 the cell runs from 58 to 143, so the
    // odd pixel falls on the right.
    RECT Cell; // where the text cell lies for a reference point at (100, 50)
  } cases[] = {
    {TA_LEFT | TA_TOP, Rect(100, 50, 100 + s.cx, 50 + s.cy)},
    {TA_RIGHT | TA_TOP, Rect(100 - s.cx, 50, 100, 50 + s.cy)},
    {TA_CENTER | TA_TOP, Rect(100 - s.cx / 2, 50, 100 - s.cx / 2 + s.cx, 50 + s.cy)},
    {TA_LEFT | TA_BOTTOM, Rect(100, 50 - s.cy, 100 + s.cx, 50)},
    {TA_LEFT | TA_BASELINE, Rect(100, 50 - tm.tmAscent, 100 + s.cx, 50 + tm.tmDescent)},
  };
  for (const auto& c : cases) {
    Clear();
    SetTextAlign(DC, c.Align);
    ASSERT_TRUE(TextOutA(DC, 100, 50, text.data(), static_cast<int>(text.size())));
    RECT ink = InkBox();
    EXPECT_FALSE(IsRectEmpty(&ink)) << c.Align;
    // Glyphs may reach a pixel past their advance box at most.
    RECT allowed = c.Cell;
    // Only the horizontal edges get a pixel of slack; the vertical extent must stay within the
    // cell exactly.
    InflateRect(&allowed, 1, 0);
    EXPECT_TRUE(RectIn(ink, allowed)) << "align " << c.Align;
    // A ink width above three quarters of the advance (over 75 for s.cx = 100) rules out a run
    // that was mostly clipped or not drawn.
    EXPECT_GT(ink.right - ink.left, s.cx * 3 / 4) << c.Align;
    EXPECT_GT(DarkPixels(), 50) << "black text on white leaves dark pixels";
  }
  SetTextAlign(DC, TA_LEFT | TA_TOP);
}

// Smoothed glyph edges are mixed with what lies under them the same way on 32-bpp pictures
// (worked on their rows' memory) as on 24-bpp ones (pixel by pixel), inside a clip of two parts.
TEST_F(DrawTextTest, GlyphEdgesMixTheSameOnEveryDepth)
{
  HDC Dcs[2];
  // Index 0 is the 32-bpp picture and index 1 the 24-bpp one; both receive the same background,
  // clip and text.
  HBITMAP Bitmaps[2];
  HGDIOBJ Olds[2];
  for (int I = 0; I < 2; ++I) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = W;
    info.bmiHeader.biHeight = -H;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = I == 0 ? 32 : 24;
    void* bits = nullptr;
    Bitmaps[I] = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(Bitmaps[I], nullptr);
    Dcs[I] = CreateCompatibleDC(nullptr);
    Olds[I] = SelectObject(Dcs[I], Bitmaps[I]);
    // A background of many colours, so that every mix shows.
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X) SetPixel(Dcs[I], X, Y, RGB(X * 255 / W, Y * 255 / H, (X + Y) % 256));
    HRGN Clip = CreateRectRgn(0, 0, 90, 100);
    HRGN Second = CreateRectRgn(110, 10, 200, 60);
    // The clip is the union of two rectangles, so the text crosses a gap and both clip pieces.
    CombineRgn(Clip, Clip, Second, RGN_OR);
    SelectClipRgn(Dcs[I], Clip);
    // SelectClipRgn keeps its own copy of the region, so both region handles can be deleted at
    // once.
    DeleteObject(Second);
    DeleteObject(Clip);
    // The fixture's Font is borrowed for this DC and selected back out before the DC is deleted.
    HGDIOBJ OldFont = SelectObject(Dcs[I], Font);
    SetBkMode(Dcs[I], TRANSPARENT);
    SetTextColor(Dcs[I], RGB(20, 200, 90));
    TextOutA(Dcs[I], 3, 20, "Quelvo 3 mixes WAVy edges", 25);
    SelectObject(Dcs[I], OldFont);
    // The clip is removed so the GetPixel comparison below reads every pixel, not only those
    // inside the clip.
    SelectClipRgn(Dcs[I], nullptr);
  }
  int Differ = 0, Inked = 0;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      // The background formula is repeated, so pixels that text changed can be told from untouched
      // ones.
      const COLORREF Ground = RGB(X * 255 / W, Y * 255 / H, (X + Y) % 256);
      const COLORREF A = GetPixel(Dcs[0], X, Y), B = GetPixel(Dcs[1], X, Y);
      // Differ keeps counting past five while only the first five mismatches are reported.
      if (A != B && Differ++ < 5) ADD_FAILURE() << X << "," << Y << ": " << std::hex << A << " vs " << B;
      if (A != Ground) ++Inked;
    }
  EXPECT_EQ(Differ, 0);
  // Requiring over 100 changed pixels makes sure agreement between the two depths is not merely
  // two untouched backgrounds.
  EXPECT_GT(Inked, 100);
  for (int I = 0; I < 2; ++I) {
    SelectObject(Dcs[I], Olds[I]);
    DeleteDC(Dcs[I]);
    DeleteObject(Bitmaps[I]);
  }
}

TEST_F(DrawTextTest, OpaqueBackgroundFillsTheCell)
{
  const SIZE s = Extent("Hi");
  SetBkMode(DC, OPAQUE);
  SetBkColor(DC, Red);
  ASSERT_TRUE(TextOutA(DC, 10, 20, "Hi", 2));
  // With an opaque background the ink box equals the advance cell exactly, since the red fill
  // covers the whole cell and the glyphs stay inside it.
  EXPECT_EQ(InkBox(), Rect(10, 20, 10 + s.cx, 20 + s.cy));
  EXPECT_EQ(Pixel(10, 20), Red);
  EXPECT_EQ(Pixel(10 + s.cx - 1, 20 + s.cy - 1), Red);

  // ETO_OPAQUE fills its rectangle in any background mode, also with no text at all.
  Clear();
  SetBkMode(DC, TRANSPARENT);
  RECT r = Rect(5, 6, 50, 40);
  // No string and a count of 0: only the ETO_OPAQUE fill is drawn.
  ASSERT_TRUE(ExtTextOutA(DC, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
  EXPECT_EQ(InkBox(), r);
  EXPECT_EQ(Pixel(5, 6), Red);
  EXPECT_EQ(Pixel(49, 39), Red);
}

TEST_F(DrawTextTest, ExtTextOutClipsAndSpaces)
{
  RECT clip = Rect(20, 10, 40, 30);
  // The run starts at x = 10, left of the clip, so ink must be cut at the clip's left edge as well
  // as its right.
  ASSERT_TRUE(ExtTextOutA(DC, 10, 10, ETO_CLIPPED, &clip, "WWWWWW", 6, nullptr));
  RECT ink = InkBox();
  EXPECT_FALSE(IsRectEmpty(&ink));
  EXPECT_TRUE(RectIn(ink, clip));

  // Per-character advances: the second character lands where Dx puts it.
  Clear();
  // With Dx {60, 10} the second 'l' starts at 10 + 60 = 70, so ink reaches at least 70 while the
  // first 'l' keeps ink.left below 20.
  const INT dx[2] = {60, 10};
  ASSERT_TRUE(ExtTextOutA(DC, 10, 10, 0, nullptr, "ll", 2, dx));
  ink = InkBox();
  EXPECT_GE(ink.right, 70);
  EXPECT_LT(ink.left, 20);
  // Nothing between the two characters.
  for (int x = 20; x < 65; ++x)
    for (int y = 0; y < H; ++y) ASSERT_EQ(Pixel(x, y), White) << x << "," << y;
}

TEST_F(DrawTextTest, UpdateCpMovesTheCurrentPosition)
{
  const SIZE s = Extent("abc");
  // With TA_UPDATECP the (150, 80) arguments are ignored: the text starts at the current position
  // (10, 10), and the position then advances by s.cx.
  SetTextAlign(DC, TA_UPDATECP);
  MoveToEx(DC, 10, 10, nullptr);
  ASSERT_TRUE(TextOutA(DC, 150, 80, "abc", 3));
  POINT p;
  GetCurrentPositionEx(DC, &p);
  EXPECT_EQ(p.x, 10 + s.cx);
  EXPECT_EQ(p.y, 10);
  EXPECT_TRUE(RectIn(InkBox(), Rect(9, 10, 11 + s.cx, 10 + s.cy))) << "drawn at the current position";
  // Right-aligned with TA_UPDATECP, the text ends at 10 + s.cx and the position moves back to its
  // start, 10.
  SetTextAlign(DC, TA_UPDATECP | TA_RIGHT);
  ASSERT_TRUE(TextOutA(DC, 0, 0, "abc", 3));
  GetCurrentPositionEx(DC, &p);
  EXPECT_EQ(p.x, 10);
  SetTextAlign(DC, TA_LEFT | TA_TOP);
}

TEST_F(DrawTextTest, DrawTextClipsToTheRectangleUnlessNoClip)
{
  const char* text = "A line far too long for its box";
  RECT r = Rect(10, 10, 60, 30);
  RECT copy = r;
  // Without DT_CALCRECT the return value is the height of the drawn text, one tmHeight for a
  // single line.
  EXPECT_EQ(DrawTextA(DC, text, -1, &copy, DT_SINGLELINE), Metrics().tmHeight);
  EXPECT_EQ(copy, r) << "the rectangle is left alone without DT_CALCRECT";
  RECT ink = InkBox();
  EXPECT_FALSE(IsRectEmpty(&ink));
  EXPECT_TRUE(RectIn(ink, r));
  // ink.right equal to r.right shows glyph pixels reach the edge and are cut there, instead of the
  // line stopping at the last whole character.
  EXPECT_EQ(ink.right, r.right) << "clipped at the edge, not cut before it";

  Clear();
  // copy still equals r (checked above), so the same 50-pixel box is used, and with DT_NOCLIP ink
  // passes x = 100.
  DrawTextA(DC, text, -1, &copy, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(InkBox().right, 100);

  // With an ellipsis the text ends inside the box.
  Clear();
  DrawTextA(DC, text, -1, &copy, DT_SINGLELINE | DT_END_ELLIPSIS);
  ink = InkBox();
  EXPECT_TRUE(RectIn(ink, r));
  EXPECT_LE(ink.right, r.right);
}

TEST_F(DrawTextTest, DrawTextMeasuresWithTheRealFont)
{
  const TEXTMETRICA tm = Metrics();
  const SIZE one = Extent("Convert the clip");
  struct Case {
    const char* Name;
    const char* Text;
    UINT Format;
    RECT R;
    RECT Expected;
    int Result;
  } cases[] = {
    {"one line", "Convert the clip", DT_SINGLELINE, Rect(5, 5, 5, 5), Rect(5, 5, 5 + one.cx, 5 + tm.tmHeight), tm.tmHeight},
    {"two lines", "Convert the clip\r\nConvert", 0, Rect(0, 0, 0, 0), Rect(0, 0, one.cx, 2 * tm.tmHeight), 2 * tm.tmHeight},
    {"wrapped at the width", "Convert the clip", DT_WORDBREAK, Rect(0, 0, Extent("Convert the").cx, 0),
     Rect(0, 0, Extent("Convert the").cx, 2 * tm.tmHeight), 2 * tm.tmHeight},
    {"prefix takes no room", "&Convert the clip", DT_SINGLELINE, Rect(0, 0, 0, 0), Rect(0, 0, one.cx, tm.tmHeight),
     tm.tmHeight},
    {"tabs", "a\tb", DT_EXPANDTABS | DT_SINGLELINE, Rect(0, 0, 0, 0),
     Rect(0, 0, 8 * tm.tmAveCharWidth + Extent("b").cx, tm.tmHeight), tm.tmHeight},
  };
  for (const auto& c : cases) {
    RECT r = c.R;
    EXPECT_EQ(DrawTextA(DC, c.Text, -1, &r, c.Format | DT_CALCRECT), c.Result) << c.Name;
    EXPECT_EQ(r, c.Expected) << c.Name << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    // The wide and Ex forms agree.
    std::wstring wide(c.Text, c.Text + std::strlen(c.Text));
    RECT w = c.R;
    EXPECT_EQ(DrawTextW(DC, wide.c_str(), -1, &w, c.Format | DT_CALCRECT), c.Result) << c.Name;
    EXPECT_EQ(w, c.Expected) << c.Name;
  }
  EXPECT_EQ(InkBox(), RECT{}) << "measuring draws nothing";

  // Drawn text stays in its measured rectangle.
  RECT r = Rect(20, 20, 20, 20);
  // Measuring first and then drawing into the measured rectangle checks that layout and drawing
  // agree.
  DrawTextA(DC, "Convert the clip\r\nnow", -1, &r, DT_CALCRECT);
  DrawTextA(DC, "Convert the clip\r\nnow", -1, &r, 0);
  RECT allowed = r;
  InflateRect(&allowed, 1, 0);
  EXPECT_TRUE(RectIn(InkBox(), allowed));

  // Vertical centring returns the offset to the bottom of the text.
  r = Rect(0, 0, 200, 40);
  // The text top is (40 - tmHeight) / 2 and the result is that top plus tmHeight; for tmHeight 19
  // it is 10 + 19 = 29.
  EXPECT_EQ(DrawTextA(DC, "x", 1, &r, DT_SINGLELINE | DT_VCENTER), (40 - tm.tmHeight) / 2 + tm.tmHeight);
}

TEST_F(DrawTextTest, PrefixUnderlineAndFontUnderline)
{
  RECT r = Rect(10, 10, 190, 90);
  DrawTextA(DC, "a", 1, &r, DT_SINGLELINE);
  const RECT plain = InkBox();
  Clear();
  DrawTextA(DC, "&a", 2, &r, DT_SINGLELINE);
  const RECT marked = InkBox();
  EXPECT_GT(marked.bottom, plain.bottom) << "the underline sits below the letter";
  // The '&' itself adds no ink, so the marked letter starts where the plain one does.
  EXPECT_EQ(marked.left, plain.left);

  Clear();
  DrawTextA(DC, "&a", 2, &r, DT_SINGLELINE | DT_HIDEPREFIX);
  // DT_HIDEPREFIX drops the '&' and the underline, giving exactly the plain letter's ink.
  EXPECT_EQ(InkBox(), plain);

  Clear();
  DrawTextA(DC, "&a", 2, &r, DT_SINGLELINE | DT_PREFIXONLY);
  RECT onlyMark = InkBox();
  EXPECT_FALSE(IsRectEmpty(&onlyMark));
  EXPECT_GE(onlyMark.top, plain.bottom - 1) << "only the underline is drawn";

  // A font with lfUnderline underlines the whole text.
  HFONT underlined = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, TRUE, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(DC, underlined);
  Clear();
  const SIZE s = Extent("a b");
  TextOutA(DC, 10, 10, "a b", 3);
  RECT ink = InkBox();
  EXPECT_EQ(ink.left, 10);
  // The underline spans the whole advance, including the space, so the ink ends exactly at 10 +
  // s.cx.
  EXPECT_EQ(ink.right, 10 + s.cx);
  SelectObject(DC, old);
  DeleteObject(underlined);
}

TEST_F(DrawTextTest, ModifyStringWritesBackOnlyWhereItFits)
{
  char buffer[64];
  std::strcpy(buffer, "/home/ann/videos/holiday/clip.mkv");
  // The box is as wide as a shortened path of that form, so the full path cannot fit and must be
  // shortened.
  RECT r = Rect(0, 0, Extent("/home/....../clip.mkv").cx, 20);
  DRAWTEXTPARAMS params;
  ASSERT_GT(DrawTextExA(DC, buffer, -1, &r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING, &params), 0);
  const String shown = buffer;
  EXPECT_LT(shown.size(), std::strlen("/home/ann/videos/holiday/clip.mkv"));
  EXPECT_NE(shown.find("..."), String::npos) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 9), "/clip.mkv");
  // uiLengthDrawn counts the caller's whole text, not the shorter string written back.
  EXPECT_EQ(params.uiLengthDrawn, std::strlen("/home/ann/videos/holiday/clip.mkv"));

  // Without DT_MODIFYSTRING, and through DrawTextA, the text stays as it is.
  std::strcpy(buffer, "/home/ann/videos/holiday/clip.mkv");
  DrawTextExA(DC, buffer, -1, &r, DT_SINGLELINE | DT_PATH_ELLIPSIS, nullptr);
  EXPECT_STREQ(buffer, "/home/ann/videos/holiday/clip.mkv");
  DrawTextA(DC, buffer, -1, &r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING);
  EXPECT_STREQ(buffer, "/home/ann/videos/holiday/clip.mkv");

  // A shown text longer than the caller's text ("WW" becoming "...") is not written.
  std::strcpy(buffer, "WWXY");
  r = Rect(0, 0, Extent("WWX").cx, 20);
  // A count of 2 hands over only "WW"; the shortened form is longer than that, so nothing is
  // written and "XY" stays.
  DrawTextExA(DC, buffer, 2, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
  EXPECT_STREQ(buffer, "WWXY");

  DRAWTEXTPARAMS bad;
  bad.cbSize = 3;
  // A cbSize that is not sizeof(DRAWTEXTPARAMS) makes DrawTextExA fail with 0.
  EXPECT_EQ(DrawTextExA(DC, buffer, -1, &r, 0, &bad), 0);
}

TEST_F(DrawTextTest, DamagedTextAndBadArguments)
{
  const char damaged[] = "\xFF\xFE\xE2\x82 ok \xC3";
  RECT r = Rect(0, 0, W, H);
  // The bytes must still lay out as one line and draw ink rather than failing or stopping early.
  EXPECT_EQ(DrawTextA(DC, damaged, -1, &r, DT_WORDBREAK), Metrics().tmHeight);
  EXPECT_GT(DarkPixels(), 20);
  EXPECT_TRUE(TextOutA(DC, 0, 50, damaged, static_cast<int>(std::strlen(damaged))));

  // A null DC, null rectangle, negative count or null text each give 0 or FALSE instead of
  // drawing.
  EXPECT_EQ(DrawTextA(nullptr, "x", 1, &r, 0), 0);
  EXPECT_EQ(DrawTextA(DC, "x", 1, nullptr, 0), 0);
  EXPECT_FALSE(TextOutA(DC, 0, 0, "x", -1));
  EXPECT_FALSE(TextOutA(nullptr, 0, 0, "x", 1));
  EXPECT_EQ(DrawTextA(DC, nullptr, 0, &r, 0), 0);
}

TEST_F(DrawTextTest, EscapementRunsTextUpwards)
{
  const SIZE s = Extent("Progress");
  // Escapement and orientation of 900 tenths of a degree turn the run 90 degrees counterclockwise.
  HFONT up = CreateFontA(-16, 0, 900, 900, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(DC, up);
  ASSERT_TRUE(TextOutA(DC, 40, 90, "Progress", 8));
  RECT ink = InkBox();
  // Running up from (40, 90): the cell spans x 40 .. 40 + height, y 90 - width .. 90.
  EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);
  EXPECT_TRUE(RectIn(ink, Rect(40, 89 - s.cx, 41 + s.cy, 91))) << s.cx << " x " << s.cy;
  SelectObject(DC, old);
  DeleteObject(up);
}

TEST_F(DrawTextTest, TabbedTextOut)
{
  const INT stops[2] = {50, 120};
  // Stops are measured from the origin x = 10, so 'c' starts at 10 + 120 = 130; the result packs
  // width in LOWORD and height in HIWORD.
  LONG extent = TabbedTextOutA(DC, 10, 10, "a\tb\tc", 5, 2, stops, 10);
  EXPECT_EQ(LOWORD(extent), 120 + Extent("c").cx);
  EXPECT_EQ(HIWORD(extent), Metrics().tmHeight);
  EXPECT_EQ(GetTabbedTextExtentA(DC, "a\tb\tc", 5, 2, stops), MAKELONG(120 + Extent("c").cx, Metrics().tmHeight));
  // 'c' starts at the second stop from the origin.
  RECT ink = InkBox();
  EXPECT_GE(ink.right, 130);
  EXPECT_LE(ink.right, 130 + Extent("c").cx + 1);
  // With one stop, the second character starts at 50, so the width is 50 plus the extent of 'b'.
  EXPECT_EQ(LOWORD(GetTabbedTextExtentA(DC, "a\tb", 3, 1, stops)), 50 + Extent("b").cx);
}

TEST_F(DrawTextTest, MarlettDrawsSymbolsNotLetters)
{
  // The size grip: "o" light and "p" dark lines, both in the lower right of a 16 x 16 cell.
  HFONT marlett = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Marlett");
  HGDIOBJ old = SelectObject(DC, marlett);
  // A 16-pixel cell puts the grip's lower right corner at (26, 26) when drawn at (10, 10).
  EXPECT_EQ(Metrics().tmHeight, 16);
  SetTextColor(DC, Red);
  TextOutA(DC, 10, 10, "o", 1);
  SetTextColor(DC, Black);
  // Both glyphs are drawn at the same origin, so the black "p" lines lie over or beside the red
  // "o" lines.
  TextOutA(DC, 10, 10, "p", 1);
  RECT ink = InkBox();
  EXPECT_TRUE(RectIn(ink, Rect(14, 14, 26, 26))) << "the grip hugs the cell's lower right corner";
  EXPECT_EQ(ink.right, 26);
  EXPECT_EQ(ink.bottom, 26);
  int red = 0, black = 0;
  // Counting only in the 16 x 16 cell confirms that both colours survive, so neither glyph fully
  // hides the other.
  for (int y = 10; y < 26; ++y)
    for (int x = 10; x < 26; ++x) {
      red += Pixel(x, y) == Red;
      black += Pixel(x, y) == Black;
    }
  EXPECT_GT(red, 5);
  EXPECT_GT(black, 10);
  // A letter without a symbol draws nothing.
  Clear();
  TextOutA(DC, 10, 10, "Q", 1);
  EXPECT_EQ(InkBox(), RECT{});
  SelectObject(DC, old);
  DeleteObject(marlett);
}

// The quick ways text is measured and drawn give what the general ones give: measuring a rectangle
// without laying out glyphs (formats that neither wrap nor shorten) as the layout that shortens
// nothing; a text's width summed without a run as the run's; lines drawn from runs on the stack
// or on the heap as the same run drawn by TextOut.
TEST_F(DrawTextTest, QuickPathsGiveWhatTheGeneralOnesGive)
{
  const char* const texts[] = {
    "", "&", "Convert the clip", "&Convert && save", "a\tb\tlonger tab", "two\r\nlines\nthree\n\rfour",
    "caf\xC3\xA9 \xE2\x82\xAC\xE2\x82 \xF0\x9F\x98\x80 \x80\xFF", "ends with a break\r\n",
  };
  const UINT formats[] = {0, DT_SINGLELINE, DT_EXPANDTABS, DT_NOPREFIX | DT_EXTERNALLEADING, DT_CENTER | DT_VCENTER,
                          DT_SINGLELINE | DT_WORDBREAK | DT_RIGHT};
  // Running the comparisons with a character extra of 0 and of 3 checks that both paths add the
  // extra spacing the same way.
  for (int extra : {0, 3}) {
    SetTextCharacterExtra(DC, extra);
    for (const char* text : texts)
      for (UINT format : formats) {
        const std::string what = std::string("\"") + text + "\" format " + std::to_string(format) + " extra " +
                                 std::to_string(extra);
        // An ellipsis flag takes the general layout; in a rectangle this wide it shortens nothing.
        RECT quick = Rect(7, 9, 20000, 40), general = quick;
        const int quickResult = DrawTextA(DC, text, -1, &quick, format | DT_CALCRECT);
        const int generalResult = DrawTextA(DC, text, -1, &general, format | DT_CALCRECT | DT_END_ELLIPSIS);
        EXPECT_EQ(quickResult, generalResult) << what;
        EXPECT_EQ(quick, general) << what << ": " << quick.right << "," << quick.bottom << " against "
                                  << general.right << "," << general.bottom;
        // The fields are cbSize, tab length 4, left margin 2, right margin 5 and uiLengthDrawn 0,
        // so margins and tab length feed both paths.
        DRAWTEXTPARAMS params{sizeof(DRAWTEXTPARAMS), 4, 2, 5, 0};
        DRAWTEXTPARAMS generalParams = params;
        // A writable copy is passed because DrawTextExA takes a non-const buffer; neither call
        // sets DT_MODIFYSTRING, so both read the same text.
        String copy = text;
        quick = Rect(7, 9, 20000, 40);
        general = quick;
        EXPECT_EQ(DrawTextExA(DC, copy.data(), -1, &quick, format | DT_CALCRECT, &params),
                  DrawTextExA(DC, copy.data(), -1, &general, format | DT_CALCRECT | DT_END_ELLIPSIS, &generalParams))
            << what;
        EXPECT_EQ(quick, general) << what;
        EXPECT_EQ(params.uiLengthDrawn, generalParams.uiLengthDrawn) << what;
      }

    for (const char* text : texts) {
      const int n = static_cast<int>(std::strlen(text));
      SIZE size{}, exSize{};
      ASSERT_TRUE(GetTextExtentPoint32A(DC, text, n, &size));
      // A maximum extent of 0 with null fit and width arrays asks only for the total size, which
      // must match GetTextExtentPoint32A.
      ASSERT_TRUE(GetTextExtentExPointA(DC, text, n, 0, nullptr, nullptr, &exSize));
      EXPECT_EQ(size.cx, exSize.cx) << text;
      EXPECT_EQ(size.cy, exSize.cy) << text;
      if (std::strchr(text, '\t') == nullptr) { // the run's width, tabs aside
        // MAKELONG keeps 16 bits of each value, which is enough for these widths.
        EXPECT_EQ(GetTabbedTextExtentA(DC, text, n, 0, nullptr),
                  MAKELONG(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy)))
            << text;
      }
    }
  }
  SetTextCharacterExtra(DC, 0);

  // Lines up to and past the length drawn from the stack, each drawn as TextOut draws its run.
  std::vector<std::uint32_t> byTextOut(W * H);
  for (int length : {1, 20, 63, 64, 65, 140}) {
    String text;
    for (int i = 0; i < length; ++i) text += "il.Wm"[i % 5]; // narrow and wide characters
    if (length == 140) text += "\xC3\xA9\xE2\x82\xAC";               // and two of more than one byte
    const int n = static_cast<int>(text.size());
    Clear();
    // Starting at x = -2 puts the first pixels off the left edge, so edge clipping is compared as
    // well.
    ASSERT_TRUE(TextOutA(DC, -2, 30, text.data(), n));
    // The TextOut result is saved before the canvas is cleared for the DrawText run.
    std::memcpy(byTextOut.data(), Pixels, byTextOut.size() * sizeof(std::uint32_t));
    Clear();
    RECT r = Rect(-2, 30, 20000, 60);
    // DT_NOPREFIX and DT_NOCLIP keep DrawText from reading '&' or clipping to r, so it should draw
    // exactly TextOut's run.
    DrawTextA(DC, text.data(), n, &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    // A non-empty ink box keeps the comparison from passing on two blank canvases.
    ASSERT_NE(InkBox(), RECT{}) << length;
    // memcmp compares every byte, alpha included, so both paths must give identical pixels.
    EXPECT_EQ(std::memcmp(byTextOut.data(), Pixels, byTextOut.size() * sizeof(std::uint32_t)), 0) << length;
  }
}
