#include "platform/vcl/GraphicsObjects.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Bitmap.h"

COLORREF ColorToRGB(TColor Color) {
  if (Color & 0x80000000u) return GetSysColor(static_cast<int>(Color & 0xFF));
  return Color;
}

namespace {
std::mutex PendingLock;
std::vector<HGDIOBJ>& PendingDeletes() {
  static std::vector<HGDIOBJ> List;
  return List;
}

// The GDI objects of the drawing tools, shared by the tools of the same settings (a Key, compared
// byte for byte): every control and canvas has a font, a pen and a brush of its own, and nearly
// all of them hold one of a few. An object goes (as DeleteGdiObjectSafely does it) when the last
// tool holding it lets go; one someone deleted behind its holders' backs is not handed out again.
template <class TKey>
class TSharedGdiObjects {
  static_assert(std::has_unique_object_representations_v<TKey>, "keys are compared as bytes");

public:
  static TSharedGdiObjects& Instance() {
    static auto* Objects = new TSharedGdiObjects;  // never destroyed: tools may outlive statics
    return *Objects;
  }

  // The object of Key, made by Make when none is held; null when Make fails.
  template <class TMake>
  HGDIOBJ Acquire(const TKey& Key, DWORD Type, TMake Make) {
    std::lock_guard<std::mutex> Guard(FLock);
    auto It = FByKey.find(Key);
    if (It != FByKey.end()) {
      if (GetObjectType(It->second.Object) == Type) {
        ++It->second.Holders;
        return It->second.Object;
      }
      FByObject.erase(It->second.Object);
      FByKey.erase(It);
    }
    HGDIOBJ Object = Make();
    if (!Object) return nullptr;
    It = FByKey.emplace(Key, TEntry{Object, 1}).first;
    FByObject.emplace(Object, It);
    return Object;
  }

  // One holder lets go; the last one deletes the object. An object not made by Acquire is
  // deleted at once.
  void Release(HGDIOBJ Object) {
    {
      std::lock_guard<std::mutex> Guard(FLock);
      auto It = FByObject.find(Object);
      if (It != FByObject.end()) {
        if (--It->second->second.Holders > 0) return;
        FByKey.erase(It->second);
        FByObject.erase(It);
      }
    }
    DeleteGdiObjectSafely(Object);
  }

private:
  struct TLess {
    bool operator()(const TKey& A, const TKey& B) const { return std::memcmp(&A, &B, sizeof A) < 0; }
  };
  struct TEntry {
    HGDIOBJ Object = nullptr;
    int Holders = 0;
  };
  using TMap = std::map<TKey, TEntry, TLess>;
  std::mutex FLock;
  TMap FByKey;
  std::unordered_map<HGDIOBJ, typename TMap::iterator> FByObject;
};

struct TPenKey {
  int Style;
  int Width;
  COLORREF Color;
};

// A solid (Style -1) or hatched brush.
struct TBrushKey {
  int Style;
  COLORREF Color;
};

using TSharedFonts = TSharedGdiObjects<LOGFONTA>;
using TSharedPens = TSharedGdiObjects<TPenKey>;
using TSharedBrushes = TSharedGdiObjects<TBrushKey>;
}  // namespace

void DeleteGdiObjectSafely(HGDIOBJ Object) {
  std::lock_guard<std::mutex> Lock(PendingLock);
  auto& Pending = PendingDeletes();
  // Objects kept earlier go once no DC holds them; stale handles are simply refused by GDI.
  Pending.erase(std::remove_if(Pending.begin(), Pending.end(),
                               [](HGDIOBJ H) { return DeleteObject(H) || GetObjectType(H) == 0; }),
                Pending.end());
  if (Object && !DeleteObject(Object) && GetObjectType(Object) != 0) Pending.push_back(Object);
}

void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
  FreeHandle();
}

// ---------------------------------------------------------------------------------------------

TFont::TFont() = default;

TFont::~TFont() { FreeHandle(); }

void TFont::FreeHandle() {
  if (FHandle) TSharedFonts::Instance().Release(FHandle);
  FHandle = nullptr;
}

void TFont::Changed() {
  // The users may ask for the handle while they hear of the change (a control hands its window
  // the font): they get one made with the new settings, which stays, and the old one goes
  // after them, once no canvas holds it.
  HFONT Old = std::exchange(FHandle, nullptr);
  if (OnChange) OnChange(this);
  if (Old) TSharedFonts::Instance().Release(Old);
}

LOGFONTA TFont::GetLogFont() const {
  LOGFONTA LF;
  LF.lfHeight = FHeight;
  LF.lfEscapement = FOrientation;
  LF.lfOrientation = FOrientation;
  LF.lfWeight = (FStyle & fsBold) ? FW_BOLD : FW_NORMAL;
  LF.lfItalic = (FStyle & fsItalic) ? 1 : 0;
  LF.lfUnderline = (FStyle & fsUnderline) ? 1 : 0;
  LF.lfStrikeOut = (FStyle & fsStrikeOut) ? 1 : 0;
  LF.lfCharSet = FCharset;
  LF.lfOutPrecision = OUT_DEFAULT_PRECIS;
  LF.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  LF.lfQuality = DEFAULT_QUALITY;
  LF.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
  size_t N = std::min(FName.size(), static_cast<size_t>(LF_FACESIZE - 1));
  std::memcpy(LF.lfFaceName, FName.data(), N);
  LF.lfFaceName[N] = 0;
  return LF;
}

HFONT TFont::GetHandle() {
  if (!FHandle) {
    const LOGFONTA LF = GetLogFont();
    FHandle = static_cast<HFONT>(
        TSharedFonts::Instance().Acquire(LF, OBJ_FONT, [&] { return CreateFontIndirectA(&LF); }));
  }
  return FHandle;
}

void TFont::SetHandle(HFONT Value) {
  LOGFONTA LF;
  if (!Value || GetObjectA(Value, sizeof(LF), &LF) != static_cast<int>(sizeof(LF))) return;
  FName.assign(LF.lfFaceName, strnlen(LF.lfFaceName, LF_FACESIZE));
  FHeight = LF.lfHeight;
  FStyle = 0;
  if (LF.lfWeight >= FW_BOLD) FStyle |= fsBold;
  if (LF.lfItalic) FStyle |= fsItalic;
  if (LF.lfUnderline) FStyle |= fsUnderline;
  if (LF.lfStrikeOut) FStyle |= fsStrikeOut;
  FCharset = LF.lfCharSet;
  int Pitch = LF.lfPitchAndFamily & 3;
  FPitch = Pitch == FIXED_PITCH ? fpFixed : Pitch == VARIABLE_PITCH ? fpVariable : fpDefault;
  FOrientation = LF.lfEscapement;
  Changed();
}

void TFont::SetName(const String& Value) {
  if (Value.empty() || FName == Value) return;
  FName = Value;
  Changed();
}

int TFont::GetSize() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, FPixelsPerInch, 72)); }

void TFont::SetHeight(int Value) {
  if (FHeight == Value) return;
  FHeight = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

void TFont::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  // The colour is not part of the GDI font: only tell the users.
  if (OnChange) OnChange(this);
}

void TFont::SetCharset(TFontCharset Value) {
  if (FCharset == Value) return;
  FCharset = Value;
  Changed();
}

void TFont::SetPitch(TFontPitch Value) {
  if (FPitch == Value) return;
  FPitch = Value;
  Changed();
}

void TFont::SetOrientation(int Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  Changed();
}

void TFont::Assign(TPersistent* Source) {
  if (auto* F = dynamic_cast<TFont*>(Source)) {
    if (F == this) return;
    // Heights are pixels at the source's resolution: keep the point size.
    const int Height = F->FPixelsPerInch == FPixelsPerInch ? F->FHeight
                                                           : -MulDiv(F->GetSize(), FPixelsPerInch, 72);
    // Controls take their parent's font many times over while they are made, mostly unchanged:
    // a GDI font of the same settings is kept rather than made again.
    const bool SameGdiFont = FName == F->FName && FHeight == Height && FStyle == F->FStyle &&
                             FCharset == F->FCharset && FPitch == F->FPitch && FOrientation == F->FOrientation;
    FName = F->FName;
    FHeight = Height;
    FStyle = F->FStyle;
    FColor = F->FColor;
    FCharset = F->FCharset;
    FPitch = F->FPitch;
    FOrientation = F->FOrientation;
    // The users are told of every assignment, as of a changed one.
    if (!SameGdiFont)
      Changed();
    else if (OnChange)
      OnChange(this);
    return;
  }
  TGraphicsObject::Assign(Source);
}

// ---------------------------------------------------------------------------------------------

int PenModeToRop2(TPenMode Mode) {
  static constexpr int Rop2[] = {R2_BLACK,      R2_WHITE,       R2_NOP,        R2_NOT,
                                 R2_COPYPEN,    R2_NOTCOPYPEN,  R2_MERGEPENNOT, R2_MASKPENNOT,
                                 R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,   R2_NOTMERGEPEN,
                                 R2_MASKPEN,    R2_NOTMASKPEN,  R2_XORPEN,     R2_NOTXORPEN};
  return Rop2[static_cast<int>(Mode)];
}

TPen::~TPen() { FreeHandle(); }

void TPen::FreeHandle() {
  if (FHandle) TSharedPens::Instance().Release(FHandle);
  FHandle = nullptr;
}

HPEN TPen::GetHandle() {
  if (!FHandle) {
    const TPenKey Key{static_cast<int>(FStyle), FWidth, ColorToRGB(FColor)};
    FHandle = static_cast<HPEN>(
        TSharedPens::Instance().Acquire(Key, OBJ_PEN, [&] { return CreatePen(Key.Style, Key.Width, Key.Color); }));
  }
  return FHandle;
}

void TPen::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

void TPen::SetWidth(int Value) {
  if (Value < 0 || FWidth == Value) return;
  FWidth = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

void TPen::SetMode(TPenMode Value) {
  if (FMode == Value) return;
  FMode = Value;
  Changed();
}

void TPen::Assign(TPersistent* Source) {
  if (auto* P = dynamic_cast<TPen*>(Source)) {
    if (P == this) return;
    FColor = P->FColor;
    FWidth = P->FWidth;
    FStyle = P->FStyle;
    FMode = P->FMode;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

// ---------------------------------------------------------------------------------------------

TBrush::~TBrush() { FreeHandle(); }

void TBrush::FreeHandle() {
  if (FHandle && FOwnsHandle) TSharedBrushes::Instance().Release(FHandle);
  FHandle = nullptr;
  FOwnsHandle = false;
}

HBRUSH TBrush::GetHandle() {
  if (FHandle) return FHandle;
  if (FBitmap && !FBitmap->Empty()) {
    FHandle = CreatePatternBrush(FBitmap->GetHandle());
    FOwnsHandle = true;
  } else if (FStyle == bsClear) {
    FHandle = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    FOwnsHandle = false;
  } else if (FStyle == bsSolid) {
    const TBrushKey Key{-1, ColorToRGB(FColor)};
    FHandle = static_cast<HBRUSH>(
        TSharedBrushes::Instance().Acquire(Key, OBJ_BRUSH, [&] { return CreateSolidBrush(Key.Color); }));
    FOwnsHandle = true;
  } else {
    const TBrushKey Key{static_cast<int>(FStyle) - static_cast<int>(bsHorizontal) + HS_HORIZONTAL, ColorToRGB(FColor)};
    FHandle = static_cast<HBRUSH>(
        TSharedBrushes::Instance().Acquire(Key, OBJ_BRUSH, [&] { return CreateHatchBrush(Key.Style, Key.Color); }));
    FOwnsHandle = true;
  }
  return FHandle;
}

void TBrush::SetColor(TColor Value) {
  if (FColor == Value && FStyle != bsClear) return;
  FColor = Value;
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

void TBrush::SetBitmap(TBitmap* Value) {
  if (FBitmap == Value) return;
  FBitmap = Value;
  Changed();
}

void TBrush::Assign(TPersistent* Source) {
  if (auto* B = dynamic_cast<TBrush*>(Source)) {
    if (B == this) return;
    FColor = B->FColor;
    FStyle = B->FStyle;
    FBitmap = B->FBitmap;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}
