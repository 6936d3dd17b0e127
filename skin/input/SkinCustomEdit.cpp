/*
 * Provides a borderless masked edit that can paint itself transparently over its parent, and a
 * numeric edit built on it. TskCustomEdit::WndProc first filters messages (read-only blocking,
 * Escape/Enter routed to the form, first-line paste, context menu) before the base edit sees them.
 * It then repaints after the messages that change what is shown. FEditTransparent, set only
 * through SetEditTransparent, decides the window style, the colour handling and those repaints.
 * TskSkinNumEdit limits typed characters to a number and turns arrow keys and the mouse wheel into
 * OnUpClick/OnDownClick.
 */
#include "skin/input/SkinCustomEdit.h"

#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Convert.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrlsConsts.h"
#include "platform/vcl/StdEdit.h"
#include "skin/foundation/SkinRegions.h"

// ----- TskCustomEdit -----

TskCustomEdit::TskCustomEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) { FControlStyle |= csOpaque; }

// The context menu is also freed when SkinMenuCommandDoneMessage arrives, so it can already be
// empty here.
TskCustomEdit::~TskCustomEdit() { FContextMenu.Free(); }

void TskCustomEdit::SetEditTransparent(bool Value)
{
  FEditTransparent = Value;
  // The flag takes effect through CreateParams, so the window is recreated to get or lose
  // WS_EX_TRANSPARENT.
  RecreateWnd();
}

void TskCustomEdit::CreateParams(TCreateParams& Params)
{
  TCustomMaskEdit::CreateParams(Params);
  Params.Style &= ~WS_BORDER;
  Params.ExStyle &= ~WS_EX_CLIENTEDGE;
  if (FEditTransparent)
    Params.ExStyle |= WS_EX_TRANSPARENT;
  // A password char gives ES_PASSWORD; otherwise the edit is created ES_MULTILINE, which is why
  // WndProc drops char 10.
  if (GetPasswordChar())
    Params.Style |= ES_PASSWORD;
  else
    Params.Style |= ES_MULTILINE;
}

void TskCustomEdit::WMSetFont(TMessage& Message)
{
  TCustomMaskEdit::WMSetFont(Message);
  // Left and right margins of 2 pixels are set again after every font change, but only once the
  // window exists.
  if (HandleAllocated())
    SendMessageA(GetHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(2, 0));
}

void TskCustomEdit::Invalidate()
{
  if (!FEditTransparent) {
    TCustomMaskEdit::Invalidate();
    return;
  }
  TWinControl* parent = GetParent();
  // Without a parent or window handles there is nothing to repaint.
  if (!parent || !HandleAllocated() || !parent->HandleAllocated())
    return;
  // The edit's client rectangle is mapped into parent coordinates (two points) and erased there,
  // then the edit and its frame are redrawn.
  RECT r{};
  ::GetClientRect(GetHandle(), &r);
  ::MapWindowPoints(GetHandle(), parent->GetHandle(), reinterpret_cast<POINT*>(&r), 2);
  ::InvalidateRect(parent->GetHandle(), &r, TRUE);
  ::RedrawWindow(GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE);
}

void TskCustomEdit::Change()
{
  TCustomMaskEdit::Change();
  if (FEditTransparent)
    Invalidate();
}

void TskCustomEdit::PasteFirstLine(bool Primary)
{
  String text;
  if (Primary) {
    GetPrimarySelectionText(text);
  } else {
    if (!OpenClipboard(GetHandle()))
      return;
    if (HANDLE mem = GetClipboardData(CF_TEXT)) {
      if (auto* p = static_cast<const char*>(GlobalLock(mem))) {
        // strnlen is bounded by the block size, so an unterminated block is not read past its end.
        text.assign(p, strnlen(p, GlobalSize(mem)));
        GlobalUnlock(mem);
      }
    }
    CloseClipboard();
  }
  // Only the text before the first CR or LF is kept: "ab\r\ncd" pastes "ab", and text with neither
  // is kept whole.
  text = text.substr(0, text.find_first_of("\r\n"));
  if (!text.empty())
    SendMessageA(GetHandle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

std::vector<TskEditMenuEntry> TskCustomEdit::ContextMenuEntries()
{
  return EditContextMenuEntries(this, GetReadOnly(), EditMenuStrings(this));
}


void TskCustomEdit::WndProc(TMessage& Message)
{
  const bool readOnly = GetReadOnly();
  switch (Message.Msg) {
  case WM_CHAR: {
    const WPARAM ch = Message.WParam;
    // Escape (27) and Enter (13) go to OnKeyPress and then to the form as CM_DIALOGKEY; the edit
    // never receives them.
    if (ch == 27 || ch == 13) {
      if (OnKeyPress) {
        char key = static_cast<char>(ch);
        OnKeyPress(this, key);
      }
      if (TCustomForm* form = GetParentForm(this))
        form->Perform(CM_DIALOGKEY, ch, Message.LParam);
      return;
    }
    // Ctrl+Enter would put a line break into the one-line text; a read-only edit still copies
    // (Ctrl+C).
    if (ch == 10 || (readOnly && ch != 3))
      return;
    break;
  }
  case WM_KEYDOWN:
    // In read-only mode Delete is swallowed as well.
    if (readOnly && Message.WParam == VK_DELETE)
      return;
    break;
  case WM_PASTE:
    if (readOnly)
      return;
    // An LParam of PasteFromPrimarySelection pastes the primary selection instead of the
    // clipboard.
    PasteFirstLine(Message.LParam == PasteFromPrimarySelection);
    if (FEditTransparent)
      Invalidate();
    return;
  case WM_CUT:
  case WM_CLEAR:
  case WM_UNDO:
    if (readOnly)
      return;
    break;
  case CN_CTLCOLOREDIT:
  case CN_CTLCOLORSTATIC:
    if (FEditTransparent) {
      HDC dc = reinterpret_cast<HDC>(Message.WParam);
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, ColorToRGB(GetFont()->GetColor()));
      // A null brush leaves the background unpainted, and the text is drawn in the font colour.
      Message.Result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
      return;
    }
    break;
  case WM_ERASEBKGND:
    // The background is what lies under the edit, painted here rather than left to a repaint
    // of the parent (which would come back to this erase).
    if (FEditTransparent) {
      TCanvas canvas;
      canvas.SetHandle(reinterpret_cast<HDC>(Message.WParam));
      PaintParentBackground(this, &canvas);
      canvas.SetHandle(nullptr);
      Message.Result = 1;
      return;
    }
    break;
  case CM_CANCELMODE:
    // The base edit handles the message first; OnCancelMode then receives the object passed in
    // LParam.
    TCustomMaskEdit::WndProc(Message);
    if (OnCancelMode)
      OnCancelMode(reinterpret_cast<TObject*>(Message.LParam));
    return;
  case WM_CONTEXTMENU:
    // An assigned popup menu takes precedence over the built-in menu.
    if (GetPopupMenu())
      break;
    FContextMenu.Show(this, Message.LParam, ContextMenuEntries());
    return;
  case SkinMenuCommandDoneMessage:
    FContextMenu.Free();
    return;
  default:
    break;
  }
  TCustomMaskEdit::WndProc(Message);
  switch (Message.Msg) {
  case WM_LBUTTONDOWN:
    FLeftButtonDown = true;
    if (FEditTransparent)
      Invalidate();
    break;
  case WM_LBUTTONUP:
    FLeftButtonDown = false;
    break;
  case WM_MOUSEMOVE:
    if (FEditTransparent && FLeftButtonDown)
      Invalidate();
    break;
  case WM_SETFOCUS:
    if (GetAutoSelect() && HandleAllocated())
      SendMessageA(GetHandle(), EM_SETSEL, 0, -1);
    if (FEditTransparent)
      Invalidate();
    break;
  // After these messages the text, caret or position may have changed, so a transparent edit
  // repaints over its parent.
  case WM_KEYDOWN:
  case WM_SETTEXT:
  case WM_MOVE:
  case WM_CUT:
  case WM_CLEAR:
  case WM_UNDO:
  case WM_KILLFOCUS:
    if (FEditTransparent)
      Invalidate();
    break;
  default:
    break;
  }
}

// ----- TskSkinNumEdit -----

TskSkinNumEdit::TskSkinNumEdit(TComponent* AOwner) : TskCustomEdit(AOwner) {}

bool TskSkinNumEdit::IsValidChar(char Key)
{
  const auto c = static_cast<unsigned char>(Key);
  // Accepted characters are '-', the digits, control characters other than Enter, and the decimal
  // separator in float mode. With the editor disabled, printable characters and Backspace are
  // refused. A second '-' or separator is refused, so typing '.' into "1.5" is rejected.
  bool valid = Key == '-' || (Key >= '0' && Key <= '9') || (c < 32 && c != 13) ||
               (FFloatValue && Key == DecimalSeparator);
  if (!FEditorEnabled && (c >= 32 || c == 8))
    valid = false;
  if (valid) {
    const String text = GetText();
    if (FFloatValue && Key == DecimalSeparator) {
      if (text.find(DecimalSeparator) != String::npos)
        valid = false;
    } else if (Key == '-' && text.find('-') != String::npos) {
      valid = false;
    }
  }
  return valid;
}

void TskSkinNumEdit::KeyDown(Word& Key, TShiftState Shift)
{
  // Up and Down only fire the click events and never reach the edit.
  if (Key == VK_UP) {
    if (OnUpClick)
      OnUpClick(this);
    return;
  }
  if (Key == VK_DOWN) {
    if (OnDownClick)
      OnDownClick(this);
    return;
  }
  TskCustomEdit::KeyDown(Key, Shift);
}

void TskSkinNumEdit::KeyPress(char& Key)
{
  if (Key != 0 && !IsValidChar(Key)) {
    // A rejected key is zeroed and beeps; a zeroed key is not passed on.
    Key = 0;
    MessageBeep(0);
  }
  if (Key != 0)
    TskCustomEdit::KeyPress(Key);
}

void TskSkinNumEdit::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
  case WM_MOUSEWHEEL:
    // A positive wheel delta fires OnDownClick, and any other delta fires OnUpClick; the wheel
    // message itself is consumed.
    if (static_cast<short>(HIWORD(Message.WParam)) > 0) {
      if (OnDownClick)
        OnDownClick(this);
    } else if (OnUpClick) {
      OnUpClick(this);
    }
    return;
  case CM_MOUSEENTER:
    TskCustomEdit::WndProc(Message);
    if (OnEditMouseEnter)
      OnEditMouseEnter(this);
    return;
  case CM_MOUSELEAVE:
    TskCustomEdit::WndProc(Message);
    if (OnEditMouseLeave)
      OnEditMouseLeave(this);
    return;
  default:
    break;
  }
  TskCustomEdit::WndProc(Message);
}
