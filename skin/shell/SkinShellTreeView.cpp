// The skinned shell tree view: filling nodes as they expand, refreshing in place, and finding a
// folder by path or item-id list (contract in SkinShellTreeView.h).
#include "skin/shell/SkinShellTreeView.h"

#include <unordered_map>
#include <vector>

#include "platform/os/ShellFolders.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Menus.h"
#include "skin/shell/SkinShellComboBox.h"
#include "skin/shell/SkinItemIdListHolder.h"
#include "skin/shell/SkinShellImages.h"

namespace {

// The shell's order of two sibling nodes: CompareIDs of their parent folder.
int CompareNodeIds(LPARAM A, LPARAM B, LPARAM Data)
{
  // Data carries the parent's IShellFolder, and each node's data is its TskShellFolder;
  // SortChildren passes both through the LPARAMs of CustomSort.
  auto* folder = reinterpret_cast<IShellFolder*>(Data);
  const auto* first = static_cast<TskShellFolder*>(reinterpret_cast<TTreeNode*>(A)->GetData());
  const auto* second = static_cast<TskShellFolder*>(reinterpret_cast<TTreeNode*>(B)->GetData());
  // Without a folder or an item on either side the pair counts as equal, so such nodes get no
  // order between them.
  if (!folder || !first || !second) return 0;
  // CompareIDs puts its signed result in the low 16 bits of the HRESULT; taking them as a SHORT
  // turns, for example, a low word of 0xFFFF into -1 (first before second).
  return static_cast<SHORT>(folder->CompareIDs(0, first->GetRelativeID(), second->GetRelativeID()) & 0xFFFF);
}

// The places of sibling nodes in the shell's order, for CompareNodePlaces.
using TNodePlaces = std::unordered_map<LPARAM, int>;

// Data points at a map from each node (as LPARAM) to its place, so the difference of two places
// orders them; at() throws for a node that is not in the map.
int CompareNodePlaces(LPARAM A, LPARAM B, LPARAM Data)
{
  const auto& places = *reinterpret_cast<const TNodePlaces*>(Data);
  return places.at(A) - places.at(B);
}

// Sorts Node's children in the shell's order of Folder (CompareIDs of their relative ids): the
// order is found once with each id's key made once, and the nodes follow it; where that cannot
// be done, the nodes are sorted with CompareIDs itself.
void SortChildren(TTreeNode* Node, IShellFolder* Folder)
{
  // nodes[i] and ids[i] describe the same child, so an index from ShellOrderOf picks out both.
  std::vector<LPARAM> nodes;
  std::vector<LPCITEMIDLIST> ids;
  nodes.reserve(static_cast<size_t>(Node->GetCount()));
  ids.reserve(static_cast<size_t>(Node->GetCount()));
  bool allItems = true;
  // The walk stops at the first child without an item, and allItems then sends the sort to the
  // fallback below.
  for (int i = 0; i < Node->GetCount() && allItems; ++i) {
    TTreeNode* child = Node->GetItem(i);
    const auto* item = static_cast<TskShellFolder*>(child->GetData());
    allItems = item != nullptr;
    if (allItems) {
      nodes.push_back(reinterpret_cast<LPARAM>(child));
      ids.push_back(item->GetRelativeID());
    }
  }
  std::vector<int> order;
  // Fallback: no folder, a child without an item, or ShellOrderOf failing all sort pairwise with
  // CompareIDs instead.
  if (!Folder || !allItems || !ShellOrderOf(Folder, ids, order)) {
    Node->CustomSort(CompareNodeIds, reinterpret_cast<LPARAM>(Folder), false);
    return;
  }
  TNodePlaces places;
  places.reserve(nodes.size());
  // order[place] is the index of the node that belongs at place: order {2,0,1} gives nodes[2]
  // place 0, nodes[0] place 1 and nodes[1] place 2.
  for (size_t place = 0; place < order.size(); ++place) places.emplace(nodes[static_cast<size_t>(order[place])], static_cast<int>(place));
  Node->CustomSort(CompareNodePlaces, reinterpret_cast<LPARAM>(&places), false);
}

// Sets the hourglass for as long as it lives.
class THourGlass {
public:
  // With no Screen, crDefault is kept and the cursor is never touched.
  THourGlass() : FSaved(Screen ? Screen->GetCursor() : crDefault)
  {
    if (Screen) Screen->SetCursor(crHourGlass);
  }
  ~THourGlass()
  {
    // Runs on normal exit and on an exception unwinding, so the cursor comes back either way.
    if (Screen) Screen->SetCursor(FSaved);
  }

private:
  TCursor FSaved;
};

// The full id list a node shows, built from its item's parent and relative id.
LPITEMIDLIST NodeFullList(const TskShellFolder* Item)
{
  // The returned list is new; RefreshNode hands it to a TskItemIdListHolder.
  if (Item->GetParent()) return JoinItemIdLists(Item->GetParent()->GetAbsoluteID(), Item->GetRelativeID());
  return CloneItemIdList(Item->GetRelativeID());
}

}  // namespace

TskCustomShellTreeView::TskCustomShellTreeView(TComponent* AOwner) : TskSkinCustomTreeView(AOwner)
{
  // Row labels cannot be edited, and a right click selects the row under it.
  SetShowRoot(false);
  SetRightClickSelect(true);
  SetReadOnly(true);
  // A notifier exists from the start; SetAutoRefresh replaces it.
  FNotifier = new TskShellChangeNotifier(this);
  FSmallImages = ShellSmallImages();
}

TskCustomShellTreeView::~TskCustomShellTreeView()
{
  // The notifier goes first, because its OnChange lambda calls RefreshSelected on this view.
  delete std::exchange(FNotifier, nullptr);
  // The partners are unlinked, so neither keeps a pointer to this view after it is gone.
  if (FShellComboBox) FShellComboBox->SetShellTreeView(nullptr);
  if (FShellListView) FShellListView->SetShellTreeView(nullptr);
  // Frees each node's TskShellFolder before the root folder they were built from is deleted below.
  ClearNodes();
  delete FRootFolder;
  FRootFolder = nullptr;
}

void TskCustomShellTreeView::SetRoot(const TRoot& Value)
{
  // SameText ignores case, so a root differing only in case rebuilds nothing.
  if (SameText(Value, FRoot)) return;
  // BuildRoot passes the previous root to ResolveRootFolder.
  FOldRoot = FRoot;
  FRoot = Value;
  RebuildRoot();
}

void TskCustomShellTreeView::SetObjectTypes(TShellObjectTypes Value)
{
  // Marks still open were meant for the types the nodes were filled with (a tree that is not
  // rebuilt now keeps its nodes).
  if (Value != FObjectTypes) SettleOpenMarks();
  FObjectTypes = Value;
  RebuildRoot();
}

void TskCustomShellTreeView::SetUseShellImages(bool Value)
{
  // Stored even without a window, so CreateWnd can apply it later.
  FUseShellImages = Value;
  if (!HandleAllocated()) return;
  // The control's own Images win; otherwise the shell's small icons when UseShellImages is on,
  // else no list.
  TCustomImageList* list = GetImages() ? GetImages() : FUseShellImages ? FSmallImages : nullptr;
  SendMessageA(GetHandle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list));
}

void TskCustomShellTreeView::SetShellListView(IskShellListView* Value)
{
  if (FShellListView == Value) return;
  // The old list view is unlinked before the new one is linked.
  if (FShellListView) FShellListView->SetShellTreeView(nullptr);
  FShellListView = Value;
  if (Value) {
    // The list view gets the root before it is linked to this tree.
    Value->SetShellRoot(FRoot);
    Value->SetShellTreeView(this);
    // Gets this view a Notification when the list component is removed, which clears
    // FShellListView.
    FreeNotification(Value->ShellListComponent());
  }
}

void TskCustomShellTreeView::SetShellComboBox(TskCustomShellComboBox* Value)
{
  if (FShellComboBox == Value) return;
  if (FShellComboBox && !Value) FShellComboBox->SetShellTreeView(nullptr);
  FShellComboBox = Value;
  if (Value) {
    Value->SetRoot(FRoot);
    Value->SetShellTreeView(this);
    FreeNotification(Value);
  }
}

void TskCustomShellTreeView::Notification(TComponent* AComponent, TOperation Operation)
{
  TskSkinCustomTreeView::Notification(AComponent, Operation);
  // Only removals matter: each pointer to a removed partner or the notifier is dropped, so none is
  // used after it is freed.
  if (Operation != opRemove) return;
  if (FShellListView && AComponent == FShellListView->ShellListComponent()) FShellListView = nullptr;
  if (AComponent == FShellComboBox) FShellComboBox = nullptr;
  if (AComponent == FNotifier) FNotifier = nullptr;
}

void TskCustomShellTreeView::SetAutoRefresh(bool Value)
{
  FAutoRefresh = Value;
  // While loading, only the flag is stored.
  if (GetComponentState() & csLoading) return;
  // The notifier is recreated even when refresh is being turned off, leaving a fresh, unconfigured
  // one.
  delete std::exchange(FNotifier, nullptr);
  FNotifier = new TskShellChangeNotifier(this);
  if (!Value) return;
  // Only the watched folder itself is watched, not its subtree.
  FNotifier->SetWatchSubTree(false);
  // CanChange sets FNodeToMonitor to the node being selected before calling here; otherwise the
  // root folder is watched.
  TskShellFolder* watched = FNodeToMonitor ? ItemOf(FNodeToMonitor) : FRootFolder;
  if (watched) FNotifier->SetRoot(watched->GetParsingName());
  // A change in the watched folder refreshes the selected node in place.
  FNotifier->SetOnChange([this] { RefreshSelected(); });
}

// ---- Building ------------------------------------------------------------------------------

void TskCustomShellTreeView::BuildRoot()
{
  // Does nothing while loading; Loaded calls it again once loading ends.
  if (GetComponentState() & csLoading) return;
  String message;
  bool failed = false;
  // If resolving throws, the assignment never happens and FRootFolder keeps its old folder. The
  // tree is rebuilt from that folder, and only then is the message raised again.
  try {
    FRootFolder = ResolveRootFolder(FRootFolder, FOldRoot, FRoot);
  } catch (const Exception& e) {
    message = e.Message();
    failed = true;
  }
  if (FRootFolder && HandleAllocated()) {
    // FLoadingRoot makes SelectByIdList return at once and keeps CreateWnd from building again
    // while the root node expands and is selected.
    FLoadingRoot = true;
    try {
      ClearNodes();
      // The root item has no parent, and its relative id is the root's absolute id; NodeFullList
      // relies on this.
      auto* item = new TskShellFolder(nullptr, FRootFolder->GetShellFolder(), FRootFolder->GetAbsoluteID());
      TTreeNode* node =
          GetItems()->AddObject(nullptr, ShellDisplayName(DesktopShellFolder(), item->GetAbsoluteID(), SHGDN_NORMAL), item);
      if (FUseShellImages && !GetImages()) {
        node->SetImageIndex(GetShellIconIndex(item->GetAbsoluteID(), false, false));
        node->SetSelectedIndex(OpenShellIconIndex(node->GetImageIndex()));
      }
      node->SetHasChildren(item->HasSubFolders());
      // Expanding goes through CanExpand, which fills the root's children now.
      node->Expand(false);
      // Selecting goes through CanChange, which tells the partners only when FUpdating is not set.
      node->SetSelected(true);
    } catch (...) {
      // The flag is cleared on failure too, or selection and window creation would stay blocked.
      FLoadingRoot = false;
      throw;
    }
    FLoadingRoot = false;
  }
  if (failed) throw Exception(message);
}

void TskCustomShellTreeView::RebuildRoot()
{
  // Guards against re-entry. While it is set, CanChange does not navigate the partners during the
  // rebuild.
  if (FUpdating) return;
  FUpdating = true;
  try {
    BuildRoot();
    // The list view is told of the new root here, because selecting the root node above did not
    // navigate it.
    if (FShellListView) FShellListView->SetShellRoot(FRoot);
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

bool TskCustomShellTreeView::CanExpand(TTreeNode* Node)
{
  // At design time, nodes below the root may expand without being filled.
  if ((GetComponentState() & csDesigning) && Node->GetLevel() > 0) return true;
  const bool allowed = TskSkinCustomTreeView::CanExpand(Node);
  if (allowed) {
    TskShellFolder* item = ItemOf(Node);
    // An item that is no folder (a zip archive) stays a leaf: nothing is opened from a tree.
    if (item && item->IsFolder() && Node->GetHasChildren() && Node->GetCount() == 0) PopulateNode(Node);
    // Once filled, the mark shows whether any child exists, so an empty folder loses its expand
    // button.
    Node->SetHasChildren(Node->GetCount() > 0);
  }
  return allowed;
}

void TskCustomShellTreeView::PopulateNode(TTreeNode* Node)
{
  TskShellFolder* item = ItemOf(Node);
  if (!item || !item->GetShellFolder()) return;
  THourGlass hourGlass;
  // Each child's status is read once for its folder test and both its icons.
  TShellStatusBatch statusBatch;
  // One update for the whole batch rather than a redraw per child; the catch ends the update on
  // failure.
  GetItems()->BeginUpdate();
  try {
    TComRef<IEnumIDList> ids;
    HRESULT result = E_FAIL;
    // A throwing enumeration counts as failure, so an unreadable folder just gets no children.
    try {
      result = item->GetShellFolder()->EnumObjects(nullptr, ObjectTypesToEnumFlags(FObjectTypes), ids.Put());
    } catch (const Exception&) {
      result = E_FAIL;
    }
    if (SUCCEEDED(result) && ids) {
      TskItemIdListHolder id;
      ULONG fetched = 0;
      // One id at a time; the loop ends when Next returns anything other than S_OK with one id
      // fetched.
      while (ids->Next(1, id.Out(), &fetched) == S_OK && fetched == 1) {
        // The node is added empty and AddFolderNode fills it, or deletes it if OnAddFolder refuses
        // it.
        TTreeNode* child = GetItems()->AddChildObject(Node, "", nullptr);
        AddFolderNode(child, id.Get(), Node);
        // The holder is emptied before Next writes the next id into it.
        id.Reset();
      }
      // Every child was built with Node's item as parent, so the first child's parent folder is
      // Node's own folder.
      if (TTreeNode* first = Node->getFirstChild())
        if (TskShellFolder* firstItem = ItemOf(first); firstItem && firstItem->GetParent())
          SortChildren(Node, firstItem->GetParent()->GetShellFolder());
    }
  } catch (...) {
    GetItems()->EndUpdate();
    throw;
  }
  GetItems()->EndUpdate();
}

void TskCustomShellTreeView::AddFolderNode(TTreeNode* Node, LPCITEMIDLIST RelativeId, TTreeNode* ParentNode)
{
  TskShellFolder* parentItem = ItemOf(ParentNode);
  // Top-level nodes bind from the desktop folder. Adopt takes over the returned reference.
  TComRef<IShellFolder> folder = TComRef<IShellFolder>::Adopt(
      BindChildFolder(parentItem ? parentItem->GetShellFolder() : DesktopShellFolder(), RelativeId, nullptr));
  auto* item = new TskShellFolder(parentItem, folder.Get(), RelativeId);
  Node->SetData(item);
  Node->SetText(item->GetDisplayName());
  if (FUseShellImages && !GetImages()) {
    Node->SetImageIndex(GetShellIconIndex(item->GetAbsoluteID(), false, false));
    Node->SetSelectedIndex(OpenShellIconIndex(Node->GetImageIndex()));
  }
  // If no selected icon was set (shell images off, or an index of 0), the selected icon follows
  // the normal one.
  if (Node->GetSelectedIndex() == 0) Node->SetSelectedIndex(Node->GetImageIndex());
  // The mark needs a look into the child's folder: it is worked out when the row is shown or
  // anything else asks (NodeHasChildren), which a folder of thousands mostly never does.
  Node->SetHasChildrenOnDemand();
  bool canAdd = true;
  // OnAddFolder may veto the folder. Deleting the node then goes through Delete, which frees the
  // item.
  if (OnAddFolder) OnAddFolder(this, item, canAdd);
  if (!canAdd) Node->Delete();
}

bool TskCustomShellTreeView::NodeHasChildren(TTreeNode* Node)
{
  TskShellFolder* item = ItemOf(Node);
  if (!item) return false;
  // With non-folders shown, a folder holding only files still gets an expand button; otherwise the
  // subfolder attribute decides.
  if ((FObjectTypes & ShellObjectTypeBit(otNonFolders)) && item->GetShellFolder())
    return FolderHasItems(item->GetShellFolder(), ObjectTypesToEnumFlags(FObjectTypes));
  return item->HasSubFolders();
}

void TskCustomShellTreeView::SettleOpenMarks()
{
  // The value read is thrown away: reading each pending mark forces it to be worked out under the
  // current object types.
  for (TTreeNode* node = GetItems()->GetFirstNode(); node; node = node->GetNext()) node->GetHasChildren();
}

// ---- Selecting -----------------------------------------------------------------------------

TTreeNode* TskCustomShellTreeView::FindNode(LPCITEMIDLIST List, TTreeNode* StartNode) const
{
  if (!StartNode) return nullptr;
  const int level = StartNode->GetLevel();
  // Pre-order walk of StartNode and its descendants; only nodes already created are searched.
  for (TTreeNode* node = StartNode; node; node = node->GetNext()) {
    // The first node at StartNode's level or above ends the subtree.
    if (node != StartNode && node->GetLevel() <= level) break;
    // The desktop's CompareIDs on absolute ids returns 0 for the same item.
    if (TskShellFolder* item = ItemOf(node); item && DesktopShellFolder()->CompareIDs(0, List, item->GetAbsoluteID()) == 0)
      return node;
  }
  return nullptr;
}

void TskCustomShellTreeView::SelectByIdList(LPCITEMIDLIST FullList)
{
  // Ignored while the root node is being built.
  if (FLoadingRoot) return;
  // Selecting the selected folder again changes nothing and tells nobody.
  if (TskShellFolder* selected = ItemOf(GetSelected()); selected && SameItemIdList(selected->GetAbsoluteID(), FullList))
    return;
  TList* ancestors = nullptr;
  // FUpdating keeps CanChange from navigating the partners for each expansion and for the
  // selection; they are told once at the end.
  FUpdating = true;
  GetItems()->BeginUpdate();
  try {
    ancestors = AncestorItemIdLists(FullList);
    TTreeNode* start = GetItems()->GetFirstNode();
    for (int i = 0; i < ancestors->GetCount(); ++i) {
      // If an ancestor is not found, start stays put and the next ancestor is searched from the
      // same node.
      if (TTreeNode* node = FindNode(static_cast<LPCITEMIDLIST>(ancestors->Get(i)), start)) {
        // Expanding fills the ancestor, so its children exist for the next search.
        node->Expand(false);
        start = node;
      }
    }
    SetSelected(FindNode(FullList, start));
  } catch (...) {
    GetItems()->EndUpdate();
    // The ancestor lists are freed and the flags reset on both the failure and the normal path.
    FreeItemIdLists(ancestors);
    FUpdating = false;
    throw;
  }
  GetItems()->EndUpdate();
  FreeItemIdLists(ancestors);
  FUpdating = false;
  if (TskShellFolder* selected = ItemOf(GetSelected())) {
    if (FShellListView) FShellListView->NavigateTo(selected->GetAbsoluteID());
    if (FShellComboBox) FShellComboBox->NavigateTo(selected->GetAbsoluteID());
  }
}

bool TskCustomShellTreeView::CanChange(TTreeNode* Node)
{
  const bool allowed = TskSkinCustomTreeView::CanChange(Node);
  // Runs only for changes made outside this view's own updates.
  if (allowed && !FUpdating && Node) {
    const bool refresh = FAutoRefresh;
    FAutoRefresh = false;
    TskShellFolder* folder = ItemOf(Node);
    // A non-folder item makes the partners show its parent folder instead.
    if (folder && !folder->IsFolder() && folder->GetParent()) folder = folder->GetParent();
    if (folder) {
      // Set while the partners navigate, so a CanChange reached meanwhile does not navigate them
      // again.
      FUpdating = true;
      try {
        if (FShellComboBox) FShellComboBox->NavigateTo(folder->GetAbsoluteID());
        if (FShellListView) FShellListView->NavigateTo(folder->GetAbsoluteID());
      } catch (...) {
        FUpdating = false;
        throw;
      }
      FUpdating = false;
    }
    // SetAutoRefresh reads FNodeToMonitor to watch the new node's folder; it is cleared again
    // straight after.
    FNodeToMonitor = Node;
    if (refresh) SetAutoRefresh(true);
    FAutoRefresh = refresh;
    FNodeToMonitor = nullptr;
  }
  return allowed;
}

void TskCustomShellTreeView::SetPath(const String& Path)
{
  TskItemIdListHolder list;
  ULONG eaten = 0;
  // The desktop folder parses the path; failure, or success with no list, raises EInvalidPath.
  if (FAILED(DesktopShellFolder()->ParseDisplayName(nullptr, nullptr, Path.c_str(), &eaten, list.Out(), nullptr)) || !list)
    throw EInvalidPath(Format("Error setting path: \"%s\"", {Path}));
  SelectByIdList(list.Get());
  if (TTreeNode* node = GetSelected()) {
    node->Expand(false);
    // Called directly so the partners and the notifier follow the node, even when it was already
    // selected and SelectByIdList returned at once.
    CanChange(node);
  }
  // CreateWnd selects this path again after the window is recreated.
  FLastPath = Path;
}

String TskCustomShellTreeView::GetSelectedPath() const
{
  TskShellFolder* item = ItemOf(GetSelected());
  return item ? item->GetParsingName() : String();
}

TskShellFolder* TskCustomShellTreeView::SelectedFolder() const { return ItemOf(GetSelected()); }

TskShellFolder* TskCustomShellTreeView::NodeItem(int Index) const
{
  // An empty tree gives null.
  if (GetItems()->GetCount() == 0) return nullptr;
  return ItemOf(GetItems()->GetItem(Index));
}

void TskCustomShellTreeView::SelectMyComputer()
{
  TskItemIdListHolder list;
  // If the folder cannot be located, nothing is selected.
  if (FAILED(SHGetSpecialFolderLocation(nullptr, RootFolderCsidl(rfMyComputer), list.Out()))) return;
  SelectByIdList(list.Get());
  if (TTreeNode* node = GetSelected()) node->Expand(false);
}

// ---- Refreshing ----------------------------------------------------------------------------

void TskCustomShellTreeView::RefreshSelected()
{
  if (TTreeNode* node = GetSelected()) RefreshNode(node);
}

void TskCustomShellTreeView::RefreshNode(TTreeNode* Node)
{
  TskShellFolder* old = ItemOf(Node);
  // Nothing happens for a null node, a node without an item, or an item with no shell folder.
  if (!Node || !old || !old->GetShellFolder()) return;
  THourGlass hourGlass;
  TskItemIdListHolder topList;
  TskItemIdListHolder selectedList;
  GetItems()->BeginUpdate();
  try {
    // The top row and the selection are kept as full id lists, because the nodes they point at are
    // about to be replaced.
    if (TskShellFolder* top = ItemOf(GetTopItem())) topList.Reset(NodeFullList(top));
    if (TskShellFolder* selected = ItemOf(GetSelected())) selectedList.Reset(NodeFullList(selected));
    TTreeNode* parentNode = Node->GetParent();
    // The new item reuses the old one's folder and relative id under the same parent item; the old
    // item lives until Node is deleted.
    auto* item = new TskShellFolder(ItemOf(parentNode), old->GetShellFolder(), old->GetRelativeID());
    // The new node is inserted before the old one, so it keeps its place among its siblings.
    TTreeNode* fresh = GetItems()->InsertObject(Node, "", item);
    PopulateNode(fresh);
    fresh->SetImageIndex(GetShellIconIndex(item->GetAbsoluteID(), false, false));
    fresh->SetSelectedIndex(OpenShellIconIndex(fresh->GetImageIndex()));
    fresh->SetHasChildren(item->HasSubFolders());
    fresh->SetText(item->GetDisplayName());
    // The new subtree takes the expansion of the old one.
    const int level = Node->GetLevel();
    // These ids belong to the old items, so they are used before Node->Delete frees them.
    std::vector<LPITEMIDLIST> expanded;
    for (TTreeNode* n = Node; n; n = n->GetNext()) {
      if (n != Node && n->GetLevel() <= level) break;
      if (n->GetExpanded() && ItemOf(n)) expanded.push_back(ItemOf(n)->GetAbsoluteID());
    }
    for (LPITEMIDLIST list : expanded)
      if (TTreeNode* found = FindNode(list, fresh)) found->Expand(false);
    Node->Delete();  // frees the old item (Delete)
    if (selectedList) {
      TTreeNode* found = FindNode(selectedList.Get(), GetItems()->GetFirstNode());
      if (found) {
        const bool updating = FUpdating;
        FUpdating = true;  // the same folder again: the partners stay
        SetSelected(found);
        FUpdating = updating;
      } else if (GetSelected() == nullptr && fresh) {
        SetSelected(fresh);  // the selected folder went: its refreshed ancestor takes over
      }
    }
    if (topList)
      if (TTreeNode* found = FindNode(topList.Get(), GetItems()->GetFirstNode())) SetTopItem(found);
  } catch (...) {
    GetItems()->EndUpdate();
    throw;
  }
  GetItems()->EndUpdate();
}

// ---- Editing, deleting, clearing -----------------------------------------------------------

void TskCustomShellTreeView::Edit(const TTVItem& Item)
{
  TTreeNode* node = GetItems()->GetNode(Item.hItem);
  // A cancelled edit (no text) or an unknown node goes to the base class.
  if (!Item.pszText || !node) {
    TskSkinCustomTreeView::Edit(Item);
    return;
  }
  String text = Item.pszText;
  // OnEdited may change the text before the rename.
  if (OnEdited) OnEdited(this, node, text);
  // The new label is shown only if the shell rename succeeded.
  if (TskShellFolder* item = ItemOf(node); item && item->Rename(text)) node->SetText(text);
  // The parent is refreshed, so the renamed item gets its new id and place.
  if (TTreeNode* parent = node->GetParent()) RefreshNode(parent);
}

void TskCustomShellTreeView::Delete(TTreeNode* Node)
{
  // Each node owns its item; it is freed here and the data cleared before the base class deletes
  // the node.
  delete ItemOf(Node);
  Node->SetData(nullptr);
  // A deleted node must not stay the node SetAutoRefresh would watch.
  if (FNodeToMonitor == Node) FNodeToMonitor = nullptr;
  TskSkinCustomTreeView::Delete(Node);
}

void TskCustomShellTreeView::ClearNodes()
{
  GetItems()->BeginUpdate();
  // Data is nulled after each free, so the Delete override, if Clear reaches it, finds nothing to
  // free again.
  for (TTreeNode* node = GetItems()->GetFirstNode(); node; node = node->GetNext()) {
    delete ItemOf(node);
    node->SetData(nullptr);
  }
  GetItems()->Clear();
  GetItems()->EndUpdate();
}

void TskCustomShellTreeView::ClearItems() { ClearNodes(); }

void TskCustomShellTreeView::GetImageIndex(TTreeNode* Node)
{
  // Without the control's own Images, the indices set when the node was built stay as they are.
  if (GetImages()) TskSkinCustomTreeView::GetImageIndex(Node);
}

void TskCustomShellTreeView::GetSelectedIndex(TTreeNode* Node)
{
  if (GetImages()) TskSkinCustomTreeView::GetSelectedIndex(Node);
}

// ---- Context menu and verbs ----------------------------------------------------------------

void TskCustomShellTreeView::DoContextPopup(const TPoint& MousePos, bool& Handled)
{
  // The shell's context menu is shown when AutoContextMenus is on and no popup menu pops up by
  // itself; Handled is set even if no folder is selected.
  if (FAutoContextMenus && (!GetPopupMenu() || !GetPopupMenu()->GetAutoPopup())) {
    if (TskShellFolder* item = SelectedFolder()) ShowShellContextMenu(this, item, MousePos.x, MousePos.y);
    Handled = true;
    return;
  }
  TskSkinCustomTreeView::DoContextPopup(MousePos, Handled);
}

void TskCustomShellTreeView::BeforeVerb(const String& Verb, bool& Handled)
{
  TTreeNode* node = GetSelected();
  if (SameText(Verb, "rename") && node) {
    // Rename opens the in-place label editor rather than the shell's verb.
    node->EditText();
    Handled = true;
  } else if (SameText(Verb, "open") && node) {
    // The working folder is saved for AfterVerb to restore.
    FSavedDirectory = GetCurrentDir();
    FDirectorySaved = true;
    // The folder part of the path as it is ('\\' is a name character here).
    const String path = ItemOf(node)->GetParsingName();
    const auto slash = path.rfind('/');
    // "/a/b" gives "/a", and "/a" gives "/" (slash at 0); a path with no '/' leaves the folder
    // unchanged.
    if (slash != String::npos)
      SetCurrentDir(slash == 0 ? String("/") : path.substr(0, slash));
  }
}

void TskCustomShellTreeView::AfterVerb(const String& Verb, bool Succeeded)
{
  // The working folder goes back whether or not the verb succeeded.
  if (SameText(Verb, "open") && FDirectorySaved) {
    SetCurrentDir(FSavedDirectory);
    FDirectorySaved = false;
  }
  TTreeNode* node = GetSelected();
  if (!Succeeded || !node) return;
  if (SameText(Verb, "delete")) {
    // The node goes only if its path no longer exists after the delete.
    if (!FileExists(ItemOf(node)->GetParsingName())) node->Delete();
  } else if (SameText(Verb, "paste")) {
    // The folder pasted into is refreshed to show the new items.
    RefreshNode(node);
  }
}

// ---- Window --------------------------------------------------------------------------------

void TskCustomShellTreeView::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
    case WM_INITMENUPOPUP:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_MENUCHAR:
      // Menu messages for an open shell context menu go to its handler; none of these four reaches
      // the base WndProc.
      if (ActiveContextMenu2) {
        ActiveContextMenu2->HandleMenuMsg(Message.Msg, Message.WParam, Message.LParam);
        Message.Result = 0;
      }
      return;
    case TVM_SETIMAGELIST:
      // Every TVM_SETIMAGELIST is replaced by the list this view chooses. The flag lets that inner
      // send through to the base window procedure.
      if (!FImageListChanging) {
        FImageListChanging = true;
        try {
          TCustomImageList* list = GetImages() ? GetImages() : FUseShellImages ? FSmallImages : nullptr;
          SendMessageA(GetHandle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list));
        } catch (...) {
          FImageListChanging = false;
          throw;
        }
        FImageListChanging = false;
        return;
      }
      break;
    default:
      break;
  }
  TskSkinCustomTreeView::WndProc(Message);
}

void TskCustomShellTreeView::CreateWnd()
{
  TskSkinCustomTreeView::CreateWnd();
  // Stale items are freed before the tree is rebuilt for the new window.
  ClearNodes();
  if (!GetImages()) SetUseShellImages(FUseShellImages);
  // Skipped while a root build is already running.
  if (!FLoadingRoot) {
    BuildRoot();
    // The last path given to SetPath is selected again.
    if (!FLastPath.empty()) SetPath(FLastPath);
  }
}

void TskCustomShellTreeView::DestroyWnd()
{
  // Items are freed while the nodes still exist.
  ClearNodes();
  TskSkinCustomTreeView::DestroyWnd();
}

void TskCustomShellTreeView::Loaded()
{
  TskSkinCustomTreeView::Loaded();
  // BuildRoot did nothing while loading; the root is built now.
  BuildRoot();
}
