/*
 * Implements TX11Probe over an Xlib connection of its own, opened by the constructor and closed by
 * the destructor; the header keeps it as void*, and X() casts it back. Queries read window
 * attributes, properties on a window or on the root, and the window tree. Input goes out as XTest
 * events, flushed at once, and requests to the window manager go as client messages to the root.
 * MapsSinceWatch counts only the events that WatchMaps selected, so WatchMaps must come first. All
 * methods except the destructor use FDisplay as it is, so Connected() should hold before any call.
 */
#include "tests/support/X11Probe.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <X11/extensions/shape.h>

#include <cstdio>
#include <cstdlib>

namespace {
// Casts the opaque pointer back, so the header needs no Xlib types.
Display* X(void* D) { return static_cast<Display*>(D); }
} // namespace

// XOpenDisplay yields null when the server cannot be reached; Connected() reports that.
TX11Probe::TX11Probe(const char* Server) : FDisplay(XOpenDisplay(Server)) {}

TX11Probe::~TX11Probe()
{
  // There is nothing to close when the open failed.
  if (FDisplay)
    XCloseDisplay(X(FDisplay));
}

bool TX11Probe::OverrideRedirect(std::uint64_t Window)
{
  XWindowAttributes a{};
  // XGetWindowAttributes returns zero when the request fails, so that case answers false.
  return XGetWindowAttributes(X(FDisplay), static_cast<::Window>(Window), &a) && a.override_redirect;
}

bool TX11Probe::Viewable(std::uint64_t Window)
{
  XWindowAttributes a{};
  return XGetWindowAttributes(X(FDisplay), static_cast<::Window>(Window), &a) && a.map_state == IsViewable;
}

bool TX11Probe::PointerGrabbedElsewhere()
{
  Display* d = X(FDisplay);
  // A grab on the root that another client's grab blocks comes back AlreadyGrabbed. A grab that
  // succeeds is dropped at once, so the probe never keeps the pointer.
  const int result = XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                                  None, CurrentTime);
  if (result == GrabSuccess)
    XUngrabPointer(d, CurrentTime);
  // The sync makes the ungrab reach the server before the caller sends more input.
  XSync(d, False);
  return result == AlreadyGrabbed;
}

void TX11Probe::MoveTo(int Xp, int Yp)
{
  // Uses screen 0 and absolute coordinates; the flush sends the request without waiting for a
  // reply.
  XTestFakeMotionEvent(X(FDisplay), 0, Xp, Yp, 0);
  XFlush(X(FDisplay));
}

void TX11Probe::WarpTo(int Xp, int Yp)
{
  // With no source window and the root as destination, Xp and Yp are absolute screen coordinates.
  XWarpPointer(X(FDisplay), None, DefaultRootWindow(X(FDisplay)), 0, 0, 0, 0, Xp, Yp);
  XFlush(X(FDisplay));
}

void TX11Probe::Click(int Button)
{
  // Press and release go out together at wherever the pointer is now.
  XTestFakeButtonEvent(X(FDisplay), static_cast<unsigned>(Button), True, 0);
  XTestFakeButtonEvent(X(FDisplay), static_cast<unsigned>(Button), False, 0);
  XFlush(X(FDisplay));
}

void TX11Probe::KeyTap(unsigned long KeySym, bool WithAlt)
{
  Display* d = X(FDisplay);
  // Order is Alt down, key down, key up, Alt up, so the key arrives with Alt held.
  const KeyCode alt = XKeysymToKeycode(d, XK_Alt_L);
  const KeyCode key = XKeysymToKeycode(d, KeySym);
  if (WithAlt)
    XTestFakeKeyEvent(d, alt, True, 0);
  XTestFakeKeyEvent(d, key, True, 0);
  XTestFakeKeyEvent(d, key, False, 0);
  if (WithAlt)
    XTestFakeKeyEvent(d, alt, False, 0);
  XFlush(d);
}

void TX11Probe::Key(unsigned long KeySym, bool Down)
{
  Display* d = X(FDisplay);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, KeySym), Down ? True : False, 0);
  XFlush(d);
}

void TX11Probe::Press(int Button)
{
  XTestFakeButtonEvent(X(FDisplay), static_cast<unsigned>(Button), True, 0);
  XFlush(X(FDisplay));
}

void TX11Probe::Release(int Button)
{
  XTestFakeButtonEvent(X(FDisplay), static_cast<unsigned>(Button), False, 0);
  XFlush(X(FDisplay));
}

bool TX11Probe::Bounds(std::uint64_t Window, int& Left, int& Top, int& Right, int& Bottom)
{
  Display* d = X(FDisplay);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, static_cast<::Window>(Window), &a))
    return false;
  ::Window child;
  // Translating the window's origin to the root gives its screen position through any parent
  // frames. Example: a 300x200 window at 10,20 inside a frame at 100,50 gives Left 110, Top 70,
  // Right 410, Bottom 270. The border is not included.
  XTranslateCoordinates(d, static_cast<::Window>(Window), DefaultRootWindow(d), 0, 0, &Left, &Top, &child);
  Right = Left + a.width;
  Bottom = Top + a.height;
  return true;
}

bool TX11Probe::Shape(std::uint64_t Window, std::vector<int>& Rects)
{
  Display* d = X(FDisplay);
  Bool bounding = False, clip = False;
  int bx, by, cx, cy;
  unsigned bw, bh, cw, ch;
  // An unshaped window reports bounding as False, so it answers false rather than one full
  // rectangle.
  if (!XShapeQueryExtents(d, static_cast<::Window>(Window), &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch) ||
      !bounding)
    return false;
  int count = 0, ordering = 0;
  // Rectangles are relative to the window's origin. Each becomes left, top, right, bottom, so {x
  // 2, y 3, width 10, height 5} adds 2, 3, 12, 8.
  XRectangle* r = XShapeGetRectangles(d, static_cast<::Window>(Window), ShapeBounding, &count, &ordering);
  Rects.clear();
  for (int i = 0; i < count; ++i) {
    Rects.push_back(r[i].x);
    Rects.push_back(r[i].y);
    Rects.push_back(r[i].x + r[i].width);
    Rects.push_back(r[i].y + r[i].height);
  }
  if (r)
    XFree(r);
  return true;
}

std::string TX11Probe::Name(std::uint64_t Window)
{
  Display* d = X(FDisplay);
  const auto W = static_cast<::Window>(Window);
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  std::string Result;
  // The length is in 32-bit units. Only 8-bit data is taken, where Count is the byte count, so the
  // name is copied as raw bytes.
  if (XGetWindowProperty(d, W, XInternAtom(d, "_NET_WM_NAME", False), 0, 4096, False, AnyPropertyType, &Type, &Format,
                         &Count, &After, &Data) == Success &&
      Data && Format == 8)
    Result.assign(reinterpret_cast<const char*>(Data), Count);
  if (Data) XFree(Data);
  // Falls back to WM_NAME only when _NET_WM_NAME gave nothing.
  if (Result.empty()) {
    char* Plain = nullptr;
    if (XFetchName(d, W, &Plain) && Plain) {
      Result = Plain;
      XFree(Plain);
    }
  }
  return Result;
}

std::uint64_t TX11Probe::OpenWindow(const std::string& Name)
{
  Display* d = X(FDisplay);
  const int Screen = DefaultScreen(d);
  // The window is 300x200 at 40,40 with no border. It belongs to this connection, so closing the
  // probe destroys it.
  const ::Window W = XCreateSimpleWindow(d, DefaultRootWindow(d), 40, 40, 300, 200, 0, BlackPixel(d, Screen),
                                         WhitePixel(d, Screen));
  if (!W) return 0;
  XStoreName(d, W, Name.c_str());
  XMapWindow(d, W);
  // The sync makes the map request reach the server before the caller looks for the window.
  XSync(d, False);
  return W;
}

void TX11Probe::KeyRepeat(bool On)
{
  if (On)
    XAutoRepeatOn(X(FDisplay));
  else
    XAutoRepeatOff(X(FDisplay));
  // Auto-repeat is a server-wide setting; the sync applies it before any following input.
  XSync(X(FDisplay), False);
}

void TX11Probe::IgnoreGoneWindows()
{
  // The sync first reports errors from requests already sent under the handler in place before.
  XSync(X(FDisplay), False);
  // The lambda captures nothing, so it converts to the function pointer Xlib wants. The handler
  // stays installed for the rest of the process.
  XSetErrorHandler([](Display*, XErrorEvent* E) {
    if (E->error_code == BadWindow || E->error_code == BadDrawable)
      return 0;
    char Text[256] = {};
    XGetErrorText(E->display, E->error_code, Text, sizeof Text);
    std::fprintf(stderr, "X error: %s (request %d)\n", Text, E->request_code);
    std::abort();
  });
}

std::vector<std::uint64_t> TX11Probe::WindowsOfProcess(long Pid)
{
  Display* d = X(FDisplay);
  const Atom PidAtom = XInternAtom(d, "_NET_WM_PID", False);
  // Windows come and go while the tree is walked: the errors about gone ones are ignored.
  XSync(d, False);
  // Every error is ignored during the walk, and the previous handler is restored afterwards.
  int (*Before)(Display*, XErrorEvent*) = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  std::vector<std::uint64_t> Found;
  // Walks depth-first with an explicit stack, starting with the root itself.
  std::vector<::Window> Todo{DefaultRootWindow(d)};
  while (!Todo.empty()) {
    const ::Window W = Todo.back();
    Todo.pop_back();
    Atom Type = None;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    // Format-32 data arrives client-side as an array of long, so it is read as unsigned long.
    // Matching windows are kept only when viewable, and the walk goes on into every window's
    // children either way.
    if (XGetWindowProperty(d, W, PidAtom, 0, 1, False, XA_CARDINAL, &Type, &Format, &Count, &After, &Data) == Success &&
        Data && Format == 32 && Count == 1 && *reinterpret_cast<unsigned long*>(Data) == static_cast<unsigned long>(Pid)) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(d, W, &a) && a.map_state == IsViewable)
        Found.push_back(W);
    }
    if (Data)
      XFree(Data);
    ::Window Root = 0, Parent = 0, *Children = nullptr;
    unsigned N = 0;
    if (XQueryTree(d, W, &Root, &Parent, &Children, &N)) {
      Todo.insert(Todo.end(), Children, Children + N);
      if (Children)
        XFree(Children);
    }
  }
  // The sync delivers any errors from the walk while the ignoring handler is still in place.
  XSync(d, False);
  XSetErrorHandler(Before);
  return Found;
}

std::uint64_t TX11Probe::ActiveWindow()
{
  Display* d = X(FDisplay);
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  std::uint64_t Active = 0;
  // A missing property, or any other type or format, leaves 0.
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                         &Type, &Format, &Count, &After, &Data) == Success &&
      Data && Format == 32 && Count == 1)
    Active = *reinterpret_cast<unsigned long*>(Data);
  if (Data)
    XFree(Data);
  return Active;
}

void TX11Probe::AskToClose(std::uint64_t Window)
{
  Display* d = X(FDisplay);
  XEvent E{};
  E.xclient.type = ClientMessage;
  E.xclient.window = static_cast<::Window>(Window);
  E.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
  E.xclient.format = 32;
  E.xclient.data.l[0] = CurrentTime;
  E.xclient.data.l[1] = 2;  // a pager or task bar asks
  // Sent to the root with the substructure masks, which is where a window manager listens for such
  // requests.
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &E);
  XFlush(d);
}

void TX11Probe::Minimize(std::uint64_t Window)
{
  Display* d = X(FDisplay);
  // XIconifyWindow sends the WM_CHANGE_STATE message to the root; it does not unmap the window
  // itself.
  XIconifyWindow(d, static_cast<::Window>(Window), DefaultScreen(d));
  XFlush(d);
}

long TX11Probe::WmState(std::uint64_t Window)
{
  Display* d = X(FDisplay);
  const Atom State = XInternAtom(d, "WM_STATE", False);
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  long Result = -1;
  // Reads two longs, the state and the icon window, but only the state is returned. A missing
  // property or another type gives -1.
  if (XGetWindowProperty(d, static_cast<::Window>(Window), State, 0, 2, False, State, &Type, &Format, &Count, &After,
                         &Data) == Success &&
      Data && Type == State && Format == 32 && Count >= 1)
    Result = reinterpret_cast<long*>(Data)[0];
  if (Data) XFree(Data);
  return Result;
}

std::vector<std::uint64_t> TX11Probe::ClientList()
{
  Display* d = X(FDisplay);
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  std::vector<std::uint64_t> Result;
  // Reads at most 4096 window ids.
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST", False), 0, 4096, False, XA_WINDOW,
                         &Type, &Format, &Count, &After, &Data) == Success &&
      Data && Format == 32)
    for (unsigned long I = 0; I < Count; ++I) Result.push_back(reinterpret_cast<unsigned long*>(Data)[I]);
  if (Data) XFree(Data);
  return Result;
}

std::uint64_t TX11Probe::KeyboardFocus()
{
  ::Window Focus = None;
  int Revert = 0;
  // Focus can come back as None (0) or PointerRoot (1); Revert is not used.
  XGetInputFocus(X(FDisplay), &Focus, &Revert);
  return Focus;
}

bool TX11Probe::Within(std::uint64_t Inner, std::uint64_t Outer)
{
  Display* d = X(FDisplay);
  ::Window W = static_cast<::Window>(Inner);
  // Climbs parents from Inner and stops at the root, so Inner equal to Outer is true at the first
  // step, and an Outer that is the root never matches.
  while (W != None && W != DefaultRootWindow(d)) {
    if (W == static_cast<::Window>(Outer)) return true;
    ::Window Root = None, Parent = None, *Children = nullptr;
    unsigned Count = 0;
    if (!XQueryTree(d, W, &Root, &Parent, &Children, &Count)) return false;
    if (Children) XFree(Children);
    W = Parent;
  }
  return false;
}

namespace {
// XQueryTree lists children bottom to top in stacking order; a failed query gives an empty list.
std::vector<std::uint64_t> ChildrenOf(Display* D, ::Window W)
{
  std::vector<std::uint64_t> List;
  ::Window Root = None, Parent = None, *Kids = nullptr;
  unsigned Count = 0;
  if (XQueryTree(D, W, &Root, &Parent, &Kids, &Count) && Kids) {
    List.assign(Kids, Kids + Count);
    XFree(Kids);
  }
  return List;
}
}  // namespace

std::vector<std::uint64_t> TX11Probe::TopLevels() { return ChildrenOf(X(FDisplay), DefaultRootWindow(X(FDisplay))); }

int TX11Probe::StackIndex(std::uint64_t Window)
{
  // A higher index means higher in the stack, because TopLevels is ordered bottom to top.
  const std::vector<std::uint64_t> Tops = TopLevels();
  for (std::size_t I = 0; I < Tops.size(); ++I)
    if (Within(Window, Tops[I])) return static_cast<int>(I);
  return -1;
}

std::uint64_t TX11Probe::TransientFor(std::uint64_t Window)
{
  ::Window Owner = None;
  if (!XGetTransientForHint(X(FDisplay), static_cast<::Window>(Window), &Owner)) return 0;
  return Owner;
}

std::vector<std::uint64_t> TX11Probe::Named(const std::string& Wanted)
{
  std::vector<std::uint64_t> Result;
  // Searches only two levels: the root's children and their direct children.
  for (std::uint64_t Top : TopLevels()) {
    if (Name(Top) == Wanted) Result.push_back(Top);
    for (std::uint64_t Inner : ChildrenOf(X(FDisplay), static_cast<::Window>(Top)))
      if (Name(Inner) == Wanted) Result.push_back(Inner);
  }
  return Result;
}

void TX11Probe::WatchMaps()
{
  Display* d = X(FDisplay);
  // Replaces this connection's event mask on the root. The sync makes the selection active before
  // the count is reset.
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  FMaps = 0;
}

int TX11Probe::MapsSinceWatch()
{
  Display* d = X(FDisplay);
  XSync(d, False);
  // Drains every queued event and counts MapNotify reported on the root for windows that are not
  // override-redirect. FMaps keeps growing across calls until the next WatchMaps.
  while (XPending(d) > 0) {
    XEvent Ev;
    XNextEvent(d, &Ev);
    if (Ev.type == MapNotify && Ev.xmap.event == DefaultRootWindow(d) && !Ev.xmap.override_redirect) ++FMaps;
  }
  return FMaps;
}

void TX11Probe::ActivateAsPager(std::uint64_t Window)
{
  Display* d = X(FDisplay);
  XEvent Ev{};
  Ev.xclient.type = ClientMessage;
  Ev.xclient.window = static_cast<::Window>(Window);
  Ev.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  Ev.xclient.format = 32;
  Ev.xclient.data.l[0] = 2;  // from a pager
  Ev.xclient.data.l[1] = CurrentTime;
  // Sent to the root with the same masks as AskToClose.
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &Ev);
  XFlush(d);
}

bool TX11Probe::SelectionOwned(const char* Selection)
{
  Display* d = X(FDisplay);
  // XInternAtom creates the atom when it is missing, and a selection nobody owns returns None.
  return XGetSelectionOwner(d, XInternAtom(d, Selection, False)) != None;
}

bool TX11Probe::ScreenPixel(int X_, int Y, std::uint32_t& Rgb)
{
  Display* d = X(FDisplay);
  // Grabs a 1x1 image of the root at the point.
  XImage* image = XGetImage(d, DefaultRootWindow(d), X_, Y, 1, 1, AllPlanes, ZPixmap);
  if (!image)
    return false;
  const unsigned long p = XGetPixel(image, 0, 0);
  // Scales each masked channel to 0..255. With red_mask 0xF800 the shift is 11 and the maximum 31,
  // so raw 16 becomes 16*255/31 = 131, and with mask 0xFF0000 the value is unchanged. A zero mask
  // gives 0.
  auto channel = [p](unsigned long Mask) {
    if (Mask == 0)
      return 0u;
    int shift = 0;
    while (!((Mask >> shift) & 1))
      ++shift;
    const unsigned long max = Mask >> shift;
    return static_cast<unsigned>(((p & Mask) >> shift) * 255 / max);
  };
  Rgb = (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) | channel(image->blue_mask);
  XDestroyImage(image);
  return true;
}
