// TXcTrackBar: the stock track bar on the extended message layer with its four additions (contract
// in XcTrackBar.h).
#include "extctrls/XcTrackBar.h"

#include <cstring>

#include "platform/gdi/TextCodec.h"

namespace {

// The first common-controls version with the position tip and its side.
constexpr int TipVersion = 0x00040046;  // 4.70

// tsLeft and any value outside the four named sides give TBTS_LEFT.
WPARAM TipSideOf(TXcTrackToolTipSide Side)
{
  switch (Side) {
    case tsTop: return TBTS_TOP;
    case tsRight: return TBTS_RIGHT;
    case tsBottom: return TBTS_BOTTOM;
    case tsLeft: break;
  }
  return TBTS_LEFT;
}

// UTF-8 text as the tip reads it; characters beyond the basic plane become surrogate pairs.
std::u16string ToUtf16(const String& Text)
{
  std::u16string Out;
  Out.reserve(Text.size());
  for (const TTextChar& C : TextCodec::Decode(Text.data(), Text.size())) {
    // A code point from 0x10000 to 0x10FFFF becomes a surrogate pair: U+1F600 gives V = 0xF600,
    // high 0xD800 + 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00; a code above 0x10FFFF becomes
    // U+FFFD.
    if (C.Code >= 0x10000 && C.Code <= 0x10FFFF) {
      const char32_t V = C.Code - 0x10000;
      Out += static_cast<char16_t>(0xD800 + (V >> 10));
      Out += static_cast<char16_t>(0xDC00 + (V & 0x3FF));
    } else if (C.Code < 0x10000) {
      Out += static_cast<char16_t>(C.Code);
    } else {
      Out += u'\uFFFD';
    }
  }
  return Out;
}

}  // namespace

TXcTrackBar::TXcTrackBar(TComponent* AOwner) : TXcExTrackBar(AOwner) {}

int TXcTrackBar::CommonControlsVersion() const { return GetComCtlVersion(); }

bool TXcTrackBar::HasTipSupport() const { return CommonControlsVersion() >= TipVersion; }

void TXcTrackBar::SetShowRange(bool Value)
{
  if (FShowRange == Value) return;
  FShowRange = Value;
  // TBS_ENABLESELRANGE and TBS_TOOLTIPS are window styles set in CreateParams, so these two
  // setters recreate the window; the tip side is sent as a message and needs no recreation.
  RecreateWnd();
}

void TXcTrackBar::SetToolTips(bool Value)
{
  if (FToolTips == Value) return;
  FToolTips = Value;
  RecreateWnd();
}

void TXcTrackBar::SetToolTipSide(TXcTrackToolTipSide Value)
{
  if (FToolTipSide == Value) return;
  FToolTipSide = Value;
  ApplyToolTipSide();
}

void TXcTrackBar::ApplyToolTipSide()
{
  // Without a window nothing is sent here; CreateWnd sends the side once the window exists.
  if (HandleAllocated() && HasTipSupport()) SendMessageA(GetHandle(), TBM_SETTIPSIDE, TipSideOf(FToolTipSide), 0);
}

void TXcTrackBar::CreateParams(TCreateParams& Params)
{
  TXcExTrackBar::CreateParams(Params);
  if (FToolTips && HasTipSupport()) Params.Style |= TBS_TOOLTIPS;
  // The selection-range style is taken away even when the stock parameters set it.
  if (!FShowRange) Params.Style &= ~TBS_ENABLESELRANGE;
}

void TXcTrackBar::CreateWnd()
{
  TXcExTrackBar::CreateWnd();
  ApplyToolTipSide();
}

void TXcTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  TXcExTrackBar::MouseUp(Button, Shift, X, Y);
  // Raised after the stock MouseUp for every button, whether or not the position moved.
  if (OnChanged) OnChanged(this);
}

bool TXcTrackBar::AnswerToolTipText(TMessage& Message)
{
  // Only TTN_NEEDTEXTW with an OnToolTip handler is answered here; any other case returns false
  // and goes on to the stock handling.
  auto* Info = reinterpret_cast<NMTTDISPINFOW*>(Message.LParam);
  if (!Info || Info->hdr.code != TTN_NEEDTEXTW || !OnToolTip) return false;
  Info->hinst = nullptr;
  String Text = std::to_string(GetPosition());
  OnToolTip(this, Text);
  // The text is kept in a member so that the pointer handed to the tip stays valid after this
  // returns, until the next request replaces it.
  FToolTipText = ToUtf16(Text);
  Info->lpszText = FToolTipText.data();
  std::memset(Info->szText, 0, sizeof Info->szText);
  Message.Result = 1;
  return true;
}

void TXcTrackBar::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
    case CN_HSCROLL:
    case CN_VSCROLL:
      // The end of each key press, click or drag: the moves themselves were reported already.
      if (LOWORD(Message.WParam) == TB_ENDTRACK) {
        Message.Result = 0;
        return;
      }
      break;
    case WM_NOTIFY:
      if (AnswerToolTipText(Message)) return;
      break;
  }
  // Every other message, including the scroll notifications other than TB_ENDTRACK, gets the stock
  // handling.
  TXcExTrackBar::WndProc(Message);
}
