// TXcCustomEdit / TXcEdit: the extended single-line edit's alignment, caret, colours, popup menu
// and the rest of what XcEdit.h lists.
#include "extctrls/XcEdit.h"

#include "extctrls/XcFixedEditPopUp.h"
#include "extctrls/XcToolEdit.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/StdCtrlsConsts.h"

// ---- TXcCustomEditDataConnector ----

void TXcCustomEditDataConnector::CurrentRecordChanged()
{
  // With a valid field, the edit is read-only exactly when the data source cannot modify that
  // field. With no valid field, the edit is cleared and left editable.
  TXcDataConnectorField* Field = GetField();
  if (Field->FieldValid()) {
    FEdit->SetReadOnly(!Field->GetDataSource()->CanModify(Field->GetField()));
    FEdit->SetText(Field->ReadFieldText());
  } else {
    FEdit->SetText(String());
    FEdit->SetReadOnly(false);
  }
}

void TXcCustomEditDataConnector::WriteBackData()
{
  TXcDataConnectorField* Field = GetField();
  // After writing, the field's own text form is read back, so the edit shows what the field made
  // of the typed text rather than the raw input.
  Field->WriteFieldText(FEdit->GetText());
  FEdit->SetText(Field->ReadFieldText());
}

// ---- TXcCustomEdit ----

TXcCustomEdit::TXcCustomEdit(TComponent* AOwner) : TXcExCustomEdit(AOwner)
{
  // During construction this call resolves to TXcCustomEdit's own CreateDataConnector, so the
  // connector is a TXcCustomEditDataConnector bound to this edit.
  FDataConnector.reset(CreateDataConnector());
  FAlignment = taLeftJustify;
  // If this changes the command set, the SetClipboardCommands override also derives ReadOnly from
  // it.
  SetClipboardCommands(XcAllClipboardCommands);
  FDisabledColor = clWindow;
  FDisabledTextColor = clGrayText;
  FHotTrack = false;
  FCaret = std::make_unique<TXcCaret>(this);
  // Caret setting changes go to CaretChanged, and MaxPixel changes go to ApplyPixelLimit.
  FCaret->OnChange = [this](TObject* Sender) { CaretChanged(Sender); };
  FStreamedSelStart = 0;
  FStreamedSelLength = 0;
  FUseFixedPopup = true;
  FMaxPixel = std::make_unique<TXcMaxPixel>(this);
  FMaxPixel->OnChange = [this](TObject* Sender) { ApplyPixelLimit(Sender); };
  // -1 means no group: UpdateGroup returns at once.
  FGroupIndex = -1;
  FEmptyFontColor = clGrayText;
  // FOldFontColor is the normal text colour that comes back when the placeholder leaves. Loaded
  // reads it again after streaming.
  FOldFontColor = GetFont()->GetColor();
}

TXcCustomEdit::~TXcCustomEdit()
{
  // The owned objects are released explicitly in this order rather than in member destruction
  // order.
  FDataConnector.reset();
  FMaxPixel.reset();
  FCaret.reset();
  FThemedFont.reset();
  FPaintCanvas.reset();
}

// Runs Action with the text protection switched off, restoring it afterwards.
template <class F>
auto TXcCustomEdit::Unprotected(F&& Action)
{
  // The destructor restores the saved flag even if Action throws. Nested calls also stay correct:
  // an inner call restores false and the outer call restores the original true.
  struct TRestore {
    bool& Flag;
    bool Saved;
    ~TRestore() { Flag = Saved; }
  } Restore{FProtectPassword, FProtectPassword};
  FProtectPassword = false;
  return Action();
}

TXcFieldDataConnector* TXcCustomEdit::CreateDataConnector() { return new TXcCustomEditDataConnector(this); }

void TXcCustomEdit::SetDisabledColor(TColor Value)
{
  if (FDisabledColor == Value) return;
  FDisabledColor = Value;
  if (!GetEnabled()) Invalidate();
}

void TXcCustomEdit::SetDisabledTextColor(TColor Value)
{
  if (FDisabledTextColor == Value) return;
  FDisabledTextColor = Value;
  if (!GetEnabled()) Invalidate();
}

void TXcCustomEdit::UpdateGroup()
{
  TComponent* Owner = GetOwner();
  // Each other TXcCustomEdit owned directly by the same owner with the same group index is
  // cleared. KeyDown and paste call this, so typing into one edit of a group empties the rest.
  if (FGroupIndex == -1 || !Owner) return;
  for (int I = 0; I < Owner->GetComponentCount(); ++I) {
    auto* Other = dynamic_cast<TXcCustomEdit*>(Owner->GetComponent(I));
    if (Other && Other != this && Other->FGroupIndex == FGroupIndex) Other->Clear();
  }
}

String TXcCustomEdit::RawText()
{
  // DefaultHandler answers WM_GETTEXT with 0 while protection is on. Reading unprotected returns
  // the real window text, which may be the placeholder.
  return Unprotected([this] { return TXcExCustomEdit::GetTextValue(); });
}

void TXcCustomEdit::SetRawText(const String& Value, bool Notify)
{
  // An unchanged text writes nothing and sends no CM_TEXTCHANGED.
  if (RawText() == Value) return;
  TXcExCustomEdit::SetTextValue(Value);
  if (Notify) Perform(CM_TEXTCHANGED, 0, 0);
}

// The placeholder flag, not the text, tells whether the edit is empty: a text typed or set
// that happens to equal EmptyValue is the user's.
String TXcCustomEdit::GetText() { return FIsEmptyValue ? String() : RawText(); }

void TXcCustomEdit::SetText(const String& Value) { ApplyText(Value, true); }

void TXcCustomEdit::ApplyText(const String& Value, bool Notify)
{
  // While loading or before Loaded, the text goes in as given, with no placeholder handling.
  if (Loading() || !FLoaded) {
    SetRawText(Value, Notify);
    return;
  }
  // For example, with EmptyValue "Name", SetText("") while unfocused puts "Name" in the window in
  // FEmptyFontColor. GetText still returns "".
  if (Value.empty() && !FEmptyValue.empty() && !Focused()) {
    FIsEmptyValue = true;
    GetFont()->SetColor(FEmptyFontColor);
    SetRawText(FEmptyValue, Notify);
  } else {
    FIsEmptyValue = false;
    GetFont()->SetColor(FOldFontColor);
    SetRawText(Value, Notify);
  }
}

void TXcCustomEdit::DoEmptyValueEnter()
{
  // On focus entry a shown placeholder is removed: the window text is emptied (with notification)
  // and the normal colour is restored.
  if (Designing() || !FLoaded || FEmptyValue.empty()) return;
  if (!FIsEmptyValue) return;
  FIsEmptyValue = false;
  SetRawText(String(), true);
  GetFont()->SetColor(FOldFontColor);
}

void TXcCustomEdit::DoEmptyValueExit()
{
  if (Designing() || !FLoaded || FEmptyValue.empty()) return;
  // Only an empty edit gets the placeholder. ApplyText clears the flag for a non-empty value, so
  // it is set again after SetText.
  if (!GetText().empty()) return;
  SetText(FEmptyValue);
  FIsEmptyValue = true;
  FOldFontColor = GetFont()->GetColor();
  GetFont()->SetColor(FEmptyFontColor);
}

void TXcCustomEdit::SetFlat(bool Value) { SetCtl3D(!Value); }

void TXcCustomEdit::SetClipboardCommands(TXcClipboardCommands Value)
{
  if (GetClipboardCommands() == Value) return;
  TXcExCustomEdit::SetClipboardCommands(Value);
  // ReadOnly is true when the set holds nothing but copy, or nothing at all. For example, {caCopy}
  // makes the edit read-only, while {caCopy, caPaste} leaves it editable.
  SetReadOnly((Value & ~XcCommand(caCopy)) == 0);
}

void TXcCustomEdit::SetMaxPixel(TXcMaxPixel* Value)
{
  // The settings are copied into the owned object, and Value's pointer is not kept. A null Value
  // or the owned object itself is ignored.
  if (!Value || Value == FMaxPixel.get()) return;
  FMaxPixel->SetUseControlFont(Value->GetUseControlFont());
  FMaxPixel->SetFont(Value->GetFont());
  FMaxPixel->SetLength(Value->GetLength());
}

void TXcCustomEdit::SetGroupIndex(int Value)
{
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  UpdateGroup();
}

void TXcCustomEdit::SetAlignment(TAlignment Value)
{
  if (FAlignment == Value) return;
  FAlignment = Value;
  // Alignment is a window style set in CreateParams, so it only takes effect on a new window.
  RecreateWnd();
}

void TXcCustomEdit::SetHotTrack(bool Value)
{
  FHotTrack = Value;
  // Hot tracking starts flat; HookMouseEnter and HookMouseLeave then switch between flat and 3-D.
  SetFlat(Value);
}

void TXcCustomEdit::SetEmptyValue(const String& Value)
{
  if (FIsEmptyValue && FEmptyValue != Value) {
    // The old placeholder leaves the window before the new one is put up.
    FIsEmptyValue = false;
    SetRawText(String(), true);
    GetFont()->SetColor(FOldFontColor);
  }
  FEmptyValue = Value;
  // Without a window the new placeholder waits for CreateHandle, which runs the same
  // focus-dependent step.
  if (!HandleAllocated()) return;
  if (Focused())
    DoEmptyValueEnter();
  else
    DoEmptyValueExit();
}

void TXcCustomEdit::SetThemedPassword(bool Value)
{
  if (FThemedPassword == Value) return;
  FThemedPassword = Value;
  // The themed font is built on demand in the WM_SETFONT handling and is dropped when the mode is
  // off.
  if (!Value) FThemedFont.reset();
  // ES_PASSWORD follows FThemedPassword through CreateParams, and the recreated window picks it
  // up.
  SetPasswordChar(0);
  RecreateWnd();
}

char TXcCustomEdit::GetPasswordChar()
{
  if (HandleAllocated())
    return static_cast<char>(Unprotected([this] { return Perform(EM_GETPASSWORDCHAR, 0, 0); }));
  return TXcExCustomEdit::GetPasswordChar();
}

void TXcCustomEdit::SetPasswordChar(char Value)
{
  Unprotected([&] {
    // The stored character is first synced to the window's live one and then set to Value.
    // Protection is off so that DefaultHandler does not swallow EM_SETPASSWORDCHAR.
    if (HandleAllocated())
      TXcExCustomEdit::SetPasswordChar(static_cast<char>(Perform(EM_GETPASSWORDCHAR, 0, 0)));
    TXcExCustomEdit::SetPasswordChar(Value);
    return 0;
  });
}

void TXcCustomEdit::SetSelStart(int Value)
{
  // While loading, the value is kept for Loaded to apply once a window can exist.
  if (Loading())
    FStreamedSelStart = Value;
  else
    TXcExCustomEdit::SetSelStart(Value);
}

void TXcCustomEdit::SetSelLength(int Value)
{
  if (Loading())
    FStreamedSelLength = Value;
  else
    TXcExCustomEdit::SetSelLength(Value);
}

bool TXcCustomEdit::ReadStoredValue(const String& Name, bool Value)
{
  // Old stored values are still read: "Ctl3D" becomes its inverse as Flat. "Modified" is accepted
  // and dropped, and any other name returns false.
  if (Name == "Ctl3D") {
    SetFlat(!Value);
    return true;
  }
  if (Name == "ParentCtl3D") {
    SetParentFlat(Value);
    return true;
  }
  return Name == "Modified";
}

void TXcCustomEdit::Loaded()
{
  TXcExCustomEdit::Loaded();
  FLoaded = true;
  FOldFontColor = GetFont()->GetColor();
  // A streamed selection is applied only when it is non-zero and the edit has a window or a
  // parent.
  if ((FStreamedSelStart != 0 || FStreamedSelLength != 0) && (HandleAllocated() || GetParent())) {
    TXcExCustomEdit::SetSelStart(FStreamedSelStart);
    TXcExCustomEdit::SetSelLength(FStreamedSelLength);
  }
  // The link is reset after loading so the edit takes up the connector's current state.
  FDataConnector->ResetLink();
}

void TXcCustomEdit::DefaultHandler(TMessage& Message)
{
  // While protection is on, text reads, cut, copy and password-character changes answer 0 without
  // reaching the stock edit.
  if (FProtectPassword) {
    switch (Message.Msg) {
      case WM_GETTEXT:
      case WM_GETTEXTLENGTH:
      case EM_SETPASSWORDCHAR:
      case WM_CUT:
      case WM_COPY: Message.Result = 0; return;
      default: break;
    }
  }
  TXcExCustomEdit::DefaultHandler(Message);
}

TPopupMenu* TXcCustomEdit::GetPopupMenu() const
{
  // An assigned PopupMenu wins. Otherwise the replacement menu is used unless FUseFixedPopup is
  // off.
  if (TPopupMenu* Menu = TXcExCustomEdit::GetPopupMenu()) return Menu;
  if (!FUseFixedPopup) return nullptr;
  return GetReplacementEditPopup(const_cast<TXcCustomEdit*>(this), true);
}

void TXcCustomEdit::CreateParams(TCreateParams& Params)
{
  TXcExCustomEdit::CreateParams(Params);
  // The array is indexed by FAlignment in the order taLeftJustify, taRightJustify, taCenter.
  constexpr DWORD AlignStyle[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  Params.Style |= AlignStyle[FAlignment];
  if (FThemedPassword) Params.Style |= ES_PASSWORD;
}

void TXcCustomEdit::CreateHandle()
{
  TXcExCustomEdit::CreateHandle();
  if (Focused())
    DoEmptyValueEnter();
  else
    DoEmptyValueExit();
}

void TXcCustomEdit::DestroyWnd()
{
  // Protection is off while the window is destroyed, so any WM_GETTEXT sent then gets the real
  // text instead of 0.
  Unprotected([this] {
    TXcExCustomEdit::DestroyWnd();
    return 0;
  });
}

void TXcCustomEdit::Change()
{
  // A text that reached the window by other ways than SetText (a paste into the placeholder)
  // is the user's: the placeholder flag follows the window.
  if (FIsEmptyValue && RawText() != FEmptyValue) {
    FIsEmptyValue = false;
    GetFont()->SetColor(FOldFontColor);
  }
  TXcExCustomEdit::Change();
  // The pixel limit is applied only once the edit has a parent.
  if (GetParent()) ApplyPixelLimitToText();
  if (!Loading()) FDataConnector->MarkModified();
}

void TXcCustomEdit::ApplyPixelLimitToText()
{
  String Text = GetText();
  const std::size_t Before = Text.size();
  FMaxPixel->TrimToWidth(Text, GetFont());
  // For example, if the caret is at 12 and the text is trimmed to 10 characters, the caret moves
  // to 10. The SetText this makes raises Change again, but that call trims nothing, so the
  // trimming stops there.
  if (Text.size() >= Before) return;
  const int OldStart = HandleAllocated() ? TXcExCustomEdit::GetSelStart() : 0;
  SetText(Text);
  if (HandleAllocated()) TXcExCustomEdit::SetSelStart(std::min(OldStart, static_cast<int>(Text.size())));
}

void TXcCustomEdit::ApplyPixelLimit(TObject*)
{
  if (GetParent()) ApplyPixelLimitToText();
}

void TXcCustomEdit::KeyDown(Word& Key, TShiftState Shift)
{
  UpdateGroup();
  TXcExCustomEdit::KeyDown(Key, Shift);
}

void TXcCustomEdit::KeyPress(char& Key)
{
  TXcExCustomEdit::KeyPress(Key);
  // Esc on an active, editable field reloads the field's value, selects it all and consumes the
  // key.
  if (Key == 27 && FDataConnector->GetActive() && FDataConnector->GetField()->FieldEditable()) {
    FDataConnector->ResetLink();
    SelectAll();
    Key = 0;
  }
}

void TXcCustomEdit::DoEnter()
{
  TXcExCustomEdit::DoEnter();
  DoEmptyValueEnter();
}

void TXcCustomEdit::DoExit()
{
  try {
    FDataConnector->PostRecord();
  } catch (...) {
    SetFocus();
    throw;
  }
  TXcExCustomEdit::DoExit();
  DoEmptyValueExit();
}

bool TXcCustomEdit::DispatchHook(TMessage& Message)
{
  switch (Message.Msg) {
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case WM_PASTE:
      // When the base refuses the command, it is done. Read-only blocks the rest, and an allowed
      // command goes straight to the stock edit, so the layer's own dispatch is skipped.
      if (TXcExCustomEdit::DispatchHook(Message)) return true;  // a command ClipboardCommands lacks
      if (GetReadOnly()) return true;
      TCustomEdit::WndProc(Message);  // the stock edit, past the layer
      if (Message.Msg == WM_PASTE) UpdateGroup();
      return true;
    case WM_SETFONT:
      // In themed-password mode the message carries the default GUI font at this control's font
      // height instead. Returning false lets the changed message go on.
      if (FThemedPassword) {
        if (!FThemedFont) FThemedFont = std::make_unique<TFont>();
        LOGFONTA Lf{};
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(Lf), &Lf);
        Lf.lfHeight = GetFont()->GetHeight();
        FThemedFont->SetHandle(CreateFontIndirectA(&Lf));
        Message.WParam = reinterpret_cast<WPARAM>(FThemedFont->GetHandle());
      }
      return false;
    case WM_PAINT: return PaintDisabled(Message);
    default: return TXcExCustomEdit::DispatchHook(Message);
  }
}

bool TXcCustomEdit::UsesDefaultDisabledColors() const
{
  // Colours are compared as RGB, so a value that resolves to the same colour as clGrayText or
  // clWindow counts as default.
  return ColorToRGB(FDisabledTextColor) == ColorToRGB(clGrayText) && ColorToRGB(FDisabledColor) == ColorToRGB(clWindow);
}

bool TXcCustomEdit::PaintDisabled(TMessage& Message)
{
  // Custom painting is used only when the edit is disabled and one of the disabled colours is
  // non-default.
  if (GetEnabled() || UsesDefaultDisabledColors()) return false;
  String Text = GetText();
  if (const char Password = GetPasswordChar()) {
    std::size_t Characters = 0;
    // Each UTF-8 code point gets one mask character. For example, "aé" is the bytes 61 C3 A9; A9
    // is a continuation byte, so the mask has 2 characters.
    for (unsigned char C : Text)
      if ((C & 0xC0) != 0x80) ++Characters;
    Text.assign(Characters, Password);
  }
  return PaintEdit(this, Text, FAlignment, Focused(), FDisabledTextColor, false, FPaintCanvas, Message);
}

void TXcCustomEdit::HookSetFocus(HWND FocusedWnd)
{
  TXcExCustomEdit::HookSetFocus(FocusedWnd);
  FCaret->ShowCustomCaret();
}

void TXcCustomEdit::HookKillFocus(HWND FocusedWnd)
{
  FCaret->HideCustomCaret();
  TXcExCustomEdit::HookKillFocus(FocusedWnd);
}

bool TXcCustomEdit::HookEraseBackground(TCanvas* Canvas, LPARAM Param)
{
  if (GetEnabled()) return TXcExCustomEdit::HookEraseBackground(Canvas, Param);
  // A disabled edit's background is filled with FDisabledColor, and the erase is reported as
  // handled.
  Canvas->GetBrush()->SetStyle(bsSolid);
  Canvas->GetBrush()->SetColor(FDisabledColor);
  Canvas->FillRect(GetClientRect());
  return true;
}

void TXcCustomEdit::HookEnabledChanged()
{
  TXcExCustomEdit::HookEnabledChanged();
  Invalidate();
}

void TXcCustomEdit::SetFlatKeepingSelection(bool Value)
{
  if (!HandleAllocated()) {
    SetFlat(Value);
    return;
  }
  // The selection is saved before the look changes and restored after it.
  const int Start = TXcExCustomEdit::GetSelStart();
  const int Length = TXcExCustomEdit::GetSelLength();
  SetFlat(Value);
  TXcExCustomEdit::SetSelStart(Start);
  TXcExCustomEdit::SetSelLength(Length);
}

void TXcCustomEdit::HookMouseEnter(TControl* Control)
{
  // With hot tracking on, the border becomes 3-D when the mouse enters, except at design time or
  // if the mouse is already counted as over the control.
  if (!Designing() && !GetMouseOver() && FHotTrack) SetFlatKeepingSelection(false);
  TXcExCustomEdit::HookMouseEnter(Control);
}

void TXcCustomEdit::HookMouseLeave(TControl* Control)
{
  if (GetMouseOver() && FHotTrack) SetFlatKeepingSelection(true);
  TXcExCustomEdit::HookMouseLeave(Control);
}

bool TXcCustomEdit::HookHintShow(THintInfo& Info)
{
  if (FAutoHint) {
    const String Text = GetText();
    bool Fits = true;
    try {
      TControlCanvas Canvas;
      Canvas.SetControl(this);
      Canvas.GetFont()->Assign(GetFont());
      // If the text is at least the client width, the full text becomes the hint just below the
      // control's left edge. A measurement failure counts as fitting.
      Fits = Canvas.TextWidth(Text) < GetClientWidth();
    } catch (const Exception&) {
      Fits = true;
    }
    if (!Fits) {
      Info.HintStr = Text;
      Info.HintPos = ClientToScreen(Point(-2, GetHeight() - 2));
      return false;
    }
  }
  return TXcExCustomEdit::HookHintShow(Info);
}

void TXcCustomEdit::CaretChanged(TObject*)
{
  if (!Focused()) return;
  // A non-default caret is simply shown again.
  if (!FCaret->IsDefaultMode()) {
    FCaret->ShowCustomCaret();
    return;
  }
  // Back to the system caret: the edit window makes its own one again when it is told its
  // font while focused.
  const HWND Wnd = GetHandle();
  // The window is re-sent its current font.
  SendMessageA(Wnd, WM_SETFONT, static_cast<WPARAM>(SendMessageA(Wnd, WM_GETFONT, 0, 0)), 0);
}
