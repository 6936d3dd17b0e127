// A skinned message box under a real window manager (openbox on a private Xvfb): the box tells
// the window manager it belongs to the form it asks about (WM_TRANSIENT_FOR), so that a click on
// the disabled form, or a task bar that activates the form, never hides the box under it, and
// Escape still answers the box. Without that the user saw no question while one was open, and
// the program seemed stuck.
#include "skin/frame/SkinMessages.h"
#include "tests/skin/frame/SkinFrameX11Support.h"
#include "tests/support/X11Fixture.h"

namespace {

// A point of the form's caption on the screen, away from its buttons.
TPoint CaptionSpot(TFramedWindow& W)
{
  const TRect b = W.Bounds();
  for (TskActiveSkinObject* o : W.Frame->Objects())
    if (dynamic_cast<TskSkinCaptionObject*>(o)) {
      const TPoint p{o->ObjectRect.left + 4, (o->ObjectRect.top + o->ObjectRect.bottom) / 2};
      if (W.Frame->OnCaptionObject(p))
        return TPoint{b.left + p.x, b.top + p.y};
    }
  return TPoint{b.left + 60, b.top + 10};
}

struct TSeen {
  std::uint64_t TransientFor = 0;
  int BoxAfterClick = -1, FormAfterClick = -1;     // places in the stacking order
  int BoxAfterActivate = -1, FormAfterActivate = -1;
  bool Closed = false; // the test closed the box itself: Escape did not answer it
};

// On a desktop that openbox owns, x looking at it.
void BoxStaysAboveItsForm(TDisplayBackend* Display, TX11Probe& x)
{

  TBuiltinSkin skin = TBuiltinSkin::bsFrame;
  TFramedWindow owner(Display, &skin, 40, 40, 600, 420);
  owner.Form->Show();
  ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return x.WmState(owner.Xid()) == 1; }))
      << "openbox did not take the form in";
  // The user works in the form (the form the box asks about is the active one).
  x.ActivateAsPager(owner.Xid());
  ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return GetActiveWindow() == owner.Form->GetHandle(); }))
      << "the form did not become the active window";
  owner.Pump(10);
  const TPoint caption = CaptionSpot(owner);

  TskSkinMessage box(nullptr);
  box.SetSkinData(owner.Frame->GetSkinData());
  box.SetCtrlSkinData(BuiltinSkinData(owner.Holder, TBuiltinSkin::bsControls));
  TSeen seen;
  std::thread user;
  box.OnDialogBuilt = [&](TskMessageForm* Form) {
    Form->HandleNeeded();
    TWndMethod old = Form->WindowProc;
    Form->WindowProc = [&, old, Form](TMessage& M) {
      if (M.Msg != WM_APP + 81) {
        old(M);
        return;
      }
      const std::uint64_t boxXid = Display->NativeId(GetDisplayWindow(Form->GetHandle()));
      const std::uint64_t formXid = owner.Xid();
      const HWND boxWnd = Form->GetHandle();
      // The user, on another thread while the box runs its modal loop.
      user = std::thread([&seen, &x, boxXid, formXid, boxWnd, caption] {
        for (int i = 0; i < 100 && x.WmState(boxXid) != 1; ++i)
          usleep(50000);
        seen.TransientFor = x.TransientFor(boxXid);
        x.MoveTo(caption.x, caption.y);
        usleep(60000);
        x.Click(1);
        usleep(600000);
        seen.BoxAfterClick = x.StackIndex(boxXid);
        seen.FormAfterClick = x.StackIndex(formXid);
        x.ActivateAsPager(formXid);
        usleep(600000);
        seen.BoxAfterActivate = x.StackIndex(boxXid);
        seen.FormAfterActivate = x.StackIndex(formXid);
        x.KeyTap(KsEscape);
        // A lost Escape would leave the box waiting for ever: the test closes it then.
        for (int i = 0; i < 60 && x.Viewable(boxXid); ++i)
          usleep(50000);
        if (x.Viewable(boxXid)) {
          seen.Closed = true;
          PostMessageA(boxWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
      });
    };
    PostMessageA(Form->GetHandle(), WM_APP + 81, 0, 0);
  };
  const int result = box.MessageDlgCaption("Stop it and close?", "Quelvo 3", skmtCustom, skmbYes | skmbNo, 0);
  if (user.joinable())
    user.join();

  EXPECT_EQ(owner.Xid(), seen.TransientFor) << "the box does not say whose it is";
  EXPECT_GT(seen.BoxAfterClick, seen.FormAfterClick) << "a click on the form's caption hid the box";
  EXPECT_GT(seen.BoxAfterActivate, seen.FormAfterActivate) << "activating the form hid the box";
  EXPECT_FALSE(seen.Closed) << "Escape did not reach the box";
  EXPECT_EQ(7, result) << "Escape answers No";
}

class SkinMessageOverItsFormX11 : public TX11Fixture {};

TEST_F(SkinMessageOverItsFormX11, StaysAboveTheFormItAsksAboutAndKeepsTheKeyboard)
{
  if (!Needs({"openbox"}))
    return;
  RunOnServer("QV_SKIN_MESSAGE_OWNER_X11", [&](const char*, TDisplayBackend* Display) {
    TX11Probe& x = Probe();
    ASSERT_TRUE(x.Connected());
    x.IgnoreGoneWindows();
    ASSERT_TRUE(StartWindowManager(Dir + "openbox")) << "openbox did not start";
    BoxStaysAboveItsForm(Display, x);
  });
}

} // namespace
