/*
 * Tests for the windowed and the non-windowed skinned base controls. They check the resize mode
 * chosen from a record's corner points and how the skin forces a size on every SetBounds or skin
 * change. They also cover the default look without a record, images built at the control's size,
 * rejected picture indexes, alpha blending, parent-image notices passed down through blended
 * children, covered controls skipping paint, skin data freed under a control, MapSkinRect, masks,
 * direct frame painting, vertical centring, AsSkinControl, cursors and mouse events. The fixture
 * makes a grey form and a skin of eight records over two synthetic pictures. Control<T> creates a
 * control with a record name but no skin data, so each test sets the skin after choosing the size.
 */
#include <gtest/gtest.h>

#include "platform/vcl/ExtCtrls.h"
#include "skin/controls/GraphicSkinControl.h"
#include "skin/controls/SkinControl.h"
#include "tests/skin/support/SkinTestSupport.h"

namespace {

constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, White = 0xFFFFFF, Black = 0;

// Picture 0 (60 x 40): the fixed patch (0,0)-(20,10) red; the both-ways patch (20,0)-(40,20)
// blue with a 4-pixel green frame; the horizontal patch (0,20)-(30,30) white; the vertical patch
// (40,0)-(50,30) green. Picture 1: a 20 x 10 mask, black on the left half only.
std::vector<std::unique_ptr<TBitmap>> Pictures()
{
  std::vector<std::unique_ptr<TBitmap>> p;
  p.push_back(SolidPicture(60, 40, Black));
  FillArea(p[0].get(), Rect(0, 0, 20, 10), Red);
  FillArea(p[0].get(), Rect(20, 0, 40, 20), Green);
  // The green fill first, then the blue core inset by 4, leaves a 4-pixel green frame; it matches
  // the corner points at 4 and 16 in the both record.
  FillArea(p[0].get(), Rect(24, 4, 36, 16), Blue);
  FillArea(p[0].get(), Rect(0, 20, 30, 30), White);
  FillArea(p[0].get(), Rect(40, 0, 50, 30), Green);
  p.push_back(SolidPicture(20, 10, White));
  FillArea(p[1].get(), Rect(0, 0, 10, 10), Black);
  return p;
}

// The corner points set the resize mode. fixed has none, both has all four, horz only the two top
// points and vert only the two left points, while empty has no skin rectangle at all. bevel is a
// record of another family, and noclient lacks a clientrect. fixed's cursorindex of 3 is used by
// the cursor test.
const char* const Records =
    "[SKINCONTROLS]\ncount=8\n0=fixed:label\n1=both:panel\n2=horz:label\n3=vert:label\n4=empty:label\n"
    "5=masked:label\n6=bevel:bevel\n7=noclient:panel\n"
    "[fixed]\npictureindex=0\nskinrect=0,0,20,10\nclientrect=2,2,18,8\ncursorindex=3\n"
    "[both]\npictureindex=0\nskinrect=20,0,40,20\nlefttoppoint=4,4\nrighttoppoint=16,4\nleftbottompoint=4,16\n"
    "rightbottompoint=16,16\nclientrect=4,4,16,16\n"
    "[horz]\npictureindex=0\nskinrect=0,20,30,30\nlefttoppoint=10,0\nrighttoppoint=20,0\nclientrect=10,0,20,10\n"
    "[vert]\npictureindex=0\nskinrect=40,0,50,30\nlefttoppoint=0,10\nleftbottompoint=0,20\nclientrect=0,10,10,20\n"
    "[empty]\npictureindex=0\n"
    "[masked]\npictureindex=0\nmaskpictureindex=1\nskinrect=0,0,20,10\n"
    "[bevel]\npictureindex=0\nskinrect=0,0,20,10\n"
    "[noclient]\npictureindex=0\nskinrect=20,0,40,20\nlefttoppoint=4,4\nrighttoppoint=16,4\nleftbottompoint=4,16\n"
    "rightbottompoint=16,16\n";

// A custom control that counts the parent-image notices it acts on.
class TCounting : public TskSkinCustomControl {
public:
  using TskSkinCustomControl::TskSkinCustomControl;
  // Each notice the control acts on passes through UpdateAlphaBlend, so Notices counts the notices
  // that reached this control.
  void UpdateAlphaBlend() override
  {
    ++Notices;
    TskSkinCustomControl::UpdateAlphaBlend();
  }
  int Notices = 0;
};

// A panel-like control painting its frame directly.
class TDirect : public TskSkinCustomControl {
public:
  // DirectFramePaint is set in the constructor, so it is in force before any skin data is
  // assigned.
  explicit TDirect(TComponent* AOwner) : TskSkinCustomControl(AOwner) { DirectFramePaint = true; }
};

// A container that asks its skinned children to centre themselves in (0, 10)-(200, 50).
class TCentring : public TskSkinCustomControl {
public:
  using TskSkinCustomControl::TskSkinCustomControl;
  // Returning true with the area asks each skinned child to centre itself vertically within y
  // 10..50.
  bool GetControlsCentringArea(TRect& Area) override
  {
    Area = Rect(0, 10, 200, 50);
    return true;
  }
};

class TGraphicCounting : public TskGraphicSkinCustomControl {
public:
  using TskGraphicSkinCustomControl::TskGraphicSkinCustomControl;
  int Paints = 0;

protected:
  // Counting here shows whether the non-windowed control repainted after a notice.
  void Paint() override
  {
    ++Paints;
    TskGraphicSkinCustomControl::Paint();
  }
};

class TPainting : public TskSkinCustomControl {
public:
  using TskSkinCustomControl::TskSkinCustomControl;
  int Paints = 0;

protected:
  // Counting here shows whether a covered windowed control built its picture at all.
  void Paint() override
  {
    ++Paints;
    TskSkinCustomControl::Paint();
  }
};

class SkinControlTest : public TSkinControlTest {
protected:
  void SetUp() override
  {
    TSkinControlTest::SetUp();
    Form = NewForm(0, 0, 400, 300);
    // The alpha blend cases mix the control with this 0x808080 grey.
    Form->SetColor(0x808080);
    Skin = NewSkin(Pictures(), Records);
  }
  template <typename T = TskSkinCustomControl>
  T* Control(const char* Record, int W = 50, int H = 40, TWinControl* Parent = nullptr)
  {
    auto* c = new T(Form);
    c->SetParent(Parent ? Parent : Form);
    c->SetBounds(10, 10, W, H);
    c->SetSkinDataName(Record);
    return c;
  }
  TForm* Form = nullptr;
  TskSkinData* Skin = nullptr;
};

TEST_F(SkinControlTest, ResizeModeFollowsTheCornerPointsAndSkinRect)
{
  struct Case {
    const char* Record;
    int Mode;
  } const cases[] = {{"fixed", 0}, {"both", 1}, {"horz", 2}, {"vert", 3}, {"empty", -1}};
  for (const Case& c : cases) {
    auto* control = Control(c.Record);
    control->SetSkinData(Skin);
    EXPECT_EQ(c.Mode, control->ResizeMode) << c.Record;
  }
}

TEST_F(SkinControlTest, TheSkinDecidesTheSizeOnEverySetBoundsAndSkinChange)
{
  struct Case {
    const char* Record;
    int AskW, AskH, W, H;
    // NewClRect is the record's clientrect moved by the growth. For example, both at 50 x 40 grows
    // by 30 and 20, so (4,4,16,16) becomes (4,4,46,36). At 10 x 8 it shrinks by 10 and 12, giving
    // (4,4,6,4): an empty client, not a clamped size.
    TRect NewClRect;
  } const cases[] = {
      {"fixed", 50, 40, 20, 10, Rect(2, 2, 18, 8)},       // fixed: the skin rectangle's size
      {"both", 50, 40, 50, 40, Rect(4, 4, 46, 36)},       // both ways: any size
      {"horz", 50, 40, 50, 10, Rect(10, 0, 40, 10)},      // horizontal: the height is forced
      {"vert", 50, 40, 10, 40, Rect(0, 10, 10, 30)},      // vertical: the width is forced
      {"empty", 50, 40, 50, 40, Rect(0, 0, 0, 0)},        // no picture size: nothing changes
      {"both", 10, 8, 10, 8, Rect(4, 4, 6, 4)},           // no minimum size
      {"missing", 50, 40, 50, 40, Rect(0, 0, 0, 0)},      // no record
  };
  for (const Case& c : cases) {
    // Each control starts at 5 x 5, so the measured sizes come from the rules applied at
    // SetBounds, not from the first size.
    auto* control = Control(c.Record, 5, 5);
    control->SetSkinData(Skin);
    control->SetBounds(10, 10, c.AskW, c.AskH);
    EXPECT_EQ(c.W, control->GetWidth()) << c.Record;
    EXPECT_EQ(c.H, control->GetHeight()) << c.Record;
    EXPECT_TRUE(EqualRect(&c.NewClRect, &control->NewClRect)) << c.Record;
    // A skin change applies the rules to the current size too.
    control->SetSkinDataName("fixed");
    control->ChangeSkinData();
    EXPECT_EQ(20, control->GetWidth()) << c.Record;
    EXPECT_EQ(10, control->GetHeight()) << c.Record;
  }
}

TEST_F(SkinControlTest, WithoutARecordTheDefaultLookAndDefaultSizeApply)
{
  auto* control = Control("missing", 60, 30);
  // A default width of 70 replaces the width, while a default height of 0 leaves the height at 30.
  control->SetDefaultWidth(70);
  control->SetDefaultHeight(0);
  control->SetSkinData(Skin);
  EXPECT_EQ(-1, control->GetSkinIndex());
  EXPECT_EQ(70, control->GetWidth());
  EXPECT_EQ(30, control->GetHeight());
  EXPECT_EQ(ColorToRGB(clBtnFace), BitmapPixel(Snapshot(control).get(), 5, 5));

  // Without DrawDefault the off-screen bitmap is drawn as it was made.
  control->SetDrawDefault(false);
  EXPECT_EQ(Black, BitmapPixel(Snapshot(control).get(), 5, 5));

  // No skin data and an empty skin are the same as a missing record.
  auto* other = Control("fixed", 60, 30);
  EXPECT_EQ(ColorToRGB(clBtnFace), BitmapPixel(Snapshot(other).get(), 5, 5));
  Skin->Empty = true;
  other->SetSkinData(Skin);
  EXPECT_EQ(60, other->GetWidth());
  EXPECT_EQ(-1, other->GetSkinIndex());
}

TEST_F(SkinControlTest, ImagesAreBuiltFromTheRecordAtTheControlsSize)
{
  auto* fixed = Control("fixed");
  fixed->SetSkinData(Skin);
  auto image = Snapshot(fixed);
  EXPECT_EQ(Red, BitmapPixel(image.get(), 10, 5));

  auto* both = Control("both", 80, 60);
  both->SetSkinData(Skin);
  image = Snapshot(both);
  EXPECT_EQ(Green, BitmapPixel(image.get(), 1, 1));
  EXPECT_EQ(Green, BitmapPixel(image.get(), 78, 58));
  EXPECT_EQ(Blue, BitmapPixel(image.get(), 40, 30));

  auto* horz = Control("horz", 90, 10);
  horz->SetSkinData(Skin);
  image = Snapshot(horz);
  EXPECT_EQ(White, BitmapPixel(image.get(), 85, 5));
}

TEST_F(SkinControlTest, PictureIndexesOutsideThePictureListGiveNoPicture)
{
  auto* record = SkinRecord<TskDataSkinCustomControl>(Skin, "fixed");
  // There are two pictures, so indexes below 0 or at 2 and above give no picture. The record is
  // edited before each control is created and skinned.
  for (int index : {-1, -2, -1000, 2, 99}) {
    record->pictureindex = index;
    record->maskpictureindex = index;
    auto* control = Control("fixed");
    control->SetSkinData(Skin);
    EXPECT_EQ(nullptr, control->Picture) << index;
    EXPECT_EQ(nullptr, control->GetMaskPicture()) << index;
    EXPECT_EQ(nullptr, control->GetRegionHandle()) << index;
    // Nothing is drawn from the missing picture; painting does not fail.
    EXPECT_EQ(Black, BitmapPixel(Snapshot(control).get(), 5, 5)) << index;
  }
}

TEST_F(SkinControlTest, ARecordOfAnotherFamilyGivesAFixedSizeWithoutPictures)
{
  auto* control = Control("bevel", 33, 22);
  control->SetSkinData(Skin);
  EXPECT_NE(-1, control->GetSkinIndex());
  // A record of another family is found, but it gives no picture and a fixed size.
  EXPECT_EQ(0, control->ResizeMode);
  EXPECT_EQ(nullptr, control->Picture);
  Snapshot(control);
}

TEST_F(SkinControlTest, AlphaBlendMixesTheControlWithWhatLiesUnderIt)
{
  struct Case {
    Byte Value;
    TColor Expected;
  } const cases[] = {{255, Red}, {0, 0x808080}, {128, 0x4040C0}};
  for (const Case& c : cases) {
    auto* control = Control("fixed");
    control->SetSkinData(Skin);
    control->SetAlphaBlend(true);
    control->SetAlphaBlendValue(c.Value);
    const TColor got = BitmapPixel(Snapshot(control).get(), 10, 5);
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(static_cast<int>((c.Expected >> shift) & 0xFF), static_cast<int>((got >> shift) & 0xFF), 1)
          << int(c.Value);
  }
}

TEST_F(SkinControlTest, ParentImageNoticesRunDownThroughBlendedControlsOnly)
{
  auto* outer = Control<TCounting>("both", 200, 150);
  // Each control's parent is the one before it, so a notice to outer has two levels to travel.
  auto* inner = Control<TCounting>("both", 100, 80, outer);
  auto* innermost = Control<TCounting>("both", 50, 40, inner);
  Form->Show();

  outer->SetAlphaBlend(true);
  inner->SetAlphaBlend(false);
  // The notice is sent to outer only, and the counts show how far it went down.
  outer->Perform(ParentImageChangedMessage, 0, 0);
  EXPECT_EQ(1, outer->Notices);
  EXPECT_EQ(1, inner->Notices);       // heard it
  EXPECT_EQ(0, innermost->Notices);   // but a control that is not blended does not pass it on

  inner->SetAlphaBlend(true);
  outer->Perform(ParentImageChangedMessage, 0, 0);
  EXPECT_EQ(2, inner->Notices);
  EXPECT_EQ(1, innermost->Notices);
}

// A control without a window yet (its form never shown) hears the notice as well, and is not
// given a window for it: it has nothing on screen to repaint.
TEST_F(SkinControlTest, AParentImageNoticeGivesNoWindowToAChildThatHasNone)
{
  auto* outer = Control<TCounting>("both", 200, 150);
  auto* inner = Control<TCounting>("both", 100, 80, outer);
  auto* innermost = Control<TCounting>("both", 50, 40, inner);
  outer->SetAlphaBlend(true);
  inner->SetAlphaBlend(true);
  // The form is never shown, so no window exists yet; the notice must reach both children without
  // creating one.
  ASSERT_FALSE(inner->HandleAllocated());
  outer->SendParentImageChanged();
  EXPECT_EQ(1, inner->Notices);
  EXPECT_EQ(1, innermost->Notices);
  EXPECT_FALSE(inner->HandleAllocated());
  EXPECT_FALSE(innermost->HandleAllocated());
}

TEST_F(SkinControlTest, AControlCoveredWhereItIsToBePaintedBuildsNoPicture)
{
  auto* under = Control<TPainting>("both", 100, 80);
  // over is created after under with the same bounds, so it lies on top and covers all of under.
  auto* over = Control("both", 100, 80);
  under->SetSkinData(Skin);
  over->SetSkinData(Skin);
  Form->Show();
  Pump();
  EXPECT_EQ(0, under->Paints);  // the control over it covers all of it

  // Narrowing over to 60 wide uncovers the right 40 columns of under, which must then paint once.
  over->SetBounds(10, 10, 60, 80);
  Pump();
  EXPECT_EQ(1, under->Paints);  // the part uncovered
}

TEST_F(SkinControlTest, FreeingTheSkinDataLeavesTheControlUnskinned)
{
  auto* control = Control("fixed");
  control->SetSkinData(Skin);
  EXPECT_NE(-1, control->GetSkinIndex());
  // Deleting the skin data must clear the control's reference; afterwards it looks up nothing and
  // draws clBtnFace.
  delete Skin;
  Skin = nullptr;
  EXPECT_EQ(nullptr, control->GetSkinDataComponent());
  EXPECT_EQ(-1, control->GetSkinIndex());
  EXPECT_EQ(ColorToRGB(clBtnFace), BitmapPixel(Snapshot(control).get(), 5, 5));
}

TEST_F(SkinControlTest, ANewSkinDataNameTakesEffectAtTheNextLookup)
{
  auto* control = Control("fixed");
  control->SetSkinData(Skin);
  const int fixed = control->GetSkinIndex();
  control->SetSkinDataName("both");
  // Setting the name alone does not look the record up again; painting in Snapshot does.
  EXPECT_EQ(fixed, control->GetSkinIndex());
  Snapshot(control);
  EXPECT_EQ(Skin->GetControlIndex("both"), control->GetSkinIndex());
  // Record names compare exactly.
  control->SetSkinDataName("Both");
  control->GetSkinData();
  EXPECT_EQ(-1, control->GetSkinIndex());
}

TEST_F(SkinControlTest, MapSkinRectPlacesRectanglesOfSkinCoordinates)
{
  // The both skin is 20 x 20. At 40 x 30 it grows by 20 across and 10 down, so skin x 17 maps to
  // 37 and y 17 to 27, while values up to the left or top points stay put.
  auto* both = Control("both", 40, 30); // dW 20, dH 10
  both->SetSkinData(Skin);
  // horz's top points sit at 10 and 20 on a 30-wide skin, so at width 50 values past 20 move by 20
  // (22 to 42) and values between the points stay.
  auto* horz = Control("horz", 50, 10); // dW 20
  horz->SetSkinData(Skin);
  // vert's left points sit at y 10 and 20 on a 30-high skin, so at height 45 values past 20 move
  // by 15 (22 to 37).
  auto* vert = Control("vert", 10, 45); // dH 15
  vert->SetSkinData(Skin);
  struct Case {
    TskSkinCustomControl* Control;
    TRect In, Out;
  } const cases[] = {
      {both, Rect(0, 0, 3, 3), Rect(0, 0, 3, 3)},         // inside the top-left corner
      {both, Rect(17, 0, 19, 3), Rect(37, 0, 39, 3)},     // inside the top-right corner
      {both, Rect(1, 17, 3, 19), Rect(1, 27, 3, 29)},     // inside the bottom-left corner
      {both, Rect(17, 17, 19, 19), Rect(37, 27, 39, 29)}, // inside the bottom-right corner
      {both, Rect(1, 1, 18, 3), Rect(1, 1, 38, 3)},       // across the top corners: widened
      {both, Rect(1, 1, 18, 18), Rect(1, 1, 38, 28)},     // top-left to bottom-right
      {both, Rect(1, 17, 18, 19), Rect(1, 27, 38, 29)},   // across the bottom corners
      {both, Rect(1, 1, 3, 18), Rect(1, 1, 3, 28)},       // down the left side
      {both, Rect(17, 1, 19, 18), Rect(37, 1, 39, 28)},   // down the right side
      {both, Rect(8, 8, 10, 10), Rect(8, 8, 10, 10)},     // in the middle: unchanged
      {horz, Rect(5, 0, 25, 10), Rect(5, 0, 45, 10)},
      {horz, Rect(22, 0, 28, 10), Rect(42, 0, 48, 10)},
      {horz, Rect(12, 0, 15, 10), Rect(12, 0, 15, 10)},
      {vert, Rect(0, 5, 10, 25), Rect(0, 5, 10, 40)},
      {vert, Rect(0, 22, 10, 28), Rect(0, 37, 10, 43)},
      {vert, Rect(0, 12, 10, 15), Rect(0, 12, 10, 15)},
  };
  for (const Case& c : cases) {
    const TRect got = c.Control->MapSkinRect(c.In);
    EXPECT_TRUE(EqualRect(&c.Out, &got)) << c.In.left << "," << c.In.top << "," << c.In.right << "," << c.In.bottom
                                         << " -> " << got.left << "," << got.top << "," << got.right << ","
                                         << got.bottom;
  }
}

TEST_F(SkinControlTest, AMaskCutsTheWindowAndGoesAwayWithTheRecord)
{
  auto* control = Control("masked");
  // The form is shown first, so the control has a window for GetWindowRgn to read.
  Form->Show();
  control->SetSkinData(Skin);
  ASSERT_NE(nullptr, control->GetRegionHandle());
  HRGN current = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(ERROR, GetWindowRgn(control->GetHandle(), current));
  // The mask's black left half is what stays inside the region: (5, 5) is in it and (15, 5) is cut
  // away.
  EXPECT_TRUE(PtInRegion(current, 5, 5));
  EXPECT_FALSE(PtInRegion(current, 15, 5));
  DeleteObject(current);

  // fixed has no mask picture, so switching to it must drop the region.
  control->SetSkinDataName("fixed");
  control->ChangeSkinData();
  EXPECT_EQ(nullptr, control->GetRegionHandle());

  // A mask of another size than the skin rectangle does not fail.
  auto* record = SkinRecord(Skin, "both");
  // The 20 x 10 mask is put on the 20 x 20 both record, which is then sized twice; the test only
  // needs this not to fail.
  record->maskpictureindex = 1;
  auto* framed = Control("both", 70, 50);
  framed->SetSkinData(Skin);
  framed->SetBounds(0, 0, 90, 60);
}

TEST_F(SkinControlTest, DirectFramePaintingTilesTheClientAndSurvivesAnEmptyClientRectangle)
{
  auto* panel = Control<TDirect>("both", 90, 70);
  panel->SetSkinData(Skin);
  auto image = Snapshot(panel);
  EXPECT_EQ(Green, BitmapPixel(image.get(), 1, 1));
  EXPECT_EQ(Green, BitmapPixel(image.get(), 88, 68));
  // At 90 x 70 the green frame stays at the corners and the blue client patch fills the middle.
  EXPECT_EQ(Blue, BitmapPixel(image.get(), 45, 35));

  auto* broken = Control<TDirect>("noclient", 90, 70);
  broken->SetSkinData(Skin);
  // noclient has no clientrect, and painting it directly must still complete.
  Snapshot(broken);
}

TEST_F(SkinControlTest, ChildrenOfACentringContainerAreCentredVertically)
{
  auto* bar = Control<TCentring>("both", 200, 60);
  for (int top : {0, 5, 33}) {
    auto* child = Control("both", 30, 20, bar);
    child->SetBounds(4, top, 30, 20);
    // The child's own top is ignored, so every start of 0, 5 or 33 ends at 20.
    EXPECT_EQ(20, child->GetTop()) << top; // 40 / 2 + 10 - 20 / 2
    auto* graphic = new TskGraphicSkinCustomControl(Form);
    graphic->SetParent(bar);
    graphic->SetBounds(40, top, 25, 15);
    // For the 15-high graphic control, 15 / 2 rounds down to 7, giving 23.
    EXPECT_EQ(23, graphic->GetTop()) << top; // 20 + 10 - 7
  }
}

TEST_F(SkinControlTest, AsSkinControlAnswersWhatTheCastAnswersForEveryClass)
{
  TPanel* panel = new TPanel(Form);
  TControl* const controls[] = {
      nullptr,
      Form,
      panel,
      Control("both"),
      Control<TCentring>("both"),
      Control<TCounting>("both"),
      Control<TDirect>("both"),
      new TskGraphicSkinCustomControl(Form),
      new TGraphicCounting(Form),
      new TCustomControl(Form),
  };
  // Twice round: first each class is sorted out, then it is found again.
  for (int round = 0; round < 2; ++round)
    for (TControl* c : controls) {
      SCOPED_TRACE(c ? typeid(*c).name() : "null");
      // Null, the form, a plain TPanel and a plain TCustomControl must give null; every skinned
      // class must give its own pointer as TskSkinControl.
      EXPECT_EQ(dynamic_cast<TskSkinControl*>(c), AsSkinControl(c));
    }
  // A second control of a class seen before is answered as itself.
  auto* another = Control<TCentring>("both");
  EXPECT_EQ(static_cast<TskSkinControl*>(another), AsSkinControl(another));
}

TEST_F(SkinControlTest, TheSkinCursorComesFromTheRecordWhenAskedFor)
{
  auto* control = Control("fixed");
  control->SetUseSkinCursor(true);
  control->SetSkinData(Skin);
  // The control's cursor is the skin's first cursor index plus the record's cursorindex of 3.
  EXPECT_EQ(Skin->StartCursorIndex + 3, control->GetCursor());
  control->SetSkinDataName("both");
  control->ChangeSkinData();
  // both has no cursorindex, so after the change the cursor falls back to crDefault.
  EXPECT_EQ(crDefault, control->GetCursor());
}

TEST_F(SkinControlTest, MouseEnterAndLeaveRaiseTheirEventsOnce)
{
  auto* control = Control("fixed");
  int enters = 0, leaves = 0;
  control->OnMouseEnter = [&](TObject*) { ++enters; };
  control->OnMouseLeave = [&](TObject*) { ++leaves; };
  // Each message is delivered once with Perform; each event must fire exactly once.
  control->Perform(CM_MOUSEENTER, 0, 0);
  control->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(1, enters);
  EXPECT_EQ(1, leaves);
}

// --- the non-windowed base ------------------------------------------------------------------

TEST_F(SkinControlTest, GraphicControlsFollowTheSameSizeRulesAndLooks)
{
  struct Case {
    const char* Record;
    int W, H;
  } const cases[] = {{"fixed", 20, 10}, {"both", 50, 40}, {"horz", 50, 10}, {"vert", 10, 40}, {"missing", 50, 40}};
  for (const Case& c : cases) {
    auto* control = new TskGraphicSkinCustomControl(Form);
    control->SetParent(Form);
    control->SetSkinDataName(c.Record);
    control->SetSkinData(Skin);
    // The skin is set before SetBounds, so the bounds request of 50 x 40 is where the rules apply.
    control->SetBounds(0, 0, 50, 40);
    EXPECT_EQ(c.W, control->GetWidth()) << c.Record;
    EXPECT_EQ(c.H, control->GetHeight()) << c.Record;
  }
  auto* fixed = new TskGraphicSkinCustomControl(Form);
  fixed->SetParent(Form);
  fixed->SetSkinDataName("fixed");
  fixed->SetSkinData(Skin);
  EXPECT_EQ(Red, BitmapPixel(Snapshot(fixed).get(), 10, 5));
  // The new name is looked up when Snapshot paints, and with no such record the default face is
  // drawn.
  fixed->SetSkinDataName("missing");
  EXPECT_EQ(ColorToRGB(clBtnFace), BitmapPixel(Snapshot(fixed).get(), 5, 5));
}

TEST_F(SkinControlTest, AGraphicControlRepaintsOnAParentImageNoticeOnlyWhenBlended)
{
  auto* control = new TGraphicCounting(Form);
  control->SetParent(Form);
  control->SetBounds(0, 0, 40, 30);
  Form->Show();
  Pump();
  // Paints is reset after the form's first paint, so only repaints caused by the notice are
  // counted.
  control->Paints = 0;
  control->Perform(ParentImageChangedMessage, 0, 0);
  Pump();
  EXPECT_EQ(0, control->Paints);
  control->SetAlphaBlend(true);
  // Pump lets the repaint from switching blending on finish before the counter is reset.
  Pump();
  control->Paints = 0;
  control->Perform(ParentImageChangedMessage, 0, 0);
  Pump();
  EXPECT_GE(control->Paints, 1);
}

TEST_F(SkinControlTest, GraphicControlsHaveNoPictureForBadIndexesAndForgetAFreedSkin)
{
  auto* record = SkinRecord<TskDataSkinCustomControl>(Skin, "both");
  // A negative index gives no picture, and the non-windowed control must still paint.
  record->pictureindex = -7;
  auto* control = new TskGraphicSkinCustomControl(Form);
  control->SetParent(Form);
  control->SetSkinDataName("both");
  control->SetSkinData(Skin);
  control->SetBounds(0, 0, 30, 30);
  EXPECT_EQ(nullptr, control->Picture);
  Snapshot(control);
  // Freeing the skin must clear the control's reference, after which it draws clBtnFace.
  delete Skin;
  Skin = nullptr;
  EXPECT_EQ(nullptr, control->GetSkinDataComponent());
  EXPECT_EQ(ColorToRGB(clBtnFace), BitmapPixel(Snapshot(control).get(), 5, 5));
}

} // namespace

namespace {

// A both-ways record whose client patch has a 2 x 2 checker: how it is stretched or tiled shows.
TEST_F(SkinControlTest, GraphicAndWindowedControlsBuildTheSameImageForEveryStretchType)
{
  for (const char* type : {"stfull", "sthorz", "stvert"}) {
    auto pictures = Pictures();
    // Red and white fill two opposite quarters of the blue client patch, leaving a 2 x 2 checker.
    // Client pixel (5, 5) falls in the red quarter under every stretch type.
    FillArea(pictures[0].get(), Rect(24, 4, 30, 10), Red);
    FillArea(pictures[0].get(), Rect(30, 10, 36, 16), White);
    const String text = String("[SKINCONTROLS]\ncount=1\n0=s:label\n[s]\npictureindex=0\nskinrect=20,0,40,20\n"
                               "lefttoppoint=4,4\nrighttoppoint=16,4\nleftbottompoint=4,16\nrightbottompoint=16,16\n"
                               "clientrect=4,4,16,16\nstretcheffect=1\nstretchtype=") +
                        type + "\n";
    TskSkinData* skin = NewSkin(std::move(pictures), text);
    auto* windowed = Control("s", 70, 50);
    windowed->SetSkinData(skin);
    auto* graphic = new TskGraphicSkinCustomControl(Form);
    graphic->SetParent(Form);
    graphic->SetSkinDataName("s");
    graphic->SetSkinData(skin);
    graphic->SetBounds(0, 0, 70, 50);
    // The windowed and graphic controls have the same size and record, so every one of the 70 x 50
    // pixels must match.
    auto a = Snapshot(windowed), b = Snapshot(graphic);
    int differences = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 70; ++x)
        differences += BitmapPixel(a.get(), x, y) != BitmapPixel(b.get(), x, y);
    EXPECT_EQ(0, differences) << type;
    EXPECT_EQ(Red, BitmapPixel(b.get(), 5, 5)) << type;
  }
}

} // namespace

namespace {

// A direct-frame panel with a full stretch lays its client patch as the nearest source pixel of
// every client pixel, at sizes that stretch it up, keep it and shrink it; source columns past
// the picture's right edge stretch as black. Every pixel of the client patch differs, so a
// column or row taken from the wrong place shows.
TEST_F(SkinControlTest, DirectFrameFullStretchTakesTheNearestClientPixel)
{
  auto pictures = Pictures();
  TBitmap* picture = pictures[0].get();
  for (int y = 4; y < 16; ++y)
    for (int x = 0; x < 60; ++x)
      if ((x >= 24 && x < 36) || x >= 54) // the client patches of both records
        picture->GetCanvas()->SetPixels(x, y, static_cast<TColor>(RGB(x * 4, y * 15, 100 + x + y)));
  // "inside": the client patch (24,4)-(36,16) lies in the picture; "past": (54,4)-(66,16), its
  // last 6 columns past the picture's right edge.
  const String text = String("[SKINCONTROLS]\ncount=2\n0=inside:panel\n1=past:panel\n") +
                      "[inside]\npictureindex=0\nskinrect=20,0,40,20\nlefttoppoint=4,4\nrighttoppoint=16,4\n"
                      "leftbottompoint=4,16\nrightbottompoint=16,16\nclientrect=4,4,16,16\nstretcheffect=1\n"
                      "stretchtype=stfull\n"
                      "[past]\npictureindex=0\nskinrect=50,0,70,20\nlefttoppoint=4,4\nrighttoppoint=16,4\n"
                      "leftbottompoint=4,16\nrightbottompoint=16,16\nclientrect=4,4,16,16\nstretcheffect=1\n"
                      "stretchtype=stfull\n";
  TskSkinData* skin = NewSkin(std::move(pictures), text);
  // The expected colours are read from the skin's own copy of the picture.
  TBitmap* source = skin->ActivePictures[0];
  struct Case {
    const char* Record;
    int W, H; // the client is W - 8 x H - 8, from a 12 x 12 patch
  } const cases[] = {{"inside", 90, 70}, {"inside", 20, 20}, {"inside", 14, 12}, {"inside", 33, 9},
                     {"past", 90, 70}, {"past", 15, 30}};
  for (const Case& c : cases) {
    auto* panel = Control<TDirect>(c.Record, c.W, c.H);
    panel->SetSkinData(skin);
    ASSERT_EQ(c.W, panel->GetWidth());
    auto image = Snapshot(panel);
    // The client patch starts at skin x 24 for inside and 54 for past, and is 12 x 12 for both.
    const int sx = std::string(c.Record) == "inside" ? 24 : 54, cw = 12, ch = 12;
    const int nw = c.W - 8, nh = c.H - 8;
    for (int y = 4; y < 4 + nh; ++y)
      for (int x = 4; x < 4 + nw; ++x) {
        // Sampling is at pixel centres. For inside at 90 wide, nw is 82: x 4 gives 24 + 1*12/164 =
        // 24, and x 85 gives 24 + 163*12/164 = 35. At height 9, nh is 1, so py = 4 + 12/2 = 10.
        const int px = sx + (2 * (x - 4) + 1) * cw / (2 * nw), py = 4 + (2 * (y - 4) + 1) * ch / (2 * nh);
        // The picture is 60 wide, so source columns from 60 on have no pixels and are expected
        // black.
        const TColor expected = px < 60 ? BitmapPixel(source, px, py) : Black;
        ASSERT_EQ(expected, BitmapPixel(image.get(), x, y))
            << c.Record << " " << c.W << "x" << c.H << " at " << x << "," << y;
      }
    // Every case places its panel at (10, 10), so each one is deleted before the next is created.
    delete panel;
  }
}

} // namespace
