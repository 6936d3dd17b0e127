// Go and Stop clicked as a quick user, a touch screen or a remote desktop clicks them, on a private
// Xvfb with the program's windows in process and a fake encoder that keeps the program busy with
// its progress lines, while busy processes load every core: a press and release sent straight to
// a button act on the first click, whether a motion comes right before them (nobody rested on
// the button), the pointer was warped there, or the button appeared under a resting pointer (no
// motion at all). Skipped when Xvfb is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "core/DeviceProfiles.h"
#include "core/MainForm.h"
#include "core/SourceRow.h"
#include "platform/vcl/Timer.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/support/X11Fixture.h"

namespace {

constexpr const char* ServerVariable = "QV_RUN_BUTTONS_X11";

// Processes that keep the cores busy while they live (ended by their own ids).
class TBusyCores {
public:
  explicit TBusyCores(int N)
  {
    for (int I = 0; I < N; ++I) {
      const pid_t Pid = fork();
      if (Pid == 0) {
        volatile unsigned long Spin = 0;
        for (;;) Spin = Spin + 1;
      }
      if (Pid > 0) FPids.push_back(Pid);
    }
  }
  ~TBusyCores()
  {
    for (pid_t Pid : FPids) kill(Pid, SIGKILL);
    for (pid_t Pid : FPids) waitpid(Pid, nullptr, 0);
  }

private:
  std::vector<pid_t> FPids;
};

class TRunButtonsX11 : public TX11FixtureOf<TProgramHomeTest> {
protected:
  // One device writing through the fake encoder, one source.
  void StartWithOneSource()
  {
    ASSERT_TRUE(Start()) << Failure;
    std::filesystem::remove(WorkFolder + "mencoder.exe");
    std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_faketool", WorkFolder + "mencoder.exe");
    TMainWindow* M = W();
    M->radiobutton1->SetChecked(true);          // "No cropping"
    M->skSkinCheckRadioBox4->SetChecked(false);  // "Open video folder when done"
    M->dq->SetRowCount(2);
    const std::map<int, std::string> Device = {{DeviceNameCol, "Test Player"}, {DeviceSizeCol, "480x272"},
                                               {DevicePresetCol, "xvid_mp3"},  {DevicePassesCol, "1"},
                                               {DeviceFolderCol, Dir + "out/"}, {DeviceFrameRateCol, "25"}};
    for (const auto& [C, T] : Device) M->dq->SetCells(C, 1, T);
    M->StringGrid1->SetRowCount(2);
    const std::map<int, std::string> Cells = {
        {scNumber, SourceRowNumberText(1)}, {scType, "VIDEO"}, {scName, "One"}, {scLength, "60"},
        {scVideoCodec, "mpeg4"}, {scWidth, "640"}, {scHeight, "480"}, {scFrameRate, "25.000"}, {scAspect, "0"},
        {scAudioCodec, "mp3"}, {scSourcePath, "/media/One.avi"}, {scInputArgs, "\"/media/One.avi\" "},
        {scTrimStart, "0"}, {scTrimEnd, "60"}, {scSubtitlesOn, "NO"}, {scZero32, "0"}, {scZero33, "0"},
        {scConvert, "Yes"}, {scConvertSeconds, "60"}, {scOutputName, "One"}, {scDisplayWidth, "640"},
        {scDisplayHeight, "480"}};
    for (const auto& [C, T] : Cells) M->StringGrid1->SetCells(C, 1, T);
    // Go shows, as after a scan.
    M->cbuttons->SetVisible(true);
    M->b1->SetVisible(true);
  }
  void TearDown() override
  {
    unsetenv("QV_FAKETOOL_SCRIPT");
    TProgramHomeTest::TearDown();
  }
};

TPoint Centre(TControl* C) { return C->ClientToScreen(Point(C->GetWidth() / 2, C->GetHeight() / 2)); }

// Pumps the program's messages until Done or the time is up.
bool PumpUntil(TDisplayBackend* Display, int Ms, const std::function<bool()>& Done)
{
  for (int I = 0; I < Ms / 5; ++I) {
    Application->ProcessMessages();
    Display->Flush();
    if (Done()) return true;
    usleep(5000);
  }
  return Done();
}

// A long encoder run that prints its progress many times a second.
constexpr const char* LongRun = "file $after:-o 1000;progress Pos:\\x201.0s\\x20%df\\x20Trem:\\x201min\\x201mb 1 60000 1 1";
// A run that ends by itself soon.
constexpr const char* ShortRun = "file $after:-o 1000;progress Pos:\\x201.0s\\x20%df\\x20Trem:\\x201min\\x201mb 1 2000 1 1";

// What the user's side (a thread of its own, with its own X connection) sees of the program, and
// the errands it leaves for the program's thread.
struct TShared {
  std::atomic<bool> Busy{false}, GoShown{false}, StopShown{false}, Done{false};
  std::mutex Lock;
  std::vector<std::function<void()>> Errands;
  void Errand(std::function<void()> F)
  {
    std::lock_guard<std::mutex> G(Lock);
    Errands.push_back(std::move(F));
  }
};

// How long a click may take to act, and a button to come, before the test calls it lost. On a
// machine busy with builds and conversions (a load of several times its processors) the program
// may answer seconds late; a click that acts late is not lost, so the bounds are generous: a
// lost click never acts at all. A second click within the first one's bound would land on the
// button the first one brought (Stop where Go was) and undo it.
constexpr int ClickBound = 45000;
constexpr int ButtonBound = 60000;

// Waits up to Ms for Done.
bool WaitMs(int Ms, const std::function<bool()>& Done)
{
  for (int I = 0; I < Ms / 5; ++I) {
    if (Done()) return true;
    usleep(5000);
  }
  return Done();
}

TEST_F(TRunButtonsX11, GoAndStopActOnTheFirstClickWithoutHover)
{
  RunOnServer(ServerVariable, [&](const char* Server, TDisplayBackend* Display) {
    StartWithOneSource();
    TMainWindow* M = W();
    M->SetBounds(0, 0, M->GetWidth(), M->GetHeight());
    M->Show();
    PumpUntil(Display, 500, [] { return false; });
    const TPoint GoAt = Centre(M->b1);
    const TPoint StopAt = M->cbuttons->ClientToScreen(Point(M->b3->GetLeft() + M->b3->GetWidth() / 2,
                                                              M->b3->GetTop() + M->b3->GetHeight() / 2));
    TShared Shared;
    // The program's side: a timer that runs in every message loop, the run's own included.
    auto* Mirror = new TTimer(M);
    Mirror->SetInterval(5);
    Mirror->SetOnTimer([&](TObject*) {
      Shared.Busy = GoBusy;
      Shared.GoShown = M->b1->GetVisible();
      Shared.StopShown = M->b3->GetVisible();
      std::vector<std::function<void()>> Now;
      {
        std::lock_guard<std::mutex> G(Shared.Lock);
        Now.swap(Shared.Errands);
      }
      for (auto& F : Now) F();
    });
    Mirror->SetEnabled(true);
    // Go without a click, from a timer of its own (the run is a message loop of its own).
    auto* GoTimer = new TTimer(M);
    GoTimer->SetEnabled(false);
    GoTimer->SetInterval(10);
    GoTimer->SetOnTimer([&](TObject*) {
      GoTimer->SetEnabled(false);
      M->b1->OnClick(M->b1);
    });
    // The next run's script and the source ticked again, by the program's thread. The user's
    // side waits until that is done: on a busy machine the program may take up the click before
    // its timer comes round (a timer comes only when no input waits), and Go would then find
    // nothing to convert.
    auto Prepare = [&](const char* Script) {
      auto Done = std::make_shared<std::atomic<bool>>(false);
      Shared.Errand([&, Script, Done] {
        setenv("QV_FAKETOOL_SCRIPT", Script, 1);
        M->StringGrid1->SetCells(scConvert, 1, "Yes");
        *Done = true;
      });
      return WaitMs(ButtonBound, [Done] { return Done->load(); });
    };

    // How the pointer reaches the button before the press and release.
    enum TWay { Motion, Warp, Resting };
    const char* const WayNames[] = {"a motion right before", "a warp right before",
                                    "no motion (the button came under the pointer)"};
    struct TStep {
      TWay Way;
      bool Stop;  // a click on Stop (else on Go)
    };
    const std::vector<TStep> Steps = {
        {Motion, false}, {Motion, true},  {Warp, false},    {Warp, true},   {Motion, false},
        {Resting, false}, {Motion, true}, {Resting, true}, {Motion, false}, {Warp, true},
    };
    std::vector<std::string> Lost;
    std::string Broken;
    std::thread User([&] {
      TX11Probe Pointer(Server);
      if (!Pointer.Connected()) {
        Broken = "no X connection";
        Shared.Done = true;
        return;
      }
      TBusyCores Load(static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
      for (std::size_t I = 0; I < Steps.size() && Broken.empty(); ++I) {
        const TStep& S = Steps[I];
        const std::string What = std::string(S.Stop ? "Stop" : "Go") + " after " + WayNames[S.Way] + " (step " +
                                 std::to_string(I + 1) + ")";
        const TPoint P = S.Stop ? StopAt : GoAt;
        auto Shown = [&] { return S.Stop ? Shared.StopShown.load() : Shared.GoShown.load(); };
        auto Acted = [&] { return S.Stop ? !Shared.Busy : Shared.Busy.load(); };
        if (S.Way == Resting) {
          // The pointer rests where the button will be, and the button comes without it: Go when
          // the last run (a short one) ends by itself, Stop with a run the program starts.
          if (S.Stop ? Shared.Busy.load() : !Shared.Busy) {
            Broken = What + ": the run is not where the step starts";
            break;
          }
          Pointer.MoveTo(P.x, P.y);
          usleep(300000);
          if (S.Stop) {
            if (!Prepare(LongRun)) {
              Broken = What + ": the program did not take up the next run";
              break;
            }
            Shared.Errand([&] { GoTimer->SetEnabled(true); });
          }
          if (!WaitMs(ButtonBound, [&] { return Shown() && Shared.Busy == S.Stop; })) {
            Broken = What + ": the button never came (busy " + std::to_string(Shared.Busy) + ")";
            break;
          }
          if (!S.Stop && !Prepare(LongRun)) {
            Broken = What + ": the program did not take up the next run";
            break;
          }
          usleep(300000);
        } else {
          if (!WaitMs(ButtonBound, [&] { return Shown() && Shared.Busy == S.Stop; })) {
            Broken = What + ": the button never came (busy " + std::to_string(Shared.Busy) + ")";
            break;
          }
          if (!S.Stop) {
            // The Go before a resting-pointer Go runs short, so that it ends by itself.
            const bool NextRests = I + 1 < Steps.size() && Steps[I + 1].Way == Resting && !Steps[I + 1].Stop;
            if (!Prepare(NextRests ? ShortRun : LongRun)) {
              Broken = What + ": the program did not take up the next run";
              break;
            }
          }
          // Elsewhere first, resting there, so that nothing of the button was hovered.
          Pointer.MoveTo(P.x, P.y - 300);
          usleep(200000);
          if (S.Way == Motion)
            Pointer.MoveTo(P.x, P.y);
          else
            Pointer.WarpTo(P.x, P.y);
        }
        Pointer.Click(1);
        if (!WaitMs(ClickBound, Acted)) {
          Lost.push_back(What);
          // The user clicks again: the test goes on from the state the click should have made.
          Pointer.Click(1);
          if (!WaitMs(ClickBound, Acted)) Broken = What + ": not even the second click acted";
        }
      }
      if (Shared.Busy) Shared.Errand([&] { M->b3->OnClick(M->b3); });
      Shared.Done = true;
    });
    PumpUntil(Display, 600000, [&] { return Shared.Done.load(); });
    User.join();
    EXPECT_EQ(Broken, "");
    EXPECT_TRUE(Lost.empty()) << "clicks that did nothing: " << testing::PrintToString(Lost);
    if (GoBusy) M->b3->OnClick(M->b3);
    PumpUntil(Display, 5000, [] { return !GoBusy; });
    Mirror->SetEnabled(false);
    DestroyProgramWindows();
  });
}

}  // namespace
