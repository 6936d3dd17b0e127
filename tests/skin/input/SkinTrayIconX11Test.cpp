// The tray icon on a real X server (Xvfb) through the X11 backend: without a notification area
// the icon cannot be shown; once our own small tray manager (tests/tools/qv_traymanager) starts
// the icon docks through the system tray protocol, draws its icon, shows its hint while the pointer
// rests on it, reports clicks and opens its menu on the right button (the hint goes then, and stays
// away while the menu is open), and leaves the tray when hidden.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/display/X11Display.h"
#include "platform/vcl/Forms.h"
#include "skin/input/SkinTrayIcon.h"
#include "tests/skin/support/SkinTestSupport.h"
#include "tests/support/LineChild.h"
#include "tests/support/X11Fixture.h"

namespace {

constexpr const char* ServerVariable = "QV_SKIN_TRAY_X11";

bool PumpUntil(TDisplayBackend* Backend, const std::function<bool()>& Done, int Ms = 3000)
{
  for (int i = 0; i < Ms / 10; ++i) {
    Application->ProcessMessages();
    Backend->Flush();
    if (Done())
      return true;
    usleep(10000);
  }
  return false;
}

// The tray manager as a child process, spoken to through its standard input and output.
class TTrayManager {
public:
  bool Start(const char* Server) { return Child.Start("qv_traymanager", {{"DISPLAY", Server}}); }
  // Ends the manager with Signal (SIGKILL: a crash) and waits for it.
  void Stop(int Signal) { Child.Stop(Signal); }
  // The next line, pumping the program's messages meanwhile; empty after Ms without one.
  std::string Line(TDisplayBackend* Backend, int Ms = 30000) { return Child.Line(Pump(Backend), Ms); }
  // Sends a command and answers its reply ("ok", "pixel ...", "error ...").
  std::string Ask(TDisplayBackend* Backend, const std::string& Command) { return Child.Ask(Pump(Backend), Command); }

private:
  static std::function<void()> Pump(TDisplayBackend* Backend)
  {
    return [Backend] {
      Application->ProcessMessages();
      Backend->Flush();
    };
  }
  TLineChild Child;
};

// A tray icon that counts how often it is shown (the answer to "TaskbarCreated" shows it).
class TCountingTrayIcon : public TskTrayIcon {
public:
  using TskTrayIcon::TskTrayIcon;
  bool ShowIcon() override
  {
    ++Shows;
    return TskTrayIcon::ShowIcon();
  }
  int Shows = 0;
};

void DockTheIcon(const char* Server, TDisplayBackend* display)
{

  auto* form = new TForm(nullptr);
  form->SetBounds(300, 200, 200, 100);
  auto* tray = new TskTrayIcon(form);
  auto red = SolidPicture(16, 16, clRed);
  TIcon icon;
  icon.AssignBitmap(red.get(), clBlack);
  tray->SetIcon(&icon);
  tray->SetHint("Converting 42%");

  // No notification area runs: the icon cannot be shown.
  tray->SetIconVisible(true);
  EXPECT_TRUE(GetTrayIcons().empty()) << "without a tray there is no icon";

  // A tray starts: it tells the program ("TaskbarCreated") and the icon, still meant to be
  // visible, docks in it.
  TTrayManager manager;
  ASSERT_TRUE(manager.Start(Server));
  ASSERT_EQ(manager.Line(display), "ready");
  const std::string docked = manager.Line(display);
  ASSERT_EQ(docked.rfind("docked ", 0), 0u) << docked;
  ASSERT_EQ(GetTrayIcons().size(), 1u);
  HWND iconWindow = GetTrayIcons()[0].Docked;
  ASSERT_NE(iconWindow, nullptr);
  PumpUntil(display, [] { return false; }, 300);
  EXPECT_EQ(manager.Ask(display, "pixel"), "pixel ff0000") << "the docked window draws the icon";

  // The hint shows while the pointer rests on the icon.
  EXPECT_EQ(manager.Ask(display, "hover"), "ok");
  EXPECT_TRUE(PumpUntil(display, [] {
    HWND tip = FindWindowA("QvTrayTipWindow", nullptr);
    return tip && IsWindowVisible(tip);
  })) << "the hint appears";
  char text[64] = {};
  GetWindowTextA(FindWindowA("QvTrayTipWindow", nullptr), text, sizeof text);
  EXPECT_STREQ(text, "Converting 42%");

  // A left click: the press at once, the click one double-click time later.
  int downs = 0, clicks = 0;
  tray->OnMouseDown = [&](TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft)
      ++downs;
  };
  tray->OnClick = [&](TObject*) { ++clicks; };
  EXPECT_EQ(manager.Ask(display, "click 1 1"), "ok");
  EXPECT_TRUE(PumpUntil(display, [&] { return downs == 1 && clicks == 1; })) << downs << " " << clicks;

  // The right button opens the menu at the pointer.
  auto* menu = new TskSkinPopupMenu(form);
  auto* item = new TMenuItem(menu);
  item->SetCaption("Restore");
  menu->GetItems()->Add(item);
  tray->SetPopupMenu(menu);
  int popups = 0;
  menu->OnPopup = [&](TObject*) { ++popups; };
  // The pointer leaves and rests on the icon again: the hint is up when the button goes down.
  auto hintShown = [] {
    HWND tip = FindWindowA("QvTrayTipWindow", nullptr);
    return tip && IsWindowVisible(tip);
  };
  EXPECT_EQ(manager.Ask(display, "away"), "ok");
  EXPECT_TRUE(PumpUntil(display, [&] { return !hintShown(); })) << "the hint stays after the pointer left";
  EXPECT_EQ(manager.Ask(display, "hover"), "ok");
  EXPECT_TRUE(PumpUntil(display, hintShown)) << "the hint appears again";
  EXPECT_EQ(manager.Ask(display, "click 3 1"), "ok");
  EXPECT_TRUE(PumpUntil(display, [&] { return popups == 1; })) << "the menu opens";
  // The menu's items are not covered: the hint goes, and does not come back while the menu is
  // open and the pointer still rests on the icon (several rounds of the hint's timer).
  EXPECT_TRUE(PumpUntil(display, [&] { return !hintShown(); })) << "the hint stays over the menu";
  EXPECT_FALSE(PumpUntil(display, hintShown, 1000)) << "the hint came back over the open menu";

  // Hidden, the icon leaves the tray.
  tray->SetIconVisible(false);
  std::string gone = manager.Line(display);
  while (gone == "ok")
    gone = manager.Line(display);
  EXPECT_EQ(gone, "gone " + docked.substr(7));
  EXPECT_TRUE(GetTrayIcons().empty());

  delete form;
  Application->ProcessMessages();
}

// The tray manager crashes and a new one starts: the icon window the dead tray took down with
// it is destroyed and leaves the icon model, the new tray announces itself, the icon is told
// "TaskbarCreated" once and docks in the new tray, drawn as before.
void DockAgainAfterTheTrayRestarts(const char* Server, TDisplayBackend* display)
{

  auto* form = new TForm(nullptr);
  Application->SetMainForm(form);
  form->SetBounds(300, 200, 200, 100);
  auto* tray = new TCountingTrayIcon(form);
  auto red = SolidPicture(16, 16, clRed);
  TIcon icon;
  icon.AssignBitmap(red.get(), clBlack);
  tray->SetIcon(&icon);

  TTrayManager first;
  ASSERT_TRUE(first.Start(Server));
  ASSERT_EQ(first.Line(display), "ready");
  const std::string docked = first.Line(display);
  ASSERT_EQ(docked.rfind("docked ", 0), 0u) << docked;
  ASSERT_EQ(GetTrayIcons().size(), 1u);
  const HWND lost = GetTrayIcons()[0].Docked;
  ASSERT_TRUE(IsWindow(lost));
  PumpUntil(display, [] { return false; }, 200);
  tray->Shows = 0;

  first.Stop(SIGKILL);
  EXPECT_TRUE(PumpUntil(display, [&] { return !IsWindow(lost); }))
      << "the icon window that went with the dead tray is destroyed";
  EXPECT_TRUE(GetTrayIcons().empty()) << "the icon left the model with its tray";
  EXPECT_EQ(tray->Shows, 0) << "no tray runs: nothing to show the icon in";

  TTrayManager second;
  ASSERT_TRUE(second.Start(Server));
  ASSERT_EQ(second.Line(display), "ready");
  const std::string again = second.Line(display);
  ASSERT_EQ(again.rfind("docked ", 0), 0u) << "the icon docks in the new tray: " << again;
  PumpUntil(display, [] { return false; }, 300);
  EXPECT_EQ(tray->Shows, 1) << "\"TaskbarCreated\" reached the icon once";
  ASSERT_EQ(GetTrayIcons().size(), 1u);
  EXPECT_NE(GetTrayIcons()[0].Docked, lost);
  EXPECT_TRUE(IsWindow(GetTrayIcons()[0].Docked));
  EXPECT_TRUE(tray->GetIconVisible());
  EXPECT_EQ(second.Ask(display, "pixel"), "pixel ff0000") << "the new icon window draws the icon";

  // The icon knows it is shown: hiding it takes it out of the new tray.
  tray->SetIconVisible(false);
  std::string gone = second.Line(display);
  while (gone == "ok")
    gone = second.Line(display);
  EXPECT_EQ(gone, "gone " + again.substr(7));
  EXPECT_TRUE(GetTrayIcons().empty());

  delete form;
  Application->ProcessMessages();
}

class SkinTrayIconX11 : public TX11Fixture {};

TEST_F(SkinTrayIconX11, TheIconDocksInATrayManagerAndAnswersClicksHintAndMenu)
{
  RunOnServer(ServerVariable, DockTheIcon, false);
}

TEST_F(SkinTrayIconX11, TheIconDocksAgainWhenTheTrayManagerRestarts)
{
  RunOnServer(ServerVariable, DockAgainAfterTheTrayRestarts, false);
}

} // namespace
