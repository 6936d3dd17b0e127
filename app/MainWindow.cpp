#include "app/MainWindow.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <memory>

#include "app/FormSkin.h"
#include "skin/controls/SkinGauge.h"
#include "skin/frame/SkinMessages.h"
#include "skin/input/SkinRichEdit.h"
#include "app/ProgramMain.h"
#include "app/ProgramOpenDialog.h"
#include "platform/os/DiscWatch.h"
#include "platform/os/Drives.h"
#include "app/SelectFolderDialog.h"
#include "app/OptionPages.h"
#include "app/QueueEditPanel.h"
#include "app/TobrinCpuUsage.h"
#include "app/XcAppInstances.h"
#include "app/XcDragDrop.h"
#include "core/CropDetect.h"
#include "core/DetectionWatchdog.h"
#include "core/DeviceNumbers.h"
#include "core/DeviceQueue.h"
#include "core/DeviceTables.h"
#include "core/GridFiles.h"
#include "core/History.h"
#include "core/OptionControls.h"
#include "core/PreviewFrames.h"
#include "core/RunControl.h"
#include "core/RunReport.h"
#include "core/SavedProfiles.h"
#include "core/SkinnedQuestions.h"
#include "core/StoredFiles.h"
#include "core/qv_cmdline.h"
#include "core/qv_convert.h"
#include "core/qv_detect.h"
#include "core/qv_functions.h"
#include "core/qv_scan.h"
#include "core/qv_settings.h"
#include "platform/os/Folders.h"
#include "platform/os/Shell.h"
#include "platform/os/ShellSpawn.h"
#include "platform/os/ToolLinks.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Thread.h"
#include "platform/vcl/Dialogs.h"
#include "skin/frame/SkinnedForm.h"

namespace {

std::vector<String>& CommandLineArgs()
{
  static std::vector<String> Args;
  return Args;
}

std::function<void(const String&)>& RestartProc()
{
  static std::function<void(const String&)> Proc;
  return Proc;
}

// How often the disc watch reads the volume table (a small read while nothing changes).
constexpr Cardinal DiscWatchIntervalMs = 1000;

// Lives while the main window's disc watch runs (read and reset on the GUI thread only).
std::shared_ptr<int>& DiscWatchToken()
{
  static std::shared_ptr<int> Token;
  return Token;
}

// Alive while the window is: what the opener reports after the window has gone is dropped.
std::shared_ptr<int>& OpenerWatchToken()
{
  static std::shared_ptr<int> Token;
  return Token;
}

const char* const ExtensionFiles[3] = {"supported_vid.txt", "supported_iso.txt", "supported_wmv.txt"};

// "+" behind the first "Quelvo 3" of S.
String AddOnMark(const String& S) { return ReplaceFirst(S, "Quelvo 3", "Quelvo 3+"); }

// Set while it lives.
class TFlagHeld {
public:
  explicit TFlagHeld(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TFlagHeld() { FFlag = false; }
  TFlagHeld(const TFlagHeld&) = delete;
  TFlagHeld& operator=(const TFlagHeld&) = delete;

private:
  bool& FFlag;
};

// The box shown modally last (the one on top) comes to the front with the keyboard; minimised
// (the window manager minimises a window's boxes with it), it is restored first.
void BringModalBoxForward()
{
  for (int I = Screen->GetCustomFormCount() - 1; I >= 0; --I) {
    TCustomForm* Form = Screen->GetCustomForms(I);
    if (!Form || !(Form->GetFormState() & fsModal) || !Form->GetVisible() || !Form->HandleAllocated()) continue;
    if (IsIconic(Form->GetHandle())) ShowWindow(Form->GetHandle(), SW_RESTORE);
    SetForegroundWindow(Form->GetHandle());
    return;
  }
}

}  // namespace

void TMainWindow::SetCommandLine(std::vector<String> Args)
{
  // A relative name means the folder this copy was started in: it is made absolute here, before
  // a second start hands it to a copy that runs in another folder.
  for (String& A : Args)
    if (!Trim(A).empty() && Trim(A)[0] != '/') A = ExpandFileName(A);
  TSxAppInstances::SetArguments(Args);  // what a second start hands to the first
  CommandLineArgs() = std::move(Args);
}

void SetRestartProc(std::function<void(const String& Executable)> Proc) { RestartProc() = std::move(Proc); }

void RestartApplication()
{
  const String Exe = Application->GetExeName();
  if (RestartProc())
    RestartProc()(Exe);
  else
    qvshell::SpawnDetached({Exe}, String());
  Application->Terminate();
}

bool AskQuelvo(const String& Text) { return AskSkinned("Quelvo 3", Text, true) == mrYes; }

TMainWindow::TMainWindow(TComponent* AOwner) : TForm1(AOwner)
{
  MakeGuardAndDrop();
  MakeWindowControls();
  LayOut();
  WireHosts();
  MakeEditingAndOptions();
  OnShow = [this](TObject* Sender) { FormShow(Sender); };
  OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
  OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
  FormCreate(this);
}

TMainWindow::~TMainWindow()
{
  StopDiscWatch();
  SetShellOpenerFailureProc(nullptr);
  OpenerWatchToken().reset();
  SetSettingsMessageProc(nullptr);
  DetectionHost() = TDetectionHost();
  ScanHost() = TScanHost();
  DeviceQueueHost() = TDeviceQueueHost();
  RunHooks = TRunHooks();
}

// While the window loads: the guard (a second start hands its arguments over and ends here)
// and the drop component, whose target is this window.
void TMainWindow::MakeGuardAndDrop()
{
  try {
    XcAppInstances1 = new TXcAppInstances(this);
    XcAppInstances1->SetName("XcAppInstances1");
    XcAppInstances1->OnCmdLineReceived = [this](TObject* Sender, TStrings* CmdLine) {
      XcAppInstances1CmdLineReceived(Sender, CmdLine);
    };
    XcAppInstances1->BeginLoad();
    XcAppInstances1->EndLoad();
  } catch (const Exception& E) {
    // Without the shared list this copy runs on its own; the start says so.
    FGuardFailure = "Other starts of Quelvo 3 cannot reach this one: " + E.Message();
  }
  XcDragDrop1 = new TXcDragDrop(this);
  XcDragDrop1->SetName("XcDragDrop1");
  XcDragDrop1->OnDrop = [this](TObject* Sender, const TPoint& Position, TStrings* Paths) {
    XcDragDrop1Drop(Sender, Position, Paths);
  };
  XcDragDrop1->BeginLoad();
  XcDragDrop1->SetDropTarget(this);
  XcDragDrop1->SetAcceptDrag(true);
  XcDragDrop1->EndLoad();
}

void TMainWindow::XcAppInstances1CmdLineReceived(TObject*, TStrings* CmdLine)
{
  for (int I = 0; I < CmdLine->GetCount(); ++I) ListBox1->GetItems()->Add(CmdLine->Get(I));
  ScanTimer->SetEnabled(true);
}

void TMainWindow::XcDragDrop1Drop(TObject*, const TPoint&, TStrings* Paths)
{
  std::vector<String> Names;
  for (int I = 0; I < Paths->GetCount(); ++I) Names.push_back(Paths->Get(I));
  DropFiles(Names);
}

// One gauge per processor, right-aligned on the status bar, then the "CPU:" panel left of them.
void TMainWindow::MakeCpuGauges()
{
  int Count = 1;
  bool Counters = true;
  try {
    Count = ProcessorCount();
  } catch (const Exception& E) {
    // No counters: no gauges, and the start goes on.
    Note("The processor load cannot be shown: " + E.Message());
    Counters = false;
  }
  // "CPU:" and then the gauges in the order of their processors, at the bar's right end: the
  // right-aligned controls keep their order from left to right.
  skSkinStatusPanel1->SetLeft(0);
  skSkinStatusPanel1->SetAlign(alRight);
  // The bar aligns its controls once, when every gauge is in; their places left of each other
  // give the same order as aligning after each one.
  skSkinStatusBar2->DisableAlign();
  for (int I = 0; I < Count - 1; ++I) {
    auto* Gauge = new TskSkinGauge(skSkinStatusBar2);
    Gauge->SetName("cpu_" + IntToStr(I));
    Gauge->SetTag(I);
    Gauge->SetParent(skSkinStatusBar2);
    Gauge->SetLeft(skSkinStatusBar2->GetWidth() + I * 60);
    Gauge->SetAlign(alRight);
    Gauge->SetWidth(50);
    Gauge->SetSkinData(ProgramSkinData());
    Gauge->SetShowPercent(true);
  }
  skSkinStatusBar2->EnableAlign();
  cputimer->SetOnTimer([this](TObject* Sender) { cputimerTimer(Sender); });
  cputimer->SetEnabled(Counters);
  corecount->SetValue(Count > 2 ? Count - 1 : 1);  // the spin edit's minimum is 1
}

void TMainWindow::cputimerTimer(TObject*)
{
  try {
    SampleProcessorCounters();
    const int Count = ProcessorCount();
    for (int I = 0; I <= Count - 2; ++I) updateCPU(I, static_cast<int>(std::nearbyint(ProcessorLoad(I) * 100.0)));
  } catch (const Exception& E) {
    // The counters went away: the gauges stay as they are and the tick stops, said once.
    cputimer->SetEnabled(false);
    status->SetCaption("The processor load is no longer shown: " + E.Message());
  }
}

void TMainWindow::updateCPU(int Index, int Percent)
{
  const String Name = "cpu_" + IntToStr(Index);
  for (int I = 0; I < skSkinStatusBar2->GetComponentCount(); ++I) {
    TComponent* C = skSkinStatusBar2->GetComponent(I);
    if (C->GetName() == Name)
      if (auto* Gauge = dynamic_cast<TskSkinGauge*>(C)) Gauge->SetValue(Percent);
  }
}

void TMainWindow::Note(const String& Text)
{
  FStartNotes.push_back(Text);
  status->SetCaption(Text);
  log->GetLines()->Add(Text);
  std::fprintf(stderr, "Quelvo 3: %s\n", Text.c_str());
}

void TMainWindow::WireHosts()
{
  TXcCreateProcess* Runner = XcCreateProcess1;
  Runner->GetStartupInfo()->ShowWindow = swHide;
  Runner->GetStartupInfo()->DefaultWindowState = false;
  Runner->SetConsoleOptions({coOwnerData, coRedirect});

  RunHooks = TRunHooks();
  InstallRunControl();
  RunHooks.ShowStatus = [this](const String& Text) { status->SetCaption(Text); };
  // The desktop's task bar and window lists show the main window's name, not the application's
  // title: the window carries the run's progress too.
  RunHooks.ShowAppTitle = [this](const String& Title) {
    Application->SetTitle(Title);
    skTrayIcon1->SetHint(Title);
    SetCaption(Title);
  };
  RunHooks.ShowButtons = [this](bool Go, bool Skip, bool Stop) {
    cbuttons->SetVisible(true);
    b1->SetVisible(Go);
    b2->SetVisible(Skip);
    b3->SetVisible(Stop);
  };
  RunHooks.MessageBox = [](const String& Text) { AskSkinned("Quelvo 3", Text, false); };
  RunHooks.ShellOpen = [](const String& File, const String& Verb) {
    // Without a display there is no desktop to show the output folder on.
    if (SameText(Verb, "explore") && GetDisplayBackend().Name() == "headless") return;
    OpenInShell(File, Verb);
  };
  // The opener ends on its own: when nothing could open what it was given, the user is told as
  // when there is no opener at all (on the GUI thread, once the opener has ended).
  OpenerWatchToken() = std::make_shared<int>(0);
  SetShellOpenerFailureProc([Alive = std::weak_ptr<int>(OpenerWatchToken())](const String& Target, int Code) {
    TThread::ForceQueue(nullptr, [Alive, Target, Code] {
      if (!Alive.expired()) ReportOpenerProblem(OpenerFailedText(Target, Code));
    });
  });
  // After "Windows Media Encoder 9 not found": the page on Windows Media on this system (a run
  // left to itself opens nothing).
  RunHooks.ShowWmvInfo = [] {
    if (!RunsUnattended()) OpenUrlInBrowser(ProgramFolder + "wme.html");
  };
  RunHooks.AddToHistory = [](int Row) { Add2FileList(Row); };
  RunHooks.MakeOutputThumbnail = [](int Row) { MakeOutputThumbnail(Row); };
  RunHooks.AutoDetectCrop = [](int Row) { AutoDetectCrop(Row); };
  RunHooks.IdentifyLine = [](const String& Line) { ParseToolOutputLine(Line); };
  RunHooks.ScanTimerTick = [] { ScanTimerTimer(); };
  RunHooks.EndApplication = [this] { Close(); };
  RunHooks.PowerOff = [] { ShutdownWindows("poweroff"); };
  RunHooks.RunPanels = [this](bool Running, bool KeepJobs) {
    Panel18->SetVisible(!Running);
    b4->SetVisible(true);
    if (Running) {
      FLowerPanel = FrontLowerPanel();
      blank1->BringToFront();
      blank2->BringToFront();
      g2->BringToFront();
    } else {
      // The work panels give the lower area back to the add buttons or the editing panel,
      // whichever the user had in front when the run began.
      (FLowerPanel ? FLowerPanel : addstuff)->BringToFront();
      (KeepJobs ? g2 : g1)->BringToFront();
    }
  };

  FWatchdog = std::make_unique<TTimerDetectionWatchdog>(detecttimer1, Runner,
                                                        [](const String& Line) { AppendLog(Line); });
  TDetectionHost& D = DetectionHost();
  D = TDetectionHost();
  D.Runner = Runner;
  D.Watchdog = FWatchdog.get();
  D.ShowStatus = [](const String& Text) { SetStatus(Text); };
  D.ShowCaption = [this](const String& Text) { SetCaption(Text); };
  D.ShowCommandLine = [this](const String& Text) { Edit1->SetText(Text); };

  TScanHost& S = ScanHost();
  S = TScanHost();
  S.DestinationFolder = [this] { return xcedit2->GetCaption(); };
  if (!FFolderDialog) FFolderDialog = std::make_unique<TSkinnedFolderDialog>();
  S.FolderDialog = FFolderDialog.get();
  S.ShowHistoryPanel = [this](bool Visible) { history->SetVisible(Visible); };
  S.Go = [this] { b1->OnClick(b1); };
  S.ScanPanels = [this](bool Scanning) {
    Panel18->SetVisible(!Scanning);
    if (Scanning) {
      blank1->BringToFront();
    } else {
      g1->BringToFront();
      addstuff->BringToFront();
      cbuttons->SetVisible(true);
      b1->SetVisible(true);
    }
  };
  S.BringToFront = [this](bool Force) {
    if (Force)
      ForceForegroundWindow(GetHandle());
    else
      BringToFront();
  };
  S.Sleep = [](Cardinal Ms) { Sleep(Ms); };
  if (!FFilesDialog)
    FFilesDialog = std::make_unique<TProgramOpenDialog>();
  S.FilesDialog = FFilesDialog.get();
  // The drive combo box, repainted, then walked item by item, reading Drive after each step.
  // When the drives changed since it was built (a disc or stick came or went) it is rebuilt.
  S.DriveLetters = [this] {
    TskSkinDriveComboBox* combo = skSkinshellDriveComboBox1;
    // A box whose window is made now builds its list right then: no second build for it.
    // (The drives are read first, so a change while it builds still shows on the next call.)
    const bool fresh = !combo->HandleAllocated();
    const DWORD mask = GetLogicalDrives();
    combo->HandleNeeded();
    if (fresh) {
      FDriveMask = mask;
    } else if (mask != FDriveMask) {
      FDriveMask = mask;
      SendMessage(combo->GetHandle(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    }
    combo->Refresh();
    combo->Update();
    std::vector<char> letters;
    for (int i = 0; i < combo->GetItems()->GetCount(); ++i) {
      combo->SetItemIndex(i);
      const char d = combo->GetDrive();
      if (d)
        letters.push_back(static_cast<char>(d >= 'a' && d <= 'z' ? d - 32 : d));
    }
    return letters;
  };

  TDeviceQueueHost& Q = DeviceQueueHost();
  Q = TDeviceQueueHost();
  Q.ShowMainPage = [this] {
    skSkinSpeedButton8->SetCaption("Global settings");
    Panel13->SetVisible(false);
    p1->SetVisible(true);
    p1->BringToFront();
  };
  Q.ShowSourceQueue = [this] { g1->BringToFront(); };
  Q.ShowJobList = [this] { g2->BringToFront(); };
  Q.AskYes = [](const String& Text) { return AskQuelvo(Text); };
  Q.Report = [](const String& Text) {
    SetStatus(Text);
    AppendLog(Text);
  };
  Q.Withdraw = [](const String& Text) {
    if (StatusText == Text) SetStatus("");
  };

  ScanTimer->SetOnTimer([](TObject*) { ScanTimerTimer(); });
  MonitorTimer->SetOnTimer([](TObject*) { MonitorTimerTimer(); });
  b1->OnClick = [this](TObject*) {
    ApplyOptionControls();
    GoClick();
    // A close asked for during the run comes now that the run has ended.
    if (FCloseAfterRun && !GoBusy && !Converting) {
      FCloseAfterRun = false;
      Close();
    }
  };
  b2->OnClick = [](TObject*) { SkipClick(); };
  b3->OnClick = [](TObject*) { StopClick(); };
  b4->OnClick = [this](TObject*) { g2->BringToFront(); };
  skip2->OnClick = [](TObject*) { Skip2Click(); };
  status->OnClick = [this](TObject*) { g2->BringToFront(); };
  prioritybox1->OnChange = [](TObject*) { PriorityChange(); };
  savestatus->OnClick = [this](TObject* Sender) {
    // Every click, ticking or unticking, saves the job list; reading the settings ticks the box,
    // and then the saved job list must stay for the restore.
    if (!SettingsLoadRunning()) SavestatusClick(Sender);
  };
  skSkinSpeedButton1->OnClick = [](TObject*) { AddFilesClick(); };
  skSkinSpeedButton2->OnClick = [](TObject*) { AddFolderClick(); };
  skSkinSpeedButton6->OnClick = [](TObject*) { bscanClick(); };
  skSkinSpeedButton13->OnClick = [](TObject*) { AddAllSkippedClick(); };
  skSkinSpeedButton17->OnClick = [](TObject*) { AddSelectedSkippedClick(); };
  skSkinSpeedButton8->OnClick = [this](TObject* Sender) { skSkinSpeedButton8Click(Sender); };
  skSkinSpeedButton11->OnClick = [this](TObject* Sender) { skSkinSpeedButton11Click(Sender); };
  skSkinSpeedButton14->OnClick = [this](TObject* Sender) { skSkinSpeedButton14Click(Sender); };
  speedbutton2->OnClick = [](TObject*) {
    if (Form3) Form3->Show();
  };
  skSkinSpeedButton23->OnClick = [this](TObject*) {
    skSkinLabel2->SetCaption("");
    ApplyOptionControls();
  };
  skSkinSpeedButton24->OnClick = [this](TObject*) {
    skSkinLabel3->SetCaption("");
    ApplyOptionControls();
  };
  LinkOptionControls();
  SetSettingsMessageProc([this](const String& Text) { Note(Text); });
}

void TMainWindow::MakeEditingAndOptions()
{
  QueueEdit = std::make_unique<TQueueEditPanel>(
      this, p1, TRect{0, addstuff->GetTop(), p1->GetWidth(), addstuff->GetTop() + addstuff->GetHeight()});
  Options = std::make_unique<TOptionPages>(this, QueueEdit.get());
  MainMenu1 = Options->MainMenu1;
  TQueueEditPanel* Q = QueueEdit.get();
  DeviceQueueHost().SetFilesize = [Q] { Q->SetFilesize(); };
  // After a scan the size column and the panel follow the queue.
  ScanHost().ScanPanels = [Q, Panels = ScanHost().ScanPanels](bool Scanning) {
    if (Panels) Panels(Scanning);
    if (!Scanning) {
      Q->SetFilesize();
      Q->StringGridClick(nullptr);
    }
  };
  OnResize = [Q](TObject* Sender) { Q->FormResize(Sender); };
  RunHooks.SourceMarked = [Q](int Row) { Q->ConvertMarkChanged(Row); };
  // A table narrows when its scroll bar shows beside it (and widens when it goes): the name
  // columns follow, so that no column is cut off and a click never scrolls a table sideways.
  for (TskSkinStringGrid* T : {StringGrid1, convertgrid}) T->OnResize = [Q](TObject* Sender) { Q->FormResize(Sender); };
  Q->grids();
  Q->FormResize(this);
  SkinForm(this);
  // Close, minimise and maximise, no roll-up button; the program's icon in the caption. Centred
  // on its monitor by its first show, or, first shown maximised (closed so), by its first restore.
  if (TskSkinnedForm* Frame = GetSkinnedForm(this)) {
    Frame->SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    Frame->SetShowIcon(true);
    Frame->PositionInMonitor = sppScreenCenter;
  }
  FollowWindowSize();
  // The skinned message box of the program's questions and notices: frame and controls in the
  // window's skin, the message in Arial 14 bold, the buttons in Arial 14.
  skSkinMessage1 = new TskSkinMessage(this);
  skSkinMessage1->SetName("skSkinMessage1");
  skSkinMessage1->SetSkinData(ProgramSkinData());
  skSkinMessage1->SetCtrlSkinData(ProgramSkinData());
  TFont Font;
  Font.SetName("Arial");
  Font.SetHeight(14);
  skSkinMessage1->SetDefaultButtonFont(&Font);
  Font.SetStyle(fsBold);
  skSkinMessage1->SetDefaultFont(&Font);
  LinkOptionControls();
  // The frame minimises the window into the tray icon and brings it back from there: a click or
  // a double click on the icon, or "Restore" in the icon's menu.
  if (TskSkinnedForm* Frame = GetSkinnedForm(this)) {
    Frame->SetTrayIcon(skTrayIcon1);
    skTrayIcon1->OnClick = [Frame](TObject*) { Frame->RestoreFromTray(); };
  }
}

// A file too large to be one of ours is not read and stays as it is (the exit does not write
// over it); one that cannot be read stays as well; a damaged one goes aside under a name of its
// own, and the exit may write a sound one in its place.
template <class TGrid>
void TMainWindow::LoadSaved(TGrid* Grid, const String& File, bool Stream)
{
  String Why;
  if (StoredFileTooLarge(File, MaxGridFileBytes, Why)) {
    LeaveStoredFile(File, Why);
    Note("The file \"" + File + "\" was not loaded (" + Why + "); it is left as it is and not written over at exit.");
    return;
  }
  const TGridLoadResult R = Stream ? LoadGridStream(Grid, File) : LoadGridText(Grid, File);
  if (R.Status == glUnreadable) {
    LeaveStoredFile(File, R.Message);
    Note(R.Message + " It is not written over at exit.");
  }
  if (R.Status != glDamaged) return;
  const String Aside = KeepStoredFileAside(File, Why);
  if (Aside.empty()) LeaveStoredFile(File, Why);
  Note(R.Message + (Aside.empty() ? " It could not be kept aside (" + Why + "), so it is not written over at exit."
                                  : " It was kept as \"" + Aside + "\"."));
}

// Loads one stored file: whatever the load raises, the file goes aside under a name of its own,
// the start says which, and it goes on.
void TMainWindow::LoadStored(const String& File, const std::function<void()>& Load)
{
  try {
    Load();
  } catch (const std::exception& E) {
    String Why;
    if (!FileExists(File)) {
      Note("\"" + File + "\" could not be loaded (" + E.what() + ").");
      return;
    }
    const String Kept = KeepStoredFileAside(File, Why);
    Note("\"" + File + "\" could not be loaded (" + E.what() + "). " +
         (Kept.empty() ? "It could not be set aside (" + Why + ")." : "It was set aside as \"" + Kept + "\"."));
  }
}

// Saves a table at exit, unless its file was left as it was at start-up.
template <class TGrid>
void TMainWindow::SaveKept(TGrid* Grid, const String& File, bool Stream, const String& What)
{
  String Why;
  if (!StoredFileWritable(File, &Why))
    Note(What + " was not saved: \"" + File + "\" was not read at start-up (" + Why + "), so it is left as it is.");
  else if (!(Stream ? SaveGridStream(Grid, File, &Why) : SaveGridText(Grid, File, &Why)))
    Note(What + " was not saved: " + Why);
}

TControl* TMainWindow::FrontLowerPanel()
{
  TControl* Front = addstuff;
  const TControl* Editing = QueueEdit ? QueueEdit->modify : nullptr;
  for (int I = 0; I < p1->GetControlCount(); ++I)
    if (p1->GetControl(I) == addstuff || p1->GetControl(I) == Editing) Front = p1->GetControl(I);
  return Front;
}

// Provided: what the provisioning just found (it looked for the same tools on PATH, and saw
// which names lead to a tool); what it did not see is looked at here.
void TMainWindow::CheckTools(const qv::os::TToolLinkResult& Provided)
{
  auto InWorkFolder = [&](const char* Name) {
    return std::find(Provided.Runnable.begin(), Provided.Runnable.end(), Name) != Provided.Runnable.end() ||
           qv::os::IsExecutableFile(WorkFolder + Name);
  };
  auto OnPath = [&](const char* Tool) {
    const auto It = Provided.Programs.find(Tool);
    return It != Provided.Programs.end() ? !It->second.empty() : !qv::os::FindProgramOnSystemPath(Tool).empty();
  };
  for (const auto& [Name, Tool] : {std::pair<const char*, const char*>{"mplayer.exe", "mplayer"},
                                   {"mencoder.exe", "mencoder"},
                                   {"ffmpeg.exe", "ffmpeg"}})
    // The encoder names link to the tool adapter, which runs the system's tools: the tool itself
    // must be on PATH as well.
    if (!InWorkFolder(Name) || !OnPath(Tool)) {
      const String Text = String(Tool) + " is not installed: jobs that need it fail until it is (Debian package \"" + Tool + "\").";
      Note(Text);
      FMissingTools += (FMissingTools.empty() ? "" : " ") + Text;
    }
  // The notice stays on the status line: a scan puts it back when it ends.
  ScanHost().IdleStatus = FMissingTools;
}

void TMainWindow::FormCreate(TObject*)
{
  ForgetLeftStoredFiles();  // what an earlier window of this process left is its own business
  // 1-2
  WindowTitle = "Quelvo 3";
  BuildTag = "Build 3.83.1";
  ProgramFolder = ExtractFilePath(Application->GetExeName());
  GoBusy = false;
  xcedit2->SetCaption("");
  // 3: the CPU gauges and the processor count; the monitor interval follows.
  MakeCpuGauges();
  monitorvalueChange(this);
  if (!FGuardFailure.empty()) Note(FGuardFailure);
  // 4-6
  DisplaySpecialFolders();
  radiobutton2->SetChecked(true);
  log->SetVisible(false);
  SetDoubleBuffered(true);
  NoDeviceSubfolder = SettingsSaveDisabled = Converting = false;
  // 7
  Panel13->SetVisible(false);
  p1->BringToFront();
  blank1->BringToFront();
  blank2->BringToFront();
  b1->SetVisible(false);
  b2->SetVisible(false);
  b3->SetVisible(false);
  b4->SetVisible(false);  // shown when a saved job list comes back
  // 8-10
  monitorvalue->SetValue(static_cast<double>(MonitorTimer->GetInterval() / 60000));
  monitorvalueChange(this);
  TivoMak.clear();
  SetPosition(poScreenCenter);
  playlist->Clear();
  // 11-14
  VersionCaption = WindowTitle + " " + BuildTag;
  timerstatusx->SetCaption(BuildTag);
  skSkinStdLabel54->SetCaption(WindowTitle + " " + BuildTag);
  ToolRunning = PlaybackMode = BatchRunning = Converting = false;
  MinTitleSeconds = 600;
  // 15-16: the work folder. Without it nothing can be kept: the start ends here.
  WorkFolder = AppDataFolder() + "Quelvo3/";
  // What is missing is made (at nearly every start nothing is), then what was missing is
  // looked at again.
  const char* const WorkParts[] = {"", "codecs", "mplayer", "profiles", "temp"};
  bool Missing[std::size(WorkParts)] = {};
  for (std::size_t I = 0; I < std::size(WorkParts); ++I)
    if ((Missing[I] = !DirectoryExists(WorkFolder + WorkParts[I]))) CreateDir(WorkFolder + WorkParts[I]);
  for (std::size_t I = 0; I < std::size(WorkParts); ++I)
    if (const char* Sub = WorkParts[I]; Missing[I] && !DirectoryExists(WorkFolder + Sub)) {
      FStartFailed = true;
      FStartFailure = "The work folder \"" + WorkFolder + Sub +
                      "\" could not be made. Quelvo 3 keeps its tools, settings and queues there; "
                      "make its parent folder writable and start again.";
      return;
    }
  XcCreateProcess1->SetCurrentDirectory(WorkFolder);
  // What a run that was killed left in the folders it converted into goes now.
  SweepLeftoversOfEndedRuns();
  // A stored name that leads to a device, a FIFO or a socket is not one of our files: it is not
  // opened now and not replaced at exit (the core's loaders say so for their own files).
  for (const String& Name :
       {String(ExtensionFiles[0]), String(ExtensionFiles[1]), String(ExtensionFiles[2]), String("laststatus.state"),
        String("laststate_queue.state"), String("laststate_devices.state"), String("profiles/lastprofile.prf")}) {
    String Why;
    if (LeaveSpecialStoredFile(WorkFolder + Name, Why))
      Note("\"" + WorkFolder + Name + "\" was not read (" + Why + "); it is left as it is and not written over at exit.");
  }
  // 17-18
  TListBox* Lists[3] = {subVid, subISO, subWMV};
  for (int I = 0; I < 3; ++I) {
    const String File = WorkFolder + ExtensionFiles[I];
    if (!FileExists(File)) continue;
    String Why;
    if (StoredFileTooLarge(File, MaxExtensionListBytes, Why)) {
      LeaveStoredFile(File, Why);
      Note("The extension list \"" + File + "\" was not read (" + Why + "); it is left as it is.");
      continue;
    }
    try {
      Lists[I]->GetItems()->LoadFromFile(File);
    } catch (const Exception& E) {
      LeaveStoredFile(File, E.Message());
      Note("The extension list \"" + File + "\" could not be read: " + E.Message());
    }
  }
  OpenDialogFilter = AddFilesFilter(subVid->GetItems(), subISO->GetItems());
  // 19-20: the tools in the work folder, then the add-on builds.
  // The tools are links to the installed programs: providing them never writes into a tool
  // (a link is replaced in one step, a file the user put there is left alone), so a tool that
  // another copy or program runs meanwhile is never disturbed, and nobody's use of it needs to
  // be looked for first.
  qv::os::TToolLinkResult Provided;
  ExtractPlay(WorkFolder, Provided);
  CheckTools(Provided);
  const struct {
    const char* Source;
    const char* Target;
    bool* Flag;
  } AddOns[] = {{"mencoder.exe", "mencoder2.exe", &HastekitPresent},
                {"mplayer.exe", "mplayer2.exe", &PreviewFixPresent},
                {"ffmpeg.exe", "ffmpeg2.exe", &FfmpegAddonPresent},
                {"wvc1dmod.dll", "codecs/wvc1dmod.dll", nullptr},
                {"drv43260.dll", "codecs/drv43260.dll", nullptr},
                {"pncrt.dll", "codecs/pncrt.dll", nullptr}};
  for (const auto& A : AddOns) {
    const bool Present = FileExists(ProgramFolder + A.Source);
    if (A.Flag) *A.Flag = Present;
    if (Present && !FileExists(WorkFolder + A.Target)) CopyToolExecutable(ProgramFolder + A.Source, WorkFolder + A.Target);
  }
  // 21-23
  skTrayIcon1->SetHint(WindowTitle);
  Application->SetTitle(WindowTitle);
  WindowTitle = "Brannick | " + WindowTitle;
  SetCaption(WindowTitle);
  LoadCodecTable();
  ProgramFolder = ExtractFilePath(Application->GetExeName());
  // 24, 26: the destination folder.
  String Destination = IncludeTrailingPathDelimiter(MyVideosFolder());
  xcedit2->SetCaption(Destination);
  CreateDir(Destination);
  xcedit2->SetURL(Destination);
  dq->SetCells(12, 1, Destination);
  // 25
  LoadReleaseNotes();
  // 27-29
  LoadProfileList();
  addstuff->BringToFront();
  std::vector<String> Args;
  for (const String& A : CommandLineArgs())
    if (!Trim(A).empty()) Args.push_back(A);  // blank arguments are no inputs; the others stay untrimmed
  if (!CommandLineArgs().empty()) {
    AddCommandLineInputs(Args);
    status->SetCaption(IntToStr(ListBox1->GetItems()->GetCount()) + " items added");
  }
  modelChange(this);
  // 30-31
  // No stored file may end the start: each load is guarded on its own.
  LoadStored(WorkFolder + "settings.txt", [] { LoadSettings(); });
  LoadStored(WorkFolder + "mplayer/mencoder.conf", [] { LoadSubtitleScale(); });
  if (FileExists(WorkFolder + "laststatus.state")) {
    LoadStored(WorkFolder + "laststatus.state", [this] { LoadSaved(convertgrid, WorkFolder + "laststatus.state", true); });
    if (FileExists(WorkFolder + "laststatus.state")) b4->SetVisible(true);
  }
  // 32-34
  Destination = IncludeTrailingPathDelimiter(xcedit2->GetCaption());
  xcedit2->SetCaption(Destination);
  xcedit2->SetURL(Destination);
  ShowDriveFreeSpace(Destination);
  if (HastekitPresent && mencoder2->GetChecked()) {
    SetCaption(AddOnMark(GetCaption()));
    WindowTitle = AddOnMark(WindowTitle);
    VersionCaption = AddOnMark(VersionCaption);
  }
  if (FfmpegAddonPresent) VersionCaption = AddOnMark(VersionCaption);
  corelabel->SetVisible(HastekitPresent && mencoder2->GetChecked());
  corecount->SetVisible(HastekitPresent && mencoder2->GetChecked());
  // 35-37
  if (skSkinCheckRadioBox13->GetChecked()) Loadstate1Click(this);
  if (!profilebox->GetText().empty()) {
    const String Profile = ProfileNameUsable(profilebox->GetText()) ? ProfileFileName(profilebox->GetText()) : String();
    String Why;
    if (const String Fault = Profile.empty() ? String() : DeviceQueueFileFault(Profile); !Fault.empty()) {
      // Not a device queue: it goes aside so that no later start meets it, and the list
      // without it selects (and loads) the first remaining profile.
      const String Kept = KeepStoredFileAside(Profile, Why);
      if (Kept.empty()) LeaveStoredFile(Profile, Why);
      Note("The profile file \"" + Profile + "\" is damaged (" + Fault + ") and was not loaded. " +
           (Kept.empty() ? "It could not be set aside (" + Why + ")." : "It was set aside as \"" + Kept + "\"."));
      if (!Kept.empty()) LoadStored(Profile, [] { LoadProfileList(); });
    } else {
      LoadStored(Profile, [this] { profileboxChange(this); });
    }
  }
  // "Start minimized": the first show shows the window minimised (placed first, so that it comes
  // back where a first show puts it), and the desktop takes it in as a minimised window. With
  // "Minimize to tray" as well it goes into the tray once it is shown (hiding it in the middle of
  // its show cannot be).
  if (skSkinCheckRadioBox5->GetChecked() && !skSkinCheckRadioBox6->GetChecked())
    SetWindowState(wsMinimized);
  FMinimizeOnShow = skSkinCheckRadioBox5->GetChecked() && skSkinCheckRadioBox6->GetChecked();
  if (skSkinCheckRadioBox6->GetChecked()) skTrayIcon1->MinimizeToTray = true;
  // 38-40
  BatchRunning = false;
  ShowDriveFreeSpace(xcedit2->GetCaption());
  DragAcceptFiles(GetHandle(), TRUE);
  UiSync = true;
  ApplyOptionControls();
  // The later steps wrote the status line over it: a missing tool is what the user must see.
  if (!FMissingTools.empty()) status->SetCaption(FMissingTools);
  StartDiscWatch();
}

void TMainWindow::StartDiscWatch()
{
  FDiscWatch = std::make_unique<TDiscWatch>();
  // The watch tells from its own thread: the notification runs on the GUI thread, and only while
  // the watch that told it still runs (a change told just before the exit is dropped).
  DiscWatchToken() = std::make_shared<int>(0);
  ConnectDiscWatch(*FDiscWatch, [Alive = std::weak_ptr<int>(DiscWatchToken())](std::function<void()> Call) {
    TThread::ForceQueue(nullptr, [Alive, Call = std::move(Call)] {
      if (!Alive.expired()) Call();
    });
  });
  FDiscWatch->Poll();  // the drives as they are now; changes from here on are told
  FDiscWatch->Start(DiscWatchIntervalMs);
}

void TMainWindow::StopDiscWatch()
{
  if (!FDiscWatch) return;
  FDiscWatch->Stop();
  FDiscWatch.reset();
  DiscWatchToken().reset();
}

void TMainWindow::FormShow(TObject*)
{
  // A maximised window keeps filling its work area.
  TskSkinnedForm* Own = GetSkinnedForm(this);
  if (!Own || Own->GetSkinWindowState() != wsMaximized) {
    SetLeft(0);
    SetTop(0);
  }
  if (!FMinimizeOnShow) return;
  FMinimizeOnShow = false;
  // Into the tray once the show is done: by then the window's frame knows its place.
  TThread::ForceQueue(nullptr, [H = GetHandle()] {
    TMainWindow* W = ProgramMainWindow();
    if (!W || !W->HandleAllocated() || W->GetHandle() != H || !W->GetVisible()) return;
    if (TskSkinnedForm* Frame = GetSkinnedForm(W))
      Frame->SetSkinWindowState(wsMinimized);
    else
      W->SetWindowState(wsMinimized);
  });
}

void TMainWindow::FormClose(TObject*, TCloseAction&) { ExitApp(); }

void TMainWindow::FormCloseQuery(TObject*, bool& CanClose)
{
  // One question at a time: a close while the question is up (the task bar's, the window
  // manager's) answers nothing and brings the question forward.
  if (FAskingClose) {
    CanClose = false;
    ShowFromMinimized();
    BringModalBoxForward();
    return;
  }
  CanClose = true;
  if (!GoBusy && !Converting) return;
  CanClose = false;
  if (FCloseAfterRun) return;  // the run is already being stopped
  if (!RunsUnattended()) {
    // The question is about this window: it asks on the screen, not from the task bar or tray.
    ShowFromMinimized();
    const TFlagHeld Asking(FAskingClose);
    if (!AskQuelvo("A conversion is running.\rStop it and close Quelvo 3?")) return;
  }
  // The run may have ended while the question was up.
  if (!GoBusy && !Converting) {
    CanClose = true;
    return;
  }
  FCloseAfterRun = true;
  StopClick();
}

void TMainWindow::ShowFromMinimized()
{
  if (!HandleAllocated()) return;
  if (!IsWindowVisible(GetHandle())) {
    // In the tray: back as a click on the icon brings it.
    if (TskSkinnedForm* Frame = GetSkinnedForm(this)) Frame->RestoreFromTray();
  } else if (IsIconic(GetHandle())) {
    Application->Restore();
  }
}

void TMainWindow::ExitApp()
{
  if (FExited) return;
  FExited = true;
  StopDiscWatch();
  StopRequested = true;
  KillAllTools();
  if (skSkinCheckRadioBox12->GetChecked()) Savestate1Click(this);
  if (savestatus->GetChecked()) SavestatusClick(this);
  SaveSettings();
  TListBox* Lists[3] = {subVid, subISO, subWMV};
  for (int I = 0; I < 3; ++I) {
    if (!StoredFileWritable(WorkFolder + ExtensionFiles[I])) continue;  // it was not read: it stays
    try {
      Lists[I]->GetItems()->SaveToFile(WorkFolder + ExtensionFiles[I]);
    } catch (const Exception& E) {
      std::fprintf(stderr, "Quelvo 3: %s\n", E.Message().c_str());
    }
  }
  HistorySave();
  GoBusy = false;
  Application->Terminate();
}

void TMainWindow::Exit2Click(TObject*)
{
  // During a run the close asks first and stops the run itself.
  if (GoBusy || Converting) {
    Close();
    return;
  }
  StopRequested = true;
  KillAllTools();
  WaitForTool();
  Close();
}

void TMainWindow::Savestate1Click(TObject*)
{
  if (!StringGrid1->GetCells(0, 1).empty()) SaveKept(StringGrid1, WorkFolder + "laststate_queue.state", true, "The source queue");
  SaveKept(dq, WorkFolder + "laststate_devices.state", false, "The device queue");
}

void TMainWindow::LoadReleaseNotes()
{
  const String Notes = ProgramFolder + "releasenotes.rtf";
  if (!FileExists(Notes)) return;
  try {
    rtf->GetLines()->LoadFromFile(Notes);
  } catch (const Exception& E) {
    Note("The release notes could not be read: " + E.Message());
  }
}

void TMainWindow::SavestatusClick(TObject*)
{
  for (int R = 0; R < convertgrid->GetRowCount(); ++R)
    for (int C = 0; C < convertgrid->GetColCount(); ++C)
      if (convertgrid->GetColWidths(C) == 0) convertgrid->SetCells(C, R, "");
  SaveKept(convertgrid, WorkFolder + "laststatus.state", true, "The job list");
}

void TMainWindow::Loadstate1Click(TObject*)
{
  const String Devices = WorkFolder + "laststate_devices.state";
  if (FileExists(Devices)) {
    String Why;
    if (const String Fault = DeviceQueueFileFault(Devices); !Fault.empty()) {
      const String Kept = KeepStoredFileAside(Devices, Why);
      if (Kept.empty()) LeaveStoredFile(Devices, Why);
      Note("The kept device queue \"" + Devices + "\" is damaged (" + Fault + ") and was not loaded. " +
           (Kept.empty() ? "It could not be set aside (" + Why + ")." : "It was set aside as \"" + Kept + "\"."));
    } else {
      LoadStored(Devices, [this, &Devices] {
        LoadSaved(dq, Devices, false);
        const String Faults = DeviceNumberFaults(dq);
        if (!Faults.empty())
          Note("The kept device queue holds settings that are not numbers; the jobs of these devices will fail:\n" + Faults);
        RebuildMultiDeviceList();
        if (dq->GetRowCount() > 1) dq->SetRow(1);
        dqClick(this);
      });
    }
  }
  const String Queue = WorkFolder + "laststate_queue.state";
  if (!FileExists(Queue)) return;
  LoadStored(Queue, [this, &Queue] { LoadSaved(StringGrid1, Queue, true); });
  BatchRunning = false;
  g1->BringToFront();
  b1->SetVisible(true);
  cbuttons->SetVisible(true);
  if (DeviceQueueHost().SetFilesize) DeviceQueueHost().SetFilesize();
  SetCaption(WindowTitle);
  status->SetCaption("");
  UiSync = true;
  if (StringGrid1->GetRowCount() > 1) StringGrid1->SetRow(1);
  if (QueueEdit) QueueEdit->StringGridClick(nullptr);
  Panel18->SetVisible(true);
}

void TMainWindow::skSkinSpeedButton11Click(TObject*)
{
  if (!AskQuelvo("Are you sure you want to reset Quelvo to default settings?")) return;
  SettingsSaveDisabled = true;
  DeleteFile(WorkFolder + "settings.txt");
  DeleteFile(WorkFolder + "profiles/lastprofile.prf");
  DeleteShortcut(CSIDL_SENDTO, "Quelvo 3");
  DeleteShortcut(CSIDL_STARTUP, "Quelvo 3");
  RestartApplication();
}

void TMainWindow::skSkinSpeedButton14Click(TObject*)
{
  if (AskQuelvo("Are you sure you want to start over?")) RestartApplication();
}

void TMainWindow::skSkinSpeedButton8Click(TObject*)
{
  const bool ShowSettings = !Panel13->GetVisible();
  Panel13->SetVisible(ShowSettings);
  p1->SetVisible(!ShowSettings);
  skSkinSpeedButton8->SetCaption(ShowSettings ? "Hide settings" : "Global settings");
  if (ShowSettings) Panel13->BringToFront();
}
