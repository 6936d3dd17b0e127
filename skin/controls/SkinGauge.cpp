/*
 * Draws a skinned progress gauge and can share one finished picture between gauges that look the
 * same. GetSkinData copies the gauge record into FLook on every paint, and CalcSize works out
 * FNewProgressArea for the control's size. CreateControlSkinImage then draws the frame, the filled
 * part (tiled or stretched between caps) and the text into a bitmap. Paint sends the buffered path
 * to PaintSharedImage, which reuses one file-level image while a key of all its inputs matches. A
 * gauge that is not at skin size instead gets the skin image stretched over it. The constructor
 * and destructor count live gauges so that the last one frees the shared image, and two timers
 * switch between a pause and a run of animation frames.
 */
#include "skin/controls/SkinGauge.h"

#include <algorithm>
#include <memory>
#include <typeinfo>

#include "skin/foundation/SkinEffectBmp.h"
#include "skin/foundation/SkinImages.h"
#include "skin/foundation/SkinRegions.h"

// Everything a shared image was built from: the skin (data, record, picture), the geometry the
// record gives at the control's size, the record's look, and the gauge's value, text and switches.
struct TskSkinGauge::TImageKey {
  const TskSkinData* SkinData = nullptr;
  int Index = -1;
  const TBitmap* Picture = nullptr;
  TRect SkinRect{}, ClRect{}, NewClRect{};
  TPoint LTPoint{}, RTPoint{}, LBPoint{}, RBPoint{};
  TPoint NewLTPoint{}, NewRTPoint{}, NewLBPoint{}, NewRBPoint{};
  bool StretchEffect = false, LeftStretch = false, TopStretch = false, RightStretch = false, BottomStretch = false;
  TskStretchType StretchType = stFull;
  int ResizeMode = 0;
  bool DirectFramePaint = false;
  // Compared through TLook's defaulted operator==, so any change in the record's offsets, font or
  // animation values makes the key differ.
  TLook Look;
  TRect ProgressArea{};
  int Width = 0, Height = 0;
  int MinValue = 0, MaxValue = 0, Value = 0;
  bool Vertical = false;
  String Text;
  bool TextAlphaBlend = false;
  Byte TextAlphaBlendValue = 0;
  // Compared as a pointer, so a different resource-string object counts as a change even when its
  // contents are the same.
  const void* ResourceStrData = nullptr;
  TFontCharset CharSet = DEFAULT_CHARSET;
  // Compares field by field, including the Text string and the pointers by identity; if any one
  // field differs, PaintSharedImage builds a new image.
  bool operator==(const TImageKey&) const = default;
};

namespace {

// The image the last sharing gauge built and what it was built from; alive while gauges are.
struct TSharedGaugeImage {
  // Replaced together with Key whenever a gauge builds a new image; moving in the new unique_ptr
  // frees the bitmap it held before.
  std::unique_ptr<TBitmap> Image;
  // A null Key never matches, which is how ChangeSkinData forces the next rebuild while leaving
  // Image in place.
  std::unique_ptr<TskSkinGauge::TImageKey> Key;
};
// Created on first use by PaintSharedImage and deleted by the destructor of the last live gauge.
TSharedGaugeImage* SharedImage = nullptr;
int LiveGauges = 0;

} // namespace

TskSkinGauge::TskSkinGauge(TComponent* AOwner) : TskSkinCustomControl(AOwner)
{
  // Matched by the decrement in the destructor; the shared image lives only while this count is
  // above zero.
  ++LiveGauges;
  SetSkinDataName("gauge");
  SetBounds(GetLeft(), GetTop(), 100, 20);
}

TskSkinGauge::~TskSkinGauge()
{
  // The timers are created with this gauge as owner, but they are deleted here explicitly before
  // the shared-image bookkeeping.
  FreeTimers();
  // When the last gauge goes, the shared image is deleted; a gauge created later starts again from
  // a null pointer.
  if (--LiveGauges == 0) {
    delete SharedImage;
    SharedImage = nullptr;
  }
}

void TskSkinGauge::FreeTimers()
{
  // Deleting a null pointer does nothing in C++, so this can be called when no animation ever ran;
  // the pointers are reset so AnimationRunning reports false.
  delete FPauseTimer;
  FPauseTimer = nullptr;
  delete FFrameTimer;
  FFrameTimer = nullptr;
}

// --- properties ------------------------------------------------------------------------------

void TskSkinGauge::SetMaxValue(int Value)
{
  FMaxValue = Value;
  // Only lowers Value and never checks MinValue. Example: with range 0..100 and Value 50,
  // SetMaxValue(30) makes Value 30. Repaint draws at once, unlike the deferred Invalidate in
  // SetValue.
  if (FMaxValue < FValue)
    FValue = FMaxValue;
  Repaint();
}

void TskSkinGauge::SetMinValue(int Value)
{
  FMinValue = Value;
  // Only raises Value. Example: with range 0..100 and Value 50, SetMinValue(70) makes Value 70.
  if (FMinValue > FValue)
    FValue = FMinValue;
  Repaint();
}

void TskSkinGauge::SetValue(int Value)
{
  // The maximum is checked first. Example: with range 0..100, SetValue(150) stores 100 and
  // SetValue(-5) stores 0.
  if (Value > FMaxValue)
    Value = FMaxValue;
  else if (Value < FMinValue)
    Value = FMinValue;
  // Setting the same value again causes no invalidation, so a caller can set the value on every
  // tick without extra painting.
  if (Value == FValue)
    return;
  FValue = Value;
  // Invalidate only marks the window, so several quick changes lead to a single paint.
  Invalidate();
}

void TskSkinGauge::SetVertical(bool Value)
{
  FVertical = Value;
  Repaint();
  // The record name changes only at design time and not while streamed properties load, so a saved
  // skin name stays as stored. At run time, GetSkinData sets FVertical again from the record on
  // the next paint.
  if (Designing() && !(GetComponentState() & csLoading))
    SetSkinDataName(Value ? "vgauge" : "gauge");
}

void TskSkinGauge::SetShowPercent(bool Value)
{
  FShowPercent = Value;
  Repaint();
}

void TskSkinGauge::SetShowProgressText(bool Value)
{
  FShowProgressText = Value;
  Repaint();
}

void TskSkinGauge::SetProgressText(const String& Value)
{
  FProgressText = Value;
  Repaint();
}

void TskSkinGauge::SetTextAlphaBlend(bool Value)
{
  FTextAlphaBlend = Value;
  // Repaints only when a record exists and some text is shown, because only the skin-image path
  // uses the blend.
  if (FIndex != -1 && (FShowProgressText || FShowPercent))
    Repaint();
}

void TskSkinGauge::SetTextAlphaBlendValue(Byte Value)
{
  FTextAlphaBlendValue = Value;
  // Changing the amount matters only when blending is on as well.
  if (FIndex != -1 && FTextAlphaBlend && (FShowProgressText || FShowPercent))
    Repaint();
}

void TskSkinGauge::SetProgressAnimationPause(int Value)
{
  // The value is used only when StartProgressAnimation creates the pause timer, so a pause timer
  // that is already running keeps its interval.
  if (Value >= 0)
    FProgressAnimationPause = Value;
}

// --- skin ------------------------------------------------------------------------------------

void TskSkinGauge::GetSkinData()
{
  // After the base lookup, FIndex of -1 means there is no record. FLook then keeps whatever an
  // earlier record left in it.
  TskSkinCustomControl::GetSkinData();
  if (FIndex == -1)
    return;
  // Null when the record found is not a gauge record; FLook is then left unchanged as well.
  auto* record = dynamic_cast<TskDataSkinGaugeControl*>(SkinControlRecord(FSkinData, FIndex));
  if (!record)
    return;
  // A gauge of any size gets no window region: the mask fits the skin's size only.
  if (!FUseSkinSize && record->maskpictureindex != -1)
    MaskPicture = nullptr;
  FLook.ProgressArea = record->progressarea;
  FLook.ProgressRect = record->progressrect;
  FLook.BeginOffset = record->beginoffset;
  FLook.EndOffset = record->endoffset;
  FLook.FontName = record->fontname;
  FLook.FontStyle = record->fontstyle;
  FLook.FontHeight = record->fontheight;
  FLook.FontColor = record->fontcolor;
  FLook.ProgressTransparent = record->progresstransparent;
  FLook.ProgressTransparentColor = record->progresstransparentcolor;
  FLook.ProgressStretch = record->progressstretch;
  FLook.AnimationSkinRect = record->progressanimationskinrect;
  FLook.AnimationCountFrames = record->progressanimationcountframes;
  FLook.AnimationTimerInterval = record->progressanimationtimerinterval;
  // Overrides any Vertical set at run time: on every paint the record decides the orientation.
  FVertical = record->vertical;
}

void TskSkinGauge::ChangeSkinData()
{
  // A skin read again may hold new pictures where the old ones were.
  if (SharedImage)
    SharedImage->Key.reset();
  // The running animation is stopped (its timers freed) and started again after the base reload,
  // so the new record's strip and interval are used. If the new record has no strip,
  // StartProgressAnimation returns early and the animation stays off.
  const bool running = FFrameTimer != nullptr;
  if (running)
    StopProgressAnimation();
  TskSkinCustomControl::ChangeSkinData();
  if (running)
    StartProgressAnimation();
}

void TskSkinGauge::CalcSize(int& W, int& H)
{
  // The requested size is kept so it can be handed back unchanged when the gauge does not use the
  // skin's size.
  const int requestedW = W, requestedH = H;
  TskSkinCustomControl::CalcSize(W, H);
  FNewProgressArea = FLook.ProgressArea;
  if (FIndex != -1 && ResizeMode > 0) {
    // Only a resizable record stretches the progress area, and only along the gauge. Example: skin
    // rectangle 100 wide, area (5,5,95,15), computed W 200 gives area right 195.
    if (FVertical)
      FNewProgressArea.bottom += H - RectHeight(SkinRect);
    else
      FNewProgressArea.right += W - RectWidth(SkinRect);
  }
  if (!FUseSkinSize) {
    // The caller sees its own size again, while FNewProgressArea still follows the size the base
    // computed.
    W = requestedW;
    H = requestedH;
  }
}

// --- values ----------------------------------------------------------------------------------

namespace {

// Value's place between Min and Max as 0..1; 0 for an empty range.
double GaugeFraction(int Value, int Min, int Max)
{
  // An empty range returns 0 and avoids dividing by zero, so equal ends fill nothing and show 0%.
  if (Max == Min)
    return 0.0;
  // The subtraction is done in double, so wide int ranges cannot overflow. Example: Value 25 in
  // 0..200 gives 0.125.
  const double f = (static_cast<double>(Value) - Min) / (static_cast<double>(Max) - Min);
  // The clamp keeps values outside the range, and reversed ends, inside 0..1.
  return std::clamp(f, 0.0, 1.0);
}

} // namespace

TRect TskSkinGauge::CalcProgressRect(const TRect& Area) const
{
  const double fraction = GaugeFraction(FValue, FMinValue, FMaxValue);
  TRect r = Area;
  if (FVertical)
    r.top = r.bottom - static_cast<int>(fraction * RectHeight(Area));
  else
    r.right = r.left + static_cast<int>(fraction * RectWidth(Area));
  return r;
}

// Truncates the percentage. Example: Value 2 in 0..3 gives 66.
int TskSkinGauge::GetPercent() const { return static_cast<int>(GaugeFraction(FValue, FMinValue, FMaxValue) * 100); }

String TskSkinGauge::GetGaugeText() const
{
  String text;
  // The progress text comes first and the percentage is appended with no separator, so "Copying"
  // and 42 give "Copying42%".
  if (FShowProgressText)
    text += FProgressText;
  if (FShowPercent)
    text += std::to_string(GetPercent()) + "%";
  return text;
}

// --- painting --------------------------------------------------------------------------------

void TskSkinGauge::DrawGaugeText(TCanvas* Canvas)
{
  const String text = GetGaugeText();
  if (text.empty())
    return;
  TFont* font = Canvas->GetFont();
  // Without a record the default font is used. With a record, either the record's whole font or
  // the default font in the record's color is used.
  if (FIndex == -1) {
    font->Assign(GetDefaultFont());
  } else if (GetUseSkinFont()) {
    font->SetName(FLook.FontName);
    font->SetHeight(FLook.FontHeight);
    font->SetStyle(FLook.FontStyle);
    font->SetColor(FLook.FontColor);
  } else {
    font->Assign(GetDefaultFont());
    font->SetColor(FLook.FontColor);
  }
  // The charset from the skin's resource strings, when present, overrides whatever the branches
  // above set.
  if (FSkinData && FSkinData->GetResourceStrData())
    font->SetCharset(FSkinData->GetResourceStrData()->CharSet);
  else
    font->SetCharset(GetDefaultFont()->GetCharset());
  int x = 0, y = 0;
  if (!FVertical) {
    // Centres the text in the control by its measured width and height.
    x = GetWidth() / 2 - Canvas->TextWidth(text) / 2;
    y = GetHeight() / 2 - Canvas->TextHeight(text) / 2;
  } else {
    // 900 tenths of a degree turns the text upright. Width and height therefore swap roles, and
    // the start point is the lower end: height/2 + width/2.
    font->SetOrientation(900);
    x = GetWidth() / 2 - Canvas->TextHeight(text) / 2;
    y = Canvas->TextWidth(text) / 2 + GetHeight() / 2;
  }
  // A clear brush leaves the gauge picture visible between the letters.
  Canvas->GetBrush()->SetStyle(bsClear);
  Canvas->TextOut(x, y, text);
  // The canvas font is used again by later drawing, so the rotation is undone.
  font->SetOrientation(0);
}

void TskSkinGauge::CreateControlDefaultImage(TBitmap* B)
{
  TCanvas* canvas = B->GetCanvas();
  // Fills the box with the window color and draws a button-shadow frame; the fill area is inset by
  // one pixel inside that frame.
  const TRect client = Rect(0, 0, GetWidth(), GetHeight());
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->GetBrush()->SetColor(clWindow);
  canvas->FillRect(client);
  canvas->GetBrush()->SetColor(clBtnShadow);
  canvas->FrameRect(client);
  const TRect area = Rect(1, 1, GetWidth() - 1, GetHeight() - 1);
  const TRect filled = CalcProgressRect(area);
  // The handler gets the inset area and the filled part, and replaces both the default fill and
  // the text.
  if (OnGaugePaint) {
    TskGaugePaintEvent handler = OnGaugePaint;
    handler(canvas, area, filled);
    return;
  }
  if (RectWidth(filled) > 0 && RectHeight(filled) > 0) {
    canvas->GetBrush()->SetStyle(bsSolid);
    // A fixed fill color, drawn only when the filled part has size in both directions.
    canvas->GetBrush()->SetColor(0xD2BDB6);
    canvas->FillRect(filled);
  }
  DrawGaugeText(canvas);
}

TRect TskSkinGauge::GetAnimationFrameRect() const
{
  // The strip is read as a row of frames when it is wider than the progress image, and as a column
  // otherwise. Frames are numbered from 1. Example: a 300-wide strip with 3 frames gives cells 100
  // wide, and frame 2 covers left+100..left+200.
  const TRect& A = FLook.AnimationSkinRect;
  const int n = FLook.AnimationCountFrames, k = FFrameCounter;
  // A record with no frame count falls back to the plain progress image.
  if (n <= 0)
    return FLook.ProgressRect;
  if (RectWidth(A) > RectWidth(FLook.ProgressRect)) {
    const int w = RectWidth(A) / n;
    return Rect(A.left + (k - 1) * w, A.top, A.left + k * w, A.bottom);
  }
  const int h = RectHeight(A) / n;
  return Rect(A.left, A.top + (k - 1) * h, A.right, A.top + k * h);
}

bool TskSkinGauge::AnimationFrameShowing() const
{
  // False during the pause (frame timer disabled) and just after frames restart, while the counter
  // is still 0 before the first tick.
  return FFrameTimer && FFrameTimer->GetEnabled() && FFrameCounter != 0;
}

// The image of the filled part F onto B. False when the record's source has no length along the
// gauge: then nothing more of the gauge is drawn.
bool TskSkinGauge::DrawProgressImage(TBitmap* B, const TRect& F)
{
  // The filled part is built in bitmap P and drawn in one step, so the transparent color below
  // applies to all of it.
  const int pw = RectWidth(F), ph = RectHeight(F);
  const int bo = FLook.BeginOffset, eo = FLook.EndOffset;
  TBitmap P;
  P.SetSize(pw, ph);
  TCanvas* pc = P.GetCanvas();
  TCanvas* source = Picture->GetCanvas();
  // Takes the begin and end caps off along the gauge only.
  auto shrink = [&](TRect R) {
    if (FVertical) {
      R.top += bo;
      R.bottom -= eo;
    } else {
      R.left += bo;
      R.right -= eo;
    }
    return R;
  };
  auto along = [&](const TRect& R) { return FVertical ? RectHeight(R) : RectWidth(R); };
  // D is the middle part of the fill. Example: a fill 10 wide with caps of 4 and 4 leaves 2, while
  // a fill of 8 or less leaves no middle and only the caps are drawn.
  const TRect D = shrink(Rect(0, 0, pw, ph));
  if (along(D) > 0) {
    const bool frame = AnimationFrameShowing() && FLook.AnimationCountFrames != 0;
    const TRect S = shrink(frame ? GetAnimationFrameRect() : FLook.ProgressRect);
    const int s = along(S);
    // A source with no middle returns false, and CreateControlSkinImage then draws no text either.
    if (s <= 0)
      return false;
    // An animation frame is always stretched, even for a tiling record.
    if (FLook.ProgressStretch || (FFrameTimer && FFrameTimer->GetEnabled() && FFrameCounter != 0)) {
      // Stretched from the picture as from a copy of the piece (no copy made where it lies inside).
      if (RectWidth(S) > 0 && RectHeight(S) > 0)
        SkinPatches::StretchPatch(pc, D, Picture, S);
    } else {
      // Tiles d/s + 1 copies and cuts the overrun from the last one. Example: d 25, s 10 gives
      // tiles 10, 10 and 5. When d is an exact multiple, the last copy is 0 wide.
      const int d = along(D);
      for (int i = 0; i <= d / s; ++i) {
        const int over = std::max(0, (i + 1) * s - d);
        if (!FVertical)
          pc->CopyRect(Rect(D.left + i * s, D.top, D.left + i * s + s - over, D.bottom), source,
                       Rect(S.left, S.top, S.right - over, S.bottom));
        else
          pc->CopyRect(Rect(D.left, D.bottom - (i + 1) * s + over, D.right, D.bottom - i * s), source,
                       Rect(S.left, S.top + over, S.right, S.bottom));
      }
    }
  }
  // The caps always come from the progress image itself, never from an animation frame.
  const TRect& R = FLook.ProgressRect;
  // The caps are copied over the ends of P after the middle. They sit at the ends of P whatever
  // its length, so on a short fill they can overlap.
  if (!FVertical) {
    if (bo > 0)
      pc->CopyRect(Rect(0, 0, bo, ph), source, Rect(R.left, R.top, R.left + bo, R.bottom));
    if (eo > 0)
      pc->CopyRect(Rect(pw - eo, 0, pw, ph), source, Rect(R.right - eo, R.top, R.right, R.bottom));
  } else {
    if (bo > 0)
      pc->CopyRect(Rect(0, 0, pw, bo), source, Rect(R.left, R.top, R.right, R.top + bo));
    if (eo > 0)
      pc->CopyRect(Rect(0, ph - eo, pw, ph), source, Rect(R.left, R.bottom - eo, R.right, R.bottom));
  }
  // Pixels in the record's transparent color are left out when P is drawn onto B.
  if (FLook.ProgressTransparent) {
    P.SetTransparentMode(tmFixed);
    P.SetTransparentColor(FLook.ProgressTransparentColor);
    P.SetTransparent(true);
  }
  B->GetCanvas()->Draw(F.left, F.top, &P);
  return true;
}

void TskSkinGauge::CreateControlSkinImage(TBitmap* B)
{
  // Without its picture the skin gives nothing to build the frame from: a plain face instead.
  if (!Picture || Picture->Empty()) {
    B->GetCanvas()->GetBrush()->SetStyle(bsSolid);
    B->GetCanvas()->GetBrush()->SetColor(FSkinData && FSkinData->SkinColors ? FSkinData->SkinColors->cbtnface
                                                                          : clBtnFace);
    B->GetCanvas()->FillRect(Rect(0, 0, B->GetWidth(), B->GetHeight()));
  }
  TskSkinCustomControl::CreateControlSkinImage(B);
  // Needs FNewProgressArea from CalcSize, which both Paint and PaintSharedImage call before
  // building the image.
  const TRect filled = CalcProgressRect(FNewProgressArea);
  // The handler gets the working area and the fill, and replaces the progress image and the text.
  if (OnGaugePaint) {
    TskGaugePaintEvent handler = OnGaugePaint;
    handler(B->GetCanvas(), FNewProgressArea, filled);
    return;
  }
  // DrawProgressImage runs only for a non-empty fill with a picture; when it returns false, the
  // text is skipped as well.
  if (RectWidth(filled) > 0 && RectHeight(filled) > 0 && Picture && !Picture->Empty() && !DrawProgressImage(B, filled))
    return;
  // A gauge not at skin size gets its text from Paint after stretching, so the text is not scaled.
  if (!FUseSkinSize)
    return;
  // The text-free copy is taken before the text is drawn, then blended with the texted bitmap at 1
  // − value/255. The default value of 200 gives about 0.22.
  if (FTextAlphaBlend && (FShowProgressText || FShowPercent)) {
    TBitmap copy;
    copy.Assign(B);
    DrawGaugeText(B->GetCanvas());
    auto front = TskEffectBmp::CreateFromBitmap(B->GetHandle());
    auto back = TskEffectBmp::CreateFromBitmap(copy.GetHandle());
    front->Morph(back.get(), 1.0 - FTextAlphaBlendValue / 255.0);
    front->Draw(B->GetCanvas()->GetHandle(), 0, 0);
  } else {
    DrawGaugeText(B->GetCanvas());
  }
}

void TskSkinGauge::Paint()
{
  // Nothing is painted at zero size; skin data is looked up again on every paint.
  if (GetWidth() < 1 || GetHeight() < 1)
    return;
  GetSkinData();
  // At skin size or without a record, the shared image is tried first and the base paint is the
  // fallback.
  if (FUseSkinSize || FIndex == -1) {
    if (!PaintSharedImage())
      TskSkinCustomControl::Paint();
    return;
  }
  // A skinned gauge of any size: the skin's own image stretched over the control.
  int w = GetWidth(), h = GetHeight();
  // Called only for its side effect on FNewProgressArea and the record geometry before the image
  // is built.
  CalcSize(w, h);
  TBitmap B;
  B.SetSize(GetWidth(), GetHeight());
  TBitmap image;
  // The image is not sized here; if it comes back empty, the unskinned look is drawn into B
  // instead.
  CreateControlSkinImage(&image);
  if (!image.Empty())
    B.GetCanvas()->StretchDraw(Rect(0, 0, GetWidth(), GetHeight()), &image);
  else
    CreateControlDefaultImage(&B);
  // Drawn after stretching, at the control's real size.
  DrawGaugeText(B.GetCanvas());
  // Blends the finished bitmap with the parent's background at 1 − AlphaBlendValue/255 before
  // drawing it.
  if (GetAlphaBlend()) {
    TBitmap background;
    background.SetSize(GetWidth(), GetHeight());
    PaintParentBackground(this, background.GetCanvas());
    auto front = TskEffectBmp::CreateFromBitmap(B.GetHandle());
    auto back = TskEffectBmp::CreateFromBitmap(background.GetHandle());
    front->Morph(back.get(), 1.0 - GetAlphaBlendValue() / 255.0);
    front->Draw(GetCanvas()->GetHandle(), 0, 0);
  } else {
    GetCanvas()->Draw(0, 0, &B);
  }
}

TskSkinGauge::TImageKey TskSkinGauge::ImageKey() const
{
  // Holds every input that CreateControlSkinImage reads, so two equal keys build the same picture.
  TImageKey k;
  k.SkinData = FSkinData;
  k.Index = FIndex;
  k.Picture = Picture;
  k.SkinRect = SkinRect;
  k.ClRect = ClRect;
  k.NewClRect = NewClRect;
  k.LTPoint = LTPoint;
  k.RTPoint = RTPoint;
  k.LBPoint = LBPoint;
  k.RBPoint = RBPoint;
  k.NewLTPoint = NewLTPoint;
  k.NewRTPoint = NewRTPoint;
  k.NewLBPoint = NewLBPoint;
  k.NewRBPoint = NewRBPoint;
  k.StretchEffect = StretchEffect;
  k.LeftStretch = LeftStretch;
  k.TopStretch = TopStretch;
  k.RightStretch = RightStretch;
  k.BottomStretch = BottomStretch;
  k.StretchType = StretchType;
  k.ResizeMode = ResizeMode;
  k.DirectFramePaint = DirectFramePaint;
  k.Look = FLook;
  // The working area, which depends on the size passed through CalcSize.
  k.ProgressArea = FNewProgressArea;
  k.Width = GetWidth();
  k.Height = GetHeight();
  k.MinValue = FMinValue;
  k.MaxValue = FMaxValue;
  k.Value = FValue;
  k.Vertical = FVertical;
  // The finished text rather than the switches, so gauges that show the same words match.
  k.Text = GetGaugeText();
  k.TextAlphaBlend = FTextAlphaBlend;
  k.TextAlphaBlendValue = FTextAlphaBlendValue;
  k.ResourceStrData = FSkinData ? FSkinData->GetResourceStrData() : nullptr;
  // The same charset choice that DrawGaugeText makes.
  k.CharSet = FSkinData && FSkinData->GetResourceStrData() ? FSkinData->GetResourceStrData()->CharSet
                                                           : GetDefaultFont()->GetCharset();
  return k;
}

// What TskSkinCustomControl::Paint does for a buffered skin image (the record looked up already),
// with the image taken from the last gauge that built the same one.
bool TskSkinGauge::PaintSharedImage()
{
  // Derived classes may draw otherwise; the handler, an animation frame or the default font
  // make an image of this gauge's own.
  if (typeid(*this) != typeid(TskSkinGauge) || FIndex == -1 || OnGaugePaint || FFrameTimer || !GetUseSkinFont() ||
      !Picture || Picture->Empty())
    return false;
  int w = GetWidth(), h = GetHeight();
  // Must run before ImageKey, because the key holds the points, rectangles and progress area that
  // CalcSize sets.
  CalcSize(w, h);
  // This combination returns false, so the base Paint handles it.
  if (DirectFramePaint && ResizeMode == 1 && !GetAlphaBlend())
    return false;
  TImageKey key = ImageKey();
  if (!SharedImage)
    SharedImage = new TSharedGaugeImage;
  // Rebuilt only when no key is stored or this gauge's key differs; the image is built at this
  // gauge's size.
  if (!SharedImage->Key || !(*SharedImage->Key == key)) {
    auto image = std::make_unique<TBitmap>();
    image->SetSize(GetWidth(), GetHeight());
    CreateControlSkinImage(image.get());
    SharedImage->Image = std::move(image);
    SharedImage->Key = std::make_unique<TImageKey>(std::move(key));
  }
  // Alpha blending is applied when drawing, not in the stored image, so it is not part of the key.
  DrawSkinControlImage(this, GetCanvas(), SharedImage->Image.get(), GetAlphaBlend(), GetAlphaBlendValue());
  return true;
}

void TskSkinGauge::WMEraseBkgnd(TMessage& Message)
{
  // Draws into the erase DC outside WM_PAINT; a result of 1 tells Windows the background is done,
  // so it does not fill it first.
  if (!InWMPaint && Message.WParam)
    PaintWindow(reinterpret_cast<HDC>(Message.WParam));
  Message.Result = 1;
}

// --- progress animation ----------------------------------------------------------------------

void TskSkinGauge::StartProgressAnimation()
{
  // Needs a record and a strip rectangle; otherwise any running animation stays as it is.
  if (FIndex == -1 || IsNullRect(FLook.AnimationSkinRect))
    return;
  // Freeing the old timers first means a second start leaves only one pair alive.
  FreeTimers();
  // The pause timer starts enabled but is disabled again by StartAnimationFrames below, so a fresh
  // start begins with frames.
  FPauseTimer = new TTimer(this);
  FPauseTimer->SetInterval(static_cast<Cardinal>(FProgressAnimationPause));
  FPauseTimer->SetOnTimer([this](TObject*) { StartAnimationFrames(); });
  FPauseTimer->SetEnabled(true);
  FFrameTimer = new TTimer(this);
  FFrameTimer->SetEnabled(false);
  // A negative record interval becomes 0.
  FFrameTimer->SetInterval(static_cast<Cardinal>(std::max(0, FLook.AnimationTimerInterval)));
  FFrameTimer->SetOnTimer([this](TObject* Sender) { FrameTimerTick(Sender); });
  StartAnimationFrames();
}

void TskSkinGauge::StartAnimationFrames()
{
  if (FPauseTimer)
    FPauseTimer->SetEnabled(false);
  // A counter of 0 shows the plain image until the first tick sets frame 1.
  FFrameCounter = 0;
  if (FFrameTimer)
    FFrameTimer->SetEnabled(true);
  Repaint();
}

void TskSkinGauge::FrameTimerTick(TObject*)
{
  ++FFrameCounter;
  // With N frames, ticks show 1..N and the next tick, with the counter at N+1, switches to the
  // pause and sets the counter back to 0.
  if (FFrameCounter > FLook.AnimationCountFrames)
    StartAnimationPause();
  Repaint();
}

void TskSkinGauge::StartAnimationPause()
{
  if (FPauseTimer)
    FPauseTimer->SetEnabled(true);
  if (FFrameTimer)
    FFrameTimer->SetEnabled(false);
  FFrameCounter = 0;
  Repaint();
}

void TskSkinGauge::StopProgressAnimation()
{
  FFrameCounter = 0;
  // Freeing the timers ends both phases; no repaint is asked for here.
  if (FFrameTimer)
    FreeTimers();
}
