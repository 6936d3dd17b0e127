// The frame a grab hands to the crop routines: a JPEG decoded and reduced to the halftone
// palette, the same picture as the class library's route (JPEG image, bitmap, 8 bits per
// pixel), and the hidden frame image's save of its picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "core/FrameImage.h"
#include "platform/gdi/BmpFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/JpegFile.h"
#include "platform/vcl/Jpeg.h"
#include "tests/support/TempDirTest.h"

namespace {

class FrameImage : public TTempDirTest {
protected:
  // A W x H JPEG: colours that change from pixel to pixel over the whole cube (many palette
  // entries and ties between them), a black bar on the left and a grey gradient at the bottom.
  std::string WriteJpeg(const std::string& Name, int W, int H)
  {
    TDibImage Image;
    Image.SetSize(W, H, 24);
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X) {
        const auto C = [&](int K) { return static_cast<std::uint8_t>((X * K + Y * (K + 7) + X * Y) & 0xFF); };
        TDibColor P{C(13), C(29), C(47), 0};
        if (X < 6) P = TDibColor{0, 0, 0, 0};
        if (Y >= H - 8) P = TDibColor{static_cast<std::uint8_t>(X * 255 / W), static_cast<std::uint8_t>(X * 255 / W),
                                      static_cast<std::uint8_t>(X * 255 / W), 0};
        Image.SetPixel(X, Y, P);
      }
    const std::string Path = Dir + Name;
    SaveJpegToFile(Image, Path);
    return Path;
  }
};

TEST_F(FrameImage, DecodedFrameIsTheClassLibrarysEightBitPicture)
{
  for (auto [W, H] : {std::pair{97, 61}, {160, 120}, {1, 1}}) {
    SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
    const std::string Path = WriteJpeg("frame.jpg", W, H);
    TJPEGImage Jpeg;
    Jpeg.LoadFromFile(Path);
    TBitmap Expected;
    Expected.Assign(&Jpeg);
    Expected.SetPixelFormat(pf8bit);

    const std::unique_ptr<TBitmap> Frame = DecodeFrameJpeg(Path);
    ASSERT_EQ(Frame->GetPixelFormat(), pf8bit);
    ASSERT_EQ(Frame->GetWidth(), W);
    ASSERT_EQ(Frame->GetHeight(), H);
    RGBQUAD Want[256] = {}, Got[256] = {};
    ASSERT_EQ(GetDIBColorTable(Expected.GetCanvas()->GetHandle(), 0, 256, Want), 256u);
    ASSERT_EQ(GetDIBColorTable(Frame->GetCanvas()->GetHandle(), 0, 256, Got), 256u);
    for (int I = 0; I < 256; ++I)
      EXPECT_TRUE(Want[I].rgbRed == Got[I].rgbRed && Want[I].rgbGreen == Got[I].rgbGreen &&
                  Want[I].rgbBlue == Got[I].rgbBlue)
          << "palette entry " << I;
    int Wrong = 0;
    for (int Y = 0; Y < H; ++Y) {
      const auto* A = static_cast<const std::uint8_t*>(Expected.ScanLine(Y));
      const auto* B = static_cast<const std::uint8_t*>(Frame->ScanLine(Y));
      for (int X = 0; X < W; ++X) Wrong += A[X] != B[X];
    }
    EXPECT_EQ(Wrong, 0);
  }
}

TEST_F(FrameImage, ADamagedOrMissingFileIsNoFrame)
{
  const std::string Path = WriteJpeg("cut.jpg", 64, 48);
  std::filesystem::resize_file(Path, std::filesystem::file_size(Path) / 3);
  EXPECT_THROW(DecodeFrameJpeg(Path), EInvalidGraphic);
  { std::ofstream(Dir + "text.jpg") << "not a picture"; }
  EXPECT_THROW(DecodeFrameJpeg(Dir + "text.jpg"), EInvalidGraphic);
  EXPECT_THROW(DecodeFrameJpeg(Dir + "missing.jpg"), Exception);
}

// The save replaces a longer file of the same name whole, with the bytes of the bitmap's own
// save: what is read back is the picture.
TEST_F(FrameImage, SaveWritesThePictureOverAnOlderFile)
{
  const std::unique_ptr<TBitmap> Frame = DecodeFrameJpeg(WriteJpeg("frame.jpg", 40, 30));
  TFrameBitmapImage Image;
  Image.ShowFrame(Frame.get());
  const std::string Saved = Dir + "1.jpg";
  { std::ofstream(Saved) << std::string(200000, 'x'); }
  Image.SaveToFile(Saved);
  Frame->SaveToFile(Dir + "bitmap.bmp");
  EXPECT_EQ(ReadBytes(Saved), ReadBytes(Dir + "bitmap.bmp"));
  const std::string Bytes = ReadBytes(Saved);
  const TDibImage Back = LoadBmpFromBytes(reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size());
  ASSERT_EQ(Back.Width, 40);
  ASSERT_EQ(Back.Height, 30);
  TBitmap Read;
  Read.LoadFromDibImage(Back);
  int Wrong = 0;
  for (int Y = 0; Y < 30; ++Y)
    for (int X = 0; X < 40; ++X) Wrong += Read.GetCanvas()->GetPixels(X, Y) != Frame->GetCanvas()->GetPixels(X, Y);
  EXPECT_EQ(Wrong, 0);
}

}  // namespace
