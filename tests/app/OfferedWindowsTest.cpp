// The preview window and the DVD title picker are not made at start-up but on the first call that
// needs them: each way in makes the window once, and the window it makes is the one start-up
// would have made (same controls, values, skin, pixels and place), even when the main window was
// moved and another device screen size chosen in between. Callers that only ask whether one
// exists make none, and the end frees whatever was made and ends a running tool as the preview
// window's end did.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/FormSkin.h"
#include "app/MainWindow.h"
#include "app/PreviewWindow.h"
#include "app/ProgramMain.h"
#include "app/QueueEditPanel.h"
#include "app/TitlePickerWindow.h"
#include "core/SourceRow.h"
#include "core/ToolProcesses.h"
#include "core/qv_detect.h"
#include "platform/display/DisplayBackend.h"
#include "platform/vcl/TrackBarCtrl.h"
#include "platform/win/WinUser.h"
#include "skin/controls/GraphicSkinControl.h"
#include "skin/controls/SkinControl.h"
#include "skin/controls/SkinStdLabels.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/input/SkinCheckListBox.h"
#include "skin/input/SkinComboBox.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/core/RunnerTestSupport.h"

namespace {

// Everything of a window a user or a caller could tell apart, one line each, and its pixels once
// shown.
struct TLook {
  // Compared as a whole, so both windows must give their lines in the same order: the form, its
  // frame, each component in the form's component order, then the place it is shown at.
  std::vector<std::string> Lines;
  // Filled by ReadPixels once the window is shown, with Width and Height giving its size;
  // ExpectSameLook compares the two windows pixel by pixel.
  std::vector<std::uint32_t> Pixels;
  int Width = 0, Height = 0;
};

// Gives "left,top widthxheight"; for example, a control at 10,20 that is 300 wide and 40 high
// gives "10,20 300x40".
std::string BoundsText(TControl* C)
{
  return std::to_string(C->GetLeft()) + "," + std::to_string(C->GetTop()) + " " + std::to_string(C->GetWidth()) +
         "x" + std::to_string(C->GetHeight());
}

// Which skin data a component holds: "program" for the program's, "none", or "other".
std::string SkinOf(TComponent* C)
{
  // Only the three skinnable kinds below hold skin data. Any other component returns an empty
  // string, so its line gets no skin word at all.
  TskSkinData* Data = nullptr;
  if (auto* S = dynamic_cast<TskSkinControl*>(C))
    Data = S->GetSkinDataComponent();
  else if (auto* G = dynamic_cast<TskGraphicSkinControl*>(C))
    Data = G->GetSkinDataComponent();
  else if (auto* L = dynamic_cast<TskSkinStdLabel*>(C))
    Data = L->GetSkinDataComponent();
  else
    return "";
  // The program's own skin data is checked first. Any other non-null data counts as "other", and
  // null counts as "none".
  return Data == ProgramSkinData() ? " skin:program" : Data ? " skin:other" : " skin:none";
}

// The lines are built before F is shown, so the first line records the state the window had when
// it was handed in. F is left shown afterwards.
TLook LookAt(TForm* F)
{
  TLook L;
  auto Add = [&L](const std::string& S) { L.Lines.push_back(S); };
  Add("form " + std::string(F->GetName()) + " \"" + F->GetCaption() + "\" " + BoundsText(F) + " client " +
      std::to_string(F->GetClientWidth()) + "x" + std::to_string(F->GetClientHeight()) +
      (F->GetVisible() ? " shown" : " hidden"));
  // GetSkinnedForm may give null, and that case is written as "no frame" rather than dereferenced.
  TskSkinnedForm* Frame = GetSkinnedForm(F);
  // The border icon set is written as a number, so any difference in the set of buttons changes
  // the line.
  Add(Frame ? "frame icons " + std::to_string(static_cast<int>(Frame->GetBorderIcons())) +
                  (Frame->GetShowIcon() ? " icon" : " no icon") +
                  (Frame->GetSkinData() == ProgramSkinData() ? " skin:program" : " skin:other")
            : "no frame");
  for (int I = 0; I < F->GetComponentCount(); ++I) {
    TComponent* C = F->GetComponent(I);
    std::string S = std::string(C->ClassName()) + " " + std::string(C->GetName()) + SkinOf(C);
    // Only controls have bounds, visibility, caption and hint. Other components keep just their
    // class, name and skin.
    if (auto* Control = dynamic_cast<TControl*>(C))
      S += " " + BoundsText(Control) + (Control->GetVisible() ? " shown" : " hidden") + " \"" +
           Control->GetCaption() + "\" hint \"" + Control->GetHint() + "\"";
    // For a track bar, its range, position and selection are included, because a window made late
    // must load the same values as one made at start-up.
    if (auto* Bar = dynamic_cast<TTrackBar*>(C))
      S += " bar " + std::to_string(Bar->GetMin()) + ".." + std::to_string(Bar->GetMax()) + " at " +
           std::to_string(Bar->GetPosition()) + " sel " + std::to_string(Bar->GetSelStart()) + "-" +
           std::to_string(Bar->GetSelEnd());
    if (auto* Box = dynamic_cast<TskSkinComboBox*>(C))
      S += " item " + std::to_string(Box->GetItemIndex()) + " of " + std::to_string(Box->GetItems()->GetCount());
    // The selected index comes first, then every item in order with its tick, so both the order
    // and the ticks are compared.
    if (auto* List = dynamic_cast<TskSkinCheckListBox*>(C)) {
      S += " item " + std::to_string(List->GetItemIndex()) + ":";
      for (int Item = 0; Item < List->GetItems()->GetCount(); ++Item)
        S += " \"" + List->GetItems()->Get(Item) + (List->GetChecked(Item) ? "\" ticked" : "\"");
    }
    Add(S);
  }
  // Shown: its place on the screen and its pixels.
  F->Show();
  // Pending messages run before the flush, so the window has painted before its pixels are read.
  Application->ProcessMessages();
  GetDisplayBackend().Flush();
  // This is recorded after Show, apart from the first line's bounds, so a window that is placed
  // when it is shown is compared at its final place.
  Add("shown at " + BoundsText(F));
  GetDisplayBackend().ReadPixels(GetDisplayWindow(F->GetHandle()), L.Pixels, L.Width, L.Height);
  return L;
}

// The queue rows a window may write into.
std::vector<std::string> RowsOf(TMainWindow* M)
{
  // Both queue grids are read. Row 0 is skipped as the header, and only non-empty cells are kept,
  // as "row/col text"; for example, "1/3 Clip one".
  std::vector<std::string> Out;
  for (TskSkinStringGrid* G : {M->StringGrid1, M->dq})
    for (int Row = 1; Row < G->GetRowCount(); ++Row)
      for (int Col = 0; Col < G->GetColCount(); ++Col)
        if (!G->GetCells(Col, Row).empty())
          Out.push_back(std::to_string(Row) + "/" + std::to_string(Col) + " " + G->GetCells(Col, Row));
  return Out;
}

// Eager is the window made at start-up, and Late is the one made by its first use.
void ExpectSameLook(const TLook& Eager, const TLook& Late)
{
  EXPECT_EQ(Late.Lines, Eager.Lines);
  // The sizes are asserted rather than expected, because the loop below indexes Late by Eager's
  // size.
  ASSERT_EQ(Late.Width, Eager.Width);
  ASSERT_EQ(Late.Height, Eager.Height);
  // Empty pixels would make the comparison pass with nothing compared.
  ASSERT_FALSE(Eager.Pixels.empty());
  std::size_t Differ = 0;
  for (std::size_t I = 0; I < Eager.Pixels.size(); ++I) Differ += Eager.Pixels[I] != Late.Pixels[I];
  EXPECT_EQ(Differ, 0u) << "pixels differ";
}

// Counts the listed forms whose entry starts with Class followed by a space, so "TForm2" matches
// "TForm2 ..." but not "TForm20 ...".
int CountListed(const char* Class)
{
  const std::vector<std::string> Forms = ListedForms();
  return static_cast<int>(std::count_if(Forms.begin(), Forms.end(), [Class](const std::string& F) {
    return F.rfind(std::string(Class) + " ", 0) == 0;
  }));
}

class TOfferedWindows : public TProgramHomeTest {
protected:
  void SetUp() override
  {
    TProgramHomeTest::SetUp();
    runnertest::EnsureHeadlessDisplay();
  }
  void TearDown() override
  {
    // Several ways turn UiSync on, so it is reset here to keep the next test from starting with it
    // on.
    UiSync = false;
    TProgramHomeTest::TearDown();
  }

  // What may change between start-up and the first use: the main window moves and grows, and
  // another device screen size is chosen (the preview's caption is computed from it).
  void ChangeTheMainWindow()
  {
    // The window is moved by 137,61 and grown by 40x20, so a window made later could tell it apart
    // if it followed the main window.
    TMainWindow* M = W();
    M->SetBounds(M->GetLeft() + 137, M->GetTop() + 61, M->GetWidth() + 40, M->GetHeight() + 20);
    TStrings* Sizes = M->screensize->GetItems();
    const String Before = M->screensize->GetText();
    // Picks the first list item whose text differs from the current one. The assert below fails if
    // the list offers no other text.
    for (int I = 0; I < Sizes->GetCount() && M->screensize->GetText() == Before; ++I) M->screensize->SetItemIndex(I);
    ASSERT_NE(M->screensize->GetText(), Before);
  }

  // A used source row 1, selected; Path need not exist.
  void PutSource(const String& Path)
  {
    auto* G = W()->StringGrid1;
    // Makes sure row 1 exists. The grid is never shrunk.
    G->SetRowCount(std::max(G->GetRowCount(), 2));
    G->SetCells(scNumber, 1, "00001");
    G->SetCells(scType, 1, "VIDEO");
    G->SetCells(scSourcePath, 1, Path);
    G->SetCells(scInputArgs, 1, "\"" + Path + "\"");
    G->SetCells(scOutputName, 1, "Clip one");
    G->SetCells(scAspect, 1, "2.35");
    G->SetCells(scLength, 1, "120");
    G->SetCells(scWidth, 1, "640");
    G->SetCells(scHeight, 1, "360");
    G->SetCells(scTrimStart, 1, "20");
    G->SetCells(scTrimEnd, 1, "90");
    // Row 1 is selected because the ways in read the selected row.
    G->SetRow(1);
  }
};

TEST_F(TOfferedWindows, StartUpMakesNeitherAndAskingWhetherOneExistsMakesNone)
{
  // Before Start, the accessors return null instead of making a window.
  EXPECT_EQ(ProgramPreviewWindow(), nullptr) << "nothing before start-up";
  EXPECT_EQ(ProgramTitlePicker(), nullptr);
  ASSERT_TRUE(Start()) << Failure;
  EXPECT_EQ(CountListed("TMainWindow"), 1);
  EXPECT_EQ(CountListed("THistoryWindow"), 1) << "the history window starts the history: made at start-up";
  // The callers that only ask.
  EXPECT_EQ(FindProgramForm("Form2"), nullptr);
  EXPECT_EQ(FindProgramForm("Form5"), nullptr);
  // Each of the calls below reaches the preview window only if it exists. The checks after them
  // show that none of them made it.
  ASSERT_TRUE(DetectionHost().PlacePreviewPicture);
  DetectionHost().PlacePreviewPicture(640, 360);
  PreviewBrightnessChange();
  PreviewContrastChange();
  EXPECT_NE(DetectionHost().Picker, nullptr) << "a scan that is to ask for titles still asks";
  EXPECT_EQ(Form2, nullptr);
  EXPECT_EQ(Form5, nullptr);
  EXPECT_EQ(CountListed("TForm2"), 0);
  EXPECT_EQ(CountListed("TForm5"), 0);
}

TEST_F(TOfferedWindows, EveryWayInMakesThePreviewWindowOnceAsStartUpWouldHaveMadeIt)
{
  // This path is never created, so a load sees a source that does not exist.
  const String Gone = Dir + "no such clip.avi";
  const struct {
    const char* Name;
    std::function<void(TMainWindow*)> Use;
  } Ways[] = {
      {"its accessor", [](TMainWindow*) { ProgramPreviewWindow(); }},
      {"a source row loaded into the queue editor",
       [&](TMainWindow* M) {
         PutSource(Gone);
         // UiSync is turned on before each use that goes through the main window's controls, as in
         // the other ways. It stays on until TearDown.
         UiSync = true;
         M->QueueEdit->StringGridClick(nullptr);
       }},
      {"a device row shown in the controls",
       [](TMainWindow* M) {
         // Columns 7 and 8 of device row 1 hold the values that dqClick loads into the window's
         // bars.
         M->dq->SetCells(7, 1, "37");
         M->dq->SetCells(8, 1, "-12");
         UiSync = true;
         M->dqClick(M);
       }},
      {"the queue editor's Preview button",
       [&](TMainWindow* M) {
         PutSource(Gone);
         UiSync = true;
         TControl* Button = M->QueueEdit->skSkinSpeedButton9;
         // A button-down and button-up at 5,5, sent as messages, stand in for a user's click.
         Button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
         Button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
       }},
  };
  // Every way runs two full starts: one that makes the window at start-up, and one that leaves it
  // to the first use.
  for (const auto& Way : Ways) {
    SCOPED_TRACE(Way.Name);
    // Start-up's window: made before anything changed, then used.
    ASSERT_TRUE(Start()) << Failure;
    // Made right after Start and before any change, as start-up would make it.
    TForm2* Eager = ProgramPreviewWindow();
    ASSERT_NE(Eager, nullptr);
    ChangeTheMainWindow();
    Way.Use(W());
    // The rows and the status after the use are kept, so the late run must write the same things.
    const std::vector<std::string> EagerRows = RowsOf(W());
    const String EagerStatus = W()->status->GetCaption();
    // LookAt shows the window, so its look must be taken before the windows end.
    const TLook EagerLook = LookAt(Eager);
    DestroyProgramWindows();

    // The window made by its first use.
    ASSERT_TRUE(Start()) << Failure;
    ChangeTheMainWindow();
    // Neither Start nor ChangeTheMainWindow may make the window; only the use below may.
    ASSERT_EQ(Form2, nullptr);
    Way.Use(W());
    ASSERT_NE(Form2, nullptr) << "not made by its first use";
    EXPECT_EQ(ProgramPreviewWindow(), Form2);
    EXPECT_EQ(CountListed("TForm2"), 1);
    EXPECT_EQ(RowsOf(W()), EagerRows);
    EXPECT_EQ(W()->status->GetCaption(), EagerStatus);
    // The two looks must be equal even though the late window was made after the move and the new
    // screen size.
    ExpectSameLook(EagerLook, LookAt(Form2));
    // A second use makes no second window.
    Way.Use(W());
    EXPECT_EQ(CountListed("TForm2"), 1);
    DestroyProgramWindows();
  }
}

TEST_F(TOfferedWindows, EveryWayInMakesTheTitlePickerOnceWhereStartUpWouldHavePlacedIt)
{
  const std::vector<String> Titles = {"DVD - Movie_1 - 1:45:03", "DVD - Extras - 0:05:10"};
  const struct {
    const char* Name;
    std::function<void()> Use;
  } Ways[] = {
      {"its accessor", [] { ProgramTitlePicker(); }},
      {"the DVD scan's question", [&] { DetectionHost().Picker->Open(Titles); }},
  };
  for (const auto& Way : Ways) {
    SCOPED_TRACE(Way.Name);
    ASSERT_TRUE(Start()) << Failure;
    TForm5* Eager = ProgramTitlePicker();
    ASSERT_NE(Eager, nullptr);
    ChangeTheMainWindow();
    Way.Use();
    const TLook EagerLook = LookAt(Eager);
    DestroyProgramWindows();

    ASSERT_TRUE(Start()) << Failure;
    ChangeTheMainWindow();
    ASSERT_EQ(Form5, nullptr);
    Way.Use();
    ASSERT_NE(Form5, nullptr) << "not made by its first use";
    EXPECT_EQ(ProgramTitlePicker(), Form5);
    // After a first use, the scan's picker is the title window, so a later scan reaches the same
    // window.
    EXPECT_EQ(DetectionHost().Picker, Form5) << "the scan reaches the picker itself";
    EXPECT_EQ(CountListed("TForm5"), 1);
    ExpectSameLook(EagerLook, LookAt(Form5));
    Way.Use();
    EXPECT_EQ(CountListed("TForm5"), 1);
    DestroyProgramWindows();
  }
}

TEST_F(TOfferedWindows, TheEndFreesWhatWasMadeAndMakesNothing)
{
  const struct {
    const char* Name;
    bool Preview, Picker;
  } Cases[] = {
      {"neither made", false, false},
      {"preview made", true, false},
      {"picker made", false, true},
      {"both made", true, true},
  };
  // The baseline is taken after one start and end, so windows that outlive a first start are
  // already in it. Only windows left by each case count.
  ASSERT_TRUE(Start()) << Failure;
  DestroyProgramWindows();
  const std::vector<std::string> Before = LeftWindows();
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_TRUE(Start()) << Failure;
    if (C.Preview) {
      ASSERT_NE(ProgramPreviewWindow(), nullptr);
    }
    if (C.Picker) {
      ASSERT_NE(ProgramTitlePicker(), nullptr);
    }
    DestroyProgramWindows();
    EXPECT_EQ(Form2, nullptr);
    EXPECT_EQ(Form5, nullptr);
    // After the end, the accessors must return null rather than make a fresh window.
    EXPECT_EQ(ProgramPreviewWindow(), nullptr) << "made after the end";
    EXPECT_EQ(ProgramTitlePicker(), nullptr) << "made after the end";
    EXPECT_EQ(DetectionHost().Picker, nullptr);
    // Any window left behind by a case shows up as a difference from the baseline.
    EXPECT_EQ(LeftWindows(), Before);
  }
}

// Ending the program's windows while a tool runs (no conversion) ends the tool, as destroying the
// preview window always did: also when the window was never made.
TEST_F(TOfferedWindows, TheEndEndsARunningToolWhetherThePreviewWasMadeOrNot)
{
  // The tool lies in the lookup folder set below, under the name the kill routines search for.
  const std::string Tool = Home + ".local/share/Quelvo3/mplayer.exe";
  // The "stall" script keeps the fake tool alive, so it is still there when the windows end.
  setenv("QV_FAKETOOL_SCRIPT", "stall", 1);
  for (const bool Made : {true, false}) {
    SCOPED_TRACE(Made ? "preview made" : "preview never made");
    ASSERT_TRUE(Start()) << Failure;
    // Limits the search and the kill to this run's folder, so no other process of that name is
    // touched.
    SetToolLookupFolder(Home + ".local/share/Quelvo3/");
    if (Made) {
      ASSERT_NE(ProgramPreviewWindow(), nullptr);
    }
    // create_symlink throws if the link already exists, so the one from the previous pass is
    // removed first.
    std::filesystem::remove(Tool);
    std::filesystem::create_symlink(std::string(QV_TEST_BIN_DIR) + "/qv_faketool", Tool);
    W()->XcCreateProcess1->SetCommandLine("\"" + Tool + "\"");
    W()->XcCreateProcess1->StartProcess();
    // Set by hand, because the tool is started straight on the runner and not through a preview.
    ToolRunning = true;
    // Polls up to 500 times, 10 ms apart, which gives the tool about five seconds to appear.
    for (int I = 0; I < 500 && FindProcessIdByExeName(Tool) == -1; ++I) usleep(10000);
    ASSERT_NE(FindProcessIdByExeName(Tool), -1) << "the tool did not start";
    DestroyProgramWindows();
    for (int I = 0; I < 500 && FindProcessIdByExeName(Tool) != -1; ++I) usleep(10000);
    const Integer Left = FindProcessIdByExeName(Tool);
    EXPECT_EQ(Left, -1) << "the tool outlived the windows";
    // A tool that outlived the windows is killed here, so it does not run on into the next pass.
    if (Left != -1) CloseOrKillProcess(static_cast<DWORD>(Left), 0);
    ToolRunning = false;
    // Undone at the end of each pass because the next Start runs without it.
    SetToolLookupFolder("");
  }
  unsetenv("QV_FAKETOOL_SCRIPT");
}

}  // namespace
