// TXcxButtonGlyph: deriving the state images from the glyph, the shared image lists, and the
// layout and drawing of glyph and caption (contract in XcButtonGlyph.h).
#include "extctrls/XcButtonGlyph.h"

#include <algorithm>

#include "extctrls/XcDrawUtils.h"
#include "extctrls/XcThemes.h"
#include "platform/rtl/StrUtils.h"

namespace {

// One cache shared by every button glyph. The first glyph creates it, and it is freed when the
// last glyph leaves it empty or at program end.
TXcGlyphCache*& CachePointer()
{
  static TXcGlyphCache* Cache = nullptr;
  return Cache;
}

// Frees the cache when the program ends.
struct TCacheFinalizer {
  // Runs at program end and frees whatever cache is still left. Glyph code that runs later finds
  // the pointer null.
  ~TCacheFinalizer()
  {
    delete CachePointer();
    CachePointer() = nullptr;
  }
} CacheFinalizer;

TXcGlyphCache& EnsureCache()
{
  // Created on demand, so a cache freed by the last glyph's destructor is rebuilt when a new glyph
  // appears.
  if (!CachePointer()) CachePointer() = new TXcGlyphCache;
  return *CachePointer();
}

// A W x H bitmap filled with clBtnFace.
std::unique_ptr<TBitmap> FaceBitmap(int W, int H)
{
  // Filled with the button face so that cells copied or drawn onto it have the face colour behind
  // them.
  auto B = std::make_unique<TBitmap>();
  B->SetSize(W, H);
  B->GetCanvas()->GetBrush()->SetColor(clBtnFace);
  B->GetCanvas()->FillRect(TRect{0, 0, W, H});
  return B;
}

bool IsHorizontal(TButtonLayout Layout) { return Layout == blGlyphLeft || Layout == blGlyphRight; }

}  // namespace

// Null before the first glyph exists and again after the cache has been freed.
TXcGlyphCache* SharedGlyphCache() { return CachePointer(); }

// ---------------------------------------------------------------------------------------------
// TXcGlyphList

int TXcGlyphList::ReserveSlot()
{
  // Takes the first clear bit of FUsedSlots. When that bit lies past the end of the list, blank
  // images of the list's size are added until the slot exists, so slot numbers stay equal to image
  // indexes. With 2 images and bits 0 and 1 set, slot 2 is taken and one blank image is added.
  const int Slot = FUsedSlots.OpenBit();
  if (Slot >= GetCount()) {
    TBitmap Empty;
    Empty.SetSize(GetWidth(), GetHeight());
    while (GetCount() <= Slot) Add(&Empty, nullptr);
  }
  // The bit set is grown to cover the slot before the bit is set.
  if (FUsedSlots.GetSize() < Slot + 1) FUsedSlots.SetSize(Slot + 1);
  FUsedSlots.SetBit(Slot, true);
  return Slot;
}

int TXcGlyphList::StoreImage(TBitmap* Image, TBitmap* Mask)
{
  const int Slot = ReserveSlot();
  Replace(Slot, Image, Mask);
  // FUsedCount counts stored images, not the images in the list; freed slots keep their image
  // until they are reused.
  ++FUsedCount;
  return Slot;
}

int TXcGlyphList::StoreMasked(TBitmap* Image, TColor MaskColor)
{
  // The mask is made from a copy of the image by Mask(MaskColor), so the pixels of that colour
  // become the transparent part.
  TBitmap Mask;
  Mask.Assign(Image);
  Mask.Mask(MaskColor);
  return StoreImage(Image, &Mask);
}

void TXcGlyphList::FreeSlot(int Index)
{
  // Freeing a slot that is not in use does nothing, so a second free leaves the count right.
  if (!SlotInUse(Index)) return;
  --FUsedCount;
  FUsedSlots.SetBit(Index, false);
}

// ---------------------------------------------------------------------------------------------
// TXcGlyphCache

TXcGlyphCache::~TXcGlyphCache()
{
  for (TXcGlyphList* L : FLists) delete L;
}

TXcGlyphList* TXcGlyphCache::AcquireList(int Width, int Height)
{
  // Searched from the newest list back. The first list with exactly this width and height is
  // shared; otherwise a new list is appended.
  for (auto It = FLists.rbegin(); It != FLists.rend(); ++It)
    if ((*It)->GetWidth() == Width && (*It)->GetHeight() == Height) return *It;
  FLists.push_back(new TXcGlyphList(Width, Height));
  return FLists.back();
}

void TXcGlyphCache::ReleaseList(TXcGlyphList* List)
{
  // A list is deleted only when none of its slots is in use and it belongs to this cache;
  // otherwise the call does nothing.
  if (!List || List->GetUsedCount() != 0) return;
  auto It = std::find(FLists.begin(), FLists.end(), List);
  if (It == FLists.end()) return;
  FLists.erase(It);
  delete List;
}

// ---------------------------------------------------------------------------------------------
// TXcxButtonGlyph

TXcxButtonGlyph::TXcxButtonGlyph() : FSourceBitmap(std::make_unique<TBitmap>())
{
  // Every change to the source bitmap runs SourceChanged, which drops every cached state image.
  FSourceBitmap->OnChange = [this](TObject* Sender) { SourceChanged(Sender); };
  EnsureCache();
}

TXcxButtonGlyph::~TXcxButtonGlyph()
{
  // The handler is cleared before the bitmap goes, so the reset does not call back into this
  // glyph. The slots are freed next, and the cache goes too when this glyph was its last user.
  FSourceBitmap->OnChange = nullptr;
  FSourceBitmap.reset();
  ReleaseStateImages();
  if (CachePointer() && CachePointer()->Empty()) {
    delete CachePointer();
    CachePointer() = nullptr;
  }
}

void TXcxButtonGlyph::SetGlyph(TBitmap* Value)
{
  // The state images are dropped first. Assign or SetSize then changes the bitmap, which runs
  // SourceChanged to take the mask colour and the cell count.
  ReleaseStateImages();
  if (Value)
    FSourceBitmap->Assign(Value);
  else
    FSourceBitmap->SetSize(0, 0);
}

void TXcxButtonGlyph::SetGrayNewStyle(bool Value)
{
  if (Value == FGrayNewStyle) return;
  ReleaseStateImages();
  FGrayNewStyle = Value;
}

void TXcxButtonGlyph::SetNumGlyphs(int Value)
{
  // Zero and the current count are ignored; any other value is clamped to 1..XcGlyphStates.
  if (Value == 0 || Value == FNumGlyphs) return;
  ReleaseStateImages();
  FNumGlyphs = std::clamp(Value, 1, XcGlyphStates);
}

void TXcxButtonGlyph::SourceChanged(TObject*)
{
  ReleaseStateImages();
  TBitmap* B = FSourceBitmap.get();
  if (B->GetHeight() > 0) {
    // The mask colour is the bitmap's transparent colour with the 0x02000000 bit cleared, so it
    // compares with plain RGB pixel values.
    FMaskColor = static_cast<TColor>(static_cast<std::uint32_t>(B->GetTransparentColor()) & ~0x02000000u);
    // The cell count is taken only when the width is a whole multiple of the height. A 64x16
    // bitmap gives 4 cells, a 50x16 one keeps the earlier count, and a multiple above
    // XcGlyphStates falls back to 1.
    if (B->GetWidth() % B->GetHeight() == 0) {
      const int Cells = B->GetWidth() / B->GetHeight();
      FNumGlyphs = Cells >= 1 && Cells <= XcGlyphStates ? Cells : 1;
    }
  }
  if (OnChange) OnChange();
}

void TXcxButtonGlyph::ReleaseStateImages()
{
  for (int& Slot : FStateImages) {
    if (Slot != -1 && FImageStore) FImageStore->FreeSlot(Slot);
    Slot = -1;
  }
  // The list is handed back after its slots are freed, so ReleaseList can delete it when this
  // glyph was its last user.
  if (FImageStore && CachePointer()) CachePointer()->ReleaseList(FImageStore);
  FImageStore = nullptr;
}

TXcGlyphList* TXcxButtonGlyph::AcquireStore(int Width, int Height)
{
  // The first store obtained is kept until ReleaseStateImages, and later calls return it whatever
  // size they ask for.
  if (!FImageStore) FImageStore = EnsureCache().AcquireList(Width, Height);
  return FImageStore;
}

void TXcxButtonGlyph::StoreState(int State, int Slot)
{
  FStateImages[State] = Slot;
  FSourceBitmap->Dormant();
}

TColor TXcxButtonGlyph::GrayPixel(TColor Color) const
{
  // The mask colour and the button face keep their colour so they stay transparent or background.
  // Every other colour becomes gray with weights 77, 150 and 29 out of 256: pure red gives
  // (77*255)>>8 = 76.
  if (Color == FMaskColor || ColorToRGB(Color) == ColorToRGB(clBtnFace)) return Color;
  const COLORREF C = ColorToRGB(Color);
  const int Y = (77 * GetRValue(C) + 150 * GetGValue(C) + 29 * GetBValue(C)) >> 8;
  return static_cast<TColor>(RGB(Y, Y, Y));
}

int TXcxButtonGlyph::BuildStateImage(int State)
{
  // Without a third cell the pressed state uses the up image, so both share one slot.
  if (State == XcGlyphPressed && FNumGlyphs < 3) State = XcGlyphUp;
  if (State < 0 || State >= XcGlyphStates) return -1;
  // Each state is built once; later calls return its slot until the images are released.
  if (FStateImages[State] != -1) return FStateImages[State];
  TBitmap* Src = FSourceBitmap.get();
  if (Src->GetWidth() <= 0 || Src->GetHeight() <= 0 || Src->Empty()) return -1;
  const int W = Src->GetWidth() / FNumGlyphs, H = Src->GetHeight();
  if (W <= 0) return -1;
  TXcGlyphList* Store = AcquireStore(W, H);
  auto Temp = FaceBitmap(W, H);
  TCanvas* TC = Temp->GetCanvas();
  auto CopyCell = [&](int Cell) {
    const TRect Dest{0, 0, W, H};
    TC->CopyRect(Dest, Src->GetCanvas(), TRect{W * Cell, 0, W * (Cell + 1), H});
  };
  // A state whose cell lies beyond the cell count uses cell 0.
  const int OwnCell = State < FNumGlyphs ? State : 0;
  int Slot = -1;
  switch (State) {
    case XcGlyphUp:
    case XcGlyphPressed:
    case XcGlyphExclusive:
      CopyCell(OwnCell);
      Slot = Store->StoreMasked(Temp.get(), FMaskColor);
      break;
    case XcGlyphDisabled:
      // With two or more cells, cell 1 is the disabled image. Otherwise the image is derived from
      // the source, which then holds a single cell, either flat or in the older style depending on
      // FGrayNewStyle.
      if (FNumGlyphs >= 2) {
        CopyCell(1);
        Slot = Store->StoreMasked(Temp.get(), FMaskColor);
      } else if (FGrayNewStyle) {
        std::unique_ptr<TBitmap> D(MakeDisabledBitmapFlat(Src, FMaskColor));
        Slot = Store->StoreMasked(D.get(), FMaskColor);
      } else {
        std::unique_ptr<TBitmap> D(MakeDisabledBitmap(Src, clBlack));
        // The older style is masked on the button face colour rather than on FMaskColor.
        Slot = Store->StoreMasked(D.get(), static_cast<TColor>(ColorToRGB(clBtnFace)));
      }
      break;
    case XcGlyphInactive:
      // Five cells supply the inactive image directly; otherwise the first W x H pixels of the
      // source, cell 0, are grayed one pixel at a time.
      if (FNumGlyphs == 5) {
        CopyCell(4);
      } else {
        TCanvas* SC = Src->GetCanvas();
        for (int Y = 0; Y < H; ++Y)
          for (int X = 0; X < W; ++X) TC->SetPixels(X, Y, GrayPixel(SC->GetPixels(X, Y)));
      }
      Slot = Store->StoreMasked(Temp.get(), FMaskColor);
      break;
    default: break;
  }
  StoreState(State, Slot);
  return Slot;
}

int TXcxButtonGlyph::BuildImageListStateImage(int State, TCustomImageList* Images, int Index)
{
  // An image list has no pressed image, so the pressed state takes the up slot.
  if (State == XcGlyphPressed) State = XcGlyphUp;
  if (State < 0 || State >= XcGlyphStates) return -1;
  if (FStateImages[State] != -1) return FStateImages[State];
  // An empty list or an index out of range yields no image, and nothing is cached.
  if (!Images || Images->GetCount() == 0 || Index < 0 || Index >= Images->GetCount()) return -1;
  const int W = Images->GetWidth(), H = Images->GetHeight();
  TXcGlyphList* Store = AcquireStore(W, H);
  auto Temp = FaceBitmap(W, H);
  int Slot = -1;
  switch (State) {
    case XcGlyphDisabled:
      DrawDisabledImageGlyph(Images, Temp->GetCanvas(), 0, 0, Index, clBtnHighlight, clBtnShadow, true);
      Slot = Store->StoreMasked(Temp.get(), static_cast<TColor>(ColorToRGB(clBtnFace)));
      break;
    case XcGlyphInactive: {
      Images->Draw(Temp->GetCanvas(), 0, 0, Index);
      TCanvas* TC = Temp->GetCanvas();
      for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) TC->SetPixels(X, Y, GrayPixel(TC->GetPixels(X, Y)));
      Slot = Store->StoreMasked(Temp.get(), static_cast<TColor>(ColorToRGB(clBtnFace)));
      break;
    }
    case XcGlyphUp:
    case XcGlyphExclusive: {
      TBitmap Image, Mask;
      // Up and exclusive keep the list's own colours. The mask comes from the entry drawn with
      // ILD_MASK on white and then made monochrome.
      Images->GetBitmap(Index, &Image);
      Mask.SetSize(W, H);
      Mask.GetCanvas()->GetBrush()->SetColor(clWhite);
      Mask.GetCanvas()->FillRect(TRect{0, 0, W, H});
      DrawImageListItem(Images, Index, Mask.GetCanvas()->GetHandle(), 0, 0, ILD_MASK);
      Mask.SetMonochrome(true);
      Slot = Store->StoreImage(&Image, &Mask);
      break;
    }
    default: break;
  }
  // The slot is cached directly, without StoreState, because no source bitmap is involved.
  FStateImages[State] = Slot;
  return Slot;
}

// ---- Layout ----

void TXcxButtonGlyph::ShortenCaption(TCanvas* Canvas, String& Caption, int Width) const
{
  // With word wrap on, the caption stays whole so that the text drawing can break it.
  if (FWordWrap) return;
  std::vector<String> Lines;
  std::size_t Start = 0;
  while (true) {
    // Splits the caption at CR LF, a lone CR or a lone LF. Each line is cut to Width with an
    // ellipsis, and the lines are joined again with CR LF, with trailing blanks and breaks
    // removed.
    const std::size_t Br = Caption.find_first_of("\r\n", Start);
    Lines.push_back(Caption.substr(Start, Br == String::npos ? String::npos : Br - Start));
    if (Br == String::npos) break;
    Start = Br + ((Caption[Br] == '\r' && Br + 1 < Caption.size() && Caption[Br + 1] == '\n') ? 2 : 1);
  }
  String Joined;
  for (std::size_t I = 0; I < Lines.size(); ++I) {
    if (I) Joined += "\r\n";
    Joined += EllipsizeToWidth(Lines[I], Canvas, Width);
  }
  while (!Joined.empty() && (Joined.back() == ' ' || Joined.back() == '\r' || Joined.back() == '\n')) Joined.pop_back();
  Caption = Joined;
}

void TXcxButtonGlyph::ComputeLayout(TCanvas* Canvas, const TRect& Client, const TPoint& Offset, String& Caption,
                                    TButtonLayout Layout, int Margin, int Spacing, bool DrawMark, UINT TextFlags,
                                    TCustomImageList* Images, int Index, TPoint& GlyphPos, TRect& TextBounds)
{
  const bool Horizontal = IsHorizontal(Layout);
  const TPoint ClientSize{Client.right - Client.left, Client.bottom - Client.top};
  TPoint GlyphSize{0, 0};
  // An image list entry takes precedence over the bitmap for the glyph size; a bitmap glyph is one
  // cell wide.
  if (Images && Images->GetWidth() > 0 && Index >= 0 && Index < Images->GetCount())
    GlyphSize = Point(Images->GetWidth(), Images->GetHeight());
  else if (!FSourceBitmap->Empty())
    GlyphSize = Point(FSourceBitmap->GetWidth() / FNumGlyphs, FSourceBitmap->GetHeight());

  int RoomW, RoomH;
  if (Horizontal) {
    // A Margin or Spacing of -1 means automatic and counts as zero here. The drop-down mark takes
    // 9 pixels across in a horizontal layout.
    RoomW = ClientSize.x - GlyphSize.x - (Margin != -1 ? Margin : 0) - (Spacing != -1 ? Spacing : 0) -
            (DrawMark ? 9 : 0);
    RoomH = ClientSize.y;
  } else {
    RoomW = ClientSize.x;
    RoomH = ClientSize.y - GlyphSize.y - (Margin != -1 ? Margin : 0) - (Spacing != -1 ? Spacing : 0);
  }
  RoomW = std::max(RoomW, 0);
  RoomH = std::max(RoomH, 0);

  ShortenCaption(Canvas, Caption, RoomW);
  TextBounds = TRect{0, 0, 0, 0};
  if (!Caption.empty()) {
    TRect M{0, 0, RoomW, 0};
    DrawTextPlain(Canvas->GetHandle(), Caption, M, false,
                  DT_CALCRECT | DT_VCENTER | TextFlags | (FWordWrap ? DT_WORDBREAK : 0));
    // The measured text is clipped to the room, so the text can never be wider or taller than the
    // space left.
    TextBounds = TRect{0, 0, std::max(0, std::min(RoomW, M.right - M.left)),
                       std::max(0, std::min(RoomH, M.bottom - M.top))};
  }
  TPoint TextSize{TextBounds.right - TextBounds.left, TextBounds.bottom - TextBounds.top};
  if (DrawMark) {
    // The mark adds 9 to the text when it follows the text (no glyph, or the glyph on the left);
    // otherwise it adds 6 to the glyph.
    if (GlyphSize.x == 0 || GlyphSize.y == 0 || Layout == blGlyphLeft)
      TextSize.x += 9;
    else
      GlyphSize.x += 6;
  }

  TPoint TextPos{0, 0};
  GlyphPos = Point(0, 0);
  if (Horizontal) {
    GlyphPos.y = (ClientSize.y - GlyphSize.y) / 2;
    TextPos.y = (ClientSize.y - TextSize.y) / 2;
  } else {
    GlyphPos.x = (ClientSize.x - GlyphSize.x) / 2;
    TextPos.x = (ClientSize.x - TextSize.x) / 2;
  }
  if (!(TextFlags & DT_CENTER)) {
    if (TextFlags & DT_RIGHT) {
      if (Horizontal) GlyphPos.x = ClientSize.x - GlyphSize.x - TextSize.x;
      TextPos.x = ClientSize.x - TextSize.x;
    } else if (Horizontal) {
      GlyphPos.x = 0;
      TextPos.x = GlyphSize.x;
    } else {
      TextPos.x = 0;
    }
  }
  // Spacing is dropped when the text or the glyph is absent.
  if (TextSize.x == 0 || GlyphSize.x == 0) Spacing = 0;

  // Along the layout direction: x for horizontal layouts, y for vertical ones.
  const int Client1 = Horizontal ? ClientSize.x : ClientSize.y;
  const int Glyph1 = Horizontal ? GlyphSize.x : GlyphSize.y;
  const int Text1 = Horizontal ? TextSize.x : TextSize.y;
  if (Margin == -1 && Spacing == -1) {
    // When both are automatic, the free length is split into three equal gaps. A width of 100 with
    // a 16 glyph and 44 text gives (100-60)/3 = 13 for both margin and spacing.
    Margin = (Client1 - (Glyph1 + Text1)) / 3;
    Spacing = Margin;
  } else if (Margin == -1) {
    const int Total = Glyph1 + Spacing + Text1;
    if (!Horizontal || (TextFlags & DT_CENTER))
      Margin = Client1 / 2 - Total / 2;
    else if (Layout == blGlyphRight)
      Margin = (TextFlags & DT_RIGHT) ? 0 : ClientSize.x - TextSize.x - GlyphSize.x;
    else
      Margin = GlyphPos.x;
  } else if (Spacing == -1) {
    // Spacing centres the text in what is left after the margin and the glyph. Width 100, margin 4
    // and glyph 16 leave 80, so a 44 text gets 40-22 = 18.
    const int Rest = Client1 - (Margin + Glyph1);
    Spacing = Rest / 2 - Text1 / 2;
  }

  switch (Layout) {
    case blGlyphLeft:
      GlyphPos.x = Margin;
      TextPos.x = Margin + GlyphSize.x + Spacing;
      break;
    case blGlyphRight:
      GlyphPos.x = ClientSize.x - Margin - GlyphSize.x;
      TextPos.x = GlyphPos.x - Spacing - TextSize.x;
      break;
    case blGlyphTop:
      GlyphPos.y = Margin;
      TextPos.y = Margin + GlyphSize.y + Spacing;
      break;
    case blGlyphBottom:
      GlyphPos.y = ClientSize.y - Margin - GlyphSize.y;
      TextPos.y = GlyphPos.y - Spacing - TextSize.y;
      break;
  }
  const int DX = Client.left + Offset.x, DY = Client.top + Offset.y;
  GlyphPos = Point(GlyphPos.x + DX, GlyphPos.y + DY);
  // TextBounds keeps its measured size; only its position moves, by the client origin plus Offset.
  const int TW = TextBounds.right - TextBounds.left, TH = TextBounds.bottom - TextBounds.top;
  TextBounds = TRect{TextPos.x + DX, TextPos.y + DY, TextPos.x + DX + TW, TextPos.y + DY + TH};
}

// ---- Drawing ----

TPoint TXcxButtonGlyph::DrawBitmapGlyph(TCanvas* Canvas, int X, int Y, int State)
{
  TBitmap* Src = FSourceBitmap.get();
  if (Src->GetWidth() <= 0 || Src->GetHeight() <= 0 || Src->Empty()) return Point(0, 0);
  const int Slot = BuildStateImage(State);
  if (Slot == -1) return Point(0, 0);
  DrawImageListItem(FImageStore, Slot, Canvas->GetHandle(), X, Y, ILD_NORMAL);
  // Returns the list's cell size, which DrawGlyphAndText uses to place the mark.
  return Point(FImageStore->GetWidth(), FImageStore->GetHeight());
}

TPoint TXcxButtonGlyph::DrawImageListGlyph(TCanvas* Canvas, int X, int Y, int State, TCustomImageList* Images,
                                           int Index)
{
  if (State == XcGlyphDisabled) {
    // The new style draws the list's own disabled look, and nothing is cached for it.
    if (FGrayNewStyle)
      Images->Draw(Canvas, X, Y, Index, false);
    else
      DrawDisabledImageGlyph(Images, Canvas, X, Y, Index, clBtnHighlight, clBtnShadow, true);
  } else if (State == XcGlyphInactive) {
    const int Slot = BuildImageListStateImage(State, Images, Index);
    if (Slot != -1) DrawImageListItem(FImageStore, Slot, Canvas->GetHandle(), X, Y, ILD_NORMAL);
  } else {
    DrawImageListItem(Images, Index, Canvas->GetHandle(), X, Y, ILD_NORMAL);
  }
  // The list's size is returned even when the inactive image could not be built.
  return Point(Images->GetWidth(), Images->GetHeight());
}

void TXcxButtonGlyph::DrawCaptionText(TCanvas* Canvas, const String& Caption, const TRect& Rect, int State,
                                      UINT TextFlags) const
{
  Canvas->GetBrush()->SetStyle(bsClear);
  const UINT Format = TextFlags | DT_VCENTER | (FWordWrap ? DT_WORDBREAK : 0);
  TRect R = Rect;
  // Disabled text is drawn twice: in highlight colour one pixel down and right, then in shadow
  // colour in place. The font colour is restored afterwards.
  if (State == XcGlyphDisabled) {
    const TColor Previous = Canvas->GetFont()->GetColor();
    OffsetRect(&R, 1, 1);
    Canvas->GetFont()->SetColor(clBtnHighlight);
    DrawTextPlain(Canvas->GetHandle(), Caption, R, false, Format);
    R = Rect;
    Canvas->GetFont()->SetColor(clBtnShadow);
    DrawTextPlain(Canvas->GetHandle(), Caption, R, false, Format);
    Canvas->GetFont()->SetColor(Previous);
  } else {
    DrawTextPlain(Canvas->GetHandle(), Caption, R, false, Format);
  }
}

TRect TXcxButtonGlyph::DrawGlyphAndText(TCanvas* Canvas, const TRect& Client, const TPoint& Offset,
                                        const String& Caption, TButtonLayout Layout, int Margin, int Spacing,
                                        bool DrawMark, int State, UINT TextFlags, TCustomImageList* Images, int Index)
{
  // A copy, so the shortened caption never reaches the caller.
  String Text = Caption;
  TPoint GlyphPos;
  TRect TextBounds;
  ComputeLayout(Canvas, Client, Offset, Text, Layout, Margin, Spacing, DrawMark, TextFlags, Images, Index, GlyphPos,
                TextBounds);
  const bool ListGlyph = Images && Images->GetWidth() > 0 && Index >= 0 && Index < Images->GetCount();
  const TPoint Drawn = ListGlyph ? DrawImageListGlyph(Canvas, GlyphPos.x, GlyphPos.y, State, Images, Index)
                                 : DrawBitmapGlyph(Canvas, GlyphPos.x, GlyphPos.y, State);
  DrawCaptionText(Canvas, Text, TextBounds, State, TextFlags);
  if (DrawMark) {
    int X, Y;
    // The mark sits beside a glyph that is not on the left, one pixel to its right and halfway
    // down. Otherwise it goes 3 pixels right of the text, or is centred on the client when there
    // is no text.
    if (Layout != blGlyphLeft && (FSourceBitmap->GetWidth() > 0 || ListGlyph)) {
      X = GlyphPos.x + Drawn.x + 1;
      Y = GlyphPos.y + Drawn.y / 2;
    } else {
      X = !Text.empty() ? TextBounds.right + 3 : (Client.left + Client.right - 7) / 2;
      Y = TextBounds.top + (TextBounds.bottom - TextBounds.top) / 2;
    }
    DrawDropDownMark(Canvas, X, Y, State == XcGlyphDisabled);
  }
  return TextBounds;
}

void DrawDropDownMark(TCanvas* Canvas, int X, int Y, bool Disabled)
{
  // Draws a downward triangle of rows 7, 5, 3 and 1 pixels wide, from MY-1 to MY+2, starting at
  // MX.
  auto Mark = [&](int MX, int MY, TColor Color) {
    for (int I = 0; I <= 6; ++I) Canvas->SetPixels(MX + I, MY - 1, Color);
    for (int I = 1; I <= 5; ++I) Canvas->SetPixels(MX + I, MY, Color);
    for (int I = 2; I <= 4; ++I) Canvas->SetPixels(MX + I, MY + 1, Color);
    Canvas->SetPixels(MX + 3, MY + 2, Color);
  };
  if (Disabled) {
    // The disabled mark is etched: highlight one pixel down and right, then shadow in place.
    Mark(X + 1, Y + 1, clBtnHighlight);
    Mark(X, Y, clBtnShadow);
  } else {
    Mark(X, Y, clBtnText);
  }
}
