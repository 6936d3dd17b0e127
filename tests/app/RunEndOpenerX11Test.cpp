// The end of a run with "Open video folder when done" on a private Xvfb, in each built-in skin,
// with the real tools (a clip made at test time) and an opener of the test's own that notes what
// it is given and then finds nothing to open it with: a run whose every job failed opens no
// folder; a run that finished a job opens its output folder, and the opener's complaint leaves the
// run's summary on the status line (the log has the complaint).
// Skipped when Xvfb or a tool is missing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/MainWindow.h"
#include "app/ProgramMain.h"
#include "core/SourceRow.h"
#include "core/qv_joblist.h"
#include "platform/os/Shell.h"
#include "platform/vcl/Dialogs.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/TempDirTest.h"
#include "tests/support/X11Fixture.h"
#include "TestDeviceProfile.h"
#include "ProgramHome.h"

namespace {

class TRunEndOpenerX11 : public TX11Fixture, public testing::WithParamInterface<const char*> {
protected:
  // A PATH on which the tool named is missing.
  std::string PathWithout(const std::string& Left) { return qvtest::ProgramsWithout(Dir + "bin/", Left); }
};

TEST_P(TRunEndOpenerX11, AFailedRunOpensNothingAndTheSummaryStaysAfterTheOpenersComplaint)
{
  const std::string Skin = GetParam();
  const bool Child = getenv(("QV_RUN_END_OPENER_X11_" + Skin).c_str()) != nullptr;
  if (!Child)
    for (const char* Tool : {"mplayer", "mencoder", "ffmpeg"})
      if (!qvtest::IsInstalled(Tool)) GTEST_SKIP() << Tool << " is not installed";
  const std::string Variable = "QV_RUN_END_OPENER_X11_" + Skin;
  RunOnServer(Variable.c_str(), [&](const char*, TDisplayBackend* Display) {
    const std::string Home = Dir + "home/";
    qvtest::UseHome(Home);
    setenv("QV_SKIN", Skin.c_str(), 1);
    const std::string Work = Home + ".local/share/Quelvo3/";
    const std::string Out = Dir + "out/";
    std::filesystem::create_directories(Work + "profiles");
    std::filesystem::create_directories(Out);
    WriteBytes(Work + "settings.txt", "Profile:Test\r\n");
    qvtest::WriteTestDeviceProfile(Work, Out);
    qvtest::WritePlayerConfig(Home);
    const std::string Clip = Dir + "media/Short clip.mpg";
    std::filesystem::create_directories(Dir + "media");
    ASSERT_EQ(0, system(("ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i "
                         "sine=frequency=440:sample_rate=44100 -t 2 -c:v mpeg2video -q:v 2 -c:a mp2 -ac 2 '" +
                         Clip + "'")
                            .c_str()));
    // The opener notes what it is given and finds nothing to open it with.
    const std::string Opened = Dir + "opened";
    const std::string Opener = Dir + "opener";
    WriteBytes(Opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + Opened + "'\nexit 3\n");
    chmod(Opener.c_str(), 0755);
    SetShellOpener(Opener);
    std::vector<String> Told;
    SetDialogHandler([&](TDialogRequest& R) {
      Told.push_back(R.Text);
      return mrOk;
    });
    const std::string FullPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", PathWithout("mencoder").c_str(), 1);
    TMainWindow* W = nullptr;
    TskSkinStringGrid* Jobs = nullptr;
    // The program as it starts with the clip on its command line, the clip scanned.
    auto StartProgram = [&] {
      String Failure;
      ASSERT_TRUE(CreateProgramWindows({Clip}, Failure)) << Failure;
      W = ProgramMainWindow();
      Jobs = W->convertgrid;
      W->SetBounds(0, 0, W->GetWidth(), W->GetHeight());
      W->Show();
      ASSERT_TRUE(W->skSkinCheckRadioBox4->GetChecked()) << "\"Open video folder when done\" is not ticked";
      ASSERT_TRUE(PumpFor(Display, 60, [&] { return W->StringGrid1->GetCells(scConvert, 1) == "Yes" && !BatchRunning; }))
          << "the clip was not taken: " << W->status->GetCaption();
    };
    StartProgram();
    if (HasFatalFailure()) return;
    TXTestInput& Input = XTest();
    auto Go = [&] {
      const TPoint P = W->b1->ClientToScreen(Point(W->b1->GetWidth() / 2, W->b1->GetHeight() / 2));
      Input.Click(P.x, P.y, 1);
      PumpFor(Display, 10, [&] { return GoBusy; });
      return PumpFor(Display, 180, [&] { return !GoBusy; });
    };

    // Every job fails (mencoder is missing): no folder is opened.
    ASSERT_TRUE(Go()) << W->status->GetCaption();
    PumpFor(Display, 2, [] { return false; });
    EXPECT_EQ(Jobs->GetCells(jcStatus, 1).rfind("Failed: ", 0), 0u) << Jobs->GetCells(jcStatus, 1);
    EXPECT_FALSE(std::filesystem::exists(Opened)) << "a run that made nothing opened " << ReadBytes(Opened);
    EXPECT_EQ(String(W->status->GetCaption()), "Conversions completed: 1 failed");

    // A job finishes: its folder is given to the opener, which complains; the summary stays.
    DestroyProgramWindows();
    setenv("PATH", FullPath.c_str(), 1);
    StartProgram();
    if (HasFatalFailure()) return;
    const size_t Before = W->log->GetText().size();
    ASSERT_TRUE(Go()) << W->status->GetCaption();
    EXPECT_EQ(Jobs->GetCells(jcStatus, 1).rfind("Finished", 0), 0u) << Jobs->GetCells(jcStatus, 1) << "\n"
                                                                     << W->log->GetText();
    EXPECT_TRUE(PumpFor(Display, 20, [&] { return W->log->GetText().find("cannot be opened", Before) != String::npos; }))
        << "the opener's complaint did not come:\n" << W->log->GetText().substr(Before);
    PumpFor(Display, 1, [] { return false; });
    EXPECT_NE(ReadBytes(Opened).find(Out), std::string::npos) << ReadBytes(Opened);
    EXPECT_EQ(String(W->status->GetCaption()), "Conversions completed");
    DestroyProgramWindows();
    SetDialogHandler(nullptr);
    SetShellOpener("xdg-open");
  }, false);
}

INSTANTIATE_TEST_SUITE_P(Skins, TRunEndOpenerX11, testing::Values("controls", "frame"));

}  // namespace
