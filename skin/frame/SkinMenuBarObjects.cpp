// The items and MDI buttons of the skinned menu bar.
#include "skin/frame/SkinMenuBarObjects.h"

#include "skin/foundation/SkinData.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinEffectBmp.h"
#include "skin/foundation/SkinGlyphs.h"
#include "skin/foundation/SkinStrings.h"
#include "skin/foundation/SkinStripImages.h"
#include "skin/frame/SkinFormLookup.h"
#include "skin/frame/SkinFrameObject.h"
#include "skin/frame/SkinMainMenuBar.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/frame/TopMenuItemSiblings.h"
#include "skin/input/SkinMenuItem.h"

namespace {

// Frame colour of a default face that is hot or pressed; the two fills below are the pressed and
// hot interiors that DrawDefaultFace chooses between.
constexpr TColor NavyFrame = static_cast<TColor>(RGB(0, 0, 128));
constexpr TColor PressedFill = static_cast<TColor>(RGB(133, 147, 181));
constexpr TColor HotFill = static_cast<TColor>(RGB(182, 189, 210));

// A rectangle with zero or negative width or height counts as empty, so a rect the record leaves
// at zero counts as absent; e.g. {10,0,10,20} is empty.
bool Empty(const TRect& R) { return R.right <= R.left || R.bottom <= R.top; }

} // namespace

// ---- TskMenuBarObject ----

TskMenuBarObject::TskMenuBarObject(TskSkinMainMenuBar* ABar, TskDataSkinObject* Data) : Bar(ABar)
{
  // A null record leaves every field at its default, which is the state the default-look objects
  // draw from.
  if (!Data)
    return;
  ObjectName = Data->RecordName;
  SkinRect = Data->skinrect;
  ActiveSkinRect = Data->activeskinrect;
  // The down look starts as the active look; the item and button constructors replace it with
  // their own down rect.
  DownRect = Data->activeskinrect;
  Morphing = Data->morphing;
  MorphKind = Data->morphkind;
  // Bounds start as the skin rect; the bar's layout moves them to their place later.
  ObjectBounds = Data->skinrect;
  SkinPicture = SkinActivePictureAt(Bar->SkinDataOf(), Data->activepictureindex);
}

// Morphing needs the record's flag and skin data whose effects are enabled; without skin data it
// stays off.
bool TskMenuBarObject::EnableMorphing() const
{
  TskSkinData* skin = Bar->SkinDataOf();
  return Morphing && skin && skin->EnableSkinEffects;
}

// A fade can advance when the object is not pressed (or has no distinct down look) and its factor
// has not reached the end that matches Hot; e.g. Hot at 0.6 gives true, Hot at 1 gives false.
bool TskMenuBarObject::CanMorphing() const
{
  return (!Pressed || Empty(DownRect)) && ((Hot && MorphFactor < 1) || (!Hot && MorphFactor > 0));
}

// With morphing the repaint is left to the morph timer, whose ticks step MorphFactor; otherwise
// the bar repaints the object at once.
void TskMenuBarObject::ReDraw()
{
  if (EnableMorphing())
    Bar->GetMorphTimer()->SetEnabled(true);
  else
    Bar->RedrawObject(this);
}

void TskMenuBarObject::MorphStep()
{
  // Each step moves the factor 0.2 toward 1 (hot) or 0 (cold), so a full fade takes five ticks;
  // the clamps keep it inside 0..1 when floating drift overshoots.
  MorphFactor += Hot ? 0.2 : -0.2;
  if (MorphFactor < 0)
    MorphFactor = 0;
  if (MorphFactor > 1)
    MorphFactor = 1;
  Draw(Bar->GetCanvas());
}

void TskMenuBarObject::MouseEnter()
{
  // Hovered follows the pointer and Hot the lit look; the base sets both, while derived classes
  // sometimes set them apart.
  Hovered = Hot = true;
  ReDraw();
}

void TskMenuBarObject::MouseLeave()
{
  Hovered = Hot = false;
  ReDraw();
}

// Blends the cold and hot images by MorphFactor with the record's morph kind and draws the result
// at the object's place; if either image was never built, nothing is drawn.
void TskMenuBarObject::DrawBlend(TCanvas* Cnvs, TBitmap* Cold, TBitmap* HotLook)
{
  if (Cold->Empty() || HotLook->Empty())
    return;
  auto a = TskEffectBmp::CreateFromBitmap(Cold->GetHandle());
  auto b = TskEffectBmp::CreateFromBitmap(HotLook->GetHandle());
  MorphByKind(a.get(), b.get(), MorphKind, MorphFactor);
  a->Draw(Cnvs->GetHandle(), ObjectBounds.left, ObjectBounds.top);
}

// Returns R unchanged so that callers can lay the caption or glyph inside the face.
TRect TskMenuBarObject::DrawDefaultFace(TCanvas* C, TRect R, bool PressedLook, bool HotLook)
{
  if (PressedLook || HotLook) {
    Frame3D(C, R, NavyFrame, NavyFrame, 1);
    C->GetBrush()->SetColor(PressedLook ? PressedFill : HotFill);
  } else {
    C->GetBrush()->SetColor(clBtnFace);
  }
  C->GetBrush()->SetStyle(bsSolid);
  C->FillRect(R);
  return R;
}

// ---- TskSkinMainMenuBarItem ----

TskSkinMainMenuBarItem::TskSkinMainMenuBarItem(TskSkinMainMenuBar* ABar, TskDataSkinMainMenuBarItem* Data)
    : TskMenuBarObject(ABar, Data)
{
  // Without a record HasSkin stays false and the item draws through DrawDefault.
  if (!Data)
    return;
  HasSkin = true;
  FontName = Data->fontname;
  FontHeight = Data->fontheight;
  FontStyle = Data->fontstyle;
  UnEnabledFontColor = Data->unenabledfontColor;
  FontColor = Data->fontcolor;
  ActiveFontColor = Data->activefontcolor;
  DownFontColor = Data->downfontcolor;
  TextRect = Data->textrect;
  DownRect = Data->downrect;
  ItemLeftOffset = Data->itemleftoffset;
  ItemRightOffset = Data->itemrightoffset;
  StretchEffect = Data->stretcheffect;
  AnimateSkinRect = Data->animateskinrect;
  FrameCount = Data->framecount;
  AnimateInterval = Data->animateinterval;
  InActiveAnimation = Data->inactiveanimation;
  // Down falls back to the active look, then to the normal look, so a pressed item always has a
  // source rect.
  if (Empty(DownRect))
    DownRect = Empty(ActiveSkinRect) ? SkinRect : ActiveSkinRect;
  // With no active rect there is nothing to fade toward, so morphing is off for this item.
  if (Empty(ActiveSkinRect))
    Morphing = false;
}

bool TskSkinMainMenuBarItem::EnableAnimation() const
{
  TskSkinData* skin = Bar->SkinDataOf();
  return !Empty(AnimateSkinRect) && skin && !skin->Empty && skin->EnableSkinEffects;
}

WideString TskSkinMainMenuBarItem::Caption() const
{
  // An object with no menu item gets an empty caption.
  return MenuTextToWide(MenuItem ? MenuItem->GetCaption() : String());
}

void TskSkinMainMenuBarItem::SetItemFont(TCanvas* Cnvs) const
{
  TFont* font = Cnvs->GetFont();
  // The skin font is used only when the item has a record and the bar's UseSkinFont is set; the
  // charset comes from the skin's resource strings when present, else from the bar's default font.
  if (HasSkin && Bar->UseSkinFont) {
    font->SetName(FontName);
    font->SetStyle(FontStyle);
    font->SetHeight(FontHeight);
  } else {
    font->Assign(Bar->GetDefItemFont());
  }
  TskSkinData* skin = Bar->SkinDataOf();
  font->SetCharset(skin && skin->GetResourceStrData() ? skin->GetResourceStrData()->CharSet
                                                       : Bar->GetDefItemFont()->GetCharset());
}

// Places the item right after the previous menu item (MDI buttons are skipped) and decides whether
// it still fits.
void TskSkinMainMenuBarItem::Layout(TCanvas* Cnvs)
{
  SetItemFont(Cnvs);
  TRect calc{0, 0, 0, 0};
  // DT_CALCRECT only measures the caption into calc; nothing is drawn.
  DrawWideText(Cnvs, Caption(), calc, DT_CALCRECT | DT_CENTER);
  const int w = RectWidth(calc);
  const TRect& items = Bar->ItemsRect;
  int left = 0;
  for (TskMenuBarObject* obj : Bar->Objects()) {
    if (obj == this)
      break;
    if (dynamic_cast<TskSkinMainMenuBarItem*>(obj))
      left = obj->ObjectBounds.right;
  }
  // With no item before it, the item starts at the left edge of ItemsRect.
  if (left == 0)
    left = items.left;
  // The skinned width swaps the record's text rect width for the caption width plus 2; e.g. skin
  // 80, text rect 60, caption 35 gives 80-60+35+2 = 57. The skinless width is the caption plus 12,
  // and the item fills the items area's height.
  if (HasSkin)
    ObjectBounds = Rect(left, items.top, left + RectWidth(SkinRect) - RectWidth(TextRect) + w + 2,
                        items.top + RectHeight(SkinRect));
  else
    ObjectBounds = Rect(left, items.top, left + w + 12, items.bottom);
  // With ScrollMenu the last 5 pixels are kept free for the track mark.
  const int limit = Bar->ScrollMenu ? items.right - 5 : items.right;
  // The first time an item falls out, it saves its Enabled state and is disabled; it gets that
  // state back when it fits again. InBar guards the swap so that repeated layouts never overwrite
  // SavedEnabled with false.
  if (ObjectBounds.right > limit) {
    Bar->HiddenItems = true;
    if (InBar) {
      SavedEnabled = Enabled;
      Enabled = false;
      InBar = false;
    }
  } else if (!InBar) {
    InBar = true;
    Enabled = SavedEnabled;
  }
}

// Frames are numbered from 1 and cut down the strip when the animation rect is taller than the
// skin rect, else across it; e.g. a strip 100 high with 5 frames gives frame 2 as rows 20..40.
// With no frames the rect is empty.
TRect TskSkinMainMenuBarItem::FrameRect(int Index) const
{
  const TRect& a = AnimateSkinRect;
  if (FrameCount <= 0)
    return TRect{};
  if (RectHeight(a) > RectHeight(SkinRect)) {
    const int h = RectHeight(a) / FrameCount;
    return Rect(a.left, a.top + h * (Index - 1), a.right, a.top + h * Index);
  }
  const int w = RectWidth(a) / FrameCount;
  return Rect(a.left + w * (Index - 1), a.top, a.left + w * Index, a.bottom);
}

void TskSkinMainMenuBarItem::BuildImage(TBitmap* B, TCanvas* BarCanvas, const TRect& Source, bool HotLook)
{
  if (!SkinPicture || SkinPicture->Empty())
    return;
  const int w = RectWidth(ObjectBounds), h = RectHeight(ObjectBounds);
  // Comparing against SkinRect picks out the normal look only; hot, down and frame looks are
  // always cut from the picture.
  if (Bar->ItemTransparent() && Source == SkinRect) {
    B->SetSize(w, h);
    B->GetCanvas()->CopyRect(Rect(0, 0, w, h), BarCanvas, ObjectBounds);
  } else {
    BuildHorzSkinBitmap(ItemLeftOffset, ItemRightOffset, B, SkinPicture, Source, w, h, HotLook && StretchEffect);
  }
  TCanvas* c = B->GetCanvas();
  SetItemFont(c);
  c->GetBrush()->SetStyle(bsClear);
  // The colour is chosen in the order pressed, hot, enabled; an item that is none of these keeps
  // the unenabled colour.
  TColor color = UnEnabledFontColor;
  if (Pressed)
    color = DownFontColor;
  else if (HotLook)
    color = ActiveFontColor;
  else if (MenuItem && MenuItem->GetEnabled())
    color = FontColor;
  c->GetFont()->SetColor(color);
  TRect calc{0, 0, 0, 0};
  DrawWideText(c, Caption(), calc, DT_CALCRECT | DT_CENTER);
  TRect text = Rect(TextRect.left, TextRect.top, TextRect.left + RectWidth(calc) + 2, TextRect.top + RectHeight(calc));
  // An OnDrawItem handler replaces the caption drawing and gets this object, the image canvas, the
  // text rect and the hot flag.
  if (MenuItem && MenuItem->OnDrawItem)
    MenuItem->OnDrawItem(this, c, text, HotLook);
  else
    DrawWideText(c, Caption(), text, Bar->DrawTextBiDiModeFlags(DT_CENTER | DT_VCENTER));
}

void TskSkinMainMenuBarItem::DrawDefault(TCanvas* Cnvs)
{
  // Layout runs first, so an item that no longer fits is not drawn at all.
  Layout(Cnvs);
  if (!InBar)
    return;
  TBitmap b;
  b.SetSize(RectWidth(ObjectBounds), RectHeight(ObjectBounds));
  TCanvas* c = b.GetCanvas();
  TRect r = DrawDefaultFace(c, Rect(0, 0, b.GetWidth(), b.GetHeight()), Pressed, Hovered);
  SetItemFont(c);
  c->GetFont()->SetColor(Bar->GetDefItemFont()->GetColor());
  c->GetBrush()->SetStyle(bsClear);
  TRect calc{0, 0, 0, 0};
  DrawWideText(c, Caption(), calc, DT_CALCRECT | DT_CENTER);
  // Centres the measured caption height in the face; pressed shifts it by 1,1.
  r.top = r.top + RectHeight(r) / 2 - RectHeight(calc) / 2;
  r.bottom = r.top + RectHeight(calc);
  if (Pressed)
    OffsetRect(&r, 1, 1);
  if (MenuItem && MenuItem->OnDrawItem)
    MenuItem->OnDrawItem(this, c, r, Hot);
  else
    DrawWideText(c, Caption(), r, Bar->DrawTextBiDiModeFlags(DT_CENTER | DT_VCENTER));
  Cnvs->Draw(ObjectBounds.left, ObjectBounds.top, &b);
}

// The source look is chosen in the order down, animation frame, fade in progress, hot, normal.
void TskSkinMainMenuBarItem::Draw(TCanvas* Cnvs)
{
  if (!HasSkin) {
    DrawDefault(Cnvs);
    return;
  }
  if (Empty(SkinRect) || Empty(TextRect))
    return;
  Layout(Cnvs);
  if (!InBar)
    return;
  TRect source = SkinRect;
  bool hot = false;
  if (Pressed) {
    source = DownRect;
    hot = true;
  } else if (EnableAnimation() && FrameIndex >= 1 && FrameIndex <= FrameCount) {
    source = FrameRect(FrameIndex);
    hot = true;
  } else if (EnableMorphing() && FadeUnderWay()) {
    TBitmap cold, hotLook;
    BuildImage(&cold, Cnvs, SkinRect, false);
    BuildImage(&hotLook, Cnvs, ActiveSkinRect, true);
    DrawBlend(Cnvs, &cold, &hotLook);
    return;
  } else if (Hot) {
    source = Empty(ActiveSkinRect) ? SkinRect : ActiveSkinRect;
    hot = true;
  }
  TBitmap image;
  BuildImage(&image, Cnvs, source, hot);
  if (!image.Empty())
    Cnvs->Draw(ObjectBounds.left, ObjectBounds.top, &image);
}

// An animated item runs the bar's shared animate timer, reset to this item's interval when it
// differs; other items fall back to morphing or an immediate redraw.
void TskSkinMainMenuBarItem::ReDraw()
{
  if (EnableAnimation()) {
    TTimer* timer = Bar->GetAnimateTimer();
    if (static_cast<int>(timer->GetInterval()) != AnimateInterval)
      timer->SetInterval(static_cast<Cardinal>(AnimateInterval));
    timer->SetEnabled(true);
    return;
  }
  TskMenuBarObject::ReDraw();
}

// FrameIndex moves toward FrameCount+1 while hot and toward 0 while cold, redrawing each step;
// e.g. hot with FrameCount 4 goes 1..5 and then returns false, telling the caller that nothing
// moved.
bool TskSkinMainMenuBarItem::AnimateStep()
{
  if (!EnableAnimation())
    return false;
  if (Hot && FrameIndex <= FrameCount) {
    ++FrameIndex;
  } else if (!Hot && FrameIndex > 0) {
    --FrameIndex;
  } else {
    return false;
  }
  Draw(Bar->GetCanvas());
  return true;
}

void TskSkinMainMenuBarItem::MouseEnter()
{
  // Finds the sibling item that is open (Pressed) and the one that is lit (Hot) among the bar's
  // objects.
  const auto siblings = FindTopMenuItemSiblings(
      Bar->Objects(), this, [](const TskSkinMainMenuBarItem& I) { return I.Pressed; },
      [](const TskSkinMainMenuBarItem& I) { return I.Hot; });
  TskSkinMainMenuBarItem* down = siblings.Open;
  TskSkinMainMenuBarItem* hot = siblings.Lit;
  if (down && (!MenuItem || MenuItem->GetCount() == 0 || !MenuItem->GetEnabled())) {
    // Nothing to open here (no sub-items, or the menu item was disabled since the bar was built):
    // the open menu closes through the form, which ends the menu mode, so that no mode without a
    // menu is left holding the application's keys; this item is only lit.
    down->SetDown(false);
    if (TskSkinnedForm* form = Bar->GetSkinnedForm(); form && form->GetSkinMenu())
      form->GetSkinMenu()->CloseMenu();
    down = nullptr;
  }
  // Moving from an open item onto one with sub-items switches menus: the old item is released, and
  // this one becomes fully hot (factor 1, no fade) and pressed, which pops up its sub-menu.
  if (down) {
    down->SetDown(false);
    Hot = Hovered = true;
    if (EnableMorphing())
      MorphFactor = 1;
    SetDown(true);
    return;
  }
  // Only one item stays lit: the previously hot sibling is turned off before this one lights.
  if (hot)
    hot->MouseLeave();
  Hovered = Hot = true;
  ReDraw();
  if (Bar->OnItemMouseEnter)
    Bar->OnItemMouseEnter(MenuItem);
  if (MenuItem && Bar->GetHint() != MenuItem->GetHint())
    Bar->SetHint(MenuItem->GetHint());
}

void TskSkinMainMenuBarItem::MouseLeave()
{
  Hot = Hovered = false;
  // Unless inactiveanimation is set, leaving drops the frame animation back to the normal look at
  // once.
  if (EnableAnimation() && !InActiveAnimation) {
    FrameIndex = 0;
    Draw(Bar->GetCanvas());
  }
  if (EnableMorphing() && Pressed)
    MorphFactor = 0;
  ReDraw();
  if (Bar->OnItemMouseLeave)
    Bar->OnItemMouseLeave(MenuItem);
}

// Only a left click on an enabled item acts, and only with a skinned form; the click event gets
// the record name before anything opens or runs.
void TskSkinMainMenuBarItem::MouseDown(int, int, TMouseButton Button)
{
  TskSkinnedForm* form = Bar->GetSkinnedForm();
  // The menu item may have been disabled since the bar was built: it neither opens nor runs.
  if (!Enabled || (MenuItem && !MenuItem->GetEnabled()) || !form || Button != mbLeft)
    return;
  if (Bar->OnMainMenuItemClick)
    Bar->OnMainMenuItemClick(ObjectName);
  if (MenuItem && MenuItem->GetCount() > 0) {
    Bar->MenuActive = true;
    SetDown(true);
    return;
  }
  // Any main menu mode is ended and the form's open flag cleared before the command is dispatched.
  if (form->MainMenuMode)
    form->EndMainMenu();
  form->SetMenuOpenFlag(false);
  if (EnableMorphing())
    ReDraw();
  else
    Bar->RedrawObject(this);
  if (MenuItem)
    if (TMenu* menu = MenuItem->GetParentMenu())
      menu->DispatchCommand(MenuItem->GetCommand());
}

// Pressing redraws the item as down, fires the form's OnMainMenuEnter only when menu mode is not
// already on, and then opens the sub-menu. Releasing clears Pressed and Hot and returns the item
// to its normal look through the animation, a fade or a plain redraw.
void TskSkinMainMenuBarItem::SetDown(bool Value)
{
  if (Value) {
    Pressed = true;
    Bar->RedrawObject(this);
    TskSkinnedForm* form = Bar->GetSkinnedForm();
    if (form && !form->MainMenuMode && form->OnMainMenuEnter)
      form->OnMainMenuEnter(Bar);
    PopupSubMenu();
    return;
  }
  Pressed = Hot = false;
  if (EnableAnimation()) {
    if (InActiveAnimation) {
      // With inactiveanimation the frames run back down from FrameCount+1, so the animation plays
      // out.
      FrameIndex = FrameCount + 1;
      ReDraw();
    } else {
      FrameIndex = 0;
      Bar->RedrawObject(this);
    }
  } else if (EnableMorphing()) {
    // Starting at 1 with Hot false fades the item from the active look back to normal.
    MorphFactor = 1;
    ReDraw();
  } else {
    Bar->RedrawObject(this);
  }
}

// The item's bounds are turned into screen coordinates, the form is put into main-menu mode with
// this bar, and the skinned menu then pops up the item's sub-items, upward when PopupToUp is set.
void TskSkinMainMenuBarItem::PopupSubMenu()
{
  TskSkinnedForm* form = Bar->GetSkinnedForm();
  if (!form)
    return;
  const TPoint lt = Bar->ClientToScreen(Point(ObjectBounds.left, ObjectBounds.top));
  const TRect r = Rect(lt.x, lt.y, lt.x + RectWidth(ObjectBounds), lt.y + RectHeight(ObjectBounds));
  form->SkinMenuOpen();
  form->MainMenuMode = true;
  form->SetMenuModeBar(Bar);
  if (TskSkinMenu* engine = form->GetSkinMenu())
    engine->Popup(nullptr, Bar->SkinDataOf(), 0, r, MenuItem, Bar->PopupToUp);
}

// ---- TskSkinMainMenuBarButton ----

TskSkinMainMenuBarButton::TskSkinMainMenuBarButton(TskSkinMainMenuBar* ABar, TskDataSkinMainMenuBarButton* Data)
    : TskMenuBarObject(ABar, Data)
{
  if (!Data)
    return;
  HasSkin = true;
  // Command picks both the glyph and the action taken on the maximised child.
  Command = static_cast<Byte>(Data->command);
  DownRect = Data->downrect;
}

void TskSkinMainMenuBarButton::DrawDefault(TCanvas* Cnvs)
{
  const int w = RectWidth(ObjectBounds), h = RectHeight(ObjectBounds);
  if (w <= 0 || h <= 0)
    return;
  TBitmap b;
  b.SetSize(w, h);
  TCanvas* c = b.GetCanvas();
  // The pressed look needs the pointer still over the button; after dragging off a pressed button,
  // it draws raised.
  const bool down = Pressed && Hovered;
  DrawDefaultFace(c, Rect(0, 0, w, h), down, Hovered && !down);
  // The glyph is placed near the centre; e.g. a 16x14 button gives x=3, y=3, and a press moves it
  // by 1,1.
  int x = w / 2 - 5, y = h / 2 - 4;
  if (down) {
    ++x;
    ++y;
  }
  const TColor color = Enabled ? clBtnText : clBtnShadow;
  switch (Command) {
  case cmClose: DrawCloseGlyph(c, x, y, color); break;
  // The maximise command draws the restore glyph, and DoCommand restores the child to normal.
  case cmMaximize: DrawRestoreGlyph(c, x, y, color); break;
  case cmMinimize: DrawMinimizeGlyph(c, x, y, color); break;
  default: DrawSysMenuGlyph(c, x, y, color); break;
  }
  Cnvs->Draw(ObjectBounds.left, ObjectBounds.top, &b);
}

void TskSkinMainMenuBarButton::Draw(TCanvas* Cnvs)
{
  // A skinned button with no picture falls back to the default look.
  if (!HasSkin || !SkinPicture || SkinPicture->Empty()) {
    DrawDefault(Cnvs);
    return;
  }
  TCanvas* p = SkinPicture->GetCanvas();
  // The down look needs pressed, hovered and a down rect in the record.
  if (Pressed && Hovered && !Empty(DownRect)) {
    Cnvs->CopyRect(ObjectBounds, p, DownRect);
  } else if (EnableMorphing() && FadeUnderWay()) {
    TBitmap cold, hotLook;
    for (TBitmap* b : {&cold, &hotLook}) {
      b->SetSize(RectWidth(ObjectBounds), RectHeight(ObjectBounds));
      b->GetCanvas()->CopyRect(Rect(0, 0, b->GetWidth(), b->GetHeight()), p, b == &cold ? SkinRect : ActiveSkinRect);
    }
    DrawBlend(Cnvs, &cold, &hotLook);
  } else {
    Cnvs->CopyRect(ObjectBounds, p, Hot && !Empty(ActiveSkinRect) ? ActiveSkinRect : SkinRect);
  }
}

void TskSkinMainMenuBarButton::MouseEnter()
{
  // While the system-menu button is pressed its menu is open, so entering only sets the flags and
  // does not redraw.
  if (Command == cmSysMenu && Pressed) {
    Hovered = Hot = true;
  } else if (Pressed && EnableMorphing()) {
    Hovered = Hot = true;
    Bar->RedrawObject(this);
  } else {
    TskMenuBarObject::MouseEnter();
  }
}

void TskSkinMainMenuBarButton::MouseLeave()
{
  // Leaving a pressed system-menu button sets the factor to 1 and clears the flags without
  // redrawing.
  if (Command == cmSysMenu && Pressed) {
    if (EnableMorphing())
      MorphFactor = 1;
    Hovered = Hot = false;
  } else if (Pressed && EnableMorphing()) {
    Hovered = Hot = false;
    Bar->RedrawObject(this);
  } else {
    TskMenuBarObject::MouseLeave();
  }
}

// A press only marks the button down, except for the system-menu button, which acts at once; the
// other buttons act on release.
void TskSkinMainMenuBarButton::MouseDown(int, int, TMouseButton Button)
{
  if (!Enabled || Button != mbLeft || Pressed)
    return;
  Pressed = true;
  if (EnableMorphing() && !Empty(DownRect))
    MorphFactor = 1;
  Bar->RedrawObject(this);
  if (Command == cmSysMenu)
    DoCommand();
}

void TskSkinMainMenuBarButton::MouseUp(int, int, TMouseButton Button)
{
  if (!Enabled || Button != mbLeft)
    return;
  // The system-menu button stays pressed while its menu is open; any other button is released and
  // runs only if the pointer is still over it.
  if (Command != cmSysMenu) {
    Pressed = false;
    Bar->RedrawObject(this);
    if (EnableMorphing())
      ReDraw();
  }
  if (Hot && Command != cmSysMenu)
    DoCommand();
}

// A double-click on the system-menu button closes the open menu, ends the form's menu state and
// closes the maximised child.
void TskSkinMainMenuBarButton::DblClick()
{
  if (Command != cmSysMenu)
    return;
  TskSkinnedForm* child = GetMaximizedChildSkinForm();
  TskSkinnedForm* form = Bar->GetSkinnedForm();
  if (!child || !form)
    return;
  if (TskSkinMenu* engine = form->GetSkinMenu())
    engine->CloseMenu();
  form->SkinMenuClose();
  child->OwnerForm()->Close();
}

void TskSkinMainMenuBarButton::DoCommand()
{
  // Every command acts on the maximised child's skinned form; without one nothing happens.
  TskSkinnedForm* child = GetMaximizedChildSkinForm();
  if (!child)
    return;
  switch (Command) {
  case cmClose: child->OwnerForm()->Close(); break;
  case cmMaximize: child->SetSkinWindowState(wsNormal); break;
  case cmMinimize: child->SetSkinWindowState(wsMinimized); break;
  case cmSysMenu: {
    // The bar is repainted so that the pressed button shows before the menu opens.
    Bar->Repaint();
    TskSkinnedForm* form = Bar->GetSkinnedForm();
    if (!form || !form->GetSkinMenu())
      return;
    const TPoint lt = Bar->ClientToScreen(Point(ObjectBounds.left, ObjectBounds.top));
    const TRect r = Rect(lt.x, lt.y, lt.x + RectWidth(ObjectBounds), lt.y + RectHeight(ObjectBounds));
    // The form's menus skin data is used when set, else the form's own skin data.
    TskSkinData* skin = form->GetMenusSkinData() ? form->GetMenusSkinData() : form->GetSkinData();
    // The popup lists the child's system-menu items below the button, with the bar passed as
    // owner.
    TMenuItem* items = child->GetSystemMenuItems();
    form->SkinMenuOpen();
    form->GetSkinMenu()->Popup(Bar, skin, 0, r, items, Bar->PopupToUp);
    break;
  }
  default: break;
  }
}
