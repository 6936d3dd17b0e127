// The message layer under every extended control: the window procedure that turns messages into
// the overridable hooks and tracks the mouse over the control (contract in XcExControls.h).
#include "extctrls/XcExControls.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Region.h"
#include "platform/vcl/GraphicsObjects.h"

namespace {

struct TDialogCodeBit {
  TXcDialogCode Code;
  LRESULT Dlgc;
};

// A single table drives both directions of the conversion; DLGC bits outside it are dropped.
constexpr TDialogCodeBit DialogCodeBits[] = {
    {dcsWantAllKeys, DLGC_WANTALLKEYS}, {dcsWantArrows, DLGC_WANTARROWS}, {dcsWantChars, DLGC_WANTCHARS},
    {dcsButton, DLGC_BUTTON},           {dcsHasSetSel, DLGC_HASSETSEL},   {dcsWantTab, DLGC_WANTTAB},
};

}  // namespace

TXcDialogCodes DlgcToCodeSet(LRESULT Dlgc)
{
  TXcDialogCodes Codes = 0;
  for (const auto& Bit : DialogCodeBits)
    if (Dlgc & Bit.Dlgc) Codes |= XcCode(Bit.Code);
  return Codes;
}

LRESULT CodeSetToDlgc(TXcDialogCodes Codes)
{
  LRESULT Dlgc = 0;
  for (const auto& Bit : DialogCodeBits)
    if (Codes & XcCode(Bit.Code)) Dlgc |= Bit.Dlgc;
  return Dlgc;
}

LPARAM ShiftStateToKeyFlags(TShiftState Shift)
{
  LPARAM Flags = 0;
  // Each shift key sets its own bit, so Shift+Ctrl gives 0x18000000.
  if (Shift & ssShift) Flags |= 0x08000000;
  if (Shift & ssAlt) Flags |= 0x20000000;
  if (Shift & ssCtrl) Flags |= 0x10000000;
  return Flags;
}

void ResolveHintColor(TControl* Control, TColor HintColor, THintInfo& Info)
{
  if (HintColor == clNone) {
    // For clNone the application's hint colour is used, or Info stays unchanged when there is no
    // Application.
    if (Application) Info.HintColor = Application->GetHintColor();
  } else if (HintColor == clDefault) {
    if (Control && Control->GetParent()) {
      // The parent answers on a copy, so only its colour is taken back and its other changes to
      // the hint are discarded.
      THintInfo Copy = Info;
      Control->GetParent()->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Copy));
      Info.HintColor = Copy.HintColor;
    }
  } else {
    Info.HintColor = HintColor;
  }
}

// Design-time messages are never handled here.
bool HandleDesignMessage(TControl*, TMessage&) { return false; }

void DrawFlatBorder(HDC DC, const TRect& Rect, TColor Color, bool Focused)
{
  // The border has two one-pixel rings: an outer grey ring and an inner ring in Color. When
  // focused, both rings use XcFocusFrameColor.
  const COLORREF Outer = Focused ? ColorToRGB(XcFocusFrameColor) : RGB(0x80, 0x80, 0x80);
  const COLORREF Inner = Focused ? ColorToRGB(XcFocusFrameColor) : ColorToRGB(Color);
  TRect R = Rect;
  HBRUSH Brush = CreateSolidBrush(Outer);
  FrameRect(DC, &R, Brush);
  DeleteObject(Brush);
  InflateRect(&R, -1, -1);
  Brush = CreateSolidBrush(Inner);
  FrameRect(DC, &R, Brush);
  DeleteObject(Brush);
}

void PaintFlatBorderForControl(TWinControl* Control, TColor Color, bool MouseOver)
{
  if (!Control || !Control->HandleAllocated()) return;
  HWND Wnd = Control->GetHandle();
  TRect R{};
  GetWindowRect(Wnd, &R);
  // The rectangle is moved to window coordinates for the window DC; for example, a window at
  // (300,200) to (400,220) gives (0,0) to (100,20).
  OffsetRect(&R, -R.left, -R.top);
  HDC DC = GetWindowDC(Wnd);
  if (!DC) return;
  DrawFlatBorder(DC, R, Color, Control->Focused() || MouseOver);
  ReleaseDC(Wnd, DC);
}

void PaintFlatBorderOnMessage(TWinControl* Control, const TMessage& Message, bool MouseOver, TColor Color)
{
  // Nothing is drawn at design time.
  if (!Control || (Control->GetComponentState() & csDesigning)) return;
  switch (Message.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_NCPAINT:
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: PaintFlatBorderForControl(Control, Color, MouseOver); break;
    default: return;
  }
  if (Message.Msg != CM_MOUSELEAVE || !Control->HandleAllocated()) return;
  const int W = Control->GetWidth(), H = Control->GetHeight();
  // On mouse leave, a band two pixels wide inside the edge is invalidated without erasing, so the
  // client area redraws over the old inner ring. For example, with W=100 and H=20 the band is
  // (0,0)-(99,19) minus (2,2)-(97,17).
  HRGN Ring = CreateRectRgn(0, 0, W - 1, H - 1);
  HRGN Inside = CreateRectRgn(2, 2, W - 3, H - 3);
  CombineRgn(Ring, Ring, Inside, RGN_DIFF);
  InvalidateRgn(Control->GetHandle(), Ring, FALSE);
  DeleteObject(Inside);
  DeleteObject(Ring);
}
