// (Kept after the program-units suite in the test binary: that suite makes the first window.)
// The option pages, the menus and the links of the program's main window (headless): area
// switching, every stored option kept across a restart of the program, the Send To and Startup
// desktop entries, the help and web links through a recording opener, the contact mail and the
// add-on switch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <tuple>

#include "app/OptionPages.h"
#include "app/QueueEditPanel.h"
#include "app/WindowParts.h"
#include "platform/vcl/Image.h"
#include "core/RunControl.h"
#include "core/SourceRow.h"
#include "core/qv_functions.h"
#include "core/qv_scan.h"
#include "platform/rtl/Files.h"
#include "skin/input/SkinRichEdit.h"
#include "platform/os/Folders.h"
#include "platform/os/Shell.h"
#include "platform/os/Shortcuts.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/core/RunnerTestSupport.h"

namespace {

class TOptionPagesTest : public TProgramHomeTest {
protected:
  // The base SetUp runs first, and only then are the headless display and the program started. An
  // ASSERT failing here stops the test before its body runs, and Failure gives the reason the
  // start gave.
  void SetUp() override
  {
    TProgramHomeTest::SetUp();
    runnertest::EnsureHeadlessDisplay();
    ASSERT_TRUE(Start()) << Failure;
  }
  void TearDown() override
  {
    // The opener goes back to the desktop default before the base TearDown, because tests point it
    // at scripts that live under Dir.
    SetShellOpener("xdg-open");
    TProgramHomeTest::TearDown();
  }
  TOptionPages* O() { return W()->Options.get(); }
  // An opener that writes each argument it gets on a line of Dir + "opened".
  void RecordOpener()
  {
    const std::string Script = Dir + "opener";
    // The script appends (>>) one line per argument, so a series of openings builds up in one file
    // and Opened(N) can wait for the Nth line.
    WriteBytes(Script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + Dir + "opened'; done\n");
    chmod(Script.c_str(), 0755);
    SetShellOpener(Script);
  }
  // A plain word percent-encoded (the device names hold letters, digits and blanks).
  static std::string PercentOf(const String& S)
  {
    std::string Out;
    // Only blanks are encoded, as the comment above allows. For example "Phone X1" becomes
    // "Phone%20X1", which is how the mail link's subject shows brand and model.
    for (char C : S) Out += C == ' ' ? std::string("%20") : std::string(1, C);
    return Out;
  }
  // The lines the opener got, once N lines are there (or after five seconds).
  std::string Opened(size_t N)
  {
    // 500 polls at 10 ms each come to the five seconds. It returns as soon as N lines are there.
    // On timeout it returns whatever was written, so a failing expectation shows the partial
    // output.
    for (int I = 0; I < 500; ++I) {
      const std::string Text = ReadBytes(Dir + "opened");
      // Lines are counted by their '\n', which holds because every printf of the opener ends its
      // line.
      if (static_cast<size_t>(std::count(Text.begin(), Text.end(), '\n')) >= N) return Text;
      usleep(10000);
    }
    return ReadBytes(Dir + "opened");
  }
};

TEST_F(TOptionPagesTest, AClickOnTheLogoChecksForANewVersion)
{
  TImage* Logo = O()->Image1;
  ASSERT_NE(Logo, nullptr);
  EXPECT_EQ(Logo->GetParent(), W()->leftcol);
  EXPECT_TRUE(Logo->GetVisible());
  ASSERT_NE(Logo->GetBitmap(), nullptr);
  EXPECT_FALSE(Logo->GetBitmap()->Empty()) << "the logo shows a picture";
  // The picture is the program's logo at the control's size, pixel for pixel.
  TBitmap* Shown = Logo->GetBitmap();
  EXPECT_EQ(Logo->GetWidth(), 194);
  EXPECT_EQ(Logo->GetHeight(), 24);
  ASSERT_EQ(Shown->GetWidth(), Logo->GetWidth());
  ASSERT_EQ(Shown->GetHeight(), Logo->GetHeight());
  EXPECT_EQ(Shown->GetPixelFormat(), pf24bit);
  // The expected picture is drawn at the same 194 by 24 size. Each row compares 194 * 3 bytes
  // because pf24bit holds three bytes per pixel, so any row padding is left out of the comparison.
  const std::unique_ptr<TBitmap> Expected(LogoPicture(194, 24));
  const TDibImage ShownPixels = Shown->ToDibImage(), ExpectedPixels = Expected->ToDibImage();
  for (int Y = 0; Y < 24; ++Y)
    EXPECT_EQ(std::memcmp(ShownPixels.ScanLine(Y), ExpectedPixels.ScanLine(Y), 194 * 3), 0) << "row " << Y;
  // These spot pixels check two corners and an inner point directly on the canvas, so the check
  // does not rest only on LogoPicture agreeing with itself.
  for (const auto& [X, Y, Color] : {std::tuple{0, 0, static_cast<TColor>(0x800000)},
                                    std::tuple{193, 23, static_cast<TColor>(0xff0000)}, std::tuple{96, 10, clWhite}})
    EXPECT_EQ(Shown->GetCanvas()->GetPixels(X, Y), Color) << X << "," << Y;
  EXPECT_LE(Logo->GetTop() + Logo->GetHeight(), W()->leftcol->GetHeight()) << "the logo lies inside its column";

  // Nothing listens on port 1 of this machine: the check fails at once and says so.
  TUpdateSite Site;
  Site.Name = "logo-click site";
  // The check should fail at once, with nothing listening, rather than waiting on a network
  // timeout.
  Site.Address = "http://127.0.0.1:1";
  SetUpdateSite(Site);
  // Answering mrNo means no question can block the test while the check runs.
  SetUpdateAskProc([](const String&, const String&, bool) { return static_cast<int>(mrNo); });
  // The down and the up at (5,5) fall inside the 194 by 24 logo and make up one click.
  Logo->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  Logo->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  // The caption is set as the check starts, before any answer arrives, so it can be read straight
  // after the click.
  EXPECT_EQ(W()->GetCaption(), "Connecting to logo-click site");
  // At most 2000 rounds of CheckSynchronize(5), about ten seconds. This runs the check's queued
  // callbacks so it can finish on this thread.
  for (int I = 0; I < 2000 && UpdateCheckRunning(); ++I) CheckSynchronize(5);
  EXPECT_FALSE(UpdateCheckRunning());
  SetUpdateAskProc(nullptr);
  SetUpdateSite(TUpdateSite());
}

TEST_F(TOptionPagesTest, AreasComeToTheFrontAsTheActionsSay)
{
  TMainWindow* M = W();
  // A control counts as in front when it is the last in its parent's control list, which is the
  // order BringToFront changes.
  auto Front = [](TControl* C) {
    TWinControl* Parent = C->GetParent();
    return Parent->GetControl(Parent->GetControlCount() - 1) == C;
  };
  // Page 2 opens the settings area: Panel13 shows, the main page p1 hides, and the toggle's
  // caption turns to "Hide settings".
  O()->OpenSettingsPage(2);
  EXPECT_TRUE(M->Panel13->GetVisible());
  EXPECT_FALSE(M->p1->GetVisible());
  EXPECT_EQ(M->skSkinPageControl1->GetActivePageIndex(), 2);
  EXPECT_EQ(M->skSkinSpeedButton8->GetCaption(), "Hide settings");
  // View > "Add to Queue" while the settings are in front changes nothing visible.
  O()->MenuItem({"View", "Add to Queue"})->Click();
  EXPECT_FALSE(M->p1->GetVisible());
  EXPECT_TRUE(Front(M->addstuff));
  // The settings toggle pressed twice: back on the main page.
  M->skSkinSpeedButton8->OnClick(M->skSkinSpeedButton8);
  EXPECT_TRUE(M->p1->GetVisible());
  EXPECT_EQ(M->skSkinSpeedButton8->GetCaption(), "Global settings");
  M->skSkinSpeedButton8->OnClick(M->skSkinSpeedButton8);
  M->skSkinSpeedButton8->OnClick(M->skSkinSpeedButton8);
  EXPECT_EQ(M->skSkinSpeedButton8->GetCaption(), "Global settings");

  // Each action is paired with the control it should bring to the front and with whether the main
  // page is visible afterwards. Help comes last, so page 5 is the active page checked below.
  const struct {
    const char* What;
    std::function<void()> Do;
    TControl* Front;
    bool MainPage;
  } Cases[] = {
      {"Edit video settings", [&] { O()->editsettings->OnClick(nullptr); }, M->QueueEdit->modify, true},
      {"Add videos", [&] { M->skSkinSpeedButton4->OnClick(nullptr); }, M->addstuff, true},
      {"Modify", [&] { O()->skSkinSpeedButton3->OnClick(nullptr); }, M->Panel18, true},
      {"View > Selection settings", [&] { O()->MenuItem({"View", "Selection settings"})->Click(); },
       M->QueueEdit->modify, true},
      {"View > Device settings", [&] { O()->MenuItem({"View", "Device settings"})->Click(); }, M->Panel18, true},
      {"View > Conversion Status", [&] { O()->MenuItem({"View", "Conversion Status"})->Click(); }, M->g2, true},
      {"View > Global Settings > Help", [&] { O()->MenuItem({"View", "Global Settings", "Help"})->Click(); },
       M->Panel13, false},
  };
  for (const auto& C : Cases) {
    C.Do();
    EXPECT_TRUE(Front(C.Front)) << C.What;
    EXPECT_EQ(M->p1->GetVisible(), C.MainPage) << C.What;
  }
  EXPECT_EQ(M->skSkinPageControl1->GetActivePageIndex(), 5);
  // While a conversion runs, the job list stays in front of the queue.
  Converting = true;
  O()->modifyclick(nullptr);
  Converting = false;
  EXPECT_TRUE(Front(M->g2));
}

TEST_F(TOptionPagesTest, AfterARunTheLowerAreaShowsWhatTheUserHadInFront)
{
  TMainWindow* M = W();
  auto Front = [](TControl* C) {
    TWinControl* Parent = C->GetParent();
    return Parent->GetControl(Parent->GetControlCount() - 1) == C;
  };
  // The one of the lower area's panels that the user sees.
  auto LowerFront = [M] {
    TControl* Front = nullptr;
    for (int I = 0; I < M->p1->GetControlCount(); ++I) {
      TControl* C = M->p1->GetControl(I);
      if (C == M->addstuff || C == M->blank1 || C == M->blank2 || C == M->QueueEdit->modify) Front = C;
    }
    return Front;
  };
  // Both starting panels are tried, to show that the run's end brings back whichever one was in
  // front and not a fixed one.
  for (TControl* Before : {static_cast<TControl*>(M->QueueEdit->modify), static_cast<TControl*>(M->addstuff)}) {
    Before->BringToFront();
    // At the start of a run the job list g2 comes to the front and the lower area shows blank2.
    RunHooks.RunPanels(true, true);
    EXPECT_TRUE(Front(M->g2));
    EXPECT_EQ(LowerFront(), M->blank2);
    RunHooks.RunPanels(false, true);  // a job did not finish: the job list stays in front
    EXPECT_TRUE(Front(M->g2));
    EXPECT_EQ(LowerFront(), Before) << Before->GetName() << " is not back in front";
    EXPECT_TRUE(M->Panel18->GetVisible());
  }
}

// Each option is set away from its default, stored by ExitApp, and read back by a fresh Start(); a
// value that is not saved or loaded shows up as a mismatch naming the component.
TEST_F(TOptionPagesTest, EveryStoredOptionTickedInTheWindowIsThereAfterARestart)
{
  struct TBox {
    const char* Name;
    bool Value;
  };
  // Each box set away from its default (on-by-default ones unticked).
  const TBox Boxes[] = {{"finuse", true},       {"radiobutton12", true},        {"checkbox4", true},
                        {"askscan", true},      {"checkbox5", true},            {"checkbox8", true},
                        {"episodes", true},     {"checkbox1", true},            {"selfexit", true},
                        {"checkbox2", true},    {"checkbox9", false},           {"checkbox10", false},
                        {"checkbox11", false},  {"checkbox12", true},           {"checkbox13", true},
                        {"videofolder", true},  {"skSkinCheckRadioBox4x", true}, {"skSkinCheckRadioBox4", false},
                        {"mencoder2", false},   {"mplayer2", true},             {"detect2", true},
                        {"skSkinCheckRadioBox5", true}, {"skSkinCheckRadioBox6", true},
                        {"skSkinCheckRadioBox7", true}, {"skSkinCheckRadioBox8", true},
                        {"dvdnav", true},       {"cc", true},                   {"skSkinCheckRadioBox12", true},
                        {"skSkinCheckRadioBox13", true}, {"savestatus", true},   {"deint", true}};
  const struct {
    const char* Name;
    int Index;
  } Combos[] = {{"prioritybox1", 3}, {"combobox4", 30}, {"combobox5", 31}, {"combobox6", 32},
                {"combobox7", 33},   {"fpstext", 2}};
  const struct {
    const char* Name;
    double Value;
  } Spins[] = {{"limit", 7}, {"corecount", 3}, {"monitorvalue", 30}, {"skSkinSpinEdit5", 1200}};
  auto Find = [this](const char* Name) { return W()->FindComponent(Name); };

  // Components are looked up by name because many option boxes are reached only through
  // FindComponent here.
  for (const auto& B : Boxes) dynamic_cast<TskSkinCheckRadioBox*>(Find(B.Name))->SetChecked(B.Value);
  for (const auto& C : Combos) dynamic_cast<TskSkinComboBox*>(Find(C.Name))->SetItemIndex(C.Index);
  for (const auto& S : Spins) dynamic_cast<TskSkinSpinEdit*>(Find(S.Name))->SetValue(S.Value);
  // A blank and double quotes in the command check that the stored text survives its quoting
  // whole.
  W()->skSkinLabel2->SetCaption("/opt/before \"x\".sh");
  W()->skSkinLabel3->SetCaption("/opt/after.sh");
  W()->Edit1->SetVisible(true);
  W()->log->SetVisible(true);
  W()->ExitApp();
  DestroyProgramWindows();
  ASSERT_TRUE(Start()) << Failure;

  for (const auto& B : Boxes)
    EXPECT_EQ(dynamic_cast<TskSkinCheckRadioBox*>(Find(B.Name))->GetChecked(), B.Value) << B.Name;
  // radiobutton12 was ticked, so the other button of its group must come back unticked.
  EXPECT_FALSE(W()->radiobutton2->GetChecked()) << "the crop group has one choice";
  for (const auto& C : Combos) EXPECT_EQ(dynamic_cast<TskSkinComboBox*>(Find(C.Name))->GetItemIndex(), C.Index) << C.Name;
  for (const auto& S : Spins) EXPECT_EQ(dynamic_cast<TskSkinSpinEdit*>(Find(S.Name))->GetValue(), S.Value) << S.Name;
  // 1200 seconds are twenty minutes, so the label shows (0:20:00) and the global holds the same
  // 1200.
  EXPECT_EQ(MinTitleSeconds, 1200);
  EXPECT_EQ(W()->skSkinStdLabel25->GetCaption(), "(0:20:00)");
  EXPECT_EQ(W()->skSkinLabel2->GetCaption(), "/opt/before \"x\".sh");
  EXPECT_EQ(W()->skSkinLabel3->GetCaption(), "/opt/after.sh");
  EXPECT_TRUE(W()->Edit1->GetVisible());
  EXPECT_TRUE(W()->log->GetVisible());
  // skSkinCheckRadioBox6 was ticked above, and the tray switch follows it after the restart.
  EXPECT_TRUE(W()->skTrayIcon1->MinimizeToTray);
}

TEST_F(TOptionPagesTest, TheTraySwitchFollowsTheMinimizeToTrayBox)
{
  auto* Box = W()->skSkinCheckRadioBox6;
  const struct {
    bool Tick;
    bool Tray;
  } Steps[] = {{true, true}, {false, false}, {true, true}, {true, true}, {false, false}, {false, false}};
  for (const auto& S : Steps) {
    if (Box->GetChecked() == S.Tick)
      Box->OnClick(Box);  // a click action on a box already in that state
    else
      Box->SetChecked(S.Tick);
    EXPECT_EQ(W()->skTrayIcon1->MinimizeToTray, S.Tray) << S.Tick;
  }
}

TEST_F(TOptionPagesTest, SendToAndStartupBecomeDesktopEntriesWhileTicked)
{
  const std::string OpenWith = Home + ".local/share/applications/Quelvo 3.desktop";
  const std::string Autostart = Home + ".config/autostart/Quelvo 3.desktop";
  // Ticking the two boxes writes the open-with entry and the autostart entry at once, without a
  // restart.
  W()->skSkinCheckRadioBox7->SetChecked(true);
  W()->skSkinCheckRadioBox8->SetChecked(true);
  ASSERT_TRUE(std::filesystem::exists(OpenWith));
  ASSERT_TRUE(std::filesystem::exists(Autostart));
  const std::string Entry = ReadBytes(OpenWith);
  // " %F" at the end of the Exec line lets the open-with entry take several files and folders. The
  // autostart entry is checked for the absence of any field code.
  EXPECT_NE(Entry.find(" %F\n"), std::string::npos) << Entry;
  EXPECT_NE(Entry.find("MimeType=video/mpeg;"), std::string::npos) << Entry;
  EXPECT_NE(Entry.find("inode/directory;"), std::string::npos) << Entry;
  EXPECT_NE(Entry.find("NoDisplay=true"), std::string::npos) << Entry;
  EXPECT_EQ(ReadBytes(Autostart).find("%F"), std::string::npos) << "the autostart entry takes no files";
  TShellLink Link;
  // Loading back the entry must give the executable alone: the field code is not read back as an
  // argument.
  ASSERT_EQ(Link.Load(OpenWith, 0), S_OK);
  EXPECT_EQ(Link.Path(), Application->GetExeName());
  EXPECT_EQ(Link.Arguments(), "");

  // A shortcut deleted by hand comes back at the next start while the option is stored.
  W()->ExitApp();
  DestroyProgramWindows();
  std::filesystem::remove(OpenWith);
  ASSERT_TRUE(Start()) << Failure;
  EXPECT_TRUE(std::filesystem::exists(OpenWith));
  // Unticking removes both files immediately.
  W()->skSkinCheckRadioBox7->SetChecked(false);
  W()->skSkinCheckRadioBox8->SetChecked(false);
  EXPECT_FALSE(std::filesystem::exists(OpenWith));
  EXPECT_FALSE(std::filesystem::exists(Autostart));
}

TEST_F(TOptionPagesTest, AnOpenWithEntryKeepsAnyProgramPathWhole)
{
  const struct {
    const char* What;
    // These paths hold characters that are special in a desktop entry's Exec quoting or in a
    // shell, plus bytes that are not valid UTF-8. Each one must come back unchanged after Save and
    // Load.
    std::string Path;
  } Cases[] = {{"blank and quote", "/opt/my \"video\" tools/quelvo3"},
               {"backslash, dollar, backquote, percent", "/opt/a\\b$HOME`x`%F/quelvo3"},
               {"newline and tab", "/opt/line\nbreak\ttab/quelvo3"},
               {"leading dash", "-rf/quelvo3"},
               {"not UTF-8", "/opt/\xFF\xFE/quelvo3"}};
  for (const auto& C : Cases) {
    TShellLink Link;
    Link.SetPath(C.Path.c_str());
    Link.SetOpenWith("video/mpeg;");
    const std::string File = Dir + "entry.desktop";
    ASSERT_EQ(Link.Save(File, TRUE), S_OK) << C.What;
    TShellLink Back;
    ASSERT_EQ(Back.Load(File, 0), S_OK) << C.What;
    EXPECT_EQ(Back.Path(), C.Path) << C.What;
    EXPECT_EQ(Back.Arguments(), "") << C.What << ": the field code is no argument";
    const std::string Text = ReadBytes(File);
    // Seven newlines means one line per key. A newline inside the path that is not escaped would
    // split a key and raise the count.
    EXPECT_EQ(std::count(Text.begin(), Text.end(), '\n'), 7) << C.What << ": one line per key\n" << Text;
  }
}

TEST_F(TOptionPagesTest, HelpLinksAndTheMailGoToTheDesktopsOpener)
{
  RecordOpener();
  // The help actions open files in ProgramFolder, so stub files are made there and the expected
  // paths are built from it.
  ProgramFolder = Dir + "program/";
  std::filesystem::create_directories(ProgramFolder);
  for (const char* F : {"manual.html", "tcpmp.html", "wme.html"}) WriteBytes(ProgramFolder + F, "x");
  const struct {
    const char* What;
    std::function<void()> Do;
    std::string Opened;
  } Cases[] = {
      {"User Guide", [&] { O()->skSkinSpeedButton7->OnClick(nullptr); }, ProgramFolder + "manual.html"},
      {"TCPMP info", [&] { O()->PopupItem({"Help", "TCPMP info"})->Click(); }, ProgramFolder + "tcpmp.html"},
      {"WMV info", [&] { O()->PopupItem({"Help", "WMV info"})->Click(); }, ProgramFolder + "wme.html"},
      {"info button", [&] {
         W()->tcpmp->SetCaption("TCPMP info");
         W()->tcpmp->OnClick(nullptr);
       }, ProgramFolder + "tcpmp.html"},
      {"website", [&] { O()->PopupItem({"Help", "Quelvo website"})->Click(); }, MakerSite().Website},
      {"Hastekit not installed.", [&] { O()->bp1->OnClick(nullptr); }, MakerSite().Website},
      {"Download the Hastekit", [&] { O()->bp2->OnClick(nullptr); }, MakerSite().HastekitDownload},
      {"Download the Preview Fix", [&] { O()->pf2->OnClick(nullptr); }, MakerSite().PreviewFixDownload},
      {"Speed booster", [&] { O()->MenuItem({"Help", "Speed booster"})->Click(); }, MakerSite().HastekitPage},
      {"Email us", [&] { O()->MenuItem({"Email us"})->Click(); },
       "mailto:" + MakerSite().Support + "?subject=Quelvo%203%20Build%203.83.1%20Support%20Request%20%28" +
           PercentOf(W()->brand->GetText()) + "%20" + PercentOf(W()->model->GetText()) + "%20No%20Hastekit%29&body="},
  };
  // Each action is expected to hand the opener one argument, so each case adds exactly one line.
  size_t Lines = 0;
  for (const auto& C : Cases) {
    C.Do();
    ++Lines;
    const std::string All = Opened(Lines);
    // The search for the last line's start begins at size minus two, which skips the trailing
    // newline. npos means there is only one line, and the line is then taken from 0.
    const size_t Start = All.rfind('\n', All.size() - 2);
    const std::string Last = All.substr(Start == std::string::npos ? 0 : Start + 1);
    // Only the expected length is compared, because Last still ends with its newline.
    EXPECT_EQ(Last.substr(0, C.Opened.size()), C.Opened) << C.What;
  }
  EXPECT_EQ(O()->ContactSubject(),
            "Quelvo 3 Build 3.83.1 Support Request (" + W()->brand->GetText() + " " + W()->model->GetText() +
                " No Hastekit)");
}

// The opener runs on its own; when it ends saying that nothing could open the guide or the mail
// link, the user is told, as when there is no opener at all; the click does not wait for it.
// Without a display the output folder is not opened at the end of a run.
TEST_F(TOptionPagesTest, AnOpenerThatCouldNotOpenIsToldOfAsAMissingOneIs)
{
  ProgramFolder = Dir + "program/";
  std::filesystem::create_directories(ProgramFolder);
  WriteBytes(ProgramFolder + "manual.html", "x");
  const String Guide = ProgramFolder + "manual.html";
  const struct {
    const char* What;
    // The mail link's subject encodes blanks as %20 and the parentheses as %28 and %29, with brand
    // and model encoded by PercentOf.
    int Exit;  // the opener's exit code; -1: there is no opener
    std::function<void()> Do;
    String Told;  // "" when nothing is told
  } Cases[] = {
      {"guide_opened", 0, [&] { O()->skSkinSpeedButton7->OnClick(nullptr); }, ""},
      {"guide_nothing_could_open_it", 3, [&] { O()->skSkinSpeedButton7->OnClick(nullptr); }, "it ended with code 3"},
      {"mail_nothing_could_open_it", 4, [&] { O()->MenuItem({"Email us"})->Click(); }, "it ended with code 4"},
      {"no_opener", -1, [&] { O()->skSkinSpeedButton7->OnClick(nullptr); }, "no program to open it was found"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    Asked.clear();
    std::filesystem::remove(Dir + "opened");
    std::filesystem::remove(Dir + "release");
    // The opener notes its start, then ends with its code once the test lets it (ten seconds
    // at most).
    const std::string Script = Dir + "opener";
    // The script records its argument, then waits for the release file for up to 200 times 0.05 s,
    // which is ten seconds. After that it writes "ends" and exits with the case's code. The code 0
    // written for the -1 case is never used, since that case points at a missing opener.
    WriteBytes(Script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + Dir + "opened'\nn=0\nwhile [ ! -e '" + Dir +
                           "release' ] && [ $n -lt 200 ]; do sleep 0.05; n=$((n+1)); done\necho ends >> '" + Dir + "opened'\nexit " +
                           std::to_string(C.Exit < 0 ? 0 : C.Exit) + "\n");
    chmod(Script.c_str(), 0755);
    // A path where no file exists stands for a desktop without any opener.
    SetShellOpener(C.Exit < 0 ? Dir + "no-such-opener" : Script);
    C.Do();
    if (C.Exit >= 0) {
      // The opener is still waiting for the release file. Asked being empty here therefore shows
      // that the click returned without waiting for the opener to end.
      EXPECT_FALSE(Opened(1).empty()) << "the opener did not start";
      EXPECT_TRUE(Asked.empty()) << "the click waited for the opener";
      WriteBytes(Dir + "release", "");
      // Waiting for the second line ("ends") makes sure the opener has exited before the notice is
      // looked for.
      Opened(2);  // the opener ends
      // The loop pumps for up to 30 rounds of 10 ms when no notice is expected, and up to 400
      // rounds when one is, stopping as soon as something is asked. The no-opener case skips this
      // loop, so its notice must already be in Asked right after the click.
      for (int I = 0; I < (C.Told.empty() ? 30 : 400) && Asked.empty(); ++I) CheckSynchronize(10);
    }
    if (C.Told.empty()) {
      EXPECT_TRUE(Asked.empty()) << (Asked.empty() ? String() : Asked[0]);
    } else {
      ASSERT_EQ(Asked.size(), 1u);
      EXPECT_NE(Asked[0].find("cannot be opened"), String::npos) << Asked[0];
      EXPECT_NE(Asked[0].find(C.Told), String::npos) << Asked[0];
    }
  }
  // The end of a run with "Open video folder when done": without a display, no opener starts.
  std::filesystem::remove(Dir + "opened");
  SetShellOpener(Dir + "opener");
  // The release file is written first, so an opener that did start would end at once and leave its
  // line for the check below.
  WriteBytes(Dir + "release", "");
  Asked.clear();
  // This is the call the end of a run makes for "Open video folder when done", here with no
  // display.
  RunHooks.ShellOpen(Dir, "explore");
  for (int I = 0; I < 30; ++I) CheckSynchronize(10);
  EXPECT_FALSE(std::filesystem::exists(Dir + "opened")) << "the folder was opened without a display";
  EXPECT_TRUE(Asked.empty());
}

TEST_F(TOptionPagesTest, TheMailAddressCarriesSubjectAndBodyAsData)
{
  const struct {
    const char* Subject;
    const char* Body;
    const char* Url;
  } Cases[] = {{"a b", "c", "mailto:s@x?subject=a%20b&body=c"},
               {"Phone & Co X?1 #2", "x=y", "mailto:s@x?subject=Phone%20%26%20Co%20X%3F1%20%232&body=x%3Dy"},
               {"100% \\ \"q\"", "line\\nnext", "mailto:s@x?subject=100%25%20%5C%20%22q%22&body=line%5Cnnext"},
               {"caf\xC3\xA9", "\r\n", "mailto:s@x?subject=caf%C3%A9&body=%0D%0A"},
               {"-a.b_c~", "", "mailto:s@x?subject=-a.b_c~&body="}};
  for (const auto& C : Cases) EXPECT_EQ(MailtoUrl("s@x", C.Subject, C.Body), C.Url) << C.Subject;
}

TEST_F(TOptionPagesTest, TheContactSubjectNamesTheAddOn)
{
  // Both add-on flags are globals; they are saved here and put back after the loop so later tests
  // see the real values.
  const bool Saved[] = {HastekitPresent, FfmpegAddonPresent};
  const struct {
    bool Hastekit, Ffmpeg, Enabled;
    const char* Ends;
  } Cases[] = {{false, false, true, " No Hastekit)"},
               {true, false, true, " With Hastekit  Enabled)"},
               {true, false, false, " With Hastekit  Installed)"},
               {true, true, true, " With Hastekit 2 Enabled)"}};
  for (const auto& C : Cases) {
    HastekitPresent = C.Hastekit;
    FfmpegAddonPresent = C.Ffmpeg;
    W()->mencoder2->SetChecked(C.Enabled);
    const String S = O()->ContactSubject();
    // Only the end of the subject is compared, since its start holds the brand and model of the
    // current device.
    EXPECT_EQ(S.substr(S.size() - std::string(C.Ends).size()), C.Ends) << S;
  }
  HastekitPresent = Saved[0];
  FfmpegAddonPresent = Saved[1];
}

TEST_F(TOptionPagesTest, EnableHastekitMarksTheTitlesOnlyWithTheAddOn)
{
  const bool Saved = HastekitPresent;
  W()->mencoder2->SetChecked(false);
  W()->mencoder2->SetChecked(true);
  // Without the add-on, ticking the box leaves the window title and the core label as they were.
  EXPECT_EQ(W()->GetCaption(), "Brannick | Quelvo 3") << "without the add-on no title changes";
  EXPECT_FALSE(W()->corelabel->GetVisible());
  HastekitPresent = true;
  W()->mencoder2->SetChecked(true);
  // The second tick checks that ticking again does not add to the captions a second time.
  W()->mencoder2->SetChecked(true);
  EXPECT_EQ(W()->GetCaption(), "Brannick | Quelvo 3+");
  EXPECT_EQ(VersionCaption, "Quelvo 3+ Build 3.83.1");
  EXPECT_TRUE(W()->corelabel->GetVisible());
  W()->mencoder2->SetChecked(false);
  // Unticking gives back the plain title, which ends with a blank, and hides the core count.
  EXPECT_EQ(WindowTitle, "Brannick | Quelvo 3 ");
  EXPECT_FALSE(W()->corecount->GetVisible());
  HastekitPresent = Saved;
}

TEST_F(TOptionPagesTest, TheMinimumPlaytimeShowsItsDuration)
{
  const struct {
    double Value;
    const char* Shown;
    int Stored;
  } Cases[] = {{3600, "(1:00:00)", 3600}, {600, "(0:10:00)", 600}, {1, "(0:00:02)", 2}, {99999, "(10:00:00)", 36000}};
  for (const auto& C : Cases) {
    W()->skSkinSpinEdit5->SetValue(C.Value);
    EXPECT_EQ(W()->skSkinStdLabel25->GetCaption(), C.Shown) << C.Value;
    EXPECT_EQ(MinTitleSeconds, C.Stored) << C.Value;
  }
}

TEST_F(TOptionPagesTest, MenusRunTheQueueCommands)
{
  TskSkinStringGrid* G = W()->StringGrid1;
  // Four rows are one header row plus the queue rows 1 to 3, each with its number and output name.
  G->SetRowCount(4);
  for (int R = 1; R < 4; ++R) {
    G->SetCells(scNumber, R, IntToStr(R));
    G->SetCells(scOutputName, R, "n" + IntToStr(R));
  }
  G->SetRow(2);
  // With row 2 current, the removal drops it and moves "n3" up to row 2.
  O()->PopupItem({"Remove from queue"})->Click();
  EXPECT_EQ(G->GetRowCount(), 3);
  EXPECT_EQ(G->GetCells(scOutputName, 2), "n3");
  O()->MenuItem({"Edit", "Remove from Queue"})->Click();
  EXPECT_EQ(G->GetRowCount(), 2);
  // Clearing leaves a single row with empty cells, which is why row 1's name reads "".
  O()->MenuItem({"Edit", "Clear Queue"})->Click();
  EXPECT_EQ(G->GetCells(scOutputName, 1), "");
  G->SetCells(scOutputName, 1, "x");
  O()->PopupItem({"Empty Queue"})->Click();
  EXPECT_EQ(G->GetCells(scOutputName, 1), "");
  // Every item of both menus has its action, but the context menu's "User Guide".
  std::function<void(TMenuItem*, const std::string&)> Walk = [&](TMenuItem* I, const std::string& Path) {
    for (int K = 0; K < I->GetCount(); ++K) {
      TMenuItem* Sub = I->GetItem(K);
      const std::string Name = Path + "/" + Sub->GetCaption();
      if (Sub->GetCount()) {
        Walk(Sub, Name);
      } else if (Name != "/Help/User Guide" && Name != "/ ") {
        EXPECT_TRUE(static_cast<bool>(Sub->OnClick)) << Name;
      }
    }
  };
  Walk(O()->MainMenu1->GetItems(), "");
  Walk(O()->PopupMenu1->GetItems(), "");
  EXPECT_EQ(W()->GetMenu(), O()->MainMenu1);
}

}  // namespace

namespace {

// A file dialog that answers with the files it is given and records how it was asked.
struct TRecordingFiles : TAddFilesDialog {
  // Answer is the list of files the dialog returns; empty stands for a cancelled dialog.
  std::vector<String> Answer;
  String Asked;  // "several" or "one <filter>|<title>|<name>|<start>"
  bool Execute(const String&, const String&, const String&, std::vector<String>& Files) override
  {
    Asked = "several";
    Files = Answer;
    // The several-files form reports success only when there is at least one file to give back.
    return !Answer.empty();
  }
  bool ExecuteSingle(const String& Filter, const String& Title, const String& FileName, const String& StartFolder,
                     String& File) override
  {
    Asked = "one " + Filter + "|" + Title + "|" + FileName + "|" + StartFolder;
    // The one-file form accepts exactly one answer. Anything else counts as a cancel, and File is
    // left untouched.
    if (Answer.size() != 1) return false;
    File = Answer.front();
    return true;
  }
};

// "Browse" of the commands run before and after a conversion asks for one file only, from the
// documents folder; cancelled, the command stays.
TEST_F(TOptionPagesTest, BrowseForACommandAsksForOneFile)
{
  TRecordingFiles Files;
  // The real dialog is kept and put back at the end, so later tests use it again.
  TAddFilesDialog* Was = ScanHost().FilesDialog;
  ScanHost().FilesDialog = &Files;
  for (auto [Button, Label] : {std::pair<TControl*, TskSkinLabel*>{W()->skSkinSpeedButton20, W()->skSkinLabel2},
                               {W()->skSkinSpeedButton22, W()->skSkinLabel3}}) {
    Files.Answer = {"/opt/tools/after run.sh"};
    Button->OnClick(Button);
    // The recorded text is "one", then the filter "All Files|*.*", the title, the proposed name
    // and the start folder, joined by '|'.
    EXPECT_EQ(Files.Asked, "one All Files|*.*|Select File(s)|Filename|" + MyDocumentsFolder()) << Button->GetName();
    EXPECT_EQ(Label->GetCaption(), "/opt/tools/after run.sh");
    // An empty answer acts as a cancel, and the label must keep the command chosen before.
    Files.Answer.clear();
    Button->OnClick(Button);
    EXPECT_EQ(Label->GetCaption(), "/opt/tools/after run.sh") << "a cancelled Browse changed the command";
  }
  ScanHost().FilesDialog = Was;
}

// Every click on "Save conversion status on close", unticking included, saves the job list.
TEST_F(TOptionPagesTest, SaveConversionStatusSavesTheJobListOnEveryClick)
{
  const String Saved = WorkFolder + "laststatus.state";
  // Ticking saves the file. Deleting it afterwards lets the untick show that it writes the file
  // again on its own.
  W()->savestatus->SetChecked(true);
  ASSERT_TRUE(FileExists(Saved));
  DeleteFile(Saved);
  W()->savestatus->SetChecked(false);
  EXPECT_TRUE(FileExists(Saved)) << "unticking did not save the job list";
}

}  // namespace

namespace {

// "Version Info" shows the release notes of the program folder, their text without the RTF.
TEST_F(TOptionPagesTest, VersionInfoShowsTheReleaseNotes)
{
  const String Kept = ProgramFolder;
  // ProgramFolder is switched only for the load and set back before the checks, so a failed check
  // cannot leave it changed.
  ProgramFolder = Dir;
  // A small RTF document with a bold group and \par breaks. Its words must survive, and the
  // control words must not show.
  WriteBytes(Dir + "releasenotes.rtf", "{\\rtf1\\ansi {\\b Build 3.83.1}\\par Faster DVD scans.\\par}");
  W()->LoadReleaseNotes();
  ProgramFolder = Kept;
  const String Text = W()->rtf->GetLines()->GetText();
  EXPECT_NE(Text.find("Build 3.83.1"), String::npos) << Text;
  EXPECT_NE(Text.find("Faster DVD scans."), String::npos) << Text;
  EXPECT_EQ(Text.find("\\rtf"), String::npos) << Text;
  EXPECT_EQ(W()->rtf->GetParent(), W()->skSkinPageControl1->GetPage(5));
}

}  // namespace

namespace {

// The text of every label directly on Parent that reads Text (nullptr when none).
TControl* LabelReading(TWinControl* Parent, const String& Text)
{
  // Only direct children are searched, in control order, and the first control whose text matches
  // is returned. The match is on text, not on the control's class.
  for (int I = 0; I < Parent->GetControlCount(); ++I)
    if (Parent->GetControl(I)->GetText() == Text) return Parent->GetControl(I);
  return nullptr;
}

// The option pages carry their section captions, each above the options of its section.
TEST_F(TOptionPagesTest, OptionPagesShowTheirSectionCaptions)
{
  const struct {
    int Page;
    const char* Caption;
    TControl* Below;
  } Cases[] = {{0, "Quelvo settings:", W()->checkbox9},
               {1, "Language options", W()->cc},
               {2, "Media options", W()->episodes},
               {3, "Conversion options", W()->prioritybox1},
               {3, "Black bar removal", W()->radiobutton1}};
  for (const auto& C : Cases) {
    TControl* L = LabelReading(W()->skSkinPageControl1->GetPage(C.Page), C.Caption);
    ASSERT_NE(L, nullptr) << C.Caption;
    EXPECT_LE(L->GetTop() + L->GetHeight(), C.Below->GetTop() + 2) << C.Caption;
    EXPECT_GT(L->GetTop() + 40, C.Below->GetTop()) << C.Caption << " stands far from its section";
  }
}

// "Conversion profile:" shows only with the profile box: no caption over an empty gap.
TEST_F(TOptionPagesTest, TheProfileCaptionShowsOnlyWithTheProfileBox)
{
  TControl* Caption = nullptr;
  // The caption has no field of its own, so every component of the window is searched for its
  // text.
  for (int I = 0; I < W()->GetComponentCount() && !Caption; ++I)
    if (auto* C = dynamic_cast<TControl*>(W()->GetComponent(I)); C && C->GetText() == "Conversion profile:") Caption = C;
  ASSERT_NE(Caption, nullptr);
  // A control is showing only when it and each parent up to the window are visible.
  auto Showing = [this](TControl* C) {
    for (; C && C != W(); C = C->GetParent())
      if (!C->GetVisible()) return false;
    return true;
  };
  // Hiding Panel6 must also hide the caption, and showing it again must show both the caption and
  // the profile box.
  W()->Panel6->SetVisible(false);
  EXPECT_FALSE(Showing(Caption));
  W()->Panel6->SetVisible(true);
  EXPECT_TRUE(Showing(Caption));
  EXPECT_TRUE(Showing(W()->profilebox));
}

}  // namespace
