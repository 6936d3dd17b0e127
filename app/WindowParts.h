// Small helpers the program's windows share while they make their controls: a named control
// with its caption, parent and bounds, the logo's picture, a skinned button whose caption must stand on one line,
// the picture of a crop button, and how long a hint stays to be read.
#pragma once

#include "app/FormSkin.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Forms.h"

class TskSkinButton;

// A control of class T owned by Owner, placed on Parent, named Name with the caption Caption.
template <class T>
T* MakePart(TForm* Owner, TWinControl* Parent, const char* Name, const char* Caption, int Left, int Top, int Width,
            int Height)
{
  auto* C = new T(Owner);
  BeginMaking(C);
  C->SetName(Name);
  C->SetText(Caption);
  C->SetParent(Parent);
  C->SetBounds(Left, Top, Width, Height);
  EndMaking(C);
  return C;
}

// The inner margin a button face keeps on each side of its caption.
constexpr int ButtonCaptionMargin = 4;

// The program's logo, Width x Height, 24 bits a pixel: "Quelvo 3" in bold white on a band shading
// from navy to blue. The 194 x 24 the main window shows comes with the program as a picture
// (app/LogoPicture.bmp, the same drawing made once); other sizes are drawn. The caller owns it.
TBitmap* LogoPicture(int Width, int Height);

// The logo drawn, Width x Height (what LogoPicture gives for sizes other than the stored one, and
// what the stored picture was made with). The caller owns it.
TBitmap* DrawLogoPicture(int Width, int Height);

// Lets Button paint with its own font rather than the skin's and shrinks that font (never below
// 8 pixels) until its caption stands on one line within the face's margins: a long caption in a
// narrow button then neither wraps nor runs into the border. A caption that already fits keeps
// the font's size.
void FitCaptionOnOneLine(TskSkinButton* Button);

// A Size x Size picture of a screen on the transparent fuchsia: with black bars at its top and
// bottom when Bars (the border detection), with marks at its corners pointing outwards when
// Fill (the picture filling the screen). The caller owns it.
TBitmap* CropGlyph(int Size, bool Bars, bool Fill);

// How long a hint of Text stays up, in milliseconds: a second to find it, then 60 ms a character
// (a character of UTF-8 text, not a byte) to read it, so that a long message (a failed job's
// reason with its file's path) can be read whole before it goes.
int HintReadingTimeMs(const String& Text);

// For a control's CM_HINTSHOW: the hint about to show (Info's text) stays up at least
// HintReadingTimeMs of its text; a time already longer is kept.
void GiveHintTimeToRead(THintInfo& Info);
