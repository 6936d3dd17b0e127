#include "core/OutputFrame.h"

#include <algorithm>

#include "platform/rtl/Convert.h"
#include "platform/rtl/MathUtils.h"

namespace {

// An even side of at least 2, no larger than Most.
int Even(int V, int Most) { return std::max(2, std::min(Most, (V + 1) / 2 * 2)); }

int Ceil16(int V) { return (V + 15) / 16 * 16; }

}  // namespace

String TOutputFrame::ScaleFilter() const
{
  String S = "scale=" + IntToStr(PictureW) + ":" + IntToStr(PictureH) + ",";
  if (ExpandAlways || HasBars()) S += "expand=" + IntToStr(FrameW) + ":" + IntToStr(FrameH) + ",";
  return S;
}

String TOutputFrame::PadFilter() const
{
  if (!HasBars()) return String();
  return "scale=" + IntToStr(PictureW) + ":" + IntToStr(PictureH) + ",pad=" + IntToStr(FrameW) + ":" + IntToStr(FrameH) +
         ":" + IntToStr((FrameW - PictureW) / 4 * 2) + ":" + IntToStr((FrameH - PictureH) / 4 * 2) + ",setsar=1";
}

TOutputFrame ComputeOutputFrame(const TFrameInput& In)
{
  TOutputFrame F;
  if (In.W <= 0 || In.H <= 0 || In.ScreenW <= 0 || In.ScreenH <= 0) return F;
  const int SW = In.ScreenW, SH = In.ScreenH;
  F.FitW = SW;
  F.FitH = static_cast<int>(double(SW) / In.W * In.H);
  if (F.FitH > SH) {
    F.FitW = static_cast<int>(double(SH) / In.H * In.W);
    F.FitH = SH;
  }
  F.AlignedW = Ceil16(F.FitW);
  F.AlignedH = Ceil16(F.FitH);
  if (F.AlignedW > 0.95 * SW) F.AlignedW = SW;
  if (F.AlignedH > 0.95 * SH) F.AlignedH = SH;
  F.KeepSize = In.KeepSize && In.Rule != TFrameRule::DvdFrame && In.W <= F.AlignedW && In.H <= F.AlignedH;
  // The picture as fitted, or at its own size; a kept picture's frame is its size raised to 16.
  F.PictureW = F.KeepSize ? In.W : Even(F.FitW, F.AlignedW);
  F.PictureH = F.KeepSize ? In.H : Even(F.FitH, F.AlignedH);
  F.FrameW = F.KeepSize ? std::min(Ceil16(In.W), F.AlignedW) : F.AlignedW;
  F.FrameH = F.KeepSize ? std::min(Ceil16(In.H), F.AlignedH) : F.AlignedH;
  switch (In.Rule) {
  case TFrameRule::Fit:
    break;
  case TFrameRule::Screen:
    F.FrameW = SW;
    F.FrameH = SH;
    F.ExpandAlways = true;
    break;
  case TFrameRule::Stretch:
    if (!F.KeepSize) {
      F.PictureW = F.FrameW = SW;
      F.PictureH = F.FrameH = SH;
    }
    break;
  case TFrameRule::DvdFrame: {
    // The frame is shown at the flag's shape: the picture fills its width, or its height when
    // narrower than the flag.
    const double Flag = In.WideDvdFlag ? 16.0 / 9 : 4.0 / 3, Shape = double(In.W) / In.H;
    F.FrameW = F.PictureW = SW;
    F.FrameH = F.PictureH = SH;
    if (Shape > Flag) F.PictureH = std::clamp(static_cast<int>(Round(SH * Flag / Shape / 2)) * 2, 2, SH);
    if (Shape < Flag) F.PictureW = std::clamp(static_cast<int>(Round(SW * Shape / Flag / 2)) * 2, 2, SW);
    F.ExpandAlways = true;
    break;
  }
  case TFrameRule::H263Frame: {
    // Pixels of 12:11: the picture (fitted, or at its own width) is 12/11 as high in them.
    const int Across = F.KeepSize ? In.W : SW;
    int PW = Across, PH = static_cast<int>(12.0 * Across * In.H / (11.0 * In.W));
    if (PH > SH) {
      PW = static_cast<int>(11.0 * SH * In.W / (12.0 * In.H));
      PH = SH;
    }
    F.FrameW = SW;
    F.FrameH = SH;
    F.PictureW = Even(PW, SW);
    F.PictureH = Even(PH, SH);
    break;
  }
  }
  return F;
}
