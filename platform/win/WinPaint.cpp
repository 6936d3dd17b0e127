// Painting: update regions, WM_PAINT and its helpers, window DCs over each top-level window's
// backing store, presenting finished pixels to the display, window regions, layered windows,
// scrolling, native child windows.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Thread.h"
#include "platform/win/OpaqueRow.h"
#include "platform/win/WinInternal.h"

namespace QvWin {

TWnd* WindowOfDisplay(TDisplayWindow D);
void DisplayConfigured(TWnd* W, const RECT& Bounds);
void SetTopLevelTitle(TWnd* W);

namespace {

// A DC handed out by MakeDC. Wnd is the window it draws for, and Top is the top-level window whose
// store it draws on. Area is the region it may draw into. ReleaseDC marks Area's box dirty on Top
// so that the next present sends it. SurfaceCreate, SurfaceDestroy and ReleaseWindowDCs delete the
// entries whose store or window goes away.
struct TWindowDC {
  HDC Dc = nullptr;
  HWND Wnd = nullptr;
  HWND Top = nullptr;
  TRegion Area;  // surface coordinates
};

// Painting state shared by this file. It holds the open window DCs and the windows that asked for
// a native child, the latter kept by handle so that destroyed ones drop out on lookup. FromDisplay
// is set while a bounds change coming from the display is applied. LastPresent is the time
// PresentTopLevels last started.
struct TPaintState {
  std::vector<TWindowDC> Dcs;
  std::vector<HWND> NativeWindows;
  bool FromDisplay = false;
  DWORD LastPresent = 0;  // when PresentAll last ran
};

// Allocated on first use and never deleted, so it can still be reached during static destruction.
// Every access in this file goes through here.
TPaintState& P()
{
  static TPaintState* S = new TPaintState;
  return *S;
}

// The window's rectangle moved to its own top-left corner: Window {100,50,400,250} gives
// {0,0,300,200}.
RECT WindowLocal(const TWnd* W)
{
  return RECT{0, 0, W->Window.right - W->Window.left, W->Window.bottom - W->Window.top};
}

// With Window {100,50,400,250} and Client {104,73,396,246} the result is {4,23,296,196}.
RECT ClientLocal(const TWnd* W)
{
  // The client area in window coordinates.
  return RECT{W->Client.left - W->Window.left, W->Client.top - W->Window.top, W->Client.right - W->Window.left,
              W->Client.bottom - W->Window.top};
}

// The top-level surface position of a window's top-left corner.
POINT SurfaceOffset(const TWnd* W)
{
  // Both origins are screen positions, so their difference is W's place in its top-level store;
  // for a top-level window itself it is (0,0).
  TWnd* T = TopLevelOf(const_cast<TWnd*>(W));
  POINT A = WindowOrigin(W), B = WindowOrigin(T);
  return POINT{A.x - B.x, A.y - B.y};
}

// The window's own area in window coordinates: its rectangle, cut to its window region when it has
// one.
TRegion WindowArea(const TWnd* W)
{
  TRegion R(WindowLocal(W));
  if (W->HasRegion) R = TRegion::Combine(R, W->Region, RGN_AND);
  return R;
}

// Records R (surface coordinates) as changed for the next present, clipped to the store; a
// rectangle wholly outside the store is dropped. Once more than 64 rectangles are pending, the
// whole store is marked, and the present then sends all of it instead of the list.
void AddDirty(TWnd* Top, const RECT& R)
{
  if (!Top->Surface) return;
  RECT X;
  RECT Bounds{0, 0, Top->Surface->Width, Top->Surface->Height};
  if (!IntersectRect(&X, &R, &Bounds)) return;
  Top->Surface->Dirty.push_back(X);
  if (Top->Surface->Dirty.size() > 64) Top->Surface->AllDirty = true;
}

// Whether rectangle A lies wholly inside rectangle B.
bool RectInside(const RECT& A, const RECT& B)
{
  return A.left >= B.left && A.top >= B.top && A.right <= B.right && A.bottom <= B.bottom;
}

// Keeps only the part of R inside Rect. Regions are kept in one canonical form, so a region
// already inside Rect is its own intersection with it, and a window without a region of its own
// is a rectangle: neither needs a region operation.
void ClipRegionTo(TRegion& R, const RECT& Rect)
{
  // An empty region, or one whose bounding box already lies inside Rect, is unchanged by the
  // intersection, so the region operation is skipped.
  if (R.IsEmpty() || RectInside(R.Box(), Rect)) return;
  R.IntersectWith(Rect);
}

// Where a window (or its client area) can draw, in surface coordinates; with Within (surface
// coordinates too), only the part of that inside it. Cutting to Within first gives the very
// region a later intersection would, while the windows over W and its ancestors' areas are then
// taken from a smaller one (mostly skipped at once).
TRegion VisibleRegion(TWnd* W, bool Client, bool ClipChildren, bool ClipSiblings, const TRegion* Within = nullptr)
{
  // A window hidden itself or through any ancestor can draw nowhere.
  if (!IsReallyVisible(W)) return TRegion();
  POINT Off = SurfaceOffset(W);
  TRegion R;
  // With a window region the cut to the client area goes through regions; without one, a single
  // rectangle intersection does.
  if (W->HasRegion) {
    R = WindowArea(W);
    if (Client) R.IntersectWith(ClientLocal(W));
  } else {
    RECT Own = WindowLocal(W);
    const RECT Cl = ClientLocal(W);
    // A client area that misses the window rectangle, such as a zero-sized one, leaves an empty
    // area.
    if (Client && !IntersectRect(&Own, &Own, &Cl)) Own = RECT{};
    R = TRegion(Own);
  }
  // From here on all areas are in the coordinates of the top-level window's store.
  R.Offset(Off.x, Off.y);
  if (Within != nullptr) {
    R = TRegion::Combine(R, *Within, RGN_AND);
    if (R.IsEmpty()) return R;
  }
  // Takes the area of a window that lies over W away; one whose rectangle misses what is left
  // of R would leave it as it is, one without a region of its own that holds all of it leaves
  // nothing.
  auto Cut = [&R](const TWnd* Over) {
    const POINT O = SurfaceOffset(Over);
    RECT Bounds = WindowLocal(Over);
    OffsetRect(&Bounds, O.x, O.y);
    const RECT Left = R.Box();
    RECT Common;
    // Over's box misses what remains of R: nothing is taken away.
    if (!IntersectRect(&Common, &Bounds, &Left)) return;
    // A window without a region whose rectangle covers all that remains empties R without a region
    // subtraction.
    if (!Over->HasRegion && RectInside(Left, Bounds)) {
      R = TRegion();
      return;
    }
    TRegion A = WindowArea(Over);
    A.Offset(O.x, O.y);
    R = TRegion::Combine(R, A, RGN_DIFF);
  };
  // Every visible child is cut away when children are clipped; their z-order does not matter here,
  // as W lies under all of them.
  if (ClipChildren) {
    for (TWnd* C : W->Children) {
      if (!(C->Style & WS_VISIBLE)) continue;
      Cut(C);
    }
  }
  // Ancestors clip to their client areas; siblings above clip with WS_CLIPSIBLINGS.
  TWnd* X = W;
  // At W's own level, sibling clipping follows the caller's ClipSiblings. At each ancestor level
  // it follows that ancestor's WS_CLIPSIBLINGS, which is read at the end of each pass.
  bool Siblings = ClipSiblings;
  // Climbs to just below the desktop and stops early once R is empty. Top-level windows are not
  // clipped against one another here, since each has its own store.
  while (X->Parent != nullptr && !X->Parent->IsDesktop && !R.IsEmpty()) {
    TWnd* Par = X->Parent;
    if (Siblings) {
      // Children is topmost first, so only the siblings before X lie above it; the scan stops at
      // X.
      for (TWnd* S : Par->Children) {
        if (S == X) break;
        if (!(S->Style & WS_VISIBLE)) continue;
        Cut(S);
      }
    }
    const POINT O = SurfaceOffset(Par);
    // R is cut to the parent's client area, through the parent's window region when it has one.
    if (Par->HasRegion) {
      TRegion PA = WindowArea(Par);
      PA.IntersectWith(ClientLocal(Par));
      PA.Offset(O.x, O.y);
      R = TRegion::Combine(R, PA, RGN_AND);
    } else {
      RECT PA = WindowLocal(Par);
      const RECT Cl = ClientLocal(Par);
      if (!IntersectRect(&PA, &PA, &Cl)) PA = RECT{};
      OffsetRect(&PA, O.x, O.y);
      ClipRegionTo(R, PA);
    }
    X = Par;
    Siblings = (X->Style & WS_CLIPSIBLINGS) != 0;
  }
  return R;
}

// RDW_ALLCHILDREN wins over RDW_NOCHILDREN. With neither flag, children are included unless the
// window clips them.
bool ChildrenIncluded(const TWnd* W, UINT Flags)
{
  if (Flags & RDW_ALLCHILDREN) return true;
  if (Flags & RDW_NOCHILDREN) return false;
  return (W->Style & WS_CLIPCHILDREN) == 0;
}

// Area is in W's window coordinates, and nullptr validates everything. The erase and frame
// requests are cleared when the update region becomes empty, or by the RDW_NO* flags.
void ValidateArea(TWnd* W, const TRegion* Area, UINT Flags, bool Children)
{
  if (Area == nullptr) W->Update = TRegion();
  else W->Update = TRegion::Combine(W->Update, *Area, RGN_DIFF);
  if (W->Update.IsEmpty()) {
    W->EraseNeeded = false;
    W->FrameNeeded = false;
  }
  if (Flags & RDW_NOERASE) W->EraseNeeded = false;
  if (Flags & RDW_NOFRAME) W->FrameNeeded = false;
  if (Flags & RDW_NOINTERNALPAINT) W->InternalPaint = false;
  if (!Children) return;
  for (TWnd* C : W->Children) {
    if (Area == nullptr) {
      ValidateArea(C, nullptr, Flags, true);
      continue;
    }
    TRegion A = *Area;
    // Moves the area into the child's window coordinates, because the child's Window is relative
    // to W's client area. With W's client at (4,23) inside W and the child at (10,10) in it, the
    // shift is (-14,-33).
    A.Offset(-(C->Window.left + W->Client.left - W->Window.left), -(C->Window.top + W->Client.top - W->Window.top));
    ValidateArea(C, &A, Flags, true);
  }
}

// A window whose redraw is off, or a top-level window whose pixels come from UpdateLayeredWindow,
// never asks for WM_PAINT.
bool NeedsPaint(const TWnd* W)
{
  if (W->RedrawOff) return false;
  if (W->IsTopLevel() && W->LayeredPerPixel) return false;
  return !W->Update.IsEmpty() || W->InternalPaint || W->FrameNeeded;
}

// Depth-first in z-order, parent before children; a hidden or redraw-off window hides its whole
// subtree. A window of another thread is passed over, but its children are still searched.
TWnd* FindPaintIn(TWnd* W, DWORD Thread)
{
  if (!(W->Style & WS_VISIBLE) || W->RedrawOff) return nullptr;
  if (W->IsTopLevel() && W->LayeredPerPixel) return nullptr;
  if (W->ThreadId == Thread && NeedsPaint(W)) return W;
  for (TWnd* C : W->Children) {
    TWnd* R = FindPaintIn(C, Thread);
    if (R != nullptr) return R;
  }
  return nullptr;
}

// The synchronous paint behind RDW_UPDATENOW, RDW_ERASENOW and UpdateWindow. The window procedure
// may destroy the window during any message sent here, so the record is looked up again by handle
// after each send. Children are gathered as handles before recursing.
void PaintNow(TWnd* W, bool EraseOnly, bool Children)
{
  HWND H = W->Handle;
  if (IsReallyVisible(W) && !W->RedrawOff) {
    if (EraseOnly) {
      if (W->FrameNeeded) {
        W->FrameNeeded = false;
        SendMessageA(H, WM_NCPAINT, 1, 0);
      }
      // W is looked up again after WM_NCPAINT, since the frame paint may have destroyed it.
      if ((W = LookupLive(H)) != nullptr && W->EraseNeeded) {
        W->EraseNeeded = false;
        // A cache DC that honours WS_CLIPCHILDREN; its clip is narrowed to the invalid client part
        // next.
        HDC Dc = GetDCEx(H, nullptr, DCX_CACHE | ((W->Style & WS_CLIPCHILDREN) ? DCX_CLIPCHILDREN : 0));
        if (Dc != nullptr) {
          // Only the invalid part is erased.
          TRegion U = W->Update;
          U.IntersectWith(ClientLocal(W));
          // From window coordinates to client coordinates, the space of the DC's clip.
          U.Offset(-(W->Client.left - W->Window.left), -(W->Client.top - W->Window.top));
          HRGN Clip = CreateRegionHandle(U);
          SelectClipRgn(Dc, Clip);
          DeleteObject(Clip);
          // A zero answer means the background was not erased, so EraseNeeded is set again for
          // BeginPaint to report in fErase.
          if (SendMessageA(H, WM_ERASEBKGND, reinterpret_cast<WPARAM>(Dc), 0) == 0 && (W = LookupLive(H)) != nullptr)
            W->EraseNeeded = true;
          ReleaseDC(H, Dc);
        }
      }
    } else if (NeedsPaint(W)) {
      if (W->FrameNeeded) {
        // A synchronous update paints the frame first.
        W->FrameNeeded = false;
        SendMessageA(H, WM_NCPAINT, 1, 0);
        if ((W = LookupLive(H)) == nullptr) return;
      }
      // BeginPaint, ValidateRect and ValidateRgn set PaintServiced. If the procedure did none of
      // them, the update state is cleared below so that the window does not ask for WM_PAINT over
      // and over.
      W->PaintServiced = false;
      if (NeedsPaint(W)) SendMessageA(H, WM_PAINT, 0, 0);
      if ((W = LookupLive(H)) != nullptr && !W->PaintServiced) {
        W->Update = TRegion();
        W->EraseNeeded = W->FrameNeeded = false;
      }
      // InternalPaint is cleared whether or not the procedure served it.
      if (W != nullptr) W->InternalPaint = false;
    }
  }
  // Children are painted after their parent, each looked up again since painting may have
  // destroyed it.
  if (!Children || (W = LookupLive(H)) == nullptr) return;
  std::vector<HWND> Kids;
  for (TWnd* C : W->Children) Kids.push_back(C->Handle);
  for (HWND K : Kids) {
    TWnd* C = LookupLive(K);
    if (C != nullptr) PaintNow(C, EraseOnly, true);
  }
}

// A top-down 32-bit DIB section of Cx x Cy pixels, the store of a window's pixels. The first
// paint writes all of them; the pages under them are made present here in one request rather
// than one fault at a time as that paint first touches each (a main window's store is some
// 700 pages). Their contents stay as they are; where the request is not known nothing changes.
HBITMAP NewSurfaceBitmap(int Cx, int Cy, void** Bits)
{
  BITMAPINFO Bi{};
  Bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  Bi.bmiHeader.biWidth = Cx;
  // A negative height makes the DIB top-down, so row 0 is the window's top row, as surface
  // coordinates expect.
  Bi.bmiHeader.biHeight = -Cy;
  Bi.bmiHeader.biPlanes = 1;
  Bi.bmiHeader.biBitCount = 32;
  Bi.bmiHeader.biCompression = BI_RGB;
  HBITMAP B = CreateDIBSection(nullptr, &Bi, DIB_RGB_COLORS, Bits, nullptr, 0);
#if defined(MADV_POPULATE_WRITE)
  static const std::uintptr_t Page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  if (B != nullptr && *Bits != nullptr && Page > 0) {
    // The whole pages inside the pixels only: the ends of the block may share pages with others.
    const std::uintptr_t Start = reinterpret_cast<std::uintptr_t>(*Bits);
    // First rounds the start up to a page boundary and End rounds the end down. With 4096-byte
    // pages, pixels at 0x1010 of 0x3000 bytes give 0x2000 to 0x4000, which is two whole pages.
    const std::uintptr_t First = (Start + Page - 1) / Page * Page;
    const std::uintptr_t End = (Start + static_cast<std::uintptr_t>(Cx) * static_cast<std::uintptr_t>(Cy) * 4) / Page * Page;
    if (End > First) madvise(reinterpret_cast<void*>(First), End - First, MADV_POPULATE_WRITE);
  }
#endif
  return B;
}

// The target of the DCs of windows whose top-level window is hidden: their visible region is
// empty, so nothing is ever drawn on it, and a window laid out before it is first shown (fonts
// measured, controls repainted as they are made) needs no pixels of its own until then.
HBITMAP NowhereBitmap()
{
  // Made once on first use and shared by the DCs of every hidden top-level window.
  static HBITMAP Bitmap = [] {
    void* Bits = nullptr;
    return NewSurfaceBitmap(1, 1, &Bits);
  }();
  return Bitmap;
}

HDC MakeDC(TWnd* W, const TRegion& Area, bool WindowDc)
{
  TWnd* T = TopLevelOf(W);
  HBITMAP Target = nullptr;
  // A hidden top-level window with nothing to draw gets no store of its own yet.
  if (!(T->Style & WS_VISIBLE) && Area.IsEmpty()) {
    Target = NowhereBitmap();
  } else {
    // A missing store is made now, which also makes the display window. An existing one is first
    // brought to the window's size, which may replace its bitmap.
    if (!T->Surface || T->Surface->Bitmap == nullptr) SurfaceCreate(T);
    else SurfaceResize(T);
    if (!T->Surface || T->Surface->Bitmap == nullptr) return nullptr;
    Target = T->Surface->Bitmap;
  }
  if (Target == nullptr) return nullptr;
  POINT Off = SurfaceOffset(W);
  // A client DC's origin is the client area's place inside the window.
  if (!WindowDc) {
    Off.x += W->Client.left - W->Window.left;
    Off.y += W->Client.top - W->Window.top;
  }
  HDC Dc = CreateSurfaceDC(Target, Off, &Area);
  if (Dc == nullptr) return nullptr;
  SetDCWindow(Dc, W->Handle);
  // Recorded so that ReleaseDC can mark the drawn area dirty, and so that the DC is deleted when
  // its store is replaced or its window goes.
  P().Dcs.push_back(TWindowDC{Dc, W->Handle, T->Handle, Area});
  return Dc;
}

// The display flags that follow from the styles. dwfPopup needs both WS_POPUP and
// WS_EX_TOOLWINDOW. UpdateDisplayFlags compares against this and sends only changes.
unsigned DisplayFlags(const TWnd* W)
{
  unsigned F = 0;
  if (W->ExStyle & WS_EX_TOPMOST) F |= dwfTopmost;
  if (W->ExStyle & WS_EX_TOOLWINDOW) F |= dwfToolWindow;
  if (W->ExStyle & WS_EX_NOACTIVATE) F |= dwfNoActivate;
  if (W->ExStyle & WS_EX_LAYERED) F |= dwfLayered;
  if ((W->Style & WS_POPUP) && (W->ExStyle & WS_EX_TOOLWINDOW)) F |= dwfPopup;
  if (W->TrayIcon) F |= dwfTrayIcon;
  return F;
}

// Hands each displayed top-level window to the backend's Restack, from the bottom of our z-order
// to the top, so the last one handed over is our topmost.
void RestackDisplay()
{
  auto& B = GetDisplayBackend();
  auto& C = Desktop()->Children;
  for (auto It = C.rbegin(); It != C.rend(); ++It)
    if ((*It)->Surface && (*It)->Surface->Display != 0) B.Restack((*It)->Surface->Display, 0);
}

// First drops the handles of destroyed windows, then fits every remaining native child to its
// window's place and visible part again. It runs after each move so that embedded windows follow
// the layout.
void UpdateNativeChildren()
{
  auto& L = P().NativeWindows;
  L.erase(std::remove_if(L.begin(), L.end(), [](HWND H) { return LookupLive(H) == nullptr; }), L.end());
  for (HWND H : L) {
    TWnd* W = LookupLive(H);
    if (W != nullptr) UpdateNativeChild(W);
  }
}

}  // namespace

// Area is in W's window coordinates. It is clipped to the window, and also to the client area
// unless Frame is set. It joins Update only while redraw is on, though children are still
// invalidated. A window of another thread has its queue woken so that it notices the work.
void InvalidateWindow(TWnd* W, const TRegion* Area, bool Erase, bool Frame, bool Children)
{
  if (!IsReallyVisible(W)) return;
  TRegion A = Area != nullptr ? *Area : TRegion(WindowLocal(W));
  A.IntersectWith(WindowLocal(W));
  if (!Frame) A.IntersectWith(ClientLocal(W));
  if (!A.IsEmpty() && !W->RedrawOff) {
    W->Update = TRegion::Combine(W->Update, A, RGN_OR);
    if (Erase) W->EraseNeeded = true;
    RECT Cl = ClientLocal(W);
    // Some of A lies outside the client rectangle exactly when its bounding box does.
    if (Frame && !RectInside(A.Box(), Cl)) W->FrameNeeded = true;
    auto Queue = QueueOf(W->ThreadId);
    if (Queue && W->ThreadId != GetCurrentThreadId()) Queue->Wake();
  }
  if (!Children) return;
  const RECT Box = A.Box();
  for (TWnd* C : W->Children) {
    if (!(C->Style & WS_VISIBLE)) continue;
    // The shift from W's window coordinates to the child's, as in ValidateArea.
    const int Dx = -(C->Window.left + W->Client.left - W->Window.left);
    const int Dy = -(C->Window.top + W->Client.top - W->Window.top);
    // A child apart from the area's box gets nothing: no copy of the area is needed to find that.
    RECT Moved = Box, Common;
    OffsetRect(&Moved, Dx, Dy);
    const RECT Own = WindowLocal(C);
    if (!IntersectRect(&Common, &Moved, &Own)) continue;
    TRegion CA = A;
    CA.Offset(Dx, Dy);
    CA.IntersectWith(Own);
    if (CA.IsEmpty()) continue;
    // Children always take their frames too, and pass the area on to their own children.
    InvalidateWindow(C, &CA, Erase, true, true);
  }
}

// Top-level windows are searched in z-order; the answer is the first window of the thread that
// needs WM_PAINT.
TWnd* FindPaintWindow(DWORD ThreadId)
{
  for (TWnd* T : Desktop()->Children) {
    TWnd* R = FindPaintIn(T, ThreadId);
    if (R != nullptr) return R;
  }
  return nullptr;
}

// Only top-level windows get a store, at least 1x1 in size. On a size change the old pixels that
// fit are copied into the new bitmap, and the whole store is marked dirty. The display window is
// made once, and never for a message-only window.
void SurfaceCreate(TWnd* W)
{
  if (!W->IsTopLevel()) return;
  if (!W->Surface) W->Surface = std::make_unique<TTopLevelSurface>();
  auto& S = *W->Surface;
  int Cx = std::max<int>(1, W->Window.right - W->Window.left);
  int Cy = std::max<int>(1, W->Window.bottom - W->Window.top);
  if (S.Bitmap == nullptr || S.Width != Cx || S.Height != Cy) {
    void* Bits = nullptr;
    HBITMAP B = NewSurfaceBitmap(Cx, Cy, &Bits);
    if (B == nullptr) return;
    auto* NewPixels = static_cast<std::uint32_t*>(Bits);
    if (S.Bitmap != nullptr && S.Pixels != nullptr) {
      // Only the common top-left part is copied row by row: going from 300x200 to 250x240 copies
      // 200 rows of 250 pixels.
      int W0 = std::min(Cx, S.Width), H0 = std::min(Cy, S.Height);
      for (int Y = 0; Y < H0; ++Y)
        std::memcpy(NewPixels + static_cast<std::size_t>(Y) * Cx, S.Pixels + static_cast<std::size_t>(Y) * S.Width,
                    static_cast<std::size_t>(W0) * 4);
      // DCs on the old store move to the new one.
      HBITMAP Old = S.Bitmap;
      S.Bitmap = B;
      // Every DC drawing on this window's store is deleted and taken off the list before the old
      // bitmap is freed.
      for (auto& D : P().Dcs)
        if (D.Top == W->Handle) {
          DeleteDC(D.Dc);
          D.Dc = nullptr;
        }
      auto& L = P().Dcs;
      L.erase(std::remove_if(L.begin(), L.end(), [](const TWindowDC& D) { return D.Dc == nullptr; }), L.end());
      DeleteObject(Old);
    } else {
      S.Bitmap = B;
    }
    S.Pixels = NewPixels;
    S.Width = Cx;
    S.Height = Cy;
    S.AllDirty = true;
  }
  if (S.Display == 0 && !W->MessageOnly) {
    // A window first shown minimised appears on the screen at its normal place once restored:
    // the window system knows it there from the start.
    RECT R = (W->Style & WS_MINIMIZE) && W->HasNormalRect ? W->NormalRect : ScreenWindowRect(W);
    S.Flags = DisplayFlags(W);
    S.Display = GetDisplayBackend().CreateWindow(R, S.Flags);
    GetDisplayBackend().SetTitle(S.Display, W->Text);
    // Before the first showing: the desktop learns whose the window is when it takes it in.
    // The windows that belong to this one and were made before it learn it now.
    for (TWnd* T : Desktop()->Children)
      if (T->Surface && T->Surface->Display != 0) UpdateDisplayOwner(T);
    // A shape and opacity set before the display window existed are sent to it now.
    if (W->HasRegion) UpdateDisplayShape(W);
    UpdateDisplayOpacity(W);
  }
}

// Deletes every DC drawn for W or on W's store. It then destroys the native children of W and of
// its direct children, and finally the display window and the bitmap.
void SurfaceDestroy(TWnd* W)
{
  auto& L = P().Dcs;
  for (auto& D : L)
    if (D.Wnd == W->Handle || D.Top == W->Handle) {
      DeleteDC(D.Dc);
      D.Dc = nullptr;
    }
  L.erase(std::remove_if(L.begin(), L.end(), [](const TWindowDC& D) { return D.Dc == nullptr; }), L.end());
  if (W->NativeChild != 0) {
    GetDisplayBackend().DestroyNativeChild(W->NativeChild);
    W->NativeChild = 0;
  }
  for (TWnd* C : W->Children)
    if (C->NativeChild != 0) {
      GetDisplayBackend().DestroyNativeChild(C->NativeChild);
      C->NativeChild = 0;
    }
  if (!W->Surface) return;
  if (W->Surface->Display != 0) GetDisplayBackend().DestroyWindow(W->Surface->Display);
  if (W->Surface->Bitmap != nullptr) DeleteObject(W->Surface->Bitmap);
  W->Surface.reset();
}

// Only a window that has a store is resized; SurfaceCreate then makes the new bitmap and copies.
// Callers use it just before drawing, scrolling or presenting.
void SurfaceResize(TWnd* W)
{
  if (!W->Surface || W->Surface->Bitmap == nullptr) return;
  const int Cx = std::max<int>(1, W->Window.right - W->Window.left);
  const int Cy = std::max<int>(1, W->Window.bottom - W->Window.top);
  if (W->Surface->Width != Cx || W->Surface->Height != Cy) SurfaceCreate(W);
}

void SurfaceShow(TWnd* W, bool Show, bool Activate)
{
  // Showing makes the store and display window when they are missing; hiding never makes them.
  if (Show) SurfaceCreate(W);
  if (!W->Surface || W->Surface->Display == 0) return;
  // A window of no size (as the program's utility windows) has nothing to show: on the screen it
  // could only take the keyboard from the windows the user sees. It shows once it has a size.
  if (Show && (W->Window.right <= W->Window.left || W->Window.bottom <= W->Window.top)) return;
  W->Surface->Shown = Show;
  // A window shown while minimised (one started minimised) is iconic from its first appearance.
  if (Show && (W->Style & WS_MINIMIZE)) {
    GetDisplayBackend().ShowIconic(W->Surface->Display);
    ShowIconicStandIn(W->Handle);
  } else {
    GetDisplayBackend().Show(W->Surface->Display, Show, Activate);
  }
}

namespace {

// Sends the changed pixels of each displayed top-level window to the backend, then flushes once if
// anything was sent. Nothing happens while a bounds change from the display is being applied.
void PresentTopLevels(bool WaitForFirstPaint)
{
  if (P().FromDisplay) return;
  P().LastPresent = Now();
  auto& B = GetDisplayBackend();
  bool Any = false;
  for (TWnd* T : Desktop()->Children) {
    if (!T->Surface || T->Surface->Display == 0 || T->Surface->Pixels == nullptr) continue;
    SurfaceResize(T);
    auto& S = *T->Surface;
    for (auto& D : P().Dcs)
      if (D.Top == T->Handle) AddDirty(T, D.Area.Box());
    if (!S.AllDirty && S.Dirty.empty()) continue;
    // Nothing is sent for a window that is neither shown on the display nor visible.
    if (!S.Shown && !(T->Style & WS_VISIBLE)) continue;
    // On the overdue present, a window not yet presented whose thread still owes it a paint waits,
    // so its empty picture never reaches the screen.
    if (WaitForFirstPaint && !S.Presented && FindPaintIn(T, T->ThreadId) != nullptr) continue;
    // An empty list tells the backend that the whole store changed.
    std::vector<RECT> Dirty = S.AllDirty ? std::vector<RECT>() : S.Dirty;
    S.Dirty.clear();
    S.AllDirty = false;
    const std::uint32_t* Pixels = S.Pixels;
    std::vector<std::uint32_t> Keyed;
    if ((T->ExStyle & WS_EX_LAYERED) && T->LayeredAttrSet && (T->LayeredFlags & LWA_COLORKEY)) {
      // The colour key becomes per-pixel alpha: key pixels are fully transparent.
      Keyed.assign(S.Pixels, S.Pixels + static_cast<std::size_t>(S.Width) * S.Height);
      std::uint32_t Key = (GetRValue(T->LayeredKey) << 16) | (GetGValue(T->LayeredKey) << 8) | GetBValue(T->LayeredKey);
      // With key RGB(255,0,255), which is 0xFF00FF here, pixel 0x00FF00FF becomes 0 and pixel
      // 0x00123456 becomes 0xFF123456.
      for (auto& Px : Keyed) Px = (Px & 0xFFFFFF) == Key ? 0 : (Px | 0xFF000000u);
      Pixels = Keyed.data();
      // The keyed copy is a whole frame, so all of it is sent.
      Dirty.clear();
    } else if (!T->LayeredPerPixel) {
      // Drawing leaves alpha at 0; an ordinary window is opaque. Only the changed parts need it.
      std::vector<RECT> Areas = Dirty.empty() ? std::vector<RECT>{RECT{0, 0, S.Width, S.Height}} : Dirty;
      std::uint32_t* const Store = S.Pixels;
      const std::size_t Stride = static_cast<std::size_t>(S.Width);
      for (const RECT& A : Areas) {
        const int X0 = std::max<LONG>(A.left, 0), X1 = std::min<LONG>(A.right, S.Width);
        const int Y0 = std::max<LONG>(A.top, 0), Y1 = std::min<LONG>(A.bottom, S.Height);
        if (X1 <= X0) continue;
        // Each row of the changed area, clamped to the store, is handed to MakeRowOpaque.
        for (int Y = Y0; Y < Y1; ++Y) MakeRowOpaque(Store + static_cast<std::size_t>(Y) * Stride + X0, X1 - X0);
      }
    }
    // The row stride is the width times 4 bytes per pixel.
    B.Present(S.Display, Pixels, S.Width, S.Height, S.Width * 4, Dirty);
    S.Presented = true;
    Any = true;
  }
  if (Any) B.Flush();
}

}  // namespace

// Presents every changed window at once, whether or not it has had its first paint.
void PresentAll() { PresentTopLevels(false); }

void PresentIfOverdue()
{
  // The difference of the unsigned tick counts stays right when the counter wraps around.
  if (Now() - P().LastPresent >= PresentIntervalMs) PresentTopLevels(true);
}

// The display showed part of W again: that part is sent again from the store at the next present,
// with no repaint by the program.
void ExposeWindow(TWnd* W, const RECT& Area)
{
  if (!W->Surface) return;
  AddDirty(W, Area);
}

void WindowMoved(TWnd* W, const RECT& OldWindow, const RECT& OldClient, UINT Flags)
{
  (void)OldClient;
  bool Sized = !(Flags & SWP_NOSIZE);
  bool Moved = !(Flags & SWP_NOMOVE);
  bool Shown = (Flags & SWP_SHOWWINDOW) != 0;
  bool Hidden = (Flags & SWP_HIDEWINDOW) != 0;
  bool Redraw = !(Flags & SWP_NOREDRAW);
  if (W->IsTopLevel() && !W->MessageOnly) {
    // The pixels are made when the window is first shown. A later size change reaches them when
    // they are next drawn on, scrolled or presented (SurfaceResize), so a layout that sizes the
    // window many times copies them once, at its new size.
    if (Shown || (Sized && (W->Style & WS_VISIBLE) && !W->Surface)) SurfaceCreate(W);
    if (W->Surface && W->Surface->Display != 0 && (Moved || Sized) && !P().FromDisplay && !(W->Style & WS_MINIMIZE))
      GetDisplayBackend().SetBounds(W->Surface->Display, ScreenWindowRect(W));
    UpdateDisplayFlags(W);
    if (!(Flags & SWP_NOZORDER)) RestackDisplay();
    if (Shown || Sized || (Flags & SWP_FRAMECHANGED)) {
      // A window that was shown or resized is invalidated whole, frame and children included. A
      // frame change alone invalidates only the non-client band, the window minus the client area.
      if (Shown || Sized) InvalidateWindow(W, nullptr, true, true, true);
      else {
        W->FrameNeeded = true;
        TRegion All(WindowLocal(W));
        W->Update = TRegion::Combine(W->Update, TRegion::Combine(All, TRegion(ClientLocal(W)), RGN_DIFF), RGN_OR);
      }
    }
    if (Shown) {
      bool Activate = !(Flags & SWP_NOACTIVATE) && !(W->ExStyle & WS_EX_NOACTIVATE);
      SurfaceShow(W, true, Activate);
    } else if (Sized && (W->Style & WS_VISIBLE) && W->Surface && !W->Surface->Shown) {
      SurfaceShow(W, true, false);  // shown while it had no size
    }
    if (Hidden) SurfaceShow(W, false, false);
  } else if (!W->IsTopLevel() && W->Parent != nullptr && !W->Parent->IsDesktop) {
    TWnd* Par = W->Parent;
    // The old and new rectangles are in the parent's client coordinates; adding this offset puts
    // them in the parent's window coordinates.
    POINT ClientOff{Par->Client.left - Par->Window.left, Par->Client.top - Par->Window.top};
    if (Redraw && (Moved || Sized || Hidden || Shown || !(Flags & SWP_NOZORDER))) {
      // The parent shows again where the window was and where it is now.
      if (Hidden || Moved || Sized || !(Flags & SWP_NOZORDER)) {
        TRegion Old(OldWindow);
        Old.Offset(ClientOff.x, ClientOff.y);
        InvalidateWindow(Par, &Old, true, false, true);
      }
      if (W->Style & WS_VISIBLE) {
        TRegion New(W->Window);
        New.Offset(ClientOff.x, ClientOff.y);
        // The parent's children under the new place are invalidated only when the parent does not
        // clip them.
        InvalidateWindow(Par, &New, true, false, !(Par->Style & WS_CLIPCHILDREN));
        InvalidateWindow(W, nullptr, true, true, true);
      }
    } else if (Flags & SWP_FRAMECHANGED) {
      InvalidateWindow(W, nullptr, true, true, false);
    }
  }
  if (Flags & SWP_FRAMECHANGED) {
    // After a frame change the frame is repainted only if the window shows.
    W->FrameNeeded = IsReallyVisible(W);
  }
  UpdateNativeChildren();
}

// A live display owner counts as its top-level window; without one, the plain owner is used. A
// window is never its own display owner, and an owner without a display window gives 0.
void UpdateDisplayOwner(TWnd* W)
{
  if (!W->Surface || W->Surface->Display == 0) return;
  TWnd* O = W->DisplayOwner != nullptr ? LookupLive(W->DisplayOwner) : nullptr;
  O = O != nullptr && !O->IsDesktop ? TopLevelOf(O) : W->Owner;
  TDisplayWindow D = O != nullptr && O != W && O->Surface ? O->Surface->Display : 0;
  GetDisplayBackend().SetOwner(W->Surface->Display, D);
}

void UpdateDisplayFlags(TWnd* W)
{
  // Nothing is sent when the display already has these flags.
  if (!W->Surface || W->Surface->Display == 0 || W->Surface->Flags == DisplayFlags(W)) return;
  W->Surface->Flags = DisplayFlags(W);
  GetDisplayBackend().SetFlags(W->Surface->Display, W->Surface->Flags);
}

void UpdateDisplayShape(TWnd* W)
{
  if (!W->Surface || W->Surface->Display == 0) return;
  // The region's rectangles are in window coordinates; with no region an empty list and false are
  // sent.
  GetDisplayBackend().SetShape(W->Surface->Display, W->HasRegion, W->HasRegion ? W->Region.Rects() : std::vector<RECT>());
}

// SetLayeredWindowAttributes settings win. LWA_ALPHA gives a constant alpha, and LWA_COLORKEY
// needs per-pixel alpha because key pixels become transparent when presented. After
// UpdateLayeredWindow, ULW_ALPHA asks for per-pixel alpha.
void UpdateDisplayOpacity(TWnd* W)
{
  if (!W->Surface || W->Surface->Display == 0) return;
  BYTE Alpha = 255;
  bool PerPixel = false;
  if (W->ExStyle & WS_EX_LAYERED) {
    if (W->LayeredAttrSet) {
      if (W->LayeredFlags & LWA_ALPHA) Alpha = W->LayeredAlpha;
      PerPixel = (W->LayeredFlags & LWA_COLORKEY) != 0;
    } else if (W->LayeredPerPixel) {
      Alpha = W->LayeredAlpha;
      PerPixel = (W->LayeredFlags & ULW_ALPHA) != 0;
    }
  }
  GetDisplayBackend().SetOpacity(W->Surface->Display, Alpha, PerPixel);
}

// Deletes only the DCs made for W itself, not those of its descendants on the same store; nothing
// is marked dirty.
void ReleaseWindowDCs(TWnd* W)
{
  auto& L = P().Dcs;
  for (auto& D : L)
    if (D.Wnd == W->Handle) {
      DeleteDC(D.Dc);
      D.Dc = nullptr;
    }
  L.erase(std::remove_if(L.begin(), L.end(), [](const TWindowDC& D) { return D.Dc == nullptr; }), L.end());
}

// The part of a native child's window (surface rectangle B) that shows: inside the client
// areas of its ancestors and not under a visible sibling above it or above one of its
// ancestors. In the window's own coordinates; Whole tells that nothing is cut off.
std::vector<RECT> NativeVisibleRects(TWnd* W, const RECT& B, bool& Whole)
{
  TRegion Visible(B);
  // Climbs from W to the top-level window, cutting at each level to the parent's client area and
  // to the visible siblings above.
  for (TWnd* A = W; A->Parent != nullptr && !A->IsTopLevel(); A = A->Parent) {
    TWnd* Par = A->Parent;
    const POINT PO = SurfaceOffset(Par);
    const RECT PC = ClientLocal(Par);
    Visible.IntersectWith(RECT{PO.x + PC.left, PO.y + PC.top, PO.x + PC.right, PO.y + PC.bottom});
    for (TWnd* S : Par->Children) {
      if (S == A) break;
      if (!(S->Style & WS_VISIBLE)) continue;
      const POINT SO = SurfaceOffset(S);
      // Siblings are cut with their whole rectangles; window regions are not considered here.
      Visible.Subtract(RECT{SO.x, SO.y, SO.x + (S->Window.right - S->Window.left), SO.y + (S->Window.bottom - S->Window.top)});
    }
  }
  // Whole is decided before the shift into the window's own coordinates.
  Whole = Visible == TRegion(B);
  Visible.Offset(-B.left, -B.top);
  return Visible.Rects();
}

// Does nothing for a window that did not ask, for a top-level window itself, or while its
// top-level window has no display window. Bounds are sent on every call, but the shape only when
// it changed.
void UpdateNativeChild(TWnd* W)
{
  if (!W->WantsNative) return;
  TWnd* T = TopLevelOf(W);
  bool Visible = IsReallyVisible(W);
  if (T == W || !T->Surface || T->Surface->Display == 0) return;
  POINT Off = SurfaceOffset(W);
  RECT B{Off.x, Off.y, Off.x + (W->Window.right - W->Window.left), Off.y + (W->Window.bottom - W->Window.top)};
  auto& Backend = GetDisplayBackend();
  if (W->NativeChild == 0) {
    // A hidden panel gets its window too (unmapped): a player is given the id before the
    // panel shows what it draws.
    W->NativeChild = Backend.CreateNativeChild(T->Surface->Display, B, Visible);
    W->NativeShaped = false;
    W->NativeShape.clear();
  }
  if (W->NativeChild == 0) return;
  Backend.SetNativeChildBounds(W->NativeChild, B, Visible);
  bool Whole = true;
  std::vector<RECT> Shape = NativeVisibleRects(W, B, Whole);
  // A window with nothing cut off sends an empty shape with the shaped flag off.
  if (Whole) Shape.clear();
  const bool Same = W->NativeShaped == !Whole && Shape.size() == W->NativeShape.size() &&
                    std::equal(Shape.begin(), Shape.end(), W->NativeShape.begin(),
                               [](const RECT& X, const RECT& Y) { return EqualRect(&X, &Y) != 0; });
  if (Same) return;
  W->NativeShaped = !Whole;
  W->NativeShape = Shape;
  Backend.SetNativeChildShape(W->NativeChild, !Whole, Shape);
}

// A linear search of the top-level windows; 0 never names a display window.
TWnd* WindowOfDisplay(TDisplayWindow D)
{
  if (D == 0) return nullptr;
  for (TWnd* T : Desktop()->Children)
    if (T->Surface && T->Surface->Display == D) return T;
  return nullptr;
}

// The display moved or sized W. The change goes through SetWindowPos so the program gets the usual
// messages. FromDisplay keeps WindowMoved from sending the bounds back and holds presents off
// meanwhile, and it is cleared even when SetWindowPos throws.
void DisplayConfigured(TWnd* W, const RECT& Bounds)
{
  if (W->Style & WS_MINIMIZE) return;
  RECT Cur = ScreenWindowRect(W);
  if (EqualRect(&Cur, &Bounds)) return;
  P().FromDisplay = true;
  try {
    SetWindowPos(W->Handle, nullptr, Bounds.left, Bounds.top, Bounds.right - Bounds.left, Bounds.bottom - Bounds.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } catch (...) {
    P().FromDisplay = false;
    throw;
  }
  P().FromDisplay = false;
}

// Sends the window text as the title once a display window exists.
void SetTopLevelTitle(TWnd* W)
{
  if (W->Surface && W->Surface->Display != 0) GetDisplayBackend().SetTitle(W->Surface->Display, W->Text);
}

}  // namespace QvWin

using namespace QvWin;

// 0 for a stale handle or a window without a store, such as a child window.
TDisplayWindow GetDisplayWindow(HWND Wnd)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr || !W->Surface) return 0;
  return W->Surface->Display;
}

// ---------------------------------------------------------------------------------------------
// Update regions

namespace {

// A client-coordinates rectangle or region argument as a window-coordinates region; nullptr for
// "all of it".
bool AreaArg(TWnd* W, const RECT* Rect, HRGN Rgn, TRegion& Out)
{
  // The region wins over the rectangle. It returns false with neither, or with a handle that is
  // not a region, and the caller then picks its own default area.
  POINT C{W->Client.left - W->Window.left, W->Client.top - W->Window.top};
  if (Rgn != nullptr) {
    TRegion* R = RegionFromHandle(Rgn);
    if (R == nullptr) return false;
    Out = *R;
    Out.Offset(C.x, C.y);
    return true;
  }
  if (Rect != nullptr) {
    Out = TRegion(*Rect);
    Out.Offset(C.x, C.y);
    return true;
  }
  return false;
}

}  // namespace

BOOL RedrawWindow(HWND Wnd, const RECT* Update, HRGN UpdateRgn, UINT Flags)
{
  // A null handle means the desktop: each top-level window is redrawn with RDW_FRAME added,
  // working from a handle list since redrawing may destroy windows.
  TWnd* W = Wnd == nullptr ? Desktop() : LookupLive(Wnd);
  if (W == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (W->IsDesktop) {
    std::vector<HWND> Tops;
    for (TWnd* T : W->Children) Tops.push_back(T->Handle);
    for (HWND T : Tops) RedrawWindow(T, nullptr, nullptr, Flags | RDW_FRAME);
    return TRUE;
  }
  // A window not shown has nothing to invalidate: a request that only invalidates leaves it as it
  // is, and its area need not be worked out (controls made hidden ask for many of these).
  constexpr UINT Acting = RDW_INTERNALPAINT | RDW_VALIDATE | RDW_NOINTERNALPAINT | RDW_UPDATENOW | RDW_ERASENOW;
  if ((Flags & Acting) == 0 && !IsReallyVisible(W)) return TRUE;
  HWND H = W->Handle;
  TRegion Area;
  bool HasArea = AreaArg(W, Update, UpdateRgn, Area);
  // Without an explicit area, RDW_FRAME takes the whole window, and otherwise the client area is
  // used.
  if (!HasArea && (Flags & RDW_FRAME)) {
    Area = TRegion(WindowLocal(W));
    HasArea = true;
  }
  if (!HasArea) Area = TRegion(ClientLocal(W));
  bool Children = ChildrenIncluded(W, Flags);
  if (Flags & RDW_INVALIDATE) InvalidateWindow(W, &Area, (Flags & RDW_ERASE) != 0, (Flags & RDW_FRAME) != 0, Children);
  if (Flags & RDW_INTERNALPAINT) W->InternalPaint = true;
  if (Flags & RDW_VALIDATE) {
    // Validating everything passes nullptr, which empties Update entirely, including its
    // non-client part.
    ValidateArea(W, (Update == nullptr && UpdateRgn == nullptr) ? nullptr : &Area, Flags, Children);
    if (Flags & RDW_NOINTERNALPAINT) W->InternalPaint = false;
  }
  // RDW_UPDATENOW takes precedence over RDW_ERASENOW; only RDW_NOCHILDREN keeps the children out
  // of that paint.
  if (Flags & RDW_UPDATENOW) PaintNow(W, false, !(Flags & RDW_NOCHILDREN));
  else if (Flags & RDW_ERASENOW) PaintNow(W, true, !(Flags & RDW_NOCHILDREN));
  (void)H;
  return TRUE;
}

BOOL InvalidateRect(HWND Wnd, const RECT* Rect, BOOL Erase)
{
  // A null window invalidates and erases every top-level window and all their children.
  if (Wnd == nullptr) return RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return RedrawWindow(Wnd, Rect, nullptr, RDW_INVALIDATE | (Erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND Wnd, HRGN Rgn, BOOL Erase)
{
  return RedrawWindow(Wnd, nullptr, Rgn, RDW_INVALIDATE | (Erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND Wnd, const RECT* Rect)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr) return FALSE;
  // PaintServiced lets a WM_PAINT handler that only validates count as served in PaintNow; only
  // W's own update region changes.
  W->PaintServiced = true;
  return RedrawWindow(Wnd, Rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND Wnd, HRGN Rgn)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr) return FALSE;
  // Same as ValidateRect, with a region in client coordinates.
  W->PaintServiced = true;
  return RedrawWindow(Wnd, nullptr, Rgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL GetUpdateRect(HWND Wnd, RECT* Rect, BOOL Erase)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr) return FALSE;
  TRegion U = W->Update;
  U.IntersectWith(ClientLocal(W));
  // The update region is reported in client coordinates, without its non-client part. With Erase,
  // a pending frame and background paint is done through the erase-only pass.
  U.Offset(-(W->Client.left - W->Window.left), -(W->Client.top - W->Window.top));
  if (Rect != nullptr) *Rect = U.Box();
  if (Erase && !U.IsEmpty()) PaintNow(W, true, false);
  return U.IsEmpty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND Wnd, HRGN Rgn, BOOL Erase)
{
  TWnd* W = LookupLive(Wnd);
  TRegion* Out = RegionFromHandle(Rgn);
  if (W == nullptr || Out == nullptr) return RGN_ERROR;
  TRegion U = W->Update;
  U.IntersectWith(ClientLocal(W));
  U.Offset(-(W->Client.left - W->Window.left), -(W->Client.top - W->Window.top));
  *Out = U;
  if (Erase && !U.IsEmpty()) PaintNow(W, true, false);
  return U.Complexity();
}

int ExcludeUpdateRgn(HDC Dc, HWND Wnd)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr || Dc == nullptr) return RGN_ERROR;
  TRegion U = W->Update;
  U.IntersectWith(ClientLocal(W));
  U.Offset(-(W->Client.left - W->Window.left), -(W->Client.top - W->Window.top));
  // Each rectangle of the update region, in client coordinates, is excluded from the DC's clip in
  // turn.
  for (const RECT& R : U.Rects()) ExcludeClipRect(Dc, R.left, R.top, R.right, R.bottom);
  return U.Complexity();
}

BOOL UpdateWindow(HWND Wnd)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr) return FALSE;
  PaintNow(W, false, true);
  return TRUE;
}

bool IsFramePaintPending(HWND Wnd)
{
  const TWnd* W = LookupLive(Wnd);
  // True while a frame paint is owed and redraw is on.
  return W != nullptr && W->FrameNeeded && !W->RedrawOff;
}

HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr || Paint == nullptr) return nullptr;
  HWND H = W->Handle;
  // The caret is hidden for the paint and shown again by EndPaint.
  HideCaretForPaint(W, true);
  // The frame is painted first, and the window looked up again since WM_NCPAINT may destroy it.
  if (W->FrameNeeded) {
    W->FrameNeeded = false;
    SendMessageA(H, WM_NCPAINT, 1, 0);
    if ((W = LookupLive(H)) == nullptr) return nullptr;
  }
  // The update region is taken and cleared before WM_ERASEBKGND is sent, so invalidations made
  // during the paint start a new update.
  TRegion U = std::move(W->Update);
  bool Internal = W->InternalPaint;
  U.IntersectWith(ClientLocal(W));
  bool Erase = W->EraseNeeded;
  W->Update = TRegion();
  W->EraseNeeded = false;
  W->InternalPaint = false;
  W->PaintServiced = true;
  W->InPaint = true;
  (void)Internal;
  POINT C{W->Client.left - W->Window.left, W->Client.top - W->Window.top};
  // The box of the area in client coordinates (the area lies inside the client rectangle, so
  // moving its box is moving the area and taking the box).
  RECT Box = U.Box();
  // An empty area leaves rcPaint as the empty box, unshifted.
  if (!U.IsEmpty()) OffsetRect(&Box, -C.x, -C.y);
  *Paint = PAINTSTRUCT{};
  Paint->rcPaint = Box;
  // The DC draws only into the invalid part of the visible client area.
  POINT Off = SurfaceOffset(W);
  TRegion US = std::move(U);
  US.Offset(Off.x, Off.y);
  // Within cuts the visible region to the invalid part first, so the DC draws only where the
  // update was and where W shows.
  TRegion Vis = VisibleRegion(W, true, (W->Style & WS_CLIPCHILDREN) != 0, (W->Style & WS_CLIPSIBLINGS) != 0, &US);
  HDC Dc = MakeDC(W, Vis, false);
  Paint->hdc = Dc;
  Paint->fErase = FALSE;
  // fErase tells the procedure it must erase: it is set when WM_ERASEBKGND returns 0, or when no
  // DC could be made.
  if (Erase && Dc != nullptr) {
    if (SendMessageA(H, WM_ERASEBKGND, reinterpret_cast<WPARAM>(Dc), 0) == 0) Paint->fErase = TRUE;
  } else if (Erase) {
    Paint->fErase = TRUE;
  }
  return Dc;
}

BOOL EndPaint(HWND Wnd, const PAINTSTRUCT* Paint)
{
  TWnd* W = LookupLive(Wnd);
  // The DC is released even if the window is gone; releasing marks its area dirty for the next
  // present.
  if (Paint != nullptr && Paint->hdc != nullptr) ReleaseDC(Wnd, Paint->hdc);
  if (W == nullptr) return FALSE;
  W->InPaint = false;
  HideCaretForPaint(W, false);
  return TRUE;
}

HDC GetDCEx(HWND Wnd, HRGN Clip, DWORD Flags)
{
  // A null handle or the desktop gives a screen DC; a clip region passed to the call is deleted
  // first.
  if (Wnd == nullptr || Wnd == GetDesktopWindow()) {
    if (Clip != nullptr && (Flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) DeleteObject(Clip);
    return CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  }
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  bool WindowDc = (Flags & DCX_WINDOW) != 0;
  TWnd* Basis = W;
  // DCX_PARENTCLIP works out visibility from the parent, then cuts it to W's own area below.
  if ((Flags & DCX_PARENTCLIP) && W->IsChild() && W->Parent != nullptr) Basis = W->Parent;
  TRegion Vis = VisibleRegion(Basis, Basis == W ? !WindowDc : true, Basis == W && (Flags & DCX_CLIPCHILDREN) != 0,
                              (Flags & DCX_CLIPSIBLINGS) != 0 || W->IsTopLevel());
  if (Basis != W) {
    TRegion Own = WindowArea(W);
    if (!WindowDc) Own.IntersectWith(ClientLocal(W));
    POINT O = SurfaceOffset(W);
    Own.Offset(O.x, O.y);
    Vis = TRegion::Combine(Vis, Own, RGN_AND);
  }
  // DCX_INTERSECTRGN intersects and DCX_EXCLUDERGN subtracts. The clip region is deleted either
  // way, including when the handle is not a region.
  if (Clip != nullptr && (Flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
    TRegion* R = RegionFromHandle(Clip);
    if (R != nullptr) {
      // The clip region is in screen coordinates.
      TRegion S = *R;
      TWnd* T = TopLevelOf(W);
      POINT TO = WindowOrigin(T);
      // From screen coordinates to those of W's top-level store.
      S.Offset(-TO.x, -TO.y);
      Vis = TRegion::Combine(Vis, S, (Flags & DCX_INTERSECTRGN) ? RGN_AND : RGN_DIFF);
    }
    DeleteObject(Clip);
  }
  return MakeDC(W, Vis, WindowDc);
}

HDC GetDC(HWND Wnd)
{
  TWnd* W = LookupLive(Wnd);
  if (Wnd != nullptr && W == nullptr) return nullptr;
  // The clip flags follow the window's styles; a class with CS_PARENTDC asks for parent clipping.
  DWORD Flags = DCX_CACHE;
  if (W != nullptr) {
    if (W->Style & WS_CLIPCHILDREN) Flags |= DCX_CLIPCHILDREN;
    if (W->Style & WS_CLIPSIBLINGS) Flags |= DCX_CLIPSIBLINGS;
    if (W->Class != nullptr && (W->Class->Style & CS_PARENTDC)) Flags |= DCX_PARENTCLIP;
  }
  return GetDCEx(Wnd, nullptr, Flags);
}

HDC GetWindowDC(HWND Wnd)
{
  TWnd* W = LookupLive(Wnd);
  if (Wnd != nullptr && W == nullptr) return nullptr;
  // A window DC never clips children, only siblings when the style asks.
  DWORD Flags = DCX_WINDOW | DCX_CACHE;
  if (W != nullptr && (W->Style & WS_CLIPSIBLINGS)) Flags |= DCX_CLIPSIBLINGS;
  return GetDCEx(Wnd, nullptr, Flags);
}

int ReleaseDC(HWND Wnd, HDC Dc)
{
  (void)Wnd;
  if (Dc == nullptr) return 0;
  auto& L = P().Dcs;
  for (auto It = L.begin(); It != L.end(); ++It) {
    if (It->Dc != Dc) continue;
    // The whole box of the DC's area is marked dirty on its top-level window, since the part
    // actually drawn is not tracked.
    TWnd* T = LookupLive(It->Top);
    if (T != nullptr) AddDirty(T, It->Area.Box());
    DeleteDC(Dc);
    L.erase(It);
    return 1;
  }
  // The screen DC and DCs not made here.
  if (WindowFromDC(Dc) == nullptr) return DeleteDC(Dc) ? 1 : 0;
  return 0;
}

int ScrollWindowEx(HWND Wnd, int Dx, int Dy, const RECT* Scroll, const RECT* Clip, HRGN Update, RECT* UpdateRect,
                   UINT Flags)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr) return RGN_ERROR;
  HWND H = W->Handle;
  // The client area in client coordinates; the scroll area is cut to it and to Clip.
  RECT Cl{0, 0, W->Client.right - W->Client.left, W->Client.bottom - W->Client.top};
  RECT Area = Scroll != nullptr ? *Scroll : Cl;
  IntersectRect(&Area, &Area, &Cl);
  if (Clip != nullptr) IntersectRect(&Area, &Area, Clip);
  POINT C{W->Client.left - W->Window.left, W->Client.top - W->Window.top};
  POINT Off = SurfaceOffset(W);
  TRegion Invalid(Area);
  TWnd* T = TopLevelOf(W);
  SurfaceResize(T);
  // Pixels move only for a visible window with a store, a non-empty area and a non-zero shift.
  // Otherwise the whole area stays invalid.
  if (IsReallyVisible(W) && T->Surface && T->Surface->Pixels != nullptr && !IsRectEmpty(&Area) && (Dx != 0 || Dy != 0)) {
    // Surface coordinates of the client's visible part inside the scroll area.
    TRegion Vis = VisibleRegion(W, true, (W->Style & WS_CLIPCHILDREN) != 0, (W->Style & WS_CLIPSIBLINGS) != 0);
    TRegion AreaS(Area);
    AreaS.Offset(Off.x + C.x, Off.y + C.y);
    Vis = TRegion::Combine(Vis, AreaS, RGN_AND);
    TRegion Shifted = Vis;
    Shifted.Offset(Dx, Dy);
    // Dest holds the visible points whose source, shifted back by Dx and Dy, is visible too. With
    // Vis {0,0,100,100} and Dy 10, Dest is {0,10,100,100}, and the invalid strip is {0,0,100,10}
    // in client terms.
    TRegion Dest = TRegion::Combine(Vis, Shifted, RGN_AND);
    auto& S = *T->Surface;
    // Reading from a copy of the whole store keeps overlapping source and destination from mixing.
    std::vector<std::uint32_t> Copy(S.Pixels, S.Pixels + static_cast<std::size_t>(S.Width) * S.Height);
    for (const RECT& R : Dest.Rects())
      for (int Y = R.top; Y < R.bottom; ++Y) {
        if (Y < 0 || Y >= S.Height || Y - Dy < 0 || Y - Dy >= S.Height) continue;
        for (int X = R.left; X < R.right; ++X) {
          if (X < 0 || X >= S.Width || X - Dx < 0 || X - Dx >= S.Width) continue;
          S.Pixels[static_cast<std::size_t>(Y) * S.Width + X] = Copy[static_cast<std::size_t>(Y - Dy) * S.Width + (X - Dx)];
        }
      }
    AddDirty(T, Vis.Box());
    TRegion DestClient = Dest;
    DestClient.Offset(-(Off.x + C.x), -(Off.y + C.y));
    // Every part of the area not filled with moved pixels needs painting.
    Invalid = TRegion::Combine(TRegion(Area), DestClient, RGN_DIFF);
  }
  // The pending update region moves with the pixels.
  if (!W->Update.IsEmpty()) {
    // The part of the update region inside the area moves by Dx and Dy and is cut back to the
    // area; the part outside stays where it is.
    TRegion InArea = W->Update;
    RECT AreaW = Area;
    OffsetRect(&AreaW, C.x, C.y);
    InArea.IntersectWith(AreaW);
    TRegion Rest = TRegion::Combine(W->Update, InArea, RGN_DIFF);
    InArea.Offset(Dx, Dy);
    InArea.IntersectWith(AreaW);
    W->Update = TRegion::Combine(Rest, InArea, RGN_OR);
  }
  if (Flags & SW_SCROLLCHILDREN) {
    std::vector<HWND> Kids;
    for (TWnd* K : W->Children) Kids.push_back(K->Handle);
    for (HWND K : Kids) {
      TWnd* Kw = LookupLive(K);
      if (Kw == nullptr) continue;
      RECT KR = Kw->Window;
      if (Scroll != nullptr) {
        RECT X;
        if (!IntersectRect(&X, &KR, Scroll)) continue;
      }
      // Children move by the shift, and with a Scroll rectangle only those that meet it move.
      // SWP_NOREDRAW is used because the invalid area is handled below.
      SetWindowPos(K, nullptr, KR.left + Dx, KR.top + Dy, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    // The window is looked up again, since moving the children may have destroyed it.
    if ((W = LookupLive(H)) == nullptr) return RGN_ERROR;
  }
  if (UpdateRect != nullptr) *UpdateRect = Invalid.Box();
  if (Update != nullptr) {
    TRegion* R = RegionFromHandle(Update);
    if (R != nullptr) *R = Invalid;
  }
  if (Flags & (SW_INVALIDATE | SW_ERASE)) {
    HRGN Tmp = CreateRegionHandle(Invalid);
    // RDW_ALLCHILDREN is added only when the children were scrolled along.
    RedrawWindow(H, nullptr, Tmp, RDW_INVALIDATE | ((Flags & SW_ERASE) ? RDW_ERASE : 0) |
                                       ((Flags & SW_SCROLLCHILDREN) ? RDW_ALLCHILDREN : 0));
    DeleteObject(Tmp);
  }
  // NULLREGION when nothing needs painting.
  return Invalid.IsEmpty() ? NULLREGION : Invalid.Complexity();
}

BOOL ScrollWindow(HWND Wnd, int Dx, int Dy, const RECT* Scroll, const RECT* Clip)
{
  // Children scroll along only when the whole client area scrolls.
  UINT Flags = SW_INVALIDATE | SW_ERASE | (Scroll == nullptr ? SW_SCROLLCHILDREN : 0);
  return ScrollWindowEx(Wnd, Dx, Dy, Scroll, Clip, nullptr, nullptr, Flags) != RGN_ERROR ? TRUE : FALSE;
}

BOOL ScrollDC(HDC Dc, int Dx, int Dy, const RECT* Scroll, const RECT* Clip, HRGN Update, RECT* UpdateRect)
{
  if (Dc == nullptr) return FALSE;
  RECT Area{};
  if (Scroll != nullptr) Area = *Scroll;
  else GetClipBox(Dc, &Area);
  if (Clip != nullptr) IntersectRect(&Area, &Area, Clip);
  // Src is where the destination's pixels come from, and only its part inside Area is copied. With
  // Area {0,0,100,100} and Dy 10, SrcIn is {0,0,100,90}, Dst is {0,10,100,100} and the invalid
  // part is {0,0,100,10}.
  RECT Src = Area;
  OffsetRect(&Src, -Dx, -Dy);
  RECT SrcIn;
  IntersectRect(&SrcIn, &Src, &Area);
  RECT Dst = SrcIn;
  OffsetRect(&Dst, Dx, Dy);
  if (!IsRectEmpty(&Dst)) {
    // Copy through a temporary bitmap so that overlapping areas move cleanly.
    int Cx = Dst.right - Dst.left, Cy = Dst.bottom - Dst.top;
    HDC Mem = CreateCompatibleDC(Dc);
    HBITMAP B = CreateCompatibleBitmap(Dc, Cx, Cy);
    HGDIOBJ Old = SelectObject(Mem, B);
    BitBlt(Mem, 0, 0, Cx, Cy, Dc, SrcIn.left, SrcIn.top, SRCCOPY);
    BitBlt(Dc, Dst.left, Dst.top, Cx, Cy, Mem, 0, 0, SRCCOPY);
    SelectObject(Mem, Old);
    DeleteObject(B);
    DeleteDC(Mem);
  }
  TRegion Invalid = TRegion::Combine(TRegion(Area), TRegion(Dst), RGN_DIFF);
  if (UpdateRect != nullptr) *UpdateRect = Invalid.Box();
  if (Update != nullptr) {
    TRegion* R = RegionFromHandle(Update);
    if (R != nullptr) *R = Invalid;
  }
  return TRUE;
}

BOOL LockWindowUpdate(HWND Wnd)
{
  // Only one window is locked at a time; a lock held by a window since destroyed no longer counts.
  static HWND Locked = nullptr;
  if (Wnd != nullptr) {
    if (Locked != nullptr && LookupLive(Locked) != nullptr) return FALSE;
    Locked = Wnd;
    // Locking turns redraw off through WM_SETREDRAW. Unlocking turns it on again and invalidates
    // the whole window with its children.
    SendMessageA(Wnd, WM_SETREDRAW, FALSE, 0);
    return TRUE;
  }
  if (Locked != nullptr && LookupLive(Locked) != nullptr) {
    TWnd* W = LookupLive(Locked);
    W->RedrawOff = false;
    RedrawWindow(Locked, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  Locked = nullptr;
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Window regions and layered windows

int SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL Redraw)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr) return 0;
  HWND H = W->Handle;
  // The old shape, kept to repaint the parent where the window used to cover it.
  TRegion Old = W->HasRegion ? W->Region : TRegion(WindowLocal(W));
  if (Rgn != nullptr) {
    TRegion* R = RegionFromHandle(Rgn);
    if (R == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    W->Region = *R;
    W->HasRegion = true;
    DeleteObject(Rgn);  // the window owns it now
  } else {
    W->Region = TRegion();
    W->HasRegion = false;
  }
  UpdateDisplayShape(W);
  // Windows sends WM_WINDOWPOSCHANGING/CHANGED for the shape change.
  SetWindowPos(H, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (Redraw ? 0 : SWP_NOREDRAW));
  // Messages from SetWindowPos may destroy the window; the call still reports success.
  if ((W = LookupLive(H)) == nullptr) return 1;
  if (Redraw) {
    InvalidateWindow(W, nullptr, true, true, true);
    if (W->IsChild() && W->Parent != nullptr) {
      TWnd* Par = W->Parent;
      TRegion A = Old;
      // Old is in W's window coordinates; this offset puts it in the parent's window coordinates.
      A.Offset(W->Window.left + Par->Client.left - Par->Window.left, W->Window.top + Par->Client.top - Par->Window.top);
      InvalidateWindow(Par, &A, true, false, true);
    }
  }
  return 1;
}

int GetWindowRgn(HWND Wnd, HRGN Rgn)
{
  TWnd* W = LookupLive(Wnd);
  TRegion* Out = RegionFromHandle(Rgn);
  // RGN_ERROR also for a window without a region.
  if (W == nullptr || Out == nullptr || !W->HasRegion) return RGN_ERROR;
  *Out = W->Region;
  return W->Region.Complexity();
}

BOOL SetLayeredWindowAttributes(HWND Wnd, COLORREF Key, BYTE Alpha, DWORD Flags)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr || !(W->ExStyle & WS_EX_LAYERED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  W->LayeredAttrSet = true;
  // Attribute mode and per-pixel mode exclude each other, so content from UpdateLayeredWindow
  // stops being used.
  W->LayeredPerPixel = false;
  W->LayeredKey = Key;
  W->LayeredAlpha = Alpha;
  W->LayeredFlags = Flags;
  UpdateDisplayOpacity(W);
  // The whole store is sent again, since the key or alpha applies to every pixel.
  if (W->Surface) W->Surface->AllDirty = true;
  InvalidateWindow(W, nullptr, true, true, true);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND Wnd, COLORREF* Key, BYTE* Alpha, DWORD* Flags)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr || !(W->ExStyle & WS_EX_LAYERED) || !W->LayeredAttrSet) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (Key != nullptr) *Key = W->LayeredKey;
  if (Alpha != nullptr) *Alpha = W->LayeredAlpha;
  if (Flags != nullptr) *Flags = W->LayeredFlags;
  return TRUE;
}

BOOL UpdateLayeredWindow(HWND Wnd, HDC DstDC, POINT* Dst, SIZE* Size, HDC Src, POINT* SrcPoint, COLORREF Key,
                         BLENDFUNCTION* Blend, DWORD Flags)
{
  (void)DstDC;
  TWnd* W = LookupLive(Wnd);
  // Refused for child windows and for windows already set through SetLayeredWindowAttributes.
  if (W == nullptr || !(W->ExStyle & WS_EX_LAYERED) || !W->IsTopLevel() || W->LayeredAttrSet) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HWND H = W->Handle;
  if (Dst != nullptr || Size != nullptr) {
    RECT R = W->Window;
    int X = Dst ? Dst->x : R.left, Y = Dst ? Dst->y : R.top;
    int Cx = Size ? Size->cx : R.right - R.left, Cy = Size ? Size->cy : R.bottom - R.top;
    // Position and size change without repaint messages, since the content comes from Src.
    SetWindowPos(H, nullptr, X, Y, Cx, Cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    if ((W = LookupLive(H)) == nullptr) return FALSE;
  }
  W->LayeredPerPixel = true;
  W->LayeredFlags = Flags;
  W->LayeredKey = Key;
  W->LayeredAlpha = Blend != nullptr ? Blend->SourceConstantAlpha : 255;
  // ULW_ALPHA is dropped unless the source has alpha of its own.
  if (Blend != nullptr && Blend->AlphaFormat != AC_SRC_ALPHA) W->LayeredFlags &= ~ULW_ALPHA;
  // The update state is cleared; from here on NeedsPaint keeps the window from asking for
  // WM_PAINT.
  W->Update = TRegion();
  W->EraseNeeded = W->FrameNeeded = false;
  SurfaceCreate(W);
  if (!W->Surface || W->Surface->Pixels == nullptr) return FALSE;
  if (Src != nullptr) {
    // A DC over the whole store with no clip, its origin at the top-left corner.
    HDC Dc = CreateSurfaceDC(W->Surface->Bitmap, POINT{0, 0}, nullptr);
    if (Dc != nullptr) {
      POINT S = SrcPoint != nullptr ? *SrcPoint : POINT{0, 0};
      BitBlt(Dc, 0, 0, W->Surface->Width, W->Surface->Height, Src, S.x, S.y, SRCCOPY);
      DeleteDC(Dc);
    }
    if (Flags & ULW_OPAQUE)
      for (int I = 0; I < W->Surface->Width * W->Surface->Height; ++I) W->Surface->Pixels[I] |= 0xFF000000u;
    // A colour key without ULW_ALPHA becomes alpha, as for LWA_COLORKEY. ULW_ALPHA is then set so
    // the display blends per pixel.
    if ((Flags & ULW_COLORKEY) && !(Flags & ULW_ALPHA)) {
      std::uint32_t K = (GetRValue(Key) << 16) | (GetGValue(Key) << 8) | GetBValue(Key);
      for (int I = 0; I < W->Surface->Width * W->Surface->Height; ++I) {
        std::uint32_t& Px = W->Surface->Pixels[I];
        Px = (Px & 0xFFFFFF) == K ? 0 : (Px | 0xFF000000u);
      }
      W->LayeredFlags |= ULW_ALPHA;
    }
  }
  W->Surface->AllDirty = true;
  UpdateDisplayOpacity(W);
  // Presented at once, not at the next present.
  PresentAll();
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Native child windows

std::uint64_t EnsureNativeWindow(HWND Wnd)
{
  TWnd* W = LookupLive(Wnd);
  if (W == nullptr) return 0;
  // A window is added to the list only once; UpdateNativeChildren keeps its native child in step
  // from then on.
  if (!W->WantsNative) {
    W->WantsNative = true;
    P().NativeWindows.push_back(Wnd);
  }
  UpdateNativeChild(W);
  // 0 while no native child could be made, for example before the top-level window has a display
  // window.
  return GetNativeWindowId(Wnd);
}

std::uint64_t GetNativeWindowId(HWND Wnd)
{
  TWnd* W = LookupLive(Wnd);
  // 0 for a stale handle or a window without a native child.
  if (W == nullptr || W->NativeChild == 0) return 0;
  return GetDisplayBackend().NativeId(W->NativeChild);
}
