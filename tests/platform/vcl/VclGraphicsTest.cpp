/*
 * Google Test cases that pin down how the VCL-style graphics layer behaves: fonts, pens and
 * brushes, colours, canvases, bitmaps, picture files, JPEG images, icons and image lists. Most
 * cases draw onto small in-memory bitmaps and read single pixels back through the Px helper. A few
 * cases read the GDI objects behind the tools with GetObjectA and GetObjectType, and compare them
 * with the settings that were asked for. Tools with equal settings are expected to share one GDI
 * object, which is deleted only when its last holder lets go. The file cases use the temporary
 * directory from TTempDirTest. The in-memory cases build BMP bytes with SaveBmpToBytes and compare
 * the two loading paths against each other.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/BmpFile.h"
#include "platform/vcl/Graphics.h"
#include "tests/support/TempDirTest.h"

namespace {

// Height is the negative pixel height, Size times PixelsPerInch over 72, rounded. For example, 8
// pt at 96 ppi gives 10.67, which rounds to -11. 9 pt at 120 ppi gives exactly -15, and 1 pt at 96
// ppi gives 1.33, which rounds to -1. GetSize must then turn the height back into the same point
// size.
TEST(VclFont, SizeAndHeightConvertAtTheResolution) {
  struct TCase {
    int Size;
    int PixelsPerInch;
    int Height;
  } Cases[] = {{8, 96, -11}, {10, 96, -13}, {12, 96, -16}, {9, 120, -15}, {72, 96, -96}, {1, 96, -1}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Size);
    TFont F;
    F.SetPixelsPerInch(C.PixelsPerInch);
    F.SetSize(C.Size);
    EXPECT_EQ(F.GetHeight(), C.Height);
    EXPECT_EQ(F.GetSize(), C.Size);
  }
  TFont F;
  // A positive height is read as a cell height and converted back at the default resolution: 20 *
  // 72 / 96 = 15, reported as -15.
  F.SetHeight(20);  // a cell height gives a negative size, as the class library reports
  EXPECT_EQ(F.GetSize(), -15);
}

TEST(VclFont, ChangesReachUsersAndAssignCopiesEverything) {
  TFont A;
  int Changes = 0;
  // The counter checks that only real changes fire OnChange. The three distinct setter calls must
  // count three, and repeating an unchanged name must not count.
  A.OnChange = [&](TObject*) { ++Changes; };
  A.SetName("Arial");
  A.SetStyle(fsBold | fsItalic);
  A.SetColor(clRed);
  A.SetName("Arial");  // unchanged: no notice
  EXPECT_EQ(Changes, 3);
  // The handle is read back as a LOGFONTA. The weight, italic flag and face name must follow the
  // settings, and the default height of -11 matches 8 pt at 96 ppi from the table above.
  ASSERT_NE(A.GetHandle(), nullptr);
  LOGFONTA LF{};
  ASSERT_EQ(GetObjectA(A.GetHandle(), sizeof(LF), &LF), static_cast<int>(sizeof(LF)));
  EXPECT_EQ(LF.lfWeight, FW_BOLD);
  EXPECT_EQ(LF.lfItalic, 1);
  EXPECT_STREQ(LF.lfFaceName, "Arial");
  EXPECT_EQ(LF.lfHeight, -11);

  TFont B;
  B.Assign(&A);
  EXPECT_EQ(B.GetName(), "Arial");
  EXPECT_EQ(B.GetStyle(), fsBold | fsItalic);
  EXPECT_EQ(B.GetColor(), clRed);
  // Adopting a foreign HFONT through SetHandle must fill the settings in from that font, including
  // the style bits and the height.
  TFont C;
  C.SetHandle(A.GetHandle());
  EXPECT_EQ(C.GetStyle(), fsBold | fsItalic);
  EXPECT_EQ(C.GetHeight(), -11);
}

// Assign keeps the GDI font when the settings it is made of come out the same; whatever it
// keeps or makes, the font's handle must carry what a font made afresh from the settings would,
// and the users hear of every assignment.
TEST(VclFont, AssignKeepsTheGdiFontOnlyWhileItsSettingsAreTheSame) {
  // Change turns a default Source into a font that differs in one setting, and SameGdiFont says
  // whether Target may keep its GDI font after assigning from it.
  struct TCase {
    const char* What;
    void (*Change)(TFont&);
    bool SameGdiFont;
  } Cases[] = {
      {"nothing", [](TFont&) {}, true},
      {"colour", [](TFont& F) { F.SetColor(clRed); }, true},
      {"same point size at another resolution", [](TFont& F) { F.SetPixelsPerInch(120); F.SetHeight(-13); }, true},
      {"name", [](TFont& F) { F.SetName("Courier New"); }, false},
      {"height", [](TFont& F) { F.SetHeight(-12); }, false},
      {"cell height", [](TFont& F) { F.SetHeight(11); }, false},
      {"another point size at another resolution", [](TFont& F) { F.SetPixelsPerInch(120); F.SetHeight(-15); }, false},
      {"bold", [](TFont& F) { F.SetStyle(fsBold); }, false},
      {"italic", [](TFont& F) { F.SetStyle(fsItalic); }, false},
      {"underline", [](TFont& F) { F.SetStyle(fsUnderline); }, false},
      {"strike-out", [](TFont& F) { F.SetStyle(fsStrikeOut); }, false},
      {"charset", [](TFont& F) { F.SetCharset(SYMBOL_CHARSET); }, false},
      {"pitch", [](TFont& F) { F.SetPitch(fpFixed); }, false},
      {"orientation", [](TFont& F) { F.SetOrientation(900); }, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TFont Base;
    TFont Source;
    C.Change(Source);
    TFont Target;
    // Target first takes the default settings, so Before is the handle for defaults. OnChange is
    // hooked only afterwards, so this first Assign is not counted.
    Target.Assign(&Base);
    const HFONT Before = Target.GetHandle();
    ASSERT_NE(Before, nullptr);
    int Changes = 0;
    Target.OnChange = [&](TObject* Sender) {
      EXPECT_EQ(Sender, &Target);
      ++Changes;
    };
    Target.Assign(&Source);
    // Every Assign must notify exactly once, whether or not the GDI font was kept.
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Target.GetColor(), Source.GetColor());
    EXPECT_EQ(Target.GetSize(), Source.GetSize());

    const HFONT After = Target.GetHandle();
    EXPECT_EQ(After == Before, C.SameGdiFont);
    // The handle against the general path: a font made from the settings now held.
    LOGFONTA Held{};
    ASSERT_EQ(GetObjectA(After, sizeof(Held), &Held), static_cast<int>(sizeof(Held)));
    // Fresh is built through the setters rather than Assign. Its LOGFONTA is the reference that
    // the handle kept or made by Assign must equal byte for byte.
    TFont Fresh;
    Fresh.SetName(Target.GetName());
    Fresh.SetHeight(Target.GetHeight());
    Fresh.SetStyle(Target.GetStyle());
    Fresh.SetCharset(Target.GetCharset());
    Fresh.SetPitch(Target.GetPitch());
    Fresh.SetOrientation(Target.GetOrientation());
    LOGFONTA Made{};
    ASSERT_EQ(GetObjectA(Fresh.GetHandle(), sizeof(Made), &Made), static_cast<int>(sizeof(Made)));
    EXPECT_EQ(std::memcmp(&Held, &Made, sizeof Held), 0);
    // A font replaced is gone; a font kept stays usable by whoever was given it.
    EXPECT_EQ(GetObjectType(Before) == OBJ_FONT, C.SameGdiFont);
  }
}

// TFonts of the same settings hold one GDI font, which stays while any of them holds it; each
// handle carries exactly the settings of every TFont holding it.
TEST(VclFont, FontsOfTheSameSettingsShareOneGdiFontWhileAnyHoldsIt) {
  struct TCase {
    const char* What;
    void (*Change)(TFont&);
  } Cases[] = {
      {"nothing", [](TFont&) {}},
      {"colour", [](TFont& F) { F.SetColor(clRed); }},
      {"resolution", [](TFont& F) { F.SetPixelsPerInch(120); }},
      {"name", [](TFont& F) { F.SetName("Courier New"); }},
      {"a name differing in its last character", [](TFont& F) { F.SetName("MS Sans Serie"); }},
      {"height", [](TFont& F) { F.SetHeight(-12); }},
      {"cell height", [](TFont& F) { F.SetHeight(11); }},
      {"bold", [](TFont& F) { F.SetStyle(fsBold); }},
      {"italic", [](TFont& F) { F.SetStyle(fsItalic); }},
      {"underline", [](TFont& F) { F.SetStyle(fsUnderline); }},
      {"strike-out", [](TFont& F) { F.SetStyle(fsStrikeOut); }},
      {"charset", [](TFont& F) { F.SetCharset(SYMBOL_CHARSET); }},
      {"pitch", [](TFont& F) { F.SetPitch(fpVariable); }},
      {"orientation", [](TFont& F) { F.SetOrientation(900); }},
  };
  // Carries checks that a handle is still a live font and that its LOGFONTA equals, byte for byte,
  // the one the TFont reports for its settings.
  auto Carries = [](HFONT Font, const TFont& F) {
    LOGFONTA Held{};
    const LOGFONTA Wanted = F.GetLogFont();
    return GetObjectA(Font, sizeof(Held), &Held) == static_cast<int>(sizeof(Held)) &&
           std::memcmp(&Held, &Wanted, sizeof Held) == 0;
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    // A is held through a unique_ptr so that it can be destroyed mid-case, to test that its share
    // of the GDI font is released.
    auto A = std::make_unique<TFont>();
    TFont B;
    C.Change(B);
    const LOGFONTA LA = A->GetLogFont(), LB = B.GetLogFont();
    // Sharing is expected exactly when the two LOGFONTAs are equal. Colour and resolution alone do
    // not enter the LOGFONTA, so those cases share. A name differing only in its last character
    // must not.
    const bool Same = std::memcmp(&LA, &LB, sizeof LA) == 0;
    const HFONT HA = A->GetHandle();
    const HFONT HB = B.GetHandle();
    EXPECT_EQ(HA == HB, Same);
    EXPECT_TRUE(Carries(HA, *A));
    EXPECT_TRUE(Carries(HB, B));
    // One holder letting go (changed or gone) leaves the other's font as it was.
    A->SetHeight(-20);
    EXPECT_TRUE(Carries(A->GetHandle(), *A));
    EXPECT_TRUE(Carries(HB, B));
    A.reset();
    EXPECT_TRUE(Carries(HB, B));
    // The last holder letting go deletes it.
    B.SetHeight(-21);
    // Once B moves off HB, no holder is left, so GetObjectType must report HB as deleted (0).
    EXPECT_EQ(GetObjectType(HB), 0u);
    EXPECT_TRUE(Carries(B.GetHandle(), B));
  }
  // A shared font deleted from outside is not handed to the next font of its settings.
  TFont C, D;
  const HFONT HC = C.GetHandle();
  ASSERT_EQ(D.GetHandle(), HC);
  // The shared handle is deleted behind the TFonts' backs. A new font with the same settings must
  // get a new, live handle and not the stale one.
  ASSERT_TRUE(DeleteObject(HC));
  TFont E;
  EXPECT_NE(E.GetHandle(), HC);
  EXPECT_TRUE(Carries(E.GetHandle(), E));
}

// Pens and brushes of the same settings hold one GDI object too, with the same lifetime rules;
// each object carries the settings of the tools holding it.
TEST(VclPenAndBrush, ToolsOfTheSameSettingsShareOneGdiObjectWhileAnyHoldsIt) {
  // Each case changes one pen setting away from the default. Mode is not part of the GDI pen, so
  // that case is expected to share.
  struct TPenCase {
    const char* What;
    void (*Change)(TPen&);
  } PenCases[] = {
      {"nothing", [](TPen&) {}},
      {"mode", [](TPen& P) { P.SetMode(pmXor); }},
      {"colour", [](TPen& P) { P.SetColor(clRed); }},
      {"system colour of the same value", [](TPen& P) { P.SetColor(clSystemColor | COLOR_WINDOWTEXT); }},
      {"width", [](TPen& P) { P.SetWidth(3); }},
      {"style", [](TPen& P) { P.SetStyle(psDot); }},
  };
  // A pen carries a TPen's settings when its LOGPEN style, width and resolved RGB colour match.
  // The mode is left out because a GDI pen does not hold one.
  auto PenCarries = [](HPEN Pen, const TPen& P) {
    LOGPEN Held{};
    return GetObjectA(Pen, sizeof(Held), &Held) == static_cast<int>(sizeof(Held)) &&
           Held.lopnStyle == static_cast<UINT>(P.GetStyle()) && Held.lopnWidth.x == P.GetWidth() &&
           Held.lopnColor == ColorToRGB(P.GetColor());
  };
  for (const TPenCase& C : PenCases) {
    SCOPED_TRACE(C.What);
    auto A = std::make_unique<TPen>();
    TPen B;
    C.Change(B);
    // The colour is compared after ColorToRGB. A system colour therefore shares with the default
    // pen exactly when it resolves to the same RGB.
    const bool Same = A->GetStyle() == B.GetStyle() && A->GetWidth() == B.GetWidth() &&
                      ColorToRGB(A->GetColor()) == ColorToRGB(B.GetColor());
    const HPEN HA = A->GetHandle();
    const HPEN HB = B.GetHandle();
    EXPECT_EQ(HA == HB, Same);
    EXPECT_TRUE(PenCarries(HA, *A));
    EXPECT_TRUE(PenCarries(HB, B));
    A->SetColor(clLime);
    EXPECT_TRUE(PenCarries(A->GetHandle(), *A));
    EXPECT_TRUE(PenCarries(HB, B));
    A.reset();
    EXPECT_TRUE(PenCarries(HB, B));
    B.SetColor(clAqua);
    // B was the last holder of HB, so the pen must be gone once B changes colour.
    EXPECT_EQ(GetObjectType(HB), 0u);
    EXPECT_TRUE(PenCarries(B.GetHandle(), B));
  }

  // One 8x8 bitmap serves as the pattern for every pattern-brush case.
  TBitmap Pattern(8, 8, pf24bit);
  struct TBrushCase {
    const char* What;
    void (*Make)(TBrush&, TBitmap*, TColor);
    // Pattern brushes are not pooled, so two brushes on the same bitmap still get two objects.
    bool Shared;  // one object for brushes of the same settings (the stock one for clear brushes)
    bool Owned;   // the brush's own (or shared) object, deleted when the last holder lets go
  } BrushCases[] = {
      {"solid", [](TBrush& B, TBitmap*, TColor C) { B.SetColor(C); }, true, true},
      {"hatch", [](TBrush& B, TBitmap*, TColor C) { B.SetColor(C); B.SetStyle(bsCross); }, true, true},
      {"another hatch", [](TBrush& B, TBitmap*, TColor C) { B.SetColor(C); B.SetStyle(bsBDiagonal); }, true, true},
      {"horizontal hatch", [](TBrush& B, TBitmap*, TColor C) { B.SetColor(C); B.SetStyle(bsHorizontal); }, true, true},
      {"clear", [](TBrush& B, TBitmap*, TColor) { B.SetStyle(bsClear); }, true, false},
      {"pattern", [](TBrush& B, TBitmap* P, TColor C) { B.SetColor(C); B.SetBitmap(P); }, false, true},
  };
  auto BrushCarries = [](HBRUSH Brush, const TBrush& B) {
    LOGBRUSH Held{};
    if (GetObjectA(Brush, sizeof(Held), &Held) != static_cast<int>(sizeof(Held))) return false;
    // A pattern brush is checked only for BS_PATTERN, and a clear brush only for BS_NULL. Their
    // colour is not compared.
    if (B.GetBitmap()) return Held.lbStyle == BS_PATTERN;
    if (B.GetStyle() == bsClear) return Held.lbStyle == BS_NULL;
    if (Held.lbColor != ColorToRGB(B.GetColor())) return false;
    if (B.GetStyle() == bsSolid) return Held.lbStyle == BS_SOLID;
    // This assumes the hatch styles from bsHorizontal on are in the same order as the HS_
    // constants. bsHorizontal maps to HS_HORIZONTAL itself, and each later style to the matching
    // offset.
    return Held.lbStyle == BS_HATCHED &&
           Held.lbHatch == static_cast<ULONG_PTR>(B.GetStyle() - bsHorizontal + HS_HORIZONTAL);
  };
  for (const TBrushCase& C : BrushCases) {
    SCOPED_TRACE(C.What);
    auto A = std::make_unique<TBrush>();
    TBrush B, Other;
    C.Make(*A, &Pattern, clBlue);
    C.Make(B, &Pattern, clBlue);
    // Other uses a different colour. It can share with A only when colour plays no part, that is
    // for the clear brush, whose object is the stock one.
    C.Make(Other, &Pattern, clNavy);
    const HBRUSH HA = A->GetHandle(), HB = B.GetHandle(), HO = Other.GetHandle();
    EXPECT_EQ(HA == HB, C.Shared);
    EXPECT_EQ(HO == HA, C.Shared && Other.GetStyle() == bsClear);
    {
      TBrush Solid;
      Solid.SetColor(clBlue);
      // A fresh solid blue brush must reuse HA only when A is itself a plain solid blue brush.
      // Hatch or pattern brushes of the same colour keep their own objects.
      EXPECT_EQ(Solid.GetHandle() == HA, A->GetStyle() == bsSolid && !A->GetBitmap());
    }
    EXPECT_TRUE(BrushCarries(HA, *A));
    EXPECT_TRUE(BrushCarries(HB, B));
    EXPECT_TRUE(BrushCarries(HO, Other));
    // Dropping the bitmap and changing colour forces A off its object, whatever the case.
    A->SetBitmap(nullptr);
    A->SetColor(clYellow);
    EXPECT_TRUE(BrushCarries(A->GetHandle(), *A));
    EXPECT_TRUE(BrushCarries(HB, B));
    A.reset();
    EXPECT_TRUE(BrushCarries(HB, B));
    B.SetBitmap(nullptr);
    B.SetColor(clFuchsia);
    // A stock clear brush outlives every holder, so HB is expected to vanish only for the objects
    // the brushes own.
    EXPECT_EQ(GetObjectType(HB) == 0, C.Owned);
    EXPECT_TRUE(BrushCarries(B.GetHandle(), B));
  }
}

TEST(VclColor, SystemColoursMapThroughTheColourTable) {
  // System colours resolve through GetSysColor. clNavy is a plain COLORREF with blue in the third
  // byte, 0x80 there. clBtnFace stores COLOR_BTNFACE (15) in its low byte under the 0xFF
  // system-colour marker in the high byte.
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(clInfoBk), GetSysColor(COLOR_INFOBK));
  EXPECT_EQ(ColorToRGB(clNavy), 0x800000u);
  EXPECT_EQ(clBtnFace, 0xFF00000Fu);
}

// Reads one pixel through the bitmap's canvas as a COLORREF, so cases can compare it with TColor
// constants.
COLORREF Px(TBitmap& B, int X, int Y) { return B.GetCanvas()->GetPixels(X, Y); }

TEST(VclCanvas, DrawsWithPenBrushAndModesOnABitmap) {
  TBitmap B(20, 20, pf24bit);
  TCanvas* C = B.GetCanvas();
  C->GetBrush()->SetColor(clWhite);
  C->FillRect(Rect(0, 0, 20, 20));
  C->GetPen()->SetColor(clBlue);
  C->GetBrush()->SetColor(clRed);
  // Rectangle uses the pen for the outline and the brush for the inside. The right and bottom
  // edges are exclusive, so (8, 8) stays white.
  C->Rectangle(2, 2, 8, 8);
  EXPECT_EQ(Px(B, 2, 2), clBlue) << "outline";
  EXPECT_EQ(Px(B, 7, 7), clBlue);
  EXPECT_EQ(Px(B, 8, 8), clWhite) << "right/bottom exclusive";
  EXPECT_EQ(Px(B, 4, 4), clRed) << "fill";

  C->GetBrush()->SetStyle(bsClear);
  C->Rectangle(10, 10, 14, 14);
  EXPECT_EQ(Px(B, 12, 12), clWhite) << "a clear brush leaves the inside";

  // pmNot inverts what is under the line, turning white into black. LineTo leaves its end point
  // undrawn and moves the pen position there.
  C->GetPen()->SetMode(pmNot);
  C->MoveTo(0, 18);
  C->LineTo(5, 18);
  EXPECT_EQ(Px(B, 0, 18), clBlack) << "white inverted";
  EXPECT_EQ(Px(B, 5, 18), clWhite) << "the end point stays";
  EXPECT_EQ(C->GetPenPos(), Point(5, 18));

  C->SetPixels(19, 0, clLime);
  EXPECT_EQ(Px(B, 19, 0), clLime);
  EXPECT_EQ(C->GetClipRect(), Rect(0, 0, 20, 20));

  TBitmap Copy(20, 20, pf32bit);
  // Only the top-left 10x10 is copied into a fresh 32-bit bitmap. The rest keeps the new bitmap's
  // black.
  Copy.GetCanvas()->CopyRect(Rect(0, 0, 10, 10), C, Rect(0, 0, 10, 10));
  EXPECT_EQ(Px(Copy, 4, 4), clRed);
  EXPECT_EQ(Px(Copy, 15, 15), clBlack);

  int Changes = 0;
  // The OnChange handler is set only after the earlier drawing, so the count covers just the one
  // FillRect. The brush colour change alone must not count.
  B.OnChange = [&](TObject*) { ++Changes; };
  C->GetBrush()->SetColor(clYellow);
  C->FillRect(Rect(0, 0, 1, 1));
  EXPECT_EQ(Changes, 1) << "drawing on the canvas changes the bitmap";
}

TEST(VclCanvas, TextUsesTheFontColourAndTheBrush) {
  TBitmap B(60, 30, pf24bit);
  TCanvas* C = B.GetCanvas();
  C->GetBrush()->SetColor(clWhite);
  C->FillRect(Rect(0, 0, 60, 30));
  C->GetFont()->SetColor(clRed);
  C->GetFont()->SetName("DejaVu Sans");
  C->GetFont()->SetHeight(-16);
  // A 16-pixel-high font gives a two-glyph extent above 10 pixels both ways. TextWidth must agree
  // with TextExtent.
  SIZE S = C->TextExtent("WW");
  EXPECT_GT(S.cx, 10);
  EXPECT_GT(S.cy, 10);
  EXPECT_EQ(C->TextWidth("WW"), S.cx);
  C->GetBrush()->SetColor(clBlue);
  C->TextOut(2, 2, "WW");
  // TextOut leaves the pen position at the end of the text.
  EXPECT_EQ(C->GetPenPos(), Point(2 + S.cx, 2));
  int Red = 0, Blue = 0;
  // Inside the text cell the glyphs are counted in the font colour and the background in the brush
  // colour. Both must appear, which shows the brush paints the cell opaquely.
  for (int Y = 2; Y < 2 + S.cy; ++Y)
    for (int X = 2; X < 2 + S.cx; ++X) {
      COLORREF P = Px(B, X, Y);
      Red += P == clRed;
      Blue += P == clBlue;
    }
  EXPECT_GT(Red, 5) << "glyph pixels in the font colour";
  EXPECT_GT(Blue, 5) << "an opaque brush fills the text cell";
}

// A canvas sets its tools' OnChange only when it first hands a tool out. A tool handed out after
// the canvas drew with it (so it is selected into the DC) must still take effect when changed:
// the drawing after the change shows the new setting, pixel for pixel as on a canvas whose tools
// were handed out before it drew.
TEST(VclCanvas, ToolsHandedOutLateTakeEffectAsEarlyOnes) {
  enum TTool { Font, Pen, Brush };
  const TTool Tools[] = {Font, Pen, Brush};
  for (TTool Tool : Tools) {
    // Pixels[0] records the canvas whose tools were first requested after drawing, and Pixels[1]
    // the canvas that requested them before drawing. The two images must be identical.
    std::vector<COLORREF> Pixels[2];
    for (int Early = 0; Early < 2; ++Early) {
      // Encodes the tool and the Early flag in one number for the failure trace. For example, 21
      // means Brush handed out early.
      SCOPED_TRACE(Tool * 10 + Early);
      TBitmap B(40, 30, pf24bit);
      TCanvas* C = B.GetCanvas();
      if (Early) {
        C->GetFont();
        C->GetPen();
        C->GetBrush();
      }
      auto Draw = [&](int X) {
        C->Rectangle(X, 2, X + 12, 12);  // pen and brush
        C->TextOut(X, 14, "WW");           // font and brush
      };
      // The first draw selects every tool into the DC. In the late case the tools are handed out
      // only after this.
      Draw(0);  // with every tool selected into the DC
      switch (Tool) {
        // Each branch first checks that the canvas has hooked OnChange on the tool it hands out,
        // then changes that tool's colour to red.
        case Font: EXPECT_TRUE(static_cast<bool>(C->GetFont()->OnChange)); C->GetFont()->SetColor(clRed); break;
        case Pen: EXPECT_TRUE(static_cast<bool>(C->GetPen()->OnChange)); C->GetPen()->SetColor(clRed); break;
        case Brush: EXPECT_TRUE(static_cast<bool>(C->GetBrush()->OnChange)); C->GetBrush()->SetColor(clRed); break;
      }
      Draw(20);
      int Red = 0;
      for (int Y = 0; Y < 30; ++Y)
        for (int X = 0; X < 40; ++X) {
          Pixels[Early].push_back(Px(B, X, Y));
          // Only pixels from the second drawing, at X of 20 or more, are counted, so the red must
          // come from the changed tool.
          Red += X >= 20 && Pixels[Early].back() == clRed;
        }
      EXPECT_GT(Red, 0) << "the changed tool draws";
    }
    EXPECT_EQ(Pixels[0], Pixels[1]) << "tool " << Tool;
  }
}

// Threads that hand out the tools of a fresh canvas at once all get the same live tools, each
// hooked once: a change afterwards still reaches the drawing.
TEST(VclCanvas, ToolsHandedOutByThreadsAtOnceAreHookedOnce) {
  // Twenty rounds give the race between the threads several chances to show.
  for (int Round = 0; Round < 20; ++Round) {
    TBitmap B(8, 8, pf24bit);
    TCanvas* C = B.GetCanvas();
    // Drawing first selects the default brush into the DC before any thread asks for the tools.
    C->FillRect(Rect(0, 0, 8, 8));  // the default white brush, selected into the DC
    std::atomic<int> Ready{0};
    std::vector<std::thread> Threads;
    std::vector<TBrush*> Seen(4, nullptr);
    for (int T = 0; T < 4; ++T)
      Threads.emplace_back([&, T] {
        ++Ready;
        while (Ready.load() < 4) {
        }
        C->GetFont();
        C->GetPen();
        Seen[static_cast<size_t>(T)] = C->GetBrush();
      });
    for (std::thread& T : Threads) T.join();
    // Every thread must have been given the same brush object that the canvas hands out
    // afterwards.
    for (TBrush* S : Seen) EXPECT_EQ(S, C->GetBrush());
    C->GetBrush()->SetColor(clRed);
    C->FillRect(Rect(0, 0, 8, 8));
    // If the brush had been hooked wrongly or twice, the red change might not reach the selected
    // brush.
    EXPECT_EQ(Px(B, 3, 3), clRed) << Round;
  }
}

TEST(VclCanvas, Frame3DDrawsNestedFramesAndShrinksTheRect) {
  TBitmap B(10, 10, pf24bit);
  B.GetCanvas()->GetBrush()->SetColor(clWhite);
  B.GetCanvas()->FillRect(Rect(0, 0, 10, 10));
  TRect R = Rect(0, 0, 10, 10);
  // A 2-pixel frame drawn on a 10x10 rect must shrink it by 2 on every side, giving (2, 2, 8, 8).
  Frame3D(B.GetCanvas(), R, clRed, clBlue, 2);
  EXPECT_EQ(R, Rect(2, 2, 8, 8));
  struct TCase {
    int X, Y;
    COLORREF Colour;
  } Cases[] = {{0, 0, clRed}, {0, 9, clBlue}, {9, 0, clBlue}, {9, 9, clBlue}, {5, 0, clRed},
               {0, 5, clRed}, {9, 5, clBlue}, {5, 9, clBlue}, {1, 1, clRed}, {8, 8, clBlue}, {4, 4, clWhite}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.X * 100 + C.Y);
    EXPECT_EQ(Px(B, C.X, C.Y), C.Colour);
  }
}

TEST(VclBitmap, PixelFormatsConvertAndScanLinesFollowTheRows) {
  TBitmap B(4, 3, pf24bit);
  TCanvas* C = B.GetCanvas();
  C->GetBrush()->SetColor(clWhite);
  C->FillRect(Rect(0, 0, 4, 3));
  C->SetPixels(0, 0, clRed);
  C->SetPixels(3, 2, RGB(250, 250, 250));
  // A 24-bit DIB stores each pixel as blue, green, red, so red sits in the third byte of the row.
  auto* Top = static_cast<std::uint8_t*>(B.ScanLine(0));
  EXPECT_EQ(Top[2], 255);  // red in B,G,R order
  EXPECT_EQ(Top[0], 0);
  // The default DIB is bottom-up. ScanLine must still address rows by their visual index and
  // reject any index outside 0..height-1.
  EXPECT_FALSE(B.IsTopDown());
  EXPECT_THROW(B.ScanLine(3), EInvalidGraphic);
  EXPECT_THROW(B.ScanLine(-1), EInvalidGraphic);

  struct TCase {
    TPixelFormat Format;
    int BitCount;
    COLORREF Corner;  // (3, 2) after the conversion
  } Cases[] = {{pf32bit, 32, RGB(250, 250, 250)},
               {pf8bit, 8, RGB(255, 255, 255)},
               {pf4bit, 4, RGB(255, 255, 255)},
               {pf1bit, 1, RGB(255, 255, 255)}};
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.BitCount);
    TBitmap Copy;
    // Each format is tried on a fresh copy, so every conversion starts from the 24-bit original.
    Copy.Assign(&B);
    Copy.SetPixelFormat(K.Format);
    EXPECT_EQ(Copy.GetPixelFormat(), K.Format);
    EXPECT_EQ(Copy.GetBitCount(), K.BitCount);
    EXPECT_EQ(Copy.GetWidth(), 4);
    EXPECT_EQ(Px(Copy, 3, 2), K.Corner);
    EXPECT_EQ(Px(Copy, 1, 1), clWhite);
    EXPECT_EQ(Px(Copy, 0, 0), K.BitCount == 1 ? clBlack : clRed) << "red is nearer black than white";
  }
  // Sizes keep the top-left part.
  B.SetSize(6, 5);
  EXPECT_EQ(Px(B, 0, 0), clRed);
  EXPECT_EQ(Px(B, 5, 4), clBlack);
  B.SetHandleType(bmDDB);
  EXPECT_EQ(B.GetPixelFormat(), pfDevice);
  // A DDB reports pfDevice. Asking for a scan line must turn it back into a DIB.
  B.ScanLine(0);
  EXPECT_EQ(B.GetHandleType(), bmDIB);
}

TEST(VclBitmap, TransparentDrawUsesTheBottomLeftPixelOrAFixedColour) {
  TBitmap Sprite(3, 3, pf24bit);
  TCanvas* S = Sprite.GetCanvas();
  S->GetBrush()->SetColor(clFuchsia);
  S->FillRect(Rect(0, 0, 3, 3));
  S->SetPixels(1, 1, clGreen);
  S->SetPixels(2, 0, clYellow);
  // In tmAuto the key colour is taken from the bitmap's bottom-left pixel, which here is the
  // fuchsia ground.
  EXPECT_EQ(Sprite.GetTransparentMode(), tmAuto);
  EXPECT_EQ(Sprite.GetTransparentColor(), clFuchsia);
  Sprite.SetTransparent(true);

  TBitmap Back(5, 5, pf24bit);
  Back.GetCanvas()->GetBrush()->SetColor(clWhite);
  Back.GetCanvas()->FillRect(Rect(0, 0, 5, 5));
  // Drawn at (1, 1), sprite pixel (1, 1) lands on (2, 2) and sprite pixel (2, 0) lands on (3, 1).
  // Fuchsia pixels such as (0, 0) leave the white background.
  Back.GetCanvas()->Draw(1, 1, &Sprite);
  EXPECT_EQ(Px(Back, 2, 2), clGreen);
  EXPECT_EQ(Px(Back, 3, 1), clYellow);
  EXPECT_EQ(Px(Back, 1, 1), clWhite);

  // Setting a colour switches the mode to tmFixed. Yellow then becomes the transparent colour
  // while fuchsia is drawn. Switching back to tmAuto reports the bottom-left pixel again.
  Sprite.SetTransparentColor(clYellow);
  EXPECT_EQ(Sprite.GetTransparentMode(), tmFixed);
  Back.GetCanvas()->FillRect(Rect(0, 0, 5, 5));
  Back.GetCanvas()->Draw(0, 0, &Sprite);
  EXPECT_EQ(Px(Back, 0, 0), clFuchsia);
  EXPECT_EQ(Px(Back, 2, 0), clWhite);
  Sprite.SetTransparentMode(tmAuto);
  EXPECT_EQ(Sprite.GetTransparentColor(), clFuchsia);

  // The mask: 1 where the key colour is.
  TBitmap Mask;
  Mask.Assign(&Sprite);
  // Mask turns the copy into a monochrome bitmap: white where the key colour was and black
  // elsewhere.
  Mask.Mask(clFuchsia);
  EXPECT_TRUE(Mask.GetMonochrome());
  EXPECT_EQ(Px(Mask, 0, 0), clWhite);
  EXPECT_EQ(Px(Mask, 1, 1), clBlack);

  TBitmap Stretched(6, 6, pf24bit);
  Sprite.SetTransparent(false);
  // Transparency is off, and the 3x3 sprite is doubled to 6x6. Sprite (1, 1) covers (2..3, 2..3)
  // and sprite (2, 0) covers (4..5, 0..1).
  Stretched.GetCanvas()->StretchDraw(Rect(0, 0, 6, 6), &Sprite);
  EXPECT_EQ(Px(Stretched, 2, 2), clGreen);
  EXPECT_EQ(Px(Stretched, 3, 3), clGreen);
  EXPECT_EQ(Px(Stretched, 5, 0), clYellow);
}

// Fixture that gives the file cases a temporary directory, Dir, to write into.
class VclBitmapFiles : public TTempDirTest {};

TEST_F(VclBitmapFiles, SaveAndLoadKeepPixelsAndFormats) {
  for (TPixelFormat F : {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit}) {
    SCOPED_TRACE(static_cast<int>(F));
    TBitmap B(7, 5, F);
    TCanvas* C = B.GetCanvas();
    C->GetBrush()->SetColor(clWhite);
    C->FillRect(Rect(0, 0, 7, 5));
    C->SetPixels(6, 0, clBlack);
    // A 1-bit bitmap holds only black and white, so the red pixel is set and checked only for the
    // other formats.
    if (F != pf1bit) C->SetPixels(0, 4, clRed);
    String Name = Dir + "b.bmp";
    B.SaveToFile(Name);
    TPicture P;
    // Loading through TPicture picks the graphic class from the file. A .bmp must come back as a
    // TBitmap in the format it was saved in.
    P.LoadFromFile(Name);
    TBitmap* L = P.GetBitmap();
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->GetPixelFormat(), F);
    EXPECT_EQ(L->GetWidth(), 7);
    EXPECT_EQ(L->GetHeight(), 5);
    EXPECT_EQ(Px(*L, 6, 0), clBlack);
    EXPECT_EQ(Px(*L, 1, 1), clWhite);
    if (F != pf1bit) {
      EXPECT_EQ(Px(*L, 0, 4), clRed);
    }
  }
}

// A file in memory loads into the same bitmap whether its pixels are copied straight from the
// bytes (plain files) or unpacked first (RLE, 16 bits), in either row order.
TEST(VclBitmap, BitmapFilesInMemoryLoadAsFromAPicture) {
  for (int BitCount : {1, 4, 8, 16, 24, 32})
    for (bool TopDown : {false, true}) {
      // The same pixels are loaded through two paths and compared. LoadFromBmpBytes reads the
      // bytes, and LoadFromDibImage takes the picture LoadBmpFromBytes decoded.
      SCOPED_TRACE("bits " + std::to_string(BitCount) + (TopDown ? " top-down" : " bottom-up"));
      TDibImage Picture;
      Picture.SetSize(9, 5, BitCount, TopDown);
      for (int Y = 0; Y < 5; ++Y)
        for (int X = 0; X < 9; ++X)
          Picture.SetPixel(X, Y, TDibColor{std::uint8_t(X * 28), std::uint8_t(Y * 60), std::uint8_t((X + Y) * 17), 0});
      std::vector<std::uint8_t> File = SaveBmpToBytes(Picture);
      if (TopDown) {
        // Rewritten top-down: a negative height and the rows from the top.
        const std::uint32_t Off = File[10] | (File[11] << 8) | (File[12] << 16) | (File[13] << 24);
        const std::size_t Stride = static_cast<std::size_t>(Picture.Stride());
        std::vector<std::uint8_t> Rows(File.begin() + Off, File.end());
        for (int Y = 0; Y < 5; ++Y)
          std::memcpy(File.data() + Off + Y * Stride, Rows.data() + (4 - Y) * Stride, Stride);
        const std::uint32_t H = static_cast<std::uint32_t>(-5);
        // The height field of the info header starts at byte 22. Writing -5 there, little-endian,
        // marks the rows as top-down.
        for (int I = 0; I < 4; ++I) File[22 + I] = static_cast<std::uint8_t>(H >> (8 * I));
      }
      TBitmap FromBytes, FromPicture;
      FromBytes.LoadFromBmpBytes(File.data(), File.size());
      FromPicture.LoadFromDibImage(LoadBmpFromBytes(File));
      ASSERT_EQ(FromBytes.GetWidth(), 9);
      ASSERT_EQ(FromBytes.GetHeight(), 5);
      EXPECT_EQ(FromBytes.GetPixelFormat(), FromPicture.GetPixelFormat());
      for (int Y = 0; Y < 5; ++Y)
        for (int X = 0; X < 9; ++X)
          EXPECT_EQ(Px(FromBytes, X, Y), Px(FromPicture, X, Y)) << X << "," << Y;
    }
  // A damaged file leaves the bitmap as it was.
  TBitmap B(2, 2, pf24bit);
  B.GetCanvas()->SetPixels(0, 0, clRed);
  const std::uint8_t Cut[] = {'B', 'M', 60, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0};
  // The damaged header must raise EInvalidGraphic before anything is replaced, so the size and the
  // red pixel stay.
  EXPECT_THROW(B.LoadFromBmpBytes(Cut, sizeof Cut), EInvalidGraphic);
  EXPECT_EQ(B.GetWidth(), 2);
  EXPECT_EQ(Px(B, 0, 0), clRed);
}

// A loaded picture's rows are written whole, padding included, whatever the memory it gets held
// before: blocks of the picture's size are filled with a pattern and freed first, so that the
// picture is likely to be given one of them.
TEST(VclBitmap, LoadedRowsAreWholeWhateverTheMemoryHeldBefore) {
  for (int BitCount : {1, 8, 24, 32})
    for (int Width : {1, 5, 9, 13}) {
      SCOPED_TRACE("bits " + std::to_string(BitCount) + " width " + std::to_string(Width));
      const int Height = 4;
      TDibImage Picture;
      Picture.SetSize(Width, Height, BitCount, false);
      for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
          Picture.SetPixel(X, Y, TDibColor{std::uint8_t(X * 19 + Y), std::uint8_t(Y * 60), std::uint8_t(X * 7), 0});
      const std::vector<std::uint8_t> File = SaveBmpToBytes(Picture);
      const std::size_t Stride = static_cast<std::size_t>(Picture.Stride());
      const std::size_t Bytes = Stride * Height;
      {
        // Fill 32 blocks of the pixel data's size with 0xA5 and free them at the end of the scope.
        // A loader that skipped the row padding would then likely leave 0xA5 behind.
        std::vector<std::unique_ptr<std::uint8_t[]>> Junk;
        for (int I = 0; I < 32; ++I) {
          Junk.emplace_back(new std::uint8_t[Bytes]);
          std::memset(Junk.back().get(), 0xA5, Bytes);
        }
      }
      TBitmap Loaded;
      Loaded.LoadFromBmpBytes(File.data(), File.size());
      ASSERT_EQ(Loaded.GetWidth(), Width);
      const std::uint32_t Off = File[10] | (File[11] << 8) | (File[12] << 16) | (File[13] << 24);
      for (int Y = 0; Y < Height; ++Y) {
        const std::uint8_t* Row = static_cast<const std::uint8_t*>(Loaded.ScanLine(Y));
        // The file is bottom-up, so visual row Y is stored at file row Height-1-Y. Every byte of
        // the stride, padding included, must match.
        const std::uint8_t* Want = File.data() + Off + (Height - 1 - Y) * Stride;
        for (std::size_t I = 0; I < Stride; ++I) ASSERT_EQ(Row[I], Want[I]) << "row " << Y << " byte " << I;
      }
    }
}

// A bitmap sized for overwriting keeps its pixels at the same size; at a new size the padding of
// its rows is zero whatever the memory held (the pixels are the caller's to paint).
TEST(VclBitmap, SizingForOverwriteKeepsTheSizeAndZeroesThePadding) {
  for (TPixelFormat Format : {pf1bit, pf8bit, pf24bit, pf32bit})
    for (int Width : {1, 5, 7}) {
      SCOPED_TRACE("format " + std::to_string(static_cast<int>(Format)) + " width " + std::to_string(Width));
      TBitmap B;
      B.SetPixelFormat(Format);
      B.SetSize(Width, 3);
      B.GetCanvas()->SetPixels(0, 1, clWhite);
      // Resizing to the current size must leave the pixels alone, so the white pixel stays.
      B.SetSizeForOverwrite(Width, 3);
      EXPECT_EQ(Px(B, 0, 1), clWhite) << "same size";
      const int Bits = Format == pf1bit ? 1 : Format == pf8bit ? 8 : Format == pf24bit ? 24 : 32;
      // Rows are padded to whole 32-bit words. For example, 24 bits at width 6 takes 144 bits,
      // which rounds up to 160 bits, a stride of 20 bytes.
      const int Stride = ((Width + 1) * Bits + 31) / 32 * 4;
      {
        std::vector<std::unique_ptr<std::uint8_t[]>> Junk;
        for (int I = 0; I < 32; ++I) {
          Junk.emplace_back(new std::uint8_t[Stride * 4]);
          std::memset(Junk.back().get(), 0xA5, Stride * 4);
        }
      }
      B.SetSizeForOverwrite(Width + 1, 4);
      ASSERT_EQ(B.GetWidth(), Width + 1);
      ASSERT_EQ(B.GetHeight(), 4);
      // Used counts the whole bytes of pixel data. In the 24-bit width-6 example that is 18, so
      // bytes 18 and 19 of each row must be zero.
      const int Used = (Width + 1) * Bits / 8;
      for (int Y = 0; Y < 4; ++Y) {
        const std::uint8_t* Row = static_cast<const std::uint8_t*>(B.ScanLine(Y));
        for (int I = Used; I < Stride; ++I) ASSERT_EQ(Row[I], 0) << "row " << Y << " byte " << I;
      }
    }
}

TEST_F(VclBitmapFiles, DamagedOrUnknownFilesKeepThePicture) {
  TBitmap B(2, 2, pf24bit);
  B.GetCanvas()->SetPixels(0, 0, clRed);
  WriteBytes(Dir + "bad.bmp", "BM this is not a bitmap");
  // A file that starts like a bitmap but is not one must throw EInvalidGraphic and keep the
  // bitmap. A missing file throws EFOpenError instead.
  EXPECT_THROW(B.LoadFromFile(Dir + "bad.bmp"), EInvalidGraphic);
  EXPECT_EQ(B.GetWidth(), 2);
  EXPECT_EQ(Px(B, 0, 0), clRed);
  EXPECT_THROW(B.LoadFromFile(Dir + "missing.bmp"), EFOpenError);

  TPicture P;
  WriteBytes(Dir + "x.xyz", "data");
  try {
    P.LoadFromFile(Dir + "x.xyz");
    ADD_FAILURE();
  } catch (const EInvalidGraphic& E) {
    // An extension with no registered graphic class is reported with the extension in the message.
    EXPECT_EQ(E.Message(), "Unknown picture file extension (.xyz)");
  }
  WriteBytes(Dir + "bad.jpg", "\xFF\xD8\xFF garbage");
  // A failed JPEG load must leave the picture without a graphic.
  EXPECT_THROW(P.LoadFromFile(Dir + "bad.jpg"), EInvalidGraphic);
  EXPECT_EQ(P.GetGraphic(), nullptr);
}

TEST_F(VclBitmapFiles, JpegEncodesDecodesScalesAndAssignsToABitmap) {
  TBitmap B(32, 16, pf24bit);
  B.GetCanvas()->GetBrush()->SetColor(clBlue);
  B.GetCanvas()->FillRect(Rect(0, 0, 32, 16));
  TJPEGImage J;
  J.Assign(&B);
  J.SetCompressionQuality(95);
  J.SaveToFile(Dir + "a.jpg");

  TPicture P;
  P.LoadFromFile(Dir + "a.jpg");
  // The .jpg file must load as a TJPEGImage. Its width follows the scale, so jsHalf turns 32x16
  // into 16x8.
  auto* L = dynamic_cast<TJPEGImage*>(P.GetGraphic());
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(L->GetWidth(), 32);
  L->SetScale(jsHalf);
  EXPECT_EQ(L->GetWidth(), 16);
  EXPECT_EQ(L->GetHeight(), 8);
  TBitmap Out;
  Out.Assign(L);
  EXPECT_EQ(Out.GetWidth(), 16);
  COLORREF C = Px(Out, 8, 4);
  // JPEG is lossy, so the blue is checked within bounds rather than exactly.
  EXPECT_LT(GetRValue(C), 16);
  EXPECT_GT(GetBValue(C), 235);
  L->SetGrayscale(true);
  Out.Assign(L);
  C = Px(Out, 8, 4);
  // In grayscale output the red and blue channels of a pixel are equal.
  EXPECT_EQ(GetRValue(C), GetBValue(C));

  TBitmap Canvas(40, 20, pf24bit);
  Canvas.GetCanvas()->Draw(0, 0, L);
  // The JPEG is drawn at its half size, 16x8, so (20, 5) lies outside it and keeps the new
  // bitmap's black.
  EXPECT_EQ(Px(Canvas, 20, 5), clBlack) << "drawn at its scaled size";
}

// A 2x2-cell strip: cell 0 red square on a fuchsia ground, cell 1 solid black.
std::unique_ptr<TBitmap> Strip() {
  // The strip is two 4x4 cells side by side. Fuchsia marks the transparent part of cell 0.
  auto B = std::make_unique<TBitmap>(8, 4, pf24bit);
  TCanvas* C = B->GetCanvas();
  C->GetBrush()->SetColor(clFuchsia);
  C->FillRect(Rect(0, 0, 4, 4));
  C->GetBrush()->SetColor(clRed);
  C->FillRect(Rect(1, 1, 3, 3));
  C->GetBrush()->SetColor(clBlack);
  C->FillRect(Rect(4, 0, 8, 4));
  return B;
}

TEST(VclImageList, DrawsMaskedEnabledAndEmbossedDisabled) {
  TImageList List(nullptr, 4, 4);
  int Changes = 0;
  List.OnChange = [&](TObject*) { ++Changes; };
  auto Image = Strip();
  // AddMasked splits the 8-pixel-wide strip into two 4x4 images. It returns the index of the first
  // one and sends one change notice for the whole call.
  EXPECT_EQ(List.AddMasked(Image.get(), clFuchsia), 0);
  EXPECT_EQ(List.GetCount(), 2);
  EXPECT_EQ(Changes, 1);

  TBitmap Dest(8, 8, pf24bit);
  TCanvas* C = Dest.GetCanvas();
  C->GetBrush()->SetColor(clWhite);
  C->FillRect(Rect(0, 0, 8, 8));
  List.Draw(C, 2, 2, 0);
  EXPECT_EQ(Px(Dest, 2, 2), clWhite) << "transparent corner";
  EXPECT_EQ(Px(Dest, 3, 3), clRed);
  // An index past the last image must draw nothing and must not throw.
  List.Draw(C, 0, 0, 7);  // no such image: nothing drawn
  EXPECT_EQ(Px(Dest, 0, 0), clWhite);

  List.SetBkColor(clYellow);
  List.Draw(C, 2, 2, 0);
  // With a background colour set, the masked-out pixels are filled with it instead of being left
  // alone. clNone turns that off again.
  EXPECT_EQ(Px(Dest, 2, 2), clYellow) << "the background colour fills the mask";
  List.SetBkColor(clNone);

  // Disabled: the shape in clBtnShadow, its highlight one pixel down and right.
  C->FillRect(Rect(0, 0, 8, 8));
  C->GetBrush()->SetColor(clWhite);
  C->GetFont()->SetColor(clRed);
  // The last argument false draws the image disabled: in clBtnShadow with a clBtnHighlight copy
  // offset by one pixel. The red square's interior (3..4) shows the shadow, and (5, 5) the
  // highlight.
  List.Draw(C, 2, 2, 0, false);
  EXPECT_EQ(Px(Dest, 3, 3), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Px(Dest, 4, 4), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Px(Dest, 5, 5), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(Px(Dest, 2, 2), clWhite);
  // Disabled drawing changes brush and text colour on the way. Both must be given back afterwards.
  EXPECT_EQ(C->GetBrush()->GetColor(), clWhite) << "the canvas brush is given back";
  EXPECT_EQ(GetTextColor(C->GetHandle()), clRed) << "and the text colour";

  TBitmap Cell;
  // GetBitmap copies one 4x4 cell out. Cell 1 is the black one.
  List.GetBitmap(1, &Cell);
  EXPECT_EQ(Cell.GetWidth(), 4);
  EXPECT_EQ(Px(Cell, 1, 1), clBlack);

  List.Delete(0);
  EXPECT_EQ(List.GetCount(), 1);
  // Deleting an index that does not exist throws EInvalidOperation.
  EXPECT_THROW(List.Delete(3), EInvalidOperation);
  List.Clear();
  EXPECT_EQ(List.GetCount(), 0);
}

TEST(VclIcon, DrawsThroughItsMask) {
  auto Image = Strip();
  TIcon Icon;
  TBitmap Cell(4, 4, pf24bit);
  Cell.GetCanvas()->CopyRect(Rect(0, 0, 4, 4), Image->GetCanvas(), Rect(0, 0, 4, 4));
  // Builds the icon from a 4x4 cell with fuchsia as the mask colour, so the corner shows the aqua
  // background through it.
  Icon.AssignBitmap(&Cell, clFuchsia);
  EXPECT_EQ(Icon.GetWidth(), 4);
  TBitmap Dest(6, 6, pf24bit);
  Dest.GetCanvas()->GetBrush()->SetColor(clAqua);
  Dest.GetCanvas()->FillRect(Rect(0, 0, 6, 6));
  Dest.GetCanvas()->Draw(1, 1, &Icon);
  EXPECT_EQ(Px(Dest, 1, 1), clAqua);
  EXPECT_EQ(Px(Dest, 2, 2), clRed);

  TMemoryStream S;
  // A save and reload through a memory stream must keep the mask as well as the colours.
  Icon.SaveToStream(&S);
  S.SetPosition(0);
  TIcon Loaded;
  Loaded.LoadFromStream(&S);
  Dest.GetCanvas()->FillRect(Rect(0, 0, 6, 6));
  Dest.GetCanvas()->Draw(1, 1, &Loaded);
  EXPECT_EQ(Px(Dest, 1, 1), clAqua);
  EXPECT_EQ(Px(Dest, 3, 3), clRed);
  TMemoryStream Bad;
  // A stream of only six bytes must be rejected with EInvalidGraphic.
  Bad.WriteBuffer("\0\0\1\0\1\0", 6);
  Bad.SetPosition(0);
  EXPECT_THROW(Loaded.LoadFromStream(&Bad), EInvalidGraphic);
}

TEST(VclImageList, TheBackgroundColourFillsTheMaskExceptInTransparentDrawing) {
  TImageList List(nullptr, 4, 4);
  auto Image = Strip();
  List.AddMasked(Image.get(), clFuchsia);
  List.SetBkColor(clBlue);
  EXPECT_EQ(List.GetBkColor(), clBlue);
  struct TCase {
    TDrawingStyle Style;
    TColor Corner;
  } Cases[] = {{dsNormal, clBlue}, {dsFocus, clBlue}, {dsSelected, clBlue}, {dsTransparent, clWhite}};
  for (const TCase& K : Cases) {
    SCOPED_TRACE(static_cast<int>(K.Style));
    TBitmap Dest(8, 8, pf24bit);
    Dest.GetCanvas()->GetBrush()->SetColor(clWhite);
    Dest.GetCanvas()->FillRect(Rect(0, 0, 8, 8));
    // The image is drawn at (2, 2) in the 4x4 cell, with enabled set to true. (1, 1) lies outside
    // the cell.
    List.Draw(Dest.GetCanvas(), 2, 2, 0, K.Style, itImage, true);
    EXPECT_EQ(Px(Dest, 2, 2), K.Corner);
    EXPECT_EQ(Px(Dest, 1, 1), clWhite) << "nothing outside the cell";
  }
}

TEST(VclImageList, ChangeLinksFollowTheListUntilEitherGoes) {
  auto List = std::make_unique<TImageList>(nullptr, 4, 4);
  std::vector<String> Log;
  TChangeLink A, B;
  // Each handler logs whether the sender it got is the list, so a wrong sender shows up as "A?" or
  // "B?".
  A.OnChange = [&](TObject* S) { Log.push_back(S == List.get() ? "A" : "A?"); };
  B.OnChange = [&](TObject* S) { Log.push_back(S == List.get() ? "B" : "B?"); };
  List->OnChange = [&](TObject*) { Log.push_back("list"); };
  List->RegisterChanges(&A);
  List->RegisterChanges(&B);
  // Registering A again must not add a second entry. Registering also sets the link's sender.
  List->RegisterChanges(&A);  // held once
  EXPECT_EQ(A.GetSender(), List.get());
  List->SetBkColor(clRed);
  // Links are notified in the order they registered, and the list's own OnChange comes after them.
  EXPECT_EQ(Log, (std::vector<String>{"A", "B", "list"}));
  Log.clear();
  List->UnRegisterChanges(&A);
  EXPECT_EQ(A.GetSender(), nullptr);
  List->Clear();
  EXPECT_EQ(Log, (std::vector<String>{"B", "list"}));
  Log.clear();
  {
    TChangeLink C;
    C.OnChange = [&](TObject*) { Log.push_back("C"); };
    List->RegisterChanges(&C);
  }  // a freed link leaves the list
  List->SetBkColor(clNone);
  EXPECT_EQ(Log, (std::vector<String>{"B", "list"}));
  // A handler that unregisters another link during the change: the other is skipped.
  Log.clear();
  TChangeLink D;
  D.OnChange = [&](TObject*) { Log.push_back("D"); };
  // B now unregisters D during a notification. D, registered after B, must then not be called in
  // that same round.
  B.OnChange = [&](TObject*) {
    Log.push_back("B");
    List->UnRegisterChanges(&D);
  };
  List->RegisterChanges(&D);
  List->SetBkColor(clRed);
  EXPECT_EQ(Log, (std::vector<String>{"B", "list"}));
  // Destroying the list must clear the sender of every link still registered.
  List.reset();  // the list goes first: the links are left without a sender
  EXPECT_EQ(B.GetSender(), nullptr);
}

}  // namespace
