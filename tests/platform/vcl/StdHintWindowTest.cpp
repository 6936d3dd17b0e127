/*
 * Tests the standard hint window: how it sizes itself from its text, where and how it shows,
 * whether every pixel of its text is painted in the info colours, how lines wrap, and which
 * messages end a hint. Each test makes a THintWindow with no parent, gets its rectangle from
 * CalcHintRect and shows it with ActivateHint. Pixel checks first pump messages so the window is
 * painted, then read its pixels back from the display. The frame is a 1-pixel border plus a
 * 2-pixel margin on each side, 6 pixels across and down.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/HintWindow.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

class StdHintWindow : public TVclWindowTest {};

TEST_F(StdHintWindow, ShowsWhereAskedOnTopWithoutActivatingAndStaysOnTheDesktop) {
  auto H = std::make_unique<THintWindow>(nullptr);
  TRect R = H->CalcHintRect(300, "Short hint");
  TBitmap B;
  B.SetSize(1, 1);
  B.GetCanvas()->SetFont(H->GetFont());
  SIZE E = B.GetCanvas()->TextExtent("Short hint");
  // The extent plus 6 in each direction: a 60 x 13 text extent gives Rect(0, 0, 66, 19).
  EXPECT_EQ(R, Rect(0, 0, E.cx + 6, E.cy + 6)) << "border and margin on every side";
  // A 40-pixel limit cannot hold this text on one line, so it wraps and the rectangle grows
  // taller.
  EXPECT_GT(H->CalcHintRect(40, "Short hint but rather longer").bottom, R.bottom) << "wrapped at the width";

  // Recorded before showing, so the check below proves that ActivateHint left activation where it
  // was.
  HWND Before = GetActiveWindow();
  OffsetRect(&R, 50, 60);
  H->ActivateHint(R, "Short hint");
  HWND W = H->GetHandle();
  EXPECT_TRUE(IsWindowVisible(W));
  EXPECT_TRUE(H->GetVisible());
  EXPECT_EQ(H->GetCaption(), "Short hint");
  RECT Got{};
  GetWindowRect(W, &Got);
  EXPECT_EQ(Got, R);
  EXPECT_TRUE(GetWindowLongA(W, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetActiveWindow(), Before);

  int Width = R.right - R.left, Height = R.bottom - R.top;
  TRect D = Screen->GetDesktopRect();
  struct TCase {
    TPoint At, Expected;
  } Cases[] = {
      {Point(D.right - 5, 60), Point(D.right - Width, 60)},
      {Point(50, D.bottom - 1), Point(50, D.bottom - Height)},
      {Point(D.left - 30, D.top - 30), Point(D.left, D.top)},
  };
  // Each case asks for a spot partly off the desktop, and the window is moved back onto it. At
  // D.right - 5 it would stick out by Width - 5, so its left edge becomes D.right - Width. A spot
  // above and left of the desktop moves to its top-left corner.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.At.x << "," << C.At.y);
    H->ActivateHint(Bounds(C.At.x, C.At.y, Width, Height), "Short hint");
    GetWindowRect(W, &Got);
    EXPECT_EQ(Got, Bounds(C.Expected.x, C.Expected.y, Width, Height));
  }

  // Without a parent, Visible shows and hides the window itself.
  H->SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(W));
  H->SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(W));
  // Destroying the handle also clears Visible.
  H->ReleaseHandle();
  EXPECT_FALSE(IsWindow(W));
  EXPECT_FALSE(H->GetVisible());
}

TEST_F(StdHintWindow, TheWholeTextIsShown) {
  // Each hint shows every pixel of its text that an unclipped drawing of it has.
  const struct {
    const char* Hint;
    int MaxWidth;
  } Cases[] = {
      {"Short hint", 300},
      {"gjpqy descenders", 300},
      {"A hint long enough to wrap onto several lines", 80},
      {"", 300},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Hint);
    auto H = std::make_unique<THintWindow>(nullptr);
    TRect R = H->CalcHintRect(C.MaxWidth, C.Hint);
    TEXTMETRICA TM{};
    TBitmap Text;
    // A 20-pixel spare edge lets the unclipped reference drawing spill past R, so text the window
    // might cut off still counts here.
    Text.SetSize(R.right + 20, R.bottom + 20);
    TCanvas* TC = Text.GetCanvas();
    TC->SetFont(H->GetFont());
    GetTextMetricsA(TC->GetHandle(), &TM);
    // This holds for the empty hint too, which still gets one line's height.
    EXPECT_GE(R.bottom - R.top, TM.tmHeight + 6) << "at least one line, the margins and the border";
    TC->GetBrush()->SetColor(clInfoBk);
    TC->FillRect(Rect(0, 0, Text.GetWidth(), Text.GetHeight()));
    TC->GetBrush()->SetStyle(bsClear);
    SetTextColor(TC->GetHandle(), ColorToRGB(clInfoText));
    // R.right - 6 is the text width inside the frame. The 1000-pixel height and DT_NOCLIP let
    // every wrapped line be drawn.
    RECT Unclipped = Rect(0, 0, R.right - 6, 1000);
    DrawTextA(TC->GetHandle(), C.Hint, static_cast<int>(std::strlen(C.Hint)), &Unclipped,
              DT_LEFT | DT_NOPREFIX | DT_WORDBREAK | DT_NOCLIP);
    int Expected = 0;
    for (int Y = 0; Y < Text.GetHeight(); ++Y)
      for (int X = 0; X < Text.GetWidth(); ++X) Expected += TC->GetPixels(X, Y) == clInfoText;

    // Moved 20 pixels in so the whole window lies on the screen.
    OffsetRect(&R, 20, 20);
    H->ActivateHint(R, C.Hint);
    Pump();
    std::vector<std::uint32_t> Pixels;
    int W = 0, Ht = 0;
    ASSERT_TRUE(Display()->ReadPixels(GetDisplayWindow(H->GetHandle()), Pixels, W, Ht));
    int Shown = 0;  // inside the border, which has the text's colour too
    for (int Y = 1; Y < Ht - 1; ++Y)
      for (int X = 1; X < W - 1; ++X) {
        std::uint32_t P = Pixels[static_cast<size_t>(Y * W + X)];
        // Read-back pixels are packed 0x00RRGGBB. They are repacked with RGB so they compare with
        // a COLORREF.
        Shown += RGB((P >> 16) & 0xFF, (P >> 8) & 0xFF, P & 0xFF) == ColorToRGB(clInfoText);
      }
    EXPECT_EQ(Shown, Expected);
  }
}

TEST_F(StdHintWindow, NoLineIsWiderThanTheWindowLinesBreakAtSpacesAndInsideOverlongWords) {
  auto H = std::make_unique<THintWindow>(nullptr);
  TBitmap B;
  B.SetSize(1, 1);
  B.GetCanvas()->SetFont(H->GetFont());
  auto Extent = [&](const String& S) { return B.GetCanvas()->TextExtent(S); };
  const int Line = Extent("Ag").cy;
  const int Frame = 6;  // border and margin on both sides
  String Path = "/media/";
  for (int I = 0; I < 40; ++I) Path += "folder" + std::to_string(I) + "/";
  Path += "clip.avi";

  // Just too narrow for both words: each word has a line of its own, whole.
  const TRect Two = H->CalcHintRect(Extent("alpha beta").cx + Frame - 1, "alpha beta");
  // One pixel short of "alpha beta", so each word gets its own line, and the width is the wider
  // word plus the frame.
  EXPECT_EQ(Two, Rect(0, 0, std::max(Extent("alpha").cx, Extent("beta").cx) + Frame, 2 * Line + Frame));

  // A path wider than the window breaks inside; the window stays within its width and its lines
  // hold the whole path.
  const struct {
    String Hint;
    int MaxWidth;
  } Cases[] = {
      {Path, 200},
      {"the tool ended with code 1: cannot write " + Path + ": No space left on device", 300},
      {Path, 1024},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Hint + " in " + std::to_string(C.MaxWidth));
    TRect R = H->CalcHintRect(C.MaxWidth, C.Hint);
    EXPECT_LE(R.right - R.left, C.MaxWidth);
    // The line count comes from the height. The check below needs those lines, each as wide as the
    // text area, to add up to at least the text's unbroken width.
    const int Lines = (R.bottom - R.top - Frame) / Line;
    EXPECT_GE(Lines * (C.MaxWidth - Frame), Extent(C.Hint).cx) << "the lines cannot hold the whole text";

    // Shown, its last line has text (pixels other than the background's): no line is left out.
    H->ActivateHint(R, C.Hint);
    Pump();
    std::vector<std::uint32_t> Pixels;
    int W = 0, Ht = 0;
    ASSERT_TRUE(Display()->ReadPixels(GetDisplayWindow(H->GetHandle()), Pixels, W, Ht));
    int LastLine = 0;
    // These are the rows of the last text line, just above the 3-pixel bottom frame. Starting X at
    // 3 skips the side frames, so only text can differ from the background.
    for (int Y = Ht - 3 - Line; Y < Ht - 3; ++Y)
      for (int X = 3; X < W - 3; ++X) {
        const std::uint32_t P = Pixels[static_cast<size_t>(Y * W + X)];
        LastLine += RGB((P >> 16) & 0xFF, (P >> 8) & 0xFF, P & 0xFF) != ColorToRGB(clInfoBk);
      }
    EXPECT_GT(LastLine, 0) << "the last line is empty";
  }
}

TEST_F(StdHintWindow, PaintsTheHintInTheInfoColours) {
  auto H = std::make_unique<THintWindow>(nullptr);
  TRect R = H->CalcHintRect(300, "WWWW");
  OffsetRect(&R, 20, 20);
  H->ActivateHint(R, "WWWW");
  Pump();
  std::vector<std::uint32_t> Pixels;
  int W = 0, Ht = 0;
  ASSERT_TRUE(Display()->ReadPixels(GetDisplayWindow(H->GetHandle()), Pixels, W, Ht));
  auto At = [&](int X, int Y) {
    std::uint32_t P = Pixels[static_cast<size_t>(Y * W + X)];
    return RGB((P >> 16) & 0xFF, (P >> 8) & 0xFF, P & 0xFF);
  };
  // A point 3 pixels in from the right edge at half height lies in the margin, beyond any text, so
  // it shows the background colour.
  EXPECT_EQ(At(W - 3, Ht / 2), ColorToRGB(clInfoBk));
  int Text = 0;
  for (int Y = 0; Y < Ht; ++Y)
    for (int X = 0; X < W; ++X) Text += At(X, Y) == ColorToRGB(clInfoText);
  // The border already has the text colour, so this alone does not prove text was drawn.
  EXPECT_GT(Text, 10);
}

TEST_F(StdHintWindow, KeysButtonsAndCommandsEndTheHintButMovesDoNot) {
  THintWindow H(nullptr);
  struct TCase {
    UINT Message;
    bool Ends;
  } Cases[] = {
      {WM_KEYDOWN, true},     {WM_SYSKEYUP, true},    {WM_CHAR, true},        {WM_LBUTTONDOWN, true},
      {WM_RBUTTONUP, true},   {WM_MOUSEWHEEL, true},  {WM_NCMOUSEMOVE, true}, {WM_COMMAND, true},
      {CM_ACTIVATE, true},    {CM_DEACTIVATE, true},  {CM_APPKEYDOWN, true},  {WM_MOUSEMOVE, false},
      {WM_PAINT, false},      {WM_TIMER, false},
  };
  for (const TCase& C : Cases) {
    MSG M{};
    M.message = C.Message;
    // Keys, mouse buttons, the wheel, non-client moves, commands and application activation end a
    // hint. Client-area moves, painting and timers do not. Failures print the message number in
    // hex.
    EXPECT_EQ(H.IsHintMsg(M), C.Ends) << std::hex << C.Message;
  }
}

}  // namespace
