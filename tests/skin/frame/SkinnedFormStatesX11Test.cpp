// Window states, the system menu and the skinned message box on a private Xvfb, driven through
// XTest as a user would: the caption buttons maximise, restore and minimise (a secondary form
// to a caption strip, the main form through the application), Alt+Space and the caption's right
// button open the system menu whose RollUp item rolls the form up, and message boxes are
// answered by keyboard and by mouse. The message box in both built-in skins joins the gallery.
#include "platform/display/Screenshot.h"
#include "platform/rtl/Files.h"
#include "skin/controls/SkinButton.h"
#include "skin/frame/SkinLayerBorder.h"
#include "skin/frame/SkinMessages.h"
#include "tests/skin/frame/SkinFrameX11Support.h"
#include "tests/support/X11Fixture.h"

namespace {

// The centre of a frame object on the screen.
TPoint ObjectCentre(TFramedWindow& W, const String& Name)
{
  // Takes the first frame object whose IDName matches. Object rects are relative to the window, so
  // the form's screen bounds are added. For example, bounds left 100 and an object spanning 40..60
  // give x = 150.
  for (TskActiveSkinObject* o : W.Frame->Objects())
    if (o->IDName == Name) {
      const TRect b = W.Bounds();
      return TPoint{b.left + (o->ObjectRect.left + o->ObjectRect.right) / 2,
                    b.top + (o->ObjectRect.top + o->ObjectRect.bottom) / 2};
    }
  // An unknown name records a non-fatal failure and returns (0,0), so the test goes on and the
  // click or check that uses this point fails instead.
  ADD_FAILURE() << "no object " << Name;
  return TPoint{0, 0};
}

// A point of the caption (window coordinates), away from the caption's buttons.
TPoint CaptionPoint(TFramedWindow& W)
{
  // Takes the first caption object whose point two pixels in from its left edge, at mid height,
  // OnCaptionObject still counts as caption rather than a button. If none qualifies, the fixed
  // point (60,10) is used.
  for (TskActiveSkinObject* o : W.Frame->Objects())
    if (dynamic_cast<TskSkinCaptionObject*>(o) && W.Frame->OnCaptionObject(TPoint{o->ObjectRect.left + 2, (o->ObjectRect.top + o->ObjectRect.bottom) / 2}))
      return TPoint{o->ObjectRect.left + 2, (o->ObjectRect.top + o->ObjectRect.bottom) / 2};
  return TPoint{60, 10};
}

// The steps run inside W.Play. The pauses separate the pointer move from the press and the press
// from whatever the caller does next.
void ClickAt(TFramedWindow& W, TX11Probe& X, TPoint P, int Button = 1)
{
  W.Play([&] {
    X.MoveTo(P.x, P.y);
    usleep(60000);
    X.Click(Button);
    usleep(100000);
  });
}

// Compares the work area (true) with the whole monitor (false). When they are equal, the expected
// maximised rect is one pixel smaller on every side; a 0,0,1024,768 monitor with the same work
// area gives 1,1,1023,767.
TRect MaximisedArea(TForm* Form)
{
  TRect area{}, monitor{};
  GetMonitorArea(Form->GetHandle(), true, area);
  GetMonitorArea(Form->GetHandle(), false, monitor);
  if (area == monitor)
    InflateRect(&area, -1, -1);
  return area;
}

void StatesByTheCaptionButtons(TDisplayBackend* Display, TX11Probe& X)
{
  TBuiltinSkin skin = TBuiltinSkin::bsFrame;
  TFramedWindow w(Display, &skin);
  w.Frame->SetBorderIcons(biSystemMenu | biMinimize | biMaximize | biRollUp);
  w.Form->Show();
  ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return X.Viewable(w.Xid()); }));
  w.Pump(20);
  // Normal bounds, compared again after each restore to prove the form returns exactly where it
  // was.
  const TRect before = w.Bounds();

  ClickAt(w, X, ObjectCentre(w, "maxbutton"));
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return w.Frame->GetSkinWindowState() == wsMaximized; }));
  const TRect area = MaximisedArea(w.Form);
  int l = 0, t = 0, r = 0, b = 0;
  // The skin state flips before the X server applies the geometry, so the server's bounds are
  // polled separately. l, t, r and b hold the last reading for the failure message.
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return X.Bounds(w.Xid(), l, t, r, b) && TRect{l, t, r, b} == area; }))
      << l << "," << t << "," << r << "," << b;

  ClickAt(w, X, ObjectCentre(w, "maxbutton"));
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return w.Frame->GetSkinWindowState() == wsNormal; }));
  EXPECT_EQ(before, w.Bounds());

  // A secondary form minimises to a caption strip at the bottom-left of the work area.
  ClickAt(w, X, ObjectCentre(w, "minbutton"));
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return w.Frame->GetSkinWindowState() == wsMinimized; }));
  TRect work{};
  GetMonitorArea(w.Form->GetHandle(), true, work);
  // The strip keeps the work area's left and bottom edges and shrinks to the frame's effective
  // minimum height.
  EXPECT_EQ(work.left, w.Bounds().left);
  EXPECT_EQ(work.bottom, w.Bounds().bottom);
  EXPECT_EQ(w.Frame->GetEffectiveMinHeight(), w.Form->GetHeight());
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return X.Bounds(w.Xid(), l, t, r, b) && b == work.bottom; }));
  // Its caption's double click restores it.
  const TPoint strip = CaptionPoint(w);
  w.DoubleClick(X, strip.x, strip.y);
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return w.Frame->GetSkinWindowState() == wsNormal; }));
  EXPECT_EQ(before, w.Bounds());

  // The main form minimises through the application.
  Application->SetMainForm(w.Form);
  // Once it is the application's main form, minimising fires OnMinimize and iconifies the handle,
  // while the skin state stays wsNormal.
  int minimised = 0;
  w.Frame->OnMinimize = [&](TObject*) { ++minimised; };
  ClickAt(w, X, ObjectCentre(w, "minbutton"));
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return minimised == 1; }));
  EXPECT_TRUE(IsIconic(w.Form->GetHandle()));
  EXPECT_EQ(wsNormal, w.Frame->GetSkinWindowState());
  Application->Restore();
  w.Pump(20);
  EXPECT_FALSE(IsIconic(w.Form->GetHandle()));
  // Cleared so the global Application no longer refers to w's form, which is destroyed when this
  // function returns.
  Application->SetMainForm(nullptr);
}

void SystemMenuRollsUp(TDisplayBackend* Display, TX11Probe& X)
{
  TBuiltinSkin skin = TBuiltinSkin::bsFrame;
  TFramedWindow w(Display, &skin);
  w.Frame->SetBorderIcons(biSystemMenu | biMaximize | biRollUp);
  w.Form->Show();
  ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return X.Viewable(w.Xid()); }));
  w.Pump(20);

  // Alt+Space opens the menu under the system button; Escape closes it.
  w.Play([&] {
    // The pointer is moved inside the form, away from the caption, before the key tap.
    X.MoveTo(w.Bounds().left + 200, w.Bounds().top + 150);
    usleep(50000);
    X.KeyTap(KsSpace, true);
    usleep(150000);
  });
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return w.Frame->GetSkinMenu()->Visible; }));
  w.Play([&] {
    X.KeyTap(KsEscape);
    usleep(150000);
  });
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return !w.Frame->GetSkinMenu()->Visible; }));

  // The caption's right button opens it at the pointer; a click on "Ro&llUp" rolls the form up.
  ClickAt(w, X, TPoint{w.Bounds().left + 150, w.Bounds().top + 12}, 3);
  ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return w.Frame->GetSkinMenu()->Visible; }));
  // Item rects are relative to the popup, so the innermost level's left and top are added. The
  // point stays (-1,-1) if no item is named SKF_ROLLUP, which the ASSERT_GE then catches.
  TskSkinPopupWindow* level = w.Frame->GetSkinMenu()->LastLevel();
  ASSERT_NE(nullptr, level);
  TPoint item{-1, -1};
  for (int i = 0; i < level->ItemCount(); ++i)
    if (level->Item(i)->MenuItem->GetName() == "SKF_ROLLUP") {
      const TRect r = level->Item(i)->ObjectRect;
      item = TPoint{level->GetLeft() + (r.left + r.right) / 2, level->GetTop() + (r.top + r.bottom) / 2};
    }
  ASSERT_GE(item.x, 0);
  ClickAt(w, X, item);
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return w.Frame->GetRollUpState(); }));
  EXPECT_EQ(w.Frame->GetEffectiveMinHeight(), w.Form->GetHeight());
  int l = 0, t = 0, r = 0, b = 0;
  // The window's height on the X server, bottom minus top, must also shrink to the minimum height.
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] {
    return X.Bounds(w.Xid(), l, t, r, b) && b - t == w.Frame->GetEffectiveMinHeight();
  }));
  // Its caption's double click rolls it down.
  const TPoint rolled = CaptionPoint(w);
  w.DoubleClick(X, rolled.x, rolled.y);
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return !w.Frame->GetRollUpState(); }));
  EXPECT_EQ(300, w.Form->GetHeight());
}

// Opens a message box; once it shows, Prepare (on this thread) looks at it and gives the user's
// steps, which another thread plays while the box runs its modal loop.
int AnswerBox(TskSkinMessage& Box, TskMsgDlgButtons Buttons,
              const std::function<std::function<void()>(TskMessageForm*)>& Prepare)
{
  // Declared outside the hook so it can be joined once the modal call returns. It is not joinable
  // if the posted message never arrived.
  std::thread user;
  Box.OnDialogBuilt = [&](TskMessageForm* Form) {
    // Creates the handle so WindowProc can be wrapped and the message has a window to go to.
    Form->HandleNeeded();
    TWndMethod old = Form->WindowProc;
    Form->WindowProc = [&user, &Prepare, old, Form](TMessage& M) {
      // The posted message is only handled once the modal loop pumps, so Prepare sees the box
      // already shown. It is swallowed rather than passed on to the old handler.
      if (M.Msg == WM_APP + 79) {
        std::function<void()> steps = Prepare(Form);
        // The steps must run on another thread because this thread is inside the modal loop until
        // the box closes. The 300 ms pause gives the box time to take input.
        user = std::thread([steps] {
          usleep(300000);
          steps();
        });
        return;
      }
      old(M);
    };
    PostMessageA(Form->GetHandle(), WM_APP + 79, 0, 0);
  };
  const int result = Box.MessageDlgCaption("Overwrite \"clip -1.avi\"?", "Quelvo 3", skmtCustom, Buttons, 0);
  if (user.joinable())
    user.join();
  return result;
}

void MessageBoxAnswers(TDisplayBackend* Display, TX11Probe& X)
{
  TBuiltinSkin skin = TBuiltinSkin::bsFrame;
  TFramedWindow owner(Display, &skin);
  owner.Form->Show();
  ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return X.Viewable(owner.Xid()); }));
  owner.Pump(10);
  TskSkinMessage box(nullptr);
  box.SetSkinData(owner.Frame->GetSkinData());
  box.SetCtrlSkinData(BuiltinSkinData(owner.Holder, TBuiltinSkin::bsControls));

  // 6 and 7 are the Win32 IDYES and IDNO results: Enter gives Yes and Escape gives No.
  EXPECT_EQ(6, AnswerBox(box, skmbYes | skmbNo, [&](TskMessageForm*) { return [&] { X.KeyTap(KsReturn); }; }));
  EXPECT_EQ(7, AnswerBox(box, skmbYes | skmbNo, [&](TskMessageForm*) { return [&] { X.KeyTap(KsEscape); }; }));
  // By mouse; modal: the owner takes no input while the box is up.
  bool ownerEnabled = true;
  EXPECT_EQ(7, AnswerBox(box, skmbYes | skmbNo, [&](TskMessageForm* Form) -> std::function<void()> {
              ownerEnabled = IsWindowEnabled(owner.Form->GetHandle()) != FALSE;
              auto* no = dynamic_cast<TskSkinButton*>(Form->FindComponent("No"));
              // The centre of the No button in client coordinates, turned into screen coordinates.
              // It is captured by value because the steps run later, on the user thread.
              TPoint p{no->GetWidth() / 2, no->GetHeight() / 2};
              ClientToScreen(no->GetHandle(), &p);
              return [&X, p] {
                X.MoveTo(p.x, p.y);
                usleep(80000);
                X.Click(1);
              };
            }));
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner.Form->GetHandle()));
}

void SaveMessageBoxLooks(TDisplayBackend* Display)
{
  struct TLook {
    const char* Name;
    // The frame skin drawing the box, and the controls skin drawing its buttons.
    TBuiltinSkin Frame, Controls;
  } const looks[] = {{"frameskin", TBuiltinSkin::bsFrame, TBuiltinSkin::bsControls},
                     {"controlsskin", TBuiltinSkin::bsControls, TBuiltinSkin::bsControls}};
  for (const TLook& look : looks) {
    // Owns both skin data objects and is deleted only after MessageDlg has returned.
    auto* holder = new TComponent(nullptr);
    TskSkinMessage box(nullptr);
    box.SetSkinData(BuiltinSkinData(holder, look.Frame));
    box.SetCtrlSkinData(BuiltinSkinData(holder, look.Controls));
    TFont bold;
    bold.SetName("Arial");
    bold.SetHeight(14);
    bold.SetStyle(fsBold);
    box.SetDefaultFont(&bold);
    box.ShowAgainFlag = true;
    const String file = String(QV_TEST_BIN_DIR) + "/../skin-message-" + look.Name + ".png";
    // Removing any older file first lets FileExists prove this run wrote it.
    DeleteFile(file);
    box.OnDialogBuilt = [&](TskMessageForm* Form) {
      Form->HandleNeeded();
      TWndMethod old = Form->WindowProc;
      // On the posted message, the display is pumped so the box is painted, its window is saved,
      // and mrCancel ends the modal loop without a user.
      Form->WindowProc = [old, Form, Display, file](TMessage& M) {
        if (M.Msg == WM_APP + 78) {
          PumpDisplay(Display, 30);
          EXPECT_TRUE(SaveWindowPng(*Display, GetDisplayWindow(Form->GetHandle()), file));
          Form->SetModalResult(mrCancel);
          return;
        }
        old(M);
      };
      PostMessageA(Form->GetHandle(), WM_APP + 78, 0, 0);
    };
    box.MessageDlg("The conversion of \"holiday & friends.mkv\" is done.\nOpen the output folder?",
                   skmtConfirmation, skmbYes | skmbNo | skmbHelp, 0);
    delete holder;
    EXPECT_TRUE(FileExists(file)) << file;
  }
}

} // namespace

class SkinnedFormStatesX11 : public TX11Fixture {};

TEST_F(SkinnedFormStatesX11, CaptionButtonsMaximiseRestoreAndMinimise)
{
  RunOnServer("QV_SKIN_STATES_X11", [&](const char*, TDisplayBackend* Display) {
    TX11Probe& x = Probe();
    ASSERT_TRUE(x.Connected());
    StatesByTheCaptionButtons(Display, x);
  });
}

TEST_F(SkinnedFormStatesX11, SystemMenuByKeyboardAndRightButtonRollsUp)
{
  RunOnServer("QV_SKIN_SYSMENU_X11", [&](const char*, TDisplayBackend* Display) {
    TX11Probe& x = Probe();
    ASSERT_TRUE(x.Connected());
    SystemMenuRollsUp(Display, x);
  });
}

TEST_F(SkinnedFormStatesX11, MessageBoxAnsweredByKeyboardAndMouse)
{
  RunOnServer("QV_SKIN_MESSAGE_X11", [&](const char*, TDisplayBackend* Display) {
    TX11Probe& x = Probe();
    ASSERT_TRUE(x.Connected());
    MessageBoxAnswers(Display, x);
  });
}

TEST_F(SkinnedFormStatesX11, GalleryOfMessageBoxes)
{
  RunOnServer("QV_SKIN_MESSAGE_GALLERY_X11",
              [](const char*, TDisplayBackend* Display) { SaveMessageBoxLooks(Display); });
}

TEST_F(SkinnedFormStatesX11, LayeredBorderStripsSurroundTheForm)
{
  RunOnServer("QV_SKIN_LAYERBORDER_X11", [&](const char*, TDisplayBackend* Display) {
    TX11Probe& x = Probe();
    ASSERT_TRUE(x.Connected());
    // With no built-in skin, the layer skin data set on the next line is the only one.
    TFramedWindow w(Display, nullptr, 200, 100, 300, 200);
    w.Frame->SetSkinData(LayerFrameSkinData(w.Holder));
    w.Form->Show();
    ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return x.Viewable(w.Xid()); }));
    w.Pump(20);
    TskFormLayerBorder* border = w.Frame->GetLayerBorder();
    ASSERT_TRUE(border->Shown);
    struct TCase {
      TskLayerSide Side;
      TRect Expected;
    };
    // The form covers 200..500 by 100..300, and each strip is 10 pixels thick outside it. The top
    // strip therefore spans 190,90 to 510,100, and the left and right strips cover only the form's
    // height.
    const TCase cases[] = {{lsTop, {190, 90, 510, 100}},
                           {lsBottom, {190, 300, 510, 310}},
                           {lsLeft, {190, 100, 200, 300}},
                           {lsRight, {500, 100, 510, 300}}};
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Side);
      ASSERT_NE(nullptr, border->Window(c.Side));
      // The probe needs the X window id of each strip, taken through the display backend.
      const std::uint64_t id = Display->NativeId(GetDisplayWindow(border->Window(c.Side)->GetHandle()));
      EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return x.Viewable(id); }));
      int l = 0, t = 0, r = 0, b = 0;
      ASSERT_TRUE(x.Bounds(id, l, t, r, b));
      EXPECT_EQ(c.Expected, Rect(l, t, r, b));
    }
    // Moving the form moves the strips.
    w.Form->SetBounds(260, 140, 300, 200);
    w.Pump(10);
    const std::uint64_t top = Display->NativeId(GetDisplayWindow(border->Window(lsTop)->GetHandle()));
    int l = 0, t = 0, r = 0, b = 0;
    // After the move to 260,140, the top strip's corner should be 10 pixels up and to the left, at
    // 250,130.
    EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return x.Bounds(top, l, t, r, b) && l == 250 && t == 130; }))
        << l << "," << t;
  });
}
