/*
 * Tests the skinned page control: sheet backgrounds, close buttons, the up-down that scrolls
 * cut-off tabs, the cut-off counts, centred tabs, tab pictures turned toward the page, the active
 * tab reaching into the frame, the strip background, tab heights, tab images, custom tab drawing
 * and the focus rectangle. Each test gets a fresh form from SetUp and builds controls with
 * Pages(), which adds the sheets, binds an optional skin, shows the form and pumps messages. Skins
 * come from NewSkin over the pictures of Pictures() or EdgedPictures() and the record text of
 * Records() or TallActiveRecords(). Results are read from geometry queries, native tab messages
 * and snapshot pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "skin/controls/SkinControlGeometry.h"
#include "skin/input/SkinPageControl.h"
#include "skin/input/SkinUpDown.h"
#include "tests/skin/support/SkinTestSupport.h"

namespace {

// TColor values keep red in the low byte, so Red is 0x0000FF and Blue is 0xFF0000; the pixel
// checks compare against these exact values.
constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

// Picture 0: a tab record's frame (0,0)-(30,30) red with a green client part (5,5)-(25,25); a
// blue tab at (30,0)-(60,20). Picture 1: a 4 x 4 background picture, blue.
std::vector<std::unique_ptr<TBitmap>> Pictures()
{
  std::vector<std::unique_ptr<TBitmap>> p;
  // Picture 0 is 60 x 30: its left half is the tab record's frame, and its right half holds the
  // tab in rows 0 to 20, while rows 20 to 30 stay red.
  p.push_back(SolidPicture(60, 30, Red));
  FillArea(p[0].get(), Rect(5, 5, 25, 25), Green);
  FillArea(p[0].get(), Rect(30, 0, 60, 20), Blue);
  p.push_back(SolidPicture(4, 4, Blue));
  return p;
}

// Builds the text of a skin with one control record, "tab", drawn from picture 0. Its frame
// corners lie on the client rect's corners, so each frame edge is 5 pixels wide. BgPicture goes
// into bgpictureindex: the tests pass -1 where the sheet should show the green client part and 1
// for the blue picture 1.
String Records(int BgPicture)
{
  return "[SKINCONTROLS]\ncount=1\n0=tab:tab\n[tab]\npictureindex=0\nskinrect=0,0,30,30\nclientrect=5,5,25,25\n"
         "lefttoppoint=5,5\nrighttoppoint=25,5\nleftbottompoint=5,25\nrightbottompoint=25,25\n"
         "tabrect=30,0,60,20\nbgpictureindex=" +
         std::to_string(BgPicture) + "\nfontname=Arial\nfontheight=14\n";
}

// Yellow is red plus green, Magenta is red plus blue, in the same TColor layout as Red, Green and
// Blue.
constexpr TColor Yellow = 0x00FFFF, Magenta = 0xFF00FF;

// Picture 0 of Pictures() with a tab whose outer edge (its top three rows) is yellow, an active
// tab at (30,0)-(60,26) four rows taller (blue, yellow top) and a focused tab like it.
String TallActiveRecords(const String& Extra = "")
{
  // The active and focused tab rectangles span rows 0 to 26 of picture 0, against the plain tab's
  // 20. Extra is appended last, so callers can add more keys to the same tab record.
  return Records(-1) + "activetabrect=30,0,60,26\nfocustabrect=30,0,60,26\n" + Extra;
}

std::vector<std::unique_ptr<TBitmap>> EdgedPictures()
{
  // Blue is painted over (30,0)-(60,26) first, which also covers rows 20 to 26 that were red, and
  // only then the yellow top three rows. In the reverse order the blue would hide the edge the
  // orientation tests look for.
  auto p = Pictures();
  FillArea(p[0].get(), Rect(30, 0, 60, 26), Blue);
  FillArea(p[0].get(), Rect(30, 0, 60, 3), Yellow);
  return p;
}

class SkinPageControlTest : public TSkinControlTest {
protected:
  void SetUp() override
  {
    TSkinControlTest::SetUp();
    // The form's place matters: Click and the pixel checks convert between control, form and
    // screen coordinates through it.
    Form = NewForm(100, 100, 400, 300);
  }
  // Creates a page control at (10,10) with width W and height 150, one sheet per caption, all
  // owned by the form. The skin is bound after the sheets are in and before the form is shown, and
  // the final Pump leaves the native window made and painted.
  TskSkinPageControl* Pages(int W, const std::vector<const char*>& Captions, TskSkinData* Skin = nullptr)
  {
    auto* pc = new TskSkinPageControl(Form);
    pc->SetParent(Form);
    pc->SetBounds(10, 10, W, 150);
    for (const char* c : Captions) {
      auto* s = new TskSkinTabSheet(Form);
      s->SetCaption(c);
      s->SetPageControl(pc);
    }
    // Page 0 is activated only when there are pages at all.
    if (!Captions.empty())
      pc->SetActivePageIndex(0);
    if (Skin)
      pc->SetSkinData(Skin);
    Form->Show();
    Pump();
    return pc;
  }
  // Moves the pointer to the point before the press and release, so the control sees the same
  // hover as a real click; one Pump afterwards delivers all three events.
  void Click(TControl* C, int X, int Y)
  {
    const TPoint p = C->ClientToScreen(TPoint{X, Y});
    Display()->InjectMouseMove(p.x, p.y);
    Display()->InjectButton(p.x, p.y, 1, true);
    Display()->InjectButton(p.x, p.y, 1, false);
    Pump();
  }
  // The centre of the close button of visible tab I (page Page) in page-control coordinates
  // (after a paint).
  TPoint CloseCentre(TskSkinPageControl* Pc, int I, int Page = -1)
  {
    Snapshot(Pc);
    auto* s = dynamic_cast<TskSkinCustomTabSheet*>(Pc->GetPage(Page < 0 ? I : Page));
    const TRect item = Pc->GetItemRect(I);
    return TPoint{item.left + (s->CloseRect.left + s->CloseRect.right) / 2,
                  item.top + (s->CloseRect.top + s->CloseRect.bottom) / 2};
  }

  TForm* Form = nullptr;
};

TEST_F(SkinPageControlTest, SheetBackgroundsByPriority)
{
  struct {
    const char* Name;
    // -2 is a sentinel of this table meaning no skin is bound; -1 and 1 are written into the skin
    // as the background picture index.
    int BgPicture;  // -2: no skin
    bool WallPaper;
    TColor Expected;
  } const cases[] = {
      {"unskinned: button face", -2, false, ColorToRGB(clBtnFace)},
      {"a wallpaper ignores the skin", -1, true, Red},
      {"skin client part", -1, false, Green},
      {"skin background picture", 1, false, Blue},
  };
  for (const auto& c : cases) {
    // A new control is made for each case, so one case's wallpaper or skin never reaches the next.
    TskSkinData* skin = c.BgPicture == -2 ? nullptr : NewSkin(Pictures(), Records(c.BgPicture));
    auto* pc = Pages(200, {"One"}, skin);
    auto* sheet = dynamic_cast<TskSkinTabSheet*>(pc->GetPage(0));
    if (c.WallPaper) {
      auto w = SolidPicture(3, 3, Red);
      // w lives until the end of the loop body, which is long enough for the paint below.
      sheet->SetWallPaper(w.get());
    }
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(20, 20);
    // The background is painted into a 20 x 20 bitmap, and only its middle pixel (10,10) decides
    // which source won.
    sheet->PaintSheetBackground(b.GetCanvas()->GetHandle());
    EXPECT_EQ(c.Expected, ColorToRGB(BitmapPixel(&b, 10, 10))) << c.Name;
    delete pc;
  }
}

// Counts the parent-image notices it gets.
template <class TBase>
class TNoticeCounter : public TBase {
public:
  using TBase::TBase;
  // Counts only ParentImageChangedMessage; every message is still passed to the base class, so the
  // counted control keeps working normally.
  int Notices = 0;

protected:
  void WndProc(TMessage& Message) override
  {
    if (Message.Msg == ParentImageChangedMessage)
      ++Notices;
    TBase::WndProc(Message);
  }
};

TEST_F(SkinPageControlTest, AResizedSheetTellsItsWindowedChildrenWhenTheSkinStretches)
{
  struct TCase {
    const char* What;
    String Extra;  // appended to the tab record; null: no skin
    bool Told;
  } cases[] = {
      {"stretched", "stretcheffect=1\n", true},
      {"tiled", "stretcheffect=0\n", false},
      {"no skin", "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // An empty Extra means the control has no skin at all.
    TskSkinData* skin = c.Extra.empty() ? nullptr : NewSkin(Pictures(), Records(-1) + c.Extra);
    auto* pc = Pages(200, {"One"}, skin);
    TTabSheet* sheet = pc->GetPage(0);
    // Two windowed panels and one windowless bevel, all parented to the sheet, so the test can
    // tell windowed children from graphic ones.
    auto* windowed = new TNoticeCounter<TPanel>(Form);
    windowed->SetParent(sheet);
    auto* graphic = new TNoticeCounter<TBevel>(Form);
    graphic->SetParent(sheet);
    auto* other = new TNoticeCounter<TPanel>(Form);
    other->SetParent(sheet);
    // Growing the control from 200 x 150 to 260 x 170 also resizes its sheet, which is what
    // triggers the notices.
    pc->SetBounds(10, 10, 260, 170);
    Pump();
    EXPECT_EQ(c.Told, windowed->Notices > 0);
    EXPECT_EQ(c.Told, other->Notices > 0);
    EXPECT_EQ(0, graphic->Notices) << "a control without a window is not told";
    delete pc;
  }
}

TEST_F(SkinPageControlTest, TheCloseButtonClosesItsOwnPageWhenAllowed)
{
  auto* pc = Pages(300, {"One", "Two", "Three"});
  pc->SetShowCloseButtons(true);
  // OnChanging vetoes every page switch, so clicking a close button can never make that tab's page
  // active.
  pc->OnChanging = [](TObject*, bool& AllowChange) { AllowChange = false; };
  std::vector<String> log;
  bool allow = false;
  pc->OnClose = [&](TObject* Sender, bool& CanClose) {
    log.push_back("close " + dynamic_cast<TTabSheet*>(Sender)->GetCaption());
    CanClose = allow;
  };
  pc->OnAfterClose = [&](TObject*) { log.push_back("after"); };
  // First attempt with allow false: OnClose logs "close Two" and refuses, so the tab stays. The
  // second attempt logs "close Two" and "after", giving three entries in all.
  TPoint p = CloseCentre(pc, 1);
  Click(pc, p.x, p.y);
  EXPECT_TRUE(pc->GetPage(1)->GetTabVisible()) << "refused";
  allow = true;
  p = CloseCentre(pc, 1);
  Click(pc, p.x, p.y);
  EXPECT_EQ(pc->GetPage(0), pc->GetActivePage()) << "the switch was vetoed";
  EXPECT_FALSE(pc->GetPage(1)->GetTabVisible()) << "the page whose button was released closes";
  EXPECT_TRUE(pc->GetPage(0)->GetTabVisible());
  ASSERT_EQ(3u, log.size());
  EXPECT_EQ("close Two", log[1]);
  EXPECT_EQ("after", log[2]);

  // With FreeOnClose, the closed page is freed before OnAfterClose runs, so the handler sees the
  // page count fall from 3 to 2.
  pc->SetFreeOnClose(true);
  pc->OnAfterClose = [&](TObject*) { log.push_back("after, pages " + std::to_string(pc->GetPageCount())); };
  p = CloseCentre(pc, 1, 2);  // "Three" is now the second visible tab
  Click(pc, p.x, p.y);
  EXPECT_EQ("after, pages 2", log.back()) << "freed before OnAfterClose";
}

TEST_F(SkinPageControlTest, AnUpDownScrollsTheTabsOnlyWhileSomeAreCut)
{
  auto* pc = Pages(400, {"First page", "Second page", "Third page"});
  // At width 400 all three tabs fit and no up-down exists; at 150 some are cut and one appears.
  EXPECT_EQ(nullptr, pc->GetUpDown());
  pc->SetWidth(150);
  Pump();
  ASSERT_NE(nullptr, pc->GetUpDown());
  // The up-down's maximum equals the number of tabs cut off, and it sits flush with the control's
  // right edge.
  EXPECT_EQ(pc->ScrolledOutCount(), pc->GetUpDown()->GetMax());
  EXPECT_GT(pc->GetUpDown()->GetMax(), 0);
  EXPECT_EQ(pc->GetWidth() - pc->GetUpDown()->GetWidth(), pc->GetUpDown()->GetLeft());
  pc->GetUpDown()->SetPosition(1);
  EXPECT_EQ(1, pc->LeftScrolledCount()) << "the native tabs scrolled";
  // The position goes back to 0 before widening, so the tabs are not left scrolled when the
  // up-down goes away.
  pc->GetUpDown()->SetPosition(0);
  pc->SetWidth(400);
  Pump();
  EXPECT_EQ(nullptr, pc->GetUpDown());
}

// A single row widened until its tabs fit: the up-down goes (the object, its window and its
// place among the control's children), and narrowed again the control has one up-down, never a
// second beside a left-over one. Only the widening decides here: no tab, row or skin changes.
TEST_F(SkinPageControlTest, WideningUntilTheTabsFitTakesTheUpDownAway)
{
  auto* pc = Pages(150, {"First page", "Second page", "Third page"});
  // Counts the children that are up-downs, so a left-over second one would show up as 2.
  auto UpDowns = [pc] {
    int n = 0;
    for (int i = 0; i < pc->GetControlCount(); ++i)
      n += dynamic_cast<TskSkinUpDown*>(pc->GetControl(i)) != nullptr ? 1 : 0;
    return n;
  };
  // Two rounds check that taking the up-down away and making it again can be repeated.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NE(nullptr, pc->GetUpDown());
    ASSERT_EQ(1, UpDowns());
    // The handle is kept so the test can check afterwards that the old window was destroyed, not
    // just hidden.
    const HWND upDownWindow = pc->GetUpDown()->GetHandle();
    ASSERT_TRUE(IsWindowVisible(upDownWindow));
    pc->SetWidth(400);
    Pump();
    ASSERT_EQ(0, pc->ScrolledOutCount()) << "the tabs do not fit: the test shows nothing";
    EXPECT_EQ(nullptr, pc->GetUpDown());
    EXPECT_FALSE(IsWindow(upDownWindow)) << "the up-down's window is still there";
    EXPECT_EQ(0, UpDowns()) << "an up-down is still in the control";
    pc->SetWidth(150);
    Pump();
  }
  ASSERT_NE(nullptr, pc->GetUpDown());
  EXPECT_EQ(1, UpDowns());
  // The up-down made in the last narrowing must still be wired to scroll the native tabs.
  pc->GetUpDown()->SetPosition(1);
  EXPECT_EQ(1, pc->LeftScrolledCount()) << "the new up-down does not scroll the tabs";
}

// Several rows show every tab: the up-down a single row needed goes from the screen (its window
// and its picture), and the control looks as one that had several rows from the start.
TEST_F(SkinPageControlTest, WithSeveralRowsTheUpDownOfASingleRowLeavesTheScreen)
{
  const std::vector<const char*> captions{"First page", "Second page", "Third page", "Fourth page"};
  auto* pc = Pages(150, captions);
  ASSERT_NE(nullptr, pc->GetUpDown());
  TskSkinUpDown* upDown = pc->GetUpDown();
  const HWND upDownWindow = upDown->GetHandle();
  ASSERT_TRUE(IsWindowVisible(upDownWindow));
  // The up-down's screen rectangle is turned into form coordinates by subtracting the form's
  // position, so Pixel(Form, ...) reads the same place.
  const TPoint at = upDown->ClientToScreen(Point(0, 0));
  const TRect spot = Rect(at.x - Form->GetLeft(), at.y - Form->GetTop(), at.x - Form->GetLeft() + upDown->GetWidth(),
                          at.y - Form->GetTop() + upDown->GetHeight());
  pc->SetMultiLine(true);
  Pump();
  EXPECT_EQ(nullptr, pc->GetUpDown());
  EXPECT_FALSE(IsWindow(upDownWindow)) << "the up-down's window is still there";
  for (int i = 0; i < pc->GetControlCount(); ++i)
    EXPECT_EQ(nullptr, dynamic_cast<TskSkinUpDown*>(pc->GetControl(i))) << "an up-down is still in the control";
  std::vector<COLORREF> shown;
  for (int y = spot.top; y < spot.bottom; ++y)
    for (int x = spot.left; x < spot.right; ++x)
      shown.push_back(Pixel(Form, x, y));
  // The control is deleted so the reference control below takes exactly the same place.
  delete pc;

  auto* rows = new TskSkinPageControl(Form);
  // Multi-line is set before the control gets a parent, so it has several rows from its first
  // layout.
  rows->SetMultiLine(true);
  rows->SetParent(Form);
  rows->SetBounds(10, 10, 150, 150);
  for (const char* c : captions) {
    auto* s = new TskSkinTabSheet(Form);
    s->SetCaption(c);
    s->SetPageControl(rows);
  }
  rows->SetActivePageIndex(0);
  Pump();
  ASSERT_EQ(nullptr, rows->GetUpDown());
  std::vector<COLORREF> expected;
  for (int y = spot.top; y < spot.bottom; ++y)
    for (int x = spot.left; x < spot.right; ++x)
      expected.push_back(Pixel(Form, x, y));
  // Every pixel of the up-down's former place is compared; any difference at all fails.
  ASSERT_EQ(expected.size(), shown.size());
  size_t differing = 0;
  for (size_t i = 0; i < shown.size(); ++i)
    differing += shown[i] != expected[i] ? 1 : 0;
  EXPECT_EQ(0u, differing) << "pixels of the up-down's place look otherwise than without one";
}

// The cut-off counts ask the native control only for the tabs it has; they agree with asking
// for every visible page's tab, whatever the native control holds.
TEST_F(SkinPageControlTest, CutOffCountsAgreeWithEveryVisibleTabsRectangle)
{
  // Adds a tab to the native control only, with no page behind it. The caption is copied into a
  // String because pszText needs writable characters.
  auto insertNative = [](TskSkinPageControl* pc, int Index, const char* Text) {
    String text = Text;
    TCITEMA item;
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageA(pc->GetHandle(), TCM_INSERTITEMA, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&item));
  };
  struct TCase {
    const char* What;
    int Width;
    std::function<void(TskSkinPageControl*)> Change;
    bool Cut, Scrolled;  // whether some tabs are cut off, some scrolled out on the left
  } cases[] = {
      {"all fit", 400, [](TskSkinPageControl*) {}, false, false},
      {"cut off", 150, [](TskSkinPageControl*) {}, true, false},
      {"scrolled", 150,
       [](TskSkinPageControl* pc) {
         ASSERT_NE(nullptr, pc->GetUpDown());
         pc->GetUpDown()->SetPosition(2);
       },
       true, true},
      {"a hidden tab", 150, [](TskSkinPageControl* pc) { pc->GetPage(1)->SetTabVisible(false); }, true, false},
      {"tabs below", 150, [](TskSkinPageControl* pc) { pc->SetTabPosition(tpBottom); }, true, false},
      {"centred", 330,
       [](TskSkinPageControl* pc) {
         pc->SetTabWidth(90);
         pc->SetTabsInCenter(true);
       },
       true, false},
      {"the native control lacks tabs", 150,
       [](TskSkinPageControl* pc) { SendMessageA(pc->GetHandle(), TCM_DELETEITEM, 3, 0); }, true, false},
      {"the native control lacks all tabs", 150,
       [](TskSkinPageControl* pc) { SendMessageA(pc->GetHandle(), TCM_DELETEALLITEMS, 0, 0); }, false, false},
      {"the native control has a tab more", 150,
       [&](TskSkinPageControl* pc) { insertNative(pc, 4, "Native only"); }, true, false},
      {"scrolled to the native control's extra tab", 150,
       [&](TskSkinPageControl* pc) {
         insertNative(pc, 4, "Native only");
         // The thumb-position scroll to 4 makes the native-only tab the first one shown, scrolling
         // the four page tabs out on the left.
         SendMessageA(pc->GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 4), 0);
       },
       true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto* pc = Pages(c.Width, {"First page", "Second page", "Third page", "Fourth page"});
    c.Change(pc);
    Pump();
    int visible = 0;
    for (int i = 0; i < pc->GetPageCount(); ++i)
      visible += pc->GetPage(i)->GetTabVisible() ? 1 : 0;
    // The reference counts ask GetItemRect for every visible page's tab. A tab with width counts
    // as cut if it passes the width minus 3 or lies wholly left of 0: at width 150, a tab ending
    // at 149 is cut because 149 > 147. Only the wholly-left ones also count as scrolled; empty
    // rects, such as tabs the native control lacks, are skipped.
    int cut = 0, left = 0;
    for (int i = 0; i < visible; ++i) {
      const TRect r = pc->GetItemRect(i);
      cut += RectWidth(r) > 0 && (r.right > pc->GetWidth() - 3 || r.right <= 0) ? 1 : 0;
      left += RectWidth(r) > 0 && r.right <= 0 ? 1 : 0;
    }
    EXPECT_EQ(cut, pc->ScrolledOutCount());
    EXPECT_EQ(left, pc->LeftScrolledCount());
    EXPECT_EQ(c.Cut, cut > 0);
    EXPECT_EQ(c.Scrolled, left > 0);
    delete pc;
  }
  // Without a window nothing is cut off, and no window is made to find that out.
  auto* lone = new TskSkinPageControl(Form);
  (new TskSkinTabSheet(Form))->SetPageControl(lone);
  EXPECT_EQ(0, lone->ScrolledOutCount());
  EXPECT_EQ(0, lone->LeftScrolledCount());
  EXPECT_FALSE(lone->HandleAllocated());
  delete lone;
}

// When the class library gives the native control all its tabs again, the up-down is checked
// once all are in. It ends as it does when the same tabs are given by hand, one message after
// the other, each followed by a check.
TEST_F(SkinPageControlTest, TheUpDownAfterAllTabsAreGivenAgainIsAsAfterEachTab)
{
  // Gives the native control its own tabs again, as messages of nobody's sync.
  auto giveByHand = [](TskSkinPageControl* pc) {
    // Reads the native tab count, the selection and each tab's text (at most 64 characters) and
    // image, then deletes all the tabs and inserts them again one message at a time before
    // restoring the selection.
    const HWND wnd = pc->GetHandle();
    const int count = static_cast<int>(SendMessageA(wnd, TCM_GETITEMCOUNT, 0, 0));
    const LRESULT selected = SendMessageA(wnd, TCM_GETCURSEL, 0, 0);
    std::vector<std::pair<std::string, int>> tabs;
    for (int i = 0; i < count; ++i) {
      char text[64] = {};
      TCITEMA item;
      item.mask = TCIF_TEXT | TCIF_IMAGE;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(wnd, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      tabs.emplace_back(text, item.iImage);
    }
    SendMessageA(wnd, TCM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < count; ++i) {
      TCITEMA item;
      item.mask = TCIF_TEXT | TCIF_IMAGE;
      item.pszText = tabs[static_cast<size_t>(i)].first.data();
      item.iImage = tabs[static_cast<size_t>(i)].second;
      SendMessageA(wnd, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    SendMessageA(wnd, TCM_SETCURSEL, static_cast<WPARAM>(selected), 0);
  };
  auto upDown = [](TskSkinPageControl* pc) {
    // Captures the cut-off counts, whether an up-down exists and, when it does, its range,
    // position, visibility and bounds, so two controls can be compared as plain vectors.
    std::vector<int> v{pc->ScrolledOutCount(), pc->LeftScrolledCount(), pc->GetUpDown() != nullptr};
    if (TskSkinUpDown* u = pc->GetUpDown()) {
      const TRect r = u->GetBoundsRect();
      v.insert(v.end(), {u->GetMin(), u->GetMax(), u->GetPosition(), u->GetVisible(), r.left, r.top, r.right, r.bottom});
    }
    return v;
  };
  struct TCase {
    const char* What;
    int Width;
    std::function<void(TskSkinPageControl*)> Change;
    bool UpDown;
  } cases[] = {
      {"a caption changed", 150, [](TskSkinPageControl* pc) { pc->GetPage(0)->SetCaption("1st"); }, true},
      {"a caption shortened until all fit", 300,
       [](TskSkinPageControl* pc) { pc->GetPage(3)->SetCaption("4"); }, false},
      {"the last page active and scrolled to", 150,
       [](TskSkinPageControl* pc) {
         pc->SetActivePageIndex(3);
         pc->GetPage(2)->SetCaption("Third");
       },
       true},
      {"a page added", 150, [&](TskSkinPageControl* pc) { (new TskSkinTabSheet(Form))->SetPageControl(pc); }, true},
      {"a tab hidden and shown", 150,
       [](TskSkinPageControl* pc) {
         pc->GetPage(1)->SetTabVisible(false);
         pc->GetPage(1)->SetTabVisible(true);
       },
       true},
      {"the window made again", 150, [](TskSkinPageControl* pc) { pc->SetTabPosition(tpBottom); }, true},
      {"several rows", 150, [](TskSkinPageControl* pc) { pc->SetMultiLine(true); }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto* synced = Pages(c.Width, {"First page", "Second page", "Third page", "Fourth pages"});
    auto* byHand = Pages(c.Width, {"First page", "Second page", "Third page", "Fourth pages"});
    // Both controls get the same change; only byHand then has its tabs given again message by
    // message, and both must end with the same up-down state.
    c.Change(synced);
    c.Change(byHand);
    Pump();
    giveByHand(byHand);
    Pump();
    EXPECT_EQ(c.UpDown, synced->GetUpDown() != nullptr);
    EXPECT_EQ(upDown(byHand), upDown(synced));
    delete synced;
    delete byHand;
  }
}

TEST_F(SkinPageControlTest, CentredTabsNeedAFixedWidthAndMoveByHalfTheFreeRoom)
{
  auto* pc = Pages(600, {"One", "Two", "Three"});
  pc->SetTabsInCenter(true);
  // Centring is refused while there is no fixed tab width.
  EXPECT_FALSE(pc->GetTabsInCenter()) << "no fixed tab width";
  pc->SetTabWidth(80);
  const int unshifted = pc->GetItemRect(1).left;
  // Turning centring on with tabs at the bottom moves them back to the top and makes the strip
  // background transparent.
  pc->SetTabPosition(tpBottom);
  pc->SetTabsInCenter(true);
  EXPECT_TRUE(pc->GetTabsInCenter());
  EXPECT_EQ(tpTop, pc->GetTabPosition());
  EXPECT_TRUE(pc->GetTabsBGTransparent());
  // The width is 600 and three tabs of 80 take 240, so the free room is 360 and each tab moves
  // right by half of it, 180.
  EXPECT_EQ(180, pc->CenterOffset());
  EXPECT_EQ(unshifted + 180, pc->GetItemRect(1).left);
  Pump();
  const TRect second = pc->GetItemRect(1);
  const TPoint p = pc->ClientToScreen(TPoint{(second.left + second.right) / 2, (second.top + second.bottom) / 2});
  // The press lands on the shifted rectangle, so it selects the tab only if hit testing also uses
  // the offset.
  Display()->InjectButton(p.x, p.y, 1, true);
  Display()->InjectButton(p.x, p.y, 1, false);
  Pump();
  EXPECT_EQ(1, pc->GetActivePageIndex()) << "a press on a moved tab selects it";
}

TEST_F(SkinPageControlTest, TabsShowTheirStateAndTheSkinFrameSurroundsThePage)
{
  auto* pc = Pages(300, {"One", "Two"});
  pc->SetTabMargin(-2);
  // A margin of -2 reads back as -1.
  EXPECT_EQ(-1, pc->GetTabMargin());
  auto shot = Snapshot(pc);
  const TRect active = pc->GetItemRect(0), other = pc->GetItemRect(1);
  EXPECT_EQ(0x800000, ColorToRGB(BitmapPixel(shot.get(), active.left + 1, active.top)) & 0xFFFFFF) << "active frame";
  EXPECT_EQ(ColorToRGB(clBtnFace), ColorToRGB(BitmapPixel(shot.get(), other.left + 2, other.top + 2)));

  TskSkinData* skin = NewSkin(Pictures(), Records(-1));
  auto* skinned = Pages(300, {"One", "Two"}, skin);
  shot = Snapshot(skinned);
  const TRect d = skinned->GetDisplayRect();
  // Two pixels left of the display rect falls inside the 5-pixel frame edge, which is red in the
  // picture.
  EXPECT_EQ(Red, BitmapPixel(shot.get(), d.left - 2, d.top + 10)) << "the frame's left edge";
  const TRect tab = skinned->GetItemRect(1);
  EXPECT_EQ(Blue, BitmapPixel(shot.get(), tab.left + 2, tab.bottom - 3)) << "the tab picture";
}


TEST_F(SkinPageControlTest, TabPicturesAreFlippedOrTurnedTowardThePage)
{
  // The tab picture's outer edge (yellow) faces away from the page on every side.
  struct {
    const char* Name;
    TTabPosition Position;
    bool TextInHorizontal;
    // Selects which entry of edge and opposite is checked for each case.
    int Side;  // 0 top, 1 bottom, 2 left, 3 right of the item rect
  } const cases[] = {
      {"top: as drawn", tpTop, false, 0},
      {"bottom: flipped", tpBottom, false, 1},
      {"left: turned left", tpLeft, false, 2},
      {"right: turned right", tpRight, false, 3},
      {"left with horizontal text", tpLeft, true, 2},
      {"right with horizontal text", tpRight, true, 3},
  };
  for (const auto& c : cases) {
    TskSkinData* skin = NewSkin(EdgedPictures(), Records(-1));
    auto* pc = Pages(300, {"One", "Two"}, skin);
    pc->SetTextInHorizontal(c.TextInHorizontal);
    pc->SetTabPosition(c.Position);
    Pump();
    auto shot = Snapshot(pc);
    const TRect r = pc->GetItemRect(1);
    // The item must be larger than 6 in both directions, or the probe points would fall outside
    // it.
    ASSERT_GT(RectWidth(r), 6) << c.Name;
    ASSERT_GT(RectHeight(r), 6) << c.Name;
    // Each point lies 1 pixel in from one side and 3 pixels along it, inside the three yellow rows
    // once the picture is flipped or turned; the opposite side must show blue.
    const TPoint edge[] = {{r.left + 3, r.top + 1}, {r.left + 3, r.bottom - 2}, {r.left + 1, r.top + 3},
                           {r.right - 2, r.top + 3}};
    const TPoint opposite[] = {edge[1], edge[0], edge[3], edge[2]};
    EXPECT_EQ(Yellow, BitmapPixel(shot.get(), edge[c.Side].x, edge[c.Side].y)) << c.Name;
    EXPECT_EQ(Blue, BitmapPixel(shot.get(), opposite[c.Side].x, opposite[c.Side].y)) << c.Name;
    delete pc;
  }
}

TEST_F(SkinPageControlTest, TheActiveTabReachesIntoThePageFrameOnEverySide)
{
  struct {
    const char* Name;
    TTabPosition Position;
  } const cases[] = {{"top", tpTop}, {"bottom", tpBottom}, {"left", tpLeft}, {"right", tpRight}};
  for (const auto& c : cases) {
    TskSkinData* skin = NewSkin(EdgedPictures(), TallActiveRecords());
    auto* pc = Pages(300, {"One", "Two"}, skin);
    pc->SetTabPosition(c.Position);
    Pump();
    auto shot = Snapshot(pc);
    const TRect item = pc->GetItemRect(0), ext = pc->ActiveTabExtension();
    // The extension is the item rect grown by 6 toward the page.
    const TRect expected[] = {{item.left, item.top, item.right, item.bottom + 6},
                              {item.left, item.top - 6, item.right, item.bottom},
                              {item.left, item.top, item.right + 6, item.bottom},
                              {item.left - 6, item.top, item.right, item.bottom}};
    // The tables are indexed by the tab position's value, in the order top, bottom, left, right.
    const int k = static_cast<int>(c.Position);
    EXPECT_EQ(expected[k].left, ext.left) << c.Name;
    EXPECT_EQ(expected[k].top, ext.top) << c.Name;
    EXPECT_EQ(expected[k].right, ext.right) << c.Name;
    EXPECT_EQ(expected[k].bottom, ext.bottom) << c.Name;
    // Just inside the extension, on the page's side, the tab covers the frame.
    const TPoint inside[] = {{ext.left + 4, ext.bottom - 2}, {ext.left + 4, ext.top + 1},
                             {ext.right - 2, ext.top + 4}, {ext.left + 1, ext.top + 4}};
    EXPECT_EQ(Blue, BitmapPixel(shot.get(), inside[k].x, inside[k].y)) << c.Name;
    delete pc;
  }
}

TEST_F(SkinPageControlTest, TheTabStripShowsTheSkinOrTheParentBehindIt)
{
  struct {
    const char* Name;
    TTabPosition Position;
    bool Transparent;
    TColor Expected;
  } const cases[] = {
      {"top, skin client part", tpTop, false, Green},
      {"top, transparent", tpTop, true, Magenta},
      {"bottom, skin client part", tpBottom, false, Green},
      {"bottom, transparent", tpBottom, true, Magenta},
      {"right, transparent", tpRight, true, Magenta},
  };
  // A magenta form makes a transparent strip recognisable, since neither the skin nor the tabs use
  // magenta.
  Form->SetColor(Magenta);
  for (const auto& c : cases) {
    TskSkinData* skin = NewSkin(Pictures(), Records(-1));
    auto* pc = Pages(300, {"One"}, skin);
    pc->SetTabPosition(c.Position);
    pc->SetTabsBGTransparent(c.Transparent);
    Pump();
    auto shot = Snapshot(pc);
    const TRect item = pc->GetItemRect(0);
    // Beyond the last tab, inside the strip.
    const TPoint p = c.Position == tpRight ? TPoint{(item.left + item.right) / 2, item.bottom + 20}
                                           : TPoint{item.right + 20, (item.top + item.bottom) / 2};
    EXPECT_EQ(c.Expected, BitmapPixel(shot.get(), p.x, p.y)) << c.Name;
    delete pc;
  }
}

TEST_F(SkinPageControlTest, SkinnedTabsTakeTheTabPictureHeightAlsoWhenTheWindowIsMadeLater)
{
  String text = Records(-1);
  // Replaces the 18 characters of the plain tab rectangle, making the tab picture 26 rows high.
  text.replace(text.find("tabrect=30,0,60,20"), 18, "tabrect=30,0,60,26");
  auto* pc = Pages(300, {"One", "Two"}, NewSkin(EdgedPictures(), text));  // bound before Show
  EXPECT_EQ(26, RectHeight(pc->GetItemRect(1)));
  // A new tab position makes the native window again, and the new window must take the picture's
  // height too.
  pc->SetTabPosition(tpBottom);  // the native window is made again
  Pump();
  EXPECT_EQ(26, RectHeight(pc->GetItemRect(1)));
}

TEST_F(SkinPageControlTest, AFixedTabHeightStretchesTheWholeTabPicture)
{
  TskSkinData* skin = NewSkin(EdgedPictures(), Records(-1));
  auto* pc = Pages(300, {"One", "Two"}, skin);
  pc->SetTabHeight(34);
  // The skin is read again so the fixed height of 34 takes effect on the tab picture.
  pc->ChangeSkinData();
  Pump();
  auto shot = Snapshot(pc);
  const TRect r = pc->GetItemRect(1);
  EXPECT_EQ(34, RectHeight(r));
  EXPECT_EQ(Blue, BitmapPixel(shot.get(), r.left + 3, r.bottom - 2)) << "the picture reaches the tab's bottom";
  EXPECT_EQ(Yellow, BitmapPixel(shot.get(), r.left + 3, r.top)) << "the edge stays at the top";
}

TEST_F(SkinPageControlTest, TabImagesGetRoomAndOnDrawSkinTabReplacesTheContents)
{
  auto* pc = Pages(300, {"One", "Two"});
  const int plain = RectWidth(pc->GetItemRect(1));
  auto* images = new TCustomImageList(Form, 12, 12);
  auto red = SolidPicture(12, 12, Red);
  images->Add(red.get(), nullptr);
  pc->SetImages(images);
  Pump();
  // A 12-pixel image list makes each tab exactly 12 pixels wider.
  EXPECT_EQ(plain + 12, RectWidth(pc->GetItemRect(1))) << "room for the image";
  auto shot = Snapshot(pc);
  TRect r = pc->GetItemRect(1);
  bool sawRed = false;
  for (int x = r.left; x < r.right; ++x)
    sawRed |= BitmapPixel(shot.get(), x, (r.top + r.bottom) / 2) == Red;
  EXPECT_TRUE(sawRed) << "the page's image is drawn";

  // With extended drawing and a margin of 0, the image must sit within the tab's first 6 pixels.
  pc->SetTabExtededDraw(true);
  pc->SetTabMargin(0);
  Pump();
  shot = Snapshot(pc);
  r = pc->GetItemRect(1);
  bool redNearLeft = false;
  for (int x = r.left; x < r.left + 6; ++x)
    redNearLeft |= BitmapPixel(shot.get(), x, (r.top + r.bottom) / 2) == Red;
  EXPECT_TRUE(redNearLeft) << "the layout routine pins the image to the left with margin 0";

  std::vector<int> drawn;
  // Each call is recorded as the tab index times 10 plus 1 when active, so page 1 inactive gives
  // 10 and page 0 active gives 1.
  pc->OnDrawSkinTab = [&](int TabIndex, const TRect& Rct, bool Active, bool, TCanvas* Cnvs) {
    drawn.push_back(TabIndex * 10 + (Active ? 1 : 0));
    Cnvs->GetBrush()->SetStyle(bsSolid);
    Cnvs->GetBrush()->SetColor(Magenta);
    Cnvs->FillRect(Rct);
  };
  pc->Invalidate();
  Pump();
  // The list is cleared after the pump, so only the paint made by Snapshot is checked.
  drawn.clear();
  shot = Snapshot(pc);
  r = pc->GetItemRect(1);
  EXPECT_EQ(Magenta, BitmapPixel(shot.get(), (r.left + r.right) / 2, (r.top + r.bottom) / 2));
  EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), 10)) << "page 1, not active";
  EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), 1)) << "page 0, active";

  // Deleting the image list must clear the control's reference to it and give the 12 pixels back.
  delete images;
  EXPECT_EQ(nullptr, pc->GetImages());
  EXPECT_EQ(plain, RectWidth(pc->GetItemRect(1))) << "the room is given back";
}

TEST_F(SkinPageControlTest, TheFocusedActiveTabShowsAFocusRectangle)
{
  // A focus font colour of 255 is the value of Red above, and offset 3 puts the dotted line at the
  // tab's left plus 3.
  TskSkinData* skin = NewSkin(EdgedPictures(), TallActiveRecords("showfocus=1\nfocusoffsetx=3\nfocusoffsety=5\nfocusfontcolor=255\n"));
  auto* pc = Pages(300, {"One", "Two"}, skin);
  pc->SetFocus();
  Pump();
  ASSERT_TRUE(pc->Focused());
  auto shot = Snapshot(pc);
  const TRect r = pc->GetItemRect(0);
  int dots = 0;
  // Scans the column at left plus 3 from row 5 to row 20; more than 3 red pixels means a dotted
  // line is drawn there.
  for (int y = r.top + 5; y < r.top + 20; ++y)
    dots += BitmapPixel(shot.get(), r.left + 3, y) == Red;
  EXPECT_GT(dots, 3) << "a dotted line in the focus font colour, offset 3 from the left";
  // One pixel from the left lies outside the focus rectangle and still shows the blue tab picture.
  EXPECT_EQ(Blue, BitmapPixel(shot.get(), r.left + 1, r.top + 10)) << "outside the focus rectangle";
}

}  // namespace
