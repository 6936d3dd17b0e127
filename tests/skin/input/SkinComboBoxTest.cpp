// The skinned combo box: the order of its selection events, the drop-down list (size, place,
// acceptance), keys and type-ahead in fixed style, the edit style with auto-completion, the
// default look, and handlers that free the combo.
#include "platform/vcl/Forms.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/input/SkinComboBox.h"
#include "skin/input/SkinListItems.h"
#include "tests/skin/input/SkinListTestSupport.h"

namespace {

// Opens up the protected key and mouse handlers for direct calls, and logs its Change override
// next to the event handlers, so the tests can see where the virtual Change falls among OnChange,
// OnClick and the others.
class TTestCombo : public TskSkinComboBox {
public:
  using TskSkinComboBox::TskSkinComboBox;
  using TskSkinCustomComboBox::KeyDown;
  using TskSkinCustomComboBox::KeyPress;
  using TskSkinCustomComboBox::MouseDown;
  using TskSkinCustomComboBox::MouseUp;
  // Stays null until NewCombo sets it; Change logs nothing before that.
  std::vector<std::string>* Log = nullptr;

protected:
  void Change() override
  {
    if (Log)
      Log->push_back("Change");
  }
};

class SkinComboBoxTest : public SkinListTest {
protected:
  // The form is shown before the items are added, and the log and event handlers are hooked only
  // afterwards, so adding the items leaves nothing in Log.
  TTestCombo* NewCombo(std::initializer_list<const char*> Items, int Y = 10)
  {
    Form = NewForm(100, 100, 400, 300);
    auto* c = Add<TTestCombo>(Form, "Combo", 10, Y, 150, 20);
    Form->Show();
    for (const char* s : Items)
      c->GetItems()->Add(s);
    c->Log = &Log;
    c->OnChange = [this](TObject*) { Log.push_back("OnChange"); };
    c->OnClick = [this](TObject*) { Log.push_back("OnClick"); };
    c->OnCloseUp = [this](TObject*) { Log.push_back("OnCloseUp"); };
    c->OnDropDown = [this](TObject*) { Log.push_back("OnDropDown"); };
    return c;
  }
  // Count items named "item 100", "item 101" and so on.
  TTestCombo* Numbered(int Count)
  {
    auto* c = NewCombo({});
    for (int i = 0; i < Count; ++i)
      c->GetItems()->Add("item " + std::to_string(100 + i));
    return c;
  }
  using TLog = std::vector<std::string>;
  TLog Log;
  TForm* Form = nullptr;
};

TEST_F(SkinComboBoxTest, TheItemIndexSetterReportsInItsFixedOrder)
{
  auto* c = NewCombo({"Mono", "Stereo"});
  struct Case {
    const char* Name;
    int Index;
    const char* Text;
    TLog Events;
  } const cases[] = {
      {"a new item", 1, "Stereo", {"OnChange", "OnClick", "Change"}},
      {"the same item again", 1, "Stereo", {"OnClick", "Change"}},
      {"no item", -1, "Stereo", {"OnClick", "Change"}},
      {"an index past the end", 5, "Stereo", {"OnClick", "Change"}},
      {"the first item", 0, "Mono", {"OnChange", "OnClick", "Change"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    Log.clear();
    // OnChange fires only when the text changes; OnClick and then Change fire on every call, even
    // for -1 or an index past the end, which both leave the text "Stereo".
    c->SetItemIndex(k.Index);
    EXPECT_EQ(c->GetText(), k.Text);
    EXPECT_EQ(Log, k.Events);
  }
  // The last case left the first item selected.
  EXPECT_EQ(c->GetItemIndex(), 0);
}

TEST_F(SkinComboBoxTest, ChangingTheItemsLeavesTheTextAlone)
{
  auto* c = NewCombo({"Mono", "Stereo"});
  c->SetItemIndex(1);
  Log.clear();
  c->GetItems()->Add("Surround");
  EXPECT_EQ(c->GetItemIndex(), 1);
  // Clearing the items resets the index to -1 but keeps the text and fires no event.
  c->GetItems()->Clear();
  EXPECT_EQ(c->GetItemIndex(), -1);
  EXPECT_EQ(c->GetText(), "Stereo");
  EXPECT_TRUE(Log.empty());
  c->Repaint();
}

TEST_F(SkinComboBoxTest, TheListShowsAtMostDropDownCountRowsAndNothingWhenEmpty)
{
  struct Case {
    const char* Name;
    int Items;
    int Rows;
  } const cases[] = {{"many", 20, 8}, {"few", 3, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    auto* c = Numbered(k.Items);
    c->DropDown();
    ASSERT_TRUE(c->GetListBox()->GetVisible());
    // The height comes from the list's own CalcHeight for the expected row count, and the list is
    // exactly as wide as the combo.
    EXPECT_EQ(c->GetListBox()->GetHeight(), c->GetListBox()->CalcHeight(k.Rows));
    EXPECT_EQ(c->GetListBox()->GetWidth(), c->GetWidth());
    c->CloseUp(false);
    EXPECT_FALSE(c->GetListBox()->GetVisible());
  }
  auto* empty = NewCombo({});
  Log.clear();
  // With no items, DropDown shows nothing and does not fire OnDropDown.
  empty->DropDown();
  EXPECT_FALSE(empty->GetListBox()->GetVisible());
  EXPECT_TRUE(Log.empty());
}

TEST_F(SkinComboBoxTest, TheListOpensBelowOrAboveWhereTheWorkAreaEnds)
{
  auto* c = Numbered(5);
  c->DropDown();
  // The list's top-left sits at the combo's bottom-left in screen coordinates.
  const TPoint below = c->ClientToScreen(Point(0, c->GetHeight()));
  EXPECT_EQ(c->GetListBox()->GetTop(), below.y);
  EXPECT_EQ(c->GetListBox()->GetLeft(), below.x);
  c->CloseUp(false);
  TRect work = Rect(0, 0, 0, 0);
  GetMonitorArea(c->GetHandle(), true, work);
  ASSERT_GT(work.bottom, 100);
  // The form is 40 pixels tall and its bottom touches the work area's end, so there is no room
  // below. The list opens above instead, with its bottom on the combo's top edge.
  Form->SetBounds(100, work.bottom - 40, 400, 40);
  c->SetTop(10);
  c->DropDown();
  const TPoint top = c->ClientToScreen(Point(0, 0));
  EXPECT_EQ(c->GetListBox()->GetTop() + c->GetListBox()->GetHeight(), top.y);
  c->CloseUp(false);
}

TEST_F(SkinComboBoxTest, AcceptingTheListFiresTheEventsAndCancellingRestores)
{
  auto* c = NewCombo({"Mono", "Stereo", "Surround"});
  c->SetItemIndex(0);
  c->DropDown();
  Log.clear();
  // Selecting in the list changes nothing in the combo until CloseUp accepts.
  c->GetListBox()->SetItemIndex(2);
  c->Repaint();
  c->CloseUp(true);
  EXPECT_EQ(c->GetText(), "Surround");
  // Accepting fires OnChange, OnClick and Change, then OnCloseUp last.
  EXPECT_EQ(Log, (TLog{"OnChange", "OnClick", "Change", "OnCloseUp"}));
  c->DropDown();
  c->GetListBox()->SetItemIndex(1);
  Log.clear();
  // Cancelling keeps index 2 and its text and fires nothing, not even OnCloseUp.
  c->CloseUp(false);
  EXPECT_EQ(c->GetItemIndex(), 2);
  EXPECT_EQ(c->GetText(), "Surround");
  EXPECT_TRUE(Log.empty());
}

TEST_F(SkinComboBoxTest, KeysStepAndPageThroughTheItems)
{
  auto* c = Numbered(30);
  // With 8 rows, Page Down from 0 lands on 7 and Page Up from 20 lands on 11. Both keys and the
  // arrow keys stop at the first and last item.
  c->SetDropDownCount(8);
  struct Case {
    const char* Name;
    int From;
    Word Key;
    TShiftState Shift;
    int To;
  } const cases[] = {
      {"page up", 20, VK_PRIOR, 0, 11},  {"page down", 0, VK_NEXT, 0, 7}, {"page up at the top", 3, VK_PRIOR, 0, 0},
      {"down", 4, VK_DOWN, 0, 5},        {"up", 4, VK_UP, 0, 3},          {"up at the top", 0, VK_UP, 0, 0},
      {"down at the end", 29, VK_DOWN, 0, 29},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    c->SetItemIndex(k.From);
    // KeyDown takes the key by reference, so each case passes a copy.
    Word key = k.Key;
    c->KeyDown(key, k.Shift);
    EXPECT_EQ(c->GetItemIndex(), k.To);
  }
  Word down = VK_DOWN;
  // Alt+Down opens the list; Escape then closes it.
  c->KeyDown(down, ssAlt);
  EXPECT_TRUE(c->GetListBox()->GetVisible());
  Word esc = VK_ESCAPE;
  c->KeyDown(esc, 0);
  EXPECT_FALSE(c->GetListBox()->GetVisible());
}

TEST_F(SkinComboBoxTest, TypeAheadBuildsAPrefixWithinHalfASecond)
{
  auto* c = NewCombo({"apple", "abc", "banana", "bravo"});
  char a = 'a', b = 'b';
  // "a" selects "apple", the first item that starts with it.
  c->KeyPress(a);
  EXPECT_EQ(c->GetItemIndex(), 0);
  // 100 ms later the second key extends the prefix to "ab", which matches "abc".
  Clock->Advance(100);
  c->KeyPress(b);
  EXPECT_EQ(c->GetItemIndex(), 1);
  // After 600 ms the prefix starts over, so "b" alone finds "banana".
  Clock->Advance(600);
  // KeyPress takes its character by reference, so b is set again before each call.
  b = 'b';
  c->KeyPress(b);
  EXPECT_EQ(c->GetItemIndex(), 2);
  // No time passes here. With AutoComplete off, the letter is not added to a prefix, and "b" from
  // "banana" moves on to "bravo".
  c->SetAutoComplete(false);
  b = 'b';
  c->KeyPress(b);
  EXPECT_EQ(c->GetItemIndex(), 3);  // one letter alone cycles
}

TEST_F(SkinComboBoxTest, AHandlerThatFreesTheComboEndsTheOperation)
{
  auto* c = NewCombo({"Mono", "Stereo"});
  c->DropDown();
  c->GetListBox()->SetItemIndex(1);
  // OnClick frees the combo in the middle of CloseUp(true). CloseUp must not touch the combo
  // afterwards, and the test passes if CloseUp and the message pump come through.
  c->OnClick = [&](TObject*) { delete c; };
  c->CloseUp(true);
  Pump();
  SUCCEED();
}

TEST_F(SkinComboBoxTest, TheFadingListEndsWhenItIsClosedMeanwhile)
{
  auto* c = Numbered(4);
  // With an animated blend, DropDown returns with the list layered and its alpha still at 0; the
  // fade runs afterwards.
  c->SetListBoxAlphaBlend(true);
  c->SetListBoxAlphaBlendAnimation(true);
  c->DropDown();
  EXPECT_TRUE(c->GetListBox()->GetVisible());
  EXPECT_TRUE(c->GetListBox()->GetLayered());
  EXPECT_EQ(c->GetListBox()->GetCurrentAlpha(), 0);  // every opening fades in again
  c->CloseUp(false);
  // A message handled during the fade closes the list: the fade stops at once.
  c->OnDropDown = [&](TObject*) { PostMessage(c->GetHandle(), CM_CANCELMODE, 0, 0); };
  c->DropDown();
  EXPECT_FALSE(c->GetListBox()->GetVisible());
  EXPECT_FALSE(c->GetDroppedDown());
}

TEST_F(SkinComboBoxTest, TheDefaultLookHasAFrameARingAFieldAndTheButton)
{
  auto* c = NewCombo({"Mono"});
  c->SetItemIndex(0);
  Form->SetFocus();
  auto b = Snapshot(c);
  const int w = c->GetWidth();
  // Column 0 is the shadow-coloured frame and column 1 the face-coloured ring inside it.
  EXPECT_EQ(BitmapPixel(b.get(), 0, 10), ColorToRGB(clBtnShadow));
  EXPECT_EQ(BitmapPixel(b.get(), 1, 10), ColorToRGB(clBtnFace));
  // The button is 17 pixels wide and 2 pixels in from the right, top and bottom; for the combo's
  // width of 150 that is x from 131 to 148.
  EXPECT_EQ(c->GetButtonRect(), Rect(w - 19, 2, w - 2, 18));
  EXPECT_EQ(BitmapPixel(b.get(), w - 19, 10), ColorToRGB(clBtnShadow));
  EXPECT_EQ(BitmapPixel(b.get(), w - 10, 5), ColorToRGB(clBtnFace));
}

// --- edit style ------------------------------------------------------------------------------

class SkinComboEditTest : public SkinComboBoxTest {
protected:
  TTestCombo* EditCombo()
  {
    auto* c = NewCombo({"Mono", "Stereo"});
    // Edit style creates the inner edit, and HandleNeeded lets Perform reach it. Log is cleared so
    // the setup's events don't count.
    c->SetStyle(spcbEditStyle);
    c->GetEdit()->HandleNeeded();
    Log.clear();
    return c;
  }
  // A key typed into the edit: its press, its character and its release.
  void Type(TskCustomEdit* E, Word Key, char C)
  {
    // Perform delivers each message directly, without the message queue.
    E->Perform(WM_KEYDOWN, Key, 0);
    if (C)
      E->Perform(WM_CHAR, static_cast<unsigned char>(C), 0);
    E->Perform(WM_KEYUP, Key, 0);
  }
};

TEST_F(SkinComboEditTest, ALetterCompletesFromTheListAndSelectsTheTail)
{
  auto* c = EditCombo();
  // A second on the clock keeps earlier key times from joining this key into a type-ahead prefix.
  Clock->Advance(1000);
  // "S" completes to "Stereo" and selects the tail "tereo" (start 1, length 5), so the next letter
  // typed replaces it.
  Type(c->GetEdit(), 'S', 'S');
  EXPECT_EQ(c->GetItemIndex(), 1);
  EXPECT_EQ(c->GetText(), "Stereo");
  EXPECT_EQ(c->GetEdit()->GetText(), "Stereo");
  EXPECT_EQ(c->GetEdit()->GetSelStart(), 1);
  EXPECT_EQ(c->GetEdit()->GetSelLength(), 5);
  EXPECT_NE(std::find(Log.begin(), Log.end(), "OnChange"), Log.end());
  EXPECT_NE(std::find(Log.begin(), Log.end(), "OnClick"), Log.end());
  EXPECT_NE(std::find(Log.begin(), Log.end(), "Change"), Log.end());
}

TEST_F(SkinComboEditTest, NoOtherKeyCompletesOrDeletesTheSelection)
{
  auto* c = EditCombo();
  Clock->Advance(1000);
  Type(c->GetEdit(), 'S', 'S');
  // Key releases of Shift, Left and Control neither complete again nor delete the selected tail.
  for (Word key : {Word(VK_SHIFT), Word(VK_LEFT), Word(VK_CONTROL)}) {
    Clock->Advance(1000);
    c->GetEdit()->Perform(WM_KEYUP, key, 0);
    EXPECT_EQ(c->GetEdit()->GetText(), "Stereo") << key;
  }
  Clock->Advance(1000);
  // Backspace deletes the selected tail and leaves "S".
  Type(c->GetEdit(), VK_BACK, '\b');
  EXPECT_EQ(c->GetEdit()->GetText(), "S");
}

TEST_F(SkinComboEditTest, ArrowsSelectWithOnClickButWithoutChange)
{
  auto* c = EditCombo();
  c->SetItemIndex(0);
  Log.clear();
  // Down in the edit steps to the next item and fires OnChange and OnClick, but not the Change
  // override.
  c->GetEdit()->Perform(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(c->GetItemIndex(), 1);
  EXPECT_EQ(c->GetText(), "Stereo");
  EXPECT_EQ(Log, (TLog{"OnChange", "OnClick"}));
}

TEST_F(SkinComboEditTest, BackToFixedStyleGivesTheComboItsTabStop)
{
  auto* c = EditCombo();
  // In edit style the inner edit holds the tab stop instead of the combo. Going back to fixed
  // style removes the edit and gives the combo its tab stop again.
  EXPECT_FALSE(c->GetTabStop());
  EXPECT_TRUE(c->GetEdit()->GetTabStop());
  c->SetStyle(spcbFixedStyle);
  EXPECT_EQ(c->GetEdit(), nullptr);
  EXPECT_TRUE(c->GetTabStop());
}

// The combo's list properties are the drop-down list's own: set on either, read on both.
TEST_F(SkinComboBoxTest, ListBoxPropertiesPassStraightToTheDropDownList)
{
  auto* c = NewCombo({"a", "b"});
  TskPopupListBox* list = c->GetListBox();
  // Each combo setter writes the list's own property, and a setter on the list shows through the
  // combo's getter.
  c->SetListBoxUseSkinItemHeight(false);
  EXPECT_FALSE(list->GetUseSkinItemHeight());
  list->SetUseSkinItemHeight(true);
  EXPECT_TRUE(c->GetListBoxUseSkinItemHeight());
  c->SetListBoxUseSkinFont(false);
  EXPECT_FALSE(list->GetUseSkinFont());
  EXPECT_FALSE(c->GetListBoxUseSkinFont());
  TFont font;
  font.SetName("Courier New");
  font.SetHeight(19);
  c->SetListBoxDefaultFont(&font);
  EXPECT_EQ(list->GetDefaultFont()->GetName(), "Courier New");
  // Both getters return the same font object.
  EXPECT_EQ(c->GetListBoxDefaultFont(), list->GetDefaultFont());
  font.SetHeight(23);
  c->SetListBoxDefaultCaptionFont(&font);
  EXPECT_EQ(list->GetDefaultCaptionFont()->GetHeight(), 23);
  EXPECT_EQ(c->GetListBoxDefaultCaptionFont(), list->GetDefaultCaptionFont());
  // 20 is the list's default item height when nothing sets it.
  EXPECT_EQ(c->GetListBoxDefaultItemHeight(), 20) << "the list's default";
  c->SetListBoxDefaultItemHeight(31);
  EXPECT_EQ(list->GetDefaultItemHeight(), 31);
  c->SetListBoxCaption("Pick one");
  EXPECT_EQ(list->GetCaption(), "Pick one");
  EXPECT_EQ(c->GetListBoxCaption(), "Pick one");
  EXPECT_FALSE(c->GetListBoxCaptionMode());
  c->SetListBoxCaptionMode(true);
  EXPECT_TRUE(list->GetCaptionMode());
  EXPECT_EQ(c->GetListBoxCaptionAlignment(), taLeftJustify);
  c->SetListBoxCaptionAlignment(taCenter);
  EXPECT_EQ(list->GetAlignment(), taCenter);
  // Setting the list's caption leaves the combo's own caption empty.
  EXPECT_EQ(c->GetCaption(), String()) << "the combo's own caption is another";
}

} // namespace
