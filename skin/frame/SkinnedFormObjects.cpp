// TskSkinnedForm: the frame objects it owns: made from the skin (or the six default caption
// buttons), enabled and shown by the border icons, laid out, found under the mouse, given the
// mouse, their timers, the window commands of the caption buttons, the controls bound to named
// skin areas and the main-menu objects.
#include <algorithm>
#include <vector>

#include "skin/controls/GraphicSkinControl.h"
#include "skin/controls/SkinControl.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinLayered.h"
#include "skin/foundation/SkinStrings.h"
#include "skin/frame/SkinFormLookup.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/input/SkinHint.h"

namespace {

// Half-open test: the right and bottom edges lie outside, so rect 0,0,10,10 holds (9,9) but not
// (10,5).
bool Inside(const TRect& R, int X, int Y) { return X >= R.left && X < R.right && Y >= R.top && Y < R.bottom; }

// The command of a caption button (a standard button, or an animation acting as one); IsButton
// tells whether Obj is one.
TskButtonCommand CommandOf(const TskActiveSkinObject* Obj, bool& IsButton)
{
  // Both standard buttons and animations are counted as caption buttons; any other object gives
  // cmDefault with IsButton false.
  if (auto* b = dynamic_cast<const TskSkinStdButtonObject*>(Obj)) {
    IsButton = true;
    return b->Command;
  }
  if (auto* a = dynamic_cast<const TskSkinAnimateObject*>(Obj)) {
    IsButton = true;
    return a->Command;
  }
  IsButton = false;
  return cmDefault;
}

// The object a SKINOBJECTS record makes, or nullptr for a record that makes none.
TskActiveSkinObject* CreateObjectFor(TskSkinnedForm* Form, TskDataSkinObject* Record)
{
  // The first cast that succeeds decides the object's type. A user object is given the base
  // record.
  if (auto* r = dynamic_cast<TskDataSkinGauge*>(Record))
    return new TskSkinGaugeObject(Form, r);
  if (auto* r = dynamic_cast<TskDataSkinStdButton*>(Record))
    return new TskSkinStdButtonObject(Form, r);
  if (auto* r = dynamic_cast<TskDataSkinButton*>(Record))
    return new TskSkinButtonObject(Form, r);
  if (auto* r = dynamic_cast<TskDataSkinCaption*>(Record))
    return new TskSkinCaptionObject(Form, r);
  if (dynamic_cast<TskDataUserObject*>(Record))
    return new TskUserObject(Form, Record);
  if (auto* r = dynamic_cast<TskDataSkinSwitch*>(Record))
    return new TskSkinSwitchObject(Form, r);
  if (auto* r = dynamic_cast<TskDataSkinTrackBar*>(Record))
    return new TskSkinTrackBarObject(Form, r);
  if (auto* r = dynamic_cast<TskDataSkinLabel*>(Record))
    return new TskSkinLabelObject(Form, r);
  if (auto* r = dynamic_cast<TskDataSkinAnimate*>(Record))
    return new TskSkinAnimateObject(Form, r);
  if (auto* r = dynamic_cast<TskDataSkinBitLabel*>(Record))
    return new TskSkinBitLabelObject(Form, r);
  if (auto* r = dynamic_cast<TskDataSkinFrameRegulatorObject*>(Record))
    return new TskSkinFrameRegulatorObject(Form, r);
  if (auto* r = dynamic_cast<TskDataSkinFrameGaugeObject*>(Record))
    return new TskSkinFrameGaugeObject(Form, r);
  // Records of any other type make no object, and the caller skips them.
  return nullptr;
}

} // namespace

bool TskSkinnedForm::DrawnInRollUpState(const TskActiveSkinObject* Obj) const
{
  // With non-client support only objects without the roll-up flag are drawn; otherwise an object
  // is drawn when its roll-up flag matches the form's current roll-up state.
  return FSupportNCArea ? !Obj->RollUp : Obj->RollUp == FRollUpState;
}

bool TskSkinnedForm::IsCaptionObject(int Index) const
{
  // Out-of-range indexes, -1 included, are never caption objects.
  return Index >= 0 && Index < static_cast<int>(FObjectList.size()) &&
         dynamic_cast<TskSkinCaptionObject*>(FObjectList[static_cast<std::size_t>(Index)]) != nullptr;
}

bool TskSkinnedForm::OnCaptionObject(TPoint P) const
{
  for (std::size_t i = 0; i < FObjectList.size(); ++i) {
    const TskActiveSkinObject* obj = FObjectList[i];
    // Only caption objects drawn in the current roll-up state are tested.
    if (IsCaptionObject(static_cast<int>(i)) && DrawnInRollUpState(obj) && Inside(obj->ObjectRect, P.x, P.y))
      return true;
  }
  return false;
}

void TskSkinnedForm::FreeSkinObjects()
{
  for (TskActiveSkinObject* obj : FObjectList)
    delete obj;
  // The area controls are forgotten as well; RegisterAreaControls builds that list again.
  FObjectList.clear();
  FAreaControlList.clear();
  // All three indexes would point into the freed list, so each one goes back to -1.
  FActiveObject = FOldActiveObject = FCaptureObject = -1;
}

void TskSkinnedForm::CreateSkinObjects()
{
  FreeSkinObjects();
  TskSkinData* skin = GetSkinData();
  // Without skin data the frame is left with no objects at all.
  if (!skin)
    return;
  for (TskDataSkinObject* record : skin->ObjectList) {
    // Menu records serve the menus and the main-menu objects, not the frame.
    if (dynamic_cast<TskDataSkinMainMenuItem*>(record) || dynamic_cast<TskDataSkinMenuItem*>(record) ||
        dynamic_cast<TskDataSkinMainMenuBarButton*>(record))
      continue;
    if (TskActiveSkinObject* obj = CreateObjectFor(this, record))
      FObjectList.push_back(obj);
  }
  // The main-menu objects are added after all the skin's objects, at the end of the list.
  RebuildMainMenuObjects(false);
}

void TskSkinnedForm::CreateDefaultObjects()
{
  FreeSkinObjects();
  const struct {
    const char* Name;
    TskButtonCommand Command;
  } buttons[] = {{"closebutton", cmClose}, {"maxbutton", cmMaximize}, {"minbutton", cmMinimize},
                 {"rollupbutton", cmRollUp}, {"sysmenubutton", cmSysMenu}, {"traybutton", cmMinimizeToTray}};
  // The six default buttons are made in this fixed order; ArrangeDefaultButtons places them later.
  for (const auto& b : buttons)
    FObjectList.push_back(new TskSkinStdButtonObject(this, b.Name, b.Command));
  // The new buttons are enabled and shown according to the border icons at once.
  UpdateObjectStates();
}

void TskSkinnedForm::UpdateObjectStates()
{
  for (TskActiveSkinObject* obj : FObjectList) {
    bool isButton = false;
    const TskButtonCommand command = CommandOf(obj, isButton);
    if (!isButton)
      continue;
    auto* animate = dynamic_cast<TskSkinAnimateObject*>(obj);
    // With hidden caption buttons every button is disabled; those drawn from the skin picture are
    // also hidden, and the rest stay visible but inert.
    if (HideCaptionButtons) {
      obj->Enabled = false;
      obj->Visible = !obj->SkinRectInAPicture;
      continue;
    }
    // Animations that are not in button style, or that have no command, keep their current state.
    if (animate && (!animate->ButtonStyle || command == cmDefault))
      continue;
    bool enabled = true;
    switch (command) {
    case cmMaximize: enabled = (FBorderIcons & biMaximize) != 0; break;
    case cmMinimize: enabled = (FBorderIcons & biMinimize) != 0; break;
    case cmRollUp: enabled = (FBorderIcons & biRollUp) != 0; break;
    case cmMinimizeToTray: enabled = (FBorderIcons & biMinimizeToTray) != 0; break;
    case cmSysMenu: enabled = (FBorderIcons & biSystemMenu) != 0 && !DisableSystemMenu; break;
    case cmDefault: {
      // Custom objects are hidden unless the handler asks to show them; their enabled flag is not
      // changed.
      bool visible = false;
      if (OnActivateCustomObject)
        OnActivateCustomObject(obj->IDName, visible);
      obj->Visible = visible;
      continue;
    }
    // The close button is never disabled or hidden here.
    case cmClose: continue;
    }
    obj->Enabled = enabled;
    // A button drawn from the skin picture disappears when disabled; a button drawn any other way
    // stays visible, disabled.
    obj->Visible = obj->SkinRectInAPicture ? enabled : true;
  }
  // Every caption object marked as default gets the form's text; when none is marked, the first
  // caption object becomes the default one. For example, two unmarked captions leave the first one
  // marked and showing the text.
  const String text = FOwnerForm->GetText();
  TskSkinCaptionObject* first = nullptr;
  bool shown = false;
  for (TskActiveSkinObject* obj : FObjectList) {
    if (auto* caption = dynamic_cast<TskSkinCaptionObject*>(obj)) {
      if (!first)
        first = caption;
      if (caption->DefaultCaption) {
        caption->Text = text;
        shown = true;
      }
    }
  }
  if (first && !shown) {
    first->DefaultCaption = true;
    first->Text = text;
  }
  UpdateObjectHints();
}

void TskSkinnedForm::UpdateObjectHints()
{
  TskSkinData* skin = GetSkinData();
  // Nothing happens unless default hints are wanted and a skin is set.
  if (!UseDefaultObjectHint || !skin)
    return;
  struct THintText {
    TskButtonCommand Command;
    const char* Key;
    const char* Fallback;
  } static const texts[] = {{cmClose, "CLOSEBUTTON_HINT", "Close"},
                            {cmMaximize, "MAXBUTTON_HINT", "Maximize"},
                            {cmMinimize, "MINBUTTON_HINT", "Minimize"},
                            {cmSysMenu, "MENUBUTTON_HINT", "System menu"},
                            {cmRollUp, "ROLLUPBUTTON_HINT", "Roll Up"},
                            {cmMinimizeToTray, "TRAYBUTTON_HINT", "Minimize to Tray"}};
  // An empty resource string counts as missing, so the English fallback is used instead.
  auto text = [skin](const char* Key, const char* Fallback) -> String {
    if (TskResourceStrData* strings = skin->GetResourceStrData()) {
      const String value = strings->GetResStr(Key);
      if (!value.empty())
        return value;
    }
    return Fallback;
  };
  const String restore = text("RESTORE_HINT", "Restore");
  for (TskActiveSkinObject* obj : FObjectList) {
    bool isButton = false;
    const TskButtonCommand command = CommandOf(obj, isButton);
    if (!isButton || command == cmDefault)
      continue;
    for (const THintText& t : texts) {
      if (t.Command != command)
        continue;
      // Both the normal hint and the restore hint are stored, so the button can switch hints when
      // the form is maximised or restored.
      obj->Hint = text(t.Key, t.Fallback);
      if (auto* b = dynamic_cast<TskSkinStdButtonObject*>(obj)) {
        b->NormalHint = obj->Hint;
        b->RestoreHint = restore;
      } else if (auto* a = dynamic_cast<TskSkinAnimateObject*>(obj)) {
        a->NormalHint = obj->Hint;
        a->RestoreHint = restore;
      }
    }
  }
}

void TskSkinnedForm::CalcObjectRects()
{
  TskSkinData* skin = GetSkinData();
  for (TskActiveSkinObject* obj : FObjectList) {
    if (dynamic_cast<TskSkinMainMenuItem*>(obj)) {
      // Main-menu items lay themselves out from the main-menu area when drawn.
      obj->ObjectRect = TRect{MainMenuRect.left, MainMenuRect.top, MainMenuRect.left, MainMenuRect.top};
      continue;
    }
    obj->ObjectRect = MapSkinRect(obj->SkinRect);
  }
  // The size grip only has a rect when a skin is loaded and it names a grip area; otherwise it
  // gets an empty rect.
  SizeGripRect = (FSkinLoaded && !IsNullRect(skin->sizegriparea)) ? MapSkinRect(skin->sizegriparea) : TRect{};
  // Without non-client support the objects keep their mapped skin rects, and only the area
  // controls are placed.
  if (!FSupportNCArea) {
    PlaceAreaControls();
    return;
  }
  // Buttons are laid out in ButtonsRect when the skin has one, and in the caption otherwise; with
  // neither, the mapped rects stay as they are.
  const TRect layout = !IsNullRect(ButtonsRect) ? ButtonsRect : CaptionRect;
  if (IsNullRect(layout))
    return;
  // The command of every shown button with its picture (-1 for other objects), worked out once:
  // the layout below looks the buttons up command by command.
  std::vector<int> laid(FObjectList.size(), -1);
  for (std::size_t i = 0; i < FObjectList.size(); ++i) {
    bool isButton = false;
    const TskButtonCommand command = CommandOf(FObjectList[i], isButton);
    if (isButton && FObjectList[i]->Visible && FObjectList[i]->SkinRectInAPicture)
      laid[i] = static_cast<int>(command);
  }
  // Gives the index of the first laid-out button with that command at or after From, or the list
  // size when there is none.
  auto buttonFor = [&laid](TskButtonCommand Command, std::size_t From) -> std::size_t {
    for (std::size_t i = From; i < laid.size(); ++i)
      if (laid[i] == static_cast<int>(Command))
        return i;
    return laid.size();
  };
  auto sizeOf = [this](TskActiveSkinObject* Obj, int& W, int& H) {
    // The system button takes the small icon's size when the form shows its icon.
    if (auto* b = dynamic_cast<TskSkinStdButtonObject*>(Obj); b && b->Command == cmSysMenu && FShowIcon) {
      GetSmallIconSize(W, H);
      return;
    }
    W = RectWidth(Obj->SkinRect);
    H = RectHeight(Obj->SkinRect);
  };
  TskSkinCaptionObject* caption = nullptr;
  for (TskActiveSkinObject* obj : FObjectList)
    if ((caption = dynamic_cast<TskSkinCaptionObject*>(obj)) != nullptr)
      break;
  // The commands laid out from the layout's edge, then the buttons without a command.
  std::vector<std::size_t> order;
  // Only the first button of each command takes part, in the order close, maximise, minimise,
  // roll-up, tray; then every button without a command follows.
  for (TskButtonCommand c : {cmClose, cmMaximize, cmMinimize, cmRollUp, cmMinimizeToTray})
    if (std::size_t i = buttonFor(c, 0); i < FObjectList.size())
      order.push_back(i);
  for (std::size_t i = buttonFor(cmDefault, 0); i < FObjectList.size(); i = buttonFor(cmDefault, i + 1))
    order.push_back(i);
  const int gap = ButtonsOffset;
  int y = layout.top;
  if (!ButtonsInLeft) {
    // Laid out right to left. Example: layout.right 200, gap 2, and two 16-pixel buttons give
    // close 184..200 and maximise 166..182; x ends at 164, and the caption's right edge becomes
    // 166.
    int x = layout.right;
    for (std::size_t i : order) {
      int w = 0, h = 0;
      sizeOf(FObjectList[i], w, h);
      FObjectList[i]->ObjectRect = TRect{x - w, y, x, y + h};
      x -= gap + w;
    }
    if (IsNullRect(ButtonsRect) && caption)
      caption->ObjectRect.right = x + gap;
    // The system button sits at the caption's left edge, centred in its height (a caption 20 high
    // with a 16-pixel icon puts its top at 2), and the caption then starts at the button's right
    // edge.
    if (std::size_t i = buttonFor(cmSysMenu, 0); i < FObjectList.size()) {
      int w = 0, h = 0;
      sizeOf(FObjectList[i], w, h);
      x = CaptionRect.left;
      y = CaptionRect.top + RectHeight(CaptionRect) / 2 - h / 2;
      FObjectList[i]->ObjectRect = TRect{x, y, x + w, y + h};
      x += gap + w;
      if (caption)
        caption->ObjectRect.left = x - gap;
    }
  } else {
    // Laid out left to right. Without a ButtonsRect the system button joins the end of the same
    // row.
    if (IsNullRect(ButtonsRect))
      if (std::size_t i = buttonFor(cmSysMenu, 0); i < FObjectList.size())
        order.push_back(i);
    int x = layout.left;
    for (std::size_t i : order) {
      int w = 0, h = 0;
      sizeOf(FObjectList[i], w, h);
      FObjectList[i]->ObjectRect = TRect{x, y, x + w, y + h};
      x += gap + w;
    }
    if (IsNullRect(ButtonsRect) && caption)
      caption->ObjectRect.left = x + gap;
  }
}

void TskSkinnedForm::ArrangeDefaultButtons()
{
  if (FObjectList.empty())
    return;
  // A width of 0 is taken to mean that the frame width has not been set yet, so the form's width
  // is used.
  if (FrameWidth == 0)
    FrameWidth = FOwnerForm->GetWidth();
  const int ch = GetDefaultCaptionHeight();
  const int s = GetDefaultButtonSize();
  DefCaptionRect = TRect{3, 3, FrameWidth - 3, ch};
  // The default buttons are square, s pixels each, packed right to left with no gap, 4 pixels from
  // the top. Example: FrameWidth 300 and s 18 give close 279..297 and maximise 261..279.
  int x = FrameWidth - 3;
  const int y = 4;
  auto first = [this](TskButtonCommand Command) -> TskActiveSkinObject* {
    for (TskActiveSkinObject* obj : FObjectList) {
      bool isButton = false;
      if (CommandOf(obj, isButton) == Command && isButton && obj->Visible && obj->SkinRectInAPicture)
        return obj;
    }
    return nullptr;
  };
  for (TskButtonCommand c : {cmClose, cmMaximize, cmMinimize, cmRollUp, cmMinimizeToTray}) {
    if (TskActiveSkinObject* obj = first(c)) {
      obj->ObjectRect = TRect{x - s, y, x, y + s};
      x -= s;
    }
  }
  DefCaptionRect.right = x;
  // The system button goes at the top-left corner, and the default caption starts to its right.
  if (TskActiveSkinObject* obj = first(cmSysMenu)) {
    int w = s, h = s;
    if (FShowIcon)
      GetSmallIconSize(w, h);
    obj->ObjectRect = TRect{3, 4, 3 + w, 4 + h};
    DefCaptionRect.left = 3 + w;
  }
}

void TskSkinnedForm::TestActive(int X, int Y, bool Enter)
{
  // No hit-testing while the form is moving or sizing, for a maximised MDI child, or (with
  // non-client support) when the form is inactive or has no border.
  if (FObjectList.empty() || (FSupportNCArea && !IsFormActive()) || FInMoveSize ||
      (IsMDIChild() && FSkinWindowState == wsMaximized) || (FSupportNCArea && BorderNone()))
    return;
  FOldActiveObject = FActiveObject;
  int found = -1;
  for (std::size_t i = 0; i < FObjectList.size(); ++i) {
    TskActiveSkinObject* obj = FObjectList[i];
    // The first object in list order that is drawn, enabled, visible and inside its rect wins;
    // InActiveArea gets coordinates relative to the object.
    if (DrawnInRollUpState(obj) && obj->Enabled && obj->Visible && Inside(obj->ObjectRect, X, Y) &&
        obj->InActiveArea(X - obj->ObjectRect.left, Y - obj->ObjectRect.top)) {
      found = static_cast<int>(i);
      break;
    }
  }
  // When Enter is false, nothing is active afterwards, whatever lies under the point.
  FActiveObject = Enter ? found : -1;
  // While one object holds the press, no other object becomes active, and moving off the held
  // object makes nothing active.
  if (FCaptureObject != -1 && FCaptureObject != FActiveObject)
    FActiveObject = -1;
  const int count = static_cast<int>(FObjectList.size());
  // Stale indexes beyond the current list size are dropped, since the list can have shrunk.
  if (FActiveObject >= count)
    FActiveObject = -1;
  if (FOldActiveObject >= count)
    FOldActiveObject = -1;
  // When the active object has not changed, there are no enter or leave calls and the hint is left
  // alone.
  if (FActiveObject == FOldActiveObject)
    return;
  if (FOldActiveObject != -1) {
    TskActiveSkinObject* old = FObjectList[static_cast<std::size_t>(FOldActiveObject)];
    if (old->Enabled && old->Visible)
      old->MouseLeave();
    if (ShowObjectHint && FSkinHint)
      FSkinHint->HideHint();
  }
  if (FActiveObject != -1) {
    TskActiveSkinObject* now = FObjectList[static_cast<std::size_t>(FActiveObject)];
    if (now->Enabled && now->Visible) {
      now->MouseEnter();
      // A hint shows only on an active form and only for an object with hint text.
      if (IsFormActive() && ShowObjectHint && FSkinHint && !now->Hint.empty())
        FSkinHint->ShowHintText(now->Hint);
    }
  }
}

void TskSkinnedForm::ResetObjectStates()
{
  for (TskActiveSkinObject* obj : FObjectList) {
    if (auto* animate = dynamic_cast<TskSkinAnimateObject*>(obj)) {
      animate->Active = false;
      // Animations go back to their first frame; captions keep their state.
      animate->Frame = 1;
      continue;
    }
    if (dynamic_cast<TskSkinCaptionObject*>(obj))
      continue;
    obj->Active = false;
    obj->MouseIn = false;
    obj->MorphFactor = 0;
  }
}

void TskSkinnedForm::ObjectMouseDown(TMouseButton Button, int X, int Y)
{
  // Without non-client support any drag is stopped before the press is handled.
  if (!FSupportNCArea)
    DragStop();
  TestActive(X, Y, true);
  if (FActiveObject == -1) {
    // A left press outside every object drags the form, unless it is maximised or dragging is
    // turned off.
    if (!FSupportNCArea && Button == mbLeft && FSkinWindowState != wsMaximized && DraggAble)
      DragStart(X, Y);
    return;
  }
  // With non-client support the form takes the mouse for non-caption objects, so the release comes
  // back here even outside the object.
  if (FSupportNCArea && !IsCaptionObject(FActiveObject))
    SetCapture(FOwnerForm->GetHandle());
  // Recording the pressed object makes TestActive keep every other object inactive until the
  // release.
  FCaptureObject = FActiveObject;
  FObjectList[static_cast<std::size_t>(FActiveObject)]->MouseDown(X, Y, Button);
}

void TskSkinnedForm::ObjectMouseUp(TMouseButton Button, int X, int Y)
{
  if (!FSupportNCArea)
    DragStop();
  // A release with no valid press only clears the index.
  if (FCaptureObject < 0 || FCaptureObject >= static_cast<int>(FObjectList.size())) {
    FCaptureObject = -1;
    return;
  }
  const int index = FCaptureObject;
  // The index is cleared before the object's MouseUp runs, so anything that handler triggers, such
  // as a command calling TestActive, sees no held press.
  FCaptureObject = -1;
  if (FSupportNCArea && !IsCaptionObject(index) && GetCapture() == FOwnerForm->GetHandle())
    ReleaseCapture();
  FObjectList[static_cast<std::size_t>(index)]->MouseUp(X, Y, Button);
}

void TskSkinnedForm::ObjectMouseMove(int X, int Y)
{
  // While the form is being dragged, the objects get no mouse moves.
  if (!FSupportNCArea && FDragging)
    return;
  const int count = static_cast<int>(FObjectList.size());
  // The pressed object gets the moves first, even outside its rect; otherwise the active object
  // gets them.
  if (FCaptureObject >= 0 && FCaptureObject < count)
    FObjectList[static_cast<std::size_t>(FCaptureObject)]->MouseMove(X, Y);
  else if (FActiveObject >= 0 && FActiveObject < count)
    FObjectList[static_cast<std::size_t>(FActiveObject)]->MouseMove(X, Y);
}

void TskSkinnedForm::ObjectDblClick()
{
  if (FActiveObject >= 0 && FActiveObject < static_cast<int>(FObjectList.size()))
    FObjectList[static_cast<std::size_t>(FActiveObject)]->DblClick();
}

void TskSkinnedForm::CaptionDblClick()
{
  if (!IsCaptionObject(FActiveObject))
    return;
  // A rolled-up form unrolls; a sizeable form switches between normal and maximised (a minimised
  // one goes back to normal); any other form rolls up.
  if (FRollUpState)
    SetRollUpState(false);
  else if (Sizeable)
    SetSkinWindowState(FSkinWindowState == wsNormal ? wsMaximized : wsNormal);
  else
    SetRollUpState(true);
}

void TskSkinnedForm::ExecuteCommand(TskButtonCommand Command)
{
  switch (Command) {
  case cmClose:
    // Hover is cleared before the state change, so no object stays lit after the window moves or
    // closes. Roll-up is the one command that skips this.
    TestActive(-1, -1, false);
    FOwnerForm->Close();
    break;
  case cmMaximize:
    TestActive(-1, -1, false);
    SetSkinWindowState(FSkinWindowState == wsMaximized ? wsNormal : wsMaximized);
    break;
  case cmMinimize:
    TestActive(-1, -1, false);
    if (AlwaysMinimizeToTray)
      MinimizeToTray();
    else
      SetSkinWindowState(FSupportNCArea && FSkinWindowState == wsMinimized ? wsNormal : wsMinimized);
    break;
  case cmRollUp: SetRollUpState(!FRollUpState); break;
  case cmMinimizeToTray:
    TestActive(-1, -1, false);
    MinimizeToTray();
    break;
  case cmSysMenu:
    for (TskActiveSkinObject* obj : FObjectList) {
      auto* button = dynamic_cast<TskSkinStdButtonObject*>(obj);
      if (button && button->Command == cmSysMenu && !DisableSystemMenu) {
        TRect r = button->ObjectRect;
        // Only the first system button is used, placed by adding the form's position to its rect.
        OffsetRect(&r, FOwnerForm->GetLeft(), FOwnerForm->GetTop());
        PopupSystemMenu(r);
        break;
      }
    }
    break;
  case cmDefault: break;
  }
}

// ---- Timers ----

void TskSkinnedForm::MouseTimerTick(TObject*)
{
  // Polls the pointer to keep the hover state right, since no leave message comes for skin-drawn
  // objects.
  if (!FSkinLoaded && !FSupportNCArea)
    return;
  if (!FOwnerForm->HandleAllocated())
    return;
  HWND wnd = FOwnerForm->GetHandle();
  TPoint cursor{};
  GetCursorPos(&cursor);
  if (FSupportNCArea) {
    // Once the pointer is over another window, polling stops and hover is cleared.
    if (WindowFromPoint(cursor) != wnd) {
      FMouseTimer->SetEnabled(false);
      TestActive(-1, -1, false);
      return;
    }
    if (FInMoveSize) {
      FMouseTimer->SetEnabled(false);
      return;
    }
    const TPoint p = ScreenToFramePoint(cursor);
    // Inside the client area of a non-client skinned frame no object can be hit, so hover is only
    // cleared there, and only if an object is lit.
    if (!Inside(FrameClientRect, p.x, p.y) || !IsNCSkinned())
      TestActive(p.x, p.y, true);
    else if (FActiveObject != -1)
      TestActive(-1, -1, true);
    return;
  }
  if (FDragging)
    return;
  if (WindowFromPoint(cursor) == wnd) {
    TPoint p = cursor;
    ScreenToClient(wnd, &p);
    TestActive(p.x, p.y, true);
  } else {
    // Once the pointer leaves the form, hover is cleared, FMouseEntered is reset and the timer
    // stops.
    TestActive(-1, -1, false);
    FMouseEntered = false;
    FMouseTimer->SetEnabled(false);
  }
  TskSkinData* skin = GetSkinData();
  if (UseSkinCursors && skin) {
    int index = skin->cursorindex;
    if (FActiveObject >= 0 && FActiveObject < static_cast<int>(FObjectList.size()) &&
        FObjectList[static_cast<std::size_t>(FActiveObject)]->CursorIndex != -1)
      index = FObjectList[static_cast<std::size_t>(FActiveObject)]->CursorIndex;
    // An object's own cursor index overrides the skin's; -1 means the default cursor, and any
    // other index is counted from StartCursorIndex (for example, start 100 and index 2 give cursor
    // 102).
    const TCursor cursorId = index == -1 ? crDefault : static_cast<TCursor>(skin->StartCursorIndex + index);
    if (FOwnerForm->GetCursor() != cursorId)
      FOwnerForm->SetCursor(cursorId);
  }
}

void TskSkinnedForm::StartMorphTimer() { FMorphTimer->SetEnabled(true); }

void TskSkinnedForm::StartAnimateTimer() { FAnimateTimer->SetEnabled(true); }

void TskSkinnedForm::MorphTimerTick(TObject*)
{
  bool any = false;
  // A step may redraw; the list is walked by index so that nothing is read from a freed entry.
  for (std::size_t i = 0; i < FObjectList.size(); ++i) {
    TskActiveSkinObject* obj = FObjectList[i];
    if (obj->EnableMorphing() && obj->CanMorphing()) {
      obj->MorphStep();
      any = true;
    }
  }
  // The timer stops itself on the first tick in which no object morphed.
  if (!any)
    FMorphTimer->SetEnabled(false);
}

void TskSkinnedForm::AnimateTimerTick(TObject*)
{
  bool any = false;
  for (std::size_t i = 0; i < FObjectList.size(); ++i) {
    TskActiveSkinObject* obj = FObjectList[i];
    if (auto* animate = dynamic_cast<TskSkinAnimateObject*>(obj)) {
      if (animate->CanAnimate()) {
        animate->AnimationStep();
        any = true;
      }
      continue;
    }
    auto* caption = dynamic_cast<TskSkinCaptionObject*>(obj);
    if (!caption || !caption->HasActivityAnimation())
      continue;
    // Each tick adds 25 to the counter until it reaches AnimateInterval; then one frame step runs
    // and the counter restarts at 25. With an interval of 100, frames step every fourth tick,
    // toward FrameCount while active and back toward 0 while inactive.
    if (caption->StepCounter < caption->AnimateInterval) {
      caption->StepCounter += 25;
      any = true;
    } else if (caption->Active && caption->AnimFrame <= caption->FrameCount) {
      ++caption->AnimFrame;
      DrawObject(caption);
      caption->StepCounter = 25;
      any = true;
    } else if (!caption->Active && caption->AnimFrame > 0) {
      --caption->AnimFrame;
      DrawObject(caption);
      caption->StepCounter = 25;
      any = true;
    }
  }
  // The timer stops itself on the first tick in which nothing animated.
  if (!any)
    FAnimateTimer->SetEnabled(false);
}

// ---- Controls bound to skin areas ----

void TskSkinnedForm::RegisterAreaControls()
{
  FAreaControlList.clear();
  TskSkinData* skin = GetSkinData();
  if (!skin)
    return;
  // Only the form's direct child controls are looked at; only skin controls with a non-empty area
  // name take part.
  for (int i = 0; i < FOwnerForm->GetControlCount(); ++i) {
    TControl* control = FOwnerForm->GetControl(i);
    String name;
    if (auto* c = dynamic_cast<TskSkinControl*>(control))
      name = c->GetAreaName();
    else if (auto* g = dynamic_cast<TskGraphicSkinControl*>(control))
      name = g->GetAreaName();
    if (name.empty())
      continue;
    const int index = skin->GetAreaIndex(name);
    // A name the skin does not know, or one whose area has an empty rect, leaves the control where
    // it is.
    if (index < 0 || index >= static_cast<int>(skin->AreaList.size()))
      continue;
    const TRect r = skin->AreaList[static_cast<std::size_t>(index)]->AreaBounds;
    if (IsNullRect(r))
      continue;
    // Alignment is switched off so the form's alignment does not override the bounds
    // PlaceAreaControls sets.
    control->SetAlign(alNone);
    FAreaControlList.push_back(TAreaControl{control, r});
  }
}

void TskSkinnedForm::PlaceAreaControls()
{
  const bool stretch = IsStretchableSkin();
  for (const TAreaControl& area : FAreaControlList) {
    // Stretchable skins map the area rect to the form's current size; for any other skin the rect
    // is used as it is.
    const TRect r = stretch ? MapSkinRect(area.Rect) : area.Rect;
    area.Control->SetBounds(r.left, r.top, RectWidth(r), RectHeight(r));
    // Windowed controls are realigned, so their own children follow the new bounds.
    if (auto* windowed = dynamic_cast<TWinControl*>(area.Control))
      windowed->Realign();
  }
}

// ---- Main-menu objects ----

void TskSkinnedForm::RebuildMainMenuObjects(bool Repaint)
{
  // The last one first, so that the indexes of the others hold while they go.
  for (std::size_t i = FObjectList.size(); i-- > 0;) {
    if (!dynamic_cast<TskSkinMainMenuItem*>(FObjectList[i]))
      continue;
    // A removed entry that any of the three indexes points at resets all three to -1.
    if (FActiveObject == static_cast<int>(i) || FCaptureObject == static_cast<int>(i) ||
        FOldActiveObject == static_cast<int>(i))
      FActiveObject = FCaptureObject = FOldActiveObject = -1;
    delete FObjectList[i];
    FObjectList.erase(FObjectList.begin() + static_cast<std::ptrdiff_t>(i));
  }
  TskSkinData* skin = GetSkinData();
  if (FMainMenu && skin) {
    // Without a MAINMENUITEM record no main-menu objects are made.
    const int index = skin->GetObjectIndex("MAINMENUITEM");
    auto* record = index >= 0 && index < static_cast<int>(skin->ObjectList.size())
                       ? dynamic_cast<TskDataSkinMainMenuItem*>(skin->ObjectList[static_cast<std::size_t>(index)])
                       : nullptr;
    TMenuItem* items = FMainMenu->GetItems();
    // One object is made for each visible top-level item, all sharing the one record; each
    // object's enabled state is copied from its item and saved.
    for (int i = 0; record && items && i < items->GetCount(); ++i) {
      TMenuItem* item = items->GetItem(i);
      if (!item->GetVisible())
        continue;
      auto* obj = new TskSkinMainMenuItem(this, record);
      obj->IDName = item->GetName();
      obj->Enabled = item->GetEnabled();
      obj->SavedEnabled = obj->Enabled;
      obj->MenuItem = item;
      FObjectList.push_back(obj);
    }
  }
  // Repainting only happens when asked for and when the form has a handle.
  if (!Repaint || !FOwnerForm->HandleAllocated())
    return;
  if (FSupportNCArea) {
    // With non-client support the whole frame is repainted; otherwise only the main-menu area is
    // invalidated.
    SendNCPaint();
  } else {
    RECT r = MainMenuRect;
    InvalidateRect(FOwnerForm->GetHandle(), &r, TRUE);
  }
}

// ---- Services to the objects ----

TPoint TskSkinnedForm::FrameScreenOrigin() const
{
  if (IsMDIChild() && FOwnerForm->HandleAllocated()) {
    // For an MDI child the frame's top-left lies outside its client area, so the frame offset is
    // taken away from the client origin before it is turned into screen coordinates (the default
    // frame uses its 3-pixel border and caption height).
    TPoint p = UsesDefaultFrame() ? TPoint{-3, -(GetDefaultCaptionHeight() + 3)}
                                  : TPoint{-FrameClientRect.left, -FrameClientRect.top};
    ClientToScreen(FOwnerForm->GetHandle(), &p);
    return p;
  }
  return TPoint{FOwnerForm->GetLeft(), FOwnerForm->GetTop()};
}

TskLayerManager* TskSkinnedForm::GetLayerManager(int Index)
{
  // There are only two managers, at indexes 0 and 1; any other index gives nullptr, and each
  // manager is made on its first request.
  if (Index < 0 || Index > 1)
    return nullptr;
  if (!FLayerManagers[Index])
    FLayerManagers[Index] = new TskLayerManager(this);
  return FLayerManagers[Index];
}

void TskSkinnedForm::PopupObjectMenu(TMenuItem* Item, const TRect& R, bool Upward)
{
  // A null item or an item with no sub-items opens nothing.
  if (!Item || Item->GetCount() == 0)
    return;
  // When the item is the root of a skinned popup menu, that popup shows itself; any other item
  // goes through the form's menu engine, with the form marked as having an open menu first.
  if (auto* popup = dynamic_cast<TskSkinPopupMenu*>(Item->GetParentMenu()); popup && popup->GetItems() == Item) {
    popup->PopupSkinMenu(R, Upward);
    return;
  }
  TskSkinData* skin = GetMenusSkinData() ? GetMenusSkinData() : GetSkinData();
  SkinMenuOpen();
  if (TskSkinMenu* engine = GetSkinMenu())
    engine->Popup(nullptr, skin, 0, R, Item, Upward);
}

String TskSkinnedForm::CaptionText() const
{
  // An MDI form with a maximised child names the child too.
  if (IsMDIForm() && FChildMaximizedMark)
    if (TForm* child = GetMaximizedMDIChild())
      return FOwnerForm->GetText() + " - [" + child->GetText() + "]";
  return FOwnerForm->GetText();
}

// A skinned menu closed: the first object holding an open menu lets it go.
void TskSkinnedForm::ReleaseMenuObject()
{
  // The checks run per object in list order, so the first object of any of the three kinds that
  // holds an open menu is the one released.
  for (TskActiveSkinObject* obj : FObjectList) {
    if (auto* item = dynamic_cast<TskSkinMainMenuItem*>(obj); item && item->Down) {
      item->Active = false;
      item->SetDown(false);
      break;
    }
    if (auto* button = dynamic_cast<TskSkinButtonObject*>(obj); button && button->MenuItem && button->Down) {
      button->SetDown(false);
      break;
    }
    if (auto* animate = dynamic_cast<TskSkinAnimateObject*>(obj); animate && animate->MenuOpen) {
      animate->MenuClosed();
      break;
    }
  }
  // The main-menu mode is cleared whether or not any object was released.
  MainMenuMode = false;
}
