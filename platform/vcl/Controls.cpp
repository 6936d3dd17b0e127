#include "platform/vcl/Controls.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/rtl/MathUtils.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/vcl/ControlActionLink.h"
#include "platform/vcl/DragObjects.h"
#include "platform/vcl/Forms.h"

namespace {

// Messages for the EInvalidOperation and EOutOfResources raised below; SParentRequired takes the
// control's name through %s.
constexpr const char* SControlParentSetToSelf = "A control cannot have itself as its parent";
constexpr const char* SParentRequired = "Control '%s' has no parent window";
constexpr const char* SCannotFocus = "Cannot focus a disabled or invisible window";
constexpr const char* SWindowDCError = "Error creating window device context";
constexpr const char* SCannotDragForm = "Cannot drag a form";

// The control whose window CreateWnd is making on this thread. Messages such as WM_NCCREATE arrive
// before CreateWindowExA returns the handle, so VclWindowProc binds the first unknown window it
// sees to this control and then clears it.
thread_local TWinControl* CreationControl = nullptr;
// Counts the changes that can give a parent a child of an alignment it had none of (a control's
// alignment set, a control put on a parent). The alignment of a parent's controls skips the
// passes for alignments none of them had at its start, while this count stays where it was.
thread_local std::uint64_t AlignmentsChanged = 0;
// Counts the times a control took anchor rules with a parent size (UpdateAnchorRules): only a
// control with one has anything done to it by the pass over the controls of no alignment.
thread_local std::uint64_t AnchorRulesTaken = 0;
// The windowless control that holds the mouse. The capture itself is held by its parent's window
// (see SetCaptureControl); this is null when a windowed control holds the capture, or nothing
// does.
TControl* CaptureControl = nullptr;
// The control under the pointer, as last set by TrackMouse or WMMouseLeave. SetMouseControl sends
// CM_MOUSELEAVE and CM_MOUSEENTER as it changes; it is cleared when that control is destroyed or
// removed from its parent.
TControl* MouseControl = nullptr;
// Every TControlCanvas that currently holds a DC from GetDeviceContext: CreateHandle adds to it,
// FreeHandle removes from it, and FreeDeviceContexts releases them all.
std::vector<TControlCanvas*> CanvasList;

// The anchors an alignment implies: a top-aligned control stretches between the left and right
// edges and stays at the top. SetAlign stores this set. DoPosition treats a control whose anchors
// differ from it as anchored, placing it by its rules before aligning it.
TAnchors AnchorAlign(TAlign Align) {
  switch (Align) {
    case alTop: return akLeft | akTop | akRight;
    case alBottom: return akLeft | akRight | akBottom;
    case alLeft: return akLeft | akTop | akBottom;
    case alRight: return akRight | akTop | akBottom;
    case alClient: return akLeft | akTop | akRight | akBottom;
    default: return akLeft | akTop;
  }
}

// Packs coordinates the way mouse messages carry them, each truncated to a signed 16-bit word. So
// -1 becomes 0xFFFF in its word, and GET_X_LPARAM reads it back as -1.
LPARAM PointToLParam(int X, int Y) {
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(X)), static_cast<WORD>(static_cast<SHORT>(Y)));
}

// A control's own WindowProc: the message to its WndProc. A named type, so that the window
// procedure can tell a control that nothing has subclassed from one that something has.
struct TCallWndProc {
  // The control that receives every message; the functor holds nothing else, so copying it costs
  // nothing but the pointer.
  TControl* Self;
  void operator()(TMessage& Message) const { Self->WndProc(Message); }
};

// Control as a windowed control, or null (also for a null control).
TWinControl* WinControlOf(TControl* Control) { return Control ? Control->AsWinControl() : nullptr; }

// Moves the window origin so that (DX, DY) becomes the DC's (0, 0).
void MoveWindowOrg(HDC DC, int DX, int DY) {
  // Shifts the current origin by (DX, DY), so nested calls add up. Origin (0,0) moved by (10,5)
  // becomes (-10,-5), and drawing at logical (0,0) then lands at device (10,5) under the default
  // mapping.
  POINT P{};
  GetWindowOrgEx(DC, &P);
  SetWindowOrgEx(DC, P.x - DX, P.y - DY, nullptr);
}

}  // namespace

// Converts the MK_ flags in a mouse message's wParam. Those flags carry nothing for Alt, so Alt is
// read from the current keyboard state, where a negative GetKeyState means the key is down.
TShiftState KeysToShiftState(WPARAM Keys) {
  TShiftState Result = 0;
  if (Keys & MK_SHIFT) Result |= ssShift;
  if (Keys & MK_CONTROL) Result |= ssCtrl;
  if (Keys & MK_LBUTTON) Result |= ssLeft;
  if (Keys & MK_RBUTTON) Result |= ssRight;
  if (Keys & MK_MBUTTON) Result |= ssMiddle;
  if (GetKeyState(VK_MENU) < 0) Result |= ssAlt;
  return Result;
}

// The same set read entirely from the keyboard state, for places where no mouse message is at
// hand.
TShiftState KeyboardStateToShiftState() {
  TShiftState Result = 0;
  if (GetKeyState(VK_SHIFT) < 0) Result |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) Result |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) Result |= ssAlt;
  if (GetKeyState(VK_LBUTTON) < 0) Result |= ssLeft;
  if (GetKeyState(VK_RBUTTON) < 0) Result |= ssRight;
  if (GetKeyState(VK_MBUTTON) < 0) Result |= ssMiddle;
  return Result;
}

// The control of the window that holds the capture. If the windowless CaptureControl sits directly
// on that window, it is the one holding the mouse. The result is null when the capture belongs to
// a window of no control, or to no window.
TControl* GetCaptureControl() {
  TControl* Result = TWinControl::FindControl(GetCapture());
  if (Result && CaptureControl && CaptureControl->GetParent() == Result) Result = CaptureControl;
  return Result;
}

// Always releases the capture first, so passing null only frees the mouse. A windowless control
// takes the capture through its parent's window and is remembered in CaptureControl; one without a
// parent gets no capture at all.
void SetCaptureControl(TControl* Control) {
  ReleaseCapture();
  CaptureControl = nullptr;
  if (!Control) return;
  auto* Win = WinControlOf(Control);
  if (!Win) {
    if (!Control->GetParent()) return;
    CaptureControl = Control;
    Win = Control->GetParent();
  }
  // GetHandle creates the window first if it has none yet.
  SetCapture(Win->GetHandle());
}

TControl* GetMouseControl() { return MouseControl; }

// When the control is unchanged, no messages go out. The new control is stored before any message
// is sent, so a handler that calls GetMouseControl already sees it.
void SetMouseControl(TControl* Control) {
  if (Control == MouseControl) return;
  TControl* Old = MouseControl;
  MouseControl = Control;
  // While a control holds the mouse, only it hears the pointer leave and come back.
  TControl* Capture = GetCaptureControl();
  if (Old && (!Capture || Old == Capture)) Old->Perform(CM_MOUSELEAVE, 0, 0);
  // The leave handler may have destroyed the new control's window or the control itself.
  Capture = GetCaptureControl();
  if (MouseControl == Control && Control && (!Capture || Control == Capture)) Control->Perform(CM_MOUSEENTER, 0, 0);
  // Application is told of MouseControl as it stands after both messages, even when capture
  // suppressed the enter; it may be null.
  if (Application) Application->HintMouseMessage(MouseControl);
}

TWinControl* FindVCLWindow(const TPoint& Pos) {
  // WindowFromPoint gives the deepest window at the screen point, which may belong to no control.
  HWND Wnd = WindowFromPoint(Pos);
  TWinControl* Control = nullptr;
  // The nearest window of the class library (a window class's inner window belongs to it).
  while (Wnd && !(Control = TWinControl::FindControl(Wnd))) Wnd = GetParent(Wnd);
  return Control;
}

// A child that ControlAtPos reports at that point wins over the window itself. AllowDisabled lets
// disabled children count; without any control window under the point the result is null.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  TWinControl* Control = FindVCLWindow(Pos);
  if (!Control) return nullptr;
  if (TControl* Child = Control->ControlAtPos(Control->ScreenToClient(Pos), AllowDisabled)) return Child;
  return Control;
}

// Walks a copy, because each FreeHandle erases its own canvas from CanvasList.
void FreeDeviceContexts() {
  std::vector<TControlCanvas*> List = CanvasList;
  for (TControlCanvas* C : List) C->FreeHandle();
}

// ---------------------------------------------------------------------------------------------
// TSizeConstraints

void TSizeConstraints::SetMinWidth(int Value) {
  // Negative values become 0, which means no limit. A minimum above a set maximum raises the
  // maximum: a minimum of 300 with a maximum of 200 gives 300 and 300. A maximum of 0 is left
  // alone.
  if (Value == FMinWidth) return;
  FMinWidth = std::max(Value, 0);
  if (FMaxWidth > 0 && FMinWidth > FMaxWidth) FMaxWidth = FMinWidth;
  Change();
}

// Same rules for heights as SetMinWidth.
void TSizeConstraints::SetMinHeight(int Value) {
  if (Value == FMinHeight) return;
  FMinHeight = std::max(Value, 0);
  if (FMaxHeight > 0 && FMinHeight > FMaxHeight) FMaxHeight = FMinHeight;
  Change();
}

// A maximum below the minimum lowers the minimum: a maximum of 100 with a minimum of 150 gives 100
// and 100. A maximum of 0 removes the limit and leaves the minimum as it is.
void TSizeConstraints::SetMaxWidth(int Value) {
  if (Value == FMaxWidth) return;
  FMaxWidth = std::max(Value, 0);
  if (FMaxWidth > 0 && FMaxWidth < FMinWidth) FMinWidth = FMaxWidth;
  Change();
}

// Same rules for heights as SetMaxWidth.
void TSizeConstraints::SetMaxHeight(int Value) {
  if (Value == FMaxHeight) return;
  FMaxHeight = std::max(Value, 0);
  if (FMaxHeight > 0 && FMaxHeight < FMinHeight) FMinHeight = FMaxHeight;
  Change();
}

// Copies all four limits directly, without the cross-adjustments of the setters, then fires a
// single Change. Any other source type goes to TPersistent::Assign.
void TSizeConstraints::Assign(TPersistent* Source) {
  if (auto* C = dynamic_cast<TSizeConstraints*>(Source)) {
    FMinWidth = C->FMinWidth;
    FMinHeight = C->FMinHeight;
    FMaxWidth = C->FMaxWidth;
    FMaxHeight = C->FMaxHeight;
    Change();
    return;
  }
  TPersistent::Assign(Source);
}

// The owning control installs this handler when it creates the constraints (GetConstraints), so a
// change reapplies the size limits.
void TSizeConstraints::Change() {
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner) {
  // The default WindowProc is a TCallWndProc, which VclWindowProc recognises so it can skip
  // copying the procedure; replacing WindowProc (subclassing) makes it take the copy.
  WindowProc = TCallWndProc{this};
  // Font changes reach FontChanged, which stops following the parent's font and sends
  // CM_FONTCHANGED.
  FFont.OnChange = [this](TObject* S) { FontChangedEvent(S); };
}

// The constraints are created on first request; until then CheckNewSize and WMGetMinMaxInfo use no
// limits. They are assigned from a const method, and their OnChange reapplies the limits through
// ConstraintsChanged and AdjustSize.
TSizeConstraints* TControl::GetConstraints() const {
  if (!FConstraints) {
    FConstraints = std::make_unique<TSizeConstraints>();
    auto* Self = const_cast<TControl*>(this);
    FConstraints->OnChange = [Self](TObject* S) { Self->ConstraintsChanged(S); };
  }
  return FConstraints.get();
}

// Order matters: any drag involving this control is abandoned, then capture and mouse state
// pointing here are dropped, then the control leaves its parent (which repaints and realigns).
// Callbacks are detached last so the font and constraints cannot call back into a half-destroyed
// control.
TControl::~TControl() {
  DragInternal::ControlDestroying(this);
  if (CaptureControl == this) SetCaptureControl(nullptr);
  if (MouseControl == this) MouseControl = nullptr;
  SetParent(nullptr);
  FFont.OnChange = nullptr;
  if (FConstraints) FConstraints->OnChange = nullptr;
  // Ends the partnership, so the popup menu no longer holds a reference back to this control.
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
}

// Sends synchronously through WindowProc, which subclassing may replace, or straight to WndProc
// when there is none. The result is whatever the handlers left in Message.Result, 0 when none set
// it.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage Message{Msg, WParam, LParam, 0};
  if (WindowProc)
    WindowProc(Message);
  else
    WndProc(Message);
  return Message.Result;
}

// Prepares mouse messages before dispatch and starts an automatic drag afterwards; everything else
// goes straight to Dispatch.
void TControl::WndProc(TMessage& Message) {
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL) {
    // Without csDoubleClicks a double click arrives as a second press: each DBLCLK code is shifted
    // down by the same distance to its BUTTONDOWN code.
    if (!(FControlStyle & csDoubleClicks)) {
      switch (Message.Msg) {
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN; break;
      }
    }
    // csLButtonDown records that the left button is pressed, so WM_CANCELMODE can send the
    // matching release.
    switch (Message.Msg) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: FControlState |= csLButtonDown; break;
      case WM_LBUTTONUP: FControlState &= ~csLButtonDown; break;
    }
  }
  // Taken before Dispatch, because handlers work on Message by reference and may change it.
  UINT Msg = Message.Msg;
  Dispatch(Message);
  // An automatic drag starts with the press (the control has taken it as usual: a list box has
  // selected the item) and gets going once the pointer moves past the threshold.
  if ((Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONDBLCLK) && FDragMode == dmAutomatic && !GetDragControl() &&
      !(GetComponentState() & csDesigning))
    BeginDrag(false);
}

// Routes each listed message to its handler; anything else goes to DefaultHandler. TWinControl and
// TGraphicControl override this and fall back to it.
void TControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(Message); break;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(Message); break;
    case WM_LBUTTONUP: WMLButtonUp(Message); break;
    case WM_RBUTTONDOWN: WMRButtonDown(Message); break;
    case WM_RBUTTONDBLCLK: WMRButtonDblClk(Message); break;
    case WM_RBUTTONUP: WMRButtonUp(Message); break;
    case WM_MBUTTONDOWN: WMMButtonDown(Message); break;
    case WM_MBUTTONDBLCLK: WMMButtonDblClk(Message); break;
    case WM_MBUTTONUP: WMMButtonUp(Message); break;
    case WM_MOUSEMOVE: WMMouseMove(Message); break;
    case WM_MOUSEWHEEL: WMMouseWheel(Message); break;
    case WM_CONTEXTMENU: WMContextMenu(Message); break;
    case WM_CANCELMODE:
      // A pressed control gives the mouse back and sees the button go up.
      if (GetMouseCapture()) {
        SetMouseCapture(false);
        // The sent release carries lParam 0xFFFFFFFF, which reads as (-1,-1). That lies outside
        // the client rect, so WMLButtonUp does not count it as a click.
        if (FControlState & csLButtonDown) Perform(WM_LBUTTONUP, 0, static_cast<LPARAM>(0xFFFFFFFF));
      } else {
        // Without the capture only the flag is cleared, and no release is sent.
        FControlState &= ~csLButtonDown;
      }
      DefaultHandler(Message);
      break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(Message); break;
    case CM_FONTCHANGED: CMFontChanged(Message); break;
    case CM_COLORCHANGED: CMColorChanged(Message); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(Message); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(Message); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(Message); break;
    case CM_MOUSEENTER: CMMouseEnter(Message); break;
    case CM_MOUSELEAVE: CMMouseLeave(Message); break;
    case CM_HITTEST: CMHitTest(Message); break;
    case CM_TEXTCHANGED: CMTextChanged(Message); break;
    case CM_DRAG: CMDrag(Message); break;
    default: DefaultHandler(Message); break;
  }
}

// A windowless control keeps its text in FText and answers the three text messages from it; every
// other message keeps Result 0.
void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXT: {
      auto* Buffer = reinterpret_cast<char*>(Message.LParam);
      size_t Size = Message.WParam;
      if (!Buffer || Size == 0) {
        Message.Result = 0;
        break;
      }
      // Copies at most Size-1 characters and always terminates: text "Hello" into a buffer of 4
      // gives "Hel" with Result 3.
      size_t N = std::min(FText.size(), Size - 1);
      std::memcpy(Buffer, FText.data(), N);
      Buffer[N] = 0;
      Message.Result = static_cast<LRESULT>(N);
      break;
    }
    case WM_GETTEXTLENGTH: Message.Result = static_cast<LRESULT>(FText.size()); break;
    case WM_SETTEXT: {
      auto* Text = reinterpret_cast<const char*>(Message.LParam);
      // A null text pointer clears the text.
      FText = Text ? Text : "";
      Message.Result = TRUE;
      break;
    }
    default: break;
  }
}

// Moving between parents removes the control from the old one first. On the new one, InsertControl
// sends the parent notifications and aligns, and then the anchor rules are retaken against the new
// parent's size. Null only removes.
void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  // Raised before anything has changed.
  if (AParent == this) throw EInvalidOperation(SControlParentSetToSelf);
  if (FParent) FParent->RemoveControl(this);
  if (AParent) {
    AParent->InsertControl(this);
    UpdateAnchorRules();
  }
}

// The windowless version: it only stores the fields and repaints the old and new areas on the
// parent's window.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The requested size may be changed by AutoSize, OnCanResize or the constraints; a veto leaves
  // the control where it is.
  if (!CheckNewSize(AWidth, AHeight)) return;
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  // The old area is invalidated (and erased) before the fields change, and the new one afterwards,
  // so both repaint.
  InvalidateControl(FVisible, false);
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  UpdateAnchorRules();
  Invalidate();
  // Handlers of WM_WINDOWPOSCHANGED hear of the move; lParam is 0, since a windowless control has
  // no WINDOWPOS.
  Perform(WM_WINDOWPOSCHANGED, 0, 0);
  // The parent realigns with this control as the one that moved.
  RequestAlign();
  // OnResize is held back while loading.
  if (!(GetComponentState() & csLoading)) Resize();
}

// Works on copies and writes them back only when the size is accepted. The order is CanAutoSize
// (only with AutoSize), then CanResize, then the constraints as ConstrainedResize leaves them. A
// limit of 0 is no limit. Maximum goes before minimum, so the minimum wins a conflict: width 500
// with maximum 300 and minimum 400 gives 400. Negative sizes become 0.
bool TControl::CheckNewSize(int& NewWidth, int& NewHeight) {
  int W = NewWidth, H = NewHeight;
  if (FAutoSize && !CanAutoSize(W, H)) return false;
  if (!CanResize(W, H)) return false;
  int MinW = 0, MinH = 0, MaxW = 0, MaxH = 0;
  if (FConstraints) {
    MinW = FConstraints->GetMinWidth();
    MinH = FConstraints->GetMinHeight();
    MaxW = FConstraints->GetMaxWidth();
    MaxH = FConstraints->GetMaxHeight();
  }
  ConstrainedResize(MinW, MinH, MaxW, MaxH);
  if (MaxW > 0 && W > MaxW) W = MaxW;
  if (MinW > 0 && W < MinW) W = MinW;
  if (MaxH > 0 && H > MaxH) H = MaxH;
  if (MinH > 0 && H < MinH) H = MinH;
  NewWidth = std::max(W, 0);
  NewHeight = std::max(H, 0);
  return true;
}

// Result starts true; OnCanResize may clear it or change the size through its reference arguments.
bool TControl::CanResize(int& NewWidth, int& NewHeight) {
  bool Result = true;
  if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, Result);
  return Result;
}

bool TControl::CanAutoSize(int&, int&) { return true; }

// OnConstrainedResize may change the limits for this one check only; the stored constraints stay
// as they are.
void TControl::ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight) {
  if (OnConstrainedResize) OnConstrainedResize(this, MinWidth, MinHeight, MaxWidth, MaxHeight);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

// A windowless control's client area is its whole size at (0,0); TWinControl asks its window
// instead.
TRect TControl::GetClientRect() { return Rect(0, 0, FWidth, FHeight); }

// Keeps the non-client part: a width of 100 with a client width of 90 and Value 120 gives a width
// of 130.
void TControl::SetClientWidth(int Value) {
  TRect C = GetClientRect();
  SetBounds(FLeft, FTop, FWidth - C.right + Value, FHeight);
}

// Same for the height: the difference between height and client height is kept.
void TControl::SetClientHeight(int Value) {
  TRect C = GetClientRect();
  SetBounds(FLeft, FTop, FWidth, FHeight - C.bottom + Value);
}

// The screen position of the top-left corner: the parent's client origin plus this control's
// offset. Raises without a parent.
TPoint TControl::GetClientOrigin() {
  if (!FParent) throw EInvalidOperation(SParentRequired, {GetName()});
  TPoint P = FParent->GetClientOrigin();
  return Point(P.x + FLeft, P.y + FTop);
}

// Sets the alignment, resets the anchors to match it, and asks the parent to realign.
void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  TAlign OldAlign = FAlign;
  FAlign = Value;
  // Counted so an AlignControls already running knows its survey of alignments may be stale.
  ++AlignmentsChanged;
  // Anchors are replaced by what the alignment implies; alNone gives left and top.
  FAnchors = AnchorAlign(Value);
  // Only between a horizontal edge (top or bottom) and a vertical one (left or right), never while
  // loading or without a parent: a 200x30 top bar turned to alLeft becomes 30x200.
  if (!(GetComponentState() & csLoading) && FParent && Value != alNone && OldAlign != alNone &&
      Value != alClient && OldAlign != alClient && Value != alCustom && OldAlign != alCustom &&
      ((OldAlign == alTop || OldAlign == alBottom) == (Value == alLeft || Value == alRight)))
    SetBounds(FLeft, FTop, FHeight, FWidth);  // turning between a row and a column swaps the size
  RequestAlign();
}

// While loading, the rules are taken later by Loaded.
void TControl::SetAnchors(TAnchors Value) {
  if (FAnchors == Value) return;
  FAnchors = Value;
  if (!(GetComponentState() & csLoading)) UpdateAnchorRules();
}

// Records where the control sits relative to its parent, so the anchor pass of AlignControls can
// place it when the parent's size changes.
void TControl::UpdateAnchorRules() {
  // Skipped while AlignControls itself moves the control (FAnchorMove), so placement by the rules
  // does not rewrite them; skipped while loading too.
  if (FAnchorMove || (GetComponentState() & csLoading)) return;
  // The default anchors need no rules. A zero original parent size marks the control as one the
  // anchor pass leaves alone.
  if (FAnchors == (akLeft | akTop)) {
    FOriginalParentSize = Point(0, 0);
    return;
  }
  // The x rule is the width when anchored on both sides, the left position when anchored right
  // only, and the centre when anchored on neither. With left 10 and width 40: right only stores
  // 10, both sides store 40, neither stores 30.
  if (FAnchors & akRight)
    FAnchorRules.x = (FAnchors & akLeft) ? FWidth : FLeft;
  else
    FAnchorRules.x = FLeft + FWidth / 2;
  if (FAnchors & akBottom)
    FAnchorRules.y = (FAnchors & akTop) ? FHeight : FTop;
  else
    FAnchorRules.y = FTop + FHeight / 2;
  // Measured against the parent's client size, or its stored size before it has a window. Without
  // a parent, FOriginalParentSize keeps its old value.
  if (FParent) {
    ++AnchorRulesTaken;
    if (FParent->HandleAllocated()) {
      TRect C = FParent->GetClientRect();
      FOriginalParentSize = Point(C.right, C.bottom);
    } else {
      FOriginalParentSize = Point(FParent->FWidth, FParent->FHeight);
    }
  }
}

// Turning AutoSize off leaves the size as it is.
void TControl::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  if (Value) AdjustSize();
}

void TControl::AdjustSize() {
  if (GetComponentState() & csLoading) return;
  // Through SetBounds with the current size, where AutoSize and the constraints apply.
  int W = FWidth, H = FHeight;
  if (!CheckNewSize(W, H)) return;
  // Applies only when the checks change the size; an unchanged size causes no SetBounds.
  if (W != FWidth || H != FHeight) SetBounds(FLeft, FTop, W, H);
}

void TControl::ConstraintsChanged(TObject*) { AdjustSize(); }

// VisibleChanging runs before the flag flips. CM_VISIBLECHANGED carries the new value in wParam,
// and the parent realigns, since AlignControls skips aligned controls that are hidden.
void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  VisibleChanging();
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
  RequestAlign();
}

// Shows the parents first, up the whole chain, then this control.
void TControl::Show() {
  if (FParent) FParent->Show();
  SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

// Visible only if every parent up the chain is visible; a control without a parent goes by its own
// flag.
bool TControl::IsShowing() { return FVisible && (!FParent || FParent->IsShowing()); }

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

String TControl::GetText() { return GetTextValue(); }

// Compares through GetTextValue, so a windowed control compares against its window's text;
// CM_TEXTCHANGED follows only a real change.
void TControl::SetText(const String& Value) {
  if (GetTextValue() == Value) return;
  SetTextValue(Value);
  Perform(CM_TEXTCHANGED, 0, 0);
}

// Asks for the length first, then reads into a buffer one larger for the terminator, and trims to
// what was copied, clamped to 0..Len: a length of 5 with 3 copied gives 3 characters.
String TControl::GetTextValue() {
  LRESULT Len = Perform(WM_GETTEXTLENGTH, 0, 0);
  if (Len <= 0) return String();
  String Result(static_cast<size_t>(Len) + 1, '\0');
  LRESULT Got = Perform(WM_GETTEXT, Result.size(), reinterpret_cast<LPARAM>(Result.data()));
  Result.resize(static_cast<size_t>(std::clamp<LRESULT>(Got, 0, Len)));
  return Result;
}

void TControl::SetTextValue(const String& Value) {
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()));
}

void TControl::FontChangedEvent(TObject* Sender) { FontChanged(Sender); }

// A font set on the control itself stops following the parent's font.
void TControl::FontChanged(TObject*) {
  FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

// While reading, the parent's font is taken later, by Loaded.
void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (FParent && !(GetComponentState() & csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

// An explicit color stops following the parent's; CMParentColorChanged sets FParentColor back
// after calling this.
void TControl::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  if (FParent && !(GetComponentState() & csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
  if (FShowHint == Value) return;
  FShowHint = Value;
  FParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  if (FParent && !(GetComponentState() & csReading)) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

// The link goes both ways through free notification, so Notification clears FPopupMenu when the
// menu is destroyed.
void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

// CM_CURSORCHANGED lets a windowed control change the cursor at once while the pointer is over it.
void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

bool TControl::GetMouseCapture() { return GetCaptureControl() == this; }

// Setting true takes the capture for this control (through its parent's window if it has none);
// false releases it.
void TControl::SetMouseCapture(bool Value) {
  if (GetMouseCapture() == Value) return;
  SetCaptureControl(Value ? this : nullptr);
}

// Marks this control's bounds on the parent's window, only when it is visible and the parent has a
// window. The area is erased unless this control or the parent paints opaquely.
void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  if (!IsVisible || !FParent || !FParent->HandleAllocated()) return;
  RECT R = GetBoundsRect();
  InvalidateRect(FParent->GetHandle(), &R,
                 !(IsOpaque || (FParent->GetControlStyle() & csOpaque)) ? TRUE : FALSE);
}

void TControl::Invalidate() { InvalidateControl(FVisible, (FControlStyle & csOpaque) != 0); }

// An opaque control paints at once, itself and the graphic siblings in front of it, into the
// parent's DC clipped to its bounds (PaintControls from this control onward). A transparent one
// needs the parent's background, so it invalidates and forces the parent's update.
void TControl::Repaint() {
  if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
  if (FControlStyle & csOpaque) {
    HDC DC = GetDC(FParent->GetHandle());
    int Saved = SaveDC(DC);
    IntersectClipRect(DC, FLeft, FTop, FLeft + FWidth, FTop + FHeight);
    FParent->PaintControls(DC, this);
    RestoreDC(DC, Saved);
    ReleaseDC(FParent->GetHandle(), DC);
  } else {
    Invalidate();
    Update();
  }
}

// Updating the parent's window paints this control along with its siblings.
void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::BringToFront() { SetZOrder(true); }

void TControl::SendToBack() { SetZOrder(false); }

void TControl::SetZOrder(bool TopMost) {
  if (FParent) FParent->SetZOrderChild(this, TopMost);
}

// Paints into DC at (X, Y): the origin is moved so the control draws at its own (0,0), clipped to
// its size, and the DC's state is restored afterwards.
void TControl::PaintTo(HDC DC, int X, int Y) {
  int Saved = SaveDC(DC);
  MoveWindowOrg(DC, X, Y);
  IntersectClipRect(DC, 0, 0, FWidth, FHeight);
  Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
  RestoreDC(DC, Saved);
}

// The parent window's DC, with the viewport moved to this control's top-left and clipped to its
// size. WindowHandle receives the window the DC belongs to, for the later ReleaseDC.
HDC TControl::GetDeviceContext(HWND& WindowHandle) {
  if (!FParent) throw EInvalidOperation(SParentRequired, {GetName()});
  HDC DC = FParent->GetDeviceContext(WindowHandle);
  SetViewportOrgEx(DC, FLeft, FTop, nullptr);
  IntersectClipRect(DC, 0, 0, FWidth, FHeight);
  return DC;
}

// Only a windowed control aligns children; on a graphic control this does nothing.
void TControl::Realign() {
  if (auto* W = WinControlOf(this)) W->AlignControl(nullptr);
}

void TControl::RequestAlign() {
  if (FParent) FParent->AlignControl(this);
}

// After reading, the action's properties are applied with defaults respected, the parent's color
// and font are taken now (the setters skipped them while reading), the anchor rules are taken, and
// the parent realigns.
void TControl::Loaded() {
  TComponent::Loaded();
  if (TBasicAction* Action = GetAction()) ActionChange(Action, true);
  if (FParent) {
    if (FParentColor) Perform(CM_PARENTCOLORCHANGED, 0, 0);
    if (FParentFont) Perform(CM_PARENTFONTCHANGED, 0, 0);
  }
  UpdateAnchorRules();
  RequestAlign();
}

// Beyond the base handling, drops the reference to a popup menu or action that is being removed,
// so neither is used after it is gone.
void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent && AComponent == static_cast<TComponent*>(FPopupMenu))
    FPopupMenu = nullptr;
  if (Operation == opRemove && AComponent && FActionLink &&
      AComponent == static_cast<TComponent*>(FActionLink->GetAction()))
    SetAction(nullptr);
}

TBasicAction* TControl::GetAction() const { return FActionLink ? FActionLink->GetAction() : nullptr; }

// Descendants may return a link of their own type; SetAction creates it once and reuses it.
std::unique_ptr<TControlActionLink> TControl::CreateActionLink() { return std::make_unique<TControlActionLink>(this); }

// The old action is unlinked first. Null removes the link and the csActionClient style. Otherwise
// the link is made or reused, a free notification ensures the action's destruction clears it, and
// its properties are copied, only into defaults while the action is loading.
void TControl::SetAction(TBasicAction* Value) {
  TBasicAction* Old = GetAction();
  if (Old == Value) return;
  if (Old) Old->RemoveFreeNotification(this);
  if (!Value) {
    FActionLink.reset();
    FControlStyle &= ~csActionClient;
    return;
  }
  FControlStyle |= csActionClient;
  if (!FActionLink) FActionLink = CreateActionLink();
  FActionLink->SetAction(Value);
  Value->FreeNotification(this);
  ActionChange(Value, (Value->GetComponentState() & csLoading) != 0);
}

// With CheckDefaults, each property is taken only while it still has its default: a caption that
// is empty or equal to the name, enabled, an empty hint, visible, no OnClick. Without it, all of
// them are copied.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* Action = dynamic_cast<TCustomAction*>(Sender);
  if (!Action) return;
  if (!CheckDefaults || GetCaption().empty() || GetCaption() == GetName()) SetCaption(Action->GetCaption());
  if (!CheckDefaults || GetEnabled()) SetEnabled(Action->GetEnabled());
  if (!CheckDefaults || GetHint().empty()) SetHint(Action->GetHint());
  if (!CheckDefaults || GetVisible()) SetVisible(Action->GetVisible());
  if (!CheckDefaults || !OnClick) OnClick = Action->GetOnExecute();
}

// A control whose caption follows its name (csSetCaption) keeps the two equal: renaming Button1 to
// OkButton while the caption reads Button1 also sets the caption. This is decided before the
// rename, and not while loading.
void TControl::SetName(const String& Value) {
  bool ChangeText = (FControlStyle & csSetCaption) && !(GetComponentState() & csLoading) && GetName() == GetText();
  TComponent::SetName(Value);
  if (ChangeText) SetText(Value);
}

// Walks up to the top of the parent chain and tells every form on the way, passing Sender through.
void TControl::SendCancelMode(TControl* Sender) {
  TControl* Control = this;
  while (Control) {
    if (auto* Form = dynamic_cast<TCustomForm*>(Control)) Form->SendCancelMode(Sender);
    Control = Control->FParent;
  }
}

void TControl::Click() {
  // A handler of the control's own goes first; the action's handler runs through the action.
  TBasicAction* Action = GetAction();
  // An OnClick that is not the action's own handler wins. While designing, the action is not run.
  if (OnClick && Action && !Action->SameExecuteHandler(OnClick)) {
    OnClick(this);
  } else if (FActionLink && Action && !(GetComponentState() & csDesigning)) {
    FActionLink->Execute(this);
  } else if (OnClick) {
    OnClick(this);
  }
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

// OnMouseWheel may take the whole event. Otherwise deltas add up and each full WHEEL_DELTA becomes
// one step up or down, with the rest kept for the next message: deltas of 60 and 60 give one up
// step on the second, and -240 gives two down steps. The result is the last step's Handled, or
// false when no full step was reached.
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool Handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
  if (Handled) return true;
  FWheelAccumulator += WheelDelta;
  while (FWheelAccumulator >= WHEEL_DELTA || FWheelAccumulator <= -WHEEL_DELTA) {
    if (FWheelAccumulator < 0) {
      FWheelAccumulator += WHEEL_DELTA;
      Handled = DoMouseWheelDown(Shift, MousePos);
    } else {
      FWheelAccumulator -= WHEEL_DELTA;
      Handled = DoMouseWheelUp(Shift, MousePos);
    }
  }
  return Handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool Handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, Handled);
  return Handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool Handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, Handled);
  return Handled;
}

void TControl::Changed() { Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this)); }

// ---------------------------------------------------------------------------------------------
// Dragging (the machinery is in DragObjects)

void TControl::BeginDrag(bool Immediate, int Threshold) {
  // A form may only be dragged for docking. A drag started while another is in progress is
  // ignored.
  if (dynamic_cast<TCustomForm*>(this) && FDragKind != dkDock) throw EInvalidOperation(SCannotDragForm);
  if (GetDragControl() || GetDragObject()) return;
  DragInternal::Begin(this, Immediate, Threshold);
}

void TControl::EndDrag(bool Drop) {
  if (Dragging()) DragInternal::Done(Drop);
}

bool TControl::Dragging() const { return GetDragControl() == this; }

void TControl::DoStartDrag(TDragObject*& DragObject) {
  if (OnStartDrag) OnStartDrag(this, DragObject);
}

// Without OnDragOver nothing is accepted; with one, acceptance is the default, which the handler
// may take back.
void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  Accept = false;
  if (OnDragOver) {
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
  }
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

// wParam's low word names the step and lParam points to the drag record. Enter, leave and move go
// to the target's DragOver, with the step passed as the state and Result telling whether it
// accepts; a drop goes to DragDrop. Positions are converted to the target's client coordinates.
void TControl::CMDrag(TMessage& Message) {
  auto* Rec = reinterpret_cast<TDragRec*>(Message.LParam);
  if (!Rec) return;
  auto Kind = static_cast<TDragMessage>(LOWORD(Message.WParam));
  switch (Kind) {
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove:
    case dmDragDrop: {
      auto* Target = static_cast<TControl*>(Rec->Target);
      if (!Target) break;
      TObject* Source = Rec->Source ? Rec->Source->GetSource() : nullptr;
      TPoint P = Target->ScreenToClient(Rec->Pos);
      if (Kind == dmDragDrop) {
        Target->DragDrop(Source, P.x, P.y);
      } else {
        bool Accept = false;
        Target->DragOver(Source, P.x, P.y, static_cast<TDragState>(Kind), Accept);
        Message.Result = Accept ? 1 : 0;
      }
      break;
    }
    // Result holds the child under the point, or this control itself.
    case dmFindTarget: {
      TControl* Found = nullptr;
      if (auto* Win = WinControlOf(this)) Found = Win->ControlAtPos(ScreenToClient(Rec->Pos), false);
      if (!Found) Found = this;
      Message.Result = reinterpret_cast<LRESULT>(Found);
      break;
    }
    default: break;
  }
}

// csNoStdEvents suppresses the OnMouse events. Shift adds ssDouble for double clicks to the key
// state.
void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift) {
  if (FControlStyle & csNoStdEvents) return;
  TWMMouse M(Message);
  MouseDown(Button, KeysToShiftState(M.Keys) | Shift, M.XPos, M.YPos);
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button) {
  if (FControlStyle & csNoStdEvents) return;
  TWMMouse M(Message);
  MouseUp(Button, KeysToShiftState(M.Keys), M.XPos, M.YPos);
}

// Cancels modes on the forms up the chain, lets the default handling run, takes the capture when
// the style asks, and marks a click to be completed on release.
void TControl::WMLButtonDown(TMessage& Message) {
  SendCancelMode(this);
  DefaultHandler(Message);
  if (FControlStyle & csCaptureMouse) SetMouseCapture(true);
  if (FControlStyle & csClickEvents) FControlState |= csClicked;
  DoMouseDown(Message, mbLeft, 0);
}

// A double click fires DblClick at once without marking a click, so the release that follows fires
// no Click.
void TControl::WMLButtonDblClk(TMessage& Message) {
  SendCancelMode(this);
  DefaultHandler(Message);
  if (FControlStyle & csCaptureMouse) SetMouseCapture(true);
  if (FControlStyle & csClickEvents) DblClick();
  DoMouseDown(Message, mbLeft, ssDouble);
}

// A click counts only when the release lands inside the client rect. With csCaptureMouse the
// capture is given up before Click, so handlers find the mouse free.
void TControl::WMLButtonUp(TMessage& Message) {
  DefaultHandler(Message);
  if (FControlStyle & csCaptureMouse) SetMouseCapture(false);
  if (FControlState & csClicked) {
    FControlState &= ~csClicked;
    TWMMouse M(Message);
    TRect R = GetClientRect();
    if (PtInRect(&R, Point(M.XPos, M.YPos))) Click();
  }
  DoMouseUp(Message, mbLeft);
}

void TControl::WMRButtonDown(TMessage& Message) {
  SendCancelMode(this);
  DefaultHandler(Message);
  DoMouseDown(Message, mbRight, 0);
}

void TControl::WMRButtonDblClk(TMessage& Message) {
  SendCancelMode(this);
  DefaultHandler(Message);
  DoMouseDown(Message, mbRight, ssDouble);
}

void TControl::WMRButtonUp(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseUp(Message, mbRight);
}

void TControl::WMMButtonDown(TMessage& Message) {
  SendCancelMode(this);
  DefaultHandler(Message);
  DoMouseDown(Message, mbMiddle, 0);
}

void TControl::WMMButtonDblClk(TMessage& Message) {
  SendCancelMode(this);
  DefaultHandler(Message);
  DoMouseDown(Message, mbMiddle, ssDouble);
}

void TControl::WMMButtonUp(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseUp(Message, mbMiddle);
}

// Default handling first, then OnMouseMove with the key state and client coordinates unless
// csNoStdEvents is set.
void TControl::WMMouseMove(TMessage& Message) {
  DefaultHandler(Message);
  if (FControlStyle & csNoStdEvents) return;
  TWMMouse M(Message);
  MouseMove(KeysToShiftState(M.Keys), M.XPos, M.YPos);
}

void TControl::WMMouseWheel(TMessage& Message) {
  // wParam's low word holds the MK_ flags and its high word the signed delta; the position in
  // lParam is in screen coordinates.
  TShiftState Shift = KeysToShiftState(LOWORD(Message.WParam));
  int Delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
  TPoint Pos = Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  if (DoMouseWheel(Shift, Delta, Pos)) {
    Message.Result = 1;
    return;
  }
  // Not handled here. A window hands the wheel to its window class first (an edit or list
  // scrolls itself), whose default handling passes it on to the parent window; a control
  // without a window of its own passes it to its parent directly.
  auto* Windowed = WinControlOf(this);
  if (FParent && !(Windowed && Windowed->HandleAllocated())) {
    Message.Result = FParent->Perform(WM_MOUSEWHEEL, Message.WParam, Message.LParam);
    return;
  }
  DefaultHandler(Message);
}

void TControl::DoContextPopup(const TPoint& MousePos, bool& Handled) {
  if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

// A nonzero Result means a child has handled it already. A position of (-1,-1) is a request from
// the keyboard, and the menu then opens at the control's centre.
void TControl::WMContextMenu(TMessage& Message) {
  if (Message.Result != 0) return;
  TPoint Pos = Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  TPoint Client = Pos;
  if (Pos.x == -1 && Pos.y == -1) {
    Client = Point(FWidth / 2, FHeight / 2);
    Pos = ClientToScreen(Client);
  } else {
    Client = ScreenToClient(Pos);
    // A point outside the client area (a scroll bar, the frame) is the window class's.
    TRect R = GetClientRect();
    if (!PtInRect(&R, Client)) {
      DefaultHandler(Message);
      return;
    }
  }
  // OnContextPopup gets client coordinates and may handle it. Otherwise a popup menu with
  // AutoPopup opens at screen coordinates, after modes elsewhere have been cancelled.
  bool Handled = false;
  DoContextPopup(Client, Handled);
  if (Handled) {
    Message.Result = 1;
    return;
  }
  TPopupMenu* Menu = GetPopupMenu();
  if (Menu && Menu->GetAutoPopup()) {
    SendCancelMode(nullptr);
    Menu->SetPopupComponent(this);
    Menu->Popup(Pos.x, Pos.y);
    Message.Result = 1;
    return;
  }
  DefaultHandler(Message);
}

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

// Always invalidates the area, even when hiding (IsVisible is passed as true); erasing is skipped
// only when the control becomes visible and is opaque.
void TControl::CMVisibleChanged(TMessage&) {
  InvalidateControl(true, FVisible && (FControlStyle & csOpaque));
}

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

// Acts only while the control follows the parent. A nonzero wParam brings the font in lParam;
// otherwise the parent's own font is copied. FParentFont is set again in case the font's change
// handling cleared it.
void TControl::CMParentFontChanged(TMessage& Message) {
  if (!FParentFont) return;
  if (Message.WParam != 0)
    FFont.Assign(reinterpret_cast<TFont*>(Message.LParam));
  else if (FParent)
    FFont.Assign(FParent->GetFont());
  FParentFont = true;
}

// SetColor clears FParentColor, so it is set back afterwards: the control keeps following the
// parent.
void TControl::CMParentColorChanged(TMessage& Message) {
  if (!FParentColor) return;
  if (Message.WParam != 0)
    SetColor(static_cast<TColor>(Message.LParam));
  else if (FParent)
    SetColor(FParent->GetColor());
  FParentColor = true;
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (!FParentShowHint || !FParent) return;
  SetShowHint(FParent->GetShowHint());
  FParentShowHint = true;
}

void TControl::CMMouseEnter(TMessage&) {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage&) {
  if (OnMouseLeave) OnMouseLeave(this);
}

// By default every point inside counts as a hit. ControlAtPos uses this answer, so a control that
// answers 0 lets the pointer through to what lies below it.
void TControl::CMHitTest(TMessage& Message) { Message.Result = HTCLIENT; }

void TControl::CMTextChanged(TMessage&) {}

// ---------------------------------------------------------------------------------------------
// TWinControl

LRESULT VclWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // The control is found from the window. The first messages of a new window find none yet; the
  // control that CreateWnd is creating on this thread then takes the window, so FHandle is set
  // before CreateWindowExA returns.
  auto* Control = static_cast<TWinControl*>(GetWindowControlObject(Wnd));
  if (!Control && CreationControl) {
    Control = CreationControl;
    CreationControl = nullptr;
    Control->FHandle = Wnd;
    SetWindowControlObject(Wnd, Control);
  }
  // Windows not bound to a control get the default procedure.
  if (!Control) return DefWindowProcA(Wnd, Msg, WParam, LParam);
  TMessage Message{Msg, WParam, LParam, 0};
  // Exceptions from handlers do not cross into the window system: VclHandleException deals with
  // them, and Result stays as the handler left it.
  try {
    if (const auto* Own = Control->WindowProc.target<TCallWndProc>()) {
      // What the control's own WindowProc would do, without the copy below (nothing of the
      // procedure object is used once the control has the message).
      Own->Self->WndProc(Message);
    } else {
      // A copy: the control may be deleted while it handles the message (Release, a timer).
      TWndMethod Proc = Control->WindowProc;
      if (Proc)
        Proc(Message);
      else
        Control->WndProc(Message);
    }
  } catch (...) {
    VclHandleException(Control);
  }
  // WM_NCDESTROY is the last message a window receives; after it the handle is unbound, so a
  // reused handle value finds no control.
  if (Msg == WM_NCDESTROY) SetWindowControlObject(Wnd, nullptr);
  return Message.Result;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  // The background brush starts with the control's color; CMColorChanged keeps the two in step.
  FBrush.SetColor(GetColor());
}

// A windowed control with no parent control, hosted in a window the library does not manage; the
// caller owns and deletes it.
TWinControl* TWinControl::CreateParented(HWND ParentWindow) {
  auto* Result = new TWinControl(nullptr);
  Result->SetParentWindow(ParentWindow);
  return Result;
}

TWinControl::~TWinControl() {
  // Marked as destroying first, so RemoveControl and AlignControl skip realigning while the
  // children go.
  Destroying();
  // Focus is handed away while the form can still reach this control.
  if (FParent) RemoveFocus(true);
  // Leave the parent while this is still a windowed control, so the parent drops it from its
  // windowed list.
  if (FParent) SetParent(nullptr);
  // DestroyWindow takes the child windows with it, and each child's WM_NCDESTROY clears its
  // handle, so removing the children afterwards finds no windows left to destroy.
  if (FHandle) DestroyWindowHandle();
  // Children go with their parent, whoever owns them.
  while (GetControlCount() > 0) {
    // Last first. GetControl counts graphic children before windowed ones, so the windowed
    // children are deleted first.
    TControl* Child = GetControl(GetControlCount() - 1);
    RemoveControl(Child);
    delete Child;
  }
}

TWinControl* TWinControl::FindControl(HWND Handle) {
  if (!Handle) return nullptr;
  return static_cast<TWinControl*>(GetWindowControlObject(Handle));
}

// Creates the window on demand, the parents' windows first.
HWND TWinControl::GetHandle() {
  HandleNeeded();
  return FHandle;
}

void TWinControl::HandleNeeded() {
  if (FHandle) return;
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

// Only for controls without a parent control. An existing window that already had a host moves to
// the new one directly; otherwise the window is destroyed, and UpdateControlState may create it
// again against the new host.
void TWinControl::SetParentWindow(HWND Value) {
  if (FParent || FParentWindow == Value) return;
  if (FHandle && FParentWindow && Value) {
    ::SetParent(FHandle, Value);
  } else {
    DestroyHandle();
  }
  FParentWindow = Value;
  UpdateControlState();
}

// The defaults a descendant adjusts: a child window clipped against its siblings (a container also
// against its children), disabled and tab-stop states from the fields, the stored bounds, and the
// class name from ClassName(). The procedure given here is the one DefaultHandler calls, because
// CreateWnd registers the class with VclWindowProc instead.
void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams();
  Params.Caption = FText;
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FControlStyle & csAcceptsControls) {
    Params.Style |= WS_CLIPCHILDREN;
    Params.ExStyle |= WS_EX_CONTROLPARENT;
  }
  if (!FEnabled) Params.Style |= WS_DISABLED;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  // GetHandle creates the parent's window first if needed.
  Params.WndParent = FParent ? FParent->GetHandle() : FParentWindow;
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  Params.WindowClass.lpfnWndProc = DefWindowProcA;
  Params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // No class background brush: WM_ERASEBKGND is answered with FBrush instead.
  Params.WindowClass.hbrBackground = nullptr;
  Params.WinClassName = ClassName();
}

// Bases the window on an existing class, such as a system control: its class data, and so its
// procedure, become the ones DefaultHandler calls, and its background brush is dropped. An unknown
// class leaves Params unchanged.
void TWinControl::CreateSubClass(TCreateParams& Params, const char* ControlClassName) {
  WNDCLASSA Class{};
  if (GetClassInfoA(nullptr, ControlClassName, &Class)) {
    Params.WindowClass = Class;
    Params.WindowClass.hbrBackground = nullptr;
  }
}

void TWinControl::CreateWnd() {
  TCreateParams Params;
  CreateParams(Params);
  // A child style needs a parent window.
  if (!Params.WndParent && (Params.Style & WS_CHILD))
    throw EInvalidOperation(SParentRequired, {GetName()});
  // The class's own procedure is kept for DefaultHandler.
  FDefWndProc = Params.WindowClass.lpfnWndProc ? Params.WindowClass.lpfnWndProc : DefWindowProcA;
  WNDCLASSA Existing{};
  // The class is registered under the control's class name with VclWindowProc; a class of that
  // name registered with another procedure is unregistered and replaced.
  bool Registered = GetClassInfoA(nullptr, Params.WinClassName.c_str(), &Existing);
  if (!Registered || Existing.lpfnWndProc != VclWindowProc) {
    if (Registered) UnregisterClassA(Params.WinClassName.c_str(), nullptr);
    WNDCLASSA Class = Params.WindowClass;
    Class.lpfnWndProc = VclWindowProc;
    Class.lpszClassName = Params.WinClassName.c_str();
    if (!RegisterClassA(&Class)) RaiseLastOSError();
  }
  // Set just before creation, so the first message binds the window to this control, and cleared
  // on every path out.
  CreationControl = this;
  try {
    CreateWindowHandle(Params);
  } catch (...) {
    CreationControl = nullptr;
    throw;
  }
  CreationControl = nullptr;
  if (!FHandle) RaiseLastOSError();
  // A child window without an id gets its handle as its id, which WMDrawItem relies on to find it
  // with GetDlgItem.
  if ((GetWindowLongA(FHandle, GWL_STYLE) & WS_CHILD) && GetWindowLongPtrA(FHandle, GWLP_ID) == 0)
    SetWindowLongPtrA(FHandle, GWLP_ID, reinterpret_cast<LONG_PTR>(FHandle));
  // The text now lives in the window (it was passed as Caption), so the copy is dropped.
  FText.clear();
  // The window system may have adjusted the requested bounds.
  UpdateBounds();
  // lParam 1 asks the window to redraw with the new font.
  Perform(WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()->GetHandle()), 1);
  if (GetAutoSize()) AdjustSize();
}

// A failed creation leaves FHandle null, and CreateWnd then raises the OS error. FHandle may
// already be set by VclWindowProc before this returns.
void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  HWND Wnd = CreateWindowExA(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(), Params.Style,
                             Params.X, Params.Y, Params.Width, Params.Height, Params.WndParent, nullptr, nullptr,
                             Params.Param);
  if (Wnd) FHandle = Wnd;
}

void TWinControl::DestroyWnd() {
  // Keep the window text for the next window.
  FText = GetTextValue();
  DestroyWindowHandle();
}

// csDestroyingHandle marks the teardown while its messages run. A failure counts only if the
// window still exists; the flag is then cleared and the OS error raised, with FHandle kept.
void TWinControl::DestroyWindowHandle() {
  FControlState |= csDestroyingHandle;
  HWND Wnd = FHandle;
  if (Wnd && !DestroyWindow(Wnd) && IsWindow(Wnd)) {
    FControlState &= ~csDestroyingHandle;
    RaiseLastOSError();
  }
  FHandle = nullptr;
  FShowing = false;
  FControlState &= ~csDestroyingHandle;
}

// After creation the window is placed in z-order just below the next sibling above it that has a
// window, and the children retake their anchor rules now that the client size is known.
void TWinControl::CreateHandle() {
  if (FHandle) return;
  FControlState |= csCreating;
  try {
    CreateWnd();
  } catch (...) {
    FControlState &= ~csCreating;
    throw;
  }
  FControlState &= ~csCreating;
  if (FParent) SetWindowPos(FHandle, FParent->PrecedingWindow(this), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  for (int I = 0; I < GetControlCount(); ++I) GetControl(I)->UpdateAnchorRules();
}

// Children first, over a copy, then DestroyWnd, which keeps the text for the next window.
void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  for (TWinControl* Child : std::vector<TWinControl*>(FWinControls)) Child->DestroyHandle();
  DestroyWnd();
}

void TWinControl::RecreateWnd() {
  if (FHandle) Perform(CM_RECREATEWND, 0, 0);
}

// Destroys the windows and lets UpdateControlState make them again if the control is showing,
// giving the focus back if it had it.
void TWinControl::CMRecreateWnd(TMessage&) {
  bool WasFocused = Focused();
  DestroyHandle();
  UpdateControlState();
  if (WasFocused && FHandle) ::SetFocus(FHandle);
}

HWND TWinControl::PrecedingWindow(TWinControl* Control) {
  auto It = std::find(FWinControls.begin(), FWinControls.end(), Control);
  // The window above Control: the next one up in our bottom-first list.
  for (auto Next = It == FWinControls.end() ? It : It + 1; Next != FWinControls.end(); ++Next)
    if ((*Next)->FHandle) return (*Next)->FHandle;
  // No such sibling: the window goes to the top.
  return HWND_TOP;
}

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFOCUS: {
      // The form may refuse the focus change, and the message is then dropped.
      if (TCustomForm* Form = GetParentForm(this))
        if (!Form->SetFocusedControl(this)) return;
      break;
    }
    case WM_KILLFOCUS:
      // Kill-focus messages are swallowed while csFocusing is set.
      if (FControlState & csFocusing) return;
      break;
    case WM_NCHITTEST: {
      // After the normal hit test, a point that would pass through still counts as the client when
      // a child control lies there, so that child receives the mouse.
      TControl::WndProc(Message);
      if (Message.Result == HTTRANSPARENT) {
        TPoint P = ScreenToClient(Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
        if (ControlAtPos(P, false)) Message.Result = HTCLIENT;
      }
      return;
    }
    case WM_MOUSEMOVE: TrackMouse(Message); break;
    case WM_CANCELMODE:
      // A windowless control holding the mouse through this window is told too.
      if (GetCapture() == FHandle && CaptureControl && CaptureControl->GetParent() == this)
        CaptureControl->Perform(WM_CANCELMODE, 0, 0);
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case CN_KEYDOWN:
    case CN_KEYUP:
    case CN_CHAR:
    case CN_SYSKEYDOWN:
    case CN_SYSCHAR:
      // While something is dragged the keys are the drag's (Escape cancels it).
      if (DragInternal::KeyMessage(Message)) return;
      break;
    default: break;
  }
  // Mouse messages over a graphic child, or while one holds the capture, go to it with coordinates
  // relative to it; the window still gets its default procedure unless the child set a result.
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL) {
    if (IsControlMouseMsg(Message)) {
      if (Message.Result == 0 && FHandle) DefWindowProcA(FHandle, Message.Msg, Message.WParam, Message.LParam);
      return;
    }
  }
  TControl::WndProc(Message);
}

// Finds the control under the pointer: with the capture and the pointer outside, whatever lies at
// that screen point; otherwise a child of this window, or the window itself.
void TWinControl::TrackMouse(TMessage& Message) {
  TPoint P = Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  TControl* Target;
  TRect Client = Rect(0, 0, 0, 0);
  if (FHandle) ::GetClientRect(FHandle, &Client);
  if (FHandle && GetCapture() == FHandle && !PtInRect(&Client, P)) {
    // The mouse is held by this window but the pointer is elsewhere: whatever lies there.
    Target = FindDragTarget(ClientToScreen(P), false);
  } else {
    Target = ControlAtPos(P, false);
    if (!Target) Target = this;
  }
  // TrackMouseEvent is armed once per entry so that WM_MOUSELEAVE arrives; if it fails,
  // FTrackingMouse stays false and the next move tries again.
  if (!FTrackingMouse && FHandle) {
    TRACKMOUSEEVENT Track{};
    Track.cbSize = sizeof(Track);
    Track.dwFlags = TME_LEAVE;
    Track.hwndTrack = FHandle;
    FTrackingMouse = TrackMouseEvent(&Track) != FALSE;
  }
  SetMouseControl(Target);
}

// A leave is acted on only when the mouse control is this window or one of its graphic children; a
// windowed child tracks its own leaving.
void TWinControl::WMMouseLeave(TMessage& Message) {
  FTrackingMouse = false;
  if (MouseControl == this || (MouseControl && MouseControl->GetParent() == this &&
                               !WinControlOf(MouseControl))) {
    // Straight to whatever is under the pointer now: going from one control to the next is
    // one change, not a stop at "nowhere" (which would end a hint sequence, for one).
    // A leave while the pointer still seems to be here (a window came up or went away) is
    // taken as it is.
    POINT P{};
    GetCursorPos(&P);
    TControl* Now = FindDragTarget(P, false);
    if (Now == this || (Now && Now->GetParent() == this && !WinControlOf(Now))) Now = nullptr;
    SetMouseControl(Now);
  }
  DefaultHandler(Message);
}

// With the capture on this window only a capture control that is a direct child qualifies;
// otherwise the control under the point does. Result is that control's answer.
bool TWinControl::IsControlMouseMsg(TMessage& Message) {
  TControl* Control = nullptr;
  TWMMouse M(Message);
  if (FHandle && GetCapture() == FHandle) {
    if (CaptureControl && CaptureControl->GetParent() == this) Control = CaptureControl;
  } else {
    Control = ControlAtPos(Point(M.XPos, M.YPos), false);
  }
  if (!Control) return false;
  Message.Result = Control->Perform(Message.Msg, Message.WParam,
                                    PointToLParam(M.XPos - Control->GetLeft(), M.YPos - Control->GetTop()));
  return true;
}

void TWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT: WMPaint(Message); break;
    case WM_ERASEBKGND: WMEraseBkgnd(Message); break;
    case WM_SIZE: WMSize(Message); break;
    case WM_MOVE: WMMove(Message); break;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(Message); break;
    case WM_SETFOCUS: WMSetFocus(Message); break;
    case WM_KILLFOCUS: WMKillFocus(Message); break;
    case WM_KEYDOWN: WMKeyDown(Message); break;
    case WM_KEYUP: WMKeyUp(Message); break;
    case WM_CHAR: WMChar(Message); break;
    case WM_SYSKEYDOWN: WMSysKeyDown(Message); break;
    case WM_SYSKEYUP: WMSysKeyUp(Message); break;
    case WM_SYSCHAR: WMSysChar(Message); break;
    case WM_MOUSELEAVE: WMMouseLeave(Message); break;
    case WM_SETCURSOR: WMSetCursor(Message); break;
    case WM_COMMAND: WMCommand(Message); break;
    case WM_NOTIFY: WMNotify(Message); break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: WMCtlColor(Message); break;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM: WMDrawItem(Message); break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // Scroll bar messages name a control's window in lParam and are reflected to it as CN_
      // messages; with no lParam they come from the window's own scroll bars.
      if (!Message.LParam || !DoControlMsg(reinterpret_cast<HWND>(Message.LParam), Message)) DefaultHandler(Message);
      break;
    case WM_DESTROY: WMDestroy(Message); break;
    case WM_NCDESTROY: WMNCDestroy(Message); break;
    case WM_PRINTCLIENT: WMPrintClient(Message); break;
    case WM_GETMINMAXINFO: WMGetMinMaxInfo(Message); break;
    case WM_NCCALCSIZE:
      TControl::Dispatch(Message);
      // The bevel takes room from the client area on each chosen edge, BevelEdgeSize per edge:
      // inner and outer cuts of width 2 take 4 pixels on each side.
      if (FBevelKind != bkNone && Message.LParam) {
        RECT& R = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0];
        const int Edge = BevelEdgeSize();
        if (FBevelEdges & beLeft) R.left += Edge;
        if (FBevelEdges & beTop) R.top += Edge;
        if (FBevelEdges & beRight) R.right -= Edge;
        if (FBevelEdges & beBottom) R.bottom -= Edge;
      }
      break;
    case WM_NCPAINT:
      TControl::Dispatch(Message);
      if (FBevelKind != bkNone && FHandle) {
        // The bevel lies around the client area (and the window's own scroll bars).
        RECT Window{}, Client{};
        GetWindowRect(FHandle, &Window);
        ::GetClientRect(FHandle, &Client);
        POINT Origin{0, 0};
        ::ClientToScreen(FHandle, &Origin);
        // The client rect is now relative to the window's own top-left corner, the space a window
        // DC draws in.
        OffsetRect(&Client, Origin.x - Window.left, Origin.y - Window.top);
        const LONG Style = GetWindowLongA(FHandle, GWL_STYLE);
        if (Style & WS_VSCROLL) Client.right += GetSystemMetrics(SM_CXVSCROLL);
        if (Style & WS_HSCROLL) Client.bottom += GetSystemMetrics(SM_CYHSCROLL);
        const int Edge = BevelEdgeSize();
        if (FBevelEdges & beLeft) Client.left -= Edge;
        if (FBevelEdges & beTop) Client.top -= Edge;
        if (FBevelEdges & beRight) Client.right += Edge;
        if (FBevelEdges & beBottom) Client.bottom += Edge;
        // Looked up by the FBevelInner, FBevelOuter and FBevelKind values.
        static constexpr UINT Inner[] = {0, BDR_SUNKENINNER, BDR_RAISEDINNER, 0};
        static constexpr UINT Outer[] = {0, BDR_SUNKENOUTER, BDR_RAISEDOUTER, 0};
        static constexpr UINT Kind[] = {0, 0, BF_SOFT, BF_FLAT};
        HDC DC = GetWindowDC(FHandle);
        DrawEdge(DC, &Client, Inner[FBevelInner] | Outer[FBevelOuter], FBevelEdges | Kind[FBevelKind]);
        ReleaseDC(FHandle, DC);
      }
      break;
    case WM_SYSCOLORCHANGE: WMSysColorChange(Message); break;
    case WM_CONTEXTMENU: {
      // A graphic child under the point gets the first say.
      TPoint Pos = Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
      if (!(Pos.x == -1 && Pos.y == -1) && FHandle) {
        if (TControl* Child = ControlAtPos(ScreenToClient(Pos), false)) {
          Message.Result = Child->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
          // A child's nonzero answer ends it; otherwise the control's own handling runs.
          if (Message.Result != 0) return;
        }
      }
      TControl::Dispatch(Message);
      break;
    }
    case CN_KEYDOWN: CNKeyDown(Message); break;
    case CN_KEYUP: CNKeyUp(Message); break;
    case CN_CHAR: CNChar(Message); break;
    case CN_SYSKEYDOWN: CNSysKeyDown(Message); break;
    case CN_SYSCHAR: CNSysChar(Message); break;
    case CM_SHOWINGCHANGED: CMShowingChanged(Message); break;
    case CM_ENTER: CMEnter(Message); break;
    case CM_EXIT: CMExit(Message); break;
    case CM_DIALOGKEY: CMDialogKey(Message); break;
    case CM_DIALOGCHAR: CMDialogChar(Message); break;
    case CM_FOCUSCHANGED: CMFocusChanged(Message); break;
    case CM_INVALIDATE: CMInvalidate(Message); break;
    case CM_RECREATEWND: CMRecreateWnd(Message); break;
    case CM_CHILDKEY: CMChildKey(Message); break;
    case CM_CURSORCHANGED: CMCursorChanged(Message); break;
    case CM_SHOWHINTCHANGED: CMShowHintChanged(Message); break;
    case CM_SYSCOLORCHANGE: CMSysColorChange(Message); break;
    case CM_CTL3DCHANGED: CMCtl3DChanged(Message); break;
    case CM_PARENTCTL3DCHANGED: CMParentCtl3DChanged(Message); break;
    default: TControl::Dispatch(Message); break;
  }
}

// Before the window exists, the text messages are answered from FText. With a window, an unhandled
// context menu goes to the parent first, reflected color messages are answered with the font color
// and FBrush, and everything else goes to the class's own procedure.
void TWinControl::DefaultHandler(TMessage& Message) {
  if (!FHandle) {
    TControl::DefaultHandler(Message);
    return;
  }
  if (Message.Msg == WM_CONTEXTMENU && FParent) {
    Message.Result = FParent->Perform(Message.Msg, Message.WParam, Message.LParam);
    if (Message.Result != 0) return;
  }
  switch (Message.Msg) {
    case CN_CTLCOLORMSGBOX:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORDLG:
    case CN_CTLCOLORSCROLLBAR:
    case CN_CTLCOLORSTATIC: {
      auto DC = reinterpret_cast<HDC>(Message.WParam);
      ::SetTextColor(DC, ColorToRGB(GetFont()->GetColor()));
      ::SetBkColor(DC, ColorToRGB(FBrush.GetColor()));
      // The brush handle is returned as the background to paint with.
      Message.Result = reinterpret_cast<LRESULT>(FBrush.GetHandle());
      return;
    }
    default: break;
  }
  Message.Result = CallWindowProcA(FDefWndProc ? FDefWndProc : DefWindowProcA, FHandle, Message.Msg, Message.WParam,
                                   Message.LParam);
}

// Through WM_GETTEXT/WM_SETTEXT: the window's text once there is a window, FText before.
String TWinControl::GetTextValue() { return TControl::GetTextValue(); }

void TWinControl::SetTextValue(const String& Value) { TControl::SetTextValue(Value); }

// Indices cover the graphic children first, then the windowed ones: with 2 graphic and 3 windowed
// children, index 3 is FWinControls[1].
TControl* TWinControl::GetControl(int Index) const {
  int N = static_cast<int>(FControls.size());
  if (Index < 0 || Index >= GetControlCount()) throw EListError(RtlConsts::SListIndexError, {Index});
  return Index < N ? FControls[static_cast<size_t>(Index)] : FWinControls[static_cast<size_t>(Index - N)];
}

// Windowed children go at the end of both the z-order list and the tab order. Unless the child is
// being read, it takes the parent's color, font, hint and 3D settings, a windowed one may get its
// window through UpdateControlState, and the parent realigns with it.
void TWinControl::InsertControl(TControl* AControl) {
  if (!AControl) return;
  // CM_CONTROLLISTCHANGE comes before the lists change and CM_CONTROLCHANGE after, so descendants
  // see both moments.
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), TRUE);
  ++AlignmentsChanged;
  auto* Win = WinControlOf(AControl);
  // Room for a few children at once: a list grown one by one reallocates at 1, 2 and 4.
  auto Push = [](auto& List, auto* Child) {
    if (List.capacity() == 0) List.reserve(4);
    List.push_back(Child);
  };
  if (Win) {
    Push(FWinControls, Win);
    Push(FTabList, Win);
  } else {
    Push(FControls, AControl);
  }
  AControl->FParent = this;
  if (!(AControl->GetComponentState() & csReading)) {
    AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    // A graphic child on a parent that has a window only needs its area painted.
    if (Win) {
      Win->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
      Win->UpdateControlState();
    }
    else if (FHandle)
      AControl->Invalidate();
    AlignControl(AControl);
  }
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), TRUE);
}

// A windowed child gives up the focus and its window before it leaves the lists; a graphic one has
// its area repainted. Afterwards it has no parent, and the parent realigns unless it is being
// destroyed.
void TWinControl::RemoveControl(TControl* AControl) {
  if (!AControl || AControl->FParent != this) return;
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), FALSE);
  if (auto* Win = WinControlOf(AControl)) {
    Win->RemoveFocus(true);
    Win->DestroyHandle();
    FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), Win), FWinControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), Win), FTabList.end());
  } else {
    if (FHandle) AControl->InvalidateControl(AControl->FVisible, false);
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    // A windowed control being destroyed no longer answers as one above: it is found
    // by address, so that no dangling entry stays behind.
    const auto same = [AControl](TWinControl* W) { return static_cast<TControl*>(W) == AControl; };
    FWinControls.erase(std::remove_if(FWinControls.begin(), FWinControls.end(), same), FWinControls.end());
    FTabList.erase(std::remove_if(FTabList.begin(), FTabList.end(), same), FTabList.end());
  }
  // MouseControl must not point to a control that is no longer here.
  if (MouseControl == AControl) MouseControl = nullptr;
  AControl->FParent = nullptr;
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), FALSE);
  if (!(GetComponentState() & csDestroying)) AlignControl(nullptr);
}

// True for this control itself and for anything below it.
bool TWinControl::ContainsControl(TControl* Control) const {
  while (Control && Control != this) Control = Control->GetParent();
  return Control == this;
}

// Topmost first: windowed children from the top of the z-order, then graphic children from last to
// first. A hit needs a visible control, enabled unless AllowDisabled, the point inside its bounds
// (in this control's client coordinates), and a nonzero CM_HITTEST answer at the point relative to
// it.
TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) {
  auto Hit = [&](TControl* C) {
    if (!C->FVisible || !(C->FEnabled || AllowDisabled)) return false;
    TRect R = C->GetBoundsRect();
    if (!PtInRect(&R, Pos)) return false;
    return C->Perform(CM_HITTEST, 0, PointToLParam(Pos.x - C->FLeft, Pos.y - C->FTop)) != 0;
  };
  if (AllowWinControls)
    for (auto It = FWinControls.rbegin(); It != FWinControls.rend(); ++It)
      if (Hit(*It)) return *It;
  for (auto It = FControls.rbegin(); It != FControls.rend(); ++It)
    if (Hit(*It)) return *It;
  return nullptr;
}

// Stops at the first control that sets a nonzero Result, so one control can claim the message.
// Each control's WindowProc is used, so subclassing sees it.
void TWinControl::Broadcast(TMessage& Message) {
  for (int I = 0; I < GetControlCount(); ++I) {
    TControl* C = GetControl(I);
    C->WindowProc ? C->WindowProc(Message) : C->WndProc(Message);
    if (Message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT Msg) {
  TMessage Message{Msg, 0, 0, 0};
  Broadcast(Message);
}

// Reflects a message to the control owning ControlHandle as CN_BASE plus the message; returns
// false when no control owns it, leaving the caller to handle it.
bool TWinControl::DoControlMsg(HWND ControlHandle, TMessage& Message) {
  TWinControl* Control = FindControl(ControlHandle);
  if (!Control) return false;
  Message.Result = Control->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
  return true;
}

// The window style is changed in place; without a window, CreateParams reads FTabStop later.
void TWinControl::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  if (FHandle) {
    LONG Style = GetWindowLongA(FHandle, GWL_STYLE);
    SetWindowLongA(FHandle, GWL_STYLE, Value ? (Style | static_cast<LONG>(WS_TABSTOP)) : (Style & ~static_cast<LONG>(WS_TABSTOP)));
  }
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

int TWinControl::GetTabOrder() const {
  if (!FParent) return -1;
  auto& List = FParent->FTabList;
  auto It = std::find(List.begin(), List.end(), this);
  return It == List.end() ? -1 : static_cast<int>(It - List.begin());
}

void TWinControl::SetTabOrder(int Value) {
  if (!FParent) return;
  auto& List = FParent->FTabList;
  int Current = GetTabOrder();
  if (Current < 0) return;
  int Count = static_cast<int>(List.size());
  // Out of range moves the control to the end: with 4 controls, -1 and 9 both become 3.
  if (Value < 0 || Value >= Count) Value = Count - 1;
  if (Value == Current) return;
  List.erase(List.begin() + Current);
  List.insert(List.begin() + Value, this);
}

// Depth first: each child, then its own children, in tab order, which is the order Tab walks.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  for (TWinControl* C : FTabList) {
    List.push_back(C);
    C->GetTabOrderList(List);
  }
}

namespace {

// Whether a shown windowed sibling above Control, or above one of its parents inside its form,
// covers all of Control: nothing of it can be seen (a panel another one was brought in front of).
bool HiddenBehindSibling(TWinControl* Control) {
  TCustomForm* Form = GetParentForm(Control);
  TWinControl* Parent = Control->GetParent();
  if (!Form || !Parent || !Parent->HandleAllocated()) return false;
  // Control's bounds in screen coordinates.
  const TPoint Origin = Parent->GetClientOrigin();
  TRect R = Control->GetBoundsRect();
  OffsetRect(&R, Origin.x, Origin.y);
  // At each level up to the form, only the visible windowed siblings after it in GetControl order,
  // which are above it, can cover it; graphic ones never count.
  for (TControl* Level = Control; Level != Form && Level->GetParent(); Level = Level->GetParent()) {
    TWinControl* P = Level->GetParent();
    if (!P->HandleAllocated()) return false;
    const TPoint O = P->GetClientOrigin();
    bool Above = false;
    for (int I = 0; I < P->GetControlCount(); ++I) {
      TControl* Sibling = P->GetControl(I);
      if (Sibling == Level) {
        Above = true;
        continue;
      }
      if (!Above || !Sibling->GetVisible() || !WinControlOf(Sibling)) continue;
      TRect S = Sibling->GetBoundsRect();
      OffsetRect(&S, O.x, O.y);
      if (S.left <= R.left && S.top <= R.top && S.right >= R.right && S.bottom >= R.bottom) return true;
    }
  }
  return false;
}

}  // namespace

// Walks the flattened tab order around from CurControl in the given direction, wrapping once, and
// returns the first control that can take focus and passes the checks; null after a full round.
TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
  std::vector<TWinControl*> List;
  GetTabOrderList(List);
  if (List.empty()) return nullptr;
  int Count = static_cast<int>(List.size());
  auto Found = std::find(List.begin(), List.end(), CurControl);
  // When CurControl is not in the list, the walk starts just before the first control (forward) or
  // just after the last (backward).
  int Start = Found == List.end() ? (GoForward ? Count - 1 : 0) : static_cast<int>(Found - List.begin());
  int I = Start;
  do {
    if (GoForward) {
      if (++I == Count) I = 0;
    } else {
      if (I == 0) I = Count;
      --I;
    }
    TWinControl* C = List[static_cast<size_t>(I)];
    // Tab passes by what the user cannot see.
    if (C->CanFocus() && (!CheckTabStop || (C->FTabStop && !HiddenBehindSibling(C))) &&
        (!CheckParent || C->FParent == this))
      return C;
  } while (I != Start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // When tab stops are ignored, only direct children are considered.
  if (TWinControl* Next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) Next->SetFocus();
}

// Needs a form; this control and every parent below the form must be visible and enabled. The form
// itself is not checked.
bool TWinControl::CanFocus() {
  TCustomForm* Form = GetParentForm(this);
  if (!Form) return false;
  for (TControl* C = this; C != Form; C = C->GetParent())
    if (!C->GetVisible() || !C->GetEnabled()) return false;
  return true;
}

bool TWinControl::Focused() { return FHandle && ::GetFocus() == FHandle; }

// Focus goes through the form so it can track its active control; a control hosted in a foreign
// window sets it directly; anything else raises.
void TWinControl::SetFocus() {
  if (TCustomForm* Form = GetParentForm(this)) {
    Form->FocusControl(this);
  } else if (FParentWindow) {
    ::SetFocus(GetHandle());
  } else {
    throw EInvalidOperation(SCannotFocus);
  }
}

void TWinControl::RemoveFocus(bool Removing) {
  if (TCustomForm* Form = GetParentForm(this)) Form->DefocusControl(this, Removing);
}

// Creates the window if needed.
TRect TWinControl::GetClientRect() {
  RECT R{};
  ::GetClientRect(GetHandle(), &R);
  return R;
}

TPoint TWinControl::GetClientOrigin() {
  POINT P{0, 0};
  ::ClientToScreen(GetHandle(), &P);
  return P;
}

// With a window that is not minimised, the window is moved and the fields follow later through
// UpdateBounds; with a minimised window or none, the fields are set directly.
void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (!CheckNewSize(AWidth, AHeight)) return;
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  if (FHandle && !IsIconic(FHandle)) {
    SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // The window system may refuse or adjust; what it did is what counts (UpdateBounds).
  } else {
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
  }
  UpdateAnchorRules();
  RequestAlign();
}

// Reads the window rect in screen coordinates and maps a child window's rect into its parent's
// client coordinates. Anchor rules are retaken only after a real change.
void TWinControl::UpdateBounds() {
  if (!FHandle) return;
  RECT R{};
  GetWindowRect(FHandle, &R);
  if (GetWindowLongA(FHandle, GWL_STYLE) & WS_CHILD) {
    HWND ParentHandle = ::GetParent(FHandle);
    if (ParentHandle) {
      MapWindowPoints(nullptr, ParentHandle, reinterpret_cast<POINT*>(&R), 2);
    }
  }
  if (R.left == FLeft && R.top == FTop && R.right - R.left == FWidth && R.bottom - R.top == FHeight) return;
  FLeft = R.left;
  FTop = R.top;
  FWidth = R.right - R.left;
  FHeight = R.bottom - R.top;
  UpdateAnchorRules();
}

// Goes through CM_INVALIDATE so descendants can extend it; wParam 0 asks for this window itself.
void TWinControl::Invalidate() { Perform(CM_INVALIDATE, 0, 0); }

void TWinControl::CMInvalidate(TMessage& Message) {
  if (FHandle && Message.WParam == 0) InvalidateRect(FHandle, nullptr, !(FControlStyle & csOpaque));
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

HDC TWinControl::GetDeviceContext(HWND& WindowHandle) {
  HDC DC = GetDC(GetHandle());
  if (!DC) throw EOutOfResources(SWindowDCError);
  WindowHandle = FHandle;
  return DC;
}

// A visible window scrolls its pixels and its child windows with ScrollWindow, and then the
// windowed children reread their bounds. Graphic children, and all children when nothing scrolled
// on screen, have their positions shifted by hand. Then the children realign.
void TWinControl::ScrollBy(int DeltaX, int DeltaY) {
  bool IsVisible = FHandle && IsWindowVisible(FHandle);
  if (IsVisible) ScrollWindow(FHandle, DeltaX, DeltaY, nullptr, nullptr);
  for (int I = 0; I < GetControlCount(); ++I) {
    TControl* C = GetControl(I);
    auto* Win = WinControlOf(C);
    if (!IsVisible || !Win || !Win->HandleAllocated()) {
      C->FLeft += DeltaX;
      C->FTop += DeltaY;
    } else if (IsVisible) {
      Win->UpdateBounds();
    }
  }
  Realign();
}

void TWinControl::SetParentBackground(bool Value) {
  if (GetParentBackground() == Value) return;
  if (Value)
    FControlStyle |= csParentBackground;
  else
    FControlStyle &= ~csParentBackground;
  Invalidate();
}

// Nests: each call needs its EnableAlign. Requests made in between are recorded in
// csAlignmentNeeded and carried out by the last EnableAlign.
void TWinControl::DisableAlign() { ++FAlignLevel; }

void TWinControl::EnableAlign() {
  if (FAlignLevel > 0) --FAlignLevel;
  if (FAlignLevel == 0 && (FControlState & csAlignmentNeeded)) AlignControl(nullptr);
}

// Without a window there is no aligning, since the client size is not known. The level is raised
// during the work, so requests made while it runs are only recorded, and they are cleared with the
// flag afterwards.
void TWinControl::AlignControl(TControl* AControl) {
  if (!FHandle || (GetComponentState() & csDestroying)) return;
  if (FAlignLevel != 0) {
    FControlState |= csAlignmentNeeded;
    return;
  }
  DisableAlign();
  try {
    TRect R = GetClientRect();
    AlignControls(AControl, R);
  } catch (...) {
    FControlState &= ~csAlignmentNeeded;
    --FAlignLevel;
    throw;
  }
  FControlState &= ~csAlignmentNeeded;
  --FAlignLevel;  // not EnableAlign: nothing is pending now
}

void TWinControl::AdjustClientRect(TRect&) {}

namespace {
// The lists of AlignControls, one for each level of nesting (placing a control aligns its own
// children inside, and a control may come by while its parent aligns), kept by the thread: once
// the levels have room, aligning allocates nothing, and a form built in code is aligned again for
// each control put on it.
class TAlignListLease {
public:
  // Takes the list of the next level, creating it the first time that depth is reached; the lists
  // keep their capacity from use to use.
  TAlignListLease() {
    if (Depth == Levels.size()) Levels.push_back(std::make_unique<std::vector<TControl*>>());
    FList = Levels[Depth++].get();
    FList->clear();
  }
  // Clears the list and releases the level on the way out, also when an exception passes, so the
  // next lease at this depth finds it empty; leases end in the reverse order of their making.
  ~TAlignListLease() {
    FList->clear();
    --Depth;
  }
  TAlignListLease(const TAlignListLease&) = delete;
  TAlignListLease& operator=(const TAlignListLease&) = delete;
  std::vector<TControl*>& List() const { return *FList; }

private:
  static thread_local std::vector<std::unique_ptr<std::vector<TControl*>>> Levels;
  static thread_local std::size_t Depth;
  std::vector<TControl*>* FList;
};
thread_local std::vector<std::unique_ptr<std::vector<TControl*>>> TAlignListLease::Levels;
thread_local std::size_t TAlignListLease::Depth = 0;
}  // namespace

// Rect starts as the client area and shrinks as edge-aligned controls take their strips;
// AdjustClientRect may narrow it first. A survey decides whether there is any work; if there is,
// seven passes place the controls by alignment, then ControlsAligned is called.
void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  // The controls in list order (graphic ones first, as GetControl counts them), straight from
  // the lists: the walks below only read them.
  auto AnyControl = [this](auto&& Pred) {
    for (TControl* C : FControls)
      if (Pred(C)) return true;
    for (TControl* C : FWinControls)
      if (Pred(C)) return true;
    return false;
  };
  // One walk: whether any control needs placing, which alignments the controls have, and
  // whether a control of no alignment has anchor rules to be placed by.
  // (Counted in locals of their own, which no store through a control can touch.)
  // The controls of each alignment (a value out of the range counts somewhere, for a longer walk).
  unsigned Counts[32] = {};
  // Anchored: some control has anchors other than left and top. FreeToPlace: some control of no
  // alignment has anchor rules.
  bool Anchored = false;
  bool FreeToPlace = false;
  auto HasRules = [](const TControl* C) { return C->FOriginalParentSize.x != 0 && C->FOriginalParentSize.y != 0; };
  auto Survey = [&Counts, &Anchored, &FreeToPlace, &HasRules](const auto& List) {
    bool Moved = false;
    bool Placed = false;
    for (TControl* C : List) {
      // The mask keeps any value inside the table.
      ++Counts[static_cast<unsigned>(C->FAlign) & 31u];
      Moved |= C->FAnchors != (akLeft | akTop);
      Placed |= C->FAlign == alNone && HasRules(C);
    }
    Anchored = Anchored || Moved;
    FreeToPlace = FreeToPlace || Placed;
  };
  Survey(FControls);
  Survey(FWinControls);
  // Nothing to place when every control has no alignment and the default anchors.
  const bool Work = Counts[alNone] != FControls.size() + FWinControls.size() || Anchored;
  const std::uint64_t ChangesAtStart = AlignmentsChanged;
  const std::uint64_t RulesAtStart = AnchorRulesTaken;
  if (Work) {
    AdjustClientRect(Rect);
    // One list for the seven passes, large enough for every child: a form built in code is
    // aligned again for each control put on it.
    const TAlignListLease Lease;
    std::vector<TControl*>& AlignList = Lease.List();
    // Room for every child, grown by doubling: the children often come one at a time.
    const std::size_t Need = FControls.size() + FWinControls.size() + 1;
    if (AlignList.capacity() < Need) AlignList.reserve(std::max(Need, 2 * AlignList.capacity()));
    // Order within an edge. Top-aligned controls sort by their top, and a newcomer goes after
    // equals; bottom-aligned ones sort with the lowest bottom edge first, so it takes the outer
    // strip. Left and right work the same way. The moving control is entered first, so it wins a
    // tie at the top or left.
    auto InsertBefore = [](TControl* C1, TControl* C2, TAlign A) {
      switch (A) {
        case alTop: return C1->FTop < C2->FTop;
        case alBottom: return C1->FTop + C1->FHeight >= C2->FTop + C2->FHeight;
        case alLeft: return C1->FLeft < C2->FLeft;
        case alRight: return C1->FLeft + C1->FWidth >= C2->FLeft + C2->FWidth;
        default: return false;
      }
    };
    // Places one control: anchored ones by their rules, aligned ones into their strip of Rect.
    auto DoPosition = [&](TControl* Control, TAlign A) {
      if (A == alNone || Control->FAnchors != AnchorAlign(A)) {
        // Anchor placement against the parent's current client size: both anchors resize to keep
        // the far distance, the far anchor alone moves, and no anchor keeps the relative centre.
        // Width rule 40, original parent width 300 and parent width 400 now give a width of
        // 400-(300-40)=140; a centre at 150 in 300 moves to 200.
        if (Control->FOriginalParentSize.x != 0 && Control->FOriginalParentSize.y != 0) {
          int NewLeft = Control->FLeft, NewTop = Control->FTop;
          int NewWidth = Control->FWidth, NewHeight = Control->FHeight;
          TRect C = GetClientRect();
          TPoint ParentSize = Point(C.right, C.bottom);
          TAnchors K = Control->FAnchors;
          TPoint Orig = Control->FOriginalParentSize;
          TPoint Rules = Control->FAnchorRules;
          if (K & akRight) {
            if (K & akLeft)
              NewWidth = ParentSize.x - (Orig.x - Rules.x);
            else
              NewLeft = ParentSize.x - (Orig.x - Rules.x);
          } else if (!(K & akLeft)) {
            NewLeft = MulDiv(Rules.x, ParentSize.x, Orig.x) - NewWidth / 2;
          }
          if (K & akBottom) {
            if (K & akTop)
              NewHeight = ParentSize.y - (Orig.y - Rules.y);
            else
              NewTop = ParentSize.y - (Orig.y - Rules.y);
          } else if (!(K & akTop)) {
            NewTop = MulDiv(Rules.y, ParentSize.y, Orig.y) - NewHeight / 2;
          }
          // FAnchorMove keeps SetBounds from retaking the rules from the new position.
          Control->FAnchorMove = true;
          try {
            Control->SetBounds(NewLeft, NewTop, NewWidth, NewHeight);
          } catch (...) {
            Control->FAnchorMove = false;
            throw;
          }
          Control->FAnchorMove = false;
        }
        if (A == alNone) return;
      }
      // An aligned control takes the whole remaining width (top, bottom, client) or height (left,
      // right, client) and keeps its other dimension; alCustom keeps both and its position. A
      // negative remainder keeps the control's own size.
      int NewWidth = Rect.right - Rect.left;
      if (NewWidth < 0 || A == alLeft || A == alRight || A == alCustom) NewWidth = Control->FWidth;
      int NewHeight = Rect.bottom - Rect.top;
      if (NewHeight < 0 || A == alTop || A == alBottom || A == alCustom) NewHeight = Control->FHeight;
      int NewLeft = Rect.left, NewTop = Rect.top;
      switch (A) {
        // Each edge control cuts its strip off Rect: a 30-high top control in a Rect running from
        // 0 to 300 leaves 30 to 300 for the next one.
        case alTop: Rect.top += NewHeight; break;
        case alBottom:
          Rect.bottom -= NewHeight;
          NewTop = Rect.bottom;
          break;
        case alLeft: Rect.left += NewWidth; break;
        case alRight:
          Rect.right -= NewWidth;
          NewLeft = Rect.right;
          break;
        case alCustom:
          NewLeft = Control->FLeft;
          NewTop = Control->FTop;
          break;
        default: break;
      }
      Control->FAnchorMove = true;
      try {
        Control->SetBounds(NewLeft, NewTop, NewWidth, NewHeight);
      } catch (...) {
        Control->FAnchorMove = false;
        throw;
      }
      Control->FAnchorMove = false;
      // A constrained size gives the space back.
      if (Control->FWidth != NewWidth || Control->FHeight != NewHeight) {
        switch (A) {
          case alTop: Rect.top -= NewHeight - Control->FHeight; break;
          case alBottom: Rect.bottom += NewHeight - Control->FHeight; break;
          case alLeft: Rect.left -= NewWidth - Control->FWidth; break;
          case alRight: Rect.right += NewWidth - Control->FWidth; break;
          case alClient:
            Rect.right += NewWidth - Control->FWidth;
            Rect.bottom += NewHeight - Control->FHeight;
            break;
          default: break;
        }
      }
    };
    auto DoAlign = [&](TAlign A) {
      // The controls of no alignment are placed only by their anchor rules: when none had
      // any at the start and none has taken any, nor come to the parent or to this alignment,
      // since, the pass would place nothing.
      if (A == alNone && !FreeToPlace && AlignmentsChanged == ChangesAtStart && AnchorRulesTaken == RulesAtStart)
        return;
      AlignList.clear();
      // The control that caused the request goes first in its alignment (when visible, or when it
      // has no alignment), so it keeps its place among equals.
      if (AControl && (A == alNone || AControl->FVisible) && AControl->FAlign == A && AControl->FParent == this)
        AlignList.push_back(AControl);
      // While no control has come by an alignment or to the parent since the first walk, the
      // controls of this one are the ones counted there: none, or a walk that may end at the
      // last of them.
      const bool Unchanged = AlignmentsChanged == ChangesAtStart;
      if (!(Unchanged && Counts[A] == 0)) {
        const unsigned Last = Unchanged ? Counts[A] : 0;  // 0: to the end
        unsigned Seen = 0;
        AnyControl([&](TControl* C) {
          if (C->FAlign != A) return false;
          // End becomes true on the last control counted for this alignment and stops the walk; a
          // Last of 0 never matches, so the walk then runs to the end.
          const bool End = ++Seen == Last;
          if ((A != alNone && !C->FVisible) || C == AControl) return End;
          // Only the four edges have an order by position; the rest keep the order of the list,
          // without a walk to its end for every control.
          if (A != alTop && A != alBottom && A != alLeft && A != alRight) {
            AlignList.push_back(C);
            return End;
          }
          // Insertion into the sorted list: the first place where InsertBefore holds, or the end.
          size_t J = 0;
          while (J < AlignList.size() && !InsertBefore(C, AlignList[J], A)) ++J;
          AlignList.insert(AlignList.begin() + static_cast<std::ptrdiff_t>(J), C);
          return End;
        });
      }
      // Only this pass fills the list, so positioning (whatever it sets off) leaves it as it is.
      for (std::size_t I = 0; I < AlignList.size(); ++I) DoPosition(AlignList[I], A);
    };
    // Top strips first, then bottom, left and right from what remains; client fills the rest;
    // custom and anchored controls come last.
    for (TAlign A : {alTop, alBottom, alLeft, alRight, alClient, alCustom, alNone}) DoAlign(A);
    ControlsAligned();
  }
  // A showing control then reapplies its size checks through AdjustSize, which with AutoSize fits
  // it to its children.
  if (FShowing) AdjustSize();
}

// The size that fits the visible children's right and bottom extents plus the non-client part:
// children reaching 200x120 in a 210x130 control with a 200x120 client area give 210x130. With no
// children, or none visible, the size is accepted unchanged.
bool TWinControl::CanAutoSize(int& NewWidth, int& NewHeight) {
  if (GetControlCount() == 0) return true;
  TRect Extents = Rect(MaxInt, MaxInt, 0, 0);
  bool Any = false;
  for (int I = 0; I < GetControlCount(); ++I) {
    TControl* C = GetControl(I);
    if (!C->FVisible) continue;
    Any = true;
    Extents.left = std::min(Extents.left, C->FLeft);
    Extents.top = std::min(Extents.top, C->FTop);
    Extents.right = std::max(Extents.right, C->FLeft + C->FWidth);
    Extents.bottom = std::max(Extents.bottom, C->FTop + C->FHeight);
  }
  if (!Any) return true;
  // The children's extent plus the non-client part of the control.
  TRect Client = FHandle ? GetClientRect() : Rect(0, 0, FWidth, FHeight);
  NewWidth = Extents.right + (FWidth - Client.right);
  NewHeight = Extents.bottom + (FHeight - Client.bottom);
  return true;
}

// Windowed children reorder FWinControls (bottom first) and their windows; graphic ones reorder
// only FControls, which sets their painting order, and are repainted.
void TWinControl::SetZOrderChild(TControl* Control, bool TopMost) {
  if (auto* Win = WinControlOf(Control)) {
    auto It = std::find(FWinControls.begin(), FWinControls.end(), Win);
    if (It == FWinControls.end()) return;
    FWinControls.erase(It);
    if (TopMost)
      FWinControls.push_back(Win);
    else
      FWinControls.insert(FWinControls.begin(), Win);
    if (Win->FHandle)
      SetWindowPos(Win->FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else {
    auto It = std::find(FControls.begin(), FControls.end(), Control);
    if (It == FControls.end()) return;
    FControls.erase(It);
    if (TopMost)
      FControls.push_back(Control);
    else
      FControls.insert(FControls.begin(), Control);
    Control->InvalidateControl(Control->FVisible, true);
  }
}

// The window class paints into DC; TCustomControl overrides this to paint through its canvas.
void TWinControl::PaintWindow(HDC DC) {
  TMessage Message{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
  DefaultHandler(Message);
}

// Uses the DC in wParam, or begins a paint. The window's own painting skips the areas of visible
// opaque graphic children and is dropped entirely once they cover everything; then the graphic
// children paint over it. EndPaint is called only for a paint begun here.
void TWinControl::PaintHandler(TMessage& Message) {
  auto DC = reinterpret_cast<HDC>(Message.WParam);
  PAINTSTRUCT PS{};
  if (!DC) DC = BeginPaint(FHandle, &PS);
  try {
    if (FControls.empty()) {
      PaintWindow(DC);
    } else {
      int Saved = SaveDC(DC);
      int Clip = SIMPLEREGION;
      for (TControl* C : FControls)
        if (C->FVisible && (C->FControlStyle & csOpaque)) {
          Clip = ExcludeClipRect(DC, C->FLeft, C->FTop, C->FLeft + C->FWidth, C->FTop + C->FHeight);
          if (Clip == NULLREGION) break;
        }
      if (Clip != NULLREGION) PaintWindow(DC);
      RestoreDC(DC, Saved);
    }
    PaintControls(DC, nullptr);
  } catch (...) {
    if (!Message.WParam) EndPaint(FHandle, &PS);
    throw;
  }
  if (!Message.WParam) EndPaint(FHandle, &PS);
}

// Paints the graphic children from First onward, or all of them, in list order, so later ones end
// on top; a copy of the list is walked. Children outside the DC's clip are skipped; each gets its
// own origin and clip, and csPaintCopy passes down while the parent paints a copy.
void TWinControl::PaintControls(HDC DC, TControl* First) {
  size_t I = 0;
  if (First) {
    auto It = std::find(FControls.begin(), FControls.end(), First);
    I = It == FControls.end() ? FControls.size() : static_cast<size_t>(It - FControls.begin());
    if (It == FControls.end()) return;
  }
  std::vector<TControl*> List(FControls.begin() + static_cast<std::ptrdiff_t>(I), FControls.end());
  for (TControl* C : List) {
    if (!C->FVisible) continue;
    RECT R = C->GetBoundsRect();
    if (!RectVisible(DC, &R)) continue;
    if (FControlState & csPaintCopy) C->FControlState |= csPaintCopy;
    int Saved = SaveDC(DC);
    MoveWindowOrg(DC, C->FLeft, C->FTop);
    IntersectClipRect(DC, 0, 0, C->FWidth, C->FHeight);
    C->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    RestoreDC(DC, Saved);
    C->FControlState &= ~csPaintCopy;
  }
}

// Paints the window into another DC, as far as this code draws it, with csPaintCopy set throughout
// so the graphic children know they paint a copy.
void TWinControl::PaintTo(HDC DC, int X, int Y) {
  FControlState |= csPaintCopy;
  int Saved = SaveDC(DC);
  MoveWindowOrg(DC, X, Y);
  IntersectClipRect(DC, 0, 0, FWidth, FHeight);
  // The frame as the window class draws it, then the client area inside it.
  TRect R = Rect(0, 0, FWidth, FHeight);
  if (FHandle) {
    LONG Style = GetWindowLongA(FHandle, GWL_STYLE), ExStyle = GetWindowLongA(FHandle, GWL_EXSTYLE);
    if (ExStyle & WS_EX_CLIENTEDGE)
      DrawEdge(DC, &R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    else if (Style & WS_BORDER)
      DrawEdge(DC, &R, BDR_OUTER, BF_RECT | BF_ADJUST | BF_MONO);
    // Where the window system puts the client area inside the window.
    RECT W{};
    POINT Origin{0, 0};
    GetWindowRect(FHandle, &W);
    ::ClientToScreen(FHandle, &Origin);
    // Moves the origin by the frame's offset: a 2-pixel edge moves it by (2, 2), so the client
    // area draws inside it.
    if (Origin.x != W.left || Origin.y != W.top) MoveWindowOrg(DC, Origin.x - W.left, Origin.y - W.top);
  }
  TRect C = GetClientRect();
  IntersectClipRect(DC, 0, 0, C.right, C.bottom);
  // wParam = lParam: erase also when double buffered (the buffer is not involved here).
  Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
  Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
  // Windowed children paint after the parent, bottom first, so the upper ones paint over the lower
  // ones.
  for (TWinControl* C : FWinControls)
    if (C->FVisible) C->PaintTo(DC, C->FLeft, C->FTop);
  RestoreDC(DC, Saved);
  FControlState &= ~csPaintCopy;
}

// Without double buffering, or with a DC supplied, a window with no children and no custom
// painting lets its class paint; otherwise PaintHandler runs.
void TWinControl::WMPaint(TMessage& Message) {
  if (!FDoubleBuffered || Message.WParam != 0) {
    if (!(FControlState & csCustomPaint) && GetControlCount() == 0)
      DefaultHandler(Message);
    else
      PaintHandler(Message);
    return;
  }
  // Double buffered. A window's DC already draws into its top-level window's backing store, which
  // reaches the screen only when finished pixels are presented: the store is the memory buffer.
  // So the background and the picture go straight into it (a buffer of the client's size, made
  // and copied for every paint, would only cost time and memory), still erased here as a double
  // buffered paint is (wParam = lParam).
  PAINTSTRUCT PS{};
  HDC DC = BeginPaint(FHandle, &PS);
  Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
  Message.WParam = reinterpret_cast<WPARAM>(DC);
  try {
    // Recurses with the DC now in wParam, which takes the first branch.
    WMPaint(Message);
  } catch (...) {
    Message.WParam = 0;
    EndPaint(FHandle, &PS);
    throw;
  }
  Message.WParam = 0;
  EndPaint(FHandle, &PS);
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
  // Not while painting into memory for double buffering (there wParam = lParam).
  if (!FDoubleBuffered || Message.WParam == static_cast<WPARAM>(Message.LParam)) {
    TRect R = GetClientRect();
    ::FillRect(reinterpret_cast<HDC>(Message.WParam), &R, FBrush.GetHandle());
  }
  // Result 1: the background counts as erased.
  Message.Result = 1;
}

void TWinControl::WMSize(TMessage& Message) {
  UpdateBounds();
  DefaultHandler(Message);
  AlignControl(nullptr);  // Realign, without asking what kind of control this is
  // OnResize is held back while loading.
  if (!(GetComponentState() & csLoading)) Resize();
}

void TWinControl::WMMove(TMessage& Message) {
  UpdateBounds();
  DefaultHandler(Message);
}

void TWinControl::WMWindowPosChanged(TMessage& Message) {
  if (Message.LParam) UpdateBounds();
  DefaultHandler(Message);
}

void TWinControl::WMSetFocus(TMessage& Message) { DefaultHandler(Message); }

void TWinControl::WMKillFocus(TMessage& Message) { DefaultHandler(Message); }

// A form with KeyPreview sees the key first and may consume it. KeyDown may change the key in
// place; setting it to 0 consumes it, and the key is written back to wParam for the default
// handling.
bool TWinControl::DoKeyDown(TMessage& Message) {
  TCustomForm* Form = GetParentForm(this);
  if (Form && Form != this && Form->GetKeyPreview() && Form->DoKeyDown(Message)) return true;
  if (!(FControlStyle & csNoStdEvents)) {
    Word Key = static_cast<Word>(Message.WParam);
    KeyDown(Key, KeyDataToShiftState(Message.LParam));
    Message.WParam = Key;
    if (Key == 0) return true;
  }
  return false;
}

// The same for characters: 0 consumes the character, and otherwise the possibly changed character
// goes on in wParam.
bool TWinControl::DoKeyPress(TMessage& Message) {
  TCustomForm* Form = GetParentForm(this);
  if (Form && Form != this && Form->GetKeyPreview() && Form->DoKeyPress(Message)) return true;
  if (!(FControlStyle & csNoStdEvents)) {
    char Ch = static_cast<char>(Message.WParam);
    KeyPress(Ch);
    Message.WParam = static_cast<unsigned char>(Ch);
    if (Ch == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyUp(TMessage& Message) {
  TCustomForm* Form = GetParentForm(this);
  if (Form && Form != this && Form->GetKeyPreview() && Form->DoKeyUp(Message)) return true;
  if (!(FControlStyle & csNoStdEvents)) {
    Word Key = static_cast<Word>(Message.WParam);
    KeyUp(Key, KeyDataToShiftState(Message.LParam));
    Message.WParam = Key;
    if (Key == 0) return true;
  }
  return false;
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::WMKeyDown(TMessage& Message) {
  if (!DoKeyDown(Message)) DefaultHandler(Message);
}

void TWinControl::WMKeyUp(TMessage& Message) {
  if (!DoKeyUp(Message)) DefaultHandler(Message);
}

void TWinControl::WMChar(TMessage& Message) {
  if (!DoKeyPress(Message)) DefaultHandler(Message);
}

void TWinControl::WMSysKeyDown(TMessage& Message) {
  if (!DoKeyDown(Message)) DefaultHandler(Message);
}

void TWinControl::WMSysKeyUp(TMessage& Message) {
  if (!DoKeyUp(Message)) DefaultHandler(Message);
}

void TWinControl::WMSysChar(TMessage& Message) { DefaultHandler(Message); }

// A drag's cursor wins. Over the client area the screen-wide cursor comes next if set, else that
// of the graphic child under the pointer, else this control's own; crDefault throughout leaves it
// to the window class.
void TWinControl::WMSetCursor(TMessage& Message) {
  TCursor DragCursor = crDefault;
  if (DragInternal::CurrentCursor(DragCursor) && Screen) {
    ::SetCursor(Screen->GetCursors(DragCursor));
    Message.Result = 1;
    return;
  }
  if (LOWORD(static_cast<std::uintptr_t>(Message.LParam)) == HTCLIENT) {
    TCursor Cursor = Screen ? Screen->GetCursor() : crDefault;
    if (Cursor == crDefault) {
      POINT P{};
      GetCursorPos(&P);
      TControl* Control = ControlAtPos(ScreenToClient(P), false);
      Cursor = Control ? Control->GetCursor() : GetCursor();
      if (Cursor == crDefault) Cursor = GetCursor();
    }
    if (Cursor != crDefault && Screen) {
      ::SetCursor(Screen->GetCursors(Cursor));
      Message.Result = 1;
      return;
    }
  }
  DefaultHandler(Message);
}

// Commands naming a control's window in lParam are reflected to it; menu and accelerator commands,
// which carry no lParam, go to the default handler.
void TWinControl::WMCommand(TMessage& Message) {
  if (!Message.LParam || !DoControlMsg(reinterpret_cast<HWND>(Message.LParam), Message)) DefaultHandler(Message);
}

void TWinControl::WMNotify(TMessage& Message) {
  auto* Header = reinterpret_cast<const HWND*>(Message.LParam);  // NMHDR starts with hwndFrom
  if (!Header || !DoControlMsg(*Header, Message)) DefaultHandler(Message);
}

void TWinControl::WMCtlColor(TMessage& Message) {
  if (!Message.LParam || !DoControlMsg(reinterpret_cast<HWND>(Message.LParam), Message)) DefaultHandler(Message);
}

void TWinControl::WMDrawItem(TMessage& Message) {
  // The item structures start with CtlType and CtlID; the control is found by its id (our
  // windows use their handle as id).
  auto* Data = reinterpret_cast<const UINT*>(Message.LParam);
  HWND Control = nullptr;
  if (Data) Control = GetDlgItem(FHandle, static_cast<int>(Data[1]));
  // Falls back to the id in wParam.
  if (!Control && Message.WParam) Control = GetDlgItem(FHandle, static_cast<int>(Message.WParam));
  if (!Control || !DoControlMsg(Control, Message)) DefaultHandler(Message);
}

void TWinControl::WMDestroy(TMessage& Message) { DefaultHandler(Message); }

// The window is gone after this: the handle, showing and tracking state are reset, so GetHandle
// would make a new window.
void TWinControl::WMNCDestroy(TMessage& Message) {
  DefaultHandler(Message);
  FHandle = nullptr;
  FShowing = false;
  FTrackingMouse = false;
}

// Result 1 keeps the key here. In order: shortcuts of popup menus on this control and its parents,
// the form's shortcuts, CM_CHILDKEY up the chain, and for Tab, arrows, Return and Escape the
// form's dialog handling unless the control wants that key. Result 0 lets it go on as a normal key
// message.
void TWinControl::CNKeyDown(TMessage& Message) {
  Message.Result = 1;
  TWMKey Key(Message);
  // Shortcuts of popup menus up the parent chain and of the form.
  for (TControl* C = this; C; C = C->GetParent())
    if (C->GetPopupMenu() && C->GetPopupMenu()->IsShortCut(Key)) return;
  TCustomForm* Form = GetParentForm(this);
  if (Form && Form->IsShortCut(Key)) return;
  if (Perform(CM_CHILDKEY, Message.WParam, reinterpret_cast<LPARAM>(this)) != 0) return;
  LRESULT Mask = 0;
  switch (Message.WParam) {
    case VK_TAB: Mask = DLGC_WANTTAB; break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: Mask = DLGC_WANTARROWS; break;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL: Mask = DLGC_WANTALLKEYS; break;
  }
  if (Mask && Perform(CM_WANTSPECIALKEY, Message.WParam, 0) == 0 && (Perform(WM_GETDLGCODE, 0, 0) & Mask) == 0 &&
      Form && Form->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam) != 0)
    return;
  Message.Result = 0;
}

void TWinControl::CNKeyUp(TMessage& Message) { Message.Result = 0; }

// A control that does not want characters gives the form a chance to take them as dialog
// characters.
void TWinControl::CNChar(TMessage& Message) {
  Message.Result = 1;
  TCustomForm* Form = GetParentForm(this);
  if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0 && Form &&
      Form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0)
    return;
  Message.Result = 0;
}

void TWinControl::CNSysKeyDown(TMessage& Message) {
  Message.Result = 1;
  TWMKey Key(Message);
  for (TControl* C = this; C; C = C->GetParent())
    if (C->GetPopupMenu() && C->GetPopupMenu()->IsShortCut(Key)) return;
  TCustomForm* Form = GetParentForm(this);
  if (Form && Form->IsShortCut(Key)) return;
  Message.Result = 0;
}

// Space is skipped; other system characters go to the form's dialog handling.
void TWinControl::CNSysChar(TMessage& Message) {
  Message.Result = 1;
  if (Message.WParam != ' ') {
    TCustomForm* Form = GetParentForm(this);
    if (Form && Form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) return;
  }
  Message.Result = 0;
}

// Passes up until some parent answers nonzero, and that answer comes back down.
void TWinControl::CMChildKey(TMessage& Message) {
  if (FParent) Message.Result = FParent->Perform(CM_CHILDKEY, Message.WParam, Message.LParam);
}

// Applies the new cursor at once while the pointer is over this control and no window holds the
// mouse.
void TWinControl::CMCursorChanged(TMessage&) {
  if (!FHandle || GetCapture()) return;
  POINT P{};
  GetCursorPos(&P);
  if (FindDragTarget(P, false) == this)
    Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(FHandle), HTCLIENT);
}

void TWinControl::CMShowHintChanged(TMessage&) { NotifyControls(CM_PARENTSHOWHINTCHANGED); }

void TWinControl::CMSysColorChange(TMessage& Message) { Broadcast(Message); }

void TWinControl::WMSysColorChange(TMessage& Message) {
  Perform(CM_SYSCOLORCHANGE, 0, 0);
  DefaultHandler(Message);
}

void TWinControl::SetCtl3D(bool Value) {
  if (FCtl3D == Value) return;
  FCtl3D = Value;
  FParentCtl3D = false;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::SetParentCtl3D(bool Value) {
  if (FParentCtl3D == Value) return;
  FParentCtl3D = Value;
  if (FParent && !(GetComponentState() & csReading)) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

void TWinControl::CMCtl3DChanged(TMessage&) { NotifyControls(CM_PARENTCTL3DCHANGED); }

void TWinControl::CMParentCtl3DChanged(TMessage& Message) {
  if (!FParentCtl3D) return;
  if (Message.WParam != 0)
    SetCtl3D(Message.LParam != 0);
  else if (FParent)
    SetCtl3D(FParent->FCtl3D);
  FParentCtl3D = true;
}

void TWinControl::WMPrintClient(TMessage& Message) {
  auto DC = reinterpret_cast<HDC>(Message.WParam);
  if (!DC || ((Message.LParam & PRF_CHECKVISIBLE) && !FVisible)) {
    DefaultHandler(Message);
    return;
  }
  // The painters leave clip regions, origins and objects behind: the caller gets its DC back
  // as it gave it.
  int Saved = SaveDC(DC);
  try {
    TMessage Paint{WM_PAINT, Message.WParam, 0, 0};
    PaintHandler(Paint);
  } catch (...) {
    RestoreDC(DC, Saved);
    throw;
  }
  RestoreDC(DC, Saved);
}

// Width 2 with both cuts gives 4, with one cut 2, with none 0.
int TWinControl::BevelEdgeSize() const {
  return (FBevelInner != bvNone ? FBevelWidth : 0) + (FBevelOuter != bvNone ? FBevelWidth : 0);
}

// SWP_FRAMECHANGED makes the window recalculate its non-client area through WM_NCCALCSIZE, where
// the bevel takes its room.
void TWinControl::BevelChanged() {
  if (FHandle)
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TWinControl::SetBevelKind(TBevelKind Value) {
  if (FBevelKind == Value) return;
  FBevelKind = Value;
  BevelChanged();
}

void TWinControl::SetBevelEdges(TBevelEdges Value) {
  // Bits outside the four edges are dropped before comparing.
  if (FBevelEdges == (Value & beAllEdges)) return;
  FBevelEdges = Value & beAllEdges;
  BevelChanged();
}

void TWinControl::SetBevelInner(TBevelCut Value) {
  if (FBevelInner == Value) return;
  FBevelInner = Value;
  BevelChanged();
}

void TWinControl::SetBevelOuter(TBevelCut Value) {
  if (FBevelOuter == Value) return;
  FBevelOuter = Value;
  BevelChanged();
}

void TWinControl::SetBevelWidth(int Value) {
  // Widths below 1 are ignored.
  if (Value < 1 || FBevelWidth == Value) return;
  FBevelWidth = Value;
  BevelChanged();
}

// After the default limits, the constraints, as ConstrainedResize leaves them, override the
// tracking sizes; 0 keeps the window system's value.
void TWinControl::WMGetMinMaxInfo(TMessage& Message) {
  DefaultHandler(Message);
  auto* Info = reinterpret_cast<MINMAXINFO*>(Message.LParam);
  if (!Info) return;
  int MinW = 0, MinH = 0, MaxW = 0, MaxH = 0;
  if (const TSizeConstraints* C = FConstraints.get()) {
    MinW = C->GetMinWidth();
    MinH = C->GetMinHeight();
    MaxW = C->GetMaxWidth();
    MaxH = C->GetMaxHeight();
  }
  ConstrainedResize(MinW, MinH, MaxW, MaxH);
  if (MinW > 0) Info->ptMinTrackSize.x = MinW;
  if (MinH > 0) Info->ptMinTrackSize.y = MinH;
  if (MaxW > 0) Info->ptMaxTrackSize.x = MaxW;
  if (MaxH > 0) Info->ptMaxTrackSize.y = MaxH;
  Message.Result = 0;
}

// Shows or hides the window according to FShowing, without moving, resizing, reordering or
// activating it.
void TWinControl::CMShowingChanged(TMessage&) {
  SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMEnter(TMessage&) { DoEnter(); }

void TWinControl::CMExit(TMessage&) { DoExit(); }

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::CMDialogKey(TMessage& Message) { Broadcast(Message); }

void TWinControl::CMDialogChar(TMessage& Message) { Broadcast(Message); }

void TWinControl::CMFocusChanged(TMessage& Message) { Broadcast(Message); }

// A control being disabled hands the focus away before its window is disabled.
void TWinControl::CMEnabledChanged(TMessage& Message) {
  if (!FEnabled && FParent) RemoveFocus(false);
  if (FHandle) EnableWindow(FHandle, FEnabled ? TRUE : FALSE);
  TControl::CMEnabledChanged(Message);
}

void TWinControl::CMVisibleChanged(TMessage&) {
  if (!FVisible && FParent) RemoveFocus(false);
  UpdateControlState();
}

void TWinControl::FontChanged(TObject* Sender) { TControl::FontChanged(Sender); }

// The window gets the new font without a redraw (lParam 0), and the children that follow the
// parent's font take it.
void TWinControl::CMFontChanged(TMessage& Message) {
  TControl::CMFontChanged(Message);
  if (FHandle) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()->GetHandle()), 0);
  TMessage Notify{CM_PARENTFONTCHANGED, 0, 0, 0};
  Broadcast(Notify);
}

void TWinControl::CMColorChanged(TMessage& Message) {
  TControl::CMColorChanged(Message);
  FBrush.SetColor(GetColor());
  TMessage Notify{CM_PARENTCOLORCHANGED, 0, 0, 0};
  Broadcast(Notify);
}

// A visible control that is not reading its state gets its window, and its windowed children are
// updated in turn over a copy; hiding does not destroy windows. A change of FShowing is announced
// through CM_SHOWINGCHANGED and undone if that throws.
void TWinControl::UpdateShowing() {
  bool ShowControl = FVisible && !(FControlState & csReadingState);
  if (ShowControl) {
    if (!FHandle) CreateHandle();
    for (TWinControl* C : std::vector<TWinControl*>(FWinControls)) C->UpdateShowing();
  }
  if (FHandle && FShowing != ShowControl) {
    FShowing = ShowControl;
    try {
      Perform(CM_SHOWINGCHANGED, 0, 0);
    } catch (...) {
      FShowing = !ShowControl;
      throw;
    }
  }
}

// Only when every parent up the chain is showing, and the top is a form or a control hosted in a
// foreign window, does the control update its showing state; otherwise it waits until the top
// shows.
void TWinControl::UpdateControlState() {
  TWinControl* Control = this;
  while (Control->FParent) {
    Control = Control->FParent;
    if (!Control->IsShowing()) return;
  }
  if (dynamic_cast<TCustomForm*>(Control) || Control->FParentWindow) UpdateShowing();
}

// ---------------------------------------------------------------------------------------------
// TControlCanvas, TGraphicControl, TCustomControl

TControlCanvas::~TControlCanvas() { FreeHandle(); }

// Releases any DC taken for the previous control first.
void TControlCanvas::SetControl(TControl* Value) {
  if (FControl == Value) return;
  FreeHandle();
  FControl = Value;
}

// Takes a DC from the control (its parent window's, for a graphic control) and enters the canvas
// in CanvasList, so FreeDeviceContexts can release it.
void TControlCanvas::CreateHandle() {
  if (!FControl || FDeviceContext) return;
  FDeviceContext = FControl->GetDeviceContext(FWindowHandle);
  CanvasList.push_back(this);
  SetHandle(FDeviceContext);
}

void TControlCanvas::FreeHandle() {
  if (!FDeviceContext) return;
  SetHandle(nullptr);
  ReleaseDC(FWindowHandle, FDeviceContext);
  FDeviceContext = nullptr;
  CanvasList.erase(std::remove(CanvasList.begin(), CanvasList.end(), this), CanvasList.end());
}

// Draws on a DC someone else owns: any DC of the canvas's own is released first, the canvas is
// locked and given DC for the callback, and DC is detached afterwards without being released.
void TControlCanvas::PaintOn(HDC DC, const std::function<void()>& Paint) {
  FreeHandle();
  Lock();
  SetHandle(DC);
  try {
    Paint();
  } catch (...) {
    SetHandle(nullptr);
    Unlock();
    throw;
  }
  SetHandle(nullptr);
  Unlock();
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

// Releases the canvas's DC and clears its control pointer while the control can still answer.
TGraphicControl::~TGraphicControl() {
  if (FCanvas) FCanvas->SetControl(nullptr);
}

namespace {

// The canvas of a painted control, made on first use.
TControlCanvas* CanvasOnDemand(std::unique_ptr<TControlCanvas>& Canvas, const TControl* Control) {
  if (!Canvas) {
    Canvas = std::make_unique<TControlCanvas>();
    Canvas->SetControl(const_cast<TControl*>(Control));
  }
  return Canvas.get();
}

}  // namespace

TCanvas* TGraphicControl::GetCanvas() const { return CanvasOnDemand(FCanvas, this); }

void TGraphicControl::WndProc(TMessage& Message) { TControl::WndProc(Message); }

// WM_PAINT is handled here; everything else goes to TControl.
void TGraphicControl::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_PAINT) {
    WMPaint(Message);
    return;
  }
  TControl::Dispatch(Message);
}

void TGraphicControl::WMPaint(TMessage& Message) {
  // Paints only into a DC handed over (by the parent's PaintControls), and never while the control
  // is being destroyed.
  if (!Message.WParam || (GetComponentState() & csDestroying)) return;
  CanvasOnDemand(FCanvas, this)->PaintOn(reinterpret_cast<HDC>(Message.WParam), [this] { Paint(); });
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

TCustomControl::~TCustomControl() {
  if (FCanvas) FCanvas->SetControl(nullptr);
}

TCanvas* TCustomControl::GetCanvas() const { return CanvasOnDemand(FCanvas, this); }

void TCustomControl::PaintWindow(HDC DC) {
  CanvasOnDemand(FCanvas, this)->PaintOn(DC, [this] { Paint(); });
}

// csCustomPaint makes TWinControl::WMPaint use PaintHandler even without children, so that Paint
// runs.
void TCustomControl::WMPaint(TMessage& Message) {
  FControlState |= csCustomPaint;
  try {
    TWinControl::WMPaint(Message);
  } catch (...) {
    FControlState &= ~csCustomPaint;
    throw;
  }
  FControlState &= ~csCustomPaint;
}

// ---------------------------------------------------------------------------------------------
// Utility windows

namespace {

// The windows made by AllocateHWnd with their message methods, each held by a shared pointer so a
// running method outlives its own removal.
std::vector<std::pair<HWND, std::shared_ptr<TWndMethod>>>& UtilWindows() {
  static std::vector<std::pair<HWND, std::shared_ptr<TWndMethod>>> List;
  return List;
}

LRESULT UtilWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  std::shared_ptr<TWndMethod> Method;
  for (auto& [H, M] : UtilWindows())
    if (H == Wnd) Method = M;  // a copy: the method may deallocate its own window
  // A window without a method gets the default procedure.
  if (!Method || !*Method) return DefWindowProcA(Wnd, Msg, WParam, LParam);
  TMessage Message{Msg, WParam, LParam, 0};
  try {
    (*Method)(Message);
  } catch (...) {
    // Exceptions stop here; no control is involved.
    VclHandleException(nullptr);
  }
  return Message.Result;
}

}  // namespace

// The default class name for utility windows.
HWND AllocateHWnd(TWndMethod Method) { return AllocateHWnd(std::move(Method), "TPUtilWindow"); }

// Registers the class once, with UtilWindowProc. The window is an invisible popup tool window that
// only receives messages; a failed creation returns null and records nothing.
HWND AllocateHWnd(TWndMethod Method, const char* ClassName) {
  WNDCLASSA Existing{};
  if (!GetClassInfoA(nullptr, ClassName, &Existing)) {
    WNDCLASSA Class{};
    Class.lpfnWndProc = UtilWindowProc;
    Class.lpszClassName = ClassName;
    RegisterClassA(&Class);
  }
  HWND Wnd = CreateWindowExA(WS_EX_TOOLWINDOW, ClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (Wnd) UtilWindows().emplace_back(Wnd, std::make_shared<TWndMethod>(std::move(Method)));
  return Wnd;
}

// The method is removed first, so messages sent during DestroyWindow find none and take the
// default procedure.
void DeallocateHWnd(HWND Wnd) {
  auto& List = UtilWindows();
  List.erase(std::remove_if(List.begin(), List.end(), [&](auto& E) { return E.first == Wnd; }), List.end());
  if (Wnd) DestroyWindow(Wnd);
}
