/*
 * Creates logical font objects from LOGFONTs and turns a LOGFONT into the face that draws it.
 * FontFaceKeyFor resolves the face name, weight and italic flag to a font file, then works out the
 * size, synthesised styles and escapement. FontFaceFor first checks a small ring of recently
 * requested LOGFONTs and only then calls TFontFace::Get. DcLogFont and DcFontFace start from a
 * device context's selected font and fall back to the default GUI font. The ring and the face
 * cache are shared, so lookups hold FontEngineLock.
 */
#include "platform/gdi/Font.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FontResolver.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GlyphMarlett.h"

namespace {

// Heights beyond this are taken as this (and the face clamps further); keeps arithmetic on
// caller-supplied sizes from overflowing.
constexpr LONG MaxLogicalSize = 100000;

// Zeroes the whole array, then copies at most LF_FACESIZE - 1 bytes, so the name always ends in a
// zero; a null Name leaves it empty.
void SetFaceName(LOGFONTA& Font, const char* Name)
{
  std::memset(Font.lfFaceName, 0, sizeof(Font.lfFaceName));
  if (Name == nullptr) return;
  std::size_t n = strnlen(Name, LF_FACESIZE - 1);
  std::memcpy(Font.lfFaceName, Name, n);
}

} // namespace

String LogFontFaceName(const LOGFONTA& Font)
{
  // strnlen stops at LF_FACESIZE, so a full array with no terminator yields all its characters and
  // is never read past.
  return String(Font.lfFaceName, strnlen(Font.lfFaceName, LF_FACESIZE));
}

LOGFONTA DefaultGuiLogFont()
{
  LOGFONTA font;
  font.lfHeight = -11;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  SetFaceName(font, "MS Sans Serif");
  return font;
}

HFONT GetDefaultGuiFont()
{
  // The stock table's entry is used when it is a registered font; otherwise a single Stock font is
  // made on the first call and returned on every later one.
  if (HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT); GdiLookup<TGdiFont>(stock, OBJ_FONT) != nullptr)
    return static_cast<HFONT>(stock);
  static HFONT font = [] {
    auto object = std::make_unique<TGdiFont>(DefaultGuiLogFont());
    object->Stock = true;
    return static_cast<HFONT>(GdiRegisterObject(std::move(object)));
  }();
  return font;
}

HFONT CreateFontIndirectA(const LOGFONTA* Font)
{
  if (Font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LOGFONTA copy = *Font;
  // A face name that fills the whole array loses its last character, as it must end in a zero.
  copy.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(GdiRegisterObject(std::make_unique<TGdiFont>(copy)));
}

HFONT CreateFontA(int Height, int Width, int Escapement, int Orientation, int Weight, DWORD Italic, DWORD Underline,
                  DWORD StrikeOut, DWORD CharSet, DWORD OutPrecision, DWORD ClipPrecision, DWORD Quality,
                  DWORD PitchAndFamily, LPCSTR FaceName)
{
  LOGFONTA font;
  font.lfHeight = Height;
  font.lfWidth = Width;
  font.lfEscapement = Escapement;
  font.lfOrientation = Orientation;
  font.lfWeight = Weight;
  // Any non-zero flag becomes 1; the other DWORDs keep only their low byte.
  font.lfItalic = Italic != 0 ? 1 : 0;
  font.lfUnderline = Underline != 0 ? 1 : 0;
  font.lfStrikeOut = StrikeOut != 0 ? 1 : 0;
  font.lfCharSet = static_cast<BYTE>(CharSet);
  font.lfOutPrecision = static_cast<BYTE>(OutPrecision);
  font.lfClipPrecision = static_cast<BYTE>(ClipPrecision);
  font.lfQuality = static_cast<BYTE>(Quality);
  font.lfPitchAndFamily = static_cast<BYTE>(PitchAndFamily);
  SetFaceName(font, FaceName);
  return CreateFontIndirectA(&font);
}

TFontFaceKey FontFaceKeyFor(const LOGFONTA& Font, bool Upright)
{
  // Weights of FW_SEMIBOLD and above count as bold; only styles the resolved file lacks are
  // synthesised.
  const bool bold = Font.lfWeight >= FW_SEMIBOLD;
  const bool italic = Font.lfItalic != 0;
  const String faceName = LogFontFaceName(Font);
  TResolvedFont resolved = FontResolver::Resolve(faceName, bold, italic);
  TFontFaceKey key;
  key.FileName = resolved.FileName;
  key.FaceIndex = resolved.FaceIndex;
  key.Height = std::clamp<LONG>(Font.lfHeight, -MaxLogicalSize, MaxLogicalSize);
  key.Width = std::clamp<LONG>(Font.lfWidth, -MaxLogicalSize, MaxLogicalSize);
  // The width loses its sign, but the height keeps it: Open treats a negative height as the em
  // size.
  if (key.Width < 0) key.Width = -key.Width;
  key.SynthBold = bold && !resolved.Bold;
  key.SynthItalic = italic && !resolved.Italic;
  key.Mono = Font.lfQuality == NONANTIALIASED_QUALITY;
  key.Symbol = Font.lfCharSet == SYMBOL_CHARSET;
  // Normalised to 0..3599 tenths of a degree: -900 gives (-900 + 3600) % 3600 = 2700.
  key.Escapement = Upright ? 0 : ((Font.lfEscapement % 3600) + 3600) % 3600;
  // A Marlett name with no installed family is drawn by GlyphMarlett, so the key carries no file
  // and no other styles.
  if (GlyphMarlett::IsMarlett(faceName) && !FontResolver::IsInstalledFamily(faceName)) {
    key.FileName.clear();
    key.FaceIndex = 0;
    key.SynthBold = key.SynthItalic = key.Symbol = false;
    key.Escapement = 0;
    key.Marlett = true;
  }
  return key;
}

std::shared_ptr<TFontFace> FontFaceFor(const LOGFONTA& Font, bool Upright)
{
  // The key depends on nothing but the LOGFONT (resolutions never change), so a face still
  // alive for the same bytes is the one the cache of faces holds for the key. The entries do
  // not keep faces alive: the face cache still lets go of those nobody uses.
  struct TRecent {
    LOGFONTA Font;
    bool Upright = false;
    std::weak_ptr<TFontFace> Face;
  };
  constexpr std::size_t RecentCount = 8;
  // Eight slots are reused in turn; next is the slot the next miss overwrites, so the oldest
  // remembered font is dropped first.
  static TRecent recent[RecentCount];
  static std::size_t next = 0;
  std::lock_guard<std::recursive_mutex> guard(FontEngineLock());
  for (TRecent& r : recent) {
    // Compares the whole LOGFONT byte for byte, so fonts that differ only after the face name's
    // terminator miss here and are found through the face cache; an expired face is skipped.
    if (r.Upright != Upright || std::memcmp(&r.Font, &Font, sizeof Font) != 0) continue;
    if (auto face = r.Face.lock()) return face;
  }
  std::shared_ptr<TFontFace> face = TFontFace::Get(FontFaceKeyFor(Font, Upright));
  TRecent& slot = recent[next];
  next = (next + 1) % RecentCount;
  std::memcpy(&slot.Font, &Font, sizeof Font);
  slot.Upright = Upright;
  slot.Face = face;
  return face;
}

LOGFONTA DcLogFont(TDeviceContext& DC)
{
  TGdiFont* font = DC.FontObject();
  // A DC without a font uses the default GUI font, and the LOGFONT is built directly if even that
  // lookup fails.
  if (font == nullptr) font = GdiLookup<TGdiFont>(GetDefaultGuiFont(), OBJ_FONT);
  return font != nullptr ? font->LogFont : DefaultGuiLogFont();
}

std::shared_ptr<TFontFace> DcFontFace(TDeviceContext& DC, bool Upright)
{
  return FontFaceFor(DcLogFont(DC), Upright);
}
