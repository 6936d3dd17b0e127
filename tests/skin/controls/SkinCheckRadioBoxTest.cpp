/*
 * Tests for the skinned check and radio box. They cover the OnClick events raised by setting
 * Checked or State, exclusive groups, the grayed cycle, keys, how each state is painted from a
 * record or by default, the framed look, fonts, creation defaults, the built-in skin and action
 * linking. The fixture builds a form and a skin from a synthetic picture plus two records that
 * share one key list. Box stacks each new box 30 pixels below the last and counts its OnClick
 * calls in Clicks, so every test reads events per box.
 */
#include <gtest/gtest.h>

#include "platform/vcl/Actions.h"

#include <functional>

#include "skin/controls/SkinCheckRadioBox.h"
#include "tests/skin/support/SkinTestSupport.h"

namespace {

// TColor keeps red in the low byte (0x00BBGGRR), so Red is 0x0000FF and Blue 0xFF0000; the masks
// at the grayed test rely on this layout.
constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, White = 0xFFFFFF, Grey = 0x808080;
constexpr TColor DarkGrey = 0x404040, Magenta = 0xFF00FF, Yellow = 0x00FFFF, Cyan = 0xFFFF00, Black = 0;

// Picture 0: 16 x 16 check cells on magenta (their transparent colour) with a 12 x 12 core:
// unchecked white, checked red, hot unchecked green, hot checked blue, disabled unchecked grey,
// disabled checked dark grey; below them the framed faces: normal yellow, active cyan.
std::vector<std::unique_ptr<TBitmap>> Pictures()
{
  // Cell i spans x 16*i to 16*i+16, with its core at (16*i+2, 2)-(16*i+14, 14). For example, the
  // checked cell 1 has its core at x 18..29. The check image keys in Keys name these same cells.
  std::vector<std::unique_ptr<TBitmap>> p;
  p.push_back(SolidPicture(120, 40, Magenta));
  const TColor cores[] = {White, Red, Green, Blue, Grey, DarkGrey};
  for (int i = 0; i < 6; ++i)
    FillArea(p[0].get(), Rect(16 * i + 2, 2, 16 * i + 14, 14), cores[i]);
  // The yellow and cyan bands match skinrect and activeskinrect in Keys, so the framed look shows
  // yellow normally and cyan when hot.
  FillArea(p[0].get(), Rect(0, 16, 60, 40), Yellow);
  FillArea(p[0].get(), Rect(60, 16, 120, 40), Cyan);
  return p;
}

// Each state picks its cell through its own key: uncheck cell 0, check 1, hot 2 and 3, disabled 4
// and 5. checkimagearea puts the 16-pixel cell 4 pixels down in the framed look. The only corner
// points are the two top ones, so the framed face can stretch only sideways. unenabledfontcolor is
// the decimal form of Grey.
const char* const Keys =
    "pictureindex=0\nskinrect=0,16,60,40\nactiveskinrect=60,16,120,40\nclientrect=0,0,60,24\n"
    "lefttoppoint=16,0\nrighttoppoint=50,0\ncheckimagearea=0,4,16,20\ntextarea=20,0,56,24\n"
    "uncheckimagerect=0,0,16,16\ncheckimagerect=16,0,32,16\nactiveuncheckimagerect=32,0,48,16\n"
    "activecheckimagerect=48,0,64,16\nunenableduncheckimagerect=64,0,80,16\nunenabledcheckimagerect=80,0,96,16\n"
    "framefontcolor=0\nunenabledfontcolor=8421504\n";

// Both records are of the checkradio kind and carry the same keys, so a check box and a radio box
// paint alike and differ only in behaviour.
String Records()
{
  return String("[SKINCONTROLS]\ncount=2\n0=checkbox:checkradio\n1=radiobox:checkradio\n[checkbox]\n") + Keys +
         "[radiobox]\n" + Keys;
}

class SkinCheckRadioBoxTest : public TSkinControlTest {
protected:
  void SetUp() override
  {
    TSkinControlTest::SetUp();
    Form = NewForm(100, 100, 400, 300);
    // The transparent parts of a box show this colour; the painting tests look for 0x336699.
    Form->SetColor(0x336699);
    Skin = NewSkin(Pictures(), Records());
  }
  // Clicks.size() counts the boxes made so far, so each box gets its own row. Clicks[b] is set
  // only after the bounds are used. Passing Skinned as false leaves the box without skin data, so
  // it draws its default marks.
  TskSkinCheckRadioBox* Box(bool Radio, int Group = 0, TWinControl* Parent = nullptr, bool Skinned = true)
  {
    auto* b = new TskSkinCheckRadioBox(Form);
    b->SetParent(Parent ? Parent : Form);
    b->SetBounds(10, 10 + 30 * static_cast<int>(Clicks.size()), 150, 25);
    b->SetRadio(Radio);
    b->SetSkinDataName(Radio ? "radiobox" : "checkbox");
    b->SetGroupIndex(Group);
    b->OnClick = [this, b](TObject*) { ++Clicks[b]; };
    Clicks[b] = 0;
    if (Skinned)
      b->SetSkinData(Skin);
    return b;
  }
  // A default 25-high box centres its 16-high cell at top 25/2 - 16/2 = 4, and the flat look puts
  // the cell 3 pixels in. So (11, 12) is pixel (8, 8) of the cell, inside the 12 x 12 core that
  // carries the state colour.
  TColor CheckPixel(TskSkinCheckRadioBox* B) { return BitmapPixel(Snapshot(B).get(), 11, 12); }
  void Click(TControl* C)
  {
    // Perform delivers the button messages straight to the control, so a click needs neither a
    // shown form nor a message loop.
    C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    C->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  }

  TForm* Form = nullptr;
  TskSkinData* Skin = nullptr;
  std::map<TskSkinCheckRadioBox*, int> Clicks;
};

TEST_F(SkinCheckRadioBoxTest, SettingCheckedFromCodeRaisesOnClickAsTheProgramExpects)
{
  struct Case {
    bool Radio, Start, Set;
    int Clicks;
  } const cases[] = {
      {false, false, true, 1}, {false, true, true, 1},   // a check box: every call, also without a change
      {false, true, false, 1}, {false, false, false, 1},
      {true, false, true, 1},  {true, true, true, 1},    // a radio box: every call that leaves it checked
      {true, true, false, 0},  {true, false, false, 0},
  };
  for (const Case& c : cases) {
    auto* b = Box(c.Radio);
    b->SetChecked(c.Start);
    // The counter is cleared after the starting state is set, so only the call under test is
    // counted.
    Clicks[b] = 0;
    b->SetChecked(c.Set);
    EXPECT_EQ(c.Set, b->GetChecked());
    EXPECT_EQ(c.Clicks, Clicks[b]) << c.Radio << c.Start << c.Set;
  }
}

TEST_F(SkinCheckRadioBoxTest, CheckingABoxUnchecksItsGroupUnderTheSameParent)
{
  // The panel is a second parent; a box in it shares group 1 with r1 and r2 but must stay checked.
  auto* panel = new TskSkinCustomControl(Form);
  panel->SetParent(Form);
  panel->SetBounds(200, 0, 190, 290);
  auto* r1 = Box(true, 1);
  auto* r2 = Box(true, 1);
  auto* r3 = Box(true, 2);
  auto* elsewhere = Box(true, 1, panel);
  r2->SetChecked(true);
  r3->SetChecked(true);
  elsewhere->SetChecked(true);
  // All counters are cleared so only the effects of r1's SetChecked are counted.
  for (auto& [box, n] : Clicks)
    n = 0;
  r1->SetChecked(true);
  EXPECT_TRUE(r1->GetChecked());
  EXPECT_FALSE(r2->GetChecked());
  EXPECT_EQ(0, Clicks[r2]) << "an unchecked radio box raises nothing";
  EXPECT_TRUE(r3->GetChecked()) << "another group";
  EXPECT_TRUE(elsewhere->GetChecked()) << "another parent";

  // Group index 5 makes check boxes exclusive too. Unlike a radio box, the check box that is
  // unchecked raises OnClick.
  auto* c1 = Box(false, 5);
  auto* c2 = Box(false, 5);
  c2->SetChecked(true);
  Clicks[c2] = 0;
  c1->SetChecked(true);
  EXPECT_FALSE(c2->GetChecked());
  EXPECT_EQ(1, Clicks[c2]) << "a check box of the group hears its unchecking";
}

TEST_F(SkinCheckRadioBoxTest, TheGrayedStateAndItsClickCycle)
{
  auto* b = Box(false);
  // Setting the grayed state counts as a click, and a grayed box does not report Checked.
  b->SetState(cbGrayed);
  EXPECT_EQ(1, Clicks[b]);
  EXPECT_FALSE(b->GetChecked());
  b->SetChecked(false);
  EXPECT_EQ(cbGrayed, b->GetState()) << "unchecking a grayed box leaves it grayed";

  b->SetState(cbUnchecked);
  b->SetAllowGrayed(true);
  // With AllowGrayed each click steps unchecked, grayed, checked, unchecked, and then grayed
  // again.
  const TCheckBoxState cycle[] = {cbGrayed, cbChecked, cbUnchecked, cbGrayed};
  for (TCheckBoxState expected : cycle) {
    Click(b);
    EXPECT_EQ(expected, b->GetState());
  }

  auto* radio = Box(true);
  radio->SetAllowGrayed(true);
  Click(radio);
  EXPECT_EQ(cbChecked, radio->GetState()) << "a radio box ignores AllowGrayed";
  Click(radio);
  EXPECT_TRUE(radio->GetChecked()) << "the user never unchecks a radio box";
}

TEST_F(SkinCheckRadioBoxTest, SpaceTogglesOnReleaseAndTheAcceleratorToggles)
{
  auto* b = Box(false);
  b->SetCaption("&Auto");
  b->SetCanFocused(true);
  // The form must be shown and the box focused so that injected keys reach it; ProcessMessages
  // delivers each key before the check that follows it.
  Form->Show();
  b->SetFocus();
  Application->ProcessMessages();
  Display()->InjectKey(VK_SPACE, true);
  Application->ProcessMessages();
  EXPECT_FALSE(b->GetChecked());
  Display()->InjectKey(VK_SPACE, false);
  Application->ProcessMessages();
  EXPECT_TRUE(b->GetChecked());
  // The caption "&Auto" makes 'a' its accelerator; CM_DIALOGCHAR sent to the form toggles the
  // checked box back off.
  Form->Perform(CM_DIALOGCHAR, 'a', 0);
  EXPECT_FALSE(b->GetChecked());
}

TEST_F(SkinCheckRadioBoxTest, TheFlatLookShowsTheRecordsCheckImageOfTheState)
{
  struct Case {
    const char* Name;
    std::function<void(TskSkinCheckRadioBox*)> Setup;
    TColor Expected;
  } const cases[] = {
      {"unchecked", [](TskSkinCheckRadioBox*) {}, White},
      {"checked", [](TskSkinCheckRadioBox* b) { b->SetChecked(true); }, Red},
      {"hot", [](TskSkinCheckRadioBox* b) { b->Perform(CM_MOUSEENTER, 0, 0); }, Green},
      {"hot checked",
       [](TskSkinCheckRadioBox* b) {
         b->SetChecked(true);
         b->Perform(CM_MOUSEENTER, 0, 0);
       },
       Blue},
      {"disabled", [](TskSkinCheckRadioBox* b) { b->SetEnabled(false); }, Grey},
      {"disabled checked",
       [](TskSkinCheckRadioBox* b) {
         b->SetChecked(true);
         b->SetEnabled(false);
       },
       DarkGrey},
  };
  // Each case makes a fresh box, so states don't carry over between cases.
  for (const Case& c : cases) {
    auto* b = Box(false);
    c.Setup(b);
    auto image = Snapshot(b);
    EXPECT_EQ(c.Expected, BitmapPixel(image.get(), 11, 12)) << c.Name;
    // (3, 4) is the cell's top-left pixel, which is magenta, the picture's transparent colour.
    // (140, 2) lies past the check on a flat box. Both must show the form's colour.
    EXPECT_EQ(0x336699u, BitmapPixel(image.get(), 3, 4)) << c.Name << ": the transparent corner shows the parent";
    EXPECT_EQ(0x336699u, BitmapPixel(image.get(), 140, 2)) << c.Name;
  }
}

TEST_F(SkinCheckRadioBoxTest, AGrayedBoxWithoutAGrayedImageShowsTheCheckImageBrightened)
{
  auto* b = Box(false);
  b->SetState(cbGrayed);
  // The records hold no grayed image, so the checked red core is drawn lighter. Each channel moves
  // halfway to 255: red stays 255, while green and blue go from 0 to about 128.
  const TColor got = CheckPixel(b);
  EXPECT_NEAR(255, got & 0xFF, 1);          // red stays full
  EXPECT_NEAR(128, (got >> 8) & 0xFF, 1);   // green and blue halfway to white
  EXPECT_NEAR(128, (got >> 16) & 0xFF, 1);
}

TEST_F(SkinCheckRadioBoxTest, WithoutARecordTheDefaultMarksAreDrawn)
{
  auto* b = Box(false, 0, nullptr, false);
  auto image = Snapshot(b);
  // The box has no skin data, so it draws its default mark, framed in clBtnShadow and in
  // DefaultActiveFrame once hot.
  EXPECT_EQ(ColorToRGB(clBtnShadow), BitmapPixel(image.get(), 3, 12 - 7 + 3));
  b->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(DefaultActiveFrame, BitmapPixel(Snapshot(b).get(), 3, 12 - 7 + 3));
  b->SetChecked(true);
  image = Snapshot(b);
  int dark = 0;
  // The region (4..15, 5..19) covers the default check mark; more than 5 black pixels there show a
  // mark was drawn.
  for (int y = 5; y < 20; ++y)
    for (int x = 4; x < 16; ++x)
      dark += BitmapPixel(image.get(), x, y) == Black;
  EXPECT_GT(dark, 5) << "a black check mark";
}

TEST_F(SkinCheckRadioBoxTest, TheFramedLookUsesTheWholePictureAndItsAreas)
{
  auto* b = Box(false);
  b->SetFlat(false);
  b->SetBounds(10, 10, 100, 30);
  // The record allows horizontal sizing only, so a requested height of 30 falls back to the skin
  // rectangle's 24, while the width of 100 is kept.
  EXPECT_EQ(24, b->GetHeight()) << "the record grows only sideways";
  b->GetSkinData();
  int w = b->GetWidth(), h = b->GetHeight();
  // GetSkinData loads the record before CalcSize places the areas. textarea's right edge, 56, lies
  // past the right top point at 50, so it moves by 100 - 60 = 40 to 96. Its left edge, 20, lies
  // between the points and stays.
  b->CalcSize(w, h);
  EXPECT_EQ(Rect(20, 0, 96, 24).right, b->GetTextRect().right);
  EXPECT_EQ(0, b->GetCheckPosition().left);
  EXPECT_EQ(4, b->GetCheckPosition().top);
  auto image = Snapshot(b);
  EXPECT_EQ(Yellow, BitmapPixel(image.get(), 90, 2));
  // The framed look places the cell at (0, 4), so (8, 12) is cell pixel (8, 8): the white core,
  // which turns green when hot.
  EXPECT_EQ(White, BitmapPixel(image.get(), 8, 12));
  b->Perform(CM_MOUSEENTER, 0, 0);
  image = Snapshot(b);
  EXPECT_EQ(Cyan, BitmapPixel(image.get(), 90, 2));
  EXPECT_EQ(Green, BitmapPixel(image.get(), 8, 12));
}

TEST_F(SkinCheckRadioBoxTest, AFlatBoxRepaintsWithTheBackgroundItMovesOver)
{
  auto* patch = new TDot(Form, clLime);
  patch->SetParent(Form);
  patch->SetBounds(200, 0, 200, 300);
  auto* b = Box(false);
  // An empty caption keeps text off the sampled pixels.
  b->SetCaption("");
  Form->Show();
  Pump();
  // The box spans form x 10..160 and y 10..35, so (100, 20) is inside it and shows the form
  // colour.
  EXPECT_EQ(0x336699u, Pixel(Form, 100, 20));
  b->SetLeft(210);
  Pump();
  // After the move the box spans x 210..360 over the lime patch, so its transparent parts must now
  // show lime.
  EXPECT_EQ(ColorToRGB(clLime), Pixel(Form, 300, 20));
}

TEST_F(SkinCheckRadioBoxTest, TheRecordsFontIsReadable)
{
  // The record is edited before the box is created, so the box reads the new font fields when the
  // skin is set.
  SkinRecord<TskDataSkinCheckRadioControl>(Skin, "checkbox")->fontname = "Tahoma";
  SkinRecord<TskDataSkinCheckRadioControl>(Skin, "checkbox")->fontheight = 17;
  auto* b = Box(false);
  EXPECT_NE(-1, b->GetSkinIndex());
  EXPECT_EQ("Tahoma", b->GetFontName());
  EXPECT_EQ(17, b->GetFontHeight());
  auto* plain = Box(false, 0, nullptr, false);
  // GetSkinData makes the lookup happen; with no skin data the index stays -1.
  plain->GetSkinData();
  EXPECT_EQ(-1, plain->GetSkinIndex());
}

TEST_F(SkinCheckRadioBoxTest, CreationDefaults)
{
  auto* b = new TskSkinCheckRadioBox(Form);
  EXPECT_EQ("checkbox", b->GetSkinDataName());
  EXPECT_EQ(150, b->GetWidth());
  EXPECT_EQ(25, b->GetHeight());
  EXPECT_TRUE(b->GetFlat());
  EXPECT_TRUE(b->GetCanFocused());
  EXPECT_FALSE(b->GetTabStop());
  EXPECT_EQ(cbUnchecked, b->GetState());
}

} // namespace

namespace {

// The program's controls skin: the flat box shows the check image cell of its state.
TEST_F(SkinCheckRadioBoxTest, TheProgramsSkinShowsItsCheckImages)
{
  // Holder is the fixture's owner for the built-in skin; both of its check records are read from
  // it.
  TskSkinData* skin = BuiltinSkinData(Holder, TBuiltinSkin::bsControls);
  for (const char* name : {"checkbox", "radiobox"}) {
    auto* record = SkinRecord<TskDataSkinCheckRadioControl>(skin, name);
    ASSERT_NE(nullptr, record);
    // The expected colour is read from the record's own picture at the cell that the case's state
    // should select.
    TBitmap* picture = skin->ActivePictures[static_cast<std::size_t>(record->pictureindex)];
    struct Case {
      bool Checked, Hot, Enabled;
      TRect Cell;
    } const cases[] = {{false, false, true, record->uncheckimagerect},
                       {true, false, true, record->checkimagerect},
                       {true, true, true, record->activecheckimagerect},
                       {true, false, false, record->unenabledcheckimagerect}};
    for (const Case& c : cases) {
      auto* b = new TskSkinCheckRadioBox(Form);
      b->SetParent(Form);
      b->SetSkinDataName(name);
      b->SetRadio(std::string(name) == "radiobox");
      b->SetSkinData(skin);
      b->SetChecked(c.Checked);
      b->SetEnabled(c.Enabled);
      if (c.Hot)
        b->Perform(CM_MOUSEENTER, 0, 0);
      auto image = Snapshot(b);
      // The box keeps its default height and centres the cell vertically; like CheckPixel, it
      // samples cell pixel (8, 8), 3 pixels in from the left.
      const int top = b->GetHeight() / 2 - RectHeight(record->checkimagerect) / 2;
      EXPECT_EQ(BitmapPixel(picture, c.Cell.left + 8, c.Cell.top + 8), BitmapPixel(image.get(), 3 + 8, top + 8))
          << name << " checked " << c.Checked << " hot " << c.Hot << " enabled " << c.Enabled;
      // Each box is deleted at the end of its case, so the next one starts alone on the form.
      delete b;
    }
  }
}

// A box takes its action's Checked, except while the defaults are checked (the action linked
// as the form loads) and the box is already checked.
TEST_F(SkinCheckRadioBoxTest, ABoxTakesItsActionsChecked)
{
  struct TCase {
    const char* Name;
    bool Loading;
    bool BoxChecked;
    bool ActionChecked;
    bool Expected;
  };
  const TCase cases[] = {
      {"linked, action checked", false, false, true, true},
      {"linked, action unchecked", false, true, false, false},
      {"loading, box unchecked", true, false, true, true},
      {"loading, box checked stays", true, true, false, true},
  };
  for (const bool radio : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (radio ? "radio, " : "check, ") << c.Name);
      // The action lives on the stack; the box linked to it is deleted inside the iteration,
      // before the action is destroyed.
      TAction action(nullptr);
      action.SetChecked(c.ActionChecked);
      auto* b = Box(radio);
      b->SetChecked(c.BoxChecked);
      // BeginLoad and EndLoad around SetAction reproduce linking while loading, when an already
      // checked box keeps its state against an unchecked action.
      if (c.Loading)
        action.BeginLoad();
      b->SetAction(&action);
      if (c.Loading)
        action.EndLoad();
      EXPECT_EQ(b->GetChecked(), c.Expected);
      delete b;
    }
  }
}

} // namespace
