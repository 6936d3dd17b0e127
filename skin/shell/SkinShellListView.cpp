// The skinned shell list view: enumerating one folder into sorted rows, answering the owner-data
// view's requests, the detail columns, and the links to tree view and combo box (contract in
// SkinShellListView.h).
#include "skin/shell/SkinShellListView.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinUser.h"
#include "skin/foundation/SkinData.h"
#include "skin/input/SkinEditCommands.h"
#include "skin/shell/SkinShellComboBox.h"
#include "skin/shell/SkinItemIdListHolder.h"
#include "skin/shell/SkinShellImages.h"
#include "skin/shell/SkinShellTreeView.h"

namespace {

// The name part of a native path ('/' only separates).
String NameOfPath(const String& Path)
{
  // Everything after the last '/' is the name, and a path with no '/' is returned whole; for
  // example "/home/u/a.txt" gives "a.txt", while "/home/u/" gives an empty name.
  const auto p = Path.rfind('/');
  return p == String::npos ? Path : Path.substr(p + 1);
}

// The process-wide cursor around a long operation, restored also on errors.
struct THourGlass {
  // The member initializer runs before the constructor body, so Saved holds the cursor from before
  // the hourglass; the destructor also runs during stack unwinding, so an exception still restores
  // it.
  TCursor Saved = Screen ? Screen->GetCursor() : crDefault;
  THourGlass()
  {
    if (Screen)
      Screen->SetCursor(crHourGlass);
  }
  ~THourGlass()
  {
    if (Screen)
      Screen->SetCursor(Saved);
  }
};

// Gives -1, 0 or 1 for a difference, so the modified-time comparison yields the same sign
// convention as the other columns.
int Sign(double D) { return D > 0 ? 1 : D < 0 ? -1 : 0; }

}  // namespace

TskCustomShellListView::TskCustomShellListView(TComponent* AOwner) : TskSkinCustomListView(AOwner)
{
  // With owner data, the rows are only a count, and captions, icons and details come from
  // OwnerDataFetch when the view paints.
  SetOwnerData(true);
  SetHideSelection(false);
  SetSmallImages(ShellSmallImages());
  SetLargeImages(ShellLargeImages());
}

TskCustomShellListView::~TskCustomShellListView()
{
  // Each partner is unlinked first, so it stops calling back into a view that is going away.
  if (FShellTreeView)
    FShellTreeView->SetShellListView(nullptr);
  if (FShellComboBox)
    FShellComboBox->SetShellListView(nullptr);
  // The notifier goes before the rows and root folder, so its change callback, which calls
  // RefreshContents, cannot run against a half-destroyed view.
  delete FNotifier;
  FNotifier = nullptr;
  ClearItems();
  delete FRootFolder;
  FRootFolder = nullptr;
}

// ---- properties ----

void TskCustomShellListView::SetRoot(const TRoot& Value)
{
  // The comparison ignores case, so a root differing only in case neither clears the rows nor
  // rebuilds.
  if (SameText(Value, FRoot))
    return;
  // The old root is kept so that ResolveRootFolder gets both the previous and the new root along
  // with the current folder object.
  FPrevRoot = FRoot;
  FRoot = Value;
  ClearItems();
  FRootFolder = ResolveRootFolder(FRootFolder, FPrevRoot, FRoot);
  // This flag makes SyncPartners send the new Root to the tree instead of selecting the folder's
  // id list; SyncPartners clears it again.
  FRootChanged = true;
  RebuildContents();
}

void TskCustomShellListView::SetMask(const String& Value)
{
  if (Value == FMask)
    return;
  FMask = Value;
  RebuildContents();
}

void TskCustomShellListView::SetObjectTypes(TShellObjectTypes Value)
{
  FObjectTypes = Value;
  // While loading, the rebuild waits; Loaded later calls Populate.
  if (!(GetComponentState() & csLoading))
    RebuildContents();
}

void TskCustomShellListView::SetSorted(bool Value)
{
  if (Value == FSorted)
    return;
  FSorted = Value;
  // Re-enumerates rather than only re-sorting; Populate sorts only when FSorted is set, so turning
  // sorting off restores the namespace's enumeration order.
  Populate();
}

void TskCustomShellListView::SetAutoRefresh(bool Value)
{
  FAutoRefresh = Value;
  // During loading only the flag is stored; Loaded calls this setter again with the stored value
  // to create the notifier.
  if (GetComponentState() & csLoading)
    return;
  // Each call drops the old notifier, so a new one always watches the current root folder; no
  // notifier is made without a root folder.
  delete FNotifier;
  FNotifier = nullptr;
  if (Value && FRootFolder) {
    FNotifier = new TskShellChangeNotifier(this);
    // Only the shown folder is watched, not its subfolders; any change reloads the whole listing
    // through RefreshContents.
    FNotifier->SetWatchSubTree(false);
    FNotifier->SetRoot(FRootFolder->GetParsingName());
    FNotifier->SetOnChange([this] { RefreshContents(); });
  }
}

namespace {

// Links View with a new tree or combo box in Slot (or unlinks it for null). The reference is
// stored before the partner is told, so that the partner's link back ends at once.
template <typename TPartner>
void LinkPartner(TskCustomShellListView* View, TPartner*& Slot, TPartner* Value)
{
  // The old partner is told to unlink only when the slot is cleared. A new partner first gets the
  // view's Root, then the link, and FreeNotification makes Notification clear the slot if that
  // partner is freed.
  if (Value == Slot)
    return;
  TPartner* old = std::exchange(Slot, Value);
  if (old && !Value)
    old->SetShellListView(nullptr);
  if (Value) {
    Value->SetRoot(View->GetRoot());
    Value->SetShellListView(View);
    View->FreeNotification(Value);
  }
}

}  // namespace

void TskCustomShellListView::SetShellTreeView(TskCustomShellTreeView* Value) { LinkPartner(this, FShellTreeView, Value); }

void TskCustomShellListView::SetShellComboBox(TskCustomShellComboBox* Value) { LinkPartner(this, FShellComboBox, Value); }

void TskCustomShellListView::Notification(TComponent* AComponent, TOperation Operation)
{
  TskSkinCustomListView::Notification(AComponent, Operation);
  // Only removals matter: a partner being freed must not stay in its slot as a dangling pointer.
  if (Operation != opRemove)
    return;
  if (AComponent == FShellTreeView)
    FShellTreeView = nullptr;
  if (AComponent == FShellComboBox)
    FShellComboBox = nullptr;
}

void TskCustomShellListView::SyncPartners()
{
  // After a Root change, only the tree is told, by the root's name. Otherwise the tree selects and
  // the combo box shows the folder's absolute id list. The flag is reset in every case.
  if (FRootChanged) {
    if (FShellTreeView)
      FShellTreeView->SetRoot(FRoot);
  } else if (FRootFolder) {
    if (FShellTreeView)
      FShellTreeView->SelectByIdList(FRootFolder->GetAbsoluteID());
    if (FShellComboBox)
      FShellComboBox->NavigateTo(FRootFolder->GetAbsoluteID());
  }
  FRootChanged = false;
}

void TskCustomShellListView::SetViewStyle(TViewStyle Value)
{
  TskSkinCustomListView::SetViewStyle(Value);
  // The report style needs the header; other styles show no columns.
  if (Value == vsReport)
    BuildColumns();
}

// ---- navigation ----

String TskCustomShellListView::GetFolderPath() const
{
  return FRootFolder ? FRootFolder->GetParsingName() : String();
}

void TskCustomShellListView::SetFolderPath(const String& Path)
{
  TskItemIdListHolder list;
  ULONG eaten = 0;
  // The desktop folder parses the whole path. A failed parse or an empty result raises
  // EInvalidPath, and the view stays on its old folder.
  if (FAILED(DesktopShellFolder()->ParseDisplayName(nullptr, nullptr, Path.c_str(), &eaten, list.Out(), nullptr)) || !list)
    throw EInvalidPath(Format("Error setting path: \"%s\"", Path));
  SetFolderIdList(list.Get());
}

void TskCustomShellListView::NavigateTo(LPCITEMIDLIST FullList)
{
  // FUpdating blocks the call-back that partners make while SyncPartners moves them. Navigating to
  // the folder already shown does nothing.
  if (FUpdating || (FRootFolder && SameItemIdList(FullList, FRootFolder->GetAbsoluteID())))
    return;
  SetFolderIdList(FullList);
}

void TskCustomShellListView::SetFolderIdList(LPCITEMIDLIST FullList)
{
  if (FUpdating || (FRootFolder && SameItemIdList(FullList, FRootFolder->GetAbsoluteID())))
    return;
  // The list may belong to an item freed below.
  const TskItemIdListHolder copy(CloneItemIdList(FullList));
  ClearItems();
  delete FRootFolder;
  FRootFolder = nullptr;
  // A plain navigation moves the partners by id list, not by Root, in SyncPartners.
  FRootChanged = false;
  FRootFolder = CreateItemForIdList(copy.Get());
  RebuildContents();
  // OnNavigated is raised only after the rows are rebuilt, so handlers see the new contents.
  if (OnNavigated)
    OnNavigated(this);
}

void TskCustomShellListView::GoUp()
{
  // An id list with no ids has nothing to trim, so the view stays where it is.
  if (!FRootFolder || CountItemIds(FRootFolder->GetAbsoluteID()) == 0)
    return;
  const TskItemIdListHolder up(CloneItemIdList(FRootFolder->GetAbsoluteID()));
  // The last id is trimmed on the copy, never on the root folder's own list; for example, a list
  // of ids A, B, C becomes A, B, the parent.
  TrimLastItemId(up.Get());
  SetFolderIdList(up.Get());
}

void TskCustomShellListView::RefreshContents()
{
  if (!FRootFolder)
    return;
  // The selection is remembered by row position, not by item, because every row object is rebuilt.
  TListItem* selected = GetSelected();
  const int index = selected ? selected->GetIndex() : -1;
  ClearSelection();
  const TskItemIdListHolder copy(CloneItemIdList(FRootFolder->GetAbsoluteID()));
  // The root folder is dropped before SetFolderIdList, so its same-folder check cannot skip the
  // reload.
  ClearItems();
  delete FRootFolder;
  FRootFolder = nullptr;
  SetFolderIdList(copy.Get());
  // The position is restored only if it still exists; for example, with row 5 selected and only 3
  // rows after the reload, nothing is selected.
  if (index >= 0 && index < FolderCount()) {
    SetItemIndex(index);
    GetItems()->GetItem(index)->SetFocused(true);
  }
}

TskShellFolder* TskCustomShellListView::SelectedFolder()
{
  TListItem* item = GetSelected();
  return item ? Folders(item->GetIndex()) : nullptr;
}

TskShellFolder* TskCustomShellListView::Folders(int Index) const
{
  // An out-of-range index gives null instead of failing; OwnerDataFetch and SelectedFolder rely on
  // this.
  if (Index < 0 || Index >= FolderCount())
    return nullptr;
  return FFolders[static_cast<std::size_t>(Index)];
}

String TskCustomShellListView::GetSelectedFile()
{
  TskShellFolder* item = SelectedFolder();
  // A selected folder, like no selection, gives an empty string.
  return item && !item->IsFolder() ? item->GetFileSystemPath() : String();
}

void TskCustomShellListView::GetSelectedFiles(TStrings* List)
{
  List->Clear();
  // Without a window there is no selection state, so the list stays empty.
  if (!HandleAllocated())
    return;
  for (TListItem* item = GetNextItem(nullptr, sdAll, isSelected); item;
       item = GetNextItem(item, sdAll, isSelected)) {
    TskShellFolder* folder = Folders(item->GetIndex());
    if (folder && !folder->IsFolder())
      List->Add(folder->GetFileSystemPath());
  }
}

void TskCustomShellListView::EditSelected()
{
  if (TListItem* item = GetSelected())
    item->EditCaption();
}

// ---- contents ----

void TskCustomShellListView::ClearItems()
{
  // The row count drops to zero before the items are deleted, so the view never fetches a freed
  // row; during destruction the count is left alone.
  if (!(GetComponentState() & csDestroying) && GetOwnerData())
    GetItems()->SetCount(0);
  for (TskShellFolder* f : FFolders)
    delete f;
  FFolders.clear();
}

void TskCustomShellListView::RebuildContents()
{
  // This re-entry guard also blocks NavigateTo and SetFolderIdList calls from partners moved by
  // SyncPartners.
  if (FUpdating)
    return;
  FUpdating = true;
  const bool autoRefresh = FAutoRefresh;
  try {
    // The notifier is off during the rebuild, and the final SetAutoRefresh creates a new one for
    // the current root. On an exception the flags are restored but no notifier is created.
    FAutoRefresh = false;
    delete FNotifier;
    FNotifier = nullptr;
    // The partners move before the enumeration, so they follow even when listing fails.
    SyncPartners();
    Populate();
    if (GetViewStyle() == vsReport)
      BuildColumns();
    SetAutoRefresh(autoRefresh);
  } catch (...) {
    FAutoRefresh = autoRefresh;
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

bool TskCustomShellListView::MatchesMaskList(const String& FileName) const
{
  // Patterns are split at ';' or '|'. For example, with mask "*.txt;*.doc" and name "a.doc",
  // "*.txt" fails, start moves past the ';' and "*.doc" matches. An empty mask yields one empty
  // pattern, which matches nothing.
  String::size_type start = 0;
  for (;;) {
    const auto sep = FMask.find_first_of(";|", start);
    const String pattern = FMask.substr(start, sep == String::npos ? String::npos : sep - start);
    // A pattern without a '.' that is not "*" never matches, such as "readme".
    if (pattern == "*" || (pattern.find('.') != String::npos && MatchesFindPattern(FileName, pattern)))
      return true;
    if (sep == String::npos)
      return false;
    start = sep + 1;
  }
}

void TskCustomShellListView::Populate()
{
  // While loading without a window, enumeration waits for Loaded or CreateWnd.
  if ((GetComponentState() & csLoading) && !HandleAllocated())
    return;
  GetItems()->BeginUpdate();
  try {
    ClearItems();
    // The busy cursor lasts until the end of the try block, including when an exception is thrown.
    THourGlass cursor;
    if (FRootFolder && FRootFolder->GetShellFolder()) {
      IShellFolder* folder = FRootFolder->GetShellFolder();
      TComRef<IEnumIDList> list;
      // A folder that cannot be enumerated is left with no rows, not an error.
      if (SUCCEEDED(folder->EnumObjects(nullptr, ObjectTypesToEnumFlags(FObjectTypes), list.Put())) && list) {
        TskItemIdListHolder id;
        ULONG fetched = 0;
        // Next returns S_FALSE at the end, and any other result also ends the loop.
        while (list->Next(1, id.Out(), &fetched) == S_OK && fetched == 1) {
          auto child = TComRef<IShellFolder>::Adopt(BindChildFolder(folder, id.Get(), nullptr));
          auto* item = new TskShellFolder(FRootFolder, child.Get(), id.Get());
          // The holder is emptied, so the next Next call writes into a fresh slot.
          id.Reset();
          // Folders bypass the mask, and files are matched by the last part of their file-system
          // path.
          bool canAdd = item->IsFolder() || MatchesMaskList(NameOfPath(item->GetFileSystemPath()));
          // The handler may reverse the decision either way, including hiding folders.
          if (OnAddFolder)
            OnAddFolder(this, item, canAdd);
          if (canAdd)
            FFolders.push_back(item);
          else
            delete item;
        }
      }
    }
    // The count is set once after the enumeration, so the view sees the whole list in one step.
    GetItems()->SetCount(FolderCount());
    if (FSorted)
      SortItems(false);
  } catch (...) {
    GetItems()->EndUpdate();
    throw;
  }
  GetItems()->EndUpdate();
}

// ---- sorting ----

int TskCustomShellListView::CompareItems(TskShellFolder* A, TskShellFolder* B, bool ByColumn)
{
  // This overload asks each item whether it is a folder; SortItems uses the other overload with
  // cached answers.
  return CompareItems(A, B, ByColumn, A->IsFolder(), B->IsFolder());
}

int TskCustomShellListView::CompareItems(TskShellFolder* A, TskShellFolder* B, bool ByColumn, bool folderA,
                                         bool folderB)
{
  // Folders come first. For example, folder A against file B gives 0 - 1 = -1.
  int base = (folderB ? 1 : 0) - (folderA ? 1 : 0);
  if (folderA == folderB)
    base = static_cast<short>(static_cast<unsigned>(A->GetParentShellFolder()->CompareIDs(0, A->GetRelativeID(), B->GetRelativeID())) & 0xFFFF);
  if (!ByColumn)
    return base;
  if (FSortColumn != 0) {
    HWND wnd = HandleAllocated() ? GetHandle() : nullptr;
    // Up to four detail columns are loaded for both items before the modified-column check.
    LoadColumnDetails(A, FRootFolder, wnd, 4);
    LoadColumnDetails(B, FRootFolder, wnd, 4);
    // Details of the file system (a date and time in the modified column) sort by column;
    // other details keep the namespace's order.
    const String modified = A->GetDetails()->GetCount() >= 3 ? A->GetDetails()->Get(2) : String();
    if (modified.find(TimeSeparator) == String::npos)
      return FDescending ? -base : base;
  }
  int result = base;
  if (folderA != folderB) {
    // Mixed kinds keep folders first, but the FDescending negation at the end puts files first in
    // a descending sort.
    result = folderA ? -1 : 1;
  } else {
    switch (FSortColumn) {
      case 0: result = AnsiCompareText(A->GetDisplayName(), B->GetDisplayName()); break;
      case 1:
        // Folders have no size, so two folders keep the namespace order from base.
        if (!folderA) {
          const Int64 a = FindDataSize(A->GetFindData()), b = FindDataSize(B->GetFindData());
          result = a == b ? 0 : a > b ? 1 : -1;
        }
        break;
      case 2: {
        auto detail = [](TskShellFolder* F) {
          // The type is detail index 1, and a missing detail compares as an empty string.
          return F->GetDetails()->GetCount() >= 2 ? F->GetDetails()->Get(1) : String();
        };
        result = AnsiCompareText(detail(A), detail(B));
        break;
      }
      // For example, modified times 45000.5 and 45000.25 give a positive difference, so A sorts
      // after B.
      case 3: result = Sign(FindDataModified(A->GetFindData()) - FindDataModified(B->GetFindData())); break;
      default: break;
    }
  }
  return FDescending ? -result : result;
}

void TskCustomShellListView::SortItems(bool ByColumn)
{
  // Whether each item is a folder is asked once, not at every comparison.
  struct TEntry {
    TskShellFolder* Item;
    bool Folder;
  };
  std::vector<TEntry> entries;
  entries.reserve(FFolders.size());
  for (TskShellFolder* f : FFolders)
    entries.push_back({f, f->IsFolder()});
  // The stable sort keeps the enumeration order of items that compare equal.
  std::stable_sort(entries.begin(), entries.end(), [&](const TEntry& A, const TEntry& B) {
    return CompareItems(A.Item, B.Item, ByColumn, A.Folder, B.Folder) < 0;
  });
  // The sorted order is written back into FFolders, and the invalidation makes the owner-data view
  // fetch the rows again at their new positions.
  for (std::size_t i = 0; i < entries.size(); ++i)
    FFolders[i] = entries[i].Item;
  if (HandleAllocated())
    Invalidate();
}

void TskCustomShellListView::ClickColumn(int Index)
{
  // A folder with only the Name column (not a file-system folder) accepts a click only on column
  // 0.
  if (GetColumns()->GetCount() < 4 && Index != 0)
    return;
  FPrevSortColumn = FSortColumn;
  FSortColumn = Index;
  // A second click on the same column reverses the order, and another column starts ascending.
  // From the initial -1: a click on 1 is ascending, a second click on 1 is descending, then a
  // click on 3 is ascending.
  FDescending = (FPrevSortColumn == FSortColumn && FPrevSortColumn >= 0) ? !FDescending : false;
  GetItems()->BeginUpdate();
  try {
    SortItems(true);
  } catch (...) {
    GetItems()->EndUpdate();
    throw;
  }
  GetItems()->EndUpdate();
}

void TskCustomShellListView::ColClick(TListColumn* Column)
{
  TskSkinCustomListView::ColClick(Column);
  ClickColumn(Column->GetIndex());
}

// ---- columns and rows ----

void TskCustomShellListView::BuildColumns()
{
  // Without a shell folder the header is left as it is.
  if (!FRootFolder || !FRootFolder->GetShellFolder())
    return;
  TListColumns* columns = GetColumns();
  columns->BeginUpdate();
  try {
    columns->Clear();
    if (HandleAllocated())
      FRootFolder->SetViewHandle(GetHandle());
    TskResourceStrData* strings = GetSkinDataComponent() ? GetSkinDataComponent()->GetResourceStrData() : nullptr;
    // The width unit is the pixel width of "X", at least 1, or 8 without a window; for example,
    // with a unit of 7 the Name column is 7*25 = 175 pixels.
    const int unit = GetCanvas() && HandleAllocated() ? std::max(1, GetCanvas()->TextWidth("X")) : 8;
    struct TFixed {
      const char* Key;
      const char* Text;
      TAlignment Align;
      int Units;
    } const fixed[] = {{"FLV_NAME", "Name", taLeftJustify, 25},
                       {"FLV_SIZE", "Size", taRightJustify, 10},
                       {"FLV_TYPE", "Type", taLeftJustify, 10},
                       {"FLV_MODIFIED", "Modified", taLeftJustify, 14}};
    // Only a file-system folder gets size, type and modified columns; any other folder gets Name
    // alone.
    const int count = (FRootFolder->GetProperties() & spFileSystem) ? 4 : 1;
    for (int i = 0; i < count; ++i) {
      TListColumn* c = columns->Add();
      c->SetCaption(EditMenuCaption(strings, fixed[i].Key, fixed[i].Text));
      c->SetAlignment(fixed[i].Align);
      c->SetWidth(unit * fixed[i].Units);
    }
  } catch (...) {
    columns->EndUpdate();
    throw;
  }
  columns->EndUpdate();
}

bool TskCustomShellListView::OwnerDataFetch(TListItem* Item, TItemRequest Request)
{
  TskShellFolder* folder = Folders(Item->GetIndex());
  // A row beyond FFolders is reported as answered with no data set.
  if (!folder)
    return true;
  if (Request & irText)
    Item->SetCaption(folder->GetDisplayName());
  if (Request & irImage)
    Item->SetImageIndex(folder->GetIconIndex(GetViewStyle() == vsIcon));
  if (GetViewStyle() == vsReport) {
    const int n = GetColumns()->GetCount();
    // Details are loaded for the header's columns after Name, n - 1 of them.
    LoadColumnDetails(folder, FRootFolder, HandleAllocated() ? GetHandle() : nullptr, n - 1);
    Item->GetSubItems()->Clear();
    for (int k = 1; k < n; ++k) {
      // A missing detail becomes an empty sub-item, so the sub-items always match the columns.
      String text = folder->GetDetails()->GetCount() >= k ? folder->GetDetail(k) : String();
      if (folder->IsFolder() && (k == 1 || k == 3))
        text.clear();  // the find data's -1 of a folder
      Item->GetSubItems()->Add(text);
    }
  }
  return true;
}

int TskCustomShellListView::OwnerDataFind(TItemFind Find, const String& FindString, const TPoint&, void*,
                                          int StartIndex, TSearchDirection, bool Wrap)
{
  // Only string searches are answered. A StartIndex of -1 or an empty list finds nothing.
  if ((Find != ifPartialString && Find != ifExactString) || StartIndex == -1 || FolderCount() == 0)
    return -1;
  const String wanted = AnsiUpperCase(FindString);
  int i = StartIndex;
  // A start past the end jumps to row 0 when wrapping; otherwise the first pass of the loop
  // returns -1.
  if (i >= FolderCount())
    i = Wrap ? 0 : FolderCount();
  // At most FolderCount rows are tested, one step at a time; for example, with 5 rows, start 3 and
  // wrapping, rows 3, 4, 0, 1 and 2 are tested.
  for (int tested = 0; tested < FolderCount(); ++tested) {
    if (i >= FolderCount()) {
      if (!Wrap)
        return -1;
      i = 0;
    }
    // This is a prefix match on the upper-cased texts, so "DOC" finds "Documents". The search
    // direction is ignored.
    if (AnsiUpperCase(Folders(i)->GetDisplayName()).compare(0, wanted.size(), wanted) == 0)
      return i;
    ++i;
    if (i == StartIndex)
      break;
  }
  return -1;
}

// ---- input ----

void TskCustomShellListView::KeyDown(Word& Key, TShiftState Shift)
{
  // The base class handles the key first. Backspace while editing a label edits the text and does
  // not go up.
  TskSkinCustomListView::KeyDown(Key, Shift);
  if (!FAutoNavigate)
    return;
  if (Key == VK_BACK && !IsEditing()) {
    GoUp();
  } else if (Key == VK_RETURN) {
    TskShellFolder* item = SelectedFolder();
    if (Shift & ssAlt) {
      if (item)
        item->InvokeVerb("properties");
      // Alt+Enter is consumed even with no row selected.
      Key = 0;
    } else if (item && item->IsFolder()) {
      SetFolderIdList(item->GetAbsoluteID());
    }
  } else if (Key == VK_F5) {
    RefreshContents();
  }
}

void TskCustomShellListView::DblClick()
{
  // Navigation happens before the base double click, so any handler it runs sees the new folder.
  if (FAutoNavigate) {
    TskShellFolder* item = SelectedFolder();
    if (item && item->IsFolder())
      SetFolderIdList(item->GetAbsoluteID());
  }
  TskSkinCustomListView::DblClick();
}

void TskCustomShellListView::DoContextPopup(const TPoint& MousePos, bool& Handled)
{
  // The menu replaces the default popup only when a row is selected; after it closes, the rows
  // reload because a verb may have changed the folder.
  if (FAutoContextMenus && SelectedFolder()) {
    ShowShellContextMenu(this, SelectedFolder(), MousePos.x, MousePos.y);
    Handled = true;
    // A rename chosen from the menu is under way in the row's label: the rows stay.
    if (!IsEditing())
      RefreshContents();
    return;
  }
  TskSkinCustomListView::DoContextPopup(MousePos, Handled);
}

void TskCustomShellListView::BeforeVerb(const String& Verb, bool& Handled)
{
  // Rename becomes label editing in the row, and Handled keeps the namespace from running its own
  // rename.
  if (SameText(Verb, "rename")) {
    EditSelected();
    Handled = true;
  } else if (SameText(Verb, "open")) {
    // For "open", the working folder becomes the item's parent folder; for example,
    // "/home/u/a.txt" gives "/home/u" and "/a" gives "/". AfterVerb restores the saved folder.
    FSavedPath = GetCurrentDir();
    if (TskShellFolder* item = SelectedFolder()) {
      const String path = item->GetParsingName();
      const auto slash = path.rfind('/');
      if (slash != String::npos)
        SetCurrentDir(slash == 0 ? String("/") : path.substr(0, slash));
    }
  }
}

void TskCustomShellListView::AfterVerb(const String& Verb, bool Succeeded)
{
  // The working folder goes back whether or not the verb succeeded.
  if (SameText(Verb, "open") && !FSavedPath.empty())
    SetCurrentDir(std::exchange(FSavedPath, String()));
  // Only a successful delete or paste reloads the rows.
  if (Succeeded && (SameText(Verb, "delete") || SameText(Verb, "paste")))
    RefreshContents();
}

void TskCustomShellListView::Edit(const TLVItem& Item)
{
  TskShellFolder* folder = Folders(Item.iItem);
  // A null text is a cancelled edit, so nothing is renamed.
  if (folder && Item.pszText) {
    folder->Rename(Item.pszText);
    GetItems()->GetItem(Item.iItem)->Update();
    // The tree's selected node is refreshed so that it shows the new name.
    if (FShellTreeView && FShellTreeView->GetSelected())
      FShellTreeView->RefreshNode(FShellTreeView->GetSelected());
  }
}

// ---- window ----

void TskCustomShellListView::CreateWnd()
{
  TskSkinCustomListView::CreateWnd();
  // The root folder is resolved here if it was not resolved before the window existed, and the
  // rows are then built for the new window.
  if (!FRootFolder)
    FRootFolder = ResolveRootFolder(FRootFolder, FPrevRoot, FRoot);
  RebuildContents();
}

void TskCustomShellListView::DestroyWnd()
{
  // The rows are dropped with the window; CreateWnd rebuilds them.
  ClearItems();
  TskSkinCustomListView::DestroyWnd();
}

void TskCustomShellListView::Loaded()
{
  TskSkinCustomListView::Loaded();
  // Populate and the notifier were deferred during loading and start here.
  Populate();
  SetAutoRefresh(FAutoRefresh);
}

void TskCustomShellListView::WndProc(TMessage& Message)
{
  // The menu messages go to ActiveContextMenu2 first with a result of 0, and the base window
  // procedure still processes them afterwards.
  if (ActiveContextMenu2 && (Message.Msg == WM_INITMENUPOPUP || Message.Msg == WM_DRAWITEM ||
                             Message.Msg == WM_MEASUREITEM || Message.Msg == WM_MENUCHAR)) {
    ActiveContextMenu2->HandleMenuMsg(Message.Msg, Message.WParam, Message.LParam);
    Message.Result = 0;
  }
  TskSkinCustomListView::WndProc(Message);
}
