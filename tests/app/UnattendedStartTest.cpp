// The start of a program that may be left to itself, in process and headless: a start-up problem
// with "Convert automatically" ticked goes to the status line and the log and waits for no click;
// a missing tool is still named in the status line once start-up is over; relative names on the
// command line are made absolute before they are handed to a running copy; a hand-over is
// scanned at once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/ProgramMain.h"
#include "app/SxAppInstances.h"
#include "core/GridFiles.h"
#include "platform/rtl/StringList.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/core/RunnerTestSupport.h"

namespace {

class TUnattendedStart : public TProgramHomeTest {
protected:
  void SetUp() override
  {
    TProgramHomeTest::SetUp();
    runnertest::EnsureHeadlessDisplay();
    Work = Home + ".local/share/Quelvo3/";
    std::filesystem::create_directories(Work + "profiles");
  }
  // The saved profile "Test" with one device whose video bit rate is VideoRate.
  void Profile(const std::string& VideoRate)
  {
    std::vector<String> Cells(2 * 21);
    const char* Row[] = {"NMT XVID", "320x240", VideoRate.c_str(), "128", "xvid_mp3", "HD ( 720)", "25", "0", "0", "2", "0", "1"};
    for (int C = 0; C < 12; ++C) Cells[21 + C] = Row[C];
    Cells[21 + 12] = Dir + "out/";
    Cells[21 + 13] = "No";
    WriteBytes(Work + "profiles/Test.prf", GridTextBytes(21, 2, Cells));
  }
  std::string Work;
};

TEST_F(TUnattendedStart, AStartUpProblemWaitsForNoClickWhenConvertingAutomatically)
{
  struct {
    const char* Name;
    const char* Settings;
    bool Asked;
  } Cases[] = {
      {"ConvertAutomatically", "Profile:Test\r\nFullAuto\r\n", false},
      {"AtTheDesk", "Profile:Test\r\n", true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Profile("fast");
    WriteBytes(Work + "settings.txt", C.Settings);
    Asked.clear();
    ASSERT_TRUE(Start()) << Failure;
    EXPECT_EQ(!Asked.empty(), C.Asked) << (Asked.empty() ? String() : Asked[0]);
    EXPECT_NE(W()->log->GetText().find("holds settings that are not numbers"), std::string::npos) << W()->log->GetText();
    DestroyProgramWindows();
  }
}

TEST_F(TUnattendedStart, AMissingToolIsInTheStatusLineWhenStartUpIsOver)
{
  std::filesystem::create_directories(Dir + "emptybin");
  setenv("PATH", (Dir + "emptybin").c_str(), 1);
  ASSERT_TRUE(Start({"/media/clip.avi"})) << Failure;
  EXPECT_NE(W()->status->GetCaption().find("mencoder is not installed"), std::string::npos) << W()->status->GetCaption();
}

TEST_F(TUnattendedStart, RelativeNamesAreMadeAbsoluteBeforeTheyAreHandedOver)
{
  const auto Was = std::filesystem::current_path();
  std::filesystem::current_path(Dir);
  const bool Started = Start({"media/clip.avi", " /media/lead.avi", "../up.avi"});
  std::filesystem::current_path(Was);
  ASSERT_TRUE(Started) << Failure;
  const std::string Here = std::filesystem::path(Dir).lexically_normal().string();
  const std::string Up = std::filesystem::path(Dir).parent_path().parent_path().string() + "/up.avi";
  // What a second start hands to the running copy, and what this copy scans itself.
  EXPECT_EQ(TSxAppInstances::GetArguments(),
            (std::vector<String>{Here + "media/clip.avi", " /media/lead.avi", Up}));
  ASSERT_EQ(W()->ListBox1->GetItems()->GetCount(), 3);
  EXPECT_EQ(W()->ListBox1->GetItems()->Get(0), Here + "media/clip.avi");
}

TEST_F(TUnattendedStart, ASecondStartsFilesAreScannedAtOnce)
{
  ASSERT_TRUE(Start()) << Failure;
  W()->ScanTimer->SetEnabled(false);
  TStringList Lines;
  Lines.Add("/media/from second start.avi");
  W()->XcAppInstances1CmdLineReceived(nullptr, &Lines);
  EXPECT_TRUE(W()->ScanTimer->GetEnabled());
  ASSERT_EQ(W()->ListBox1->GetItems()->GetCount(), 1);
  EXPECT_EQ(W()->ListBox1->GetItems()->Get(0), "/media/from second start.avi");
}

}  // namespace
