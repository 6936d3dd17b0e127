// The skinned message box on the headless display: what each button set and dialog type builds,
// the answer by Enter, Escape, a click and the close command, its size for short and for huge
// messages, the show-again box, the texts of a string table, nested boxes and the dialog handler.
#include "platform/vcl/Dialogs.h"
#include "skin/controls/SkinButton.h"
#include "skin/controls/SkinCheckRadioBox.h"
#include "skin/controls/SkinStdLabels.h"
#include "skin/foundation/SkinStrings.h"
#include "skin/frame/SkinMessages.h"
#include "tests/skin/frame/SkinFrameTestSupport.h"

namespace {

// Posted to the built dialog; the wrapped WindowProc catches it and runs Act from inside the
// dialog's own modal loop, where the dialog already shows.
constexpr UINT ActMessage = WM_APP + 77;

// SetUp installs one OnDialogBuilt for every box: it records the built form and its control names
// and, when Act is set, hooks the form's WindowProc so that Act runs once the modal loop pumps the
// posted ActMessage.
class TSkinMessageTest : public TSkinFrameTest {
protected:
  void SetUp() override
  {
    TSkinFrameTest::SetUp();
    Box = new TskSkinMessage(Holder);
    Box->OnDialogBuilt = [this](TskMessageForm* Form) {
      Built = Form;
      // Cleared on each build, so after nested boxes Names holds the innermost dialog's controls.
      Names.clear();
      for (int i = 0; i < Form->GetControlCount(); ++i)
        Names.push_back(Form->GetControl(i)->GetName());
      // Without Act the dialog is left to run; a test that sets no Act must close it some other
      // way.
      if (!Act)
        return;
      // Once the dialog shows (and has the focus) the test's user acts on it.
      Form->HandleNeeded();
      TWndMethod old = Form->WindowProc;
      // Copied, so the lambda keeps the action this dialog was built with even if the test assigns
      // Act again, as the nested test does from inside Act.
      std::function<void(TskMessageForm*)> act = Act;
      Form->WindowProc = [old, act, Form](TMessage& M) {
        if (M.Msg == ActMessage) {
          act(Form);
          return;
        }
        // Every other message reaches the form's previous handler, so the dialog behaves as usual.
        old(M);
      };
      // Posted, not sent: the action runs only after MessageDlg has entered its modal loop, so
      // injected keys and clicks reach a dialog that is up.
      PostMessageA(Form->GetHandle(), ActMessage, 0, 0);
    };
  }

  // Down and up go through the display backend, so the key takes the normal focus path to the
  // dialog.
  void PressKey(unsigned Key)
  {
    Display()->InjectKey(Key, true);
    Display()->InjectKey(Key, false);
  }

  TskSkinButton* Button(TskMessageForm* Form, const String& Name)
  {
    // Null when the name is missing or names a component that is not a skin button.
    return dynamic_cast<TskSkinButton*>(Form->FindComponent(Name));
  }

  TskSkinMessage* Box = nullptr;
  // Stays null when no dialog was built, which the dialog handler test checks.
  TskMessageForm* Built = nullptr;
  std::vector<String> Names;
  std::function<void(TskMessageForm*)> Act;
};

} // namespace

TEST_F(TSkinMessageTest, ButtonSetsTypesAndKeys)
{
  struct TCase {
    const char* Name;
    bool WithCaption; // MessageDlgCaption("Quelvo") or MessageDlg
    TskMsgDlgType Type;
    TskMsgDlgButtons Buttons;
    const char* Caption;
    const char* Default;
    const char* Cancel;
    // The answer expected for Enter (the default button's) and for Escape (the cancel button's);
    // with OK alone, OK is both, so each key answers 1.
    int Enter, Escape;
  };
  const TCase cases[] = {
      {"yes + no, custom", true, skmtCustom, skmbYes | skmbNo, "Quelvo", "Yes", "No", 6, 7},
      {"OK alone", true, skmtCustom, skmbOK, "Quelvo", "OK", "OK", 1, 1},
      {"OK + cancel, warning", false, skmtWarning, skmbOK | skmbCancel, "Warning", "OK", "Cancel", 1, 2},
      {"retry + cancel, error", false, skmtError, skmbRetry | skmbCancel, "Error", "Retry", "Cancel", 4, 2},
      {"yes + no + cancel, confirmation", false, skmtConfirmation, skmbYes | skmbNo | skmbCancel, "Confirm", "Yes",
       "Cancel", 6, 2},
  };
  for (const TCase& c : cases) {
    for (unsigned key : {VK_RETURN, VK_ESCAPE}) {
      SCOPED_TRACE(String(c.Name) + (key == VK_RETURN ? " / Enter" : " / Escape"));
      // Declared inside the loop, so names from the Enter run can't leak into the Escape run.
      String caption, defaultName, cancelName;
      Act = [&](TskMessageForm* Form) {
        caption = Form->GetCaption();
        for (int i = 0; i < Form->GetControlCount(); ++i)
          if (auto* b = dynamic_cast<TskSkinButton*>(Form->GetControl(i))) {
            if (b->GetDefault())
              defaultName = b->GetName();
            if (b->GetCancel())
              cancelName = b->GetName();
          }
        PressKey(key);
      };
      // MessageDlg takes its caption from the type, hence "Warning", "Error" and "Confirm" in the
      // table.
      const int result = c.WithCaption ? Box->MessageDlgCaption("Convert now?", "Quelvo", c.Type, c.Buttons, 0)
                                       : Box->MessageDlg("Convert now?", c.Type, c.Buttons, 0);
      EXPECT_EQ(key == VK_RETURN ? c.Enter : c.Escape, result);
      EXPECT_EQ(c.Caption, caption);
      EXPECT_EQ(c.Default, defaultName);
      EXPECT_EQ(c.Cancel, cancelName);
    }
  }
}

// The flags are given as Help | Cancel | No | Yes, yet the buttons must stand Yes, No, Cancel,
// Help at 80-pixel steps: placement follows the bit order, not the order written.
TEST_F(TSkinMessageTest, ButtonsStandInBitOrderAndAClickAnswers)
{
  std::vector<int> lefts;
  Act = [&](TskMessageForm* Form) {
    for (const char* name : {"Yes", "No", "Cancel", "Help"})
      lefts.push_back(Button(Form, name)->GetLeft());
    // Help answers nothing and keeps the dialog open; No answers.
    Button(Form, "Help")->DoClick();
    EXPECT_EQ(mrNone, Form->GetModalResult());
    TskSkinButton* no = Button(Form, "No");
    TPoint p{no->GetWidth() / 2, no->GetHeight() / 2};
    // The injected press needs screen coordinates of the No button's centre.
    ClientToScreen(no->GetHandle(), &p);
    Display()->InjectButton(p.x, p.y, 1, true);
    Display()->InjectButton(p.x, p.y, 1, false);
  };
  EXPECT_EQ(7, Box->MessageDlgCaption("Remove the job?", "Quelvo", skmtCustom, skmbHelp | skmbCancel | skmbNo | skmbYes, 0));
  ASSERT_EQ(4u, lefts.size());
  for (std::size_t i = 1; i < lefts.size(); ++i)
    EXPECT_EQ(lefts[i - 1] + 80, lefts[i]);
}

// With no buttons there is no cancel button, so Escape changes nothing; only the close command
// ends the box, answering 2.
TEST_F(TSkinMessageTest, CloseCommandAnswersCancelAlsoWithoutButtons)
{
  int buttons = -1;
  int clientWidth = 0, labelRight = 0;
  Act = [&](TskMessageForm* Form) {
    buttons = 0;
    for (int i = 0; i < Form->GetControlCount(); ++i)
      buttons += dynamic_cast<TskSkinButton*>(Form->GetControl(i)) != nullptr;
    clientWidth = Form->GetClientWidth();
    labelRight = Form->MessageLabel->GetLeft() + Form->MessageLabel->GetWidth();
    PressKey(VK_ESCAPE); // no cancel button: nothing happens
    Application->ProcessMessages();
    EXPECT_EQ(mrNone, Form->GetModalResult());
    PostMessageA(Form->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(2, Box->MessageDlgCaption("Nothing to choose", "Quelvo", skmtInformation, 0, 0));
  EXPECT_EQ(0, buttons);
  // The client area keeps at least 40 pixels right of the label's right edge.
  EXPECT_GE(clientWidth, labelRight + 40);
}

TEST_F(TSkinMessageTest, LayoutOfAOneLineMessage)
{
  struct TCase {
    const char* Name;
    TskMsgDlgType Type;
    bool ShowAgain;
  };
  // The icon case uses a warning type; show-again adds the check box row.
  const TCase cases[] = {{"no icon", skmtCustom, false}, {"icon", skmtWarning, false}, {"show-again", skmtCustom, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Box->ShowAgainFlag = c.ShowAgain;
    // Reset on each case so the box's initial tick is checked from a known value.
    Box->ShowAgainFlagValue = false;
    int h = 0, clientHeight = 0, iconTop = 0, buttonTop = 0, boxTop = -1, clientWidth = 0, boxWidth = 0;
    bool ticked = false;
    // Replaces the fixture's handler for this test, so Act and Names are unused; the close command
    // is posted directly.
    Box->OnDialogBuilt = [&](TskMessageForm* Form) {
      h = Form->MessageLabel->GetHeight();
      clientHeight = Form->GetClientHeight();
      clientWidth = Form->GetClientWidth();
      iconTop = Form->FindComponent("Image") ? dynamic_cast<TControl*>(Form->FindComponent("Image"))->GetTop() : -1;
      buttonTop = Button(Form, "OK")->GetTop();
      if (Form->CheckBox) {
        boxTop = Form->CheckBox->GetTop();
        boxWidth = Form->CheckBox->GetWidth();
        ticked = Form->CheckBox->GetChecked();
        Form->CheckBox->SetChecked(false);
      }
      Form->HandleNeeded();
      PostMessageA(Form->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    EXPECT_EQ(2, Box->MessageDlg("Done.", c.Type, skmbOK, 0));
    // Height rule: 25 + label height + 50, plus 40 with the check box; for a 16-pixel label that
    // is 91, or 131 with show-again.
    EXPECT_EQ(25 + h + 50 + (c.ShowAgain ? 40 : 0), clientHeight);
    EXPECT_EQ(10, iconTop) << "a one-line label puts the icon at its lowest top";
    // The button sits 10 pixels above the bottom margin: with a client height of 91 its top is 91
    // - 25 - 10 = 56.
    EXPECT_EQ(clientHeight - 25 - 10, buttonTop);
    if (c.ShowAgain) {
      EXPECT_EQ(clientHeight - 25 - 50, boxTop);
      EXPECT_TRUE(ticked) << "ShowAgainFlagValue false ticks the box";
      EXPECT_TRUE(Box->ShowAgainFlagValue) << "an unticked box answers true";
      EXPECT_GE(clientWidth, boxWidth + 5);
    }
  }
}

TEST_F(TSkinMessageTest, HugeMessagesFitTheScreen)
{
  // One unbroken 10000-character line, 2000 short words and 600 lines each push the box past the
  // screen in a different direction.
  String longLine(10000, 'x');
  String words;
  for (int i = 0; i < 2000; ++i)
    words += "word" + std::to_string(i) + " ";
  String lines;
  for (int i = 0; i < 600; ++i)
    lines += "line " + std::to_string(i) + "\n";
  const TRect work = Screen->GetWorkAreaRect();
  for (const String& text : {longLine, words, lines}) {
    SCOPED_TRACE(text.substr(0, 20));
    TRect bounds{};
    TRect okRect{};
    Act = [&](TskMessageForm* Form) {
      bounds = Form->GetBoundsRect();
      okRect = Button(Form, "OK")->GetBoundsRect();
      PressKey(VK_RETURN);
    };
    EXPECT_EQ(1, Box->MessageDlgCaption(text, "Quelvo", skmtCustom, skmbOK, 0));
    EXPECT_GE(bounds.left, work.left);
    EXPECT_GE(bounds.top, work.top);
    EXPECT_LE(bounds.right, work.right);
    EXPECT_LE(bounds.bottom, work.bottom);
    // The OK button's top stays inside the form.
    EXPECT_GT(okRect.top, 0) << "the button row stays inside";
  }
}

TEST_F(TSkinMessageTest, NestedBoxesAnswerEachTheirOwn)
{
  int inner = -1;
  int depth = 0;
  // Act runs once per dialog; depth tells them apart. The outer dialog's action opens the inner
  // box, whose own action presses Enter (Yes, 6); only after it returns does Escape answer the
  // outer box with Cancel (2).
  Act = [&](TskMessageForm*) {
    if (++depth == 1) {
      inner = Box->MessageDlgCaption("Really?", "Quelvo", skmtCustom, skmbYes | skmbNo, 0);
      PressKey(VK_ESCAPE);
    } else {
      PressKey(VK_RETURN);
    }
  };
  EXPECT_EQ(2, Box->MessageDlgCaption("Stop all jobs?", "Quelvo", skmtCustom, skmbOK | skmbCancel, 0));
  EXPECT_EQ(6, inner);
}

TEST_F(TSkinMessageTest, TextsComeFromTheControlSkinsStringTable)
{
  // A control skin whose string table holds only the Yes button text and the Confirm caption.
  auto* skin = new TskSkinData(Holder);
  FillSkinData(skin, {}, "");
  auto* strings = new TskResourceStrData(Holder);
  strings->GetResStrings()->Clear();
  strings->GetResStrings()->Add("MSG_BTN_YES=Ja");
  strings->GetResStrings()->Add("MSG_CAP_CONFIRM=Frage");
  skin->SetResourceStrData(strings);
  Box->SetCtrlSkinData(skin);
  EXPECT_EQ("Ja", Box->ButtonText(0));
  // A table made for other windows: a key it lacks, or leaves empty, takes the built-in text.
  EXPECT_EQ("&No", Box->ButtonText(1)) << "a key the table lacks";
  // Added after earlier lookups: the table is read on each call, and an empty value falls back
  // like a missing key.
  strings->GetResStrings()->Add("MSG_BTN_OK=");
  EXPECT_EQ("OK", Box->ButtonText(2)) << "a key left empty";
  EXPECT_EQ("Warning", Box->TypeCaption(skmtWarning)) << "a caption key the table lacks";
  EXPECT_EQ("Frage", Box->TypeCaption(skmtConfirmation));
  // A custom box has no type caption, with or without a table.
  EXPECT_EQ("", Box->TypeCaption(skmtCustom));
  // Without a control skin every text is the built-in one.
  Box->SetCtrlSkinData(nullptr);
  EXPECT_EQ("&Yes", Box->ButtonText(0));
  EXPECT_EQ("N&oToAll", Box->ButtonText(8));
  EXPECT_EQ("Information", Box->TypeCaption(skmtInformation));
}

TEST_F(TSkinMessageTest, ButtonHeightComesFromAButtonRecordOnly)
{
  TskSkinData* controls = BuiltinSkinData(Holder, TBuiltinSkin::bsControls);
  // Without a control skin, or with a record that is missing or not a button record, the height
  // falls back to 25.
  EXPECT_EQ(25, Box->ButtonHeight()) << "no control skin";
  Box->SetCtrlSkinData(controls);
  const int index = controls->GetControlIndex("button");
  ASSERT_GE(index, 0);
  auto* record = dynamic_cast<TskDataSkinButtonControl*>(controls->ControlList[static_cast<std::size_t>(index)]);
  ASSERT_NE(nullptr, record);
  // With the controls skin, the height is that of the "button" record's skin rectangle.
  EXPECT_EQ(record->skinrect.bottom - record->skinrect.top, Box->ButtonHeight());
  Box->ButtonSkinDataName = "stdlabel";
  EXPECT_EQ(25, Box->ButtonHeight()) << "a record that is not a button record";
  Box->ButtonSkinDataName = "nosuchrecord";
  EXPECT_EQ(25, Box->ButtonHeight());
}

TEST_F(TSkinMessageTest, TheDialogHandlerAnswersWithoutADialog)
{
  std::vector<String> asked;
  // With a handler set, the box builds no dialog; the handler's mrNo comes back as 7.
  SetDialogHandler([&](TDialogRequest& R) {
    asked.push_back(R.Caption + "|" + R.Text + "|" + std::to_string(R.Buttons));
    return mrNo;
  });
  EXPECT_EQ(7, Box->MessageDlgCaption("Delete \"a\\b\"?\n-x", "Quelvo", skmtCustom, skmbYes | skmbNo, 0));
  EXPECT_EQ(nullptr, Built) << "no dialog was built";
  ASSERT_EQ(1u, asked.size());
  // The request carries the caption, the text unchanged and the raw button flags, here 3 for Yes |
  // No.
  EXPECT_EQ("Quelvo|Delete \"a\\b\"?\n-x|3", asked[0]);
}

TEST_F(TSkinMessageTest, TheBoxShowsOnlyTheCloseButtonInTheBuiltInSkin)
{
  // A dialog has no border icons: of the caption buttons only the close button stays (it answers
  // 2); the others are neither drawn nor clickable.
  Box->SetSkinData(FrameSkin());
  std::vector<String> shown;
  bool skinned = false;
  Act = [&](TskMessageForm* Form) {
    // The form counts as skinned only when it has skin objects.
    skinned = Form->DSF && !Form->DSF->Objects().empty();
    for (TskActiveSkinObject* o : Form->DSF->Objects())
      if (o->Visible && o->IDName.find("button") != String::npos)
        shown.push_back(o->IDName);
    PostMessageA(Form->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  };
  EXPECT_EQ(2, Box->MessageDlgCaption("Go on?", "Quelvo", skmtCustom, skmbYes | skmbNo, 0));
  EXPECT_TRUE(skinned);
  EXPECT_EQ(std::vector<String>{"closebutton"}, shown);
  // A framed form with its icons keeps them.
  TskSkinnedForm* frame = FramedForm(FrameSkin());
  frame->OwnerForm()->Show();
  Pump();
  int visible = 0;
  for (TskActiveSkinObject* o : frame->Objects())
    visible += o->Visible && o->IDName.find("button") != String::npos;
  EXPECT_GE(visible, 3);
}
