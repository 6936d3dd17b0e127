/*
 * Checks the main form's controls as they are created: that named components have the expected
 * class and visibility, the start values of a few of them, the text each shows, the radio-button
 * groups, and the free-space panel. The tests run on the shared main-form fixture. The history
 * window is made and deleted inside the tests that use it.
 */
#include <gtest/gtest.h>

#include <string>

#include "MainFormTestSupport.h"
#include "core/qv_functions.h"

namespace {

using mainformtest::TMainFormTest;

class MainFormControls : public TMainFormTest {};

// SCOPED_TRACE tags every failure with the name. Each ASSERT leaves only this helper, so the
// following ExpectNamed calls still run.
template <class T>
void ExpectNamed(TComponent* Owner, const char* Name, bool Visible)
{
  SCOPED_TRACE(Name);
  TComponent* C = Owner->FindComponent(Name);
  ASSERT_NE(C, nullptr);
  auto* Control = dynamic_cast<T*>(C);
  ASSERT_NE(Control, nullptr) << "wrong class";
  EXPECT_EQ(Control->GetVisible(), Visible);
}

TEST_F(MainFormControls, NamesClassesAndVisibility)
{
  ExpectNamed<TXcStringGrid>(Form, "tempgrid", false);
  ExpectNamed<TXcPlaylist>(Form, "playlist", false);
  ExpectNamed<TXcEdit>(Form, "Edit1", false);
  ExpectNamed<TskSkinMemo>(Form, "log", false);
  ExpectNamed<TskSkinStdLabel>(Form, "status", true);
  ExpectNamed<TskSkinGauge>(Form, "progressbar1", true);
  ExpectNamed<TskSkinStatusPanel>(Form, "spaceleft", true);
  ExpectNamed<TskSkinListBox>(Form, "devicelist", true);
  ExpectNamed<TskSkinListBox>(Form, "skSkinListBox1", false);
  ExpectNamed<TXcPanel>(Form, "cbuttons", false);
  ExpectNamed<TskSkinButton>(Form, "b1", true);
  ExpectNamed<TskSkinSpeedButton>(Form, "skip2", false);
  ExpectNamed<TskSkinComboBox>(Form, "profilebox", true);
  ExpectNamed<TskSkinComboBox>(Form, "combobox7", true);
  ExpectNamed<TskSkinSpinEdit>(Form, "skSkinSpinEdit6", false);
  EXPECT_EQ(Form->progressbar1->GetMinValue(), 0);
  EXPECT_EQ(Form->progressbar1->GetMaxValue(), 100);
  // Two start values are checked here: the language box starts at index 24, and the frame-rate box
  // shows its last item.
  EXPECT_EQ(Form->combobox4->GetItemIndex(), 24);
  EXPECT_EQ(Form->prioritybox1->GetText(), "Conversion Priority : NORMAL");
  EXPECT_EQ(Form->fpstext->GetText(), "60000/1001");
  // The history window is a separate form. It is created with no owner and deleted here by hand.
  auto* History = new TForm3(nullptr);
  ExpectNamed<TskSkinListBox>(History, "track", true);
  delete History;
}

// A control placed on the forms shows no caption of its own: its text is its caption when it is
// given one and empty otherwise, never its name, for every kind of control placed there.
TEST_F(MainFormControls, ControlsShowTheirCaptionsNeverTheirNames)
{
  const struct {
    const char* Name;
    const char* Text;
  } Cases[] = {{"Panel6", ""},       {"p1", ""},
               {"cbuttons", ""},     {"history", ""},
               {"status", ""},       {"skSkinLabel2", ""},
               {"skSkinStdLabel16", "30"},
               {"xcedit2", ""},      {"Edit1", ""},
               {"log", ""},          {"tcpmp", ""},
               {"b1", "Go"},         {"skip2", "Skip"},
               {"skSkinSpeedButton8", "Global settings"},
               {"finuse", "Ignore file-in-use check"},
               {"checkbox8", "Always use subtitles when available"},
               {"radiobutton1", "No cropping"},
               {"skSkinCheckRadioBox9", "Screenrating:"},
               {"spaceleft", ""},    {"devicelist", ""},
               {"progressbar1", ""}, {"frps", ""},
               {"brand", ""},        {"pass", "1 Pass"}};
  // A name missing from the form ends the test at the ASSERT.
  for (const auto& Case : Cases) {
    auto* C = dynamic_cast<TControl*>(Form->FindComponent(Case.Name));
    ASSERT_NE(C, nullptr) << Case.Name;
    EXPECT_EQ(C->GetText(), Case.Text) << Case.Name;
  }
  auto* History = new TForm3(nullptr);
  EXPECT_EQ(History->track->GetText(), "");
  delete History;
}

TEST_F(MainFormControls, RadioGroupsKeepOneTicked)
{
  // Ticking radiobutton12 leaves radiobutton6 ticked in place of radiobutton1. Ticking checkbox8
  // then clears radiobutton6 but not radiobutton12.
  Form->radiobutton1->SetChecked(true);
  Form->radiobutton12->SetChecked(true);
  EXPECT_FALSE(Form->radiobutton1->GetChecked());
  EXPECT_TRUE(Form->radiobutton6->GetChecked());
  Form->checkbox8->SetChecked(true);
  EXPECT_FALSE(Form->radiobutton6->GetChecked());
  EXPECT_TRUE(Form->radiobutton12->GetChecked());  // another group
}

TEST_F(MainFormControls, FreeSpaceTextGoesToItsPanel)
{
  // Only that some text reaches the panel is checked, because the free space on "/" varies from
  // machine to machine.
  ShowDriveFreeSpace("/");
  EXPECT_FALSE(Form->spaceleft->GetCaption().empty());
}

}  // namespace
