// TXcPlaylist: the path list and the shown entries rebuilt from it (contract in XcPlaylist.h).
#include "extctrls/XcPlaylist.h"

// Keeps only the text before the first NUL character, so "a\0b" loads as the single line "a"; text
// without a NUL is passed on whole.
void TXcPlaylistPaths::SetText(const String& Value)
{
  const auto Nul = Value.find('\0');
  TStringList::SetText(Nul == String::npos ? Value : Value.substr(0, Nul));
}

TXcPlaylist::TXcPlaylist(TComponent* AOwner) : TXcListBox(AOwner), FPaths(std::make_unique<TXcPlaylistPaths>())
{
  // Hooks the path list so that any later change to it rebuilds the shown entries.
  AttachPaths();
}

TXcPlaylist::~TXcPlaylist()
{
  DetachPaths();
  // The window goes while the path list still exists.
  Destroying();
  DestroyHandle();
}

void TXcPlaylist::AttachPaths()
{
  // The handler ignores its sender, so any change to the paths, from any caller, rebuilds the
  // whole display.
  FPaths->OnChange = [this](TObject*) { UpdateDisplay(); };
}

void TXcPlaylist::SetItems(TStrings* Value)
{
  // The shown entries are rebuilt from the copied paths right after the assignment.
  FPaths->Assign(Value);
  UpdateDisplay();
}

void TXcPlaylist::AddItem(const String& Item, TObject* AObject) { FPaths->AddObject(Item, AObject); }

void TXcPlaylist::Clear() { FPaths->Clear(); }

// Writes the full paths, not the shown names.
void TXcPlaylist::SaveToFile(const String& FileName) { FPaths->SaveToFile(FileName); }

void TXcPlaylist::SetShowDrive(bool Value)
{
  if (Value == FShowDrive) return;
  FShowDrive = Value;
  UpdateDisplay();
}

void TXcPlaylist::SetShowNumbers(bool Value)
{
  if (Value == FShowNumbers) return;
  FShowNumbers = Value;
  UpdateDisplay();
}

void TXcPlaylist::SetShowExtension(bool Value)
{
  if (Value == FShowExtension) return;
  FShowExtension = Value;
  UpdateDisplay();
}

String TXcPlaylist::GetDisplayName(const String& Path, int Index) const
{
  String Text = Path;
  if (!FShowDrive) {
    // Cuts through the first colon anywhere in the text, so "C:\a" becomes "\a".
    const auto Colon = Text.find(':');
    if (Colon != String::npos) Text.erase(0, Colon + 1);
  }
  if (!FShowExtension) {
    const auto NameStart = Text.find_last_of("/\\");
    const auto Dot = Text.rfind('.');
    // A dot counts only after the last slash or backslash, so "dir.v2\file" keeps all its text.
    if (Dot != String::npos && (NameStart == String::npos || Dot > NameStart)) Text.erase(Dot);
  }
  // Numbers are 1-based. For "C:\Music\song.mp3" at Index 0, with the drive and extension hidden
  // and numbers shown, the result is "1. \Music\song".
  if (FShowNumbers) Text = std::to_string(Index + 1) + ". " + Text;
  return Text;
}

void TXcPlaylist::UpdateDisplay()
{
  if (Destroying()) return;
  // FUpdating marks the deletions this rebuild causes, so LBDeleteString leaves the paths alone.
  // TDone clears the flag on every exit, exceptions included.
  FUpdating = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } Done{FUpdating};
  TStrings* Entries = Shown();
  TStringsUpdate Update(Entries);
  const int Count = FPaths->GetCount();
  // With equal counts each entry is overwritten in place; otherwise the list is emptied and
  // refilled from the paths.
  if (Count == Entries->GetCount()) {
    for (int I = 0; I < Count; ++I) Entries->Put(I, GetDisplayName(FPaths->Get(I), I));
  } else {
    Entries->Clear();
    for (int I = 0; I < Count; ++I) Entries->Add(GetDisplayName(FPaths->Get(I), I));
  }
}

void TXcPlaylist::LBDeleteString(TMessage& Message)
{
  TXcListBox::LBDeleteString(Message);
  // Deletions made during UpdateDisplay or MoveSelected are skipped. Any other deletion removes
  // the path at the index in WParam, and out-of-range indexes are ignored.
  if (FUpdating) return;
  const int Index = static_cast<int>(Message.WParam);
  if (Index < 0 || Index >= FPaths->GetCount()) return;
  // Detaching keeps the deletion from rebuilding the display. The handler is put back whether
  // Delete succeeds or throws.
  DetachPaths();
  try {
    FPaths->Delete(Index);
  } catch (...) {
    AttachPaths();
    throw;
  }
  AttachPaths();
}

void TXcPlaylist::MoveSelectedUp() { MoveSelected(true); }

void TXcPlaylist::MoveSelectedDown() { MoveSelected(false); }

void TXcPlaylist::MoveSelected(bool Up)
{
  const int Count = FPaths->GetCount();
  if (!GetMultiSelect()) {
    const int Index = GetItemIndex();
    // Moving up needs an index of at least 1, and moving down needs a valid index below the last.
    // With Count 3, index 2 cannot move down, and -1 (no selection) never moves.
    if (Up ? Index < 1 : (Index == -1 || Index >= Count - 1)) return;
    const int Other = Up ? Index - 1 : Index + 1;
    // The handler is still attached, so the exchange rebuilds the entries before the selection
    // moves after the item.
    FPaths->Exchange(Index, Other);
    SetItemIndex(Other);
    return;
  }
  DetachPaths();
  FUpdating = true;
  try {
    // Nothing moves when the first row (up) or the last row (down) is selected, so a block at the
    // edge keeps its shape. Up walks top-down and down walks bottom-up, so each selected path
    // steps once past its neighbour.
    if (Count > 0 && GetSelCount() >= 1 && !GetSelected(Up ? 0 : Count - 1)) {
      if (Up) {
        for (int I = 1; I < Count; ++I)
          if (GetSelected(I)) {
            FPaths->Exchange(I, I - 1);
            SetSelected(I - 1, true);
          }
      } else {
        for (int I = Count - 2; I >= 0; --I)
          if (GetSelected(I)) {
            FPaths->Exchange(I, I + 1);
            SetSelected(I + 1, true);
          }
      }
    }
  } catch (...) {
    FUpdating = false;
    AttachPaths();
    throw;
  }
  FUpdating = false;
  AttachPaths();
  // One rebuild follows all the exchanges, once the handler is attached again.
  UpdateDisplay();
}
