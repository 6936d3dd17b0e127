// What the window says about a run, on a private Xvfb with the program's windows as start-up makes
// them and the real tools (clips made at test time): without mencoder on PATH the status line
// names the missing tool from the start, also after the command line's clip was scanned; after
// Go the failed job's row says why in its key words (the pointer over its status shows the whole
// reason) and the panel under the queue no longer ticks the clip for conversion; when the run has
// ended the lower area shows again the add buttons or the editing panel, whichever was in front
// before. The job list after the run joins the gallery ("program-failed-job-reason.png").
// Skipped when Xvfb or a tool is missing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/ProgramMain.h"
#include "app/QueueEditPanel.h"
#include "core/JobStatusText.h"
#include "core/SourceRow.h"
#include "core/qv_joblist.h"
#include "platform/display/Screenshot.h"
#include "platform/vcl/Dialogs.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/TempDirTest.h"
#include "tests/support/X11Fixture.h"
#include "JobReport.h"
#include "TestDeviceProfile.h"
#include "ProgramHome.h"

namespace {

constexpr const char* ServerVariable = "QV_RUN_STATUS_X11";

void ClickCentre(TXTestInput& Input, TControl* C)
{
  const TPoint P = C->ClientToScreen(Point(C->GetWidth() / 2, C->GetHeight() / 2));
  Input.Click(P.x, P.y, 1);
}

// Which of the lower area's panels of the main page the user sees (the one in front).
TControl* LowerPanelInFront(TMainWindow* W)
{
  TControl* Front = nullptr;
  for (int I = 0; I < W->p1->GetControlCount(); ++I) {
    TControl* C = W->p1->GetControl(I);
    if (C == W->addstuff || C == W->blank1 || C == W->blank2 || C == W->QueueEdit->modify) Front = C;
  }
  return Front;
}

class TRunStatusX11 : public TX11Fixture {
protected:
  // A PATH on which the tool named is missing.
  std::string PathWithout(const std::string& Left) { return qvtest::ProgramsWithout(Dir + "bin/", Left); }
};

TEST_F(TRunStatusX11, WithoutMencoderTheWindowSaysSoAndTheFailedRowSaysWhy)
{
  const bool Child = getenv(ServerVariable) != nullptr;
  if (!Child)
    for (const char* Tool : {"mplayer", "ffmpeg"})
      if (!qvtest::IsInstalled(Tool)) GTEST_SKIP() << Tool << " is not installed";
  RunOnServer(ServerVariable, [&](const char*, TDisplayBackend* Display) {
    const std::string Home = Dir + "home/";
    qvtest::UseHome(Home);
    // A saved profile of one device whose format mencoder makes.
    const std::string Work = Home + ".local/share/Quelvo3/";
    std::filesystem::create_directories(Work + "profiles");
    WriteBytes(Work + "settings.txt", "Profile:Test\r\n");
    qvtest::WriteTestDeviceProfile(Work, Dir + "out/");
    qvtest::WritePlayerConfig(Home);
    const std::string Clip = Dir + "media/Short clip.mpg";
    std::filesystem::create_directories(Dir + "media");
    ASSERT_EQ(0, system(("ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i "
                         "sine=frequency=440:sample_rate=44100 -t 3 -c:v mpeg2video -q:v 2 -c:a mp2 -ac 2 '" +
                         Clip + "'")
                            .c_str()));
    setenv("PATH", PathWithout("mencoder").c_str(), 1);
    SetDialogHandler([](TDialogRequest&) { return mrOk; });
    String Failure;
    ASSERT_TRUE(CreateProgramWindows({Clip}, Failure)) << Failure;
    TMainWindow* W = ProgramMainWindow();
    W->SetBounds(0, 0, W->GetWidth(), W->GetHeight());
    W->Show();
    PumpFor(Display, 1, [] { return false; });
    const std::string AtStart = W->status->GetCaption();
    EXPECT_NE(AtStart.find("mencoder is not installed"), std::string::npos) << AtStart;
    // The scan of the command line's clip ends with the notice still there.
    ASSERT_TRUE(PumpFor(Display, 60, [&] { return W->StringGrid1->GetCells(scConvert, 1) == "Yes" && !BatchRunning; }))
        << "the clip was not taken: " << W->status->GetCaption() << "\n" << W->log->GetText();
    PumpFor(Display, 1, [] { return false; });
    const std::string AfterScan = W->status->GetCaption();
    EXPECT_NE(AfterScan.find("mencoder is not installed"), std::string::npos) << AfterScan;
    // The add buttons or the editing panel, as the scan left them.
    TControl* const Lower = LowerPanelInFront(W);
    EXPECT_TRUE(Lower == W->addstuff || Lower == W->QueueEdit->modify) << Lower->GetName();

    TXTestInput& Input = XTest();
    ClickCentre(Input, W->b1);
    TskSkinStringGrid* Jobs = W->convertgrid;
    const bool Ended = PumpFor(Display, 120, [&] {
      return !GoBusy && Jobs->GetRowCount() >= 2 && !Jobs->GetCells(jcStatus, 1).empty() &&
             Jobs->GetCells(jcStatus, 1) != "Converting";
    });
    ASSERT_TRUE(Ended) << qvtest::JobReport(W);
    // The clip was not converted: its row reads "No", and the panel under the queue says so.
    EXPECT_EQ(W->StringGrid1->GetCells(scConvert, 1), "No");
    EXPECT_FALSE(W->QueueEdit->checkbox3->GetChecked()) << "\"Enable selection for conversion\" is still ticked";
    const std::string Row = Jobs->GetCells(jcStatus, 1);
    EXPECT_EQ(Row.rfind("Failed: mencoder is not installed", 0), 0u) << qvtest::JobReport(W);
    // The cell shows what to act on; its hint and the log the whole reason.
    EXPECT_EQ(ShownJobStatus(Row), "Failed: no mencoder") << Row;
    EXPECT_NE(W->log->GetText().find("Failed: Short clip.avi: mencoder is not installed"), std::string::npos)
        << "the log has the whole reason:\n" << W->log->GetText();
    // The cell is narrower than the reason: the pointer over it shows the whole text.
    String Hinted;
    Application->OnShowHint = [&](String& Text, bool&, THintInfo&) { Hinted = Text; };
    const TRect Cell = Jobs->CellRect(jcStatus, 1);
    const TPoint At = Jobs->ClientToScreen(Point((Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2));
    Input.Click(At.x, At.y, 1);
    EXPECT_TRUE(PumpFor(Display, 10, [&] { return Hinted == Row; })) << "hint: \"" << Hinted << "\"";
    Application->OnShowHint = nullptr;
    // The lower area shows that panel again, not the run's empty work panel.
    EXPECT_EQ(LowerPanelInFront(W), Lower) << LowerPanelInFront(W)->GetName();
    W->Repaint();
    PumpFor(Display, 1, [] { return false; });
    EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(W->GetHandle()),
                              String(QV_TEST_BIN_DIR) + "/../program-failed-job-reason.png"));
    DestroyProgramWindows();
    SetDialogHandler(nullptr);
  }, false);
}

}  // namespace
