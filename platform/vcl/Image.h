// TImage: a graphic control that shows a picture. It owns a copy of the bitmap it is given and
// paints it at its top-left corner; clicks reach OnClick as on any control. Without a picture it
// paints nothing.
#pragma once

#include <memory>

#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Controls.h"

class TImage : public TGraphicControl {
public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;

  // The shown picture (nullptr until one is set).
  TBitmap* GetBitmap() const { return FBitmap.get(); }
  // Copies Value (nullptr clears the picture) and repaints.
  void SetBitmap(TBitmap* Value);

protected:
  void Paint() override;

private:
  std::unique_ptr<TBitmap> FBitmap;
};
