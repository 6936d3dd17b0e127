// The properties box of a file-system item (contract in SkinShellProperties.h).
#include "skin/shell/SkinShellProperties.h"

#include "platform/os/ShellContextMenu.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Forms.h"
#include "skin/frame/SkinMessages.h"
#include "skin/input/SkinMenu.h"
#include "skin/shell/SkinShellItems.h"

String ShellItemPropertiesText(const String& Path)
{
  TFindData data;
  DWORD error = 0;
  // An unreadable path gives "", and ShowShellItemProperties then shows nothing.
  if (!FindDataOfPath(Path, data, error))
    return String();
  const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const auto slash = Path.rfind('/');
  // The location is the parent folder; for example, "/home/u/a" gives "/home/u", "/a" gives "/",
  // and a path without a slash gives an empty location.
  const String location = slash == String::npos ? String() : slash == 0 ? String("/") : Path.substr(0, slash);
  String kind = folder ? "Folder" : "File";
  if (link)
    kind += " (link)";
  String text = "Name: " + data.cFileName + "\nType: " + kind + "\nLocation: " + location;
  if (!folder)
    text += "\nSize: " + IntToStr(FindDataSize(data)) + " bytes";
  const TDateTime modified = FindDataModified(data);
  // A modification time of -1 is left out.
  if (modified != -1.0)
    text += "\nModified: " + DateTimeToStr(modified);
  String attributes;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
    attributes += "Read-only";
  if (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)
    attributes += String(attributes.empty() ? "" : ", ") + "Hidden";
  if (!attributes.empty())
    text += "\nAttributes: " + attributes;
  return text;
}

namespace {

// A box in the skin of Owner's form (or of the active form).
void ShowShellBox(HWND Owner, const String& Text, const String& Caption, TskMsgDlgType Type)
{
  TCustomForm* form = nullptr;
  // The box uses the owner's form, or the active form when there is none, and has no skin data
  // when that form has no skin host.
  if (TWinControl* control = Owner ? TWinControl::FindControl(Owner) : nullptr)
    form = GetParentForm(control);
  if (!form && Screen)
    form = Screen->GetActiveForm();
  TskSkinMessage box(nullptr);
  if (TskSkinMenuHost* host = form ? FindSkinForm(form) : nullptr) {
    box.SetSkinData(host->GetSkinData());
    // The control skin falls back to the form's own skin when it has no menu skin.
    box.SetCtrlSkinData(host->GetMenusSkinData() ? host->GetMenusSkinData() : host->GetSkinData());
  }
  box.MessageDlgCaption(Text, Caption, Type, skmbOK, 0);
}

}  // namespace

bool ShowShellItemProperties(HWND Owner, const String& Path)
{
  const String text = ShellItemPropertiesText(Path);
  if (text.empty())
    return false;
  ShowShellBox(Owner, text, NativeFileName(Path) + " - Properties", skmtInformation);
  return true;
}

void ShowShellFailure(HWND Owner, const String&, const String& Caption, const String& Text)
{
  ShowShellBox(Owner, Text, Caption, skmtError);
}

void InstallShellPropertySheet()
{
  // Handlers already set are kept, so repeated calls change nothing.
  if (!HasShellPropertiesHandler())
    SetShellPropertiesHandler(ShowShellItemProperties);
  if (!HasShellFailureHandler())
    SetShellFailureHandler(ShowShellFailure);
}
