// The client-drawn frame's size grip and roll-up picture, what a new skin does to a form that
// is rolled up in it, and what the component and a new skin do to any skinned form.
#include "platform/vcl/ExtCtrls.h"
#include "skin/foundation/SkinCustomControlRecords.h"
#include "skin/foundation/SkinLayered.h"
#include "tests/skin/frame/SkinFrameTestSupport.h"

namespace {

constexpr TColor Frame = static_cast<TColor>(0x0000C8), GripBlue = static_cast<TColor>(0xFF0000),
                 GripKey = static_cast<TColor>(0xFF00FF), RollLeft = static_cast<TColor>(0x0000FF),
                 RollMiddle = static_cast<TColor>(0x00FF00), RollRight = static_cast<TColor>(0xFF0000);

class TClientDrawnTest : public TSkinFrameTest {
protected:
  // The plain 100 x 60 frame skin with a 4 x 4 size grip in its bottom-right corner, cut from
  // active picture 0 by the "statusbar" record; the grip's top-left pixel is its key colour.
  // WithRollUp adds a 100 x 20 roll-up picture: red left of x 10, blue from x 90, green between.
  TskSkinData* GripSkin(bool WithRollUp, bool Transparent = true)
  {
    TskSkinData* skin = PlainFrameSkin(Frame, clGreen, nullptr,
                                       "sizegriparea=95,55,99,59\nstatusbarname=statusbar\n"
                                       "rollupleftpoint=10,0\nrolluprightpoint=90,0\n");
    auto grip = SolidPicture(20, 20, GripBlue);
    FillArea(grip.get(), Rect(0, 0, 1, 1), GripKey);
    skin->ActivePictures.push_back(grip.release());
    auto* record = dynamic_cast<TskDataSkinPanelControl*>(CreateSkinControlRecord("panel", "statusbar"));
    record->pictureindex = 0;
    record->gripperrect = Rect(0, 0, 4, 4);
    record->grippertransparent = Transparent;
    record->grippertransparentcolor = GripKey;
    skin->ControlList.push_back(record);
    if (WithRollUp) {
      auto roll = SolidPicture(100, 20, RollMiddle);
      FillArea(roll.get(), Rect(0, 0, 10, 20), RollLeft);
      FillArea(roll.get(), Rect(90, 0, 100, 20), RollRight);
      skin->rolluppicture->Assign(roll.get());
    }
    return skin;
  }
  TskSkinnedForm* ClientDrawn(TskSkinData* Skin, int W = 300, int H = 100)
  {
    auto* form = new TForm(nullptr);
    Owned.push_back(form);
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 100, W, H);
    auto* frame = new TskSkinnedForm(form);
    frame->SetSupportNCArea(false);
    frame->SetBorderIcons(biSystemMenu | biRollUp);
    frame->SetSkinData(Skin);
    form->Show();
    Pump();
    return frame;
  }
};

} // namespace

TEST_F(TClientDrawnTest, TheSizeGripComesFromTheStatusBarRecord)
{
  struct TCase {
    const char* Name;
    bool Transparent;
    COLORREF Corner; // the grip's key-coloured pixel
  } const cases[] = {{"transparent", true, RGB(200, 0, 0)}, {"opaque", false, RGB(255, 0, 255)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TskSkinnedForm* frame = ClientDrawn(GripSkin(false, c.Transparent));
    TForm* form = frame->OwnerForm();
    EXPECT_EQ(RGB(0, 0, 255), Pixel(form, 297, 97));
    EXPECT_EQ(c.Corner, Pixel(form, 295, 95));
    EXPECT_EQ(RGB(200, 0, 0), Pixel(form, 290, 97)) << "the frame beside the grip";
  }
  // No grip record (or no picture for it): the frame alone.
  TskSkinData* skin = GripSkin(false);
  skin->statusbarname = "nothing";
  TskSkinnedForm* frame = ClientDrawn(skin);
  EXPECT_EQ(RGB(200, 0, 0), Pixel(frame->OwnerForm(), 297, 97));
}

TEST_F(TClientDrawnTest, TheRollUpPictureStretchesToTheFormsWidth)
{
  TskSkinnedForm* frame = ClientDrawn(GripSkin(true));
  TForm* form = frame->OwnerForm();
  frame->SetRollUpState(true);
  Pump();
  ASSERT_TRUE(frame->GetRollUpState());
  EXPECT_EQ(300, form->GetWidth());
  EXPECT_EQ(20, form->GetHeight());
  EXPECT_EQ(RGB(255, 0, 0), Pixel(form, 5, 10));
  EXPECT_EQ(RGB(0, 255, 0), Pixel(form, 150, 10));
  EXPECT_EQ(RGB(0, 0, 255), Pixel(form, 295, 10)) << "the right part at the form's right edge";
}

// A new skin without a roll-up picture rolls the form down; with one, the form is rolled up
// again in the new picture.
TEST_F(TClientDrawnTest, ANewSkinRollsDownOrUpAgain)
{
  TskSkinnedForm* frame = ClientDrawn(GripSkin(true));
  TForm* form = frame->OwnerForm();
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(20, 30, 40, 20);
  frame->SetRollUpState(true);
  Pump();
  ASSERT_TRUE(frame->GetRollUpState());
  ASSERT_FALSE(panel->GetVisible());

  TskSkinData* rolled = GripSkin(true);
  auto roll = SolidPicture(100, 30, RollMiddle);
  rolled->rolluppicture->Assign(roll.get());
  rolled->rollupleftpoint = TPoint{};
  rolled->rolluprightpoint = TPoint{};
  frame->SetSkinData(rolled);
  Pump();
  EXPECT_TRUE(frame->GetRollUpState());
  EXPECT_EQ(30, form->GetHeight()) << "rolled up in the new picture";
  EXPECT_FALSE(panel->GetVisible());

  frame->SetSkinData(GripSkin(false));
  Pump();
  EXPECT_FALSE(frame->GetRollUpState());
  EXPECT_EQ(100, form->GetHeight());
  EXPECT_TRUE(panel->GetVisible());
}

// The frame sizes the form itself: the form's AutoSize is switched off when the component comes.
TEST_F(TClientDrawnTest, TheComponentSwitchesTheFormsAutoSizeOff)
{
  auto* form = new TForm(nullptr);
  Owned.push_back(form);
  form->SetAutoSize(true);
  new TskSkinnedForm(form);
  EXPECT_FALSE(form->GetAutoSize());
}

// A new skin takes the glows of the old one away.
TEST_F(TClientDrawnTest, ANewSkinHidesTheGlowLayers)
{
  TskSkinnedForm* frame = FramedForm(PlainFrameSkin(clNavy, clSilver));
  frame->OwnerForm()->Show();
  Pump();
  auto glow = SolidPicture(10, 10, clWhite);
  for (int i = 0; i < 2; ++i) {
    frame->GetLayerManager(i)->Show(10, 10, glow.get(), nullptr, 200);
    ASSERT_TRUE(frame->GetLayerManager(i)->GetShown());
  }
  frame->SetSkinData(PlainFrameSkin(clGreen, clSilver));
  EXPECT_FALSE(frame->GetLayerManager(0)->GetShown());
  EXPECT_FALSE(frame->GetLayerManager(1)->GetShown());
}
