// The edit base of the skinned edits and the numeric edit: Enter and Esc going to the form, the
// read-only filter, a paste keeping the first line, the context menu's entries and captions, the
// numeric character filter and the up/down notifications.
#include <cstring>

#include "platform/rtl/Convert.h"
#include "platform/vcl/Button.h"
#include "skin/foundation/SkinStrings.h"
#include "skin/input/SkinCustomEdit.h"
#include "tests/skin/support/SkinTestSupport.h"

namespace {

// Puts Text on the clipboard as CF_TEXT. The block is Text.size() + 1 bytes so that the
// terminating zero is copied with it. If the clipboard cannot be opened, the assertion ends the
// test at once.
void PutOnClipboard(const String& Text)
{
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, Text.size() + 1);
  auto* p = static_cast<char*>(GlobalLock(mem));
  std::memcpy(p, Text.c_str(), Text.size() + 1);
  GlobalUnlock(mem);
  SetClipboardData(CF_TEXT, mem);
  CloseClipboard();
}

// Clears the clipboard only when it can be opened, so a busy clipboard leaves the test running
// instead of failing it.
void EmptyTheClipboard()
{
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
}

class SkinCustomEdit : public TSkinControlTest {
protected:
  // Every test starts with a shown 300 x 120 form holding one focused 200 x 20 edit. Pump lets the
  // show and focus messages arrive before the test acts.
  void SetUp() override
  {
    TSkinControlTest::SetUp();
    Form = NewForm(100, 100, 300, 120);
    Edit = Add<TskCustomEdit>(Form, "Edit", 10, 10, 200, 20);
    Form->Show();
    Edit->SetFocus();
    Pump();
  }
  // Collects the captions of the enabled context menu entries and skips the "-" separators, so a
  // test can compare the menu's state as a plain list.
  std::vector<String> EnabledEntries()
  {
    std::vector<String> r;
    for (const TskEditMenuEntry& e : Edit->ContextMenuEntries())
      if (e.Enabled && e.Caption != "-")
        r.push_back(e.Caption);
    return r;
  }

  TForm* Form = nullptr;
  TskCustomEdit* Edit = nullptr;
};

TEST_F(SkinCustomEdit, TheWindowIsAMultiLineEditWithoutBorderShownOnOneLine)
{
  // The edit is a borderless multi-line window with no client edge. Setting a password character
  // swaps the multi-line style for the password style.
  const LONG style = GetWindowLongA(Edit->GetHandle(), GWL_STYLE);
  EXPECT_TRUE(style & ES_MULTILINE);
  EXPECT_FALSE(style & WS_BORDER);
  EXPECT_FALSE(GetWindowLongA(Edit->GetHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  Edit->SetPasswordChar('*');
  EXPECT_TRUE(GetWindowLongA(Edit->GetHandle(), GWL_STYLE) & ES_PASSWORD);
  EXPECT_FALSE(GetWindowLongA(Edit->GetHandle(), GWL_STYLE) & ES_MULTILINE);
  // EM_GETMARGINS returns the left margin in its low word.
  EXPECT_EQ(LOWORD(SendMessageA(Edit->GetHandle(), EM_GETMARGINS, 0, 0)), 2) << "left margin";
}

TEST_F(SkinCustomEdit, EnterAndEscReachOnKeyPressAndTheFormButNeverTheText)
{
  auto* ok = Add<TButton>(Form, "Ok", 10, 50, 75, 25);
  ok->SetDefault(true);
  int clicks = 0;
  ok->OnClick = [&](TObject*) { ++clicks; };
  std::vector<int> pressed;
  Edit->OnKeyPress = [&](TObject*, char& Key) {
    pressed.push_back(Key);
    if (Key == 13)
      Key = 0;  // a copy: the edit still passes the key to the form
  };
  Edit->SetText("");
  Type("ab");
  // Enter presses the default button through the form. OnKeyPress still sees 13, yet the edit's
  // text keeps no line break.
  KeyStroke(VK_RETURN);
  EXPECT_EQ(Edit->GetText(), "ab") << "no line break";
  EXPECT_EQ(clicks, 1) << "the default button pressed";
  EXPECT_EQ(pressed, (std::vector<int>{'a', 'b', 13}));
  // Character 10 is what Ctrl+Enter produces in WM_CHAR, and the edit drops it just as it drops
  // 13.
  SendMessageA(Edit->GetHandle(), WM_CHAR, 10, 0);
  EXPECT_EQ(Edit->GetText(), "ab") << "Ctrl+Enter adds no line break either";
}

// Pasting into a one-line edit keeps the text up to the first line break, whatever the break.
TEST_F(SkinCustomEdit, APasteKeepsTheTextUpToTheFirstLineBreak)
{
  // Each case pastes at the end of "x", so the expected text is "x" followed by the clipboard text
  // cut at its first CR or LF. A break at the very start leaves "x" alone.
  const struct {
    const char* Name;
    const char* Clip;
    const char* Expected;
  } cases[] = {
      {"one line", "/home/ann/a.mkv", "x/home/ann/a.mkv"},
      {"CR LF", "first\r\nsecond", "xfirst"},
      {"lone LF", "first\nsecond\r\n", "xfirst"},
      {"lone CR", "first\rsecond", "xfirst"},
      {"break first", "\r\nsecond", "x"},
  };
  for (const auto& c : cases) {
    Edit->SetText("x");
    Edit->SetSelStart(1);
    PutOnClipboard(c.Clip);
    Edit->PasteFromClipboard();
    EXPECT_EQ(Edit->GetText(), c.Expected) << c.Name;
  }
  // Huge pasted text stays within the edit's limit.
  Edit->SetText("");
  Edit->SetMaxLength(100);
  // A run of 1,048,576 z characters comes before the break. The first line is cut to the
  // 100-character limit, so neither the break nor "rest" reaches the text.
  PutOnClipboard(String(1 << 20, 'z') + "\r\nrest");
  Type("\x16");  // Ctrl+V
  EXPECT_EQ(Edit->GetText(), String(100, 'z'));
}

// A middle click pastes the primary selection where it is pressed, up to its first line break;
// a read-only edit keeps its text.
TEST_F(SkinCustomEdit, AMiddleClickPastesThePrimarySelectionsFirstLine)
{
  const HWND Wnd = Edit->GetHandle();
  Edit->SetText("ab");
  SetPrimarySelectionText("first\r\nsecond");
  // EM_POSFROMCHAR gives, in its low word, the client x of the position after "a". A press there
  // inserts "first" between "a" and "b", which gives "afirstb".
  const int AfterA = static_cast<int>(LOWORD(SendMessageA(Wnd, EM_POSFROMCHAR, 1, 0)));
  const int Y = Edit->GetClientHeight() / 2;
  SendMessageA(Wnd, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(AfterA, Y));
  EXPECT_EQ(Edit->GetText(), "afirstb");
  // Once the edit is read-only, the same press leaves "afirstb" unchanged.
  Edit->SetReadOnly(true);
  SendMessageA(Wnd, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(AfterA, Y));
  EXPECT_EQ(Edit->GetText(), "afirstb");
  // Empties the primary selection so it does not carry into later tests.
  SetPrimarySelectionText("");
}

TEST_F(SkinCustomEdit, AReadOnlyEditChangesNothingButCopies)
{
  Edit->SetText("keep");
  Edit->SetReadOnly(true);
  Edit->SelectAll();
  PutOnClipboard("other");
  // Typing, Delete, Ctrl+X, Ctrl+V, WM_CLEAR and WM_UNDO are each tried on the selected text, and
  // the check that follows shows that none of them changed it.
  Type("typed");
  KeyStroke(VK_DELETE);
  Type("\x18\x16");  // Ctrl+X, Ctrl+V
  SendMessageA(Edit->GetHandle(), WM_CLEAR, 0, 0);
  SendMessageA(Edit->GetHandle(), WM_UNDO, 0, 0);
  EXPECT_EQ(Edit->GetText(), "keep");
  Edit->SelectAll();
  // Ctrl+C still works while the edit is read-only. The copy is checked by pasting it back once
  // the edit is writable and empty.
  Type("\x03");  // Ctrl+C
  Edit->SetReadOnly(false);
  Edit->SetText("");
  Edit->PasteFromClipboard();
  EXPECT_EQ(Edit->GetText(), "keep") << "the copy reached the clipboard";

  Edit->SetReadOnly(true);
  Edit->SelectAll();
  // With undo cleared and everything selected, the read-only edit's menu enables Copy alone.
  Edit->ClearUndo();
  EXPECT_EQ(EnabledEntries(), (std::vector<String>{"Copy"})) << "Cut, Paste and Delete disabled";
}

TEST_F(SkinCustomEdit, TheMenuEnablesItsEntriesByTheEditsState)
{
  EmptyTheClipboard();
  Edit->SetText("");
  EXPECT_EQ(EnabledEntries(), (std::vector<String>{})) << "empty: 0 to 0 counts as all selected";
  Edit->SetText("abc");
  Edit->SetSelStart(1);
  EXPECT_EQ(EnabledEntries(), (std::vector<String>{"Select All"})) << "only a caret";
  Edit->SetSelStart(0);
  Edit->SetSelLength(2);
  PutOnClipboard("z");
  // A two-character selection enables Cut, Copy and Delete, and the clipboard text enables Paste.
  // Because the selection covers only part of the text, Select All stays enabled too.
  EXPECT_EQ(EnabledEntries(), (std::vector<String>{"Cut", "Copy", "Paste", "Delete", "Select All"}));
  // Typing makes an undo step, and Undo is the first entry of the menu.
  Type("q");
  EXPECT_EQ(EnabledEntries().front(), "Undo");
}

TEST_F(SkinCustomEdit, TheMenuTakesItsCaptionsFromTheFormsStringTable)
{
  std::vector<String> captions;
  for (const TskEditMenuEntry& e : Edit->ContextMenuEntries())
    captions.push_back(e.Caption);
  EXPECT_EQ(captions, (std::vector<String>{"Undo", "-", "Cut", "Copy", "Paste", "Delete", "-", "Select All"}))
      << "no skinned form: the built-in captions";

  // A skinned form without skin data still yields the built-in captions.
  auto* formSkin = new TskSkinMenuHost(Form);
  EXPECT_EQ(Edit->ContextMenuEntries()[0].Caption, "Undo") << "a skinned form without skin data";
  auto* data = new TskSkinData(Holder);
  auto* strings = new TskResourceStrData(Holder);
  TStringList table;
  // The table holds only the undo and select-all names, so every other entry falls back to its
  // built-in caption.
  table.SetText("EDIT_UNDO=Rückgängig\nEDIT_SELECTALL=Alles markieren\n");
  strings->SetResStrings(&table);
  data->SetResourceStrData(strings);
  formSkin->SetSkinData(data);
  // Entries are read by index, separators included: 0 is Undo, 3 is Copy and 7 is Select All.
  const auto entries = Edit->ContextMenuEntries();
  EXPECT_EQ(entries[0].Caption, "Rückgängig");
  EXPECT_EQ(entries[7].Caption, "Alles markieren");
  EXPECT_EQ(entries[3].Caption, "Copy") << "a name missing from the table: the built-in caption";
}

TEST_F(SkinCustomEdit, TheContextMenuOpensAtTheEditsCentreFromTheKeyboardAndRunsItsCommands)
{
  Edit->SetText("word");
  Edit->SelectAll();
  // The point (0xFFFF, 0xFFFF) in WM_CONTEXTMENU marks a menu opened from the keyboard. The menu
  // then opens at the edit's client centre in screen coordinates, which is (100, 10) from the
  // origin for a 200 x 20 edit.
  SendMessageA(Edit->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Edit->GetHandle()), MAKELPARAM(0xFFFF, 0xFFFF));
  const TPoint origin = Edit->ClientToScreen(Point(0, 0));
  EXPECT_EQ(Edit->GetContextMenuPoint(), Point(origin.x + 100, origin.y + 10));
  ASSERT_NE(Edit->GetContextMenu(), nullptr);
  TMenuItem* items = Edit->GetContextMenu()->GetItems();
  ASSERT_EQ(items->GetCount(), 8);
  // Item 5 is Delete; Undo, a separator, Cut, Copy and Paste come before it.
  items->GetItem(5)->Click();  // Delete
  EXPECT_EQ(Edit->GetText(), "");
  // The edit frees its menu when it gets SkinMenuCommandDoneMessage; running the command alone
  // leaves the menu in place.
  SendMessageA(Edit->GetHandle(), SkinMenuCommandDoneMessage, 0, 0);
  EXPECT_EQ(Edit->GetContextMenu(), nullptr);

  // A right click on a monitor left of the primary one opens where it was made.
  SendMessageA(Edit->GetHandle(), WM_CONTEXTMENU, 0, MAKELPARAM(static_cast<WORD>(-300), 40));
  ASSERT_NE(Edit->GetContextMenu(), nullptr);
  // The coordinates are read as signed words, so -300 stays negative rather than becoming 65236.
  EXPECT_EQ(Edit->GetContextMenuPoint(), Point(-300, 40));
}

// On a skinned form the menu shows through the form's menu manager with the string table's
// captions; choosing an entry runs it and frees the menu.
TEST_F(SkinCustomEdit, OnASkinnedFormTheSkinnedMenuShowsAndRunsTheChosenCommand)
{
  auto* host = new TskSkinMenuHost(Form);
  host->SetSkinData(BuiltinSkinData(Holder, TBuiltinSkin::bsControls));
  Edit->SetText("word");
  Edit->SelectAll();
  // The point is again the keyboard one, and Pump lets the form's menu manager open its level.
  SendMessageA(Edit->GetHandle(), WM_CONTEXTMENU, 0, MAKELPARAM(0xFFFF, 0xFFFF));
  Pump();
  TskSkinMenu* manager = host->GetSkinMenu();
  ASSERT_EQ(manager->LevelCount(), 1) << "the skinned menu is open";
  TskSkinPopupWindow* level = manager->LastLevel();
  std::vector<String> captions;
  for (int i = 0; i < level->ItemCount(); ++i)
    captions.push_back(level->Item(i)->MenuItem->GetCaption());
  EXPECT_EQ(captions, (std::vector<String>{"Undo", "-", "Cut", "Copy", "Paste", "Delete", "-", "Select All"}));
  ASSERT_NE(Edit->GetContextMenu(), nullptr);
  // Clicking the item directly runs the command as the skinned menu would. The done message that
  // follows frees the edit's menu.
  Edit->GetContextMenu()->GetItems()->GetItem(5)->Click();  // Delete, as the menu runs it
  SendMessageA(Edit->GetHandle(), SkinMenuCommandDoneMessage, 0, 0);
  EXPECT_EQ(Edit->GetText(), "");
  EXPECT_EQ(Edit->GetContextMenu(), nullptr);
  // Closes the level that is still open so that no popup outlives the test.
  manager->CloseLevels(0);
  Pump();
}

TEST_F(SkinCustomEdit, CancelModeReachesTheOwnersNotification)
{
  TObject* sender = nullptr;
  Edit->OnCancelMode = [&](TObject* S) { sender = S; };
  // CM_CANCELMODE carries an object in lParam, and the notification receives that object as its
  // sender, here the form.
  Edit->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Form));
  EXPECT_EQ(sender, Form);
}

class SkinNumEdit : public SkinCustomEdit {
protected:
  // Adds a focused 100 x 20 numeric edit below the base edit, so key strokes reach it rather than
  // the first edit.
  void SetUp() override
  {
    SkinCustomEdit::SetUp();
    Num = Add<TskSkinNumEdit>(Form, "Num", 10, 40, 100, 20);
    Num->SetFocus();
    Pump();
  }
  TskSkinNumEdit* Num = nullptr;
};

TEST_F(SkinNumEdit, FiltersCharactersForNumbers)
{
  // Enter and letters are always refused. Backspace passes only while the editor is enabled, and
  // with the editor off, character 3 (Ctrl+C) still passes.
  const struct {
    const char* Name;
    bool Float;
    bool EditorEnabled;
    const char* Text;
    char Key;
    bool Valid;
  } cases[] = {
      {"digit", false, true, "", '7', true},
      {"first minus", false, true, "12", '-', true},
      {"second minus", false, true, "-12", '-', false},
      {"letter", false, true, "1", 'a', false},
      {"Enter", false, true, "1", 13, false},
      {"Backspace", false, true, "1", 8, true},
      {"separator of a whole number", false, true, "1", '.', false},
      {"separator of a fraction", true, true, "1", '.', true},
      {"second separator", true, true, "1.5", '.', false},
      {"minus beside a separator", true, true, "1.5", '-', true},
      {"digit, editor off", false, false, "1", '5', false},
      {"Backspace, editor off", false, false, "1", 8, false},
      {"copy, editor off", false, false, "1", 3, true},
  };
  // Each case sets the float flag, the editor flag and the text before asking. The answer depends
  // on the text already present, as the second-minus and second-separator cases show.
  for (const auto& c : cases) {
    Num->SetFloatValue(c.Float);
    Num->SetEditorEnabled(c.EditorEnabled);
    Num->SetText(c.Text);
    EXPECT_EQ(Num->IsValidChar(c.Key), c.Valid) << c.Name;
  }
}

TEST_F(SkinNumEdit, TypingKeepsOnlyValidCharacters)
{
  Num->SetText("");
  // From "1-a2-", the letter is refused as a letter and the final minus as a second minus, which
  // leaves "1-2".
  Type("1-a2-");
  EXPECT_EQ(Num->GetText(), "1-2");
}

// Every refused key beeps once; accepted keys are silent.
TEST_F(SkinNumEdit, ARefusedKeyBeeps)
{
  Num->SetText("");
  // BeepCount counts beeps on the test display, and the value before typing serves as the
  // baseline.
  const int before = Display()->BeepCount();
  Type("12");
  EXPECT_EQ(Display()->BeepCount(), before);
  Type("a");
  EXPECT_EQ(Display()->BeepCount(), before + 1);
  Type("x.");
  EXPECT_EQ(Display()->BeepCount(), before + 3) << "a letter and the separator of a whole number";
  // Refused keys never reach the text.
  EXPECT_EQ(Num->GetText(), "12");
}

TEST_F(SkinNumEdit, ArrowKeysAndTheWheelBecomeUpAndDownNotifications)
{
  std::vector<String> log;
  Num->OnUpClick = [&](TObject*) { log.push_back("up"); };
  Num->OnDownClick = [&](TObject*) { log.push_back("down"); };
  // OnKeyDown logs every key it receives. The expected log has no key entries, so the arrow keys
  // never reach it.
  Num->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { log.push_back("key " + IntToStr(Key)); };
  KeyStroke(VK_UP);
  KeyStroke(VK_DOWN);
  // A wheel delta of +120 gives a down notification and -120 an up one, the reverse of how the
  // arrow keys map.
  SendMessageA(Num->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  SendMessageA(Num->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(log, (std::vector<String>{"up", "down", "down", "up"}));
}

} // namespace
