// The skinned filter combo box: splitting description|mask pairs into entries and handing the
// chosen mask to the linked file list box (contract in SkinFilterComboBox.h).
#include "skin/shell/SkinFilterComboBox.h"

#include "platform/rtl/StrUtils.h"
#include "skin/shell/SkinFileListBox.h"

namespace {

// The filter is a run of description|mask pairs, each joined by '|', for example "Text
// (*.txt)|*.txt|All files (*.*)|*.*".
constexpr const char* DefaultFilter = "All files (*.*)|*.*";

}  // namespace

TskSkinFilterComboBox::TskSkinFilterComboBox(TComponent* AOwner) : TskSkinComboBox(AOwner), FFilter(DefaultFilter)
{
}

TskSkinFilterComboBox::~TskSkinFilterComboBox() { SetFileList(nullptr); }

void TskSkinFilterComboBox::CreateWnd()
{
  TskSkinComboBox::CreateWnd();
  // The entries are rebuilt from FFilter each time the window is created, so a filter set before
  // the handle exists appears here.
  BuildList();
}

void TskSkinFilterComboBox::SetFilter(const String& Value)
{
  // An equal value returns early, without a rebuild and without firing Change.
  if (Value == FFilter)
    return;
  FFilter = Value;
  if (HandleAllocated())
    BuildList();
  Change();
}

void TskSkinFilterComboBox::BuildList()
{
  TStrings* items = GetItems();
  {
    TStringsUpdate update(items);
    items->Clear();
    FMaskList.Clear();
    String rest = FFilter;
    // Each pass takes one description and the mask after it. Tracing "All files (*.*)|*.*": the
    // description is "All files (*.*)", rest becomes "*.*", no further bar makes that whole rest
    // the mask, and rest empties, ending the loop. A last description with no '|' after it is
    // dropped.
    for (auto bar = rest.find('|'); bar != String::npos; bar = rest.find('|')) {
      const String description = rest.substr(0, bar);
      rest.erase(0, bar + 1);
      const auto next = rest.find('|');
      const String mask = next == String::npos ? rest : rest.substr(0, next);
      rest.erase(0, next == String::npos ? rest.size() : next + 1);
      items->Add(description);
      // FMaskList is kept parallel to the items, so an item index also indexes its mask.
      FMaskList.Add(mask);
    }
  }
  SetItemIndex(0);
}

void TskSkinFilterComboBox::SetFileList(TskSkinFileListBox* Value)
{
  // The link is two-way: the old list box loses its back pointer and free notification before the
  // new one gets them. The destructor passes nullptr so no list box keeps a pointer to a freed
  // combo.
  if (FFileList) {
    FFileList->FFilterCombo = nullptr;
    FFileList->RemoveFreeNotification(this);
  }
  FFileList = Value;
  if (FFileList) {
    FFileList->FreeNotification(this);
    FFileList->FFilterCombo = this;
  }
}

void TskSkinFilterComboBox::Notification(TComponent* AComponent, TOperation Operation)
{
  TskSkinComboBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFileList)
    FFileList = nullptr;
}

String TskSkinFilterComboBox::GetMask()
{
  // With nothing selected, the last entry is selected before the mask is read.
  if (GetItemIndex() < 0 && GetItems()->GetCount() > 0)
    SetItemIndex(GetItems()->GetCount() - 1);
  const int i = GetItemIndex();
  // An index with no mask falls back to "*.*".
  if (i < 0 || i >= FMaskList.GetCount())
    return "*.*";
  return FMaskList.Get(i);
}

void TskSkinFilterComboBox::Change()
{
  // The file list gets the new mask before the inherited Change runs.
  if (FFileList)
    FFileList->SetMask(GetMask());
  TskSkinComboBox::Change();
}
