#include "app/WindowParts.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/LogoPicture.h"
#include "skin/controls/SkinButton.h"

namespace {

// The size app/LogoPicture.bmp was drawn at.
constexpr int StoredLogoWidth = 194;
constexpr int StoredLogoHeight = 24;

}  // namespace

// The logo drawn: a band shading from navy to blue, one line a row, and the name in bold Arial
// centred on it. Making the bold face costs a font match and a FreeType face of its own.
TBitmap* DrawLogoPicture(int Width, int Height)
{
  auto* B = new TBitmap();
  B->SetPixelFormat(pf24bit);
  B->SetSize(Width, Height);
  TCanvas* C = B->GetCanvas();
  for (int Y = 0; Y < Height; ++Y) {
    const int Blue = 0x80 + (0x7f * Y) / std::max(1, Height - 1);
    C->GetPen()->SetColor(static_cast<TColor>(Blue << 16));
    C->MoveTo(0, Y);
    C->LineTo(Width, Y);
  }
  C->GetBrush()->SetStyle(bsClear);
  TFont* F = C->GetFont();
  F->SetName("Arial");
  F->SetStyle(fsBold);
  F->SetHeight(-std::max(10, Height * 2 / 3));
  F->SetColor(clWhite);
  const String Name = "Quelvo 3";
  C->TextOut((Width - C->TextWidth(Name)) / 2, (Height - C->TextHeight(Name)) / 2, Name);
  return B;
}

TBitmap* LogoPicture(int Width, int Height)
{
  // The size the main window shows comes with the program as a picture (the drawing above, made
  // once); any other size is drawn.
  if (Width != StoredLogoWidth || Height != StoredLogoHeight) return DrawLogoPicture(Width, Height);
  auto* B = new TBitmap();
  B->LoadFromBmpBytes(LogoPictureBytes, LogoPictureSize);
  return B;
}

void FitCaptionOnOneLine(TskSkinButton* Button)
{
  const String Caption = Button->GetCaption();
  if (Caption.empty()) return;
  // The skin's button font is one size for every button; this one paints with its own.
  Button->SetUseSkinFont(false);
  TFont* Font = Button->GetDefaultFont();
  const auto Measure = std::make_unique<TBitmap>();
  Measure->SetSize(1, 1);
  TCanvas* C = Measure->GetCanvas();
  const int Room = Button->GetWidth() - 2 * ButtonCaptionMargin;
  const int Sign = Font->GetHeight() < 0 ? -1 : 1;
  for (;;) {
    C->GetFont()->Assign(Font);
    if (C->TextWidth(Caption) <= Room || std::abs(Font->GetHeight()) <= 8) break;
    Font->SetHeight(Font->GetHeight() - Sign);
  }
}

TBitmap* CropGlyph(int Size, bool Bars, bool Fill)
{
  auto* B = new TBitmap();
  B->SetPixelFormat(pf24bit);
  B->SetSize(Size, Size);
  TCanvas* C = B->GetCanvas();
  C->GetBrush()->SetColor(clFuchsia);
  C->FillRect(Rect(0, 0, Size, Size));
  const int M = Size / 6;
  // The screen: a white face in a navy frame.
  C->GetBrush()->SetColor(clNavy);
  C->FillRect(Rect(M, M + 2, Size - M, Size - M - 2));
  C->GetBrush()->SetColor(clWhite);
  C->FillRect(Rect(M + 1, M + 3, Size - M - 1, Size - M - 3));
  if (Bars) {
    C->GetBrush()->SetColor(clBlack);
    C->FillRect(Rect(M + 1, M + 3, Size - M - 1, M + 6));
    C->FillRect(Rect(M + 1, Size - M - 6, Size - M - 1, Size - M - 3));
  }
  if (Fill) {
    // Corner marks one pixel in from the edges: the corner pixel stays the transparent colour.
    C->GetBrush()->SetColor(clGreen);
    const int L = 5, E = Size - 1;
    C->FillRect(Rect(1, 1, L, 3));
    C->FillRect(Rect(1, 1, 3, L));
    C->FillRect(Rect(E - L + 1, 1, E, 3));
    C->FillRect(Rect(E - 2, 1, E, L));
    C->FillRect(Rect(1, E - 2, L, E));
    C->FillRect(Rect(1, E - L + 1, 3, E));
    C->FillRect(Rect(E - L + 1, E - 2, E, E));
    C->FillRect(Rect(E - 2, E - L + 1, E, E));
  }
  return B;
}

int HintReadingTimeMs(const String& Text)
{
  constexpr int FindMs = 1000;
  constexpr int ReadMsPerCharacter = 60;
  // UTF-8 continuation bytes (10xxxxxx) belong to the character before them.
  const auto Characters = std::count_if(Text.begin(), Text.end(),
                                        [](char C) { return (static_cast<unsigned char>(C) & 0xC0) != 0x80; });
  return FindMs + ReadMsPerCharacter * static_cast<int>(Characters);
}

void GiveHintTimeToRead(THintInfo& Info)
{
  Info.HideTimeout = std::max(Info.HideTimeout, HintReadingTimeMs(Info.HintStr));
}
