// The font layer: creation of a font by face, size, weight, italic flag and character
// set, its text metrics and the bitmaps of its glyphs, in the forms the glyph cache
// stores (a monochrome bitmap, most significant bit first, or 17 grey levels; rows
// padded to 4 bytes; a call without a buffer asks for the size).
//
// Two backends: the system fonts through fontconfig and FreeType (the default), and a
// fixed-metric test font whose metrics and glyph bits are formulas of the size and the
// code, so tests of the font handles and of text drawing can state exact results.
// Fonts are used from the main thread; the layer's caches are guarded all the same.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Character sets, by their Windows numbers. The set chooses the language the face must
// cover and the code page through which glyph codes are read.
constexpr int kDefaultCharset = 1;       // Japanese here, code page 932
constexpr int kShiftJisCharset = 128;    // Japanese, code page 932
constexpr int kHangeulCharset = 129;     // Korean, code page 949
constexpr int kGb2312Charset = 134;      // Simplified Chinese, code page 936
constexpr int kChineseBig5Charset = 136; // Traditional Chinese, code page 950

// The code page of a character set (932, 949, 950 or 936), or 0 for a set the layer
// does not know.
int CodePageOfCharset(int charset);

// The Unicode character of a glyph code of a character set: a single byte is its own
// code; a double-byte character is lead × 256 + trail. 0 for codes the code page leaves
// undefined, lone lead bytes, codes above 0xFFFF and unknown sets: such codes draw the
// face's missing-glyph symbol. Each set's 65,536-entry table is built once, on first use.
uint32_t CodeToUnicode(int charset, uint32_t code);

struct FontMetrics {
  int height = 0;        // ascent + descent: the line's height in pixels
  int ascent = 0;        // baseline below the line top
  int maxCharWidth = 0;  // the widest advance of the face
};

enum class GlyphFormat {
  Mono1,   // 1 bit per pixel, most significant bit first, rows padded to 4 bytes
  Gray17,  // 1 byte per pixel, levels 0..16, rows padded to 4 bytes
};

struct GlyphMetrics {
  int blackBoxX = 0, blackBoxY = 0;  // size of the glyph's bitmap
  int originX = 0;                   // left edge of the bitmap right of the pen
  int originY = 0;                   // top edge of the bitmap above the baseline
  int cellIncX = 0, cellIncY = 0;    // the pen's advance
};

// Bytes per row of a glyph bitmap of the format.
int GlyphRowPitch(GlyphFormat format, int width);

class Font {
 public:
  virtual ~Font() = default;
  virtual FontMetrics Metrics() const = 0;
  // The family the face was found under (UTF-8), for diagnostics.
  virtual std::string FamilyUtf8() const = 0;
  // Fills `glyph` and, when `buffer` is not null, writes the bitmap of `code` (see
  // CodeToUnicode) into it. Returns the bitmap's size in bytes (row pitch × box height);
  // 0 for a blank glyph, which reports a 1 × 1 box; -1 when the glyph cannot be made or
  // the buffer is smaller than the bitmap. Codes the face lacks give its missing-glyph
  // symbol, never a failure.
  virtual int GlyphOutline(uint32_t code, GlyphFormat format, GlyphMetrics& glyph,
                           void* buffer, uint32_t bufferSize) = 0;
};

// What a font is asked for. Size > 0 is the cell height (ascent + descent) in pixels,
// size < 0 the character height (the em) of -size pixels, 0 the default cell height of
// 16; sizes past 2048 pixels are refused. Weight 1..1000 (none or less reads as 400, more
// as 1000); 600 or more on a lighter face emboldens its glyphs by one pixel, widening
// every advance and the max char width by one. Italic on a face without an italic style
// slants the upright one.
struct FontRequest {
  std::string faceCp932;  // empty: the default face
  int size = 16;
  int weight = 400;
  bool italic = false;
  int charset = kDefaultCharset;
};

class FontBackend {
 public:
  virtual ~FontBackend() = default;
  // The font, or null when it cannot be made: an unknown character set, a size out of
  // range, or (system fonts) no face that covers the set's language. The system fonts
  // give IPA Mincho for "ＭＳ 明朝"; IPA Gothic for "ＭＳ ゴシック", for no name and for
  // names no installed face has; an installed face by its own name.
  virtual std::unique_ptr<Font> Open(const FontRequest& request) = 0;
};

// Opens a font through the backend in use. The face name is code page 932 text. The
// font stays usable after the backend in use changes.
std::unique_ptr<Font> OpenFont(std::string_view faceCp932, int size, int weight, bool italic,
                               int charset);

// The backend in use: the system fonts unless a test chose the test font.
FontBackend& CurrentFontBackend();
void UseSystemFontBackend();

// The fixed-metric test font. With e the effective size (|size|, 16 for 0):
// height e, ascent e - e/8, max char width e + e/16 (+1 when bold, weight >= 600).
// A glyph's advance is e/2 for codes below 0x100, else e (+1 when bold). The space
// (0x20) and the double-byte space (0x8140) are blank. Any other code has a box of
// max(1, advance - 2) × max(1, e - 2) at origin (1, ascent - 1), whose pixel (x, y)
// has the level TestFontLevel(code, x, y) in Gray17 and TestFontBit in Mono1.
// Italic changes nothing; the face name is kept but not looked up.
int TestFontLevel(uint32_t code, int x, int y);
bool TestFontBit(uint32_t code, int x, int y);

class TestFontBackend : public FontBackend {
 public:
  // One open as it was asked, and whether a font was given.
  struct OpenRecord {
    std::string faceCp932;
    int size = 0, weight = 0;
    bool italic = false;
    int charset = 0;
    bool opened = false;
  };

  TestFontBackend();

  // Refuses the next n opens (after which opens succeed again).
  void RefuseNextOpens(int n) { refusals_ = n; }
  // Glyph requests for this code fail (GlyphOutline answers -1), in fonts opened before
  // and after.
  void FailGlyph(uint32_t code);
  const std::vector<OpenRecord>& Opens() const { return opens_; }
  // Test fonts alive now, from any backend instance.
  static int LiveFonts();
  // Forgets the opens, the refusals and the failing glyphs.
  void Reset();

  std::unique_ptr<Font> Open(const FontRequest& request) override;

 private:
  int refusals_ = 0;
  std::shared_ptr<std::vector<uint32_t>> failingCodes_;
  std::vector<OpenRecord> opens_;
};

// Installs the test backend, clears its records and returns it.
TestFontBackend& UseTestFontBackend();

// Tests: installs a backend of the test's own, for glyphs neither real backend makes
// (outlines larger than their cell, empty boxes). It must outlive its fonts' use; the
// next Use...Backend call takes it out again.
void UseFontBackendForTest(FontBackend& backend);

}  // namespace plat
