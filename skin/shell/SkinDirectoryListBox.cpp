// The skinned directory list box: building the folder tree of the current folder, its glyphs and
// indentation, and moving into a folder by double click or Enter (contract in SkinDirectoryListBox.h).
#include "skin/shell/SkinDirectoryListBox.h"

#include "platform/os/Drives.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "skin/controls/SkinStdLabels.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/input/SkinListItems.h"
#include "skin/shell/SkinDriveComboBox.h"
#include "skin/shell/SkinFileListBox.h"
#include "skin/shell/SkinFilePaths.h"
#include "skin/shell/SkinProgramGlyphs.h"

namespace {

// Lowers ASCII letters only; anything else, including a 0 for "no drive", passes unchanged, so 'C'
// and 'c' compare equal and 0 stays 0.
char Lower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C; }

// The volume flags of the volume that holds Folder; the case-sensitive bit when they cannot be
// read, as every Linux file system but a few compares names exactly.
bool VolumeIsCaseSensitive(const String& Folder)
{
  // A 0 letter means no volume contains Folder; that case and a failed volume query both answer
  // true, so names then compare exactly.
  const char letter = DriveOfPath(Folder);
  if (letter == 0)
    return true;
  String root(1, letter);
  root += ":\\";
  DWORD flags = 0;
  // Only the flags are read; the root string has the form "c:\".
  if (!GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
    return true;
  return (flags & FS_CASE_SENSITIVE) != 0;
}

}  // namespace

TskSkinDirectoryListBox::TskSkinDirectoryListBox(TComponent* AOwner) : TskSkinListBox(AOwner)
{
  // Each row is painted by DrawDirItem, which gets the row's text rectangle.
  OnDrawItem = [this](TCanvas* Cnvs, int Index, int, int, TRect TxtRect, TOwnerDrawState) {
    DrawDirItem(Cnvs, Index, TxtRect);
  };
  SetWidth(145);
  SetSorted(false);
  // The glyphs must be loaded before any BuildList, because items carry these pointers as their
  // objects and GetItemPath, ItemIndent and DrawDirItem tell an item's kind by comparing against
  // them.
  ReadBitmaps();
  FDirectory = GetCurrentDir();
}

TskSkinDirectoryListBox::~TskSkinDirectoryListBox()
{
  // Clearing both links removes this box's pointer from the file list and the drive combo, so
  // neither keeps one to a freed box.
  SetFileList(nullptr);
  if (FDriveCombo)
    FDriveCombo->SetDirList(nullptr);
}

void TskSkinDirectoryListBox::ReadBitmaps()
{
  FClosedBMP = LoadProgramGlyph("SK_CLOSEDFOLDER");
  FOpenedBMP = LoadProgramGlyph("SK_OPENFOLDER");
  FCurrentBMP = LoadProgramGlyph("SK_CURRENTFOLDER");
}

char TskSkinDirectoryListBox::GetDrive() const { return DriveOfPath(FDirectory); }

TBitmap* TskSkinDirectoryListBox::ItemGlyph(int Index) const
{
  if (Index < 0 || Index >= GetItems()->GetCount())
    return nullptr;
  return dynamic_cast<TBitmap*>(GetItems()->GetObject(Index));
}

void TskSkinDirectoryListBox::BuildList()
{
  TStrings* items = GetItems();
  {
    TStringsUpdate update(items);
    items->Clear();
    // Refreshed on every rebuild; SameDirectory compares by this value.
    FCaseSensitive = VolumeIsCaseSensitive(FDirectory);
    // The root "/" and every folder on the way down, then the current folder.
    const String& remainder = FDirectory;
    // With an empty FDirectory no path items are added and FCurrentIndex is not updated.
    if (!remainder.empty()) {
      // Trace for "/home/user/docs": the first piece is empty and becomes "/", then "home" and
      // "user" get the open glyph, and "docs" becomes the current item at index 3. A path ending
      // in '/' (such as "/") is added whole as the current item.
      if (remainder.back() != '/') {
        String::size_type start = 0;
        bool first = true;
        for (;;) {
          const auto p = remainder.find('/', start);
          if (p == String::npos)
            break;
          String piece = remainder.substr(start, p - start);
          if (first)
            piece += "/";
          first = false;
          items->AddObject(piece, FOpenedBMP.get());
          start = p + 1;
        }
        FCurrentIndex = items->AddObject(remainder.substr(start), FCurrentBMP.get());
      } else {
        FCurrentIndex = items->AddObject(remainder, FCurrentBMP.get());
      }
    }
    // The subfolders, sorted.
    TStringList names;
    names.SetSorted(true);
    names.SetDuplicates(dupAccept);
    TSearchRec sr;
    // The search can also return files, so each entry's directory bit is checked below, and "."
    // and ".." are dropped.
    if (FindFirst(AppendPathPart(FDirectory, "*.*"), faDirectory, sr) == 0) {
      do {
        if ((sr.Attr & faDirectory) && sr.Name != "." && sr.Name != "..")
          names.Add(sr.Name);
      } while (FindNext(sr) == 0);
      FindClose(sr);
    }
    for (int i = 0; i < names.GetCount(); ++i)
      items->AddObject(names.Get(i), FClosedBMP.get());
  }
  // Selecting needs a window; CreateWnd rebuilds once the window exists, so the selection is set
  // then.
  if (HandleAllocated() && FCurrentIndex >= 0 && FCurrentIndex < items->GetCount()) {
    SetItemIndex(FCurrentIndex);
    UpdateScrollBars();
  }
}

String TskSkinDirectoryListBox::GetItemPath(int Index) const
{
  const String& cur = FDirectory;
  if (Index < 0 || Index >= GetItems()->GetCount())
    return String();
  // Index 0 is always the root item of the path.
  if (Index == 0)
    return "/";
  TBitmap* glyph = ItemGlyph(Index);
  if (glyph == FClosedBMP.get())
    return AppendPathPart(cur, GetItems()->Get(Index));
  if (glyph == FCurrentBMP.get())
    return cur;
  // An open folder on the way down: the path up to its separator.
  int count = 0;
  String::size_type pos = 0;
  for (; pos < cur.size(); ++pos) {
    if (cur[pos] == '/' && ++count == Index + 1)
      break;
  }
  return cur.substr(0, pos);
}

bool TskSkinDirectoryListBox::SameDirectory(const String& A, const String& B) const
{
  return FCaseSensitive ? A == B : SameText(A, B);
}

void TskSkinDirectoryListBox::SetDirectory(const String& Value)
{
  // An empty value, which OpenCurrent passes when nothing is selected, changes nothing.
  if (Value.empty() || SameDirectory(Value, FDirectory))
    return;
  char drive = 0;
  String folder, file;
  // SplitEditPath resolves Value to an absolute folder and its drive, and throws when the folder
  // cannot be entered.
  SplitEditPath(Value, drive, folder, file);
  if (Lower(GetDrive()) != Lower(drive)) {
    // While FInSetDir is set, SetDrive (reached directly or through the drive combo) skips its
    // rebuild and Change, which this method does once at the end; the catch clears the flag before
    // rethrowing.
    FInSetDir = true;
    try {
      if (FDriveCombo)
        FDriveCombo->SetDrive(drive);
      else
        SetDrive(drive);
    } catch (...) {
      FInSetDir = false;
      throw;
    }
    FInSetDir = false;
  }
  if (IsExistingDirectory(FDirectory))
    SetCurrentDir(FDirectory);
  // ChangeDirectory throws on failure, which leaves FDirectory and the list as they were.
  ChangeDirectory(folder);
  FDirectory = GetCurrentDir();
  BuildList();
  Change();
}

void TskSkinDirectoryListBox::SetDrive(char Value)
{
  // Dropping a repeated letter also ends the call back from the drive combo after SetDirectory set
  // it.
  if (Lower(Value) == Lower(GetDrive()))
    return;
  if (Value != 0) {
    const String root = DriveRootFolder(Value);
    // When the root is unknown or cannot be entered, FDirectory stays but the list is still
    // rebuilt.
    if (!root.empty() && SetCurrentDir(root))
      FDirectory = GetCurrentDir();
  }
  if (!FInSetDir) {
    BuildList();
    Change();
  }
}

void TskSkinDirectoryListBox::Change()
{
  // The file list rereads its names for the new folder before the label and OnChange are updated.
  if (FFileList)
    FFileList->SetDirectory(FDirectory);
  UpdateDirLabel();
  if (OnChange)
    OnChange(this);
}

void TskSkinDirectoryListBox::UpdateDirLabel()
{
  if (!FDirLabel)
    return;
  // An auto-sized label is shortened to the list box's width, any other label to its own width.
  const int width = FDirLabel->GetAutoSize() ? GetWidth() : FDirLabel->GetWidth();
  FDirLabel->SetCaption(ShortenPathToWidth(FDirectory, FDirLabel->GetCanvas(), width));
}

void TskSkinDirectoryListBox::OpenCurrent() { SetDirectory(GetItemPath(GetItemIndex())); }

void TskSkinDirectoryListBox::ListBoxDblClick()
{
  TskSkinListBox::ListBoxDblClick();
  OpenCurrent();
}

void TskSkinDirectoryListBox::ListBoxKeyPress(char& Key)
{
  TskSkinListBox::ListBoxKeyPress(Key);
  // Key 13 is Enter; the check sees the key as the base handler left it.
  if (Key == 13)
    OpenCurrent();
}

void TskSkinDirectoryListBox::SetFileList(TskSkinFileListBox* Value)
{
  // The file list's back pointer and free notifications are kept in step in both directions, so
  // whichever component is freed first clears the other's link through Notification.
  if (FFileList) {
    FFileList->FDirList = nullptr;
    FFileList->RemoveFreeNotification(this);
  }
  FFileList = Value;
  if (FFileList) {
    FFileList->FDirList = this;
    FFileList->FreeNotification(this);
  }
}

void TskSkinDirectoryListBox::SetDirLabel(TskSkinStdLabel* Value)
{
  if (FDirLabel)
    FDirLabel->RemoveFreeNotification(this);
  FDirLabel = Value;
  if (FDirLabel)
    FDirLabel->FreeNotification(this);
  UpdateDirLabel();
}

void TskSkinDirectoryListBox::Notification(TComponent* AComponent, TOperation Operation)
{
  TskSkinListBox::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (AComponent == FFileList)
    FFileList = nullptr;
  else if (AComponent == FDriveCombo)
    FDriveCombo = nullptr;
  else if (AComponent == FDirLabel)
    FDirLabel = nullptr;
}

void TskSkinDirectoryListBox::CreateWnd()
{
  TskSkinListBox::CreateWnd();
  // The list is built again once the window exists, so BuildList can set the selection.
  BuildList();
}

void TskSkinDirectoryListBox::Loaded()
{
  TskSkinListBox::Loaded();
  if (GetComponentState() & csDesigning) {
    FDirectory = GetCurrentDir();
    BuildList();
  }
}

int TskSkinDirectoryListBox::ItemIndent(int Index) const
{
  if (ItemGlyph(Index) == FClosedBMP.get())
    return (CountPathLevels(FDirectory) + 1) * 4 + 2;
  return Index * 4 + 2;
}

int TskSkinDirectoryListBox::ItemTextWidth(int Index, TCanvas* Canvas)
{
  TBitmap* glyph = ItemGlyph(Index);
  const int w = glyph ? glyph->GetWidth() : 16;
  // Adds the glyph width (16 without a glyph), the indent and 4 pixels of gap to the text width.
  return TskSkinListBox::ItemTextWidth(Index, Canvas) + w + ItemIndent(Index) + 4;
}

void TskSkinDirectoryListBox::DrawDirItem(TCanvas* Cnvs, int Index, TRect R)
{
  if (Index < 0 || Index >= GetItems()->GetCount())
    return;
  // Positions subtract the horizontal scroll offset, so the rows scroll sideways together.
  const int s = GetListBox()->GetHorzOffset();
  int indent = Index * 4 + 2;
  int w = 16;
  if (TBitmap* glyph = ItemGlyph(Index)) {
    indent = ItemIndent(Index);
    w = glyph->GetWidth();
    const int h = glyph->GetHeight();
    // The glyph's bottom-left pixel gives the colour that BrushCopy treats as transparent.
    const TColor transparent = glyph->GetCanvas()->GetPixels(0, h - 1);
    const int left = R.left + indent - s;
    const int top = (R.top + R.bottom - h) / 2;
    Cnvs->BrushCopy(TRect{left, top, left + w, top + h}, glyph, TRect{0, 0, w, h}, transparent);
  }
  Cnvs->GetBrush()->SetStyle(bsClear);
  TRect tr = R;
  // The text starts 6 pixels after the glyph, and the clear brush leaves the row's background
  // unfilled.
  tr.left = R.left + w + indent - s + 6;
  DrawTextVCenteredOffset(Cnvs, GetItems()->Get(Index), tr, 0);
}
