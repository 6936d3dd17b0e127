// The layered border of a skinned form: the strips cut from the LAYERFRAME picture, their
// layered popups, the fade-in, and the sizing of the form by dragging a strip.
#include "skin/frame/SkinLayerBorder.h"

#include <algorithm>
#include <cmath>

#include "platform/win/WinUser.h"
#include "skin/controls/ComponentReference.h"
#include "skin/frame/SkinnedForm.h"

namespace {

// The rectangle is half-open: L and T are inside it, R and B are not.
bool InRect(int X, int Y, int L, int T, int R, int B) { return L <= X && X < R && T <= Y && Y < B; }

// Copies Src's rectangle S onto Dst's rectangle D (nearest pixel when the sizes differ), alpha
// included. Parts outside either bitmap are skipped.
void CopyRect(const TskBitmap* Src, const TRect& S, TskBitmap* Dst, const TRect& D)
{
  const int sw = S.right - S.left, sh = S.bottom - S.top, dw = D.right - D.left, dh = D.bottom - D.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
    return;
  for (int y = 0; y < dh; ++y) {
    // Rows and columns are sampled by nearest pixel. With sh=10 and dh=20, each source row is used
    // twice. The product is taken in 64 bits so that large sizes do not overflow.
    const int ty = D.top + y, sy = S.top + static_cast<int>(static_cast<long long>(y) * sh / dh);
    if (ty < 0 || ty >= Dst->GetHeight() || sy < 0 || sy >= Src->GetHeight())
      continue;
    for (int x = 0; x < dw; ++x) {
      const int tx = D.left + x, sx = S.left + static_cast<int>(static_cast<long long>(x) * sw / dw);
      if (tx < 0 || tx >= Dst->GetWidth() || sx < 0 || sx >= Src->GetWidth())
        continue;
      *Dst->PixelPtr(tx, ty) = *Src->PixelPtr(sx, sy);
    }
  }
}

// A 32-bit copy of Picture whose alpha is the rounded grey level of Mask's pixels.
std::unique_ptr<TskBitmap> PictureWithMask(TBitmap* Picture, TBitmap* Mask)
{
  auto out = std::make_unique<TskBitmap>();
  out->Assign(Picture);
  TskBitmap mask;
  mask.Assign(Mask);
  const int w = std::min(out->GetWidth(), mask.GetWidth()), h = std::min(out->GetHeight(), mask.GetHeight());
  for (int y = 0; y < out->GetHeight(); ++y)
    for (int x = 0; x < out->GetWidth(); ++x) {
      std::uint32_t& p = *out->PixelPtr(x, y);
      std::uint32_t a = 0;
      if (x < w && y < h) {
        const std::uint32_t m = *mask.PixelPtr(x, y);
        // Alpha is the rounded mean of the mask's red, green and blue. White gives (765 + 1) / 3 =
        // 255, and (128, 128, 129) gives 386 / 3 = 128.
        a = (((m >> 16) & 0xFF) + ((m >> 8) & 0xFF) + (m & 0xFF) + 1) / 3;
      }
      // The colour is kept and only the top byte is replaced. Pixels outside the mask get alpha 0.
      p = (p & 0x00FFFFFF) | (a << 24);
    }
  out->HasAlpha = true;
  out->DetectAlpha();
  return out;
}

TBitmap* PictureAt(TskSkinData* Skin, int Index)
{
  // An out-of-range index (such as -1), a null picture or an empty picture all count as missing.
  if (Index < 0 || Index >= static_cast<int>(Skin->ActivePictures.size()))
    return nullptr;
  TBitmap* b = Skin->ActivePictures[static_cast<std::size_t>(Index)];
  return b && !b->Empty() ? b : nullptr;
}

} // namespace

Byte LayerHitZone(TskLayerSide Side, TPoint P, const TRect& F, const TRect& E)
{
  const int X = P.x, Y = P.y, L0 = F.left, T0 = F.top, R0 = F.right, B0 = F.bottom;
  const int eL = E.left, eT = E.top, eR = E.right, eB = E.bottom;
  // Zones are 1 left, 2 top, 3 right, 4 bottom, 5 top-left, 6 top-right, 7 bottom-left and 8
  // bottom-right, and 0 is none. The pairing follows the cursors in LayerMouseMove and the edges
  // that LayerSizedBounds moves. A side strip only covers its own band, so a single comparison
  // there is enough.
  switch (Side) {
  case lsLeft: return X >= L0 - eL ? 1 : 0;
  case lsRight: return X <= R0 + eR ? 3 : 0;
  case lsTop:
    // A corner reaches 3 pixels inside the form as well as across the extents. With eL = eT = 8,
    // the point (L0 + 1, T0 - 2) is zone 5.
    if (InRect(X, Y, L0 - eL, T0 - eT, L0 + 3, T0 + 3))
      return 5;
    if (InRect(X, Y, L0, T0 - eT, R0, T0))
      return 2;
    if (InRect(X, Y, R0 - 3, T0 - eT, R0 + eR, T0 + 3))
      return 6;
    if (Y <= T0)
      return 0;
    break;
  case lsBottom:
    if (InRect(X, Y, L0 - eL, B0 - 3, L0 + 3, B0 + eB))
      return 7;
    if (InRect(X, Y, L0, B0, R0, B0 + eB))
      return 4;
    if (InRect(X, Y, R0 - 3, B0 - 3, R0 + eR, B0 + eB))
      return 8;
    if (Y >= B0)
      return 0;
    break;
  }
  // Points on the top or bottom strip that lie beside the form fall back to the left and right
  // bands.
  if (L0 - eL <= X && X < L0)
    return 1;
  if (R0 < X && X <= R0 + eR)
    return 3;
  return 0;
}

TRect LayerSizedBounds(Byte Zone, const TRect& F, int Dx, int Dy, int MinW, int MinH, int MaxW, int MaxH)
{
  const int L0 = F.left, T0 = F.top, W = F.right - F.left, H = F.bottom - F.top;
  auto clampW = [&](int V) { return std::min(std::max(V, MinW), MaxW); };
  auto clampH = [&](int V) { return std::min(std::max(V, MinH), MaxH); };
  auto bounds = [](int L, int T, int Wd, int Ht) { return TRect{L, T, L + Wd, T + Ht}; };
  // Dragging the left or top edge subtracts the delta from the size. With Dx = -10 on zone 1, the
  // width grows by 10 and the left edge moves by -10.
  const int uw = Zone == 1 || Zone == 5 || Zone == 7 ? W - Dx : W + Dx;
  const int uh = Zone == 2 || Zone == 5 || Zone == 6 ? H - Dy : H + Dy;
  const int w = clampW(uw), h = clampH(uh);
  // An edge that also moves the origin is applied only when its size was not clamped. Otherwise
  // the opposite edge would shift. With W=300, MinW=200 and zone 1, Dx=150 gives 150, which is
  // clamped to 200, so F comes back unchanged.
  const bool wFree = w == uw, hFree = h == uh;
  const bool changes = w != W || h != H, moved = Dx != 0 || Dy != 0;
  switch (Zone) {
  case 1:
    if (wFree && Dx != 0 && w != W)
      return bounds(L0 + Dx, T0, w, H);
    break;
  case 2:
    if (hFree && Dy != 0 && h != H)
      return bounds(L0, T0 + Dy, W, h);
    break;
  case 3:
    // Right and bottom edges keep the origin, so the clamped size is applied as it is.
    if (Dx != 0 && w != W)
      return bounds(L0, T0, w, H);
    break;
  case 4:
    if (Dy != 0 && h != H)
      return bounds(L0, T0, W, h);
    break;
  case 5:
    if (wFree && hFree && changes && moved)
      return bounds(L0 + Dx, T0 + Dy, w, h);
    break;
  case 6:
    if (hFree && changes && moved)
      return bounds(L0, T0 + Dy, w, h);
    break;
  case 7:
    if (wFree && changes && moved)
      return bounds(L0 + Dx, T0, w, h);
    break;
  case 8:
    if (changes && moved)
      return bounds(L0, T0, w, h);
    break;
  default: break;
  }
  // Returning F unchanged tells the caller that nothing is to be done.
  return F;
}

// ---- TskFormLayerWindow ----

TskFormLayerWindow::TskFormLayerWindow(TskFormLayerBorder* ABorder, TForm* AForm, TskLayerSide ASide)
    : TskLayerWindow(ABorder), Side(ASide), FBorder(ABorder), FForm(AForm)
{
}

void TskFormLayerWindow::CreateParams(TCreateParams& Params)
{
  TskLayerWindow::CreateParams(Params);
  Params.ExStyle |= WS_EX_LAYERED;
  if (FForm && FForm->GetFormStyle() == fsStayOnTop)
    Params.ExStyle |= WS_EX_TOPMOST;
  // Without a border rectangle there is no band to grab, so the strip lets the mouse through to
  // the windows below it.
  if (!FBorder->Record() || IsRectEmpty(&FBorder->Record()->borderrect))
    Params.ExStyle |= WS_EX_TRANSPARENT;
}

bool TskFormLayerWindow::CanSizeForm() const
{
  TskSkinnedForm* f = FBorder->SkinForm();
  return f->IsSizeable() && !f->GetRollUpState() && f->GetSkinWindowState() == wsNormal;
}

Byte TskFormLayerWindow::GetHitZone() const
{
  TPoint p{};
  GetCursorPos(&p);
  return LayerHitZone(Side, p, FForm->GetBoundsRect(), FBorder->Extents());
}

void TskFormLayerWindow::LayerMouseDown()
{
  if (!CanSizeForm())
    return;
  FSkipNextMove = false;
  // Sizing starts only when the press lands in a zone. The press position becomes the base for the
  // deltas that follow.
  Sizing = GetHitZone() != 0;
  GetCursorPos(&FCurPos);
  FLastPos = FCurPos;
}

void TskFormLayerWindow::LayerMouseUp()
{
  if (FForm->HandleAllocated())
    SendMessageA(FForm->GetHandle(), LayerBorderUpdateEndMessage, 0, 0);
  if (CanSizeForm()) {
    Sizing = false;
    FSkipNextMove = false;
  }
}

void TskFormLayerWindow::LayerMouseMove()
{
  // The move that arrives while a resize is being processed only re-bases the position, so that
  // move is not applied again as a delta.
  if (FSkipNextMove) {
    FSkipNextMove = false;
    GetCursorPos(&FLastPos);
    return;
  }
  if (!FBorder->Record()->hittestenable)
    return;
  if (!CanSizeForm()) {
    if (GetCursor() != crDefault)
      SetCursor(crDefault);
    return;
  }
  GetCursorPos(&FCurPos);
  const int dx = FCurPos.x - FLastPos.x, dy = FCurPos.y - FLastPos.y;
  // When not sizing, the hovered zone is recorded and its cursor is shown. The table is indexed by
  // the zones 0 to 8.
  if (!Sizing) {
    if (FForm->HandleAllocated())
      SendMessageA(FForm->GetHandle(), LayerBorderUpdateEndMessage, 0, 0);
    FHitZone = GetHitZone();
    static constexpr TCursor cursors[] = {crDefault, crSizeWE, crSizeNS, crSizeWE, crSizeNS,
                                          crSizeNWSE, crSizeNESW, crSizeNESW, crSizeNWSE};
    SetCursor(cursors[FHitZone]);
  } else {
    if (FForm->HandleAllocated())
      SendMessageA(FForm->GetHandle(), LayerBorderUpdateBeginMessage, 0, 0);
    TskSkinnedForm* f = FBorder->SkinForm();
    const TRect now = FForm->GetBoundsRect();
    const TRect next = LayerSizedBounds(FHitZone, now, dx, dy, f->GetEffectiveMinWidth(), f->GetEffectiveMinHeight(),
                                        f->GetEffectiveMaxWidth(), f->GetEffectiveMaxHeight());
    // Each move applies only its own delta: the cursor going from x=100 to x=104 on zone 3 widens
    // the form by 4. A move that changes nothing, such as a drag past a size limit, still updates
    // FLastPos below, so that motion is dropped.
    if (next != now) {
      FForm->SetBoundsRect(next);
      FLastPos = FCurPos;
      // Skips any mouse move handled inside ProcessMessages while the form takes its new bounds.
      FSkipNextMove = true;
      Application->ProcessMessages();
      FSkipNextMove = false;
    }
  }
  FLastPos = FCurPos;
}

void TskFormLayerWindow::WndProc(TMessage& Message)
{
  const bool hitTest = FBorder->Record() && FBorder->Record()->hittestenable;
  switch (Message.Msg) {
  case WM_MOUSEACTIVATE:
    // Clicking a strip never activates it. A click in a zone brings up an inactive form, and this
    // message does not reach the base handler.
    Message.Result = MA_NOACTIVATE;
    if (hitTest && GetHitZone() != 0 && !FForm->GetActive())
      FForm->Show();
    return;
  case WM_LBUTTONDOWN:
    if (hitTest)
      LayerMouseDown();
    break;
  case WM_LBUTTONUP:
    if (hitTest)
      LayerMouseUp();
    break;
  case WM_MOUSEMOVE:
    // Moves are handled whenever there is a record, because LayerMouseMove updates its skip state
    // before it checks hittestenable.
    if (FBorder->Record())
      LayerMouseMove();
    break;
  default: break;
  }
  TskLayerWindow::WndProc(Message);
}

// ---- TskFormLayerBorder ----

TskFormLayerBorder::TskFormLayerBorder(TskSkinnedForm* AOwner) : TComponent(AOwner), FSkinForm(AOwner) {}

// Deletes the strip windows along with the strips.
TskFormLayerBorder::~TskFormLayerBorder() { HideBorder(); }

void TskFormLayerBorder::Notification(TComponent* AComponent, TOperation Operation)
{
  TComponent::Notification(AComponent, Operation);
  // FRecord points at the skin data's LayerFrame record, so both are dropped when the skin data
  // goes.
  if (Operation == opRemove && AComponent == FSkinData) {
    HideBorder();
    FSkinData = nullptr;
    FRecord = nullptr;
  }
}

void TskFormLayerBorder::LoadSkin(TskSkinData* ASkinData, TForm* AForm)
{
  SetComponentReference(this, FSkinData, ASkinData);
  FForm = AForm;
  // The record and extents are cleared first, so every early return below leaves the border
  // disabled.
  FRecord = nullptr;
  FExtents = TRect{};
  if (!ASkinData || ASkinData->Empty || !ASkinData->LayerFrame || ASkinData->LayerFrame->pictureindex == -1)
    return;
  TskDataSkinLayerFrame* r = ASkinData->LayerFrame;
  TBitmap* picture = PictureAt(ASkinData, r->pictureindex);
  TBitmap* mask = PictureAt(ASkinData, r->maskpictureindex);
  // The inactive look is optional (index -1). When it is named, both it and its mask must exist.
  TBitmap* inactive = r->inactivepictureindex == -1 ? nullptr : PictureAt(ASkinData, r->inactivepictureindex);
  TBitmap* inactiveMask = r->inactivepictureindex == -1 ? nullptr : PictureAt(ASkinData, r->inactivemaskpictureindex);
  // A record naming pictures the skin lacks is unusable.
  if (!picture || !mask || (r->inactivepictureindex != -1 && (!inactive || !inactiveMask)))
    return;
  FRecord = r;
  FActiveAlpha = r->alphablendvalue;
  FInactiveAlpha = r->inactivealphablendvalue;
  // The masked pictures are built once per load and reused by every BuildStrips.
  FActivePicture = PictureWithMask(picture, mask);
  FInactivePicture = inactive ? PictureWithMask(inactive, inactiveMask) : nullptr;
  if (!IsRectEmpty(&r->borderrect)) {
    const TRect& cr = r->clientrect;
    const TRect& br = r->borderrect;
    // The extents are the band between the border and client rectangles on each side. A client
    // left of 20 and a border left of 12 give 8, which widens the hit zones past the form.
    FExtents = TRect{cr.left - br.left, cr.top - br.top, br.right - cr.right, br.bottom - cr.bottom};
  }
}

TRect TskFormLayerBorder::OuterRect(int Left, int Top, int Width, int Height) const
{
  if (!FRecord)
    return TRect{Left, Top, Left + Width, Top + Height};
  const TRect& cr = FRecord->clientrect;
  // The picture's client rect is laid over the form. For a form at (100, 100) of size 400x300 and
  // clientrect (20, 30, 180, 130) in a 200x160 picture, the result is x=80, y=70,
  // w=400+200-160=440, h=300+160-100=360.
  const int x = Left - cr.left, y = Top - cr.top;
  const int w = Width + FActivePicture->GetWidth() - (cr.right - cr.left);
  const int h = Height + FActivePicture->GetHeight() - (cr.bottom - cr.top);
  return TRect{x, y, x + w, y + h};
}

void TskFormLayerBorder::GetExtents(int& L, int& T, int& R, int& B) const
{
  L = FExtents.left;
  T = FExtents.top;
  R = FExtents.right;
  B = FExtents.bottom;
}

void TskFormLayerBorder::BuildStrips(int W, int H)
{
  if (!FRecord)
    return;
  for (auto& s : FStrips)
    s.reset();
  // The inactive picture is used only for an inactive form, and only when the skin has one.
  TskBitmap* S = !Active && FInactivePicture ? FInactivePicture.get() : FActivePicture.get();
  const int SW = S->GetWidth(), SH = S->GetHeight();
  const TPoint LT = FRecord->lefttoppoint, RT = FRecord->righttoppoint;
  const TPoint LB = FRecord->leftbottompoint, RB = FRecord->rightbottompoint;
  const TRect& CR = FRecord->clientrect;
  auto make = [](int Wd, int Ht) {
    auto b = std::make_unique<TskBitmap>();
    if (Wd > 0 && Ht > 0) {
      b->SetSize(Wd, Ht);
      b->HasAlpha = true;
    }
    return b;
  };
  auto horizontal = [&](int Top, int Height, int LX, int RX) {
    auto b = make(W, Height);
    if (b->Empty())
      return b;
    // Both ends are copied 1:1. The middle of the picture is stretched, by nearest pixel, over
    // whatever width is left between them.
    CopyRect(S, TRect{0, Top, LX, Top + Height}, b.get(), TRect{0, 0, LX, Height});
    CopyRect(S, TRect{RX, Top, SW, Top + Height}, b.get(), TRect{W - (SW - RX), 0, W, Height});
    CopyRect(S, TRect{LX, Top, RX, Top + Height}, b.get(), TRect{LX, 0, W - (SW - RX), Height});
    b->DetectAlpha();
    return b;
  };
  // The top strip is as tall as the lower of its two corner points. The bottom strip runs from the
  // higher bottom corner point to the picture's end.
  const int TH = std::max(LT.y, RT.y);
  const int BH = SH - std::min(LB.y, RB.y);
  FStrips[lsTop] = horizontal(0, TH, LT.x, RT.x);
  FStrips[lsBottom] = horizontal(SH - BH, BH, LB.x, RB.x);
  // M is the height left for the side strips. When it is zero or less they stay empty and get no
  // window.
  const int M = H - TH - BH;
  auto side = [&](int L, int R) {
    auto b = make(M > 0 ? R - L : 0, M);
    // The side tile is the picture between the top and the bottom strip.
    const int top = TH, bottom = SH - BH, t = bottom - top;
    if (b->Empty() || t <= 0)
      return b;
    // The band is tiled and the last piece is cut: for M=250 and t=100, the pieces are 0-100,
    // 100-200 and 200-250.
    for (int k = 0; k <= M / t; ++k) {
      const int y0 = k * t, y1 = std::min((k + 1) * t, M);
      if (y1 > y0)
        CopyRect(S, TRect{L, top, R, top + (y1 - y0)}, b.get(), TRect{0, y0, R - L, y1});
    }
    b->DetectAlpha();
    return b;
  };
  FStrips[lsLeft] = side(0, CR.left);
  FStrips[lsRight] = side(CR.right, SW);
}

void TskFormLayerBorder::PushStrips()
{
  const int alpha = Active ? FActiveAlpha : FInactiveAlpha;
  // Each strip is pushed with the alpha for the current activity; strips without a window or image
  // are skipped.
  for (TskLayerSide s : {lsTop, lsBottom, lsLeft, lsRight})
    if (FWindows[s] && FStrips[s] && !FStrips[s]->Empty())
      UpdateLayeredWindowFromBitmap(FStrips[s].get(), alpha, FWindows[s]);
}

void TskFormLayerBorder::PlaceWindows(int X, int Y, int W, int H)
{
  auto height = [this](TskLayerSide S) { return FStrips[S] ? FStrips[S]->GetHeight() : 0; };
  auto width = [this](TskLayerSide S) { return FStrips[S] ? FStrips[S]->GetWidth() : 0; };
  // The positions in index order are: below the top strip at the left, the origin, against the
  // right edge below the top strip, and at the bottom.
  const TPoint at[4] = {{X, Y + height(lsTop)}, {X, Y}, {X + W - width(lsRight), Y + height(lsTop)},
                        {X, Y + H - height(lsBottom)}};
  for (int s = 0; s < 4; ++s) {
    TskFormLayerWindow* w = FWindows[static_cast<std::size_t>(s)];
    if (!w)
      continue;
    TskBitmap* strip = FStrips[static_cast<std::size_t>(s)].get();
    w->SetBounds(at[s].x, at[s].y, strip ? strip->GetWidth() : 0, strip ? strip->GetHeight() : 0);
    // The window is raised and shown without being activated; SWP_NOSIZE keeps the size just set.
    SetWindowPos(w->GetHandle(), HWND_TOP, at[s].x, at[s].y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

void TskFormLayerBorder::ShowAt(int X, int Y, int W, int H)
{
  if (!FRecord)
    return;
  BorderWidth = W;
  BorderHeight = H;
  Shown = true;
  BuildStrips(W, H);
  // Windows are recreated on every show, one for each non-empty strip. They get images before they
  // are placed and shown.
  for (auto*& w : FWindows) {
    delete w;
    w = nullptr;
  }
  auto nonEmpty = [this](TskLayerSide S) { return FStrips[S] && !FStrips[S]->Empty(); };
  for (TskLayerSide s : {lsLeft, lsRight, lsTop, lsBottom})
    if (nonEmpty(s)) {
      FWindows[s] = new TskFormLayerWindow(this, FForm, s);
      FWindows[s]->SetBounds(0, 0, FStrips[s]->GetWidth(), FStrips[s]->GetHeight());
      FWindows[s]->HandleNeeded();
    }
  PushStrips();
  PlaceWindows(X, Y, W, H);
}

void TskFormLayerBorder::HideBorder()
{
  Shown = false;
  for (auto& s : FStrips)
    s.reset();
  for (auto*& w : FWindows) {
    delete w;
    w = nullptr;
  }
}

void TskFormLayerBorder::UpdateAt(int X, int Y, int W, int H)
{
  if (!FRecord || !Shown)
    return;
  BorderWidth = W;
  BorderHeight = H;
  // The existing windows are reused: a strip that had no window at ShowAt gets none here.
  BuildStrips(W, H);
  PushStrips();
  PlaceWindows(X, Y, W, H);
}

void TskFormLayerBorder::ShowBorder()
{
  if (!FRecord || !FForm)
    return;
  const TRect r = OuterRect(FForm->GetLeft(), FForm->GetTop(), FForm->GetWidth(), FForm->GetHeight());
  ShowAt(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TskFormLayerBorder::UpdateBorder()
{
  if (!FRecord || !Shown || !FForm)
    return;
  UpdateForBounds(FForm->GetLeft(), FForm->GetTop(), FForm->GetWidth(), FForm->GetHeight());
}

void TskFormLayerBorder::UpdateForBounds(int Left, int Top, int Width, int Height)
{
  if (!FRecord || !Shown)
    return;
  const TRect r = OuterRect(Left, Top, Width, Height);
  UpdateAt(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TskFormLayerBorder::MoveBorder(int Left, int Top)
{
  if (!FRecord || !Shown || !FForm)
    return;
  const TRect r = OuterRect(Left, Top, FForm->GetWidth(), FForm->GetHeight());
  // Only the windows move here; the strips are not rebuilt, so the form's size is assumed
  // unchanged.
  PlaceWindows(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TskFormLayerBorder::ApplyAlpha()
{
  if (!FRecord || !Shown)
    return;
  PushStrips();
}

void TskFormLayerBorder::SetAlphaLevel(int Value, bool Apply)
{
  if (!FRecord)
    return;
  // The record's alphas are scaled by Value / 255. A record alpha of 200 with Value 128 gives 200
  // * 0.502 = 100.4, which rounds to 100.
  const double f = std::clamp(Value, 0, 255) / 255.0;
  FActiveAlpha = static_cast<int>(std::nearbyint(FRecord->alphablendvalue * f));
  FInactiveAlpha = static_cast<int>(std::nearbyint(f * FRecord->inactivealphablendvalue));
  if (Apply)
    ApplyAlpha();
}

void TskFormLayerBorder::SetActive(bool Value, bool Apply)
{
  Active = Value;
  // Active is stored even when nothing is applied. The strips keep the picture they were built
  // with until the next BuildStrips; only the alpha changes here.
  if (!FRecord || !Shown || !Apply || !FForm)
    return;
  ApplyAlpha();
  MoveBorder(FForm->GetLeft(), FForm->GetTop());
}

void TskFormLayerBorder::ShowAnimated()
{
  if (!FRecord || !FForm)
    return;
  const int target = FActiveAlpha;
  // The border first appears at alpha 0. An inactive form skips the fade and gets its alpha back.
  FActiveAlpha = 0;
  ShowBorder();
  Application->ProcessMessages();
  if (!Active) {
    FActiveAlpha = target;
    return;
  }
  const int step = std::max(1, target / 15);
  // Starting 6 ms back makes the first step come at once. For target 200 the step is 13, and the
  // loop polls GetTickCount without sleeping or processing messages.
  DWORD last = GetTickCount() - 6;
  while (FActiveAlpha < target) {
    if (GetTickCount() - last <= 5)
      continue;
    last = GetTickCount();
    FActiveAlpha = std::min(target, FActiveAlpha + step);
    ApplyAlpha();
  }
}

// ---- The form's side ----

void TskSkinnedForm::ReloadLayerBorder()
{
  // The old windows go before the record is replaced; SyncLayerBorder then shows the new border if
  // it is wanted.
  FLayerBorder->HideBorder();
  FLayerBorder->LoadSkin(GetSkinData(), FOwnerForm);
  SyncLayerBorder();
}

void TskSkinnedForm::ShowLayerBorderAroundForm()
{
  // A maximised, minimised or rolled-up form gets no layered border.
  if (FSkinWindowState != wsNormal || FRollUpState)
    return;
  if (FLayerBorder->Shown)
    FLayerBorder->UpdateBorder();
  else
    FLayerBorder->ShowBorder();
}

void TskSkinnedForm::SyncLayerBorder()
{
  // Any failed condition hides the border, including a form handle that is not yet allocated or a
  // window that is not visible.
  const bool wanted = FLayerBorder->HasRecord() && CanShowLayeredBorder() && FOwnerForm->HandleAllocated() &&
                      IsWindowVisible(FOwnerForm->GetHandle()) && FSkinWindowState == wsNormal && !FRollUpState;
  if (!wanted)
    FLayerBorder->HideBorder();
  else
    ShowLayerBorderAroundForm();
}
