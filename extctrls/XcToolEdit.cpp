// PaintEdit: painting a single-line edit's text in its alignment and disabled colours (contract
// in XcToolEdit.h).
#include "extctrls/XcToolEdit.h"

#include "extctrls/XcComponentUtils.h"
#include "platform/vcl/StdCtrlsConsts.h"

// The row is chosen by right-to-left alignment (0 left to right, 1 right to left) and the column
// by the TAlignment value; e.g. taRightJustify gives WS_EX_RIGHT in a left-to-right edit and no
// bit in a right-to-left one, where taLeftJustify gives WS_EX_RIGHT instead.
const DWORD XcEditAlignmentExStyle[2][3] = {
    {0, WS_EX_RIGHT, 0},  // left to right: taLeftJustify, taRightJustify, taCenter
    {WS_EX_RIGHT, 0, 0},  // right to left
};

namespace {

// This system has no Middle-East locale setting: texts are laid out left to right.
bool SystemLocaleIsMiddleEast() { return false; }

void FitRightToLeftStyle(TCustomEdit* Editor, TAlignment Alignment)
{
  if (!SystemLocaleIsMiddleEast() || !Editor->HandleAllocated() || !Editor->IsRightToLeft()) return;
  const HWND Wnd = Editor->GetHandle();
  const DWORD Current = static_cast<DWORD>(GetWindowLongA(Wnd, GWL_EXSTYLE));
  // The three direction bits are cleared and then rebuilt from the reading order, the scroll-bar
  // side and the alignment, so a changed alignment leaves no earlier bit behind.
  DWORD Style = Current & ~(WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR);
  if (Editor->UseRightToLeftReading()) Style |= WS_EX_RTLREADING;
  if (Editor->IsRightToLeft()) Style |= WS_EX_LEFTSCROLLBAR;
  Style |= XcEditAlignmentExStyle[Editor->UseRightToLeftAlignment() ? 1 : 0][Alignment];
  // The window's style is written only when the rebuilt value differs from the current one.
  if (Style != Current) SetWindowLongA(Wnd, GWL_EXSTYLE, static_cast<LONG>(Style));
}

}  // namespace

bool PaintEdit(TCustomEdit* Editor, const String& Text, TAlignment Alignment, bool PopupVisible,
               TColor DisabledTextColor, bool StandardPaint, std::unique_ptr<TControlCanvas>& Canvas,
               TMessage& Message)
{
  // While the edit is being destroyed the paint counts as handled and nothing is drawn.
  if (Editor->GetComponentState() & csDestroying) return true;
  // In right-to-left alignment left and right swap before any use below; taCenter stays as it is.
  if (Editor->UseRightToLeftAlignment()) {
    if (Alignment == taLeftJustify)
      Alignment = taRightJustify;
    else if (Alignment == taRightJustify)
      Alignment = taLeftJustify;
  }
  // Returning false leaves the paint to the stock handling; only a paint copy (csPaintCopy) or a
  // non-standard paint is drawn here.
  if (StandardPaint && !(Editor->GetControlState() & csPaintCopy)) {
    FitRightToLeftStyle(Editor, Alignment);
    return false;
  }
  // The canvas is made on the first paint and kept in the caller's pointer for later paints.
  if (!Canvas) {
    Canvas = std::make_unique<TControlCanvas>();
    Canvas->SetControl(Editor);
  }
  const HWND Wnd = Editor->GetHandle();
  PAINTSTRUCT Ps{};
  HDC DC = reinterpret_cast<HDC>(Message.WParam);
  // A paint message with a DC in WParam draws on that DC; without one the paint is begun here and
  // ended on both paths, also when drawing raises.
  const bool BeganPaint = DC == nullptr;
  if (BeganPaint) DC = BeginPaint(Wnd, &Ps);
  try {
    Canvas->PaintOn(DC, [&] {
      Canvas->GetFont()->Assign(Editor->GetFont());
      RECT R{};
      SendWindowMessage(Wnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
      const TRect EditRect = Rect(R.left, R.top, R.right, R.bottom);
      if (!Editor->GetCtl3D() && Editor->GetBorderStyle() == bsSingle) {
        Canvas->GetBrush()->SetColor(clWindowFrame);
        Canvas->FrameRect(Editor->GetClientRect());
      }
      // X follows the alignment only while no popup shows; e.g. an edit rectangle from 2 to 102
      // and a text width of 40 give 62 for taRightJustify and (2 + 102 - 40) / 2 = 32 for
      // taCenter.
      const int Width = Canvas->TextWidth(Text);
      int X = EditRect.left;
      if (!PopupVisible && Alignment == taRightJustify) X = EditRect.right - Width;
      if (!PopupVisible && Alignment == taCenter) X = (EditRect.left + EditRect.right - Width) / 2;
      if (SystemLocaleIsMiddleEast()) Canvas->SetTextFlags(Canvas->GetTextFlags() | ETO_RTLREADING);
      if (Editor->GetEnabled()) {
        Canvas->GetBrush()->SetColor(Editor->GetColor());
        Canvas->TextRect(EditRect, X, EditRect.top, Text);
        return;
      }
      // A disabled edit has its background erased first, then its text drawn with a clear brush in
      // DisabledTextColor so that background stays visible behind the letters.
      Editor->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(Canvas->GetHandle()), 0);
      // The brush style and font colour changes are bracketed by SaveDC and RestoreDC.
      const int Saved = SaveDC(Canvas->GetHandle());
      try {
        Canvas->GetBrush()->SetStyle(bsClear);
        Canvas->GetFont()->SetColor(DisabledTextColor);
        Canvas->TextRect(EditRect, X, EditRect.top, Text);
      } catch (...) {
        RestoreDC(DC, Saved);
        throw;
      }
      RestoreDC(DC, Saved);
    });
  } catch (...) {
    if (BeganPaint) EndPaint(Wnd, &Ps);
    throw;
  }
  if (BeganPaint) EndPaint(Wnd, &Ps);
  return true;
}
