// Painting checked by the pixels the headless display shows: erasing with the class brush,
// update regions and BeginPaint, child clipping, redraw off, scrolling, the default frame,
// window regions and layered windows.
#include <map>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "tests/platform/win/WinTestSupport.h"

using namespace WinTest;

namespace {

class WinPaintTest : public TWinTest {
protected:
  std::map<HWND, COLORREF> Fill;  // windows that paint their whole client in one colour
  std::map<HWND, int> Paints;
  std::map<HWND, RECT> LastPaintRect;
  std::map<HWND, BOOL> LastErase;

  void SetUp() override
  {
    TWinTest::SetUp();
    Hook() = [this](HWND W, UINT M, WPARAM, LPARAM, LRESULT& R) {
      if (M != WM_PAINT || !Fill.count(W)) return false;
      PAINTSTRUCT Ps;
      HDC Dc = BeginPaint(W, &Ps);
      ++Paints[W];
      LastPaintRect[W] = Ps.rcPaint;
      LastErase[W] = Ps.fErase;
      RECT C;
      GetClientRect(W, &C);
      HBRUSH B = CreateSolidBrush(Fill[W]);
      FillRect(Dc, &C, B);
      DeleteObject(B);
      EndPaint(W, &Ps);
      R = 0;
      return true;
    };
  }
};

constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Green = RGB(0, 255, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);

TEST_F(WinPaintTest, ShownWindowIsErasedWithTheClassBrushAndPainted)
{
  WNDCLASSA C;
  C.lpfnWndProc = CALLBACK_Record;
  C.lpszClassName = "QvTestBrush";
  C.hbrBackground = CreateSolidBrush(RGB(10, 20, 30));
  RegisterClassA(&C);
  HWND W = Top(10, 10, 60, 40, WS_POPUP | WS_VISIBLE, 0, "QvTestBrush");
  EXPECT_EQ(Pixel(W, 5, 5), 0x0A141Eu);
  EXPECT_EQ(Pixel(W, 59, 39), 0x0A141Eu);
  EXPECT_EQ(Count(W, WM_ERASEBKGND), 1);
  EXPECT_EQ(Count(W, WM_PAINT), 1);
  // COLOR_xxx + 1 works as a class brush too.
  HWND S = Top(100, 10, 20, 20, WS_POPUP | WS_VISIBLE);  // COLOR_WINDOW + 1
  EXPECT_EQ(Pixel(S, 3, 3), Rgb(GetSysColor(COLOR_WINDOW)));
  DestroyWindow(W);
  UnregisterClassA("QvTestBrush", nullptr);
}

// A window laid out while hidden (sized many times, drawn on through GetDC on the way) and one
// resized while shown both show their whole present client once painted: the pixels follow the
// last size, wherever the window grew, and drawing on a hidden window changes nothing.
TEST_F(WinPaintTest, PixelsFollowTheLastSizeOfAWindowSizedHiddenOrShown)
{
  struct TCase {
    const char* Name;
    bool ShownFirst;
  } Cases[] = {{"sized while hidden", false}, {"sized while shown", true}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    HWND W = Top(0, 0, 40, 30, WS_POPUP | (C.ShownFirst ? WS_VISIBLE : 0));
    Fill[W] = Green;
    for (const auto& [Cx, Cy] : {std::pair{200, 20}, {30, 150}, {120, 90}, {90, 120}}) {
      SetWindowPos(W, nullptr, 0, 0, Cx, Cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      HDC Dc = GetDC(W);
      RECT All{0, 0, Cx, Cy};
      HBRUSH B = CreateSolidBrush(Red);
      FillRect(Dc, &All, B);  // visible only while the window is shown, and painted over then
      DeleteObject(B);
      ReleaseDC(W, Dc);
    }
    if (!C.ShownFirst) ShowWindow(W, SW_SHOWNA);
    InvalidateRect(W, nullptr, TRUE);
    for (const auto& [X, Y] : {std::pair{0, 0}, {89, 0}, {0, 119}, {89, 119}, {45, 60}})
      EXPECT_EQ(Pixel(W, X, Y), 0x00FF00u) << X << "," << Y;
    DestroyWindow(W);
  }
}

TEST_F(WinPaintTest, BeginPaintCoversOnlyTheInvalidPart)
{
  HWND W = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
  Fill[W] = Red;
  Pump();
  EXPECT_EQ(Pixel(W, 50, 50), 0xFF0000u);
  Fill[W] = Blue;
  RECT R = Rect(10, 20, 30, 40);
  InvalidateRect(W, &R, FALSE);
  RECT U;
  EXPECT_TRUE(GetUpdateRect(W, &U, FALSE));
  EXPECT_EQ(U, R);
  Pump();
  EXPECT_EQ(LastPaintRect[W], R);
  EXPECT_FALSE(LastErase[W]);
  EXPECT_EQ(Pixel(W, 15, 25), 0x0000FFu);
  EXPECT_EQ(Pixel(W, 50, 50), 0xFF0000u);  // outside the update region nothing changed
  EXPECT_EQ(Pixel(W, 30, 40), 0xFF0000u);  // right/bottom exclusive
  EXPECT_FALSE(GetUpdateRect(W, &U, FALSE));
  // Validated areas are not painted; two invalid rectangles paint once with their union box.
  int Before = Paints[W];
  InvalidateRect(W, &R, TRUE);
  ValidateRect(W, nullptr);
  Pump();
  EXPECT_EQ(Paints[W], Before);
  RECT A = Rect(0, 0, 5, 5), B = Rect(90, 90, 95, 95);
  InvalidateRect(W, &A, TRUE);
  InvalidateRect(W, &B, TRUE);
  Pump();
  EXPECT_EQ(Paints[W], Before + 1);
  EXPECT_EQ(LastPaintRect[W], Rect(0, 0, 95, 95));
  EXPECT_EQ(Pixel(W, 50, 50), 0xFF0000u);  // the box is not the region: the middle stays
  EXPECT_EQ(Pixel(W, 92, 92), 0x0000FFu);
}

TEST_F(WinPaintTest, ChildrenClipTheirParentWithClipChildren)
{
  struct TCase {
    DWORD ParentStyle;
    int ChildRepaints;  // child paints after InvalidateRect(parent)
  };
  for (TCase C : {TCase{WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0}, TCase{WS_POPUP | WS_VISIBLE, 1}}) {
    HWND P = Top(0, 0, 100, 100, C.ParentStyle);
    HWND K = Child(P, 20, 20, 30, 30);
    Fill[P] = Red;
    Fill[K] = Green;
    Pump();
    EXPECT_EQ(Pixel(P, 25, 25), 0x00FF00u);
    EXPECT_EQ(Pixel(P, 10, 10), 0xFF0000u);
    int Before = Paints[K];
    InvalidateRect(P, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Paints[K] - Before, C.ChildRepaints) << std::hex << C.ParentStyle;
    EXPECT_EQ(Pixel(P, 25, 25), 0x00FF00u);  // the child shows either way
    // Moving the child uncovers the parent, which repaints there.
    SetWindowPos(K, nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(Pixel(P, 25, 25), 0xFF0000u);
    EXPECT_EQ(Pixel(P, 65, 65), 0x00FF00u);
    DestroyWindow(P);
  }
}

TEST_F(WinPaintTest, SiblingsClipWithClipSiblingsAndRedrawOffStopsPainting)
{
  HWND P = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND Below = Child(P, 0, 0, 50, 50, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  HWND Above = Child(P, 25, 25, 50, 50, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  ASSERT_EQ(GetWindow(Above, GW_HWNDFIRST), Above);  // the newer child is on top
  Fill[P] = Red;
  Fill[Below] = Green;
  Fill[Above] = Blue;
  Pump();
  InvalidateRect(Below, nullptr, TRUE);
  Pump();
  EXPECT_EQ(Pixel(P, 30, 30), 0x0000FFu);  // the lower sibling did not paint over the upper
  EXPECT_EQ(Pixel(P, 10, 10), 0x00FF00u);
  SendMessageA(Above, WM_SETREDRAW, FALSE, 0);
  int Before = Paints[Above];
  InvalidateRect(Above, nullptr, TRUE);
  Pump();
  EXPECT_EQ(Paints[Above], Before);
  SendMessageA(Above, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(Above, nullptr, TRUE);
  Pump();
  EXPECT_EQ(Paints[Above], Before + 1);
}

TEST_F(WinPaintTest, ScrollWindowExMovesPixelsAndInvalidatesTheUncoveredStrip)
{
  HWND W = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
  Fill[W] = Red;
  Pump();
  // Draw a marker through a window DC, then scroll it up by 10.
  HDC Dc = GetDC(W);
  RECT M = Rect(40, 40, 50, 50);
  HBRUSH B = CreateSolidBrush(Green);
  FillRect(Dc, &M, B);
  DeleteObject(B);
  ReleaseDC(W, Dc);
  EXPECT_EQ(Pixel(W, 45, 45), 0x00FF00u);
  RECT Upd{};
  Fill[W] = Blue;
  ScrollWindowEx(W, 0, -10, nullptr, nullptr, nullptr, &Upd, SW_INVALIDATE);
  EXPECT_EQ(Upd, Rect(0, 90, 100, 100));
  Pump();
  EXPECT_EQ(LastPaintRect[W], Rect(0, 90, 100, 100));
  EXPECT_EQ(Pixel(W, 45, 35), 0x00FF00u);
  EXPECT_EQ(Pixel(W, 45, 45), 0xFF0000u);
  EXPECT_EQ(Pixel(W, 45, 95), 0x0000FFu);
}

TEST_F(WinPaintTest, DefaultFrameDrawsTheClassicCaptionAndBorders)
{
  HWND W = Top(0, 0, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  SetActiveWindow(W);
  Pump();
  EXPECT_EQ(Pixel(W, 60, 10), Rgb(GetSysColor(COLOR_ACTIVECAPTION)));
  EXPECT_EQ(Pixel(W, 0, 50), Rgb(GetSysColor(COLOR_3DLIGHT)));  // outer raised edge, left
  EXPECT_EQ(Pixel(W, 199, 50), Rgb(GetSysColor(COLOR_3DDKSHADOW)));
  HWND Other = Top(300, 0, 50, 50, WS_POPUP | WS_VISIBLE);
  SetActiveWindow(Other);
  Pump();
  EXPECT_EQ(Pixel(W, 60, 10), Rgb(GetSysColor(COLOR_INACTIVECAPTION)));
}

TEST_F(WinPaintTest, ClassicCaptionIsBoldAfterTheWindowIcon)
{
  HWND W = Top(0, 0, 300, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  SetWindowTextA(W, "HHHHHHHH");
  SetActiveWindow(W);
  Pump();
  // The system-menu box holds the icon, not an empty stretch of caption colour.
  RECT Box{};
  for (int X = 0; X < 30 && IsRectEmpty(&Box); ++X)
    for (int Y = 0; Y < 30; ++Y) {
      RECT R{};
      GetWindowRect(W, &R);
      if (SendMessageA(W, WM_NCHITTEST, 0, MAKELPARAM(R.left + X, R.top + Y)) == HTSYSMENU) {
        Box = RECT{X, Y, X + 1, Y + 1};
        break;
      }
    }
  ASSERT_FALSE(IsRectEmpty(&Box)) << "a system-menu box";
  const std::uint32_t Caption = Rgb(GetSysColor(COLOR_ACTIVECAPTION));
  int Icon = 0;
  for (int X = Box.left; X < Box.left + 16; ++X)
    for (int Y = Box.top; Y < Box.top + 16; ++Y) Icon += Pixel(W, X, Y) != Caption;
  EXPECT_GT(Icon, 64) << "the icon fills its box";
  EXPECT_EQ(Pixel(W, Box.left + 8, Box.top + 9), 0xFFFFFFu) << "the icon's white window";

  // The title in the bold caption font: more ink than the same text in the plain GUI font.
  const std::uint32_t Text = Rgb(GetSysColor(COLOR_CAPTIONTEXT));
  int Ink = 0;
  for (int X = Box.left + 16; X < 200; ++X)
    for (int Y = 0; Y < GetSystemMetrics(SM_CYCAPTION); ++Y) Ink += Pixel(W, X, Y) == Text;
  HDC Screen = GetDC(nullptr);
  HDC Mem = CreateCompatibleDC(Screen);
  HBITMAP Bmp = CreateCompatibleBitmap(Screen, 200, 30);
  HGDIOBJ OldBmp = SelectObject(Mem, Bmp);
  RECT All{0, 0, 200, 30};
  FillRect(Mem, &All, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectObject(Mem, GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(Mem, RGB(255, 255, 255));
  SetBkMode(Mem, TRANSPARENT);
  DrawTextA(Mem, "HHHHHHHH", 8, &All, DT_SINGLELINE);
  int PlainInk = 0;
  for (int X = 0; X < 200; ++X)
    for (int Y = 0; Y < 30; ++Y) PlainInk += GetPixel(Mem, X, Y) == RGB(255, 255, 255);
  SelectObject(Mem, OldBmp);
  DeleteObject(Bmp);
  DeleteDC(Mem);
  ReleaseDC(nullptr, Screen);
  EXPECT_GT(PlainInk, 0);
  EXPECT_GT(Ink, PlainInk + PlainInk / 4) << "bold strokes";
}

TEST_F(WinPaintTest, ScrollBarTracksAreACheckerboardOfFaceAndHighlight)
{
  const std::uint32_t Face = Rgb(GetSysColor(COLOR_BTNFACE)), Light = Rgb(GetSysColor(COLOR_BTNHIGHLIGHT));
  struct TCase {
    const char* Name;
    int Max;  // 0: nothing to scroll, the bar is drawn disabled
  } Cases[] = {{"scrollable", 100}, {"disabled", 0}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    HWND W = Top(0, 0, 120, 200, WS_POPUP | WS_VSCROLL | WS_VISIBLE);
    SCROLLINFO Si{sizeof Si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, C.Max, 10, 0, 0};
    SetScrollInfo(W, SB_VERT, &Si, TRUE);
    Pump();
    // Low in the track, away from the thumb at the top: neighbours alternate.
    const int X = 120 - GetSystemMetrics(SM_CXVSCROLL) / 2, Y = 200 - GetSystemMetrics(SM_CYVSCROLL) - 10;
    const std::uint32_t A = Pixel(W, X, Y), B = Pixel(W, X + 1, Y), D = Pixel(W, X, Y + 1), E = Pixel(W, X + 1, Y + 1);
    EXPECT_TRUE((A == Face && B == Light) || (A == Light && B == Face)) << std::hex << A << " " << B;
    EXPECT_EQ(D, B);
    EXPECT_EQ(E, A);
    DestroyWindow(W);
  }
}

TEST_F(WinPaintTest, WindowRegionShapesTheDisplayAndClipsPainting)
{
  HWND W = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
  Fill[W] = Red;
  HRGN R = CreateRectRgn(10, 10, 60, 60);
  ASSERT_TRUE(SetWindowRgn(W, R, TRUE));
  Pump();
  const auto* Info = Display->WindowInfo(GetDisplayWindow(W));
  ASSERT_NE(Info, nullptr);
  EXPECT_TRUE(Info->Shaped);
  ASSERT_EQ(Info->Shape.size(), 1u);
  EXPECT_EQ(Info->Shape[0], Rect(10, 10, 60, 60));
  EXPECT_EQ(Pixel(W, 20, 20), 0xFF0000u);
  HRGN Copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(W, Copy), SIMPLEREGION);
  RECT Box;
  GetRgnBox(Copy, &Box);
  EXPECT_EQ(Box, Rect(10, 10, 60, 60));
  DeleteObject(Copy);
  // Hit testing follows the region.
  EXPECT_EQ(WindowFromPoint(Point(5, 5)), nullptr);
  EXPECT_EQ(WindowFromPoint(Point(15, 15)), W);
  SetWindowRgn(W, nullptr, TRUE);
  Pump();
  EXPECT_FALSE(Display->WindowInfo(GetDisplayWindow(W))->Shaped);
}

TEST_F(WinPaintTest, LayeredWindowsPresentConstantAndPerPixelAlpha)
{
  HWND W = Top(0, 0, 40, 40, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
  Fill[W] = Red;
  ASSERT_TRUE(SetLayeredWindowAttributes(W, 0, 128, LWA_ALPHA));
  Pump();
  const auto* Info = Display->WindowInfo(GetDisplayWindow(W));
  EXPECT_EQ(Info->Alpha, 128);
  EXPECT_FALSE(Info->PerPixelAlpha);
  BYTE A = 0;
  DWORD F = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(W, nullptr, &A, &F));
  EXPECT_EQ(A, 128);
  EXPECT_EQ(F, LWA_ALPHA);

  // Per-pixel alpha from a premultiplied DIB.
  HWND G = Top(50, 0, 20, 10, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
  BITMAPINFO Bi{};
  Bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  Bi.bmiHeader.biWidth = 20;
  Bi.bmiHeader.biHeight = -10;
  Bi.bmiHeader.biPlanes = 1;
  Bi.bmiHeader.biBitCount = 32;
  void* Bits = nullptr;
  HBITMAP Bmp = CreateDIBSection(nullptr, &Bi, DIB_RGB_COLORS, &Bits, nullptr, 0);
  auto* Px = static_cast<std::uint32_t*>(Bits);
  for (int I = 0; I < 200; ++I) Px[I] = I < 100 ? 0x80400000u : 0x00000000u;  // half: alpha 128, red 64
  HDC Mem = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(Mem, Bmp);
  POINT Dst{60, 5}, Src{0, 0};
  SIZE Sz{20, 10};
  BLENDFUNCTION Bf{AC_SRC_OVER, 0, 200, AC_SRC_ALPHA};
  ASSERT_TRUE(UpdateLayeredWindow(G, nullptr, &Dst, &Sz, Mem, &Src, 0, &Bf, ULW_ALPHA));
  SelectObject(Mem, Old);
  DeleteDC(Mem);
  DeleteObject(Bmp);
  Pump();
  const auto* GInfo = Display->WindowInfo(GetDisplayWindow(G));
  EXPECT_TRUE(GInfo->PerPixelAlpha);
  EXPECT_EQ(GInfo->Alpha, 200);
  EXPECT_EQ(GInfo->Bounds, Rect(60, 5, 80, 15));
  ASSERT_EQ(GInfo->Image.size(), 200u);
  EXPECT_EQ(GInfo->Image[0], 0x80400000u);
  EXPECT_EQ(GInfo->Image[150], 0u);
  // Such a window gets no WM_PAINT of its own.
  int Before = Count(G, WM_PAINT);
  InvalidateRect(G, nullptr, TRUE);
  Pump();
  EXPECT_EQ(Count(G, WM_PAINT), Before);
}

TEST_F(WinPaintTest, UpdateWindowPaintsSynchronouslyParentFirst)
{
  HWND P = Top(0, 0, 100, 100, WS_POPUP | WS_BORDER | WS_VISIBLE);
  HWND K = Child(P, 0, 0, 10, 10);
  Fill[P] = Red;
  Fill[K] = Green;
  Pump();
  InvalidateRect(P, nullptr, TRUE);
  Log().clear();
  UpdateWindow(P);
  EXPECT_EQ(Sequence({WM_PAINT}), (std::vector<std::pair<HWND, UINT>>{{P, WM_PAINT}, {K, WM_PAINT}}));
  // RedrawWindow with RDW_FRAME | RDW_UPDATENOW repaints the frame through WM_NCPAINT.
  Log().clear();
  RedrawWindow(P, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_NOCHILDREN);
  EXPECT_EQ(MessagesOf(P, {WM_NCPAINT, WM_PAINT}), (std::vector<UINT>{WM_NCPAINT, WM_PAINT}));
  EXPECT_EQ(Count(K, WM_PAINT), 0);
}

// Invalidating with RDW_FRAME asks for the frame exactly when some of the area lies outside the
// client rectangle, and passes to the children only what meets them.
TEST_F(WinPaintTest, AFrameInvalidationReachesTheFrameAndTheChildrenItMeets)
{
  HWND P = Top(0, 0, 100, 100, WS_POPUP | WS_BORDER | WS_VISIBLE);
  HWND K = Child(P, 40, 10, 10, 20);
  Fill[P] = Red;
  Fill[K] = Green;
  Pump();
  struct TCase {
    const char* Name;
    std::vector<RECT> Rects;  // client coordinates
    bool Frame, Child;
  };
  const TCase Cases[] = {
      {"inside the client", {Rect(2, 2, 10, 10)}, false, false},
      {"over the border", {Rect(-1, 2, 10, 10)}, true, false},
      {"in the border only", {Rect(-1, -1, 0, 98)}, true, false},
      {"two pieces inside", {Rect(2, 2, 10, 10), Rect(60, 70, 90, 90)}, false, false},
      {"two pieces, one over the border", {Rect(2, 2, 10, 10), Rect(60, 70, 90, 99)}, true, false},
      {"two pieces around the child", {Rect(30, 0, 40, 10), Rect(50, 30, 60, 40)}, false, false},
      {"on the child", {Rect(45, 15, 46, 16)}, false, true},
      {"pieces over child and border", {Rect(-1, 0, 3, 3), Rect(49, 29, 52, 32)}, true, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    HRGN Rgn = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& R : Case.Rects) {
      HRGN Piece = CreateRectRgnIndirect(&R);
      CombineRgn(Rgn, Rgn, Piece, RGN_OR);
      DeleteObject(Piece);
    }
    Log().clear();
    RedrawWindow(P, nullptr, Rgn, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    DeleteObject(Rgn);
    EXPECT_EQ(Count(P, WM_NCPAINT), Case.Frame ? 1 : 0);
    EXPECT_EQ(Count(K, WM_PAINT), Case.Child ? 1 : 0);
    // The paint's rectangle: the box of the area's part in the client, in client coordinates.
    RECT Box{}, Client{0, 0, 98, 98};
    for (const RECT& R : Case.Rects) {
      RECT In;
      if (IntersectRect(&In, &R, &Client)) UnionRect(&Box, &Box, &In);
    }
    if (!IsRectEmpty(&Box)) {
      EXPECT_EQ(Count(P, WM_PAINT), 1);
      EXPECT_EQ(LastPaintRect[P], Box);
    }
    Pump();
  }
}

}  // namespace

TEST_F(WinPaintTest, ABusyQueueStillShowsWhatWasPainted)
{
  HWND W = Top(0, 0, 40, 40, WS_POPUP | WS_VISIBLE);
  Fill[W] = Red;
  ASSERT_EQ(Pixel(W, 5, 5), 0xFF0000u);
  // A timer that is due again whenever the loop comes back: the queue never runs empty.
  SetTimer(W, 1, 10, nullptr);
  Fill[W] = Green;
  InvalidateRect(W, nullptr, TRUE);
  auto Shown = [&] {
    std::vector<std::uint32_t> Px;
    int Wd = 0, Ht = 0;
    if (!Display->ReadPixels(GetDisplayWindow(W), Px, Wd, Ht) || Wd < 6 || Ht < 6) return 0xDEADBEEFu;
    return Px[5 * static_cast<std::size_t>(Wd) + 5] & 0xFFFFFFu;
  };
  MSG M;
  for (int I = 0; I < 8; ++I) {
    Clock->Advance(10);
    ASSERT_TRUE(PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageA(&M);
  }
  EXPECT_EQ(Shown(), 0x00FF00u) << "the green paint never reached the display";
  KillTimer(W, 1);
  DestroyWindow(W);
}

// A window shown while the last picture went out long ago (the loop presents overdue pictures
// before it looks for work) reaches the display only once painted: never as an empty picture.
TEST_F(WinPaintTest, AShownWindowReachesTheDisplayOnlyOncePainted)
{
  for (DWORD Style : {DWORD(WS_POPUP), DWORD(WS_OVERLAPPEDWINDOW)}) {
    SCOPED_TRACE(Style == WS_POPUP ? "popup" : "framed");
    Clock->Advance(1000);
    HWND W = Top(0, 0, 60, 50, Style);
    Fill[W] = Red;
    ShowWindow(W, SW_SHOWNOACTIVATE);
    Pump();
    const auto* Info = Display->WindowInfo(GetDisplayWindow(W));
    ASSERT_NE(Info, nullptr);
    EXPECT_EQ(Info->PresentCount, 1) << "a picture went out before the first paint";
    POINT Inside{5, 5};
    ClientToScreen(W, &Inside);
    RECT Wr;
    GetWindowRect(W, &Wr);
    EXPECT_EQ(Pixel(W, Inside.x - Wr.left, Inside.y - Wr.top), 0xFF0000u);
    DestroyWindow(W);
  }
}

// Drawing leaves alpha at 0; an ordinary window reaches the display opaque. After each repaint of
// a part (inside, at each edge, reaching past the window, two parts at once) every presented
// pixel is opaque, the repainted parts show the new colour and the rest keeps the old one.
TEST_F(WinPaintTest, RepaintedPartsOfAnOrdinaryWindowArePresentedOpaque)
{
  constexpr int Cx = 37, Cy = 23;
  struct TCase {
    const char* Name;
    std::vector<RECT> Parts;
  } Cases[] = {
      {"inside", {{5, 4, 17, 9}}},
      {"left and top edges", {{-3, -2, 6, 5}}},
      {"right and bottom edges", {{30, 18, 50, 40}}},
      {"one column", {{36, 0, 37, Cy}}},
      {"one row", {{0, 22, Cx, 23}}},
      {"two parts", {{1, 1, 4, 3}, {20, 10, 33, 21}}},
      {"the whole window", {{0, 0, Cx, Cy}}},
  };
  COLORREF Colours[] = {Red, Green, Blue};
  HWND W = Top(0, 0, Cx, Cy, WS_POPUP | WS_VISIBLE);
  Fill[W] = Red;
  Pump();
  std::vector<std::uint32_t> Expected(static_cast<std::size_t>(Cx) * Cy, Rgb(Red));
  int Next = 1;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const COLORREF Colour = Colours[Next++ % 3];
    Fill[W] = Colour;
    for (const RECT& R : C.Parts) {
      InvalidateRect(W, &R, FALSE);
      for (int Y = std::max<LONG>(R.top, 0); Y < std::min<LONG>(R.bottom, Cy); ++Y)
        for (int X = std::max<LONG>(R.left, 0); X < std::min<LONG>(R.right, Cx); ++X)
          Expected[static_cast<std::size_t>(Y) * Cx + X] = Rgb(Colour);
    }
    Pump();
    std::vector<std::uint32_t> Px;
    int Wd = 0, Ht = 0;
    ASSERT_TRUE(Display->ReadPixels(GetDisplayWindow(W), Px, Wd, Ht));
    ASSERT_EQ(Wd, Cx);
    ASSERT_EQ(Ht, Cy);
    int Wrong = 0;
    for (std::size_t I = 0; I < Px.size(); ++I)
      if (Px[I] != (Expected[I] | 0xFF000000u) && Wrong++ < 3)
        ADD_FAILURE() << "pixel " << I % Cx << "," << I / Cx << " is " << std::hex << Px[I] << " not "
                      << (Expected[I] | 0xFF000000u);
    EXPECT_EQ(Wrong, 0);
  }
  DestroyWindow(W);
}

// Asking to redraw a window that is not shown (hidden itself, or under a hidden parent): an
// invalidation leaves no update area, while validating still takes away what the window had
// from before it was hidden. Shown again, the window paints its whole client.
TEST_F(WinPaintTest, RedrawRequestsForWindowsNotShown)
{
  struct TCase {
    const char* Name;
    bool HideParent;   // the parent goes hidden rather than the window
    bool Dirty;        // the window had an update area before it went hidden
    UINT Flags;
    bool UseRegion;
    bool Expected;     // whether the window has an update area afterwards
  } Cases[] = {
      {"invalidate", false, false, RDW_INVALIDATE | RDW_ERASE, false, false},
      {"invalidate a region", false, false, RDW_INVALIDATE, true, false},
      {"invalidate the frame", false, false, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN, false, false},
      {"invalidate under a hidden parent", true, false, RDW_INVALIDATE | RDW_ERASE, false, false},
      {"invalidate kept from before", false, true, RDW_INVALIDATE, false, true},
      {"validate", false, true, RDW_VALIDATE, false, false},
      {"validate a region", false, true, RDW_VALIDATE, true, false},
      {"validate under a hidden parent", true, true, RDW_VALIDATE | RDW_NOCHILDREN, false, false},
      {"validate and invalidate", false, true, RDW_VALIDATE | RDW_INVALIDATE, false, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    HWND Parent = Top(0, 0, 100, 80, WS_POPUP | WS_VISIBLE);
    HWND W = Child(Parent, 10, 10, 50, 40);
    Fill[Parent] = Red;
    Fill[W] = Green;
    Pump();
    RECT U{};
    ASSERT_FALSE(GetUpdateRect(W, &U, FALSE));
    if (C.Dirty) {
      RECT Part{5, 5, 20, 15};
      InvalidateRect(W, &Part, FALSE);
      ASSERT_TRUE(GetUpdateRect(W, &U, FALSE));
    }
    ShowWindow(C.HideParent ? Parent : W, SW_HIDE);
    RECT Part{0, 0, 30, 30};
    HRGN Rgn = CreateRectRgn(0, 0, 30, 30);
    RedrawWindow(W, C.UseRegion ? nullptr : &Part, C.UseRegion ? Rgn : nullptr, C.Flags);
    DeleteObject(Rgn);
    EXPECT_EQ(GetUpdateRect(W, &U, FALSE) != FALSE, C.Expected);
    ShowWindow(C.HideParent ? Parent : W, SW_SHOWNA);
    Pump();
    EXPECT_EQ(Pixel(Parent, 12, 12), Rgb(Green));
    EXPECT_EQ(Pixel(Parent, 58, 48), Rgb(Green));
    EXPECT_EQ(Pixel(Parent, 5, 5), Rgb(Red));
    DestroyWindow(Parent);
  }
}

// A child painted again leaves alone what lies over it: the siblings above it (whole, or the
// part their window region keeps), its own children, wherever they sit in the parent, while
// what no window covers gets the new paint.
TEST_F(WinPaintTest, ARepaintedChildKeepsOffTheWindowsOverIt)
{
  constexpr COLORREF Yellow = RGB(255, 255, 0), Grey = RGB(128, 128, 128);
  HWND P = Top(0, 0, 200, 150, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  Fill[P] = Grey;
  HWND X = Child(P, 20, 20, 100, 80, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  Fill[X] = Green;
  struct TOver {
    const char* Name;
    bool OwnChild;  // a child of X rather than a sibling above it
    RECT At;        // left, top, width, height in its parent
    RECT Shape;     // its window region in its own coordinates (empty: none)
    POINT Covered;  // a point of the parent's window that shows this window
    POINT Bare;     // a point beside it that shows X
  } Overs[] = {
      {"sibling over a corner", false, {100, 80, 40, 40}, {}, {110, 90}, {115, 60}},
      {"small sibling near the origin", false, {25, 25, 10, 10}, {}, {28, 28}, {40, 40}},
      {"sibling beside", false, {150, 10, 30, 30}, {}, {160, 20}, {115, 30}},
      {"shaped sibling", false, {60, 10, 30, 30}, {0, 0, 10, 40}, {62, 22}, {80, 25}},
      {"own child", true, {70, 50, 20, 20}, {}, {95, 75}, {85, 65}},
      {"own child at the origin", true, {0, 0, 8, 8}, {}, {22, 22}, {30, 22}},
  };
  std::vector<HWND> Windows;
  const COLORREF Colours[] = {Red, Blue};
  for (std::size_t I = 0; I < std::size(Overs); ++I) {
    const TOver& O = Overs[I];
    HWND W = Child(O.OwnChild ? X : P, O.At.left, O.At.top, O.At.right, O.At.bottom,
                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    if (O.Shape.right > O.Shape.left)
      SetWindowRgn(W, CreateRectRgn(O.Shape.left, O.Shape.top, O.Shape.right, O.Shape.bottom), TRUE);
    Fill[W] = Colours[I % 2];
    Windows.push_back(W);
  }
  Pump();
  Fill[X] = Yellow;
  InvalidateRect(X, nullptr, TRUE);
  Pump();
  for (std::size_t I = 0; I < std::size(Overs); ++I) {
    SCOPED_TRACE(Overs[I].Name);
    EXPECT_EQ(Pixel(P, Overs[I].Covered.x, Overs[I].Covered.y), Rgb(Colours[I % 2]));
    EXPECT_EQ(Pixel(P, Overs[I].Bare.x, Overs[I].Bare.y), Rgb(Yellow));
  }
  EXPECT_EQ(Pixel(P, 10, 10), Rgb(Grey));
  DestroyWindow(P);
}

namespace {

// Whether a screen point lies in a window: in its rectangle (or client area) and in its window
// region, when it has one.
bool WindowHoldsPoint(HWND W, POINT S, bool ClientOnly)
{
  RECT R;
  GetWindowRect(W, &R);
  if (S.x < R.left || S.y < R.top || S.x >= R.right || S.y >= R.bottom) return false;
  if (ClientOnly) {
    RECT C;
    GetClientRect(W, &C);
    POINT O{0, 0};
    ClientToScreen(W, &O);
    if (S.x < O.x || S.y < O.y || S.x >= O.x + C.right || S.y >= O.y + C.bottom) return false;
  }
  HRGN Shape = CreateRectRgn(0, 0, 0, 0);
  const bool Shaped = GetWindowRgn(W, Shape) != RGN_ERROR;
  const bool In = !Shaped || PtInRegion(Shape, S.x - R.left, S.y - R.top);
  DeleteObject(Shape);
  return In;
}

// Whether a paint of W may draw at screen point S, worked out from the windows' geometry alone:
// inside W's client area and every ancestor's, outside W's shown children when it clips them and
// outside the shown siblings above each window that clips its siblings.
bool PaintReaches(HWND W, POINT S)
{
  if (!WindowHoldsPoint(W, S, true)) return false;
  if (GetWindowLongA(W, GWL_STYLE) & WS_CLIPCHILDREN)
    for (HWND C = GetWindow(W, GW_CHILD); C != nullptr; C = GetWindow(C, GW_HWNDNEXT))
      if ((GetWindowLongA(C, GWL_STYLE) & WS_VISIBLE) && WindowHoldsPoint(C, S, false)) return false;
  for (HWND X = W; GetParent(X) != nullptr && (GetWindowLongA(X, GWL_STYLE) & WS_CHILD); X = GetParent(X)) {
    HWND Par = GetParent(X);
    if (GetWindowLongA(X, GWL_STYLE) & WS_CLIPSIBLINGS)
      for (HWND S2 = GetWindow(Par, GW_CHILD); S2 != nullptr && S2 != X; S2 = GetWindow(S2, GW_HWNDNEXT))
        if ((GetWindowLongA(S2, GWL_STYLE) & WS_VISIBLE) && WindowHoldsPoint(S2, S, false)) return false;
    if (!WindowHoldsPoint(Par, S, true)) return false;
  }
  return true;
}

}  // namespace

// The DC BeginPaint gives draws exactly where the update region and the visible area meet: a
// table of windows over, under and around the painted one, with and without window regions.
TEST_F(WinPaintTest, BeginPaintDrawsWhereTheUpdateRegionMeetsTheVisibleArea)
{
  struct TOther {
    int Parent;  // 0: the top window, 1: the middle window, 2: the painted window
    RECT At;     // left, top, width, height in its parent
    RECT Shape;  // window region in its own coordinates (empty: none)
  };
  struct TCase {
    const char* Name;
    DWORD MiddleStyle, PaintedStyle;
    RECT PaintedAt;     // left, top, width, height in the middle window
    RECT PaintedShape;  // its window region (empty: none)
    RECT MiddleShape;
    RECT Invalid;       // in the painted window's client area (empty: all of it)
    std::vector<TOther> Others;  // made after the painted window: above it
  };
  constexpr DWORD Kid = WS_CHILD | WS_VISIBLE;
  constexpr DWORD Sib = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  constexpr DWORD Clip = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  const TCase Cases[] = {
      {"alone, part invalid", Kid, Kid, {10, 10, 80, 60}, {}, {}, {5, 5, 40, 30}, {}},
      {"alone, all invalid", Kid, Kid, {10, 10, 80, 60}, {}, {}, {}, {}},
      {"sticking out of its parent", Kid, Kid, {150, 100, 120, 90}, {}, {}, {}, {}},
      {"larger than its parent", Kid, Kid, {-10, -10, 230, 180}, {}, {}, {}, {}},
      {"over a framed parent's edge", Kid | WS_CAPTION, Kid, {-5, -5, 60, 50}, {}, {}, {}, {}},
      {"a child over all of it", Clip, Clip, {10, 10, 80, 60}, {}, {}, {}, {{2, {-5, -5, 100, 100}, {}}}},
      {"a shaped child", Clip, Clip, {10, 10, 80, 60}, {}, {}, {}, {{2, {10, 10, 40, 40}, {5, 0, 20, 30}}}},
      {"children unclipped", Kid, Kid, {10, 10, 80, 60}, {}, {}, {}, {{2, {10, 10, 40, 40}, {}}}},
      {"a sibling over all of it", Clip, Clip, {10, 10, 80, 60}, {}, {}, {}, {{1, {0, 0, 120, 90}, {}}}},
      {"a shaped sibling over all of it", Clip, Clip, {10, 10, 80, 60}, {}, {}, {},
       {{1, {0, 0, 120, 90}, {20, 20, 60, 50}}}},
      {"siblings over parts", Clip, Clip, {10, 10, 80, 60}, {}, {}, {0, 10, 70, 50},
       {{1, {40, 0, 30, 30}, {}}, {1, {0, 50, 200, 5}, {}}}},
      {"a sibling of the parent over it", Clip, Clip, {10, 10, 80, 60}, {}, {}, {},
       {{0, {30, 30, 40, 20}, {}}}},
      {"a shaped painted window", Clip, Clip, {10, 10, 80, 60}, {10, 5, 50, 40}, {}, {}, {}},
      {"a shaped parent", Clip, Clip, {10, 10, 80, 60}, {}, {0, 0, 50, 45}, {}, {{1, {60, 0, 20, 20}, {}}}},
      {"framed windows", Clip | WS_BORDER, Clip | WS_CAPTION, {10, 10, 120, 90}, {}, {}, {}, {{2, {0, 0, 30, 30}, {}}}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    HWND P = Top(0, 0, 300, 220, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND M = Child(P, 20, 15, 200, 150, C.MiddleStyle);
    HWND X = Child(M, C.PaintedAt.left, C.PaintedAt.top, C.PaintedAt.right, C.PaintedAt.bottom, C.PaintedStyle);
    auto Shape = [](HWND W, const RECT& S) {
      if (S.right > S.left) SetWindowRgn(W, CreateRectRgn(S.left, S.top, S.right, S.bottom), TRUE);
    };
    Shape(X, C.PaintedShape);
    Shape(M, C.MiddleShape);
    const HWND Parents[] = {P, M, X};
    for (const TOther& O : C.Others) {
      HWND W = Child(Parents[O.Parent], O.At.left, O.At.top, O.At.right, O.At.bottom, Sib);
      Shape(W, O.Shape);
      SetWindowPos(W, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    Pump();
    int Probed = 0, Reached = 0, Wrong = 0;
    Hook() = [&](HWND W, UINT Msg, WPARAM, LPARAM, LRESULT& R) {
      if (Msg != WM_PAINT || W != X) return false;
      HRGN Update = CreateRectRgn(0, 0, 0, 0);
      GetUpdateRgn(X, Update, FALSE);
      PAINTSTRUCT Ps;
      // A DC of the client area the same way, for comparison: all of the visible area.
      const LONG Style = GetWindowLongA(X, GWL_STYLE);
      HDC Whole = GetDCEx(X, nullptr, DCX_CACHE | ((Style & WS_CLIPCHILDREN) ? DCX_CLIPCHILDREN : 0) |
                                           ((Style & WS_CLIPSIBLINGS) ? DCX_CLIPSIBLINGS : 0));
      HDC Dc = BeginPaint(X, &Ps);
      RECT Cl;
      GetClientRect(X, &Cl);
      for (int Y = -4; Y < Cl.bottom + 4; ++Y)
        for (int Xp = -4; Xp < Cl.right + 4; ++Xp) {
          POINT S{Xp, Y};
          ClientToScreen(X, &S);
          const bool Visible = PaintReaches(X, S);
          const bool Expected = PtInRegion(Update, Xp, Y) && Visible;
          ++Probed;
          Reached += Expected ? 1 : 0;
          if ((PtVisible(Dc, Xp, Y) != FALSE) != Expected && ++Wrong <= 5)
            ADD_FAILURE() << "painting at " << Xp << "," << Y << " expected " << Expected;
          if ((PtVisible(Whole, Xp, Y) != FALSE) != Visible && ++Wrong <= 5)
            ADD_FAILURE() << "client DC at " << Xp << "," << Y << " expected " << Visible;
        }
      EndPaint(X, &Ps);
      ReleaseDC(X, Whole);
      DeleteObject(Update);
      R = 0;
      return true;
    };
    if (C.Invalid.right > C.Invalid.left) {
      RECT Inv = Rect(C.Invalid.left, C.Invalid.top, C.Invalid.left + C.Invalid.right, C.Invalid.top + C.Invalid.bottom);
      InvalidateRect(X, &Inv, FALSE);
    } else {
      InvalidateRect(X, nullptr, FALSE);
    }
    Pump();
    Hook() = nullptr;
    EXPECT_GT(Probed, 0);
    EXPECT_EQ(Wrong, 0) << Reached << " of " << Probed << " points reached";
    DestroyWindow(P);
  }
}

// A window's store of pixels is made ready when the window is first shown: the first paint,
// which writes every pixel, does not then take a page fault for each page of the store as it
// first touches it. The pixels presented are the painted ones.
TEST_F(WinPaintTest, TheFirstPaintFindsThePixelStoreReady)
{
  {
    // A kernel that cannot make pages present on request faults them in as before.
    const long Page = sysconf(_SC_PAGESIZE);
    void* Probe = mmap(nullptr, static_cast<std::size_t>(Page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(Probe, MAP_FAILED);
    const bool Known = madvise(Probe, static_cast<std::size_t>(Page), MADV_POPULATE_WRITE) == 0;
    munmap(Probe, static_cast<std::size_t>(Page));
    if (!Known) GTEST_SKIP() << "pages cannot be made present on request here";
  }
  constexpr int Cx = 1000, Cy = 750;  // some 730 pages of pixels
  const long Pages = static_cast<long>(Cx) * Cy * 4 / sysconf(_SC_PAGESIZE);
  HWND W = Top(0, 0, Cx, Cy, WS_POPUP | WS_VISIBLE);
  Fill[W] = Green;
  rusage Before{}, After{};
  getrusage(RUSAGE_THREAD, &Before);
  UpdateWindow(W);
  getrusage(RUSAGE_THREAD, &After);
  ASSERT_EQ(Paints[W], 1);
  // Half the pages: a store faulted in page by page takes about all of them; a sanitized build
  // adds faults of its own (its shadow of the written memory, about an eighth of it).
  EXPECT_LT(After.ru_minflt - Before.ru_minflt, Pages / 2);
  EXPECT_EQ(Pixel(W, 0, 0), Rgb(Green));
  EXPECT_EQ(Pixel(W, Cx - 1, Cy - 1), Rgb(Green));
  DestroyWindow(W);
}
