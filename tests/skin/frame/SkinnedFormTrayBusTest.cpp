// "Minimize to tray" on a panel that shows its items over the session bus: a private
// dbus-daemon, the tests' own StatusNotifierWatcher (tests/tools/qv_sniwatcher) and a framed form
// on a private Xvfb. The icon becomes an item of the watcher with its pixels and tip, tells of
// changes, opens the skinned tray menu where the panel asks and restores the form on activation;
// it registers again with a watcher that restarts; without a watcher, or with one that refuses
// the item, it docks in the X11 tray; with one that takes the item and then lists it no more, it
// moves to the X11 tray, that watcher gets no icon again and a new one does;
// when the bus ends it moves to the X11 tray, or, with no tray left, the form comes back. A
// watcher Debian ships (the Ayatana application indicator service) drops our item (it wants a
// menu of the panel's kind and an icon name): the icon ends in the X11 tray, and a double click
// on it there restores the form.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/WinUser.h"
#include "skin/input/SkinTrayIcon.h"
#include "tests/skin/frame/SkinFrameX11Support.h"
#include "tests/support/LineChild.h"
#include "tests/support/SessionBus.h"
#include "tests/support/X11Fixture.h"

namespace {

std::function<void()> Pumper(TDisplayBackend* Display)
{
  return [Display] {
    Application->ProcessMessages();
    Display->Flush();
  };
}

// A 16x16 icon: a square of Fill on a transparent (black) border of 4 pixels.
void MakeIcon(TIcon& Icon, TColor Fill)
{
  auto picture = SolidPicture(16, 16, clBlack);
  FillArea(picture.get(), Rect(4, 4, 12, 12), Fill);
  Icon.AssignBitmap(picture.get(), clBlack);
}

// The framed main form with a tray icon and the session bus of the test.
struct TTrayDesk {
  TBuiltinSkin Skin = TBuiltinSkin::bsFrame;
  TSessionBus Bus;
  TFramedWindow W;
  TskTrayIcon* Tray = nullptr;
  std::function<void()> Pump;

  explicit TTrayDesk(TDisplayBackend* Display) : W(Display, &Skin), Pump(Pumper(Display))
  {
    Application->SetMainForm(W.Form);
    Tray = new TskTrayIcon(W.Form);
    TIcon icon;
    MakeIcon(icon, clRed);
    Tray->SetIcon(&icon);
    Tray->SetHint("Converting \"a b\" 42%");
    W.Frame->SetTrayIcon(Tray);
    W.Form->Show();
    PumpDisplayUntil(W.Display, [&] { return IsWindowVisible(W.Form->GetHandle()) != FALSE; });
  }
  bool StartBus()
  {
    if (!Bus.Start())
      return false;
    setenv("DBUS_SESSION_BUS_ADDRESS", Bus.Address.c_str(), 1);
    return true;
  }
  bool FormHidden()
  {
    return PumpDisplayUntil(W.Display, [&] { return !W.Form->GetVisible(); });
  }
  bool FormShown()
  {
    return PumpDisplayUntil(W.Display, [&] { return W.Form->GetVisible() && IsWindowVisible(W.Form->GetHandle()); });
  }
};

constexpr char ItemPrefix[] = "registered org.kde.StatusNotifierItem-";

// The docked icon's middle pixel once the icon has drawn itself: the tray maps the icon window
// and the program paints it on its own time, so the pixel is asked until it is Want or 5 s pass.
std::string DockedPixel(TLineChild& Manager, TTrayDesk& Desk, const std::string& Want)
{
  std::string pixel;
  for (int tries = 0; tries < 100; ++tries) {
    pixel = Manager.Ask(Desk.Pump, "pixel");
    Manager.Line(Desk.Pump); // the "ok" after the answer
    if (pixel == Want)
      break;
    Desk.W.Pump(10);
  }
  return pixel;
}

void ThePanelShowsTheIcon(const char*, TDisplayBackend* Display)
{
  TTrayDesk desk(Display);
  ASSERT_TRUE(desk.StartBus());
  TLineChild watcher;
  ASSERT_TRUE(watcher.Start("qv_sniwatcher"));
  ASSERT_EQ("ready", watcher.Line(desk.Pump));

  desk.W.Frame->MinimizeToTray();
  const std::string registered = watcher.Line(desk.Pump);
  ASSERT_EQ(0u, registered.rfind(ItemPrefix, 0)) << registered;
  EXPECT_TRUE(desk.FormHidden()) << "the icon took the form's place";
  ASSERT_EQ(1u, GetTrayIcons().size());
  EXPECT_FALSE(IsWindowVisible(GetTrayIcons()[0].Docked)) << "no window of ours docks anywhere";

  // What the panel reads and what a wrong call gets.
  struct {
    const char* Command;
    std::string Answer;
  } const reads[] = {
      {"get ToolTip", "tooltip Converting \"a b\" 42%"},
      {"get Title", "value Converting \"a b\" 42%"},
      {"get Status", "value Active"},
      {"get Category", "value ApplicationStatus"},
      {"get ItemIsMenu", "value false"},
      // The border shows through, the square is opaque red, at every size.
      {"get IconPixmap",
       "pixmaps 16x16:00000000:ffff0000 24x24:00000000:ffff0000 32x32:00000000:ffff0000 48x48:00000000:ffff0000"},
      {"get NoSuchProperty", "error org.freedesktop.DBus.Error.UnknownProperty"},
      {"badcall ContextMenu", "error org.freedesktop.DBus.Error.InvalidArgs"},
      {"badcall Activate", "error org.freedesktop.DBus.Error.InvalidArgs"},
  };
  for (const auto& r : reads)
    EXPECT_EQ(r.Answer, watcher.Ask(desk.Pump, r.Command)) << r.Command;
  EXPECT_FALSE(desk.W.Form->GetVisible()) << "a wrong call does nothing";

  // A new tip (a newline, a backslash, a byte that is not UTF-8) and a new picture are told.
  desk.Tray->SetHint("Line\nwith \\ and \xff byte");
  EXPECT_EQ("signal NewToolTip", watcher.Line(desk.Pump));
  EXPECT_EQ("signal NewTitle", watcher.Line(desk.Pump));
  EXPECT_EQ("tooltip Line\\nwith \\\\ and \xef\xbf\xbd byte", watcher.Ask(desk.Pump, "get ToolTip"))
      << "the tip went out as valid UTF-8 and nothing else was told";
  TIcon green;
  MakeIcon(green, clLime);
  desk.Tray->SetIcon(&green);
  EXPECT_EQ("signal NewIcon", watcher.Line(desk.Pump));
  const std::string pixmaps = watcher.Ask(desk.Pump, "get IconPixmap");
  EXPECT_EQ(0u, pixmaps.rfind("pixmaps 16x16:00000000:ff00ff00 ", 0)) << pixmaps;

  // The context menu is the form's skinned tray menu, opened where the panel asks.
  int popups = 0;
  desk.W.Frame->GetTrayMenu()->OnPopup = [&](TObject*) { ++popups; };
  EXPECT_EQ("ok", watcher.Ask(desk.Pump, "call ContextMenu 140 150"));
  ASSERT_TRUE(PumpDisplayUntil(Display, [&] { return popups == 1; })) << "the tray menu opens";
  EXPECT_EQ(Point(140, 150), desk.W.Frame->GetTrayMenu()->LastPopupPoint);
  desk.W.Frame->GetSkinMenu()->CloseMenu();
  desk.W.Pump(10);

  // The secondary activation is the middle button.
  int middles = 0;
  desk.Tray->OnMouseUp = [&](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button == mbMiddle && X == 30 && Y == 40)
      ++middles;
  };
  EXPECT_EQ("ok", watcher.Ask(desk.Pump, "call SecondaryActivate 30 40"));
  EXPECT_TRUE(PumpDisplayUntil(Display, [&] { return middles == 1; }));
  EXPECT_FALSE(desk.W.Form->GetVisible());

  // Activation restores the form; the icon then leaves the panel.
  EXPECT_EQ("ok", watcher.Ask(desk.Pump, "call Activate 5 5"));
  EXPECT_TRUE(desk.FormShown()) << "activation restored the form";
  EXPECT_EQ("gone " + registered.substr(std::strlen("registered ")), watcher.Line(desk.Pump));
  EXPECT_TRUE(GetTrayIcons().empty());
}

void TheIconFollowsTheWatcherAndOutlivesTheBus(const char* Server, TDisplayBackend* Display)
{
  TTrayDesk desk(Display);
  ASSERT_TRUE(desk.StartBus());
  TLineChild manager, watcher;
  ASSERT_TRUE(manager.Start("qv_traymanager", {{"DISPLAY", Server}}));
  ASSERT_EQ("ready", manager.Line(desk.Pump));
  ASSERT_TRUE(watcher.Start("qv_sniwatcher"));
  ASSERT_EQ("ready", watcher.Line(desk.Pump));

  desk.W.Frame->MinimizeToTray();
  const std::string registered = watcher.Line(desk.Pump);
  ASSERT_EQ(0u, registered.rfind(ItemPrefix, 0)) << registered;
  EXPECT_EQ("", manager.Line(desk.Pump, 300)) << "with a watcher the X11 tray gets nothing";
  EXPECT_TRUE(desk.FormHidden());

  // The panel crashes and comes back: the item registers with the new watcher.
  watcher.Stop(SIGKILL);
  desk.W.Pump(20);
  TLineChild second;
  ASSERT_TRUE(second.Start("qv_sniwatcher"));
  ASSERT_EQ("ready", second.Line(desk.Pump));
  EXPECT_EQ(registered, second.Line(desk.Pump)) << "registered again under the same name";
  EXPECT_EQ("value Active", second.Ask(desk.Pump, "get Status"));

  // The bus ends: the icon moves to the X11 tray, the form stays in the tray.
  ASSERT_EQ(1u, GetTrayIcons().size());
  const HWND item = GetTrayIcons()[0].Docked;
  desk.Bus.Stop(SIGKILL);
  const std::string docked = manager.Line(desk.Pump);
  EXPECT_EQ(0u, docked.rfind("docked ", 0)) << "the icon docks in the X11 tray: " << docked;
  EXPECT_FALSE(IsWindow(item)) << "the item is gone with its bus";
  ASSERT_EQ(1u, GetTrayIcons().size());
  EXPECT_TRUE(IsWindowVisible(GetTrayIcons()[0].Docked));
  EXPECT_FALSE(desk.W.Form->GetVisible());
  EXPECT_EQ("pixel ff0000", DockedPixel(manager, desk, "pixel ff0000"));
}

void WithoutAWatcherAndAfterTheBus(const char* Server, TDisplayBackend* Display)
{
  TTrayDesk desk(Display);
  ASSERT_TRUE(desk.StartBus());
  TLineChild manager;
  ASSERT_TRUE(manager.Start("qv_traymanager", {{"DISPLAY", Server}}));
  ASSERT_EQ("ready", manager.Line(desk.Pump));

  // A bus without a watcher: the X11 tray takes the icon.
  desk.W.Frame->MinimizeToTray();
  const std::string docked = manager.Line(desk.Pump);
  EXPECT_EQ(0u, docked.rfind("docked ", 0)) << docked;
  EXPECT_TRUE(desk.FormHidden());
  desk.W.Frame->RestoreFromTray();
  EXPECT_TRUE(desk.FormShown());
  std::string gone = manager.Line(desk.Pump);
  while (gone == "ok")
    gone = manager.Line(desk.Pump);
  EXPECT_EQ("gone " + docked.substr(7), gone);
  manager.Stop(SIGTERM);

  // Only the panel holds the icon when the bus ends: with no tray left the form comes back
  // rather than staying hidden with nothing to restore it from.
  TLineChild watcher;
  ASSERT_TRUE(watcher.Start("qv_sniwatcher"));
  ASSERT_EQ("ready", watcher.Line(desk.Pump));
  desk.W.Frame->MinimizeToTray();
  EXPECT_EQ(0u, watcher.Line(desk.Pump).rfind(ItemPrefix, 0));
  EXPECT_TRUE(desk.FormHidden());
  desk.Bus.Stop(SIGKILL);
  EXPECT_TRUE(desk.FormShown()) << "the form came back";
  EXPECT_TRUE(GetTrayIcons().empty());

  // A later minimise to the tray, with neither bus nor tray, keeps the form (minimised).
  desk.W.Frame->MinimizeToTray();
  desk.W.Pump(20);
  EXPECT_TRUE(desk.W.Form->GetVisible());
}

void ARefusingWatcherLeavesTheIconToTheX11Tray(const char* Server, TDisplayBackend* Display)
{
  TTrayDesk desk(Display);
  ASSERT_TRUE(desk.StartBus());
  TLineChild manager, watcher;
  ASSERT_TRUE(manager.Start("qv_traymanager", {{"DISPLAY", Server}}));
  ASSERT_EQ("ready", manager.Line(desk.Pump));
  ASSERT_TRUE(watcher.Start("qv_sniwatcher", {}, {"--refuse"}));
  ASSERT_EQ("ready", watcher.Line(desk.Pump));

  desk.W.Frame->MinimizeToTray();
  const std::string refused = watcher.Line(desk.Pump);
  EXPECT_EQ(0u, refused.rfind("refused org.kde.StatusNotifierItem-", 0)) << refused;
  const std::string docked = manager.Line(desk.Pump);
  EXPECT_EQ(0u, docked.rfind("docked ", 0)) << "the X11 tray takes the refused icon: " << docked;
  EXPECT_TRUE(desk.FormHidden());
  ASSERT_EQ(1u, GetTrayIcons().size());
  EXPECT_TRUE(IsWindowVisible(GetTrayIcons()[0].Docked));
  EXPECT_EQ("pixel ff0000", DockedPixel(manager, desk, "pixel ff0000"));
  desk.W.Frame->RestoreFromTray();
  EXPECT_TRUE(desk.FormShown());
}

// The manager's next report, past the "ok"s of the commands sent to it.
std::string NextReport(TLineChild& Manager, TTrayDesk& Desk)
{
  std::string line = Manager.Line(Desk.Pump);
  while (line == "ok")
    line = Manager.Line(Desk.Pump);
  return line;
}

void ADroppingWatcherLeavesTheIconToTheX11Tray(const char* Server, TDisplayBackend* Display)
{
  TTrayDesk desk(Display);
  ASSERT_TRUE(desk.StartBus());
  TLineChild manager, dropping;
  ASSERT_TRUE(manager.Start("qv_traymanager", {{"DISPLAY", Server}}));
  ASSERT_EQ("ready", manager.Line(desk.Pump));
  ASSERT_TRUE(dropping.Start("qv_sniwatcher", {}, {"--drop", "--tell-lists"}));
  ASSERT_EQ("ready", dropping.Line(desk.Pump));

  // The watcher takes the item, then its list lacks it: the icon moves to the X11 tray.
  desk.W.Frame->MinimizeToTray();
  const std::string registered = dropping.Line(desk.Pump);
  ASSERT_EQ(0u, registered.rfind(ItemPrefix, 0)) << registered;
  EXPECT_EQ("listed 0", dropping.Line(desk.Pump)) << "the item asks whether the watcher kept it";
  const std::string docked = manager.Line(desk.Pump);
  ASSERT_EQ(0u, docked.rfind("docked ", 0)) << "the X11 tray takes the dropped icon: " << docked;
  EXPECT_EQ("gone " + registered.substr(std::strlen("registered ")), dropping.Line(desk.Pump))
      << "the dropped item gave up its name";
  EXPECT_TRUE(desk.FormHidden());
  ASSERT_EQ(1u, GetTrayIcons().size());
  EXPECT_TRUE(IsWindowVisible(GetTrayIcons()[0].Docked));
  EXPECT_EQ("pixel ff0000", DockedPixel(manager, desk, "pixel ff0000"));
  EXPECT_EQ("ok", manager.Ask(desk.Pump, "click 1 2"));
  EXPECT_TRUE(desk.FormShown()) << "a double click on the docked icon restored the form";
  EXPECT_EQ("gone " + docked.substr(7), NextReport(manager, desk));

  // The same watcher gets no more items (it would drop them): the X11 tray takes the icon at once.
  desk.W.Frame->MinimizeToTray();
  ASSERT_EQ(0u, NextReport(manager, desk).rfind("docked ", 0));
  EXPECT_EQ("", dropping.Line(desk.Pump, 300)) << "no registration with the watcher that dropped the item";
  desk.W.Frame->RestoreFromTray();
  EXPECT_TRUE(desk.FormShown());
  EXPECT_EQ(0u, NextReport(manager, desk).rfind("gone ", 0));

  // A new watcher is tried again, and one that lists the item keeps it.
  dropping.Stop(SIGKILL);
  TLineChild keeping;
  ASSERT_TRUE(keeping.Start("qv_sniwatcher", {}, {"--tell-lists"}));
  ASSERT_EQ("ready", keeping.Line(desk.Pump));
  desk.W.Frame->MinimizeToTray();
  EXPECT_EQ(0u, keeping.Line(desk.Pump).rfind(ItemPrefix, 0));
  EXPECT_EQ("listed 1", keeping.Line(desk.Pump));
  EXPECT_EQ("", manager.Line(desk.Pump, 500)) << "the listed item stays an item";
  EXPECT_TRUE(desk.FormHidden());
  ASSERT_EQ(1u, GetTrayIcons().size());
  EXPECT_FALSE(IsWindowVisible(GetTrayIcons()[0].Docked)) << "no window of ours docks anywhere";
  EXPECT_EQ("ok", keeping.Ask(desk.Pump, "call Activate 5 5"));
  EXPECT_TRUE(desk.FormShown());
}

// A watcher Debian ships: the application indicator service of the Ayatana indicators owns
// org.kde.StatusNotifierWatcher as a panel's does.
constexpr char AyatanaWatcher[] = "/usr/libexec/ayatana-indicator-application/ayatana-indicator-application-service";

// What dbus-send prints for Args on the test's bus (DBUS_SESSION_BUS_ADDRESS).
std::string BusSend(const std::string& Args)
{
  std::string Out;
  if (FILE* P = popen(("dbus-send --session " + Args + " 2>&1").c_str(), "r")) {
    char Chunk[512];
    size_t Got;
    while ((Got = fread(Chunk, 1, sizeof Chunk, P)) > 0)
      Out.append(Chunk, Got);
    pclose(P);
  }
  return Out;
}

void ARealWatcherThatDropsTheItem(const char* Server, TDisplayBackend* Display)
{
  TTrayDesk desk(Display);
  ASSERT_TRUE(desk.StartBus());
  TLineChild manager;
  ASSERT_TRUE(manager.Start("qv_traymanager", {{"DISPLAY", Server}}));
  ASSERT_EQ("ready", manager.Line(desk.Pump));
  const pid_t Service = fork();
  ASSERT_GE(Service, 0);
  if (Service == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execl(AyatanaWatcher, AyatanaWatcher, nullptr);
    _exit(127);
  }
  struct TEnd {
    pid_t Pid;
    ~TEnd()
    {
      kill(Pid, SIGTERM);
      waitpid(Pid, nullptr, 0);
    }
  } End{Service};
  // The service owns the watcher's name a moment before its object answers: wait for an answer
  // (asked every 10th pass, not on each).
  int pass = 0;
  std::string answer;
  ASSERT_TRUE(PumpDisplayUntil(Display, [&] {
    if (pass++ % 10 != 0)
      return false;
    answer = BusSend("--print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher "
                     "org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher "
                     "string:RegisteredStatusNotifierItems");
    return answer.rfind("method return", 0) == 0;
  })) << "the watcher did not come up: " << answer;

  // The service takes the item, reads it and drops it: the icon must end where the user sees it.
  desk.W.Frame->MinimizeToTray();
  const std::string docked = manager.Line(desk.Pump);
  ASSERT_EQ(0u, docked.rfind("docked ", 0)) << "the X11 tray takes the dropped icon: " << docked;
  EXPECT_TRUE(desk.FormHidden());
  ASSERT_EQ(1u, GetTrayIcons().size());
  EXPECT_TRUE(IsWindowVisible(GetTrayIcons()[0].Docked));
  EXPECT_EQ("pixel ff0000", DockedPixel(manager, desk, "pixel ff0000"));
  EXPECT_EQ("ok", manager.Ask(desk.Pump, "click 1 2"));
  EXPECT_TRUE(desk.FormShown()) << "a double click on the docked icon restored the form";
}

class SkinnedFormTrayBus : public TX11Fixture {
protected:
  // Body on the private server, where a session bus of the test's own can be started.
  void RunWithBus(const char* Variable, const TXvfbBody& Body)
  {
    if (Needs({"dbus-daemon"}))
      RunOnServer(Variable, Body);
  }
};

TEST_F(SkinnedFormTrayBus, ThePanelShowsTheIconItsTipAndMenuAndActivationRestores)
{
  RunWithBus("QV_TRAY_BUS_PANEL", ThePanelShowsTheIcon);
}

TEST_F(SkinnedFormTrayBus, TheIconRegistersWithARestartedWatcherAndMovesToTheX11TrayWhenTheBusEnds)
{
  RunWithBus("QV_TRAY_BUS_RESTART", TheIconFollowsTheWatcherAndOutlivesTheBus);
}

TEST_F(SkinnedFormTrayBus, WithoutAWatcherTheX11TrayAndWithNoTrayLeftTheFormComesBack)
{
  RunWithBus("QV_TRAY_BUS_FALLBACK", WithoutAWatcherAndAfterTheBus);
}

TEST_F(SkinnedFormTrayBus, AWatcherThatRefusesTheItemLeavesTheIconToTheX11Tray)
{
  RunWithBus("QV_TRAY_BUS_REFUSED", ARefusingWatcherLeavesTheIconToTheX11Tray);
}

TEST_F(SkinnedFormTrayBus, AWatcherThatDropsTheItemLaterLeavesTheIconToTheX11Tray)
{
  RunWithBus("QV_TRAY_BUS_DROPPED", ADroppingWatcherLeavesTheIconToTheX11Tray);
}

TEST_F(SkinnedFormTrayBus, ARealWatcherThatDropsTheItemLeavesTheIconToTheX11Tray)
{
  if (!std::getenv("QV_TRAY_BUS_REAL") && access(AyatanaWatcher, X_OK) != 0)
    GTEST_SKIP() << "no watcher of Debian's is installed (ayatana-indicator-application)";
  RunWithBus("QV_TRAY_BUS_REAL", ARealWatcherThatDropsTheItem);
}

} // namespace
