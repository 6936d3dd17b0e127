// The pieces every window procedure of our common controls (header, list view, tree view, rich
// edit, tab control) shares: the one-time registration of the control's global window class, and
// WM_PAINT, which paints into the device context that WParam names (a print into a bitmap) or,
// without one, between BeginPaint and EndPaint.
#pragma once

#include "platform/win/WinUser.h"

// Registers ClassName with Proc as a global class with double clicks and the arrow cursor, plus
// ExtraStyle; a class of that name that is registered already is kept.
void RegisterCommonControlClass(const char* ClassName, WNDPROC Proc, UINT ExtraStyle = 0);

// The answer to WM_PAINT of Wnd: Paint(DC) on the DC in WParam or on the window's own paint DC; 0.
template <class TPaint>
LRESULT PaintControlWindow(HWND Wnd, WPARAM WParam, TPaint&& Paint) {
  if (auto DC = reinterpret_cast<HDC>(WParam)) {
    Paint(DC);
    return 0;
  }
  PAINTSTRUCT PS{};
  HDC DC = BeginPaint(Wnd, &PS);
  Paint(DC);
  EndPaint(Wnd, &PS);
  return 0;
}
