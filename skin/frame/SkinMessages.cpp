// The skinned message box: building the dialog (label, icon, buttons, check box), its size and
// the texts from the control skin's string table or the built-in ones.
#include "skin/frame/SkinMessages.h"

#include <algorithm>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"
#include "skin/controls/ComponentReference.h"
#include "skin/controls/SkinButton.h"
#include "skin/controls/SkinCheckRadioBox.h"
#include "skin/controls/SkinStdLabels.h"
#include "skin/foundation/SkinCustomControlRecords.h"
#include "skin/foundation/SkinStrings.h"
#include "skin/frame/SkinnedForm.h"

namespace {

// One row per button bit: the row's index equals the bit in TskMsgDlgButtons, so bit 2 (skmbOK)
// gives the "OK" row with result 1. Name becomes the button's component name, Key is looked up in
// the control skin's string table, and Fallback is the caption used when the table has no text.
struct TButtonKind {
  const char* Name;
  const char* Key;
  const char* Fallback;
  TModalResult Result;
};

// The order must follow the bit order of the header's enum, because ButtonText and CreateDialog
// index this array by bit number; Help's result 0 is what keeps the dialog open when it is
// pressed.
constexpr TButtonKind ButtonKinds[11] = {
    {"Yes", "MSG_BTN_YES", "&Yes", 6},           {"No", "MSG_BTN_NO", "&No", 7},
    {"OK", "MSG_BTN_OK", "OK", 1},               {"Cancel", "MSG_BTN_CANCEL", "Cancel", 2},
    {"Abort", "MSG_BTN_ABORT", "&Abort", 3},     {"Retry", "MSG_BTN_RETRY", "&Retry", 4},
    {"Ignore", "MSG_BTN_IGNORE", "&Ignore", 5},  {"All", "MSG_BTN_ALL", "&All", 8},
    {"NoToAll", "MSG_BTN_NOTOALL", "N&oToAll", 9}, {"YesToAll", "MSG_BTN_YESTOALL", "&YesToAll", 10},
    {"Help", "MSG_BTN_HELP", "&Help", 0},
};

// Indexed by TskMsgDlgType; callers clamp the type to skmtCustom, so the last row also serves any
// larger value.
struct TTypeKind {
  const char* Key;
  const char* Fallback;
  int IconId;
};

// The null key in the final row makes TypeCaption return an empty caption, and its icon id 0 makes
// DrawMessageIcon draw nothing.
constexpr TTypeKind TypeKinds[5] = {{"MSG_CAP_WARNING", "Warning", 32515},
                                    {"MSG_CAP_ERROR", "Error", 32513},
                                    {"MSG_CAP_INFORMATION", "Information", 32516},
                                    {"MSG_CAP_CONFIRM", "Confirm", 32514},
                                    {nullptr, "", 0}};

constexpr const char* SShowAgain = "Do not display this message again";
// The button row is n buttons with n - 1 gaps: for three buttons, 3 * 70 + 3 * 10 - 10 = 230.
constexpr int ButtonWidth = 70;
constexpr int ButtonSpacing = 10;

// Style 0 clears every style bit, so the text is plain.
void SetArial14(TFont* Font)
{
  Font->SetName("Arial");
  Font->SetHeight(14);
  Font->SetStyle(0);
}

// A null skin gives a null table, which sends TableText to the built-in text.
TskResourceStrData* StringsOf(TskSkinData* Skin) { return Skin ? Skin->GetResourceStrData() : nullptr; }

// The dialog's icon: the picture of a system icon id (none for 0).
class TskMessageIcon : public TGraphicControl {
public:
  // CreateDialog sets IconId after construction and gives the control 32 x 32 bounds, so Paint
  // draws at the control's own origin.
  explicit TskMessageIcon(TComponent* AOwner) : TGraphicControl(AOwner) {}
  int IconId = 0;

protected:
  void Paint() override { DrawMessageIcon(GetCanvas(), 0, 0, IconId); }
};

} // namespace

// Each case leaves the canvas brush, pen and font as it set them; only the error case restores the
// pen width afterwards.
void DrawMessageIcon(TCanvas* Canvas, int X, int Y, int IconId)
{
  TBrush* brush = Canvas->GetBrush();
  TPen* pen = Canvas->GetPen();
  auto circle = [&](TColor Fill) {
    brush->SetColor(Fill);
    brush->SetStyle(bsSolid);
    pen->SetColor(clBlack);
    // The circle is inset by one pixel inside the 32 x 32 box, so its outline is not clipped.
    Canvas->Ellipse(X + 1, Y + 1, X + 31, Y + 31);
  };
  auto glyph = [&](const char* Text, TColor Color) {
    Canvas->GetFont()->SetName("Arial");
    Canvas->GetFont()->SetHeight(24);
    Canvas->GetFont()->SetStyle(fsBold);
    Canvas->GetFont()->SetColor(Color);
    brush->SetStyle(bsClear);
    const SIZE size = Canvas->TextExtent(Text);
    // Centres the glyph in the box: a text extent of 10 x 24 puts it at (X + 11, Y + 4).
    Canvas->TextOut(X + (32 - size.cx) / 2, Y + (32 - size.cy) / 2, Text);
  };
  switch (IconId) {
  case 32513:
    circle(static_cast<TColor>(0x0000C0));
    pen->SetColor(clWhite);
    pen->SetWidth(3);
    Canvas->MoveTo(X + 10, Y + 10);
    Canvas->LineTo(X + 22, Y + 22);
    Canvas->MoveTo(X + 22, Y + 10);
    Canvas->LineTo(X + 10, Y + 22);
    // Without this reset, the width of 3 would stay on the canvas for any later drawing.
    pen->SetWidth(1);
    break;
  case 32514:
    circle(static_cast<TColor>(0xC06000));
    glyph("?", clWhite);
    break;
  case 32515:
    brush->SetColor(static_cast<TColor>(0x00D0FF));
    brush->SetStyle(bsSolid);
    pen->SetColor(clBlack);
    // A triangle with its apex at the top middle and its base one pixel above the bottom of the
    // box.
    Canvas->Polygon({TPoint{X + 16, Y + 1}, TPoint{X + 31, Y + 30}, TPoint{X + 1, Y + 30}});
    glyph("!", clBlack);
    break;
  case 32516:
    circle(static_cast<TColor>(0xC06000));
    glyph("i", clWhite);
    break;
  default: break;
  }
}

// ---- TskMessageForm ----

TskMessageForm::TskMessageForm(TComponent* AOwner, int ALeft, int ATop) : TForm(AOwner)
{
  SetBorderStyle(bsDialog);
  SetKeyPreview(true);
  // CreateDialog passes -10001, which is below the threshold and so takes the centred branch.
  if (ALeft < -10000) {
    SetPosition(poScreenCenter);
  } else {
    SetLeft(ALeft);
    SetTop(ATop);
  }
  // The skinned frame needs the form as its owner: its constructor throws EInvalidCast for an
  // owner that is not a form.
  DSF = new TskSkinnedForm(this);
  DSF->SetBorderIcons(0);
  DSF->Sizeable = false;
}

void TskMessageForm::HelpButtonClick(TObject*)
{
  // The platform has no help viewer: the Help button answers nothing and leaves the dialog open.
}

// ---- TskSkinMessage ----

TskSkinMessage::TskSkinMessage(TComponent* AOwner) : TComponent(AOwner)
{
  // The fonts exist for the component's whole life; the setters copy into them with Assign, so the
  // pointers the getters return stay valid.
  FDefaultFont = std::make_unique<TFont>();
  FDefaultButtonFont = std::make_unique<TFont>();
  SetArial14(FDefaultFont.get());
  SetArial14(FDefaultButtonFont.get());
}

TskSkinMessage::~TskSkinMessage() = default;

void TskSkinMessage::SetSkinData(TskSkinData* Value) { SetComponentReference(this, FSkinData, Value); }
void TskSkinMessage::SetCtrlSkinData(TskSkinData* Value) { SetComponentReference(this, FCtrlSkinData, Value); }
void TskSkinMessage::SetDefaultFont(TFont* Value) { FDefaultFont->Assign(Value); }
void TskSkinMessage::SetDefaultButtonFont(TFont* Value) { FDefaultButtonFont->Assign(Value); }

// Clears a reference when the skin component it points to is removed, so a later dialog never uses
// a freed skin. Both fields are checked separately because one component may be set as both.
void TskSkinMessage::Notification(TComponent* AComponent, TOperation Operation)
{
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (AComponent == FSkinData)
    FSkinData = nullptr;
  if (AComponent == FCtrlSkinData)
    FCtrlSkinData = nullptr;
}

// Takes the height from the skin's button record: skinrect top 0 and bottom 21 give 21. It falls
// back to 25 when there is no control skin, the skin is empty, it has no record of that name, or
// the record is not a button record.
int TskSkinMessage::ButtonHeight() const
{
  if (FCtrlSkinData && !FCtrlSkinData->Empty) {
    const int index = FCtrlSkinData->GetControlIndex(ButtonSkinDataName);
    if (index >= 0)
      if (auto* button = dynamic_cast<TskDataSkinButtonControl*>(FCtrlSkinData->ControlList[static_cast<std::size_t>(index)]))
        return button->skinrect.bottom - button->skinrect.top;
  }
  return 25;
}

String TskSkinMessage::ButtonText(int Bit) const
{
  // Any bit outside 0..10 gives an empty text rather than reading past the table.
  if (Bit < 0 || Bit > 10)
    return "";
  const TButtonKind& kind = ButtonKinds[Bit];
  return TableText(kind.Key, kind.Fallback);
}

// A text of the control skin's string table; the built-in text when the table lacks the key or
// leaves it empty (a table made for other windows must not leave the buttons blank).
String TskSkinMessage::TableText(const char* Key, const char* Fallback) const
{
  TskResourceStrData* strings = StringsOf(FCtrlSkinData);
  const String text = strings ? strings->GetResStr(Key) : String();
  return text.empty() ? String(Fallback) : text;
}

String TskSkinMessage::TypeCaption(TskMsgDlgType DlgType) const
{
  // Values above skmtCustom use the custom row, which has no key, so the caption is empty.
  const TTypeKind& kind = TypeKinds[std::min<int>(DlgType, skmtCustom)];
  if (!kind.Key)
    return "";
  return TableText(kind.Key, kind.Fallback);
}

TskMessageForm* TskSkinMessage::CreateDialog(const String& Msg, const String& ACaption, TskMsgDlgType DlgType,
                                             TskMsgDlgButtons Buttons)
{
  // The form has no owner, so it lives until Run deletes it, or until the catch below deletes it
  // if building fails.
  auto* form = new TskMessageForm(nullptr, -10001, -10001);
  try {
    form->DSF->SetSkinData(FSkinData);
    form->DSF->SetMenusSkinData(FCtrlSkinData);
    form->DSF->SetAlphaBlend(AlphaBlend);
    form->DSF->AlphaBlendAnimation = AlphaBlendAnimation;
    form->DSF->SetAlphaBlendValue(AlphaBlendValue);
    const int buttonHeight = ButtonHeight();
    int n = 0;
    // Counts the requested buttons: Yes | No | Cancel gives n = 3 and a row width of 230.
    for (int bit = 0; bit <= 10; ++bit)
      if (Buttons & (1u << bit))
        ++n;
    const int rowWidth = n == 0 ? 0 : n * ButtonWidth + n * ButtonSpacing - ButtonSpacing;
    form->SetCaption(ACaption);

    // The message: as wide as its longest line, but never wider or taller than the screen
    // allows (then wrapped, and cut at the bottom).
    const TRect work = Screen->GetWorkAreaRect();
    // On a 1920 x 1040 work area with buttons of height 25 and the check box shown, the limits are
    // 1780 wide and 1040 - 25 - 160 - 40 = 815 high. The limits never drop below 100 and 20.
    const int maxTextWidth = std::max(100, RectWidth(work) - 140);
    const int maxTextHeight = std::max(20, RectHeight(work) - buttonHeight - 160 - (ShowAgainFlag ? 40 : 0));
    auto* label = new TskSkinStdLabel(form);
    label->SetName("Message");
    label->SetParent(form);
    label->SetFont(FDefaultFont.get());
    label->SetDefaultFont(FDefaultFont.get());
    label->SetUseSkinFont(UseSkinFont);
    label->SetSkinDataName(MessageLabelSkinDataName);
    label->SetSkinData(FCtrlSkinData);
    label->SetShowAccelChar(false);
    label->SetAutoSize(true);
    label->SetCaption(Msg);
    label->SetLeft(50);
    label->SetTop(15);
    // AutoSize is switched off so that the set width holds, then switched on again so that the
    // height grows to fit the wrapped lines.
    if (label->GetWidth() > maxTextWidth) {
      label->SetAutoSize(false);
      label->SetWordWrap(true);
      label->SetWidth(maxTextWidth);
      label->SetAutoSize(true);
    }
    // AutoSize stays off here; otherwise the label would grow back to the full height of its text.
    if (label->GetHeight() > maxTextHeight) {
      label->SetAutoSize(false);
      label->SetHeight(maxTextHeight);
    }
    form->MessageLabel = label;
    const int textRight = label->GetLeft() + label->GetWidth();

    auto* icon = new TskMessageIcon(form);
    icon->SetName("Image");
    icon->SetParent(form);
    icon->IconId = TypeKinds[std::min<int>(DlgType, skmtCustom)].IconId;
    // Centres the icon on the label: top 15 and height 60 give 15 + 30 - 16 = 29. A 14-pixel label
    // would give 6, which is raised to 10.
    const int iconTop = std::max(10, label->GetTop() + label->GetHeight() / 2 - 16);
    icon->SetBounds(5, iconTop, 32, 32);

    form->SetClientHeight(buttonHeight + label->GetHeight() + 50);
    // The width is the wider of the button row and the text's right edge, plus 40: a row of 230
    // against a right edge of 170 gives 270.
    form->SetClientWidth(rowWidth < textRight ? textRight + 40 : rowWidth + 40);

    // The check box adds 40 to the height and sits 50 above the buttons: a client height of 129
    // with buttons of height 25 puts its top at 54.
    if (ShowAgainFlag) {
      form->SetClientHeight(form->GetClientHeight() + 40);
      auto* box = new TskSkinCheckRadioBox(form);
      box->SetName("checkbox");
      box->SetParent(form);
      box->SetDefaultHeight(30);
      // The box is checked when the flag value is false; Run reads it back inverted.
      box->SetChecked(!ShowAgainFlagValue);
      box->SetDefaultFont(FDefaultFont.get());
      box->SetUseSkinFont(UseSkinFont);
      box->SetSkinData(FCtrlSkinData);
      const int boxTop = form->GetClientHeight() - buttonHeight - 50;
      const String text = TableText("MSG_CAP_SHOWFLAG", SShowAgain);
      box->SetCaption(text);
      // The text is measured with the font the box will draw with: the skin's font when the box
      // found a skin record and UseSkinFont is set, otherwise the default font. The form widens to
      // the text width plus 60 when it is narrower than that.
      TFont* font = form->GetCanvas()->GetFont();
      if (box->GetSkinIndex() >= 0 && UseSkinFont) {
        font->SetName(box->GetFontName());
        font->SetHeight(box->GetFontHeight());
      } else {
        font->Assign(FDefaultFont.get());
      }
      const int w = form->GetCanvas()->TextWidth(text);
      if (form->GetClientWidth() < w + 60)
        form->SetClientWidth(w + 60);
      box->SetBounds(5, boxTop, w + 55, box->GetDefaultHeight());
      form->CheckBox = box;
    }

    // The skinned frame's minimum and maximum widths are applied last, to the outer width, after
    // all the client sizing above.
    const int maxW = form->DSF->GetEffectiveMaxWidth();
    if (maxW < form->GetWidth())
      form->SetWidth(maxW);
    else if (form->GetWidth() < form->DSF->GetEffectiveMinWidth())
      form->SetWidth(form->DSF->GetEffectiveMinWidth());

    // The default button is OK, else Yes, else Retry, and -1 makes no button the default. The
    // cancel fallback of bit 2 only takes effect when OK is in the set.
    const int defaultBit = (Buttons & skmbOK) ? 2 : (Buttons & skmbYes) ? 0 : (Buttons & skmbRetry) ? 5 : -1;
    const int cancelBit = (Buttons & skmbCancel) ? 3 : (Buttons & skmbNo) ? 1 : 2;
    // Centres the row: a client width of 270 and a row of 230 start it at 20, and each following
    // button sits 80 further right.
    int x = (form->GetClientWidth() - rowWidth) / 2;
    for (int bit = 0; bit <= 10; ++bit) {
      if (!(Buttons & (1u << bit)))
        continue;
      const TButtonKind& kind = ButtonKinds[bit];
      auto* button = new TskSkinButton(form);
      button->SetName(kind.Name);
      button->SetParent(form);
      button->SetCanFocused(true);
      button->SetCaption(ButtonText(bit));
      button->SetModalResult(kind.Result);
      button->SetDefault(bit == defaultBit);
      button->SetCancel(bit == cancelBit);
      button->SetDefaultHeight(buttonHeight);
      // Every button sits 10 pixels above the bottom of the client area.
      button->SetBounds(x, form->GetClientHeight() - buttonHeight - 10, ButtonWidth, buttonHeight);
      button->SetDefaultFont(FDefaultButtonFont.get());
      button->SetUseSkinFont(UseSkinFont);
      // Only Help gets a click handler; its result of 0 does not close the dialog.
      if (bit == 10)
        button->OnClick = [form](TObject* Sender) { form->HelpButtonClick(Sender); };
      button->SetSkinDataName(ButtonSkinDataName);
      button->SetSkinData(FCtrlSkinData);
      x += ButtonWidth + ButtonSpacing;
    }
    // Enter answers the default button even when another one has the focus first.
    for (int i = 0; i < form->GetControlCount(); ++i)
      if (auto* button = dynamic_cast<TskSkinButton*>(form->GetControl(i)); button && button->GetDefault())
        form->SetActiveControl(button);
  } catch (...) {
    delete form;
    throw;
  }
  if (OnDialogBuilt)
    OnDialogBuilt(form);
  return form;
}

int TskSkinMessage::Answer(const String& Msg, const String& ACaption, TskMsgDlgType DlgType, TskMsgDlgButtons Buttons,
                           int HelpCtx)
{
  // Programs that run without a user (and tests) answer every dialog through one handler.
  if (const TDialogHandler& handler = GetDialogHandler()) {
    // On the handler path no form is built and ShowAgainFlagValue is left unchanged. The type
    // passed to the handler is clamped the same way as for the caption.
    TDialogRequest request;
    request.Caption = ACaption;
    request.Text = Msg;
    request.DlgType = static_cast<TMsgDlgType>(std::min<int>(DlgType, skmtCustom));
    request.Buttons = Buttons;
    return handler(request);
  }
  return Run(CreateDialog(Msg, ACaption, DlgType, Buttons), HelpCtx);
}

int TskSkinMessage::Run(TskMessageForm* Form, int HelpCtx)
{
  Form->HelpContext = HelpCtx;
  // The result stays at mrCancel only if ShowModal throws, and in that case the exception is
  // rethrown anyway.
  int result = mrCancel;
  try {
    result = Form->ShowModal();
  } catch (...) {
    // The check box is read before the form is deleted, on both paths; the caller must not use
    // Form after Run returns.
    if (Form->CheckBox)
      ShowAgainFlagValue = !Form->CheckBox->GetChecked();
    delete Form;
    throw;
  }
  if (Form->CheckBox)
    ShowAgainFlagValue = !Form->CheckBox->GetChecked();
  delete Form;
  return result;
}

int TskSkinMessage::MessageDlg(const String& Msg, TskMsgDlgType DlgType, TskMsgDlgButtons Buttons, int HelpCtx)
{
  // A custom dialog takes the application's title as its caption; every other type takes its
  // caption from the string table or the built-in text.
  const String caption = DlgType == skmtCustom ? Application->GetTitle() : TypeCaption(DlgType);
  return Answer(Msg, caption, DlgType, Buttons, HelpCtx);
}

int TskSkinMessage::MessageDlgCaption(const String& Msg, const String& ACaption, TskMsgDlgType DlgType,
                                      TskMsgDlgButtons Buttons, int HelpCtx)
{
  // The caller's caption is used as given, whatever the dialog type.
  return Answer(Msg, ACaption, DlgType, Buttons, HelpCtx);
}
