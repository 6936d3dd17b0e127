/*
 * Turns text into runs of characters with advances, rewrites the advances of tabs, and draws runs
 * on a device context. MeasureRun decodes the bytes and gives each character an advance, either
 * from the face plus the DC's character extra or from a caller's per-byte Dx. RunWidth and
 * MeasureWidth sum these advances with the same clamp. ExpandTabStops changes only the advances of
 * tab characters, so it must run before a run is drawn. DrawRun works out positions in logical
 * coordinates along the face's escapement direction, then fills, blends glyphs and draws lines
 * through the DC.
 */
#include "platform/gdi/TextRender.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/gdi/DeviceContext.h"

namespace TextRender {

namespace {

// Unit vectors in logical coordinates, with y growing downwards.
struct TDirection {
  double Dx = 1, Dy = 0;     // along the text
  double Ux = 0, Uy = 1;     // from the top of the cell towards its bottom
};

TDirection DirectionOf(const TFontFace& Face)
{
  TDirection d;
  LONG e = Face.Key().Escapement;
  if (e == 0) return d;
  // Exact values for the right angles, so that rotated cells stay on whole pixels.
  double c, s;
  switch (e) {
  case 900: c = 0; s = 1; break;
  case 1800: c = -1; s = 0; break;
  case 2700: c = 0; s = -1; break;
  default: {
    // Escapement is in tenths of a degree. Example: 450 gives 45 degrees, so c and s are both
    // about 0.707.
    double a = e / 10.0 * std::numbers::pi / 180.0;
    c = std::cos(a);
    s = std::sin(a);
  }
  }
  // A counter-clockwise turn with y pointing down. Example: 900 gives along (0, -1), which is
  // upwards, and down (1, 0), which is to the right.
  d.Dx = c;
  d.Dy = -s;
  d.Ux = s;
  d.Uy = c;
  return d;
}

int Round(double V) { return static_cast<int>(std::lround(V)); }

RECT DeviceRect(TDeviceContext& DC, const RECT& Logical) { return DC.LPtoDevice(Logical); }

} // namespace

std::vector<TRunChar> MeasureRun(TDeviceContext& DC, TFontFace& Face, const char* Text, std::size_t Length,
                                 const INT* Dx)
{
  std::vector<TRunChar> run;
  // A null text gives an empty run whatever Length says.
  if (Text == nullptr) return run;
  run.reserve(Length);
  const bool singleByte = Face.Key().Symbol;
  for (std::size_t pos = 0; pos < Length;) {
    const TTextChar c = TextCodec::DecodeAt(Text, Length, pos, singleByte);
    pos = c.SrcEnd;
    TRunChar r;
    r.Code = c.Code;
    if (Dx != nullptr) {
      // Dx advances replace the face's advance and the character extra entirely. Example: a
      // two-byte character with Dx values 5 and 6 advances 11.
      for (std::uint32_t b = c.SrcBegin; b < c.SrcEnd; ++b) r.Advance += Dx[b];
    } else {
      r.Advance = Face.Advance(c.Code) + DC.TextCharacterExtra;
    }
    run.push_back(r);
  }
  return run;
}

namespace {

// The limit of about half the int range lets two clamped widths be added without overflowing int.
int ClampedWidth(long long W) { return static_cast<int>(std::clamp<long long>(W, -0x3FFFFFFF, 0x3FFFFFFF)); }

} // namespace

int RunWidth(std::span<const TRunChar> Run)
{
  long long w = 0;
  for (const auto& r : Run) w += r.Advance;
  return ClampedWidth(w);
}

int MeasureWidth(TDeviceContext& DC, TFontFace& Face, const char* Text, std::size_t Length)
{
  if (Text == nullptr) return 0;
  const bool singleByte = Face.Key().Symbol;
  const int extra = DC.TextCharacterExtra;
  long long w = 0;
  for (std::size_t pos = 0; pos < Length;) {
    const TTextChar c = TextCodec::DecodeAt(Text, Length, pos, singleByte);
    pos = c.SrcEnd;
    w += Face.Advance(c.Code) + extra;
  }
  return ClampedWidth(w);
}

void ExpandTabStops(std::vector<TRunChar>& Run, int X, int StopCount, const INT* Stops, int Origin, int AveCharWidth)
{
  std::vector<long long> stops;
  // With no usable stops the tabs fall every 8 average widths; an AveCharWidth of 0 or less counts
  // as 1.
  long long interval = 8LL * std::max(1, AveCharWidth);
  if (Stops != nullptr && StopCount == 1 && Stops[0] != 0) {
    interval = std::llabs(Stops[0]);
  } else if (Stops != nullptr && StopCount > 1) {
    // Stops are made positive, sorted and deduplicated, and the interval past them is the gap
    // between the last two. Example: {40, 100, 60} becomes {40, 60, 100} with interval 40.
    for (int i = 0; i < StopCount; ++i) stops.push_back(std::llabs(Stops[i]));
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    if (stops.size() >= 2) interval = stops.back() - stops[stops.size() - 2];
    if (interval <= 0) interval = 8LL * std::max(1, AveCharWidth);
  }
  long long x = X;
  for (auto& r : Run) {
    if (r.Code == U'\t') {
      // The tab goes to the first listed stop beyond the current position relative to Origin.
      long long rel = x - Origin;
      long long next = -1;
      for (long long s : stops)
        if (s > rel) {
          next = s;
          break;
        }
      if (next < 0) {
        long long from = stops.empty() ? 0 : stops.back();
        // Past the listed stops the position snaps to the next multiple of the interval after the
        // last stop. Example: stops up to 100, interval 40 and rel 130 give next 140, an advance
        // of 10.
        next = rel < from ? from : from + ((rel - from) / interval + 1) * interval;
      }
      r.Advance = static_cast<int>(next - rel);
    }
    // Every advance moves x, tabs included, so later tabs are measured from where the earlier ones
    // ended.
    x += r.Advance;
  }
}

void DrawRun(TDeviceContext& DC, TFontFace& Face, int X, int Y, UINT Align, UINT Options, const RECT* Rect,
             std::span<const TRunChar> Run, bool Underline, bool StrikeOut)
{
  const TFontMetrics& m = Face.Metrics();
  const int width = RunWidth(Run);
  const TDirection dir = DirectionOf(Face);

  int along = 0;
  // TA_CENTER is tested first against its full mask because its bits include TA_RIGHT's;
  // TA_BASELINE and TA_BOTTOM below are ordered the same way.
  if ((Align & TA_CENTER) == TA_CENTER)
    along = -width / 2;
  else if (Align & TA_RIGHT)
    along = -width;
  // down is the distance from the reference point to the baseline: Ascent for top, 0 for baseline,
  // minus Descent for bottom.
  int down = m.Ascent;
  if ((Align & TA_BASELINE) == TA_BASELINE)
    down = 0;
  else if (Align & TA_BOTTOM)
    down = -m.Descent;
  // Start of the baseline, logical.
  const double ox = X + along * dir.Dx + down * dir.Ux;
  const double oy = Y + along * dir.Dy + down * dir.Uy;

  RECT clip{};
  const RECT* extraClip = nullptr;
  if (Rect != nullptr && (Options & ETO_CLIPPED)) {
    clip = DeviceRect(DC, *Rect);
    extraClip = &clip;
  }
  // The ETO_OPAQUE fill covers Rect itself, so it takes no extra clip.
  if (Rect != nullptr && (Options & ETO_OPAQUE)) DC.FillDeviceRect(DeviceRect(DC, *Rect), DC.BkColor);

  // The text cell in the background colour (right-angle directions only; they stay rectangles).
  if (DC.BkMode == OPAQUE && width > 0 && Face.Key().Escapement % 900 == 0) {
    double xs[4], ys[4];
    int k = 0;
    for (int a : {0, width})
      for (int b : {-m.Ascent, m.Descent}) {
        xs[k] = ox + a * dir.Dx + b * dir.Ux;
        ys[k] = oy + a * dir.Dy + b * dir.Uy;
        ++k;
      }
    RECT cell{Round(*std::min_element(xs, xs + 4)), Round(*std::min_element(ys, ys + 4)),
              Round(*std::max_element(xs, xs + 4)), Round(*std::max_element(ys, ys + 4))};
    DC.FillDeviceRect(DeviceRect(DC, cell), DC.BkColor, extraClip);
  }

  // Glyphs are placed at logical offsets added to the device position of the logical origin, so
  // only the translation part of the mapping applies to them.
  const POINT base = DC.LPtoDevice(POINT{0, 0});
  long long pen = 0;
  for (const auto& r : Run) {
    // Control characters and glyphs with an empty bitmap, such as spaces, move the pen but draw
    // nothing.
    if (r.Code >= 0x20) {
      const TGlyph& g = Face.Glyph(r.Code);
      if (g.Width > 0 && g.Height > 0) {
        int px = Round(ox + static_cast<double>(pen) * dir.Dx);
        int py = Round(oy + static_cast<double>(pen) * dir.Dy);
        // Top is measured upwards from the baseline, so it is subtracted from y.
        DC.BlendMask(base.x + px + g.Left, base.y + py - g.Top, g.Coverage.data(), g.Width, g.Height, g.Width,
                     DC.TextColor, extraClip);
      }
    }
    pen += r.Advance;
  }

  // Lines are drawn only for unrotated faces; the underline sits below the baseline and the
  // strike-out above it.
  if ((Underline || StrikeOut) && Face.Key().Escapement == 0 && width > 0) {
    const int left = Round(ox);
    const int baseline = Round(oy);
    if (Underline) {
      RECT line{left, baseline + m.UnderlineOffset, left + width, baseline + m.UnderlineOffset + m.UnderlineThickness};
      DC.FillDeviceRect(DeviceRect(DC, line), DC.TextColor, extraClip);
    }
    if (StrikeOut) {
      RECT line{left, baseline - m.StrikeoutOffset, left + width, baseline - m.StrikeoutOffset + m.StrikeoutThickness};
      DC.FillDeviceRect(DeviceRect(DC, line), DC.TextColor, extraClip);
    }
  }
}

void DrawUnderlineMark(TDeviceContext& DC, TFontFace& Face, int Left, int Top, int Width, const RECT* ClipLogical)
{
  if (Width <= 0) return;
  const TFontMetrics& m = Face.Metrics();
  // Top is the top of the cell, so the baseline lies at Top + Ascent.
  const int y = Top + m.Ascent + m.UnderlineOffset;
  RECT line{Left, y, Left + Width, y + m.UnderlineThickness};
  RECT clip{};
  if (ClipLogical != nullptr) clip = DeviceRect(DC, *ClipLogical);
  DC.FillDeviceRect(DeviceRect(DC, line), DC.TextColor, ClipLogical != nullptr ? &clip : nullptr);
}

} // namespace TextRender
