// The skinned grid's in-place editor and its transparent mask edit: placing the editor over
// the cell, loading and writing back the cell's text (contract in SkinGridEditors.h).
#include "skin/shell/SkinGridEditors.h"

#include "platform/gdi/Gdi.h"
#include "platform/vcl/StdCtrlsConsts.h"
#include "skin/shell/SkinGrids.h"

// When set, this hook builds each context menu for ShowContextMenu; when empty, a plain TPopupMenu
// owned by the editor is used.
std::function<TPopupMenu*(TskSkinInplaceEdit* Editor)> TskSkinInplaceEdit::CreateContextMenu;

// ----- TskSkinTransparentMaskEdit -----

TskSkinTransparentMaskEdit::TskSkinTransparentMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  FControlStyle |= csOpaque;
}

void TskSkinTransparentMaskEdit::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  // WS_EX_TRANSPARENT is applied only in CreateParams, so an existing window must be recreated for
  // a change to show.
  if (HandleAllocated()) RecreateWnd();
}

void TskSkinTransparentMaskEdit::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  if (FTransparent) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TskSkinTransparentMaskEdit::Invalidate() {
  // When transparent, the parent's area under the edit is repainted too, since the edit paints no
  // background of its own; the bounds rectangle is in the parent's coordinates.
  if (FTransparent && GetParent() && GetParent()->HandleAllocated()) {
    const TRect B = GetBoundsRect();
    RECT R{B.left, B.top, B.right, B.bottom};
    ::InvalidateRect(GetParent()->GetHandle(), &R, TRUE);
  }
  TCustomMaskEdit::Invalidate();
}

void TskSkinTransparentMaskEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    // For a transparent edit, text is drawn in the font colour with transparent background mode,
    // and the stock null brush means no background fill.
    case CN_CTLCOLOREDIT:
      if (FTransparent) {
        HDC DC = reinterpret_cast<HDC>(Message.WParam);
        ::SetBkMode(DC, TRANSPARENT);
        ::SetTextColor(DC, ColorToRGB(GetFont()->GetColor()));
        Message.Result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
        return;
      }
      break;
    case WM_ERASEBKGND:
      // Erasing is reported as done (result 1) without painting; the parent repaints the area
      // instead.
      if (FTransparent) {
        Invalidate();
        Message.Result = 1;
        return;
      }
      break;
    case WM_LBUTTONDOWN:
      // While the left button is held, each mouse move repaints, so a drag selection redraws over
      // the parent's background.
      FMouseDown = true;
      if (FTransparent) Invalidate();
      break;
    case WM_MOUSEMOVE:
      if (FMouseDown) Invalidate();
      break;
    case WM_LBUTTONUP:
      FMouseDown = false;
      break;
    default:
      break;
  }
  TCustomMaskEdit::WndProc(Message);
  // After the inherited handling of messages that change focus, text or position, a transparent
  // edit repaints the parent area under it.
  switch (Message.Msg) {
    case CM_ENTER:
    case CM_EXIT:
    case WM_KEYDOWN:
    case WM_SETTEXT:
    case WM_MOVE:
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
      if (FTransparent) Invalidate();
      break;
    default:
      break;
  }
}

// ----- TskSkinInplaceEdit -----

TskSkinInplaceEdit::TskSkinInplaceEdit(TComponent* AOwner) : TskSkinTransparentMaskEdit(AOwner) {
  // The editor starts hidden, borderless and out of the tab order; Move and UpdateLoc show it over
  // a cell.
  SetParentCtl3D(false);
  SetCtl3D(false);
  SetTabStop(false);
  SetBorderStyle(bsNone);
  FVisible = false;
}

TskSkinInplaceEdit::~TskSkinInplaceEdit() { FreeContextMenu(); }

void TskSkinInplaceEdit::CreateParams(TCreateParams& Params) {
  TskSkinTransparentMaskEdit::CreateParams(Params);
  // ES_MULTILINE is needed for EM_SETRECTNP in BoundsChanged, since the formatting rectangle
  // applies only to multiline edit controls.
  Params.Style |= ES_MULTILINE;
}

void TskSkinInplaceEdit::BoundsChanged() {
  if (!HandleAllocated()) return;
  // The text area is inset 2 pixels at left, top and right: an 80 by 20 editor formats text in
  // (2,2)-(78,20). EM_SETRECTNP does not redraw, and EM_SCROLLCARET then brings the caret back
  // into view.
  RECT R{2, 2, GetWidth() - 2, GetHeight()};
  SendMessageA(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&R));
  SendMessageA(GetHandle(), EM_SCROLLCARET, 0, 0);
}

void TskSkinInplaceEdit::UpdateContents() {
  if (!FGrid) return;
  // The text is emptied, the cell's mask set, and only then the cell's text loaded, so the new
  // text goes in under the new mask.
  SetText("");
  SetEditMask(FGrid->GetEditMask(FGrid->GetCol(), FGrid->GetRow()));
  SetText(FGrid->GetEditText(FGrid->GetCol(), FGrid->GetRow()));
  SetMaxLength(FGrid->GetEditLimit());
}

void TskSkinInplaceEdit::Deselect() {
  // A start past the end with an end of -1 leaves the caret after the last character, with nothing
  // selected.
  if (HandleAllocated()) SendMessageA(GetHandle(), EM_SETSEL, 0x7FFFFFFF, static_cast<LPARAM>(-1));
}

void TskSkinInplaceEdit::Invalidate() {
  if (GetTransparent()) {
    TskSkinTransparentMaskEdit::Invalidate();
    return;
  }
  // When not transparent, the editor repaints itself. The grid area under it is first validated,
  // then invalidated without erase, so the grid repaints there without erasing the background
  // behind the editor.
  if (!HandleAllocated()) return;
  ::InvalidateRect(GetHandle(), nullptr, TRUE);
  if (FGrid && FGrid->HandleAllocated()) {
    const TRect B = GetBoundsRect();
    RECT R{B.left, B.top, B.right, B.bottom};
    ::ValidateRect(FGrid->GetHandle(), &R);
    ::InvalidateRect(FGrid->GetHandle(), &R, FALSE);
  }
}

void TskSkinInplaceEdit::Hide() {
  if (HandleAllocated() && GetVisible()) {
    Invalidate();
    // Focus is read before hiding, because hiding a focused window moves focus elsewhere; it is
    // then handed back to the grid.
    const bool HadFocus = Focused();
    SetVisible(false);
    if (HadFocus && FGrid && FGrid->HandleAllocated()) ::SetFocus(FGrid->GetHandle());
  }
}

void TskSkinInplaceEdit::Move(const TRect& R) {
  // An empty or inverted rectangle hides the editor instead of moving it.
  if (R.right <= R.left || R.bottom <= R.top) {
    Hide();
    return;
  }
  HandleNeeded();
  // An editor that was hidden is invalidated again after it is shown, so it paints in its new
  // place. UpdateLoc always does this second invalidate.
  const bool Redraw = !GetVisible();
  Invalidate();
  SetBounds(R.left, R.top, R.right - R.left, R.bottom - R.top);
  SetVisible(true);
  BoundsChanged();
  if (Redraw) Invalidate();
  // The editor takes focus only when the grid has it.
  if (FGrid && FGrid->Focused()) SetFocus();
}

void TskSkinInplaceEdit::UpdateLoc(const TRect& R) {
  if (R.right <= R.left || R.bottom <= R.top) {
    Hide();
    return;
  }
  HandleNeeded();
  Invalidate();
  SetBounds(R.left, R.top, R.right - R.left, R.bottom - R.top);
  SetVisible(true);
  BoundsChanged();
  Invalidate();
  if (FGrid && FGrid->Focused()) SetFocus();
}

bool TskSkinInplaceEdit::ForwardKey(Word& Key, TShiftState Shift) {
  // The grid handles the key, and zeroing Key stops the edit from handling it as well.
  FGrid->KeyDown(Key, Shift);
  Key = 0;
  return true;
}

void TskSkinInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (!FGrid) {
    TskSkinTransparentMaskEdit::KeyDown(Key, Shift);
    return;
  }
  // With goAlwaysShowEditor, the horizontal keys move the grid's cell once the caret can go no
  // further. For the text "abc", Left with the caret at 0 and nothing selected goes to the grid,
  // while Left at 1 stays in the edit.
  const bool AlwaysShow = (FGrid->GetOptions() & goAlwaysShowEditor) != 0;
  auto SelStart = [&]() { return GetSelStart(); };
  auto SelEnd = [&]() { return GetSelStart() + GetSelLength(); };
  const int TextLen = static_cast<int>(GetText().size());
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
      ForwardKey(Key, Shift);
      return;
    case VK_INSERT:
      if (Shift == 0) {
        ForwardKey(Key, Shift);
        return;
      }
      if (Shift == ssShift && !FGrid->CanEditModify()) {
        Key = 0;
        return;
      }
      break;
    case VK_LEFT:
    case VK_HOME:
      if (AlwaysShow && ((Shift & ssCtrl) || (SelStart() == 0 && (SelEnd() == 0 || SelEnd() == TextLen)))) {
        ForwardKey(Key, Shift);
        return;
      }
      break;
    case VK_RIGHT:
    case VK_END:
      if (AlwaysShow &&
          ((Shift & ssCtrl) || ((SelStart() == 0 || SelStart() == SelEnd()) && SelEnd() == TextLen))) {
        ForwardKey(Key, Shift);
        return;
      }
      break;
    case VK_F2:
      // F2 is first offered to the grid's OnKeyDown. If the handler leaves it as F2, the editor
      // only drops its selection; a changed Key goes on to the edit.
      if (FGrid->OnKeyDown) FGrid->OnKeyDown(FGrid, Key, Shift);
      if (Key == VK_F2) {
        Deselect();
        return;
      }
      break;
    case VK_TAB:
      if (!(Shift & ssAlt)) {
        ForwardKey(Key, Shift);
        return;
      }
      break;
    case VK_DELETE:
      if (!FGrid->CanEditModify()) {
        Key = 0;
        return;
      }
      break;
    default:
      break;
  }
  // Any key still set is offered to the grid's OnKeyDown, then to the edit; either can cancel it
  // by setting Key to 0.
  if (Key != 0) {
    if (FGrid->OnKeyDown) FGrid->OnKeyDown(FGrid, Key, Shift);
    if (Key != 0) TskSkinTransparentMaskEdit::KeyDown(Key, Shift);
  }
}

void TskSkinInplaceEdit::KeyPress(char& Key) {
  if (!FGrid) {
    TskSkinTransparentMaskEdit::KeyPress(Key);
    return;
  }
  FGrid->KeyPress(Key);
  const unsigned char C = static_cast<unsigned char>(Key);
  // The grid's KeyPress runs first. A printable character the cell will not accept is dropped with
  // a beep.
  if (C >= 32 && !FGrid->CanEditAcceptKey(Key)) {
    Key = 0;
    ::MessageBeep(0);
  }
  switch (Key) {
    case 0: return;
    case '\t':
    // Tab and Escape characters are swallowed; their KeyDown already went to the grid.
    case 27: Key = 0; return;
    case '\r': {
      const int Len = static_cast<int>(GetText().size());
      // Enter toggles between all text selected and a caret at the end with nothing selected.
      if (GetSelStart() == 0 && GetSelLength() == Len) Deselect();
      else SelectAll();
      Key = 0;
      return;
    }
    case '\b':
    case 0x16:  // Ctrl+V
    case 0x18:  // Ctrl+X
      // Backspace, Ctrl+V and Ctrl+X, like printable characters, are dropped when the cell cannot
      // be modified.
      if (!FGrid->CanEditModify()) Key = 0;
      break;
    default:
      if (static_cast<unsigned char>(Key) >= 32 && !FGrid->CanEditModify()) Key = 0;
      break;
  }
  if (Key != 0) TskSkinTransparentMaskEdit::KeyPress(Key);
}

void TskSkinInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
  if (FGrid) FGrid->KeyUp(Key, Shift);
}

void TskSkinInplaceEdit::DblClick() {
  if (FGrid) FGrid->DblClick();
}

void TskSkinInplaceEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      TskSkinTransparentMaskEdit::WndProc(Message);
      // With goTabs, DLGC_WANTTAB keeps the dialog manager from using Tab, so it reaches KeyDown
      // and goes to the grid.
      if (FGrid && (FGrid->GetOptions() & goTabs)) Message.Result |= DLGC_WANTTAB;
      return;
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
      // Paste, cut and clear messages are ignored when the cell cannot be modified.
      if (FGrid && !FGrid->CanEditModify()) return;
      break;
    case WM_SETFOCUS:
      // The grid stays the form's focused control while its editor holds the focus.
      if (FGrid) {
        TCustomForm* Form = GetParentForm(this);
        // If the form refuses to make the grid its focused control, the focus message is dropped.
        if (Form && !Form->SetFocusedControl(FGrid)) return;
        Dispatch(Message);
        return;
      }
      break;
    case WM_LBUTTONDOWN: {
      const DWORD Now = static_cast<DWORD>(::GetMessageTime());
      // FClickTime is set by the grid's own WM_LBUTTONDOWN. A press on the editor within the
      // double-click time after it becomes a double-click. Clearing it means only the first press
      // after the grid's counts.
      if (FClickTime != 0 && Now - FClickTime < ::GetDoubleClickTime()) Message.Msg = WM_LBUTTONDBLCLK;
      FClickTime = 0;
      break;
    }
    case WM_CONTEXTMENU:
      // An assigned PopupMenu takes the default path; otherwise the editor builds its own menu.
      if (GetPopupMenu()) break;
      {
        int X = static_cast<short>(Message.LParamLo());
        int Y = static_cast<short>(Message.LParamHi());
        // Coordinates of -1 come from a keyboard request, so the menu opens at the editor's
        // centre: an 80 by 20 editor at screen (100,200) opens it at (140,210).
        if (X < 0 || Y < 0) {
          const TPoint O = ClientToScreen(Point(0, 0));
          X = O.x + GetWidth() / 2;
          Y = O.y + GetHeight() / 2;
        }
        ShowContextMenu(X, Y);
      }
      return;
    case SkinMenuCommandDoneMessage:
      FreeContextMenu();
      return;
    default:
      break;
  }
  TskSkinTransparentMaskEdit::WndProc(Message);
}

std::vector<TskEditMenuEntry> TskSkinInplaceEdit::ContextMenuEntries() {
  TskResourceStrData* Strings = nullptr;
  // Captions come from the skin's resource strings, with the English text when there are none or
  // the string is empty.
  if (FGrid && FGrid->GetSkinDataComponent()) Strings = FGrid->GetSkinDataComponent()->GetResourceStrData();
  auto Caption = [&](const char* Key, const char* Fallback) {
    if (Strings) {
      String S = Strings->GetResStr(Key);
      if (!S.empty()) return S;
    }
    return String(Fallback);
  };
  // The editor counts as read-only when the edit is, or when the grid will not let the cell
  // change; this disables Cut, Paste and Delete.
  const bool ReadOnly = GetReadOnly() || (FGrid && !FGrid->CanEditModify());
  const int SelStart = GetSelStart();
  const int SelEnd = SelStart + GetSelLength();
  const bool Selected = SelStart < SelEnd;
  const bool All = SelStart == 0 && SelEnd == static_cast<int>(GetText().size());
  // Enabled states are fixed when the menu is built. A "-" caption makes a separator with no
  // action.
  return {
      {Caption("EDIT_UNDO", "Undo"), GetCanUndo(), [this] { Undo(); }},
      {"-", true, nullptr},
      {Caption("EDIT_CUT", "Cut"), Selected && !ReadOnly, [this] { CutToClipboard(); }},
      {Caption("EDIT_COPY", "Copy"), Selected, [this] { CopyToClipboard(); }},
      {Caption("EDIT_PASTE", "Paste"), ::IsClipboardFormatAvailable(CF_TEXT) && !ReadOnly,
       [this] { PasteFromClipboard(); }},
      {Caption("EDIT_DELETE", "Delete"), Selected && !ReadOnly, [this] { ClearSelection(); }},
      {"-", true, nullptr},
      {Caption("EDIT_SELECTALL", "Select All"), !All, [this] { SelectAll(); }},
  };
}

void TskSkinInplaceEdit::FreeContextMenu() {
  TPopupMenu* M = FPopupMenu;
  // The field is cleared before the delete, so nothing reached during the deletion sees the menu
  // that is being freed.
  FPopupMenu = nullptr;
  delete M;
}

void TskSkinInplaceEdit::ShowContextMenu(int X, int Y) {
  // Only one menu exists at a time; a previous one is freed before a new one is built.
  FreeContextMenu();
  FPopupMenu = CreateContextMenu ? CreateContextMenu(this) : new TPopupMenu(this);
  for (const TskEditMenuEntry& E : ContextMenuEntries()) {
    auto* Item = new TMenuItem(FPopupMenu);
    Item->SetCaption(E.Caption);
    Item->SetEnabled(E.Enabled);
    // The action is copied into the handler, so it outlives the entry list it came from.
    if (E.Action) Item->OnClick = [Action = E.Action](TObject*) { Action(); };
    FPopupMenu->GetItems()->Add(Item);
  }
  FPopupMenu->SetPopupComponent(this);
  FPopupMenu->Popup(X, Y);
}
