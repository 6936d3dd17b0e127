/*
 * Maps the face names that programs ask for to installed font files through fontconfig, and lists
 * the families a program can choose from. Resolve turns a face name into a family with MapFamily,
 * checks it against the installed families, and asks fontconfig for the best scalable file in the
 * wanted weight and slant. Results are remembered per lower-cased name and style, and fontconfig
 * is asked only once per family and style. ResolveForChar finds a file that covers one code point.
 * One mutex guards every cache and the installed-family list, so these functions may be called
 * from any thread.
 */
#include "platform/gdi/FontResolver.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <tuple>

#include "platform/gdi/Gdi.h"

namespace {

// A Windows face name, compared without regard to ASCII case, and the installed family that
// MapFamily returns in its place.
struct TFamilyMapping {
  const char* WindowsName;
  const char* Family;
};

// Windows faces and the installed families drawn in their place.
constexpr TFamilyMapping FamilyMap[] = {
  {"Arial", "Liberation Sans"},
  {"Helvetica", "Liberation Sans"},
  {"Times New Roman", "Liberation Serif"},
  {"Times", "Liberation Serif"},
  {"MS Serif", "Liberation Serif"},
  {"Courier New", "Liberation Mono"},
  {"Courier", "Liberation Mono"},
  {"Lucida Console", "Liberation Mono"},
  {"Fixedsys", "Liberation Mono"},
  {"Terminal", "Liberation Mono"},
  {"MS Sans Serif", "Liberation Sans"},
  {"Microsoft Sans Serif", "Liberation Sans"},
  {"Tahoma", "Liberation Sans"},
  {"Verdana", "Liberation Sans"},
  {"Segoe UI", "Liberation Sans"},
  {"MS Shell Dlg", "Liberation Sans"},
  {"MS Shell Dlg 2", "Liberation Sans"},
  {"System", "Liberation Sans"},
};

// The family for an empty face name, as a dialog's default font.
constexpr const char* DialogFamily = "Liberation Sans";
// The generic fontconfig family asked for when the mapped family is not installed, and the base of
// the per-character search.
constexpr const char* FallbackFamily = "sans-serif";

// Only A to Z are changed, so bytes of 128 and above (UTF-8 sequences) pass through unchanged.
String LowerAscii(const String& S)
{
  String out = S;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

char LowerAsciiChar(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

// LowerAscii(A) == LowerAscii(B), without making either (face names are compared on every
// GetTextMetrics).
bool SameName(std::string_view A, std::string_view B)
{
  // Names of different byte length never match, since lower-casing does not change the length.
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (LowerAsciiChar(A[i]) != LowerAsciiChar(B[i])) return false;
  return true;
}

std::mutex& ResolverLock()
{
  // Made on first use, so it exists before any static cache it guards is touched.
  static std::mutex lock;
  return lock;
}

bool EnsureFontconfig()
{
  // FcInit runs once, and its result is kept; after a failure every lookup here gives an empty
  // result and nothing is retried.
  static bool ok = FcInit() == FcTrue;
  return ok;
}

// Installed families, lower-cased, with their spelling as installed.
const std::map<String, String>& InstalledFamilies()
{
  // Built once for the life of the process, so fonts installed later are not seen. Keys are
  // lower-cased, so emplace keeps the first spelling of names that differ only in case.
  static const std::map<String, String> families = [] {
    std::map<String, String> out;
    if (!EnsureFontconfig()) return out;
    // An empty pattern lists every font, and the object set keeps only the family values of each
    // one.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set != nullptr) {
      for (int i = 0; i < set->nfont; ++i) {
        FcChar8* name = nullptr;
        // A font can carry several family names, and each of them is recorded.
        for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n) {
          String family = reinterpret_cast<const char*>(name);
          if (!family.empty()) out.emplace(LowerAscii(family), family);
        }
      }
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return out;
  }();
  return families;
}

// Returns the file fontconfig picks for the family and style, with the family, weight, slant and
// spacing it really has. Callers can compare Bold and Italic with what they asked for to know
// which style must be synthesised. An empty FileName means fontconfig failed or found nothing.
TResolvedFont Match(const String& Family, bool Bold, bool Italic)
{
  TResolvedFont result;
  if (!EnsureFontconfig()) return result;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // The configuration's and the default substitutions must be applied before FcFontMatch, or the
  // match ignores aliases and the default properties.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult res = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &res);
  if (match != nullptr) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) result.FileName = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) result.FaceIndex = index;
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) result.Family = reinterpret_cast<const char*>(family);
    int weight = FC_WEIGHT_REGULAR;
    // Demibold and heavier count as bold, so a semibold face is not emboldened a second time.
    if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch) result.Bold = weight >= FC_WEIGHT_DEMIBOLD;
    int slant = FC_SLANT_ROMAN;
    if (FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch) result.Italic = slant != FC_SLANT_ROMAN;
    int spacing = FC_PROPORTIONAL;
    // Mono and charcell spacing, which are numbered above proportional, count as fixed pitch.
    if (FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch) result.FixedPitch = spacing >= FC_MONO;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return result;
}

} // namespace

namespace FontResolver {

// Case-insensitive, so "tahoma" also maps to "Liberation Sans"; a name not in the table is
// returned unchanged.
String MapFamily(const String& FaceName)
{
  if (FaceName.empty()) return DialogFamily;
  for (const auto& m : FamilyMap)
    if (SameName(FaceName, m.WindowsName)) return m.Family;
  return FaceName;
}

bool IsInstalledFamily(const String& Family)
{
  std::lock_guard<std::mutex> guard(ResolverLock());
  return InstalledFamilies().count(LowerAscii(Family)) != 0;
}

// Two caches, both under the resolver lock: one keyed by the face name as asked for, and one keyed
// by the family that is really matched.
TResolvedFont Resolve(const String& FaceName, bool Bold, bool Italic)
{
  std::lock_guard<std::mutex> guard(ResolverLock());
  static std::map<std::tuple<String, bool, bool>, TResolvedFont> cache;
  // The name is lower-cased, so "ARIAL" and "Arial" share one entry.
  auto key = std::make_tuple(LowerAscii(FaceName), Bold, Italic);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;

  // Many face names come to the same installed family ("MS Sans Serif", "Tahoma", "Arial" and
  // every name not installed): fontconfig is asked once per family and style.
  static std::map<std::tuple<String, bool, bool>, TResolvedFont> matches;
  auto match = [&](const String& Family) {
    auto mkey = std::make_tuple(Family, Bold, Italic);
    auto m = matches.find(mkey);
    if (m == matches.end()) m = matches.emplace(mkey, Match(Family, Bold, Italic)).first;
    return m->second;
  };
  String family = MapFamily(FaceName);
  const auto& installed = InstalledFamilies();
  auto found = installed.find(LowerAscii(family));
  // For example, "Tahoma" maps to "Liberation Sans"; if that is installed, it is matched under its
  // installed spelling, otherwise "sans-serif" is matched.
  TResolvedFont result = match(found != installed.end() ? found->second : String(FallbackFamily));
  // An installed family whose match gives no file falls back to the generic family. When the
  // generic family was tried already and failed, the empty result is kept.
  if (result.FileName.empty() && found != installed.end()) result = match(FallbackFamily);
  cache.emplace(key, result);
  return result;
}

// Failures are cached as well, so a code point that no font covers costs one fontconfig query per
// process.
TResolvedFont ResolveForChar(char32_t C)
{
  std::lock_guard<std::mutex> guard(ResolverLock());
  static std::map<char32_t, TResolvedFont> cache;
  auto it = cache.find(C);
  if (it != cache.end()) return it->second;
  TResolvedFont result;
  if (EnsureFontconfig()) {
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, static_cast<FcChar32>(C));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(FallbackFamily));
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &res);
    if (match != nullptr) {
      FcCharSet* has = nullptr;
      FcChar8* file = nullptr;
      // FcFontMatch returns the closest font even when it lacks C, so C must be checked against
      // the match's character set; otherwise the result stays empty.
      if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
          FcCharSetHasChar(has, static_cast<FcChar32>(C)) &&
          FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        result.FileName = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) result.FaceIndex = index;
        FcChar8* family = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
          result.Family = reinterpret_cast<const char*>(family);
      }
      FcPatternDestroy(match);
    }
    FcCharSetDestroy(chars);
    FcPatternDestroy(pattern);
  }
  cache.emplace(C, result);
  return result;
}

} // namespace FontResolver

// Installed families and the Windows names of the table, sorted without regard to case, with one
// entry kept for names that differ only in case.
std::vector<String> GetFontFamilyNames()
{
  std::vector<String> names;
  {
    // The lock is held only while the installed list is read; the table is constant and needs
    // none.
    std::lock_guard<std::mutex> guard(ResolverLock());
    for (const auto& [lower, family] : InstalledFamilies()) names.push_back(family);
  }
  for (const auto& m : FamilyMap) names.push_back(m.WindowsName);
  std::sort(names.begin(), names.end(), [](const String& A, const String& B) {
    String a = LowerAscii(A), b = LowerAscii(B);
    // Equal names are ordered by their exact bytes, so the outcome does not depend on where each
    // name started in the list.
    return a != b ? a < b : A < B;
  });
  // std::unique keeps the first of each run of case-insensitive equals, which after this sort is
  // the byte-wise smallest spelling.
  names.erase(std::unique(names.begin(), names.end(), [](const String& A, const String& B) { return SameName(A, B); }),
              names.end());
  return names;
}

// Fontconfig's configuration parser loses a character set while it reads the system's
// configuration, once per process. Builds with the leak checker are told so, since nothing here
// can free it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_LEAK_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QV_LEAK_CHECKER 1
#endif
#ifdef QV_LEAK_CHECKER
// The leak checker reads this function at start-up and ignores leaks whose stack passes through
// the fontconfig library.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
