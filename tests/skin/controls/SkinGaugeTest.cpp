/*
 * Checks the skinned gauge control against one 120 x 40 picture and a set of skin records: a plain
 * gauge, a stretched one, a capped one, an animated one, an upright one, a fixed-size one and a
 * record of button kind. The fixture's SetUp makes the form and the skin that the Gauge helper
 * attaches to each new gauge, so it must run before any helper is used. Most tests paint a gauge
 * with Snapshot and compare single pixels, because the picture's parts have known solid colours.
 * The animation tests drive the test clock through Advance. The last tests compare gauges that
 * share a built image with a TOwnImageGauge that builds its own.
 */
#include <gtest/gtest.h>

#include <functional>

#include "skin/controls/SkinGauge.h"
#include "tests/skin/support/SkinTestSupport.h"

namespace {

// The low byte is red, as in a Windows COLORREF (Red = 0x0000FF), so these compare directly with
// what BitmapPixel returns.
constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Grey = 0x808080, Yellow = 0x00FFFF;
constexpr TColor Frame1 = 0x000080, Frame2 = 0x008000, Frame3 = 0x800000, White = 0xFFFFFF, Black = 0;

// Picture 0: the gauge frame (0,0)-(40,20) grey with a white client part; the progress image
// (40,0)-(50,16): five red columns, then five green ones; three 10 x 16 animation frames side by
// side at (60,0); the vertical progress image (40,20)-(56,30): five red rows, then five green;
// the vertical gauge frame (90,0)-(110,40).
std::vector<std::unique_ptr<TBitmap>> Pictures()
{
  std::vector<std::unique_ptr<TBitmap>> p;
  // Every part not filled below stays Black, which the stretch test expects for source columns
  // beyond the picture's 120-pixel width.
  p.push_back(SolidPicture(120, 40, Black));
  FillArea(p[0].get(), Rect(0, 0, 40, 20), Grey);
  FillArea(p[0].get(), Rect(2, 2, 38, 18), White);
  // The progress image is 10 columns wide, 40-44 red and 45-49 green, so tiling it gives red and
  // green runs of 5 pixels.
  FillArea(p[0].get(), Rect(40, 0, 45, 16), Red);
  FillArea(p[0].get(), Rect(45, 0, 50, 16), Green);
  // Three frames of 10 columns each fill the 30-wide strip 60..90 that the animated record names
  // with three frames.
  FillArea(p[0].get(), Rect(60, 0, 70, 16), Frame1);
  FillArea(p[0].get(), Rect(70, 0, 80, 16), Frame2);
  FillArea(p[0].get(), Rect(80, 0, 90, 16), Frame3);
  // The upright strip has rows 20-24 red and 25-29 green, so a gauge filling from the bottom shows
  // green first.
  FillArea(p[0].get(), Rect(40, 20, 56, 25), Red);
  FillArea(p[0].get(), Rect(40, 25, 56, 30), Green);
  FillArea(p[0].get(), Rect(90, 0, 110, 40), Grey);
  FillArea(p[0].get(), Rect(92, 2, 108, 38), White);
  return p;
}

// Keys shared by the horizontal records: a 40 x 20 skin with a 2-pixel border, and client and
// progress areas inset by 2. The font colour 16711680 is 0xFF0000, whose high byte is the blue one
// that the percentage test looks for.
const char* const Frame = "pictureindex=0\nskinrect=0,0,40,20\nlefttoppoint=2,2\nrighttoppoint=38,2\n"
                          "leftbottompoint=2,18\nrightbottompoint=38,18\nclientrect=2,2,38,18\n"
                          "progressarea=2,2,38,18\nfontname=Arial\nfontheight=14\nfontcolor=16711680\n";

String Records()
{
  // Seven entries of the form name:kind; the last is of button kind, so a gauge given it meets a
  // record of another kind.
  String s = "[SKINCONTROLS]\ncount=7\n0=gauge:gauge\n1=stretched:gauge\n2=capped:gauge\n3=animated:gauge\n"
             "4=vgauge:gauge\n5=fixed:gauge\n6=button:button\n";
  s += String("[gauge]\n") + Frame + "progressrect=40,0,50,16\n";
  s += String("[stretched]\n") + Frame + "progressrect=40,0,50,16\nprogressstretch=1\n";
  s += String("[capped]\n") + Frame + "progressrect=40,0,50,16\nbeginoffset=2\nendoffset=3\n";
  // The animated record shows its 3 frames 30 ms apart, the interval that the animation test
  // advances by.
  s += String("[animated]\n") + Frame +
       "progressrect=40,0,50,16\nprogressanimationskinrect=60,0,90,16\nprogressanimationcountframes=3\n"
       "progressanimationtimerinterval=30\n";
  s += "[vgauge]\npictureindex=0\nskinrect=90,0,110,40\nlefttoppoint=2,2\nrighttoppoint=18,2\nleftbottompoint=2,38\n"
       "rightbottompoint=18,38\nclientrect=2,2,18,38\nprogressarea=2,2,18,38\nprogressrect=40,20,56,30\n"
       "vertical=1\nfontcolor=16711680\n";
  // The fixed record has no corner points, only the skin, client and progress rectangles.
  s += "[fixed]\npictureindex=0\nskinrect=0,0,40,20\nclientrect=2,2,38,18\nprogressarea=2,2,38,18\n"
       "progressrect=40,0,50,16\n";
  s += "[button]\npictureindex=0\nskinrect=0,0,40,20\nclientrect=2,2,38,18\n";
  return s;
}

class SkinGaugeTest : public TSkinControlTest {
protected:
  void SetUp() override
  {
    // The base set-up runs first, before the form and the skin are made.
    TSkinControlTest::SetUp();
    Form = NewForm(100, 100, 400, 300);
    Skin = NewSkin(Pictures(), Records());
  }
  // With Record null the gauge gets no skin data and paints in its default look. Otherwise the
  // record name is set before the skin data, the same order every test follows when it builds a
  // gauge by hand.
  TskSkinGauge* Gauge(const char* Record = "gauge", int W = 100, int H = 20)
  {
    auto* g = new TskSkinGauge(Form);
    g->SetParent(Form);
    g->SetBounds(10, 10, W, H);
    if (Record) {
      g->SetSkinDataName(Record);
      g->SetSkinData(Skin);
    }
    return g;
  }
  // Pixel-exact comparison; bitmaps of different sizes count as different.
  static bool Same(TBitmap* A, TBitmap* B)
  {
    if (A->GetWidth() != B->GetWidth() || A->GetHeight() != B->GetHeight())
      return false;
    for (int y = 0; y < A->GetHeight(); ++y)
      for (int x = 0; x < A->GetWidth(); ++x)
        if (BitmapPixel(A, x, y) != BitmapPixel(B, x, y))
          return false;
    return true;
  }
  // Moves the test clock and then pumps messages, so that timers now due fire before the caller
  // looks.
  void Advance(DWORD Ms)
  {
    Clock->Advance(Ms);
    Pump();
  }

  TForm* Form = nullptr;
  TskSkinData* Skin = nullptr;
};

TEST_F(SkinGaugeTest, TheConstructorGivesTheDefaultsTheCoreReliesOn)
{
  auto* g = new TskSkinGauge(Form);
  EXPECT_EQ("gauge", g->GetSkinDataName());
  EXPECT_EQ(0, g->GetMinValue());
  EXPECT_EQ(100, g->GetMaxValue());
  EXPECT_EQ(50, g->GetValue());
  EXPECT_EQ(100, g->GetWidth());
  EXPECT_EQ(20, g->GetHeight());
  EXPECT_FALSE(g->GetShowPercent());
  EXPECT_EQ(1000, g->GetProgressAnimationPause());
}

TEST_F(SkinGaugeTest, TheSettersKeepTheValueInsideTheirEndsWithoutCrossChecking)
{
  // Each case acts on a fresh 0..100 gauge holding 50 and gives the ends and the value expected
  // afterwards.
  struct Case {
    const char* Name;
    std::function<void(TskSkinGauge*)> Act;
    int Min, Max, Value;
  } const cases[] = {
      {"above the maximum", [](TskSkinGauge* g) { g->SetValue(150); }, 0, 100, 100},
      {"below the minimum", [](TskSkinGauge* g) { g->SetValue(-5); }, 0, 100, 0},
      {"inside", [](TskSkinGauge* g) { g->SetValue(73); }, 0, 100, 73},
      {"maximum below the value", [](TskSkinGauge* g) { g->SetMaxValue(40); }, 0, 40, 40},
      {"maximum above the value", [](TskSkinGauge* g) { g->SetMaxValue(400); }, 0, 400, 50},
      {"minimum above the value", [](TskSkinGauge* g) { g->SetMinValue(60); }, 60, 100, 60},
      {"minimum above a lowered maximum",
       [](TskSkinGauge* g) {
         // The lowered maximum first pulls the value from 50 down to 40. The minimum of 60 then
         // lifts it to 60 and leaves the ends crossed, 60 over 40.
         g->SetMaxValue(40);
         g->SetMinValue(60);
       },
       60, 40, 60},
      {"negative maximum", [](TskSkinGauge* g) { g->SetMaxValue(-10); }, 0, -10, -10},
  };
  // A negative maximum also pulls the value below the untouched minimum, to -10.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* g = Gauge();
    c.Act(g);
    EXPECT_EQ(c.Min, g->GetMinValue());
    EXPECT_EQ(c.Max, g->GetMaxValue());
    EXPECT_EQ(c.Value, g->GetValue());
    // Crossed and inverted ends are painted too.
    Snapshot(g); // whatever the ends, painting never divides by zero
    delete g;
  }
}

TEST_F(SkinGaugeTest, SettingTheValueInvalidatesOnlyWhenItChanges)
{
  auto* g = Gauge();
  Form->Show();
  Pump();
  RECT r{};
  // After the pump the gauge has no pending update region, so any region found later comes from
  // SetValue.
  ASSERT_FALSE(GetUpdateRect(g->GetHandle(), &r, FALSE));
  g->SetValue(50);
  EXPECT_FALSE(GetUpdateRect(g->GetHandle(), &r, FALSE)) << "the same value again";
  // 500 is stored as 100, which differs from 50, so the gauge invalidates.
  g->SetValue(500); // clamped to 100
  EXPECT_TRUE(GetUpdateRect(g->GetHandle(), &r, FALSE));
  Pump();
  // The comparison is made after clamping: 100 equals the stored value, so nothing is invalidated.
  g->SetValue(100);
  EXPECT_FALSE(GetUpdateRect(g->GetHandle(), &r, FALSE)) << "the clamped value again";
}

TEST_F(SkinGaugeTest, TheTextIsTheProgressTextAndTheTruncatedPercentage)
{
  struct Case {
    const char* Name;
    int Min, Max, Value;
    bool ShowText, ShowPercent;
    const char* Expected;
  } const cases[] = {
      {"a third", 0, 3, 1, false, true, "33%"},
      {"with the progress text", 0, 3, 1, true, true, "Pass 33%"},
      {"the progress text alone", 0, 3, 1, true, false, "Pass "},
      {"neither", 0, 3, 1, false, false, ""},
      {"an empty range", 0, 0, 0, false, true, "0%"},
      {"all", 10, 20, 20, false, true, "100%"},
      {"a range below zero", -200, -100, -150, false, true, "50%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Unskinned, so only the text logic is in play.
    auto* g = Gauge(nullptr);
    // The ends go in as each case gives them, maximum first. The setters only clamp the value, so
    // the value is set last.
    g->SetMaxValue(c.Max);
    g->SetMinValue(c.Min);
    g->SetValue(c.Value);
    g->SetProgressText("Pass ");
    g->SetShowProgressText(c.ShowText);
    g->SetShowPercent(c.ShowPercent);
    EXPECT_EQ(c.Expected, g->GetGaugeText());
    delete g;
  }
}

TEST_F(SkinGaugeTest, TheFilledPartIsTheTruncatedShareOfTheArea)
{
  auto* g = Gauge(nullptr);
  g->SetMaxValue(3);
  g->SetValue(1);
  // 200 * 1 / 3 = 66.67, truncated to 66 pixels from the left.
  EXPECT_EQ(Rect(0, 0, 66, 10), g->CalcProgressRect(Rect(0, 0, 200, 10)));
  // The value is clamped to 0 and both ends are 0; the width is 0 rather than a division by zero.
  g->SetMaxValue(0); // an empty range fills nothing
  EXPECT_EQ(Rect(0, 0, 0, 10), g->CalcProgressRect(Rect(0, 0, 200, 10)));
  g->SetMaxValue(4);
  // 3 / 4 of 100 is 75 pixels measured up from the bottom, so the top is 100 - 75 = 25.
  g->SetValue(3);
  g->SetVertical(true); // from the bottom up
  EXPECT_EQ(Rect(0, 25, 10, 100), g->CalcProgressRect(Rect(0, 0, 10, 100)));
}

TEST_F(SkinGaugeTest, TheDefaultLookFillsTheShareInsideAOnePixelFrame)
{
  // Unskinned at 100 x 20 and value 50: inside the one-pixel frame the area is 98 wide, and half
  // of it fills x 1 to 49.
  auto* g = Gauge(nullptr);
  auto shot = Snapshot(g);
  EXPECT_EQ(TColor(0xD2BDB6), BitmapPixel(shot.get(), 1, 1));
  EXPECT_EQ(TColor(0xD2BDB6), BitmapPixel(shot.get(), 49, 18));
  EXPECT_NE(TColor(0xD2BDB6), BitmapPixel(shot.get(), 50, 10));
  EXPECT_NE(TColor(0xD2BDB6), BitmapPixel(shot.get(), 0, 10)) << "the frame";
  EXPECT_NE(TColor(0xD2BDB6), BitmapPixel(shot.get(), 49, 19)) << "the frame";
}

TEST_F(SkinGaugeTest, TheProgressImageIsTiledFromTheStartAndCutAtTheEnd)
{
  // The working area of a 100-pixel gauge is 96 wide: 25 % is 24 pixels from x 2.
  auto* g = Gauge();
  g->SetValue(25);
  // The working area is the record's progress area 2..38, widened by the 60 extra pixels of the
  // 100-pixel gauge, so it runs 2..98.
  EXPECT_EQ(Rect(2, 2, 98, 18), g->GetWorkingProgressArea());
  auto shot = Snapshot(g);
  const TColor expected[] = {Red, Green, Red, Green, Red};
  // The tiles start at x 2, at 2, 7, 12, 17 and 22. 24 pixels end at x 25, so the last tile is
  // checked only at its first column.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i], BitmapPixel(shot.get(), 2 + i * 5, 8));
    // Columns 26 and beyond are not filled, so they are not checked against a tile.
    if (2 + i * 5 + 4 < 26) {
      EXPECT_EQ(expected[i], BitmapPixel(shot.get(), 2 + i * 5 + 4, 8));
    }
  }
  EXPECT_EQ(White, BitmapPixel(shot.get(), 26, 8)) << "the unfilled client part";
  EXPECT_EQ(Grey, BitmapPixel(shot.get(), 0, 8)) << "the frame";
}

TEST_F(SkinGaugeTest, AStretchedImageAndItsCaps)
{
  auto* stretched = Gauge("stretched");
  // The 10-column image over 96 pixels makes each source column about 9.6 wide; x 42 lies in the
  // red half and x 57 in the green.
  stretched->SetValue(100); // 96 pixels: the red half stretched over the first 48
  auto shot = Snapshot(stretched);
  EXPECT_EQ(Red, BitmapPixel(shot.get(), 2 + 40, 8));
  EXPECT_EQ(Green, BitmapPixel(shot.get(), 2 + 55, 8));
  // Caps: 2 red columns at the start, 3 green ones at the end, the middle tiled from the rest.
  auto* capped = Gauge("capped");
  // 24 pixels: the begin cap (source columns 40-41) at x 2-3, the end cap (47-49) at x 23-25, and
  // the 19 pixels between tiled from columns 42-46.
  capped->SetValue(25); // 24 pixels
  shot = Snapshot(capped);
  EXPECT_EQ(Red, BitmapPixel(shot.get(), 2, 8));
  EXPECT_EQ(Green, BitmapPixel(shot.get(), 2 + 23, 8));
  EXPECT_EQ(Green, BitmapPixel(shot.get(), 2 + 21, 8));
  EXPECT_EQ(Red, BitmapPixel(shot.get(), 2 + 2, 8)) << "the middle starts with the source's third column";
}

TEST_F(SkinGaugeTest, AStretchedImageTakesTheNearestSourceColumn)
{
  // Every column of the progress image its own colour; the filled part of a stretched gauge
  // (with and without caps) shows, column by column, the nearest column of the image's middle,
  // shrunk and enlarged; a middle reaching past the picture's edge stretches as black there.
  auto pictures = Pictures();
  for (int x = 40; x < 50; ++x)
    FillArea(pictures[0].get(), Rect(x, 0, x + 1, 16), static_cast<TColor>(RGB(20 * (x - 39), 255 - x, 7 * x)));
  // Columns 114-119 get one colour, so the part of the "past" image inside the picture is told
  // apart from black.
  FillArea(pictures[0].get(), Rect(114, 0, 120, 16), static_cast<TColor>(RGB(1, 2, 3)));
  const String records = String("[SKINCONTROLS]\ncount=3\n0=plain:gauge\n1=caps:gauge\n2=past:gauge\n") +
                         "[plain]\n" + Frame + "progressrect=40,0,50,16\nprogressstretch=1\n" + "[caps]\n" + Frame +
                         "progressrect=40,0,50,16\nprogressstretch=1\nbeginoffset=2\nendoffset=3\n" + "[past]\n" +
                         Frame + "progressrect=114,0,124,16\nprogressstretch=1\n";
  TskSkinData* skin = NewSkin(std::move(pictures), records);
  // Expected colours are read from the skin's own picture, because the vector was moved into the
  // skin.
  TBitmap* picture = skin->ActivePictures[0];
  const struct {
    const char* Record;
    int Value, Begin, End, Left; // Left: the progress rectangle's left in the picture
  } cases[] = {{"plain", 5, 0, 0, 40},  {"plain", 9, 0, 0, 40},  {"plain", 10, 0, 0, 40}, {"plain", 77, 0, 0, 40},
               {"caps", 25, 2, 3, 40},  {"caps", 90, 2, 3, 40},  {"caps", 12, 2, 3, 40},  {"past", 60, 0, 0, 114}};
  for (const auto& c : cases) {
    auto* g = new TskSkinGauge(Form);
    g->SetParent(Form);
    g->SetBounds(10, 10, 100, 20);
    g->SetSkinDataName(c.Record);
    g->SetSkinData(skin);
    g->SetValue(c.Value);
    auto shot = Snapshot(g);
    // pw is the filled width, d the width between the caps and s the source columns between them.
    // For caps at 12%: pw = 11, d = 6, s = 5, so the middle is enlarged. For plain at 9%: pw = 8,
    // d = 8, s = 10, so it is shrunk.
    const int pw = 96 * c.Value / 100, d = pw - c.Begin - c.End, s = 10 - c.Begin - c.End;
    for (int i = 0; i < d; ++i) {
      // Each target column takes the source column under its centre, (i + 0.5) * s / d. For plain
      // at 5% (d = 4), i = 0 gives 10 / 8 = 1 (column 41) and i = 3 gives 70 / 8 = 8 (column 48).
      const int sx = c.Left + c.Begin + (2 * i + 1) * s / (2 * d);
      for (int y : {2, 9, 17}) {
        // Row y of the gauge matches source row y - 2, because the area starts 2 pixels down.
        // Source columns at 120 or beyond, outside the picture, are expected black.
        const TColor expected = sx < 120 ? BitmapPixel(picture, sx, y - 2) : Black;
        ASSERT_EQ(expected, BitmapPixel(shot.get(), 2 + c.Begin + i, y))
            << c.Record << " " << c.Value << "% column " << i << " row " << y;
      }
    }
    delete g;
  }
}

TEST_F(SkinGaugeTest, AVerticalGaugeFillsFromTheBottomUp)
{
  auto* g = Gauge("vgauge", 20, 100);
  EXPECT_TRUE(g->GetVertical()) << "taken from the record";
  // 96 * 10 / 100 = 9 rows, y 89..97.
  g->SetValue(10); // the area is 96 high: 9 pixels at the bottom
  auto shot = Snapshot(g);
  // Rows 93-97 come from the green bottom of the strip, rows 89-92 from its red rows; y 88 is
  // above the fill.
  EXPECT_EQ(Green, BitmapPixel(shot.get(), 10, 97)) << "the source's bottom row first";
  EXPECT_EQ(Red, BitmapPixel(shot.get(), 10, 91));
  EXPECT_EQ(White, BitmapPixel(shot.get(), 10, 88));
}

TEST_F(SkinGaugeTest, ThePercentageIsWrittenOverTheGauge)
{
  auto* g = Gauge();
  g->SetValue(0);
  auto plain = Snapshot(g);
  g->SetShowPercent(true);
  auto text = Snapshot(g);
  EXPECT_FALSE(Same(plain.get(), text.get()));
  // The text is in the record's font colour: blue dominates where it differs.
  bool bluish = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 100; ++x) {
      const TColor c = BitmapPixel(text.get(), x, y);
      // Counted only where the text changed a pixel and the blue byte beats the red one by more
      // than 64.
      if (c != BitmapPixel(plain.get(), x, y) && ((c >> 16) & 0xFF) > (c & 0xFF) + 64)
        bluish = true;
    }
  EXPECT_TRUE(bluish);
  // Fully blended away, the text leaves the picture as it was.
  g->SetTextAlphaBlend(true);
  // With blending on, 0 gives the picture without text and 255 gives the same pixels as unblended
  // text.
  g->SetTextAlphaBlendValue(0);
  EXPECT_TRUE(Same(plain.get(), Snapshot(g).get()));
  g->SetTextAlphaBlendValue(255);
  EXPECT_TRUE(Same(text.get(), Snapshot(g).get()));
}

TEST_F(SkinGaugeTest, APaintHandlerReplacesTheFilledPartAndTheText)
{
  auto* g = Gauge();
  TRect area{}, filled{};
  int calls = 0;
  g->OnGaugePaint = [&](TCanvas* C, TRect A, TRect F) {
    ++calls;
    area = A;
    filled = F;
    C->GetBrush()->SetColor(Yellow);
    // The handler paints only the filled rectangle it is given.
    C->FillRect(F);
  };
  auto shot = Snapshot(g);
  g->SetShowPercent(true);
  // With a handler set, turning the percentage on changes no pixel, so the handler also replaces
  // the text.
  EXPECT_TRUE(Same(shot.get(), Snapshot(g).get())) << "no text";
  EXPECT_GE(calls, 1);
  // The area is the working area 2..98; the filled part is 96 * 50 / 100 = 48 pixels, so it ends
  // at 50.
  EXPECT_EQ(Rect(2, 2, 98, 18), area);
  EXPECT_EQ(Rect(2, 2, 50, 18), filled);
  EXPECT_EQ(Yellow, BitmapPixel(shot.get(), 20, 8));
}

TEST_F(SkinGaugeTest, WithoutTheSkinSizeAGaugeKeepsAnySizeAndHasNoRegion)
{
  auto* g = new TskSkinGauge(Form);
  g->SetParent(Form);
  g->SetUseSkinSize(false);
  g->SetSkinDataName("fixed");
  g->SetBounds(10, 10, 80, 30);
  g->SetSkinData(Skin);
  EXPECT_EQ(80, g->GetWidth());
  EXPECT_EQ(30, g->GetHeight());
  EXPECT_EQ(nullptr, g->GetRegionHandle());
  g->SetValue(100);
  // The skin is doubled across and scaled by 1.5 down: (1,1) falls on the grey border, and (6,15)
  // comes from skin point (3,10), inside the first red tile.
  auto shot = Snapshot(g); // the 40 x 20 skin stretched over 80 x 30
  EXPECT_EQ(Grey, BitmapPixel(shot.get(), 1, 1));
  EXPECT_EQ(Red, BitmapPixel(shot.get(), 6, 15));
  // With the skin's size the fixed record sets the size.
  auto* sized = Gauge("fixed", 80, 30);
  EXPECT_EQ(40, sized->GetWidth());
  EXPECT_EQ(20, sized->GetHeight());
}

TEST_F(SkinGaugeTest, TheAnimationShowsItsFramesThenPausesOnTheTestClock)
{
  auto* g = Gauge("animated");
  g->SetValue(100);
  g->SetProgressAnimationPause(100);
  // A negative pause does not replace the 100 set before.
  g->SetProgressAnimationPause(-1); // ignored
  EXPECT_EQ(100, g->GetProgressAnimationPause());
  Form->Show();
  Pump();
  g->StartProgressAnimation();
  // x 50 lies in the filled part, since the value is 100.
  auto colour = [&] { return BitmapPixel(Snapshot(g).get(), 50, 8); };
  EXPECT_EQ(0, g->GetFrameCounter());
  EXPECT_EQ(Green, colour()) << "the plain image before the first frame";
  const TColor frames[] = {Frame1, Frame2, Frame3};
  // Frames appear at 30, 60 and 90 ms.
  for (TColor f : frames) {
    Advance(30);
    EXPECT_EQ(f, colour());
  }
  // At 120 ms the run ends: the counter returns to 0 and the plain image shows through the 100 ms
  // pause.
  Advance(30);
  EXPECT_EQ(0, g->GetFrameCounter()) << "the pause";
  EXPECT_EQ(Green, colour());
  Advance(60);
  EXPECT_EQ(Green, colour()) << "still pausing";
  // 40 ms more ends the pause at 220 ms, and 30 ms later, at 250 ms, the next run shows its first
  // frame.
  Advance(40);
  Advance(30);
  EXPECT_EQ(Frame1, colour()) << "the next run";
  // A skin change keeps a running animation running; a stop ends it.
  g->ChangeSkinData();
  EXPECT_TRUE(g->AnimationRunning());
  g->StopProgressAnimation();
  EXPECT_FALSE(g->AnimationRunning());
  EXPECT_EQ(Green, colour());
}

TEST_F(SkinGaugeTest, NoAnimationWithoutARecordOrAStrip)
{
  // The plain gauge record names no animation strip; the second gauge has no skin at all.
  auto* plain = Gauge("gauge");
  plain->StartProgressAnimation();
  EXPECT_FALSE(plain->AnimationRunning());
  auto* unskinned = Gauge(nullptr);
  unskinned->StartProgressAnimation();
  EXPECT_FALSE(unskinned->AnimationRunning());
}

TEST_F(SkinGaugeTest, ARecordOfAnotherKindIsPaintedAsAPlainFrame)
{
  // A gauge given the button record still paints, and its value stays the default 50.
  auto* g = Gauge("button");
  g->SetShowPercent(true);
  Snapshot(g);
  EXPECT_EQ(50, g->GetValue());
}

TEST_F(SkinGaugeTest, DamagedRecordsAndOddSizesPaintWithoutFailing)
{
  // The first entry changes nothing and gives the undamaged baseline. The others break one field
  // each of the animated record, such as empty or inverted rectangles, caps wider than the image,
  // a missing picture, a rectangle outside the picture, or odd frame counts and intervals.
  const std::function<void(TskDataSkinGaugeControl*)> damages[] = {
      [](TskDataSkinGaugeControl*) {},
      [](TskDataSkinGaugeControl* r) { r->progressrect = Rect(0, 0, 0, 0); },
      [](TskDataSkinGaugeControl* r) { r->progressrect = Rect(50, 16, 40, 0); },
      [](TskDataSkinGaugeControl* r) { r->progressarea = Rect(0, 0, 0, 0); },
      [](TskDataSkinGaugeControl* r) {
        r->beginoffset = 30;
        r->endoffset = 40;
      },
      [](TskDataSkinGaugeControl* r) { r->pictureindex = 9; },
      [](TskDataSkinGaugeControl* r) { r->skinrect = Rect(500, 500, 540, 520); },
      [](TskDataSkinGaugeControl* r) {
        r->progressanimationcountframes = 0;
        r->progressanimationskinrect = Rect(60, 0, 90, 16);
      },
      [](TskDataSkinGaugeControl* r) {
        r->progressanimationcountframes = 1000;
        r->progressanimationtimerinterval = 1;
      },
  };
  const std::pair<int, int> sizes[] = {{0, 0}, {1, 1}, {3, 200}, {240, 70}};
  for (const auto& damage : damages) {
    // A fresh skin for each damage, so that one damage does not carry into the next.
    TskSkinData* skin = NewSkin(Pictures(), Records());
    damage(SkinRecord<TskDataSkinGaugeControl>(skin, "animated"));
    // Every damage is tried at each size, including 0 x 0, with and without the skin's size. Each
    // gauge is painted, then animated for 40 ms and painted, then painted again with a maximum
    // below the minimum.
    for (bool useSkinSize : {true, false})
      for (auto [w, h] : sizes) {
        auto* g = new TskSkinGauge(Form);
        g->SetParent(Form);
        g->SetUseSkinSize(useSkinSize);
        g->SetSkinDataName("animated");
        g->SetBounds(0, 0, w, h);
        g->SetSkinData(skin);
        g->SetShowPercent(true);
        g->SetValue(70);
        g->StartProgressAnimation();
        Snapshot(g);
        Advance(40);
        Snapshot(g);
        g->SetMaxValue(-3);
        Snapshot(g);
        delete g;
      }
    // The skin is deleted only after all the gauges using it.
    delete skin;
  }
}

// A gauge of a derived class: it never shares an image, so it shows what a gauge builds alone.
class TOwnImageGauge : public TskSkinGauge {
public:
  using TskSkinGauge::TskSkinGauge;
};

// A skin read again into the same skin data may give its pictures the places of the old ones:
// the shared image built from the old pictures goes, and the gauges on the screen show the new.
TEST_F(SkinGaugeTest, AfterTheSkinIsReadAgainTheGaugesOnTheScreenShowItsNewPictures)
{
  struct TCase {
    const char* Name;
    std::function<void()> ReadAgain;
  } const cases[] = {
      {"new pictures where the old ones lay",
       [&] { FillArea(Skin->ActivePictures[0], Rect(40, 0, 45, 16), Yellow); }},
      {"the skin read again",
       [&] {
         auto p = Pictures();
         FillArea(p[0].get(), Rect(40, 0, 45, 16), Yellow);
         FillSkinData(Skin, std::move(p), Records());
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from the plain pictures, since the previous case left yellow in them.
    FillSkinData(Skin, Pictures(), Records());
    auto* first = Gauge();
    auto* second = Gauge();
    second->SetTop(40);
    // The second gauge sits 30 pixels lower. Both show 25%, so the first tile lies at form x 12
    // (gauge x 2).
    for (TskSkinGauge* g : {first, second})
      g->SetValue(25);
    Form->Show();
    Pump();
    // The first tile of the progress image at x 2 of each gauge.
    EXPECT_EQ(COLORREF(Red), Pixel(Form, 12, 18));
    EXPECT_EQ(COLORREF(Red), Pixel(Form, 12, 48));
    // Around the reading the skin data tells the forms, whose frames let every control using
    // the skin drop its record and then read it again.
    for (TskSkinGauge* g : {first, second})
      g->ResetSkinIndex();
    c.ReadAgain();
    for (TskSkinGauge* g : {first, second})
      g->ChangeSkinData();
    Pump();
    EXPECT_EQ(COLORREF(Yellow), Pixel(Form, 12, 18));
    EXPECT_EQ(COLORREF(Yellow), Pixel(Form, 12, 48));
    // Form x 17 is gauge x 7, from source column 45, which neither case repaints.
    EXPECT_EQ(COLORREF(Green), Pixel(Form, 17, 18)) << "the rest of the picture as it was";
    delete first;
    delete second;
  }
}

TEST_F(SkinGaugeTest, AlikeGaugesShareAnImageOnlyWhereTheyLookTheSame)
{
  // The same records over pictures of other colours: the same geometry from another skin.
  auto others = Pictures();
  FillArea(others[0].get(), Rect(40, 0, 45, 16), Yellow);
  // The other skin also differs in the frame's top two rows, so its gauges look different in more
  // than the progress image.
  FillArea(others[0].get(), Rect(0, 0, 40, 2), Red);
  TskSkinData* other = NewSkin(std::move(others), Records());
  struct TCase {
    const char* Name;
    const char* Record;
    int W, H;
    std::function<void(TskSkinGauge*)> Set;
    TskSkinData* Data = nullptr;
  };
  // Builds a setter that only sets the value V.
  const auto value = [](int V) { return [V](TskSkinGauge* g) { g->SetValue(V); }; };
  // Each case differs from the one before in one thing that changes the picture.
  const TCase cases[] = {
      {"a quarter", "gauge", 100, 20, value(25)},
      {"another value", "gauge", 100, 20, value(60)},
      {"the same share of another range", "gauge", 100, 20,
       [](TskSkinGauge* g) {
         g->SetMaxValue(200);
         g->SetValue(120);
         g->SetMinValue(20);
       }},
      {"the percentage", "gauge", 100, 20,
       [](TskSkinGauge* g) {
         g->SetValue(60);
         g->SetShowPercent(true);
       }},
      {"another percentage", "gauge", 100, 20,
       [](TskSkinGauge* g) {
         g->SetValue(61);
         g->SetShowPercent(true);
       }},
      {"a progress text", "gauge", 100, 20,
       [](TskSkinGauge* g) {
         g->SetValue(61);
         g->SetProgressText("ab");
         g->SetShowProgressText(true);
         g->SetShowPercent(true);
       }},
      {"the percentage, not blended", "gauge", 100, 20,
       [](TskSkinGauge* g) {
         g->SetValue(61);
         g->SetShowPercent(true);
         g->SetTextAlphaBlendValue(0);
       }},
      {"the percentage blended away", "gauge", 100, 20,
       [](TskSkinGauge* g) {
         g->SetValue(61);
         g->SetShowPercent(true);
         g->SetTextAlphaBlend(true);
         g->SetTextAlphaBlendValue(0);
       }},
      {"a blended text", "gauge", 100, 20,
       [](TskSkinGauge* g) {
         g->SetValue(61);
         g->SetShowPercent(true);
         g->SetTextAlphaBlend(true);
         g->SetTextAlphaBlendValue(120);
       }},
      {"wider", "gauge", 130, 20, value(61)},
      {"a paint handler", "gauge", 130, 20,
       [](TskSkinGauge* g) {
         g->SetValue(61);
         g->OnGaugePaint = [](TCanvas* C, TRect, TRect F) {
           C->GetBrush()->SetColor(Yellow);
           C->FillRect(F);
         };
       }},
      {"stretched", "stretched", 130, 20, value(61)},
      {"capped", "capped", 130, 20, value(61)},
      {"upright", "vgauge", 20, 100, value(61)},
      {"another skin", "gauge", 130, 20, value(61), other},
      {"a record of fixed size", "fixed", 130, 20, value(61)},
      {"the percentage, wider", "gauge", 130, 20,
       [](TskSkinGauge* g) {
         g->SetValue(61);
         g->SetShowPercent(true);
       }},
      {"the default font", "gauge", 130, 20,
       [](TskSkinGauge* g) {
         g->SetValue(61);
         g->SetShowPercent(true);
         g->SetUseSkinFont(false);
         g->GetDefaultFont()->SetHeight(19);
         g->GetDefaultFont()->SetStyle(fsBold);
       }},
      {"a blend over the parent", "gauge", 130, 20,
       [](TskSkinGauge* g) {
         g->SetValue(10);
         g->SetAlphaBlend(true);
         g->SetAlphaBlendValue(90);
       }},
      {"the first again", "gauge", 100, 20, value(25)},
  };
  // Each gauge is built the way the Gauge helper builds one, except that a case may give it
  // another skin data.
  const auto make = [&](TskSkinGauge* g, const TCase& c) {
    g->SetParent(Form);
    g->SetBounds(10, 10, c.W, c.H);
    g->SetSkinDataName(c.Record);
    g->SetSkinData(c.Data ? c.Data : Skin);
    c.Set(g);
    return g;
  };
  // All are made first (taking a skin drops the shared image), then painted in turn.
  struct TMade {
    TskSkinGauge *Own, *First, *Second;
  };
  std::vector<TMade> made;
  for (const TCase& c : cases)
    made.push_back({make(new TOwnImageGauge(Form), c), make(new TskSkinGauge(Form), c), make(new TskSkinGauge(Form), c)});
  // The record changed where it lies: a gauge painted next shows the new progress image.
  auto* before = make(new TskSkinGauge(Form), cases[0]);
  auto* after = make(new TskSkinGauge(Form), cases[0]);
  auto* own = make(new TOwnImageGauge(Form), cases[0]);
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(cases[i].Name);
    // The first gauge is painted again after the second, so a shared image left by the second must
    // still fit the first.
    const auto expected = Snapshot(made[i].Own);
    EXPECT_TRUE(Same(expected.get(), Snapshot(made[i].First).get()));
    EXPECT_TRUE(Same(expected.get(), Snapshot(made[i].Second).get()));
    EXPECT_TRUE(Same(expected.get(), Snapshot(made[i].First).get()));
  }
  // before is painted with the old record, so an image from the old progress image exists when the
  // record is changed in place.
  Snapshot(before);
  SkinRecord<TskDataSkinGaugeControl>(Skin, "gauge")->progressrect = Rect(60, 0, 70, 16);
  EXPECT_TRUE(Same(Snapshot(own).get(), Snapshot(after).get()));
  // x 4 is in the filled part, which now comes from the first animation frame.
  EXPECT_EQ(Frame1, BitmapPixel(Snapshot(after).get(), 4, 8));
}

} // namespace
