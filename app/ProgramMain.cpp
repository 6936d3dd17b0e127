#include "app/ProgramMain.h"

#include <cstdio>

#include "app/AboutBox.h"
#include "app/HistoryWindow.h"
#include "app/MainWindow.h"
#include "app/PreviewWindow.h"
#include "app/ProgramIcon.h"
#include "app/QueueEditPanel.h"
#include "app/TitlePickerWindow.h"
#include "core/DeviceQueue.h"
#include "core/RunReport.h"
#include "core/qv_detect.h"
#include "app/ProgramUnits.h"
#include "platform/os/SessionKeeper.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/WinUser.h"

namespace {

TMainWindow* MainWindow = nullptr;
THistoryWindow* HistoryWindow = nullptr;
TForm2* PreviewWindow = nullptr;
TForm5* TitlePicker = nullptr;

// Start-up offers the preview window and the title picker: each is made on the first call that
// needs it, from what its making reads of the main window as it was at start-up.
bool Offered = false;
TPreviewStart PreviewStart;
TRect MainAtStart{};

// The title picker as the DVD scan reaches it before the picker is made: the first Open makes it
// (which puts the picker itself in the scan's reach).
class TOfferedTitlePicker final : public TDvdTitlePicker {
public:
  void Open(const std::vector<String>& Items) override
  {
    if (TForm5* Picker = ProgramTitlePicker()) Picker->Open(Items);
  }
};
TOfferedTitlePicker OfferedTitlePicker;

// The main window's parts that reach the preview window and the title picker, at the point of
// start-up where both used to be made. Until the preview window is made, the queue editor's
// "Preview" button and row loads and the device queue's picture bars make it (the window, once
// made, binds the editor to itself); the scan's picker is the offered one.
void OfferPreviewAndPicker()
{
  PreviewStart = TakePreviewStart();
  MainAtStart = MainWindow->GetBoundsRect();
  Offered = true;
  if (TQueueEditPanel* Editor = MainWindow->QueueEdit.get()) {
    // Captureless: the window's making replaces these while the first of them runs.
    Editor->Preview = [](const TPreviewRowView& View) {
      if (TForm2* Window = ProgramPreviewWindow()) Window->ShowRow(View);
    };
    Editor->skSkinSpeedButton9->OnClick = [](TObject* Sender) {
      ProgramPreviewWindow();
      PreviewButtonClick(Sender);
    };
  }
  DeviceQueueHost().PreviewWindow = []() -> TForm* { return ProgramPreviewWindow(); };
  TDetectionHost& D = DetectionHost();
  D.Picker = &OfferedTitlePicker;
  D.PlacePreviewPicture = [](int Width, int Height) {
    if (Form2) Form2->PicturePlaced(Width, Height);
  };
}

// The end: nothing is made any more, and the main window's parts no longer reach a preview
// window that was never made. Answers whether the windows were offered.
bool WithdrawPreviewAndPicker()
{
  if (!Offered) return false;
  Offered = false;
  TQueueEditPanel* Editor = MainWindow->QueueEdit.get();
  if (!PreviewWindow && Editor) {
    Editor->Preview = nullptr;
    Editor->skSkinSpeedButton9->OnClick = nullptr;
  }
  DeviceQueueHost().PreviewWindow = nullptr;
  if (DetectionHost().Picker == &OfferedTitlePicker) DetectionHost().Picker = nullptr;
  return true;
}

}  // namespace

TMainWindow* ProgramMainWindow() { return MainWindow; }
THistoryWindow* ProgramHistoryWindow() { return HistoryWindow; }

TForm2* ProgramPreviewWindow()
{
  if (!PreviewWindow && Offered) PreviewWindow = new TForm2(Application, PreviewStart);
  return PreviewWindow;
}

TForm5* ProgramTitlePicker()
{
  if (!TitlePicker && Offered) {
    TitlePicker = new TForm5(Application, MainAtStart);
    DetectionHost().Picker = TitlePicker;
  }
  return TitlePicker;
}

bool CreateProgramWindows(const std::vector<String>& Args, String& Failure)
{
  ResetRunState();
  Application->Initialize();
  Application->SetTitle("Quelvo 3");
  // The tray icon (made with the main window) shows the application's icon.
  if (Application->GetIcon()->Empty()) LoadProgramIcon(Application->GetIcon());
  TMainWindow::SetCommandLine(Args);
  // Problems met while the windows are made are told once the settings are known.
  HoldProblems();
  Application->CreateForm(MainWindow);
  Application->SetMainForm(MainWindow);
  if (MainWindow->StartFailed()) {
    ReleaseProblems();
    Failure = MainWindow->StartFailure();
    DestroyProgramWindows();
    return false;
  }
  // The history window starts the history (its grids hold it): it is made now. The others wait
  // until they are first needed.
  Application->CreateForm(HistoryWindow);
  OfferProgramAboutBox();
  OfferPreviewAndPicker();
  ReleaseProblems();
  return true;
}

void DestroyProgramWindows()
{
  const bool WasOffered = WithdrawPreviewAndPicker();
  delete TitlePicker;
  TitlePicker = nullptr;
  FreeProgramAboutBox();
  if (PreviewWindow) {
    delete PreviewWindow;
    PreviewWindow = nullptr;
  } else if (WasOffered) {
    // What destroying the window would have done to a player.
    EndPreviewPlayer();
  }
  delete HistoryWindow;
  HistoryWindow = nullptr;
  if (MainWindow && Application->GetMainForm() == MainWindow) Application->SetMainForm(nullptr);
  delete MainWindow;
  MainWindow = nullptr;
}

int ProgramMain(const std::vector<String>& Args)
{
  // The keeper of the tools' sessions is forked while the program is still small: each page the
  // program writes after that fork is copied once.
  qv::os::StartSessionKeeper();
  StartProgramUnits();
  // Without a display standard error is where a run tells what it refused and what failed.
  SetEchoToStandardError(GetDisplayBackend().Name() == "headless");
  String Failure;
  int Code = 0;
  if (!CreateProgramWindows(Args, Failure)) {
    std::fprintf(stderr, "Quelvo 3: %s\n", Failure.c_str());
    // Without a display nobody could answer a message box: standard error says it.
    if (GetDisplayBackend().Name() != "headless") ShowMessage(Failure);
    Code = ExitStartFailed;
  } else {
    Application->Run();
    // A program that ended by itself after its runs says in its exit code whether every job
    // finished (README: "Exit codes").
    Code = ProgramExitCode();
    DestroyProgramWindows();
  }
  EndProgramUnits();
  return Code;
}
