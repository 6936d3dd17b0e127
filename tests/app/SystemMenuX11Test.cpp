// The skin's system menu of the program's windows (the main window and the DVD title picker) on a
// private Xvfb under openbox, in each built-in skin, driven by real clicks (XTest): the window
// maximised by the menu's "Ma&ximize" (the menu opened by the frame's system-menu button or by
// the caption's right button) comes back to its normal size at the first click on the frame's
// restore button, as it does after the frame's own maximise button. Each run happens in a child
// process that owns the X connection; skipped without Xvfb or openbox.
#include <gtest/gtest.h>

#include <string>

#include "app/TitlePickerWindow.h"
#include "skin/frame/SkinFrameButtons.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/input/SkinMenu.h"
#include "tests/app/ProgramHomeTest.h"
#include "tests/support/X11Fixture.h"

namespace {

// The frame's visible button with the command, or nil.
TskSkinStdButtonObject* FrameButton(TskSkinnedForm* Frame, TskButtonCommand Command)
{
  Frame->UpdateObjectStates();
  for (TskActiveSkinObject* Obj : Frame->Objects())
    if (auto* B = dynamic_cast<TskSkinStdButtonObject*>(Obj); B && B->Command == Command && B->Visible) return B;
  return nullptr;
}

// The middle of a frame object on the screen.
TPoint ScreenMiddle(TForm* F, const TRect& ObjectRect)
{
  RECT Window{};
  GetWindowRect(F->GetHandle(), &Window);
  return TPoint{Window.left + (ObjectRect.left + ObjectRect.right) / 2,
                Window.top + (ObjectRect.top + ObjectRect.bottom) / 2};
}

class TSystemMenuX11 : public TX11FixtureOf<TProgramHomeTest>, public testing::WithParamInterface<const char*> {};

TEST_P(TSystemMenuX11, MaximisedByTheMenuTheFirstClickOnRestoreRestores)
{
  const std::string Skin = GetParam();
  RunOnManagedServer(
      "QV_SYSTEM_MENU_X11_", Skin, Dir + "wm", [&](const char*, TDisplayBackend* Display, TX11Probe& Probe) {
    TXTestInput& Input = XTest();
    ASSERT_TRUE(Start()) << Failure;
    enum TMaximise { MenuFromSystemButton, MenuFromCaption, MaximiseButton };
    const struct {
      const char* Name;
      TForm* Form;
    } Windows[] = {{"main window", W()}, {"title picker", ProgramTitlePicker()}};
    for (const auto& Win : Windows)
      for (TMaximise How : {MenuFromSystemButton, MenuFromCaption, MaximiseButton}) {
        SCOPED_TRACE(std::string(Win.Name) + (How == MenuFromSystemButton ? ", the menu of the system button"
                                              : How == MenuFromCaption    ? ", the menu of the caption"
                                                                          : ", the maximise button"));
        TForm* F = Win.Form;
        ASSERT_NE(F, nullptr);
        TskSkinnedForm* Frame = GetSkinnedForm(F);
        ASSERT_NE(Frame, nullptr);
        F->Show();
        const std::uint64_t Xid = GetDisplayBackend().NativeId(GetDisplayWindow(F->GetHandle()));
        // On the screen where the window manager put it, and active (the frame's buttons answer
        // the mouse of an active window).
        auto Settled = [&] {
          int L = 0, T = 0, R = 0, B = 0;
          return Probe.Viewable(Xid) && Probe.WmState(Xid) == 1 && Probe.Bounds(Xid, L, T, R, B) &&
                 Rect(L, T, R, B) == F->GetBoundsRect() && Probe.ActiveWindow() == Xid && Frame->IsFormActive();
        };
        ASSERT_TRUE(PumpDisplayUntil(Display, Settled)) << "the window is not shown active";
        PumpDisplay(Display, 10);
        const TRect Normal = F->GetBoundsRect();

        if (How == MaximiseButton) {
          TskSkinStdButtonObject* Max = FrameButton(Frame, cmMaximize);
          ASSERT_NE(Max, nullptr);
          const TPoint At = ScreenMiddle(F, Max->ObjectRect);
          Input.Click(At.x, At.y, 1);
        } else {
          TskSkinMenu* Menus = Frame->GetSkinMenu();
          if (How == MenuFromSystemButton) {
            TskSkinStdButtonObject* Sys = FrameButton(Frame, cmSysMenu);
            ASSERT_NE(Sys, nullptr);
            const TPoint At = ScreenMiddle(F, Sys->ObjectRect);
            Input.Click(At.x, At.y, 1);
          } else {
            // A point of the caption, half-way down to the client area, right of the system button.
            RECT Window{};
            GetWindowRect(F->GetHandle(), &Window);
            const TPoint ClientTop = F->ClientToScreen(Point(0, 0));
            Input.Click(Window.left + 120, (Window.top + ClientTop.y) / 2, 3);
          }
          ASSERT_TRUE(PumpDisplayUntil(Display, [&] {
            return Menus->LevelCount() == 1 && Menus->LastLevel()->GetVisible();
          })) << "no system menu";
          TskSkinPopupWindow* Level = Menus->LastLevel();
          TRect Item{};
          for (int I = 0; I < Level->ItemCount(); ++I)
            if (Level->Item(I)->MenuItem->GetName() == "SKF_MAXITEM") Item = Level->Item(I)->ObjectRect;
          ASSERT_FALSE(IsRectEmpty(&Item)) << "the menu holds no \"Ma&ximize\"";
          Input.Click(Level->GetLeft() + (Item.left + Item.right) / 2, Level->GetTop() + (Item.top + Item.bottom) / 2, 1);
        }
        ASSERT_TRUE(PumpDisplayUntil(Display, [&] {
          return Frame->GetSkinWindowState() == wsMaximized && F->GetWidth() > RectWidth(Normal) && Settled();
        })) << "the window was not maximised";
        PumpDisplay(Display, 10);

        // One click on the restore button (the maximise button of a maximised frame).
        TskSkinStdButtonObject* Restore = FrameButton(Frame, cmMaximize);
        ASSERT_NE(Restore, nullptr);
        ASSERT_TRUE(Restore->RestoreState());
        const TPoint At = ScreenMiddle(F, Restore->ObjectRect);
        Input.Click(At.x, At.y, 1);
        EXPECT_TRUE(PumpFor(Display, 20, [&] {
          return Frame->GetSkinWindowState() == wsNormal && F->GetBoundsRect() == Normal;
        })) << "the first click on the restore button did not restore the window";
        if (Frame->GetSkinWindowState() != wsNormal) Frame->SetSkinWindowState(wsNormal);
        F->Hide();
        ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return !Probe.Viewable(Xid); }));
      }
    DestroyProgramWindows();
  }, false);
}

INSTANTIATE_TEST_SUITE_P(Skins, TSystemMenuX11, testing::Values("default", "frame"),
                         [](const testing::TestParamInfo<const char*>& Info) { return std::string(Info.param); });

}  // namespace
