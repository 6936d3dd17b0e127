// The program's main window on a private Xvfb, used with the pointer, the wheel and the keys
// (XTest): a source queue of 14 rows scrolls to its last row by its bar and steps to it by the
// wheel, over the table and over its bar, and a click on a name cell leaves "#" in view (the
// window joins the gallery as "app-source-queue-scrolled.png"), and "Start minimized" minimises
// the window once it is first shown: into the stand-in without a window manager, iconic under
// openbox.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>

#include "app/HistoryWindow.h"
#include "app/QueueEditPanel.h"
#include "core/SourceRow.h"
#include "platform/display/Screenshot.h"
#include "platform/rtl/Convert.h"
#include "skin/frame/SkinnedForm.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/support/X11Fixture.h"

namespace {

TPoint CentreOf(TControl* C, const TRect& R) { return C->ClientToScreen(Point((R.left + R.right) / 2, (R.top + R.bottom) / 2)); }

// Whether the table's last row is shown whole.
bool LastRowShown(TskSkinStringGrid* G) { return G->GetTopRow() + G->GetVisibleRowCount() >= G->GetRowCount(); }

void FillRows(TskSkinStringGrid* G, int Rows)
{
  G->SetRowCount(Rows + 1);
  for (int R = 1; R <= Rows; ++R) {
    G->SetCells(0, R, IntToStr(R));
    G->SetCells(scName, R, "clip " + IntToStr(R));
    G->SetCells(scOutputName, R, "clip " + IntToStr(R));
  }
}

TControl* BarOf(TskSkinStringGrid* G)
{
  IskScrollBarLink* Link = G->GetVScrollBar();
  return Link ? dynamic_cast<TControl*>(Link->LinkComponent()) : nullptr;
}

class TProgramPartsX11 : public TX11FixtureOf<TProgramHomeTest> {};

TEST_F(TProgramPartsX11, FourteenSourcesScrollToTheLastRowByTheBarAndByTheWheel)
{
  RunOnServer("QV_PARTS_TABLES_X11", [&](const char*, TDisplayBackend* Display) {
    TXTestInput& Input = XTest();
    ASSERT_TRUE(Start()) << Failure;
    TMainWindow* M = W();
    TskSkinStringGrid* G = M->StringGrid1;
    auto* Bar = dynamic_cast<TskSkinScrollBar*>(BarOf(G));
    ASSERT_NE(Bar, nullptr) << "the source queue has no scroll bar";
    M->SetBounds(0, 0, M->GetWidth(), M->GetHeight());
    M->Show();
    PumpDisplay(Display, 20);
    EXPECT_FALSE(Bar->GetVisible()) << "two rows fit: no bar";

    FillRows(G, 14);
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return Bar->GetVisible(); })) << "14 rows and no bar";
    ASSERT_FALSE(LastRowShown(G)) << "the 14 rows fit the table: the test shows nothing";
    EXPECT_EQ(Bar->GetParent(), G->GetParent());
    EXPECT_EQ(Bar->GetLeft(), G->GetLeft() + G->GetWidth()) << "the bar stands right of the table";

    // The bar's lower button, pressed until the last row shows.
    Bar->LayoutItems();
    TRect Lower = Bar->GetItemRect(TskSkinScrollBar::siUpButton);
    if (Bar->GetItemRect(TskSkinScrollBar::siDownButton).top > Lower.top) Lower = Bar->GetItemRect(TskSkinScrollBar::siDownButton);
    const TPoint Down = CentreOf(Bar, Lower);
    for (int I = 0; I < 40 && !LastRowShown(G); ++I) {
      const int Top = G->GetTopRow();
      Input.Click(Down.x, Down.y, 1);
      for (int Wait = 0; Wait < 300 && G->GetTopRow() == Top; ++Wait) PumpDisplay(Display, 1);
    }
    EXPECT_TRUE(LastRowShown(G)) << "the bar stopped at row " << G->GetTopRow();
    // A click on a name cell selects its row and leaves "#" in view.
    const TPoint Name = CentreOf(G, G->CellRect(scOutputName, 13));
    Input.Click(Name.x, Name.y, 1);
    EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return G->GetRow() == 13; })) << G->GetRow();
    EXPECT_EQ(G->GetLeftCol(), 0) << "the click scrolled the queue sideways";
    PumpDisplay(Display, 10);
    EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(M->GetHandle()),
                              String(QV_TEST_BIN_DIR) + "/../app-source-queue-scrolled.png"));

    // Back to the top; then the wheel over the table while another control has the keyboard:
    // each notch steps the current row (and loads it into the panel), the table follows it to
    // the last row, and the keyboard stays where it was.
    G->SetRow(14);
    G->SetRow(1);
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return G->GetTopRow() == 1; })) << G->GetTopRow();
    const TPoint First = CentreOf(G, G->CellRect(scOutputName, 1));
    M->model->SetFocus();
    PumpDisplay(Display, 5);
    const HWND Keyboard = GetFocus();
    ASSERT_NE(Keyboard, nullptr);
    ASSERT_NE(Keyboard, G->GetHandle());
    auto Wheel = [&](const TPoint& At, int Button, int Until) {
      for (int I = 0; I < 40 && G->GetRow() != Until; ++I) {
        const int Row = G->GetRow();
        Input.Click(At.x, At.y, Button);
        for (int Wait = 0; Wait < 300 && G->GetRow() == Row; ++Wait) PumpDisplay(Display, 1);
      }
    };
    Wheel(First, 5, 14);
    EXPECT_EQ(G->GetRow(), 14) << "the wheel stopped";
    EXPECT_TRUE(LastRowShown(G)) << "the table did not follow the row: top row " << G->GetTopRow();
    EXPECT_EQ(M->QueueEdit->edit2->GetText(), G->GetCells(scOutputName, 14)) << "the row was not loaded";
    EXPECT_EQ(GetFocus(), Keyboard) << "the wheel took the focus";
    // The wheel over the table's bar acts as over the table: back to the first row.
    const TPoint OnBar = CentreOf(Bar, Bar->GetClientRect());
    Wheel(OnBar, 4, 1);
    EXPECT_EQ(G->GetRow(), 1) << "the wheel over the bar stopped";
    EXPECT_EQ(G->GetTopRow(), 1);
    EXPECT_EQ(GetFocus(), Keyboard) << "the wheel over the bar took the focus";

    // The job list and the history have their bars too.
    TskSkinStringGrid* History = ProgramHistoryWindow()->database;
    for (TskSkinStringGrid* T : {M->convertgrid, History}) {
      SCOPED_TRACE(T->GetName());
      ASSERT_NE(BarOf(T), nullptr);
      EXPECT_EQ(BarOf(T)->GetParent(), T->GetParent());
    }
    FillRows(History, 14);
    ProgramHistoryWindow()->Show();
    EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return BarOf(History)->GetVisible(); })) << "the history's bar";
    ProgramHistoryWindow()->Hide();
    DestroyProgramWindows();
  }, false);
}

class TStartMinimizedX11 : public TX11FixtureOf<TProgramHomeTest>, public testing::WithParamInterface<bool> {};

TEST_P(TStartMinimizedX11, TheWindowIsMinimisedOnceShown)
{
  const bool WithWm = GetParam();
  if (WithWm && !Needs({"openbox"})) return;
  RunOnServer(WithWm ? "QV_PARTS_MIN_WM_X11" : "QV_PARTS_MIN_X11", [&](const char*, TDisplayBackend* Display) {
    TX11Probe& Probe = this->Probe();
    if (WithWm) {
      ASSERT_TRUE(StartWindowManager(Dir + "wm")) << "openbox did not start";
    }
    std::filesystem::create_directories(Home + ".local/share/Quelvo3");
    WriteBytes(Home + ".local/share/Quelvo3/settings.txt", "Minimized\r\n");
    ASSERT_TRUE(Start()) << Failure;
    TMainWindow* M = W();
    ASSERT_TRUE(M->skSkinCheckRadioBox5->GetChecked());
    const int Width = M->GetWidth(), Height = M->GetHeight();
    M->Show();
    const std::uint64_t Xid = GetDisplayBackend().NativeId(GetDisplayWindow(M->GetHandle()));
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return IsIconic(M->GetHandle()) != FALSE; })) << "not minimised";
    EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return !Probe.Viewable(Xid); })) << "still on the screen";
    if (!WithWm) {
      // The stand-in at the bottom left brings the window back whole on a click.
      HWND StandIn = nullptr;
      ASSERT_TRUE(PumpDisplayUntil(Display, [&] {
        StandIn = FindWindowA("QvIconicStandIn", nullptr);
        return StandIn && IsWindowVisible(StandIn);
      })) << "nothing on the screen to bring the window back from";
      RECT Place{};
      GetWindowRect(StandIn, &Place);
      TXTestInput& Input = XTest();
      Input.Click((Place.left + Place.right) / 2, (Place.top + Place.bottom) / 2, 1);
    } else {
      // Under a window manager the window is iconic there; it comes back when restored.
      Application->Restore();
    }
    int L = 0, T = 0, R = 0, B = 0;
    EXPECT_TRUE(PumpDisplayUntil(Display, [&] {
      return !IsIconic(M->GetHandle()) && Probe.Viewable(Xid) && Probe.Bounds(Xid, L, T, R, B) && R - L == Width &&
             B - T == Height;
    })) << "came back as " << R - L << "x" << B - T << ", not " << Width << "x" << Height;
    EXPECT_GE(L, 0);
    EXPECT_GE(T, 0);
    DestroyProgramWindows();
  }, false);
}

INSTANTIATE_TEST_SUITE_P(WindowManager, TStartMinimizedX11, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& I) { return I.param ? "openbox" : "none"; });

}  // namespace
