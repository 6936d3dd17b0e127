/*
 * Builds and runs the library's message and input dialogs. When a dialog handler is set,
 * MessageDlgPos and InputQuery pass a TDialogRequest to it and return its result without creating
 * any form. Otherwise they build a TMessageForm sized from the measured text, place the text above
 * a row of buttons, show it modally and delete it. The handler is one function-local static, so
 * SetDialogHandler changes how every later call behaves.
 */
#include "platform/vcl/Dialogs.h"

#include <algorithm>

#include "platform/rtl/Paths.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/EditCtrls.h"

namespace {

// Built on first call; SetDialogHandler, GetDialogHandler, MessageDlgPos and InputQuery all share
// this one object.
TDialogHandler& Handler() {
  static TDialogHandler H;
  return H;
}

// Indexed directly by DlgType, so the order must match TMsgDlgType; mtCustom takes TitleOrExe
// instead.
const char* const Captions[] = {"Warning", "Error", "Information", "Confirm", ""};

struct TButtonInfo {
  TMsgDlgButtons Button;
  const char* Caption;
  const char* Name;
  int Result;
};

// Table order is the left-to-right order of the buttons. mbHelp gets mrNone as its modal result.
const TButtonInfo ButtonInfos[] = {
    {mbYes, "&Yes", "Yes", mrYes},          {mbNo, "&No", "No", mrNo},
    {mbOK, "OK", "OK", mrOk},               {mbCancel, "Cancel", "Cancel", mrCancel},
    {mbAbort, "&Abort", "Abort", mrAbort},  {mbRetry, "&Retry", "Retry", mrRetry},
    {mbIgnore, "&Ignore", "Ignore", mrIgnore}, {mbAll, "&All", "All", mrAll},
    {mbNoToAll, "N&o to All", "NoToAll", mrNoToAll}, {mbYesToAll, "Yes to &All", "YesToAll", mrYesToAll},
    {mbHelp, "&Help", "Help", mrNone},
};

constexpr int Margin = 8;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonSpacing = 6;

// The application title, or else the executable's name without its extension, e.g. "Tool.exe"
// gives "Tool".
String TitleOrExe() {
  String Title = Application->GetTitle();
  if (!Title.empty()) return Title;
  String Exe = ExtractFileName(Application->GetExeName());
  return ChangeFileExt(Exe, "");
}

// The size Text needs in Font, wrapped at MaxWidth.
SIZE MeasureText(TFont* Font, const String& Text, int MaxWidth, UINT Flags) {
  // R starts zero-high; DT_CALCRECT only measures and grows R to fit the wrapped text, without
  // drawing.
  HDC DC = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font->GetHandle());
  RECT R = Rect(0, 0, MaxWidth, 0);
  DrawTextA(DC, Text.c_str(), -1, &R, Flags | DT_CALCRECT);
  // The original font goes back into the DC before the DC is deleted.
  SelectObject(DC, Old);
  DeleteDC(DC);
  return SIZE{R.right - R.left, R.bottom - R.top};
}

// A form that paints its message text in TextRect.
class TMessageForm : public TForm {
public:
  using TForm::TForm;
  String Message;
  TRect TextRect{};

protected:
  // bsClear keeps the text from filling a background over the form; the text is drawn before
  // TForm::Paint runs.
  void Paint() override {
    TCanvas* C = GetCanvas();
    C->GetFont()->Assign(GetFont());
    C->GetBrush()->SetStyle(bsClear);
    RECT R = TextRect;
    DrawTextA(C->GetHandle(), Message.c_str(), -1, &R, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    TForm::Paint();
  }
};

// The form is deleted on both the normal path and the exception path, so the caller must not touch
// Form afterwards.
int ShowAndFree(TForm* Form) {
  int Result = mrCancel;
  try {
    Result = Form->ShowModal();
  } catch (...) {
    delete Form;
    throw;
  }
  delete Form;
  return Result;
}

}  // namespace

void SetDialogHandler(TDialogHandler H) { Handler() = std::move(H); }
const TDialogHandler& GetDialogHandler() { return Handler(); }

TForm* CreateMessageDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
  // A set that is empty or holds only mbHelp gets OK added, so the dialog has a button that closes
  // it.
  if ((Buttons & ~mbHelp) == 0) Buttons |= mbOK;
  auto* Form = new TMessageForm(Application);
  try {
    Form->SetBorderStyle(bsDialog);
    Form->SetPosition(poScreenCenter);
    Form->SetText(DlgType == mtCustom ? TitleOrExe() : String(Captions[DlgType]));
    Form->Message = Msg;
    // Wraps at half the screen width, but at least 200 px; e.g. a 1920 px screen wraps at 960.
    SIZE Text = MeasureText(Form->GetFont(), Msg, std::max(Screen->GetWidth() / 2, 200), DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    std::vector<const TButtonInfo*> Infos;
    for (const TButtonInfo& Info : ButtonInfos)
      if (Buttons & Info.Button) Infos.push_back(&Info);
    int Count = static_cast<int>(Infos.size());
    // e.g. three buttons: 3*75 + 2*6 = 237 px.
    int ButtonsWidth = Count * ButtonWidth + (Count - 1) * ButtonSpacing;
    // e.g. text 180 px wide with 237 px of buttons gives 237 + 16 = 253.
    int ClientWidth = std::max<int>(Text.cx, ButtonsWidth) + 2 * Margin;
    int ClientHeight = Margin + Text.cy + Margin + ButtonHeight + Margin;
    Form->SetClientWidth(ClientWidth);
    Form->SetClientHeight(ClientHeight);
    Form->TextRect = Bounds(Margin, Margin, Text.cx, Text.cy);
    // Default is OK, else Yes, else Retry. If none of these is present, no button is marked
    // default. Cancel follows the same pattern: Cancel, else No, else OK.
    TMsgDlgButtons DefaultButton = (Buttons & mbOK) ? mbOK : (Buttons & mbYes) ? mbYes : mbRetry;
    TMsgDlgButtons CancelButton = (Buttons & mbCancel) ? mbCancel : (Buttons & mbNo) ? mbNo : mbOK;
    // Centres the row; the later X += steps place each button after the previous one.
    int X = (ClientWidth - ButtonsWidth) / 2;
    for (const TButtonInfo* Info : Infos) {
      auto* B = new TButton(Form);
      B->SetName(Info->Name);
      B->SetParent(Form);
      B->SetText(Info->Caption);
      B->SetModalResult(Info->Result);
      B->SetBounds(X, Margin + Text.cy + Margin, ButtonWidth, ButtonHeight);
      if (Info->Button == DefaultButton) B->SetDefault(true);
      if (Info->Button == CancelButton) B->SetCancel(true);
      X += ButtonWidth + ButtonSpacing;
    }
  } catch (...) {
    delete Form;
    throw;
  }
  return Form;
}

// The unnamed int is the help context, which is unused here. A negative X or Y keeps the centred
// position on that axis. The handler path ignores both.
int MessageDlgPos(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int, int X, int Y) {
  if (Handler()) {
    TDialogRequest Request;
    Request.Kind = TDialogRequest::dkMessage;
    Request.Caption = DlgType == mtCustom ? TitleOrExe() : String(Captions[DlgType]);
    Request.Text = Msg;
    Request.DlgType = DlgType;
    Request.Buttons = Buttons;
    return Handler()(Request);
  }
  TForm* Form = CreateMessageDialog(Msg, DlgType, Buttons);
  if (X >= 0 || Y >= 0) {
    // poDesigned keeps the explicit coordinates from being replaced by centring.
    Form->SetPosition(poDesigned);
    Form->SetBounds(X >= 0 ? X : Form->GetLeft(), Y >= 0 ? Y : Form->GetTop(), Form->GetWidth(), Form->GetHeight());
  }
  return ShowAndFree(Form);
}

int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  return MessageDlgPos(Msg, DlgType, Buttons, HelpCtx, -1, -1);
}

void ShowMessage(const String& Msg) { MessageDlgPos(Msg, mtCustom, mbOK, 0, -1, -1); }

bool InputQuery(const String& ACaption, const String& APrompt, String& Value) {
  if (Handler()) {
    TDialogRequest Request;
    Request.Kind = TDialogRequest::dkInput;
    Request.Caption = ACaption;
    Request.Text = APrompt;
    Request.Buttons = mbOK | mbCancel;
    Request.Value = Value;
    // Value changes only when the handler returns mrOk.
    if (Handler()(Request) != mrOk) return false;
    Value = Request.Value;
    return true;
  }
  auto* Form = new TMessageForm(Application);
  try {
    Form->SetBorderStyle(bsDialog);
    Form->SetPosition(poScreenCenter);
    Form->SetText(ACaption);
    Form->Message = APrompt;
    // Wraps at 400 px; the edit and the dialog are at least 240 px wide.
    SIZE Prompt = MeasureText(Form->GetFont(), APrompt, 400, DT_WORDBREAK | DT_NOPREFIX);
    int Width = std::max<int>(Prompt.cx, 240);
    int EditTop = Margin + Prompt.cy + 4;
    // 21 is the edit's height, followed by the margin and a 4 px gap.
    int ButtonTop = EditTop + 21 + Margin + 4;
    Form->SetClientWidth(Width + 2 * Margin);
    Form->SetClientHeight(ButtonTop + ButtonHeight + Margin);
    Form->TextRect = Bounds(Margin, Margin, Prompt.cx, Prompt.cy);
    // The class library's edit, as every edit of the program has it: the keys, the mouse and the
    // clipboard edit the text; Enter and Esc go to the dialog's buttons.
    auto* Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(Margin, EditTop, Width, 21);
    Edit->SetText(Value);
    // OK and Cancel are right-aligned under the edit.
    int X = Margin + Width - 2 * ButtonWidth - ButtonSpacing;
    for (int I = 0; I < 2; ++I) {
      auto* B = new TButton(Form);
      B->SetParent(Form);
      B->SetText(I == 0 ? "OK" : "Cancel");
      B->SetModalResult(I == 0 ? mrOk : mrCancel);
      B->SetDefault(I == 0);
      B->SetCancel(I == 1);
      B->SetBounds(X, ButtonTop, ButtonWidth, ButtonHeight);
      X += ButtonWidth + ButtonSpacing;
    }
    // The text comes selected: what the user types replaces it.
    Form->OnShow = [Form, Edit](TObject*) {
      Form->SetActiveControl(Edit);
      Edit->SelectAll();
    };
    int Result = Form->ShowModal();
    bool Ok = Result == mrOk;
    // Read before the delete, since the form owns the edit.
    if (Ok) Value = Edit->GetText();
    delete Form;
    return Ok;
  } catch (...) {
    delete Form;
    throw;
  }
}

// Returns ADefault when the dialog is cancelled, because Value then stays unchanged.
String InputBox(const String& ACaption, const String& APrompt, const String& ADefault) {
  String Value = ADefault;
  InputQuery(ACaption, APrompt, Value);
  return Value;
}
