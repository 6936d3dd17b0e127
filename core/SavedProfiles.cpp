#include "core/SavedProfiles.h"

#include "core/DeviceNumbers.h"
#include "core/SkinnedQuestions.h"
#include "core/DeviceQueue.h"
#include "core/GridFiles.h"
#include "core/MainForm.h"
#include "core/RunReport.h"
#include "core/SourceRecognition.h"
#include "core/StoredFiles.h"
#include "core/qv_settings.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"

String ProfileNameFault(const String& Name)
{
  // The name is a file name: no control characters (a line break would also split the
  // "Profile:" line of the settings file), at most 250 bytes with ".prf", inside the folder.
  for (unsigned char C : Name)
    if (C < 0x20 || C == 0x7f) return "it holds control characters (a line break or a tab, for example)";
  const String T = Trim(Name);
  if (T.empty()) return "it is empty";
  if (T.find_first_of("/\\") != String::npos || T.find("..") != String::npos) return "it holds \"/\", \"\\\" or \"..\"";
  if (Name.size() + 4 > 250) return "it is longer than 246 bytes";
  if (Trim(CleanTitle(T)).empty()) return "it holds no letter or digit a file name can keep";
  return String();
}

bool ProfileNameUsable(const String& Name) { return ProfileNameFault(Name).empty(); }

String ProfileFileName(const String& Name) { return WorkFolder + "profiles/" + Name + ".prf"; }

String DeviceQueueFileFault(const String& File)
{
  String Bytes, Why;
  bool Missing = false, Unreadable = false;
  if (StoredFileTooLarge(File, MaxGridFileBytes, Why)) return String();  // not read at all: left to the load
  if (!ReadGridFileBytes(File, Bytes, Missing, Why, &Unreadable)) return Missing || Unreadable ? String() : Why;
  TGridText Text;
  if (!ParseGridText(Bytes, Text, Why)) return Why;
  if (Text.Cols < DeviceTableColCount || Text.Rows < 2)
    return "it holds " + IntToStr(Text.Cols) + " column(s) and " + IntToStr(Text.Rows) + " row(s); a device queue has at least " +
           IntToStr(DeviceTableColCount) + " columns, a title row and a device row";
  return String();
}

namespace {

// A profile file that is too large or damaged: before the window shows, the start sets such a
// file aside and names it itself, so the message goes to the status line and the log without
// waiting for a click; afterwards it takes the one road for problems.
void Tell(TForm1* F, const String& Text)
{
  if (!F->GetVisible() && TellStartMessage(Text)) return;
  ReportProblem(Text);
}

// The questions of the profile actions go on only with Yes.
bool AskYes(const String& Text) { return AskYesSkinned(Text); }

bool Refuse(const String& Name)
{
  const String Fault = ProfileNameFault(Name);
  if (Fault.empty()) return false;
  ShowSkinned("\"" + Name + "\" cannot be used as a profile name: " + Fault + ".");
  return true;
}

bool SaveQueue(TForm1* F, const String& Name)
{
  ForceDirectories(WorkFolder + "profiles");
  String Why;
  if (SaveGridText(F->dq, ProfileFileName(Name), &Why)) return true;
  ShowSkinned("The profile \"" + Name + "\" could not be saved: " + Why);
  return false;
}

void SelectLastEqual(TOptionComboBox* Box, const String& Name)
{
  TStrings* Items = Box->GetItems();
  int Found = -1;
  for (int I = 0; I < Items->GetCount(); ++I)
    if (Items->Get(I) == Name) Found = I;
  if (Found >= 0) Box->SetItemIndex(Found);
}

}  // namespace

void TForm1::profileboxChange(TObject*)
{
  if (DeviceQueueHost().ShowMainPage) DeviceQueueHost().ShowMainPage();
  if (DeviceQueueHost().ShowSourceQueue) DeviceQueueHost().ShowSourceQueue();
  const String Name = profilebox->GetText();
  String Why;
  const String File = ProfileNameUsable(Name) ? ProfileFileName(Name) : String();
  if (!File.empty() && StoredFileTooLarge(File, MaxGridFileBytes, Why)) {
    // Not read; it stays as it is (the exit does not write over "lastprofile.prf" then).
    LeaveStoredFile(File, Why);
    Tell(this, "The profile \"" + Name + "\" was not loaded: \"" + File + "\" " + Why.substr(3) + ".");
  } else if (const String Fault = File.empty() ? String() : DeviceQueueFileFault(File); !Fault.empty()) {
    // The queue stays as it was (the start sets such a file aside).
    Tell(this, "The profile \"" + Name + "\" was not loaded: \"" + File + "\" is damaged (" + Fault + ").");
  } else if (!File.empty()) {
    const TGridLoadResult R = LoadGridText(dq, File);
    if (R.Status == glUnreadable) LeaveStoredFile(File, R.Message);
    if (R.Status == glDamaged || R.Status == glUnreadable) ReportProblem(R.Message);
    const String Faults = DeviceNumberFaults(dq);
    if (!Faults.empty())
      ReportProblem("The profile \"" + Name + "\" holds settings that are not numbers; the jobs of these devices will fail:\n" + Faults);
  } else if (!Trim(Name).empty()) {
    ReportProblem("The profile \"" + Name + "\" cannot be loaded: " + ProfileNameFault(Name) + ".");
  }
  RebuildMultiDeviceList();
  multidevicebox->SetItemIndex(0);
  dqClick(this);
}

void TForm1::skSkinSpeedButton10Click(TObject*)
{
  String Name = profilebox->GetText();
  if (Name == "lastprofile") Name = model->GetText() + "_profile";
  if (!InputQuery("Save profile", "filename", Name) || Trim(Name).empty()) return;
  if (Refuse(Name)) return;
  if (!FileExists(ProfileFileName(Name))) {
    SaveQueue(this, Name);
  } else {
    if (!AskYes("You want to overwrite the selected profile?")) return;
    Name = CleanTitle(Name);
    SaveQueue(this, Name);
  }
  LoadProfileList();
  SelectLastEqual(profilebox, Name);
}

bool TForm1::ProfileShown()
{
  const String Name = profilebox->GetText();
  return ProfileNameUsable(Name) && FileExists(ProfileFileName(Name));
}

void TForm1::DeleteProfile1Click(TObject*)
{
  if (!ProfileShown()) return;
  if (!AskYes("Are you sure you want to delete the selected profile?")) return;
  const String Name = profilebox->GetText();
  if (ProfileNameUsable(Name)) DeleteFile(ProfileFileName(Name));
  LoadProfileList();
}

void TForm1::RenameProfile1Click(TObject*)
{
  if (!ProfileShown()) return;
  const String Old = profilebox->GetText();
  String Name = Old;
  if (!InputQuery("New profile name", "Name", Name) || Trim(Name).empty()) return;
  if (Refuse(Name)) return;
  // The old file goes only once the queue is safe under the new name.
  if (!SaveQueue(this, Name)) return;
  if (Name != Old && ProfileNameUsable(Old)) DeleteFile(ProfileFileName(Old));
  LoadProfileList();
  SelectLastEqual(profilebox, Name);
}
