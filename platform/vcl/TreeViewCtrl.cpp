/*
 * Keeps a tree of nodes in memory and mirrors it into a common-controls tree window whenever that
 * window exists. TTreeNodes owns the root nodes and each TTreeNode owns its children; both keep
 * each node's sibling index cached and map window item handles back to nodes. Each window item
 * carries its node pointer as lParam, and text, images and child marks are answered on demand from
 * the node. TCustomTreeView builds every item in CreateWnd, and in DestroyWnd it saves the
 * selection, top item and expanded states and forgets the item handles. Reflected notifications
 * become the OnChanging, OnExpanding, OnEdited and similar events, while FRecreating keeps them
 * quiet during rebuilds.
 */
#include "platform/vcl/TreeViewCtrl.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/StrUtils.h"

// ---------------------------------------------------------------------------------------------
// TTreeNode

TTreeNode::~TTreeNode() {
  // Each child's destructor deletes its own children, so the whole subtree goes; no events fire
  // and no window item is touched here, because TTreeNodes::Delete has already done that work.
  for (TTreeNode* C : FChildren) delete C;
}

// The node's owner is the TTreeNodes collection, and its owner is the view; a node without a
// collection has no view.
TCustomTreeView* TTreeNode::GetTreeView() const { return FOwner ? FOwner->GetOwner() : nullptr; }

// Counts ancestors: a root is level 0 and a child of a root is level 1.
int TTreeNode::GetLevel() const {
  int L = 0;
  for (TTreeNode* P = FParent; P; P = P->FParent) ++L;
  return L;
}

// With 3 children, any Index from 3 up, or below 0, throws EListError.
TTreeNode* TTreeNode::GetItem(int Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError(RtlConsts::SListIndexError, {Index});
  return FChildren[static_cast<size_t>(Index)];
}

// The cached FIndex is trusted only while the sibling list still holds this node at that slot;
// otherwise a linear search refreshes the cache, and a node found nowhere gets -1.
int TTreeNode::GetIndex() const {
  const auto& S = FOwner->SiblingsOf(FParent);
  if (FIndex >= 0 && static_cast<size_t>(FIndex) < S.size() && S[static_cast<size_t>(FIndex)] == this) return FIndex;
  auto It = std::find(S.begin(), S.end(), this);
  FIndex = It == S.end() ? -1 : static_cast<int>(It - S.begin());
  return FIndex;
}

// Counts the nodes that come before this one in preorder by walking GetPrev back to the first
// root, so the first root answers 0; the cost grows with the size of the tree.
int TTreeNode::GetAbsoluteIndex() const {
  int Result = 0;
  for (const TTreeNode* N = GetPrev(); N; N = N->GetPrev()) ++Result;
  return Result;
}

int TTreeNode::IndexOf(TTreeNode* Value) const {
  auto It = std::find(FChildren.begin(), FChildren.end(), Value);
  return It == FChildren.end() ? -1 : static_cast<int>(It - FChildren.begin());
}

// Pushes the text, child mark and cut state to this node's window item; Mask tells the window
// which of these fields to read. Images stay I_IMAGECALLBACK so the window asks for them through
// TVN_GETDISPINFOA. Without a view, item or window nothing happens.
void TTreeNode::UpdateItem(UINT Mask) {
  TCustomTreeView* T = GetTreeView();
  if (!T || !FItemId || !T->WindowIfAny()) return;
  TVITEMA Item;
  Item.mask = Mask | TVIF_HANDLE;
  Item.hItem = FItemId;
  Item.pszText = FText.data();
  Item.cChildren = ChildrenValue();
  Item.iImage = I_IMAGECALLBACK;
  Item.iSelectedImage = I_IMAGECALLBACK;
  // stateMask limits the state change to the cut bit, so the expanded and selected bits of the
  // item stay as they are.
  Item.stateMask = TVIS_CUT;
  Item.state = FCut ? TVIS_CUT : 0;
  SendMessageA(T->WindowIfAny(), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&Item));
}

void TTreeNode::SetText(const String& Value) {
  FText = Value;
  UpdateItem(TVIF_TEXT);
}

// Images are fetched by callback, so a repaint of the window is enough to show the new index.
void TTreeNode::SetImageIndex(int Value) {
  FImageIndex = Value;
  if (TCustomTreeView* T = GetTreeView(); T && T->WindowIfAny()) InvalidateRect(T->WindowIfAny(), nullptr, TRUE);
}

void TTreeNode::SetSelectedIndex(int Value) {
  FSelectedIndex = Value;
  if (TCustomTreeView* T = GetTreeView(); T && T->WindowIfAny()) InvalidateRect(T->WindowIfAny(), nullptr, TRUE);
}

// The state and overlay indexes are only stored; nothing is sent to the window for them.
void TTreeNode::SetStateIndex(int Value) { FStateIndex = Value; }
void TTreeNode::SetOverlayIndex(int Value) { FOverlayIndex = Value; }

// A fixed answer ends any on-demand state and is pushed as cChildren 1 or 0.
void TTreeNode::SetHasChildren(bool Value) {
  FHasChildren = Value;
  FHasChildrenOpen = false;
  UpdateItem(TVIF_CHILDREN);
}

// The window gets I_CHILDRENCALLBACK, and the real answer comes from the view's NodeHasChildren at
// the first HasChildrenMark call.
void TTreeNode::SetHasChildrenOnDemand() {
  FHasChildren = false;
  FHasChildrenOpen = true;
  UpdateItem(TVIF_CHILDREN);
}

bool TTreeNode::HasChildrenMark() const {
  if (FHasChildrenOpen) {
    // Settled before asking: the answer is found once, even if the tree view asks again meanwhile.
    FHasChildrenOpen = false;
    TCustomTreeView* T = GetTreeView();
    // Without a view the node is taken to have no children.
    FHasChildren = T && T->NodeHasChildren(const_cast<TTreeNode*>(this));
  }
  return FHasChildren;
}

// Gives the cChildren value for the window: the callback marker while the answer is pending,
// otherwise 1 or 0.
int TTreeNode::ChildrenValue() const {
  if (FHasChildrenOpen) return I_CHILDRENCALLBACK;
  return FHasChildren ? 1 : 0;
}

void TTreeNode::SetCut(bool Value) {
  FCut = Value;
  UpdateItem(TVIF_STATE);
}

// While a window item exists, its TVIS_EXPANDED bit is the truth. Otherwise the cached FExpanded
// flag answers, which DestroyWnd and MakeVisible keep up to date.
bool TTreeNode::GetExpanded() const {
  TCustomTreeView* T = GetTreeView();
  if (!T || !FItemId || !T->WindowIfAny()) return FExpanded;
  TVITEMA Item;
  Item.mask = TVIF_STATE | TVIF_HANDLE;
  Item.hItem = FItemId;
  Item.stateMask = TVIS_EXPANDED;
  SendMessageA(T->WindowIfAny(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&Item));
  return (Item.state & TVIS_EXPANDED) != 0;
}

// Goes through Expand or Collapse without recursion, so the OnExpanding and OnCollapsing handlers
// can still refuse.
void TTreeNode::SetExpanded(bool Value) {
  if (Value)
    Expand(false);
  else
    Collapse(false);
}

bool TTreeNode::GetSelected() const {
  TCustomTreeView* T = GetTreeView();
  return T && T->GetSelected() == this;
}

// Deselecting clears the view's selection only when this node is the selected one, so it never
// disturbs another node's selection.
void TTreeNode::SetSelected(bool Value) {
  TCustomTreeView* T = GetTreeView();
  if (!T) return;
  if (Value)
    T->SetSelected(this);
  else if (GetSelected())
    T->SetSelected(nullptr);
}

bool TTreeNode::GetDropTarget() const {
  TCustomTreeView* T = GetTreeView();
  return T && T->GetDropTarget() == this;
}

// As with selection, clearing affects the drop highlight only when this node holds it.
void TTreeNode::SetDropTarget(bool Value) {
  TCustomTreeView* T = GetTreeView();
  if (!T) return;
  if (Value)
    T->SetDropTarget(this);
  else if (GetDropTarget())
    T->SetDropTarget(nullptr);
}

// Answers nullptr for the last sibling and for a node missing from its sibling list (index -1).
TTreeNode* TTreeNode::getNextSibling() const {
  const auto& S = FOwner->SiblingsOf(FParent);
  int I = GetIndex();
  return I >= 0 && I + 1 < static_cast<int>(S.size()) ? S[static_cast<size_t>(I + 1)] : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
  const auto& S = FOwner->SiblingsOf(FParent);
  int I = GetIndex();
  return I > 0 ? S[static_cast<size_t>(I - 1)] : nullptr;
}

// Preorder successor: the first child if there is one, otherwise the next sibling of this node or
// of its nearest ancestor that has one. For A with children A1 and A2, followed by B, the node
// after A2 is B.
TTreeNode* TTreeNode::GetNext() const {
  if (!FChildren.empty()) return FChildren.front();
  for (const TTreeNode* N = this; N; N = N->FParent)
    if (TTreeNode* S = N->getNextSibling()) return S;
  return nullptr;
}

// Inverse of GetNext: the deepest last descendant of the previous sibling, or the parent when
// there is no previous sibling.
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* S = getPrevSibling();
  if (!S) return FParent;
  while (!S->FChildren.empty()) S = S->FChildren.back();
  return S;
}

// Visible here means every ancestor is expanded, whatever the scroll position; each ancestor may
// cost one window query.
bool TTreeNode::IsVisible() const {
  for (TTreeNode* P = FParent; P; P = P->FParent)
    if (!P->GetExpanded()) return false;
  return true;
}

// Like GetNext, but it descends only into expanded nodes; a hidden node answers nullptr.
TTreeNode* TTreeNode::GetNextVisible() const {
  if (!IsVisible()) return nullptr;
  if (GetExpanded() && !FChildren.empty()) return FChildren.front();
  for (const TTreeNode* N = this; N; N = N->FParent)
    if (TTreeNode* S = N->getNextSibling()) return S;
  return nullptr;
}

// Mirror of GetNextVisible: it walks down the previous sibling's expanded last children, otherwise
// it falls back to the parent.
TTreeNode* TTreeNode::GetPrevVisible() const {
  if (!IsVisible()) return nullptr;
  TTreeNode* S = getPrevSibling();
  if (!S) return FParent;
  while (S->GetExpanded() && !S->FChildren.empty()) S = S->FChildren.back();
  return S;
}

// True for any ancestor, not only the direct parent; false for null and for the node itself.
bool TTreeNode::HasAsParent(TTreeNode* Value) const {
  if (!Value) return false;
  for (TTreeNode* P = FParent; P; P = P->FParent)
    if (P == Value) return true;
  return false;
}

// Expands only when there is a view, the node is collapsed, it claims children and OnExpanding
// allows it. Recursion into the children happens even when this node did not expand.
void TTreeNode::Expand(bool Recurse) {
  TCustomTreeView* T = GetTreeView();
  if (T && !GetExpanded() && GetHasChildren() && T->CanExpand(this)) {
    // The handler may have filled the node; one left empty no longer claims children.
    if (FChildren.empty()) {
      SetHasChildren(false);
    } else {
      // FExpanded is set first so that the state is right even without a window. OnExpanded is
      // raised here directly, after the window item has been expanded.
      FExpanded = true;
      if (FItemId && T->WindowIfAny())
        SendMessageA(T->WindowIfAny(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(FItemId));
      T->Expand(this);
    }
  }
  if (Recurse)
    for (size_t I = 0; I < FChildren.size(); ++I) FChildren[I]->Expand(true);
}

// Collapses only an expanded node that OnCollapsing allows; with Recurse, every child is asked as
// well.
void TTreeNode::Collapse(bool Recurse) {
  TCustomTreeView* T = GetTreeView();
  if (T && GetExpanded() && T->CanCollapse(this)) {
    FExpanded = false;
    if (FItemId && T->WindowIfAny())
      SendMessageA(T->WindowIfAny(), TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(FItemId));
    T->Collapse(this);
  }
  if (Recurse)
    for (size_t I = 0; I < FChildren.size(); ++I) FChildren[I]->Collapse(true);
}

// Asks the window to scroll the item into view. In both branches the ancestors are marked
// expanded, so a window created later (InsertItems) opens them too.
void TTreeNode::MakeVisible() {
  TCustomTreeView* T = GetTreeView();
  if (T && FItemId && T->WindowIfAny()) {
    SendMessageA(T->WindowIfAny(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(FItemId));
    for (TTreeNode* P = FParent; P; P = P->FParent) P->FExpanded = true;
    return;
  }
  for (TTreeNode* P = FParent; P; P = P->FParent) P->FExpanded = true;
}

// Answers an all-zero rectangle when there is no window or item, or when the window reports
// failure; TextOnly passes 1 to get only the label's bounds.
TRect TTreeNode::DisplayRect(bool TextOnly) const {
  TRect R{};
  TCustomTreeView* T = GetTreeView();
  if (!T || !FItemId || !T->WindowIfAny()) return R;
  // The message takes the item in the rectangle's first bytes.
  std::memcpy(static_cast<void*>(&R), &FItemId, sizeof FItemId);
  if (!SendMessageA(T->WindowIfAny(), TVM_GETITEMRECT, TextOnly ? 1 : 0, reinterpret_cast<LPARAM>(&R))) R = TRect{};
  return R;
}

bool TTreeNode::EditText() {
  TCustomTreeView* T = GetTreeView();
  if (!T || !FItemId || !T->WindowIfAny()) return false;
  // A nonzero answer is the label editor the window created; zero means no edit began, for example
  // when OnEditing refused it in TVN_BEGINLABELEDITA.
  return SendMessageA(T->WindowIfAny(), TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(FItemId)) != 0;
}

void TTreeNode::EndEdit(bool Cancel) {
  TCustomTreeView* T = GetTreeView();
  if (!T || !T->WindowIfAny() || !FItemId) return;
  // Only an edit of this node's label ends.
  HWND Edit = reinterpret_cast<HWND>(SendMessageA(T->WindowIfAny(), TVM_GETEDITCONTROL, 0, 0));
  // A TRUE cancel flag discards the typed text instead of ending with it.
  if (Edit && T->GetSelected() == this) SendMessageA(T->WindowIfAny(), TVM_ENDEDITLABELNOW, Cancel ? TRUE : FALSE, 0);
}

// The collection frees this node, so it must not be used after the call.
void TTreeNode::Delete() { FOwner->Delete(this); }

// Children are deleted from the back, so each removal takes the last slot and no sibling has to be
// renumbered; the node then claims no children and the window is told so.
void TTreeNode::DeleteChildren() {
  while (!FChildren.empty()) FOwner->Delete(FChildren.back());
  FHasChildren = false;
  FHasChildrenOpen = false;
  UpdateItem(TVIF_CHILDREN);
}

namespace {

// A stable sort keeps nodes that compare equal in their current order; the renumbering afterwards
// refreshes the cached sibling index of every node in the list.
void SortNodes(std::vector<TTreeNode*>& Nodes, const std::function<int(TTreeNode*, TTreeNode*)>& Compare) {
  std::stable_sort(Nodes.begin(), Nodes.end(), [&](TTreeNode* A, TTreeNode* B) { return Compare(A, B) < 0; });
  TTreeNodes::Renumber(Nodes, 0);
}

// Puts the window's items below Parent in the order of Nodes (their nodes, as sorted).
void MirrorOrder(HWND Wnd, HTREEITEM Parent, const std::vector<TTreeNode*>& Nodes) {
  // Maps each node pointer, which is also its item's lParam, to its place in Nodes; the window's
  // callback then orders items by these places. For Nodes C, A, B, comparing A with C gives 1 - 0
  // = 1, so A goes after C.
  std::unordered_map<LPARAM, int> Position;
  Position.reserve(Nodes.size());
  for (std::size_t I = 0; I < Nodes.size(); ++I) Position[reinterpret_cast<LPARAM>(Nodes[I])] = static_cast<int>(I);
  TVSORTCB Cb;
  Cb.hParent = Parent;
  Cb.lParam = reinterpret_cast<LPARAM>(&Position);
  Cb.lpfnCompare = [](LPARAM A, LPARAM B, LPARAM Map) {
    const auto& P = *reinterpret_cast<const std::unordered_map<LPARAM, int>*>(Map);
    const auto IA = P.find(A), IB = P.find(B);
    // An item missing from the map counts as position -1 and is sorted ahead of all others.
    return (IA == P.end() ? -1 : IA->second) - (IB == P.end() ? -1 : IB->second);
  };
  SendMessageA(Wnd, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&Cb));
}

}  // namespace

// A null procedure makes CustomSort use CompareNodes, that is OnCompare or a case-insensitive
// comparison of the texts.
bool TTreeNode::AlphaSort(bool ARecurse) { return CustomSort(nullptr, 0, ARecurse); }

// Sorts only the direct children unless ARecurse is set; the procedure receives node pointers as
// LPARAM. The answer is false only when the node has no view, and the window order follows only if
// this node has an item.
bool TTreeNode::CustomSort(TTVCompare SortProc, LPARAM Data, bool ARecurse) {
  TCustomTreeView* T = GetTreeView();
  if (!T) return false;
  SortNodes(FChildren,
            [&](TTreeNode* A, TTreeNode* B) {
              return SortProc ? SortProc(reinterpret_cast<LPARAM>(A), reinterpret_cast<LPARAM>(B), Data)
                              : TCustomTreeView::CompareNodes(reinterpret_cast<LPARAM>(A), reinterpret_cast<LPARAM>(B),
                                                              reinterpret_cast<LPARAM>(T));
            });
  if (FItemId && T->WindowIfAny()) MirrorOrder(T->WindowIfAny(), FItemId, FChildren);
  if (ARecurse)
    for (TTreeNode* C : FChildren) C->CustomSort(SortProc, Data, true);
  return true;
}

// Copies text (through SetText, so the window sees it), data, the four indexes and the child mark;
// children, expanded and cut state are not copied. Reading the source's mark may resolve an
// on-demand answer through NodeHasChildren.
void TTreeNode::Assign(TPersistent* Source) {
  auto* N = dynamic_cast<TTreeNode*>(Source);
  if (!N) {
    TPersistent::Assign(Source);
    return;
  }
  SetText(N->FText);
  FData = N->FData;
  FImageIndex = N->FImageIndex;
  FSelectedIndex = N->FSelectedIndex;
  FStateIndex = N->FStateIndex;
  FOverlayIndex = N->FOverlayIndex;
  SetHasChildren(N->HasChildrenMark());
}

// ---------------------------------------------------------------------------------------------
// TTreeNodes

TTreeNodes::~TTreeNodes() {
  // Root destructors take their subtrees with them; no deletion events and no window messages
  // happen here.
  for (TTreeNode* N : FRoots) delete N;
}

// Walks the whole tree in preorder, so the count costs one step per node.
int TTreeNodes::GetCount() const {
  int Count = 0;
  for (TTreeNode* N = GetFirstNode(); N; N = N->GetNext()) ++Count;
  return Count;
}

// The index is absolute in preorder: 0 is the first root and 1 its first child, if it has one.
// Negative or too large indexes throw EListError.
TTreeNode* TTreeNodes::GetItem(int Index) const {
  if (Index >= 0) {
    int I = 0;
    for (TTreeNode* N = GetFirstNode(); N; N = N->GetNext(), ++I)
      if (I == Index) return N;
  }
  throw EListError(RtlConsts::SListIndexError, {Index});
}

// Entries before From keep their indexes, so callers pass the first position that moved.
void TTreeNodes::Renumber(std::vector<TTreeNode*>& Siblings, size_t From) {
  for (size_t I = From; I < Siblings.size(); ++I) Siblings[I]->FIndex = static_cast<int>(I);
}

// Answers nullptr for a null item and for items unknown to the map, such as those of a destroyed
// window.
TTreeNode* TTreeNodes::GetNode(HTREEITEM ItemId) const {
  if (!ItemId) return nullptr;
  const auto It = FByItemId.find(ItemId);
  return It == FByItemId.end() ? nullptr : It->second;
}

// Keeps FByItemId one-to-one: the old entry is removed only if it still points to this node, and a
// null ItemId just forgets the node.
void TTreeNodes::SetItemId(TTreeNode* Node, HTREEITEM ItemId) {
  if (Node->FItemId) {
    const auto It = FByItemId.find(Node->FItemId);
    if (It != FByItemId.end() && It->second == Node) FByItemId.erase(It);
  }
  Node->FItemId = ItemId;
  if (ItemId) FByItemId[ItemId] = Node;
}

// Pos is clamped to the sibling count, so any large Pos appends. The window item goes after the
// previous sibling's item, or at the end when that sibling has no item. With text sorting on, the
// whole sibling list is resorted, so the returned node may not end up at Pos.
TTreeNode* TTreeNodes::InsertNode(TTreeNode* Parent, size_t Pos, const String& S, void* Ptr) {
  auto* Node = new TTreeNode(this);
  Node->FParent = Parent;
  Node->FText = S;
  Node->FData = Ptr;
  auto& Siblings = SiblingsOf(Parent);
  Pos = std::min(Pos, Siblings.size());
  Siblings.insert(Siblings.begin() + static_cast<std::ptrdiff_t>(Pos), Node);
  Renumber(Siblings, Pos);
  // Pos 0 gives TVI_FIRST, which is non-null and so is kept.
  HTREEITEM After = Pos == 0 ? TVI_FIRST : Siblings[Pos - 1]->FItemId;
  FOwner->InsertItem(Node, After ? After : TVI_LAST);
  if (FOwner->FSortType == stText || FOwner->FSortType == stBoth) {
    if (Parent)
      Parent->AlphaSort(false);
    else
      FOwner->AlphaSort(false);
  }
  return Node;
}

// Appends after the last sibling of Sibling; a null Sibling appends a new root.
TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const String& S, void* Ptr) {
  TTreeNode* Parent = Sibling ? Sibling->FParent : nullptr;
  return InsertNode(Parent, SiblingsOf(Parent).size(), S, Ptr);
}

// Puts the new node first among Sibling's siblings, or first among the roots when Sibling is null.
TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* Sibling, const String& S, void* Ptr) {
  return InsertNode(Sibling ? Sibling->FParent : nullptr, 0, S, Ptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const String& S, void* Ptr) {
  return InsertNode(Parent, SiblingsOf(Parent).size(), S, Ptr);
}

TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* Parent, const String& S, void* Ptr) {
  return InsertNode(Parent, 0, S, Ptr);
}

// Inserts at Sibling's index, pushing Sibling and the nodes after it one place to the right.
TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const String& S, void* Ptr) {
  if (!Sibling) return AddObject(nullptr, S, Ptr);
  return InsertNode(Sibling->FParent, static_cast<size_t>(Sibling->GetIndex()), S, Ptr);
}

// Ignores null nodes, nodes of another collection and a node already being deleted, so a deletion
// handler cannot start the same deletion twice. Only the top node is flagged; the flag is what
// stops that nested call.
void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node || Node->FDeleting || Node->FOwner != this) return;
  Node->FDeleting = true;
  // Each node of the subtree is announced, children first.
  std::function<void(TTreeNode*)> Announce = [&](TTreeNode* N) {
    for (size_t I = N->FChildren.size(); I-- > 0;) Announce(N->FChildren[I]);
    // NodeDeleted drops any saved selection or top pointer to N, and the view's Delete raises
    // OnDeletion, while N is still whole.
    FOwner->NodeDeleted(N);
    FOwner->Delete(N);
  };
  Announce(Node);
  auto& Siblings = SiblingsOf(Node->FParent);
  if (const int Index = Node->GetIndex(); Index >= 0) {
    Siblings.erase(Siblings.begin() + Index);  // the usual order of clearing, last first, moves nothing
    Renumber(Siblings, static_cast<size_t>(Index));
  }
  // Deleting the window item also removes the items below it; the TVN_DELETEITEMA notifications
  // that follow are answered without events.
  if (Node->FItemId && FOwner->WindowIfAny())
    SendMessageA(FOwner->WindowIfAny(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(Node->FItemId));
  // The subtree's items went with it; none may be found by its item any more.
  std::function<void(TTreeNode*)> Forget = [&](TTreeNode* N) {
    for (TTreeNode* C : N->FChildren) Forget(C);
    SetItemId(N, nullptr);
  };
  Forget(Node);
  delete Node;
}

void TTreeNodes::Clear() {
  BeginUpdate();
  while (!FRoots.empty()) Delete(FRoots.back());
  EndUpdate();
}

void TTreeNodes::BeginUpdate() {
  // Calls nest: only the outermost BeginUpdate turns redraw off and only the matching last
  // EndUpdate turns it on. For example, Begin, Begin, End still leaves redraw off.
  if (FUpdateCount++ == 0 && FOwner->WindowIfAny()) SendMessageA(FOwner->WindowIfAny(), WM_SETREDRAW, FALSE, 0);
}

void TTreeNodes::EndUpdate() {
  // An EndUpdate without a BeginUpdate is ignored, so the count never goes negative.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FOwner->WindowIfAny()) {
    SendMessageA(FOwner->WindowIfAny(), WM_SETREDRAW, TRUE, 0);
    // The whole window is invalidated so that every change made while redraw was off shows.
    InvalidateRect(FOwner->WindowIfAny(), nullptr, TRUE);
  }
}

void TTreeNodes::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TTreeNodes*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  // Assigning to itself returns early, because Clear would otherwise destroy the source before it
  // is copied.
  if (Other == this) return;
  BeginUpdate();
  Clear();
  // Each source node is added under its copied parent and then given the source's properties,
  // parents before children.
  std::function<void(TTreeNode*, TTreeNode*)> Copy = [&](TTreeNode* From, TTreeNode* ToParent) {
    TTreeNode* N = AddChildObject(ToParent, From->FText, From->FData);
    N->Assign(From);
    for (TTreeNode* C : From->FChildren) Copy(C, N);
  };
  for (TTreeNode* R : Other->FRoots) Copy(R, nullptr);
  EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TCustomTreeView

TCustomTreeView::TCustomTreeView(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TTreeNodes>(this)) {
  // Mouse capture, clicks and double clicks are handled by the control; the default size is 121 by
  // 97 and the background is the window colour.
  FControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;
  FWidth = 121;
  FHeight = 97;
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
}

TCustomTreeView::~TCustomTreeView() {
  // The window goes while this is still a tree view; its item notifications are not ours.
  FRecreating = true;
  // The window is destroyed before the nodes so that no notification can reach freed nodes; FItems
  // is reset last.
  if (HandleAllocated()) DestroyHandle();
  SetParent(nullptr);
  FItems.reset();
}

void TCustomTreeView::CreateParams(TCreateParams& Params) {
  // Style bits follow the properties. ReadOnly and HideSelection work inverted: TVS_EDITLABELS is
  // set when not read-only and TVS_SHOWSELALWAYS when the selection is not hidden.
  RegisterTreeViewClass();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, WC_TREEVIEWA);
  if (FShowLines) Params.Style |= TVS_HASLINES;
  if (FShowRoot) Params.Style |= TVS_LINESATROOT;
  if (FShowButtons) Params.Style |= TVS_HASBUTTONS;
  if (!FReadOnly) Params.Style |= TVS_EDITLABELS;
  if (!FHideSelection) Params.Style |= TVS_SHOWSELALWAYS;
  if (FRowSelect) Params.Style |= TVS_FULLROWSELECT;
  if (FHotTrack) Params.Style |= TVS_TRACKSELECT;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
  // Without these class styles a resize does not repaint the whole window.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomTreeView::InsertItem(TTreeNode* Node, HTREEITEM After) {
  // Needs a window, and needs the parent's item: a child of a parent that has no item is created
  // later, when InsertItems rebuilds the tree.
  if (!FHandle) return;
  if (Node->FParent && !Node->FParent->FItemId) return;
  TVINSERTSTRUCTA In;
  In.hParent = Node->FParent ? Node->FParent->FItemId : TVI_ROOT;
  In.hInsertAfter = After;
  In.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
  In.item.pszText = Node->FText.data();
  In.item.iImage = I_IMAGECALLBACK;
  In.item.iSelectedImage = I_IMAGECALLBACK;
  In.item.cChildren = Node->ChildrenValue();
  // The node pointer in lParam is how every notification finds its node again.
  In.item.lParam = reinterpret_cast<LPARAM>(Node);
  In.item.stateMask = TVIS_EXPANDED | TVIS_CUT;
  // A node is sent expanded only when it has children, since an empty item has nothing to show
  // open.
  In.item.state = (Node->FExpanded && !Node->FChildren.empty() ? TVIS_EXPANDED : 0) | (Node->FCut ? TVIS_CUT : 0);
  FItems->SetItemId(Node, reinterpret_cast<HTREEITEM>(SendMessageA(FHandle, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&In))));
}

// Depth-first, so each parent item exists before its children are inserted; a node is expanded
// only after its children are in the window.
void TCustomTreeView::InsertItems(TTreeNode* Parent) {
  for (TTreeNode* N : FItems->SiblingsOf(Parent)) {
    InsertItem(N, TVI_LAST);
    InsertItems(N);
    if (N->FExpanded && !N->FChildren.empty())
      SendMessageA(FHandle, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(N->FItemId));
  }
}

void TCustomTreeView::CreateWnd() {
  TWinControl::CreateWnd();
  // The colours, image lists and indent kept while there was no window are applied to the new one
  // before the items are built.
  SendMessageA(FHandle, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(GetColor())));
  SendMessageA(FHandle, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(GetFont()->GetColor())));
  SendMessageA(FHandle, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(FImages));
  SendMessageA(FHandle, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(FStateImages));
  SendMessageA(FHandle, TVM_SETINDENT, static_cast<WPARAM>(FIndent), 0);
  // While the items and the saved selection are restored, the notifications they cause raise no
  // events.
  FRecreating = true;
  InsertItems(nullptr);
  if (FSavedSelected && FSavedSelected->FItemId)
    SendMessageA(FHandle, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(FSavedSelected->FItemId));
  if (FSavedTop && FSavedTop->FItemId)
    SendMessageA(FHandle, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(FSavedTop->FItemId));
  FRecreating = false;
  // The saved pointers are used only once; after creation the window answers for them.
  FSavedSelected = FSavedTop = nullptr;
}

void TCustomTreeView::DestroyWnd() {
  // The earlier flag is restored at the end, so a destructor that set it keeps it set.
  bool Was = FRecreating;
  FRecreating = true;
  if (FHandle) {
    // The selection, top item and every node's expanded state are read while the window can still
    // answer, so CreateWnd can restore them.
    FSavedSelected = GetSelected();
    FSavedTop = GetTopItem();
    for (TTreeNode* N = FItems->GetFirstNode(); N; N = N->GetNext()) N->FExpanded = N->GetExpanded();
  }
  TWinControl::DestroyWnd();
  // Item handles belong to the destroyed window, so each node and the lookup map forget them.
  for (TTreeNode* N = FItems->GetFirstNode(); N; N = N->GetNext()) N->FItemId = nullptr;
  FItems->FByItemId.clear();
  FRecreating = Was;
}

void TCustomTreeView::NodeDeleted(TTreeNode* Node) {
  // Keeps CreateWnd from restoring a node that is about to be freed.
  if (FSavedSelected == Node) FSavedSelected = nullptr;
  if (FSavedTop == Node) FSavedTop = nullptr;
}

TTreeNode* TCustomTreeView::GetSelected() const {
  // Without a window the selection is the one saved for the next window.
  if (!FHandle) return FSavedSelected;
  auto H = reinterpret_cast<HTREEITEM>(SendMessageA(FHandle, TVM_GETNEXTITEM, TVGN_CARET, 0));
  return FItems->GetNode(H);
}

void TCustomTreeView::SetSelected(TTreeNode* Value) {
  // Nodes from another tree are ignored; without a window the choice is kept for CreateWnd, and
  // null clears the selection.
  if (Value && Value->FOwner != FItems.get()) return;
  if (!FHandle) {
    FSavedSelected = Value;
    return;
  }
  SendMessageA(FHandle, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Value ? Value->FItemId : nullptr));
}

TTreeNode* TCustomTreeView::GetTopItem() const {
  // Without a window the saved top item answers, or the first node when none is saved.
  if (!FHandle) return FSavedTop ? FSavedTop : FItems->GetFirstNode();
  auto H = reinterpret_cast<HTREEITEM>(SendMessageA(FHandle, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
  return FItems->GetNode(H);
}

void TCustomTreeView::SetTopItem(TTreeNode* Value) {
  // Null and foreign nodes are ignored.
  if (!Value || Value->FOwner != FItems.get()) return;
  if (!FHandle) {
    FSavedTop = Value;
    return;
  }
  SendMessageA(FHandle, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(Value->FItemId));
}

TTreeNode* TCustomTreeView::GetDropTarget() const {
  // The drop highlight exists only in the window, so without one there is none.
  if (!FHandle) return nullptr;
  return FItems->GetNode(reinterpret_cast<HTREEITEM>(SendMessageA(FHandle, TVM_GETNEXTITEM, TVGN_DROPHILITE, 0)));
}

void TCustomTreeView::SetDropTarget(TTreeNode* Value) {
  if (FHandle)
    SendMessageA(FHandle, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(Value ? Value->FItemId : nullptr));
}

void TCustomTreeView::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  // Free notification lets Notification clear the pointer when the list is destroyed.
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (Value) Value->FreeNotification(this);
  if (FHandle) SendMessageA(FHandle, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(Value));
}

void TCustomTreeView::SetStateImages(TCustomImageList* Value) {
  if (FStateImages == Value) return;
  if (FStateImages) FStateImages->RemoveFreeNotification(this);
  FStateImages = Value;
  if (Value) Value->FreeNotification(this);
  if (FHandle) SendMessageA(FHandle, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(Value));
}

void TCustomTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  // When either image list goes away it is set to null, which also detaches it from the window.
  if (Operation != opRemove) return;
  if (AComponent == FImages) SetImages(nullptr);
  if (AComponent == FStateImages) SetStateImages(nullptr);
}

int TCustomTreeView::GetIndent() const {
  // The window's indent may differ from the stored one, so it is read back when the window exists.
  return FHandle ? static_cast<int>(SendMessageA(FHandle, TVM_GETINDENT, 0, 0)) : FIndent;
}

void TCustomTreeView::SetIndent(int Value) {
  FIndent = Value;
  if (FHandle) SendMessageA(FHandle, TVM_SETINDENT, static_cast<WPARAM>(Value), 0);
}

void TCustomTreeView::SetStyleFlag(DWORD Flag, bool On) {
  // Without a window only the caller's field changes, and CreateParams applies it at the next
  // creation.
  if (!FHandle) return;
  LONG Style = GetWindowLongA(FHandle, GWL_STYLE);
  Style = On ? (Style | static_cast<LONG>(Flag)) : (Style & ~static_cast<LONG>(Flag));
  SetWindowLongA(FHandle, GWL_STYLE, Style);
  InvalidateRect(FHandle, nullptr, TRUE);
}

void TCustomTreeView::SetShowButtons(bool Value) {
  FShowButtons = Value;
  SetStyleFlag(TVS_HASBUTTONS, Value);
}

void TCustomTreeView::SetShowLines(bool Value) {
  FShowLines = Value;
  SetStyleFlag(TVS_HASLINES, Value);
}

void TCustomTreeView::SetShowRoot(bool Value) {
  FShowRoot = Value;
  SetStyleFlag(TVS_LINESATROOT, Value);
}

void TCustomTreeView::SetReadOnly(bool Value) {
  FReadOnly = Value;
  SetStyleFlag(TVS_EDITLABELS, !Value);
}

void TCustomTreeView::SetHideSelection(bool Value) {
  FHideSelection = Value;
  SetStyleFlag(TVS_SHOWSELALWAYS, !Value);
}

void TCustomTreeView::SetRowSelect(bool Value) {
  FRowSelect = Value;
  SetStyleFlag(TVS_FULLROWSELECT, Value);
}

void TCustomTreeView::SetSortType(TSortType Value) {
  if (FSortType == Value) return;
  FSortType = Value;
  // Turning on text sorting sorts the whole tree once, and InsertNode keeps it sorted afterwards;
  // other types leave the current order as it is.
  if (Value == stText || Value == stBoth) AlphaSort(true);
}

void TCustomTreeView::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // WS_EX_CLIENTEDGE is only chosen in CreateParams, so the window has to be recreated.
  if (FHandle) RecreateWnd();
}

TTreeNode* TCustomTreeView::GetNodeAt(int X, int Y) {
  if (!FHandle) return nullptr;
  TVHITTESTINFO Info;
  Info.pt = Point(X, Y);
  auto H = reinterpret_cast<HTREEITEM>(SendMessageA(FHandle, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&Info)));
  // X and Y are client coordinates; a point beside the item (in its indent, on its button or to
  // its right) still counts, while empty space answers nullptr.
  return H && (Info.flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT | TVHT_ONITEMBUTTON)) ? FItems->GetNode(H)
                                                                                                     : nullptr;
}

THitTests TCustomTreeView::GetHitTestInfoAt(int X, int Y) {
  if (!FHandle) return htNowhere;
  TVHITTESTINFO Info;
  Info.pt = Point(X, Y);
  SendMessageA(FHandle, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&Info));
  THitTests R = 0;
  if (Info.flags & TVHT_ABOVE) R |= htAbove;
  if (Info.flags & TVHT_BELOW) R |= htBelow;
  if (Info.flags & TVHT_NOWHERE) R |= htNowhere;
  if (Info.flags & TVHT_ONITEMBUTTON) R |= htOnButton;
  // The icon and the label both also count as being on the item.
  if (Info.flags & TVHT_ONITEMICON) R |= htOnIcon | htOnItem;
  if (Info.flags & TVHT_ONITEMINDENT) R |= htOnIndent;
  if (Info.flags & TVHT_ONITEMLABEL) R |= htOnLabel | htOnItem;
  if (Info.flags & TVHT_ONITEMRIGHT) R |= htOnRight;
  if (Info.flags & TVHT_ONITEMSTATEICON) R |= htOnStateIcon;
  if (Info.flags & TVHT_TOLEFT) R |= htToLeft;
  if (Info.flags & TVHT_TORIGHT) R |= htToRight;
  return R;
}

int TCustomTreeView::CompareNodes(LPARAM A, LPARAM B, LPARAM Data) {
  auto* N1 = reinterpret_cast<TTreeNode*>(A);
  auto* N2 = reinterpret_cast<TTreeNode*>(B);
  auto* T = reinterpret_cast<TCustomTreeView*>(Data);
  // When OnCompare is set it decides alone, and Result starts at 0, meaning equal, if the handler
  // leaves it; otherwise the texts are compared case-insensitively.
  if (T && T->OnCompare) {
    int Result = 0;
    T->OnCompare(T, N1, N2, 0, Result);
    return Result;
  }
  return AnsiCompareText(N1->GetText(), N2->GetText());
}

bool TCustomTreeView::AlphaSort(bool ARecurse) { return CustomSort(nullptr, 0, ARecurse); }

bool TCustomTreeView::CustomSort(TTVCompare SortProc, LPARAM Data, bool ARecurse) {
  auto& Roots = FItems->FRoots;
  // The roots are sorted the same way as a node's children, with this view as the comparison data;
  // the answer is always true.
  SortNodes(Roots,
            [&](TTreeNode* A, TTreeNode* B) {
              return SortProc ? SortProc(reinterpret_cast<LPARAM>(A), reinterpret_cast<LPARAM>(B), Data)
                              : CompareNodes(reinterpret_cast<LPARAM>(A), reinterpret_cast<LPARAM>(B),
                                             reinterpret_cast<LPARAM>(this));
            });
  if (FHandle) MirrorOrder(FHandle, TVI_ROOT, Roots);
  if (ARecurse)
    for (TTreeNode* N : Roots) N->CustomSort(SortProc, Data, true);
  return true;
}

void TCustomTreeView::FullExpand() {
  // The loop runs over a copy of the roots, so a handler that adds or removes roots cannot upset
  // it.
  for (TTreeNode* N : std::vector<TTreeNode*>(FItems->FRoots)) N->Expand(true);
}

void TCustomTreeView::FullCollapse() {
  for (TTreeNode* N : std::vector<TTreeNode*>(FItems->FRoots)) N->Collapse(true);
}

bool TCustomTreeView::CanChange(TTreeNode* Node) {
  // Allow starts true, so without a handler every change is allowed.
  bool Allow = true;
  if (OnChanging) OnChanging(this, Node, Allow);
  return Allow;
}

bool TCustomTreeView::CanExpand(TTreeNode* Node) {
  bool Allow = true;
  if (OnExpanding) OnExpanding(this, Node, Allow);
  return Allow;
}

// The default answer settles every on-demand node as having no children.
bool TCustomTreeView::NodeHasChildren(TTreeNode*) { return false; }

bool TCustomTreeView::CanCollapse(TTreeNode* Node) {
  bool Allow = true;
  if (OnCollapsing) OnCollapsing(this, Node, Allow);
  return Allow;
}

void TCustomTreeView::Change(TTreeNode* Node) {
  if (OnChange) OnChange(this, Node);
}

void TCustomTreeView::Expand(TTreeNode* Node) {
  if (OnExpanded) OnExpanded(this, Node);
}

void TCustomTreeView::Collapse(TTreeNode* Node) {
  if (OnCollapsed) OnCollapsed(this, Node);
}

void TCustomTreeView::Delete(TTreeNode* Node) {
  if (OnDeletion) OnDeletion(this, Node);
}

void TCustomTreeView::GetImageIndex(TTreeNode* Node) {
  if (OnGetImageIndex) OnGetImageIndex(this, Node);
}

void TCustomTreeView::GetSelectedIndex(TTreeNode* Node) {
  if (OnGetSelectedIndex) OnGetSelectedIndex(this, Node);
}

bool TCustomTreeView::IsEditing() const {
  // An existing label edit control means a label edit is in progress.
  return FHandle && SendMessageA(FHandle, TVM_GETEDITCONTROL, 0, 0) != 0;
}

bool TCustomTreeView::CanEdit(TTreeNode* Node) {
  bool Allow = true;
  if (OnEditing) OnEditing(this, Node, Allow);
  return Allow;
}

void TCustomTreeView::Edit(const TTVItem& Item) {
  TTreeNode* Node = FItems->GetNode(Item.hItem);
  // A null text means the edit was cancelled, and only OnCancelEdit is raised.
  if (!Item.pszText) {
    if (OnCancelEdit) OnCancelEdit(this, Node);
    return;
  }
  String S = Item.pszText;
  // OnEdited may change S before the node takes it; the handler is called even when the item has
  // no known node.
  if (OnEdited) OnEdited(this, Node, S);
  if (Node) Node->SetText(S);
}

void TCustomTreeView::KeyDown(Word& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  // F2 with no modifier starts editing the selected node's label; Key is cleared so that nothing
  // else handles the key.
  if (Key == VK_F2 && Shift == 0 && !FReadOnly && !IsEditing())
    if (TTreeNode* Node = GetSelected()) {
      Node->EditText();
      Key = 0;
    }
}

void TCustomTreeView::CMColorChanged(TMessage& Message) {
  TWinControl::CMColorChanged(Message);
  // The new colour reaches an existing window at once; a later window gets it in CreateWnd.
  if (FHandle) SendMessageA(FHandle, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(GetColor())));
}

void TCustomTreeView::CMFontChanged(TMessage& Message) {
  TWinControl::CMFontChanged(Message);
  if (FHandle) SendMessageA(FHandle, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(GetFont()->GetColor())));
}

void TCustomTreeView::WndProc(TMessage& Message) {
  // Keys typed into the label editor: the tree's key events see them, the form's dialog keys
  // (Enter, Escape, Tab) do not, and the editor gets them unless a handler ate them.
  if ((Message.Msg == CN_KEYDOWN || Message.Msg == CN_CHAR) && FHandle && IsEditing() &&
      GetFocus() == reinterpret_cast<HWND>(SendMessageA(FHandle, TVM_GETEDITCONTROL, 0, 0))) {
    // Result 1 tells the caller that a handler consumed the key.
    bool Eaten = Message.Msg == CN_KEYDOWN ? DoKeyDown(Message) : DoKeyPress(Message);
    Message.Result = Eaten ? 1 : 0;
    return;
  }
  // Notifications reflected back from the parent arrive as CN_NOTIFY.
  if (Message.Msg == CN_NOTIFY && Message.LParam) {
    auto* H = reinterpret_cast<const NMHDR*>(Message.LParam);
    switch (H->code) {
      case TVN_SELCHANGINGA: {
        auto* N = reinterpret_cast<const NMTREEVIEWA*>(Message.LParam);
        auto* Node = reinterpret_cast<TTreeNode*>(N->itemNew.hItem ? N->itemNew.lParam : 0);
        // Result 1 refuses the change; during recreation every change is allowed. A null new item
        // gives a null node.
        Message.Result = FRecreating || CanChange(Node) ? 0 : 1;
        return;
      }
      case TVN_SELCHANGEDA: {
        auto* N = reinterpret_cast<const NMTREEVIEWA*>(Message.LParam);
        if (!FRecreating) Change(reinterpret_cast<TTreeNode*>(N->itemNew.hItem ? N->itemNew.lParam : 0));
        Message.Result = 0;
        return;
      }
      case TVN_ITEMEXPANDINGA: {
        auto* N = reinterpret_cast<const NMTREEVIEWA*>(Message.LParam);
        auto* Node = reinterpret_cast<TTreeNode*>(N->itemNew.lParam);
        if (FRecreating || !Node) {
          Message.Result = 0;
          return;
        }
        // An allowed expand of a node with no children drops its child mark, so its button goes
        // away; children added by the OnExpanding handler keep the mark.
        bool Allow = N->action == TVE_EXPAND ? CanExpand(Node) : CanCollapse(Node);
        if (Allow && N->action == TVE_EXPAND && Node->FChildren.empty()) Node->SetHasChildren(false);
        Message.Result = Allow ? 0 : 1;
        return;
      }
      case TVN_ITEMEXPANDEDA: {
        auto* N = reinterpret_cast<const NMTREEVIEWA*>(Message.LParam);
        auto* Node = reinterpret_cast<TTreeNode*>(N->itemNew.lParam);
        if (!FRecreating && Node) {
          // Keeps FExpanded in step with expansions made by the user in the window.
          Node->FExpanded = N->action == TVE_EXPAND;
          if (N->action == TVE_EXPAND)
            Expand(Node);
          else
            Collapse(Node);
        }
        Message.Result = 0;
        return;
      }
      case TVN_GETDISPINFOA: {
        auto* D = reinterpret_cast<NMTVDISPINFOA*>(Message.LParam);
        auto* Node = reinterpret_cast<TTreeNode*>(D->item.lParam);
        if (!Node) return;
        if ((D->item.mask & TVIF_TEXT) && D->item.pszText && D->item.cchTextMax > 0) {
          // The text is cut to fit the buffer with its terminator: a cchTextMax of 4 and the text
          // "abcdef" give "abc".
          size_t Len = std::min(Node->FText.size(), static_cast<size_t>(D->item.cchTextMax - 1));
          std::copy_n(Node->FText.data(), Len, D->item.pszText);
          D->item.pszText[Len] = '\0';
        }
        if (D->item.mask & TVIF_IMAGE) {
          // The handler may set the node's image index before it is read.
          GetImageIndex(Node);
          D->item.iImage = Node->FImageIndex;
        }
        if (D->item.mask & TVIF_SELECTEDIMAGE) {
          GetSelectedIndex(Node);
          D->item.iSelectedImage = Node->FSelectedIndex;
        }
        if (D->item.mask & TVIF_CHILDREN) D->item.cChildren = Node->GetHasChildren() ? 1 : 0;
        Message.Result = 0;
        return;
      }
      case TVN_DELETEITEMA: Message.Result = 0; return;  // nodes are deleted through TTreeNodes
      case TVN_BEGINLABELEDITA: {
        auto* D = reinterpret_cast<const NMTVDISPINFOA*>(Message.LParam);
        TTreeNode* Node = FItems->GetNode(D->item.hItem);
        // Result 1 refuses the edit, also for an item with no known node.
        Message.Result = Node && CanEdit(Node) ? 0 : 1;
        return;
      }
      case TVN_ENDLABELEDITA: {
        // The node takes the text itself (Edit), so the window is told not to.
        Edit(reinterpret_cast<const NMTVDISPINFOA*>(Message.LParam)->item);
        Message.Result = 0;
        return;
      }
      case NM_RCLICK:
        // When enabled, a right click selects the node under the cursor; the click then still goes
        // on to the default handling.
        if (FRightClickSelect) {
          POINT P{};
          GetCursorPos(&P);
          TPoint C = ScreenToClient(P);
          if (TTreeNode* Node = GetNodeAt(C.x, C.y)) SetSelected(Node);
        }
        break;
      default: break;
    }
  }
  // Messages not answered above, including NM_RCLICK, get the default handling.
  TWinControl::WndProc(Message);
}
