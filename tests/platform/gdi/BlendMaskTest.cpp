// Coverage blending of the text code (TDeviceContext::BlendMask): the 32-bpp rows, worked out
// two channels at a time, give the bytes of the channel-by-channel sums of the 24-bpp rows, for
// every coverage, every destination value and every clip.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "tests/platform/gdi/GdiTestUtil.h"

namespace {

// The colour of a 32-bpp pixel and of a 24-bpp one, alpha left out.
std::uint32_t ColourAt(const TTestDib& Dib, int X, int Y)
{
  if (Dib.BitsPerPixel == 32)
    return Dib.At(X, Y) & 0x00FFFFFFu;
  const std::uint8_t* P = Dib.Row(Y) + X * 3;
  return P[0] | (P[1] << 8) | (P[2] << 16);
}

void SetColour(const TTestDib& Dib, int X, int Y, std::uint32_t V)
{
  if (Dib.BitsPerPixel == 32) {
    Dib.At(X, Y) = V;
    return;
  }
  std::uint8_t* P = Dib.Row(Y) + X * 3;
  P[0] = static_cast<std::uint8_t>(V);
  P[1] = static_cast<std::uint8_t>(V >> 8);
  P[2] = static_cast<std::uint8_t>(V >> 16);
}

} // namespace

TEST(BlendMask, EveryCoverageOverEveryDestinationValueMatchesTheChannelSums)
{
  // Column X is coverage X; row Y puts Y in red, 255 - Y in green and a mix in blue, so every
  // channel meets every destination value under every coverage.
  const int W = 256, H = 256;
  std::vector<std::uint8_t> Coverage(static_cast<std::size_t>(W) * H);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      Coverage[static_cast<std::size_t>(Y) * W + X] = static_cast<std::uint8_t>(X);
  for (COLORREF Colour : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(1, 128, 254), RGB(200, 7, 99)}) {
    TTestDib Wide(W, H, 32), Narrow(W, H, 24);
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X) {
        const std::uint32_t V = (static_cast<std::uint32_t>(Y) << 16) | ((255u - Y) << 8) | ((X * 7u + Y) & 0xFFu);
        SetColour(Wide, X, Y, V | 0xAB000000u);
        SetColour(Narrow, X, Y, V);
      }
    DcFromHandle(Wide.DC)->BlendMask(0, 0, Coverage.data(), W, H, W, Colour);
    DcFromHandle(Narrow.DC)->BlendMask(0, 0, Coverage.data(), W, H, W, Colour);
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X) {
        ASSERT_EQ(ColourAt(Wide, X, Y), ColourAt(Narrow, X, Y)) << "colour " << Colour << " x=" << X << " y=" << Y;
        // Touched pixels lose their alpha; untouched ones keep it.
        ASSERT_EQ(Wide.At(X, Y) >> 24, X == 0 ? 0xABu : 0u) << "x=" << X << " y=" << Y;
      }
  }
}

TEST(BlendMask, ClippedAtEverySideLikeTheChannelSums)
{
  // A 5 x 4 mask (odd width) and a 1 x 1 one placed across each edge of the surface and of the
  // clip, with a clip of two rectangles and an extra clip rectangle.
  const int W = 11, H = 9;
  const struct {
    int X, Y, MW, MH;
    RECT Clip;      // empty: none
    RECT Hole;      // empty: none (cut out of the clip)
    RECT Extra;     // empty: none
  } Cases[] = {
      {3, 2, 5, 4, {}, {}, {}},
      {-2, -1, 5, 4, {}, {}, {}},
      {8, 7, 5, 4, {}, {}, {}},
      {2, 2, 5, 4, {3, 3, 6, 5}, {}, {}},
      {2, 2, 5, 4, {0, 0, 11, 9}, {4, 3, 5, 4}, {}},
      {2, 2, 5, 4, {}, {}, {1, 3, 5, 9}},
      {0, 0, 1, 1, {}, {}, {}},
      {10, 8, 1, 1, {}, {}, {}},
      {4, 4, 1, 1, {0, 0, 4, 4}, {}, {}},
  };
  std::vector<std::uint8_t> Mask(64);
  for (std::size_t I = 0; I < Mask.size(); ++I)
    Mask[I] = static_cast<std::uint8_t>(I % 3 == 0 ? (I * 53) & 0xFF : I % 3 == 1 ? 255 : 0);
  for (const auto& C : Cases) {
    TTestDib Wide(W, H, 32), Narrow(W, H, 24);
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X) {
        const std::uint32_t V = ((X * 29u + Y * 13u) & 0xFFu) << 16 | ((X * 7u + 100) & 0xFFu) << 8 | ((Y * 31u) & 0xFFu);
        SetColour(Wide, X, Y, V | 0x55000000u);
        SetColour(Narrow, X, Y, V);
      }
    for (const TTestDib* Dib : {&Wide, &Narrow}) {
      if (C.Clip.right > C.Clip.left)
        IntersectClipRect(Dib->DC, C.Clip.left, C.Clip.top, C.Clip.right, C.Clip.bottom);
      if (C.Hole.right > C.Hole.left)
        ExcludeClipRect(Dib->DC, C.Hole.left, C.Hole.top, C.Hole.right, C.Hole.bottom);
      DcFromHandle(Dib->DC)->BlendMask(C.X, C.Y, Mask.data(), C.MW, C.MH, 7, RGB(40, 180, 250),
                                       C.Extra.right > C.Extra.left ? &C.Extra : nullptr);
    }
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X)
        ASSERT_EQ(ColourAt(Wide, X, Y), ColourAt(Narrow, X, Y)) << "at " << C.X << "," << C.Y << " x=" << X << " y=" << Y;
  }
}
