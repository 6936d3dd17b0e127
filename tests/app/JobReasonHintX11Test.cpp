// A failed job's whole reason as its Status cell's hint, on a private Xvfb under openbox, in each
// built-in skin: a reason of 300 characters with a path too long for any line (a memory card's
// nested folders) shows whole, in lines that stand on the screen, and stays up as long as the
// status line's hints do (a second, then 60 ms a character) before it goes. The hint and the job
// list before it join the gallery ("app-job-reason-hint-<skin>.png", "...-list-<skin>.png").
// Each run happens in a child process that owns the X connection; skipped without Xvfb or openbox.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/MainWindow.h"
#include "app/WindowParts.h"
#include "core/qv_joblist.h"
#include "platform/display/Screenshot.h"
#include "platform/vcl/HintWindow.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/support/X11Fixture.h"

namespace {

class TJobReasonHintX11 : public TX11FixtureOf<TProgramHomeTest>, public testing::WithParamInterface<const char*> {};

// The application's hint window while one is up, or null.
THintWindow* ShownHint()
{
  for (int I = 0; I < Application->GetComponentCount(); ++I)
    if (auto* H = dynamic_cast<THintWindow*>(Application->GetComponent(I)); H && H->GetVisible()) return H;
  return nullptr;
}

TEST_P(TJobReasonHintX11, AFailedJobsWholeReasonStandsOnTheScreenLongEnoughToRead)
{
  const std::string Skin = GetParam();
  RunOnManagedServer(
      "QV_JOB_REASON_HINT_X11_", Skin, Dir + "wm", [&](const char*, TDisplayBackend* Display, TX11Probe& Probe) {
    ASSERT_TRUE(Start()) << Failure;
    TMainWindow* M = W();
    M->Show();
    const std::uint64_t MainXid = GetDisplayBackend().NativeId(GetDisplayWindow(M->GetHandle()));
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] {
      int L = 0, T = 0, R = 0, B = 0;
      return Probe.Viewable(MainXid) && Probe.WmState(MainXid) == 1 && Probe.Bounds(MainXid, L, T, R, B) &&
             Rect(L, T, R, B) == M->GetBoundsRect();
    })) << "the main window did not come";

    // A job that failed writing to a card of nested folders: no space in its path.
    String Path = "/media/card/DCIM/";
    for (int I = 0; I < 16; ++I) Path += "holiday-" + std::to_string(2000 + I) + "/";
    const String Reason = "Failed: the tool ended with code 1: quelvo3 tool adapter: cannot write " + Path +
                          "Short clip.avi: No space left on device";
    ASSERT_GE(Reason.size(), 250u);
    TskSkinStringGrid* Jobs = M->convertgrid;
    Jobs->SetRowCount(2);
    Jobs->SetCells(0, 1, "1");
    Jobs->SetCells(11, 1, "Short clip.avi");
    Jobs->SetCells(jcStatus, 1, Reason);
    M->g2->BringToFront();
    M->Repaint();
    PumpDisplay(Display, 20);

    const String Gallery = String(QV_TEST_BIN_DIR) + "/../app-job-reason-hint-";
    EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(M->GetHandle()), Gallery + "list-" + Skin + ".png"));

    const TRect Cell = Jobs->CellRect(jcStatus, 1);
    const TPoint At = Jobs->ClientToScreen(Point(Cell.left + 10, (Cell.top + Cell.bottom) / 2));
    const auto Moved = std::chrono::steady_clock::now();
    Probe.MoveTo(At.x, At.y);
    THintWindow* Hint = nullptr;
    std::uint64_t HintXid = 0;
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] {
      Hint = ShownHint();
      if (!Hint || !Hint->HandleAllocated()) return false;
      HintXid = GetDisplayBackend().NativeId(GetDisplayWindow(Hint->GetHandle()));
      return Probe.Viewable(HintXid);
    })) << "no hint over the failed job's status";
    EXPECT_EQ(Hint->GetCaption(), Reason) << "the hint is not the whole reason";

    // Its lines stand on the screen: the window lies within the work area, and is taller than a
    // line (the path is wider than the screen).
    int L = 0, T = 0, R = 0, B = 0;
    ASSERT_TRUE(Probe.Bounds(HintXid, L, T, R, B));
    const TRect Work = Screen->GetWorkAreaRect();
    EXPECT_GE(L, Work.left);
    EXPECT_LE(R, Work.right) << "the hint runs off the screen: " << L << ".." << R;
    EXPECT_GE(T, Work.top);
    EXPECT_LE(B, Work.bottom);
    TBitmap Measure;
    Measure.SetSize(1, 1);
    Measure.GetCanvas()->SetFont(Hint->GetFont());
    EXPECT_GT(B - T, 2 * Measure.GetCanvas()->TextExtent("Ag").cy) << "the reason was not broken into lines";
    EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(Hint->GetHandle()), Gallery + Skin + ".png"));

    // It stays up the reading time from the pointer's coming (its timer starts later still) and
    // then goes by itself.
    const int ReadMs = HintReadingTimeMs(Reason);
    ASSERT_TRUE(PumpFor(Display, ReadMs / 1000 + 30, [&] { return !ShownHint(); }))
        << "the hint stays for good";
    const auto Up = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Moved);
    EXPECT_GE(Up.count(), ReadMs) << "the reason went before it could be read";
    DestroyProgramWindows();
  }, false);
}

INSTANTIATE_TEST_SUITE_P(Skins, TJobReasonHintX11, testing::Values("default", "frame"),
                         [](const testing::TestParamInfo<const char*>& Info) { return std::string(Info.param); });

}  // namespace
