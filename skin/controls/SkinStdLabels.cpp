/*
 * Draws the three light labels with a skin record's font keys and colours, and falls back to their
 * own fonts when no record is found. Each label holds a TskStdLabelSkin that keeps the free
 * notification on its skin data, looks the record up again before drawing, and supplies the
 * embossing colours. Shared helpers in the unnamed namespace select the canvas font, pad empty
 * text for measuring, and draw the one or two passes of a label. The standard label remembers its
 * last one-line measure by text, flags and logical font, and AdjustBounds hands its prepared text
 * to the DoDrawText that TCustomLabel::AdjustBounds calls next. The text label measures its string
 * list on a borrowed screen DC, and the link label draws into a copy of its rectangle.
 */
#include "skin/controls/SkinStdLabels.h"

#include <cstring>

#include "platform/os/Shell.h"
#include "skin/foundation/SkinEffects.h"

// ---------------------------------------------------------------------------------------------
// TskStdLabelSkin

void TskStdLabelSkin::SetSkinData(TComponent* Owner, TskSkinData* Value)
{
  // Setting the same data again does nothing, so the free notification is not removed and then
  // added back.
  if (SkinData == Value)
    return;
  // Owner stops listening on the old data before the reference moves, so only the current data can
  // clear it through Notification.
  if (SkinData)
    SkinData->RemoveFreeNotification(Owner);
  SkinData = Value;
  // A null Value only drops the reference; Index keeps its last value until GetSkinData runs
  // again.
  if (Value)
    Value->FreeNotification(Owner);
}

void TskStdLabelSkin::Notification(TComponent* AComponent, TOperation Operation)
{
  // Index is cleared along with the pointer, so Skinned() turns false and the colour helpers stop
  // reading the data that is going away.
  if (Operation == opRemove && AComponent == SkinData) {
    SkinData = nullptr;
    Index = -1;
  }
}

void TskStdLabelSkin::GetSkinData()
{
  // With no record named SkinDataName, Index is -1 and the copied font keys keep whatever they
  // held before.
  Index = FindSkinControlIndex(SkinData, SkinDataName);
  if (Index == -1)
    return;
  auto* record = dynamic_cast<TskDataSkinStdLabelControl*>(SkinControlRecord(SkinData, Index));
  // A found record of another class leaves Index set, so Skinned() is true while the font keys
  // stay as they were.
  if (!record)
    return;
  FontName = record->fontname;
  FontStyle = record->fontstyle;
  FontHeight = record->fontheight;
  FontColor = record->fontcolor;
  ActiveFontColor = record->activefontcolor;
}

void TskStdLabelSkin::ApplyCharset(TFont* Font, TFont* DefaultFont) const
{
  // Every font selection ends here, so the charset set now is the one drawn with, whatever the
  // assigned font carried.
  if (SkinData && SkinData->GetResourceStrData())
    Font->SetCharset(SkinData->GetResourceStrData()->CharSet);
  else
    Font->SetCharset(DefaultFont->GetCharset());
}

TColor TskStdLabelSkin::HighlightColor() const
{
  // The system button colours are used both without a record and when the skin has no colour
  // table.
  return Skinned() && SkinData->SkinColors ? SkinData->SkinColors->cbtnhighlight : clBtnHighlight;
}

TColor TskStdLabelSkin::ShadowColor() const
{
  return Skinned() && SkinData->SkinColors ? SkinData->SkinColors->cbtnshadow : clBtnShadow;
}

namespace {

// The canvas font of the standard and text labels.
void SelectLabelFont(TCanvas* Canvas, const TskStdLabelSkin& Skin, TFont* Font, TFont* DefaultFont, bool UseSkinFont,
                     bool UseSkinColor)
{
  TFont* f = Canvas->GetFont();
  // Unskinned, UseSkinFont picks DefaultFont whole. Skinned, the label's Font is the base and only
  // the name, style and height come from the record.
  if (!Skin.Skinned()) {
    f->Assign(UseSkinFont ? DefaultFont : Font);
  } else {
    f->Assign(Font);
    if (UseSkinFont) {
      f->SetName(Skin.FontName);
      f->SetStyle(Skin.FontStyle);
      f->SetHeight(Skin.FontHeight);
    }
    // With UseSkinColor off, a skinned label keeps its own Font colour.
    f->SetColor(UseSkinColor ? Skin.FontColor : Font->GetColor());
  }
  Skin.ApplyCharset(f, DefaultFont);
}

int DrawLabelString(TCanvas* Canvas, const String& Text, TRect& R, int Flags, bool Ex)
{
  // DrawTextExA takes a writable string, so the text is copied into a buffer and the caller's Text
  // stays as it was.
  if (Ex) {
    String buffer = Text;
    return DrawTextExA(Canvas->GetHandle(), buffer.data(), static_cast<int>(buffer.size()), &R,
                       static_cast<UINT>(Flags), nullptr);
  }
  return DrawTextA(Canvas->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &R, static_cast<UINT>(Flags));
}

// Draws once when enabled; embossed when not (highlight one pixel down and right, then shadow).
void DrawLabelStates(TCanvas* Canvas, const TskStdLabelSkin& Skin, bool Enabled, const String& Text, TRect& R,
                     int Flags, bool Ex)
{
  if (Enabled) {
    DrawLabelString(Canvas, Text, R, Flags, Ex);
    return;
  }
  // The highlight pass goes first, so the shadow pass, back in place, draws over it. Under
  // DT_CALCRECT each pass rewrites R, and the rectangle left behind is the shadow pass's.
  OffsetRect(&R, 1, 1);
  Canvas->GetFont()->SetColor(Skin.HighlightColor());
  DrawLabelString(Canvas, Text, R, Flags, Ex);
  OffsetRect(&R, -1, -1);
  // This leaves the canvas font in the shadow colour, which TakeRememberedSize reproduces when it
  // skips the draw.
  Canvas->GetFont()->SetColor(Skin.ShadowColor());
  DrawLabelString(Canvas, Text, R, Flags, Ex);
}

// An empty text (or only the accelerator mark) still measures one line.
String MeasuredText(String Text, int Flags, bool ShowAccelChar)
{
  // With ShowAccelChar off, a lone '&' is a visible character and is measured without padding.
  if ((Flags & DT_CALCRECT) && (Text.empty() || (ShowAccelChar && Text == "&")))
    Text += ' ';
  return Text;
}

UINT AlignmentFlag(TAlignment A)
{
  switch (A) {
  case taRightJustify: return DT_RIGHT;
  case taCenter: return DT_CENTER;
  // taLeftJustify and any other value draw left-aligned.
  default: return DT_LEFT;
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TskSkinStdLabel

TskSkinStdLabel::TskSkinStdLabel(TComponent* AOwner) : TCustomLabel(AOwner), FDefaultFont(std::make_unique<TFont>())
{
  SetTransparent(true);
}

TskSkinStdLabel::~TskSkinStdLabel()
{
  // The label leaves the data's notification list, so destroying the data later does not notify a
  // destroyed label.
  if (FSkin.SkinData)
    FSkin.SkinData->RemoveFreeNotification(this);
}

void TskSkinStdLabel::SetEllipsType(TskEllipsType Value)
{
  // An unchanged value skips the repaint.
  if (FEllipsType == Value)
    return;
  FEllipsType = Value;
  Invalidate();
}

void TskSkinStdLabel::SetSkinData(TskSkinData* Value)
{
  // A null Value skips ChangeSkinData, so the label keeps its size until it is measured again.
  FSkin.SetSkinData(this, Value);
  if (Value)
    ChangeSkinData();
}

void TskSkinStdLabel::ChangeSkinData()
{
  FSkin.GetSkinData();
  // AutoSize is refitted before the repaint, so the size and the drawing use the same font.
  if (GetAutoSize())
    AdjustBounds();
  Repaint();
}

void TskSkinStdLabel::Notification(TComponent* AComponent, TOperation Operation)
{
  TCustomLabel::Notification(AComponent, Operation);
  FSkin.Notification(AComponent, Operation);
}

int TskSkinStdLabel::PrepareText(String& Text, int Flags)
{
  // The record is looked up on every prepare, so a skin changed in place shows on the next paint
  // or measure even without ChangeSkinData.
  FSkin.GetSkinData();
  Text = MeasuredText(GetLabelText(), Flags, GetShowAccelChar());
  if (!GetShowAccelChar())
    Flags |= DT_NOPREFIX;
  if (FEllipsType == spetEndEllips)
    Flags |= DT_END_ELLIPSIS;
  else if (FEllipsType == spetPathEllips)
    Flags |= DT_PATH_ELLIPSIS;
  // The bidi-mode flags are added last, to the finished set.
  Flags = static_cast<int>(DrawTextBiDiModeFlags(static_cast<UINT>(Flags)));
  SelectLabelFont(GetCanvas(), FSkin, GetFont(), FDefaultFont.get(), FUseSkinFont, FUseSkinColor);
  return Flags;
}

bool TskSkinStdLabel::OneLineSize(int Flags) const
{
  // With wrapping or an ellipsis the size also depends on the rectangle's width, which the
  // remembered key does not hold. Only a DT_CALCRECT call is a measure at all.
  return (Flags & DT_CALCRECT) && FEllipsType == spetNone &&
         !(Flags & (DT_WORDBREAK | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS));
}

bool TskSkinStdLabel::TakeRememberedSize(TRect& Rect, int Flags, const String& Text, const LOGFONTA& Font)
{
  // The whole LOGFONT is compared byte by byte, so a change in any font key is a miss.
  if (!FMeasured.Valid || FMeasured.Flags != Flags || FMeasured.Text != Text ||
      std::memcmp(&FMeasured.Font, &Font, sizeof Font) != 0)
    return false;
  // A real disabled draw leaves the canvas font in ShadowColor; setting it here leaves the canvas
  // as a real measure would.
  if (!GetEnabled())
    GetCanvas()->GetFont()->SetColor(FSkin.ShadowColor());
  // The size is applied from Rect's own top-left corner: Rect at (4,2) with a remembered 60×15
  // becomes (4,2)-(64,17).
  Rect.right = Rect.left + FMeasured.Width;
  Rect.bottom = Rect.top + FMeasured.Height;
  return true;
}

LOGFONTA TskSkinStdLabel::CanvasLogFont()
{
  // PrepareText assigned the canvas font, which let its handle go: the handle the canvas makes
  // next is the font object of this LOGFONT (which keeps a zero at the end of the face name).
  // Made here only to be compared, it would be deleted again before anything draws with it.
  LOGFONTA font = GetCanvas()->GetFont()->GetLogFont();
  font.lfFaceName[LF_FACESIZE - 1] = 0;
  return font;
}

void TskSkinStdLabel::DoDrawText(TRect& Rect, int Flags)
{
  String text;
  // The entry is matched on the flags DoDrawText was asked with and is used only once, because it
  // is invalidated before its text is taken.
  if (FPrepared.Valid && FPrepared.Flags == Flags) {
    FPrepared.Valid = false;
    text = std::move(FPrepared.Text);
    Flags = FPrepared.Prepared;
  } else {
    Flags = PrepareText(text, Flags);
  }
  TCanvas* canvas = GetCanvas();
  if (!OneLineSize(Flags)) {
    // Wrapped or ellipsis text always goes to DrawText, and Ex is on whenever an ellipsis type is
    // set.
    DrawLabelStates(canvas, FSkin, GetEnabled(), text, Rect, Flags, FEllipsType != spetNone);
    return;
  }
  const LOGFONTA font = CanvasLogFont();
  if (TakeRememberedSize(Rect, Flags, text, font))
    return;
  // Ex is false here because OneLineSize requires spetNone.
  DrawLabelStates(canvas, FSkin, GetEnabled(), text, Rect, Flags, false);
  // The size stored is what DrawText wrote into Rect under DT_CALCRECT: a rectangle measured to
  // (0,0)-(48,16) is remembered as 48×16.
  FMeasured = TMeasured{true, text, Flags, font, Rect.right - Rect.left, Rect.bottom - Rect.top};
}

void TskSkinStdLabel::AdjustBounds()
{
  // While streaming, the caption and font may not be final, and without AutoSize the bounds belong
  // to the caller.
  if ((GetComponentState() & (csReading | csLoading)) || !GetAutoSize())
    return;
  // What TCustomLabel::AdjustBounds does when DoDrawText takes a remembered size, without the
  // screen DC it would get (and lend the canvas) only to measure nothing.
  TRect R = GetClientRect();
  String text;
  // If the base measure asks DoDrawText with other flags, the entry does not match and DoDrawText
  // simply prepares again.
  const int asked = DT_EXPANDTABS | DT_CALCRECT | (GetWordWrap() ? DT_WORDBREAK : 0);
  const int flags = PrepareText(text, asked);
  if (!OneLineSize(flags) || !TakeRememberedSize(R, flags, text, CanvasLogFont())) {
    // Nothing between here and its DoDrawText changes what was prepared.
    FPrepared = TPrepared{true, asked, flags, std::move(text)};
    try {
      TCustomLabel::AdjustBounds();
    } catch (...) {
      // Whatever the base measure throws, the entry is dropped, so no later DoDrawText uses stale
      // text.
      FPrepared.Valid = false;
      throw;
    }
    // The entry is also dropped after a normal return, in case no matching DoDrawText consumed it.
    FPrepared.Valid = false;
    return;
  }
  TCanvas* canvas = GetCanvas();
  // Any device context the canvas holds is released and its handle cleared, so this path leaves
  // the canvas without one.
  if (auto* controlCanvas = dynamic_cast<TControlCanvas*>(canvas))
    controlCanvas->FreeHandle();
  canvas->SetHandle(nullptr);
  int x = GetLeft();
  // A right-justified label keeps its right edge: left 10, width 100 and a new width of 60 give x
  // = 50, and the edge stays at 110.
  if (GetAlignment() == taRightJustify)
    x += GetWidth() - R.right;
  // R started at the client rect's origin, so its right and bottom are the new width and height.
  SetBounds(x, GetTop(), R.right, R.bottom);
}

// ---------------------------------------------------------------------------------------------
// TskSkinTextLabel

TskSkinTextLabel::TskSkinTextLabel(TComponent* AOwner)
    : TGraphicControl(AOwner), FLines(std::make_unique<TStringList>()), FDefaultFont(std::make_unique<TFont>())
{
  FControlStyle = (FControlStyle & ~csOpaque) | csReplicatable;
  SetBounds(GetLeft(), GetTop(), 65, 65);
  // The base setter is called directly, so construction does not run this class's SetAutoSize,
  // which would measure.
  TControl::SetAutoSize(true);
  // Every change to the list refits AutoSize and repaints through LinesChanged.
  FLines->OnChange = [this](TObject* Sender) { LinesChanged(Sender); };
}

TskSkinTextLabel::~TskSkinTextLabel()
{
  // With the handler cleared, changes the list raises from here on no longer reach this object.
  FLines->OnChange = nullptr;
  if (FSkin.SkinData)
    FSkin.SkinData->RemoveFreeNotification(this);
}

void TskSkinTextLabel::SetLines(TStrings* Value)
{
  FLines->Assign(Value);
  Repaint();
}

void TskSkinTextLabel::SetSkinData(TskSkinData* Value)
{
  FSkin.SetSkinData(this, Value);
  if (Value)
    ChangeSkinData();
}

void TskSkinTextLabel::ChangeSkinData()
{
  FSkin.GetSkinData();
  if (GetAutoSize())
    AdjustBounds();
  Repaint();
}

void TskSkinTextLabel::SetAlignment(TAlignment Value)
{
  if (FAlignment == Value)
    return;
  FAlignment = Value;
  Invalidate();
}

void TskSkinTextLabel::SetLayout(TTextLayout Value)
{
  if (FLayout == Value)
    return;
  FLayout = Value;
  Invalidate();
}

void TskSkinTextLabel::SetWordWrap(bool Value)
{
  if (FWordWrap == Value)
    return;
  FWordWrap = Value;
  // Wrapping changes the measured height, so the bounds are refitted before the repaint.
  AdjustBounds();
  Invalidate();
}

void TskSkinTextLabel::SetAutoSize(bool Value)
{
  if (GetAutoSize() == Value)
    return;
  // Turning AutoSize off leaves the size as it is, because AdjustBounds then returns at once.
  TGraphicControl::SetAutoSize(Value);
  AdjustBounds();
}

void TskSkinTextLabel::Notification(TComponent* AComponent, TOperation Operation)
{
  TGraphicControl::Notification(AComponent, Operation);
  FSkin.Notification(AComponent, Operation);
}

void TskSkinTextLabel::LinesChanged(TObject*)
{
  if (GetAutoSize())
    AdjustBounds();
  Repaint();
}

void TskSkinTextLabel::Loaded()
{
  // AdjustBounds does nothing while loading, so the size is fitted here once all properties are
  // read.
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TskSkinTextLabel::CMFontChanged(TMessage& Message)
{
  TGraphicControl::CMFontChanged(Message);
  AdjustBounds();
  Invalidate();
}

String TskSkinTextLabel::GetLabelText()
{
  String text;
  // The lines "ab" and "c" give "ab\r\nc\r\n"; an empty list gives an empty string.
  for (int i = 0; i < FLines->GetCount(); ++i)
    text += FLines->Get(i) + "\r\n";
  return text;
}

void TskSkinTextLabel::DoDrawText(TRect& Rect, int Flags)
{
  FSkin.GetSkinData();
  const String text = GetLabelText();
  // No DT_NOPREFIX is added, so DrawText treats '&' in the lines as an accelerator mark, and empty
  // text is not padded.
  Flags = static_cast<int>(DrawTextBiDiModeFlags(static_cast<UINT>(Flags)));
  TCanvas* canvas = GetCanvas();
  SelectLabelFont(canvas, FSkin, GetFont(), FDefaultFont.get(), FUseSkinFont, FUseSkinColor);
  DrawLabelStates(canvas, FSkin, GetEnabled(), text, Rect, Flags, false);
}

void TskSkinTextLabel::MeasureLines(TCanvas* Canvas, TRect& R, int Flags)
{
  // Three lines in a 16-pixel font measure 64 with the trailing break; subtracting TextHeight("A")
  // of 16 leaves 48.
  DoDrawText(R, Flags | DT_CALCRECT);
  // The line break after the last line counts as one more, empty line.
  if (FLines->GetCount() > 0)
    R.bottom -= Canvas->TextHeight("A");
}

void TskSkinTextLabel::Paint()
{
  TCanvas* canvas = GetCanvas();
  // The brush is cleared so the text does not fill its background over the parent.
  canvas->GetBrush()->SetStyle(bsClear);
  TRect R = GetClientRect();
  const int flags = (FWordWrap ? DT_WORDBREAK : 0) | DT_EXPANDTABS | static_cast<int>(AlignmentFlag(FAlignment));
  // A top layout draws at the client rect; other layouts measure first to find the free height.
  // With a height of 65 and a measured bottom of 33, dy is 32: tlBottom moves the text by 32,
  // tlCenter by 16.
  if (FLayout != tlTop) {
    TRect measured = R;
    MeasureLines(canvas, measured, flags);
    const int dy = GetHeight() - measured.bottom;
    OffsetRect(&R, 0, FLayout == tlBottom ? dy : dy / 2);
  }
  DoDrawText(R, flags);
}

void TskSkinTextLabel::AdjustBounds()
{
  if ((GetComponentState() & (csReading | csLoading)) || !GetAutoSize())
    return;
  TRect R = GetClientRect();
  // A screen DC is lent to the canvas for the measure, after releasing any context the canvas
  // held.
  HDC dc = GetDC(nullptr);
  TCanvas* canvas = GetCanvas();
  if (auto* controlCanvas = dynamic_cast<TControlCanvas*>(canvas))
    controlCanvas->FreeHandle();
  canvas->SetHandle(dc);
  try {
    MeasureLines(canvas, R, (FWordWrap ? DT_WORDBREAK : 0) | DT_EXPANDTABS);
  } catch (...) {
    // The handle is cleared before the DC is released, so the canvas never keeps a released
    // context.
    canvas->SetHandle(nullptr);
    ReleaseDC(nullptr, dc);
    throw;
  }
  canvas->SetHandle(nullptr);
  ReleaseDC(nullptr, dc);
  int x = GetLeft();
  // As in the standard label, a right-justified label keeps its right edge.
  if (FAlignment == taRightJustify)
    x += GetWidth() - R.right;
  SetBounds(x, GetTop(), R.right, R.bottom);
}

// ---------------------------------------------------------------------------------------------
// TskSkinLinkLabel

TskSkinLinkLabel::TskSkinLinkLabel(TComponent* AOwner) : TCustomLabel(AOwner), FDefaultFont(std::make_unique<TFont>())
{
  SetTransparent(true);
  FDefaultFont->SetName("Arial");
  FDefaultFont->SetHeight(14);
  FDefaultFont->SetStyle(fsUnderline);
  // Font starts as a copy of the defaults, so both font sources look the same until one is
  // changed.
  GetFont()->Assign(FDefaultFont.get());
  SetCursor(crHandPoint);
}

TskSkinLinkLabel::~TskSkinLinkLabel()
{
  if (FSkin.SkinData)
    FSkin.SkinData->RemoveFreeNotification(this);
}

void TskSkinLinkLabel::SetUseUnderLine(bool Value)
{
  if (FUseUnderLine == Value)
    return;
  FUseUnderLine = Value;
  Repaint();
}

void TskSkinLinkLabel::SetSkinData(TskSkinData* Value)
{
  FSkin.SetSkinData(this, Value);
  if (Value)
    ChangeSkinData();
}

void TskSkinLinkLabel::ChangeSkinData()
{
  FSkin.GetSkinData();
  Repaint();
}

void TskSkinLinkLabel::Notification(TComponent* AComponent, TOperation Operation)
{
  TCustomLabel::Notification(AComponent, Operation);
  FSkin.Notification(AComponent, Operation);
}

void TskSkinLinkLabel::DoDrawText(TRect& Rect, int Flags)
{
  FSkin.GetSkinData();
  const String text = MeasuredText(GetLabelText(), Flags, GetShowAccelChar());
  if (!GetShowAccelChar())
    Flags |= DT_NOPREFIX;
  Flags = static_cast<int>(DrawTextBiDiModeFlags(static_cast<UINT>(Flags)));
  TRect D = Rect;
  if (FGlowEffect)
    OffsetRect(&D, 0, FGlowSize);
  TCanvas* canvas = GetCanvas();
  TFont* f = canvas->GetFont();
  if (!FSkin.Skinned()) {
    f->Assign(FUseSkinFont ? FDefaultFont.get() : GetFont());
    FSkin.ApplyCharset(f, FDefaultFont.get());
    if (FHovered)
      f->SetColor(FDefaultActiveFontColor);
    // This underline only lasts for a disabled label, because an enabled label has its style set
    // again from UseUnderLine below.
    f->SetStyle(f->GetStyle() | fsUnderline);
  } else {
    f->Assign(GetFont());
    if (FUseSkinFont) {
      f->SetName(FSkin.FontName);
      f->SetStyle(FSkin.FontStyle);
      f->SetHeight(FSkin.FontHeight);
    }
    f->SetStyle(FUseUnderLine ? (f->GetStyle() | fsUnderline) : (f->GetStyle() & ~TFontStyles(fsUnderline)));
    FSkin.ApplyCharset(f, FDefaultFont.get());
    // With the glow on, hovering shows as the glow and the text keeps FontColor.
    f->SetColor(FHovered && !FGlowEffect ? FSkin.ActiveFontColor : FSkin.FontColor);
  }
  // The glow uses the active colour: the record's when skinned, else DefaultActiveFontColor.
  const TColor glow = FSkin.Skinned() ? FSkin.ActiveFontColor : FDefaultActiveFontColor;
  if (GetEnabled()) {
    f->SetStyle(FUseUnderLine ? (f->GetStyle() | fsUnderline) : (f->GetStyle() & ~TFontStyles(fsUnderline)));
    if (FHovered && FGlowEffect)
      DrawGlowText(canvas, D, text, static_cast<UINT>(Flags), 0, glow, FGlowSize);
    else
      DrawLabelString(canvas, text, D, Flags, false);
  } else {
    // A disabled link is embossed, and its hover colour and glow are ignored.
    DrawLabelStates(canvas, FSkin, false, text, D, Flags, false);
  }
}

void TskSkinLinkLabel::Click()
{
  TCustomLabel::Click();
  // With an empty URL the click raises only OnClick.
  if (!FURL.empty())
    ShellExecuteA(nullptr, "open", FURL.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TskSkinLinkLabel::CMMouseEnter(TMessage& Message)
{
  TCustomLabel::CMMouseEnter(Message);
  // In the designer the link never takes its hover look.
  if (GetComponentState() & csDesigning)
    return;
  FHovered = true;
  Repaint();
}

void TskSkinLinkLabel::CMMouseLeave(TMessage& Message)
{
  TCustomLabel::CMMouseLeave(Message);
  if (GetComponentState() & csDesigning)
    return;
  FHovered = false;
  Repaint();
}
