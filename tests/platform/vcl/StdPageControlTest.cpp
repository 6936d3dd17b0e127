/*
 * Tests a class-library tab control and page control over a Win32-style tab window: where tabs and
 * the display area lie for each tab position, selection events from the mouse and keys, scrolling
 * and multi-row strips, sheets following their tabs, painting, room kept for images, and
 * measurement in the current font. The StdPageControl fixture gives each test a form whose window
 * already exists, plus click, centre and tab-text helpers that talk to the window through
 * messages. TabLayoutCache builds raw tab windows and gathers every answer they give, so that a
 * window changed after answering can be compared with a fresh one given the same change.
 * TAdjustedPages changes answers after the base window procedure has run. Most tests run tables of
 * cases or steps in order under SCOPED_TRACE, and steps share state, so their order matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/PageCtrl.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

class StdPageControl : public TVclWindowTest {
protected:
  // Makes a 320x240 form and forces its window to exist before any control is put on it.
  TForm* Form() {
    TForm* F = NewForm(0, 0, 320, 240);
    F->HandleNeeded();
    return F;
  }
  // Integer midpoint, truncated: for (0,0,101,21) it gives (50,10).
  static TPoint Centre(const TRect& R) { return Point((R.left + R.right) / 2, (R.top + R.bottom) / 2); }
  // Sends button down and then up synchronously, in the control's client coordinates and with no
  // mouse move, so only the control's handling of button messages is exercised; the up message
  // carries no key flags because the button is released.
  static void Click(TWinControl* C, TPoint P) {
    SendMessageA(C->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.x, P.y));
    SendMessageA(C->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(P.x, P.y));
  }
  static String TabText(TCustomTabControl* C, int Index) {
    char Buffer[64] = {};
    TCITEMA Item;
    Item.mask = TCIF_TEXT;
    Item.pszText = Buffer;
    Item.cchTextMax = sizeof Buffer;
    if (!SendMessageA(C->GetHandle(), TCM_GETITEMA, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&Item)))
      return "<none>";
    return Buffer;
  }
};

// For each of the four tab positions, checks that every tab lies on its own side of the display
// area, that the tabs follow each other and can be hit-tested, and that TCM_ADJUSTRECT and client
// alignment agree with GetDisplayRect.
TEST_F(StdPageControl, TabsLieOnTheirSideAndTheDisplayAreaTakesTheRest) {
  TForm* F = Form();
  struct TCase {
    TTabPosition Position;
    // Whether the display area lies below / above / right of / left of the tabs.
    bool (*DisplayBeyond)(const TRect& Tab, const TRect& Display);
  } Cases[] = {
      {tpTop, [](const TRect& T, const TRect& D) { return D.top >= T.bottom; }},
      {tpBottom, [](const TRect& T, const TRect& D) { return D.bottom <= T.top; }},
      {tpLeft, [](const TRect& T, const TRect& D) { return D.left >= T.right; }},
      {tpRight, [](const TRect& T, const TRect& D) { return D.right <= T.left; }},
  };
  // Each case builds a new tab control and deletes it at the end, so no case sees tabs left over
  // from another position.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Position);
    auto* T = Add<TTabControl>(F, "Tabs", 0, 0, 300, 200);
    T->SetTabPosition(C.Position);
    T->GetTabs()->Add("One");
    // The middle caption is longer so that the check after the loop can compare tab lengths.
    T->GetTabs()->Add("Two longer");
    T->GetTabs()->Add("Three");
    // The count is read from the window, which shows the Tabs list reached the window itself.
    EXPECT_EQ(SendMessageA(T->GetHandle(), TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(T->GetTabIndex(), 0) << "the first tab added is selected";
    TRect Client = T->GetClientRect();
    TRect Display = T->GetDisplayRect();
    for (int I = 0; I < 3; ++I) {
      TRect R = T->TabRect(I);
      EXPECT_FALSE(IsRectEmpty(&R));
      EXPECT_TRUE(C.DisplayBeyond(R, Display)) << "tab " << I;
      TPoint P = Centre(R);
      EXPECT_EQ(T->IndexOfTabAt(P.x, P.y), I);
      EXPECT_EQ(T->GetHitTestInfoAt(P.x, P.y), htOnItem);
      if (I > 0) {
        TRect Prev = T->TabRect(I - 1);
        // Tabs follow each other without gaps along their side.
        if (C.Position == tpTop || C.Position == tpBottom)
          EXPECT_EQ(R.left, Prev.right);
        else
          EXPECT_EQ(R.top, Prev.bottom);
      }
    }
    // Width plus height measures a tab's length in any orientation, because tabs in one strip
    // share their thickness across it.
    EXPECT_GT(T->TabRect(1).right - T->TabRect(1).left + T->TabRect(1).bottom - T->TabRect(1).top,
              T->TabRect(0).right - T->TabRect(0).left + T->TabRect(0).bottom - T->TabRect(0).top)
        << "a longer caption makes a longer tab";
    TPoint Mid = Centre(Display);
    // The centre of the display area is on no tab, so the index is -1 and the hit test reports
    // htNowhere.
    EXPECT_EQ(T->IndexOfTabAt(Mid.x, Mid.y), -1);
    EXPECT_EQ(T->GetHitTestInfoAt(Mid.x, Mid.y), htNowhere);
    // A point 5 pixels left of the control reports htToLeft.
    EXPECT_EQ(T->GetHitTestInfoAt(-5, Mid.y), htToLeft);
    // The two directions of TCM_ADJUSTRECT undo each other.
    TRect Back = Display;
    // TRUE grows a display rectangle back to a window rectangle; the client rectangle starts at
    // the origin, so it equals the window rectangle in client coordinates.
    SendMessageA(T->GetHandle(), TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&Back));
    EXPECT_EQ(Back, Client);
    // A windowed child aligned to the client fills the display area.
    auto* Child = Add<TBox>(T, "Child", 0, 0, 5, 5);
    Child->SetAlign(alClient);
    // The child lies inside the tab control, so alClient gives it the display area rather than the
    // whole client rectangle.
    EXPECT_EQ(Child->GetBoundsRect(), Display);
    delete T;
  }
}

// A user's selection calls OnChanging with the old index, may be vetoed there, and then calls
// OnChange with the new index; selection set by code calls neither.
TEST_F(StdPageControl, UserSelectionAsksFirstAndThenTells) {
  TForm* F = Form();
  auto* T = Add<TTabControl>(F, "Tabs", 0, 0, 300, 200);
  T->GetTabs()->Add("Alpha");
  T->GetTabs()->Add("Beta");
  T->GetTabs()->Add("Gamma");
  // OnChanging reads Allow at the moment it runs; each step sets it before acting.
  bool Allow = true;
  std::vector<String> Log;
  // The index has not moved yet when OnChanging runs, so the log records the tab being left.
  T->OnChanging = [&](TObject*, bool& A) {
    Log.push_back("changing from " + std::to_string(T->GetTabIndex()));
    A = Allow;
  };
  T->OnChange = [&](TObject*) { Log.push_back("change to " + std::to_string(T->GetTabIndex())); };

  // Steps run in order and each starts from the index the previous one left: "arrow right" starts
  // at 1 because the vetoed click and the click on the selected tab both left Beta selected.
  struct TStep {
    const char* What;
    bool Allow;
    std::function<void()> Act;
    int ExpectedIndex;
    std::vector<String> ExpectedLog;
  } Steps[] = {
      {"click Beta", true, [&] { Click(T, Centre(T->TabRect(1))); }, 1, {"changing from 0", "change to 1"}},
      {"vetoed click", false, [&] { Click(T, Centre(T->TabRect(2))); }, 1, {"changing from 1"}},
      {"click the selected tab", true, [&] { Click(T, Centre(T->TabRect(1))); }, 1, {}},
      {"arrow right", true, [&] { SendMessageA(T->GetHandle(), WM_KEYDOWN, VK_RIGHT, 0); }, 2,
       {"changing from 1", "change to 2"}},
      {"arrow past the end", true, [&] { SendMessageA(T->GetHandle(), WM_KEYDOWN, VK_RIGHT, 0); }, 2, {}},
      {"home", true, [&] { SendMessageA(T->GetHandle(), WM_KEYDOWN, VK_HOME, 0); }, 0,
       {"changing from 2", "change to 0"}},
      {"TabIndex set by code", true, [&] { T->SetTabIndex(2); }, 2, {}},
      {"TabIndex out of range", true, [&] { T->SetTabIndex(7); }, -1, {}},
  };
  // The log is cleared per step, so ExpectedLog holds only that step's events; SetTabIndex(7) lies
  // outside 0..2 and leaves -1 with no events.
  for (TStep& S : Steps) {
    SCOPED_TRACE(S.What);
    Log.clear();
    Allow = S.Allow;
    S.Act();
    EXPECT_EQ(T->GetTabIndex(), S.ExpectedIndex);
    EXPECT_EQ(Log, S.ExpectedLog);
  }
  // Tabs survive a new window.
  T->SetTabIndex(1);
  // The position change must keep count, selection and captions; these are read from the window,
  // not from the Tabs list.
  T->SetTabPosition(tpBottom);
  EXPECT_EQ(SendMessageA(T->GetHandle(), TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(T->GetTabIndex(), 1);
  EXPECT_EQ(TabText(T, 2), "Gamma");
}

// Eight captions far wider together than 120 pixels make a single row that scrolls one whole tab
// at a time.
TEST_F(StdPageControl, SingleRowScrollsByWholeTabs) {
  TForm* F = Form();
  auto* T = Add<TTabControl>(F, "Tabs", 0, 0, 120, 80);
  for (int I = 0; I < 8; ++I) T->GetTabs()->Add("Tab number " + std::to_string(I));
  EXPECT_EQ(T->RowCount(), 1);
  int Left0 = T->TabRect(0).left;
  // SB_THUMBPOSITION with 3 makes tab 3 the first tab shown, so its left edge lands where tab 0
  // started.
  SendMessageA(T->GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 3), 0);
  EXPECT_EQ(T->TabRect(3).left, Left0);
  // Tabs scrolled out keep their coordinates, which now lie at or left of zero.
  EXPECT_LE(T->TabRect(2).right, 0) << "scrolled-out tabs lie left of the control";
  // Scrolls back by two tabs, from tab 3 as first to tab 1.
  T->ScrollTabs(-2);
  EXPECT_EQ(T->TabRect(1).left, Left0);
  // Selecting a tab beyond the edge brings it into view.
  T->SetTabIndex(7);
  // Selecting tab 7 scrolls until the whole tab lies within the control's 120-pixel width.
  EXPECT_LE(T->TabRect(7).right, 120);
  EXPECT_GE(T->TabRect(7).left, 0);
  // Several rows when MultiLine; the selected row sits next to the display area.
  T->SetMultiLine(true);
  EXPECT_GT(T->RowCount(), 1);
  TRect Selected = T->TabRect(T->GetTabIndex());
  // With tabs on top, no tab lies lower than the selected one, so the selected row is the one next
  // to the display area.
  for (int I = 0; I < 8; ++I) EXPECT_LE(T->TabRect(I).bottom, Selected.bottom);
  EXPECT_EQ(T->GetDisplayRect().top - Selected.bottom, T->GetDisplayRect().top - T->TabRect(7).bottom);
}

// Sheets placed on a page control get tabs and become pages: only the active page is visible,
// hidden tabs are skipped, and removing or deleting sheets moves the active page as the steps
// expect.
TEST_F(StdPageControl, PagesFollowTheirTabs) {
  TForm* F = Form();
  auto* P = Add<TPageControl>(F, "Pages", 0, 0, 300, 200);
  // The control's window exists before any sheet is placed on it.
  P->HandleNeeded();
  std::vector<TTabSheet*> Sheets;
  std::vector<String> Log;
  for (const char* Name : {"First", "Second", "Third", "Fourth"}) {
    auto* S = new TTabSheet(F);
    // The name becomes the tab caption: the check on tab 1 expects "Second".
    S->SetName(Name);
    S->SetPageControl(P);
    // The handlers capture the sheet by value and the log by reference; the log lives until the
    // test ends.
    S->OnShow = [&Log, S](TObject*) { Log.push_back("show " + S->GetName()); };
    S->OnHide = [&Log, S](TObject*) { Log.push_back("hide " + S->GetName()); };
    Sheets.push_back(S);
  }
  // One character per sheet in creation order: "0010" means only Third is visible.
  auto Visible = [&] {
    String V;
    for (TTabSheet* S : Sheets) V += S->GetVisible() ? "1" : "0";
    return V;
  };
  EXPECT_EQ(P->GetPageCount(), 4);
  EXPECT_EQ(P->GetActivePage(), Sheets[0]) << "the first page becomes active";
  EXPECT_EQ(Visible(), "1000");
  EXPECT_EQ(Sheets[0]->GetBoundsRect(), P->GetDisplayRect());
  EXPECT_EQ(TabText(P, 1), "Second");

  // Steps are cumulative: once Second's tab is hidden the window has three tabs, so the next page
  // after Third is Fourth and the page after Fourth wraps round to First.
  struct TStep {
    const char* What;
    std::function<void()> Act;
    TTabSheet* Active;
    const char* Visible;
    int TabCount;
    std::vector<String> ExpectedLog;
  } Steps[] = {
      {"click the third tab", [&] { Click(P, Centre(P->TabRect(2))); }, Sheets[2], "0010", 4,
       {"hide First", "show Third"}},
      {"hide the second tab", [&] { Sheets[1]->SetTabVisible(false); }, Sheets[2], "0010", 3, {}},
      {"next page skips the hidden tab", [&] { P->SelectNextPage(true); }, Sheets[3], "0001", 3,
       {"hide Third", "show Fourth"}},
      {"next page wraps", [&] { P->SelectNextPage(true); }, Sheets[0], "1000", 3, {"hide Fourth", "show First"}},
      {"previous page wraps back", [&] { P->SelectNextPage(false); }, Sheets[3], "0001", 3,
       {"hide First", "show Fourth"}},
      {"hiding the active tab moves to the next", [&] { Sheets[3]->SetTabVisible(false); }, Sheets[2], "0010", 2,
       {"hide Fourth", "show Third"}},
      {"showing a tab again keeps the active page", [&] { Sheets[1]->SetTabVisible(true); }, Sheets[2], "0010", 3,
       {}},
      {"ActivePage by code", [&] { P->SetActivePage(Sheets[0]); }, Sheets[0], "1000", 3,
       {"hide Third", "show First"}},
      {"TabIndex by code follows with the page", [&] { P->SetTabIndex(1); }, Sheets[1], "0100", 3,
       {"hide First", "show Second"}},
      {"removing another page keeps the active one", [&] { Sheets[2]->SetPageControl(nullptr); }, Sheets[1],
       "0100", 2, {}},
  };
  for (TStep& S : Steps) {
    SCOPED_TRACE(S.What);
    Log.clear();
    S.Act();
    EXPECT_EQ(P->GetActivePage(), S.Active);
    // A sheet's TabIndex counts only visible tabs, so with Second hidden Third has tab index 1
    // though its page index is 2; the control's TabIndex must match the active sheet's.
    EXPECT_EQ(P->GetTabIndex(), S.Active->GetTabIndex());
    EXPECT_EQ(Visible(), S.Visible);
    EXPECT_EQ(SendMessageA(P->GetHandle(), TCM_GETITEMCOUNT, 0, 0), S.TabCount);
    EXPECT_EQ(Log, S.ExpectedLog);
  }
  // Third left the control in the last step, so it has no tab.
  EXPECT_EQ(Sheets[2]->GetTabIndex(), -1);
  EXPECT_EQ(Sheets[3]->GetTabIndex(), -1) << "its tab is still hidden";
  // The page index still counts hidden tabs: Second stays at 1 among First, Second and Fourth.
  EXPECT_EQ(Sheets[1]->GetPageIndex(), 1);

  // A caption change reaches the tab; deleting the active page activates the next one.
  Sheets[0]->SetCaption("Renamed");
  EXPECT_EQ(TabText(P, 0), "Renamed");
  // Deleting the active Second leaves First and Fourth; Fourth's tab is still hidden, so the test
  // expects First to become active.
  delete Sheets[1];
  EXPECT_EQ(P->GetPageCount(), 2);
  EXPECT_EQ(P->GetActivePage(), Sheets[0]);
  // Removing the tab after it must not disturb tab 0's new caption.
  EXPECT_EQ(TabText(P, 0), "Renamed");
  // Third was detached by the last step, so it is deleted on its own here.
  delete Sheets[2];  // not on the page control any more
}

// Paints a page control on a white form and reads pixels to see where the frame line is open and
// what colour fills the strip.
TEST_F(StdPageControl, SelectedTabOpensIntoThePage) {
  TForm* F = NewForm(0, 0, 300, 200);
  F->SetColor(clWhite);
  auto* P = Add<TPageControl>(F, "Pages", 0, 0, 300, 200);
  for (const char* Name : {"One", "Two"}) {
    auto* S = new TTabSheet(F);
    S->SetName(Name);
    S->SetPageControl(P);
  }
  // Showing the form and pumping messages lets the window paint before any pixel is read.
  F->Show();
  Pump();
  TRect Display = P->GetDisplayRect();
  TRect Selected = P->TabRect(0), Other = P->TabRect(1);
  // The frame line between the tabs and the page is open under the selected tab only.
  int FrameY = Selected.bottom;
  // Under the selected tab's centre the line is open and shows button face; under the other tab it
  // is drawn.
  EXPECT_EQ(Pixel(F, Centre(Selected).x, FrameY), ColorToRGB(clBtnFace));
  EXPECT_NE(Pixel(F, Centre(Other).x, FrameY), ColorToRGB(clBtnFace));
  EXPECT_LT(FrameY, Display.top);
  // Outside the tabs the strip is button face, whatever the parent's colour.
  EXPECT_EQ(Pixel(F, 290, 5), ColorToRGB(clBtnFace));
}

// Setting an image list lengthens a tab along its strip by the image's size plus 3, unless the
// tab's image index is -1.
TEST_F(StdPageControl, TabsKeepRoomForTheirImagesAlongTheTab) {
  TForm* F = Form();
  // The list holds no image at all: the room a tab keeps depends on its index alone (the
  // skinned page control widens this list to make room for its close buttons).
  TCustomImageList Images(nullptr, 20, 12);
  struct TCase {
    TTabPosition Position;
    int ImageIndex;  // 99: left at the default
    int Growth;      // of the tab's length along the strip once Images is set
  } Cases[] = {
      {tpTop, 99, 20 + 3}, {tpTop, -1, 0}, {tpBottom, 5, 20 + 3}, {tpLeft, 99, 12 + 3}, {tpRight, -1, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Position << " image " << C.ImageIndex);
    auto* P = Add<TPageControl>(F, "Pages", 0, 0, 300, 200);
    P->SetTabPosition(C.Position);
    auto* S = new TTabSheet(F);
    S->SetPageControl(P);
    S->SetCaption("Sheet");
    EXPECT_EQ(S->GetImageIndex(), 0) << "a new sheet shows the first image";
    // Index 5 lies past the empty list and still keeps room; only -1 keeps none.
    if (C.ImageIndex != 99) S->SetImageIndex(C.ImageIndex);
    bool Vert = C.Position == tpLeft || C.Position == tpRight;
    auto Length = [&] {
      TRect R = P->TabRect(0);
      return Vert ? R.bottom - R.top : R.right - R.left;
    };
    // Measured before the list is set, so the difference holds only the image room.
    int Plain = Length();
    P->SetImages(&Images);
    EXPECT_EQ(Length() - Plain, C.Growth);
    // The sheet is deleted before its control, and each case starts from a new control.
    delete S;
    delete P;
  }
}

// Sets several fonts on one tab window in turn and checks that the tabs are measured in whichever
// font is current.
TEST_F(StdPageControl, TabsAreMeasuredInTheirCurrentFont) {
  TForm* F = Form();
  auto* T = Add<TTabControl>(F, "Tabs", 0, 0, 300, 200);
  T->GetTabs()->Add("Sheet");
  T->GetTabs()->Add("Another sheet");
  HWND Wnd = T->GetHandle();
  // Reads the rectangle from the window with TCM_GETITEMRECT, bypassing the wrapper.
  auto Tab = [&](int I) {
    RECT R{};
    SendMessageA(Wnd, TCM_GETITEMRECT, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&R));
    return R;
  };
  auto FontOf = [](int Height) {
    return CreateFontA(-Height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  };
  // Each font is deleted before the next is made, so a handle may come back for another size.
  const int Heights[] = {10, 24, 10, 32};
  RECT First[2]{};
  int LastLength = 0;
  for (int Step = 0; Step < 4; ++Step) {
    SCOPED_TRACE(testing::Message() << "font height " << Heights[Step]);
    HFONT Font = FontOf(Heights[Step]);
    SendMessageA(Wnd, WM_SETFONT, reinterpret_cast<WPARAM>(Font), TRUE);
    RECT R0 = Tab(0), R1 = Tab(1);
    int Length = R1.right - R1.left;
    if (Step == 0) {
      First[0] = R0;
      First[1] = R1;
    } else if (Heights[Step] == Heights[0]) {
      EXPECT_EQ(R0, First[0]) << "the same font gives the same tabs back";
      EXPECT_EQ(R1, First[1]);
    } else {
      EXPECT_GT(Length, LastLength) << "a larger font makes a longer tab";
      EXPECT_GT(R0.bottom - R0.top, First[0].bottom - First[0].top) << "and a taller one";
    }
    LastLength = Length;
    // The font is taken off the window before deletion, so the window never refers to a deleted
    // handle.
    SendMessageA(Wnd, WM_SETFONT, 0, FALSE);
    DeleteObject(Font);
  }
}

// A tab is as tall as "Ag" in the control's font, the system font while it has none, whether the
// control was laid out before its first tab or not; without tabs the display area is the same
// in every font.
TEST_F(StdPageControl, TabsAreAsTallAsTheirFontAndTheSystemFontWithoutOne) {
  // Large is a 32-pixel Arial font, deleted at the end; the stock system font is never deleted.
  TForm* F = Form();
  HFONT Large = CreateFontA(-32, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HFONT System = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  // Measures "Ag" on a screen DC, putting back the DC's previous font before releasing it.
  auto TextHeight = [](HFONT Font) {
    HDC DC = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, Font);
    SIZE Size{};
    GetTextExtentPoint32A(DC, "Ag", 2, &Size);
    SelectObject(DC, Old);
    ReleaseDC(nullptr, DC);
    return static_cast<int>(Size.cy);
  };
  // Expected tab height is text height plus twice the vertical padding: a 16-pixel text gives 16 +
  // 6 = 22.
  const int PadY = 3;
  // The first case must lay out empty, because it records the reference display area every later
  // case compares with.
  const struct {
    const char* What;
    HFONT Font;
    HFONT Measured;     // the font the tabs are measured in
    bool LaidOutEmpty;  // the display area asked for before the first tab
  } Cases[] = {{"no font, laid out empty", nullptr, System, true},
               {"no font", nullptr, System, false},
               {"the system font, laid out empty", System, System, true},
               {"a large font", Large, Large, false},
               {"a large font, laid out empty", Large, Large, true}};
  RECT Empty{};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    auto* T = Add<TTabControl>(F, "Tabs", 0, 0, 300, 200);
    HWND Wnd = T->GetHandle();
    // A null handle leaves the window without a font; FALSE asks for no redraw.
    SendMessageA(Wnd, WM_SETFONT, reinterpret_cast<WPARAM>(C.Font), FALSE);
    // Horizontal padding 6, vertical PadY.
    SendMessageA(Wnd, TCM_SETPADDING, 0, MAKELPARAM(6, PadY));
    // The client rectangle shrunk by TCM_ADJUSTRECT with FALSE is the display area.
    auto Display = [&] {
      RECT R{};
      GetClientRect(Wnd, &R);
      SendMessageA(Wnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&R));
      return R;
    };
    auto TabHeight = [&](int I) {
      RECT R{};
      SendMessageA(Wnd, TCM_GETITEMRECT, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&R));
      return static_cast<int>(R.bottom - R.top);
    };
    if (C.LaidOutEmpty) {
      const RECT R = Display();
      // Only the first case fills Empty; the other empty layouts must match it whatever their
      // font.
      if (&C == &Cases[0]) Empty = R;
      EXPECT_EQ(R, Empty) << "without tabs";
    }
    T->GetTabs()->Add("Sheet");
    EXPECT_EQ(TabHeight(0), TextHeight(C.Measured) + 2 * PadY) << "one tab";
    // Once a tab exists the strip takes height, so the display area starts lower than the empty
    // one.
    EXPECT_GT(Display().top, Empty.top) << "the strip takes room from the display area";
    T->GetTabs()->Add("Another sheet");
    EXPECT_EQ(TabHeight(1), TextHeight(C.Measured) + 2 * PadY) << "two tabs";
    delete T;
  }
  // Confirms the large font really differs from the system font, so the large cases test
  // something.
  EXPECT_GT(TextHeight(Large), TextHeight(System));
  DeleteObject(Large);
}

// The tab window keeps its layout between messages. Every setting the layout depends on is
// changed here after a first full set of answers; the answers that follow must be those of a
// window that was given the same settings and never answered before.
class TabLayoutCache : public StdPageControl {
protected:
  // The size used both to create each window and by Ask for its display rectangle, hit-test grid
  // and bitmap.
  static constexpr int Width = 220, Height = 120;

  // One tab window with the objects it uses.
  struct TRun {
    HWND Wnd = nullptr;
    HFONT Font = nullptr;
    std::unique_ptr<TCustomImageList> Images, OtherImages;
    // The window is destroyed in the body, before the image lists are released after it, and the
    // font is deleted only once the window is gone.
    ~TRun() {
      if (Wnd) DestroyWindow(Wnd);
      if (Font) DeleteObject(Font);
    }
  };

  // All a caller can learn of the layout: tab and display rectangles, rows, hit tests over the
  // whole window and its pixels.
  struct TAnswers {
    // Answers are appended in a fixed order, so two runs compare element by element.
    std::vector<long> Numbers;
    // 24-bit rows of 3 bytes per pixel, 660 bytes per row for a width of 220.
    std::vector<std::uint8_t> Pixels;
  };

  static HFONT MakeFont(int Height) {
    return CreateFontA(-Height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  }

  // The list is W wide and the strip 2W, so the strip gives two images: image 0 solid in Colour,
  // image 1 in Colour with a navy block inset by 2 pixels.
  static std::unique_ptr<TCustomImageList> MakeImages(int W, int H, TColor Colour) {
    auto List = std::make_unique<TCustomImageList>(nullptr, W, H);
    TBitmap Strip(2 * W, H, pf24bit);
    Strip.GetCanvas()->GetBrush()->SetColor(Colour);
    Strip.GetCanvas()->FillRect(Rect(0, 0, 2 * W, H));
    Strip.GetCanvas()->GetBrush()->SetColor(clNavy);
    Strip.GetCanvas()->FillRect(Rect(W + 2, 2, 2 * W - 2, H - 2));
    List->Add(&Strip, nullptr);
    return List;
  }

  // The text is copied into a String so pszText points to a writable buffer, as TCITEMA needs.
  static void Insert(HWND Wnd, int Index, const char* Text, int Image) {
    String S = Text;
    TCITEMA Item;
    Item.mask = TCIF_TEXT | TCIF_IMAGE;
    Item.pszText = S.data();
    Item.iImage = Image;
    SendMessageA(Wnd, TCM_INSERTITEMA, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&Item));
  }

  // Mask chooses the fields applied; a null text becomes an empty string, which TCIF_IMAGE alone
  // leaves unread.
  static void SetItem(HWND Wnd, int Index, UINT Mask, const char* Text, int Image) {
    String S = Text ? Text : "";
    TCITEMA Item;
    Item.mask = Mask;
    Item.pszText = S.data();
    Item.iImage = Image;
    SendMessageA(Wnd, TCM_SETITEMA, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&Item));
  }

  // Five tabs (two with images) that do not fit one row of the window.
  void Make(TRun& R, HWND Parent, DWORD Style) {
    RegisterTabControlClass();
    // No WS_VISIBLE: the window is never shown, so its pixels are seen only through
    // WM_PRINTCLIENT.
    R.Wnd = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | Style, 0, 0, Width, Height, Parent, nullptr, nullptr,
                            nullptr);
    // ASSERT_NE returns from Make alone on failure; the calling test goes on.
    ASSERT_NE(R.Wnd, nullptr);
    R.Font = MakeFont(13);
    R.Images = MakeImages(16, 12, clRed);
    // The second list, 24x20 and lime, is used only by the "another image list" case.
    R.OtherImages = MakeImages(24, 20, clLime);
    SendMessageA(R.Wnd, WM_SETFONT, reinterpret_cast<WPARAM>(R.Font), FALSE);
    SendMessageA(R.Wnd, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(R.Images.get()));
    // Tabs 0 and 1 use the two images, the rest have none, and the last has an empty caption.
    Insert(R.Wnd, 0, "One", 0);
    Insert(R.Wnd, 1, "Two longer", 1);
    Insert(R.Wnd, 2, "Three", -1);
    Insert(R.Wnd, 3, "Four", -1);
    Insert(R.Wnd, 4, "", -1);
  }

  // Collects, in order: tab count, each tab's result and rectangle, the display area of the whole
  // window, a fixed rectangle grown by TRUE, the row count, hit tests on every third pixel (74
  // columns by 40 rows, 2960 points, two numbers each), then the printed pixels.
  static TAnswers Ask(HWND Wnd) {
    TAnswers A;
    auto Add = [&](const RECT& R) { A.Numbers.insert(A.Numbers.end(), {R.left, R.top, R.right, R.bottom}); };
    int Count = static_cast<int>(SendMessageA(Wnd, TCM_GETITEMCOUNT, 0, 0));
    A.Numbers.push_back(Count);
    for (int I = 0; I < Count; ++I) {
      RECT R{};
      A.Numbers.push_back(SendMessageA(Wnd, TCM_GETITEMRECT, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(&R)));
      Add(R);
    }
    RECT Display{0, 0, Width, Height};
    SendMessageA(Wnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&Display));
    Add(Display);
    RECT Outer{20, 20, 120, 90};
    SendMessageA(Wnd, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&Outer));
    Add(Outer);
    A.Numbers.push_back(SendMessageA(Wnd, TCM_GETROWCOUNT, 0, 0));
    for (int Y = 0; Y < Height; Y += 3)
      for (int X = 0; X < Width; X += 3) {
        TCHITTESTINFO Info;
        Info.pt = Point(X, Y);
        Info.flags = 0;
        A.Numbers.push_back(SendMessageA(Wnd, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&Info)));
        A.Numbers.push_back(static_cast<long>(Info.flags));
      }
    // Fuchsia marks pixels the window leaves unpainted.
    TBitmap B(Width, Height, pf24bit);
    B.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    B.GetCanvas()->FillRect(Rect(0, 0, Width, Height));
    SendMessageA(Wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(B.GetCanvas()->GetHandle()), PRF_CLIENT);
    for (int Y = 0; Y < Height; ++Y) {
      // Only 3 * Width bytes of each row are copied, skipping any row padding.
      auto* Row = static_cast<const std::uint8_t*>(B.ScanLine(Y));
      A.Pixels.insert(A.Pixels.end(), Row, Row + 3 * Width);
    }
    return A;
  }

  // Counts differing bytes; if sizes differ it returns the larger size, which is never zero when
  // they differ.
  static size_t PixelsApart(const TAnswers& A, const TAnswers& B) {
    if (A.Pixels.size() != B.Pixels.size()) return std::max(A.Pixels.size(), B.Pixels.size());
    size_t N = 0;
    for (size_t I = 0; I < A.Pixels.size(); ++I) N += A.Pixels[I] != B.Pixels[I];
    return N;
  }
};

// Each case changes one setting after a first full set of answers and expects the same answers as
// a fresh window given that change without answering first.
TEST_F(TabLayoutCache, EveryChangeOfWhatTheTabsDependOnIsSeen) {
  TForm* F = Form();
  HWND Parent = F->GetHandle();
  auto Style = [](TRun& R, DWORD Add, DWORD Remove) {
    DWORD S = static_cast<DWORD>(GetWindowLongA(R.Wnd, GWL_STYLE));
    SetWindowLongA(R.Wnd, GWL_STYLE, static_cast<LONG>((S & ~Remove) | Add));
  };
  auto Send = [](TRun& R, UINT Msg, WPARAM W, LPARAM L) { SendMessageA(R.Wnd, Msg, W, L); };
  // Prepare runs on both windows before any answers are taken; Change runs after the first answers
  // on the cached window only.
  struct TCase {
    const char* What;
    DWORD BaseStyle;
    std::function<void(TRun&)> Change;
    std::function<void(TRun&)> Prepare = {};  // more set-up before the first answers
  } Cases[] = {
      {"a tab's text", 0, [](TRun& R) { SetItem(R.Wnd, 1, TCIF_TEXT, "2", 0); }},
      {"a tab's image", 0, [](TRun& R) { SetItem(R.Wnd, 2, TCIF_IMAGE, nullptr, 1); }},
      {"a tab inserted", 0, [](TRun& R) { Insert(R.Wnd, 1, "New", -1); }},
      {"a tab deleted", 0, [&](TRun& R) { Send(R, TCM_DELETEITEM, 1, 0); }},
      {"all tabs replaced", 0,
       [&](TRun& R) {
         Send(R, TCM_DELETEALLITEMS, 0, 0);
         Insert(R.Wnd, 0, "Alpha", -1);
         Insert(R.Wnd, 1, "Beta", 0);
       }},
      {"all tabs deleted", TCS_MULTILINE, [&](TRun& R) { Send(R, TCM_DELETEALLITEMS, 0, 0); },
       [&](TRun& R) { Send(R, TCM_SETCURSEL, static_cast<WPARAM>(-1), 0); }},
      {"an image removed", 0, [&](TRun& R) { Send(R, TCM_REMOVEIMAGE, 0, 0); }},
      {"another font", 0,
       [&](TRun& R) {
         // The new font is set before the old one is deleted, so the window never holds a deleted
         // handle.
         HFONT Old = R.Font;
         R.Font = MakeFont(20);
         Send(R, WM_SETFONT, reinterpret_cast<WPARAM>(R.Font), FALSE);
         DeleteObject(Old);
       }},
      {"the font's handle made again for another font", 0,
       [&](TRun& R) {
         // Deleting first lets CreateFontA hand back the same handle value for the 9-pixel font,
         // so only a window that notices the font itself, not just its handle value, answers like
         // the fresh one.
         DeleteObject(R.Font);
         R.Font = MakeFont(9);
         Send(R, WM_SETFONT, reinterpret_cast<WPARAM>(R.Font), FALSE);
       }},
      {"no font", 0, [&](TRun& R) { Send(R, WM_SETFONT, 0, FALSE); }},
      {"several rows", 0, [&](TRun& R) { Style(R, TCS_MULTILINE, 0); }},
      {"one row", TCS_MULTILINE, [&](TRun& R) { Style(R, 0, TCS_MULTILINE); }},
      {"ragged rows", TCS_MULTILINE, [&](TRun& R) { Style(R, TCS_RAGGEDRIGHT, 0); }},
      {"tabs below", 0, [&](TRun& R) { Style(R, TCS_BOTTOM, 0); }},
      {"tabs on the right", 0, [&](TRun& R) { Style(R, TCS_VERTICAL | TCS_RIGHT, 0); }},
      {"tabs on the left", TCS_BOTTOM, [&](TRun& R) { Style(R, TCS_VERTICAL, TCS_BOTTOM); }},
      {"fixed width", 0,
       [&](TRun& R) {
         // The width is set before the style that makes it apply.
         Send(R, TCM_SETITEMSIZE, 0, MAKELPARAM(37, 0));
         Style(R, TCS_FIXEDWIDTH, 0);
       }},
      {"fixed width style alone", 0, [&](TRun& R) { Style(R, TCS_FIXEDWIDTH, 0); },
       [&](TRun& R) { Send(R, TCM_SETITEMSIZE, 0, MAKELPARAM(37, 0)); }},
      {"tab height", 0, [&](TRun& R) { Send(R, TCM_SETITEMSIZE, 0, MAKELPARAM(0, 31)); }},
      {"fixed tab width", TCS_FIXEDWIDTH, [&](TRun& R) { Send(R, TCM_SETITEMSIZE, 0, MAKELPARAM(29, 0)); }},
      {"padding across", 0, [&](TRun& R) { Send(R, TCM_SETPADDING, 0, MAKELPARAM(6, 9)); }},
      {"padding along", 0, [&](TRun& R) { Send(R, TCM_SETPADDING, 0, MAKELPARAM(1, 3)); }},
      {"minimum tab width", 0, [&](TRun& R) { Send(R, TCM_SETMINTABWIDTH, 0, 70); }},
      {"another image list", 0,
       [&](TRun& R) { Send(R, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(R.OtherImages.get())); }},
      {"no image list", 0, [&](TRun& R) { Send(R, TCM_SETIMAGELIST, 0, 0); }},
      {"the image list's width", 0, [&](TRun& R) { R.Images->SetWidth(30); }},
      {"the image list's height", 0, [&](TRun& R) { R.Images->SetHeight(27); }},
      {"the image list's height beside", TCS_VERTICAL, [&](TRun& R) { R.Images->SetHeight(27); }},
      {"narrower", TCS_MULTILINE, [&](TRun& R) { SetWindowPos(R.Wnd, nullptr, 0, 0, 150, Height, SWP_NOZORDER); }},
      {"lower", TCS_BOTTOM, [&](TRun& R) { SetWindowPos(R.Wnd, nullptr, 0, 0, Width, 90, SWP_NOZORDER); }},
      {"another selected row", TCS_MULTILINE, [&](TRun& R) { Send(R, TCM_SETCURSEL, 4, 0); }},
      {"scrolled", 0, [&](TRun& R) { Send(R, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), 0); }},
      {"selected past the end of the row", 0, [&](TRun& R) { Send(R, TCM_SETCURSEL, 4, 0); }},
  };
  // Cached answers, then changes; Fresh is built, prepared and changed without answering first,
  // and its answers are the expected ones.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TRun Cached;
    Make(Cached, Parent, C.BaseStyle);
    if (C.Prepare) C.Prepare(Cached);
    TAnswers Before = Ask(Cached.Wnd);
    C.Change(Cached);
    TAnswers After = Ask(Cached.Wnd);
    TRun Fresh;
    Make(Fresh, Parent, C.BaseStyle);
    if (C.Prepare) C.Prepare(Fresh);
    C.Change(Fresh);
    TAnswers Expected = Ask(Fresh.Wnd);
    // Without this check a change that altered nothing would make the comparisons pass trivially.
    EXPECT_TRUE(Before.Numbers != Expected.Numbers || PixelsApart(Before, Expected) > 0)
        << "the change makes a difference";
    EXPECT_EQ(After.Numbers, Expected.Numbers);
    EXPECT_EQ(PixelsApart(After, Expected), 0u);
    // Asking again changes nothing.
    TAnswers Again = Ask(Cached.Wnd);
    EXPECT_EQ(Again.Numbers, Expected.Numbers);
    EXPECT_EQ(PixelsApart(Again, Expected), 0u);
  }
}

// WM_PRINTCLIENT draws the tabs into the given DC, leaves the rest of the bitmap untouched and
// leaves the DC's selected brush and font as they were.
TEST_F(StdPageControl, PrintClientDrawsTheTabsIntoTheGivenDC) {
  TForm* F = Form();
  auto* T = Add<TTabControl>(F, "Tabs", 0, 0, 200, 100);
  T->GetTabs()->Add("One");
  T->GetTabs()->Add("Two");
  TBitmap B;
  B.SetSize(200, 100);
  TCanvas* C = B.GetCanvas();
  // Red marks what printing does not touch.
  C->GetBrush()->SetColor(clRed);
  C->FillRect(Rect(0, 0, 200, 100));
  HDC DC = C->GetHandle();
  // The brush and font selected before printing, compared after it.
  HGDIOBJ Brush = GetCurrentObject(DC, OBJ_BRUSH);
  HGDIOBJ Font = GetCurrentObject(DC, OBJ_FONT);
  SendMessageA(T->GetHandle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC), PRF_CLIENT);
  TRect Tab = T->TabRect(1);
  // Three pixels inside tab 1 must be button face.
  EXPECT_EQ(C->GetPixels(Tab.left + 3, Tab.top + 3), ColorToRGB(clBtnFace)) << "the tab is drawn";
  // (195,3) lies right of two short tabs in the strip and stays red.
  EXPECT_EQ(C->GetPixels(195, 3), ColorToRGB(clRed)) << "printing the client area erases nothing";
  EXPECT_EQ(GetCurrentObject(DC, OBJ_BRUSH), Brush);
  EXPECT_EQ(GetCurrentObject(DC, OBJ_FONT), Font);
}

// A page control that moves its display area and its tabs the way a skinned one does: after
// the class library has answered, in its own window procedure.
class TAdjustedPages : public TPageControl {
public:
  using TPageControl::TPageControl;
  // Counts calls to PaintWindow.
  int Painted = 0;

protected:
  // The base answers first, so the override replaces the library's result rather than feeding it.
  void WndProc(TMessage& Message) override {
    TPageControl::WndProc(Message);
    // On a 300x200 control this gives a display area of (10,30,290,190).
    if (Message.Msg == TCM_ADJUSTRECT && Message.LParam)
      *reinterpret_cast<RECT*>(Message.LParam) = Rect(10, 30, GetClientWidth() - 10, GetClientHeight() - 10);
    if (Message.Msg == TCM_GETITEMRECT && Message.LParam) OffsetRect(reinterpret_cast<RECT*>(Message.LParam), 5, 0);
  }
  // Counts calls without drawing anything.
  void PaintWindow(HDC) override { ++Painted; }
};

// The library must take display areas and tab rectangles from the descendant's window procedure,
// pass mouse events around the window's own selection, keep its pages when TabStop remakes the
// window, and paint through PaintWindow.
TEST_F(StdPageControl, DescendantsAdjustRectanglesAndPaintThroughTheirWindowProcedure) {
  TForm* F = Form();
  // A plain control of the same size gives the unadjusted tab rectangles to compare with.
  auto* Plain = Add<TPageControl>(F, "Plain", 0, 0, 300, 200);
  auto* P = Add<TAdjustedPages>(F, "Pages", 0, 0, 300, 200);
  std::vector<TTabSheet*> Sheets;
  // Sheets[0] and Sheets[1] go on Plain, Sheets[2] and Sheets[3] on P.
  for (TPageControl* Control : {Plain, static_cast<TPageControl*>(P)})
    for (const char* Caption : {"One", "Two"}) {
      auto* S = new TTabSheet(F);
      S->SetPageControl(Control);
      S->SetCaption(Caption);
      Sheets.push_back(S);
    }
  EXPECT_EQ(P->GetDisplayRect(), Rect(10, 30, 290, 190));
  EXPECT_EQ(Sheets[2]->GetBoundsRect(), Rect(10, 30, 290, 190)) << "the pages fill the adjusted area";
  TRect Native = Plain->TabRect(1), Moved = P->TabRect(1);
  OffsetRect(&Native, 5, 0);
  EXPECT_EQ(Moved, Native);

  // Mouse events reach the control around the window class's own selection.
  std::vector<String> Log;
  P->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
    Log.push_back("down " + std::to_string(X) + "," + std::to_string(Y) + " page " +
                  std::to_string(P->GetActivePageIndex()));
  };
  P->OnChange = [&](TObject*) { Log.push_back("change"); };
  // The point comes from Plain's unshifted tab 1.
  TPoint At = Centre(Plain->TabRect(1));
  Click(P, At);
  // OnChange is logged before OnMouseDown, and when OnMouseDown runs page 1 is already active.
  EXPECT_EQ(Log, (std::vector<String>{"change", "down " + std::to_string(At.x) + "," + std::to_string(At.y) + " page 1"}));

  // TabStop is a style of the window: the window is made again, the pages stay.
  EXPECT_FALSE(GetWindowLongA(P->GetHandle(), GWL_STYLE) & TCS_FOCUSNEVER);
  // Clearing TabStop sets TCS_FOCUSNEVER; the checks after it show the two tabs and the active
  // page are kept.
  P->SetTabStop(false);
  EXPECT_TRUE(GetWindowLongA(P->GetHandle(), GWL_STYLE) & TCS_FOCUSNEVER);
  EXPECT_EQ(SendMessageA(P->GetHandle(), TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(P->GetActivePage(), Sheets[3]);
  EXPECT_EQ(P->GetTabIndex(), 1);

  // Showing the form and pumping messages lets real painting happen, which must reach PaintWindow.
  F->Show();
  Pump();
  EXPECT_GT(P->Painted, 0) << "painting goes through PaintWindow";
}

}  // namespace
