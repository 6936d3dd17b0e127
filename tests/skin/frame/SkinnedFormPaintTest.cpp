// What the frame paints (skinned, default and client-drawn, active and inactive), the fades, and
// the window procedure's answers: broadcasts reaching the right controls, caption double clicks,
// the query messages.
#include <cstdint>
#include <string>
#include <vector>

#include "skin/controls/GraphicSkinControl.h"
#include "skin/controls/SkinControl.h"
#include "skin/controls/SkinPanel.h"
#include "skin/foundation/SkinImages.h"
#include "skin/frame/SkinFrameValueObjects.h"
#include "tests/skin/frame/ObjectFrameSkin.h"
#include "tests/skin/frame/SkinFrameTestSupport.h"

namespace {

// Converts a colour that may be a system colour such as clBtnFace into plain RGB, so it can be
// compared with the COLORREF values that Pixel reads back.
COLORREF Rgb(TColor C) { return ColorToRGB(C); }

// Shows another form, so that the forms shown before paint inactive.
void ShowAnotherForm(std::vector<TComponent*>& Owned)
{
  // The form has no owner and is kept in Owned with the other forms the tests create.
  auto* other = new TForm(nullptr);
  Owned.push_back(other);
  other->SetBounds(900, 700, 100, 100);
  // Showing this form activates it, which takes the activation away from the framed form shown
  // before it.
  other->Show();
}

} // namespace

TEST_F(TSkinFrameTest, DefaultFramePaintsRingsCaptionAndFace)
{
  TskSkinnedForm* frame = FramedForm(nullptr);
  TForm* form = frame->OwnerForm();
  form->Show();
  Pump();
  // The two rings of the default frame on a 400x300 window: the outer ring is light at the
  // top-left and dark shadow at the bottom-right, and the inner ring, one pixel in, is highlight
  // and shadow.
  EXPECT_EQ(Rgb(cl3DLight), Pixel(form, 0, 0));
  EXPECT_EQ(Rgb(cl3DDkShadow), Pixel(form, 399, 299));
  EXPECT_EQ(Rgb(clBtnHighlight), Pixel(form, 1, 1));
  EXPECT_EQ(Rgb(clBtnShadow), Pixel(form, 398, 298));
  // At x=2 the face already shows, so on the left edge the two rings are the whole border.
  EXPECT_EQ(Rgb(clBtnFace), Pixel(form, 2, 150));
  EXPECT_EQ(Rgb(clBtnFace), Pixel(form, 200, 150));
  // The caption's stripes: highlight on even rows, shadow on odd ones, away from the text.
  EXPECT_EQ(Rgb(clBtnHighlight), Pixel(form, 30, 3 + 2));
  EXPECT_EQ(Rgb(clBtnShadow), Pixel(form, 30, 3 + 3));
}

TEST_F(TSkinFrameTest, SkinnedFrameActiveAndInactive)
{
  // The cases are: no inactive look at all, a separate inactive picture, and an inactive look
  // rendered from the active picture. The expected rendered colour 227,127,127 lies about halfway
  // between each channel of 200,0,0 and 255.
  struct TCase {
    const char* Name;
    bool InactivePicture;
    bool AutoRender;
    COLORREF Active, Inactive;
  } const cases[] = {
      {"no inactive look", false, false, RGB(200, 0, 0), RGB(200, 0, 0)},
      {"inactive picture", true, false, RGB(200, 0, 0), RGB(0, 0, 200)},
      {"rendered inactive (brighter)", false, true, RGB(200, 0, 0), RGB(227, 127, 127)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The frame picture is solid red with a green client. The extra skin text turns on rendering
    // the inactive image with the brightness effect, and only the third case gets it.
    TskSkinData* skin = PlainFrameSkin(RGB(200, 0, 0), clGreen, nullptr,
                                       c.AutoRender ? "autorenderinginactiveimage=1\ninactiveeffect=iebrightness\n" : "");
    if (c.InactivePicture) {
      auto inactive = SolidPicture(100, 60, RGB(0, 0, 200));
      // A solid blue inactive picture of 100x60 replaces the default one, so any blue in the
      // caption can only come from it.
      skin->inactivepicture->Assign(inactive.get());
    }
    TskSkinnedForm* frame = FramedForm(skin, 200, 100);
    TForm* form = frame->OwnerForm();
    form->Show();
    Pump();
    // The pixel checks below only mean something if the form really is active here, and inactive
    // after the other form is shown.
    ASSERT_TRUE(frame->IsFormActive());
    // (50,2) lies in the top band and (100,50) in the client area.
    EXPECT_EQ(c.Active, Pixel(form, 50, 2));
    EXPECT_EQ(Rgb(clGreen), Pixel(form, 100, 50));
    ShowAnotherForm(Owned);
    Pump();
    ASSERT_FALSE(frame->IsFormActive());
    const COLORREF inactive = Pixel(form, 50, 2);
    // Each channel is compared with a tolerance of 2, because the brightened colour is computed
    // and may round either way.
    EXPECT_NEAR(GetRValue(c.Inactive), GetRValue(inactive), 2);
    EXPECT_NEAR(GetGValue(c.Inactive), GetGValue(inactive), 2);
    EXPECT_NEAR(GetBValue(c.Inactive), GetBValue(inactive), 2);
  }
}

TEST_F(TSkinFrameTest, SkinnedFrameBandsShowTheSkinPixelForPixel)
{
  // Frames as large as the skin picture, larger and between, with tiled and stretched bands:
  // every frame pixel as the four bands built as bitmaps and laid around the client give it.
  auto picture = std::make_unique<TBitmap>();
  // With 24 bits each scanline holds three bytes per pixel in blue, green, red order. Blue is
  // fixed at 0x55, green is y*4 and red is x*2, so a pixel taken from the wrong source row or
  // column shows up as a different colour.
  picture->SetPixelFormat(pf24bit);
  picture->SetSize(100, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      auto* p = static_cast<std::uint8_t*>(picture->ScanLine(y)) + x * 3;
      p[0] = 0x55, p[1] = static_cast<std::uint8_t>(y * 4), p[2] = static_cast<std::uint8_t>(x * 2);
    }
  const struct {
    int W, H;
    bool Stretch;
  } cases[] = {{100, 60, false}, {400, 300, false}, {400, 300, true}, {163, 71, true}, {163, 71, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + (c.Stretch ? " stretched" : " tiled"));
    const std::string stretch = c.Stretch ? "1" : "0";
    auto* skin = new TskSkinData(Holder);
    // The corner points, client rect and stretch flags define the four bands. The same stretch
    // value is used for every band, so each case is wholly tiled or wholly stretched.
    FillFrameSkin(skin, picture.get(), nullptr,
                  "[FORMINFO]\nlefttoppoint=10,25\nrighttoppoint=85,28\nleftbottompoint=12,48\n"
                  "rightbottompoint=83,50\nclientrect=5,20,95,55\nborderwidth=3\nleftstretch=" +
                      stretch + "\ntopstretch=" + stretch + "\nrightstretch=" + stretch + "\nbottomstretch=" +
                      stretch + "\nhittestlefttoppoint=5,5\nhittestrighttoppoint=95,5\n"
                      "hittestleftbottompoint=5,55\nhittestrightbottompoint=95,55\n");
    TskSkinnedForm* frame = FramedForm(skin, c.W, c.H);
    TForm* form = frame->OwnerForm();
    form->Show();
    Pump();
    // The frame must be exactly the requested window size before its pixels are compared with an
    // image of that size.
    ASSERT_EQ(c.W, frame->FrameWidth);
    ASSERT_EQ(c.H, frame->FrameHeight);
    const TRect client = frame->FrameClientRect;
    TBitmap left, top, right, bottom;
    // The four bands are rebuilt from the skin's original corner points and the frame's new ones.
    // This is the reference the painted frame must match.
    BuildFrameEdgeBitmaps(skin->lefttoppoint, skin->righttoppoint, skin->leftbottompoint, skin->rightbottompoint,
                          skin->clientrect, frame->NewLTPoint, frame->NewRTPoint, frame->NewLBPoint,
                          frame->NewRBPoint, client, &left, &top, &right, &bottom, picture.get(),
                          TRect{0, 0, 100, 60}, c.W, c.H, c.Stretch, c.Stretch, c.Stretch, c.Stretch);
    TBitmap expected;
    expected.SetPixelFormat(pf32bit);
    expected.SetSize(c.W, c.H);
    // Left and right are placed below the top band, and the bottom band is drawn last at the last
    // rows, so it covers any overlap at the lower corners.
    expected.GetCanvas()->Draw(0, 0, &top);
    expected.GetCanvas()->Draw(0, top.GetHeight(), &left);
    expected.GetCanvas()->Draw(c.W - right.GetWidth(), top.GetHeight(), &right);
    expected.GetCanvas()->Draw(0, c.H - bottom.GetHeight(), &bottom);
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    // The read surface may be wider than the form, so rows are indexed with the returned width w,
    // not with c.W.
    ASSERT_TRUE(Display()->ReadPixels(GetDisplayWindow(form->GetHandle()), pixels, w, h));
    ASSERT_GE(w, c.W);
    ASSERT_GE(h, c.H);
    for (int y = 0; y < c.H; ++y)
      for (int x = 0; x < c.W; ++x) {
        // Only frame pixels are compared; the client area is skipped.
        if (x >= client.left && x < client.right && y >= client.top && y < client.bottom)
          continue;
        const std::uint32_t p = pixels[static_cast<size_t>(y * w + x)];
        // A read pixel is packed as 0x00RRGGBB and is rebuilt into a COLORREF. ASSERT stops at the
        // first mismatch and reports its coordinates.
        ASSERT_EQ(expected.GetCanvas()->GetPixels(x, y), RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF))
            << "at " << x << "," << y;
      }
  }
}

TEST_F(TSkinFrameTest, AnObjectOnTheBottomBandShowsOverIt)
{
  // The object skin's gauge stands in the bottom band of a frame of the skin's size: painted
  // with the band, half filled.
  TskSkinnedForm* frame = FramedForm(ObjectFrameSkin(Holder), 200, 80);
  // The frame's object named "progress" is looked up as a gauge; a null result would mean the skin
  // has no such object.
  auto* gauge = FrameObject<TskSkinGaugeObject>(frame, "progress");
  ASSERT_NE(nullptr, gauge);
  gauge->Value = 50;
  TForm* form = frame->OwnerForm();
  form->Show();
  Pump();
  // The gauge starts at or below the client top but ends below the client bottom, so its last row
  // lies in the bottom band.
  ASSERT_GE(gauge->ObjectRect.top, frame->FrameClientRect.top);
  const int y = gauge->ObjectRect.bottom - 1;
  ASSERT_GE(y, frame->FrameClientRect.bottom) << "in the bottom band";
  EXPECT_EQ(Rgb(ObjectSkin::GaugeFill), Pixel(form, gauge->ObjectRect.left + 1, y));
  // Two pixels past the gauge's right edge, the same row shows the band's own colour.
  EXPECT_EQ(Rgb(ObjectSkin::Frame), Pixel(form, gauge->ObjectRect.right + 2, y)) << "the band beside it";
}

// The skin data starts empty, so the frame falls back to its default look until the stored skin is
// assigned.
TEST_F(TSkinFrameTest, DefaultFrameUntilASkinIsLoadedThenTheSkin)
{
  auto* stored = new TskCompressedStoredSkin(Holder);
  LoadBuiltinSkin(stored, TBuiltinSkin::bsFrame);
  auto* skin = new TskSkinData(Holder);
  TskSkinnedForm* frame = FramedForm(skin);
  TForm* form = frame->OwnerForm();
  form->Show();
  Pump();
  EXPECT_EQ(Rgb(cl3DLight), Pixel(form, 0, 0));
  // The default frame takes 6 pixels across and 25 down from the 400x300 window.
  EXPECT_EQ(394, form->GetClientWidth());
  EXPECT_EQ(275, form->GetClientHeight());
  // Assigning the stored skin makes the frame reskin; Pump lets it relayout and repaint.
  skin->SetCompressedStoredSkin(stored);
  Pump();
  EXPECT_TRUE(frame->GetSkinLoaded());
  EXPECT_NE(Rgb(cl3DLight), Pixel(form, 0, 0));
  // With the built-in skin the bands take 8 pixels across and 32 down.
  EXPECT_EQ(392, form->GetClientWidth());
  EXPECT_EQ(268, form->GetClientHeight());
}

TEST_F(TSkinFrameTest, ClientDrawnFrame)
{
  // Without a skin: a face with a black outline.
  auto* plain = new TForm(nullptr);
  Owned.push_back(plain);
  plain->SetBorderStyle(bsNone);
  plain->SetBounds(50, 50, 120, 80);
  auto* bare = new TskSkinnedForm(plain);
  // With no nonclient area the frame is drawn inside the client area of a borderless window.
  bare->SetSupportNCArea(false);
  plain->Show();
  Pump();
  EXPECT_EQ(RGB(0, 0, 0), Pixel(plain, 0, 0));
  EXPECT_EQ(Rgb(clBtnFace), Pixel(plain, 5, 5));

  // With a skin: the picture laid out in the client area; hit codes in client coordinates.
  auto* form = new TForm(nullptr);
  Owned.push_back(form);
  form->SetBorderStyle(bsNone);
  form->SetBounds(100, 100, 200, 100);
  auto* frame = new TskSkinnedForm(form);
  frame->SetSupportNCArea(false);
  frame->SetSkinData(PlainFrameSkin(RGB(200, 0, 0), clGreen));
  form->Show();
  Pump();
  // The client is the whole 200-pixel window, because nothing is left outside it.
  EXPECT_EQ(200, form->GetClientWidth());
  EXPECT_EQ(RGB(200, 0, 0), Pixel(form, 50, 2));
  EXPECT_EQ(Rgb(clGreen), Pixel(form, 100, 50));
  struct TCase {
    int X, Y;
    LRESULT Hit;
  } const cases[] = {{1, 50, HTLEFT}, {198, 50, HTRIGHT}, {100, 50, HTCLIENT}, {198, 98, HTBOTTOMRIGHT}};
  // WM_NCHITTEST takes screen coordinates, so each client point is offset by the window's position
  // of 100,100.
  for (const TCase& c : cases)
    EXPECT_EQ(c.Hit, SendMessage(form->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(100 + c.X, 100 + c.Y)))
        << c.X << "," << c.Y;
  // A picture smaller than the window's client area is never left: the client grows to it.
  form->SetClientWidth(40);
  // The client is shrunk to 40 and then the skin is applied again; the width comes back to 100.
  frame->ApplySkin();
  EXPECT_EQ(100, form->GetClientWidth());
}

TEST_F(TSkinFrameTest, FadeSteps)
{
  struct TCase {
    int Target;
    std::size_t Count;
    int First, Last;
  } const cases[] = {{255, 15, 17, 255}, {200, 16, 13, 200}, {14, 14, 1, 14}, {1, 1, 1, 1}};
  for (const TCase& c : cases) {
    const std::vector<int> steps = FadeSteps(c.Target);
    ASSERT_EQ(c.Count, steps.size()) << c.Target;
    EXPECT_EQ(c.First, steps.front());
    EXPECT_EQ(c.Last, steps.back());
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
  }
  // A target of 0 gives no steps at all.
  EXPECT_TRUE(FadeSteps(0).empty());
}

TEST_F(TSkinFrameTest, OpacityAfterTheFade)
{
  struct TCase {
    const char* Name;
    bool AlphaBlend, Animation;
    Byte Value;
    bool Layered;
    int Alpha;
  } const cases[] = {
      {"alpha blend 255: opaque again", true, false, 255, false, 255},
      {"alpha blend 120 stays layered", true, false, 120, true, 120},
      {"fade-in ends opaque", false, true, 200, false, 255},
      {"fade-in to the blend value", true, true, 90, true, 90},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TskSkinnedForm* frame = FramedForm(FrameSkin());
    // The blend value is set before the flag and the animation, so every case starts its fade from
    // the same settings.
    frame->SetAlphaBlendValue(c.Value);
    frame->SetAlphaBlend(c.AlphaBlend);
    frame->AlphaBlendAnimation = c.Animation;
    TForm* form = frame->OwnerForm();
    form->Show();
    // The test clock is moved on before pumping, so a running fade can reach its end.
    Clock->Advance(20);
    Pump();
    // Layering is read from the window's extended style, not from the component.
    const bool layered = (GetWindowLong(form->GetHandle(), GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    EXPECT_EQ(c.Layered, layered);
    // A fade without blending ends fully opaque and unlayered, while a fade with blending stops at
    // the blend value and stays layered.
    EXPECT_EQ(c.Alpha, frame->CurrentFadeAlpha());
  }
}

// ---- Broadcasts ----

namespace {

// Counts how often one control was told of a skin change and of a skin reset.
struct TSkinCounts {
  int Changed = 0;
  int Reset = 0;
};

// A windowed skin control that counts the two notifications and then calls the base, so its
// behaviour does not change.
class TCountingControl : public TskSkinControl {
public:
  TCountingControl(TComponent* AOwner, TSkinCounts* ACounts) : TskSkinControl(AOwner), Counts(ACounts) {}
  void ChangeSkinData() override
  {
    ++Counts->Changed;
    TskSkinControl::ChangeSkinData();
  }
  void ResetSkinIndex() override
  {
    ++Counts->Reset;
    TskSkinControl::ResetSkinIndex();
  }
  TSkinCounts* Counts;
};

// The non-windowed counterpart; only ChangeSkinData is counted for it.
class TCountingGraphic : public TskGraphicSkinControl {
public:
  TCountingGraphic(TComponent* AOwner, TSkinCounts* ACounts) : TskGraphicSkinControl(AOwner), Counts(ACounts) {}
  void ChangeSkinData() override
  {
    ++Counts->Changed;
    TskGraphicSkinControl::ChangeSkinData();
  }
  TSkinCounts* Counts;
};

} // namespace

TEST_F(TSkinFrameTest, SkinChangeReachesExactlyTheControlsOfThatSkin)
{
  TskSkinData* frameSkin = FrameSkin();
  // These are two separate skin data objects with the same built-in content, so a broadcast must
  // follow the object, not the content.
  TskSkinData* controlsA = BuiltinSkinData(Holder, TBuiltinSkin::bsControls);
  TskSkinData* controlsB = BuiltinSkinData(Holder, TBuiltinSkin::bsControls);
  TSkinCounts onA1, onB1, onA2Nested, onA2Graphic, unframed;

  TskSkinnedForm* first = FramedForm(frameSkin);
  TskSkinnedForm* second = FramedForm(frameSkin);
  // The control is owned by Form but can be parented to any window inside it, such as a panel.
  auto add = [](TForm* Form, TWinControl* Parent, TskSkinData* Skin, TSkinCounts* Counts) {
    auto* c = new TCountingControl(Form, Counts);
    c->SetParent(Parent);
    c->SetBounds(10, 10, 20, 20);
    c->SetSkinData(Skin);
    return c;
  };
  add(first->OwnerForm(), first->OwnerForm(), controlsA, &onA1);
  add(first->OwnerForm(), first->OwnerForm(), controlsB, &onB1);
  // A panel on the second form holds one control, so the broadcast has to go down through nested
  // children.
  auto* panel = new TskSkinPanel(second->OwnerForm());
  panel->SetParent(second->OwnerForm());
  panel->SetBounds(0, 0, 100, 100);
  add(second->OwnerForm(), panel, controlsA, &onA2Nested);
  auto* graphic = new TCountingGraphic(second->OwnerForm(), &onA2Graphic);
  graphic->SetParent(second->OwnerForm());
  graphic->SetSkinData(controlsA);
  // A form without the component passes nothing on.
  auto* plain = NewForm();
  add(plain, plain, controlsA, &unframed);
  // Setting skin data during setup may already have counted calls, so every counter starts at
  // zero.
  for (TSkinCounts* c : {&onA1, &onB1, &onA2Nested, &onA2Graphic, &unframed})
    *c = TSkinCounts{};

  // Changing and changed are sent as a pair. The counts show only controls on skin A in framed
  // forms react, nested or not, windowed or not.
  controlsA->SendSkinDataMessage(SkinChangingMessage);
  controlsA->SendSkinDataMessage(SkinChangedMessage);
  EXPECT_EQ(1, onA1.Changed);
  EXPECT_EQ(0, onB1.Changed);
  EXPECT_EQ(1, onA2Nested.Changed);
  EXPECT_EQ(1, onA2Graphic.Changed);
  EXPECT_EQ(0, unframed.Changed);
  // The frames, whose skin did not change, keep their objects.
  EXPECT_FALSE(first->Objects().empty());
  EXPECT_TRUE(first->GetSkinLoaded());

  // The frame's own skin going away: the controls of that skin forget their records first.
  TSkinCounts onFrameSkin;
  // A control that uses the frame's own skin, on the first form.
  add(first->OwnerForm(), first->OwnerForm(), frameSkin, &onFrameSkin);
  onA1 = TSkinCounts{};
  frameSkin->SendSkinDataMessage(SkinChangingMessage);
  // While the frame skin is changing, only its own control resets; the control on skin A is
  // untouched.
  EXPECT_EQ(1, onFrameSkin.Reset);
  EXPECT_EQ(0, onA1.Reset);
  // Closes the changing/changed pair so the frame skin is not left half changed.
  frameSkin->SendSkinDataMessage(SkinChangedMessage);
}

TEST_F(TSkinFrameTest, FrameSkinChangeRebuildsTheFrame)
{
  TskSkinData* skin = FrameSkin();
  TskSkinnedForm* frame = FramedForm(skin);
  frame->OwnerForm()->Show();
  Pump();
  const std::size_t objects = frame->Objects().size();
  ASSERT_GT(objects, 0u);
  int changes = 0;
  // Counts how often the frame reports its own skin change.
  frame->OnChangeSkinData = [&](TObject*) { ++changes; };
  skin->SendSkinDataMessage(SkinChangingMessage);
  // Between changing and changed the frame counts as unloaded and holds no objects. After changed
  // it has the same number of objects again and has reported exactly one change.
  EXPECT_FALSE(frame->GetSkinLoaded());
  EXPECT_TRUE(frame->Objects().empty());
  skin->SendSkinDataMessage(SkinChangedMessage);
  EXPECT_TRUE(frame->GetSkinLoaded());
  EXPECT_EQ(objects, frame->Objects().size());
  EXPECT_EQ(1, changes);
}

TEST_F(TSkinFrameTest, CaptionDoubleClickMaximisesAndRestores)
{
  TskSkinnedForm* frame = FramedForm(FrameSkin());
  TForm* form = frame->OwnerForm();
  form->Show();
  Pump();
  int maximized = 0, restored = 0;
  frame->OnMaximize = [&](TObject*) { ++maximized; };
  frame->OnRestore = [&](TObject*) { ++restored; };
  // lParam is in screen coordinates; y=110 lies in the caption of the form at 100,100.
  SendMessage(form->GetHandle(), WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(200, 110));
  // The frame keeps its own maximised state while the form's window state stays normal; the
  // maximised size is set directly on the bounds.
  EXPECT_EQ(wsMaximized, frame->GetSkinWindowState());
  EXPECT_EQ(wsNormal, form->GetWindowState());
  EXPECT_EQ(Rect(0, 0, 1280, 1000), form->GetBoundsRect());
  // Once maximised the window sits at the top, so its caption is now at y=10.
  SendMessage(form->GetHandle(), WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(200, 10));
  EXPECT_EQ(wsNormal, frame->GetSkinWindowState());
  // Restoring brings back the 400x300 bounds at 100,100.
  EXPECT_EQ(Rect(100, 100, 500, 400), form->GetBoundsRect());
  EXPECT_EQ(1, maximized);
  EXPECT_EQ(1, restored);
  // Without the maximise icon the caption does not maximise.
  frame->SetBorderIcons(biSystemMenu);
  SendMessage(form->GetHandle(), WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(200, 110));
  EXPECT_EQ(wsNormal, frame->GetSkinWindowState());
}

TEST_F(TSkinFrameTest, QueryMessagesAnswer)
{
  TskSkinnedForm* frame = FramedForm(FrameSkin());
  HWND wnd = frame->OwnerForm()->GetHandle();
  // The form answers the form query with a fixed value.
  EXPECT_EQ(12853, SendMessage(wnd, SkinFormQueryMessage, 0, 0));
  TBitmap target;
  target.SetSize(400, 300);
  FillArea(&target, Rect(0, 0, 400, 300), clWhite);
  // The control query draws the frame onto the DC passed in wParam. A pixel in the top band
  // changes, while a client pixel stays white.
  EXPECT_EQ(12851, SendMessage(wnd, SkinControlQueryMessage,
                               reinterpret_cast<WPARAM>(target.GetCanvas()->GetHandle()), 0));
  EXPECT_NE(clWhite, BitmapPixel(&target, 100, 2));
  EXPECT_EQ(clWhite, BitmapPixel(&target, 200, 150));
  // Sent 16802 as lParam, the frame paint message answers with 16802.
  EXPECT_EQ(16802, SendMessage(wnd, SkinFramePaintMessage, 0, 16802));
}

TEST_F(TSkinFrameTest, ComponentLifetime)
{
  // Only a form can own one.
  EXPECT_THROW(delete new TskSkinnedForm(Holder), EInvalidCast);
  // Freed: the form is an ordinary form again.
  TskSkinnedForm* frame = FramedForm(FrameSkin());
  TForm* form = frame->OwnerForm();
  form->Show();
  Pump();
  // After the component is deleted and messages are pumped, the form's caption answers HTCAPTION
  // again.
  delete frame;
  Pump();
  RECT c{};
  GetClientRect(form->GetHandle(), &c);
  EXPECT_EQ(HTCAPTION, SendMessage(form->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(200, 100 + 10)));
  // The freed skin clears the reference.
  TskSkinData* skin = FrameSkin();
  TskSkinnedForm* other = FramedForm(skin);
  // Deleting the skin clears the frame's reference to it, and the frame counts as unloaded.
  delete skin;
  EXPECT_EQ(nullptr, other->GetSkinData());
  EXPECT_FALSE(other->GetSkinLoaded());
  // Property values that are out of range are ignored.
  const int height = other->GetSkinMenu()->DefMenuItemHeight;
  other->SetDefMenuItemHeight(0);
  other->SetMaxMenuItemsInWindow(-1);
  EXPECT_EQ(height, other->GetSkinMenu()->DefMenuItemHeight);
  EXPECT_EQ(0, other->GetSkinMenu()->MaxMenuItemsInWindow);
}

TEST_F(TSkinFrameTest, NotSkinnableSkinKeepsTheOrdinaryFrame)
{
  TskSkinData* skin = FrameSkin();
  skin->SetSkinnableForm(false);
  TskSkinnedForm* frame = FramedForm(skin);
  // On a skin that cannot skin forms, the border icons go straight to the form.
  frame->SetBorderIcons(biSystemMenu | biMaximize);
  frame->ApplySkin();
  TForm* form = frame->OwnerForm();
  EXPECT_FALSE(frame->GetFormSkinnable());
  EXPECT_EQ(TBorderIcons(biSystemMenu | biMaximize), form->GetBorderIcons());
  // Hiding the caption buttons removes the system menu icon and keeps only the maximise icon.
  frame->HideCaptionButtons = true;
  frame->ApplySkin();
  EXPECT_EQ(TBorderIcons(biMaximize), form->GetBorderIcons());
}

namespace {
int NCPaints = 0;
WNDPROC PreviousProc = nullptr;
// Counts WM_NCPAINT and forwards every message to the procedure it replaced.
LRESULT CountingProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
  if (Msg == WM_NCPAINT) ++NCPaints;
  return CallWindowProc(PreviousProc, Wnd, Msg, WParam, LParam);
}
} // namespace

TEST_F(TSkinFrameTest, AHiddenFrameIsPaintedOnceItIsShown)
{
  TskSkinnedForm* frame = FramedForm(PlainFrameSkin(RGB(200, 0, 0), clGreen), 200, 100);
  TForm* form = frame->OwnerForm();
  HWND wnd = form->GetHandle();
  NCPaints = 0;
  // SetWindowLongPtr returns the old procedure, which CountingProc forwards to.
  PreviousProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
  // What a start does to a window before it is shown: sizes, titles, activation.
  for (int i = 0; i < 3; ++i) {
    form->SetBounds(100, 100, 200 + 10 * i, 100 + 10 * i);
    form->SetCaption("Title " + std::to_string(i));
    SendMessage(wnd, WM_ACTIVATE, WA_ACTIVE, 0);
  }
  Pump();
  // Resizing, renaming and activating a hidden window paint no frame.
  EXPECT_EQ(0, NCPaints);
  form->Show();
  Pump();
  EXPECT_GE(NCPaints, 1);
  EXPECT_EQ(RGB(200, 0, 0), Pixel(form, 50, 2));
  EXPECT_EQ(Rgb(clGreen), Pixel(form, 100, 50));
  // The old procedure is put back, so later messages no longer go through CountingProc.
  SetWindowLongPtr(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PreviousProc));
}

namespace {

int FramePaints = 0;
WNDPROC FormProc = nullptr;

LRESULT CountFramePaints(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
  if (Msg == WM_NCPAINT)
    ++FramePaints;
  // Forwards with the ANSI call, matching the ANSI subclassing below.
  return CallWindowProcA(FormProc, Wnd, Msg, WParam, LParam);
}

} // namespace

// A window just shown has its frame painted once, by its first paint: what comes before that
// paint (its size, a new title, an activation) does not paint the frame as well. Once the window
// is painted, an activation paints the frame at once.
TEST_F(TSkinFrameTest, AnActivationPaintsTheFrameAtOnceOnlyWhenNoPaintIsDue)
{
  TskSkinnedForm* frame = FramedForm(PlainFrameSkin(RGB(200, 0, 0), clGreen, nullptr, ""), 200, 100);
  TForm* form = frame->OwnerForm();
  const HWND wnd = form->GetHandle();
  FormProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountFramePaints)));
  FramePaints = 0;
  form->Show();
  // Right after Show the first paint is still due, so the frame paint is deferred to it.
  ASSERT_TRUE(IsFramePaintPending(wnd));
  // Shown, sized, titled and activated on the way: the frame waits for the first paint.
  EXPECT_EQ(0, FramePaints);
  form->SetCaption("Shown");
  // An activation while that paint is due does not paint the frame on its own.
  SendMessageA(wnd, WM_NCACTIVATE, TRUE, 0);
  EXPECT_EQ(0, FramePaints);
  // Pumping delivers the due paint, which paints the frame exactly once.
  Pump();
  EXPECT_FALSE(IsFramePaintPending(wnd));
  EXPECT_EQ(1, FramePaints);
  EXPECT_EQ(RGB(200, 0, 0), Pixel(form, 50, 2));
  FramePaints = 0;
  // With no paint due, a deactivation paints the frame at once, inside SendMessage.
  SendMessageA(wnd, WM_NCACTIVATE, FALSE, 0);
  EXPECT_EQ(1, FramePaints);
  SetWindowLongPtrA(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FormProc));
}

namespace {

// The client background as the form lays it: the picture's part Source copied into a piece of
// its own, which is then stretched (after Type) or tiled from the client's top-left corner.
std::unique_ptr<TBitmap> LaidPicture(TBitmap* Picture, const TRect& Source, bool Stretch, TskStretchType Type, int W,
                                     int H, TColor Under)
{
  const int pw = Source.right - Source.left, ph = Source.bottom - Source.top;
  TBitmap piece;
  piece.SetSize(pw, ph);
  piece.GetCanvas()->CopyRect(Rect(0, 0, pw, ph), Picture->GetCanvas(), Source);
  auto out = std::make_unique<TBitmap>();
  out->SetPixelFormat(pf32bit);
  out->SetSize(W, H);
  // The background is filled with Under first, so any part the picture does not cover stays that
  // colour.
  FillArea(out.get(), Rect(0, 0, W, H), Under);
  TCanvas* c = out->GetCanvas();
  if (Stretch) {
    if (Type == stFull)
      c->StretchDraw(Rect(0, 0, W, H), &piece);
    // stHorz tiles across, each copy stretched to the full height. stVert tiles down, each copy
    // stretched to the full width. The loops go one past W/pw so the last partial tile is drawn
    // too. For example, W=230 and pw=90 give copies at 0, 90 and 180, the last one cut at 230.
    for (int i = 0; Type == stHorz && i <= W / pw; ++i)
      c->StretchDraw(Rect(i * pw, 0, (i + 1) * pw, H), &piece);
    for (int i = 0; Type == stVert && i <= H / ph; ++i)
      c->StretchDraw(Rect(0, i * ph, W, (i + 1) * ph), &piece);
  } else {
    // Without stretching, Type is ignored and the piece is tiled from 0,0 in both directions, with
    // the same one-past bound.
    for (int y = 0; y <= H / ph; ++y)
      for (int x = 0; x <= W / pw; ++x)
        c->Draw(x * pw, y * ph, &piece);
  }
  return out;
}

// What a DC is left with that later drawing on it would see.
struct TDcState {
  COLORREF Bk, Text;
  int BkMode, StretchMode;
  HGDIOBJ Brush, Pen, Font;
  // The defaulted equality compares every field, colours, modes and selected objects alike.
  bool operator==(const TDcState&) const = default;
};

TDcState StateOf(HDC Dc)
{
  // The selected brush, pen and font are read as well, so an erase that leaves its own object
  // selected shows up.
  return TDcState{GetBkColor(Dc),          GetTextColor(Dc),
                  GetBkMode(Dc),           GetStretchBltMode(Dc),
                  GetCurrentObject(Dc, OBJ_BRUSH), GetCurrentObject(Dc, OBJ_PEN),
                  GetCurrentObject(Dc, OBJ_FONT)};
}

} // namespace

// A skinned form erases its client area with the skin's client picture, tiled or stretched. Through
// a DC that clips part of the area away the rest shows that picture; through one that clips all of
// it away no pixel changes, and either way the DC is left as an unclipped erase leaves it.
TEST_F(TSkinFrameTest, ClientPictureErasesTheSameThroughAnyClip)
{
  struct TCase {
    const char* Name;
    bool Stretch;
    TskStretchType Type;
  } const cases[] = {{"tiled", false, stFull},
                     {"stretched", true, stFull},
                     {"stretched across", true, stHorz},
                     {"stretched down", true, stVert}};
  const TColor Under = clLime;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TskSkinData* skin = PlainFrameSkin(clNavy, clSilver);
    // Coloured patches in the picture make a shifted, tiled or stretched copy show up as wrong
    // pixels.
    FillArea(skin->picture, Rect(5, 20, 30, 40), clRed);
    FillArea(skin->picture, Rect(60, 45, 95, 55), clYellow);
    skin->stretcheffect = c.Stretch;
    skin->stretchtype = c.Type;
    TskSkinnedForm* frame = FramedForm(skin, 230, 170);
    TForm* form = frame->OwnerForm();
    form->Show();
    Pump();
    const int w = form->GetClientWidth(), h = form->GetClientHeight();
    ASSERT_GT(w, 90);
    ASSERT_GT(h, 35);
    const auto expected = LaidPicture(skin->picture, skin->clientrect, c.Stretch, c.Type, w, h, Under);

    struct TClip {
      const char* Name;
      TRect Open;  // the part the DC draws on (empty: none)
      bool Whole;  // no clip at all
    } const clips[] = {{"unclipped", Rect(0, 0, w, h), true},
                       {"partly clipped", Rect(7, 5, 120, 61), false},
                       {"clipped away", Rect(0, 0, 0, 0), false}};
    // The unclipped case runs first and records the state the others must match, so the order of
    // clips matters.
    TDcState unclippedState{};
    for (const TClip& clip : clips) {
      SCOPED_TRACE(clip.Name);
      TBitmap target;
      target.SetPixelFormat(pf32bit);
      target.SetSize(w, h);
      FillArea(&target, Rect(0, 0, w, h), Under);
      HDC dc = target.GetCanvas()->GetHandle();
      // A state the erase has to replace, as it does on an unclipped DC.
      SetBkColor(dc, RGB(1, 2, 3));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(4, 5, 6));
      // An empty rectangle clips away everything; the whole case leaves the DC unclipped.
      if (!clip.Whole)
        IntersectClipRect(dc, clip.Open.left, clip.Open.top, clip.Open.right, clip.Open.bottom);
      // WM_ERASEBKGND answers 1 when the background was erased.
      EXPECT_EQ(1, SendMessageA(form->GetHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
      const TDcState state = StateOf(dc);
      if (clip.Whole)
        unclippedState = state;
      else
        EXPECT_TRUE(state == unclippedState);
      // The clip is removed before reading, because GetPixel gives CLR_INVALID for points outside
      // the clipping region.
      SelectClipRgn(dc, nullptr);
      int wrong = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Pixels outside the open part must still show Under, the colour they had before the
          // erase.
          const bool open = x >= clip.Open.left && x < clip.Open.right && y >= clip.Open.top && y < clip.Open.bottom;
          const TColor want = open ? BitmapPixel(expected.get(), x, y) : Under;
          // Only the first three wrong pixels are reported; the rest are only counted.
          if (BitmapPixel(&target, x, y) != want && ++wrong <= 3)
            ADD_FAILURE() << "pixel " << x << "," << y;
        }
      EXPECT_EQ(0, wrong);
    }
    EXPECT_NE(RGB(1, 2, 3), unclippedState.Bk);
  }
}
