/*
 * Tests a skinned push button against a skin built in memory, whose state cells are solid colours,
 * so a pixel read from a drawn button tells which cell is shown. SetUp gives each test a fresh
 * form and skin. Button() makes a button on that form, attaches the skin and counts its clicks in
 * a map keyed by button. Input reaches a button either directly through Perform or through the
 * display's injected events, which need a pump before they are handled. Advance moves the test
 * clock and pumps, so timers for repeats, morphing and frame animation fire in known steps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/vcl/Actions.h"
#include "platform/vcl/EditCtrls.h"
#include "platform/vcl/ImgList.h"
#include "skin/controls/SkinButton.h"
#include "skin/controls/SkinSpeedButton.h"
#include "tests/skin/support/SkinTestSupport.h"

namespace {

// TColor keeps red in the low byte, so 0x0000FF is red and 0xFF0000 is blue, and Grey's 0x808080
// is the 8421504 in the caption-colour cases.
constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, Grey = 0x808080, Yellow = 0x00FFFF;
// The three frame colours differ from every state cell, so a sampled pixel tells which animation
// frame is on screen.
constexpr TColor Frame1 = 0x000080, Frame2 = 0x008000, Frame3 = 0x800000, White = 0xFFFFFF, Black = 0;

// Picture 0: the state cells normal (0,0)-(40,20) red, active green, down blue, disabled grey,
// focused yellow side by side; below them a strip of three 40 x 20 animation frames. Pictures 1
// and 2: a glow picture and its mask.
std::vector<std::unique_ptr<TBitmap>> Pictures()
{
  std::vector<std::unique_ptr<TBitmap>> p;
  p.push_back(SolidPicture(200, 40, Black));
  // Cell i spans x from 40*i to 40*i+40 on the top row; for example i = 2 gives 80..120, the blue
  // cell that downskinrect names.
  const TColor cells[] = {Red, Green, Blue, Grey, Yellow};
  for (int i = 0; i < 5; ++i)
    FillArea(p[0].get(), Rect(40 * i, 0, 40 * i + 40, 20), cells[i]);
  const TColor frames[] = {Frame1, Frame2, Frame3};
  for (int i = 0; i < 3; ++i)
    FillArea(p[0].get(), Rect(40 * i, 20, 40 * i + 40, 40), frames[i]);
  // A 60 x 40 white glow picture and a black mask of the same size, referenced by index 1 and 2 in
  // the glow records.
  p.push_back(SolidPicture(60, 40, White));
  p.push_back(SolidPicture(60, 40, Black));
  return p;
}

// Shared state lines for most records. 255 is 0x0000FF, red, and 16711680 is 0xFF0000, blue, so
// the active and down captions differ from the black normal one.
const char* const States =
    "pictureindex=0\nskinrect=0,0,40,20\nclientrect=2,2,38,18\nactiveskinrect=40,0,80,20\n"
    "downskinrect=80,0,120,20\nfontcolor=0\nactivefontcolor=255\ndownfontcolor=16711680\ndisabledfontcolor=0\n";

String Records()
{
  // count=7 matches the seven numbered entries 0..6; each entry maps a section name to the button
  // kind.
  String s = "[SKINCONTROLS]\ncount=7\n0=button:button\n1=plain:button\n2=morph:button\n3=anim:button\n"
             "4=glow:button\n5=glownomask:button\n6=wide:button\n";
  // Only this record has disabled and focused cells; morph, anim and glow lack them, and plain
  // lacks every cell but the normal one.
  s += String("[button]\n") + States + "disabledskinrect=120,0,160,20\nfocusedskinrect=160,0,200,20\n";
  s += "[plain]\npictureindex=0\nskinrect=0,0,40,20\nclientrect=2,2,38,18\nfontcolor=0\ndisabledfontcolor=0\n";
  s += String("[morph]\n") + States + "morphing=1\nmorphkind=mkdefault\n";
  // The animation strip is the bottom row, 0,20 to 120,40, three 40-wide frames shown 30 clock
  // units apart, matching the Advance(30) steps below.
  s += String("[anim]\n") + States + "animateskinrect=0,20,120,40\nframecount=3\nanimateinterval=30\n";
  s += String("[glow]\n") + States + "glowlayerpictureindex=1\nglowlayermaskpictureindex=2\n";
  s += String("[glownomask]\n") + States + "glowlayerpictureindex=1\n";
  // Corner points four pixels in from each edge mark the parts kept at their size when the record
  // is stretched wider.
  s += "[wide]\npictureindex=0\nskinrect=0,0,40,20\nlefttoppoint=4,4\nrighttoppoint=36,4\nleftbottompoint=4,16\n"
       "rightbottompoint=36,16\nclientrect=4,4,36,16\nactiveskinrect=40,0,80,20\n";
  return s;
}

class SkinButtonTest : public TSkinControlTest {
protected:
  void SetUp() override
  {
    // The base setup runs first so the form and skin are built on the prepared display and clock.
    TSkinControlTest::SetUp();
    Form = NewForm(100, 100, 400, 300);
    Skin = NewSkin(Pictures(), Records());
  }
  // Defaults give a 75 x 25 button at 10,10 using the "button" record. A null Record leaves the
  // skin off, and a name with no section, such as "none", attaches the skin but finds no record.
  TskSkinButton* Button(const char* Record = "button", int X = 10, int Y = 10)
  {
    auto* b = new TskSkinButton(Form);
    b->SetParent(Form);
    b->SetBounds(X, Y, 75, 25);
    b->SetSkinDataName(Record);
    // The handler also checks that the sender is the button itself, which matters once several
    // buttons share the map.
    b->OnClick = [this, b](TObject* Sender) {
      EXPECT_EQ(b, Sender);
      ++Clicks[b];
    };
    if (Record)
      b->SetSkinData(Skin);
    return b;
  }
  // Samples the pixel at width-3, 3, near the top right rather than the true centre; for a 75-wide
  // button that is 72,3.
  TColor Centre(TskSkinButton* B) { return BitmapPixel(Snapshot(B).get(), B->GetWidth() - 3, 3); }
  // Perform calls the handler at once, with the point 5,5 in client coordinates, so no pump is
  // needed after a press or release.
  void Press(TControl* C) { C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }
  void Release(TControl* C) { C->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5)); }
  // The pointer left the button while it was held, and the release comes past its right side.
  void ReleaseOutside(TControl* C)
  {
    // The leave comes first so the button no longer counts the pointer as inside when the release,
    // 20 pixels past its right edge, arrives.
    C->Perform(CM_MOUSELEAVE, 0, 0);
    C->Perform(WM_LBUTTONUP, 0, MAKELPARAM(C->GetWidth() + 20, 5));
  }
  void Key(unsigned VK)
  {
    Display()->InjectKey(VK, true);
    Display()->InjectKey(VK, false);
    // Both injected key events are queued, so they are handled here before the caller checks the
    // result.
    Application->ProcessMessages();
  }
  void Advance(DWORD Ms)
  {
    // Clock time alone fires nothing; the pump lets any timer that has come due run.
    Clock->Advance(Ms);
    Pump();
  }

  TForm* Form = nullptr;
  TskSkinData* Skin = nullptr;
  // operator[] inserts a zero for a button not yet clicked, so checks on unclicked buttons read 0.
  std::map<TskSkinButton*, int> Clicks;
};

TEST_F(SkinButtonTest, EachStateShowsItsPictureOfTheRecord)
{
  struct Case {
    const char* Name;
    const char* Record;
    std::function<void(TskSkinButton*)> Setup;
    TColor Expected;
  } const cases[] = {
      {"normal", "button", [](TskSkinButton*) {}, Red},
      {"hot", "button", [](TskSkinButton* b) { b->Perform(CM_MOUSEENTER, 0, 0); }, Green},
      {"hot, left again", "button",
       [](TskSkinButton* b) {
         b->Perform(CM_MOUSEENTER, 0, 0);
         b->Perform(CM_MOUSELEAVE, 0, 0);
       },
       Red},
      {"latched group button", "button",
       [](TskSkinButton* b) {
         // A group index lets SetDown latch the button, so the down cell shows without a press.
         b->SetGroupIndex(1);
         b->SetDown(true);
       },
       Blue},
      {"pressed", "button",
       [this](TskSkinButton* b) {
         b->Perform(CM_MOUSEENTER, 0, 0);
         Press(b);
       },
       Blue},
      {"down but not hot", "button", [](TskSkinButton* b) { b->SetDown(true); }, Red},
      {"disabled", "button", [](TskSkinButton* b) { b->SetEnabled(false); }, Grey},
      {"disabled without a disabled picture", "plain", [](TskSkinButton* b) { b->SetEnabled(false); }, Red},
      {"focused", "button",
       [this](TskSkinButton* b) {
         b->SetFocus();
         Pump();
       },
       Yellow},
      {"focused without a focused picture", "morph",
       [this](TskSkinButton* b) {
         // Morph has no focused cell; with effects off a focused button shows the active cell
         // instead, green.
         b->GetSkinDataComponent()->EnableSkinEffects = false;
         b->SetFocus();
         Pump();
       },
       Green},
  };
  Form->Show();
  Pump();
  for (const Case& c : cases) {
    // Reset each round because the last case turns effects off on the skin every later button
    // shares.
    Skin->EnableSkinEffects = true;
    auto* b = Button(c.Record);
    c.Setup(b);
    EXPECT_EQ(c.Expected, Centre(b)) << c.Name;
    // Each case gets a fresh button so no state from a previous setup carries over.
    delete b;
  }
}

TEST_F(SkinButtonTest, TheCaptionColourFollowsTheState)
{
  auto* b = Button("plain");
  // GetSkinData loads the record into the look before it is read.
  b->GetSkinData();
  // Plain's disabled colour 0 equals its normal colour 0, and the look replaces it with the
  // default disabled colour.
  EXPECT_EQ(DefaultDisabledFontColor, b->GetLook().DisabledFontColor) << "equal to the normal colour: grey";
  b->SetSkinDataName("button");
  b->GetSkinData();
  const TskButtonLook& look = b->GetLook();
  TFont font;
  font.SetColor(0x123456);
  struct Case {
    bool Enabled, UseSkinFontColor, Down, In;
    TColor Expected;
  } const cases[] = {
      {true, true, false, false, 0},        {true, true, false, true, 255},        {true, true, true, true, 16711680},
      {true, true, true, false, 0},         {false, true, false, false, 8421504},  {false, false, false, false, 8421504},
      {true, false, true, true, 0x123456},
  };
  // Disabled gives grey 8421504 whatever UseSkinFontColor says. Down without the pointer in gives
  // the normal 0, and with the skin colour off the font's own 0x123456 is used.
  for (const Case& c : cases)
    EXPECT_EQ(c.Expected, ButtonCaptionColor(look, c.Enabled, c.UseSkinFontColor, &font, c.Down, c.In));
}

TEST_F(SkinButtonTest, WithoutARecordTheDefaultLookShowsTheState)
{
  struct Case {
    const char* Name;
    std::function<void(TskSkinButton*)> Setup;
    TColor Fill, Frame;
  } const cases[] = {
      {"normal", [](TskSkinButton*) {}, ColorToRGB(clBtnFace), ColorToRGB(clBtnShadow)},
      {"hot", [](TskSkinButton* b) { b->Perform(CM_MOUSEENTER, 0, 0); }, DefaultHotFill, DefaultActiveFrame},
      {"latched", [](TskSkinButton* b) {
         b->SetGroupIndex(2);
         b->SetDown(true);
       },
       DefaultDownFill, DefaultActiveFrame},
  };
  for (const Case& c : cases) {
    // No section is called "none", so the default drawing is used: the fill is read at 70,3 and
    // the frame at the corner 0,0.
    auto* b = Button("none");
    c.Setup(b);
    auto image = Snapshot(b);
    EXPECT_EQ(c.Fill, BitmapPixel(image.get(), 70, 3)) << c.Name;
    EXPECT_EQ(c.Frame, BitmapPixel(image.get(), 0, 0)) << c.Name;
    // The width stays at the 75 Button() set, as no record sizes it.
    EXPECT_EQ(75, b->GetWidth());
  }
}

TEST_F(SkinButtonTest, AClickNeedsTheReleaseInsideTheButton)
{
  Form->Show();
  auto* b = Button();
  Press(b);
  EXPECT_TRUE(b->GetDown());
  EXPECT_TRUE(b->Focused()) << "a press takes the focus";
  Release(b);
  EXPECT_FALSE(b->GetDown());
  EXPECT_EQ(1, Clicks[b]);

  Press(b);
  ReleaseOutside(b);
  EXPECT_FALSE(b->GetDown());
  EXPECT_EQ(1, Clicks[b]) << "released outside: no click";
}

TEST_F(SkinButtonTest, GroupButtonsLatchAndReleaseEachOther)
{
  Form->Show();
  auto* a = Button("button", 10, 10);
  auto* b = Button("button", 100, 10);
  auto* other = Button("button", 200, 10);
  for (auto* x : {a, b})
    x->SetGroupIndex(1);
  other->SetGroupIndex(2);
  other->SetDown(true);
  // A button in a group cannot take the focus.
  EXPECT_FALSE(a->GetCanFocused());

  Press(a);
  // A group button fires its click on the press; the release that follows adds none.
  EXPECT_EQ(1, Clicks[a]) << "a group button clicks on the press";
  Release(a);
  EXPECT_EQ(1, Clicks[a]);
  EXPECT_TRUE(a->GetDown());
  Press(b);
  Release(b);
  EXPECT_TRUE(b->GetDown());
  EXPECT_FALSE(a->GetDown());
  EXPECT_TRUE(other->GetDown()) << "another group is left alone";

  // Pressing a down button again releases it only with AllowAllUp.
  b->Perform(CM_MOUSEENTER, 0, 0);
  Press(b);
  Release(b);
  EXPECT_TRUE(b->GetDown());
  EXPECT_EQ(1, Clicks[b]);
  b->SetAllowAllUp(true);
  Press(b);
  Release(b);
  EXPECT_FALSE(b->GetDown());
  EXPECT_EQ(2, Clicks[b]);
}

TEST_F(SkinButtonTest, RepeatModeClicksOnTheClockWhileHeldInside)
{
  Form->Show();
  auto* b = Button();
  // Press at 0, nothing by 499, the switch to the repeat rate at 500, then a click at 600 and at
  // 700.
  b->SetRepeatMode(true);
  b->SetRepeatInterval(100);
  b->Perform(CM_MOUSEENTER, 0, 0);
  Press(b);
  Advance(499);
  EXPECT_EQ(0, Clicks[b]);
  Advance(1); // the first tick only switches to the repeat rate
  EXPECT_EQ(0, Clicks[b]);
  Advance(100);
  EXPECT_EQ(1, Clicks[b]);
  Advance(100);
  EXPECT_EQ(2, Clicks[b]);
  b->Perform(CM_MOUSELEAVE, 0, 0);
  Advance(1000);
  EXPECT_EQ(2, Clicks[b]) << "leaving pauses the repeating";
  b->Perform(CM_MOUSEENTER, 0, 0);
  // After re-entering, the test waits 500 and then 100 and expects one more click.
  Advance(500);
  Advance(100);
  EXPECT_EQ(3, Clicks[b]) << "re-entering resumes it";
  Release(b);
  EXPECT_EQ(4, Clicks[b]) << "the release adds one";
  Advance(1000);
  EXPECT_EQ(4, Clicks[b]);
}

TEST_F(SkinButtonTest, DefaultAndCancelAnswerEnterAndEscape)
{
  auto* edit = new TEdit(Form);
  edit->SetParent(Form);
  edit->SetBounds(10, 100, 100, 22);
  auto* ok = Button("button", 10, 10);
  ok->SetCanFocused(true);
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = Button("button", 100, 10);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  auto* other = Button("button", 200, 10);
  Form->Show();
  edit->SetFocus();
  Pump();
  EXPECT_TRUE(ok->GetActiveDefault());
  // While an edit has the focus the default button is drawn hot, so its sample is the green active
  // cell.
  EXPECT_TRUE(ok->GetMouseIn()) << "the default button is highlighted while an edit has the focus";
  EXPECT_EQ(Green, Centre(ok));

  Key(VK_RETURN);
  EXPECT_EQ(1, Clicks[ok]);
  EXPECT_EQ(mrOk, Form->GetModalResult());
  Key(VK_ESCAPE);
  EXPECT_EQ(1, Clicks[cancel]);
  EXPECT_EQ(mrCancel, Form->GetModalResult());

  // Ctrl stays down through the Escape press and release, and the Escape must not click cancel.
  Display()->InjectKey(VK_CONTROL, true);
  Key(VK_ESCAPE);
  Display()->InjectKey(VK_CONTROL, false);
  Application->ProcessMessages();
  EXPECT_EQ(1, Clicks[cancel]) << "Escape with Ctrl held";

  other->SetFocus();
  Pump();
  // Focus on another skinned button takes the default highlight away, so Enter clicks the focused
  // button instead.
  EXPECT_FALSE(ok->GetActiveDefault());
  EXPECT_FALSE(ok->GetMouseIn()) << "another skinned button took the focus";
  Key(VK_RETURN);
  EXPECT_EQ(1, Clicks[ok]);
  EXPECT_EQ(1, Clicks[other]);
}

TEST_F(SkinButtonTest, SpaceLatchesOnPressAndClicksOnRelease)
{
  auto* b = Button();
  Form->Show();
  b->SetFocus();
  Pump();
  Display()->InjectKey(VK_SPACE, true);
  Application->ProcessMessages();
  EXPECT_TRUE(b->GetDown());
  EXPECT_EQ(0, Clicks[b]);
  Display()->InjectKey(VK_SPACE, false);
  Application->ProcessMessages();
  EXPECT_FALSE(b->GetDown());
  EXPECT_EQ(1, Clicks[b]);
}

TEST_F(SkinButtonTest, TheAcceleratorClicksAFocusableButton)
{
  auto* b = Button();
  b->SetCaption("&Go");
  auto* locked = Button("button", 100, 10);
  locked->SetCaption("&Stop");
  locked->SetCanFocused(false);
  Form->Show();
  Pump();
  // CM_DIALOGCHAR is sent to the form for 'g' and 's'; only the focusable button answers its
  // accelerator.
  Form->Perform(CM_DIALOGCHAR, 'g', 0);
  Form->Perform(CM_DIALOGCHAR, 's', 0);
  EXPECT_EQ(1, Clicks[b]);
  EXPECT_EQ(0, Clicks[locked]);
}

TEST_F(SkinButtonTest, AButtonFreedByItsOwnClickIsLeftAlone)
{
  Form->Show();
  auto* b = Button();
  bool freed = false;
  b->OnClick = [&](TObject* Sender) {
    delete static_cast<TskSkinButton*>(Sender);
    freed = true;
  };
  b->Perform(CM_MOUSEENTER, 0, 0);
  Press(b);
  // GetHandle gives the form's window, which receives a synchronous no-op message between the
  // press and the release.
  HWND form = Form->GetHandle();
  SendMessageA(form, WM_NULL, 0, 0);
  Release(b);
  EXPECT_TRUE(freed);
  // The handler deleted the only control, and the form's count of children shows it was removed
  // from its parent.
  EXPECT_EQ(0, Form->GetControlCount());
}

TEST_F(SkinButtonTest, MorphingFadesInFiveStepsOnTheClock)
{
  Form->Show();
  auto* b = Button("morph");
  b->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_TRUE(b->GetMorphRunning());
  // Each 20-unit step adds 0.2, so five steps reach the full active look.
  const double expected[] = {0.2, 0.4, 0.6, 0.8, 1.0};
  for (double e : expected) {
    Advance(20);
    EXPECT_NEAR(e, b->GetMorphFactor(), 1e-9);
  }
  // Half way the picture lies between the two looks.
  b->Perform(CM_MOUSELEAVE, 0, 0);
  Advance(20);
  Advance(20);
  Advance(20); // 0.4
  // After three 20-unit steps back from 1.0 the factor is 0.4, so the pixel mixes 0.6 of red and
  // 0.4 of green; each channel is allowed 2 levels of rounding.
  const TColor mixed = BitmapPixel(Snapshot(b).get(), 20, 3);
  EXPECT_NEAR(0.6 * 255, mixed & 0xFF, 2);
  EXPECT_NEAR(0.4 * 255, (mixed >> 8) & 0xFF, 2);
  Advance(20);
  Advance(20);
  Advance(20);
  // Three more steps from 0.4 would give -0.2, yet the factor reads exactly 0.0 and the fade
  // stops.
  EXPECT_EQ(0.0, b->GetMorphFactor());
  EXPECT_FALSE(b->GetMorphRunning());

  // A press stops the fade and shows the down picture at once.
  b->Perform(CM_MOUSEENTER, 0, 0);
  Advance(20);
  Press(b);
  // A press ends any running fade and draws the blue down cell at once.
  EXPECT_FALSE(b->GetMorphRunning());
  EXPECT_EQ(Blue, Centre(b));

  // Without skin effects there is no fade.
  Release(b);
  // With effects off a new morph button shows green as soon as the pointer enters, with no fade.
  Skin->EnableSkinEffects = false;
  auto* still = Button("morph", 100, 10);
  still->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_FALSE(still->GetMorphRunning());
  EXPECT_EQ(Green, Centre(still));
}

TEST_F(SkinButtonTest, TheFrameAnimationPlaysTheStripForwardAndBack)
{
  Form->Show();
  auto* b = Button("anim");
  b->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_TRUE(b->GetAnimation().Running());
  // The strip starts on its first frame on enter and moves one frame every 30 units; after the
  // third frame the active cell shows.
  EXPECT_EQ(Frame1, Centre(b));
  Advance(30);
  EXPECT_EQ(Frame2, Centre(b));
  Advance(30);
  EXPECT_EQ(Frame3, Centre(b));
  Advance(30);
  EXPECT_FALSE(b->GetAnimation().Running());
  EXPECT_EQ(Green, Centre(b));
  b->Perform(CM_MOUSELEAVE, 0, 0);
  // Leaving plays the strip back from the last frame and ends on the normal red cell.
  EXPECT_EQ(Frame3, Centre(b));
  Advance(30);
  EXPECT_EQ(Frame2, Centre(b));
  Advance(30);
  EXPECT_EQ(Frame1, Centre(b));
  Advance(30);
  EXPECT_FALSE(b->GetAnimation().Running());
  EXPECT_EQ(Red, Centre(b));

  // A zero frame count plays nothing.
  SkinRecord<TskDataSkinButtonControl>(Skin, "anim")->framecount = 0;
  auto* none = Button("anim", 100, 10);
  none->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_FALSE(none->GetAnimation().Running());
}

TEST_F(SkinButtonTest, TheGlowFrameShowsOnEnterWhenTheSkinOrTheButtonAsksForIt)
{
  Form->Show();
  // With the skin's own glow switched off, only a button asking for the frame, on a record with
  // both glow picture and mask, shows it.
  Skin->ShowButtonGlowFrames = false;
  struct Case {
    const char* Record;
    bool Always, Shown;
  } const cases[] = {{"glow", true, true}, {"glow", false, false}, {"glownomask", true, false}, {"button", true, false}};
  int x = 10;
  for (const Case& c : cases) {
    auto* b = Button(c.Record, x, 10);
    // Buttons are 75 wide, so a 90-pixel step keeps them from overlapping.
    x += 90;
    b->SetAlwaysShowLayeredFrame(c.Always);
    b->Perform(CM_MOUSEENTER, 0, 0);
    Pump();
    EXPECT_EQ(c.Shown, b->GetLayerManager()->GetShown()) << c.Record << " " << c.Always;
    b->Perform(CM_MOUSELEAVE, 0, 0);
    Pump();
    EXPECT_FALSE(b->GetLayerManager()->GetShown()) << c.Record;
  }
}

TEST_F(SkinButtonTest, WithoutSkinSizeAFixedRecordIsStretchedToTheButton)
{
  auto* b = Button("plain");
  // With skin size on, the plain record sets the width to its 40-pixel cell.
  EXPECT_EQ(40, b->GetWidth());
  b->SetUseSkinSize(false);
  b->SetBounds(0, 0, 120, 50);
  EXPECT_EQ(120, b->GetWidth());
  EXPECT_EQ(50, b->GetHeight());
  auto image = Snapshot(b);
  // The pixel at 115,45 of a 120 x 50 button is still red, so the cell is stretched over the whole
  // button.
  EXPECT_EQ(Red, BitmapPixel(image.get(), 115, 45));

  auto* wide = Button("wide");
  wide->SetBounds(0, 0, 150, 20);
  EXPECT_EQ(150, wide->GetWidth());
  // The wide record's corner points let it take a 150 width while x 140 still shows the red cell.
  EXPECT_EQ(Red, BitmapPixel(Snapshot(wide).get(), 140, 10));
}

TEST_F(SkinButtonTest, CreationDefaults)
{
  auto* b = new TskSkinButton(Form);
  EXPECT_EQ("button", b->GetSkinDataName());
  EXPECT_EQ(75, b->GetWidth());
  EXPECT_EQ(25, b->GetHeight());
  EXPECT_EQ(1, b->GetSpacing());
  EXPECT_EQ(-1, b->GetMargin());
  EXPECT_EQ(-1, b->GetImageIndex());
  EXPECT_TRUE(b->GetCanFocused());
  b->SetMargin(-5);
  // A margin below -1 reads back as -1.
  EXPECT_EQ(-1, b->GetMargin());
  delete b;
}

} // namespace

namespace {

// The program's controls skin: each state shows its cell of the skin's picture.
TEST_F(SkinButtonTest, TheProgramsSkinShowsItsStatePictures)
{
  // Pictures of the built-in skin are indexed by the record's pictureindex.
  TskSkinData* skin = BuiltinSkinData(Holder, TBuiltinSkin::bsControls);
  auto* record = SkinRecord<TskDataSkinButtonControl>(skin, "button");
  ASSERT_NE(nullptr, record);
  TBitmap* picture = skin->ActivePictures[static_cast<std::size_t>(record->pictureindex)];
  struct Case {
    const char* Name;
    std::function<void(TskSkinButton*)> Setup;
    TRect Cell;
  } const cases[] = {
      {"normal", [](TskSkinButton*) {}, record->skinrect},
      {"hot", [](TskSkinButton* b) { b->Perform(CM_MOUSEENTER, 0, 0); }, record->activeskinrect},
      {"pressed", [](TskSkinButton* b) {
         b->SetGroupIndex(1);
         b->SetDown(true);
       },
       record->downskinrect},
      {"disabled", [](TskSkinButton* b) { b->SetEnabled(false); }, record->disabledskinrect},
  };
  for (const Case& c : cases) {
    auto* b = new TskSkinButton(Form);
    b->SetParent(Form);
    b->SetSkinData(skin);
    // The button is sized to the normal cell so each button pixel matches the same offset in the
    // picture's cell.
    b->SetBounds(0, 0, RectWidth(record->skinrect), RectHeight(record->skinrect));
    c.Setup(b);
    auto image = Snapshot(b);
    // Points include the edge and corner area, not only the inner client part.
    for (auto [x, y] : {std::pair{12, 12}, std::pair{1, 1}, std::pair{0, 12}, std::pair{20, 22}})
      EXPECT_EQ(BitmapPixel(picture, c.Cell.left + x, c.Cell.top + y), BitmapPixel(image.get(), x, y))
          << c.Name << " at " << x << "," << y;
    delete b;
  }
}

// An action whose list has images gives an empty glyph of the push button and of the speed
// button its image, on the transparent clFuchsia; a glyph of the button's own stays.
TEST_F(SkinButtonTest, AnActionsImageBecomesAnEmptyGlyph)
{
  TImageList images(nullptr);
  images.SetWidth(16);
  images.SetHeight(12);
  TBitmap red;
  red.SetSize(16, 12);
  red.GetCanvas()->GetBrush()->SetColor(clRed);
  red.GetCanvas()->FillRect(Rect(0, 0, 16, 12));
  red.GetCanvas()->GetBrush()->SetColor(clFuchsia);
  // A 2 x 2 clFuchsia corner marks the colour the glyph keeps as transparent.
  red.GetCanvas()->FillRect(Rect(0, 0, 2, 2));
  images.Add(&red, nullptr);
  TBitmap own;
  own.SetSize(8, 8);
  struct TCase {
    const char* Name;
    bool WithImages;
    int Index;
    bool OwnGlyph;
    int ExpectedWidth;
  };
  // Index -1 and index 1 both give an empty glyph, the second because the list holds one image.
  const TCase cases[] = {
      {"image 0", true, 0, false, 16},      {"no image", true, -1, false, 0}, {"past the list", true, 1, false, 0},
      {"list without images", false, 0, false, 0}, {"own glyph stays", true, 0, true, 8},
  };
  for (const bool speed : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (speed ? "speed button, " : "button, ") << c.Name);
      TActionList list(nullptr);
      if (c.WithImages)
        list.SetImages(&images);
      TAction action(nullptr);
      action.SetActionList(&list);
      action.SetImageIndex(c.Index);
      // Buttons made without an owner are freed by this pointer at the end of each case.
      std::unique_ptr<TControl> control;
      TBitmap* glyph = nullptr;
      if (speed) {
        auto* b = new TskSkinSpeedButton(nullptr);
        control.reset(b);
        b->SetParent(Form);
        if (c.OwnGlyph)
          b->SetGlyph(&own);
        // The own glyph is set before the action is linked, and the action does not replace it.
        b->SetAction(&action);
        glyph = b->GetGlyph();
      } else {
        auto* b = new TskSkinButton(nullptr);
        control.reset(b);
        b->SetParent(Form);
        if (c.OwnGlyph)
          b->SetGlyph(&own);
        b->SetAction(&action);
        glyph = b->GetGlyph();
      }
      EXPECT_EQ(glyph->GetWidth(), c.ExpectedWidth);
      if (c.ExpectedWidth == 16) {
        EXPECT_EQ(glyph->GetHeight(), 12);
        EXPECT_EQ(glyph->GetCanvas()->GetPixels(3, 3), clRed);
        // The corner keeps clFuchsia, so the glyph carries the list's transparent colour.
        EXPECT_EQ(glyph->GetCanvas()->GetPixels(0, 0), clFuchsia);
      }
      control.reset();
    }
  }
}

} // namespace
