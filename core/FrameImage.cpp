#include "core/FrameImage.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/JpegFile.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"

TFrameBitmapImage::TFrameBitmapImage() : FBitmap(std::make_unique<TBitmap>()) {}

TFrameBitmapImage::~TFrameBitmapImage() = default;

void TFrameBitmapImage::ShowFrame(TBitmap* Frame)
{
  FBitmap->Assign(Frame);
}

void TFrameBitmapImage::Clear()
{
  FBitmap = std::make_unique<TBitmap>();
}

int TFrameBitmapImage::GetWidth() const { return FBitmap->GetWidth(); }

int TFrameBitmapImage::GetHeight() const { return FBitmap->GetHeight(); }

TCanvas* TFrameBitmapImage::GetCanvas()
{
  return FBitmap->Empty() ? nullptr : FBitmap->GetCanvas();
}

// The marked frames are scratch files kept only for a look: written in place, without the
// flush to disk and the rename of a safe save.
void TFrameBitmapImage::SaveToFile(const String& FileName)
{
  TFileStream File(FileName, fmCreate);
  FBitmap->SaveToStream(&File);
}

namespace {

TFrameImage* InstalledImage = nullptr;

// Made on first use and kept for the program's life (its bitmap must not outlive the drawing
// layer at exit).
TFrameBitmapImage& HiddenImage()
{
  static TFrameBitmapImage* Image = new TFrameBitmapImage();
  return *Image;
}

}  // namespace

TFrameImage* PreviewFrameImage()
{
  return InstalledImage ? InstalledImage : &HiddenImage();
}

void SetPreviewFrameImage(TFrameImage* Image)
{
  InstalledImage = Image;
}

TPixelReader FramePixelReader(TFrameImage* Image)
{
  TBitmap* Picture = Image->GetBitmap();
  return Picture && !Picture->Empty() ? BitmapPixelReader(Picture) : CanvasPixelReader(Image->GetCanvas());
}

std::unique_ptr<TBitmap> DecodeFrameJpeg(const String& FileName)
{
  const TDibImage Image = LoadJpegFromFile(FileName);
  auto Frame = std::make_unique<TBitmap>();
  if (Image.BitCount != 24 || !Image.TopDown || Image.Width <= 0 || Image.Height <= 0) {
    Frame->LoadFromDibImage(Image);
    Frame->SetPixelFormat(pf8bit);
    return Frame;
  }
  Frame->SetPixelFormat(pf8bit);  // the halftone palette
  Frame->SetSize(Image.Width, Image.Height);
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  Info.bmiHeader.biWidth = Image.Width;
  Info.bmiHeader.biHeight = -Image.Height;  // top row first
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 24;
  Info.bmiHeader.biCompression = BI_RGB;
  if (SetDIBits(nullptr, Frame->GetHandle(), 0, static_cast<UINT>(Image.Height), Image.Bits.data(), &Info,
                DIB_RGB_COLORS) != Image.Height)
    throw EInvalidGraphic("The frame could not be converted");
  return Frame;
}
