// TskCustomShellListView / TskSkinFileListView: the contents of one folder of the shell namespace
// in a skinned list view (owner data: the view holds only a row count and asks for captions,
// icons and detail texts when it paints). Folders come first, each group in the namespace's
// order; files are filtered by Mask; the report view has the columns name, size, type and
// modified, and a click on a header sorts by that column (a second click reverses).
//
// Contract callers rely on:
// - Row i shows Folders(i); names are data (any bytes a Linux name holds, shown and returned
//   exactly).
// - Mask: patterns separated by ';' or '|'; a pattern with a '.' matches names as the folder
//   search does (A-Z case-insensitive, "*.*" every name), "*" matches every name, any other
//   pattern nothing; an empty mask shows only folders. Folders are never filtered.
// - GetSelectedFiles lists the file-system paths of the selected rows that are not folders, in
//   row order.
// - Every change of the shown folder raises OnNavigated; SetFolderPath raises EInvalidPath
//   "Error setting path: "%s"" for a path the namespace cannot parse; a folder that cannot be
//   listed shows empty.
// - Backspace goes up, Enter or a double click opens a folder, F5 refreshes (AutoNavigate).
// - Linked with a folder tree and a folder combo box (ShellTreeView, ShellComboBox), the view
//   moves them to every folder it shows; a new Root goes to the tree. A partner that is freed
//   unlinks itself; the view unlinks itself from its partners when it goes.
#pragma once

#include "platform/rtl/EventProperty.h"

#include <vector>

#include "skin/input/SkinListView.h"
#include "skin/shell/SkinShellChangeNotifier.h"
#include "skin/shell/SkinShellItems.h"
#include "skin/shell/SkinShellLinks.h"

using TAddFolderEvent = TEventProperty<void(TObject* Sender, TskShellFolder* AFolder, bool& CanAdd)>;

class TskCustomShellListView : public TskSkinCustomListView, public IShellVerbHook, public IskShellListView {
public:
  explicit TskCustomShellListView(TComponent* AOwner);
  ~TskCustomShellListView() override;

  const TRoot& GetRoot() const { return FRoot; }
  void SetRoot(const TRoot& Value);
  const String& GetMask() const { return FMask; }
  void SetMask(const String& Value);
  TShellObjectTypes GetObjectTypes() const { return FObjectTypes; }
  void SetObjectTypes(TShellObjectTypes Value);
  bool GetSorted() const { return FSorted; }
  void SetSorted(bool Value);
  bool GetAutoRefresh() const { return FAutoRefresh; }
  void SetAutoRefresh(bool Value);
  bool GetAutoNavigate() const { return FAutoNavigate; }
  void SetAutoNavigate(bool Value) { FAutoNavigate = Value; }
  bool GetAutoContextMenus() const { return FAutoContextMenus; }
  void SetAutoContextMenus(bool Value) { FAutoContextMenus = Value; }
  void SetViewStyle(TViewStyle Value) override;

  TskCustomShellTreeView* GetShellTreeView() const { return FShellTreeView; }
  void SetShellTreeView(TskCustomShellTreeView* Value) override;
  TskCustomShellComboBox* GetShellComboBox() const { return FShellComboBox; }
  void SetShellComboBox(TskCustomShellComboBox* Value) override;

  TskShellFolder* GetRootFolder() const { return FRootFolder; }
  String GetFolderPath() const;
  void SetFolderPath(const String& Path);
  // The entry the linked partners move the view with.
  void NavigateTo(LPCITEMIDLIST FullList) override;
  void SetFolderIdList(LPCITEMIDLIST FullList);
  void GoUp();
  void RefreshContents();
  TskShellFolder* SelectedFolder();
  TskShellFolder* Folders(int Index) const;
  int FolderCount() const { return static_cast<int>(FFolders.size()); }
  String GetSelectedFile();
  void GetSelectedFiles(TStrings* List);
  void EditSelected();
  // Whether a non-folder's name passes Mask.
  bool MatchesMaskList(const String& FileName) const;
  int GetSortColumn() const { return FSortColumn; }
  bool GetDescending() const { return FDescending; }
  // A header click on column Index (as the header's own click does).
  void ClickColumn(int Index);

  // IShellVerbHook
  void BeforeVerb(const String& Verb, bool& Handled) override;
  void AfterVerb(const String& Verb, bool Succeeded) override;

  // IskShellListView
  TComponent* ShellListComponent() override { return this; }
  void SetShellRoot(const String& Value) override { SetRoot(Value); }

  void Notification(TComponent* AComponent, TOperation Operation) override;

  TAddFolderEvent OnAddFolder;
  TNotifyEvent OnNavigated;

  // Public for the dialog that holds the view and for tests.
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DblClick() override;

protected:
  virtual void Populate();
  void RebuildContents();
  // Moves the linked tree and combo box to the shown folder (the tree to a new Root).
  void SyncPartners();
  void BuildColumns();
  void ClearItems();
  void SortItems(bool ByColumn);
  int CompareItems(TskShellFolder* A, TskShellFolder* B, bool ByColumn);
  int CompareItems(TskShellFolder* A, TskShellFolder* B, bool ByColumn, bool FolderA, bool FolderB);

  void CreateWnd() override;
  void DestroyWnd() override;
  void Loaded() override;
  void WndProc(TMessage& Message) override;
  bool OwnerDataFetch(TListItem* Item, TItemRequest Request) override;
  int OwnerDataFind(TItemFind Find, const String& FindString, const TPoint& FindPosition, void* FindData,
                    int StartIndex, TSearchDirection Direction, bool Wrap) override;
  void ColClick(TListColumn* Column) override;
  void DoContextPopup(const TPoint& MousePos, bool& Handled) override;
  void Edit(const TLVItem& Item) override;

private:
  int FPrevSortColumn = -1;
  int FSortColumn = -1;
  bool FDescending = false;
  TRoot FPrevRoot;
  TRoot FRoot = "rfDesktop";
  TskShellFolder* FRootFolder = nullptr;
  bool FAutoContextMenus = true;
  bool FAutoRefresh = false;
  bool FAutoNavigate = true;
  bool FSorted = true;
  bool FUpdating = false;
  TShellObjectTypes FObjectTypes = ShellObjectTypeBit(otFolders) | ShellObjectTypeBit(otNonFolders);
  std::vector<TskShellFolder*> FFolders;
  TskCustomShellTreeView* FShellTreeView = nullptr;
  TskCustomShellComboBox* FShellComboBox = nullptr;
  TskShellChangeNotifier* FNotifier = nullptr;
  bool FRootChanged = false;
  String FSavedPath;
  String FMask = "*.*|*.*";
};

class TskSkinFileListView : public TskCustomShellListView {
public:
  using TskCustomShellListView::TskCustomShellListView;
};
