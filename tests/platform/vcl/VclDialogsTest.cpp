/*
 * Tests the message, input and show-message dialogs, the form built for a message dialog, and the
 * hints, all on a test display driven by a test clock. Keys are sent from a TTimer whose clock is
 * moved on before the dialog opens, so the timer fires inside the dialog's modal loop and the keys
 * reach the dialog's focused control. A handler set with SetDialogHandler answers the requests
 * itself, so no window is shown. TearDown drops the fixture's Timer before the base fixture's own
 * teardown.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/display/Screenshot.h"
#include "platform/rtl/Files.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

class VclDialogs : public TVclWindowTest {
protected:
  // Types Keys into whatever has the focus once the dialog's loop runs.
  void TypeLater(std::vector<unsigned> Keys) {
    // Each call replaces the previous timer, so only the newest set of keys is pending.
    Timer = std::make_unique<TTimer>(nullptr);
    Timer->SetInterval(100);
    Timer->SetOnTimer([this, Keys](TObject*) {
      // Disabled before typing, so the keys go in once even if the loop runs the timer again.
      Timer->SetEnabled(false);
      for (unsigned K : Keys) {
        Display()->InjectKey(K, true);
        Display()->InjectKey(K, false);
      }
    });
    // Moving the clock by the whole interval makes the timer due; it fires only when the dialog's
    // loop handles messages.
    Clock->Advance(100);
  }
  void TearDown() override {
    // The timer's handler uses this fixture's Display(), so the timer goes before the base
    // teardown.
    Timer.reset();
    TVclWindowTest::TearDown();
  }
  std::unique_ptr<TTimer> Timer;
};

TEST_F(VclDialogs, AHandlerAnswersWithoutShowingAnything) {
  std::vector<TDialogRequest> Requests;
  // Each request is copied. An input request whose text is "Cancel me" is cancelled, any other
  // gets "!" added and is answered OK, and every other kind is answered No.
  SetDialogHandler([&](TDialogRequest& R) {
    Requests.push_back(R);
    if (R.Kind == TDialogRequest::dkInput) {
      if (R.Text == "Cancel me") return mrCancel;
      R.Value += "!";
      return mrOk;
    }
    return mrNo;
  });
  // The same count afterwards shows that the handled dialogs opened no window.
  int Windows = GetWindowCount();
  EXPECT_EQ(MessageDlg("Overwrite?", mtConfirmation, mbYes | mbNo, 0), mrNo);
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_EQ(Requests[0].Caption, "Confirm");
  EXPECT_EQ(Requests[0].Text, "Overwrite?");
  EXPECT_EQ(Requests[0].Buttons, mbYes | mbNo);

  String Value = "name";
  EXPECT_TRUE(InputQuery("Rename", "New name:", Value));
  EXPECT_EQ(Value, "name!");
  // A cancelled InputBox returns its default text.
  EXPECT_EQ(InputBox("Rename", "Cancel me", "kept"), "kept");
  Application->SetTitle("Quelvo");
  ShowMessage("Done");
  // ShowMessage takes the application's title as its caption and offers OK alone.
  EXPECT_EQ(Requests.back().Caption, "Quelvo");
  EXPECT_EQ(Requests.back().Buttons, mbOK);
  EXPECT_EQ(GetWindowCount(), Windows);
}

TEST_F(VclDialogs, MessageDialogsAnswerTheirKeys) {
  struct TCase {
    TMsgDlgButtons Buttons;
    std::vector<unsigned> Keys;
    int Expected;
  } Cases[] = {
      {mbYesNoCancel, {VK_ESCAPE}, mrCancel},
      {mbYesNoCancel, {VK_RETURN}, mrYes},
      {mbYesNoCancel, {'N'}, mrNo},
      {mbOKCancel, {VK_RETURN}, mrOk},
      {mbYes | mbNo, {VK_ESCAPE}, mrNo},
      {mbYes | mbNo, {VK_TAB, VK_RETURN}, mrNo},
      {mbAbortRetryIgnore, {'I'}, mrIgnore},
  };
  // With only Yes and No, Esc answers No. Tab moves the focus from Yes to No, so Return then
  // answers No.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Expected);
    TypeLater(C.Keys);
    EXPECT_EQ(MessageDlg("Question", mtWarning, C.Buttons, 0), C.Expected);
  }
}

TEST_F(VclDialogs, MessageDialogFormHasTheButtonsInOrder) {
  TForm* F = CreateMessageDialog("Some text", mtError, mbYes | mbNo | mbCancel);
  Owned.push_back(F);
  EXPECT_EQ(F->GetText(), "Error");
  std::vector<String> Names;
  for (int I = 0; I < F->GetControlCount(); ++I) Names.push_back(F->GetControl(I)->GetName());
  // The buttons are the form's controls, in the order Yes, No, Cancel.
  EXPECT_EQ(Names, (std::vector<String>{"Yes", "No", "Cancel"}));
  auto* Yes = static_cast<TButton*>(F->FindComponent("Yes"));
  auto* Cancel = static_cast<TButton*>(F->FindComponent("Cancel"));
  EXPECT_TRUE(Yes->GetDefault());
  EXPECT_TRUE(Cancel->GetCancel());
  EXPECT_EQ(Yes->GetModalResult(), mrYes);
  EXPECT_LT(Yes->GetLeft(), Cancel->GetLeft());
}

// The input box's text comes selected and is edited as in any edit: typing replaces the
// selection, Ctrl+A selects all, Shift with the arrows and Home/End select, Ctrl+V pastes over
// the selection; Enter answers OK and Esc keeps the text as it was.
TEST_F(VclDialogs, InputBoxEditsAsEditsDo) {
  // The clipboard holds "/mnt/media" as CF_TEXT, counted with its terminating null, for the Ctrl+V
  // cases.
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    const String Pasted = "/mnt/media";
    HGLOBAL H = GlobalAlloc(GMEM_MOVEABLE, Pasted.size() + 1);
    std::memcpy(GlobalLock(H), Pasted.c_str(), Pasted.size() + 1);
    GlobalUnlock(H);
    SetClipboardData(CF_TEXT, H);
    CloseClipboard();
  }
  // The flags sit above a key's low byte. For example, Ctrl | 'A' is 0x141: Ctrl is held and key
  // 0x41 is pressed.
  constexpr unsigned Ctrl = 0x100, Shift = 0x200;
  struct TCase {
    std::vector<unsigned> Keys;  // virtual keys, with Ctrl or Shift held when marked
    const char* Expected;
  } Cases[] = {
      {{'A', 'B', VK_BACK, 'C', VK_RETURN}, "ac"},
      {{'A', VK_ESCAPE}, "/home/user/Videos"},
      {{VK_BACK, VK_BACK, VK_BACK, 'Q', VK_RETURN}, "q"},
      {{VK_END, 'X', VK_RETURN}, "/home/user/Videosx"},
      {{VK_HOME, 'X', VK_RETURN}, "x/home/user/Videos"},
      {{VK_END, 'X', Ctrl | 'A', 'Y', VK_RETURN}, "y"},
      {{VK_END, Shift | VK_LEFT, Shift | VK_LEFT, Shift | VK_LEFT, Shift | VK_LEFT, Shift | VK_LEFT,
        Shift | VK_LEFT, 'M', VK_RETURN},
       "/home/user/m"},
      {{VK_END, VK_LEFT, Shift | VK_HOME, VK_DELETE, VK_RETURN}, "s"},
      {{Ctrl | 'V', VK_RETURN}, "/mnt/media"},
      {{VK_END, Ctrl | 'V', VK_RETURN}, "/home/user/Videos/mnt/media"},
  };
  // For example, End and six Shift+Left select "Videos" in "/home/user/Videos", and M replaces it
  // to give "/home/user/m".
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Expected);
    Timer = std::make_unique<TTimer>(nullptr);
    Timer->SetInterval(100);
    Timer->SetOnTimer([this, Keys = C.Keys](TObject*) {
      Timer->SetEnabled(false);
      for (unsigned K : Keys) {
        // Ctrl is tested first, so a key marked with both flags holds only Ctrl.
        const unsigned Held = (K & Ctrl) ? VK_CONTROL : (K & Shift) ? VK_SHIFT : 0;
        if (Held) Display()->InjectKey(Held, true);
        Display()->InjectKey(K & 0xFF, true);
        Display()->InjectKey(K & 0xFF, false);
        if (Held) Display()->InjectKey(Held, false);
      }
    });
    Clock->Advance(100);
    EXPECT_EQ(InputBox("Title", "Prompt:", "/home/user/Videos"), C.Expected);
  }
}

// The input box as it opens, its text selected, kept as "tests/input-box.png" in the build for a look.
TEST_F(VclDialogs, TheInputBoxOpensWithItsTextSelected) {
  const String File = String(QV_TEST_BIN_DIR) + "/../input-box.png";
  DeleteFile(File);
  bool Saved = false;
  Timer = std::make_unique<TTimer>(nullptr);
  Timer->SetInterval(100);
  Timer->SetOnTimer([&](TObject*) {
    Timer->SetEnabled(false);
    // The box is painted and shown before its picture is read.
    Application->ProcessMessages();
    // Saved stays false when no form is active.
    if (TForm* Box = Screen->GetActiveForm()) Saved = SaveWindowPng(*Display(), GetDisplayWindow(Box->GetHandle()), File);
    // Esc closes the box, so InputBox returns its default text.
    Display()->InjectKey(VK_ESCAPE, true);
    Display()->InjectKey(VK_ESCAPE, false);
  });
  Clock->Advance(100);
  EXPECT_EQ(InputBox("Manual Destination Entry", "Enter the output folder:", "/home/user/Videos"), "/home/user/Videos");
  EXPECT_TRUE(Saved);
}

TEST_F(VclDialogs, HintsAppearAfterThePauseAndHideLater) {
  TForm* F = NewForm(100, 100, 200, 100);
  TBox* Box = Add<TBox>(F, "Box", 10, 10, 30, 30);
  // The text before '|' is shown in the hint window, and the text after it becomes the
  // application's hint.
  Box->SetHint("Short|Long");
  Box->SetShowHint(true);
  Application->SetHintPause(500);
  Application->SetHintHidePause(2000);
  F->Show();
  Pump();
  Application->GetHandle();
  int Before = GetWindowCount();
  Display()->InjectMouseMove(120, 120);
  Pump();
  EXPECT_EQ(Application->GetHint(), "Long") << "the application's hint is the long part, for a status line";
  EXPECT_EQ(GetWindowCount(), Before);
  // The hint window opens only after the 500 ms hint pause.
  Clock->Advance(500);
  Pump();
  EXPECT_EQ(GetWindowCount(), Before + 1) << "the hint window";
  EXPECT_NE(FindWindowA("THintWindow", "Short"), nullptr);
  // After the 2000 ms hide pause the hint window is gone.
  Clock->Advance(2000);
  Pump();
  EXPECT_EQ(GetWindowCount(), Before);

  // OnShowHint may change the text or refuse the hint.
  Application->OnShowHint = [&](String& HintStr, bool& CanShow, THintInfo& Info) {
    EXPECT_EQ(Info.HintControl, Box);
    HintStr = "Changed";
    CanShow = Box->GetTag() == 0;
  };
  // Moving off the box and back onto it starts a new hint.
  Display()->InjectMouseMove(400, 400);
  Pump();
  Display()->InjectMouseMove(125, 125);
  Pump();
  Clock->Advance(500);
  Pump();
  EXPECT_NE(FindWindowA("THintWindow", "Changed"), nullptr);
  // A tag of 1 makes the handler refuse the hint, so no window opens.
  Box->SetTag(1);
  Display()->InjectMouseMove(400, 400);
  Pump();
  Display()->InjectMouseMove(125, 125);
  Pump();
  Clock->Advance(500);
  Pump();
  EXPECT_EQ(GetWindowCount(), Before);
  Application->OnShowHint = nullptr;
}

}  // namespace
