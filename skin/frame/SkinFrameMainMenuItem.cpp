// The main-menu items of a skinned frame.
#include "skin/frame/SkinFrameMainMenuItem.h"

#include <algorithm>

#include "skin/foundation/SkinData.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinEffectBmp.h"
#include "skin/frame/SkinnedForm.h"
#include "skin/frame/TopMenuItemSiblings.h"
#include "skin/input/SkinMenuItem.h"

TskSkinMainMenuItem::TskSkinMainMenuItem(TskSkinnedForm* AParent, TskDataSkinMainMenuItem* Data)
    : TskActiveSkinObject(AParent, Data)
{
  if (!Data->fontname.empty())
    FontName = Data->fontname;
  // A height of zero or less in the data falls back to 14.
  FontHeight = Data->fontheight > 0 ? Data->fontheight : 14;
  FontStyle = Data->fontstyle;
  UnEnabledFontColor = Data->unenabledfontColor;
  FontColor = Data->fontcolor;
  ActiveFontColor = Data->activefontcolor;
  DownFontColor = Data->downfontcolor;
  TextRect = Data->textrect;
  DownRect = Data->downrect;
  // Negative offsets are clamped to 0, so BuildImage never copies a negative-width edge.
  ItemLeftOffset = std::max(0, Data->itemleftoffset);
  ItemRightOffset = std::max(0, Data->itemrightoffset);
  // An empty pressed look falls back to the hot look, or to the normal look when the skin has no
  // hot look.
  if (RectWidth(DownRect) <= 0 || RectHeight(DownRect) <= 0)
    DownRect = IsNullRect(ActiveSkinRect) ? SkinRect : ActiveSkinRect;
  // With no hot look there is nothing to morph toward, so morphing is switched off.
  if (IsNullRect(ActiveSkinRect))
    Morphing = false;
  // Fits and SavedEnabled let Draw disable an item that overflows the menu bar and restore its own
  // setting once the item fits again.
  SavedEnabled = Enabled;
  Fits = true;
}

void TskSkinMainMenuItem::SetFont(TCanvas* Cnvs)
{
  TFont* font = Cnvs->GetFont();
  font->SetName(FontName);
  font->SetStyle(FontStyle);
  font->SetHeight(FontHeight);
}

TRect TskSkinMainMenuItem::LayoutRect(TCanvas* Cnvs)
{
  SetFont(Cnvs);
  TRect calc{0, 0, 0, 0};
  const WideString caption = MenuTextToWide(MenuItem ? MenuItem->GetCaption() : String());
  // DT_CALCRECT only measures the caption, with the form's bidi flags, and draws nothing.
  DrawWideText(Cnvs, caption, calc, Parent->OwnerForm()->DrawTextBiDiModeFlags(DT_CALCRECT | DT_CENTER));
  const int t = RectWidth(calc);
  int left = 0;
  // The item starts at the right edge of the last main-menu item before it in the parent's object
  // list. The first item starts at the menu area's left edge.
  for (TskActiveSkinObject* obj : Parent->Objects()) {
    if (obj == this)
      break;
    if (dynamic_cast<TskSkinMainMenuItem*>(obj))
      left = obj->ObjectRect.right;
  }
  if (left == 0)
    left = Parent->MainMenuRect.left;
  const int top = Parent->MainMenuRect.top;
  // The item keeps the skin's non-text margins around a caption-sized text area. For a 60-wide
  // SkinRect, a 40-wide TextRect and a 25-wide caption, the width is 60 - 40 + 25 + 2 = 47.
  const int width = RectWidth(SkinRect) - RectWidth(TextRect) + t + 2;
  return Rect(left, top, left + width, top + RectHeight(SkinRect));
}

void TskSkinMainMenuItem::BuildImage(TBitmap* B, const TRect& S, bool Hot)
{
  const int w = RectWidth(ObjectRect), h = RectHeight(ObjectRect);
  B->SetSize(w, h);
  TCanvas* c = B->GetCanvas();
  TCanvas* p = ActivePicture->GetCanvas();
  const int l = ItemLeftOffset, r = ItemRightOffset;
  if (l > 0)
    c->CopyRect(Rect(0, 0, l, h), p, Rect(S.left, S.top, S.left + l, S.bottom));
  if (r > 0)
    c->CopyRect(Rect(w - r, 0, w, h), p, Rect(S.right - r, S.top, S.right, S.bottom));
  // The middle of S, without its fixed left and right columns, is tiled across the item. If the
  // middle has no width, only the edges are drawn.
  const int d = RectWidth(S) - l - r;
  if (d > 0) {
    // For w=47, l=r=5 and d=10, tiles go at x=5, 15, 25 and 35, and the last is cut to min(10, 42
    // - 35) = 7.
    for (int x = l; x < w - r; x += d) {
      const int cut = std::min(d, w - r - x);
      c->CopyRect(Rect(x, 0, x + cut, h), p, Rect(S.left + l, S.top, S.left + l + cut, S.bottom));
    }
  }
  // The text colour is chosen by priority: pressed, then hot, then enabled. When none of these
  // holds, the disabled colour is used.
  TColor color = UnEnabledFontColor;
  if (Down)
    color = DownFontColor;
  else if (Hot)
    color = ActiveFontColor;
  else if (MenuItem && MenuItem->GetEnabled())
    color = FontColor;
  c->GetBrush()->SetStyle(bsClear);
  SetFont(c);
  c->GetFont()->SetColor(color);
  const WideString caption = MenuTextToWide(MenuItem ? MenuItem->GetCaption() : String());
  TRect calc{0, 0, 0, 0};
  const UINT bidi = Parent->OwnerForm()->DrawTextBiDiModeFlags(0);
  DrawWideText(c, caption, calc, DT_CALCRECT | DT_CENTER | bidi);
  // The text box starts at TextRect's top-left corner and is caption width + 2 wide, the same + 2
  // that LayoutRect added.
  TRect text = Rect(TextRect.left, TextRect.top, TextRect.left + RectWidth(calc) + 2, TextRect.top + RectHeight(calc));
  DrawWideText(c, caption, text, DT_CENTER | DT_VCENTER | bidi);
}

void TskSkinMainMenuItem::Draw(TCanvas* Cnvs, bool Alone)
{
  // Without a picture to cut its looks from, or a middle to tile, the item draws nothing.
  if (!SkinReady() || IsNullRect(SkinRect) || IsNullRect(TextRect) || !ActivePicture || ActivePicture->Empty())
    return;
  TRect r = LayoutRect(Cnvs);
  SavedRect = TRect{};
  const bool nc = Parent->GetSupportNCArea();
  // When the frame draws a non-client area and the item is not drawn alone, an item below the
  // client rect's bottom is shifted up by that bottom onto the canvas. Its layout position is kept
  // in SavedRect.
  if (nc && !Alone && Parent->FrameClientRect.bottom < r.top) {
    SavedRect = r;
    OffsetRect(&r, 0, -Parent->FrameClientRect.bottom);
  }
  ObjectRect = r;
  // An item running past the menu area is not drawn. It is disabled once, with its prior Enabled
  // kept, and ObjectRect is set back to the layout position.
  if (ObjectRect.right > Parent->MainMenuRect.right) {
    if (Fits) {
      SavedEnabled = Enabled;
      Enabled = false;
      Fits = false;
    }
    if (!IsNullRect(SavedRect))
      ObjectRect = SavedRect;
    return;
  }
  // The item fits again, so the Enabled state saved when it overflowed comes back.
  if (!Fits) {
    Fits = true;
    Enabled = SavedEnabled;
  }
  TBitmap image;
  if (Down) {
    BuildImage(&image, DownRect, true);
    Cnvs->Draw(ObjectRect.left, ObjectRect.top, &image);
  } else if (!EnableMorphing() || !MorphUnderWay()) {
    BuildImage(&image, Active && !IsNullRect(ActiveSkinRect) ? ActiveSkinRect : SkinRect, Active);
    Cnvs->Draw(ObjectRect.left, ObjectRect.top, &image);
  } else {
    TBitmap hot;
    BuildImage(&image, SkinRect, false);
    BuildImage(&hot, ActiveSkinRect, true);
    DrawMorph(Cnvs, &image, &hot);
  }
  // ObjectRect returns to layout coordinates after the shifted drawing.
  if (nc && !Alone && !IsNullRect(SavedRect))
    ObjectRect = SavedRect;
}

void TskSkinMainMenuItem::SetDown(bool Value)
{
  Down = Value;
  // Pressing first draws the pressed look and opens the popup. Main-menu mode is entered only
  // once, so OnMainMenuEnter fires only when the mode was off.
  if (Value) {
    Parent->DrawObject(this);
    PopupMenu();
    if (!Parent->MainMenuMode) {
      Parent->MainMenuMode = true;
      if (Parent->OnMainMenuEnter)
        Parent->OnMainMenuEnter(Parent);
    }
    return;
  }
  // Releasing also drops the hot state before the redraw.
  Active = false;
  if (EnableMorphing())
    MorphFactor = 1;
  ReDraw();
}

void TskSkinMainMenuItem::PopupMenu()
{
  if (!MenuItem)
    return;
  TskSkinData* skin = Parent->GetSkinData();
  // The popup is placed at the item's screen rectangle. The skin's mainmenupopupup flag is passed
  // along, or false when there is no skin data.
  Parent->PopupObjectMenu(MenuItem, ScreenObjectRect(), skin && skin->mainmenupopupup);
}

void TskSkinMainMenuItem::MouseEnter()
{
  const auto siblings = FindTopMenuItemSiblings(
      Parent->Objects(), this, [](const TskSkinMainMenuItem& I) { return I.Down; },
      [](const TskSkinMainMenuItem& I) { return I.Active; });
  TskSkinMainMenuItem* down = siblings.Open;
  TskSkinMainMenuItem* hot = siblings.Lit;
  if (down) {
    // With a menu open, moving onto a sibling opens the sibling's menu.
    down->SetDown(false);
    Active = MouseIn = true;
    if (EnableMorphing())
      MorphFactor = 1;
    SetDown(true);
    return;
  }
  // With no menu open, any other lit item is unlit first, so only one item shows the hot look.
  if (hot)
    hot->MouseLeave();
  MouseIn = Active = true;
  ReDraw();
}

void TskSkinMainMenuItem::MouseLeave()
{
  Active = MouseIn = false;
  // A pressed item keeps its pressed look; only its morph factor is reset.
  if (EnableMorphing() && Down)
    MorphFactor = 0;
  ReDraw();
  if (Parent->OnMouseLeaveEvent)
    Parent->OnMouseLeaveEvent(IDName);
}

void TskSkinMainMenuItem::MouseDown(int X, int Y, TMouseButton Button)
{
  // A disabled item ignores every button.
  if (!Enabled)
    return;
  if (Button == mbLeft && MenuItem && MenuItem->GetCount() == 0) {
    SetDown(false);
    // The command may rebuild the menu objects (this one among them): nothing of the object is
    // used after it runs.
    TskSkinnedForm* form = Parent;
    const String id = IDName;
    const TRect rect = ObjectRect;
    TMenuItem* item = MenuItem;
    // The command goes through the owning menu when there is one; a menu item without a parent
    // menu is clicked directly.
    if (TMenu* menu = item->GetParentMenu())
      menu->DispatchCommand(item->GetCommand());
    else
      item->Click();
    if (form->OnMouseDownEvent)
      form->OnMouseDownEvent(id, X, Y, rect, Button);
    return;
  }
  // An item with a submenu opens it on a left press. The base handler runs for such presses and
  // for every other button.
  if (Button == mbLeft && MenuItem)
    SetDown(true);
  TskActiveSkinObject::MouseDown(X, Y, Button);
}
