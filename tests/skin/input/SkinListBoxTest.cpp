// The skinned list box: items and selection, the scroll bars it keeps in step with its inner
// list, the caption bar and its auto-repeat, the empty-list query and the message hook.
#include "skin/controls/SkinScrollBar.h"
#include "tests/skin/input/SkinListTestSupport.h"

namespace {

class SkinListBoxTest : public SkinListTest {
protected:
  // An unskinned list of Count items "item 0" ... on a shown form; the inner list is
  // W - 4 x H - 4 (the frame's two-pixel default border... see ArrangeListBox).
  TTestListBox* NewList(int Count, int W = 120, int H = 104)
  {
    // Each call makes a fresh 400 x 300 form, so a test may call NewList more than once. Items are
    // added only after the form is shown.
    Form = NewForm(100, 100, 400, 300);
    auto* l = Add<TTestListBox>(Form, "List", 10, 10, W, H);
    Form->Show();
    for (int i = 0; i < Count; ++i)
      l->GetItems()->Add("item " + std::to_string(i));
    return l;
  }
  TForm* Form = nullptr;
};

TEST_F(SkinListBoxTest, EightItemsInAFiveRowListShowAVerticalBarUntilTheyFit)
{
  // With H 104 the inner list is 100 high, and Page 5 means five 20-pixel rows. Eight items
  // therefore give Page and Large 5 and Max 7, the last index.
  auto* l = NewList(8, 120, 104);
  ASSERT_EQ(l->GetListBox()->GetHeight(), 100);
  ASSERT_NE(l->GetScrollBar(), nullptr);
  auto* bar = Bar(l->GetScrollBar());
  EXPECT_EQ(bar->Kind, sbVertical);
  EXPECT_EQ(bar->Page, 5);
  EXPECT_EQ(bar->Large, 5);
  EXPECT_EQ(bar->Max, 7);
  // The bar stands at the right of the inner list.
  EXPECT_EQ(bar->GetLeft() + bar->GetWidth(), l->GetWidth() - 1);
  EXPECT_LE(l->GetListBox()->GetLeft() + l->GetListBox()->GetWidth(), bar->GetLeft());
  // While six items remain the bar stays. At five they fit, so the bar goes and the inner list
  // regains the full W - 4 width.
  l->GetItems()->Delete(0);
  l->GetItems()->Delete(0);
  EXPECT_NE(l->GetScrollBar(), nullptr);
  l->GetItems()->Delete(0);
  EXPECT_EQ(l->GetScrollBar(), nullptr);
  EXPECT_EQ(l->GetListBox()->GetWidth(), l->GetWidth() - 4);
}

// Items given as a batch (the list not redrawing meanwhile) bring the bar up to date when the
// batch ends: shown with its range for a list that outgrew its rows, gone for one that fits.
// The form is not shown yet, so no paint brings the bar along.
TEST_F(SkinListBoxTest, ABatchOfItemsBringsTheBarUpToDateWhenItEnds)
{
  Form = NewForm(100, 100, 400, 300);
  auto* l = Add<TTestListBox>(Form, "List", 10, 10, 120, 104);
  TStringList Batch;
  for (int i = 0; i < 12; ++i) Batch.Add("item " + std::to_string(i));
  // AddStrings adds the twelve items in one call, so the bar's Max is 11 and its Page is 5.
  l->GetItems()->AddStrings(&Batch);
  ASSERT_NE(l->GetScrollBar(), nullptr);
  EXPECT_EQ(Bar(l->GetScrollBar())->Max, 11);
  EXPECT_EQ(Bar(l->GetScrollBar())->Page, 5);
  // Deleting nine items between BeginUpdate and EndUpdate leaves three, which fit, so the bar is
  // gone once EndUpdate runs.
  l->GetItems()->BeginUpdate();
  for (int i = 0; i < 9; ++i) l->GetItems()->Delete(0);
  l->GetItems()->EndUpdate();
  EXPECT_EQ(l->GetScrollBar(), nullptr);
  EXPECT_EQ(l->GetListBox()->GetWidth(), l->GetWidth() - 4);
}

TEST_F(SkinListBoxTest, TheListScrollsThroughItsBarAndTheBarFollowsTheList)
{
  auto* l = NewList(20);
  auto* bar = Bar(l->GetScrollBar());
  ASSERT_NE(bar, nullptr);
  // Moving the bar sets the list's top index to the same value.
  bar->SetPosition(6);
  EXPECT_EQ(l->GetListBox()->GetTopIndex(), 6);
  // The wheel moves the list one line and the bar follows.
  l->GetListBox()->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_GT(l->GetListBox()->GetTopIndex(), 6);
  EXPECT_EQ(bar->Pos, l->GetListBox()->GetTopIndex());
  // Keys move the selection and the view with it.
  l->GetListBox()->SetItemIndex(0);
  l->GetListBox()->SetTopIndex(0);
  for (int i = 0; i < 7; ++i)
    Key(l->GetListBox(), VK_DOWN);
  EXPECT_EQ(l->GetItemIndex(), 7);
  // UpdateScrollBars brings the bar's position to the list's new top index.
  l->UpdateScrollBars();
  EXPECT_EQ(bar->Pos, l->GetListBox()->GetTopIndex());
  EXPECT_GT(bar->Pos, 0);
  Key(l->GetListBox(), VK_END);
  EXPECT_EQ(l->GetItemIndex(), 19);
}

TEST_F(SkinListBoxTest, RowCountSizesTheListToItsRows)
{
  struct Case {
    const char* Name;
    bool CaptionMode;
    int Expected;
  } const cases[] = {{"plain", false, 104}, {"with caption", true, 124}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* l = NewList(5);
    l->SetCaptionMode(c.CaptionMode);
    l->SetRowCount(5);
    EXPECT_EQ(l->GetHeight(), c.Expected);
    EXPECT_EQ(l->GetScrollBar(), nullptr);
  }
}

TEST_F(SkinListBoxTest, ColumnsTurnTheBarHorizontalWithOnePagePerColumn)
{
  // The list is 184 wide with three columns. Forty short items overflow them, so the bar turns
  // horizontal with a page of three and lies along the bottom.
  auto* l = NewList(0, 184, 104);
  l->SetColumns(3);
  for (int i = 0; i < 40; ++i)
    l->GetItems()->Add("c" + std::to_string(i));
  l->UpdateScrollBars();
  ASSERT_NE(l->GetScrollBar(), nullptr);
  auto* bar = Bar(l->GetScrollBar());
  EXPECT_EQ(bar->Kind, sbHorizontal);
  EXPECT_EQ(bar->Page, 3);
  EXPECT_EQ(bar->GetTop() + bar->GetHeight(), l->GetHeight() - 1);
}

TEST_F(SkinListBoxTest, AWideItemGetsAHorizontalBarThatShiftsTheText)
{
  auto* l = NewList(3);
  l->GetItems()->Add(String(60, 'W'));
  // The 60-character item is wider than the list, so the horizontal bar's Max exceeds its Page.
  l->SetHorizontalExtent(true);
  ASSERT_NE(l->GetHScrollBar(), nullptr);
  auto* h = Bar(l->GetHScrollBar());
  EXPECT_GT(h->Max, h->Page);
  const int step = h->Small;
  EXPECT_GT(step, 0);
  // VK_RIGHT moves the bar by its small step, and the list's text offset follows to the same
  // value.
  Word key = VK_RIGHT;
  l->GetListBox()->Perform(WM_KEYDOWN, key, 0);
  EXPECT_EQ(h->Pos, step);
  EXPECT_EQ(l->GetListBox()->GetHorzOffset(), step);
  // A wider list lowers the offset by the same amount.
  l->GetListBox()->SetHorzOffset(30);
  // Widening the inner list by 10 lowers an offset of 30 to 20.
  l->GetListBox()->SetBounds(l->GetListBox()->GetLeft(), l->GetListBox()->GetTop(), l->GetListBox()->GetWidth() + 10,
                             l->GetListBox()->GetHeight());
  EXPECT_EQ(l->GetListBox()->GetHorzOffset(), 20);
  // Turning the extent off removes the bar and resets the offset to 0.
  l->SetHorizontalExtent(false);
  EXPECT_EQ(l->GetHScrollBar(), nullptr);
  EXPECT_EQ(l->GetListBox()->GetHorzOffset(), 0);
}

TEST_F(SkinListBoxTest, SelectionBySingleAndMultipleClicks)
{
  auto* l = NewList(6);
  int clicks = 0;
  l->OnListBoxClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, l);
    ++clicks;
  };
  // Rows are 20 high, so y 45 falls in row 2 and y 65 in row 3.
  Click(l->GetListBox(), 10, 45);
  EXPECT_EQ(l->GetItemIndex(), 2);
  EXPECT_EQ(clicks, 1);
  l->SetMultiSelect(true);
  l->SetExtandedSelect(true);
  // Clicking item 0 and then shift-clicking item 3 under extended selection selects 0 through 3,
  // four items.
  Click(l->GetListBox(), 10, 5);
  Mouse(l->GetListBox(), WM_LBUTTONDOWN, 10, 65, MK_LBUTTON | MK_SHIFT);
  Mouse(l->GetListBox(), WM_LBUTTONUP, 10, 65, MK_SHIFT);
  EXPECT_EQ(l->GetListBox()->GetSelCount(), 4);
  EXPECT_TRUE(l->GetSelected(0));
  EXPECT_TRUE(l->GetSelected(3));
  EXPECT_FALSE(l->GetSelected(4));
}

TEST_F(SkinListBoxTest, TheEmptyListQueryPaintsOnlyAnEmptyList)
{
  auto* l = NewList(0);
  TBitmap b;
  b.SetSize(20, 20);
  b.GetCanvas()->GetBrush()->SetColor(clRed);
  b.GetCanvas()->FillRect(Rect(0, 0, 20, 20));
  // Message 0xBC4A with a canvas handle paints the empty list over the red bitmap, leaving
  // clWindow at the sampled pixel, and returns its lParam of 16802.
  const LRESULT r = l->GetListBox()->Perform(0xBC4A, reinterpret_cast<WPARAM>(b.GetCanvas()->GetHandle()), 16802);
  EXPECT_EQ(r, 16802);
  EXPECT_EQ(ColorToRGB(BitmapPixel(&b, 5, 5)), ColorToRGB(clWindow));
  // Without a canvas the empty list still answers 16802. Any other lParam, or a list that has
  // items, gets 0.
  EXPECT_EQ(l->GetListBox()->Perform(0xBC4A, 0, 16802), 16802);
  EXPECT_EQ(l->GetListBox()->Perform(0xBC4A, 0, 5), 0);
  l->GetItems()->Add("x");
  EXPECT_EQ(l->GetListBox()->Perform(0xBC4A, 0, 16802), 0);
}

TEST_F(SkinListBoxTest, TheHookStopsAMessageBeforeTheListSeesIt)
{
  auto* l = NewList(3);
  // The hook sees each message before the list does. Clearing PassOn on WM_KEYDOWN keeps the Down
  // key from moving the selection.
  l->Hook = [](TMessage& M, bool& PassOn) {
    if (M.Msg == WM_KEYDOWN)
      PassOn = false;
  };
  l->SetItemIndex(0);
  Key(l->GetListBox(), VK_DOWN);
  EXPECT_EQ(l->GetItemIndex(), 0);
  l->Hook = nullptr;
  Key(l->GetListBox(), VK_DOWN);
  EXPECT_EQ(l->GetItemIndex(), 1);
}

TEST_F(SkinListBoxTest, EveryPublicOperationSurvivesAnEmptyListAndABadIndex)
{
  auto* l = NewList(0);
  // An index past the end leaves no selection, which reads as -1. The calls that follow must not
  // throw on the empty list, and only Get with a bad index throws EListError.
  l->SetItemIndex(5);
  EXPECT_EQ(l->GetItemIndex(), -1);
  l->SetTopIndex(9);
  l->Clear();
  l->UpdateScrollBars();
  EXPECT_EQ(l->ItemAtPos(Point(5, 5), true), -1);
  EXPECT_THROW(l->GetItems()->Get(3), EListError);
  l->Repaint();
  Snapshot(l);
}

// --- caption bar -----------------------------------------------------------------------------

class SkinListCaptionTest : public SkinListBoxTest {
protected:
  TTestListBox* CaptionList(int Count)
  {
    // A 150 x 124 list leaves five 20-pixel rows under the caption. Repaint runs before the tests
    // read the caption button rects.
    auto* l = NewList(Count, 150, 124);
    l->SetCaptionMode(true);
    l->Repaint();
    return l;
  }
  // The middle of caption button I.
  static TPoint At(TTestListBox* L, int I)
  {
    const TRect r = L->GetCaptionButton(I).Rect;
    return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void Press(TTestListBox* L, int I) { L->MouseDown(mbLeft, 0, At(L, I).x, At(L, I).y); }
  void Release(TTestListBox* L, int I) { L->MouseUp(mbLeft, 0, At(L, I).x, At(L, I).y); }
  // Advances the test clock in 10 ms steps and pumps after each one, so timers fire as the clock
  // passes their time.
  void Wait(DWORD Ms)
  {
    for (DWORD t = 0; t < Ms; t += 10) {
      Clock->Advance(10);
      Pump();
    }
  }
};

TEST_F(SkinListCaptionTest, TheButtonsOfTheDefaultLookFollowTheCaptionHeight)
{
  auto* l = CaptionList(3);
  const int w = l->GetWidth();
  // Each button is 17 wide and 16 high, two pixels in from the top. Button 0 ends two pixels from
  // the right edge, and each next button sits 17 further left.
  EXPECT_EQ(l->GetCaptionButton(0).Rect, Rect(w - 19, 2, w - 2, 18));
  EXPECT_EQ(l->GetCaptionButton(1).Rect, Rect(w - 36, 2, w - 19, 18));
  EXPECT_EQ(l->GetCaptionButton(2).Rect, Rect(w - 53, 2, w - 36, 18));
  // A 12-pixel caption shrinks the button width to 9.
  l->SetDefaultCaptionHeight(12);
  l->Repaint();
  EXPECT_EQ(RectWidth(l->GetCaptionButton(0).Rect), 9);
}

TEST_F(SkinListCaptionTest, HoldingTheDownButtonStepsAfterTheFirstDelayAndOnRelease)
{
  auto* l = CaptionList(20);
  l->SetItemIndex(0);
  // Button 1 is the down button, and a press on it does not step at once.
  Press(l, 1);
  EXPECT_EQ(l->GetItemIndex(), 0);
  Wait(550);
  EXPECT_EQ(l->GetItemIndex(), 0);  // the first tick only switches to the fast rate
  Wait(450);
  EXPECT_EQ(l->GetItemIndex(), 5);  // 600, 700, 800, 900, 1000 ms
  // Release makes one more step, from 5 to 6, and sets the timer mode to 0, so further waiting
  // moves nothing.
  Release(l, 1);
  EXPECT_EQ(l->GetItemIndex(), 6);
  EXPECT_EQ(l->GetTimerMode(), 0);
  Wait(300);
  EXPECT_EQ(l->GetItemIndex(), 6);
}

TEST_F(SkinListCaptionTest, TheButtonsStopAtBothEndsOfTheList)
{
  auto* l = CaptionList(3);
  l->SetItemIndex(0);
  // A press on button 0 at the first item, and button 1 held at the last item, both leave the
  // selection where it is.
  Press(l, 0);
  Release(l, 0);
  EXPECT_EQ(l->GetItemIndex(), 0);
  l->SetItemIndex(2);
  Press(l, 1);
  Wait(1000);
  Release(l, 1);
  EXPECT_EQ(l->GetItemIndex(), 2);
}

TEST_F(SkinListCaptionTest, AButtonWithAHandlerCallsItOnceAndLeavesTheSelection)
{
  auto* l = CaptionList(10);
  l->SetItemIndex(3);
  int calls = 0;
  // With a handler set, the down button calls it instead of stepping. Held for a full second, it
  // calls the handler once and the selection stays at 3.
  l->OnDownButtonClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, l);
    ++calls;
  };
  Press(l, 1);
  Wait(1000);
  Release(l, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(l->GetItemIndex(), 3);
}

TEST_F(SkinListCaptionTest, TheCheckButtonClicksTheList)
{
  auto* l = CaptionList(3);
  int clicks = 0;
  l->OnListBoxClick = [&](TObject*) { ++clicks; };
  // Pressing and releasing button 2 raises OnListBoxClick once.
  Press(l, 2);
  Release(l, 2);
  EXPECT_EQ(clicks, 1);
}

TEST_F(SkinListCaptionTest, LeavingTheButtonStopsTheRepeatAndComingBackResumesIt)
{
  auto* l = CaptionList(40);
  l->SetItemIndex(0);
  Press(l, 1);
  Wait(800);
  const int held = l->GetItemIndex();
  EXPECT_GT(held, 0);
  // A move to (2, 60), off the caption buttons, clears MouseIn and stops the stepping while the
  // button is still held.
  l->MouseMove(0, 2, 60);
  EXPECT_FALSE(l->GetCaptionButton(1).MouseIn);
  Wait(500);
  EXPECT_EQ(l->GetItemIndex(), held);
  // Moving back onto the button sets MouseIn again and the repeat resumes.
  l->MouseMove(0, At(l, 1).x, At(l, 1).y);
  EXPECT_TRUE(l->GetCaptionButton(1).MouseIn);
  Wait(200);
  EXPECT_GE(l->GetItemIndex(), held + 3);  // 50 ms steps
  Release(l, 1);
}

TEST_F(SkinListCaptionTest, LeavingTheControlClearsEveryHotButton)
{
  auto* l = CaptionList(3);
  l->MouseMove(0, At(l, 0).x, At(l, 0).y);
  EXPECT_TRUE(l->GetCaptionButton(0).MouseIn);
  // The leave handler is called directly, and it must clear MouseIn on all three buttons.
  TMessage m{CM_MOUSELEAVE, 0, 0, 0};
  l->CMMouseLeave(m);
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(l->GetCaptionButton(i).MouseIn);
}

// The list box's tab order, drag settings and drag events are the inner list's own.
TEST_F(SkinListBoxTest, TabOrderAndDraggingAreTheInnerListsOwn)
{
  auto* l = NewList(3);
  auto* inner = l->GetListBox();
  auto* other = Add<TTestListBox>(Form, "Other", 200, 10, 100, 60);
  (void)other;
  // Each of these getters and setters reads or writes the inner list's own property.
  EXPECT_EQ(l->GetListBoxTabOrder(), inner->GetTabOrder());
  l->SetListBoxTabOrder(0);
  EXPECT_EQ(inner->GetTabOrder(), 0);
  l->SetListBoxDragMode(dmAutomatic);
  EXPECT_EQ(inner->GetDragMode(), dmAutomatic);
  EXPECT_EQ(l->GetListBoxDragMode(), dmAutomatic);
  l->SetListBoxDragKind(dkDock);
  EXPECT_EQ(inner->GetDragKind(), dkDock);
  EXPECT_EQ(l->GetListBoxDragKind(), dkDock);
  l->SetListBoxDragCursor(crMultiDrag);
  EXPECT_EQ(inner->GetDragCursor(), crMultiDrag);
  EXPECT_EQ(l->GetListBoxDragCursor(), crMultiDrag);

  // Each event setter installs a handler on the inner list. Calling the inner handlers in drag
  // order runs the list's handlers in the same order, and the drop one receives the inner list as
  // sender.
  std::vector<std::string> ran;
  l->SetOnListBoxDragDrop([&](TObject* Sender, TObject*, int, int) { ran.push_back(Sender == inner ? "drop" : "?"); });
  l->SetOnListBoxDragOver([&](TObject*, TObject*, int, int, TDragState, bool& Accept) {
    ran.push_back("over");
    Accept = true;
  });
  l->SetOnListBoxStartDrag([&](TObject*, TDragObject*&) { ran.push_back("start"); });
  l->SetOnListBoxEndDrag([&](TObject*, TObject*, int, int) { ran.push_back("end"); });
  ASSERT_TRUE(inner->OnDragDrop && inner->OnDragOver && inner->OnStartDrag && inner->OnEndDrag);
  EXPECT_TRUE(l->GetOnListBoxDragDrop() && l->GetOnListBoxDragOver() && l->GetOnListBoxStartDrag() &&
              l->GetOnListBoxEndDrag());
  TDragObject* object = nullptr;
  bool accept = false;
  inner->OnStartDrag(inner, object);
  inner->OnDragOver(inner, inner, 1, 1, dsDragMove, accept);
  inner->OnDragDrop(inner, inner, 1, 1);
  inner->OnEndDrag(inner, inner, 1, 1);
  EXPECT_EQ(ran, (std::vector<std::string>{"start", "over", "drop", "end"}));
  EXPECT_TRUE(accept);
}

} // namespace

// --- the program's own scroll bar --------------------------------------------------------------

class SkinListRealBarTest : public SkinListBoxTest {
protected:
  void SetUp() override
  {
    SkinListBoxTest::SetUp();
    // SetListScrollBarMaker(nullptr) leaves the list to create its own bar, which the test expects
    // to be a TskSkinScrollBar parented to the list.
    SetListScrollBarMaker(nullptr);
  }
};

TEST_F(SkinListRealBarTest, TheListScrollsThroughTheSkinnedScrollBar)
{
  auto* l = NewList(20);
  auto* bar = dynamic_cast<TskSkinScrollBar*>(l->GetScrollBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetKind(), sbVertical);
  EXPECT_EQ(bar->GetParent(), l);
  EXPECT_EQ(bar->GetPageSize(), 5);
  bar->SetPosition(6);
  EXPECT_EQ(l->GetListBox()->GetTopIndex(), 6);
  // A click on the bar's lower arrow moves the list one line.
  const int x = bar->GetWidth() / 2, y = bar->GetHeight() - 3;
  bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  bar->Perform(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  EXPECT_EQ(l->GetListBox()->GetTopIndex(), 7);
  EXPECT_EQ(bar->GetPosition(), 7);
  // The list's own scrolling moves the bar.
  l->GetListBox()->SetTopIndex(2);
  l->UpdateScrollBars();
  EXPECT_EQ(bar->GetPosition(), 2);
  // Clearing every item removes the bar.
  l->Clear();
  EXPECT_EQ(l->GetScrollBar(), nullptr);
}
