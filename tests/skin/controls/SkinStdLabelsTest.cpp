/*
 * Tests the skinned label controls (the standard label, the multi-line text label and the link
 * label) on a white form whose skin comes from the in-memory records in Records(). Most checks
 * render a label with Snapshot and look for pixels of one exact colour, using the bounding box
 * from ColourBox. The auto-size tests compare a label's size either against a fresh label built
 * into the same state or against what DrawText measures. The link-label tests swap the shell
 * opener for a script that writes each argument it receives to a file, so a click can be checked
 * without a browser. The last test frees the skin and checks that each label stops using it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/os/Shell.h"
#include "skin/controls/SkinStdLabels.h"
#include "tests/skin/support/SkinTestSupport.h"

namespace {

// TColor keeps red in the low byte and blue in the high one, so 0x0000FF is red. The records'
// fontcolor=255 and activefontcolor=65280 equal Red and Green, which lets pixel checks match the
// skin's colours exactly.
constexpr TColor Red = 0x0000FF, Blue = 0xFF0000, Green = 0x00FF00, White = 0xFFFFFF;
// Highlight and Shadow equal the records' cbtnhighlight=65535 and cbtnshadow=8388736, so embossed
// pixels can be found by exact colour.
constexpr TColor Highlight = 0x00FFFF, Shadow = 0x800080;

// A stdlabel record with a big bold font (solid strokes for the pixel checks), red text and a
// green active colour; the skin's highlight and shadow colours are yellow and purple.
String Records()
{
  // The two records are identical but sit at different indices: "stdlabel" is control 0 and "bold"
  // is control 1. The first test relies on this, expecting skin index 0 only for the "stdlabel"
  // name.
  return "[SKINCONTROLS]\ncount=2\n0=stdlabel:stdlabel\n1=bold:stdlabel\n"
         "[stdlabel]\nfontname=Arial\nfontheight=30\nfontstyle=fsbold\nfontcolor=255\nactivefontcolor=65280\n"
         "[bold]\nfontname=Arial\nfontheight=30\nfontstyle=fsbold\nfontcolor=255\nactivefontcolor=65280\n"
         "[SKINCOLORS]\ncbtnhighlight=65535\ncbtnshadow=8388736\n";
}

// The bounding box of the pixels of exactly Colour (empty when there are none).
TRect ColourBox(TBitmap* B, TColor Colour)
{
  // The box starts inverted (left and top at the far edges, right and bottom at -1), so the first
  // matching pixel sets all four sides through the min and max below.
  TRect box = Rect(B->GetWidth(), B->GetHeight(), -1, -1);
  for (int y = 0; y < B->GetHeight(); ++y)
    for (int x = 0; x < B->GetWidth(); ++x)
      if (BitmapPixel(B, x, y) == Colour) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        // Right and bottom are exclusive: one match at (5,7) gives the box {5,7,6,8}.
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  // A right side still at -1 means no pixel matched, and the zero rect lets callers test the
  // result with IsNullRect.
  return box.right < 0 ? Rect(0, 0, 0, 0) : box;
}

class SkinStdLabelsTest : public TSkinControlTest {
protected:
  void SetUp() override
  {
    TSkinControlTest::SetUp();
    Form = NewForm(100, 100, 400, 300);
    Form->SetColor(White);
    // The skin colours are loaded separately from the same Records text through a TMemIniFile, so
    // Highlight and Shadow are the colours the skin paints with.
    Skin = NewSkin({}, Records());
    TStringList lines;
    lines.SetText(Records());
    TMemIniFile ini("");
    ini.SetStrings(&lines);
    Skin->SkinColors->LoadFromFile(&ini);
  }
  // Creates a label at 10,10 with a size of 200x40. A TskSkinTextLabel gets no caption because its
  // text comes from its lines. Passing Skinned=false leaves the label without skin data.
  template <typename T>
  T* Label(const char* Caption, bool Skinned = true)
  {
    auto* l = new T(Form);
    l->SetParent(Form);
    l->SetBounds(10, 10, 200, 40);
    if constexpr (!std::is_same_v<T, TskSkinTextLabel>)
      l->SetCaption(Caption);
    if (Skinned)
      l->SetSkinData(Skin);
    return l;
  }

  TForm* Form = nullptr;
  TskSkinData* Skin = nullptr;
};

TEST_F(SkinStdLabelsTest, TheStandardLabelTakesTheSkinFontAndColour)
{
  // The font in use is picked in this order: the label's own Font when UseSkinFont is false,
  // otherwise the matching skin record's font, otherwise DefaultFont. For example, a missing
  // record with its own font gives height 20 in Blue, not the record's Red.
  struct Case {
    const char* Name;
    // A null record skips both SetSkinDataName and SetSkinData.
    const char* Record;  // null: no skin data
    bool UseSkinFont, UseSkinColor;
    int ExpectedHeight;  // of the AutoSized label: the font's
    TColor Colour;       // solid text pixels
  } const cases[] = {
      {"skinned", "stdlabel", true, true, 30, Red},
      {"skinned, own colour", "stdlabel", true, false, 30, Blue},
      {"skinned, own font", "stdlabel", false, true, 20, Red},
      {"no such record, default font", "missing", true, true, 26, Green},
      {"no such record, own font", "missing", false, true, 20, Blue},
      {"no skin data", nullptr, true, true, 26, Green},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* l = new TskSkinStdLabel(Form);
    l->SetParent(Form);
    l->SetBounds(10, 10, 10, 10);
    l->SetAutoSize(true);
    l->GetFont()->SetName("Arial");
    l->GetFont()->SetHeight(20);
    l->GetFont()->SetStyle(fsBold);
    l->GetFont()->SetColor(Blue);
    l->GetDefaultFont()->SetName("Arial");
    l->GetDefaultFont()->SetHeight(26);
    l->GetDefaultFont()->SetStyle(fsBold);
    l->GetDefaultFont()->SetColor(Green);
    l->SetUseSkinFont(c.UseSkinFont);
    l->SetUseSkinColor(c.UseSkinColor);
    l->SetCaption("IIII");
    if (c.Record) {
      l->SetSkinDataName(c.Record);
      l->SetSkinData(Skin);
    }
    // Only the "stdlabel" name finds a record (index 0). A missing name, or no skin data at all,
    // leaves the index at -1.
    EXPECT_EQ(c.Record && std::string(c.Record) == "stdlabel" ? 0 : -1, l->GetSkinIndex());
    EXPECT_EQ(c.ExpectedHeight, l->GetHeight());
    // The text is "IIII" in a bold font, so the solid strokes hold pixels of exactly the expected
    // colour.
    EXPECT_FALSE(IsNullRect(ColourBox(Snapshot(l).get(), c.Colour)));
    delete l;
  }
}

// A label sized to its text follows every change of text, font, skin and state, also back to a
// text it had before: each size is the one a new label in that state measures.
TEST_F(SkinStdLabelsTest, AnAutoSizedLabelFollowsEachChangeOfItsTextFontAndSkin)
{
  using TStep = std::function<void(TskSkinStdLabel*)>;
  // The steps run in order and build on each other. Step i is checked after steps 0..i have been
  // applied.
  const std::vector<std::pair<const char*, TStep>> steps = {
      {"wide text", [](TskSkinStdLabel* L) { L->SetCaption("Wide text"); }},
      {"smaller font", [](TskSkinStdLabel* L) { L->GetFont()->SetHeight(14); }},
      {"narrow text", [](TskSkinStdLabel* L) { L->SetCaption("I"); }},
      {"larger font", [](TskSkinStdLabel* L) { L->GetFont()->SetHeight(22); }},
      {"the wide text again", [](TskSkinStdLabel* L) { L->SetCaption("Wide text"); }},
      {"bold", [](TskSkinStdLabel* L) { L->GetFont()->SetStyle(fsBold); }},
      {"skinned", [this](TskSkinStdLabel* L) { L->SetSkinData(Skin); }},
      {"own font", [this](TskSkinStdLabel* L) {
         // SetSkinData is called again after turning off the skin font, so the label re-reads its
         // skin with the new setting.
         L->SetUseSkinFont(false);
         L->SetSkinData(Skin);
       }},
      {"disabled", [](TskSkinStdLabel* L) { L->SetEnabled(false); }},
      {"accelerator", [](TskSkinStdLabel* L) { L->SetCaption("W&ide"); }},
      {"no accelerator", [](TskSkinStdLabel* L) { L->SetShowAccelChar(false); }},
      {"two lines", [](TskSkinStdLabel* L) { L->SetCaption("Wide\ntext"); }},
  };
  auto* label = new TskSkinStdLabel(Form);
  label->SetParent(Form);
  label->SetAutoSize(true);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].first);
    steps[i].second(label);
    // Each fresh label gets the same steps with AutoSize off and only then turns AutoSize on. Its
    // size is therefore a first measurement, with nothing remembered from earlier changes.
    auto* fresh = new TskSkinStdLabel(Form);
    fresh->SetParent(Form);
    fresh->SetAutoSize(false);
    for (std::size_t j = 0; j <= i; ++j)
      steps[j].second(fresh);
    fresh->SetAutoSize(true);
    EXPECT_EQ(fresh->GetWidth(), label->GetWidth());
    EXPECT_EQ(fresh->GetHeight(), label->GetHeight());
    delete fresh;
  }
}

// Measured again with nothing changed (the size it takes is remembered), a label stretched away
// from its text's size takes that size back, a right-aligned one keeping its right edge, and it
// still paints as a label that was never stretched.
TEST_F(SkinStdLabelsTest, AnUnchangedLabelMeasuredAgainTakesItsSizeBack)
{
  struct Case {
    const char* Name;
    TAlignment Alignment;
    bool Enabled, Skinned;
  } const cases[] = {
      {"left", taLeftJustify, true, true},
      {"right", taRightJustify, true, true},
      {"centred", taCenter, true, false},
      {"right, disabled", taRightJustify, false, true},
      {"left, disabled, unskinned", taLeftJustify, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto make = [&] {
      auto* l = new TskSkinStdLabel(Form);
      l->SetParent(Form);
      l->SetAutoSize(true);
      l->SetAlignment(c.Alignment);
      l->SetEnabled(c.Enabled);
      l->SetBounds(40, 20, 10, 10);
      l->SetCaption("Wide text");
      if (c.Skinned)
        l->SetSkinData(Skin);
      return l;
    };
    auto* fresh = make();
    auto* label = make();
    // The label is stretched to 300x80 at left 30, so its right edge is at 330. ChangeSkinData
    // then makes it measure again with nothing else changed.
    label->SetBounds(30, 20, 300, 80); // right edge at 330
    label->ChangeSkinData();
    EXPECT_EQ(fresh->GetWidth(), label->GetWidth());
    EXPECT_EQ(fresh->GetHeight(), label->GetHeight());
    // A right-aligned label shrinks toward its right edge, so its left becomes 330 minus the text
    // width. Other alignments keep left at 30.
    EXPECT_EQ(c.Alignment == taRightJustify ? 330 - fresh->GetWidth() : 30, label->GetLeft());
    auto expected = Snapshot(fresh);
    auto shot = Snapshot(label);
    // Compares only the area of the unstretched label, pixel by pixel. The first difference stops
    // the case and reports its coordinates.
    for (int y = 0; y < fresh->GetHeight(); ++y)
      for (int x = 0; x < fresh->GetWidth(); ++x)
        ASSERT_EQ(BitmapPixel(expected.get(), x, y), BitmapPixel(shot.get(), x, y)) << x << "," << y;
    // Measured again after a change of text, it follows the text.
    label->SetCaption("I");
    // Both labels get the new caption, so the check after re-measuring is about following the text
    // rather than restoring the old size.
    fresh->SetCaption("I");
    label->ChangeSkinData();
    EXPECT_EQ(fresh->GetWidth(), label->GetWidth());
    if (c.Alignment == taRightJustify)
      EXPECT_EQ(330, label->GetLeft() + label->GetWidth());
    else
      EXPECT_EQ(30, label->GetLeft());
    delete fresh;
    delete label;
  }
}

// An auto-sized label takes the size DrawText measures for its text in its font, when it is
// measured first and when it is measured again unchanged.
TEST_F(SkinStdLabelsTest, AnAutoSizedLabelTakesTheSizeDrawTextMeasures)
{
  struct Case {
    const char* Caption;
    bool ShowAccelChar, Enabled, Skinned;
  } const cases[] = {
      {"Wide text", true, true, false},  {"W&ide", true, true, false},   {"W&ide", false, true, false},
      {"", true, true, false},           {"&", true, true, false},       {"&", false, true, true},
      {"Two\nlines", true, true, false}, {"Tab\there", true, false, true}, {"Wide text", true, true, true},
      {"x&&y", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Caption);
    auto* l = new TskSkinStdLabel(Form);
    l->GetDefaultFont()->SetName("Arial");
    l->GetDefaultFont()->SetHeight(20);
    l->SetParent(Form);
    l->SetAutoSize(true);
    l->SetShowAccelChar(c.ShowAccelChar);
    l->SetEnabled(c.Enabled);
    if (c.Skinned)
      l->SetSkinData(Skin);
    l->SetCaption(c.Caption);
    // The general measure: DrawText in the font the label draws with.
    auto measure = std::make_unique<TBitmap>();
    measure->SetSize(1, 1);
    TFont* font = measure->GetCanvas()->GetFont();
    font->SetName("Arial");
    // A skinned label draws with the record's 30-pixel bold Arial. An unskinned one draws with the
    // 20-pixel regular default font set above.
    font->SetHeight(c.Skinned ? 30 : 20);
    font->SetStyle(c.Skinned ? TFontStyles{fsBold} : TFontStyles{0});
    String text = c.Caption;
    // The expected size treats an empty caption, or a lone "&" while the accelerator is shown, as
    // a single space. A lone prefix character would otherwise measure nothing visible.
    if (text.empty() || (c.ShowAccelChar && text == "&"))
      text += ' ';
    TRect expected = Rect(0, 0, 0, 0);
    // DT_CALCRECT only writes the size into expected. DT_NOPREFIX is added when ShowAccelChar is
    // off, so "&" is measured as a literal character.
    DrawTextA(measure->GetCanvas()->GetHandle(), text.c_str(), static_cast<int>(text.size()), &expected,
              DT_EXPANDTABS | DT_CALCRECT | (c.ShowAccelChar ? 0 : DT_NOPREFIX));
    // The first pass checks the size measured when the caption was set. The second pass checks the
    // size after an unchanged ChangeSkinData.
    for (int again = 0; again < 2; ++again) {
      EXPECT_EQ(expected.right, l->GetWidth()) << again;
      EXPECT_EQ(expected.bottom, l->GetHeight()) << again;
      l->ChangeSkinData();
    }
    delete l;
  }
}

TEST_F(SkinStdLabelsTest, ADisabledLabelIsEmbossedInTheSkinColours)
{
  auto* skinned = Label<TskSkinStdLabel>("IIII");
  skinned->SetEnabled(false);
  auto shot = Snapshot(skinned);
  // The skinned disabled label is drawn twice, once in the skin highlight and once in the skin
  // shadow, with the red font colour absent.
  const TRect light = ColourBox(shot.get(), Highlight), dark = ColourBox(shot.get(), Shadow);
  ASSERT_FALSE(IsNullRect(light));
  ASSERT_FALSE(IsNullRect(dark));
  // The shadow covers the highlight but for its right and bottom edges.
  EXPECT_EQ(dark.right + 1, light.right) << "the highlight one pixel right";
  EXPECT_EQ(dark.bottom + 1, light.bottom) << "and one down";
  EXPECT_TRUE(IsNullRect(ColourBox(shot.get(), Red)));
  // Unskinned, the system's colours.
  auto* plain = Label<TskSkinStdLabel>("IIII", false);
  plain->GetDefaultFont()->SetHeight(30);
  plain->GetDefaultFont()->SetStyle(fsBold);
  plain->SetEnabled(false);
  shot = Snapshot(plain);
  // Without skin data the label embosses in the system button shadow colour and never uses the
  // skin's Shadow.
  EXPECT_FALSE(IsNullRect(ColourBox(shot.get(), ColorToRGB(clBtnShadow))));
  EXPECT_TRUE(IsNullRect(ColourBox(shot.get(), Shadow)));
}

TEST_F(SkinStdLabelsTest, AnEndEllipsisCutsATextWiderThanTheLabel)
{
  auto* l = Label<TskSkinStdLabel>("A long caption that does not fit");
  // Turning AutoSize off keeps the 120-pixel width, so the long caption overflows the label.
  l->SetAutoSize(false);
  l->SetBounds(10, 10, 120, 40);
  auto whole = Snapshot(l);
  l->SetEllipsType(spetEndEllips);
  auto cut = Snapshot(l);
  // The last 20 columns: cut text without an ellipsis there, dots with one.
  int wholeRed = 0, cutRed = 0;
  // The count covers columns 100 to 119 over the full 40-pixel height. With the ellipsis, three
  // dots replace letter strokes there, so fewer red pixels are expected.
  for (int y = 0; y < 40; ++y)
    for (int x = 100; x < 120; ++x) {
      wholeRed += BitmapPixel(whole.get(), x, y) == Red;
      cutRed += BitmapPixel(cut.get(), x, y) == Red;
    }
  EXPECT_NE(wholeRed, cutRed);
  EXPECT_LT(cutRed, wholeRed) << "three dots instead of letters";
}

TEST_F(SkinStdLabelsTest, ATextLabelSizesItselfToItsLines)
{
  auto* l = Label<TskSkinTextLabel>("");
  // A text label sizes itself by default, with no SetAutoSize call.
  EXPECT_TRUE(l->GetAutoSize());
  TStringList lines;
  lines.Add("one");
  lines.Add("two");
  lines.Add("three");
  l->SetLines(&lines);
  TCanvas* canvas = Form->GetCanvas();
  // The form canvas is set to the record's font (30-pixel bold Arial) so its TextHeight and
  // TextWidth match what the label measures with.
  canvas->GetFont()->SetName("Arial");
  canvas->GetFont()->SetHeight(30);
  canvas->GetFont()->SetStyle(fsBold);
  const int line = canvas->TextHeight("A");
  // The height is the line count times one text height, and the width is that of the widest line
  // ("three").
  EXPECT_EQ(3 * line, l->GetHeight()) << "exactly three lines";
  EXPECT_EQ(canvas->TextWidth("three"), l->GetWidth());
  // A line added through GetLines also re-measures the label, just as SetLines did.
  l->GetLines()->Add("four and more");
  EXPECT_EQ(4 * line, l->GetHeight());
  EXPECT_EQ(canvas->TextWidth("four and more"), l->GetWidth());
}

TEST_F(SkinStdLabelsTest, ATextLabelLaysItsLinesOutTopCentreOrBottom)
{
  auto* l = Label<TskSkinTextLabel>("");
  l->SetAutoSize(false);
  // AutoSize is turned off so the 65x65 box leaves room below the single line for the three
  // layouts.
  l->SetBounds(10, 10, 65, 65);
  l->GetLines()->Add("I");
  const int top = ColourBox(Snapshot(l).get(), Red).top;
  l->SetLayout(tlBottom);
  const int bottom = ColourBox(Snapshot(l).get(), Red).top;
  l->SetLayout(tlCenter);
  const int centre = ColourBox(Snapshot(l).get(), Red).top;
  TCanvas* canvas = Form->GetCanvas();
  canvas->GetFont()->SetName("Arial");
  canvas->GetFont()->SetHeight(30);
  canvas->GetFont()->SetStyle(fsBold);
  const int line = canvas->TextHeight("A");
  // The tlBottom top is the tlTop top plus 65 minus one line, and the tlCenter top is half that
  // gap with integer division. For example, a 35-pixel line is moved 30 pixels at tlBottom and 15
  // at tlCenter.
  EXPECT_EQ(top + 65 - line, bottom) << "the line at the bottom";
  EXPECT_EQ(top + (65 - line) / 2, centre);
}

class SkinLinkLabelTest : public SkinStdLabelsTest {
protected:
  void SetUp() override
  {
    SkinStdLabelsTest::SetUp();
    // mkdtemp replaces the X's in place, so pattern then holds the new folder's path.
    char pattern[] = "/tmp/qv-linklabel-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    Dir = std::string(pattern) + "/";
    // An opener that records its arguments, one per line.
    const std::string opener = Dir + "opener";
    // The script writes each argument on its own line to opened.tmp and only then renames it to
    // opened. This way Opened never reads a half-written file.
    std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << Dir
                          << "opened.tmp' && mv '" << Dir << "opened.tmp' '" << Dir << "opened'\n";
    chmod(opener.c_str(), 0755);
    SetShellOpener(opener);
  }
  void TearDown() override
  {
    // TearDown restores "xdg-open" before removing the folder, so later tests do not call a script
    // that no longer exists.
    SetShellOpener("xdg-open");
    std::filesystem::remove_all(Dir);
    SkinStdLabelsTest::TearDown();
  }
  // Opened waits for the file for up to 500 tries of 10 ms (five seconds), then reads whatever is
  // there. If the file never appears, it returns an empty string.
  std::string Opened()
  {
    const std::string file = Dir + "opened";
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Click(TControl* C)
  {
    // Sends a press and release at (3,3), inside the label's bounds.
    C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    C->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  }

  std::string Dir;
};

TEST_F(SkinLinkLabelTest, AClickRaisesOnClickThenOpensTheAddress)
{
  auto* l = Label<TskSkinLinkLabel>("Quelvo");
  std::vector<std::string> log;
  l->OnClick = [&](TObject* Sender) {
    EXPECT_EQ(l, Sender);
    log.push_back("click");
    // The opener's file must not exist yet inside OnClick, which proves OnClick runs before the
    // address is opened.
    EXPECT_FALSE(std::filesystem::exists(Dir + "opened")) << "the address opens after OnClick";
  };
  l->SetURL("http://www.example.com/a b?c=\"d\"");
  Click(l);
  EXPECT_EQ(std::vector<std::string>{"click"}, log);
  // The address with a space and quotes arrives as one argument, unchanged, on a single line.
  EXPECT_EQ("http://www.example.com/a b?c=\"d\"\n", Opened());
}

TEST_F(SkinLinkLabelTest, AClickWithoutAnAddressOnlyRaisesOnClick)
{
  auto* l = Label<TskSkinLinkLabel>("Quelvo");
  int clicks = 0;
  l->OnClick = [&](TObject*) { ++clicks; };
  Click(l);
  EXPECT_EQ(1, clicks);
  // The check waits 100 ms because an opener would write its file asynchronously. A file still
  // missing after that means nothing was opened.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(Dir + "opened"));
}

TEST_F(SkinLinkLabelTest, TheLinkShowsItsActiveColourWhileThePointerIsOverIt)
{
  struct Case {
    const char* Name;
    bool Skinned;
    TColor Normal, Hot;
  } const cases[] = {
      {"skinned: the record's colours", true, Red, Green},
      {"unskinned: the font's colour, then DefaultActiveFontColor", false, Blue, 0x00A000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* l = Label<TskSkinLinkLabel>("IIII", c.Skinned);
    // The record name is set before SetSkinData, so the lookup uses "bold".
    l->SetSkinDataName("bold");
    if (c.Skinned)
      l->SetSkinData(Skin);
    l->GetDefaultFont()->SetHeight(30);
    l->GetDefaultFont()->SetStyle(fsBold);
    l->GetDefaultFont()->SetColor(Blue);
    l->SetDefaultActiveFontColor(0x00A000);
    EXPECT_EQ(crHandPoint, l->GetCursor());
    EXPECT_FALSE(IsNullRect(ColourBox(Snapshot(l).get(), c.Normal)));
    l->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(l->GetHovered());
    auto hot = Snapshot(l);
    EXPECT_FALSE(IsNullRect(ColourBox(hot.get(), c.Hot)));
    // While hovered, no pixel is left in the normal colour, so the whole text changes colour.
    EXPECT_TRUE(IsNullRect(ColourBox(hot.get(), c.Normal)));
    l->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(IsNullRect(ColourBox(Snapshot(l).get(), c.Normal)));
    delete l;
  }
}

TEST_F(SkinLinkLabelTest, WithGlowTheHoveredTextKeepsItsColourAndGlows)
{
  auto* l = Label<TskSkinLinkLabel>("IIII");
  l->SetSkinDataName("bold");
  l->SetSkinData(Skin);
  l->SetGlowEffect(true);
  l->SetGlowSize(5);
  l->SetBounds(10, 10, 200, 60);
  // With a glow, the text stays in the record's Red while hovered and keeps the same box.
  const TRect normal = ColourBox(Snapshot(l).get(), Red);
  l->Perform(CM_MOUSEENTER, 0, 0);
  auto hot = Snapshot(l);
  const TRect text = ColourBox(hot.get(), Red);
  EXPECT_EQ(normal, text) << "the text keeps its colour and place";
  bool greenish = false;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      const TColor c = BitmapPixel(hot.get(), x, y);
      // A pixel counts as greenish when its green byte is more than 40 above both its red byte
      // (low byte) and its blue byte (bits 16 to 23).
      if (((c >> 8) & 0xFF) > (c & 0xFF) + 40 && ((c >> 8) & 0xFF) > ((c >> 16) & 0xFF) + 40)
        greenish = true;
    }
  EXPECT_TRUE(greenish) << "a glow in the active colour";
  // The glow is drawn inside the 200x60 bounds and does not resize the label.
  EXPECT_EQ(200, l->GetWidth());
  EXPECT_EQ(60, l->GetHeight());
}

TEST_F(SkinStdLabelsTest, FreeingTheSkinDataLeavesTheLabelsUnskinned)
{
  auto* std = Label<TskSkinStdLabel>("x");
  auto* text = Label<TskSkinTextLabel>("x");
  auto* link = Label<TskSkinLinkLabel>("x");
  delete Skin;
  // Skin is cleared after the delete, so the fixture never holds a pointer to the freed skin data.
  Skin = nullptr;
  EXPECT_EQ(nullptr, std->GetSkinDataComponent());
  EXPECT_EQ(nullptr, text->GetSkinDataComponent());
  EXPECT_EQ(nullptr, link->GetSkinDataComponent());
  // Painting after the skin is gone must work from each label's own fonts, with no skin lookup.
  Snapshot(std);
  Snapshot(text);
  Snapshot(link);
  EXPECT_EQ(-1, std->GetSkinIndex());
}

} // namespace
