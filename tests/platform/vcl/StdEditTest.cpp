/*
 * Tests the EDIT window class and the TEdit family built on it, driving windows with SendMessageA
 * the way the system would and reading the results back the same way. The StdEdit fixture
 * registers the class, shows one form and wraps the form's WindowProc so every WM_COMMAND
 * notification is logged in Notes with its code and sender, which lets tests count EN_ codes after
 * an action. TextOf and SelOf read text and selection, SetModifiers fakes Shift and Ctrl through
 * the keyboard state, and Play turns a short script of characters and <token> keys into WM_KEYDOWN
 * and WM_CHAR messages. Most tests are tables of cases run in a loop under SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

#include "platform/vcl/EditCtrls.h"
#include "platform/vcl/StdEdit.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

String TextOf(HWND Wnd) {
  // Asks for the length first and allocates one byte more for the terminator; WM_GETTEXT returns
  // the count copied without it, so resize trims it off. For "abc": length 3, buffer 4, 3 copied,
  // result "abc".
  String S(static_cast<size_t>(SendMessageA(Wnd, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
  S.resize(static_cast<size_t>(SendMessageA(Wnd, WM_GETTEXT, S.size(), reinterpret_cast<LPARAM>(S.data()))));
  return S;
}

std::pair<int, int> SelOf(HWND Wnd) {
  DWORD A = 0, B = 0;
  // With both parameters given, EM_GETSEL fills the two DWORDs with the start and end of the
  // selection; start is never above end.
  SendMessageA(Wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&A), reinterpret_cast<LPARAM>(&B));
  return {static_cast<int>(A), static_cast<int>(B)};
}

void SetModifiers(bool Shift, bool Ctrl) {
  // The whole state array is replaced, so every other key reads as released; 0x80 is the high bit
  // that marks a key as down.
  BYTE Keys[256] = {};
  if (Shift) Keys[VK_SHIFT] = 0x80;
  if (Ctrl) Keys[VK_CONTROL] = 0x80;
  SetKeyboardState(Keys);
}

void PressKey(HWND Wnd, int Vk, bool Shift = false, bool Ctrl = false) {
  SetModifiers(Shift, Ctrl);
  SendMessageA(Wnd, WM_KEYDOWN, static_cast<WPARAM>(Vk), 1);
  // Releasing the modifiers afterwards keeps one Shift or Ctrl press from leaking into the keys
  // and characters sent after it; the lParam of 1 is a repeat count of one.
  SetModifiers(false, false);
}

// Plays a script on an edit window: plain characters are typed; <...> tokens are keys.
void Play(HWND Wnd, const String& Script) {
  // A token either presses a key (Vk non-zero, with its own Shift and Ctrl) or sends one WM_CHAR
  // code; the codes 1, 3, 22, 24 and 26 are the control characters that Ctrl+A, C, V, X and Z
  // produce, and 8, 13 and 9 are Backspace, Enter and Tab.
  struct TKey {
    const char* Name;
    int Vk;     // key down, or 0
    int Char;   // WM_CHAR code when Vk is 0
    bool Shift;
    bool Ctrl;
  };
  static const TKey Keys[] = {
      {"L", VK_LEFT, 0, false, false},   {"R", VK_RIGHT, 0, false, false}, {"SL", VK_LEFT, 0, true, false},
      {"SR", VK_RIGHT, 0, true, false},  {"CL", VK_LEFT, 0, false, true},  {"CR", VK_RIGHT, 0, false, true},
      {"U", VK_UP, 0, false, false},     {"D", VK_DOWN, 0, false, false},  {"H", VK_HOME, 0, false, false},
      {"E", VK_END, 0, false, false},    {"SH", VK_HOME, 0, true, false},  {"SE", VK_END, 0, true, false},
      {"CH", VK_HOME, 0, false, true},   {"CE", VK_END, 0, false, true},   {"DEL", VK_DELETE, 0, false, false},
      {"BS", 0, 8, false, false},        {"ENT", 0, 13, false, false},     {"TAB", 0, 9, false, false},
      {"A", 0, 1, false, false},         {"C", 0, 3, false, false},        {"V", 0, 22, false, false},
      {"X", 0, 24, false, false},        {"Z", 0, 26, false, false},       {"SDEL", VK_DELETE, 0, true, false},
      {"SINS", VK_INSERT, 0, true, false}, {"CINS", VK_INSERT, 0, false, true},
  };
  for (size_t I = 0; I < Script.size(); ++I) {
    if (Script[I] == '<') {
      size_t End = Script.find('>', I);
      String Name = Script.substr(I + 1, End - I - 1);
      I = End;
      bool Found = false;
      // Names are unique, so at most one entry matches; an unknown name fails the EXPECT below
      // with the name as its message.
      for (const TKey& K : Keys)
        if (Name == K.Name) {
          Found = true;
          if (K.Vk)
            PressKey(Wnd, K.Vk, K.Shift, K.Ctrl);
          else
            SendMessageA(Wnd, WM_CHAR, static_cast<WPARAM>(K.Char), 1);
        }
      EXPECT_TRUE(Found) << Name;
      continue;
    }
    // Bytes are sent one by one as unsigned values, so a UTF-8 character such as "\xC3\xA9"
    // arrives as two WM_CHAR messages.
    SendMessageA(Wnd, WM_CHAR, static_cast<unsigned char>(Script[I]), 1);
  }
}

class StdEdit : public TVclWindowTest {
protected:
  TForm* Form = nullptr;
  // Each entry is HIWORD(WParam), the notification code, and LParam, the edit that sent it.
  std::vector<std::pair<WORD, HWND>> Notes;  // EN_ codes the form got

  void SetUp() override {
    TVclWindowTest::SetUp();
    ASSERT_TRUE(RegisterEditClass());
    Form = NewForm(50, 50, 320, 200);
    Form->Show();
    // The current handler is copied before it is replaced, and captured by value, so the lambda
    // always chains to the form's own handling after logging.
    TWndMethod Inherited = Form->WindowProc;
    Form->WindowProc = [this, Inherited](TMessage& M) {
      if (M.Msg == WM_COMMAND) Notes.emplace_back(HIWORD(M.WParam), reinterpret_cast<HWND>(M.LParam));
      Inherited(M);
    };
  }

  HWND NewEdit(DWORD Style = 0, const char* Text = "", int W = 200, int H = 24) {
    // Each edit is a child of the form at 10,10; tests that make several at once leave them
    // stacked there.
    HWND Wnd = CreateWindowExA(0, "EDIT", Text, WS_CHILD | WS_VISIBLE | Style, 10, 10, W, H, Form->GetHandle(),
                               nullptr, nullptr, nullptr);
    EXPECT_NE(Wnd, nullptr);
    // Using the form's font makes character positions and sizes depend on that one font; focus is
    // given so keys and focus-only behaviour apply at once.
    SendMessageA(Wnd, WM_SETFONT, reinterpret_cast<WPARAM>(Form->GetFont()->GetHandle()), 0);
    ::SetFocus(Wnd);
    return Wnd;
  }

  int Count(WORD Code) {
    int N = 0;
    for (auto& N2 : Notes) N += N2.first == Code;
    return N;
  }
};

TEST_F(StdEdit, EditingScriptsGiveTextAndSelection) {
  // Each case runs on a fresh edit. Traces: "abc<SL><SL>x" selects 1..3 and x replaces "bc",
  // leaving "ax" with the caret at 2; "hello world<CL><SE><DEL>" jumps to 6, selects 6..11 and
  // deletes "world"; "ab<L><SR><C><E><V>" copies "b" and pastes it at the end, giving "abb".
  struct TCase {
    const char* Script;
    const char* Text;
    int SelStart, SelEnd;
  } Cases[] = {
      {"abc", "abc", 3, 3},
      {"abc<L><L><BS>", "bc", 0, 0},
      {"abc<H>x", "xabc", 1, 1},
      {"abc<SL><SL>x", "ax", 2, 2},
      {"abc<SL><SL><L>", "abc", 1, 1},  // Left collapses a selection to its start
      {"hello world<CL><SE><DEL>", "hello ", 6, 6},
      {"hello world<CL><CL><CR>", "hello world", 6, 6},
      {"abc<A>z", "z", 1, 1},
      {"abc<SH><X><E><V><V>", "abcabc", 6, 6},
      {"ab<L><SR><C><E><V>", "abb", 3, 3},
      {"abc<SH><CINS><SDEL><SINS><SINS>", "abcabc", 6, 6},
      {"ab<Z>", "", 0, 0},         // a run of typing is undone at once
      {"ab<Z><Z>", "ab", 2, 2},    // and undoing again redoes it
      {"ab<BS>c<Z>", "a", 1, 1},   // deleting ends the run
      {"a<ENT>b<TAB>", "ab", 2, 2},  // a single-line edit takes no line break or tab
      {"abc<DEL><E><R>", "abc", 3, 3},
      {"x\xC3\xA9<BS>", "x", 1, 1},  // a two-byte character goes at once
      {"\xC3\xA9z<H><R>q", "\xC3\xA9qz", 3, 3},
      {"ab<CH><SE>", "ab", 0, 2},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Script);
    HWND Wnd = NewEdit();
    Play(Wnd, C.Script);
    EXPECT_EQ(TextOf(Wnd), C.Text);
    EXPECT_EQ(SelOf(Wnd), std::make_pair(C.SelStart, C.SelEnd));
    DestroyWindow(Wnd);
  }
}

TEST_F(StdEdit, SetSelFollowsTheWin32Rules) {
  struct TCase {
    int Start, End;
    int SelStart, SelEnd;
  } Cases[] = {
      {1, 3, 1, 3}, {3, 1, 1, 3}, {0, -1, 0, 6}, {2, 99, 2, 6}, {-5, 2, 0, 2}, {4, 4, 4, 4},
  };
  // All cases share one window with the six-character text "abcdef", so 6 is its end.
  HWND Wnd = NewEdit(0, "abcdef");
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Start << "," << C.End);
    // Cases show the rules: reversed ends are ordered (3,1 gives 1..3), -1 as end means the end of
    // the text, ends past it are clamped (2,99 gives 2..6) and a negative start becomes 0.
    SendMessageA(Wnd, EM_SETSEL, static_cast<WPARAM>(C.Start), C.End);
    EXPECT_EQ(SelOf(Wnd), std::make_pair(C.SelStart, C.SelEnd));
    // With null parameters EM_GETSEL returns both ends packed, start in the low word and end in
    // the high word.
    EXPECT_EQ(SendMessageA(Wnd, EM_GETSEL, 0, 0), MAKELRESULT(C.SelStart, C.SelEnd));
  }
  // -1 drops the selection and keeps the caret where it was (the end given last).
  SendMessageA(Wnd, EM_SETSEL, 1, 3);
  SendMessageA(Wnd, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(SelOf(Wnd), std::make_pair(3, 3));
  // The caret is at the end given, so Shift+Left shrinks from there.
  SendMessageA(Wnd, EM_SETSEL, 4, 1);
  PressKey(Wnd, VK_LEFT, true);
  EXPECT_EQ(SelOf(Wnd), std::make_pair(0, 4));
}

TEST_F(StdEdit, NotifiesChangesAndTheLimit) {
  HWND Wnd = NewEdit();
  Notes.clear();
  Play(Wnd, "ab");
  // Each typed character reports one EN_UPDATE and one EN_CHANGE, so "ab" gives two of each.
  EXPECT_EQ(Count(EN_UPDATE), 2);
  EXPECT_EQ(Count(EN_CHANGE), 2);
  ASSERT_FALSE(Notes.empty());
  EXPECT_EQ(Notes.back().second, Wnd);
  EXPECT_EQ(SendMessageA(Wnd, EM_GETMODIFY, 0, 0), TRUE);
  EXPECT_EQ(SendMessageA(Wnd, EM_CANUNDO, 0, 0), TRUE);
  SendMessageA(Wnd, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_EQ(SendMessageA(Wnd, EM_CANUNDO, 0, 0), FALSE);
  // With the undo buffer emptied, WM_UNDO reports failure and the text stays "ab".
  EXPECT_EQ(SendMessageA(Wnd, WM_UNDO, 0, 0), FALSE);
  EXPECT_EQ(TextOf(Wnd), "ab");

  // Setting the text reports a change, clears the modified flag and the undo buffer.
  Notes.clear();
  SendMessageA(Wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("hello"));
  EXPECT_EQ(Count(EN_CHANGE), 1);
  EXPECT_EQ(SendMessageA(Wnd, EM_GETMODIFY, 0, 0), FALSE);
  EXPECT_EQ(SendMessageA(Wnd, EM_CANUNDO, 0, 0), FALSE);

  // The limit cuts typing and pasting and says so.
  SendMessageA(Wnd, EM_LIMITTEXT, 6, 0);
  EXPECT_EQ(SendMessageA(Wnd, EM_GETLIMITTEXT, 0, 0), 6);
  Notes.clear();
  SendMessageA(Wnd, EM_SETSEL, 5, 5);
  // The caret is at 5 in "hello" with a limit of 6: "!" fits, "?" is refused, and the refusal is
  // reported once as EN_MAXTEXT.
  Play(Wnd, "!?");
  EXPECT_EQ(TextOf(Wnd), "hello!");
  EXPECT_EQ(Count(EN_MAXTEXT), 1);
  SendMessageA(Wnd, EM_SETSEL, 0, 1);
  // Replacing the selected "h" leaves 5 characters, so only one of "HHH" fits under the limit of
  // 6, giving "Hello!".
  SendMessageA(Wnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("HHH"));
  EXPECT_EQ(TextOf(Wnd), "Hello!");
  // Never half a character.
  SendMessageA(Wnd, EM_SETSEL, 5, 6);
  // Replacing "!" leaves room for one byte; the two-byte character does not fit, so nothing is
  // inserted but the selection is still removed, leaving "Hello".
  SendMessageA(Wnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("\xC3\xA9"));
  EXPECT_EQ(TextOf(Wnd), "Hello");
  SendMessageA(Wnd, EM_LIMITTEXT, 0, 0);
  // A limit of 0 restores the largest limit, which EM_GETLIMITTEXT then reports.
  EXPECT_EQ(SendMessageA(Wnd, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

TEST_F(StdEdit, ReadOnlyAndPasswordGuardTheText) {
  // Something on the clipboard to paste.
  HWND Source = NewEdit(0, "PASTE");
  SendMessageA(Source, EM_SETSEL, 0, -1);
  // Puts "PASTE" on the clipboard, so the paste sent to the read-only edit has text it could
  // insert.
  SendMessageA(Source, WM_COPY, 0, 0);

  HWND Wnd = NewEdit(ES_READONLY, "fixed");
  SendMessageA(Wnd, EM_SETSEL, 0, 2);
  // Cut, paste and clear by message and by keys are all ignored by the read-only edit.
  for (UINT Msg : {WM_CUT, WM_PASTE, WM_CLEAR}) SendMessageA(Wnd, Msg, 0, 0);
  Play(Wnd, "x<BS><DEL><V><X>");
  EXPECT_EQ(TextOf(Wnd), "fixed");
  // Copying still works.
  SendMessageA(Wnd, WM_COPY, 0, 0);
  SendMessageA(Source, EM_SETSEL, 0, -1);
  SendMessageA(Source, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(Source), "fi");
  SendMessageA(Wnd, EM_SETREADONLY, FALSE, 0);
  // With read-only off, Ctrl+X cuts the same "fi", leaving "xed" and putting "fi" on the clipboard
  // again.
  Play(Wnd, "<X>");
  EXPECT_EQ(TextOf(Wnd), "xed");

  // A password edit keeps its text but never hands it out.
  HWND Pass = NewEdit(ES_PASSWORD, "secret");
  // ES_PASSWORD alone gives '*' as the password character.
  EXPECT_EQ(SendMessageA(Pass, EM_GETPASSWORDCHAR, 0, 0), '*');
  SendMessageA(Pass, EM_SETPASSWORDCHAR, '#', 0);
  EXPECT_EQ(SendMessageA(Pass, EM_GETPASSWORDCHAR, 0, 0), '#');
  SendMessageA(Pass, EM_SETSEL, 0, -1);
  SendMessageA(Pass, WM_COPY, 0, 0);
  SendMessageA(Pass, WM_CUT, 0, 0);
  EXPECT_EQ(TextOf(Pass), "secret");
  // The clipboard still holds "fi" from the cut above; had the password edit's copy or cut worked,
  // this paste would give "secret".
  SendMessageA(Source, EM_SETSEL, 0, -1);
  SendMessageA(Source, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(Source), "fi");
  SendMessageA(Pass, EM_SETPASSWORDCHAR, 0, 0);
  EXPECT_EQ(SendMessageA(Pass, EM_GETPASSWORDCHAR, 0, 0), 0);
}

TEST_F(StdEdit, StylesFilterTypedCharacters) {
  struct TCase {
    DWORD Style;
    const char* Typed;
    const char* Text;
  } Cases[] = {
      {ES_NUMBER, "1a2-3", "123"},
      {ES_UPPERCASE, "aBc", "ABC"},
      {ES_LOWERCASE, "aBc", "abc"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Typed);
    // A fresh edit per style; ES_NUMBER drops "a" and "-", and the case styles convert the letters
    // as they are typed.
    HWND Wnd = NewEdit(C.Style);
    Play(Wnd, C.Typed);
    EXPECT_EQ(TextOf(Wnd), C.Text);
    DestroyWindow(Wnd);
  }
}

TEST_F(StdEdit, FormattingRectangleAndPositions) {
  HWND Wnd = NewEdit(ES_MULTILINE | ES_AUTOHSCROLL, "abc", 200, 40);
  RECT R{};
  // With no border style the formatting rectangle starts as the whole 200 by 40 client area.
  SendMessageA(Wnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
  EXPECT_EQ(R, Rect(0, 0, 200, 40));
  // MAKELONG(2, 3) puts the left margin in the low word and the right margin in the high word; the
  // rectangle shrinks to 2..197.
  SendMessageA(Wnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(2, 3));
  SendMessageA(Wnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
  EXPECT_EQ(R, Rect(2, 0, 197, 40));
  EXPECT_EQ(SendMessageA(Wnd, EM_GETMARGINS, 0, 0), MAKELONG(2, 3));

  RECT Fmt = Rect(20, 5, 150, 35);
  SendMessageA(Wnd, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&Fmt));
  SendMessageA(Wnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
  EXPECT_EQ(R, Fmt);
  // Character 0 sits at the rectangle's top left, 20,5; for the three-character text, position 4
  // is past the end, so EM_POSFROMCHAR answers -1.
  LRESULT P0 = SendMessageA(Wnd, EM_POSFROMCHAR, 0, 0);
  EXPECT_EQ(LOWORD(P0), 20);
  EXPECT_EQ(HIWORD(P0), 5);
  LRESULT P2 = SendMessageA(Wnd, EM_POSFROMCHAR, 2, 0);
  EXPECT_GT(static_cast<int>(LOWORD(P2)), 20);
  EXPECT_EQ(SendMessageA(Wnd, EM_POSFROMCHAR, 4, 0), -1);
  // Character from a position: the nearest boundary.
  EXPECT_EQ(LOWORD(SendMessageA(Wnd, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(P2) + 1, 10))), 2);
  EXPECT_EQ(LOWORD(SendMessageA(Wnd, EM_CHARFROMPOS, 0, MAKELPARAM(0, 10))), 0);
  EXPECT_EQ(LOWORD(SendMessageA(Wnd, EM_CHARFROMPOS, 0, MAKELPARAM(190, 10))), 3);

  // The same rectangle again repaints nothing.
  UpdateWindow(Wnd);
  SendMessageA(Wnd, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&Fmt));
  RECT Dirty{};
  EXPECT_FALSE(GetUpdateRect(Wnd, &Dirty, FALSE));
  RECT Other = Rect(20, 5, 140, 35);
  SendMessageA(Wnd, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&Other));
  EXPECT_TRUE(GetUpdateRect(Wnd, &Dirty, FALSE));

  // A single-line edit keeps its rectangle (the formatting rectangle is for multi-line ones).
  HWND Single = NewEdit(0, "abc");
  SendMessageA(Single, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&Fmt));
  SendMessageA(Single, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
  EXPECT_EQ(R, Rect(0, 0, 200, 24));
}

TEST_F(StdEdit, MouseSelectsAndDialogCodeAnswers) {
  HWND Wnd = NewEdit(0, "abcdef");
  auto X = [&](int Pos) { return static_cast<int>(LOWORD(SendMessageA(Wnd, EM_POSFROMCHAR, static_cast<WPARAM>(Pos), 0))); };
  // Pressing at character 2 captures the mouse; the drag to 5 and the release give 2..5 and drop
  // the capture.
  SendMessageA(Wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X(2), 5));
  EXPECT_EQ(GetCapture(), Wnd);
  SendMessageA(Wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(X(5), 5));
  SendMessageA(Wnd, WM_LBUTTONUP, 0, MAKELPARAM(X(5), 5));
  EXPECT_EQ(SelOf(Wnd), std::make_pair(2, 5));
  EXPECT_NE(GetCapture(), Wnd);
  // Shift+click extends from the anchor at 2, so clicking at 1 gives 1..2 rather than a caret.
  SendMessageA(Wnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(X(1), 5));
  SendMessageA(Wnd, WM_LBUTTONUP, 0, MAKELPARAM(X(1), 5));
  EXPECT_EQ(SelOf(Wnd), std::make_pair(1, 2));

  EXPECT_EQ(SendMessageA(Wnd, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
  // A multi-line edit adds DLGC_WANTALLKEYS to the codes of a single-line one.
  HWND Multi = NewEdit(ES_MULTILINE);
  EXPECT_EQ(SendMessageA(Multi, WM_GETDLGCODE, 0, 0),
            DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS);
}

// What the user selects becomes the desktop's primary selection (a double click, a drag, Ctrl+A;
// never a password), and a middle click pastes it where it is pressed (a read-only edit keeps
// its text).
TEST_F(StdEdit, TheSelectionIsThePrimarySelectionAndAMiddleClickPastesIt) {
  // Reads through GetWindowTextA into a 256-byte buffer, so this version is only fit for short
  // texts.
  auto TextOf = [](HWND Wnd) {
    char Buf[256] = {};
    GetWindowTextA(Wnd, Buf, sizeof Buf);
    return String(Buf);
  };
  auto Primary = [] {
    String S;
    GetPrimarySelectionText(S);
    return S;
  };
  // Emptying the primary selection first keeps an earlier test's selection from satisfying the
  // checks.
  SetPrimarySelectionText("");
  HWND From = NewEdit(0, "alpha beta");
  auto X = [](HWND Wnd, int Pos) { return static_cast<int>(LOWORD(SendMessageA(Wnd, EM_POSFROMCHAR, static_cast<WPARAM>(Pos), 0))); };
  // A double click inside "beta" selects that word and publishes it.
  SendMessageA(From, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(X(From, 8), 5));
  EXPECT_EQ(Primary(), "beta");
  SendMessageA(From, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X(From, 1), 5));
  SendMessageA(From, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(X(From, 4), 5));
  SendMessageA(From, WM_LBUTTONUP, 0, MAKELPARAM(X(From, 4), 5));
  EXPECT_EQ(Primary(), "lph");
  SendMessageA(From, WM_CHAR, 1, 1);  // Ctrl+A
  EXPECT_EQ(Primary(), "alpha beta");

  HWND To = NewEdit(0, "xy");
  // The middle click at character 1 inserts the primary text there, giving "xalpha betay", and
  // focuses the edit.
  SendMessageA(To, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(X(To, 1), 5));
  EXPECT_EQ(TextOf(To), "xalpha betay");
  EXPECT_EQ(GetFocus(), To);
  HWND Kept = NewEdit(ES_READONLY, "kept");
  SendMessageA(Kept, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(X(Kept, 1), 5));
  EXPECT_EQ(TextOf(Kept), "kept");
  HWND Secret = NewEdit(ES_PASSWORD, "secret");
  // WM_CHAR 1 is Ctrl+A; the primary selection must still be the earlier "alpha beta".
  SendMessageA(Secret, WM_CHAR, 1, 1);
  EXPECT_EQ(Primary(), "alpha beta") << "a password became the primary selection";
}

// ---------------------------------------------------------------------------------------------
// TEdit

class TLoggedEdit : public TEdit {
public:
  using TEdit::TEdit;
  int Changes = 0;

protected:
  // Counts each call, then runs the base so the change still goes through its usual handling.
  void Change() override {
    ++Changes;
    TEdit::Change();
  }
};

// An edit whose background comes from elsewhere: it answers the colour query with a hollow
// brush and paints its own background on erase.
class TClearEdit : public TEdit {
public:
  using TEdit::TEdit;
  TColor Background = clRed;

protected:
  // CN_CTLCOLOREDIT and CN_CTLCOLORSTATIC answer the colour query: text is drawn transparently in
  // black, and the null brush keeps the edit from filling its background over what WM_ERASEBKGND
  // painted.
  void WndProc(TMessage& M) override {
    switch (M.Msg) {
      case CN_CTLCOLOREDIT:
      case CN_CTLCOLORSTATIC:
        SetBkMode(reinterpret_cast<HDC>(M.WParam), TRANSPARENT);
        SetTextColor(reinterpret_cast<HDC>(M.WParam), RGB(0, 0, 0));
        M.Result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        return;
      case WM_ERASEBKGND: {
        HBRUSH B = CreateSolidBrush(ColorToRGB(Background));
        RECT R = GetClientRect();
        FillRect(reinterpret_cast<HDC>(M.WParam), &R, B);
        DeleteObject(B);
        // A non-zero result reports the background as erased.
        M.Result = 1;
        return;
      }
    }
    TEdit::WndProc(M);
  }
};

using StdEditControl = StdEdit;

TEST_F(StdEditControl, ChangeFiresOncePerChange) {
  auto* E = Add<TLoggedEdit>(Form, "E", 10, 10, 150, 24);
  // The window is made before the counter is reset, so changes made while creating it are not
  // counted.
  E->HandleNeeded();
  E->Changes = 0;
  struct TCase {
    const char* What;
    std::function<void()> Act;
    int Changes;
  } Cases[] = {
      {"type", [&] { Play(E->GetHandle(), "ab"); }, 2},
      {"set text", [&] { E->SetText("xyz"); }, 1},
      {"same text", [&] { E->SetText("xyz"); }, 0},
      {"sel text", [&] { E->SetSelStart(1); E->SetSelLength(1); E->SetSelText("Q"); }, 1},
      {"clear selection", [&] { E->SelectAll(); E->ClearSelection(); }, 1},
      {"undo", [&] { E->Undo(); }, 1},
      {"clear", [&] { E->Clear(); }, 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    E->Changes = 0;
    C.Act();
    EXPECT_EQ(E->Changes, C.Changes);
  }
}

TEST_F(StdEditControl, PropertiesReachTheWindowAndSurviveRecreation) {
  auto* E = Add<TEdit>(Form, "E", 10, 10, 150, 24);
  // These properties are set before any window exists; HandleNeeded must carry them into the new
  // window.
  E->SetText("hello");
  E->SetMaxLength(7);
  E->SetReadOnly(true);
  E->SetPasswordChar('*');
  E->HandleNeeded();
  HWND Wnd = E->GetHandle();
  EXPECT_EQ(SendMessageA(Wnd, EM_GETLIMITTEXT, 0, 0), 7);
  EXPECT_TRUE(GetWindowLongA(Wnd, GWL_STYLE) & ES_READONLY);
  EXPECT_EQ(SendMessageA(Wnd, EM_GETPASSWORDCHAR, 0, 0), '*');
  E->SetReadOnly(false);
  E->SetSelStart(5);
  // The caret is at 5 with a limit of 7, so only two of the three "!" fit.
  Play(Wnd, "!!!");
  EXPECT_EQ(E->GetText(), "hello!!");
  EXPECT_TRUE(E->GetModified());
  E->SetSelStart(2);
  E->SetSelLength(3);

  // Changing HideSelection recreates the window; the checks that follow show text, limit, password
  // character, modified flag and the 2..5 selection carried across.
  E->SetHideSelection(false);  // makes a new window
  HWND New = E->GetHandle();
  EXPECT_TRUE(GetWindowLongA(New, GWL_STYLE) & ES_NOHIDESEL);
  EXPECT_EQ(E->GetText(), "hello!!");
  EXPECT_EQ(SendMessageA(New, EM_GETLIMITTEXT, 0, 0), 7);
  EXPECT_EQ(SendMessageA(New, EM_GETPASSWORDCHAR, 0, 0), '*');
  EXPECT_TRUE(E->GetModified());
  EXPECT_EQ(E->GetSelStart(), 2);
  EXPECT_EQ(E->GetSelLength(), 3);
  EXPECT_EQ(E->GetSelText(), "llo");

  // Setting the case converts the text already present as well as setting the style.
  E->SetCharCase(ecUpperCase);
  EXPECT_EQ(E->GetText(), "HELLO!!");
  EXPECT_TRUE(GetWindowLongA(E->GetHandle(), GWL_STYLE) & ES_UPPERCASE);
}

TEST_F(StdEditControl, AutoSelectOnEnterAndFontHeight) {
  auto* Other = Add<TEdit>(Form, "O", 10, 50, 150, 24);
  auto* E = Add<TEdit>(Form, "E", 10, 10, 150, 24);
  E->SetText("all of it");
  Other->SetFocus();
  E->SetFocus();
  // Entering the edit with AutoSelect on selects all 9 characters of "all of it".
  EXPECT_EQ(E->GetSelStart(), 0);
  EXPECT_EQ(E->GetSelLength(), 9);
  E->SetAutoSelect(false);
  E->SetSelStart(3);
  Other->SetFocus();
  E->SetFocus();
  // With AutoSelect off, entering keeps the collapsed caret set at 3.
  EXPECT_EQ(E->GetSelLength(), 0);

  // AutoSize follows the font.
  E->GetFont()->SetHeight(-30);
  // With AutoSize on, the height follows the font, so the -30 font makes the edit taller than the
  // -10 one.
  int Tall = E->GetHeight();
  E->GetFont()->SetHeight(-10);
  EXPECT_GT(Tall, E->GetHeight());
  E->SetAutoSize(false);
  E->SetHeight(60);
  E->GetFont()->SetHeight(-12);
  // With AutoSize off, the set height of 60 stays whatever the font becomes.
  EXPECT_EQ(E->GetHeight(), 60);
}

// A font changed on a control with a window reaches the window: its font carries the new
// settings, and is the one the control holds.
TEST_F(StdEditControl, TheWindowTakesTheChangedFont) {
  struct TCase {
    const char* What;
    void (*Change)(TFont&);
  } Cases[] = {
      {"height", [](TFont& F) { F.SetHeight(-30); }},
      {"style", [](TFont& F) { F.SetStyle(fsBold); }},
      {"name", [](TFont& F) { F.SetName("Courier New"); }},
      {"assigned", [](TFont& F) {
         TFont Other;
         Other.SetHeight(-16);
         F.Assign(&Other);
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    auto* E = Add<TEdit>(Form, "E", 10, 10, 150, 24);
    E->HandleNeeded();
    C.Change(*E->GetFont());
    // The window's font must be the very handle the control holds, and its LOGFONT must equal the
    // one the control reports, byte for byte.
    auto Font = reinterpret_cast<HFONT>(SendMessageA(E->GetHandle(), WM_GETFONT, 0, 0));
    EXPECT_EQ(Font, E->GetFont()->GetHandle());
    LOGFONTA Held{};
    ASSERT_EQ(GetObjectA(Font, sizeof(Held), &Held), static_cast<int>(sizeof(Held)));
    const LOGFONTA Wanted = E->GetFont()->GetLogFont();
    EXPECT_EQ(std::memcmp(&Held, &Wanted, sizeof Held), 0);
    delete E;
  }
}

TEST_F(StdEditControl, PaintsTextOverItsBackground) {
  Form->SetColor(clBtnFace);
  auto* Plain = Add<TEdit>(Form, "P", 10, 10, 120, 24);
  Plain->SetBorderStyle(bsNone);
  Plain->SetColor(clWhite);
  Plain->GetFont()->SetColor(clBlack);
  Plain->SetText("WWWW");
  auto* Clear = Add<TClearEdit>(Form, "C", 10, 60, 120, 24);
  Clear->SetBorderStyle(bsNone);
  Clear->SetText("WWWW");
  Pump();

  // Counts, in the 120 by 24 box at X0,Y0, the pixels exactly of the colour Back and the dark ones
  // (every channel under 100); the screenshot is taken afresh on each call.
  auto Dark = [&](int X0, int Y0, COLORREF Back) {
    int Ink = 0, Bg = 0;
    const TPixels Shot = Pixels(Form);
    for (int Y = Y0; Y < Y0 + 24; ++Y)
      for (int X = X0; X < X0 + 120; ++X) {
        COLORREF P = Shot.At(X, Y);
        if (P == Back) ++Bg;
        else if (GetRValue(P) < 100 && GetGValue(P) < 100 && GetBValue(P) < 100) ++Ink;
      }
    return std::make_pair(Ink, Bg);
  };
  auto [PlainInk, PlainBack] = Dark(10, 10, RGB(255, 255, 255));
  EXPECT_GT(PlainInk, 20);
  // Background must cover over half of the 2880 pixels, 1440, with at least 20 pixels of ink.
  EXPECT_GT(PlainBack, 120 * 24 / 2);
  // The hollow brush keeps the subclass's red under the glyphs.
  auto [ClearInk, ClearBack] = Dark(10, 60, RGB(255, 0, 0));
  EXPECT_GT(ClearInk, 20);
  EXPECT_GT(ClearBack, 120 * 24 / 2);

  // Selected text is drawn highlighted while focused.
  Plain->SetFocus();
  Plain->SelectAll();
  Pump();
  COLORREF Highlight = GetSysColor(COLOR_HIGHLIGHT);
  int Lit = 0;
  for (int Y = 10; Y < 34; ++Y)
    for (int X = 10; X < 130; ++X) Lit += Pixel(Form, X, Y) == Highlight;
  // With all text selected and focused, over 50 pixels in the plain edit's box must be the
  // highlight colour.
  EXPECT_GT(Lit, 50);
}

TEST_F(StdEditControl, RightClickAsksForAContextMenu) {
  auto* E = Add<TEdit>(Form, "E", 10, 10, 120, 24);
  E->SetText("keep");
  TPoint Asked{-1, -1};
  // Handled is set so no default menu runs; the position reported is in client coordinates, 7,5 as
  // sent.
  E->OnContextPopup = [&](TObject*, TPoint Pos, bool& Handled) {
    Asked = Pos;
    Handled = true;
  };
  HWND Wnd = E->GetHandle();
  SendMessageA(Wnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 5));
  SendMessageA(Wnd, WM_RBUTTONUP, 0, MAKELPARAM(7, 5));
  EXPECT_EQ(Asked, Point(7, 5));
  EXPECT_EQ(E->GetText(), "keep");
}

TEST_F(StdEditControl, MaskEditKeepsItsMask) {
  auto* M = Add<TMaskEdit>(Form, "M", 10, 10, 120, 24);
  // A new mask edit has no mask; with an empty mask the text passes through as typed.
  EXPECT_FALSE(M->IsMasked());
  M->SetEditMask("");
  M->SetText("abc");
  EXPECT_EQ(M->GetEditText(), "abc");
  M->SetEditMask("999;1;_");
  EXPECT_TRUE(M->IsMasked());
  EXPECT_EQ(M->GetEditMask(), "999;1;_");
  // Clear empties the text even with the mask set.
  M->Clear();
  EXPECT_EQ(M->GetText(), "");
}

TEST_F(StdEdit, PrintsItsTextIntoAGivenDC) {
  HWND Wnd = NewEdit(0, "WWWW", 120, 24);
  HDC Screen = GetDC(nullptr);
  HDC Mem = CreateCompatibleDC(Screen);
  HBITMAP Bmp = CreateCompatibleBitmap(Screen, 120, 24);
  ReleaseDC(nullptr, Screen);
  HGDIOBJ Old = SelectObject(Mem, Bmp);
  RECT R = Rect(0, 0, 120, 24);
  HBRUSH Green = CreateSolidBrush(RGB(0, 255, 0));
  // The bitmap is filled green first, so background counted as COLOR_WINDOW afterwards can only
  // come from the edit's own erase.
  FillRect(Mem, &R, Green);
  DeleteObject(Green);
  // What WM_PRINT asks of the window: the background, then the client area.
  SendMessageA(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(Mem), 0);
  SendMessageA(Wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(Mem), PRF_CLIENT);
  int Ink = 0, Back = 0;
  COLORREF Window = GetSysColor(COLOR_WINDOW);
  for (int Y = 0; Y < 24; ++Y)
    for (int X = 0; X < 120; ++X) {
      COLORREF P = GetPixel(Mem, X, Y);
      if (P == Window) ++Back;
      else if (GetRValue(P) < 100 && GetGValue(P) < 100 && GetBValue(P) < 100) ++Ink;
    }
  EXPECT_GT(Ink, 20);
  // Over half of the 2880 pixels must be the window colour, and at least 20 dark ones must be
  // text.
  EXPECT_GT(Back, 120 * 24 / 2);
  SelectObject(Mem, Old);
  DeleteObject(Bmp);
  DeleteDC(Mem);
}

// A bevel takes its width from the client area on the chosen edges and is drawn there: a
// lowered outer cut is shadow at the top left and highlight at the bottom right.
TEST_F(StdEditControl, BevelsNarrowTheClientAndAreDrawn) {
  struct TCase {
    const char* Name;
    TBevelKind Kind;
    TBevelCut Inner, Outer;
    TBevelEdges Edges;
    int Width;
    // Insets for a width of 1: two cuts give 2 per edge, one cut gives 1, and only the chosen
    // edges are inset; bkNone gives no inset whatever the cuts.
    int Left, Top, Right, Bottom;  // the client area's inset on each edge
  } Cases[] = {
      {"none", bkNone, bvRaised, bvLowered, beAllEdges, 1, 0, 0, 0, 0},
      {"flat, two cuts", bkFlat, bvRaised, bvLowered, beAllEdges, 1, 2, 2, 2, 2},
      {"soft, outer only, top left", bkSoft, bvNone, bvLowered, beLeft | beTop, 1, 1, 1, 0, 0},
      {"tile, wide space", bkTile, bvSpace, bvNone, beAllEdges, 3, 3, 3, 3, 3},
      {"tile, lowered, bottom", bkTile, bvNone, bvLowered, beBottom, 2, 0, 0, 0, 2},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* E = Add<TEdit>(Form, "E", 10, 10, 150, 24);
    E->SetBorderStyle(bsNone);
    E->HandleNeeded();
    E->SetBevelWidth(C.Width);
    E->SetBevelInner(C.Inner);
    E->SetBevelOuter(C.Outer);
    E->SetBevelEdges(C.Edges);
    E->SetBevelKind(C.Kind);
    RECT Client{}, Window{};
    GetClientRect(E->GetHandle(), &Client);
    GetWindowRect(E->GetHandle(), &Window);
    POINT Origin{0, 0};
    ClientToScreen(E->GetHandle(), &Origin);
    // Each inset is the gap between the window rectangle and the client area on that edge,
    // measured in screen coordinates from the client origin.
    EXPECT_EQ(Origin.x - Window.left, C.Left);
    EXPECT_EQ(Origin.y - Window.top, C.Top);
    EXPECT_EQ(Window.right - Origin.x - Client.right, C.Right);
    EXPECT_EQ(Window.bottom - Origin.y - Client.bottom, C.Bottom);
    delete E;
  }
  auto* E = Add<TEdit>(Form, "E", 10, 10, 150, 24);
  E->SetBorderStyle(bsNone);
  E->SetColor(clYellow);
  E->SetBevelInner(bvNone);
  E->SetBevelOuter(bvLowered);
  E->SetBevelKind(bkTile);
  E->HandleNeeded();
  Form->Repaint();
  Pump();
  std::vector<std::uint32_t> Pixels;
  int W = 0, H = 0;
  // Pixels come back row by row, W to a row, packed as 0xRRGGBB; At rebuilds a COLORREF from them.
  Display()->ReadPixels(GetDisplayWindow(Form->GetHandle()), Pixels, W, H);
  auto At = [&](int X, int Y) {
    const std::uint32_t P = Pixels[static_cast<size_t>(Y * W + X)];
    return RGB((P >> 16) & 0xFF, (P >> 8) & 0xFF, P & 0xFF);
  };
  // The edit spans x 10..159, so 159 is its right column and Bottom its last row.
  const int Bottom = 10 + E->GetHeight() - 1;
  EXPECT_EQ(At(10, 10), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(At(80, 10), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(At(10, 15), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(At(159, 15), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(At(80, Bottom), GetSysColor(COLOR_BTNHIGHLIGHT));
  // Shadow lies along the top row and left column, highlight along the right column and bottom
  // row, and the client area inside keeps the edit's yellow.
  EXPECT_EQ(At(80, 15), ColorToRGB(clYellow)) << "the client inside";
}

}  // namespace
