/*
 * Implements the skinned list frame, a custom control that hosts an owner-drawn inner list,
 * forwards most list properties and events to it, and replaces the list's own scroll bars with
 * skinned bars that it creates and frees on demand. Setters store a value and then repaint,
 * re-arrange or pass it straight to FListBox, so AttachListBox must run before any of them.
 * UpdateScrollBars reads the inner window's scroll range and position and creates or frees the
 * main bar, and UpdateHorizontalExtent does the same for the horizontal-extent bar; every creation
 * or removal ends in ArrangeListBox, which splits the control between the bars and the list.
 * FIndex == -1 (no skin record) selects a default layout with fixed 1–2 pixel borders and 19-pixel
 * bars; otherwise geometry comes from the record copied into FLook. Bar movements flow back to the
 * list as scroll messages or a horizontal paint offset.
 */
#include "skin/input/SkinListFrame.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "skin/controls/ComponentReference.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/input/SkinListItems.h"

TskSkinListFrame::TskSkinListFrame(TComponent* AOwner) : TskSkinCustomControl(AOwner)
{
  // The frame paints itself opaquely and accepts child controls, which the inner list and the bars
  // become.
  SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks | csReplicatable);
  DirectFramePaint = true;
  FillClientArea = false;
  FGlyph = std::make_unique<TBitmap>();
  FDefaultCaptionFont = std::make_unique<TFont>();
  FDefaultCaptionFont->SetName("Arial");
  FDefaultCaptionFont->SetHeight(14);
  // Only the unskinned caption uses this font, so a change repaints only in that case.
  FDefaultCaptionFont->OnChange = [this](TObject* Sender) { OnCaptionFontChange(Sender); };
  GetFont()->SetName("Arial");
  GetFont()->SetHeight(14);
  GetFont()->SetColor(clWindowText);
  GetFont()->SetStyle(0);
  FTabWidths = std::make_unique<TStringList>();
}

TskSkinListFrame::~TskSkinListFrame()
{
  // The repeat timer is stopped before anything it could step is freed.
  FRepeat.Stop();
  // The fields are cleared before the deletes, so a removal notification sent by a dying bar
  // matches nothing in Notification and no later code reaches a freed bar.
  TComponent* bar = FScrollBarComponent;
  TComponent* hbar = FHScrollBarComponent;
  FScrollBar = FHScrollBar = nullptr;
  FScrollBarComponent = FHScrollBarComponent = nullptr;
  delete bar;
  delete hbar;
  if (FImages)
    FImages->RemoveFreeNotification(this);
  TskListBox* list = FListBox;
  FListBox = nullptr;
  delete list;
}

void TskSkinListFrame::AttachListBox(TskListBox* AListBox)
{
  FListBox = AListBox;
  FListBox->SetOwnerListBox(this);
  // Owner-draw with a fixed item height lets the frame paint items from its record and size them
  // through SetItemHeight.
  FListBox->SetStyle(lbOwnerDrawFixed);
  FListBox->SetItemHeight(FDefaultItemHeight);
  FListBox->SetParent(this);
  FListBox->SetVisible(true);
  // Goes through the overridden SetBounds, so an unskinned frame repaints at its initial 120 by
  // 120 size.
  SetBounds(GetLeft(), GetTop(), 120, 120);
}

void TskSkinListFrame::CreateParams(TCreateParams& Params)
{
  TskSkinCustomControl::CreateParams(Params);
  // Without these class styles a resize does not invalidate the whole window; SetBounds decides
  // when to repaint.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// --- properties ------------------------------------------------------------------------------

void TskSkinListFrame::SetShowCaptionButtons(bool Value)
{
  if (FShowCaptionButtons == Value)
    return;
  FShowCaptionButtons = Value;
  Repaint();
}

void TskSkinListFrame::SetTabWidths(TStrings* Value)
{
  FTabWidths->Assign(Value);
  // An empty tab list leaves the list unrepainted.
  if (FTabWidths->GetCount() > 0 && FListBox)
    FListBox->Invalidate();
}

int TskSkinListFrame::GetColumns() const { return FListBox->GetColumns(); }

void TskSkinListFrame::SetColumns(int Value)
{
  FListBox->SetColumns(Value);
  UpdateScrollBars();
}

void TskSkinListFrame::SetRowCount(int Value)
{
  // Zero leaves the height free; any other value fixes it. Unskinned with 20-pixel items, 3 rows
  // give 3*20+4 = 64, or 84 with a 20-pixel caption that CalcHeight counts.
  FRowCount = Value;
  if (FRowCount != 0)
    SetHeight(CalcHeight(FRowCount));
  UpdateScrollBars();
}

void TskSkinListFrame::SetImages(TCustomImageList* Value)
{
  SetComponentReference(this, FImages, Value);
  FListBox->Repaint();
}

void TskSkinListFrame::SetImageIndex(int Value)
{
  FImageIndex = Value;
  FListBox->Repaint();
}

void TskSkinListFrame::SetGlyph(TBitmap* Value)
{
  FGlyph->Assign(Value);
  Repaint();
}

void TskSkinListFrame::SetNumGlyphs(int Value)
{
  FNumGlyphs = Value;
  Repaint();
}

void TskSkinListFrame::SetSpacing(int Value)
{
  FSpacing = Value;
  Repaint();
}

void TskSkinListFrame::SetCaptionMode(bool Value)
{
  FCaptionMode = Value;
  // The caption mode changes layout only for the unskinned frame; a skinned caption comes from the
  // record.
  if (FIndex == -1) {
    ArrangeListBox();
    Repaint();
  }
}

void TskSkinListFrame::SetDefaultCaptionHeight(int Value)
{
  FDefaultCaptionHeight = Value;
  if (FIndex == -1 && FCaptionMode) {
    ArrangeListBox();
    Repaint();
  }
}

void TskSkinListFrame::OnCaptionFontChange(TObject*)
{
  if (FIndex == -1 && FCaptionMode)
    Repaint();
}

void TskSkinListFrame::SetAlignment(TAlignment Value)
{
  if (FAlignment == Value)
    return;
  FAlignment = Value;
  if (FCaptionMode)
    Repaint();
}

void TskSkinListFrame::SetDefaultItemHeight(int Value)
{
  FDefaultItemHeight = Value;
  // With a skin record and UseSkinItemHeight on, the record's item height set in ChangeSkinData
  // stays in force.
  if (FIndex == -1 || !FUseSkinItemHeight)
    FListBox->SetItemHeight(Value);
}

TStrings* TskSkinListFrame::GetItems() const { return FListBox->GetItems(); }

void TskSkinListFrame::SetItems(TStrings* Value)
{
  FListBox->GetItems()->Assign(Value);
  UpdateScrollBars();
}

int TskSkinListFrame::GetItemIndex() const { return FListBox->GetItemIndex(); }
void TskSkinListFrame::SetItemIndex(int Value) { FListBox->SetItemIndex(Value); }
bool TskSkinListFrame::GetMultiSelect() const { return FListBox->GetMultiSelect(); }
void TskSkinListFrame::SetMultiSelect(bool Value) { FListBox->SetMultiSelect(Value); }
bool TskSkinListFrame::GetExtandedSelect() const { return FListBox->GetExtendedSelect(); }
void TskSkinListFrame::SetExtandedSelect(bool Value) { FListBox->SetExtendedSelect(Value); }
bool TskSkinListFrame::GetSorted() const { return FListBox->GetSorted(); }

void TskSkinListFrame::SetSorted(bool Value)
{
  // The main bar is dropped before re-sorting; only a later UpdateScrollBars brings it back if the
  // items still overflow.
  if (FScrollBar)
    FreeScrollBar();
  FListBox->SetSorted(Value);
}

TFont* TskSkinListFrame::GetListBoxFont() const { return FListBox->GetFont(); }
void TskSkinListFrame::SetListBoxFont(TFont* Value) { FListBox->SetFont(Value); }
TPopupMenu* TskSkinListFrame::GetListBoxPopupMenu() const { return FListBox->GetPopupMenu(); }
void TskSkinListFrame::SetListBoxPopupMenu(TPopupMenu* Value) { FListBox->SetPopupMenu(Value); }
bool TskSkinListFrame::GetListBoxTabStop() const { return FListBox->GetTabStop(); }
void TskSkinListFrame::SetListBoxTabStop(bool Value) { FListBox->SetTabStop(Value); }
int TskSkinListFrame::GetListBoxTabOrder() const { return FListBox->GetTabOrder(); }
void TskSkinListFrame::SetListBoxTabOrder(int Value) { FListBox->SetTabOrder(Value); }
TDragMode TskSkinListFrame::GetListBoxDragMode() const { return FListBox->GetDragMode(); }
void TskSkinListFrame::SetListBoxDragMode(TDragMode Value) { FListBox->SetDragMode(Value); }
TDragKind TskSkinListFrame::GetListBoxDragKind() const { return FListBox->GetDragKind(); }
void TskSkinListFrame::SetListBoxDragKind(TDragKind Value) { FListBox->SetDragKind(Value); }
TCursor TskSkinListFrame::GetListBoxDragCursor() const { return FListBox->GetDragCursor(); }
void TskSkinListFrame::SetListBoxDragCursor(TCursor Value) { FListBox->SetDragCursor(Value); }
TDragDropEvent TskSkinListFrame::GetOnListBoxDragDrop() const { return FListBox->OnDragDrop; }
void TskSkinListFrame::SetOnListBoxDragDrop(TDragDropEvent Value) { FListBox->OnDragDrop = std::move(Value); }
TDragOverEvent TskSkinListFrame::GetOnListBoxDragOver() const { return FListBox->OnDragOver; }
void TskSkinListFrame::SetOnListBoxDragOver(TDragOverEvent Value) { FListBox->OnDragOver = std::move(Value); }
TStartDragEvent TskSkinListFrame::GetOnListBoxStartDrag() const { return FListBox->OnStartDrag; }
void TskSkinListFrame::SetOnListBoxStartDrag(TStartDragEvent Value) { FListBox->OnStartDrag = std::move(Value); }
TEndDragEvent TskSkinListFrame::GetOnListBoxEndDrag() const { return FListBox->OnEndDrag; }
void TskSkinListFrame::SetOnListBoxEndDrag(TEndDragEvent Value) { FListBox->OnEndDrag = std::move(Value); }

void TskSkinListFrame::Clear()
{
  FListBox->Clear();
  UpdateScrollBars();
}

int TskSkinListFrame::ItemAtPos(const TPoint& Pos, bool Existing) { return FListBox->ItemAtPos(Pos, Existing); }
bool TskSkinListFrame::GetSelected(int Index) const { return FListBox->GetSelected(Index); }
void TskSkinListFrame::SetTopIndex(int Value) { FListBox->SetTopIndex(Value); }

void TskSkinListFrame::Notification(TComponent* AComponent, TOperation Operation)
{
  TskSkinCustomControl::Notification(AComponent, Operation);
  // Only removals matter; each cleared pair keeps the link and its component in step so neither
  // dangles.
  if (Operation != opRemove)
    return;
  if (AComponent == FImages)
    FImages = nullptr;
  if (AComponent == FScrollBarComponent) {
    FScrollBar = nullptr;
    FScrollBarComponent = nullptr;
  }
  if (AComponent == FHScrollBarComponent) {
    FHScrollBar = nullptr;
    FHScrollBarComponent = nullptr;
  }
}

void TskSkinListFrame::DefaultFontChanged()
{
  // A skinned frame takes its fonts from the record, so the default font is copied only when
  // unskinned.
  if (FIndex == -1)
    GetFont()->Assign(GetDefaultFont());
}

void TskSkinListFrame::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
  TskSkinCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (FIndex == -1)
    Repaint();
}

// --- events of the inner list ----------------------------------------------------------------

int TskSkinListFrame::ItemTextWidth(int Index, TCanvas* Canvas) { return Canvas->TextWidth(GetItems()->Get(Index)); }

void TskSkinListFrame::ListBoxMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  if (OnListBoxMouseDown)
    OnListBoxMouseDown(this, Button, Shift, X, Y);
}

void TskSkinListFrame::ListBoxMouseMove(TShiftState Shift, int X, int Y)
{
  if (OnListBoxMouseMove)
    OnListBoxMouseMove(this, Shift, X, Y);
}

void TskSkinListFrame::ListBoxMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  if (OnListBoxMouseUp)
    OnListBoxMouseUp(this, Button, Shift, X, Y);
}

void TskSkinListFrame::ListBoxClick()
{
  if (OnListBoxClick)
    OnListBoxClick(this);
}

void TskSkinListFrame::ListBoxDblClick()
{
  if (OnListBoxDblClick)
    OnListBoxDblClick(this);
}

void TskSkinListFrame::ListBoxKeyDown(Word& Key, TShiftState Shift)
{
  if (OnListBoxKeyDown)
    OnListBoxKeyDown(this, Key, Shift);
}

void TskSkinListFrame::ListBoxKeyUp(Word& Key, TShiftState Shift)
{
  if (OnListBoxKeyUp)
    OnListBoxKeyUp(this, Key, Shift);
}

void TskSkinListFrame::ListBoxKeyPress(char& Key)
{
  if (OnListBoxKeyPress)
    OnListBoxKeyPress(this, Key);
}

// The base frame lets every message of the inner list through.
void TskSkinListFrame::ListBoxWProc(TMessage&, bool& PassOn) { PassOn = true; }

// --- skin ------------------------------------------------------------------------------------

bool TskSkinListFrame::CopyListRecord(TskDataSkinControl* Record)
{
  // A record of another kind leaves FLook untouched and reports false.
  auto* r = dynamic_cast<TskDataSkinListBox*>(Record);
  if (!r)
    return false;
  TskListBoxLook& l = FLook;
  // A missing state picture falls back to another one: a null rectangle, or one with zero or
  // negative width or height, such as (10,10,10,30), yields Fallback.
  auto orElse = [](const TRect& R, const TRect& Fallback) { return IsNullRect(R) || RectWidth(R) <= 0 || RectHeight(R) <= 0 ? Fallback : R; };
  l.FontName = r->fontname;
  l.FontStyle = r->fontstyle;
  l.FontHeight = r->fontheight;
  l.ItemRect = r->itemrect;
  l.ActiveItemRect = orElse(r->activeitemrect, r->itemrect);
  l.FocusItemRect = orElse(r->focusitemrect, r->itemrect);
  l.ItemLeftOffset = r->itemleftoffset;
  l.ItemRightOffset = r->itemrightoffset;
  l.ItemTextRect = r->itemtextrect;
  l.FontColor = r->fontcolor;
  l.ActiveFontColor = r->activefontcolor;
  l.FocusFontColor = r->focusfontcolor;
  l.CaptionRect = r->captionrect;
  l.CaptionFontName = r->captionfontname;
  l.CaptionFontStyle = r->captionfontstyle;
  l.CaptionFontHeight = r->captionfontheight;
  l.CaptionFontColor = r->captionfontcolor;
  l.UpButtonRect = r->upbuttonrect;
  l.ActiveUpButtonRect = r->activeupbuttonrect;
  // The pressed button states fall back to the hover picture, not the normal one.
  l.DownUpButtonRect = orElse(r->downupbuttonrect, r->activeupbuttonrect);
  l.DownButtonRect = r->downbuttonrect;
  l.ActiveDownButtonRect = r->activedownbuttonrect;
  l.DownDownButtonRect = orElse(r->downdownbuttonrect, r->activedownbuttonrect);
  l.CheckButtonRect = r->checkbuttonrect;
  l.ActiveCheckButtonRect = r->activecheckbuttonrect;
  l.DownCheckButtonRect = orElse(r->downcheckbuttonrect, r->activecheckbuttonrect);
  l.VScrollBarName = r->vscrollbarname;
  l.HScrollBarName = r->hscrollbarname;
  l.BothHScrollBarName = r->bothhscrollbarname;
  l.ShowFocus = r->showfocus;
  l.DisabledButtonsRect = r->disabledbuttonsrect;
  l.ButtonsArea = r->buttonsarea;
  return true;
}

void TskSkinListFrame::GetSkinData()
{
  TskSkinCustomControl::GetSkinData();
  // Only a frame with a record index has a list record to copy.
  if (FIndex != -1)
    CopyListRecord(SkinControlRecord(FSkinData, FIndex));
}

void TskSkinListFrame::SkinBar(IskScrollBarLink* Bar, const String& Name)
{
  // A bar without a skin control gets no name and no skin data.
  if (TskSkinControl* c = ScrollBarControl(Bar)) {
    c->SetSkinDataName(Name);
    c->SetSkinData(FSkinData);
  }
}

void TskSkinListFrame::ChangeSkinData()
{
  TskSkinCustomControl::ChangeSkinData();
  // While this flag is set, UpdateHorizontalExtent frees a visible horizontal bar instead of
  // measuring with a half-applied look.
  FUpdatingSkin = true;
  if (FIndex == -1) {
    FListBox->SetItemHeight(FDefaultItemHeight);
    GetFont()->Assign(GetDefaultFont());
  } else if (FUseSkinItemHeight && RectHeight(FLook.ItemRect) > 0) {
    FListBox->SetItemHeight(RectHeight(FLook.ItemRect));
  }
  if (FScrollBar)
    SkinBar(FScrollBar, FIndex == -1 ? String() : GetColumns() < 1 ? FLook.VScrollBarName : FLook.HScrollBarName);
  if (FHScrollBar) {
    if (FIndex == -1) {
      // Unskinned, a horizontal bar that shares the frame with the main bar takes the default
      // corner-sharing look, 19 pixels high.
      if (FScrollBar)
        ListScrollBarMaker().SetBothLook(FHScrollBar, String(), 19);
      SkinBar(FHScrollBar, String());
    } else {
      SkinBar(FHScrollBar, FScrollBar ? FLook.BothHScrollBarName : FLook.HScrollBarName);
    }
  }
  // The item height may have changed, so a fixed row count is re-applied.
  if (FRowCount != 0)
    SetHeight(CalcHeight(FRowCount));
  ArrangeListBox();
  // The flag is cleared first so this final UpdateScrollBars measures with the new look.
  FUpdatingSkin = false;
  UpdateScrollBars();
  FListBox->Repaint();
}

// --- layout and scroll bars ------------------------------------------------------------------

void TskSkinListFrame::ArrangeListBox()
{
  if (!FListBox)
    return;
  const int w = GetWidth(), h = GetHeight();
  // The unskinned list starts one pixel below the top border, or below the default caption in
  // caption mode.
  int capH = 1;
  if (FIndex != -1) {
    // The record's client rectangle is stretched by the control's growth over the skin picture:
    // SkinRect 100 wide, control 150 wide and ClRect.right 95 give FListRect.right 145.
    FListRect = ClRect;
    FListRect.right += w - RectWidth(SkinRect);
    FListRect.bottom += h - RectHeight(SkinRect);
  } else if (FCaptionMode) {
    capH = FDefaultCaptionHeight;
  }
  int hb = 0;
  TskSkinControl* hbar = ScrollBarControl(FHScrollBar);
  // The horizontal-extent bar is laid out only for single-column lists.
  if (GetColumns() == 0 && hbar && hbar->GetVisible()) {
    if (FIndex == -1) {
      // Unskinned, the bar spans rows h-20 to h-2 and hb is 18, so the list's bottom edge h-2-hb
      // equals the bar's top, h-20.
      hbar->SetBounds(1, h - 20, w - 2, 19);
      hb = hbar->GetHeight() - 1;
    } else {
      hbar->SetBounds(FListRect.left, FListRect.bottom - hbar->GetHeight(), RectWidth(FListRect), hbar->GetHeight());
      hb = hbar->GetHeight();
    }
  }
  TskSkinControl* bar = ScrollBarControl(FScrollBar);
  if (bar && bar->GetVisible()) {
    // A multi-column list's bar is horizontal and runs along the bottom.
    if (FIndex == -1 && GetColumns() > 0) {
      bar->SetBounds(1, h - 20, w - 2, 19);
      FListBoxRect = Rect(2, capH + 1, w - 2, bar->GetTop());
    } else if (FIndex == -1) {
      // The vertical bar runs from the caption down to the horizontal bar, 19 pixels wide at the
      // right edge.
      bar->SetBounds(w - 20, capH, 19, h - 1 - capH - hb);
      FListBoxRect = Rect(2, capH + 1, bar->GetLeft(), h - 2 - hb);
    } else if (GetColumns() > 0) {
      bar->SetBounds(FListRect.left, FListRect.bottom - bar->GetHeight(), RectWidth(FListRect), bar->GetHeight());
      FListBoxRect = FListRect;
      FListBoxRect.bottom -= bar->GetHeight();
    } else {
      bar->SetBounds(FListRect.right - bar->GetWidth(), FListRect.top, bar->GetWidth(), RectHeight(FListRect) - hb);
      FListBoxRect = FListRect;
      FListBoxRect.right -= bar->GetWidth();
      FListBoxRect.bottom -= hb;
    }
  } else if (FIndex == -1) {
    FListBoxRect = Rect(2, capH + 1, w - 2, h - 2);
  } else {
    FListBoxRect = FListRect;
  }
  FListBox->SetBounds(FListBoxRect.left, FListBoxRect.top, RectWidth(FListBoxRect), RectHeight(FListBoxRect));
}

void TskSkinListFrame::CreateScrollBar()
{
  // Multi-column lists scroll by columns, so their main bar is horizontal.
  const TskScrollBarKind kind = GetColumns() > 0 ? sbHorizontal : sbVertical;
  IskScrollBarLink* bar = ListScrollBarMaker().CreateBar(this, kind);
  TskSkinControl* c = ScrollBarControl(bar);
  if (!c)
    return;
  FScrollBar = bar;
  FScrollBarComponent = c;
  c->FreeNotification(this);
  // The bar stays hidden while it is given placeholder bounds, an empty range, a handler and a
  // look.
  c->SetVisible(false);
  c->SetBounds(0, 0, 20, 100);
  bar->SetRange(0, bar->GetMax(), 0, 0);
  bar->OnChange = [this](TObject* Sender) { ScrollBarChange(Sender); };
  SkinBar(bar, FIndex == -1 ? String() : kind == sbVertical ? FLook.VScrollBarName : FLook.HScrollBarName);
  c->SetParent(this);
  // An existing horizontal bar switches to the corner-sharing look once the main bar exists.
  if (FHScrollBar) {
    if (FIndex == -1) {
      ListScrollBarMaker().SetBothLook(FHScrollBar, String(), 19);
      SkinBar(FHScrollBar, String());
    } else {
      ListScrollBarMaker().SetBothLook(FHScrollBar, FLook.BothHScrollBarName, 19);
      SkinBar(FHScrollBar, FLook.BothHScrollBarName);
    }
    FHScrollBar->SetBoth(true);
  }
  // The first arrangement runs while the new bar is still hidden, the second after it is shown, so
  // the list ends beside the bar.
  ArrangeListBox();
  c->SetVisible(true);
  ArrangeListBox();
  Repaint();
}

void TskSkinListFrame::FreeScrollBar()
{
  IskScrollBarLink* bar = FScrollBar;
  if (!bar)
    return;
  TskSkinControl* c = ScrollBarControl(bar);
  // Fields are cleared before the delete, as in the destructor, so the removal notification finds
  // nothing left to clear.
  FScrollBar = nullptr;
  FScrollBarComponent = nullptr;
  c->SetVisible(false);
  delete c;
  ArrangeListBox();
}

void TskSkinListFrame::CreateHScrollBar()
{
  IskScrollBarLink* bar = ListScrollBarMaker().CreateBar(this, sbHorizontal);
  TskSkinControl* c = ScrollBarControl(bar);
  if (!c)
    return;
  FHScrollBar = bar;
  FHScrollBarComponent = c;
  c->FreeNotification(this);
  c->SetVisible(false);
  c->SetBounds(0, 0, 20, 100);
  bar->SetRange(0, bar->GetMax(), 0, 0);
  bar->OnChange = [this](TObject* Sender) { HScrollBarChange(Sender); };
  if (FIndex == -1) {
    if (FScrollBar) {
      ListScrollBarMaker().SetBothLook(bar, String(), 19);
      bar->SetBoth(true);
    }
    SkinBar(bar, String());
  } else if (FScrollBar) {
    ListScrollBarMaker().SetBothLook(bar, FLook.BothHScrollBarName, 19);
    bar->SetBoth(true);
    SkinBar(bar, FLook.BothHScrollBarName);
  } else {
    ListScrollBarMaker().SetBothLook(bar, FLook.HScrollBarName, 19);
    bar->SetBoth(false);
    SkinBar(bar, FLook.HScrollBarName);
  }
  c->SetParent(this);
  c->SetVisible(true);
  ArrangeListBox();
  Repaint();
}

void TskSkinListFrame::FreeHScrollBar()
{
  IskScrollBarLink* bar = FHScrollBar;
  if (!bar)
    return;
  // Without resetting the offset the list would stay scrolled sideways with no bar to scroll it
  // back.
  FListBox->SetHorzOffset(0);
  TskSkinControl* c = ScrollBarControl(bar);
  FHScrollBar = nullptr;
  FHScrollBarComponent = nullptr;
  c->SetVisible(false);
  delete c;
  ArrangeListBox();
  FListBox->Repaint();
}

void TskSkinListFrame::ScrollBarChange(TObject*)
{
  if (!FScrollBar || !FListBox->HandleAllocated())
    return;
  // The position travels in the high word of wParam as a thumb position; the WORD cast keeps only
  // its low 16 bits.
  const WPARAM w = MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(FScrollBar->GetPosition()));
  // Single-column lists scroll vertically; multi-column lists scroll by columns horizontally.
  SendMessage(FListBox->GetHandle(), GetColumns() <= 0 ? WM_VSCROLL : WM_HSCROLL, w, 0);
}

void TskSkinListFrame::HScrollBarChange(TObject*)
{
  if (!FHScrollBar)
    return;
  // Horizontal scrolling is done by painting at an offset, not by scrolling the window.
  FListBox->SetHorzOffset(FHScrollBar->GetPosition());
  FListBox->Repaint();
}

void TskSkinListFrame::UpdateHorizontalExtent()
{
  // A frame without extent support, with the extent switched off, or in the middle of a skin
  // change keeps no horizontal bar.
  if (!UsesHorizontalExtent() || !FHorizontalExtent || FUpdatingSkin) {
    TskSkinControl* c = ScrollBarControl(FHScrollBar);
    if (c && c->GetVisible())
      FreeHScrollBar();
    return;
  }
  // Items are measured in the font they are painted with, the record's font when a skinned frame
  // uses skin fonts.
  TCanvas* canvas = FListBox->GetCanvas();
  if (FIndex != -1 && GetUseSkinFont()) {
    canvas->GetFont()->SetName(FLook.FontName);
    canvas->GetFont()->SetStyle(FLook.FontStyle);
    canvas->GetFont()->SetHeight(FLook.FontHeight);
  } else {
    canvas->GetFont()->Assign(FListBox->GetFont());
  }
  int widest = 0;
  for (int i = 0; i < GetItems()->GetCount(); ++i)
    widest = std::max(widest, ItemTextWidth(i, canvas));
  // Skinned, the margins around the item text are removed: a 200-wide list with ItemRect 100 and
  // ItemTextRect 80 wide leaves 180, and 16-pixel images leave 160.
  int available = FIndex == -1 ? FListBox->GetWidth() - 4
                               : FListBox->GetWidth() + RectWidth(FLook.ItemTextRect) - RectWidth(FLook.ItemRect);
  if (FImages)
    available -= FImages->GetWidth() + 4;
  if (available < widest) {
    if (!FHScrollBar)
      CreateHScrollBar();
    if (FHScrollBar) {
      // With the widest item at 250 and 160 available, the range runs 0..250 with a page of 160,
      // and each step is one digit's width.
      FHScrollBar->SetRange(0, widest, FHScrollBar->GetPosition(), available);
      const int step = canvas->TextWidth("0");
      FHScrollBar->SetSmallChange(step);
      FHScrollBar->SetLargeChange(step);
    }
  } else {
    TskSkinControl* c = ScrollBarControl(FHScrollBar);
    if (c && c->GetVisible())
      FreeHScrollBar();
  }
}

void TskSkinListFrame::UpdateScrollBars()
{
  if (!FListBox || !FListBox->HandleAllocated())
    return;
  HWND h = FListBox->GetHandle();
  const int count = GetItems()->GetCount();
  // The item height is clamped to at least 1 because it divides the list height below.
  const int itemHeight = std::max(1, FListBox->GetItemHeight());
  auto freeVisibleBar = [this] {
    TskSkinControl* c = ScrollBarControl(FScrollBar);
    if (c && c->GetVisible())
      FreeScrollBar();
  };
  int mn = 0, mx = 0;
  if (GetColumns() > 0) {
    GetScrollRange(h, SB_HORZ, &mn, &mx);
    const int p = GetScrollPos(h, SB_HORZ);
    // A column bar needs a horizontal range, a valid position, at least Columns in range and,
    // unless the derived rule says otherwise, more items than fit: a 100-pixel list of 20-pixel
    // items in 3 columns holds 15, so 16 items show the bar.
    if (mx > mn && p <= mx && GetColumns() <= mx &&
        (ColumnBarIgnoresItemCount() || (FListBox->GetHeight() / itemHeight) * GetColumns() < count)) {
      if (!FScrollBar)
        CreateScrollBar();
      if (FScrollBar)
        FScrollBar->SetRange(mn, mx, p, GetColumns());
      return;
    }
    freeVisibleBar();
    return;
  }
  // Horizontal extent applies only to single-column lists.
  UpdateHorizontalExtent();
  // When the fixed row count equals the item count every item is visible, so no vertical bar is
  // kept.
  if (FRowCount > 0 && FRowCount == count) {
    freeVisibleBar();
    return;
  }
  GetScrollRange(h, SB_VERT, &mn, &mx);
  const int p = GetScrollPos(h, SB_VERT);
  const int visible = FListBox->GetHeight() / itemHeight;
  // A 100-pixel list of 20-pixel items shows 5, so a sixth item brings the bar in, with a page and
  // large step of 5.
  if (mx > mn && p <= mx && visible < count) {
    if (!FScrollBar)
      CreateScrollBar();
    if (FScrollBar) {
      FScrollBar->SetRange(mn, mx, p, visible);
      FScrollBar->SetLargeChange(visible);
    }
    return;
  }
  freeVisibleBar();
}

int TskSkinListFrame::CalcHeight(int Rows)
{
  int h;
  if (FIndex == -1) {
    h = Rows * FListBox->GetItemHeight() + 4;
    if (FCaptionMode && CalcHeightCountsCaption())
      h += FDefaultCaptionHeight;
  } else {
    // ClRect.top - ClRect.bottom subtracts the record's client height: SkinRect 120 high, client
    // 80 high, 16-pixel items and 5 rows give 120+80-80 = 120.
    h = RectHeight(SkinRect) + Rows * FListBox->GetItemHeight() + ClRect.top - ClRect.bottom;
  }
  // An existing horizontal bar adds its height so the rows still fit above it.
  if (TskSkinControl* c = ScrollBarControl(FHScrollBar))
    h += c->GetHeight();
  return h;
}
