/*
 * Replays keys and clicks through XTest on a connection of its own, opened by the constructor and
 * closed by the destructor. Both Key and Click do nothing when that connection failed to open.
 * Requested modifiers are held with the left Shift, Control and Alt keys, pressed in that order
 * before the key or button and released in reverse after it, then everything is flushed together.
 */
#include "tests/support/XTestInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
Display* X(void* D) { return static_cast<Display*>(D); }
}  // namespace

TXTestInput::TXTestInput(const char* Server) : FDisplay(XOpenDisplay(Server)) {}

TXTestInput::~TXTestInput()
{
  if (FDisplay) XCloseDisplay(X(FDisplay));
}

void TXTestInput::Key(const char* Name, unsigned Modifiers)
{
  Display* D = X(FDisplay);
  if (!D) return;
  // XStringToKeysym takes a keysym name such as "Return". An unknown name, or a keysym with no key
  // on this keyboard, gives code 0, and nothing is sent.
  const KeyCode Code = XKeysymToKeycode(D, XStringToKeysym(Name));
  if (Code == 0) return;
  const KeyCode Mods[] = {XKeysymToKeycode(D, XK_Shift_L), XKeysymToKeycode(D, XK_Control_L), XKeysymToKeycode(D, XK_Alt_L)};
  const unsigned Bits[] = {Shift, Control, Alt};
  for (int I = 0; I < 3; ++I)
    if (Modifiers & Bits[I]) XTestFakeKeyEvent(D, Mods[I], True, 0);
  XTestFakeKeyEvent(D, Code, True, 0);
  XTestFakeKeyEvent(D, Code, False, 0);
  for (int I = 2; I >= 0; --I)
    if (Modifiers & Bits[I]) XTestFakeKeyEvent(D, Mods[I], False, 0);
  XFlush(D);
}

void TXTestInput::Click(int Xp, int Yp, int Button, unsigned Modifiers)
{
  Display* D = X(FDisplay);
  if (!D) return;
  const KeyCode Mods[] = {XKeysymToKeycode(D, XK_Shift_L), XKeysymToKeycode(D, XK_Control_L), XKeysymToKeycode(D, XK_Alt_L)};
  const unsigned Bits[] = {Shift, Control, Alt};
  // Screen -1 means the pointer's current screen. The pointer moves before the modifiers go down,
  // so the click lands at Xp, Yp.
  XTestFakeMotionEvent(D, -1, Xp, Yp, 0);
  for (int I = 0; I < 3; ++I)
    if (Modifiers & Bits[I]) XTestFakeKeyEvent(D, Mods[I], True, 0);
  XTestFakeButtonEvent(D, static_cast<unsigned>(Button), True, 0);
  XTestFakeButtonEvent(D, static_cast<unsigned>(Button), False, 0);
  for (int I = 2; I >= 0; --I)
    if (Modifiers & Bits[I]) XTestFakeKeyEvent(D, Mods[I], False, 0);
  XFlush(D);
}
