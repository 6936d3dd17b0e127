// The layered border: which records are usable, the outer rectangle, the four strips cut from
// the picture, the strip windows around a shown form, the opacities, the hit zones and the
// sizing by a strip.
#include "skin/frame/SkinLayerBorder.h"
#include "tests/skin/frame/SkinFrameTestSupport.h"

namespace {

// Checks the layered border of a skinned form through TskFormLayerBorder. It covers the records it
// refuses, the geometry of its four strip windows and bitmaps, its opacities, and how it answers
// the form's show, hide, window-state and custom messages. LayerSkin builds the test skin,
// optionally with a border rectangle. Several tests show a form and Pump so the border can follow
// it; the fade tests also advance the Clock by 20, so the border's timer takes it from 0 to its
// final opacity. LayerHitZone and LayerSizedBounds are checked as plain functions on a fixed form
// rectangle.
class TLayerBorderTest : public TSkinFrameTest {
protected:
  TskSkinData* LayerSkin(const TRect& BorderRect = TRect{}) { return LayerFrameSkinData(Holder, BorderRect); }
  // Strip pixels are 32-bit, with red in bits 16..23 and alpha in the top byte.
  static int Red(TskBitmap* B, int X, int Y) { return static_cast<int>((*B->PixelPtr(X, Y) >> 16) & 0xFF); }
  static int Alpha(TskBitmap* B, int X, int Y) { return static_cast<int>(*B->PixelPtr(X, Y) >> 24); }
};

} // namespace

TEST_F(TLayerBorderTest, UnusableRecordsShowNothing)
{
  struct TCase {
    const char* Name;
    int Picture, Mask;
  };
  const TCase cases[] = {{"picture index -1", -1, 1}, {"picture index past the list", 99, 1}, {"mask past the list", 0, 99}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TskSkinData* skin = LayerSkin();
    const int base = skin->LayerFrame->pictureindex;
    // The case fields are codes: a Picture of -1 or 99 is used as given, otherwise the valid base
    // index is kept. A Mask of 99 is used, otherwise base + 1.
    skin->LayerFrame->pictureindex = c.Picture == -1 ? -1 : c.Picture == 99 ? 99 : base;
    skin->LayerFrame->maskpictureindex = c.Mask == 99 ? 99 : base + 1;
    TskSkinnedForm* frame = FramedForm(skin);
    frame->OwnerForm()->Show();
    Pump();
    TskFormLayerBorder* border = frame->GetLayerBorder();
    // Without a usable record the border never shows, not even when ShowAt asks for it directly.
    EXPECT_FALSE(border->HasRecord());
    EXPECT_FALSE(border->Shown);
    border->ShowAt(0, 0, 200, 200);
    EXPECT_FALSE(border->Shown);
  }
}

TEST_F(TLayerBorderTest, OuterRectangleAndStripsOfAShownForm)
{
  TskSkinnedForm* frame = FramedForm(LayerSkin());
  frame->OwnerForm()->SetBounds(200, 100, 300, 200);
  frame->OwnerForm()->Show();
  Pump();
  TskFormLayerBorder* border = frame->GetLayerBorder();
  ASSERT_TRUE(border->Shown);
  // The outer rect adds 10 on each side: a form at 200,100 sized 300x200 spans 200..500 by
  // 100..300, so the border spans 190,90 to 510,310, which is 320 by 220.
  EXPECT_EQ(Rect(190, 90, 510, 310), border->OuterRect(200, 100, 300, 200));
  EXPECT_EQ(320, border->BorderWidth);
  EXPECT_EQ(220, border->BorderHeight);
  struct TCase {
    TskLayerSide Side;
    TRect Window;
  };
  // The top and bottom windows span the whole outer width and are 10 high. The side windows cover
  // only the form's height, between them.
  const TCase cases[] = {{lsTop, {190, 90, 510, 100}},
                         {lsBottom, {190, 300, 510, 310}},
                         {lsLeft, {190, 100, 200, 300}},
                         {lsRight, {500, 100, 510, 300}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Side);
    TskFormLayerWindow* w = border->Window(c.Side);
    ASSERT_NE(nullptr, w);
    RECT r{};
    GetWindowRect(w->GetHandle(), &r);
    EXPECT_EQ(c.Window, TRect(r));
    EXPECT_TRUE(IsWindowVisible(w->GetHandle()));
  }
  // The top strip keeps the picture's top rows; the alpha is the mask's grey level.
  TskBitmap* top = border->Strip(lsTop);
  EXPECT_EQ(0, Red(top, 150, 0));
  EXPECT_EQ(9, Red(top, 150, 9));
  EXPECT_EQ(128, Alpha(top, 2, 5));
  EXPECT_EQ(255, Alpha(top, 150, 5));
  // The side strips repeat the rows between the top and the bottom strip.
  TskBitmap* left = border->Strip(lsLeft);
  // The left strip starts at the picture row with red 10 and repeats every 80 rows: strip row 79
  // has red 89 and row 80 is back at 10.
  EXPECT_EQ(10, Red(left, 7, 0));
  EXPECT_EQ(89, Red(left, 7, 79));
  EXPECT_EQ(10, Red(left, 7, 80)) << "the second tile starts over";
  EXPECT_EQ(99, Red(border->Strip(lsBottom), 150, 9));

  // Following the form.
  frame->OwnerForm()->SetBounds(250, 120, 300, 200);
  Pump();
  RECT r{};
  GetWindowRect(border->Window(lsTop)->GetHandle(), &r);
  // A form moved by 50,20 takes its top window with it, to 240,110.
  EXPECT_EQ(Rect(240, 110, 560, 120), TRect(r));
  frame->SetBorderIcons(biSystemMenu | biMaximize);
  frame->SetSkinWindowState(wsMaximized);
  EXPECT_FALSE(border->Shown) << "no border around a maximised form";
  frame->SetSkinWindowState(wsNormal);
  EXPECT_TRUE(border->Shown);
}

TEST_F(TLayerBorderTest, AShortFormHasNoSideStrips)
{
  // With a height of 20, the 10-high top and bottom strips leave no rows between them, so no side
  // windows are made. HideBorder frees the windows, and Window returns nullptr afterwards.
  TskSkinnedForm* frame = FramedForm(LayerSkin());
  TskFormLayerBorder* border = frame->GetLayerBorder();
  frame->OwnerForm()->HandleNeeded();
  border->ShowAt(0, 0, 200, 20);
  EXPECT_TRUE(border->Shown);
  EXPECT_EQ(nullptr, border->Window(lsLeft));
  EXPECT_EQ(nullptr, border->Window(lsRight));
  EXPECT_NE(nullptr, border->Window(lsTop));
  border->HideBorder();
  EXPECT_EQ(nullptr, border->Window(lsTop));
}

TEST_F(TLayerBorderTest, AlphaLevelsAndActivation)
{
  TskSkinnedForm* frame = FramedForm(LayerSkin());
  TskFormLayerBorder* border = frame->GetLayerBorder();
  frame->OwnerForm()->Show();
  Pump();
  struct TCase {
    int Level, Active, Inactive;
  };
  // The level scales the record's 200 and 100: 128 gives 200 * 128 / 255 = 100 and 50, 51 gives 40
  // and 20, and 0 gives 0 for both.
  const TCase cases[] = {{255, 200, 100}, {0, 0, 0}, {128, 100, 50}, {51, 40, 20}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Level);
    border->SetAlphaLevel(c.Level, true);
    EXPECT_EQ(c.Active, border->AlphaValue(true));
    EXPECT_EQ(c.Inactive, border->AlphaValue(false));
    EXPECT_TRUE(border->Shown) << "a zero level hides nothing";
  }
  // SetActive(false, ...) only clears Active; the border stays shown.
  border->SetActive(false, true);
  EXPECT_FALSE(border->Active);
  EXPECT_TRUE(border->Shown);
}

TEST_F(TLayerBorderTest, HitZonesOfTheStrips)
{
  const TRect form{200, 100, 500, 300};
  const TRect e{10, 10, 10, 10};
  struct TCase {
    TskLayerSide Side;
    TPoint P;
    int Zone;
  };
  // Zones: 0 none, 1 left, 2 top, 3 right, 4 bottom, 5 to 8 the top-left, top-right, bottom-left
  // and bottom-right corners. The zone follows the point, not the side asked: lsTop at 195,105
  // beside the left edge gives 1. The corner zones reach a little into the form, as 202,102 and
  // 499,298 show. Points beyond the 10-pixel extents give 0.
  const TCase cases[] = {
      {lsLeft, {195, 200}, 1},   {lsLeft, {185, 200}, 0},   {lsRight, {505, 200}, 3},  {lsRight, {515, 200}, 0},
      {lsTop, {195, 95}, 5},     {lsTop, {202, 102}, 5},    {lsTop, {300, 95}, 2},     {lsTop, {505, 95}, 6},
      {lsTop, {300, 85}, 0},     {lsTop, {195, 105}, 1},    {lsBottom, {195, 305}, 7}, {lsBottom, {300, 305}, 4},
      {lsBottom, {505, 305}, 8}, {lsBottom, {300, 315}, 0}, {lsBottom, {499, 298}, 8}, {lsBottom, {503, 290}, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Side) + " at " + std::to_string(c.P.x) + "," + std::to_string(c.P.y));
    EXPECT_EQ(c.Zone, LayerHitZone(c.Side, c.P, form, e));
  }
}

TEST_F(TLayerBorderTest, SizingByAStrip)
{
  const TRect form{200, 100, 500, 300};
  struct TCase {
    const char* Name;
    int Zone, Dx, Dy;
    TRect Expected;
  };
  // 100 and 800 act as minimum and maximum width. A left-strip move that would go under the
  // minimum leaves the bounds as they were. A right-strip move is clamped to width 100 instead
  // (right 300). A bottom-right move of 2000 stops at width 800 (right 1000) while the height
  // still grows by 5.
  const TCase cases[] = {
      {"left strip 10 right", 1, 10, 0, {210, 100, 500, 300}},
      {"left strip past the minimum", 1, 250, 0, form},
      {"right strip past the minimum is clamped", 3, -250, 0, {200, 100, 300, 300}},
      {"top strip up", 2, 0, -20, {200, 80, 500, 300}},
      {"bottom strip without movement", 4, 0, 0, form},
      {"top-left corner", 5, -5, -5, {195, 95, 500, 300}},
      {"top-right corner", 6, 5, -5, {200, 95, 505, 300}},
      {"bottom-left corner", 7, -5, 5, {195, 100, 500, 305}},
      {"bottom-right past the maximum", 8, 2000, 5, {200, 100, 1000, 305}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Expected, LayerSizedBounds(static_cast<Byte>(c.Zone), form, c.Dx, c.Dy, 100, 50, 800, 600));
  }
}

TEST_F(TLayerBorderTest, ExtentsComeFromTheBorderRectangle)
{
  // A border rectangle 4,6,96,95 gives the non-empty extents 6,4,6,5. With extents the strips take
  // the mouse, so their windows lack WS_EX_TRANSPARENT.
  TskSkinnedForm* frame = FramedForm(LayerSkin(TRect{4, 6, 96, 95}));
  frame->OwnerForm()->Show();
  Pump();
  TskFormLayerBorder* border = frame->GetLayerBorder();
  EXPECT_EQ(Rect(6, 4, 6, 5), border->Extents());
  EXPECT_TRUE(border->HasExtents());
  // Without one, the strips let the mouse through.
  TskSkinnedForm* other = FramedForm(LayerSkin());
  other->OwnerForm()->Show();
  Pump();
  ASSERT_NE(nullptr, other->GetLayerBorder()->Window(lsTop));
  EXPECT_NE(0, GetWindowLong(other->GetLayerBorder()->Window(lsTop)->GetHandle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
  EXPECT_EQ(0, GetWindowLong(border->Window(lsTop)->GetHandle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
}

TEST_F(TLayerBorderTest, TheSkinsSwitchAndTheEndOfASuspensionReachAShownForm)
{
  TskSkinData* skin = LayerSkin();
  TskSkinnedForm* frame = FramedForm(skin);
  frame->OwnerForm()->SetBounds(200, 100, 300, 200);
  frame->OwnerForm()->Show();
  Pump();
  TskFormLayerBorder* border = frame->GetLayerBorder();
  ASSERT_TRUE(border->Shown);

  // The switch reaches the form through its skin, not through the border; Pump lets it arrive.
  skin->SetShowLayeredBorders(false);
  Pump();
  EXPECT_FALSE(border->Shown) << "switched off in the skin, the border goes";
  skin->SetShowLayeredBorders(true);
  Pump();
  EXPECT_TRUE(border->Shown) << "switched on again, the visible form's border comes back";

  // While suspended the border may be hidden; the end of the suspension shows it again, active.
  SendMessageA(frame->OwnerForm()->GetHandle(), LayerBorderUpdateBeginMessage, 0, 0);
  border->HideBorder();
  border->SetActive(false, false);
  // Neither the hide nor the deactivation made during the suspension survives its end.
  SendMessageA(frame->OwnerForm()->GetHandle(), LayerBorderUpdateEndMessage, 0, 0);
  Pump();
  EXPECT_TRUE(border->Shown) << "the end of the suspension refreshes the border";
  EXPECT_TRUE(border->Active);
}

TEST_F(TLayerBorderTest, TheBorderAppearsWithTheFormAtItsFinalOpacity)
{
  // The record's opacities are 200 active and 100 inactive; the form's own opacity scales them.
  struct TCase {
    const char* Name;
    bool AlphaBlend, Animation;
    Byte Value;
    int Active, Inactive;
  } const cases[] = {
      {"no opacity of its own: the border fade", false, false, 255, 200, 100},
      {"alpha blend 120 without a fade-in", true, false, 120, 94, 47},
      {"alpha blend 255 without a fade-in", true, false, 255, 200, 100},
      {"fade-in to full opacity", false, true, 255, 200, 100},
      {"fade-in to the blend value 51", true, true, 51, 40, 20},
  };
  // 120 gives 200 * 120 / 255 = 94 and 100 * 120 / 255 = 47. A value of 255, or no blend of its
  // own, leaves 200 and 100.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TskSkinnedForm* frame = FramedForm(LayerSkin());
    frame->SetAlphaBlendValue(c.Value);
    frame->SetAlphaBlend(c.AlphaBlend);
    frame->AlphaBlendAnimation = c.Animation;
    TForm* form = frame->OwnerForm();
    TskFormLayerBorder* border = frame->GetLayerBorder();
    form->Show();
    // Shown together with the form, and as transparent as the form is until the timer.
    ASSERT_TRUE(border->Shown);
    EXPECT_EQ(0, border->AlphaValue(true));
    EXPECT_NE(0, GetWindowLong(form->GetHandle(), GWL_EXSTYLE) & WS_EX_LAYERED);
    Clock->Advance(20);
    Pump();
    EXPECT_TRUE(border->Shown);
    EXPECT_EQ(c.Active, border->AlphaValue(true));
    EXPECT_EQ(c.Inactive, border->AlphaValue(false));
    // After the fade the form keeps WS_EX_LAYERED only when its own blend is on with a value below
    // 255.
    EXPECT_EQ(c.AlphaBlend && c.Value < 255, (GetWindowLong(form->GetHandle(), GWL_EXSTYLE) & WS_EX_LAYERED) != 0);
    form->Hide();
  }
}

TEST_F(TLayerBorderTest, ABorderSwitchedOffDuringTheFadeDoesNotStayBehind)
{
  TskSkinData* skin = LayerSkin();
  TskSkinnedForm* frame = FramedForm(skin);
  frame->OwnerForm()->Show();
  ASSERT_TRUE(frame->GetLayerBorder()->Shown);
  // The suspension starts before the fade timer fires; the timer then hides the border instead of
  // raising it, and takes the layered style off the form.
  SendMessageA(frame->OwnerForm()->GetHandle(), LayerBorderUpdateBeginMessage, 0, 0);
  Clock->Advance(20);
  Pump();
  EXPECT_FALSE(frame->GetLayerBorder()->Shown) << "an invisible border would have stayed over the desktop";
  EXPECT_EQ(0, GetWindowLong(frame->OwnerForm()->GetHandle(), GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST_F(TLayerBorderTest, HidingTheFormTakesItsBorderAndLeavesItLayeredForTheNextShow)
{
  TskSkinnedForm* frame = FramedForm(LayerSkin());
  TForm* form = frame->OwnerForm();
  form->Show();
  Clock->Advance(20);
  Pump();
  ASSERT_TRUE(frame->GetLayerBorder()->Shown);
  ASSERT_EQ(0, GetWindowLong(form->GetHandle(), GWL_EXSTYLE) & WS_EX_LAYERED);
  form->Hide();
  EXPECT_FALSE(frame->GetLayerBorder()->Shown);
  // The hidden form keeps WS_EX_LAYERED, and the next Show fades in again from 0 and reaches 200,
  // after which the flag goes.
  EXPECT_NE(0, GetWindowLong(form->GetHandle(), GWL_EXSTYLE) & WS_EX_LAYERED);
  form->Show();
  Clock->Advance(20);
  Pump();
  EXPECT_TRUE(frame->GetLayerBorder()->Shown);
  EXPECT_EQ(200, frame->GetLayerBorder()->AlphaValue(true));
  EXPECT_EQ(0, GetWindowLong(form->GetHandle(), GWL_EXSTYLE) & WS_EX_LAYERED);

  // A hidden form that is told it lost the activation drops a border it still had, unless it is
  // marked as about to be shown.
  struct TCase {
    NativeInt Tag;
    bool Kept;
  } const cases[] = {{0, false}, {-10000, true}};
  // ShowBorder on a hidden form, then WM_NCACTIVATE with wParam 0: tag 0 drops the border, tag
  // -10000 keeps it. The tag is reset to 0 after the loop.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tag);
    form->SetTag(c.Tag);
    form->Hide();
    frame->GetLayerBorder()->ShowBorder();
    SendMessageA(form->GetHandle(), WM_NCACTIVATE, 0, 0);
    EXPECT_EQ(c.Kept, frame->GetLayerBorder()->Shown);
  }
  form->SetTag(0);
}

TEST_F(TLayerBorderTest, TheBringToFrontMessageRestoresTheProgramsOrder)
{
  // frame is a separate layered-border form that only receives the message; the three plain forms
  // are shown, and other is brought to the foreground first.
  struct TCase {
    const char* Name;
    NativeInt Tag;
    bool Borders, StayOnTop;
    int Front; // 0 the other form, 1 the main form, 2 the stay-on-top form
    NativeInt TagAfter;
  } const cases[] = {
      {"marked, no stay-on-top form: the main form", -10000, true, false, 1, 0},
      {"marked, a stay-on-top form: it comes over the main form", -10000, true, true, 2, 0},
      {"not marked: nothing moves", 0, true, true, 0, 0},
      {"another tag: nothing moves", 5, true, true, 0, 5},
      {"borders switched off: nothing moves, the mark goes", -10000, false, true, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TskSkinData* skin = LayerSkin();
    TskSkinnedForm* frame = FramedForm(skin);
    TskSkinnedForm* mainFrame = FramedForm(PlainFrameSkin(clNavy, clSilver));
    TskSkinnedForm* otherFrame = FramedForm(PlainFrameSkin(clNavy, clSilver));
    TskSkinnedForm* topFrame = FramedForm(PlainFrameSkin(clNavy, clSilver));
    TForm* main = mainFrame->OwnerForm();
    TForm* other = otherFrame->OwnerForm();
    TForm* top = topFrame->OwnerForm();
    Application->SetMainForm(main);
    main->Show();
    if (c.StayOnTop) {
      top->SetFormStyle(fsStayOnTop);
      top->Show();
    }
    other->Show();
    SetForegroundWindow(other->GetHandle());
    Pump();
    ASSERT_EQ(other->GetHandle(), GetForegroundWindow());
    skin->SetShowLayeredBorders(c.Borders);
    frame->OwnerForm()->SetTag(c.Tag);
    SendMessageA(frame->OwnerForm()->GetHandle(), BringMainFormToFrontMessage, 0, 0);
    Pump();
    const HWND expected = c.Front == 1 ? main->GetHandle() : c.Front == 2 ? top->GetHandle() : other->GetHandle();
    EXPECT_EQ(expected, GetForegroundWindow());
    // The mark -10000 is cleared once the message is handled, even with borders off; any other tag
    // stays as it was.
    EXPECT_EQ(c.TagAfter, frame->OwnerForm()->GetTag());
    // The main form is unset and the plain forms hidden, so the next case starts with none of them
    // shown.
    Application->SetMainForm(nullptr);
    for (TForm* f : {main, other, top})
      f->Hide();
  }
}
