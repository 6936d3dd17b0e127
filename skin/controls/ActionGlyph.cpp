/*
 * Fills an empty button glyph with the image at the action's index in its action list's images,
 * sized like those images.
 */
#include "skin/controls/ActionGlyph.h"

#include "platform/vcl/Actions.h"
#include "platform/vcl/ImgList.h"

bool GlyphFromAction(TBitmap* Glyph, TObject* Sender)
{
  auto* action = dynamic_cast<TCustomAction*>(Sender);
  TCustomImageList* images = action && action->GetActionList() ? action->GetActionList()->GetImages() : nullptr;
  // Nothing is drawn when Sender is no action, its list has no images, the glyph already holds a
  // picture or the index is out of range, e.g. index 5 with 5 images.
  if (!images || !Glyph->Empty() || action->GetImageIndex() < 0 || action->GetImageIndex() >= images->GetCount())
    return false;
  Glyph->SetSize(images->GetWidth(), images->GetHeight());
  TCanvas* canvas = Glyph->GetCanvas();
  canvas->GetBrush()->SetColor(clFuchsia);
  canvas->FillRect(Rect(0, 0, Glyph->GetWidth(), Glyph->GetHeight()));
  images->Draw(canvas, 0, 0, action->GetImageIndex());
  return true;
}
