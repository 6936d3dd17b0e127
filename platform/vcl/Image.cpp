// TImage: paints its own copy of a bitmap (contract in Image.h).
#include "platform/vcl/Image.h"

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {}

TImage::~TImage() = default;

void TImage::SetBitmap(TBitmap* Value)
{
  if (!Value) {
    FBitmap.reset();
  } else {
    if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
    FBitmap->Assign(Value);
  }
  Invalidate();
}

void TImage::Paint()
{
  if (FBitmap && !FBitmap->Empty()) GetCanvas()->Draw(0, 0, FBitmap.get());
}
