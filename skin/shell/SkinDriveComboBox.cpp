// The skinned drive combo box: reading the volume table into entries with glyph and label,
// keeping Drive, and steering the linked directory list box (contract in SkinDriveComboBox.h).
#include "skin/shell/SkinDriveComboBox.h"

#include "platform/os/DiscWatch.h"
#include "platform/os/Drives.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/win/WinUser.h"
#include "skin/shell/SkinDirectoryListBox.h"
#include "skin/shell/SkinFilePaths.h"
#include "skin/shell/SkinProgramGlyphs.h"

namespace {

// ASCII-only case changes; 0 and other characters pass unchanged.
char Lower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C; }
char Upper(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C; }

}  // namespace

TskSkinDriveComboBox::TskSkinDriveComboBox(TComponent* AOwner) : TskSkinComboBox(AOwner)
{
  // A choice in the list comes back through DriveChange, which reads the letter from the item
  // text.
  OnChange = [this](TObject* Sender) { DriveChange(Sender); };
  auto painter = [this](TCanvas* Cnvs, int Index, int, int, TRect TxtRect, TOwnerDrawState) {
    DrawDriveItem(Cnvs, Index, TxtRect);
  };
  // The dropdown list and the closed box both paint with DrawDriveItem.
  SetOnListBoxDrawItem(painter);
  OnComboBoxDrawItem = painter;
  // 0 when no volume holds the current folder.
  FDrive = DriveOfPath(GetCurrentDir());
}

TskSkinDriveComboBox::~TskSkinDriveComboBox()
{
  SetDirList(nullptr);
}

TBitmap* TskSkinDriveComboBox::GlyphOf(UINT DriveType) const
{
  // Each kind's picture is made the first time a drive of that kind is drawn: the closed box
  // shows one drive, and a machine rarely has all five kinds.
  auto Glyph = [](std::unique_ptr<TBitmap>& Bitmap, const char* Name) {
    if (!Bitmap) Bitmap = LoadProgramGlyph(Name);
    return Bitmap.get();
  };
  switch (DriveType) {
    case DRIVE_REMOVABLE: return Glyph(FFloppyBMP, "SK_FLOPPY");
    case DRIVE_FIXED: return Glyph(FHardBMP, "SK_HARD");
    case DRIVE_REMOTE: return Glyph(FNetworkBMP, "SK_NETWORK");
    case DRIVE_CDROM: return Glyph(FCDROMBMP, "SK_CDROM");
    case DRIVE_RAMDISK: return Glyph(FRAMBMP, "SK_RAM");
    // Unknown types get no glyph; RefreshDriveList skips them, and DrawDriveItem draws text at the
    // left edge when there is no glyph.
    default: return nullptr;
  }
}

char TskSkinDriveComboBox::InCase(char Letter) const
{
  return FTextCase == tcUpperCase ? Upper(Letter) : Lower(Letter);
}

void TskSkinDriveComboBox::RefreshDriveList()
{
  TStrings* items = GetItems();
  TStringsUpdate update(items);
  items->Clear();
  const DWORD mask = GetLogicalDrives();
  // Bit i of the mask stands for the letter 'a'+i; a mask of 0b101 lists a and c.
  for (int i = 0; i < 26; ++i) {
    if (!(mask & (1u << i)))
      continue;
    char letter = static_cast<char>('a' + i);
    String root(1, letter);
    root += ":\\";
    const UINT type = GetDriveTypeA(root.c_str());
    // The type is read with the lowercase root before the letter takes TextCase's case.
    letter = InCase(letter);
    String text;
    switch (type) {
      case DRIVE_REMOVABLE: text = String(1, letter) + ":"; break;
      case DRIVE_FIXED:
      case DRIVE_CDROM:
      // The volume label is read for fixed, CD and RAM drives, and the share name for network
      // drives; removable drives show only the letter.
      case DRIVE_RAMDISK: text = Format("%s: %s", String(1, letter), GetVolumeText(letter)); break;
      case DRIVE_REMOTE: text = Format("%s: %s", String(1, letter), GetNetworkVolumeText(letter)); break;
      default: continue;
    }
    items->AddObject(text, GlyphOf(type));
  }
}

void TskSkinDriveComboBox::SetDrive(char Value)
{
  // With no selection even the same letter is processed, which is how a freshly rebuilt list gets
  // its selection back; callers also reset FDrive to 0 for that.
  if (GetItemIndex() >= 0 && Lower(Value) == Lower(FDrive))
    return;
  if (Value != 0) {
    // FDrive is set before selecting, so an OnChange fired by SetItemIndex reaches DriveChange
    // with the same letter and stops at the first check.
    FDrive = InCase(Value);
    TStrings* items = GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
      const String s = items->Get(i);
      // An item matches when it starts with the letter, either case, followed by ':'; with no
      // match the old selection stays.
      if (s.size() >= 2 && Lower(s[0]) == Lower(Value) && s[1] == ':') {
        SetItemIndex(i);
        break;
      }
    }
  } else {
    FDrive = 0;
    SetItemIndex(-1);
  }
  // The directory list ignores a letter equal to its own drive, so the call back from its
  // SetDirectory ends there.
  if (FDirList)
    FDirList->SetDrive(FDrive);
  Change();
}

void TskSkinDriveComboBox::SetTextCase(TTextCase Value)
{
  // The letter survives the rebuild: 'c' with tcUpperCase becomes FDrive 'C' and selects "C: ...".
  const char old = FDrive;
  FTextCase = Value;
  RefreshDriveList();
  FDrive = 0;
  SetDrive(old);
}

void TskSkinDriveComboBox::SetDirList(TskSkinDirectoryListBox* Value)
{
  if (FDirList) {
    FDirList->FDriveCombo = nullptr;
    FDirList->RemoveFreeNotification(this);
  }
  FDirList = Value;
  if (FDirList) {
    FDirList->FDriveCombo = this;
    FDirList->FreeNotification(this);
  }
}

void TskSkinDriveComboBox::Notification(TComponent* AComponent, TOperation Operation)
{
  TskSkinComboBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDirList)
    FDirList = nullptr;
}

void TskSkinDriveComboBox::CreateWnd()
{
  TskSkinComboBox::CreateWnd();
  // The list is filled only once a window exists, and the saved letter is selected again.
  RefreshDriveList();
  const char d = FDrive;
  FDrive = 0;
  SetDrive(d);
}

void TskSkinDriveComboBox::Loaded()
{
  TskSkinComboBox::Loaded();
  if (GetComponentState() & csDesigning) {
    FDrive = DriveOfPath(GetCurrentDir());
    RefreshDriveList();
    const char d = FDrive;
    FDrive = 0;
    SetDrive(d);
  }
}

void TskSkinDriveComboBox::WndProc(TMessage& Message)
{
  if (Message.Msg == WM_DEVICECHANGE &&
      (Message.WParam == DBT_DEVICEARRIVAL || Message.WParam == DBT_DEVICEREMOVECOMPLETE)) {
    const char d = FDrive;
    RefreshDriveList();
    FDrive = 0;
    SetDrive(d);
  }
  TskSkinComboBox::WndProc(Message);
}

void TskSkinDriveComboBox::DriveChange(TObject*)
{
  const int i = GetItemIndex();
  if (i >= 0) {
    const String s = GetItems()->Get(i);
    // An item's first character is its drive letter.
    if (!s.empty())
      SetDrive(s[0]);
  }
}

void TskSkinDriveComboBox::DrawDriveItem(TCanvas* Cnvs, int Index, TRect R)
{
  TStrings* items = GetItems();
  if (Index < 0 || Index >= items->GetCount())
    return;
  auto* glyph = dynamic_cast<TBitmap*>(items->GetObject(Index));
  int w = 0;
  if (glyph && !glyph->Empty()) {
    w = glyph->GetWidth();
    const int h = glyph->GetHeight();
    const TColor transparent = glyph->GetCanvas()->GetPixels(0, h - 1);
    const int top = (R.top + R.bottom - h) / 2;
    Cnvs->BrushCopy(TRect{R.left, top, R.left + w, top + h}, glyph, TRect{0, 0, w, h}, transparent);
  }
  Cnvs->GetBrush()->SetStyle(bsClear);
  // The text is centred vertically by the height of "Wg", which spans ascenders and descenders,
  // and starts 6 pixels after the glyph.
  Cnvs->TextOut(R.left + w + 6, R.top + (R.bottom - R.top) / 2 - Cnvs->TextHeight("Wg") / 2, items->Get(Index));
}
