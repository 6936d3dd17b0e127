/*
 * Reads a source's picture shape and turn from ffprobe's compact output and converts them for the
 * rest of the program. ReadProbedShape takes the first stream that has a positive size and is not
 * a cover picture. It keeps that stream's pixel shape and snaps its rotation to a quarter turn.
 * Helpers compute a display size and aspect, compare aspects, move the turn to and from its cell
 * text, and map a turn to mencoder's filters.
 */
#include "core/SourceShape.h"

#include <cmath>
#include <cstdlib>

#include "core/ProbeReport.h"

namespace {

bool WholeNumber(const String& Text, int& Value)
{
  // Only unsigned runs of one to nine digits are accepted, so atoi cannot overflow.
  if (Text.empty() || Text.size() > 9 || Text.find_first_not_of("0123456789") != String::npos) return false;
  Value = std::atoi(Text.c_str());
  return true;
}

// A number of degrees to the nearest quarter turn, clockwise when Sign is 1, as 0..270.
bool QuarterTurnOf(const String& Text, int Sign, int& Turn)
{
  if (Text.empty() || Text.find_first_not_of("+-0123456789.") != String::npos) return false;
  // Sign -1 flips counter-clockwise degrees into clockwise ones. For example, a "rotation" of
  // "-90" becomes 90, then one quarter, then a Turn of 90. A "rotation" of "90" becomes -90, then
  // -1, then 270.
  const double Degrees = std::atof(Text.c_str()) * Sign;
  const long Quarters = std::lround(Degrees / 90);
  // C++ % keeps the sign of the dividend, so adding 4 and taking % again maps -1 to 3. A value of
  // 45 becomes 0.5, which lround rounds away from zero to 1.
  Turn = static_cast<int>(((Quarters % 4) + 4) % 4) * 90;
  return true;
}

}  // namespace

bool DemuxerMayStoreTurn(const String& Demuxer)
{
  return Demuxer.empty() || Demuxer == "mov" || Demuxer == "lavf" || Demuxer == "lavfpref";
}

TProbedShape ReadProbedShape(const String& ProbeOutput)
{
  TProbedShape Shape;
  for (const TProbedStream& S : ReadProbeReport(ProbeOutput).Streams) {
    if (S.Program >= 0 || S.Value("disposition:attached_pic") == "1") continue;
    const auto Keys = [&S](const char* Key) { return S.Value(Key); };
    int W = 0, H = 0;
    // A stream without a positive width and height is passed over, and the next stream is tried.
    if (!WholeNumber(Keys("width"), W) || !WholeNumber(Keys("height"), H) || W <= 0 || H <= 0) continue;
    Shape.Width = W;
    Shape.Height = H;
    const String Sar = Keys("sample_aspect_ratio");
    const auto Colon = Sar.find(':');
    int Num = 0, Den = 0;
    // The pixel shape is kept only when both parts are positive digits; otherwise SarNum and
    // SarDen stay 0.
    if (Colon != String::npos && WholeNumber(Sar.substr(0, Colon), Num) && WholeNumber(Sar.substr(Colon + 1), Den) &&
        Num > 0 && Den > 0) {
      Shape.SarNum = Num;
      Shape.SarDen = Den;
    }
    int Turn = 0;
    // The display matrix wins. The "rotate" tag is read only when "rotation" is missing or not
    // numeric, and Turn stays 0 when neither is usable.
    if (QuarterTurnOf(Keys("rotation"), -1, Turn) || QuarterTurnOf(Keys("tag:rotate"), 1, Turn)) Shape.Turn = Turn;
    break;  // the first picture stream only
  }
  return Shape;
}

bool DisplaySizeFor(int Width, int Height, double DisplayAspect, int& DisplayWidth, int& DisplayHeight)
{
  if (Width <= 0 || Height <= 0 || !(DisplayAspect > 0)) return false;
  const double Stored = double(Width) / Height;
  // At 720x576 with an aspect of 16/9, Stored is 1.25, so the width grows to lround(576*1.778) =
  // 1024. At 720x480 with an aspect of 4/3, Stored is 1.5, so the height grows to 540.
  if (DisplayAspect >= Stored) {
    DisplayWidth = static_cast<int>(std::lround(Height * DisplayAspect));
    DisplayHeight = Height;
  } else {
    DisplayWidth = Width;
    DisplayHeight = static_cast<int>(std::lround(Width / DisplayAspect));
  }
  return DisplayWidth > 0 && DisplayHeight > 0;
}

double ProbedDisplayAspect(const TProbedShape& Shape)
{
  if (Shape.Width <= 0 || Shape.Height <= 0 || Shape.SarNum <= 0 || Shape.SarDen <= 0) return 0;
  // For 720x576 with a pixel shape of 64:45: 720*64 / (576*45) = 1.778.
  return double(Shape.Width) * Shape.SarNum / (double(Shape.Height) * Shape.SarDen);
}

// A shape that is not positive always counts as differing. With A = 1.25, B = 1.333 and Fraction
// 0.05, the gap of 0.067 differs.
bool ShapesDiffer(double A, double B, double Fraction) { return !(A > 0 && B > 0) || std::fabs(B / A - 1) > Fraction; }

String TurnCellText(int Turn) { return Turn == 90 || Turn == 180 || Turn == 270 ? std::to_string(Turn) : String(); }

int TurnOfCell(const String& Cell)
{
  // The match is on exact text, so "090" or " 90" read as no turn.
  for (int Turn : {90, 180, 270})
    if (Cell == std::to_string(Turn)) return Turn;
  return 0;
}

String MencoderTurnFilter(int Turn)
{
  // mencoder's rotate=1 turns clockwise, rotate=2 counter-clockwise; flip and mirror together
  // turn the picture half round.
  switch (Turn) {
    case 90: return "rotate=1,";
    case 180: return "flip,mirror,";
    case 270: return "rotate=2,";
    default: return "";
  }
}
