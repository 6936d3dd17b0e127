/*
 * Implements TCanvas, which selects its font, pen and brush into a device context only when an
 * operation needs them. FState records which of the DC and the three tools are currently selected.
 * RequiredState creates or selects just the missing ones. Each drawing method calls Changing, then
 * RequiredState with the tools it uses, then the GDI call, then Changed. HookTools links each
 * tool's OnChange to FontChanged, PenChanged or BrushChanged. Those handlers clear the tool's bit
 * and select a stock object, so the next operation that needs the tool selects it again. SetHandle
 * and DeselectHandles reset the bits whenever the DC changes or is handed back.
 */
#include "platform/vcl/Canvas.h"

#include <mutex>

#include "platform/vcl/Bitmap.h"

namespace {
// Thrown by RequiredState when CreateHandle still leaves FHandle null.
constexpr const char* SNoCanvasHandle = "Canvas does not allow drawing";
}

TCanvas::TCanvas() = default;

// Stock objects go into the DC first, because the DC belongs to someone else and must not keep
// this canvas's GDI objects selected. The OnChange handlers capture this canvas, so they are
// cleared before the member tools are destroyed.
TCanvas::~TCanvas() {
  DeselectHandles();
  FFont.OnChange = nullptr;
  FPen.OnChange = nullptr;
  FBrush.OnChange = nullptr;
}

void TCanvas::HookTools(TCanvasState Tools) const {
  // One lock for all canvases: a tool is hooked once in a canvas's life, and nothing that runs
  // under the lock calls out.
  static std::mutex HookLock;
  std::lock_guard<std::mutex> Guard(HookLock);
  auto* Self = const_cast<TCanvas*>(this);
  // Only tools not yet hooked are set. For example, with Tools = csFontValid and FHooked =
  // csFontValid|csPenValid, New is 0 and nothing is assigned. A relaxed load is enough because
  // every writer runs under HookLock.
  const TCanvasState New = Tools & ~FHooked.load(std::memory_order_relaxed);
  if (New & csFontValid) FFont.OnChange = [Self](TObject* S) { Self->FontChanged(S); };
  if (New & csPenValid) FPen.OnChange = [Self](TObject* S) { Self->PenChanged(S); };
  if (New & csBrushValid) FBrush.OnChange = [Self](TObject* S) { Self->BrushChanged(S); };
  // The release store pairs with the acquire loads in GetFont, GetPen and GetBrush. A thread that
  // sees the bit therefore also sees the OnChange assignment made before it.
  FHooked.fetch_or(New, std::memory_order_release);
}

HDC TCanvas::GetHandle() {
  // Handing out the raw DC selects every tool first, so a caller drawing on it directly uses the
  // canvas's current font, pen and brush.
  RequiredState(csAllValid);
  return FHandle;
}

void TCanvas::SetHandle(HDC Value) {
  // Setting the same DC again keeps the tools that are already selected.
  if (FHandle == Value) return;
  if (FHandle) DeselectHandles();
  FHandle = Value;
  // A new DC has only its handle bit set, so the tools are selected into it on demand. Null clears
  // every bit, so the next RequiredState calls CreateHandle.
  FState = Value ? TCanvasState{csHandleValid} : TCanvasState{0};
}

void TCanvas::DeselectHandles() {
  // Stock objects are selected only when some tool of this canvas is in the DC. The handle bit is
  // kept either way, so the DC itself stays in use.
  if (FHandle && (FState & (csPenValid | csBrushValid | csFontValid))) {
    SelectObject(FHandle, GetStockObject(BLACK_PEN));
    SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
    SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
  }
  FState &= ~(csPenValid | csBrushValid | csFontValid);
}

void TCanvas::RequiredState(TCanvasState ReqState) {
  // Needed holds the bits asked for but missing. For example, with FState =
  // csHandleValid|csFontValid and ReqState = csHandleValid|csPenValid|csBrushValid, Needed is
  // pen|brush and the font is left alone.
  TCanvasState Needed = ReqState & ~FState;
  if (!Needed) return;
  // The handle comes first because every tool selection below uses FHandle. If CreateHandle yields
  // nothing, the method throws before any bit changes.
  if (Needed & csHandleValid) {
    CreateHandle();
    if (!FHandle) throw EInvalidGraphicOperation(SNoCanvasHandle);
    FState |= csHandleValid;
  }
  if (Needed & csFontValid) CreateFontState();
  if (Needed & csPenValid) CreatePenState();
  if (Needed & csBrushValid) CreateBrushState();
}

void TCanvas::CreateFontState() {
  SelectObject(FHandle, FFont.GetHandle());
  // Text colour is DC state rather than part of the font object, so it is set each time the font
  // is selected.
  SetTextColor(FHandle, ColorToRGB(FFont.GetColor()));
  FState |= csFontValid;
}

void TCanvas::CreatePenState() {
  SelectObject(FHandle, FPen.GetHandle());
  // The pen's mode becomes the DC's raster operation for lines.
  SetROP2(FHandle, PenModeToRop2(FPen.GetMode()));
  FState |= csPenValid;
}

void TCanvas::CreateBrushState() {
  SelectObject(FHandle, FBrush.GetHandle());
  // A solid brush paints the background in its own colour, opaque. Otherwise the background colour
  // becomes the complement of the brush colour in 24 bits: brush 0x00FF0000 gives 0x0000FFFF.
  if (FBrush.GetStyle() == bsSolid) {
    SetBkColor(FHandle, ColorToRGB(FBrush.GetColor()));
    SetBkMode(FHandle, OPAQUE);
  } else {
    // Hatches and clear brushes leave what lies between them.
    SetBkColor(FHandle, ~ColorToRGB(FBrush.GetColor()) & 0xFFFFFF);
    SetBkMode(FHandle, TRANSPARENT);
  }
  FState |= csBrushValid;
}

void TCanvas::FontChanged(TObject*) {
  // If the font is not selected there is nothing to undo. Otherwise the stock font replaces it and
  // the bit is cleared, so the next text operation selects the changed font.
  if (FState & csFontValid) {
    FState &= ~csFontValid;
    SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
  }
}

void TCanvas::PenChanged(TObject*) {
  if (FState & csPenValid) {
    FState &= ~csPenValid;
    SelectObject(FHandle, GetStockObject(BLACK_PEN));
  }
}

void TCanvas::BrushChanged(TObject*) {
  if (FState & csBrushValid) {
    FState &= ~csBrushValid;
    SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
  }
}

// Every drawing method calls this before RequiredState. If RequiredState throws, OnChanging has
// fired with no matching OnChange.
void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

TColor TCanvas::GetPixels(int X, int Y) {
  // Reading a pixel uses no tool, so only the DC is needed.
  RequiredState(csHandleValid);
  return ::GetPixel(FHandle, X, Y);
}

void TCanvas::SetPixels(int X, int Y, TColor Value) {
  Changing();
  RequiredState(csHandleValid | csPenValid);
  ::SetPixel(FHandle, X, Y, ColorToRGB(Value));
  Changed();
}

TPoint TCanvas::GetPenPos() {
  RequiredState(csHandleValid);
  POINT P{};
  GetCurrentPositionEx(FHandle, &P);
  return P;
}

TRect TCanvas::GetClipRect() {
  RequiredState(csHandleValid);
  RECT R{};
  GetClipBox(FHandle, &R);
  return R;
}

void TCanvas::MoveTo(int X, int Y) {
  // Moving the current position draws nothing, so no tool is selected.
  RequiredState(csHandleValid);
  MoveToEx(FHandle, X, Y, nullptr);
}

void TCanvas::LineTo(int X, int Y) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::LineTo(FHandle, X, Y);
  Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& Points) {
  // An empty list returns before either event fires.
  if (Points.empty()) return;
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::Polyline(FHandle, Points.data(), static_cast<int>(Points.size()));
  Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& Points) {
  if (Points.empty()) return;
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::Polygon(FHandle, Points.data(), static_cast<int>(Points.size()));
  Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::Rectangle(FHandle, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
  Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::Ellipse(FHandle, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::Arc(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  Changed();
}

void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::Chord(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  Changed();
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::Pie(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  Changed();
}

void TCanvas::FillRect(const TRect& Rect) {
  Changing();
  // The brush handle is passed to FillRect directly; the pen is not needed.
  RequiredState(csHandleValid | csBrushValid);
  ::FillRect(FHandle, &Rect, FBrush.GetHandle());
  Changed();
}

void TCanvas::FrameRect(const TRect& Rect) {
  Changing();
  RequiredState(csHandleValid | csBrushValid);
  ::FrameRect(FHandle, &Rect, FBrush.GetHandle());
  Changed();
}

void TCanvas::DrawFocusRect(const TRect& Rect) {
  Changing();
  RequiredState(csHandleValid | csBrushValid);
  ::DrawFocusRect(FHandle, &Rect);
  Changed();
}

// With fsSurface, the fill covers the area whose colour is Color. With fsBorder, it spreads until
// it reaches pixels of Color.
void TCanvas::FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle) {
  Changing();
  RequiredState(csHandleValid | csBrushValid);
  ::ExtFloodFill(FHandle, X, Y, ColorToRGB(Color),
                 FillStyle == fsSurface ? FLOODFILLSURFACE : FLOODFILLBORDER);
  Changed();
}

void TCanvas::TextOut(int X, int Y, const String& Text) {
  Changing();
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  ::ExtTextOutA(FHandle, X, Y, static_cast<UINT>(FTextFlags), nullptr, Text.data(),
                static_cast<UINT>(Text.size()), nullptr);
  // The current position moves past the text. For example, at X = 10 with text 40 pixels wide it
  // becomes (50, Y).
  MoveToEx(FHandle, X + TextWidth(Text), Y, nullptr);
  Changed();
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const String& Text) {
  Changing();
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  // ETO_CLIPPED keeps the text inside Rect. ETO_OPAQUE fills Rect with the background colour,
  // which CreateBrushState set to the brush colour for solid brushes.
  UINT Options = ETO_CLIPPED | static_cast<UINT>(FTextFlags);
  if (FBrush.GetStyle() != bsClear) Options |= ETO_OPAQUE;
  ::ExtTextOutA(FHandle, X, Y, Options, &Rect, Text.data(), static_cast<UINT>(Text.size()), nullptr);
  Changed();
}

SIZE TCanvas::TextExtent(const String& Text) {
  // Only the font affects the measurement. TextWidth and TextHeight take the cx and cy of this
  // result.
  RequiredState(csHandleValid | csFontValid);
  SIZE S{};
  GetTextExtentPoint32A(FHandle, Text.data(), static_cast<int>(Text.size()), &S);
  return S;
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  // A null or empty graphic returns before either event fires.
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  RequiredState(csHandleValid);
  SetBkColor(FHandle, ColorToRGB(FBrush.GetColor()));
  // Bounds builds the destination from the graphic's own width and height, so no stretching
  // occurs.
  Graphic->Draw(this, Bounds(X, Y, Graphic->GetWidth(), Graphic->GetHeight()));
  Changed();
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  RequiredState(csAllValid);
  Graphic->Draw(this, Rect);
  Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  if (!Canvas) return;
  Changing();
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  // The source canvas must have a DC as well. Widths come from the rectangles: Dest (0,0,100,50)
  // copies into 100 by 50 pixels, and a Source of a different size is stretched. FCopyMode is the
  // raster operation.
  Canvas->RequiredState(csHandleValid | csBrushValid);
  ::StretchBlt(FHandle, Dest.left, Dest.top, Dest.right - Dest.left, Dest.bottom - Dest.top,
               Canvas->FHandle, Source.left, Source.top, Source.right - Source.left,
               Source.bottom - Source.top, FCopyMode);
  Changed();
}

void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color) {
  if (!Bitmap || Bitmap->Empty()) return;
  Changing();
  RequiredState(csHandleValid | csBrushValid);
  // The brush shows where the bitmap has Color; everything else is copied.
  ::FillRect(FHandle, &Dest, FBrush.GetHandle());
  // GetHandle on the bitmap's canvas also selects that canvas's tools.
  HDC Src = Bitmap->GetCanvas()->GetHandle();
  ::TransparentBlt(FHandle, Dest.left, Dest.top, Dest.right - Dest.left, Dest.bottom - Dest.top, Src,
                   Source.left, Source.top, Source.right - Source.left, Source.bottom - Source.top,
                   ColorToRGB(Color));
  Changed();
}

void TCanvas::Refresh() { DeselectHandles(); }

void TCanvas::Lock() {
  FLock.Enter();
  // The count changes only while the lock is held. Lock increments after entering, and Unlock
  // decrements before leaving.
  ++FLockCount;
}

void TCanvas::Unlock() {
  --FLockCount;
  FLock.Leave();
}

bool TCanvas::TryLock() {
  // The count rises only when the lock was actually taken.
  if (!FLock.TryEnter()) return false;
  ++FLockCount;
  return true;
}

void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
  // This changes the canvas's pen width and colours, and they stay changed after the call.
  Canvas->GetPen()->SetWidth(1);
  // Rect's right and bottom are exclusive, so they are pulled in to the last pixel inside. For
  // example, (0,0,10,10) becomes (0,0,9,9) while drawing.
  --Rect.bottom;
  --Rect.right;
  while (Width-- > 0) {
    TPoint TopRight = Point(Rect.right, Rect.top);
    TPoint BottomLeft = Point(Rect.left, Rect.bottom);
    Canvas->GetPen()->SetColor(TopColor);
    Canvas->Polyline({BottomLeft, Point(Rect.left, Rect.top), TopRight});
    Canvas->GetPen()->SetColor(BottomColor);
    // Polyline leaves out its last point, so x is moved one further left to make the bottom line
    // reach the left column. With Rect (0,0,9,9) the line runs from (9,9) to (-1,9) and ends at
    // (0,9).
    --BottomLeft.x;
    Canvas->Polyline({TopRight, Point(Rect.right, Rect.bottom), BottomLeft});
    // Each pass moves one pixel inward. With Width 1, (0,0,9,9) becomes (1,1,8,8), and the restore
    // below gives (1,1,9,9).
    InflateRect(&Rect, -1, -1);
  }
  ++Rect.bottom;
  ++Rect.right;
}
