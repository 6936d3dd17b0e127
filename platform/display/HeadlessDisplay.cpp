/*
 * Keeps an in-memory desktop for tests and headless runs: windows live in a map by id, the
 * top-level ones also in FStack (front is topmost), with the pointer position, held keys and
 * buttons, focus, hover and two kinds of pointer grab. Public calls take the recursive lock,
 * change this state and queue the events the change causes; PumpEvents later hands them to the
 * sink. The eventfd is readable exactly while the queue holds events, so a message loop can poll
 * it. The Inject* calls stand in for the user and the window manager, and ComposeScreen blends the
 * presented images into one screen image.
 */
#include "platform/display/HeadlessDisplay.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/display/DisplayKeys.h"
#include "platform/display/PresentedPixels.h"

using namespace DisplayKeys;

namespace {

// Half-open test: R(0,0,10,10) holds (9,9) but not (10,0) or (0,10).
bool RectHasPoint(const RECT& R, int X, int Y)
{
  return X >= R.left && X < R.right && Y >= R.top && Y < R.bottom;
}

// Channel * Alpha / 255, rounded.
inline unsigned Scale(unsigned Channel, unsigned Alpha) { return (Channel * Alpha + 127) / 255; }

// Source over destination with premultiplied source channels and source alpha A.
std::uint32_t Over(std::uint32_t Src, unsigned A, std::uint32_t Dst)
{
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // The alpha byte takes A rather than Src's own alpha, so the caller picks it. Example: s 100,
    // d 200, A 128 gives 100 + (200*127+127)/255 = 100 + 100 = 200.
    unsigned s = shift == 24 ? A : (Src >> shift) & 0xFF;
    unsigned d = (Dst >> shift) & 0xFF;
    unsigned v = s + Scale(d, 255 - A);
    // Premultiplied channels above their alpha can push the sum past 255, so it is clamped.
    out |= static_cast<std::uint32_t>(std::min(v, 255u)) << shift;
  }
  return out;
}

} // namespace

// If eventfd fails, FEventFd stays negative and Queue, PumpEvents and DestroyWindow skip it. The
// single monitor is 1280x1024, and its work area keeps 30 pixels free at the bottom.
THeadlessDisplay::THeadlessDisplay()
{
  FEventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  TDisplayMonitor m;
  m.Monitor = Rect(0, 0, 1280, 1024);
  m.Work = Rect(0, 0, 1280, 1024 - 30);
  m.Primary = true;
  FMonitors.push_back(m);
}

THeadlessDisplay::~THeadlessDisplay()
{
  if (FEventFd >= 0)
    close(FEventFd);
}

// The caller holds the lock; null for an unknown id.
THeadlessDisplay::TWindowInfo* THeadlessDisplay::Find(TDisplayWindow Window)
{
  auto it = FWindows.find(Window);
  return it == FWindows.end() ? nullptr : &it->second;
}

const THeadlessDisplay::TWindowInfo* THeadlessDisplay::Find(TDisplayWindow Window) const
{
  auto it = FWindows.find(Window);
  return it == FWindows.end() ? nullptr : &it->second;
}

// Null for native children as well, so calls meant for top-level windows ignore child ids.
THeadlessDisplay::TWindowInfo* THeadlessDisplay::FindTopLevel(TDisplayWindow Window)
{
  TWindowInfo* w = Find(Window);
  return w && !w->NativeChild ? w : nullptr;
}

// The eventfd is written only when the queue goes from empty to non-empty, and it is read back
// whenever the queue empties again. Its counter is therefore non-zero exactly while events wait.
void THeadlessDisplay::Queue(TDisplayEvent Event)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  Event.Time = GetTickCount();
  bool wasEmpty = FQueue.empty();
  FQueue.push_back(std::move(Event));
  if (wasEmpty && FEventFd >= 0) {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(FEventFd, &one, sizeof one);
  }
}

// Each event is taken out under the lock and delivered after the lock's scope ends. A sink that
// queues events or pumps again from a nested loop then finds the queue consistent. Reading the
// eventfd when the last event leaves stops poll from reporting input.
void THeadlessDisplay::PumpEvents(IDisplaySink& Sink)
{
  // One event at a time: the sink may queue more, or pump again from a nested loop.
  for (;;) {
    TDisplayEvent event;
    {
      std::lock_guard<std::recursive_mutex> lock(FLock);
      if (FQueue.empty())
        return;
      event = std::move(FQueue.front());
      FQueue.pop_front();
      if (FQueue.empty() && FEventFd >= 0) {
        std::uint64_t value;
        [[maybe_unused]] ssize_t n = read(FEventFd, &value, sizeof value);
      }
    }
    Sink.DisplayEvent(event);
  }
}

std::size_t THeadlessDisplay::PendingEvents() const
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return FQueue.size();
}

// A new window goes to the top of the stack, then KeepTopmostAbove moves it below any topmost
// windows unless it is topmost itself. Ids come from a shared counter, also used for native
// children.
TDisplayWindow THeadlessDisplay::CreateWindow(const RECT& Bounds, unsigned Flags)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TDisplayWindow id = FNextId++;
  TWindowInfo& w = FWindows[id];
  w.Bounds = Bounds;
  w.Flags = Flags;
  FStack.insert(FStack.begin(), id);
  KeepTopmostAbove();
  return id;
}

// Native children only leave the map. A top-level window takes its native children, its stack
// entry and its queued events with it. Focus, grabs and hover are cleared directly, so no FocusOut
// or MouseLeave is queued for a window that no longer exists.
void THeadlessDisplay::DestroyWindow(TDisplayWindow Window)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TWindowInfo* w = Find(Window);
  if (!w)
    return;
  if (w->NativeChild) {
    FWindows.erase(Window);
    return;
  }
  for (auto it = FWindows.begin(); it != FWindows.end();) {
    if (it->second.NativeChild && it->second.Parent == Window)
      it = FWindows.erase(it);
    else
      ++it;
  }
  FWindows.erase(Window);
  std::erase(FStack, Window);
  // A window that is gone gets no more events, and holds neither focus nor grab.
  std::erase_if(FQueue, [Window](const TDisplayEvent& E) { return E.Window == Window; });
  // Dropping the window's events may empty the queue, so the eventfd is drained to keep it in
  // step.
  if (FQueue.empty() && FEventFd >= 0) {
    std::uint64_t value;
    [[maybe_unused]] ssize_t n = read(FEventFd, &value, sizeof value);
  }
  if (FFocus == Window)
    FFocus = 0;
  if (FGrab == Window)
    FGrab = 0;
  if (FPressGrab == Window)
    FPressGrab = 0;
  if (FHover == Window)
    FHover = 0;
}

void THeadlessDisplay::SetBounds(TDisplayWindow Window, const RECT& Bounds)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (TWindowInfo* w = FindTopLevel(Window))
    w->Bounds = Bounds;
}

void THeadlessDisplay::SetFlags(TDisplayWindow Window, unsigned Flags)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (TWindowInfo* w = FindTopLevel(Window)) {
    w->Flags = Flags;
    KeepTopmostAbove();
  }
}

// stable_partition keeps the order within each group: stack [A, T, B] with only T topmost becomes
// [T, A, B]. Every id in FStack must still be in FWindows, because Find's result is dereferenced.
void THeadlessDisplay::KeepTopmostAbove()
{
  std::stable_partition(FStack.begin(), FStack.end(),
                        [this](TDisplayWindow W) { return (Find(W)->Flags & dwfTopmost) != 0; });
}

// Showing a window clears its iconified state. Hiding it drops focus (FocusOut is queued) and both
// grabs. In either case the window under the pointer may change, so hover is re-evaluated without
// sending a MouseMove.
void THeadlessDisplay::Show(TDisplayWindow Window, bool Visible, bool Activate)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TWindowInfo* w = FindTopLevel(Window);
  if (!w)
    return;
  if (Visible) {
    w->Visible = true;
    w->Iconified = false;
    if (Activate)
      this->Activate(Window);
  } else {
    w->Visible = false;
    if (FFocus == Window)
      SetFocusTo(0);
    // A grab ends when its window can no longer be seen.
    if (FGrab == Window)
      FGrab = 0;
    if (FPressGrab == Window)
      FPressGrab = 0;
  }
  MovePointer(FCursor.x, FCursor.y, false);
}

// Inserting at InsertAfter's position puts Window in front of it, which is directly above it,
// because index 0 is the top. An InsertAfter of 0, or one not in the stack such as a native child,
// puts Window on top. The topmost partition then has the last word.
void THeadlessDisplay::Restack(TDisplayWindow Window, TDisplayWindow InsertAfter)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (!FindTopLevel(Window) || Window == InsertAfter)
    return;
  std::erase(FStack, Window);
  auto at = std::find(FStack.begin(), FStack.end(), InsertAfter);
  if (InsertAfter == 0 || at == FStack.end())
    at = FStack.begin();
  FStack.insert(at, Window);
  KeepTopmostAbove();
  MovePointer(FCursor.x, FCursor.y, false);
}

// Only a visible, non-iconified window can be activated. The nested Restack relocks the recursive
// mutex.
void THeadlessDisplay::Activate(TDisplayWindow Window)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TWindowInfo* w = FindTopLevel(Window);
  if (!w || !w->Visible || w->Iconified)
    return;
  Restack(Window, 0);
  SetFocusTo(Window);
}

// The caller holds the lock. FocusOut for the old window is queued before FocusIn for the new one;
// asking for the current focus queues nothing.
void THeadlessDisplay::SetFocusTo(TDisplayWindow Window)
{
  if (Window == FFocus)
    return;
  TDisplayWindow old = FFocus;
  FFocus = Window;
  if (old) {
    TDisplayEvent e;
    e.Kind = TDisplayEvent::FocusOut;
    e.Window = old;
    Queue(e);
  }
  if (Window) {
    TDisplayEvent e;
    e.Kind = TDisplayEvent::FocusIn;
    e.Window = Window;
    Queue(e);
  }
}

// A window that is already shown goes through Iconify instead, which does report Iconified.
void THeadlessDisplay::ShowIconic(TDisplayWindow Window)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TWindowInfo* w = FindTopLevel(Window);
  if (!w)
    return;
  if (w->Visible) {
    Iconify(Window);
    return;
  }
  // Shown minimised: the program knows, nothing to report (a report would arrive after a
  // restore that may follow at once, and minimise the window again).
  w->Visible = true;
  w->Iconified = true;
}

// Already iconified: no second event. Visible stays true; hit testing, ReadPixels and
// ComposeScreen test Iconified separately.
void THeadlessDisplay::Iconify(TDisplayWindow Window)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TWindowInfo* w = FindTopLevel(Window);
  if (!w || w->Iconified)
    return;
  w->Iconified = true;
  if (FFocus == Window)
    SetFocusTo(0);
  TDisplayEvent e;
  e.Kind = TDisplayEvent::Iconified;
  e.Window = Window;
  Queue(e);
  MovePointer(FCursor.x, FCursor.y, false);
}

void THeadlessDisplay::SetTitle(TDisplayWindow Window, const String& Title)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (TWindowInfo* w = FindTopLevel(Window))
    w->Title = Title;
}

void THeadlessDisplay::SetOwner(TDisplayWindow Window, TDisplayWindow Owner)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (TWindowInfo* w = FindTopLevel(Window))
    w->Owner = Owner;
}

// Rejects null or empty images and a stride that is not whole pixels or is shorter than a row.
// KeepPresentedPixels merges the image into the stored one. The count and the last dirty list are
// kept for tests to inspect.
void THeadlessDisplay::Present(TDisplayWindow Window, const std::uint32_t* Pixels, int Width, int Height,
                               int Stride, const std::vector<RECT>& Dirty)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TWindowInfo* w = FindTopLevel(Window);
  if (!w || !Pixels || Width <= 0 || Height <= 0 || Stride < Width * 4 || Stride % 4 != 0)
    return;
  KeepPresentedPixels(w->Image, w->ImageWidth, w->ImageHeight, Pixels, Width, Height, Stride, Dirty);
  w->PresentCount++;
  w->LastDirty = Dirty;
}

// Hit testing uses the shape, so hover is re-evaluated. Set false always stores an empty list.
void THeadlessDisplay::SetShape(TDisplayWindow Window, bool Set, const std::vector<RECT>& Rects)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TWindowInfo* w = FindTopLevel(Window);
  if (!w)
    return;
  w->Shaped = Set;
  w->Shape = Set ? Rects : std::vector<RECT>{};
  MovePointer(FCursor.x, FCursor.y, false);
}

void THeadlessDisplay::SetOpacity(TDisplayWindow Window, BYTE Alpha, bool PerPixelAlpha)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (TWindowInfo* w = FindTopLevel(Window)) {
    w->Alpha = Alpha;
    w->PerPixelAlpha = PerPixelAlpha;
  }
}

// Only a visible, non-iconified top-level window can grab. Releasing works for the grabbing window
// or for 0. After a release, hover catches up with the window now under the pointer; while the
// grab lasted it was frozen.
void THeadlessDisplay::GrabPointer(TDisplayWindow Window, bool Grab)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (Grab) {
    TWindowInfo* w = FindTopLevel(Window);
    if (w && w->Visible && !w->Iconified)
      FGrab = Window;
  } else if (FGrab == Window || Window == 0) {
    FGrab = 0;
    MovePointer(FCursor.x, FCursor.y, false);
  }
}

void THeadlessDisplay::SetCursor(TDisplayWindow Window, int CursorId)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (TWindowInfo* w = FindTopLevel(Window))
    w->Cursor = CursorId;
}

POINT THeadlessDisplay::CursorPos() const
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return FCursor;
}

// This queues a MouseMove to the pointer target, exactly as a user's move would.
void THeadlessDisplay::SetCursorPos(POINT P) { InjectMouseMove(P.x, P.y); }

// Mouse buttons come from FButtons. Every other key goes through IsVirtualKeyHeld over the set of
// held keys.
bool THeadlessDisplay::KeyDown(unsigned VirtualKey) const
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  switch (VirtualKey) {
  case VK_LBUTTON:
    return (FButtons & MK_LBUTTON) != 0;
  case VK_RBUTTON:
    return (FButtons & MK_RBUTTON) != 0;
  case VK_MBUTTON:
    return (FButtons & MK_MBUTTON) != 0;
  default:
    return IsVirtualKeyHeld(VirtualKey, [this](unsigned K) { return FKeys.count(K) != 0; });
  }
}

// Children never enter FStack, so they are never hit-tested, focused or composed. A parent that is
// unknown or itself a child yields 0.
TDisplayWindow THeadlessDisplay::CreateNativeChild(TDisplayWindow Parent, const RECT& Bounds, bool Visible)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (!FindTopLevel(Parent))
    return 0;
  TDisplayWindow id = FNextId++;
  TWindowInfo& w = FWindows[id];
  w.NativeChild = true;
  w.Parent = Parent;
  w.Bounds = Bounds;
  w.Visible = Visible;
  return id;
}

void THeadlessDisplay::DestroyNativeChild(TDisplayWindow Child)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TWindowInfo* w = Find(Child);
  if (w && w->NativeChild)
    FWindows.erase(Child);
}

void THeadlessDisplay::SetNativeChildBounds(TDisplayWindow Child, const RECT& Bounds, bool Visible)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TWindowInfo* w = Find(Child);
  if (w && w->NativeChild) {
    w->Bounds = Bounds;
    w->Visible = Visible;
  }
}

std::vector<TDisplayMonitor> THeadlessDisplay::Monitors() const
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return FMonitors;
}

// An empty list is ignored. Exactly one monitor ends up primary: the first one flagged, or else
// the first one. For example, [A, B primary, C primary] keeps only B. DisplayChanged is queued
// with Window 0.
void THeadlessDisplay::SetMonitors(const std::vector<TDisplayMonitor>& Monitors)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (Monitors.empty())
    return;
  FMonitors = Monitors;
  auto primary = std::find_if(FMonitors.begin(), FMonitors.end(), [](const TDisplayMonitor& M) { return M.Primary; });
  if (primary == FMonitors.end())
    primary = FMonitors.begin();
  for (auto it = FMonitors.begin(); it != FMonitors.end(); ++it)
    it->Primary = it == primary;
  TDisplayEvent e;
  e.Kind = TDisplayEvent::DisplayChanged;
  Queue(e);
}

void THeadlessDisplay::SetClipboardText(const String& Text)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  FClipboard = Text;
  FHasClipboard = true;
}

bool THeadlessDisplay::GetClipboardText(String& Text)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (!FHasClipboard)
    return false;
  Text = FClipboard;
  return true;
}

void THeadlessDisplay::SetPrimaryText(const String& Text)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  FPrimary = Text;
}

// An empty primary selection counts as none. Clipboard text tracks FHasClipboard instead, so empty
// clipboard text is still reported as present.
bool THeadlessDisplay::GetPrimaryText(String& Text)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  Text = FPrimary;
  return !FPrimary.empty();
}

void THeadlessDisplay::SetClipboardPicture(const String& Png)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  FClipboardPicture = Png;
}

// An empty picture means none, which matches SetClipboardPicture's empty Png taking the picture
// away.
bool THeadlessDisplay::GetClipboardPicture(String& Png)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (FClipboardPicture.empty())
    return false;
  Png = FClipboardPicture;
  return true;
}

void THeadlessDisplay::Beep()
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  FBeeps++;
}

int THeadlessDisplay::BeepCount() const
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return FBeeps;
}

// Returns a copy of the last presented image. It fails for children, hidden or iconified windows,
// and windows that have never presented.
bool THeadlessDisplay::ReadPixels(TDisplayWindow Window, std::vector<std::uint32_t>& Pixels, int& Width, int& Height)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  const TWindowInfo* w = Find(Window);
  if (!w || w->NativeChild || !w->Visible || w->Iconified || w->Image.empty())
    return false;
  Pixels = w->Image;
  Width = w->ImageWidth;
  Height = w->ImageHeight;
  return true;
}

// Walks the stack from the top and returns the first visible, non-iconified window whose bounds
// hold the point. For a shaped window, one of its shape rectangles must also hold the point, in
// window coordinates. A window with Shaped set and no rectangles is never hit.
TDisplayWindow THeadlessDisplay::WindowAtLocked(int X, int Y) const
{
  for (TDisplayWindow id : FStack) {
    const TWindowInfo& w = *Find(id);
    if (!w.Visible || w.Iconified || !RectHasPoint(w.Bounds, X, Y))
      continue;
    if (w.Shaped) {
      int wx = X - w.Bounds.left;
      int wy = Y - w.Bounds.top;
      if (std::none_of(w.Shape.begin(), w.Shape.end(), [&](const RECT& R) { return RectHasPoint(R, wx, wy); }))
        continue;
    }
    return id;
  }
  return 0;
}

TDisplayWindow THeadlessDisplay::WindowAt(int X, int Y) const
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return WindowAtLocked(X, Y);
}

// Mouse button bits plus MK_SHIFT, MK_CONTROL and MK_ALT for held keys, as events report them. The
// caller holds the lock.
unsigned THeadlessDisplay::Modifiers() const
{
  unsigned m = FButtons;
  auto held = [this](unsigned K) { return FKeys.count(K) != 0; };
  if (IsVirtualKeyHeld(VK_SHIFT, held))
    m |= MK_SHIFT;
  if (IsVirtualKeyHeld(VK_CONTROL, held))
    m |= MK_CONTROL;
  if (IsVirtualKeyHeld(VK_MENU, held))
    m |= MK_ALT;
  return m;
}

// An explicit grab wins, then the press grab, then the window under the pointer.
TDisplayWindow THeadlessDisplay::PointerTarget() const
{
  if (FGrab)
    return FGrab;
  if (FPressGrab)
    return FPressGrab;
  return WindowAtLocked(FCursor.x, FCursor.y);
}

// The caller holds the lock. Hover is frozen while either grab lasts. MouseLeave goes to the old
// hover window only if it still exists; there is no enter event. SendMove false is used after
// stacking, visibility or bounds changes, to update hover only.
void THeadlessDisplay::MovePointer(int X, int Y, bool SendMove)
{
  FCursor = Point(X, Y);
  TDisplayWindow under = WindowAtLocked(X, Y);
  if (!FGrab && !FPressGrab && under != FHover) {
    if (FHover && Find(FHover)) {
      TDisplayEvent e;
      e.Kind = TDisplayEvent::MouseLeave;
      e.Window = FHover;
      e.X = X;
      e.Y = Y;
      e.Modifiers = Modifiers();
      Queue(e);
    }
    FHover = under;
  }
  if (SendMove) {
    TDisplayWindow target = PointerTarget();
    if (target) {
      TDisplayEvent e;
      e.Kind = TDisplayEvent::MouseMove;
      e.Window = target;
      e.X = X;
      e.Y = Y;
      e.Modifiers = Modifiers();
      Queue(e);
    }
  }
}

void THeadlessDisplay::InjectMouseMove(int X, int Y)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  MovePointer(X, Y, true);
}

void THeadlessDisplay::InjectButton(int X, int Y, int Button, bool Down)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // Indexed by button number: 1 left, 2 middle, 3 right.
  static const unsigned bits[] = {0, MK_LBUTTON, MK_MBUTTON, MK_RBUTTON};
  if (Button < 1 || Button > 3)
    return;
  // A press at a new point first moves the pointer there, which queues a MouseMove.
  if (X != FCursor.x || Y != FCursor.y)
    MovePointer(X, Y, true);
  TDisplayWindow target = PointerTarget();
  if (Down) {
    // The first button pressed with no explicit grab ties the pointer to the pressed window until
    // every button is up. A drag that leaves the window keeps reporting to it.
    if (FButtons == 0 && !FGrab)
      FPressGrab = target;
    FButtons |= bits[Button];
  } else {
    FButtons &= ~bits[Button];
  }
  if (target) {
    TDisplayEvent e;
    e.Kind = Down ? TDisplayEvent::ButtonDown : TDisplayEvent::ButtonUp;
    e.Window = target;
    e.X = X;
    e.Y = Y;
    e.Button = Button;
    // The modifiers already include the change: a left press reports MK_LBUTTON, and its release
    // does not.
    e.Modifiers = Modifiers();
    Queue(e);
  }
  // When the last button is released, the press grab ends and hover catches up, which may queue a
  // MouseLeave.
  if (FButtons == 0 && FPressGrab) {
    FPressGrab = 0;
    MovePointer(X, Y, false);
  }
}

void THeadlessDisplay::InjectWheel(int X, int Y, int Notches)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (X != FCursor.x || Y != FCursor.y)
    MovePointer(X, Y, true);
  TDisplayWindow target = PointerTarget();
  if (!target || Notches == 0)
    return;
  TDisplayEvent e;
  e.Kind = TDisplayEvent::Wheel;
  e.Window = target;
  e.X = X;
  e.Y = Y;
  // Each notch is 120, so Notches -2 gives -240. Zero notches still move the pointer but send no
  // Wheel event.
  e.WheelDelta = Notches * 120;
  e.Modifiers = Modifiers();
  Queue(e);
}

void THeadlessDisplay::InjectKey(unsigned VirtualKey, bool Down)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // A press of a key that is already held is reported as auto-repeat.
  bool repeat = Down && FKeys.count(VirtualKey) != 0;
  if (Down)
    FKeys.insert(VirtualKey);
  else
    FKeys.erase(VirtualKey);
  // Key state changes even with no focus, so KeyDown and Modifiers stay correct; only the event is
  // dropped.
  if (!FFocus)
    return;
  TDisplayEvent e;
  e.Kind = Down ? TDisplayEvent::KeyDown : TDisplayEvent::KeyUp;
  e.Window = FFocus;
  e.VirtualKey = VirtualKey;
  e.Repeat = repeat;
  e.Modifiers = Modifiers();
  e.X = FCursor.x;
  e.Y = FCursor.y;
  Queue(e);
}

void THeadlessDisplay::InjectChar(const String& Text)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (!FFocus || Text.empty())
    return;
  TDisplayEvent e;
  e.Kind = TDisplayEvent::Char;
  e.Window = FFocus;
  e.Text = Text;
  e.Modifiers = Modifiers();
  Queue(e);
}

void THeadlessDisplay::InjectDrop(TDisplayWindow Window, int X, int Y, const std::vector<String>& Files)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (!FindTopLevel(Window))
    return;
  TDisplayEvent e;
  e.Kind = TDisplayEvent::Drop;
  e.Window = Window;
  e.X = X;
  e.Y = Y;
  e.Files = Files;
  Queue(e);
}

void THeadlessDisplay::InjectFocus(TDisplayWindow Window)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TWindowInfo* w = FindTopLevel(Window);
  // A target that is unknown, hidden or iconified clears the focus, which queues FocusOut for the
  // old window.
  SetFocusTo(w && w->Visible && !w->Iconified ? Window : 0);
}

void THeadlessDisplay::InjectClose(TDisplayWindow Window)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (!FindTopLevel(Window))
    return;
  TDisplayEvent e;
  e.Kind = TDisplayEvent::CloseRequest;
  e.Window = Window;
  Queue(e);
}

void THeadlessDisplay::InjectConfigure(TDisplayWindow Window, const RECT& Bounds)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TWindowInfo* w = FindTopLevel(Window);
  if (!w)
    return;
  // The bounds change before the event is queued, so the sink already sees the new bounds when it
  // asks.
  w->Bounds = Bounds;
  TDisplayEvent e;
  e.Kind = TDisplayEvent::Configured;
  e.Window = Window;
  e.Bounds = Bounds;
  Queue(e);
  MovePointer(FCursor.x, FCursor.y, false);
}

void THeadlessDisplay::InjectRestore(TDisplayWindow Window)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TWindowInfo* w = FindTopLevel(Window);
  // Only an iconified window can be restored. Visible is left as it is.
  if (!w || !w->Iconified)
    return;
  w->Iconified = false;
  TDisplayEvent e;
  e.Kind = TDisplayEvent::Restored;
  e.Window = Window;
  Queue(e);
  MovePointer(FCursor.x, FCursor.y, false);
}

void THeadlessDisplay::InjectExpose(TDisplayWindow Window, const RECT& Area)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  TWindowInfo* w = FindTopLevel(Window);
  if (!w)
    return;
  TDisplayEvent e;
  e.Kind = TDisplayEvent::Expose;
  e.Window = Window;
  e.Bounds = Area;
  // Area is given in window coordinates and reported in screen coordinates. Area (0,0,10,10) on a
  // window at (100,50) gives (100,50,110,60).
  OffsetRect(&e.Bounds, w->Bounds.left, w->Bounds.top);
  Queue(e);
}

std::vector<TDisplayWindow> THeadlessDisplay::StackingOrder() const
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return FStack;
}

const THeadlessDisplay::TWindowInfo* THeadlessDisplay::WindowInfo(TDisplayWindow Window) const
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return Find(Window);
}

TDisplayWindow THeadlessDisplay::FocusWindow() const
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return FFocus;
}

TDisplayWindow THeadlessDisplay::GrabWindow() const
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return FGrab;
}

void THeadlessDisplay::ComposeScreen(std::vector<std::uint32_t>& Pixels, int& Width, int& Height) const
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  RECT screen{};
  for (const TDisplayMonitor& m : FMonitors)
    UnionRect(&screen, &screen, &m.Monitor);
  Width = screen.right - screen.left;
  Height = screen.bottom - screen.top;
  // Starts opaque black. Negative sizes clamp to zero pixels.
  Pixels.assign(static_cast<std::size_t>(std::max(Width, 0)) * std::max(Height, 0), 0xFF000000u);
  // Walks from the bottom of the stack to the top, so higher windows cover lower ones.
  for (auto it = FStack.rbegin(); it != FStack.rend(); ++it) {
    const TWindowInfo& w = *Find(*it);
    if (!w.Visible || w.Iconified || w.Image.empty())
      continue;
    // Clipped to the smaller of the image and the bounds, which keeps wx and wy inside the image.
    RECT area = Rect(w.Bounds.left, w.Bounds.top, w.Bounds.left + std::min<LONG>(w.ImageWidth, w.Bounds.right - w.Bounds.left),
                     w.Bounds.top + std::min<LONG>(w.ImageHeight, w.Bounds.bottom - w.Bounds.top));
    if (!IntersectRect(&area, &area, &screen))
      continue;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        int wx = x - w.Bounds.left;
        int wy = y - w.Bounds.top;
        if (w.Shaped &&
            std::none_of(w.Shape.begin(), w.Shape.end(), [&](const RECT& R) { return RectHasPoint(R, wx, wy); }))
          continue;
        std::uint32_t src = w.Image[static_cast<std::size_t>(wy) * w.ImageWidth + wx];
        std::uint32_t& dst = Pixels[static_cast<std::size_t>(y - screen.top) * Width + (x - screen.left)];
        // All four premultiplied bytes are scaled by the opacity. Example: opacity 128, source R
        // 200 and A 200 both become 100; over a destination R of 50 this gives 100 +
        // (50*155+127)/255 = 100 + 30 = 130.
        if (w.PerPixelAlpha) {
          // Premultiplied colour and alpha, both scaled by the constant opacity.
          std::uint32_t scaled = 0;
          for (int shift = 0; shift < 32; shift += 8)
            scaled |= static_cast<std::uint32_t>(Scale((src >> shift) & 0xFF, w.Alpha)) << shift;
          dst = Over(scaled, scaled >> 24, dst);
        } else if (w.Alpha != 255) {
          std::uint32_t scaled = 0;
          for (int shift = 0; shift < 24; shift += 8)
            scaled |= static_cast<std::uint32_t>(Scale((src >> shift) & 0xFF, w.Alpha)) << shift;
          dst = Over(scaled, w.Alpha, dst);
        } else {
          // Opaque: the image's alpha byte is replaced with 255.
          dst = src | 0xFF000000u;
        }
      }
    }
  }
}
