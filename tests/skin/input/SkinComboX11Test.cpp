// Typing into the skinned combo boxes on a real X server (Xvfb) through the X11 backend, the keys
// played with XTest: completion in edit style, stepping and opening the list in fixed style.
#include <gtest/gtest.h>

#include "skin/input/SkinComboBox.h"
#include "tests/skin/support/SkinTestSupport.h"
#include "tests/support/X11Fixture.h"

namespace {

constexpr const char* ServerVariable = "QV_SKIN_COMBO_X11";

// XTest keys reach the combos through the X server as real key events, so each check waits with
// PumpDisplayUntil rather than reading at once.
void TypeIntoCombos(TDisplayBackend* Display, TXTestInput& keys)
{
  ASSERT_TRUE(keys.Ok());

  auto* holder = new TComponent(nullptr);
  TskSkinData* skin = BuiltinSkinData(holder, TBuiltinSkin::bsControls);
  auto* form = new TForm(nullptr);
  form->SetBorderStyle(bsNone);
  form->SetBounds(40, 40, 300, 120);
  auto* edit = new TskSkinComboBox(form);
  edit->SetParent(form);
  edit->SetBounds(10, 10, 200, 20);
  edit->SetSkinData(skin);
  edit->GetItems()->Add("Mono");
  edit->GetItems()->Add("Stereo");
  edit->SetStyle(spcbEditStyle);
  auto* fixed = new TskSkinComboBox(form);
  fixed->SetParent(form);
  fixed->SetBounds(10, 50, 200, 20);
  fixed->SetSkinData(skin);
  for (const char* s : {"Apple", "Nokia", "Sony"})
    fixed->GetItems()->Add(s);
  fixed->SetItemIndex(0);
  form->Show();
  edit->GetEdit()->SetFocus();
  // The keys go to the focused window, so typing waits until the inner edit has the focus.
  ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return edit->GetEdit()->Focused(); }));

  // Shift+s types "S", which completes to "Stereo".
  keys.Key("s", TXTestInput::Shift);
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return edit->GetText() == "Stereo"; })) << edit->GetText();
  EXPECT_EQ(edit->GetItemIndex(), 1);
  // "t" replaces the selected tail and makes "St"; Backspace then leaves "S".
  keys.Key("t");  // replaces the completed tail
  keys.Key("BackSpace");
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return edit->GetEdit()->GetText() == "S"; })) << edit->GetEdit()->GetText();

  fixed->SetFocus();
  ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return fixed->Focused(); }));
  // Down steps from "Apple" to "Nokia"; "s" then jumps by type-ahead to "Sony".
  keys.Key("Down");
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return fixed->GetItemIndex() == 1; })) << fixed->GetItemIndex();
  keys.Key("s");
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return fixed->GetText() == "Sony"; })) << fixed->GetText();
  fixed->DropDown();
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return fixed->GetListBox()->GetVisible(); }));
  keys.Key("Escape");
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return !fixed->GetListBox()->GetVisible(); }));

  // Deleting the form frees both combos it owns; the holder and the skin data in it go afterwards.
  delete form;
  delete holder;
  Application->ProcessMessages();
}

class SkinComboX11 : public TX11Fixture {};

TEST_F(SkinComboX11, KeysTypedOnTheXServerCompleteAndStepTheCombos)
{
  // The body runs in the child process against its own display, with keys from the fixture's
  // XTest.
  RunOnServer(ServerVariable, [&](const char*, TDisplayBackend* Display) { TypeIntoCombos(Display, XTest()); });
}

} // namespace
