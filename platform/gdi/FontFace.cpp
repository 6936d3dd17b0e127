/*
 * Turns a resolved font key into FreeType metrics and glyph bitmaps. TFontFace::Get caches faces
 * by key. Open shares one FT_Face per file, face index and character-map choice through TFontFile,
 * gives each face its own FT_Size, and derives the text metrics, estimating them when no file is
 * usable. FirstAdvance measures a character and keeps its hinted outline; FirstGlyph renders it
 * once, reusing that outline. Rotated faces take their advances from an upright twin, and missing
 * characters are borrowed from a fallback face, all under the recursive FontEngineLock.
 */
#include "platform/gdi/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include "platform/gdi/FontResolver.h"
#include "platform/gdi/GlyphMarlett.h"

namespace {

// Sizes beyond this many pixels per em are drawn at this size: a glyph bitmap stays bounded
// whatever height a caller asks for.
constexpr int MaxEmPixels = 2048;
// The em size of a font created with height 0.
constexpr int DefaultEmPixels = 12;
// Faces kept when nobody holds them any more.
constexpr std::size_t FaceCacheLimit = 64;

FT_Library Library()
{
  // Initialised once; stays null if FreeType fails to start, which TFontFile::Open checks.
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

int RoundToInt(double V) { return static_cast<int>(std::lround(V)); }

// Synthesised bold and italic and the escapement, applied to a glyph's outline.
void TransformOutline(FT_Outline& Outline, int Bold, bool Italic, bool Rotated, LONG Escapement)
{
  // The steps run in order embolden, shear, rotate, so bold and italic are applied in the glyph's
  // own frame and then turned with it; Bold is in pixels, and outlines use 26.6 units, hence Bold
  // * 64.
  if (Bold > 0) FT_Outline_EmboldenXY(&Outline, Bold * 64, 0);
  if (Italic) {
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
    FT_Outline_Transform(&Outline, &shear);
  }
  if (Rotated) {
    // Escapement is in tenths of a degree: 900 gives pi/2, so c = 0 and s = 0x10000, mapping (x,
    // y) to (-y, x), a quarter turn counter-clockwise with FreeType's upward y.
    const double angle = Escapement / 10.0 * std::numbers::pi / 180.0;
    const auto c = static_cast<FT_Fixed>(std::lround(std::cos(angle) * 0x10000));
    const auto s = static_cast<FT_Fixed>(std::lround(std::sin(angle) * 0x10000));
    FT_Matrix rotate{c, -s, s, c};
    FT_Outline_Transform(&Outline, &rotate);
  }
}

// C0 controls, DEL and C1 controls draw nothing and advance zero.
bool IsControl(char32_t C) { return C < 0x20 || C == 0x7F || (C >= 0x80 && C < 0xA0); }

// Copies FreeType's bitmap into 8-bit coverage.
void TakeBitmap(const FT_Bitmap& Bitmap, TGlyph& G)
{
  G.Width = static_cast<int>(Bitmap.width);
  G.Height = static_cast<int>(Bitmap.rows);
  // Zero-filled first, so an empty bitmap, a null buffer or an unhandled pixel mode still yields
  // valid W x H coverage.
  G.Coverage.assign(static_cast<std::size_t>(G.Width) * static_cast<std::size_t>(G.Height), 0);
  if (G.Width == 0 || G.Height == 0 || Bitmap.buffer == nullptr) return;
  const int pitch = Bitmap.pitch;
  const unsigned char* rows = Bitmap.buffer;
  // With a negative pitch, rows are stored bottom-up: start at the last row in memory, which is
  // the top row, and step back by the pitch.
  if (pitch < 0) rows -= static_cast<std::ptrdiff_t>(pitch) * (G.Height - 1);
  for (int y = 0; y < G.Height; ++y) {
    const unsigned char* src = rows + static_cast<std::ptrdiff_t>(pitch) * y;
    std::uint8_t* dst = G.Coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(G.Width);
    if (Bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      // One bit per pixel, most significant first: x = 10 reads byte 1 with mask 0x80 >> 2.
      for (int x = 0; x < G.Width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    } else if (Bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      // Levels 0..num_grays-1 are scaled to 0..255; with 16 grays, level 15 becomes 255, and with
      // 256 grays the byte is copied unchanged.
      const int grays = Bitmap.num_grays > 1 ? Bitmap.num_grays - 1 : 255;
      for (int x = 0; x < G.Width; ++x) dst[x] = grays == 255 ? src[x] : static_cast<std::uint8_t>(src[x] * 255 / grays);
    }
  }
}

} // namespace

// A font file opened once for every face of it with the same character map.
struct TFontFile {
  FT_Face Face = nullptr;
  bool SymbolMap = false; // a symbol font's symbol character map was selected
  TFontFile() = default;
  TFontFile(const TFontFile&) = delete;
  TFontFile& operator=(const TFontFile&) = delete;
  ~TFontFile()
  {
    if (Face != nullptr) FT_Done_Face(Face);
  }

  // The opened file (kept while a face uses it), or null when it is no scalable font.
  static std::shared_ptr<TFontFile> Open(const String& FileName, int FaceIndex, bool Symbol)
  {
    // Held weakly, so faces of different sizes share one FT_Face while any of them holds it, and
    // the file closes when the last one goes.
    static std::map<std::tuple<String, int, bool>, std::weak_ptr<TFontFile>> open;
    auto& known = open[std::make_tuple(FileName, FaceIndex, Symbol)];
    if (auto file = known.lock()) return file;
    FT_Face face = nullptr;
    if (Library() == nullptr || FT_New_Face(Library(), FileName.c_str(), FaceIndex, &face) != 0) return nullptr;
    auto file = std::make_shared<TFontFile>();
    file->Face = face;
    // The file already owns the face, so returning null frees it, and the empty weak entry lets a
    // later call try again.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;
    // A requested symbol map is used when the font has one; otherwise Unicode is selected, and
    // SymbolMap tells GlyphIndex which map was chosen.
    if (Symbol && FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0)
      file->SymbolMap = true;
    else
      FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    known = file;
    return file;
  }
};

std::recursive_mutex& FontEngineLock()
{
  // Recursive because locked calls nest: Get reaches Get again through Open and FallbackFor, and
  // FontFaceFor calls Get while holding the lock.
  static std::recursive_mutex lock;
  return lock;
}

std::shared_ptr<TFontFace> TFontFace::Get(const TFontFaceKey& Key)
{
  std::lock_guard<std::recursive_mutex> guard(FontEngineLock());
  static std::map<TFontFaceKey, std::shared_ptr<TFontFace>> cache;
  auto it = cache.find(Key);
  if (it != cache.end()) return it->second;
  // At the limit, faces held only by the cache (use count 1) are dropped; faces in use stay, so
  // the cache can still grow past the limit.
  if (cache.size() >= FaceCacheLimit) {
    for (auto i = cache.begin(); i != cache.end();) {
      if (i->second.use_count() == 1)
        i = cache.erase(i);
      else
        ++i;
    }
  }
  // Opened before it enters the cache; Open may already have added the upright key through its own
  // Get.
  std::shared_ptr<TFontFace> face(new TFontFace(Key));
  face->Open();
  cache.emplace(Key, face);
  return face;
}

TFontFace::TFontFace(const TFontFaceKey& Key) : FKey(Key) {}

TFontFace::~TFontFace()
{
  // Only the size is freed here; the FT_Face belongs to the TFontFile in FFile, a member destroyed
  // after this body.
  if (FSize != nullptr) FT_Done_Size(static_cast<FT_Size>(FSize));
}

void TFontFace::Open()
{
  // A rotated face keeps its upright twin, whose advances are used for the rotated text.
  if (FKey.Escapement % 3600 != 0) {
    TFontFaceKey upright = FKey;
    upright.Escapement = 0;
    FUpright = Get(upright);
  }

  // A negative height is the em in pixels and zero means 12; a positive height is a cell height,
  // left as 0 here and resolved in each branch below.
  int em = FKey.Height < 0 ? -FKey.Height : (FKey.Height == 0 ? DefaultEmPixels : 0);
  FT_Face face = nullptr;
  FT_Size size = nullptr;
  if (!FKey.FileName.empty() && !FKey.Marlett) FFile = TFontFile::Open(FKey.FileName, FKey.FaceIndex, FKey.Symbol);
  // Each face gets its own FT_Size on the shared FT_Face; if that fails, the file is released and
  // estimated metrics are used.
  if (FFile && FT_New_Size(FFile->Face, &size) == 0) {
    face = FFile->Face;
    FT_Activate_Size(size);
  } else {
    FFile.reset();
  }

  if (FKey.Marlett) {
    if (em == 0) em = FKey.Height;
    em = std::clamp(em, 1, MaxEmPixels);
    FMetrics.EmPixels = em;
    FMetrics.Ascent = em;
    FMetrics.Height = em;
    FMetrics.AveCharWidth = em;
    FMetrics.MaxCharWidth = em;
    FMetrics.UnderlineOffset = 1;
    FMetrics.StrikeoutOffset = em / 2;
    return;
  }
  if (face == nullptr) {
    // No usable file: plausible metrics so that layouts still work.
    if (em == 0) em = std::max(1, FKey.Height * 8 / 9);
    em = std::clamp(em, 1, MaxEmPixels);
    FMetrics.EmPixels = em;
    FMetrics.Ascent = RoundToInt(em * 0.905);
    FMetrics.Descent = RoundToInt(em * 0.212);
    FMetrics.Height = FMetrics.Ascent + FMetrics.Descent;
    FMetrics.InternalLeading = FMetrics.Height - em;
    FMetrics.AveCharWidth = std::max(1, em / 2);
    FMetrics.MaxCharWidth = em;
    FMetrics.UnderlineOffset = std::max(1, em / 10);
    FMetrics.StrikeoutOffset = em / 4;
    return;
  }
  FFace = face;
  FSize = size;
  FSymbolMap = FFile->SymbolMap;

  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  if (os2 != nullptr && os2->version == 0xFFFF) os2 = nullptr;
  const double units = face->units_per_EM;
  double winAscent = os2 != nullptr ? os2->usWinAscent : face->ascender;
  double winDescent = os2 != nullptr ? os2->usWinDescent : -face->descender;
  // Falls back to the face's ascender and descender, then to 0.9 and 0.2 of the em, so the cell
  // divisor below is positive.
  if (winAscent + winDescent <= 0) {
    winAscent = face->ascender;
    winDescent = -face->descender;
  }
  if (winAscent + winDescent <= 0) {
    winAscent = units * 0.9;
    winDescent = units * 0.2;
  }
  const double cellUnits = winAscent + winDescent;

  bool cellHeight = FKey.Height > 0;
  // A positive height fits the whole cell: units 2048, ascent 1854 and descent 434 give a cell of
  // 2288, so height 16 gives em 14, ascent round(12.67) = 13 and descent 16 - 13 = 3.
  if (cellHeight) em = RoundToInt(FKey.Height * units / cellUnits);
  // Once the em is clamped, the requested cell can't be met, so the descent comes from the table.
  if (em > MaxEmPixels) cellHeight = false;
  em = std::clamp(em, 1, MaxEmPixels);
  const double scale = em / units;

  double avgUnits = os2 != nullptr && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : units / 2;
  double xem = em;
  // A positive width is the wanted average character width: with xAvgCharWidth 1000 of 2048 units,
  // width 7 gives a horizontal em of 14.336.
  if (FKey.Width > 0) xem = std::clamp(FKey.Width * units / avgUnits, 1.0, static_cast<double>(MaxEmPixels));
  const double xscale = xem / units;

  // At 72 dpi one point is one pixel, so both sizes are pixels in 26.6 units; only the width can
  // be fractional.
  FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(xem * 64)), static_cast<FT_F26Dot6>(em) * 64, 72, 72);

  // Synthesised bold adds em / 24 pixels, at least 1 (em 48 gives 2), to the widths and to every
  // advance.
  const int bold = FKey.SynthBold ? std::max(1, em / 24) : 0;
  FMetrics.EmPixels = em;
  FMetrics.Ascent = RoundToInt(winAscent * scale);
  FMetrics.Descent = cellHeight ? std::max(0, FKey.Height - FMetrics.Ascent) : RoundToInt(winDescent * scale);
  FMetrics.Height = FMetrics.Ascent + FMetrics.Descent;
  FMetrics.InternalLeading = std::max(0, FMetrics.Height - em);
  if (hhea != nullptr) {
    // The hhea line gap minus the part of the win cell that extends beyond the hhea ascender and
    // descender, never below zero.
    double gap = hhea->Line_Gap - (cellUnits - (hhea->Ascender - hhea->Descender));
    FMetrics.ExternalLeading = std::max(0, RoundToInt(gap * scale));
    FMetrics.MaxCharWidth = RoundToInt(hhea->advance_Width_Max * xscale) + bold;
  } else {
    FMetrics.MaxCharWidth = RoundToInt(face->max_advance_width * xscale) + bold;
  }
  FMetrics.AveCharWidth = RoundToInt(avgUnits * xscale) + bold;
  FMetrics.FixedPitch = FT_IS_FIXED_WIDTH(face);

  const int underline = std::max(1, RoundToInt(face->underline_thickness * scale));
  const double underlineCentre = -face->underline_position * scale;
  FMetrics.UnderlineThickness = underline;
  // underline_position is negative below the baseline, so the negated centre lies below it; the
  // offset is to the line's upper edge, at least 1.
  FMetrics.UnderlineOffset = std::max(1, RoundToInt(underlineCentre - underline / 2.0));
  if (os2 != nullptr && os2->yStrikeoutSize > 0) {
    FMetrics.StrikeoutThickness = std::max(1, RoundToInt(os2->yStrikeoutSize * scale));
    FMetrics.StrikeoutOffset = RoundToInt(os2->yStrikeoutPosition * scale);
  } else {
    FMetrics.StrikeoutThickness = underline;
    FMetrics.StrikeoutOffset = RoundToInt(winAscent * scale / 3);
  }
}

unsigned TFontFace::GlyphIndex(char32_t C)
{
  auto face = static_cast<FT_Face>(FFace);
  // The symbol map holds single-byte codes at 0xF000 plus the code; if nothing is found there, the
  // plain code is looked up.
  if (FSymbolMap) {
    if (C < 0x100) {
      unsigned index = FT_Get_Char_Index(face, 0xF000 + C);
      if (index != 0) return index;
    }
  }
  return FT_Get_Char_Index(face, C);
}

TFontFace* TFontFace::FallbackFor(char32_t C, unsigned Index)
{
  // Only characters this face lacks (index 0) get a fallback, and symbol fonts never do.
  if (Index != 0 || FKey.Symbol) return nullptr;
  // Another installed font may have the character.
  TResolvedFont other = FontResolver::ResolveForChar(C);
  if (other.FileName.empty() || (other.FileName == FKey.FileName && other.FaceIndex == FKey.FaceIndex)) return nullptr;
  // Kept per file name in FFallbacks, which keeps the face alive; the key copies this face's size,
  // styles and escapement, so the borrowed glyph matches.
  auto& fallback = FFallbacks[other.FileName];
  if (!fallback) {
    TFontFaceKey key = FKey;
    key.FileName = other.FileName;
    key.FaceIndex = other.FaceIndex;
    fallback = Get(key);
  }
  return fallback.get();
}

TGlyph TFontFace::Render(char32_t C, TEntry& Entry)
{
  TGlyph g;
  if (IsControl(C)) return g;
  if (FKey.Marlett) return GlyphMarlett::Render(C, FMetrics.EmPixels);
  // A rotated face takes its advance from the upright face, but its bitmap is drawn rotated.
  if (FUpright) g.Advance = FUpright->Advance(C);
  auto face = static_cast<FT_Face>(FFace);
  if (face == nullptr) {
    if (!FUpright) g.Advance = FMetrics.AveCharWidth;
    return g;
  }

  unsigned index = GlyphIndex(C);
  if (TFontFace* fallback = FallbackFor(C, index)) {
    TGlyph borrowed = fallback->Glyph(C);
    if (FUpright) borrowed.Advance = g.Advance;
    return borrowed;
  }

  const int bold = FKey.SynthBold ? std::max(1, FMetrics.EmPixels / 24) : 0;
  const FT_Render_Mode mode = FKey.Mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
  if (Entry.Outline) {
    // Measured before: the outline hinted then is drawn, the glyph is not loaded again.
    if (!FUpright) g.Advance = Entry.Advance;
    // Moved out so the entry lets go; kept frees the outline when this branch ends, and since the
    // transform is applied in place, the outline can only be used once.
    const std::shared_ptr<void> kept = std::move(Entry.Outline);
    FT_Glyph image = static_cast<FT_Glyph>(kept.get());
    TransformOutline(reinterpret_cast<FT_OutlineGlyph>(image)->outline, bold, FKey.SynthItalic, FUpright != nullptr,
                     FKey.Escapement);
    // With destroy 0, image is replaced by a new bitmap glyph while the outline stays with kept;
    // FT_Done_Glyph frees only the bitmap.
    if (FT_Glyph_To_Bitmap(&image, mode, nullptr, 0) == 0) {
      auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(image);
      TakeBitmap(bitmap->bitmap, g);
      g.Left = bitmap->left;
      g.Top = bitmap->top;
      FT_Done_Glyph(image);
    }
    return g;
  }
  // FT_LOAD_NO_BITMAP forces an outline even when the font has embedded bitmaps, so the transforms
  // can be applied.
  FT_Int32 flags = FT_LOAD_NO_BITMAP | (FKey.Mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  // Faces of one file share the FT_Face, so this face's size must be activated first or the glyph
  // would be scaled for another face.
  FT_Activate_Size(static_cast<FT_Size>(FSize));
  // If the glyph fails to load, glyph 0 is tried; if that fails too, the empty glyph is returned.
  if (FT_Load_Glyph(face, index, flags) != 0 && (index == 0 || FT_Load_Glyph(face, 0, flags) != 0)) return g;
  FT_GlyphSlot slot = face->glyph;
  // The advance is in 26.6 units, rounded: 455 gives (455 + 32) >> 6 = 7, plus the bold widening.
  if (!FUpright) g.Advance = static_cast<int>((slot->advance.x + 32) >> 6) + bold;

  if (slot->format == FT_GLYPH_FORMAT_OUTLINE)
    TransformOutline(slot->outline, bold, FKey.SynthItalic, FUpright != nullptr, FKey.Escapement);
  if (FT_Render_Glyph(slot, mode) != 0) return g;
  TakeBitmap(slot->bitmap, g);
  g.Left = slot->bitmap_left;
  g.Top = slot->bitmap_top;
  return g;
}


int TFontFace::MeasureAdvance(char32_t C, TEntry& Entry)
{
  // Each step gives what Render's same step puts in the glyph's Advance.
  if (IsControl(C)) return 0;
  if (FKey.Marlett) return GlyphMarlett::Render(C, FMetrics.EmPixels).Advance;
  if (FUpright) return FUpright->Advance(C);
  auto face = static_cast<FT_Face>(FFace);
  if (face == nullptr) return FMetrics.AveCharWidth;
  unsigned index = GlyphIndex(C);
  if (TFontFace* fallback = FallbackFor(C, index)) return fallback->Advance(C);
  FT_Int32 flags = FT_LOAD_NO_BITMAP | (FKey.Mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  FT_Activate_Size(static_cast<FT_Size>(FSize));
  if (FT_Load_Glyph(face, index, flags) != 0 && (index == 0 || FT_Load_Glyph(face, 0, flags) != 0)) return 0;
  FT_GlyphSlot slot = face->glyph;
  FT_Glyph kept = nullptr;
  // Keeps the hinted outline so Render need not load the glyph again; non-outline slots keep
  // nothing, and Render loads them afresh.
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && FT_Get_Glyph(slot, &kept) == 0)
    Entry.Outline = std::shared_ptr<void>(kept, [](void* G) { FT_Done_Glyph(static_cast<FT_Glyph>(G)); });
  const int bold = FKey.SynthBold ? std::max(1, FMetrics.EmPixels / 24) : 0;
  return static_cast<int>((slot->advance.x + 32) >> 6) + bold;
}

TFontFace::TEntry* TFontFace::EntryOf(char32_t C)
{
  // The first 256 characters use entries allocated on first touch; every other character goes in
  // FHigh.
  if (C < 256) {
    if (FLow.empty()) FLow.resize(256);
    std::unique_ptr<TEntry>& entry = FLow[C];
    if (!entry) entry = std::make_unique<TEntry>();
    return entry.get();
  }
  return &FHigh[C];
}

TGlyph* TFontFace::Lookup(char32_t C)
{
  TEntry* entry = EntryOf(C);
  // Rendered only once; Render also consumes any outline MeasureAdvance left in the entry.
  if (!entry->Rendered) {
    entry->Glyph = Render(C, *entry);
    entry->Rendered = true;
  }
  return &entry->Glyph;
}

int TFontFace::FirstAdvance(char32_t C)
{
  std::lock_guard<std::recursive_mutex> guard(FontEngineLock());
  TEntry* entry = EntryOf(C);
  // A rendered glyph already holds its advance, so no measuring is needed.
  if (entry->Rendered) return entry->Glyph.Advance;
  if (!entry->Measured) {
    entry->Advance = MeasureAdvance(C, *entry);
    entry->Measured = true;
  }
  return entry->Advance;
}

const TGlyph& TFontFace::FirstGlyph(char32_t C)
{
  std::lock_guard<std::recursive_mutex> guard(FontEngineLock());
  return *Lookup(C);
}
