// A second X connection for the tests on Xvfb, kept apart from the class library's headers
// (Xlib's names clash with them): window attributes, geometry and shape, the pointer grab, XTest
// input. Test programs that use it list support/X11Probe.cpp among their sources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// X keysyms the tests press.
constexpr unsigned long KsReturn = 0xff0d, KsEscape = 0xff1b, KsSpace = 0x20, KsDown = 0xff54, KsF4 = 0xffc1,
                        KsTab = 0xff09, KsAltL = 0xffe9;

class TX11Probe {
public:
  explicit TX11Probe(const char* Server);
  ~TX11Probe();
  TX11Probe(const TX11Probe&) = delete;
  TX11Probe& operator=(const TX11Probe&) = delete;

  bool Connected() const { return FDisplay != nullptr; }
  // Whether the window is override-redirect and mapped (viewable).
  bool OverrideRedirect(std::uint64_t Window);
  bool Viewable(std::uint64_t Window);
  // Whether another client holds the pointer grab (a grab of our own on the root fails).
  bool PointerGrabbedElsewhere();
  void MoveTo(int X, int Y);
  // The pointer put at the screen point by a warp (XWarpPointer), as some remote desktops move it.
  void WarpTo(int X, int Y);
  // Press and release of a button at the current pointer position.
  void Click(int Button);
  void Press(int Button);
  void Release(int Button);
  // Press and release of the key of an X keysym (XK_Return ...), with Alt held when WithAlt.
  void KeyTap(unsigned long KeySym, bool WithAlt = false);
  // Only the press (Down) or only the release of the key of an X keysym.
  void Key(unsigned long KeySym, bool Down);
  // The window's bounds on the screen (left, top, right, bottom); false when it has none.
  bool Bounds(std::uint64_t Window, int& Left, int& Top, int& Right, int& Bottom);
  // The window's bounding shape as rectangles (left, top, right, bottom in window coordinates,
  // four numbers each); false when the window is not shaped.
  bool Shape(std::uint64_t Window, std::vector<int>& Rects);

  // The window's name as task bars read it (_NET_WM_NAME, else WM_NAME); empty when it has none.
  std::string Name(std::uint64_t Window);

  // From now on the errors about windows that have gone are ignored (a test that watches
  // another process's windows come and go); by default they end the test program.
  void IgnoreGoneWindows();
  // The viewable windows that the process Pid put on the screen (by their _NET_WM_PID), at any
  // depth below the root (a window manager puts them into frames of its own).
  std::vector<std::uint64_t> WindowsOfProcess(long Pid);
  // The window the window manager has made the active one (_NET_ACTIVE_WINDOW); 0 when none.
  std::uint64_t ActiveWindow();
  // Asks the window manager to close the window, as a task bar's "Close" does
  // (_NET_CLOSE_WINDOW); the window manager passes it on as WM_DELETE_WINDOW.
  void AskToClose(std::uint64_t Window);
  // Asks the window manager to minimise the window, as a task bar's "Minimize" does
  // (WM_CHANGE_STATE to IconicState).
  void Minimize(std::uint64_t Window);

  // What a window manager says of a top-level window: its WM_STATE (1 normal, 3 iconic; -1 when
  // it has none, as a window no window manager took in), the windows it lists as its clients
  // (_NET_CLIENT_LIST) and the window that has the keyboard (XGetInputFocus; 0 for none, 1 for
  // PointerRoot).
  long WmState(std::uint64_t Window);
  std::vector<std::uint64_t> ClientList();
  std::uint64_t KeyboardFocus();
  // Whether Inner is Outer or lies inside it.
  bool Within(std::uint64_t Inner, std::uint64_t Outer);
  // The root's children, bottom to top.
  std::vector<std::uint64_t> TopLevels();
  // Where the window stands in the stacking order: the place among TopLevels() of the root's
  // child that holds it (a window manager's frame); -1 when none does.
  int StackIndex(std::uint64_t Window);
  // The window it says it belongs to (WM_TRANSIENT_FOR); 0 when none.
  std::uint64_t TransientFor(std::uint64_t Window);
  // The windows named Name (WM_NAME or _NET_WM_NAME) among the root's children and theirs (a
  // window manager's frames hold the windows it manages).
  std::vector<std::uint64_t> Named(const std::string& Name);
  // From WatchMaps on, counts the top-level windows mapped on the screen other than
  // override-redirect ones (menus, tips): a window manager maps the frame of each window it shows,
  // none of one it keeps iconic.
  void WatchMaps();
  int MapsSinceWatch();
  // Asks the window manager to activate the window as a task bar or pager does
  // (_NET_ACTIVE_WINDOW from a pager): an iconic window comes back.
  void ActivateAsPager(std::uint64_t Window);

  // A plain top-level window of the probe's own named Name, shown on the screen (another
  // program's window for the window manager); 0 when it could not be made. It goes with the probe.
  std::uint64_t OpenWindow(const std::string& Name);
  // Switches the server's auto-repeat of held keys on or off (for every client).
  void KeyRepeat(bool On);

  // Whether the selection (a tray's "_NET_SYSTEM_TRAY_S0" ...) has an owner.
  bool SelectionOwned(const char* Selection);
  // The colour (0xRRGGBB) of the screen at X, Y as a viewer sees it; false when unreadable.
  bool ScreenPixel(int X, int Y, std::uint32_t& Rgb);

private:
  void* FDisplay = nullptr;
  int FMaps = 0;
};
