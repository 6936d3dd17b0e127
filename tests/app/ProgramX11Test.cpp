// The program on a private Xvfb, driven as a user drives it: a clip given on the command line, a
// device chosen in the brand and model boxes with the pointer and the keys (XTest), Go clicked.
// While the conversion runs the status line must follow its steps and the gauge must move (the
// window is then saved to the gallery as "program-converting.png"); at the end the
// source row reads "Done" and the output file exists. The windows are the program's own, made as
// start-up makes them; the run happens in a child process that owns the X connection. Skipped
// when Xvfb or one of the tools is missing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/AboutBox.h"
#include "app/HistoryWindow.h"
#include "app/MainWindow.h"
#include "app/ProgramMain.h"
#include "app/TobrinCpuUsage.h"
#include "app/FormSkin.h"
#include "skin/controls/SkinGauge.h"
#include "skin/foundation/SkinData.h"
#include "skin/frame/SkinMessages.h"
#include "skin/frame/SkinnedForm.h"
#include "core/SourceRow.h"
#include "platform/os/ToolLinks.h"
#include "platform/vcl/Dialogs.h"
#include "platform/display/Screenshot.h"
#include "platform/vcl/Timer.h"
#include "tests/support/X11Fixture.h"
#include "tests/support/ShellCommands.h"
#include "tests/support/TempDirTest.h"
#include "JobReport.h"
#include "ProgramHome.h"

namespace {

constexpr const char* ServerVariable = "QV_PROGRAM_X11";

void ClickCentre(TXTestInput& Input, TControl* C)
{
  const TPoint P = C->ClientToScreen(Point(C->GetWidth() / 2, C->GetHeight() / 2));
  Input.Click(P.x, P.y, 1);
}

// Clicks the combo, closes its list if the click opened it, and steps with the arrow keys to the
// item named Item.
void ChooseInCombo(TXTestInput& Input, TDisplayBackend* Display, TskSkinComboBox* Combo, const String& Item)
{
  const int Wanted = Combo->GetItems()->IndexOf(Item);
  ASSERT_GE(Wanted, 0) << Item << " is not offered";
  ClickCentre(Input, Combo);
  ASSERT_TRUE(PumpFor(Display, 3, [&] { return Combo->Focused(); })) << "the click did not focus the box";
  PumpDisplay(Display, 10);
  if (Combo->GetListBox()->GetVisible()) {
    Input.Key("Escape");
    ASSERT_TRUE(PumpFor(Display, 3, [&] { return !Combo->GetListBox()->GetVisible(); }));
  }
  for (int Step = 0; Step < 200 && Combo->GetItemIndex() != Wanted; ++Step) {
    const int Before = Combo->GetItemIndex();
    Input.Key(Before < Wanted ? "Down" : "Up");
    ASSERT_TRUE(PumpFor(Display, 3, [&] { return Combo->GetItemIndex() != Before; })) << "the key did not step";
  }
  EXPECT_EQ(Combo->GetText(), Item);
}

// The colours of the gauge on the screen near its left and its right end, halfway down.
std::pair<std::uint32_t, std::uint32_t> GaugeEnds(TDisplayBackend* Display, TMainWindow* W)
{
  std::vector<std::uint32_t> Pixels;
  int Width = 0, Height = 0;
  if (!Display->ReadPixels(GetDisplayWindow(W->GetHandle()), Pixels, Width, Height)) return {0, 0};
  RECT Outer{};
  GetWindowRect(W->GetHandle(), &Outer);
  TControl* G = W->progressbar1;
  const TPoint At = G->ClientToScreen(Point(0, G->GetHeight() / 2));
  const int X = At.x - Outer.left, Y = At.y - Outer.top;
  auto Pixel = [&](int Dx) {
    const int Px = X + Dx;
    return Px >= 0 && Px < Width && Y >= 0 && Y < Height ? Pixels[Y * Width + Px] & 0xFFFFFF : 0u;
  };
  return {Pixel(G->GetWidth() / 20), Pixel(G->GetWidth() - G->GetWidth() / 20)};
}

class TProgramX11 : public TX11Fixture {
protected:
  void SetUp() override
  {
    TTempDirTest::SetUp();
    Home = Dir + "home/";
    Clip = Dir + "media/Short \"clip\".mpg";
  }
  std::string Home, Clip;
};

TEST_F(TProgramX11, DeviceChosenWithTheMouseAndKeysConvertsWithProgressShown)
{
  const bool Child = getenv(ServerVariable) != nullptr;
  if (!Child) {
    for (const char* Tool : {"mplayer", "mencoder", "ffmpeg"})
      if (!qvtest::IsInstalled(Tool)) GTEST_SKIP() << Tool << " is not installed";
  }
  RunOnServer(ServerVariable, [&](const char*, TDisplayBackend* Display) {
    // The child makes its own home, clip and settings (the parent's temporary folder is its own).
    qvtest::UseHome(Home);
    const std::string Work = Home + ".local/share/Quelvo3/";
    std::filesystem::create_directories(Work);
    std::filesystem::create_directories(Dir + "media");
    qvtest::WritePlayerConfig(Home);
    // 90 s of clip: the encoder runs for a few seconds here, across several of the once-a-second
    // ticks that carry its progress to the gauge (a clip converted within the first second shows
    // no progress at all).
    ASSERT_EQ(0, system(("ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i "
                         "sine=frequency=440:sample_rate=44100 -t 90 -c:v mpeg2video -q:v 2 -c:a mp2 -ac 2 '" +
                         Clip + "'")
                            .c_str()));
    SetDialogHandler([](TDialogRequest&) { return mrOk; });

    TXTestInput& Input = XTest();
    String Failure;
    ASSERT_TRUE(CreateProgramWindows({Clip}, Failure)) << Failure;
    TMainWindow* W = ProgramMainWindow();
    W->SetBounds(0, 0, W->GetWidth(), W->GetHeight());
    W->Show();
    PumpDisplay(Display, 20);
    // The command line is scanned two seconds after the start.
    ASSERT_TRUE(PumpFor(Display, 20, [&] { return W->StringGrid1->GetCells(scConvert, 1) == "Yes"; }))
        << "the clip was not taken: " << W->status->GetCaption() << "\n" << W->log->GetText();

    ChooseInCombo(Input, Display, W->brand, "HD ( 720)");
    ChooseInCombo(Input, Display, W->model, "NMT XVID");
    // The output goes beside the source.
    W->videofolder->SetChecked(true);

    // Go runs the conversion inside its own message loop: a timer looks at the window while it
    // runs, as the user's eye would.
    std::set<String> Captions;
    int Gauge = 0, GaugeMax = 0;
    // Idle, the gauge is one colour from end to end.
    const auto IdleEnds = GaugeEnds(Display, W);
    EXPECT_EQ(IdleEnds.first, IdleEnds.second) << "the idle gauge shows progress";
    bool Shot = false;
    std::pair<std::uint32_t, std::uint32_t> RunEnds{0, 0};
    int ShotValue = 0;
    const String Idle = W->status->GetCaption();
    // The window's name as a task bar reads it from the server.
    TX11Probe& Probe = this->Probe();
    const std::uint64_t Xid = GetDisplayBackend().NativeId(GetDisplayWindow(W->GetHandle()));
    const std::string IdleName = Probe.Name(Xid);
    std::set<std::string> Names;
    TTimer Eye(nullptr);
    Eye.SetInterval(20);
    Eye.SetOnTimer([&](TObject*) {
      if (W->StringGrid1->GetCells(scConvert, 1) == "Done") return;
      Captions.insert(W->status->GetCaption());
      Names.insert(Probe.Name(Xid));
      Gauge = std::max(Gauge, W->progressbar1->GetValue());
      GaugeMax = W->progressbar1->GetMaxValue();
      // Once the gauge stands well inside its range, the window as the user sees it joins the
      // gallery, and its gauge must read filled at the left and empty at the right.
      const int Value = W->progressbar1->GetValue();
      if (!Shot && Value > GaugeMax / 10 && Value < GaugeMax * 9 / 10) {
        Shot = true;
        ShotValue = Value;
        W->Repaint();
        PumpDisplay(Display, 5);
        RunEnds = GaugeEnds(Display, W);
        SaveWindowPng(*Display, GetDisplayWindow(W->GetHandle()), String(QV_TEST_BIN_DIR) + "/../program-converting.png");
      }
    });
    Eye.SetEnabled(true);
    ClickCentre(Input, W->b1);
    const bool Done =
        PumpFor(Display, 100, [&] { return W->StringGrid1->GetCells(scConvert, 1) == "Done"; });
    Eye.SetEnabled(false);
    EXPECT_TRUE(Done) << "the row reads " << W->StringGrid1->GetCells(scConvert, 1) << "\n" << qvtest::JobReport(W);
    // The status line walks through the run's steps (start, crop detection positions ...).
    EXPECT_GE(Captions.size(), 3u) << "the status line did not follow the run (idle: " << Idle << ")";
    // The gauge moved while the clip was converted (its end is the clip's length in seconds).
    ASSERT_TRUE(Shot) << "the gauge never stood inside its range (highest " << Gauge << " of " << GaugeMax << ")";
    EXPECT_NE(RunEnds.first, RunEnds.second) << "the gauge at " << ShotValue << " of " << GaugeMax
                                             << " looks as it does idle";
    EXPECT_GT(Gauge, 0) << "the gauge did not move (its end: " << GaugeMax << ")" << [&] {
      std::string All;
      for (const String& C : Captions) All += C + "\n";
      return All;
    }();
    std::string All;
    for (const String& C : Captions) All += C + "\n";
    EXPECT_NE(All.find(" of "), std::string::npos) << "no progress in the status line:\n" << All;
    // The window's name carries the run's progress ("1 of 1 : 12.34% (5.67x)") for the task bar,
    // and is the window's own again after the run.
    std::string AllNames;
    for (const std::string& N : Names) AllNames += N + "\n";
    EXPECT_TRUE(std::any_of(Names.begin(), Names.end(), [](const std::string& N) {
      return N.rfind("1 of 1 : ", 0) == 0 && N.find("% (") != std::string::npos;
    })) << "the window's name showed no progress:\n" << AllNames;
    EXPECT_TRUE(PumpFor(Display, 20, [&] { return Probe.Name(Xid) == IdleName; }))
        << "after the run the window is named \"" << Probe.Name(Xid) << "\", not \"" << IdleName << "\"";
    bool Written = false;
    for (const auto& E : std::filesystem::directory_iterator(Dir + "media"))
      if (E.path().extension() == ".avi" && std::filesystem::file_size(E.path()) > 10000) Written = true;
    EXPECT_TRUE(Written) << "no output beside the clip\n" << qvtest::JobReport(W);
    DestroyProgramWindows();
    SetDialogHandler(nullptr);
  }, false);
}

// The program's windows in each built-in skin, as start-up makes them, saved to the gallery:
// the main window (its main page, its settings pages, at its smallest and maximised), a question
// in the skinned message box, the history window and the about box.
class TProgramGallery : public TProgramX11, public testing::WithParamInterface<const char*> {};

TEST_P(TProgramGallery, WindowsInTheSkin)
{
  const std::string Skin = GetParam();
  const std::string Variable = "QV_PROGRAM_GALLERY_X11_" + Skin;
  const TXvfbChild Where = RunOnServer(Variable.c_str(), [&](const char*, TDisplayBackend* Display) {
    qvtest::UseHome(Home);
    setenv("QV_SKIN", Skin.c_str(), 1);
    std::filesystem::create_directories(Home + "Videos");
    SetDialogHandler([](TDialogRequest&) { return mrOk; });
    String Failure;
    ASSERT_TRUE(CreateProgramWindows({}, Failure)) << Failure;
    TMainWindow* W = ProgramMainWindow();
    const String Base = String(QV_TEST_BIN_DIR) + "/../program-" + Skin + "-";
    auto Save = [&](TForm* F, const char* Name) {
      F->Show();
      PumpDisplay(Display, 30);
      EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(F->GetHandle()), Base + Name + ".png")) << Name;
    };
    Save(W, "main");
    // The status bar's processor gauges, each standing at a load of its own (the one-second
    // sampling stopped, so that the picture keeps them).
    W->cputimer->SetEnabled(false);
    std::vector<TskSkinGauge*> Gauges;
    for (int I = 0; I < W->skSkinStatusBar2->GetComponentCount(); ++I)
      if (auto* G = dynamic_cast<TskSkinGauge*>(W->skSkinStatusBar2->GetComponent(I))) Gauges.push_back(G);
    EXPECT_EQ(static_cast<int>(Gauges.size()), std::max(ProcessorCount() - 1, 0)) << "one gauge per processor";
    for (std::size_t I = 0; I < Gauges.size(); ++I) {
      const int Load = static_cast<int>((I * 37 + 12) % 101);
      W->updateCPU(static_cast<int>(I), Load);
      EXPECT_EQ(Gauges[I]->GetValue(), Load);
    }
    Save(W, "cpu-gauges");
    W->cputimer->SetEnabled(true);
    // The run buttons' plain panel wears the skin's face, not the system's grey.
    EXPECT_EQ(W->cbuttons->GetColor(), ProgramSkinData()->SkinColors->cbtnface);
    // Everything of the window stays on a 1024 x 768 screen.
    EXPECT_LE(W->GetWidth(), 1024);
    EXPECT_LE(W->GetHeight(), 768);
    W->skSkinSpeedButton8Click(W);
    Save(W, "settings");
    EXPECT_EQ(W->skSkinSpeedButton8->GetCaption(), "Hide settings");
    W->skSkinSpeedButton8Click(W);
    // The window at its smallest and maximised, with the run buttons shown as during a run: the
    // bottom bar with Go stays in sight, the queue takes the room.
    for (TControl* B : {W->b1, W->b2, W->b3}) B->SetVisible(true);
    const TRect Normal = W->GetBoundsRect();
    W->SetBounds(0, 0, 200, 150);
    Save(W, "smallest");
    TskSkinnedForm* Frame = GetSkinnedForm(W);
    ASSERT_NE(Frame, nullptr);
    Frame->MaximizeWindow();
    Save(W, "maximised");
    EXPECT_GT(W->StringGrid1->GetHeight(), 318) << "the maximised window's queue did not grow";
    Frame->SetSkinWindowState(wsNormal);
    W->SetBoundsRect(Normal);
    for (TControl* B : {W->b1, W->b2, W->b3}) B->SetVisible(false);
    // A question in the skinned message box ("Start over", answered No).
    SetDialogHandler(nullptr);
    bool Shot = false;
    TTimer Eye(nullptr);
    Eye.SetInterval(50);
    Eye.SetOnTimer([&](TObject*) {
      for (int I = 0; I < Screen->GetFormCount(); ++I)
        if (auto* Box = dynamic_cast<TskMessageForm*>(Screen->GetForms(I)); Box && Box->GetVisible()) {
          Eye.SetEnabled(false);
          PumpDisplay(Display, 30);
          Shot = SaveWindowPng(*Display, GetDisplayWindow(Box->GetHandle()), Base + "message.png");
          Box->SetModalResult(mrNo);
        }
    });
    Eye.SetEnabled(true);
    W->skSkinSpeedButton14Click(W);
    Eye.SetEnabled(false);
    EXPECT_TRUE(Shot) << "no skinned message box came up";
    SetDialogHandler([](TDialogRequest&) { return mrOk; });
    Save(ProgramHistoryWindow(), "history");
    ShowAboutBox();
    Save(ProgramAboutBox(), "about");
    DestroyProgramWindows();
    SetDialogHandler(nullptr);
  });
  if (Where == TXvfbChild::Parent) {
    for (const char* Name : {"main", "cpu-gauges", "settings", "smallest", "maximised", "message", "history", "about"})
      EXPECT_TRUE(std::filesystem::exists(std::string(QV_TEST_BIN_DIR) + "/../program-" + Skin + "-" + Name + ".png"))
          << Name;
  }
}

INSTANTIATE_TEST_SUITE_P(Skins, TProgramGallery, testing::Values("controls", "frame"),
                         [](const auto& Info) { return std::string(Info.param); });

}  // namespace
