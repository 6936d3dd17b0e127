#include "app/FormSkin.h"

#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "platform/os/Process.h"
#include "platform/vcl/ExtCtrls.h"
#include "skin/controls/GraphicSkinControl.h"
#include "skin/controls/SkinBevel.h"
#include "skin/controls/SkinButton.h"
#include "skin/controls/SkinCheckRadioBox.h"
#include "skin/controls/SkinControl.h"
#include "skin/controls/SkinStdLabels.h"
#include "skin/foundation/SkinData.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/input/SkinMemo.h"
#include "skin/input/SkinPageControl.h"

TBuiltinSkin ChosenSkin()
{
  return EnvironmentValue("QV_SKIN") == "frame" ? TBuiltinSkin::bsFrame : TBuiltinSkin::bsControls;
}

TskSkinData* ProgramSkinData()
{
  static TComponent* Holder = nullptr;
  static TskSkinData* Data = nullptr;
  if (!Data) {
    Holder = new TComponent(nullptr);
    auto* Stored = new TskCompressedStoredSkin(Holder);
    LoadBuiltinSkin(Stored, ChosenSkin());
    Data = new TskSkinData(Holder);
    Data->SetCompressedStoredSkin(Stored);
  }
  return Data;
}

namespace {

// Which setter (if any) binds a component to the skin, and whether it joins the tab order.
// Both follow from the component's class alone.
enum class TSkinBinding { None, Control, Graphic, StdLabel, LinkLabel, TextLabel, Memo, PageControl, Bevel, Panel };
enum class TTabStop { None, Button, CheckBox };

struct TSkinKind {
  TSkinBinding Binding = TSkinBinding::None;
  TTabStop TabStop = TTabStop::None;
};

TSkinKind ClassifySkin(TComponent* C)
{
  TSkinKind Kind;
  if (dynamic_cast<TskSkinControl*>(C)) Kind.Binding = TSkinBinding::Control;
  else if (dynamic_cast<TskGraphicSkinControl*>(C)) Kind.Binding = TSkinBinding::Graphic;
  else if (dynamic_cast<TskSkinStdLabel*>(C)) Kind.Binding = TSkinBinding::StdLabel;
  else if (dynamic_cast<TskSkinLinkLabel*>(C)) Kind.Binding = TSkinBinding::LinkLabel;
  else if (dynamic_cast<TskSkinTextLabel*>(C)) Kind.Binding = TSkinBinding::TextLabel;
  else if (dynamic_cast<TskSkinMemo*>(C)) Kind.Binding = TSkinBinding::Memo;
  else if (dynamic_cast<TskSkinPageControl*>(C)) Kind.Binding = TSkinBinding::PageControl;
  else if (dynamic_cast<TskSkinBevel*>(C)) Kind.Binding = TSkinBinding::Bevel;
  else if (dynamic_cast<TCustomPanel*>(C)) Kind.Binding = TSkinBinding::Panel;
  if (dynamic_cast<TskSkinButton*>(C)) Kind.TabStop = TTabStop::Button;
  else if (dynamic_cast<TskSkinCheckRadioBox*>(C)) Kind.TabStop = TTabStop::CheckBox;
  return Kind;
}

// A window holds a thousand components of a few dozen classes: each class is sorted out once,
// not by a row of failing casts per component.
TSkinKind SkinKindOf(TComponent* C)
{
  static std::unordered_map<std::type_index, TSkinKind> Kinds;
  const auto [Found, Added] = Kinds.try_emplace(std::type_index(typeid(*C)));
  if (Added) Found->second = ClassifySkin(C);
  return Found->second;
}

// The component as the class its kind was found for. The kind came from dynamic casts of a
// component of the same class (SkinKindOf), so the cast cannot fail here and is not checked again.
template <class T>
T* As(TComponent* C)
{
  return static_cast<T*>(C);
}

// The skinned control classes that take a skin data component, each by its own setter.
void BindSkin(TComponent* C, TSkinBinding Binding, TskSkinData* Data)
{
  switch (Binding) {
    case TSkinBinding::None: break;
    case TSkinBinding::Control: As<TskSkinControl>(C)->SetSkinData(Data); break;
    case TSkinBinding::Graphic: As<TskGraphicSkinControl>(C)->SetSkinData(Data); break;
    case TSkinBinding::StdLabel: As<TskSkinStdLabel>(C)->SetSkinData(Data); break;
    case TSkinBinding::LinkLabel: As<TskSkinLinkLabel>(C)->SetSkinData(Data); break;
    case TSkinBinding::TextLabel: As<TskSkinTextLabel>(C)->SetSkinData(Data); break;
    case TSkinBinding::Memo: As<TskSkinMemo>(C)->SetSkinData(Data); break;
    case TSkinBinding::PageControl: As<TskSkinPageControl>(C)->SetSkinData(Data); break;
    case TSkinBinding::Bevel: As<TskSkinBevel>(C)->SetSkinData(Data); break;
    case TSkinBinding::Panel: {
      // A plain panel among them (the run buttons' panel) has no skin record: while it keeps the
      // system's face colour it takes the skin's, so that it reads as part of the skinned window.
      // Panels given a colour of their own (a video area) keep it.
      auto* P = As<TCustomPanel>(C);
      if (P->GetColor() == clBtnFace) P->SetColor(Data->SkinColors->cbtnface);
      break;
    }
  }
}

// The skin data a component of that binding holds now (null for none and for plain panels, which
// hold none).
TskSkinData* BoundSkin(TComponent* C, TSkinBinding Binding)
{
  switch (Binding) {
    case TSkinBinding::Control: return As<TskSkinControl>(C)->GetSkinDataComponent();
    case TSkinBinding::Graphic: return As<TskGraphicSkinControl>(C)->GetSkinDataComponent();
    case TSkinBinding::StdLabel: return As<TskSkinStdLabel>(C)->GetSkinDataComponent();
    case TSkinBinding::LinkLabel: return As<TskSkinLinkLabel>(C)->GetSkinDataComponent();
    case TSkinBinding::TextLabel: return As<TskSkinTextLabel>(C)->GetSkinDataComponent();
    case TSkinBinding::Memo: return As<TskSkinMemo>(C)->GetSkinDataComponent();
    case TSkinBinding::PageControl: return As<TskSkinPageControl>(C)->GetSkinDataComponent();
    case TSkinBinding::Bevel: return As<TskSkinBevel>(C)->GetSkinDataComponent();
    case TSkinBinding::None:
    case TSkinBinding::Panel: break;
  }
  return nullptr;
}

// The program's push buttons and check boxes are tab stops, so that the keyboard reaches them
// (Tab, then Space or Enter). Latching group buttons stay out of the tab order.
void MakeTabStop(TComponent* C, TTabStop TabStop)
{
  if (TabStop == TTabStop::Button) {
    auto* B = As<TskSkinButton>(C);
    if (B->GetGroupIndex() == 0) B->SetCanFocused(true);
  } else if (TabStop == TTabStop::CheckBox) {
    As<TskSkinCheckRadioBox>(C)->SetCanFocused(true);
  }
}

}  // namespace

void BeginMaking(TControl* C)
{
  auto* Label = dynamic_cast<TskSkinStdLabel*>(C);
  if (!Label) return;
  Label->BeginLoad();
  Label->SetSkinData(ProgramSkinData());
}

void EndMaking(TControl* C)
{
  if (dynamic_cast<TskSkinStdLabel*>(C)) C->EndLoad();
}

void SkinForm(TForm* Form)
{
  TskSkinData* Data = ProgramSkinData();
  for (int I = 0; I < Form->GetComponentCount(); ++I) {
    TComponent* C = Form->GetComponent(I);
    const TSkinKind Kind = SkinKindOf(C);
    // A component that holds this skin already (a label bound while it was made, every control
    // of a window skinned once before its last parts were added) keeps it: binding it again
    // would only look its record up and measure it once more.
    if (BoundSkin(C, Kind.Binding) != Data) BindSkin(C, Kind.Binding, Data);
    MakeTabStop(C, Kind.TabStop);
  }
  // The window's frame, caption and buttons come from the same skin.
  TskSkinnedForm* Frame = GetSkinnedForm(Form);
  if (!Frame) Frame = new TskSkinnedForm(Form);
  Frame->SetSkinData(Data);
  Form->Invalidate();
}
