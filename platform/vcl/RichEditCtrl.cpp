/*
 * Implements a rich edit control on the Windows RichEdit class, plus a line-list view of its text.
 * TRichEditStrings stores nothing itself: each read splits the owner's current text at CRLF, and
 * each indexed edit rebuilds the whole text and hands it back to the owner. TCustomRichEdit keeps
 * the last content in FContent so it survives window destruction and is replayed in CreateWnd.
 * Before a window exists, FText holds the plain text that reads return. Window-style properties
 * trigger RecreateWnd, and notifications arriving as CN_COMMAND or CN_NOTIFY are routed to the On*
 * event handlers.
 */
#include "platform/vcl/RichEditCtrl.h"

#include <algorithm>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/StdCtrlsConsts.h"
#include "platform/vcl/ViewCtrlsConsts.h"

// ---------------------------------------------------------------------------------------------
// TRichEditStrings

std::vector<String> TRichEditStrings::Split() const {
  std::vector<String> Lines;
  String Text = FOwner->GetTextValue();
  // Empty text gives zero lines, while "a\r\n" gives two lines, "a" and "", because the substring
  // after the last CRLF is always pushed.
  if (Text.empty()) return Lines;
  size_t Start = 0;
  for (;;) {
    // For "a\r\nb", the separator is found at 1, so "a" is pushed and Start becomes 3; the next
    // search fails, so "b" is pushed.
    size_t End = Text.find("\r\n", Start);
    if (End == String::npos) {
      Lines.push_back(Text.substr(Start));
      break;
    }
    Lines.push_back(Text.substr(Start, End - Start));
    Start = End + 2;
  }
  return Lines;
}

void TRichEditStrings::Join(const std::vector<String>& Lines) {
  String Text;
  for (size_t I = 0; I < Lines.size(); ++I) {
    // The separator goes only between lines, so ["a","b"] becomes "a\r\nb" with no trailing CRLF.
    if (I) Text += "\r\n";
    Text += Lines[I];
  }
  FOwner->FContent = Text;
  FOwner->SetTextValue(Text);
}

String TRichEditStrings::Get(int Index) const {
  auto Lines = Split();
  // Valid indexes run from 0 to Count-1 and are checked against a fresh split of the current text.
  if (Index < 0 || Index >= static_cast<int>(Lines.size())) throw EStringListError(RtlConsts::SListIndexError, {Index});
  return Lines[static_cast<size_t>(Index)];
}

int TRichEditStrings::GetCount() const { return static_cast<int>(Split().size()); }

void TRichEditStrings::Clear() { FOwner->SetContent(""); }

void TRichEditStrings::Delete(int Index) {
  auto Lines = Split();
  if (Index < 0 || Index >= static_cast<int>(Lines.size())) throw EStringListError(RtlConsts::SListIndexError, {Index});
  Lines.erase(Lines.begin() + Index);
  Join(Lines);
}

void TRichEditStrings::Insert(int Index, const String& S) {
  auto Lines = Split();
  // Unlike Get, Put and Delete, Index may equal Count here, which appends a line.
  if (Index < 0 || Index > static_cast<int>(Lines.size())) throw EStringListError(RtlConsts::SListIndexError, {Index});
  Lines.insert(Lines.begin() + Index, S);
  Join(Lines);
}

void TRichEditStrings::Put(int Index, const String& S) {
  auto Lines = Split();
  if (Index < 0 || Index >= static_cast<int>(Lines.size())) throw EStringListError(RtlConsts::SListIndexError, {Index});
  Lines[static_cast<size_t>(Index)] = S;
  Join(Lines);
}

String TRichEditStrings::GetText() const {
  String Text;
  // Each line gets a trailing CRLF, so text "a\r\nb" reads back as "a\r\nb\r\n".
  for (const String& L : Split()) Text += L + "\r\n";
  return Text;
}

void TRichEditStrings::SetText(const String& Value) { FOwner->SetContent(Value); }

void TRichEditStrings::LoadFromStream(TStream* Stream) {
  String Data;
  char Buffer[4096];
  for (;;) {
    // Reads 4096-byte chunks until Read returns zero or less. The raw bytes then go to SetContent,
    // so data starting with "{\rtf" is parsed as RTF unless FPlainText is set.
    Int64 Got = Stream->Read(Buffer, sizeof Buffer);
    if (Got <= 0) break;
    Data.append(Buffer, static_cast<size_t>(Got));
  }
  FOwner->SetContent(Data);
}

// ---------------------------------------------------------------------------------------------
// TCustomRichEdit

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner)
    : TWinControl(AOwner), FLines(std::make_unique<TRichEditStrings>(this)) {
  FControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;
  FWidth = 185;
  FHeight = 89;
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
}

void TCustomRichEdit::CreateParams(TCreateParams& Params) {
  RegisterRichEditClass();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, RICHEDIT_CLASSA);
  Params.Style |= ES_MULTILINE;
  if (FReadOnly) Params.Style |= ES_READONLY;
  if (!FWordWrap) Params.Style |= ES_AUTOHSCROLL;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  // A horizontal scroll bar is added only without word wrap, even when ssBoth is chosen.
  if ((FScrollBars == ssHorizontal || FScrollBars == ssBoth) && !FWordWrap) Params.Style |= WS_HSCROLL;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
  if (FAlignment == taCenter) Params.Style |= ES_CENTER;
  else if (FAlignment == taRightJustify) Params.Style |= ES_RIGHT;
  // The content goes in after creation, parsed.
  Params.Caption.clear();
}

void TCustomRichEdit::CreateWnd() {
  TWinControl::CreateWnd();
  // RichEdit sends change, selection, resize-request and protection notifications only for the
  // events named in this mask.
  SendMessageA(FHandle, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE | ENM_REQUESTRESIZE | ENM_PROTECTED);
  ApplyColors();
  if (!FContent.empty()) {
    String Saved = FContent;
    // Content starting with "{\rtf" goes in through WM_SETTEXT so the window parses it. Anything
    // else goes through SetTextValue, which streams it in as plain text.
    bool Rtf = !FPlainText && Saved.compare(0, 5, "{\\rtf") == 0;
    if (Rtf)
      SendMessageA(FHandle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Saved.c_str()));
    else
      SetTextValue(Saved);
  }
}

void TCustomRichEdit::DestroyWnd() {
  // The base DestroyWnd may change FContent, so it is saved and restored; the next CreateWnd, as
  // during RecreateWnd, then refills the window from it.
  String Saved = FContent;
  TWinControl::DestroyWnd();
  FContent = Saved;
}

void TCustomRichEdit::ApplyColors() {
  if (!FHandle) return;
  SendMessageA(FHandle, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ColorToRGB(GetColor())));
  CHARFORMATA F;
  F.dwMask = CFM_COLOR;
  F.crTextColor = ColorToRGB(GetFont()->GetColor());
  // SCF_ALL applies the font colour to all existing text, since only CFM_COLOR is in the mask.
  SendMessageA(FHandle, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&F));
}

void TCustomRichEdit::SetContent(const String& Content) {
  FContent = Content;
  bool Rtf = !FPlainText && Content.compare(0, 5, "{\\rtf") == 0;
  if (!FHandle) {
    // A window is created on demand only when there is a parent to host it.
    if (GetParent() || GetParentWindow()) HandleNeeded();
    if (!FHandle) {
      // With no window, the plain text is kept in FText and Change is fired directly, because no
      // EN_CHANGE notification will arrive.
      FText = Content;
      Change();
      return;
    }
  }
  if (Rtf) {
    SendMessageA(FHandle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Content.c_str()));
  } else {
    // Plain text that happens to start like RTF goes in through a text stream.
    struct TCookie {
      const String* Text;
      size_t Pos;
    } Cookie{&Content, 0};
    EDITSTREAM Stream;
    Stream.dwCookie = reinterpret_cast<DWORD_PTR>(&Cookie);
    // Each call copies at most Size bytes from Pos. For 10000 bytes with Size 4096 it yields 4096,
    // 4096, 1808, then 0, and the zero ends the stream.
    Stream.pfnCallback = [](DWORD_PTR C, BYTE* Buffer, LONG Size, LONG* Got) -> DWORD {
      auto* K = reinterpret_cast<TCookie*>(C);
      size_t N = std::min(static_cast<size_t>(Size), K->Text->size() - K->Pos);
      std::copy_n(K->Text->data() + K->Pos, N, Buffer);
      K->Pos += N;
      *Got = static_cast<LONG>(N);
      return 0;
    };
    SendMessageA(FHandle, EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&Stream));
  }
}

String TCustomRichEdit::GetTextValue() {
  if (!FHandle) {
    // Without a window the plain text is what was given (RTF is only read by the window).
    return FText;
  }
  // With a window, the text is read back from the control, so RTF content yields its plain text
  // rather than the markup.
  return TWinControl::GetTextValue();
}

void TCustomRichEdit::SetTextValue(const String& Value) {
  // Without a window, both fields are set but, unlike SetContent, Change is not fired.
  if (!FHandle) {
    FText = Value;
    FContent = Value;
    return;
  }
  SetContent(Value);
}

void TCustomRichEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  // Read-only is switched on the live window by message, whereas wrap, alignment, scroll bars and
  // border need RecreateWnd.
  if (FHandle) SendMessageA(FHandle, EM_SETREADONLY, Value ? 1 : 0, 0);
}

void TCustomRichEdit::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  if (FHandle) RecreateWnd();
}

void TCustomRichEdit::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  if (FHandle) RecreateWnd();
}

void TCustomRichEdit::RequestSize(const TRect& Rect) {
  if (OnResizeRequest) OnResizeRequest(this, Rect);
}

void TCustomRichEdit::SelectionChange() {
  if (OnSelectionChange) OnSelectionChange(this);
}

bool TCustomRichEdit::ProtectChange(int StartPos, int EndPos) {
  // Allow starts false, so protected text cannot be changed unless a handler permits it.
  bool Allow = false;
  if (OnProtectChange) OnProtectChange(this, StartPos, EndPos, Allow);
  return Allow;
}

bool TCustomRichEdit::SaveClipboard(int NumObjects, int NumChars) {
  // Save starts true, so clipboard contents are kept on exit unless a handler says otherwise.
  bool Save = true;
  if (OnSaveClipboard) OnSaveClipboard(this, NumObjects, NumChars, Save);
  return Save;
}

void TCustomRichEdit::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  if (FHandle) RecreateWnd();
}

void TCustomRichEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  if (FHandle) RecreateWnd();
}

void TCustomRichEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomRichEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CN_COMMAND:
      if (HIWORD(Message.WParam) == EN_CHANGE) {
        Change();
        return;
      }
      break;
    case CN_NOTIFY: {
      const auto* Header = reinterpret_cast<const NMHDR*>(Message.LParam);
      // A null header is treated as code 0 and falls through to the base handler.
      switch (Header ? Header->code : 0) {
        case EN_REQUESTRESIZE: RequestSize(reinterpret_cast<const REQRESIZE*>(Header)->rc); return;
        case EN_SELCHANGE: SelectionChange(); return;
        case EN_PROTECTED: {
          const auto* P = reinterpret_cast<const ENPROTECTED*>(Header);
          // A nonzero result tells the control to block the change to protected text.
          Message.Result = ProtectChange(P->cpMin, P->cpMax) ? 0 : 1;
          return;
        }
        case EN_SAVECLIPBOARD: {
          const auto* C = reinterpret_cast<const ENSAVECLIPBOARD*>(Header);
          Message.Result = SaveClipboard(C->cObjectCount, C->cch) ? 0 : 1;
          return;
        }
        default: break;
      }
      break;
    }
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
      // The base class handles the change first, and then the new colours are pushed to the
      // window.
      TWinControl::WndProc(Message);
      ApplyColors();
      return;
    case WM_GETDLGCODE:
      TWinControl::WndProc(Message);
      // The tab bit is forced on or off after the base class computes the dialog code; without
      // FWantReturns, DLGC_WANTALLKEYS is also cleared so the dialog can handle Enter.
      Message.Result = FWantTabs ? (Message.Result | DLGC_WANTTAB) : (Message.Result & ~DLGC_WANTTAB);
      if (!FWantReturns) Message.Result &= ~DLGC_WANTALLKEYS;
      return;
    default: break;
  }
  TWinControl::WndProc(Message);
}
