// The grid scrolled through real skinned scroll bars placed beside it, as the forms place them:
// the user's presses and drags on the bar move the grid, the grid's own scrolling moves the bar.
#include "platform/rtl/MathUtils.h"
#include "skin/controls/SkinScrollBar.h"
#include "tests/skin/shell/SkinGridTestSupport.h"

namespace {

class SkinGridRealBar : public SkinGridTest {
protected:
  TskSkinScrollBar* VBar = nullptr;

  // A 200 x 150 grid of Rows rows (five fit) with a vertical bar of 19 x 150 at its right.
  void MakeScrolledGrid(int Rows)
  {
    MakeGrid(200, 150);
    VBar = new TskSkinScrollBar(Form);
    VBar->SetParent(Form);
    VBar->SetKind(sbVertical);
    VBar->SetSkinDataName("vscrollbar");
    VBar->SetBounds(200, 0, 19, 150);
    Grid->SetRowCount(Rows);
    Grid->SetVScrollBar(VBar);
    Pump();
  }
  void Press(int X, int Y)
  {
    VBar->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(X, Y));
    VBar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X, Y));
  }
  void Release(int X, int Y) { VBar->Perform(WM_LBUTTONUP, 0, MAKELPARAM(X, Y)); }
};

TEST_F(SkinGridRealBar, TheBarShowsOnlyWhenRowsAreHidden)
{
  MakeScrolledGrid(3);
  EXPECT_FALSE(VBar->GetVisible());
  Grid->SetRowCount(10);
  EXPECT_TRUE(VBar->GetVisible());
  EXPECT_EQ(127, VBar->GetMax());
}

TEST_F(SkinGridRealBar, ButtonsTrackAndThumbOfTheBarScrollTheGrid)
{
  MakeScrolledGrid(10);  // top rows 1..5
  ASSERT_TRUE(VBar->GetVisible());
  Press(9, 140);  // the increasing button at the bottom
  Release(9, 140);
  EXPECT_EQ(2, Grid->GetTopRow());
  Press(9, 5);  // the decreasing button at the top
  Release(9, 5);
  EXPECT_EQ(1, Grid->GetTopRow());
  Press(9, 120);  // the track after the thumb
  Release(9, 120);
  EXPECT_EQ(5, Grid->GetTopRow());
  EXPECT_EQ(MulDiv(4, 127, 4), VBar->GetPosition()) << "the bar follows the grid";

  VBar->LayoutItems();
  const TRect t = VBar->GetItemRect(TskSkinScrollBar::siThumb);
  const int y = (t.top + t.bottom) / 2;
  Press(9, y);
  VBar->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(9, y - 200));
  EXPECT_EQ(5, Grid->GetTopRow()) << "without thumb tracking the grid waits for the release";
  Release(9, y - 200);
  EXPECT_EQ(1, Grid->GetTopRow());
  EXPECT_EQ(1, Grid->GetRow()) << "scrolling never moves the current cell";
}

TEST_F(SkinGridRealBar, TheGridsOwnScrollingMovesTheThumb)
{
  MakeScrolledGrid(10);
  VBar->LayoutItems();
  const int top = VBar->GetItemRect(TskSkinScrollBar::siThumb).top;
  Grid->MoveTopLeft(Grid->GetLeftCol(), 5);
  EXPECT_EQ(127, VBar->GetPosition());
  VBar->LayoutItems();
  EXPECT_GT(VBar->GetItemRect(TskSkinScrollBar::siThumb).top, top);
  EXPECT_LE(VBar->GetItemRect(TskSkinScrollBar::siThumb).bottom, VBar->GetTrackRect().bottom);
}

// A wheel notch over the grid, and over its bar alike, steps the grid's current row and clicks
// (the bar has not the keyboard: it takes no step of its own); where the rows end it does
// nothing. The notches come from the display, at the pointer, as the desktop sends them.
TEST_F(SkinGridRealBar, TheWheelOverTheBarStepsTheRowAsOverTheGrid)
{
  MakeScrolledGrid(10);  // top rows 1..5
  ASSERT_TRUE(VBar->GetVisible());
  LogEvents();
  auto OnScreen = [](TControl* C) { return C->ClientToScreen(Point(C->GetWidth() / 2, C->GetHeight() / 2)); };
  const struct {
    const char* Name;
    TControl* Over;
    int Notches;  // positive: away from the user
    int Row, TopRow;
    std::vector<String> Events;
  } Steps[] = {
      {"down over the grid", Grid, -1, 2, 1, {"select 1,2", "click 2"}},
      {"down over the bar", VBar, -1, 3, 1, {"select 1,3", "click 3"}},
      {"three down over the bar", VBar, -3, 6, 2, {"select 1,4", "click 4", "select 1,5", "click 5", "select 1,6", "click 6"}},
      {"up over the bar", VBar, 1, 5, 2, {"select 1,5", "click 5"}},
      {"four up over the grid", Grid, 4, 1, 1, {"select 1,4", "click 4", "select 1,3", "click 3", "select 1,2", "click 2", "select 1,1", "click 1"}},
      {"up over the bar on the first row", VBar, 1, 1, 1, {}},
  };
  for (const auto& S : Steps) {
    Events.clear();
    const TPoint P = OnScreen(S.Over);
    Display()->InjectWheel(P.x, P.y, S.Notches);
    Pump();
    EXPECT_EQ(Grid->GetRow(), S.Row) << S.Name;
    EXPECT_EQ(Grid->GetTopRow(), S.TopRow) << S.Name;
    EXPECT_EQ(Events, S.Events) << S.Name;
    EXPECT_EQ(VBar->GetPosition(), MulDiv(Grid->GetTopRow() - 1, 127, 4)) << S.Name << ": the bar follows the grid";
  }
  Grid->SetRow(9);
  Events.clear();
  const TPoint P = OnScreen(VBar);
  Display()->InjectWheel(P.x, P.y, -2);
  Pump();
  EXPECT_EQ(Grid->GetRow(), 9) << "the last row";
  EXPECT_TRUE(Events.empty());
}

TEST_F(SkinGridRealBar, FreeingTheBarUnlinksIt)
{
  MakeScrolledGrid(10);
  delete VBar;
  VBar = nullptr;
  EXPECT_EQ(nullptr, Grid->GetVScrollBar());
  Grid->MoveTopLeft(Grid->GetLeftCol(), 3);
  EXPECT_EQ(3, Grid->GetTopRow());
}

}  // namespace
