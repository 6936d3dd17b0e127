#include "core/CropArithmetic.h"

#include "platform/rtl/Convert.h"
#include "platform/rtl/MathErrors.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/StrUtils.h"

namespace {

double Divide(double A, double B)
{
  if (B == 0) throw EZeroDivide(SZeroDivide);
  return A / B;
}

}  // namespace

namespace {

// One axis of the crop window: the picture left between the cuts (Size - Cut1 - Cut2) rounded
// to a multiple of 16, centred on that picture so that the rounding is split between the two
// sides, at an even offset (the colour planes' half resolution). A window rounded up reaches
// into each cut by half the rounding; where that would leave the frame it is 16 shorter
// instead. A negative cut is kept as the offset (no crop is made of it).
void CropAxis(Int64 Size, Int64 Cut1, Int64 Cut2, Int64& Offset, Int64& Length)
{
  const Int64 Picture = Size - Cut1 - Cut2;
  Length = Round(static_cast<double>(Picture) / 16) * 16;
  if (Cut1 < 0 || Cut2 < 0) {
    Offset = Cut1;
    if (Length > Size) Length = Size;
    return;
  }
  for (;;) {
    Offset = Cut1 + (Picture - Length) / 2;
    Offset -= Offset % 2;
    if (Length <= 0 || (Offset >= 0 && Offset + Length <= Size)) return;
    Length -= 16;
  }
}

}  // namespace

TCropTexts ComputeCropTexts(Int64 SW, Int64 SH, Int64 L, Int64 R, Int64 T, Int64 B)
{
  TCropTexts Out;
  Int64 X = 0, Y = 0, W = 0, H = 0;
  CropAxis(SW, L, R, X, W);
  CropAxis(SH, T, B, Y, H);
  Out.Width = W;
  Out.Height = H;
  const bool NothingCut = L == 0 && R == 0 && T == 0 && B == 0;
  if (NothingCut || W <= 0 || H <= 0 || X < 0 || Y < 0) return Out;
  Out.Filter = "crop=" + IntToStr(W) + ":" + IntToStr(H) + ":" + IntToStr(X) + ":" + IntToStr(Y);
  // Every tool cuts the same window: the picture the job scales is the window's (W x H).
  const Int64 Left = X, Top = Y, Right = SW - X - W, Bottom = SH - Y - H;
  Out.ClipArgs = "-v_clip " + IntToStr(Left) + " " + IntToStr(Top) + " " + IntToStr(Right) + " " + IntToStr(Bottom);
  Out.CropArgs = "-croptop " + IntToStr(Top) + " -cropbottom " + IntToStr(Bottom) + " -cropleft " + IntToStr(Left) +
                 " -cropright " + IntToStr(Right);
  return Out;
}

TScreenSize ParseScreenSize(const String& Text)
{
  String Width = Trim(Copy(Text, 1, Pos("x", Text)));
  Width = Trim(StringReplace(Width, "x", ""));
  String Height = StringReplace(Text, Width, "");
  Height = Trim(StringReplace(Height, "x", ""));
  TScreenSize Size;
  Size.Width = StrToInt(Width);
  Size.Height = StrToInt(Height);
  return Size;
}

Int64 Ceil16(Int64 V)
{
  Int64 Q = V / 16;
  if (Q * 16 < V) ++Q;
  return Q * 16;
}

namespace {

struct TFit {
  double Rx = 0, Ry = 0;
  Int64 CW = 0, CH = 0, FW = 0, FH = 0;
};

TFit FitToScreen(const TFillScreenInput& In)
{
  TFit F;
  F.Rx = Divide(static_cast<double>(In.DisplayWidth), static_cast<double>(In.StoredWidth));
  F.Ry = Divide(static_cast<double>(In.DisplayHeight), static_cast<double>(In.StoredHeight));
  F.CW = Round(static_cast<double>(In.StoredWidth - In.Left - In.Right) * F.Rx);
  F.CH = Round(static_cast<double>(In.StoredHeight - In.Top - In.Bottom) * F.Ry);
  const double SW = static_cast<double>(In.ScreenWidth);
  const double SH = static_cast<double>(In.ScreenHeight);
  F.FH = Trunc(Divide(SW, static_cast<double>(F.CW)) * static_cast<double>(F.CH));
  F.FW = In.ScreenWidth;
  if (F.FH > In.ScreenHeight) {
    F.FW = Trunc(Divide(SH, static_cast<double>(F.CH)) * static_cast<double>(F.CW));
    F.FH = In.ScreenHeight;
  }
  return F;
}

// Top and bottom: what the picture would leave at the sides is cut from top and bottom.
Int64 VerticalGrowth(const TFillScreenInput& In, const TFit& F)
{
  const Int64 T = Trunc(Divide(static_cast<double>(F.CW), static_cast<double>(In.ScreenWidth)) *
                        static_cast<double>(In.ScreenHeight));
  return Round(Divide(static_cast<double>(F.CH - T), 2 * F.Ry));
}

Int64 HorizontalGrowth(const TFillScreenInput& In, const TFit& F)
{
  const Int64 T = Trunc(Divide(static_cast<double>(F.CH), static_cast<double>(In.ScreenHeight)) *
                        static_cast<double>(In.ScreenWidth));
  return Round(Divide(static_cast<double>(F.CW - T), 2 * F.Rx));
}

Int64 RoundTo4(Int64 A) { return Round(static_cast<double>(A) / 4) * 4; }

}  // namespace

TCropGrowth FillScreenGrowth(const TFillScreenInput& In)
{
  const TFit F = FitToScreen(In);
  TCropGrowth G;
  if (Ceil16(F.FW) < In.ScreenWidth) G.Vertical = VerticalGrowth(In, F);
  if (Ceil16(F.FH) < In.ScreenHeight) G.Horizontal = HorizontalGrowth(In, F);
  return G;
}

TCropGrowth FillScreenGrowthBatch(const TFillScreenInput& In)
{
  const TFit F = FitToScreen(In);
  TCropGrowth G;
  if (In.ScreenWidth > F.FW) G.Vertical = RoundTo4(VerticalGrowth(In, F));
  if (In.ScreenHeight > F.FH) G.Horizontal = RoundTo4(HorizontalGrowth(In, F));
  return G;
}
