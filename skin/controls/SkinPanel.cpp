/*
 * Draws a container panel in three looks: unskinned (3D borders and an optional caption bar drawn
 * by hand), skinned (the record's frame with a caption, check image, roll-up arrow and caption
 * frame strip), and transparent (the parent's background with an outlined group frame).
 * GetSkinData copies the panel record into FLook on each paint. AdjustClientRect hands alignment
 * either fixed insets or the NewClRect that CalcSize computes. Rolling up shrinks the panel to its
 * caption, hides visible children and lifts size constraints, and rolling down restores all three.
 * FRealHeight other than -1 marks the rolled state, and FRollingUp keeps AutoSize out during the
 * change. TskSkinPaintPanel adds a paint handler, and TskSkinGroupBox is a panel on the "groupbox"
 * record with caption mode on.
 */
#include "skin/controls/SkinPanel.h"

#include <algorithm>

#include "skin/controls/ComponentReference.h"
#include "skin/foundation/SkinDrawUtils.h"
#include "skin/foundation/SkinGlyphs.h"
#include "skin/foundation/SkinRegions.h"
#include "skin/foundation/SkinStripImages.h"

// The glyph bitmap is owned by the panel through a unique_ptr and always exists.
TskSkinPanel::TskSkinPanel(TComponent* AOwner) : TskSkinCustomControl(AOwner), FGlyph(std::make_unique<TBitmap>())
{
  // Accepts child controls and is opaque, so the panel paints its whole area itself.
  SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csDoubleClicks |
                  csReplicatable);
  // Paint uses this for its direct tiled path; TskSkinPaintPanel turns it off.
  DirectFramePaint = true;
  SetSkinDataName("panel");
  SetBounds(GetLeft(), GetTop(), 150, 150);
}

TskSkinPanel::~TskSkinPanel()
{
  // Drops the free notification so the image list no longer points back at this destroyed panel.
  if (FCaptionImageList)
    FCaptionImageList->RemoveFreeNotification(this);
}

// --- properties ------------------------------------------------------------------------------

void TskSkinPanel::SetImagePosition(TskImagePosition Value)
{
  if (FImagePosition == Value)
    return;
  FImagePosition = Value;
  Repaint();
}

void TskSkinPanel::SetTransparentMode(bool Value)
{
  if (FTransparentMode == Value)
    return;
  FTransparentMode = Value;
  Repaint();
  // At run time, announces the changed look so controls that draw this panel as their background
  // repaint; this is skipped while designing or loading.
  if (!Designing() && !(GetComponentState() & csLoading))
    SendParentImageChanged();
}

void TskSkinPanel::SetCaptionImageList(TCustomImageList* Value)
{
  // Repaints only when SetComponentReference reports that the reference changed.
  if (SetComponentReference(this, FCaptionImageList, Value))
    Repaint();
}

void TskSkinPanel::SetCaptionImageIndex(int Value)
{
  if (FCaptionImageIndex == Value)
    return;
  FCaptionImageIndex = Value;
  Repaint();
}

void TskSkinPanel::SetCheckedMode(bool Value)
{
  FCheckedMode = Value;
  Repaint();
}

void TskSkinPanel::SetChecked(bool Value)
{
  FChecked = Value;
  // In checked mode, the state repaints and can enable or disable every direct child. OnChecked
  // fires on every call, even when the value is the same.
  if (FCheckedMode)
    Repaint();
  if (FAutoEnabledControls && FCheckedMode)
    for (int i = 0; i < GetControlCount(); ++i)
      GetControl(i)->SetEnabled(Value);
  if (OnChecked) {
    TNotifyEvent handler = OnChecked;
    handler(this);
  }
}

void TskSkinPanel::SetGlyph(TBitmap* Value)
{
  // Assign copies the given bitmap; null swaps in a fresh empty bitmap instead.
  if (Value)
    FGlyph->Assign(Value);
  else
    FGlyph = std::make_unique<TBitmap>();
  Repaint();
}

void TskSkinPanel::SetNumGlyphs(int Value)
{
  // Only one or two glyph cells are allowed; the second cell is used while the panel is disabled.
  if (Value < 1 || Value > 2)
    return;
  FNumGlyphs = Value;
  Repaint();
}

void TskSkinPanel::SetSpacing(int Value)
{
  FSpacing = Value;
  Repaint();
}

void TskSkinPanel::SetDefaultAlignment(TAlignment Value)
{
  FDefaultAlignment = Value;
  // Repaints only for the unskinned caption bar.
  if (!Skinned() && FCaptionMode)
    Repaint();
}

void TskSkinPanel::SetRollUpMode(bool Value)
{
  FRollUpMode = Value;
  if (!Skinned() && FCaptionMode)
    Repaint();
}

void TskSkinPanel::SetDefaultCaptionHeight(int Value)
{
  FDefaultCaptionHeight = Value;
  // The caption height moves the unskinned client area, so the children are realigned too.
  if (!Skinned() && FCaptionMode) {
    Repaint();
    Realign();
  }
}

void TskSkinPanel::SetBorderStyle(TskSkinBorderStyle Value)
{
  FBorderStyle = Value;
  // Only the unskinned look draws this border style and insets the client area by it.
  if (!Skinned()) {
    Repaint();
    Realign();
  }
}

void TskSkinPanel::SetCaptionMode(bool Value)
{
  FCaptionMode = Value;
  Repaint();
  Realign();
}

void TskSkinPanel::Notification(TComponent* AComponent, TOperation Operation)
{
  TskSkinCustomControl::Notification(AComponent, Operation);
  // Clears the reference when the image list is destroyed, so no freed list is drawn.
  if (Operation == opRemove && AComponent == FCaptionImageList)
    FCaptionImageList = nullptr;
}

// --- roll-up ---------------------------------------------------------------------------------

void TskSkinPanel::ShowControls()
{
  // Only the children the roll-up hid come back, and only those that are still children.
  for (int i = 0; i < GetControlCount(); ++i) {
    TControl* child = GetControl(i);
    // Only children hidden by the roll-up that are still children come back; children added while
    // rolled up keep their own visibility.
    if (std::find(FHiddenChildren.begin(), FHiddenChildren.end(), child) != FHiddenChildren.end())
      child->SetVisible(true);
  }
  // Cleared so the next roll-up records its list again from scratch.
  FHiddenChildren.clear();
  // Pairs with DisableAlign in HideControls.
  EnableAlign();
}

void TskSkinPanel::HideControls()
{
  // Alignment stays off while the panel is collapsed, so the children are not laid out into the
  // small height.
  DisableAlign();
  FHiddenChildren.clear();
  // Only children that are visible now are recorded, so children that were already invisible stay
  // invisible on roll-down.
  for (int i = 0; i < GetControlCount(); ++i) {
    TControl* child = GetControl(i);
    if (child->GetVisible())
      FHiddenChildren.push_back(child);
  }
  for (TControl* child : FHiddenChildren)
    child->SetVisible(false);
}

int TskSkinPanel::RolledUpHeight()
{
  GetSkinData();
  // Unskinned, or a record with ResizeMode -1: the caption bar plus one pixel. Example: a caption
  // height of 20 gives 21.
  if (!Skinned() || ResizeMode == -1)
    return FDefaultCaptionHeight + 1;
  int w = GetWidth(), h = GetHeight();
  CalcSize(w, h);
  // The frame's height outside the client part. Example: height 150 with a NewClRect of 120 gives
  // 30, clamped to 0..height.
  return std::clamp(GetHeight() - RectHeight(NewClRect), 0, std::max(0, GetHeight()));
}

void TskSkinPanel::ApplyRollUpState(bool Value)
{
  // Set during the size change so CanAutoSize refuses; the catch clears it before passing any
  // exception on.
  FRollingUp = true;
  try {
    // FRealHeight of -1 means not rolled up, so rolling up twice, or down twice, does nothing.
    if (Value && FRealHeight == -1) {
      FRealHeight = GetHeight();
      // Measured before hiding and shrinking, while CalcSize still sees the full height.
      const int rolled = RolledUpHeight();
      HideControls();
      SetHeight(rolled);
    } else if (!Value && FRealHeight != -1) {
      // The full height comes back before the children are shown, so they realign into the whole
      // panel.
      SetHeight(FRealHeight);
      FRealHeight = -1;
      ShowControls();
    }
  } catch (...) {
    FRollingUp = false;
    throw;
  }
  FRollingUp = false;
}

void TskSkinPanel::SetRollUpState(bool Value)
{
  if (FRollUpState == Value)
    return;
  TSizeConstraints* c = GetConstraints();
  // With the mode off, the state is forced to false. A panel still rolled up is rolled down, its
  // constraints are restored and the change is reported; otherwise nothing happens.
  if (!FRollUpMode) {
    // Leaving roll-up mode while rolled up rolls the panel down, so that it never stays
    // collapsed with hidden children while it reports not rolled up.
    FRollUpState = false;
    const bool rolled = FRealHeight != -1;
    if (rolled) {
      ApplyRollUpState(false);
      c->SetMaxWidth(FSavedMaxWidth);
      c->SetMinWidth(FSavedMinWidth);
      c->SetMaxHeight(FSavedMaxHeight);
      c->SetMinHeight(FSavedMinHeight);
      if (OnChangeRollUpState) {
        TNotifyEvent handler = OnChangeRollUpState;
        handler(this);
      }
    }
    return;
  }
  FRollUpState = Value;
  if (Value) {
    // The constraints are kept for the roll-down and lifted while rolled up.
    FSavedMaxWidth = c->GetMaxWidth();
    FSavedMinWidth = c->GetMinWidth();
    FSavedMaxHeight = c->GetMaxHeight();
    FSavedMinHeight = c->GetMinHeight();
    c->SetMaxWidth(0);
    c->SetMinWidth(0);
    c->SetMaxHeight(0);
    c->SetMinHeight(0);
    ApplyRollUpState(true);
  } else {
    // The height returns before the constraints, so the saved minimum and maximum apply to the
    // full height.
    ApplyRollUpState(false);
    c->SetMaxWidth(FSavedMaxWidth);
    c->SetMinWidth(FSavedMinWidth);
    c->SetMaxHeight(FSavedMaxHeight);
    c->SetMinHeight(FSavedMinHeight);
  }
  if (OnChangeRollUpState) {
    TNotifyEvent handler = OnChangeRollUpState;
    handler(this);
  }
}

bool TskSkinPanel::CanAutoSize(int& NewWidth, int& NewHeight)
{
  // While a roll-up changes the height of an AutoSize panel, AutoSize may not override the new
  // height.
  if (FRollingUp && FRollUpMode && GetAutoSize())
    return false;
  return TskSkinCustomControl::CanAutoSize(NewWidth, NewHeight);
}

void TskSkinPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
  if ((FRollUpMode || FCheckedMode) && FCaptionMode && Button == mbLeft) {
    const TPoint p = Point(X, Y);
    // Skinned panels test the caption rectangle worked out while drawing; unskinned panels test
    // the caption bar inside the border.
    const TRect bar = Skinned() ? FNewCaptionRect : Rect(1, 1, GetWidth() - 1, FDefaultCaptionHeight);
    const bool hit = PtInRect(&bar, p) != 0;
    if (hit) {
      // The check state toggles before the roll-up when both modes are on; the base handler always
      // runs afterwards.
      if (FCheckedMode)
        SetChecked(!FChecked);
      if (FRollUpMode)
        SetRollUpState(!FRollUpState);
    }
  }
  TskSkinCustomControl::MouseUp(Button, Shift, X, Y);
}

// --- skin ------------------------------------------------------------------------------------

void TskSkinPanel::GetSkinData()
{
  TskSkinCustomControl::GetSkinData();
  // Reset on every lookup, so an unskinned panel or a record that is not a panel record never
  // keeps a background picture. The other FLook values stay as before.
  FLook.BGPictureIndex = -1;
  if (!Skinned())
    return;
  auto* record = dynamic_cast<TskDataSkinPanelControl*>(SkinControlRecord(FSkinData, FIndex));
  if (!record)
    return;
  FLook.CaptionRect = record->captionrect;
  FLook.Alignment = record->alignment;
  FLook.FontName = record->fontname;
  FLook.FontStyle = record->fontstyle;
  FLook.FontHeight = record->fontheight;
  FLook.FontColor = record->fontcolor;
  FLook.BGPictureIndex = record->bgpictureindex;
  FLook.CheckImageRect = record->checkimagerect;
  FLook.UnCheckImageRect = record->uncheckimagerect;
  FLook.MarkFrameRect = record->markframerect;
  FLook.FrameRect = record->framerect;
  FLook.FrameLeftOffset = record->frameleftoffset;
  FLook.FrameRightOffset = record->framerightoffset;
  FLook.FrameTextRect = record->frametextrect;
}

void TskSkinPanel::ChangeSkinData()
{
  TskSkinCustomControl::ChangeSkinData();
  // Not rolled up: the children realign to the new skin's client area.
  if (FRealHeight == -1) {
    Realign();
    return;
  }
  // Rolled up: the rolled height follows the new skin's frame.
  FRollingUp = true;
  try {
    SetHeight(RolledUpHeight());
  } catch (...) {
    FRollingUp = false;
    throw;
  }
  FRollingUp = false;
}

void TskSkinPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
  TskSkinCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // The unskinned look depends on the size, so it is repainted after any bounds change.
  if (!Skinned())
    Repaint();
}

void TskSkinPanel::CreateParams(TCreateParams& Params)
{
  TskSkinCustomControl::CreateParams(Params);
  // Without these class styles, Windows does not invalidate the whole window on every resize.
  Params.WindowClass.style &= ~(CS_VREDRAW | CS_HREDRAW);
}

// --- client area -----------------------------------------------------------------------------

void TskSkinPanel::SetCaptionFont(TCanvas* Canvas)
{
  TFont* font = Canvas->GetFont();
  // With the skin's font, the name, height and style come from the record. Color is left to the
  // caller, and the charset is set again below.
  if (Skinned() && GetUseSkinFont()) {
    font->SetName(FLook.FontName);
    font->SetHeight(FLook.FontHeight);
    font->SetStyle(FLook.FontStyle);
    font->SetCharset(GetDefaultFont()->GetCharset());
  } else {
    font->Assign(GetDefaultFont());
  }
  if (FSkinData && FSkinData->GetResourceStrData())
    font->SetCharset(FSkinData->GetResourceStrData()->CharSet);
  else
    font->SetCharset(GetDefaultFont()->GetCharset());
}

TRect TskSkinPanel::GetTransparentClientRect()
{
  // Inset by 2. In caption mode, the top starts below the caption's text height.
  if (!FCaptionMode)
    return Rect(2, 2, GetWidth() - 2, GetHeight() - 2);
  SetCaptionFont(GetCanvas());
  return Rect(2, GetCanvas()->TextHeight(GetCaption()), GetWidth() - 2, GetHeight() - 2);
}

TRect TskSkinPanel::GetAdjustedClientRect()
{
  TRect r = Rect(0, 0, GetWidth(), GetHeight());
  AdjustClientRect(r);
  return r;
}

void TskSkinPanel::AdjustClientRect(TRect& R)
{
  // The record is refreshed first, because alignment can run before any paint.
  GetSkinData();
  if (Skinned() && FTransparentMode) {
    R = GetTransparentClientRect();
    return;
  }
  // Unskinned or at design time: one pixel per border side, and the caption height off the top.
  // Example: a 150×150 framed panel with a 20-pixel caption gives (1,21,149,149).
  if (!Skinned() || Designing()) {
    if (FBorderStyle != TskSkinBorderStyle::bvNone)
      InflateRect(&R, -1, -1);
    if (FCaptionMode)
      R.top += FDefaultCaptionHeight;
    return;
  }
  // A background picture, or a record with ResizeMode -1, leaves the whole rectangle to the
  // children.
  if (FLook.BGPictureIndex != -1 || ResizeMode == -1)
    return;
  if (FBorderStyle == TskSkinBorderStyle::bvNone && !FCaptionMode && ResizeMode == 1)
    return;
  int w = GetWidth(), h = GetHeight();
  // CalcSize fills NewClRect for the current size.
  CalcSize(w, h);
  R = NewClRect;
}

// --- caption pieces --------------------------------------------------------------------------

bool TskSkinPanel::HasCaptionImage() const
{
  // A glyph takes precedence over the image list, and the index must fall inside the list.
  return !HasGlyph() && FCaptionImageList && FCaptionImageIndex >= 0 &&
         FCaptionImageIndex < FCaptionImageList->GetCount();
}

// Cell 2 only when the panel is disabled and the strip has two cells.
int TskSkinPanel::GlyphCell() const { return !GetEnabled() && FNumGlyphs == 2 ? 2 : 1; }

int TskSkinPanel::CaptionImageWidth() const
{
  if (HasCaptionImage())
    return FCaptionImageList->GetWidth();
  // One cell's width. Example: a 32-wide glyph with 2 cells gives 16.
  if (HasGlyph())
    return FGlyph->GetWidth() / FNumGlyphs;
  return 0;
}

int TskSkinPanel::CaptionImageHeight() const
{
  if (HasCaptionImage())
    return FCaptionImageList->GetHeight();
  if (HasGlyph())
    return FGlyph->GetHeight();
  return 0;
}

void TskSkinPanel::DrawCaptionImage(TCanvas* Canvas, int X, int Y)
{
  if (HasCaptionImage())
    FCaptionImageList->Draw(Canvas, X, Y, FCaptionImageIndex, GetEnabled());
  else if (HasGlyph())
    DrawGlyphStripFrame(Canvas, X, Y, FGlyph.get(), FNumGlyphs, GlyphCell());
}

void TskSkinPanel::DrawCheckImage(TCanvas* Canvas, int X, int Y, const TRect& Image)
{
  if (!Picture || Picture->Empty())
    return;
  // The cell is clipped to the picture, and nothing is drawn when the cell lies fully outside it.
  TRect inside{};
  const TRect bounds = Rect(0, 0, Picture->GetWidth(), Picture->GetHeight());
  if (!IntersectRect(&inside, &Image, &bounds))
    return;
  TBitmap cell;
  cell.SetSize(RectWidth(inside), RectHeight(inside));
  cell.GetCanvas()->CopyRect(Rect(0, 0, RectWidth(inside), RectHeight(inside)), Picture->GetCanvas(), inside);
  cell.SetTransparent(true);
  // Shifted by whatever was clipped at the left and top. Example: an image left of -3 is drawn 3
  // pixels right of X.
  Canvas->Draw(X + inside.left - Image.left, Y + inside.top - Image.top, &cell);
}

// --- the unskinned look ----------------------------------------------------------------------

void TskSkinPanel::CreateControlDefaultImage(TBitmap* B)
{
  // The base image comes first; borders and the caption bar are drawn over it.
  TskSkinCustomControl::CreateControlDefaultImage(B);
  TCanvas* c = B->GetCanvas();
  const int W = GetWidth(), H = GetHeight();
  TRect R = Rect(0, 0, W, H);
  switch (FBorderStyle) {
  case TskSkinBorderStyle::bvFrame: Frame3D(c, R, clBtnShadow, clBtnShadow, 1); break;
  case TskSkinBorderStyle::bvRaised: Frame3D(c, R, clBtnHighlight, clBtnShadow, 1); break;
  case TskSkinBorderStyle::bvLowered: Frame3D(c, R, clBtnShadow, clBtnHighlight, 1); break;
  case TskSkinBorderStyle::bvNone: break;
  }
  if (!FCaptionMode)
    return;
  // Two nested frames make the caption bar. With the frame style, the bar runs the full width from
  // the edge.
  if (FBorderStyle != TskSkinBorderStyle::bvFrame) {
    R = Rect(1, 1, W - 1, FDefaultCaptionHeight);
    Frame3D(c, R, clBtnShadow, clBtnHighlight, 1);
    Frame3D(c, R, clBtnHighlight, clBtnShadow, 1);
  } else {
    R = Rect(0, 0, W, FDefaultCaptionHeight);
    Frame3D(c, R, clBtnShadow, clBtnShadow, 1);
    Frame3D(c, R, clBtnHighlight, clBtnFace, 1);
  }
  // Leaves 20 pixels at the left for the check box and 10 at the right for the arrow.
  if (FCheckedMode)
    R.left += 20;
  if (FRollUpMode)
    R.right -= 10;
  c->GetFont()->Assign(GetDefaultFont());
  if (FSkinData && FSkinData->GetResourceStrData())
    c->GetFont()->SetCharset(FSkinData->GetResourceStrData()->CharSet);
  const String caption = GetCaption();
  const int y = R.top + RectHeight(R) / 2 - c->TextHeight(caption) / 2;
  // Only a glyph adds its width to the aligned width; an image-list image does not.
  const int cw = c->TextWidth(caption) + (HasGlyph() ? CaptionImageWidth() + FSpacing : 0);
  int x = R.left + 2;
  if (FDefaultAlignment == taRightJustify)
    x = R.right - cw;
  else if (FDefaultAlignment == taCenter)
    x = R.left + 2 + RectWidth(R) / 2 - cw / 2;
  if (FCheckedMode) {
    // A 14-pixel box at x 5..19, centred in the bar, with the check mark drawn inside it.
    const int t = R.top + RectHeight(R) / 2 - 7;
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clBtnShadow);
    c->FrameRect(Rect(5, t, 19, t + 14));
    if (FChecked)
      DrawCheckGlyph(c, 9, t + 3, clBtnText);
  }
  int imageX = 0, imageY = 0;
  const bool image = HasCaptionImage() || HasGlyph();
  // The image takes the aligned start, and the text moves right by the image width plus spacing.
  if (image) {
    imageX = x;
    imageY = R.top + RectHeight(R) / 2 - CaptionImageHeight() / 2;
    x += CaptionImageWidth() + FSpacing;
  }
  c->GetBrush()->SetStyle(bsClear);
  // TextRect clips the caption to the bar.
  c->TextRect(R, x, y, caption);
  if (image)
    DrawCaptionImage(c, imageX, imageY);
  // The arrow sits in the 10 pixels kept free at the right; the argument is 4 while rolled up and
  // 3 otherwise.
  if (FRollUpMode)
    DrawArrowGlyph(c, Rect(R.right, R.top, R.right + 10, R.bottom), clBtnText, FRollUpState ? 4 : 3);
}

// --- the skinned look ------------------------------------------------------------------------

void TskSkinPanel::TileClientPart(TCanvas* Canvas, int W, int H)
{
  // ClRect is relative to SkinRect in the picture; a record without a client part draws nothing.
  const int cw = RectWidth(ClRect), ch = RectHeight(ClRect);
  // A record without a client part has nothing to tile.
  if (cw <= 0 || ch <= 0 || !Picture || Picture->Empty())
    return;
  TBitmap client;
  client.SetSize(cw, ch);
  client.GetCanvas()->CopyRect(Rect(0, 0, cw, ch), Picture->GetCanvas(),
                               Rect(SkinRect.left + ClRect.left, SkinRect.top + ClRect.top,
                                    SkinRect.left + ClRect.right, SkinRect.top + ClRect.bottom));
  // The last column and row are trimmed. Example: W 250 with cw 100 draws widths 100, 100 and 50;
  // an exact multiple gives a zero-width copy, which the test below skips.
  for (int i = 0; i <= W / cw; ++i)
    for (int j = 0; j <= H / ch; ++j) {
      const int ox = std::max(0, (i + 1) * cw - W), oy = std::max(0, (j + 1) * ch - H);
      if (cw - ox > 0 && ch - oy > 0)
        Canvas->CopyRect(Rect(i * cw, j * ch, i * cw + cw - ox, j * ch + ch - oy), client.GetCanvas(),
                         Rect(0, 0, cw - ox, ch - oy));
    }
}

void TskSkinPanel::CreateControlSkinImage(TBitmap* B)
{
  // A borderless, captionless, unstretched panel with ResizeMode 1 gets only the tiled client part
  // and no frame.
  if (FBorderStyle == TskSkinBorderStyle::bvNone && ResizeMode == 1 && !FCaptionMode && !StretchEffect) {
    TileClientPart(B->GetCanvas(), GetWidth(), GetHeight());
    return;
  }
  TskSkinCustomControl::CreateControlSkinImage(B);
  // With ResizeMode of at least 1, the caption rectangle goes through MapSkinRect; MouseUp tests
  // the result.
  FNewCaptionRect = ResizeMode < 1 ? FLook.CaptionRect : MapSkinRect(FLook.CaptionRect);
  if (!GetCaption().empty() && !IsNullRect(FLook.CaptionRect))
    DrawSkinCaption(B);
}

bool TskSkinPanel::DrawsOnFrameTop()
{
  // What CreateControlSkinImage does, without the drawing.
  if (FBorderStyle == TskSkinBorderStyle::bvNone && ResizeMode == 1 && !FCaptionMode && !StretchEffect)
    return true;
  // Sets FNewCaptionRect exactly as CreateControlSkinImage does, so hit testing stays current even
  // without drawing.
  FNewCaptionRect = ResizeMode < 1 ? FLook.CaptionRect : MapSkinRect(FLook.CaptionRect);
  return !GetCaption().empty() && !IsNullRect(FLook.CaptionRect);
}

void TskSkinPanel::DrawSkinCaption(TBitmap* B)
{
  TCanvas* c = B->GetCanvas();
  TRect R = FNewCaptionRect;
  // Twelve pixels at the right are kept for the roll-up arrow.
  if (FRollUpMode)
    R.right -= 12;
  if (FCheckedMode) {
    // The check or uncheck image is chosen by state; the caption moves right by its width plus 2.
    const TRect& image = FChecked ? FLook.CheckImageRect : FLook.UnCheckImageRect;
    const int cw = RectWidth(image), ch = RectHeight(image);
    DrawCheckImage(c, R.left, R.top + RectHeight(R) / 2 - ch / 2, image);
    R.left += cw + 2;
  }
  SetCaptionFont(c);
  // The record's color always applies here, whichever font SetCaptionFont chose.
  c->GetFont()->SetColor(FLook.FontColor);
  const String caption = GetCaption();
  const int tw = c->TextWidth(caption);
  const int y = R.top + RectHeight(R) / 2 - c->TextHeight(caption) / 2;
  const bool image = HasCaptionImage() || HasGlyph();
  const int iw = CaptionImageWidth();
  const int cw = tw + (HasGlyph() ? iw + FSpacing : 0);
  int x = R.left;
  if (FLook.Alignment == taRightJustify)
    x = R.right - cw;
  else if (FLook.Alignment == taCenter)
    x = R.left + RectWidth(R) / 2 - cw / 2;
  int imageX = x, textX = x;
  if (image) {
    // The left position pins the image at R.left + 2 and aligns the text by itself, but never over
    // the image. Example: R.left 10, iw 16 and spacing 4 give an image at 12 and left-aligned text
    // at 32.
    if (FImagePosition == spipLeft) {
      imageX = R.left + 2;
      if (FLook.Alignment == taRightJustify)
        textX = R.right - tw;
      else if (FLook.Alignment == taCenter)
        textX = R.left + RectWidth(R) / 2 - tw / 2;
      else
        textX = R.left + iw + FSpacing + 2;
      textX = std::max(textX, imageX + iw + FSpacing);
    } else {
      imageX = x;
      textX = x + iw + FSpacing;
    }
  }
  if (FRollUpMode) {
    const TRect A = Rect(R.right, R.top, R.right + 10, R.bottom);
    const TRect& mark = FLook.MarkFrameRect;
    // The record's mark piece is copied under the arrow, starting at the caption top.
    if (!IsNullRect(mark) && Picture)
      c->CopyRect(Rect(A.left, A.top, A.left + RectWidth(mark), FNewCaptionRect.top + RectHeight(mark)),
                  Picture->GetCanvas(), mark);
    DrawArrowGlyph(c, A, FLook.FontColor, FRollUpState ? 4 : 3);
  }
  if (!IsNullRect(FLook.FrameRect) && Picture) {
    // extra is the strip's width outside its text part, so the strip is built exactly around the
    // measured text.
    const int extra = RectWidth(FLook.FrameRect) - RectWidth(FLook.FrameTextRect);
    TBitmap strip;
    BuildHorzSkinBitmap(FLook.FrameLeftOffset, FLook.FrameRightOffset, &strip, Picture, FLook.FrameRect,
                        tw + extra, RectHeight(FLook.FrameRect), false);
    int stripX = textX;
    // Right alignment moves the strip left by extra, then moves the text in by the frame's text
    // offset.
    if (FLook.Alignment == taRightJustify) {
      textX -= extra;
      stripX = textX;
      textX += FLook.FrameTextRect.left;
      imageX -= extra;
    } else if (FLook.Alignment == taCenter) {
      stripX = textX - FLook.FrameTextRect.left - 2;
      imageX -= FLook.FrameTextRect.left;
      textX -= 2;
    } else {
      stripX = textX;
      textX += FLook.FrameTextRect.left;
    }
    // Drawn before the text and the image, so both appear on top of the strip.
    if (!strip.Empty())
      c->Draw(stripX, FNewCaptionRect.top, &strip);
  }
  c->GetBrush()->SetStyle(bsClear);
  // TextRect clips the caption to the reduced caption rectangle.
  c->TextRect(R, textX, y, caption);
  if (image)
    DrawCaptionImage(c, imageX, R.top + RectHeight(R) / 2 - CaptionImageHeight() / 2);
}

// --- painting --------------------------------------------------------------------------------

void TskSkinPanel::PanelPaint(TCanvas*) {}

// Called only from Paint when skinned, so FSkinData is set. The whole result is built in B and
// drawn in one step.
void TskSkinPanel::PaintTransparent(bool Outline)
{
  const int W = GetWidth(), H = GetHeight();
  TBitmap B;
  B.SetSize(W, H);
  TCanvas* c = B.GetCanvas();
  PaintParentBackground(this, c);
  const TColor shadow = FSkinData->SkinColors ? FSkinData->SkinColors->cbtnshadow : clBtnShadow;
  // Without a caption outline: a plain one-pixel rectangle when bordered, then the paint hook.
  if (!Outline) {
    if (FBorderStyle != TskSkinBorderStyle::bvNone) {
      c->GetBrush()->SetStyle(bsClear);
      c->GetPen()->SetColor(shadow);
      c->GetPen()->SetWidth(1);
      c->Rectangle(0, 0, W, H);
    }
    PanelPaint(c);
    GetCanvas()->Draw(0, 0, &B);
    return;
  }
  c->GetPen()->SetColor(shadow);
  c->GetPen()->SetWidth(1);
  c->GetBrush()->SetStyle(bsClear);
  SetCaptionFont(c);
  const String caption = GetCaption();
  const int th = c->TextHeight(caption);
  int x = 5;
  // Stored so that MouseUp tests the transparent caption line.
  FNewCaptionRect = Rect(5, 0, W, th + 5);
  if (FCheckedMode) {
    const TRect& image = FChecked ? FLook.CheckImageRect : FLook.UnCheckImageRect;
    DrawCheckImage(c, 5, RectHeight(FNewCaptionRect) / 2 - RectHeight(image) / 2, image);
    x += RectWidth(image) + 5;
  }
  const bool image = HasCaptionImage() || HasGlyph();
  const int imageX = x, imageY = (th + 5) / 2 - CaptionImageHeight() / 2;
  if (image)
    x += CaptionImageWidth() + 2;
  const TRect R = Rect(x, 0, W, th + 5);
  // A "stdlabel" record in the skin overrides the button-text color.
  TColor fontColor = FSkinData->SkinColors ? FSkinData->SkinColors->cbtntext : clBtnText;
  if (auto* label = dynamic_cast<TskDataSkinStdLabelControl*>(
          SkinControlRecord(FSkinData, FindSkinControlIndex(FSkinData, "stdlabel"))))
    fontColor = label->fontcolor;
  c->GetFont()->SetColor(fontColor);
  DrawSingleLineText(c, caption, R);
  TRect measured = R;
  // DT_CALCRECT only measures; T is the drawn caption width where the rule continues.
  DrawTextA(c->GetHandle(), caption.c_str(), static_cast<int>(caption.size()), &measured, DT_CALCRECT);
  const int T = RectWidth(measured);
  if (image)
    DrawCaptionImage(c, imageX, imageY);
  // The group line runs at half the caption height.
  const int h = RectHeight(R) / 2;
  if (FRollUpMode) {
    // With roll-up, the arrow follows the text and the line starts after the arrow.
    DrawArrowGlyph(c, Rect(R.left + T + 3, R.top, R.left + T + 10, R.bottom), fontColor, FRollUpState ? 4 : 3);
    c->GetPen()->SetColor(shadow);
    c->MoveTo(R.left + T + 12, h);
  } else {
    c->MoveTo(R.left + T + 3, h);
  }
  c->LineTo(W, h);
  c->GetPen()->SetColor(shadow);
  // A short stub at the left, then the right, bottom and left sides, leaving a gap in the top edge
  // for the caption.
  c->MoveTo(0, h);
  c->LineTo(4, h);
  c->MoveTo(W - 1, h);
  c->LineTo(W - 1, H - 1);
  c->LineTo(0, H - 1);
  c->LineTo(0, h);
  // The hook draws last, over the frame.
  PanelPaint(c);
  GetCanvas()->Draw(0, 0, &B);
}

void TskSkinPanel::PaintTiledClient(TCanvas* Canvas)
{
  const int W = GetWidth(), H = GetHeight();
  const int cw = RectWidth(ClRect), ch = RectHeight(ClRect);
  if (cw <= 0 || ch <= 0 || !Picture || Picture->Empty())
    return;
  TBitmap client;
  client.SetSize(cw, ch);
  client.GetCanvas()->CopyRect(Rect(0, 0, cw, ch), Picture->GetCanvas(),
                               Rect(SkinRect.left + ClRect.left, SkinRect.top + ClRect.top,
                                    SkinRect.left + ClRect.right, SkinRect.top + ClRect.bottom));
  // Whole cells are tiled; overruns past the edge fall outside the bitmap.
  if (!StretchEffect) {
    for (int i = 0; i <= W / cw; ++i)
      for (int j = 0; j <= H / ch; ++j)
        Canvas->Draw(i * cw, j * ch, &client);
    return;
  }
  switch (StretchType) {
  case stFull: Canvas->StretchDraw(Rect(0, 0, W, H), &client); break;
  // The client part is stretched to the full height, then tiled across.
  case stHorz: {
    TBitmap strip;
    strip.SetSize(cw, H);
    strip.GetCanvas()->StretchDraw(Rect(0, 0, cw, H), &client);
    for (int i = 0; i <= W / cw; ++i)
      Canvas->Draw(i * cw, 0, &strip);
    break;
  }
  case stVert: {
    TBitmap strip;
    strip.SetSize(W, ch);
    strip.GetCanvas()->StretchDraw(Rect(0, 0, W, ch), &client);
    for (int j = 0; j <= H / ch; ++j)
      Canvas->Draw(0, j * ch, &strip);
    break;
  }
  }
}

void TskSkinPanel::PaintBackgroundPicture(TCanvas* Canvas, TBitmap* G)
{
  const int W = GetWidth(), H = GetHeight();
  const int gw = G->GetWidth(), gh = G->GetHeight();
  // Filled with the face color first, so anything the picture leaves uncovered shows the face.
  Canvas->GetBrush()->SetStyle(bsSolid);
  Canvas->GetBrush()->SetColor(FSkinData->SkinColors ? FSkinData->SkinColors->cbtnface : clBtnFace);
  Canvas->FillRect(Rect(0, 0, W, H));
  if (!StretchEffect) {
    for (int x = 0; x < W; x += gw)
      for (int y = 0; y < H; y += gh)
        Canvas->Draw(x, y, G);
    return;
  }
  switch (StretchType) {
  case stFull: {
    // Full stretch fills only the client rectangle that CalcSize computes, not the whole control.
    int w = W, h = H;
    CalcSize(w, h);
    Canvas->StretchDraw(NewClRect, G);
    break;
  }
  case stHorz: {
    TBitmap strip;
    strip.SetSize(gw, H);
    strip.GetCanvas()->StretchDraw(Rect(0, 0, gw, H), G);
    for (int x = 0; x < W; x += gw)
      Canvas->Draw(x, 0, &strip);
    break;
  }
  case stVert: {
    TBitmap strip;
    strip.SetSize(W, gh);
    strip.GetCanvas()->StretchDraw(Rect(0, 0, W, gh), G);
    for (int y = 0; y < H; y += gh)
      Canvas->Draw(0, y, &strip);
    break;
  }
  }
}

void TskSkinPanel::Paint()
{
  // Nothing is painted at zero size, and the record is refreshed before the look is chosen.
  if (GetWidth() <= 0 || GetHeight() <= 0)
    return;
  GetSkinData();
  if (Skinned() && FTransparentMode) {
    PaintTransparent(FCaptionMode);
    return;
  }
  // Unskinned, or stretched without direct painting: the base's buffered paint.
  if (!Skinned() || (!DirectFramePaint && StretchEffect)) {
    TskSkinCustomControl::Paint();
    return;
  }
  // The direct tiled path fills the face color, then draws the client part with no frame.
  if (FBorderStyle == TskSkinBorderStyle::bvNone && ResizeMode == 1 && !FCaptionMode && DirectFramePaint &&
      !GetAlphaBlend()) {
    TBitmap B;
    B.SetSize(GetWidth(), GetHeight());
    B.GetCanvas()->GetBrush()->SetColor(FSkinData->SkinColors ? FSkinData->SkinColors->cbtnface : clBtnFace);
    B.GetCanvas()->FillRect(Rect(0, 0, GetWidth(), GetHeight()));
    PaintTiledClient(B.GetCanvas());
    GetCanvas()->Draw(0, 0, &B);
    return;
  }
  // No background picture index, or an empty picture, falls back to the plain skinned paint.
  TBitmap* G = FLook.BGPictureIndex == -1 ? nullptr : SkinPicture(FSkinData, FLook.BGPictureIndex);
  // A background picture the skin does not have: the plain skinned look.
  if (!G || G->Empty()) {
    TskSkinCustomControl::Paint();
    return;
  }
  TBitmap B;
  B.SetSize(GetWidth(), GetHeight());
  PaintBackgroundPicture(B.GetCanvas(), G);
  GetCanvas()->Draw(0, 0, &B);
}

// --- messages --------------------------------------------------------------------------------

void TskSkinPanel::WMMove(TMessage& Message)
{
  TskSkinCustomControl::WMMove(Message);
  // A transparent panel shows the parent at its new place, so a move repaints it and tells the
  // controls drawn over it.
  if (FTransparentMode) {
    Repaint();
    SendParentImageChanged();
  }
}

void TskSkinPanel::WMParentImageChanged(TMessage&)
{
  // Passes the change on, so nested transparent or blended controls all repaint.
  if (FTransparentMode || GetAlphaBlend()) {
    Repaint();
    SendParentImageChanged();
  }
}

void TskSkinPanel::CMTextChanged(TMessage& Message)
{
  TskSkinCustomControl::CMTextChanged(Message);
  // Only caption mode draws the text, so other panels skip the repaint.
  if (FCaptionMode)
    Repaint();
}

// ---------------------------------------------------------------------------------------------
// TskSkinPaintPanel

TskSkinPaintPanel::TskSkinPaintPanel(TComponent* AOwner) : TskSkinPanel(AOwner) { DirectFramePaint = false; }

void TskSkinPaintPanel::PanelPaint(TCanvas* Canvas)
{
  // The handler gets the canvas and the client rectangle from AdjustClientRect.
  if (OnPanelPaint) {
    TskPaintPanelEvent handler = OnPanelPaint;
    handler(Canvas, GetAdjustedClientRect());
  }
}

void TskSkinPaintPanel::CreateControlDefaultImage(TBitmap* B)
{
  TskSkinPanel::CreateControlDefaultImage(B);
  // Runs after the base image, so the handler draws over the finished panel.
  PanelPaint(B->GetCanvas());
}

void TskSkinPaintPanel::CreateControlSkinImage(TBitmap* B)
{
  TskSkinPanel::CreateControlSkinImage(B);
  PanelPaint(B->GetCanvas());
}

void TskSkinPaintPanel::WMEraseBkgnd(TMessage& Message)
{
  // Draws into the erase DC outside WM_PAINT, and a result of 1 tells Windows the background is
  // done.
  if (!InWMPaint && Message.WParam)
    PaintWindow(reinterpret_cast<HDC>(Message.WParam));
  Message.Result = 1;
}

// ---------------------------------------------------------------------------------------------
// TskSkinGroupBox

TskSkinGroupBox::TskSkinGroupBox(TComponent* AOwner) : TskSkinPanel(AOwner)
{
  SetSkinDataName("groupbox");
  // A group box always shows its caption, which also realigns children below it.
  SetCaptionMode(true);
}
