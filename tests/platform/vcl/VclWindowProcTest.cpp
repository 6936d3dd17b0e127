// The class library's window procedure: the control a window message is for, found through the
// window, takes the message through its WindowProc, whether that is still the control's own or
// something has put another in its place; a control may end itself while it handles one.
#include <gtest/gtest.h>

#include "tests/platform/vcl/VclTestSupport.h"

namespace {

constexpr UINT WM_TWICE = WM_USER + 1;   // answers 2 * wParam + lParam
constexpr UINT WM_ENDSELF = WM_USER + 2;  // the control deletes itself

// A box that logs the messages of its own range and answers them.
class TRecBox : public TBox {
public:
  using TBox::TBox;

  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_TWICE) {
      VclLog().push_back(GetName() + " twice " + std::to_string(Message.WParam));
      Message.Result = static_cast<LRESULT>(2 * Message.WParam) + Message.LParam;
      return;
    }
    if (Message.Msg == WM_ENDSELF) {
      VclLog().push_back(GetName() + " ends");
      delete this;
      return;
    }
    if (Message.Msg == WM_SETTEXT) VclLog().push_back(GetName() + " settext");
    TBox::WndProc(Message);
  }
};

// How a box's WindowProc is set up before the messages come.
enum class TProcKind {
  Own,       // as the control made it
  Wrapped,   // replaced by a procedure that calls WndProc
  Chained,   // replaced by one that calls the one before it (subclassing)
  Borrowed,  // the own procedure of another box: that box takes the messages
};

class VclWindowProc : public TVclWindowTest {
protected:
  struct TOutcome {
    std::vector<String> Log;
    std::vector<LRESULT> Results;
    String Text;
    bool operator==(const TOutcome&) const = default;
  };

  // Sends a fixed run of messages to a box's window with its WindowProc set up as Kind.
  TOutcome Run(TProcKind Kind) {
    TForm* F = NewForm();
    auto* Box = Add<TRecBox>(F, "Box", 10, 10, 50, 40);
    auto* Other = Add<TRecBox>(F, "Other", 70, 10, 50, 40);
    F->Show();
    const TWndMethod Saved = Box->WindowProc;
    switch (Kind) {
      case TProcKind::Own: break;
      case TProcKind::Wrapped: Box->WindowProc = [Box](TMessage& M) { Box->WndProc(M); }; break;
      case TProcKind::Chained: {
        TWndMethod Old = Box->WindowProc;
        Box->WindowProc = [Old](TMessage& M) { Old(M); };
        break;
      }
      case TProcKind::Borrowed: Box->WindowProc = Other->WindowProc; break;
    }
    HWND Wnd = Box->GetHandle();
    EXPECT_EQ(TWinControl::FindControl(Wnd), Box);
    VclLog().clear();
    TOutcome Out;
    for (WPARAM W : {WPARAM{0}, WPARAM{3}, WPARAM{21}})
      Out.Results.push_back(SendMessageA(Wnd, WM_TWICE, W, 1));
    Out.Results.push_back(SendMessageA(Wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Caption")));
    Out.Text = (Kind == TProcKind::Borrowed ? static_cast<TControl*>(Other) : Box)->GetText();
    Out.Log = VclLog();
    // Messages through Perform go the same way.
    Out.Results.push_back(Box->Perform(WM_TWICE, 5, 0));
    Out.Log.push_back(VclLog().back());
    Box->WindowProc = Saved;  // the box's own again, for its end
    return Out;
  }
};

// The messages reach the same handlers, with the same answers, however WindowProc is set up.
TEST_F(VclWindowProc, MessagesTakeTheControlsWindowProcWhateverItIs) {
  const TOutcome Own = Run(TProcKind::Own);
  const TOutcome Expected{{"Box twice 0", "Box twice 3", "Box twice 21", "Box settext", "Box twice 5"},
                          {1, 7, 43, TRUE, 10},
                          "Caption"};
  EXPECT_EQ(Own, Expected);
  EXPECT_EQ(Run(TProcKind::Wrapped), Own);
  EXPECT_EQ(Run(TProcKind::Chained), Own);
  // Another box's own procedure: that box hears them, as it would through a copy.
  const TOutcome Borrowed = Run(TProcKind::Borrowed);
  const TOutcome ExpectedBorrowed{
      {"Other twice 0", "Other twice 3", "Other twice 21", "Other settext", "Other twice 5"},
      {1, 7, 43, TRUE, 10},
      "Caption"};
  EXPECT_EQ(Borrowed, ExpectedBorrowed);
}

// A control that deletes itself while it handles a window message takes its window with it, and
// nothing of it is touched afterwards (a sanitized build would tell).
TEST_F(VclWindowProc, AControlMayEndItselfWhileItHandlesAMessage) {
  for (TProcKind Kind : {TProcKind::Own, TProcKind::Wrapped, TProcKind::Chained}) {
    SCOPED_TRACE(static_cast<int>(Kind));
    TForm* F = NewForm();
    auto* Box = Add<TRecBox>(F, "Box", 10, 10, 50, 40);
    F->Show();
    // Through the class library's type: the box's last messages come while it is taken apart.
    if (Kind == TProcKind::Wrapped) Box->WindowProc = [C = static_cast<TControl*>(Box)](TMessage& M) { C->WndProc(M); };
    if (Kind == TProcKind::Chained) {
      TWndMethod Old = Box->WindowProc;
      Box->WindowProc = [Old](TMessage& M) { Old(M); };
    }
    HWND Wnd = Box->GetHandle();
    VclLog().clear();
    EXPECT_EQ(SendMessageA(Wnd, WM_ENDSELF, 0, 0), 0);
    EXPECT_EQ(VclLog(), std::vector<String>{"Box ends"});
    EXPECT_FALSE(IsWindow(Wnd));
    EXPECT_EQ(TWinControl::FindControl(Wnd), nullptr);
    EXPECT_EQ(F->GetControlCount(), 0);
  }
}

// The control of a window is found by its handle, and only while the window lasts.
TEST_F(VclWindowProc, FindControlAnswersTheControlOfALiveWindow) {
  TForm* F = NewForm();
  auto* Box = Add<TRecBox>(F, "Box", 10, 10, 50, 40);
  F->Show();
  EXPECT_EQ(TWinControl::FindControl(nullptr), nullptr);
  EXPECT_EQ(TWinControl::FindControl(F->GetHandle()), F);
  HWND Old = Box->GetHandle();
  EXPECT_EQ(TWinControl::FindControl(Old), Box);
  // A window of no control.
  WNDCLASSA Class{};
  Class.lpfnWndProc = DefWindowProcA;
  Class.lpszClassName = "VclWindowProcTestPlain";
  RegisterClassA(&Class);
  HWND Plain = CreateWindowExA(0, Class.lpszClassName, "", WS_CHILD, 0, 0, 5, 5, F->GetHandle(), nullptr, nullptr, nullptr);
  ASSERT_NE(Plain, nullptr);
  EXPECT_EQ(TWinControl::FindControl(Plain), nullptr);
  DestroyWindow(Plain);
  // A new window for the control: the old one answers nothing any more.
  Box->Perform(CM_RECREATEWND, 0, 0);
  HWND New = Box->GetHandle();
  ASSERT_NE(New, Old);
  EXPECT_EQ(TWinControl::FindControl(New), Box);
  EXPECT_EQ(TWinControl::FindControl(Old), nullptr);
}

}  // namespace
