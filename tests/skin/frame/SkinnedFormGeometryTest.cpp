// The frame's geometry: client rectangle, hit codes (also at every zone boundary and with a mask
// rectangle), size limits, region and re-layout, for the skinned frame (the program's frame skin
// and skins made here) and the default frame.
#include "tests/skin/frame/SkinFrameTestSupport.h"

namespace {

// Converts a point given relative to the window's top-left corner into screen coordinates, because
// WM_NCHITTEST carries screen coordinates in its lParam. It then returns the hit code the form
// answers with. Each coordinate is cast to WORD, so MAKELPARAM packs it into 16 bits.
LRESULT HitAt(TskSkinnedForm* Frame, int X, int Y)
{
  RECT w{};
  GetWindowRect(Frame->OwnerForm()->GetHandle(), &w);
  return SendMessage(Frame->OwnerForm()->GetHandle(), WM_NCHITTEST, 0,
                     MAKELPARAM(static_cast<WORD>(w.left + X), static_cast<WORD>(w.top + Y)));
}

// Gives the client area in window coordinates. The client origin's screen position minus the
// window's screen top-left gives the offset, and the size from GetClientRect is added to it.
// Example: a window at (100, 100) with its client origin at (104, 128) and a 392 x 268 client area
// gives 4,28,396,296.
TRect ClientInWindow(TForm* Form)
{
  RECT w{}, c{};
  GetWindowRect(Form->GetHandle(), &w);
  GetClientRect(Form->GetHandle(), &c);
  POINT o{0, 0};
  ClientToScreen(Form->GetHandle(), &o);
  return TRect{o.x - w.left, o.y - w.top, o.x - w.left + c.right, o.y - w.top + c.bottom};
}

// Asks the form for its track-size limits by sending WM_GETMINMAXINFO directly with a zeroed
// structure. Any field the handler leaves untouched therefore reads as 0.
MINMAXINFO MinMax(TForm* Form)
{
  MINMAXINFO info{};
  SendMessage(Form->GetHandle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return info;
}

} // namespace

TEST_F(TSkinFrameTest, ClientRectangleOfEachFrame)
{
  struct TCase {
    const char* Name;
    int Skin; // 0 none, 1 the program's frame skin, 2 a skin without frame records
    TFormBorderStyle Style;
    TRect Client;
  };
  // The rectangles are in window coordinates of a 400 x 300 form. The default frame keeps 3 pixels
  // at the left, right and bottom, and only its caption height differs between the normal form
  // (22) and the tool window (18). A skin without frame records gives the same rectangle as no
  // skin, and a borderless form is client everywhere, even with the program's skin.
  const TCase cases[] = {
      {"default frame", 0, bsSizeable, {3, 22, 397, 297}},
      {"default frame of a tool window", 0, bsSizeToolWin, {3, 18, 397, 297}},
      {"program's frame skin", 1, bsSizeable, {4, 28, 396, 296}},
      {"skin without frame records", 2, bsSizeable, {3, 22, 397, 297}},
      {"no border at all", 1, bsNone, {0, 0, 400, 300}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The skin stays null for case 0, so FramedForm gets no skin and the default frame is drawn.
    TskSkinData* skin = nullptr;
    if (c.Skin == 1)
      skin = FrameSkin();
    if (c.Skin == 2) {
      // Case 2 uses a fresh skin data object filled from empty content, so it holds no frame
      // records.
      skin = new TskSkinData(Holder);
      FillSkinData(skin, {}, "");
    }
    TskSkinnedForm* frame = FramedForm(skin, 400, 300, c.Style);
    frame->OwnerForm()->Show();
    Pump();
    EXPECT_EQ(c.Client, ClientInWindow(frame->OwnerForm()));
  }
}

TEST_F(TSkinFrameTest, HitCodesOfTheProgramsFrame)
{
  TskSkinnedForm* frame = FramedForm(FrameSkin());
  frame->OwnerForm()->Show();
  Pump();
  struct TCase {
    int X, Y;
    LRESULT Hit;
  } const cases[] = {
      {1, 1, HTTOPLEFT},      {398, 1, HTTOPRIGHT}, {1, 298, HTBOTTOMLEFT}, {398, 298, HTBOTTOMRIGHT},
      {200, 1, HTTOP},        {200, 298, HTBOTTOM}, {1, 150, HTLEFT},       {398, 150, HTRIGHT},
      {200, 150, HTCLIENT},   {100, 14, HTCAPTION}, {385, 14, HTOBJECT},    {10, 14, HTOBJECT},
  };
  // The streamed coordinates name the failing point in the message.
  for (const TCase& c : cases)
    EXPECT_EQ(c.Hit, HitAt(frame, c.X, c.Y)) << c.X << "," << c.Y;

  // Maximised: no sizing zones; the borders are plain frame.
  SendMessage(frame->OwnerForm()->GetHandle(), WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  // A double click on the caption maximises through the skinned form's own state, which is checked
  // before the hit codes are read.
  ASSERT_EQ(wsMaximized, frame->GetSkinWindowState());
  // The same left-edge point that answered HTLEFT before now answers HTOBJECT, because a maximised
  // frame has no sizing zones.
  EXPECT_EQ(HTOBJECT, HitAt(frame, 1, 150));
  EXPECT_EQ(HTCAPTION, HitAt(frame, 100, 14));
}

// A form without a border has no frame to hit: its caption buttons, caption and edges of the skin
// are nowhere, a press anywhere reaches the client (the controls under it), with or without a skin.
TEST_F(TSkinFrameTest, AFormWithoutABorderIsClientEverywhere)
{
  // The cast gives the initializer list the element type TskSkinData*, so FrameSkin() and a null
  // skin can share one loop.
  for (TskSkinData* skin : {FrameSkin(), static_cast<TskSkinData*>(nullptr)}) {
    SCOPED_TRACE(skin ? "the program's frame skin" : "no skin");
    TskSkinnedForm* frame = FramedForm(skin, 400, 300, bsNone);
    frame->OwnerForm()->Show();
    Pump();
    int framed = 0;
    // Samples every third column across the top, caption, middle and bottom rows, then every third
    // row along the outer two columns on each side. Every code other than HTCLIENT is counted, so
    // a single frame answer fails the test.
    for (int x = 0; x < 400; x += 3)
      for (int y : {0, 1, 5, 14, 27, 150, 298, 299})
        framed += HitAt(frame, x, y) != HTCLIENT ? 1 : 0;
    for (int y = 0; y < 300; y += 3)
      for (int x : {0, 1, 398, 399})
        framed += HitAt(frame, x, y) != HTCLIENT ? 1 : 0;
    EXPECT_EQ(0, framed) << "points answer as frame";
  }
}

TEST_F(TSkinFrameTest, HitCodesOfTheDefaultFrame)
{
  // A null skin gives the default frame, with a caption 4 pixels lower than the program's skin
  // uses.
  TskSkinnedForm* frame = FramedForm(nullptr);
  frame->OwnerForm()->Show();
  Pump();
  struct TCase {
    int X, Y;
    LRESULT Hit;
  } const cases[] = {
      {1, 1, HTTOPLEFT}, {398, 1, HTTOPRIGHT}, {1, 298, HTBOTTOMLEFT}, {398, 298, HTBOTTOMRIGHT},
      {1, 150, HTLEFT},  {200, 1, HTTOP},      {398, 150, HTRIGHT},    {200, 298, HTBOTTOM},
      {200, 150, HTCLIENT}, {100, 12, HTCAPTION}, {388, 12, HTOBJECT},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(c.Hit, HitAt(frame, c.X, c.Y)) << c.X << "," << c.Y;
  // With Sizeable off, the left-edge point that answered HTLEFT answers HTOBJECT.
  frame->Sizeable = false;
  EXPECT_EQ(HTOBJECT, HitAt(frame, 1, 150));
}

TEST_F(TSkinFrameTest, HitTestOverACaptionButtonStartsTheMouseTimer)
{
  TskSkinnedForm* frame = FramedForm(FrameSkin());
  frame->OwnerForm()->Show();
  Pump();
  // The timer is switched off first, so its being enabled afterwards can only come from the hit
  // test over the close button.
  frame->GetMouseTimer()->SetEnabled(false);
  EXPECT_EQ(HTOBJECT, HitAt(frame, 385, 14));
  EXPECT_TRUE(frame->GetMouseTimer()->GetEnabled());
  // Guards the index before Objects() is read with it.
  ASSERT_GE(frame->GetActiveObject(), 0);
  EXPECT_EQ("closebutton", frame->Objects()[static_cast<std::size_t>(frame->GetActiveObject())]->IDName);
}

TEST_F(TSkinFrameTest, SizeLimits)
{
  struct TCase {
    const char* Name;
    bool Skinned;
    TFormBorderStyle Style;
    int MinW, MinH, MaxW, MaxH;
    bool FullScreen;
    POINT Min, Max;
  };
  // A zero limit means not set. Zero maxima give 1280 x 1000, and with MaximizeOnFullScreen the
  // maximum height becomes 1024. The skin's own minimum is 160 x 32, and a form minimum above it
  // replaces it on that axis only. A minimum above the maximum raises the maximum to it, as with
  // 600 x 450.
  const TCase cases[] = {
      {"default frame", false, bsSizeable, 0, 0, 0, 0, false, {130, 25}, {1280, 1000}},
      {"default frame, dialog minima", false, bsSizeable, 200, 100, 0, 0, false, {200, 100}, {1280, 1000}},
      {"default tool window", false, bsSizeToolWin, 0, 0, 0, 0, false, {130, 21}, {1280, 1000}},
      {"skin: its minimum width", true, bsSizeable, 0, 0, 0, 0, false, {160, 32}, {1280, 1000}},
      {"skin: a minimum above the picture", true, bsSizeable, 300, 0, 0, 0, false, {300, 32}, {1280, 1000}},
      {"skin: a minimum above the skin's", true, bsSizeable, 200, 50, 0, 0, false, {200, 50}, {1280, 1000}},
      {"maxima", true, bsSizeable, 0, 0, 500, 400, false, {160, 32}, {500, 400}},
      {"minimum above the maximum", true, bsSizeable, 600, 450, 500, 400, false, {600, 450}, {600, 450}},
      {"full screen", true, bsSizeable, 0, 0, 0, 0, true, {160, 32}, {1280, 1024}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TskSkinnedForm* frame = FramedForm(c.Skinned ? FrameSkin() : nullptr, 400, 300, c.Style);
    frame->MinWidth = c.MinW;
    frame->MinHeight = c.MinH;
    frame->MaxWidth = c.MaxW;
    frame->MaxHeight = c.MaxH;
    frame->MaximizeOnFullScreen = c.FullScreen;
    // The limits are read straight from the message handler, without showing the form.
    const MINMAXINFO info = MinMax(frame->OwnerForm());
    EXPECT_EQ(c.Min.x, info.ptMinTrackSize.x);
    EXPECT_EQ(c.Min.y, info.ptMinTrackSize.y);
    EXPECT_EQ(c.Max.x, info.ptMaxTrackSize.x);
    EXPECT_EQ(c.Max.y, info.ptMaxTrackSize.y);
  }
}

TEST_F(TSkinFrameTest, AFormSmallerThanTheSkinGrowsToItsMinimum)
{
  // A 50 x 10 form is raised to the skin's minimum of 160 x 32, the same minimum that SizeLimits
  // reads.
  TskSkinnedForm* frame = FramedForm(FrameSkin(), 50, 10);
  EXPECT_EQ(160, frame->OwnerForm()->GetWidth());
  EXPECT_EQ(32, frame->OwnerForm()->GetHeight());
}

TEST_F(TSkinFrameTest, SizeChangeRelaysTheFrame)
{
  TskSkinnedForm* frame = FramedForm(FrameSkin());
  TRect reported{};
  // The callback keeps the last client rectangle the frame reported, for comparison with the
  // window's actual client area.
  frame->OnChangeClientRect = [&](const TRect& R) { reported = R; };
  frame->OwnerForm()->Show();
  Pump();
  // Looks an object up by IDName and returns its ObjectRect. An unknown name returns an empty
  // rectangle, so the comparison fails without an invalid access.
  auto rectOf = [frame](const char* Name) {
    for (TskActiveSkinObject* o : frame->Objects())
      if (o->IDName == Name)
        return o->ObjectRect;
    return TRect{};
  };
  EXPECT_EQ(Rect(376, 5, 394, 23), rectOf("closebutton"));
  EXPECT_EQ(Rect(7, 5, 25, 23), rectOf("sysmenubutton"));
  // The form grows by 100 x 50. The right-anchored close button moves by 100 (376 to 476), while
  // the left-anchored system menu button stays where it was.
  frame->OwnerForm()->SetBounds(100, 100, 500, 350);
  Pump();
  EXPECT_EQ(Rect(476, 5, 494, 23), rectOf("closebutton"));
  EXPECT_EQ(Rect(7, 5, 25, 23), rectOf("sysmenubutton"));
  // The caption begins where the system menu button ends.
  EXPECT_EQ(Rect(25, 0, 392, 27), rectOf("caption"));
  // The reported rectangle matches the real one: the left and top stay at 4,28, and the right and
  // bottom are 500 - 4 and 350 - 4.
  EXPECT_EQ(Rect(4, 28, 496, 346), reported);
  EXPECT_EQ(Rect(4, 28, 496, 346), ClientInWindow(frame->OwnerForm()));
}

TEST_F(TSkinFrameTest, MapSkinRectByCornerAreas)
{
  // Picture 100 x 60, corners at (5, 20) and (95, 55); the form is 60 wider and 40 higher.
  TskSkinnedForm* frame = FramedForm(PlainFrameSkin(clRed, clGreen), 160, 100);
  // Each edge moves only if it lies past the corner point on its axis. An x beyond 95 gains 60 and
  // a y beyond 55 gains 40, so 96,1,99,4 becomes 156,1,159,4 while an x of 2 stays 2.
  frame->OwnerForm()->Show();
  Pump();
  struct TCase {
    const char* Name;
    TRect In, Out;
  } const cases[] = {
      {"in the top-left corner", {1, 1, 4, 4}, {1, 1, 4, 4}},
      {"in the top-right corner", {96, 1, 99, 4}, {156, 1, 159, 4}},
      {"in the bottom-left corner", {1, 56, 4, 59}, {1, 96, 4, 99}},
      {"in the bottom-right corner", {96, 56, 99, 59}, {156, 96, 159, 99}},
      {"across the top", {2, 2, 97, 10}, {2, 2, 157, 10}},
      {"down the left side", {1, 2, 4, 57}, {1, 2, 4, 97}},
      {"across the bottom", {2, 56, 97, 58}, {2, 96, 157, 98}},
      {"down the right side", {96, 2, 99, 57}, {156, 2, 159, 97}},
      {"across the whole", {2, 2, 97, 57}, {2, 2, 157, 97}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(c.Out, frame->MapSkinRect(c.In)) << c.Name;
}

TEST_F(TSkinFrameTest, CornerPointsAtZeroMapEveryRectangleUnchanged)
{
  auto* skin = new TskSkinData(Holder);
  auto picture = SolidPicture(100, 60, clRed);
  // Only a client rectangle is given and no corner points, so rectangles come back unchanged even
  // though the form is 200 wider and 140 higher than the picture.
  FillFrameSkin(skin, picture.get(), nullptr, "[FORMINFO]\nclientrect=5,20,95,55\n");
  TskSkinnedForm* frame = FramedForm(skin, 300, 200);
  frame->OwnerForm()->Show();
  Pump();
  EXPECT_EQ(Rect(96, 1, 99, 4), frame->MapSkinRect(Rect(96, 1, 99, 4)));
  EXPECT_EQ(Rect(2, 2, 97, 57), frame->MapSkinRect(Rect(2, 2, 97, 57)));
}

// ---- Region ----

namespace {

// A black mask with the four 4 x 4 corners cut away (white).
std::unique_ptr<TBitmap> RoundedMask(int W, int H)
{
  // The corner rectangles are computed from the given size, so the mask can be built at any size,
  // including one that does not match the picture.
  auto mask = SolidPicture(W, H, clBlack);
  for (const TRect& r : {Rect(0, 0, 4, 4), Rect(W - 4, 0, W, 4), Rect(0, H - 4, 4, H), Rect(W - 4, H - 4, W, H)})
    FillArea(mask.get(), r, clWhite);
  return mask;
}

bool InWindowRegion(TForm* Form, int X, int Y)
{
  // GetWindowRgn copies the window's region into rgn and returns ERROR when the window has none. A
  // window without a region counts as containing no point. The temporary region is deleted on
  // every path.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  const bool has = GetWindowRgn(Form->GetHandle(), rgn) != ERROR;
  const bool in = has && PtInRegion(rgn, X, Y);
  DeleteObject(rgn);
  return in;
}

bool HasWindowRegion(TForm* Form)
{
  // Only whether a region is set matters here; the temporary region is deleted either way.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  const bool has = GetWindowRgn(Form->GetHandle(), rgn) != ERROR;
  DeleteObject(rgn);
  return has;
}

} // namespace

TEST_F(TSkinFrameTest, MaskGivesAShapedWindowAtAnySize)
{
  auto mask = RoundedMask(100, 60);
  TskSkinnedForm* frame = FramedForm(PlainFrameSkin(clRed, clGreen, mask.get()), 200, 100);
  TForm* form = frame->OwnerForm();
  form->Show();
  Pump();
  struct TCase {
    int X, Y;
    bool In;
  } const cases[] = {{0, 0, false},  {5, 5, true},   {199, 0, false}, {195, 5, true}, {0, 99, false},
                     {199, 99, false}, {100, 1, true}, {100, 50, true}, {2, 50, true}};
  for (const TCase& c : cases)
    EXPECT_EQ(c.In, InWindowRegion(form, c.X, c.Y)) << c.X << "," << c.Y;
  // After the resize, the bottom-right cut follows the form to 259,149, while 250,140 is still
  // inside the shape.
  form->SetBounds(100, 100, 260, 150);
  Pump();
  EXPECT_FALSE(InWindowRegion(form, 259, 149));
  EXPECT_TRUE(InWindowRegion(form, 250, 140));
  // The cut corners are outside the shape: no sizing there, the rest of the edge sizes.
  EXPECT_EQ(HTBOTTOMRIGHT, HitAt(frame, 255, 146));
}

TEST_F(TSkinFrameTest, BadMasksAndRectanglesGiveAUsableWindow)
{
  struct TCase {
    const char* Name;
    int MaskW, MaskH; // 0: no mask
    const char* Client;
  } const cases[] = {
      {"no mask", 0, 0, "5,20,95,55"},
      {"mask of the wrong size", 50, 30, "5,20,95,55"},
      {"empty client rectangle", 0, 0, "5,20,5,20"},
      {"inverted client rectangle", 0, 0, "95,55,5,20"},
  };
  // For each bad input the form must get no window region, keep at least the picture's width,
  // still have a client area of positive size, and resize freely to 300 wide.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* skin = new TskSkinData(Holder);
    auto picture = SolidPicture(100, 60, clRed);
    // A mask width of 0 gives no mask at all, while 50 x 30 gives a mask of the wrong size.
    std::unique_ptr<TBitmap> mask = c.MaskW ? RoundedMask(c.MaskW, c.MaskH) : nullptr;
    FillFrameSkin(skin, picture.get(), mask.get(),
                  String("[FORMINFO]\nlefttoppoint=5,20\nrightbottompoint=95,55\nclientrect=") + c.Client +
                      "\nborderwidth=3\n");
    TskSkinnedForm* frame = FramedForm(skin, 200, 100);
    TForm* form = frame->OwnerForm();
    form->Show();
    Pump();
    EXPECT_FALSE(HasWindowRegion(form));
    EXPECT_GE(form->GetWidth(), 100);
    EXPECT_GT(form->GetClientWidth(), 0);
    EXPECT_GT(form->GetClientHeight(), 0);
    form->SetBounds(100, 100, 300, 200);
    Pump();
    EXPECT_EQ(300, form->GetWidth());
  }
}

namespace {

// The plain frame skin (client 5,20,95,55 of 100 x 60, sizing band of 3, corner zones up to
// 5,5 / 95,5 / 5,55 / 95,55) with a caption object over 4,3,96,19.
const char* CaptionExtra = "captionrect=4,3,96,19\n[SKINOBJECTS]\ncount=1\n0=caption:caption\n"
                           "[caption]\nskinrect=4,3,96,19\ntextrect=2,1,80,15\nfontheight=12\n";

struct THitCase {
  const char* Name;
  int X, Y;
  LRESULT Hit;
};

} // namespace

TEST_F(TSkinFrameTest, HitCodesAtEveryZoneBoundary)
{
  // At 200 x 100 the right and bottom parts move by 100 and 40: client 5,20,195,95; corner
  // zones up to x 5 / from x 195, up to y 5 / from y 95; the band is x < 3, x > 196, y < 3, y > 96.
  TskSkinnedForm* frame = FramedForm(PlainFrameSkin(clNavy, clSilver, nullptr, CaptionExtra), 200, 100);
  frame->OwnerForm()->Show();
  Pump();
  // Each pair of cases straddles one boundary with its last pixel on one side and its first on the
  // other, so the zones are checked for being off by one.
  const THitCase cases[] = {
      {"top_left_corner_last_column", 5, 2, HTTOPLEFT},
      {"top_edge_after_top_left_corner", 6, 2, HTTOP},
      {"top_left_corner_last_row", 2, 5, HTTOPLEFT},
      {"left_edge_below_top_left_corner", 2, 6, HTLEFT},
      {"top_right_corner_first_column", 195, 2, HTTOPRIGHT},
      {"top_edge_before_top_right_corner", 194, 2, HTTOP},
      {"top_right_corner_last_row", 197, 5, HTTOPRIGHT},
      {"right_edge_below_top_right_corner", 197, 6, HTRIGHT},
      {"bottom_left_corner_last_column", 5, 97, HTBOTTOMLEFT},
      {"bottom_edge_after_bottom_left_corner", 6, 97, HTBOTTOM},
      {"bottom_left_corner_first_row", 2, 95, HTBOTTOMLEFT},
      {"left_edge_above_bottom_left_corner", 2, 94, HTLEFT},
      {"bottom_right_corner_first_column", 195, 97, HTBOTTOMRIGHT},
      {"bottom_edge_before_bottom_right_corner", 194, 97, HTBOTTOM},
      {"bottom_right_corner_first_row", 197, 95, HTBOTTOMRIGHT},
      {"right_edge_above_bottom_right_corner", 197, 94, HTRIGHT},
      {"left_band_inner_pixel", 2, 50, HTLEFT},
      {"left_border_past_the_band", 3, 50, HTOBJECT},
      {"right_band_inner_pixel", 197, 50, HTRIGHT},
      {"right_border_past_the_band", 196, 50, HTOBJECT},
      {"bottom_band_inner_pixel", 100, 97, HTBOTTOM},
      {"bottom_border_past_the_band", 100, 96, HTOBJECT},
      {"top_band_over_the_caption", 50, 2, HTTOP},
      {"caption_below_the_band", 50, 3, HTCAPTION},
      {"caption_middle", 50, 10, HTCAPTION},
      {"client_top_left_pixel", 5, 20, HTCLIENT},
      {"border_left_of_the_client", 4, 20, HTOBJECT},
      {"client_bottom_right_pixel", 194, 94, HTCLIENT},
  };
  for (const THitCase& c : cases)
    EXPECT_EQ(c.Hit, HitAt(frame, c.X, c.Y)) << c.Name;
}

TEST_F(TSkinFrameTest, TheMaskRectangleKeepsItsBordersFromSizing)
{
  // A black mask (all of the picture is window) whose rectangle takes in the left border: the
  // left border no longer sizes, the right one still does.
  auto mask = SolidPicture(100, 60, clBlack);
  TskSkinnedForm* frame = FramedForm(PlainFrameSkin(clNavy, clSilver, mask.get(), "maskrectarea=0,20,95,55\n"), 200, 100);
  frame->OwnerForm()->Show();
  Pump();
  // The left border at x 1 lies inside the mask rectangle (which starts at x 0), so it no longer
  // sizes. The right border at x 198 is past its mapped right edge, and the top-left corner at y 1
  // is above its top at 20.
  const THitCase cases[] = {
      {"left_border_inside_the_mask_rectangle", 1, 50, HTOBJECT},
      {"right_border_outside_the_mask_rectangle", 198, 50, HTRIGHT},
      {"top_left_corner_above_the_mask_rectangle", 1, 1, HTTOPLEFT},
  };
  for (const THitCase& c : cases)
    EXPECT_EQ(c.Hit, HitAt(frame, c.X, c.Y)) << c.Name;
}
