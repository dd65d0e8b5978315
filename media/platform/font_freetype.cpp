// The system font backend: fontconfig finds the face, FreeType sizes it and renders its
// glyphs. Metrics follow the rules fonts were designed against on the original platform:
// the size is the cell height (ascent + descent), and ascent and widest advance are
// scaled from the face's own units rather than taken from FreeType's rounded size
// metrics, which differ by a pixel (IPA Mincho at 16: ascent 14, where FreeType says 15).
//
// Fonts are made again often (the default font on every settings change, all fonts after
// a device rebuild), so fontconfig's configuration, its answers and the opened faces are
// kept for the process. One mutex guards the library, the caches and every use of a
// face: fonts share faces, and a face has one active size at a time.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "media/platform/debug_output.h"
#include "media/platform/font_backends.h"
#include "media/platform/text.h"

namespace plat::font_detail {
namespace {

// The faces the game names, and the family that stands in for each; every other name,
// and no name, falls back to IPA Gothic.
struct FaceFamily {
  const char* faceCp932;
  const char* family;
};
constexpr FaceFamily kFaceFamilies[] = {
    {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ ゴシック", "IPAGothic"},
};
constexpr const char* kFallbackFamily = "IPAGothic";

// The slant of a synthesised italic: about 12 degrees, in 16.16.
constexpr FT_Fixed kObliqueShear = 0x0366A;

struct Match {
  bool found = false;
  std::string file;
  int index = 0;
  std::string family;
};

struct System {
  std::mutex mutex;
  bool started = false;
  bool failed = false;
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  std::map<std::string, Match> matches;
  std::map<std::pair<std::string, int>, FT_Face> faces;  // null: the file cannot be used
};

System& Sys() {
  static auto* system = new System;
  return *system;
}

// Under the mutex.
bool Start(System& s) {
  if (s.started) return true;
  if (s.failed) return false;
  if (FT_Init_FreeType(&s.library) != 0) {
    s.library = nullptr;
    DebugOutput("font layer: FreeType cannot start\n");
    s.failed = true;
    return false;
  }
  s.config = FcInitLoadConfigAndFonts();
  if (s.config == nullptr) {
    DebugOutput("font layer: fontconfig cannot start\n");
    FT_Done_FreeType(s.library);
    s.library = nullptr;
    s.failed = true;
    return false;
  }
  s.started = true;
  return true;
}

const char* StandInFamily(const std::string& faceCp932) {
  for (const FaceFamily& f : kFaceFamilies) {
    if (faceCp932 == f.faceCp932) return f.family;
  }
  return kFallbackFamily;
}

// Under the mutex. The face for the family (UTF-8, may be empty), its stand-in, the
// language, weight and slant; not found unless the face covers the language.
Match FindFace(System& s, const std::string& familyUtf8, const char* standIn, const char* lang,
               int weight, bool italic) {
  const std::string key = familyUtf8 + '\n' + standIn + '\n' + lang + '\n' +
                          std::to_string(weight) + (italic ? "i" : "r");
  auto cached = s.matches.find(key);
  if (cached != s.matches.end()) return cached->second;

  Match match;
  FcPattern* pattern = FcPatternCreate();
  if (pattern != nullptr) {
    auto text = [](const char* t) { return reinterpret_cast<const FcChar8*>(t); };
    if (!familyUtf8.empty()) FcPatternAddString(pattern, FC_FAMILY, text(familyUtf8.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, text(standIn));
    FcPatternAddString(pattern, FC_LANG, text(lang));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(s.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(s.config, pattern, &result);
    if (found != nullptr) {
      FcLangSet* langs = nullptr;
      FcChar8* file = nullptr;
      FcChar8* family = nullptr;
      int index = 0;
      if (FcPatternGetLangSet(found, FC_LANG, 0, &langs) == FcResultMatch &&
          FcLangSetHasLang(langs, text(lang)) == FcLangEqual &&
          FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        match.found = true;
        match.file = reinterpret_cast<const char*>(file);
        match.index = index;
        if (FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch) {
          match.family = reinterpret_cast<const char*>(family);
        }
      }
      FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
  }
  s.matches.emplace(key, match);
  return match;
}

// Under the mutex: the opened face of a file, kept for the process.
FT_Face OpenFace(System& s, const std::string& file, int index) {
  auto key = std::make_pair(file, index);
  auto cached = s.faces.find(key);
  if (cached != s.faces.end()) return cached->second;
  FT_Face face = nullptr;
  if (FT_New_Face(s.library, file.c_str(), index, &face) != 0) {
    face = nullptr;
  } else if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    FT_Done_Face(face);
    face = nullptr;
  }
  s.faces.emplace(key, face);
  return face;
}

// The face's own weight (1..1000). Fontconfig's answer is no guide: its configuration
// reports the weight asked for once it has planned to embolden the face itself.
int FaceWeight(FT_Face face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWeightClass >= 1 &&
      os2->usWeightClass <= 1000) {
    return os2->usWeightClass;
  }
  return (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 700 : 400;
}

int RoundedRatio(long long numerator, long long denominator) {
  return static_cast<int>(std::llround(static_cast<double>(numerator) / static_cast<double>(denominator)));
}

class FreeTypeFont : public Font {
 public:
  FreeTypeFont(FT_Face face, FT_Size size, int charset, bool bold, bool oblique,
               const FontMetrics& metrics, std::string family)
      : face_(face), size_(size), charset_(charset), bold_(bold), oblique_(oblique),
        metrics_(metrics), family_(std::move(family)) {}

  ~FreeTypeFont() override {
    std::lock_guard<std::mutex> guard(Sys().mutex);
    FT_Done_Size(size_);
  }

  FontMetrics Metrics() const override { return metrics_; }
  std::string FamilyUtf8() const override { return family_; }

  int GlyphOutline(uint32_t code, GlyphFormat format, GlyphMetrics& glyph, void* buffer,
                   uint32_t bufferSize) override {
    std::lock_guard<std::mutex> guard(Sys().mutex);
    // The glyph cache asks for the size first and then for the bits: the second call
    // takes the bitmap the first one rendered.
    if (!last_.valid || last_.code != code || last_.format != format) Render(code, format);
    if (!last_.ok) return -1;
    glyph = last_.metrics;
    const int size = static_cast<int>(last_.bits.size());
    if (buffer == nullptr) return size;
    if (bufferSize < static_cast<uint32_t>(size)) return -1;
    if (size > 0) std::memcpy(buffer, last_.bits.data(), last_.bits.size());
    return size;
  }

 private:
  struct Rendered {
    bool valid = false;
    bool ok = false;
    uint32_t code = 0;
    GlyphFormat format = GlyphFormat::Mono1;
    GlyphMetrics metrics;
    std::vector<unsigned char> bits;
  };

  // Under the mutex.
  void Render(uint32_t code, GlyphFormat format) {
    last_ = Rendered{};
    last_.valid = true;
    last_.code = code;
    last_.format = format;
    const bool mono = format == GlyphFormat::Mono1;
    const uint32_t character = CodeToUnicode(charset_, code);
    const FT_UInt index = character != 0 ? FT_Get_Char_Index(face_, character) : 0;
    if (FT_Activate_Size(size_) != 0) return;
    const FT_Int32 flags = FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(face_, index, flags) != 0) return;
    FT_GlyphSlot slot = face_->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
    if (oblique_) {
      FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
    if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bitmap = slot->bitmap;
    GlyphMetrics& m = last_.metrics;
    m.cellIncX = static_cast<int>((slot->advance.x + 32) >> 6) + (bold_ ? 1 : 0);
    m.cellIncY = 0;
    m.originX = slot->bitmap_left;
    m.originY = slot->bitmap_top;
    int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.rows);
    if (width == 0 || height == 0) {
      m.blackBoxX = m.blackBoxY = 1;
      last_.ok = true;
      return;
    }
    if (bitmap.pitch < 0) return;  // rendered bitmaps run downwards; nothing else is read
    std::vector<unsigned char> levels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      const unsigned char* row = bitmap.buffer + static_cast<size_t>(y) * bitmap.pitch;
      unsigned char* out = levels.data() + static_cast<size_t>(y) * width;
      for (int x = 0; x < width; ++x) {
        out[x] = mono ? (row[x >> 3] >> (7 - (x & 7))) & 1
                      : static_cast<unsigned char>((row[x] * 16 + 127) / 255);
      }
    }
    if (bold_) {
      std::vector<unsigned char> wider(static_cast<size_t>(width + 1) * height);
      Embolden(levels.data(), width, height, wider.data());
      levels.swap(wider);
      ++width;
    }
    m.blackBoxX = width;
    m.blackBoxY = height;
    last_.bits.resize(static_cast<size_t>(GlyphRowPitch(format, width)) * height);
    PackGlyph(format, levels.data(), width, height, last_.bits.data());
    last_.ok = true;
  }

  FT_Face face_;
  FT_Size size_;
  int charset_;
  bool bold_;
  bool oblique_;
  FontMetrics metrics_;
  std::string family_;
  Rendered last_;
};

class SystemFontBackend : public FontBackend {
 public:
  std::unique_ptr<Font> Open(const FontRequest& request) override {
    FontRequest r;
    if (!NormaliseRequest(request, r)) return nullptr;
    // A name that code page 932 cannot carry names no face: only the stand-in is asked.
    std::string familyUtf8;
    if (!r.faceCp932.empty() && !Cp932ToUtf8(r.faceCp932, familyUtf8)) familyUtf8.clear();
    const char* lang = LanguageOfCharset(r.charset);

    System& s = Sys();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (!Start(s)) return nullptr;
    const Match match =
        FindFace(s, familyUtf8, StandInFamily(r.faceCp932), lang, r.weight, r.italic);
    if (!match.found) return nullptr;
    FT_Face face = OpenFace(s, match.file, match.index);
    if (face == nullptr) return nullptr;

    FT_Size size = nullptr;
    if (FT_New_Size(face, &size) != 0) return nullptr;
    // The cell spans ascender to descender; a face that gives no such span, and a
    // negative size, are sized by the em.
    const long long ascender = face->ascender;
    const long long descender = face->descender;
    const bool byCell = r.size > 0 && ascender - descender > 0;
    const long long pixels = r.size > 0 ? r.size : -r.size;
    const long long unitsPerSpan = byCell ? ascender - descender : face->units_per_EM;
    FT_Size_RequestRec sizeRequest{};
    sizeRequest.type = byCell ? FT_SIZE_REQUEST_TYPE_REAL_DIM : FT_SIZE_REQUEST_TYPE_NOMINAL;
    sizeRequest.height = static_cast<FT_Long>(pixels * 64);
    if (FT_Activate_Size(size) != 0 || FT_Request_Size(face, &sizeRequest) != 0) {
      FT_Done_Size(size);
      return nullptr;
    }
    const bool bold = r.weight >= kBoldWeight && FaceWeight(face) < kBoldWeight;
    FontMetrics metrics;
    metrics.ascent = RoundedRatio(ascender * pixels, unitsPerSpan);
    metrics.height = metrics.ascent + RoundedRatio(-descender * pixels, unitsPerSpan);
    metrics.maxCharWidth =
        static_cast<int>((FT_MulFix(face->max_advance_width, size->metrics.x_scale) + 32) >> 6) +
        (bold ? 1 : 0);
    const bool oblique = r.italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
    return std::make_unique<FreeTypeFont>(face, size, r.charset, bold, oblique, metrics,
                                          match.family);
  }
};

}  // namespace

std::unique_ptr<FontBackend> CreateSystemFontBackend() {
  return std::make_unique<SystemFontBackend>();
}

}  // namespace plat::font_detail
