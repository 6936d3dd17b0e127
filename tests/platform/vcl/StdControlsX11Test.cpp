// Every standard control on one form, shown on a real X server (Xvfb) through the X11 backend;
// the test keeps a screenshot of the form as an artefact of the build.
#include <gtest/gtest.h>

#include "platform/display/Screenshot.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/ComboBoxCtrl.h"
#include "platform/vcl/EditCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/ListBoxCtrl.h"
#include "platform/vcl/ListViewCtrl.h"
#include "platform/vcl/PageCtrl.h"
#include "platform/vcl/RichEditCtrl.h"
#include "platform/vcl/ScrollBarCtrl.h"
#include "platform/vcl/TrackBarCtrl.h"
#include "platform/vcl/TreeViewCtrl.h"
#include "tests/support/X11Fixture.h"

namespace {

String ScreenshotFile()
{
  // The path is built from the compile-time QV_TEST_BIN_DIR and points one level above it; the
  // parent process checks for this same file once the child has run.
  return String(QV_TEST_BIN_DIR) + "/../std-controls-x11.png";
}

String HintScreenshotFile()
{
  // Kept apart from the form's screenshot so the parent test can check each file on its own.
  return String(QV_TEST_BIN_DIR) + "/../std-hint-x11.png";
}

// Passes Form to the constructor and also makes it the parent, so the control is drawn inside the
// form; the bounds are in the form's client coordinates.
template <typename T>
T* Place(TForm* Form, int Left, int Top, int Width, int Height)
{
  auto* control = new T(Form);
  control->SetParent(Form);
  control->SetBounds(Left, Top, Width, Height);
  return control;
}

// The part that runs in the child process, on the X server named by the environment.
void ShowEveryControl(const char*, TDisplayBackend* Display)
{

  // Created with a null owner, so this function deletes it itself at the end, after the hint.
  auto* form = new TForm(nullptr);
  form->SetCaption("Standard controls");
  form->SetBounds(20, 20, 660, 470);
  Place<TLabel>(form, 10, 10, 120, 16)->SetCaption("&Name:");
  Place<TEdit>(form, 10, 28, 150, 22)->SetText("Edit text");
  auto* memo = Place<TMemo>(form, 10, 56, 150, 70);
  memo->GetLines()->Add("First line of a memo");
  memo->GetLines()->Add("Second line");
  auto* list = Place<TListBox>(form, 10, 132, 150, 80);
  for (const char* item : {"Apple", "Banana", "Cherry", "Date"})
    list->GetItems()->Add(item);
  list->SetItemIndex(1);
  auto* combo = Place<TComboBox>(form, 10, 218, 150, 22);
  combo->GetItems()->Add("DVD folder");
  combo->GetItems()->Add("Disc image");
  combo->SetItemIndex(0);
  auto* tree = Place<TTreeView>(form, 170, 10, 150, 130);
  TTreeNode* root = tree->GetItems()->Add(nullptr, "Videos");
  tree->GetItems()->AddChild(root, "Holiday.mkv");
  tree->GetItems()->AddChild(root, "Concert.avi");
  // Expanding the root makes its two children visible in the screenshot.
  root->Expand(false);
  auto* view = Place<TListView>(form, 170, 146, 300, 94);
  view->SetViewStyle(vsReport);
  TListColumn* column = view->GetColumns()->Add();
  column->SetCaption("File");
  // Only the first column gets an explicit width, which places the "Size" column after it; the
  // second column keeps whatever width it starts with.
  column->SetWidth(160);
  view->GetColumns()->Add()->SetCaption("Size");
  view->GetItems()->Add()->SetCaption("movie.mp4");
  auto* rich = Place<TRichEdit>(form, 330, 10, 140, 130);
  rich->GetLines()->Add("Release notes");
  auto* pages = Place<TPageControl>(form, 480, 10, 170, 120);
  for (const char* caption : {"General", "Video"}) {
    // Each sheet is owned by the form but joins the page control through SetPageControl; index 0
    // then shows "General".
    auto* sheet = new TTabSheet(form);
    sheet->SetPageControl(pages);
    sheet->SetCaption(caption);
  }
  pages->SetActivePageIndex(0);
  auto* group = Place<TGroupBox>(form, 480, 136, 170, 60);
  group->SetCaption("Group");
  Place<TPanel>(form, 480, 202, 170, 38)->SetCaption("Panel");
  Place<TBevel>(form, 10, 248, 640, 4);
  auto* grid = Place<TStringGrid>(form, 10, 258, 400, 120);
  grid->SetCells(1, 0, "Device");
  grid->SetCells(1, 1, "Phone");
  Place<TScrollBar>(form, 420, 258, 230, 18);
  Place<TTrackBar>(form, 420, 282, 230, 32);
  Place<TButton>(form, 560, 400, 90, 28)->SetCaption("OK");
  form->Show();
  // Pumping lets the server map and paint every window before the pixels are read; without it the
  // PNG could catch the form half drawn.
  PumpDisplay(Display, 20);
  const String file = ScreenshotFile();
  // Removing any old file first means the parent's FileExists check can only pass if this run
  // wrote it.
  DeleteFile(file);
  // The control handle is turned into the X window through GetDisplayWindow before its pixels are
  // saved.
  EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(form->GetHandle()), file));

  // A hint of two lines, with descenders, as the application shows it.
  auto* hint = new THintWindow(nullptr);
  const String text = "Pick the source: a DVD folder, a disc image or a single video file";
  // CalcHintRect measures the text at a maximum width of 220, which wraps this sentence onto two
  // lines; OffsetRect then moves the rectangle to 60,300 on the screen.
  TRect bounds = hint->CalcHintRect(220, text);
  OffsetRect(&bounds, 60, 300);
  hint->ActivateHint(bounds, text);
  PumpDisplay(Display, 10);
  const String hintFile = HintScreenshotFile();
  DeleteFile(hintFile);
  EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(hint->GetHandle()), hintFile));
  delete hint;
  delete form;
  // Gives any messages queued by the two deletions a chance to run before the child returns.
  Application->ProcessMessages();
}

class StdControlsOnX11 : public TX11Fixture {};

TEST_F(StdControlsOnX11, AFormWithEveryControlIsShownAndKeptAsAScreenshot)
{
  // RunOnServer runs ShowEveryControl in a child process on the X server; the child's own return
  // value is not Parent, so only the parent goes on to the checks below.
  if (RunOnServer("QV_STD_CONTROLS_X11", ShowEveryControl) != TXvfbChild::Parent)
    return;
  // The child's EXPECTs count in the other process; here the only evidence the parent has is the
  // files the child left on disk.
  EXPECT_TRUE(FileExists(ScreenshotFile()));
  EXPECT_TRUE(FileExists(HintScreenshotFile()));
}

} // namespace
