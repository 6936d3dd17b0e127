// The program's windows that are closed and opened again (the conversion history, the preview,
// the DVD title picker) on a private Xvfb under openbox, in each built-in skin: one closed
// maximised, by its frame's close button or by the task bar's "Close", comes back maximised (its
// frame says so, it fills the work area, its caption does not drag it, its restore button
// brings back the size it had before); one closed in its normal state comes back as it was. Each
// run happens in a child process that owns the X connection; skipped without Xvfb or openbox.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/HistoryWindow.h"
#include "app/PreviewWindow.h"
#include "app/TitlePickerWindow.h"
#include "skin/frame/SkinnedForm.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/support/X11Fixture.h"

namespace {

class TWindowStatesX11 : public TX11FixtureOf<TProgramHomeTest>, public testing::WithParamInterface<const char*> {};

TEST_P(TWindowStatesX11, AWindowClosedMaximisedComesBackMaximised)
{
  const std::string Skin = GetParam();
  RunOnManagedServer(
      "QV_WINDOW_STATES_X11_", Skin, Dir + "wm", [&](const char*, TDisplayBackend* Display, TX11Probe& Probe) {
    ASSERT_TRUE(Start()) << Failure;
    W()->Show();
    PumpDisplay(Display, 10);
    const struct {
      const char* Name;
      TForm* Form;
    } Windows[] = {
        {"history", ProgramHistoryWindow()},
        {"preview", ProgramPreviewWindow()},
        {"title picker", ProgramTitlePicker()},
    };
    enum TClose { CloseButton, TaskBar };
    for (const auto& Win : Windows)
      for (TClose How : {CloseButton, TaskBar}) {
        SCOPED_TRACE(std::string(Win.Name) + (How == CloseButton ? ", closed by its close button" : ", closed by the task bar"));
        TForm* F = Win.Form;
        ASSERT_NE(F, nullptr);
        TskSkinnedForm* Frame = GetSkinnedForm(F);
        ASSERT_NE(Frame, nullptr);
        F->Show();
        const std::uint64_t Xid = GetDisplayBackend().NativeId(GetDisplayWindow(F->GetHandle()));
        // Shown where the window manager placed it (its placement reported back).
        auto Settled = [&] {
          int L = 0, T = 0, R = 0, B = 0;
          return Probe.Viewable(Xid) && Probe.WmState(Xid) == 1 && Probe.Bounds(Xid, L, T, R, B) &&
                 Rect(L, T, R, B) == F->GetBoundsRect();
        };
        ASSERT_TRUE(PumpDisplayUntil(Display, Settled));
        PumpDisplay(Display, 10);
        const TRect Normal = F->GetBoundsRect();
        Frame->SetSkinWindowState(wsMaximized);  // the frame's maximise button
        // Maximised where the screen shows it too: a late notice of the window manager's about the
        // show may first move the window back for a moment, until the answer to the maximise comes.
        PumpDisplayUntil(Display, [&] {
          int SL = 0, ST = 0, SR = 0, SB = 0;
          return F->GetWidth() > RectWidth(Normal) && Probe.Bounds(Xid, SL, ST, SR, SB) &&
                 Rect(SL, ST, SR, SB) == F->GetBoundsRect();
        });
        PumpDisplay(Display, 10);
        const TRect Maximised = F->GetBoundsRect();
        ASSERT_GT(RectWidth(Maximised), RectWidth(Normal)) << "state " << Frame->GetSkinWindowState() << " screen "
                                                           << Screen->GetWidth() << " bounds " << Maximised.left << ","
                                                           << Maximised.top << "," << Maximised.right << "," << Maximised.bottom;
        auto Close = [&] {
          if (How == TaskBar) {
            Probe.AskToClose(Xid);
          } else {
            // The close button's command, as a click on it gives it.
            SendMessageA(F->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
          }
          return PumpDisplayUntil(Display, [&] { return !F->GetVisible() && !Probe.Viewable(Xid); });
        };
        ASSERT_TRUE(Close()) << "the window did not close";
        PumpDisplay(Display, 10);
        F->Show();
        ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return Probe.Viewable(Xid) && Probe.WmState(Xid) == 1; }))
            << "the window did not come back";
        // Where the window manager puts it may come a little after it is shown on a busy machine.
        PumpDisplayUntil(Display, [&] { return F->GetBoundsRect() == Maximised; });
        PumpDisplay(Display, 20);
        EXPECT_EQ(Frame->GetSkinWindowState(), wsMaximized) << "the frame came back normal";
        EXPECT_EQ(F->GetBoundsRect(), Maximised) << "the window came back elsewhere";
        int L = 0, T = 0, R = 0, B = 0;
        ASSERT_TRUE(Probe.Bounds(Xid, L, T, R, B));
        EXPECT_EQ(Rect(L, T, R, B), Maximised) << "the screen shows it elsewhere";
        // Restore brings back the normal size it had before it was maximised.
        Frame->SetSkinWindowState(wsNormal);
        PumpDisplay(Display, 10);
        EXPECT_EQ(F->GetBoundsRect(), Normal) << "restored to another size";
        // Closed in its normal state, it comes back so.
        ASSERT_TRUE(Close()) << "the window did not close";
        F->Show();
        ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return Probe.Viewable(Xid) && Probe.WmState(Xid) == 1; }));
        PumpDisplayUntil(Display, [&] {
          int SL = 0, ST = 0, SR = 0, SB = 0;
          return F->GetBoundsRect() == Normal && Probe.Bounds(Xid, SL, ST, SR, SB) && Rect(SL, ST, SR, SB) == Normal;
        });
        PumpDisplay(Display, 10);
        EXPECT_EQ(Frame->GetSkinWindowState(), wsNormal);
        EXPECT_EQ(F->GetBoundsRect(), Normal);
        ASSERT_TRUE(Probe.Bounds(Xid, L, T, R, B));
        EXPECT_EQ(Rect(L, T, R, B), Normal) << "the screen shows it elsewhere";
        ASSERT_TRUE(Close());
      }
    DestroyProgramWindows();
  }, false);
}

// The main window closed maximised (the program ends) comes back maximised at the next start,
// filling the work area; its restore gives the size it had before it was maximised (not a
// screen-sized window). Closed in that size, it comes back in it.
TEST_P(TWindowStatesX11, TheMainWindowClosedMaximisedStartsMaximised)
{
  const std::string Skin = GetParam();
  RunOnManagedServer(
      "QV_MAIN_WINDOW_STATE_X11_", Skin, Dir + "wm", [&](const char*, TDisplayBackend* Display, TX11Probe& Probe) {
    // Shows the main window of a start and waits until the screen shows it where it stands.
    auto ShowMain = [&](std::uint64_t& Xid) {
      W()->Show();
      Xid = GetDisplayBackend().NativeId(GetDisplayWindow(W()->GetHandle()));
      return PumpDisplayUntil(Display, [&] {
        int L = 0, T = 0, R = 0, B = 0;
        return Probe.Viewable(Xid) && Probe.WmState(Xid) == 1 && Probe.Bounds(Xid, L, T, R, B) &&
               Rect(L, T, R, B) == W()->GetBoundsRect();
      });
    };
    ASSERT_TRUE(Start()) << Failure;
    std::uint64_t Xid = 0;
    ASSERT_TRUE(ShowMain(Xid)) << "the main window did not come";
    // The size it starts in; maximised by the frame's button, then the program ends.
    const TRect Normal = W()->GetBoundsRect();
    TskSkinnedForm* Frame = GetSkinnedForm(W());
    ASSERT_NE(Frame, nullptr);
    Frame->SetSkinWindowState(wsMaximized);
    PumpDisplayUntil(Display, [&] { return W()->GetWidth() > RectWidth(Normal); });
    PumpDisplay(Display, 10);
    const TRect Maximised = W()->GetBoundsRect();
    ASSERT_GT(RectWidth(Maximised), RectWidth(Normal));
    W()->ExitApp();
    DestroyProgramWindows();
    const std::string Settings = ReadBytes(Home + ".local/share/Quelvo3/settings.txt");
    EXPECT_NE(Settings.find("QV_SIZE_W:" + std::to_string(RectWidth(Normal)) + "\r\nQV_SIZE_H:" +
                            std::to_string(RectHeight(Normal)) + "\r\nQV_MAXIMIZED\r\n"),
              std::string::npos)
        << Settings;

    // The next start.
    ASSERT_TRUE(Start()) << Failure;
    ASSERT_TRUE(ShowMain(Xid)) << "the main window did not come back";
    PumpDisplay(Display, 20);
    Frame = GetSkinnedForm(W());
    ASSERT_NE(Frame, nullptr);
    EXPECT_EQ(Frame->GetSkinWindowState(), wsMaximized) << "the window came back normal";
    EXPECT_EQ(W()->GetBoundsRect(), Maximised) << "the window does not fill the work area";
    Frame->SetSkinWindowState(wsNormal);  // the frame's restore button
    PumpDisplay(Display, 10);
    EXPECT_EQ(W()->GetWidth(), RectWidth(Normal)) << "restored to another size";
    EXPECT_EQ(W()->GetHeight(), RectHeight(Normal)) << "restored to another size";
    W()->ExitApp();
    DestroyProgramWindows();

    // Closed in its normal size, it starts so.
    ASSERT_TRUE(Start()) << Failure;
    ASSERT_TRUE(ShowMain(Xid)) << "the main window did not come back";
    Frame = GetSkinnedForm(W());
    ASSERT_NE(Frame, nullptr);
    EXPECT_EQ(Frame->GetSkinWindowState(), wsNormal);
    EXPECT_EQ(W()->GetWidth(), RectWidth(Normal));
    EXPECT_EQ(W()->GetHeight(), RectHeight(Normal));
    DestroyProgramWindows();
  }, false);
}

INSTANTIATE_TEST_SUITE_P(Skins, TWindowStatesX11, testing::Values("default", "frame"),
                         [](const testing::TestParamInfo<const char*>& Info) { return std::string(Info.param); });

}  // namespace
