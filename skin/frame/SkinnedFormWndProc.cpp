// TskSkinnedForm: the form's window procedure while the component lives (frame messages, the
// move and size loop, activation, the skin broadcasts and the query messages) and the walk that
// makes every skinned control of a form re-read its skin.
#include <algorithm>

#include "skin/controls/GraphicSkinControl.h"
#include "skin/controls/SkinBevel.h"
#include "skin/controls/SkinControl.h"
#include "skin/controls/SkinStdLabels.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/input/SkinComboBox.h"
#include "skin/input/SkinCustomEdit.h"
#include "skin/input/SkinEdit.h"
#include "skin/input/SkinHint.h"
#include "skin/input/SkinListView.h"
#include "skin/input/SkinMemo.h"
#include "skin/input/SkinPageControl.h"
#include "skin/input/SkinTreeView.h"
#include "skin/frame/SkinLayerBorder.h"
#include "skin/frame/SkinnedForm.h"

namespace {

// Each half is read as a signed 16-bit value, so points on monitors left of or above the primary
// one come out negative. For example, a low word of 0xFFF6 gives x = -10.
TPoint LParamPoint(LPARAM LParam)
{
  return TPoint{static_cast<short>(LOWORD(static_cast<std::uintptr_t>(LParam))),
                static_cast<short>(HIWORD(static_cast<std::uintptr_t>(LParam)))};
}

// Calls the skin re-read of Component when its skin is Changed (or Changed is null); answers
// whether Component was one of the skinned kinds.
template <typename T>
bool ReSkin(TComponent* Component, TskSkinData* Changed)
{
  auto* control = dynamic_cast<T*>(Component);
  if (!control)
    return false;
  if (!Changed || control->GetSkinDataComponent() == Changed)
    control->ChangeSkinData();
  return true;
}

void ReSkinOne(TComponent* C, TskSkinData* Changed)
{
  // The short-circuit || gives each component at most one re-read, by the first kind in this order
  // that it matches.
  ReSkin<TskGraphicSkinControl>(C, Changed) || ReSkin<TskSkinControl>(C, Changed) ||
      ReSkin<TskSkinPageControl>(C, Changed) || ReSkin<TskSkinCustomEdit>(C, Changed) ||
      ReSkin<TskSkinMemo>(C, Changed) || ReSkin<TskSkinLinkLabel>(C, Changed) ||
      ReSkin<TskSkinStdLabel>(C, Changed) || ReSkin<TskSkinTextLabel>(C, Changed) ||
      ReSkin<TskSkinCustomTreeView>(C, Changed) || ReSkin<TskSkinCustomListView>(C, Changed) ||
      ReSkin<TskSkinBevel>(C, Changed);
}

// Only the two base kinds get their skin index reset, and TskSkinControl is tested first.
void ResetOne(TComponent* C, TskSkinData* Changed)
{
  if (auto* control = dynamic_cast<TskSkinControl*>(C)) {
    if (!Changed || control->GetSkinDataComponent() == Changed)
      control->ResetSkinIndex();
  } else if (auto* graphic = dynamic_cast<TskGraphicSkinControl*>(C)) {
    if (!Changed || graphic->GetSkinDataComponent() == Changed)
      graphic->ResetSkinIndex();
  }
}

// Visits Root, then its controls in order (windowed ones with theirs).
template <typename F>
void WalkControls(TComponent* Root, const F& Visit)
{
  // Depth-first, root first. Windowed children are walked with their own children, and other
  // controls are visited alone.
  Visit(Root);
  auto* parent = dynamic_cast<TWinControl*>(Root);
  if (!parent)
    return;
  for (int i = 0; i < parent->GetControlCount(); ++i) {
    TControl* child = parent->GetControl(i);
    if (dynamic_cast<TWinControl*>(child))
      WalkControls(child, Visit);
    else
      Visit(child);
  }
}

} // namespace

void TskSkinnedForm::UpdateSkinOfControls(TskSkinData* ChangedSkin, TComponent* Root)
{
  // Each control whose skin is ChangedSkin re-reads it. A null ChangedSkin re-reads every control.
  WalkControls(Root, [ChangedSkin](TComponent* C) { ReSkinOne(C, ChangedSkin); });
}

void TskSkinnedForm::ResetSkinOfControls(TskSkinData* ChangedSkin, TComponent* Root)
{
  // Used while a skin is changing, before the new one is applied.
  WalkControls(Root, [ChangedSkin](TComponent* C) { ResetOne(C, ChangedSkin); });
}

// Menu-closing messages are handled first, then BeforeSaved. The saved window procedure runs only
// for messages BeforeSaved did not consume. AfterSaved runs for every message, consumed or not.
void TskSkinnedForm::NewWndProc(TMessage& Message)
{
  // A message that closes menus (a click, focus loss, deactivation, a move): the hint goes; an
  // open skinned menu closes; keyboard menu mode without an open menu ends, so the keys reach
  // the control again. An MDI form passes the message to its active child's frame.
  auto CheckMenuCloseMessage = [](auto& Self, TskSkinnedForm* Frame, TMessage& Msg) -> void {
    if (Frame->ShowObjectHint && Frame->FSkinHint)
      Frame->FSkinHint->HideHint();
    if (!Frame->MainMenuMode || Frame->FMenuOpenFlag) {
      if (TskSkinMenu* Engine = Frame->GetSkinMenu(); Engine && Engine->Visible) {
        Engine->CloseMenu();
      } else if (Frame->MenuMode()) {
        Frame->SkinMenuClose();
      } else if (Frame->IsMDIForm() && Frame->FOwnerForm->GetVisible()) {
        if (TForm* Child = Frame->FOwnerForm->GetActiveMDIChild())
          if (TskSkinnedForm* ChildFrame = GetSkinnedForm(Child); ChildFrame && ChildFrame != Frame)
            Self(Self, ChildFrame, Msg);
      }
    } else {
      Frame->EndMainMenu();
    }
  };
  if (IsMenuCloseMessage(Message.Msg)) {
    CheckMenuCloseMessage(CheckMenuCloseMessage, this, Message);
    // MDI forms also close their skinned edits' drop-downs for every menu-closing message.
    CancelModeOfMDIEdits();
  }
  const bool consumed = BeforeSaved(Message);
  if (!consumed && FOldWindowProc)
    FOldWindowProc(Message);
  AfterSaved(Message);
}

void TskSkinnedForm::CancelModeOfMDIEdits()
{
  // The drop-downs and menus of a visible MDI form's skinned edits and combo boxes close as well.
  if (!IsMDIForm() || !FOwnerForm->GetVisible() || (FOwnerForm->GetComponentState() & (csLoading | csDesigning)))
    return;
  for (int i = 0; i < FOwnerForm->GetComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(FOwnerForm->GetComponent(i));
    if (control && control->GetVisible() && control->GetEnabled() &&
        (dynamic_cast<TskCustomEdit*>(control) || dynamic_cast<TskSkinCustomComboBox*>(control)))
      control->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(FOwnerForm));
  }
}

// The first table: answers whether the message is consumed.
bool TskSkinnedForm::BeforeSaved(TMessage& Message)
{
  // Both flags are read once, before any case can change them.
  const bool skinnable = FFormSkinnable;
  const bool frameSkin = FSkinLoaded && IsNCSkinned();
  switch (Message.Msg) {
  // The layered border windows follow every move.
  case WM_MOVE:
    if (FLayerBorder->Shown)
      FLayerBorder->MoveBorder(FOwnerForm->GetLeft(), FOwnerForm->GetTop());
    return false;
  // Timers stop and the border hides before the handle goes. The message is still passed on.
  case WM_DESTROY:
    FLayerBorder->HideBorder();
    FMouseTimer->SetEnabled(false);
    FMorphTimer->SetEnabled(false);
    FAnimateTimer->SetEnabled(false);
    if (IsMDIChild())
      MDIChildDestroyed();
    return false;
  // The saved procedure runs inside this case, so the form already reports its new size. The case
  // returns true, so NewWndProc doesn't pass the message a second time.
  case WM_SIZE: {
    ClearMagnetSnaps();
    if (FOldWindowProc)
      FOldWindowProc(Message);
    // FrameWidth and FrameHeight hold the whole window size for a frame-skinned form, but the
    // client size for one drawn in its client area.
    FrameWidth = FOwnerForm->GetWidth();
    FrameHeight = FOwnerForm->GetHeight();
    if (!FSupportNCArea) {
      FrameWidth = FOwnerForm->GetClientWidth();
      FrameHeight = FOwnerForm->GetClientHeight();
    }
    if (FSupportNCArea && !frameSkin) {
      SendNCPaint();
      SetFrameRegion(true);
    } else if (FSupportNCArea) {
      // A skinned frame is laid out only at or above the effective minimum size.
      if (skinnable && FrameWidth >= GetEffectiveMinWidth() && FrameHeight >= GetEffectiveMinHeight())
        UpdateFrame(true);
    } else if (FSkinLoaded && !FRollUpState) {
      TskSkinData* skin = GetSkinData();
      // A non-stretchable skin is laid out only when the form is exactly the size of the skin's
      // picture.
      if (IsStretchableSkin())
        UpdateFrame(true);
      else if (FrameWidth == skin->picture->GetWidth() && FrameHeight == skin->picture->GetHeight())
        UpdateFrame(false);
    }
    // Translucent frame-skinned forms repaint frame and client after each resize.
    if (FAlphaBlend && FAlphaBlendValue < 255 && FSupportNCArea) {
      SendNCPaint();
      FOwnerForm->Invalidate();
    }
    if (FSupportNCArea && !FLogoBitMap->Empty() && !IsMDIForm())
      FOwnerForm->Invalidate();
    SyncLayerBorder();
    return true;
  }
  case WM_ACTIVATE:
    if (!skinnable)
      return false;
    // Any change of activation ends a drag begun on a client-drawn frame.
    DragStop();
    if (FOldWindowProc)
      FOldWindowProc(Message);
    // A maximised MDI child shows its caption through the main form, so it gets
    // UpdateCaptionActivity(false), as in WM_NCACTIVATE.
    if (IsMDIChild() && FSkinWindowState == wsMaximized) {
      UpdateCaptionActivity(false);
    } else {
      if (FSupportNCArea) {
        FActiveObject = -1;
        ResetObjectStates();
        SendNCPaint();
      }
      UpdateCaptionActivity(true);
    }
    if (IsMDIForm())
      RefreshMenuBar();
    return true;
  case WM_SETTEXT:
    if (!skinnable)
      return false;
    // The saved procedure runs first, so GetText already returns the new text when it is copied
    // into the default captions.
    if (FOldWindowProc)
      FOldWindowProc(Message);
    if (!BorderNone() && !(IsMDIChild() && FSkinWindowState == wsMaximized)) {
      for (TskActiveSkinObject* obj : FObjectList)
        if (auto* caption = dynamic_cast<TskSkinCaptionObject*>(obj); caption && caption->DefaultCaption)
          caption->Text = FOwnerForm->GetText();
      if (!FSupportNCArea && FSkinLoaded)
        FOwnerForm->Invalidate();
      else
        SendNCPaint();
    }
    if (IsMDIChild()) {
      UpdateWindowMenuItem();
      RepaintTab();
    }
    return true;
  // Always consumed with Result 1, so the default erase never runs. An MDI form paints its
  // background only while a snapshot is in progress. Otherwise the painter is chosen by how the
  // form is drawn and whether the skin has a background picture.
  case WM_ERASEBKGND: {
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    if (dc && (!IsMDIForm() || FSnapshotInProgress)) {
      TskSkinData* skin = GetSkinData();
      if (!FSupportNCArea)
        PaintClientDrawn(dc);
      else if (!FSkinLoaded || !IsNCSkinned())
        PaintPlainBackground(dc);
      else if (skin->bgpictureindex == -1)
        PaintClientPicture(dc);
      else
        PaintBackground(dc);
    }
    Message.Result = 1;
    return true;
  }
  case WM_SHOWWINDOW:
    // WParam 0 means the form is being hidden.
    if (Message.WParam == 0) {
      for (TskActiveSkinObject* obj : FObjectList)
        obj->HideLayer();
      // Hidden layered, so that the next show starts from the fade rather than a flash.
      if (skinnable && FLayerBorder->Shown && IsWindowsVistaOrLater() && FSupportNCArea) {
        HWND wnd = FOwnerForm->GetHandle();
        if (!(GetWindowLong(wnd, GWL_EXSTYLE) & WS_EX_LAYERED))
          SetWindowLong(wnd, GWL_EXSTYLE, GetWindowLong(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
      }
      if (skinnable && IsMDIChild())
        MDIChildShowing(false);
      return false;
    }
    // On show: the form is placed first, then the fade starts, then the frame is recalculated for
    // its final size.
    PositionOnFirstShow();
    StartFade();
    if (skinnable && !IsMDIForm() && FSupportNCArea)
      FrameRecalc();
    if (IsMDIForm())
      HookMDIClient();
    if (skinnable && IsMDIChild())
      MDIChildShowing(true);
    // The frame shows the main menu itself (its main-menu objects or the menu bar): the form
    // keeps no menu of its own.
    if (skinnable && FOwnerForm->GetMenu())
      FOwnerForm->SetMenu(nullptr);
    return false;
  case WM_MOUSEACTIVATE:
    if (IsMDIChild())
      MDIChildMouseActivate();
    return false;
  // Hit codes other than client and the sizing edges (HTLEFT to HTBOTTOMRIGHT) are turned into
  // HTCLIENT. The form's own cursor then shows over the caption and buttons, while the edges keep
  // their sizing cursors. The message is passed on with the changed LParam.
  case WM_SETCURSOR:
    if (FSupportNCArea && UseFormCursorInNCArea && skinnable) {
      const LRESULT hit = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(Message.LParam)));
      if (hit != HTCLIENT && (hit < HTLEFT || hit > HTBOTTOMRIGHT))
        Message.LParam = MAKELPARAM(HTCLIENT, HIWORD(static_cast<std::uintptr_t>(Message.LParam)));
    }
    return false;
  case WM_GETMINMAXINFO:
    if (skinnable) {
      auto* info = reinterpret_cast<MINMAXINFO*>(Message.LParam);
      if (info) {
        // The skin's effective limits replace the window system's minimum and maximum tracking
        // sizes. The message is still passed on.
        info->ptMinTrackSize = TPoint{GetEffectiveMinWidth(), GetEffectiveMinHeight()};
        info->ptMaxTrackSize = TPoint{GetEffectiveMaxWidth(), GetEffectiveMaxHeight()};
      }
    }
    return false;
  case WM_DISPLAYCHANGE:
    // After a display change, a form larger than the new maximum has its frame recalculated.
    if (FSupportNCArea && !BorderNone() &&
        (FOwnerForm->GetWidth() > GetEffectiveMaxWidth() || FOwnerForm->GetHeight() > GetEffectiveMaxHeight()))
      FrameRecalc();
    return false;
  case WM_NCCALCSIZE: {
    if (!skinnable)
      return false;
    // A nonzero WParam means LParam points to NCCALCSIZE_PARAMS, whose first rectangle is the one
    // to shrink. Otherwise LParam points to a plain RECT.
    RECT* r = Message.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                             : reinterpret_cast<RECT*>(Message.LParam);
    if (r)
      CalcClientRect(*r);
    Message.Result = 0;
    return true;
  }
  case WM_NCHITTEST: {
    const TPoint screen = LParamPoint(Message.LParam);
    // A form drawn in its client area answers hit tests itself. The first hit test after the mouse
    // enters starts hover tracking.
    if (!FSupportNCArea) {
      if (!FSkinLoaded) {
        Message.Result = HTCLIENT;
        return false;
      }
      TPoint p = screen;
      ScreenToClient(FOwnerForm->GetHandle(), &p);
      if (!FMouseEntered) {
        FMouseEntered = true;
        TestActive(p.x, p.y, true);
        FMouseTimer->SetEnabled(true);
      }
      Message.Result = HitTestClientDrawn(p);
      return true;
    }
    // A form without a border has no frame: every point is the client's.
    if (!skinnable || BorderNone())
      return false;
    const TPoint p = ScreenToFramePoint(screen);
    // Hit tests use the current window size, not a size left over from live sizing.
    FrameWidth = FOwnerForm->GetWidth();
    FrameHeight = FOwnerForm->GetHeight();
    Message.Result = frameSkin ? HitTestSkinned(p) : HitTestDefault(p);
    // The hover timer starts when the mouse first rests on a frame object.
    if (!FMouseTimer->GetEnabled() && Message.Result == HTOBJECT) {
      TestActive(p.x, p.y, true);
      FMouseTimer->SetEnabled(true);
    }
    return true;
  }
  // Consumed even when nothing is painted, so the system frame is never drawn over the skin.
  case WM_NCPAINT:
    if (!skinnable)
      return false;
    if (!BorderNone() && !(IsMDIChild() && FSkinWindowState == wsMaximized) && FSupportNCArea) {
      if (frameSkin)
        PaintSkinnedNC(nullptr, false);
      else
        PaintDefaultNC(nullptr, false);
    }
    return true;
  case WM_NCACTIVATE:
    if (!skinnable)
      return false;
    // Any open skinned menu closes, and object layers hide, on each activation change.
    if (GetSkinMenu() && GetSkinMenu()->Visible)
      GetSkinMenu()->CloseMenu();
    for (TskActiveSkinObject* obj : FObjectList)
      obj->HideLayer();
    FFormActive = Message.WParam != 0;
    if (!FFormActive)
      FActiveObject = -1;
    // While hidden, the form loses its border unless its Tag is -10000. BringMainFormToFront tests
    // that same value and then sets Tag to 0.
    if (FOwnerForm->GetVisible() && CanShowLayeredBorder())
      FLayerBorder->SetActive(FFormActive, true);
    else if (!FOwnerForm->GetVisible() && FOwnerForm->GetTag() != -10000)
      FLayerBorder->HideBorder();
    if (IsMDIChild() && FOldWindowProc) {
      FOldWindowProc(Message);
      FOwnerForm->Invalidate();
    }
    // Result 1 lets the activation change go ahead.
    Message.Result = 1;
    if (BorderNone() || (IsMDIChild() && FSkinWindowState == wsMaximized)) {
      UpdateCaptionActivity(false);
      if (IsMDIChild() && Application->GetMainForm() && Application->GetMainForm()->HandleAllocated())
        SendMessageA(Application->GetMainForm()->GetHandle(), WM_NCPAINT, 1, 0);
    } else {
      SendNCPaint();
      UpdateCaptionActivity(true);
    }
    // An inactive visible form shows the client inactive panel when ClientInActiveEffect is set.
    // Becoming active hides it.
    if (!FFormActive && ClientInActiveEffect && FOwnerForm->GetVisible())
      ShowClientInActivePanel();
    else if (FFormActive)
      HideClientInActivePanel();
    if (IsMDIChild())
      MDIChildNCActivate();
    return true;
  case WM_SYNCPAINT:
    if (skinnable && FRollUpState && FSupportNCArea) {
      SendNCPaint();
      Message.Result = 0;
      return true;
    }
    return false;
  case WM_SYSCOMMAND:
    // The low four bits of a system command are masked off before comparing. OnRestore fires here
    // without consuming the command.
    if ((Message.WParam & 0xFFF0) == SC_RESTORE && OnRestore)
      OnRestore(this);
    // Only a keyboard menu command that KeyMenu handles is consumed.
    if ((Message.WParam & 0xFFF0) == SC_KEYMENU && KeyMenu(Message.LParam)) {
      Message.Result = 0;
      return true;
    }
    return false;
  case WM_TIMER:
    // Timer id 1 drives the fade. Other timers pass on.
    if (Message.WParam == 1) {
      FadeTimer();
      return true;
    }
    return false;
  case WM_SIZING:
    // Live sizing: the size is taken here, the frame is laid out and painted once the window has
    // its new size (WM_SIZE), so that no frame is ever painted for a size the window lacks.
    ClearMagnetSnaps();
    // This only applies during a move/size loop with full-window dragging on.
    if (!FInMoveSize || !FFullDrag)
      return false;
    FLiveSizing = true;
    if (FOldWindowProc)
      FOldWindowProc(Message);
    if (auto* r = reinterpret_cast<RECT*>(Message.LParam)) {
      FrameWidth = r->right - r->left;
      FrameHeight = r->bottom - r->top;
    }
    return true;
  case WM_MOVING:
    // A maximised top-level form is held at its current bounds, so it cannot be dragged.
    if (skinnable && FSkinWindowState == wsMaximized && !IsMDIChild()) {
      if (auto* r = reinterpret_cast<RECT*>(Message.LParam))
        *r = FOwnerForm->GetBoundsRect();
    } else if (Magnetic) {
      if (auto* r = reinterpret_cast<RECT*>(Message.LParam)) {
        int left = r->left, top = r->top;
        MagnetPosition(left, top, FOwnerForm->GetHeight(), FOwnerForm->GetWidth());
        *r = TRect{left, top, left + FOwnerForm->GetWidth(), top + FOwnerForm->GetHeight()};
      }
    }
    return false;
  case WM_ENTERSIZEMOVE:
    // Every form records the magnet anchor. Frame-skinned forms also drop hover state and read
    // whether windows are dragged in full.
    SetMagnetAnchor();
    if (FSupportNCArea && skinnable) {
      ResetObjectStates();
      FMouseTimer->SetEnabled(false);
      FActiveObject = FCaptureObject = -1;
      FInMoveSize = true;
      BOOL full = TRUE;
      // full stays TRUE if the query fails.
      SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
      FFullDrag = full != FALSE;
    }
    return false;
  // After the loop, the frame is laid out once at the final size and hover state is cleared.
  case WM_EXITSIZEMOVE:
    if (FSupportNCArea && skinnable) {
      FMouseTimer->SetEnabled(false);
      FActiveObject = FOldActiveObject = FCaptureObject = -1;
      FInMoveSize = false;
      FLiveSizing = false;
      FrameWidth = FOwnerForm->GetWidth();
      FrameHeight = FOwnerForm->GetHeight();
      if (frameSkin)
        UpdateFrame(true);
      else
        SendNCPaint();
    }
    return false;
  case SkinChangingMessage:
    // Only the form's own skin counts. Skin objects are freed and the controls' skin indexes reset
    // before the new skin arrives.
    if (reinterpret_cast<TskSkinData*>(Message.WParam) == GetSkinData()) {
      FSkinChanging = true;
      FSkinLoaded = false;
      FMouseTimer->SetEnabled(false);
      FMorphTimer->SetEnabled(false);
      FAnimateTimer->SetEnabled(false);
      FreeSkinObjects();
      ResetSkinOfControls(GetSkinData(), FOwnerForm);
    }
    return false;
  case SkinChangedMessage:
    FSkinChanging = false;
    // The form reapplies only its own skin. Its controls are still walked for whatever skin
    // changed, and each one re-reads only if it uses that skin.
    if (reinterpret_cast<TskSkinData*>(Message.WParam) == GetSkinData())
      ApplySkin();
    UpdateSkinOfControls(reinterpret_cast<TskSkinData*>(Message.WParam), FOwnerForm);
    return false;
  case SkinnableFormChangedMessage:
    // MDI children don't take over the skin's skinnable-form setting.
    if (reinterpret_cast<TskSkinData*>(Message.WParam) == GetSkinData() && GetSkinData() && !IsMDIChild())
      SetSkinnableForm(GetSkinData()->GetSkinnableForm());
    return false;
  case SkinStringsChangedMessage:
    UpdateObjectStates();
    return false;
  case SkinAfterChangeMessage:
  case MDIChildRefitMessage:
  case MDIChildMaximizedMessage:
  case MDIChildRestoredMessage: MDIPrivateMessage(Message); return false;
  case SkinFormQueryMessage:
    // The form answers whether it is skinnable with one of two fixed values.
    Message.Result = skinnable ? 12853 : 12852;
    return true;
  case LayerBorderUpdateBeginMessage:
    // Border updates are suspended until LayerBorderUpdateEndMessage.
    FLayerBorderSuspended = true;
    return false;
  case LayerBorderUpdateEndMessage:
    // The end of a suspension: a form that can show its border again gets it back, active and
    // drawn anew, once what waits in the queue (moves, sizes) has been handled.
    if (FLayerBorderSuspended) {
      FLayerBorderSuspended = false;
      if (FLayerBorder && (FOwnerForm->GetVisible() || FOwnerForm->GetTag() == -10000) && CanShowLayeredBorder()) {
        Application->ProcessMessages();
        FLayerBorder->SetActive(true, false);
        SyncLayerBorder();
      }
    }
    return false;
  case BringMainFormToFrontMessage:
    BringMainFormToFront();
    return false;
  case LayeredBordersChangedMessage:
    // The skin switched its layered borders on or off.
    if (FLayerBorder) {
      if (CanShowLayeredBorder() && FOwnerForm->GetVisible()) {
        if (!FLayerBorder->Shown) {
          FLayerBorder->SetActive(IsFormActive(), false);
          SyncLayerBorder();
        }
      } else if (FLayerBorder->Shown) {
        FLayerBorder->HideBorder();
      }
    }
    return false;
  case SkinControlQueryMessage:
  case SkinFramePaintMessage: {
    // Both messages paint the frame into the DC in WParam. SkinFramePaintMessage does so only when
    // LParam carries SkinFramePaintParam. The default look is skipped while a skin is changing.
    if (!skinnable || (Message.Msg == SkinFramePaintMessage && Message.LParam != SkinFramePaintParam))
      return false;
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    if (dc && FSupportNCArea && !BorderNone() && !(IsMDIChild() && FSkinWindowState == wsMaximized)) {
      if (frameSkin)
        PaintSkinnedNC(dc, true);
      else if (!FSkinChanging)
        PaintDefaultNC(dc, true);
    }
    // The result tells the sender the message was understood.
    Message.Result = Message.Msg == SkinControlQueryMessage ? SkinControlQueryAnswer : SkinFramePaintParam;
    return true;
  }
  default: return false;
  }
}

// The second table: after the saved procedure.
void TskSkinnedForm::AfterSaved(TMessage& Message)
{
  // Non-client mouse messages reach the frame objects only on skinnable frame-skinned forms.
  // Client mouse messages always go to ClientMouse.
  if (Message.Msg >= WM_NCMOUSEMOVE && Message.Msg <= WM_NCRBUTTONDBLCLK) {
    if (FSupportNCArea && FFormSkinnable)
      NCMouse(Message);
    return;
  }
  if (Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_RBUTTONDBLCLK) {
    ClientMouse(Message);
    return;
  }
  if (Message.Msg == WM_SHOWWINDOW) {
    if (Message.WParam == 0) {
      // A hidden form leaves no border floating behind, whatever the skin says meanwhile.
      FLayerBorder->HideBorder();
      return;
    }
    // Without any fade the border comes at once, in the active look.
    const bool fading = IsWindows2000OrLater() && (OpacityFadeWanted() || LayerBorderFadeApplies());
    if (!fading && FLayerBorder->HasRecord() && CanShowLayeredBorder() &&
        (FOwnerForm->GetVisible() || FOwnerForm->GetTag() == -10000)) {
      // Queued messages are handled before the border shows.
      Application->ProcessMessages();
      FLayerBorder->SetActive(true, false);
      ShowLayerBorderAroundForm();
    }
  }
}

void TskSkinnedForm::BringMainFormToFront()
{
  // Only a form whose Tag is -10000 acts. The Tag is then reset to 0 whether or not the border can
  // show.
  if (FOwnerForm->GetTag() != -10000)
    return;
  if (CanShowLayeredBorder()) {
    // The border's windows came up over everything: the program's own order is put back, the main
    // form first and a stay-on-top form over it.
    TForm* main = Application->GetMainForm();
    if (main && main->HandleAllocated())
      SetForegroundWindow(main->GetHandle());
    for (int i = 0; i < Screen->GetFormCount(); ++i) {
      TForm* form = Screen->GetForms(i);
      // The first visible stay-on-top form is brought forward after the main form, so it ends up
      // over it.
      if (form && form->GetVisible() && form->GetFormStyle() == fsStayOnTop && form->HandleAllocated()) {
        SetForegroundWindow(form->GetHandle());
        break;
      }
    }
  }
  FOwnerForm->SetTag(0);
}

void TskSkinnedForm::NCMouse(TMessage& Message)
{
  if (!FOwnerForm->HandleAllocated())
    return;
  const TPoint p = ScreenToFramePoint(LParamPoint(Message.LParam));
  const bool caption = Message.WParam == static_cast<WPARAM>(HTCAPTION);
  switch (Message.Msg) {
  case WM_NCMOUSEMOVE: ObjectMouseMove(p.x, p.y); break;
  case WM_NCLBUTTONDOWN:
    // A button-down that arrives while a move/size loop is flagged only clears the flag.
    if (FInMoveSize) {
      FInMoveSize = false;
      break;
    }
    TestActive(p.x, p.y, true);
    ObjectMouseDown(mbLeft, p.x, p.y);
    // A press on the caption leaves no object captured.
    if (caption)
      FCaptureObject = -1;
    break;
  case WM_NCLBUTTONUP:
    try {
      ObjectMouseUp(mbLeft, p.x, p.y);
    } catch (...) {
      // A command that closed or freed the form must not break the message loop.
    }
    break;
  case WM_NCLBUTTONDBLCLK:
    TestActive(p.x, p.y, true);
    ObjectMouseDown(mbLeft, p.x, p.y);
    ObjectDblClick();
    if (caption) {
      CaptionDoubleClick();
      FCaptureObject = -1;
    }
    break;
  case WM_NCRBUTTONDOWN:
  case WM_NCRBUTTONDBLCLK:
    TestActive(p.x, p.y, true);
    ObjectMouseDown(mbRight, p.x, p.y);
    if (caption)
      FCaptureObject = -1;
    // A right press on the caption opens the system menu at its screen point, unless
    // DisableSystemMenu is set.
    if (caption && Message.Msg == WM_NCRBUTTONDOWN && !DisableSystemMenu) {
      const TPoint at = LParamPoint(Message.LParam);
      PopupSystemMenu(at.x, at.y);
    }
    break;
  case WM_NCRBUTTONUP: ObjectMouseUp(mbRight, p.x, p.y); break;
  default: break;
  }
}

void TskSkinnedForm::CaptionDoubleClick()
{
  // The rules are tried in order. Example: a sizeable normal form with a maximise icon is
  // maximised, and a non-sizeable form toggles its roll-up. A minimised form is restored only if
  // it is sizeable.
  if (Sizeable && FSkinWindowState == wsMinimized)
    SetSkinWindowState(wsNormal);
  else if (Sizeable && FSkinWindowState != wsMaximized && !FRollUpState && (FBorderIcons & biMaximize))
    SetSkinWindowState(wsMaximized);
  else if (Sizeable && FSkinWindowState == wsMaximized && !FMaxRollUpState)
    SetSkinWindowState(wsNormal);
  else
    SetRollUpState(!FRollUpState);
}

// A form drawn in its client area drives its objects from client mouse messages. A frame-skinned
// form passes only the releases, as (-1, -1), so an object captured on the frame is released
// without a hit.
void TskSkinnedForm::ClientMouse(TMessage& Message)
{
  const TPoint p = LParamPoint(Message.LParam);
  const bool clientDrawn = !FSupportNCArea;
  switch (Message.Msg) {
  case WM_MOUSEMOVE:
    if (clientDrawn) {
      ObjectMouseMove(p.x, p.y);
      // A maximised form drawn in its client area can't be dragged.
      if (FSkinWindowState != wsMaximized)
        DragMove();
    }
    break;
  case WM_LBUTTONDOWN:
    if (clientDrawn)
      ObjectMouseDown(mbLeft, p.x, p.y);
    break;
  case WM_LBUTTONUP:
    // The release of a press the frame captured: as on the frame itself, what the button runs
    // must not break the message loop.
    try {
      ObjectMouseUp(mbLeft, clientDrawn ? p.x : -1, clientDrawn ? p.y : -1);
    } catch (...) {
    }
    break;
  case WM_LBUTTONDBLCLK:
    ObjectMouseDown(mbLeft, p.x, p.y);
    ObjectDblClick();
    if (clientDrawn)
      CaptionDblClick();
    break;
  case WM_RBUTTONDOWN:
    if (clientDrawn)
      ObjectMouseDown(mbRight, p.x, p.y);
    break;
  case WM_RBUTTONUP:
    try {
      ObjectMouseUp(mbRight, clientDrawn ? p.x : -1, clientDrawn ? p.y : -1);
    } catch (...) {
    }
    break;
  // A right double-click counts as a press only, with no double-click handling.
  case WM_RBUTTONDBLCLK: ObjectMouseDown(mbRight, p.x, p.y); break;
  default: break;
  }
}
