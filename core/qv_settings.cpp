/*
 * Loads and saves the main window's options through three tables that pair each key or flag word
 * of settings.txt with a small function that sets a control or a global. SettingsFileWords gives
 * the words of those tables to ReadSettingsLine. The kind and index it returns pick the table
 * entry that ReadLine applies. SaveSettings does not use the tables: it builds the lines itself
 * from the controls, in its own fixed order, in the memo `settings`. When the file exists but
 * could not be read, or could not be kept aside, LoadSettings records why in UnreadableReason, and
 * SaveSettings then leaves settings.txt as it is. Messages go to the proc set through
 * SetSettingsMessageProc, or else to the window's status line and log.
 */
#include "core/qv_settings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/GridFiles.h"
#include "core/MainForm.h"
#include "core/SavedProfiles.h"
#include "core/SettingsLines.h"
#include "core/StoredFiles.h"
#include "core/qv_cmdline.h"
#include "core/qv_functions.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StrUtils.h"
#include "skin/frame/SkinnedForm.h"

namespace {

// True only between LoadSettings filling the memo and clearing it again; every early return in
// LoadSettings comes before it is raised, so they never leave it set.
bool LoadRunning = false;
// Set when settings.txt was there but could not be read: it is not written over at exit.
String UnreadableReason;

// A function-local static, built on its first call; an empty function means no proc is set.
std::function<void(const String&)>& MessageProc()
{
  static std::function<void(const String&)> Proc;
  return Proc;
}

// Goes to the message proc when one is set, otherwise to Form1's status line and log, and nowhere
// at all while there is no Form1.
void Report(const String& Text)
{
  if (MessageProc()) {
    MessageProc()(Text);
    return;
  }
  if (!Form1) return;
  Form1->status->SetCaption(Text);
  Form1->log->GetLines()->Add(Text);
}

// The name is appended to WorkFolder directly, so WorkFolder must end in a separator for this to
// name a file inside it.
String SettingsFile() { return WorkFolder + "settings.txt"; }

// Rounds halves away from zero, as std::lround does: 2.5 gives 3 and -2.5 gives -3.
int Rounded(double Value) { return static_cast<int>(std::lround(Value)); }

bool WholeNumber(const String& Text, int& Value) { return SettingsWholeNumber(Text, Value); }

void Tick(TskSkinCheckRadioBox* Box) { Box->SetChecked(true); }
void Untick(TskSkinCheckRadioBox* Box) { Box->SetChecked(false); }

// Combo boxes take any index from -1 on; the box decides what an index beyond its items does.
void SelectIndex(TOptionComboBox* Box, int Index)
{
  // A stored index below -1, such as -5 from a damaged line, is ignored and the box keeps the
  // index it has; -1 and anything above it is passed on unchanged.
  if (Index >= -1) Box->SetItemIndex(Index);
}

// One bare flag word and the change it makes to the form; the position of a matched word in Flags
// is the index ReadLine receives.
struct TFlag {
  const char* Word;
  void (*Apply)(TForm1* F);
};

// Flag words in the order the reading applies them (a line holds one, so the order matters only
// for a word with more than one effect).
const TFlag Flags[] = {
    {"Crop1", [](TForm1* F) { Tick(F->radiobutton1); }},
    {"Crop2", [](TForm1* F) { Tick(F->radiobutton2); }},
    {"ifinuse", [](TForm1* F) { Tick(F->finuse); }},
    {"Crop3", [](TForm1* F) { Tick(F->radiobutton4x); }},
    {"Crop4", [](TForm1* F) { Tick(F->radiobutton12); }},
    {"No Hastekit", [](TForm1* F) { Untick(F->mencoder2); }},
    {"PreviewFix", [](TForm1* F) { Tick(F->mplayer2); }},
    {"Detect2", [](TForm1* F) { Tick(F->detect2); }},
    {"DefaultAudio", [](TForm1* F) { Tick(F->checkbox4); }},
    {"AskScan", [](TForm1* F) { Tick(F->askscan); }},
    {"DefaultSubs", [](TForm1* F) { Tick(F->checkbox5); }},
    {"SubsNoAudio", [](TForm1* F) { Tick(F->checkbox7); }},
    {"AlwaysSubs", [](TForm1* F) { Tick(F->checkbox8); }},
    {"NoScanOnStart", [](TForm1* F) { Untick(F->checkbox9); }},
    {"NoMonitorInsert", [](TForm1* F) { Untick(F->checkbox10); }},
    {"DontEject", [](TForm1* F) { Untick(F->checkbox11); }},
    {"Dvdnav", [](TForm1* F) { Tick(F->dvdnav); }},
    {"selfexit", [](TForm1* F) { Tick(F->selfexit); }},
    {"CMD1", [](TForm1* F) { F->Edit1->SetVisible(true); }},
    {"CMD2", [](TForm1* F) { F->log->SetVisible(true); }},
    {"ClosedCaption", [](TForm1* F) { Tick(F->cc); }},
    {"Do De-Interlace", [](TForm1* F) { Tick(F->deint); }},
    {"DoRemember", [](TForm1* F) { Tick(F->checkbox12); }},
    {"shutdown", [](TForm1* F) { Tick(F->checkbox1); }},
    {"Test:", [](TForm1* F) { Tick(F->skSkinCheckRadioBox4x); }},
    {"explorer", [](TForm1* F) { Untick(F->skSkinCheckRadioBox4); }},
    {"Minimized", [](TForm1* F) { Tick(F->skSkinCheckRadioBox5); }},
    {"Tray", [](TForm1* F) { Tick(F->skSkinCheckRadioBox6); }},
    {"SendTo", [](TForm1* F) { Tick(F->skSkinCheckRadioBox7); }},
    {"Startup", [](TForm1* F) { Tick(F->skSkinCheckRadioBox8); }},
    {"Savestate", [](TForm1* F) { Tick(F->skSkinCheckRadioBox12); }},
    {"Savestatus", [](TForm1* F) { Tick(F->savestatus); }},
    {"Loadstate", [](TForm1* F) { Tick(F->skSkinCheckRadioBox13); }},
    {"Source=Destination", [](TForm1* F) { Tick(F->videofolder); }},
    {"DoIgnore", [](TForm1* F) { Tick(F->checkbox13); }},
    {"FullAuto",
     [](TForm1* F) {
       // FullAuto both ticks its box and starts the monitor timer; it is the only word in this
       // table with two effects.
       Tick(F->checkbox2);
       F->MonitorTimer->SetEnabled(true);
     }},
    {"Episode", [](TForm1* F) { Tick(F->episodes); }},
    // Closed maximised: maximised again (the size read before it is the one a restore gives).
    {"QV_MAXIMIZED",
     [](TForm1* F) {
       // Nothing happens when the form has no skinned frame. SaveSettings writes the width and
       // height lines before this word, so the size they set is the one a restore returns to.
       if (TskSkinnedForm* Frame = GetSkinnedForm(F)) Frame->SetSkinWindowState(wsMaximized);
     }},
};

// A key whose value ReadSettingsLine has already turned into an int; Apply receives that number.
struct TNumberKey {
  const char* Key;
  void (*Apply)(TForm1* F, int N);
};

// Combo boxes get their index through SelectIndex, and spin edits are handed the number unchanged.
// Width and height are applied only for 1..32767, so 0, negatives and larger values leave the
// form's size as it is.
const TNumberKey NumberKeys[] = {
    {"Prio:", [](TForm1* F, int N) { SelectIndex(F->prioritybox1, N); }},
    {"AudioLang1:", [](TForm1* F, int N) { SelectIndex(F->combobox4, N); }},
    {"AudioLang2:", [](TForm1* F, int N) { SelectIndex(F->combobox5, N); }},
    {"SubsLang1:", [](TForm1* F, int N) { SelectIndex(F->combobox6, N); }},
    {"SubsLang2:", [](TForm1* F, int N) { SelectIndex(F->combobox7, N); }},
    {"Monitor:", [](TForm1* F, int N) { F->monitorvalue->SetValue(N); }},
    {"TestValue:", [](TForm1* F, int N) { F->limit->SetValue(N); }},
    {"Corecount:", [](TForm1* F, int N) { F->corecount->SetValue(N); }},
    {"Minimum:",
     [](TForm1* F, int N) {
       // The global takes the raw number first, then the spin edit's action replaces it with the
       // clamped value.
       MinTitleSeconds = N;
       F->skSkinSpinEdit5->SetValue(N);  // its action keeps the clamped value
     }},
    // The window size is not the store's to judge, except that it must be a size at all.
    {"QV_SIZE_W:", [](TForm1* F, int N) { if (N > 0 && N <= 32767) F->SetWidth(N); }},
    {"QV_SIZE_H:", [](TForm1* F, int N) { if (N > 0 && N <= 32767) F->SetHeight(N); }},
    {"avchdfps:", [](TForm1* F, int N) { SelectIndex(F->fpstext, N); }},
};

// A key whose value is free text, applied as ReadSettingsLine returns it.
struct TTextKey {
  const char* Key;
  void (*Apply)(TForm1* F, const String& Text);
};

const TTextKey TextKeys[] = {
    {"Tivo:", [](TForm1*, const String& Text) { TivoMak = Text; }},
    {"beforecmd:", [](TForm1* F, const String& Text) { F->skSkinLabel2->SetCaption(Text); }},
    {"after cmd:", [](TForm1* F, const String& Text) { F->skSkinLabel3->SetCaption(Text); }},
    {"Profile:",
     [](TForm1* F, const String& Text) {
       // Selects the item whose text equals the value exactly. With duplicates the last match
       // wins, and with no match the current selection stays.
       TStrings* Items = F->profilebox->GetItems();
       for (int I = 0; I < Items->GetCount(); ++I)
         if (Items->Get(I) == Text) F->profilebox->SetItemIndex(I);
     }},
};

}  // namespace

const TSettingsWords& SettingsFileWords()
{
  // Built once, on the first call, from the three tables in their own order, so the L.Index that
  // ReadLine receives points back into the same table.
  static const TSettingsWords W = [] {
    TSettingsWords Out;
    for (const TTextKey& K : TextKeys) Out.TextKeys.push_back(K.Key);
    for (const TNumberKey& K : NumberKeys) Out.NumberKeys.push_back(K.Key);
    for (const TFlag& Flag : Flags) Out.Flags.push_back(Flag.Word);
    return Out;
  }();
  return W;
}

namespace {

// Applies one line; false when it is not a line the program writes, or its value is unusable.
bool ReadLine(TForm1* F, const String& Raw)
{
  const TSettingsLine L = ReadSettingsLine(Raw, SettingsFileWords());
  switch (L.Kind) {
  case slUnread:
    return false;
  case slBlank:
    return true;
  case slText:
    // The TiVo key goes onto the decoder's line as one argument, by the rule a typed key follows.
    if (String(TextKeys[L.Index].Key) == "Tivo:" && !TivoKeyFault(L.Text).empty()) return false;
    TextKeys[L.Index].Apply(F, L.Text);
    return true;
  case slNumber:
    NumberKeys[L.Index].Apply(F, L.Number);
    return true;
  case slNoAppend:
    // NoAppend can only set NoDeviceSubfolder; a file without the word does not clear a value that
    // is already true.
    NoDeviceSubfolder = true;
    return true;
  case slFlag:
    Flags[L.Index].Apply(F);
    return true;
  }
  // Reached only for a kind outside the enumeration; the line is then counted as unread.
  return false;
}

// A value stays on its own line: CR and LF inside it are written as blanks.
String OneLine(String Value)
{
  // Each CR and each LF is replaced one for one, so "a\r\nb" becomes "a  b" and the value reads
  // back as a single line.
  for (char& C : Value)
    if (C == '\r' || C == '\n') C = ' ';
  return Value;
}

// The caller builds Line even when it is not added.
void Add(TStrings* Lines, bool When, const String& Line)
{
  if (When) Lines->Add(Line);
}

}  // namespace

bool SettingsLoadRunning() { return LoadRunning; }

// Replaces any earlier proc; passing an empty function brings back the fallback to the form.
void SetSettingsMessageProc(std::function<void(const String& Text)> Proc) { MessageProc() = std::move(Proc); }

// Unlike Report, this never falls back to the form, so a caller that gets false can show the text
// some other way.
bool TellStartMessage(const String& Text)
{
  if (!MessageProc()) return false;
  MessageProc()(Text);
  return true;
}

void SaveSettings()
{
  TForm1* F = Form1;
  if (!F) return;
  // The memo is the buffer. It is cleared and refilled with every line before anything is written,
  // so it holds the lines even when saving is disabled.
  TStrings* L = F->settings->GetLines();
  L->Clear();
  L->Add("Profile:" + OneLine(F->profilebox->GetText()));
  Add(L, !TivoMak.empty(), "Tivo:" + OneLine(TivoMak));
  Add(L, NoDeviceSubfolder, "NoAppend");
  // Indexes are written even when they are -1; the reading passes -1 on to the box.
  L->Add("Prio:" + IntToStr(F->prioritybox1->GetItemIndex()));
  // The user's crop choice, not a 3GP preset's override of it.
  const TskSkinCheckRadioBox* Crop = F->UserCropChoice();
  // Crop is compared by identity, so at most one crop word is written, and none when
  // UserCropChoice returns none of the four boxes.
  Add(L, Crop == F->radiobutton1, "Crop1");
  Add(L, F->finuse->GetChecked(), "ifinuse");
  Add(L, Crop == F->radiobutton2, "Crop2");
  Add(L, Crop == F->radiobutton4x, "Crop3");
  Add(L, Crop == F->radiobutton12, "Crop4");
  Add(L, F->checkbox4->GetChecked(), "DefaultAudio");
  Add(L, F->askscan->GetChecked(), "AskScan");
  L->Add("AudioLang1:" + IntToStr(F->combobox4->GetItemIndex()));
  L->Add("AudioLang2:" + IntToStr(F->combobox5->GetItemIndex()));
  Add(L, F->checkbox5->GetChecked(), "DefaultSubs");
  L->Add("SubsLang1:" + IntToStr(F->combobox6->GetItemIndex()));
  L->Add("SubsLang2:" + IntToStr(F->combobox7->GetItemIndex()));
  Add(L, F->checkbox7->GetChecked(), "SubsNoAudio");
  Add(L, F->episodes->GetChecked(), "Episode");
  Add(L, F->checkbox1->GetChecked(), "shutdown");
  Add(L, F->selfexit->GetChecked(), "selfexit");
  Add(L, F->checkbox2->GetChecked(), "FullAuto");
  Add(L, F->checkbox8->GetChecked(), "AlwaysSubs");
  // These flags are inverted. A ticked checkbox9 writes nothing, while an unticked one writes
  // NoScanOnStart, which the reading answers with Untick.
  Add(L, !F->checkbox9->GetChecked(), "NoScanOnStart");
  Add(L, !F->checkbox10->GetChecked(), "NoMonitorInsert");
  Add(L, !F->checkbox11->GetChecked(), "DontEject");
  Add(L, F->checkbox12->GetChecked(), "DoRemember");
  Add(L, F->checkbox13->GetChecked(), "DoIgnore");
  Add(L, F->videofolder->GetChecked(), "Source=Destination");
  Add(L, F->skSkinCheckRadioBox4x->GetChecked(), "Test:");
  // Spin values are rounded because numeric keys read back only as whole numbers.
  L->Add("TestValue:" + IntToStr(Rounded(F->limit->GetValue())));
  L->Add("Corecount:" + IntToStr(Rounded(F->corecount->GetValue())));
  // An empty caption writes no line, so the next load leaves the label's caption as it is.
  Add(L, !F->skSkinLabel2->GetCaption().empty(), "beforecmd:" + OneLine(F->skSkinLabel2->GetCaption()));
  Add(L, !F->skSkinLabel3->GetCaption().empty(), "after cmd:" + OneLine(F->skSkinLabel3->GetCaption()));
  L->Add("avchdfps:" + IntToStr(F->fpstext->GetItemIndex()));
  Add(L, !F->skSkinCheckRadioBox4->GetChecked(), "explorer");
  Add(L, !F->mencoder2->GetChecked(), "No Hastekit");
  Add(L, F->mplayer2->GetChecked(), "PreviewFix");
  Add(L, F->detect2->GetChecked(), "Detect2");
  Add(L, F->skSkinCheckRadioBox5->GetChecked(), "Minimized");
  Add(L, F->skSkinCheckRadioBox6->GetChecked(), "Tray");
  Add(L, F->skSkinCheckRadioBox7->GetChecked(), "SendTo");
  Add(L, F->skSkinCheckRadioBox8->GetChecked(), "Startup");
  Add(L, F->dvdnav->GetChecked(), "Dvdnav");
  Add(L, F->cc->GetChecked(), "ClosedCaption");
  Add(L, F->Edit1->GetVisible(), "CMD1");
  Add(L, F->log->GetVisible(), "CMD2");
  Add(L, F->skSkinCheckRadioBox12->GetChecked(), "Savestate");
  Add(L, F->skSkinCheckRadioBox13->GetChecked(), "Loadstate");
  Add(L, F->savestatus->GetChecked(), "Savestatus");
  // A maximised window keeps the size its restore gives, and says that it was maximised.
  TRect Size = F->GetBoundsRect();
  TskSkinnedForm* Frame = GetSkinnedForm(F);
  const bool Maximized = Frame && Frame->GetSkinWindowState() == wsMaximized;
  // For a maximised window the bounds rectangle is the maximised size, so the frame's saved bounds
  // are written instead, unless they are a null rectangle.
  if (Maximized && !IsNullRect(Frame->GetSavedBounds())) Size = Frame->GetSavedBounds();
  L->Add("QV_SIZE_W:" + IntToStr(RectWidth(Size)));
  L->Add("QV_SIZE_H:" + IntToStr(RectHeight(Size)));
  Add(L, Maximized, "QV_MAXIMIZED");
  L->Add("Monitor:" + IntToStr(Rounded(F->monitorvalue->GetValue())));
  L->Add("Minimum:" + IntToStr(MinTitleSeconds));
  Add(L, F->deint->GetChecked(), "Do De-Interlace");
  // With saving disabled, the memo is filled but neither file is written.
  if (SettingsSaveDisabled) return;

  String Text;
  // Every line, the last one included, ends in CR LF.
  for (int I = 0; I < L->GetCount(); ++I) Text += L->Get(I) + "\r\n";
  // A file that was present but not read, or that could not be kept aside after it had damaged
  // lines, is never replaced.
  if (!UnreadableReason.empty()) {
    Report("The settings were not saved: \"" + SettingsFile() + "\" was not read at start-up (" + UnreadableReason +
           "), so it is left as it is.");
  } else {
    try {
      // A failure is caught and reported, and the device queue is still attempted afterwards.
      AtomicSaveToFile(SettingsFile(), Text.data(), Text.size());
    } catch (const Exception& E) {
      Report("The settings could not be saved to \"" + SettingsFile() + "\": " + E.Message());
    }
  }
  // The folder is created first so that the queue can be saved even where it does not exist yet.
  ForceDirectories(WorkFolder + "profiles");
  String Why;
  // The grid is not saved when StoredFileWritable refuses the file; otherwise SaveGridText writes
  // dq and reports any failure through Why.
  if (!StoredFileWritable(WorkFolder + "profiles/lastprofile.prf", &Why))
    Report("The device queue was not saved: \"" + WorkFolder + "profiles/lastprofile.prf\" was not read (" + Why +
           "), so it is left as it is.");
  else if (!SaveGridText(F->dq, WorkFolder + "profiles/lastprofile.prf", &Why))
    Report("The device queue could not be saved to \"" + WorkFolder + "profiles/lastprofile.prf\": " + Why);
}

void LoadSettings()
{
  TForm1* F = Form1;
  if (!F) return;
  // The Language page defaults are set before the file is read, so a missing or damaged file
  // leaves them, and a readable line overrides them; the four combo boxes start at index 24.
  for (TskSkinCheckRadioBox* B : {F->checkbox4, F->checkbox5, F->checkbox7, F->checkbox8}) Untick(B);
  Tick(F->checkbox9);
  for (TOptionComboBox* C : {F->combobox4, F->combobox5, F->combobox6, F->combobox7}) C->SetItemIndex(24);
  const String Name = SettingsFile();
  // Cleared on every load, so a reason left by an earlier load does not block this run's save.
  UnreadableReason.clear();
  String Bytes, Why;
  bool Missing = false, Unreadable = false;
  // A file far beyond any the program writes is not read at all: it stays as it is, and is not
  // written over at exit.
  if (StoredFileTooLarge(Name, MaxSettingsFileBytes, Why) ||
      !ReadGridFileBytes(Name, Bytes, Missing, Why, &Unreadable, MaxSettingsFileBytes)) {
    if (!Missing) {
      UnreadableReason = Why;
      LeaveStoredFile(Name, Why);
      // Unreadable chooses between the two wordings; in both cases the file is left untouched at
      // exit.
      if (Unreadable)
        Report("The settings file \"" + Name + "\" cannot be read (" + Why +
               "); the defaults stand, and the file will not be written at exit.");
      else
        Report("The settings file \"" + Name + "\" was not read (" + Why +
               "); the defaults stand, and the file is left as it is: the settings are not saved at exit.");
    }
    return;
  }

  LoadRunning = true;
  TStrings* L = F->settings->GetLines();
  L->Clear();
  // Lines end at CR LF, LF or CR; a NUL ends nothing and marks its line as damaged.
  const std::vector<String> Lines = SplitSettingsLines(Bytes);
  // The memo holds the raw lines while they are read and is cleared afterwards.
  for (const String& Line : Lines) L->Add(Line);

  int Unread = 0;
  // Lines are applied in file order, so a later line for the same key overrides an earlier one. An
  // exception counts its line as unread and does not stop the others.
  for (const String& Line : Lines) {
    try {
      if (!ReadLine(F, Line)) ++Unread;
    } catch (const Exception&) {
      ++Unread;
    }
    // monitorvalueChange runs after every line, whether the line was read or not, with the form as
    // sender.
    F->monitorvalueChange(F);
  }
  L->Clear();
  LoadRunning = false;

  if (Unread > 0) {
    // The file as it was goes aside under a name of its own; the exit writes a sound one.
    String Note;
    // For a file with 3 bad lines the message begins "3 line(s) of the settings file". When the
    // copy aside fails, the file is also marked so that the exit does not write over it.
    const String Kept = KeepStoredFileAside(Name, Why);
    if (!Kept.empty())
      Note = " The file as it was is kept as \"" + Kept + "\".";
    else
      Note = " It could not be kept aside (" + Why + "), so it is left as it is and not written over at exit.";
    if (Kept.empty()) {
      UnreadableReason = Why;
      LeaveStoredFile(Name, Why);
    }
    Report(IntToStr(Unread) + " line(s) of the settings file \"" + Name + "\"" +
           " could not be read; those options keep their defaults." + Note);
  }
}

void LoadProfileList()
{
  TForm1* F = Form1;
  if (!F) return;
  TStrings* Items = F->profilebox->GetItems();
  Items->Clear();
  TStringList Found;
  FindFilesRecursive(WorkFolder + "profiles", "*.prf", &Found);
  for (int I = 0; I < Found.GetCount(); ++I) {
    String Name = Found.Get(I);
    // The last four characters, the ".prf" the search matched, are dropped before trimming.
    // "profiles/x/Movie.prf" becomes "profiles/x/Movie", and then "Movie" after the last
    // separator.
    Name = Trim(Name.substr(0, Name.size() >= 4 ? Name.size() - 4 : 0));
    const size_t Sep = Name.find_last_of("/\\");
    // Only the file name is kept, so files of the same name in different subfolders appear as the
    // same entry.
    if (Sep != String::npos) Name = Name.substr(Sep + 1);
    // A name that cannot be loaded (nor saved, nor kept in the settings) is not offered; the
    // user learns why it is missing.
    if (const String Fault = ProfileNameFault(Name); !Fault.empty()) {
      String Shown = Found.Get(I);
      for (char& C : Shown)
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7f) C = '?';
      // The first three characters of the fault text are dropped before it is joined into the
      // sentence.
      Report("The profile file \"" + Shown + "\" is not listed: its name " + Fault.substr(3) + ".");
      continue;
    }
    Items->Add(Name);
  }
  // Item 0 is asked for even when nothing was listed.
  F->profilebox->SetItemIndex(0);
  F->Panel6->SetVisible(Items->GetCount() >= 2);
}

void LoadSubtitleScale()
{
  TForm1* F = Form1;
  if (!F) return;
  const String Name = WorkFolder + "mplayer/mencoder.conf";
  // These checks come before FileExists, so a folder or a special file is reported instead of
  // being passed over in silence.
  if (DirectoryExists(Name)) {
    Report("\"" + Name + "\" could not be read: it is a folder.");
    return;
  }
  String Why;
  if (LeaveSpecialStoredFile(Name, Why)) {
    Report("\"" + Name + "\" was not read (" + Why + "); it is left as it is and the subtitle scale keeps its default.");
    return;
  }
  // A missing file reports nothing, and the scale keeps its default.
  if (!FileExists(Name)) return;
  if (StoredFileTooLarge(Name, MaxEncoderConfigBytes, Why)) {
    LeaveStoredFile(Name, Why);
    Report("\"" + Name + "\" was not read (" + Why + "); it is left as it is and the subtitle scale keeps its default.");
    return;
  }
  TStrings* Lines = F->mencoder_conf->GetItems();
  try {
    Lines->LoadFromFile(Name);
  } catch (const Exception& E) {
    LeaveStoredFile(Name, E.Message());
    Report("\"" + Name + "\" could not be read: " + E.Message());
    return;
  }
  const String Key = "subfont-text-scale=";
  // The search runs from the last line up, so the last scale line that holds a whole number wins.
  for (int I = Lines->GetCount() - 1; I >= 0; --I) {
    if (I >= Lines->GetCount()) continue;
    const String Probe = " " + Lines->Get(I);
    const size_t At = Probe.find(Key);
    if (At == String::npos) continue;
    int N = 0;
    // The value is the line with the key cut out, trimmed. "subfont-text-scale= 3" gives 3, while
    // "x subfont-text-scale=3" leaves "x 3", which is not a whole number, so the line is passed
    // over.
    if (!WholeNumber(Trim(Probe.substr(0, At) + Probe.substr(At + Key.size())), N)) continue;
    F->skSkinSpinEdit6->SetValue(N);  // its action leaves one scale line, at the end
    break;
  }
}
