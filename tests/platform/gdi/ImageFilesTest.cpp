/*
 * Tests for the bitmap, JPEG and PNG readers and writers of the DIB image type. Small helpers make
 * patterned pictures, compare pictures pixel by pixel, and lay out bitmap files byte by byte from
 * a field list, so that headers, palettes and compressed data can be built or damaged at will.
 * Each test runs in a fresh temporary folder from TTempDirTest. Some tests shell out to
 * ImageMagick's convert or to ffmpeg to get files written by other encoders, and skip when the
 * tool is not installed. Failures are expected as EInvalidGraphic, and the random-damage rounds
 * only ask that the reader never returns an inconsistent picture.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/BmpFile.h"
#include "platform/gdi/DibImage.h"
#include "platform/gdi/JpegFile.h"
#include "platform/gdi/PngFile.h"
#include "tests/support/TempDirTest.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// Builds a colour in the struct's blue, green, red, reserved order; each int is cut to its low 8
// bits by the cast, so 300 becomes 44.
TDibColor Bgr(int B, int G, int R, int A = 0)
{
  return TDibColor{std::uint8_t(B), std::uint8_t(G), std::uint8_t(R), std::uint8_t(A)};
}

// Text form of a colour, so that EXPECT_EQ on two of these strings compares all four channels,
// alpha included, and prints them readably on failure.
std::string ShowColor(TDibColor C)
{
  return "(b" + std::to_string(C.Blue) + " g" + std::to_string(C.Green) + " r" + std::to_string(C.Red) + " a" +
         std::to_string(C.Reserved) + ")";
}

// A picture with a different value in every pixel that the depth can hold. Indexed pictures get
// a palette of distinct colours.
TDibImage Pattern(int Width, int Height, int BitCount, bool TopDown)
{
  TDibImage Image;
  Image.SetSize(Width, Height, BitCount, TopDown);
  if (BitCount <= 8)
    for (std::size_t I = 0; I < Image.Palette.size(); ++I)
      Image.Palette[I] = Bgr(int(I * 7 % 256), int(255 - I), int(I * 13 % 256));
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      // Indexed pixels take (X*3 + Y*5) mod 2^BitCount, so at 1 bit pixel (1,0) gets 3 % 2 = 1.
      // Direct-colour pixels derive each channel from the coordinates, and alpha varies too, but
      // the round trips check it only at 32 bits.
      if (BitCount <= 8)
        Image.SetPixelIndex(X, Y, (X * 3 + Y * 5) % (1 << BitCount));
      else
        Image.SetPixel(X, Y, Bgr(X * 19 % 256, Y * 37 % 256, (X * Y * 11 + 3) % 256, (X + Y * 7) % 256));
    }
  return Image;
}

// Compares the pictures as GetPixel shows them.
::testing::AssertionResult SamePixels(const TDibImage& A, const TDibImage& B, int Tolerance = 0, bool Alpha = true)
{
  // The sizes are checked first, so the pixel loop never reads outside B.
  if (A.Width != B.Width || A.Height != B.Height)
    return ::testing::AssertionFailure() << "size " << A.Width << "x" << A.Height << " vs " << B.Width << "x" << B.Height;
  for (int Y = 0; Y < A.Height; ++Y)
    for (int X = 0; X < A.Width; ++X) {
      // GetPixel is compared rather than Bits, so pictures of different depth or row order can
      // match.
      const TDibColor P = A.GetPixel(X, Y), Q = B.GetPixel(X, Y);
      // Tolerance applies to each colour channel separately; with Alpha false the reserved byte is
      // ignored, for formats that do not store it.
      const bool Near = std::abs(P.Blue - Q.Blue) <= Tolerance && std::abs(P.Green - Q.Green) <= Tolerance &&
                        std::abs(P.Red - Q.Red) <= Tolerance && (!Alpha || P.Reserved == Q.Reserved);
      // Only the first differing pixel is reported.
      if (!Near)
        return ::testing::AssertionFailure() << "pixel " << X << "," << Y << ": " << ShowColor(P) << " vs " << ShowColor(Q);
    }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult AllPixelsNear(const TDibImage& Image, TDibColor Want, int Tolerance)
{
  // Alpha is not looked at; the flat-colour JPEG checks use this.
  for (int Y = 0; Y < Image.Height; ++Y)
    for (int X = 0; X < Image.Width; ++X) {
      const TDibColor P = Image.GetPixel(X, Y);
      if (std::abs(P.Blue - Want.Blue) > Tolerance || std::abs(P.Green - Want.Green) > Tolerance ||
          std::abs(P.Red - Want.Red) > Tolerance)
        return ::testing::AssertionFailure() << "pixel " << X << "," << Y << " is " << ShowColor(P) << ", want "
                                             << ShowColor(Want);
    }
  return ::testing::AssertionSuccess();
}

// Little-endian read. The top byte is widened to 32 bits before the shift by 24, which would
// otherwise be done on a promoted int. The bytes 28 00 00 00 read as 40.
std::uint32_t Get32(const TBytes& B, std::size_t At)
{
  return B[At] | (B[At + 1] << 8) | (B[At + 2] << 16) | (std::uint32_t(B[At + 3]) << 24);
}
// Little-endian write of the low two bytes of V; higher bits are dropped.
void Put16(TBytes& B, std::size_t At, std::uint32_t V)
{
  B[At] = std::uint8_t(V);
  B[At + 1] = std::uint8_t(V >> 8);
}
// Two 16-bit halves, the low one first.
void Put32(TBytes& B, std::size_t At, std::uint32_t V)
{
  Put16(B, At, V);
  Put16(B, At + 2, V >> 16);
}
// Grows the buffer first, then writes into the two new bytes at its end.
void Append16(TBytes& B, std::uint32_t V)
{
  B.resize(B.size() + 2);
  Put16(B, B.size() - 2, V);
}
void Append32(TBytes& B, std::uint32_t V)
{
  B.resize(B.size() + 4);
  Put32(B, B.size() - 4, V);
}

// Builds a bitmap file by hand, the way various writers lay them out.
struct TBmpFields {
  // 12 selects the core header with 16-bit width and height and 3-byte palette entries; any other
  // value writes the 40-byte field layout, then the masks, then zero padding up to this size.
  std::uint32_t HeaderSize = 40;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  int BitCount = 24;
  std::uint32_t Compression = 0;
  // Written as the header's colours-used count and not derived from Palette, so a file can declare
  // fewer colours than a full table.
  std::uint32_t ColorsUsed = 0;
  std::vector<std::uint32_t> Masks;  // inside a long header, or after a 40-byte one
  std::vector<TDibColor> Palette;
  // Pixel data exactly as stored; its length is also written as the header's image-size field.
  TBytes Bits;
  // When true, the pixel offset in the file header is written as 0 instead of the real position
  // right after the palette.
  bool ZeroOffBits = false;
};

TBytes BuildBmp(const TBmpFields& S)
{
  // Fourteen zero bytes hold the file header; the magic is set here, while the total size and the
  // pixel offset are patched in at the end, once they are known.
  TBytes B(14, 0);
  B[0] = 'B';
  B[1] = 'M';
  Append32(B, S.HeaderSize);
  if (S.HeaderSize == 12) {
    Append16(B, std::uint32_t(S.Width));
    Append16(B, std::uint32_t(S.Height));
    Append16(B, 1);
    Append16(B, std::uint32_t(S.BitCount));
  } else {
    // Width, height (negative for a top-down file), one plane, bit count, compression, image size,
    // two zero resolution fields, colours used and a zero important-colours count: 40 bytes
    // together with the size field.
    Append32(B, std::uint32_t(S.Width));
    Append32(B, std::uint32_t(S.Height));
    Append16(B, 1);
    Append16(B, std::uint32_t(S.BitCount));
    Append32(B, S.Compression);
    Append32(B, std::uint32_t(S.Bits.size()));
    Append32(B, 0);
    Append32(B, 0);
    Append32(B, S.ColorsUsed);
    Append32(B, 0);
    // The masks go right after the 40 bytes. For a longer header they fill its mask fields and the
    // rest is padded; a V5 header with four masks ends at 14+40+16 = 70 and is padded to 14+124 =
    // 138. With a 40-byte header they follow it as separate bit-field masks.
    const std::size_t HeaderEnd = 14 + S.HeaderSize;
    for (std::uint32_t M : S.Masks)
      Append32(B, M);
    if (S.HeaderSize > 40 && B.size() < HeaderEnd)
      B.resize(HeaderEnd, 0);
  }
  // Each palette entry is four bytes with a zero fourth byte, or three bytes in a core-header
  // file.
  for (const TDibColor& C : S.Palette) {
    B.push_back(C.Blue);
    B.push_back(C.Green);
    B.push_back(C.Red);
    if (S.HeaderSize != 12)
      B.push_back(0);
  }
  // The pixel offset is the size so far, so the pixels start right after the palette unless
  // ZeroOffBits asks for 0.
  Put32(B, 10, S.ZeroOffBits ? 0 : std::uint32_t(B.size()));
  B.insert(B.end(), S.Bits.begin(), S.Bits.end());
  Put32(B, 2, std::uint32_t(B.size()));
  return B;
}

class ImageFilesTest : public TTempDirTest {
protected:
  // Runs a shell command in the test folder; false when it fails.
  bool Run(const std::string& Command)
  {
    // Dir is put in single quotes for the shell, and all output is thrown away; std::system gives
    // 0 only when the whole command chain succeeded.
    return std::system(("cd '" + Dir + "' && " + Command + " >/dev/null 2>&1").c_str()) == 0;
  }
  static bool HaveTool(const char* Name)
  {
    // command -v succeeds only when the tool can be found on the path.
    return std::system((std::string("command -v ") + Name + " >/dev/null 2>&1").c_str()) == 0;
  }
};

TEST_F(ImageFilesTest, BmpRoundTripsEveryDepthAndRowOrder)
{
  for (int BitCount : {1, 4, 8, 16, 24, 32})
    for (bool TopDown : {true, false}) {
      SCOPED_TRACE("bits " + std::to_string(BitCount) + (TopDown ? " top-down" : " bottom-up"));
      // Thirteen pixels make every depth need row padding; at 24 bits a row of 39 bytes is stored
      // as 40.
      const TDibImage Original = Pattern(13, 7, BitCount, TopDown);
      const TBytes File = SaveBmpToBytes(Original);
      // As Windows writes it: bottom-up, uncompressed, sizes that add up.
      ASSERT_GE(File.size(), 54u);
      // The fields checked are, in order, the file size, the header size 40, a positive height of
      // 7 (bottom-up, even for a top-down source), no compression, and a pixel offset that leaves
      // exactly Stride*7 bytes of pixels to the end of the file.
      EXPECT_EQ(Get32(File, 2), File.size());
      EXPECT_EQ(Get32(File, 14), 40u);
      EXPECT_EQ(std::int32_t(Get32(File, 22)), 7);
      EXPECT_EQ(Get32(File, 30), 0u);
      EXPECT_EQ(Get32(File, 10) + Original.Stride() * 7u, File.size());

      const TDibImage Loaded = LoadBmpFromBytes(File);
      EXPECT_EQ(Loaded.BitCount, BitCount);
      // Whatever the source's row order, the loaded picture is bottom-up, as the file is.
      EXPECT_FALSE(Loaded.TopDown);
      EXPECT_TRUE(Loaded.IsConsistent());
      EXPECT_TRUE(SamePixels(Loaded, Original, 0, BitCount == 32));
      // Saving what was loaded gives the same bytes again.
      EXPECT_EQ(SaveBmpToBytes(Loaded), File);

      // Streams: the picture is read from the position, and the position ends after it.
      TMemoryStream Stream;
      // The three leading bytes and the trailing "TAIL" check that the reader starts at the stream
      // position and stops exactly at the picture's end, which holds only if the stream writer
      // produced the same number of bytes as SaveBmpToBytes.
      Stream.WriteBuffer("abc", 3);
      SaveBmpToStream(Original, &Stream);
      Stream.WriteBuffer("TAIL", 4);
      Stream.SetPosition(3);
      EXPECT_TRUE(SamePixels(LoadBmpFromStream(&Stream), Original, 0, BitCount == 32));
      EXPECT_EQ(Stream.GetPosition(), Int64(3 + File.size()));
    }
  const String Name = Dir + "p.bmp";
  SaveBmpToFile(Pattern(5, 3, 8, true), Name);
  EXPECT_TRUE(SamePixels(LoadBmpFromFile(Name), Pattern(5, 3, 8, true)));
  // A missing file raises EFOpenError rather than EInvalidGraphic.
  EXPECT_THROW(LoadBmpFromFile(Dir + "missing.bmp"), EFOpenError);
  // No file for pictures that no reader would take back.
  TDibImage Empty;
  // A picture with zero height has nothing to store and is refused by the writer.
  Empty.SetSize(4, 0, 24);
  EXPECT_THROW(SaveBmpToBytes(Empty), EInvalidGraphic);
  TDibImage Broken = Pattern(4, 4, 24, true);
  // Bits one byte shorter than the size demands.
  Broken.Bits.pop_back();
  EXPECT_THROW(SaveBmpToBytes(Broken), EInvalidGraphic);
}

TEST_F(ImageFilesTest, BmpReadsTheLayoutsFoundInTheWild)
{
  const std::vector<TDibColor> Four = {Bgr(0, 0, 0), Bgr(255, 0, 0), Bgr(0, 255, 0), Bgr(0, 0, 255)};
  // BitCount and TopDown are what the loaded picture must report, which for unpacked layouts
  // differs from the file; the 5-6-5 file loads at 24 bits.
  struct TCase {
    const char* Name;
    TBmpFields Fields;
    int BitCount;
    bool TopDown;
    std::vector<std::vector<TDibColor>> Rows;  // from the top
  };
  auto Bytes = [](std::initializer_list<int> L) {
    TBytes B;
    for (int V : L)
      B.push_back(std::uint8_t(V));
    return B;
  };
  // In the core-header case the width of 3 at 4 bits needs 2 bytes, padded to 4; the first stored
  // row is the bottom one, and 0x10,0x10 gives indices 1,0,1, so the lower expected row is
  // (40,50,60),(10,20,30),(40,50,60). In the 5-6-5 case the pixel 0x0010 has 16 of 31 in the blue
  // field, which loads as 132. In the V4 case the bytes 0x40,3,2,1 form 0x01020340, so red is 1,
  // green 2, blue 3 and alpha 0x40.
  const TCase Cases[] = {
      {"top-down 24 bits",
       {40, 2, -2, 24, 0, 0, {}, {}, Bytes({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0})},
       24, true, {{Bgr(1, 2, 3), Bgr(4, 5, 6)}, {Bgr(7, 8, 9), Bgr(10, 11, 12)}}},
      {"core header, 3-byte palette",
       {12, 3, 2, 4, 0, 0, {}, {Bgr(10, 20, 30), Bgr(40, 50, 60)}, Bytes({0x10, 0x10, 0, 0, 0x01, 0x00, 0, 0})},
       4, false,
       {{Bgr(10, 20, 30), Bgr(40, 50, 60), Bgr(10, 20, 30)}, {Bgr(40, 50, 60), Bgr(10, 20, 30), Bgr(40, 50, 60)}}},
      {"short palette, index past its end is black",
       {40, 3, 1, 8, 0, 2, {}, {Bgr(1, 1, 1), Bgr(2, 2, 2)}, Bytes({1, 0, 200, 0})},
       8, false, {{Bgr(2, 2, 2), Bgr(1, 1, 1), Bgr(0, 0, 0)}}},
      {"zero pixel offset means right after the palette",
       {40, 2, 1, 1, 0, 0, {}, {Bgr(0, 0, 0), Bgr(9, 9, 9)}, Bytes({0x40, 0, 0, 0}), true},
       1, false, {{Bgr(0, 0, 0), Bgr(9, 9, 9)}}},
      {"16-bit 5-6-5 bit fields after the header",
       {40, 3, 1, 16, 3, 0, {0xF800, 0x07E0, 0x001F}, {}, Bytes({0x00, 0xF8, 0xE0, 0x07, 0x10, 0x00, 0, 0})},
       24, false, {{Bgr(0, 0, 255), Bgr(0, 255, 0), Bgr(132, 0, 0)}}},
      {"16-bit 5-5-5 bit fields stay 16 bits",
       {40, 1, 1, 16, 3, 0, {0x7C00, 0x03E0, 0x001F}, {}, Bytes({0x1F, 0x7C, 0, 0})},
       16, false, {{Bgr(255, 0, 255)}}},
      {"V5 header, B,G,R,A bit fields keep alpha",
       {124, 1, 1, 32, 3, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {}, Bytes({1, 2, 3, 128})},
       32, false, {{Bgr(1, 2, 3, 128)}}},
      {"V4 header, R,G,B,A byte order",
       {108, 1, 1, 32, 3, 0, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, {}, Bytes({0x40, 3, 2, 1})},
       32, false, {{Bgr(3, 2, 1, 0x40)}}},
      // RLE8, bottom row first: row 0 (bottom) "run of 3 x idx1, absolute 2,3,1 (padded), EOL";
      // row 1: delta (2,0) then run 1 x idx3, EOL; row 2 left empty by end-of-bitmap.
      {"RLE8 with runs, literals, delta and early end",
       {40, 6, 3, 8, 1, 4, {}, Four, Bytes({3, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 2, 0, 1, 3, 0, 0, 0, 1})},
       8, false,
       {{Four[0], Four[0], Four[0], Four[0], Four[0], Four[0]},
        {Four[0], Four[0], Four[3], Four[0], Four[0], Four[0]},
        {Four[1], Four[1], Four[1], Four[2], Four[3], Four[1]}}},
      // RLE4: row 0 "run of 3 alternating 1,2", "absolute 5 nibbles 3,0,1,2,3 (3 bytes, padded to
      // a word)"; row 1 a run longer than the row, clipped.
      {"RLE4 with alternating runs, literals and clipping",
       {40, 8, 2, 4, 2, 4, {}, Four, Bytes({3, 0x12, 0, 5, 0x30, 0x12, 0x30, 0, 0, 0, 12, 0x33, 0, 0, 0, 1})},
       4, false,
       {{Four[3], Four[3], Four[3], Four[3], Four[3], Four[3], Four[3], Four[3]},
        {Four[1], Four[2], Four[1], Four[3], Four[0], Four[1], Four[2], Four[3]}}},
  };
  // The files whose pixels are unpacked on reading; every other one can be seen in place.
  const std::set<std::string> Unpacked = {"16-bit 5-6-5 bit fields after the header",
                                          "16-bit 5-5-5 bit fields stay 16 bits", "V4 header, R,G,B,A byte order",
                                          "RLE8 with runs, literals, delta and early end",
                                          "RLE4 with alternating runs, literals and clipping"};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TBytes File = BuildBmp(C.Fields);
    const TDibImage Image = LoadBmpFromBytes(File);
    TBmpPlainView View;
    // Only the layouts outside Unpacked can be seen in place; for the others ViewPlainBmp must say
    // no.
    ASSERT_EQ(ViewPlainBmp(File.data(), File.size(), View), !Unpacked.count(C.Name));
    if (!Unpacked.count(C.Name)) {
      // The same picture: size, depth, row order, palette and each stored row's bytes.
      EXPECT_EQ(View.Width, Image.Width);
      EXPECT_EQ(View.Height, Image.Height);
      EXPECT_EQ(View.BitCount, Image.BitCount);
      EXPECT_EQ(View.TopDown, Image.TopDown);
      ASSERT_EQ(View.Palette.size(), Image.Palette.size());
      for (std::size_t I = 0; I < View.Palette.size(); ++I)
        EXPECT_EQ(ShowColor(View.Palette[I]), ShowColor(Image.Palette[I])) << I;
      // The view's Bits point into the file buffer itself, and the bytes there equal the loaded
      // picture's Bits, so nothing has to be copied.
      ASSERT_GE(View.Bits, File.data());
      ASSERT_LE(View.Bits + Image.Bits.size(), File.data() + File.size());
      EXPECT_EQ(0, std::memcmp(View.Bits, Image.Bits.data(), Image.Bits.size()));
    }
    EXPECT_EQ(Image.BitCount, C.BitCount);
    EXPECT_EQ(Image.TopDown, C.TopDown);
    EXPECT_TRUE(Image.IsConsistent());
    // The loaded palette always has the full 2^BitCount entries, even when the file declares
    // fewer; the short-palette case has two.
    if (Image.BitCount <= 8) {
      EXPECT_EQ(Image.Palette.size(), std::size_t(1) << Image.BitCount);
    }
    // Rows are listed from the top, and GetPixel counts Y from the top in either row order.
    ASSERT_EQ(Image.Height, int(C.Rows.size()));
    for (int Y = 0; Y < Image.Height; ++Y) {
      ASSERT_EQ(Image.Width, int(C.Rows[Y].size()));
      for (int X = 0; X < Image.Width; ++X)
        EXPECT_EQ(ShowColor(Image.GetPixel(X, Y)), ShowColor(C.Rows[Y][X])) << X << "," << Y;
    }
  }
}

// A valid 8-bit file and a valid RLE8 file to damage.
TBytes PlainFile() { return SaveBmpToBytes(Pattern(10, 5, 8, false)); }
// A 4x2 RLE8 file with two colours: the bottom row is a run of four index-1 pixels and an end of
// line; the top row is a literal of the four indices 1,0,1,0 and an end of line; then end of
// bitmap. Cutting 7 bytes ends it inside the literal; cutting 4 removes both ends.
TBytes RleFile()
{
  TBmpFields S{40, 4, 2, 8, 1, 2, {}, {Bgr(0, 0, 0), Bgr(1, 1, 1)}, {4, 1, 0, 0, 0, 4, 1, 0, 1, 0, 0, 0, 0, 1}};
  return BuildBmp(S);
}

TEST_F(ImageFilesTest, BmpRejectsDamagedFiles)
{
  // Both starting files load, so each failure below comes from its damage alone.
  ASSERT_NO_THROW(LoadBmpFromBytes(PlainFile()));
  ASSERT_NO_THROW(LoadBmpFromBytes(RleFile()));
  struct TDamage {
    const char* Name;
    TBytes File;
  };
  auto Cut = [](TBytes B, std::size_t N) {
    B.resize(N);
    return B;
  };
  auto Set32 = [](TBytes B, std::size_t At, std::uint32_t V) {
    Put32(B, At, V);
    return B;
  };
  auto Set16 = [](TBytes B, std::size_t At, std::uint32_t V) {
    Put16(B, At, V);
    return B;
  };
  const TBytes P = PlainFile(), R = RleFile();
  // The 14-byte file header and 40-byte info header, then 256 four-byte palette entries; this
  // assumes that the saved 8-bit file carries a full palette.
  const std::size_t PaletteEnd = 54 + 256 * 4;
  // The offsets changed are those of the file layout: 0 the magic, 10 the pixel offset, 14 the
  // header size, 18 the width, 22 the height, 28 the bit count and 30 the compression. The two
  // 60000 sides are each allowed on their own, but their area is not.
  std::vector<TDamage> Damages = {
      {"empty", {}},
      {"one byte", Cut(P, 1)},
      {"file header only", Cut(P, 14)},
      {"header cut", Cut(P, 40)},
      {"palette cut", Cut(P, 54 + 100)},
      {"pixels cut", Cut(P, PaletteEnd + 20)},
      {"last byte missing", Cut(P, P.size() - 1)},
      {"wrong magic", Set16(P, 0, 'M' | ('B' << 8))},
      {"header size 0", Set32(P, 14, 0)},
      {"header size 13", Set32(P, 14, 13)},
      {"header size huge", Set32(P, 14, 0x7FFFFFFF)},
      {"width 0", Set32(P, 18, 0)},
      {"width negative", Set32(P, 18, std::uint32_t(-10))},
      {"height 0", Set32(P, 22, 0)},
      {"height most negative", Set32(P, 22, 0x80000000u)},
      {"width past the limit", Set32(P, 18, 100000)},
      {"area past the limit", Set32(Set32(P, 18, 60000), 22, 60000)},
      {"bit count 3", Set16(P, 28, 3)},
      {"bit count 0", Set16(P, 28, 0)},
      {"embedded JPEG", Set32(P, 30, 4)},
      {"unknown compression", Set32(P, 30, 9)},
      {"bit fields on 8 bits", Set32(P, 30, 3)},
      {"pixel offset past the end", Set32(P, 10, std::uint32_t(P.size() + 1))},
      {"pixel offset far past the end", Set32(P, 10, 0xFFFFFFF0u)},
      {"pixel offset into the header", Set32(P, 10, 20)},
      {"RLE8 on 24 bits", Set16(R, 28, 24)},
      {"RLE top-down", Set32(R, 22, std::uint32_t(-2))},
      {"RLE data cut inside a literal run", Cut(R, R.size() - 7)},
      {"RLE without end and rows missing", Cut(R, R.size() - 4)},
      {"RLE delta cut", BuildBmp(TBmpFields{40, 4, 2, 8, 1, 1, {}, {Bgr(0, 0, 0)}, {0, 2, 1}})},
      {"bit fields masks cut", Cut(BuildBmp(TBmpFields{40, 1, 1, 32, 3, 0, {0xFF0000, 0xFF00, 0xFF}, {}, {1, 2, 3, 4}}), 60)},
      {"OS/2 header with Huffman coding", Set32(Cut(BuildBmp(TBmpFields{64, 1, 1, 1, 3, 0, {}, {}, {0, 0, 0, 0}}), 200), 30, 3)},
  };
  for (const TDamage& D : Damages) {
    SCOPED_TRACE(D.Name);
    // Every damaged file must raise EInvalidGraphic carrying the SInvalidBitmap message; any other
    // exception escapes and fails the test.
    try {
      LoadBmpFromBytes(D.File);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& E) {
      EXPECT_EQ(E.Message(), SInvalidBitmap);
    }
    // The same bytes read through a stream; the empty case writes nothing, so the stream is empty
    // too.
    TMemoryStream Stream;
    if (!D.File.empty())
      Stream.WriteBuffer(D.File.data(), Int64(D.File.size()));
    Stream.SetPosition(0);
    EXPECT_THROW(LoadBmpFromStream(&Stream), EInvalidGraphic);
    // Seen in place, a damaged file is refused too, or left to the reader (RLE data).
    TBmpPlainView View;
    // ViewPlainBmp may refuse by returning false or by throwing EInvalidGraphic; only a true
    // result fails.
    try {
      EXPECT_FALSE(ViewPlainBmp(D.File.data(), D.File.size(), View)) << "a damaged file's pixels were handed out";
    } catch (const EInvalidGraphic&) {
    }
  }
}

// Damaged files must never crash the reader or make it read or allocate beyond reason: random
// byte changes and cuts either load a consistent picture or raise EInvalidGraphic.
TEST_F(ImageFilesTest, BmpSurvivesRandomDamage)
{
  // The seeds cover a plain 8-bit file, RLE8, top-down 4 bits, 32 bits, a V5 header with 16-bit
  // bit fields, RLE4 with a one-colour palette, and a core header at 8 bits.
  const std::vector<TBytes> Seeds = {
      PlainFile(), RleFile(), SaveBmpToBytes(Pattern(9, 4, 4, true)), SaveBmpToBytes(Pattern(5, 3, 32, true)),
      BuildBmp(TBmpFields{124, 2, 2, 16, 3, 0, {0xF800, 0x07E0, 0x001F, 0}, {}, {1, 2, 3, 4, 5, 6, 7, 8}}),
      BuildBmp(TBmpFields{40, 6, 2, 4, 2, 1, {}, {Bgr(1, 2, 3)}, {3, 0x12, 0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 0, 1}}),
      BuildBmp(TBmpFields{12, 3, 2, 8, 0, 0, {}, {Bgr(1, 2, 3), Bgr(4, 5, 6)}, {0, 1, 0, 0, 1, 0, 1, 0}})};
  // A fixed seed, so a failing round comes back the same on every run.
  std::mt19937 Rng(4242);
  for (int Round = 0; Round < 4000; ++Round) {
    TBytes File = Seeds[Round % Seeds.size()];
    const int Changes = 1 + int(Rng() % 4);
    for (int I = 0; I < Changes; ++I) {
      // Mostly the headers, where the numbers live.
      const std::size_t At = (Rng() % 3 ? Rng() % std::min<std::size_t>(File.size(), 70) : Rng() % File.size());
      // Either a random new byte or a single flipped bit.
      File[At] = Rng() % 2 ? std::uint8_t(Rng()) : std::uint8_t(File[At] ^ (1u << (Rng() % 8)));
    }
    // One round in five also cuts the file to a random length shorter than it was.
    if (Rng() % 5 == 0)
      File.resize(Rng() % File.size());
    try {
      const TDibImage Image = LoadBmpFromBytes(File);
      // A load that succeeds must give a consistent picture with a full palette; a refusal is an
      // accepted answer.
      ASSERT_TRUE(Image.IsConsistent()) << "round " << Round;
      if (Image.BitCount <= 8) {
        ASSERT_EQ(Image.Palette.size(), std::size_t(1) << Image.BitCount) << "round " << Round;
      }
    } catch (const EInvalidGraphic&) {
    }
  }
}

// Files written by other programs decode to the same pixels as their PNG twins.
TEST_F(ImageFilesTest, BmpMatchesOtherWritersPixelForPixel)
{
  if (!HaveTool("convert"))
    GTEST_SKIP() << "ImageMagick's convert is not installed";
  struct TCase {
    const char* Options;  // for the BMP only
    const char* Format;
    int BitCount;
  };
  // Options shape the BMP only, Format picks the BMP version to write, and BitCount is the depth
  // it must load as; 5-6-5 is unpacked to 24 bits.
  const TCase Cases[] = {
      {"-type palette -compress RLE", "BMP3", 8},
      {"-type palette -colors 16 -compress RLE", "BMP3", 8},
      {"-type palette -colors 2", "BMP3", 1},
      {"-define bmp:subtype=RGB565", "BMP", 24},
      {"-define bmp:subtype=RGB555", "BMP", 16},
      {"-alpha set -channel A -fx 'i/w' +channel", "BMP", 32},
      {"-alpha off", "BMP2", 24},
  };
  int N = 0;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Options);
    // Each case writes its own pair of files.
    const std::string Bmp = "f" + std::to_string(N) + ".bmp", Png = "f" + std::to_string(N) + ".png";
    ++N;
    // The PNG is made by convert from the same BMP, so the reference pixels are convert's own
    // reading of that file.
    ASSERT_TRUE(Run(std::string("convert -size 23x11 gradient:red-blue -swirl 90 ") + C.Options + " " + C.Format + ":" +
                    Bmp + " && convert " + Bmp + " PNG32:" + Png));
    const TDibImage FromBmp = LoadBmpFromFile(Dir + Bmp);
    const TDibImage FromPng = LoadPngFromFile(Dir + Png);
    EXPECT_EQ(FromBmp.BitCount, C.BitCount);
    // Alpha is compared only where the BMP has 32 bits; the PNG32 reference always carries it.
    EXPECT_TRUE(SamePixels(FromBmp, FromPng, 0, false));
    if (C.BitCount == 32) {
      EXPECT_TRUE(SamePixels(FromBmp, FromPng, 0, true));
    }
  }
}

TEST_F(ImageFilesTest, JpegDecodesFilesOfOtherEncoders)
{
  struct TCase {
    const char* Tool;
    const char* Command;
    int Width, Height;
    TDibColor Colour;
    int Tolerance;
  };
  // Expected colours are written blue first, so red is Bgr(0, 0, 255). The tolerance is wider for
  // the CMYK and ffmpeg files.
  const TCase Cases[] = {
      {"convert", "convert -size 16x8 xc:red x.jpg", 16, 8, Bgr(0, 0, 255), 6},
      {"convert", "convert -size 16x8 xc:gray50 -colorspace Gray x.jpg", 16, 8, Bgr(128, 128, 128), 3},
      {"convert", "convert -size 16x8 xc:red -colorspace CMYK x.jpg", 16, 8, Bgr(0, 0, 255), 12},
      {"convert", "convert -size 33x17 xc:lime -interlace JPEG x.jpg", 33, 17, Bgr(0, 255, 0), 6},
      {"convert", "convert -size 20x10 xc:'#336699' -quality 100 -sampling-factor 1x1 x.jpg", 20, 10,
       Bgr(0x99, 0x66, 0x33), 3},
      {"ffmpeg", "ffmpeg -loglevel error -y -f lavfi -i color=c=blue:s=16x16 -frames:v 1 x.jpg", 16, 16,
       Bgr(255, 0, 0), 12},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Command);
    // A missing tool skips only its own case.
    if (!HaveTool(C.Tool)) {
      std::printf("skipped, %s is not installed\n", C.Tool);
      continue;
    }
    ASSERT_TRUE(Run(C.Command));
    const TDibImage Image = LoadJpegFromFile(Dir + "x.jpg");
    EXPECT_EQ(Image.Width, C.Width);
    EXPECT_EQ(Image.Height, C.Height);
    // The decoder gives a 24-bit top-down picture in every case here.
    EXPECT_EQ(Image.BitCount, 24);
    EXPECT_TRUE(Image.TopDown);
    EXPECT_TRUE(AllPixelsNear(Image, C.Colour, C.Tolerance));
  }
  // The skip comes after the per-case loop, so the cases whose tools were present have already
  // run.
  if (!HaveTool("convert"))
    GTEST_SKIP() << "ImageMagick's convert is not installed";
  // Pixel for pixel against ImageMagick's decoding of a detailed picture.
  ASSERT_TRUE(Run("convert -size 40x24 gradient:yellow-navy -swirl 120 -quality 90 d.jpg && convert d.jpg PNG24:d.png"));
  // A tolerance of 2 per channel between the two decoders.
  EXPECT_TRUE(SamePixels(LoadJpegFromFile(Dir + "d.jpg"), LoadPngFromFile(Dir + "d.png"), 2, false));
}

TEST_F(ImageFilesTest, JpegScalesAndRoundTrips)
{
  // A smooth picture, stored bottom-up, at every depth the encoder takes.
  TDibImage Smooth;
  // Bottom-up, so the encoder has to take rows in reverse order.
  Smooth.SetSize(33, 17, 24, false);
  for (int Y = 0; Y < 17; ++Y)
    for (int X = 0; X < 33; ++X)
      Smooth.SetPixel(X, Y, Bgr(X * 7, Y * 14, 200 - X * 3));
  // The second flag asks for grey output and the third for progressive encoding, as the checks
  // below show.
  const TBytes Fine = SaveJpegToBytes(Smooth, {95, false, false});
  ASSERT_GT(Fine.size(), 4u);
  // Every JPEG file starts with the bytes FF D8.
  EXPECT_EQ(Fine[0], 0xFF);
  EXPECT_EQ(Fine[1], 0xD8);
  const TDibImage Back = LoadJpegFromBytes(Fine);
  EXPECT_TRUE(SamePixels(Back, Smooth, 10, false));
  // Quality 5 must give a smaller file than quality 95.
  EXPECT_LT(SaveJpegToBytes(Smooth, {5, false, false}).size(), Fine.size());

  // Scaled decoding: each side divided and rounded up.
  struct TScale {
    int Denominator, Width, Height;
  };
  // Each side is divided and rounded up: 33/2 is 16.5, giving 17, and 17/8 is 2.125, giving 3.
  for (const TScale& S : {TScale{1, 33, 17}, TScale{2, 17, 9}, TScale{4, 9, 5}, TScale{8, 5, 3}}) {
    TJpegReadOptions Options;
    Options.ScaleDenominator = S.Denominator;
    const TDibImage Scaled = LoadJpegFromBytes(Fine, Options);
    EXPECT_EQ(Scaled.Width, S.Width) << S.Denominator;
    EXPECT_EQ(Scaled.Height, S.Height) << S.Denominator;
    Options.BestSpeed = true;
    // BestSpeed does not change the scaled size.
    EXPECT_EQ(LoadJpegFromBytes(Fine, Options).Width, S.Width) << S.Denominator;
  }
  TJpegReadOptions Bad;
  // Only 1, 2, 4 and 8 are accepted as denominators.
  Bad.ScaleDenominator = 3;
  EXPECT_THROW(LoadJpegFromBytes(Fine, Bad), EInvalidGraphic);

  // Other depths are converted for the encoder. Flat blocks of one 16x16 coding unit each
  // come back nearly exact.
  for (int BitCount : {1, 4, 8, 16, 32}) {
    TDibImage Blocks;
    // The even depths are stored top-down and the 1-bit picture bottom-up, so both row orders
    // reach the encoder.
    Blocks.SetSize(32, 32, BitCount, BitCount % 2 == 0);
    const TDibColor Colours[4] = {Bgr(200, 30, 30), Bgr(30, 200, 30), Bgr(30, 30, 200), Bgr(250, 250, 250)};
    if (BitCount <= 8)
      for (std::size_t I = 0; I < Blocks.Palette.size(); ++I)
        Blocks.Palette[I] = Colours[I % 4];
    for (int Y = 0; Y < 32; ++Y)
      for (int X = 0; X < 32; ++X) {
        // The four 16x16 quadrants get 0, 1, 2 and 3 from top-left to bottom-right; at 1 bit only
        // indices 0 and 1 exist, so the lower quadrants repeat the upper ones.
        const int Block = (X / 16 + 2 * (Y / 16)) % (BitCount == 1 ? 2 : 4);
        if (BitCount <= 8)
          Blocks.SetPixelIndex(X, Y, Block);
        else
          Blocks.SetPixel(X, Y, Colours[Block]);
      }
    const TDibImage Decoded = LoadJpegFromBytes(SaveJpegToBytes(Blocks, {100, false, false}));
    ASSERT_EQ(Decoded.Width, 32);
    // Colour is smoothed across block edges, so look inside the blocks.
    for (int Y = 0; Y < 32; ++Y)
      for (int X = 0; X < 32; ++X) {
        // Three pixels next to every block edge are skipped.
        if (X % 16 < 3 || X % 16 > 12 || Y % 16 < 3 || Y % 16 > 12)
          continue;
        const TDibColor P = Decoded.GetPixel(X, Y), Q = Blocks.GetPixel(X, Y);
        // The sum of the three channel differences, not each channel alone, must stay within 12.
        ASSERT_LE(std::abs(P.Blue - Q.Blue) + std::abs(P.Green - Q.Green) + std::abs(P.Red - Q.Red), 12)
            << BitCount << " bits, pixel " << X << "," << Y << ": " << ShowColor(P) << " vs " << ShowColor(Q);
      }
  }

  // Grey output and progressive encoding.
  const TDibImage Grey = LoadJpegFromBytes(SaveJpegToBytes(Smooth, {90, true, false}));
  for (int X = 0; X < Grey.Width; ++X) {
    const TDibColor P = Grey.GetPixel(X, 5);
    // A grey decode gives equal blue, green and red in every pixel of the row.
    EXPECT_TRUE(P.Blue == P.Green && P.Green == P.Red) << X;
  }
  EXPECT_TRUE(SamePixels(LoadJpegFromBytes(SaveJpegToBytes(Smooth, {95, false, true})), Smooth, 10, false));

  // Files and streams.
  SaveJpegToFile(Smooth, Dir + "s.jpg", {95, false, false});
  // The file holds the same bytes as the encoding in memory with the same options.
  EXPECT_EQ(ReadBytes(Dir + "s.jpg"), std::string(Fine.begin(), Fine.end()));
  TMemoryStream Stream;
  Stream.WriteBuffer("xy", 2);
  // Default options; the two leading bytes check that reading starts at the stream position.
  SaveJpegToStream(Smooth, &Stream);
  Stream.SetPosition(2);
  EXPECT_TRUE(SamePixels(LoadJpegFromStream(&Stream), Smooth, 10, false));

  TDibImage Empty;
  // A picture with no pixels cannot be encoded.
  EXPECT_THROW(SaveJpegToBytes(Empty), EInvalidGraphic);
}

TEST_F(ImageFilesTest, JpegReportsDamagedData)
{
  TDibImage Picture = Pattern(32, 32, 24, true);
  const TBytes Good = SaveJpegToBytes(Picture, {80, false, false});
  struct TCase {
    const char* Name;
    TBytes Data;
    const char* MessagePart;
  };
  // Each case needs only a part of the decoder's message; the empty input only the common prefix.
  const TCase Cases[] = {
      {"empty", {}, "JPEG error: "},
      {"not a JPEG", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "Not a JPEG file"},
      {"cut in the headers", TBytes(Good.begin(), Good.begin() + 40), "Premature end of JPEG file"},
      {"cut in the picture data", TBytes(Good.begin(), Good.begin() + Good.size() / 2), "Premature end of JPEG file"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    try {
      LoadJpegFromBytes(C.Data);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& E) {
      // A substring match, so extra text around the part does not matter.
      EXPECT_NE(E.Message().find(C.MessagePart), String::npos) << E.Message();
    }
  }
  // Only the end marker missing: every row is there, so the picture loads.
  EXPECT_TRUE(SamePixels(LoadJpegFromBytes(TBytes(Good.begin(), Good.end() - 2)), LoadJpegFromBytes(Good), 0, false));

  // Random damage never crashes the decoder.
  std::mt19937 Rng(99);
  // 300 rounds, each with one to six random bytes placed anywhere, and one round in four also cut
  // short; a load that succeeds must give a consistent picture.
  for (int Round = 0; Round < 300; ++Round) {
    TBytes Data = Good;
    for (int I = 0, N = 1 + int(Rng() % 6); I < N; ++I)
      Data[Rng() % Data.size()] = std::uint8_t(Rng());
    if (Rng() % 4 == 0)
      Data.resize(Rng() % Data.size());
    try {
      const TDibImage Image = LoadJpegFromBytes(Data);
      ASSERT_TRUE(Image.IsConsistent());
    } catch (const EInvalidGraphic&) {
    }
  }
}

TEST_F(ImageFilesTest, PngRoundTrips)
{
  struct TCase {
    int BitCount;
    bool TopDown;
    bool WithAlpha;
  };
  // Depths 32, 24, 8, 1 and 16, both row orders, and 32 bits both with and without alpha.
  for (const TCase& C : {TCase{32, true, true}, TCase{32, false, true}, TCase{32, true, false}, TCase{24, false, true},
                         TCase{24, true, true}, TCase{8, false, true}, TCase{1, true, true}, TCase{16, true, true}}) {
    SCOPED_TRACE(std::to_string(C.BitCount) + (C.TopDown ? " top-down" : " bottom-up") + (C.WithAlpha ? "" : " no alpha"));
    const TDibImage Source = Pattern(13, 6, C.BitCount, C.TopDown);
    const TBytes File = SavePngToBytes(Source, C.WithAlpha);
    ASSERT_GT(File.size(), 8u);
    // Bytes 1 to 3 of the PNG signature spell "PNG".
    EXPECT_EQ(std::string(File.begin() + 1, File.begin() + 4), "PNG");
    const TDibImage Back = LoadPngFromBytes(File);
    // A decoded PNG is always 32-bit and top-down, whatever was saved.
    EXPECT_EQ(Back.BitCount, 32);
    EXPECT_TRUE(Back.TopDown);
    EXPECT_TRUE(SamePixels(Back, Source, 0, false));
    for (int Y = 0; Y < Back.Height; ++Y)
      for (int X = 0; X < Back.Width; ++X) {
        // Alpha comes back only from a 32-bit source saved with alpha; everything else must decode
        // as opaque 255.
        const int Alpha = C.BitCount == 32 && C.WithAlpha ? Source.GetPixel(X, Y).Reserved : 255;
        ASSERT_EQ(Back.GetPixel(X, Y).Reserved, Alpha) << X << "," << Y;
      }
  }
  const TDibImage Shot = Pattern(40, 30, 32, true);
  SavePngToFile(Shot, Dir + "shot.png");
  // Compared with alpha, since the default save of a 32-bit picture keeps it.
  EXPECT_TRUE(SamePixels(LoadPngFromFile(Dir + "shot.png"), Shot));
  if (HaveTool("convert")) {
    // Another reader sees the same picture.
    ASSERT_TRUE(Run("convert shot.png -alpha off BMP3:shot.bmp"));
    // BMP3 made with -alpha off carries no alpha, so only colour is compared.
    EXPECT_TRUE(SamePixels(LoadBmpFromFile(Dir + "shot.bmp"), Shot, 0, false));
  }
}

TEST_F(ImageFilesTest, PngReportsDamagedData)
{
  const TBytes Good = SavePngToBytes(Pattern(20, 20, 24, true));
  TBytes BadCrc = Good;
  const std::string Text(Good.begin(), Good.end());
  // The first occurrence of the chunk type; its data begins 4 bytes after it, so the changed byte
  // lies inside the compressed data.
  const std::size_t Idat = Text.find("IDAT");
  ASSERT_NE(Idat, std::string::npos);
  BadCrc[Idat + 6] ^= 0xFF;  // compressed data no longer matches its checksum
  // Empty, a wrong signature, a file cut after 20 bytes inside its first chunk, a file cut in
  // half, and the checksum mismatch.
  const TBytes Cases[] = {{}, {'n', 'o', 't', ' ', 'p', 'n', 'g', '!', '!'}, TBytes(Good.begin(), Good.begin() + 20),
                          TBytes(Good.begin(), Good.begin() + Good.size() / 2), BadCrc};
  for (const TBytes& Data : Cases) {
    try {
      LoadPngFromBytes(Data);
      ADD_FAILURE() << "no error for " << Data.size() << " bytes";
    } catch (const EInvalidGraphic& E) {
      // rfind from position 0 finds the text only as a prefix, so this checks that the message
      // starts with "PNG error: ".
      EXPECT_EQ(E.Message().rfind("PNG error: ", 0), 0u) << E.Message();
    }
  }
  TDibImage Empty;
  // An empty picture is refused by the PNG writer as well.
  EXPECT_THROW(SavePngToBytes(Empty), EInvalidGraphic);
}

}  // namespace
