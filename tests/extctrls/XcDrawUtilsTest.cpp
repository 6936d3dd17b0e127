/*
 * Tests the drawing helpers one by one on small in-memory bitmaps. The checker and
 * palette-relative colours come first. Masked and stretched drawing follow, including how each
 * leaves the source's change notification alone. Then come text shortening by pixel width, font
 * tracking, the disabled-look bitmaps, painting a parent's image under a control and greying an
 * image-list glyph. Filled builds every solid source and destination, and the two small control
 * classes paint a single colour, so each layer's pixels can be told apart. Only the parent-image
 * test needs a form, and it asks for the headless display first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "extctrls/XcDrawUtils.h"
#include "ExtctrlsTestSupport.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinUser.h"

namespace {

// The caller owns the result. pf24bit is the default; pf1bit gives the monochrome bitmaps the
// masked-drawing tests use.
std::unique_ptr<TBitmap> Filled(int W, int H, TColor Color, TPixelFormat Format = pf24bit)
{
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(Format);
  B->SetSize(W, H);
  B->GetCanvas()->GetBrush()->SetColor(Color);
  B->GetCanvas()->FillRect(Rect(0, 0, W, H));
  return B;
}

}  // namespace

TEST(XcDrawUtils, CheckerPatternAndPaletteRelativeColours)
{
  // The colour follows the parity of X+Y: even sums, such as (0,0), (1,1) and (0,2), get the
  // second colour (blue), and odd sums, such as (1,0), (0,1) and (7,6) = 13, get the first (red).
  std::unique_ptr<TBitmap> B(MakeCheckerBitmap(clRed, clBlue));
  ASSERT_EQ(B->GetWidth(), 8);
  ASSERT_EQ(B->GetHeight(), 8);
  struct TCase {
    int X, Y;
    TColor Expected;
  };
  const TCase Cases[] = {{0, 0, clBlue}, {1, 1, clBlue}, {0, 2, clBlue}, {1, 0, clRed}, {0, 1, clRed}, {7, 6, clRed}};
  for (const auto& C : Cases) EXPECT_EQ(B->GetCanvas()->GetPixels(C.X, C.Y), C.Expected) << C.X << "," << C.Y;
  // RGB(1,2,3) puts red in the low byte, giving 0x030201; the palette-relative form sets the top
  // byte to 0x02, giving 0x02030201.
  EXPECT_EQ(PaletteRelativeColor(static_cast<TColor>(RGB(1, 2, 3))), 0x02030201u);
  // A system colour is first resolved to its RGB value and then gets the same 0x02 top byte.
  EXPECT_EQ(PaletteRelativeColor(clBtnFace), ColorToRGB(clBtnFace) | 0x02000000u);
}

TEST(XcDrawUtils, MaskedDrawingLeavesTheTransparentColourUnpainted)
{
  // A 4 x 4 source: red with a green left column; the bottom-left pixel is green.
  auto Source = Filled(4, 4, clRed);
  // This leaves the bottom-left pixel (0,3) green too, which the clDefault case depends on.
  for (int Y = 0; Y < 4; ++Y) Source->GetCanvas()->SetPixels(0, Y, clLime);
  struct TCase {
    const char* Name;
    TColor Transparent;
    TColor AtColumn0;  // what the destination shows where the source is green
  };
  // With clNone nothing is transparent. With clDefault the bottom-left lime becomes transparent,
  // so column 0 leaves the white destination. With an explicit red, the red pixels are skipped and
  // the lime column shows.
  const TCase Cases[] = {
      {"clNone copies every pixel", clNone, clLime},
      {"clDefault takes the bottom-left colour", clDefault, clWhite},
      {"an explicit colour", clRed, clLime},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Dest = Filled(8, 8, clWhite);
    // The source is drawn at (2,2), so source (0,1) lands on (2,3) and source (2,1) on (4,3);
    // (1,1) lies outside the 2..5 square.
    DrawBitmapMasked(Dest->GetCanvas(), 2, 2, Source.get(), C.Transparent);
    EXPECT_EQ(Dest->GetCanvas()->GetPixels(2, 3), C.AtColumn0);
    // A red source pixel leaves white only when red is the transparent colour.
    EXPECT_EQ(Dest->GetCanvas()->GetPixels(4, 3), C.Transparent == clRed ? clWhite : clRed);
    EXPECT_EQ(Dest->GetCanvas()->GetPixels(1, 1), clWhite);  // outside: untouched
  }

  // A monochrome bitmap: white is transparent whatever colour was asked.
  auto Mono = Filled(2, 2, clWhite, pf1bit);
  Mono->GetCanvas()->SetPixels(1, 1, clBlack);
  auto Dest = Filled(4, 4, clBlue);
  // Black is passed as the transparent colour, yet the black pixel at (1,1) is drawn and the white
  // one at (0,0) leaves the blue.
  StretchBitmapMasked(Dest->GetCanvas(), Mono.get(), clBlack, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(Dest->GetCanvas()->GetPixels(0, 0), clBlue);
  EXPECT_EQ(Dest->GetCanvas()->GetPixels(1, 1), clBlack);
}

TEST(XcDrawUtils, EllipsisAtEachWidth)
{
  auto B = Filled(10, 10, clWhite);
  TCanvas* Canvas = B->GetCanvas();
  // At each width the longest form that fits, the first shortened one dropping two characters;
  // one character too wide becomes "..." as well; a text exactly as wide as the room stays.
  struct TCase {
    const char* Text;
    String Room;  // the width is this text's (1 pixel when empty)
    const char* Shortened;
  } const Cases[] = {
      {"abcdefghWWW", "abcdefghWWW", "abcdefghWWW"},
      {"abcdefghWWW", "abcdefghWW...", "abcdefghW..."},
      {"abcdefghWWW", "abcdefghW...", "abcdefghW..."},
      {"abcdefghWWW", "abcdefgh...", "abcdefgh..."},
      {"WW", "W", "..."},
      {"W", "", "..."},
      {"W", "W", "W"},
      {"\xCE\xA9", "", "..."},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Text << " in the room of \"" << C.Room << "\"");
    // An empty Room text stands for a 1-pixel room, since an empty text would measure 0.
    const int Room = C.Room.empty() ? 1 : Canvas->TextWidth(C.Room);
    // Each case expected to shorten must really be wider than its room, otherwise it would prove
    // nothing.
    if (String(C.Shortened) != C.Text) {
      ASSERT_GT(Canvas->TextWidth(C.Text), Room) << "the text fits";
    }
    EXPECT_EQ(EllipsizeToWidth(C.Text, Canvas, Room), C.Shortened);
  }
}

TEST(XcDrawUtils, EllipsisAndTrackFonts)
{
  auto B = Filled(10, 10, clWhite);
  TCanvas* Canvas = B->GetCanvas();
  // A width of 0 still answers "...": the ellipsis is returned even when it does not fit.
  EXPECT_EQ(EllipsizeToWidth("fits", Canvas, 1000), "fits");
  EXPECT_EQ(EllipsizeToWidth("abcdef", Canvas, 0), "...");
  // The first shortened form drops two characters and is kept when it fits.
  const int Wide = Canvas->TextWidth("abcdefgh...");
  ASSERT_LT(Wide, Canvas->TextWidth("abcdefghWW"));
  const String Short = EllipsizeToWidth("abcdefghWW", Canvas, Wide);
  EXPECT_EQ(Short, "abcdefgh...");
  // UTF-8 text is shortened by characters: "\xCE\xA9" (an omega) is one character, kept whole or
  // dropped whole, at every width.
  const String Omega = "ab\xCE\xA9" "cd";
  EXPECT_EQ(EllipsizeToWidth(Omega, Canvas, Canvas->TextWidth("ab\xCE\xA9...")), "ab\xCE\xA9...");
  const std::vector<String> Whole = {Omega, "ab\xCE\xA9...", "ab...", "a...", "..."};
  // Every width from 0 to the full text must give one of the five forms. Because the first
  // shortening drops two characters, "abΩc..." never occurs and the omega's two bytes are never
  // split.
  for (int Width = 0; Width <= Canvas->TextWidth(Omega); ++Width) {
    const String Short = EllipsizeToWidth(Omega, Canvas, Width);
    EXPECT_NE(std::find(Whole.begin(), Whole.end(), Short), Whole.end()) << Width << ": " << Short;
  }
  EXPECT_EQ(EllipsizeToWidth("\xCE\xA9\xCE\xA9\xCE\xA9", Canvas, 0), "...");
  EXPECT_GT(CanvasFontHeight(Canvas), 0);

  TFont Source;
  Source.SetName("Liberation Sans");
  Source.SetHeight(-20);
  Source.SetColor(clRed);
  struct TCase {
    TXcTrackFontOptions Options;
    bool NameCopied, HeightCopied, ColorCopied;
  };
  // Track starts with a different name, height and colour, so each comparison shows whether that
  // property was copied. No options copy nothing, hoFollowFont alone copies all three, and the two
  // preserve flags keep height and colour so only the name comes over.
  const TCase Cases[] = {
      {0, false, false, false},
      {XcOption(hoFollowFont), true, true, true},
      {static_cast<TXcTrackFontOptions>(XcOption(hoFollowFont) | XcOption(hoPreserveHeight) |
                                        XcOption(hoPreserveColor)),
       true, false, false},
  };
  for (const auto& C : Cases) {
    TFont Track;
    Track.SetName("DejaVu Sans");
    Track.SetHeight(-11);
    Track.SetColor(clBlue);
    ApplyTrackFont(&Track, &Source, C.Options);
    EXPECT_EQ(Track.GetName() == "Liberation Sans", C.NameCopied);
    EXPECT_EQ(Track.GetHeight() == -20, C.HeightCopied);
    EXPECT_EQ(Track.GetColor() == clRed, C.ColorCopied);
  }
}

TEST(XcDrawUtils, DisabledLooksPaintTheSelectedPixelsInShadowAndHighlight)
{
  auto Source = Filled(4, 4, clBtnFace);
  Source->GetCanvas()->SetPixels(1, 1, clRed);
  Source->GetCanvas()->SetPixels(3, 0, clWhite);
  // Only dark pixels count as selected: red (1,1) becomes the shadow colour and its lower-right
  // neighbour (2,2) the highlight. White (3,0) and the face colour become the face. Values are
  // compared through ColorToRGB because the result may hold resolved system colours.
  std::unique_ptr<TBitmap> Flat(MakeDisabledBitmapFlat(Source.get(), clBtnFace));
  struct TCase {
    int X, Y;
    TColor Expected;
  };
  const TCase FlatCases[] = {{1, 1, clBtnShadow}, {2, 2, clBtnHighlight}, {3, 0, clBtnFace}, {0, 0, clBtnFace}};
  for (const auto& C : FlatCases)
    EXPECT_EQ(ColorToRGB(Flat->GetCanvas()->GetPixels(C.X, C.Y)), ColorToRGB(C.Expected)) << C.X << "," << C.Y;

  auto Glyph = Filled(4, 4, clYellow);
  Glyph->GetCanvas()->SetPixels(1, 1, clBlack);
  for (bool Highlight : {true, false}) {
    // Only pixels equal to the black outline colour are selected and become blue. With Highlight,
    // the pixel one step down and right becomes lime; every other pixel takes the white
    // background.
    std::unique_ptr<TBitmap> Ex(MakeDisabledBitmapEx(Glyph.get(), clBlack, clWhite, clLime, clBlue, Highlight));
    EXPECT_EQ(Ex->GetCanvas()->GetPixels(1, 1), clBlue);
    EXPECT_EQ(Ex->GetCanvas()->GetPixels(2, 2), Highlight ? clLime : clWhite);
    EXPECT_EQ(Ex->GetCanvas()->GetPixels(0, 0), clWhite);  // yellow is not the outline colour
  }
  // The default variant uses the button face as background and the button shadow for the selected
  // pixels.
  std::unique_ptr<TBitmap> Plain(MakeDisabledBitmap(Glyph.get(), clBlack));
  EXPECT_EQ(ColorToRGB(Plain->GetCanvas()->GetPixels(0, 0)), ColorToRGB(clBtnFace));
  EXPECT_EQ(ColorToRGB(Plain->GetCanvas()->GetPixels(1, 1)), ColorToRGB(clBtnShadow));
}

namespace {

// A windowed control that paints its whole client area in Fill.
class TFilledPanel : public TCustomControl {
public:
  TFilledPanel(TComponent* AOwner, TColor AFill) : TCustomControl(AOwner), Fill(AFill) {}
  TColor Fill;

protected:
  void Paint() override
  {
    GetCanvas()->GetBrush()->SetColor(Fill);
    GetCanvas()->FillRect(GetClientRect());
  }
};

// A non-windowed control that paints its client area in Fill, drawn on its parent's canvas.
class TFilledDot : public TGraphicControl {
public:
  TFilledDot(TComponent* AOwner, TColor AFill) : TGraphicControl(AOwner), Fill(AFill) {}
  TColor Fill;

protected:
  void Paint() override
  {
    GetCanvas()->GetBrush()->SetColor(Fill);
    GetCanvas()->FillRect(GetClientRect());
  }
};

}  // namespace

// Panel coordinates: Below covers 10..30, Control 20..50 and Above 40..60. The 30x30 image maps to
// panel 20..50, so image (5,5) is panel (25,25) in Below, and image (25,25) is panel (45,45),
// inside Above yet still red.
TEST(XcDrawUtils, ParentImageShowsTheParentAndTheEarlierSiblingsBeneath)
{
  EnsureHeadless();
  TForm* Form = new TForm(nullptr);
  Form->SetBorderStyle(bsNone);
  Form->SetBounds(0, 0, 100, 100);
  auto* Panel = new TFilledPanel(Form, clRed);
  Panel->SetParent(Form);
  Panel->SetBounds(0, 0, 100, 100);
  auto* Below = new TFilledDot(Form, clLime);
  Below->SetParent(Panel);
  Below->SetBounds(10, 10, 20, 20);
  auto* Control = new TFilledDot(Form, clBlue);
  Control->SetParent(Panel);
  Control->SetBounds(20, 20, 30, 30);
  auto* Above = new TFilledDot(Form, clYellow);  // later: not beneath the control
  Above->SetParent(Panel);
  Above->SetBounds(40, 40, 20, 20);
  Form->Show();
  ProcessPendingMessages();

  auto Image = Filled(30, 30, clBlack);
  PaintParentImage(Control, Image->GetCanvas());
  EXPECT_EQ(Image->GetCanvas()->GetPixels(5, 5), clLime);    // (25, 25) of the panel: the sibling
  EXPECT_EQ(Image->GetCanvas()->GetPixels(15, 15), clRed);   // the parent
  EXPECT_EQ(Image->GetCanvas()->GetPixels(25, 25), clRed);   // a later sibling does not show
  // The parent's csPaintCopy flag is cleared again after painting.
  EXPECT_EQ(Panel->GetControlState() & csPaintCopy, 0u);
  delete Form;
  ProcessPendingMessages();
}

TEST(XcDrawUtils, DisabledImageGlyphPaintsTheOpaquePixelsAndKeepsTheBrush)
{
  // Fuchsia is masked out, leaving only the red pixel at (1,1) opaque.
  TCustomImageList Images(nullptr, 4, 4);
  auto Image = Filled(4, 4, clFuchsia);  // transparent
  Image->GetCanvas()->SetPixels(1, 1, clRed);
  Image->GetCanvas()->SetPixels(0, 3, clFuchsia);
  Images.AddMasked(Image.get(), clFuchsia);
  auto Dest = Filled(8, 8, clWhite);
  Dest->GetCanvas()->GetBrush()->SetColor(clAqua);
  // Drawn at (2,2): the opaque pixel lands on (3,3) in blue, its lower-right neighbour (4,4) gets
  // lime, and the transparent (0,0) leaves the white at (2,2).
  DrawDisabledImageGlyph(&Images, Dest->GetCanvas(), 2, 2, 0, clLime, clBlue, true);
  EXPECT_EQ(Dest->GetCanvas()->GetPixels(3, 3), clBlue);
  EXPECT_EQ(Dest->GetCanvas()->GetPixels(4, 4), clLime);
  EXPECT_EQ(Dest->GetCanvas()->GetPixels(2, 2), clWhite);
  EXPECT_EQ(Dest->GetCanvas()->GetBrush()->GetColor(), clAqua);
}

TEST(XcDrawUtils, MaskedDrawingSuspendsTheBitmapsChangeNotification)
{
  auto Source = Filled(4, 4, clRed);
  Source->GetCanvas()->SetPixels(0, 3, clLime);
  auto Mono = Filled(2, 2, clWhite, pf1bit);
  struct TCase {
    const char* Name;
    TBitmap* Bitmap;
    TColor Transparent;
  };
  const TCase Cases[] = {
      {"clNone", Source.get(), clNone},
      {"clDefault (reads the bottom-left pixel)", Source.get(), clDefault},
      {"an explicit colour", Source.get(), clRed},
      {"a monochrome bitmap", Mono.get(), clBlack},
  };
  // The clDefault case reads a pixel of the source, which is where a change notification could be
  // raised.
  for (const auto& C : Cases) {
    int Changes = 0;
    C.Bitmap->OnChange = [&](TObject*) { ++Changes; };
    auto Dest = Filled(8, 8, clWhite);
    StretchBitmapMasked(Dest->GetCanvas(), C.Bitmap, C.Transparent, 1, 1, 6, 6, 0, 0, 0, 0);
    // The pixel is read again after the draw.
    C.Bitmap->GetCanvas()->GetPixels(0, 0);
    EXPECT_EQ(Changes, 0) << C.Name;
    // The draw must put the handler back rather than leave it cleared.
    ASSERT_TRUE(C.Bitmap->OnChange) << C.Name << ": restored afterwards";
    EXPECT_EQ(C.Bitmap->GetCanvas()->GetLockCount(), 0) << C.Name;
    // Cleared because the handler captures this iteration's Changes by reference.
    C.Bitmap->OnChange = nullptr;
  }
}

TEST(XcTypes, ClipboardCommandsAreBitsZeroToFour)
{
  const struct {
    TXcClipboardCommand Command;
    int Bit;
  } Cases[] = {{caCopy, 0}, {caCut, 1}, {caPaste, 2}, {caClear, 3}, {caUndo, 4}};
  // Each command maps to one bit, 1 << Bit, so the five together make 0x1F.
  for (const auto& C : Cases) EXPECT_EQ(XcCommand(C.Command), 1u << C.Bit) << C.Bit;
  EXPECT_EQ(XcAllClipboardCommands, 0x1Fu);
}
