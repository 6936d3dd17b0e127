// SkinForm called again on a form that grew: the controls added since are bound as one call on
// the whole form binds them, and the controls bound already are left as they are (not looked up
// and measured again).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/FormSkin.h"
#include "platform/vcl/ExtCtrls.h"
#include "skin/controls/GraphicSkinControl.h"
#include "skin/controls/SkinBevel.h"
#include "skin/controls/SkinButton.h"
#include "skin/controls/SkinCheckRadioBox.h"
#include "skin/controls/SkinGauge.h"
#include "skin/controls/SkinLabel.h"
#include "skin/controls/SkinPanel.h"
#include "skin/controls/SkinSpeedButton.h"
#include "skin/controls/SkinStdLabels.h"
#include "skin/foundation/SkinData.h"
#include "skin/input/SkinComboBox.h"
#include "skin/input/SkinMemo.h"
#include "skin/input/SkinPageControl.h"
#include "skin/input/SkinSpinEdit.h"
#include "tests/core/RunnerTestSupport.h"

namespace {

// Counts how often the control is told of its skin.
class TCountingPanel : public TskSkinPanel {
public:
  using TskSkinPanel::TskSkinPanel;
  void ChangeSkinData() override
  {
    ++Told;
    TskSkinPanel::ChangeSkinData();
  }
  int Told = 0;
};

class TCountingSpeedButton : public TskSkinSpeedButton {
public:
  using TskSkinSpeedButton::TskSkinSpeedButton;
  void ChangeSkinData() override
  {
    ++Told;
    TskSkinSpeedButton::ChangeSkinData();
  }
  int Told = 0;
};

// One control of every kind SkinForm binds (and a plain panel, a button and a check box that
// lose their tab stop before), placed one under the other from Top.
std::vector<TControl*> MakeEveryKind(TForm* Form, int Top)
{
  std::vector<TControl*> Made;
  auto Add = [&](TControl* C, const char* Caption) {
    C->SetParent(Form);
    C->SetBounds(8, Top + static_cast<int>(Made.size()) * 26, 160, 22);
    if (*Caption) C->SetText(Caption);
    Made.push_back(C);
  };
  Add(new TskSkinPanel(Form), "panel");
  auto* Button = new TskSkinButton(Form);
  Button->SetCanFocused(false);
  Add(Button, "button");
  auto* Group = new TskSkinButton(Form);
  Group->SetGroupIndex(1);
  Group->SetCanFocused(false);
  Add(Group, "group button");
  auto* Box = new TskSkinCheckRadioBox(Form);
  Box->SetCanFocused(false);
  Add(Box, "check box");
  auto* Speed = new TskSkinSpeedButton(Form);
  Speed->SetSkinDataName("button");
  Add(Speed, "speed button");
  Add(new TskSkinStdLabel(Form), "label with a longer text");
  Add(new TskSkinLinkLabel(Form), "link");
  Add(new TskSkinTextLabel(Form), "text");
  Add(new TskSkinLabel(Form), "skin label");
  Add(new TskSkinMemo(Form), "");
  Add(new TskSkinPageControl(Form), "");
  Add(new TskSkinBevel(Form), "");
  Add(new TskSkinGauge(Form), "");
  Add(new TskSkinComboBox(Form), "");
  Add(new TskSkinSpinEdit(Form), "");
  Add(new TPanel(Form), "plain");
  return Made;
}

TskSkinData* BoundTo(TControl* C)
{
  if (auto* X = dynamic_cast<TskSkinControl*>(C)) return X->GetSkinDataComponent();
  if (auto* X = dynamic_cast<TskGraphicSkinControl*>(C)) return X->GetSkinDataComponent();
  if (auto* X = dynamic_cast<TskSkinStdLabel*>(C)) return X->GetSkinDataComponent();
  if (auto* X = dynamic_cast<TskSkinLinkLabel*>(C)) return X->GetSkinDataComponent();
  if (auto* X = dynamic_cast<TskSkinTextLabel*>(C)) return X->GetSkinDataComponent();
  if (auto* X = dynamic_cast<TskSkinMemo*>(C)) return X->GetSkinDataComponent();
  if (auto* X = dynamic_cast<TskSkinPageControl*>(C)) return X->GetSkinDataComponent();
  if (auto* X = dynamic_cast<TskSkinBevel*>(C)) return X->GetSkinDataComponent();
  return nullptr;
}

// What SkinForm sets, as a line: the skin bound, place and size, colour, font and tab stop.
std::string Describe(TControl* C)
{
  std::ostringstream S;
  TskSkinData* Bound = BoundTo(C);
  S << C->GetText() << " skin=" << (Bound == ProgramSkinData() ? "program" : Bound ? "other" : "none") << " at "
    << C->GetLeft() - 8 << "," << C->GetWidth() << "x" << C->GetHeight() << " colour=" << C->GetColor();
  if (auto* B = dynamic_cast<TskSkinButton*>(C)) S << " focus=" << B->GetCanFocused();
  if (auto* B = dynamic_cast<TskSkinCheckRadioBox*>(C)) S << " focus=" << B->GetCanFocused();
  return S.str();
}

class TFormSkin : public ::testing::Test {
protected:
  void SetUp() override { runnertest::EnsureHeadlessDisplay(); }
  void TearDown() override
  {
    for (TForm* F : Forms) delete F;
  }
  TForm* NewForm()
  {
    Forms.push_back(new TForm(nullptr));
    Forms.back()->SetBounds(0, 0, 400, 900);
    return Forms.back();
  }
  std::vector<TForm*> Forms;
};

TEST_F(TFormSkin, ASecondCallBindsTheControlsAddedSinceAsOneCallOnTheWholeFormBindsThem)
{
  TForm* Twice = NewForm();
  const std::vector<TControl*> Early = MakeEveryKind(Twice, 0);
  SkinForm(Twice);
  const std::vector<TControl*> Late = MakeEveryKind(Twice, 440);
  SkinForm(Twice);

  TForm* Once = NewForm();
  const std::vector<TControl*> OnceEarly = MakeEveryKind(Once, 0);
  const std::vector<TControl*> OnceLate = MakeEveryKind(Once, 440);
  SkinForm(Once);

  ASSERT_EQ(Late.size(), OnceLate.size());
  for (size_t I = 0; I < Late.size(); ++I) {
    EXPECT_EQ(Describe(Early[I]), Describe(OnceEarly[I]));
    EXPECT_EQ(Describe(Late[I]), Describe(OnceLate[I]));
  }
  // Every kind but the plain panel holds the program's skin.
  for (size_t I = 0; I + 1 < Late.size(); ++I) EXPECT_EQ(BoundTo(Late[I]), ProgramSkinData()) << Describe(Late[I]);
  EXPECT_EQ(Late.back()->GetColor(), ProgramSkinData()->SkinColors->cbtnface) << "the plain panel takes the skin's face";
}

TEST_F(TFormSkin, ControlsThatHoldTheSkinAlreadyAreNotToldOfItAgain)
{
  TForm* Form = NewForm();
  auto* Panel = new TCountingPanel(Form);
  Panel->SetParent(Form);
  auto* Button = new TCountingSpeedButton(Form);
  Button->SetParent(Form);
  SkinForm(Form);
  EXPECT_EQ(Panel->Told, 1);
  EXPECT_EQ(Button->Told, 1);
  auto* LatePanel = new TCountingPanel(Form);
  LatePanel->SetParent(Form);
  auto* LateButton = new TCountingSpeedButton(Form);
  LateButton->SetParent(Form);
  SkinForm(Form);
  EXPECT_EQ(Panel->Told, 1);
  EXPECT_EQ(Button->Told, 1);
  EXPECT_EQ(LatePanel->Told, 1);
  EXPECT_EQ(LateButton->Told, 1);
  // A control bound to another skin is bound to the program's.
  TskSkinData Other(nullptr);
  Panel->SetSkinData(&Other);
  const int Before = Panel->Told;
  SkinForm(Form);
  EXPECT_EQ(Panel->GetSkinDataComponent(), ProgramSkinData());
  EXPECT_GT(Panel->Told, Before);
}

}  // namespace
