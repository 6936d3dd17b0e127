/*
 * Builds the queue's editing panel at run time and keeps it in step with the current row of the
 * source grid. StringGridClick loads a row into the controls while UiSync is cleared, so the
 * controls' change events write nothing back. Outside a load, each handler writes its control's
 * value into the cells of the current or selected rows, and a running tool may get a slave
 * command. FLoadedRow remembers the row the panel shows, and FCleaning stops the name edit from
 * handling its own cleaned text. The same file also holds the batch rename, the row removal, the
 * size column and the grids' titles and widths.
 */
#include "app/QueueEditPanel.h"

#include <cmath>

#include "app/FormSkin.h"
#include "app/WindowParts.h"
#include "core/JobStatusText.h"
#include "core/SourceRecognition.h"
#include "core/SourceRow.h"
#include "core/TrackChoice.h"
#include "core/OptionControls.h"
#include "core/qv_detect.h"
#include "core/qv_functions.h"
#include "core/qv_joblist.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace {

// Creates a control owned by Owner and names it. If the new control's text has become its name,
// the text is emptied, so no control shows its own name. It is then parented and placed.
template <class T>
T* Put(TComponent* Owner, TWinControl* Parent, const char* Name, int Left, int Top, int Width, int Height)
{
  auto* C = new T(Owner);
  C->SetName(Name);
  if (C->GetText() == Name) C->SetText("");
  C->SetParent(Parent);
  C->SetBounds(Left, Top, Width, Height);
  return C;
}

// The label sits 3 pixels below Top, level with the 22-pixel edits placed at the same Top beside
// it.
TskSkinStdLabel* Text(TComponent* Owner, TWinControl* Parent, const String& Caption, int Left, int Top,
                      int Width)
{
  auto* L = new TskSkinStdLabel(Owner);
  BeginMaking(L);
  L->SetCaption(Caption);
  L->SetParent(Parent);
  L->SetBounds(Left, Top + 3, Width, 18);
  EndMaking(L);
  return L;
}

// An integer spin edit from 1 to 99 that starts at 1. SetSpinFromCell lowers its maximum to the
// row's count when a row is loaded.
TskSkinSpinEdit* Spin(TComponent* Owner, TWinControl* Parent, const char* Name, int Left, int Top)
{
  auto* E = Put<TskSkinSpinEdit>(Owner, Parent, Name, Left, Top, 56, 22);
  E->SetValueType(vtInteger);
  E->SetMinValue(1);
  E->SetMaxValue(99);
  E->SetIncrement(1);
  E->SetValue(1);
  return E;
}

// Rounds the cell's number to the nearest int, so "12.6" becomes 13 and "12.4" becomes 12.
int Whole(const String& Cell) { return static_cast<int>(std::lround(StrToFloatSafe(Cell))); }

String SpinText(TskSkinSpinEdit* E) { return IntToStr(static_cast<int>(std::lround(E->GetValue()))); }

// The command word, then the item's first word and one blank ("switch_audio 128 ").
String SlaveText(const char* Command, const String& Item)
{
  // An item with no blank adds nothing after the command: "sub_select" with Item "2" gives
  // "sub_select ".
  const size_t Blank = Item.find(' ');
  return String(Command) + " " + (Blank == String::npos ? String() : Item.substr(0, Blank + 1));
}

// Count > 1 in the cell: the spin edits take it as their maximum.
bool CountAbove1(const String& Cell, int& Count)
{
  // Count is left unchanged when the trimmed cell is not an integer or is 1 or less. For example,
  // " 12 " sets Count to 12, while "1" returns false.
  int N = 0;
  if (!TryStrToInt(Trim(Cell), N) || N <= 1) return false;
  Count = N;
  return true;
}

void SetSpinFromCell(TskSkinSpinEdit* E, int Max, const String& Cell)
{
  // The maximum is set before the value, so the clamp uses the row's count. An empty cell keeps
  // the current value. With Max 8, the cell "12" gives 8 and "0" gives 1.
  E->SetMaxValue(Max);
  double V = E->GetValue();
  if (!Cell.empty()) V = StrToFloatSafe(Cell);
  E->SetValue(std::min<double>(std::max<double>(V, 1), Max));
}

}  // namespace

// Each "/" and each control byte is replaced by one blank, so cleaning keeps the length unless the
// name is cut.
bool CleanOutputName(const String& Text, String& Clean, String& Why)
{
  Clean.clear();
  Why.clear();
  bool Slash = false, Control = false;
  for (char C : Text) {
    const auto U = static_cast<unsigned char>(C);
    if (C == '/') {
      Slash = true;
      Clean += ' ';
    } else if (U < 0x20 || U == 0x7F) {
      Control = true;
      Clean += ' ';
    } else {
      Clean += C;
    }
  }
  bool Cut = false;
  // The name is cut only when the cleaned text is longer than MaxOutputNameBytes.
  if (Clean.size() > MaxOutputNameBytes) {
    size_t End = MaxOutputNameBytes;
    // Never end inside a multi-byte character.
    while (End > 0 && (static_cast<unsigned char>(Clean[End]) & 0xC0) == 0x80) --End;
    Clean.resize(End);
    Cut = true;
  }
  if (Slash) Why += "\"/\" would name a folder and became a blank. ";
  if (Control) Why += "Line breaks and other control characters became blanks. ";
  if (Cut) Why += "The name was cut to " + IntToStr(static_cast<int>(MaxOutputNameBytes)) + " bytes. ";
  // Each message ends with a blank, and the trim removes the last one.
  Why = Trim(Why);
  const String Bare = Trim(Clean);
  // The test uses the trimmed text, so "  " and " . " are refused. An accepted Clean keeps its
  // leading and trailing blanks. A refusal replaces every earlier message in Why.
  if (Bare.empty() || Bare == "." || Bare == "..") {
    Why = "\"" + Clean + "\" is no file name: the name was not changed.";
    return false;
  }
  return true;
}

int ChooseAspectItem(TStrings* Items, const String& Cell)
{
  if (Cell.empty()) return -1;
  // Two decimals: the cell "1.7777" is looked for as "1.78", so it matches an item such as
  // "1.78:1". The loop keeps the last match.
  const String T = Format("%.2f", StrToFloatSafe(Cell));
  int Found = -1;
  for (int I = 0; I < Items->GetCount(); ++I)
    if ((" " + Items->Get(I)).find(T) != String::npos) Found = I;
  if (Found >= 0) return Found;
  return Items->Add(T + ":1");
}

String SeekBarHint(int Position, int SelStart, int SelEnd, int Max)
{
  // The middle value is the length of the selection: SelStart 10 and SelEnd 70 show 60 seconds.
  return SecondsToHMS(Position) + " (" + SecondsToHMS(SelEnd - SelStart) + " " + SecondsToHMS(Max) + ")";
}

TQueueEditPanel::TQueueEditPanel(TForm1* Form, TWinControl* Parent, const TRect& Bounds)
    : F(Form), G(Form->StringGrid1)
{
  // Each control is owned by the form and placed in three columns on the panel.
  modify = Put<TskSkinPanel>(F, Parent, "modify", Bounds.left, Bounds.top, Bounds.right - Bounds.left,
                             Bounds.bottom - Bounds.top);
  // Left column: name, convert flag, tracks, preview.
  Text(F, modify, "Modify resulting filename:", 8, 6, 230);
  edit2 = Put<TskSkinEdit>(F, modify, "edit2", 8, 28, 240, 22);
  checkbox3 = Put<TskSkinCheckRadioBox>(F, modify, "checkbox3", 8, 56, 240, 22);
  checkbox3->SetCaption("Enable selection for conversion");
  audiopanel = Put<TskSkinPanel>(F, modify, "audiopanel", 4, 84, 248, 50);
  Text(F, audiopanel, "Audio language:", 4, 0, 200);
  combobox2 = Put<TskSkinComboBox>(F, audiopanel, "combobox2", 4, 22, 240, 22);
  subspanel = Put<TskSkinPanel>(F, modify, "subspanel", 4, 138, 248, 50);
  checkbox6 = Put<TskSkinCheckRadioBox>(F, subspanel, "checkbox6", 4, 0, 200, 22);
  checkbox6->SetCaption("Subtitles:");
  combobox3 = Put<TskSkinComboBox>(F, subspanel, "combobox3", 4, 24, 240, 22);
  for (TskSkinComboBox* C : {combobox2, combobox3}) C->SetStyle(spcbFixedStyle);
  skSkinSpeedButton9 = Put<TskSkinSpeedButton>(F, modify, "skSkinSpeedButton9", 8, 196, 120, 24);
  skSkinSpeedButton9->SetCaption("Preview");
  skSkinSpeedButton9->SetSkinDataName("button");
  // Middle: chapters and angle.
  scenes = Put<TskSkinPanel>(F, modify, "scenes", 262, 4, 250, 64);
  skSkinCheckRadioBox1 = Put<TskSkinCheckRadioBox>(F, scenes, "skSkinCheckRadioBox1", 4, 4, 100, 22);
  skSkinCheckRadioBox1->SetCaption("Start scene:");
  skSkinSpinEdit1 = Spin(F, scenes, "skSkinSpinEdit1", 106, 4);
  Text(F, scenes, "Stop", 166, 4, 30);
  skSkinSpinEdit2 = Spin(F, scenes, "skSkinSpinEdit2", 194, 4);
  skSkinCheckRadioBox2 = Put<TskSkinCheckRadioBox>(F, scenes, "skSkinCheckRadioBox2", 4, 34, 130, 22);
  skSkinCheckRadioBox2->SetCaption("Split in parts of ");
  skSkinSpinEdit3 = Spin(F, scenes, "skSkinSpinEdit3", 136, 34);
  Text(F, scenes, "scenes", 196, 34, 50);
  angles = Put<TskSkinPanel>(F, modify, "angles", 262, 72, 250, 32);
  skSkinCheckRadioBox3 = Put<TskSkinCheckRadioBox>(F, angles, "skSkinCheckRadioBox3", 4, 4, 120, 22);
  skSkinCheckRadioBox3->SetCaption("Select angle:");
  skSkinSpinEdit4 = Spin(F, angles, "skSkinSpinEdit4", 136, 4);
  // The optional panels stay hidden until a row load finds tracks, chapters or angles for them.
  for (TskSkinPanel* P : {audiopanel, subspanel, scenes, angles}) P->SetVisible(false);
  // Right: the batch rename.
  const int R = 524;
  Text(F, modify, "Batch Rename:", R, 6, 200);
  Text(F, modify, "Name", R, 30, 90);
  skSkinEdit1 = Put<TskSkinEdit>(F, modify, "skSkinEdit1", R + 96, 30, 150, 22);
  skSkinEdit1->SetText("tvshow s01e");
  Text(F, modify, "Number(Auto)", R, 58, 90);
  skSkinEdit2 = Put<TskSkinEdit>(F, modify, "skSkinEdit2", R + 96, 58, 60, 22);
  skSkinEdit2->SetText("01");
  skSkinEdit3 = Put<TskSkinEdit>(F, modify, "skSkinEdit3", R + 160, 58, 86, 22);
  skSkinCheckRadioBox11 = Put<TskSkinCheckRadioBox>(F, modify, "skSkinCheckRadioBox11", R, 86, 150, 22);
  skSkinCheckRadioBox11->SetCaption("Enabled only");
  skSkinCheckRadioBox11->SetChecked(true);
  skSkinSpeedButton19 = Put<TskSkinSpeedButton>(F, modify, "skSkinSpeedButton19", R, 114, 120, 24);
  skSkinSpeedButton19->SetCaption("Rename");
  skSkinSpeedButton19->SetSkinDataName("button");

  // Wraps a member handler as an event callable that is bound to this panel.
  auto On = [this](void (TQueueEditPanel::*Handler)(TObject*)) {
    return [this, Handler](TObject* Sender) { (this->*Handler)(Sender); };
  };
  // Row and range selection let a selection span whole rows. CheckBox3Click, RemovefromQueue1Click
  // and the rename act on that span.
  G->SetOptions(G->GetOptions() | goRangeSelect | goRowSelect);
  G->OnClick = On(&TQueueEditPanel::StringGridClick);
  edit2->OnChange = On(&TQueueEditPanel::Edit2Change);
  checkbox3->OnClick = On(&TQueueEditPanel::CheckBox3Click);
  combobox2->OnChange = On(&TQueueEditPanel::ComboBox2Change);
  combobox3->OnChange = On(&TQueueEditPanel::ComboBox3Change);
  checkbox6->OnClick = On(&TQueueEditPanel::CheckBox6Click);
  skSkinCheckRadioBox1->OnClick = On(&TQueueEditPanel::skSkinCheckRadioBox1Click);
  skSkinCheckRadioBox2->OnClick = On(&TQueueEditPanel::skSkinCheckRadioBox2Click);
  skSkinCheckRadioBox3->OnClick = On(&TQueueEditPanel::skSkinCheckRadioBox3Click);
  skSkinSpinEdit1->OnChange = On(&TQueueEditPanel::skSkinSpinEdit1Change);
  skSkinSpinEdit2->OnChange = On(&TQueueEditPanel::skSkinSpinEdit2Change);
  skSkinSpinEdit3->OnChange = On(&TQueueEditPanel::skSkinSpinEdit3Change);
  skSkinSpinEdit4->OnChange = On(&TQueueEditPanel::skSkinSpinEdit4Change);
  skSkinSpeedButton19->OnClick = On(&TQueueEditPanel::skSkinSpeedButton19Click);
  skSkinEdit2->OnKeyPress = [this](TObject* Sender, char& Key) { skSkinEdit2KeyPress(Sender, Key); };
  // Default hooks. The window may replace them.
  SlaveCommand = [this](const String& Text) { F->XcCreateProcess1->QueueInputLine(Text); };
  Report = [this](const String& Text) { F->status->SetCaption(Text); };
  StopPreview = [] { KillAllTools(); };
}

void TQueueEditPanel::Say(const String& Text)
{
  if (Report) Report(Text);
}

void TQueueEditPanel::StringGridClick(TObject* Sender)
{
  // 1-2
  if (Sender == G) modify->BringToFront();
  // A cleared UiSync means a load or a guarded write is under way, so the method returns and loads
  // never nest.
  if (!UiSync) return;
  // 3: the queue keeps the keyboard and the wheel it had when the row is loaded.
  const bool HadFocus = G->Focused();
  auto Enable = [this, HadFocus] {
    G->SetEnabled(true);
    if (HadFocus && !G->Focused() && G->CanFocus()) G->SetFocus();
  };
  // The grid stays disabled until Enable runs. Every return after this point calls Enable.
  G->SetEnabled(false);
  // Keeps at least one data row and moves the current row off the title row.
  if (G->GetRowCount() < 2) G->SetRowCount(2);
  if (G->GetRow() == 0) G->SetRow(1);
  // 4
  const int Row = G->GetRow();
  auto Cell = [&](int Col) { return G->GetCells(Col, Row); };
  // A blank row loads nothing, and FLoadedRow keeps the row shown before.
  if (Cell(scNumber).empty()) {
    Enable();
    return;
  }
  // 5-7
  UiSync = false;
  FLoadedRow = Row;
  edit2->SetText(Cell(scOutputName));
  combobox2->SetVisible(false);
  // The audio box is shown only for rows whose type is not "AUDIO".
  combobox2->SetVisible(Cell(scType) != "AUDIO");
  combobox2->GetItems()->Clear();
  combobox3->GetItems()->Clear();
  audiopanel->SetVisible(false);
  checkbox6->SetChecked(false);
  subspanel->SetVisible(false);
  // 8-9, 13: the preview window's part.
  if (Preview) {
    TPreviewRowView View;
    View.Caption = Cell(scOutputName);
    View.Aspect = Cell(scAspect);
    View.Max = Whole(Cell(scLength));
    View.SelStart = Whole(Cell(scTrimStart));
    View.SelEnd = Whole(Cell(scTrimEnd));
    View.StartCaption = SecondsToHMS(StrToFloatSafe(Cell(scTrimStart)));
    View.EndCaption = SecondsToHMS(StrToFloatSafe(Cell(scTrimEnd)));
    Preview(View);
  }
  // 10
  checkbox3->SetChecked(Cell(scConvert) == "Yes");
  // 11-12
  struct {
    int Lines, Line;
    TskSkinComboBox* Box;
    bool Subtitles;
  } const Tracks[] = {{scAudioTracks, scAudioChoiceLine, combobox2, false},
                      {scSubtitleTracks, scSubtitleChoiceLine, combobox3, true}};
  for (const auto& T : Tracks) {
    if (Cell(T.Lines).empty()) continue;
    TStrings* Items = T.Box->GetItems();
    for (const String& Line : TrackLines(Cell(T.Lines), T.Subtitles)) {
      const String D = DescribeTrack(Line);
      // A description is added only when NotInList answers true for it.
      if (NotInList(D, Items)) Items->Add(D);
    }
    // The subtitle panel appears when its cell has any tracks. The audio panel needs at least two
    // choices.
    if (T.Subtitles)
      subspanel->SetVisible(true);
    else if (Items->GetCount() >= 2)
      audiopanel->SetVisible(true);
    // The stored index is used when it is valid. An empty cell, a non-number or an index out of
    // range selects item 0: "3" with two items selects 0.
    const int Index = Cell(T.Line).empty() ? 0 : StrToIntDef(Trim(Cell(T.Line)), 0);
    T.Box->SetItemIndex(Index >= 0 && Index < Items->GetCount() ? Index : 0);
    // The subtitle flag is compared in capitals, as CheckBox6Click writes it.
    if (T.Subtitles) checkbox6->SetChecked(Cell(scSubtitlesOn) == "YES");
  }
  // 14
  scenes->SetVisible(false);
  int Count = 0;
  // The chapter panel appears only with more than one chapter. A chapter count of "1" keeps it
  // hidden.
  if (CountAbove1(Cell(scChapters), Count)) {
    SetSpinFromCell(skSkinSpinEdit1, Count, Cell(scFirstChapter));
    SetSpinFromCell(skSkinSpinEdit2, Count, Cell(scLastChapter));
    SetSpinFromCell(skSkinSpinEdit3, Count, Cell(scChaptersPerPart));
    skSkinCheckRadioBox1->SetChecked(Cell(scStartAtChapter) == "Yes");
    skSkinCheckRadioBox2->SetChecked(Cell(scSplitParts) == "Yes");
    scenes->SetVisible(true);
  }
  // 15
  angles->SetVisible(false);
  // The angle check is separate from the chapter check. Count changes only when CountAbove1
  // succeeds.
  if (CountAbove1(Cell(scAngles), Count)) {
    SetSpinFromCell(skSkinSpinEdit4, Count, Cell(scAngleNumber));
    skSkinCheckRadioBox3->SetChecked(Cell(scAngleChosen) == "Yes");
    angles->SetVisible(true);
  }
  // 16-17: a preview player stops; an identification or title scan that runs goes on.
  if (ToolRunning && PlaybackMode && StopPreview) StopPreview();
  // The grid is enabled again before UiSync is set, and ModifyClick runs last, with the panel
  // fully loaded.
  Enable();
  UiSync = true;
  if (ModifyClick) ModifyClick();
}

void TQueueEditPanel::Edit2Change(TObject*)
{
  // FCleaning is set while the edit gets the cleaned text back, so that SetText does not run this
  // handler again.
  if (!UiSync || FCleaning) return;
  String Clean, Why;
  // A refused name leaves the cell as it was and only reports why.
  if (!CleanOutputName(edit2->GetText(), Clean, Why)) {
    Say(Why);
    return;
  }
  // The cell takes the cleaned name even when nothing was changed. Typing "a/b" stores "a b".
  G->SetCells(scOutputName, G->GetRow(), Clean);
  if (!Why.empty()) {
    // The caret stays where the user types (cleaning keeps the length unless it cuts).
    const int Caret = edit2->GetSelStart();
    FCleaning = true;
    edit2->SetText(Clean);
    FCleaning = false;
    edit2->SetSelStart(std::min(Caret, static_cast<int>(Clean.size())));
    Say(Why);
  }
}

void TQueueEditPanel::SetFlag(int Col, bool On, const char* Yes, const char* No)
{
  G->SetCells(Col, G->GetRow(), On ? Yes : No);
}

void TQueueEditPanel::CheckBox3Click(TObject*)
{
  if (!UiSync) return;
  const TGridRect S = G->GetSelection();
  // The title row is skipped and the loop stops at the last row. A selection from row 0 to row 3
  // writes rows 1 to 3.
  for (int R = std::max(S.Top, 1); R <= S.Bottom && R < G->GetRowCount(); ++R)
    G->SetCells(scConvert, R, checkbox3->GetChecked() ? "Yes" : "No");
}

void TQueueEditPanel::ConvertMarkChanged(int Row)
{
  if (Row != FLoadedRow || Row < 1 || Row >= G->GetRowCount()) return;
  // UiSync is restored to its earlier value rather than set, so a call made during a load leaves
  // it cleared.
  const bool Sync = UiSync;
  UiSync = false;
  checkbox3->SetChecked(G->GetCells(scConvert, Row) == "Yes");
  UiSync = Sync;
}

void TQueueEditPanel::WriteTrack(TskSkinComboBox* Box, int TextCol, int IndexCol, const char* Command)
{
  if (!UiSync || Box->GetItems()->GetCount() == 0) return;
  const int Index = Box->GetItemIndex();
  // With no selection (index -1), an empty text and "-1" are written.
  const String Item = Index >= 0 && Index < Box->GetItems()->GetCount() ? Box->GetItems()->Get(Index) : String();
  G->SetCells(TextCol, G->GetRow(), Item);
  G->SetCells(IndexCol, G->GetRow(), IntToStr(Index));
  // The player receives the command only while a tool runs.
  if (ToolRunning && SlaveCommand) SlaveCommand(SlaveText(Command, Item));
}

void TQueueEditPanel::ComboBox2Change(TObject*) { WriteTrack(combobox2, scAudioChoice, scAudioChoiceLine, "switch_audio"); }

void TQueueEditPanel::ComboBox3Change(TObject*)
{
  WriteTrack(combobox3, scSubtitleChoice, scSubtitleChoiceLine, "sub_select");
}

void TQueueEditPanel::CheckBox6Click(TObject* Sender)
{
  if (!UiSync) return;
  SetFlag(scSubtitlesOn, checkbox6->GetChecked(), "YES", "NO");
  // After the flag is written, the subtitle choice is written again and sent again to a running
  // tool.
  ComboBox3Change(Sender);
}

void TQueueEditPanel::skSkinCheckRadioBox1Click(TObject*)
{
  if (UiSync) SetFlag(scStartAtChapter, skSkinCheckRadioBox1->GetChecked(), "Yes", "No");
}

void TQueueEditPanel::skSkinCheckRadioBox2Click(TObject*)
{
  if (UiSync) SetFlag(scSplitParts, skSkinCheckRadioBox2->GetChecked(), "Yes", "No");
}

void TQueueEditPanel::skSkinCheckRadioBox3Click(TObject*)
{
  if (UiSync) SetFlag(scAngleChosen, skSkinCheckRadioBox3->GetChecked(), "Yes", "No");
}

void TQueueEditPanel::WriteSpin(TskSkinSpinEdit* Edit, int Col, TskSkinCheckRadioBox* Tick)
{
  if (!UiSync) return;
  G->SetCells(Col, G->GetRow(), SpinText(Edit));
  // Changing a number ticks the option it belongs to. Both chapter spins tick "Start scene:".
  Tick->SetChecked(true);
}

void TQueueEditPanel::skSkinSpinEdit1Change(TObject*) { WriteSpin(skSkinSpinEdit1, scFirstChapter, skSkinCheckRadioBox1); }
void TQueueEditPanel::skSkinSpinEdit2Change(TObject*) { WriteSpin(skSkinSpinEdit2, scLastChapter, skSkinCheckRadioBox1); }
void TQueueEditPanel::skSkinSpinEdit3Change(TObject*)
{
  WriteSpin(skSkinSpinEdit3, scChaptersPerPart, skSkinCheckRadioBox2);
}
void TQueueEditPanel::skSkinSpinEdit4Change(TObject*) { WriteSpin(skSkinSpinEdit4, scAngleNumber, skSkinCheckRadioBox3); }

void TQueueEditPanel::SetFilesize()
{
  // The device's video and audio quality values are rounded to whole numbers.
  const int Video = static_cast<int>(std::lround(F->vq->GetValue()));
  const int Audio = static_cast<int>(std::lround(F->aq->GetValue()));
  for (int R = 1; R < G->GetRowCount(); ++R) {
    const String Seconds = G->GetCells(scConvertSeconds, R);
    // Rows without convert seconds keep their size cell.
    if (!Seconds.empty()) G->SetCells(scFileSize, R, EstimateSizeMB(Video, Audio, Whole(Seconds)));
  }
}

void TQueueEditPanel::skSkinSpeedButton12Click(TObject*)
{
  // The option controls are applied first, so the track preferences read from DetectionHost are
  // current.
  ApplyOptionControls();
  const TTrackPreferences Prefs = DetectionHost().TrackPreferences;
  for (int R = 1; R < G->GetRowCount(); ++R) SelectDefaultTracks(G, R, Prefs);
  // Reloads the current row so the panel shows the new default tracks.
  StringGridClick(nullptr);
}

void TQueueEditPanel::EmptyQueue1Click(TObject*)
{
  // Every data cell is blanked first. Cutting to two rows then leaves row 1 blank and keeps the
  // title row.
  for (int R = 1; R < G->GetRowCount(); ++R)
    for (int C = 0; C < G->GetColCount(); ++C) G->SetCells(C, R, "");
  G->SetRowCount(2);
  if (ShowAddPanel) ShowAddPanel();
}

void TQueueEditPanel::RemovefromQueue1Click(TObject*)
{
  if (!UiSync) return;
  const TGridRect S = G->GetSelection();
  // Rows are deleted from the bottom up, so that deleting a row never shifts a row still to be
  // deleted. A selection of rows 2 to 4 deletes 4, then 3, then 2.
  for (int R = std::min(S.Bottom, G->GetRowCount() - 1); R >= std::max(S.Top, 1); --R) {
    for (int C = 0; C < G->GetColCount(); ++C) G->SetCells(C, R, "");
    DeleteGridRow(G, R);
  }
  // An emptied queue keeps its shape: the title row and one blank row.
  if (G->GetRowCount() < 2) G->SetRowCount(2);
  // The rows below moved up into the current row's place: the panel shows the row now current
  // (as "Apply" reloads it), so that an edit never lands in a row other than the one shown.
  // With no row left, the panel's name is emptied and the add panel comes forward.
  if (G->GetCells(scNumber, std::max(G->GetRow(), 1)).empty()) {
    // UiSync is cleared so that emptying the name edit writes nothing into a row.
    UiSync = false;
    edit2->SetText("");
    UiSync = true;
    if (G->GetCells(scNumber, 1).empty() && ShowAddPanel) ShowAddPanel();
  } else {
    StringGridClick(nullptr);
  }
}

void TQueueEditPanel::skSkinSpeedButton19Click(TObject*)
{
  // 1: the number and its width.
  const String Number = skSkinEdit2->GetText();
  // At most 9 digits keeps the number below 1,000,000,000, so it fits in an int. The digit test
  // repeats the key filter's rule, because that filter sees typed keys only.
  bool Digits = !Number.empty() && Number.size() <= 9;
  for (char C : Number) Digits = Digits && C >= '0' && C <= '9';
  if (!Digits) {
    Say("\"" + Number + "\" is no whole number of at most 9 digits: nothing was renamed.");
    return;
  }
  // The typed width keeps leading zeros: "01" numbers the rows 01, 02, 03 and so on.
  const int Width = static_cast<int>(Number.size());
  int Counter = StrToInt(Number);
  // 2-3
  if (G->GetRowCount() <= 1) return;
  const TGridRect S = G->GetSelection();
  int First = 1, Last = G->GetRowCount() - 1;
  // Only a selection of at least three rows (Bottom − Top ≥ 2) limits the rename. A selection of
  // rows 3 to 5 renames those three rows, while a selection of rows 3 to 4 renames the whole
  // queue.
  if (S.Bottom - S.Top >= 2) {
    First = std::max(S.Top, 1);
    Last = std::min(S.Bottom, Last);
  }
  // 4: every name is made and checked before any row changes.
  std::vector<std::pair<int, String>> Names;
  for (int R = First; R <= Last; ++R) {
    // With "Enabled only" ticked, rows whose Convert cell is not "yes" (in any case) are skipped
    // and take no number.
    if (skSkinCheckRadioBox11->GetChecked() && LowerCase(G->GetCells(scConvert, R)) != "yes") continue;
    const String Name = skSkinEdit1->GetText() + ZeroPad(Counter, Width) + skSkinEdit3->GetText();
    String Clean, Why;
    // Blank-for-byte replacements keep the length and pass. A cut name is shorter and refuses the
    // whole rename.
    if (!CleanOutputName(Name, Clean, Why) || Clean.size() < Name.size()) {
      Say("The batch rename would make the name \"" + Name + "\": " + Why + " Nothing was renamed.");
      return;
    }
    Names.emplace_back(R, Name == Clean ? Name : Clean);
    // The cleaning message is shown once, and only when the first name was changed.
    if (!Why.empty() && Names.size() == 1) Say(Why);
    ++Counter;
  }
  // The rows change only after every name has passed.
  for (const auto& [R, Name] : Names) G->SetCells(scOutputName, R, Name);
}

void TQueueEditPanel::skSkinEdit2KeyPress(TObject*, char& Key)
{
  // Key 8 is backspace. Setting any other non-digit to 0 drops that key.
  if (Key != 8 && (Key < '0' || Key > '9')) Key = 0;
}

void TQueueEditPanel::grids()
{
  // "VIDEO" and "AUDIO" in the skins' grid fonts need a little more than 45 pixels.
  constexpr int TypeWidth = 56;
  // The job list shows device names in capitals: "ODD PLAYER" needs about 85 pixels.
  constexpr int DeviceWidth = 100;
  // A finished job's status with its speed ("Finished (12.34x)") needs about 105 pixels, a
  // failed job's with the key words of its reason up to about 160 ("Failed: source
  // unreadable"), and the cell keeps 4 pixels left of its text and 2 right of it.
  constexpr int StatusWidth = 170;
  TskSkinStringGrid* Q = G;
  // Every column from 2 on is hidden first. The listed columns then get their titles, and a width
  // of 0 keeps a titled column hidden.
  for (int C = 2; C < Q->GetColCount(); ++C) Q->SetColWidths(C, 0);
  const struct {
    int Col;
    const char* Title;
    int Width;
  } Source[] = {{0, "#", 50},          {1, "Type", TypeWidth},         {7, "Width", 0},       {8, "Height", 0},
                {25, "Duration", 70},  {34, "Convert", 70},     {36, "Filesize", 70},  {49, "Started", 0},
                {50, "Finished", 0},   {51, "Av Speed", 0},     {52, "Filename", 0},   {53, "Width", 0},
                {54, "Height", 0}};
  for (const auto& S : Source) {
    Q->SetCells(S.Col, 0, S.Title);
    Q->SetColWidths(S.Col, S.Width);
  }
  int Used = 0;
  // The output name column takes what columns 0 to 51 leave of the progress bar's width, and never
  // less than 0.
  for (int C = 0; C <= 51; ++C) Used += Q->GetColWidths(C);
  Q->SetColWidths(scOutputName, std::max(0, F->progressbar1->GetWidth() - Used));

  TskSkinStringGrid* J = F->convertgrid;
  // Every job column is hidden first, then the listed ones get their titles and widths.
  for (int C = 0; C < J->GetColCount(); ++C) J->SetColWidths(C, 0);
  const struct {
    int Col;
    const char* Title;
    int Width;
  } Jobs[] = {{0, "#", 40},          {1, "tool", 0},      {2, "code", 0},     {3, "ext", 0},
              {4, "aspect/fps", 0},  {5, "vf", 0},        {6, "infile", 0},   {7, "outfolder", 0},
              {8, "outfile", 0},     {11, "Filename", 100}, {70, "", 50},     {71, "Device", DeviceWidth},
              {72, "", 80},          {73, "Status", StatusWidth}, {74, "Started", 60}, {75, "Finished", 60}};
  for (const auto& S : Jobs) {
    J->SetCells(S.Col, 0, S.Title);
    J->SetColWidths(S.Col, S.Width);
  }
  // A job's status may be longer than its cell (why a job failed): the cell shows the failure's
  // key words, the pointer over it shows the whole text as the hint, which stays long enough to
  // be read (a reason with a long path runs to hundreds of characters).
  J->OnGetCellText = [](TObject*, int Col, int Row, String& Text) {
    // Only the shown text is shortened. The cell keeps the whole status, which the hint below
    // reads.
    if (Col == jcStatus && Row >= 1) Text = ShownJobStatus(Text);
  };
  J->SetShowHint(true);
  J->OnMouseMove = [J](TObject*, TShiftState, int X, int Y) {
    const TGridCoord Cell = J->CalcCoordFromPoint(X, Y);
    const int Col = Cell.X, Row = Cell.Y;
    const String Text = Col == jcStatus && Row >= 1 && Row < J->GetRowCount() ? J->GetCells(Col, Row) : String();
    // The hint is reset only when the pointer reaches a cell with a different text, so moving
    // within one cell does not restart it.
    if (Text == J->GetHint()) return;
    J->SetHint(Text);
    // The hint of the cell now under the pointer comes after the usual pause.
    Application->CancelHint();
    if (!Text.empty()) Application->HintMouseMessage(J);
  };
  // The previous window procedure runs first. A CM_HINTSHOW then has its display time lengthened.
  J->WindowProc = [Inherited = J->WindowProc](TMessage& Message) {
    Inherited(Message);
    if (Message.Msg == CM_HINTSHOW) GiveHintTimeToRead(*reinterpret_cast<THintInfo*>(Message.LParam));
  };

  TskSkinStringGrid* D = F->dq;
  // Makes the device queue's last row the current row.
  D->SetRow(D->GetRowCount() - 1);
  const char* const Titles[] = {"Model", "Screen",     "Video",   "Audio",   "Format", "Brand", "Framerate",
                                "Brightness", "Contrast", "Channels", "Volume", "Pass",  "Output"};
  for (int C = 0; C < 13; ++C) {
    D->SetCells(C, 0, Titles[C]);
    // Column 5 ("Brand") is hidden, and the others are 70 pixels wide.
    D->SetColWidths(C, C == 5 ? 0 : 70);
  }
}

void TQueueEditPanel::FormResize(TObject*)
{
  // What a grid shows without scrolling sideways: its client width (its scroll bar stands
  // beside it, outside it) less the grid lines, one after every column (a column of width 0
  // keeps its line).
  auto Avail = [](TskSkinStringGrid* Grid) {
    // With a client width of 800, 60 columns and a line width of 1, the grid shows 740 pixels.
    return Grid->GetClientWidth() - Grid->GetGridLineWidth() * Grid->GetColCount();
  };
  int Used = 0;
  for (int C = 0; C <= 51; ++C) Used += G->GetColWidths(C);
  // Unlike grids, this also counts the columns after the name column, so the name column fills
  // only what is left. If the others use 600 of 740, it gets 140. A negative result becomes 0.
  for (int C = scOutputName + 1; C < G->GetColCount(); ++C) Used += G->GetColWidths(C);
  G->SetColWidths(scOutputName, std::max(0, Avail(G) - Used));
  TskSkinStringGrid* J = F->convertgrid;
  Used = 0;
  for (int C = 0; C < J->GetColCount(); ++C)
    if (C != 11) Used += J->GetColWidths(C);
  J->SetColWidths(11, std::max(0, Avail(J) - Used));
}
