// The "LISTBOX" window class's shorter ways against its general ones: a batch of texts
// (LB_ADDSTRINGS) against one LB_ADDSTRING per text, scroll bars left alone when their state
// stays against bars set every time, and the list's data found in the window's extra bytes
// against a class made from ours that has none.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/Convert.h"
#include "platform/vcl/ListBoxCtrlClass.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

class ListBoxClass : public TVclWindowTest {
protected:
  TForm* Form = nullptr;

  void SetUp() override {
    TVclWindowTest::SetUp();
    ASSERT_TRUE(RegisterListBoxClass());
    Form = NewForm(100, 100, 400, 300);
    Form->Show();
    Pump();
  }

  HWND MakeList(DWORD Style, int X = 0, const char* ClassName = WC_LISTBOXA) {
    return CreateWindowExA(0, ClassName, "", WS_CHILD | WS_VISIBLE | Style, X, 0, 120, 100, Form->GetHandle(),
                           nullptr, nullptr, nullptr);
  }

  static String TextAt(HWND H, int I) {
    const LRESULT N = SendMessageA(H, LB_GETTEXTLEN, static_cast<WPARAM>(I), 0);
    if (N < 0) return "(none)";
    std::vector<char> S(static_cast<size_t>(N) + 1);
    SendMessageA(H, LB_GETTEXT, static_cast<WPARAM>(I), reinterpret_cast<LPARAM>(S.data()));
    return String(S.data(), static_cast<size_t>(N));
  }

  static std::vector<String> Texts(HWND H) {
    std::vector<String> R;
    const int N = static_cast<int>(SendMessageA(H, LB_GETCOUNT, 0, 0));
    for (int I = 0; I < N; ++I) R.push_back(TextAt(H, I));
    return R;
  }

  // Both bars' state (range, page, position, which parts are enabled, the thumb), which bars
  // show, the client area and the top index.
  static String ScrollState(HWND H) {
    String R;
    for (int Bar : {SB_VERT, SB_HORZ}) {
      SCROLLINFO SI{};
      SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      GetScrollInfo(H, Bar, &SI);
      R += IntToStr(SI.nMin) + ".." + IntToStr(SI.nMax) + " page " + IntToStr(static_cast<int>(SI.nPage)) + " at " +
           IntToStr(SI.nPos) + "; ";
    }
    for (LONG Bar : {OBJID_VSCROLL, OBJID_HSCROLL}) {
      SCROLLBARINFO Info;
      GetScrollBarInfo(H, Bar, &Info);
      R += "states";
      for (DWORD State : Info.rgstate) R += " " + IntToStr(static_cast<int>(State));
      R += " thumb " + IntToStr(Info.xyThumbTop) + "-" + IntToStr(Info.xyThumbBottom) + "; ";
    }
    const DWORD Style = static_cast<DWORD>(GetWindowLongA(H, GWL_STYLE));
    RECT C{};
    GetClientRect(H, &C);
    return R + ((Style & WS_VSCROLL) ? "V" : "-") + ((Style & WS_HSCROLL) ? "H" : "-") + " client " +
           IntToStr(C.right) + "x" + IntToStr(C.bottom) + " top " + IntToStr(SendMessageA(H, LB_GETTOPINDEX, 0, 0));
  }
};

// Item sets made from pieces that sort together in any case (letters of the code page in both
// cases, signs between the cases, a control character), behind prefixes of none, fewer, exactly
// and more than eight letters; each set holds repeats and case variants of its own texts.
std::vector<std::vector<String>> ItemSets() {
  const char* Pieces[] = {"a", "A", "b", "B", "z", "Z", "_", "[", "{", "\xe9", "\xc9", "\xff",
                          "\x9f", "\x9a", "\x8a", "\xf7", "\xd7", "\x01", " ", "0", "ab", "AB"};
  const char* Prefixes[] = {"", "x", "Clearview ", "clearVIEW miPC ", "ABCDEFGH", "abcdefgh", "abcdefghABCDEFGH", "abcdefg"};
  std::uint32_t Seed = 12345;
  auto Next = [&Seed](std::uint32_t Below) {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 8) % Below;
  };
  auto SwapCase = [](String S) {
    for (char& C : S)
      if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 32);
      else if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + 32);
      else if (C == '\xe9') C = '\xc9';
    return S;
  };
  std::vector<std::vector<String>> Sets = {{}, {""}, {"", ""}, {"b", "B", "a", "A", "b"}};
  for (int K = 0; K < 60; ++K) {
    std::vector<String> Set;
    const std::uint32_t Size = 1 + Next(K < 50 ? 40 : 300);
    const std::uint32_t Kinds = 1 + Next(4);  // how many prefixes the set draws from
    for (std::uint32_t I = 0; I < Size; ++I) {
      if (!Set.empty() && Next(4) == 0) {
        const String& Earlier = Set[Next(static_cast<std::uint32_t>(Set.size()))];
        Set.push_back(Next(2) ? Earlier : SwapCase(Earlier));
        continue;
      }
      String S = Prefixes[(K + Next(Kinds)) % std::size(Prefixes)];
      for (std::uint32_t P = Next(5); P > 0; --P) S += Pieces[Next(std::size(Pieces))];
      Set.push_back(S);
    }
    Sets.push_back(Set);
  }
  // Sets already in order, and in reverse order.
  Sets.push_back({"a", "A", "ab", "AB", "abcdefgh", "ABCDEFGH", "abcdefghi", "b"});
  Sets.push_back({"b", "abcdefghi", "ABCDEFGH", "abcdefgh", "AB", "ab", "A", "a"});
  return Sets;
}

// A batch leaves a list as one LB_ADDSTRING per text does, in the order the texts sort in and
// with texts equal in any case in the order given, after items it already holds; it answers the
// count. The bars end up the same as well.
TEST_F(ListBoxClass, BatchesLeaveTheListAsOneTextAtATime) {
  const std::vector<std::vector<String>> Sets = ItemSets();
  int Case = 0;
  for (DWORD Sort : {DWORD(LBS_SORT), DWORD(0)})
    for (const std::vector<String>& Set : Sets) {
      ++Case;
      const DWORD Style = Sort | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT;
      HWND One = MakeList(Style, 0), Batch = MakeList(Style, 130);
      // Some lists hold items before the batch.
      std::vector<String> Before;
      for (int I = 0; I < Case % 4; ++I) Before.push_back(Set.empty() ? String("m") : Set[static_cast<size_t>(I) % Set.size()] + "m");
      for (HWND H : {One, Batch})
        for (const String& S : Before) SendMessageA(H, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S.c_str()));
      std::vector<String> Answers;
      for (const String& S : Set) {
        const LRESULT I = SendMessageA(One, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S.c_str()));
        Answers.push_back(TextAt(One, static_cast<int>(I)));
      }
      std::vector<const char*> Pointers;
      for (const String& S : Set) Pointers.push_back(S.c_str());
      EXPECT_EQ(SendMessageA(Batch, LB_ADDSTRINGS, Pointers.size(), reinterpret_cast<LPARAM>(Pointers.data())),
                static_cast<LRESULT>(Set.size()))
          << "set " << Case;
      const std::vector<String> Got = Texts(Batch);
      EXPECT_EQ(Got, Texts(One)) << "set " << Case << (Sort ? " sorted" : "");
      EXPECT_EQ(Answers, Set) << "each LB_ADDSTRING answers the index of its text";
      for (size_t I = 1; Sort && I < Got.size(); ++I)
        EXPECT_LE(ListBoxCompareText(Got[I - 1], Got[I]), 0) << "set " << Case << " at " << I;
      EXPECT_EQ(ScrollState(Batch), ScrollState(One)) << "set " << Case;
      DestroyWindow(One);
      DestroyWindow(Batch);
    }
}

// Two lists take the same steps (items, view, extent, size, bars changed from outside), one
// leaving alone the bars whose state stays, the other setting them after every change: after
// each step both hold the same bars, show the same of them and have the same client area.
TEST_F(ListBoxClass, BarsLeftAloneWhereTheirStateStaysAnswerAsBarsSetEveryTime) {
  struct TRestore {
    ~TRestore() { SetListBoxSkipsSameBars(true); }
  } Restore;
  using TStep = std::function<void(HWND)>;
  auto Add = [](int Count) {
    return [Count](HWND H) {
      for (int I = 0; I < Count; ++I) SendMessageA(H, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
    };
  };
  auto AddBatch = [](int Count) {
    return [Count](HWND H) {
      std::vector<const char*> T(static_cast<size_t>(Count), "batch");
      SendMessageA(H, LB_ADDSTRINGS, T.size(), reinterpret_cast<LPARAM>(T.data()));
    };
  };
  auto Message = [](UINT Msg, WPARAM W, LPARAM L) { return [=](HWND H) { SendMessageA(H, Msg, W, L); }; };
  auto Then = [](TStep First, TStep Second) { return [=](HWND H) { First(H); Second(H); }; };
  auto ShowBars = [](BOOL Show) { return [Show](HWND H) { ShowScrollBar(H, SB_BOTH, Show); }; };
  auto MoveThumbs = [](int Pos) {
    return [Pos](HWND H) {
      SCROLLINFO SI{};
      SI.fMask = SIF_POS;
      SI.nPos = Pos;
      SetScrollInfo(H, SB_VERT, &SI, TRUE);
      SetScrollInfo(H, SB_HORZ, &SI, TRUE);
    };
  };
  auto SetRange = [](int Bar, int Max, UINT Page) {
    return [=](HWND H) {
      SCROLLINFO SI{};
      SI.fMask = SIF_RANGE | SIF_PAGE;
      SI.nMax = Max;
      SI.nPage = Page;
      SetScrollInfo(H, Bar, &SI, FALSE);
    };
  };
  const TStep Same = Message(LB_SETHORIZONTALEXTENT, 400, 0);  // a change of nothing, as the list is then
  // The font set again without a repaint asked for: the list's own update of its bars still
  // repaints it, whether or not they change.
  const TStep SameFont = [](HWND H) {
    SendMessageA(H, WM_SETFONT, static_cast<WPARAM>(SendMessageA(H, WM_GETFONT, 0, 0)), 0);
  };
  struct TCase {
    const char* What;
    TStep Do;
  };
  const TCase Steps[] = {
      {"one item", Add(1)},
      {"a batch that fits", AddBatch(2)},
      {"items past the bottom", Add(12)},
      {"a batch past the bottom", AddBatch(30)},
      {"top index", Message(LB_SETTOPINDEX, 20, 0)},
      {"the same top index", Message(LB_SETTOPINDEX, 20, 0)},
      {"the same font", SameFont},
      {"wider extent", Message(LB_SETHORIZONTALEXTENT, 400, 0)},
      {"the same extent", Same},
      {"an item changing nothing", Add(1)},
      {"bars hidden from outside", Then(ShowBars(FALSE), Same)},
      {"thumbs moved from outside", Then(MoveThumbs(3), Same)},
      {"range set from outside", Then(Then(SetRange(SB_VERT, 5, 2), SetRange(SB_HORZ, 0, 0)), Same)},
      {"page set from outside", Then(SetRange(SB_VERT, 44, 100), Message(WM_SETREDRAW, 1, 0))},
      {"page set past the range from outside", Then(SetRange(SB_VERT, 45, 3), Same)},
      {"extent back", Message(LB_SETHORIZONTALEXTENT, 10, 0)},
      {"smaller window",
       [](HWND H) { SetWindowPos(H, nullptr, 0, 0, 120, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); }},
      {"column width", Message(LB_SETCOLUMNWIDTH, 30, 0)},
      {"deleted from the top", [](HWND H) {
         for (int I = 0; I < 30; ++I) SendMessageA(H, LB_DELETESTRING, 0, 0);
       }},
      {"item height", Message(LB_SETITEMHEIGHT, 0, 30)},
      {"bars hidden, then redraw on", Then(Then(Message(WM_SETREDRAW, 0, 0), ShowBars(FALSE)), Message(WM_SETREDRAW, 1, 0))},
      {"emptied", Message(LB_RESETCONTENT, 0, 0)},
      {"the same font, empty", SameFont},
      {"emptied with bars shown from outside", Then(ShowBars(TRUE), Message(LB_RESETCONTENT, 0, 0))},
      {"items again", AddBatch(40)},
      {"bars disabled from outside", Then([](HWND H) { EnableScrollBar(H, SB_BOTH, ESB_DISABLE_BOTH); }, Same)},
  };
  // What a step leaves to be painted: whether the client area is to be painted again.
  auto ToPaint = [](HWND H) {
    RECT R{};
    return GetUpdateRect(H, &R, FALSE) ? "client " + IntToStr(R.right - R.left) + "x" + IntToStr(R.bottom - R.top)
                                        : String("nothing");
  };
  for (DWORD Extra : {DWORD(0), DWORD(LBS_NOINTEGRALHEIGHT), DWORD(LBS_MULTICOLUMN), DWORD(LBS_DISABLENOSCROLL)}) {
    const DWORD Style = WS_VSCROLL | WS_HSCROLL | Extra;
    HWND Left = MakeList(Style, 0), Set = MakeList(Style, 130);
    for (const TCase& S : Steps) {
      Pump();
      SetListBoxSkipsSameBars(true);
      S.Do(Left);
      SetListBoxSkipsSameBars(false);
      S.Do(Set);
      EXPECT_EQ(ScrollState(Left), ScrollState(Set)) << S.What << ", style " << Extra;
      EXPECT_EQ(ToPaint(Left), ToPaint(Set)) << S.What << ", style " << Extra;
    }
    DestroyWindow(Left);
    DestroyWindow(Set);
  }
}

// A class made from ours keeps the list's data whatever room for it its windows have: none (a
// property holds it then), the same or more. The last error stays as a caller left it.
TEST_F(ListBoxClass, ClassesMadeFromOursKeepTheirListsData) {
  WNDCLASSA Ours{};
  ASSERT_TRUE(GetClassInfoA(nullptr, WC_LISTBOXA, &Ours));
  EXPECT_GE(Ours.cbWndExtra, static_cast<int>(sizeof(void*)));
  struct TMade {
    const char* Name;
    int Extra;
  };
  for (const TMade& M : {TMade{"QvListNoRoom", 0}, TMade{"QvListShortRoom", 4}, TMade{"QvListMoreRoom", 32}}) {
    WNDCLASSA C = Ours;
    C.lpszClassName = M.Name;
    C.cbWndExtra = M.Extra;
    ASSERT_TRUE(RegisterClassA(&C)) << M.Name;
    HWND H = MakeList(LBS_SORT, 0, M.Name), Other = MakeList(LBS_SORT, 130, M.Name);
    ASSERT_TRUE(H && Other) << M.Name;
    SetLastError(1234);
    for (const char* S : {"b", "a", "c"}) SendMessageA(H, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S));
    SendMessageA(Other, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    EXPECT_EQ(GetLastError(), 1234u) << M.Name;
    EXPECT_EQ(Texts(H), (std::vector<String>{"a", "b", "c"})) << M.Name;
    EXPECT_EQ(Texts(Other), (std::vector<String>{"x"})) << M.Name;
    EXPECT_EQ(SendMessageA(H, LB_SETCURSEL, 1, 0), 1) << M.Name;
    EXPECT_EQ(SendMessageA(H, LB_GETCURSEL, 0, 0), 1) << M.Name;
    DestroyWindow(H);
    DestroyWindow(Other);
    UnregisterClassA(M.Name, nullptr);
  }
}

}  // namespace
