// The DVD title picker on a private Xvfb under openbox, in each built-in skin, as the DVD title
// scan opens it: it wears the skin's frame (a caption naming it, the system menu, minimise,
// maximise and close), its caption drags it off the main window, and its list takes the keys at
// once: Down, Space and Return (which answers "OK") keep the second title alone. The framed picker
// joins the gallery as "app-title-picker-frame-<skin>.png". Each run happens in a child process
// that owns the X connection; skipped without Xvfb or openbox.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/DvdScan.h"
#include "core/qv_detect.h"
#include "platform/display/Screenshot.h"
#include "skin/frame/SkinFrameButtons.h"
#include "skin/frame/SkinnedForm.h"
#include "tests/app/PreviewTestSupport.h"
#include "tests/support/X11Fixture.h"

namespace {

using previewtest::TStepper;

// Whether the frame shows a caption button with the command.
bool ButtonShown(TskSkinnedForm* Frame, TskButtonCommand Command)
{
  for (TskActiveSkinObject* Obj : Frame->Objects())
    if (auto* B = dynamic_cast<TskSkinStdButtonObject*>(Obj); B && B->Command == Command) return B->Visible;
  return false;
}

class TTitlePickerX11 : public TX11FixtureOf<previewtest::TProgramHome>, public testing::WithParamInterface<const char*> {
protected:
  // The identify output of a disc with Count titles of 700 + 100 * n seconds.
  void IdentifiedTitles(int Count)
  {
    TStrings* Log = W()->dvdlog->GetLines();
    Log->Clear();
    Log->Add("ID_DVD_TITLES=" + IntToStr(Count));
    for (int N = 1; N <= Count; ++N) Log->Add("ID_DVD_TITLE_" + IntToStr(N) + "_LENGTH=" + IntToStr(600 + 100 * N) + ".000");
  }
  // The names of the queue's used rows.
  std::vector<std::string> Queued()
  {
    std::vector<std::string> Names;
    auto* G = W()->StringGrid1;
    for (int R = 1; R < G->GetRowCount(); ++R)
      if (!G->GetCells(scNumber, R).empty()) Names.push_back(G->GetCells(scName, R));
    return Names;
  }
};

TEST_P(TTitlePickerX11, ItsFrameMovesItAndItsListTakesTheKeysAtOnce)
{
  const std::string Skin = GetParam();
  RunOnManagedServer(
      "QV_TITLE_PICKER_FRAME_X11_", Skin, Dir + "wm", [&](const char*, TDisplayBackend* Display, TX11Probe& Probe) {
    TXTestInput& Input = XTest();
    StartProgram();
    TForm5* P = ProgramTitlePicker();
    ASSERT_NE(P, nullptr);
    TskSkinnedForm* Frame = GetSkinnedForm(P);
    ASSERT_NE(Frame, nullptr);
    DetectionHost().AskTitles = true;
    const std::string Disc = Dir + "DISC";
    std::filesystem::create_directories(Disc + "/VIDEO_TS");
    FakePlayer("print ID_VIDEO_FORMAT=0x10000002\nprint ID_VIDEO_WIDTH=720\nprint ID_VIDEO_HEIGHT=576\nexit 0");
    IdentifiedTitles(3);
    W()->Show();
    // The disc is scanned from the active main window, as a user scans it: a window manager
    // gives a dialog the keyboard when its owner has it.
    const std::uint64_t MainXid = GetDisplayBackend().NativeId(GetDisplayWindow(W()->GetHandle()));
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return Probe.Viewable(MainXid) && Probe.ActiveWindow() == MainXid; }))
        << "the main window did not become active";
    PumpDisplay(Display, 20);

    std::uint64_t Xid = 0;
    RECT Window{}, Client{};
    int Left = 0, Top = 0, Moved = 0;
    TPoint Grip{};
    TStepper Steps(
        {
            // The picker comes with the keyboard (the window manager made it the active window).
            [&] {
              if (!PickerOpen || !P->GetVisible()) return false;
              Xid = GetDisplayBackend().NativeId(GetDisplayWindow(P->GetHandle()));
              return Probe.Viewable(Xid) && Probe.ActiveWindow() == Xid;
            },
            // The skin's frame: a caption above the list, its buttons, the caption hit there.
            [&] {
              GetWindowRect(P->GetHandle(), &Window);
              GetClientRect(P->GetHandle(), &Client);
              EXPECT_GE((Window.bottom - Window.top) - Client.bottom, 16) << "no caption above the list";
              EXPECT_EQ(Client.right, 440);
              EXPECT_EQ(Client.bottom, 360);
              Frame->UpdateObjectStates();
              EXPECT_TRUE(ButtonShown(Frame, cmClose));
              EXPECT_TRUE(ButtonShown(Frame, cmMinimize));
              EXPECT_TRUE(ButtonShown(Frame, cmMaximize));
              EXPECT_EQ(P->GetBorderStyle(), bsSizeable);
              PumpDisplay(Display, 10);
              EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(P->GetHandle()),
                                        String(QV_TEST_BIN_DIR) + "/../app-title-picker-frame-" + Skin + ".png"));
              // A point of the caption, half-way down to the list, left of the caption's buttons.
              const TPoint ClientTop = P->ClientToScreen(Point(0, 0));
              Grip = TPoint{Window.left + 120, (Window.top + ClientTop.y) / 2};
              const LRESULT Hit = SendMessageA(P->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(Grip.x, Grip.y));
              EXPECT_EQ(Hit, HTCAPTION) << "the caption does not move the window";
              Left = P->GetLeft();
              Top = P->GetTop();
              Probe.MoveTo(Grip.x, Grip.y);
              Probe.Press(1);
              return true;
            },
            // Dragged by its caption 150 pixels right and 90 down, in steps as a hand moves.
            [&] {
              ++Moved;
              Probe.MoveTo(Grip.x + 15 * Moved, Grip.y + 9 * Moved);
              if (Moved < 10) return false;
              Probe.Release(1);
              return true;
            },
            [&] { return P->GetLeft() == Left + 150 && P->GetTop() == Top + 90; },
            // The keys act on the list at once: the second title ticked, and Return answers OK.
            [&] {
              Input.Key("Down");
              Input.Key("space");
              Input.Key("Return");
              return true;
            },
            // Answered by the keys (a picker left open is cancelled when the steps give up).
            [&] { return !PickerOpen; },
        },
        // Two minutes of ticks: a machine busy with builds is slow to show and activate the picker.
        20, 6000, [&] { P->skSkinButton3Click(P->skSkinButton3); });
    ScanDvdTitles("MYDISC", Disc, "MYDISC");
    EXPECT_TRUE(Steps.Done()) << "stopped at step " << Steps.Reached() << "; the picker stands at " << P->GetLeft()
                              << ", " << P->GetTop() << " (was " << Left << ", " << Top << ")";
    EXPECT_FALSE(PickerOpen);
    EXPECT_FALSE(P->GetVisible());
    EXPECT_EQ(Queued(), (std::vector<std::string>{"MYDISC_2"}));
    PickerOpen = false;
    ToolRunning = false;
  }, false);
}

INSTANTIATE_TEST_SUITE_P(Skins, TTitlePickerX11, testing::Values("default", "frame"),
                         [](const testing::TestParamInfo<const char*>& Info) { return std::string(Info.param); });

}  // namespace
