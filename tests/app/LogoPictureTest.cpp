// The program's logo (LogoPicture): the size the main window shows comes from the picture built
// into the program, every other size is drawn; both must give what the drawing gives. The
// stored picture is checked against a live drawing on any machine that draws the name in the
// same bold face, and pixel by pixel where the band and the name must be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/LogoPicture.h"
#include "app/WindowParts.h"
#include "platform/gdi/FontResolver.h"
#include "tests/core/RunnerTestSupport.h"

namespace {

// The logo as the program draws it.
std::unique_ptr<TBitmap> ReferenceLogo(int Width, int Height) { return std::unique_ptr<TBitmap>(DrawLogoPicture(Width, Height)); }

// The first row of A and B (24-bit pictures of one size) that differs, or -1.
int FirstDifferentRow(const TDibImage& A, const TDibImage& B)
{
  for (int Y = 0; Y < A.Height; ++Y)
    if (std::memcmp(A.ScanLine(Y), B.ScanLine(Y), static_cast<std::size_t>(A.Width) * 3) != 0) return Y;
  return -1;
}

// The bold face the stored picture was drawn with.
constexpr const char* StoredLogoFace = "LiberationSans-Bold.ttf";

bool DrawsWithTheStoredFace(String& Found)
{
  const TResolvedFont Face = FontResolver::Resolve("Arial", true, false);
  Found = Face.FileName;
  return std::filesystem::path(Face.FileName).filename() == StoredLogoFace && Face.FaceIndex == 0 && Face.Bold;
}

class TLogoPicture : public testing::Test {
protected:
  void SetUp() override { runnertest::EnsureHeadlessDisplay(); }
};

TEST_F(TLogoPicture, TheMainWindowsSizeIsThePictureBuiltIntoTheProgram)
{
  TBitmap StoredBitmap;
  StoredBitmap.LoadFromBmpBytes(LogoPictureBytes, LogoPictureSize);
  const TDibImage Stored = StoredBitmap.ToDibImage();
  ASSERT_EQ(Stored.Width, 194);
  ASSERT_EQ(Stored.Height, 24);
  const std::unique_ptr<TBitmap> Logo(LogoPicture(194, 24));
  ASSERT_EQ(Logo->GetWidth(), 194);
  ASSERT_EQ(Logo->GetHeight(), 24);
  EXPECT_EQ(Logo->GetPixelFormat(), pf24bit);
  EXPECT_EQ(FirstDifferentRow(Logo->ToDibImage(), Stored), -1);
  // The band's ends and the name: navy at the top, blue at the bottom, white in the "l".
  const struct {
    int X, Y;
    TColor Color;
  } Pixels[] = {{0, 0, static_cast<TColor>(0x800000)},   {193, 0, static_cast<TColor>(0x800000)},
                {0, 12, static_cast<TColor>(0xc20000)},  {193, 23, static_cast<TColor>(0xff0000)},
                {96, 10, clWhite}};
  for (const auto& P : Pixels) EXPECT_EQ(Logo->GetCanvas()->GetPixels(P.X, P.Y), P.Color) << P.X << "," << P.Y;
}

// LogoPicture(Width, Height) against the reference drawing at the same size.
void ExpectAsDrawn(int Width, int Height)
{
  SCOPED_TRACE(testing::Message() << Width << " x " << Height);
  const std::unique_ptr<TBitmap> Logo(LogoPicture(Width, Height));
  const std::unique_ptr<TBitmap> Reference = ReferenceLogo(Width, Height);
  ASSERT_EQ(Logo->GetWidth(), Width);
  ASSERT_EQ(Logo->GetHeight(), Height);
  EXPECT_EQ(Logo->GetPixelFormat(), pf24bit);
  EXPECT_EQ(FirstDifferentRow(Logo->ToDibImage(), Reference->ToDibImage()), -1) << "first row that differs";
}

TEST_F(TLogoPicture, TheStoredPictureIsTheDrawing)
{
  String Face;
  if (!DrawsWithTheStoredFace(Face))
    GTEST_SKIP() << "bold Arial resolves to " << Face << ", not to " << StoredLogoFace
                 << " as when the stored logo was drawn";
  ExpectAsDrawn(194, 24);
}

TEST_F(TLogoPicture, OtherSizesAreDrawn)
{
  // Sizes next to the stored one and far from it.
  const struct {
    int Width, Height;
  } Sizes[] = {{193, 24}, {194, 25}, {195, 23}, {24, 194}, {120, 16}, {300, 40}, {40, 8}, {1, 1}};
  for (const auto& S : Sizes) ExpectAsDrawn(S.Width, S.Height);
}

}  // namespace
