// The DrawText layout with a fixed-width stand-in font (every character 10 pixels, lines 16
// high), so that every position is exact; and the decoding of text bytes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/TextCodec.h"
#include "platform/gdi/TextLayout.h"

namespace {

// Builds the font that every helper layout uses. Line pitch is 16, or 18 under DT_EXTERNALLEADING
// because ExternalLeading adds 2. AveCharWidth 10 puts the default tab stops every 80 pixels (8 ×
// 10).
TTextLayoutFont FixedFont()
{
  TTextLayoutFont font;
  font.Height = 16;
  font.ExternalLeading = 2;
  font.AveCharWidth = 10;
  // The width ignores the code, so a glyph's X depends only on its index in the line and on tabs,
  // never on how the bytes decoded.
  font.CharWidth = [](char32_t) { return 10; };
  return font;
}

// Re-encodes the laid-out glyphs rather than slicing the source bytes, so the result shows what
// the layout produced: consumed ampersands are absent and inserted ellipsis dots are present.
String LineText(const TTextLayoutLine& Line)
{
  String out;
  for (const auto& g : Line.Glyphs) TextCodec::AppendUtf8(out, g.Code);
  return out;
}

std::vector<String> Lines(const TTextLayoutResult& Layout)
{
  std::vector<String> out;
  for (const auto& line : Layout.Lines) out.push_back(LineText(line));
  return out;
}

// Every table-driven case goes through here with the fixed font. Options default to empty, so only
// the tab and margin tests pass their own.
TTextLayoutResult Layout(const String& Text, UINT Format, RECT R, const TTextLayoutOptions& Options = {})
{
  return LayoutText(Text.data(), Text.size(), Format, R, FixedFont(), Options);
}

} // namespace

// Stray bytes keep their Latin-1 value unless they fall where Windows-1252 assigns a character:
// 0x82 in the cut-off case becomes 0x201A, while 0xE2, 0xC0 and 0xED stay as they are.
TEST(TextCodecTest, DecodesUtf8AndTakesStrayBytesAsSingleCharacters)
{
  struct Case {
    String Bytes;
    std::vector<char32_t> Codes;
  } cases[] = {
    {"ab", {U'a', U'b'}},
    {"\xC3\xA9t\xC3\xA9", {0xE9, U't', 0xE9}},
    {"\xE2\x82\xAC", {0x20AC}},
    {"\xF0\x9F\x98\x80", {0x1F600}},
    {"\xE9t\xE9", {0xE9, U't', 0xE9}},              // Latin-1 text
    {"\x80", {0x20AC}},                              // the Windows-1252 euro sign
    {"\xE2\x82", {0xE2, 0x201A}},                    // cut-off sequence: each byte alone
    {"\xC0\xAF", {0xC0, 0xAF}},                      // overlong form
    {"\xED\xA0\x80", {0xED, 0xA0, 0x20AC}},        // encoded surrogate
    {String("a\0b", 3), {U'a', 0, U'b'}},
  };
  // Checks the decoded codes first, then that the SrcBegin/SrcEnd spans tile the input with no
  // gaps or overlaps.
  for (const auto& c : cases) {
    auto chars = TextCodec::Decode(c.Bytes.data(), c.Bytes.size());
    std::vector<char32_t> codes;
    for (const auto& ch : chars) codes.push_back(ch.Code);
    EXPECT_EQ(codes, c.Codes) << c.Bytes;
    // Every byte belongs to exactly one character, in order.
    std::uint32_t pos = 0;
    for (const auto& ch : chars) {
      EXPECT_EQ(ch.SrcBegin, pos);
      pos = ch.SrcEnd;
    }
    // The last span must end at the input size, so no trailing byte is dropped; the embedded NUL
    // in "a\0b" counts as a byte and a character like any other.
    EXPECT_EQ(pos, c.Bytes.size());
  }
  // A length of -1 reads up to the terminating NUL; a length of 2 converts only the first two wide
  // characters.
  EXPECT_EQ(TextCodec::WideToUtf8(L"a\u00e9\u20ac", -1), "a\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(TextCodec::WideToUtf8(L"abc", 2), "ab");
}

TEST(TextLayoutTest, BreaksLinesAndWraps)
{
  struct Case {
    const char* Name;
    String Text;
    UINT Format;
    int Width;
    std::vector<String> Expected;
  } cases[] = {
    {"each break kind", "a\r\nb\nc\rd\n\re", 0, 100, {"a", "b", "c", "d", "e"}},
    {"break at the end adds a line", "ab\r\n", 0, 100, {"ab", ""}},
    {"blank lines", "a\r\n\r\nb", 0, 100, {"a", "", "b"}},
    {"empty text has no line", "", 0, 100, {}},
    {"single line keeps breaks as nothing", "a\r\nb", DT_SINGLELINE, 100, {"a\r\nb"}},
    {"single line beats word break", "aaa bbb", DT_SINGLELINE | DT_WORDBREAK, 30, {"aaa bbb"}},
    {"no wrap without DT_WORDBREAK", "aaa bbb ccc", 0, 50, {"aaa bbb ccc"}},
    {"wrap at blanks", "aaa bbb ccc", DT_WORDBREAK, 75, {"aaa bbb", "ccc"}},
    {"fits exactly", "aaa bbb", DT_WORDBREAK, 70, {"aaa bbb"}},
    {"blanks at a break go", "aaa   bbb", DT_WORDBREAK, 50, {"aaa", "bbb"}},
    {"leading blanks stay", "  aa bb", DT_WORDBREAK, 50, {"  aa", "bb"}},
    {"long word overhangs", "aaaaaaaaaa bb", DT_WORDBREAK, 50, {"aaaaaaaaaa", "bb"}},
    {"long word after a word", "bb aaaaaaaaaa", DT_WORDBREAK, 50, {"bb", "aaaaaaaaaa"}},
    {"blanks after a long word go", "aaaaaaaaaa   ", DT_WORDBREAK, 50, {"aaaaaaaaaa"}},
    {"blanks at a paragraph's end stay", "aa bb  \nc", DT_WORDBREAK, 100, {"aa bb  ", "c"}},
    {"edit control breaks long words", "aaaaaaa bb", DT_WORDBREAK | DT_EDITCONTROL, 50, {"aaaaa", "aa bb"}},
    {"zero width: a word per line", "a b c", DT_WORDBREAK, 0, {"a", "b", "c"}},
    {"wrap inside paragraphs", "aa bb\ncc dd", DT_WORDBREAK, 30, {"aa", "bb", "cc", "dd"}},
    {"prefix underline char", "&File", 0, 100, {"File"}},
    {"double ampersand", "a&&b", 0, 100, {"a&b"}},
    {"ampersand at the end goes", "ab&", 0, 100, {"ab"}},
    {"no prefix", "&File", DT_NOPREFIX, 100, {"&File"}},
    {"prefix before a break", "a&\nb", 0, 100, {"a", "b"}},
  };
  // The rectangle is 100 high, so every case's lines fit and only Width matters. For example,
  // "wrap at blanks" keeps "aaa bbb" (70 ≤ 75), but adding " ccc" would reach 110.
  for (const auto& c : cases) EXPECT_EQ(Lines(Layout(c.Text, c.Format, Rect(0, 0, c.Width, 100))), c.Expected) << c.Name;
}

// The glyph count excludes each consumed ampersand. Only the glyph after a single & is underlined;
// && gives one plain &, and DT_HIDEPREFIX still drops the & but marks nothing.
TEST(TextLayoutTest, MarksThePrefixCharacter)
{
  struct Case {
    String Text;
    UINT Format;
    std::vector<bool> Underlined;
  } cases[] = {
    {"&File", 0, {true, false, false, false}},
    {"Sa&ve", 0, {false, false, true, false}},
    {"a&&b", 0, {false, false, false}},
    {"&File", DT_HIDEPREFIX, {false, false, false, false}},
  };
  for (const auto& c : cases) {
    auto layout = Layout(c.Text, c.Format | DT_SINGLELINE, Rect(0, 0, 100, 20));
    ASSERT_EQ(layout.Lines.size(), 1u);
    std::vector<bool> marks;
    for (const auto& g : layout.Lines[0].Glyphs) marks.push_back(g.Underline);
    EXPECT_EQ(marks, c.Underlined) << c.Text;
  }
}

// Result is the bottom of the text measured from the rectangle's top, not the text height alone.
// Vertical centre gives offset (40 − 16) / 2 = 12, so y = 22 and Result = 28. Bottom gives y = 50
// − 16 = 34, so Result = 40.
TEST(TextLayoutTest, PlacesLines)
{
  struct Case {
    const char* Name;
    String Text;
    UINT Format;
    RECT R;
    std::vector<POINT> Origins;
    int Result;
  } cases[] = {
    {"left top", "abc", DT_SINGLELINE, Rect(5, 7, 105, 47), {{5, 7}}, 16},
    {"centre", "abc", DT_SINGLELINE | DT_CENTER, Rect(0, 0, 100, 40), {{35, 0}}, 16},
    {"right", "abc", DT_SINGLELINE | DT_RIGHT, Rect(0, 0, 100, 40), {{70, 0}}, 16},
    {"vertical centre", "abc", DT_SINGLELINE | DT_VCENTER, Rect(0, 10, 100, 50), {{0, 22}}, 28},
    {"bottom", "abc", DT_SINGLELINE | DT_BOTTOM, Rect(0, 10, 100, 50), {{0, 34}}, 40},
    {"vcentre needs single line", "abc", DT_VCENTER, Rect(0, 0, 100, 40), {{0, 0}}, 16},
    {"centre too wide", "abcdefghijkl", DT_SINGLELINE | DT_CENTER, Rect(0, 0, 100, 40), {{-10, 0}}, 16},
    {"lines aligned each", "a\nabc", DT_RIGHT, Rect(0, 0, 100, 40), {{90, 0}, {70, 16}}, 32},
    {"external leading", "a\nb", DT_EXTERNALLEADING, Rect(0, 0, 100, 40), {{0, 0}, {0, 18}}, 36},
  };
  for (const auto& c : cases) {
    auto layout = Layout(c.Text, c.Format, c.R);
    std::vector<POINT> origins;
    for (const auto& line : layout.Lines) origins.push_back(POINT{line.X, line.Y});
    EXPECT_EQ(origins.size(), c.Origins.size()) << c.Name;
    // Stops at the shorter list so a wrong line count is reported above without indexing past
    // either vector.
    for (std::size_t i = 0; i < std::min(origins.size(), c.Origins.size()); ++i) {
      EXPECT_EQ(origins[i].x, c.Origins[i].x) << c.Name << " line " << i;
      EXPECT_EQ(origins[i].y, c.Origins[i].y) << c.Name << " line " << i;
    }
    EXPECT_EQ(layout.Result, c.Result) << c.Name;
  }
}

// CalcRect keeps left and top and moves right and bottom to the widest line and the total height.
// Empty text collapses to a point and returns 0. The ellipsis case keeps the given width 60, not
// the full 100 of the text.
TEST(TextLayoutTest, CalcRectFitsTheText)
{
  struct Case {
    const char* Name;
    String Text;
    UINT Format;
    RECT R;
    RECT Expected;
    int Result;
  } cases[] = {
    {"one line grows", "abcde", DT_SINGLELINE, Rect(10, 20, 10, 20), Rect(10, 20, 60, 36), 16},
    {"lines: widest", "abc\r\nabcde", 0, Rect(10, 10, 10, 10), Rect(10, 10, 60, 42), 32},
    {"wrapped: widest line", "aaa bbb ccc", DT_WORDBREAK, Rect(0, 0, 75, 0), Rect(0, 0, 70, 32), 32},
    {"wrapped: long word widens", "aaaaaaaaaa", DT_WORDBREAK, Rect(0, 0, 50, 0), Rect(0, 0, 100, 16), 16},
    {"empty text", "", 0, Rect(3, 4, 50, 60), Rect(3, 4, 3, 4), 0},
    {"empty text single line", "", DT_SINGLELINE, Rect(3, 4, 50, 60), Rect(3, 4, 3, 4), 0},
    {"trailing break", "ab\r\n", 0, Rect(0, 0, 0, 0), Rect(0, 0, 20, 32), 32},
    {"vertical flags do not move it", "ab", DT_SINGLELINE | DT_VCENTER, Rect(0, 0, 100, 100), Rect(0, 0, 20, 16), 16},
    {"ellipsis keeps the width", "abcdefghij", DT_SINGLELINE | DT_END_ELLIPSIS, Rect(0, 0, 60, 20), Rect(0, 0, 60, 16), 16},
    {"huge width", "aaa bbb", DT_WORDBREAK, Rect(0, 0, 0x7FFFFFFF, 1), Rect(0, 0, 70, 16), 16},
  };
  for (const auto& c : cases) {
    auto layout = Layout(c.Text, c.Format | DT_CALCRECT, c.R);
    // The four coordinates are spelled out so a mismatch shows the actual rectangle.
    EXPECT_EQ(layout.CalcRect, c.Expected) << c.Name << ": " << layout.CalcRect.left << "," << layout.CalcRect.top
                                           << "," << layout.CalcRect.right << "," << layout.CalcRect.bottom;
    EXPECT_EQ(layout.Result, c.Result) << c.Name;
  }
}

// Default stops fall every 80 pixels. A tab that starts exactly on a stop, at x 80 after eight
// characters, still advances to the next stop, 160. DT_TABSTOP's high byte 4 gives stops of 4 × 10
// = 40. Options {true, 2, 0, 0} give 20. Without DT_EXPANDTABS the tab is an ordinary 10-pixel
// glyph, so b sits at 20.
TEST(TextLayoutTest, ExpandsTabs)
{
  struct Case {
    const char* Name;
    String Text;
    UINT Format;
    TTextLayoutOptions Options;
    int SecondX; // x of the character after the first tab
  } cases[] = {
    {"8 average widths", "a\tb", DT_EXPANDTABS, {}, 80},
    {"tab at a stop jumps a whole stop", "aaaaaaaa\tb", DT_EXPANDTABS, {}, 160},
    {"DT_TABSTOP length in the high byte", "a\tb", DT_EXPANDTABS | DT_TABSTOP | (4 << 8), {}, 40},
    {"DrawTextEx tab length", "a\tb", DT_EXPANDTABS, {true, 2, 0, 0}, 20},
    {"not expanded: a plain character", "a\tb", 0, {}, 20},
  };
  for (const auto& c : cases) {
    auto layout = Layout(c.Text, c.Format | DT_SINGLELINE, Rect(0, 0, 400, 20), c.Options);
    ASSERT_EQ(layout.Lines.size(), 1u);
    const auto& glyphs = layout.Lines[0].Glyphs;
    std::size_t tab = 0;
    while (glyphs[tab].Code != U'\t') ++tab;
    // The scan for the tab above assumes each text has one; the character after it carries the
    // expanded position.
    EXPECT_EQ(glyphs[tab + 1].X, c.SecondX) << c.Name;
  }
  // With DT_TABSTOP the high byte is a length, not DT_CALCRECT (0x400) nor DT_NOPREFIX (0x800).
  auto layout = Layout("&a\tb", DT_EXPANDTABS | DT_TABSTOP | DT_SINGLELINE | (12 << 8), Rect(0, 0, 400, 20));
  // The & survives as text and the 12 in the high byte is read as a length, not as those flags.
  EXPECT_EQ(LineText(layout.Lines[0]), "a\tb");
  // DT_CALCRECT is not in effect, so the rectangle comes back as given.
  EXPECT_EQ(layout.CalcRect, Rect(0, 0, 400, 20));
  // Wrapped lines measure tabs from their own start.
  layout = Layout("aaaaaaaaa bb\tc", DT_EXPANDTABS | DT_WORDBREAK, Rect(0, 0, 100, 100));
  ASSERT_EQ(Lines(layout), (std::vector<String>{"aaaaaaaaa", "bb\tc"}));
  // On "bb\tc" the tab starts at x 20 and jumps to the first stop at 80, measured from the wrapped
  // line's own start; c is glyph 3.
  EXPECT_EQ(layout.Lines[1].Glyphs[3].X, 80);
}

// With 10-pixel characters the ellipsis costs 30. At width 60 "abc..." fits exactly, while at 59
// only "ab..." (50) fits. The path cases keep the last segment: "c:\...\file.txt" is 15
// characters, exactly 150.
TEST(TextLayoutTest, ShortensWithEllipses)
{
  struct Case {
    const char* Name;
    String Text;
    UINT Format;
    int Width;
    String Expected;
  } cases[] = {
    {"end: fits untouched", "abcdef", DT_END_ELLIPSIS, 60, "abcdef"},
    {"end", "abcdefghij", DT_END_ELLIPSIS, 60, "abc..."},
    {"end, one pixel less", "abcdefghij", DT_END_ELLIPSIS, 59, "ab..."},
    {"end, no room", "abcdefghij", DT_END_ELLIPSIS, 10, "..."},
    {"word", "one two three", DT_WORD_ELLIPSIS, 100, "one two..."},
    {"word, first word too long", "abcdefghijkl", DT_WORD_ELLIPSIS, 60, "abc..."},
    {"path keeps the file name", "c:\\dir\\sub\\file.txt", DT_PATH_ELLIPSIS, 150, "c:\\...\\file.txt"},
    {"path with slashes", "/home/ann/videos/a.mkv", DT_PATH_ELLIPSIS, 120, "/ho.../a.mkv"},
    {"path: name too long", "c:\\dir\\sub\\file.txt", DT_PATH_ELLIPSIS, 100, "...\\fil..."},
    {"path without separator", "abcdefghij", DT_PATH_ELLIPSIS, 60, "abc..."},
    {"prefix is kept on the shown part", "&abcdefghij", DT_END_ELLIPSIS, 60, "abc..."},
  };
  for (const auto& c : cases) {
    auto layout = Layout(c.Text, c.Format | DT_SINGLELINE, Rect(0, 0, c.Width, 20));
    ASSERT_EQ(layout.Lines.size(), 1u) << c.Name;
    EXPECT_EQ(LineText(layout.Lines[0]), c.Expected) << c.Name;
    // The floor of 30 allows the bare "..." to overhang rectangles narrower than itself, as in the
    // width-10 case.
    EXPECT_LE(layout.Lines[0].Width, std::max(c.Width, 30)) << c.Name;
  }
  // Each line of a multi-line text is shortened on its own.
  auto layout = Layout("abcdefghij\nab", DT_END_ELLIPSIS, Rect(0, 0, 60, 100));
  // Only the first line is too wide and shortened; "ab" is left whole.
  EXPECT_EQ(Lines(layout), (std::vector<String>{"abc...", "ab"}));
}

// ModifiedText is the shortened source text with its prefix & kept. It is reported only when
// DT_MODIFYSTRING is set and the text actually had to change; otherwise Modified is false and the
// text empty.
TEST(TextLayoutTest, ModifyStringGivesTheShownText)
{
  struct Case {
    String Text;
    UINT Format;
    bool Modified;
    String Expected;
  } cases[] = {
    {"&abcdefghij", DT_END_ELLIPSIS | DT_MODIFYSTRING, true, "&abc..."},
    {"abcdefghij", DT_END_ELLIPSIS, false, ""},
    {"abc", DT_END_ELLIPSIS | DT_MODIFYSTRING, false, ""},
    {"c:\\dir\\sub\\file.txt", DT_PATH_ELLIPSIS | DT_MODIFYSTRING, true, "c:\\...\\file.txt"},
  };
  for (const auto& c : cases) {
    auto layout = Layout(c.Text, c.Format | DT_SINGLELINE, Rect(0, 0, 150, 20));
    // At 150 "&abcdefghij" (100 wide shown) would fit untouched, so texts starting with & are laid
    // out again at 60 to force shortening.
    if (c.Text[0] == '&') layout = Layout(c.Text, c.Format | DT_SINGLELINE, Rect(0, 0, 60, 20));
    EXPECT_EQ(layout.Modified, c.Modified) << c.Text;
    EXPECT_EQ(layout.ModifiedText, c.Expected) << c.Text;
  }
}

TEST(TextLayoutTest, MarginsAndLengthDrawn)
{
  // Left margin 5 and right margin 15 leave 80 of the 100 pixels. Right alignment gives 100 − 15 −
  // 30 = 55. CalcRect gives right = 5 + 30 + 15 = 50. Wrapping at 60 leaves 40, so "aaa bbb" (70)
  // splits.
  TTextLayoutOptions margins{true, 0, 5, 15};
  auto layout = Layout("abc", DT_SINGLELINE | DT_CENTER, Rect(0, 0, 100, 20), margins);
  EXPECT_EQ(layout.Lines[0].X, 5 + (80 - 30) / 2);
  layout = Layout("abc", DT_SINGLELINE | DT_RIGHT, Rect(0, 0, 100, 20), margins);
  EXPECT_EQ(layout.Lines[0].X, 55);
  layout = Layout("abc", DT_SINGLELINE | DT_CALCRECT, Rect(0, 0, 100, 20), margins);
  EXPECT_EQ(layout.CalcRect.right, 50);
  layout = Layout("aaa bbb", DT_WORDBREAK, Rect(0, 0, 60, 100), margins);
  EXPECT_EQ(Lines(layout), (std::vector<String>{"aaa", "bbb"}));

  // uiLengthDrawn stops at the first line that starts below the rectangle.
  layout = Layout("ab\ncd\nef", 0, Rect(0, 0, 100, 32));
  // The lines start at 0, 16 and 32. A line starting exactly at the bottom, 32, counts as below.
  // The count includes each drawn line's break byte, so "ab\ncd\n" gives 6.
  EXPECT_EQ(layout.LengthDrawn, 6u);
  layout = Layout("ab\ncd\nef", 0, Rect(0, 0, 100, 33));
  EXPECT_EQ(layout.LengthDrawn, 8u);

  // DT_EDITCONTROL leaves out a last line that would show only in part.
  layout = Layout("a\nb\nc", DT_EDITCONTROL, Rect(0, 0, 100, 40));
  std::vector<bool> visible;
  for (const auto& line : layout.Lines) visible.push_back(line.Visible);
  // The third line spans 32–48 in a 40-high rectangle, so it is only partly inside.
  EXPECT_EQ(visible, (std::vector<bool>{true, true, false}));
  // ... and with DT_END_ELLIPSIS the last line shown says that more follows.
  layout = Layout("aaa bbb ccc ddd eee", DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS, Rect(0, 0, 70, 35));
  // "eee" on the third line (32–48) would be cut off, so the second line is the last one shown.
  // Its "ccc ddd" is shortened to fit 70 with an ellipsis ("ccc ...", 70). The hidden line is
  // still laid out.
  EXPECT_EQ(Lines(layout), (std::vector<String>{"aaa bbb", "ccc ...", "eee"}));
  EXPECT_FALSE(layout.Lines[2].Visible);
  // The first line shows even in a rectangle lower than a line.
  layout = Layout("a\nb", DT_EDITCONTROL, Rect(0, 0, 100, 10));
  // The first line is visible even though its 16 pixels exceed the 10-high rectangle.
  EXPECT_TRUE(layout.Lines[0].Visible);
  EXPECT_FALSE(layout.Lines[1].Visible);
}

// MeasureTextExtent gives what LayoutText gives for every text and format it takes, having
// asked the font for the same characters in the same order; it takes no other format.
TEST(TextLayoutTest, MeasuringWithoutLayingOutMatchesTheLayout)
{
  // The 27 texts cover prefixes at edges and before breaks, every break kind, tabs, multi-byte,
  // cut-off and stray bytes, embedded NULs, control characters, and 'x', whose negative width the
  // layout treats as zero.
  const String texts[] = {
    "", "&", "&&", "a", "a&", "&a&b", "Convert the clip", "a\tb\tc", "\tx\t", "ab\r\ncde", "ab\n\rcd",
    "a\r\r\nb", "a\n\nb", "a\n", "\n", "\r\n\r\n", "&\r\nx", "x&\n", "x&&\r", "&\txyz", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
    "\xE2\x82 cut", "\x80\x81\xFF", String("a\0b\0", 4), "xxx", "a\x01" "b\x1F" "c", "AVeryLongWordThatNeverBreaks at all",
  };
  const UINT formats[] = {
    0, DT_SINGLELINE, DT_EXPANDTABS, DT_EXPANDTABS | DT_SINGLELINE, DT_NOPREFIX, DT_HIDEPREFIX | DT_EXPANDTABS,
    DT_EXTERNALLEADING, DT_CENTER | DT_VCENTER | DT_SINGLELINE, DT_RIGHT | DT_BOTTOM, DT_SINGLELINE | DT_WORDBREAK,
    DT_EDITCONTROL, DT_MODIFYSTRING | DT_NOCLIP, DT_PREFIXONLY | DT_NOPREFIX,
  };
  const RECT rects[] = {Rect(10, 20, 10, 20), Rect(0, 0, 40, 30), Rect(-5, 7, 300, 100)};
  // The second option set gives tab length 3 and margins 2 and 9; the third tries a negative left
  // margin.
  const TTextLayoutOptions options[] = {{}, {true, 3, 2, 9}, {true, 0, -4, 0}};

  std::vector<char32_t> asked;
  TTextLayoutFont font;
  font.Height = 13;
  font.ExternalLeading = 3;
  font.AveCharWidth = 6;
  // Every character its own width; 'x' measures negative (the layout takes it as nothing).
  font.CharWidth = [&asked](char32_t C) {
    asked.push_back(C);
    // Widths vary by code and are larger above 0x7F, so a different decoding or a different lookup
    // order changes the recorded sequence.
    return C == U'x' ? -4 : static_cast<int>(C % 13) + (C > 0x7F ? 9 : 2);
  };
  auto show = [](const RECT& R) {
    return std::to_string(R.left) + "," + std::to_string(R.top) + "," + std::to_string(R.right) + "," +
           std::to_string(R.bottom);
  };
  int measured = 0;
  // Every combination runs once with font.SingleByte false and once with it true.
  for (bool singleByte : {false, true}) {
    font.SingleByte = singleByte;
    for (const String& text : texts)
      for (UINT format : formats)
        for (const RECT& r : rects)
          for (const TTextLayoutOptions& o : options) {
            const std::string what = "\"" + text + "\" format " + std::to_string(format) + " rect " + show(r) +
                                     " margins " + std::to_string(o.LeftMargin) + (singleByte ? " single-byte" : "");
            asked.clear();
            // DT_CALCRECT is forced on every format, so both calls only measure.
            const TTextLayoutResult layout = LayoutText(text.data(), text.size(), format | DT_CALCRECT, r, font, o);
            const std::vector<char32_t> layoutAsked = asked;
            asked.clear();
            TTextExtent extent;
            ASSERT_TRUE(MeasureTextExtent(text.data(), text.size(), format | DT_CALCRECT, r, font, o, extent)) << what;
            EXPECT_EQ(show(extent.CalcRect), show(layout.CalcRect)) << what;
            EXPECT_EQ(extent.Result, layout.Result) << what;
            EXPECT_EQ(extent.LengthDrawn, layout.LengthDrawn) << what;
            // Equal results are not enough: MeasureTextExtent must ask the font for the same
            // characters in the same order as the layout.
            EXPECT_EQ(asked, layoutAsked) << what;
            ++measured;
          }
  }
  // 2 font modes × 27 texts × 13 formats × 3 rectangles × 3 option sets; this guards against an
  // early ASSERT silently skipping combinations.
  EXPECT_EQ(measured, 2 * 27 * 13 * 3 * 3);

  // Formats that wrap, shorten, take a tab length or only draw are laid out in full.
  const UINT others[] = {
    DT_WORDBREAK | DT_CALCRECT, DT_END_ELLIPSIS | DT_CALCRECT, DT_PATH_ELLIPSIS | DT_SINGLELINE | DT_CALCRECT,
    DT_WORD_ELLIPSIS | DT_CALCRECT, DT_TABSTOP | DT_EXPANDTABS | DT_CALCRECT | 0x0300, DT_SINGLELINE, 0,
  };
  for (UINT format : others) {
    asked.clear();
    TTextExtent extent;
    // Refused formats must fail before measuring anything, including those without DT_CALCRECT and
    // the one whose high byte 0x03 is a tab length.
    EXPECT_FALSE(MeasureTextExtent("ab cd", 5, format, Rect(0, 0, 10, 10), font, {}, extent)) << format;
    EXPECT_TRUE(asked.empty()) << format;
  }
}
