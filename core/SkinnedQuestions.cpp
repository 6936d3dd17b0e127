// The main window's skinned message box for the program's questions.
#include "core/SkinnedQuestions.h"

#include "platform/vcl/Forms.h"
#include "skin/frame/SkinMessages.h"
#include "skin/frame/SkinnedForm.h"

int AskSkinned(const String& Caption, const String& Text, bool YesNo)
{
  const TskMsgDlgButtons Buttons = YesNo ? (skmbYes | skmbNo) : skmbOK;
  TForm* main = Application->GetMainForm();
  // The main window's own box, skinned and with its fonts, when the window holds one.
  if (auto* own = main ? dynamic_cast<TskSkinMessage*>(main->FindComponent("skSkinMessage1")) : nullptr)
    return own->MessageDlgCaption(Text, Caption, skmtCustom, Buttons, 0);
  TskSkinMessage box(nullptr);
  if (main)
    if (TskSkinnedForm* frame = GetSkinnedForm(main)) {
      box.SetSkinData(frame->GetSkinData());
      box.SetCtrlSkinData(frame->GetMenusSkinData() ? frame->GetMenusSkinData() : frame->GetSkinData());
    }
  TFont font;
  font.SetName("Arial");
  font.SetHeight(14);
  font.SetStyle(fsBold);
  box.SetDefaultFont(&font);
  return box.MessageDlgCaption(Text, Caption, skmtCustom, Buttons, 0);
}

bool AskYesSkinned(const String& Text) { return AskSkinned(Application->GetTitle(), Text, true) == mrYes; }

void ShowSkinned(const String& Text) { AskSkinned(Application->GetTitle(), Text, false); }
