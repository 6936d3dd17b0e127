/*
 * Tests a rich edit control on a form: how it reads an RTF subset and plain text into lines, draws
 * colours, sizes and alignment, wraps and scrolls in pixels, handles the mouse wheel and dialog
 * keys, and copies a mouse selection with Ctrl+C. The fixture builds one read-only, borderless,
 * vertically scrolling edit on a form, and its helpers read back the lines, the vertical scroll
 * state and the pixels the display last showed. Drawing tests call Show and Pump before taking a
 * snapshot so the painting has happened. The clipboard helpers let each copy case start from a
 * known text, so a copy that did nothing can be told apart.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/rtl/Streams.h"
#include "platform/vcl/RichEditCtrl.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

class StdRichEdit : public TVclWindowTest {
protected:
  // Set by MakeEdit and null until then, so every helper below needs MakeEdit to have run first.
  TRichEdit* Edit = nullptr;
  // The form's handle is created before the edit is added so the edit has a parent window, and the
  // edit's handle is forced so that lines, scroll info and messages work before the form is shown.
  TForm* MakeEdit(int W = 200, int H = 100) {
    TForm* F = NewForm(0, 0, 300, 200);
    F->HandleNeeded();
    Edit = Add<TRichEdit>(F, "Edit", 0, 0, W, H);
    Edit->SetBorderStyle(bsNone);
    Edit->SetScrollBars(ssVertical);
    Edit->SetReadOnly(true);
    Edit->HandleNeeded();
    return F;
  }
  // Reads line by line through GetLines, so a whole load can be compared to a vector in one check.
  std::vector<String> Lines() {
    std::vector<String> R;
    for (int I = 0; I < Edit->GetLines()->GetCount(); ++I) R.push_back(Edit->GetLines()->Get(I));
    return R;
  }
  // cbSize must be set for GetScrollInfo, and SIF_ALL fills in the range, the page and the
  // position.
  SCROLLINFO Scroll() {
    SCROLLINFO SI{};
    SI.cbSize = sizeof SI;
    SI.fMask = SIF_ALL;
    GetScrollInfo(Edit->GetHandle(), SB_VERT, &SI);
    return SI;
  }
  // The whole window as the display last got it, read once.
  struct TSnapshot {
    std::vector<std::uint32_t> Pixels;
    int W = 0, H = 0;
    // Pixels are stored row by row, W to a row, with red in bits 16 to 23; they are swapped into
    // COLORREF order, so 0x00FF0000 gives RGB(255, 0, 0). Outside the window, CLR_INVALID reads as
    // 255 in each channel.
    COLORREF At(int X, int Y) const {
      if (X < 0 || Y < 0 || X >= W || Y >= H) return CLR_INVALID;
      std::uint32_t P = Pixels[static_cast<size_t>(Y * W + X)];
      return RGB((P >> 16) & 0xFF, (P >> 8) & 0xFF, P & 0xFF);
    }
  };
  TSnapshot Snap(TForm* F) {
    TSnapshot S;
    Display()->ReadPixels(GetDisplayWindow(F->GetHandle()), S.Pixels, S.W, S.H);
    return S;
  }
  // Pixels of the edit (client coordinates) that are close to Colour.
  int CountColour(TForm* F, COLORREF Colour, int Y0, int Y1) {
    // Each pixel counts once when all three channels lie within 60 of Colour, so smoothed edges
    // count too; for example, RGB(230, 30, 20) counts as red.
    int N = 0;
    TSnapshot Shot = Snap(F);
    // Rows run from Y0 up to Y1, with Y1 excluded.
    for (int Y = Y0; Y < Y1; ++Y)
      for (int X = 0; X < Edit->GetWidth(); ++X) {
        COLORREF P = Shot.At(X, Y);
        N += std::abs(GetRValue(P) - GetRValue(Colour)) < 60 && std::abs(GetGValue(P) - GetGValue(Colour)) < 60 &&
             std::abs(GetBValue(P) - GetBValue(Colour)) < 60;
      }
    return N;
  }
};

TEST_F(StdRichEdit, ReadsTheRtfSubsetAndPlainText) {
  MakeEdit(400, 100);
  struct TCase {
    const char* Name;
    const char* Source;
    bool PlainText;
    std::vector<String> Expected;
  } Cases[] = {
      {"paragraphs and styles",
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}\n"
       "\\pard\\b Title\\b0\\par\nSecond \\i line\\i0  with caf\\'e9\\par\\par Last\\par}",
       false,
       {"Title", "Second line with caf\xE9", "", "Last"}},
      {"escapes, line breaks, skipped destinations",
       "{\\rtf1{\\*\\generator Writer;}{\\info{\\title Hidden}}A \\{braces\\} and \\\\ slash\\line next\\tab tab}", false,
       {"A {braces} and \\ slash", "next    tab"}},
      {"unicode and named characters", "{\\rtf1\\uc1 x\\u233?y \\emdash  z\\bullet}", false,
       {"x\xE9y \x97 z\x95"}},
      {"unbalanced groups do no harm", "{\\rtf1 {\\b open} close}}} {{", false, {"open close "}},
      {"plain text lines", "one\r\ntwo\nthree\rfour", false, {"one", "two", "three", "four"}},
      {"RTF read as text", "{\\rtf1 \\b x}", true, {"{\\rtf1 \\b x}"}},
      {"empty", "", false, {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // With PlainText set, the source is kept as literal text, so RTF control words show up in the
    // lines.
    Edit->SetPlainText(C.PlainText);
    int Changes = 0;
    // The handler is replaced on every case, and each one counts only its own load.
    Edit->OnChange = [&](TObject*) { ++Changes; };
    TStringStream Stream(C.Source);
    Edit->GetLines()->LoadFromStream(&Stream);
    EXPECT_EQ(Lines(), C.Expected);
    // Exactly one change per load, the empty source included.
    EXPECT_EQ(Changes, 1);
  }
  // The handler refers to the loop's local counter, which no longer exists after the loop.
  Edit->OnChange = nullptr;
  // Edits through the lines keep the text and survive a new window.
  Edit->SetPlainText(false);
  // PlainText is off, so SetText parses this as RTF.
  Edit->GetLines()->SetText("{\\rtf1 a\\par b}");
  Edit->GetLines()->Add("c");
  Edit->GetLines()->Delete(0);
  EXPECT_EQ(Lines(), (std::vector<String>{"b", "c"}));
  Edit->SetWordWrap(false);
  EXPECT_EQ(Lines(), (std::vector<String>{"b", "c"}));
  // Only two lines remain, so index 5 throws.
  EXPECT_THROW(Edit->GetLines()->Get(5), Exception);
}

TEST_F(StdRichEdit, DrawsColoursAndSizes) {
  TForm* F = MakeEdit(300, 120);
  F->SetColor(clWhite);
  Edit->SetColor(clWhite);
  // The colour table starts with an empty entry, so cf1 is red and cf2 blue; fs counts
  // half-points, so fs16 is 8 points and fs48 is 24.
  Edit->SetContent(
      "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
      "\\fs16 small\\par\\cf1\\fs48 BIG RED\\par\\cf0\\fs16\\qc\\cf2 blue centred\\par}");
  F->Show();
  // Lets the form paint before pixels are read.
  Pump();
  EXPECT_EQ(SendMessageA(Edit->GetHandle(), EM_GETLINECOUNT, 0, 0), 3);
  // The big red line is taller than the small one and red; the third line is blue and centred.
  int Red = CountColour(F, RGB(255, 0, 0), 0, 120);
  EXPECT_GT(Red, 40);
  // Rows 0 to 7 hold only the small first line.
  EXPECT_EQ(CountColour(F, RGB(255, 0, 0), 0, 8), 0) << "the first line is not red";
  int Blue = 0, BlueLeft = 1000;
  TSnapshot Shot = Snap(F);
  for (int Y = 0; Y < 120; ++Y)
    for (int X = 0; X < 300; ++X) {
      COLORREF P = Shot.At(X, Y);
      // The thresholds are tight so that grey text and black text do not pass as blue.
      if (GetBValue(P) > 180 && GetRValue(P) < 80 && GetGValue(P) < 80) {
        ++Blue;
        BlueLeft = std::min(BlueLeft, X);
      }
    }
  EXPECT_GT(Blue, 5);
  // BlueLeft starts at 1000, so with no blue at all only the count check can fail.
  EXPECT_GT(BlueLeft, 60) << "centred, not at the left edge";
}

TEST_F(StdRichEdit, WrapsAndScrollsInPixels) {
  MakeEdit(120, 60);
  String Long;
  for (int I = 0; I < 30; ++I) Long += "word ";
  Edit->SetContent(Long);
  // The count is of display lines: 30 five-character words cannot fit in a 120-pixel width.
  int Wrapped = static_cast<int>(SendMessageA(Edit->GetHandle(), EM_GETLINECOUNT, 0, 0));
  EXPECT_GT(Wrapped, 3);
  Edit->SetWordWrap(false);
  EXPECT_EQ(SendMessageA(Edit->GetHandle(), EM_GETLINECOUNT, 0, 0), 1);
  Edit->SetWordWrap(true);

  SCROLLINFO SI = Scroll();
  EXPECT_EQ(SI.nMin, 0);
  // The page equals the client height, so the scroll units are pixels.
  EXPECT_EQ(static_cast<int>(SI.nPage), Edit->GetClientHeight());
  // nMax + 1 is the height of the whole text.
  EXPECT_GT(SI.nMax + 1, static_cast<int>(SI.nPage)) << "the text overflows";
  EXPECT_EQ(SI.nPos, 0);
  // One line down moves by one line's height, so Step is that height in pixels.
  SendMessageA(Edit->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
  int Step = Scroll().nPos;
  EXPECT_GT(Step, 0);
  EXPECT_EQ(SendMessageA(Edit->GetHandle(), EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  // A thumb position far past the end is clamped to nMax + 1 - nPage.
  SendMessageA(Edit->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10000), 0);
  SI = Scroll();
  EXPECT_EQ(SI.nPos, SI.nMax + 1 - static_cast<int>(SI.nPage)) << "the last page at most";
  SendMessageA(Edit->GetHandle(), WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(Scroll().nPos, 0);

  // Short text: the page holds everything.
  Edit->SetContent("short");
  SI = Scroll();
  // Text that fits yields a page larger than the whole range.
  EXPECT_GT(static_cast<int>(SI.nPage), SI.nMax - SI.nMin);
  EXPECT_EQ(SI.nPos, 0);
}

TEST_F(StdRichEdit, WheelScrollsBySystemLinesOrGoesToTheParent) {
  TForm* F = MakeEdit(120, 60);
  String Long;
  for (int I = 0; I < 60; ++I) Long += "word ";
  Edit->SetContent(Long);
  SendMessageA(Edit->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
  // Step is one line's height, measured before going back to the top.
  int Step = Scroll().nPos;
  SendMessageA(Edit->GetHandle(), WM_VSCROLL, SB_TOP, 0);
  UINT Lines = 0;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &Lines, 0);
  auto Wheel = [&](int Delta) {
    // The wheel delta goes in the high word of wParam as a signed short; a negative delta scrolls
    // down.
    SendMessageA(Edit->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(Delta))), 0);
  };
  Wheel(-WHEEL_DELTA);
  EXPECT_EQ(Scroll().nPos, static_cast<int>(Lines) * Step);
  // Two half notches add up to one whole notch.
  for (int K = 0; K < 2; ++K) Wheel(-WHEEL_DELTA / 2);
  EXPECT_EQ(Scroll().nPos, 2 * static_cast<int>(Lines) * Step) << "small turns add up";
  int ParentWheels = 0;
  F->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool& Handled) {
    ++ParentWheels;
    Handled = true;
  };
  // The text is scrolled down, so an upward turn still scrolls the edit and the parent is not
  // asked.
  Wheel(WHEEL_DELTA);
  EXPECT_EQ(ParentWheels, 0);
  Edit->SetContent("short");
  Wheel(-WHEEL_DELTA);
  EXPECT_EQ(ParentWheels, 1) << "text that fits leaves the wheel to the parent";
}

TEST_F(StdRichEdit, WantTabsAndReturnsDecideWhoGetsTheKeys) {
  MakeEdit();
  // The control's own class code supplies the DLGC_WANTALLKEYS bit that WantReturns keeps or
  // drops.
  LRESULT Class = SendMessageA(Edit->GetHandle(), WM_GETDLGCODE, 0, 0);
  struct TCase {
    bool Tabs, Returns;
    LRESULT Want;
  } Cases[] = {{false, true, Class & DLGC_WANTALLKEYS},
               {true, true, DLGC_WANTTAB | (Class & DLGC_WANTALLKEYS)},
               {false, false, 0},
               {true, false, DLGC_WANTTAB}};
  for (const TCase& C : Cases) {
    Edit->SetWantTabs(C.Tabs);
    Edit->SetWantReturns(C.Returns);
    // Perform goes through the control, so its WantTabs and WantReturns settings take effect.
    LRESULT Code = Edit->Perform(WM_GETDLGCODE, 0, 0);
    EXPECT_EQ(Code & (DLGC_WANTTAB | DLGC_WANTALLKEYS), C.Want) << C.Tabs << C.Returns;
    EXPECT_TRUE(Code & DLGC_WANTARROWS) << "arrows scroll in every case";
  }
}

// Alignment places the paragraphs that do not set their own; an RTF paragraph's own stays.
TEST_F(StdRichEdit, AlignmentPlacesParagraphsWithoutTheirOwn) {
  struct TCase {
    const char* Name;
    TAlignment Alignment;
    const char* Content;
    int MinLeft, MaxLeft;  // where the text's first dark pixel may lie
  } Cases[] = {
      {"left", taLeftJustify, "mmmm", 0, 12},
      {"centred", taCenter, "mmmm", 100, 160},
      {"right", taRightJustify, "mmmm", 200, 290},
      {"RTF paragraph without its own", taRightJustify, "{\\rtf1\\pard mmmm\\par}", 200, 290},
      {"RTF paragraph's own left stays", taRightJustify, "{\\rtf1\\ql mmmm\\par}", 0, 12},
  };
  // White backgrounds and black text make any pixel with a red channel under 100 part of the text.
  TForm* F = MakeEdit(300, 60);
  F->SetColor(clWhite);
  Edit->SetColor(clWhite);
  Edit->GetFont()->SetColor(clBlack);
  F->Show();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Edit->SetAlignment(C.Alignment);
    EXPECT_EQ(Edit->GetAlignment(), C.Alignment);
    Edit->SetContent(C.Content);
    // Invalidate and Pump repaint with the new alignment before the snapshot.
    Edit->Invalidate();
    Pump();
    int Left = 1000;
    TSnapshot Shot = Snap(F);
    for (int Y = 0; Y < 30; ++Y)
      for (int X = 0; X < 300; ++X)
        if (GetRValue(Shot.At(X, Y)) < 100) Left = std::min(Left, X);
    EXPECT_GE(Left, C.MinLeft);
    EXPECT_LE(Left, C.MaxLeft);
  }
}

}  // namespace

namespace {

// The clipboard's text, or "(none)".
String ClipboardText() {
  // Stays "(none)" when the clipboard cannot be opened or holds no CF_TEXT.
  String Text = "(none)";
  if (!OpenClipboard(nullptr)) return Text;
  if (HANDLE H = GetClipboardData(CF_TEXT)) {
    if (const char* P = static_cast<const char*>(GlobalLock(H))) {
      // The text is copied out before the memory is unlocked.
      Text = P;
      GlobalUnlock(H);
    }
  }
  CloseClipboard();
  return Text;
}

void PutClipboardText(const String& Text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  // One extra byte for the terminator; a movable block is what SetClipboardData takes, and after
  // that call the system owns it.
  HGLOBAL H = GlobalAlloc(GMEM_MOVEABLE, Text.size() + 1);
  std::memcpy(GlobalLock(H), Text.c_str(), Text.size() + 1);
  GlobalUnlock(H);
  SetClipboardData(CF_TEXT, H);
  CloseClipboard();
}

}  // namespace

// The mouse selects the text (a drag; Shift with a click extends what was selected) and Ctrl+C
// copies it to the clipboard, the paragraphs joined by CR LF; without a selection Ctrl+C leaves
// the clipboard alone.
TEST_F(StdRichEdit, TheMouseSelectsAndCtrlCCopies) {
  TForm* F = MakeEdit(280, 120);
  Edit->SetContent("{\\rtf1 First words\\par Second\\par}");
  F->Show();
  Pump();
  // Injected input uses screen coordinates, so every point is offset from the edit's client
  // origin.
  const TPoint Origin = Edit->ClientToScreen(Point(0, 0));
  TEXTMETRICA TM{};
  HDC DC = GetDC(Edit->GetHandle());
  // The edit's own font is selected so the metrics match the drawn text.
  SelectObject(DC, reinterpret_cast<HGDIOBJ>(SendMessageA(Edit->GetHandle(), WM_GETFONT, 0, 0)));
  GetTextMetricsA(DC, &TM);
  ReleaseDC(Edit->GetHandle(), DC);
  // These are the middles of the first two lines: with tmHeight 16 they give 8 and 24.
  const int Line1 = TM.tmHeight / 2, Line2 = TM.tmHeight + TM.tmHeight / 2;
  auto Button = [&](int X, int Y, bool Down) {
    Display()->InjectButton(Origin.x + X, Origin.y + Y, 1, Down);
    Pump();
  };
  auto Move = [&](int X, int Y) {
    Display()->InjectMouseMove(Origin.x + X, Origin.y + Y);
    Pump();
  };
  auto Key = [&](unsigned Vk, bool Down) {
    Display()->InjectKey(Vk, Down);
    Pump();
  };
  auto CtrlC = [&] {
    // Ctrl is held down around the C press and released last.
    Key(VK_CONTROL, true);
    Key('C', true);
    Key('C', false);
    Key(VK_CONTROL, false);
  };
  struct TCase {
    const char* What;
    std::function<void()> Select;
    const char* Copied;
  } const Cases[] = {
      {"a drag along the first line", [&] { Button(0, Line1, true); Move(270, Line1); Button(270, Line1, false); }, "First words"},
      {"a drag on the second line", [&] { Button(0, Line2, true); Move(270, Line2); Button(270, Line2, false); }, "Second"},
      {"a drag from the start to below the text",
       [&] { Button(0, Line1, true); Move(270, 110); Button(270, 110, false); }, "First words\r\nSecond"},
      {"a drag backwards", [&] { Button(270, Line2, true); Move(0, Line1); Button(0, Line1, false); }, "First words\r\nSecond"},
      {"a click, then a Shift click further on",
       [&] {
         // The plain click sets the anchor at the start of the second line, and the Shift click
         // extends it to the line's end.
         Button(0, Line2, true);
         Button(0, Line2, false);
         Key(VK_SHIFT, true);
         Button(270, Line2, true);
         Button(270, Line2, false);
         Key(VK_SHIFT, false);
       },
       "Second"},
      {"a click alone selects nothing", [&] { Button(40, Line1, true); Button(40, Line1, false); }, "untouched"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    // A known text before each case shows whether Ctrl+C wrote anything.
    PutClipboardText("untouched");
    C.Select();
    CtrlC();
    EXPECT_EQ(ClipboardText(), C.Copied);
  }
}
